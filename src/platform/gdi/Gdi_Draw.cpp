// GDI drawing on the pixel buffer: shape masks, pens and brushes, lines, shapes, paths,
// pixels, edges, gradients and block transfers. Every fill is a pixel mask (a QRegion in
// device coordinates) cut by the DC's visible region; every line is a run of pixels.
#include "platform/gdi/DeviceContext.h"
#include "platform/gdiplus/PixelMath.h"
#include "platform/rtl/SegmentClip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <type_traits>

namespace {

constexpr quint32 OpaqueAlpha = 0xFF000000u;

// COLORREF (0x00BBGGRR) -> opaque pixel (0xAARRGGBB).
quint32 PixelOf(COLORREF color)
{
    return OpaqueAlpha | (quint32(GetRValue(color)) << 16) | (quint32(GetGValue(color)) << 8) | quint32(GetBValue(color));
}

// Pixel -> COLORREF of its stored colour bytes.
COLORREF ColorOfPixel(quint32 pixel)
{
    return RGB(int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF));
}

quint32 ApplyRop2(int rop2, quint32 pen, quint32 destination)
{
    const quint32 p = pen & 0xFFFFFF;
    const quint32 d = destination & 0xFFFFFF;
    quint32 result;
    switch (rop2) {
    case R2_BLACK: result = 0; break;
    case R2_NOTMERGEPEN: result = ~(p | d); break;
    case R2_MASKNOTPEN: result = ~p & d; break;
    case R2_NOTCOPYPEN: result = ~p; break;
    case R2_MASKPENNOT: result = p & ~d; break;
    case R2_NOT: result = ~d; break;
    case R2_XORPEN: result = p ^ d; break;
    case R2_NOTMASKPEN: result = ~(p & d); break;
    case R2_MASKPEN: result = p & d; break;
    case R2_NOTXORPEN: result = ~(p ^ d); break;
    case R2_NOP: return destination;
    case R2_MERGENOTPEN: result = ~p | d; break;
    case R2_MERGEPEN: result = p | d; break;
    case R2_MERGEPENNOT: result = p | ~d; break;
    case R2_WHITE: result = 0xFFFFFF; break;
    case R2_COPYPEN:
    default: result = p; break;
    }
    return OpaqueAlpha | (result & 0xFFFFFF);
}

bool HatchBit(int hatch, int x, int y)
{
    const int px = x & 7;
    const int py = y & 7;
    switch (hatch) {
    case HS_HORIZONTAL: return py == 7;
    case HS_VERTICAL: return px == 7;
    case HS_FDIAGONAL: return px == py;
    case HS_BDIAGONAL: return px + py == 7;
    case HS_CROSS: return px == 7 || py == 7;
    case HS_DIAGCROSS: return px == py || px + py == 7;
    default: return false;
    }
}

// What a pixel is painted with: a colour, a hatch over the background, or a pattern, mixed
// with the destination by a ROP2 mode.
struct TInk {
    enum Kind { None, Solid, Hatch, Pattern } InkKind = None;
    quint32 Color = OpaqueAlpha;
    quint32 Back = OpaqueAlpha;
    bool OpaqueBack = true;
    int HatchStyle = 0;
    const QImage* Tile = nullptr;
    TPoint BrushOrg;
    int Rop2 = R2_COPYPEN;

    bool IsNone() const { return InkKind == None; }

    // False when the pixel stays as it is.
    bool At(int x, int y, quint32& color) const
    {
        switch (InkKind) {
        case Solid: color = Color; return true;
        case Hatch:
            if (HatchBit(HatchStyle, x - BrushOrg.X, y - BrushOrg.Y)) {
                color = Color;
                return true;
            }
            if (!OpaqueBack)
                return false;
            color = Back;
            return true;
        case Pattern: {
            const int w = Tile->width();
            const int h = Tile->height();
            const int tx = ((x - BrushOrg.X) % w + w) % w;
            const int ty = ((y - BrushOrg.Y) % h + h) % h;
            color = OpaqueAlpha | reinterpret_cast<const quint32*>(Tile->constScanLine(ty))[tx];
            return true;
        }
        case None:
        default: return false;
        }
    }
};

TInk BrushInk(const TDeviceContext* dc, const TGdiBrush* brush, int rop2)
{
    TInk ink;
    ink.Rop2 = rop2;
    ink.BrushOrg = dc->State.BrushOrg;
    if (!brush || brush->Style == BS_NULL)
        return ink;
    if (!brush->Pattern.isNull()) {
        ink.InkKind = TInk::Pattern;
        ink.Tile = &brush->Pattern;
    } else if (brush->Style == BS_HATCHED) {
        ink.InkKind = TInk::Hatch;
        ink.HatchStyle = brush->Hatch;
        ink.Color = PixelOf(brush->Color);
        ink.Back = PixelOf(dc->State.BkColor);
        ink.OpaqueBack = dc->State.BkMode == OPAQUE;
    } else {
        ink.InkKind = TInk::Solid;
        ink.Color = PixelOf(brush->Color);
    }
    return ink;
}

TInk SolidInk(COLORREF color, int rop2)
{
    TInk ink;
    ink.InkKind = TInk::Solid;
    ink.Color = PixelOf(color);
    ink.Rop2 = rop2;
    return ink;
}

bool PenIsNull(const TGdiPen* pen)
{
    return !pen || pen->Style == PS_NULL;
}

// The pixels of the DC's surface, cut by its visible region.
class TTarget {
public:
    explicit TTarget(TDeviceContext* dc)
        : FDc(dc), FImage(dc->Image()), FVisible(dc->VisibleRegion()), FBounds(FVisible.boundingRect()),
          FSingleRect(FVisible.rectCount() <= 1)
    {
        if (FImage && !FImage->isNull()
            && (FImage->format() == QImage::Format_ARGB32_Premultiplied || FImage->format() == QImage::Format_RGB32)) {
            FBits = reinterpret_cast<quint32*>(FImage->bits());
            FStride = int(FImage->bytesPerLine() / 4);
        }
    }

    bool IsValid() const { return FBits != nullptr; }
    TDeviceContext* Dc() const { return FDc; }
    const QRegion& Visible() const { return FVisible; }
    // The bounding box of the visible pixels (empty without any).
    const QRect& Bounds() const { return FBounds; }

    quint32& At(int x, int y) { return FBits[qsizetype(y) * FStride + x]; }

    // The bounds are tested first and decide alone when the visible region is one rectangle,
    // as it mostly is: a line then costs no region search per pixel.
    bool IsVisible(int x, int y) const
    {
        if (x < FBounds.left() || x > FBounds.right() || y < FBounds.top() || y > FBounds.bottom())
            return false;
        return FSingleRect || FVisible.contains(QPoint(x, y));
    }

    // Paints the mask's visible pixels with ink.
    void Fill(const QRegion& mask, const TInk& ink)
    {
        if (!FBits || ink.IsNone())
            return;
        if (FSingleRect) {
            // The mask's rectangles are disjoint: each one cut by the bounds is its visible part.
            for (const QRect& rect : mask)
                FillRect(rect & FBounds, ink);
            return;
        }
        for (const QRect& rect : mask & FVisible)
            FillRect(rect, ink);
    }

    // Paints the visible pixels of the box left..right, top..bottom (inclusive, any 64-bit
    // values) with ink, as one run per row.
    void FillBox(qint64 left, qint64 top, qint64 right, qint64 bottom, const TInk& ink)
    {
        if (!FBits || ink.IsNone() || FBounds.isEmpty())
            return;
        left = std::max<qint64>(left, FBounds.left());
        top = std::max<qint64>(top, FBounds.top());
        right = std::min<qint64>(right, FBounds.right());
        bottom = std::min<qint64>(bottom, FBounds.bottom());
        if (left > right || top > bottom)
            return;
        const QRect box{QPoint(int(left), int(top)), QPoint(int(right), int(bottom))};
        if (FSingleRect)
            FillRect(box, ink);
        else
            Fill(QRegion(box), ink);
    }

    // Paints one pixel when it is visible.
    void Plot(int x, int y, quint32 color, int rop2)
    {
        if (!FBits || !IsVisible(x, y))
            return;
        quint32& pixel = At(x, y);
        pixel = ApplyRop2(rop2, color, pixel);
    }

private:
    // Paints every pixel of the rectangle, which lies within the visible region.
    void FillRect(const QRect& rect, const TInk& ink)
    {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            quint32* row = FBits + qsizetype(y) * FStride;
            if (ink.InkKind == TInk::Solid && ink.Rop2 == R2_COPYPEN) {
                std::fill(row + rect.left(), row + rect.right() + 1, ink.Color);
                continue;
            }
            for (int x = rect.left(); x <= rect.right(); ++x) {
                quint32 color;
                if (ink.At(x, y, color))
                    row[x] = ApplyRop2(ink.Rop2, color, row[x]);
            }
        }
    }

    TDeviceContext* FDc;
    QImage* FImage;
    QRegion FVisible;
    QRect FBounds;
    bool FSingleRect;
    quint32* FBits = nullptr;
    int FStride = 0;
};

// ---- Lines ----

// The on/off runs of a cosmetic pen style; empty for solid.
std::vector<int> StyleRuns(int style)
{
    switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    case PS_ALTERNATE: return {1, 1};
    default: return {};
    }
}

// Visits the pixels of a line from a to b, b left out (Bresenham). The steps are counted in
// 64 bits, so ends at the far ends of the int range cannot overflow them. A visitor that
// returns bool ends the walk by returning false.
template <class Visit>
void WalkLine(TPoint a, TPoint b, Visit&& visit)
{
    int x = a.X;
    int y = a.Y;
    const qint64 dx = std::llabs(qint64(b.X) - a.X);
    const qint64 dy = -std::llabs(qint64(b.Y) - a.Y);
    const int sx = a.X < b.X ? 1 : -1;
    const int sy = a.Y < b.Y ? 1 : -1;
    qint64 error = dx + dy;
    while (x != b.X || y != b.Y) {
        if constexpr (std::is_same_v<decltype(visit(x, y)), bool>) {
            if (!visit(x, y))
                return;
        } else {
            visit(x, y);
        }
        const qint64 doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            x += sx;
        }
        if (doubled <= dx) {
            error += dx;
            y += sy;
        }
    }
}

// The part of the line from a to b that lies in the area, for a walk that would otherwise
// visit pixels far outside the target: false when no part does. `before` and `total` are
// the pixel counts of the whole walk before the part and in all, so that a dash pattern
// keeps its phase. A line with both ends in the area is its own part.
bool LinePartIn(const QRect& area, TPoint a, TPoint b, TPoint& from, TPoint& to, qint64& before, qint64& total)
{
    total = std::max(std::llabs(qint64(b.X) - a.X), std::llabs(qint64(b.Y) - a.Y));
    before = 0;
    from = a;
    to = b;
    if (area.contains(a.X, a.Y) && area.contains(b.X, b.Y))
        return true;
    // Liang-Barsky clipping against the area, in double.
    const double dx = double(b.X) - a.X;
    const double dy = double(b.Y) - a.Y;
    double t0 = 0, t1 = 1;
    if (!ClipSegment(a.X, a.Y, dx, dy, area.left(), area.top(), area.right(), area.bottom(), t0, t1))
        return false;
    from = {int(std::lround(a.X + t0 * dx)), int(std::lround(a.Y + t0 * dy))};
    to = {int(std::lround(a.X + t1 * dx)), int(std::lround(a.Y + t1 * dy))};
    before = qint64(std::llround(t0 * double(total)));
    return true;
}

// The columns first..last that row dy of a wide pen's dot covers, as offsets from the pixel
// the dot is centred on; false when the row misses the dot. A pen of width w covers w pixels
// across, from w/2 before the line; the dot is square up to width 3 and round above.
bool PenDotRow(int width, qint64 dy, qint64& first, qint64& last)
{
    const qint64 low = -(width / 2);
    const qint64 high = width - width / 2 - 1;
    if (dy < low || dy > high)
        return false;
    first = low;
    last = high;
    if (width <= 3)
        return true;
    const double radius = width / 2.0;
    const double centre = width % 2 == 0 ? 0.0 : 0.5; // even widths centre on a pixel corner
    const double cy = double(dy) + 0.5 - centre;
    const double room = radius * radius + 0.25 - cy * cy;
    if (room < 0)
        return false;
    auto inside = [&](qint64 dx) {
        const double cx = double(dx) + 0.5 - centre;
        return cx * cx + cy * cy <= radius * radius + 0.25;
    };
    // The row's span solved directly, then settled pixel by pixel against the rule itself.
    const double reach = std::sqrt(room);
    first = std::clamp<qint64>(qint64(std::ceil(centre - 0.5 - reach)), low, high);
    last = std::clamp<qint64>(qint64(std::floor(centre - 0.5 + reach)), low, high);
    while (first > low && inside(first - 1))
        --first;
    while (first <= last && !inside(first))
        ++first;
    while (last < high && inside(last + 1))
        ++last;
    while (last >= first && !inside(last))
        --last;
    return first <= last;
}

// Draws the pen along the device points (open or closed), as one call: a style pattern runs
// on across the segments, and a wide pen's pixels are painted once.
void StrokePoints(TTarget& target, const std::vector<TPoint>& points, bool closed, bool includeLast)
{
    TDeviceContext* dc = target.Dc();
    const TGdiPen* pen = dc->State.Pen.Get();
    if (PenIsNull(pen) || points.empty() || !target.IsValid())
        return;
    const int rop2 = dc->State.Rop2;
    const quint32 color = PixelOf(pen->Color);
    std::vector<TPoint> path = points;
    if (closed && path.size() > 1)
        path.push_back(path.front());

    if (pen->Width <= 1) {
        const std::vector<int> runs = StyleRuns(pen->Style);
        const bool opaqueGaps = dc->State.BkMode == OPAQUE;
        const quint32 back = PixelOf(dc->State.BkColor);
        int total = 0;
        for (int run : runs)
            total += run;
        int step = 0;
        // The dash phase only matters modulo the pattern's length.
        const qint64 patternLength = total > 0 ? total : 1 << 30;
        auto plot = [&](int x, int y) {
            bool on = true;
            if (total > 0) {
                int position = step % total;
                for (size_t index = 0; index < runs.size(); ++index) {
                    if (position < runs[index]) {
                        on = index % 2 == 0;
                        break;
                    }
                    position -= runs[index];
                }
            }
            ++step;
            if (on)
                target.Plot(x, y, color, rop2);
            else if (opaqueGaps)
                target.Plot(x, y, back, rop2);
        };
        const QRect area = target.Bounds().adjusted(-2, -2, 2, 2);
        const TInk solid = SolidInk(pen->Color, rop2);
        for (size_t index = 0; index + 1 < path.size(); ++index) {
            const TPoint a = path[index];
            const TPoint b = path[index + 1];
            if (total == 0 && (a.X == b.X || a.Y == b.Y)) {
                // A solid level or upright segment is one run of pixels, b left out; each
                // pixel of a segment is visited once, so painting the run at once is the same.
                if (a.Y == b.Y && a.X != b.X)
                    target.FillBox(a.X < b.X ? a.X : qint64(b.X) + 1, a.Y, a.X < b.X ? qint64(b.X) - 1 : a.X, a.Y,
                                   solid);
                else if (a.X == b.X && a.Y != b.Y)
                    target.FillBox(a.X, a.Y < b.Y ? a.Y : qint64(b.Y) + 1, a.X, a.Y < b.Y ? qint64(b.Y) - 1 : a.Y,
                                   solid);
                continue;
            }
            if (area.contains(a.X, a.Y) && area.contains(b.X, b.Y)) {
                WalkLine(a, b, plot);
                continue;
            }
            // Only the part near the target is walked; the dash phase moves on as if the
            // whole line had been.
            TPoint from, to;
            qint64 before = 0, count = 0;
            const qint64 start = step;
            if (LinePartIn(area, a, b, from, to, before, count)) {
                step = int((start + before) % patternLength);
                WalkLine(from, to, plot);
            }
            step = int((start + count) % patternLength);
        }
        if (includeLast || path.size() == 1)
            plot(path.back().X, path.back().Y);
        return;
    }

    // Wide pens are solid and round: mark the pixels of the target that the dots cover, then
    // paint each once, row by row. Only the target's rows and columns are visited, so the
    // cost does not grow with the square of the width.
    const QRect bounds = target.Bounds();
    if (bounds.isEmpty())
        return;
    const int width = pen->Width;
    std::vector<char> covered(size_t(bounds.width()) * size_t(bounds.height()), 0);
    qint64 uncovered = qint64(bounds.width()) * bounds.height();
    // Returns false once every pixel of the target is covered: the rest of the walk adds nothing.
    auto stamp = [&](int x, int y) {
        if (uncovered == 0)
            return false;
        const qint64 top = std::max<qint64>(bounds.top(), qint64(y) - width / 2);
        const qint64 bottom = std::min<qint64>(bounds.bottom(), qint64(y) + (width - width / 2 - 1));
        for (qint64 row = top; row <= bottom; ++row) {
            qint64 first = 0, last = 0;
            if (!PenDotRow(width, row - y, first, last))
                continue;
            const qint64 from = std::max<qint64>(bounds.left(), x + first);
            const qint64 to = std::min<qint64>(bounds.right(), x + last);
            char* line = covered.data() + size_t(row - bounds.top()) * size_t(bounds.width());
            for (qint64 column = from; column <= to; ++column) {
                char& mark = line[column - bounds.left()];
                if (!mark) {
                    mark = 1;
                    --uncovered;
                }
            }
        }
        return true;
    };
    const int reach = int(std::min<qint64>(qint64(width) + 2, 1 << 29));
    const QRect area = bounds.adjusted(-reach, -reach, reach, reach);
    for (size_t index = 0; index + 1 < path.size(); ++index) {
        TPoint from, to;
        qint64 before = 0, count = 0;
        if (LinePartIn(area, path[index], path[index + 1], from, to, before, count))
            WalkLine(from, to, stamp);
    }
    if (area.contains(path.back().X, path.back().Y))
        stamp(path.back().X, path.back().Y); // the round cap
    for (int row = 0; row < bounds.height(); ++row) {
        const char* line = covered.data() + size_t(row) * size_t(bounds.width());
        for (int column = 0; column < bounds.width(); ++column)
            if (line[column])
                target.Plot(bounds.left() + column, bounds.top() + row, color, rop2);
    }
}

std::vector<TPoint> ToDevice(const TDeviceContext* dc, const TPoint* points, int count)
{
    std::vector<TPoint> result;
    result.reserve(size_t(std::max(count, 0)));
    for (int index = 0; index < count; ++index)
        result.push_back(dc->ToDevice(points[index]));
    return result;
}

// A shape's box in device pixels, right and bottom excluded, in 64 bits so that any int
// corners and origin fit.
struct TShapeBox {
    qint64 Left = 0;
    qint64 Top = 0;
    qint64 Right = 0;
    qint64 Bottom = 0;

    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
};

TShapeBox ShapeBoxOf(const QRect& box)
{
    return {box.left(), box.top(), qint64(box.left()) + box.width(), qint64(box.top()) + box.height()};
}

TShapeBox DeviceShapeBox(const TDeviceContext* dc, int left, int top, int right, int bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    const TPoint origin = dc->Origin();
    return {qint64(left) + origin.X, qint64(top) + origin.Y, qint64(right) + origin.X, qint64(bottom) + origin.Y};
}

// The pixels of one row of a shape, First..Last (empty when Last < First). Ellipses and
// rounded rectangles are convex: each row is one run.
struct TSpan {
    qint64 First = 0;
    qint64 Last = -1;
};

using TRowSpan = std::function<TSpan(qint64 y)>;

// Pixels whose centres lie in the ellipse inscribed in the box.
TRowSpan EllipseRows(const TShapeBox& box)
{
    const double cx = (double(box.Left) + double(box.Right)) / 2.0;
    const double cy = (double(box.Top) + double(box.Bottom)) / 2.0;
    const double rx = (double(box.Right) - double(box.Left)) / 2.0;
    const double ry = (double(box.Bottom) - double(box.Top)) / 2.0;
    return [=](qint64 y) {
        const double dy = (double(y) + 0.5 - cy) / ry;
        if (dy * dy > 1.0)
            return TSpan();
        const double half = rx * std::sqrt(1.0 - dy * dy);
        return TSpan{qint64(std::ceil(cx - half - 0.5)), qint64(std::floor(cx + half - 0.5))};
    };
}

// Pixels whose centres lie in the box with its corners rounded by quarter ellipses of the
// given size (clamped to the box).
TRowSpan RoundRectRows(const TShapeBox& box, int ellipseWidth, int ellipseHeight)
{
    const double ew = double(std::clamp<qint64>(std::llabs(ellipseWidth), 0, box.Right - box.Left)) / 2.0;
    const double eh = double(std::clamp<qint64>(std::llabs(ellipseHeight), 0, box.Bottom - box.Top)) / 2.0;
    const double left = double(box.Left);
    const double right = double(box.Right);
    const double top = double(box.Top);
    const double bottom = double(box.Bottom);
    return [=](qint64 y) {
        const double centreY = double(y) + 0.5;
        double inset = 0.0;
        if (ew > 0 && eh > 0) {
            double dy = 0.0;
            if (centreY < top + eh)
                dy = (top + eh - centreY) / eh;
            else if (centreY > bottom - eh)
                dy = (centreY - (bottom - eh)) / eh;
            if (dy >= 1.0)
                return TSpan();
            inset = ew - ew * std::sqrt(1.0 - dy * dy);
        }
        return TSpan{qint64(std::ceil(left + inset - 0.5)), qint64(std::floor(right - inset - 0.5))};
    };
}

// The rows of the box, limited to the rows of `within` when given.
void RowsOf(const TShapeBox& box, const QRect* within, qint64& first, qint64& last)
{
    first = box.Top;
    last = box.Bottom - 1;
    if (within) {
        first = std::max<qint64>(first, within->top());
        last = std::min<qint64>(last, within->bottom());
    }
}

// Adds one row's run, limited to the columns of `within` when given.
void AddRun(QRegion& mask, qint64 y, qint64 first, qint64 last, const QRect* within)
{
    if (within) {
        first = std::max<qint64>(first, within->left());
        last = std::min<qint64>(last, within->right());
    }
    if (last >= first)
        mask += QRect(int(first), int(y), int(last - first + 1), 1);
}

// The shape's mask; with `within`, only its rows and columns are computed, so a shape far
// larger than the target costs no more than one inside it.
QRegion SpanMask(const TShapeBox& box, const TRowSpan& rows, const QRect* within)
{
    QRegion mask;
    if (box.IsEmpty())
        return mask;
    qint64 first, last;
    RowsOf(box, within, first, last);
    for (qint64 y = first; y <= last; ++y) {
        const TSpan span = rows(y);
        AddRun(mask, y, span.First, span.Last, within);
    }
    return mask;
}

// The shape's mask less its rim of width pixels (width rounds of four-neighbour erosion): a
// pixel stays when every pixel within width four-neighbour steps lies in the shape. With one run per row,
// that is a bound from each row up to width away, so only the rows of `within` are visited
// whatever the shape's size.
QRegion ErodedSpanMask(const TShapeBox& box, const TRowSpan& rows, int width, const QRect* within)
{
    QRegion mask;
    if (box.IsEmpty())
        return mask;
    const qint64 reach = std::max(width, 0);
    qint64 first, last;
    RowsOf(box, within, first, last);
    for (qint64 y = first; y <= last; ++y) {
        qint64 low = std::numeric_limits<qint64>::min();
        qint64 high = std::numeric_limits<qint64>::max();
        bool stays = true;
        // The farthest rows first: they end the search soonest.
        for (qint64 distance = reach; distance >= 0 && stays; --distance) {
            const qint64 across = reach - distance;
            for (const qint64 row : {y - distance, y + distance}) {
                stays = row >= box.Top && row < box.Bottom;
                if (!stays)
                    break;
                const TSpan span = rows(row);
                low = std::max(low, span.First + across);
                high = std::min(high, span.Last - across);
                stays = low <= high;
                if (!stays)
                    break;
            }
        }
        if (stays)
            AddRun(mask, y, low, high, within);
    }
    return mask;
}

// Fills a closed shape with the brush and draws its rim in the pen, as GDI draws ellipses
// and rounded rectangles; rows(box) gives the shape's runs for a box.
void DrawShape(HDC dc, int left, int top, int right, int bottom, const std::function<TRowSpan(const TShapeBox&)>& rows)
{
    TTarget target(dc);
    const TGdiPen* pen = dc->State.Pen.Get();
    const TInk brush = BrushInk(dc, dc->State.Brush.Get(), dc->State.Rop2);
    TShapeBox box = DeviceShapeBox(dc, left, top, right, bottom);
    const QRect* within = &target.Bounds();
    if (PenIsNull(pen)) {
        box.Right -= 1;
        box.Bottom -= 1;
        target.Fill(SpanMask(box, rows(box), within), brush);
        return;
    }
    const TRowSpan shapeRows = rows(box);
    const QRegion shape = SpanMask(box, shapeRows, within);
    const QRegion inside = ErodedSpanMask(box, shapeRows, pen->Width, within);
    target.Fill(inside, brush);
    target.Fill(shape - inside, SolidInk(pen->Color, dc->State.Rop2));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Shape masks
// ---------------------------------------------------------------------------------------

QRegion EllipseMask(const QRect& box)
{
    const TShapeBox shape = ShapeBoxOf(box);
    return SpanMask(shape, EllipseRows(shape), nullptr);
}

QRegion RoundRectMask(const QRect& box, int ellipseWidth, int ellipseHeight)
{
    const TShapeBox shape = ShapeBoxOf(box);
    return SpanMask(shape, RoundRectRows(shape, ellipseWidth, ellipseHeight), nullptr);
}

QRegion PolygonMask(const std::vector<std::vector<TPoint>>& polygons, int fillMode, const QRect* within)
{
    QRegion mask;
    int top = INT_MAX;
    int bottom = INT_MIN;
    for (const auto& polygon : polygons)
        for (const TPoint& point : polygon) {
            top = std::min(top, point.Y);
            bottom = std::max(bottom, point.Y);
        }
    // Only the rows that can be painted are scanned: a polygon reaching far outside the
    // target costs no more than one inside it.
    if (within) {
        top = std::max(top, within->top());
        bottom = std::min(bottom, within->bottom() + 1);
    }
    if (top > bottom)
        return mask;
    struct TCrossing {
        double X;
        int Direction;
    };
    std::vector<TCrossing> crossings;
    for (int y = top; y < bottom; ++y) {
        const double scan = y + 0.5;
        crossings.clear();
        for (const auto& polygon : polygons) {
            const size_t count = polygon.size();
            for (size_t index = 0; index < count && count > 1; ++index) {
                const TPoint a = polygon[index];
                const TPoint b = polygon[(index + 1) % count];
                if (a.Y == b.Y)
                    continue;
                const bool down = a.Y < b.Y;
                const double y0 = down ? a.Y : b.Y;
                const double y1 = down ? b.Y : a.Y;
                if (scan < y0 || scan >= y1)
                    continue;
                // In doubles: points far out (a hostile picture) differ by more than an int holds.
                const double x = a.X + (scan - a.Y) * (double(b.X) - a.X) / (double(b.Y) - a.Y);
                crossings.push_back({x, down ? 1 : -1});
            }
        }
        std::sort(crossings.begin(), crossings.end(), [](const TCrossing& p, const TCrossing& q) { return p.X < q.X; });
        int winding = 0;
        for (size_t index = 0; index + 1 < crossings.size(); ++index) {
            winding += crossings[index].Direction;
            const bool inside = fillMode == WINDING ? winding != 0 : index % 2 == 0;
            if (!inside)
                continue;
            // Pixels whose centres lie in [x0, x1).
            double x0 = crossings[index].X;
            double x1 = crossings[index + 1].X;
            if (within) {
                x0 = std::max(x0, double(within->left()));
                x1 = std::min(x1, double(within->right()) + 1);
            }
            const int first = int(std::ceil(x0 - 0.5));
            const int last = int(std::ceil(x1 - 0.5)) - 1;
            if (last >= first)
                mask += QRect(first, y, last - first + 1, 1);
        }
    }
    return mask;
}

// ---------------------------------------------------------------------------------------
// Lines and shapes
// ---------------------------------------------------------------------------------------

namespace {

TDeviceContext* LiveDC(HDC dc)
{
    return IsLiveDeviceContext(dc) ? dc : nullptr;
}

// Adds a line to the open path instead of drawing it.
bool RecordInPath(HDC dc, TPoint from, TPoint to)
{
    if (!dc->PathOpen)
        return false;
    const TPoint start = dc->ToDevice(from);
    if (dc->Path.empty() || dc->Path.back().Closed || dc->Path.back().Points.empty()
        || !(dc->Path.back().Points.back() == start))
        dc->Path.push_back({{start}, false});
    dc->Path.back().Points.push_back(dc->ToDevice(to));
    return true;
}

} // namespace

BOOL LineTo(HDC dc, int x, int y)
{
    if (!LiveDC(dc))
        return 0;
    const TPoint from = dc->State.PenPos;
    dc->State.PenPos = {x, y};
    if (RecordInPath(dc, from, {x, y}))
        return 1;
    TTarget target(dc);
    StrokePoints(target, {dc->ToDevice(from), dc->ToDevice({x, y})}, false, false);
    return 1;
}

BOOL Polyline(HDC dc, const TPoint* points, int count)
{
    if (!LiveDC(dc) || !points || count < 2)
        return 0;
    if (dc->PathOpen) {
        const TPoint saved = dc->State.PenPos;
        dc->Path.push_back({{dc->ToDevice(points[0])}, false});
        for (int index = 1; index < count; ++index)
            dc->Path.back().Points.push_back(dc->ToDevice(points[index]));
        dc->State.PenPos = saved;
        return 1;
    }
    TTarget target(dc);
    StrokePoints(target, ToDevice(dc, points, count), false, false);
    return 1;
}

BOOL Polygon(HDC dc, const TPoint* points, int count)
{
    if (!LiveDC(dc) || !points || count < 2)
        return 0;
    std::vector<TPoint> device = ToDevice(dc, points, count);
    if (dc->PathOpen) {
        dc->Path.push_back({device, true});
        return 1;
    }
    TTarget target(dc);
    target.Fill(PolygonMask({device}, dc->State.PolyFillMode, &target.Bounds()), BrushInk(dc, dc->State.Brush.Get(), dc->State.Rop2));
    StrokePoints(target, device, true, false);
    return 1;
}

BOOL PolyPolygon(HDC dc, const TPoint* points, const int* counts, int polygonCount)
{
    if (!LiveDC(dc) || !points || !counts || polygonCount < 1)
        return 0;
    std::vector<std::vector<TPoint>> polygons;
    int offset = 0;
    for (int index = 0; index < polygonCount; ++index) {
        if (counts[index] < 2)
            return 0;
        polygons.push_back(ToDevice(dc, points + offset, counts[index]));
        offset += counts[index];
    }
    TTarget target(dc);
    target.Fill(PolygonMask(polygons, dc->State.PolyFillMode, &target.Bounds()), BrushInk(dc, dc->State.Brush.Get(), dc->State.Rop2));
    for (const auto& polygon : polygons)
        StrokePoints(target, polygon, true, false);
    return 1;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    if (!LiveDC(dc))
        return 0;
    TTarget target(dc);
    const TGdiPen* pen = dc->State.Pen.Get();
    const TInk brush = BrushInk(dc, dc->State.Brush.Get(), dc->State.Rop2);
    const QRect box = dc->ToDevice(left, top, right, bottom);
    if (PenIsNull(pen)) {
        target.Fill(QRegion(box.adjusted(0, 0, -1, -1)), brush);
        return 1;
    }
    const int l = box.left();
    const int t = box.top();
    const int r = box.left() + box.width();
    const int b = box.top() + box.height();
    const int w = pen->Width;
    if (w <= 1) {
        target.Fill(QRegion(QRect(l + 1, t + 1, r - l - 2, b - t - 2)), brush);
        if (r - l >= 1 && b - t >= 1)
            StrokePoints(target, {{l, t}, {r - 1, t}, {r - 1, b - 1}, {l, b - 1}}, true, r - l == 1 || b - t == 1);
        return 1;
    }
    // The band's outer and inner edges in 64 bits, the pen being as wide as the int range at
    // most, each box cut to the plane; none where its edges cross (the band fills it).
    auto bandBox = [](qint64 left, qint64 top, qint64 right, qint64 bottom) {
        return left < right && top < bottom ? PlaneRect(left, top, right, bottom) : QRect();
    };
    QRect outer;
    QRect inner;
    if (pen->Style == PS_INSIDEFRAME) {
        outer = bandBox(l, t, r, b);
        inner = bandBox(qint64(l) + w, qint64(t) + w, qint64(r) - w, qint64(b) - w);
    } else {
        const qint64 before = w / 2; // the band starts w/2 before the one-pixel outline
        outer = bandBox(l - before, t - before, r - 1 - before + w, b - 1 - before + w);
        inner = bandBox(l - before + w, t - before + w, r - 1 - before, b - 1 - before);
    }
    const QRegion innerRegion = inner.isValid() ? QRegion(inner) : QRegion();
    target.Fill(innerRegion, brush);
    target.Fill(QRegion(outer) - innerRegion, SolidInk(pen->Color, dc->State.Rop2));
    return 1;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    if (!LiveDC(dc))
        return 0;
    DrawShape(dc, left, top, right, bottom,
              [&](const TShapeBox& box) { return RoundRectRows(box, ellipseWidth, ellipseHeight); });
    return 1;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom)
{
    if (!LiveDC(dc))
        return 0;
    DrawShape(dc, left, top, right, bottom, [](const TShapeBox& box) { return EllipseRows(box); });
    return 1;
}

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    if (!LiveDC(dc))
        return 0;
    const TGdiPen* pen = dc->State.Pen.Get();
    if (PenIsNull(pen))
        return 1;
    TTarget target(dc);
    const TShapeBox box = DeviceShapeBox(dc, left, top, right, bottom);
    const TRowSpan rows = EllipseRows(box);
    const QRegion rim = SpanMask(box, rows, &target.Bounds()) - ErodedSpanMask(box, rows, pen->Width, &target.Bounds());
    const TPoint origin = dc->Origin();
    const double cx = (double(box.Left) + double(box.Right)) / 2.0;
    const double cy = (double(box.Top) + double(box.Bottom)) / 2.0;
    // Angles grow counter-clockwise on the screen (y up), as GDI's default arc direction.
    auto angleOf = [&](double x, double y) {
        const double angle = std::atan2(cy - y, x - cx);
        return angle < 0 ? angle + 2 * M_PI : angle;
    };
    const double start = angleOf(double(xStart) + origin.X, double(yStart) + origin.Y);
    double sweep = angleOf(double(xEnd) + origin.X, double(yEnd) + origin.Y) - start;
    if (sweep <= 0)
        sweep += 2 * M_PI;
    QRegion arc;
    for (const QRect& rect : rim)
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) {
                double offset = angleOf(x + 0.5, y + 0.5) - start;
                if (offset < 0)
                    offset += 2 * M_PI;
                if (offset <= sweep)
                    arc += QRect(x, y, 1, 1);
            }
    target.Fill(arc, SolidInk(pen->Color, dc->State.Rop2));
    return 1;
}

int FillRect(HDC dc, const TRect& rect, HBRUSH brush)
{
    if (LiveObjectKindWithDC(dc, brush) != OBJ_BRUSH)
        return 0;
    // As one box: no region is made for the one rectangle.
    const QRect box = dc->ToDevice(rect.Left, rect.Top, rect.Right, rect.Bottom);
    if (box.isEmpty())
        return 1;
    TTarget target(dc);
    // A live brush, as just checked.
    target.FillBox(box.left(), box.top(), box.right(), box.bottom(),
                   BrushInk(dc, static_cast<const TGdiBrush*>(brush), R2_COPYPEN));
    return 1;
}

int FrameRect(HDC dc, const TRect& rect, HBRUSH brush)
{
    if (!LiveDC(dc) || !IsLiveGdiObject(brush, OBJ_BRUSH))
        return 0;
    if (IsRectEmpty(rect))
        return 1;
    const QRect box = dc->ToDevice(rect.Left, rect.Top, rect.Right, rect.Bottom);
    TTarget target(dc);
    target.Fill(QRegion(box) - QRegion(box.adjusted(1, 1, -1, -1)), BrushInk(dc, AsBrush(brush), R2_COPYPEN));
    return 1;
}

BOOL InvertRect(HDC dc, const TRect& rect)
{
    if (!LiveDC(dc))
        return 0;
    TTarget target(dc);
    target.Fill(QRegion(dc->ToDevice(rect.Left, rect.Top, rect.Right, rect.Bottom)), SolidInk(0, R2_NOT));
    return 1;
}

BOOL DrawFocusRect(HDC dc, const TRect& rect)
{
    if (!LiveDC(dc))
        return 0;
    if (IsRectEmpty(rect))
        return 1;
    const QRect box = dc->ToDevice(rect.Left, rect.Top, rect.Right, rect.Bottom);
    const QRegion frame = QRegion(box) - QRegion(box.adjusted(1, 1, -1, -1));
    TTarget target(dc);
    for (const QRect& part : frame & target.Visible())
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x)
                if (((x + y) & 1) == 0)
                    target.Plot(x, y, PixelOf(RGB(255, 255, 255)), R2_XORPEN);
    return 1;
}

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush)
{
    if (!LiveDC(dc) || !IsLiveGdiObject(region, OBJ_REGION) || !IsLiveGdiObject(brush, OBJ_BRUSH))
        return 0;
    const TPoint origin = dc->Origin();
    TTarget target(dc);
    target.Fill(AsRegion(region)->Region.translated(origin.X, origin.Y), BrushInk(dc, AsBrush(brush), R2_COPYPEN));
    return 1;
}

BOOL PaintRgn(HDC dc, HRGN region)
{
    if (!LiveDC(dc))
        return 0;
    return FillRgn(dc, region, dc->State.Brush.Get());
}

BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height)
{
    if (!LiveDC(dc) || !IsLiveGdiObject(region, OBJ_REGION) || !IsLiveGdiObject(brush, OBJ_BRUSH))
        return 0;
    const TPoint origin = dc->Origin();
    const QRegion shape = AsRegion(region)->Region.translated(origin.X, origin.Y);
    QRegion inside = shape;
    for (int step = 0; step < std::max(width, 1); ++step)
        inside = inside & inside.translated(1, 0) & inside.translated(-1, 0);
    for (int step = 0; step < std::max(height, 1); ++step)
        inside = inside & inside.translated(0, 1) & inside.translated(0, -1);
    TTarget target(dc);
    target.Fill(shape - inside, BrushInk(dc, AsBrush(brush), R2_COPYPEN));
    return 1;
}

BOOL InvertRgn(HDC dc, HRGN region)
{
    if (!LiveDC(dc) || !IsLiveGdiObject(region, OBJ_REGION))
        return 0;
    const TPoint origin = dc->Origin();
    TTarget target(dc);
    target.Fill(AsRegion(region)->Region.translated(origin.X, origin.Y), SolidInk(0, R2_NOT));
    return 1;
}

// ---------------------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------------------

BOOL BeginPath(HDC dc)
{
    if (!LiveDC(dc))
        return 0;
    dc->Path.clear();
    dc->PathOpen = true;
    dc->PathReady = false;
    return 1;
}

BOOL EndPath(HDC dc)
{
    if (!LiveDC(dc) || !dc->PathOpen)
        return 0;
    dc->PathOpen = false;
    dc->PathReady = true;
    return 1;
}

BOOL AbortPath(HDC dc)
{
    if (!LiveDC(dc))
        return 0;
    dc->Path.clear();
    dc->PathOpen = false;
    dc->PathReady = false;
    return 1;
}

BOOL CloseFigure(HDC dc)
{
    if (!LiveDC(dc) || !dc->PathOpen)
        return 0;
    if (!dc->Path.empty())
        dc->Path.back().Closed = true;
    return 1;
}

namespace {

BOOL PathOperation(HDC dc, bool fill, bool stroke)
{
    if (!LiveDC(dc) || !dc->PathReady)
        return 0;
    TTarget target(dc);
    if (fill) {
        std::vector<std::vector<TPoint>> polygons;
        for (const TPathFigure& figure : dc->Path)
            polygons.push_back(figure.Points);
        target.Fill(PolygonMask(polygons, dc->State.PolyFillMode, &target.Bounds()), BrushInk(dc, dc->State.Brush.Get(), dc->State.Rop2));
    }
    if (stroke)
        for (const TPathFigure& figure : dc->Path)
            StrokePoints(target, figure.Points, figure.Closed, !figure.Closed);
    dc->Path.clear();
    dc->PathReady = false;
    return 1;
}

} // namespace

BOOL StrokePath(HDC dc)
{
    return PathOperation(dc, false, true);
}

BOOL FillPath(HDC dc)
{
    return PathOperation(dc, true, false);
}

BOOL StrokeAndFillPath(HDC dc)
{
    return PathOperation(dc, true, true);
}

// ---------------------------------------------------------------------------------------
// Pixels
// ---------------------------------------------------------------------------------------

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    if (!LiveDC(dc))
        return CLR_INVALID;
    TTarget target(dc);
    const TPoint device = dc->ToDevice({x, y});
    if (!target.IsValid() || !target.IsVisible(device.X, device.Y))
        return CLR_INVALID;
    target.At(device.X, device.Y) = PixelOf(color);
    return color & 0xFFFFFF;
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF color)
{
    return SetPixel(dc, x, y, color) != CLR_INVALID ? 1 : 0;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    if (!LiveDC(dc))
        return CLR_INVALID;
    TTarget target(dc);
    const TPoint device = dc->ToDevice({x, y});
    if (!target.IsValid() || !target.IsVisible(device.X, device.Y))
        return CLR_INVALID;
    return ColorOfPixel(target.At(device.X, device.Y));
}

// ---------------------------------------------------------------------------------------
// Edges and gradients
// ---------------------------------------------------------------------------------------

BOOL DrawEdge(HDC dc, TRect& rect, UINT edge, UINT flags)
{
    if (!LiveDC(dc))
        return 0;
    struct TBorder {
        int TopLeft;
        int BottomRight;
    };
    std::vector<TBorder> borders;
    if (flags & BF_MONO) {
        if (edge & BDR_OUTER)
            borders.push_back({COLOR_WINDOWFRAME, COLOR_WINDOWFRAME});
        if (edge & BDR_INNER)
            borders.push_back({COLOR_WINDOW, COLOR_WINDOW});
    } else if (flags & BF_FLAT) {
        if (edge & BDR_OUTER)
            borders.push_back({COLOR_BTNSHADOW, COLOR_BTNSHADOW});
        if (edge & BDR_INNER)
            borders.push_back({COLOR_BTNFACE, COLOR_BTNFACE});
    } else {
        if (edge & BDR_RAISEDOUTER)
            borders.push_back({COLOR_3DLIGHT, COLOR_3DDKSHADOW});
        else if (edge & BDR_SUNKENOUTER)
            borders.push_back({COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT});
        if (edge & BDR_RAISEDINNER)
            borders.push_back({COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW});
        else if (edge & BDR_SUNKENINNER)
            borders.push_back({COLOR_3DDKSHADOW, COLOR_3DLIGHT});
    }
    TRect area = rect;
    TTarget target(dc);
    for (const TBorder& border : borders) {
        if (IsRectEmpty(area))
            break;
        const QRect box = dc->ToDevice(area.Left, area.Top, area.Right, area.Bottom);
        const int l = box.left();
        const int t = box.top();
        const int r = box.left() + box.width();
        const int b = box.top() + box.height();
        const TInk topLeft = SolidInk(GetSysColor(border.TopLeft), R2_COPYPEN);
        const TInk bottomRight = SolidInk(GetSysColor(border.BottomRight), R2_COPYPEN);
        // The top-left colour stops one pixel short of the far corners, which are the
        // bottom-right colour's.
        if (flags & BF_TOP)
            target.Fill(QRegion(l, t, r - l - 1, 1), topLeft);
        if (flags & BF_LEFT)
            target.Fill(QRegion(l, t, 1, b - t - 1), topLeft);
        if (flags & BF_BOTTOM)
            target.Fill(QRegion(l, b - 1, r - l, 1), bottomRight);
        if (flags & BF_RIGHT)
            target.Fill(QRegion(r - 1, t, 1, b - t), bottomRight);
        if (flags & BF_LEFT)
            ++area.Left;
        if (flags & BF_TOP)
            ++area.Top;
        if (flags & BF_RIGHT)
            --area.Right;
        if (flags & BF_BOTTOM)
            --area.Bottom;
    }
    if ((flags & BF_MIDDLE) && !IsRectEmpty(area))
        target.Fill(QRegion(dc->ToDevice(area.Left, area.Top, area.Right, area.Bottom)),
                    SolidInk(GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE), R2_COPYPEN));
    if (flags & BF_ADJUST)
        rect = area;
    return 1;
}

BOOL GradientFill(HDC dc, const TRIVERTEX* vertices, unsigned vertexCount, const void* mesh, unsigned meshCount,
                  unsigned mode)
{
    if (!LiveDC(dc) || !vertices || !mesh)
        return 0;
    TTarget target(dc);
    if (!target.IsValid())
        return 0;
    const TPoint origin = dc->Origin();
    auto channel = [](int from, int to, qint64 step, qint64 steps) {
        return int((from + (qint64(to) - from) * step / std::max<qint64>(steps, 1)) >> 8);
    };
    auto plot = [&](int x, int y, int red, int green, int blue) {
        if (target.IsVisible(x, y))
            target.At(x, y) = OpaqueAlpha | (quint32(red & 0xFF) << 16) | (quint32(green & 0xFF) << 8) | quint32(blue & 0xFF);
    };
    if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V) {
        const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
        for (unsigned index = 0; index < meshCount; ++index) {
            if (rects[index].UpperLeft >= vertexCount || rects[index].LowerRight >= vertexCount)
                return 0;
            TRIVERTEX a = vertices[rects[index].UpperLeft];
            TRIVERTEX b = vertices[rects[index].LowerRight];
            const bool horizontal = mode == GRADIENT_FILL_RECT_H;
            if ((horizontal && a.x > b.x) || (!horizontal && a.y > b.y))
                std::swap(a, b);
            const qint64 left = qint64(std::min(a.x, b.x)) + origin.X;
            const qint64 right = qint64(std::max(a.x, b.x)) + origin.X;
            const qint64 top = qint64(std::min(a.y, b.y)) + origin.Y;
            const qint64 bottom = qint64(std::max(a.y, b.y)) + origin.Y;
            const qint64 steps = horizontal ? right - left : bottom - top;
            // Only the pixels of the target are visited, however large the rectangle.
            const QRect& bounds = target.Bounds();
            for (qint64 y = std::max<qint64>(top, bounds.top()); y < std::min<qint64>(bottom, qint64(bounds.bottom()) + 1); ++y)
                for (qint64 x = std::max<qint64>(left, bounds.left()); x < std::min<qint64>(right, qint64(bounds.right()) + 1); ++x) {
                    const qint64 step = horizontal ? x - left : y - top;
                    plot(int(x), int(y), channel(a.Red, b.Red, step, steps), channel(a.Green, b.Green, step, steps),
                         channel(a.Blue, b.Blue, step, steps));
                }
        }
        return 1;
    }
    if (mode == GRADIENT_FILL_TRIANGLE) {
        const auto* triangles = static_cast<const GRADIENT_TRIANGLE*>(mesh);
        for (unsigned index = 0; index < meshCount; ++index) {
            const unsigned ids[3] = {triangles[index].Vertex1, triangles[index].Vertex2, triangles[index].Vertex3};
            if (ids[0] >= vertexCount || ids[1] >= vertexCount || ids[2] >= vertexCount)
                return 0;
            const TRIVERTEX& p = vertices[ids[0]];
            const TRIVERTEX& q = vertices[ids[1]];
            const TRIVERTEX& r = vertices[ids[2]];
            const std::vector<TPoint> corners = {dc->ToDevice({p.x, p.y}), dc->ToDevice({q.x, q.y}),
                                                 dc->ToDevice({r.x, r.y})};
            // In doubles: corners far apart differ by more than an int holds.
            const double pqx = double(q.x) - p.x, pqy = double(q.y) - p.y;
            const double prx = double(r.x) - p.x, pry = double(r.y) - p.y;
            const double area = pqx * pry - prx * pqy;
            if (area == 0)
                continue;
            for (const QRect& span : PolygonMask({corners}, ALTERNATE, &target.Bounds()))
                for (int y = span.top(); y <= span.bottom(); ++y)
                    for (int x = span.left(); x <= span.right(); ++x) {
                        const double px = x + 0.5 - double(origin.X) - p.x;
                        const double py = y + 0.5 - double(origin.Y) - p.y;
                        const double wq = (px * pry - prx * py) / area;
                        const double wr = (pqx * py - px * pqy) / area;
                        const double wp = 1.0 - wq - wr;
                        auto mix = [&](int a, int b, int c) {
                            return std::clamp(int(std::lround(wp * a + wq * b + wr * c)) >> 8, 0, 255);
                        };
                        plot(x, y, mix(p.Red, q.Red, r.Red), mix(p.Green, q.Green, r.Green), mix(p.Blue, q.Blue, r.Blue));
                    }
        }
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Block transfers
// ---------------------------------------------------------------------------------------

namespace {

bool RopUsesSource(DWORD rop)
{
    return rop != PATCOPY && rop != PATINVERT && rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS;
}

// The colour of a raster operation on source, destination and pattern (RGB bits).
quint32 RopResult(DWORD rop, quint32 s, quint32 d, quint32 p)
{
    switch (rop) {
    case SRCPAINT: return s | d;
    case SRCAND: return s & d;
    case SRCINVERT: return s ^ d;
    case SRCERASE: return s & ~d;
    case NOTSRCCOPY: return ~s;
    case NOTSRCERASE: return ~(s | d);
    case MERGECOPY: return p & s;
    case MERGEPAINT: return ~s | d;
    case PATCOPY: return p;
    case PATPAINT: return p | ~s | d;
    case PATINVERT: return p ^ d;
    case DSTINVERT: return ~d;
    case BLACKNESS: return 0;
    case WHITENESS: return 0xFFFFFF;
    case SRCCOPY:
    default: return s;
    }
}

// A block transfer's rectangles in device pixels, in 64 bits: a rectangle may reach past the
// int range, and only the part of it on the target is visited.
struct TBlit {
    qint64 Left = 0; // destination
    qint64 Top = 0;
    qint64 Width = 0;
    qint64 Height = 0;
    qint64 SourceLeft = 0; // in the source DC's device pixels
    qint64 SourceTop = 0;
    qint64 SourceWidth = 0;
    qint64 SourceHeight = 0;
    bool MirrorX = false;
    bool MirrorY = false;
};

// Normalises a (possibly mirrored) destination and source rectangle pair.
TBlit MakeBlit(HDC destination, qint64 x, qint64 y, qint64 width, qint64 height, HDC source, qint64 sourceX,
               qint64 sourceY, qint64 sourceWidth, qint64 sourceHeight)
{
    TBlit blit;
    if (width < 0) {
        x += width;
        width = -width;
        blit.MirrorX = !blit.MirrorX;
    }
    if (height < 0) {
        y += height;
        height = -height;
        blit.MirrorY = !blit.MirrorY;
    }
    if (sourceWidth < 0) {
        sourceX += sourceWidth;
        sourceWidth = -sourceWidth;
        blit.MirrorX = !blit.MirrorX;
    }
    if (sourceHeight < 0) {
        sourceY += sourceHeight;
        sourceHeight = -sourceHeight;
        blit.MirrorY = !blit.MirrorY;
    }
    const TPoint to = destination->Origin();
    blit.Left = x + to.X;
    blit.Top = y + to.Y;
    blit.Width = width;
    blit.Height = height;
    if (source) {
        const TPoint from = source->Origin();
        blit.SourceLeft = sourceX + from.X;
        blit.SourceTop = sourceY + from.Y;
        blit.SourceWidth = sourceWidth;
        blit.SourceHeight = sourceHeight;
    }
    return blit;
}

// The source offset of destination offset `at` of a stretched transfer: the source pixel
// nearest the destination pixel's centre, (2 at + 1) source / (2 destination).
qint64 StretchedOffset(qint64 at, qint64 source, qint64 destination)
{
    return qint64((__int128(at) * 2 + 1) * source / (__int128(destination) * 2));
}

// Runs visit(destinationPixel, sourcePixelOrNull) for every visible destination pixel, with
// the nearest source pixel of a stretched transfer. When source and destination share their
// pixels, the source is read from a snapshot.
template <class Visit>
bool Transfer(HDC destination, HDC source, const TBlit& blit, Visit&& visit)
{
    TTarget target(destination);
    if (!target.IsValid())
        return false;
    const QImage* sourceImage = source ? source->Image() : nullptr;
    if (source && (!sourceImage || sourceImage->isNull()))
        return false;
    const QRect sourceArea = source ? PlaneRect(blit.SourceLeft, blit.SourceTop, blit.SourceLeft + blit.SourceWidth,
                                                blit.SourceTop + blit.SourceHeight)
                                          .intersected(sourceImage->rect())
                                    : QRect();
    QImage snapshot;
    if (sourceImage && sourceImage == destination->Image())
        snapshot = sourceImage->copy(sourceArea);
    const QRegion area = QRegion(PlaneRect(blit.Left, blit.Top, blit.Left + blit.Width, blit.Top + blit.Height))
        & target.Visible();
    const qint64 dw = blit.Width;
    const qint64 dh = blit.Height;
    const qint64 sw = blit.SourceWidth;
    const qint64 sh = blit.SourceHeight;
    // Unstretched, the nearest source pixel is the one at the same offset (the rule below
    // gives (2k + 1) / 2 = k), found without a division per pixel.
    const bool sameWidth = sw == dw, sameHeight = sh == dh;
    const int sourceWidth = sourceImage ? sourceImage->width() : 0;
    const int sourceHeight = sourceImage ? sourceImage->height() : 0;
    for (const QRect& rect : area)
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            qint64 sy = 0;
            // The source row, read once for the whole destination row.
            const quint32* sourceRow = nullptr;
            if (source) {
                qint64 offset = sameHeight ? y - blit.Top : StretchedOffset(y - blit.Top, sh, dh);
                if (blit.MirrorY)
                    offset = sh - 1 - offset;
                sy = blit.SourceTop + offset;
                if (sy < 0 || sy >= sourceHeight)
                    continue;
                if (snapshot.isNull())
                    sourceRow = reinterpret_cast<const quint32*>(sourceImage->constScanLine(int(sy)));
            }
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const quint32* from = nullptr;
                if (source) {
                    qint64 offset = sameWidth ? x - blit.Left : StretchedOffset(x - blit.Left, sw, dw);
                    if (blit.MirrorX)
                        offset = sw - 1 - offset;
                    const qint64 sx = blit.SourceLeft + offset;
                    if (sx < 0 || sx >= sourceWidth)
                        continue;
                    if (sourceRow) {
                        from = sourceRow + sx;
                    } else {
                        const QPoint at = QPoint(int(sx), int(sy)) - sourceArea.topLeft();
                        from = reinterpret_cast<const quint32*>(snapshot.constScanLine(at.y())) + at.x();
                    }
                }
                visit(target.At(x, y), from, x, y);
            }
        }
    return true;
}

BOOL StretchWithRop(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, DWORD rop)
{
    if (!LiveDC(destination))
        return 0;
    const bool usesSource = RopUsesSource(rop);
    if (usesSource && !LiveDC(source))
        return 0;
    if (width == 0 || height == 0 || (usesSource && (sourceWidth == 0 || sourceHeight == 0)))
        return 1;
    const TBlit blit = MakeBlit(destination, x, y, width, height, usesSource ? source : nullptr, sourceX, sourceY,
                                sourceWidth, sourceHeight);
    const TInk pattern = BrushInk(destination, destination->State.Brush.Get(), R2_COPYPEN);
    const bool ok = Transfer(destination, usesSource ? source : nullptr, blit, [&](quint32& pixel, const quint32* from, int px, int py) {
        if (rop == SRCCOPY) {
            pixel = *from;
            return;
        }
        quint32 patternColor = 0;
        if ((rop == PATCOPY || rop == PATINVERT || rop == MERGECOPY || rop == PATPAINT) && !pattern.At(px, py, patternColor))
            return;
        pixel = OpaqueAlpha | (RopResult(rop, from ? *from : 0, pixel, patternColor) & 0xFFFFFF);
    });
    return ok ? 1 : 0;
}

} // namespace

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
    return StretchWithRop(destination, x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop)
{
    return StretchWithRop(destination, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, rop);
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    if (RopUsesSource(rop))
        return 0;
    return StretchWithRop(dc, x, y, width, height, nullptr, 0, 0, 0, 0, rop);
}

BOOL AlphaBlend(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, BLENDFUNCTION blend)
{
    if (!LiveDC(destination) || !LiveDC(source) || width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0)
        return 0;
    if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0)
        return 1;
    const TBlit blit = MakeBlit(destination, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight);
    const quint32 constant = blend.SourceConstantAlpha;
    const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    const bool ok = Transfer(destination, source, blit, [&](quint32& pixel, const quint32* from, int, int) {
        quint32 s = *from;
        if (!perPixel)
            s |= OpaqueAlpha;
        // At full constant alpha a clear source pixel leaves the destination as it is and an
        // opaque one replaces it (what the sums below give for them).
        if (constant == 255) {
            if (s == 0)
                return;
            if ((s >> 24) == 255) {
                pixel = s;
                return;
            }
        }
        // Each channel: the source's times constant / 255 plus the destination's times
        // (255 - the scaled source alpha) / 255, each rounded, the sum held at 255.
        const quint32 scaled = constant == 255 ? s : PixelMath::MulUn8x4(s, constant);
        pixel = PixelMath::AddUn8x4(scaled, PixelMath::MulUn8x4(pixel, 255 - (scaled >> 24)));
    });
    return ok ? 1 : 0;
}

BOOL TransparentBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, UINT transparentColor)
{
    if (!LiveDC(destination) || !LiveDC(source) || width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0)
        return 0;
    if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0)
        return 1;
    const TBlit blit = MakeBlit(destination, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight);
    const quint32 key = PixelOf(transparentColor) & 0xFFFFFF;
    const bool ok = Transfer(destination, source, blit, [&](quint32& pixel, const quint32* from, int, int) {
        if ((*from & 0xFFFFFF) != key)
            pixel = *from;
    });
    return ok ? 1 : 0;
}
