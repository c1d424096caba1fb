#pragma once
// The objects behind the GDI handles of Gdi.h: reference-counted pens, brushes, fonts,
// bitmaps and regions, and the device context with its state and SaveDC stack. Code outside
// the GDI layer uses the handles and the calls of Gdi.h; this header is for the GDI layer,
// the control base (which paints through device contexts over its back buffers) and the
// GDI+ facade (which reads a device context's surface).
//
// Thread-safety: see Gdi.h. The table of live handles is guarded; the objects are not.
#include "platform/gdi/Gdi.h"
#include "platform/gdiplus/GdiSurface.h"

#include <QImage>
#include <QRegion>
#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <optional>
#include <vector>

class TGdiObject {
public:
    explicit TGdiObject(int kind);
    virtual ~TGdiObject();
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;

    int Kind() const { return FKind; }
    bool IsStock() const { return FStock; }
    void MarkStock() { FStock = true; }

    // References: the creator's, and one per DC selection or saved DC state.
    void AddRef() { ++FReferences; }
    // Drops a reference; the object deletes itself with the last one (stock objects never).
    void Release();
    // The creator's DeleteObject: drops the creator's reference once.
    bool DeleteByOwner();

private:
    int FKind;
    bool FStock = false;
    std::atomic<bool> FOwnerDeleted{false};
    std::atomic<int> FReferences{1};
};

// True while object is a live object of the GDI layer (of the given kind, when not 0).
bool IsLiveGdiObject(const TGdiObject* object, int kind = 0);
bool IsLiveDeviceContext(const TDeviceContext* dc);
// The kind of object when dc is a live device context and object a live object, else 0: both
// checked in one look at the table, for calls that take a DC and an object.
int LiveObjectKindWithDC(const TDeviceContext* dc, const TGdiObject* object);

// A counted reference to a GDI object.
template <class T>
class TGdiRef {
public:
    TGdiRef() = default;
    explicit TGdiRef(T* object) : FObject(object)
    {
        if (FObject)
            FObject->AddRef();
    }
    TGdiRef(const TGdiRef& other) : TGdiRef(other.FObject) {}
    TGdiRef& operator=(const TGdiRef& other)
    {
        TGdiRef copy(other);
        std::swap(FObject, copy.FObject);
        return *this;
    }
    ~TGdiRef()
    {
        if (FObject)
            FObject->Release();
    }
    T* Get() const { return FObject; }
    T* operator->() const { return FObject; }
    explicit operator bool() const { return FObject != nullptr; }

private:
    T* FObject = nullptr;
};

class TGdiPen : public TGdiObject {
public:
    TGdiPen(int style, int width, COLORREF color) : TGdiObject(OBJ_PEN), Style(style), Width(width < 1 ? 1 : width), Color(color) {}
    int Style;     // PS_ style (without the type flags)
    int Width;     // pixels, at least 1
    COLORREF Color;
};

class TGdiBrush : public TGdiObject {
public:
    TGdiBrush(UINT style, COLORREF color, int hatch) : TGdiObject(OBJ_BRUSH), Style(style), Color(color), Hatch(hatch) {}
    UINT Style; // BS_SOLID, BS_NULL, BS_HATCHED, or pattern (Pattern not null)
    COLORREF Color;
    int Hatch;
    QImage Pattern; // tile of a pattern brush
};

class TGdiFont : public TGdiObject {
public:
    explicit TGdiFont(const LOGFONT& font) : TGdiObject(OBJ_FONT), LogFont(font) {}
    LOGFONT LogFont;
    // The text engine's font for this request, made at first use.
    std::shared_ptr<const void> EngineFont;
};

class TGdiBitmap : public TGdiObject {
public:
    explicit TGdiBitmap(QImage image) : TGdiObject(OBJ_BITMAP), Image(std::move(image)) {}
    QImage Image; // Format_ARGB32_Premultiplied; never copied while selected
    TDeviceContext* SelectedInto = nullptr;
};

class TGdiRegion : public TGdiObject {
public:
    explicit TGdiRegion(const QRegion& region) : TGdiObject(OBJ_REGION), Region(region) {}
    QRegion Region; // device pixels
};

// The object behind a handle when it is live and of the class's kind, else nullptr.
TGdiPen* AsPen(HGDIOBJ object);
TGdiBrush* AsBrush(HGDIOBJ object);
TGdiFont* AsFont(HGDIOBJ object);
TGdiBitmap* AsBitmap(HGDIOBJ object);
TGdiRegion* AsRegion(HGDIOBJ object);

// Lets every font's text-engine font go (they are made again when needed); the library's
// finalisation calls it so no GDI+ font outlives the GDI+ session.
void ReleaseTextEngineFonts();

// Region type of a pixel set: NULLREGION, SIMPLEREGION or COMPLEXREGION.
int RegionType(const QRegion& region);

// ---- Far coordinates ----
//
// Every drawing of the GDI layer works in the device plane: 2^26 pixels each way from the
// device's origin, far larger than any bitmap, and small enough that any side or size within
// it fits an int. A box given in logical coordinates is moved to the device and cut to the
// plane in 64 bits before any int arithmetic, which keeps every pixel that can be painted;
// a line is cut to the target as a segment in doubles; a text run is placed in 64 bits and
// one placed beyond the int range lies beyond any bitmap and draws nothing. So whatever the
// coordinates, a drawing lands where it is placed or not at all.
inline constexpr qint64 DevicePlaneReach = 0x4000000;
// The plane as a rectangle (the clip that stands for "no clip").
inline const QRect DevicePlane(-int(DevicePlaneReach), -int(DevicePlaneReach), int(2 * DevicePlaneReach),
                               int(2 * DevicePlaneReach));

// The box between two corners (in any order), cut to the plane; empty when none of it lies
// there. Right and bottom are excluded, as in a TRect.
QRect PlaneRect(qint64 left, qint64 top, qint64 right, qint64 bottom);

// A figure of a DC path in device coordinates.
struct TPathFigure {
    std::vector<TPoint> Points;
    bool Closed = false;
};

struct TDcState {
    TPoint WindowOrg;
    TPoint ViewportOrg;
    TPoint BrushOrg;
    std::optional<QRegion> Clip; // device pixels; none = no clip
    TGdiRef<TGdiPen> Pen;
    TGdiRef<TGdiBrush> Brush;
    TGdiRef<TGdiFont> Font;
    TGdiRef<TGdiBitmap> Bitmap; // memory DCs only
    COLORREF TextColor = RGB(0, 0, 0);
    COLORREF BkColor = RGB(255, 255, 255);
    int BkMode = OPAQUE;
    int Rop2 = R2_COPYPEN;
    int PolyFillMode = ALTERNATE;
    int StretchMode = BLACKONWHITE;
    UINT TextAlign = TA_LEFT | TA_TOP;
    TPoint PenPos; // logical
};

enum class TDcKind { Image, Memory, Screen };

// A device context. As a GdiSurface it gives GDI+ its pixels, its origin and its visible
// region, so GDI+ graphics made from an HDC draw on the same pixels within the same clip.
class TDeviceContext : public GdiSurface {
public:
    TDeviceContext(TDcKind kind, QImage* image);
    ~TDeviceContext() override;
    TDeviceContext(const TDeviceContext&) = delete;
    TDeviceContext& operator=(const TDeviceContext&) = delete;

    TDcKind Kind() const { return FKind; }
    // The pixels drawn into: the image given, or the selected bitmap's.
    QImage* Image() const;
    // logical -> device offset: viewport origin - window origin.
    TPoint Origin() const;
    // A point's device position, held to the int range: a point past it lies beyond the plane
    // in any case.
    TPoint ToDevice(TPoint logical) const
    {
        const TPoint o = Origin();
        auto held = [](qint64 value) { return int(std::clamp<qint64>(value, INT_MIN, INT_MAX)); };
        return {held(qint64(logical.X) + o.X), held(qint64(logical.Y) + o.Y)};
    }
    // A box's device pixels between two logical corners, cut to the plane (see PlaneRect).
    QRect ToDevice(qint64 left, qint64 top, qint64 right, qint64 bottom) const
    {
        const TPoint o = Origin();
        return PlaneRect(left + o.X, top + o.Y, right + o.X, bottom + o.Y);
    }

    // The area that may be painted at all (device pixels): the image, or the part of it
    // being repainted. SelectClipRgn(nullptr) never widens past it.
    const QRegion& SystemClip() const { return FSystemClip; }
    void SetSystemClip(const QRegion& region);
    // The visible pixels: system clip, clip and image, in device coordinates.
    const QRegion& VisibleRegion() const;

    TDcState State;
    std::vector<TDcState> SavedStates;

    // Path recording (BeginPath..EndPath).
    bool PathOpen = false;
    bool PathReady = false;
    std::vector<TPathFigure> Path;

    QImage* SurfaceImage() override { return Image(); }
    QPoint SurfaceOrigin() const override { const TPoint o = Origin(); return QPoint(o.X, o.Y); }
    bool SurfaceClip(QRegion& clip) const override;

    // Called when anything that the visible region depends on changes.
    void ClipChanged() { FVisibleValid = false; }

private:
    TDcKind FKind;
    QImage* FImage;
    QRegion FSystemClip;
    mutable QRegion FVisible;
    mutable bool FVisibleValid = false;
    mutable const QImage* FVisibleImage = nullptr; // the image and size FVisible was made for
    mutable QSize FVisibleSize;
    bool FSystemClipSet = false;
};
