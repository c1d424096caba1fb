#pragma once
// The GDI+ flat interface as libgdiplus exports it: the records in the LP64 layouts it
// expects and the functions the GDI+ object layer, the pictures and the text code call.
//
// Everything lives in namespace GdiPlus. The functions (listed in GdiPlusFlatFunctions.h)
// are called through one table of libgdiplus's entry points, filled once from the library
// loaded at run time. Calls that libgdiplus gets wrong or lacks for us (graphics on a device
// context, image streams, bitmap locking, point transforms, font families, start-up and
// shut-down, device bitmaps and regions) have no call here: use the facade of
// GdiPlusFacade.h instead, which has its own names.
//
// Types: REAL is float, BOOL a 32-bit int (TRUE = any non-zero value), ARGB a 32-bit
// colour (alpha 24-31, red 16-23, green 8-15, blue 0-7), WCHAR a UTF-16 unit (char16_t).
// Every enumeration travels as a 32-bit int with GDI+'s published values.
//
// Error model: every function returns a GpStatus (Ok = 0) and writes its outputs only on Ok.
// Thread-safety: the library loads once for all threads; libgdiplus objects are not
// thread-safe: a handle belongs to one thread.
#include <QString>

#include <algorithm>
#include <atomic>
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

// Image stream callbacks of libgdiplus's delegate calls (used by the facade).
using GetHeaderDelegate = int (*)(BYTE* buffer, int size);
using GetBytesDelegate = int (*)(BYTE* buffer, int size, BOOL peek);
using SeekDelegate = long (*)(int offset, int whence);
using PutBytesDelegate = int (*)(BYTE* buffer, int size);
using CloseDelegate = void (*)();
using SizeDelegate = long (*)();

// ---- The library ------------------------------------------------------------------------

// libgdiplus is loaded at run time, not by the program loader: mapping it and the libraries
// it needs (cairo, Pango, GLib, the image codecs) then runs beside the making of the
// application object instead of before main.
inline constexpr char LibraryName[] = "libgdiplus.so.0";

// Loads libgdiplus and fills the table of its entry points, once per process: the first call
// does the work, calls on other threads meanwhile wait for it, and later calls give its
// result at once. False when the library or one of its entry points is missing; error (when
// given) then receives a message for the user naming the library and its package. The
// library stays loaded for the life of the process.
bool LoadLibrary(QString* error = nullptr);

// The entry points, one pointer per function of GdiPlusFlatFunctions.h.
struct LibraryEntryPoints {
#define WL_GDIPLUS_FLAT(result, name, parameters) result(*name) parameters = nullptr;
#define WL_GDIPLUS_FACADE_ONLY WL_GDIPLUS_FLAT
#include "platform/gdiplus/GdiPlusFlatFunctions.h"
#undef WL_GDIPLUS_FLAT
#undef WL_GDIPLUS_FACADE_ONLY
};

namespace Detail {
extern LibraryEntryPoints entryPoints;
extern std::atomic<bool> entryPointsReady;
// Loads the library on the caller's behalf (waiting for a load under way); when it cannot be
// loaded, says so on the standard error and aborts the process.
void LoadLibraryOrAbort();
} // namespace Detail

// The filled table. The first use loads the library (or waits for the load under way on
// another thread), so nothing reaches libgdiplus before its table is ready.
inline const LibraryEntryPoints& Library()
{
    if (!Detail::entryPointsReady.load(std::memory_order_acquire)) [[unlikely]]
        Detail::LoadLibraryOrAbort();
    return Detail::entryPoints;
}

// ---- The calls ----------------------------------------------------------------------------

// Each function of the list is an object of the same name here whose call goes through the
// table with the function's own parameter types: GdipCreatePen1(color, 1, UnitPixel, &pen).
// Nothing of ours is exported under a libgdiplus name, so libgdiplus's calls to itself stay
// its own.
namespace Detail {
template <auto Slot, typename Function>
struct FlatCall;
template <auto Slot, typename Result, typename... Parameters>
struct FlatCall<Slot, Result (*)(Parameters...)> {
    Result operator()(Parameters... arguments) const { return (Library().*Slot)(arguments...); }
};
} // namespace Detail

#define WL_GDIPLUS_FLAT(result, name, parameters) \
    inline constexpr Detail::FlatCall<&LibraryEntryPoints::name, result(*) parameters> name{};
#define WL_GDIPLUS_FACADE_ONLY(result, name, parameters)
#include "platform/gdiplus/GdiPlusFlatFunctions.h"
#undef WL_GDIPLUS_FLAT
#undef WL_GDIPLUS_FACADE_ONLY

} // namespace GdiPlus
