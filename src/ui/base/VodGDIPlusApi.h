/*
 * Turns one macro list of flat function names and signatures into a struct of function pointers,
 * and puts a guarded call in front of them. The list takes three macros as arguments, so the same
 * rows can generate the fields here and further per-entry code elsewhere in the same order.
 * LoadGdiplusEntryPoints fills the shared table and handle, the classes pass a slot and its
 * arguments to Call, and Call hands the flat result back as a Status. Loading has to come first
 * for a call to reach the library. TGdiplusBase ties the memory of the binding's objects to the
 * same library, and TPathData carries path points and types across the flat boundary.
 */
#pragma once
// VodGDIPlusApi: the run-time binding of the vector drawing layer to GDI+. It loads
// libgdiplus by name, keeps a table of its 594 entry points in the flat interface's order,
// and gives the binding's classes (VodGDIPlusClasses) their records, enumerations, status
// values, allocation base and path-data holder. Its names live in this namespace; only the
// interface's enumerations and values are shared with the static GDI+ layer of the styled
// controls (VodGDIP), from one declaration.
//
// The table: loading opens "libgdiplus.so.0" (RTLD_NOW | RTLD_LOCAL, the copy the program
// links, so the addresses are the linked ones) and looks up every name; then the entry
// points libgdiplus cannot serve for us are replaced with the platform layer's own (graphics
// on device contexts, streams on TStream, device bitmaps, icons and regions, font families
// and fonts, bit locking, point transforms, start-up and shut-down) and the names libgdiplus
// lacks come from the facade, so no slot is null once the library is loaded. 492 slots are
// typed with their flat signatures (device contexts, bitmaps, regions and LOGFONTs are the
// GDI layer's, streams are TStream*); the 102 that the binding never calls are kept untyped.
//
// The table is plain data: a test may copy it, put fakes or spies in some slots, and put it
// back. Every call of the classes goes through Call(), which answers GdiplusNotInitialized
// without a call while the library is not loaded or the slot is empty.
//
// Thread-safety: the table and the library handle are written only at start-up and
// finalisation on the UI thread.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiPlusGdi.h"
#include "platform/gdiplus/GdiPlusEnums.h"
#include "platform/gdiplus/GdiPlusFacade.h"
#include "platform/gdiplus/GdiPlusFlat.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <utility>

// Declared at global scope on purpose: inside the namespace this would name a different type,
// VodGDIPlusApi::TStream, and the stream pointers of callers would not match the signatures. The
// list uses only TStream*, so the incomplete type is enough here; code that calls methods of a
// stream has to include its full definition.
class TStream;

namespace VodGDIPlusApi {

// ---- Values and records ------------------------------------------------------------------

using REAL = GdiPlus::REAL;
using INT = GdiPlus::INT;
using UINT = GdiPlus::UINT;
using BOOL = GdiPlus::BOOL;
using BYTE = GdiPlus::BYTE;
using WCHAR = GdiPlus::WCHAR;
using LANGID = GdiPlus::LANGID;
using ULONG_PTR = GdiPlus::ULONG_PTR;
using GpStatus = GdiPlus::GpStatus;
using ARGB = GdiPlus::ARGB;
using PROPID = GdiPlus::PROPID;
using GUID = GdiPlus::GUID;
using ImageAbort = GdiPlus::ImageAbort;

using GpGraphics = GdiPlus::GpGraphics;
using GpPen = GdiPlus::GpPen;
using GpBrush = GdiPlus::GpBrush;
using GpSolidFill = GdiPlus::GpSolidFill;
using GpHatch = GdiPlus::GpHatch;
using GpTexture = GdiPlus::GpTexture;
using GpLineGradient = GdiPlus::GpLineGradient;
using GpPath = GdiPlus::GpPath;
using GpRegion = GdiPlus::GpRegion;
using GpMatrix = GdiPlus::GpMatrix;
using GpImage = GdiPlus::GpImage;
using GpBitmap = GdiPlus::GpBitmap;
using GpImageAttributes = GdiPlus::GpImageAttributes;
using GpFont = GdiPlus::GpFont;
using GpFontFamily = GdiPlus::GpFontFamily;
using GpFontCollection = GdiPlus::GpFontCollection;
using GpStringFormat = GdiPlus::GpStringFormat;
using GpCustomLineCap = GdiPlus::GpCustomLineCap;
using GpCachedBitmap = GdiPlus::GpCachedBitmap;
using GdiplusStartupInput = GdiPlus::GdiplusStartupInput;
using GdiplusStartupOutput = GdiPlus::GdiplusStartupOutput;
using BITMAPINFO = GdiPlus::BITMAPINFO;

using TGPPointF = GdiPlus::GpPointF;
using TGPPoint = GdiPlus::GpPoint;
// A type of its own, where the point and rectangle records are aliases of the platform's. No row
// of the entry-point list takes it: sizes cross the flat interface as two separate numbers, as in
// GdipGetImageDimension with its two REAL* results, so a caller passes &size.Width and
// &size.Height and not the record's address.
struct TGPSizeF {
    // The declaration order matters for brace initialisation: TGPSizeF{3, 4} gives Width 3 and
    // Height 4.
    REAL Width = 0;
    // The zero initialisers mean that a missing value is 0 and not garbage: TGPSizeF{3} has Height
    // 0, and TGPSizeF{} is an empty size.
    REAL Height = 0;
};
using TGPRectF = GdiPlus::GpRectF;
using TGPRect = GdiPlus::GpRect;
using TCharacterRange = GdiPlus::CharacterRange;
using ColorPalette = GdiPlus::ColorPalette;
// The lock record with the room libgdiplus writes into.
using BitmapData = GdiPlus::BitmapData;
using EncoderParameters = GdiPlus::EncoderParameters;
using PropertyItem = GdiPlus::PropertyItem;
using ColorMap = GdiPlus::ColorMap;
using ColorMatrix = GdiPlus::ColorMatrix;

// The enumerations and values shared with the static GDI+ layer, and the binding's own.
using namespace GdiPlusEnums;

// Like the enumerations below it, this one is unscoped with int as its fixed type, so a value
// converts by itself to the INT that GdipSetCompositingMode takes. The way back needs more: the
// getter writes through an INT*, and the address of an enum variable does not convert to that, so
// read into an INT and cast. SourceOver blends by alpha, while SourceCopy replaces the destination
// pixel, its alpha included.
enum CompositingMode : int { CompositingModeSourceOver = 0, CompositingModeSourceCopy = 1 };
// Used for the two INTs that stand before the point array in GdipTransformPoints, where the flat
// interface expects the destination space first and the source second. Turning device points into
// world points therefore passes 0 and then 2. Both are plain integers, so swapping them compiles
// and runs the mapping backwards. The array is not const: the results replace the input points.
enum CoordinateSpace : int { CoordinateSpaceWorld = 0, CoordinateSpacePage = 1, CoordinateSpaceDevice = 2 };
// Serves both GdipSetPenLineJoin and GdipSetCustomLineCapStrokeJoin. Miter and MiterClipped depend
// on the pen's miter limit, set through GdipSetPenMiterLimit, and differ in what happens to a
// corner whose spike is longer than that limit; Bevel and Round do not use the limit.
enum LineJoin : int { LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2, LineJoinMiterClipped = 3 };
// Goes into the second INT of GdipWarpPath, the one between the source rectangle and the final
// REAL. The first INT of that signature is the number of destination points, and since both are
// integers the compiler does not notice when they are exchanged.
enum WarpMode : int { WarpModePerspective = 0, WarpModeBilinear = 1 };
// The numbers GdipGetImageType writes through its INT*. The answer matters before an image handle
// is used as a GpBitmap: pixel entries such as GdipBitmapLockBits and GdipBitmapGetPixel are meant
// for value 1, while a metafile holds drawing records and not a pixel grid.
enum ImageType : int { ImageTypeUnknown = 0, ImageTypeBitmap = 1, ImageTypeMetafile = 2 };
// The flat names hide the link: this value is passed to GdipSetPenMode and read back with
// GdipGetPenMode, since the list has no entry with "Alignment" in its name. Center puts half of
// the pen's width on either side of the line, so a pen 4 wide covers 2 each way; Inset keeps the
// stroke of a closed figure on its inner side.
enum PenAlignment : int { PenAlignmentCenter = 0, PenAlignmentInset = 1 };
// Read through GdipGetBrushType when only a GpBrush* is at hand, for example one obtained from
// GdipGetPenBrushFill. The number tells which specific handle type, and so which group of entries,
// fits the brush. Test it before casting, because the flat entries take raw pointers and the
// compiler cannot check that such a cast matches the real object.
enum BrushType : int {
    // Goes with GpSolidFill. Its colour can be changed in place with GdipSetSolidFillColor, so a
    // new colour does not need a new brush.
    BrushTypeSolidColor = 0,
    // Goes with GpHatch. The list has getters for the style and the two colours but no setters, so
    // a different hatch or colour means creating another brush with GdipCreateHatchBrush.
    BrushTypeHatchFill = 1,
    // Goes with GpTexture. Wrap mode and transform can be changed on an existing brush, but the
    // image can only be read back with GdipGetTextureImage; another image needs another brush.
    BrushTypeTextureFill = 2,
    // A brush of this kind can be recognised, cloned and deleted through the general GpBrush
    // entries, but the entries that read or change its gradient are U rows. Those have no
    // parameter list, so Call does not accept them until their rows are given real signatures.
    BrushTypePathGradient = 3,
    // Goes with GpLineGradient, whose entries are named after "Line" and not "LinearGradient",
    // such as GdipSetLineColors and GdipGetLineRect. The value follows the path gradient's 3, so
    // do not assume that the enumerators are in the order of the handle aliases above.
    BrushTypeLinearGradient = 4,
};
// The INT that follows the LANGID in GdipSetStringFormatDigitSubstitution. Both arguments are
// integers, so passing them in the wrong order compiles without an error. The getter returns the
// pair through two pointers, and the language has to be kept together with the mode if a format's
// setting is to be saved and restored.
enum StringDigitSubstitute : int {
    StringDigitSubstituteUser = 0,
    // Digits are drawn as they stand in the string, so the language passed along has no influence
    // on the result.
    StringDigitSubstituteNone = 1,
    // National and Traditional, unlike None, get their meaning from the language passed with them:
    // the same mode can give different digit shapes for two different LANGIDs.
    StringDigitSubstituteNational = 2,
    StringDigitSubstituteTraditional = 3,
};

// Values passed as plain 32-bit integers.
inline constexpr int InterpolationModeInvalid = -1;
// Lies outside the real modes, which start at 0, so it can mark a mode that could not be read. It
// is a plain int and not an enumerator, which lets it be compared directly with the INT filled by
// GdipGetPixelOffsetMode. Use it for comparing and as a start value, not as a mode to set.
inline constexpr int PixelOffsetModeInvalid = -1;
// A bit and not a sequence number: it is combined with the write bit by |, so 1 | 2 = 3 asks for
// both kinds of access in the UINT that GdipBitmapLockBits takes. With the read bit alone, GDI+
// does not promise that changes made in the locked buffer reach the bitmap when it is unlocked.
inline constexpr int ImageLockModeRead = 1;
// With this bit alone, GDI+ does not promise that the buffer holds the bitmap's present pixels. It
// suits code that overwrites the whole locked rectangle; code that changes only some pixels should
// lock with 3, or the untouched ones may be written back with undefined contents.
inline constexpr int ImageLockModeWrite = 2;

// x, y, width, height as a rectangle record.
TGPRectF MakeGPRectF(REAL x, REAL y, REAL width, REAL height);
// The ARGB value of the four channels.
constexpr ARGB PackARGB(BYTE a, BYTE r, BYTE g, BYTE b)
{
    // Each channel is widened to ARGB before the shift. A BYTE would otherwise be promoted to
    // signed int, and shifting 255 left by 24 does not fit there. The four bytes land in separate
    // positions, so | cannot mix them: a=255, r=0x12, g=0x34, b=0x56 gives 0xFF123456. Arguments
    // are cut to a byte at the call, so 256 arrives as 0; limit computed channels before passing
    // them.
    return (ARGB(a) << 24) | (ARGB(r) << 16) | (ARGB(g) << 8) | ARGB(b);
}

// ---- The entry-point table ---------------------------------------------------------------

// T: a typed entry with its own result; S: a typed entry answering a GpStatus; U: an entry
// bound by name only (the binding never calls it).
#define VOD_GDIPLUS_ENTRY_POINTS(T, S, U) \
    T(GdipAlloc, void*, (std::size_t)) \
    T(GdipFree, void, (void*)) \
    T(GdiplusStartup, GpStatus, (ULONG_PTR*, const GdiplusStartupInput*, GdiplusStartupOutput*)) \
    T(GdiplusShutdown, void, (ULONG_PTR)) \
    S(GdipCreatePath, (INT, GpPath**)) \
    S(GdipCreatePath2, (const TGPPointF*, const BYTE*, INT, INT, GpPath**)) \
    S(GdipCreatePath2I, (const TGPPoint*, const BYTE*, INT, INT, GpPath**)) \
    S(GdipClonePath, (GpPath*, GpPath**)) \
    S(GdipDeletePath, (GpPath*)) \
    S(GdipResetPath, (GpPath*)) \
    S(GdipGetPointCount, (GpPath*, INT*)) \
    S(GdipGetPathTypes, (GpPath*, BYTE*, INT)) \
    S(GdipGetPathPoints, (GpPath*, TGPPointF*, INT)) \
    S(GdipGetPathPointsI, (GpPath*, TGPPoint*, INT)) \
    S(GdipGetPathFillMode, (GpPath*, INT*)) \
    S(GdipSetPathFillMode, (GpPath*, INT)) \
    S(GdipGetPathData, (GpPath*, GdiPlus::GpPathData*)) \
    S(GdipStartPathFigure, (GpPath*)) \
    S(GdipClosePathFigure, (GpPath*)) \
    S(GdipClosePathFigures, (GpPath*)) \
    S(GdipSetPathMarker, (GpPath*)) \
    S(GdipClearPathMarkers, (GpPath*)) \
    S(GdipReversePath, (GpPath*)) \
    S(GdipGetPathLastPoint, (GpPath*, TGPPointF*)) \
    S(GdipAddPathLine, (GpPath*, REAL, REAL, REAL, REAL)) \
    S(GdipAddPathLine2, (GpPath*, const TGPPointF*, INT)) \
    S(GdipAddPathArc, (GpPath*, REAL, REAL, REAL, REAL, REAL, REAL)) \
    S(GdipAddPathBezier, (GpPath*, REAL, REAL, REAL, REAL, REAL, REAL, REAL, REAL)) \
    S(GdipAddPathBeziers, (GpPath*, const TGPPointF*, INT)) \
    S(GdipAddPathCurve, (GpPath*, const TGPPointF*, INT)) \
    S(GdipAddPathCurve2, (GpPath*, const TGPPointF*, INT, REAL)) \
    S(GdipAddPathCurve3, (GpPath*, const TGPPointF*, INT, INT, INT, REAL)) \
    S(GdipAddPathClosedCurve, (GpPath*, const TGPPointF*, INT)) \
    S(GdipAddPathClosedCurve2, (GpPath*, const TGPPointF*, INT, REAL)) \
    S(GdipAddPathRectangle, (GpPath*, REAL, REAL, REAL, REAL)) \
    S(GdipAddPathRectangles, (GpPath*, const TGPRectF*, INT)) \
    S(GdipAddPathEllipse, (GpPath*, REAL, REAL, REAL, REAL)) \
    S(GdipAddPathPie, (GpPath*, REAL, REAL, REAL, REAL, REAL, REAL)) \
    S(GdipAddPathPolygon, (GpPath*, const TGPPointF*, INT)) \
    S(GdipAddPathPath, (GpPath*, const GpPath*, BOOL)) \
    S(GdipAddPathString, (GpPath*, const WCHAR*, INT, const GpFontFamily*, INT, REAL, const TGPRectF*, const GpStringFormat*)) \
    S(GdipAddPathStringI, (GpPath*, const WCHAR*, INT, const GpFontFamily*, INT, REAL, const TGPRect*, const GpStringFormat*)) \
    S(GdipAddPathLineI, (GpPath*, INT, INT, INT, INT)) \
    S(GdipAddPathLine2I, (GpPath*, const TGPPoint*, INT)) \
    S(GdipAddPathArcI, (GpPath*, INT, INT, INT, INT, REAL, REAL)) \
    S(GdipAddPathBezierI, (GpPath*, INT, INT, INT, INT, INT, INT, INT, INT)) \
    S(GdipAddPathBeziersI, (GpPath*, const TGPPoint*, INT)) \
    S(GdipAddPathCurveI, (GpPath*, const TGPPoint*, INT)) \
    S(GdipAddPathCurve2I, (GpPath*, const TGPPoint*, INT, REAL)) \
    S(GdipAddPathCurve3I, (GpPath*, const TGPPoint*, INT, INT, INT, REAL)) \
    S(GdipAddPathClosedCurveI, (GpPath*, const TGPPoint*, INT)) \
    S(GdipAddPathClosedCurve2I, (GpPath*, const TGPPoint*, INT, REAL)) \
    S(GdipAddPathRectangleI, (GpPath*, INT, INT, INT, INT)) \
    S(GdipAddPathRectanglesI, (GpPath*, const TGPRect*, INT)) \
    S(GdipAddPathEllipseI, (GpPath*, INT, INT, INT, INT)) \
    S(GdipAddPathPieI, (GpPath*, INT, INT, INT, INT, REAL, REAL)) \
    S(GdipAddPathPolygonI, (GpPath*, const TGPPoint*, INT)) \
    S(GdipFlattenPath, (GpPath*, GpMatrix*, REAL)) \
    S(GdipWindingModeOutline, (GpPath*, GpMatrix*, REAL)) \
    S(GdipWidenPath, (GpPath*, GpPen*, GpMatrix*, REAL)) \
    S(GdipWarpPath, (GpPath*, GpMatrix*, const TGPPointF*, INT, REAL, REAL, REAL, REAL, INT, REAL)) \
    S(GdipTransformPath, (GpPath*, GpMatrix*)) \
    S(GdipGetPathWorldBounds, (GpPath*, TGPRectF*, const GpMatrix*, const GpPen*)) \
    S(GdipGetPathWorldBoundsI, (GpPath*, TGPRect*, const GpMatrix*, const GpPen*)) \
    S(GdipIsVisiblePathPoint, (GpPath*, REAL, REAL, GpGraphics*, BOOL*)) \
    S(GdipIsVisiblePathPointI, (GpPath*, INT, INT, GpGraphics*, BOOL*)) \
    S(GdipIsOutlineVisiblePathPoint, (GpPath*, REAL, REAL, GpPen*, GpGraphics*, BOOL*)) \
    S(GdipIsOutlineVisiblePathPointI, (GpPath*, INT, INT, GpPen*, GpGraphics*, BOOL*)) \
    U(GdipCreatePathIter) \
    U(GdipDeletePathIter) \
    U(GdipPathIterNextSubpath) \
    U(GdipPathIterNextSubpathPath) \
    U(GdipPathIterNextPathType) \
    U(GdipPathIterNextMarker) \
    U(GdipPathIterNextMarkerPath) \
    U(GdipPathIterGetCount) \
    U(GdipPathIterGetSubpathCount) \
    U(GdipPathIterIsValid) \
    U(GdipPathIterHasCurve) \
    U(GdipPathIterRewind) \
    U(GdipPathIterEnumerate) \
    U(GdipPathIterCopyData) \
    S(GdipCreateMatrix, (GpMatrix**)) \
    S(GdipCreateMatrix2, (REAL, REAL, REAL, REAL, REAL, REAL, GpMatrix**)) \
    S(GdipCreateMatrix3, (const TGPRectF*, const TGPPointF*, GpMatrix**)) \
    S(GdipCreateMatrix3I, (const TGPRect*, const TGPPoint*, GpMatrix**)) \
    S(GdipCloneMatrix, (GpMatrix*, GpMatrix**)) \
    S(GdipDeleteMatrix, (GpMatrix*)) \
    S(GdipSetMatrixElements, (GpMatrix*, REAL, REAL, REAL, REAL, REAL, REAL)) \
    S(GdipMultiplyMatrix, (GpMatrix*, GpMatrix*, INT)) \
    S(GdipTranslateMatrix, (GpMatrix*, REAL, REAL, INT)) \
    S(GdipScaleMatrix, (GpMatrix*, REAL, REAL, INT)) \
    S(GdipRotateMatrix, (GpMatrix*, REAL, INT)) \
    S(GdipShearMatrix, (GpMatrix*, REAL, REAL, INT)) \
    S(GdipInvertMatrix, (GpMatrix*)) \
    S(GdipTransformMatrixPoints, (GpMatrix*, TGPPointF*, INT)) \
    S(GdipTransformMatrixPointsI, (GpMatrix*, TGPPoint*, INT)) \
    S(GdipVectorTransformMatrixPoints, (GpMatrix*, TGPPointF*, INT)) \
    S(GdipVectorTransformMatrixPointsI, (GpMatrix*, TGPPoint*, INT)) \
    S(GdipGetMatrixElements, (const GpMatrix*, REAL*)) \
    S(GdipIsMatrixInvertible, (const GpMatrix*, BOOL*)) \
    S(GdipIsMatrixIdentity, (const GpMatrix*, BOOL*)) \
    S(GdipIsMatrixEqual, (const GpMatrix*, const GpMatrix*, BOOL*)) \
    S(GdipCreateRegion, (GpRegion**)) \
    S(GdipCreateRegionRect, (const TGPRectF*, GpRegion**)) \
    S(GdipCreateRegionRectI, (const TGPRect*, GpRegion**)) \
    S(GdipCreateRegionPath, (GpPath*, GpRegion**)) \
    S(GdipCreateRegionRgnData, (const BYTE*, INT, GpRegion**)) \
    S(GdipCreateRegionHrgn, (HRGN, GpRegion**)) \
    S(GdipCloneRegion, (GpRegion*, GpRegion**)) \
    S(GdipDeleteRegion, (GpRegion*)) \
    S(GdipSetInfinite, (GpRegion*)) \
    S(GdipSetEmpty, (GpRegion*)) \
    S(GdipCombineRegionRect, (GpRegion*, const TGPRectF*, INT)) \
    S(GdipCombineRegionRectI, (GpRegion*, const TGPRect*, INT)) \
    S(GdipCombineRegionPath, (GpRegion*, GpPath*, INT)) \
    S(GdipCombineRegionRegion, (GpRegion*, GpRegion*, INT)) \
    S(GdipTranslateRegion, (GpRegion*, REAL, REAL)) \
    S(GdipTranslateRegionI, (GpRegion*, INT, INT)) \
    S(GdipTransformRegion, (GpRegion*, GpMatrix*)) \
    S(GdipGetRegionBounds, (GpRegion*, GpGraphics*, TGPRectF*)) \
    S(GdipGetRegionBoundsI, (GpRegion*, GpGraphics*, TGPRect*)) \
    S(GdipGetRegionHRgn, (GpRegion*, GpGraphics*, HRGN*)) \
    S(GdipIsEmptyRegion, (GpRegion*, GpGraphics*, BOOL*)) \
    S(GdipIsInfiniteRegion, (GpRegion*, GpGraphics*, BOOL*)) \
    S(GdipIsEqualRegion, (GpRegion*, GpRegion*, GpGraphics*, BOOL*)) \
    S(GdipGetRegionDataSize, (GpRegion*, UINT*)) \
    S(GdipGetRegionData, (GpRegion*, BYTE*, UINT, UINT*)) \
    S(GdipIsVisibleRegionPoint, (GpRegion*, REAL, REAL, GpGraphics*, BOOL*)) \
    S(GdipIsVisibleRegionPointI, (GpRegion*, INT, INT, GpGraphics*, BOOL*)) \
    S(GdipIsVisibleRegionRect, (GpRegion*, REAL, REAL, REAL, REAL, GpGraphics*, BOOL*)) \
    S(GdipIsVisibleRegionRectI, (GpRegion*, INT, INT, INT, INT, GpGraphics*, BOOL*)) \
    S(GdipGetRegionScansCount, (GpRegion*, UINT*, GpMatrix*)) \
    S(GdipGetRegionScans, (GpRegion*, TGPRectF*, INT*, GpMatrix*)) \
    S(GdipGetRegionScansI, (GpRegion*, TGPRect*, INT*, GpMatrix*)) \
    S(GdipCloneBrush, (GpBrush*, GpBrush**)) \
    S(GdipDeleteBrush, (GpBrush*)) \
    S(GdipGetBrushType, (GpBrush*, INT*)) \
    S(GdipCreateHatchBrush, (INT, ARGB, ARGB, GpHatch**)) \
    S(GdipGetHatchStyle, (GpHatch*, INT*)) \
    S(GdipGetHatchForegroundColor, (GpHatch*, ARGB*)) \
    S(GdipGetHatchBackgroundColor, (GpHatch*, ARGB*)) \
    S(GdipCreateTexture, (GpImage*, INT, GpTexture**)) \
    S(GdipCreateTexture2, (GpImage*, INT, REAL, REAL, REAL, REAL, GpTexture**)) \
    S(GdipCreateTextureIA, (GpImage*, const GpImageAttributes*, REAL, REAL, REAL, REAL, GpTexture**)) \
    S(GdipCreateTexture2I, (GpImage*, INT, INT, INT, INT, INT, GpTexture**)) \
    S(GdipCreateTextureIAI, (GpImage*, const GpImageAttributes*, INT, INT, INT, INT, GpTexture**)) \
    S(GdipGetTextureTransform, (GpTexture*, GpMatrix*)) \
    S(GdipSetTextureTransform, (GpTexture*, const GpMatrix*)) \
    S(GdipResetTextureTransform, (GpTexture*)) \
    S(GdipMultiplyTextureTransform, (GpTexture*, const GpMatrix*, INT)) \
    S(GdipTranslateTextureTransform, (GpTexture*, REAL, REAL, INT)) \
    S(GdipScaleTextureTransform, (GpTexture*, REAL, REAL, INT)) \
    S(GdipRotateTextureTransform, (GpTexture*, REAL, INT)) \
    S(GdipSetTextureWrapMode, (GpTexture*, INT)) \
    S(GdipGetTextureWrapMode, (GpTexture*, INT*)) \
    S(GdipGetTextureImage, (GpTexture*, GpImage**)) \
    S(GdipCreateSolidFill, (ARGB, GpSolidFill**)) \
    S(GdipSetSolidFillColor, (GpSolidFill*, ARGB)) \
    S(GdipGetSolidFillColor, (GpSolidFill*, ARGB*)) \
    S(GdipCreateLineBrush, (const TGPPointF*, const TGPPointF*, ARGB, ARGB, INT, GpLineGradient**)) \
    S(GdipCreateLineBrushI, (const TGPPoint*, const TGPPoint*, ARGB, ARGB, INT, GpLineGradient**)) \
    S(GdipCreateLineBrushFromRect, (const TGPRectF*, ARGB, ARGB, INT, INT, GpLineGradient**)) \
    S(GdipCreateLineBrushFromRectI, (const TGPRect*, ARGB, ARGB, INT, INT, GpLineGradient**)) \
    S(GdipCreateLineBrushFromRectWithAngle, (const TGPRectF*, ARGB, ARGB, REAL, BOOL, INT, GpLineGradient**)) \
    S(GdipCreateLineBrushFromRectWithAngleI, (const TGPRect*, ARGB, ARGB, REAL, BOOL, INT, GpLineGradient**)) \
    S(GdipSetLineColors, (GpLineGradient*, ARGB, ARGB)) \
    S(GdipGetLineColors, (GpLineGradient*, ARGB*)) \
    S(GdipGetLineRect, (GpLineGradient*, TGPRectF*)) \
    S(GdipGetLineRectI, (GpLineGradient*, TGPRect*)) \
    S(GdipSetLineGammaCorrection, (GpLineGradient*, BOOL)) \
    S(GdipGetLineGammaCorrection, (GpLineGradient*, BOOL*)) \
    S(GdipGetLineBlendCount, (GpLineGradient*, INT*)) \
    S(GdipGetLineBlend, (GpLineGradient*, REAL*, REAL*, INT)) \
    S(GdipSetLineBlend, (GpLineGradient*, const REAL*, const REAL*, INT)) \
    S(GdipGetLinePresetBlendCount, (GpLineGradient*, INT*)) \
    S(GdipGetLinePresetBlend, (GpLineGradient*, ARGB*, REAL*, INT)) \
    S(GdipSetLinePresetBlend, (GpLineGradient*, const ARGB*, const REAL*, INT)) \
    S(GdipSetLineSigmaBlend, (GpLineGradient*, REAL, REAL)) \
    S(GdipSetLineLinearBlend, (GpLineGradient*, REAL, REAL)) \
    S(GdipSetLineWrapMode, (GpLineGradient*, INT)) \
    S(GdipGetLineWrapMode, (GpLineGradient*, INT*)) \
    S(GdipGetLineTransform, (GpLineGradient*, GpMatrix*)) \
    S(GdipSetLineTransform, (GpLineGradient*, const GpMatrix*)) \
    S(GdipResetLineTransform, (GpLineGradient*)) \
    S(GdipMultiplyLineTransform, (GpLineGradient*, const GpMatrix*, INT)) \
    S(GdipTranslateLineTransform, (GpLineGradient*, REAL, REAL, INT)) \
    S(GdipScaleLineTransform, (GpLineGradient*, REAL, REAL, INT)) \
    S(GdipRotateLineTransform, (GpLineGradient*, REAL, INT)) \
    U(GdipCreatePathGradient) \
    U(GdipCreatePathGradientI) \
    U(GdipCreatePathGradientFromPath) \
    U(GdipGetPathGradientCenterColor) \
    U(GdipSetPathGradientCenterColor) \
    U(GdipGetPathGradientSurroundColorsWithCount) \
    U(GdipSetPathGradientSurroundColorsWithCount) \
    U(GdipGetPathGradientPath) \
    U(GdipSetPathGradientPath) \
    U(GdipGetPathGradientCenterPoint) \
    U(GdipGetPathGradientCenterPointI) \
    U(GdipSetPathGradientCenterPoint) \
    U(GdipSetPathGradientCenterPointI) \
    U(GdipGetPathGradientRect) \
    U(GdipGetPathGradientRectI) \
    U(GdipGetPathGradientPointCount) \
    U(GdipGetPathGradientSurroundColorCount) \
    U(GdipSetPathGradientGammaCorrection) \
    U(GdipGetPathGradientGammaCorrection) \
    U(GdipGetPathGradientBlendCount) \
    U(GdipGetPathGradientBlend) \
    U(GdipSetPathGradientBlend) \
    U(GdipGetPathGradientPresetBlendCount) \
    U(GdipGetPathGradientPresetBlend) \
    U(GdipSetPathGradientPresetBlend) \
    U(GdipSetPathGradientSigmaBlend) \
    U(GdipSetPathGradientLinearBlend) \
    U(GdipGetPathGradientWrapMode) \
    U(GdipSetPathGradientWrapMode) \
    U(GdipGetPathGradientTransform) \
    U(GdipSetPathGradientTransform) \
    U(GdipResetPathGradientTransform) \
    U(GdipMultiplyPathGradientTransform) \
    U(GdipTranslatePathGradientTransform) \
    U(GdipScalePathGradientTransform) \
    U(GdipRotatePathGradientTransform) \
    U(GdipGetPathGradientFocusScales) \
    U(GdipSetPathGradientFocusScales) \
    S(GdipCreatePen1, (ARGB, REAL, INT, GpPen**)) \
    S(GdipCreatePen2, (GpBrush*, REAL, INT, GpPen**)) \
    S(GdipClonePen, (GpPen*, GpPen**)) \
    S(GdipDeletePen, (GpPen*)) \
    S(GdipSetPenWidth, (GpPen*, REAL)) \
    S(GdipGetPenWidth, (GpPen*, REAL*)) \
    U(GdipSetPenUnit) \
    U(GdipGetPenUnit) \
    S(GdipSetPenLineCap197819, (GpPen*, INT, INT, INT)) \
    S(GdipSetPenStartCap, (GpPen*, INT)) \
    S(GdipSetPenEndCap, (GpPen*, INT)) \
    S(GdipSetPenDashCap197819, (GpPen*, INT)) \
    S(GdipGetPenStartCap, (GpPen*, INT*)) \
    S(GdipGetPenEndCap, (GpPen*, INT*)) \
    S(GdipGetPenDashCap197819, (GpPen*, INT*)) \
    S(GdipSetPenLineJoin, (GpPen*, INT)) \
    S(GdipGetPenLineJoin, (GpPen*, INT*)) \
    S(GdipSetPenCustomStartCap, (GpPen*, GpCustomLineCap*)) \
    S(GdipGetPenCustomStartCap, (GpPen*, GpCustomLineCap**)) \
    S(GdipSetPenCustomEndCap, (GpPen*, GpCustomLineCap*)) \
    S(GdipGetPenCustomEndCap, (GpPen*, GpCustomLineCap**)) \
    S(GdipSetPenMiterLimit, (GpPen*, REAL)) \
    S(GdipGetPenMiterLimit, (GpPen*, REAL*)) \
    S(GdipSetPenMode, (GpPen*, INT)) \
    S(GdipGetPenMode, (GpPen*, INT*)) \
    S(GdipSetPenTransform, (GpPen*, GpMatrix*)) \
    S(GdipGetPenTransform, (GpPen*, GpMatrix*)) \
    S(GdipResetPenTransform, (GpPen*)) \
    S(GdipMultiplyPenTransform, (GpPen*, const GpMatrix*, INT)) \
    S(GdipTranslatePenTransform, (GpPen*, REAL, REAL, INT)) \
    S(GdipScalePenTransform, (GpPen*, REAL, REAL, INT)) \
    S(GdipRotatePenTransform, (GpPen*, REAL, INT)) \
    S(GdipSetPenColor, (GpPen*, ARGB)) \
    S(GdipGetPenColor, (GpPen*, ARGB*)) \
    S(GdipSetPenBrushFill, (GpPen*, GpBrush*)) \
    S(GdipGetPenBrushFill, (GpPen*, GpBrush**)) \
    S(GdipGetPenFillType, (GpPen*, INT*)) \
    S(GdipGetPenDashStyle, (GpPen*, INT*)) \
    S(GdipSetPenDashStyle, (GpPen*, INT)) \
    S(GdipGetPenDashOffset, (GpPen*, REAL*)) \
    S(GdipSetPenDashOffset, (GpPen*, REAL)) \
    S(GdipGetPenDashCount, (GpPen*, INT*)) \
    S(GdipSetPenDashArray, (GpPen*, const REAL*, INT)) \
    S(GdipGetPenDashArray, (GpPen*, REAL*, INT)) \
    S(GdipGetPenCompoundCount, (GpPen*, INT*)) \
    S(GdipSetPenCompoundArray, (GpPen*, const REAL*, INT)) \
    S(GdipGetPenCompoundArray, (GpPen*, REAL*, INT)) \
    S(GdipCreateCustomLineCap, (GpPath*, GpPath*, INT, REAL, GpCustomLineCap**)) \
    S(GdipDeleteCustomLineCap, (GpCustomLineCap*)) \
    S(GdipCloneCustomLineCap, (GpCustomLineCap*, GpCustomLineCap**)) \
    U(GdipGetCustomLineCapType) \
    S(GdipSetCustomLineCapStrokeCaps, (GpCustomLineCap*, INT, INT)) \
    S(GdipGetCustomLineCapStrokeCaps, (GpCustomLineCap*, INT*, INT*)) \
    S(GdipSetCustomLineCapStrokeJoin, (GpCustomLineCap*, INT)) \
    S(GdipGetCustomLineCapStrokeJoin, (GpCustomLineCap*, INT*)) \
    S(GdipSetCustomLineCapBaseCap, (GpCustomLineCap*, INT)) \
    S(GdipGetCustomLineCapBaseCap, (GpCustomLineCap*, INT*)) \
    S(GdipSetCustomLineCapBaseInset, (GpCustomLineCap*, REAL)) \
    S(GdipGetCustomLineCapBaseInset, (GpCustomLineCap*, REAL*)) \
    S(GdipSetCustomLineCapWidthScale, (GpCustomLineCap*, REAL)) \
    S(GdipGetCustomLineCapWidthScale, (GpCustomLineCap*, REAL*)) \
    U(GdipCreateAdjustableArrowCap) \
    U(GdipSetAdjustableArrowCapHeight) \
    U(GdipGetAdjustableArrowCapHeight) \
    U(GdipSetAdjustableArrowCapWidth) \
    U(GdipGetAdjustableArrowCapWidth) \
    U(GdipSetAdjustableArrowCapMiddleInset) \
    U(GdipGetAdjustableArrowCapMiddleInset) \
    U(GdipSetAdjustableArrowCapFillState) \
    U(GdipGetAdjustableArrowCapFillState) \
    S(GdipLoadImageFromStream, (TStream*, GpImage**)) \
    S(GdipLoadImageFromFile, (const WCHAR*, GpImage**)) \
    S(GdipLoadImageFromStreamICM, (TStream*, GpImage**)) \
    S(GdipLoadImageFromFileICM, (const WCHAR*, GpImage**)) \
    S(GdipCloneImage, (GpImage*, GpImage**)) \
    S(GdipDisposeImage, (GpImage*)) \
    S(GdipSaveImageToFile, (GpImage*, const WCHAR*, const GUID*, const EncoderParameters*)) \
    S(GdipSaveImageToStream, (GpImage*, TStream*, const GUID*, const EncoderParameters*)) \
    S(GdipSaveAdd, (GpImage*, const EncoderParameters*)) \
    S(GdipSaveAddImage, (GpImage*, GpImage*, const EncoderParameters*)) \
    S(GdipGetImageGraphicsContext, (GpImage*, GpGraphics**)) \
    S(GdipGetImageBounds, (GpImage*, TGPRectF*, INT*)) \
    S(GdipGetImageDimension, (GpImage*, REAL*, REAL*)) \
    S(GdipGetImageType, (GpImage*, INT*)) \
    S(GdipGetImageWidth, (GpImage*, UINT*)) \
    S(GdipGetImageHeight, (GpImage*, UINT*)) \
    S(GdipGetImageHorizontalResolution, (GpImage*, REAL*)) \
    S(GdipGetImageVerticalResolution, (GpImage*, REAL*)) \
    S(GdipGetImageFlags, (GpImage*, UINT*)) \
    S(GdipGetImageRawFormat, (GpImage*, GUID*)) \
    S(GdipGetImagePixelFormat, (GpImage*, INT*)) \
    S(GdipGetImageThumbnail, (GpImage*, UINT, UINT, GpImage**, ImageAbort, void*)) \
    S(GdipGetEncoderParameterListSize, (GpImage*, const GUID*, UINT*)) \
    S(GdipGetEncoderParameterList, (GpImage*, const GUID*, UINT, EncoderParameters*)) \
    S(GdipImageGetFrameDimensionsCount, (GpImage*, UINT*)) \
    S(GdipImageGetFrameDimensionsList, (GpImage*, GUID*, UINT)) \
    S(GdipImageGetFrameCount, (GpImage*, const GUID*, UINT*)) \
    S(GdipImageSelectActiveFrame, (GpImage*, const GUID*, UINT)) \
    S(GdipImageRotateFlip, (GpImage*, INT)) \
    S(GdipGetImagePalette, (GpImage*, ColorPalette*, INT)) \
    S(GdipSetImagePalette, (GpImage*, const ColorPalette*)) \
    S(GdipGetImagePaletteSize, (GpImage*, INT*)) \
    S(GdipGetPropertyCount, (GpImage*, UINT*)) \
    S(GdipGetPropertyIdList, (GpImage*, UINT, PROPID*)) \
    S(GdipGetPropertyItemSize, (GpImage*, PROPID, UINT*)) \
    S(GdipGetPropertyItem, (GpImage*, PROPID, UINT, PropertyItem*)) \
    S(GdipGetPropertySize, (GpImage*, UINT*, UINT*)) \
    S(GdipGetAllPropertyItems, (GpImage*, UINT, UINT, PropertyItem*)) \
    S(GdipRemovePropertyItem, (GpImage*, PROPID)) \
    S(GdipSetPropertyItem, (GpImage*, const PropertyItem*)) \
    U(GdipImageForceValidation) \
    S(GdipCreateBitmapFromStream, (TStream*, GpBitmap**)) \
    S(GdipCreateBitmapFromFile, (const WCHAR*, GpBitmap**)) \
    S(GdipCreateBitmapFromStreamICM, (TStream*, GpBitmap**)) \
    S(GdipCreateBitmapFromFileICM, (const WCHAR*, GpBitmap**)) \
    S(GdipCreateBitmapFromScan0, (INT, INT, INT, INT, BYTE*, GpBitmap**)) \
    S(GdipCreateBitmapFromGraphics, (INT, INT, GpGraphics*, GpBitmap**)) \
    S(GdipCreateBitmapFromGdiDib, (const BITMAPINFO*, const void*, GpBitmap**)) \
    S(GdipCreateBitmapFromHBITMAP, (HBITMAP, void*, GpBitmap**)) \
    S(GdipCreateHBITMAPFromBitmap, (GpBitmap*, HBITMAP*, ARGB)) \
    S(GdipCreateBitmapFromHICON, (HICON, GpBitmap**)) \
    S(GdipCreateHICONFromBitmap, (GpBitmap*, HICON*)) \
    S(GdipCreateBitmapFromResource, (void*, const WCHAR*, GpBitmap**)) \
    S(GdipCloneBitmapArea, (REAL, REAL, REAL, REAL, INT, GpBitmap*, GpBitmap**)) \
    S(GdipCloneBitmapAreaI, (INT, INT, INT, INT, INT, GpBitmap*, GpBitmap**)) \
    S(GdipBitmapLockBits, (GpBitmap*, const TGPRect*, UINT, INT, BitmapData*)) \
    S(GdipBitmapUnlockBits, (GpBitmap*, BitmapData*)) \
    S(GdipBitmapGetPixel, (GpBitmap*, INT, INT, ARGB*)) \
    S(GdipBitmapSetPixel, (GpBitmap*, INT, INT, ARGB)) \
    S(GdipBitmapSetResolution, (GpBitmap*, REAL, REAL)) \
    S(GdipCreateImageAttributes, (GpImageAttributes**)) \
    S(GdipCloneImageAttributes, (const GpImageAttributes*, GpImageAttributes**)) \
    S(GdipDisposeImageAttributes, (GpImageAttributes*)) \
    S(GdipSetImageAttributesToIdentity, (GpImageAttributes*, INT)) \
    S(GdipResetImageAttributes, (GpImageAttributes*, INT)) \
    S(GdipSetImageAttributesColorMatrix, (GpImageAttributes*, INT, BOOL, const ColorMatrix*, const ColorMatrix*, INT)) \
    S(GdipSetImageAttributesThreshold, (GpImageAttributes*, INT, BOOL, REAL)) \
    S(GdipSetImageAttributesGamma, (GpImageAttributes*, INT, BOOL, REAL)) \
    S(GdipSetImageAttributesNoOp, (GpImageAttributes*, INT, BOOL)) \
    S(GdipSetImageAttributesColorKeys, (GpImageAttributes*, INT, BOOL, ARGB, ARGB)) \
    S(GdipSetImageAttributesOutputChannel, (GpImageAttributes*, INT, BOOL, INT)) \
    S(GdipSetImageAttributesOutputChannelColorProfile, (GpImageAttributes*, INT, BOOL, const WCHAR*)) \
    S(GdipSetImageAttributesRemapTable, (GpImageAttributes*, INT, BOOL, UINT, const ColorMap*)) \
    S(GdipSetImageAttributesWrapMode, (GpImageAttributes*, INT, ARGB, BOOL)) \
    U(GdipSetImageAttributesICMMode) \
    S(GdipGetImageAttributesAdjustedPalette, (GpImageAttributes*, ColorPalette*, INT)) \
    S(GdipFlush, (GpGraphics*, INT)) \
    S(GdipCreateFromHDC, (HDC, GpGraphics**)) \
    S(GdipCreateFromHDC2, (HDC, void*, GpGraphics**)) \
    S(GdipCreateFromHWND, (ULONG_PTR, GpGraphics**)) \
    S(GdipCreateFromHWNDICM, (ULONG_PTR, GpGraphics**)) \
    S(GdipDeleteGraphics, (GpGraphics*)) \
    S(GdipGetDC, (GpGraphics*, HDC*)) \
    S(GdipReleaseDC, (GpGraphics*, HDC)) \
    S(GdipSetCompositingMode, (GpGraphics*, INT)) \
    S(GdipGetCompositingMode, (GpGraphics*, INT*)) \
    S(GdipSetRenderingOrigin, (GpGraphics*, INT, INT)) \
    S(GdipGetRenderingOrigin, (GpGraphics*, INT*, INT*)) \
    S(GdipSetCompositingQuality, (GpGraphics*, INT)) \
    S(GdipGetCompositingQuality, (GpGraphics*, INT*)) \
    S(GdipSetSmoothingMode, (GpGraphics*, INT)) \
    S(GdipGetSmoothingMode, (GpGraphics*, INT*)) \
    S(GdipSetPixelOffsetMode, (GpGraphics*, INT)) \
    S(GdipGetPixelOffsetMode, (GpGraphics*, INT*)) \
    S(GdipSetTextRenderingHint, (GpGraphics*, INT)) \
    S(GdipGetTextRenderingHint, (GpGraphics*, INT*)) \
    S(GdipSetTextContrast, (GpGraphics*, UINT)) \
    S(GdipGetTextContrast, (GpGraphics*, UINT*)) \
    S(GdipSetInterpolationMode, (GpGraphics*, INT)) \
    S(GdipGetInterpolationMode, (GpGraphics*, INT*)) \
    S(GdipSetWorldTransform, (GpGraphics*, GpMatrix*)) \
    S(GdipResetWorldTransform, (GpGraphics*)) \
    S(GdipMultiplyWorldTransform, (GpGraphics*, const GpMatrix*, INT)) \
    S(GdipTranslateWorldTransform, (GpGraphics*, REAL, REAL, INT)) \
    S(GdipScaleWorldTransform, (GpGraphics*, REAL, REAL, INT)) \
    S(GdipRotateWorldTransform, (GpGraphics*, REAL, INT)) \
    S(GdipGetWorldTransform, (GpGraphics*, GpMatrix*)) \
    U(GdipResetPageTransform) \
    S(GdipGetPageUnit, (GpGraphics*, INT*)) \
    S(GdipGetPageScale, (GpGraphics*, REAL*)) \
    S(GdipSetPageUnit, (GpGraphics*, INT)) \
    S(GdipSetPageScale, (GpGraphics*, REAL)) \
    S(GdipGetDpiX, (GpGraphics*, REAL*)) \
    S(GdipGetDpiY, (GpGraphics*, REAL*)) \
    S(GdipTransformPoints, (GpGraphics*, INT, INT, TGPPointF*, INT)) \
    S(GdipTransformPointsI, (GpGraphics*, INT, INT, TGPPoint*, INT)) \
    S(GdipGetNearestColor, (GpGraphics*, ARGB*)) \
    U(GdipCreateHalftonePalette) \
    S(GdipDrawLine, (GpGraphics*, GpPen*, REAL, REAL, REAL, REAL)) \
    S(GdipDrawLineI, (GpGraphics*, GpPen*, INT, INT, INT, INT)) \
    S(GdipDrawLines, (GpGraphics*, GpPen*, const TGPPointF*, INT)) \
    S(GdipDrawLinesI, (GpGraphics*, GpPen*, const TGPPoint*, INT)) \
    S(GdipDrawArc, (GpGraphics*, GpPen*, REAL, REAL, REAL, REAL, REAL, REAL)) \
    S(GdipDrawArcI, (GpGraphics*, GpPen*, INT, INT, INT, INT, REAL, REAL)) \
    S(GdipDrawBezier, (GpGraphics*, GpPen*, REAL, REAL, REAL, REAL, REAL, REAL, REAL, REAL)) \
    S(GdipDrawBezierI, (GpGraphics*, GpPen*, INT, INT, INT, INT, INT, INT, INT, INT)) \
    S(GdipDrawBeziers, (GpGraphics*, GpPen*, const TGPPointF*, INT)) \
    S(GdipDrawBeziersI, (GpGraphics*, GpPen*, const TGPPoint*, INT)) \
    S(GdipDrawRectangle, (GpGraphics*, GpPen*, REAL, REAL, REAL, REAL)) \
    S(GdipDrawRectangleI, (GpGraphics*, GpPen*, INT, INT, INT, INT)) \
    S(GdipDrawRectangles, (GpGraphics*, GpPen*, const TGPRectF*, INT)) \
    S(GdipDrawRectanglesI, (GpGraphics*, GpPen*, const TGPRect*, INT)) \
    S(GdipDrawEllipse, (GpGraphics*, GpPen*, REAL, REAL, REAL, REAL)) \
    S(GdipDrawEllipseI, (GpGraphics*, GpPen*, INT, INT, INT, INT)) \
    S(GdipDrawPie, (GpGraphics*, GpPen*, REAL, REAL, REAL, REAL, REAL, REAL)) \
    S(GdipDrawPieI, (GpGraphics*, GpPen*, INT, INT, INT, INT, REAL, REAL)) \
    S(GdipDrawPolygon, (GpGraphics*, GpPen*, const TGPPointF*, INT)) \
    S(GdipDrawPolygonI, (GpGraphics*, GpPen*, const TGPPoint*, INT)) \
    S(GdipDrawPath, (GpGraphics*, GpPen*, GpPath*)) \
    S(GdipDrawCurve, (GpGraphics*, GpPen*, const TGPPointF*, INT)) \
    S(GdipDrawCurveI, (GpGraphics*, GpPen*, const TGPPoint*, INT)) \
    S(GdipDrawCurve2, (GpGraphics*, GpPen*, const TGPPointF*, INT, REAL)) \
    S(GdipDrawCurve2I, (GpGraphics*, GpPen*, const TGPPoint*, INT, REAL)) \
    S(GdipDrawCurve3, (GpGraphics*, GpPen*, const TGPPointF*, INT, INT, INT, REAL)) \
    S(GdipDrawCurve3I, (GpGraphics*, GpPen*, const TGPPoint*, INT, INT, INT, REAL)) \
    S(GdipDrawClosedCurve, (GpGraphics*, GpPen*, const TGPPointF*, INT)) \
    S(GdipDrawClosedCurveI, (GpGraphics*, GpPen*, const TGPPoint*, INT)) \
    S(GdipDrawClosedCurve2, (GpGraphics*, GpPen*, const TGPPointF*, INT, REAL)) \
    S(GdipDrawClosedCurve2I, (GpGraphics*, GpPen*, const TGPPoint*, INT, REAL)) \
    S(GdipGraphicsClear, (GpGraphics*, ARGB)) \
    S(GdipFillRectangle, (GpGraphics*, GpBrush*, REAL, REAL, REAL, REAL)) \
    S(GdipFillRectangleI, (GpGraphics*, GpBrush*, INT, INT, INT, INT)) \
    S(GdipFillRectangles, (GpGraphics*, GpBrush*, const TGPRectF*, INT)) \
    S(GdipFillRectanglesI, (GpGraphics*, GpBrush*, const TGPRect*, INT)) \
    S(GdipFillPolygon, (GpGraphics*, GpBrush*, const TGPPointF*, INT, INT)) \
    S(GdipFillPolygonI, (GpGraphics*, GpBrush*, const TGPPoint*, INT, INT)) \
    U(GdipFillPolygon2) \
    U(GdipFillPolygon2I) \
    S(GdipFillEllipse, (GpGraphics*, GpBrush*, REAL, REAL, REAL, REAL)) \
    S(GdipFillEllipseI, (GpGraphics*, GpBrush*, INT, INT, INT, INT)) \
    S(GdipFillPie, (GpGraphics*, GpBrush*, REAL, REAL, REAL, REAL, REAL, REAL)) \
    S(GdipFillPieI, (GpGraphics*, GpBrush*, INT, INT, INT, INT, REAL, REAL)) \
    S(GdipFillPath, (GpGraphics*, GpBrush*, GpPath*)) \
    S(GdipFillClosedCurve, (GpGraphics*, GpBrush*, const TGPPointF*, INT)) \
    S(GdipFillClosedCurveI, (GpGraphics*, GpBrush*, const TGPPoint*, INT)) \
    S(GdipFillClosedCurve2, (GpGraphics*, GpBrush*, const TGPPointF*, INT, REAL, INT)) \
    S(GdipFillClosedCurve2I, (GpGraphics*, GpBrush*, const TGPPoint*, INT, REAL, INT)) \
    S(GdipFillRegion, (GpGraphics*, GpBrush*, GpRegion*)) \
    S(GdipDrawImage, (GpGraphics*, GpImage*, REAL, REAL)) \
    S(GdipDrawImageI, (GpGraphics*, GpImage*, INT, INT)) \
    S(GdipDrawImageRect, (GpGraphics*, GpImage*, REAL, REAL, REAL, REAL)) \
    S(GdipDrawImageRectI, (GpGraphics*, GpImage*, INT, INT, INT, INT)) \
    S(GdipDrawImagePoints, (GpGraphics*, GpImage*, const TGPPointF*, INT)) \
    S(GdipDrawImagePointsI, (GpGraphics*, GpImage*, const TGPPoint*, INT)) \
    S(GdipDrawImagePointRect, (GpGraphics*, GpImage*, REAL, REAL, REAL, REAL, REAL, REAL, INT)) \
    S(GdipDrawImagePointRectI, (GpGraphics*, GpImage*, INT, INT, INT, INT, INT, INT, INT)) \
    S(GdipDrawImageRectRect, (GpGraphics*, GpImage*, REAL, REAL, REAL, REAL, REAL, REAL, REAL, REAL, INT, const GpImageAttributes*, ImageAbort, void*)) \
    S(GdipDrawImageRectRectI, (GpGraphics*, GpImage*, INT, INT, INT, INT, INT, INT, INT, INT, INT, const GpImageAttributes*, ImageAbort, void*)) \
    S(GdipDrawImagePointsRect, (GpGraphics*, GpImage*, const TGPPointF*, INT, REAL, REAL, REAL, REAL, INT, const GpImageAttributes*, ImageAbort, void*)) \
    S(GdipDrawImagePointsRectI, (GpGraphics*, GpImage*, const TGPPoint*, INT, INT, INT, INT, INT, INT, const GpImageAttributes*, ImageAbort, void*)) \
    S(GdipSetClipGraphics, (GpGraphics*, GpGraphics*, INT)) \
    S(GdipSetClipRect, (GpGraphics*, REAL, REAL, REAL, REAL, INT)) \
    S(GdipSetClipRectI, (GpGraphics*, INT, INT, INT, INT, INT)) \
    S(GdipSetClipPath, (GpGraphics*, GpPath*, INT)) \
    S(GdipSetClipRegion, (GpGraphics*, GpRegion*, INT)) \
    S(GdipSetClipHrgn, (GpGraphics*, HRGN, INT)) \
    S(GdipResetClip, (GpGraphics*)) \
    S(GdipTranslateClip, (GpGraphics*, REAL, REAL)) \
    S(GdipTranslateClipI, (GpGraphics*, INT, INT)) \
    S(GdipGetClip, (GpGraphics*, GpRegion*)) \
    S(GdipGetClipBounds, (GpGraphics*, TGPRectF*)) \
    S(GdipGetClipBoundsI, (GpGraphics*, TGPRect*)) \
    S(GdipIsClipEmpty, (GpGraphics*, BOOL*)) \
    S(GdipGetVisibleClipBounds, (GpGraphics*, TGPRectF*)) \
    S(GdipGetVisibleClipBoundsI, (GpGraphics*, TGPRect*)) \
    S(GdipIsVisibleClipEmpty, (GpGraphics*, BOOL*)) \
    S(GdipIsVisiblePoint, (GpGraphics*, REAL, REAL, BOOL*)) \
    S(GdipIsVisiblePointI, (GpGraphics*, INT, INT, BOOL*)) \
    S(GdipIsVisibleRect, (GpGraphics*, REAL, REAL, REAL, REAL, BOOL*)) \
    S(GdipIsVisibleRectI, (GpGraphics*, INT, INT, INT, INT, BOOL*)) \
    S(GdipSaveGraphics, (GpGraphics*, UINT*)) \
    S(GdipRestoreGraphics, (GpGraphics*, UINT)) \
    S(GdipBeginContainer, (GpGraphics*, const TGPRectF*, const TGPRectF*, INT, UINT*)) \
    S(GdipBeginContainerI, (GpGraphics*, const TGPRect*, const TGPRect*, INT, UINT*)) \
    S(GdipBeginContainer2, (GpGraphics*, UINT*)) \
    S(GdipEndContainer, (GpGraphics*, UINT)) \
    U(GdipGetMetafileHeaderFromWmf) \
    U(GdipGetMetafileHeaderFromEmf) \
    U(GdipGetMetafileHeaderFromFile) \
    U(GdipGetMetafileHeaderFromStream) \
    U(GdipGetMetafileHeaderFromMetafile) \
    U(GdipGetHemfFromMetafile) \
    U(GdipCreateStreamOnFile) \
    U(GdipCreateMetafileFromWmf) \
    U(GdipCreateMetafileFromEmf) \
    U(GdipCreateMetafileFromFile) \
    U(GdipCreateMetafileFromWmfFile) \
    U(GdipCreateMetafileFromStream) \
    U(GdipRecordMetafile) \
    U(GdipRecordMetafileI) \
    U(GdipRecordMetafileFileName) \
    U(GdipRecordMetafileFileNameI) \
    U(GdipRecordMetafileStream) \
    U(GdipRecordMetafileStreamI) \
    U(GdipSetMetafileDownLevelRasterizationLimit) \
    U(GdipGetMetafileDownLevelRasterizationLimit) \
    U(GdipGetImageDecodersSize) \
    U(GdipGetImageDecoders) \
    U(GdipGetImageEncodersSize) \
    U(GdipGetImageEncoders) \
    S(GdipComment, (GpGraphics*, UINT, const BYTE*)) \
    S(GdipCreateFontFamilyFromName, (const WCHAR*, GpFontCollection*, GpFontFamily**)) \
    S(GdipDeleteFontFamily, (GpFontFamily*)) \
    S(GdipCloneFontFamily, (GpFontFamily*, GpFontFamily**)) \
    S(GdipGetGenericFontFamilySansSerif, (GpFontFamily**)) \
    S(GdipGetGenericFontFamilySerif, (GpFontFamily**)) \
    S(GdipGetGenericFontFamilyMonospace, (GpFontFamily**)) \
    S(GdipGetFamilyName, (const GpFontFamily*, WCHAR*, LANGID)) \
    S(GdipIsStyleAvailable, (const GpFontFamily*, INT, BOOL*)) \
    U(GdipFontCollectionEnumerable) \
    U(GdipFontCollectionEnumerate) \
    S(GdipGetEmHeight, (const GpFontFamily*, INT, std::uint16_t*)) \
    S(GdipGetCellAscent, (const GpFontFamily*, INT, std::uint16_t*)) \
    S(GdipGetCellDescent, (const GpFontFamily*, INT, std::uint16_t*)) \
    S(GdipGetLineSpacing, (const GpFontFamily*, INT, std::uint16_t*)) \
    S(GdipCreateFontFromDC, (HDC, GpFont**)) \
    S(GdipCreateFontFromLogfontA, (HDC, const LOGFONT*, GpFont**)) \
    S(GdipCreateFontFromLogfontW, (HDC, const LOGFONT*, GpFont**)) \
    S(GdipCreateFont, (const GpFontFamily*, REAL, INT, INT, GpFont**)) \
    S(GdipCloneFont, (GpFont*, GpFont**)) \
    S(GdipDeleteFont, (GpFont*)) \
    S(GdipGetFamily, (GpFont*, GpFontFamily**)) \
    S(GdipGetFontStyle, (GpFont*, INT*)) \
    S(GdipGetFontSize, (GpFont*, REAL*)) \
    S(GdipGetFontUnit, (GpFont*, INT*)) \
    S(GdipGetFontHeight, (const GpFont*, const GpGraphics*, REAL*)) \
    S(GdipGetFontHeightGivenDPI, (const GpFont*, REAL, REAL*)) \
    S(GdipGetLogFontA, (GpFont*, GpGraphics*, LOGFONT*)) \
    S(GdipGetLogFontW, (GpFont*, GpGraphics*, LOGFONT*)) \
    U(GdipNewInstalledFontCollection) \
    U(GdipNewPrivateFontCollection) \
    U(GdipDeletePrivateFontCollection) \
    S(GdipGetFontCollectionFamilyCount, (GpFontCollection*, INT*)) \
    S(GdipGetFontCollectionFamilyList, (GpFontCollection*, INT, GpFontFamily**, INT*)) \
    U(GdipPrivateAddFontFile) \
    U(GdipPrivateAddMemoryFont) \
    S(GdipDrawString, (GpGraphics*, const WCHAR*, INT, const GpFont*, const TGPRectF*, const GpStringFormat*, const GpBrush*)) \
    S(GdipMeasureString, (GpGraphics*, const WCHAR*, INT, const GpFont*, const TGPRectF*, const GpStringFormat*, TGPRectF*, INT*, INT*)) \
    S(GdipMeasureCharacterRanges, (GpGraphics*, const WCHAR*, INT, const GpFont*, const TGPRectF*, const GpStringFormat*, INT, GpRegion**)) \
    S(GdipDrawDriverString, (GpGraphics*, const std::uint16_t*, INT, const GpFont*, const GpBrush*, const TGPPointF*, INT, const GpMatrix*)) \
    S(GdipMeasureDriverString, (GpGraphics*, const std::uint16_t*, INT, const GpFont*, const TGPPointF*, INT, const GpMatrix*, TGPRectF*)) \
    S(GdipCreateStringFormat, (INT, LANGID, GpStringFormat**)) \
    S(GdipStringFormatGetGenericDefault, (GpStringFormat**)) \
    S(GdipStringFormatGetGenericTypographic, (GpStringFormat**)) \
    S(GdipDeleteStringFormat, (GpStringFormat*)) \
    S(GdipCloneStringFormat, (const GpStringFormat*, GpStringFormat**)) \
    S(GdipSetStringFormatFlags, (GpStringFormat*, INT)) \
    S(GdipGetStringFormatFlags, (const GpStringFormat*, INT*)) \
    S(GdipSetStringFormatAlign, (GpStringFormat*, INT)) \
    S(GdipGetStringFormatAlign, (const GpStringFormat*, INT*)) \
    S(GdipSetStringFormatLineAlign, (GpStringFormat*, INT)) \
    S(GdipGetStringFormatLineAlign, (const GpStringFormat*, INT*)) \
    S(GdipSetStringFormatTrimming, (GpStringFormat*, INT)) \
    S(GdipGetStringFormatTrimming, (const GpStringFormat*, INT*)) \
    S(GdipSetStringFormatHotkeyPrefix, (GpStringFormat*, INT)) \
    S(GdipGetStringFormatHotkeyPrefix, (const GpStringFormat*, INT*)) \
    S(GdipSetStringFormatTabStops, (GpStringFormat*, REAL, INT, const REAL*)) \
    S(GdipGetStringFormatTabStops, (const GpStringFormat*, INT, REAL*, REAL*)) \
    S(GdipGetStringFormatTabStopCount, (const GpStringFormat*, INT*)) \
    S(GdipSetStringFormatDigitSubstitution, (GpStringFormat*, LANGID, INT)) \
    S(GdipGetStringFormatDigitSubstitution, (const GpStringFormat*, LANGID*, INT*)) \
    S(GdipGetStringFormatMeasurableCharacterRangeCount, (const GpStringFormat*, INT*)) \
    S(GdipSetStringFormatMeasurableCharacterRanges, (GpStringFormat*, INT, const TCharacterRange*)) \
    S(GdipCreateCachedBitmap, (GpBitmap*, GpGraphics*, GpCachedBitmap**)) \
    S(GdipDeleteCachedBitmap, (GpCachedBitmap*)) \
    S(GdipDrawCachedBitmap, (GpGraphics*, GpCachedBitmap*, INT, INT)) \
    U(GdipEmfToWmfBits)

using TUntypedEntryPoint = void (*)();

// One pointer per row of the list, in row order, so a field's position is also its slot index. A
// row inserted in the middle shifts the index of every later one, which matters to code that works
// with index numbers instead of field names. All fields start as null, so a freshly constructed
// table is an empty one, and plain assignment copies the whole set of pointers.
struct TGdiplusEntryPoints {
// Builds the field for a T row: T(GdipAlloc, void*, (std::size_t)) becomes a pointer named
// GdipAlloc to a function taking std::size_t and returning void*. The parameter list is written
// with its own parentheses in the row; they keep its commas inside a single macro argument and
// then serve as the parentheses of the declarator.
#define VOD_GDIPLUS_TYPED(name, result, params) result(*name) params = nullptr;
// Builds the field for an S row: S(GdipDeletePath, (GpPath*)) becomes a pointer named
// GdipDeletePath to a function taking GpPath* and returning GpStatus. That result type is what the
// parameter of Call matches. Rows with another result, such as GdipAlloc with void* or GdipFree
// with void, do not fit Call, so their users must check the slot for null themselves.
#define VOD_GDIPLUS_STATUS(name, params) GpStatus(*name) params = nullptr;
// Builds the field for a U row, which keeps the address but no signature. Passing arguments to
// such a slot does not compile, and calling it through its void() type would be undefined
// behaviour. To put one to use, change its row to S or T with the true parameter list; the slot
// keeps its index and size, so the entry count stays the same.
#define VOD_GDIPLUS_UNTYPED(name) TUntypedEntryPoint name = nullptr;
    // Expands the whole list into the struct's fields. The three helper macros are removed
    // straight afterwards because macros ignore namespaces and would otherwise reach every file
    // that includes this header. The list macro itself stays defined, so other code can expand it
    // with helpers of its own; the type names in its rows are looked up where it is expanded, so
    // that has to happen where names like GpPath are visible.
    VOD_GDIPLUS_ENTRY_POINTS(VOD_GDIPLUS_TYPED, VOD_GDIPLUS_STATUS, VOD_GDIPLUS_UNTYPED)
#undef VOD_GDIPLUS_TYPED
#undef VOD_GDIPLUS_STATUS
#undef VOD_GDIPLUS_UNTYPED
};

// Kept by hand, since the list does not count itself: adding or removing a row means changing this
// number too. It is the upper bound for loops over slot indexes, whose last valid value is one
// less.
inline constexpr int EntryPointCount = 594;
// Stops the build when the number and the list disagree. With 8-byte pointers the struct must be
// 594 * 8 = 4752 bytes; one more row makes it 4760 and the assertion fails. It also proves that
// the slots lie without gaps and that a function pointer is as large as a void*, which any access
// by index depends on. It cannot notice two exchanged rows or a wrong signature, so check those by
// eye.
static_assert(sizeof(TGdiplusEntryPoints) == EntryPointCount * sizeof(void*));

// The table the classes call through, and the library handle (nullptr while not loaded).
extern TGdiplusEntryPoints GdiplusEntryPoints;
// Call looks at this as well as at the slot, so putting a fake into the table is not enough by
// itself: while the handle is null, Call still answers GdiplusNotInitialized and the fake is not
// reached. Tests therefore need the library loaded, or the handle non-null, before they exercise a
// replaced slot.
extern void* GdiplusLibraryHandle;

// The flat name of slot index (0..593), and the slot's value as an untyped address.
const char* EntryPointName(int index);
// Takes the table as a parameter, so it works on a saved copy as well as on the shared one;
// comparing both index by index shows which slots have been replaced. Indexes follow the list:
// GdipAlloc is 0, GdipCreatePath is 4 and GdipEmfToWmfBits is 593. The result is good for
// comparing or testing for null, and has to be cast back to the exact function type before it can
// be called.
void* EntryPointAddress(const TGdiplusEntryPoints& table, int index);

// The library file loaded ("libgdiplus.so.0"); tests may name another before loading.
QString GdiplusLibraryName();
// The name matters only to a later load. Because loading does nothing while a library is already
// loaded, switching takes three steps in this order: UnloadGdiplusEntryPoints, this function,
// LoadGdiplusEntryPoints. Setting the name alone leaves the current library and its addresses in
// use.
void SetGdiplusLibraryName(const QString& name);

// Loads the library and fills the table; nothing happens when it cannot be loaded (every
// slot stays null) or when it is loaded already.
void LoadGdiplusEntryPoints();
// Empties the table and releases the library; nothing happens when it is not loaded.
void UnloadGdiplusEntryPoints();

// Calls the entry point in a slot; GdiplusNotInitialized, without a call, while the library
// is not loaded or the slot is empty.
template <class... Params, class... Args>
Status Call(GpStatus (*entry)(Params...), Args&&... args)
{
    // When this test stops the call, result parameters are not touched: after
    // Call(GdiplusEntryPoints.GdipGetPointCount, path, &count) without a library, count keeps its
    // earlier value. Callers should initialise their outputs or check the status before using
    // them. The argument expressions have already been evaluated by then, so any side effects in
    // them happen even though the entry is not called.
    if (!GdiplusLibraryHandle || !entry)
        return GdiplusNotInitialized;
    // The entry's parameter types and the argument types are deduced separately, so ordinary
    // conversions take place here, for example from LineJoin to INT. A literal 0 does not work for
    // a pointer parameter, because it is deduced as int before it gets here; pass nullptr. The
    // cast to Status keeps the numeric value and does not check that it is one of the known
    // enumerators.
    return Status(entry(std::forward<Args>(args)...));
}

// ---- Allocation base and path data -------------------------------------------------------

// The base of every class of the binding: instances live in memory from GdipAlloc, zero-
// filled, and go back with GdipFree. While the library is not loaded the memory comes from
// the ordinary heap (the object then has a null handle and the status
// GdiplusNotInitialized). A failed allocation throws std::bad_alloc.
class TGdiplusBase {
public:
    // Derived classes inherit this, so a new expression for one of them arrives here with the full
    // size of the derived object. The filling happens before the constructor runs, and member
    // initialisers then overwrite it. Objects on the stack or held as members do not pass through
    // here and get no filling. Being a class-level operator new, it also hides the global
    // placement and nothrow forms for derived classes, while array new still uses the global
    // operator new[].
    static void* operator new(std::size_t size);
    // The counterpart of the operator above, and the two must be changed together: a block has to
    // return to the allocator it came from, and there are two possible sources. An object created
    // before loading and deleted after it is the case to keep in mind. It also runs when a
    // constructor throws inside a new expression. The language leaves open whether deleting a null
    // pointer calls it, so null must be acceptable here.
    static void operator delete(void* pointer) noexcept;

protected:
    // Protected, so the class can be constructed only as the base part of a derived object. It has
    // no data members and nothing to set up, so obtaining a handle and recording a status is left
    // to the derived classes.
    TGdiplusBase() = default;
    // Protected and not virtual: deleting through a TGdiplusBase* does not compile outside the
    // class and its descendants, which prevents a derived destructor from being skipped that way.
    // The base has no virtual functions and so adds no table pointer. A derived class that is
    // itself deleted through a pointer to it and has further descendants needs a virtual
    // destructor of its own.
    ~TGdiplusBase() = default;
};

// A path's data as GdipGetPathData fills it: Count, Points and Types in the platform's
// PathData layout (so &Count is handed over as that record). Owns both arrays.
class TPathData {
public:
    // Allocates nothing: the member initialisers below give a count of 0 and two null arrays,
    // which is the valid empty state. The class does not derive from TGdiplusBase, so the holder
    // itself lives on the stack or the ordinary heap like any other object.
    TPathData() = default;
    // Ends the life of both arrays together with the holder. Code that has kept a copy of Points
    // or Types must not use it afterwards; data that has to live longer must be copied out element
    // by element first.
    ~TPathData();
    // A member-wise copy would leave two holders with the same two arrays, and both destructors
    // would release them. Declaring this as deleted also means that no move constructor is
    // generated, so a named local cannot be returned by value; pass a holder by reference and let
    // the callee fill it.
    TPathData(const TPathData&) = delete;
    // Assignment has the same double-release problem and one more: the arrays the target already
    // owned would be overwritten and lost. To reuse a holder, Clear it and fill it again.
    TPathData& operator=(const TPathData&) = delete;

    // Must remain the first data member, with Points and Types directly after it in this order,
    // because AsPathData presents this address as the start of the platform record. It counts
    // elements and not bytes, and the one number applies to both arrays: with Count 4 there are 4
    // points and 4 type bytes.
    INT Count = 0;
    // Runs parallel to Types: Points[i] is described by Types[i], for i from 0 to Count - 1. A
    // Bezier segment takes three consecutive entries, two control points and an end point, so not
    // every entry is a point on the outline.
    TGPPointF* Points = nullptr;
    // One byte per point. In the GDI+ format the low bits give the kind (0 starts a figure, 1 ends
    // a line, 3 belongs to a Bezier segment) and the high bits are flags, 0x80 closing the figure.
    // A closed triangle therefore has Count 3 and the types 0x00, 0x01, 0x81. Mask off the flags
    // before comparing the kind, or the last point will not be recognised as a line.
    BYTE* Types = nullptr;

    // Releases both arrays and sets Count to 0.
    void Clear();
    // Returns a view of this object and not a copy, so whatever the library writes through it
    // changes Count, Points and Types directly, and the pointer is good only as long as the holder
    // lives. GdipGetPathData copies into arrays supplied by the caller, so both need room for the
    // path's point count, as told by GdipGetPointCount, before this is handed over. The cast is
    // unchecked: adding, reordering or resizing any of the three members breaks it without a
    // compile error.
    GdiPlus::GpPathData* AsPathData() { return reinterpret_cast<GdiPlus::GpPathData*>(&Count); }
};

} // namespace VodGDIPlusApi
