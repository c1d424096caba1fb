#pragma once
// The parts of segments, outlines and polygons that lie within a box, for the drawing
// contexts' clipping of shapes placed far away.

#include <algorithm>
#include <utility>
#include <vector>

// The part of the segment from (x, y) along (dx, dy) within the box left..right, top..bottom
// (Liang-Barsky), as parameters t0 <= t1 along it; false when no part is.
inline bool ClipSegment(double x, double y, double dx, double dy, double left, double top, double right,
                        double bottom, double& t0, double& t1)
{
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x - left, right - x, y - top, bottom - y};
    t0 = 0;
    t1 = 1;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    return t0 <= t1;
}

struct ClipPoint {
    double X = 0;
    double Y = 0;
};

struct ClipBox {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
};

// A run of lines through points, closed back to its first point or open.
struct ClipFigure {
    std::vector<ClipPoint> Points;
    bool Closed = false;
};

// A closed polygon cut to box (Sutherland-Hodgman): inside the box it covers what the
// polygon covers, under either fill rule.
inline std::vector<ClipPoint> CutPolygon(std::vector<ClipPoint> polygon, const ClipBox& box)
{
    auto cutBy = [&](auto inside, auto crossing) {
        std::vector<ClipPoint> result;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const ClipPoint from = polygon[(i + polygon.size() - 1) % polygon.size()];
            const ClipPoint to = polygon[i];
            const bool fromIn = inside(from), toIn = inside(to);
            if (toIn) {
                if (!fromIn)
                    result.push_back(crossing(from, to));
                result.push_back(to);
            } else if (fromIn) {
                result.push_back(crossing(from, to));
            }
        }
        polygon.swap(result);
    };
    auto atX = [](double x) {
        return [x](ClipPoint a, ClipPoint b) { return ClipPoint{x, a.Y + (b.Y - a.Y) * (x - a.X) / (b.X - a.X)}; };
    };
    auto atY = [](double y) {
        return [y](ClipPoint a, ClipPoint b) { return ClipPoint{a.X + (b.X - a.X) * (y - a.Y) / (b.Y - a.Y), y}; };
    };
    cutBy([&](ClipPoint p) { return p.X >= box.Left; }, atX(box.Left));
    cutBy([&](ClipPoint p) { return p.X <= box.Right; }, atX(box.Right));
    cutBy([&](ClipPoint p) { return p.Y >= box.Top; }, atY(box.Top));
    cutBy([&](ClipPoint p) { return p.Y <= box.Bottom; }, atY(box.Bottom));
    return polygon;
}

// The part of the segment from a to b within box, as parameters t0 <= t1 along it; false when
// no part is.
inline bool CutSegment(ClipPoint a, ClipPoint b, const ClipBox& box, double& t0, double& t1)
{
    return ClipSegment(a.X, a.Y, b.X - a.X, b.Y - a.Y, box.Left, box.Top, box.Right, box.Bottom, t0, t1);
}

// An outline cut to box: the runs of its lines that lie in it, joined where the outline runs
// on uncut. A closed figure that is not cut stays one closed figure.
inline std::vector<ClipFigure> CutOutline(const ClipFigure& figure, const ClipBox& box)
{
    const std::vector<ClipPoint>& points = figure.Points;
    std::vector<ClipFigure> runs;
    if (points.empty())
        return runs;
    const size_t segments = figure.Closed ? points.size() : points.size() - 1;
    if (points.size() == 1) {
        if (points[0].X >= box.Left && points[0].X <= box.Right && points[0].Y >= box.Top && points[0].Y <= box.Bottom)
            runs.push_back({points, false});
        return runs;
    }
    bool cut = false;
    bool open = false; // the last run goes on at the current point
    for (size_t i = 0; i < segments; ++i) {
        const ClipPoint a = points[i], b = points[(i + 1) % points.size()];
        double t0 = 0, t1 = 1;
        if (!CutSegment(a, b, box, t0, t1)) {
            cut = true;
            open = false;
            continue;
        }
        const ClipPoint from{a.X + (b.X - a.X) * t0, a.Y + (b.Y - a.Y) * t0};
        const ClipPoint to{a.X + (b.X - a.X) * t1, a.Y + (b.Y - a.Y) * t1};
        if (t0 > 0 || t1 < 1)
            cut = true;
        if (!(open && t0 == 0))
            runs.push_back({{from}, false});
        runs.back().Points.push_back(to);
        open = t1 == 1;
    }
    if (!cut && figure.Closed) {
        runs.assign(1, {points, true});
        return runs;
    }
    // A closed outline's last run goes on into its first when both meet uncut at the start.
    if (figure.Closed && runs.size() > 1 && open) {
        double t0 = 0, t1 = 1;
        if (CutSegment(points[0], points[1 % points.size()], box, t0, t1) && t0 == 0) {
            ClipFigure& last = runs.back();
            last.Points.insert(last.Points.end(), runs.front().Points.begin() + 1, runs.front().Points.end());
            runs.front() = std::move(last);
            runs.pop_back();
        }
    }
    return runs;
}
