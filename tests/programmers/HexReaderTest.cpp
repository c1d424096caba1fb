// The bootloader component's image readers: Intel HEX records and files, BIN files and
// streams, and the bytes the worker makes of hex text.
#include "platform/rtl/Classes.h"
#include "platform/rtl/CodePage.h"
#include "programmers/QvBootLoad.h"
#include "programmers/UartUploadThreadU.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Follows an image from text to bytes: one Intel HEX record, then a whole text of records, then
// the image the upload worker makes of it, and last the loaders that take it from a stream or
// file. A text that breaks a rule comes out as an empty string rather than as partial data. The
// bootloader component keeps hex text and binary bytes in two fields, and a successful load fills
// one and empties the other, so GetImage's preference for the binary bytes never meets a leftover.
struct RecordCase {
    const char* line;
    // 0 is an accepted record, 1 the end-of-file record, -1 no leading colon, -2 an unknown type,
    // -3 a wrong checksum and -4 a line that is too short or has a character that is not hex.
    int result;
    const char* data;  // the data text appended to the list, "" for none
};

TEST(ParseHexRecordTest, ResultCodesAndDataText)
{
    // The checksum brings the sum of all bytes to 0 modulo 256: 02h + ABh + CDh is 17Ah, whose low
    // byte 7Ah needs 86h.
    const RecordCase cases[] = {
        {"", -4, ""},
        {"02000000abcd86", -1, ""},
        {"?02000000abcd86", -1, ""},
        {":02000000abcd86", 0, "abcd"},
        {":02000000ABCD86", 0, "ABCD"},
        {":00000001FF", 1, ""},
        {":00000001ff", 1, ""},
        {":05000001FA", 1, ""},            // end of file: the checksum sits at 10-11 whatever n says
        {":00000006FA", -2, ""},
        {":02000000abcd00", -3, "abcd"},  // the data text is kept once all bytes parsed
        {":00000001FE", -3, ""},
        {":0200", -4, ""},
        {":02000000ab", -4, ""},           // the second data byte is missing
        {":02000000abcd", -4, "abcd"},     // the checksum is missing; the data text stays
        {":02000000abzz86", -4, ""},
        {":0G000000abcd86", -4, ""},
        {":020000021000EC", 0, ""},        // extended segment address
        {":040000031000FC00ED", 0, ""},    // start segment address
        {":020000040001F9", 0, ""},        // extended linear address
        {":04000005000000CD2A", 0, ""},    // start linear address
    };
    for (const RecordCase& c : cases) {
        QStringList list;
        EXPECT_EQ(ParseHexRecord(QString::fromLatin1(c.line), list), c.result) << c.line;
        EXPECT_EQ(list.join(QString()), QString::fromLatin1(c.data)) << c.line;
    }
}

struct TextCase {
    const char* name;
    const char* text;
    const char* hex;
};

TEST(ParseHexTextTest, AcceptsOnlySoundFilesWithOneEndRecordAndOrderedData)
{
    // Two cases hold record codes that add up to a plausible total: -1 + 0 + 1 + 1 is 1 and -2 + 1
    // + 1 is 0. They must still be refused. As for order, a two-byte record at 0000h must be
    // followed by one at 0002h once the base is added; base 0001h in a type 04 record moves it to
    // 00010002h.
    const TextCase cases[] = {
        {"the smallest file", ":02000000abcd86\n:00000001FF", "abcd"},
        {"CR LF and a final line break", ":02000000abcd86\r\n:00000001FF\r\n", "abcd"},
        {"CR alone", ":02000000abcd86\r:00000001FF\r", "abcd"},
        {"two contiguous records", ":02000000abcd86\n:020002001234B6\n:00000001FF\n", "abcd1234"},
        {"no end-of-file record", ":02000000abcd86\n", ""},
        {"two end-of-file records", ":02000000abcd86\n:00000001FF\n:00000001FF\n", ""},
        {"a line without ':' and two end records (sums to 1)", "junk\n:02000000abcd86\n:00000001FF\n:00000001FF\n", ""},
        {"type 06 and two end records (sums to 0)", ":00000006FA\n:00000001FF\n:00000001FF\n", ""},
        {"a bad checksum", ":02000000abcd00\n:00000001FF\n", ""},
        {"an empty line inside", ":02000000abcd86\n\n:00000001FF\n", ""},
        {"data out of address order", ":020002001234B6\n:02000000abcd86\n:00000001FF\n", ""},
        {"a gap between records", ":02000000abcd86\n:020004001234" "B4\n:00000001FF\n", ""},
        {"a segment base that makes the data contiguous",
         ":02000000abcd86\n:020000020000FC\n:020002001234B6\n:00000001FF\n", "abcd1234"},
        {"a linear base that moves the data away",
         ":02000000abcd86\n:020000040001F9\n:020002001234B6\n:00000001FF\n", ""},
        {"an empty text", "", ""},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(ParseHexText(QString::fromLatin1(c.text)), QString::fromLatin1(c.hex)) << c.name;
}

// The data fields of the data records, read straight from the file's fixed columns.
QString ReferenceDataOf(const QByteArray& file)
{
    QString data;
    for (const QByteArray& raw : file.split('\n')) {
        const QByteArray line = raw.trimmed();
        // Eleven characters are the shortest record: colon, count, address, type and checksum. The
        // type sits at columns 7 and 8, the data from column 9.
        if (line.size() < 11 || line.mid(7, 2) != "00")
            continue;
        const int n = line.mid(1, 2).toInt(nullptr, 16);
        data += QString::fromLatin1(line.mid(9, 2 * n));
    }
    return data;
}

TEST(ParseHexTextTest, TheStoredBootloaderWithSegmentAndStartRecordsGivesItsDataOnly)
{
    TResourceStream stored(QStringLiteral("Bootloader_m1284p.hex"));
    const QByteArray file = stored.Bytes();
    // Without these two records in the stored file the comparison below would not show that they
    // add no data.
    ASSERT_TRUE(file.contains(":020000021000EC"));
    ASSERT_TRUE(file.contains(":040000031000FC00ED"));
    const QString hex = ParseHexText(QString::fromLatin1(file));
    ASSERT_FALSE(hex.isEmpty());
    EXPECT_EQ(hex, ReferenceDataOf(file));
    EXPECT_TRUE(TUploadThread::GetImage({}, AnsiFromString(hex)).contains("0x55AA55"));
}

TEST(GetImageTest, BinFirstElseHexPairsWithALoneLastCharacterKept)
{
    EXPECT_EQ(TUploadThread::GetImage("\x01\x02", "ABCD"), QByteArray("\x01\x02"));
    EXPECT_EQ(TUploadThread::GetImage({}, "abCD"), QByteArray("\xAB\xCD"));
    // The literal is split because \xABC would be read as a single escape. A lone last C stays the
    // character C, 43h.
    EXPECT_EQ(TUploadThread::GetImage({}, "ABC"), QByteArray("\xAB" "C"));
    EXPECT_EQ(TUploadThread::GetImage({}, {}), QByteArray());
    EXPECT_THROW(TUploadThread::GetImage({}, "ABZZ"), std::runtime_error);
    // A number parser that takes a sign would read this as 1; it must be refused as not two hex
    // digits.
    EXPECT_THROW(TUploadThread::GetImage({}, "+1"), std::runtime_error);
}

TEST(ImageLoadersTest, EachLoaderFillsOneFieldAndEmptiesTheOther)
{
    TQvBootload boot(nullptr);
    TStringStream hex(QByteArray(":02000000abcd86\r\n:00000001FF\r\n"));
    // Reading from position 5 would lose the first colon, so the result shows that the loader
    // starts at the beginning.
    hex.SetPosition(5);
    boot.SetWsadBIN("old");
    boot.LoadHEXfromStream(&hex);
    EXPECT_EQ(boot.WsadHEX(), QByteArray("abcd"));
    EXPECT_TRUE(boot.WsadBIN().isEmpty());

    QByteArray all;
    for (int value = 0; value < 256; ++value)
        all += char(value);
    TMemoryStream bin;
    bin.WriteBuffer(all);
    // The stream still stands at its end after the write, and all 256 bytes arrive nevertheless.
    boot.LoadBINfromStream(&bin);
    EXPECT_EQ(boot.WsadBIN(), all);
    EXPECT_TRUE(boot.WsadHEX().isEmpty());

    TStringStream broken(QByteArray(":02000000abcd86\r\n"));
    // The end record is missing, so the hex text is refused, and the 256 bytes loaded before are
    // dropped as well.
    boot.LoadHEXfromStream(&broken);
    EXPECT_TRUE(boot.WsadHEX().isEmpty());
    EXPECT_TRUE(boot.WsadBIN().isEmpty());
}

TEST(ImageLoadersTest, FileLoadersReadFilesAndLeaveEverythingAloneForAMissingOne)
{
    QTemporaryDir folder;
    const QString hexName = folder.filePath(QStringLiteral("image.hex"));
    const QString binName = folder.filePath(QStringLiteral("image.bin"));
    QFile hexFile(hexName);
    ASSERT_TRUE(hexFile.open(QIODevice::WriteOnly));
    hexFile.write(":02000000abcd86\n:00000001FF\n");
    hexFile.close();
    QFile binFile(binName);
    ASSERT_TRUE(binFile.open(QIODevice::WriteOnly));
    // The length is given because the data begins with a zero byte, where a C string would end.
    binFile.write(QByteArray("\x00\xFF\x80", 3));
    binFile.close();

    TQvBootload boot(nullptr);
    EXPECT_TRUE(boot.ReadHexFromFile(hexName));
    EXPECT_EQ(boot.WsadHEX(), QByteArray("abcd"));
    EXPECT_FALSE(boot.ReadBinFromFile(folder.filePath(QStringLiteral("none.bin"))));
    EXPECT_FALSE(boot.ReadHexFromFile(folder.filePath(QStringLiteral("none.hex"))));
    EXPECT_EQ(boot.WsadHEX(), QByteArray("abcd"));
    EXPECT_TRUE(boot.ReadBinFromFile(binName));
    EXPECT_EQ(boot.WsadBIN(), QByteArray("\x00\xFF\x80", 3));
    EXPECT_TRUE(boot.WsadHEX().isEmpty());
}

} // namespace
