#pragma once
// The part of a segment that lies within a box, for the drawing contexts' line clipping.

#include <algorithm>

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
