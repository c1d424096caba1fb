// Drawing routines of the Office status bar.
#include "ui/statusbar/VodOfficeStatusBar.h"

#include "platform/gdi/Gdi.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/SysUtils.h"

#include <exception>

namespace {

// Paints the status bar's solid fills, banded gradients and panel text, and does the colour
// arithmetic behind them. Colours are resolved with ColorToRGB, split into 8-bit channels with red
// in the lowest byte, and put together again by MakeColor. DrawVistaGradient builds on
// DrawBandGradient. DrawPanelText chooses between GDI+ and plain GDI, asks IsTrueTypeCanvasFont
// for that choice and PathEllipsis for shortened paths. The drawing routines change the canvas's
// pen, brush or font and do not restore them.
int RedOf(TColor c) { return c & 0xFF; }
int GreenOf(TColor c) { return (c >> 8) & 0xFF; }
int BlueOf(TColor c) { return (c >> 16) & 0xFF; }
TColor MakeColor(int r, int g, int b) { return TColor(r | (g << 8) | (b << 16)); }

} // namespace

void FillSolidRect(TCanvas* canvas, const TRect& rect, TColor color)
{
    canvas->Brush()->SetColor(color);
    canvas->FillRect(rect);
}

void DrawBandGradient(TCanvas* canvas, TColor fromColor, TColor toColor, bool horizontal, const TRect& rect,
                      int steps)
{
    // Zero steps would divide by zero below, so it becomes one band in fromColor. A negative count
    // paints nothing, since the loop never runs.
    const int n = steps == 0 ? 1 : steps;
    const TColor from = ColorToRGB(fromColor);
    const TColor to = ColorToRGB(toColor);
    const int dr = RedOf(to) - RedOf(from);
    const int dg = GreenOf(to) - GreenOf(from);
    const int db = BlueOf(to) - BlueOf(from);
    const double s = horizontal ? double(rect.Right - rect.Left) / n : double(rect.Bottom - rect.Top) / n;
    const int w = int(Round(s));
    for (int i = 0; i < n; ++i) {
        // The last band stops one step short of toColor: a channel going from 0 to 255 in 128
        // steps ends at 253.
        const TColor c = MakeColor(RedOf(from) + int(Round(double(i) * dr / n)),
                                   GreenOf(from) + int(Round(double(i) * dg / n)),
                                   BlueOf(from) + int(Round(double(i) * db / n)));
        // Offsets are rounded from i * s rather than summed from w, so rounding errors do not pile
        // up. Each band is one pixel longer than w, which covers the gaps that rounding would
        // leave between bands.
        const int o = int(Round(i * s));
        // Rectangle outlines with the pen and fills with the brush, so both need the band's colour
        // or edges would show between bands.
        canvas->Pen()->SetColor(c);
        canvas->Brush()->SetColor(c);
        if (horizontal) {
            canvas->Rectangle(rect.Left + o, rect.Top, rect.Left + o + w + 1, rect.Bottom);
        } else if (rect.Left + 1 >= rect.Right) {
            canvas->MoveTo(rect.Left, rect.Top + o);
            canvas->LineTo(rect.Right, rect.Top + o + w + 1);
        } else {
            canvas->Rectangle(rect.Left, rect.Top + o, rect.Right, rect.Top + o + w + 1);
        }
    }
}

void DrawVistaGradient(TCanvas* canvas, const TRect& rect, TColor color, TColor colorTo, TColor colorMirror,
                       TColor colorMirrorTo, TColor borderColor)
{
    if (color != clNone) {
        if (colorMirror == clNone) {
            DrawBandGradient(canvas, color, colorTo, false, rect, 128);
        } else {
            // The upper half must be painted first: its last bands can reach row m, which the
            // lower half then covers. With an odd height the lower half gets the extra row, so 21
            // rows split into 10 and 11.
            const int m = rect.Top + (rect.Bottom - rect.Top) / 2;
            DrawBandGradient(canvas, color, colorTo, false, TRect{rect.Left, rect.Top, rect.Right, m}, 128);
            DrawBandGradient(canvas, colorMirror, colorMirrorTo, false, TRect{rect.Left, m, rect.Right, rect.Bottom},
                             128);
        }
    }
    // The frame comes last, or the gradient would cover it. It is drawn even when color is clNone
    // and nothing was filled.
    if (borderColor != clNone) {
        canvas->Brush()->SetColor(borderColor);
        canvas->FrameRect(rect);
    }
}

// percent is the weight of c1: at 25, channels of 200 and 100 mix to 125. At 100 and above or 0
// and below the chosen colour comes back as passed, without ColorToRGB, so a system colour stays
// one.
TColor MixPanelColors(TColor c1, TColor c2, int percent)
{
    if (percent >= 100)
        return c1;
    if (percent <= 0)
        return c2;
    const TColor a = ColorToRGB(c1);
    const TColor b = ColorToRGB(c2);
    const double f = percent / 100.0;
    auto mix = [f](int x, int y) { return int(Round(f * x + (1 - f) * y)); };
    return MakeColor(mix(RedOf(a), RedOf(b)), mix(GreenOf(a), GreenOf(b)), mix(BlueOf(a), BlueOf(b)));
}

// Reverses the channel order for GDI+, which wants red above blue, and sets full opacity: pure red
// 0x0000FF becomes 0xFFFF0000.
quint32 ColorToARGB(TColor color)
{
    const TColor c = ColorToRGB(color);
    return 0xFF000000u + quint32(RedOf(c)) * 65536u + quint32(GreenOf(c)) * 256u + quint32(BlueOf(c));
}

// True only for a scalable, non-device font whose name is also in the Screen's font list. A null
// canvas or a missing Screen gives false, which sends DrawPanelText down the GDI path.
bool IsTrueTypeCanvasFont(TCanvas* canvas)
{
    if (!canvas)
        return false;
    TEXTMETRIC tm;
    GetTextMetrics(canvas->Handle(), &tm);
    if (!(tm.tmPitchAndFamily & TMPF_VECTOR) || (tm.tmPitchAndFamily & TMPF_DEVICE))
        return false;
    return Screen && Screen->Fonts().contains(canvas->Font()->Name());
}

namespace {

// Rounds each edge, not the size: X 0.4 with Width 10.3 gives 0 to 11, where rounding the width
// alone would give 10.
TRect BoxToRect(const TGPRectF& box)
{
    return TRect{int(Round(box.X)), int(Round(box.Y)), int(Round(box.X + box.Width)),
                 int(Round(box.Y + box.Height))};
}

} // namespace

// With draw false the text is only measured. Only the name is taken from font onto the canvas; the
// text colour comes from the canvas font, and so does the size on the GDI path, so the caller sets
// those first.
void DrawPanelText(TCanvas* canvas, TAlignment alignment, UINT format, const TRect& rect, const QString& text,
                   TFont* font, bool enabled, bool draw, TAntiAlias antiAlias, bool ellipsis, TRect& measured)
{
    measured = TRect{};
    if (text.isEmpty())
        return;
    canvas->Font()->SetName(font->Name());
    if (antiAlias != aaNone && IsTrueTypeCanvasFont(canvas)) {
        QString s = text;
        if (format & DT_PATH_ELLIPSIS)
            s = PathEllipsis(s, canvas, rect.Width());
        TGPGraphics graphics(canvas->Handle());
        TGPFontFamily family(font->Name());
        TGPFont gpFont(&family, float(font->Size()), FontStyleRegular, UnitPoint);
        graphics.SetSmoothingMode(SmoothingModeAntiAlias);
        const TGPRectF layout{float(rect.Left), float(rect.Top), float(rect.Width()), float(rect.Height())};
        TGPStringFormat stringFormat;
        stringFormat.SetAlignment(alignment == taRightJustify ? StringAlignmentFar
                                  : alignment == taCenter     ? StringAlignmentCenter
                                                              : StringAlignmentNear);
        stringFormat.SetLineAlignment(StringAlignmentCenter);
        stringFormat.SetHotkeyPrefix(HotkeyPrefixNone);
        TGPSolidBrush brush(ColorToARGB(enabled ? canvas->Font()->Color() : TColor(0x808080)));
        graphics.SetTextRenderingHint(antiAlias == aaClearType ? TextRenderingHintClearTypeGridFit
                                                               : TextRenderingHintAntiAlias);
        // Drawing measures against a very wide box, since measuring inside the real layout would
        // not show how far a long text overflows it.
        const TGPRectF wide{layout.X, layout.Y, 1000.0f, layout.Height};
        TGPRectF box{};
        graphics.MeasureString(s, -1, &gpFont, draw ? wide : layout, &stringFormat, box);
        // Taken before the trimming below, so measured describes the text before characters are
        // cut off, not what is finally drawn.
        measured = BoxToRect(box);
        if (draw) {
            if (box.Width > layout.Width) {
                const QString suffix = ellipsis ? QStringLiteral("...") : QString();
                // Fixed before s shrinks: one round per character plus one for the suffix alone.
                // For "abc" the widths tried are those of "abc...", "ab...", "a..." and "...".
                const int rounds = s.size() + 1;
                for (int i = 0; i < rounds; ++i) {
                    graphics.MeasureString(s + suffix, -1, &gpFont, wide, &stringFormat, box);
                    if (box.Width <= layout.Width || s.isEmpty())
                        break;
                    s.chop(1);
                }
                s += suffix;
            }
            graphics.DrawString(s, -1, &gpFont, layout, &stringFormat, &brush);
        }
        return;
    }
    // Here the box starts at 0,0 and not at rect, and it covers the whole text on one line,
    // whatever format asks for.
    measured = TRect{0, 0, 1000, 100};
    DrawText(canvas->Handle(), text, -1, &measured, DT_NOPREFIX | DT_CALCRECT | DT_SINGLELINE);
    if (draw) {
        TRect r = rect;
        DrawText(canvas->Handle(), text, -1, &r, format);
    }
}

// Drops the first folder and puts "...\" in its place, keeping a leading backslash: "\a\b\"
// becomes "\...\b\", then "\...\". An ellipsis left by the previous step is removed first, so they
// do not pile up.
void ShortenPathStep(QString& path)
{
    if (path.isEmpty())
        return;
    if (path == QLatin1String("\\")) {
        path.clear();
        return;
    }
    bool leading = false;
    if (path.startsWith(QLatin1Char('\\'))) {
        leading = true;
        path.remove(0, 1);
    }
    if (path.startsWith(QLatin1Char('.')))
        path.remove(0, 4);
    const int slash = path.indexOf(QLatin1Char('\\'));
    if (slash >= 0)
        path = QStringLiteral("...\\") + path.mid(slash + 1);
    else
        path.clear();
    if (leading)
        path.prepend(QLatin1Char('\\'));
}

// Shortens the folders until the text fits. "C:\a\b\f.txt" goes through "C:\...\b\f.txt",
// "C:\...\f.txt" and "...\f.txt" to "f.txt". The file name itself is never cut, so the result can
// still be wider than width; text without a backslash comes back unchanged.
QString PathEllipsis(const QString& text, TCanvas* canvas, int width)
{
    try {
        QString result = text;
        const int cut = text.lastIndexOf(QLatin1Char('\\'));
        QString p = text.left(cut + 1);
        const QString n = text.mid(cut + 1);
        QString d;
        if (p.size() > 1 && p.at(1) == QLatin1Char(':')) {
            d = p.left(2);
            p.remove(0, 2);
        }
        while (!p.isEmpty() || !d.isEmpty()) {
            if (canvas->TextExtent(result).cx <= width)
                break;
            // Only the ellipsis is left of the folders, so the drive goes next, together with the
            // leading backslash.
            if (p == QLatin1String("\\...\\")) {
                d.clear();
                p = QStringLiteral("...\\");
            } else if (!p.isEmpty()) {
                ShortenPathStep(p);
            } else {
                // Reached when the file lies in the root: "C:\f.txt" has already become "C:f.txt",
                // and now the drive goes.
                d.clear();
            }
            result = d + p + n;
        }
        return result;
    } catch (const std::exception&) {
        return QString();
    }
}
