#pragma once
// GdiSurface: what GDI+ needs to know of a device context to draw on it.
//
// The GDI layer's device-context class derives from GdiSurface, so its HDC (a pointer to
// that class) converts to GdiSurface* wherever the GDI+ facade or the GDI+ object layer
// takes a device context. A device context never reaches libgdiplus itself: the facade
// builds a GDI+ graphics over the surface's pixels instead (see CreateGraphicsFromSurface
// in GdiPlusFacade.h).
//
// The contract:
//  - SurfaceImage: the pixels, a QImage in Format_ARGB32_Premultiplied (Format_RGB32 is
//    accepted for opaque targets), or nullptr when the context has no pixels (then GDI+
//    creation fails with InvalidParameter). The image must stay alive, unshared and at the
//    same size while a graphics made from the surface lives: libgdiplus writes straight into
//    its memory, so a copy that detaches would move the pixels away from it. End any
//    QPainter on the image before GDI+ draws on it.
//  - SurfaceOrigin: the image pixel where the context's logical (0, 0) lies (the window and
//    viewport origins together); GDI+ drawing is translated by it.
//  - SurfaceClip: when the context has a clip region, stores it in image pixels and returns
//    true; returns false when drawing is not clipped (the whole image is writable).
//
// The values are read once, when a graphics is created; later changes to the context do not
// affect a graphics that already exists, as with GDI+ on a Windows device context.
//
// Thread-safety: a surface belongs to the UI thread.
class QImage;
class QPoint;
class QRegion;

class GdiSurface {
public:
    virtual QImage* SurfaceImage() = 0;
    virtual QPoint SurfaceOrigin() const = 0;
    virtual bool SurfaceClip(QRegion& clip) const = 0;

protected:
    virtual ~GdiSurface() = default;
};
