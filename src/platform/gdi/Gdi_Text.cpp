// GDI text: TextOut, ExtTextOut, DrawText and the text metrics, laid out here by GDI's
// rules and measured and drawn line by line through the GDI+ text engine.
// Underline and strike-out are drawn here, at every size. A font with an escapement turns
// TextOut's text about its point and each line of DrawText about its start; turned DrawText
// lines are held only by the DC's clip. A font larger than the engine is given is measured in
// proportion and drawn as scaled outlines within the clip, so text costs no more than the part
// of it that can land there.
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiPlusGdi.h"
#include "platform/gdi/WiderText.h"

#include "platform/gdiplus/GdiPlusFacade.h"
#include "platform/gdiplus/GdiText.h"

#include <QRectF>
#include <algorithm>
#include <climits>
#include <cmath>

using GdiPlus::GdiTextFont;

namespace {

TDeviceContext* LiveDC(HDC dc)
{
    return IsLiveDeviceContext(dc) ? dc : nullptr;
}

// The engine is never handed a font larger than this many pixels to the em. Its cost grows
// with a glyph's area (a glyph is rasterised whole whatever the clip), and past the sizes its
// glyph cache can hold a face stays broken for the rest of the process. A larger font is
// measured at this size and scaled, and drawn as scaled outlines filled within the clip.
constexpr int MaxEngineEmPixels = 512;

// The engine's font for a GDI font: the font itself, or the same face at MaxEngineEmPixels
// with the factor to the size asked for. Underline and strike-out are drawn here, not by the
// engine (it draws them at some sizes only).
struct TEngineFont {
    std::shared_ptr<const GdiTextFont> Font;
    double Scale = 1.0;
};

TEngineFont MakeEngineFont(const LOGFONT& logFont)
{
    GdiPlus::GdiFontRequest request = GdiPlus::FontRequestOf(logFont);
    request.Style &= ~(GdiPlus::FontStyleUnderline | GdiPlus::FontStyleStrikeout);
    TEngineFont result;
    // Both conventions (negative = em height, positive = cell height) scale linearly.
    const double asked = std::abs(double(request.Height));
    if (asked > MaxEngineEmPixels) {
        result.Scale = asked / MaxEngineEmPixels;
        request.Height = request.Height < 0 ? -MaxEngineEmPixels : MaxEngineEmPixels;
    }
    result.Font = GdiTextFont::Shared(request);
    return result;
}

// The engine's font of the DC's selected font, found at first use and kept with the font.
const TEngineFont& EngineFontOf(TDeviceContext* dc)
{
    TGdiFont* font = dc->State.Font.Get();
    if (!font->EngineFont)
        font->EngineFont = std::make_shared<const TEngineFont>(MakeEngineFont(font->LogFont));
    return *static_cast<const TEngineFont*>(font->EngineFont.get());
}

bool AntiAliased(TDeviceContext* dc)
{
    return dc->State.Font->LogFont.lfQuality != NONANTIALIASED_QUALITY;
}

GdiPlus::ARGB TextColor(COLORREF color)
{
    return 0xFF000000u | (quint32(GetRValue(color)) << 16) | (quint32(GetGValue(color)) << 8) | quint32(GetBValue(color));
}

struct TLineMetrics {
    int Ascent = 0;
    int Height = 0;
    int ExternalLeading = 0;
    int AverageWidth = 0;
    double EmPixels = 0;
};

TLineMetrics MetricsOf(const TEngineFont& font)
{
    const GdiPlus::GdiFontMetrics& metrics = font.Font->Metrics();
    const double scale = font.Scale;
    TLineMetrics result;
    result.Ascent = int(std::lround(metrics.Ascent * scale));
    result.Height = result.Ascent + int(std::lround(metrics.Descent * scale));
    result.ExternalLeading = int(std::lround(metrics.ExternalLeading * scale));
    result.AverageWidth = std::max(1, int(std::lround(metrics.AverageCharWidth * scale)));
    result.EmPixels = font.Font->EmPixels() * scale;
    return result;
}

TLineMetrics MetricsOf(TDeviceContext* dc)
{
    return MetricsOf(EngineFontOf(dc));
}

// The advance width of one line (no tabs, no prefixes) as the engine gives it, in pixels.
double RawWidth(TDeviceContext* dc, const QString& text)
{
    if (text.isEmpty())
        return 0;
    const TEngineFont& font = EngineFontOf(dc);
    return GdiPlus::MeasureText(*font.Font, text, AntiAliased(dc)).width() * font.Scale;
}

// A raw width in whole pixels.
qint64 WholePixels(double raw)
{
    return raw > 0 ? qint64(std::ceil(raw - 0.001)) : 0;
}

// The advance width of one line (no tabs, no prefixes), in whole pixels.
int Width(TDeviceContext* dc, const QString& text)
{
    return int(std::min<qint64>(WholePixels(RawWidth(dc, text)), INT_MAX));
}

// A logical coordinate computed in 64 bits, held to the int range (a box's edge past it lies
// beyond the device plane in any case).
int Held(qint64 value)
{
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

// Fills the logical box left..right, top..bottom (64 bits: text placed far out may reach past
// the int range) with a colour within the visible region and, when given, a logical clip
// rectangle.
void FillLogical(TDeviceContext* dc, qint64 left, qint64 top, qint64 right, qint64 bottom, COLORREF color,
                 const TRect* clip)
{
    if (clip) {
        left = std::max<qint64>(left, clip->Left);
        top = std::max<qint64>(top, clip->Top);
        right = std::min<qint64>(right, clip->Right);
        bottom = std::min<qint64>(bottom, clip->Bottom);
    }
    if (left >= right || top >= bottom)
        return;
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, TRect{Held(left), Held(top), Held(right), Held(bottom)}, brush);
    DeleteObject(brush);
}

// ---- Lines of DrawText ----

// A line as shown: its text without prefix marks, where its underlined letter is (-1 for
// none), and where tabs put its pieces.
struct TShownLine {
    QString Text;
    int Underline = -1;
};

TShownLine StripPrefixes(const QString& text, UINT format)
{
    TShownLine line;
    if (format & DT_NOPREFIX) {
        line.Text = text;
        return line;
    }
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar ch = text.at(index);
        if (ch == u'&') {
            if (index + 1 < text.size() && text.at(index + 1) == u'&') {
                line.Text += u'&';
                ++index;
                continue;
            }
            if (index + 1 < text.size()) {
                line.Underline = int(line.Text.size());
                continue;
            }
            continue; // a last lone "&" shows nothing
        }
        line.Text += ch;
    }
    return line;
}

struct TLayout {
    TDeviceContext* Dc;
    UINT Format;
    int TabWidth; // pixels between tab stops; 0 when tabs are not expanded
};

// Where a shown line has got to: the tab stop its last tab reached and the engine's width of
// the text after it. Text is added piece by piece, each measured on its own, so the width of a
// growing line costs the pieces added and not the whole line each time.
class TLineRun {
public:
    explicit TLineRun(const TLayout& layout) : FLayout(layout) {}

    // The line's width in whole pixels, tabs expanded to the next stop.
    qint64 Width() const { return FStop + WholePixels(FSegment); }
    void Add(const QString& text)
    {
        if (FLayout.TabWidth <= 0 || !text.contains(u'\t')) {
            FSegment += RawWidth(FLayout.Dc, text);
            return;
        }
        const QStringList pieces = text.split(u'\t');
        for (qsizetype index = 0; index < pieces.size(); ++index) {
            FSegment += RawWidth(FLayout.Dc, pieces[index]);
            if (index + 1 < pieces.size()) {
                const qint64 x = FStop + WholePixels(FSegment);
                FStop = (x / FLayout.TabWidth + 1) * FLayout.TabWidth;
                FSegment = 0;
            }
        }
    }

private:
    TLayout FLayout;
    qint64 FStop = 0;
    double FSegment = 0;
};

// Width of a shown line, with tabs expanded to the next stop. Each piece between tabs is
// measured whole, as it is drawn.
qint64 LineWidth(const TLayout& layout, const QString& text)
{
    if (layout.TabWidth <= 0 || !text.contains(u'\t'))
        return Width(layout.Dc, text);
    qint64 x = 0;
    const QStringList pieces = text.split(u'\t');
    for (qsizetype index = 0; index < pieces.size(); ++index) {
        x += Width(layout.Dc, pieces[index]);
        if (index + 1 < pieces.size())
            x = (x / layout.TabWidth + 1) * layout.TabWidth;
    }
    return x;
}

// Whether a shown line is wider than width, its start measured first (slack: an em, the most
// shaping at the cut can take back).
bool WiderThan(const TLayout& layout, const QString& text, qint64 width)
{
    const qint64 slack = qint64(std::ceil(MetricsOf(layout.Dc).EmPixels)) + 1;
    return TextWiderThan(text, width, slack, [&](const QString& start) { return LineWidth(layout, start); });
}

// Splits a paragraph (prefix marks still in) into lines that fit width, breaking at spaces.
// A word wider than the line stays whole on a line of its own. A line grows word by word, its
// width summed from the words' widths; where that sum says the next word no longer fits, the
// line is measured whole, which decides (the engine may shape the joins a fraction of a pixel
// apart from the sum), and a line the whole measure finds too wide gives back its last words.
// So each line is measured whole about twice, and the work grows with the text's length.
QStringList WrapParagraph(const TLayout& layout, const QString& paragraph, qint64 width)
{
    // The pieces: each word with the blanks before it.
    struct TPiece {
        qsizetype Start;
        qsizetype End;
    };
    std::vector<TPiece> pieces;
    for (qsizetype index = 0; index < paragraph.size();) {
        qsizetype end = index;
        while (end < paragraph.size() && paragraph.at(end) == u' ')
            ++end;
        while (end < paragraph.size() && paragraph.at(end) != u' ')
            ++end;
        pieces.push_back({index, end});
        index = end;
    }
    auto shown = [&](qsizetype start, qsizetype end) {
        return StripPrefixes(paragraph.mid(start, end - start), layout.Format).Text;
    };
    auto fitsWhole = [&](qsizetype start, qsizetype end) { return LineWidth(layout, shown(start, end)) <= width; };

    QStringList lines;
    // The current line: its first piece, where its text starts (a line after a break leaves
    // out the blanks before its first word), and its width so far.
    size_t first = 0;
    qsizetype lineStart = 0;
    TLineRun run(layout);
    auto startLine = [&](size_t index) {
        first = index;
        lineStart = pieces[index].Start;
        if (index > 0)
            while (lineStart < pieces[index].End && paragraph.at(lineStart) == u' ')
                ++lineStart;
        run = TLineRun(layout);
    };
    // Ends the current line before piece `end`; returns the piece the next line starts at.
    auto close = [&](size_t end) {
        size_t last = end;
        while (last > first + 1 && !fitsWhole(lineStart, pieces[last - 1].End))
            --last;
        lines << paragraph.mid(lineStart, pieces[last - 1].End - lineStart);
        return last;
    };
    if (!pieces.empty())
        startLine(0);
    size_t index = 0;
    while (index < pieces.size()) {
        const TPiece piece = pieces[index];
        TLineRun grown = run;
        grown.Add(shown(index == first ? lineStart : piece.Start, piece.End));
        bool fits = index == first || grown.Width() <= width;
        if (!fits && fitsWhole(lineStart, piece.End)) {
            // The sum was a shade wide: the line measured whole goes on from there.
            fits = true;
            grown = TLineRun(layout);
            grown.Add(shown(lineStart, piece.End));
        }
        if (fits) {
            run = grown;
            if (++index < pieces.size())
                continue;
        }
        const size_t next = close(index);
        if (next < pieces.size())
            startLine(next);
        index = next;
    }
    if (pieces.empty())
        lines << QString();
    // Blanks at a line's end are not shown.
    for (QString& line : lines) {
        while (line.endsWith(u' '))
            line.chop(1);
    }
    return lines;
}

// The last of count candidates, ordered so that each is at least as wide as the one before,
// for which fits holds; -1 when none does. It probes 0, 1, 3, 7, ... and then halves the gap,
// so it measures candidates up to about twice the fitting one and never the whole line again.
template <typename Fits>
qsizetype LastFitting(qsizetype count, Fits fits)
{
    if (count <= 0 || !fits(0))
        return -1;
    qsizetype good = 0;
    qsizetype bad = count;
    for (qsizetype step = 1; good + step < count; step *= 2) {
        if (!fits(good + step)) {
            bad = good + step;
            break;
        }
        good += step;
    }
    while (bad - good > 1) {
        const qsizetype middle = good + (bad - good) / 2;
        if (fits(middle))
            good = middle;
        else
            bad = middle;
    }
    return good;
}

// Cuts the line's end until it and "..." fit width.
TShownLine EndEllipsis(const TLayout& layout, const TShownLine& line, qint64 width)
{
    if (!WiderThan(layout, line.Text, width))
        return line;
    static const QString dots = QStringLiteral("...");
    const QString& text = line.Text;
    // Candidate n keeps the first n characters.
    qsizetype keep = LastFitting(text.size(), [&](qsizetype length) {
        return LineWidth(layout, text.left(length) + dots) <= width;
    });
    keep = std::max<qsizetype>(keep, 0);
    // A character made of two units is kept whole or not at all.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    TShownLine result = line;
    result.Text = text.left(keep) + dots;
    if (result.Underline >= keep)
        result.Underline = -1;
    return result;
}

// Cuts a word-ellipsis line at the last whole word that fits with "...".
TShownLine WordEllipsis(const TLayout& layout, const TShownLine& line, qint64 width)
{
    if (!WiderThan(layout, line.Text, width))
        return line;
    static const QString dots = QStringLiteral("...");
    const QString& text = line.Text;
    // The places a word ends: before each blank after the first character.
    std::vector<qsizetype> ends;
    for (qsizetype index = 1; index < text.size(); ++index)
        if (text.at(index) == u' ')
            ends.push_back(index);
    const qsizetype last = LastFitting(qsizetype(ends.size()), [&](qsizetype candidate) {
        return LineWidth(layout, text.left(ends[size_t(candidate)]) + dots) <= width;
    });
    if (last < 0)
        return EndEllipsis(layout, line, width);
    const qsizetype keep = ends[size_t(last)];
    TShownLine result = line;
    result.Text = text.left(keep) + dots;
    if (result.Underline >= keep)
        result.Underline = -1;
    return result;
}

// Replaces whole folders before the last part of a path with "...", nearest the last part
// first: "/a/b/c/name" -> "/a/b/.../name" -> "/a/.../name" -> "/.../name" -> ".../name";
// a name that still does not fit loses its end.
TShownLine PathEllipsis(const TLayout& layout, const TShownLine& line, qint64 width)
{
    if (!WiderThan(layout, line.Text, width))
        return line;
    const QString& path = line.Text;
    const qsizetype lastSeparator = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    TShownLine result = line;
    result.Underline = -1;
    if (lastSeparator < 0)
        return EndEllipsis(layout, result, width);
    const QString tail = path.mid(lastSeparator); // the separator and the name
    result.Text = QStringLiteral("...") + tail;
    // Every shortened path holds ".../name": when that does not fit, none does.
    if (LineWidth(layout, result.Text) > width) {
        result.Text = tail.mid(1);
        return EndEllipsis(layout, result, width);
    }
    // The heads that keep whole folders, shortest first: each ends at a separator.
    std::vector<qsizetype> heads;
    for (qsizetype index = 0; index < lastSeparator; ++index)
        if (path.at(index) == u'/' || path.at(index) == u'\\')
            heads.push_back(index + 1);
    const qsizetype longest = LastFitting(qsizetype(heads.size()), [&](qsizetype candidate) {
        return LineWidth(layout, path.left(heads[size_t(candidate)]) + QStringLiteral("...") + tail) <= width;
    });
    if (longest >= 0)
        result.Text = path.left(heads[size_t(longest)]) + QStringLiteral("...") + tail;
    return result;
}

// ---- Drawing one run ----

// GDI+'s winding fill mode and smoothing mode "none", for text outlines and turned lines.
constexpr GdiPlus::GpFillMode OutlineFillMode = 1;
constexpr GdiPlus::INT SmoothingOff = 3;

double Escapement(TDeviceContext* dc)
{
    const int escapement = dc->State.Font->LogFont.lfEscapement;
    return escapement % 3600 != 0 ? escapement / 10.0 : 0.0;
}

// A logical clip rectangle cut to the device plane: its sides then fit the reals the engine
// takes without rounding (a rectangle as wide as the int range loses its last pixels there).
QRectF PlaneClip(TDeviceContext* dc, const TRect& clip)
{
    const TPoint origin = dc->Origin();
    return QRectF(dc->ToDevice(clip.Left, clip.Top, clip.Right, clip.Bottom)).translated(-origin.X, -origin.Y);
}

// A graphics on the DC's surface, clipped to clip (logical) when given, with the world turned
// counter-clockwise by angle degrees about (x, y). Null when it cannot be made.
GdiPlus::GpGraphics* TurnedGraphics(TDeviceContext* dc, int x, int y, double angle, const TRect* clip)
{
    using namespace GdiPlus;
    GpGraphics* graphics = nullptr;
    if (CreateGraphicsFromSurface(dc, &graphics) != Ok)
        return nullptr;
    if (clip) {
        const QRectF area = PlaneClip(dc, *clip);
        SetClipRect(graphics, REAL(area.x()), REAL(area.y()), REAL(area.width()), REAL(area.height()),
                    CombineModeIntersect);
    }
    GdipTranslateWorldTransform(graphics, REAL(x), REAL(y), MatrixOrderPrepend);
    GdipRotateWorldTransform(graphics, REAL(-angle), MatrixOrderPrepend);
    return graphics;
}

// Draws text turned counter-clockwise by angle degrees about (x, y), its cell's top-left,
// through the engine.
void DrawTurnedText(TDeviceContext* dc, const GdiTextFont& font, const QString& text, int x, int y, double angle,
                    const TRect* clip)
{
    using namespace GdiPlus;
    GpGraphics* graphics = TurnedGraphics(dc, x, y, angle, clip);
    if (!graphics)
        return;
    GpStringFormat* format = nullptr;
    GpSolidFill* brush = nullptr;
    if (GdipCreateStringFormat(StringFormatFlagsMeasureTrailingSpaces | StringFormatFlagsNoWrap | StringFormatFlagsNoClip, 0,
                               &format)
            == Ok
        && GdipCreateSolidFill(TextColor(dc->State.TextColor), &brush) == Ok) {
        GdipSetTextRenderingHint(graphics, AntiAliased(dc) ? TextRenderingHintAntiAlias : TextRenderingHintSingleBitPerPixelGridFit);
        const GpRectF layout{0, REAL(font.TurnedBaselineShift()), 0, 0}; // baseline at the cell's top + ascent
        DrawEngineString(graphics, reinterpret_cast<const WCHAR*>(text.utf16()), INT(text.size()), font.Handle(), &layout,
                       format, brush);
    }
    if (brush)
        GdipDeleteBrush(brush);
    if (format)
        GdipDeleteStringFormat(format);
    DeleteGraphics(graphics);
}

// The outlines of text in the engine's font laid out from (0, 0), added to path; false when
// the engine gives none.
bool AddTextOutlines(GdiPlus::GpPath* path, const GdiTextFont& font, const QString& text)
{
    using namespace GdiPlus;
    GpFontFamily* family = nullptr;
    bool generic = false;
    if (CreateFontFamilyFromName(reinterpret_cast<const WCHAR*>(font.Request().Face.utf16()), nullptr, &family) != Ok) {
        if (GetGenericFontFamilySansSerif(&family) != Ok)
            return false;
        generic = true;
    }
    GpStringFormat* format = nullptr;
    bool added = false;
    if (GdipCreateStringFormat(StringFormatFlagsMeasureTrailingSpaces | StringFormatFlagsNoWrap | StringFormatFlagsNoClip, 0,
                               &format)
        == Ok) {
        const GpRectF origin{0, 0, 0, 0};
        added = GdipAddPathString(path, reinterpret_cast<const WCHAR*>(text.utf16()), INT(text.size()), family,
                                  font.Request().Style, REAL(font.EmPixels()), &origin, format)
            == Ok;
        GdipDeleteStringFormat(format);
    }
    if (!generic)
        DeleteFontFamily(family);
    return added;
}

// Draws text in a font larger than the engine is given as its outlines: those of the engine's
// font scaled up, turned counter-clockwise by angle degrees about (x, y), the top-left of the
// cell, and filled within the clip only, so the cost follows the outlines and the clip and
// not the glyphs' area.
void DrawTextOutlines(TDeviceContext* dc, const TEngineFont& font, const QString& text, int x, int y, double angle,
                      const TRect* clip)
{
    using namespace GdiPlus;
    GpPath* letter = nullptr;
    GpPath* path = nullptr;
    GpRectF bounds{0, 0, 0, 0};
    // The baseline of the outlines: the foot of an "H" laid out the same way.
    const bool ready = GdipCreatePath(OutlineFillMode, &letter) == Ok
        && AddTextOutlines(letter, *font.Font, QStringLiteral("H"))
        && GdipGetPathWorldBounds(letter, &bounds, nullptr, nullptr) == Ok && GdipCreatePath(OutlineFillMode, &path) == Ok
        && AddTextOutlines(path, *font.Font, text);
    if (ready) {
        if (GpGraphics* graphics = TurnedGraphics(dc, x, y, angle, clip)) {
            const double ascent = MetricsOf(font).Ascent;
            GdipTranslateWorldTransform(graphics, 0, REAL(ascent - font.Scale * (bounds.Y + bounds.Height)),
                                        MatrixOrderPrepend);
            GdipScaleWorldTransform(graphics, REAL(font.Scale), REAL(font.Scale), MatrixOrderPrepend);
            GdipSetSmoothingMode(graphics, AntiAliased(dc) ? SmoothingModeAntiAlias : SmoothingOff);
            GpSolidFill* brush = nullptr;
            if (GdipCreateSolidFill(TextColor(dc->State.TextColor), &brush) == Ok) {
                FillPath(graphics, brush, path);
                GdipDeleteBrush(brush);
            }
            DeleteGraphics(graphics);
        }
    }
    if (path)
        GdipDeletePath(path);
    if (letter)
        GdipDeletePath(letter);
}

// Whether anything of a line of text width pixels wide whose cell's top-left is (x, y) can
// land in clip, so that text that cannot costs no layout: the cell widened by an em on each
// side for overhanging glyphs. Turned text lies within its width, its height and an em of its
// start whatever the angle.
bool CanLandIn(TDeviceContext* dc, qint64 x, qint64 y, qint64 width, double angle, const TRect* clip)
{
    if (!clip)
        return true;
    const TLineMetrics metrics = MetricsOf(dc);
    const double margin = metrics.EmPixels + 1;
    const double left = double(x), top = double(y);
    if (angle != 0.0) {
        const double reach = double(width) + metrics.Height + margin;
        return left - reach < clip->Right && left + reach > clip->Left && top - reach < clip->Bottom
            && top + reach > clip->Top;
    }
    return left - margin < clip->Right && left + double(width) + margin > clip->Left && top - margin < clip->Bottom
        && top + metrics.Height + margin > clip->Top;
}

// Whether a logical position computed in 64 bits is one the DC can be given: a run placed
// past the int range lies beyond any bitmap, and draws nothing.
bool IsPlaceable(qint64 x, qint64 y)
{
    return x >= INT_MIN && x <= INT_MAX && y >= INT_MIN && y <= INT_MAX;
}

// Draws one run of text with its cell's top-left at (x, y) in the DC's font and text colour,
// turned by the font's escapement about that point, clipped to clip when given.
void DrawTextRun(TDeviceContext* dc, const QString& text, qint64 x, qint64 y, const TRect* clip)
{
    if (text.isEmpty() || !IsPlaceable(x, y))
        return;
    const TEngineFont& font = EngineFontOf(dc);
    const double angle = Escapement(dc);
    if (font.Scale != 1.0) {
        if (CanLandIn(dc, x, y, Width(dc, text), angle, clip))
            DrawTextOutlines(dc, font, text, int(x), int(y), angle, clip);
        return;
    }
    if (angle != 0.0) {
        if (CanLandIn(dc, x, y, Width(dc, text), angle, clip))
            DrawTurnedText(dc, *font.Font, text, int(x), int(y), angle, clip);
        return;
    }
    QRectF clipRect;
    if (clip)
        clipRect = PlaneClip(dc, *clip);
    GdiPlus::DrawTextAt(*dc, *font.Font, text, QPointF(double(x), double(y)), TextColor(dc->State.TextColor),
                        clip ? &clipRect : nullptr, AntiAliased(dc));
}

// The underline and the strike-out of the DC's font under and through width pixels of a line
// whose cell's top-left is (x, y), turned with the text. Drawn at every size, at least one
// pixel thick, placed in proportion to the em height as the usual faces place them.
void DrawTextLines(TDeviceContext* dc, qint64 x, qint64 y, qint64 width, const TRect* clip)
{
    const LOGFONT& log = dc->State.Font->LogFont;
    if ((!log.lfUnderline && !log.lfStrikeOut) || width <= 0 || !IsPlaceable(x, y))
        return;
    const TLineMetrics metrics = MetricsOf(dc);
    const int thickness = std::max(1, int(std::lround(metrics.EmPixels / 20)));
    std::vector<int> tops; // relative to the cell's top
    if (log.lfUnderline)
        tops.push_back(metrics.Ascent + std::max(1, int(std::lround(metrics.EmPixels * 0.06))));
    if (log.lfStrikeOut)
        tops.push_back(metrics.Ascent - int(std::lround(metrics.EmPixels * 0.27)) - thickness / 2);
    const double angle = Escapement(dc);
    if (angle == 0.0) {
        for (const int top : tops)
            FillLogical(dc, x, y + top, x + width, y + top + thickness, dc->State.TextColor, clip);
        return;
    }
    using namespace GdiPlus;
    GpGraphics* graphics = TurnedGraphics(dc, int(x), int(y), angle, clip);
    if (!graphics)
        return;
    GdipSetSmoothingMode(graphics, AntiAliased(dc) ? SmoothingModeAntiAlias : SmoothingOff);
    GpSolidFill* brush = nullptr;
    if (GdipCreateSolidFill(TextColor(dc->State.TextColor), &brush) == Ok) {
        for (const int top : tops)
            FillRectangle(graphics, brush, 0, REAL(top), REAL(width), REAL(thickness));
        GdipDeleteBrush(brush);
    }
    DeleteGraphics(graphics);
}

// Draws a shown line with its top-left at (x, y), tabs expanded, clipped to clip when given.
void DrawShownLine(const TLayout& layout, const TShownLine& line, qint64 x, qint64 y, const TRect* clip, bool drawText,
                   bool drawUnderline)
{
    TDeviceContext* dc = layout.Dc;
    // Turned text leaves the line's rectangle, as it leaves TextOut's point: only the DC's
    // clip holds it.
    if (Escapement(dc) != 0.0)
        clip = nullptr;
    if (drawText) {
        // Turned text is drawn as one run about the line's start: its tabs are not expanded.
        if (layout.TabWidth > 0 && line.Text.contains(u'\t') && Escapement(dc) == 0.0) {
            qint64 position = 0;
            const QStringList pieces = line.Text.split(u'\t');
            for (qsizetype index = 0; index < pieces.size(); ++index) {
                DrawTextRun(dc, pieces[index], x + position, y, clip);
                position += Width(dc, pieces[index]);
                if (index + 1 < pieces.size())
                    position = (position / layout.TabWidth + 1) * layout.TabWidth;
            }
        } else {
            DrawTextRun(dc, line.Text, x, y, clip);
        }
        DrawTextLines(dc, x, y, LineWidth(layout, line.Text), clip);
    }
    if (drawUnderline && line.Underline >= 0 && line.Underline < line.Text.size()) {
        const qint64 left = x + LineWidth(layout, line.Text.left(line.Underline));
        const qint64 right = x + LineWidth(layout, line.Text.left(line.Underline + 1));
        const qint64 baseline = y + MetricsOf(dc).Ascent + 1;
        FillLogical(dc, left, baseline, std::max(right, left + 1), baseline + 1, dc->State.TextColor, clip);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// DrawText
// ---------------------------------------------------------------------------------------

int DrawTextEx(HDC dc, QString& text, int count, TRect* rect, UINT format, DRAWTEXTPARAMS* params)
{
    if (!LiveDC(dc) || !rect)
        return 0;
    const TLineMetrics metrics = MetricsOf(dc);
    const QString source = count < 0 ? text : text.left(count);
    TLayout layout{dc, format, 0};
    if (format & DT_EXPANDTABS) {
        const int tabLength = (params && params->iTabLength > 0) ? params->iTabLength : 8;
        layout.TabWidth = tabLength * metrics.AverageWidth;
    }
    TRect area = *rect;
    if (params) {
        area.Left += params->iLeftMargin;
        area.Right -= params->iRightMargin;
    }
    // In 64 bits: a rectangle may span more than an int holds.
    const qint64 width = qint64(area.Right) - area.Left;
    const int lineHeight = metrics.Height + ((format & DT_EXTERNALLEADING) ? metrics.ExternalLeading : 0);

    // Lines (prefix marks still in).
    QStringList lines;
    if (format & DT_SINGLELINE) {
        QString single = source;
        single.remove(u'\r');
        single.remove(u'\n');
        lines << single;
    } else {
        QString normalised = source;
        normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        normalised.replace(u'\r', u'\n');
        for (const QString& paragraph : normalised.split(u'\n')) {
            if (format & DT_WORDBREAK)
                lines << WrapParagraph(layout, paragraph, width);
            else
                lines << paragraph;
        }
    }
    if (source.isEmpty())
        lines.clear();

    // What each line shows.
    std::vector<TShownLine> shown;
    // Ellipses cut lines to the width, also when measuring a rectangle that has a width (the
    // measured rectangle is then at most as wide as the one given).
    const bool cut = !(format & DT_CALCRECT) || width > 0;
    for (const QString& line : lines) {
        TShownLine visible = StripPrefixes(line, format);
        if (cut && (format & DT_PATH_ELLIPSIS))
            visible = PathEllipsis(layout, visible, width);
        else if (cut && (format & DT_END_ELLIPSIS))
            visible = EndEllipsis(layout, visible, width);
        else if (cut && (format & DT_WORD_ELLIPSIS))
            visible = WordEllipsis(layout, visible, width);
        shown.push_back(visible);
    }
    if ((format & DT_MODIFYSTRING) && (format & (DT_PATH_ELLIPSIS | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) && shown.size() == 1)
        text = shown.front().Text;

    qint64 textWidth = 0;
    std::vector<qint64> widths;
    for (const TShownLine& line : shown) {
        widths.push_back(LineWidth(layout, line.Text));
        textWidth = std::max(textWidth, widths.back());
    }
    const qint64 textHeight = qint64(shown.size()) * lineHeight;
    if (params)
        params->uiLengthDrawn = UINT(source.size());

    if (format & DT_CALCRECT) {
        rect->Right = Held(rect->Left + textWidth + (params ? qint64(params->iLeftMargin) + params->iRightMargin : 0));
        rect->Bottom = Held(rect->Top + textHeight);
        return Held(textHeight);
    }

    qint64 top = area.Top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = area.Top + (qint64(area.Bottom) - area.Top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = qint64(area.Bottom) - lineHeight;
    }
    const bool clipped = !(format & DT_NOCLIP);
    const TRect* clip = clipped ? &area : nullptr;
    const bool prefixOnly = (format & DT_PREFIXONLY) != 0;
    const bool underline = !(format & DT_HIDEPREFIX) && !(format & DT_NOPREFIX);
    for (size_t index = 0; index < shown.size(); ++index) {
        const qint64 y = top + qint64(index) * lineHeight;
        qint64 x = area.Left;
        if (format & DT_CENTER)
            x = area.Left + (width - widths[index]) / 2;
        else if (format & DT_RIGHT)
            x = area.Right - widths[index];
        if (dc->State.BkMode == OPAQUE && !prefixOnly && widths[index] > 0)
            FillLogical(dc, x, y, x + widths[index], y + metrics.Height, dc->State.BkColor, clip);
        DrawShownLine(layout, shown[index], x, y, clip, !prefixOnly, underline || prefixOnly);
    }
    if (format & (DT_VCENTER | DT_BOTTOM))
        return Held(top - rect->Top + textHeight);
    return Held(textHeight);
}

int DrawText(HDC dc, const QString& text, int count, TRect* rect, UINT format)
{
    QString copy = text;
    return DrawTextEx(dc, copy, count, rect, format & ~DT_MODIFYSTRING, nullptr);
}

// ---------------------------------------------------------------------------------------
// TextOut
// ---------------------------------------------------------------------------------------

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const TRect* rect, const QString& text, int count, const int* dx)
{
    if (!LiveDC(dc))
        return 0;
    const QString shown = count < 0 ? text : text.left(count);
    const TLineMetrics metrics = MetricsOf(dc);
    // Positions in 64 bits: advances summed from a point near the int range's end go past it.
    qint64 width = 0;
    if (dx) {
        for (qsizetype index = 0; index < shown.size(); ++index)
            width += dx[index];
    } else {
        width = Width(dc, shown);
    }
    const UINT align = dc->State.TextAlign;
    if (align & TA_UPDATECP) {
        x = dc->State.PenPos.X;
        y = dc->State.PenPos.Y;
    }
    qint64 left = x;
    if ((align & TA_CENTER) == TA_CENTER)
        left = x - width / 2;
    else if (align & TA_RIGHT)
        left = x - width;
    qint64 top = y;
    if ((align & TA_BASELINE) == TA_BASELINE)
        top = y - metrics.Ascent;
    else if (align & TA_BOTTOM)
        top = y - metrics.Height;
    if (align & TA_UPDATECP)
        dc->State.PenPos.X = Held(((align & TA_CENTER) == TA_CENTER) ? x : (align & TA_RIGHT) ? left : left + width);

    const TRect* clip = (rect && (options & ETO_CLIPPED)) ? rect : nullptr;
    if (rect && (options & ETO_OPAQUE))
        FillLogical(dc, rect->Left, rect->Top, rect->Right, rect->Bottom, dc->State.BkColor, nullptr);
    else if (dc->State.BkMode == OPAQUE && width > 0)
        FillLogical(dc, left, top, left + width, top + metrics.Height, dc->State.BkColor, clip);

    // Turned text turns about the reference point itself.
    if (Escapement(dc) != 0.0) {
        left = x;
        top = y;
    }
    if (dx && Escapement(dc) == 0.0) {
        qint64 position = left;
        for (qsizetype index = 0; index < shown.size(); ++index) {
            DrawTextRun(dc, shown.mid(index, 1), position, top, clip);
            position += dx[index];
        }
    } else {
        DrawTextRun(dc, shown, left, top, clip);
    }
    DrawTextLines(dc, left, top, width, clip);
    return 1;
}

BOOL TextOut(HDC dc, int x, int y, const QString& text, int count)
{
    return ExtTextOut(dc, x, y, 0, nullptr, text, count, nullptr);
}

BOOL GetTextExtentPoint32(HDC dc, const QString& text, int count, TSize* size)
{
    if (!LiveDC(dc) || !size)
        return 0;
    const QString measured = count < 0 ? text : text.left(count);
    size->cx = Width(dc, measured);
    size->cy = MetricsOf(dc).Height;
    return 1;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics)
{
    if (!LiveDC(dc) || !metrics)
        return 0;
    const LOGFONT& log = dc->State.Font->LogFont;
    const TLineMetrics line = MetricsOf(dc);
    TEXTMETRIC result;
    result.tmAscent = line.Ascent;
    result.tmHeight = line.Height;
    result.tmDescent = line.Height - line.Ascent;
    result.tmInternalLeading = std::max(0, line.Height - int(std::lround(line.EmPixels)));
    result.tmExternalLeading = line.ExternalLeading;
    result.tmAveCharWidth = line.AverageWidth;
    result.tmMaxCharWidth = std::max(line.AverageWidth, Width(dc, QStringLiteral("W")));
    result.tmWeight = log.lfWeight == FW_DONTCARE ? FW_NORMAL : log.lfWeight;
    result.tmItalic = log.lfItalic;
    result.tmUnderlined = log.lfUnderline;
    result.tmStruckOut = log.lfStrikeOut;
    result.tmCharSet = log.lfCharSet;
    const bool fixed = (log.lfPitchAndFamily & 3) == FIXED_PITCH;
    // TMPF_FIXED_PITCH set means a variable-pitch font, as in GDI.
    result.tmPitchAndFamily = BYTE(TMPF_VECTOR | TMPF_TRUETYPE | (fixed ? 0 : TMPF_FIXED_PITCH));
    *metrics = result;
    return 1;
}

int GetTextFace(HDC dc, QString* faceName)
{
    if (!LiveDC(dc))
        return 0;
    const QString face = dc->State.Font->LogFont.lfFaceName;
    if (faceName)
        *faceName = face;
    return int(face.size());
}
