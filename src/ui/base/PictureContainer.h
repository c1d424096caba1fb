#pragma once
// PictureContainer: the pictures that HTML text refers to.
//
//  - THTMLPicture: a picture that keeps an image file's bytes (or SVG text), draws them
//    through GDI+, and reads the frame structure of animated GIF files: the frame count, each
//    frame's delay and position. Step (per picture) and Animate (per cache or collection)
//    advance the frames by clock ticks of their caller; a tick counts 10 hundredths of a
//    second of GIF delay. Draw shows the data as GDI+ decodes it (the first frame); the
//    renderer offsets it by the current frame's position.
//  - THTMLPictureCache: a list of pictures that it owns, looked up by ID (the source URL)
//    through a hash that each of its pictures keeps up to date when its ID changes.
//  - TPictureContainer: a component with a collection of named pictures (TPictureItem),
//    looked up by name ignoring ASCII case.
//
// GIF frames are the image descriptors of the file in block order, found by walking its block
// structure (header, logical screen and colour table, then extensions and images up to the
// trailer). A frame's delay (hundredths of a second) comes from the graphic control extension
// before its descriptor (0 without one), its position from the descriptor. Truncated or
// damaged data gives the frames found before the damage.
//
// Downloads: URLs other than "RES://" and "FILE://" are never fetched. With Asynch the first
// such URL starts a download thread that ends at once without transferring anything and
// leaves Busy set; the download events are never raised.
//
// Error model: loads swallow bad data (undecodable bytes give a 0 x 0 picture that draws
// nothing; LoadFromFile leaves the picture empty on any failure). TPictureItem::Assign from
// another class and TPictureCollection::Animate over a picture that is not a THTMLPicture
// raise EInvalidCast "Invalid class typecast". LoadFromResourceID raises EResNotFound for a
// number that names no resource.
//
// Thread-safety: UI thread only.
#include "platform/core/Collection.h"
#include "platform/core/Thread.h"
#include "ui/base/VodTypes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TControl;
class TPictureDrawing;
class TMemoryStream;

class THTMLPicture;
class THTMLPictureCache;

using TDownLoadErrorEvent = std::function<void(TObject* Sender, const QString& err)>;
using TDownLoadCancelEvent = std::function<void(TObject* Sender, bool& Cancel)>;
using TDownLoadProgressEvent = std::function<void(TObject* Sender, quint32 dwSize, quint32 dwTotSize)>;

// The download thread of a picture: it transfers nothing and ends at once.
class TDownLoadThread : public TThread {
    WL_CLASS(TDownLoadThread, TThread)
public:
    explicit TDownLoadThread(THTMLPicture* aHTMLPicture);
    // Waits for the thread here: once this destructor has run, a thread that has not yet
    // entered Execute would call the base class's.
    ~TDownLoadThread() override;

protected:
    void Execute() override {}

private:
    THTMLPicture* HTMLPicture;
};

class THTMLPicture : public TVodSVGBitmap {
    WL_CLASS(THTMLPicture, TVodSVGBitmap)
public:
    THTMLPicture();
    ~THTMLPicture() override;

    // Resets the frame state (Frame 1 through its setter), then: nil (or a TPicture without a
    // graphic) empties the data; a THTMLPicture gives Stretch, Frame, ID and its SVG or bytes
    // and raises OnChange, then, as any TGraphic, is loaded once more from what it saves; a
    // TPicture's graphic is loaded from what it saves.
    void Assign(const TPersistent* Source) override;
    // SVG: the base draws it. Raster: a BMP is stretched into Rect with its bottom-left
    // colour transparent, anything else is drawn stretched through GDI+.
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    // The SVG in (X, Y, W, H); nothing without SVG.
    virtual void DrawSVG(TCanvas* ACanvas, float X, float Y, float W, float H);

    bool Empty() const override;
    int Width() const override;
    int Height() const override;
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    void SetSize(int, int) override {}

    // Never raises: a missing or unreadable file, or raster data that is no picture, leaves the
    // picture empty. Raster data is read as ReadRasterData reads it, SVG text whole. Then
    // ReloadImage and OnChange.
    void LoadFromFile(const QString& FileName) override;
    // The picture at the stream's position as ReadRasterData reads it (the stream is left
    // where it ends), or every byte of Stream (from its start) as SVG text; ReloadImage,
    // OnChange. Raster data that is no picture leaves the picture empty and the stream where
    // it was.
    void LoadFromStream(TStream& Stream) override;
    // As LoadFromStream (SVG through the base's ReadData) without OnChange.
    void ReadData(TStream& Stream) override;
    void WriteData(TStream& Stream) override;
    void SaveToStream(TStream& Stream) override;
    void LoadFromResourceName(quintptr Instance, const QString& ResName);
    // EResNotFound when the number names no resource.
    void LoadFromResourceID(quintptr Instance, int ResID);
    // "RES://name" and "FILE://path" (prefixes in any case) load and set ID; other URLs only
    // set ID and the source URL (with Asynch the first one starts the download thread).
    void LoadFromURL(const QString& url);
    void LoadFromClipboardFormat(quint16, quintptr, quintptr) override {}
    void SaveToClipboardFormat(quint16&, quintptr&, quintptr&) override {}

    // Sizes from GDI+ and the current frame's position, refreshed from the data.
    void ReloadImage();
    // What the raster bytes are drawn from (see TPictureDrawing), shared with the copies.
    TPictureDrawing& Drawing() const;

    // True when the data has at least 5 bytes and starts with "GIF8".
    bool IsGIF() const;
    // The number of frames of a GIF (counted once, kept until the next Assign); -1 for data
    // that is no GIF.
    int FrameCount();
    // The delay of frame i (from 1) in hundredths of a second; -1 when the data is no GIF or
    // has fewer than i frames.
    int GetFrameTime(int i) const;
    int Frame() const { return FFrame; }
    // Stores the frame; with data, ReloadImage and OnFrameChange.
    void SetFrame(int Value);
    // The next frame, wrapping to 1 after the counted frame count (no reload, no event).
    void FrameNext();
    // The previous frame, wrapping to the counted frame count from frame 1.
    void FramePrev();
    // One animation tick; true when the frame changed (the caller repaints).
    bool Step();
    quint16 FrameXPos() const { return FFrameXPos; }
    quint16 FrameYPos() const { return FFrameYPos; }

    int MaxWidth() const { return GetMaxWidth(); }
    int MaxHeight() const { return GetMaxHeight(); }
    int GetMaxWidth() const;
    int GetMaxHeight() const;

    bool Stretch() const { return FStretch; }
    void SetStretch(bool value) { FStretch = value; }
    const QString& ID() const { return FID; }
    // Tells the cache that holds the picture, so that it finds the picture by its new ID.
    void SetID(const QString& value);
    const QString& URL() const { return FURL; }
    bool Asynch() const { return FAsynch; }
    void SetAsynch(bool value) { FAsynch = value; }
    bool Busy() const { return FBusy; }
    bool IsDB() const { return FIsDB; }
    void SetIsDB(bool value) { FIsDB = value; }

    TNotifyEvent OnFrameChange;
    TDownLoadErrorEvent OnDownLoadError;
    TNotifyEvent OnDownLoadComplete;
    TDownLoadCancelEvent OnDownLoadCancel;
    TDownLoadProgressEvent OnDownLoadProgress;

private:
    friend class THTMLPictureCache;
    // Takes the picture at the stream's position (ReadRasterData) or the stream's SVG text;
    // false for raster data that is no picture, which empties the picture.
    bool LoadData(TStream& Stream);
    // Drops the data, the SVG and the sizes.
    void ClearPicture();

    // The cache that holds the picture, and its place there.
    THTMLPictureCache* FCache = nullptr;
    int FCacheIndex = -1;

    std::unique_ptr<TMemoryStream> FDatastream;
    mutable std::shared_ptr<TPictureDrawing> FDrawing;
    bool FIsEmpty = true;
    int FWidth = 0;
    int FHeight = 0;
    bool FStretch = false;
    int FFrame = 1;
    int FFrameCount = -1;
    quint16 FFrameXPos = 0;
    quint16 FFrameYPos = 0;
    QString FID;
    QString FURL;
    bool FAsynch = true;
    bool FBusy = false;
    bool FIsDB = false;
    int FNextCount = -1;
    int FTimerCount = -1;
    std::unique_ptr<TDownLoadThread> FThread;
};

// A list of HTML pictures that it owns.
class THTMLPictureCache {
public:
    THTMLPictureCache() = default;
    ~THTMLPictureCache();
    THTMLPictureCache(const THTMLPictureCache&) = delete;
    THTMLPictureCache& operator=(const THTMLPictureCache&) = delete;

    THTMLPicture* AddPicture();
    // The first picture whose ID is exactly ID (case-sensitive), or nullptr; found by a hash,
    // so a text with many distinct pictures costs what it holds.
    THTMLPicture* FindPicture(const QString& ID) const;
    int Count() const { return int(FItems.size()); }
    THTMLPicture* GetPicture(int Index) const;
    // Replaces the picture at Index (the old one is freed).
    void SetPicture(int Index, THTMLPicture* Value);
    void ClearPictures();
    // Step on every picture in order; true when any frame changed.
    bool Animate();

private:
    friend class THTMLPicture;
    // The picture at index takes part in the hash under ID, or leaves it.
    void Index(THTMLPicture* picture, int index);
    void Unindex(const QString& ID, int index);

    std::vector<std::unique_ptr<THTMLPicture>> FItems;
    // The places of the pictures by ID.
    QMultiHash<QString, int> FPlaces;
};

class TPictureItem : public TCollectionItem {
    WL_CLASS(TPictureItem, TCollectionItem)
public:
    explicit TPictureItem(TCollection* Collection);
    ~TPictureItem() override;

    // Another TPictureItem: Name, Tag and the picture; any other class: EInvalidCast.
    void Assign(const TPersistent* Source) override;

    // The item's picture, made by CreatePicture on first use (owned).
    TGraphic* Picture() const;
    // Assigns Value into the item's own picture.
    void SetPicture(const TGraphic* Value);
    const QString& Name() const { return FName; }
    void SetName(const QString& Value) { FName = Value; }
    qint64 Tag() const { return FTag; }
    void SetTag(qint64 Value) { FTag = Value; }

protected:
    // The picture of a new item: a THTMLPicture.
    virtual TGraphic* CreatePicture();

private:
    mutable std::unique_ptr<TGraphic> FPicture;
    QString FName;
    qint64 FTag = 0;
};

class TPictureCollection : public TCollection {
    WL_CLASS(TPictureCollection, TCollection)
public:
    explicit TPictureCollection(TComponent* AOwner);

    TPictureItem* Add();
    TPictureItem* Insert(int index);
    TPictureItem* GetItem(int Index) const;
    void SetItem(int Index, const TPictureItem* Value);
    TComponent* GetOwner() const { return FOwner; }
    // Step on every item's picture (each must be a THTMLPicture, else EInvalidCast); true when
    // any frame changed.
    bool Animate();

private:
    TComponent* FOwner;
};

class TPictureContainer : public TComponent {
    WL_CLASS(TPictureContainer, TComponent)
public:
    explicit TPictureContainer(TComponent* AOwner);
    ~TPictureContainer() override;

    TPictureCollection* Items() const { return FItems.get(); }
    // Copies the given collection's items.
    void SetItems(const TPictureCollection* Value);
    // "2.1.0.0"; writing it is ignored.
    QString Version() const;
    void SetVersion(const QString&) {}
    virtual quint32 GetPackedVersion() const { return 0x02010000; }

    // The picture of the first item whose name equals s ignoring ASCII case; nullptr when none.
    virtual TGraphic* FindPicture(const QString& s) const;
    // A new TPicture holding a copy of FindPicture(s), valid until the next FindBitmap or the
    // container's destruction (the previous one is freed first); nullptr when none.
    virtual TPicture* FindBitmap(const QString& s);

    // Adds a control to invalidate on Changed (no duplicate check).
    void RegisterControl(TControl* AControl);
    // Invalidates every registered control in order, then raises OnChange.
    virtual void Changed();

    TNotifyEvent OnChange;

protected:
    virtual TPictureCollection* CreateItems();
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    std::unique_ptr<TPictureCollection> FItems;
    QList<TControl*> FControls;
    std::unique_ptr<TPicture> FBitmap;
};
