// The toolbar unit's caption text painters: GDI+ text with shortening, text on glass as a path
// or through a bitmap, shadowed text and glowing text on glass.
#include "ui/toolbar/VodToolBarDraw.h"

#include "platform/gui/Controls.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double value) { return int(std::nearbyint(value)); }

// The GDI+ objects a caption is measured and drawn with, made from a class-library font.
struct TCaptionTools {
    TCaptionTools(TFont* font, bool enabled, int alignment, TAntiAlias antiAlias, int styleMask)
        : Family(std::make_unique<TGPFontFamily>(font->Name())), Format(0)
    {
        // Family is replaced before anything is made from it, so the font and the text paths both
        // fall back to Arial.
        if (Family->Status() == FontFamilyNotFound || Family->Status() == FontStyleNotFound)
            Family = std::make_unique<TGPFontFamily>(QStringLiteral("Arial"));
        const TFontStyles styles = font->Style();
        int style = FontStyleRegular;
        if (HasFontStyle(styles, fsBold))
            style |= FontStyleBold;
        if (HasFontStyle(styles, fsItalic))
            style |= FontStyleItalic;
        if (HasFontStyle(styles, fsUnderline))
            style |= FontStyleUnderline;
        if (HasFontStyle(styles, fsStrikeOut))
            style |= FontStyleStrikeout;
        // styleMask lets a caller drop styles the font has: with NoStrikeout a struck-out font is
        // measured and drawn without its line.
        Font = std::make_unique<TGPFont>(Family.get(), float(font->Size()), style & styleMask, UnitPoint);
        TextColor = enabled ? font->Color() : TColor(0x808080);
        // Any value other than 0 and 1 centres the text. AlignmentFlag makes the same choice for
        // DrawText, and the two must agree for both ways of drawing to place a caption alike.
        Format.SetAlignment(alignment == 0   ? StringAlignmentNear
                            : alignment == 1 ? StringAlignmentFar
                                             : StringAlignmentCenter);
        Format.SetLineAlignment(StringAlignmentCenter);
        // An ampersand is not drawn but underlines the character after it, so "&File" is measured
        // and drawn as "File" with a line under the F.
        Format.SetHotkeyPrefix(HotkeyPrefixShow);
        AntiAlias = antiAlias;
    }

    // With aaNone the graphics keeps the hint it has.
    void SetHint(TGPGraphics& graphics) const
    {
        if (AntiAlias == aaClearType)
            graphics.SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
        else if (AntiAlias == aaAntiAlias)
            graphics.SetTextRenderingHint(TextRenderingHintAntiAlias);
    }

    // Declared before Font, which is made from it, so that it is destroyed later.
    std::unique_ptr<TGPFontFamily> Family;
    std::unique_ptr<TGPFont> Font;
    TGPStringFormat Format;
    TColor TextColor = 0;
    TAntiAlias AntiAlias = aaNone;
};

constexpr int AllStyles = FontStyleBold | FontStyleItalic | FontStyleUnderline | FontStyleStrikeout;
constexpr int NoStrikeout = FontStyleBold | FontStyleItalic | FontStyleUnderline;

TGPRectF LayoutOf(const TRect& R)
{
    return MakeGPRectF(float(R.Left), float(R.Top), float(R.Width()), float(R.Height()));
}

// Rounds the edges rather than the size, so adjoining boxes still meet. X = 0.6 with a width of
// 10.6 gives 1 to 11, a width of 10, although 10.6 alone would round to 11.
TRect Rounded(const TGPRectF& box)
{
    return TRect{RoundHalfEven(box.X), RoundHalfEven(box.Y), RoundHalfEven(box.X + box.Width),
                 RoundHalfEven(box.Y + box.Height)};
}

TGPRectF Measure(TGPGraphics& graphics, const QString& text, const TCaptionTools& tools, const TGPRectF& layout)
{
    TGPRectF box{};
    // The length of -1 means the whole string. The cast is there because the call takes a
    // non-const format.
    graphics.MeasureString(text, -1, tools.Font.get(), layout, const_cast<TGPStringFormat*>(&tools.Format), box);
    return box;
}

UINT AlignmentFlag(int alignment) { return alignment == 0 ? DT_LEFT : alignment == 1 ? DT_RIGHT : DT_CENTER; }

// Fills the caption as a text path of the given style and size in layout with one colour.
void FillTextPath(TGPGraphics& graphics, const QString& text, TCaptionTools& tools, int style, float size,
                  const TGPRectF& layout, TColor color)
{
    // A path size is in the units of the graphics, not in points, so callers convert the font size
    // first. The glyphs are filled as shapes: their edges follow the smoothing mode, and the text
    // hint set by SetHint plays no part.
    TGPGraphicsPath path;
    path.AddString(text, -1, tools.Family.get(), style, size, layout, &tools.Format);
    TGPSolidBrush brush(GdipColorFromTColor(color));
    graphics.FillPath(&brush, &path);
}

// GlassPath and Shadow fill the glyphs as paths. GlassBitmap goes through a bitmap whose
// background is keyed out. Plain draws the string directly, with GDI+ or, for aaNone, with
// DrawText.
enum class TCaptionLook { Plain, GlassPath, GlassBitmap, Shadow };

// What DrawItemPictureAndText and DrawShadowedText share: the measuring into textRect, then,
// when draw, the caption in its look. color is the glass bitmap's background or the shadow's
// colour.
void PaintCaption(TCanvas* canvas, int alignment, const TRect& R, const QString& text, TFont* font, bool enabled,
                  bool draw, TAntiAlias antiAlias, TCaptionLook look, TColor color, TRect& textRect)
{
    TCaptionTools tools(font, enabled, alignment, antiAlias, NoStrikeout);
    // No shortening happens here, unlike in DrawGdipText: a caption that is too long keeps all its
    // characters.
    tools.Format.SetTrimming(StringTrimmingNone);
    TGPGraphics graphics(canvas->Handle());
    // Text paths are smoothed in high quality; a bitmap on glass is drawn unsmoothed.
    if (!draw || look == TCaptionLook::Plain)
        graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    else if (look != TCaptionLook::GlassBitmap)
        graphics.SetSmoothingMode(SmoothingModeHighQuality);
    tools.SetHint(graphics);
    const TGPRectF layout = LayoutOf(R);

    // The canvas is left with this font and colour even when nothing is drawn. The DrawText calls
    // below depend on both, and the glass bitmap copies its font from here.
    canvas->Font()->Assign(font);
    canvas->Font()->SetColor(tools.TextColor);
    if (antiAlias != aaNone) {
        textRect = Rounded(Measure(graphics, text, tools, layout));
    } else {
        // Starts only 2 pixels wide: with DT_WORDBREAK, DT_CALCRECT widens the rectangle to the
        // longest word. The result is thus the width of that word and the height of all the lines.
        TRect measured{R.Left, R.Top, R.Left + 2, R.Bottom};
        DrawText(canvas->RequiredState(TCanvas::csHandleValid | TCanvas::csFontValid), text, -1, &measured,
                 DT_CALCRECT | DT_WORDBREAK);
        textRect = measured;
    }
    if (!draw)
        return;

    const float scale = ToolBarDPIScale;
    switch (look) {
    case TCaptionLook::GlassBitmap: {
        TBitmap bitmap;
        bitmap.SetSize(R.Width(), R.Height());
        TCanvas* target = bitmap.Canvas();
        // clNone skips the fill, so the caption is drawn on the new bitmap as it is.
        if (color != clNone) {
            target->Brush()->SetColor(color);
            target->FillRect(TRect{0, 0, R.Width(), R.Height()});
        }
        target->Font()->Assign(canvas->Font());
        target->Brush()->SetStyle(bsClear);
        TRect box{0, 0, R.Width(), R.Height()};
        // DT_VCENTER only works together with DT_SINGLELINE.
        DrawText(target->RequiredState(TCanvas::csAllValid), text, -1, &box,
                 DT_SINGLELINE | DT_VCENTER | AlignmentFlag(alignment));
        // The colour of the bitmap's top left pixel becomes transparent, which removes the
        // background and leaves the caption. The text must therefore not touch that pixel. The
        // result lands 2 pixels right of and 1 below R's corner.
        DrawGraphicFromStream(&graphics, nullptr, TPoint{R.Left + 2, R.Top + 1}, true, &bitmap);
        return;
    }
    case TCaptionLook::GlassPath: {
        // Turns the font size into a path size. Size 9 gives 12 at scale 1, as 9 points are 12
        // pixels at 96 DPI; at scale 1.25 it gives (9 + 2) * 1.25 = 13.75.
        const float emSize = float(font->Size() + (scale == 1.0f ? 3 : 2)) * scale;
        // Both passes fill the same outline. The second covers the first except at the smoothed
        // edges, where the lighter mix shows through and softens the glyphs.
        FillTextPath(graphics, text, tools, FontStyleRegular, emSize, layout, MixColors(tools.TextColor, clWhite, 60));
        FillTextPath(graphics, text, tools, FontStyleRegular, emSize, layout, tools.TextColor);
        return;
    }
    case TCaptionLook::Shadow: {
        const float emSize = float(font->Size() + 2) * scale;
        // The shadow is the same text one unit lower, filled first so that the caption lies over
        // it. Both are bold whatever style the font has, since equal shapes are needed for an even
        // shadow.
        TGPRectF lower = layout;
        lower.Y += 1;
        FillTextPath(graphics, text, tools, FontStyleBold, emSize, lower, VodToolBar::DarkenColor(color, 35));
        FillTextPath(graphics, text, tools, FontStyleBold, emSize, layout, tools.TextColor);
        return;
    }
    case TCaptionLook::Plain: break;
    }
    if (antiAlias != aaNone) {
        TGPSolidBrush brush(GdipColorFromTColor(tools.TextColor));
        graphics.DrawString(text, -1, tools.Font.get(), layout, &tools.Format, &brush);
    } else {
        // A clear brush keeps DrawText from painting a box behind the characters.
        canvas->Brush()->SetStyle(bsClear);
        TRect box = R;
        DrawText(canvas->RequiredState(TCanvas::csAllValid), text, -1, &box,
                 DT_SINGLELINE | DT_VCENTER | AlignmentFlag(alignment));
    }
}

// The entry point of a theme function of the visual-styles library (nullptr while unloaded).
template <typename Function> Function ThemeFunction(const char* name)
{
    // The name table and the pointer table share their index. The cast is unchecked, so Function
    // has to match the signature of the named entry. An unknown name also gives nullptr.
    for (int index = 0; index < ThemeFunctionCount; ++index)
        if (std::strcmp(ThemeFunctionNames[size_t(index)], name) == 0)
            return reinterpret_cast<Function>(ThemeFunctions()[size_t(index)]);
    return nullptr;
}

using TOpenThemeData = HTHEME (*)(HWND window, const char16_t* classList);
using TCloseThemeData = HRESULT (*)(HTHEME theme);
using TGetThemeSysFont = HRESULT (*)(HTHEME theme, int fontId, LOGFONT* font);

constexpr int TMT_CAPTIONFONT = 801;
// The window caption part and its active state.
constexpr int WP_CAPTION = 1;
constexpr int CS_ACTIVE = 1;

} // namespace

void DrawGdipText(TCanvas* Canvas, int Alignment, unsigned DTFormat, TRect R, const QString& Caption, TFont* Font,
                  bool Enabled, bool Draw, TAntiAlias AntiAlias, bool Ellipsis, bool WordWrap, TRect& TextRect)
{
    // Cleared before the test, so an empty caption reports an empty rectangle.
    TextRect = TRect{};
    if (Caption.isEmpty())
        return;
    // Only the name is copied, for IsOutlineFont to judge the right face. In the DrawText branch
    // below, size, style and colour are those the canvas already has.
    Canvas->Font()->SetName(Font->Name());
    // GDI+ cannot draw bitmap fonts, so those take the DrawText route even when smoothing is asked
    // for.
    if (AntiAlias == aaNone || !IsOutlineFont(Canvas)) {
        HDC dc = Canvas->RequiredState(TCanvas::csAllValid);
        // This measurement starts at (0, 0) and gives only a size, while the GDI+ branch reports a
        // box placed within R.
        TextRect = TRect{0, 0, 1000, 100};
        DrawText(dc, Caption, -1, &TextRect, DT_CALCRECT | DT_SINGLELINE);
        if (Draw)
            DrawText(dc, Caption, -1, &R, DTFormat);
        return;
    }
    TCaptionTools tools(Font, Enabled, Alignment, AntiAlias, AllStyles);
    TGPGraphics graphics(Canvas->Handle());
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    tools.SetHint(graphics);
    const TGPRectF layout = LayoutOf(R);
    const TGPRectF wide = MakeGPRectF(layout.X, layout.Y, 1000, layout.Height);
    // Text that may wrap is measured within R. Text to be drawn on one line is measured in a 1000
    // wide layout instead, since inside R it would wrap and never appear too wide.
    const bool measureInLayout = !Draw || (WordWrap && !Ellipsis);
    const TGPRectF box = Measure(graphics, Caption, tools, measureInLayout ? layout : wide);
    TextRect = Rounded(box);
    if (!Draw)
        return;
    QString caption = Caption;
    // For R 60 wide and a caption 75 wide, characters come off the end until the rest, with the
    // dots if Ellipsis is set, fits in 60. Wrapping text without Ellipsis stays whole. TextRect is
    // not measured again and keeps the size of the full caption.
    if (layout.Width < box.Width && (Ellipsis || !WordWrap)) {
        const QString suffix = Ellipsis ? QStringLiteral("...") : QString();
        // The loop also ends on an empty caption, so when the dots alone are too wide they are
        // still drawn.
        while (!caption.isEmpty() && Measure(graphics, caption + suffix, tools, wide).Width > layout.Width)
            caption.chop(1);
        caption += suffix;
    }
    TGPSolidBrush brush(GdipColorFromTColor(tools.TextColor));
    graphics.DrawString(caption, -1, tools.Font.get(), layout, &tools.Format, &brush);
}

void DrawItemPictureAndText(TCanvas* Canvas, int Alignment, TRect R, const QString& Caption, const QString& WideCaption,
                            TFont* Font, bool Enabled, bool Draw, TAntiAlias AntiAlias, bool ViaBitmap,
                            TColor BackColor, bool OnGlass, TRect& TextRect)
{
    // WideCaption counts only when Caption is empty. If both are, the function returns with
    // TextRect as the caller left it, unlike DrawGdipText.
    const QString& text = Caption.isEmpty() ? WideCaption : Caption;
    if (text.isEmpty())
        return;
    // ViaBitmap matters only on glass, and BackColor only for the bitmap look.
    const TCaptionLook look = !OnGlass    ? TCaptionLook::Plain
                              : ViaBitmap ? TCaptionLook::GlassBitmap
                                          : TCaptionLook::GlassPath;
    PaintCaption(Canvas, Alignment, R, text, Font, Enabled, Draw, AntiAlias, look, BackColor, TextRect);
}

void DrawShadowedText(HDC DC, int Alignment, TRect R, const QString& Caption, const QString& WideCaption, TFont* Font,
                      bool Enabled, bool Draw, TAntiAlias AntiAlias, TColor ShadowColor, bool Shadow, TRect& TextRect)
{
    const QString& text = Caption.isEmpty() ? WideCaption : Caption;
    if (text.isEmpty())
        return;
    TCanvas canvas;
    canvas.SetHandle(DC);
    PaintCaption(&canvas, Alignment, R, text, Font, Enabled, Draw, AntiAlias,
                 Shadow ? TCaptionLook::Shadow : TCaptionLook::Plain, ShadowColor, TextRect);
    // The DC is the caller's, so the canvas gives it up before it is destroyed.
    canvas.SetHandle(nullptr);
}

int MeasureShadowedText(TCanvas* Canvas, const QString& Caption, const QString& WideCaption, TAntiAlias AntiAlias,
                        TFont* Font)
{
    TRect textRect;
    // Draw is false, so this only measures. The font is set on the temporary canvas inside
    // DrawShadowedText, which leaves the font object of Canvas unchanged.
    DrawShadowedText(Canvas->Handle(), 0, TRect{0, 0, 1000, 100}, Caption, WideCaption, Font, true, false, AntiAlias,
                     clNone, false, textRect);
    return textRect.Width();
}

void DrawThemeTextWithGlow(HDC DC, const QString& Caption, int Length, unsigned DTFlags, HTHEME Theme, TRect& R)
{
    TDTTOpts options;
    // These bits tell the theme call which of the fields below to read, so setting another field
    // needs its bit added here as well.
    options.dwFlags = 0x2801; // DTT_TEXTCOLOR | DTT_GLOWSIZE | DTT_COMPOSITED
    options.crText = 0;
    options.iGlowSize = 12;
    CallDrawThemeTextEx(Theme, DC, WP_CAPTION, CS_ACTIVE, Caption, Length, DTFlags, &R, &options);
}

void DrawGlowCaptionText(TWinControl* Control, const QString& Caption, TRect Area, bool Glow, TColor BackColor,
                         bool DrawOutline, TRect OutlineRect)
{
    Q_UNUSED(Control); // controls have no window handle of their own here: the
                       // theme is asked for none
    const auto open = ThemeFunction<TOpenThemeData>("OpenThemeData");
    const HTHEME theme = open ? open(0, u"CompositedWindow::Window") : 0;
    if (!theme)
        return;
    const int W = Area.Width(), H = Area.Height();
    HDC windowDC = GetDC(0);
    HDC memoryDC = CreateCompatibleDC(windowDC);
    if (memoryDC) {
        // Made to match windowDC, not memoryDC: a new memory DC holds a single monochrome pixel,
        // and a bitmap made to match it would have no colours.
        HBITMAP bitmap = CreateCompatibleBitmap(windowDC, W, H);
        if (bitmap) {
            // The old bitmap is kept so it can be selected back, since a bitmap must not be
            // deleted while a DC holds it.
            HGDIOBJ oldBitmap = SelectObject(memoryDC, bitmap);
            HFONT font = nullptr;
            HGDIOBJ oldFont = nullptr;
            LOGFONT logFont;
            const auto sysFont = ThemeFunction<TGetThemeSysFont>("GetThemeSysFont");
            // Without the theme's caption font, font and oldFont stay nullptr, the text uses the
            // DC's default font, and the clean-up skips both.
            if (sysFont && sysFont(theme, TMT_CAPTIONFONT, &logFont) == S_OK) {
                font = CreateFontIndirect(logFont);
                oldFont = SelectObject(memoryDC, font);
            }
            // From here each layer covers the one before: highlight, glow, outline, then text.
            // BackColor only switches the highlight on; its value is not used, as that gradient
            // has fixed colours.
            if (BackColor != clNone)
                DrawHighlightGradientBox(memoryDC, Area);
            if (Glow)
                DrawAlphaGradientBox(memoryDC, Area, clWhite, 0, 20);
            if (DrawOutline)
                DrawCaptionAreaOutline(memoryDC, OutlineRect);
            TRect textRect{4, Area.Top + 6, W, H};
            DrawThemeTextWithGlow(memoryDC, Caption, -1, DT_VCENTER | DT_EXPANDTABS | DT_END_ELLIPSIS, theme, textRect);
            // One copy at the end puts the finished picture on the window DC, so none of the steps
            // above can be seen on their own.
            BitBlt(windowDC, Area.Left, Area.Top, W, H, memoryDC, 0, 0, SRCCOPY);
            SelectObject(memoryDC, oldBitmap);
            if (oldFont)
                SelectObject(memoryDC, oldFont);
            if (font)
                DeleteObject(font);
            DeleteObject(bitmap);
        }
        DeleteDC(memoryDC);
    }
    ReleaseDC(0, windowDC);
    // Reached by each path on which the theme was opened, also when a DC or bitmap could not be
    // made.
    if (const auto close = ThemeFunction<TCloseThemeData>("CloseThemeData"))
        close(theme);
}
