// The ZIP engine against archives written by real peers (Info-ZIP zip, 7-Zip, bsdtar, python's
// zipfile, and an AES oracle of python and openssl), made once per build folder by
// make_fixtures.py with a manifest of python's listing and each file's SHA-256.
#include "platform/core/Application.h"
#include "platform/rtl/FileAttributes.h"
#include "support/FileBytes.h"
#include "zip/ZFExcept.h"
#include "zip/ZipArchiver.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <map>
#include <sys/stat.h>

namespace {

// Folder holding the fixtures, or an empty string when the variable is unset, which SetUp turns
// into a skip.
QString Fixtures()
{
    return qEnvironmentVariable("WIRELOOK_ZIP_FIXTURES");
}

QString FixturePath(const QString& name)
{
    return Fixtures() + "/" + name;
}

// The manifest lies beside its archive, as "x.zip.json" for "x.zip". JSON that does not parse
// gives an empty array and no error, so the caller has to check for that.
QJsonArray ManifestOf(const QString& archive)
{
    return QJsonDocument::fromJson(ReadAll(FixturePath(archive) + ".json")).object()["entries"].toArray();
}

// Feeds the open file to the hash instead of loading it whole. A file that can't be opened gives
// an empty string, which matches no real digest, so a missing file shows up as a mismatch.
QString Sha256OfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

struct Failure {
    QString Name;
    int Native;
};

// The failure handler keeps a reference to the caller's vector, so the vector has to outlive the
// archiver. Callers declare it first for that reason. The handler is set after OpenArchive, so it
// gathers item failures and not errors from opening.
std::unique_ptr<TZipArchiver> OpenFixture(const QString& name, std::vector<Failure>& failures)
{
    auto zip = std::make_unique<TZipArchiver>(nullptr);
    zip->SetFileName(FixturePath(name));
    zip->OpenArchive(fmOpenRead);
    zip->OnProcessFileFailure = [&failures](TObject*, const QString& fileName, TZFProcessOperation, int native, int,
                                            const QString&, TZFAction& action) {
        failures.push_back({fileName, native});
        // The failure is recorded and answered with "ignore", so one bad item need not end the run
        // and the test can look at all the results afterwards.
        action = fxaIgnore;
    };
    return zip;
}

QList<int> DateTimeOf(uint16_t date, uint16_t time)
{
    // Unpacks the packed DOS stamp into python's date_time order. Date 0x5821 gives 1980+44, 1, 1
    // and time 0x6C2F gives 13, 33, 15*2, so 2024-01-01 13:33:30. Seconds are stored halved and
    // thus come out even.
    return {1980 + (date >> 9), (date >> 5) & 15, date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2};
}

// TestOnly stops after the listing and TestFiles, and writes nothing to disk.
enum class Check { Extract, TestOnly };

// Lists the fixture against python's manifest, then extracts (or tests) every item and
// compares contents, times and executable bits.
void CheckFixture(const QString& name, const QByteArray& password = QByteArray(), Check check = Check::Extract)
{
    SCOPED_TRACE(name.toStdString());
    const QJsonArray manifest = ManifestOf(name);
    // Without this an empty manifest would agree with an empty listing. A failed ASSERT leaves
    // only this function, so the calling test still goes on to its next fixture.
    ASSERT_FALSE(manifest.isEmpty());
    std::vector<Failure> failures;
    auto zip = OpenFixture(name, failures);
    zip->SetPassword(password);

    TZFArchiveItem f;
    int index = 0;
    // Items are paired with manifest entries by position, so the listing must come in the
    // manifest's order. The ASSERT below stops at a surplus item, and the count check after the
    // loop catches missing ones.
    for (bool found = zip->FindFirst("*.*", f, 10431, QString()); found; found = zip->FindNext(f), ++index) {
        ASSERT_LT(index, manifest.size());
        const QJsonObject expected = manifest[index].toObject();
        // The manifest marks a folder with a trailing slash, while the engine lists it without
        // one.
        QString expectedName = expected["name"].toString();
        if (expectedName.endsWith(u'/'))
            expectedName.chop(1);
        const TDirItem* item = zip->DirManager()->CDir.GetItemPtr(f.Handle.ItemNo);
        ASSERT_EQ(f.StoredPath + f.FileName, expectedName);
        // JSON numbers are read as doubles because sizes and CRCs may exceed an int, for which
        // toInt() would return 0. Doubles hold whole numbers exactly up to 2^53.
        EXPECT_EQ(f.UncompressedSize, qint64(expected["size"].toDouble())) << expectedName.toStdString();
        EXPECT_EQ(f.CompressedSize, qint64(expected["csize"].toDouble())) << expectedName.toStdString();
        EXPECT_EQ(uint32_t(f.CRC), uint32_t(expected["crc"].toDouble())) << expectedName.toStdString();
        EXPECT_EQ(item->CentralDir.compMethod, expected["method"].toInt()) << expectedName.toStdString();
        // compMethod is the value in the central directory. An AES entry has 99 there and its real
        // method elsewhere, so the manifest can give a second value to hold against
        // CompressionMethod.
        if (expected.contains("actual")) {
            EXPECT_EQ(item->CompressionMethod, expected["actual"].toInt()) << expectedName.toStdString();
        }
        QList<int> dateTime;
        for (const QJsonValue& value : expected["date_time"].toArray())
            dateTime << value.toInt();
        EXPECT_EQ(DateTimeOf(f.LastModFileDate, f.LastModFileTime), dateTime) << expectedName.toStdString();
    }
    EXPECT_EQ(index, manifest.size());

    if (check == Check::TestOnly) {
        // Failures arrive through the same handler as in extraction. In this mode each one fails
        // the test; the manifest's "expect" is not consulted.
        zip->TestFiles("*.*", 10431, QString());
        for (const Failure& failure : failures)
            ADD_FAILURE() << failure.Name.toStdString() << " failed with " << failure.Native;
        return;
    }
    QTemporaryDir out;
    zip->SetBaseDir(out.path());
    zip->ExtractFiles("*.*", 10431, QString());
    std::map<QString, int> failed;
    for (const Failure& failure : failures)
        failed[failure.Name] = failure.Native;
    for (const QJsonValue& value : manifest) {
        const QJsonObject expected = value.toObject();
        const QString entry = expected["name"].toString();
        const QString path = out.path() + "/" + entry;
        // An entry with "expect" has to fail with that native code and leave no file behind. If it
        // did not fail, the map lookup yields 0.
        if (expected.contains("expect")) {
            EXPECT_EQ(failed[entry], expected["expect"].toInt()) << entry.toStdString();
            EXPECT_FALSE(QFileInfo::exists(path)) << entry.toStdString();
            continue;
        }
        EXPECT_FALSE(failed.count(entry)) << entry.toStdString() << " failed with " << failed[entry];
        // Folders need only exist; their times and modes are not compared.
        if (expected["is_dir"].toBool()) {
            EXPECT_TRUE(QFileInfo(path).isDir()) << entry.toStdString();
            continue;
        }
        EXPECT_EQ(Sha256OfFile(path), expected["sha256"].toString()) << entry.toStdString();
        const QJsonArray dt = expected["date_time"].toArray();
        // The stamp has no time zone and is taken as local time. It has zero milliseconds, so the
        // extracted file's time must match exactly.
        const QDateTime stamp(QDate(dt[0].toInt(), dt[1].toInt(), dt[2].toInt()),
                              QTime(dt[3].toInt(), dt[4].toInt(), dt[5].toInt()));
        EXPECT_EQ(QFileInfo(path).lastModified(), stamp) << entry.toStdString();
        struct stat info {};
        ::stat(QFile::encodeName(path).constData(), &info);
        // Only the owner's execute bit is compared with the manifest's Unix mode. The owner's
        // write bit must be set whatever that mode says.
        EXPECT_EQ(bool(info.st_mode & S_IXUSR), bool(expected["mode"].toInt() & 0100)) << entry.toStdString();
        EXPECT_TRUE(info.st_mode & S_IWUSR) << entry.toStdString();
    }
}

// Puts a scripted message box service in place of the current one for the length of each test,
// then restores the old one.
class ZipInterop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Fixtures().isEmpty())
            GTEST_SKIP() << "WIRELOOK_ZIP_FIXTURES is not set";
        Boxes = std::make_shared<ScriptedMessageBoxService>();
        Previous = SetMessageBoxService(Boxes);
    }
    void TearDown() override
    {
        // TearDown also runs after a skip in SetUp, when nothing was replaced and Previous is
        // still null.
        if (Previous)
            SetMessageBoxService(Previous);
    }
    std::shared_ptr<ScriptedMessageBoxService> Boxes;
    std::shared_ptr<MessageBoxService> Previous;
};

} // namespace

TEST_F(ZipInterop, InfoZip)
{
    CheckFixture("zip-r0.zip");
    CheckFixture("zip-r9.zip");
    CheckFixture("zip-pipe.zip");
    CheckFixture("zip-P.zip", "secret");
    CheckFixture("zip-bzip2.zip");
}

TEST_F(ZipInterop, PythonZipfile)
{
    CheckFixture("py-zip64.zip");
    CheckFixture("py-comment.zip");
    CheckFixture("py-utf8.zip");
    // The last two are tested without extraction, which spares the disk a great many files or
    // gigabytes. SlowHugeEntryToDisk does the write for the second.
    CheckFixture("py-70000.zip", QByteArray(), Check::TestOnly);
    CheckFixture("py-4g.zip", QByteArray(), Check::TestOnly);
}

TEST_F(ZipInterop, SevenZip)
{
    CheckFixture("7z-aes128.zip", "secret");
    CheckFixture("7z-aes192.zip", "secret");
    CheckFixture("7z-aes256.zip", "secret");
    CheckFixture("7z-deflate64.zip");
}

TEST_F(ZipInterop, Bsdtar)
{
    CheckFixture("bsdtar-aes256.zip", "secret");
    CheckFixture("bsdtar-zipcrypt.zip", "secret");
}

TEST_F(ZipInterop, PrefixesAndHandMadeNames)
{
    CheckFixture("stub-raw.zip");
    CheckFixture("stub-A.zip");
    CheckFixture("stub-70000.zip", QByteArray(), Check::TestOnly);
    CheckFixture("cp437.zip");
    CheckFixture("aes-oracle.zip", "oracle-pass");
}

TEST_F(ZipInterop, StubBeforeAStreamedArchive)
{
    for (const char* name : {"stub-streamed-zip.zip", "stub-streamed-zip-A.zip", "stub-streamed-7z.zip",
                             "stub-streamed-py.zip", "stub-streamed-py64.zip", "stub-streamed-py64-file.zip"}) {
        // Each archive goes through both paths, with a new archiver each time, so the second run
        // can't lean on state left by the first.
        CheckFixture(name, QByteArray(), Check::TestOnly);
        CheckFixture(name);
    }
    CheckFixture("stub-streamed-py-4g.zip", QByteArray(), Check::TestOnly);
}

// CP437 names without the UTF-8 flag whose characters code page 1252 lacks ("Σ.txt" and
// "α.txt" would both be "?.txt") stay distinct; "Ä±.txt" is not taken for UTF-8.
TEST_F(ZipInterop, Cp437NamesOutsideTheAnsiCodePage)
{
    for (const char* name : {"cp437-zip.zip", "cp437-7z.zip", "cp437-py.zip"}) {
        CheckFixture(name, QByteArray(), Check::TestOnly);
        CheckFixture(name);
    }
}

TEST_F(ZipInterop, PartialExtractionMatchesPython)
{
    std::vector<Failure> failures;
    auto zip = OpenFixture("zip-r9.zip", failures);
    char window[10];
    // Asks for 10 bytes from offset 100000 of the unpacked text, exactly what the buffer holds,
    // and compares them with the same slice of the source file.
    zip->ExtractToBuffer("text.txt", window, 10, 100000);
    EXPECT_EQ(QByteArray(window, 10), ReadAll(FixturePath("src/text.txt")).mid(100000, 10));
}

TEST_F(ZipInterop, PasswordsAskSkipAndCheck)
{
    std::vector<Failure> failures;
    auto zip = OpenFixture("zip-P.zip", failures);
    EXPECT_TRUE(zip->IsFilePasswordValid("text.txt", "secret"));
    EXPECT_FALSE(zip->IsFilePasswordValid("text.txt", "Secret"));
    QTemporaryDir out;
    zip->SetBaseDir(out.path());
    // The wrong password is set on purpose, so that extraction has to turn to OnPassword.
    zip->SetPassword("Secret");
    QStringList asked;
    zip->OnPassword = [&](TObject*, const QString& name, QByteArray&, bool& skip) {
        asked << name;
        // Skipping drops the item quietly: the handler is asked exactly once, no failure is
        // reported and no file appears.
        skip = true;
    };
    zip->ExtractFiles("text.txt", 10431, QString());
    EXPECT_EQ(asked, QStringList({"text.txt"}));
    EXPECT_TRUE(failures.empty());
    EXPECT_FALSE(QFileInfo::exists(out.path() + "/text.txt"));

    for (const char* name : {"7z-aes256.zip", "bsdtar-aes256.zip"}) {
        std::vector<Failure> aesFailures;
        auto aes = OpenFixture(name, aesFailures);
        EXPECT_TRUE(aes->IsFilePasswordValid("text.txt", "secret")) << name;
        EXPECT_FALSE(aes->IsFilePasswordValid("text.txt", "Secret")) << name;
    }
}

TEST_F(ZipInterop, FlippedCiphertextFailsTheItem)
{
    QTemporaryDir work;
    for (const char* name : {"7z-aes256.zip", "zip-P.zip", "bsdtar-aes256.zip"}) {
        SCOPED_TRACE(name);
        QByteArray bytes = ReadAll(FixturePath(name));
        // text.txt's data starts after its local header, name and extra field.
        const int header = int(bytes.indexOf("text.txt")) - 30;
        ASSERT_GE(header, 0);
        const int nameLength = uchar(bytes[header + 26]) | uchar(bytes[header + 27]) << 8;
        const int extraLength = uchar(bytes[header + 28]) | uchar(bytes[header + 29]) << 8;
        // Lands 40 bytes into the item's data, beyond the 18 bytes of AES-256 salt and password
        // check or the 12-byte ZipCrypto header. The password is thus still accepted and only the
        // content is damaged. With header 0, name length 8 and extra length 11, the offset is 89.
        const int at = header + 30 + nameLength + extraLength + 40;
        std::vector<Failure> failures;
        auto zip = std::make_unique<TZipArchiver>(nullptr);
        const QString path = work.path() + "/" + name;
        // XOR with a nonzero value is certain to change the byte.
        bytes[at] = char(bytes[at] ^ 0x5A);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        zip->SetFileName(path);
        zip->OpenArchive(0);
        zip->SetPassword("secret");
        TMemoryStream sink;
        try {
            zip->ExtractToStream("text.txt", &sink);
            ADD_FAILURE() << "no error";
        } catch (const EZFException& error) {
            // The AES archives and the ZipCrypto one must report the same native code.
            EXPECT_EQ(error.NativeError(), 8);
        }
    }
}

TEST_F(ZipInterop, AesTransformAgreesWithTheOracle)
{
    // The oracle's first item: AES-256, salt 00..0F, deflated payload, AE-2.
    const QByteArray bytes = ReadAll(FixturePath("aes-oracle.zip"));
    const int nameLength = uchar(bytes[26]) | uchar(bytes[27]) << 8;
    const int extraLength = uchar(bytes[28]) | uchar(bytes[29]) << 8;
    // Only the low 16 bits of the size are read, so the oracle's first item must stay below 64
    // KiB.
    const int compressed = int(uchar(bytes[18]) | uchar(bytes[19]) << 8);
    const QByteArray data = bytes.mid(30 + nameLength + extraLength, compressed);
    const QByteArray start = data.left(18);
    // The data is 16 bytes of salt, 2 of password check, the ciphertext, then a 10-byte
    // authentication code. 18 + 10 = 28 bytes are not ciphertext, so 128 stored bytes would hold
    // 100 of it.
    const QByteArray cipher = data.mid(18, data.size() - 28);
    const QByteArray code = data.right(10);

    TDirItem item;
    TMemoryStream stream;
    stream.WriteBuffer(start);
    // Back to the start, so that the block is read from the salt and not from the end of what was
    // just written.
    stream.SetPosition(0);
    TAESCryptoTransform reader(256, 2, 8);
    reader.Initialize(Decryption, item);
    reader.GenerateKey("oracle-pass");
    ASSERT_TRUE(reader.LoadFileStorageStartBlock(stream, 0));
    ASSERT_TRUE(reader.CheckPassword("oracle-pass", item));
    QByteArray payload(cipher.size(), '\0');
    reader.DecryptBuffer(reinterpret_cast<const uint8_t*>(cipher.constData()), 0, int(cipher.size()),
                         reinterpret_cast<uint8_t*>(payload.data()), 0);

    // Encrypting the payload again with the same salt gives the oracle's bytes and code.
    TMemoryStream again;
    again.WriteBuffer(start);
    again.SetPosition(0);
    TAESCryptoTransform writer(256, 2, 8);
    // The writer is also set up for Decryption and loads the oracle's start block, which gives it
    // the same salt. Output made with another salt could not match.
    writer.Initialize(Decryption, item);
    writer.GenerateKey("oracle-pass");
    ASSERT_TRUE(writer.LoadFileStorageStartBlock(again, 0));
    QByteArray encrypted(payload.size(), '\0');
    writer.EncryptBuffer(reinterpret_cast<const uint8_t*>(payload.constData()), 0, int(payload.size()),
                         reinterpret_cast<uint8_t*>(encrypted.data()), 0);
    EXPECT_EQ(encrypted, cipher);
    // Zip AES runs in counter mode, where encrypting undoes decrypting under any repeated
    // keystream. The authentication code is therefore the stronger proof that the derived keys
    // agree with the oracle's.
    EXPECT_EQ(writer.GetFileStorageEndBlock(), code);
}

TEST_F(ZipInterop, CutDirectoryListsWhatSevenZipLists)
{
    const QJsonArray paths =
        QJsonDocument::fromJson(ReadAll(FixturePath("cut.zip.7z.json"))).object()["paths"].toArray();
    QStringList expected;
    for (const QJsonValue& path : paths)
        expected << path.toString();
    ASSERT_FALSE(expected.isEmpty());
    std::vector<Failure> failures;
    auto zip = OpenFixture("cut.zip", failures);
    QStringList listed;
    TZFArchiveItem f;
    for (bool found = zip->FindFirst("*.*", f, 10431, QString()); found; found = zip->FindNext(f))
        listed << f.StoredPath + f.FileName;
    // Both lists are sorted because only the set of names matters here, not the order.
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);

    TZipArchiver strict(nullptr);
    strict.SetFileName(FixturePath("cut.zip"));
    // The same archive that OpenFixture opens with default settings must be refused once corrupted
    // archives are disallowed, and the archiver must stay inactive.
    strict.SetOpenCorruptedArchives(false);
    try {
        strict.OpenArchive(0);
        ADD_FAILURE() << "opened";
    } catch (const EZFException& error) {
        EXPECT_EQ(error.NativeError(), 48);
    }
    EXPECT_FALSE(strict.Active());
}

TEST_F(ZipInterop, LinkThenFileBelowItStaysInside)
{
    QTemporaryDir work;
    const QString target = work.path() + "/target/";
    QDir().mkpath(target);
    // The folder the link points to really exists, so a followed link would have somewhere to
    // write and the emptiness check below means something.
    QDir().mkpath(work.path() + "/outside");
    std::vector<Failure> failures;
    auto zip = OpenFixture("zip-y.zip", failures);
    zip->SetBaseDir(target);
    zip->ExtractFiles("*.*", 10431, QString());
    // The link entry comes out as a plain file holding the link's target text. "lnk/file" then has
    // no folder to go into and is the one failure.
    EXPECT_EQ(ReadAll(target + "lnk"), QByteArray("../outside"));
    EXPECT_FALSE(QFileInfo(target + "lnk").isSymLink());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Name, "lnk/file");
    EXPECT_EQ(failures[0].Native, 19);
    EXPECT_EQ(QDir(work.path() + "/outside").entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    EXPECT_FALSE(QFileInfo::exists(work.path() + "/file"));
}

// The 4 GiB + 1 entry written to disk (slow).
TEST_F(ZipInterop, SlowHugeEntryToDisk)
{
    std::vector<Failure> failures;
    auto zip = OpenFixture("py-4g.zip", failures);
    // Made under the working directory, which needs more than 4 GiB free; the folder is removed
    // when the test ends.
    QTemporaryDir out(QDir::currentPath() + "/zip-huge-XXXXXX");
    zip->SetBaseDir(out.path());
    zip->ExtractFiles("*.*", 10431, QString());
    EXPECT_TRUE(failures.empty());
    // 4294967297 bytes, one past what 32 bits can count twice over zero: a size cut to 32 bits
    // would read as 1.
    EXPECT_EQ(QFileInfo(out.path() + "/big.bin").size(), (qint64(1) << 32) + 1);
}
