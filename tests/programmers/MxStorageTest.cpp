// The stored-files component: item encoding, the form's "StoredItem" value, the published
// properties, names, look-ups and extraction. Expected stored bytes come from zlib itself
// (compress2 / inflate in the test), not from the component.
#include "platform/core/Properties.h"
#include "platform/rtl/Classes.h"
#include "programmers/mxStorage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <zlib.h>

#include <memory>

using namespace ZLib;

namespace {

// Exercises a store that keeps whole files as items, either raw or as one zlib stream. In the
// compressed form the stream holds a four-byte little-endian file size followed by the file; the
// form's value puts a four-byte count in front of the stored bytes, raw or not. AddFile sends
// content through the component's own encoder, AddFromForm hands over bytes as they are to be
// stored, and Content and StoredBytes look at the result decoded and as held. The setters for file
// name and file size take effect only between BeginLoading and Loaded on the storage, so the
// helpers open that bracket around them.
QByteArray Le32(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// One zlib stream of data, as a writer of stored items makes it.
QByteArray ZlibCompress(const QByteArray& data, int level)
{
    // compressBound gives the worst case, so the buffer cannot be too small; compress2 then writes
    // the real length back into length, and the resize below cuts the rest off.
    uLongf length = compressBound(uLong(data.size()));
    QByteArray out(int(length), '\0');
    // EXPECT and not ASSERT, since ASSERT returns without a value and would not compile in a
    // function that returns one.
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &length,
                        reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()), level),
              Z_OK);
    out.resize(int(length));
    return out;
}

// The whole content of one zlib stream; empty and a failure when it is not one.
QByteArray ZlibInflate(const QByteArray& data)
{
    // Zeroed allocator fields make zlib use its own allocation functions.
    z_stream stream{};
    EXPECT_EQ(inflateInit(&stream), Z_OK);
    // The cast is there for zlib's non-const field type; inflate only reads its input.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    QByteArray out;
    int code = Z_OK;
    // The loop ends on Z_STREAM_END or an error. Input that stops early ends it too, because
    // inflate returns Z_BUF_ERROR once it can make no progress.
    while (code == Z_OK) {
        char buffer[4096];
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        code = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, int(sizeof buffer - stream.avail_out));
    }
    inflateEnd(&stream);
    EXPECT_EQ(code, Z_STREAM_END);
    return code == Z_STREAM_END ? out : QByteArray();
}

// Text lines and pseudo-random bytes, so every level has something to squeeze and
// something it cannot.
QByteArray SampleFile(int size)
{
    QByteArray bytes;
    // The fixed start value makes the same size give the same bytes, which lets a test call this
    // again for the expected content.
    quint32 state = 12345;
    while (bytes.size() < size) {
        bytes += ":10000000FFCF0C9400000C9400000C94000077\r\n";
        for (int i = 0; i < 24; ++i) {
            // The unsigned arithmetic wraps at 32 bits. The top byte is taken because the low bits
            // of such a generator repeat after a short period.
            state = state * 1103515245u + 12345u;
            bytes += char(state >> 24);
        }
    }
    bytes.resize(size);
    return bytes;
}

// Goes through SaveToStream, so a compressed item is decoded and its before-save and after-save
// handlers run.
QByteArray Content(TmxStoredItem* item)
{
    TMemoryStream stream;
    item->SaveToStream(&stream);
    return stream.Bytes();
}

// The item's "StoredItem" value.
QByteArray StoredValue(const TmxStoredItem* item)
{
    TMemoryStream stream;
    item->WriteData(stream);
    return stream.Bytes();
}

QByteArray StoredBytes(const TmxStoredItem* item)
{
    return StoredValue(item).mid(4);
}

void ReadValue(TmxStoredItem* item, const QByteArray& value)
{
    TMemoryStream stream;
    stream.WriteBuffer(value);
    // Writing leaves the position behind the value, so it is set back to where the count begins.
    stream.SetPosition(0);
    item->ReadData(stream);
}

class MxStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCollectionClasses();
        RegisterStorageClasses();
    }

    // Returns an item that the collection owns; the pointer is good until the item is deleted or
    // the collection cleared.
    TmxStoredItem* AddFile(const QString& name, const QByteArray& content,
                           TCompressionLevel level = clDefault)
    {
        TmxStoredItem* item = Storage->StoredItems()->Add();
        item->SetName(name);
        // Set before the content is loaded, so the content is encoded once, at this level, and not
        // encoded again by a later change.
        item->SetCompression(level);
        TMemoryStream source;
        source.WriteBuffer(content);
        item->LoadFromStream(&source);
        // Outside this bracket SetFileName is ignored without an error.
        Storage->BeginLoading();
        item->SetFileName(name);
        Storage->Loaded();
        return item;
    }

    // An item as the form resource gives it: properties and the "StoredItem" value.
    TmxStoredItem* AddFromForm(const QString& name, int fileSize, const QByteArray& stored,
                               TCompressionLevel level = clDefault)
    {
        Storage->BeginLoading();
        TmxStoredItem* item = Storage->StoredItems()->Add();
        item->SetName(name);
        item->SetFileName(name);
        item->SetFileSize(fileSize);
        // While the storage is loading this only records the level; the stored bytes must already
        // be in that form, as no encoding follows.
        item->SetCompression(level);
        ReadValue(item, Le32(qint32(stored.size())) + stored);
        Storage->Loaded();
        return item;
    }

    // A new storage for each test, without an owner, so the pointer alone frees it and its items.
    std::unique_ptr<TmxStorage> Storage = std::make_unique<TmxStorage>(nullptr);
};

// --- encoding -----------------------------------------------------------------------------

TEST_F(MxStorageTest, EveryLevelKeepsTheFileAndStoresItAsTheFormatSays)
{
    struct Case {
        TCompressionLevel Level;
        bool Raw;
        int ZLibLevel;
        char SecondHeaderByte;
    };
    // The second byte of a zlib header reflects the level: 01h for the fastest, 9Ch for the
    // default and DAh for the best.
    const Case cases[] = {
        {clNone, true, 0, 0},
        {clFastest, false, 1, '\x01'},
        {clDefault, false, Z_DEFAULT_COMPRESSION, '\x9C'},
        {clMax, false, 9, '\xDA'},
    };
    // One byte is a file that grows when compressed; 70000 bytes go beyond deflate's 32 KB window.
    for (const int size : {1, 256, 70000}) {
        const QByteArray file = SampleFile(size);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "level " << c.Level << ", size " << size);
            // Clearing also frees the name f, which the next AddFile would otherwise be refused as
            // a duplicate.
            Storage->StoredItems()->Clear();
            TmxStoredItem* item = AddFile("f", file, c.Level);
            EXPECT_EQ(item->FileSize(), size);
            EXPECT_EQ(Content(item), file);
            const QByteArray stored = StoredBytes(item);
            EXPECT_EQ(item->Size(), stored.size());
            if (c.Raw) {
                EXPECT_EQ(stored, file);
            } else {
                ASSERT_GE(stored.size(), 2);
                EXPECT_EQ(stored[0], '\x78');
                EXPECT_EQ(stored[1], c.SecondHeaderByte);
                EXPECT_EQ(ZlibInflate(stored), Le32(size) + file);
                // Equal to the byte and not merely decodable, so the level in use has to be the
                // expected one.
                EXPECT_EQ(stored, ZlibCompress(Le32(size) + file, c.ZLibLevel));
            }
        }
    }
}

TEST_F(MxStorageTest, StoredItemValueIsCountThenStoredBytes)
{
    // The size of the main window's "Bootloader.hex".
    const QByteArray file = SampleFile(1110);
    TmxStoredItem* item = AddFile("Bootloader.hex", file);
    const QByteArray value = StoredValue(item);
    const qint32 count = qFromLittleEndian<qint32>(value.constData());
    EXPECT_EQ(count, item->Size());
    // The count covers the stored bytes and not its own four bytes.
    EXPECT_EQ(value.size(), count + 4);
    EXPECT_TRUE(value.mid(4).startsWith("\x78\x9C"));
    const QByteArray inflated = ZlibInflate(value.mid(4));
    EXPECT_EQ(inflated.size(), 1114);
    EXPECT_EQ(inflated, Le32(1110) + file);
}

TEST_F(MxStorageTest, ItemsWrittenByAToolLoadWithoutDecodingAndGiveBackTheirFile)
{
    const QByteArray file = SampleFile(5000);
    const QByteArray stored = ZlibCompress(Le32(5000) + file, Z_DEFAULT_COMPRESSION);
    TmxStoredItem* item = AddFromForm("a.bin", 5000, stored);
    EXPECT_EQ(item->FileSize(), 5000);
    EXPECT_EQ(StoredBytes(item), stored);
    EXPECT_EQ(Content(item), file);

    // The form gives the bytes as they are: damaged ones load and fail only when decoded.
    TmxStoredItem* damaged = AddFromForm("bad.bin", 10, "not a zlib stream");
    EXPECT_EQ(StoredBytes(damaged), QByteArray("not a zlib stream"));

    // A raw item written by a tool is its file.
    TmxStoredItem* raw = AddFromForm("raw.bin", 3, "abc", clNone);
    EXPECT_EQ(Content(raw), QByteArray("abc"));
}

TEST_F(MxStorageTest, EmptyItemsWriteNothing)
{
    TmxStoredItem* empty = Storage->StoredItems()->Add();
    EXPECT_FALSE(empty->HasData());
    EXPECT_EQ(Content(empty), QByteArray());

    // A compressed item whose size field is 0.
    TmxStoredItem* zero = AddFromForm("zero", 0, ZlibCompress(Le32(0), Z_DEFAULT_COMPRESSION));
    // HasData speaks of the stored bytes: the stream around a size of 0 is not empty, though the
    // file it stands for is.
    EXPECT_TRUE(zero->HasData());
    EXPECT_EQ(Content(zero), QByteArray());

    TmxStoredItem* item = AddFile("x", "data");
    EXPECT_TRUE(item->HasData());
    int events = 0;
    item->OnBeforeLoad = [&](TObject*, TStream*) { ++events; };
    item->OnAfterLoad = [&](TObject*) { ++events; };
    // Loading an empty stream drops the four bytes held before and raises neither event.
    TMemoryStream nothing;
    item->LoadFromStream(&nothing);
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(item->HasData());
    EXPECT_EQ(item->Size(), 0);
    EXPECT_EQ(item->FileSize(), 0);
    EXPECT_EQ(Content(item), QByteArray());

    AddFile("y", "data")->LoadFromStream(nullptr);
    EXPECT_FALSE(Storage->ItemByName("y")->HasData());
    // Nothing to check but the return: a null target has to be accepted without a crash.
    item->SaveToStream(nullptr);
}

TEST_F(MxStorageTest, LoadAndSaveRaiseTheirEventsAroundTheTransfer)
{
    TmxStoredItem* item = Storage->StoredItems()->Add();
    QStringList calls;
    TMemoryStream source;
    source.WriteBuffer(QByteArray("content"));
    item->OnBeforeLoad = [&](TObject* sender, TStream* stream) {
        calls << "before load";
        EXPECT_EQ(sender, item);
        EXPECT_EQ(stream, &source);
        // The write above left the source at its end, so the item rewinds it before the event.
        EXPECT_EQ(stream->Position(), 0);
    };
    // FileSize is read inside the handler to show that the item is already updated when the event
    // is raised.
    item->OnAfterLoad = [&](TObject*) { calls << QStringLiteral("after load %1").arg(item->FileSize()); };
    item->LoadFromStream(&source);

    TMemoryStream target;
    item->OnBeforeSave = [&](TObject*, TStream* stream) {
        calls << QStringLiteral("before save %1").arg(stream->Size());
        EXPECT_EQ(stream, &target);
    };
    item->OnAfterSave = [&](TObject*) { calls << QStringLiteral("after save %1").arg(target.Size()); };
    item->SaveToStream(&target);
    EXPECT_EQ(calls, QStringList({"before load", "after load 7", "before save 0", "after save 7"}));
}

TEST_F(MxStorageTest, AsStreamInflatesOnceAndHandsOutTheItemsOwnStream)
{
    const QByteArray file = SampleFile(7398);
    TmxStoredItem* item = AddFile("08_WIRELOOK.bin", file);
    int inflations = 0;
    // Decoding for AsStream runs through the saving path, so the before-save event can count it.
    item->OnBeforeSave = [&](TObject*, TStream*) { ++inflations; };

    TMemoryStream* stream = item->AsStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Size(), 7398);
    EXPECT_EQ(stream->Position(), 0);
    EXPECT_EQ(stream->Bytes(), file);
    // After the first call the item holds the file raw. That is why the later call needs no
    // inflating and the ratio becomes 100.00%.
    EXPECT_EQ(item->Compression(), clNone);
    EXPECT_EQ(inflations, 1);

    stream->SetPosition(100);
    // The same pointer comes back, rewound to 0. It belongs to the item, so its callers share one
    // position.
    EXPECT_EQ(item->AsStream(), stream);
    EXPECT_EQ(stream->Position(), 0);
    EXPECT_EQ(inflations, 1);
    EXPECT_EQ(item->Size(), 7398);
    EXPECT_EQ(item->FileSize(), 7398);
    EXPECT_EQ(item->Ratio(), "100.00%");
}

TEST_F(MxStorageTest, CompressionChangeReencodesExceptWhileLoading)
{
    const QByteArray file = SampleFile(3000);
    TmxStoredItem* item = AddFile("f", file);
    item->SetCompression(clMax);
    EXPECT_EQ(StoredBytes(item), ZlibCompress(Le32(3000) + file, 9));
    item->SetCompression(clNone);
    EXPECT_EQ(StoredBytes(item), file);
    EXPECT_EQ(item->FileSize(), 3000);

    // During loading only the property changes and the raw bytes stay, because the bytes that
    // belong to a level arrive separately in the form's value.
    Storage->BeginLoading();
    item->SetCompression(clFastest);
    EXPECT_EQ(item->Compression(), clFastest);
    EXPECT_EQ(StoredBytes(item), file);
    Storage->Loaded();
}

TEST_F(MxStorageTest, DamagedItemsRaiseAndChangeNothing)
{
    struct Case {
        const char* Name;
        QByteArray Stored;
        bool ZLibError; // else a short read
    };
    const QByteArray file = SampleFile(2000);
    const QByteArray good = ZlibCompress(Le32(2000) + file, Z_DEFAULT_COMPRESSION);
    // The first two hold bytes that are no valid zlib data. The others inflate without an error
    // but run out early: half a stream, 2000 bytes where 5000 are announced, or two bytes where
    // the size needs four. A negative size counts as a short read too.
    const Case cases[] = {
        {"not zlib", "not a zlib stream at all", true},
        {"corrupt body", good.left(2) + QByteArray(40, '\x55'), true},
        {"cut short", good.left(good.size() / 2), false},
        {"size beyond content", ZlibCompress(Le32(5000) + file, Z_DEFAULT_COMPRESSION), false},
        {"negative size", ZlibCompress(Le32(-1) + file, Z_DEFAULT_COMPRESSION), false},
        {"no size", ZlibCompress("ab", Z_DEFAULT_COMPRESSION), false},
    };
    QTemporaryDir folder;
    const QString target = folder.filePath("existing.bin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Storage->StoredItems()->Clear();
        // The FileSize of 2000 is right, yet the case announcing 5000 fails: the size inside the
        // stream decides.
        TmxStoredItem* item = AddFromForm("bad", 2000, c.Stored);
        TMemoryStream out;
        if (c.ZLibError)
            EXPECT_THROW(item->SaveToStream(&out), EZDecompressionError);
        else
            EXPECT_THROW(item->SaveToStream(&out), EReadError);
        // Nothing may reach the target before the whole file has been decoded.
        EXPECT_EQ(out.Size(), 0);

        EXPECT_ANY_THROW(item->SetCompression(clNone));
        EXPECT_EQ(item->Compression(), clDefault);
        EXPECT_EQ(StoredBytes(item), c.Stored);

        {
            // The block closes the file before SaveToFile works on the same path.
            QFile existing(target);
            ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
            existing.write("old");
        }
        EXPECT_ANY_THROW(item->SaveToFile(target));
        QFile written(target);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // Opening the target for writing would already have emptied it, so decoding has to succeed
        // first.
        EXPECT_EQ(written.readAll(), QByteArray("old"));
    }
}

TEST_F(MxStorageTest, FormValueWithBadCountLeavesTheItemEmpty)
{
    // A negative count, a count of 10 with three bytes behind it, and a value too short for the
    // count itself.
    const QByteArray values[] = {Le32(-5) + "abc", Le32(10) + "abc", QByteArray("ab")};
    for (const QByteArray& value : values) {
        TmxStoredItem* item = AddFile("f", "content");
        EXPECT_THROW(ReadValue(item, value), EReadError);
        // The old content is gone too: a failed read leaves the item empty and does not bring the
        // former bytes back.
        EXPECT_FALSE(item->HasData());
        Storage->StoredItems()->Clear();
    }
}

// --- files --------------------------------------------------------------------------------

TEST_F(MxStorageTest, FilesRoundTripAndLoadFromFileTakesTheNamePart)
{
    QTemporaryDir folder;
    const QByteArray file = SampleFile(4321);
    const QString source = folder.filePath("source.hex");
    {
        QFile out(source);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file);
    }
    TmxStoredItem* item = Storage->StoredItems()->Add();
    item->LoadFromFile(source);
    // Loading from a file sets the name outside the loading bracket, where SetFileName would be
    // ignored.
    EXPECT_EQ(item->FileName(), "source.hex");
    EXPECT_EQ(item->FileSize(), 4321);

    const QString copy = folder.filePath("copy.hex");
    item->SaveToFile(copy);
    QFile in(copy);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), file);

    EXPECT_THROW(item->LoadFromFile(folder.filePath("missing.hex")), EFOpenError);
    const QString unreachable = folder.filePath("no/such/folder/x.hex");
    try {
        item->SaveToFile(unreachable);
        ADD_FAILURE() << "no error";
    } catch (const EFCreateError& error) {
        // Only the start of the message is compared; the reason that follows it is left open.
        EXPECT_TRUE(error.Message().startsWith("Cannot create file \"" + unreachable + "\". "));
    }
    EXPECT_EQ(item->FileName(), "source.hex");
}

TEST_F(MxStorageTest, FileNameAndFileSizeAreWrittenOnlyWhileTheStorageLoads)
{
    TmxStoredItem* item = AddFile("f", "12345");
    item->SetFileName("other.bin");
    item->SetFileSize(99);
    EXPECT_EQ(item->FileName(), "f");
    EXPECT_EQ(item->FileSize(), 5);

    Storage->BeginLoading();
    item->SetFileName("other.bin");
    item->SetFileSize(99);
    Storage->Loaded();
    EXPECT_EQ(item->FileName(), "other.bin");
    // The value is taken as given: 99 stays although the content is five bytes long.
    EXPECT_EQ(item->FileSize(), 99);

    // An item without a collection has no storage that could be loading, so the write is ignored.
    TmxStoredItem loose(nullptr);
    loose.SetFileName("x");
    EXPECT_EQ(loose.FileName(), "");
}

// --- names and look-ups -------------------------------------------------------------------

TEST_F(MxStorageTest, NewItemsTakeTheSmallestFreeDefaultName)
{
    TmxStoredItems* items = Storage->StoredItems();
    EXPECT_EQ(items->Add()->Name(), "mxStoredItem1");
    EXPECT_EQ(items->Add()->Name(), "mxStoredItem2");
    items->Delete(0);
    EXPECT_EQ(items->Add()->Name(), "mxStoredItem1");
    EXPECT_EQ(items->Count(), 2);

    // A name taken in other letter case is taken.
    items->Items(0)->SetName("MXSTOREDITEM3");
    TmxStoredItem* fresh = items->Add();
    EXPECT_EQ(fresh->Name(), "mxStoredItem2");
    EXPECT_EQ(items->Add()->Name(), "mxStoredItem4");

    EXPECT_EQ(fresh->Compression(), clDefault);
    EXPECT_EQ(fresh->FileName(), "");
    EXPECT_EQ(fresh->Tag(), 0);
    EXPECT_EQ(fresh->DisplayName(), "mxStoredItem2");
}

TEST_F(MxStorageTest, RenamingChecksOtherItemsIgnoringCase)
{
    TmxStoredItem* first = AddFile("Bootloader.hex", "a");
    TmxStoredItem* second = AddFile("avrdude.zip", "b");
    struct Case {
        QString NewName;
        bool Duplicate;
        QString Result;
    };
    // The order matters, as the rows share one item: only the last one renames it, so the earlier
    // rows can expect avrdude.zip.
    const Case cases[] = {
        {"BOOTLOADER.HEX", true, "avrdude.zip"},
        {"Bootloader.hex", true, "avrdude.zip"},
        {"AVRDUDE.ZIP", false, "avrdude.zip"}, // its own name: even the letter case stays
        {"tool.zip", false, "tool.zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.NewName.toStdString());
        if (c.Duplicate) {
            try {
                second->SetName(c.NewName);
                ADD_FAILURE() << "no error";
            } catch (const EmxStorageError& error) {
                EXPECT_EQ(error.Message(), "Duplicated stored item name");
            }
        } else {
            second->SetName(c.NewName);
        }
        EXPECT_EQ(second->Name(), c.Result);
    }
    EXPECT_EQ(first->Name(), "Bootloader.hex");

    // Letters beyond ASCII compare without case too.
    first->SetName(QStringLiteral("Über"));
    EXPECT_THROW(second->SetName(QStringLiteral("üBER")), EmxStorageError);
}

TEST_F(MxStorageTest, LookUpsByNameFileNameAndIndex)
{
    AddFile("08_WIRELOOK.bin", "a");
    AddFile("avrdude.zip", "b");
    TmxStoredItem* boot = AddFile("Bootloader.hex", "c");
    // The name and the file name are made to differ, so each look-up can be seen to use its own.
    Storage->BeginLoading();
    boot->SetFileName("boot.hex");
    Storage->Loaded();

    EXPECT_EQ(Storage->ItemByName("bootloader.HEX"), boot);
    EXPECT_EQ(Storage->ItemByName("boot.hex"), nullptr);
    EXPECT_EQ(Storage->ItemByFileName("BOOT.hex"), boot);
    EXPECT_EQ(Storage->ItemByFileName("Bootloader.hex"), nullptr);
    EXPECT_EQ(Storage->ItemByName("missing"), nullptr);

    EXPECT_EQ(Storage->GetItem(2), boot);
    EXPECT_EQ(Storage->ItemByIndex(0)->Name(), "08_WIRELOOK.bin");
    // An index past the end gives null, while a negative one raises.
    EXPECT_EQ(Storage->GetItem(3), nullptr);
    EXPECT_EQ(Storage->GetItem(100), nullptr);
    try {
        Storage->GetItem(-1);
        ADD_FAILURE() << "no error";
    } catch (const EListError& error) {
        EXPECT_EQ(error.Message(), "List index out of bounds (-1)");
    }
}

// --- properties ---------------------------------------------------------------------------

TEST_F(MxStorageTest, StorageTotalsRatioAndVersion)
{
    EXPECT_EQ(Storage->OriginalSize(), 0);
    EXPECT_EQ(Storage->Size(), 0);
    // With no items there is no size to divide by, so the text is fixed and has no decimals.
    EXPECT_EQ(Storage->Ratio(), "100%");
    EXPECT_EQ(Storage->Version(), "1.21");

    TmxStoredItem* a = AddFile("a", SampleFile(10000));
    TmxStoredItem* b = AddFile("b", SampleFile(3000), clNone);
    EXPECT_EQ(Storage->OriginalSize(), 13000);
    EXPECT_EQ(Storage->Size(), a->Size() + 3000);
    EXPECT_EQ(b->Ratio(), "100.00%");
    const double ratio = double(Storage->Size()) / 13000.0 * 100.0;
    EXPECT_EQ(Storage->Ratio(), QString::asprintf("%.2f%%", ratio));
    EXPECT_EQ(a->Ratio(), QString::asprintf("%.2f%%", double(a->Size()) / 10000.0 * 100.0));

    const QChar separator = FormatSettings.DecimalSeparator;
    // The format settings are global, so the old separator is put back below; the check between
    // uses EXPECT, which lets the code reach that line even when it fails.
    FormatSettings.DecimalSeparator = u',';
    EXPECT_EQ(Storage->Ratio(), QString::asprintf("%.2f%%", ratio).replace('.', ','));
    FormatSettings.DecimalSeparator = separator;

    // The read-only values take writes from a form and drop them.
    SetPropValue(Storage.get(), "OriginalSize", 5);
    SetPropValue(Storage.get(), "Size", 5);
    SetPropValue(Storage.get(), "Ratio", "1%");
    SetPropValue(Storage.get(), "Version", "9.9");
    EXPECT_EQ(Storage->OriginalSize(), 13000);
    EXPECT_EQ(Storage->Size(), a->Size() + 3000);
    EXPECT_EQ(Storage->Ratio(), QString::asprintf("%.2f%%", ratio));
    EXPECT_EQ(Storage->Version(), "1.21");
}

TEST_F(MxStorageTest, PublishedPropertiesInDeclarationOrder)
{
    auto names = [](const QString& className) {
        QStringList list;
        for (const TPropInfo* property : GetPropList(className))
            list << property->Name;
        return list;
    };
    EXPECT_EQ(names("TmxStorage"), QStringList({"Name", "Tag", "OriginalSize", "Ratio", "Size", "StoredItems",
                                                "Version", "OnExtractError", "OnBeforeExtract", "OnAfterExtract"}));
    EXPECT_EQ(names("TmxStoredItem"),
              QStringList({"OnCreate", "OnDestroy", "OnBeforeLoad", "OnBeforeSave", "OnAfterLoad", "OnAfterSave",
                           "Compression", "Tag", "Name", "FileName", "FileSize", "Size", "Ratio"}));

    const TPropInfo* compression = GetPropInfo("TmxStoredItem", "Compression");
    ASSERT_NE(compression, nullptr);
    EXPECT_EQ(compression->EnumNames, QStringList({"clNone", "clFastest", "clDefault", "clMax"}));
    EXPECT_EQ(compression->Default, QVariant(int(clDefault)));
    EXPECT_TRUE(GetPropInfo("TmxStoredItem", "Size")->IsReadOnly());
    EXPECT_TRUE(GetPropInfo("TmxStoredItem", "Ratio")->IsReadOnly());
    EXPECT_EQ(GetPropInfo("TmxStoredItem", "FileName")->TypeName, "TFileName");
    EXPECT_EQ(GetPropInfo("TmxStorage", "StoredItems")->TypeName, "TmxStoredItems");
    EXPECT_EQ(FindClassInfo("TmxStoredItems")->Container, TContainerShape::Collection);
}

TEST_F(MxStorageTest, ItemPropertiesThroughTheRegistry)
{
    std::unique_ptr<TObject> created(CreateObject("TmxStorage"));
    // This is a second view of the same object; created stays the owner.
    auto* storage = dynamic_cast<TmxStorage*>(created.get());
    ASSERT_NE(storage, nullptr);
    const TClassInfo* items = FindClassInfo("TmxStoredItems");
    auto* item = dynamic_cast<TmxStoredItem*>(items->NewItem(storage->StoredItems()));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Name(), "mxStoredItem1");

    // Needed for FileName and FileSize to be taken, and it keeps the Compression write from
    // encoding anything.
    storage->BeginLoading();
    SetPropValue(item, "Name", "x.bin");
    SetPropValue(item, "FileName", "x.bin");
    SetPropValue(item, "FileSize", 3);
    SetPropValue(item, "Tag", 7);
    SetPropValue(item, "Compression", "clNone");
    storage->Loaded();
    ReadValue(item, Le32(3) + "xyz");

    EXPECT_EQ(GetPropValue(item, "Name"), "x.bin");
    EXPECT_EQ(GetPropValue(item, "FileName"), "x.bin");
    EXPECT_EQ(GetPropValue(item, "FileSize"), 3);
    EXPECT_EQ(GetPropValue(item, "Tag"), 7);
    EXPECT_EQ(GetEnumProp(item, "Compression"), "clNone");
    EXPECT_EQ(GetPropValue(item, "Size"), 3);
    EXPECT_EQ(GetPropValue(item, "Ratio"), "100.00%");
    EXPECT_EQ(Content(item), QByteArray("xyz"));
    // Unlike the storage's Size, which swallows a write, the item's Size refuses it.
    EXPECT_THROW(SetPropValue(item, "Size", 1), EPropertyError);

    // Through the registry a compression change re-encodes as the setter does.
    SetPropValue(item, "Compression", "clMax");
    EXPECT_EQ(StoredBytes(item), ZlibCompress(Le32(3) + "xyz", 9));
    EXPECT_EQ(GetPropValue(storage, "StoredItems").value<TObject*>(), storage->StoredItems());
}

TEST_F(MxStorageTest, ItemEventsAreRegisteredWithTheirMembers)
{
    TmxStoredItem* item = AddFile("f", "x");
    const TPropInfo* onAfterSave = GetPropInfo(item, "OnAfterSave");
    ASSERT_NE(onAfterSave, nullptr);
    EXPECT_FALSE(IsEventAssigned(item, *onAfterSave));
    // Assigned directly on the member; the registry has to report the change without being told of
    // it.
    item->OnAfterSave = [](TObject*) {};
    EXPECT_TRUE(IsEventAssigned(item, *onAfterSave));
    ClearEventHandler(item, *onAfterSave);
    EXPECT_FALSE(item->OnAfterSave);
    EXPECT_TRUE(GetPropInfo(Storage.get(), "OnBeforeExtract")->EventAssign);
}

TEST_F(MxStorageTest, DestroyingAnItemRaisesOnDestroy)
{
    TmxStoredItem* item = AddFile("f", "x");
    QString destroyed;
    // The handler still reads the item's name, so the event has to be raised before the item's
    // fields are destroyed. The variable it captures outlives the Delete call.
    item->OnDestroy = [&](TObject* sender) { destroyed = static_cast<TmxStoredItem*>(sender)->Name(); };
    Storage->StoredItems()->Delete(0);
    EXPECT_EQ(destroyed, "f");
}

// --- copying ------------------------------------------------------------------------------

TEST_F(MxStorageTest, AssigningAnItemCopiesTagAndReadableBytesButNotTheNames)
{
    const QByteArray file = SampleFile(2500);
    TmxStoredItem* source = AddFile("source.bin", file);
    source->SetTag(42);
    // The source turns from compressed to raw, while the target was filled at clMax; the copy has
    // to bring bytes and form together, or the content would not decode.
    source->AsStream(); // now held raw
    TmxStoredItem* target = AddFile("target.bin", "old content", clMax);

    // Copies into the item at index 1 and does not replace it, so target stays valid.
    Storage->StoredItems()->SetItems(1, source);
    EXPECT_EQ(target->Tag(), 42);
    EXPECT_EQ(target->Name(), "target.bin");
    EXPECT_EQ(target->FileName(), "target.bin");
    EXPECT_EQ(StoredBytes(target), StoredBytes(source));
    EXPECT_EQ(Content(target), file);
    EXPECT_EQ(target->FileSize(), 2500);

    TmxStorage other(nullptr);
    EXPECT_THROW(other.Assign(source), EConvertError);

    // The collection as a whole.
    other.SetStoredItems(Storage->StoredItems());
    ASSERT_EQ(other.StoredItems()->Count(), 2);
    // Assigning the collection makes new items, and as names are not copied they carry default
    // ones.
    EXPECT_EQ(other.StoredItems()->Items(0)->Name(), "mxStoredItem1");
    EXPECT_EQ(Content(other.StoredItems()->Items(0)), file);
}

// --- extraction ---------------------------------------------------------------------------

class MxStorageExtractTest : public MxStorageTest {
protected:
    static QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        // The marker keeps a missing file apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QTemporaryDir Folder;
};

TEST_F(MxStorageExtractTest, WritesEveryItemIntoAFolderItMakes)
{
    AddFile("a.bin", "first");
    AddFile("b.hex", SampleFile(900));
    QStringList after;
    Storage->OnAfterExtract = [&](TObject*, const QString& path, const QString& fileName) {
        after << path + "|" + fileName;
    };
    // Neither x nor y exists yet, so both levels have to be made.
    const QString target = Folder.filePath("x/y");
    EXPECT_TRUE(Storage->ExtractTo(target));
    EXPECT_EQ(ReadFile(target + "/a.bin"), QByteArray("first"));
    EXPECT_EQ(ReadFile(target + "/b.hex"), SampleFile(900));
    // The event gets the folder with a slash added at the end, and comes once per item in list
    // order.
    EXPECT_EQ(after, QStringList({target + "/|a.bin", target + "/|b.hex"}));
}

TEST_F(MxStorageExtractTest, HandlerMaySkipOrRedirectItems)
{
    AddFile("a.bin", "first");
    AddFile("b.bin", "second");
    AddFile("c.bin", "third");
    const QString other = Folder.filePath("other");
    ASSERT_TRUE(QDir().mkpath(other));
    // Path, name and flag are references: what the handler writes decides where the item goes and
    // whether it goes at all.
    Storage->OnBeforeExtract = [&](TObject*, QString& path, QString& fileName, bool& canExtract) {
        if (fileName == "a.bin")
            canExtract = false;
        if (fileName == "c.bin") {
            path = other + "/";
            fileName = "renamed.bin";
        }
    };
    int errors = 0;
    Storage->OnExtractError = [&](TObject*, const QString&, const QString&) { ++errors; };
    const QString target = Folder.filePath("out");
    // A skipped item is no failure, so the result is true and the error event stays silent.
    EXPECT_TRUE(Storage->ExtractTo(target));
    EXPECT_EQ(errors, 0);
    EXPECT_FALSE(QFile::exists(target + "/a.bin"));
    EXPECT_EQ(ReadFile(target + "/b.bin"), QByteArray("second"));
    EXPECT_EQ(ReadFile(other + "/renamed.bin"), QByteArray("third"));
}

TEST_F(MxStorageExtractTest, FailuresAreReportedPerItemAndTheRestStillGoes)
{
    AddFile("a.bin", "first");
    AddFromForm("broken.bin", 100, "not zlib");
    AddFile("c.bin", "third");
    QStringList errors;
    Storage->OnExtractError = [&](TObject*, const QString& path, const QString& fileName) {
        errors << path + "|" + fileName;
    };
    const QString target = Folder.filePath("out");
    EXPECT_FALSE(Storage->ExtractTo(target));
    // The error event gets the folder as the caller gave it, without the slash that the
    // after-extract event sees.
    EXPECT_EQ(errors, QStringList({target + "|broken.bin"}));
    EXPECT_EQ(ReadFile(target + "/a.bin"), QByteArray("first"));
    // A failed item leaves no empty or partial file behind.
    EXPECT_FALSE(QFile::exists(target + "/broken.bin"));
    EXPECT_EQ(ReadFile(target + "/c.bin"), QByteArray("third"));
}

TEST_F(MxStorageExtractTest, AFolderThatCannotBeMadeIsAFailureNotASuccess)
{
    AddFile("a.bin", "first");
    // A plain file stands where a folder is needed, so the path below it cannot be made.
    const QString blocker = Folder.filePath("file");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // An empty path must fail the same way, with one error for the item, and not fall back to the
    // current folder.
    for (const QString& path : {blocker + "/sub", QString()}) {
        SCOPED_TRACE(path.toStdString());
        QStringList errors;
        Storage->OnExtractError = [&](TObject*, const QString& errorPath, const QString& fileName) {
            errors << errorPath + "|" + fileName;
        };
        EXPECT_FALSE(Storage->ExtractTo(path));
        EXPECT_EQ(errors, QStringList({path + "|a.bin"}));
    }
}

} // namespace
