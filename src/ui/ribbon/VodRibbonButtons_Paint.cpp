// The faces and arrows of the page scroll button and the Vista button.
#include "ui/ribbon/VodRibbonButtons.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Gdi.h"
#include "ui/base/VodGDIP.h"
#include "ui/base/VodGdipColor.h"
#include "ui/toolbar/VodToolBarDraw.h"

#include <cmath>

namespace {

// Paints the ribbon's page scroll button and Vista button in two layers: a glass face coloured by
// state, then an arrow or glyph on top. Each Paint reduces the enabled, pressed and hover flags to
// one TFaceState, has FaceOf pick the matching colours from the appearance, and passes the result
// to DrawGlassButton. The single arrows derive their colour from the face's border, so the face is
// built before them. The drawing code shares the canvas pen and brush and sets what it needs
// before use. The page scroll button ends by clearing its outer corner pixels.
enum class TFaceState { Disabled, Down, Hot, Normal };

// The glass face's colours of one state. A pressed button inside a row keeps the normal
// border colour.
TGlassButtonFace FaceOf(const TGlowButtonAppearance* A, TFaceState State, TButtonPosition Position)
{
    TGlassButtonFace face;
    // Every case assigns the whole struct, so the position and rounding can only be set after the
    // switch; set earlier, they would be overwritten.
    switch (State) {
    case TFaceState::Disabled:
        face = {A->ColorDisabled(), A->ColorDisabledTo(), A->GradientDisabled(), A->ColorMirrorDisabled(),
            A->ColorMirrorDisabledTo(), A->GradientMirrorDisabled(), A->BorderColorDisabled()};
        break;
    case TFaceState::Down:
        face = {A->ColorDown(), A->ColorDownTo(), A->GradientDown(), A->ColorMirrorDown(), A->ColorMirrorDownTo(),
            A->GradientMirrorDown(), Position == bpStandalone ? A->BorderColorDown() : A->BorderColor()};
        break;
    case TFaceState::Hot:
        face = {A->ColorHot(), A->ColorHotTo(), A->GradientHot(), A->ColorMirrorHot(), A->ColorMirrorHotTo(),
            A->GradientMirrorHot(), A->BorderColorHot()};
        break;
    case TFaceState::Normal:
        face = {A->Color(), A->ColorTo(), A->Gradient(), A->ColorMirror(), A->ColorMirrorTo(), A->GradientMirror(),
            A->BorderColor()};
        break;
    }
    // On tab glass the face is a plain stand-alone one.
    if (GlobalTabGlass()) {
        face.ButtonPosition = bpStandalone;
        face.Rounded = false;
    } else {
        face.ButtonPosition = Position;
    }
    return face;
}

// The arrow's size unit: 3 pixels at 96 DPI.
int ArrowUnit()
{
    // Rounds to the nearest pixel, halves upwards: 96 PPI gives 3, 120 gives 3.75 and so 4, 144
    // gives 4.5 and so 5.
    return int(std::lround(3.0 * ToolBarScreenPPI / 96.0));
}

// A vertical line at x from y1 to y2 (y2 excluded).
void VLine(TCanvas* Canvas, int X, int Y1, int Y2)
{
    // Draws with the canvas's current pen, so the caller sets colour and width first. Y2 = Y1 + 1
    // gives a single pixel.
    Canvas->MoveTo(X, Y1);
    Canvas->LineTo(X, Y2);
}

// Leaves the pixels at Points transparent, so that the parent shows through them.
void ClearPixels(HDC DC, std::initializer_list<TPoint> Points)
{
    if (!IsLiveDeviceContext(DC))
        return;
    QImage* image = DC->Image();
    if (!image)
        return;
    for (const TPoint& p : Points) {
        // The points are in the button's own coordinates, while setPixel needs a position inside
        // the image; a corner that maps outside it is skipped.
        const TPoint d = DC->ToDevice(p);
        if (image->rect().contains(d.X, d.Y))
            image->setPixel(d.X, d.Y, 0);
    }
}

} // namespace

void TVodPageScrollButton::Paint()
{
    TCanvas* canvas = Canvas();
    // The order decides when several flags are set: disabled wins over pressed, and pressed over
    // hover.
    const TFaceState state = !Enabled() ? TFaceState::Disabled
        : FMouseDown                    ? TFaceState::Down
        : FMouseEnter                   ? TFaceState::Hot
                                        : TFaceState::Normal;
    TGlassButtonFace face = FaceOf(FAppearance.get(), state, FButtonPosition);
    face.Hot = FMouseEnter;
    // While transparent and idle the parent shows through the whole button.
    const bool seeThrough = FTransparent && !FMouseEnter;
    face.Transparent = FTransparent && !FMouseEnter && !FMouseDown;
    DrawGlassButton(canvas, ClientRect(), face);

    const int c = ArrowUnit();
    // With c = 3 and a height of 20, h is 1 and y0 is 8.
    const int cx = Width() / 2, h = c / 2, y0 = Height() / 2 - c + 1;
    if (FScrollArrow == saLeft || FScrollArrow == saRight) {
        canvas->Pen()->SetColor(MixColors(clBlack, face.BorderColor, 50));
        canvas->Pen()->SetWidth(1);
        canvas->Pen()->SetStyle(psSolid);
        // Column i starts i rows lower and ends i rows higher than the first. For c = 3 and y0 = 8
        // the columns hold rows 8 to 12, 9 to 11 and 10. A left arrow runs from cx + 1 down to cx
        // - 1, a right arrow the other way.
        for (int i = 0; i < c; ++i)
            VLine(canvas, FScrollArrow == saLeft ? cx + h - i : cx + i - h, y0 + i, y0 + 2 * c - i - 1);
    }

    if (seeThrough || FButtonPosition == bpMiddle)
        return;
    // r and b are the last column and row inside the button. Only corners on an outer side are
    // cleared, so a middle button, which has none, returned above.
    const int r = Width() - 1, b = Height() - 1;
    if (FButtonPosition == bpStandalone)
        ClearPixels(canvas->Handle(), {{0, 0}, {r, 0}, {0, b}, {r, b}});
    else if (FButtonPosition == bpLeft)
        ClearPixels(canvas->Handle(), {{0, 0}, {0, b}});
    else
        ClearPixels(canvas->Handle(), {{r, 0}, {r, b}});
}

void TVodVistaButton::Paint()
{
    TCanvas* canvas = Canvas();
    const TFaceState state = !Enabled() ? TFaceState::Disabled
        : FMouseDown || FDown           ? TFaceState::Down
        : FMouseEnter                   ? TFaceState::Hot
                                        : TFaceState::Normal;
    // Built even when the face is not drawn below, because the arrow colour reads
    // face.BorderColor.
    TGlassButtonFace face = FaceOf(FAppearance.get(), state, FButtonPosition);
    // An idle button paints its face only once after the DPI scale changed.
    if (state != TFaceState::Normal || FDPIScale != ToolBarDPIScale) {
        // Recording the scale here lets the next idle paint skip the face; a hot, pressed or
        // disabled paint records it too.
        FDPIScale = ToolBarDPIScale;
        face.Hot = FMouseEnter;
        face.Transparent = FTransparent && !FMouseEnter && !FMouseDown;
        DrawGlassButton(canvas, ClientRect(), face);
    }

    const int cx = Width() / 2, cy = Height() / 2;
    canvas->Pen()->SetColor(MixColors(clBlack, face.BorderColor, 50));
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetStyle(psSolid);
    switch (FScrollArrow) {
    case saLeft:
        // With cy = 10 the three columns hold row 10, rows 9 to 11 and rows 8 to 12: a fixed
        // triangle that does not grow with ArrowUnit.
        canvas->SetPixels(cx - 1, cy, canvas->Pen()->Color());
        VLine(canvas, cx, cy - 1, cy + 2);
        VLine(canvas, cx + 1, cy - 2, cy + 3);
        break;
    case saRight:
        if (FArrowStyle == asSingle) {
            VLine(canvas, cx - 1, cy - 2, cy + 3);
            VLine(canvas, cx, cy - 1, cy + 2);
            canvas->SetPixels(cx + 1, cy, canvas->Pen()->Color());
        } else if (FArrowStyle == asDouble) {
            PaintDoubleArrow();
        }
        break;
    case saBottom: PaintCustomizeGlyph(); break;
    case saTop:
    case saNone: break;
    }
}

void TVodVistaButton::PaintDoubleArrow()
{
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    r.Top += 6;
    r.Left += 1;
    const int c = ArrowUnit();
    // Centres a pair of triangles, each c wide, in the reduced rectangle. A 20 by 30 client area
    // with c = 3 gives x0 = 1 + (19 - 6) / 2 = 7 and ym = 6 + 12 = 18.
    const int x0 = r.Left + (r.Width() - 2 * c) / 2, ym = r.Top + r.Height() / 2;
    if (UsesGlassArrows()) {
        TGPGraphics graphics(canvas->Handle());
        graphics.SetSmoothingMode(SmoothingModeAntiAlias);
        TGPSolidBrush brush(GdipColorFromTColor(clBlack));
        for (int k = 0; k < 2; ++k) {
            const float x = float(x0 + k * c);
            const TGPPointF points[3] = {{x, float(ym - c)}, {x + float(c), float(ym)}, {x, float(ym + c)}};
            graphics.FillPolygon(&brush, points, 3);
        }
        return;
    }
    canvas->Pen()->SetColor(clBlack);
    // For c = 3 and ym = 18 each triangle has columns of rows 16 to 20, 17 to 19 and 18; the
    // second starts c pixels further right.
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < c; ++i)
            VLine(canvas, x0 + k * c + i, ym - (c - i) + 1, ym + (c - i));
}

void TVodVistaButton::PaintCustomizeGlyph()
{
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    r.Bottom -= 4;
    const TColor color = FAppearance->TextColor();
    // Only the colour is set here; the pen's width of 1 and solid style come from Paint.
    canvas->Pen()->SetColor(color);
    canvas->Brush()->SetColor(color);
    canvas->Brush()->SetStyle(bsSolid);
    const int R = r.Right, B = r.Bottom;
    if (ToolBarDPIScale <= 1.1f) {
        canvas->MoveTo(R - 10, B - 9);
        canvas->LineTo(R - 5, B - 9);
        canvas->Polygon({{R - 10, B - 6}, {R - 4, B - 6}, {R - 7, B - 3}});
        TGPGraphics graphics(canvas->Handle());
        // Keeps the RGB part of white and sets the alpha byte to 200 of 255, so the highlight
        // lines let a little of the face through.
        TGPPen highlight((GdipColorFromTColor(clWhite) & 0x00FFFFFFu) | (200u << 24), 1);
        graphics.DrawLine(&highlight, float(R - 10), float(B - 8), float(R - 6), float(B - 8));
        graphics.DrawLine(&highlight, float(R - 10), float(B - 5), float(R - 7), float(B - 2));
        graphics.DrawLine(&highlight, float(R - 7), float(B - 2), float(R - 5), float(B - 5));
        return;
    }
    const float S = ToolBarDPIScale;
    const auto px = [](float v) { return int(std::lround(v)); };
    const int m = r.Height() / 2;
    canvas->MoveTo(px(3 * S), m);
    canvas->LineTo(px(9 * S), m);
    // At a scale of 2 the base runs from x = 6 to 19 at m + 4, and the tip lies at m + 10.
    canvas->Polygon({{px(3 * S), m + px(2 * S)}, {px(9 * S) + 1, m + px(2 * S)}, {r.Width() / 2, m + px(5 * S)}});
}
