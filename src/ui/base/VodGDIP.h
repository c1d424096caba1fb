#pragma once
// VodGDIP: the static GDI+ object layer through which every styled control draws. One class
// per GDI+ object kind, each holding its native handle and the last failure status of its
// object, the drawing surface TGPGraphics with its text helpers, the layer's GDI+ start-up
// and shut-down, four process-wide look flags, the ARGB colour helpers and the geometry
// records.
//
// Status model (every class): a constructor records the status of its creating call, Ok
// included; every later operation returns the status of its own call and records it only
// when it is not Ok, so the recorded status is the latest failure since creation or since
// the last GetLastStatus (which returns it and resets it to Ok). Nothing raises on a GDI+
// failure: a wrapper whose creation failed has a null handle, and operations on it fail
// with a status. A getter whose call fails returns 0 where documented, else an unspecified
// value. The only exception is std::bad_alloc when no memory can be had for a wrapper.
//
// Ownership: a wrapper owns its native object. Objects passed as arguments are borrowed (only
// their handles are used). Objects returned by Clone, TGPPen::GetBrush,
// TGPTextureBrush::GetImage, TGPImage::GetThumbnailImage and TGPBitmap::FromStream are new
// and owned by the caller. The generic font families are shared and never freed. Wrapper
// memory comes from GDI+'s allocator (GdipAlloc), zero-filled.
//
// Platform notes (libgdiplus):
//  - A path gradient fades over a circle of radius min(width, height) / 2 around its centre
//    whatever the path's shape, so a wide path does not get a wide sheen; controls that need
//    one build it another way.
//  - TGPGraphics on a device context draws on the context's pixels through the GDI+ facade
//    (GdiSurface.h); ResetClip and ResetTransform return to the context's clip and origin.
//  - Lines include their end point and DrawRectangle covers width + 1 by height + 1 pixels.
//
// Thread-safety: UI thread only; the look flags and the generic font families are
// unguarded process-wide state.
#include "platform/core/Component.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdiplus/GdiPlusEnums.h"
#include "platform/gdiplus/GdiPlusFlat.h"
#include "ui/base/VodTypes_JSON.h"

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

class TFont;
class TStream;

// ---- Values and records -----------------------------------------------------------------

using ARGB = GdiPlus::ARGB;
using PARGB = ARGB*;
using PGPColor = ARGB*;
using TGPPointF = GdiPlus::GpPointF;
using TGPPoint = GdiPlus::GpPoint;
using TGPRectF = GdiPlus::GpRectF;
using TGPRect = GdiPlus::GpRect;
using PGPPointF = TGPPointF*;
using PGPPoint = TGPPoint*;
using TMatrixArray = std::array<float, 6>; // m11, m12, m21, m22, dx, dy
using ColorMatrix = GdiPlus::ColorMatrix;
using ColorMap = GdiPlus::ColorMap;
using ColorPalette = GdiPlus::ColorPalette;
using EncoderParameters = GdiPlus::EncoderParameters;
using ImageAbort = GdiPlus::ImageAbort;
using TGUID = GdiPlus::GUID;

// The enumerations and values of the interface, shared with the run-time binding.
using namespace GdiPlusEnums;

enum TGPImageFormat {
    ifUndefined,
    ifMemoryBMP,
    ifBMP,
    ifEMF,
    ifWMF,
    ifJPEG,
    ifPNG,
    ifGIF,
    ifTIFF,
    ifEXIF,
    ifIcon,
};

// The AntiAlias property of the styled controls; each control maps it to GDI+ settings.
enum TAntiAlias { aaNone, aaClearType, aaAntiAlias };

// ---- The object classes --------------------------------------------------------------------

class TGPGraphics;
class TGPPen;
class TGPBrush;
class TGPTextureBrush;
class TGPPathGradientBrush;
class TGPGraphicsPath;
class TGPRegion;
class TGPImage;
class TGPBitmap;
class TGPImageAttributes;
class TGPFont;
class TGPFontFamily;
class TGPFontCollection;
class TGPStringFormat;
class TGPMatrix;

struct TGPNative;

// The base of every wrapper: instances live in GDI+'s memory. When GdipAlloc has no memory
// (GDI+ not running), the layer starts GDI+ once more and tries again; a second failure
// raises std::bad_alloc.
class TGdiplusBase : public TObject {
    WL_CLASS(TGdiplusBase, TObject)
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* pointer) noexcept;

    // The object's published properties as JSON text, in files and streams (VodTypes_JSON.h).
    VOD_JSON_MEMBERS

    // The allocator the layer uses (GdipAlloc unless a test replaced it); nullptr restores it.
    using TAllocateFunction = void* (*)(std::size_t size);
    static void SetAllocateFunction(TAllocateFunction allocate);
};

// A 3 x 2 affine matrix.
class TGPMatrix : public TGdiplusBase {
    WL_CLASS(TGPMatrix, TGdiplusBase)
    friend struct TGPNative;
public:
    TGPMatrix(); // identity
    TGPMatrix(float m11, float m12, float m21, float m22, float dx, float dy);
    // The matrix mapping rect onto the parallelogram of the three points dstplg.
    TGPMatrix(const TGPRectF& rect, const TGPPointF* dstplg);
    TGPMatrix(const TGPRect& rect, const TGPPoint* dstplg);
    ~TGPMatrix() override;

    // A copy; nullptr when the recorded status is not Ok after cloning.
    TGPMatrix* Clone();
    Status GetElements(TMatrixArray& m);
    Status SetElements(float m11, float m12, float m21, float m22, float dx, float dy);
    // dx and dy; 0 when the elements cannot be read.
    float OffsetX();
    float OffsetY();
    Status Reset();
    Status Multiply(TGPMatrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    Status Translate(float offsetX, float offsetY, MatrixOrder order = MatrixOrderPrepend);
    Status Scale(float scaleX, float scaleY, MatrixOrder order = MatrixOrderPrepend);
    Status Rotate(float angle, MatrixOrder order = MatrixOrderPrepend);
    // Rotation about center, built from three recorded steps; returns the last step's status.
    Status RotateAt(float angle, const TGPPointF& center, MatrixOrder order = MatrixOrderPrepend);
    Status Shear(float shearX, float shearY, MatrixOrder order = MatrixOrderPrepend);
    Status Invert();
    Status TransformPoints(TGPPointF* pts, int count = 1);
    Status TransformPoints(TGPPoint* pts, int count = 1);
    Status TransformVectors(TGPPointF* pts, int count = 1);
    Status TransformVectors(TGPPoint* pts, int count = 1);
    // False when the call fails.
    bool IsInvertible();
    bool IsIdentity();
    Status GetLastStatus();

protected:
    TGPMatrix(GdiPlus::GpMatrix* nativeMatrix, Status status);
    Status SetStatus(Status status);

    GdiPlus::GpMatrix* nativeMatrix = nullptr;
    Status lastResult = Ok;
};

class TGPStringFormat : public TGdiplusBase {
    WL_CLASS(TGPStringFormat, TGdiplusBase)
    friend struct TGPNative;
public:
    explicit TGPStringFormat(int formatFlags = 0, std::uint16_t language = LANG_NEUTRAL);
    // A copy of format (nullptr copies a null handle, which fails).
    explicit TGPStringFormat(TGPStringFormat* format);
    // Adopts a native format.
    TGPStringFormat(GdiPlus::GpStringFormat* clonedStringFormat, Status status);
    ~TGPStringFormat() override;

    Status SetAlignment(StringAlignment align);
    StringAlignment GetAlignment();
    Status SetLineAlignment(StringAlignment align);
    StringAlignment GetLineAlignment();
    Status SetTrimming(StringTrimming trimming);
    StringTrimming GetTrimming();
    Status SetFormatFlags(int flags);
    int GetFormatFlags();
    Status SetHotkeyPrefix(HotkeyPrefix hotkeyPrefix);
    HotkeyPrefix GetHotkeyPrefix();

protected:
    Status SetStatus(Status status);

    GdiPlus::GpStringFormat* nativeFormat = nullptr;
    Status lastError = Ok;
};

class TGPBrush : public TGdiplusBase {
    WL_CLASS(TGPBrush, TGdiplusBase)
    friend struct TGPNative;
public:
    // No native brush; records NotImplemented.
    TGPBrush();
    // Adopts a native brush.
    TGPBrush(GdiPlus::GpBrush* nativeBrush, Status status);
    ~TGPBrush() override;

protected:
    struct NoBrush {};
    // Creates nothing and records nothing (the argument-less constructors of the kinds).
    explicit TGPBrush(NoBrush) {}
    Status SetStatus(Status status);

    GdiPlus::GpBrush* nativeBrush = nullptr;
    Status lastResult = Ok;
};

class TGPSolidBrush : public TGPBrush {
    WL_CLASS(TGPSolidBrush, TGPBrush)
public:
    explicit TGPSolidBrush(ARGB color);
    TGPSolidBrush() : TGPBrush(NoBrush{}) {}
};

class TGPHatchBrush : public TGPBrush {
    WL_CLASS(TGPHatchBrush, TGPBrush)
public:
    TGPHatchBrush(HatchStyle hatchStyle, ARGB foreColor, ARGB backColor = 0xFF000000);
    TGPHatchBrush() : TGPBrush(NoBrush{}) {}
    HatchStyle GetHatchStyle();
    Status GetForegroundColor(ARGB& color);
    Status GetBackgroundColor(ARGB& color);
};

class TGPTextureBrush : public TGPBrush {
    WL_CLASS(TGPTextureBrush, TGPBrush)
public:
    explicit TGPTextureBrush(TGPImage* image, WrapMode wrapMode = WrapModeTile);
    TGPTextureBrush(TGPImage* image, WrapMode wrapMode, const TGPRectF& dstRect);
    TGPTextureBrush(TGPImage* image, WrapMode wrapMode, const TGPRect& dstRect);
    TGPTextureBrush(TGPImage* image, WrapMode wrapMode, float dstX, float dstY, float dstWidth, float dstHeight);
    TGPTextureBrush(TGPImage* image, WrapMode wrapMode, int dstX, int dstY, int dstWidth, int dstHeight);
    TGPTextureBrush(TGPImage* image, const TGPRectF& dstRect, TGPImageAttributes* imageAttributes = nullptr);
    TGPTextureBrush(TGPImage* image, const TGPRect& dstRect, TGPImageAttributes* imageAttributes = nullptr);
    TGPTextureBrush() : TGPBrush(NoBrush{}) {}

    Status ResetTransform();
    Status TranslateTransform(float dx, float dy, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(float sx, float sy, MatrixOrder order = MatrixOrderPrepend);
    Status RotateTransform(float angle, MatrixOrder order = MatrixOrderPrepend);
    Status SetWrapMode(WrapMode wrapMode);
    WrapMode GetWrapMode();
    // A new image wrapper (owned by the caller) around the brush's image.
    TGPImage* GetImage();
};

class TGPLinearGradientBrush : public TGPBrush {
    WL_CLASS(TGPLinearGradientBrush, TGPBrush)
public:
    // Wrap mode WrapModeTile for every form.
    TGPLinearGradientBrush(const TGPPointF& point1, const TGPPointF& point2, ARGB color1, ARGB color2);
    TGPLinearGradientBrush(const TGPPoint& point1, const TGPPoint& point2, ARGB color1, ARGB color2);
    TGPLinearGradientBrush(const TGPRectF& rect, ARGB color1, ARGB color2, LinearGradientMode mode);
    TGPLinearGradientBrush(const TGPRect& rect, ARGB color1, ARGB color2, LinearGradientMode mode);
    TGPLinearGradientBrush(const TGPRectF& rect, ARGB color1, ARGB color2, float angle, bool isAngleScalable = false);
    TGPLinearGradientBrush(const TGPRect& rect, ARGB color1, ARGB color2, float angle, bool isAngleScalable = false);
    // No native brush; records NotImplemented (as the plain TGPBrush does).
    TGPLinearGradientBrush() = default;

    Status SetGammaCorrection(bool useGammaCorrection);
    // count of 0 or less records InvalidParameter without calling GDI+.
    Status SetInterpolationColors(const ARGB* presetColors, const float* blendPositions, int count);
};

class TGPPathGradientBrush : public TGPBrush {
    WL_CLASS(TGPPathGradientBrush, TGPBrush)
public:
    // The gradient over the path's figure (see the platform note on its reach above).
    explicit TGPPathGradientBrush(TGPGraphicsPath* path);

    // Both return the brush's recorded status rather than the call's.
    Status GetCenterColor(ARGB& color);
    Status SetCenterColor(ARGB color);
    int GetPointCount();
    Status GetCenterPoint(TGPPointF& point);
    Status GetCenterPoint(TGPPoint& point);
    Status SetCenterPoint(const TGPPointF& point);
    Status SetCenterPoint(const TGPPoint& point);
    Status SetWrapMode(WrapMode wrapMode);
    Status SetGammaCorrection(bool useGammaCorrection);
    // count of 0 or less, or no colours, records InvalidParameter.
    Status SetInterpolationColors(const ARGB* presetColors, const float* blendPositions, int count);
    // Fills colors with the surround colours when count is at least their number, and sets
    // count to it; no array: InvalidParameter; too small: InsufficientBuffer.
    Status GetSurroundColors(ARGB* colors, int& count);
    // Sets count colours when 0 < count <= the point count and sets count to the number GDI+
    // took; otherwise InvalidParameter with count unchanged.
    Status SetSurroundColors(const ARGB* colors, int& count);
};

class TGPPen : public TGdiplusBase {
    WL_CLASS(TGPPen, TGdiplusBase)
    friend struct TGPNative;
public:
    explicit TGPPen(ARGB color, float width = 1.0f); // width in world units
    explicit TGPPen(TGPBrush* brush, float width = 1.0f);
    ~TGPPen() override;

    Status SetBrush(TGPBrush* brush);
    // A new brush wrapper of the pen's fill kind (owned by the caller); nullptr for an
    // unknown kind. Path and linear gradient wrappers record NotImplemented.
    TGPBrush* GetBrush();
    // The pen's fill type (PenType values).
    int GetPenType();
    Status SetDashStyle(DashStyle dashStyle);
    DashStyle GetDashStyle();
    Status SetEndCap(int endCap);

protected:
    Status SetStatus(Status status);

    GdiPlus::GpPen* nativePen = nullptr;
    Status lastResult = Ok;
};

class TGPRegion : public TGdiplusBase {
    WL_CLASS(TGPRegion, TGdiplusBase)
    friend struct TGPNative;
public:
    explicit TGPRegion(const TGPRectF& rect);
    explicit TGPRegion(TGPGraphicsPath* path);
    ~TGPRegion() override;

    Status Exclude(TGPGraphicsPath* path);
    Status Union(TGPRegion* region);

protected:
    Status SetStatus(Status status);

    GdiPlus::GpRegion* nativeRegion = nullptr;
    Status lastResult = Ok;
};

// An (always empty) font collection: GDI+ here has only the installed fonts.
class TGPFontCollection : public TGdiplusBase {
    WL_CLASS(TGPFontCollection, TGdiplusBase)
    friend struct TGPNative;
public:
    TGPFontCollection() = default;

protected:
    GdiPlus::GpFontCollection* nativeFontCollection = nullptr;
    ::Status lastResult = Ok;
};

class TGPFontFamily : public TGdiplusBase {
    WL_CLASS(TGPFontFamily, TGdiplusBase)
    friend struct TGPNative;
public:
    // The installed family of that name; FontFamilyNotFound when there is none.
    explicit TGPFontFamily(const QString& name, TGPFontCollection* fontCollection = nullptr);
    // Adopts a native family.
    TGPFontFamily(GdiPlus::GpFontFamily* nativeOrig, ::Status status);
    ~TGPFontFamily() override;

    // The shared generic families, made on first use; never free them.
    static TGPFontFamily* GenericSansSerif();
    static TGPFontFamily* GenericSerif();
    static TGPFontFamily* GenericMonospace();

    // The recorded status (not reset).
    ::Status Status() const { return lastResult; }

protected:
    GdiPlus::GpFontFamily* nativeFamily = nullptr;
    ::Status lastResult = Ok;
};

class TGPFont : public TGdiplusBase {
    WL_CLASS(TGPFont, TGdiplusBase)
    friend struct TGPNative;
public:
    // style: FontStyle bits (bold 1, italic 2, underline 4, strikeout 8).
    TGPFont(TGPFontFamily* family, float emSize, int style = FontStyleRegular, Unit_ unit = UnitPoint);
    // A font of the named family; when that fails, of the generic sans serif family.
    TGPFont(const QString& familyName, float emSize, int style = FontStyleRegular, Unit_ unit = UnitPoint,
            TGPFontCollection* fontCollection = nullptr);
    // Adopts a native font.
    TGPFont(GdiPlus::GpFont* font, ::Status status);
    ~TGPFont() override;

    ::Status Status() const { return lastResult; }

protected:
    ::Status SetStatus(::Status status);

    GdiPlus::GpFont* nativeFont = nullptr;
    ::Status lastResult = Ok;
};

class TGPGraphicsPath : public TGdiplusBase {
    WL_CLASS(TGPGraphicsPath, TGdiplusBase)
    friend struct TGPNative;
public:
    explicit TGPGraphicsPath(FillMode fillMode = FillModeAlternate);
    TGPGraphicsPath(const TGPPointF* points, const std::uint8_t* types, int count, FillMode fillMode = FillModeAlternate);
    // Adopts a native path (status Ok).
    explicit TGPGraphicsPath(GdiPlus::GpPath* nativePath);
    ~TGPGraphicsPath() override;

    Status Reset();
    Status CloseFigure();
    Status AddLine(const TGPPointF& pt1, const TGPPointF& pt2);
    Status AddLine(float x1, float y1, float x2, float y2);
    Status AddLines(const TGPPoint* points, int count);
    Status AddRectangle(const TGPRectF& rect);
    Status AddRectangle(const TGPRect& rect);
    Status AddArc(const TGPRectF& rect, float startAngle, float sweepAngle);
    Status AddArc(float x, float y, float width, float height, float startAngle, float sweepAngle);
    Status AddEllipse(const TGPRectF& rect);
    Status AddEllipse(float x, float y, float width, float height);
    Status AddPie(const TGPRectF& rect, float startAngle, float sweepAngle);
    Status AddPie(float x, float y, float width, float height, float startAngle, float sweepAngle);
    Status AddPolygon(const TGPPointF* points, int count);
    Status AddPolygon(const TGPPoint* points, int count);
    Status AddCurve(const TGPPointF* points, int count);
    Status AddCurve(const TGPPoint* points, int count);
    Status AddCurve(const TGPPoint* points, int count, float tension);
    Status AddBezier(const TGPPoint& pt1, const TGPPoint& pt2, const TGPPoint& pt3, const TGPPoint& pt4);
    Status AddBezier(const TGPPointF& pt1, const TGPPointF& pt2, const TGPPointF& pt3, const TGPPointF& pt4);
    Status AddBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
    // length is passed through (-1: the whole text).
    Status AddString(const QString& string_, int length, TGPFontFamily* family, int style, float emSize,
                     const TGPPointF& origin, TGPStringFormat* format);
    Status AddString(const QString& string_, int length, TGPFontFamily* family, int style, float emSize,
                     const TGPRectF& layoutRect, TGPStringFormat* format);
    Status GetBounds(TGPRectF& bounds, TGPMatrix* matrix = nullptr, TGPPen* pen = nullptr);
    // 0 when the call fails.
    int GetPointCount();
    Status GetPathPoints(TGPPointF* points, int count);
    Status GetPathTypes(std::uint8_t* types, int count);

protected:
    Status SetStatus(Status status);

    GdiPlus::GpPath* nativePath = nullptr;
    Status lastResult = Ok;
};

class TGPImage : public TGdiplusBase {
    WL_CLASS(TGPImage, TGdiplusBase)
    friend struct TGPNative;
public:
    explicit TGPImage(const QString& filename, bool useEmbeddedColorManagement = false);
    // Decodes the stream from its position; the stream is used only during the call.
    explicit TGPImage(TStream* stream, bool useEmbeddedColorManagement = false);
    // Adopts a native image.
    TGPImage(GdiPlus::GpImage* nativeImage, Status status);
    ~TGPImage() override;

    // 0 when the call fails.
    unsigned GetWidth();
    unsigned GetHeight();
    unsigned Width() { return GetWidth(); }
    unsigned Height() { return GetHeight(); }
    TGPImageFormat GetFormat();
    int GetPixelFormat();
    int GetPixelDepth();
    bool HasAlphaChannel();
    bool HasPalette();
    // A new image (owned by the caller) adopting the thumbnail with this image's status.
    TGPImage* GetThumbnailImage(unsigned thumbWidth, unsigned thumbHeight, ImageAbort callback = nullptr,
                                void* callbackData = nullptr);
    Status Save(const QString& filename, const TGUID& clsidEncoder, const EncoderParameters* encoderParams = nullptr);
    Status Save(TStream* stream, const TGUID& clsidEncoder, const EncoderParameters* encoderParams = nullptr);
    // nullptr newImage records InvalidParameter.
    Status SaveAdd(TGPImage* newImage, const EncoderParameters* encoderParams);
    Status RotateFlip(RotateFlipType rotateFlipType);

protected:
    struct NoImage {};
    explicit TGPImage(NoImage) {}
    Status SetStatus(Status status);

    GdiPlus::GpImage* nativeImage = nullptr;
    Status lastResult = Ok;
};

class TGPBitmap : public TGPImage {
    WL_CLASS(TGPBitmap, TGPImage)
public:
    explicit TGPBitmap(TStream* stream, bool useEmbeddedColorManagement = false);
    // A bitmap of its own memory, stride chosen by GDI+.
    TGPBitmap(int width, int height, int format = PixelFormat32bppARGB);
    // Adopts a native bitmap (status Ok).
    explicit TGPBitmap(GdiPlus::GpBitmap* nativeBitmap);

    static TGPBitmap* FromStream(TStream* stream, bool useEmbeddedColorManagement = false);
    Status GetPixel(int x, int y, ARGB& color);
    Status SetPixel(int x, int y, ARGB color);
    // A new GDI bitmap (the caller deletes it) of the pixels over colorBackground.
    Status GetHBITMAP(ARGB colorBackground, HBITMAP& hbmReturn);
};

class TGPImageAttributes : public TGdiplusBase {
    WL_CLASS(TGPImageAttributes, TGdiplusBase)
    friend struct TGPNative;
public:
    TGPImageAttributes();
    ~TGPImageAttributes() override;

    // A copy carrying this object's recorded status.
    TGPImageAttributes* Clone();
    Status SetToIdentity(ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status Reset(ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status SetColorMatrix(const ColorMatrix& colorMatrix, ColorMatrixFlags mode = ColorMatrixFlagsDefault,
                          ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status ClearColorMatrix(ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status SetColorMatrices(const ColorMatrix& colorMatrix, const ColorMatrix& grayMatrix,
                            ColorMatrixFlags mode = ColorMatrixFlagsDefault, ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status ClearColorMatrices(ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status SetThreshold(float threshold, ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status ClearThreshold(ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status SetGamma(float gamma, ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status ClearGamma(ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status SetNoOp(ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status ClearNoOp(ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status SetColorKey(ARGB colorLow, ARGB colorHigh, ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status ClearColorKey(ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status SetOutputChannel(ColorChannelFlags channelFlags, ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status ClearOutputChannel(ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status SetOutputChannelColorProfile(const QString& colorProfileFilename, ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status ClearOutputChannelColorProfile(ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status SetRemapTable(unsigned mapSize, const ColorMap* map, ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status ClearRemapTable(ColorAdjustType type_ = ColorAdjustTypeDefault);
    Status SetBrushRemapTable(unsigned mapSize, const ColorMap* map);
    Status ClearBrushRemapTable();
    Status SetWrapMode(WrapMode wrap, ARGB color = 0xFF000000, bool clamp = false);
    Status GetAdjustedPalette(ColorPalette* colorPalette, ColorAdjustType colorAdjustType);
    Status GetLastStatus();

protected:
    TGPImageAttributes(GdiPlus::GpImageAttributes* imageAttr, Status status);
    Status SetStatus(Status status);

    GdiPlus::GpImageAttributes* nativeImageAttr = nullptr;
    Status lastResult = Ok;
};

// The drawing surface: made on a device context or on an image, configured, used and freed
// within one paint or measure call.
class TGPGraphics : public TGdiplusBase {
    WL_CLASS(TGPGraphics, TGdiplusBase)
    friend struct TGPNative;
public:
    // On the device context's pixels, at its origin and inside its clip.
    explicit TGPGraphics(HDC hdc);
    // On an image; a null image leaves a null handle and status Ok.
    explicit TGPGraphics(TGPImage* image);
    ~TGPGraphics() override;

    static TGPGraphics* FromImage(TGPImage* image);

    // Neither recorded nor returned.
    void Flush(FlushIntention intention = FlushIntentionFlush);
    Status Clear(ARGB color);
    // The device context to draw on with GDI between GetHDC and ReleaseHDC, after the GDI+
    // drawing so far is flushed: for a graphics made on a device context that context;
    // nullptr for one made on an image (GDI cannot draw on a GDI+ bitmap here).
    HDC GetHDC();
    void ReleaseHDC(HDC hdc);

    Status SetTransform(TGPMatrix* matrix);
    Status ResetTransform();
    Status MultiplyTransform(TGPMatrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    Status TranslateTransform(float dx, float dy, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(float sx, float sy, MatrixOrder order = MatrixOrderPrepend);
    Status RotateTransform(float angle, MatrixOrder order = MatrixOrderPrepend);
    Status SetSmoothingMode(int smoothingMode);
    // -1 when the call fails.
    int GetSmoothingMode();
    Status SetTextRenderingHint(TextRenderingHint newMode);
    TextRenderingHint GetTextRenderingHint();
    Status SetCompositingQuality(int compositingQuality);
    int GetCompositingQuality();
    Status SetClip(TGPRegion* region, CombineMode combineMode = CombineModeReplace);
    Status SetClip(TGPGraphicsPath* path, CombineMode combineMode = CombineModeReplace);
    Status ExcludeClip(const TGPRectF& rect);
    Status ExcludeClip(TGPRegion* region);
    Status ResetClip();
    Status GetLastStatus();

    Status DrawLine(TGPPen* pen, float x1, float y1, float x2, float y2);
    Status DrawRectangle(TGPPen* pen, const TGPRectF& rect);
    Status DrawRectangle(TGPPen* pen, float x, float y, float width, float height);
    Status DrawArc(TGPPen* pen, float x, float y, float width, float height, float startAngle, float sweepAngle);
    Status DrawArc(TGPPen* pen, const TGPRectF& rect, float startAngle, float sweepAngle);
    Status DrawBezier(TGPPen* pen, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
    Status DrawBezier(TGPPen* pen, const TGPPointF& pt1, const TGPPointF& pt2, const TGPPointF& pt3,
                      const TGPPointF& pt4);
    Status DrawBeziers(TGPPen* pen, const TGPPointF* points, int count);
    Status DrawEllipse(TGPPen* pen, const TGPRectF& rect);
    Status DrawEllipse(TGPPen* pen, float x, float y, float width, float height);
    Status DrawEllipse(TGPPen* pen, const TGPRect& rect);
    Status DrawEllipse(TGPPen* pen, int x, int y, int width, int height);
    // A null pen or path passes a null handle.
    Status DrawPath(TGPPen* pen, TGPGraphicsPath* path);
    Status FillRectangle(TGPBrush* brush, const TGPRectF& rect);
    Status FillRectangle(TGPBrush* brush, float x, float y, float width, float height);
    Status FillEllipse(TGPBrush* brush, const TGPRectF& rect);
    Status FillEllipse(TGPBrush* brush, float x, float y, float width, float height);
    Status FillEllipse(TGPBrush* brush, const TGPRect& rect);
    Status FillEllipse(TGPBrush* brush, int x, int y, int width, int height);
    Status FillPolygon(TGPBrush* brush, const TGPPointF* points, int count, FillMode fillMode = FillModeAlternate);
    Status FillPolygon(TGPBrush* brush, const TGPPoint* points, int count, FillMode fillMode = FillModeAlternate);
    Status FillPath(TGPBrush* brush, TGPGraphicsPath* path);

    // Images (a null image passes a null handle).
    Status DrawImage(TGPImage* image, int x, int y); // natural size
    Status DrawImage(TGPImage* image, float x, float y, float width, float height);
    Status DrawImage(TGPImage* image, const TGPRectF& rect);
    Status DrawImageRect(TGPImage* image, int x, int y, int w, int h);
    // Each value rounded to the nearest integer (halves to even) first.
    Status DrawImageRect(TGPImage* image, const TGPRectF& ARect);
    Status DrawImage(TGPImage* image, const TGPRectF& destRect, float srcx, float srcy, float srcwidth,
                     float srcheight, Unit_ srcUnit, TGPImageAttributes* imageAttributes = nullptr,
                     ImageAbort callback = nullptr, void* callbackData = nullptr);

    // Strings (font, format and brush may be null). MeasureString measures length
    // characters (-1: the whole string); the bounding box starts at zero.
    Status MeasureString(const QString& string_, int length, TGPFont* font, const TGPRectF& layoutRect,
                         TGPStringFormat* stringFormat, TGPRectF& boundingBox, int* codepointsFitted = nullptr,
                         int* linesFilled = nullptr);
    Status MeasureString(const QString& string_, int length, TGPFont* font, const TGPPointF& origin,
                         TGPStringFormat* stringFormat, TGPRectF& boundingBox);
    Status MeasureString(const QString& string_, int length, TGPFont* font, const TGPRectF& layoutRect,
                         TGPRectF& boundingBox);
    // DrawString ignores length and always draws the whole string.
    Status DrawString(const QString& string_, int length, TGPFont* font, const TGPRectF& layoutRect,
                      TGPStringFormat* stringFormat, TGPBrush* brush);
    Status DrawString(const QString& string_, int length, TGPFont* font, const TGPPointF& origin,
                      TGPStringFormat* stringFormat, TGPBrush* brush);
    Status DrawString(const QString& string_, int length, TGPFont* font, const TGPPointF& origin, TGPBrush* brush);

    // Text helpers over class-library fonts. A new font (owned by the caller) for the font's name, style and size in points; a name
    // that is not installed gives "Arial".
    static TGPFont* MakeFont(const TFont& AFont);
    static TGPFont* MakeFont(const TFont& AFont, int ASize);
    // The width or height GDI+ measures for the text, rounded (halves to even); 0 when the
    // measurement fails.
    int TextWidth(const QString& string_, const TFont& font);
    int TextHeight(const QString& string_, const TFont& font);
    // Draws (or, with DT_CALCRECT = $400 in style, measures) one line of text at rect's top
    // left in the font's colour, with a background when bkColor is not clNone; measuring
    // updates rect.Right and rect.Bottom. Returns rect.Bottom - rect.Top.
    int DrawText(const QString& string_, int len, TRect& rect, const TFont& font, unsigned style,
                 TColor bkColor);

protected:
    Status SetStatus(Status status);

    GdiPlus::GpGraphics* nativeGraphics = nullptr;
    Status lastResult = Ok;
};

// The native handles of wrappers (a null wrapper gives a null handle), for the layer's own
// calls and for code that hands a wrapper's object to the flat interface.
struct TGPNative {
    static GdiPlus::GpMatrix* Of(const TGPMatrix* matrix) { return matrix ? matrix->nativeMatrix : nullptr; }
    static GdiPlus::GpStringFormat* Of(const TGPStringFormat* format) { return format ? format->nativeFormat : nullptr; }
    static GdiPlus::GpBrush* Of(const TGPBrush* brush) { return brush ? brush->nativeBrush : nullptr; }
    // Puts a native brush into a wrapper made without one (TGPPen::GetBrush).
    static void Adopt(TGPBrush* brush, GdiPlus::GpBrush* native) { brush->nativeBrush = native; }
    static GdiPlus::GpPen* Of(const TGPPen* pen) { return pen ? pen->nativePen : nullptr; }
    static GdiPlus::GpRegion* Of(const TGPRegion* region) { return region ? region->nativeRegion : nullptr; }
    static GdiPlus::GpFontCollection* Of(const TGPFontCollection* collection)
    {
        return collection ? collection->nativeFontCollection : nullptr;
    }
    static GdiPlus::GpFontFamily* Of(const TGPFontFamily* family) { return family ? family->nativeFamily : nullptr; }
    static GdiPlus::GpFont* Of(const TGPFont* font) { return font ? font->nativeFont : nullptr; }
    static GdiPlus::GpPath* Of(const TGPGraphicsPath* path) { return path ? path->nativePath : nullptr; }
    static GdiPlus::GpImage* Of(const TGPImage* image) { return image ? image->nativeImage : nullptr; }
    static GdiPlus::GpImageAttributes* Of(const TGPImageAttributes* attributes)
    {
        return attributes ? attributes->nativeImageAttr : nullptr;
    }
    static GdiPlus::GpGraphics* Of(const TGPGraphics* graphics) { return graphics ? graphics->nativeGraphics : nullptr; }
};

// ---- Unit routines --------------------------------------------------------------------------

TGPPoint MakeGPPoint(int X, int Y);
TGPRectF MakeGPRectF(float X, float Y, float Width, float Height);
// a shl 24 or r shl 16 or g shl 8 or b.
ARGB PackARGB(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b);
ARGB OpaqueARGB(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// The colour through ColorToRGB, then packed with that alpha (red is the TColor's low byte).
ARGB AlphaColorToARGB(std::uint8_t alpha, TColor color);
ARGB ColorToOpaqueARGB(TColor color);
std::uint8_t ARGBRed(ARGB color);
std::uint8_t ARGBGreen(ARGB color);
std::uint8_t ARGBBlue(ARGB color);

// The look flags set by the toolbar library and read by the controls (all False at start).
void SetGlobalScenicRibbon(bool value);
bool GlobalScenicRibbon();
void SetGlobalIsWin8(bool value);
bool GlobalIsWin8();
void SetGlobalIsWin10(bool value);
void SetGlobalTabGlass(bool value);
bool GlobalTabGlass();
// Always 1.0.
float GlobalScaleFactor();

// The unit's GDI+ session: StartGdiplusStatic at the library's start-up (before forms are
// made; a GDI+ session with the background thread suppressed), StopGdiplusStatic at its
// finalisation. Both run once per start-up; a repeated call does nothing.
void StartGdiplusStatic();
void StopGdiplusStatic();
