// Windows-style attributes over permission bits, MS-DOS times in local time, the removable
// override, exclusive new files and the advisory lock.
#include "platform/rtl/FileAttributes.h"
#include "platform/rtl/SystemRandom.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the test body in UTC, whatever the machine's zone.
class InUtc {
public:
    InUtc() : FOld(qgetenv("TZ")), FHad(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", "UTC");
        tzset();
    }
    ~InUtc()
    {
        if (FHad)
            qputenv("TZ", FOld);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray FOld;
    bool FHad;
};

} // namespace

TEST(FileAttributes, DosTimesBothWays)
{
    InUtc utc;
    time_t time = 0;
    // 2025-04-12 12:00:00: date (45 << 9 | 4 << 5 | 12), time 12 << 11.
    ASSERT_TRUE(TimeFromDosDateTime(0x5A8C6000u, time));
    EXPECT_EQ(time, time_t(1744459200));
    EXPECT_EQ(DosDateTimeFromTime(time), 0x5A8C6000u);
    // Odd seconds round down to the two-second grid.
    EXPECT_EQ(DosDateTimeFromTime(time + 1), 0x5A8C6000u);
    EXPECT_FALSE(TimeFromDosDateTime(0, time));               // month 0
    EXPECT_FALSE(TimeFromDosDateTime(0x5A5D6000u, time));     // 30 February
    EXPECT_FALSE(TimeFromDosDateTime(0x5A8CC000u, time));     // hour 24
    EXPECT_FALSE(TimeFromDosDateTime((0x5A8Cu << 16) | 0x1E, time));  // second 60
    EXPECT_EQ(DosDateTimeFromTime(0), 0x00210000u);           // before 1980: 1980-01-01
}

TEST(FileAttributes, AttributesFollowPermissionBits)
{
    QTemporaryDir folder;
    const QString file = folder.path() + "/f.txt";
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_EQ(FileGetAttr(file), faArchive);
    EXPECT_EQ(FileGetAttr(folder.path()) & faDirectory, faDirectory);
    EXPECT_EQ(FileGetAttr(folder.path() + "/missing"), -1);
    ASSERT_TRUE(FileSetAttr(file, faReadOnly));
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_FALSE(info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH));
    EXPECT_EQ(FileGetAttr(file), faArchive | faReadOnly);
    ASSERT_TRUE(FileSetAttr(file, 0));
    EXPECT_EQ(FileGetAttr(file), faArchive);
    const QString hidden = folder.path() + "/.hidden";
    QFile(hidden).open(QIODevice::WriteOnly);
    EXPECT_EQ(FileGetAttr(hidden), faArchive | faHidden);
}

TEST(FileAttributes, InvalidDateLeavesTheFileTimeAlone)
{
    QTemporaryDir folder;
    const QString file = folder.path() + "/t.txt";
    QFile handle(file);
    ASSERT_TRUE(handle.open(QIODevice::WriteOnly));
    const QDateTime before = QFileInfo(file).lastModified();
    EXPECT_FALSE(FileSetDateDos(handle.handle(), 0));
    EXPECT_EQ(QFileInfo(file).lastModified(), before);
    ASSERT_TRUE(FileSetDateDos(handle.handle(), 0x5A8C6000u));
    EXPECT_NE(QFileInfo(file).lastModified(), before);
}

TEST(FileAttributes, RemovableOverride)
{
    SetRemovablePathOverride(true);
    EXPECT_TRUE(IsRemovablePath("/any/where"));
    SetRemovablePathOverride(false);
    EXPECT_FALSE(IsRemovablePath("/any/where"));
    SetRemovablePathOverride(std::nullopt);
    // The real test never fails on a path that does not exist: it asks the nearest folder.
    IsRemovablePath(QDir::tempPath() + "/no/such/file");
}

TEST(FileAttributes, NewFilesAreExclusiveAndNeverFollowLinks)
{
    QTemporaryDir folder;
    const QString target = folder.path() + "/new.txt";
    {
        TNewFileStream stream(target, 0644);
        stream.WriteBuffer("abc", 3);
    }
    EXPECT_THROW(TNewFileStream(target, 0644), EFCreateError);
    const QString link = folder.path() + "/link";
    ASSERT_EQ(::symlink(QFile::encodeName(folder.path() + "/elsewhere").constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_THROW(TNewFileStream(link, 0644), EFCreateError);
    EXPECT_FALSE(QFileInfo::exists(folder.path() + "/elsewhere"));
}

TEST(FileAttributes, LockIsExclusiveBetweenOpenFiles)
{
    QTemporaryDir folder;
    const QString file = folder.path() + "/lock";
    QFile(file).open(QIODevice::WriteOnly);
    const int first = ::open(QFile::encodeName(file).constData(), O_RDWR);
    const int second = ::open(QFile::encodeName(file).constData(), O_RDWR);
    EXPECT_TRUE(TryLockFileExclusive(first));
    EXPECT_FALSE(TryLockFileExclusive(second));
    ::close(first);
    EXPECT_TRUE(TryLockFileExclusive(second));
    ::close(second);
}

TEST(SystemRandom, BytesAndBounds)
{
    uint8_t a[32] = {}, b[32] = {};
    GetRandomBytes(a, sizeof a);
    GetRandomBytes(b, sizeof b);
    EXPECT_NE(std::memcmp(a, b, sizeof a), 0);
    for (int i = 0; i < 1000; ++i)
        EXPECT_LT(RandomBelow(255), 255u);
}
