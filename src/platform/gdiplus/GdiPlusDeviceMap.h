#pragma once
// The facade's own view of where a graphics' coordinates land: the map from a coordinate
// space to device pixels and the pixels a graphics made over a surface draws on. Shared by
// the facade's files; nothing outside the facade includes it.
#include "platform/gdiplus/GdiPlusFlat.h"

#include <QPoint>
#include <QSize>

#include <cmath>

namespace GdiPlus::Detail {

// An affine map in GDI+'s row-vector form: x' = x m11 + y m21 + dx, y' = x m12 + y m22 + dy.
struct Affine {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    void Map(double& x, double& y) const
    {
        const double mappedX = x * m11 + y * m21 + dx;
        y = x * m12 + y * m22 + dy;
        x = mappedX;
    }
    // This map followed by next.
    Affine Then(const Affine& next) const
    {
        Affine r;
        r.m11 = m11 * next.m11 + m12 * next.m21;
        r.m12 = m11 * next.m12 + m12 * next.m22;
        r.m21 = m21 * next.m11 + m22 * next.m21;
        r.m22 = m21 * next.m12 + m22 * next.m22;
        r.dx = dx * next.m11 + dy * next.m21 + next.dx;
        r.dy = dx * next.m12 + dy * next.m22 + next.dy;
        return r;
    }
    bool Invert(Affine& inverse) const
    {
        const double determinant = m11 * m22 - m12 * m21;
        if (determinant == 0 || !std::isfinite(determinant))
            return false;
        inverse.m11 = m22 / determinant;
        inverse.m12 = -m12 / determinant;
        inverse.m21 = -m21 / determinant;
        inverse.m22 = m11 / determinant;
        inverse.dx = -(dx * inverse.m11 + dy * inverse.m21);
        inverse.dy = -(dx * inverse.m12 + dy * inverse.m22);
        return true;
    }
    // Whether the map keeps rectangles upright (only scales and moves them).
    bool IsUpright() const { return m12 == 0 && m21 == 0; }
};

// The map from a coordinate space (world, page or device) to the graphics' device space, as
// its transforms give it: inside a container, relative to the container's own origin.
GpStatus SpaceToDevice(GpGraphics* graphics, INT space, Affine& result);

// For a graphics made over a surface: the size of the surface's image and the origin the
// graphics' container adds to every device coordinate. False for any other graphics.
bool SurfaceTarget(GpGraphics* graphics, QSize& size, QPoint& origin);

// Fills a path without libgdiplus's outline (see FillPath in GdiPlusFacade.h), taking its
// coordinates as they are.
GpStatus FillPathWithoutOutline(GpGraphics* graphics, GpBrush* brush, GpPath* path);

// A clip rectangle or path cut to the engine's reach. The rectangle is cut in place when the
// transform keeps it upright; else *path receives a new path to clip to instead (the caller
// deletes it). *cut receives a new path cut to the reach, with every figure closed, or stays
// null when the path can be clipped to as it is.
GpStatus ClipRectWithinReach(GpGraphics* graphics, GpRectF& rect, GpPath** path);
GpStatus ClipPathWithinReach(GpGraphics* graphics, GpPath* path, GpPath** cut);

// The layout box text is drawn in under the rule for far coordinates: left as it is, or
// replaced by a box of the text's size at the same place; draw is false when nothing of the
// text can land where it is placed.
GpStatus TextBoxWithinReach(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                            const GpStringFormat* format, GpRectF& layout, bool& draw);

} // namespace GdiPlus::Detail
