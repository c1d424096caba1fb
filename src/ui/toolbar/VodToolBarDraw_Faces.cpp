// The toolbar unit's faces (gradient items, glass halves, boxes and buttons) and the ribbon's
// caption-button glyphs.
#include "ui/toolbar/VodToolBarDraw.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// nearbyint follows the current rounding mode; in the default one halves go to the even neighbour,
// so 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double value) { return int(std::nearbyint(value)); }

// FillLinear asks only for modes other than ggVertical; whatever is not one of the two diagonals
// falls back to a vertical ramp.
LinearGradientMode LinearModeOf(TGDIPGradient gradient)
{
    switch (gradient) {
    case ggDiagonalForward: return LinearGradientModeForwardDiagonal;
    case ggDiagonalBackward: return LinearGradientModeBackwardDiagonal;
    default: return LinearGradientModeVertical;
    }
}

TGPRectF RectF(int x, int y, int w, int h) { return MakeGPRectF(float(x), float(y), float(w), float(h)); }

// A linear gradient of the mode over box from color1 to color2, filling fill. A vertical one
// runs between two points: one made from a wide, flat rectangle would be stretched here.
void FillLinear(TGPGraphics& graphics, const TGPRectF& box, TColor color1, TColor color2, TGDIPGradient mode,
                const TGPRectF& fill)
{
    // box fixes where the colour ramp runs, fill which pixels are painted, so the two may differ.
    const ARGB from = GdipColorFromTColor(color1), to = GdipColorFromTColor(color2);
    std::unique_ptr<TGPLinearGradientBrush> brush;
    if (mode == ggVertical)
        brush = std::make_unique<TGPLinearGradientBrush>(TGPPointF{box.X, box.Y}, TGPPointF{box.X, box.Y + box.Height},
                                                         from, to);
    else
        brush = std::make_unique<TGPLinearGradientBrush>(box, from, to, LinearModeOf(mode));
    graphics.FillRectangle(brush.get(), fill);
}

// A radial glow on the ellipse in box, centreColor at centre fading to surroundColor, filling
// fill.
void FillRadial(TGPGraphics& graphics, const TGPRectF& box, TPoint centre, TColor centreColor, TColor surroundColor,
                const TGPRectF& fill)
{
    FillRadialGlow(graphics, box, TGPPointF{float(centre.X), float(centre.Y)}, GdipColorFromTColor(centreColor),
                   GdipColorFromTColor(surroundColor), fill);
}

// The graphics given, else one on the canvas.
std::unique_ptr<TGPGraphics> GraphicsOn(TGPGraphics*& graphics, TCanvas* canvas)
{
    // The caller's pointer is redirected to the new graphics, and the returned owner must outlive
    // its use. A null result means the caller's graphics was already there, or that there is no
    // canvas either and the pointer stays null.
    if (graphics || !canvas)
        return nullptr;
    auto owned = std::make_unique<TGPGraphics>(canvas->Handle());
    graphics = owned.get();
    return owned;
}

// The size of the caption-button glyphs in R.
int GlyphSize(const TRect& R) { return std::min(R.Height(), R.Width()) - RoundHalfEven(6 * double(ToolBarDPIScale)); }

void Line(TCanvas* canvas, int x1, int y1, int x2, int y2)
{
    // GDI leaves out the end pixel, so callers pass a point one step past the last pixel they
    // want.
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
}

// An open figure through the points (the last one left out, as GDI lines do).
void Lines(TCanvas* canvas, std::initializer_list<TPoint> points) { canvas->Polyline(std::vector<TPoint>(points)); }

void SquareOutline(TCanvas* canvas, int x, int y, int side)
{
    // Returning to the first point closes the figure, because the omitted end pixel is the start
    // pixel already painted. The outline spans side + 1 pixels each way.
    Lines(canvas, {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}});
}

// The pen is not restored afterwards; the canvas keeps this colour and width.
void PreparePen(TCanvas* canvas, TColor color, int width)
{
    canvas->Pen()->SetColor(color);
    canvas->Pen()->SetWidth(width);
}

} // namespace

// ---- Gradient item --------------------------------------------------------------------------

void DrawGradientItem(TCanvas* Canvas, TRect R, TColor Color, TColor ColorTo, TColor ColorMirror, TColor ColorMirrorTo,
                      TColor BorderColor, TGDIPGradient Gradient, TGDIPGradient GradientMirror, bool RoundEdges)
{
    const int L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom, W = R.Width(), H = R.Height();
    // Rounded down, so an odd height gives its extra row to the lower half: H = 23 makes 11 rows
    // above and 12 below.
    int H2 = H / 2;
    const int W2 = W / 2;
    TGPGraphics graphics(Canvas->Handle());
    // ColorMirrorTo plays no part in this choice.
    const bool solid = ColorTo == clNone && ColorMirror == clNone;
    if (solid) {
        TGPSolidBrush brush(GdipColorFromTColor(Color));
        // Shifted one pixel left to match the square border of the solid case below: with L = 10
        // and W = 50 the fill covers columns 9 to 58 and the border runs at 8 and 59.
        graphics.FillRectangle(&brush, RectF(L - 1, T, W, H));
    } else {
        // The plain fill must come before the gradient, which starts at column L + 1 and, when
        // linear, one row lower; the pixels it skips keep this colour.
        Canvas->Brush()->SetColor(ColorMirror);
        Canvas->FillRect(TRect{L, T + H2, Rt, B});
        // The ellipse's box is H high but starts at mid-height, so its centre falls on the bottom
        // edge and only its upper part shows. The glow is ColorMirrorTo at the centre, fading to
        // ColorMirror.
        if (GradientMirror == ggRadial)
            FillRadial(graphics, RectF(L, T + H2, W, H), TPoint{L + W2, B}, ColorMirrorTo, ColorMirror,
                       RectF(L + 1, T + H2, W - 1, H2 + 1));
        else
            FillLinear(graphics, RectF(L, T + H2, W, H2), ColorMirror, ColorMirrorTo, GradientMirror,
                       RectF(L + 1, T + H2 + 1, W - 1, H2 + 1));

        Canvas->Brush()->SetColor(Color);
        Canvas->FillRect(TRect{L, T, Rt, T + H2});
        // Equals H2 - 1, so a fill starting at T + 1 ends exactly where the lower half begins: H =
        // 22 and H = 23 both give 10, rows T + 1 to T + 10.
        const int upperHeight = H - (H2 + (H % 2)) - 1;
        // Mirrors the lower half: the ellipse is centred on the top edge. A vertical ramp
        // completes within the upper half, while a diagonal one is laid over the whole of R, so
        // the upper half shows only part of it.
        if (Gradient == ggRadial)
            FillRadial(graphics, RectF(L, T - H2, W, H), TPoint{L + W2, T}, ColorTo, Color,
                       RectF(L + 1, T + 1, W - 1, upperHeight));
        else
            FillLinear(graphics, Gradient == ggVertical ? RectF(L, T, W, H2) : RectF(L, T, W, H), Color, ColorTo,
                       Gradient, RectF(L + 1, T + 1, W - 1, upperHeight));
    }
    if (BorderColor == clNone)
        return;
    // Switched on after the fills, so it affects the border alone. The paths use W - 1 and H - 1
    // to keep the right and bottom lines on the last column and row of R.
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    TGPPen pen(GdipColorFromTColor(BorderColor), 1);
    if (RoundEdges)
        DrawRoundRectPath(&graphics, &pen, L, T, W - 1, H - 1, 3);
    else if (solid)
        DrawRectPath(&graphics, &pen, L - 2, T, W + 1, H - 1);
    else
        DrawRectPath(&graphics, &pen, L, T, W - 1, H - 1);
}

// ---- Glass ----------------------------------------------------------------------------------

void DrawGlassHalf(TCanvas* Canvas, TGPGraphics* Graphics, TRect R, TColor Color1, TColor Color2, TGDIPGradient Mode,
                   bool Upper)
{
    // Keeps a graphics made here alive until the function returns; Graphics then points into it.
    // With neither argument given, Graphics stays null and nothing is drawn.
    const std::unique_ptr<TGPGraphics> owned = GraphicsOn(Graphics, Canvas);
    if (Graphics)
        FillGlassHalf(*Graphics, R, Color1, Color2, Mode, Upper);
}

// The upper half's painting is stretched over the whole of R; no lower half follows.
void DrawGlassBox(TGPGraphics* Graphics, TCanvas* Canvas, TColor Color, TColor ColorTo, TRect R)
{
    DrawGlassHalf(Canvas, Graphics, R, Color, ColorTo, ggVertical, true);
}

void DrawGlassButton(TCanvas* Canvas, TRect R, const TGlassButtonFace& Face)
{
    if (Face.Transparent)
        return;
    const int H = R.Height();
    TGPGraphics graphics(Canvas->Handle());
    // The halves overlap and the upper one, drawn second, wins there. With H = 21 the lower half
    // takes rows 9 to 20 and the upper rows 0 to 10, so no gap opens at the middle for odd or even
    // heights.
    DrawGlassHalf(Canvas, &graphics, TRect{R.Left, R.Top + H / 2 - 1, R.Right, R.Bottom}, Face.ColorMirror,
                  Face.ColorMirrorTo, Face.GradientMirror, false);
    DrawGlassHalf(Canvas, &graphics, TRect{R.Left, R.Top, R.Right, R.Bottom - H / 2}, Face.Color, Face.ColorTo,
                  Face.Gradient, true);
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    if (!Face.Border)
        return;
    // Hot has no effect on this branch; it matters only to the row border below.
    if (Face.ButtonPosition == bpStandalone) {
        TGPPen border(GdipColorFromTColor(Face.BorderColor), 1);
        if (Face.Rounded)
            DrawRoundRectPath(&graphics, &border, R.Left, R.Top, R.Right - 1, R.Bottom - 1, 3);
        else
            DrawRectPath(&graphics, &border, R.Left, R.Top, R.Right - 1, R.Bottom - 1);
        return;
    }
    // A button in a row has the glow buttons' row border.
    DrawRowBorder(graphics, Face.ButtonPosition, float(R.Left), float(R.Top), float(R.Right - 1), float(R.Bottom - 1),
                  Face.Rounded ? 3 : 0, Face.BorderColor, Face.Hot);
}

// ---- Caption-button glyphs ------------------------------------------------------------------

void DrawCloseGlyph(TCanvas* Canvas, TRect R, TColor Color, int PenWidth, TGroupStyle GroupStyle)
{
    // At scale 1.0 a 28 x 22 rectangle gives d = 16.
    const int L = R.Left, T = R.Top, W = R.Width(), H = R.Height(), d = GlyphSize(R);
    if (GroupStyle == gsOffice2019) {
        int f = d / 2;
        // Made even so that each stroke covers an odd f + 1 pixels and the two cross on one shared
        // centre pixel: d = 14 gives 7, raised to 8, hence 9 pixels.
        f += f & 1;
        PreparePen(Canvas, Color, 1);
        const int x = L + (W - f) / 2, y = T + (H - f) / 2;
        Line(Canvas, x, y, x + f + 1, y + f + 1);
        Line(Canvas, x + f, y, x - 1, y + f + 1);
        return;
    }
    PreparePen(Canvas, Color, PenWidth);
    // A third of the spare space goes before the cross, not half: W = 28, H = 22, d = 16 give cx =
    // 4 and cy = 2.
    const int cx = (W - d) / 3, cy = (H - d) / 3;
    Line(Canvas, L + cx, T + d + cy, L + d + cx, T + cy);
    Line(Canvas, L + cx, T + cy, L + d + cx, T + d + cy);
}

void DrawMinimizeGlyph(TCanvas* Canvas, TRect R, TColor Color, TGroupStyle GroupStyle)
{
    const int L = R.Left, T = R.Top, W = R.Width(), H = R.Height(), d = GlyphSize(R);
    PreparePen(Canvas, Color, 1);
    if (GroupStyle == gsOffice2019) {
        // Rounds halves to even, so d = 15 gives 8 but d = 13 gives 6.
        const int g = RoundHalfEven(d / 2.0);
        const int x = L + (W - g) / 2, y = T + H / 2;
        Line(Canvas, x, y, x + g, y);
        return;
    }
    // The bar takes the third- and second-last rows of the d-high glyph box: H = 22 and d = 16
    // give rows 16 and 17, with row 18 left empty.
    const int x = L + (W - d) / 2, y = T + (H - d) / 2 + d - 3;
    Line(Canvas, x, y, x + d, y);
    Line(Canvas, x, y + 1, x + d, y + 1);
}

void DrawMaximizeGlyph(TCanvas* Canvas, TRect R, TColor Color, TGroupStyle GroupStyle)
{
    const int L = R.Left, T = R.Top, W = R.Width(), H = R.Height(), d = GlyphSize(R);
    PreparePen(Canvas, Color, 1);
    if (GroupStyle == gsOffice2019) {
        // Truncated, unlike the rounded halves in the minimize and restore glyphs; the outline
        // itself is l + 1 pixels wide.
        const int l = d / 2;
        SquareOutline(Canvas, L + (W - l) / 2, T + (H - l) / 2, l);
        return;
    }
    const int x0 = L + (W - d) / 2, y0 = T + (H - d) / 2;
    // Three stacked rows form the thick top edge, each covering x0 to x0 + d - 1.
    for (int row = 0; row < 3; ++row)
        Line(Canvas, x0, y0 + row, x0 + d, y0 + row);
    // Draws the left, bottom and right sides. The last point is not painted, but the third row
    // above already covers it.
    Lines(Canvas, {{x0, y0}, {x0, y0 + d - 1}, {x0 + d - 1, y0 + d - 1}, {x0 + d - 1, y0 + 2}});
}

void DrawRestoreGlyph(TCanvas* Canvas, TRect R, TColor Color, TGroupStyle GroupStyle)
{
    const int L = R.Left, T = R.Top, W = R.Width(), H = R.Height(), d = GlyphSize(R);
    PreparePen(Canvas, Color, 1);
    if (GroupStyle == gsOffice2019) {
        // s is how far the front square is moved left and down from the back one; it grows with
        // the scale, from 2 at 1.0 to 3 at 1.5.
        const int l = RoundHalfEven(d / 2.0), s = RoundHalfEven(2 * double(ToolBarDPIScale));
        const int x = L + (W - l) / 2, y = T + (H - l) / 2;
        SquareOutline(Canvas, x - s, y + s, l);
        // Only the part of the back square not hidden by the front one is traced. It starts on the
        // front's top edge and ends on its right edge: with l = 8 and s = 2 that edge is at x + 6,
        // which is x + l - s.
        Lines(Canvas, {{x, y + s}, {x, y}, {x + l, y}, {x + l, y + l}, {x + l - s, y + l}});
        return;
    }
    const int x0 = L + (W - d) / 2, y0 = T + (H - d) / 2;
    // The back box shows just its two-pixel top edge, starting two pixels in, and its right side.
    Line(Canvas, x0 + 2, y0, x0 + d, y0);
    Line(Canvas, x0 + 2, y0 + 1, x0 + d, y0 + 1);
    Line(Canvas, x0 + d - 1, y0, x0 + d - 1, y0 + d - 2);
    Line(Canvas, x0, y0 + 3, x0 + d - 1, y0 + 3);
    Line(Canvas, x0, y0 + 4, x0 + d - 1, y0 + 4);
    // Completes the front box below its two-pixel top edge. Its bottom line lies on row y0 + d,
    // one below the d-high glyph box, and its right side is one column left of the back box's.
    Lines(Canvas, {{x0, y0 + 3}, {x0, y0 + d}, {x0 + d - 2, y0 + d}, {x0 + d - 2, y0 + 4}});
}
