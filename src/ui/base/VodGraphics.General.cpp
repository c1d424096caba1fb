/*
 * Draws lines, polygons, paths, rectangles, gradients, bitmaps and text through a TCanvas and its
 * GDI device context. Float coordinates pass through helpers that round them and hold them in
 * range; lines, polygons and path figures are first cut to a large box, so that far points do not
 * turn a line. The setters load colour, width, style and font into the canvas's pen, brush and
 * font, and many draw calls ignore their stroke or fill argument, so the matching setter has to
 * run first. Path figures gather in FFigure and reach the device context in EndPathFigure, between
 * BeginPath and EndPath. Transforms, scaling and anti-aliasing do nothing here, so coordinates are
 * the canvas's own.
 */
#include "ui/base/VodGraphics.General.h"

#include "platform/rtl/SegmentClip.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A value rounded to an int and held within -limit..limit; NaN is 0.
int Held(double value, double limit)
{
    // NaN has to be caught first: clamp would pass it through, and converting NaN to int is
    // undefined.
    if (std::isnan(value))
        return 0;
    // The clamp comes before the conversion, since a double outside the int range has no defined
    // int value.
    return int(Round(std::clamp(value, -limit, limit)));
}

// A pen's width or a text's place, rounded and held to the int range: values may come from
// markup, and the device context takes them anywhere in that range.
int R(float value) { return Held(value, INT_MAX); }

// A rectangle's edge, a point or a length drawn from them, held within half the int range:
// far beyond any bitmap, so a shape keeps its visible part, and with room for what the
// context works out from two of them (a side one pixel in from the far edge, a split in half,
// a corner's centre) to stay in the int range, where edges held at the range's ends would
// wrap round.
constexpr double EdgeLimit = INT_MAX / 2;

// With limit 1073741823, the difference or sum of two edges is at most 2147483646 and still fits
// an int.
int Edge(double value) { return Held(value, EdgeLimit); }

TRect Rounded(const TRectF& r) { return {Edge(r.Left), Edge(r.Top), Edge(r.Right), Edge(r.Bottom)}; }

// Lines, polygons and path figures are cut to the box of held edges before their points are
// rounded: a point held at the box on its own would turn the line through it, and a line
// far away would cross the bitmap.
const ClipBox HeldBox{-EdgeLimit, -EdgeLimit, EdgeLimit, EdgeLimit};

std::vector<ClipPoint> ClipPoints(const std::vector<TPointF>& points)
{
    std::vector<ClipPoint> result;
    result.reserve(points.size());
    for (const TPointF& p : points)
        result.push_back({p.X, p.Y});
    return result;
}

// Expects points already cut to HeldBox, so that Edge only rounds them. Holding uncut points here
// would change the slope of the lines between them. An empty cut gives an empty result, which
// callers check before they use the first point.
std::vector<TPoint> RoundedPoints(const std::vector<ClipPoint>& cut)
{
    std::vector<TPoint> points;
    points.reserve(cut.size());
    for (const ClipPoint& p : cut)
        points.push_back(TPoint{Edge(p.X), Edge(p.Y)});
    return points;
}

// A closed polygon cut to the held box, rounded.
std::vector<TPoint> RoundedPolygon(const TVodGraphicsPathPolygon& polygon)
{
    return RoundedPoints(CutPolygon(ClipPoints(polygon), HeldBox));
}

TPenStyle PenStyleOf(TVodGraphicsStrokeKind kind)
{
    switch (kind) {
    case gskNone: return psClear;
    case gskSolid: return psSolid;
    case gskDash: return psDash;
    case gskDot: return psDot;
    case gskDashDot: return psDashDot;
    case gskDashDotDot: return psDashDotDot;
    }
    // Reached only by a value outside the enumeration; such a stroke is drawn solid.
    return psSolid;
}

// The brush style of a fill kind; a texture keeps the current style.
void ApplyFillKind(TBrush* brush, TVodGraphicsFillKind kind)
{
    switch (kind) {
    case gfkNone: brush->SetStyle(bsClear); break;
    case gfkSolid:
    case gfkGradient: brush->SetStyle(bsSolid); break;
    case gfkTexture: break;
    }
}

// The brush cleared for an outline; put back (style and colour) when the scope ends.
class TClearBrush {
public:
    // Reads style and colour before clearing, so the destructor has the old values. The brush is
    // kept by pointer, so the canvas must outlive this object.
    explicit TClearBrush(TCanvas* canvas) : FBrush(canvas->Brush()), FStyle(FBrush->Style()), FColor(FBrush->Color())
    {
        FBrush->SetStyle(bsClear);
    }
    ~TClearBrush()
    {
        // The style goes back last, so the saved style stands even if setting the colour affects
        // it.
        FBrush->SetColor(FColor);
        FBrush->SetStyle(FStyle);
    }

private:
    // Has to stay declared before the other two fields: members are initialised in this order, and
    // both of those are read through FBrush.
    TBrush* FBrush;
    TBrushStyle FStyle;
    TColor FColor;
};

// The pen cleared for a fill; its style put back when the scope ends.
class TClearPen {
public:
    // Only the style is changed, so only the style is saved; width and colour stay as the setters
    // left them.
    explicit TClearPen(TCanvas* canvas) : FPen(canvas->Pen()), FStyle(FPen->Style()) { FPen->SetStyle(psClear); }
    ~TClearPen() { FPen->SetStyle(FStyle); }

private:
    TPen* FPen;
    TPenStyle FStyle;
};

// A GDI arc of the ellipse around the centre from AStartAngle sweeping ASweepAngle degrees
// clockwise on the screen; coordinates take the floor.
void ScreenArc(TCanvas* canvas, float cx, float cy, float rx, float ry, float startAngle, float sweepAngle)
{
    auto floorInt = [](double v) { return Held(std::floor(v), INT_MAX); };
    const double from = -(double(startAngle) + sweepAngle) * M_PI / 180;
    const double to = -double(startAngle) * M_PI / 180;
    canvas->Arc(floorInt(cx - rx), floorInt(cy - ry), floorInt(cx + rx), floorInt(cy + ry),
                floorInt(cx + rx * std::cos(from)), floorInt(cy - ry * std::sin(from)), floorInt(cx + rx * std::cos(to)),
                floorInt(cy - ry * std::sin(to)));
}

} // namespace

TVodGraphicsContextGeneral::TVodGraphicsContextGeneral(TVodGraphics* AGraphics) : TVodGraphicsContext(AGraphics) {}

TVodGraphicsContextGeneral::~TVodGraphicsContextGeneral()
{
    // A special pen still selected is taken out of the device context and deleted here, as the
    // canvas knows nothing of it.
    if (FSpecialPen)
        StopSpecialPen();
}

void* TVodGraphicsContextGeneral::GetNativeDrawingObject() { return Canvas(); }
// There is no path object: figures gather in FFigure and go into the device context's own path, so
// the Path methods ignore their handle argument.
void* TVodGraphicsContextGeneral::CreatePath() { return nullptr; }
TColor TVodGraphicsContextGeneral::GetFillColor() { return Canvas()->Brush()->Color(); }

// Measures with the canvas's current font and draws nothing: tfCalcRect makes TextRect write the
// text's extent into r. With wrapping, the rounded width of ARect sets where lines break, and the
// bottom edge moves to fit them. The accelerator setting has to match DrawText's, or an ampersand
// would be counted in one and not the other.
TRectF TVodGraphicsContextGeneral::CalculateText(const QString& AText, const TRectF& ARect, bool AWordWrapping)
{
    TRect r = Rounded(ARect);
    QString text = AText;
    TTextFormat format = TextFormatBit(tfCalcRect) | TextFormatBit(AWordWrapping ? tfWordBreak : tfSingleLine);
    if (!FShowAcceleratorChar)
        format |= TextFormatBit(tfNoPrefix);
    Canvas()->TextRect(r, text, format);
    return RectFFromRect(r);
}

// The rectangle comes back unchanged because rotation is handled in DrawText through its own angle
// argument.
TRectF TVodGraphicsContextGeneral::SetTextAngle(const TRectF& ARect, float) { return ARect; }
TVodGraphicsMatrix TVodGraphicsContextGeneral::GetMatrix() { return MakeIdentityMatrix(); }
void TVodGraphicsContextGeneral::Render() {}
void TVodGraphicsContextGeneral::PathOpen(void*) {}

// Starting a new figure flushes the one before it, unclosed. Without this the two would be joined
// by a line.
void TVodGraphicsContextGeneral::PathMoveTo(void*, const TPointF& APoint)
{
    EndPathFigure();
    FFigure.push_back(APoint);
}

void TVodGraphicsContextGeneral::PathLineTo(void*, const TPointF& APoint)
{
    // A figure without a start begins at the pen.
    if (FFigure.empty()) {
        const TPoint pen = Canvas()->PenPos();
        FFigure.push_back(TPointF{float(pen.X), float(pen.Y)});
    }
    FFigure.push_back(APoint);
}

void TVodGraphicsContextGeneral::SetScale(float) {}

void TVodGraphicsContextGeneral::PathClose(void*)
{
    // The flag has to be set before the flush, because EndPathFigure reads it to decide whether
    // the figure is closed.
    FFigureClosed = true;
    EndPathFigure();
}

// Sends the gathered figure to the device context, cut and rounded, and empties FFigure for the
// next. The figure is handled as a whole because cutting needs both ends of each line, so single
// points cannot be passed on as they arrive. With no points gathered it does nothing.
void TVodGraphicsContextGeneral::EndPathFigure()
{
    if (FFigure.empty())
        return;
    // Points and flag are copied out before the members are reset, so the next figure starts
    // clean.
    const ClipFigure figure{ClipPoints(FFigure), FFigureClosed};
    FFigure.clear();
    FFigureClosed = false;
    TCanvas* canvas = Canvas();
    // A filled figure is closed by the fill: cut as a polygon. A stroked one is cut into the
    // runs of its lines that stay, each a figure of its own.
    std::vector<ClipFigure> runs;
    if (FPathFilled)
        runs.push_back({CutPolygon(figure.Points, HeldBox), true});
    else
        runs = CutOutline(figure, HeldBox);
    for (const ClipFigure& run : runs) {
        const std::vector<TPoint> points = RoundedPoints(run.Points);
        // A figure wholly outside the box can leave no points, and front() on an empty vector is
        // undefined.
        if (points.empty())
            continue;
        // Begins a new figure in the device context's path, which keeps separate runs from being
        // joined.
        canvas->MoveTo(points.front().X, points.front().Y);
        for (size_t i = 1; i < points.size(); ++i)
            canvas->LineTo(points[i].X, points[i].Y);
        // CloseFigure draws the line back to the start and joins it there, where a plain LineTo
        // would leave two loose ends.
        if (run.Closed)
            CloseFigure(canvas->Handle());
    }
}

// A clip set by ClipRect is not undone here; it goes when RestoreState brings back a device
// context state saved before it.
void TVodGraphicsContextGeneral::ResetClip() {}
void TVodGraphicsContextGeneral::ResetTransform() {}
void TVodGraphicsContextGeneral::ScaleTransform(float, float) {}
void TVodGraphicsContextGeneral::RotateTransform(float) {}
void TVodGraphicsContextGeneral::TranslateTransform(float, float) {}
void TVodGraphicsContextGeneral::SetTextQuality(TVodGraphicsTextQuality) {}
void TVodGraphicsContextGeneral::SetAntiAliasing(bool) {}
void TVodGraphicsContextGeneral::SetShowAcceleratorChar(bool AShowAcceleratorChar) { FShowAcceleratorChar = AShowAcceleratorChar; }
void TVodGraphicsContextGeneral::SetSize(float, float) {}
void TVodGraphicsContextGeneral::ResetTextAngle(float) {}
void TVodGraphicsContextGeneral::BeginScene() {}
void TVodGraphicsContextGeneral::EndScene() {}

// Swaps in a one-pixel pen that sets every other pixel, used for focus outlines. It is selected
// straight into the device context behind the canvas's back, so each start needs a StopSpecialPen.
// The colour is read from the canvas pen at this moment and has to be set beforehand.
void TVodGraphicsContextGeneral::StartSpecialPen()
{
    TCanvas* canvas = Canvas();
    // A second start without a stop is ignored; it would otherwise overwrite FOldPenHandle with
    // the special pen and lose the real one.
    if (!canvas || FSpecialPen)
        return;
    // The canvas's own tools are selected first, so its next drawing keeps the special pen.
    HDC dc = canvas->RequiredState(TCanvas::csAllValid);
    LOGBRUSH brush;
    brush.lbStyle = BS_SOLID;
    brush.lbColor = ColorToColorRef(canvas->Pen()->Color());
    FSpecialPen = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, brush, 0, nullptr);
    FOldPenHandle = SelectObject(dc, FSpecialPen);
}

void TVodGraphicsContextGeneral::StopSpecialPen()
{
    TCanvas* canvas = Canvas();
    if (!canvas || !FSpecialPen)
        return;
    // The old pen goes back first, since GDI does not delete a pen that is still selected.
    SelectObject(canvas->Handle(), FOldPenHandle);
    DeleteObject(FSpecialPen);
    FSpecialPen = nullptr;
    FOldPenHandle = nullptr;
}

void TVodGraphicsContextGeneral::RestoreState(TVodGraphicsSaveState* AState)
{
    if (!AState)
        return;
    TCanvas* canvas = Canvas();
    // Brings back everything saved with the device context, the clip region included.
    RestoreDC(canvas->Handle(), AState->SaveDC());
    // Zero is what SaveDC returns on failure, so it marks that no saved state is held.
    AState->SetSaveDC(0);
    // The device context has just gone back to older tools, so the canvas must drop its idea of
    // what is selected and select its own again.
    canvas->Refresh();
}

void TVodGraphicsContextGeneral::SaveState(TVodGraphicsSaveState* AState)
{
    if (!AState)
        return;
    TCanvas* canvas = Canvas();
    // Done before the save, so that the stored state does not depend on the tools the canvas had
    // selected.
    canvas->Refresh();
    AState->SetSaveDC(::SaveDC(canvas->Handle()));
}

void TVodGraphicsContextGeneral::SetFontSize(int ASize) { Canvas()->Font()->SetSize(ASize); }
void TVodGraphicsContextGeneral::SetFontColor(TColor AColor) { Canvas()->Font()->SetColor(AColor); }
void TVodGraphicsContextGeneral::SetFontName(const QString& AName) { Canvas()->Font()->SetName(AName); }
void TVodGraphicsContextGeneral::SetFont(const TVodGraphicsFont* AFont) { Canvas()->Font()->Assign(AFont); }
void TVodGraphicsContextGeneral::SetFontStyles(TFontStyles AStyle) { Canvas()->Font()->SetStyle(AStyle); }
void TVodGraphicsContextGeneral::SetMatrix(const TVodGraphicsMatrix&) {}

void TVodGraphicsContextGeneral::SetFill(const TVodGraphicsFill* AFill)
{
    if (!AFill)
        return;
    TBrush* brush = Canvas()->Brush();
    // Colour before kind, so that the kind has the last word on the brush style.
    brush->SetColor(AFill->Color());
    ApplyFillKind(brush, AFill->Kind());
}

void TVodGraphicsContextGeneral::SetFillKind(TVodGraphicsFillKind AKind) { ApplyFillKind(Canvas()->Brush(), AKind); }
void TVodGraphicsContextGeneral::SetFillColor(TColor AColor) { Canvas()->Brush()->SetColor(AColor); }

void TVodGraphicsContextGeneral::SetStroke(const TVodGraphicsStroke* AStroke)
{
    if (!AStroke)
        return;
    TPen* pen = Canvas()->Pen();
    pen->SetColor(AStroke->Color());
    pen->SetWidth(R(AStroke->Width()));
    pen->SetStyle(PenStyleOf(AStroke->Kind()));
}

void TVodGraphicsContextGeneral::SetStrokeKind(TVodGraphicsStrokeKind AKind) { Canvas()->Pen()->SetStyle(PenStyleOf(AKind)); }
void TVodGraphicsContextGeneral::SetStrokeColor(TColor AColor) { Canvas()->Pen()->SetColor(AColor); }
void TVodGraphicsContextGeneral::SetStrokeWidth(float AWidth) { Canvas()->Pen()->SetWidth(R(AWidth)); }

// Draws with the canvas pen; the stroke and point modes are not used. CutSegment narrows t0 and t1
// to the part inside the box. A line from (0, 0) to (4294967296, 100) gets t1 of about 0.25 and
// ends at (1073741823, 25), keeping its slope; holding the end point alone would give (1073741823,
// 100).
void TVodGraphicsContextGeneral::DrawLine(const TVodGraphicsStroke*, const TPointF& AFromPoint, const TPointF& AToPoint,
                                          TVodGraphicsModifyPointMode, TVodGraphicsModifyPointMode)
{
    const ClipPoint from{AFromPoint.X, AFromPoint.Y}, to{AToPoint.X, AToPoint.Y};
    double t0 = 0, t1 = 1;
    if (!CutSegment(from, to, HeldBox, t0, t1))
        return;
    const double dx = to.X - from.X, dy = to.Y - from.Y;
    TCanvas* canvas = Canvas();
    canvas->MoveTo(Edge(from.X + t0 * dx), Edge(from.Y + t0 * dy));
    canvas->LineTo(Edge(from.X + t1 * dx), Edge(from.Y + t1 * dy));
}

// The outline comes from the canvas pen. Where the cut adds sides along the box, they lie at about
// a thousand million pixels, out of sight.
void TVodGraphicsContextGeneral::DrawPolygon(const TVodGraphicsStroke*, const TVodGraphicsPathPolygon& APolygon)
{
    if (APolygon.empty())
        return;
    const std::vector<TPoint> points = RoundedPolygon(APolygon);
    if (points.empty())
        return;
    TClearBrush clear(Canvas());
    Canvas()->Polygon(points);
}

void TVodGraphicsContextGeneral::FillPolygon(const TVodGraphicsFill*, const TVodGraphicsPathPolygon& APolygon)
{
    if (APolygon.empty())
        return;
    const std::vector<TPoint> points = RoundedPolygon(APolygon);
    if (points.empty())
        return;
    TClearPen clear(Canvas());
    Canvas()->Polygon(points);
}

void TVodGraphicsContextGeneral::DrawPolyline(const TVodGraphicsStroke*, const TVodGraphicsPathPolygon& APolyline)
{
    if (APolyline.empty())
        return;
    TClearBrush clear(Canvas());
    // Cutting an open line can leave several runs; each is drawn alone, so the parts outside the
    // box are not bridged.
    for (const ClipFigure& run : CutOutline({ClipPoints(APolyline), false}, HeldBox))
        Canvas()->Polyline(RoundedPoints(run.Points));
}

void TVodGraphicsContextGeneral::FillPolyline(const TVodGraphicsFill* AFill, const TVodGraphicsPathPolygon& APolyline)
{
    // Filling closes the shape from last point to first, so an open line fills as a polygon does.
    FillPolygon(AFill, APolyline);
}

void TVodGraphicsContextGeneral::FillArc(const TVodGraphicsFill* AFill, const TPointF& ACenter, const TPointF& ARadius,
                                         float AStartAngle, float ASweepAngle)
{
    TVodGraphicsPath path;
    path.AddArc(ACenter, ARadius, AStartAngle, ASweepAngle);
    TVodGraphicsPathPolygon polygon;
    // Flattening with tolerance 0.25 turns the arc into points, so it takes FillPolygon's route,
    // with the same cut and the canvas brush.
    path.FlattenToPolygon(polygon, 0.25f);
    FillPolygon(AFill, polygon);
}

void TVodGraphicsContextGeneral::DrawArc(const TVodGraphicsStroke*, const TPointF& ACenter, const TPointF& ARadius,
                                         float AStartAngle, float ASweepAngle)
{
    TClearBrush clear(Canvas());
    ScreenArc(Canvas(), ACenter.X, ACenter.Y, ARadius.X, ARadius.Y, AStartAngle, ASweepAngle);
}

// Gradient colours come from AFill, but a solid fill uses the canvas brush, so SetFill has to come
// first. Other kinds, a gcNull colour and an empty or inverted rectangle draw nothing.
void TVodGraphicsContextGeneral::FillRect(const TVodGraphicsFill* AFill, const TRectF& ARect,
                                          TVodGraphicsModifyRectMode AModifyRectMode)
{
    if (!AFill)
        return;
    TCanvas* canvas = Canvas();
    const TRect r = Rounded(AdjustRectForMode(ARect, AModifyRectMode));
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return;
    if (AFill->Kind() == gfkGradient && AFill->Color() != gcNull && AFill->ColorTo() != gcNull) {
        const bool horizontal = AFill->Orientation() == gfoHorizontal;
        // A mirror needs both of its colours; with either one gcNull, a single gradient covers the
        // whole rectangle.
        if (AFill->ColorMirror() == gcNull || AFill->ColorMirrorTo() == gcNull) {
            DrawGradientRect(canvas, AFill->Color(), AFill->ColorTo(), horizontal, 0, 0, r);
        } else if (horizontal) {
            // Both halves use the same split, so they meet without gap or overlap. Left 10 and
            // right 21 give 10 + 11 / 2 = 15: halves of 5 and 6 pixels.
            const int split = r.Left + (r.Right - r.Left) / 2;
            DrawGradientRect(canvas, AFill->Color(), AFill->ColorTo(), true, 0, 0, TRect{r.Left, r.Top, split, r.Bottom});
            DrawGradientRect(canvas, AFill->ColorMirror(), AFill->ColorMirrorTo(), true, 0, 0,
                             TRect{split, r.Top, r.Right, r.Bottom});
        } else {
            const int split = r.Top + (r.Bottom - r.Top) / 2;
            DrawGradientRect(canvas, AFill->Color(), AFill->ColorTo(), false, 0, 0, TRect{r.Left, r.Top, r.Right, split});
            DrawGradientRect(canvas, AFill->ColorMirror(), AFill->ColorMirrorTo(), false, 0, 0,
                             TRect{r.Left, split, r.Right, r.Bottom});
        }
    } else if (AFill->Kind() == gfkSolid && AFill->Color() != gcNull) {
        TClearPen clear(canvas);
        canvas->Rectangle(r);
    }
}

void TVodGraphicsContextGeneral::DrawRect(const TVodGraphicsStroke* AStroke, const TRectF& ARect, TVodGraphicsSides ASides,
                                          TVodGraphicsModifyRectMode AModifyRectMode)
{
    const TRect r = Rounded(AdjustRectForMode(ARect, AModifyRectMode));
    // LineTo leaves out its end pixel, and the sides share the corners on that basis. For (0, 0,
    // 10, 5) with a one-pixel pen, the top covers x 0 to 8, the left y 0 to 3, the bottom x 0 to 8
    // in row 4, and the right y 0 to 4 in column 9. Together they cover the whole border.
    auto line = [&](int x1, int y1, int x2, int y2) {
        DrawLine(AStroke, TPointF{float(x1), float(y1)}, TPointF{float(x2), float(y2)}, gcpmRightDown, gcpmRightDown);
    };
    if (ASides & SideBit(gsTop))
        line(r.Left, r.Top, r.Right - 1, r.Top);
    if (ASides & SideBit(gsLeft))
        line(r.Left, r.Top, r.Left, r.Bottom - 1);
    if (ASides & SideBit(gsBottom))
        line(r.Left, r.Bottom - 1, r.Right - 1, r.Bottom - 1);
    if (ASides & SideBit(gsRight))
        line(r.Right - 1, r.Top, r.Right - 1, r.Bottom);
}

void TVodGraphicsContextGeneral::FillRoundRect(const TVodGraphicsFill* AFill, const TRectF& ARect, float ARounding,
                                               TVodGraphicsCorners ACorners, TVodGraphicsModifyRectMode AModifyRectMode)
{
    if (!AFill)
        return;
    TCanvas* canvas = Canvas();
    const TRect r = Rounded(AdjustRectForMode(ARect, AModifyRectMode));
    const int L = r.Left, T = r.Top, Rt = r.Right, B = r.Bottom;
    const bool horizontal = AFill->Orientation() == gfoHorizontal;
    // A negative rounding becomes 0, and so does NaN: with 0.0f as the first argument, std::max
    // returns it when the comparison fails.
    const float rounding = std::max(0.0f, ARounding);
    if (AFill->Kind() == gfkSolid && AFill->Color() != gcNull) {
        // A solid fill is a gradient between equal colours, which gives it the same rounded
        // corners. Unlike in FillRect, the colour comes from AFill and not from the canvas brush.
        DrawGradientRect(canvas, AFill->Color(), AFill->Color(), horizontal, ACorners, rounding, r);
    } else if (AFill->Kind() == gfkGradient && AFill->Color() != gcNull && AFill->ColorTo() != gcNull) {
        if (AFill->ColorMirror() == gcNull || AFill->ColorMirrorTo() == gcNull) {
            DrawGradientRect(canvas, AFill->Color(), AFill->ColorTo(), horizontal, ACorners, rounding,
                             TRect{L, T, Rt - 1, B - 1});
        } else if (!horizontal) {
            // Each half gets only its outer corners, so the seam between the two stays straight.
            // With T 0 and B 21 both halves meet at row 10.
            const TVodGraphicsCorners top = ACorners & (CornerBit(gcTopLeft) | CornerBit(gcTopRight));
            const TVodGraphicsCorners bottom = ACorners & (CornerBit(gcBottomLeft) | CornerBit(gcBottomRight));
            DrawGradientRect(canvas, AFill->Color(), AFill->ColorTo(), false, top, rounding,
                             TRect{L, T, Rt - 1, T + (B - T - 1) / 2});
            DrawGradientRect(canvas, AFill->ColorMirror(), AFill->ColorMirrorTo(), false, bottom, rounding,
                             TRect{L, T + (B - 1 - T) / 2, Rt - 1, B - 1});
        } else {
            const TVodGraphicsCorners left = ACorners & (CornerBit(gcTopLeft) | CornerBit(gcBottomLeft));
            const TVodGraphicsCorners right = ACorners & (CornerBit(gcTopRight) | CornerBit(gcBottomRight));
            DrawGradientRect(canvas, AFill->Color(), AFill->ColorTo(), true, left, rounding,
                             TRect{L, T, L + (Rt - L - 1) / 2, B});
            DrawGradientRect(canvas, AFill->ColorMirror(), AFill->ColorMirrorTo(), true, right, rounding,
                             TRect{L + (Rt - 1 - L) / 2, T, Rt - 1, B - 1});
        }
    }
}

void TVodGraphicsContextGeneral::DrawRoundRect(const TVodGraphicsStroke*, const TRectF& ARect, float ARounding,
                                               TVodGraphicsCorners ACorners, TVodGraphicsModifyRectMode AModifyRectMode)
{
    TCanvas* canvas = Canvas();
    TClearBrush clear(canvas);
    const TRect r = Rounded(AdjustRectForMode(ARect, AModifyRectMode));
    // Held within a quarter of the int range either way: the outline of some corners works
    // out points from an edge and the rounding together, and edges are held within half of
    // it. A rounding that large already reaches past any held edge.
    const int rounding = Held(ARounding, EdgeLimit / 2);
    if ((ACorners & AllGraphicsCorners) == AllGraphicsCorners) {
        // GDI takes the corner ellipse's full width and height, hence twice the radius; at the
        // largest held rounding that is about 2^30, still an int.
        canvas->RoundRect(r, 2 * rounding, 2 * rounding);
        return;
    }
    if ((ACorners & AllGraphicsCorners) == 0) {
        canvas->Rectangle(r);
        return;
    }
    // From here at least one corner is round and one square. R1 and B1 are the last column and row
    // inside the rectangle. The outline runs from the bottom left up, across the top, down the
    // right and back along the bottom.
    const int L = r.Left, T = r.Top, R1 = r.Right - 1, B1 = r.Bottom - 1, e = rounding - 1;
    const bool bl = ACorners & CornerBit(gcBottomLeft);
    const bool tl = ACorners & CornerBit(gcTopLeft);
    const bool tr = ACorners & CornerBit(gcTopRight);
    const bool br = ACorners & CornerBit(gcBottomRight);
    // Start angles go clockwise from the right: 90 is the bottom-left quarter, 180 top-left, 270
    // top-right and 0 bottom-right.
    auto quarter = [&](int cx, int cy, float start) { ScreenArc(canvas, float(cx), float(cy), float(e), float(e), start, 90); };
    if (bl) {
        canvas->MoveTo(L + e, B1);
        quarter(L + e, B1 - e, 90);
        // Arc neither uses nor moves the current position, so after each quarter the pen is set by
        // hand to where the next side begins.
        canvas->MoveTo(L, B1 - e);
    } else {
        canvas->MoveTo(L, B1);
    }
    if (tl) {
        // The side runs on past the start of the arc, so the two overlap. With T 0 and rounding 5,
        // e is 4: the arc's centre is at row 4 and the line aims for row 2.
        canvas->LineTo(L, T + e - 2);
        quarter(L + e, T + e, 180);
        canvas->MoveTo(L + e, T);
    } else {
        canvas->LineTo(L, T);
    }
    if (tr) {
        canvas->LineTo(R1 - e, T);
        quarter(R1 - e, T + e, 270);
        canvas->MoveTo(R1, T + e);
    } else {
        canvas->LineTo(R1, T);
    }
    if (br) {
        canvas->LineTo(R1, B1 - e + 1);
        quarter(R1 - e, B1 - e + 1, 0);
        canvas->MoveTo(R1 - e, B1);
    } else {
        canvas->LineTo(R1, B1);
    }
    if (bl)
        canvas->LineTo(L + e - 2, B1);
    else
        canvas->LineTo(L, B1);
}

void TVodGraphicsContextGeneral::FillEllipse(const TVodGraphicsFill*, const TRectF& ARect,
                                             TVodGraphicsModifyRectMode AModifyRectMode)
{
    TClearPen clear(Canvas());
    Canvas()->Ellipse(Rounded(AdjustRectForMode(ARect, AModifyRectMode)));
}

void TVodGraphicsContextGeneral::DrawEllipse(const TVodGraphicsStroke*, const TRectF& ARect,
                                             TVodGraphicsModifyRectMode AModifyRectMode)
{
    TClearBrush clear(Canvas());
    Canvas()->Ellipse(Rounded(AdjustRectForMode(ARect, AModifyRectMode)));
}

// Stretches the whole graphic into the destination; the source rectangle and the last argument are
// not used.
void TVodGraphicsContextGeneral::DrawBitmap(TGraphic* ABitmap, const TRectF&, const TRectF& ADstRect, float)
{
    if (!ABitmap)
        return;
    const int left = Edge(ADstRect.Left);
    const int top = Edge(ADstRect.Top);
    // The size is rounded apart from the position, so it does not vary with it. A picture 10.2
    // wide at 0.4 covers 0 to 10, where rounding its right edge, 10.6, would stretch it to 11.
    Canvas()->StretchDraw(TRect{left, top, left + Edge(ADstRect.Width()), top + Edge(ADstRect.Height())}, ABitmap);
}

void TVodGraphicsContextGeneral::ClipRect(const TRectF& ARect)
{
    const TRect r = Rounded(ARect);
    // Can only narrow the current clip; widening it again takes a SaveState before and a
    // RestoreState after.
    IntersectClipRect(Canvas()->Handle(), r.Left, r.Top, r.Right, r.Bottom);
}

void TVodGraphicsContextGeneral::ClipPath(const TVodGraphicsPath* APath)
{
    if (APath)
        ClipRect(APath->GetBounds());
}

void TVodGraphicsContextGeneral::DrawFocusPath(const TVodGraphicsStroke* AStroke, const TVodGraphicsPath* APath,
                                               TColor AColor)
{
    TCanvas* canvas = Canvas();
    TClearBrush clear(canvas);
    // The order matters: the special pen copies the canvas pen's colour when it starts, and
    // starting it also selects the cleared brush.
    canvas->Pen()->SetColor(AColor);
    StartSpecialPen();
    DrawPath(AStroke, APath, pdmPolygon);
    StopSpecialPen();
}

void TVodGraphicsContextGeneral::DrawFocusRectangle(const TVodGraphicsStroke*, const TRectF& ARect, TColor AColor,
                                                    TVodGraphicsModifyRectMode AModifyRectMode)
{
    TCanvas* canvas = Canvas();
    TClearBrush clear(canvas);
    canvas->Pen()->SetColor(AColor);
    StartSpecialPen();
    canvas->Rectangle(Rounded(AdjustRectForMode(ARect, AModifyRectMode)));
    StopSpecialPen();
}

void TVodGraphicsContextGeneral::DrawText(const QString& AText, const TRectF& ARect, bool AWordWrapping,
                                          TVodGraphicsTextAlign AHorizontalAlign, TVodGraphicsTextAlign AVerticalAlign,
                                          TVodGraphicsTextTrimming ATrimming, float AAngle)
{
    TCanvas* canvas = Canvas();
    // Keeps the background behind the letters from being painted.
    TClearBrush clear(canvas);
    TRect r = Rounded(ARect);
    // Turned text is a single run: wrapping, trimming and the accelerator setting do not apply to
    // it.
    if (AAngle != 0) {
        DrawRotatedText(AText, r, AHorizontalAlign, AVerticalAlign, AAngle);
        return;
    }
    TTextFormat format = TextFormatBit(AWordWrapping ? tfWordBreak : tfSingleLine);
    if (!FShowAcceleratorChar)
        format |= TextFormatBit(tfNoPrefix);
    switch (AHorizontalAlign) {
    case gtaCenter: format |= TextFormatBit(tfCenter); break;
    case gtaLeading: format |= TextFormatBit(tfLeft); break;
    case gtaTrailing: format |= TextFormatBit(tfRight); break;
    }
    switch (AVerticalAlign) {
    case gtaCenter: format |= TextFormatBit(tfVerticalCenter); break;
    case gtaLeading: format |= TextFormatBit(tfTop); break;
    case gtaTrailing: format |= TextFormatBit(tfBottom); break;
    }
    if (ATrimming == gttCharacter)
        format |= TextFormatBit(tfEndEllipsis);
    else if (ATrimming == gttWord)
        format |= TextFormatBit(tfWordEllipsis);
    if (AWordWrapping) {
        // The context places wrapped text itself: GDI centres only single lines.
        const TRectF measured = CalculateText(AText, ARect, true);
        const int h = Edge(measured.Bottom - measured.Top);
        // In 64 bits: an inverted rectangle's height and a text taller than it go past an int.
        if (AVerticalAlign == gtaCenter) {
            // With top 10, bottom 110 and h 40, the offset is (100 - 40) / 2 = 30, giving top 40
            // and bottom 80. Text taller than the rectangle gets offset 0, so it starts at the top
            // and is cut at the bottom. Neither edge goes below 0.
            r.Top = int(std::max<qint64>(0, r.Top + std::max<qint64>(0, (qint64(r.Bottom) - r.Top - h) / 2)));
            r.Bottom = int(std::max<qint64>(0, std::min<qint64>(r.Bottom, qint64(r.Top) + h)));
        } else if (AVerticalAlign == gtaTrailing) {
            // Plain int is enough: both values are held within half the range. Text taller than
            // the rectangle starts above it and keeps its last line in view.
            r.Top = r.Bottom - h;
        }
    }
    QString text = AText;
    canvas->TextRect(r, text, format);
}

// Places text that runs along the rectangle's height, so the horizontal alignment moves y and the
// vertical one moves x. The angle's sign alone chooses the starting point, which fits quarter
// turns. In (0, 0, 40, 100) with w 60 and h 20, centred text at -90 starts at (10, 80) and reads
// upwards; at 90 it starts at (30, 20) and reads downwards.
void TVodGraphicsContextGeneral::DrawRotatedText(const QString& AText, const TRect& ARect,
                                                 TVodGraphicsTextAlign AHorizontalAlign,
                                                 TVodGraphicsTextAlign AVerticalAlign, float AAngle)
{
    TCanvas* canvas = Canvas();
    TFont* font = canvas->Font();
    const int oldOrientation = font->Orientation();
    const TSize extent = canvas->TextExtent(AText);
    const float w = float(extent.cx);
    const float h = float(extent.cy);
    const float L = float(ARect.Left), T = float(ARect.Top), Rr = float(ARect.Right), B = float(ARect.Bottom);
    // Orientation counts tenths of a degree counterclockwise while AAngle is clockwise, so 90
    // becomes -900.
    font->SetOrientation(int(Round(-10.0 * AAngle)));
    const float c = T + ((B - T) - w) / 2;
    float x = L;
    float y = T;
    if (AAngle < 0) {
        y = AHorizontalAlign == gtaCenter ? c + w : AHorizontalAlign == gtaLeading ? B : T + w;
        x = AVerticalAlign == gtaCenter ? L + (Rr - L) / 2 - h / 2 : AVerticalAlign == gtaLeading ? L : Rr - h;
    } else {
        y = AHorizontalAlign == gtaCenter ? c : AHorizontalAlign == gtaLeading ? T : B - w;
        x = AVerticalAlign == gtaCenter ? L + (Rr - L) / 2 + h / 2 : AVerticalAlign == gtaLeading ? Rr : L + h;
    }
    canvas->TextOut(R(x), R(y), AText);
    // The font belongs to the canvas, so later text would be turned too if this were left out.
    font->SetOrientation(oldOrientation);
}

// Builds a path in the device context and strokes or fills it with the canvas's pen or brush,
// which RequiredState selects beforehand.
void TVodGraphicsContextGeneral::PaintPathOnDC(const TVodGraphicsPath* APath, BOOL (*AOperation)(HDC))
{
    HDC dc = Canvas()->RequiredState(TCanvas::csAllValid);
    // Set before the conversion because EndPathFigure picks its way of cutting from it. The :: is
    // needed, as the method FillPath hides the GDI function.
    FPathFilled = AOperation == ::FillPath;
    BeginPath(dc);
    ConvertToPath(APath, 0.25f);
    // A last figure without a close is still waiting in FFigure; unflushed, it would be missing
    // here and turn up in the next path.
    EndPathFigure();
    EndPath(dc);
    AOperation(dc);
    // A successful stroke or fill has already discarded the path; this clears it when the
    // operation failed.
    AbortPath(dc);
}

void TVodGraphicsContextGeneral::DrawPath(const TVodGraphicsStroke* AStroke, const TVodGraphicsPath* APath,
                                          TVodGraphicsPathDrawMode APathMode)
{
    if (!APath)
        return;
    // Only pdmPath uses the device context's path; other modes draw flattened points.
    if (APathMode == pdmPath) {
        PaintPathOnDC(APath, StrokePath);
        return;
    }
    DrawFlattenedPath(AStroke, *APath, APathMode);
}

void TVodGraphicsContextGeneral::FillPath(const TVodGraphicsFill* AFill, const TVodGraphicsPath* APath,
                                          TVodGraphicsPathDrawMode APathMode)
{
    if (!APath)
        return;
    if (APathMode == pdmPath) {
        PaintPathOnDC(APath, ::FillPath);
        return;
    }
    FillFlattenedPath(AFill, *APath, APathMode);
}
