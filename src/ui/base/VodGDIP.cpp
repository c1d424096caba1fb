// The GDI+ object classes, the unit's start-up and the colour and look routines. The drawing
// surface TGPGraphics is in VodGDIP_Graphics.cpp.
#include "ui/base/VodGDIP.h"

#include "platform/gdi/GdiPlusGdi.h"
#include "platform/gdiplus/GdiPlusFacade.h"

#include <QImage>
#include <cstring>
#include <new>

namespace {

namespace Flat = GdiPlus;

// The pointer borrows the string's own zero-terminated buffer and is valid while text lives
// unchanged. Callers therefore use it inside a single native call and do not store it.
const Flat::WCHAR* Utf16(const QString& text)
{
    return reinterpret_cast<const Flat::WCHAR*>(text.utf16());
}

Flat::BOOL ToBool(bool value)
{
    return value ? Flat::BOOL(-1) : Flat::BOOL(0); // TRUE with all bits set
}

// The unit's state.
Flat::GdiplusStartupInput StartupInput{};
Flat::GdiplusStartupOutput StartupOutput{};
// The token of the current GDI+ session, 0 when there is none. Both StartGdiplusStatic and the
// restart in operator new store it, and StopGdiplusStatic closes whichever session it names.
Flat::ULONG_PTR GdiplusToken = 0;
bool GdiplusStarted = false;
bool ScenicRibbon = false;
bool IsWin8 = false;
bool IsWin10 = false;
bool TabGlass = false;
constexpr float ScaleFactor = 1.0f;

// Null means GdipAlloc. The matching operator delete uses GdipFree whatever is set here, so a
// replacement must return memory that GdipFree can release.
TGdiplusBase::TAllocateFunction AllocateFunction = nullptr;

void* Allocate(std::size_t size)
{
    return AllocateFunction ? AllocateFunction(size) : Flat::GdipAlloc(size);
}

void FillStartupInput()
{
    // Version 1, no debug callback, background thread suppressed, external codecs left enabled.
    // Both records are rebuilt before each Startup, so nothing from an earlier session carries
    // over.
    StartupInput = Flat::GdiplusStartupInput{1, nullptr, Flat::BOOL(-1), 0};
    StartupOutput = Flat::GdiplusStartupOutput{};
}

} // namespace

// ---- TGdiplusBase -------------------------------------------------------------------------

void* TGdiplusBase::operator new(std::size_t size)
{
    // A null result is read as GDI+ not running, not yet as memory exhaustion. The session is
    // started again and the allocation repeated once; a second null raises bad_alloc.
    void* memory = Allocate(size);
    if (!memory) {
        // GDI+ is not running: start it once more (the new token replaces the stored one).
        FillStartupInput();
        const Flat::ULONG_PTR previous = GdiplusToken;
        // The old session is closed after the new one is up. If the start fails, the old token is
        // put back, so StopGdiplusStatic still has the right session to close.
        if (Flat::Startup(&GdiplusToken, &StartupInput, &StartupOutput) == Flat::Ok) {
            if (previous != 0)
                Flat::Shutdown(previous);
        } else {
            GdiplusToken = previous;
        }
        memory = Allocate(size);
        if (!memory)
            throw std::bad_alloc();
    }
    // Heap objects begin as zero bytes before their constructor runs. Objects built on the stack
    // do not pass here, so a member needs its own initial value and cannot count on this one.
    std::memset(memory, 0, size);
    return memory;
}

void TGdiplusBase::operator delete(void* pointer) noexcept
{
    if (pointer)
        Flat::GdipFree(pointer);
}

// Null restores GdipAlloc. A function that returns null sends operator new down its restart path
// and, if it returns null again, on to bad_alloc.
void TGdiplusBase::SetAllocateFunction(TAllocateFunction allocate)
{
    AllocateFunction = allocate;
}

// ---- TGPMatrix ------------------------------------------------------------------------------

TGPMatrix::TGPMatrix()
{
    // A constructor writes lastResult directly, since there is no earlier error to keep. Creation
    // failures do not raise; they show up in the status alone.
    lastResult = Status(Flat::GdipCreateMatrix(&nativeMatrix));
}

TGPMatrix::TGPMatrix(float m11, float m12, float m21, float m22, float dx, float dy)
{
    lastResult = Status(Flat::GdipCreateMatrix2(m11, m12, m21, m22, dx, dy, &nativeMatrix));
}

// The matrix maps rect onto a parallelogram given by three points: the images of its top-left,
// top-right and bottom-left corners. dstplg must therefore point to three entries.
TGPMatrix::TGPMatrix(const TGPRectF& rect, const TGPPointF* dstplg)
{
    lastResult = Status(Flat::GdipCreateMatrix3(&rect, dstplg, &nativeMatrix));
}

TGPMatrix::TGPMatrix(const TGPRect& rect, const TGPPoint* dstplg)
{
    lastResult = Status(Flat::GdipCreateMatrix3I(&rect, dstplg, &nativeMatrix));
}

// Takes over the native matrix: the destructor deletes it, so the caller must not.
TGPMatrix::TGPMatrix(Flat::GpMatrix* matrix, Status status) : nativeMatrix(matrix), lastResult(status) {}

TGPMatrix::~TGPMatrix()
{
    Flat::GdipDeleteMatrix(nativeMatrix);
}

// Errors stick: a success does not clear an earlier failure. If Scale fails and Rotate then
// succeeds, Rotate returns Ok but lastResult still holds the Scale error until GetLastStatus reads
// it. The other wrapper classes here follow the same rule in their own SetStatus.
Status TGPMatrix::SetStatus(Status status)
{
    if (status != Ok)
        lastResult = status;
    return status;
}

TGPMatrix* TGPMatrix::Clone()
{
    Flat::GpMatrix* clone = nullptr;
    SetStatus(Status(Flat::GdipCloneMatrix(nativeMatrix, &clone)));
    // This tests lastResult, not just the clone call, so an older unread error also yields
    // nullptr. The native clone may exist in that case and is deleted here. On success the caller
    // owns the returned object.
    if (lastResult != Ok) {
        if (clone)
            Flat::GdipDeleteMatrix(clone);
        return nullptr;
    }
    return new TGPMatrix(clone, Ok);
}

Status TGPMatrix::GetElements(TMatrixArray& m)
{
    return SetStatus(Status(Flat::GdipGetMatrixElements(nativeMatrix, m.data())));
}

Status TGPMatrix::SetElements(float m11, float m12, float m21, float m22, float dx, float dy)
{
    return SetStatus(Status(Flat::GdipSetMatrixElements(nativeMatrix, m11, m12, m21, m22, dx, dy)));
}

// Elements are ordered m11, m12, m21, m22, dx, dy, so index 4 is the horizontal shift and index 5
// the vertical one. A failed read gives 0, which looks like a matrix without shift; the status
// tells them apart.
float TGPMatrix::OffsetX()
{
    TMatrixArray elements{};
    return GetElements(elements) == Ok ? elements[4] : 0.0f;
}

float TGPMatrix::OffsetY()
{
    TMatrixArray elements{};
    return GetElements(elements) == Ok ? elements[5] : 0.0f;
}

Status TGPMatrix::Reset()
{
    // Writes the identity matrix into the existing native object, so the handle stays the same and
    // whatever was accumulated is lost.
    return SetStatus(Status(Flat::GdipSetMatrixElements(nativeMatrix, 1, 0, 0, 1, 0, 0)));
}

Status TGPMatrix::Multiply(TGPMatrix* matrix, MatrixOrder order)
{
    return SetStatus(Status(Flat::GdipMultiplyMatrix(nativeMatrix, TGPNative::Of(matrix), order)));
}

Status TGPMatrix::Translate(float offsetX, float offsetY, MatrixOrder order)
{
    return SetStatus(Status(Flat::GdipTranslateMatrix(nativeMatrix, offsetX, offsetY, order)));
}

Status TGPMatrix::Scale(float scaleX, float scaleY, MatrixOrder order)
{
    return SetStatus(Status(Flat::GdipScaleMatrix(nativeMatrix, scaleX, scaleY, order)));
}

Status TGPMatrix::Rotate(float angle, MatrixOrder order)
{
    return SetStatus(Status(Flat::GdipRotateMatrix(nativeMatrix, angle, order)));
}

// Rotates about center by moving it to the origin, turning, and moving back. With center (10, 0)
// and 90 degrees, the point (12, 0) becomes (2, 0), then (0, 2), then (10, 2). The center itself
// stays put.
Status TGPMatrix::RotateAt(float angle, const TGPPointF& center, MatrixOrder order)
{
    // A prepended step acts on points before the steps already in the matrix, so the three calls
    // run in reverse: the move back is issued first and the move to the origin last. Appending
    // takes them in natural order. Swapping the two branches would rotate about the wrong point.
    if (order == MatrixOrderPrepend) {
        SetStatus(Status(Flat::GdipTranslateMatrix(nativeMatrix, center.X, center.Y, order)));
        // The first two statuses are recorded through SetStatus but not returned. The return value
        // speaks for the last step, so a failure in an earlier one is seen through GetLastStatus.
        SetStatus(Status(Flat::GdipRotateMatrix(nativeMatrix, angle, order)));
        return SetStatus(Status(Flat::GdipTranslateMatrix(nativeMatrix, -center.X, -center.Y, order)));
    }
    SetStatus(Status(Flat::GdipTranslateMatrix(nativeMatrix, -center.X, -center.Y, order)));
    SetStatus(Status(Flat::GdipRotateMatrix(nativeMatrix, angle, order)));
    return SetStatus(Status(Flat::GdipTranslateMatrix(nativeMatrix, center.X, center.Y, order)));
}

Status TGPMatrix::Shear(float shearX, float shearY, MatrixOrder order)
{
    return SetStatus(Status(Flat::GdipShearMatrix(nativeMatrix, shearX, shearY, order)));
}

Status TGPMatrix::Invert()
{
    return SetStatus(Status(Flat::GdipInvertMatrix(nativeMatrix)));
}

// The points are overwritten in place, so pts must hold count entries and the caller must copy
// them first if the originals are still needed.
Status TGPMatrix::TransformPoints(TGPPointF* pts, int count)
{
    return SetStatus(Status(Flat::GdipTransformMatrixPoints(nativeMatrix, pts, count)));
}

Status TGPMatrix::TransformPoints(TGPPoint* pts, int count)
{
    return SetStatus(Status(Flat::GdipTransformMatrixPointsI(nativeMatrix, pts, count)));
}

// Vectors have a direction but no position, so the translation part of the matrix is left out.
// With a pure shift by (5, 5), the vector (1, 0) stays (1, 0), while TransformPoints would give
// (6, 5).
Status TGPMatrix::TransformVectors(TGPPointF* pts, int count)
{
    return SetStatus(Status(Flat::GdipVectorTransformMatrixPoints(nativeMatrix, pts, count)));
}

Status TGPMatrix::TransformVectors(TGPPoint* pts, int count)
{
    return SetStatus(Status(Flat::GdipVectorTransformMatrixPointsI(nativeMatrix, pts, count)));
}

bool TGPMatrix::IsInvertible()
{
    Flat::BOOL result = 0;
    // False means either not invertible or a failed query; the recorded status separates the two.
    // IsIdentity answers in the same way.
    return SetStatus(Status(Flat::GdipIsMatrixInvertible(nativeMatrix, &result))) == Ok && result != 0;
}

bool TGPMatrix::IsIdentity()
{
    Flat::BOOL result = 0;
    return SetStatus(Status(Flat::GdipIsMatrixIdentity(nativeMatrix, &result))) == Ok && result != 0;
}

Status TGPMatrix::GetLastStatus()
{
    // Reading also clears the error, so a second call in a row returns Ok. Code that needs the
    // value twice must keep it.
    const Status status = lastResult;
    lastResult = Ok;
    return status;
}

// ---- TGPStringFormat ------------------------------------------------------------------------

TGPStringFormat::TGPStringFormat(int formatFlags, std::uint16_t language)
{
    lastError = Status(Flat::GdipCreateStringFormat(formatFlags, language, &nativeFormat));
}

TGPStringFormat::TGPStringFormat(TGPStringFormat* format)
{
    // Copies the native format, so later changes to either object do not affect the other.
    lastError = Status(Flat::GdipCloneStringFormat(TGPNative::Of(format), &nativeFormat));
}

// Takes ownership of clonedStringFormat; the destructor deletes it.
TGPStringFormat::TGPStringFormat(Flat::GpStringFormat* clonedStringFormat, Status status)
    : nativeFormat(clonedStringFormat), lastError(status)
{
}

TGPStringFormat::~TGPStringFormat()
{
    Flat::GdipDeleteStringFormat(nativeFormat);
}

Status TGPStringFormat::SetStatus(Status status)
{
    if (status != Ok)
        lastError = status;
    return status;
}

Status TGPStringFormat::SetAlignment(StringAlignment align)
{
    return SetStatus(Status(Flat::GdipSetStringFormatAlign(nativeFormat, align)));
}

StringAlignment TGPStringFormat::GetAlignment()
{
    // The value starts at 0, so a failed query returns the enumeration value for 0, just as a
    // genuine answer of 0 would. The other getters of this class start from 0 too; lastError holds
    // the difference.
    Flat::INT align = 0;
    SetStatus(Status(Flat::GdipGetStringFormatAlign(nativeFormat, &align)));
    return StringAlignment(align);
}

Status TGPStringFormat::SetLineAlignment(StringAlignment align)
{
    return SetStatus(Status(Flat::GdipSetStringFormatLineAlign(nativeFormat, align)));
}

StringAlignment TGPStringFormat::GetLineAlignment()
{
    Flat::INT align = 0;
    SetStatus(Status(Flat::GdipGetStringFormatLineAlign(nativeFormat, &align)));
    return StringAlignment(align);
}

Status TGPStringFormat::SetTrimming(StringTrimming trimming)
{
    return SetStatus(Status(Flat::GdipSetStringFormatTrimming(nativeFormat, trimming)));
}

StringTrimming TGPStringFormat::GetTrimming()
{
    Flat::INT trimming = 0;
    SetStatus(Status(Flat::GdipGetStringFormatTrimming(nativeFormat, &trimming)));
    return StringTrimming(trimming);
}

Status TGPStringFormat::SetFormatFlags(int flags)
{
    return SetStatus(Status(Flat::GdipSetStringFormatFlags(nativeFormat, flags)));
}

int TGPStringFormat::GetFormatFlags()
{
    Flat::INT flags = 0;
    SetStatus(Status(Flat::GdipGetStringFormatFlags(nativeFormat, &flags)));
    return flags;
}

Status TGPStringFormat::SetHotkeyPrefix(HotkeyPrefix hotkeyPrefix)
{
    return SetStatus(Status(Flat::GdipSetStringFormatHotkeyPrefix(nativeFormat, hotkeyPrefix)));
}

HotkeyPrefix TGPStringFormat::GetHotkeyPrefix()
{
    Flat::INT prefix = 0;
    SetStatus(Status(Flat::GdipGetStringFormatHotkeyPrefix(nativeFormat, &prefix)));
    return HotkeyPrefix(prefix);
}

// ---- Brushes --------------------------------------------------------------------------------

TGPBrush::TGPBrush()
{
    // A plain TGPBrush has no native brush to work with, hence the failing status.
    // TGPPen::GetBrush builds one for path gradients and then passes the native brush to
    // TGPNative::Adopt.
    lastResult = NotImplemented;
}

TGPBrush::TGPBrush(Flat::GpBrush* brush, Status status) : nativeBrush(brush), lastResult(status) {}

// The one place where the native brush is released, whatever its kind. Derived brushes store their
// handle in nativeBrush and must not delete it themselves.
TGPBrush::~TGPBrush()
{
    Flat::GdipDeleteBrush(nativeBrush);
}

Status TGPBrush::SetStatus(Status status)
{
    if (status != Ok)
        lastResult = status;
    return status;
}

TGPSolidBrush::TGPSolidBrush(ARGB color) : TGPBrush(NoBrush{})
{
    // The creation call wants the address of a pointer of the specific brush type, and nativeBrush
    // is of the base type, so a local receives the handle first. If creation fails the local stays
    // null unless the call wrote it. The other brush constructors work the same way.
    Flat::GpSolidFill* brush = nullptr;
    lastResult = Status(Flat::GdipCreateSolidFill(color, &brush));
    nativeBrush = brush;
}

TGPHatchBrush::TGPHatchBrush(HatchStyle hatchStyle, ARGB foreColor, ARGB backColor) : TGPBrush(NoBrush{})
{
    Flat::GpHatch* brush = nullptr;
    lastResult = Status(Flat::GdipCreateHatchBrush(hatchStyle, foreColor, backColor, &brush));
    nativeBrush = brush;
}

HatchStyle TGPHatchBrush::GetHatchStyle()
{
    Flat::INT style = 0;
    // The downcast is unchecked. It holds because the constructor stores a hatch brush, and
    // TGPPen::GetBrush picks this class when the pen reports a hatch fill.
    SetStatus(Status(Flat::GdipGetHatchStyle(static_cast<Flat::GpHatch*>(nativeBrush), &style)));
    return HatchStyle(style);
}

Status TGPHatchBrush::GetForegroundColor(ARGB& color)
{
    return SetStatus(Status(Flat::GdipGetHatchForegroundColor(static_cast<Flat::GpHatch*>(nativeBrush), &color)));
}

Status TGPHatchBrush::GetBackgroundColor(ARGB& color)
{
    return SetStatus(Status(Flat::GdipGetHatchBackgroundColor(static_cast<Flat::GpHatch*>(nativeBrush), &color)));
}

TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode) : TGPBrush(NoBrush{})
{
    Flat::GpTexture* brush = nullptr;
    lastResult = Status(Flat::GdipCreateTexture(TGPNative::Of(image), wrapMode, &brush));
    nativeBrush = brush;
}

// Delegates to the overload with four floats; the integer rectangle below goes to the one with
// four ints. Each form thus has a single place that makes the native call.
TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, const TGPRectF& dstRect)
    : TGPTextureBrush(image, wrapMode, dstRect.X, dstRect.Y, dstRect.Width, dstRect.Height)
{
}

TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, const TGPRect& dstRect)
    : TGPTextureBrush(image, wrapMode, dstRect.X, dstRect.Y, dstRect.Width, dstRect.Height)
{
}

TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, float dstX, float dstY, float dstWidth,
                                 float dstHeight)
    : TGPBrush(NoBrush{})
{
    Flat::GpTexture* brush = nullptr;
    lastResult = Status(Flat::GdipCreateTexture2(TGPNative::Of(image), wrapMode, dstX, dstY, dstWidth, dstHeight, &brush));
    nativeBrush = brush;
}

TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, int dstX, int dstY, int dstWidth, int dstHeight)
    : TGPBrush(NoBrush{})
{
    Flat::GpTexture* brush = nullptr;
    lastResult = Status(Flat::GdipCreateTexture2I(TGPNative::Of(image), wrapMode, dstX, dstY, dstWidth, dstHeight, &brush));
    nativeBrush = brush;
}

// This form takes its settings from imageAttributes and has no wrap mode parameter; call
// SetWrapMode afterwards to change the tiling.
TGPTextureBrush::TGPTextureBrush(TGPImage* image, const TGPRectF& dstRect, TGPImageAttributes* imageAttributes)
    : TGPBrush(NoBrush{})
{
    Flat::GpTexture* brush = nullptr;
    lastResult = Status(Flat::GdipCreateTextureIA(TGPNative::Of(image), TGPNative::Of(imageAttributes), dstRect.X,
                                                  dstRect.Y, dstRect.Width, dstRect.Height, &brush));
    nativeBrush = brush;
}

TGPTextureBrush::TGPTextureBrush(TGPImage* image, const TGPRect& dstRect, TGPImageAttributes* imageAttributes)
    : TGPBrush(NoBrush{})
{
    Flat::GpTexture* brush = nullptr;
    lastResult = Status(Flat::GdipCreateTextureIAI(TGPNative::Of(image), TGPNative::Of(imageAttributes), dstRect.X,
                                                   dstRect.Y, dstRect.Width, dstRect.Height, &brush));
    nativeBrush = brush;
}

Status TGPTextureBrush::ResetTransform()
{
    return SetStatus(Status(Flat::GdipResetTextureTransform(static_cast<Flat::GpTexture*>(nativeBrush))));
}

// order decides whether the shift acts before or after the transform the brush already has.
// Scaling and rotating take it in the same sense, so the sequence of calls matters.
Status TGPTextureBrush::TranslateTransform(float dx, float dy, MatrixOrder order)
{
    return SetStatus(Status(Flat::GdipTranslateTextureTransform(static_cast<Flat::GpTexture*>(nativeBrush), dx, dy, order)));
}

Status TGPTextureBrush::ScaleTransform(float sx, float sy, MatrixOrder order)
{
    return SetStatus(Status(Flat::GdipScaleTextureTransform(static_cast<Flat::GpTexture*>(nativeBrush), sx, sy, order)));
}

Status TGPTextureBrush::RotateTransform(float angle, MatrixOrder order)
{
    return SetStatus(Status(Flat::GdipRotateTextureTransform(static_cast<Flat::GpTexture*>(nativeBrush), angle, order)));
}

Status TGPTextureBrush::SetWrapMode(WrapMode wrapMode)
{
    return SetStatus(Status(Flat::GdipSetTextureWrapMode(static_cast<Flat::GpTexture*>(nativeBrush), wrapMode)));
}

WrapMode TGPTextureBrush::GetWrapMode()
{
    Flat::GpWrapMode mode = 0;
    SetStatus(Status(Flat::GdipGetTextureWrapMode(static_cast<Flat::GpTexture*>(nativeBrush), &mode)));
    return WrapMode(mode);
}

// Returns a new wrapper even when the query fails, so test its status rather than the pointer.
// That status is lastResult and can carry an older error of this brush. The caller deletes the
// object.
TGPImage* TGPTextureBrush::GetImage()
{
    Flat::GpImage* image = nullptr;
    SetStatus(Status(Flat::GdipGetTextureImage(static_cast<Flat::GpTexture*>(nativeBrush), &image)));
    return new TGPImage(image, lastResult);
}

// The colour runs from color1 at point1 to color2 at point2. All the gradient constructors of this
// class pass WrapModeTile, so the pattern repeats outside that span.
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPPointF& point1, const TGPPointF& point2, ARGB color1,
                                               ARGB color2)
    : TGPBrush(NoBrush{})
{
    Flat::GpLineGradient* brush = nullptr;
    lastResult = Status(Flat::GdipCreateLineBrush(&point1, &point2, color1, color2, WrapModeTile, &brush));
    nativeBrush = brush;
}

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPPoint& point1, const TGPPoint& point2, ARGB color1, ARGB color2)
    : TGPBrush(NoBrush{})
{
    Flat::GpLineGradient* brush = nullptr;
    lastResult = Status(Flat::GdipCreateLineBrushI(&point1, &point2, color1, color2, WrapModeTile, &brush));
    nativeBrush = brush;
}

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRectF& rect, ARGB color1, ARGB color2, LinearGradientMode mode)
    : TGPBrush(NoBrush{})
{
    Flat::GpLineGradient* brush = nullptr;
    lastResult = Status(Flat::GdipCreateLineBrushFromRect(&rect, color1, color2, mode, WrapModeTile, &brush));
    nativeBrush = brush;
}

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRect& rect, ARGB color1, ARGB color2, LinearGradientMode mode)
    : TGPBrush(NoBrush{})
{
    Flat::GpLineGradient* brush = nullptr;
    lastResult = Status(Flat::GdipCreateLineBrushFromRectI(&rect, color1, color2, mode, WrapModeTile, &brush));
    nativeBrush = brush;
}

// angle sets the gradient direction in degrees, where the mode overload offers fixed directions.
// isAngleScalable lets the angle follow the proportions of rect.
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRectF& rect, ARGB color1, ARGB color2, float angle,
                                               bool isAngleScalable)
    : TGPBrush(NoBrush{})
{
    Flat::GpLineGradient* brush = nullptr;
    lastResult = Status(Flat::GdipCreateLineBrushFromRectWithAngle(&rect, color1, color2, angle, ToBool(isAngleScalable),
                                                                   WrapModeTile, &brush));
    nativeBrush = brush;
}

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRect& rect, ARGB color1, ARGB color2, float angle,
                                               bool isAngleScalable)
    : TGPBrush(NoBrush{})
{
    Flat::GpLineGradient* brush = nullptr;
    lastResult = Status(Flat::GdipCreateLineBrushFromRectWithAngleI(&rect, color1, color2, angle,
                                                                    ToBool(isAngleScalable), WrapModeTile, &brush));
    nativeBrush = brush;
}

Status TGPLinearGradientBrush::SetGammaCorrection(bool useGammaCorrection)
{
    return SetStatus(Status(
        Flat::GdipSetLineGammaCorrection(static_cast<Flat::GpLineGradient*>(nativeBrush), ToBool(useGammaCorrection))));
}

Status TGPLinearGradientBrush::SetInterpolationColors(const ARGB* presetColors, const float* blendPositions, int count)
{
    // Rejected here, before the native call. For a positive count both arrays must hold that many
    // entries: colour i belongs to position i, with positions running from 0 to 1 along the
    // gradient.
    if (count <= 0)
        return SetStatus(InvalidParameter);
    return SetStatus(Status(Flat::GdipSetLinePresetBlend(static_cast<Flat::GpLineGradient*>(nativeBrush), presetColors,
                                                         blendPositions, count)));
}

TGPPathGradientBrush::TGPPathGradientBrush(TGPGraphicsPath* path) : TGPBrush(NoBrush{})
{
    Flat::GpPathGradient* brush = nullptr;
    lastResult = Status(Flat::GdipCreatePathGradientFromPath(TGPNative::Of(path), &brush));
    nativeBrush = brush;
}

namespace {

// Narrows the stored base pointer for the native calls below. Nothing checks the kind, so pass the
// handle of a path gradient.
Flat::GpPathGradient* AsPathGradient(Flat::GpBrush* brush)
{
    return static_cast<Flat::GpPathGradient*>(brush);
}

} // namespace

Status TGPPathGradientBrush::GetCenterColor(ARGB& color)
{
    // Returns lastResult, not the status of this one call: an error left from an earlier operation
    // is returned even when the colour was read. SetCenterColor does the same, unlike
    // GetCenterPoint and SetCenterPoint.
    SetStatus(Status(Flat::GdipGetPathGradientCenterColor(AsPathGradient(nativeBrush), &color)));
    return lastResult;
}

Status TGPPathGradientBrush::SetCenterColor(ARGB color)
{
    SetStatus(Status(Flat::GdipSetPathGradientCenterColor(AsPathGradient(nativeBrush), color)));
    return lastResult;
}

// Gives 0 when the query fails. SetSurroundColors relies on that, as a positive count then exceeds
// the points and is refused.
int TGPPathGradientBrush::GetPointCount()
{
    Flat::INT count = 0;
    SetStatus(Status(Flat::GdipGetPathGradientPointCount(AsPathGradient(nativeBrush), &count)));
    return count;
}

Status TGPPathGradientBrush::GetCenterPoint(TGPPointF& point)
{
    return SetStatus(Status(Flat::GdipGetPathGradientCenterPoint(AsPathGradient(nativeBrush), &point)));
}

Status TGPPathGradientBrush::GetCenterPoint(TGPPoint& point)
{
    return SetStatus(Status(Flat::GdipGetPathGradientCenterPointI(AsPathGradient(nativeBrush), &point)));
}

Status TGPPathGradientBrush::SetCenterPoint(const TGPPointF& point)
{
    return SetStatus(Status(Flat::GdipSetPathGradientCenterPoint(AsPathGradient(nativeBrush), &point)));
}

Status TGPPathGradientBrush::SetCenterPoint(const TGPPoint& point)
{
    return SetStatus(Status(Flat::GdipSetPathGradientCenterPointI(AsPathGradient(nativeBrush), &point)));
}

Status TGPPathGradientBrush::SetWrapMode(WrapMode wrapMode)
{
    return SetStatus(Status(Flat::GdipSetPathGradientWrapMode(AsPathGradient(nativeBrush), wrapMode)));
}

Status TGPPathGradientBrush::SetGammaCorrection(bool useGammaCorrection)
{
    return SetStatus(
        Status(Flat::GdipSetPathGradientGammaCorrection(AsPathGradient(nativeBrush), ToBool(useGammaCorrection))));
}

Status TGPPathGradientBrush::SetInterpolationColors(const ARGB* presetColors, const float* blendPositions, int count)
{
    // Besides the count, a null colour array is refused here; blendPositions goes to the native
    // call as given.
    if (count <= 0 || !presetColors)
        return SetStatus(InvalidParameter);
    return SetStatus(
        Status(Flat::GdipSetPathGradientPresetBlend(AsPathGradient(nativeBrush), presetColors, blendPositions, count)));
}

// count goes in as the capacity of colors and comes out as the number written. It changes on
// success only, so after a failure the caller still has its capacity.
Status TGPPathGradientBrush::GetSurroundColors(ARGB* colors, int& count)
{
    if (!colors)
        return SetStatus(InvalidParameter);
    Flat::INT available = 0;
    SetStatus(Status(Flat::GdipGetPathGradientSurroundColorCount(AsPathGradient(nativeBrush), &available)));
    // An older error in lastResult ends the call here too, before the colours are read.
    if (lastResult != Ok)
        return lastResult;
    // The buffer must take the whole set; there is no partial copy. With four colours available
    // and a count of 3, the result is InsufficientBuffer and colors is untouched.
    if (count < available || available <= 0)
        return SetStatus(InsufficientBuffer);
    SetStatus(Status(Flat::GdipGetPathGradientSurroundColorsWithCount(AsPathGradient(nativeBrush), colors, &available)));
    if (lastResult == Ok)
        count = available;
    return lastResult;
}

Status TGPPathGradientBrush::SetSurroundColors(const ARGB* colors, int& count)
{
    // There may be at most as many colours as path points. For a path of four points, a count of 4
    // passes, while 5 or 0 gives InvalidParameter.
    if (colors && GetPointCount() >= count && count > 0) {
        // The native call may change the number through its pointer, so it works on a copy. The
        // caller's count takes the new value on success and is kept otherwise.
        Flat::INT taken = count;
        SetStatus(Status(Flat::GdipSetPathGradientSurroundColorsWithCount(AsPathGradient(nativeBrush), colors, &taken)));
        if (lastResult == Ok)
            count = taken;
        return lastResult;
    }
    return SetStatus(InvalidParameter);
}

// ---- TGPPen ---------------------------------------------------------------------------------

TGPPen::TGPPen(ARGB color, float width)
{
    // The width is in world units, so a scaling transform on the drawing surface also scales the
    // line. A width of 2 under a scale of 3 draws as 6.
    lastResult = Status(Flat::GdipCreatePen1(color, width, Flat::UnitWorld, &nativePen));
}

TGPPen::TGPPen(TGPBrush* brush, float width)
{
    lastResult = Status(Flat::GdipCreatePen2(TGPNative::Of(brush), width, Flat::UnitWorld, &nativePen));
}

TGPPen::~TGPPen()
{
    Flat::GdipDeletePen(nativePen);
}

Status TGPPen::SetStatus(Status status)
{
    if (status != Ok)
        lastResult = status;
    return status;
}

Status TGPPen::SetBrush(TGPBrush* brush)
{
    return SetStatus(Status(Flat::GdipSetPenBrushFill(nativePen, TGPNative::Of(brush))));
}

int TGPPen::GetPenType()
{
    // Starts at -1 because 0 is the value of a solid pen. A failed query thus reaches the default
    // branch of GetBrush instead of passing for a solid colour.
    Flat::INT type = -1;
    SetStatus(Status(Flat::GdipGetPenFillType(nativePen, &type)));
    return type;
}

// First picks the wrapper class that fits the pen's fill, then fetches the native brush and hands
// it over. The caller deletes the result; an unknown fill or a failed type query gives nullptr.
TGPBrush* TGPPen::GetBrush()
{
    TGPBrush* brush = nullptr;
    switch (GetPenType()) {
    case PenTypeSolidColor: brush = new TGPSolidBrush(); break;
    case PenTypeHatchFill: brush = new TGPHatchBrush(); break;
    case PenTypeTextureFill: brush = new TGPTextureBrush(); break;
    // A path gradient comes back as a plain TGPBrush, so do not cast the result to
    // TGPPathGradientBrush.
    case PenTypePathGradient: brush = new TGPBrush(); break;
    case PenTypeLinearGradient: brush = new TGPLinearGradientBrush(); break;
    default: return nullptr;
    }
    Flat::GpBrush* native = nullptr;
    // If this fetch fails the wrapper is still returned; the failure is recorded on the pen.
    SetStatus(Status(Flat::GdipGetPenBrushFill(nativePen, &native)));
    TGPNative::Adopt(brush, native);
    return brush;
}

Status TGPPen::SetDashStyle(DashStyle dashStyle)
{
    return SetStatus(Status(Flat::GdipSetPenDashStyle(nativePen, dashStyle)));
}

DashStyle TGPPen::GetDashStyle()
{
    Flat::INT style = 0;
    SetStatus(Status(Flat::GdipGetPenDashStyle(nativePen, &style)));
    return DashStyle(style);
}

Status TGPPen::SetEndCap(int endCap)
{
    return SetStatus(Status(Flat::GdipSetPenEndCap(nativePen, endCap)));
}

// ---- TGPRegion ------------------------------------------------------------------------------

TGPRegion::TGPRegion(const TGPRectF& rect)
{
    // The native region is built from the rectangle at this moment; later changes to rect have no
    // effect on it.
    lastResult = Status(Flat::GdipCreateRegionRect(&rect, &nativeRegion));
}

TGPRegion::TGPRegion(TGPGraphicsPath* path)
{
    lastResult = Status(Flat::GdipCreateRegionPath(TGPNative::Of(path), &nativeRegion));
}

TGPRegion::~TGPRegion()
{
    Flat::GdipDeleteRegion(nativeRegion);
}

Status TGPRegion::SetStatus(Status status)
{
    if (status != Ok)
        lastResult = status;
    return status;
}

Status TGPRegion::Exclude(TGPGraphicsPath* path)
{
    // The region is changed in place and path is only the operand: what lies inside it is cut
    // away. Union likewise leaves its argument's handle out of this object's ownership.
    return SetStatus(Status(Flat::GdipCombineRegionPath(nativeRegion, TGPNative::Of(path), CombineModeExclude)));
}

Status TGPRegion::Union(TGPRegion* region)
{
    return SetStatus(
        Status(Flat::GdipCombineRegionRegion(nativeRegion, TGPNative::Of(region), CombineModeUnion)));
}

// ---- Fonts ----------------------------------------------------------------------------------

TGPFontFamily::TGPFontFamily(const QString& name, TGPFontCollection* fontCollection)
{
    lastResult = ::Status(Flat::CreateFontFamilyFromName(
        Utf16(name), TGPNative::Of(fontCollection), &nativeFamily));
}

// Takes over nativeOrig, which may be null; the destructor releases it when it is not.
TGPFontFamily::TGPFontFamily(Flat::GpFontFamily* nativeOrig, ::Status status)
    : nativeFamily(nativeOrig), lastResult(status)
{
}

TGPFontFamily::~TGPFontFamily()
{
    if (nativeFamily)
        Flat::DeleteFontFamily(nativeFamily);
}

namespace {

// Creates the wrapper on first request and keeps it in the slot passed by reference, so later
// calls return the same object. The caller must not delete it. There is no lock around the test
// and the store.
TGPFontFamily* GenericFamily(TGPFontFamily*& shared, Flat::GpStatus (*fetch)(Flat::GpFontFamily**))
{
    if (!shared) {
        Flat::GpFontFamily* family = nullptr;
        fetch(&family);
        shared = new TGPFontFamily(family, Ok);
    }
    return shared;
}

TGPFontFamily* GenericSansSerifFamily = nullptr;
TGPFontFamily* GenericSerifFamily = nullptr;
TGPFontFamily* GenericMonospaceFamily = nullptr;

} // namespace

TGPFontFamily* TGPFontFamily::GenericSansSerif()
{
    return GenericFamily(GenericSansSerifFamily, Flat::GetGenericFontFamilySansSerif);
}

TGPFontFamily* TGPFontFamily::GenericSerif()
{
    return GenericFamily(GenericSerifFamily, Flat::GetGenericFontFamilySerif);
}

TGPFontFamily* TGPFontFamily::GenericMonospace()
{
    return GenericFamily(GenericMonospaceFamily, Flat::GetGenericFontFamilyMonospace);
}

TGPFont::TGPFont(TGPFontFamily* family, float emSize, int style, Unit_ unit)
{
    // The family is needed during creation; this object keeps no pointer to it.
    lastResult = ::Status(Flat::CreateFont(TGPNative::Of(family), emSize, style, unit, &nativeFont));
}

// Builds the font from a temporary family, which is deleted at the end. The caller is left with
// nothing but the font to manage.
TGPFont::TGPFont(const QString& familyName, float emSize, int style, Unit_ unit, TGPFontCollection* fontCollection)
{
    TGPFontFamily* family = new TGPFontFamily(familyName, fontCollection);
    ::Status status = ::Status(Flat::CreateFont(TGPNative::Of(family), emSize, style, unit, &nativeFont));
    // An unknown family name or a style the family lacks ends here. The same size, style and unit
    // are tried with the generic sans serif family, so a misspelt name still draws text.
    if (status != Ok)
        status = ::Status(
            Flat::CreateFont(TGPNative::Of(TGPFontFamily::GenericSansSerif()), emSize, style, unit, &nativeFont));
    // Holds the outcome of the last attempt. When the fallback worked it is Ok, so the status does
    // not reveal that another family was used.
    lastResult = status;
    delete family;
}

// Takes over the native font; the destructor deletes it.
TGPFont::TGPFont(Flat::GpFont* font, ::Status status) : nativeFont(font), lastResult(status) {}

TGPFont::~TGPFont()
{
    if (nativeFont)
        Flat::DeleteFont(nativeFont);
}

::Status TGPFont::SetStatus(::Status status)
{
    if (status != Ok)
        lastResult = status;
    return status;
}

// ---- TGPGraphicsPath ------------------------------------------------------------------------

TGPGraphicsPath::TGPGraphicsPath(FillMode fillMode)
{
    lastResult = Status(Flat::GdipCreatePath(fillMode, &nativePath));
}

// points and types run in parallel and must both hold count entries: each type byte says how its
// point joins the figure.
TGPGraphicsPath::TGPGraphicsPath(const TGPPointF* points, const std::uint8_t* types, int count, FillMode fillMode)
{
    lastResult = Status(Flat::GdipCreatePath2(points, types, count, fillMode, &nativePath));
}

// Takes ownership of path and assumes it is good: the status starts as Ok without a check.
TGPGraphicsPath::TGPGraphicsPath(Flat::GpPath* path) : nativePath(path), lastResult(Ok) {}

TGPGraphicsPath::~TGPGraphicsPath()
{
    Flat::GdipDeletePath(nativePath);
}

Status TGPGraphicsPath::SetStatus(Status status)
{
    if (status != Ok)
        lastResult = status;
    return status;
}

// Empties the path for reuse and keeps the native object. An error stored earlier in lastResult is
// not cleared by it.
Status TGPGraphicsPath::Reset()
{
    return SetStatus(Status(Flat::GdipResetPath(nativePath)));
}

Status TGPGraphicsPath::CloseFigure()
{
    // Joins the end of the current figure to its start; what is added next begins a new figure.
    // Without it, a stroked outline stays open at that corner.
    return SetStatus(Status(Flat::GdipClosePathFigure(nativePath)));
}

Status TGPGraphicsPath::AddLine(const TGPPointF& pt1, const TGPPointF& pt2)
{
    // The overload taking points unpacks them into the one with plain floats, which alone makes
    // the native call. Arcs, ellipses, pies and Beziers are arranged in the same way.
    return AddLine(pt1.X, pt1.Y, pt2.X, pt2.Y);
}

Status TGPGraphicsPath::AddLine(float x1, float y1, float x2, float y2)
{
    return SetStatus(Status(Flat::GdipAddPathLine(nativePath, x1, y1, x2, y2)));
}

Status TGPGraphicsPath::AddLines(const TGPPoint* points, int count)
{
    return SetStatus(Status(Flat::GdipAddPathLine2I(nativePath, points, count)));
}

Status TGPGraphicsPath::AddRectangle(const TGPRectF& rect)
{
    return SetStatus(Status(Flat::GdipAddPathRectangle(nativePath, rect.X, rect.Y, rect.Width, rect.Height)));
}

Status TGPGraphicsPath::AddRectangle(const TGPRect& rect)
{
    return SetStatus(Status(Flat::GdipAddPathRectangleI(nativePath, rect.X, rect.Y, rect.Width, rect.Height)));
}

Status TGPGraphicsPath::AddArc(const TGPRectF& rect, float startAngle, float sweepAngle)
{
    return AddArc(rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
}

// The rectangle frames the whole ellipse, of which the arc is a part. Angles are in degrees,
// clockwise from the x axis. For a 10 by 10 box at the origin, start 180 and sweep 90 run from (0,
// 5) to (5, 0): the top-left corner of a rounded rectangle.
Status TGPGraphicsPath::AddArc(float x, float y, float width, float height, float startAngle, float sweepAngle)
{
    return SetStatus(Status(Flat::GdipAddPathArc(nativePath, x, y, width, height, startAngle, sweepAngle)));
}

Status TGPGraphicsPath::AddEllipse(const TGPRectF& rect)
{
    return AddEllipse(rect.X, rect.Y, rect.Width, rect.Height);
}

Status TGPGraphicsPath::AddEllipse(float x, float y, float width, float height)
{
    return SetStatus(Status(Flat::GdipAddPathEllipse(nativePath, x, y, width, height)));
}

Status TGPGraphicsPath::AddPie(const TGPRectF& rect, float startAngle, float sweepAngle)
{
    return AddPie(rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
}

Status TGPGraphicsPath::AddPie(float x, float y, float width, float height, float startAngle, float sweepAngle)
{
    // Takes the same angles as AddArc but also adds the two radii to the centre, which makes a
    // closed wedge.
    return SetStatus(Status(Flat::GdipAddPathPie(nativePath, x, y, width, height, startAngle, sweepAngle)));
}

Status TGPGraphicsPath::AddPolygon(const TGPPointF* points, int count)
{
    return SetStatus(Status(Flat::GdipAddPathPolygon(nativePath, points, count)));
}

Status TGPGraphicsPath::AddPolygon(const TGPPoint* points, int count)
{
    return SetStatus(Status(Flat::GdipAddPathPolygonI(nativePath, points, count)));
}

// Draws a smooth curve that passes through the given points, unlike a Bezier, whose inner points
// merely pull the line.
Status TGPGraphicsPath::AddCurve(const TGPPointF* points, int count)
{
    return SetStatus(Status(Flat::GdipAddPathCurve(nativePath, points, count)));
}

Status TGPGraphicsPath::AddCurve(const TGPPoint* points, int count)
{
    return SetStatus(Status(Flat::GdipAddPathCurveI(nativePath, points, count)));
}

Status TGPGraphicsPath::AddCurve(const TGPPoint* points, int count, float tension)
{
    // A tension of 0 gives straight segments between the points; larger values bend the curve
    // more.
    return SetStatus(Status(Flat::GdipAddPathCurve2I(nativePath, points, count, tension)));
}

Status TGPGraphicsPath::AddBezier(const TGPPoint& pt1, const TGPPoint& pt2, const TGPPoint& pt3, const TGPPoint& pt4)
{
    // There is no integer call here: the coordinates are widened to float. pt1 and pt4 are the
    // ends, pt2 and pt3 the control points.
    return AddBezier(float(pt1.X), float(pt1.Y), float(pt2.X), float(pt2.Y), float(pt3.X), float(pt3.Y), float(pt4.X),
                     float(pt4.Y));
}

Status TGPGraphicsPath::AddBezier(const TGPPointF& pt1, const TGPPointF& pt2, const TGPPointF& pt3,
                                  const TGPPointF& pt4)
{
    return AddBezier(pt1.X, pt1.Y, pt2.X, pt2.Y, pt3.X, pt3.Y, pt4.X, pt4.Y);
}

Status TGPGraphicsPath::AddBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4)
{
    return SetStatus(Status(Flat::GdipAddPathBezier(nativePath, x1, y1, x2, y2, x3, y3, x4, y4)));
}

Status TGPGraphicsPath::AddString(const QString& string_, int length, TGPFontFamily* family, int style, float emSize,
                                  const TGPPointF& origin, TGPStringFormat* format)
{
    // A layout rectangle of zero width and height sets no limits, so the text starts at origin and
    // is neither wrapped nor cut off.
    return AddString(string_, length, family, style, emSize, TGPRectF{origin.X, origin.Y, 0, 0}, format);
}

Status TGPGraphicsPath::AddString(const QString& string_, int length, TGPFontFamily* family, int style, float emSize,
                                  const TGPRectF& layoutRect, TGPStringFormat* format)
{
    // length counts UTF-16 units, not visible characters, so a character outside the basic plane
    // counts as two. The glyph outlines become part of the path and can be filled or stroked like
    // other figures.
    return SetStatus(Status(Flat::GdipAddPathString(nativePath, Utf16(string_), length,
                                                    TGPNative::Of(family), style, emSize,
                                                    &layoutRect, TGPNative::Of(format))));
}

Status TGPGraphicsPath::GetBounds(TGPRectF& bounds, TGPMatrix* matrix, TGPPen* pen)
{
    // With a matrix, the bounds are those of the transformed path; with a pen, they make room for
    // its line width. The path itself stays unchanged.
    return SetStatus(Status(Flat::GdipGetPathWorldBounds(nativePath, &bounds, TGPNative::Of(matrix),
                                                         TGPNative::Of(pen))));
}

int TGPGraphicsPath::GetPointCount()
{
    Flat::INT count = 0;
    // A failure gives 0, the same as an empty path. Use the result to size the arrays for
    // GetPathPoints and GetPathTypes, which write into the caller's memory.
    if (SetStatus(Status(Flat::GdipGetPointCount(nativePath, &count))) != Ok)
        return 0;
    return count;
}

Status TGPGraphicsPath::GetPathPoints(TGPPointF* points, int count)
{
    return SetStatus(Status(Flat::GdipGetPathPoints(nativePath, points, count)));
}

Status TGPGraphicsPath::GetPathTypes(std::uint8_t* types, int count)
{
    return SetStatus(Status(Flat::GdipGetPathTypes(nativePath, types, count)));
}

// ---- TGPImage and TGPBitmap -----------------------------------------------------------------

TGPImage::TGPImage(const QString& filename, bool useEmbeddedColorManagement)
{
    // Both loaders fill the same handle; the flag decides whether colour profiles embedded in the
    // picture are applied. A file that cannot be loaded does not raise, so the status has to be
    // tested.
    lastResult = Status(useEmbeddedColorManagement ? Flat::LoadImageFromFileICM(Utf16(filename), &nativeImage)
                                                   : Flat::LoadImageFromFile(Utf16(filename), &nativeImage));
}

TGPImage::TGPImage(TStream* stream, bool)
{
    lastResult = Status(Flat::LoadImageFromStream(stream, &nativeImage));
}

// Takes over image, null or not, together with the status of the call that produced it.
TGPImage::TGPImage(Flat::GpImage* image, Status status) : nativeImage(image), lastResult(status) {}

// Releases bitmaps as well, since TGPBitmap keeps its handle in nativeImage.
TGPImage::~TGPImage()
{
    Flat::GdipDisposeImage(nativeImage);
}

Status TGPImage::SetStatus(Status status)
{
    if (status != Ok)
        lastResult = status;
    return status;
}

unsigned TGPImage::GetWidth()
{
    Flat::UINT width = 0;
    // A failed query counts as width 0, and GetHeight does likewise, so code that divides by
    // either must test for 0 first.
    return SetStatus(Status(Flat::GdipGetImageWidth(nativeImage, &width))) == Ok ? width : 0;
}

unsigned TGPImage::GetHeight()
{
    Flat::UINT height = 0;
    return SetStatus(Status(Flat::GdipGetImageHeight(nativeImage, &height))) == Ok ? height : 0;
}

// Compares the identifier reported by the native image with the known ones in turn. One that is
// not in the table gives ifUndefined.
TGPImageFormat TGPImage::GetFormat()
{
    Flat::GUID format{};
    Flat::GdipGetImageRawFormat(nativeImage, &format);
    struct KnownFormat {
        const Flat::GUID& Guid;
        TGPImageFormat Format;
    };
    static const KnownFormat Known[] = {
        {Flat::ImageFormatMemoryBMP, ifMemoryBMP}, {Flat::ImageFormatBMP, ifBMP},   {Flat::ImageFormatEMF, ifEMF},
        {Flat::ImageFormatWMF, ifWMF},             {Flat::ImageFormatJPEG, ifJPEG}, {Flat::ImageFormatPNG, ifPNG},
        {Flat::ImageFormatGIF, ifGIF},             {Flat::ImageFormatTIFF, ifTIFF}, {Flat::ImageFormatEXIF, ifEXIF},
        {Flat::ImageFormatIcon, ifIcon},
    };
    for (const KnownFormat& known : Known)
        if (known.Guid == format)
            return known.Format;
    return ifUndefined;
}

int TGPImage::GetPixelFormat()
{
    Flat::PixelFormat format = 0;
    SetStatus(Status(Flat::GdipGetImagePixelFormat(nativeImage, &format)));
    return format;
}

int TGPImage::GetPixelDepth()
{
    // Bits 8 to 15 of the pixel format hold the bits per pixel. For 32-bit ARGB, 0x26200A shifted
    // right by 8 is 0x2620, and the mask leaves 0x20, which is 32.
    return (GetPixelFormat() >> 8) & 0xFF;
}

bool TGPImage::HasAlphaChannel()
{
    // 0x40000 is the alpha flag of a pixel format. 32-bit ARGB (0x26200A) has it, 24-bit RGB
    // (0x21808) does not.
    return (GetPixelFormat() & 0x40000) != 0;
}

bool TGPImage::HasPalette()
{
    // 0x10000 marks indexed formats, whose pixels are palette entries; 8-bit indexed, 0x30803, has
    // it set.
    return (GetPixelFormat() & 0x10000) != 0;
}

TGPImage* TGPImage::GetThumbnailImage(unsigned thumbWidth, unsigned thumbHeight, ImageAbort callback, void* callbackData)
{
    Flat::GpImage* thumbnail = nullptr;
    SetStatus(Status(Flat::GdipGetImageThumbnail(nativeImage, thumbWidth, thumbHeight, &thumbnail, callback, callbackData)));
    // The wrapper is returned whether or not the thumbnail was made, and the caller deletes it.
    // Its status is this image's lastResult, so an older unread error shows up there too.
    return new TGPImage(thumbnail, lastResult);
}

Status TGPImage::Save(const QString& filename, const TGUID& clsidEncoder, const EncoderParameters* encoderParams)
{
    // clsidEncoder decides the file format; the extension in filename is not looked at here.
    return SetStatus(Status(Flat::GdipSaveImageToFile(nativeImage, Utf16(filename), &clsidEncoder, encoderParams)));
}

Status TGPImage::Save(TStream* stream, const TGUID& clsidEncoder, const EncoderParameters* encoderParams)
{
    return SetStatus(Status(Flat::SaveImageToStream(nativeImage, stream, &clsidEncoder, encoderParams)));
}

Status TGPImage::SaveAdd(TGPImage* newImage, const EncoderParameters* encoderParams)
{
    // Needed because newImage is dereferenced below to reach its handle.
    if (!newImage)
        return SetStatus(InvalidParameter);
    return SetStatus(Status(Flat::GdipSaveAddImage(nativeImage, newImage->nativeImage, encoderParams)));
}

Status TGPImage::RotateFlip(RotateFlipType rotateFlipType)
{
    return SetStatus(Status(Flat::GdipImageRotateFlip(nativeImage, rotateFlipType)));
}

TGPBitmap::TGPBitmap(TStream* stream, bool) : TGPImage(NoImage{})
{
    // The NoImage base leaves the handle for this constructor to set. A local of the bitmap type
    // receives it, as the base member has the general image type.
    Flat::GpBitmap* bitmap = nullptr;
    lastResult = Status(Flat::CreateBitmapFromStream(stream, &bitmap));
    nativeImage = bitmap;
}

TGPBitmap::TGPBitmap(int width, int height, int format) : TGPImage(NoImage{})
{
    Flat::GpBitmap* bitmap = nullptr;
    // Stride 0 and a null pixel pointer make GDI+ allocate the pixels itself, so there is no
    // caller buffer that would have to outlive the bitmap.
    lastResult = Status(Flat::GdipCreateBitmapFromScan0(width, height, 0, format, nullptr, &bitmap));
    nativeImage = bitmap;
}

// Takes ownership of nativeBitmap; the base destructor disposes of it. The status is set to Ok
// without a look at the handle.
TGPBitmap::TGPBitmap(Flat::GpBitmap* nativeBitmap) : TGPImage(NoImage{})
{
    nativeImage = nativeBitmap;
    lastResult = Ok;
}

TGPBitmap* TGPBitmap::FromStream(TStream* stream, bool useEmbeddedColorManagement)
{
    // The object is returned even if the stream could not be decoded; the failure is in its
    // status. The caller deletes it.
    return new TGPBitmap(stream, useEmbeddedColorManagement);
}

Status TGPBitmap::GetPixel(int x, int y, ARGB& color)
{
    return SetStatus(Status(Flat::GdipBitmapGetPixel(static_cast<Flat::GpBitmap*>(nativeImage), x, y, &color)));
}

Status TGPBitmap::SetPixel(int x, int y, ARGB color)
{
    return SetStatus(Status(Flat::GdipBitmapSetPixel(static_cast<Flat::GpBitmap*>(nativeImage), x, y, color)));
}

Status TGPBitmap::GetHBITMAP(ARGB colorBackground, HBITMAP& hbmReturn)
{
    // A handle to a plain bitmap is made from the picture, with colorBackground standing behind
    // the transparent parts.
    return SetStatus(
        Status(Flat::CreateHBITMAPFromBitmap(static_cast<Flat::GpBitmap*>(nativeImage), &hbmReturn, colorBackground)));
}

// ---- TGPImageAttributes ---------------------------------------------------------------------

TGPImageAttributes::TGPImageAttributes()
{
    lastResult = Status(Flat::GdipCreateImageAttributes(&nativeImageAttr));
}

TGPImageAttributes::TGPImageAttributes(Flat::GpImageAttributes* imageAttr, Status status)
    : nativeImageAttr(imageAttr), lastResult(status)
{
}

TGPImageAttributes::~TGPImageAttributes()
{
    Flat::GdipDisposeImageAttributes(nativeImageAttr);
}

Status TGPImageAttributes::SetStatus(Status status)
{
    if (status != Ok)
        lastResult = status;
    return status;
}

TGPImageAttributes* TGPImageAttributes::Clone()
{
    Flat::GpImageAttributes* clone = nullptr;
    SetStatus(Status(Flat::GdipCloneImageAttributes(nativeImageAttr, &clone)));
    // Unlike TGPMatrix::Clone, this returns an object after a failure as well, holding the status
    // and whatever handle the call left. The caller deletes it.
    return new TGPImageAttributes(clone, lastResult);
}

Status TGPImageAttributes::SetToIdentity(ColorAdjustType type_)
{
    return SetStatus(Status(Flat::GdipSetImageAttributesToIdentity(nativeImageAttr, type_)));
}

Status TGPImageAttributes::Reset(ColorAdjustType type_)
{
    return SetStatus(Status(Flat::GdipResetImageAttributes(nativeImageAttr, type_)));
}

Status TGPImageAttributes::SetColorMatrix(const ColorMatrix& colorMatrix, ColorMatrixFlags mode, ColorAdjustType type_)
{
    // Each setting has one native call with an enable flag: the Set method passes true and its
    // data, the Clear method false and filler. type_ limits the setting to one category of
    // drawing, so clear it with the same type_ it was set with.
    return SetStatus(Status(
        Flat::GdipSetImageAttributesColorMatrix(nativeImageAttr, type_, ToBool(true), &colorMatrix, nullptr, mode)));
}

Status TGPImageAttributes::ClearColorMatrix(ColorAdjustType type_)
{
    return SetStatus(Status(Flat::GdipSetImageAttributesColorMatrix(nativeImageAttr, type_, ToBool(false), nullptr,
                                                                    nullptr, ColorMatrixFlagsDefault)));
}

Status TGPImageAttributes::SetColorMatrices(const ColorMatrix& colorMatrix, const ColorMatrix& grayMatrix,
                                            ColorMatrixFlags mode, ColorAdjustType type_)
{
    // The second matrix is for greys; mode says how the two share the work.
    return SetStatus(Status(Flat::GdipSetImageAttributesColorMatrix(nativeImageAttr, type_, ToBool(true), &colorMatrix,
                                                                    &grayMatrix, mode)));
}

Status TGPImageAttributes::ClearColorMatrices(ColorAdjustType type_)
{
    // Both matrices live in the one native setting, so switching it off removes the grey matrix as
    // well.
    return ClearColorMatrix(type_);
}

Status TGPImageAttributes::SetThreshold(float threshold, ColorAdjustType type_)
{
    // Cuts each colour component to nothing or full at the threshold, a fraction from 0 to 1. With
    // 0.5, a component of 200 becomes 255 and one of 100 becomes 0.
    return SetStatus(Status(Flat::GdipSetImageAttributesThreshold(nativeImageAttr, type_, ToBool(true), threshold)));
}

Status TGPImageAttributes::ClearThreshold(ColorAdjustType type_)
{
    return SetStatus(Status(Flat::GdipSetImageAttributesThreshold(nativeImageAttr, type_, ToBool(false), 0.0f)));
}

Status TGPImageAttributes::SetGamma(float gamma, ColorAdjustType type_)
{
    return SetStatus(Status(Flat::GdipSetImageAttributesGamma(nativeImageAttr, type_, ToBool(true), gamma)));
}

Status TGPImageAttributes::ClearGamma(ColorAdjustType type_)
{
    return SetStatus(Status(Flat::GdipSetImageAttributesGamma(nativeImageAttr, type_, ToBool(false), 0.0f)));
}

Status TGPImageAttributes::SetNoOp(ColorAdjustType type_)
{
    // Suspends the adjustments of this category without discarding them; ClearNoOp brings them
    // back.
    return SetStatus(Status(Flat::GdipSetImageAttributesNoOp(nativeImageAttr, type_, ToBool(true))));
}

Status TGPImageAttributes::ClearNoOp(ColorAdjustType type_)
{
    return SetStatus(Status(Flat::GdipSetImageAttributesNoOp(nativeImageAttr, type_, ToBool(false))));
}

Status TGPImageAttributes::SetColorKey(ARGB colorLow, ARGB colorHigh, ColorAdjustType type_)
{
    // Pixels whose components all lie between those of colorLow and colorHigh become transparent.
    // Pass the same colour twice to key out exactly one.
    return SetStatus(
        Status(Flat::GdipSetImageAttributesColorKeys(nativeImageAttr, type_, ToBool(true), colorLow, colorHigh)));
}

Status TGPImageAttributes::ClearColorKey(ColorAdjustType type_)
{
    return SetStatus(Status(Flat::GdipSetImageAttributesColorKeys(nativeImageAttr, type_, ToBool(false), 0, 0)));
}

Status TGPImageAttributes::SetOutputChannel(ColorChannelFlags channelFlags, ColorAdjustType type_)
{
    return SetStatus(
        Status(Flat::GdipSetImageAttributesOutputChannel(nativeImageAttr, type_, ToBool(true), channelFlags)));
}

Status TGPImageAttributes::ClearOutputChannel(ColorAdjustType type_)
{
    // The channel value is filler, as the setting is being switched off.
    return SetStatus(Status(
        Flat::GdipSetImageAttributesOutputChannel(nativeImageAttr, type_, ToBool(false), ColorChannelFlagsLast)));
}

Status TGPImageAttributes::SetOutputChannelColorProfile(const QString& colorProfileFilename, ColorAdjustType type_)
{
    return SetStatus(Status(Flat::GdipSetImageAttributesOutputChannelColorProfile(nativeImageAttr, type_, ToBool(true),
                                                                                  Utf16(colorProfileFilename))));
}

Status TGPImageAttributes::ClearOutputChannelColorProfile(ColorAdjustType type_)
{
    return SetStatus(Status(
        Flat::GdipSetImageAttributesOutputChannelColorProfile(nativeImageAttr, type_, ToBool(false), nullptr)));
}

Status TGPImageAttributes::SetRemapTable(unsigned mapSize, const ColorMap* map, ColorAdjustType type_)
{
    // map must hold mapSize pairs of old and new colour; a pixel matching an old colour is drawn
    // in its new one.
    return SetStatus(
        Status(Flat::GdipSetImageAttributesRemapTable(nativeImageAttr, type_, ToBool(true), mapSize, map)));
}

Status TGPImageAttributes::ClearRemapTable(ColorAdjustType type_)
{
    return SetStatus(Status(Flat::GdipSetImageAttributesRemapTable(nativeImageAttr, type_, ToBool(false), 0, nullptr)));
}

Status TGPImageAttributes::SetBrushRemapTable(unsigned mapSize, const ColorMap* map)
{
    // Fixes the category to brushes, so it must be undone by ClearBrushRemapTable or by
    // ClearRemapTable with the same category.
    return SetRemapTable(mapSize, map, ColorAdjustTypeBrush);
}

Status TGPImageAttributes::ClearBrushRemapTable()
{
    return ClearRemapTable(ColorAdjustTypeBrush);
}

Status TGPImageAttributes::SetWrapMode(WrapMode wrap, ARGB color, bool clamp)
{
    // Governs what is drawn where the destination reaches beyond the image; color serves the clamp
    // mode, in which the picture is not repeated.
    return SetStatus(Status(Flat::GdipSetImageAttributesWrapMode(nativeImageAttr, wrap, color, ToBool(clamp))));
}

Status TGPImageAttributes::GetAdjustedPalette(ColorPalette* colorPalette, ColorAdjustType colorAdjustType)
{
    // The palette is both input and output: its entries are replaced by their adjusted colours.
    return SetStatus(
        Status(Flat::GdipGetImageAttributesAdjustedPalette(nativeImageAttr, colorPalette, colorAdjustType)));
}

Status TGPImageAttributes::GetLastStatus()
{
    // Read and reset, as in TGPMatrix::GetLastStatus.
    const Status status = lastResult;
    lastResult = Ok;
    return status;
}

// ---- Unit routines --------------------------------------------------------------------------

TGPPoint MakeGPPoint(int X, int Y)
{
    return TGPPoint{X, Y};
}

TGPRectF MakeGPRectF(float X, float Y, float Width, float Height)
{
    return TGPRectF{X, Y, Width, Height};
}

ARGB PackARGB(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // Each byte is widened to ARGB before the shift; as a plain int, an alpha of 128 or more would
    // run into the sign bit. The bytes 255, 16, 32, 48 give 0xFF102030.
    return ARGB(a) << 24 | ARGB(r) << 16 | ARGB(g) << 8 | ARGB(b);
}

ARGB OpaqueARGB(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return PackARGB(255, r, g, b);
}

ARGB AlphaColorToARGB(std::uint8_t alpha, TColor color)
{
    // System colours are resolved to real ones first, since their raw value is an index and not a
    // mix of components.
    const auto rgb = std::uint32_t(ColorToRGB(color));
    // A TColor keeps red in its lowest byte and blue in its third, the reverse of ARGB, so the
    // bytes are taken out one by one. 0x00302010 with alpha 0x80 becomes 0x80102030.
    return PackARGB(alpha, std::uint8_t(rgb), std::uint8_t(rgb >> 8), std::uint8_t(rgb >> 16));
}

// ColorToRGB returns clNone unchanged, and its bytes would then be packed like an ordinary colour.
// Test for clNone before calling.
ARGB ColorToOpaqueARGB(TColor color)
{
    return AlphaColorToARGB(255, color);
}

std::uint8_t ARGBRed(ARGB color)
{
    // The cast keeps the low eight bits, so no mask is needed: 0xFF102030 shifted right by 16 is
    // 0xFF10, which leaves 0x10.
    return std::uint8_t(color >> 16);
}

std::uint8_t ARGBGreen(ARGB color)
{
    return std::uint8_t(color >> 8);
}

std::uint8_t ARGBBlue(ARGB color)
{
    return std::uint8_t(color);
}

// Process-wide and without a lock. Code that has already read the old value is not told of the
// change.
void SetGlobalScenicRibbon(bool value)
{
    ScenicRibbon = value;
}

bool GlobalScenicRibbon()
{
    return ScenicRibbon;
}

void SetGlobalIsWin8(bool value)
{
    IsWin8 = value;
}

bool GlobalIsWin8()
{
    return IsWin8;
}

void SetGlobalIsWin10(bool value)
{
    IsWin10 = value;
}

void SetGlobalTabGlass(bool value)
{
    TabGlass = value;
}

bool GlobalTabGlass()
{
    return TabGlass;
}

float GlobalScaleFactor()
{
    return ScaleFactor;
}

// The platform reports a Windows version of 6 or later, so no notification hook is called.
void StartGdiplusStatic()
{
    // A repeated call must not start a second session, as its token would overwrite the one needed
    // to close the first.
    if (GdiplusStarted)
        return;
    FillStartupInput();
    Flat::Startup(&GdiplusToken, &StartupInput, &StartupOutput);
    // Set whatever Startup returned, so a later call does not try again. Recovery from a failed
    // start lies with operator new, which restarts GDI+ when an allocation gives null.
    GdiplusStarted = true;
}

// Call it after the GDI+ objects are gone, because their destructors still pass native handles to
// the library. The token may be one that operator new stored on a restart.
void StopGdiplusStatic()
{
    if (!GdiplusStarted)
        return;
    if (GdiplusToken != 0)
        Flat::Shutdown(GdiplusToken);
    // Clearing the token keeps a later restart in operator new from closing this session a second
    // time, and the cleared flag lets StartGdiplusStatic run again.
    GdiplusToken = 0;
    GdiplusStarted = false;
}
