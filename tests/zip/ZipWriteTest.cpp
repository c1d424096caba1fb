// Writing archives: the bytes of new archives (empty, Zip64, chunked deflate), transactions,
// rollback of cancelled and failed commits over a stream that runs full, faults of sources,
// names written, renaming, deleting, overwrite modes and moving.
#include "platform/core/Application.h"
#include "platform/rtl/FileAttributes.h"
#include "support/FileBytes.h"
#include "zip/ZFExcept.h"
#include "zip/ZipArchiver.h"
#include "zip/ZipBuilder.h"
#include "zip/ZipTestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Answers every item failure with answer, recording its native error.
void AnswerFailures(TZipArchiver& zip, std::vector<int>& natives, TZFAction answer)
{
    zip.OnProcessFileFailure = [&natives, answer](TObject*, const QString&, TZFProcessOperation, int native, int,
                                                  const QString&, TZFAction& action) {
        natives.push_back(native);
        action = answer;
    };
}

QByteArray Text(int size, char seed = 'a')
{
    QByteArray data;
    data.reserve(size);
    for (int i = 0; i < size; ++i)
        data.append(char(seed + (i * 7 + i / 13) % 26));
    return data;
}

uint16_t U16(const QByteArray& bytes, int at)
{
    return uint16_t(uchar(bytes[at]) | uchar(bytes[at + 1]) << 8);
}

uint32_t U32(const QByteArray& bytes, int at)
{
    return uint32_t(U16(bytes, at)) | uint32_t(U16(bytes, at + 2)) << 16;
}

// A memory stream on a device of limited size: writes past the limit fall short, as on a
// full disk.
class TFullStream : public TMemoryStream {
public:
    explicit TFullStream(qint64 limit) : Limit(limit) {}
    qint64 Write(const void* buffer, qint64 count) override
    {
        const qint64 room = qMax<qint64>(0, Limit - Position());
        return TMemoryStream::Write(buffer, qMin(count, room));
    }
    qint64 Limit;
};

// Bytes that do not compress.
QByteArray Noise(int size, uint32_t seed)
{
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = char((seed = seed * 1103515245u + 12345u) >> 16);
    return bytes;
}

class ZipWriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        Source = Folder.path() + "/src/";
        QDir().mkpath(Source);
        Archive = Folder.path() + "/a.zip";
    }
    std::unique_ptr<TZipArchiver> Make(const std::function<void(TZipArchiver&)>& setUp = nullptr)
    {
        auto zip = std::make_unique<TZipArchiver>(nullptr);
        zip->SetFileName(Archive);
        zip->SetBaseDir(Source);
        if (setUp)
            setUp(*zip);
        zip->OpenArchive();
        return zip;
    }
    // The contents of every item, read back by the engine.
    std::map<QString, QByteArray> Contents()
    {
        std::map<QString, QByteArray> contents;
        TZipArchiver zip(nullptr);
        zip.SetFileName(Archive);
        zip.OpenArchive(fmOpenRead);
        for (int i = 0; i < zip.DirManager()->CDir.Count(); ++i) {
            const QString name = zip.DirManager()->CDir.GetItemPtr(i)->Name;
            TMemoryStream stream;
            zip.ExtractToStream(name, &stream);
            contents[name] = QByteArray(static_cast<const char*>(stream.Memory()), int(stream.Size()));
        }
        return contents;
    }
    QTemporaryDir Folder;
    QString Source;
    QString Archive;
};

TEST_F(ZipWriteTest, EmptyArchiveAndZip64Records)
{
    Make()->CloseArchive();
    EXPECT_EQ(ReadAll(Archive), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));

    // zmAlways: version 45, a 20-byte Zip64 block in the local header, 0xFFFFFFFF offsets.
    {
        auto zip = Make([](TZipArchiver& z) { z.SetZip64Mode(zmAlways); });
        zip->AddFromString("z.txt", "zip64 data");
    }
    const QByteArray bytes = ReadAll(Archive);
    EXPECT_EQ(U16(bytes, 4), 45);
    EXPECT_EQ(U16(bytes, 28), 20);
    EXPECT_EQ(bytes.mid(30 + 5, 4), QByteArray("\x01\x00\x10\x00", 4));
    EXPECT_EQ(U32(bytes, 18), 0xFFFFFFFFu);
    const int central = int(bytes.indexOf(QByteArray("PK\x01\x02", 4)));
    ASSERT_GT(central, 0);
    EXPECT_EQ(U32(bytes, central + 42), 0xFFFFFFFFu);
    EXPECT_EQ(Contents()["z.txt"], "zip64 data");

    // 65,535 items need the Zip64 end records; 65,534 fit the 22-byte record.
    for (int count : {65534, 65535}) {
        QFile::remove(Archive);
        auto zip = Make();
        zip->BeginUpdate();
        for (int i = 0; i < count; ++i)
            zip->AddFromBuffer(QString("e%1").arg(i), nullptr, 0);
        zip->EndUpdate();
        zip->CloseArchive();
        const QByteArray all = ReadAll(Archive);
        const QByteArray tail = all.right(22 + 20 + 56);
        EXPECT_EQ(U16(all, int(all.size()) - 22 + 10), count == 65535 ? 0xFFFF : 65534);
        EXPECT_EQ(tail.startsWith(QByteArray("PK\x06\x06", 4)), count == 65535);
        EXPECT_EQ(tail.mid(56, 4) == QByteArray("PK\x06\x07", 4), count == 65535);
        TZipArchiver back(nullptr);
        back.SetFileName(Archive);
        back.OpenArchive(fmOpenRead);
        EXPECT_EQ(back.DirManager()->CDir.Count(), count);
    }
}

TEST_F(ZipWriteTest, DeflateFlushesAtEveryChunk)
{
    // Mode 1 reads 512 KiB chunks; each boundary leaves an empty stored block 00 00 FF FF.
    for (int size : {512 * 1024, 512 * 1024 + 1, 3 * 512 * 1024 + 1}) {
        QFile::remove(Archive);
        const QByteArray data = Text(size);
        {
            auto zip = Make();
            zip->AddFromBuffer("d.txt", data.constData(), int(data.size()));
        }
        const QByteArray bytes = ReadAll(Archive);
        const int dataStart = 30 + U16(bytes, 26) + U16(bytes, 28);
        const QByteArray raw = bytes.mid(dataStart, int(U32(bytes, 18)));
        const int boundaries = (size - 1) / (512 * 1024);
        EXPECT_EQ(int(raw.count(QByteArray("\x00\x00\xFF\xFF", 4))), boundaries) << size;
        EXPECT_EQ(Contents()["d.txt"], data);
    }
}

TEST_F(ZipWriteTest, TransactionsNestAndRefuseReadOnly)
{
    Make()->AddFromString("one.txt", "1");
    {
        TZipArchiver zip(nullptr);
        zip.SetFileName(Archive);
        zip.OpenArchive(fmOpenRead);
        EXPECT_EQ(NativeErrorOf([&] { zip.BeginUpdate(); }), 32);
    }
    const QByteArray before = ReadAll(Archive);
    {
        auto zip = Make();
        zip->BeginUpdate();
        zip->AddFromString("two.txt", "2");
        zip->AddFromString("three.txt", "3");
        EXPECT_EQ(ReadAll(Archive), before);  // nothing written before the outermost EndUpdate
        zip->EndUpdate();
        EXPECT_NE(ReadAll(Archive), before);
    }
    EXPECT_EQ(Contents().size(), 3u);

    // In memory, then saved to the file by switching InMemory off.
    QFile::remove(Archive);
    TZipArchiver memory(nullptr);
    memory.SetFileName(Archive);
    memory.SetInMemory(true);
    memory.OpenArchive();
    memory.AddFromString("m.txt", "in memory");
    EXPECT_FALSE(QFile::exists(Archive));
    memory.SetInMemory(false);
    memory.CloseArchive();
    EXPECT_EQ(Contents()["m.txt"], "in memory");
}

TEST_F(ZipWriteTest, CancelledAndFailedCommitsLeaveTheArchive)
{
    WriteAll(Source + "keep.txt", Text(10000));
    Make()->AddFiles("keep.txt");
    const QByteArray original = ReadAll(Archive);
    for (const char* name : {"n1.txt", "n2.txt", "n3.txt"})
        WriteAll(Source + name, Text(20000, 'b'));

    // Cancelled on the second of three new files; the sources of the move stay.
    {
        auto zip = Make();
        int started = 0;
        zip->OnFileProgress = [&](TObject*, const QString&, double, TZFProcessOperation, TZFProgressPhase phase,
                                  bool& cancel) {
            if (phase == ppStart && ++started == 2)
                cancel = true;
        };
        zip->MoveFiles("n*.txt");
        zip->CloseArchive();
    }
    EXPECT_EQ(ReadAll(Archive), original);
    for (const char* name : {"n1.txt", "n2.txt", "n3.txt"})
        EXPECT_TRUE(QFile::exists(Source + name)) << name;

    // A handler that throws: the exception propagates and the archive is as it was.
    {
        auto zip = Make();
        zip->OnFileProgress = [](TObject*, const QString&, double, TZFProcessOperation, TZFProgressPhase phase, bool&) {
            if (phase == ppProcess)
                throw std::runtime_error("handler failed");
        };
        EXPECT_THROW(zip->AddFiles("n*.txt"), std::runtime_error);
        zip->CloseArchive();
    }
    EXPECT_EQ(ReadAll(Archive), original);

    // A failed commit at closing is raised by CloseArchive after the archive is closed.
    {
        auto zip = Make();
        zip->BeginUpdate();
        zip->AddFiles("n1.txt");
        zip->OnFileProgress = [](TObject*, const QString&, double, TZFProcessOperation, TZFProgressPhase phase, bool&) {
            if (phase == ppProcess)
                throw std::runtime_error("handler failed");
        };
        EXPECT_THROW(zip->CloseArchive(), std::runtime_error);
        EXPECT_FALSE(zip->Active());
    }
    EXPECT_EQ(ReadAll(Archive), original);
}

TEST_F(ZipWriteTest, FullStreamAnsweredAbortRollsBack)
{
    TMemoryStream seed;
    {
        TZipArchiver zip(nullptr);
        zip.OpenArchive(&seed, true);
        zip.AddFromString("old.txt", "old data");
        zip.CloseArchive();
    }
    const QByteArray original(static_cast<const char*>(seed.Memory()), int(seed.Size()));
    TFullStream full(original.size() + 2000);
    full.WriteBuffer(original);
    TZipArchiver zip(nullptr);
    zip.OpenArchive(&full, false);
    std::vector<int> natives;
    AnswerFailures(zip, natives, fxaAbort);
    const QByteArray random = [] {
        QByteArray bytes(50000, '\0');
        uint32_t x = 7;
        for (char& c : bytes)
            c = char((x = x * 1103515245u + 12345u) >> 16);
        return bytes;
    }();
    zip.AddFromBuffer("big.bin", random.constData(), int(random.size()));
    EXPECT_EQ(natives, std::vector<int>{65});
    EXPECT_EQ(QByteArray(static_cast<const char*>(full.Memory()), int(full.Size())), original);
}

TEST_F(ZipWriteTest, SourcesThatVanishOrShrink)
{
    Make()->AddFromString("old.txt", "old");
    WriteAll(Source + "gone.txt", "gone");
    WriteAll(Source + "short.txt", Text(100000));
    auto zip = Make();
    std::vector<int> natives;
    AnswerFailures(*zip, natives, fxaIgnore);
    zip->OnFileProgress = [&](TObject*, const QString& name, double, TZFProcessOperation, TZFProgressPhase phase,
                              bool&) {
        if (phase == ppProcess && name.endsWith("short.txt"))
            truncate(QFile::encodeName(name).constData(), 10);
    };
    zip->BeginUpdate();
    zip->AddFiles("*.txt");
    QFile::remove(Source + "gone.txt");
    zip->EndUpdate();
    zip->CloseArchive();
    EXPECT_EQ(natives, (std::vector<int>{33, 34}));
    const auto contents = Contents();
    EXPECT_EQ(contents.size(), 1u);
    EXPECT_EQ(contents.at("old.txt"), "old");
}

TEST_F(ZipWriteTest, NamesWrittenInTheirCodePage)
{
    struct Case {
        const char* Name;
        bool Oem;
        bool Utf8;
    };
    // "Ä±" is 8E F1 in OEM and C4 B1 in ANSI, which reads as UTF-8.
    const Case cases[] = {{"plain.txt", true, false}, {"Grüße.txt", true, false},  {"€.txt", true, true},
                          {"€.txt", false, false},    {"zażółć.txt", true, true},  {"zażółć.txt", false, true},
                          {"Σ.txt", true, true},      {"Ä±.txt", true, false},     {"Ä±.txt", false, true}};
    for (const Case& c : cases) {
        QByteArray bytes;
        const QString name = QString::fromUtf8(c.Name);
        EXPECT_EQ(ToArchiveName(name, c.Oem, bytes), c.Utf8) << c.Name << c.Oem;
        if (c.Utf8) {
            EXPECT_EQ(QString::fromUtf8(bytes), name);
        }
    }
    // Written and read back, with OEM names and without: every name comes back as it was,
    // flagged as UTF-8 as above.
    const std::vector<std::pair<QString, bool>> oemNames = {
        {QString::fromUtf8("plain.txt"), false}, {QString::fromUtf8("Grüße.txt"), false},
        {QString::fromUtf8("€.txt"), true},      {QString::fromUtf8("zażółć.txt"), true},
        {QString::fromUtf8("Σ.txt"), true},      {QString::fromUtf8("Ä±.txt"), false}};
    const std::vector<std::pair<QString, bool>> ansiNames = {
        {QString::fromUtf8("plain.txt"), false}, {QString::fromUtf8("€.txt"), false},
        {QString::fromUtf8("Σ.txt"), true},      {QString::fromUtf8("Ä±.txt"), true}};
    for (const bool oem : {true, false}) {
        SCOPED_TRACE(oem);
        QFile::remove(Archive);
        const std::map<QString, bool> written = oem ? std::map<QString, bool>(oemNames.begin(), oemNames.end())
                                                    : std::map<QString, bool>(ansiNames.begin(), ansiNames.end());
        {
            auto zip = Make([oem](TZipArchiver& z) { z.Options()->OEMFileNames = oem; });
            for (const auto& [name, utf8] : written)
                zip->AddFromString(name, name);
            zip->CloseArchive();
        }
        TZipArchiver zip(nullptr);
        zip.SetFileName(Archive);
        zip.Options()->OEMFileNames = oem;
        zip.OpenArchive(fmOpenRead);
        std::map<QString, bool> read;
        for (int i = 0; i < zip.DirManager()->CDir.Count(); ++i) {
            const TDirItem* item = zip.DirManager()->CDir.GetItemPtr(i);
            read[item->Name] = item->CentralDir.genPurposeFlag & 0x800;
        }
        EXPECT_EQ(read, written);
    }
    QByteArray bytes;
    EXPECT_FALSE(ToArchiveName(QString(300, u'n'), true, bytes));
    EXPECT_EQ(bytes.size(), 300);
    EXPECT_EQ(NativeErrorOf([&] { ToArchiveName(QString(65536, u'n'), true, bytes); }), 61);
}

// Each item's name bytes and UTF-8 flag in the central directory and in its local header.
struct StoredName {
    QByteArray Central;
    QByteArray Local;
    bool CentralUtf8 = false;
    bool LocalUtf8 = false;
};

std::vector<StoredName> StoredNames(const QByteArray& archive)
{
    std::vector<StoredName> names;
    const int end = int(archive.lastIndexOf(QByteArray("PK\x05\x06", 4)));
    if (end < 0)
        return names;
    int at = int(U32(archive, end + 16));
    for (int i = 0; i < U16(archive, end + 10); ++i) {
        const int nameLength = U16(archive, at + 28);
        const int local = int(U32(archive, at + 42));
        names.push_back({archive.mid(at + 46, nameLength), archive.mid(local + 30, U16(archive, local + 26)),
                         bool(U16(archive, at + 8) & 0x800), bool(U16(archive, local + 6) & 0x800)});
        at += 46 + nameLength + U16(archive, at + 30) + U16(archive, at + 32);
    }
    return names;
}

// An archive of another program updated in any way: the items that the update does not
// change keep the name bytes and flag they were stored with, as their copied local headers
// have them; a renamed item is written by the writing rule, in both places alike.
TEST_F(ZipWriteTest, UnchangedItemsKeepTheirStoredNames)
{
    using ZipTest::Entry;
    const std::vector<Entry> entries = {
        // Unix zip's UTF-8 without the flag, and CP437 from DOS hosts with characters ANSI lacks.
        Entry{.Name = "Gr\xC3\xBC\xC3\x9F" "e-\xC3\xBC.txt", .Data = "de", .Host = 3, .ExternalAttr = 0100644u << 16},
        Entry{.Name = "\xE4.txt", .Data = "sigma"},
        Entry{.Name = "\xE0.txt", .Data = "alpha"},
        Entry{.Name = "other.txt", .Data = "other"},
    };
    const QStringList names = {QString::fromUtf8("Grüße-ü.txt"), QString::fromUtf8("Σ.txt"),
                               QString::fromUtf8("α.txt"), "other.txt"};
    struct Case {
        const char* Name;
        std::function<void(TZipArchiver&)> Update;
        QString Added;    // the name of a new item, if any
        QString Renamed;  // the new name of other.txt, if any
    };
    const QString renamed = QString::fromUtf8("Σσ.txt");
    const Case cases[] = {
        {"added", [](TZipArchiver& zip) { zip.AddFromString("added.txt", "added"); }, "added.txt", QString()},
        {"archive comment", [](TZipArchiver& zip) { zip.SetComment("comment"); }, QString(), QString()},
        {"attributes", [](TZipArchiver& zip) { zip.ChangeFilesAttr("other.txt", 0x21); }, QString(), QString()},
        {"renamed", [&](TZipArchiver& zip) { zip.RenameFile("other.txt", renamed); }, QString(), renamed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteAll(Archive, ZipTest::Build(entries));
        c.Update(*Make());
        const std::vector<StoredName> stored = StoredNames(ReadAll(Archive));
        ASSERT_EQ(stored.size(), entries.size() + (c.Added.isEmpty() ? 0 : 1));
        for (size_t i = 0; i < stored.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(stored[i].Central, stored[i].Local);
            EXPECT_EQ(stored[i].CentralUtf8, stored[i].LocalUtf8);
            if (i < 3 || (i == 3 && c.Renamed.isEmpty())) {
                EXPECT_EQ(stored[i].Central, entries[i].Name);
                EXPECT_FALSE(stored[i].CentralUtf8);
            }
        }
        if (!c.Renamed.isEmpty()) {
            EXPECT_EQ(stored[3].Central, c.Renamed.toUtf8());
            EXPECT_TRUE(stored[3].CentralUtf8);
        }
        QStringList expected = names;
        if (!c.Renamed.isEmpty())
            expected[3] = c.Renamed;
        if (!c.Added.isEmpty())
            expected << c.Added;
        TZipArchiver zip(nullptr);
        zip.SetFileName(Archive);
        zip.OpenArchive(fmOpenRead);
        QStringList read;
        for (int i = 0; i < zip.DirManager()->CDir.Count(); ++i)
            read << zip.DirManager()->CDir.GetItemPtr(i)->Name;
        EXPECT_EQ(read, expected);
    }
}

TEST_F(ZipWriteTest, RenameDeleteAndOverwriteModes)
{
    {
        auto zip = Make();
        zip->AddFromString("a/data.txt", "data");
        zip->AddFromString("other/a", "leaf");
        zip->AddFromString("README", "upper", 0x20, 32874.0);  // 1990-01-01
        zip->AddFromString("readme", "lower", 0x20, 32874.0);
    }
    const QByteArray written = ReadAll(Archive);
    Make()->DeleteFiles("nomatch*", 10431, QString());
    EXPECT_EQ(ReadAll(Archive), written);

    // The mask "A" names no whole item; the first item whose last part it matches is
    // "other/a", and that item alone is renamed ("a/data.txt" has no folder item).
    Make()->RenameFile("A", "b");
    auto contents = Contents();
    EXPECT_EQ(contents["a/data.txt"], "data");
    EXPECT_EQ(contents["other/b"], "leaf");
    EXPECT_EQ(contents["README"], "upper");
    EXPECT_EQ(contents["readme"], "lower");
    EXPECT_EQ(contents.count("b/data.txt"), 0u);

    // omNever keeps the item; omIfNewer replaces only by a newer file.
    const QByteArray before = ReadAll(Archive);
    {
        auto zip = Make([](TZipArchiver& z) { z.Options()->OverwriteMode = omNever; });
        zip->AddFromString("README", "changed");
    }
    EXPECT_EQ(ReadAll(Archive), before);
    WriteAll(Source + "README", "newer");
    WriteAll(Source + "readme", "older");
    const time_t old = 315532800 + 86400 * 400;  // 1981
    struct timespec times[2] = {{old, 0}, {old, 0}};
    utimensat(AT_FDCWD, QFile::encodeName(Source + "readme").constData(), times, 0);
    {
        auto zip = Make([](TZipArchiver& z) { z.Options()->OverwriteMode = omIfNewer; });
        zip->UpdateFiles("*", 10431, QString());
    }
    contents = Contents();
    EXPECT_EQ(contents["README"], "newer");
    EXPECT_EQ(contents["readme"], "lower");
}

// RenameFile renames the first item the name finds (by its whole name or by its last part)
// and, for a folder, everything below it; the old name standing inside a part stays.
TEST_F(ZipWriteTest, RenameFindsOneItemAndMovesItsFolderTree)
{
    struct Case {
        const char* What;
        QStringList Items;
        QString OldName, NewName;
        bool Recurse;
        // new name -> the item it was; empty when native error 30 is due
        std::map<QString, QString> Expected;
    };
    const QStringList tree{"data/", "data/data.txt", "data/deep/", "data/deep/x", "database.txt", "other/data/y"};
    const std::map<QString, QString> moved{{"x/", "data/"},           {"x/data.txt", "data/data.txt"},
                                           {"x/deep/", "data/deep/"}, {"x/deep/x", "data/deep/x"},
                                           {"database.txt", "database.txt"}, {"other/data/y", "other/data/y"}};
    const std::vector<Case> cases{
        {"whole name before a last part", {"a.txt", "sub/a.txt"}, "a.txt", "b.txt", true,
         {{"b.txt", "a.txt"}, {"sub/a.txt", "sub/a.txt"}}},
        {"last part before a whole name", {"sub/a.txt", "a.txt"}, "a.txt", "b.txt", true,
         {{"sub/b.txt", "sub/a.txt"}, {"a.txt", "a.txt"}}},
        {"the old name inside a part", {"cat/a"}, "A", "b", true, {{"cat/b", "cat/a"}}},
        {"folder tree, any case", tree, "DATA", "x", true, moved},
        {"folder tree without recursion", tree, "data\\", "x", false, moved},
        {"folder found by its last part", {"top/sub/", "top/sub/f.txt", "sub.txt"}, "sub", "new", true,
         {{"top/new/", "top/sub/"}, {"top/new/f.txt", "top/sub/f.txt"}, {"sub.txt", "sub.txt"}}},
        {"a folder without an item of its own", {"a/data.txt"}, "a", "b", true, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Archive = Folder.path() + QString("/rename%1.zip").arg(++n);
        {
            auto zip = Make();
            zip->BeginUpdate();
            for (const QString& item : c.Items)
                zip->AddFromString(item, item.endsWith(u'/') ? QString() : item, item.endsWith(u'/') ? 0x10 : 0x20);
            zip->EndUpdate();
        }
        auto zip = Make([&](TZipArchiver& z) { z.Options()->Recurse = c.Recurse; });
        const int native = NativeErrorOf([&] { zip->RenameFile(c.OldName, c.NewName); });
        zip.reset();
        if (c.Expected.empty()) {
            EXPECT_EQ(native, 30);
            continue;
        }
        EXPECT_EQ(native, -1);
        std::map<QString, QByteArray> expected;
        for (const auto& [name, was] : c.Expected)
            expected[name] = was.endsWith(u'/') ? QByteArray() : was.toUtf8();
        EXPECT_EQ(Contents(), expected);
    }

    // An item added and renamed in one transaction is written under its new name; a later
    // transaction on the same open archive copies it as such.
    Archive = Folder.path() + "/renamed-new.zip";
    auto zip = Make();
    zip->AddFromString("first.txt", "first");
    zip->BeginUpdate();
    zip->AddFromString("n.txt", "new");
    zip->RenameFile("n.txt", "m.txt");
    zip->EndUpdate();
    zip->DeleteFiles("first.txt", 10431, QString());
    zip.reset();
    EXPECT_EQ(Contents(), (std::map<QString, QByteArray>{{"m.txt", "new"}}));
}

// Which files a mask takes from the base folder: a mask without a folder part reaches every
// subfolder while recursing, one with a folder part only through its wildcards, and a folder
// declined as an item is not entered.
TEST_F(ZipWriteTest, MasksReachSubfoldersAndDeclinedFoldersStayShut)
{
    for (const char* name : {"readme.txt", "other.txt", "sub/readme.txt", "sub/note.txt", "sub/deeper/readme.txt"})
        WriteAll(Source + name, name);
    const int files = 10431 & ~0x10;
    struct Case {
        QString Mask;
        int SearchAttr;
        bool Recurse;
        QString Exclusion;
        QString Declined;  // a path ending so is declined in OnConfirmProcessFile
        QStringList Expected;
    };
    const std::vector<Case> cases{
        {"readme.txt", files, true, "", "", {"readme.txt", "sub/deeper/readme.txt", "sub/readme.txt"}},
        {"readme.txt", files, false, "", "", {"readme.txt"}},
        {"sub/readme.txt", files, true, "", "", {"sub/readme.txt"}},
        {"sub\\readme.txt", files, true, "", "", {"sub/readme.txt"}},
        {Source + "sub/readme.txt", files, true, "", "", {"sub/readme.txt"}},
        {"sub/*.txt", files, true, "", "", {"sub/deeper/readme.txt", "sub/note.txt", "sub/readme.txt"}},
        {"*.txt", files, true, "sub\\deeper\\*", "", {"other.txt", "readme.txt", "sub/note.txt", "sub/readme.txt"}},
        {"*", 10431, true, "", "/sub/", {"other.txt", "readme.txt"}},
        {"*", 10431, true, "", "/deeper/",
         {"other.txt", "readme.txt", "sub/", "sub/note.txt", "sub/readme.txt"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mask.toStdString() + " recurse " + std::to_string(c.Recurse) + " declined " +
                     c.Declined.toStdString());
        Archive = Folder.path() + QString("/masks%1.zip").arg(++n);
        {
            auto zip = Make([&](TZipArchiver& z) { z.Options()->Recurse = c.Recurse; });
            zip->OnConfirmProcessFile = [&](TObject*, const QString& path, TZFProcessOperation, bool& confirm) {
                confirm = c.Declined.isEmpty() || !path.endsWith(c.Declined);
            };
            zip->AddFiles(c.Mask, c.SearchAttr, c.Exclusion);
        }
        QStringList names;
        for (const auto& [name, content] : Contents())
            names << name;
        EXPECT_EQ(names, c.Expected);
    }
}

// UpdateFiles runs its items through the item loop: each is confirmed (and can be declined),
// and a failure goes to OnProcessFileFailure, whose Abort leaves the archive as it was.
TEST_F(ZipWriteTest, UpdateGoesThroughTheItemLoop)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        WriteAll(Source + name, QByteArray("old ") + name);
    Make()->AddFiles("*.txt", 10431 & ~0x10, QString());
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        WriteAll(Source + name, QByteArray("new ") + name);
    const QByteArray before = ReadAll(Archive);

    struct Case {
        const char* What;
        QString Declined, Failing;
        TZFAction Answer;
        std::map<QString, QByteArray> Expected;
    };
    const std::vector<Case> cases{
        {"b declined", "b.txt", "", fxaIgnore,
         {{"a.txt", "new a.txt"}, {"b.txt", "old b.txt"}, {"c.txt", "new c.txt"}}},
        {"b fails, ignored", "", "b.txt", fxaIgnore,
         {{"a.txt", "new a.txt"}, {"b.txt", "old b.txt"}, {"c.txt", "new c.txt"}}},
        {"b fails, aborted", "", "b.txt", fxaAbort, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        WriteAll(Archive, before);
        std::vector<std::pair<QString, TZFProcessOperation>> confirmed;
        std::vector<std::pair<QString, int>> failures;
        {
            auto zip = Make();
            zip->OnConfirmProcessFile = [&](TObject*, const QString& name, TZFProcessOperation operation,
                                            bool& confirm) {
                confirmed.emplace_back(name, operation);
                if (name == c.Failing)
                    throw EZFException(33, {name}, nullptr);
                confirm = name != c.Declined;
            };
            zip->OnProcessFileFailure = [&](TObject*, const QString& name, TZFProcessOperation operation, int native,
                                            int, const QString&, TZFAction& action) {
                EXPECT_EQ(operation, poUpdate);
                failures.emplace_back(name, native);
                action = c.Answer;
            };
            zip->UpdateFiles("*", 10431, QString());
        }
        const std::vector<std::pair<QString, TZFProcessOperation>> all{
            {"a.txt", poUpdate}, {"b.txt", poUpdate}, {"c.txt", poUpdate}};
        if (c.Answer == fxaAbort) {
            EXPECT_EQ(confirmed, (std::vector<std::pair<QString, TZFProcessOperation>>(all.begin(), all.begin() + 2)));
            EXPECT_EQ(ReadAll(Archive), before);
        } else {
            EXPECT_EQ(confirmed, all);
            EXPECT_EQ(Contents(), c.Expected);
        }
        EXPECT_EQ(failures, (c.Failing.isEmpty() ? std::vector<std::pair<QString, int>>{}
                                                 : std::vector<std::pair<QString, int>>{{c.Failing, 33}}));
    }
}

// A cancelled transaction takes its pending items with it: a later commit on the same open
// archive writes only what it holds. An item that the file does not hold yet and that fails
// to be written is left out, whatever change was pending on it.
TEST_F(ZipWriteTest, CancelledChangesDoNotReachALaterCommit)
{
    for (const char* name : {"one.txt", "two.txt"})
        WriteAll(Source + name, name);
    auto zip = Make();
    zip->AddFromString("kept.txt", "kept");
    zip->OnConfirmProcessFile = [](TObject*, const QString& path, TZFProcessOperation, bool&) {
        if (path.endsWith("two.txt"))
            throw Exception("refused");
    };
    EXPECT_THROW(zip->AddFiles("*.txt", 10431 & ~0x10, QString()), Exception);
    zip->OnConfirmProcessFile = nullptr;
    zip->AddFromString("later.txt", "later");
    EXPECT_EQ(Contents(), (std::map<QString, QByteArray>{{"kept.txt", "kept"}, {"later.txt", "later"}}));

    // Added, then updated from its file, then its file vanishes before the commit.
    std::vector<QString> failed;
    zip->OnProcessFileFailure = [&](TObject*, const QString& name, TZFProcessOperation, int, int, const QString&,
                                    TZFAction& action) {
        failed.push_back(name);
        action = fxaIgnore;
    };
    zip->BeginUpdate();
    zip->AddFiles("one.txt", 10431 & ~0x10, QString());
    zip->UpdateFiles("one.txt", 10431, QString());
    zip->AddFromString("third.txt", "third");
    ASSERT_TRUE(QFile::remove(Source + "one.txt"));
    zip->EndUpdate();
    zip.reset();
    EXPECT_EQ(failed, std::vector<QString>{"one.txt"});
    EXPECT_EQ(Contents(),
              (std::map<QString, QByteArray>{{"kept.txt", "kept"}, {"later.txt", "later"}, {"third.txt", "third"}}));
}

// A new item that fails to be written is left out, also where it takes the name of an item
// deleted in the same transaction: the deletion stands. A replacement that fails keeps the
// item's old version.
TEST_F(ZipWriteTest, FailedItemNeverBringsBackADeletedOne)
{
    struct Case {
        const char* Title;
        bool DeleteFirst;
        std::map<QString, QByteArray> Expected;
    };
    const Case cases[] = {
        {"deleted, then added anew", true, {{"b.txt", "b"}}},
        {"replaced in place", false, {{"a.txt", "old"}, {"b.txt", "b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        QFile::remove(Archive);
        {
            auto zip = Make();
            zip->AddFromString("a.txt", "old");
            zip->AddFromString("b.txt", "b");
        }
        WriteAll(Source + "a.txt", "new");
        auto zip = Make();
        std::vector<int> natives;
        AnswerFailures(*zip, natives, fxaIgnore);
        zip->BeginUpdate();
        if (c.DeleteFirst)
            zip->DeleteFiles("a.txt");
        zip->AddFiles("a.txt");
        ASSERT_TRUE(QFile::remove(Source + "a.txt"));
        zip->EndUpdate();
        zip.reset();
        EXPECT_EQ(natives, std::vector<int>{33});
        EXPECT_EQ(Contents(), c.Expected);
    }
}

// A commit that fails while it copies what follows the cut (no temporary folder; a copy cut
// short by the file size limit) fails before the archive is touched: the file is byte for
// byte as it was, no temporary file is left, and the same change commits once it can.
TEST_F(ZipWriteTest, CommitThatFailsBeforeTheCutLeavesTheArchive)
{
    struct Case {
        const char* Title;
        int ItemSize;
        bool MissingTempDir;
        rlim_t Limit;
        int Native;  // -1: the stream's own write error
    };
    const Case cases[] = {
        {"a copy cut short by the file size limit", 1050000, false, 1 << 20, 65},
    };
    const QString temp = Folder.path() + "/temp/";
    QDir().mkpath(temp);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        QFile::remove(Archive);
        const std::map<QString, QByteArray> items{
            {"one.bin", Noise(c.ItemSize, 1)}, {"three.bin", Noise(c.ItemSize, 3)}, {"two.bin", Noise(c.ItemSize, 2)}};
        {
            auto zip = Make([](TZipArchiver& z) { z.SetCompressionMode(0); });
            zip->BeginUpdate();
            for (const char* name : {"one.bin", "two.bin", "three.bin"})
                zip->AddFromBuffer(name, items.at(name).constData(), int(items.at(name).size()));
            zip->EndUpdate();
        }
        const QByteArray before = ReadAll(Archive);
        auto zip = Make([&](TZipArchiver& z) { z.SetTempDir(c.MissingTempDir ? Folder.path() + "/missing" : temp); });
        bool failed = false;
        int native = -1;
        {
            FileSizeLimit limit(c.Limit);
            try {
                zip->DeleteFiles("one.bin");
            } catch (const EZFException& error) {
                failed = true;
                native = error.NativeError();
            } catch (const Exception&) {
                failed = true;
            }
        }
        EXPECT_TRUE(failed);
        EXPECT_EQ(native, c.Native);
        EXPECT_TRUE(ReadAll(Archive) == before) << "the archive changed";
        EXPECT_EQ(QDir(temp).entryList(QDir::Files), QStringList());

        zip->SetTempDir(temp);
        zip->DeleteFiles("one.bin");
        zip->CloseArchive();
        auto expected = items;
        expected.erase("one.bin");
        EXPECT_TRUE(Contents() == expected);
    }
}

// A commit that fails after the cut (the new first item runs into the file size limit and the
// failure is answered Abort; a handler throws) puts the complete copy back: the archive is
// byte for byte as it was.
TEST_F(ZipWriteTest, CommitThatFailsAfterTheCutRestoresTheArchive)
{
    {
        auto zip = Make();
        zip->BeginUpdate();
        for (const char* name : {"one.txt", "two.txt", "three.txt"})
            zip->AddFromString(name, QString::fromLatin1(Text(10000, name[1])));
        zip->EndUpdate();
    }
    const QByteArray before = ReadAll(Archive);
    WriteAll(Source + "one.txt", Noise(300000, 9));
    for (const bool throwing : {false, true}) {
        SCOPED_TRACE(throwing ? "a handler throws" : "the file size limit, answered Abort");
        auto zip = Make();
        std::vector<int> natives;
        AnswerFailures(*zip, natives, fxaAbort);
        if (throwing)
            zip->OnFileProgress = [](TObject*, const QString&, double, TZFProcessOperation, TZFProgressPhase phase,
                                     bool&) {
                if (phase == ppProcess)
                    throw std::runtime_error("handler failed");
            };
        {
            FileSizeLimit limit(throwing ? 0 : 64 * 1024);
            if (throwing)
                EXPECT_THROW(zip->AddFiles("one.txt"), std::runtime_error);
            else
                zip->AddFiles("one.txt");
        }
        zip->CloseArchive();
        EXPECT_EQ(natives, throwing ? std::vector<int>{} : std::vector<int>{65});
        EXPECT_TRUE(ReadAll(Archive) == before) << "the archive changed";
    }
}

// An item renamed and then replaced in one transaction, whose new source is gone when the
// commit writes it, keeps the version the file holds under its new name once the failure is
// ignored, also where another item was renamed away from that name.
TEST_F(ZipWriteTest, RenamedItemThatFailsToBeReplacedKeepsItsVersionUnderItsNewName)
{
    struct Case {
        const char* Title;
        std::map<QString, QByteArray> Archive;
        std::vector<std::pair<QString, QString>> Renames;
        std::map<QString, QByteArray> Expected;
    };
    const Case cases[] = {
        {"renamed, then replaced", {{"a.txt", "old a"}}, {{"a.txt", "b.txt"}}, {{"b.txt", "old a"}}},
        {"renamed onto the name of an item renamed away",
         {{"a.txt", "old a"}, {"b.txt", "old b"}},
         {{"b.txt", "c.txt"}, {"a.txt", "b.txt"}},
         {{"b.txt", "old a"}, {"c.txt", "old b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        QFile::remove(Archive);
        {
            auto zip = Make();
            zip->BeginUpdate();
            for (const auto& [name, text] : c.Archive)
                zip->AddFromString(name, QString::fromLatin1(text));
            zip->EndUpdate();
        }
        WriteAll(Source + "b.txt", "new b");
        auto zip = Make();
        std::vector<int> natives;
        AnswerFailures(*zip, natives, fxaIgnore);
        zip->BeginUpdate();
        for (const auto& [from, to] : c.Renames)
            zip->RenameFile(from, to);
        zip->AddFiles("b.txt");
        ASSERT_TRUE(QFile::remove(Source + "b.txt"));
        zip->EndUpdate();
        zip.reset();
        EXPECT_EQ(natives, std::vector<int>{33});
        EXPECT_EQ(Contents(), c.Expected);
    }
}

TEST_F(ZipWriteTest, ItemsByIndex)
{
    {
        auto zip = Make();
        zip->AddFromString("one", "1");
        zip->AddFromString("two", "2");
        zip->AddFromString("three", "3");
    }
    const QByteArray before = ReadAll(Archive);
    auto zip = Make([](TZipArchiver& z) { z.Options()->OverwriteMode = omAlways; });
    struct Case {
        const char* What;
        std::function<void()> Call;
        int Native;
    };
    const std::vector<Case> outside{
        {"delete, no transaction", [&] { zip->DeleteFile(0); }, 22},
        {"update, no transaction", [&] { zip->UpdateFile(0); }, 25},
        {"delete past the end", [&] { zip->DeleteFile(3); }, 21},
        {"update past the end", [&] { zip->UpdateFile(3); }, 24},
        {"delete below 0", [&] { zip->DeleteFile(-1); }, 21},
        {"update below 0", [&] { zip->UpdateFile(-1); }, 24},
    };
    for (const Case& c : outside)
        EXPECT_EQ(NativeErrorOf(c.Call), c.Native) << c.What;
    EXPECT_EQ(ReadAll(Archive), before);

    WriteAll(Source + "three", "new three");
    zip->BeginUpdate();
    EXPECT_EQ(NativeErrorOf([&] { zip->DeleteFile(3); }), 21);
    EXPECT_EQ(NativeErrorOf([&] { zip->UpdateFile(3); }), 24);
    zip->UpdateFile(2);
    zip->DeleteFile(0);
    zip->EndUpdate();
    zip.reset();
    const std::map<QString, QByteArray> expected{{"two", "2"}, {"three", "new three"}};
    EXPECT_EQ(Contents(), expected);
}

TEST_F(ZipWriteTest, SplitSelfExtractorOpensThroughItsLastFile)
{
    QByteArray noise(150000, '\0');
    uint32_t state = 7;
    for (char& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 24);
    }
    WriteAll(Source + "noise.bin", noise);
    WriteAll(Source + "note.txt", "note");
    const QString stub = Folder.path() + "/stub.sh";
    WriteAll(stub, "#!/bin/sh\nunzip -qo \"$0\" -d \"$1\"\nexit\n");
    const QString exe = Folder.path() + "/sfx.exe";
    {
        TZipArchiver zip(nullptr);
        zip.SetFileName(exe);
        zip.SetBaseDir(Source);
        zip.SetSFXStub(stub);
        zip.SetSpanningMode(smSplitting);
        zip.SpanningOptions()->VolumeSize = vsCustom;
        zip.SpanningOptions()->SetCustomVolumeSize(65536);
        zip.OpenArchive();
        zip.BeginUpdate();
        zip.AddFiles("*", 10431 & ~0x10, QString());
        zip.EndUpdate();
        zip.CloseArchive();
    }
    // The self-extractor is the first volume, the directory is in the last file "sfx.zip".
    EXPECT_TRUE(ReadAll(exe).startsWith("#!/bin/sh\n"));
    const QStringList volumes = QDir(Folder.path()).entryList({"sfx.*"}, QDir::Files, QDir::Name);
    EXPECT_EQ(volumes, QStringList({"sfx.exe", "sfx.z02", "sfx.zip"}));
    for (const QString& last : {QString("sfx.zip"), QString("sfx.ZIP")}) {
        if (last != "sfx.zip") {
            ASSERT_TRUE(QFile::rename(Folder.path() + "/sfx.zip", Folder.path() + "/" + last));
        }
        TZipArchiver back(nullptr);
        back.SetFileName(exe);
        back.OpenArchive(fmOpenRead);
        EXPECT_EQ(back.SpanningMode(), smSplitting) << last.toStdString();
        for (const auto& [name, content] : std::map<QString, QByteArray>{{"noise.bin", noise}, {"note.txt", "note"}}) {
            TMemoryStream data;
            back.ExtractToStream(name, &data);
            EXPECT_EQ(QByteArray(static_cast<const char*>(data.Memory()), int(data.Size())), content)
                << last.toStdString() << name.toStdString();
        }
    }
}

// An item that names the archive itself is never refilled from it by UpdateFiles.
TEST_F(ZipWriteTest, UpdateNeverReadsTheArchiveIntoItself)
{
    Archive = Source + "self.zip";
    {
        auto zip = Make();
        zip->BeginUpdate();
        zip->AddFromString("self.zip", "kept");
        zip->AddFromString("other.txt", "other");
        zip->EndUpdate();
    }
    const QByteArray before = ReadAll(Archive);
    {
        auto zip = Make();
        zip->Options()->OverwriteMode = omAlways;
        zip->UpdateFiles("*.*", 10431, QString());
    }
    EXPECT_TRUE(ReadAll(Archive) == before) << "the archive changed";
    const auto contents = Contents();
    EXPECT_EQ(contents.size(), 2u);
    EXPECT_EQ(contents.count("self.zip") ? contents.at("self.zip") : QByteArray(), "kept");
}

// A new split self-extractor abandoned halfway (a volume request cancelled) writes nothing at
// its name and leaves no volume; the files it was to move stay where they were, for their
// sources go only once the set is complete.
TEST_F(ZipWriteTest, SplitSelfExtractorAbandonedHalfwayKeepsTheMovedFiles)
{
    const QByteArray noise = Noise(150000, 9);
    WriteAll(Source + "noise.bin", noise);
    WriteAll(Source + "note.txt", "note");
    const QString stub = Folder.path() + "/stub.sh";
    WriteAll(stub, "#!/bin/sh\nexit\n");
    const QString exe = Folder.path() + "/sfx.exe";
    {
        TZipArchiver zip(nullptr);
        zip.SetFileName(exe);
        zip.SetBaseDir(Source);
        zip.SetSFXStub(stub);
        zip.SetSpanningMode(smSplitting);
        zip.SpanningOptions()->VolumeSize = vsCustom;
        zip.SpanningOptions()->SetCustomVolumeSize(65536);
        zip.OnRequestBlankVolume = [](TObject*, int number, QString&, bool& cancel) { cancel = number == 2; };
        zip.OpenArchive();
        EXPECT_EQ(NativeErrorOf([&] { zip.MoveFiles("*", 10431 & ~0x10, QString()); }), 45);
        EXPECT_FALSE(zip.Active());
        zip.CloseArchive();
    }
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), QStringList({"stub.sh"}));
    EXPECT_TRUE(ReadAll(Source + "noise.bin") == noise);
    EXPECT_EQ(ReadAll(Source + "note.txt"), QByteArray("note"));
}

// A new archive on a caller's stream: the stream is emptied, the stub goes in first, and an
// empty directory follows at once, so the stream is a valid archive from the start.
TEST_F(ZipWriteTest, NewStreamArchiveIsEmptiedAndTakesTheStub)
{
    const QString stub = Folder.path() + "/stub.sh";
    const QByteArray stubBytes = "#!/bin/sh\necho stub\nexit 0\n";
    WriteAll(stub, stubBytes);
    // The empty directory at a given place: the end record alone.
    const auto emptyDirectory = [](uint32_t offset) {
        QByteArray end("PK\x05\x06", 4);
        end += QByteArray(12, '\0');
        for (int shift = 0; shift < 32; shift += 8)
            end += char(offset >> shift);
        end += QByteArray(2, '\0');
        return end;
    };
    TMemoryStream stream;
    stream.WriteBuffer(QByteArray(100, 'x'));
    {
        TZipArchiver zip(nullptr);
        zip.OpenArchive(&stream, true);
        EXPECT_EQ(stream.Bytes(), emptyDirectory(0));
    }
    EXPECT_EQ(stream.Bytes(), emptyDirectory(0));
    {
        TZipArchiver zip(nullptr);
        zip.SetSFXStub(stub);
        zip.OpenArchive(&stream, true);
        EXPECT_EQ(stream.Bytes(), stubBytes + emptyDirectory(uint32_t(stubBytes.size())));
        zip.AddFromString("a.txt", "a");
    }
    EXPECT_TRUE(stream.Bytes().startsWith(stubBytes));
    TZipArchiver back(nullptr);
    back.OpenArchive(&stream, false);
    ASSERT_EQ(back.DirManager()->CDir.Count(), 1);
    EXPECT_EQ(back.DirManager()->CDir.GetItemPtr(0)->LocalHeaderOffset(), stubBytes.size());
    QString text;
    back.ExtractToString("a.txt", text);
    EXPECT_EQ(text, "a");
    back.CloseArchive();

    // A stub that cannot be read leaves the component closed and the stream alone.
    TZipArchiver missing(nullptr);
    missing.SetSFXStub(Folder.path() + "/none.sh");
    const QByteArray before = stream.Bytes();
    EXPECT_EQ(NativeErrorOf([&] { missing.OpenArchive(&stream, true); }), 18);
    EXPECT_FALSE(missing.Active());
    EXPECT_EQ(stream.Bytes(), before);
}

// A split set with a stub is a self-extractor whatever its name: its first volume is the
// ".exe", its last the ".zip". A set of one volume, with a stub or without, is the archive's
// own file alone. Each reads back through its last file without the stub being set.
TEST_F(ZipWriteTest, SplitSetWithAStubIsASelfExtractor)
{
    QByteArray noise(150000, '\0');
    uint32_t state = 5;
    for (char& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 24);
    }
    const QString stub = Folder.path() + "/stub.sh";
    WriteAll(stub, "#!/bin/sh\nexit 0\n");
    struct Case {
        bool Stub;
        QByteArray Content;
        QStringList Volumes;
    };
    const std::vector<Case> cases{{true, noise, {"backup.exe", "backup.z02", "backup.zip"}},
                                  {true, "small", {"backup.zip"}},
                                  {false, "small", {"backup.zip"}}};
    int n = 0;
    for (const Case& c : cases) {
        const QString folder = Folder.path() + QString("/set%1").arg(++n);
        SCOPED_TRACE(folder.toStdString());
        QDir().mkpath(folder);
        WriteAll(Source + "data.bin", c.Content);
        {
            TZipArchiver zip(nullptr);
            zip.SetFileName(folder + "/backup.zip");
            zip.SetBaseDir(Source);
            if (c.Stub)
                zip.SetSFXStub(stub);
            zip.SetSpanningMode(smSplitting);
            zip.SpanningOptions()->VolumeSize = vsCustom;
            zip.SpanningOptions()->SetCustomVolumeSize(65536);
            zip.OpenArchive();
            zip.AddFiles("data.bin", 10431 & ~0x10, QString());
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), c.Volumes);
        EXPECT_EQ(ReadAll(folder + "/" + c.Volumes.front()).startsWith("#!/bin/sh\n"), c.Stub);
        TZipArchiver back(nullptr);
        back.SetFileName(folder + "/backup.zip");
        back.OpenArchive(fmOpenRead);
        TMemoryStream data;
        back.ExtractToStream("data.bin", &data);
        EXPECT_EQ(data.Bytes(), c.Content);
    }
}

TEST_F(ZipWriteTest, ClosingCommitsASplitSetIntoItsVolumes)
{
    QByteArray noise(150000, '\0');
    uint32_t state = 11;
    for (char& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 24);
    }
    WriteAll(Source + "noise.bin", noise);
    auto zip = Make([](TZipArchiver& z) {
        z.SetSpanningMode(smSplitting);
        z.SpanningOptions()->VolumeSize = vsCustom;
        z.SpanningOptions()->SetCustomVolumeSize(65536);
    });
    zip->BeginUpdate();
    zip->AddFiles("*", 10431 & ~0x10, QString());
    zip->CloseArchive();
    EXPECT_EQ(QDir(Folder.path()).entryList({"a.*"}, QDir::Files, QDir::Name), QStringList({"a.z01", "a.z02", "a.zip"}));
    EXPECT_EQ(Contents(), (std::map<QString, QByteArray>{{"noise.bin", noise}}));
}

TEST_F(ZipWriteTest, MoveDeletesSourcesAfterTheCommitButNeverTheArchive)
{
    Archive = Source + "self.zip";
    WriteAll(Source + "m1.txt", "one");
    WriteAll(Source + "sub/m2.txt", "two");
    // A link cycle in the tree ends.
    ASSERT_EQ(symlink("..", QFile::encodeName(Source + "sub/up").constData()), 0);
    {
        auto zip = Make();
        zip->MoveFiles("*", 10431 & ~0x10, QString());
    }
    EXPECT_FALSE(QFile::exists(Source + "m1.txt"));
    EXPECT_FALSE(QFile::exists(Source + "sub/m2.txt"));
    const auto contents = Contents();
    EXPECT_EQ(contents.at("m1.txt"), "one");
    EXPECT_EQ(contents.at("sub/m2.txt"), "two");
    EXPECT_EQ(contents.count("self.zip"), 0u);
}

// The archive named through a link into the folder being moved is still the archive: never
// an item of its own, never deleted as a moved source.
// A file size limit below the archive's size (SIGXFSZ ignored) fails every call that writes
// the archive anew: each raises the engine's error or is aborted at the failure question,
// and the archive is byte for byte as it was, nothing left beside it.
TEST_F(ZipWriteTest, FileSizeLimitBelowTheArchiveLeavesItWhole)
{
    WriteAll(Folder.path() + "/other.zip", ZipTest::Build({{.Name = "c.bin", .Data = Noise(5000, 3), .Method = 0}}));
    const QByteArray original = ZipTest::Build({{.Name = "a.bin", .Data = Noise(6000, 1), .Method = 0},
                                                {.Name = "b.bin", .Data = Noise(6000, 2), .Method = 0}},
                                               {.Comment = "kept"});
    const std::pair<const char*, std::function<void(TZipArchiver&)>> calls[] = {
        {"SetComment", [](TZipArchiver& zip) { zip.SetComment("new"); }},
        {"MergeWith", [this](TZipArchiver& zip) { zip.MergeWith(Folder.path() + "/other.zip"); }},
        {"AddFromString", [](TZipArchiver& zip) { zip.AddFromString("new.txt", "new"); }},
        {"RenameFile", [](TZipArchiver& zip) { zip.RenameFile("a.bin", "renamed.bin"); }},
    };
    for (const auto& [title, call] : calls) {
        SCOPED_TRACE(title);
        WriteAll(Archive, original);
        const QStringList entries = QDir(Folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        auto zip = Make();
        std::vector<int> natives;
        AnswerFailures(*zip, natives, fxaAbort);
        int native = -1;
        {
            FileSizeLimit limit(8000);
            native = NativeErrorOf([&] { call(*zip); });
        }
        zip->CloseArchive();
        EXPECT_TRUE(native == 65 || natives == std::vector<int>{65}) << native;
        EXPECT_TRUE(ReadAll(Archive) == original) << "the archive changed";
        EXPECT_EQ(QDir(Folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entries);
    }
}

// An archive named by a link: a commit replaces the file the link names, which keeps its
// permission bits; the link stays a link to it, and the archive stays open on the new file.
TEST_F(ZipWriteTest, CommitThroughALinkReplacesTheFileItNames)
{
    const QString real = Folder.path() + "/real/a.zip";
    WriteAll(real, ZipTest::Build({{.Name = "a.txt", .Data = "one"}}));
    ASSERT_TRUE(FileSetPermissions(real, 0640));
    const QString link = Folder.path() + "/link.zip";
    ASSERT_TRUE(QFile::link(real, link));
    Archive = link;
    auto zip = Make();
    zip->AddFromString("b.txt", "two");
    zip->AddFromString("c.txt", "three");
    zip->CloseArchive();
    EXPECT_EQ(QFile::symLinkTarget(link), real);
    EXPECT_EQ(FileGetPermissions(real), 0640);
    EXPECT_EQ(QDir(Folder.path() + "/real").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"a.zip"});
    const std::map<QString, QByteArray> expected{{"a.txt", "one"}, {"b.txt", "two"}, {"c.txt", "three"}};
    EXPECT_TRUE(Contents() == expected);
}

// A commit keeps what the file's place in the file system holds: its owner and group (when
// the caller may give them), every hard link to it, and a file in a folder that takes no new
// file is still written (in place, over a complete copy of what it rewrites).
TEST_F(ZipWriteTest, CommitKeepsTheArchivesOwnerLinksAndFolder)
{
    const auto inode = [](const QString& path) {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        return info;
    };
    const std::map<QString, QByteArray> expected{{"a.txt", "one"}, {"b.txt", "two"}};

    // A second hard link sees the new version: the file is not replaced by another one.
    WriteAll(Archive, ZipTest::Build({{.Name = "a.txt", .Data = "one"}}));
    const QString hard = Folder.path() + "/hard.zip";
    ASSERT_EQ(::link(QFile::encodeName(Archive).constData(), QFile::encodeName(hard).constData()), 0);
    {
        auto zip = Make();
        zip->AddFromString("b.txt", "two");
    }
    EXPECT_EQ(inode(Archive).st_ino, inode(hard).st_ino);
    EXPECT_EQ(inode(Archive).st_nlink, 2u);
    EXPECT_TRUE(Contents() == expected);
    QFile::remove(hard);

    // Owner and group, where the caller may set them.
    if (geteuid() == 0) {
        WriteAll(Archive, ZipTest::Build({{.Name = "a.txt", .Data = "one"}}));
        ASSERT_EQ(::chown(QFile::encodeName(Archive).constData(), 4321, 5432), 0);
        {
            auto zip = Make();
            zip->AddFromString("b.txt", "two");
        }
        EXPECT_EQ(inode(Archive).st_uid, 4321u);
        EXPECT_EQ(inode(Archive).st_gid, 5432u);
        EXPECT_TRUE(Contents() == expected);
    }

    // A folder that takes no new file, with the archive writable in it (an unprivileged
    // caller: root may write anywhere, so a child process drops to another user).
    const QString folder = Folder.path() + "/closed";
    const QString scratch = Folder.path() + "/scratch";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(scratch));
    ASSERT_TRUE(FileSetPermissions(scratch, 0777));
    // The other user passes through the run's temporary folders to this one.
    const int sandbox = FileGetPermissions(QDir::tempPath());
    ASSERT_TRUE(FileSetPermissions(QDir::tempPath(), unsigned(sandbox) | 0011));
    ASSERT_TRUE(FileSetPermissions(Folder.path(), 0711));
    const QString closed = folder + "/a.zip";
    WriteAll(closed, ZipTest::Build({{.Name = "a.txt", .Data = "one"}}));
    ASSERT_TRUE(FileSetPermissions(closed, 0666));
    ASSERT_TRUE(FileSetPermissions(folder, 0555));
    const auto commit = [&] {
        TZipArchiver zip(nullptr);
        zip.SetFileName(closed);
        zip.SetTempDir(scratch);
        zip.OpenArchive();
        return NativeErrorOf([&] { zip.AddFromString("b.txt", "two"); });
    };
    int native = -2;
    if (geteuid() == 0) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int code = 2;
            try {
                if (setgid(65534) == 0 && setuid(65534) == 0)
                    code = commit() == -1 ? 0 : 1;
            } catch (...) {
                code = 3;
            }
            _exit(code);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        native = WEXITSTATUS(status) == 0 ? -1 : WEXITSTATUS(status);
    } else {
        native = commit();
    }
    FileSetPermissions(folder, 0755);
    FileSetPermissions(QDir::tempPath(), unsigned(sandbox));
    EXPECT_EQ(native, -1);
    Archive = closed;
    EXPECT_TRUE(Contents() == expected);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"a.zip"});
}

// Copied items keep their data descriptor whole, whichever shape it has: with or without its
// signature, sizes of 4 bytes, or of 8 where the local header has a Zip64 block (while the
// directory record holds small sizes). Deleting the first item moves the others down
// unchanged.
TEST_F(ZipWriteTest, CopiedItemsKeepTheirDataDescriptorsWhole)
{
    for (const bool zip64 : {false, true})
        for (const bool signature : {true, false}) {
            SCOPED_TRACE(QString("Zip64 %1, signature %2").arg(zip64).arg(signature).toStdString());
            std::vector<ZipTest::Entry> entries;
            for (const char* name : {"first.txt", "second.bin", "third.txt"}) {
                ZipTest::Entry entry{.Name = name, .Data = Text(2000, name[0]), .Method = uint16_t(name[1] == 'e' ? 0 : 8)};
                entry.Descriptor = true;
                entry.DescriptorSignature = signature;
                entry.Zip64Descriptor = zip64;
                entries.push_back(entry);
            }
            const QByteArray original = ZipTest::Build(entries);
            const QByteArray first = ZipTest::Build({entries.front()});
            const int second = int(U32(first, first.size() - 6));
            const int directory = int(U32(original, original.size() - 6));
            WriteAll(Archive, original);
            Make()->DeleteFiles("first.txt");
            const QByteArray after = ReadAll(Archive);
            EXPECT_TRUE(after.left(int(U32(after, after.size() - 6))) == original.mid(second, directory - second));
            const std::map<QString, QByteArray> expected{{"second.bin", Text(2000, 's')}, {"third.txt", Text(2000, 't')}};
            EXPECT_TRUE(Contents() == expected);
        }
}

TEST_F(ZipWriteTest, ArchiveNamedThroughALinkIsNeverItsOwnSource)
{
    WriteAll(Source + "m1.txt", "one");
    const QString link = Folder.path() + "/src-link";
    ASSERT_TRUE(QFile::link(Source, link));
    Archive = link + "/self.zip";
    {
        auto zip = Make();
        zip->MoveFiles("*", 10431 & ~0x10, QString());
    }
    ASSERT_TRUE(QFile::exists(Source + "self.zip"));
    EXPECT_FALSE(QFile::exists(Source + "m1.txt"));
    const auto contents = Contents();
    EXPECT_EQ(contents.size(), 1u);
    EXPECT_EQ(contents.count("m1.txt") ? contents.at("m1.txt") : QByteArray(), "one");
}

} // namespace

namespace {

TEST_F(ZipWriteTest, Zip64RoomAndAesWithoutPassword)
{
    // A sparse source near 4 GiB needs the Zip64 room: refused with native 43 while Zip64 is
    // disabled, before any data is written, and the archive stays as it was.
    Make()->AddFromString("small.txt", "small");
    const QByteArray before = ReadAll(Archive);
    const QString huge = Source + "huge.bin";
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(0xFFFFFFF8LL));
    }
    std::vector<int> natives;
    {
        auto zip = Make([](TZipArchiver& z) { z.SetCompressionMode(0); });
        AnswerFailures(*zip, natives, fxaAbort);
        zip->AddFiles("huge.bin");
    }
    EXPECT_EQ(natives, std::vector<int>{43});
    EXPECT_EQ(ReadAll(Archive), before);
    QFile::remove(huge);

    // AES chosen without a password writes a plain item.
    {
        auto zip = Make([](TZipArchiver& z) { z.SetEncryptionMethod(caAES_256); });
        zip->AddFromString("plain.txt", "no password");
    }
    TZipArchiver back(nullptr);
    back.SetFileName(Archive);
    back.OpenArchive(fmOpenRead);
    int index = -1;
    ASSERT_TRUE(back.DirManager()->CDir.FileExists("plain.txt", index));
    const TDirItem* item = back.DirManager()->CDir.GetItemPtr(index);
    EXPECT_EQ(item->CentralDir.compMethod, 8);
    EXPECT_EQ(item->CentralDir.genPurposeFlag & 1, 0);
    EXPECT_TRUE(item->ExtraFields.empty());
}

} // namespace

namespace {

TEST_F(ZipWriteTest, LongPathsAndUnicodeNameBlocks)
{
    EXPECT_FALSE(IsPathTooLong(Source + "short.txt"));
    EXPECT_TRUE(IsPathTooLong(Source + QString(256, u'n')));
    EXPECT_TRUE(IsPathTooLong(QString("/a").repeated(2100)));

    // With UnicodeFilenames every written item carries the name block, which reads back.
    {
        auto zip = Make([](TZipArchiver& z) { z.SetUnicodeFilenames(true); });
        zip->AddFromString(QString::fromUtf8("zażółć.txt"), "pl");
    }
    TZipArchiver back(nullptr);
    back.SetFileName(Archive);
    back.OpenArchive(fmOpenRead);
    const TDirItem* item = back.DirManager()->CDir.GetItemPtr(0);
    EXPECT_EQ(item->Name, QString::fromUtf8("zażółć.txt"));
    ASSERT_EQ(item->ExtraFields.size(), 1u);
    EXPECT_EQ(item->ExtraFields[0].headerID, 0x554E);
    EXPECT_TRUE(item->ExtraFields[0].pData.startsWith("NUCX"));
}

} // namespace

namespace {

// Without CopyToBuffer an item takes Count bytes from Position of the caller's stream (all
// that follow when Count <= 0), also through the traditional encryption's CRC pass.
TEST_F(ZipWriteTest, StreamItemsTakeTheirRange)
{
    TMemoryStream source;
    source.WriteBuffer(QByteArray("0123456789abcdef"));
    source.SetPosition(3);
    {
        auto zip = Make();
        zip->BeginUpdate();
        zip->AddFromStream("range.txt", &source, false, 4, 6);
        zip->AddFromStream("rest.txt", &source, false, 10, 0);
        zip->SetPassword("pw");
        zip->AddFromStream("locked.txt", &source, false, 2, 5);
        zip->EndUpdate();
    }
    EXPECT_EQ(source.Position(), 3);
    TZipArchiver back(nullptr);
    back.SetFileName(Archive);
    back.OpenArchive(fmOpenRead);
    back.SetPassword("pw");
    for (const auto& [name, expected] : std::map<QString, QByteArray>{
             {"range.txt", "456789"}, {"rest.txt", "abcdef"}, {"locked.txt", "23456"}}) {
        TMemoryStream data;
        back.ExtractToStream(name, &data);
        EXPECT_EQ(QByteArray(static_cast<const char*>(data.Memory()), int(data.Size())), expected) << name.toStdString();
    }
}

} // namespace

namespace {

// A mask search finds a hidden file (a dot file here) only when SearchAttr has the hidden
// bit, in a listing and as a single named file; of the files found, one is taken when its
// attributes share a bit with SearchAttr.
TEST_F(ZipWriteTest, HiddenFilesAreAddedOnlyWhenAskedFor)
{
    WriteAll(Source + "plain.txt", "plain");
    WriteAll(Source + ".hidden", "hidden");
    WriteAll(Source + "ro.txt", "read-only");
    ASSERT_TRUE(FileSetAttr(Source + "ro.txt", faReadOnly));
    struct Case {
        QString Mask;
        int SearchAttr;
        QStringList Expected;
    };
    const Case cases[] = {
        {"*", faArchive, {"plain.txt", "ro.txt"}},
        {"*", faArchive | faHidden, {".hidden", "plain.txt", "ro.txt"}},
        {"*", faReadOnly, {"ro.txt"}},
        {Source + ".hidden", faArchive, {}},
        {Source + ".hidden", faArchive | faHidden, {".hidden"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mask.toStdString() + " " + std::to_string(c.SearchAttr));
        QFile::remove(Archive);
        Make()->AddFiles(c.Mask, c.SearchAttr, QString());
        QStringList names;
        for (const auto& [name, content] : Contents())
            names << name;
        EXPECT_EQ(names, c.Expected);
    }
}

// A write that falls short asks OnDiskFull; a cancel there ends the operation as a cancel:
// no failure question, no exception, the archive byte for byte as it was, and an extracted
// file is not left half written.
TEST_F(ZipWriteTest, CancelAtTheDiskFullQuestionEndsAsACancel)
{
    const QByteArray big = Noise(300000, 4);
    {
        auto zip = Make([](TZipArchiver& z) { z.SetCompressionMode(0); });
        zip->BeginUpdate();
        zip->AddFromBuffer("one.bin", big.constData(), int(big.size()));
        zip->AddFromString("two.txt", "two");
        zip->EndUpdate();
    }
    const QByteArray before = ReadAll(Archive);
    WriteAll(Source + "new.bin", Noise(200000, 5));
    const QString out = Folder.path() + "/out/";
    QDir().mkpath(out);
    struct Case {
        const char* Title;
        rlim_t Limit;
        std::function<void(TZipArchiver&)> Operation;
    };
    const Case cases[] = {
        {"the item writer", rlim_t(before.size() + 50000), [](TZipArchiver& zip) { zip.AddFiles("new.bin"); }},
        {"the item copier and the directory", rlim_t(before.size()),
         [](TZipArchiver& zip) { zip.RenameFile("one.bin", QString(200, u'r')); }},
        {"an extracted file", 100000, [&](TZipArchiver& zip) {
             zip.SetBaseDir(out);
             zip.ExtractFiles("one.bin", 10431, QString());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        WriteAll(Archive, before);
        auto zip = Make([](TZipArchiver& z) { z.SetTempDir(QDir::tempPath()); });
        std::vector<int> natives;
        AnswerFailures(*zip, natives, fxaIgnore);
        int asked = 0;
        zip->OnDiskFull = [&](TObject*, int volume, const QString&, bool& cancel) {
            EXPECT_EQ(volume, 0);
            ++asked;
            cancel = true;
        };
        int native = -1;
        {
            FileSizeLimit limit(c.Limit);
            native = NativeErrorOf([&] { c.Operation(*zip); });
        }
        zip->CloseArchive();
        EXPECT_EQ(native, -1);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(natives, std::vector<int>{});
        EXPECT_TRUE(ReadAll(Archive) == before) << "the archive changed";
        EXPECT_FALSE(QFile::exists(out + "one.bin"));
    }
}

// An existing file is replaced only by a complete new version: a damaged item, a skipped
// password, a full disk (answered either way) or a cancel leaves the old file byte for byte,
// with its attributes, and no other file beside it.
TEST_F(ZipWriteTest, ExtractionOverAFileKeepsItUntilTheNewOneIsComplete)
{
    std::vector<ZipTest::Entry> entries(3);
    entries[0] = {.Name = "big.bin", .Data = Noise(300000, 6), .Method = 0};
    entries[1] = {.Name = "bad.txt", .Data = "new bad", .Crc = 0x12345678};
    entries[2] = {.Name = "secret.txt", .Data = "new secret", .Password = "secret"};
    WriteAll(Archive, ZipTest::Build(entries));
    const QString out = Folder.path() + "/out/";
    QDir().mkpath(out);
    const std::map<QString, QByteArray> old{
        {"big.bin", "old big"}, {"bad.txt", "old bad"}, {"secret.txt", "old secret"}};

    struct Case {
        const char* Title;
        QString Mask;
        rlim_t Limit;               // file size limit while extracting (0: none)
        TZFAction Answer;           // to the failure question
        bool CancelAtDiskFull;      // OnDiskFull answers Cancel (else no handler)
        bool CancelProgress;        // OnFileProgress cancels while the data flows
        std::vector<int> Natives;   // the failures asked about
    };
    const Case cases[] = {
        {"a damaged item, Ignore", "bad.txt", 0, fxaIgnore, false, false, {8}},
        {"a damaged item, Abort", "bad.txt", 0, fxaAbort, false, false, {8}},
        {"the password prompt skipped", "secret.txt", 0, fxaIgnore, false, false, {}},
        {"disk full, Cancel at the question", "big.bin", 100000, fxaIgnore, true, false, {}},
        {"disk full without a handler, Ignore", "big.bin", 100000, fxaIgnore, false, false, {65}},
        {"disk full without a handler, Abort", "big.bin", 100000, fxaAbort, false, false, {65}},
        {"cancelled while writing", "big.bin", 0, fxaIgnore, false, true, {}},
        {"every item in one call", "*.*", 100000, fxaIgnore, false, false, {65, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        for (const auto& [name, data] : old) {
            FileSetAttr(out + name, 0);
            WriteAll(out + name, data);
            ASSERT_TRUE(FileSetAttr(out + name, faReadOnly));
        }
        auto zip = Make([&](TZipArchiver& z) { z.SetBaseDir(out); });
        zip->Options()->OverwriteMode = omAlways;
        zip->Options()->ReplaceReadOnly = true;
        std::vector<int> natives;
        AnswerFailures(*zip, natives, c.Answer);
        zip->OnPassword = [](TObject*, const QString&, QByteArray&, bool& skip) { skip = true; };
        if (c.CancelAtDiskFull)
            zip->OnDiskFull = [](TObject*, int, const QString&, bool& cancel) { cancel = true; };
        if (c.CancelProgress) {
            zip->OnFileProgress = [](TObject*, const QString&, double, TZFProcessOperation, TZFProgressPhase phase,
                                     bool& cancel) { cancel = phase == ppProcess; };
        }
        int native = -1;
        {
            FileSizeLimit limit(c.Limit);
            native = NativeErrorOf([&] { zip->ExtractFiles(c.Mask, 10431, QString()); });
        }
        EXPECT_EQ(native, -1);
        EXPECT_EQ(natives, c.Natives);
        for (const auto& [name, data] : old) {
            EXPECT_EQ(ReadAll(out + name), data) << name.toStdString();
            EXPECT_EQ(FileGetAttr(out + name) & faReadOnly, faReadOnly) << name.toStdString();
        }
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  QStringList({"bad.txt", "big.bin", "secret.txt"}));
    }

    // A complete item replaces the file, read-only or not, and takes its time and attributes.
    std::vector<ZipTest::Entry> good(2);
    good[0] = {.Name = "bad.txt", .Data = "good", .ExternalAttr = 0x21};
    good[1] = {.Name = "big.bin", .Data = "big"};
    WriteAll(Archive, ZipTest::Build(good));
    auto zip = Make([&](TZipArchiver& z) { z.SetBaseDir(out); });
    zip->Options()->OverwriteMode = omAlways;
    zip->Options()->ReplaceReadOnly = true;
    zip->ExtractFiles("*.*", 10431, QString());
    EXPECT_EQ(ReadAll(out + "bad.txt"), "good");
    EXPECT_EQ(FileGetAttr(out + "bad.txt") & faReadOnly, faReadOnly);
    EXPECT_EQ(ReadAll(out + "big.bin"), "big");
    EXPECT_EQ(FileGetAttr(out + "big.bin") & faReadOnly, 0);
    EXPECT_EQ(FileAgeDos(out + "big.bin"), int64_t(good[1].DosDate) << 16 | good[1].DosTime);
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"bad.txt", "big.bin", "secret.txt"}));
}

// UpdateFiles refills an item from its file: the file's attributes and time, a comment that
// starts empty; the stored name stays.
TEST_F(ZipWriteTest, UpdatedItemTakesTheFilesAttributesAndTime)
{
    WriteAll(Source + "a.txt", "old");
    {
        auto zip = Make();
        zip->AddFiles("a.txt");
        zip->ChangeFilesComment("a.txt", "a comment");
    }
    WriteAll(Source + "a.txt", "new");
    const time_t later = 315532800 + 86400 * 5000;  // 1993
    struct timespec times[2] = {{later, 0}, {later, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(Source + "a.txt").constData(), times, 0), 0);
    ASSERT_TRUE(FileSetAttr(Source + "a.txt", faReadOnly));
    Make()->UpdateFiles("a.txt", 10431, QString());
    TZipArchiver back(nullptr);
    back.SetFileName(Archive);
    back.OpenArchive(fmOpenRead);
    ASSERT_EQ(back.DirManager()->CDir.Count(), 1);
    const TDirItem* item = back.DirManager()->CDir.GetItemPtr(0);
    EXPECT_EQ(item->Name, "a.txt");
    EXPECT_EQ(item->CentralDir.externalAttr, uint32_t(faReadOnly | faArchive));
    struct tm local {};
    ASSERT_TRUE(localtime_r(&later, &local));
    const uint32_t dosDate = uint32_t((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    const uint32_t dosTime = uint32_t(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    EXPECT_EQ(item->CentralDir.lastModDate, dosDate);
    EXPECT_EQ(item->CentralDir.lastModTime, dosTime);
    EXPECT_EQ(item->Comment, QByteArray());
    EXPECT_EQ(Contents().at("a.txt"), "new");
}

// A merge cancelled in its progress or at the disk-full question cuts the archive back to
// what it was and still closes its progress; nothing is raised.
TEST_F(ZipWriteTest, CancelledMergeClosesItsProgress)
{
    const QString other = Folder.path() + "/other.zip";
    {
        TZipArchiver zip(nullptr);
        zip.SetFileName(other);
        zip.OpenArchive();
        zip.AddFromBuffer("big.bin", Noise(300000, 6).constData(), 300000);
    }
    Make()->AddFromString("mine.txt", "mine");
    const QByteArray before = ReadAll(Archive);
    for (const bool diskFull : {false, true}) {
        SCOPED_TRACE(diskFull ? "at the disk-full question" : "in the file progress");
        auto zip = Make();
        std::vector<TZFProgressPhase> phases;
        zip->OnOverallProgress = [&](TObject*, double, TZFProcessOperation operation, TZFProgressPhase phase, bool&) {
            EXPECT_EQ(operation, poMerge);
            phases.push_back(phase);
        };
        if (diskFull)
            zip->OnDiskFull = [](TObject*, int, const QString&, bool& cancel) { cancel = true; };
        else
            zip->OnFileProgress = [](TObject*, const QString&, double, TZFProcessOperation, TZFProgressPhase,
                                     bool& cancel) { cancel = true; };
        int native = -1;
        {
            FileSizeLimit limit(diskFull ? rlim_t(before.size() + 1000) : 0);
            native = NativeErrorOf([&] { zip->MergeWith(other); });
        }
        EXPECT_EQ(native, -1);
        ASSERT_FALSE(phases.empty());
        EXPECT_EQ(phases.front(), ppStart);
        EXPECT_EQ(phases.back(), ppEnd);
        zip->CloseArchive();
        EXPECT_TRUE(ReadAll(Archive) == before) << "the archive changed";
    }
}

// A stream item (AddFromBuffer, AddFromString) whose write fails keeps its data until its
// fate is final: answered Retry it is written with its data; answered Ignore a new item is
// left out and a replacing one leaves the old version.
TEST_F(ZipWriteTest, FailedStreamItemIsWrittenOnRetry)
{
    struct Case {
        const char* Title;
        TZFAction Answer;
        bool Replacing;
        std::map<QString, QByteArray> Expected;
    };
    const Case cases[] = {
        {"new, retried", fxaRetry, false, {{"kept.txt", "kept"}, {"s.bin", "stream data"}, {"t.txt", "text"}}},
        {"replacing, retried", fxaRetry, true, {{"kept.txt", "kept"}, {"s.bin", "stream data"}, {"t.txt", "text"}}},
        {"new, ignored", fxaIgnore, false, {{"kept.txt", "kept"}}},
        {"replacing, ignored", fxaIgnore, true, {{"kept.txt", "kept"}, {"s.bin", "old s"}, {"t.txt", "old t"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        QFile::remove(Archive);
        {
            auto zip = Make();
            zip->BeginUpdate();
            zip->AddFromString("kept.txt", "kept");
            if (c.Replacing) {
                zip->AddFromString("s.bin", "old s");
                zip->AddFromString("t.txt", "old t");
            }
            zip->EndUpdate();
        }
        auto zip = Make();
        // The failure made below gets the case's answer; any other is ignored, so a retry that
        // cannot succeed does not repeat forever.
        std::vector<int> natives;
        zip->OnProcessFileFailure = [&](TObject*, const QString&, TZFProcessOperation, int native, int,
                                        const QString&, TZFAction& action) {
            natives.push_back(native);
            action = native == 46 ? c.Answer : fxaIgnore;
        };
        // Each item's first write fails once.
        std::set<QString> failedOnce;
        zip->OnFileProgress = [&](TObject*, const QString& name, double, TZFProcessOperation, TZFProgressPhase phase,
                                  bool&) {
            if (phase == ppProcess && failedOnce.insert(name).second)
                throw EZFException(46, nullptr);
        };
        zip->BeginUpdate();
        const QByteArray data = "stream data";
        zip->AddFromBuffer("s.bin", data.constData(), int(data.size()));
        zip->AddFromString("t.txt", "text");
        zip->EndUpdate();
        zip.reset();
        EXPECT_EQ(natives, (std::vector<int>{46, 46}));
        EXPECT_EQ(Contents(), c.Expected);
    }
}

// A repair whose own writing fails ends with the engine's error whatever the caller answers:
// the disk runs full while an item is written, while an item that cannot be decoded is
// carried over as stored, or at the directory. In place the archive stays byte for byte,
// an output is not left behind, and nothing asks a question of its own.
TEST_F(ZipWriteTest, RepairThatCannotWriteEndsWithTheErrorAndKeepsTheArchive)
{
    // Stored items are written back stored at the same sizes, so the repaired archive's
    // directory starts where this one's does.
    const QByteArray archive = ZipTest::Build({{.Name = "first.bin", .Data = Noise(100000, 1), .Method = 0},
                                               {.Name = "carried.bz", .Data = Noise(150000, 2), .Method = 12},
                                               {.Name = "last.bin", .Data = Noise(100000, 3), .Method = 0},
                                               {.Name = "small.txt", .Data = "small", .Method = 0}});
    const rlim_t directory = rlim_t(archive.indexOf("PK\x01\x02"));
    auto boxes = std::make_shared<ScriptedMessageBoxService>();
    const auto previousBoxes = SetMessageBoxService(boxes);
    struct Place {
        const char* Title;
        rlim_t Limit;
    };
    struct Answer {
        const char* Title;
        std::function<void(TZipArchiver&, std::vector<int>&)> SetUp;
    };
    const Place places[] = {{"an item written", 50000}, {"an item carried over", 180000}, {"the directory", directory + 10}};
    const Answer answers[] = {
        {"no events", [](TZipArchiver&, std::vector<int>&) {}},
        {"disk full cancelled",
         [](TZipArchiver& zip, std::vector<int>&) {
             zip.OnDiskFull = [](TObject*, int, const QString&, bool& cancel) { cancel = true; };
         }},
        {"failures ignored", [](TZipArchiver& zip, std::vector<int>& natives) { AnswerFailures(zip, natives, fxaIgnore); }},
    };
    const QString output = Folder.path() + "/out.zip";
    for (const QString& target : {QString(), output})
        for (const Place& place : places)
            for (const Answer& answer : answers) {
                SCOPED_TRACE(std::string(place.Title) + ", " + answer.Title + (target.isEmpty() ? ", in place" : ""));
                WriteAll(Archive, archive);
                const QStringList before = QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden);
                TZipArchiver repair(nullptr);
                repair.SetFileName(Archive);
                repair.SetCompressionMode(0);
                std::vector<int> natives;
                answer.SetUp(repair, natives);
                int native = -1;
                {
                    FileSizeLimit limit(place.Limit);
                    native = NativeErrorOf([&] { repair.RepairArchive(target); });
                }
                EXPECT_EQ(native, 65);
                EXPECT_TRUE(ReadAll(Archive) == archive) << "the archive changed";
                EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden), before);
            }
    EXPECT_TRUE(boxes->Calls().empty());
    SetMessageBoxService(previousBoxes);

    // Without a limit the same repair keeps every item.
    WriteAll(Archive, archive);
    TZipArchiver repair(nullptr);
    repair.SetFileName(Archive);
    repair.SetCompressionMode(0);
    repair.RepairArchive(QString());
    EXPECT_EQ(ReadAll(Archive).indexOf("PK\x01\x02"), int(directory));
}

// A repair needs no room beyond its output: under a file-size limit below an item's decoded
// size but above the repaired archive every item comes back, checked and carried as stored;
// under a limit below the output, the disk-full question names the file being written, in the
// output's folder, and its cancel ends the repair with native error 65 and no output.
TEST_F(ZipWriteTest, RepairNeedsNoRoomBeyondItsOutput)
{
    QByteArray text;
    while (text.size() < (3 << 20))
        text += "line " + QByteArray::number(text.size()) + " of a long text\n";
    const QByteArray sound = ZipTest::Build({{.Name = "big.txt", .Data = text},
                                             {.Name = "damaged.txt", .Data = "damaged", .Crc = 0x1234u}});
    WriteAll(Archive, sound.left(int(sound.indexOf("PK\x01\x02"))));
    const rlim_t size = rlim_t(QFileInfo(Archive).size());
    ASSERT_LT(size, rlim_t(1 << 20));
    QDir().mkpath(Folder.path() + "/out");
    const QString output = Folder.path() + "/out/repaired.zip";
    for (const rlim_t limit : {rlim_t(1 << 20), size / 2}) {
        SCOPED_TRACE(limit);
        QFile::remove(output);
        TZipArchiver repair(nullptr);
        repair.SetFileName(Archive);
        QStringList named;
        repair.OnDiskFull = [&named](TObject*, int, const QString& name, bool& cancel) {
            named << name;
            cancel = true;
        };
        int native = -1;
        {
            FileSizeLimit limited(limit);
            native = NativeErrorOf([&] { repair.RepairArchive(output); });
        }
        if (limit > size) {
            EXPECT_EQ(native, -1);
            EXPECT_TRUE(named.isEmpty());
            if (native != -1)
                continue;
            TZipArchiver back(nullptr);
            back.SetFileName(output);
            back.OpenArchive(fmOpenRead);
            TMemoryStream data;
            back.ExtractToStream("big.txt", &data);
            EXPECT_TRUE(data.Bytes() == text);
        } else {
            EXPECT_EQ(native, 65);
            ASSERT_FALSE(named.isEmpty());
            EXPECT_EQ(QFileInfo(named.front()).absolutePath(), Folder.path() + "/out");
            EXPECT_FALSE(QFileInfo::exists(output));
        }
    }
}

// A split set is never repaired in place (native error 52); repaired into another file with
// a volume missing whose requests are cancelled, it ends with native error 45, leaves no
// output and keeps every file of the set.
TEST_F(ZipWriteTest, RepairOfASplitSetWithAVolumeMissingEndsWithTheCancel)
{
    const QByteArray noise = Noise(150000, 7);
    WriteAll(Source + "noise.bin", noise);
    {
        auto zip = Make([](TZipArchiver& z) {
            z.SetSpanningMode(smSplitting);
            z.SpanningOptions()->VolumeSize = vsCustom;
            z.SpanningOptions()->SetCustomVolumeSize(65536);
        });
        zip->BeginUpdate();
        zip->AddFiles("*", 10431 & ~0x10, QString());
        zip->CloseArchive();
    }
    const QString first = Folder.path() + "/a.z01";
    const QString middle = Folder.path() + "/a.z02";
    ASSERT_TRUE(QFile::exists(middle));
    struct Case {
        const char* Title;
        QString Missing;
        bool Events;
    };
    const Case cases[] = {{"the first volume, prompts cancelled", first, false},
                          {"the middle volume, prompts cancelled", middle, false},
                          {"the first volume, requests cancelled", first, true},
                          {"the middle volume, requests cancelled", middle, true}};
    auto boxes = std::make_shared<ScriptedMessageBoxService>();
    const auto previousBoxes = SetMessageBoxService(boxes);
    const QByteArray kept = ReadAll(first) + ReadAll(middle);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        const QByteArray missing = ReadAll(c.Missing);
        QFile::rename(c.Missing, c.Missing + ".away");
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(Folder.path()).entryList(QDir::Files))
            files[name] = ReadAll(Folder.path() + "/" + name);
        TZipArchiver repair(nullptr);
        repair.SetFileName(Archive);
        if (c.Events) {
            repair.OnRequestFirstVolume = [](TObject*, QString&, bool& cancel) { cancel = true; };
            repair.OnRequestMiddleVolume = [](TObject*, int, QString&, bool& cancel) { cancel = true; };
        } else {
            boxes->Clear();
            for (int i = 0; i < 10; ++i)
                boxes->QueueResult(IDCANCEL);
        }
        EXPECT_EQ(NativeErrorOf([&] { repair.RepairArchive(QString()); }), 52);
        QDir().mkpath(Folder.path() + "/out");
        const QString output = Folder.path() + "/out/repaired.zip";
        EXPECT_EQ(NativeErrorOf([&] { repair.RepairArchive(output); }), 45);
        EXPECT_FALSE(QFileInfo::exists(output));
        std::map<QString, QByteArray> after;
        for (const QString& name : QDir(Folder.path()).entryList(QDir::Files))
            after[name] = ReadAll(Folder.path() + "/" + name);
        EXPECT_TRUE(after == files) << "a file of the set changed";
        QFile::rename(c.Missing + ".away", c.Missing);
        ASSERT_EQ(ReadAll(c.Missing), missing);
    }
    EXPECT_EQ(ReadAll(first) + ReadAll(middle), kept);
    SetMessageBoxService(previousBoxes);
}

// MakeSFX onto its own archive (its name, a link to it, a path through a folder and back),
// open or closed, builds the self-extractor in place: the file holds the stub and then the
// archive, every item reads back, and the file keeps its permission bits. Onto a hard link it
// writes the link's file and leaves the archive alone. An archive that already has a stub
// raises native error 50 and stays as it was.
// An archive whose directory lists its items in another order than the file has no prefix,
// and becomes a self-extractor; a copy cancelled in the progress events leaves no output.
TEST_F(ZipWriteTest, MakeSFXOfAShuffledDirectoryAndACancelledCopy)
{
    const QString stub = Folder.path() + "/stub.bin";
    const QByteArray stubBytes = QByteArray("#!stub\n") + Noise(3000, 9);
    WriteAll(stub, stubBytes);
    // Over 1 MiB, so the copy has more than one piece to cancel.
    const QByteArray big = Noise(3 << 20, 4);
    WriteAll(Archive, ZipTest::Build({{.Name = "one.txt", .Data = Text(5000)},
                                      {.Name = "two.bin", .Data = big, .Method = 0}},
                                     {.DirectoryOrder = {1, 0}}));
    const QString output = Folder.path() + "/out.exe";
    {
        TZipArchiver zip(nullptr);
        zip.SetFileName(Archive);
        zip.SetSFXStub(stub);
        EXPECT_EQ(NativeErrorOf([&] { zip.MakeSFX(output); }), -1);
    }
    const QString kept = Archive;
    Archive = output;
    EXPECT_EQ(Contents(), (std::map<QString, QByteArray>{{"one.txt", Text(5000)}, {"two.bin", big}}));
    Archive = kept;
    EXPECT_TRUE(ReadAll(output).startsWith(stubBytes));

    QFile::remove(output);
    TZipArchiver cancelled(nullptr);
    cancelled.SetFileName(Archive);
    cancelled.SetSFXStub(stub);
    cancelled.OnFileProgress = [](TObject*, const QString&, double, TZFProcessOperation, TZFProgressPhase phase,
                                  bool& cancel) { cancel = phase == ppProcess; };
    EXPECT_EQ(NativeErrorOf([&] { cancelled.MakeSFX(output); }), -1);
    EXPECT_FALSE(QFileInfo::exists(output));
}

TEST_F(ZipWriteTest, MakeSFXOntoItsOwnArchiveBuildsItInPlace)
{
    const QString stub = Folder.path() + "/stub.bin";
    const QByteArray stubBytes = QByteArray("#!stub\n") + Noise(3000, 9);
    WriteAll(stub, stubBytes);
    const QByteArray archive = ZipTest::Build({{.Name = "one.txt", .Data = Text(5000)}, {.Name = "two.txt", .Data = "two"}});
    const std::map<QString, QByteArray> contents{{"one.txt", Text(5000)}, {"two.txt", "two"}};
    const QString link = Folder.path() + "/link.zip";
    const QString hard = Folder.path() + "/hard.zip";
    QDir().mkpath(Folder.path() + "/sub");
    struct Case {
        const char* Title;
        QString Output;
        bool Open;
    };
    const Case cases[] = {
        {"its own name", Archive, false},
        {"its own name, open", Archive, true},
        {"a link to it", link, false},
        {"a path through a folder and back, open", Folder.path() + "/sub/../a.zip", true},
        {"a hard link to it", hard, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        for (const QString& path : {Archive, link, hard})
            QFile::remove(path);
        WriteAll(Archive, archive);
        ASSERT_TRUE(FileSetPermissions(Archive, 0750));
        ASSERT_TRUE(QFile::link(Archive, link));
        ASSERT_EQ(::link(QFile::encodeName(Archive).constData(), QFile::encodeName(hard).constData()), 0);
        {
            TZipArchiver zip(nullptr);
            zip.SetFileName(Archive);
            zip.SetSFXStub(stub);
            if (c.Open)
                zip.OpenArchive();
            EXPECT_EQ(NativeErrorOf([&] { zip.MakeSFX(c.Output); }), -1);
            if (c.Open) {
                EXPECT_TRUE(zip.Active());
                EXPECT_EQ(zip.FileCount(), 2);
            }
        }
        // The file itself takes the self-extractor, whichever name it goes by: its other
        // hard link sees it too.
        const QString made = Archive;
        EXPECT_TRUE(SameFile(Archive, hard));
        EXPECT_TRUE(ReadAll(hard) == ReadAll(Archive));
        const QByteArray bytes = ReadAll(made);
        EXPECT_TRUE(bytes.startsWith(stubBytes));
        EXPECT_EQ(bytes.size(), stubBytes.size() + archive.size());
        EXPECT_EQ(FileGetPermissions(made), 0750);
        const QString kept = Archive;
        Archive = made;
        EXPECT_EQ(Contents(), contents);
        Archive = kept;
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList({"a.zip", "hard.zip", "link.zip", "stub.bin"}));
    }

    // A second stub onto itself is refused, and the archive stays.
    QFile::remove(Archive);
    WriteAll(Archive, archive);
    TZipArchiver again(nullptr);
    again.SetFileName(Archive);
    again.SetSFXStub(stub);
    again.MakeSFX(Archive);
    const QByteArray stubbed = ReadAll(Archive);
    ASSERT_TRUE(stubbed.startsWith(stubBytes));
    EXPECT_EQ(NativeErrorOf([&] { again.MakeSFX(Archive); }), 50);
    EXPECT_TRUE(ReadAll(Archive) == stubbed) << "the archive changed";
}

} // namespace

namespace {

// Reads an archive's directory from its bytes, as the format lays it out: the names in
// directory order, and for each record whose offset does not lead to a local header of the
// same name, a line in problems.
QStringList DirectoryNames(const QByteArray& bytes, QStringList& problems)
{
    QStringList names;
    const int end = int(bytes.lastIndexOf(QByteArray("PK\x05\x06", 4)));
    if (end < 0) {
        problems << "no end record";
        return names;
    }
    const int count = U16(bytes, end + 10);
    int at = end - int(U32(bytes, end + 12));
    for (int i = 0; i < count; ++i) {
        if (bytes.mid(at, 4) != QByteArray("PK\x01\x02", 4)) {
            problems << QString("record %1 missing").arg(i);
            break;
        }
        const int nameLength = U16(bytes, at + 28);
        const QByteArray name = bytes.mid(at + 46, nameLength);
        const qint64 offset = U32(bytes, at + 42);
        names << QString::fromUtf8(name);
        if (offset + 30 > bytes.size() || bytes.mid(int(offset), 4) != QByteArray("PK\x03\x04", 4) ||
            bytes.mid(int(offset) + 30, U16(bytes, int(offset) + 26)) != name)
            problems << QString("%1: no local header at %2").arg(QString::fromUtf8(name)).arg(offset);
        at += 46 + nameLength + U16(bytes, at + 30) + U16(bytes, at + 32);
    }
    return names;
}

// The directory need not follow the order of the file: an item kept in place stays whole, and
// every item rewritten or moved is copied from where it lies, whatever its place in the
// directory. Items a, b and c lie in this order in the file; the directory lists them as given.
TEST_F(ZipWriteTest, DirectoryInAnotherOrderThanTheFile)
{
    const std::vector<ZipTest::Entry> entries{{"a.txt", Text(3000, 'a'), 0},
                                              {"b.txt", Text(2000, 'b'), 8},
                                              {"c.txt", Text(1000, 'c'), 0}};
    const std::map<QString, QByteArray> all{{"a.txt", Text(3000, 'a')},
                                            {"b.txt", Text(2000, 'b')},
                                            {"c.txt", Text(1000, 'c')}};
    const auto without = [&](const QString& name) {
        auto contents = all;
        contents.erase(name);
        return contents;
    };
    auto renamedA = without("a.txt");
    renamedA["z.txt"] = all.at("a.txt");
    auto added = all;
    added["n.txt"] = "new";
    struct Case {
        const char* What;
        std::vector<int> Order;
        std::function<void(TZipArchiver&)> Change;
        std::map<QString, QByteArray> Expected;
        QStringList Listed;
    };
    const std::vector<Case> cases{
        {"b, a, c: delete a", {1, 0, 2}, [](TZipArchiver& z) { z.DeleteFiles("a.txt", 10431, QString()); },
         without("a.txt"), {"b.txt", "c.txt"}},
        {"b, a, c: rename a", {1, 0, 2}, [](TZipArchiver& z) { z.RenameFile("a.txt", "z.txt"); }, renamedA,
         {"b.txt", "z.txt", "c.txt"}},
        {"b, a, c: add", {1, 0, 2}, [](TZipArchiver& z) { z.AddFromString("n.txt", "new"); }, added,
         {"b.txt", "a.txt", "c.txt", "n.txt"}},
        {"a, c, b: delete c", {0, 2, 1}, [](TZipArchiver& z) { z.DeleteFiles("c.txt", 10431, QString()); },
         without("c.txt"), {"a.txt", "b.txt"}},
        {"c, b, a: delete b", {2, 1, 0}, [](TZipArchiver& z) { z.DeleteFiles("b.txt", 10431, QString()); },
         without("b.txt"), {"c.txt", "a.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ZipTest::Options options;
        options.DirectoryOrder = c.Order;
        WriteAll(Archive, ZipTest::Build(entries, options));
        {
            auto zip = Make();
            c.Change(*zip);
        }
        QStringList problems;
        EXPECT_EQ(DirectoryNames(ReadAll(Archive), problems), c.Listed);
        EXPECT_EQ(problems, QStringList());
        EXPECT_EQ(Contents(), c.Expected);
    }

    // A commit cancelled after the cut puts the file back byte for byte.
    ZipTest::Options options;
    options.DirectoryOrder = {1, 0, 2};
    const QByteArray original = ZipTest::Build(entries, options);
    WriteAll(Archive, original);
    {
        auto zip = Make();
        zip->OnFileProgress = [](TObject*, const QString&, double, TZFProcessOperation, TZFProgressPhase phase,
                                 bool& cancel) { cancel = phase == ppProcess; };
        zip->BeginUpdate();
        zip->RenameFile("a.txt", "z.txt");
        zip->AddFromString("n.txt", "new");
        zip->EndUpdate();
    }
    EXPECT_EQ(ReadAll(Archive), original);
}

// An archive behind a prefix whose offsets count from the start of the ZIP data: its folder
// item moves by the prefix with the other items, so every change keeps each record on its
// own local header, the prefix in front and every item's data.
TEST_F(ZipWriteTest, FolderItemOfAPrefixedArchive)
{
    const QByteArray stub = Text(1017, 'k');
    ZipTest::Options options;
    options.Prefix = stub;
    ZipTest::Entry folder{"d/", QByteArray(), 0};
    folder.ExternalAttr = 0x10;
    const QByteArray prefixed = ZipTest::Build(
        {{"a.txt", Text(900, 'a'), 8}, folder, {"d/b.txt", Text(700, 'b'), 0}, {"c.txt", Text(500, 'c'), 8}},
        options);
    const std::map<QString, QByteArray> all{
        {"a.txt", Text(900, 'a')}, {"d/", ""}, {"d/b.txt", Text(700, 'b')}, {"c.txt", Text(500, 'c')}};
    const auto with = [&](std::map<QString, QByteArray> changes, const QStringList& removed) {
        auto contents = all;
        for (const QString& name : removed)
            contents.erase(name);
        contents.merge(changes);
        return contents;
    };
    const QString other = Folder.path() + "/prefixed.zip";
    WriteAll(other, prefixed);
    struct Case {
        const char* What;
        std::function<void(TZipArchiver&)> Change;
        std::map<QString, QByteArray> Expected;
        bool Merged;
    };
    const std::vector<Case> cases{
        {"add", [](TZipArchiver& z) { z.AddFromString("n.txt", "new"); }, with({{"n.txt", "new"}}, {}), false},
        {"rename c.txt", [](TZipArchiver& z) { z.RenameFile("c.txt", "e.txt"); },
         with({{"e.txt", Text(500, 'c')}}, {"c.txt"}), false},
        {"rename d", [](TZipArchiver& z) { z.RenameFile("d", "e"); },
         with({{"e/", ""}, {"e/b.txt", Text(700, 'b')}}, {"d/", "d/b.txt"}), false},
        {"delete the folder item d/", [](TZipArchiver& z) { z.DeleteFiles("d", 10431, QString()); },
         with({}, {"d/"}), false},
        {"merged into another archive", [&](TZipArchiver& z) { z.MergeWith(other); },
         with({{"x.txt", "x"}}, {}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        if (c.Merged) {
            QFile::remove(Archive);
            Make()->AddFromString("x.txt", "x");
        } else {
            WriteAll(Archive, prefixed);
        }
        {
            auto zip = Make();
            c.Change(*zip);
        }
        const QByteArray bytes = ReadAll(Archive);
        QStringList problems;
        DirectoryNames(bytes, problems);
        EXPECT_EQ(problems, QStringList());
        if (!c.Merged) {
            EXPECT_EQ(bytes.left(stub.size()), stub);
        }
        EXPECT_EQ(Contents(), c.Expected);
    }

    // An archive of an empty file and a folder alone moves by the prefix too.
    const QByteArray empties = ZipTest::Build({{"e.txt", QByteArray(), 0}, folder}, options);
    WriteAll(Archive, empties);
    Make()->AddFromString("n.txt", "new");
    const QByteArray bytes = ReadAll(Archive);
    QStringList problems;
    EXPECT_EQ(DirectoryNames(bytes, problems), (QStringList{"e.txt", "d/", "n.txt"}));
    EXPECT_EQ(problems, QStringList());
    EXPECT_EQ(bytes.left(stub.size()), stub);
    EXPECT_EQ(Contents(), (std::map<QString, QByteArray>{{"e.txt", ""}, {"d/", ""}, {"n.txt", "new"}}));

    // A directory that lists the items in another order than the file: the prefix is found
    // from the item that lies first in the file, whichever record comes first.
    ZipTest::Options shuffled = options;
    shuffled.DirectoryOrder = {3, 1, 0, 2};
    const QByteArray listedOtherwise = ZipTest::Build(
        {{"a.txt", Text(900, 'a'), 8}, folder, {"d/b.txt", Text(700, 'b'), 0}, {"c.txt", Text(500, 'c'), 8}},
        shuffled);
    for (const Case& c : cases) {
        if (c.Merged)
            continue;
        SCOPED_TRACE(std::string("listed otherwise: ") + c.What);
        WriteAll(Archive, listedOtherwise);
        {
            auto zip = Make();
            c.Change(*zip);
        }
        const QByteArray changed = ReadAll(Archive);
        QStringList listProblems;
        DirectoryNames(changed, listProblems);
        EXPECT_EQ(listProblems, QStringList());
        EXPECT_EQ(changed.left(stub.size()), stub);
        EXPECT_EQ(Contents(), c.Expected);
    }
}

// An item whose stream is still pending, freshened from its file in the same transaction,
// takes the file's data.
TEST_F(ZipWriteTest, UpdatedItemWithAPendingStreamTakesTheFile)
{
    WriteAll(Source + "u.txt", "file content");
    {
        auto zip = Make();
        zip->BeginUpdate();
        zip->AddFromString("u.txt", "string content");
        zip->UpdateFiles("u.txt", 10431, QString());
        zip->EndUpdate();
    }
    EXPECT_EQ(Contents(), (std::map<QString, QByteArray>{{"u.txt", "file content"}}));
}

// Items of one name are renamed each by its place: one of two "x" in an archive of another
// program, and, in the archive opened again, one of the two items a rename gave one name.
TEST_F(ZipWriteTest, ItemsOfOneNameCanBeRenamed)
{
    WriteAll(Archive, ZipTest::Build({{"x", "first", 0}, {"x", "second", 8}}));
    EXPECT_EQ(NativeErrorOf([&] { Make()->RenameFile("x", "y"); }), -1);
    EXPECT_EQ(Contents(), (std::map<QString, QByteArray>{{"y", "first"}, {"x", "second"}}));

    QFile::remove(Archive);
    {
        auto zip = Make();
        zip->BeginUpdate();
        zip->AddFromString("a.txt", "was a");
        zip->AddFromString("b.txt", "was b");
        zip->EndUpdate();
        zip->RenameFile("a.txt", "b.txt");
    }
    EXPECT_EQ(NativeErrorOf([&] { Make()->RenameFile("b.txt", "a.txt"); }), -1);
    EXPECT_EQ(Contents(), (std::map<QString, QByteArray>{{"a.txt", "was a"}, {"b.txt", "was b"}}));
}

// With UnicodeFilenames, a renamed item's local header carries the Unicode name block of its
// new name, as its directory record does.
TEST_F(ZipWriteTest, RenameWritesTheUnicodeNameBlockInBothHeaders)
{
    const QString renamed = QString::fromUtf8("ä-€.txt");
    {
        auto zip = Make([](TZipArchiver& z) { z.SetUnicodeFilenames(true); });
        zip->AddFromString("first.txt", "first");
        zip->AddFromString("a.txt", "data of a");
        zip->RenameFile("a.txt", renamed);
    }
    // The name block of each header: "NUCX", a count, UTF-16LE units.
    const auto blockName = [](const QByteArray& extra) {
        for (int at = 0; at + 4 <= extra.size(); at += 4 + U16(extra, at + 2))
            if (U16(extra, at) == 0x554E && extra.mid(at + 4, 4) == "NUCX")
                return QString::fromUtf16(reinterpret_cast<const char16_t*>(extra.constData() + at + 12),
                                          qsizetype(U32(extra, at + 8)));
        return QString("(none)");
    };
    const QByteArray bytes = ReadAll(Archive);
    QStringList problems;
    ASSERT_EQ(DirectoryNames(bytes, problems).size(), 2);
    const int end = int(bytes.lastIndexOf(QByteArray("PK\x05\x06", 4)));
    int at = end - int(U32(bytes, end + 12));
    at += 46 + U16(bytes, at + 28) + U16(bytes, at + 30) + U16(bytes, at + 32);  // first.txt
    const QByteArray centralExtra = bytes.mid(at + 46 + U16(bytes, at + 28), U16(bytes, at + 30));
    const int local = int(U32(bytes, at + 42));
    const QByteArray localExtra = bytes.mid(local + 30 + U16(bytes, local + 26), U16(bytes, local + 28));
    EXPECT_EQ(blockName(centralExtra), renamed);
    EXPECT_EQ(blockName(localExtra), renamed);
    EXPECT_EQ(Contents(), (std::map<QString, QByteArray>{{"first.txt", "first"}, {renamed, "data of a"}}));
}

} // namespace
