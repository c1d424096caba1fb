/*
 * Opens the GDI+ library at run time, fills a table of its functions, and provides the allocator
 * and path data cleanup for the object layer. Loading looks up each name, lets the platform
 * layer's functions replace chosen slots, and publishes the table and then the handle. Both are
 * globals without a lock, so loading and unloading must not overlap with calls through the table.
 * A new library name takes effect only at a load that finds no library open. The allocator reads
 * the same globals and marks each block, so a block can be released correctly after the library's
 * state has changed.
 */
#include "ui/base/VodGDIPlusApi.h"

#include <QFile>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <new>

namespace VodGDIPlusApi {

// Slots are null before loading and after unloading. Even when loaded, a slot is null if the
// library lacks the name and no replacement is set, so test optional ones before calling.
TGdiplusEntryPoints GdiplusEntryPoints;
// Non-null means loaded. It holds the dlopen reference that UnloadGdiplusEntryPoints gives back.
void* GdiplusLibraryHandle = nullptr;

namespace {

// The position in this array is the slot number in the table: the loader writes the address of
// name i to slot i. Both must therefore keep the same order.
constexpr const char* EntryPointNames[] = {
#define VOD_GDIPLUS_TYPED_NAME(name, result, params) #name,
#define VOD_GDIPLUS_STATUS_NAME(name, params) #name,
#define VOD_GDIPLUS_UNTYPED_NAME(name) #name,
    VOD_GDIPLUS_ENTRY_POINTS(VOD_GDIPLUS_TYPED_NAME, VOD_GDIPLUS_STATUS_NAME, VOD_GDIPLUS_UNTYPED_NAME)
#undef VOD_GDIPLUS_TYPED_NAME
#undef VOD_GDIPLUS_STATUS_NAME
#undef VOD_GDIPLUS_UNTYPED_NAME
};
// Catches a differing count at compile time, but not a differing order.
static_assert(sizeof(EntryPointNames) / sizeof(EntryPointNames[0]) == EntryPointCount);

// Built on first use, so it is ready even if another static initialiser asks for it. The reference
// is writable, which is how the setter below changes the name.
QString& LibraryName()
{
    static QString name = QStringLiteral("libgdiplus.so.0");
    return name;
}

// The slots the platform layer serves instead of libgdiplus, and the names it lacks.
void PutPlatformReplacements(TGdiplusEntryPoints& table)
{
    namespace Gp = GdiPlus;
    // These assignments must follow the symbol lookup, which writes every slot and would otherwise
    // undo them. Since the slots are typed, the compiler checks each signature.
    table.GdiplusStartup = Gp::Startup;
    table.GdiplusShutdown = Gp::Shutdown;
    table.GdipGetRegionBoundsI = Gp::GetRegionBoundsI;
    table.GdipCreateRegionHrgn = Gp::CreateRegionFromHrgn;
    table.GdipGetRegionHRgn = Gp::GetRegionHrgn;
    table.GdipLoadImageFromFile = Gp::LoadImageFromFile;
    table.GdipLoadImageFromFileICM = Gp::LoadImageFromFileICM;
    table.GdipCreateBitmapFromFile = Gp::CreateBitmapFromFile;
    table.GdipCreateBitmapFromFileICM = Gp::CreateBitmapFromFileICM;
    table.GdipLoadImageFromStream = Gp::LoadImageFromStream;
    // The ICM slot shares the plain function, so asking for colour management makes no difference
    // for streams. The same goes for bitmaps from streams and for windows below.
    table.GdipLoadImageFromStreamICM = Gp::LoadImageFromStream;
    table.GdipSaveImageToStream = Gp::SaveImageToStream;
    table.GdipCreateBitmapFromStream = Gp::CreateBitmapFromStream;
    table.GdipCreateBitmapFromStreamICM = Gp::CreateBitmapFromStream;
    table.GdipCreateBitmapFromGdiDib = Gp::CreateBitmapFromGdiDib;
    table.GdipCreateBitmapFromHBITMAP = Gp::CreateBitmapFromHBITMAP;
    table.GdipCreateHBITMAPFromBitmap = Gp::CreateHBITMAPFromBitmap;
    table.GdipCreateBitmapFromHICON = Gp::CreateBitmapFromHICON;
    table.GdipCreateHICONFromBitmap = Gp::CreateHICONFromBitmap;
    table.GdipCreateBitmapFromResource = Gp::CreateBitmapFromResource;
    table.GdipBitmapLockBits = Gp::LockBitmapBits;
    table.GdipBitmapUnlockBits = Gp::UnlockBitmapBits;
    table.GdipCreateFromHDC = Gp::CreateGraphicsFromHDC;
    table.GdipCreateFromHDC2 = Gp::CreateGraphicsFromHDC2;
    table.GdipCreateFromHWND = Gp::CreateGraphicsFromWindow;
    table.GdipCreateFromHWNDICM = Gp::CreateGraphicsFromWindow;
    table.GdipDeleteGraphics = Gp::DeleteGraphics;
    table.GdipGetDC = Gp::GetGraphicsDC;
    table.GdipReleaseDC = Gp::ReleaseGraphicsDC;
    table.GdipTransformPoints = Gp::TransformPoints;
    table.GdipTransformPointsI = Gp::TransformPointsI;
    table.GdipSetClipRect = Gp::SetClipRect;
    table.GdipSetClipRectI = Gp::SetClipRectI;
    table.GdipSetClipPath = Gp::SetClipPath;
    table.GdipSetClipRegion = Gp::SetClipRegion;
    table.GdipSetClipHrgn = Gp::SetClipHrgn;
    table.GdipResetClip = Gp::ResetClip;
    table.GdipComment = Gp::Comment;
    // Drawing keeps every coordinate within the engine's reach, and pictures in their rectangle.
    table.GdipDrawLine = Gp::DrawLine;
    table.GdipDrawLineI = Gp::DrawLineI;
    table.GdipDrawLines = Gp::DrawLines;
    table.GdipDrawLinesI = Gp::DrawLinesI;
    table.GdipDrawArc = Gp::DrawArc;
    table.GdipDrawArcI = Gp::DrawArcI;
    table.GdipDrawBezier = Gp::DrawBezier;
    table.GdipDrawBezierI = Gp::DrawBezierI;
    table.GdipDrawBeziers = Gp::DrawBeziers;
    table.GdipDrawBeziersI = Gp::DrawBeziersI;
    table.GdipDrawRectangle = Gp::DrawRectangle;
    table.GdipDrawRectangleI = Gp::DrawRectangleI;
    table.GdipDrawRectangles = Gp::DrawRectangles;
    table.GdipDrawRectanglesI = Gp::DrawRectanglesI;
    table.GdipDrawEllipse = Gp::DrawEllipse;
    table.GdipDrawEllipseI = Gp::DrawEllipseI;
    table.GdipDrawPie = Gp::DrawPie;
    table.GdipDrawPieI = Gp::DrawPieI;
    table.GdipDrawPolygon = Gp::DrawPolygon;
    table.GdipDrawPolygonI = Gp::DrawPolygonI;
    table.GdipDrawPath = Gp::DrawPath;
    table.GdipFillRectangle = Gp::FillRectangle;
    table.GdipFillRectangleI = Gp::FillRectangleI;
    table.GdipFillRectangles = Gp::FillRectangles;
    table.GdipFillRectanglesI = Gp::FillRectanglesI;
    table.GdipFillPolygon = Gp::FillPolygon;
    table.GdipFillPolygonI = Gp::FillPolygonI;
    table.GdipFillEllipse = Gp::FillEllipse;
    table.GdipFillEllipseI = Gp::FillEllipseI;
    table.GdipFillPie = Gp::FillPie;
    table.GdipFillPieI = Gp::FillPieI;
    table.GdipFillPath = Gp::FillPath;
    table.GdipDrawImage = Gp::DrawImage;
    table.GdipDrawImageI = Gp::DrawImageI;
    table.GdipDrawImageRect = Gp::DrawImageRect;
    table.GdipDrawImageRectI = Gp::DrawImageRectI;
    table.GdipDrawImageRectRect = Gp::DrawImageRectRect;
    table.GdipDrawImageRectRectI = Gp::DrawImageRectRectI;
    table.GdipCreateFontFamilyFromName = Gp::CreateFontFamilyFromName;
    table.GdipDeleteFontFamily = Gp::DeleteFontFamily;
    table.GdipCloneFontFamily = Gp::CloneFontFamily;
    table.GdipGetGenericFontFamilySansSerif = Gp::GetGenericFontFamilySansSerif;
    table.GdipGetGenericFontFamilySerif = Gp::GetGenericFontFamilySerif;
    table.GdipGetGenericFontFamilyMonospace = Gp::GetGenericFontFamilyMonospace;
    table.GdipCreateFontFromDC = Gp::CreateFontFromDC;
    // The A and W slots take the same function, so callers of either must pass the same font
    // structure.
    table.GdipCreateFontFromLogfontA = Gp::CreateFontFromLogfont;
    table.GdipCreateFontFromLogfontW = Gp::CreateFontFromLogfont;
    table.GdipCreateFont = Gp::CreateFont;
    table.GdipCloneFont = Gp::CloneFont;
    table.GdipDeleteFont = Gp::DeleteFont;
    table.GdipDrawString = Gp::DrawString;
    table.GdipMeasureString = Gp::MeasureString;
    table.GdipGetLogFontA = Gp::GetLogFont;
    table.GdipGetLogFontW = Gp::GetLogFont;
    table.GdipCreateCachedBitmap = Gp::CreateCachedBitmap;
    table.GdipDeleteCachedBitmap = Gp::DeleteCachedBitmap;
    table.GdipDrawCachedBitmap = Gp::DrawCachedBitmap;
    // These slots have no real signature, so the cast switches off the compiler's check. A caller
    // must cast back to the function's true type before calling it.
    table.GdipCreateMetafileFromWmfFile = reinterpret_cast<TUntypedEntryPoint>(Gp::CreateMetafileFromWmfFile);
    table.GdipCreateStreamOnFile = reinterpret_cast<TUntypedEntryPoint>(Gp::CreateStreamOnFile);
    table.GdipEmfToWmfBits = reinterpret_cast<TUntypedEntryPoint>(Gp::EmfToWmfBits);
    table.GdipFontCollectionEnumerable = reinterpret_cast<TUntypedEntryPoint>(Gp::FontCollectionEnumerable);
    table.GdipFontCollectionEnumerate = reinterpret_cast<TUntypedEntryPoint>(Gp::FontCollectionEnumerate);
    table.GdipPathIterIsValid = reinterpret_cast<TUntypedEntryPoint>(Gp::PathIterIsValid);
}

} // namespace

TGPRectF MakeGPRectF(REAL x, REAL y, REAL width, REAL height)
{
    return TGPRectF{x, y, width, height};
}

// Valid indexes run from 0 to EntryPointCount - 1, and others give null, so a caller can loop
// until null.
const char* EntryPointName(int index)
{
    return index >= 0 && index < EntryPointCount ? EntryPointNames[index] : nullptr;
}

void* EntryPointAddress(const TGdiplusEntryPoints& table, int index)
{
    if (index < 0 || index >= EntryPointCount)
        return nullptr;
    void* address = nullptr;
    // Treats the table as a row of pointer-sized slots: with 8-byte pointers, index 3 is read at
    // offset 24. This holds only while the structure contains nothing but function pointers. An
    // empty slot gives null, just like a bad index.
    std::memcpy(&address, reinterpret_cast<const char*>(&table) + index * sizeof(void*), sizeof(void*));
    return address;
}

QString GdiplusLibraryName()
{
    return LibraryName();
}

void SetGdiplusLibraryName(const QString& name)
{
    LibraryName() = name;
}

// Reports nothing: check GdiplusLibraryHandle afterwards. A failed open changes no state, so the
// call can be repeated, perhaps with another name.
void LoadGdiplusEntryPoints()
{
    if (GdiplusLibraryHandle)
        return;
    // RTLD_NOW makes unresolved symbols fail here and not in the middle of drawing, and RTLD_LOCAL
    // keeps the library's names out of later lookups by others. The encoded name is a temporary
    // that lives until dlopen returns.
    void* handle = dlopen(QFile::encodeName(LibraryName()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return;
    // Filled locally so that the global table is never seen half written.
    TGdiplusEntryPoints table;
    for (int index = 0; index < EntryPointCount; ++index) {
        // A missing name is not an error and simply stores null in its slot.
        void* address = dlsym(handle, EntryPointNames[index]);
        std::memcpy(reinterpret_cast<char*>(&table) + index * sizeof(void*), &address, sizeof(void*));
    }
    PutPlatformReplacements(table);
    GdiplusEntryPoints = table;
    // Set last, because a non-null handle tells operator new that the table can be used.
    GdiplusLibraryHandle = handle;
}

// Finish all work with the library first: function pointers copied from the table are invalid
// after dlclose. The platform replacements are emptied too, until the next load.
void UnloadGdiplusEntryPoints()
{
    if (!GdiplusLibraryHandle)
        return;
    dlclose(GdiplusLibraryHandle);
    GdiplusLibraryHandle = nullptr;
    GdiplusEntryPoints = TGdiplusEntryPoints{};
}

// ---- TGdiplusBase ---------------------------------------------------------------------------

namespace {

// Each block starts with a header telling where it came from, so release takes the same road.
enum class BlockOrigin : std::uint64_t { Gdiplus = 0x47445041, Heap = 0x48454150 };
// The mark needs only 8 bytes. The full 16 keep the object on a 16-byte boundary whenever the
// block itself starts on one.
constexpr std::size_t BlockHeader = 16;

} // namespace

// Returns the address just past the header: an object of 40 bytes takes a block of 56, and the
// caller gets block + 16.
void* TGdiplusBase::operator new(std::size_t size)
{
    const std::size_t total = size + BlockHeader;
    void* block = nullptr;
    BlockOrigin origin = BlockOrigin::Heap;
    // Falls back to the heap when no library is loaded, so objects can be created before loading.
    // Such a block keeps its heap mark and goes to free even if the library is loaded by then.
    if (GdiplusLibraryHandle && GdiplusEntryPoints.GdipAlloc) {
        block = GdiplusEntryPoints.GdipAlloc(total);
        origin = BlockOrigin::Gdiplus;
    } else {
        block = std::malloc(total);
    }
    if (!block)
        throw std::bad_alloc();
    // Must come before the mark is written, or it would erase it. It also gives the constructor
    // zeroed memory.
    std::memset(block, 0, total);
    std::memcpy(block, &origin, sizeof(origin));
    return static_cast<char*>(block) + BlockHeader;
}

void TGdiplusBase::operator delete(void* pointer) noexcept
{
    if (!pointer)
        return;
    // Steps back over the header to the address the allocator returned. Only pointers from the
    // operator new above may come here, since the mark is read from the bytes in front.
    void* block = static_cast<char*>(pointer) - BlockHeader;
    BlockOrigin origin;
    std::memcpy(&origin, block, sizeof(origin));
    if (origin == BlockOrigin::Gdiplus && GdiplusEntryPoints.GdipFree)
        GdiplusEntryPoints.GdipFree(block);
    else if (origin == BlockOrigin::Heap)
        std::free(block);
    // A block from a library that has been released is left: its allocator is gone.
}

// ---- TPathData ------------------------------------------------------------------------------

TPathData::~TPathData()
{
    Clear();
}

// Both arrays are owned and released with delete[], so whoever fills them must allocate with
// new[]. Resetting the pointers allows repeated calls and reuse, and lets the destructor run after
// a Clear without freeing twice.
void TPathData::Clear()
{
    delete[] Points;
    delete[] Types;
    Points = nullptr;
    Types = nullptr;
    Count = 0;
}

} // namespace VodGDIPlusApi
