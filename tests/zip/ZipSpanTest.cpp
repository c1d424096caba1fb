// Spanned sets on removable media: written onto volumes that are asked for one by one and
// filled up to their free space, read back through the volume requests, with the events or
// with the prompts; cancelled requests and full media.
//
// The removable drive is a folder the removable override vouches for; a "shelf" beside it
// keeps the media that are not in the drive, so every volume carries the archive's own name,
// as on real media.
#include "platform/core/Application.h"
#include "platform/rtl/FileAttributes.h"
#include "support/FileBytes.h"
#include "zip/ZFExcept.h"
#include "zip/ZipArchiver.h"
#include "zip/ZipTestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <map>

namespace {

QByteArray Sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// One removable drive and the media put in it: disk n lies on the shelf as "disk<n>" while
// another is in the drive.
struct TDrive {
    QString Archive;  // the archive's name in the drive
    QString Shelf;
    int Inserted = 0;
    void Insert(int disk)
    {
        if (disk == Inserted)
            return;
        if (QFileInfo::exists(Archive))
            QFile::rename(Archive, Shelf + QString("/disk%1").arg(Inserted));
        const QString kept = Shelf + QString("/disk%1").arg(disk);
        if (QFileInfo::exists(kept))
            QFile::rename(kept, Archive);
        Inserted = disk;
    }
    int DiskCount() const { return int(QDir(Shelf).entryList(QDir::Files).size()) + (QFileInfo::exists(Archive) ? 1 : 0); }
    QByteArray Disk(int disk) const
    {
        return ReadAll(disk == Inserted ? Archive : Shelf + QString("/disk%1").arg(disk));
    }
};

// Prompts answered by a person at the drive: each "insert" prompt gets its disk put in.
class TPersonAtTheDrive : public MessageBoxService {
public:
    TPersonAtTheDrive(TDrive& drive, int lastDisk) : Drive(drive), LastDisk(lastDisk) {}
    int Show(const QString& text, const QString&, int) override
    {
        Texts.push_back(text);
        const QRegularExpressionMatch number = QRegularExpression("#(\\d+)$").match(text);
        if (number.hasMatch()) {
            Drive.Insert(number.captured(1).toInt());
        } else if (text == "Please insert the first disk") {
            Drive.Insert(1);
        } else if (text.contains("last disk")) {
            Drive.Insert(WrongLastDisks.empty() ? LastDisk : WrongLastDisks.front());
            if (!WrongLastDisks.empty())
                WrongLastDisks.erase(WrongLastDisks.begin());
        }
        return IDOK;
    }
    TDrive& Drive;
    int LastDisk;
    // Disks put in, one per prompt, before the right one when the last disk is asked for.
    std::vector<int> WrongLastDisks;
    QStringList Texts;
};

class ZipSpanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        Source = Folder.path() + "/src/";
        Drive.Archive = Folder.path() + "/drive/backup.zip";
        Drive.Shelf = Folder.path() + "/shelf";
        Temp = Folder.path() + "/temp";
        for (const QString& folder : {Source, Folder.path() + "/drive", Drive.Shelf, Temp})
            QDir().mkpath(folder);
        Files = {{"noise.bin", NoiseBytes(300000, 7)}, {"notes/a.txt", QByteArray(20000, 'a')},
                 {"notes/b.txt", "bee"}, {"empty.txt", QByteArray()}};
        for (const auto& [name, data] : Files)
            WriteAll(Source + name, data);
        SetRemovablePathOverride(true);
        SetFreeDiskSpaceOverride(100000);
        Boxes = std::make_shared<ScriptedMessageBoxService>();
        PreviousBoxes = SetMessageBoxService(Boxes);
    }
    void TearDown() override
    {
        SetRemovablePathOverride(std::nullopt);
        SetFreeDiskSpaceOverride(std::nullopt);
        SetMessageBoxService(PreviousBoxes);
    }
    std::unique_ptr<TZipArchiver> Spanning()
    {
        auto zip = std::make_unique<TZipArchiver>(nullptr);
        zip->SetFileName(Drive.Archive);
        zip->SetBaseDir(Source);
        zip->SetTempDir(Temp);
        zip->SetSpanningMode(smSpanning);
        zip->SetCompressionMode(0);
        return zip;
    }
    void WriteSet(TZipArchiver& zip)
    {
        zip.OpenArchive(fmCreate);
        zip.BeginUpdate();
        zip.AddFiles("*", 10431 & ~0x10, QString());
        zip.EndUpdate();
    }
    // Every item read back by a new component through its volume requests.
    std::map<QString, QByteArray> ReadBack(const std::function<void(TZipArchiver&)>& setUp)
    {
        std::map<QString, QByteArray> contents;
        TZipArchiver zip(nullptr);
        zip.SetFileName(Drive.Archive);
        setUp(zip);
        zip.OpenArchive(fmOpenRead);
        EXPECT_EQ(zip.SpanningMode(), smSpanning);
        for (int i = 0; i < zip.DirManager()->CDir.Count(); ++i) {
            const QString name = zip.DirManager()->CDir.GetItemPtr(i)->Name;
            TMemoryStream stream;
            zip.ExtractToStream(name, &stream);
            contents[name] = Sha256(stream.Bytes());
        }
        return contents;
    }
    std::map<QString, QByteArray> Expected() const
    {
        std::map<QString, QByteArray> hashes;
        for (const auto& [name, data] : Files)
            hashes[name] = Sha256(data);
        return hashes;
    }

    QTemporaryDir Folder;
    QString Source;
    QString Temp;
    TDrive Drive;
    std::map<QString, QByteArray> Files;
    std::shared_ptr<ScriptedMessageBoxService> Boxes;
    std::shared_ptr<MessageBoxService> PreviousBoxes;
};

TEST_F(ZipSpanTest, WrittenAndReadBackThroughTheRequestEvents)
{
    std::vector<int> blank;
    std::vector<int> full;
    std::vector<std::pair<TZFProgressPhase, int>> copied;
    {
        auto zip = Spanning();
        zip->OnRequestBlankVolume = [&](TObject*, int number, QString& name, bool&) {
            EXPECT_EQ(name, Drive.Archive);
            blank.push_back(number);
            Drive.Insert(number);
            // Disk 2 comes in nearly full at first; the disk-full answer cleans it.
            SetFreeDiskSpaceOverride(number == 2 && full.empty() ? 30000 : 100000);
        };
        zip->OnDiskFull = [&](TObject*, int number, const QString& name, bool&) {
            EXPECT_EQ(name, Drive.Archive);
            full.push_back(number);
        };
        zip->OnCopyTempFileProgress = [&](TObject*, double progress, TZFProgressPhase phase, bool&) {
            copied.push_back({phase, int(progress)});
        };
        WriteSet(*zip);
        EXPECT_EQ(zip->SpanningMode(), smSpanning);
        // The last disk is the open volume.
        EXPECT_EQ(zip->Size(), QFileInfo(Drive.Archive).size());
        EXPECT_TRUE(zip->VolumeNumberInfo().LastVolume());
        EXPECT_EQ(zip->VolumeNumberInfo().VolumeNumber(), 3);
        // A spanned set is made in one transaction.
        EXPECT_EQ(NativeErrorOf([&] { zip->BeginUpdate(); }), 62);
    }
    // 320 KB on media with 100,000 bytes free: four disks, each filled to its free space.
    const int disks = Drive.DiskCount();
    ASSERT_EQ(disks, 4);
    std::vector<int> expectedBlank{1, 2, 2, 3, 4};
    EXPECT_EQ(blank, expectedBlank);
    EXPECT_EQ(full, std::vector<int>{2});
    for (int disk = 1; disk <= disks; ++disk) {
        EXPECT_LE(Drive.Disk(disk).size(), 100000) << disk;
        if (disk < disks) {
            EXPECT_GT(Drive.Disk(disk).size(), 99000) << disk;
        }
    }
    // The first volume starts with a local header, the last ends with the end record naming
    // the last disk; the temporary file is gone.
    EXPECT_TRUE(Drive.Disk(1).startsWith("PK\x03\x04"));
    const QByteArray last = Drive.Disk(disks);
    EXPECT_EQ(last.mid(last.size() - 22, 4), QByteArray("PK\x05\x06"));
    EXPECT_EQ(uchar(last[last.size() - 18]), disks - 1);
    EXPECT_TRUE(QDir(Temp).isEmpty());
    ASSERT_GE(copied.size(), 2u);
    EXPECT_EQ(copied.front(), std::make_pair(ppStart, 0));
    EXPECT_EQ(copied.back(), std::make_pair(ppEnd, 100));

    // Read back from the last disk, which is still in the drive: each other disk is asked for
    // when its items are read.
    std::vector<QString> asked;
    const auto content = ReadBack([&](TZipArchiver& zip) {
        zip.OnRequestFirstVolume = [&](TObject*, QString& name, bool&) {
            EXPECT_EQ(name, Drive.Archive);
            asked.push_back("first");
            Drive.Insert(1);
        };
        zip.OnRequestMiddleVolume = [&](TObject*, int number, QString& name, bool&) {
            EXPECT_EQ(name, Drive.Archive);
            asked.push_back(QString("middle %1").arg(number));
            Drive.Insert(number);
        };
        zip.OnRequestLastVolume = [&](TObject*, QString&, bool&) {
            asked.push_back("last");
            Drive.Insert(disks);
        };
    });
    EXPECT_EQ(content, Expected());
    EXPECT_EQ(asked, (std::vector<QString>{"first", "middle 2", "middle 3", "last"}));

    // Opened with the first disk in the drive, which holds no end record: the last disk is
    // asked for first.
    Drive.Insert(1);
    asked.clear();
    const auto fromFirst = ReadBack([&](TZipArchiver& zip) {
        zip.OnRequestLastVolume = [&](TObject*, QString&, bool&) {
            asked.push_back("last");
            Drive.Insert(disks);
        };
        zip.OnRequestFirstVolume = [&](TObject*, QString&, bool&) { Drive.Insert(1); };
        zip.OnRequestMiddleVolume = [&](TObject*, int number, QString&, bool&) { Drive.Insert(number); };
    });
    EXPECT_EQ(fromFirst, Expected());
    EXPECT_EQ(asked.front(), "last");
    EXPECT_TRUE(Boxes->Calls().empty());
}

TEST_F(ZipSpanTest, WrittenAndReadBackThroughThePrompts)
{
    auto person = std::make_shared<TPersonAtTheDrive>(Drive, 4);
    SetMessageBoxService(person);
    {
        auto zip = Spanning();
        WriteSet(*zip);
    }
    ASSERT_EQ(Drive.DiskCount(), 4);
    EXPECT_EQ(person->Texts, QStringList({"Please insert a blank disk #1", "Please insert a blank disk #2",
                                          "Please insert a blank disk #3", "Please insert a blank disk #4"}));

    // Reading from the first disk: the last disk is asked for (disk 2, put in by mistake, holds
    // no end record either, so it is asked for again), then each disk as it is needed.
    Drive.Insert(1);
    person->Texts.clear();
    person->WrongLastDisks = {2};
    std::map<QString, QByteArray> content;
    TZipArchiver zip(nullptr);
    zip.SetFileName(Drive.Archive);
    zip.OpenArchive(fmOpenRead);
    EXPECT_EQ(person->Texts, QStringList({"Please insert the last disk", "Please insert the last disk"}));
    EXPECT_EQ(zip.VolumeNumberInfo().VolumeNumber(), 3);
    EXPECT_EQ(zip.VolumeFileName(), Drive.Archive);
    person->Texts.clear();
    for (int i = 0; i < zip.DirManager()->CDir.Count(); ++i) {
        const QString name = zip.DirManager()->CDir.GetItemPtr(i)->Name;
        TMemoryStream stream;
        zip.ExtractToStream(name, &stream);
        content[name] = Sha256(stream.Bytes());
    }
    EXPECT_EQ(content, Expected());
    EXPECT_EQ(person->Texts, QStringList({"Please insert the first disk", "Please insert disk #2",
                                          "Please insert disk #3", "Please insert the last disk"}));
}

TEST_F(ZipSpanTest, LastDiskWithoutItsFileIsAskedForByName)
{
    // No archive in the drive at all: the prompt for the last disk repeats with the file's name
    // until it is declined.
    Boxes->QueueResult(IDOK);
    Boxes->QueueResult(IDCANCEL);
    TZipArchiver zip(nullptr);
    zip.SetFileName(Drive.Archive);
    EXPECT_EQ(NativeErrorOf([&] { zip.OpenArchive(fmOpenRead); }), 45);
    ASSERT_EQ(Boxes->Calls().size(), 2u);
    EXPECT_EQ(Boxes->Calls()[0].Text, "Please insert the last disk");
    EXPECT_EQ(Boxes->Calls()[1].Text, "File '" + Drive.Archive +
                                          "' not found on inserted disk. Please insert last disk with required file");
    EXPECT_FALSE(zip.Active());
}

TEST_F(ZipSpanTest, CancelledRequestsLeaveTheOldArchive)
{
    // An older archive is on every disk; the new set is abandoned at some point, or completes
    // (and only then is the file moved into it gone).
    const QByteArray old = NoiseBytes(5000, 99);
    struct Case {
        const char* Name;
        int CancelAtDisk;        // the blank request for this disk is declined (0: none)
        bool DiskFullPrompt;     // the disk-full prompt appears and is declined
        bool CancelCopy;         // OnCopyTempFileProgress cancels
    };
    const Case cases[] = {
        {"completed", 0, false, false},
        {"first blank disk declined", 1, false, false},
        {"third blank disk declined", 3, false, false},
        {"disk-full prompt declined", 0, true, false},
        {"copy cancelled", 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QDir(Drive.Shelf).removeRecursively();
        QDir().mkpath(Drive.Shelf);
        Drive.Inserted = 1;
        WriteAll(Drive.Archive, old);
        for (int disk = 2; disk <= 4; ++disk)
            WriteAll(Drive.Shelf + QString("/disk%1").arg(disk), old);
        WriteAll(Source + "moved.txt", "moved");
        SetFreeDiskSpaceOverride(100000);
        Boxes->Clear();
        Boxes->QueueResult(IDCANCEL);

        auto zip = Spanning();
        zip->OnRequestBlankVolume = [&](TObject*, int number, QString&, bool& cancel) {
            Drive.Insert(number);
            cancel = number == c.CancelAtDisk;
            if (c.DiskFullPrompt && number == 2)
                SetFreeDiskSpaceOverride(40000);
        };
        zip->OnCopyTempFileProgress = [&](TObject*, double, TZFProgressPhase phase, bool& cancel) {
            cancel = c.CancelCopy && phase == ppStart;
        };
        zip->OpenArchive(fmCreate);
        zip->BeginUpdate();
        zip->AddFiles("*", 10431 & ~0x10, QString());
        zip->MoveFiles("moved.txt", 10431, QString());
        const bool complete = !c.CancelAtDisk && !c.DiskFullPrompt && !c.CancelCopy;
        EXPECT_EQ(NativeErrorOf([&] { zip->EndUpdate(); }), complete ? -1 : 45);
        EXPECT_EQ(zip->Active(), complete);
        zip.reset();
        if (complete) {
            EXPECT_FALSE(QFileInfo::exists(Source + "moved.txt"));
            EXPECT_TRUE(QDir(Temp).isEmpty());
            EXPECT_TRUE(Boxes->Calls().empty());
            continue;
        }

        // The disk in the drive when the request was declined, and every later one, holds the
        // old archive; the moved file and no temporary file are left.
        const int from = c.CancelAtDisk ? c.CancelAtDisk : c.DiskFullPrompt ? 2 : 1;
        for (int disk = from; disk <= 4; ++disk)
            EXPECT_EQ(Drive.Disk(disk), old) << disk;
        EXPECT_TRUE(QFileInfo::exists(Source + "moved.txt"));
        EXPECT_TRUE(QDir(Temp).isEmpty());
        if (c.DiskFullPrompt) {
            ASSERT_EQ(Boxes->Calls().size(), 1u);
            EXPECT_EQ(Boxes->Calls()[0].Text, "Disk is full. Required free space: 65537 bytes, but available only: "
                                              "40000 bytes. Clean the disk or find another blank disk");
        } else {
            EXPECT_TRUE(Boxes->Calls().empty());
        }
    }
}

TEST_F(ZipSpanTest, FixedVolumeSizeAndDeclinedReadRequests)
{
    // A volume size above the free space: the disk-full prompt names it.
    {
        Boxes->QueueResult(IDOK);     // blank disk #1
        Boxes->QueueResult(IDCANCEL); // disk full
        auto zip = Spanning();
        zip->SpanningOptions()->VolumeSize = vsCustom;
        zip->SpanningOptions()->SetCustomVolumeSize(150000);
        zip->OpenArchive(fmCreate);
        zip->BeginUpdate();
        zip->AddFromString("a.txt", "a");
        // Closing commits, and the set goes onto its media.
        EXPECT_EQ(NativeErrorOf([&] { zip->CloseArchive(); }), 45);
        ASSERT_EQ(Boxes->Calls().size(), 2u);
        EXPECT_EQ(Boxes->Calls()[1].Text, "Disk is full. Required free space: 150000 bytes, but available only: "
                                          "100000 bytes. Clean the disk or find another blank disk");
    }
    // Volumes of 65,536 bytes on media with room for more.
    SetFreeDiskSpaceOverride(1000000);
    {
        auto zip = Spanning();
        zip->SpanningOptions()->VolumeSize = vsCustom;
        zip->SpanningOptions()->SetCustomVolumeSize(1000);
        zip->OnRequestBlankVolume = [&](TObject*, int number, QString&, bool&) { Drive.Insert(number); };
        WriteSet(*zip);
    }
    // About 320 KB in volumes of 65,536 bytes.
    ASSERT_EQ(Drive.DiskCount(), 5);
    for (int disk = 1; disk <= 5; ++disk)
        EXPECT_LE(Drive.Disk(disk).size(), 65536) << disk;

    // A declined request for a volume fails the item with native error 45: in the item loop it
    // stops the loop without a question.
    TZipArchiver zip(nullptr);
    zip.SetFileName(Drive.Archive);
    zip.SetBaseDir(Folder.path() + "/out/");
    zip.OnRequestFirstVolume = [&](TObject*, QString&, bool& cancel) { cancel = true; };
    zip.OpenArchive(fmOpenRead);
    Boxes->Clear();
    TMemoryStream stream;
    EXPECT_EQ(NativeErrorOf([&] { zip.ExtractToStream("noise.bin", &stream); }), 45);
    zip.ExtractFiles("*.*", 10431, QString());
    EXPECT_TRUE(Boxes->Calls().empty());
    EXPECT_FALSE(QFileInfo::exists(Folder.path() + "/out/noise.bin"));
}

TEST_F(ZipSpanTest, AdvancedNamingAndTheStubOnTheFirstVolume)
{
    // With AdvancedNaming every disk's file has its number; the last takes the archive's name,
    // also when the handler names the volumes through a link to the archive's folder.
    const QString driveLink = Folder.path() + "/drive-link";
    ASSERT_TRUE(QFile::link(Folder.path() + "/drive", driveLink));
    for (const bool throughLink : {true, false}) {
        SCOPED_TRACE(throughLink ? "volumes named through a link" : "volumes named as asked");
        for (const QString& file : QDir(Folder.path() + "/drive").entryList(QDir::Files))
            QFile::remove(Folder.path() + "/drive/" + file);
        {
            auto zip = Spanning();
            zip->SpanningOptions()->AdvancedNaming = true;
            zip->OnRequestBlankVolume = [&](TObject*, int number, QString& name, bool&) {
                const QString file = QString("/backup_%1.zip").arg(number, 3, 10, QChar('0'));
                EXPECT_EQ(name, Folder.path() + "/drive" + file);
                if (throughLink)
                    name = driveLink + file;
            };
            WriteSet(*zip);
        }
        EXPECT_EQ(QDir(Folder.path() + "/drive").entryList(QDir::Files, QDir::Name),
                  QStringList({"backup.zip", "backup_001.zip", "backup_002.zip", "backup_003.zip"}));
    }
    TZipArchiver back(nullptr);
    back.SetFileName(Drive.Archive);
    back.OpenArchive(fmOpenRead);
    TMemoryStream stream;
    back.ExtractToStream("noise.bin", &stream);
    EXPECT_EQ(stream.Bytes(), Files["noise.bin"]);

    // A stub larger than the first volume cannot be placed.
    const QString stub = Folder.path() + "/stub.sh";
    WriteAll(stub, QByteArray(70000, '#'));
    auto zip = Spanning();
    zip->SetFileName(Folder.path() + "/drive/sfx.zip");
    zip->SetSFXStub(stub);
    zip->SpanningOptions()->FirstVolumeSize = 65536;
    EXPECT_EQ(NativeErrorOf([&] { zip->OpenArchive(fmCreate); }), 47);
}

// With a stub the set is a self-extractor: every disk is asked for under the ".exe" name, the
// first starts with the stub, and the last takes the archive's own name.
TEST_F(ZipSpanTest, WithAStubEveryDiskIsAskedForAsTheExe)
{
    const QString stub = Folder.path() + "/stub.sh";
    WriteAll(stub, "#!/bin/sh\nexit 0\n");
    const QString exe = Folder.path() + "/drive/backup.exe";
    QStringList asked;
    {
        auto zip = Spanning();
        zip->SetSFXStub(stub);
        zip->OnRequestBlankVolume = [&](TObject*, int number, QString& name, bool&) {
            asked << name;
            // The disk before goes to the shelf.
            if (QFileInfo::exists(exe))
                QFile::rename(exe, Drive.Shelf + QString("/disk%1.exe").arg(number - 1));
        };
        WriteSet(*zip);
    }
    ASSERT_GE(asked.size(), 3);
    EXPECT_EQ(asked, QStringList(asked.size(), exe));
    EXPECT_EQ(QDir(Folder.path() + "/drive").entryList(QDir::Files), QStringList{"backup.zip"});
    EXPECT_TRUE(ReadAll(Drive.Shelf + "/disk1.exe").startsWith("#!/bin/sh\n"));
}

TEST_F(ZipSpanTest, DirectoryAcrossVolumes)
{
    // Forty items with comments of 3,000 bytes: the directory needs two disks and more.
    QDir(Source).removeRecursively();
    std::map<QString, QByteArray> expected;
    for (int i = 0; i < 40; ++i) {
        const QString name = QString("f%1.txt").arg(i, 2, 10, QChar('0'));
        expected[name] = NoiseBytes(100, uint32_t(i));
        WriteAll(Source + name, expected[name]);
    }
    const QByteArray comment(3000, 'c');
    {
        auto zip = Spanning();
        zip->OnRequestBlankVolume = [&](TObject*, int number, QString&, bool&) { Drive.Insert(number); };
        zip->OpenArchive(fmCreate);
        zip->BeginUpdate();
        zip->AddFiles("*", 10431 & ~0x10, QString());
        zip->ChangeFilesComment("*", comment);
        zip->EndUpdate();
    }
    ASSERT_EQ(Drive.DiskCount(), 2);
    TZipArchiver zip(nullptr);
    zip.SetFileName(Drive.Archive);
    zip.OnRequestFirstVolume = [&](TObject*, QString&, bool&) { Drive.Insert(1); };
    zip.OnRequestLastVolume = [&](TObject*, QString&, bool&) { Drive.Insert(2); };
    zip.OpenArchive(fmOpenRead);
    ASSERT_EQ(zip.DirManager()->CDir.Count(), 40);
    for (int i = 0; i < 40; ++i) {
        const TDirItem* item = zip.DirManager()->CDir.GetItemPtr(i);
        EXPECT_EQ(item->Comment, comment);
        TMemoryStream stream;
        zip.ExtractToStream(item->Name, &stream);
        EXPECT_EQ(stream.Bytes(), expected[item->Name]) << item->Name.toStdString();
    }
}

// A new set lives in a temporary file until it goes onto its media; with TempDir inside the
// folder being added, also when TempDir is named through a link, that file is never taken
// in, by either form of AddFiles.
TEST_F(ZipSpanTest, NewSetNeverTakesInItsTemporaryFile)
{
    const QString staging = Source + "tmp/";
    QDir().mkpath(staging);
    const QString link = Folder.path() + "/staging-link";
    ASSERT_TRUE(QFile::link(staging, link));
    for (const QString& tempDir : {staging, link + "/"}) {
        for (const bool withParameters : {true, false}) {
            SCOPED_TRACE((withParameters ? "AddFiles with parameters, TempDir "
                                         : "AddFiles with the property masks, TempDir ") +
                         tempDir.toStdString());
            QDir(Drive.Shelf).removeRecursively();
            QDir().mkpath(Drive.Shelf);
            QFile::remove(Drive.Archive);
            Drive.Inserted = 1;
            {
                auto zip = Spanning();
                zip->SetTempDir(tempDir);
                zip->Options()->SearchAttr = 10431 & ~0x10;
                zip->OnRequestBlankVolume = [&](TObject*, int number, QString&, bool&) { Drive.Insert(number); };
                zip->OpenArchive(fmCreate);
                if (withParameters) {
                    zip->AddFiles("*", 10431 & ~0x10, QString());
                } else {
                    zip->FileMasks()->Add("*");
                    zip->AddFiles();
                }
            }
            // 320 KB of files on media with 100,000 bytes free.
            const int disks = Drive.DiskCount();
            EXPECT_EQ(disks, 4);
            const auto content = ReadBack([&](TZipArchiver& zip) {
                zip.OnRequestFirstVolume = [&](TObject*, QString&, bool&) { Drive.Insert(1); };
                zip.OnRequestMiddleVolume = [&](TObject*, int number, QString&, bool&) { Drive.Insert(number); };
                zip.OnRequestLastVolume = [&](TObject*, QString&, bool&) { Drive.Insert(disks); };
            });
            EXPECT_EQ(content, Expected());
            EXPECT_EQ(QDir(staging).entryList(QDir::Files), QStringList());
        }
    }
}

TEST_F(ZipSpanTest, DamagedArchiveOnRemovableMediaIsRepairedWithoutAsking)
{
    // An archive cut before its directory looks like the first volume of a spanned set when it
    // is opened, but checking and repairing take it for what it is.
    {
        TZipArchiver zip(nullptr);
        zip.SetFileName(Drive.Archive);
        zip.SetBaseDir(Source);
        zip.OpenArchive(fmCreate);
        zip.AddFiles("notes/*", 10431 & ~0x10, QString());
        zip.CloseArchive();
    }
    QByteArray bytes = ReadAll(Drive.Archive);
    const int directory = bytes.indexOf("PK\x01\x02");
    ASSERT_GT(directory, 0);
    WriteAll(Drive.Archive, bytes.left(directory));
    TZipArchiver zip(nullptr);
    zip.SetFileName(Drive.Archive);
    EXPECT_TRUE(zip.IsValidArchiveFile());
    const QString fixed = Folder.path() + "/drive/fixed.zip";
    zip.RepairArchive(fixed);
    EXPECT_TRUE(Boxes->Calls().empty());
    TZipArchiver back(nullptr);
    back.SetFileName(fixed);
    back.OpenArchive(fmOpenRead);
    QString text;
    back.ExtractToString("notes/b.txt", text);
    EXPECT_EQ(text, "bee");
}

// Disks 2 and 3 hold only the long item's data: a wrong disk put in for disk 2 passes the
// volume check (there is no header on it to check), the data fails its check, and the disks
// the data lies on without a header are asked for again. The same disks again end the
// extraction, the test and a repair with native error 45 (a repair leaves no output); the right
// disk put in when asked again reads the item whole.
TEST_F(ZipSpanTest, ADiskHoldingOnlyDataIsAskedForAgain)
{
    {
        auto zip = Spanning();
        zip->OnRequestBlankVolume = [&](TObject*, int number, QString&, bool&) { Drive.Insert(number); };
        WriteSet(*zip);
    }
    const int disks = Drive.DiskCount();
    ASSERT_EQ(disks, 4);
    const QString output = Folder.path() + "/repaired.zip";
    for (const bool mended : {false, true}) {
        SCOPED_TRACE(mended ? "the right disk put in when asked again" : "the same disks put in again");
        const auto setUp = [&](TZipArchiver& zip, std::vector<int>& asked) {
            zip.SetFileName(Drive.Archive);
            zip.OnRequestFirstVolume = [&](TObject*, QString&, bool&) { Drive.Insert(1); };
            zip.OnRequestLastVolume = [&](TObject*, QString&, bool&) { Drive.Insert(disks); };
            zip.OnRequestMiddleVolume = [&, mended](TObject*, int number, QString&, bool&) {
                asked.push_back(number);
                const bool first = std::count(asked.begin(), asked.end(), 2) == 1;
                Drive.Insert(number == 2 && (first || !mended) ? 3 : number);
            };
            Drive.Insert(disks);
        };
        // Each operation gives the native error it ended with (-1: none).
        const std::vector<std::pair<const char*, std::function<int(TZipArchiver&)>>> operations{
            {"ExtractToStream",
             [&](TZipArchiver& zip) {
                 zip.OpenArchive(fmOpenRead);
                 TMemoryStream data;
                 const int native = NativeErrorOf([&] { zip.ExtractToStream("noise.bin", &data); });
                 if (native == -1) {
                     EXPECT_TRUE(data.Bytes() == Files.at("noise.bin"));
                 }
                 return native;
             }},
            {"TestFiles",
             [](TZipArchiver& zip) {
                 zip.OpenArchive(fmOpenRead);
                 int failed = -1;
                 zip.OnProcessFileFailure = [&failed](TObject*, const QString&, TZFProcessOperation, int native, int,
                                                      const QString&, TZFAction& action) {
                     failed = native;
                     action = fxaAbort;
                 };
                 zip.TestFiles("*.*", 10431, QString());
                 return failed;
             }},
            {"RepairArchive",
             [&](TZipArchiver& zip) { return NativeErrorOf([&] { zip.RepairArchive(output); }); }},
        };
        for (const auto& [title, operation] : operations) {
            SCOPED_TRACE(title);
            QFile::remove(output);
            std::vector<int> asked;
            TZipArchiver zip(nullptr);
            setUp(zip, asked);
            EXPECT_EQ(operation(zip), mended ? -1 : 45);
            EXPECT_GE(std::count(asked.begin(), asked.end(), 2), 2);
            EXPECT_EQ(QFileInfo::exists(output), mended && std::string(title) == "RepairArchive");
        }
    }
    EXPECT_TRUE(Boxes->Calls().empty());
}

} // namespace
