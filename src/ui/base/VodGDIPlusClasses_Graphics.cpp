// TGPGraphics, the binding's drawing surface, and TGPCachedBitmap.
#include "ui/base/VodGDIPlusClasses.h"

#include <vector>

namespace VodGDIPlusClasses {

using namespace VodGDIPlusApi;

namespace {

// A reference to the shared entry-point table, not a copy, so function pointers filled in after
// this initialisation are still seen here. Each wrapper below passes a member of this table to
// Call together with the arguments for the flat GDI+ function.
TGdiplusEntryPoints& Api = GdiplusEntryPoints;

// An array argument with its count: a negative count or a missing array for a positive one is
// refused before GDI+ sees it.
template <class T>
bool ArrayGiven(const T* array, INT count)
{
    // The pointer is tested only when count is above zero. A null array with count 0 passes, a
    // null array with count 3 fails, and a valid array with count -1 fails on the first test.
    // Passing means only that pointer and count agree; minimum point counts are left to GDI+.
    return count >= 0 && (count == 0 || array);
}

const WCHAR* Utf16(const QString& text)
{
    // QString already stores UTF-16, so this changes just the pointer type and converts nothing.
    // The pointer belongs to the string and is good only while that string lives unmodified, so
    // use it inside the call that needs it and do not store it.
    return reinterpret_cast<const WCHAR*>(text.utf16());
}

} // namespace

// ---- TGPCachedBitmap ----------------------------------------------------------------------------

TGPCachedBitmap::TGPCachedBitmap(TGPBitmap* bitmap, TGPGraphics* graphics)
{
    // GDI+ prepares the pixels in a format suited to the device behind this graphics object, which
    // is what makes later drawing fast. If the display's colour depth changes afterwards, drawing
    // the cached copy fails and it has to be built again. The constructor cannot return a status,
    // so callers read the outcome through GetLastStatus.
    lastResult = Call(Api.GdipCreateCachedBitmap, NativeOf(bitmap), NativeOf(graphics), &nativeCachedBitmap);
}

TGPCachedBitmap::~TGPCachedBitmap()
{
    Call(Api.GdipDeleteCachedBitmap, nativeCachedBitmap);
}

// Reading the status also clears it: a failed construction is reported by the first call, and a
// second call returns Ok. Keep the returned value if it is needed more than once.
Status TGPCachedBitmap::GetLastStatus()
{
    const Status status = lastResult;
    lastResult = Ok;
    return status;
}

// ---- Construction and state ---------------------------------------------------------------------

TGPGraphics::TGPGraphics(HDC hdc)
{
    // The device context stays the caller's. It has to outlive this object, because GDI+ goes on
    // drawing through it until the native graphics is deleted in the destructor.
    lastResult = Call(Api.GdipCreateFromHDC, hdc, &nativeGraphics);
}

TGPGraphics::TGPGraphics(HDC hdc, void* hdevice)
{
    lastResult = Call(Api.GdipCreateFromHDC2, hdc, hdevice, &nativeGraphics);
}

TGPGraphics::TGPGraphics(ULONG_PTR hwnd, bool icm)
{
    // The flag picks the entry point, not an argument: the ICM variant creates a surface that
    // applies colour management. Both entries must keep the same signature, since the conditional
    // expression has to yield one pointer type.
    lastResult = Call(icm ? Api.GdipCreateFromHWNDICM : Api.GdipCreateFromHWND, hwnd, &nativeGraphics);
}

TGPGraphics::TGPGraphics(TGPImage* image)
{
    // The test is needed because nativeImage is read straight through the pointer. With a null
    // image no native call is made, and both lastResult and nativeGraphics keep the values they
    // were initialised with. For a real image, drawing goes into its pixels, so the image must
    // outlive this object. GDI+ refuses images in indexed pixel formats.
    if (image)
        lastResult = Call(Api.GdipGetImageGraphicsContext, image->nativeImage, &nativeGraphics);
}

TGPGraphics::~TGPGraphics()
{
    // The status is dropped because the object that would hold it is going away. Destroy a
    // graphics made from a device context before that context is released or deleted.
    Call(Api.GdipDeleteGraphics, nativeGraphics);
}

// Like the other From functions, this allocates with new and hands ownership to the caller, who
// must delete the result. A failed native creation does not give a null pointer, so check
// GetLastStatus on the returned object before drawing.
TGPGraphics* TGPGraphics::FromHDC(HDC hdc)
{
    return new TGPGraphics(hdc);
}

TGPGraphics* TGPGraphics::FromHDC(HDC hdc, void* hdevice)
{
    return new TGPGraphics(hdc, hdevice);
}

TGPGraphics* TGPGraphics::FromHWND(ULONG_PTR hwnd, bool icm)
{
    return new TGPGraphics(hwnd, icm);
}

TGPGraphics* TGPGraphics::FromImage(TGPImage* image)
{
    return new TGPGraphics(image);
}

// Records failures only and passes the status through, so a wrapper can record and return in one
// expression. A later success does not wipe out an earlier failure: if DrawLine fails and
// FillRectangle then succeeds, GetLastStatus still reports the DrawLine failure. If two calls
// fail, the later one replaces the earlier.
Status TGPGraphics::SetStatus(Status status)
{
    if (status != Ok)
        lastResult = status;
    return status;
}

// Returns the latest recorded failure and resets the record to Ok. This allows a whole batch of
// drawing calls to be checked once at the end, but a stale failure from before the batch shows up
// too unless it is read out first.
Status TGPGraphics::GetLastStatus()
{
    const Status status = lastResult;
    lastResult = Ok;
    return status;
}

void TGPGraphics::Flush(FlushIntention intention)
{
    // The result is neither returned nor recorded, so a failing flush leaves lastResult as it was.
    // The intention decides whether GDI+ merely starts the pending drawing or also waits for it to
    // finish.
    Call(Api.GdipFlush, nativeGraphics, intention);
}

// Lends out a device context for plain GDI drawing. Until it is given back through ReleaseHDC,
// GDI+ treats this graphics as busy and refuses other calls on it with ObjectBusy, so keep the
// stretch between the two calls short and pair them on every path, early returns included.
HDC TGPGraphics::GetHDC()
{
    HDC dc = nullptr;
    // Null is returned explicitly on failure, so callers can test the handle alone; the reason
    // stays available through GetLastStatus.
    if (SetStatus(Call(Api.GdipGetDC, nativeGraphics, &dc)) != Ok)
        return nullptr;
    return dc;
}

void TGPGraphics::ReleaseHDC(HDC hdc)
{
    SetStatus(Call(Api.GdipReleaseDC, nativeGraphics, hdc));
}

Status TGPGraphics::SetRenderingOrigin(INT x, INT y)
{
    // The origin shifts dither and hatch patterns, not the coordinates of shapes. Setting it to
    // match a scrolled position keeps a hatch brush aligned between areas painted at different
    // times.
    return SetStatus(Call(Api.GdipSetRenderingOrigin, nativeGraphics, x, y));
}

Status TGPGraphics::GetRenderingOrigin(INT& x, INT& y)
{
    // Both outputs are cleared before the call, so the caller does not read uninitialised values
    // if it fails. A result of 0, 0 is also a legitimate origin, and the returned status tells the
    // two apart.
    x = 0;
    y = 0;
    return SetStatus(Call(Api.GdipGetRenderingOrigin, nativeGraphics, &x, &y));
}

Status TGPGraphics::SetCompositingMode(CompositingMode compositingMode)
{
    return SetStatus(Call(Api.GdipSetCompositingMode, nativeGraphics, compositingMode));
}

CompositingMode TGPGraphics::GetCompositingMode()
{
    // The flat API writes the mode through an INT pointer, hence the local and the cast on return.
    // If the call fails without writing, the caller gets CompositingModeSourceOver, which is also
    // a real mode, so only GetLastStatus reveals the failure. GetTextRenderingHint behaves the
    // same way with its system default.
    INT mode = CompositingModeSourceOver;
    SetStatus(Call(Api.GdipGetCompositingMode, nativeGraphics, &mode));
    return CompositingMode(mode);
}

Status TGPGraphics::SetCompositingQuality(INT compositingQuality)
{
    return SetStatus(Call(Api.GdipSetCompositingQuality, nativeGraphics, compositingQuality));
}

INT TGPGraphics::GetCompositingQuality()
{
    INT quality = 0;
    SetStatus(Call(Api.GdipGetCompositingQuality, nativeGraphics, &quality));
    return quality;
}

Status TGPGraphics::SetTextRenderingHint(TextRenderingHint newMode)
{
    return SetStatus(Call(Api.GdipSetTextRenderingHint, nativeGraphics, newMode));
}

TextRenderingHint TGPGraphics::GetTextRenderingHint()
{
    INT hint = TextRenderingHintSystemDefault;
    SetStatus(Call(Api.GdipGetTextRenderingHint, nativeGraphics, &hint));
    return TextRenderingHint(hint);
}

Status TGPGraphics::SetTextContrast(UINT contrast)
{
    return SetStatus(Call(Api.GdipSetTextContrast, nativeGraphics, contrast));
}

UINT TGPGraphics::GetTextContrast()
{
    UINT contrast = 0;
    SetStatus(Call(Api.GdipGetTextContrast, nativeGraphics, &contrast));
    return contrast;
}

Status TGPGraphics::SetInterpolationMode(INT interpolationMode)
{
    return SetStatus(Call(Api.GdipSetInterpolationMode, nativeGraphics, interpolationMode));
}

INT TGPGraphics::GetInterpolationMode()
{
    // Starts from the Invalid value, so a failed query can be recognised from the result itself,
    // unlike the getters that fall back to a usable mode. GetSmoothingMode and GetPixelOffsetMode
    // follow the same pattern. Do not feed such a value back into the setter when restoring
    // settings.
    INT mode = InterpolationModeInvalid;
    SetStatus(Call(Api.GdipGetInterpolationMode, nativeGraphics, &mode));
    return mode;
}

Status TGPGraphics::SetSmoothingMode(INT smoothingMode)
{
    return SetStatus(Call(Api.GdipSetSmoothingMode, nativeGraphics, smoothingMode));
}

INT TGPGraphics::GetSmoothingMode()
{
    INT mode = SmoothingModeInvalid;
    SetStatus(Call(Api.GdipGetSmoothingMode, nativeGraphics, &mode));
    return mode;
}

Status TGPGraphics::SetPixelOffsetMode(INT pixelOffsetMode)
{
    return SetStatus(Call(Api.GdipSetPixelOffsetMode, nativeGraphics, pixelOffsetMode));
}

INT TGPGraphics::GetPixelOffsetMode()
{
    INT mode = PixelOffsetModeInvalid;
    SetStatus(Call(Api.GdipGetPixelOffsetMode, nativeGraphics, &mode));
    return mode;
}

Status TGPGraphics::SetTransform(TGPMatrix* matrix)
{
    // Replaces the whole world transform, whereas the Multiply, Translate, Scale and Rotate
    // methods below combine with the one already in place.
    return SetStatus(Call(Api.GdipSetWorldTransform, nativeGraphics, NativeOf(matrix)));
}

Status TGPGraphics::ResetTransform()
{
    return SetStatus(Call(Api.GdipResetWorldTransform, nativeGraphics));
}

Status TGPGraphics::MultiplyTransform(TGPMatrix* matrix, MatrixOrder order)
{
    return SetStatus(Call(Api.GdipMultiplyWorldTransform, nativeGraphics, NativeOf(matrix), order));
}

// The order argument decides whether the new step acts before or after the existing transform.
// Take a translation by (10, 0) followed by a scale of 2: with prepend, point (1, 1) is scaled
// first and lands on (12, 2); with append, it is moved first and lands on (22, 2). Scale, Rotate
// and Multiply take the same argument.
Status TGPGraphics::TranslateTransform(REAL dx, REAL dy, MatrixOrder order)
{
    return SetStatus(Call(Api.GdipTranslateWorldTransform, nativeGraphics, dx, dy, order));
}

Status TGPGraphics::ScaleTransform(REAL sx, REAL sy, MatrixOrder order)
{
    return SetStatus(Call(Api.GdipScaleWorldTransform, nativeGraphics, sx, sy, order));
}

Status TGPGraphics::RotateTransform(REAL angle, MatrixOrder order)
{
    // The angle is in degrees, and with the default downward y axis a positive value turns
    // clockwise. The rotation is about the origin, so turning around another point needs
    // translations before and after it.
    return SetStatus(Call(Api.GdipRotateWorldTransform, nativeGraphics, angle, order));
}

Status TGPGraphics::GetTransform(TGPMatrix* matrix)
{
    // The matrix is an output here: GDI+ writes the current world transform into the caller's
    // existing native matrix, so the wrapper must already have been created successfully.
    return SetStatus(Call(Api.GdipGetWorldTransform, nativeGraphics, NativeOf(matrix)));
}

Status TGPGraphics::SetPageUnit(Unit_ unit_)
{
    // Page unit and page scale form a second stage, applied after the world transform when page
    // coordinates are turned into device pixels. They therefore also affect pen widths and sizes
    // given in page units.
    return SetStatus(Call(Api.GdipSetPageUnit, nativeGraphics, unit_));
}

Status TGPGraphics::SetPageScale(REAL scale)
{
    return SetStatus(Call(Api.GdipSetPageScale, nativeGraphics, scale));
}

Unit_ TGPGraphics::GetPageUnit()
{
    // UnitWorld is the fallback if the query fails without writing. GDI+ does not accept it as a
    // page unit, so a saved value should be checked before it is passed to SetPageUnit.
    INT unit = UnitWorld;
    SetStatus(Call(Api.GdipGetPageUnit, nativeGraphics, &unit));
    return Unit_(unit);
}

REAL TGPGraphics::GetPageScale()
{
    REAL scale = 0;
    SetStatus(Call(Api.GdipGetPageScale, nativeGraphics, &scale));
    return scale;
}

REAL TGPGraphics::GetDpiX()
{
    // Zero is what the caller sees if the query fails without writing a value. Code that divides
    // by the resolution must check for it; GetDpiY and GetPageScale have the same fallback.
    REAL dpi = 0;
    SetStatus(Call(Api.GdipGetDpiX, nativeGraphics, &dpi));
    return dpi;
}

REAL TGPGraphics::GetDpiY()
{
    REAL dpi = 0;
    SetStatus(Call(Api.GdipGetDpiY, nativeGraphics, &dpi));
    return dpi;
}

// Converts the points in place, so the caller's array holds the results afterwards and the
// originals are lost. With a world transform that translates by (10, 0), going from world to page
// space turns (0, 0) into (10, 0). The TGPPoint overload stores whole numbers, so repeated
// conversions through it can accumulate rounding.
Status TGPGraphics::TransformPoints(CoordinateSpace destSpace, CoordinateSpace srcSpace, TGPPointF* pts, INT count)
{
    if (!ArrayGiven(pts, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipTransformPoints, nativeGraphics, destSpace, srcSpace, pts, count));
}

Status TGPGraphics::TransformPoints(CoordinateSpace destSpace, CoordinateSpace srcSpace, TGPPoint* pts, INT count)
{
    if (!ArrayGiven(pts, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipTransformPointsI, nativeGraphics, destSpace, srcSpace, pts, count));
}

Status TGPGraphics::GetNearestColor(ARGB& color)
{
    // The colour is both input and output: the caller passes the wanted colour and finds it
    // replaced by the nearest one the surface can show. Keep a copy if the original is needed
    // later.
    return SetStatus(Call(Api.GdipGetNearestColor, nativeGraphics, &color));
}

// ---- Drawing with a pen -------------------------------------------------------------------------

Status TGPGraphics::DrawLine(TGPPen* pen, REAL x1, REAL y1, REAL x2, REAL y2)
{
    // The floating-point overloads call the plain entry point and the integer ones call the
    // version ending in I. The argument types alone choose between them, so mixing INT and REAL
    // coordinates in one call can make the overload ambiguous.
    return SetStatus(Call(Api.GdipDrawLine, nativeGraphics, NativeOf(pen), x1, y1, x2, y2));
}

Status TGPGraphics::DrawLine(TGPPen* pen, const TGPPointF& pt1, const TGPPointF& pt2)
{
    // Unpacks the points and goes through the coordinate overload, which records the status, so
    // there is no SetStatus here. The other overloads that take points or rectangles by reference
    // and forward to a sibling work the same way.
    return DrawLine(pen, pt1.X, pt1.Y, pt2.X, pt2.Y);
}

Status TGPGraphics::DrawLine(TGPPen* pen, INT x1, INT y1, INT x2, INT y2)
{
    return SetStatus(Call(Api.GdipDrawLineI, nativeGraphics, NativeOf(pen), x1, y1, x2, y2));
}

Status TGPGraphics::DrawLine(TGPPen* pen, const TGPPoint& pt1, const TGPPoint& pt2)
{
    return DrawLine(pen, pt1.X, pt1.Y, pt2.X, pt2.Y);
}

// Joins consecutive points and leaves the figure open; DrawPolygon takes the same input but adds
// the closing line from last point to first. A bad array is turned away before the native call,
// and the refusal is recorded like any other failure.
Status TGPGraphics::DrawLines(TGPPen* pen, const TGPPointF* points, INT count)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipDrawLines, nativeGraphics, NativeOf(pen), points, count));
}

Status TGPGraphics::DrawLines(TGPPen* pen, const TGPPoint* points, INT count)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipDrawLinesI, nativeGraphics, NativeOf(pen), points, count));
}

// The rectangle bounds the full ellipse from which the arc is cut, not the arc itself. Angles are
// in degrees, clockwise from the positive x axis: a start of 0 with a sweep of 90 runs from the
// rightmost point to the lowest one. DrawPie and FillPie read their angles the same way.
Status TGPGraphics::DrawArc(TGPPen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle)
{
    return SetStatus(Call(Api.GdipDrawArc, nativeGraphics, NativeOf(pen), x, y, width, height, startAngle, sweepAngle));
}

Status TGPGraphics::DrawArc(TGPPen* pen, const TGPRectF& rect, REAL startAngle, REAL sweepAngle)
{
    return DrawArc(pen, rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
}

Status TGPGraphics::DrawArc(TGPPen* pen, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle)
{
    return SetStatus(Call(Api.GdipDrawArcI, nativeGraphics, NativeOf(pen), x, y, width, height, startAngle, sweepAngle));
}

Status TGPGraphics::DrawArc(TGPPen* pen, const TGPRect& rect, REAL startAngle, REAL sweepAngle)
{
    return DrawArc(pen, rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
}

// The curve runs from the first point to the fourth; the second and third are control points that
// pull it and usually do not lie on it. Their order therefore matters.
Status TGPGraphics::DrawBezier(TGPPen* pen, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4)
{
    return SetStatus(Call(Api.GdipDrawBezier, nativeGraphics, NativeOf(pen), x1, y1, x2, y2, x3, y3, x4, y4));
}

Status TGPGraphics::DrawBezier(TGPPen* pen, const TGPPointF& pt1, const TGPPointF& pt2, const TGPPointF& pt3,
                               const TGPPointF& pt4)
{
    return DrawBezier(pen, pt1.X, pt1.Y, pt2.X, pt2.Y, pt3.X, pt3.Y, pt4.X, pt4.Y);
}

Status TGPGraphics::DrawBezier(TGPPen* pen, INT x1, INT y1, INT x2, INT y2, INT x3, INT y3, INT x4, INT y4)
{
    return SetStatus(Call(Api.GdipDrawBezierI, nativeGraphics, NativeOf(pen), x1, y1, x2, y2, x3, y3, x4, y4));
}

Status TGPGraphics::DrawBezier(TGPPen* pen, const TGPPoint& pt1, const TGPPoint& pt2, const TGPPoint& pt3,
                               const TGPPoint& pt4)
{
    return DrawBezier(pen, pt1.X, pt1.Y, pt2.X, pt2.Y, pt3.X, pt3.Y, pt4.X, pt4.Y);
}

// Adjacent curves share an end point, so GDI+ expects one point plus three for each curve: 4
// points make one curve and 7 make two. Only the pointer and sign of count are checked here; a
// count such as 5 is left for GDI+ to refuse.
Status TGPGraphics::DrawBeziers(TGPPen* pen, const TGPPointF* points, INT count)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipDrawBeziers, nativeGraphics, NativeOf(pen), points, count));
}

Status TGPGraphics::DrawBeziers(TGPPen* pen, const TGPPoint* points, INT count)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipDrawBeziersI, nativeGraphics, NativeOf(pen), points, count));
}

// The outline is centred on the rectangle's edges. With default settings and a pen one pixel wide,
// a rectangle at 0 with width 10 touches pixel columns 0 to 10, eleven in all, whereas
// FillRectangle with the same numbers covers ten.
Status TGPGraphics::DrawRectangle(TGPPen* pen, REAL x, REAL y, REAL width, REAL height)
{
    return SetStatus(Call(Api.GdipDrawRectangle, nativeGraphics, NativeOf(pen), x, y, width, height));
}

Status TGPGraphics::DrawRectangle(TGPPen* pen, const TGPRectF& rect)
{
    return DrawRectangle(pen, rect.X, rect.Y, rect.Width, rect.Height);
}

Status TGPGraphics::DrawRectangle(TGPPen* pen, INT x, INT y, INT width, INT height)
{
    return SetStatus(Call(Api.GdipDrawRectangleI, nativeGraphics, NativeOf(pen), x, y, width, height));
}

Status TGPGraphics::DrawRectangle(TGPPen* pen, const TGPRect& rect)
{
    return DrawRectangle(pen, rect.X, rect.Y, rect.Width, rect.Height);
}

Status TGPGraphics::DrawRectangles(TGPPen* pen, const TGPRectF* rects, INT count)
{
    if (!ArrayGiven(rects, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipDrawRectangles, nativeGraphics, NativeOf(pen), rects, count));
}

Status TGPGraphics::DrawRectangles(TGPPen* pen, const TGPRect* rects, INT count)
{
    if (!ArrayGiven(rects, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipDrawRectanglesI, nativeGraphics, NativeOf(pen), rects, count));
}

Status TGPGraphics::DrawEllipse(TGPPen* pen, REAL x, REAL y, REAL width, REAL height)
{
    return SetStatus(Call(Api.GdipDrawEllipse, nativeGraphics, NativeOf(pen), x, y, width, height));
}

Status TGPGraphics::DrawEllipse(TGPPen* pen, const TGPRectF& rect)
{
    return DrawEllipse(pen, rect.X, rect.Y, rect.Width, rect.Height);
}

Status TGPGraphics::DrawEllipse(TGPPen* pen, INT x, INT y, INT width, INT height)
{
    return SetStatus(Call(Api.GdipDrawEllipseI, nativeGraphics, NativeOf(pen), x, y, width, height));
}

Status TGPGraphics::DrawEllipse(TGPPen* pen, const TGPRect& rect)
{
    return DrawEllipse(pen, rect.X, rect.Y, rect.Width, rect.Height);
}

// Adds to the arc the two straight lines joining its ends to the centre of the ellipse, giving a
// closed wedge where DrawArc leaves an open curve.
Status TGPGraphics::DrawPie(TGPPen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle)
{
    return SetStatus(Call(Api.GdipDrawPie, nativeGraphics, NativeOf(pen), x, y, width, height, startAngle, sweepAngle));
}

Status TGPGraphics::DrawPie(TGPPen* pen, const TGPRectF& rect, REAL startAngle, REAL sweepAngle)
{
    return DrawPie(pen, rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
}

Status TGPGraphics::DrawPie(TGPPen* pen, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle)
{
    return SetStatus(Call(Api.GdipDrawPieI, nativeGraphics, NativeOf(pen), x, y, width, height, startAngle, sweepAngle));
}

Status TGPGraphics::DrawPie(TGPPen* pen, const TGPRect& rect, REAL startAngle, REAL sweepAngle)
{
    return DrawPie(pen, rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
}

Status TGPGraphics::DrawPolygon(TGPPen* pen, const TGPPointF* points, INT count)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipDrawPolygon, nativeGraphics, NativeOf(pen), points, count));
}

Status TGPGraphics::DrawPolygon(TGPPen* pen, const TGPPoint* points, INT count)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipDrawPolygonI, nativeGraphics, NativeOf(pen), points, count));
}

Status TGPGraphics::DrawPath(TGPPen* pen, TGPGraphicsPath* path)
{
    return SetStatus(Call(Api.GdipDrawPath, nativeGraphics, NativeOf(pen), NativeOf(path)));
}

// Passes a smooth cardinal spline through every point, using GDI+'s default tension. The overloads
// with a tension argument control the bend themselves: 0 gives straight segments and larger values
// bend more.
Status TGPGraphics::DrawCurve(TGPPen* pen, const TGPPointF* points, INT count)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipDrawCurve, nativeGraphics, NativeOf(pen), points, count));
}

Status TGPGraphics::DrawCurve(TGPPen* pen, const TGPPoint* points, INT count)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipDrawCurveI, nativeGraphics, NativeOf(pen), points, count));
}

Status TGPGraphics::DrawCurve(TGPPen* pen, const TGPPointF* points, INT count, REAL tension)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipDrawCurve2, nativeGraphics, NativeOf(pen), points, count, tension));
}

Status TGPGraphics::DrawCurve(TGPPen* pen, const TGPPoint* points, INT count, REAL tension)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipDrawCurve2I, nativeGraphics, NativeOf(pen), points, count, tension));
}

// Draws only part of the spline while the whole array still shapes it. The offset is the index of
// the starting point, and segments are counted between points: with 5 points there are 4 segments,
// so offset 1 with 2 segments runs from point 1 to point 3. The wrapper does not check that the
// range fits within count; GDI+ judges that.
Status TGPGraphics::DrawCurve(TGPPen* pen, const TGPPointF* points, INT count, INT offset, INT numberOfSegments,
                              REAL tension)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(
        Call(Api.GdipDrawCurve3, nativeGraphics, NativeOf(pen), points, count, offset, numberOfSegments, tension));
}

Status TGPGraphics::DrawCurve(TGPPen* pen, const TGPPoint* points, INT count, INT offset, INT numberOfSegments,
                              REAL tension)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(
        Call(Api.GdipDrawCurve3I, nativeGraphics, NativeOf(pen), points, count, offset, numberOfSegments, tension));
}

// Unlike DrawCurve, this continues the spline from the last point back to the first, so the first
// point must not be repeated at the end of the array.
Status TGPGraphics::DrawClosedCurve(TGPPen* pen, const TGPPointF* points, INT count)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipDrawClosedCurve, nativeGraphics, NativeOf(pen), points, count));
}

Status TGPGraphics::DrawClosedCurve(TGPPen* pen, const TGPPoint* points, INT count)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipDrawClosedCurveI, nativeGraphics, NativeOf(pen), points, count));
}

Status TGPGraphics::DrawClosedCurve(TGPPen* pen, const TGPPointF* points, INT count, REAL tension)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipDrawClosedCurve2, nativeGraphics, NativeOf(pen), points, count, tension));
}

Status TGPGraphics::DrawClosedCurve(TGPPen* pen, const TGPPoint* points, INT count, REAL tension)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipDrawClosedCurve2I, nativeGraphics, NativeOf(pen), points, count, tension));
}

// ---- Filling ------------------------------------------------------------------------------------

Status TGPGraphics::Clear(ARGB color)
{
    // The colour carries its alpha in the top byte and replaces existing pixels instead of
    // blending with them, so clearing with a transparent colour really empties a bitmap that has
    // an alpha channel.
    return SetStatus(Call(Api.GdipGraphicsClear, nativeGraphics, color));
}

Status TGPGraphics::FillRectangle(TGPBrush* brush, REAL x, REAL y, REAL width, REAL height)
{
    return SetStatus(Call(Api.GdipFillRectangle, nativeGraphics, NativeOf(brush), x, y, width, height));
}

Status TGPGraphics::FillRectangle(TGPBrush* brush, const TGPRectF& rect)
{
    return FillRectangle(brush, rect.X, rect.Y, rect.Width, rect.Height);
}

Status TGPGraphics::FillRectangle(TGPBrush* brush, INT x, INT y, INT width, INT height)
{
    return SetStatus(Call(Api.GdipFillRectangleI, nativeGraphics, NativeOf(brush), x, y, width, height));
}

Status TGPGraphics::FillRectangle(TGPBrush* brush, const TGPRect& rect)
{
    return FillRectangle(brush, rect.X, rect.Y, rect.Width, rect.Height);
}

Status TGPGraphics::FillRectangles(TGPBrush* brush, const TGPRectF* rects, INT count)
{
    if (!ArrayGiven(rects, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipFillRectangles, nativeGraphics, NativeOf(brush), rects, count));
}

Status TGPGraphics::FillRectangles(TGPBrush* brush, const TGPRect* rects, INT count)
{
    if (!ArrayGiven(rects, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipFillRectanglesI, nativeGraphics, NativeOf(brush), rects, count));
}

// The fill mode matters when the outline crosses itself. Alternate mode leaves areas enclosed an
// even number of times unfilled, such as the centre of a five-pointed star drawn in one stroke,
// while winding mode fills that centre. The last point is joined to the first automatically.
Status TGPGraphics::FillPolygon(TGPBrush* brush, const TGPPointF* points, INT count, FillMode fillMode)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipFillPolygon, nativeGraphics, NativeOf(brush), points, count, fillMode));
}

Status TGPGraphics::FillPolygon(TGPBrush* brush, const TGPPoint* points, INT count, FillMode fillMode)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipFillPolygonI, nativeGraphics, NativeOf(brush), points, count, fillMode));
}

Status TGPGraphics::FillEllipse(TGPBrush* brush, REAL x, REAL y, REAL width, REAL height)
{
    return SetStatus(Call(Api.GdipFillEllipse, nativeGraphics, NativeOf(brush), x, y, width, height));
}

Status TGPGraphics::FillEllipse(TGPBrush* brush, const TGPRectF& rect)
{
    return FillEllipse(brush, rect.X, rect.Y, rect.Width, rect.Height);
}

Status TGPGraphics::FillEllipse(TGPBrush* brush, INT x, INT y, INT width, INT height)
{
    return SetStatus(Call(Api.GdipFillEllipseI, nativeGraphics, NativeOf(brush), x, y, width, height));
}

Status TGPGraphics::FillEllipse(TGPBrush* brush, const TGPRect& rect)
{
    return FillEllipse(brush, rect.X, rect.Y, rect.Width, rect.Height);
}

Status TGPGraphics::FillPie(TGPBrush* brush, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle)
{
    return SetStatus(
        Call(Api.GdipFillPie, nativeGraphics, NativeOf(brush), x, y, width, height, startAngle, sweepAngle));
}

Status TGPGraphics::FillPie(TGPBrush* brush, const TGPRectF& rect, REAL startAngle, REAL sweepAngle)
{
    return FillPie(brush, rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
}

Status TGPGraphics::FillPie(TGPBrush* brush, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle)
{
    return SetStatus(
        Call(Api.GdipFillPieI, nativeGraphics, NativeOf(brush), x, y, width, height, startAngle, sweepAngle));
}

Status TGPGraphics::FillPie(TGPBrush* brush, const TGPRect& rect, REAL startAngle, REAL sweepAngle)
{
    return FillPie(brush, rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
}

// No fill mode is passed because a path carries its own, fixed on the path object rather than at
// the time of drawing.
Status TGPGraphics::FillPath(TGPBrush* brush, TGPGraphicsPath* path)
{
    return SetStatus(Call(Api.GdipFillPath, nativeGraphics, NativeOf(brush), NativeOf(path)));
}

Status TGPGraphics::FillClosedCurve(TGPBrush* brush, const TGPPointF* points, INT count)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipFillClosedCurve, nativeGraphics, NativeOf(brush), points, count));
}

Status TGPGraphics::FillClosedCurve(TGPBrush* brush, const TGPPoint* points, INT count)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipFillClosedCurveI, nativeGraphics, NativeOf(brush), points, count));
}

Status TGPGraphics::FillClosedCurve(TGPBrush* brush, const TGPPointF* points, INT count, FillMode fillMode, REAL tension)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    // The flat function takes tension before fill mode, the reverse of this method's parameter
    // order. Keep the swap when editing this call or its integer twin.
    return SetStatus(Call(Api.GdipFillClosedCurve2, nativeGraphics, NativeOf(brush), points, count, tension, fillMode));
}

Status TGPGraphics::FillClosedCurve(TGPBrush* brush, const TGPPoint* points, INT count, FillMode fillMode, REAL tension)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipFillClosedCurve2I, nativeGraphics, NativeOf(brush), points, count, tension, fillMode));
}

Status TGPGraphics::FillRegion(TGPBrush* brush, TGPRegion* region)
{
    return SetStatus(Call(Api.GdipFillRegion, nativeGraphics, NativeOf(brush), NativeOf(region)));
}

// ---- Text ---------------------------------------------------------------------------------------

Status TGPGraphics::DrawString(const QString& text, TGPFont* font, const TGPRectF& layoutRect,
                               TGPStringFormat* stringFormat, TGPBrush* brush)
{
    // size() counts UTF-16 units, which is what the native length means, so a character outside
    // the basic plane counts as two. A three-letter word followed by one emoji of that kind gives
    // 5.
    return DrawString(text, INT(text.size()), font, layoutRect, stringFormat, brush);
}

// The overload that makes the native call; the others build a layout rectangle or fill in an
// argument and end here. The length is handed on without being compared with the text, so it must
// not exceed text.size(). The string format may be null, in which case GDI+ uses its default
// layout.
Status TGPGraphics::DrawString(const QString& text, INT length, TGPFont* font, const TGPRectF& layoutRect,
                               TGPStringFormat* stringFormat, TGPBrush* brush)
{
    return SetStatus(Call(Api.GdipDrawString, nativeGraphics, Utf16(text), length, NativeOf(font), &layoutRect,
                          NativeOf(stringFormat), NativeOf(brush)));
}

Status TGPGraphics::DrawString(const QString& text, INT length, TGPFont* font, const TGPPointF& origin, TGPBrush* brush)
{
    // The explicit nullptr makes this a six-argument call, which selects the overload with a
    // string format. Without it the call would resolve to this same function and recurse.
    return DrawString(text, length, font, origin, nullptr, brush);
}

Status TGPGraphics::DrawString(const QString& text, INT length, TGPFont* font, const TGPPointF& origin,
                               TGPStringFormat* stringFormat, TGPBrush* brush)
{
    // A width and height of zero tell GDI+ that there is no layout box: text starts at the origin
    // and is neither wrapped nor clipped to a rectangle. With a format, alignment is then relative
    // to that point.
    const TGPRectF layoutRect{origin.X, origin.Y, 0, 0};
    return DrawString(text, length, font, layoutRect, stringFormat, brush);
}

// Takes the same text, font and format as DrawString, and the result predicts the drawn size only
// if those match what is drawn later. The two optional counters receive how many characters and
// lines fitted in the layout rectangle, which tells the caller whether text was cut off.
Status TGPGraphics::MeasureString(const QString& text, INT length, TGPFont* font, const TGPRectF& layoutRect,
                                  TGPStringFormat* stringFormat, TGPRectF& boundingBox, INT* codepointsFitted,
                                  INT* linesFilled)
{
    return SetStatus(Call(Api.GdipMeasureString, nativeGraphics, Utf16(text), length, NativeOf(font), &layoutRect,
                          NativeOf(stringFormat), &boundingBox, codepointsFitted, linesFilled));
}

Status TGPGraphics::MeasureString(const QString& text, INT length, TGPFont* font, const TGPSizeF& layoutRectSize,
                                  TGPStringFormat* stringFormat, TGPSizeF& size, INT* codepointsFitted,
                                  INT* linesFilled)
{
    // The caller supplies only a size, so the layout is placed at 0, 0; just the width and height
    // of the measured box are used afterwards.
    const TGPRectF layoutRect{0, 0, layoutRectSize.Width, layoutRectSize.Height};
    TGPRectF boundingBox{};
    const Status status = MeasureString(text, length, font, layoutRect, stringFormat, boundingBox, codepointsFitted,
                                        linesFilled);
    // The caller's size is written only on success, so after a failure it still holds its earlier
    // value. The status was already recorded by the overload called above.
    if (status == Ok) {
        size.Width = boundingBox.Width;
        size.Height = boundingBox.Height;
    }
    return status;
}

Status TGPGraphics::MeasureString(const QString& text, INT length, TGPFont* font, const TGPPointF& origin,
                                  TGPStringFormat* stringFormat, TGPRectF& boundingBox)
{
    // The zero-sized rectangle makes the measurement unbounded, matching the DrawString overloads
    // that take an origin, so the returned box gives the natural extent of the text without
    // wrapping.
    const TGPRectF layoutRect{origin.X, origin.Y, 0, 0};
    return MeasureString(text, length, font, layoutRect, stringFormat, boundingBox);
}

Status TGPGraphics::MeasureString(const QString& text, INT length, TGPFont* font, const TGPRectF& layoutRect,
                                  TGPRectF& boundingBox)
{
    return MeasureString(text, length, font, layoutRect, nullptr, boundingBox);
}

Status TGPGraphics::MeasureString(const QString& text, INT length, TGPFont* font, const TGPPointF& origin,
                                  TGPRectF& boundingBox)
{
    return MeasureString(text, length, font, origin, nullptr, boundingBox);
}

// Fills each supplied region with the area covered by one character range. The ranges themselves
// come from the string format, where they must be set beforehand, and the regions must already
// exist because GDI+ writes into them rather than creating them.
Status TGPGraphics::MeasureCharacterRanges(const QString& text, INT length, TGPFont* font, const TGPRectF& layoutRect,
                                           TGPStringFormat* stringFormat, INT regionCount, TGPRegion* const* regions)
{
    if (regionCount <= 0)
        return InvalidParameter;
    if (!regions)
        return SetStatus(InvalidParameter);
    // The native call needs a contiguous array of raw handles, while the caller has an array of
    // wrapper pointers, so the handles are gathered first. The vector owns only the array, not the
    // regions, and is discarded once the call returns.
    std::vector<GpRegion*> handles(size_t(regionCount), nullptr);
    for (INT index = 0; index < regionCount; ++index) {
        // One missing wrapper refuses the whole request before GDI+ is called, so no region is
        // left partly filled. The test also has to come before nativeRegion is read.
        if (!regions[index])
            return SetStatus(InvalidParameter);
        handles[size_t(index)] = regions[index]->nativeRegion;
    }
    return SetStatus(Call(Api.GdipMeasureCharacterRanges, nativeGraphics, Utf16(text), length, NativeOf(font),
                          &layoutRect, NativeOf(stringFormat), regionCount, handles.data()));
}

// Bypasses the layout done by DrawString: the caller places the glyphs. Depending on the flags,
// the 16-bit values are either characters to be looked up in the font or glyph indices, and
// positions holds one point per glyph or just the starting point. Neither array is checked here,
// so both must match length.
Status TGPGraphics::DrawDriverString(const std::uint16_t* text, INT length, TGPFont* font, TGPBrush* brush,
                                     const TGPPointF* positions, INT flags, TGPMatrix* matrix)
{
    return SetStatus(Call(Api.GdipDrawDriverString, nativeGraphics, text, length, NativeOf(font), NativeOf(brush),
                          positions, flags, NativeOf(matrix)));
}

// Needs the same text, positions, flags and matrix as the matching DrawDriverString call,
// otherwise the box describes a different drawing.
Status TGPGraphics::MeasureDriverString(const std::uint16_t* text, INT length, TGPFont* font, const TGPPointF* positions,
                                        INT flags, TGPMatrix* matrix, TGPRectF& boundingBox)
{
    return SetStatus(Call(Api.GdipMeasureDriverString, nativeGraphics, text, length, NativeOf(font), positions, flags,
                          NativeOf(matrix), &boundingBox));
}

// ---- Images -------------------------------------------------------------------------------------

Status TGPGraphics::DrawCachedBitmap(TGPCachedBitmap* cb, INT x, INT y)
{
    // Only a position is given because a cached bitmap cannot be scaled. GDI+ also refuses to draw
    // it when the world transform does more than translate.
    return SetStatus(Call(Api.GdipDrawCachedBitmap, nativeGraphics, NativeOf(cb), x, y));
}

Status TGPGraphics::DrawImage(TGPImage* image, REAL x, REAL y)
{
    // Without a target size, GDI+ uses the physical size of the image, derived from its
    // resolution. An image 300 pixels wide at 150 dpi is two inches wide, so it covers 192 pixels
    // on a 96 dpi surface. Use an overload with width and height to control the result exactly.
    return SetStatus(Call(Api.GdipDrawImage, nativeGraphics, NativeOf(image), x, y));
}

Status TGPGraphics::DrawImage(TGPImage* image, const TGPPointF& point)
{
    return DrawImage(image, point.X, point.Y);
}

Status TGPGraphics::DrawImage(TGPImage* image, INT x, INT y)
{
    return SetStatus(Call(Api.GdipDrawImageI, nativeGraphics, NativeOf(image), x, y));
}

Status TGPGraphics::DrawImage(TGPImage* image, const TGPPoint& point)
{
    return DrawImage(image, point.X, point.Y);
}

Status TGPGraphics::DrawImage(TGPImage* image, REAL x, REAL y, REAL width, REAL height)
{
    return SetStatus(Call(Api.GdipDrawImageRect, nativeGraphics, NativeOf(image), x, y, width, height));
}

Status TGPGraphics::DrawImage(TGPImage* image, const TGPRectF& rect)
{
    return DrawImage(image, rect.X, rect.Y, rect.Width, rect.Height);
}

Status TGPGraphics::DrawImage(TGPImage* image, INT x, INT y, INT width, INT height)
{
    return SetStatus(Call(Api.GdipDrawImageRectI, nativeGraphics, NativeOf(image), x, y, width, height));
}

Status TGPGraphics::DrawImage(TGPImage* image, const TGPRect& rect)
{
    return DrawImage(image, rect.X, rect.Y, rect.Width, rect.Height);
}

Status TGPGraphics::DrawImage(TGPImage* image, const TGPPointF* destPoints, INT count)
{
    if (!ArrayGiven(destPoints, count))
        return SetStatus(InvalidParameter);
    // The first check lets an empty array through; this one turns it away along with every count
    // other than 3 or 4. The points are the images of the upper-left, upper-right and lower-left
    // corners. For (0, 0), (10, 0) and (2, 5) the fourth corner follows as (12, 5), so the picture
    // can be sheared or rotated.
    if ((count != 3 && count != 4) || !destPoints)
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipDrawImagePoints, nativeGraphics, NativeOf(image), destPoints, count));
}

Status TGPGraphics::DrawImage(TGPImage* image, const TGPPoint* destPoints, INT count)
{
    if (!ArrayGiven(destPoints, count))
        return SetStatus(InvalidParameter);
    if ((count != 3 && count != 4) || !destPoints)
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipDrawImagePointsI, nativeGraphics, NativeOf(image), destPoints, count));
}

Status TGPGraphics::DrawImage(TGPImage* image, REAL x, REAL y, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight,
                              Unit_ srcUnit)
{
    // The source rectangle selects a part of the image, measured in srcUnit, and x and y say only
    // where it goes. No target size is given, so choose an overload with a destination rectangle
    // to stretch the part.
    return SetStatus(
        Call(Api.GdipDrawImagePointRect, nativeGraphics, NativeOf(image), x, y, srcx, srcy, srcwidth, srcheight, srcUnit));
}

Status TGPGraphics::DrawImage(TGPImage* image, INT x, INT y, INT srcx, INT srcy, INT srcwidth, INT srcheight,
                              Unit_ srcUnit)
{
    return SetStatus(Call(Api.GdipDrawImagePointRectI, nativeGraphics, NativeOf(image), x, y, srcx, srcy, srcwidth,
                          srcheight, srcUnit));
}

// Stretches the chosen source part onto the destination rectangle: a 50 by 50 part drawn into 100
// by 100 is doubled in both directions. The image attributes can adjust colours on the way. GDI+
// may call the callback during drawing with callbackData, and a true result from it cancels the
// operation.
Status TGPGraphics::DrawImage(TGPImage* image, const TGPRectF& destRect, REAL srcx, REAL srcy, REAL srcwidth,
                              REAL srcheight, Unit_ srcUnit, TGPImageAttributes* imageAttributes, ImageAbort callback,
                              void* callbackData)
{
    return SetStatus(Call(Api.GdipDrawImageRectRect, nativeGraphics, NativeOf(image), destRect.X, destRect.Y,
                          destRect.Width, destRect.Height, srcx, srcy, srcwidth, srcheight, srcUnit,
                          NativeOf(imageAttributes), callback, callbackData));
}

Status TGPGraphics::DrawImage(TGPImage* image, const TGPRect& destRect, INT srcx, INT srcy, INT srcwidth,
                              INT srcheight, Unit_ srcUnit, TGPImageAttributes* imageAttributes, ImageAbort callback,
                              void* callbackData)
{
    return SetStatus(Call(Api.GdipDrawImageRectRectI, nativeGraphics, NativeOf(image), destRect.X, destRect.Y,
                          destRect.Width, destRect.Height, srcx, srcy, srcwidth, srcheight, srcUnit,
                          NativeOf(imageAttributes), callback, callbackData));
}

Status TGPGraphics::DrawImage(TGPImage* image, const TGPPointF* destPoints, INT count, REAL srcx, REAL srcy,
                              REAL srcwidth, REAL srcheight, Unit_ srcUnit, TGPImageAttributes* imageAttributes,
                              ImageAbort callback, void* callbackData)
{
    // Only the agreement of pointer and count is checked here; unlike the shorter overload, the
    // choice of 3 or 4 points is left to GDI+.
    if (!ArrayGiven(destPoints, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipDrawImagePointsRect, nativeGraphics, NativeOf(image), destPoints, count, srcx, srcy,
                          srcwidth, srcheight, srcUnit, NativeOf(imageAttributes), callback, callbackData));
}

Status TGPGraphics::DrawImage(TGPImage* image, const TGPPoint* destPoints, INT count, INT srcx, INT srcy, INT srcwidth,
                              INT srcheight, Unit_ srcUnit, TGPImageAttributes* imageAttributes, ImageAbort callback,
                              void* callbackData)
{
    if (!ArrayGiven(destPoints, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipDrawImagePointsRectI, nativeGraphics, NativeOf(image), destPoints, count, srcx, srcy,
                          srcwidth, srcheight, srcUnit, NativeOf(imageAttributes), callback, callbackData));
}

// ---- Clipping, visibility, states and containers ------------------------------------------------

Status TGPGraphics::SetClip(TGPGraphics* g, CombineMode combineMode)
{
    // Takes the clip region of another graphics object. As in the other SetClip overloads, the
    // combine mode says how the new shape is merged with the current clip: replacing it,
    // intersecting with it, excluding from it and so on.
    return SetStatus(Call(Api.GdipSetClipGraphics, nativeGraphics, NativeOf(g), combineMode));
}

Status TGPGraphics::SetClip(const TGPRectF& rect, CombineMode combineMode)
{
    return SetStatus(Call(Api.GdipSetClipRect, nativeGraphics, rect.X, rect.Y, rect.Width, rect.Height, combineMode));
}

Status TGPGraphics::SetClip(const TGPRect& rect, CombineMode combineMode)
{
    return SetStatus(Call(Api.GdipSetClipRectI, nativeGraphics, rect.X, rect.Y, rect.Width, rect.Height, combineMode));
}

Status TGPGraphics::SetClip(TGPGraphicsPath* path, CombineMode combineMode)
{
    return SetStatus(Call(Api.GdipSetClipPath, nativeGraphics, NativeOf(path), combineMode));
}

Status TGPGraphics::SetClip(TGPRegion* region, CombineMode combineMode)
{
    return SetStatus(Call(Api.GdipSetClipRegion, nativeGraphics, NativeOf(region), combineMode));
}

Status TGPGraphics::SetClip(HRGN hRgn, CombineMode combineMode)
{
    return SetStatus(Call(Api.GdipSetClipHrgn, nativeGraphics, hRgn, combineMode));
}

// The clip can only shrink or stay the same. If it spans 0 to 100 horizontally and the rectangle
// spans 50 to 150, only 50 to 100 remains; ExcludeClip with the same rectangle would instead leave
// 0 to 50.
Status TGPGraphics::IntersectClip(const TGPRectF& rect)
{
    return SetClip(rect, CombineModeIntersect);
}

Status TGPGraphics::IntersectClip(const TGPRect& rect)
{
    return SetClip(rect, CombineModeIntersect);
}

Status TGPGraphics::IntersectClip(TGPRegion* region)
{
    return SetClip(region, CombineModeIntersect);
}

Status TGPGraphics::ExcludeClip(const TGPRectF& rect)
{
    return SetClip(rect, CombineModeExclude);
}

Status TGPGraphics::ExcludeClip(const TGPRect& rect)
{
    return SetClip(rect, CombineModeExclude);
}

Status TGPGraphics::ExcludeClip(TGPRegion* region)
{
    return SetClip(region, CombineModeExclude);
}

Status TGPGraphics::ResetClip()
{
    // Returns to an unlimited clip, which drops every earlier SetClip. To go back to a previous
    // clip instead, bracket the change with Save and Restore.
    return SetStatus(Call(Api.GdipResetClip, nativeGraphics));
}

Status TGPGraphics::TranslateClip(REAL dx, REAL dy)
{
    return SetStatus(Call(Api.GdipTranslateClip, nativeGraphics, dx, dy));
}

Status TGPGraphics::TranslateClip(INT dx, INT dy)
{
    return SetStatus(Call(Api.GdipTranslateClipI, nativeGraphics, dx, dy));
}

Status TGPGraphics::GetClip(TGPRegion* region)
{
    // GDI+ writes the clip into the caller's existing region, replacing its contents. Later
    // changes to that region do not affect the graphics unless it is passed to SetClip.
    return SetStatus(Call(Api.GdipGetClip, nativeGraphics, NativeOf(region)));
}

Status TGPGraphics::GetClipBounds(TGPRectF& rect)
{
    return SetStatus(Call(Api.GdipGetClipBounds, nativeGraphics, &rect));
}

Status TGPGraphics::GetClipBounds(TGPRect& rect)
{
    return SetStatus(Call(Api.GdipGetClipBoundsI, nativeGraphics, &rect));
}

bool TGPGraphics::IsClipEmpty()
{
    // If the query fails without writing, the answer is false, meaning not empty. Callers that
    // skip painting on an empty clip then paint anyway, and the failure itself is visible through
    // GetLastStatus.
    BOOL result = 0;
    SetStatus(Call(Api.GdipIsClipEmpty, nativeGraphics, &result));
    return result != 0;
}

Status TGPGraphics::GetVisibleClipBounds(TGPRectF& rect)
{
    // The visible clip also takes in the limits of the surface, such as the window's own visible
    // area, so it can be smaller than what GetClipBounds reports.
    return SetStatus(Call(Api.GdipGetVisibleClipBounds, nativeGraphics, &rect));
}

Status TGPGraphics::GetVisibleClipBounds(TGPRect& rect)
{
    return SetStatus(Call(Api.GdipGetVisibleClipBoundsI, nativeGraphics, &rect));
}

bool TGPGraphics::IsVisibleClipEmpty()
{
    BOOL result = 0;
    SetStatus(Call(Api.GdipIsVisibleClipEmpty, nativeGraphics, &result));
    return result != 0;
}

bool TGPGraphics::IsVisible(INT x, INT y)
{
    // The point tests start from 0, so a failed query that writes nothing says the point is not
    // visible.
    BOOL result = 0;
    SetStatus(Call(Api.GdipIsVisiblePointI, nativeGraphics, x, y, &result));
    return result != 0;
}

bool TGPGraphics::IsVisible(const TGPPoint& point)
{
    return IsVisible(point.X, point.Y);
}

bool TGPGraphics::IsVisible(REAL x, REAL y)
{
    BOOL result = 0;
    SetStatus(Call(Api.GdipIsVisiblePoint, nativeGraphics, x, y, &result));
    return result != 0;
}

bool TGPGraphics::IsVisible(const TGPPointF& point)
{
    return IsVisible(point.X, point.Y);
}

bool TGPGraphics::IsVisible(INT x, INT y, INT width, INT height)
{
    // The rectangle tests start from 1, the opposite of the point tests: if the query fails
    // without writing, the rectangle counts as visible, so a caller using this to skip drawing
    // draws it rather than losing it. A rectangle counts as visible as soon as any part of it is
    // inside the visible clip.
    BOOL result = 1;
    SetStatus(Call(Api.GdipIsVisibleRectI, nativeGraphics, x, y, width, height, &result));
    return result != 0;
}

bool TGPGraphics::IsVisible(const TGPRect& rect)
{
    return IsVisible(rect.X, rect.Y, rect.Width, rect.Height);
}

bool TGPGraphics::IsVisible(REAL x, REAL y, REAL width, REAL height)
{
    BOOL result = 1;
    SetStatus(Call(Api.GdipIsVisibleRect, nativeGraphics, x, y, width, height, &result));
    return result != 0;
}

bool TGPGraphics::IsVisible(const TGPRectF& rect)
{
    return IsVisible(rect.X, rect.Y, rect.Width, rect.Height);
}

// Stores the transform, clip and quality settings and returns a token for Restore. Zero is
// returned if the call fails without writing one.
UINT TGPGraphics::Save()
{
    UINT state = 0;
    SetStatus(Call(Api.GdipSaveGraphics, nativeGraphics, &state));
    return state;
}

// States form a stack: restoring one also discards those saved after it. After saving A and then
// B, restoring A makes B's token useless, so nested saves should be undone innermost first or all
// at once through the outermost.
Status TGPGraphics::Restore(UINT gstate)
{
    return SetStatus(Call(Api.GdipRestoreGraphics, nativeGraphics, gstate));
}

// Opens a nested coordinate system in which srcrect is mapped onto dstrect: a source of 100 by 100
// and a destination of 200 by 200 double everything drawn inside. The returned token must go to
// EndContainer, which also brings back the state from before the container.
UINT TGPGraphics::BeginContainer(const TGPRectF& dstrect, const TGPRectF& srcrect, Unit_ unit_)
{
    UINT state = 0;
    SetStatus(Call(Api.GdipBeginContainer, nativeGraphics, &dstrect, &srcrect, unit_, &state));
    return state;
}

UINT TGPGraphics::BeginContainer(const TGPRect& dstrect, const TGPRect& srcrect, Unit_ unit_)
{
    UINT state = 0;
    SetStatus(Call(Api.GdipBeginContainerI, nativeGraphics, &dstrect, &srcrect, unit_, &state));
    return state;
}

UINT TGPGraphics::BeginContainer()
{
    // Opens a container without a mapping of its own, so it serves to isolate state changes.
    // Containers share one stack with Save, so the two kinds must be nested properly and not
    // interleaved.
    UINT state = 0;
    SetStatus(Call(Api.GdipBeginContainer2, nativeGraphics, &state));
    return state;
}

Status TGPGraphics::EndContainer(UINT state)
{
    return SetStatus(Call(Api.GdipEndContainer, nativeGraphics, state));
}

Status TGPGraphics::AddMetafileComment(const BYTE* data, UINT sizeData)
{
    // The flat function takes the size before the data, the reverse of this method. The size is in
    // bytes, and the comment is meaningful only while this graphics is recording a metafile.
    return SetStatus(Call(Api.GdipComment, nativeGraphics, sizeData, data));
}

} // namespace VodGDIPlusClasses
