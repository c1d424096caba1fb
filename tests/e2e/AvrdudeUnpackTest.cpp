// Start-up unpacks the stored avrdude archive into the run's temporary folder with the
// program's own ZIP engine.
#include "e2e/MainWindowFixture.h"

#include "platform/rtl/FileAttributes.h"
#include "programmers/StoredItems.h"
#include "zip/ZipBuilder.h"

#include <QFileInfo>
#include <sys/stat.h>

namespace {

// Feeds an archive to the program's start-up and compares the temporary folder with what went in.
// The same list of StoredFile records builds the ZIP and later serves as the expectation. The
// archive is put in place as an override of a stored item before the window opens, because opening
// it does the unpacking. The second test sets no override and so checks the archive the program
// carries.
struct StoredFile {
    const char* Name;
    QByteArray Data;
    uint16_t Time;
    uint16_t Date;
};

// The shape of the real archive: six top-level items, all deflated, flag 0, no extra
// fields, external attribute 0x20.
std::vector<StoredFile> AvrdudeFiles()
{
    QByteArray exe;
    // The list is built twice, once to pack and once to compare, so the bytes must come out the
    // same each time. The pattern depends on i alone (0, 4, 8, 12 and so on, cut to eight bits),
    // and its largest product, 26199869, fits an int.
    for (int i = 0; i < 200000; ++i)
        exe.append(char((i * 131) >> 5));
    return {
        {"avrdude.exe", exe, 0x5C21, 0x4A3B},
        {"avrdude.conf", QByteArray("# avrdude configuration\n").repeated(500), 0x6000, 0x4A3B},
        {"libusb0.dll", QByteArray("MZ").append(QByteArray(5000, '\x11')), 0x1234, 0x3B21},
        {"libusb0.sys", QByteArray(3000, '\x22'), 0x2345, 0x3B21},
        {"libusb0_x64.dll", QByteArray(4000, '\x33'), 0x3456, 0x3B22},
        {"README.txt", QByteArray("avrdude for Wirelook\r\n"), 0x4567, 0x4A3C},
    };
}

} // namespace

class AvrdudeUnpack : public MainWindowFixture {
protected:
    void TearDown() override
    {
        // The override lives outside the fixture and would otherwise reach the next test, which
        // needs the shipped archive.
        SetStoredItemOverride(QStringLiteral("avrdude.zip"), std::nullopt);
        MainWindowFixture::TearDown();
    }
};

TEST_F(AvrdudeUnpack, TheStoredArchiveUnpacksIntoTheTemporaryFolder)
{
    std::vector<ZipTest::Entry> entries;
    for (const StoredFile& file : AvrdudeFiles()) {
        ZipTest::Entry entry;
        entry.Name = file.Name;
        entry.Data = file.Data;
        entry.DosTime = file.Time;
        entry.DosDate = file.Date;
        entries.push_back(entry);
    }
    SetStoredItemOverride(QStringLiteral("avrdude.zip"), ZipTest::Build(entries));
    Open();
    ASSERT_NE(Form, nullptr);
    const QString folder = TempFolder();
    EXPECT_EQ(Form->avrdude_path, folder);
    for (const StoredFile& file : AvrdudeFiles()) {
        SCOPED_TRACE(file.Name);
        // Joined without a separator, so the folder text has to end with one.
        const QString path = folder + file.Name;
        EXPECT_EQ(ReadFile(path), file.Data);
        time_t expected;
        // The DOS date fills the high half and the time the low half: avrdude.exe gives
        // 0x4A3B5C21.
        ASSERT_TRUE(TimeFromDosDateTime(uint32_t(file.Date) << 16 | file.Time, expected));
        EXPECT_EQ(QFileInfo(path).lastModified().toSecsSinceEpoch(), qint64(expected));
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_TRUE(info.st_mode & S_IWUSR);
        // No execute bit may be set, not even on avrdude.exe.
        EXPECT_FALSE(info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH));
    }
    EXPECT_TRUE(Boxes->Calls().empty());
}

TEST_F(AvrdudeUnpack, TheShippedArchiveUnpacksTheProgrammerConfiguration)
{
    const QString folder = TempFolder();
    // Removed before the first listing, so that finding it afterwards proves this start-up wrote
    // it.
    QFile::remove(folder + QStringLiteral("zep.conf"));
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
    Open();
    ASSERT_NE(Form, nullptr);
    QStringList after = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
    // Dropped from both lists, so the comparison holds whether or not the archive itself lies in
    // the folder.
    after.removeAll(QStringLiteral("avrdude.zip"));
    QStringList expected = before;
    expected.removeAll(QStringLiteral("avrdude.zip"));
    expected.append(QStringLiteral("zep.conf"));
    // The appended name stands last, so both lists are sorted before they are compared.
    expected.sort();
    after.sort();
    // Compares the whole listing, so an extra or a vanished file fails as surely as a missing
    // zep.conf.
    EXPECT_EQ(after, expected);
    EXPECT_EQ(ReadFile(folder + QStringLiteral("zep.conf")),
              QByteArray("programmer parent \"arduino-ft232r\"\n"
                         "    id = \"ZEP-FT232R\";\n"
                         "    desc = \"FT232R bit-bang programmer of the Wirelook board\";\n"
                         ";\n"));
    EXPECT_TRUE(Boxes->Calls().empty());
}
