// The main window's stored files packed into the program: all nine load into a storage
// component as its form would give them, and the placeholders are harmless stand-ins (a
// version tag no board is older than, well-formed Intel HEX, an empty ZIP archive).
#include "platform/rtl/Classes.h"
#include "programmers/StoredItems.h"
#include "programmers/mxStorage.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ZLib;

namespace {

// The stored files of the main window, in its order.
const QStringList ExpectedNames = {
    "08_WIRELOOK.bin",       "avrdude.zip",         "Bootloader.hex",
    "08_WIRELOOK_m32.bin",   "08_WIRELOOK_m644p.bin", "08_WIRELOOK_m1284p.bin",
    "Bootloader_m32.hex",    "Bootloader_m644p.hex",  "Bootloader_m1284p.hex",
};

QByteArray Packed(const QString& name)
{
    TResourceStream stream(name);
    return stream.Bytes();
}

QByteArray Content(TmxStoredItem* item)
{
    TMemoryStream stream;
    item->SaveToStream(&stream);
    return stream.Bytes();
}

// The firmware version the main window reads from an image: the two characters after the
// first "0x55AA55" as hexadecimal; 0 without the tag, -1 when they are not hexadecimal.
int ImageVersion(const QByteArray& image)
{
    const qsizetype tag = image.indexOf("0x55AA55");
    if (tag < 0)
        return 0;
    bool ok = false;
    const int version = image.mid(tag + 8, 2).toInt(&ok, 16);
    return ok && image.mid(tag + 8, 2).size() == 2 ? version : -1;
}

bool IsPlaceholder(const QByteArray& image)
{
    return image.contains("WIRELOOK firmware placeholder") || image.contains("WIRELOOK bootloader placeholder");
}

struct HexSummary {
    bool Valid = false;
    QString Error;
    qint64 FirstDataAddress = -1;
    QByteArray Data; // the data records' bytes in file order
};

// A strict Intel HEX reading: every line a record with a right count and checksum, known
// types only, exactly one end-of-file record and nothing after it.
HexSummary ReadIntelHex(const QByteArray& text)
{
    HexSummary summary;
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    qint64 base = 0;
    bool ended = false;
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (ended) {
            summary.Error = "record after the end-of-file record";
            return summary;
        }
        if (!line.startsWith(':') || line.size() < 11 || line.size() % 2 == 0) {
            summary.Error = "not a record: " + QString::fromLatin1(line);
            return summary;
        }
        const QByteArray bytes = QByteArray::fromHex(line.mid(1));
        if (bytes.toHex().toUpper() != line.mid(1).toUpper() || bytes.size() != 5 + quint8(bytes[0])) {
            summary.Error = "bad length: " + QString::fromLatin1(line);
            return summary;
        }
        quint8 sum = 0;
        for (const char byte : bytes)
            sum += quint8(byte);
        if (sum != 0) {
            summary.Error = "bad checksum: " + QString::fromLatin1(line);
            return summary;
        }
        const int count = quint8(bytes[0]);
        const int address = (quint8(bytes[1]) << 8) | quint8(bytes[2]);
        const QByteArray data = bytes.mid(4, count);
        switch (quint8(bytes[3])) {
        case 0x00:
            if (summary.FirstDataAddress < 0)
                summary.FirstDataAddress = base + address;
            summary.Data += data;
            break;
        case 0x01:
            ended = true;
            break;
        case 0x02:
            base = qint64((quint8(data[0]) << 8) | quint8(data[1])) << 4;
            break;
        case 0x04:
            base = qint64((quint8(data[0]) << 8) | quint8(data[1])) << 16;
            break;
        case 0x03:
        case 0x05:
            break;
        default:
            summary.Error = "unknown record type: " + QString::fromLatin1(line);
            return summary;
        }
    }
    if (!ended) {
        summary.Error = "no end-of-file record";
        return summary;
    }
    summary.Valid = true;
    return summary;
}

TEST(StoredItemsTest, NineItemsLoadAsTheFormGivesThem)
{
    EXPECT_EQ(StoredItemNames(), ExpectedNames);
    TmxStorage storage(nullptr);
    storage.StoredItems()->Add()->SetName("left over");
    LoadStoredItems(&storage);
    EXPECT_FALSE(storage.IsLoading());
    ASSERT_EQ(storage.StoredItems()->Count(), ExpectedNames.size());
    for (int i = 0; i < ExpectedNames.size(); ++i) {
        const QString& name = ExpectedNames[i];
        SCOPED_TRACE(name.toStdString());
        TmxStoredItem* item = storage.StoredItems()->Items(i);
        const QByteArray packed = Packed(name);
        EXPECT_EQ(item->Name(), name);
        EXPECT_EQ(item->FileName(), name);
        EXPECT_EQ(item->Tag(), 0);
        EXPECT_EQ(item->Compression(), clDefault);
        EXPECT_EQ(item->FileSize(), packed.size());
        TMemoryStream value;
        item->WriteData(value);
        EXPECT_TRUE(value.Bytes().mid(4).startsWith("\x78\x9C"));
        EXPECT_EQ(Content(item), packed);
        EXPECT_EQ(storage.ItemByName(name.toUpper()), item);
    }
}

TEST(StoredItemsTest, AStorageBeingLoadedStaysLoading)
{
    TmxStorage storage(nullptr);
    storage.BeginLoading();
    LoadStoredItems(&storage);
    EXPECT_TRUE(storage.IsLoading());
    EXPECT_EQ(storage.StoredItems()->Count(), ExpectedNames.size());
    storage.Loaded();
}

TEST(StoredItemsTest, PlaceholderFirmwareIsNeverNewerThanABoard)
{
    for (const QString name : {"08_WIRELOOK.bin", "08_WIRELOOK_m32.bin", "08_WIRELOOK_m644p.bin",
                               "08_WIRELOOK_m1284p.bin", "Bootloader.hex", "Bootloader_m32.hex",
                               "Bootloader_m644p.hex", "Bootloader_m1284p.hex"}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray packed = Packed(name);
        const QByteArray image = name.endsWith(".hex") ? ReadIntelHex(packed).Data : packed;
        if (!IsPlaceholder(image))
            continue; // a real image packed in its place
        const qsizetype tag = image.indexOf("0x55AA55");
        ASSERT_GE(tag, 0);
        EXPECT_EQ(image.mid(tag, 10), QByteArray("0x55AA5500"));
        const int stored = ImageVersion(image);
        EXPECT_EQ(stored, 0);
        // An update is offered when the board's version is below the stored one.
        for (int board = 0; board <= 0xFF; ++board)
            EXPECT_FALSE(board < stored) << board;
    }
}

TEST(StoredItemsTest, BootloaderImagesAreIntelHexAtTheirChipsBootAddress)
{
    struct Case {
        const char* Name;
        qint64 BootAddress;
    };
    const Case cases[] = {
        {"Bootloader.hex", 0x7E00},
        {"Bootloader_m32.hex", 0x7E00},
        {"Bootloader_m644p.hex", 0xFE00},
        {"Bootloader_m1284p.hex", 0x1FC00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const HexSummary hex = ReadIntelHex(Packed(c.Name));
        EXPECT_TRUE(hex.Valid) << hex.Error.toStdString();
        EXPECT_EQ(hex.FirstDataAddress, c.BootAddress);
        EXPECT_FALSE(hex.Data.isEmpty());
    }
}

TEST(StoredItemsTest, AvrdudeArchiveIsAZipArchive)
{
    const QByteArray archive = Packed("avrdude.zip");
    const QByteArray endRecord("PK\x05\x06", 4);
    ASSERT_GE(archive.size(), 22);
    const qsizetype end = archive.lastIndexOf(endRecord);
    ASSERT_GE(end, 0);
    // The record's comment length accounts for every byte after it.
    const int commentLength = quint8(archive[end + 20]) | (quint8(archive[end + 21]) << 8);
    EXPECT_EQ(end + 22 + commentLength, archive.size());
    if (archive.size() == 22) {
        EXPECT_EQ(archive, endRecord + QByteArray(18, '\0'));
    }
}

} // namespace
