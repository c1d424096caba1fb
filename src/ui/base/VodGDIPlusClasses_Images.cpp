// Images, bitmaps and image attributes of the run-time binding.
#include "ui/base/VodGDIPlusClasses.h"

namespace VodGDIPlusClasses {

using namespace VodGDIPlusApi;

namespace {

// A reference, not a copy, so each method reads its entry point from the shared table at the
// moment of the call. Entries filled in after this file's statics are set up are therefore still
// seen here.
TGdiplusEntryPoints& Api = GdiplusEntryPoints;

// Reinterprets the string's own UTF-16 buffer without copying or converting it, which works
// because WCHAR is a 16-bit unit on Windows. The pointer is borrowed: it stays valid only while
// the QString is alive and unmodified, so use it within the call and never store it.
const WCHAR* Utf16(const QString& text)
{
    return reinterpret_cast<const WCHAR*>(text.utf16());
}

} // namespace

// ---- TGPImage -----------------------------------------------------------------------------------

TGPImage::TGPImage(const QString& filename, bool useEmbeddedColorManagement)
{
    // Assigned directly rather than through SetStatus because a new object has no earlier error to
    // preserve. The constructor does not report a failed load itself; callers find it through
    // GetLastStatus.
    lastResult = Call(useEmbeddedColorManagement ? Api.GdipLoadImageFromFileICM : Api.GdipLoadImageFromFile,
                      Utf16(filename), &nativeImage);
}

TGPImage::TGPImage(TStream* stream, bool useEmbeddedColorManagement)
{
    lastResult = Call(useEmbeddedColorManagement ? Api.GdipLoadImageFromStreamICM : Api.GdipLoadImageFromStream,
                      stream, &nativeImage);
}

// Wraps an existing native handle and takes ownership of it, since the destructor disposes of it.
// Clone and GetThumbnailImage use this to hand back a handle together with the status of its
// creation.
TGPImage::TGPImage(GpImage* image, Status status) : nativeImage(image), lastResult(status) {}

TGPImage::~TGPImage()
{
    // The status is dropped because no object remains to hold it. The handle is released here, so
    // it must not be shared by two wrappers.
    Call(Api.GdipDisposeImage, nativeImage);
}

TGPImage* TGPImage::FromFile(const QString& filename, bool useEmbeddedColorManagement)
{
    // The object is returned without looking at its status, so a non-null pointer does not prove
    // that the file was loaded. The caller owns the object and should ask it for GetLastStatus.
    return new TGPImage(filename, useEmbeddedColorManagement);
}

TGPImage* TGPImage::FromStream(TStream* stream, bool useEmbeddedColorManagement)
{
    return new TGPImage(stream, useEmbeddedColorManagement);
}

// Records failures only and passes the status through, so a method can record and return in one
// expression. A later success does not erase an earlier error: if GetWidth fails and GetHeight
// then succeeds, lastResult still holds the GetWidth failure until GetLastStatus is called.
Status TGPImage::SetStatus(Status status)
{
    if (status != Ok)
        lastResult = status;
    return status;
}

// Reading the status also resets it to Ok, so a second call in a row returns Ok. Store the value
// if it is needed more than once.
Status TGPImage::GetLastStatus()
{
    const Status status = lastResult;
    lastResult = Ok;
    return status;
}

TGPImage* TGPImage::Clone()
{
    GpImage* clone = nullptr;
    SetStatus(Call(Api.GdipCloneImage, nativeImage, &clone));
    // A wrapper is returned even when cloning fails, unlike the area overloads of
    // TGPBitmap::Clone, which return null. Check the status of the returned object, and delete it
    // when done.
    return new TGPImage(clone, lastResult);
}

Status TGPImage::Save(const QString& filename, const GUID& clsidEncoder, const EncoderParameters* encoderParams)
{
    // The encoder is passed by address because the flat API takes a CLSID pointer; encoderParams
    // is already a pointer and is forwarded unchanged.
    return SetStatus(Call(Api.GdipSaveImageToFile, nativeImage, Utf16(filename), &clsidEncoder, encoderParams));
}

Status TGPImage::Save(TStream* stream, const GUID& clsidEncoder, const EncoderParameters* encoderParams)
{
    return SetStatus(Call(Api.GdipSaveImageToStream, nativeImage, stream, &clsidEncoder, encoderParams));
}

// Continues a multi-frame save that an earlier Save on this same image started, adding the
// currently selected frame. Select the next frame before each call.
Status TGPImage::SaveAdd(const EncoderParameters* encoderParams)
{
    return SetStatus(Call(Api.GdipSaveAdd, nativeImage, encoderParams));
}

Status TGPImage::SaveAdd(TGPImage* newImage, const EncoderParameters* encoderParams)
{
    // The null test has to come first because the call below reads newImage->nativeImage. The
    // rejection goes through SetStatus, so it also shows up in GetLastStatus.
    if (!newImage)
        return SetStatus(InvalidParameter);
    return SetStatus(Call(Api.GdipSaveAddImage, nativeImage, newImage->nativeImage, encoderParams));
}

ImageType TGPImage::GetType()
{
    // The enum travels as a plain INT and is cast back on return. Starting from ImageTypeUnknown
    // gives a defined answer if the call fails without writing to it.
    INT type = ImageTypeUnknown;
    SetStatus(Call(Api.GdipGetImageType, nativeImage, &type));
    return ImageType(type);
}

Status TGPImage::GetPhysicalDimension(TGPSizeF& size)
{
    REAL width = 0, height = 0;
    const Status status = SetStatus(Call(Api.GdipGetImageDimension, nativeImage, &width, &height));
    // On failure both fields are forced to zero, so the caller never sees a stale or half-written
    // size. The test uses this call's own status, not lastResult, which may hold an older error.
    size.Width = status == Ok ? width : 0;
    size.Height = status == Ok ? height : 0;
    return status;
}

Status TGPImage::GetBounds(TGPRectF& srcRect, Unit_& srcUnit)
{
    // The unit is received in an INT and converted afterwards. It starts as UnitWorld so that
    // srcUnit gets a defined value even if the call writes nothing.
    INT unit = UnitWorld;
    const Status status = SetStatus(Call(Api.GdipGetImageBounds, nativeImage, &srcRect, &unit));
    srcUnit = Unit_(unit);
    return status;
}

UINT TGPImage::GetWidth()
{
    // The return value carries no error, so 0 is what a caller gets when the call fails without
    // writing a width. GetLastStatus tells the reason. The other getters that return a number
    // follow the same pattern.
    UINT width = 0;
    SetStatus(Call(Api.GdipGetImageWidth, nativeImage, &width));
    return width;
}

UINT TGPImage::GetHeight()
{
    UINT height = 0;
    SetStatus(Call(Api.GdipGetImageHeight, nativeImage, &height));
    return height;
}

REAL TGPImage::GetHorizontalResolution()
{
    REAL resolution = 0;
    SetStatus(Call(Api.GdipGetImageHorizontalResolution, nativeImage, &resolution));
    return resolution;
}

REAL TGPImage::GetVerticalResolution()
{
    REAL resolution = 0;
    SetStatus(Call(Api.GdipGetImageVerticalResolution, nativeImage, &resolution));
    return resolution;
}

UINT TGPImage::GetFlags()
{
    UINT flags = 0;
    SetStatus(Call(Api.GdipGetImageFlags, nativeImage, &flags));
    return flags;
}

Status TGPImage::GetRawFormat(GUID& format)
{
    return SetStatus(Call(Api.GdipGetImageRawFormat, nativeImage, &format));
}

INT TGPImage::GetPixelFormat()
{
    INT format = 0;
    SetStatus(Call(Api.GdipGetImagePixelFormat, nativeImage, &format));
    return format;
}

// Gives the byte count to allocate before GetPalette, not the number of colours. A palette of 256
// entries needs two 4-byte header fields plus 256 * 4 bytes, that is 8 + 1024 = 1032.
INT TGPImage::GetPaletteSize()
{
    INT size = 0;
    SetStatus(Call(Api.GdipGetImagePaletteSize, nativeImage, &size));
    return size;
}

// size is the capacity of the caller's buffer in bytes, normally the value obtained from
// GetPaletteSize.
Status TGPImage::GetPalette(ColorPalette* palette, INT size)
{
    return SetStatus(Call(Api.GdipGetImagePalette, nativeImage, palette, size));
}

Status TGPImage::SetPalette(const ColorPalette* palette)
{
    return SetStatus(Call(Api.GdipSetImagePalette, nativeImage, palette));
}

// The result is a separate image that the caller must delete. As with Clone, a wrapper comes back
// even on failure, so its status has to be checked.
TGPImage* TGPImage::GetThumbnailImage(UINT thumbWidth, UINT thumbHeight, ImageAbort callback, void* callbackData)
{
    GpImage* thumbnail = nullptr;
    SetStatus(Call(Api.GdipGetImageThumbnail, nativeImage, thumbWidth, thumbHeight, &thumbnail, callback, callbackData));
    return new TGPImage(thumbnail, lastResult);
}

UINT TGPImage::GetFrameDimensionsCount()
{
    UINT count = 0;
    SetStatus(Call(Api.GdipImageGetFrameDimensionsCount, nativeImage, &count));
    return count;
}

// dimensionIDs must have room for count GUIDs; take count from GetFrameDimensionsCount. The GUIDs
// obtained here are the ones to pass to GetFrameCount and SelectActiveFrame.
Status TGPImage::GetFrameDimensionsList(GUID* dimensionIDs, UINT count)
{
    return SetStatus(Call(Api.GdipImageGetFrameDimensionsList, nativeImage, dimensionIDs, count));
}

UINT TGPImage::GetFrameCount(const GUID& dimensionID)
{
    UINT count = 0;
    SetStatus(Call(Api.GdipImageGetFrameCount, nativeImage, &dimensionID, &count));
    return count;
}

// frameIndex starts at 0, so if GetFrameCount returns 3 for this dimension, the valid indexes are
// 0, 1 and 2. The selection changes the image's state and affects later drawing and saving.
Status TGPImage::SelectActiveFrame(const GUID& dimensionID, UINT frameIndex)
{
    return SetStatus(Call(Api.GdipImageSelectActiveFrame, nativeImage, &dimensionID, frameIndex));
}

Status TGPImage::RotateFlip(RotateFlipType rotateFlipType)
{
    return SetStatus(Call(Api.GdipImageRotateFlip, nativeImage, rotateFlipType));
}

UINT TGPImage::GetPropertyCount()
{
    UINT count = 0;
    SetStatus(Call(Api.GdipGetPropertyCount, nativeImage, &count));
    return count;
}

// list must hold numOfProperty entries, the number reported by GetPropertyCount.
Status TGPImage::GetPropertyIdList(UINT numOfProperty, PROPID* list)
{
    return SetStatus(Call(Api.GdipGetPropertyIdList, nativeImage, numOfProperty, list));
}

// The size covers the PropertyItem header and the value data behind it, so it can exceed
// sizeof(PropertyItem). Allocate this many bytes and pass the same number to GetPropertyItem as
// propSize.
UINT TGPImage::GetPropertyItemSize(PROPID propId)
{
    UINT size = 0;
    SetStatus(Call(Api.GdipGetPropertyItemSize, nativeImage, propId, &size));
    return size;
}

Status TGPImage::GetPropertyItem(PROPID propId, UINT propSize, PropertyItem* buffer)
{
    return SetStatus(Call(Api.GdipGetPropertyItem, nativeImage, propId, propSize, buffer));
}

Status TGPImage::GetPropertySize(UINT& totalBufferSize, UINT& numProperties)
{
    // Both outputs are cleared first, so a call that fails without writing reports no properties
    // rather than the caller's old values.
    totalBufferSize = 0;
    numProperties = 0;
    return SetStatus(Call(Api.GdipGetPropertySize, nativeImage, &totalBufferSize, &numProperties));
}

// Both numbers must come from GetPropertySize on the same image, with no property changes in
// between. The value pointers inside the items point into this same buffer, so free it only after
// the last item has been used.
Status TGPImage::GetAllPropertyItems(UINT totalBufferSize, UINT numProperties, PropertyItem* allItems)
{
    return SetStatus(Call(Api.GdipGetAllPropertyItems, nativeImage, totalBufferSize, numProperties, allItems));
}

Status TGPImage::RemovePropertyItem(PROPID propId)
{
    return SetStatus(Call(Api.GdipRemovePropertyItem, nativeImage, propId));
}

Status TGPImage::SetPropertyItem(const PropertyItem* item)
{
    return SetStatus(Call(Api.GdipSetPropertyItem, nativeImage, item));
}

// Returns the byte count to allocate for GetEncoderParameterList, which must be called with the
// same encoder.
UINT TGPImage::GetEncoderParameterListSize(const GUID& clsidEncoder)
{
    UINT size = 0;
    SetStatus(Call(Api.GdipGetEncoderParameterListSize, nativeImage, &clsidEncoder, &size));
    return size;
}

Status TGPImage::GetEncoderParameterList(const GUID& clsidEncoder, UINT size, EncoderParameters* buffer)
{
    return SetStatus(Call(Api.GdipGetEncoderParameterList, nativeImage, &clsidEncoder, size, buffer));
}

// ---- TGPBitmap ----------------------------------------------------------------------------------

namespace {

// Runs a bitmap-creating call into a GpBitmap* and hands the result to the image handle.
template <class Entry, class... Args>
Status CreateBitmap(GpImage*& handle, Entry entry, Args&&... args)
{
    // A local of the exact type is needed because a GpBitmap** does not convert to a GpImage**,
    // although a GpBitmap* converts to a GpImage*. The output pointer is appended last, so this
    // helper fits only entry points whose result is their final parameter.
    GpBitmap* bitmap = nullptr;
    const Status status = Call(entry, std::forward<Args>(args)..., &bitmap);
    handle = bitmap;
    return status;
}

} // namespace

TGPBitmap::TGPBitmap(const QString& filename, bool useEmbeddedColorManagement)
{
    lastResult = CreateBitmap(nativeImage,
                              useEmbeddedColorManagement ? Api.GdipCreateBitmapFromFileICM : Api.GdipCreateBitmapFromFile,
                              Utf16(filename));
}

TGPBitmap::TGPBitmap(TStream* stream, bool useEmbeddedColorManagement)
{
    lastResult = CreateBitmap(
        nativeImage, useEmbeddedColorManagement ? Api.GdipCreateBitmapFromStreamICM : Api.GdipCreateBitmapFromStream,
        stream);
}

// GDI+ works directly on the caller's scan0 memory, which must outlive the bitmap and is not freed
// by it. stride is the byte distance between rows and must be a multiple of 4: 5 pixels of 3 bytes
// take 15 bytes, so the stride is 16.
TGPBitmap::TGPBitmap(INT width, INT height, INT stride, INT format, BYTE* scan0)
{
    lastResult = CreateBitmap(nativeImage, Api.GdipCreateBitmapFromScan0, width, height, stride, format, scan0);
}

TGPBitmap::TGPBitmap(INT width, INT height, INT format)
{
    // With a null scan0, GDI+ allocates the pixel memory itself, so the stride of 0 carries no
    // information.
    lastResult = CreateBitmap(nativeImage, Api.GdipCreateBitmapFromScan0, width, height, 0, format, nullptr);
}

TGPBitmap::TGPBitmap(INT width, INT height, TGPGraphics* target)
{
    // The graphics object supplies the resolution for the new bitmap; its contents are not copied.
    lastResult = CreateBitmap(nativeImage, Api.GdipCreateBitmapFromGraphics, width, height, NativeOf(target));
}

TGPBitmap::TGPBitmap(const BITMAPINFO* gdiBitmapInfo, const void* gdiBitmapData)
{
    lastResult = CreateBitmap(nativeImage, Api.GdipCreateBitmapFromGdiDib, gdiBitmapInfo, gdiBitmapData);
}

// The bitmap gets its own pixels; hbm and hpal remain the caller's to delete.
TGPBitmap::TGPBitmap(HBITMAP hbm, void* hpal)
{
    lastResult = CreateBitmap(nativeImage, Api.GdipCreateBitmapFromHBITMAP, hbm, hpal);
}

TGPBitmap::TGPBitmap(HICON hicon)
{
    lastResult = CreateBitmap(nativeImage, Api.GdipCreateBitmapFromHICON, hicon);
}

TGPBitmap::TGPBitmap(void* hInstance, const QString& bitmapName)
{
    lastResult = CreateBitmap(nativeImage, Api.GdipCreateBitmapFromResource, hInstance, Utf16(bitmapName));
}

// Takes ownership of a handle that was created successfully. No status parameter is needed because
// both area Clone overloads return before reaching this constructor when they see an error.
TGPBitmap::TGPBitmap(GpBitmap* bitmap)
{
    nativeImage = bitmap;
}

TGPBitmap* TGPBitmap::FromFile(const QString& filename, bool useEmbeddedColorManagement)
{
    return new TGPBitmap(filename, useEmbeddedColorManagement);
}

TGPBitmap* TGPBitmap::FromStream(TStream* stream, bool useEmbeddedColorManagement)
{
    return new TGPBitmap(stream, useEmbeddedColorManagement);
}

TGPBitmap* TGPBitmap::FromBITMAPINFO(const BITMAPINFO* gdiBitmapInfo, const void* gdiBitmapData)
{
    return new TGPBitmap(gdiBitmapInfo, gdiBitmapData);
}

TGPBitmap* TGPBitmap::FromHBITMAP(HBITMAP hbm, void* hpal)
{
    return new TGPBitmap(hbm, hpal);
}

TGPBitmap* TGPBitmap::FromHICON(HICON hicon)
{
    return new TGPBitmap(hicon);
}

TGPBitmap* TGPBitmap::FromResource(void* hInstance, const QString& bitmapName)
{
    return new TGPBitmap(hInstance, bitmapName);
}

// The integer fields of TGPRect select the INT overload, while the TGPRectF version below reaches
// the REAL one in the same way.
TGPBitmap* TGPBitmap::Clone(const TGPRect& rect, INT format)
{
    return Clone(rect.X, rect.Y, rect.Width, rect.Height, format);
}

TGPBitmap* TGPBitmap::Clone(INT x, INT y, INT width, INT height, INT format)
{
    GpBitmap* clone = nullptr;
    // Assigned directly instead of through SetStatus, so the test below sees the outcome of this
    // call alone. It also replaces any earlier error not yet read, even with Ok.
    lastResult = Call(Api.GdipCloneBitmapAreaI, x, y, width, height, format, Native(), &clone);
    if (lastResult != Ok)
        return nullptr;
    return new TGPBitmap(clone);
}

TGPBitmap* TGPBitmap::Clone(const TGPRectF& rect, INT format)
{
    return Clone(rect.X, rect.Y, rect.Width, rect.Height, format);
}

TGPBitmap* TGPBitmap::Clone(REAL x, REAL y, REAL width, REAL height, INT format)
{
    GpBitmap* clone = nullptr;
    SetStatus(Call(Api.GdipCloneBitmapArea, x, y, width, height, format, Native(), &clone));
    // lastResult can still hold an earlier error, because SetStatus does not clear it on success.
    // This branch can therefore run with a valid clone in hand, which is disposed of here so that
    // it does not leak.
    if (lastResult != Ok) {
        if (clone)
            Call(Api.GdipDisposeImage, static_cast<GpImage*>(clone));
        return nullptr;
    }
    return new TGPBitmap(clone);
}

// Fills lockedBitmapData with the address and stride of the requested area. Pair each successful
// lock with UnlockBits on the same structure; for a write lock, that is when changes made in a
// temporary buffer reach the bitmap.
Status TGPBitmap::LockBits(const TGPRect& rect, UINT flags, INT format, BitmapData& lockedBitmapData)
{
    const TGPRect area = rect;
    return SetStatus(Call(Api.GdipBitmapLockBits, Native(), &area, flags, format, &lockedBitmapData));
}

Status TGPBitmap::UnlockBits(BitmapData& lockedBitmapData)
{
    return SetStatus(Call(Api.GdipBitmapUnlockBits, Native(), &lockedBitmapData));
}

Status TGPBitmap::GetPixel(INT x, INT y, ARGB& color)
{
    // Presets transparent black, so a failing call that writes nothing leaves a defined colour.
    // Since 0 is also a legitimate pixel value, only the status tells the two cases apart.
    color = 0;
    return SetStatus(Call(Api.GdipBitmapGetPixel, Native(), x, y, &color));
}

Status TGPBitmap::SetPixel(INT x, INT y, ARGB color)
{
    return SetStatus(Call(Api.GdipBitmapSetPixel, Native(), x, y, color));
}

Status TGPBitmap::SetResolution(REAL xdpi, REAL ydpi)
{
    return SetStatus(Call(Api.GdipBitmapSetResolution, Native(), xdpi, ydpi));
}

// Creates a new GDI bitmap that the caller must release with DeleteObject; it does not depend on
// this object's lifetime. Note that the native call takes the output handle before the background
// colour.
Status TGPBitmap::GetHBITMAP(ARGB colorBackground, HBITMAP& hbmReturn)
{
    return SetStatus(Call(Api.GdipCreateHBITMAPFromBitmap, Native(), &hbmReturn, colorBackground));
}

// The icon is a new object owned by the caller, who releases it with DestroyIcon.
Status TGPBitmap::GetHICON(HICON& hicon)
{
    return SetStatus(Call(Api.GdipCreateHICONFromBitmap, Native(), &hicon));
}

// ---- TGPImageAttributes -------------------------------------------------------------------------

TGPImageAttributes::TGPImageAttributes()
{
    lastResult = Call(Api.GdipCreateImageAttributes, &nativeImageAttr);
}

// Adopts a handle made by Clone together with the status of that call; the destructor later
// disposes of the handle.
TGPImageAttributes::TGPImageAttributes(GpImageAttributes* imageAttr, Status status)
    : nativeImageAttr(imageAttr), lastResult(status)
{
}

TGPImageAttributes::~TGPImageAttributes()
{
    Call(Api.GdipDisposeImageAttributes, nativeImageAttr);
}

// Keeps the most recent failure until it is read, the same rule as TGPImage::SetStatus but with a
// separate lastResult for each attributes object.
Status TGPImageAttributes::SetStatus(Status status)
{
    if (status != Ok)
        lastResult = status;
    return status;
}

Status TGPImageAttributes::GetLastStatus()
{
    const Status status = lastResult;
    lastResult = Ok;
    return status;
}

TGPImageAttributes* TGPImageAttributes::Clone()
{
    GpImageAttributes* clone = nullptr;
    SetStatus(Call(Api.GdipCloneImageAttributes, nativeImageAttr, &clone));
    // Returns a wrapper in every case, so the caller checks the status of the copy rather than
    // testing for null.
    return new TGPImageAttributes(clone, lastResult);
}

Status TGPImageAttributes::SetToIdentity(ColorAdjustType type)
{
    return SetStatus(Call(Api.GdipSetImageAttributesToIdentity, nativeImageAttr, type));
}

Status TGPImageAttributes::Reset(ColorAdjustType type)
{
    return SetStatus(Call(Api.GdipResetImageAttributes, nativeImageAttr, type));
}

// The setters here share one native entry point with their Clear counterpart and differ in the
// enable flag, BOOL(1) or BOOL(0). The null argument is the gray matrix, so gray shades are
// adjusted by the same matrix as other colours.
Status TGPImageAttributes::SetColorMatrix(const ColorMatrix& colorMatrix, ColorMatrixFlags mode, ColorAdjustType type)
{
    return SetStatus(
        Call(Api.GdipSetImageAttributesColorMatrix, nativeImageAttr, type, BOOL(1), &colorMatrix, nullptr, mode));
}

Status TGPImageAttributes::ClearColorMatrix(ColorAdjustType type)
{
    // With the enable flag at 0 the matrices are not used, so null pointers and default flags
    // merely fill the parameter list.
    return SetStatus(Call(Api.GdipSetImageAttributesColorMatrix, nativeImageAttr, type, BOOL(0), nullptr, nullptr,
                          ColorMatrixFlagsDefault));
}

Status TGPImageAttributes::SetColorMatrices(const ColorMatrix& colorMatrix, const ColorMatrix& grayMatrix,
                                            ColorMatrixFlags mode, ColorAdjustType type)
{
    return SetStatus(
        Call(Api.GdipSetImageAttributesColorMatrix, nativeImageAttr, type, BOOL(1), &colorMatrix, &grayMatrix, mode));
}

Status TGPImageAttributes::ClearColorMatrices(ColorAdjustType type)
{
    // One native setting holds both the colour and the gray matrix, so switching it off once
    // clears what either setter installed.
    return ClearColorMatrix(type);
}

// The threshold is a fraction of full channel intensity from 0 to 1. At 0.5 the cut lies near
// 127.5, so a channel value of 100 becomes 0 and 200 becomes 255.
Status TGPImageAttributes::SetThreshold(REAL threshold, ColorAdjustType type)
{
    return SetStatus(Call(Api.GdipSetImageAttributesThreshold, nativeImageAttr, type, BOOL(1), threshold));
}

Status TGPImageAttributes::ClearThreshold(ColorAdjustType type)
{
    return SetStatus(Call(Api.GdipSetImageAttributesThreshold, nativeImageAttr, type, BOOL(0), REAL(0)));
}

Status TGPImageAttributes::SetGamma(REAL gamma, ColorAdjustType type)
{
    return SetStatus(Call(Api.GdipSetImageAttributesGamma, nativeImageAttr, type, BOOL(1), gamma));
}

Status TGPImageAttributes::ClearGamma(ColorAdjustType type)
{
    return SetStatus(Call(Api.GdipSetImageAttributesGamma, nativeImageAttr, type, BOOL(0), REAL(0)));
}

// Suspends colour adjustment for this category without discarding its settings; ClearNoOp makes
// them effective again.
Status TGPImageAttributes::SetNoOp(ColorAdjustType type)
{
    return SetStatus(Call(Api.GdipSetImageAttributesNoOp, nativeImageAttr, type, BOOL(1)));
}

Status TGPImageAttributes::ClearNoOp(ColorAdjustType type)
{
    return SetStatus(Call(Api.GdipSetImageAttributesNoOp, nativeImageAttr, type, BOOL(0)));
}

// A colour becomes transparent when each of its components lies between those of colorLow and
// colorHigh, so every low component must not exceed its high one. For red limits of 0x10 and 0x20,
// a red of 0x18 matches and 0x30 does not.
Status TGPImageAttributes::SetColorKey(ARGB colorLow, ARGB colorHigh, ColorAdjustType type)
{
    return SetStatus(Call(Api.GdipSetImageAttributesColorKeys, nativeImageAttr, type, BOOL(1), colorLow, colorHigh));
}

Status TGPImageAttributes::ClearColorKey(ColorAdjustType type)
{
    return SetStatus(Call(Api.GdipSetImageAttributesColorKeys, nativeImageAttr, type, BOOL(0), ARGB(0), ARGB(0)));
}

Status TGPImageAttributes::SetOutputChannel(ColorChannelFlags channelFlags, ColorAdjustType type)
{
    return SetStatus(Call(Api.GdipSetImageAttributesOutputChannel, nativeImageAttr, type, BOOL(1), channelFlags));
}

Status TGPImageAttributes::ClearOutputChannel(ColorAdjustType type)
{
    // ColorChannelFlagsLast is only a filler here, since the enable flag of 0 turns the setting
    // off.
    return SetStatus(
        Call(Api.GdipSetImageAttributesOutputChannel, nativeImageAttr, type, BOOL(0), ColorChannelFlagsLast));
}

Status TGPImageAttributes::SetOutputChannelColorProfile(const QString& colorProfileFilename, ColorAdjustType type)
{
    return SetStatus(Call(Api.GdipSetImageAttributesOutputChannelColorProfile, nativeImageAttr, type, BOOL(1),
                          Utf16(colorProfileFilename)));
}

Status TGPImageAttributes::ClearOutputChannelColorProfile(ColorAdjustType type)
{
    // The cast gives the null argument the profile name's pointer type, as Call receives its
    // arguments generically.
    return SetStatus(Call(Api.GdipSetImageAttributesOutputChannelColorProfile, nativeImageAttr, type, BOOL(0),
                          static_cast<const WCHAR*>(nullptr)));
}

// mapSize counts ColorMap entries, not bytes: a table replacing two colours is passed with mapSize
// 2.
Status TGPImageAttributes::SetRemapTable(UINT mapSize, const ColorMap* map, ColorAdjustType type)
{
    return SetStatus(Call(Api.GdipSetImageAttributesRemapTable, nativeImageAttr, type, BOOL(1), mapSize, map));
}

Status TGPImageAttributes::ClearRemapTable(ColorAdjustType type)
{
    return SetStatus(Call(Api.GdipSetImageAttributesRemapTable, nativeImageAttr, type, BOOL(0), UINT(0),
                          static_cast<const ColorMap*>(nullptr)));
}

// Fixes the category to brushes, so it changes the same setting as SetRemapTable with
// ColorAdjustTypeBrush, and either Clear variant for that category removes it.
Status TGPImageAttributes::SetBrushRemapTable(UINT mapSize, const ColorMap* map)
{
    return SetRemapTable(mapSize, map, ColorAdjustTypeBrush);
}

Status TGPImageAttributes::ClearBrushRemapTable()
{
    return ClearRemapTable(ColorAdjustTypeBrush);
}

// Applies to the whole object, as there is no ColorAdjustType here. color matters for
// WrapModeClamp, where it fills the area outside the image.
Status TGPImageAttributes::SetWrapMode(WrapMode wrap, ARGB color, bool clamp)
{
    return SetStatus(Call(Api.GdipSetImageAttributesWrapMode, nativeImageAttr, wrap, color, BOOL(clamp ? 1 : 0)));
}

// colorPalette is both input and output: the caller fills in the colours, and they are overwritten
// with the adjusted ones. Keep a copy if the originals are still needed.
Status TGPImageAttributes::GetAdjustedPalette(ColorPalette* colorPalette, ColorAdjustType colorAdjustType)
{
    return SetStatus(Call(Api.GdipGetImageAttributesAdjustedPalette, nativeImageAttr, colorPalette, colorAdjustType));
}

} // namespace VodGDIPlusClasses
