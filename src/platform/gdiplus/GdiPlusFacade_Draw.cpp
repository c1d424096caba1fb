// The facade's drawing calls: every coordinate handed to the engine lies within its reach (see
// GdiPlusFacade.h), and pictures drawn at another size keep their ink in their rectangle.
#include "platform/gdiplus/GdiPlusFacade.h"

#include "platform/gdiplus/GdiPlusDeviceMap.h"
#include "platform/rtl/SegmentClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace GdiPlus {

using Detail::Affine;

namespace {

// ---- Boxes and the device view ---------------------------------------------------------

using Point = ClipPoint;

// A box in doubles; empty when Right < Left or Bottom < Top (a line's box has no width).
struct Box {
    double Left = HUGE_VAL;
    double Top = HUGE_VAL;
    double Right = -HUGE_VAL;
    double Bottom = -HUGE_VAL;

    static Box Of(double x, double y, double width, double height)
    {
        Box box;
        box.Add(x, y);
        box.Add(x + width, y + height);
        return box;
    }
    void Add(double x, double y)
    {
        Left = std::min(Left, x);
        Top = std::min(Top, y);
        Right = std::max(Right, x);
        Bottom = std::max(Bottom, y);
    }
    bool IsEmpty() const { return !(Left <= Right && Top <= Bottom); }
    bool IsFinite() const
    {
        return std::isfinite(Left) && std::isfinite(Top) && std::isfinite(Right) && std::isfinite(Bottom);
    }
    Box Grown(double by) const { return Grown(by, by); }
    Box Grown(double across, double down) const { return {Left - across, Top - down, Right + across, Bottom + down}; }
    bool Intersects(const Box& other) const
    {
        return Left <= other.Right && other.Left <= Right && Top <= other.Bottom && other.Top <= Bottom;
    }
    bool Within(const Box& other) const
    {
        return Left >= other.Left && Right <= other.Right && Top >= other.Top && Bottom <= other.Bottom;
    }
    Box Intersected(const Box& other) const
    {
        return {std::max(Left, other.Left), std::max(Top, other.Top), std::min(Right, other.Right),
                std::min(Bottom, other.Bottom)};
    }
    operator ClipBox() const { return {Left, Top, Right, Bottom}; }
};

// The device box of a world box (its four corners mapped).
Box Mapped(const Affine& map, const Box& box)
{
    Box result;
    for (const Point corner : {Point{box.Left, box.Top}, Point{box.Right, box.Top}, Point{box.Left, box.Bottom},
                               Point{box.Right, box.Bottom}}) {
        double x = corner.X, y = corner.Y;
        map.Map(x, y);
        result.Add(x, y);
    }
    return result;
}

const Box ReachBox{-EngineReach, -EngineReach, EngineReach, EngineReach};
// Clips are cut to half the reach: libgdiplus takes a clip rectangle from -EngineReach across
// 2 EngineReach for no clip at all.
const Box ClipReachBox{-EngineReach / 2, -EngineReach / 2, EngineReach / 2, EngineReach / 2};

// The widest and highest layout box, in device pixels, the engine takes as it is: it lays
// text out in 1/1024 pixel held in 32 bits.
constexpr double EngineLayoutSpan = 2'097'000;

// Where a graphics' world coordinates land: the map to device pixels (a surface's origin
// included) and, found when first needed, the pixels it can paint.
class DeviceView {
public:
    explicit DeviceView(GpGraphics* graphics) : FGraphics(graphics)
    {
        FValid = graphics && Detail::SpaceToDevice(graphics, CoordinateSpaceWorld, FToDevice) == Ok;
        QSize size;
        QPoint origin;
        if (FValid && Detail::SurfaceTarget(graphics, size, origin)) {
            FToDevice.dx += origin.x();
            FToDevice.dy += origin.y();
            FArea = Box::Of(0, 0, size.width(), size.height()).Intersected(ReachBox);
            FAreaKnown = true;
            FOnSurface = true;
        }
        FInvertible = FValid && FToDevice.Invert(FToWorld);
    }

    bool IsValid() const { return FValid; }
    GpGraphics* Graphics() const { return FGraphics; }
    const Affine& ToDevice() const { return FToDevice; }
    const Affine& ToWorld() const { return FToWorld; }
    bool IsInvertible() const { return FInvertible; }

    // How many device pixels one world unit spans at most.
    double Scale() const
    {
        return std::sqrt(FToDevice.m11 * FToDevice.m11 + FToDevice.m12 * FToDevice.m12 + FToDevice.m21 * FToDevice.m21
                         + FToDevice.m22 * FToDevice.m22);
    }

    // Whether the graphics draws on a surface, whose image is then its Area.
    bool OnSurface() const { return FOnSurface; }
    // The device pixels that can be painted: the surface's image, else the visible clip.
    const Box& Area()
    {
        if (!FAreaKnown) {
            FAreaKnown = true;
            GpRectF visible{};
            if (Library().GdipGetVisibleClipBounds(FGraphics, &visible) == Ok)
                FArea = Mapped(FToDevice, Box::Of(visible.X, visible.Y, visible.Width, visible.Height)).Intersected(ReachBox);
            else
                FArea = ReachBox;
        }
        return FArea;
    }

private:
    GpGraphics* FGraphics;
    Affine FToDevice;
    Affine FToWorld;
    bool FValid = false;
    bool FInvertible = false;
    Box FArea;
    bool FAreaKnown = false;
    bool FOnSurface = false;
};

enum class Reach {
    Whole,   // within the engine's reach: draw as it is
    Nowhere, // can put nothing on the target: draw nothing
    Part,    // crosses the target from beyond the reach: cut it first
};

Reach ReachOf(DeviceView& view, const Box& device)
{
    if (!device.IsFinite() || device.IsEmpty())
        return Reach::Nowhere;
    if (device.Within(ReachBox))
        return Reach::Whole;
    return device.Intersects(view.Area()) ? Reach::Part : Reach::Nowhere;
}

// The box a cut shape is cut to: the paintable pixels grown by the shape's reach, within the
// range the engine holds.
Box CutBox(DeviceView& view, double margin)
{
    return view.Area().Grown(margin).Intersected(ReachBox.Grown(EngineReach / 2));
}

// How far a pen's ink reaches from its line in device pixels: half its width, mitred joins up
// to ten times that, and a pixel of smoothing.
double PenReach(GpPen* pen, const DeviceView& view)
{
    REAL width = 1;
    if (!pen || GdipGetPenWidth(pen, &width) != Ok || !std::isfinite(width))
        width = 1;
    return 5 * std::max(1.0, std::abs(double(width)) * view.Scale()) + 2;
}

// ---- Figures cut to a box ----------------------------------------------------------------

using Figure = ClipFigure;

constexpr BYTE PathPointTypeLine = 1;
constexpr BYTE PathPointTypeCloseSubpath = 0x80;
// How far a cut curve's lines may stray from it near the target, in device pixels.
constexpr double CutFlatness = 0.1;

// Appends the cubic curve from p0 to p3 as lines near box, and as its chord where its control
// points' hull misses box (nothing between the chord and the curve can then reach the box).
void AppendCurveNear(std::vector<Point>& points, Point p0, Point p1, Point p2, Point p3, const Box& box, int depth)
{
    Box hull;
    for (const Point& p : {p0, p1, p2, p3})
        hull.Add(p.X, p.Y);
    const double bend = std::max(std::hypot(p0.X - 2 * p1.X + p2.X, p0.Y - 2 * p1.Y + p2.Y),
                                 std::hypot(p1.X - 2 * p2.X + p3.X, p1.Y - 2 * p2.Y + p3.Y));
    if (!hull.Intersects(box) || 0.75 * bend <= CutFlatness || depth >= 40 || !hull.IsFinite()) {
        points.push_back(p3);
        return;
    }
    auto mid = [](Point a, Point b) { return Point{(a.X + b.X) / 2, (a.Y + b.Y) / 2}; };
    const Point a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3);
    const Point d = mid(a, b), e = mid(b, c);
    const Point m = mid(d, e);
    AppendCurveNear(points, p0, a, d, m, box, depth + 1);
    AppendCurveNear(points, m, e, c, p3, box, depth + 1);
}

// A path's figures in device pixels, curves as lines (see AppendCurveNear).
std::vector<Figure> DeviceFigures(const GpPointF* points, const BYTE* types, INT count, const Affine& toDevice,
                                  const Box& box)
{
    auto device = [&](const GpPointF& p) {
        double x = p.X, y = p.Y;
        toDevice.Map(x, y);
        return Point{x, y};
    };
    std::vector<Figure> figures;
    for (INT i = 0; i < count; ++i) {
        const BYTE type = types[i] & PathPointTypePathTypeMask;
        if (type == PathPointTypeStart || figures.empty() || figures.back().Closed) {
            figures.push_back({{device(points[i])}, false});
        } else if (type == PathPointTypeBezier && i + 2 < count) {
            AppendCurveNear(figures.back().Points, figures.back().Points.back(), device(points[i]),
                            device(points[i + 1]), device(points[i + 2]), box, 0);
            i += 2;
        } else {
            figures.back().Points.push_back(device(points[i]));
        }
        if (types[i] & PathPointTypeCloseSubpath)
            figures.back().Closed = true;
    }
    return figures;
}

std::vector<GpPointF> ToWorld(const DeviceView& view, const std::vector<Point>& points)
{
    std::vector<GpPointF> result;
    result.reserve(points.size());
    for (Point p : points) {
        view.ToWorld().Map(p.X, p.Y);
        result.push_back(GpPointF{REAL(p.X), REAL(p.Y)});
    }
    return result;
}

// Fills figures given in world coordinates, cut to the target.
GpStatus FillCut(DeviceView& view, GpBrush* brush, const GpPointF* points, const BYTE* types, INT count,
                 GpFillMode fillMode)
{
    if (!view.IsInvertible())
        return Ok;
    const Box box = CutBox(view, 2);
    std::vector<GpPointF> world;
    std::vector<BYTE> worldTypes;
    for (Figure& figure : DeviceFigures(points, types, count, view.ToDevice(), box)) {
        const std::vector<Point> polygon = CutPolygon(std::move(figure.Points), box);
        if (polygon.size() < 3)
            continue;
        const std::vector<GpPointF> part = ToWorld(view, polygon);
        world.insert(world.end(), part.begin(), part.end());
        worldTypes.push_back(PathPointTypeStart);
        worldTypes.insert(worldTypes.end(), part.size() - 1, PathPointTypeLine);
        worldTypes.back() |= PathPointTypeCloseSubpath;
    }
    if (world.empty())
        return Ok;
    GpPath* path = nullptr;
    GpStatus status = GdipCreatePath2(world.data(), worldTypes.data(), INT(world.size()), fillMode, &path);
    if (status != Ok)
        return status;
    status = Detail::FillPathWithoutOutline(view.Graphics(), brush, path);
    GdipDeletePath(path);
    return status;
}

// Strokes figures given in world coordinates, cut to the target grown by the pen's reach.
GpStatus StrokeCut(DeviceView& view, GpPen* pen, const GpPointF* points, const BYTE* types, INT count)
{
    if (!view.IsInvertible())
        return Ok;
    const Box box = CutBox(view, PenReach(pen, view));
    GpStatus status = Ok;
    for (const Figure& figure : DeviceFigures(points, types, count, view.ToDevice(), box)) {
        for (const Figure& run : CutOutline(figure, box)) {
            const std::vector<GpPointF> world = ToWorld(view, run.Points);
            const GpStatus drawn = run.Closed
                ? Library().GdipDrawPolygon(view.Graphics(), pen, world.data(), INT(world.size()))
                : Library().GdipDrawLines(view.Graphics(), pen, world.data(), INT(world.size()));
            if (status == Ok)
                status = drawn;
        }
    }
    return status;
}

// A path's points and types.
struct PathData {
    std::vector<GpPointF> Points;
    std::vector<BYTE> Types;
    GpFillMode FillMode = FillModeAlternate;

    bool Read(GpPath* path)
    {
        INT count = 0;
        if (!path || GdipGetPointCount(path, &count) != Ok || count < 0 || GdipGetPathFillMode(path, &FillMode) != Ok)
            return false;
        Points.resize(size_t(count));
        Types.resize(size_t(count));
        return count == 0
            || (GdipGetPathPoints(path, Points.data(), count) == Ok && GdipGetPathTypes(path, Types.data(), count) == Ok);
    }
    Box Bounds() const
    {
        Box box;
        for (const GpPointF& p : Points)
            box.Add(p.X, p.Y);
        return box;
    }
};

// The points and types of a shape built by adding it to a new path.
template <class Add>
bool ShapeData(PathData& data, Add add)
{
    GpPath* path = nullptr;
    if (GdipCreatePath(FillModeAlternate, &path) != Ok)
        return false;
    const bool made = add(path) == Ok && data.Read(path);
    GdipDeletePath(path);
    return made;
}

// One figure of points, closed or open.
PathData FigureData(const GpPointF* points, INT count, bool closed)
{
    PathData data;
    if (!points || count <= 0)
        return data;
    data.Points.assign(points, points + count);
    data.Types.assign(size_t(count), PathPointTypeLine);
    data.Types[0] = PathPointTypeStart;
    if (closed)
        data.Types.back() |= PathPointTypeCloseSubpath;
    return data;
}

Box PointsBox(const GpPointF* points, INT count)
{
    Box box;
    for (INT i = 0; points && i < count; ++i)
        box.Add(points[i].X, points[i].Y);
    return box;
}

// ---- The rule, for outlines and fills -----------------------------------------------------

// Strokes a shape whose points (curves' control points included) lie in world box: `direct`
// draws it through the engine, `shape` gives its figures for cutting.
template <class Direct, class Shape>
GpStatus Stroke(GpGraphics* graphics, GpPen* pen, const Box& world, Direct direct, Shape shape)
{
    DeviceView view(graphics);
    if (!pen || !view.IsValid())
        return direct();
    switch (ReachOf(view, Mapped(view.ToDevice(), world).Grown(PenReach(pen, view)))) {
    case Reach::Whole: return direct();
    case Reach::Nowhere: return Ok;
    case Reach::Part: break;
    }
    PathData data;
    if (!shape(data))
        return Ok;
    return StrokeCut(view, pen, data.Points.data(), data.Types.data(), INT(data.Points.size()));
}

// Fills a shape whose points lie in world box (see Stroke).
template <class Direct, class Shape>
GpStatus Fill(GpGraphics* graphics, GpBrush* brush, const Box& world, Direct direct, Shape shape)
{
    DeviceView view(graphics);
    if (!brush || !view.IsValid())
        return direct();
    switch (ReachOf(view, Mapped(view.ToDevice(), world).Grown(2))) {
    case Reach::Whole: return direct();
    case Reach::Nowhere: return Ok;
    case Reach::Part: break;
    }
    PathData data;
    if (!shape(data))
        return Ok;
    return FillCut(view, brush, data.Points.data(), data.Types.data(), INT(data.Points.size()), data.FillMode);
}

std::vector<GpPointF> RealPoints(const GpPoint* points, INT count)
{
    std::vector<GpPointF> result;
    for (INT i = 0; points && i < count; ++i)
        result.push_back(GpPointF{REAL(points[i].X), REAL(points[i].Y)});
    return result;
}

GpRectF RealRect(const GpRect& rect)
{
    return {REAL(rect.X), REAL(rect.Y), REAL(rect.Width), REAL(rect.Height)};
}

} // namespace

// ---- Outlines ------------------------------------------------------------------------------

GpStatus DrawLine(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2)
{
    Box world;
    world.Add(x1, y1);
    world.Add(x2, y2);
    const GpPointF points[2] = {{x1, y1}, {x2, y2}};
    return Stroke(
        graphics, pen, world, [&] { return Library().GdipDrawLine(graphics, pen, x1, y1, x2, y2); },
        [&](PathData& data) {
            data = FigureData(points, 2, false);
            return true;
        });
}

GpStatus DrawLineI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2)
{
    return DrawLine(graphics, pen, REAL(x1), REAL(y1), REAL(x2), REAL(y2));
}

GpStatus DrawLines(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count)
{
    return Stroke(
        graphics, pen, PointsBox(points, count), [&] { return Library().GdipDrawLines(graphics, pen, points, count); },
        [&](PathData& data) {
            data = FigureData(points, count, false);
            return count > 0;
        });
}

GpStatus DrawLinesI(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count)
{
    if (!points)
        return InvalidParameter;
    const std::vector<GpPointF> real = RealPoints(points, count);
    return DrawLines(graphics, pen, real.data(), count);
}

GpStatus DrawPolygon(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count)
{
    return Stroke(
        graphics, pen, PointsBox(points, count), [&] { return Library().GdipDrawPolygon(graphics, pen, points, count); },
        [&](PathData& data) {
            data = FigureData(points, count, true);
            return count > 0;
        });
}

GpStatus DrawPolygonI(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count)
{
    if (!points)
        return InvalidParameter;
    const std::vector<GpPointF> real = RealPoints(points, count);
    return DrawPolygon(graphics, pen, real.data(), count);
}

GpStatus DrawRectangle(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height)
{
    // libgdiplus draws a rectangle's outline one pixel wider and higher than the rectangle.
    const Box world = Box::Of(x, y, width, height).Grown(1);
    const GpPointF corners[4] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    return Stroke(
        graphics, pen, world, [&] { return Library().GdipDrawRectangle(graphics, pen, x, y, width, height); },
        [&](PathData& data) {
            data = FigureData(corners, 4, true);
            return true;
        });
}

GpStatus DrawRectangleI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height)
{
    return DrawRectangle(graphics, pen, REAL(x), REAL(y), REAL(width), REAL(height));
}

GpStatus DrawRectangles(GpGraphics* graphics, GpPen* pen, const GpRectF* rects, INT count)
{
    if (!graphics || !pen || !rects || count <= 0)
        return InvalidParameter;
    GpStatus status = Ok;
    for (INT i = 0; i < count && status == Ok; ++i)
        status = DrawRectangle(graphics, pen, rects[i].X, rects[i].Y, rects[i].Width, rects[i].Height);
    return status;
}

GpStatus DrawRectanglesI(GpGraphics* graphics, GpPen* pen, const GpRect* rects, INT count)
{
    if (!graphics || !pen || !rects || count <= 0)
        return InvalidParameter;
    GpStatus status = Ok;
    for (INT i = 0; i < count && status == Ok; ++i)
        status = DrawRectangle(graphics, pen, REAL(rects[i].X), REAL(rects[i].Y), REAL(rects[i].Width),
                               REAL(rects[i].Height));
    return status;
}

GpStatus DrawArc(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                 REAL sweepAngle)
{
    return Stroke(
        graphics, pen, Box::Of(x, y, width, height),
        [&] { return Library().GdipDrawArc(graphics, pen, x, y, width, height, startAngle, sweepAngle); },
        [&](PathData& data) {
            return ShapeData(data, [&](GpPath* path) {
                return GdipAddPathArc(path, x, y, width, height, startAngle, sweepAngle);
            });
        });
}

GpStatus DrawArcI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height, REAL startAngle,
                  REAL sweepAngle)
{
    return DrawArc(graphics, pen, REAL(x), REAL(y), REAL(width), REAL(height), startAngle, sweepAngle);
}

GpStatus DrawPie(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                 REAL sweepAngle)
{
    return Stroke(
        graphics, pen, Box::Of(x, y, width, height),
        [&] { return Library().GdipDrawPie(graphics, pen, x, y, width, height, startAngle, sweepAngle); },
        [&](PathData& data) {
            return ShapeData(data, [&](GpPath* path) {
                return GdipAddPathPie(path, x, y, width, height, startAngle, sweepAngle);
            });
        });
}

GpStatus DrawPieI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height, REAL startAngle,
                  REAL sweepAngle)
{
    return DrawPie(graphics, pen, REAL(x), REAL(y), REAL(width), REAL(height), startAngle, sweepAngle);
}

GpStatus DrawBezier(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4,
                    REAL y4)
{
    const GpPointF points[4] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
    return Stroke(
        graphics, pen, PointsBox(points, 4),
        [&] { return Library().GdipDrawBezier(graphics, pen, x1, y1, x2, y2, x3, y3, x4, y4); },
        [&](PathData& data) {
            data.Points.assign(points, points + 4);
            data.Types = {PathPointTypeStart, PathPointTypeBezier, PathPointTypeBezier, PathPointTypeBezier};
            return true;
        });
}

GpStatus DrawBezierI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2, INT x3, INT y3, INT x4, INT y4)
{
    return DrawBezier(graphics, pen, REAL(x1), REAL(y1), REAL(x2), REAL(y2), REAL(x3), REAL(y3), REAL(x4), REAL(y4));
}

GpStatus DrawBeziers(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count)
{
    return Stroke(
        graphics, pen, PointsBox(points, count), [&] { return Library().GdipDrawBeziers(graphics, pen, points, count); },
        [&](PathData& data) {
            if (count < 4)
                return false;
            data.Points.assign(points, points + count);
            data.Types.assign(size_t(count), PathPointTypeBezier);
            data.Types[0] = PathPointTypeStart;
            return true;
        });
}

GpStatus DrawBeziersI(GpGraphics* graphics, GpPen* pen, const GpPoint* points, INT count)
{
    if (!points)
        return InvalidParameter;
    const std::vector<GpPointF> real = RealPoints(points, count);
    return DrawBeziers(graphics, pen, real.data(), count);
}

GpStatus DrawEllipse(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height)
{
    return Stroke(
        graphics, pen, Box::Of(x, y, width, height),
        [&] { return Library().GdipDrawEllipse(graphics, pen, x, y, width, height); },
        [&](PathData& data) {
            return ShapeData(data, [&](GpPath* path) { return GdipAddPathEllipse(path, x, y, width, height); });
        });
}

GpStatus DrawEllipseI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height)
{
    return DrawEllipse(graphics, pen, REAL(x), REAL(y), REAL(width), REAL(height));
}

GpStatus DrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path)
{
    PathData data;
    if (!graphics || !pen || !data.Read(path))
        return Library().GdipDrawPath(graphics, pen, path);
    return Stroke(
        graphics, pen, data.Bounds(), [&] { return Library().GdipDrawPath(graphics, pen, path); },
        [&](PathData& shape) {
            shape = std::move(data);
            return true;
        });
}

// ---- Fills ---------------------------------------------------------------------------------

GpStatus FillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height)
{
    DeviceView view(graphics);
    if (!brush || !view.IsValid())
        return Library().GdipFillRectangle(graphics, brush, x, y, width, height);
    const Box world = Box::Of(x, y, width, height);
    switch (ReachOf(view, Mapped(view.ToDevice(), world).Grown(2))) {
    case Reach::Whole: return Library().GdipFillRectangle(graphics, brush, x, y, width, height);
    case Reach::Nowhere: return Ok;
    case Reach::Part: break;
    }
    if (!view.IsInvertible())
        return Ok;
    if (view.ToDevice().IsUpright()) {
        // Cut as a rectangle, so the engine fills the part as it fills any rectangle.
        const Box part = world.Intersected(Mapped(view.ToWorld(), CutBox(view, 2)));
        if (part.IsEmpty())
            return Ok;
        return Library().GdipFillRectangle(graphics, brush, REAL(part.Left), REAL(part.Top), REAL(part.Right - part.Left),
                                           REAL(part.Bottom - part.Top));
    }
    const GpPointF corners[4] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
    const PathData data = FigureData(corners, 4, true);
    return FillCut(view, brush, data.Points.data(), data.Types.data(), 4, FillModeAlternate);
}

GpStatus FillRectangleI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height)
{
    return FillRectangle(graphics, brush, REAL(x), REAL(y), REAL(width), REAL(height));
}

GpStatus FillRectangles(GpGraphics* graphics, GpBrush* brush, const GpRectF* rects, INT count)
{
    if (!graphics || !brush || !rects || count <= 0)
        return InvalidParameter;
    GpStatus status = Ok;
    for (INT i = 0; i < count && status == Ok; ++i)
        status = FillRectangle(graphics, brush, rects[i].X, rects[i].Y, rects[i].Width, rects[i].Height);
    return status;
}

GpStatus FillRectanglesI(GpGraphics* graphics, GpBrush* brush, const GpRect* rects, INT count)
{
    if (!graphics || !brush || !rects || count <= 0)
        return InvalidParameter;
    GpStatus status = Ok;
    for (INT i = 0; i < count && status == Ok; ++i) {
        const GpRectF rect = RealRect(rects[i]);
        status = FillRectangle(graphics, brush, rect.X, rect.Y, rect.Width, rect.Height);
    }
    return status;
}

GpStatus FillEllipse(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height)
{
    return Fill(
        graphics, brush, Box::Of(x, y, width, height),
        [&] { return Library().GdipFillEllipse(graphics, brush, x, y, width, height); },
        [&](PathData& data) {
            return ShapeData(data, [&](GpPath* path) { return GdipAddPathEllipse(path, x, y, width, height); });
        });
}

GpStatus FillEllipseI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height)
{
    return FillEllipse(graphics, brush, REAL(x), REAL(y), REAL(width), REAL(height));
}

GpStatus FillPie(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                 REAL sweepAngle)
{
    return Fill(
        graphics, brush, Box::Of(x, y, width, height),
        [&] { return Library().GdipFillPie(graphics, brush, x, y, width, height, startAngle, sweepAngle); },
        [&](PathData& data) {
            return ShapeData(data, [&](GpPath* path) {
                return GdipAddPathPie(path, x, y, width, height, startAngle, sweepAngle);
            });
        });
}

GpStatus FillPieI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height, REAL startAngle,
                  REAL sweepAngle)
{
    return FillPie(graphics, brush, REAL(x), REAL(y), REAL(width), REAL(height), startAngle, sweepAngle);
}

GpStatus FillPolygon(GpGraphics* graphics, GpBrush* brush, const GpPointF* points, INT count, GpFillMode fillMode)
{
    return Fill(
        graphics, brush, PointsBox(points, count),
        [&] { return Library().GdipFillPolygon(graphics, brush, points, count, fillMode); },
        [&](PathData& data) {
            data = FigureData(points, count, true);
            data.FillMode = fillMode;
            return count > 0;
        });
}

GpStatus FillPolygonI(GpGraphics* graphics, GpBrush* brush, const GpPoint* points, INT count, GpFillMode fillMode)
{
    if (!points)
        return InvalidParameter;
    const std::vector<GpPointF> real = RealPoints(points, count);
    return FillPolygon(graphics, brush, real.data(), count, fillMode);
}

GpStatus FillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path)
{
    PathData data;
    if (!graphics || !brush || !data.Read(path))
        return Detail::FillPathWithoutOutline(graphics, brush, path);
    return Fill(
        graphics, brush, data.Bounds(), [&] { return Detail::FillPathWithoutOutline(graphics, brush, path); },
        [&](PathData& shape) {
            shape = std::move(data);
            return true;
        });
}

// ---- Clips ---------------------------------------------------------------------------------

GpStatus Detail::ClipRectWithinReach(GpGraphics* graphics, GpRectF& rect, GpPath** path)
{
    *path = nullptr;
    DeviceView view(graphics);
    if (!view.IsValid() || !view.IsInvertible())
        return Ok;
    const Box world = Box::Of(rect.X, rect.Y, rect.Width, rect.Height);
    const Box device = Mapped(view.ToDevice(), world);
    if (device.IsFinite() && device.Within(ClipReachBox))
        return Ok;
    if (view.ToDevice().IsUpright()) {
        Box part = world.Intersected(Mapped(view.ToWorld(), ClipReachBox));
        if (part.IsEmpty() || !part.IsFinite())
            part = Box::Of(0, 0, 0, 0);
        rect = GpRectF{REAL(part.Left), REAL(part.Top), REAL(part.Right - part.Left), REAL(part.Bottom - part.Top)};
        return Ok;
    }
    const GpPointF corners[4] = {{rect.X, rect.Y},
                                 {rect.X + rect.Width, rect.Y},
                                 {rect.X + rect.Width, rect.Y + rect.Height},
                                 {rect.X, rect.Y + rect.Height}};
    GpPath* figure = nullptr;
    GpStatus status = GdipCreatePath(FillModeAlternate, &figure);
    if (status == Ok)
        status = GdipAddPathPolygon(figure, corners, 4);
    if (status == Ok)
        status = ClipPathWithinReach(graphics, figure, path);
    if (status == Ok && !*path) {
        *path = figure;
        figure = nullptr;
    }
    if (figure)
        GdipDeletePath(figure);
    return status;
}

GpStatus Detail::ClipPathWithinReach(GpGraphics* graphics, GpPath* path, GpPath** cut)
{
    *cut = nullptr;
    DeviceView view(graphics);
    PathData data;
    if (!view.IsValid() || !data.Read(path) || data.Points.empty())
        return Ok;
    // GDI+ clips to an open figure as if it were closed; libgdiplus takes an open curved
    // figure for no area at all.
    bool opened = false;
    for (size_t i = 0; i < data.Types.size(); ++i) {
        const bool last = i + 1 == data.Types.size()
            || (data.Types[i + 1] & PathPointTypePathTypeMask) == PathPointTypeStart;
        if (last && !(data.Types[i] & PathPointTypeCloseSubpath)) {
            data.Types[i] |= PathPointTypeCloseSubpath;
            opened = true;
        }
    }
    // libgdiplus clips to a path through a mask of the path's bounds, and takes no mask larger
    // than 2^21 pixels (it then clips to nothing at all): a path reaching past a surface is cut
    // to the surface, all that the clip acts on.
    const Box reach = view.OnSurface() ? view.Area().Grown(2).Intersected(ClipReachBox) : ClipReachBox;
    const Box device = Mapped(view.ToDevice(), data.Bounds());
    if (device.IsFinite() && device.Within(reach)) {
        if (!opened)
            return Ok;
        return GdipCreatePath2(data.Points.data(), data.Types.data(), INT(data.Points.size()), data.FillMode, cut);
    }
    if (!view.IsInvertible())
        return Ok;
    std::vector<GpPointF> world;
    std::vector<BYTE> types;
    for (Figure& figure : DeviceFigures(data.Points.data(), data.Types.data(), INT(data.Points.size()),
                                        view.ToDevice(), reach)) {
        const std::vector<Point> polygon = CutPolygon(std::move(figure.Points), reach);
        if (polygon.size() < 3)
            continue;
        const std::vector<GpPointF> part = ToWorld(view, polygon);
        world.insert(world.end(), part.begin(), part.end());
        types.push_back(PathPointTypeStart);
        types.insert(types.end(), part.size() - 1, PathPointTypeLine);
        types.back() |= PathPointTypeCloseSubpath;
    }
    if (world.empty())
        return GdipCreatePath(data.FillMode, cut); // nothing of it within reach: an empty clip
    return GdipCreatePath2(world.data(), types.data(), INT(world.size()), data.FillMode, cut);
}

// ---- Pictures ------------------------------------------------------------------------------

namespace {

constexpr INT InterpolationModeNearestNeighbor = 5;

// The pixels the padded copies of this process have copied (see EdgePaddedPixelsCopied).
quint64 PaddedPixels = 0;

} // namespace

namespace Detail {

// A copy of the bitmap's pixels around a source rectangle, with a border of its edge pixels
// repeated: sampled at the rectangle's edges it gives the bitmap's own edge colours, where the
// engine would read transparency past the bitmap.
struct EdgePaddedBitmap {
    std::vector<quint32> Pixels;
    GpBitmap* Bitmap = nullptr;
    double ShiftX = 0; // added to a source x of the bitmap gives the x in the copy
    double ShiftY = 0;

    EdgePaddedBitmap() = default;
    EdgePaddedBitmap(const EdgePaddedBitmap&) = delete;
    EdgePaddedBitmap& operator=(const EdgePaddedBitmap&) = delete;
    ~EdgePaddedBitmap()
    {
        if (Bitmap)
            GdipDisposeImage(Bitmap);
    }

    bool Make(GpImage* image, double srcX, double srcY, double srcWidth, double srcHeight)
    {
        UINT width = 0, height = 0;
        if (GdipGetImageWidth(image, &width) != Ok || GdipGetImageHeight(image, &height) != Ok || width == 0
            || height == 0)
            return false;
        // The source rectangle and two pixels around it (what sampling near it reads), within
        // the bitmap.
        const double left = std::min(srcX, srcX + srcWidth), right = std::max(srcX, srcX + srcWidth);
        const double top = std::min(srcY, srcY + srcHeight), bottom = std::max(srcY, srcY + srcHeight);
        if (!(left < right && top < bottom) || !std::isfinite(left + right + top + bottom))
            return false;
        const INT x0 = INT(std::clamp(std::floor(left) - 2, 0.0, double(width) - 1));
        const INT y0 = INT(std::clamp(std::floor(top) - 2, 0.0, double(height) - 1));
        const INT x1 = INT(std::clamp(std::ceil(right) + 2, double(x0 + 1), double(width)));
        const INT y1 = INT(std::clamp(std::ceil(bottom) + 2, double(y0 + 1), double(height)));
        const INT copyWidth = x1 - x0, copyHeight = y1 - y0;
        const GpRect area{x0, y0, copyWidth, copyHeight};
        BitmapData data{};
        // libgdiplus hands out its pixels unpremultiplied whatever format is asked for.
        if (Library().GdipBitmapLockBits(reinterpret_cast<GpBitmap*>(image), &area, ImageLockModeRead,
                                         PixelFormat32bppARGB, &data)
            != Ok)
            return false;
        const INT paddedWidth = copyWidth + 2, paddedHeight = copyHeight + 2;
        Pixels.resize(size_t(paddedWidth) * size_t(paddedHeight));
        for (INT y = 0; y < paddedHeight; ++y) {
            const INT from = std::clamp(y - 1, 0, copyHeight - 1);
            const auto* row = reinterpret_cast<const quint32*>(static_cast<const BYTE*>(data.Scan0)
                                                               + qint64(from) * data.Stride);
            quint32* out = Pixels.data() + size_t(y) * size_t(paddedWidth);
            std::memcpy(out + 1, row, size_t(copyWidth) * 4);
            out[0] = row[0];
            out[paddedWidth - 1] = row[copyWidth - 1];
        }
        Library().GdipBitmapUnlockBits(reinterpret_cast<GpBitmap*>(image), &data);
        PaddedPixels += quint64(paddedWidth) * quint64(paddedHeight);
        if (GdipCreateBitmapFromScan0(paddedWidth, paddedHeight, paddedWidth * 4, PixelFormat32bppARGB,
                                      reinterpret_cast<BYTE*>(Pixels.data()), &Bitmap)
            != Ok) {
            Bitmap = nullptr;
            return false;
        }
        ShiftX = 1 - x0;
        ShiftY = 1 - y0;
        return true;
    }
};

} // namespace Detail

namespace {

using Detail::EdgePaddedBitmap;

bool IsWhole(double value)
{
    return value == std::floor(value);
}

// Draws the source rectangle of an image into the destination rectangle (world), the ink cut
// to it. The engine scales a picture right only when it draws it at its own size (at another
// size along one axis alone it draws the picture unscaled), so a picture at another size is
// drawn at its size under a world transform that scales it. A bitmap that does not land
// pixel for pixel is sampled with its edges repeated (see EdgePaddedBitmap), unless it is
// drawn by nearest neighbour, which reads nothing past them. A kept copy of the whole bitmap
// with its edges repeated, when given, is drawn in place of the image at every size.
GpStatus DrawImageInside(const DeviceView& view, GpImage* image, const EdgePaddedBitmap* kept, double dstX,
                         double dstY, double dstWidth, double dstHeight, double srcX, double srcY, double srcWidth,
                         double srcHeight, GpUnit srcUnit, const GpImageAttributes* attributes, ImageAbort callback,
                         void* callbackData)
{
    GpGraphics* graphics = view.Graphics();
    auto rectRect = [&](GpImage* drawn, double x, double y, double width, double height, double fromX, double fromY) {
        return Library().GdipDrawImageRectRect(graphics, drawn, REAL(x), REAL(y), REAL(width), REAL(height), REAL(fromX),
                                               REAL(fromY), REAL(srcWidth), REAL(srcHeight), srcUnit, attributes,
                                               callback, callbackData);
    };
    GpImage* drawn = kept ? kept->Bitmap : image;
    double fromX = kept ? srcX + kept->ShiftX : srcX, fromY = kept ? srcY + kept->ShiftY : srcY;
    INT type = 0, interpolation = 0;
    if (srcUnit != UnitPixel || (!kept && (GdipGetImageType(image, &type) != Ok || type != ImageTypeBitmap))
        || srcWidth == 0 || srcHeight == 0 || dstWidth == 0 || dstHeight == 0)
        return rectRect(drawn, dstX, dstY, dstWidth, dstHeight, fromX, fromY);
    const Affine& map = view.ToDevice();
    double deviceX = dstX, deviceY = dstY;
    map.Map(deviceX, deviceY);
    if (map.IsUpright() && dstWidth * map.m11 == srcWidth && dstHeight * map.m22 == srcHeight && IsWhole(deviceX)
        && IsWhole(deviceY) && IsWhole(srcX) && IsWhole(srcY))
        return rectRect(drawn, dstX, dstY, dstWidth, dstHeight, fromX, fromY);
    EdgePaddedBitmap padded;
    if (!kept && Library().GdipGetInterpolationMode(graphics, &interpolation) == Ok
        && interpolation != InterpolationModeNearestNeighbor && padded.Make(image, srcX, srcY, srcWidth, srcHeight)) {
        drawn = padded.Bitmap;
        fromX = srcX + padded.ShiftX;
        fromY = srcY + padded.ShiftY;
    }
    GpMatrix* saved = nullptr;
    if (GdipCreateMatrix(&saved) != Ok)
        return rectRect(drawn, dstX, dstY, dstWidth, dstHeight, fromX, fromY);
    GpStatus status = GdipGetWorldTransform(graphics, saved);
    if (status == Ok)
        status = GdipTranslateWorldTransform(graphics, REAL(dstX), REAL(dstY), MatrixOrderPrepend);
    if (status == Ok)
        status = GdipScaleWorldTransform(graphics, REAL(dstWidth / srcWidth), REAL(dstHeight / srcHeight),
                                         MatrixOrderPrepend);
    if (status == Ok)
        status = rectRect(drawn, 0, 0, srcWidth, srcHeight, fromX, fromY);
    GdipSetWorldTransform(graphics, saved);
    GdipDeleteMatrix(saved);
    return status;
}

// DrawImageRectRect, with the image's kept padded copy when there is one.
GpStatus DrawImageCut(GpGraphics* graphics, GpImage* image, const EdgePaddedBitmap* kept, REAL dstX, REAL dstY,
                      REAL dstWidth, REAL dstHeight, REAL srcX, REAL srcY, REAL srcWidth, REAL srcHeight,
                      GpUnit srcUnit, const GpImageAttributes* attributes, ImageAbort callback, void* callbackData)
{
    DeviceView view(graphics);
    if (!image || !view.IsValid())
        return Library().GdipDrawImageRectRect(graphics, kept ? kept->Bitmap : image, dstX, dstY, dstWidth, dstHeight,
                                               kept ? srcX + REAL(kept->ShiftX) : srcX,
                                               kept ? srcY + REAL(kept->ShiftY) : srcY, srcWidth, srcHeight, srcUnit,
                                               attributes, callback, callbackData);
    const Box world = Box::Of(dstX, dstY, dstWidth, dstHeight);
    switch (ReachOf(view, Mapped(view.ToDevice(), world).Grown(2))) {
    case Reach::Whole:
        return DrawImageInside(view, image, kept, dstX, dstY, dstWidth, dstHeight, srcX, srcY, srcWidth, srcHeight,
                               srcUnit, attributes, callback, callbackData);
    case Reach::Nowhere: return Ok;
    case Reach::Part: break;
    }
    // Cut as a rectangle, with the part of the source that maps onto what is left; a picture
    // the transform turns is not cut, and draws nothing.
    if (!view.IsInvertible() || !view.ToDevice().IsUpright() || dstWidth == 0 || dstHeight == 0 || srcWidth == 0
        || srcHeight == 0)
        return Ok;
    // The part kept reaches well past the target when the picture is magnified far: the
    // engine cannot scale a source rectangle much smaller than a thousandth of a pixel.
    auto margin = [](double devicePerSourcePixel) {
        return std::clamp(std::abs(devicePerSourcePixel) / 128, 2.0, double(1 << 20));
    };
    const Box cut = view.Area()
                        .Grown(margin(double(dstWidth) * view.ToDevice().m11 / double(srcWidth)),
                               margin(double(dstHeight) * view.ToDevice().m22 / double(srcHeight)))
                        .Intersected(ReachBox);
    const Box keep = Mapped(view.ToWorld(), cut);
    // Along each axis: the fractions of the destination that lie in keep.
    auto fractions = [](double start, double size, double low, double high, double& from, double& to) {
        const double a = (low - start) / size, b = (high - start) / size;
        from = std::max(0.0, std::min(a, b));
        to = std::min(1.0, std::max(a, b));
        return from < to;
    };
    double u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    if (!fractions(dstX, dstWidth, keep.Left, keep.Right, u0, u1)
        || !fractions(dstY, dstHeight, keep.Top, keep.Bottom, v0, v1))
        return Ok;
    return DrawImageInside(view, image, kept, dstX + u0 * double(dstWidth), dstY + v0 * double(dstHeight),
                           (u1 - u0) * double(dstWidth), (v1 - v0) * double(dstHeight), srcX + u0 * double(srcWidth),
                           srcY + v0 * double(srcHeight), (u1 - u0) * double(srcWidth), (v1 - v0) * double(srcHeight),
                           srcUnit, attributes, callback, callbackData);
}

} // namespace

GpStatus DrawImageRectRect(GpGraphics* graphics, GpImage* image, REAL dstX, REAL dstY, REAL dstWidth, REAL dstHeight,
                           REAL srcX, REAL srcY, REAL srcWidth, REAL srcHeight, GpUnit srcUnit,
                           const GpImageAttributes* attributes, ImageAbort callback, void* callbackData)
{
    return DrawImageCut(graphics, image, nullptr, dstX, dstY, dstWidth, dstHeight, srcX, srcY, srcWidth, srcHeight,
                        srcUnit, attributes, callback, callbackData);
}

quint64 EdgePaddedPixelsCopied()
{
    return PaddedPixels;
}

// ---- Kept images ---------------------------------------------------------------------------

KeptImage::KeptImage() = default;

KeptImage::~KeptImage()
{
    if (FImage)
        GdipDisposeImage(FImage);
}

std::unique_ptr<KeptImage> KeptImage::Make(GpImage* image)
{
    UINT width = 0, height = 0;
    INT type = 0;
    if (!image || GdipGetImageWidth(image, &width) != Ok || GdipGetImageHeight(image, &height) != Ok
        || GdipGetImageType(image, &type) != Ok)
        return nullptr;
    std::unique_ptr<KeptImage> kept(new KeptImage);
    kept->FWidth = width;
    kept->FHeight = height;
    // A bitmap is kept as its padded copy alone; anything else (a metafile) as a clone.
    if (type == ImageTypeBitmap) {
        kept->FPadded = std::make_unique<EdgePaddedBitmap>();
        if (!kept->FPadded->Make(image, 0, 0, width, height))
            return nullptr;
    } else if (GdipCloneImage(image, &kept->FImage) != Ok) {
        return nullptr;
    }
    return kept;
}

GpStatus KeptImage::Draw(GpGraphics* graphics, REAL x, REAL y, REAL width, REAL height) const
{
    return DrawImageCut(graphics, FPadded ? FPadded->Bitmap : FImage, FPadded.get(), x, y, width, height, 0, 0,
                        REAL(FWidth), REAL(FHeight), UnitPixel, nullptr, nullptr, nullptr);
}

GpStatus DrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT dstX, INT dstY, INT dstWidth, INT dstHeight,
                            INT srcX, INT srcY, INT srcWidth, INT srcHeight, GpUnit srcUnit,
                            const GpImageAttributes* attributes, ImageAbort callback, void* callbackData)
{
    return DrawImageRectRect(graphics, image, REAL(dstX), REAL(dstY), REAL(dstWidth), REAL(dstHeight), REAL(srcX),
                             REAL(srcY), REAL(srcWidth), REAL(srcHeight), srcUnit, attributes, callback, callbackData);
}

GpStatus DrawImageRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width, REAL height)
{
    UINT imageWidth = 0, imageHeight = 0;
    if (!graphics || !image || GdipGetImageWidth(image, &imageWidth) != Ok
        || GdipGetImageHeight(image, &imageHeight) != Ok)
        return Library().GdipDrawImageRect(graphics, image, x, y, width, height);
    return DrawImageRectRect(graphics, image, x, y, width, height, 0, 0, REAL(imageWidth), REAL(imageHeight), UnitPixel,
                             nullptr, nullptr, nullptr);
}

GpStatus DrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width, INT height)
{
    return DrawImageRect(graphics, image, REAL(x), REAL(y), REAL(width), REAL(height));
}

GpStatus DrawImage(GpGraphics* graphics, GpImage* image, REAL x, REAL y)
{
    UINT width = 0, height = 0;
    if (!graphics || !image || GdipGetImageWidth(image, &width) != Ok || GdipGetImageHeight(image, &height) != Ok)
        return Library().GdipDrawImage(graphics, image, x, y);
    DeviceView view(graphics);
    if (!view.IsValid())
        return Library().GdipDrawImage(graphics, image, x, y);
    switch (ReachOf(view, Mapped(view.ToDevice(), Box::Of(x, y, width, height)).Grown(2))) {
    case Reach::Whole: return Library().GdipDrawImage(graphics, image, x, y);
    case Reach::Nowhere: return Ok;
    case Reach::Part: break;
    }
    return DrawImageRectRect(graphics, image, x, y, REAL(width), REAL(height), 0, 0, REAL(width), REAL(height),
                             UnitPixel, nullptr, nullptr, nullptr);
}

GpStatus DrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y)
{
    return DrawImage(graphics, image, REAL(x), REAL(y));
}

// ---- Text ----------------------------------------------------------------------------------

GpStatus Detail::TextBoxWithinReach(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                                    const GpStringFormat* format, GpRectF& layout, bool& draw)
{
    draw = true;
    DeviceView view(graphics);
    auto* handle = const_cast<GpFont*>(font);
    REAL size = 0;
    GpUnit unit = UnitPixel;
    REAL dpi = 96;
    if (!view.IsValid() || !text || !handle || GdipGetFontSize(handle, &size) != Ok
        || GdipGetFontUnit(handle, &unit) != Ok)
        return Ok;
    if (GdipGetDpiY(graphics, &dpi) != Ok || !(dpi > 0))
        dpi = 96;
    const double em = std::abs(double(size)) * UnitToPixels(unit, dpi);
    const double characters = length < 0 ? double(std::char_traits<char16_t>::length(text)) : double(length);
    auto fitsTheEngine = [&](const GpRectF& box) {
        return std::abs(double(box.Width)) * view.Scale() <= EngineLayoutSpan
            && std::abs(double(box.Height)) * view.Scale() <= EngineLayoutSpan;
    };
    // Without laying the text out: its glyphs lie in the layout box or within a few ems per
    // character of its corner.
    const double extent = (characters + 2) * 4 * em;
    Box world = Box::Of(layout.X, layout.Y, layout.Width, layout.Height);
    world.Add(double(layout.X) - extent, double(layout.Y) - extent);
    world.Add(double(layout.X) + std::max(0.0, double(layout.Width)) + extent,
              double(layout.Y) + std::max(0.0, double(layout.Height)) + extent);
    const Reach reach = ReachOf(view, Mapped(view.ToDevice(), world));
    if (reach == Reach::Nowhere) {
        draw = false;
        return Ok;
    }
    if (reach == Reach::Whole && fitsTheEngine(layout))
        return Ok;
    // Laid out in a box of its own size at the same place: its lines, unwrapped, fit that box
    // as they fit the one given, and its alignment puts them where they were.
    GpStringFormat* unwrapped = nullptr;
    if ((format ? GdipCloneStringFormat(format, &unwrapped) : GdipCreateStringFormat(0, 0, &unwrapped)) != Ok)
        return Ok;
    INT flags = 0;
    GdipGetStringFormatFlags(unwrapped, &flags);
    GdipSetStringFormatFlags(unwrapped, flags | StringFormatFlagsNoWrap);
    const GpRectF unbounded{0, 0, 0, 0};
    GpRectF natural{};
    const GpStatus measured = MeasureString(graphics, text, length, font, &unbounded, unwrapped, &natural, nullptr,
                                            nullptr);
    GdipDeleteStringFormat(unwrapped);
    if (measured != Ok)
        return measured;
    INT align = StringAlignmentNear, lineAlign = StringAlignmentNear;
    if (format) {
        GdipGetStringFormatAlign(format, &align);
        GdipGetStringFormatLineAlign(format, &lineAlign);
    }
    // Along one axis: a box two ems larger than the text, placed as the alignment places it.
    auto fit = [&](REAL& start, REAL& span, double needed, INT alignment) {
        const double room = needed + 2 * em;
        if (!(double(span) > room))
            return;
        if (alignment == StringAlignmentCenter)
            start = REAL(double(start) + (double(span) - room) / 2);
        else if (alignment == StringAlignmentFar)
            start = REAL(double(start) + double(span) - room);
        span = REAL(room);
    };
    fit(layout.X, layout.Width, natural.Width, align);
    fit(layout.Y, layout.Height, natural.Height, lineAlign);
    // The text now reaches at most its own size past the box on either side.
    Box ink = Box::Of(layout.X, layout.Y, layout.Width, layout.Height);
    ink.Add(double(layout.X) - natural.Width - 2 * em, double(layout.Y) - natural.Height - 2 * em);
    ink.Add(double(layout.X) + std::max(0.0, double(layout.Width)) + natural.Width + 2 * em,
            double(layout.Y) + std::max(0.0, double(layout.Height)) + natural.Height + 2 * em);
    draw = ReachOf(view, Mapped(view.ToDevice(), ink)) == Reach::Whole && fitsTheEngine(layout);
    return Ok;
}

} // namespace GdiPlus
