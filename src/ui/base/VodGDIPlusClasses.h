#pragma once
// VodGDIPlusClasses: the object classes of the run-time GDI+ binding (VodGDIPlusApi), its
// GDI+ session and its five cached generic objects. The vector drawing layer's GDI+ context
// draws through them. They share nothing with the static layer's classes of the same names
// (VodGDIP): no object or handle passes between the two.
//
// Status model (every class):
//  - A constructor that creates a native object records its call's status as the last status
//    (Ok included); a failed creation leaves a null handle. No constructor raises.
//  - Every later call passes its status through the status rule: a failure is stored, Ok
//    leaves the stored value alone; an operation without another result returns its own
//    call's status. So a failure stays recorded until GetLastStatus reads it.
//  - GetLastStatus returns the stored status and resets it to Ok (TGPFont and
//    TGPFontCollection keep it; TGPFontCollection stores every status, Ok included).
//  - A getter returns its default (0, False, or the one documented) when its call fails.
//  - While the library is not loaded every call answers GdiplusNotInitialized without
//    reaching GDI+.
// Deviations from these rules are documented at the operation.
//
// Ownership: an object owns its native handle and deletes it when destroyed (the font
// collection owns none). Objects passed as arguments are borrowed; where an argument may be
// left out (nullptr), it is passed to GDI+ as a null handle. Objects returned by Clone, the
// getters of objects and the From* operations belong to the caller. The cached generic
// families and string formats belong to the module.
//
// Text is UTF-16 (QString); lengths count UTF-16 code units, -1 meaning up to the end.
// Streams are TStream (read from or written at its position, held for the call only).
//
// Thread-safety: UI thread only; the cached generic objects are made without a guard.
#include "ui/base/VodGDIPlusApi.h"

#include <array>

class TStream;

namespace VodGDIPlusClasses {

// The binding's vocabulary, reachable as VodGDIPlusClasses:: too. The names this header uses are
// declared here one by one, so that it also compiles beside the static layer's global names.
using namespace VodGDIPlusApi;
using VodGDIPlusApi::ARGB;
using VodGDIPlusApi::BITMAPINFO;
using VodGDIPlusApi::BYTE;
using VodGDIPlusApi::BitmapData;
using VodGDIPlusApi::BrushType;
using VodGDIPlusApi::ColorAdjustType;
using VodGDIPlusApi::ColorAdjustTypeDefault;
using VodGDIPlusApi::ColorChannelFlags;
using VodGDIPlusApi::ColorMap;
using VodGDIPlusApi::ColorMatrix;
using VodGDIPlusApi::ColorMatrixFlags;
using VodGDIPlusApi::ColorMatrixFlagsDefault;
using VodGDIPlusApi::ColorPalette;
using VodGDIPlusApi::CombineMode;
using VodGDIPlusApi::CombineModeReplace;
using VodGDIPlusApi::CompositingMode;
using VodGDIPlusApi::CoordinateSpace;
using VodGDIPlusApi::DashStyle;
using VodGDIPlusApi::EncoderParameters;
using VodGDIPlusApi::FillMode;
using VodGDIPlusApi::FillModeAlternate;
using VodGDIPlusApi::FlushIntention;
using VodGDIPlusApi::FlushIntentionFlush;
using VodGDIPlusApi::FontStyleRegular;
using VodGDIPlusApi::GUID;
using VodGDIPlusApi::GpBitmap;
using VodGDIPlusApi::GpBrush;
using VodGDIPlusApi::GpCachedBitmap;
using VodGDIPlusApi::GpCustomLineCap;
using VodGDIPlusApi::GpFont;
using VodGDIPlusApi::GpFontCollection;
using VodGDIPlusApi::GpFontFamily;
using VodGDIPlusApi::GpGraphics;
using VodGDIPlusApi::GpImage;
using VodGDIPlusApi::GpImageAttributes;
using VodGDIPlusApi::GpLineGradient;
using VodGDIPlusApi::GpMatrix;
using VodGDIPlusApi::GpPath;
using VodGDIPlusApi::GpPen;
using VodGDIPlusApi::GpRegion;
using VodGDIPlusApi::GpStringFormat;
using VodGDIPlusApi::HatchStyle;
using VodGDIPlusApi::HotkeyPrefix;
using VodGDIPlusApi::INT;
using VodGDIPlusApi::ImageAbort;
using VodGDIPlusApi::ImageType;
using VodGDIPlusApi::InvalidParameter;
using VodGDIPlusApi::LANGID;
using VodGDIPlusApi::LANG_NEUTRAL;
using VodGDIPlusApi::LineJoin;
using VodGDIPlusApi::LinearGradientMode;
using VodGDIPlusApi::MatrixOrder;
using VodGDIPlusApi::MatrixOrderPrepend;
using VodGDIPlusApi::NotImplemented;
using VodGDIPlusApi::Ok;
using VodGDIPlusApi::PROPID;
using VodGDIPlusApi::PenAlignment;
using VodGDIPlusApi::PixelFormat32bppARGB;
using VodGDIPlusApi::PropertyItem;
using VodGDIPlusApi::REAL;
using VodGDIPlusApi::RotateFlipType;
using VodGDIPlusApi::Status;
using VodGDIPlusApi::StringAlignment;
using VodGDIPlusApi::StringDigitSubstitute;
using VodGDIPlusApi::StringTrimming;
using VodGDIPlusApi::TCharacterRange;
using VodGDIPlusApi::TGPPoint;
using VodGDIPlusApi::TGPPointF;
using VodGDIPlusApi::TGPRect;
using VodGDIPlusApi::TGPRectF;
using VodGDIPlusApi::TGPSizeF;
using VodGDIPlusApi::TGdiplusBase;
using VodGDIPlusApi::TPathData;
using VodGDIPlusApi::TextRenderingHint;
using VodGDIPlusApi::UINT;
using VodGDIPlusApi::ULONG_PTR;
using VodGDIPlusApi::UnitPoint;
using VodGDIPlusApi::Unit_;
using VodGDIPlusApi::WarpMode;
using VodGDIPlusApi::WarpModePerspective;
using VodGDIPlusApi::WrapMode;
using VodGDIPlusApi::WrapModeTile;
using VodGDIPlusApi::WrongState;

using TMatrixArray = std::array<REAL, 6>; // m11, m12, m21, m22, dx, dy

class TGPGraphics;
class TGPPen;
class TGPBrush;
class TGPMatrix;
class TGPRegion;
class TGPGraphicsPath;
class TGPImage;
class TGPBitmap;
class TGPImageAttributes;
class TGPFontFamily;
class TGPFont;
class TGPFontCollection;
class TGPStringFormat;
class TGPCachedBitmap;
class TGPCustomLineCap;

// The binding's GDI+ session: start-up with its own token (version 1, background thread not
// suppressed) and shut-down of that token; both do nothing while the library is not loaded.
void StartGdiplusSession();
void StopGdiplusSession();
// The module's finalisation: frees the cached generic families and string formats that were
// made, then stops the session.
void FinalizeGdiplusClasses();

// ---- Matrix ------------------------------------------------------------------------------

class TGPMatrix : public TGdiplusBase {
public:
    TGPMatrix();
    TGPMatrix(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy);
    // Maps the rectangle onto the parallelogram of dstplg's three points.
    TGPMatrix(const TGPRectF& rect, const TGPPointF* dstplg);
    TGPMatrix(const TGPRect& rect, const TGPPoint* dstplg);
    // Adopts a native matrix (last status Ok).
    explicit TGPMatrix(GpMatrix* nativeMatrix);
    ~TGPMatrix();
    TGPMatrix(const TGPMatrix&) = delete;
    TGPMatrix& operator=(const TGPMatrix&) = delete;

    // nullptr when the last status is not Ok after the call (an unread failure included).
    TGPMatrix* Clone();
    Status GetElements(TMatrixArray& m);
    Status SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy);
    REAL OffsetX();
    REAL OffsetY();
    Status Reset();
    Status Multiply(TGPMatrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    Status Translate(REAL offsetX, REAL offsetY, MatrixOrder order = MatrixOrderPrepend);
    Status Scale(REAL scaleX, REAL scaleY, MatrixOrder order = MatrixOrderPrepend);
    Status Rotate(REAL angle, MatrixOrder order = MatrixOrderPrepend);
    Status RotateAt(REAL angle, const TGPPointF& center, MatrixOrder order = MatrixOrderPrepend);
    Status Shear(REAL shearX, REAL shearY, MatrixOrder order = MatrixOrderPrepend);
    Status Invert();
    Status TransformPoints(TGPPointF* pts, INT count = 1);
    Status TransformPoints(TGPPoint* pts, INT count = 1);
    Status TransformVectors(TGPPointF* pts, INT count = 1);
    Status TransformVectors(TGPPoint* pts, INT count = 1);
    bool IsInvertible();
    bool IsIdentity();
    bool IsEqual(TGPMatrix* matrix);
    Status GetLastStatus();

    GpMatrix* nativeMatrix = nullptr;
    Status lastResult = Ok;

private:
    Status SetStatus(Status status);
};

// ---- Region ------------------------------------------------------------------------------

class TGPRegion : public TGdiplusBase {
public:
    TGPRegion(); // the infinite region
    explicit TGPRegion(const TGPRectF& rect);
    explicit TGPRegion(const TGPRect& rect);
    explicit TGPRegion(TGPGraphicsPath* path);
    TGPRegion(const BYTE* regionData, INT size);
    explicit TGPRegion(HRGN hRgn);
    // Adopts a native region (last status Ok).
    explicit TGPRegion(GpRegion* nativeRegion);
    ~TGPRegion();
    TGPRegion(const TGPRegion&) = delete;
    TGPRegion& operator=(const TGPRegion&) = delete;

    // nullptr when the call fails.
    static TGPRegion* FromHRGN(HRGN hRgn);
    // Always a new region (a null handle when the clone failed).
    TGPRegion* Clone();
    Status MakeInfinite();
    Status MakeEmpty();
    UINT GetDataSize();
    Status GetData(BYTE* buffer, UINT bufferSize, UINT* sizeFilled = nullptr);
    Status Intersect(const TGPRect& rect);
    Status Intersect(const TGPRectF& rect);
    Status Intersect(TGPGraphicsPath* path);
    Status Intersect(TGPRegion* region);
    Status Union(const TGPRect& rect);
    Status Union(const TGPRectF& rect);
    Status Union(TGPGraphicsPath* path);
    Status Union(TGPRegion* region);
    Status Xor_(const TGPRect& rect);
    Status Xor_(const TGPRectF& rect);
    Status Xor_(TGPGraphicsPath* path);
    Status Xor_(TGPRegion* region);
    Status Exclude(const TGPRect& rect);
    Status Exclude(const TGPRectF& rect);
    Status Exclude(TGPGraphicsPath* path);
    Status Exclude(TGPRegion* region);
    Status Complement(const TGPRect& rect);
    Status Complement(const TGPRectF& rect);
    Status Complement(TGPGraphicsPath* path);
    Status Complement(TGPRegion* region);
    Status Translate(REAL dx, REAL dy);
    Status Translate(INT dx, INT dy);
    Status Transform(TGPMatrix* matrix);
    Status GetBounds(TGPRect& rect, TGPGraphics* g);
    Status GetBounds(TGPRectF& rect, TGPGraphics* g);
    // A new GDI region the caller deletes; nullptr when the call fails.
    HRGN GetHRGN(TGPGraphics* g);
    bool IsEmpty(TGPGraphics* g);
    bool IsInfinite(TGPGraphics* g);
    bool IsVisible(INT x, INT y, TGPGraphics* g = nullptr);
    bool IsVisible(const TGPPoint& point, TGPGraphics* g = nullptr);
    bool IsVisible(REAL x, REAL y, TGPGraphics* g = nullptr);
    bool IsVisible(const TGPPointF& point, TGPGraphics* g = nullptr);
    bool IsVisible(INT x, INT y, INT width, INT height, TGPGraphics* g);
    bool IsVisible(const TGPRect& rect, TGPGraphics* g = nullptr);
    bool IsVisible(REAL x, REAL y, REAL width, REAL height, TGPGraphics* g);
    bool IsVisible(const TGPRectF& rect, TGPGraphics* g = nullptr);
    bool IsEqual(TGPRegion* region, TGPGraphics* g);
    UINT GetRegionScansCount(TGPMatrix* matrix);
    Status GetRegionScans(TGPMatrix* matrix, TGPRectF* rects, INT& count);
    Status GetRegionScans(TGPMatrix* matrix, TGPRect* rects, INT& count);
    Status GetLastStatus();

    GpRegion* nativeRegion = nullptr;
    Status lastResult = Ok;

private:
    Status SetStatus(Status status);
    Status Combine(const TGPRect& rect, CombineMode mode);
    Status Combine(const TGPRectF& rect, CombineMode mode);
    Status Combine(TGPGraphicsPath* path, CombineMode mode);
    Status Combine(TGPRegion* region, CombineMode mode);
};

// ---- Fonts and string formats ---------------------------------------------------------------

class TGPFontFamily : public TGdiplusBase {
public:
    TGPFontFamily(); // empty: null handle, last status Ok
    // fontCollection may be nullptr (the installed fonts).
    explicit TGPFontFamily(const QString& name, TGPFontCollection* fontCollection = nullptr);
    // Adopts a native family with a status.
    TGPFontFamily(GpFontFamily* nativeOrig, Status status);
    ~TGPFontFamily();
    TGPFontFamily(const TGPFontFamily&) = delete;
    TGPFontFamily& operator=(const TGPFontFamily&) = delete;

    // The cached generic families (owned by the module).
    static TGPFontFamily* GenericSansSerif();
    static TGPFontFamily* GenericSerif();
    static TGPFontFamily* GenericMonospace();

    // name: the family's name (empty when the call fails).
    Status GetFamilyName(QString& name, LANGID language = 0);
    // A new family adopting the clone with this family's last status.
    TGPFontFamily* Clone();
    bool IsAvailable() const { return nativeFamily != nullptr; }
    bool IsStyleAvailable(INT style);
    std::uint16_t GetEmHeight(INT style);
    std::uint16_t GetCellAscent(INT style);
    std::uint16_t GetCellDescent(INT style);
    std::uint16_t GetLineSpacing(INT style);
    Status GetLastStatus();

    GpFontFamily* nativeFamily = nullptr;
    Status lastResult = Ok;

    Status SetStatus(Status status);
};

class TGPFontCollection : public TGdiplusBase {
public:
    TGPFontCollection() = default;
    ~TGPFontCollection() = default; // the native collection is not deleted
    TGPFontCollection(const TGPFontCollection&) = delete;
    TGPFontCollection& operator=(const TGPFontCollection&) = delete;

    INT GetFamilyCount();
    // Fills the first numFound of gpfamilies (which holds at least numSought families) with
    // clones of the collection's families.
    Status GetFamilies(INT numSought, TGPFontFamily* const* gpfamilies, INT& numFound);
    // The last status, not cleared.
    Status GetLastStatus() const { return lastResult; }

    GpFontCollection* nativeFontCollection = nullptr;
    Status lastResult = Ok;
};

class TGPFont : public TGdiplusBase {
public:
    // The font selected in the device context.
    explicit TGPFont(HDC hdc);
    // The font of a LOGFONT; the device context's font when logfont is nullptr.
    TGPFont(HDC hdc, const LOGFONT* logfont);
    // The same through the 8-bit entry point (the LOGFONT record is one on this platform).
    static TGPFont* FromLogFontA(HDC hdc, const LOGFONT* logfont);
    // The font of a GDI font handle (0: the device context's font).
    TGPFont(HDC hdc, HFONT hfont);
    // family may be nullptr.
    TGPFont(TGPFontFamily* family, REAL emSize, INT style = FontStyleRegular, Unit_ unit = UnitPoint);
    // By family name; a name no family answers to gives a font of the generic sans-serif
    // family. fontCollection may be nullptr.
    TGPFont(const QString& familyName, REAL emSize, INT style = FontStyleRegular, Unit_ unit = UnitPoint,
            TGPFontCollection* fontCollection = nullptr);
    // Adopts a native font with a status.
    TGPFont(GpFont* font, Status status);
    ~TGPFont();
    TGPFont(const TGPFont&) = delete;
    TGPFont& operator=(const TGPFont&) = delete;

    // g may be nullptr; the output's height is set to 0 before the call.
    Status GetLogFontA(TGPGraphics* g, LOGFONT& logfontA);
    Status GetLogFontW(TGPGraphics* g, LOGFONT& logfontW);
    // A new font adopting the clone with this font's last status.
    TGPFont* Clone();
    bool IsAvailable() const { return nativeFont != nullptr; }
    INT GetStyle();
    REAL GetSize();
    Unit_ GetUnit();
    REAL GetHeight(TGPGraphics* graphics);
    REAL GetHeight(REAL dpi);
    // Replaces family's handle with the font's family (InvalidParameter, unrecorded and
    // without a call, for a null family).
    Status GetFamily(TGPFontFamily* family);
    // The last status, not cleared.
    Status GetLastStatus() const { return lastResult; }

    GpFont* nativeFont = nullptr;
    Status lastResult = Ok;

private:
    Status SetStatus(Status status);
    void CreateFromHFont(HDC hdc, HFONT hfont);
};

class TGPStringFormat : public TGdiplusBase {
public:
    explicit TGPStringFormat(INT formatFlags = 0, LANGID language = LANG_NEUTRAL);
    // A copy of format (nullptr: the call gets a null handle).
    explicit TGPStringFormat(TGPStringFormat* format);
    // Adopts a native format with a status.
    TGPStringFormat(GpStringFormat* clonedStringFormat, Status status);
    ~TGPStringFormat();
    TGPStringFormat(const TGPStringFormat&) = delete;
    TGPStringFormat& operator=(const TGPStringFormat&) = delete;

    // The cached generic formats (owned by the module).
    static TGPStringFormat* GenericDefault();
    static TGPStringFormat* GenericTypographic();

    // nullptr when the call fails (its status is assigned to the last status).
    TGPStringFormat* Clone();
    Status SetFormatFlags(INT flags);
    INT GetFormatFlags();
    Status SetAlignment(StringAlignment align);
    StringAlignment GetAlignment();
    Status SetLineAlignment(StringAlignment align);
    StringAlignment GetLineAlignment();
    Status SetHotkeyPrefix(HotkeyPrefix hotkeyPrefix);
    HotkeyPrefix GetHotkeyPrefix();
    Status SetTabStops(REAL firstTabOffset, INT count, const REAL* tabStops);
    INT GetTabStopCount();
    Status GetTabStops(INT count, REAL* firstTabOffset, REAL* tabStops);
    Status SetDigitSubstitution(LANGID language, StringDigitSubstitute substitute);
    LANGID GetDigitSubstitutionLanguage();
    StringDigitSubstitute GetDigitSubstitutionMethod();
    Status SetTrimming(StringTrimming trimming);
    StringTrimming GetTrimming();
    Status SetMeasurableCharacterRanges(INT rangeCount, const TCharacterRange* ranges);
    INT GetMeasurableCharacterRangeCount();
    Status GetLastStatus();

    GpStringFormat* nativeFormat = nullptr;
    Status lastError = Ok;

private:
    Status SetStatus(Status status);
};

// ---- Images ------------------------------------------------------------------------------

class TGPImage : public TGdiplusBase {
public:
    explicit TGPImage(const QString& filename, bool useEmbeddedColorManagement = false);
    explicit TGPImage(TStream* stream, bool useEmbeddedColorManagement = false);
    // Adopts a native image with a status.
    TGPImage(GpImage* nativeImage, Status status);
    virtual ~TGPImage();
    TGPImage(const TGPImage&) = delete;
    TGPImage& operator=(const TGPImage&) = delete;

    static TGPImage* FromFile(const QString& filename, bool useEmbeddedColorManagement = false);
    static TGPImage* FromStream(TStream* stream, bool useEmbeddedColorManagement = false);

    // Always a new TGPImage (a null handle when the clone failed) with this image's status.
    TGPImage* Clone();
    Status Save(const QString& filename, const GUID& clsidEncoder, const EncoderParameters* encoderParams = nullptr);
    Status Save(TStream* stream, const GUID& clsidEncoder, const EncoderParameters* encoderParams = nullptr);
    Status SaveAdd(const EncoderParameters* encoderParams);
    // InvalidParameter, recorded and without a call, for a null newImage.
    Status SaveAdd(TGPImage* newImage, const EncoderParameters* encoderParams);
    ImageType GetType();
    Status GetPhysicalDimension(TGPSizeF& size);
    Status GetBounds(TGPRectF& srcRect, Unit_& srcUnit);
    UINT GetWidth();
    UINT GetHeight();
    REAL GetHorizontalResolution();
    REAL GetVerticalResolution();
    UINT GetFlags();
    Status GetRawFormat(GUID& format);
    INT GetPixelFormat();
    INT GetPaletteSize();
    Status GetPalette(ColorPalette* palette, INT size);
    Status SetPalette(const ColorPalette* palette);
    TGPImage* GetThumbnailImage(UINT thumbWidth, UINT thumbHeight, ImageAbort callback = nullptr,
                                void* callbackData = nullptr);
    UINT GetFrameDimensionsCount();
    Status GetFrameDimensionsList(GUID* dimensionIDs, UINT count);
    UINT GetFrameCount(const GUID& dimensionID);
    Status SelectActiveFrame(const GUID& dimensionID, UINT frameIndex);
    Status RotateFlip(RotateFlipType rotateFlipType);
    UINT GetPropertyCount();
    Status GetPropertyIdList(UINT numOfProperty, PROPID* list);
    UINT GetPropertyItemSize(PROPID propId);
    Status GetPropertyItem(PROPID propId, UINT propSize, PropertyItem* buffer);
    Status GetPropertySize(UINT& totalBufferSize, UINT& numProperties);
    Status GetAllPropertyItems(UINT totalBufferSize, UINT numProperties, PropertyItem* allItems);
    Status RemovePropertyItem(PROPID propId);
    Status SetPropertyItem(const PropertyItem* item);
    UINT GetEncoderParameterListSize(const GUID& clsidEncoder);
    Status GetEncoderParameterList(const GUID& clsidEncoder, UINT size, EncoderParameters* buffer);
    Status GetLastStatus();

    GpImage* nativeImage = nullptr;
    Status lastResult = Ok;

protected:
    TGPImage() = default;
    Status SetStatus(Status status);
};

class TGPBitmap : public TGPImage {
public:
    explicit TGPBitmap(const QString& filename, bool useEmbeddedColorManagement = false);
    explicit TGPBitmap(TStream* stream, bool useEmbeddedColorManagement = false);
    // The pixels stay in the caller's memory.
    TGPBitmap(INT width, INT height, INT stride, INT format, BYTE* scan0);
    TGPBitmap(INT width, INT height, INT format = PixelFormat32bppARGB);
    TGPBitmap(INT width, INT height, TGPGraphics* target);
    TGPBitmap(const BITMAPINFO* gdiBitmapInfo, const void* gdiBitmapData);
    TGPBitmap(HBITMAP hbm, void* hpal);
    explicit TGPBitmap(HICON hicon);
    // From the program's embedded resource of that name.
    TGPBitmap(void* hInstance, const QString& bitmapName);
    // Adopts a native bitmap (last status Ok).
    explicit TGPBitmap(GpBitmap* nativeBitmap);

    static TGPBitmap* FromFile(const QString& filename, bool useEmbeddedColorManagement = false);
    static TGPBitmap* FromStream(TStream* stream, bool useEmbeddedColorManagement = false);
    static TGPBitmap* FromBITMAPINFO(const BITMAPINFO* gdiBitmapInfo, const void* gdiBitmapData);
    static TGPBitmap* FromHBITMAP(HBITMAP hbm, void* hpal);
    static TGPBitmap* FromHICON(HICON hicon);
    static TGPBitmap* FromResource(void* hInstance, const QString& bitmapName);

    // A whole-image copy as a TGPImage (see TGPImage::Clone).
    using TGPImage::Clone;
    // Integer areas: nullptr exactly when the call fails (its status assigned to the last
    // status). Float areas: nullptr when the last status is not Ok after the call.
    TGPBitmap* Clone(const TGPRect& rect, INT format);
    TGPBitmap* Clone(INT x, INT y, INT width, INT height, INT format);
    TGPBitmap* Clone(const TGPRectF& rect, INT format);
    TGPBitmap* Clone(REAL x, REAL y, REAL width, REAL height, INT format);
    Status LockBits(const TGPRect& rect, UINT flags, INT format, BitmapData& lockedBitmapData);
    Status UnlockBits(BitmapData& lockedBitmapData);
    Status GetPixel(INT x, INT y, ARGB& color);
    Status SetPixel(INT x, INT y, ARGB color);
    Status SetResolution(REAL xdpi, REAL ydpi);
    Status GetHBITMAP(ARGB colorBackground, HBITMAP& hbmReturn);
    Status GetHICON(HICON& hicon);

private:
    GpBitmap* Native() const { return static_cast<GpBitmap*>(nativeImage); }
};

class TGPImageAttributes : public TGdiplusBase {
public:
    TGPImageAttributes();
    TGPImageAttributes(GpImageAttributes* imageAttr, Status status);
    ~TGPImageAttributes();
    TGPImageAttributes(const TGPImageAttributes&) = delete;
    TGPImageAttributes& operator=(const TGPImageAttributes&) = delete;

    TGPImageAttributes* Clone();
    Status SetToIdentity(ColorAdjustType type = ColorAdjustTypeDefault);
    Status Reset(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetColorMatrix(const ColorMatrix& colorMatrix, ColorMatrixFlags mode = ColorMatrixFlagsDefault,
                          ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearColorMatrix(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetColorMatrices(const ColorMatrix& colorMatrix, const ColorMatrix& grayMatrix,
                            ColorMatrixFlags mode = ColorMatrixFlagsDefault, ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearColorMatrices(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetThreshold(REAL threshold, ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearThreshold(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetGamma(REAL gamma, ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearGamma(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetNoOp(ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearNoOp(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetColorKey(ARGB colorLow, ARGB colorHigh, ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearColorKey(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetOutputChannel(ColorChannelFlags channelFlags, ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearOutputChannel(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetOutputChannelColorProfile(const QString& colorProfileFilename, ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearOutputChannelColorProfile(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetRemapTable(UINT mapSize, const ColorMap* map, ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearRemapTable(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetBrushRemapTable(UINT mapSize, const ColorMap* map);
    Status ClearBrushRemapTable();
    Status SetWrapMode(WrapMode wrap, ARGB color = 0xFF000000, bool clamp = false);
    Status GetAdjustedPalette(ColorPalette* colorPalette, ColorAdjustType colorAdjustType);
    Status GetLastStatus();

    GpImageAttributes* nativeImageAttr = nullptr;
    Status lastResult = Ok;

private:
    Status SetStatus(Status status);
};

// ---- Brushes, pens, caps and paths ------------------------------------------------------------

class TGPBrush : public TGdiplusBase {
public:
    // No native brush: records NotImplemented.
    TGPBrush();
    // Adopts a native brush with a status.
    TGPBrush(GpBrush* nativeBrush, Status status);
    virtual ~TGPBrush();
    TGPBrush(const TGPBrush&) = delete;
    TGPBrush& operator=(const TGPBrush&) = delete;

    // A plain TGPBrush whatever this brush's kind, adopting the clone with this brush's
    // last status.
    virtual TGPBrush* Clone();
    // BrushType, -1 when the call fails.
    INT GetType();
    Status GetLastStatus();

    GpBrush* nativeBrush = nullptr;
    Status lastResult = Ok;

protected:
    struct Empty {};
    explicit TGPBrush(Empty) {}
    Status SetStatus(Status status);
};

class TGPSolidBrush : public TGPBrush {
public:
    TGPSolidBrush() : TGPBrush(Empty{}) {} // empty: null handle, last status Ok
    explicit TGPSolidBrush(ARGB color);
    // Returns the last status after the call (an unread earlier failure included).
    Status GetColor(ARGB& color);
    Status SetColor(ARGB color);
};

class TGPTextureBrush : public TGPBrush {
public:
    TGPTextureBrush() : TGPBrush(Empty{}) {}
    TGPTextureBrush(TGPImage* image, WrapMode wrapMode = WrapModeTile);
    TGPTextureBrush(TGPImage* image, WrapMode wrapMode, const TGPRectF& dstRect);
    TGPTextureBrush(TGPImage* image, WrapMode wrapMode, const TGPRect& dstRect);
    TGPTextureBrush(TGPImage* image, WrapMode wrapMode, REAL dstX, REAL dstY, REAL dstWidth, REAL dstHeight);
    TGPTextureBrush(TGPImage* image, WrapMode wrapMode, INT dstX, INT dstY, INT dstWidth, INT dstHeight);
    // imageAttributes may be nullptr.
    TGPTextureBrush(TGPImage* image, const TGPRectF& dstRect, TGPImageAttributes* imageAttributes = nullptr);
    TGPTextureBrush(TGPImage* image, const TGPRect& dstRect, TGPImageAttributes* imageAttributes = nullptr);

    Status SetTransform(TGPMatrix* matrix);
    Status GetTransform(TGPMatrix* matrix);
    Status ResetTransform();
    Status MultiplyTransform(TGPMatrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
    Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);
    Status SetWrapMode(WrapMode wrapMode);
    WrapMode GetWrapMode();
    // A new image adopting the brush's image (null handle on failure) with the brush's status.
    TGPImage* GetImage();
};

class TGPLinearGradientBrush : public TGPBrush {
public:
    TGPLinearGradientBrush() : TGPBrush(Empty{}) {}
    TGPLinearGradientBrush(const TGPPointF& point1, const TGPPointF& point2, ARGB color1, ARGB color2);
    TGPLinearGradientBrush(const TGPPoint& point1, const TGPPoint& point2, ARGB color1, ARGB color2);
    TGPLinearGradientBrush(const TGPRectF& rect, ARGB color1, ARGB color2, LinearGradientMode mode);
    TGPLinearGradientBrush(const TGPRect& rect, ARGB color1, ARGB color2, LinearGradientMode mode);
    TGPLinearGradientBrush(const TGPRectF& rect, ARGB color1, ARGB color2, REAL angle, bool isAngleScalable = false);
    TGPLinearGradientBrush(const TGPRect& rect, ARGB color1, ARGB color2, REAL angle, bool isAngleScalable = false);

    Status SetLinearColors(ARGB color1, ARGB color2);
    // The outputs are written only when the last status is Ok after the call; returns it.
    Status GetLinearColors(ARGB& color1, ARGB& color2);
    Status GetRectangle(TGPRectF& rect);
    Status GetRectangle(TGPRect& rect);
    Status SetGammaCorrection(bool useGammaCorrection);
    bool GetGammaCorrection();
    INT GetBlendCount();
    Status SetBlend(const REAL* blendFactors, const REAL* blendPositions, INT count);
    // InvalidParameter, recorded and without a call, for count <= 0 or a missing array.
    Status GetBlend(REAL* blendFactors, REAL* blendPositions, INT count);
    INT GetInterpolationColorCount();
    // InvalidParameter, recorded and without a call, for count <= 0.
    Status SetInterpolationColors(const ARGB* presetColors, const REAL* blendPositions, INT count);
    Status GetInterpolationColors(ARGB* presetColors, REAL* blendPositions, INT count);
    Status SetBlendBellShape(REAL focus, REAL scale = 1.0f);
    Status SetBlendTriangularShape(REAL focus, REAL scale = 1.0f);
    Status SetTransform(TGPMatrix* matrix);
    Status GetTransform(TGPMatrix* matrix);
    Status ResetTransform();
    Status MultiplyTransform(TGPMatrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
    Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);
    Status SetWrapMode(WrapMode wrapMode);
    WrapMode GetWrapMode();

private:
    GpLineGradient* Native() const { return static_cast<GpLineGradient*>(nativeBrush); }
};

class TGPHatchBrush : public TGPBrush {
public:
    TGPHatchBrush() : TGPBrush(Empty{}) {}
    TGPHatchBrush(HatchStyle hatchStyle, ARGB foreColor, ARGB backColor = 0xFF000000);
    HatchStyle GetHatchStyle();
    Status GetForegroundColor(ARGB& color);
    Status GetBackgroundColor(ARGB& color);
};

class TGPCustomLineCap : public TGdiplusBase {
public:
    TGPCustomLineCap(); // empty: null handle, last status Ok
    // Both paths may be nullptr.
    TGPCustomLineCap(TGPGraphicsPath* fillPath, TGPGraphicsPath* strokePath, INT baseCap = 0, REAL baseInset = 0);
    TGPCustomLineCap(GpCustomLineCap* nativeCap, Status status);
    ~TGPCustomLineCap();
    TGPCustomLineCap(const TGPCustomLineCap&) = delete;
    TGPCustomLineCap& operator=(const TGPCustomLineCap&) = delete;

    // nullptr when the last status is not Ok after the call.
    TGPCustomLineCap* Clone();
    Status SetStrokeCap(INT strokeCap);
    Status SetStrokeCaps(INT startCap, INT endCap);
    Status GetStrokeCaps(INT& startCap, INT& endCap);
    Status SetStrokeJoin(LineJoin lineJoin);
    LineJoin GetStrokeJoin();
    Status SetBaseCap(INT baseCap);
    INT GetBaseCap();
    Status SetBaseInset(REAL inset);
    REAL GetBaseInset();
    Status SetWidthScale(REAL widthScale);
    REAL GetWidthScale();
    Status GetLastStatus();

    GpCustomLineCap* nativeCap = nullptr;
    Status lastResult = Ok;

private:
    Status SetStatus(Status status);
};

class TGPPen : public TGdiplusBase {
public:
    TGPPen(ARGB color, REAL width = 1.0f);
    TGPPen(TGPBrush* brush, REAL width = 1.0f);
    TGPPen(GpPen* nativePen, Status status);
    ~TGPPen();
    TGPPen(const TGPPen&) = delete;
    TGPPen& operator=(const TGPPen&) = delete;

    // Assigns the clone's status to this pen; returns a new pen adopting the clone with it.
    TGPPen* Clone();
    Status SetWidth(REAL width);
    REAL GetWidth();
    Status SetLineCap(INT startCap, INT endCap, INT dashCap);
    Status SetStartCap(INT startCap);
    Status SetEndCap(INT endCap);
    Status SetDashCap(INT dashCap);
    INT GetStartCap();
    INT GetEndCap();
    INT GetDashCap();
    Status SetLineJoin(LineJoin lineJoin);
    LineJoin GetLineJoin();
    // customCap may be nullptr.
    Status SetCustomStartCap(TGPCustomLineCap* customCap);
    Status SetCustomEndCap(TGPCustomLineCap* customCap);
    // Writes the pen's cap into customCap (its previous native cap is deleted);
    // InvalidParameter, recorded and without a call, for a null customCap.
    Status GetCustomStartCap(TGPCustomLineCap* customCap);
    Status GetCustomEndCap(TGPCustomLineCap* customCap);
    Status SetMiterLimit(REAL miterLimit);
    REAL GetMiterLimit();
    Status SetAlignment(PenAlignment penAlignment);
    PenAlignment GetAlignment();
    Status SetTransform(TGPMatrix* matrix);
    Status GetTransform(TGPMatrix* matrix);
    Status ResetTransform();
    Status MultiplyTransform(TGPMatrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
    Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);
    // The pen's fill type (PenType values), -1 when the call fails.
    INT GetPenType();
    Status SetColor(ARGB color);
    Status SetBrush(TGPBrush* brush);
    // WrongState, unrecorded and without a further call, for a pen that is not a solid
    // colour; else the colour is written when the last status is Ok, which is returned.
    Status GetColor(ARGB& color);
    // A new brush of the fill's kind owning the pen's fill; nullptr for an unknown type.
    TGPBrush* GetBrush();
    DashStyle GetDashStyle();
    Status SetDashStyle(DashStyle dashStyle);
    REAL GetDashOffset();
    Status SetDashOffset(REAL dashOffset);
    Status SetDashPattern(const REAL* dashArray, INT count);
    INT GetDashPatternCount();
    Status GetDashPattern(REAL* dashArray, INT count);
    Status SetCompoundArray(const REAL* compoundArray, INT count);
    INT GetCompoundArrayCount();
    // InvalidParameter, recorded and without a call, for count <= 0.
    Status GetCompoundArray(REAL* compoundArray, INT count);
    Status GetLastStatus();

    GpPen* nativePen = nullptr;
    Status lastResult = Ok;

private:
    Status SetStatus(Status status);
};

class TGPGraphicsPath : public TGdiplusBase {
public:
    explicit TGPGraphicsPath(FillMode fillMode = FillModeAlternate);
    TGPGraphicsPath(const TGPPointF* points, const BYTE* types, INT count, FillMode fillMode = FillModeAlternate);
    TGPGraphicsPath(const TGPPoint* points, const BYTE* types, INT count, FillMode fillMode = FillModeAlternate);
    // A copy of path.
    explicit TGPGraphicsPath(TGPGraphicsPath* path);
    // Adopts a native path (last status Ok).
    explicit TGPGraphicsPath(GpPath* nativePath);
    ~TGPGraphicsPath();
    TGPGraphicsPath(const TGPGraphicsPath&) = delete;
    TGPGraphicsPath& operator=(const TGPGraphicsPath&) = delete;

    // Always a new path (null handle when the clone failed), last status Ok.
    TGPGraphicsPath* Clone();
    Status Reset();
    FillMode GetFillMode();
    Status SetFillMode(FillMode fillmode);
    // Fills pathData, reusing its arrays when they are long enough.
    Status GetPathData(TPathData* pathData);
    Status StartFigure();
    Status CloseFigure();
    Status CloseAllFigures();
    Status SetMarker();
    Status ClearMarkers();
    Status Reverse();
    Status GetLastPoint(TGPPointF& lastPoint);
    Status AddLine(REAL x1, REAL y1, REAL x2, REAL y2);
    Status AddLine(const TGPPointF& pt1, const TGPPointF& pt2);
    Status AddLine(INT x1, INT y1, INT x2, INT y2);
    Status AddLine(const TGPPoint& pt1, const TGPPoint& pt2);
    Status AddLines(const TGPPointF* points, INT count);
    Status AddLines(const TGPPoint* points, INT count);
    Status AddArc(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status AddArc(const TGPRectF& rect, REAL startAngle, REAL sweepAngle);
    Status AddArc(INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle);
    Status AddArc(const TGPRect& rect, REAL startAngle, REAL sweepAngle);
    Status AddBezier(REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4);
    Status AddBezier(const TGPPointF& pt1, const TGPPointF& pt2, const TGPPointF& pt3, const TGPPointF& pt4);
    Status AddBezier(INT x1, INT y1, INT x2, INT y2, INT x3, INT y3, INT x4, INT y4);
    Status AddBezier(const TGPPoint& pt1, const TGPPoint& pt2, const TGPPoint& pt3, const TGPPoint& pt4);
    Status AddBeziers(const TGPPointF* points, INT count);
    Status AddBeziers(const TGPPoint* points, INT count);
    Status AddCurve(const TGPPointF* points, INT count);
    Status AddCurve(const TGPPoint* points, INT count);
    Status AddCurve(const TGPPointF* points, INT count, REAL tension);
    Status AddCurve(const TGPPoint* points, INT count, REAL tension);
    Status AddCurve(const TGPPointF* points, INT count, INT offset, INT numberOfSegments, REAL tension);
    Status AddCurve(const TGPPoint* points, INT count, INT offset, INT numberOfSegments, REAL tension);
    Status AddClosedCurve(const TGPPointF* points, INT count);
    Status AddClosedCurve(const TGPPoint* points, INT count);
    Status AddClosedCurve(const TGPPointF* points, INT count, REAL tension);
    Status AddClosedCurve(const TGPPoint* points, INT count, REAL tension);
    Status AddRectangle(const TGPRectF& rect);
    Status AddRectangle(const TGPRect& rect);
    Status AddRectangles(const TGPRectF* rects, INT count);
    Status AddRectangles(const TGPRect* rects, INT count);
    Status AddEllipse(REAL x, REAL y, REAL width, REAL height);
    Status AddEllipse(const TGPRectF& rect);
    Status AddEllipse(INT x, INT y, INT width, INT height);
    Status AddEllipse(const TGPRect& rect);
    Status AddPie(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status AddPie(const TGPRectF& rect, REAL startAngle, REAL sweepAngle);
    Status AddPie(INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle);
    Status AddPie(const TGPRect& rect, REAL startAngle, REAL sweepAngle);
    Status AddPolygon(const TGPPointF* points, INT count);
    Status AddPolygon(const TGPPoint* points, INT count);
    // addingPath may be nullptr.
    Status AddPath(TGPGraphicsPath* addingPath, bool connect);
    // family and format may be nullptr; an origin lays the text out in a 0 x 0 rectangle.
    Status AddString(const QString& string_, INT length, TGPFontFamily* family, INT style, REAL emSize,
                     const TGPPointF& origin, TGPStringFormat* format);
    Status AddString(const QString& string_, INT length, TGPFontFamily* family, INT style, REAL emSize,
                     const TGPRectF& layoutRect, TGPStringFormat* format);
    Status AddString(const QString& string_, INT length, TGPFontFamily* family, INT style, REAL emSize,
                     const TGPPoint& origin, TGPStringFormat* format);
    Status AddString(const QString& string_, INT length, TGPFontFamily* family, INT style, REAL emSize,
                     const TGPRect& layoutRect, TGPStringFormat* format);
    // Ok without a call for a null matrix.
    Status Transform(TGPMatrix* matrix);
    // matrix and pen may be nullptr.
    Status GetBounds(TGPRectF& bounds, TGPMatrix* matrix = nullptr, TGPPen* pen = nullptr);
    Status GetBounds(TGPRect& bounds, TGPMatrix* matrix = nullptr, TGPPen* pen = nullptr);
    Status Flatten(TGPMatrix* matrix = nullptr, REAL flatness = 0.25f);
    Status Widen(TGPPen* pen, TGPMatrix* matrix = nullptr, REAL flatness = 0.25f);
    Status Outline(TGPMatrix* matrix = nullptr, REAL flatness = 0.25f);
    Status Warp(const TGPPointF* destPoints, INT count, const TGPRectF& srcRect, TGPMatrix* matrix = nullptr,
                WarpMode warpMode = WarpModePerspective, REAL flatness = 0.25f);
    INT GetPointCount();
    Status GetPathTypes(BYTE* types, INT count);
    Status GetPathPoints(TGPPointF* points, INT count);
    Status GetPathPoints(TGPPoint* points, INT count);
    bool IsVisible(REAL x, REAL y, TGPGraphics* g = nullptr);
    bool IsVisible(const TGPPointF& point, TGPGraphics* g = nullptr);
    bool IsVisible(INT x, INT y, TGPGraphics* g = nullptr);
    bool IsVisible(const TGPPoint& point, TGPGraphics* g = nullptr);
    bool IsOutlineVisible(REAL x, REAL y, TGPPen* pen, TGPGraphics* g = nullptr);
    bool IsOutlineVisible(const TGPPointF& point, TGPPen* pen, TGPGraphics* g = nullptr);
    bool IsOutlineVisible(INT x, INT y, TGPPen* pen, TGPGraphics* g = nullptr);
    bool IsOutlineVisible(const TGPPoint& point, TGPPen* pen, TGPGraphics* g = nullptr);
    Status GetLastStatus();

    GpPath* nativePath = nullptr;
    Status lastResult = Ok;

private:
    Status SetStatus(Status status);
};

// ---- Drawing surface -------------------------------------------------------------------------

class TGPCachedBitmap : public TGdiplusBase {
public:
    TGPCachedBitmap(TGPBitmap* bitmap, TGPGraphics* graphics);
    ~TGPCachedBitmap();
    TGPCachedBitmap(const TGPCachedBitmap&) = delete;
    TGPCachedBitmap& operator=(const TGPCachedBitmap&) = delete;
    Status GetLastStatus();

    GpCachedBitmap* nativeCachedBitmap = nullptr;
    Status lastResult = Ok;
};

class TGPGraphics : public TGdiplusBase {
public:
    explicit TGPGraphics(HDC hdc);
    TGPGraphics(HDC hdc, void* hdevice);
    // Window graphics: not available here (NotImplemented).
    TGPGraphics(ULONG_PTR hwnd, bool icm);
    // A null image: no call, null handle, last status Ok.
    explicit TGPGraphics(TGPImage* image);
    ~TGPGraphics();
    TGPGraphics(const TGPGraphics&) = delete;
    TGPGraphics& operator=(const TGPGraphics&) = delete;

    static TGPGraphics* FromHDC(HDC hdc);
    static TGPGraphics* FromHDC(HDC hdc, void* hdevice);
    static TGPGraphics* FromHWND(ULONG_PTR hwnd, bool icm = false);
    static TGPGraphics* FromImage(TGPImage* image);

    // The status is neither returned nor recorded.
    void Flush(FlushIntention intention = FlushIntentionFlush);
    // nullptr on failure.
    HDC GetHDC();
    void ReleaseHDC(HDC hdc);
    Status SetRenderingOrigin(INT x, INT y);
    Status GetRenderingOrigin(INT& x, INT& y);
    Status SetCompositingMode(CompositingMode compositingMode);
    CompositingMode GetCompositingMode();
    Status SetCompositingQuality(INT compositingQuality);
    INT GetCompositingQuality();
    Status SetTextRenderingHint(TextRenderingHint newMode);
    TextRenderingHint GetTextRenderingHint();
    Status SetTextContrast(UINT contrast);
    UINT GetTextContrast();
    Status SetInterpolationMode(INT interpolationMode);
    INT GetInterpolationMode(); // -1 when the call fails
    Status SetSmoothingMode(INT smoothingMode);
    INT GetSmoothingMode(); // -1 when the call fails
    Status SetPixelOffsetMode(INT pixelOffsetMode);
    INT GetPixelOffsetMode(); // -1 when the call fails
    Status SetTransform(TGPMatrix* matrix);
    Status ResetTransform();
    Status MultiplyTransform(TGPMatrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
    Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);
    // Writes the world transform into matrix.
    Status GetTransform(TGPMatrix* matrix);
    Status SetPageUnit(Unit_ unit_);
    Status SetPageScale(REAL scale);
    Unit_ GetPageUnit();
    REAL GetPageScale();
    REAL GetDpiX();
    REAL GetDpiY();
    Status TransformPoints(CoordinateSpace destSpace, CoordinateSpace srcSpace, TGPPointF* pts, INT count);
    Status TransformPoints(CoordinateSpace destSpace, CoordinateSpace srcSpace, TGPPoint* pts, INT count);
    Status GetNearestColor(ARGB& color);

    Status DrawLine(TGPPen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
    Status DrawLine(TGPPen* pen, const TGPPointF& pt1, const TGPPointF& pt2);
    Status DrawLine(TGPPen* pen, INT x1, INT y1, INT x2, INT y2);
    Status DrawLine(TGPPen* pen, const TGPPoint& pt1, const TGPPoint& pt2);
    Status DrawLines(TGPPen* pen, const TGPPointF* points, INT count);
    Status DrawLines(TGPPen* pen, const TGPPoint* points, INT count);
    Status DrawArc(TGPPen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status DrawArc(TGPPen* pen, const TGPRectF& rect, REAL startAngle, REAL sweepAngle);
    Status DrawArc(TGPPen* pen, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle);
    Status DrawArc(TGPPen* pen, const TGPRect& rect, REAL startAngle, REAL sweepAngle);
    Status DrawBezier(TGPPen* pen, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4);
    Status DrawBezier(TGPPen* pen, const TGPPointF& pt1, const TGPPointF& pt2, const TGPPointF& pt3,
                      const TGPPointF& pt4);
    Status DrawBezier(TGPPen* pen, INT x1, INT y1, INT x2, INT y2, INT x3, INT y3, INT x4, INT y4);
    Status DrawBezier(TGPPen* pen, const TGPPoint& pt1, const TGPPoint& pt2, const TGPPoint& pt3, const TGPPoint& pt4);
    Status DrawBeziers(TGPPen* pen, const TGPPointF* points, INT count);
    Status DrawBeziers(TGPPen* pen, const TGPPoint* points, INT count);
    Status DrawRectangle(TGPPen* pen, REAL x, REAL y, REAL width, REAL height);
    Status DrawRectangle(TGPPen* pen, const TGPRectF& rect);
    Status DrawRectangle(TGPPen* pen, INT x, INT y, INT width, INT height);
    Status DrawRectangle(TGPPen* pen, const TGPRect& rect);
    Status DrawRectangles(TGPPen* pen, const TGPRectF* rects, INT count);
    Status DrawRectangles(TGPPen* pen, const TGPRect* rects, INT count);
    Status DrawEllipse(TGPPen* pen, REAL x, REAL y, REAL width, REAL height);
    Status DrawEllipse(TGPPen* pen, const TGPRectF& rect);
    Status DrawEllipse(TGPPen* pen, INT x, INT y, INT width, INT height);
    Status DrawEllipse(TGPPen* pen, const TGPRect& rect);
    Status DrawPie(TGPPen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status DrawPie(TGPPen* pen, const TGPRectF& rect, REAL startAngle, REAL sweepAngle);
    Status DrawPie(TGPPen* pen, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle);
    Status DrawPie(TGPPen* pen, const TGPRect& rect, REAL startAngle, REAL sweepAngle);
    Status DrawPolygon(TGPPen* pen, const TGPPointF* points, INT count);
    Status DrawPolygon(TGPPen* pen, const TGPPoint* points, INT count);
    // pen and path may be nullptr.
    Status DrawPath(TGPPen* pen, TGPGraphicsPath* path);
    Status DrawCurve(TGPPen* pen, const TGPPointF* points, INT count);
    Status DrawCurve(TGPPen* pen, const TGPPoint* points, INT count);
    Status DrawCurve(TGPPen* pen, const TGPPointF* points, INT count, REAL tension);
    Status DrawCurve(TGPPen* pen, const TGPPoint* points, INT count, REAL tension);
    Status DrawCurve(TGPPen* pen, const TGPPointF* points, INT count, INT offset, INT numberOfSegments,
                     REAL tension = 0.5f);
    Status DrawCurve(TGPPen* pen, const TGPPoint* points, INT count, INT offset, INT numberOfSegments,
                     REAL tension = 0.5f);
    Status DrawClosedCurve(TGPPen* pen, const TGPPointF* points, INT count);
    Status DrawClosedCurve(TGPPen* pen, const TGPPoint* points, INT count);
    Status DrawClosedCurve(TGPPen* pen, const TGPPointF* points, INT count, REAL tension);
    Status DrawClosedCurve(TGPPen* pen, const TGPPoint* points, INT count, REAL tension);

    Status Clear(ARGB color);
    Status FillRectangle(TGPBrush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillRectangle(TGPBrush* brush, const TGPRectF& rect);
    Status FillRectangle(TGPBrush* brush, INT x, INT y, INT width, INT height);
    Status FillRectangle(TGPBrush* brush, const TGPRect& rect);
    Status FillRectangles(TGPBrush* brush, const TGPRectF* rects, INT count);
    Status FillRectangles(TGPBrush* brush, const TGPRect* rects, INT count);
    Status FillPolygon(TGPBrush* brush, const TGPPointF* points, INT count, FillMode fillMode = FillModeAlternate);
    Status FillPolygon(TGPBrush* brush, const TGPPoint* points, INT count, FillMode fillMode = FillModeAlternate);
    Status FillEllipse(TGPBrush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillEllipse(TGPBrush* brush, const TGPRectF& rect);
    Status FillEllipse(TGPBrush* brush, INT x, INT y, INT width, INT height);
    Status FillEllipse(TGPBrush* brush, const TGPRect& rect);
    Status FillPie(TGPBrush* brush, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status FillPie(TGPBrush* brush, const TGPRectF& rect, REAL startAngle, REAL sweepAngle);
    Status FillPie(TGPBrush* brush, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle);
    Status FillPie(TGPBrush* brush, const TGPRect& rect, REAL startAngle, REAL sweepAngle);
    Status FillPath(TGPBrush* brush, TGPGraphicsPath* path);
    Status FillClosedCurve(TGPBrush* brush, const TGPPointF* points, INT count);
    Status FillClosedCurve(TGPBrush* brush, const TGPPoint* points, INT count);
    Status FillClosedCurve(TGPBrush* brush, const TGPPointF* points, INT count, FillMode fillMode, REAL tension = 0.5f);
    Status FillClosedCurve(TGPBrush* brush, const TGPPoint* points, INT count, FillMode fillMode, REAL tension = 0.5f);
    Status FillRegion(TGPBrush* brush, TGPRegion* region);

    // Text: font, string format and brush may be nullptr. The whole-text form passes the
    // text's own length.
    Status DrawString(const QString& text, TGPFont* font, const TGPRectF& layoutRect, TGPStringFormat* stringFormat,
                      TGPBrush* brush);
    Status DrawString(const QString& text, INT length, TGPFont* font, const TGPRectF& layoutRect,
                      TGPStringFormat* stringFormat, TGPBrush* brush);
    Status DrawString(const QString& text, INT length, TGPFont* font, const TGPPointF& origin, TGPBrush* brush);
    Status DrawString(const QString& text, INT length, TGPFont* font, const TGPPointF& origin,
                      TGPStringFormat* stringFormat, TGPBrush* brush);
    Status MeasureString(const QString& text, INT length, TGPFont* font, const TGPRectF& layoutRect,
                         TGPStringFormat* stringFormat, TGPRectF& boundingBox, INT* codepointsFitted = nullptr,
                         INT* linesFilled = nullptr);
    // size receives the bounding box's size only when the call succeeds.
    Status MeasureString(const QString& text, INT length, TGPFont* font, const TGPSizeF& layoutRectSize,
                         TGPStringFormat* stringFormat, TGPSizeF& size, INT* codepointsFitted = nullptr,
                         INT* linesFilled = nullptr);
    Status MeasureString(const QString& text, INT length, TGPFont* font, const TGPPointF& origin,
                         TGPStringFormat* stringFormat, TGPRectF& boundingBox);
    Status MeasureString(const QString& text, INT length, TGPFont* font, const TGPRectF& layoutRect,
                         TGPRectF& boundingBox);
    Status MeasureString(const QString& text, INT length, TGPFont* font, const TGPPointF& origin,
                         TGPRectF& boundingBox);
    // InvalidParameter, unrecorded and without a call, for regionCount <= 0.
    Status MeasureCharacterRanges(const QString& text, INT length, TGPFont* font, const TGPRectF& layoutRect,
                                  TGPStringFormat* stringFormat, INT regionCount, TGPRegion* const* regions);
    Status DrawDriverString(const std::uint16_t* text, INT length, TGPFont* font, TGPBrush* brush,
                            const TGPPointF* positions, INT flags, TGPMatrix* matrix);
    Status MeasureDriverString(const std::uint16_t* text, INT length, TGPFont* font, const TGPPointF* positions,
                               INT flags, TGPMatrix* matrix, TGPRectF& boundingBox);

    // Images: image and imageAttributes may be nullptr.
    Status DrawCachedBitmap(TGPCachedBitmap* cb, INT x, INT y);
    Status DrawImage(TGPImage* image, REAL x, REAL y);
    Status DrawImage(TGPImage* image, const TGPPointF& point);
    Status DrawImage(TGPImage* image, INT x, INT y);
    Status DrawImage(TGPImage* image, const TGPPoint& point);
    Status DrawImage(TGPImage* image, REAL x, REAL y, REAL width, REAL height);
    Status DrawImage(TGPImage* image, const TGPRectF& rect);
    Status DrawImage(TGPImage* image, INT x, INT y, INT width, INT height);
    Status DrawImage(TGPImage* image, const TGPRect& rect);
    // count must be 3 or 4 and destPoints given, else InvalidParameter without a call.
    Status DrawImage(TGPImage* image, const TGPPointF* destPoints, INT count);
    Status DrawImage(TGPImage* image, const TGPPoint* destPoints, INT count);
    Status DrawImage(TGPImage* image, REAL x, REAL y, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight, Unit_ srcUnit);
    Status DrawImage(TGPImage* image, INT x, INT y, INT srcx, INT srcy, INT srcwidth, INT srcheight, Unit_ srcUnit);
    Status DrawImage(TGPImage* image, const TGPRectF& destRect, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight,
                     Unit_ srcUnit, TGPImageAttributes* imageAttributes = nullptr, ImageAbort callback = nullptr,
                     void* callbackData = nullptr);
    Status DrawImage(TGPImage* image, const TGPRect& destRect, INT srcx, INT srcy, INT srcwidth, INT srcheight,
                     Unit_ srcUnit, TGPImageAttributes* imageAttributes = nullptr, ImageAbort callback = nullptr,
                     void* callbackData = nullptr);
    Status DrawImage(TGPImage* image, const TGPPointF* destPoints, INT count, REAL srcx, REAL srcy, REAL srcwidth,
                     REAL srcheight, Unit_ srcUnit, TGPImageAttributes* imageAttributes = nullptr,
                     ImageAbort callback = nullptr, void* callbackData = nullptr);
    Status DrawImage(TGPImage* image, const TGPPoint* destPoints, INT count, INT srcx, INT srcy, INT srcwidth,
                     INT srcheight, Unit_ srcUnit, TGPImageAttributes* imageAttributes = nullptr,
                     ImageAbort callback = nullptr, void* callbackData = nullptr);

    Status SetClip(TGPGraphics* g, CombineMode combineMode = CombineModeReplace);
    Status SetClip(const TGPRectF& rect, CombineMode combineMode = CombineModeReplace);
    Status SetClip(const TGPRect& rect, CombineMode combineMode = CombineModeReplace);
    Status SetClip(TGPGraphicsPath* path, CombineMode combineMode = CombineModeReplace);
    Status SetClip(TGPRegion* region, CombineMode combineMode = CombineModeReplace);
    Status SetClip(HRGN hRgn, CombineMode combineMode = CombineModeReplace);
    Status IntersectClip(const TGPRectF& rect);
    Status IntersectClip(const TGPRect& rect);
    Status IntersectClip(TGPRegion* region);
    Status ExcludeClip(const TGPRectF& rect);
    Status ExcludeClip(const TGPRect& rect);
    Status ExcludeClip(TGPRegion* region);
    Status ResetClip();
    Status TranslateClip(REAL dx, REAL dy);
    Status TranslateClip(INT dx, INT dy);
    Status GetClip(TGPRegion* region);
    Status GetClipBounds(TGPRectF& rect);
    Status GetClipBounds(TGPRect& rect);
    bool IsClipEmpty();
    Status GetVisibleClipBounds(TGPRectF& rect);
    Status GetVisibleClipBounds(TGPRect& rect);
    bool IsVisibleClipEmpty();
    bool IsVisible(INT x, INT y);        // False when the call fails
    bool IsVisible(const TGPPoint& point);
    bool IsVisible(REAL x, REAL y);
    bool IsVisible(const TGPPointF& point);
    bool IsVisible(INT x, INT y, INT width, INT height); // True when the call fails
    bool IsVisible(const TGPRect& rect);
    bool IsVisible(REAL x, REAL y, REAL width, REAL height);
    bool IsVisible(const TGPRectF& rect);
    UINT Save();
    Status Restore(UINT gstate);
    UINT BeginContainer(const TGPRectF& dstrect, const TGPRectF& srcrect, Unit_ unit_);
    UINT BeginContainer(const TGPRect& dstrect, const TGPRect& srcrect, Unit_ unit_);
    UINT BeginContainer();
    Status EndContainer(UINT state);
    Status AddMetafileComment(const BYTE* data, UINT sizeData);
    Status GetLastStatus();

    GpGraphics* nativeGraphics = nullptr;
    Status lastResult = Ok;

private:
    Status SetStatus(Status status);
};

// ---- Native handles of optional arguments ------------------------------------------------------

// The handle of an object argument, nullptr for a missing object.
inline GpMatrix* NativeOf(TGPMatrix* object) { return object ? object->nativeMatrix : nullptr; }
inline GpRegion* NativeOf(TGPRegion* object) { return object ? object->nativeRegion : nullptr; }
inline GpFontFamily* NativeOf(TGPFontFamily* object) { return object ? object->nativeFamily : nullptr; }
inline GpFontCollection* NativeOf(TGPFontCollection* object) { return object ? object->nativeFontCollection : nullptr; }
inline GpFont* NativeOf(TGPFont* object) { return object ? object->nativeFont : nullptr; }
inline GpStringFormat* NativeOf(TGPStringFormat* object) { return object ? object->nativeFormat : nullptr; }
inline GpImage* NativeOf(TGPImage* object) { return object ? object->nativeImage : nullptr; }
inline GpImageAttributes* NativeOf(TGPImageAttributes* object) { return object ? object->nativeImageAttr : nullptr; }
inline GpBrush* NativeOf(TGPBrush* object) { return object ? object->nativeBrush : nullptr; }
inline GpCustomLineCap* NativeOf(TGPCustomLineCap* object) { return object ? object->nativeCap : nullptr; }
inline GpPen* NativeOf(TGPPen* object) { return object ? object->nativePen : nullptr; }
inline GpPath* NativeOf(TGPGraphicsPath* object) { return object ? object->nativePath : nullptr; }
inline GpCachedBitmap* NativeOf(TGPCachedBitmap* object) { return object ? object->nativeCachedBitmap : nullptr; }
inline GpGraphics* NativeOf(TGPGraphics* object) { return object ? object->nativeGraphics : nullptr; }
inline GpBitmap* NativeOf(TGPBitmap* object) { return object ? static_cast<GpBitmap*>(object->nativeImage) : nullptr; }

} // namespace VodGDIPlusClasses
