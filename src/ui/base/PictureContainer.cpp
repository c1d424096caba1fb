// HTML pictures with GIF frame animation, the picture cache and the picture container.
#include "ui/base/PictureContainer.h"

#include "platform/gui/Controls.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/FileAttributes.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/PictureDrawing.h"
#include "ui/base/VodGDIP.h"
#include "ui/base/VodUtils.h"

#include <QtEndian>

namespace {

// One image of a GIF as ReadGifFrames finds it: Delay in hundredths of a second, Left and Top as
// the offset of the image in the picture. A frame's number is its place in the vector plus 1.
struct TGifFrame {
    int Delay = 0;
    quint16 Left = 0;
    quint16 Top = 0;
};

// The size of a colour table from a packed field with its presence flag in bit 7.
int ColorTableSize(unsigned char packed)
{
    // The low three bits hold the exponent less one, and each colour takes 3 bytes: 0x80 gives 3 *
    // 2 = 6 bytes, 0xF7 gives 3 * 256 = 768. Without bit 7 no table follows, whatever the low bits
    // say.
    return (packed & 0x80) ? 3 * (1 << ((packed & 0x07) + 1)) : 0;
}

// The position after the data sub-blocks starting at position, or -1 when the data ends
// before their terminator.
qsizetype SkipSubBlocks(const QByteArray& data, qsizetype position)
{
    while (position < data.size()) {
        const int length = static_cast<unsigned char>(data[position]);
        ++position;
        if (length == 0)
            return position;
        // A length that reaches past the end needs no check of its own: the loop condition fails
        // and the result is -1. A terminator in the very last byte still counts, and the result is
        // then data.size().
        position += length;
    }
    return -1;
}

// The frames of a GIF in block order. A frame counts once its image descriptor is whole; the
// walk ends at the trailer, at an unknown block or where the data ends.
std::vector<TGifFrame> ReadGifFrames(const QByteArray& data)
{
    std::vector<TGifFrame> frames;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype size = data.size();
    // The 6-byte signature and the 7-byte logical screen descriptor. The packed field of the
    // global colour table is at offset 10, so this check also covers the read of bytes[10].
    constexpr qsizetype headerAndScreen = 13;
    if (size < headerAndScreen)
        return frames;
    qsizetype position = headerAndScreen + ColorTableSize(bytes[10]);
    // The delay stands in an extension ahead of its image, so it is held here until the next image
    // descriptor takes it.
    int pendingDelay = 0;
    while (position < size) {
        switch (bytes[position]) {
        case 0x21: { // extension: label, then sub-blocks
            if (position + 1 >= size)
                return frames;
            const unsigned char label = bytes[position + 1];
            const qsizetype blocks = position + 2;
            // bytes[blocks] is the sub-block's length, blocks + 1 the flags, and blocks + 2 and
            // blocks + 3 the delay, low byte first. The bound keeps both delay bytes inside the
            // data: 0A 00 reads as 10, a tenth of a second.
            if (label == 0xF9 && blocks + 3 < size && bytes[blocks] >= 4)
                pendingDelay = qFromLittleEndian<quint16>(bytes + blocks + 2);
            // Extensions of every label are skipped the same way, from the first length byte, so
            // unknown ones don't end the walk.
            position = SkipSubBlocks(data, blocks);
            if (position < 0)
                return frames;
            break;
        }
        case 0x2C: { // image descriptor: left, top, width, height, packed
            if (position + 9 >= size)
                return frames;
            // The frame is stored before its image data is walked, so a file cut off inside the
            // pixels still counts this frame.
            frames.push_back({pendingDelay, qFromLittleEndian<quint16>(bytes + position + 1),
                              qFromLittleEndian<quint16>(bytes + position + 3)});
            // A delay applies to one image only; without this reset, a following image that has no
            // control extension would inherit it.
            pendingDelay = 0;
            // After the 10 descriptor bytes come an optional local colour table and one byte with
            // the code size; the sub-blocks start behind them. With no local table and position
            // 100 that is 111.
            qsizetype imageData = position + 10 + ColorTableSize(bytes[position + 9]) + 1; // LZW code size
            if (imageData > size)
                return frames;
            position = SkipSubBlocks(data, imageData);
            if (position < 0)
                return frames;
            break;
        }
        default: // the trailer, or damaged data
            return frames;
        }
    }
    return frames;
}

// Leaves rest untouched when the prefix doesn't match. A url that is just the prefix matches with
// an empty rest, which LoadFromURL checks for.
bool StartsWithPrefix(const QString& url, const QString& prefix, QString& rest)
{
    if (!url.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    rest = url.mid(prefix.size());
    return true;
}

// Upper case in ASCII letters only.
QString AsciiUpper(const QString& text)
{
    QString result = text;
    // Other letters keep their case, so names that differ only in the case of an accented letter
    // stay different to FindPicture.
    for (QChar& ch : result)
        if (ch >= u'a' && ch <= u'z')
            ch = QChar(ch.unicode() - 32);
    return result;
}

} // namespace

// ---- TDownLoadThread --------------------------------------------------------------------------

TDownLoadThread::TDownLoadThread(THTMLPicture* aHTMLPicture) : TThread(false), HTMLPicture(aHTMLPicture)
{
    Start();
}

TDownLoadThread::~TDownLoadThread()
{
    Terminate();
    WaitFor();
}

// ---- THTMLPicture -----------------------------------------------------------------------------

THTMLPicture::THTMLPicture() : FDatastream(std::make_unique<TMemoryStream>()) {}

// Defined here because the unique_ptr to TMemoryStream needs the complete type, which the header
// only forward declares. FThread is the last member declared and so the first destroyed: its
// thread is waited for while the other fields still exist.
THTMLPicture::~THTMLPicture() = default;

// The result goes to FIsEmpty in LoadFromStream. Either raster bytes or SVG is kept and the other
// cleared, since HasSVG decides which of the two is drawn, measured and saved.
bool THTMLPicture::LoadData(TStream& Stream)
{
    // New data has frames of its own.
    FFrameCount = -1;
    switch (ReadRasterData(Stream, *FDatastream)) {
    case TRasterRead::Read:
        ClearSVGContent();
        return true;
    case TRasterRead::Refused:
        // No picture: nothing is taken from the stream and the picture holds none.
        ClearPicture();
        return false;
    case TRasterRead::NotRaster:
        break;
    }
    FDatastream->Clear();
    // The qualified name matters: a virtual call would reach THTMLPicture::LoadFromStream, which
    // calls LoadData again without end.
    TVodSVGBitmap::LoadFromStream(Stream);
    return true;
}

void THTMLPicture::ClearPicture()
{
    FDatastream->Clear();
    ClearSVGContent();
    // Zeroed by hand, because ReloadImage returns early when there is no data and would leave the
    // old sizes.
    FWidth = 0;
    FHeight = 0;
    FFrameXPos = 0;
    FFrameYPos = 0;
}

void THTMLPicture::Assign(const TPersistent* Source)
{
    if (Source == this)
        return;
    FIsEmpty = true;
    FFrameCount = -1;
    FNextCount = -1;
    FTimerCount = -1;
    // The old data is still in place here, so this reloads it and raises OnFrameChange for it
    // before the new content arrives.
    SetFrame(1);

    const auto* picture = dynamic_cast<const TPicture*>(Source);
    // A picture without a graphic holds nothing: the same as nil.
    if (!Source || (picture && !picture->Graphic())) {
        FDatastream->Clear();
        ClearSVGContent();
        return;
    }
    if (const auto* source = dynamic_cast<const THTMLPicture*>(Source)) {
        FStretch = source->FStretch;
        FFrame = source->FFrame;
        SetID(source->FID);
        if (source->HasSVG()) {
            FDatastream->Clear();
            TVodSVGBitmap::Assign(source);
        } else {
            ClearSVGContent();
            FDatastream->Clear();
            FDatastream->WriteBuffer(source->FDatastream->Bytes());
            // Called for its effect on the source's FDrawing, so that the pointer shared in the
            // next line belongs to the bytes just copied.
            source->Drawing();
            FDrawing = source->FDrawing;
        }
        // Resetting the frame above counted the old data's frames.
        FFrameCount = -1;
        FIsEmpty = false;
        ReloadImage();
        Changed();
    }
    // The const_cast is there because SaveToStream is not a const method. A THTMLPicture source
    // comes through here too, after the direct copy above.
    TGraphic* graphic = picture ? picture->Graphic() : dynamic_cast<TGraphic*>(const_cast<TPersistent*>(Source));
    if (!graphic)
        return;
    TMemoryStream bytes;
    graphic->SaveToStream(bytes);
    // Writing leaves the position at the end, while loading starts at the current position.
    bytes.SetPosition(0);
    LoadFromStream(bytes);
}

void THTMLPicture::Draw(TCanvas* ACanvas, const TRect& Rect)
{
    if (HasSVG()) {
        TVodSVGBitmap::Draw(ACanvas, Rect);
        return;
    }
    if (Empty() || FDatastream->Size() == 0 || !ACanvas)
        return;
    TPictureDrawing& drawing = Drawing();
    if (drawing.IsBitmap()) {
        if (TBitmap* bitmap = drawing.TransparentBitmap())
            ACanvas->StretchDraw(Rect, bitmap);
        return;
    }
    drawing.DrawImage(ACanvas, Rect);
}

TPictureDrawing& THTMLPicture::Drawing() const
{
    // The current bytes are passed on every call, together with the drawing held so far. FDrawing
    // is mutable so that const callers can use this.
    return TPictureDrawing::Of(FDrawing, FDatastream->Bytes());
}

void THTMLPicture::DrawSVG(TCanvas* ACanvas, float X, float Y, float W, float H)
{
    // The rectangle is built from corners, not sizes: X 10, Y 20, W 30, H 40 gives 10, 20, 40, 60.
    if (HasSVG() && ACanvas)
        SVG()->Draw(ACanvas, {X, Y, X + W, Y + H}, true);
}

bool THTMLPicture::Empty() const
{
    // FIsEmpty is set by the loaders and by Assign; it is not derived from the number of bytes
    // held, which Draw checks separately.
    return HasSVG() ? TVodSVGBitmap::Empty() : FIsEmpty;
}

int THTMLPicture::Width() const
{
    return HasSVG() ? TVodSVGBitmap::Width() : FWidth;
}

int THTMLPicture::Height() const
{
    return HasSVG() ? TVodSVGBitmap::Height() : FHeight;
}

int THTMLPicture::GetMaxWidth() const
{
    return HasSVG() ? TVodSVGBitmap::Width() : FWidth;
}

int THTMLPicture::GetMaxHeight() const
{
    return HasSVG() ? TVodSVGBitmap::Height() : FHeight;
}

void THTMLPicture::LoadFromFile(const QString& FileName)
{
    try {
        FFrameCount = -1;
        // Raster data is read as its format lays it out, into the picture's data; SVG text
        // moves on to the SVG picture.
        QByteArray svgText;
        if (ReadPictureFile(FileName, *FDatastream, svgText)) {
            ClearSVGContent();
        } else {
            FDatastream->Clear();
            LoadSVGBytes(svgText);
        }
        FIsEmpty = false;
        ReloadImage();
        Changed();
    } catch (...) {
        // Exceptions from the calls after the load, ReloadImage and Changed, end here as well.
        FIsEmpty = true;
    }
}

void THTMLPicture::LoadFromStream(TStream& Stream)
{
    FIsEmpty = !LoadData(Stream);
    ReloadImage();
    Changed();
}

void THTMLPicture::ReadData(TStream& Stream)
{
    FFrameCount = -1;
    FIsEmpty = false;
    switch (ReadRasterData(Stream, *FDatastream)) {
    case TRasterRead::Read:
        ClearSVGContent();
        break;
    case TRasterRead::Refused:
        ClearPicture();
        FIsEmpty = true;
        break;
    case TRasterRead::NotRaster:
        FDatastream->Clear();
        // Qualified for the same reason as in LoadData: a virtual call would come back to this
        // method.
        TVodSVGBitmap::ReadData(Stream);
        break;
    }
    ReloadImage();
}

void THTMLPicture::WriteData(TStream& Stream)
{
    if (HasSVG())
        TVodSVGBitmap::WriteData(Stream);
    else
        Stream.WriteBuffer(FDatastream->Bytes());
}

void THTMLPicture::SaveToStream(TStream& Stream)
{
    if (HasSVG())
        TVodSVGBitmap::SaveToStream(Stream);
    else
        Stream.WriteBuffer(FDatastream->Bytes());
}

void THTMLPicture::LoadFromResourceName(quintptr Instance, const QString& ResName)
{
    std::unique_ptr<TResourceStream> stream(TVodUtils::GetResourceStream(ResName, Instance));
    // When no stream is returned, the picture keeps what it held and no change is reported.
    if (stream)
        LoadFromStream(*stream);
}

void THTMLPicture::LoadFromResourceID(quintptr, int ResID)
{
    // The number is looked up as its decimal text: 101 becomes the name "101". The instance
    // argument is not used.
    TResourceStream stream(QString::number(ResID));
    LoadFromStream(stream);
}

void THTMLPicture::SetID(const QString& value)
{
    if (value == FID)
        return;
    // The cache files the picture under its ID, so the old entry must go while FID still has the
    // old value. Otherwise FindPicture would go on finding the picture by its former ID.
    if (FCache)
        FCache->Unindex(FID, FCacheIndex);
    FID = value;
    if (FCache)
        FCache->Index(this, FCacheIndex);
}

void THTMLPicture::LoadFromURL(const QString& url)
{
    QString rest;
    if (StartsWithPrefix(url, QStringLiteral("RES://"), rest)) {
        SetID(url);
        if (!rest.isEmpty())
            LoadFromResourceName(TVodUtils::GetHInstance(), rest);
    } else if (StartsWithPrefix(url, QStringLiteral("FILE://"), rest)) {
        SetID(url);
        if (!rest.isEmpty())
            LoadFromFile(rest);
    } else if (!FAsynch) {
        FURL = url;
        SetID(url);
    } else if (!FBusy) {
        // With Asynch on, a further URL of this kind changes nothing while FBusy is set.
        FURL = url;
        FBusy = true;
        FThread = std::make_unique<TDownLoadThread>(this);
    }
}

void THTMLPicture::ReloadImage()
{
    if (HasSVG() || FDatastream->Size() == 0)
        return;
    FWidth = 0;
    FHeight = 0;
    FFrameXPos = 0;
    FFrameYPos = 0;
    // The call to FrameCount also fills FFrameCount, which Step, FrameNext and FramePrev read
    // directly. A GIF that has not been through here since its load would not animate.
    if (IsGIF() && FrameCount() >= 1) {
        const std::vector<TGifFrame> frames = ReadGifFrames(FDatastream->Bytes());
        // SetFrame stores any number, so the frame may lie outside the file; the position then
        // stays 0, 0.
        if (FFrame >= 1 && FFrame <= int(frames.size())) {
            FFrameXPos = frames[size_t(FFrame - 1)].Left;
            FFrameYPos = frames[size_t(FFrame - 1)].Top;
        }
    }
    std::unique_ptr<TGPImage> image = OpenPictureImage(*FDatastream);
    FWidth = int(image->GetWidth());
    FHeight = int(image->GetHeight());
}

bool THTMLPicture::IsGIF() const
{
    const QByteArray& data = FDatastream->Bytes();
    return data.size() >= 5 && data.startsWith("GIF8");
}

int THTMLPicture::FrameCount()
{
    // -1 means not counted yet, so each path that replaces the data must set it back. A GIF
    // without a whole frame is remembered as 0.
    if (FFrameCount != -1)
        return FFrameCount;
    if (!IsGIF())
        return -1;
    FFrameCount = int(ReadGifFrames(FDatastream->Bytes()).size());
    return FFrameCount;
}

int THTMLPicture::GetFrameTime(int i) const
{
    if (!IsGIF() || i < 1)
        return -1;
    // Walks the whole file on each call, so it is better not called in a loop over all frames.
    const std::vector<TGifFrame> frames = ReadGifFrames(FDatastream->Bytes());
    if (i > int(frames.size()))
        return -1;
    return frames[size_t(i - 1)].Delay;
}

void THTMLPicture::SetFrame(int Value)
{
    FFrame = Value;
    if (FDatastream->Size() == 0)
        return;
    ReloadImage();
    if (OnFrameChange)
        OnFrameChange(this);
}

void THTMLPicture::FrameNext()
{
    // With 3 frames the order is 1, 2, 3, 1. While the frames are uncounted the result is 1.
    FFrame = FFrame < FFrameCount ? FFrame + 1 : 1;
}

void THTMLPicture::FramePrev()
{
    FFrame = FFrame < 2 ? FFrameCount : FFrame - 1;
}

// FTimerCount counts ticks and FNextCount is the running time at which the current frame ends.
// With delays 10 and 20, both counters starting at -1, the first two calls return false, the third
// shows frame 2 and moves the end to 30, the fourth waits, and the fifth returns to frame 1. One
// call moves at most one frame, so a delay of 0 still lasts a tick. OnFrameChange is not raised.
bool THTMLPicture::Step()
{
    if (FFrameCount < 2 || Empty())
        return false;
    if (FNextCount == -1)
        FNextCount = GetFrameTime(FFrame);
    if (FTimerCount * 10 < FNextCount) {
        ++FTimerCount;
        return false;
    }
    FrameNext();
    ReloadImage();
    // Added after FrameNext, so it is the delay of the frame now shown. Adding to the old end,
    // rather than restarting from zero, keeps rounding to whole ticks from piling up.
    FNextCount += GetFrameTime(FFrame);
    ++FTimerCount;
    return true;
}

// ---- THTMLPictureCache ------------------------------------------------------------------------

THTMLPictureCache::~THTMLPictureCache()
{
    ClearPictures();
}

THTMLPicture* THTMLPictureCache::AddPicture()
{
    FItems.push_back(std::make_unique<THTMLPicture>());
    // The new picture is filed under the ID it has now; SetID moves the entry once the caller
    // gives it another.
    Index(FItems.back().get(), Count() - 1);
    return FItems.back().get();
}

THTMLPicture* THTMLPictureCache::FindPicture(const QString& ID) const
{
    int first = -1;
    // Several pictures may share an ID, and the hash gives their places in no useful order, so the
    // smallest is taken: places 4 and 1 give 1. Entries with equal keys are adjacent, so the loop
    // can stop at the first other key.
    for (auto place = FPlaces.constFind(ID); place != FPlaces.cend() && place.key() == ID; ++place)
        if (first < 0 || place.value() < first)
            first = place.value();
    return first < 0 ? nullptr : FItems[size_t(first)].get();
}

void THTMLPictureCache::Index(THTMLPicture* picture, int index)
{
    picture->FCache = this;
    picture->FCacheIndex = index;
    FPlaces.insert(picture->ID(), index);
}

void THTMLPictureCache::Unindex(const QString& ID, int index)
{
    // Removes just the pair of ID and place; other pictures with the same ID stay findable.
    FPlaces.remove(ID, index);
}

THTMLPicture* THTMLPictureCache::GetPicture(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FItems[size_t(Index)].get();
}

void THTMLPictureCache::SetPicture(int Index, THTMLPicture* Value)
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    THTMLPicture* old = FItems[size_t(Index)].get();
    // Resetting a unique_ptr to the pointer it already holds would delete the picture and keep a
    // dangling pointer.
    if (old == Value)
        return;
    // Must come before the reset below, which frees the old picture and its ID with it.
    if (old)
        Unindex(old->ID(), Index);
    // The cache takes ownership of Value, so the caller must not delete it or place it in a second
    // slot.
    FItems[size_t(Index)].reset(Value);
    if (Value)
        this->Index(Value, Index);
}

void THTMLPictureCache::ClearPictures()
{
    // Both lists are cleared together: FindPicture uses the stored places in FItems without a
    // bounds check.
    FPlaces.clear();
    FItems.clear();
}

bool THTMLPictureCache::Animate()
{
    bool changed = false;
    for (const auto& picture : FItems)
        if (picture->Step())
            changed = true;
    return changed;
}

// ---- TPictureItem -----------------------------------------------------------------------------

TPictureItem::TPictureItem(TCollection* Collection) : TCollectionItem(Collection) {}

TPictureItem::~TPictureItem() = default;

TGraphic* TPictureItem::CreatePicture()
{
    return new THTMLPicture;
}

TGraphic* TPictureItem::Picture() const
{
    // Made on first use, so a derived item's CreatePicture takes effect.
    if (!FPicture)
        FPicture.reset(const_cast<TPictureItem*>(this)->CreatePicture());
    return FPicture.get();
}

void TPictureItem::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TPictureItem*>(Source);
    // A null Source fails the cast as well and raises the same exception.
    if (!source)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    if (source == this)
        return;
    FName = source->FName;
    FTag = source->FTag;
    // Copies the content into this item's own picture, so the two items share no picture object.
    // Either picture is made here if it did not exist.
    Picture()->Assign(source->Picture());
}

void TPictureItem::SetPicture(const TGraphic* Value)
{
    Picture()->Assign(Value);
}

// ---- TPictureCollection -----------------------------------------------------------------------

TPictureCollection::TPictureCollection(TComponent* AOwner)
    : TCollection(AOwner, QStringLiteral("TPictureItem"),
                  [](TCollection* collection) { return new TPictureItem(collection); }),
      FOwner(AOwner)
{
}

TPictureItem* TPictureCollection::Add()
{
    // The cast holds because the factory passed to the base constructor makes TPictureItem
    // objects; Insert and GetItem rely on the same.
    return static_cast<TPictureItem*>(TCollection::Add());
}

TPictureItem* TPictureCollection::Insert(int index)
{
    return static_cast<TPictureItem*>(TCollection::Insert(index));
}

TPictureItem* TPictureCollection::GetItem(int Index) const
{
    return static_cast<TPictureItem*>(Items(Index));
}

void TPictureCollection::SetItem(int Index, const TPictureItem* Value)
{
    SetItems(Index, Value);
}

bool TPictureCollection::Animate()
{
    bool changed = false;
    for (int index = 0; index < Count(); ++index) {
        auto* picture = dynamic_cast<THTMLPicture*>(GetItem(index)->Picture());
        // Thrown in the middle of the pass: the items before this one have already taken their
        // tick.
        if (!picture)
            throw EInvalidCast(QStringLiteral("Invalid class typecast"));
        if (picture->Step())
            changed = true;
    }
    return changed;
}

// ---- TPictureContainer ------------------------------------------------------------------------

TPictureContainer::TPictureContainer(TComponent* AOwner) : TComponent(AOwner)
{
    // In a constructor a virtual call reaches this class's own version, so a CreateItems
    // overridden in a derived class is not used here.
    FItems.reset(CreateItems());
}

TPictureContainer::~TPictureContainer()
{
    FBitmap.reset();
    // The controls are not owned; only the pointers are dropped.
    FControls.clear();
    FItems.reset();
}

TPictureCollection* TPictureContainer::CreateItems()
{
    return new TPictureCollection(this);
}

void TPictureContainer::SetItems(const TPictureCollection* Value)
{
    FItems->Assign(Value);
}

QString TPictureContainer::Version() const
{
    // Each byte is one part: 0x02010000 gives 2, 1, 0, 0. A derived class changes the text by
    // overriding GetPackedVersion.
    const quint32 packed = GetPackedVersion();
    return QStringLiteral("%1.%2.%3.%4")
        .arg(packed >> 24)
        .arg((packed >> 16) & 0xFF)
        .arg((packed >> 8) & 0xFF)
        .arg(packed & 0xFF);
}

TGraphic* TPictureContainer::FindPicture(const QString& s) const
{
    const QString name = AsciiUpper(s);
    for (int index = 0; index < FItems->Count(); ++index) {
        TPictureItem* item = FItems->GetItem(index);
        // A plain search in collection order. The picture returned still belongs to its item and
        // must not be deleted by the caller.
        if (AsciiUpper(item->Name()) == name)
            return item->Picture();
    }
    return nullptr;
}

TPicture* TPictureContainer::FindBitmap(const QString& s)
{
    // Freed before the search, so a pointer from an earlier call is invalid afterwards even when
    // this call finds nothing.
    FBitmap.reset();
    TGraphic* picture = FindPicture(s);
    if (!picture)
        return nullptr;
    FBitmap = std::make_unique<TPicture>();
    FBitmap->Assign(picture);
    return FBitmap.get();
}

void TPictureContainer::RegisterControl(TControl* AControl)
{
    FControls.append(AControl);
}

void TPictureContainer::Changed()
{
    for (TControl* control : FControls)
        control->Invalidate();
    if (OnChange)
        OnChange(this);
}

void TPictureContainer::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // Removes each entry for the component, since a control can be registered more than once; a
    // pointer left behind would be used by Changed after the control is gone. Comparing as
    // TComponent avoids casting AComponent down to TControl.
    FControls.removeIf([AComponent](TControl* control) { return static_cast<TComponent*>(control) == AComponent; });
}
