/*
 * Puts GDI+ drawing, images, text and regions on top of libgdiplus, with surface pixels held in
 * QImage memory and font lookup done through fontconfig. Callers' start-up tokens share one
 * library session, kept behind a lock together with the generic font families. A graphics made
 * over a surface is entered in a table with its wrapping bitmap and a snapshot of pixels, clip and
 * origin; the clip, DC and deletion calls look it up there to choose their path. Streams reach the
 * library through callbacks that read a per-thread record, valid only during the call. Clip shapes
 * and text pass through reach checks first, and oversized text is drawn as scaled outlines.
 */
#include "platform/gdiplus/GdiPlusFacade.h"

#include "platform/gdiplus/GdiPlusDeviceMap.h"

#include "platform/gdiplus/GdiSurface.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/FileAttributes.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

namespace GdiPlus {

// These structures cross into libgdiplus by address, so a different packing would make both sides
// read different fields. The output structure holds two function pointers, so 16 bytes fits only a
// 64-bit build.
static_assert(sizeof(GdiplusStartupInput) == 24 && sizeof(GdiplusStartupOutput) == 16);
// Locking a bitmap lets the library write into the caller's BitmapData. The lower bound on the
// size leaves room for the library's own fields behind the public ones; a shorter structure would
// be written past its end.
static_assert(offsetof(BitmapData, Scan0) == 16 && sizeof(BitmapData) >= 84);
static_assert(sizeof(BITMAPINFOHEADER) == 40 && offsetof(BITMAPINFO, bmiColors) == 40);

// ---- Start-up and shut-down -----------------------------------------------------------

namespace {

// Process-wide state; lock guards the other fields. tokens holds what callers were given, while
// libraryToken is the single token libgdiplus gave back, and the two must not be mixed. running
// can stay true with tokens empty, because Shutdown may leave the library up.
struct Session {
    std::mutex lock;
    std::set<ULONG_PTR> tokens;
    // Counting starts at 1, so a zero-initialised token matches no open session.
    ULONG_PTR nextToken = 1;
    ULONG_PTR libraryToken = 0;
    bool running = false;
    // Set by NoteFontMade and not cleared again; from then on Shutdown leaves the library running.
    bool fontsMade = false;
    // The generic families are fetched once and lent to callers. DeleteFontFamily recognises them
    // by pointer, so a pointer left here after the library ends would be handed out again as if
    // valid.
    GpFontFamily* genericSansSerif = nullptr;
    GpFontFamily* genericSerif = nullptr;
    GpFontFamily* genericMonospace = nullptr;
};

Session& TheSession()
{
    // Built on first use, which the language makes thread-safe, so calls from other static
    // initialisers find it ready.
    static Session session;
    return session;
}

// Stands in for the library's notification hook. It hands back token 0, which the matching unhook
// ignores.
GpStatus NotificationHookNoOp(ULONG_PTR* token)
{
    if (token)
        *token = 0;
    return Ok;
}

void NotificationUnhookNoOp(ULONG_PTR) {}

// Ends libgdiplus; the caller holds the session lock.
void ShutDownLibrary(Session& session)
{
    // The generic families go with the library session, so the cached pointers are cleared in the
    // same step.
    Library().GdiplusShutdown(session.libraryToken);
    session.running = false;
    session.genericSansSerif = session.genericSerif = session.genericMonospace = nullptr;
}

} // namespace

// Opens the library for the first caller and lets later callers join it, each with a token of its
// own: two calls in a new process give tokens 1 and 2 but one library start. Only the call that
// really starts the library passes its input on. If that start fails, running stays false and no
// token is given, so a later call tries again.
GpStatus Startup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output)
{
    if (!token || !input)
        return InvalidParameter;
    if (input->GdiplusVersion != 1)
        return UnsupportedGdiplusVersion;
    Session& session = TheSession();
    std::lock_guard guard(session.lock);
    // This can be false with no token open: after fonts were made, the library outlives its last
    // token and is simply joined again.
    if (!session.running) {
        // The library's hooks land in a local structure; the caller receives the no-op pair below
        // instead.
        GdiplusStartupOutput libraryOutput{};
        const GpStatus status = Library().GdiplusStartup(&session.libraryToken, input, &libraryOutput);
        if (status != Ok)
            return status;
        session.running = true;
    }
    // Hooks are meaningful only when the caller suppressed the background thread; otherwise its
    // output structure is left untouched.
    if (output && input->SuppressBackgroundThread) {
        output->NotificationHook = NotificationHookNoOp;
        output->NotificationUnhook = NotificationUnhookNoOp;
    }
    *token = session.nextToken++;
    session.tokens.insert(*token);
    return Ok;
}

// Gives back one token. The last token to go ends the library, unless fonts were made.
void Shutdown(ULONG_PTR token)
{
    Session& session = TheSession();
    std::lock_guard guard(session.lock);
    // The erase must come first: it returns 0 for an unknown or already closed token, so a double
    // shutdown cannot end a session others still hold.
    if (session.tokens.erase(token) == 0 || !session.tokens.empty() || !session.running)
        return;
    // Once fonts were made, Pango and cairo keep fontconfig patterns in their caches for the
    // life of the process, and libgdiplus's shut-down would abort in fontconfig's clean-up.
    if (!session.fontsMade)
        ShutDownLibrary(session);
}

// Counts open tokens, not library state: it may be 0 while IsRunning still answers true.
int SessionCount()
{
    Session& session = TheSession();
    std::lock_guard guard(session.lock);
    return int(session.tokens.size());
}

bool IsRunning()
{
    Session& session = TheSession();
    std::lock_guard guard(session.lock);
    return session.running;
}

// ---- Graphics -------------------------------------------------------------------------

namespace {

// What is remembered about a graphics made over a surface. The fields from bits on are a snapshot
// from creation, which IsSurfaceGraphicsCurrent compares with the live surface.
struct SurfaceGraphics {
    // Borrowed: the surface belongs to the caller.
    GdiSurface* surface = nullptr;
    // Owned: wraps the surface's pixels and is disposed in DeleteGraphics after the graphics that
    // draws into it.
    GpBitmap* bitmap = nullptr;
    // True between GetSurfaceDC and ReleaseSurfaceDC. Meanwhile a second request is refused and
    // the graphics does not count as current.
    bool dcHandedOut = false;
    // What the graphics was made over: the pixels, the clip and the origin.
    const uchar* bits = nullptr;
    QSize size;
    qsizetype stride = 0;
    // Keeps "no clip" apart from "empty clip": with clipped true and an empty region, nothing may
    // be drawn.
    bool clipped = false;
    QRegion clip;
    QPoint origin;
};

// Keyed by the library's handle. An entry appears once CreateGraphicsFromSurface has fully
// succeeded and leaves in DeleteGraphics. Unlike Session it has no lock, so callers must not use
// it from several threads at once.
std::unordered_map<GpGraphics*, SurfaceGraphics>& SurfaceGraphicsTable()
{
    static std::unordered_map<GpGraphics*, SurfaceGraphics> table;
    return table;
}

bool IsSurfaceGraphics(GpGraphics* graphics)
{
    return SurfaceGraphicsTable().count(graphics) != 0;
}

// Runs an operation with the world transform reset to the container's base: libgdiplus
// re-derives a container's clip through the current world transform, so a clip reset
// under any other transform lands in the wrong place.
template <class Operation>
GpStatus WithContainerBaseTransform(GpGraphics* graphics, Operation operation)
{
    GpMatrix* saved = nullptr;
    GpStatus status = GdipCreateMatrix(&saved);
    if (status != Ok)
        return status;
    // The operation runs only if the transform was both saved and reset; otherwise the clip would
    // be worked out under the wrong transform.
    status = GdipGetWorldTransform(graphics, saved);
    if (status == Ok)
        status = GdipResetWorldTransform(graphics);
    if (status == Ok) {
        status = operation();
        // The caller's transform is put back even when the operation failed, and the status
        // returned stays that of the operation.
        GdipSetWorldTransform(graphics, saved);
    }
    GdipDeleteMatrix(saved);
    return status;
}

// A clip operation; Replace inside a surface's container becomes reset + intersect.
template <class ClipCall>
GpStatus ApplyClip(GpGraphics* graphics, GpCombineMode mode, ClipCall call)
{
    if (!graphics)
        return InvalidParameter;
    // The reset brings back the container's clip, which carries the surface's own clip.
    // Intersecting with it gives the new shape without letting it reach beyond the surface's clip.
    // If the reset fails, the new clip is not applied.
    if (mode == CombineModeReplace && IsSurfaceGraphics(graphics)) {
        const GpStatus status = ResetClip(graphics);
        return status == Ok ? call(CombineModeIntersect) : status;
    }
    return call(mode);
}

} // namespace

// Makes a graphics that draws straight into the surface's pixels. Clip and origin are set first
// and then enclosed in a container, so a later reset of clip or transform returns to them and not
// to the bare bitmap. With origin (10, 20), world point (0, 0) lands on pixel (10, 20) even after
// a transform reset. *graphics is written only when each step has succeeded.
GpStatus CreateGraphicsFromSurface(GdiSurface* surface, GpGraphics** graphics)
{
    if (!surface || !graphics)
        return InvalidParameter;
    QImage* image = surface->SurfaceImage();
    if (!image || image->isNull())
        return InvalidParameter;
    // Both formats use four bytes per pixel in the channel order of PixelFormat32bppPARGB. RGB32
    // pixels are opaque, and for those premultiplied and plain colour are the same.
    if (image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32)
        return InvalidParameter;

    GpBitmap* bitmap = nullptr;
    // The bitmap uses the image's memory without copying, so that memory must outlive the
    // graphics. bits() detaches a shared QImage first, so the address recorded with constBits()
    // below is the one the library draws into.
    GpStatus status = GdipCreateBitmapFromScan0(image->width(), image->height(), INT(image->bytesPerLine()),
                                                PixelFormat32bppPARGB, image->bits(), &bitmap);
    if (status != Ok)
        return status;
    GpGraphics* result = nullptr;
    status = GdipGetImageGraphicsContext(bitmap, &result);
    if (status != Ok) {
        GdipDisposeImage(bitmap);
        return status;
    }

    QRegion clip;
    const bool clipped = surface->SurfaceClip(clip);
    // The surface's clip is set while the world transform is still the identity, so its rectangles
    // are read as surface pixels. After the translation below they would be shifted by the origin.
    if (clipped) {
        GpRegion* region = nullptr;
        status = CreateRegionFromQRegion(clip, &region);
        if (status == Ok) {
            status = Library().GdipSetClipRegion(result, region, CombineModeReplace);
            GdipDeleteRegion(region);
        }
    }
    const QPoint origin = surface->SurfaceOrigin();
    if (status == Ok && (origin.x() != 0 || origin.y() != 0))
        status = GdipTranslateWorldTransform(result, REAL(origin.x()), REAL(origin.y()), MatrixOrderPrepend);
    // The handle is not kept, because the container stays open for as long as the graphics lives.
    GraphicsContainer container = 0;
    if (status == Ok)
        status = GdipBeginContainer2(result, &container);
    // A fresh container's clip is offset by the base transform until the transform is reset.
    if (status == Ok)
        status = GdipResetWorldTransform(result);
    if (status != Ok) {
        // The graphics goes before the bitmap it draws into.
        Library().GdipDeleteGraphics(result);
        GdipDisposeImage(bitmap);
        return status;
    }
    SurfaceGraphicsTable()[result] =
        SurfaceGraphics{surface, bitmap, false, image->constBits(), image->size(), image->bytesPerLine(), clipped, clip, origin};
    *graphics = result;
    return Ok;
}

// Deletes a graphics of either kind. For one over a surface the wrapping bitmap is disposed and
// the entry dropped as well, whatever status the library gives. A stale entry would make a new
// graphics at the same address look like a surface's.
GpStatus DeleteGraphics(GpGraphics* graphics)
{
    if (!graphics)
        return InvalidParameter;
    auto& table = SurfaceGraphicsTable();
    const auto found = table.find(graphics);
    const GpStatus status = Library().GdipDeleteGraphics(graphics);
    if (found != table.end()) {
        GdipDisposeImage(found->second.bitmap);
        table.erase(found);
    }
    return status;
}

// Tells whether an existing graphics can go on being used for the surface. Any change of pixel
// address, size, stride, origin or clip since creation answers false, as does a DC that is still
// out.
bool IsSurfaceGraphicsCurrent(GpGraphics* graphics, GdiSurface* surface)
{
    const auto& table = SurfaceGraphicsTable();
    const auto found = table.find(graphics);
    if (!surface || found == table.end() || found->second.surface != surface || found->second.dcHandedOut)
        return false;
    const SurfaceGraphics& made = found->second;
    // constBits() is used for the comparison because bits() could detach the image and change the
    // very address being checked.
    const QImage* image = surface->SurfaceImage();
    if (!image || image->isNull() || image->constBits() != made.bits || image->size() != made.size
        || image->bytesPerLine() != made.stride || surface->SurfaceOrigin() != made.origin)
        return false;
    QRegion clip;
    const bool clipped = surface->SurfaceClip(clip);
    // Without a clip on both sides the regions are not compared; if only one side is clipped the
    // answer is false.
    return clipped == made.clipped && (!clipped || clip == made.clip);
}

// Lends the surface behind a graphics for direct drawing. One loan at a time: a second gives
// ObjectBusy, and a graphics not made over a surface gives NotImplemented.
GpStatus GetSurfaceDC(GpGraphics* graphics, GdiSurface** surface)
{
    if (!graphics || !surface)
        return InvalidParameter;
    auto& table = SurfaceGraphicsTable();
    const auto found = table.find(graphics);
    if (found == table.end())
        return NotImplemented;
    if (found->second.dcHandedOut)
        return ObjectBusy;
    // Finishes pending drawing first, so that what is then drawn directly on the surface lands on
    // top of it.
    GdipFlush(graphics, FlushIntentionSync);
    found->second.dcHandedOut = true;
    *surface = found->second.surface;
    return Ok;
}

// Ends the loan. The surface must be the one handed out; a mismatch, or a release without a loan,
// changes nothing and gives InvalidParameter.
GpStatus ReleaseSurfaceDC(GpGraphics* graphics, GdiSurface* surface)
{
    auto& table = SurfaceGraphicsTable();
    const auto found = table.find(graphics);
    if (found == table.end() || !found->second.dcHandedOut || found->second.surface != surface)
        return InvalidParameter;
    found->second.dcHandedOut = false;
    return Ok;
}

GpStatus ResetClip(GpGraphics* graphics)
{
    if (!graphics)
        return InvalidParameter;
    // A graphics without a surface has no container here, so the library's reset can be used
    // directly.
    if (!IsSurfaceGraphics(graphics))
        return Library().GdipResetClip(graphics);
    return WithContainerBaseTransform(graphics, [graphics] { return Library().GdipResetClip(graphics); });
}

// ClipRectWithinReach may adjust rect or supply a path to clip with in its place. The lambdas
// capture by value after that call and so see the adjusted rectangle. A null graphics skips the
// check and is refused in ApplyClip.
GpStatus SetClipRect(GpGraphics* graphics, REAL x, REAL y, REAL width, REAL height, GpCombineMode mode)
{
    GpRectF rect{x, y, width, height};
    GpPath* path = nullptr;
    if (graphics && Detail::ClipRectWithinReach(graphics, rect, &path) == Ok && path) {
        const GpStatus status = ApplyClip(graphics, mode, [=](GpCombineMode applied) {
            return Library().GdipSetClipPath(graphics, path, applied);
        });
        // The replacement path belongs to this function and is needed only until the clip has been
        // applied.
        GdipDeletePath(path);
        return status;
    }
    return ApplyClip(graphics, mode, [=](GpCombineMode applied) {
        return Library().GdipSetClipRect(graphics, rect.X, rect.Y, rect.Width, rect.Height, applied);
    });
}

// Shares the path of the REAL form. REAL is a float, so coordinates beyond 16,777,216 may be
// rounded on the way.
GpStatus SetClipRectI(GpGraphics* graphics, INT x, INT y, INT width, INT height, GpCombineMode mode)
{
    return SetClipRect(graphics, REAL(x), REAL(y), REAL(width), REAL(height), mode);
}

// No window target is offered; a null result pointer is still told apart from the unsupported
// call.
GpStatus CreateGraphicsFromWindow(ULONG_PTR, GpGraphics** graphics)
{
    return graphics ? NotImplemented : InvalidParameter;
}

GpStatus SetClipRegion(GpGraphics* graphics, GpRegion* region, GpCombineMode mode)
{
    if (!region)
        return InvalidParameter;
    return ApplyClip(graphics, mode,
                     [=](GpCombineMode applied) { return Library().GdipSetClipRegion(graphics, region, applied); });
}

GpStatus SetClipPath(GpGraphics* graphics, GpPath* path, GpCombineMode mode)
{
    if (!path)
        return InvalidParameter;
    // A cut path, when one is supplied, takes the place of the caller's and is freed here. Without
    // one the caller's path is used as it is, and it stays the caller's in both cases.
    GpPath* cut = nullptr;
    if (graphics)
        Detail::ClipPathWithinReach(graphics, path, &cut);
    GpPath* clip = cut ? cut : path;
    const GpStatus status = ApplyClip(graphics, mode, [=](GpCombineMode applied) {
        return Library().GdipSetClipPath(graphics, clip, applied);
    });
    if (cut)
        GdipDeletePath(cut);
    return status;
}

using Detail::Affine;

// Device pixels per unit at a given resolution. At 96 dpi a point is 96 / 72 = 1.333 pixels, and
// 25.4 millimetres make 96 pixels.
double UnitToPixels(GpUnit unit, double dpi)
{
    switch (unit) {
    case UnitPoint: return dpi / 72.0;
    case UnitInch: return dpi;
    case UnitDocument: return dpi / 300.0;
    case UnitMillimeter: return dpi / 25.4;
    default: return 1.0; // world, display and pixel units are device pixels on a raster target
    }
}

// Builds the map from a coordinate space to device pixels: world goes through the world transform
// to page, and page through unit, scale and dpi to device. With inches, scale 2 and 96 dpi a page
// unit is 2 * 96 = 192 pixels. On failure result is left as the identity.
GpStatus Detail::SpaceToDevice(GpGraphics* graphics, INT space, Affine& result)
{
    result = Affine{};
    if (space == CoordinateSpaceDevice)
        return Ok;
    if (space != CoordinateSpaceWorld && space != CoordinateSpacePage)
        return InvalidParameter;
    GpUnit unit = UnitPixel;
    REAL scale = 1, dpiX = 96, dpiY = 96;
    GpStatus status = GdipGetPageUnit(graphics, &unit);
    if (status == Ok)
        status = GdipGetPageScale(graphics, &scale);
    if (status == Ok)
        status = GdipGetDpiX(graphics, &dpiX);
    if (status == Ok)
        status = GdipGetDpiY(graphics, &dpiY);
    if (status != Ok)
        return status;
    Affine pageToDevice;
    pageToDevice.m11 = scale * UnitToPixels(unit, dpiX);
    pageToDevice.m22 = scale * UnitToPixels(unit, dpiY);
    if (space == CoordinateSpacePage) {
        result = pageToDevice;
        return Ok;
    }
    GpMatrix* world = nullptr;
    status = GdipCreateMatrix(&world);
    if (status != Ok)
        return status;
    REAL elements[6] = {};
    status = GdipGetWorldTransform(graphics, world);
    if (status == Ok)
        status = GdipGetMatrixElements(world, elements);
    // Freed before the status is checked, so the failing path releases it too.
    GdipDeleteMatrix(world);
    if (status != Ok)
        return status;
    const Affine worldToPage{elements[0], elements[1], elements[2], elements[3], elements[4], elements[5]};
    // The world transform comes first because its offsets are in page units: in the case above, a
    // world shift of 1 moves the drawing by 192 pixels.
    result = worldToPage.Then(pageToDevice);
    return Ok;
}

// Reports the size and origin recorded at creation, not the surface's present ones. For a graphics
// without a surface it returns false and leaves both outputs as they were.
bool Detail::SurfaceTarget(GpGraphics* graphics, QSize& size, QPoint& origin)
{
    const auto& table = SurfaceGraphicsTable();
    const auto found = table.find(graphics);
    if (found == table.end())
        return false;
    size = found->second.size;
    origin = found->second.origin;
    return true;
}

namespace {

using Detail::SpaceToDevice;

GpStatus SpaceToSpace(GpGraphics* graphics, INT destinationSpace, INT sourceSpace, Affine& result)
{
    if (!graphics)
        return InvalidParameter;
    // The two spaces meet at the device: source to device, then the inverse of destination to
    // device.
    Affine sourceToDevice, destinationToDevice, deviceToDestination;
    GpStatus status = SpaceToDevice(graphics, sourceSpace, sourceToDevice);
    if (status == Ok)
        status = SpaceToDevice(graphics, destinationSpace, destinationToDevice);
    if (status != Ok)
        return status;
    // A destination that flattens the plane, such as a world scale of 0, has no inverse and is
    // refused.
    if (!destinationToDevice.Invert(deviceToDestination))
        return InvalidParameter;
    result = sourceToDevice.Then(deviceToDestination);
    return Ok;
}

// The largest distance, in device pixels, between a curve and the lines that fill it
// (cairo's own tolerance for curves), and a bound on the lines of one curve.
constexpr double DeviceFlatness = 0.1;
// Held as a double so that the step count is clamped before it is converted to int.
constexpr double MostCurveSteps = 1024;

// Whether a smoothing mode draws anti-aliased (AntiAlias, HighQuality and the 8 x 4 and 8 x 8
// forms).
bool IsAntiAliased(INT smoothing)
{
    // Excludes 3, the SmoothingOff value used for text below, as well as 0 and 1.
    return smoothing == 2 || smoothing >= 4;
}

// Appends the cubic curve from the polygon's last point through p1 and p2 to p3 as lines:
// steps of t = 1/n stray at most 3/4 |second difference| / n^2 from the curve, measured on
// the device through the linear part of toDevice.
void AppendCurve(std::vector<GpPointF>& polygon, const GpPointF& p1, const GpPointF& p2, const GpPointF& p3,
                 const Affine& toDevice)
{
    // The polygon must already hold a point. It is copied, not referenced, because push_back below
    // may move the vector's storage.
    const GpPointF p0 = polygon.back();
    // Second differences are vectors, in which any translation cancels out, so only the linear
    // part of the map matters.
    auto onDevice = [&toDevice](double x, double y) {
        return std::hypot(x * toDevice.m11 + y * toDevice.m21, x * toDevice.m12 + y * toDevice.m22);
    };
    const double bend = std::max(onDevice(double(p0.X) - 2.0 * p1.X + p2.X, double(p0.Y) - 2.0 * p1.Y + p2.Y),
                                 onDevice(double(p1.X) - 2.0 * p2.X + p3.X, double(p1.Y) - 2.0 * p2.Y + p3.Y));
    // Solves the bound for n. A bend of 30 device pixels gives 0.75 * 30 / 0.1 = 225, whose root
    // is 15 steps. Evenly spaced control points on a straight line give 0, which the clamp raises
    // to 1.
    const double wanted = std::ceil(std::sqrt(0.75 * bend / DeviceFlatness));
    // Infinite or NaN coordinates cannot be converted to int, so such a curve becomes a single
    // line.
    const int steps = std::isfinite(wanted) ? int(std::clamp(wanted, 1.0, MostCurveSteps)) : 1;
    // Starts at 1 because p0 is already in the polygon; the last step has t = 1 and so ends on p3
    // itself.
    for (int i = 1; i <= steps; ++i) {
        const double t = double(i) / steps, u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        polygon.push_back(GpPointF{REAL(a * p0.X + b * p1.X + c * p2.X + d * p3.X),
                                   REAL(a * p0.Y + b * p1.Y + c * p2.Y + d * p3.Y)});
    }
}

} // namespace

// Maps points in place. The map is worked out before the first point is touched, so on failure the
// array is unchanged.
GpStatus TransformPoints(GpGraphics* graphics, INT destinationSpace, INT sourceSpace, GpPointF* points, INT count)
{
    if (!points || count <= 0)
        return InvalidParameter;
    Affine map;
    const GpStatus status = SpaceToSpace(graphics, destinationSpace, sourceSpace, map);
    if (status != Ok)
        return status;
    for (INT i = 0; i < count; ++i) {
        double x = points[i].X, y = points[i].Y;
        map.Map(x, y);
        points[i] = GpPointF{REAL(x), REAL(y)};
    }
    return Ok;
}

GpStatus TransformPointsI(GpGraphics* graphics, INT destinationSpace, INT sourceSpace, GpPoint* points, INT count)
{
    if (!points || count <= 0)
        return InvalidParameter;
    Affine map;
    const GpStatus status = SpaceToSpace(graphics, destinationSpace, sourceSpace, map);
    if (status != Ok)
        return status;
    for (INT i = 0; i < count; ++i) {
        double x = points[i].X, y = points[i].Y;
        map.Map(x, y);
        // Rounds to the nearest integer, with halves going to the even one in the default rounding
        // mode: 2.5 becomes 2 and 3.5 becomes 4.
        points[i] = GpPoint{INT(std::nearbyint(x)), INT(std::nearbyint(y))};
    }
    return Ok;
}

// Turns the path into a single polygon, with curves flattened finely enough for the current
// transform, and fills that with the path's own fill mode. Null arguments, an unreadable path or
// one of fewer than two points go to the library's fill, which decides the status.
GpStatus Detail::FillPathWithoutOutline(GpGraphics* graphics, GpBrush* brush, GpPath* path)
{
    GpFillMode fillMode = FillModeAlternate;
    INT count = 0;
    if (!graphics || !brush || !path || GdipGetPathFillMode(path, &fillMode) != Ok
        || GdipGetPointCount(path, &count) != Ok || count < 2)
        return Library().GdipFillPath(graphics, brush, path);
    std::vector<GpPointF> points(static_cast<size_t>(count));
    std::vector<BYTE> types(static_cast<size_t>(count));
    Affine toDevice;
    GpStatus status = GdipGetPathPoints(path, points.data(), count);
    if (status == Ok)
        status = GdipGetPathTypes(path, types.data(), count);
    if (status == Ok)
        status = SpaceToDevice(graphics, CoordinateSpaceWorld, toDevice);
    if (status != Ok)
        return status;

    // One polygon: each figure closed back to its start, the figures joined at their starts
    // and the joins walked back at the end, so each join is crossed twice in opposite
    // directions and adds nothing under either fill rule. Only the anti-aliased rasteriser
    // cancels such a join exactly; aliased, a path of several figures keeps libgdiplus's fill.
    const auto figureStarts = std::count_if(types.begin(), types.end(), [](BYTE type) {
        return (type & PathPointTypePathTypeMask) == PathPointTypeStart;
    });
    // Needed only for several figures: a single figure has no joins, so it takes the polygon route
    // in any smoothing mode.
    INT smoothing = 0;
    if (figureStarts > 1 && (GdipGetSmoothingMode(graphics, &smoothing) != Ok || !IsAntiAliased(smoothing)))
        return Library().GdipFillPath(graphics, brush, path);
    std::vector<GpPointF> polygon;
    // An estimate for curves, not a limit; the vector still grows when needed.
    polygon.reserve(points.size() * 4);
    std::vector<GpPointF> starts;
    // For figures a0 a1 a2 and b0 b1 b2 the result is a0 a1 a2 a0 b0 b1 b2 b0 a0: the join a0 to
    // b0 is walked once forwards and once back.
    for (size_t i = 0; i < points.size(); ++i) {
        // The mask drops flags such as close-figure, which do not matter here because each figure
        // is closed anyway.
        const BYTE type = types[i] & PathPointTypePathTypeMask;
        // The second condition starts a figure even if the first point is not marked as a start,
        // so starts.back() below has an element.
        if (type == PathPointTypeStart || starts.empty()) {
            if (!starts.empty())
                polygon.push_back(starts.back());
            starts.push_back(points[i]);
            // A curve takes this point and the next two. A group cut short at the end of the path
            // falls through and is joined by straight lines.
            polygon.push_back(points[i]);
        } else if (type == PathPointTypeBezier && i + 2 < points.size()) {
            AppendCurve(polygon, points[i], points[i + 1], points[i + 2], toDevice);
            // Together with the loop's own increment this passes the curve's three points.
            i += 2;
        } else {
            polygon.push_back(points[i]);
        }
    }
    polygon.push_back(starts.back());
    // The last start has just been added, so the walk back begins at the one before it; with a
    // single figure the body does not run.
    for (size_t i = starts.size() - 1; i-- > 0;)
        polygon.push_back(starts[i]);
    return Library().GdipFillPolygon(graphics, brush, polygon.data(), INT(polygon.size()), fillMode);
}

// ---- Images and streams ---------------------------------------------------------------

namespace {

// The delegate interface of libgdiplus passes no context, so the stream of the running
// call is kept per thread. Offsets are relative to the stream position at the call's start.
struct StreamCall {
    TStream* stream = nullptr;
    qint64 start = 0;
};
// Null outside a StreamCallScope, and the callbacks check for that.
thread_local StreamCall currentStreamCall;

// Common body of the read callbacks; returns the number of bytes read, or -1 without a stream or
// with bad arguments.
int StreamRead(BYTE* buffer, int size, bool keepPosition)
{
    TStream* stream = currentStreamCall.stream;
    if (!stream || !buffer || size < 0)
        return -1;
    const qint64 count = stream->Read(buffer, size);
    // Steps back by what was actually read, not by what was asked, so a short read near the end
    // returns to the right place.
    if (keepPosition && count > 0)
        stream->Seek(-count, soCurrent);
    return int(count);
}

// Header reads are peeks: the decoder chosen from the header must find the stream where it began.
int StreamGetHeader(BYTE* buffer, int size)
{
    return StreamRead(buffer, size, true);
}

int StreamGetBytes(BYTE* buffer, int size, BOOL peek)
{
    return StreamRead(buffer, size, peek != 0);
}

// Seeks for the library in offsets from the start of the call. If the call began at position 100,
// offset 8 from the beginning moves to 108 and returns 8.
long StreamSeek(int offset, int whence)
{
    TStream* stream = currentStreamCall.stream;
    if (!stream)
        return -1;
    qint64 target = 0;
    switch (whence) {
    case 0: target = currentStreamCall.start + offset; break;
    case 1: target = stream->Position() + offset; break;
    case 2: target = stream->Size() + offset; break;
    default: return -1;
    }
    // Data lying before the image belongs to the caller, so a seek to before the start is refused
    // and the position is kept.
    if (target < currentStreamCall.start)
        return -1;
    const qint64 reached = stream->Seek(target, soBeginning);
    return reached < 0 ? -1 : long(reached - currentStreamCall.start);
}

int StreamPutBytes(BYTE* buffer, int size)
{
    TStream* stream = currentStreamCall.stream;
    if (!stream || !buffer || size < 0)
        return -1;
    return int(stream->Write(buffer, size));
}

// Does nothing on purpose: the stream is the caller's and stays open after the call.
void StreamClose() {}

// Size as seen from the call's start: a stream of 500 bytes entered at 100 reports 400.
long StreamSize()
{
    TStream* stream = currentStreamCall.stream;
    return stream ? long(stream->Size() - currentStreamCall.start) : -1;
}

// Makes a stream current for one library call and puts the previous record back on leaving, so a
// nested call on the same thread does not disturb the outer one.
class StreamCallScope {
public:
    explicit StreamCallScope(TStream* stream) : FSaved(currentStreamCall)
    {
        // The stream must not be null; both users check that before making the scope.
        currentStreamCall = StreamCall{stream, stream->Position()};
    }
    ~StreamCallScope() { currentStreamCall = FSaved; }
    // A copy would restore the saved record a second time, at the wrong moment.
    StreamCallScope(const StreamCallScope&) = delete;
    StreamCallScope& operator=(const StreamCallScope&) = delete;

private:
    StreamCall FSaved;
};

} // namespace

namespace {

// Hands libgdiplus's file loader a name of the file opened here: the checked regular file is
// the one it reads, whatever lies at the name meanwhile. A name refused gives refusedStatus.
template <class Result, class Entry>
GpStatus LoadFromRegularFile(const WCHAR* fileName, Result** result, GpStatus refusedStatus, Entry entry)
{
    if (!fileName || !result)
        return InvalidParameter;
    *result = nullptr;
    // Has to stay open until the library returns, since the name passed below refers to its
    // descriptor.
    std::unique_ptr<TRegularFileStream> file;
    try {
        file = std::make_unique<TRegularFileStream>(QString::fromUtf16(fileName));
    } catch (const Exception&) {
        return refusedStatus;
    }
    // For handle 7 the library is given /proc/self/fd/7, as UTF-16 because the entry points take
    // WCHAR names.
    const std::u16string opened = QStringLiteral("/proc/self/fd/%1").arg(file->Handle()).toStdU16String();
    // entry is a pointer to a member of the entry-point table, so one body serves the image and
    // bitmap loaders with and without ICM.
    return (Library().*entry)(opened.c_str(), result);
}

} // namespace

// The image loaders answer OutOfMemory when the file cannot be opened; the bitmap loaders below
// answer InvalidParameter.
GpStatus LoadImageFromFile(const WCHAR* fileName, GpImage** image)
{
    return LoadFromRegularFile(fileName, image, OutOfMemory, &LibraryEntryPoints::GdipLoadImageFromFile);
}

GpStatus LoadImageFromFileICM(const WCHAR* fileName, GpImage** image)
{
    return LoadFromRegularFile(fileName, image, OutOfMemory, &LibraryEntryPoints::GdipLoadImageFromFileICM);
}

GpStatus CreateBitmapFromFile(const WCHAR* fileName, GpBitmap** bitmap)
{
    return LoadFromRegularFile(fileName, bitmap, InvalidParameter, &LibraryEntryPoints::GdipCreateBitmapFromFile);
}

GpStatus CreateBitmapFromFileICM(const WCHAR* fileName, GpBitmap** bitmap)
{
    return LoadFromRegularFile(fileName, bitmap, InvalidParameter, &LibraryEntryPoints::GdipCreateBitmapFromFileICM);
}

// Decodes from the stream's present position, so an image may follow other data in the same
// stream.
GpStatus LoadImageFromStream(TStream* stream, GpImage** image)
{
    if (!stream || !image)
        return InvalidParameter;
    // Once the scope ends the callbacks find no stream, so the library has to read whatever it
    // needs during this call.
    StreamCallScope scope(stream);
    return Library().GdipLoadImageFromDelegate_linux(StreamGetHeader, StreamGetBytes, StreamPutBytes, StreamSeek,
                                                     StreamClose, StreamSize, image);
}

// Loads an image and accepts it only if it is a bitmap. Another kind, such as a metafile, is
// disposed and refused; the cast at the end relies on that check. A null stream is caught by
// LoadImageFromStream.
GpStatus CreateBitmapFromStream(TStream* stream, GpBitmap** bitmap)
{
    if (!bitmap)
        return InvalidParameter;
    GpImage* image = nullptr;
    GpStatus status = LoadImageFromStream(stream, &image);
    if (status != Ok)
        return status;
    INT type = 0;
    status = GdipGetImageType(image, &type);
    if (status == Ok && type != ImageTypeBitmap)
        status = InvalidParameter;
    if (status != Ok) {
        GdipDisposeImage(image);
        return status;
    }
    *bitmap = static_cast<GpBitmap*>(image);
    return Ok;
}

// The resource is found by name alone; the first argument is not used. A resource that cannot be
// opened gives FileNotFound, and later failures keep the status of the decoding.
GpStatus CreateBitmapFromResource(void*, const WCHAR* name, GpBitmap** bitmap)
{
    if (!name || !bitmap)
        return InvalidParameter;
    std::unique_ptr<TResourceStream> stream;
    try {
        stream = std::make_unique<TResourceStream>(QString::fromUtf16(name));
    } catch (const std::exception&) {
        return FileNotFound;
    }
    return CreateBitmapFromStream(stream.get(), bitmap);
}

// Writes from the stream's present position. An encoder that seeks back to its beginning to
// complete a header returns to that position, not to the stream's first byte.
GpStatus SaveImageToStream(GpImage* image, TStream* stream, const CLSID* encoder, const EncoderParameters* parameters)
{
    if (!image || !stream || !encoder)
        return InvalidParameter;
    StreamCallScope scope(stream);
    return Library().GdipSaveImageToDelegate_linux(image, StreamGetBytes, StreamPutBytes, StreamSeek, StreamClose,
                                                   StreamSize, encoder, parameters);
}

// rect may be null, which in GDI+ means the whole bitmap. The same data structure must go to
// UnlockBitmapBits afterwards.
GpStatus LockBitmapBits(GpBitmap* bitmap, const GpRect* rect, UINT flags, PixelFormat format, BitmapData* data)
{
    if (!bitmap || !data)
        return InvalidParameter;
    return Library().GdipBitmapLockBits(bitmap, rect, flags, format, data);
}

GpStatus UnlockBitmapBits(GpBitmap* bitmap, BitmapData* data)
{
    if (!bitmap || !data)
        return InvalidParameter;
    return Library().GdipBitmapUnlockBits(bitmap, data);
}

// Copies a QImage into a bitmap with storage of its own, so the two can change independently. The
// alpha choice decides whether the bitmap's format carries transparency.
GpStatus CreateBitmapFromImage(const QImage& image, ImageAlpha alpha, GpBitmap** bitmap)
{
    if (image.isNull() || !bitmap)
        return InvalidParameter;
    const QImage source = image.convertToFormat(alpha == ImageAlpha::Keep ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    GpBitmap* result = nullptr;
    // A null pixel pointer with stride 0 makes the library allocate the pixels itself.
    GpStatus status = GdipCreateBitmapFromScan0(source.width(), source.height(), 0,
                                                alpha == ImageAlpha::Keep ? PixelFormat32bppARGB : PixelFormat32bppRGB,
                                                nullptr, &result);
    if (status != Ok)
        return status;
    const GpRect all{0, 0, source.width(), source.height()};
    BitmapData data{};
    // Locked as 32-bit ARGB in both cases; source rows also have four bytes per pixel, so each can
    // be copied whole.
    status = Library().GdipBitmapLockBits(result, &all, ImageLockModeWrite, PixelFormat32bppARGB, &data);
    if (status == Ok) {
        // Copied row by row because the two strides may differ; the offset is computed in 64 bits
        // so that a large bitmap does not overflow int.
        for (int y = 0; y < source.height(); ++y)
            std::memcpy(static_cast<BYTE*>(data.Scan0) + qint64(y) * data.Stride, source.constScanLine(y),
                        size_t(source.width()) * 4);
        status = Library().GdipBitmapUnlockBits(result, &data);
    }
    // Reached by a failed lock and a failed unlock alike; in both cases the bitmap is dropped and
    // not handed out.
    if (status != Ok) {
        GdipDisposeImage(result);
        return status;
    }
    *bitmap = result;
    return Ok;
}

// Copies a bitmap into a premultiplied QImage, laid over background unless that is fully
// transparent. Over 0xFFFFFFFF a pixel of 0x80000000, half-transparent black, comes out as about
// 0xFF7F7F7F.
GpStatus CreateImageFromBitmap(GpBitmap* bitmap, ARGB background, QImage* image)
{
    if (!bitmap || !image)
        return InvalidParameter;
    UINT width = 0, height = 0;
    GpStatus status = GdipGetImageWidth(bitmap, &width);
    if (status == Ok)
        status = GdipGetImageHeight(bitmap, &height);
    if (status != Ok)
        return status;
    // libgdiplus hands out its pixels unpremultiplied whatever format is asked for.
    QImage pixels(int(width), int(height), QImage::Format_ARGB32);
    // A null image here means a zero dimension or a failed allocation.
    if (pixels.isNull())
        return OutOfMemory;
    const GpRect all{0, 0, INT(width), INT(height)};
    BitmapData data{};
    status = Library().GdipBitmapLockBits(bitmap, &all, ImageLockModeRead, PixelFormat32bppARGB, &data);
    if (status != Ok)
        return status;
    for (UINT y = 0; y < height; ++y)
        std::memcpy(pixels.scanLine(int(y)), static_cast<const BYTE*>(data.Scan0) + qint64(y) * data.Stride,
                    size_t(width) * 4);
    // The rows have been copied, so the lock can end before the conversion.
    Library().GdipBitmapUnlockBits(bitmap, &data);
    pixels = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if ((background >> 24) != 0) {
        QImage composed(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        composed.fill(QColor::fromRgba(background));
        QPainter painter(&composed);
        painter.drawImage(0, 0, pixels);
        // The painter must finish before the image is shared by the assignment below; copying an
        // image still being painted on would force a deep copy.
        painter.end();
        pixels = composed;
    }
    *image = pixels;
    return Ok;
}

// Builds a region as the union of the QRegion's rectangles. An empty source gives an empty region,
// not an unlimited one.
GpStatus CreateRegionFromQRegion(const QRegion& source, GpRegion** region)
{
    if (!region)
        return InvalidParameter;
    GpRegion* result = nullptr;
    GpStatus status = GdipCreateRegion(&result);
    // A newly created region is infinite, and a union with an infinite region changes nothing, so
    // it is emptied first.
    if (status == Ok)
        status = GdipSetEmpty(result);
    for (const QRect& rect : source) {
        if (status != Ok)
            break;
        const GpRect part{rect.x(), rect.y(), rect.width(), rect.height()};
        status = GdipCombineRegionRectI(result, &part, CombineModeUnion);
    }
    // A partly built region is released and not handed out.
    if (status != Ok) {
        if (result)
            GdipDeleteRegion(result);
        return status;
    }
    *region = result;
    return Ok;
}

// Reads a region back as rectangles. The identity matrix keeps them in the region's own
// coordinates.
GpStatus GetRegionAsQRegion(GpRegion* region, QRegion* result)
{
    if (!region || !result)
        return InvalidParameter;
    GpMatrix* identity = nullptr;
    GpStatus status = GdipCreateMatrix(&identity);
    if (status != Ok)
        return status;
    UINT count = 0;
    status = GdipGetRegionScansCount(region, &count, identity);
    std::vector<GpRect> scans(count);
    INT filled = INT(count);
    // An empty region has no scans to fetch and ends as an empty QRegion with status Ok.
    if (status == Ok && count > 0)
        status = GdipGetRegionScansI(region, scans.data(), &filled, identity);
    GdipDeleteMatrix(identity);
    if (status != Ok)
        return status;
    QRegion coverage;
    // Bounded by the number of scans returned as well as by the number allocated.
    for (INT i = 0; i < filled && i < INT(count); ++i)
        coverage += QRect(scans[size_t(i)].X, scans[size_t(i)].Y, scans[size_t(i)].Width, scans[size_t(i)].Height);
    *result = coverage;
    return Ok;
}

// ---- Fonts ----------------------------------------------------------------------------

namespace {

// Lists installed fonts with this family name. FcFontList filters without substituting, so an
// absent family gives an empty set and not a nearest match.
bool FontconfigHasFamily(const QByteArray& family)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    const bool found = fonts && fonts->nfont > 0;
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

// Lets fontconfig expand the name by its configuration and then tests whether a candidate is
// installed. If the configuration firmly binds Arial to Liberation Sans, Arial exists wherever
// Liberation Sans does.
bool LookUpFamily(const QString& name)
{
    if (name.trimmed().isEmpty())
        return false;
    FcPattern* pattern = FcPatternCreate();
    const QByteArray utf8 = name.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.constData()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    // The name itself and the faces the configuration binds to it (strong or same binding)
    // count; weakly bound entries are the generic fallbacks every unknown name gets.
    bool found = false;
    FcValue value;
    FcValueBinding binding;
    // The values point into the pattern, so it may be destroyed only after the loop. The walk
    // stops at the first installed family or at the end of the list.
    for (int i = 0; !found && FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
        if (binding != FcValueBindingWeak && value.type == FcTypeString)
            found = FontconfigHasFamily(QByteArray(reinterpret_cast<const char*>(value.u.s)));
    }
    FcPatternDestroy(pattern);
    return found;
}

} // namespace

// Remembers answers for the life of the process, misses included, so a font installed after its
// name was first asked for is not noticed. Case is folded in the key, and the lock is held during
// the lookup so that two threads do not repeat it.
bool FontFamilyExists(const QString& name)
{
    static std::mutex cacheLock;
    static QHash<QString, bool> cache;
    const QString key = name.toCaseFolded();
    std::lock_guard guard(cacheLock);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    const bool exists = LookUpFamily(name);
    cache.insert(key, exists);
    return exists;
}

// The collection argument is not used; names are looked up among the fonts fontconfig knows. An
// unknown name is refused before the library is asked.
GpStatus CreateFontFamilyFromName(const WCHAR* name, GpFontCollection*, GpFontFamily** family)
{
    if (!name || !family)
        return InvalidParameter;
    if (!FontFamilyExists(QString::fromUtf16(name)))
        return FontFamilyNotFound;
    return Library().GdipCreateFontFamilyFromName(name, nullptr, family);
}

GpStatus CloneFontFamily(GpFontFamily* family, GpFontFamily** clone)
{
    if (!family || !clone)
        return InvalidParameter;
    return Library().GdipCloneFontFamily(family, clone);
}

// Deletes a family, except the shared generic ones: those report Ok and stay, since the session
// and other callers still hold the same pointer.
GpStatus DeleteFontFamily(GpFontFamily* family)
{
    if (!family)
        return InvalidParameter;
    Session& session = TheSession();
    {
        // The lock covers just the comparison and is released before the library call.
        std::lock_guard guard(session.lock);
        if (family == session.genericSansSerif || family == session.genericSerif || family == session.genericMonospace)
            return Ok;
    }
    return Library().GdipDeleteFontFamily(family);
}

namespace {

// Fetches a generic family on first request and then returns the same pointer for the rest of the
// library session. slot selects which field of Session to use. Callers may pass the result to
// DeleteFontFamily like any other family.
GpStatus GenericFamily(GpFontFamily* Session::*slot, GpStatus (*fetch)(GpFontFamily**), GpFontFamily** family)
{
    if (!family)
        return InvalidParameter;
    Session& session = TheSession();
    std::lock_guard guard(session.lock);
    if (!(session.*slot)) {
        const GpStatus status = fetch(&(session.*slot));
        if (status != Ok)
            return status;
    }
    *family = session.*slot;
    return Ok;
}

// Called before the library makes the font, so even an attempt that fails keeps the library up at
// Shutdown.
void NoteFontMade()
{
    Session& session = TheSession();
    std::lock_guard guard(session.lock);
    session.fontsMade = true;
}

} // namespace

GpStatus GetGenericFontFamilySansSerif(GpFontFamily** family)
{
    return GenericFamily(&Session::genericSansSerif, Library().GdipGetGenericFontFamilySansSerif, family);
}

GpStatus GetGenericFontFamilySerif(GpFontFamily** family)
{
    return GenericFamily(&Session::genericSerif, Library().GdipGetGenericFontFamilySerif, family);
}

GpStatus GetGenericFontFamilyMonospace(GpFontFamily** family)
{
    return GenericFamily(&Session::genericMonospace, Library().GdipGetGenericFontFamilyMonospace, family);
}

GpStatus CreateFont(const GpFontFamily* family, REAL emSize, INT style, GpUnit unit, GpFont** font)
{
    if (!family || !font)
        return InvalidParameter;
    NoteFontMade();
    return Library().GdipCreateFont(family, emSize, style, unit, font);
}

GpStatus CloneFont(GpFont* font, GpFont** clone)
{
    if (!font || !clone)
        return InvalidParameter;
    NoteFontMade();
    return Library().GdipCloneFont(font, clone);
}

GpStatus DeleteFont(GpFont* font)
{
    if (!font)
        return InvalidParameter;
    return Library().GdipDeleteFont(font);
}

// ---- Text in fonts far larger than any target -----------------------------------------
//
// The engine rasterises a glyph whole whatever the clip, and once it has measured or drawn
// text of a face more than 65,535 pixels to the em, the face draws nothing for the rest of the
// process at the size it was used at before. So text in a font larger than MaxEngineTextPixels
// is laid out in the same face at that size and scaled: measured as the scaled box, drawn as
// the scaled outlines filled within the clip. Its cost follows the outlines and the clip.

namespace {

constexpr double MaxEngineTextPixels = 512;
constexpr GpFillMode WindingFill = 1; // glyph outlines overlap
constexpr INT TextHintOneBit = 2;     // one bit per pixel without grid fitting
constexpr INT SmoothingOff = 3;

// A font's stand-in at MaxEngineTextPixels: its family, style and unit, and the factor from
// the stand-in's size to the font's. None (Scale 1) for a font within the size.
struct TextStandIn {
    double Scale = 1;
    GpFontFamily* Family = nullptr;
    INT Style = FontStyleRegular;
    double EmPixels = 0;
    GpFont* Font = nullptr;

    TextStandIn() = default;
    // The object owns both handles, and a copy would delete them twice.
    TextStandIn(const TextStandIn&) = delete;
    TextStandIn& operator=(const TextStandIn&) = delete;
    ~TextStandIn()
    {
        if (Font)
            DeleteFont(Font);
        if (Family)
            DeleteFontFamily(Family);
    }
};

// Makes the stand-in of a font drawn on graphics; false for a font within the size (or one
// whose size cannot be read), which the engine takes as it is. A stand-in that cannot be made
// leaves Font null.
bool MakeTextStandIn(GpGraphics* graphics, const GpFont* font, TextStandIn& standIn)
{
    // The library's getters take a non-const font although they are used here just to read it.
    auto* handle = const_cast<GpFont*>(font);
    REAL size = 0;
    GpUnit unit = UnitPixel;
    REAL dpi = 96;
    if (!handle || GdipGetFontSize(handle, &size) != Ok || GdipGetFontUnit(handle, &unit) != Ok)
        return false;
    if (graphics && (GdipGetDpiY(graphics, &dpi) != Ok || !(dpi > 0)))
        dpi = 96;
    const double pixels = double(size) * UnitToPixels(unit, dpi);
    // Written as a negation so that a NaN size counts as within the limit.
    if (!(pixels > MaxEngineTextPixels))
        return false;
    standIn.Scale = pixels / MaxEngineTextPixels;
    standIn.EmPixels = MaxEngineTextPixels;
    // The size is divided in the font's own unit. If a later step fails, Family may already be
    // set; the destructor releases it.
    if (Library().GdipGetFamily(handle, &standIn.Family) != Ok || GdipGetFontStyle(handle, &standIn.Style) != Ok
        || CreateFont(standIn.Family, REAL(size / standIn.Scale), standIn.Style, unit, &standIn.Font) != Ok)
        standIn.Font = nullptr;
    return true;
}

GpRectF Scaled(const GpRectF& rect, double factor)
{
    return {REAL(rect.X * factor), REAL(rect.Y * factor), REAL(rect.Width * factor), REAL(rect.Height * factor)};
}

// The engine draws underline and strike-out thinner than a pixel at small sizes, so below
// about 16 pixels to the em they vanish. Text in a font with either line is drawn without
// them and the lines are filled here, at least a pixel thick, under and through the ink of
// each laid-out line, placed in proportion to the em as the GDI layer places them. False when
// the font cannot be taken apart (the engine then draws it as it is).
bool DrawStringWithLines(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                         const GpRectF* layoutRect, const GpStringFormat* format, const GpBrush* brush, INT style,
                         GpStatus& status)
{
    auto* handle = const_cast<GpFont*>(font);
    GpFontFamily* family = nullptr;
    REAL size = 0;
    GpUnit unit = UnitPixel;
    if (GdipGetFontSize(handle, &size) != Ok || GdipGetFontUnit(handle, &unit) != Ok ||
        Library().GdipGetFamily(handle, &family) != Ok)
        return false;
    // Clears just the two line styles: bold with underline, 1 + 4, becomes 1.
    const INT plain = style & ~(FontStyleUnderline | FontStyleStrikeout);
    GpFont* bare = nullptr;
    if (CreateFont(family, size, plain, unit, &bare) != Ok) {
        DeleteFontFamily(family);
        return false;
    }
    // From here on the function returns true and reports the drawing through status. If measuring
    // or outlining fails, the text stands without its lines.
    status = Library().GdipDrawString(graphics, text, length, bare, layoutRect, format, brush);
    REAL dpi = 96;
    if (GdipGetDpiY(graphics, &dpi) != Ok || !(dpi > 0))
        dpi = 96;
    const double em = double(size) * UnitToPixels(unit, dpi);
    std::uint16_t emHeight = 0, ascent = 0, spacing = 0;
    GdipGetEmHeight(family, plain, &emHeight);
    GdipGetCellAscent(family, plain, &ascent);
    GdipGetLineSpacing(family, plain, &spacing);
    GpRectF box{};
    GpPath* path = nullptr;
    // The checks on emHeight and spacing protect the divisions below. With an em of 16 pixels,
    // spacing 2560 and emHeight 2048, a line is 20 pixels high, so a box 41 high counts as 2
    // lines.
    if (status == Ok && emHeight > 0 && spacing > 0 &&
        GdipMeasureString(graphics, text, length, bare, layoutRect, format, &box, nullptr, nullptr) == Ok &&
        GdipCreatePath(WindingFill, &path) == Ok) {
        // The engine does not report the lines it filled: they are its box's height in lines.
        const int lines = std::max(1, int(std::lround(box.Height / (em * spacing / emHeight))));
        INT count = 0;
        std::vector<GpPointF> points;
        // The outline is laid out with the same box and format as the drawn text, so its points
        // show where each line's ink lies. Curve control points are counted too.
        if (GdipAddPathString(path, text, length, family, plain, REAL(em), layoutRect, format) == Ok &&
            GdipGetPointCount(path, &count) == Ok && count > 0) {
            points.resize(size_t(count));
            if (GdipGetPathPoints(path, points.data(), count) != Ok)
                points.clear();
        }
        // Each line's ink from left to right; the lines are stacked evenly in the measured box.
        const double lineHeight = double(box.Height) / lines;
        // Each extent starts inverted, so a line that receives no points, such as a blank one,
        // fails the right > left test below and gets no rule.
        std::vector<std::pair<double, double>> extents(size_t(lines), {HUGE_VAL, -HUGE_VAL});
        for (const GpPointF& point : points) {
            // Points that overhang the measured box are counted to the first or last line.
            const int line = std::clamp(int(std::floor((point.Y - box.Y) / lineHeight)), 0, lines - 1);
            extents[size_t(line)].first = std::min(extents[size_t(line)].first, double(point.X));
            extents[size_t(line)].second = std::max(extents[size_t(line)].second, double(point.X));
        }
        const double baseline = em * ascent / emHeight;
        // One pixel up to an em of about 30, then a twentieth of the em: 3 pixels at 60.
        const double thickness = std::max(1.0, std::round(em / 20));
        // With an em of 40 and a baseline at 36 the thickness is 2. The underline then starts at
        // 36 + 2 = 38 and the strike-out at 36 - 11 - 1 = 24.
        std::vector<double> offsets; // from the line's top
        if (style & FontStyleUnderline)
            offsets.push_back(std::round(baseline) + std::max(1.0, std::round(em * 0.06)));
        if (style & FontStyleStrikeout)
            offsets.push_back(std::round(baseline) - std::round(em * 0.27) - std::floor(thickness / 2));
        for (int line = 0; line < lines; ++line) {
            const auto [left, right] = extents[size_t(line)];
            if (!(right > left))
                continue;
            // The top is rounded, and the ends below are widened to whole units, so that a thin
            // rule is not smeared over two pixel rows.
            const double top = std::round(box.Y + line * lineHeight);
            for (const double offset : offsets)
                FillRectangle(graphics, const_cast<GpBrush*>(brush), REAL(std::floor(left)), REAL(top + offset),
                                  REAL(std::ceil(right) - std::floor(left)), REAL(thickness));
        }
    }
    if (path)
        GdipDeletePath(path);
    DeleteFont(bare);
    DeleteFontFamily(family);
    return true;
}

// The layout box text is drawn in under the rule for far coordinates (see GdiPlusFacade.h):
// false when the text draws nothing (status then says why, Ok when it lies out of reach).
bool ReachableLayout(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                     const GpStringFormat* format, const GpBrush* brush, const GpRectF*& layoutRect,
                     GpRectF& reachable, GpStatus& status)
{
    status = Ok;
    // With an argument missing the text is let through unchanged, so the library itself decides
    // the status.
    if (!graphics || !text || !layoutRect || !font || !brush)
        return true;
    // Works on a copy so that the caller's rectangle stays as it was. layoutRect then points at
    // reachable, which must live until the text has been drawn.
    reachable = *layoutRect;
    bool draw = true;
    status = Detail::TextBoxWithinReach(graphics, text, length, font, format, reachable, draw);
    layoutRect = &reachable;
    return status == Ok && draw;
}

} // namespace

// Draws text in one of three ways after checking its reach: ordinary fonts go to the engine, fonts
// with underline or strike-out are drawn bare with the lines added, and oversized fonts are filled
// as scaled outlines.
GpStatus DrawString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font, const GpRectF* layoutRect,
                    const GpStringFormat* format, const GpBrush* brush)
{
    GpRectF reachable{};
    GpStatus reached = Ok;
    if (!ReachableLayout(graphics, text, length, font, format, brush, layoutRect, reachable, reached))
        return reached;
    TextStandIn standIn;
    // The null checks stand before MakeTextStandIn so that incomplete calls also end in the
    // engine's own argument checks.
    if (!graphics || !text || !layoutRect || !brush || !MakeTextStandIn(graphics, font, standIn)) {
        INT style = FontStyleRegular;
        GpStatus status = Ok;
        if (graphics && text && layoutRect && brush && font &&
            GdipGetFontStyle(const_cast<GpFont*>(font), &style) == Ok &&
            (style & (FontStyleUnderline | FontStyleStrikeout)) &&
            DrawStringWithLines(graphics, text, length, font, layoutRect, format, brush, style, status))
            return status;
        return Library().GdipDrawString(graphics, text, length, font, layoutRect, format, brush);
    }
    if (!standIn.Font)
        return GenericError;
    // The box shrinks by the factor the transform later restores: at Scale 2, (100, 40, 600, 200)
    // is laid out as (50, 20, 300, 100) and lands in its old place.
    const GpRectF layout = Scaled(*layoutRect, 1 / standIn.Scale);
    GpPath* path = nullptr;
    GpStatus status = GdipCreatePath(WindingFill, &path);
    if (status != Ok)
        return status;
    status = GdipAddPathString(path, text, length, standIn.Family, standIn.Style, REAL(standIn.EmPixels), &layout,
                               format);
    // Smoothing and transform are changed below, and the saved state puts both back.
    GraphicsState state = 0;
    if (status == Ok)
        status = GdipSaveGraphics(graphics, &state);
    if (status == Ok) {
        INT hint = 0;
        GdipGetTextRenderingHint(graphics, &hint);
        // Outlines follow the smoothing mode and not the text hint, so the hint is translated: the
        // two one-bit hints fill without smoothing, the others with it.
        const bool aliased = hint == TextRenderingHintSingleBitPerPixelGridFit || hint == TextHintOneBit;
        GdipSetSmoothingMode(graphics, aliased ? SmoothingOff : SmoothingModeAntiAlias);
        // Prepended, so the enlargement applies to the outline before the caller's own transform.
        GdipScaleWorldTransform(graphics, REAL(standIn.Scale), REAL(standIn.Scale), MatrixOrderPrepend);
        status = FillPath(graphics, const_cast<GpBrush*>(brush), path);
        GdipRestoreGraphics(graphics, state);
    }
    GdipDeletePath(path);
    return status;
}

GpStatus DrawEngineString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                          const GpRectF* layoutRect, const GpStringFormat* format, const GpBrush* brush)
{
    GpRectF reachable{};
    GpStatus status = Ok;
    if (!ReachableLayout(graphics, text, length, font, format, brush, layoutRect, reachable, status))
        return status;
    return Library().GdipDrawString(graphics, text, length, font, layoutRect, format, brush);
}

GpStatus MeasureString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                       const GpRectF* layoutRect, const GpStringFormat* format, GpRectF* boundingBox,
                       INT* codepointsFitted, INT* linesFilled)
{
    TextStandIn standIn;
    if (!graphics || !text || !layoutRect || !boundingBox || !MakeTextStandIn(graphics, font, standIn))
        return GdipMeasureString(graphics, text, length, font, layoutRect, format, boundingBox, codepointsFitted,
                                 linesFilled);
    if (!standIn.Font)
        return GenericError;
    const GpRectF layout = Scaled(*layoutRect, 1 / standIn.Scale);
    const GpStatus status =
        GdipMeasureString(graphics, text, length, standIn.Font, &layout, format, boundingBox, codepointsFitted,
                          linesFilled);
    if (status == Ok)
        *boundingBox = Scaled(*boundingBox, standIn.Scale);
    return status;
}

// ---- Exports libgdiplus lacks -----------------------------------------------------------

GpStatus GetRegionBoundsI(GpRegion* region, GpGraphics* graphics, GpRect* rect)
{
    // Rounds outwards so that the integer rectangle covers the whole region: X 1.5 with width 2.2
    // spans 1 to 4, a width of 3. The far edges are added in double to avoid float rounding.
    if (!region || !graphics || !rect)
        return InvalidParameter;
    GpRectF bounds{};
    const GpStatus status = GdipGetRegionBounds(region, graphics, &bounds);
    if (status != Ok)
        return status;
    const double left = std::floor(bounds.X), top = std::floor(bounds.Y);
    const double right = std::ceil(double(bounds.X) + bounds.Width), bottom = std::ceil(double(bounds.Y) + bounds.Height);
    *rect = GpRect{INT(left), INT(top), INT(right - left), INT(bottom - top)};
    return Ok;
}

// Owns a private copy of the bitmap, released in DeleteCachedBitmap.
struct GpCachedBitmap {
    GpBitmap* copy = nullptr;
};

// Clones the whole bitmap in premultiplied form, so later changes to the source do not show. The
// graphics is only checked for null; the copy is not tied to it.
GpStatus CreateCachedBitmap(GpBitmap* bitmap, GpGraphics* graphics, GpCachedBitmap** cached)
{
    if (!bitmap || !graphics || !cached)
        return InvalidParameter;
    UINT width = 0, height = 0;
    GpStatus status = GdipGetImageWidth(bitmap, &width);
    if (status == Ok)
        status = GdipGetImageHeight(bitmap, &height);
    GpBitmap* copy = nullptr;
    if (status == Ok)
        status = GdipCloneBitmapAreaI(0, 0, INT(width), INT(height), PixelFormat32bppPARGB, bitmap, &copy);
    if (status != Ok)
        return status;
    *cached = new GpCachedBitmap{copy};
    return Ok;
}

GpStatus DeleteCachedBitmap(GpCachedBitmap* cached)
{
    if (!cached)
        return InvalidParameter;
    GdipDisposeImage(cached->copy);
    delete cached;
    return Ok;
}

// Draws the copy through DrawImageI, so the graphics's current state applies to it as to an
// ordinary image.
GpStatus DrawCachedBitmap(GpGraphics* graphics, GpCachedBitmap* cached, INT x, INT y)
{
    if (!graphics || !cached)
        return InvalidParameter;
    return DrawImageI(graphics, cached->copy, x, y);
}

// Converts an uncompressed device-independent bitmap of 1 to 32 bits per pixel into an opaque
// bitmap. Pixels are first decoded into an RGB32 image, whose content is then copied.
GpStatus CreateBitmapFromGdiDib(const BITMAPINFO* info, const void* bits, GpBitmap** bitmap)
{
    if (!info || !bits || !bitmap)
        return InvalidParameter;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    const int bitCount = header.biBitCount;
    const bool knownDepth = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
    // Sizes are limited to 32,768 each way. The height is widened to 64 bits before abs, because
    // the most negative 32-bit value has no positive counterpart.
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biCompression != 0 || !knownDepth || header.biWidth <= 0
        || header.biHeight == 0 || header.biWidth > 0x8000 || std::abs(qint64(header.biHeight)) > 0x8000)
        return InvalidParameter;
    const int width = header.biWidth;
    const int height = int(std::abs(qint64(header.biHeight)));
    // A positive height means the last row is stored first: with height 4, output row 0 reads
    // stored row 3.
    const bool bottomUp = header.biHeight > 0;
    // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, which take 12 bytes.
    const qint64 stride = ((qint64(width) * bitCount + 31) / 32) * 4;
    // The table follows the header at its stated size, so longer header versions work too.
    const RGBQUAD* palette = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + header.biSize);
    // A colour count of 0 means the full table for the depth, 256 entries at 8 bits. Deeper
    // formats use no table.
    const int paletteSize = bitCount <= 8 ? (header.biClrUsed ? int(header.biClrUsed) : 1 << bitCount) : 0;

    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return OutOfMemory;
    const BYTE* rows = static_cast<const BYTE*>(bits);
    for (int y = 0; y < height; ++y) {
        const BYTE* row = rows + stride * (bottomUp ? height - 1 - y : y);
        auto* target = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            quint32 rgb = 0;
            if (bitCount <= 8) {
                // Pixels are packed from the high bits down. At 4 bits, x = 3 falls in byte 1 with
                // shift 8 - 4 * 2 = 0, the low half.
                const int perByte = 8 / bitCount;
                const int shift = 8 - bitCount * (x % perByte + 1);
                const int index = (row[x / perByte] >> shift) & ((1 << bitCount) - 1);
                // An index beyond the table leaves the pixel black and keeps the read inside the
                // table.
                if (index < paletteSize) {
                    const RGBQUAD& entry = palette[index];
                    rgb = quint32(entry.rgbRed) << 16 | quint32(entry.rgbGreen) << 8 | entry.rgbBlue;
                }
            } else if (bitCount == 16) {
                // Five bits per channel, with the top bit ignored. Repeating the high bits in the
                // low ones stretches the range fully: 31 becomes 248 + 7 = 255.
                const unsigned value = row[2 * x] | unsigned(row[2 * x + 1]) << 8;
                const unsigned r = (value >> 10) & 31, g = (value >> 5) & 31, b = value & 31;
                rgb = quint32((r << 3) | (r >> 2)) << 16 | quint32((g << 3) | (g >> 2)) << 8 | ((b << 3) | (b >> 2));
            } else {
                // Bytes are stored blue, green, red; at 32 bits the fourth byte is skipped.
                const BYTE* pixel = row + x * (bitCount / 8);
                rgb = quint32(pixel[2]) << 16 | quint32(pixel[1]) << 8 | pixel[0];
            }
            target[x] = 0xFF000000u | rgb;
        }
    }
    return CreateBitmapFromImage(image, ImageAlpha::Ignore, bitmap);
}

// Accepts the comment and drops it; nothing is drawn or stored.
GpStatus Comment(GpGraphics* graphics, UINT, const BYTE*)
{
    return graphics ? Ok : InvalidParameter;
}

// Unsupported here; the result pointer is not written, so callers must go by the status.
GpStatus CreateMetafileFromWmfFile(const WCHAR*, const void*, GpImage**)
{
    return NotImplemented;
}

GpStatus CreateStreamOnFile(const WCHAR*, UINT, void**)
{
    return NotImplemented;
}

// Returns 0, meaning no bytes were converted, and leaves the buffer untouched.
UINT EmfToWmfBits(void*, UINT, BYTE*, INT, INT)
{
    return 0;
}

// Like the next two functions, it reports NotImplemented without writing to its output arguments.
GpStatus FontCollectionEnumerable(GpFontCollection*, GpGraphics*, INT*)
{
    return NotImplemented;
}

GpStatus FontCollectionEnumerate(GpFontCollection*, INT, GpFontFamily**, INT*, GpGraphics*)
{
    return NotImplemented;
}

GpStatus PathIterIsValid(GpPathIterator*, BOOL*)
{
    return NotImplemented;
}

} // namespace GdiPlus
