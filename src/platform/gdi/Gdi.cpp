// GDI objects, device contexts and their state, regions and clipping, system colours.
#include "platform/gdi/DeviceContext.h"

#include <algorithm>
#include <atomic>
#include <array>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace {

// Live handles, so a stale handle fails the call instead of touching freed memory.
struct TLiveTable {
    std::mutex Lock;
    std::unordered_map<const void*, int> Objects; // object -> kind
    std::unordered_set<const void*> Contexts;
    // Device contexts ended so far: while it is unchanged, a DC found live is still live.
    std::atomic<quint64> ContextsEnded{0};
};

// The DC this thread last found live, and the count of ended DCs then: a paint asks about
// its one DC on every call, and then needs no look at the table.
thread_local const void* tLastLiveContext = nullptr;
thread_local quint64 tContextsEndedThen = 0;

TLiveTable& Live()
{
    static TLiveTable* table = new TLiveTable; // outlives every static object
    return *table;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------------------

TGdiObject::TGdiObject(int kind) : FKind(kind)
{
    TLiveTable& table = Live();
    std::lock_guard lock(table.Lock);
    table.Objects[this] = kind;
}

TGdiObject::~TGdiObject()
{
    TLiveTable& table = Live();
    std::lock_guard lock(table.Lock);
    table.Objects.erase(this);
}

void TGdiObject::Release()
{
    if (FStock)
        return;
    if (--FReferences == 0)
        delete this;
}

bool TGdiObject::DeleteByOwner()
{
    if (FStock)
        return true;
    if (FOwnerDeleted.exchange(true))
        return false;
    Release();
    return true;
}

bool IsLiveGdiObject(const TGdiObject* object, int kind)
{
    if (!object)
        return false;
    TLiveTable& table = Live();
    std::lock_guard lock(table.Lock);
    const auto found = table.Objects.find(object);
    return found != table.Objects.end() && (kind == 0 || found->second == kind);
}

int LiveObjectKindWithDC(const TDeviceContext* dc, const TGdiObject* object)
{
    if (!dc || !object)
        return 0;
    TLiveTable& table = Live();
    std::lock_guard lock(table.Lock);
    if (table.Contexts.count(dc) == 0)
        return 0;
    const auto found = table.Objects.find(object);
    return found == table.Objects.end() ? 0 : found->second;
}

bool IsLiveDeviceContext(const TDeviceContext* dc)
{
    if (!dc)
        return false;
    TLiveTable& table = Live();
    if (dc == tLastLiveContext && table.ContextsEnded.load(std::memory_order_acquire) == tContextsEndedThen)
        return true;
    std::lock_guard lock(table.Lock);
    if (table.Contexts.count(dc) == 0)
        return false;
    tLastLiveContext = dc;
    tContextsEndedThen = table.ContextsEnded.load(std::memory_order_relaxed);
    return true;
}

TGdiPen* AsPen(HGDIOBJ object)
{
    return IsLiveGdiObject(object, OBJ_PEN) ? static_cast<TGdiPen*>(object) : nullptr;
}

TGdiBrush* AsBrush(HGDIOBJ object)
{
    return IsLiveGdiObject(object, OBJ_BRUSH) ? static_cast<TGdiBrush*>(object) : nullptr;
}

TGdiFont* AsFont(HGDIOBJ object)
{
    return IsLiveGdiObject(object, OBJ_FONT) ? static_cast<TGdiFont*>(object) : nullptr;
}

TGdiBitmap* AsBitmap(HGDIOBJ object)
{
    return IsLiveGdiObject(object, OBJ_BITMAP) ? static_cast<TGdiBitmap*>(object) : nullptr;
}

TGdiRegion* AsRegion(HGDIOBJ object)
{
    return IsLiveGdiObject(object, OBJ_REGION) ? static_cast<TGdiRegion*>(object) : nullptr;
}

void ReleaseTextEngineFonts()
{
    TLiveTable& table = Live();
    std::lock_guard lock(table.Lock);
    for (const auto& [object, kind] : table.Objects)
        if (kind == OBJ_FONT)
            static_cast<TGdiFont*>(static_cast<TGdiObject*>(const_cast<void*>(object)))->EngineFont.reset();
}

int GetObjectType(HGDIOBJ object)
{
    if (!object)
        return 0;
    TLiveTable& table = Live();
    std::lock_guard lock(table.Lock);
    const auto found = table.Objects.find(object);
    return found == table.Objects.end() ? 0 : found->second;
}

BOOL DeleteObject(HGDIOBJ object)
{
    if (!IsLiveGdiObject(object))
        return 0;
    return object->DeleteByOwner() ? 1 : 0;
}

int RegionType(const QRegion& region)
{
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// ---------------------------------------------------------------------------------------
// Stock objects and system colours
// ---------------------------------------------------------------------------------------

namespace {

constexpr int SystemColorCount = 31;

template <class T>
T* MakeStock(T* object)
{
    object->MarkStock();
    return object;
}

LOGFONT DefaultLogFont()
{
    LOGFONT font;
    font.lfHeight = -11;
    font.lfFaceName = QStringLiteral("Tahoma");
    return font;
}

struct TStockObjects {
    std::array<HGDIOBJ, 20> Objects{};
    std::array<HBRUSH, SystemColorCount> SystemBrushes{};
    TGdiBitmap* DefaultBitmap = nullptr;

    TStockObjects()
    {
        Objects[WHITE_BRUSH] = MakeStock(new TGdiBrush(BS_SOLID, RGB(255, 255, 255), 0));
        Objects[LTGRAY_BRUSH] = MakeStock(new TGdiBrush(BS_SOLID, RGB(192, 192, 192), 0));
        Objects[GRAY_BRUSH] = MakeStock(new TGdiBrush(BS_SOLID, RGB(128, 128, 128), 0));
        Objects[DKGRAY_BRUSH] = MakeStock(new TGdiBrush(BS_SOLID, RGB(64, 64, 64), 0));
        Objects[BLACK_BRUSH] = MakeStock(new TGdiBrush(BS_SOLID, RGB(0, 0, 0), 0));
        Objects[NULL_BRUSH] = MakeStock(new TGdiBrush(BS_NULL, 0, 0));
        Objects[WHITE_PEN] = MakeStock(new TGdiPen(PS_SOLID, 1, RGB(255, 255, 255)));
        Objects[BLACK_PEN] = MakeStock(new TGdiPen(PS_SOLID, 1, RGB(0, 0, 0)));
        Objects[NULL_PEN] = MakeStock(new TGdiPen(PS_NULL, 1, 0));
        Objects[SYSTEM_FONT] = MakeStock(new TGdiFont(DefaultLogFont()));
        Objects[DEFAULT_GUI_FONT] = MakeStock(new TGdiFont(DefaultLogFont()));
        for (int index = 0; index < SystemColorCount; ++index)
            SystemBrushes[size_t(index)] = MakeStock(new TGdiBrush(BS_SOLID, COLORREF(GetSysColor(index)), 0));
        DefaultBitmap = MakeStock(new TGdiBitmap(QImage(1, 1, QImage::Format_ARGB32_Premultiplied)));
        DefaultBitmap->Image.fill(0);
    }
};

TStockObjects& Stock()
{
    static TStockObjects* objects = new TStockObjects; // never freed: stock objects live forever
    return *objects;
}

} // namespace

HGDIOBJ GetStockObject(int index)
{
    if (index < 0 || size_t(index) >= Stock().Objects.size())
        return nullptr;
    return Stock().Objects[size_t(index)];
}

HBRUSH GetSysColorBrush(int index)
{
    if (index < 0 || index >= SystemColorCount)
        return nullptr;
    return Stock().SystemBrushes[size_t(index)];
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN: return 1024;
    case SM_CYSCREEN: return 768;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CYMENU: return 20;
    case SM_CXFRAME: return 8;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXMENUSIZE: return 19;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------------------
// Creating objects
// ---------------------------------------------------------------------------------------

HPEN CreatePen(int style, int width, COLORREF color)
{
    return new TGdiPen(style & PS_STYLE_MASK, width, color & 0xFFFFFF);
}

HPEN CreatePenIndirect(const LOGPEN& pen)
{
    return CreatePen(int(pen.lopnStyle), pen.lopnWidth.X, pen.lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH& brush, DWORD styleCount, const DWORD* styles)
{
    Q_UNUSED(styleCount);
    Q_UNUSED(styles);
    if (brush.lbStyle == BS_NULL)
        return CreatePen(PS_NULL, 1, 0);
    return CreatePen(int(style & PS_STYLE_MASK), int(width), brush.lbColor);
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    return new TGdiBrush(BS_SOLID, color & 0xFFFFFF, 0);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    return new TGdiBrush(BS_HATCHED, color & 0xFFFFFF, std::clamp(hatch, HS_HORIZONTAL, HS_DIAGCROSS));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH& brush)
{
    if (brush.lbStyle == BS_NULL)
        return new TGdiBrush(BS_NULL, 0, 0);
    if (brush.lbStyle == BS_HATCHED)
        return CreateHatchBrush(int(brush.lbHatch), brush.lbColor);
    return CreateSolidBrush(brush.lbColor);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    TGdiBitmap* source = AsBitmap(bitmap);
    if (!source || source->Image.isNull())
        return nullptr;
    auto* brush = new TGdiBrush(BS_SOLID, 0, 0);
    brush->Pattern = source->Image.copy();
    return brush;
}

HFONT CreateFontIndirect(const LOGFONT& font)
{
    LOGFONT copy = font;
    if (copy.lfFaceName.isEmpty())
        copy.lfFaceName = QStringLiteral("Tahoma");
    return new TGdiFont(copy);
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, const QString& faceName)
{
    LOGFONT font;
    font.lfHeight = height;
    font.lfWidth = width;
    font.lfEscapement = escapement;
    font.lfOrientation = orientation;
    font.lfWeight = weight;
    font.lfItalic = BYTE(italic != 0);
    font.lfUnderline = BYTE(underline != 0);
    font.lfStrikeOut = BYTE(strikeOut != 0);
    font.lfCharSet = BYTE(charSet);
    font.lfOutPrecision = BYTE(outPrecision);
    font.lfClipPrecision = BYTE(clipPrecision);
    font.lfQuality = BYTE(quality);
    font.lfPitchAndFamily = BYTE(pitchAndFamily);
    font.lfFaceName = faceName;
    return CreateFontIndirect(font);
}

BOOL GetObject(HGDIOBJ object, LOGFONT& font)
{
    if (!IsLiveGdiObject(object, OBJ_FONT))
        return 0;
    font = static_cast<TGdiFont*>(object)->LogFont;
    return 1;
}

BOOL GetObject(HGDIOBJ object, LOGPEN& pen)
{
    if (!IsLiveGdiObject(object, OBJ_PEN))
        return 0;
    const auto* source = static_cast<TGdiPen*>(object);
    pen.lopnStyle = UINT(source->Style);
    pen.lopnWidth = {source->Width, 0};
    pen.lopnColor = source->Color;
    return 1;
}

BOOL GetObject(HGDIOBJ object, LOGBRUSH& brush)
{
    if (!IsLiveGdiObject(object, OBJ_BRUSH))
        return 0;
    const auto* source = static_cast<TGdiBrush*>(object);
    brush.lbStyle = source->Style;
    brush.lbColor = source->Color;
    brush.lbHatch = source->Hatch;
    return 1;
}

BOOL GetObject(HGDIOBJ object, BITMAP& bitmap)
{
    if (!IsLiveGdiObject(object, OBJ_BITMAP))
        return 0;
    auto* source = static_cast<TGdiBitmap*>(object);
    bitmap.bmType = 0;
    bitmap.bmWidth = source->Image.width();
    bitmap.bmHeight = source->Image.height();
    bitmap.bmWidthBytes = int(source->Image.bytesPerLine());
    bitmap.bmPlanes = 1;
    bitmap.bmBitsPixel = 32;
    bitmap.bmBits = nullptr;
    return 1;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    Q_UNUSED(dc);
    QImage image(std::max(width, 0), std::max(height, 0), QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    return new TGdiBitmap(std::move(image));
}

HBITMAP CreateBitmapFromImage(const QImage& image)
{
    return new TGdiBitmap(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

QImage* BitmapImage(HBITMAP bitmap)
{
    TGdiBitmap* source = AsBitmap(bitmap);
    return source ? &source->Image : nullptr;
}

// ---------------------------------------------------------------------------------------
// Device contexts
// ---------------------------------------------------------------------------------------

TDeviceContext::TDeviceContext(TDcKind kind, QImage* image) : FKind(kind), FImage(image)
{
    State.Pen = TGdiRef<TGdiPen>(static_cast<TGdiPen*>(GetStockObject(BLACK_PEN)));
    State.Brush = TGdiRef<TGdiBrush>(static_cast<TGdiBrush*>(GetStockObject(WHITE_BRUSH)));
    State.Font = TGdiRef<TGdiFont>(static_cast<TGdiFont*>(GetStockObject(SYSTEM_FONT)));
    if (kind == TDcKind::Memory)
        State.Bitmap = TGdiRef<TGdiBitmap>(Stock().DefaultBitmap);
    TLiveTable& table = Live();
    std::lock_guard lock(table.Lock);
    table.Contexts.insert(this);
}

TDeviceContext::~TDeviceContext()
{
    {
        TLiveTable& table = Live();
        std::lock_guard lock(table.Lock);
        table.Contexts.erase(this);
        table.ContextsEnded.fetch_add(1, std::memory_order_release);
    }
    auto unselect = [this](const TDcState& state) {
        if (state.Bitmap && state.Bitmap->SelectedInto == this)
            state.Bitmap->SelectedInto = nullptr;
    };
    unselect(State);
    for (const TDcState& state : SavedStates)
        unselect(state);
}

QImage* TDeviceContext::Image() const
{
    if (FKind == TDcKind::Memory)
        return State.Bitmap ? &State.Bitmap->Image : nullptr;
    return FImage;
}

TPoint TDeviceContext::Origin() const
{
    return {State.ViewportOrg.X - State.WindowOrg.X, State.ViewportOrg.Y - State.WindowOrg.Y};
}

void TDeviceContext::SetSystemClip(const QRegion& region)
{
    FSystemClip = region;
    FSystemClipSet = true;
    FVisibleValid = false;
}

const QRegion& TDeviceContext::VisibleRegion() const
{
    const QImage* image = Image();
    const QSize size = image ? image->size() : QSize();
    if (!FVisibleValid || image != FVisibleImage || size != FVisibleSize) {
        const QRect bounds = image ? image->rect() : QRect();
        QRegion visible = FSystemClipSet ? (FSystemClip & bounds) : QRegion(bounds);
        if (State.Clip)
            visible &= *State.Clip;
        FVisible = visible;
        FVisibleValid = true;
        FVisibleImage = image;
        FVisibleSize = size;
    }
    return FVisible;
}

bool TDeviceContext::SurfaceClip(QRegion& clip) const
{
    clip = VisibleRegion();
    return true;
}

namespace {

TDeviceContext* LiveDC(HDC dc)
{
    return IsLiveDeviceContext(dc) ? dc : nullptr;
}

class TScreenDC : public TDeviceContext {
public:
    TScreenDC() : TDeviceContext(TDcKind::Screen, &FPixels), FPixels(1, 1, QImage::Format_ARGB32_Premultiplied)
    {
        FPixels.fill(0);
    }

private:
    QImage FPixels;
};

} // namespace

HDC CreateCompatibleDC(HDC dc)
{
    Q_UNUSED(dc);
    return new TDeviceContext(TDcKind::Memory, nullptr);
}

HDC CreateImageDC(QImage* image)
{
    if (!image)
        return nullptr;
    return new TDeviceContext(TDcKind::Image, image);
}

GdiSurface* SurfaceOf(HDC dc)
{
    return LiveDC(dc);
}

BOOL SetSystemClip(HDC dc, const QRegion& region)
{
    if (!LiveDC(dc))
        return 0;
    dc->SetSystemClip(region);
    return 1;
}

HDC GetDC(quintptr window)
{
    Q_UNUSED(window);
    return new TScreenDC;
}

int ReleaseDC(quintptr window, HDC dc)
{
    Q_UNUSED(window);
    if (!LiveDC(dc) || dc->Kind() != TDcKind::Screen)
        return 0;
    delete dc;
    return 1;
}

BOOL DeleteDC(HDC dc)
{
    if (!LiveDC(dc))
        return 0;
    delete dc;
    return 1;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    switch (LiveObjectKindWithDC(dc, object)) {
    case OBJ_PEN: {
        HGDIOBJ previous = dc->State.Pen.Get();
        dc->State.Pen = TGdiRef<TGdiPen>(static_cast<TGdiPen*>(object));
        return previous;
    }
    case OBJ_BRUSH: {
        HGDIOBJ previous = dc->State.Brush.Get();
        dc->State.Brush = TGdiRef<TGdiBrush>(static_cast<TGdiBrush*>(object));
        return previous;
    }
    case OBJ_FONT: {
        HGDIOBJ previous = dc->State.Font.Get();
        dc->State.Font = TGdiRef<TGdiFont>(static_cast<TGdiFont*>(object));
        return previous;
    }
    case OBJ_BITMAP: {
        auto* bitmap = static_cast<TGdiBitmap*>(object);
        if (dc->Kind() != TDcKind::Memory)
            return nullptr;
        if (!bitmap->IsStock() && bitmap->SelectedInto && bitmap->SelectedInto != dc)
            return nullptr; // a bitmap lives in one DC at a time
        HGDIOBJ previous = dc->State.Bitmap.Get();
        if (dc->State.Bitmap && dc->State.Bitmap->SelectedInto == dc)
            dc->State.Bitmap->SelectedInto = nullptr;
        dc->State.Bitmap = TGdiRef<TGdiBitmap>(bitmap);
        if (!bitmap->IsStock())
            bitmap->SelectedInto = dc;
        dc->ClipChanged();
        return previous;
    }
    case OBJ_REGION:
        return reinterpret_cast<HGDIOBJ>(quintptr(SelectClipRgn(dc, static_cast<TGdiRegion*>(object))));
    default:
        return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC dc, UINT objectType)
{
    if (!LiveDC(dc))
        return nullptr;
    switch (objectType) {
    case OBJ_PEN: return dc->State.Pen.Get();
    case OBJ_BRUSH: return dc->State.Brush.Get();
    case OBJ_FONT: return dc->State.Font.Get();
    case OBJ_BITMAP: return dc->State.Bitmap.Get();
    default: return nullptr;
    }
}

int GetDeviceCaps(HDC dc, int index)
{
    if (!LiveDC(dc))
        return 0;
    const QImage* image = dc->Image();
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case HORZRES: return image ? image->width() : 0;
    case VERTRES: return image ? image->height() : 0;
    default: return 0;
    }
}

int SaveDC(HDC dc)
{
    if (!LiveDC(dc))
        return 0;
    dc->SavedStates.push_back(dc->State);
    return int(dc->SavedStates.size());
}

BOOL RestoreDC(HDC dc, int savedDC)
{
    if (!LiveDC(dc))
        return 0;
    const int depth = int(dc->SavedStates.size());
    const int level = savedDC < 0 ? depth + 1 + savedDC : savedDC;
    if (level < 1 || level > depth)
        return 0;
    if (dc->State.Bitmap && dc->State.Bitmap->SelectedInto == dc)
        dc->State.Bitmap->SelectedInto = nullptr;
    dc->State = dc->SavedStates[size_t(level - 1)];
    dc->SavedStates.resize(size_t(level - 1));
    if (dc->State.Bitmap && !dc->State.Bitmap->IsStock())
        dc->State.Bitmap->SelectedInto = dc;
    dc->ClipChanged();
    return 1;
}

// ---------------------------------------------------------------------------------------
// Coordinates and attributes
// ---------------------------------------------------------------------------------------

namespace {

BOOL SetPoint(HDC dc, TPoint TDcState::*member, TPoint value, TPoint* previous)
{
    if (!LiveDC(dc))
        return 0;
    if (previous)
        *previous = dc->State.*member;
    dc->State.*member = value;
    return 1;
}

template <class T>
T Exchange(HDC dc, T TDcState::*member, T value, T failure)
{
    if (!LiveDC(dc))
        return failure;
    const T previous = dc->State.*member;
    dc->State.*member = value;
    return previous;
}

template <class T>
T Read(HDC dc, T TDcState::*member, T failure)
{
    return LiveDC(dc) ? dc->State.*member : failure;
}

} // namespace

BOOL SetWindowOrgEx(HDC dc, int x, int y, TPoint* previous)
{
    return SetPoint(dc, &TDcState::WindowOrg, {x, y}, previous);
}

BOOL GetWindowOrgEx(HDC dc, TPoint* origin)
{
    if (!LiveDC(dc) || !origin)
        return 0;
    *origin = dc->State.WindowOrg;
    return 1;
}

BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, TPoint* previous)
{
    if (!LiveDC(dc))
        return 0;
    const TPoint current = dc->State.WindowOrg;
    return SetPoint(dc, &TDcState::WindowOrg, {current.X + dx, current.Y + dy}, previous);
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, TPoint* previous)
{
    return SetPoint(dc, &TDcState::ViewportOrg, {x, y}, previous);
}

BOOL GetViewportOrgEx(HDC dc, TPoint* origin)
{
    if (!LiveDC(dc) || !origin)
        return 0;
    *origin = dc->State.ViewportOrg;
    return 1;
}

BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, TPoint* previous)
{
    if (!LiveDC(dc))
        return 0;
    const TPoint current = dc->State.ViewportOrg;
    return SetPoint(dc, &TDcState::ViewportOrg, {current.X + dx, current.Y + dy}, previous);
}

BOOL SetBrushOrgEx(HDC dc, int x, int y, TPoint* previous)
{
    return SetPoint(dc, &TDcState::BrushOrg, {x, y}, previous);
}

BOOL LPtoDP(HDC dc, TPoint* points, int count)
{
    if (!LiveDC(dc) || (!points && count > 0))
        return 0;
    for (int index = 0; index < count; ++index)
        points[index] = dc->ToDevice(points[index]);
    return 1;
}

BOOL DPtoLP(HDC dc, TPoint* points, int count)
{
    if (!LiveDC(dc) || (!points && count > 0))
        return 0;
    const TPoint origin = dc->Origin();
    for (int index = 0; index < count; ++index)
        points[index] = {points[index].X - origin.X, points[index].Y - origin.Y};
    return 1;
}

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    return Exchange<COLORREF>(dc, &TDcState::TextColor, color & 0xFFFFFF, CLR_INVALID);
}

COLORREF GetTextColor(HDC dc)
{
    return Read<COLORREF>(dc, &TDcState::TextColor, CLR_INVALID);
}

COLORREF SetBkColor(HDC dc, COLORREF color)
{
    return Exchange<COLORREF>(dc, &TDcState::BkColor, color & 0xFFFFFF, CLR_INVALID);
}

COLORREF GetBkColor(HDC dc)
{
    return Read<COLORREF>(dc, &TDcState::BkColor, CLR_INVALID);
}

int SetBkMode(HDC dc, int mode)
{
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return Exchange<int>(dc, &TDcState::BkMode, mode, 0);
}

int GetBkMode(HDC dc)
{
    return Read<int>(dc, &TDcState::BkMode, 0);
}

int SetROP2(HDC dc, int mode)
{
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    return Exchange<int>(dc, &TDcState::Rop2, mode, 0);
}

int GetROP2(HDC dc)
{
    return Read<int>(dc, &TDcState::Rop2, 0);
}

int SetPolyFillMode(HDC dc, int mode)
{
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    return Exchange<int>(dc, &TDcState::PolyFillMode, mode, 0);
}

int GetPolyFillMode(HDC dc)
{
    return Read<int>(dc, &TDcState::PolyFillMode, 0);
}

int SetStretchBltMode(HDC dc, int mode)
{
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return Exchange<int>(dc, &TDcState::StretchMode, mode, 0);
}

int GetStretchBltMode(HDC dc)
{
    return Read<int>(dc, &TDcState::StretchMode, 0);
}

UINT SetTextAlign(HDC dc, UINT align)
{
    return Exchange<UINT>(dc, &TDcState::TextAlign, align, UINT(-1));
}

UINT GetTextAlign(HDC dc)
{
    return Read<UINT>(dc, &TDcState::TextAlign, UINT(-1));
}

BOOL MoveToEx(HDC dc, int x, int y, TPoint* previous)
{
    return SetPoint(dc, &TDcState::PenPos, {x, y}, previous);
}

BOOL GetCurrentPositionEx(HDC dc, TPoint* position)
{
    if (!LiveDC(dc) || !position)
        return 0;
    *position = dc->State.PenPos;
    return 1;
}

// ---------------------------------------------------------------------------------------
// Rectangles
// ---------------------------------------------------------------------------------------

BOOL SetRect(TRect& rect, int left, int top, int right, int bottom)
{
    rect = {left, top, right, bottom};
    return 1;
}

BOOL SetRectEmpty(TRect& rect)
{
    rect = {};
    return 1;
}

BOOL IsRectEmpty(const TRect& rect)
{
    return rect.Right <= rect.Left || rect.Bottom <= rect.Top ? 1 : 0;
}

BOOL EqualRect(const TRect& a, const TRect& b)
{
    return a == b ? 1 : 0;
}

BOOL PtInRect(const TRect& rect, TPoint point)
{
    return point.X >= rect.Left && point.X < rect.Right && point.Y >= rect.Top && point.Y < rect.Bottom ? 1 : 0;
}

BOOL OffsetRect(TRect& rect, int dx, int dy)
{
    rect.Left += dx;
    rect.Right += dx;
    rect.Top += dy;
    rect.Bottom += dy;
    return 1;
}

BOOL InflateRect(TRect& rect, int dx, int dy)
{
    rect.Left -= dx;
    rect.Right += dx;
    rect.Top -= dy;
    rect.Bottom += dy;
    return 1;
}

BOOL IntersectRect(TRect& destination, const TRect& a, const TRect& b)
{
    const TRect result{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                       std::min(a.Bottom, b.Bottom)};
    if (IsRectEmpty(result)) {
        destination = {};
        return 0;
    }
    destination = result;
    return 1;
}

BOOL UnionRect(TRect& destination, const TRect& a, const TRect& b)
{
    if (IsRectEmpty(a) && IsRectEmpty(b)) {
        destination = {};
        return 0;
    }
    if (IsRectEmpty(a)) {
        destination = b;
        return 1;
    }
    if (IsRectEmpty(b)) {
        destination = a;
        return 1;
    }
    destination = {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                   std::max(a.Bottom, b.Bottom)};
    return 1;
}

BOOL CopyRect(TRect& destination, const TRect& source)
{
    destination = source;
    return 1;
}

// ---------------------------------------------------------------------------------------
// Regions
// ---------------------------------------------------------------------------------------

namespace {

TGdiRegion* LiveRegion(HRGN region)
{
    return AsRegion(region);
}

} // namespace

QRect PlaneRect(qint64 left, qint64 top, qint64 right, qint64 bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    left = std::clamp(left, -DevicePlaneReach, DevicePlaneReach);
    right = std::clamp(right, -DevicePlaneReach, DevicePlaneReach);
    top = std::clamp(top, -DevicePlaneReach, DevicePlaneReach);
    bottom = std::clamp(bottom, -DevicePlaneReach, DevicePlaneReach);
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

// The pixel masks of shapes, shared with the drawing code.
QRegion EllipseMask(const QRect& box);
QRegion RoundRectMask(const QRect& box, int ellipseWidth, int ellipseHeight);
// A polygon's mask, limited to the rows and columns of `within` when given.
QRegion PolygonMask(const std::vector<std::vector<TPoint>>& polygons, int fillMode, const QRect* within);

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    return new TGdiRegion(QRegion(PlaneRect(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const TRect& rect)
{
    return CreateRectRgn(rect.Left, rect.Top, rect.Right, rect.Bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    return new TGdiRegion(RoundRectMask(PlaneRect(left, top, right, bottom), ellipseWidth, ellipseHeight));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom)
{
    return new TGdiRegion(EllipseMask(PlaneRect(left, top, right, bottom)));
}

HRGN CreateEllipticRgnIndirect(const TRect& rect)
{
    return CreateEllipticRgn(rect.Left, rect.Top, rect.Right, rect.Bottom);
}

HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode)
{
    if (!points || count < 0)
        return nullptr;
    return new TGdiRegion(PolygonMask({std::vector<TPoint>(points, points + count)}, fillMode, &DevicePlane));
}

HRGN CreateRegionFromQRegion(const QRegion& region)
{
    return new TGdiRegion(region);
}

QRegion RegionPixels(HRGN region)
{
    return LiveRegion(region) ? AsRegion(region)->Region : QRegion();
}

int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode)
{
    if (!LiveRegion(destination) || !LiveRegion(source1))
        return ERROR;
    if (mode == RGN_COPY) {
        AsRegion(destination)->Region = AsRegion(source1)->Region;
        return RegionType(AsRegion(destination)->Region);
    }
    if (!LiveRegion(source2))
        return ERROR;
    switch (mode) {
    case RGN_AND: AsRegion(destination)->Region = AsRegion(source1)->Region & AsRegion(source2)->Region; break;
    case RGN_OR: AsRegion(destination)->Region = AsRegion(source1)->Region | AsRegion(source2)->Region; break;
    case RGN_XOR: AsRegion(destination)->Region = AsRegion(source1)->Region ^ AsRegion(source2)->Region; break;
    case RGN_DIFF: AsRegion(destination)->Region = AsRegion(source1)->Region - AsRegion(source2)->Region; break;
    default: return ERROR;
    }
    return RegionType(AsRegion(destination)->Region);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom)
{
    if (!LiveRegion(region))
        return 0;
    AsRegion(region)->Region = QRegion(PlaneRect(left, top, right, bottom));
    return 1;
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    if (!LiveRegion(region))
        return ERROR;
    AsRegion(region)->Region.translate(dx, dy);
    return RegionType(AsRegion(region)->Region);
}

int GetRgnBox(HRGN region, TRect* rect)
{
    if (!LiveRegion(region) || !rect)
        return ERROR;
    const QRect bounds = AsRegion(region)->Region.boundingRect();
    *rect = AsRegion(region)->Region.isEmpty() ? TRect{} : Bounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    return RegionType(AsRegion(region)->Region);
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    return LiveRegion(region) && AsRegion(region)->Region.contains(QPoint(x, y)) ? 1 : 0;
}

BOOL RectInRegion(HRGN region, const TRect& rect)
{
    return LiveRegion(region) && AsRegion(region)->Region.intersects(PlaneRect(rect.Left, rect.Top, rect.Right, rect.Bottom)) ? 1
                                                                                                                   : 0;
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    if (!LiveRegion(a) || !LiveRegion(b))
        return ERROR;
    return AsRegion(a)->Region == AsRegion(b)->Region ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Clipping
// ---------------------------------------------------------------------------------------

namespace {

int ClipType(HDC dc)
{
    return RegionType(dc->VisibleRegion());
}

void SetClip(HDC dc, std::optional<QRegion> clip)
{
    dc->State.Clip = std::move(clip);
    dc->ClipChanged();
}

QRegion CurrentClip(HDC dc)
{
    return dc->State.Clip ? *dc->State.Clip : QRegion(DevicePlane);
}


} // namespace

int SelectClipRgn(HDC dc, HRGN region)
{
    return ExtSelectClipRgn(dc, region, RGN_COPY);
}

int ExtSelectClipRgn(HDC dc, HRGN region, int mode)
{
    if (!LiveDC(dc))
        return ERROR;
    if (!region) {
        if (mode != RGN_COPY)
            return ERROR;
        SetClip(dc, std::nullopt);
        return ClipType(dc);
    }
    if (!LiveRegion(region))
        return ERROR;
    const QRegion& given = AsRegion(region)->Region;
    switch (mode) {
    case RGN_COPY: SetClip(dc, given); break;
    case RGN_AND: SetClip(dc, CurrentClip(dc) & given); break;
    case RGN_OR: SetClip(dc, CurrentClip(dc) | given); break;
    case RGN_XOR: SetClip(dc, CurrentClip(dc) ^ given); break;
    case RGN_DIFF: SetClip(dc, CurrentClip(dc) - given); break;
    default: return ERROR;
    }
    return ClipType(dc);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    if (!LiveDC(dc))
        return ERROR;
    SetClip(dc, CurrentClip(dc) & dc->ToDevice(left, top, right, bottom));
    return ClipType(dc);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom)
{
    if (!LiveDC(dc))
        return ERROR;
    SetClip(dc, CurrentClip(dc) - dc->ToDevice(left, top, right, bottom));
    return ClipType(dc);
}

int OffsetClipRgn(HDC dc, int dx, int dy)
{
    if (!LiveDC(dc))
        return ERROR;
    if (dc->State.Clip)
        SetClip(dc, dc->State.Clip->translated(dx, dy));
    return ClipType(dc);
}

int GetClipBox(HDC dc, TRect* rect)
{
    if (!LiveDC(dc) || !rect)
        return ERROR;
    const QRegion& visible = dc->VisibleRegion();
    if (visible.isEmpty()) {
        *rect = {};
        return NULLREGION;
    }
    const QRect bounds = visible.boundingRect();
    const TPoint origin = dc->Origin();
    *rect = Bounds(bounds.x() - origin.X, bounds.y() - origin.Y, bounds.width(), bounds.height());
    return RegionType(visible);
}

int GetClipRgn(HDC dc, HRGN region)
{
    if (!LiveDC(dc) || !LiveRegion(region))
        return -1;
    if (!dc->State.Clip)
        return 0;
    AsRegion(region)->Region = *dc->State.Clip;
    return 1;
}

BOOL PtVisible(HDC dc, int x, int y)
{
    if (!LiveDC(dc))
        return 0;
    const TPoint device = dc->ToDevice({x, y});
    return dc->VisibleRegion().contains(QPoint(device.X, device.Y)) ? 1 : 0;
}

BOOL RectVisible(HDC dc, const TRect& rect)
{
    if (!LiveDC(dc))
        return 0;
    return dc->VisibleRegion().intersects(dc->ToDevice(rect.Left, rect.Top, rect.Right, rect.Bottom)) ? 1 : 0;
}
