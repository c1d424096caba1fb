// The canvas-drawn standard controls and the sample swatch.
#include "ui/base/VodGraphics.h"

#include <memory>

// The glyph resources live in this library; a static library's resources register on demand.
static TVodBitmap* CreateGlyphFromResource(const QString& AName)
{
    // The static makes the registration run once, on the first call. Q_INIT_RESOURCE must not be
    // used inside a namespace, which is why this function stands outside the unnamed one below;
    // moving it in would break the build.
    static const bool registered = [] {
        Q_INIT_RESOURCE(VodGraphicsGlyphs);
        return true;
    }();
    Q_UNUSED(registered);
    // Both callers put the result into a unique_ptr, so the bitmap is theirs to free.
    return CreateBitmapFromResource(AName);
}

namespace {

// Takes the rectangle by value, so the caller's own stays unchanged. Each side moves in by the
// given amount: 20 wide with a dx of 4 becomes 12.
TRectF Shrunk(TRectF r, float dx, float dy)
{
    InflateRectF(r, -dx, -dy);
    return r;
}

// One stroke of a glyph, from the first point to the second, in pixels of the glyph's own bitmap
// with y growing downwards.
struct GlyphLine {
    int X1, Y1, X2, Y2;
};

// A glyph drawn at run time in the style's glyph colour: black on a transparent white.
std::unique_ptr<TVodBitmap> MakeAdaptedGlyph(int size, float width, std::initializer_list<GlyphLine> lines)
{
    TBitmap bitmap;
    bitmap.SetSize(size, size);
    bitmap.SetTransparentMode(tmFixed);
    bitmap.SetTransparent(true);
    // White marks the transparent pixels, so the background painted below must be exactly this
    // colour and the glyph colour must differ from it.
    bitmap.SetTransparentColor(0xFFFFFF);
    {
        // The canvas lives in a block of its own, so it is finished and gone before the bitmap is
        // copied.
        TVodGraphics canvas(bitmap.Canvas(), false);
        canvas.BeginScene();
        canvas.Fill()->SetKind(gfkSolid);
        canvas.Fill()->SetColor(0xFFFFFF);
        canvas.Stroke()->SetKind(gskSolid);
        canvas.Stroke()->SetColor(0xFFFFFF);
        // Fill and stroke are both white here, so the border pixels become transparent along with
        // the inside.
        canvas.DrawRectangle(0.0, 0.0, double(size), double(size), gcrmShrinkAll);
        canvas.Stroke()->SetKind(gskSolid);
        canvas.Stroke()->SetColor(GraphicsGlyphColor);
        // A width of 0 leaves the stroke width as the canvas has it; the drop-down arrow relies on
        // this.
        if (width > 0)
            canvas.Stroke()->SetWidth(width);
        for (const GlyphLine& line : lines)
            canvas.DrawLine(TPointF{float(line.X1), float(line.Y1)}, TPointF{float(line.X2), float(line.Y2)},
                            gcpmRightDown, gcpmRightDown);
        canvas.EndScene();
    }
    auto glyph = std::make_unique<TVodBitmap>();
    // The drawing bitmap ends with this function, so its content is copied into a picture that the
    // caller owns.
    glyph->Assign(&bitmap);
    return glyph;
}

// A 16 x 16 button glyph centred in the rectangle: drawn at run time from its lines in the
// style's glyph colour, or the stock black resource.
void DrawCentredGlyph(TVodGraphics& canvas, const TRectF& rect, bool adaptToStyle,
                      std::initializer_list<GlyphLine> lines, const QString& resource)
{
    // Both arms of the choice must have the same type, so the run-time glyph is released to a
    // plain pointer and taken over again by the outer unique_ptr.
    std::unique_ptr<TVodBitmap> glyph(adaptToStyle ? MakeAdaptedGlyph(16, 2, lines).release()
                                                   : CreateGlyphFromResource(resource));
    // The glyph is never enlarged. In a 30 x 24 button it stays 16 x 16, offset by 7 and 4; in a
    // 12 x 20 one it shrinks to 12 x 12. If the resource gave no bitmap, DrawBitmap returns at
    // once on the null pointer.
    canvas.DrawBitmap(rect, glyph.get(), true, false, true, false);
}

// The face and frame of a check box or radio button for its state; returns the colour of the
// frame and the mark.
TColor SetCheckBoxStyle(TVodGraphics& canvas, bool focused, bool enabled)
{
    // Disabled takes precedence over focused, so a focused but disabled control gets the disabled
    // colour.
    const TColor mark = !enabled ? TColor(0xA9A9A9) : focused ? TColor(0xB48246) : TColor(0x000000);
    canvas.Fill()->SetKind(gfkSolid);
    canvas.Fill()->SetColor(enabled ? LighterColor(0xD3D3D3, 85) : 0xD3D3D3);
    canvas.Stroke()->SetKind(gskSolid);
    canvas.Stroke()->SetWidth(1);
    canvas.Stroke()->SetColor(mark);
    return mark;
}

} // namespace

// These are the same values that DrawButton uses when it does not adapt to the style. Both ways
// therefore look alike until the colours are changed, and a new default has to be entered in both
// places.
void TVodGraphics::SetDefaultGraphicColors()
{
    GraphicsGlyphColor = 0x000000;
    ButtonNormalStrokeColor = 0xA9A9A9;
    ButtonNormalFillColor = MakeGraphicsColor(225, 225, 225);
    ButtonFocusedStrokeColor = MakeGraphicsColor(60, 127, 177);
    ButtonFocusedFillColor = MakeGraphicsColor(229, 241, 251);
    ButtonDisabledStrokeColor = 0xA9A9A9;
    ButtonDisabledFillColor = 0xD3D3D3;
}

// Draws the face with its frame and then a second line one pixel further in, which shows the
// pressed state. The canvas is left without a fill and with the colour of the inner line, so later
// drawing has to set its own.
void TVodGraphics::DrawButton(const TRectF& ARect, bool ADown, bool AFocused, bool AEnabled, bool AAdaptToStyle)
{
    Stroke()->SetKind(gskSolid);
    Stroke()->SetWidth(1);
    Fill()->SetKind(gfkSolid);
    TColor border;
    TColor face;
    // The state is chosen in the order disabled, focused, normal. Being pressed is independent of
    // it and affects just the inner line.
    if (!AEnabled) {
        border = AAdaptToStyle ? ButtonDisabledStrokeColor : 0xA9A9A9;
        face = AAdaptToStyle ? ButtonDisabledFillColor : 0xD3D3D3;
    } else if (AFocused) {
        border = AAdaptToStyle ? ButtonFocusedStrokeColor : MakeGraphicsColor(60, 127, 177);
        face = AAdaptToStyle ? ButtonFocusedFillColor : MakeGraphicsColor(229, 241, 251);
    } else {
        border = AAdaptToStyle ? ButtonNormalStrokeColor : 0xA9A9A9;
        face = AAdaptToStyle ? ButtonNormalFillColor : MakeGraphicsColor(225, 225, 225);
    }
    Stroke()->SetColor(border);
    Fill()->SetColor(face);
    DrawRectangle(ARect, gcrmShrinkAll);
    // Without this the second rectangle would paint over the face instead of drawing a line alone.
    Fill()->SetKind(gfkNone);
    // When the button is not pressed, the inner line has the colour of the face and so cannot be
    // seen.
    Stroke()->SetColor(ADown ? LighterColor(border, 40) : face);
    DrawRectangle(Shrunk(ARect, 1, 1), gcrmShrinkAll);
}

// The box is drawn one pixel inside the rectangle, and a checked one gets two crossing diagonals.
// The stroke stays at width 2 in the mark colour afterwards, checked or not.
void TVodGraphics::DrawCheckBox(const TRectF& ARect, bool AChecked, bool AFocused, bool AEnabled)
{
    TRectF r = Shrunk(ARect, 1, 1);
    const TColor mark = SetCheckBoxStyle(*this, AFocused, AEnabled);
    DrawRectangle(r, gcrmShrinkAll);
    // The mark keeps a fifth of the box free on each side: a 22 wide rectangle gives a 20 wide box
    // and a 12 wide mark.
    r = Shrunk(r, r.Width() / 5, r.Height() / 5);
    Stroke()->SetWidth(2);
    Stroke()->SetColor(mark);
    if (AChecked) {
        // The right and bottom edges lie just past the last pixel, so the end points step back by
        // 1 to stay inside.
        DrawLine(TPointF{r.Left, r.Top}, TPointF{r.Right - 1, r.Bottom - 1}, gcpmRightDown, gcpmRightDown);
        DrawLine(TPointF{r.Right - 1, r.Top}, TPointF{r.Left, r.Bottom - 1}, gcpmRightDown, gcpmRightDown);
    }
}

// Works like DrawCheckBox, with a circle as the frame and a filled dot, three fifths of its width,
// as the mark.
void TVodGraphics::DrawRadioButton(const TRectF& ARect, bool AChecked, bool AFocused, bool AEnabled)
{
    TRectF r = Shrunk(ARect, 1, 1);
    const TColor mark = SetCheckBoxStyle(*this, AFocused, AEnabled);
    DrawEllipse(r, gcrmShrinkAll);
    r = Shrunk(r, r.Width() / 5, r.Height() / 5);
    Fill()->SetKind(gfkSolid);
    // The stroke still has the mark colour from SetCheckBoxStyle, so the dot and its outline come
    // out as one solid shape.
    Fill()->SetColor(mark);
    if (AChecked)
        DrawEllipse(r, gcrmShrinkAll);
}

void TVodGraphics::DrawCloseButton(const TRectF& ARect, bool ADown, bool AFocused, bool AEnabled, bool AAdaptToStyle)
{
    DrawButton(ARect, ADown, AFocused, AEnabled, AAdaptToStyle);
    // The glyph goes on after the button, whose face would otherwise cover it. Its two diagonals
    // cross between 3 and 12 of the 16 pixels.
    DrawCentredGlyph(*this, ARect, AAdaptToStyle, {{3, 3, 12, 12}, {3, 12, 12, 3}}, QStringLiteral("VodGRAPHICSCLOSE"));
}

void TVodGraphics::DrawExpanderButton(const TRectF& ARect, TVodGraphicsExpanderState AState, bool ADown, bool AFocused,
                                      bool AEnabled, bool AAdaptToStyle)
{
    DrawButton(ARect, ADown, AFocused, AEnabled, AAdaptToStyle);
    // A collapsed state shows the arrow pointing down, any other state the one pointing up. The
    // two lines meet in a shared point, 8, 9 for the downward arrow.
    if (AState == gesCollapsed)
        DrawCentredGlyph(*this, ARect, AAdaptToStyle, {{5, 6, 8, 9}, {8, 9, 11, 6}}, QStringLiteral("VodGRAPHICSDOWN"));
    else
        DrawCentredGlyph(*this, ARect, AAdaptToStyle, {{5, 9, 8, 6}, {8, 6, 11, 9}}, QStringLiteral("VodGRAPHICSUP"));
}

void TVodGraphics::DrawCompactButton(const TRectF& ARect, TVodGraphicsCompactState AState, bool ADown, bool AFocused,
                                     bool AEnabled, bool AAdaptToStyle)
{
    DrawButton(ARect, ADown, AFocused, AEnabled, AAdaptToStyle);
    // Here the arrow points right when collapsed and left otherwise.
    if (AState == gcsCollapsed)
        DrawCentredGlyph(*this, ARect, AAdaptToStyle, {{6, 5, 9, 8}, {9, 8, 6, 11}}, QStringLiteral("VodGRAPHICSRIGHT"));
    else
        DrawCentredGlyph(*this, ARect, AAdaptToStyle, {{9, 5, 6, 8}, {6, 8, 9, 11}}, QStringLiteral("VodGRAPHICSLEFT"));
}

void TVodGraphics::DrawDropDownButton(const TRectF& ARect, bool ADown, bool AFocused, bool AEnabled, bool ACenter,
                                      bool AAdaptToStyle)
{
    DrawButton(ARect, ADown, AFocused, AEnabled, AAdaptToStyle);
    // The run-time arrow is a small triangle built from horizontal lines, which narrow from 0 to 6
    // at the top down to the single point 3.
    std::unique_ptr<TVodBitmap> glyph(
        AAdaptToStyle
            ? MakeAdaptedGlyph(7, 0, {{0, 1, 6, 1}, {0, 2, 6, 2}, {1, 3, 5, 3}, {2, 4, 4, 4}, {3, 5, 3, 5}}).release()
            : CreateGlyphFromResource(QStringLiteral("VodGRAPHICSEXPAND")));
    TRectF r = ARect;
    const float glyphWidth = glyph ? float(glyph->Width()) : 0;
    // An arrow that is not centred is placed in a strip at the right edge, 10 wider than itself.
    // For a button from 0 to 100 and a 7 wide glyph the strip runs from 83 to 100 and leaves about
    // 5 pixels on either side. A button no wider than the strip centres the arrow after all.
    if (!ACenter && ARect.Left < ARect.Right - glyphWidth - 10)
        r = TRectF{ARect.Right - glyphWidth - 10, ARect.Top, ARect.Right, ARect.Bottom};
    DrawBitmap(r, glyph.get(), true, false, true, false);
}

// Draws the track first, then the bar and the text over it.
void TVodGraphics::DrawProgressBar(const TRectF& ARect, float AValue, const QString& AFormat, float AMax, TColor AColor,
                                   TColor ATextColor, bool AShowText, bool AEnabled)
{
    Fill()->SetKind(gfkSolid);
    Fill()->SetColor(AEnabled ? LighterColor(0xD3D3D3, 75) : 0xD3D3D3);
    Stroke()->SetKind(gskSolid);
    Stroke()->SetColor(0xA9A9A9);
    DrawRectangle(ARect, gcrmShrinkAll);
    float v = AValue;
    // The value is limited to the range from 0 to AMax, so a value that is too large shows as full
    // and a negative one as empty.
    if (AMax <= AValue)
        v = AMax;
    if (v < 0)
        v = 0;
    // AMax must be above zero because it is the divisor below; otherwise the track stays without
    // bar and text.
    if (v >= 0 && AMax >= v && AMax > 0) {
        TRectF bar = Shrunk(ARect, 1, 1);
        bar.Right = (bar.Right - ARect.Left) * v / AMax + bar.Left;
        Fill()->SetColor(AColor);
        Stroke()->SetColor(AColor);
        DrawRectangle(bar, gcrmShrinkAll);
        if (AShowText) {
            Font()->SetColor(ATextColor);
            // AFormat receives the percentage of the limited value as a double: 30 of 120 gives
            // 25. The text is centred on the whole track, not on the filled part.
            const QString text = Format(AFormat, {double(v / AMax * 100)});
            DrawText(ARect, text, false, gtaCenter, gtaCenter, gttNone, 0, -1, -1, true, false, -1, -1);
        }
    }
}

void TVodGraphics::DrawSample(TCanvas* ACanvas, const TRectF& ARect)
{
    // A separate canvas object carries the sample's settings, so the font, fill and stroke of this
    // one stay as they are.
    TVodGraphics g(ACanvas, false);
    g.Font()->SetName(QStringLiteral("Courier New"));
    g.Font()->SetSize(20);
    g.Font()->SetColor(0xFFFFFF);
    g.Fill()->SetKind(gfkGradient);
    g.Fill()->SetColor(MakeGraphicsColor(255, 140, 0));
    g.Fill()->SetColorTo(MakeGraphicsColor(70, 130, 180));
    g.Stroke()->SetColor(MakeGraphicsColor(0, 0, 139));
    g.DrawRectangle(ARect, gcrmShrinkAll);
    g.DrawText(ARect, QStringLiteral("Sample"), false, gtaCenter, gtaCenter, gttNone, 0, -1, -1, true, false, -1, -1);
}

// This and the following integer versions convert the rectangle and pass it on. The converted type
// selects the floating-point version, so the look of each control is defined in one place.
void TVodGraphics::DrawCheckBox(const TRect& ARect, bool AChecked, bool AFocused, bool AEnabled)
{
    DrawCheckBox(RectFFromRect(ARect), AChecked, AFocused, AEnabled);
}

void TVodGraphics::DrawButton(const TRect& ARect, bool ADown, bool AFocused, bool AEnabled, bool AAdaptToStyle)
{
    DrawButton(RectFFromRect(ARect), ADown, AFocused, AEnabled, AAdaptToStyle);
}

void TVodGraphics::DrawCloseButton(const TRect& ARect, bool ADown, bool AFocused, bool AEnabled, bool AAdaptToStyle)
{
    DrawCloseButton(RectFFromRect(ARect), ADown, AFocused, AEnabled, AAdaptToStyle);
}

void TVodGraphics::DrawExpanderButton(const TRect& ARect, TVodGraphicsExpanderState AState, bool ADown, bool AFocused,
                                      bool AEnabled, bool AAdaptToStyle)
{
    DrawExpanderButton(RectFFromRect(ARect), AState, ADown, AFocused, AEnabled, AAdaptToStyle);
}

void TVodGraphics::DrawCompactButton(const TRect& ARect, TVodGraphicsCompactState AState, bool ADown, bool AFocused,
                                     bool AEnabled, bool AAdaptToStyle)
{
    DrawCompactButton(RectFFromRect(ARect), AState, ADown, AFocused, AEnabled, AAdaptToStyle);
}

void TVodGraphics::DrawDropDownButton(const TRect& ARect, bool ADown, bool AFocused, bool AEnabled, bool ACenter,
                                      bool AAdaptToStyle)
{
    DrawDropDownButton(RectFFromRect(ARect), ADown, AFocused, AEnabled, ACenter, AAdaptToStyle);
}

void TVodGraphics::DrawRadioButton(const TRect& ARect, bool AChecked, bool AFocused, bool AEnabled)
{
    DrawRadioButton(RectFFromRect(ARect), AChecked, AFocused, AEnabled);
}

void TVodGraphics::DrawProgressBar(const TRect& ARect, float AValue, const QString& AFormat, float AMax, TColor AColor,
                                   TColor ATextColor, bool AShowText, bool AEnabled)
{
    DrawProgressBar(RectFFromRect(ARect), AValue, AFormat, AMax, AColor, ATextColor, AShowText, AEnabled);
}
