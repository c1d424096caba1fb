/*
 * Keeps a storage component's items as byte blobs in memory, either raw or as a zlib stream
 * holding a four-byte little-endian length followed by the content. Content enters an item through
 * LoadFromStream, which encodes it at the current compression level, and leaves through
 * SaveToStream, which decodes it; changing the level runs both in turn. The level and the encoded
 * bytes therefore have to change together. ReadData and WriteData instead move the encoded bytes
 * as they are, and while the storage is loading the setters just record values, so the saved level
 * describes the saved bytes. The list keeps item names unique, and the storage adds up sizes,
 * finds items and extracts them to files.
 */
#include "programmers/mxStorage.h"

#include "platform/core/Properties.h"
#include "platform/rtl/Classes.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <climits>

using namespace ZLib;

namespace {

// Upper limit, 64 KiB, for one read, one deflate input and one step of buffer growth.
constexpr qint64 ChunkSize = 0x10000;

int ZLibLevel(TCompressionLevel level)
{
    switch (level) {
    // LoadFromStream builds a deflater only for the other levels; with clNone it copies the bytes
    // raw and does not come here.
    case clNone:
        return Z_NO_COMPRESSION;
    case clFastest:
        return Z_BEST_SPEED;
    case clDefault:
        return Z_DEFAULT_COMPRESSION;
    case clMax:
        return Z_BEST_COMPRESSION;
    }
    return Z_DEFAULT_COMPRESSION;
}

QString ZLibMessage(const z_stream& stream, int code)
{
    // zlib leaves msg null for some errors; zError then supplies the general text for the code.
    return QString::fromLatin1(stream.msg ? stream.msg : zError(code));
}

// part / whole x 100 as the stored-files component shows a ratio.
QString RatioText(qint64 part, qint64 whole)
{
    // Avoids dividing by zero for empty content. Otherwise 25 stored bytes of 200 give 12.5, and
    // very small content can exceed 100 because the length field and zlib framing are stored too.
    if (whole == 0)
        return QStringLiteral("100%");
    return Format(QStringLiteral("%f"), {double(part) / double(whole) * 100.0}) + u'%';
}

[[noreturn]] void RaiseReadError()
{
    throw EReadError(QStringLiteral("Stream read error"));
}

// A zlib stream (RFC 1950) written into a stream as data is fed to it.
class TDeflater {
public:
    TDeflater(TStream& output, int level) : FOutput(output)
    {
        // The zeroed FStream makes zlib use its default allocators. MAX_WBITS as a positive value
        // selects the zlib header and trailer, which TInflater expects with the same setting.
        const int code = deflateInit2(&FStream, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        if (code != Z_OK)
            throw EZCompressionError(ZLibMessage(FStream, code));
    }
    ~TDeflater() { deflateEnd(&FStream); }
    // A copy would share zlib's internal state and end it a second time.
    TDeflater(const TDeflater&) = delete;
    TDeflater& operator=(const TDeflater&) = delete;

    void Write(const void* data, qint64 count)
    {
        // The data is not copied, but the loop runs until zlib has taken all of it, so the caller
        // may reuse its buffer as soon as Write returns.
        FStream.next_in = static_cast<Bytef*>(const_cast<void*>(data));
        FStream.avail_in = uInt(count);
        while (FStream.avail_in > 0)
            Pump(Z_NO_FLUSH);
    }
    // Flushes the rest and the trailer.
    void Finish()
    {
        // One call yields at most one buffer of output, so it repeats until zlib reports the end.
        // Without this step the tail still held inside zlib and the checksum would be missing from
        // the output.
        while (Pump(Z_FINISH) != Z_STREAM_END) {
        }
    }

private:
    int Pump(int flush)
    {
        Bytef buffer[0x4000];
        FStream.next_out = buffer;
        FStream.avail_out = uInt(sizeof buffer);
        const int code = deflate(&FStream, flush);
        // Only a stream error is fatal here. Z_BUF_ERROR merely means that this call could make no
        // progress, and the loops in Write and Finish decide whether to go on.
        if (code == Z_STREAM_ERROR)
            throw EZCompressionError(ZLibMessage(FStream, code));
        // avail_out is what remains free, so the difference is the number of bytes produced; it
        // may be 0 while zlib is still buffering input.
        FOutput.WriteBuffer(buffer, qint64(sizeof buffer) - FStream.avail_out);
        return code;
    }

    TStream& FOutput;
    z_stream FStream{};
};

// Reads the inflated content of a zlib stream held in memory, as much as is asked for.
class TInflater {
public:
    explicit TInflater(const QByteArray& input)
    {
        const int code = inflateInit2(&FStream, MAX_WBITS);
        if (code != Z_OK)
            throw EZDecompressionError(ZLibMessage(FStream, code));
        // Keeps a pointer into input rather than a copy; those bytes must stay alive and unchanged
        // until the last Read.
        FStream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
        FStream.avail_in = uInt(input.size());
    }
    ~TInflater() { inflateEnd(&FStream); }
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;

    // Up to count bytes; fewer only at the end of the zlib stream or of its input.
    qint64 Read(char* buffer, qint64 count)
    {
        FStream.next_out = reinterpret_cast<Bytef*>(buffer);
        FStream.avail_out = uInt(count);
        // FEnded persists between calls, so a Read after the end returns 0 without calling inflate
        // again.
        while (FStream.avail_out > 0 && !FEnded) {
            const int code = inflate(&FStream, Z_NO_FLUSH);
            if (code == Z_STREAM_END)
                FEnded = true;
            else if (code == Z_BUF_ERROR && FStream.avail_in == 0)
                FEnded = true; // the input stops short; the caller sees a short read
            else if (code != Z_OK)
                throw EZDecompressionError(ZLibMessage(FStream, code == Z_NEED_DICT ? Z_DATA_ERROR : code));
        }
        // Asking for 100 bytes with 40 left unfilled returns 60; DecodedContent treats such a
        // short count as a read error.
        return count - FStream.avail_out;
    }

private:
    z_stream FStream{};
    bool FEnded = false;
};

} // namespace

// ---------------------------------------------------------------------------------------
// TmxStoredItem
// ---------------------------------------------------------------------------------------

TmxStoredItem::TmxStoredItem(TmxStoredItems* collection)
    : TCollectionItem(collection), FData(std::make_unique<TMemoryStream>())
{
    // Gives the item a free default name. An item made without a collection stays unnamed.
    if (collection)
        collection->SetItemName(this);
    if (OnCreate)
        OnCreate(this);
}

TmxStoredItem::~TmxStoredItem()
{
    // The content is gone before OnDestroy runs, so a handler must not ask for Size, Ratio or the
    // saved content, which all go through FData.
    FData.reset();
    if (OnDestroy)
        OnDestroy(this);
}

TmxStorage* TmxStoredItem::Storage() const
{
    const auto* items = dynamic_cast<const TmxStoredItems*>(Collection());
    // Null for an item outside a storage; StorageLoading then reports false and the setters behave
    // as in normal use.
    return items ? items->Storage() : nullptr;
}

bool TmxStoredItem::StorageLoading() const
{
    const TmxStorage* storage = Storage();
    return storage && storage->IsLoading();
}

void TmxStoredItem::SetCompression(TCompressionLevel value)
{
    // During loading the level belongs to bytes that ReadData restores already encoded. Converting
    // here would break that pairing, so only the value is recorded.
    if (StorageLoading()) {
        FCompression = value;
        return;
    }
    if (value == FCompression)
        return;
    // Order matters: SaveToStream looks at FCompression to decide whether to inflate, so it must
    // run under the old level, and LoadFromStream under the new one. Both also fire their load and
    // save events, so handlers see a level change as well.
    TMemoryStream plain;
    SaveToStream(&plain);
    const TCompressionLevel previous = FCompression;
    FCompression = value;
    try {
        LoadFromStream(&plain);
    } catch (...) {
        // LoadFromStream replaces the bytes only after encoding succeeded, so after an encoding
        // failure the old level again matches the old bytes.
        FCompression = previous;
        throw;
    }
}

void TmxStoredItem::SetName(const QString& value)
{
    // The comparison ignores case, so renaming "Logo" to "logo" changes nothing.
    if (AnsiSameText(value, FName))
        return;
    auto* items = dynamic_cast<TmxStoredItems*>(Collection());
    if (items) {
        // The search comes before the assignment, so a rejected duplicate leaves the old name in
        // place. An item without a list has nothing to collide with.
        for (int i = 0; i < items->Count(); ++i) {
            const TmxStoredItem* other = items->Items(i);
            if (other != this && AnsiSameText(other->FName, value))
                throw EmxStorageError(QStringLiteral("Duplicated stored item name"));
        }
    }
    FName = value;
    if (items)
        items->Update(this);
}

void TmxStoredItem::SetFileName(const QString& value)
{
    // Outside loading the value is ignored without an error; LoadFromFile is the other way the
    // name gets set.
    if (StorageLoading())
        FFileName = value;
}

void TmxStoredItem::SetFileSize(int value)
{
    // Accepted only while loading, since otherwise LoadFromStream derives the size from the
    // content itself.
    if (StorageLoading())
        FFileSize = value;
}

int TmxStoredItem::Size() const
{
    // Counts the bytes as stored, after compression; FFileSize holds the length of the plain
    // content.
    return int(FData->Bytes().size());
}

QString TmxStoredItem::Ratio() const
{
    return RatioText(Size(), FFileSize);
}

TMemoryStream* TmxStoredItem::AsStream()
{
    // Switches the item to clNone for good, not just for this call, so that the stream holds plain
    // content. The item still owns the stream, and writing to it directly does not update
    // FFileSize.
    SetCompression(clNone);
    FData->SetPosition(0);
    return FData.get();
}

QByteArray TmxStoredItem::DecodedContent() const
{
    // Valid only for a non-empty item whose level is not clNone; raw bytes are no zlib stream and
    // would raise an error.
    TInflater inflater(FData->Bytes());
    qint32 size = 0;
    if (inflater.Read(reinterpret_cast<char*>(&size), sizeof size) != qint64(sizeof size))
        RaiseReadError();
    size = qFromLittleEndian(size);
    if (size < 0)
        RaiseReadError();
    // Grow with the data rather than trusting the size field for one allocation.
    QByteArray content;
    // Reserves 1 MiB at most. A length of 150000 is then read as 65536, 65536 and 18928 bytes, and
    // a length larger than the real data stops at the first short chunk.
    content.reserve(std::min<qint64>(size, 16 * ChunkSize));
    qint64 left = size;
    while (left > 0) {
        const qint64 offset = content.size();
        const qint64 chunk = std::min(left, ChunkSize);
        content.resize(offset + chunk);
        if (inflater.Read(content.data() + offset, chunk) != chunk)
            RaiseReadError();
        left -= chunk;
    }
    return content;
}

void TmxStoredItem::SaveToStream(TStream* stream)
{
    if (!stream)
        return;
    FData->SetPosition(0);
    if (OnBeforeSave)
        OnBeforeSave(this, stream);
    // An empty item has no length field even when its level asks for compression, so decoding it
    // would fail; it takes the plain copy, which writes nothing.
    if (FCompression != clNone && FData->Size() > 0) {
        const QByteArray content = DecodedContent();
        if (!content.isEmpty())
            stream->WriteBuffer(content);
    } else {
        stream->CopyFrom(*FData, 0);
    }
    if (OnAfterSave)
        OnAfterSave(this);
}

void TmxStoredItem::LoadFromStream(TStream* stream)
{
    // Empty input clears the item but keeps its level, and returns before either load event fires.
    if (!stream || stream->Size() == 0) {
        FData->Clear();
        FFileSize = 0;
        return;
    }
    stream->SetPosition(0);
    if (OnBeforeLoad)
        OnBeforeLoad(this, stream);
    // Encode into a stream of its own, so a failure leaves the item as it was.
    TMemoryStream encoded;
    // Size and position are taken after OnBeforeLoad, because the handler has the stream in hand
    // and may have moved or changed it. The whole stream is loaded, whatever its position was.
    const qint64 size = stream->Size();
    stream->SetPosition(0);
    if (FCompression != clNone) {
        // The length field is a signed 32-bit number, so longer content could not be described by
        // it.
        if (size > INT_MAX)
            throw EZCompressionError(QStringLiteral("Stream too large"));
        TDeflater deflater(encoded, ZLibLevel(FCompression));
        // The length goes inside the compressed stream, ahead of the content: 300 bytes of content
        // start with 2C 01 00 00 once inflated.
        const qint32 sizeField = qToLittleEndian(qint32(size));
        deflater.Write(&sizeField, sizeof sizeField);
        QByteArray buffer(int(std::min(size, ChunkSize)), Qt::Uninitialized);
        for (qint64 left = size; left > 0;) {
            const qint64 chunk = std::min(left, ChunkSize);
            stream->ReadBuffer(buffer.data(), chunk);
            deflater.Write(buffer.constData(), chunk);
            left -= chunk;
        }
        deflater.Finish();
    } else {
        encoded.CopyFrom(*stream, 0);
    }
    FData->Clear();
    FData->WriteBuffer(encoded.Bytes());
    FFileSize = int(std::min<qint64>(size, INT_MAX));
    if (OnAfterLoad)
        OnAfterLoad(this);
}

void TmxStoredItem::SaveToFile(const QString& fileName)
{
    // Decodes everything in memory first, so a decoding error is raised before the target file is
    // touched.
    TMemoryStream content;
    SaveToStream(&content);
    QString reason;
    if (!WriteFileAtomically(fileName, content.Bytes(), &reason))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason));
}

void TmxStoredItem::LoadFromFile(const QString& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
    LoadFromStream(&file);
    // Set only after the load succeeded, and without the folder, which ExtractTo supplies again.
    FFileName = ExtractFileName(fileName);
}

bool TmxStoredItem::HasData() const
{
    return !FData->Bytes().isEmpty();
}

void TmxStoredItem::WriteData(TStream& stream) const
{
    // Writes the encoded bytes with their count in front; the level is not part of this block and
    // has to be saved as the Compression property.
    const qint32 count = qToLittleEndian(qint32(FData->Bytes().size()));
    stream.WriteBuffer(&count, sizeof count);
    stream.WriteBuffer(FData->Bytes());
}

void TmxStoredItem::ReadData(TStream& stream)
{
    // The old content goes first, so a read that fails later leaves the item empty.
    FData->Clear();
    qint32 count = 0;
    stream.ReadBuffer(&count, sizeof count);
    count = qFromLittleEndian(count);
    if (count < 0)
        RaiseReadError();
    QByteArray bytes;
    // Grows with the data that really arrives, so a damaged count fails at the end of the stream
    // instead of claiming up to 2 GiB at once.
    for (qint64 left = count; left > 0;) {
        const qint64 offset = bytes.size();
        const qint64 chunk = std::min<qint64>(left, ChunkSize);
        bytes.resize(offset + chunk);
        stream.ReadBuffer(bytes.data() + offset, chunk);
        left -= chunk;
    }
    FData->WriteBuffer(bytes);
}

void TmxStoredItem::AssignTo(TPersistent* destination) const
{
    auto* item = dynamic_cast<TmxStoredItem*>(destination);
    if (!item) {
        TCollectionItem::AssignTo(destination);
        return;
    }
    // Without this check, assigning an item to itself would clear the bytes it is about to copy.
    if (item == this)
        return;
    // Bytes and level are copied as a pair, so nothing is re-encoded and no load or save event
    // fires. The target keeps its own name and file name.
    item->FTag = FTag;
    item->FData->Clear();
    item->FData->WriteBuffer(FData->Bytes());
    item->FCompression = FCompression;
    item->FFileSize = FFileSize;
}

// ---------------------------------------------------------------------------------------
// TmxStoredItems
// ---------------------------------------------------------------------------------------

TmxStoredItems::TmxStoredItems(TmxStorage* owner)
    : TCollection(owner, TmxStoredItem::StaticClassName(), [](TCollection* collection) -> TCollectionItem* {
          return new TmxStoredItem(static_cast<TmxStoredItems*>(collection));
      })
{
}

TmxStorage* TmxStoredItems::Storage() const
{
    return dynamic_cast<TmxStorage*>(Owner());
}

TmxStoredItem* TmxStoredItems::Add()
{
    // The cast holds because the factory given to the base constructor creates TmxStoredItem
    // objects.
    return static_cast<TmxStoredItem*>(TCollection::Add());
}

TmxStoredItem* TmxStoredItems::Items(int index) const
{
    return static_cast<TmxStoredItem*>(TCollection::Items(index));
}

void TmxStoredItems::SetItems(int index, const TmxStoredItem* source)
{
    TCollection::SetItems(index, source);
}

void TmxStoredItems::SetItemName(TmxStoredItem* item)
{
    // Takes the lowest free number: with mxStoredItem1 and mxStoredItem3 present, the new item
    // becomes mxStoredItem2. The item itself is left out of the comparison.
    for (int number = 1;; ++number) {
        const QString name = QStringLiteral("mxStoredItem%1").arg(number);
        bool taken = false;
        for (int i = 0; i < Count() && !taken; ++i)
            taken = Items(i) != item && SameText(Items(i)->Name(), name);
        if (!taken) {
            item->SetName(name);
            return;
        }
    }
}

// SetName calls this after a rename; with the empty body a rename has no further effect on the
// list.
void TmxStoredItems::Update(TmxStoredItem*) {}

// ---------------------------------------------------------------------------------------
// TmxStorage
// ---------------------------------------------------------------------------------------

TmxStorage::TmxStorage(TComponent* owner) : TComponent(owner), FStoredItems(std::make_unique<TmxStoredItems>(this))
{
}

TmxStorage::~TmxStorage() = default;

int TmxStorage::OriginalSize() const
{
    int total = 0;
    for (int i = 0; i < FStoredItems->Count(); ++i)
        total += FStoredItems->Items(i)->FileSize();
    return total;
}

int TmxStorage::Size() const
{
    int total = 0;
    for (int i = 0; i < FStoredItems->Count(); ++i)
        total += FStoredItems->Items(i)->Size();
    return total;
}

QString TmxStorage::Ratio() const
{
    // Uses the totals, not the mean of the item ratios: 10 of 100 bytes and 450 of 900 bytes give
    // 46, not 30.
    return RatioText(Size(), OriginalSize());
}

void TmxStorage::SetStoredItems(TmxStoredItems* value)
{
    // Copies the items into the storage's own list; value is not adopted.
    FStoredItems->Assign(value);
}

QString TmxStorage::Version() const
{
    // The second-lowest byte is the major number and the lowest the minor one, so 0x010A reads
    // "1.10".
    return Format(QStringLiteral("%d.%d"), {(FVersion >> 8) & 0xFF, FVersion & 0xFF});
}

TmxStoredItem* TmxStorage::ItemByName(const QString& name) const
{
    for (int i = 0; i < FStoredItems->Count(); ++i) {
        TmxStoredItem* item = FStoredItems->Items(i);
        if (AnsiSameText(item->Name(), name))
            return item;
    }
    return nullptr;
}

TmxStoredItem* TmxStorage::ItemByFileName(const QString& fileName) const
{
    // Unlike item names, file names may repeat; the first match in list order wins.
    for (int i = 0; i < FStoredItems->Count(); ++i) {
        TmxStoredItem* item = FStoredItems->Items(i);
        if (AnsiSameText(item->FileName(), fileName))
            return item;
    }
    return nullptr;
}

TmxStoredItem* TmxStorage::GetItem(int index) const
{
    if (index >= FStoredItems->Count())
        return nullptr;
    return FStoredItems->Items(index);
}

bool TmxStorage::ExtractTo(const QString& path)
{
    bool result = true;
    for (int i = 0; i < FStoredItems->Count(); ++i) {
        TmxStoredItem* item = FStoredItems->Items(i);
        QString folder = IncludeTrailingPathDelimiter(path);
        QString fileName = item->FileName();
        bool canExtract = true;
        if (OnBeforeExtract)
            OnBeforeExtract(this, folder, fileName, canExtract);
        // An item refused by the handler counts neither as extracted nor as failed, so the result
        // can still be true.
        if (!canExtract)
            continue;
        // A folder that cannot be made fails the item like a failed write.
        bool extracted = false;
        try {
            // An empty path fails each item that was not refused. An exception from OnAfterExtract
            // also counts as a failure, although the file has been written by then.
            if (!path.isEmpty() && ForceDirectories(path)) {
                item->SaveToFile(folder + fileName);
                if (OnAfterExtract)
                    OnAfterExtract(this, folder, fileName);
                extracted = true;
            }
        } catch (const std::exception&) {
        }
        if (!extracted) {
            // One failed item does not stop the loop; the rest are still tried, and the final
            // result is false.
            if (OnExtractError)
                OnExtractError(this, path, item->FileName());
            result = false;
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------

void RegisterStorageClasses()
{
    // FileName and FileSize take effect through these setters only while the storage is loading.
    // Size and Ratio have no setter because they are computed from the stored bytes.
    RegisterClass<TmxStoredItem, TCollectionItem>()
        .CollectionItem<TmxStoredItems>()
        .Event("OnCreate", QStringLiteral("TNotifyEvent"), &TmxStoredItem::OnCreate)
        .Event("OnDestroy", QStringLiteral("TNotifyEvent"), &TmxStoredItem::OnDestroy)
        .Event("OnBeforeLoad", QStringLiteral("TmxStreamEvent"), &TmxStoredItem::OnBeforeLoad)
        .Event("OnBeforeSave", QStringLiteral("TmxStreamEvent"), &TmxStoredItem::OnBeforeSave)
        .Event("OnAfterLoad", QStringLiteral("TNotifyEvent"), &TmxStoredItem::OnAfterLoad)
        .Event("OnAfterSave", QStringLiteral("TNotifyEvent"), &TmxStoredItem::OnAfterSave)
        .Enum("Compression", QStringLiteral("TCompressionLevel"), {"clNone", "clFastest", "clDefault", "clMax"},
              &TmxStoredItem::Compression, &TmxStoredItem::SetCompression)
        .Default(int(clDefault))
        .Property("Tag", &TmxStoredItem::Tag, &TmxStoredItem::SetTag)
        .Property("Name", &TmxStoredItem::Name, &TmxStoredItem::SetName)
        .Property("FileName", TPropertyKind::String, QStringLiteral("TFileName"), &TmxStoredItem::FileName,
                  &TmxStoredItem::SetFileName)
        .Property("FileSize", &TmxStoredItem::FileSize, &TmxStoredItem::SetFileSize)
        .Property("Size", &TmxStoredItem::Size, nullptr)
        .Property("Ratio", &TmxStoredItem::Ratio, nullptr);

    RegisterClass<TmxStoredItems, TCollection>().Container(TContainerShape::Collection,
                                                           TmxStoredItem::StaticClassName());

    RegisterClass<TmxStorage, TComponent>()
        .Component()
        .Property("OriginalSize", &TmxStorage::OriginalSize, &TmxStorage::SetOriginalSize)
        .Property("Ratio", &TmxStorage::Ratio, &TmxStorage::SetRatio)
        .Property("Size", &TmxStorage::Size, &TmxStorage::SetSize)
        .Object("StoredItems", TmxStoredItems::StaticClassName(), &TmxStorage::StoredItems,
                &TmxStorage::SetStoredItems)
        .Property("Version", &TmxStorage::Version, &TmxStorage::SetVersion)
        .Event("OnExtractError", QStringLiteral("TmxExtractError"), &TmxStorage::OnExtractError)
        .Event("OnBeforeExtract", QStringLiteral("TmxBeforeExtract"), &TmxStorage::OnBeforeExtract)
        .Event("OnAfterExtract", QStringLiteral("TmxAfterExtract"), &TmxStorage::OnAfterExtract);
}
