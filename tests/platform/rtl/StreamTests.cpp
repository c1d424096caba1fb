// Streams: memory, file, string and resource streams and the transfer rules of TStream.
#include "platform/rtl/Classes.h"

#include "platform/rtl/RtlTestSupport.h"

#include <QLibraryInfo>
#include <QProcess>
#include <QResource>

#include <cerrno>

using rtltest::TempFolderTest;

namespace {

// Drives memory, file, string and resource streams through writes, seeks and reads, then compares
// the resulting bytes, positions and errors. ExceptionMessage turns a thrown Exception into its
// text for checks on wording, while EXPECT_THROW checks the type. Steps within a test build on one
// another: an expectation depends on the position and size the previous call left. The file tests
// run in a temporary folder and close a stream by ending its block before the same path is opened
// or read again.
template <typename Function>
QString ExceptionMessage(Function&& function)
{
    try {
        function();
    } catch (const Exception& error) {
        return error.Message();
    }
    // Reached when nothing was thrown; the text matches none of the expected messages, so a
    // missing exception fails the comparison.
    return QStringLiteral("<no exception>");
}

// Reads exactly Size minus Position bytes, so a ten-byte file at position 2 yields eight.
// ReadBuffer raises if fewer arrive, and the stream is left at its end.
QByteArray ReadRest(TStream& stream)
{
    QByteArray bytes(int(stream.Size() - stream.Position()), '\0');
    stream.ReadBuffer(bytes.data(), bytes.size());
    return bytes;
}

}  // namespace

TEST(MemoryStream, ReadWriteSeekAndSize)
{
    TMemoryStream stream;
    stream.WriteBuffer(QByteArray("hello world"));
    EXPECT_EQ(stream.Size(), 11);
    EXPECT_EQ(stream.Position(), 11);
    // Counted back from the end: 11 - 5 = 6, where "world" starts.
    EXPECT_EQ(stream.Seek(-5, soFromEnd), 6);
    char five[5];
    EXPECT_EQ(stream.Read(five, 5), 5);
    EXPECT_EQ(QByteArray(five, 5), "world");
    EXPECT_EQ(stream.Read(five, 5), 0) << "nothing left at the end";
    EXPECT_EQ(stream.Seek(-11, soFromCurrent), 0);
    // The target lies before the start; the result is -1, not a position clamped to 0.
    EXPECT_EQ(stream.Seek(-1, soFromBeginning), -1);

    // Writing past the end fills the gap with zeros.
    stream.SetPosition(13);
    stream.WriteBuffer("!", 1);
    // The gap is bytes 11 and 12, and the '!' at 13 makes 14 bytes. The explicit length keeps the
    // embedded zeros in the expected value.
    EXPECT_EQ(stream.Bytes(), QByteArray("hello world\0\0!", 14));

    stream.SetSize(5);
    EXPECT_EQ(stream.Position(), 5) << "the position follows a shrinking end";
    EXPECT_EQ(QByteArray(static_cast<const char*>(stream.Memory()), 5), "hello");
    stream.Clear();
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(stream.Position(), 0);
}

TEST(MemoryStream, ShortTransfersRaise)
{
    TMemoryStream stream;
    stream.WriteBuffer("abc", 3);
    stream.SetPosition(1);
    char buffer[8];
    // From position 1 only two of the three bytes remain, so asking for three raises.
    EXPECT_EQ(ExceptionMessage([&] { stream.ReadBuffer(buffer, 3); }), "Stream read error");
    EXPECT_THROW(stream.ReadBuffer(buffer, 1), EReadError) << "the failed read consumed the rest";
    stream.ReadBuffer(buffer, 0);  // nothing asked, nothing raised
}

TEST(MemoryStream, CopyFrom)
{
    TMemoryStream source;
    source.WriteBuffer(QByteArray("0123456789"));
    // Count 0 copies the whole source from its start, wherever its position was.
    TMemoryStream whole;
    EXPECT_EQ(whole.CopyFrom(source, 0), 10);
    EXPECT_EQ(whole.Bytes(), "0123456789");

    // A non-zero count starts at the current position instead: bytes 4 to 6 are copied and the
    // source stops at 7.
    source.SetPosition(4);
    TMemoryStream part;
    EXPECT_EQ(part.CopyFrom(source, 3), 3);
    EXPECT_EQ(part.Bytes(), "456");
    EXPECT_EQ(source.Position(), 7);

    TMemoryStream tooMuch;
    // Only "789" is left, so a request for four raises rather than returning a short count.
    EXPECT_THROW(tooMuch.CopyFrom(source, 4), EReadError);

    // Large copies go in several chunks.
    TMemoryStream big;
    QByteArray pattern;
    // Neighbouring bytes differ, so a chunk copied one byte off would show in the comparison.
    for (int i = 0; i < 200000; ++i)
        pattern.append(char(i * 7));
    big.WriteBuffer(pattern);
    TMemoryStream copy;
    EXPECT_EQ(copy.CopyFrom(big, 0), pattern.size());
    EXPECT_EQ(copy.Bytes(), pattern);
}

using FileStream = TempFolderTest;

TEST_F(FileStream, CreateWriteReopenAndRead)
{
    const QString name = Path("data.bin");
    {
        TFileStream file(name, fmCreate);
        file.WriteBuffer(QByteArray("0123456789"));
        EXPECT_EQ(file.Size(), 10);
        EXPECT_EQ(file.FileName(), name);
    }
    {
        TFileStream file(name, fmOpenRead | fmShareDenyWrite);
        file.Seek(2, soFromBeginning);
        EXPECT_EQ(ReadRest(file), "23456789");
        EXPECT_EQ(ExceptionMessage([&] { file.WriteBuffer("x", 1); }), "Stream write error");
        char buffer[4];
        EXPECT_THROW(file.ReadBuffer(buffer, 1), EReadError);
    }
    {
        TFileStream file(name, fmOpenReadWrite | fmShareDenyNone);
        file.Seek(0, soFromEnd);
        file.WriteBuffer("AB", 2);
        // The append made 12 bytes and left the position there; cutting the file to 4 must pull
        // the position back too.
        file.SetSize(4);
        EXPECT_EQ(file.Position(), 4);
    }
    EXPECT_EQ(rtltest::ReadAll(name), "0123");
    {
        // Opening for writing keeps the contents and starts at 0, so two bytes are overwritten and
        // "23" survives, unlike fmCreate below.
        TFileStream file(name, fmOpenWrite | fmShareExclusive);
        file.WriteBuffer("xy", 2);
    }
    EXPECT_EQ(rtltest::ReadAll(name), "xy23");
    {
        TFileStream file(name, fmCreate | fmShareExclusive);  // truncates
    }
    EXPECT_EQ(rtltest::ReadAll(name), "");
}

TEST_F(FileStream, OpenAndCreateErrorsNameTheFileAndTheReason)
{
    const QString missing = Path("missing.bin");
    // The two-argument arg() fills both placeholders in one pass, so a percent sign in the path is
    // not expanded again.
    EXPECT_EQ(ExceptionMessage([&] { TFileStream(missing, fmOpenRead); }),
              QStringLiteral("Cannot open file \"%1\". %2").arg(missing, SysErrorMessage(ENOENT)));
    EXPECT_THROW(TFileStream(missing, fmOpenRead), EFOpenError);

    const QString inMissingFolder = Path("no/such/folder.bin");
    EXPECT_EQ(ExceptionMessage([&] { TFileStream(inMissingFolder, fmCreate); }),
              QStringLiteral("Cannot create file \"%1\". %2").arg(inMissingFolder, SysErrorMessage(ENOENT)));
    EXPECT_THROW(TFileStream(inMissingFolder, fmCreate), EFCreateError);

    EXPECT_THROW(TFileStream(FFolder.path(), fmOpenRead), EFOpenError) << "a folder is not a file";
}

TEST_F(FileStream, MemoryStreamFileRoundTrip)
{
    TMemoryStream stream;
    // The length is given because the data begins with a NUL, which would otherwise end the array
    // at once.
    stream.WriteBuffer(QByteArray("\x00\x01\xFF payload", 11));
    stream.SaveToFile(Path("copy.bin"));
    TMemoryStream loaded;
    loaded.LoadFromFile(Path("copy.bin"));
    EXPECT_EQ(loaded.Bytes(), stream.Bytes());
    // Loading leaves the position at the start, ready for reading, whereas writing leaves it at
    // the end.
    EXPECT_EQ(loaded.Position(), 0);
    EXPECT_THROW(loaded.LoadFromFile(Path("none.bin")), EFOpenError);
}

TEST(StringStream, BytesAndTheirAnsiText)
{
    TStringStream bytes(QByteArray("caf\xE9"));
    EXPECT_EQ(bytes.DataString(), QByteArray("caf\xE9"));
    EXPECT_EQ(bytes.Text(), QString::fromUtf8("café"));

    TStringStream text(QString::fromUtf8("café €"));
    EXPECT_EQ(text.DataString(), QByteArray("caf\xE9 ?")) << "ANSI keeps Latin-1, the rest becomes '?'";

    TStringStream utf8(QString::fromUtf8("€"), TEncoding::UTF8);
    EXPECT_EQ(utf8.DataString(), QByteArray("\xE2\x82\xAC"));
    EXPECT_EQ(utf8.Text(), QString::fromUtf8("€"));

    TStringStream stream;
    stream.WriteString("abc");
    // The two UTF-8 bytes decode to U+00FF, which the default ANSI encoding stores as the single
    // byte FF.
    stream.WriteString(QString::fromUtf8("\xC3\xBF"));
    EXPECT_EQ(stream.DataString(), QByteArray("abc\xFF"));
    stream.SetPosition(1);
    EXPECT_EQ(stream.ReadString(2), "bc");
    // One byte is left, and ReadString returns it without raising, unlike ReadBuffer on a short
    // read.
    EXPECT_EQ(stream.ReadString(10), QString(QChar(0xFF)));
}

TEST(ResourceStream, ReadsEmbeddedResourcesByName)
{
    // Build a small resource file with Qt's resource compiler and register it, the way the
    // program's own resources are embedded.
    const QString rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/rcc";
    if (!QFile::exists(rcc))
        GTEST_SKIP() << "Qt's rcc is not installed";
    QTemporaryDir folder;
    QDir(folder.path()).mkpath("resources");
    rtltest::WriteAll(folder.path() + "/resources/FIRMWARE", QByteArray("\x0C\x94\x00\x01", 4));
    rtltest::WriteAll(folder.path() + "/test.qrc",
                      "<RCC><qresource prefix=\"/\"><file>resources/FIRMWARE</file></qresource></RCC>");
    QProcess process;
    // The qrc and rcc names passed below are relative, so they resolve inside the temporary
    // folder.
    process.setWorkingDirectory(folder.path());
    process.start(rcc, {"--binary", "test.qrc", "-o", "test.rcc"});
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    ASSERT_TRUE(QResource::registerResource(folder.path() + "/test.rcc"));

    TResourceStream exact("FIRMWARE");
    EXPECT_EQ(exact.Bytes(), QByteArray("\x0C\x94\x00\x01", 4));
    TResourceStream anyCase("firmware");
    EXPECT_EQ(anyCase.Size(), 4);
    EXPECT_EQ(ExceptionMessage([] { TResourceStream("NOPE"); }), "Resource NOPE not found");
    EXPECT_THROW(TResourceStream("NOPE"), EResNotFound);
    EXPECT_THROW(exact.WriteBuffer("x", 1), EStreamError);

    // Registration applies to the whole process, so it is undone to keep these names out of later
    // tests.
    QResource::unregisterResource(folder.path() + "/test.rcc");
}
