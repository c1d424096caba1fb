// The binding's session and cached generic objects, matrices, regions, font families, fonts,
// font collections and string formats. The drawing surface is in
// VodGDIPlusClasses_Graphics.cpp, brushes, pens and paths in VodGDIPlusClasses_Brushes.cpp,
// images in VodGDIPlusClasses_Images.cpp.
#include "ui/base/VodGDIPlusClasses.h"

#include <memory>
#include <new>
#include <vector>

namespace VodGDIPlusClasses {

using namespace VodGDIPlusApi;

namespace {

// A reference, not a copy, so entry points filled into the shared table later are seen here too.
TGdiplusEntryPoints& Api = GdiplusEntryPoints;

// An array argument with its count: a negative count or a missing array for a positive one is
// refused before GDI+ sees it.
template <class T>
bool ArrayGiven(const T* array, INT count)
{
    // (nullptr, 0) passes, so an empty call still reaches GDI+; (nullptr, 3) and (p, -1) do not.
    return count >= 0 && (count == 0 || array);
}

// The pointer borrows the string's own buffer and is zero-terminated. It is valid only while text
// lives unchanged, so use it inside the call that needs it and don't store it.
const WCHAR* Utf16(const QString& text)
{
    return reinterpret_cast<const WCHAR*>(text.utf16());
}

// The session's state.
GdiplusStartupInput StartupInput{};
// Written only by a successful startup and handed back at shutdown; 0 stands for no session.
ULONG_PTR StartupToken = 0;

// The cached generic objects.
TGPFontFamily* CachedSansSerif = nullptr;
TGPFontFamily* CachedSerif = nullptr;
TGPFontFamily* CachedMonospace = nullptr;
TGPStringFormat* CachedTypographic = nullptr;
TGPStringFormat* CachedDefault = nullptr;

// Fetches a generic family on first request and keeps the wrapper in slot, which is taken by
// reference so that the cache variable itself is filled. A failed fetch is cached as well: slot is
// then non-null with the error in lastResult, and no new attempt follows until FreeCached empties
// it. The session must therefore be running before the first request.
TGPFontFamily* CachedFamily(TGPFontFamily*& slot, GpStatus (*fetch)(GpFontFamily**))
{
    if (!slot) {
        slot = new TGPFontFamily();
        GpFontFamily* family = nullptr;
        slot->lastResult = Call(fetch, &family);
        slot->nativeFamily = family;
    }
    return slot;
}

// Same scheme as CachedFamily, but the call comes first because the wrapper takes the handle and
// the status in its constructor. A failed status stays with the cached object.
TGPStringFormat* CachedFormat(TGPStringFormat*& slot, GpStatus (*fetch)(GpStringFormat**))
{
    if (!slot) {
        GpStringFormat* format = nullptr;
        const Status status = Call(fetch, &format);
        slot = new TGPStringFormat(format, status);
    }
    return slot;
}

// Deletes the wrapper, whose destructor gives the native handle back to GDI+. Resetting the slot
// makes a second call harmless and lets a later request fetch the object afresh.
template <class T>
void FreeCached(T*& slot)
{
    delete slot;
    slot = nullptr;
}

} // namespace

// ---- Session ------------------------------------------------------------------------------------

void StartGdiplusSession()
{
    // Interface version 1, no debug callback, and neither the background thread nor the external
    // codecs suppressed. Because the background thread is not suppressed, GDI+ needs no output
    // structure, and nullptr can be passed for it below.
    StartupInput = GdiplusStartupInput{1, nullptr, 0, 0};
    if (GdiplusLibraryHandle && Api.GdiplusStartup) {
        // Startup writes to a local, so a failed call leaves the stored token as it was. A success
        // replaces the stored token, so a running session has to be stopped before another is
        // started.
        ULONG_PTR token = StartupToken;
        if (Api.GdiplusStartup(&token, &StartupInput, nullptr) == Ok)
            StartupToken = token;
    }
}

// Ends the session under the stored token. Wrappers still alive must be destroyed before this,
// since their destructors call into GDI+.
void StopGdiplusSession()
{
    if (GdiplusLibraryHandle && Api.GdiplusShutdown)
        Api.GdiplusShutdown(StartupToken);
    StartupToken = 0;
}

// The cached objects go first because deleting them calls GDI+ functions that need a running
// session; shutting down before that would leave their handles to be freed in a dead library.
void FinalizeGdiplusClasses()
{
    FreeCached(CachedSansSerif);
    FreeCached(CachedSerif);
    FreeCached(CachedMonospace);
    FreeCached(CachedTypographic);
    FreeCached(CachedDefault);
    StopGdiplusSession();
}

// ---- TGPMatrix ----------------------------------------------------------------------------------

TGPMatrix::TGPMatrix()
{
    lastResult = Call(Api.GdipCreateMatrix, &nativeMatrix);
}

TGPMatrix::TGPMatrix(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy)
{
    lastResult = Call(Api.GdipCreateMatrix2, m11, m12, m21, m22, dx, dy, &nativeMatrix);
}

// Builds the transform that maps rect onto a parallelogram, so dstplg must point to three points:
// the images of the upper-left, upper-right and lower-left corners. For rect (0,0,10,10) and
// points (0,0), (20,0), (0,10) the result doubles x and leaves y alone.
TGPMatrix::TGPMatrix(const TGPRectF& rect, const TGPPointF* dstplg)
{
    lastResult = Call(Api.GdipCreateMatrix3, &rect, dstplg, &nativeMatrix);
}

TGPMatrix::TGPMatrix(const TGPRect& rect, const TGPPoint* dstplg)
{
    lastResult = Call(Api.GdipCreateMatrix3I, &rect, dstplg, &nativeMatrix);
}

// Takes over the handle: the destructor will delete it, so the caller must not.
TGPMatrix::TGPMatrix(GpMatrix* matrix) : nativeMatrix(matrix) {}

TGPMatrix::~TGPMatrix()
{
    Call(Api.GdipDeleteMatrix, nativeMatrix);
}

// Keeps a failure until it is read: an Ok never clears an earlier error in lastResult. The return
// value is the status of the current call alone, so after a failed Scale and a good Rotate, Rotate
// returns Ok while lastResult still holds the failure from Scale.
Status TGPMatrix::SetStatus(Status status)
{
    if (status != Ok)
        lastResult = status;
    return status;
}

// Reading the status also resets it, so a second call in a row returns Ok. Store the result if it
// is needed twice.
Status TGPMatrix::GetLastStatus()
{
    const Status status = lastResult;
    lastResult = Ok;
    return status;
}

TGPMatrix* TGPMatrix::Clone()
{
    GpMatrix* clone = nullptr;
    SetStatus(Call(Api.GdipCloneMatrix, nativeMatrix, &clone));
    // The test is on the stored status, so a failure left unread from an earlier call also ends in
    // nullptr. The copy may have succeeded in that case, which is why a non-null clone is released
    // first.
    if (lastResult != Ok) {
        if (clone)
            Call(Api.GdipDeleteMatrix, clone);
        return nullptr;
    }
    return new TGPMatrix(clone);
}

// Fills m in the order m11, m12, m21, m22, dx, dy; OffsetX and OffsetY rely on dx being at index 4
// and dy at index 5.
Status TGPMatrix::GetElements(TMatrixArray& m)
{
    return SetStatus(Call(Api.GdipGetMatrixElements, nativeMatrix, m.data()));
}

Status TGPMatrix::SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy)
{
    return SetStatus(Call(Api.GdipSetMatrixElements, nativeMatrix, m11, m12, m21, m22, dx, dy));
}

REAL TGPMatrix::OffsetX()
{
    TMatrixArray m{};
    // A failed read gives 0, the same value as a matrix without horizontal offset; GetLastStatus
    // tells the two apart.
    return GetElements(m) == Ok ? m[4] : 0.0f;
}

REAL TGPMatrix::OffsetY()
{
    TMatrixArray m{};
    return GetElements(m) == Ok ? m[5] : 0.0f;
}

Status TGPMatrix::Reset()
{
    // The identity: unit scale on the diagonal, no shear and no offset.
    return SetElements(1, 0, 0, 1, 0, 0);
}

// With MatrixOrderPrepend the other matrix acts on a point before this one, with MatrixOrderAppend
// after it. The result replaces this matrix.
Status TGPMatrix::Multiply(TGPMatrix* matrix, MatrixOrder order)
{
    return SetStatus(Call(Api.GdipMultiplyMatrix, nativeMatrix, NativeOf(matrix), order));
}

Status TGPMatrix::Translate(REAL offsetX, REAL offsetY, MatrixOrder order)
{
    return SetStatus(Call(Api.GdipTranslateMatrix, nativeMatrix, offsetX, offsetY, order));
}

// The order matters once the matrix is not the identity. After Translate(10, 0) on a fresh matrix,
// Scale(2, 2) appended sends x = 0 to 10 and then 20; prepended, x = 0 stays 0 under the scale and
// then moves to 10.
Status TGPMatrix::Scale(REAL scaleX, REAL scaleY, MatrixOrder order)
{
    return SetStatus(Call(Api.GdipScaleMatrix, nativeMatrix, scaleX, scaleY, order));
}

Status TGPMatrix::Rotate(REAL angle, MatrixOrder order)
{
    return SetStatus(Call(Api.GdipRotateMatrix, nativeMatrix, angle, order));
}

// Rotates about center by moving it to the origin, turning and moving it back. For angle 90 and
// center (10, 0) on an identity matrix, the point (20, 0) becomes (10, 0), then (0, 10), then (10,
// 10). Only the last step's status is returned; failures of the first two remain in lastResult
// through SetStatus.
Status TGPMatrix::RotateAt(REAL angle, const TGPPointF& center, MatrixOrder order)
{
    // Each prepended step acts before those already there, so the steps are issued backwards: the
    // final call, Translate(-center), is the first to touch a point. In append order below, the
    // calls run in the order in which they act.
    if (order == MatrixOrderPrepend) {
        Translate(center.X, center.Y, order);
        Rotate(angle, order);
        return Translate(-center.X, -center.Y, order);
    }
    Translate(-center.X, -center.Y, order);
    Rotate(angle, order);
    return Translate(center.X, center.Y, order);
}

Status TGPMatrix::Shear(REAL shearX, REAL shearY, MatrixOrder order)
{
    return SetStatus(Call(Api.GdipShearMatrix, nativeMatrix, shearX, shearY, order));
}

// Fails for a matrix without an inverse, such as one scaled by 0; IsInvertible can be asked first.
Status TGPMatrix::Invert()
{
    return SetStatus(Call(Api.GdipInvertMatrix, nativeMatrix));
}

// Overwrites the caller's points in place, so keep a copy if the originals are still needed.
Status TGPMatrix::TransformPoints(TGPPointF* pts, INT count)
{
    if (!ArrayGiven(pts, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipTransformMatrixPoints, nativeMatrix, pts, count));
}

Status TGPMatrix::TransformPoints(TGPPoint* pts, INT count)
{
    if (!ArrayGiven(pts, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipTransformMatrixPointsI, nativeMatrix, pts, count));
}

// Vectors are directions, so the offset part of the matrix is ignored. With scale 2 and offset
// (10, 5), the point (1, 1) becomes (12, 7) under TransformPoints but (2, 2) here.
Status TGPMatrix::TransformVectors(TGPPointF* pts, INT count)
{
    if (!ArrayGiven(pts, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipVectorTransformMatrixPoints, nativeMatrix, pts, count));
}

Status TGPMatrix::TransformVectors(TGPPoint* pts, INT count)
{
    if (!ArrayGiven(pts, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipVectorTransformMatrixPointsI, nativeMatrix, pts, count));
}

bool TGPMatrix::IsInvertible()
{
    // Starts at 0, so a failed query reads as false. The other yes/no queries on matrices and
    // regions work the same way, and only the stored status separates "no" from "could not tell".
    BOOL result = 0;
    SetStatus(Call(Api.GdipIsMatrixInvertible, nativeMatrix, &result));
    return result != 0;
}

bool TGPMatrix::IsIdentity()
{
    BOOL result = 0;
    SetStatus(Call(Api.GdipIsMatrixIdentity, nativeMatrix, &result));
    return result != 0;
}

bool TGPMatrix::IsEqual(TGPMatrix* matrix)
{
    BOOL result = 0;
    SetStatus(Call(Api.GdipIsMatrixEqual, nativeMatrix, NativeOf(matrix), &result));
    return result != 0;
}

// ---- TGPRegion ----------------------------------------------------------------------------------

TGPRegion::TGPRegion()
{
    lastResult = Call(Api.GdipCreateRegion, &nativeRegion);
}

TGPRegion::TGPRegion(const TGPRectF& rect)
{
    lastResult = Call(Api.GdipCreateRegionRect, &rect, &nativeRegion);
}

TGPRegion::TGPRegion(const TGPRect& rect)
{
    lastResult = Call(Api.GdipCreateRegionRectI, &rect, &nativeRegion);
}

TGPRegion::TGPRegion(TGPGraphicsPath* path)
{
    lastResult = Call(Api.GdipCreateRegionPath, NativeOf(path), &nativeRegion);
}

// Rebuilds a region from the bytes that GetData wrote; size is the byte count, as GetDataSize
// reports it.
TGPRegion::TGPRegion(const BYTE* regionData, INT size)
{
    lastResult = Call(Api.GdipCreateRegionRgnData, regionData, size, &nativeRegion);
}

TGPRegion::TGPRegion(HRGN hRgn)
{
    lastResult = Call(Api.GdipCreateRegionHrgn, hRgn, &nativeRegion);
}

// Takes over the handle, which the destructor deletes.
TGPRegion::TGPRegion(GpRegion* region) : nativeRegion(region) {}

TGPRegion::~TGPRegion()
{
    Call(Api.GdipDeleteRegion, nativeRegion);
}

// Unlike the HRGN constructor, which keeps a failure in the new object's status, this gives
// nullptr on failure and drops the status. The caller owns the returned object.
TGPRegion* TGPRegion::FromHRGN(HRGN hRgn)
{
    GpRegion* region = nullptr;
    if (Call(Api.GdipCreateRegionHrgn, hRgn, &region) != Ok)
        return nullptr;
    return new TGPRegion(region);
}

Status TGPRegion::SetStatus(Status status)
{
    // Same rule as in TGPMatrix: failures stick until GetLastStatus reads them, and Ok changes
    // nothing.
    if (status != Ok)
        lastResult = status;
    return status;
}

Status TGPRegion::GetLastStatus()
{
    const Status status = lastResult;
    lastResult = Ok;
    return status;
}

// The outcome is recorded in this region, not in the copy, so check the status here before using
// the result. The caller owns the returned object.
TGPRegion* TGPRegion::Clone()
{
    GpRegion* clone = nullptr;
    SetStatus(Call(Api.GdipCloneRegion, nativeRegion, &clone));
    return new TGPRegion(clone);
}

Status TGPRegion::MakeInfinite()
{
    return SetStatus(Call(Api.GdipSetInfinite, nativeRegion));
}

Status TGPRegion::MakeEmpty()
{
    return SetStatus(Call(Api.GdipSetEmpty, nativeRegion));
}

// Gives the number of bytes to allocate before GetData, or 0 if the query fails. Any change to the
// region in between can change the size.
UINT TGPRegion::GetDataSize()
{
    UINT size = 0;
    SetStatus(Call(Api.GdipGetRegionDataSize, nativeRegion, &size));
    return size;
}

Status TGPRegion::GetData(BYTE* buffer, UINT bufferSize, UINT* sizeFilled)
{
    return SetStatus(Call(Api.GdipGetRegionData, nativeRegion, buffer, bufferSize, sizeFilled));
}

// The result replaces this region. The named operations further down are all Combine with a fixed
// mode, so their status handling is the one used here.
Status TGPRegion::Combine(const TGPRect& rect, CombineMode mode)
{
    return SetStatus(Call(Api.GdipCombineRegionRectI, nativeRegion, &rect, mode));
}

Status TGPRegion::Combine(const TGPRectF& rect, CombineMode mode)
{
    return SetStatus(Call(Api.GdipCombineRegionRect, nativeRegion, &rect, mode));
}

Status TGPRegion::Combine(TGPGraphicsPath* path, CombineMode mode)
{
    return SetStatus(Call(Api.GdipCombineRegionPath, nativeRegion, NativeOf(path), mode));
}

Status TGPRegion::Combine(TGPRegion* region, CombineMode mode)
{
    return SetStatus(Call(Api.GdipCombineRegionRegion, nativeRegion, NativeOf(region), mode));
}

// For a region spanning x 0 to 10 and an operand spanning 5 to 15, Intersect leaves 5 to 10, Union
// 0 to 15, Xor_ 0 to 5 plus 10 to 15, Exclude 0 to 5, and Complement 10 to 15.
Status TGPRegion::Intersect(const TGPRect& rect) { return Combine(rect, CombineModeIntersect); }
Status TGPRegion::Intersect(const TGPRectF& rect) { return Combine(rect, CombineModeIntersect); }
Status TGPRegion::Intersect(TGPGraphicsPath* path) { return Combine(path, CombineModeIntersect); }
Status TGPRegion::Intersect(TGPRegion* region) { return Combine(region, CombineModeIntersect); }
Status TGPRegion::Union(const TGPRect& rect) { return Combine(rect, CombineModeUnion); }
Status TGPRegion::Union(const TGPRectF& rect) { return Combine(rect, CombineModeUnion); }
Status TGPRegion::Union(TGPGraphicsPath* path) { return Combine(path, CombineModeUnion); }
Status TGPRegion::Union(TGPRegion* region) { return Combine(region, CombineModeUnion); }
Status TGPRegion::Xor_(const TGPRect& rect) { return Combine(rect, CombineModeXor); }
Status TGPRegion::Xor_(const TGPRectF& rect) { return Combine(rect, CombineModeXor); }
Status TGPRegion::Xor_(TGPGraphicsPath* path) { return Combine(path, CombineModeXor); }
Status TGPRegion::Xor_(TGPRegion* region) { return Combine(region, CombineModeXor); }
Status TGPRegion::Exclude(const TGPRect& rect) { return Combine(rect, CombineModeExclude); }
Status TGPRegion::Exclude(const TGPRectF& rect) { return Combine(rect, CombineModeExclude); }
Status TGPRegion::Exclude(TGPGraphicsPath* path) { return Combine(path, CombineModeExclude); }
Status TGPRegion::Exclude(TGPRegion* region) { return Combine(region, CombineModeExclude); }
// The mirror of Exclude: what remains is the part of the operand that lies outside this region,
// not the outside of this region.
Status TGPRegion::Complement(const TGPRect& rect) { return Combine(rect, CombineModeComplement); }
Status TGPRegion::Complement(const TGPRectF& rect) { return Combine(rect, CombineModeComplement); }
Status TGPRegion::Complement(TGPGraphicsPath* path) { return Combine(path, CombineModeComplement); }
Status TGPRegion::Complement(TGPRegion* region) { return Combine(region, CombineModeComplement); }

Status TGPRegion::Translate(REAL dx, REAL dy)
{
    return SetStatus(Call(Api.GdipTranslateRegion, nativeRegion, dx, dy));
}

Status TGPRegion::Translate(INT dx, INT dy)
{
    return SetStatus(Call(Api.GdipTranslateRegionI, nativeRegion, dx, dy));
}

Status TGPRegion::Transform(TGPMatrix* matrix)
{
    return SetStatus(Call(Api.GdipTransformRegion, nativeRegion, NativeOf(matrix)));
}

// The graphics object supplies the world and page transforms, so the same region can have
// different bounds on two surfaces.
Status TGPRegion::GetBounds(TGPRect& rect, TGPGraphics* g)
{
    return SetStatus(Call(Api.GdipGetRegionBoundsI, nativeRegion, NativeOf(g), &rect));
}

Status TGPRegion::GetBounds(TGPRectF& rect, TGPGraphics* g)
{
    return SetStatus(Call(Api.GdipGetRegionBounds, nativeRegion, NativeOf(g), &rect));
}

// The caller owns the returned GDI region and must free it with DeleteObject. An infinite region
// also gives nullptr, with an Ok status, so a null result alone does not prove a failure.
HRGN TGPRegion::GetHRGN(TGPGraphics* g)
{
    HRGN region = nullptr;
    SetStatus(Call(Api.GdipGetRegionHRgn, nativeRegion, NativeOf(g), &region));
    return region;
}

bool TGPRegion::IsEmpty(TGPGraphics* g)
{
    BOOL result = 0;
    SetStatus(Call(Api.GdipIsEmptyRegion, nativeRegion, NativeOf(g), &result));
    return result != 0;
}

bool TGPRegion::IsInfinite(TGPGraphics* g)
{
    BOOL result = 0;
    SetStatus(Call(Api.GdipIsInfiniteRegion, nativeRegion, NativeOf(g), &result));
    return result != 0;
}

// The argument types choose the overload: integers go to the integer entry point, REAL values to
// the floating-point one. The point and rectangle overloads only unpack their fields into these.
bool TGPRegion::IsVisible(INT x, INT y, TGPGraphics* g)
{
    BOOL result = 0;
    SetStatus(Call(Api.GdipIsVisibleRegionPointI, nativeRegion, x, y, NativeOf(g), &result));
    return result != 0;
}

bool TGPRegion::IsVisible(const TGPPoint& point, TGPGraphics* g)
{
    return IsVisible(point.X, point.Y, g);
}

bool TGPRegion::IsVisible(REAL x, REAL y, TGPGraphics* g)
{
    BOOL result = 0;
    SetStatus(Call(Api.GdipIsVisibleRegionPoint, nativeRegion, x, y, NativeOf(g), &result));
    return result != 0;
}

bool TGPRegion::IsVisible(const TGPPointF& point, TGPGraphics* g)
{
    return IsVisible(point.X, point.Y, g);
}

// True as soon as some part of the rectangle meets the region; it does not have to lie wholly
// inside.
bool TGPRegion::IsVisible(INT x, INT y, INT width, INT height, TGPGraphics* g)
{
    BOOL result = 0;
    SetStatus(Call(Api.GdipIsVisibleRegionRectI, nativeRegion, x, y, width, height, NativeOf(g), &result));
    return result != 0;
}

bool TGPRegion::IsVisible(const TGPRect& rect, TGPGraphics* g)
{
    return IsVisible(rect.X, rect.Y, rect.Width, rect.Height, g);
}

bool TGPRegion::IsVisible(REAL x, REAL y, REAL width, REAL height, TGPGraphics* g)
{
    BOOL result = 0;
    SetStatus(Call(Api.GdipIsVisibleRegionRect, nativeRegion, x, y, width, height, NativeOf(g), &result));
    return result != 0;
}

bool TGPRegion::IsVisible(const TGPRectF& rect, TGPGraphics* g)
{
    return IsVisible(rect.X, rect.Y, rect.Width, rect.Height, g);
}

bool TGPRegion::IsEqual(TGPRegion* region, TGPGraphics* g)
{
    BOOL result = 0;
    SetStatus(Call(Api.GdipIsEqualRegion, nativeRegion, NativeOf(region), NativeOf(g), &result));
    return result != 0;
}

// A region is broken down into rectangles after matrix has been applied, so the count holds for
// that matrix only. Use the same one for GetRegionScans.
UINT TGPRegion::GetRegionScansCount(TGPMatrix* matrix)
{
    UINT count = 0;
    SetStatus(Call(Api.GdipGetRegionScansCount, nativeRegion, &count, NativeOf(matrix)));
    return count;
}

// rects must have room for the number that GetRegionScansCount gave for the same matrix. count
// receives how many rectangles were written.
Status TGPRegion::GetRegionScans(TGPMatrix* matrix, TGPRectF* rects, INT& count)
{
    return SetStatus(Call(Api.GdipGetRegionScans, nativeRegion, rects, &count, NativeOf(matrix)));
}

Status TGPRegion::GetRegionScans(TGPMatrix* matrix, TGPRect* rects, INT& count)
{
    return SetStatus(Call(Api.GdipGetRegionScansI, nativeRegion, rects, &count, NativeOf(matrix)));
}

// ---- TGPFontFamily ------------------------------------------------------------------------------

TGPFontFamily::TGPFontFamily() = default;

TGPFontFamily::TGPFontFamily(const QString& name, TGPFontCollection* fontCollection)
{
    lastResult = Call(Api.GdipCreateFontFamilyFromName, Utf16(name), NativeOf(fontCollection), &nativeFamily);
}

// Adopts the handle together with the status of the call that made it; the destructor deletes the
// handle.
TGPFontFamily::TGPFontFamily(GpFontFamily* nativeOrig, Status status) : nativeFamily(nativeOrig), lastResult(status) {}

TGPFontFamily::~TGPFontFamily()
{
    Call(Api.GdipDeleteFontFamily, nativeFamily);
}

// Returns the shared cached object, still owned by the cache. Callers must not delete it, and must
// not hold the pointer past FinalizeGdiplusClasses. The serif and monospace versions follow the
// same rule.
TGPFontFamily* TGPFontFamily::GenericSansSerif()
{
    return CachedFamily(CachedSansSerif, Api.GdipGetGenericFontFamilySansSerif);
}

TGPFontFamily* TGPFontFamily::GenericSerif()
{
    return CachedFamily(CachedSerif, Api.GdipGetGenericFontFamilySerif);
}

TGPFontFamily* TGPFontFamily::GenericMonospace()
{
    return CachedFamily(CachedMonospace, Api.GdipGetGenericFontFamilyMonospace);
}

Status TGPFontFamily::SetStatus(Status status)
{
    if (status != Ok)
        lastResult = status;
    return status;
}

Status TGPFontFamily::GetLastStatus()
{
    const Status status = lastResult;
    lastResult = Ok;
    return status;
}

Status TGPFontFamily::GetFamilyName(QString& name, LANGID language)
{
    // Cleared first, so on failure the caller gets an empty name and not the old one.
    name.clear();
    // GDI+ expects room for LF_FACESIZE characters, which is 32, and is not told the buffer's
    // size, so the array must not be made smaller.
    WCHAR buffer[32] = {};
    const Status status = SetStatus(Call(Api.GdipGetFamilyName, nativeFamily, buffer, language));
    if (status == Ok) {
        int length = 0;
        // The length check comes before the read, so a name filling all 32 characters without a
        // terminator stops at the end of the buffer. "Arial" gives length 5.
        while (length < 32 && buffer[length] != 0)
            ++length;
        name = QString::fromUtf16(buffer, length);
    }
    return status;
}

TGPFontFamily* TGPFontFamily::Clone()
{
    GpFontFamily* clone = nullptr;
    SetStatus(Call(Api.GdipCloneFontFamily, nativeFamily, &clone));
    return new TGPFontFamily(clone, lastResult);
}

bool TGPFontFamily::IsStyleAvailable(INT style)
{
    BOOL result = 0;
    // The call's own status decides here, so a failed query answers false whatever result holds.
    if (SetStatus(Call(Api.GdipIsStyleAvailable, nativeFamily, style, &result)) != Ok)
        return false;
    return result != 0;
}

// In the font's design units, like the ascent, descent and line spacing below; dividing by this
// value turns those into real sizes. With an em height of 2048 and an ascent of 1536, a 16-pixel
// font has an ascent of 16 * 1536 / 2048 = 12 pixels. A failure gives 0, so check before dividing.
std::uint16_t TGPFontFamily::GetEmHeight(INT style)
{
    std::uint16_t value = 0;
    SetStatus(Call(Api.GdipGetEmHeight, nativeFamily, style, &value));
    return value;
}

std::uint16_t TGPFontFamily::GetCellAscent(INT style)
{
    std::uint16_t value = 0;
    SetStatus(Call(Api.GdipGetCellAscent, nativeFamily, style, &value));
    return value;
}

std::uint16_t TGPFontFamily::GetCellDescent(INT style)
{
    std::uint16_t value = 0;
    SetStatus(Call(Api.GdipGetCellDescent, nativeFamily, style, &value));
    return value;
}

// The distance between the baselines of two successive lines, in the same design units as
// GetEmHeight.
std::uint16_t TGPFontFamily::GetLineSpacing(INT style)
{
    std::uint16_t value = 0;
    SetStatus(Call(Api.GdipGetLineSpacing, nativeFamily, style, &value));
    return value;
}

// ---- TGPFontCollection --------------------------------------------------------------------------

INT TGPFontCollection::GetFamilyCount()
{
    INT count = 0;
    // Assigned directly and not through a SetStatus, so in this class a success does overwrite an
    // earlier failure.
    lastResult = Call(Api.GdipGetFontCollectionFamilyCount, nativeFontCollection, &count);
    return count;
}

// Fills wrappers that the caller has already created: gpfamilies must have numSought entries, and
// null entries are skipped. GetFamilyCount gives a suitable size.
Status TGPFontCollection::GetFamilies(INT numSought, TGPFontFamily* const* gpfamilies, INT& numFound)
{
    // Returns before numFound is touched, so after InvalidParameter it still holds the caller's
    // old value.
    if (numSought <= 0 || !gpfamilies) {
        lastResult = InvalidParameter;
        return lastResult;
    }
    numFound = 0;
    std::vector<GpFontFamily*> handles;
    // The count comes from the caller and may be too large to allocate; running out of memory is
    // reported as a status, as GDI+ itself would do, and not thrown.
    try {
        handles.assign(size_t(numSought), nullptr);
    } catch (const std::bad_alloc&) {
        lastResult = OutOfMemory;
        return lastResult;
    }
    lastResult = Call(Api.GdipGetFontCollectionFamilyList, nativeFontCollection, numSought, handles.data(), &numFound);
    if (lastResult == Ok) {
        // Bounded by both counts, because numFound comes from the library while handles and
        // gpfamilies have only numSought entries.
        for (INT index = 0; index < numFound && index < numSought; ++index) {
            TGPFontFamily* family = gpfamilies[index];
            // Each wrapper gets a cloned handle of its own, since its destructor will delete what
            // it holds.
            if (family)
                Call(Api.GdipCloneFontFamily, handles[size_t(index)], &family->nativeFamily);
        }
    }
    return lastResult;
}

// ---- TGPFont ------------------------------------------------------------------------------------

TGPFont::TGPFont(HDC hdc)
{
    lastResult = Call(Api.GdipCreateFontFromDC, hdc, &nativeFont);
}

TGPFont::TGPFont(HDC hdc, const LOGFONT* logfont)
{
    // Without a LOGFONT, the font currently selected into the device context is used.
    if (logfont)
        lastResult = Call(Api.GdipCreateFontFromLogfontW, hdc, logfont, &nativeFont);
    else
        lastResult = Call(Api.GdipCreateFontFromDC, hdc, &nativeFont);
}

// A failure does not give nullptr: the object is returned with the status inside and has to be
// checked. The caller owns it.
TGPFont* TGPFont::FromLogFontA(HDC hdc, const LOGFONT* logfont)
{
    GpFont* font = nullptr;
    const Status status = logfont ? Call(Api.GdipCreateFontFromLogfontA, hdc, logfont, &font)
                                  : Call(Api.GdipCreateFontFromDC, hdc, &font);
    return new TGPFont(font, status);
}

TGPFont::TGPFont(HDC hdc, HFONT hfont)
{
    CreateFromHFont(hdc, hfont);
}

void TGPFont::CreateFromHFont(HDC hdc, HFONT hfont)
{
    LOGFONT logFont;
    // The handle has to be turned into a LOGFONT first. If there is no handle, or its description
    // can't be read, the font selected into hdc takes its place.
    if (hfont && GetObject(hfont, logFont))
        lastResult = Call(Api.GdipCreateFontFromLogfontA, hdc, &logFont, &nativeFont);
    else
        lastResult = Call(Api.GdipCreateFontFromDC, hdc, &nativeFont);
}

TGPFont::TGPFont(TGPFontFamily* family, REAL emSize, INT style, Unit_ unit)
{
    lastResult = Call(Api.GdipCreateFont, NativeOf(family), emSize, style, unit, &nativeFont);
}

// Tries the named family, then falls back to generic sans serif at two points: when the family
// can't be created, and when the font can't be created from it, for example because the style is
// missing. A successful fallback ends with Ok, so the status does not reveal that another family
// was used.
TGPFont::TGPFont(const QString& familyName, REAL emSize, INT style, Unit_ unit, TGPFontCollection* fontCollection)
{
    // Owns the temporary family until the constructor ends. chosen borrows its handle, so family
    // must stay alive through GdipCreateFont.
    std::unique_ptr<TGPFontFamily> family(new TGPFontFamily(familyName, fontCollection));
    GpFontFamily* chosen = family->nativeFamily;
    lastResult = family->GetLastStatus();
    if (lastResult != Ok) {
        TGPFontFamily* generic = TGPFontFamily::GenericSansSerif();
        chosen = generic->nativeFamily;
        // Read directly and not through GetLastStatus, which would reset the status of the shared
        // cached object and make a failed fetch look good to later users.
        lastResult = generic->lastResult;
        if (lastResult != Ok)
            return;
    }
    lastResult = Call(Api.GdipCreateFont, chosen, emSize, style, unit, &nativeFont);
    if (lastResult != Ok) {
        TGPFontFamily* generic = TGPFontFamily::GenericSansSerif();
        lastResult = generic->lastResult;
        if (lastResult == Ok)
            lastResult = Call(Api.GdipCreateFont, generic->nativeFamily, emSize, style, unit, &nativeFont);
    }
}

TGPFont::TGPFont(GpFont* font, Status status) : nativeFont(font), lastResult(status) {}

TGPFont::~TGPFont()
{
    Call(Api.GdipDeleteFont, nativeFont);
}

Status TGPFont::SetStatus(Status status)
{
    if (status != Ok)
        lastResult = status;
    return status;
}

Status TGPFont::GetLogFontA(TGPGraphics* g, LOGFONT& logfontA)
{
    // Zeroed beforehand so that a failed call leaves a height of 0 and not a stale one; the other
    // fields are not cleared.
    logfontA.lfHeight = 0;
    return SetStatus(Call(Api.GdipGetLogFontA, nativeFont, NativeOf(g), &logfontA));
}

Status TGPFont::GetLogFontW(TGPGraphics* g, LOGFONT& logfontW)
{
    logfontW.lfHeight = 0;
    return SetStatus(Call(Api.GdipGetLogFontW, nativeFont, NativeOf(g), &logfontW));
}

TGPFont* TGPFont::Clone()
{
    GpFont* clone = nullptr;
    SetStatus(Call(Api.GdipCloneFont, nativeFont, &clone));
    return new TGPFont(clone, lastResult);
}

INT TGPFont::GetStyle()
{
    INT style = 0;
    SetStatus(Call(Api.GdipGetFontStyle, nativeFont, &style));
    return style;
}

// Expressed in the unit that GetUnit returns, so the number means little without it.
REAL TGPFont::GetSize()
{
    REAL size = 0;
    SetStatus(Call(Api.GdipGetFontSize, nativeFont, &size));
    return size;
}

Unit_ TGPFont::GetUnit()
{
    // The entry point writes an INT, so the value is received in one and converted afterwards.
    // UnitWorld is the answer if the call fails.
    INT unit = UnitWorld;
    SetStatus(Call(Api.GdipGetFontUnit, nativeFont, &unit));
    return Unit_(unit);
}

REAL TGPFont::GetHeight(TGPGraphics* graphics)
{
    REAL height = 0;
    SetStatus(Call(Api.GdipGetFontHeight, nativeFont, NativeOf(graphics), &height));
    return height;
}

// Gives the line spacing in pixels for a stated resolution, without a drawing surface. A 12-point
// font at 96 dpi is 12 * 96 / 72 = 16 pixels; with a line spacing of 1.25 em, the height is 20.
REAL TGPFont::GetHeight(REAL dpi)
{
    REAL height = 0;
    SetStatus(Call(Api.GdipGetFontHeightGivenDPI, nativeFont, dpi, &height));
    return height;
}

// Replaces the handle inside the caller's wrapper. Don't pass one of the cached generic families,
// as the change would reach everyone who shares it.
Status TGPFont::GetFamily(TGPFontFamily* family)
{
    if (!family)
        return SetStatus(InvalidParameter);
    GpFontFamily* native = nullptr;
    const Status status = Call(Api.GdipGetFamily, nativeFont, &native);
    // The wrapper's old handle is released before being overwritten, as nothing else would free
    // it. If the query fails, native is still null and the wrapper ends up without a family.
    Call(Api.GdipDeleteFontFamily, family->nativeFamily);
    family->nativeFamily = native;
    // The inner call records a failure in family, the outer one in this font, so either object can
    // be asked.
    return SetStatus(family->SetStatus(status));
}

// ---- TGPStringFormat ----------------------------------------------------------------------------

TGPStringFormat::TGPStringFormat(INT formatFlags, LANGID language)
{
    lastError = Call(Api.GdipCreateStringFormat, formatFlags, language, &nativeFormat);
}

// Makes an independent copy, so later changes do not affect the source format.
TGPStringFormat::TGPStringFormat(TGPStringFormat* format)
{
    lastError = Call(Api.GdipCloneStringFormat, NativeOf(format), &nativeFormat);
}

TGPStringFormat::TGPStringFormat(GpStringFormat* clonedStringFormat, Status status)
    : nativeFormat(clonedStringFormat), lastError(status)
{
}

TGPStringFormat::~TGPStringFormat()
{
    Call(Api.GdipDeleteStringFormat, nativeFormat);
}

// Returns the cached format, owned by the cache and shared by all callers. Setters on it would
// change it for everyone; Clone it first to get one that can be altered, and never delete it.
TGPStringFormat* TGPStringFormat::GenericDefault()
{
    return CachedFormat(CachedDefault, Api.GdipStringFormatGetGenericDefault);
}

TGPStringFormat* TGPStringFormat::GenericTypographic()
{
    return CachedFormat(CachedTypographic, Api.GdipStringFormatGetGenericTypographic);
}

Status TGPStringFormat::SetStatus(Status status)
{
    if (status != Ok)
        lastError = status;
    return status;
}

Status TGPStringFormat::GetLastStatus()
{
    const Status status = lastError;
    lastError = Ok;
    return status;
}

// The status is assigned directly, so this call replaces an earlier stored error even when it
// succeeds. Returns nullptr on failure; otherwise the caller owns the copy, which starts with Ok.
TGPStringFormat* TGPStringFormat::Clone()
{
    GpStringFormat* clone = nullptr;
    lastError = Call(Api.GdipCloneStringFormat, nativeFormat, &clone);
    if (lastError != Ok)
        return nullptr;
    return new TGPStringFormat(clone, Ok);
}

Status TGPStringFormat::SetFormatFlags(INT flags)
{
    return SetStatus(Call(Api.GdipSetStringFormatFlags, nativeFormat, flags));
}

INT TGPStringFormat::GetFormatFlags()
{
    INT flags = 0;
    SetStatus(Call(Api.GdipGetStringFormatFlags, nativeFormat, &flags));
    return flags;
}

Status TGPStringFormat::SetAlignment(StringAlignment align)
{
    return SetStatus(Call(Api.GdipSetStringFormatAlign, nativeFormat, align));
}

StringAlignment TGPStringFormat::GetAlignment()
{
    // Received as INT because the entry point writes one. The starting value is what a failed call
    // returns; the other getters for enumerated settings follow the same pattern.
    INT align = StringAlignmentNear;
    SetStatus(Call(Api.GdipGetStringFormatAlign, nativeFormat, &align));
    return StringAlignment(align);
}

Status TGPStringFormat::SetLineAlignment(StringAlignment align)
{
    return SetStatus(Call(Api.GdipSetStringFormatLineAlign, nativeFormat, align));
}

StringAlignment TGPStringFormat::GetLineAlignment()
{
    INT align = StringAlignmentNear;
    SetStatus(Call(Api.GdipGetStringFormatLineAlign, nativeFormat, &align));
    return StringAlignment(align);
}

Status TGPStringFormat::SetHotkeyPrefix(HotkeyPrefix hotkeyPrefix)
{
    return SetStatus(Call(Api.GdipSetStringFormatHotkeyPrefix, nativeFormat, hotkeyPrefix));
}

HotkeyPrefix TGPStringFormat::GetHotkeyPrefix()
{
    INT prefix = HotkeyPrefixNone;
    SetStatus(Call(Api.GdipGetStringFormatHotkeyPrefix, nativeFormat, &prefix));
    return HotkeyPrefix(prefix);
}

// Each entry is a distance from the previous stop, not a position: with firstTabOffset 0, the
// values 150, 100, 100 put stops at 150, 250 and 350. tabStops must hold count entries.
Status TGPStringFormat::SetTabStops(REAL firstTabOffset, INT count, const REAL* tabStops)
{
    return SetStatus(Call(Api.GdipSetStringFormatTabStops, nativeFormat, firstTabOffset, count, tabStops));
}

INT TGPStringFormat::GetTabStopCount()
{
    INT count = 0;
    SetStatus(Call(Api.GdipGetStringFormatTabStopCount, nativeFormat, &count));
    return count;
}

// tabStops must have room for count values; GetTabStopCount gives the number to ask for.
Status TGPStringFormat::GetTabStops(INT count, REAL* firstTabOffset, REAL* tabStops)
{
    return SetStatus(Call(Api.GdipGetStringFormatTabStops, nativeFormat, count, firstTabOffset, tabStops));
}

Status TGPStringFormat::SetDigitSubstitution(LANGID language, StringDigitSubstitute substitute)
{
    return SetStatus(Call(Api.GdipSetStringFormatDigitSubstitution, nativeFormat, language, substitute));
}

// One GDI+ call returns both language and method, so each of the two getters fetches the pair and
// drops the half it does not need. A failure gives 0 here and StringDigitSubstituteUser in the
// other.
LANGID TGPStringFormat::GetDigitSubstitutionLanguage()
{
    LANGID language = 0;
    INT method = 0;
    SetStatus(Call(Api.GdipGetStringFormatDigitSubstitution, nativeFormat, &language, &method));
    return language;
}

StringDigitSubstitute TGPStringFormat::GetDigitSubstitutionMethod()
{
    LANGID language = 0;
    INT method = StringDigitSubstituteUser;
    SetStatus(Call(Api.GdipGetStringFormatDigitSubstitution, nativeFormat, &language, &method));
    return StringDigitSubstitute(method);
}

Status TGPStringFormat::SetTrimming(StringTrimming trimming)
{
    return SetStatus(Call(Api.GdipSetStringFormatTrimming, nativeFormat, trimming));
}

StringTrimming TGPStringFormat::GetTrimming()
{
    INT trimming = StringTrimmingNone;
    SetStatus(Call(Api.GdipGetStringFormatTrimming, nativeFormat, &trimming));
    return StringTrimming(trimming);
}

// Sets the character ranges whose regions can later be measured in a drawn string; ranges must
// hold rangeCount entries.
Status TGPStringFormat::SetMeasurableCharacterRanges(INT rangeCount, const TCharacterRange* ranges)
{
    return SetStatus(Call(Api.GdipSetStringFormatMeasurableCharacterRanges, nativeFormat, rangeCount, ranges));
}

// Tells how many ranges are set, and so how many regions a measurement with this format needs room
// for; 0 on failure.
INT TGPStringFormat::GetMeasurableCharacterRangeCount()
{
    INT count = 0;
    SetStatus(Call(Api.GdipGetStringFormatMeasurableCharacterRangeCount, nativeFormat, &count));
    return count;
}

} // namespace VodGDIPlusClasses
