#pragma once
// The GDI+ flat interface as libgdiplus exports it: the records in the LP64 layouts it
// expects and the functions the GDI+ object layer, the pictures and the text code call.
//
// Everything lives in namespace GdiPlus; the functions have C linkage, so they bind to
// libgdiplus's own exports. Calls that libgdiplus gets wrong or lacks for us (graphics on
// a device context, image streams, bitmap locking, point transforms, font families,
// start-up and shut-down, device bitmaps and regions) are deliberately not declared here:
// use the facade of GdiPlusFacade.h instead, which has its own names.
//
// Types: REAL is float, BOOL a 32-bit int (TRUE = any non-zero value), ARGB a 32-bit
// colour (alpha 24-31, red 16-23, green 8-15, blue 0-7), WCHAR a UTF-16 unit (char16_t).
// Every enumeration travels as a 32-bit int with GDI+'s published values.
//
// Error model: every function returns a GpStatus (Ok = 0) and writes its outputs only on Ok.
// Thread-safety: libgdiplus objects are not thread-safe; a handle belongs to one thread.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <cstdint>

namespace GdiPlus {

using REAL = float;
using BOOL = std::int32_t;
using INT = std::int32_t;
using UINT = std::uint32_t;
using ARGB = std::uint32_t;
using BYTE = std::uint8_t;
using WCHAR = char16_t;
using LANGID = std::uint16_t;
using ULONG_PTR = std::uintptr_t;

using GpStatus = INT;
using GpUnit = INT;
using GpFillMode = INT;
using GpMatrixOrder = INT;
using GpCombineMode = INT;
using GpWrapMode = INT;
using GpFlushIntention = INT;
using PixelFormat = INT;
using GraphicsContainer = UINT;
using GraphicsState = UINT;

// Statuses.
inline constexpr GpStatus Ok = 0;
inline constexpr GpStatus GenericError = 1;
inline constexpr GpStatus InvalidParameter = 2;
inline constexpr GpStatus OutOfMemory = 3;
inline constexpr GpStatus ObjectBusy = 4;
inline constexpr GpStatus InsufficientBuffer = 5;
inline constexpr GpStatus NotImplemented = 6;
inline constexpr GpStatus Win32Error = 7;
inline constexpr GpStatus WrongState = 8;
inline constexpr GpStatus FileNotFound = 10;
inline constexpr GpStatus UnknownImageFormat = 13;
inline constexpr GpStatus FontFamilyNotFound = 14;
inline constexpr GpStatus FontStyleNotFound = 15;
inline constexpr GpStatus UnsupportedGdiplusVersion = 17;
inline constexpr GpStatus GdiplusNotInitialized = 18;

// The values the platform code itself passes.
inline constexpr GpUnit UnitWorld = 0;
inline constexpr GpUnit UnitDisplay = 1;
inline constexpr GpUnit UnitPixel = 2;
inline constexpr GpUnit UnitPoint = 3;
inline constexpr GpUnit UnitInch = 4;
inline constexpr GpUnit UnitDocument = 5;
inline constexpr GpUnit UnitMillimeter = 6;
inline constexpr GpFillMode FillModeAlternate = 0;
inline constexpr BYTE PathPointTypeStart = 0;
inline constexpr BYTE PathPointTypeBezier = 3;
inline constexpr BYTE PathPointTypePathTypeMask = 0x07;
inline constexpr GpMatrixOrder MatrixOrderPrepend = 0;
inline constexpr GpMatrixOrder MatrixOrderAppend = 1;
inline constexpr GpCombineMode CombineModeReplace = 0;
inline constexpr GpCombineMode CombineModeIntersect = 1;
inline constexpr GpCombineMode CombineModeUnion = 2;
inline constexpr GpCombineMode CombineModeExclude = 4;
inline constexpr INT CoordinateSpaceWorld = 0;
inline constexpr INT CoordinateSpacePage = 1;
inline constexpr INT CoordinateSpaceDevice = 2;
inline constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;
inline constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
inline constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
inline constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;
inline constexpr UINT ImageLockModeRead = 1;
inline constexpr UINT ImageLockModeWrite = 2;
inline constexpr INT StringFormatFlagsMeasureTrailingSpaces = 0x0800;
inline constexpr INT StringFormatFlagsNoWrap = 0x1000;
inline constexpr INT StringFormatFlagsLineLimit = 0x2000;
inline constexpr INT StringFormatFlagsNoClip = 0x4000;
inline constexpr INT StringAlignmentNear = 0;
inline constexpr INT StringAlignmentCenter = 1;
inline constexpr INT StringAlignmentFar = 2;
inline constexpr INT StringTrimmingNone = 0;
inline constexpr INT HotkeyPrefixNone = 0;
inline constexpr INT HotkeyPrefixShow = 1;
inline constexpr INT HotkeyPrefixHide = 2;
inline constexpr INT TextRenderingHintSingleBitPerPixelGridFit = 1;
inline constexpr INT TextRenderingHintAntiAlias = 4;
inline constexpr INT SmoothingModeAntiAlias = 4;
inline constexpr INT FontStyleRegular = 0;
inline constexpr INT FontStyleBold = 1;
inline constexpr INT FontStyleItalic = 2;
inline constexpr INT FontStyleUnderline = 4;
inline constexpr INT FontStyleStrikeout = 8;
inline constexpr INT ImageTypeBitmap = 1;
inline constexpr GpFlushIntention FlushIntentionSync = 1;

// Opaque native objects. The brush and image kinds derive from their family so a derived
// handle converts to the family's handle as it does in GDI+.
struct GpGraphics {};
struct GpPen {};
struct GpBrush {};
struct GpSolidFill : GpBrush {};
struct GpHatch : GpBrush {};
struct GpTexture : GpBrush {};
struct GpLineGradient : GpBrush {};
struct GpPathGradient : GpBrush {};
struct GpPath {};
struct GpRegion {};
struct GpMatrix {};
struct GpImage {};
struct GpBitmap : GpImage {};
struct GpImageAttributes {};
struct GpFont {};
struct GpFontFamily {};
struct GpFontCollection {};
struct GpStringFormat {};
struct GpCustomLineCap {};

struct GpPointF {
    REAL X;
    REAL Y;
};
struct GpPoint {
    INT X;
    INT Y;
};
struct GpRectF {
    REAL X;
    REAL Y;
    REAL Width;
    REAL Height;
};
struct GpRect {
    INT X;
    INT Y;
    INT Width;
    INT Height;
};

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using CLSID = GUID;

// Raw image formats (GdipGetImageRawFormat), frame dimensions and the encoders' class ids.
inline constexpr GUID ImageFormatGuid(std::uint32_t first)
{
    return GUID{first, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
}
inline constexpr GUID ImageFormatUndefined = ImageFormatGuid(0xb96b3ca9);
inline constexpr GUID ImageFormatMemoryBMP = ImageFormatGuid(0xb96b3caa);
inline constexpr GUID ImageFormatBMP = ImageFormatGuid(0xb96b3cab);
inline constexpr GUID ImageFormatEMF = ImageFormatGuid(0xb96b3cac);
inline constexpr GUID ImageFormatWMF = ImageFormatGuid(0xb96b3cad);
inline constexpr GUID ImageFormatJPEG = ImageFormatGuid(0xb96b3cae);
inline constexpr GUID ImageFormatPNG = ImageFormatGuid(0xb96b3caf);
inline constexpr GUID ImageFormatGIF = ImageFormatGuid(0xb96b3cb0);
inline constexpr GUID ImageFormatTIFF = ImageFormatGuid(0xb96b3cb1);
inline constexpr GUID ImageFormatEXIF = ImageFormatGuid(0xb96b3cb2);
inline constexpr GUID ImageFormatIcon = ImageFormatGuid(0xb96b3cb5);
inline constexpr GUID FrameDimensionTime{0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};
inline constexpr GUID FrameDimensionPage{0x7462dc86, 0x6180, 0x4c7e, {0x8e, 0x3f, 0xee, 0x73, 0x33, 0xa7, 0xa4, 0x83}};
inline constexpr CLSID EncoderGuid(std::uint32_t first)
{
    return CLSID{first, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
}
inline constexpr CLSID EncoderBMP = EncoderGuid(0x557cf400);
inline constexpr CLSID EncoderJPEG = EncoderGuid(0x557cf401);
inline constexpr CLSID EncoderGIF = EncoderGuid(0x557cf402);
inline constexpr CLSID EncoderTIFF = EncoderGuid(0x557cf405);
inline constexpr CLSID EncoderPNG = EncoderGuid(0x557cf406);
inline bool operator==(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3
        && std::equal(std::begin(a.Data4), std::end(a.Data4), std::begin(b.Data4));
}

struct ColorMatrix {
    REAL m[5][5];
};
struct ColorMap {
    ARGB oldColor;
    ARGB newColor;
};
struct ColorPalette {
    UINT Flags;
    UINT Count;
    ARGB Entries[1]; // Count entries follow
};
struct EncoderParameter {
    GUID Guid;
    UINT NumberOfValues;
    UINT Type;
    void* Value;
};
struct EncoderParameters {
    UINT Count;
    EncoderParameter Parameter[1]; // Count entries follow
};

struct CharacterRange {
    INT First;
    INT Length;
};
using PROPID = std::uint32_t;
struct PropertyItem {
    PROPID id;
    std::uint32_t length;
    std::uint16_t type;
    void* value;
};
// A path's points and point-type bytes (Count, then the two arrays: 8-aligned pointers).
struct GpPathData {
    INT Count;
    GpPointF* Points;
    BYTE* Types;
};

// Start-up records (64-bit layout: the callback pointer is 8-aligned).
using DebugEventProc = void (*)(INT level, char* message);
using NotificationHookProc = GpStatus (*)(ULONG_PTR* token);
using NotificationUnhookProc = void (*)(ULONG_PTR token);
struct GdiplusStartupInput {
    UINT GdiplusVersion;
    DebugEventProc DebugEventCallback;
    BOOL SuppressBackgroundThread;
    BOOL SuppressExternalCodecs;
};
struct GdiplusStartupOutput {
    NotificationHookProc NotificationHook;
    NotificationUnhookProc NotificationUnhook;
};

// Abort callbacks of thumbnails and image drawing: return TRUE to stop.
using ImageAbort = BOOL (*)(void* callbackData);

extern "C" {

// Memory.
void* GdipAlloc(std::size_t size);
void GdipFree(void* pointer);

// Matrices.
GpStatus GdipCreateMatrix(GpMatrix** matrix);
GpStatus GdipCreateMatrix2(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy, GpMatrix** matrix);
GpStatus GdipCreateMatrix3(const GpRectF* rect, const GpPointF* destinationPoints, GpMatrix** matrix);
GpStatus GdipCreateMatrix3I(const GpRect* rect, const GpPoint* destinationPoints, GpMatrix** matrix);
GpStatus GdipCloneMatrix(GpMatrix* matrix, GpMatrix** clone);
GpStatus GdipDeleteMatrix(GpMatrix* matrix);
GpStatus GdipSetMatrixElements(GpMatrix* matrix, REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy);
GpStatus GdipGetMatrixElements(const GpMatrix* matrix, REAL* elements);
GpStatus GdipMultiplyMatrix(GpMatrix* matrix, GpMatrix* other, GpMatrixOrder order);
GpStatus GdipTranslateMatrix(GpMatrix* matrix, REAL offsetX, REAL offsetY, GpMatrixOrder order);
GpStatus GdipScaleMatrix(GpMatrix* matrix, REAL scaleX, REAL scaleY, GpMatrixOrder order);
GpStatus GdipRotateMatrix(GpMatrix* matrix, REAL angle, GpMatrixOrder order);
GpStatus GdipShearMatrix(GpMatrix* matrix, REAL shearX, REAL shearY, GpMatrixOrder order);
GpStatus GdipInvertMatrix(GpMatrix* matrix);
GpStatus GdipTransformMatrixPoints(GpMatrix* matrix, GpPointF* points, INT count);
GpStatus GdipTransformMatrixPointsI(GpMatrix* matrix, GpPoint* points, INT count);
GpStatus GdipVectorTransformMatrixPoints(GpMatrix* matrix, GpPointF* points, INT count);
GpStatus GdipVectorTransformMatrixPointsI(GpMatrix* matrix, GpPoint* points, INT count);
GpStatus GdipIsMatrixInvertible(const GpMatrix* matrix, BOOL* result);
GpStatus GdipIsMatrixIdentity(const GpMatrix* matrix, BOOL* result);

// String formats.
GpStatus GdipCreateStringFormat(INT formatFlags, LANGID language, GpStringFormat** format);
GpStatus GdipCloneStringFormat(const GpStringFormat* format, GpStringFormat** clone);
GpStatus GdipDeleteStringFormat(GpStringFormat* format);
GpStatus GdipSetStringFormatAlign(GpStringFormat* format, INT align);
GpStatus GdipGetStringFormatAlign(const GpStringFormat* format, INT* align);
GpStatus GdipSetStringFormatLineAlign(GpStringFormat* format, INT align);
GpStatus GdipGetStringFormatLineAlign(const GpStringFormat* format, INT* align);
GpStatus GdipSetStringFormatTrimming(GpStringFormat* format, INT trimming);
GpStatus GdipGetStringFormatTrimming(const GpStringFormat* format, INT* trimming);
GpStatus GdipSetStringFormatFlags(GpStringFormat* format, INT flags);
GpStatus GdipGetStringFormatFlags(const GpStringFormat* format, INT* flags);
GpStatus GdipSetStringFormatHotkeyPrefix(GpStringFormat* format, INT hotkeyPrefix);
GpStatus GdipGetStringFormatHotkeyPrefix(const GpStringFormat* format, INT* hotkeyPrefix);

// Pens.
GpStatus GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** pen);
GpStatus GdipCreatePen2(GpBrush* brush, REAL width, GpUnit unit, GpPen** pen);
GpStatus GdipDeletePen(GpPen* pen);
GpStatus GdipSetPenBrushFill(GpPen* pen, GpBrush* brush);
GpStatus GdipGetPenBrushFill(GpPen* pen, GpBrush** brush);
GpStatus GdipGetPenFillType(GpPen* pen, INT* type);
GpStatus GdipSetPenDashStyle(GpPen* pen, INT dashStyle);
GpStatus GdipGetPenDashStyle(GpPen* pen, INT* dashStyle);
GpStatus GdipSetPenEndCap(GpPen* pen, INT endCap);
GpStatus GdipSetPenWidth(GpPen* pen, REAL width);
GpStatus GdipGetPenWidth(GpPen* pen, REAL* width);
GpStatus GdipSetPenColor(GpPen* pen, ARGB color);
GpStatus GdipGetPenColor(GpPen* pen, ARGB* color);

// Brushes.
GpStatus GdipDeleteBrush(GpBrush* brush);
GpStatus GdipCloneBrush(GpBrush* brush, GpBrush** clone);
GpStatus GdipGetBrushType(GpBrush* brush, INT* type);
GpStatus GdipCreateSolidFill(ARGB color, GpSolidFill** brush);
GpStatus GdipSetSolidFillColor(GpSolidFill* brush, ARGB color);
GpStatus GdipGetSolidFillColor(GpSolidFill* brush, ARGB* color);
GpStatus GdipCreateHatchBrush(INT hatchStyle, ARGB foreColor, ARGB backColor, GpHatch** brush);
GpStatus GdipGetHatchStyle(GpHatch* brush, INT* hatchStyle);
GpStatus GdipGetHatchForegroundColor(GpHatch* brush, ARGB* color);
GpStatus GdipGetHatchBackgroundColor(GpHatch* brush, ARGB* color);
GpStatus GdipCreateTexture(GpImage* image, GpWrapMode wrapMode, GpTexture** texture);
GpStatus GdipCreateTexture2(GpImage* image, GpWrapMode wrapMode, REAL x, REAL y, REAL width, REAL height,
                            GpTexture** texture);
GpStatus GdipCreateTexture2I(GpImage* image, GpWrapMode wrapMode, INT x, INT y, INT width, INT height,
                             GpTexture** texture);
GpStatus GdipCreateTextureIA(GpImage* image, const GpImageAttributes* attributes, REAL x, REAL y, REAL width,
                             REAL height, GpTexture** texture);
GpStatus GdipCreateTextureIAI(GpImage* image, const GpImageAttributes* attributes, INT x, INT y, INT width,
                              INT height, GpTexture** texture);
GpStatus GdipResetTextureTransform(GpTexture* brush);
GpStatus GdipTranslateTextureTransform(GpTexture* brush, REAL dx, REAL dy, GpMatrixOrder order);
GpStatus GdipScaleTextureTransform(GpTexture* brush, REAL sx, REAL sy, GpMatrixOrder order);
GpStatus GdipRotateTextureTransform(GpTexture* brush, REAL angle, GpMatrixOrder order);
GpStatus GdipSetTextureWrapMode(GpTexture* brush, GpWrapMode wrapMode);
GpStatus GdipGetTextureWrapMode(GpTexture* brush, GpWrapMode* wrapMode);
GpStatus GdipGetTextureImage(GpTexture* brush, GpImage** image);
GpStatus GdipCreateLineBrush(const GpPointF* point1, const GpPointF* point2, ARGB color1, ARGB color2,
                             GpWrapMode wrapMode, GpLineGradient** brush);
GpStatus GdipCreateLineBrushI(const GpPoint* point1, const GpPoint* point2, ARGB color1, ARGB color2,
                              GpWrapMode wrapMode, GpLineGradient** brush);
GpStatus GdipCreateLineBrushFromRect(const GpRectF* rect, ARGB color1, ARGB color2, INT mode, GpWrapMode wrapMode,
                                     GpLineGradient** brush);
GpStatus GdipCreateLineBrushFromRectI(const GpRect* rect, ARGB color1, ARGB color2, INT mode, GpWrapMode wrapMode,
                                      GpLineGradient** brush);
GpStatus GdipCreateLineBrushFromRectWithAngle(const GpRectF* rect, ARGB color1, ARGB color2, REAL angle,
                                              BOOL isAngleScalable, GpWrapMode wrapMode, GpLineGradient** brush);
GpStatus GdipCreateLineBrushFromRectWithAngleI(const GpRect* rect, ARGB color1, ARGB color2, REAL angle,
                                               BOOL isAngleScalable, GpWrapMode wrapMode, GpLineGradient** brush);
GpStatus GdipSetLineGammaCorrection(GpLineGradient* brush, BOOL useGammaCorrection);
GpStatus GdipSetLinePresetBlend(GpLineGradient* brush, const ARGB* colors, const REAL* positions, INT count);
GpStatus GdipCreatePathGradientFromPath(const GpPath* path, GpPathGradient** brush);
GpStatus GdipGetPathGradientCenterColor(GpPathGradient* brush, ARGB* color);
GpStatus GdipSetPathGradientCenterColor(GpPathGradient* brush, ARGB color);
GpStatus GdipGetPathGradientPointCount(GpPathGradient* brush, INT* count);
GpStatus GdipGetPathGradientCenterPoint(GpPathGradient* brush, GpPointF* point);
GpStatus GdipGetPathGradientCenterPointI(GpPathGradient* brush, GpPoint* point);
GpStatus GdipSetPathGradientCenterPoint(GpPathGradient* brush, const GpPointF* point);
GpStatus GdipSetPathGradientCenterPointI(GpPathGradient* brush, const GpPoint* point);
GpStatus GdipSetPathGradientWrapMode(GpPathGradient* brush, GpWrapMode wrapMode);
GpStatus GdipSetPathGradientGammaCorrection(GpPathGradient* brush, BOOL useGammaCorrection);
GpStatus GdipSetPathGradientPresetBlend(GpPathGradient* brush, const ARGB* colors, const REAL* positions, INT count);
GpStatus GdipGetPathGradientSurroundColorCount(GpPathGradient* brush, INT* count);
GpStatus GdipGetPathGradientSurroundColorsWithCount(GpPathGradient* brush, ARGB* colors, INT* count);
GpStatus GdipSetPathGradientSurroundColorsWithCount(GpPathGradient* brush, const ARGB* colors, INT* count);

// Fonts (families come from the facade).
GpStatus GdipGetFamilyName(const GpFontFamily* family, WCHAR name[32], LANGID language);
GpStatus GdipGetEmHeight(const GpFontFamily* family, INT style, std::uint16_t* emHeight);
GpStatus GdipGetCellAscent(const GpFontFamily* family, INT style, std::uint16_t* cellAscent);
GpStatus GdipGetCellDescent(const GpFontFamily* family, INT style, std::uint16_t* cellDescent);
GpStatus GdipGetLineSpacing(const GpFontFamily* family, INT style, std::uint16_t* lineSpacing);
GpStatus GdipGetFontSize(GpFont* font, REAL* size);
GpStatus GdipGetFontStyle(GpFont* font, INT* style);
GpStatus GdipGetFontUnit(GpFont* font, GpUnit* unit);

// Regions.
GpStatus GdipCreateRegion(GpRegion** region);
GpStatus GdipCreateRegionRect(const GpRectF* rect, GpRegion** region);
GpStatus GdipCreateRegionRectI(const GpRect* rect, GpRegion** region);
GpStatus GdipCreateRegionPath(GpPath* path, GpRegion** region);
GpStatus GdipCloneRegion(GpRegion* region, GpRegion** clone);
GpStatus GdipDeleteRegion(GpRegion* region);
GpStatus GdipCombineRegionRect(GpRegion* region, const GpRectF* rect, GpCombineMode mode);
GpStatus GdipCombineRegionRectI(GpRegion* region, const GpRect* rect, GpCombineMode mode);
GpStatus GdipCombineRegionPath(GpRegion* region, GpPath* path, GpCombineMode mode);
GpStatus GdipCombineRegionRegion(GpRegion* region, GpRegion* other, GpCombineMode mode);
GpStatus GdipGetRegionBounds(GpRegion* region, GpGraphics* graphics, GpRectF* rect);
GpStatus GdipIsEmptyRegion(GpRegion* region, GpGraphics* graphics, BOOL* result);
GpStatus GdipSetEmpty(GpRegion* region);
GpStatus GdipSetInfinite(GpRegion* region);
GpStatus GdipTranslateRegion(GpRegion* region, REAL dx, REAL dy);
GpStatus GdipGetRegionScansCount(GpRegion* region, UINT* count, GpMatrix* matrix);
GpStatus GdipGetRegionScansI(GpRegion* region, GpRect* rects, INT* count, GpMatrix* matrix);

// Paths.
GpStatus GdipCreatePath(GpFillMode fillMode, GpPath** path);
GpStatus GdipCreatePath2(const GpPointF* points, const BYTE* types, INT count, GpFillMode fillMode, GpPath** path);
GpStatus GdipClonePath(GpPath* path, GpPath** clone);
GpStatus GdipGetPathFillMode(GpPath* path, GpFillMode* fillMode);
GpStatus GdipDeletePath(GpPath* path);
GpStatus GdipResetPath(GpPath* path);
GpStatus GdipStartPathFigure(GpPath* path);
GpStatus GdipClosePathFigure(GpPath* path);
GpStatus GdipAddPathLine(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2);
GpStatus GdipAddPathLine2I(GpPath* path, const GpPoint* points, INT count);
GpStatus GdipAddPathRectangle(GpPath* path, REAL x, REAL y, REAL width, REAL height);
GpStatus GdipAddPathRectangleI(GpPath* path, INT x, INT y, INT width, INT height);
GpStatus GdipAddPathArc(GpPath* path, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
GpStatus GdipAddPathEllipse(GpPath* path, REAL x, REAL y, REAL width, REAL height);
GpStatus GdipAddPathPie(GpPath* path, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
GpStatus GdipAddPathPolygon(GpPath* path, const GpPointF* points, INT count);
GpStatus GdipAddPathPolygonI(GpPath* path, const GpPoint* points, INT count);
GpStatus GdipAddPathCurve(GpPath* path, const GpPointF* points, INT count);
GpStatus GdipAddPathCurveI(GpPath* path, const GpPoint* points, INT count);
GpStatus GdipAddPathCurve2I(GpPath* path, const GpPoint* points, INT count, REAL tension);
GpStatus GdipAddPathBezier(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4);
GpStatus GdipAddPathString(GpPath* path, const WCHAR* text, INT length, const GpFontFamily* family, INT style,
                           REAL emSize, const GpRectF* layoutRect, const GpStringFormat* format);
GpStatus GdipGetPathWorldBounds(GpPath* path, GpRectF* bounds, const GpMatrix* matrix, const GpPen* pen);
GpStatus GdipGetPointCount(GpPath* path, INT* count);
GpStatus GdipGetPathPoints(GpPath* path, GpPointF* points, INT count);
GpStatus GdipGetPathTypes(GpPath* path, BYTE* types, INT count);

// Images and bitmaps (streams, device bitmaps and bit locking come from the facade).
GpStatus GdipLoadImageFromFile(const WCHAR* fileName, GpImage** image);
GpStatus GdipLoadImageFromFileICM(const WCHAR* fileName, GpImage** image);
GpStatus GdipCloneImage(GpImage* image, GpImage** clone);
GpStatus GdipDisposeImage(GpImage* image);
GpStatus GdipSaveImageToFile(GpImage* image, const WCHAR* fileName, const CLSID* encoder,
                             const EncoderParameters* parameters);
GpStatus GdipSaveAddImage(GpImage* image, GpImage* newImage, const EncoderParameters* parameters);
GpStatus GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics);
GpStatus GdipGetImageWidth(GpImage* image, UINT* width);
GpStatus GdipGetImageHeight(GpImage* image, UINT* height);
GpStatus GdipGetImageRawFormat(GpImage* image, GUID* format);
GpStatus GdipGetImagePixelFormat(GpImage* image, PixelFormat* format);
GpStatus GdipGetImageType(GpImage* image, INT* type);
GpStatus GdipGetImageThumbnail(GpImage* image, UINT thumbWidth, UINT thumbHeight, GpImage** thumbnail,
                               ImageAbort callback, void* callbackData);
GpStatus GdipImageRotateFlip(GpImage* image, INT rotateFlipType);
GpStatus GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                   GpBitmap** bitmap);
GpStatus GdipCloneBitmapAreaI(INT x, INT y, INT width, INT height, PixelFormat format, GpBitmap* source,
                              GpBitmap** clone);
GpStatus GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* color);
GpStatus GdipBitmapSetPixel(GpBitmap* bitmap, INT x, INT y, ARGB color);

// Image attributes.
GpStatus GdipCreateImageAttributes(GpImageAttributes** attributes);
GpStatus GdipCloneImageAttributes(const GpImageAttributes* attributes, GpImageAttributes** clone);
GpStatus GdipDisposeImageAttributes(GpImageAttributes* attributes);
GpStatus GdipSetImageAttributesToIdentity(GpImageAttributes* attributes, INT type);
GpStatus GdipResetImageAttributes(GpImageAttributes* attributes, INT type);
GpStatus GdipSetImageAttributesColorMatrix(GpImageAttributes* attributes, INT type, BOOL enable,
                                           const ColorMatrix* colorMatrix, const ColorMatrix* grayMatrix, INT flags);
GpStatus GdipSetImageAttributesThreshold(GpImageAttributes* attributes, INT type, BOOL enable, REAL threshold);
GpStatus GdipSetImageAttributesGamma(GpImageAttributes* attributes, INT type, BOOL enable, REAL gamma);
GpStatus GdipSetImageAttributesNoOp(GpImageAttributes* attributes, INT type, BOOL enable);
GpStatus GdipSetImageAttributesColorKeys(GpImageAttributes* attributes, INT type, BOOL enable, ARGB colorLow,
                                         ARGB colorHigh);
GpStatus GdipSetImageAttributesOutputChannel(GpImageAttributes* attributes, INT type, BOOL enable, INT channelFlags);
GpStatus GdipSetImageAttributesOutputChannelColorProfile(GpImageAttributes* attributes, INT type, BOOL enable,
                                                         const WCHAR* colorProfileFileName);
GpStatus GdipSetImageAttributesRemapTable(GpImageAttributes* attributes, INT type, BOOL enable, UINT mapSize,
                                          const ColorMap* map);
GpStatus GdipSetImageAttributesWrapMode(GpImageAttributes* attributes, GpWrapMode wrap, ARGB color, BOOL clamp);
GpStatus GdipGetImageAttributesAdjustedPalette(GpImageAttributes* attributes, ColorPalette* palette, INT type);

// Graphics (made by the facade, or from an image; deleted and clipped by the facade).
GpStatus GdipFlush(GpGraphics* graphics, GpFlushIntention intention);
GpStatus GdipGraphicsClear(GpGraphics* graphics, ARGB color);
GpStatus GdipSaveGraphics(GpGraphics* graphics, GraphicsState* state);
GpStatus GdipRestoreGraphics(GpGraphics* graphics, GraphicsState state);
GpStatus GdipBeginContainer2(GpGraphics* graphics, GraphicsContainer* state);
GpStatus GdipEndContainer(GpGraphics* graphics, GraphicsContainer state);
GpStatus GdipSetWorldTransform(GpGraphics* graphics, GpMatrix* matrix);
GpStatus GdipGetWorldTransform(GpGraphics* graphics, GpMatrix* matrix);
GpStatus GdipResetWorldTransform(GpGraphics* graphics);
GpStatus GdipMultiplyWorldTransform(GpGraphics* graphics, GpMatrix* matrix, GpMatrixOrder order);
GpStatus GdipTranslateWorldTransform(GpGraphics* graphics, REAL dx, REAL dy, GpMatrixOrder order);
GpStatus GdipScaleWorldTransform(GpGraphics* graphics, REAL sx, REAL sy, GpMatrixOrder order);
GpStatus GdipRotateWorldTransform(GpGraphics* graphics, REAL angle, GpMatrixOrder order);
GpStatus GdipGetPageUnit(GpGraphics* graphics, GpUnit* unit);
GpStatus GdipGetPageScale(GpGraphics* graphics, REAL* scale);
GpStatus GdipGetDpiX(GpGraphics* graphics, REAL* dpi);
GpStatus GdipGetDpiY(GpGraphics* graphics, REAL* dpi);
GpStatus GdipSetSmoothingMode(GpGraphics* graphics, INT mode);
GpStatus GdipGetSmoothingMode(GpGraphics* graphics, INT* mode);
GpStatus GdipSetTextRenderingHint(GpGraphics* graphics, INT mode);
GpStatus GdipGetTextRenderingHint(GpGraphics* graphics, INT* mode);
GpStatus GdipSetCompositingQuality(GpGraphics* graphics, INT quality);
GpStatus GdipGetCompositingQuality(GpGraphics* graphics, INT* quality);
GpStatus GdipSetInterpolationMode(GpGraphics* graphics, INT mode);
GpStatus GdipGetClipBounds(GpGraphics* graphics, GpRectF* rect);

// Drawing and filling.
GpStatus GdipDrawLine(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
GpStatus GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height);
GpStatus GdipDrawArc(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                     REAL sweepAngle);
GpStatus GdipDrawBezier(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3,
                        REAL x4, REAL y4);
GpStatus GdipDrawBeziers(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count);
GpStatus GdipDrawEllipse(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height);
GpStatus GdipDrawEllipseI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height);
GpStatus GdipDrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path);
GpStatus GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height);
GpStatus GdipFillEllipse(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height);
GpStatus GdipFillEllipseI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height);
GpStatus GdipFillPolygon(GpGraphics* graphics, GpBrush* brush, const GpPointF* points, INT count, GpFillMode fillMode);
GpStatus GdipFillPolygonI(GpGraphics* graphics, GpBrush* brush, const GpPoint* points, INT count, GpFillMode fillMode);
GpStatus GdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path);
GpStatus GdipFillRegion(GpGraphics* graphics, GpBrush* brush, GpRegion* region);
GpStatus GdipDrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y);
GpStatus GdipDrawImageRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width, REAL height);
GpStatus GdipDrawImageRectRect(GpGraphics* graphics, GpImage* image, REAL dstX, REAL dstY, REAL dstWidth,
                               REAL dstHeight, REAL srcX, REAL srcY, REAL srcWidth, REAL srcHeight, GpUnit srcUnit,
                               const GpImageAttributes* attributes, ImageAbort callback, void* callbackData);

// Text.
GpStatus GdipDrawString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                        const GpRectF* layoutRect, const GpStringFormat* format, const GpBrush* brush);
GpStatus GdipMeasureString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                           const GpRectF* layoutRect, const GpStringFormat* format, GpRectF* boundingBox,
                           INT* codepointsFitted, INT* linesFilled);

} // extern "C"

} // namespace GdiPlus
