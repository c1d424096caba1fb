// Brushes, pens, custom line caps and paths of the run-time binding.
#include "ui/base/VodGDIPlusClasses.h"

#include <new>

namespace VodGDIPlusClasses {

using namespace VodGDIPlusApi;

namespace {

// Wraps native GDI+ brushes, pens, custom line caps and paths as C++ objects, each holding one
// native handle and a stored status. Methods pass the handle to a flat GDI+ function through Call
// and the entry point table, and the outcome is kept in lastResult until GetLastStatus reads and
// resets it. Pens take brushes and caps by handle and can hand them back inside wrappers; the
// texture brush does the same with its image. The table must be filled and GDI+ running before a
// wrapper is built, and stay so until the last one is destroyed. Api is a reference, so entries
// filled in later are seen here.
TGdiplusEntryPoints& Api = GdiplusEntryPoints;

// An array argument with its count: a negative count or a missing array for a positive one is
// refused before GDI+ sees it.
template <class T>
bool ArrayGiven(const T* array, INT count)
{
    // A null array with count 0 passes, so an empty request still reaches GDI+ and gets its
    // verdict there; null with 3, or a valid array with -1, is refused.
    return count >= 0 && (count == 0 || array);
}

// The pointer belongs to the string and holds only while that string lives unchanged, so use it
// within the same call expression. The cast relies on WCHAR being 16 bits wide, as on Windows. The
// text is null-terminated, which matters to a length of -1.
const WCHAR* Utf16(const QString& text)
{
    return reinterpret_cast<const WCHAR*>(text.utf16());
}

} // namespace

// ---- TGPBrush -----------------------------------------------------------------------------------

TGPBrush::TGPBrush()
{
    // A plain brush has no native object of its own to create, so the status stays NotImplemented
    // until GetLastStatus is called. The derived constructors pass Empty{} to reach a different
    // base constructor.
    SetStatus(NotImplemented);
}

// Takes over an existing native brush: the destructor will delete it, so no one else may. The
// status comes in with it, so a failed creation can be reported by the new object.
TGPBrush::TGPBrush(GpBrush* brush, Status status) : nativeBrush(brush), lastResult(status) {}

TGPBrush::~TGPBrush()
{
    // The result is dropped, since no object remains to report it.
    Call(Api.GdipDeleteBrush, nativeBrush);
}

// Stores failures only, so a later success does not hide an earlier error. It returns the status
// of the current call, not the stored one, which lets a method return it directly.
Status TGPBrush::SetStatus(Status status)
{
    if (status != Ok)
        lastResult = status;
    return status;
}

// Reading clears the stored error. If one call fails with InvalidParameter and the next succeeds,
// this returns InvalidParameter first and Ok when asked again.
Status TGPBrush::GetLastStatus()
{
    const Status status = lastResult;
    lastResult = Ok;
    return status;
}

// Returns a new wrapper even when cloning fails; the copy then carries the error in its own
// status. It gets this brush's lastResult, so an unread earlier failure is passed on too. The
// wrapper made here is a plain TGPBrush, whatever kind of brush the native copy is. The caller
// must delete it.
TGPBrush* TGPBrush::Clone()
{
    GpBrush* clone = nullptr;
    SetStatus(Call(Api.GdipCloneBrush, nativeBrush, &clone));
    return new TGPBrush(clone, lastResult);
}

INT TGPBrush::GetType()
{
    // Starts at -1 so that a query that writes nothing is not taken for a real brush type.
    INT type = -1;
    SetStatus(Call(Api.GdipGetBrushType, nativeBrush, &type));
    return type;
}

// ---- TGPSolidBrush ------------------------------------------------------------------------------

TGPSolidBrush::TGPSolidBrush(ARGB color) : TGPBrush(Empty{})
{
    // The creator needs the address of a GpSolidFill pointer, and nativeBrush is a GpBrush
    // pointer, so a typed local receives the result first. The other brush constructors below
    // follow the same pattern.
    GpSolidFill* brush = nullptr;
    // Assigned directly rather than through SetStatus, so that Ok is recorded as well and the
    // field reflects exactly this creation.
    lastResult = Call(Api.GdipCreateSolidFill, color, &brush);
    nativeBrush = brush;
}

// Returns lastResult rather than the status of this call alone, so an earlier failure that
// GetLastStatus has not yet collected is reported here as well.
Status TGPSolidBrush::GetColor(ARGB& color)
{
    SetStatus(Call(Api.GdipGetSolidFillColor, static_cast<GpSolidFill*>(nativeBrush), &color));
    return lastResult;
}

Status TGPSolidBrush::SetColor(ARGB color)
{
    return SetStatus(Call(Api.GdipSetSolidFillColor, static_cast<GpSolidFill*>(nativeBrush), color));
}

// ---- TGPTextureBrush ----------------------------------------------------------------------------

namespace {

// An unchecked downcast: the handle must come from one of the texture creators, which holds for
// the constructors below and for a brush that a pen reports as texture filled.
GpTexture* TextureOf(GpBrush* brush)
{
    return static_cast<GpTexture*>(brush);
}

} // namespace

TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode) : TGPBrush(Empty{})
{
    GpTexture* texture = nullptr;
    lastResult = Call(Api.GdipCreateTexture, NativeOf(image), wrapMode, &texture);
    nativeBrush = texture;
}

// Spreads the rectangle over the overload that takes separate values; the coordinate type decides
// whether the REAL or the INT entry point is used.
TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, const TGPRectF& dstRect)
    : TGPTextureBrush(image, wrapMode, dstRect.X, dstRect.Y, dstRect.Width, dstRect.Height)
{
}

TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, const TGPRect& dstRect)
    : TGPTextureBrush(image, wrapMode, dstRect.X, dstRect.Y, dstRect.Width, dstRect.Height)
{
}

TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, REAL dstX, REAL dstY, REAL dstWidth,
                                 REAL dstHeight)
    : TGPBrush(Empty{})
{
    GpTexture* texture = nullptr;
    lastResult = Call(Api.GdipCreateTexture2, NativeOf(image), wrapMode, dstX, dstY, dstWidth, dstHeight, &texture);
    nativeBrush = texture;
}

TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, INT dstX, INT dstY, INT dstWidth, INT dstHeight)
    : TGPBrush(Empty{})
{
    GpTexture* texture = nullptr;
    lastResult = Call(Api.GdipCreateTexture2I, NativeOf(image), wrapMode, dstX, dstY, dstWidth, dstHeight, &texture);
    nativeBrush = texture;
}

// Takes no wrap mode: it is the image attributes that go with the image here. A different tiling
// can be chosen afterwards with SetWrapMode.
TGPTextureBrush::TGPTextureBrush(TGPImage* image, const TGPRectF& dstRect, TGPImageAttributes* imageAttributes)
    : TGPBrush(Empty{})
{
    GpTexture* texture = nullptr;
    lastResult = Call(Api.GdipCreateTextureIA, NativeOf(image), NativeOf(imageAttributes), dstRect.X, dstRect.Y,
                      dstRect.Width, dstRect.Height, &texture);
    nativeBrush = texture;
}

TGPTextureBrush::TGPTextureBrush(TGPImage* image, const TGPRect& dstRect, TGPImageAttributes* imageAttributes)
    : TGPBrush(Empty{})
{
    GpTexture* texture = nullptr;
    lastResult = Call(Api.GdipCreateTextureIAI, NativeOf(image), NativeOf(imageAttributes), dstRect.X, dstRect.Y,
                      dstRect.Width, dstRect.Height, &texture);
    nativeBrush = texture;
}

Status TGPTextureBrush::SetTransform(TGPMatrix* matrix)
{
    return SetStatus(Call(Api.GdipSetTextureTransform, TextureOf(nativeBrush), NativeOf(matrix)));
}

Status TGPTextureBrush::GetTransform(TGPMatrix* matrix)
{
    return SetStatus(Call(Api.GdipGetTextureTransform, TextureOf(nativeBrush), NativeOf(matrix)));
}

Status TGPTextureBrush::ResetTransform()
{
    return SetStatus(Call(Api.GdipResetTextureTransform, TextureOf(nativeBrush)));
}

// The order decides which side the new matrix is multiplied on. With a scale of 2 already set,
// translating by 10 shifts the texture by 20 when prepended, because the shift is scaled too, and
// by 10 when appended. The same rule holds for the translate, scale and rotate calls here, on the
// gradient brush and on the pen.
Status TGPTextureBrush::MultiplyTransform(TGPMatrix* matrix, MatrixOrder order)
{
    return SetStatus(Call(Api.GdipMultiplyTextureTransform, TextureOf(nativeBrush), NativeOf(matrix), order));
}

Status TGPTextureBrush::TranslateTransform(REAL dx, REAL dy, MatrixOrder order)
{
    return SetStatus(Call(Api.GdipTranslateTextureTransform, TextureOf(nativeBrush), dx, dy, order));
}

Status TGPTextureBrush::ScaleTransform(REAL sx, REAL sy, MatrixOrder order)
{
    return SetStatus(Call(Api.GdipScaleTextureTransform, TextureOf(nativeBrush), sx, sy, order));
}

Status TGPTextureBrush::RotateTransform(REAL angle, MatrixOrder order)
{
    return SetStatus(Call(Api.GdipRotateTextureTransform, TextureOf(nativeBrush), angle, order));
}

Status TGPTextureBrush::SetWrapMode(WrapMode wrapMode)
{
    return SetStatus(Call(Api.GdipSetTextureWrapMode, TextureOf(nativeBrush), wrapMode));
}

WrapMode TGPTextureBrush::GetWrapMode()
{
    // The native call writes an INT, so the mode is read into one and converted afterwards.
    // WrapModeTile is also what the caller sees if the query fails without writing, so only the
    // status tells the two cases apart.
    INT mode = WrapModeTile;
    SetStatus(Call(Api.GdipGetTextureWrapMode, TextureOf(nativeBrush), &mode));
    return WrapMode(mode);
}

// Returns a new wrapper even on failure, with the status stored in it, so test the image's
// GetLastStatus and not the pointer. The caller must delete the wrapper.
TGPImage* TGPTextureBrush::GetImage()
{
    GpImage* image = nullptr;
    SetStatus(Call(Api.GdipGetTextureImage, TextureOf(nativeBrush), &image));
    return new TGPImage(image, lastResult);
}

// ---- TGPLinearGradientBrush ---------------------------------------------------------------------

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPPointF& point1, const TGPPointF& point2, ARGB color1,
                                               ARGB color2)
    : TGPBrush(Empty{})
{
    GpLineGradient* brush = nullptr;
    // Tile is the wrap mode that all the gradient constructors start with; SetWrapMode changes it
    // later. The two points are passed by address because the flat function takes pointers.
    lastResult = Call(Api.GdipCreateLineBrush, &point1, &point2, color1, color2, WrapModeTile, &brush);
    nativeBrush = brush;
}

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPPoint& point1, const TGPPoint& point2, ARGB color1, ARGB color2)
    : TGPBrush(Empty{})
{
    GpLineGradient* brush = nullptr;
    lastResult = Call(Api.GdipCreateLineBrushI, &point1, &point2, color1, color2, WrapModeTile, &brush);
    nativeBrush = brush;
}

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRectF& rect, ARGB color1, ARGB color2, LinearGradientMode mode)
    : TGPBrush(Empty{})
{
    GpLineGradient* brush = nullptr;
    lastResult = Call(Api.GdipCreateLineBrushFromRect, &rect, color1, color2, mode, WrapModeTile, &brush);
    nativeBrush = brush;
}

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRect& rect, ARGB color1, ARGB color2, LinearGradientMode mode)
    : TGPBrush(Empty{})
{
    GpLineGradient* brush = nullptr;
    lastResult = Call(Api.GdipCreateLineBrushFromRectI, &rect, color1, color2, mode, WrapModeTile, &brush);
    nativeBrush = brush;
}

// Here the direction is an angle in degrees instead of one of the fixed modes. With
// isAngleScalable set, GDI+ adapts the angle to the proportions of the rectangle. The bool is
// turned into a Win32 BOOL of exactly 1 or 0.
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRectF& rect, ARGB color1, ARGB color2, REAL angle,
                                               bool isAngleScalable)
    : TGPBrush(Empty{})
{
    GpLineGradient* brush = nullptr;
    lastResult = Call(Api.GdipCreateLineBrushFromRectWithAngle, &rect, color1, color2, angle,
                      BOOL(isAngleScalable ? 1 : 0), WrapModeTile, &brush);
    nativeBrush = brush;
}

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRect& rect, ARGB color1, ARGB color2, REAL angle,
                                               bool isAngleScalable)
    : TGPBrush(Empty{})
{
    GpLineGradient* brush = nullptr;
    lastResult = Call(Api.GdipCreateLineBrushFromRectWithAngleI, &rect, color1, color2, angle,
                      BOOL(isAngleScalable ? 1 : 0), WrapModeTile, &brush);
    nativeBrush = brush;
}

Status TGPLinearGradientBrush::SetLinearColors(ARGB color1, ARGB color2)
{
    return SetStatus(Call(Api.GdipSetLineColors, Native(), color1, color2));
}

// Both colors come from one native call that fills a pair: the first is the start color, the
// second the end color.
Status TGPLinearGradientBrush::GetLinearColors(ARGB& color1, ARGB& color2)
{
    ARGB colors[2] = {0, 0};
    SetStatus(Call(Api.GdipGetLineColors, Native(), colors));
    // The arguments are written only while no error is stored, so on failure the caller's values
    // stay as they were. The test reads lastResult, so an error still uncollected from an earlier
    // call also leaves them untouched.
    if (lastResult == Ok) {
        color1 = colors[0];
        color2 = colors[1];
    }
    return lastResult;
}

Status TGPLinearGradientBrush::GetRectangle(TGPRectF& rect)
{
    return SetStatus(Call(Api.GdipGetLineRect, Native(), &rect));
}

Status TGPLinearGradientBrush::GetRectangle(TGPRect& rect)
{
    return SetStatus(Call(Api.GdipGetLineRectI, Native(), &rect));
}

Status TGPLinearGradientBrush::SetGammaCorrection(bool useGammaCorrection)
{
    return SetStatus(Call(Api.GdipSetLineGammaCorrection, Native(), BOOL(useGammaCorrection ? 1 : 0)));
}

// False can mean either that correction is off or that the query failed; the stored status tells
// which.
bool TGPLinearGradientBrush::GetGammaCorrection()
{
    BOOL result = 0;
    SetStatus(Call(Api.GdipGetLineGammaCorrection, Native(), &result));
    return result != 0;
}

// Gives the array size to use for GetBlend. A failed query leaves 0, which GetBlend then refuses,
// so the pair of calls cannot run on with a bad count.
INT TGPLinearGradientBrush::GetBlendCount()
{
    INT count = 0;
    SetStatus(Call(Api.GdipGetLineBlendCount, Native(), &count));
    return count;
}

Status TGPLinearGradientBrush::SetBlend(const REAL* blendFactors, const REAL* blendPositions, INT count)
{
    return SetStatus(Call(Api.GdipSetLineBlend, Native(), blendFactors, blendPositions, count));
}

// The caller supplies both arrays, each with room for count values. Unlike ArrayGiven, this check
// refuses a count of 0 as well, and the refusal is recorded in lastResult.
Status TGPLinearGradientBrush::GetBlend(REAL* blendFactors, REAL* blendPositions, INT count)
{
    if (count <= 0 || !blendFactors || !blendPositions)
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipGetLineBlend, Native(), blendFactors, blendPositions, count));
}

// The count for the multicolor blend, kept apart from GetBlendCount, which counts the factors of
// the two-color blend. Use it to size the arrays for GetInterpolationColors.
INT TGPLinearGradientBrush::GetInterpolationColorCount()
{
    INT count = 0;
    SetStatus(Call(Api.GdipGetLinePresetBlendCount, Native(), &count));
    return count;
}

// Color i sits at position i, so both arrays need count entries. GDI+ wants the positions to run
// from 0 to 1: three colors at 0, 0.5 and 1 put the second color halfway. Only missing arrays and
// a count below 1 are caught here; the positions are left for GDI+ to judge.
Status TGPLinearGradientBrush::SetInterpolationColors(const ARGB* presetColors, const REAL* blendPositions, INT count)
{
    if (count <= 0 || !presetColors || !blendPositions)
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipSetLinePresetBlend, Native(), presetColors, blendPositions, count));
}

Status TGPLinearGradientBrush::GetInterpolationColors(ARGB* presetColors, REAL* blendPositions, INT count)
{
    if (count <= 0 || !presetColors || !blendPositions)
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipGetLinePresetBlend, Native(), presetColors, blendPositions, count));
}

// The focus is a fraction of the gradient length: 0.5 puts the peak of the curve in the middle,
// with the color falling off to both sides. The scale sets how far the blend goes towards the end
// color at that peak. SetBlendTriangularShape takes the same values but changes in a straight
// line.
Status TGPLinearGradientBrush::SetBlendBellShape(REAL focus, REAL scale)
{
    return SetStatus(Call(Api.GdipSetLineSigmaBlend, Native(), focus, scale));
}

Status TGPLinearGradientBrush::SetBlendTriangularShape(REAL focus, REAL scale)
{
    return SetStatus(Call(Api.GdipSetLineLinearBlend, Native(), focus, scale));
}

Status TGPLinearGradientBrush::SetTransform(TGPMatrix* matrix)
{
    return SetStatus(Call(Api.GdipSetLineTransform, Native(), NativeOf(matrix)));
}

Status TGPLinearGradientBrush::GetTransform(TGPMatrix* matrix)
{
    return SetStatus(Call(Api.GdipGetLineTransform, Native(), NativeOf(matrix)));
}

Status TGPLinearGradientBrush::ResetTransform()
{
    return SetStatus(Call(Api.GdipResetLineTransform, Native()));
}

Status TGPLinearGradientBrush::MultiplyTransform(TGPMatrix* matrix, MatrixOrder order)
{
    return SetStatus(Call(Api.GdipMultiplyLineTransform, Native(), NativeOf(matrix), order));
}

Status TGPLinearGradientBrush::TranslateTransform(REAL dx, REAL dy, MatrixOrder order)
{
    return SetStatus(Call(Api.GdipTranslateLineTransform, Native(), dx, dy, order));
}

Status TGPLinearGradientBrush::ScaleTransform(REAL sx, REAL sy, MatrixOrder order)
{
    return SetStatus(Call(Api.GdipScaleLineTransform, Native(), sx, sy, order));
}

Status TGPLinearGradientBrush::RotateTransform(REAL angle, MatrixOrder order)
{
    return SetStatus(Call(Api.GdipRotateLineTransform, Native(), angle, order));
}

Status TGPLinearGradientBrush::SetWrapMode(WrapMode wrapMode)
{
    return SetStatus(Call(Api.GdipSetLineWrapMode, Native(), wrapMode));
}

// Works like the texture brush's getter: Tile is returned when nothing is written, so check the
// status if the difference matters.
WrapMode TGPLinearGradientBrush::GetWrapMode()
{
    INT mode = WrapModeTile;
    SetStatus(Call(Api.GdipGetLineWrapMode, Native(), &mode));
    return WrapMode(mode);
}

// ---- TGPHatchBrush ------------------------------------------------------------------------------

TGPHatchBrush::TGPHatchBrush(HatchStyle hatchStyle, ARGB foreColor, ARGB backColor) : TGPBrush(Empty{})
{
    GpHatch* brush = nullptr;
    lastResult = Call(Api.GdipCreateHatchBrush, hatchStyle, foreColor, backColor, &brush);
    nativeBrush = brush;
}

HatchStyle TGPHatchBrush::GetHatchStyle()
{
    // The starting value only fills the gap when the query writes nothing; it does not show that
    // the brush uses this style.
    INT style = HatchStyleHorizontal;
    SetStatus(Call(Api.GdipGetHatchStyle, static_cast<GpHatch*>(nativeBrush), &style));
    return HatchStyle(style);
}

// The native call writes straight into the caller's variable, and the returned status is that of
// this call alone, unlike GetColor of the solid brush.
Status TGPHatchBrush::GetForegroundColor(ARGB& color)
{
    return SetStatus(Call(Api.GdipGetHatchForegroundColor, static_cast<GpHatch*>(nativeBrush), &color));
}

Status TGPHatchBrush::GetBackgroundColor(ARGB& color)
{
    return SetStatus(Call(Api.GdipGetHatchBackgroundColor, static_cast<GpHatch*>(nativeBrush), &color));
}

// ---- TGPCustomLineCap ---------------------------------------------------------------------------

TGPCustomLineCap::TGPCustomLineCap() = default;

// The cap is built from the handles of the two paths, one filled and one stroked. &nativeCap can
// be passed directly because the field already has the type that the creator fills in.
TGPCustomLineCap::TGPCustomLineCap(TGPGraphicsPath* fillPath, TGPGraphicsPath* strokePath, INT baseCap, REAL baseInset)
{
    lastResult =
        Call(Api.GdipCreateCustomLineCap, NativeOf(fillPath), NativeOf(strokePath), baseCap, baseInset, &nativeCap);
}

// Adopts a native cap, which the destructor then deletes; Clone uses this to wrap its copy.
TGPCustomLineCap::TGPCustomLineCap(GpCustomLineCap* cap, Status status) : nativeCap(cap), lastResult(status) {}

TGPCustomLineCap::~TGPCustomLineCap()
{
    Call(Api.GdipDeleteCustomLineCap, nativeCap);
}

// Same rule as for brushes: an error stays stored until it is read, and a success does not erase
// it.
Status TGPCustomLineCap::SetStatus(Status status)
{
    if (status != Ok)
        lastResult = status;
    return status;
}

Status TGPCustomLineCap::GetLastStatus()
{
    const Status status = lastResult;
    lastResult = Ok;
    return status;
}

// Differs from the brush and pen versions: it returns nullptr on failure, so the caller must test
// the pointer. The check is on lastResult, so an earlier error not yet read also leads to nullptr.
// On success the caller owns the copy, which starts with Ok.
TGPCustomLineCap* TGPCustomLineCap::Clone()
{
    GpCustomLineCap* clone = nullptr;
    SetStatus(Call(Api.GdipCloneCustomLineCap, nativeCap, &clone));
    if (lastResult != Ok) {
        // A native copy may exist even though the result is refused, for instance when the error
        // is an old one. No wrapper will own it, so it has to be deleted here.
        if (clone)
            Call(Api.GdipDeleteCustomLineCap, clone);
        return nullptr;
    }
    return new TGPCustomLineCap(clone, Ok);
}

// Shorthand for the same cap at both ends of the stroked lines.
Status TGPCustomLineCap::SetStrokeCap(INT strokeCap)
{
    return SetStrokeCaps(strokeCap, strokeCap);
}

Status TGPCustomLineCap::SetStrokeCaps(INT startCap, INT endCap)
{
    return SetStatus(Call(Api.GdipSetCustomLineCapStrokeCaps, nativeCap, startCap, endCap));
}

Status TGPCustomLineCap::GetStrokeCaps(INT& startCap, INT& endCap)
{
    // Both outputs are zeroed first, so the caller gets defined values even if the call fails.
    // Whatever was in the arguments before is lost either way.
    startCap = 0;
    endCap = 0;
    return SetStatus(Call(Api.GdipGetCustomLineCapStrokeCaps, nativeCap, &startCap, &endCap));
}

Status TGPCustomLineCap::SetStrokeJoin(LineJoin lineJoin)
{
    return SetStatus(Call(Api.GdipSetCustomLineCapStrokeJoin, nativeCap, lineJoin));
}

LineJoin TGPCustomLineCap::GetStrokeJoin()
{
    INT join = LineJoinMiter;
    SetStatus(Call(Api.GdipGetCustomLineCapStrokeJoin, nativeCap, &join));
    return LineJoin(join);
}

Status TGPCustomLineCap::SetBaseCap(INT baseCap)
{
    return SetStatus(Call(Api.GdipSetCustomLineCapBaseCap, nativeCap, baseCap));
}

INT TGPCustomLineCap::GetBaseCap()
{
    // 0 is also the number of the flat cap in GDI+, so a failed query looks like a flat cap unless
    // the status is checked.
    INT cap = 0;
    SetStatus(Call(Api.GdipGetCustomLineCapBaseCap, nativeCap, &cap));
    return cap;
}

Status TGPCustomLineCap::SetBaseInset(REAL inset)
{
    return SetStatus(Call(Api.GdipSetCustomLineCapBaseInset, nativeCap, inset));
}

REAL TGPCustomLineCap::GetBaseInset()
{
    // A failed query returns 0, which is also a valid inset; the status separates the two.
    // GetWidthScale works the same way.
    REAL inset = 0;
    SetStatus(Call(Api.GdipGetCustomLineCapBaseInset, nativeCap, &inset));
    return inset;
}

Status TGPCustomLineCap::SetWidthScale(REAL widthScale)
{
    return SetStatus(Call(Api.GdipSetCustomLineCapWidthScale, nativeCap, widthScale));
}

REAL TGPCustomLineCap::GetWidthScale()
{
    REAL scale = 0;
    SetStatus(Call(Api.GdipGetCustomLineCapWidthScale, nativeCap, &scale));
    return scale;
}

// ---- TGPPen -------------------------------------------------------------------------------------

TGPPen::TGPPen(ARGB color, REAL width)
{
    lastResult = Call(Api.GdipCreatePen1, color, width, UnitWorld, &nativePen);
}

// Takes the fill of the pen from a brush. The pen type, and so the outcome of GetColor and
// GetBrush, depends on the kind of brush given.
TGPPen::TGPPen(TGPBrush* brush, REAL width)
{
    lastResult = Call(Api.GdipCreatePen2, NativeOf(brush), width, UnitWorld, &nativePen);
}

// Takes ownership of the native pen, which the destructor deletes.
TGPPen::TGPPen(GpPen* pen, Status status) : nativePen(pen), lastResult(status) {}

TGPPen::~TGPPen()
{
    Call(Api.GdipDeletePen, nativePen);
}

// Keeps the first-read rule of the other wrappers: failures are stored, successes leave the stored
// value alone.
Status TGPPen::SetStatus(Status status)
{
    if (status != Ok)
        lastResult = status;
    return status;
}

Status TGPPen::GetLastStatus()
{
    const Status status = lastResult;
    lastResult = Ok;
    return status;
}

// Returns a new wrapper even on failure, with the error stored in it; the caller must delete it.
// The assignment bypasses SetStatus, so a successful clone also clears an older error from this
// pen, and the copy gets only the status of the cloning itself.
TGPPen* TGPPen::Clone()
{
    GpPen* clone = nullptr;
    lastResult = Call(Api.GdipClonePen, nativePen, &clone);
    return new TGPPen(clone, lastResult);
}

Status TGPPen::SetWidth(REAL width)
{
    return SetStatus(Call(Api.GdipSetPenWidth, nativePen, width));
}

REAL TGPPen::GetWidth()
{
    REAL width = 0;
    SetStatus(Call(Api.GdipGetPenWidth, nativePen, &width));
    return width;
}

// Sets the two line ends and the ends of the dashes in one call; the three setters below change
// them one at a time.
Status TGPPen::SetLineCap(INT startCap, INT endCap, INT dashCap)
{
    return SetStatus(Call(Api.GdipSetPenLineCap197819, nativePen, startCap, endCap, dashCap));
}

Status TGPPen::SetStartCap(INT startCap)
{
    return SetStatus(Call(Api.GdipSetPenStartCap, nativePen, startCap));
}

Status TGPPen::SetEndCap(INT endCap)
{
    return SetStatus(Call(Api.GdipSetPenEndCap, nativePen, endCap));
}

Status TGPPen::SetDashCap(INT dashCap)
{
    return SetStatus(Call(Api.GdipSetPenDashCap197819, nativePen, dashCap));
}

INT TGPPen::GetStartCap()
{
    // 0 stands for a flat cap and is returned as well when the query writes nothing. The end and
    // dash cap getters below behave alike.
    INT cap = 0;
    SetStatus(Call(Api.GdipGetPenStartCap, nativePen, &cap));
    return cap;
}

INT TGPPen::GetEndCap()
{
    INT cap = 0;
    SetStatus(Call(Api.GdipGetPenEndCap, nativePen, &cap));
    return cap;
}

INT TGPPen::GetDashCap()
{
    INT cap = 0;
    SetStatus(Call(Api.GdipGetPenDashCap197819, nativePen, &cap));
    return cap;
}

Status TGPPen::SetLineJoin(LineJoin lineJoin)
{
    return SetStatus(Call(Api.GdipSetPenLineJoin, nativePen, lineJoin));
}

LineJoin TGPPen::GetLineJoin()
{
    INT join = LineJoinMiter;
    SetStatus(Call(Api.GdipGetPenLineJoin, nativePen, &join));
    return LineJoin(join);
}

Status TGPPen::SetCustomStartCap(TGPCustomLineCap* customCap)
{
    return SetStatus(Call(Api.GdipSetPenCustomStartCap, nativePen, NativeOf(customCap)));
}

Status TGPPen::SetCustomEndCap(TGPCustomLineCap* customCap)
{
    return SetStatus(Call(Api.GdipSetPenCustomEndCap, nativePen, NativeOf(customCap)));
}

// Fills an existing wrapper instead of returning a new one: the native cap inside customCap is
// replaced by the one read from the pen. The status is stored on the pen, and customCap keeps its
// own lastResult. GetCustomEndCap follows the same steps for the other end.
Status TGPPen::GetCustomStartCap(TGPCustomLineCap* customCap)
{
    if (!customCap)
        return SetStatus(InvalidParameter);
    GpCustomLineCap* cap = nullptr;
    const Status status = SetStatus(Call(Api.GdipGetPenCustomStartCap, nativePen, &cap));
    // The wrapper owns its old native cap, so it must be released before the field is overwritten
    // or it would leak. This happens even if the query failed, in which case customCap is left
    // with the null that cap started with, unless GDI+ wrote something.
    Call(Api.GdipDeleteCustomLineCap, customCap->nativeCap);
    customCap->nativeCap = cap;
    return status;
}

Status TGPPen::GetCustomEndCap(TGPCustomLineCap* customCap)
{
    if (!customCap)
        return SetStatus(InvalidParameter);
    GpCustomLineCap* cap = nullptr;
    const Status status = SetStatus(Call(Api.GdipGetPenCustomEndCap, nativePen, &cap));
    Call(Api.GdipDeleteCustomLineCap, customCap->nativeCap);
    customCap->nativeCap = cap;
    return status;
}

Status TGPPen::SetMiterLimit(REAL miterLimit)
{
    return SetStatus(Call(Api.GdipSetPenMiterLimit, nativePen, miterLimit));
}

REAL TGPPen::GetMiterLimit()
{
    REAL limit = 0;
    SetStatus(Call(Api.GdipGetPenMiterLimit, nativePen, &limit));
    return limit;
}

// The flat GDI+ functions call the alignment the pen mode, hence the entry point name. It decides
// whether the stroke is centered on the line or drawn inside it.
Status TGPPen::SetAlignment(PenAlignment penAlignment)
{
    return SetStatus(Call(Api.GdipSetPenMode, nativePen, penAlignment));
}

PenAlignment TGPPen::GetAlignment()
{
    INT alignment = PenAlignmentCenter;
    SetStatus(Call(Api.GdipGetPenMode, nativePen, &alignment));
    return PenAlignment(alignment);
}

Status TGPPen::SetTransform(TGPMatrix* matrix)
{
    return SetStatus(Call(Api.GdipSetPenTransform, nativePen, NativeOf(matrix)));
}

Status TGPPen::GetTransform(TGPMatrix* matrix)
{
    return SetStatus(Call(Api.GdipGetPenTransform, nativePen, NativeOf(matrix)));
}

Status TGPPen::ResetTransform()
{
    return SetStatus(Call(Api.GdipResetPenTransform, nativePen));
}

Status TGPPen::MultiplyTransform(TGPMatrix* matrix, MatrixOrder order)
{
    return SetStatus(Call(Api.GdipMultiplyPenTransform, nativePen, NativeOf(matrix), order));
}

Status TGPPen::TranslateTransform(REAL dx, REAL dy, MatrixOrder order)
{
    return SetStatus(Call(Api.GdipTranslatePenTransform, nativePen, dx, dy, order));
}

Status TGPPen::ScaleTransform(REAL sx, REAL sy, MatrixOrder order)
{
    return SetStatus(Call(Api.GdipScalePenTransform, nativePen, sx, sy, order));
}

Status TGPPen::RotateTransform(REAL angle, MatrixOrder order)
{
    return SetStatus(Call(Api.GdipRotatePenTransform, nativePen, angle, order));
}

INT TGPPen::GetPenType()
{
    // -1 matches none of the cases in GetBrush and is not the solid type that GetColor asks for,
    // so both give up when the type query writes nothing.
    INT type = -1;
    SetStatus(Call(Api.GdipGetPenFillType, nativePen, &type));
    return type;
}

Status TGPPen::SetColor(ARGB color)
{
    return SetStatus(Call(Api.GdipSetPenColor, nativePen, color));
}

// Changes the pen type along with the fill: after a hatch brush is set, GetColor answers
// WrongState until a solid color or solid brush is set again.
Status TGPPen::SetBrush(TGPBrush* brush)
{
    return SetStatus(Call(Api.GdipSetPenBrushFill, nativePen, NativeOf(brush)));
}

// Only a solid pen has a single color. For other types WrongState is returned directly and not
// stored, so GetLastStatus will not report it. The caller's variable is written only when no error
// is stored, including one left by an earlier call.
Status TGPPen::GetColor(ARGB& color)
{
    if (GetPenType() != PenTypeSolidColor)
        return WrongState;
    ARGB value = 0;
    SetStatus(Call(Api.GdipGetPenColor, nativePen, &value));
    if (lastResult == Ok)
        color = value;
    return lastResult;
}

// Picks the wrapper class from the pen type first, then puts the pen's native brush into it. The
// caller owns the returned wrapper. An unknown type gives nullptr, while a failed brush query
// still gives a wrapper, with the error stored on the pen and not on the brush.
TGPBrush* TGPPen::GetBrush()
{
    TGPBrush* brush = nullptr;
    switch (GetPenType()) {
    case PenTypeSolidColor: brush = new TGPSolidBrush(); break;
    case PenTypeHatchFill: brush = new TGPHatchBrush(); break;
    case PenTypeTextureFill: brush = new TGPTextureBrush(); break;
    // There is no path gradient class to pick here, so the base class is used. Its default
    // constructor stores NotImplemented, which the first GetLastStatus on this brush will return
    // even if the native brush was read correctly.
    case PenTypePathGradient: brush = new TGPBrush(); break;
    case PenTypeLinearGradient: brush = new TGPLinearGradientBrush(); break;
    default: return nullptr;
    }
    GpBrush* native = nullptr;
    SetStatus(Call(Api.GdipGetPenBrushFill, nativePen, &native));
    // Nothing is freed before the assignment, so it is right only for a wrapper that has just been
    // built and holds no native brush. From here on the wrapper deletes the native brush.
    brush->nativeBrush = native;
    return brush;
}

DashStyle TGPPen::GetDashStyle()
{
    INT style = DashStyleSolid;
    SetStatus(Call(Api.GdipGetPenDashStyle, nativePen, &style));
    return DashStyle(style);
}

Status TGPPen::SetDashStyle(DashStyle dashStyle)
{
    return SetStatus(Call(Api.GdipSetPenDashStyle, nativePen, dashStyle));
}

REAL TGPPen::GetDashOffset()
{
    REAL offset = 0;
    SetStatus(Call(Api.GdipGetPenDashOffset, nativePen, &offset));
    return offset;
}

Status TGPPen::SetDashOffset(REAL dashOffset)
{
    return SetStatus(Call(Api.GdipSetPenDashOffset, nativePen, dashOffset));
}

// The lengths alternate between dash and gap and are measured in pen widths: {3, 1} on a pen of
// width 2 gives dashes of 6 units and gaps of 2. The dash offset uses the same measure.
Status TGPPen::SetDashPattern(const REAL* dashArray, INT count)
{
    return SetStatus(Call(Api.GdipSetPenDashArray, nativePen, dashArray, count));
}

// Call this first to size the array for GetDashPattern. A count of 0 must not be passed on, since
// GetDashPattern refuses it.
INT TGPPen::GetDashPatternCount()
{
    INT count = 0;
    SetStatus(Call(Api.GdipGetPenDashCount, nativePen, &count));
    return count;
}

Status TGPPen::GetDashPattern(REAL* dashArray, INT count)
{
    if (count <= 0 || !dashArray)
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipGetPenDashArray, nativePen, dashArray, count));
}

// The values are fractions of the pen width and mark where parallel stripes start and end: {0,
// 0.3, 0.7, 1} draws two stripes with a gap of 40 percent between them.
Status TGPPen::SetCompoundArray(const REAL* compoundArray, INT count)
{
    return SetStatus(Call(Api.GdipSetPenCompoundArray, nativePen, compoundArray, count));
}

INT TGPPen::GetCompoundArrayCount()
{
    INT count = 0;
    SetStatus(Call(Api.GdipGetPenCompoundCount, nativePen, &count));
    return count;
}

// Needs an array with room for as many values as GetCompoundArrayCount returns; a count of 0 or a
// missing array is refused and stored as InvalidParameter.
Status TGPPen::GetCompoundArray(REAL* compoundArray, INT count)
{
    if (count <= 0 || !compoundArray)
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipGetPenCompoundArray, nativePen, compoundArray, count));
}

// ---- TGPGraphicsPath ----------------------------------------------------------------------------

TGPGraphicsPath::TGPGraphicsPath(FillMode fillMode)
{
    lastResult = Call(Api.GdipCreatePath, fillMode, &nativePath);
}

// Points and types run in parallel: entry i of types says what point i is, so both arrays need
// count entries. They go to GDI+ without a check in this class.
TGPGraphicsPath::TGPGraphicsPath(const TGPPointF* points, const BYTE* types, INT count, FillMode fillMode)
{
    lastResult = Call(Api.GdipCreatePath2, points, types, count, fillMode, &nativePath);
}

TGPGraphicsPath::TGPGraphicsPath(const TGPPoint* points, const BYTE* types, INT count, FillMode fillMode)
{
    lastResult = Call(Api.GdipCreatePath2I, points, types, count, fillMode, &nativePath);
}

// Makes an independent native copy of the other path, so each wrapper deletes its own.
TGPGraphicsPath::TGPGraphicsPath(TGPGraphicsPath* path)
{
    SetStatus(Call(Api.GdipClonePath, NativeOf(path), &nativePath));
}

// Adopts a native path without a status; whoever creates the path has to keep the result, as Clone
// does.
TGPGraphicsPath::TGPGraphicsPath(GpPath* path) : nativePath(path) {}

TGPGraphicsPath::~TGPGraphicsPath()
{
    Call(Api.GdipDeletePath, nativePath);
}

// Stores failures only, as in the brush, cap and pen wrappers.
Status TGPGraphicsPath::SetStatus(Status status)
{
    if (status != Ok)
        lastResult = status;
    return status;
}

Status TGPGraphicsPath::GetLastStatus()
{
    const Status status = lastResult;
    lastResult = Ok;
    return status;
}

// Returns a new wrapper, owned by the caller, even when cloning fails. The error is stored on this
// path and not on the copy, so check the source after the call.
TGPGraphicsPath* TGPGraphicsPath::Clone()
{
    GpPath* clone = nullptr;
    SetStatus(Call(Api.GdipClonePath, nativePath, &clone));
    return new TGPGraphicsPath(clone);
}

Status TGPGraphicsPath::Reset()
{
    return SetStatus(Call(Api.GdipResetPath, nativePath));
}

FillMode TGPGraphicsPath::GetFillMode()
{
    INT mode = FillModeAlternate;
    SetStatus(Call(Api.GdipGetPathFillMode, nativePath, &mode));
    return FillMode(mode);
}

Status TGPGraphicsPath::SetFillMode(FillMode fillmode)
{
    return SetStatus(Call(Api.GdipSetPathFillMode, nativePath, fillmode));
}

// Copies all points and types into arrays held by pathData, reusing arrays that are already large
// enough. With 10 points in the path, a Count of 4 leads to a clear and a new allocation of 10,
// while a Count of 12 is kept as it is.
Status TGPGraphicsPath::GetPathData(TPathData* pathData)
{
    if (!pathData)
        return SetStatus(InvalidParameter);
    const INT count = GetPointCount();
    // Old arrays are dropped when the path is empty or when they are too small. For an empty path
    // the stored status is returned, which is Ok if nothing failed, so an empty result is not an
    // error in itself.
    if (count <= 0 || (pathData->Count > 0 && pathData->Count < count)) {
        pathData->Clear();
        if (count <= 0)
            return lastResult;
    }
    // Also reached after the clearing above, which relies on Clear setting Count back to 0;
    // otherwise the arrays would not be allocated again.
    if (pathData->Count == 0) {
        // The nothrow form turns a lack of memory into an OutOfMemory status, in keeping with the
        // other methods, instead of an exception.
        pathData->Points = new (std::nothrow) TGPPointF[size_t(count)];
        if (!pathData->Points)
            return SetStatus(OutOfMemory);
        pathData->Types = new (std::nothrow) BYTE[size_t(count)];
        // Clear is called so that a Points array is not left behind without its Types.
        if (!pathData->Types) {
            pathData->Clear();
            return SetStatus(OutOfMemory);
        }
        // Set only once both arrays exist, so a Count above 0 always means here that both can be
        // filled.
        pathData->Count = count;
    }
    return SetStatus(Call(Api.GdipGetPathData, nativePath, pathData->AsPathData()));
}

Status TGPGraphicsPath::StartFigure()
{
    return SetStatus(Call(Api.GdipStartPathFigure, nativePath));
}

Status TGPGraphicsPath::CloseFigure()
{
    return SetStatus(Call(Api.GdipClosePathFigure, nativePath));
}

Status TGPGraphicsPath::CloseAllFigures()
{
    return SetStatus(Call(Api.GdipClosePathFigures, nativePath));
}

Status TGPGraphicsPath::SetMarker()
{
    return SetStatus(Call(Api.GdipSetPathMarker, nativePath));
}

Status TGPGraphicsPath::ClearMarkers()
{
    return SetStatus(Call(Api.GdipClearPathMarkers, nativePath));
}

Status TGPGraphicsPath::Reverse()
{
    return SetStatus(Call(Api.GdipReversePath, nativePath));
}

Status TGPGraphicsPath::GetLastPoint(TGPPointF& lastPoint)
{
    return SetStatus(Call(Api.GdipGetPathLastPoint, nativePath, &lastPoint));
}

Status TGPGraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2)
{
    return SetStatus(Call(Api.GdipAddPathLine, nativePath, x1, y1, x2, y2));
}

// Passes the coordinates to the overload of the same number type, so REAL points use the REAL
// entry point and INT points the INT one. The point and rectangle overloads further down forward
// in the same way.
Status TGPGraphicsPath::AddLine(const TGPPointF& pt1, const TGPPointF& pt2)
{
    return AddLine(pt1.X, pt1.Y, pt2.X, pt2.Y);
}

Status TGPGraphicsPath::AddLine(INT x1, INT y1, INT x2, INT y2)
{
    return SetStatus(Call(Api.GdipAddPathLineI, nativePath, x1, y1, x2, y2));
}

Status TGPGraphicsPath::AddLine(const TGPPoint& pt1, const TGPPoint& pt2)
{
    return AddLine(pt1.X, pt1.Y, pt2.X, pt2.Y);
}

// Draws connected segments: 4 points give 3 lines. A bad array or count is refused before the path
// is touched and stored as InvalidParameter.
Status TGPGraphicsPath::AddLines(const TGPPointF* points, INT count)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipAddPathLine2, nativePath, points, count));
}

Status TGPGraphicsPath::AddLines(const TGPPoint* points, INT count)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipAddPathLine2I, nativePath, points, count));
}

// The box is that of the full ellipse of which the arc is a part. Angles are in degrees, clockwise
// from the x axis, so 0 and 90 give the lower right quarter.
Status TGPGraphicsPath::AddArc(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle)
{
    return SetStatus(Call(Api.GdipAddPathArc, nativePath, x, y, width, height, startAngle, sweepAngle));
}

Status TGPGraphicsPath::AddArc(const TGPRectF& rect, REAL startAngle, REAL sweepAngle)
{
    return AddArc(rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
}

Status TGPGraphicsPath::AddArc(INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle)
{
    return SetStatus(Call(Api.GdipAddPathArcI, nativePath, x, y, width, height, startAngle, sweepAngle));
}

Status TGPGraphicsPath::AddArc(const TGPRect& rect, REAL startAngle, REAL sweepAngle)
{
    return AddArc(rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
}

Status TGPGraphicsPath::AddBezier(REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4)
{
    return SetStatus(Call(Api.GdipAddPathBezier, nativePath, x1, y1, x2, y2, x3, y3, x4, y4));
}

Status TGPGraphicsPath::AddBezier(const TGPPointF& pt1, const TGPPointF& pt2, const TGPPointF& pt3,
                                  const TGPPointF& pt4)
{
    return AddBezier(pt1.X, pt1.Y, pt2.X, pt2.Y, pt3.X, pt3.Y, pt4.X, pt4.Y);
}

Status TGPGraphicsPath::AddBezier(INT x1, INT y1, INT x2, INT y2, INT x3, INT y3, INT x4, INT y4)
{
    return SetStatus(Call(Api.GdipAddPathBezierI, nativePath, x1, y1, x2, y2, x3, y3, x4, y4));
}

Status TGPGraphicsPath::AddBezier(const TGPPoint& pt1, const TGPPoint& pt2, const TGPPoint& pt3, const TGPPoint& pt4)
{
    return AddBezier(pt1.X, pt1.Y, pt2.X, pt2.Y, pt3.X, pt3.Y, pt4.X, pt4.Y);
}

// Each curve after the first starts at the end of the one before, so the count must be 1 plus a
// multiple of 3: 4 points make one curve and 7 make two. The check here does not cover this; GDI+
// decides.
Status TGPGraphicsPath::AddBeziers(const TGPPointF* points, INT count)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipAddPathBeziers, nativePath, points, count));
}

Status TGPGraphicsPath::AddBeziers(const TGPPoint* points, INT count)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipAddPathBeziersI, nativePath, points, count));
}

// The curve goes through the points, while the inner points of a Bezier only pull it. Without a
// tension argument GDI+ uses its default.
Status TGPGraphicsPath::AddCurve(const TGPPointF* points, INT count)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipAddPathCurve, nativePath, points, count));
}

Status TGPGraphicsPath::AddCurve(const TGPPoint* points, INT count)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipAddPathCurveI, nativePath, points, count));
}

Status TGPGraphicsPath::AddCurve(const TGPPointF* points, INT count, REAL tension)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipAddPathCurve2, nativePath, points, count, tension));
}

Status TGPGraphicsPath::AddCurve(const TGPPoint* points, INT count, REAL tension)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipAddPathCurve2I, nativePath, points, count, tension));
}

// Uses all the points to shape the curve but adds only part of it. With 5 points, an offset of 1
// and 2 segments, the added piece runs from point 1 through point 2 to point 3. The offset and
// segment count are not checked here against count.
Status TGPGraphicsPath::AddCurve(const TGPPointF* points, INT count, INT offset, INT numberOfSegments, REAL tension)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipAddPathCurve3, nativePath, points, count, offset, numberOfSegments, tension));
}

Status TGPGraphicsPath::AddCurve(const TGPPoint* points, INT count, INT offset, INT numberOfSegments, REAL tension)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipAddPathCurve3I, nativePath, points, count, offset, numberOfSegments, tension));
}

// Adds the segment from the last point back to the first, so the first point need not be repeated
// at the end.
Status TGPGraphicsPath::AddClosedCurve(const TGPPointF* points, INT count)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipAddPathClosedCurve, nativePath, points, count));
}

Status TGPGraphicsPath::AddClosedCurve(const TGPPoint* points, INT count)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipAddPathClosedCurveI, nativePath, points, count));
}

Status TGPGraphicsPath::AddClosedCurve(const TGPPointF* points, INT count, REAL tension)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipAddPathClosedCurve2, nativePath, points, count, tension));
}

Status TGPGraphicsPath::AddClosedCurve(const TGPPoint* points, INT count, REAL tension)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipAddPathClosedCurve2I, nativePath, points, count, tension));
}

Status TGPGraphicsPath::AddRectangle(const TGPRectF& rect)
{
    return SetStatus(Call(Api.GdipAddPathRectangle, nativePath, rect.X, rect.Y, rect.Width, rect.Height));
}

Status TGPGraphicsPath::AddRectangle(const TGPRect& rect)
{
    return SetStatus(Call(Api.GdipAddPathRectangleI, nativePath, rect.X, rect.Y, rect.Width, rect.Height));
}

Status TGPGraphicsPath::AddRectangles(const TGPRectF* rects, INT count)
{
    if (!ArrayGiven(rects, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipAddPathRectangles, nativePath, rects, count));
}

Status TGPGraphicsPath::AddRectangles(const TGPRect* rects, INT count)
{
    if (!ArrayGiven(rects, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipAddPathRectanglesI, nativePath, rects, count));
}

Status TGPGraphicsPath::AddEllipse(REAL x, REAL y, REAL width, REAL height)
{
    return SetStatus(Call(Api.GdipAddPathEllipse, nativePath, x, y, width, height));
}

Status TGPGraphicsPath::AddEllipse(const TGPRectF& rect)
{
    return AddEllipse(rect.X, rect.Y, rect.Width, rect.Height);
}

Status TGPGraphicsPath::AddEllipse(INT x, INT y, INT width, INT height)
{
    return SetStatus(Call(Api.GdipAddPathEllipseI, nativePath, x, y, width, height));
}

Status TGPGraphicsPath::AddEllipse(const TGPRect& rect)
{
    return AddEllipse(rect.X, rect.Y, rect.Width, rect.Height);
}

// Like AddArc, but the ends of the arc are joined to the center of the ellipse, which makes a
// closed figure.
Status TGPGraphicsPath::AddPie(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle)
{
    return SetStatus(Call(Api.GdipAddPathPie, nativePath, x, y, width, height, startAngle, sweepAngle));
}

Status TGPGraphicsPath::AddPie(const TGPRectF& rect, REAL startAngle, REAL sweepAngle)
{
    return AddPie(rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
}

Status TGPGraphicsPath::AddPie(INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle)
{
    return SetStatus(Call(Api.GdipAddPathPieI, nativePath, x, y, width, height, startAngle, sweepAngle));
}

Status TGPGraphicsPath::AddPie(const TGPRect& rect, REAL startAngle, REAL sweepAngle)
{
    return AddPie(rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
}

Status TGPGraphicsPath::AddPolygon(const TGPPointF* points, INT count)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipAddPathPolygon, nativePath, points, count));
}

Status TGPGraphicsPath::AddPolygon(const TGPPoint* points, INT count)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipAddPathPolygonI, nativePath, points, count));
}

// With connect set, the first figure of the added path is joined to the last figure of this one,
// provided both are open. The bool becomes a BOOL of 1 or 0 for the flat call.
Status TGPGraphicsPath::AddPath(TGPGraphicsPath* addingPath, bool connect)
{
    return SetStatus(Call(Api.GdipAddPathPath, nativePath, NativeOf(addingPath), BOOL(connect ? 1 : 0)));
}

// Places text at a point by using a rectangle of zero width and height, which GDI+ treats as
// having no limits, so the text is neither wrapped nor cut. The length counts UTF-16 units, not
// visible characters: a letter followed by an emoji outside the basic plane counts 3. A length of
// -1 means up to the terminating null.
Status TGPGraphicsPath::AddString(const QString& string_, INT length, TGPFontFamily* family, INT style, REAL emSize,
                                  const TGPPointF& origin, TGPStringFormat* format)
{
    return AddString(string_, length, family, style, emSize, TGPRectF{origin.X, origin.Y, 0, 0}, format);
}

Status TGPGraphicsPath::AddString(const QString& string_, INT length, TGPFontFamily* family, INT style, REAL emSize,
                                  const TGPRectF& layoutRect, TGPStringFormat* format)
{
    return SetStatus(Call(Api.GdipAddPathString, nativePath, Utf16(string_), length, NativeOf(family), style, emSize,
                          &layoutRect, NativeOf(format)));
}

Status TGPGraphicsPath::AddString(const QString& string_, INT length, TGPFontFamily* family, INT style, REAL emSize,
                                  const TGPPoint& origin, TGPStringFormat* format)
{
    // The TGPRect temporary selects the INT overload; a TGPRectF here would send whole-number
    // origins to the REAL entry point.
    return AddString(string_, length, family, style, emSize, TGPRect{origin.X, origin.Y, 0, 0}, format);
}

Status TGPGraphicsPath::AddString(const QString& string_, INT length, TGPFontFamily* family, INT style, REAL emSize,
                                  const TGPRect& layoutRect, TGPStringFormat* format)
{
    return SetStatus(Call(Api.GdipAddPathStringI, nativePath, Utf16(string_), length, NativeOf(family), style, emSize,
                          &layoutRect, NativeOf(format)));
}

// No matrix means nothing to do, so the path is unchanged and Ok is returned without touching the
// stored status.
Status TGPGraphicsPath::Transform(TGPMatrix* matrix)
{
    if (!matrix)
        return Ok;
    return SetStatus(Call(Api.GdipTransformPath, nativePath, matrix->nativeMatrix));
}

// The matrix and pen affect only the computed box; the path itself is not changed. A pen makes the
// box larger to allow for the width of the stroke.
Status TGPGraphicsPath::GetBounds(TGPRectF& bounds, TGPMatrix* matrix, TGPPen* pen)
{
    return SetStatus(Call(Api.GdipGetPathWorldBounds, nativePath, &bounds, NativeOf(matrix), NativeOf(pen)));
}

Status TGPGraphicsPath::GetBounds(TGPRect& bounds, TGPMatrix* matrix, TGPPen* pen)
{
    return SetStatus(Call(Api.GdipGetPathWorldBoundsI, nativePath, &bounds, NativeOf(matrix), NativeOf(pen)));
}

// Changes this path for good: curves become straight segments. A smaller flatness follows the
// curve more closely and yields more points, so counts read earlier no longer apply.
Status TGPGraphicsPath::Flatten(TGPMatrix* matrix, REAL flatness)
{
    return SetStatus(Call(Api.GdipFlattenPath, nativePath, NativeOf(matrix), flatness));
}

// Replaces the path with the outline of the area that the pen would cover, so the original line is
// gone; clone first if it is still needed. The parameters come in a different order from
// GetBounds, with the pen before the matrix.
Status TGPGraphicsPath::Widen(TGPPen* pen, TGPMatrix* matrix, REAL flatness)
{
    return SetStatus(Call(Api.GdipWidenPath, nativePath, NativeOf(pen), NativeOf(matrix), flatness));
}

Status TGPGraphicsPath::Outline(TGPMatrix* matrix, REAL flatness)
{
    return SetStatus(Call(Api.GdipWindingModeOutline, nativePath, NativeOf(matrix), flatness));
}

// Maps the source rectangle onto the destination points and changes this path. GDI+ expects 3 or 4
// points: with 3, the fourth corner is worked out as that of a parallelogram. The check here
// covers only a missing array or negative count.
Status TGPGraphicsPath::Warp(const TGPPointF* destPoints, INT count, const TGPRectF& srcRect, TGPMatrix* matrix,
                             WarpMode warpMode, REAL flatness)
{
    if (!ArrayGiven(destPoints, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipWarpPath, nativePath, NativeOf(matrix), destPoints, count, srcRect.X, srcRect.Y,
                          srcRect.Width, srcRect.Height, warpMode, flatness));
}

// Sizes the arrays for GetPathTypes and GetPathPoints, and GetPathData depends on it. A failed
// query gives 0, which looks like an empty path unless the status is checked.
INT TGPGraphicsPath::GetPointCount()
{
    INT count = 0;
    SetStatus(Call(Api.GdipGetPointCount, nativePath, &count));
    return count;
}

Status TGPGraphicsPath::GetPathTypes(BYTE* types, INT count)
{
    return SetStatus(Call(Api.GdipGetPathTypes, nativePath, types, count));
}

// The array must have room for count points; take the number from GetPointCount just before the
// call, since adding, flattening or widening changes it.
Status TGPGraphicsPath::GetPathPoints(TGPPointF* points, INT count)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipGetPathPoints, nativePath, points, count));
}

Status TGPGraphicsPath::GetPathPoints(TGPPoint* points, INT count)
{
    if (!ArrayGiven(points, count))
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipGetPathPointsI, nativePath, points, count));
}

// Tests whether the point lies in the area that filling the path would cover. False also comes
// back when the call fails, so check the stored status when the difference matters.
bool TGPGraphicsPath::IsVisible(REAL x, REAL y, TGPGraphics* g)
{
    BOOL result = 0;
    SetStatus(Call(Api.GdipIsVisiblePathPoint, nativePath, x, y, NativeOf(g), &result));
    return result != 0;
}

bool TGPGraphicsPath::IsVisible(const TGPPointF& point, TGPGraphics* g)
{
    return IsVisible(point.X, point.Y, g);
}

bool TGPGraphicsPath::IsVisible(INT x, INT y, TGPGraphics* g)
{
    BOOL result = 0;
    SetStatus(Call(Api.GdipIsVisiblePathPointI, nativePath, x, y, NativeOf(g), &result));
    return result != 0;
}

bool TGPGraphicsPath::IsVisible(const TGPPoint& point, TGPGraphics* g)
{
    return IsVisible(point.X, point.Y, g);
}

// Tests against the stroke that this pen would draw, not the inside of the path, so a wider pen
// accepts points farther from the line. A failure reads as false here too.
bool TGPGraphicsPath::IsOutlineVisible(REAL x, REAL y, TGPPen* pen, TGPGraphics* g)
{
    BOOL result = 0;
    SetStatus(Call(Api.GdipIsOutlineVisiblePathPoint, nativePath, x, y, NativeOf(pen), NativeOf(g), &result));
    return result != 0;
}

bool TGPGraphicsPath::IsOutlineVisible(const TGPPointF& point, TGPPen* pen, TGPGraphics* g)
{
    return IsOutlineVisible(point.X, point.Y, pen, g);
}

bool TGPGraphicsPath::IsOutlineVisible(INT x, INT y, TGPPen* pen, TGPGraphics* g)
{
    BOOL result = 0;
    SetStatus(Call(Api.GdipIsOutlineVisiblePathPointI, nativePath, x, y, NativeOf(pen), NativeOf(g), &result));
    return result != 0;
}

bool TGPGraphicsPath::IsOutlineVisible(const TGPPoint& point, TGPPen* pen, TGPGraphics* g)
{
    return IsOutlineVisible(point.X, point.Y, pen, g);
}

} // namespace VodGDIPlusClasses
