// Windows-style attributes over permission bits, MS-DOS times in local time, the removable
// override, exclusive new files and the advisory lock.
#include "platform/rtl/FileAttributes.h"
#include "platform/rtl/SystemRandom.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <tuple>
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

namespace {

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// An ACL in the kernel's extended attribute form: version 2, then tag, permissions and id of
// each entry.
QByteArray Acl(std::initializer_list<std::tuple<uint16_t, uint16_t, uint32_t>> entries)
{
    QByteArray acl("\x02\0\0\0", 4);
    for (const auto& [tag, permissions, id] : entries) {
        acl.append(char(tag)).append(char(tag >> 8)).append(char(permissions)).append(char(permissions >> 8));
        for (int i = 0; i < 4; ++i)
            acl.append(char(id >> (8 * i)));
    }
    return acl;
}

QByteArray Attribute(const QString& path, const char* name)
{
    char value[1024];
    const ssize_t size = ::getxattr(Native(path).constData(), name, value, sizeof value);
    return size < 0 ? QByteArray() : QByteArray(value, int(size));
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int OpenFile(const QString& path)
{
    return ::open(Native(path).constData(), O_RDWR | O_CLOEXEC);
}

void MakeFile(const QString& path, const QByteArray& bytes = "content")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// A new file given an old one's attributes ends with exactly them: the access ACL and user
// attributes copied, the mode following the ACL, an ACL the new file took from its folder's
// default ACL removed when the old file has none, owner, group and set-group-id bit kept.
TEST(FileAttributes, CopiedAttributesAreExactlyTheOldFiles)
{
    QTemporaryDir folder;
    constexpr uint32_t none = 0xFFFFFFFF;
    const QByteArray shared = Acl({{0x01, 6, none}, {0x02, 6, 1000}, {0x04, 4, none}, {0x10, 6, none}, {0x20, 0, none}});
    const QByteArray inherited = Acl({{0x01, 7, none}, {0x04, 7, none}, {0x10, 7, none}, {0x20, 7, none}});
    struct Case {
        const char* Name;
        QByteArray OldAcl;    // the old file's access ACL (none when empty)
        bool DefaultAcl;      // the folder hands new files an ACL
        bool Owner;           // the old file belongs to another user and group (root only)
        unsigned Mode;        // the old file's mode when it has no ACL
    };
    const Case cases[] = {
        {"an access ACL and a user attribute", shared, false, false, 0},
        {"none of the ACL a folder hands new files", {}, true, false, 0640},
        {"another owner and group, set-group-id", {}, false, true, 02750},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString place = folder.path() + "/" + c.Name;
        ASSERT_TRUE(QDir().mkpath(place));
        const QString old = place + "/old", made = place + "/new";
        MakeFile(old);
        ASSERT_EQ(::setxattr(Native(old).constData(), "user.origin", "download", 8, 0), 0);
        if (!c.OldAcl.isEmpty()) {
            ASSERT_EQ(::setxattr(Native(old).constData(), "system.posix_acl_access", c.OldAcl.constData(), size_t(c.OldAcl.size()), 0), 0);
        } else {
            ASSERT_TRUE(FileSetPermissions(old, c.Mode));
        }
        if (c.Owner) {
            if (geteuid() != 0)
                continue;
            ASSERT_EQ(::chown(Native(old).constData(), 4321, 4242), 0);
            ASSERT_TRUE(FileSetPermissions(old, c.Mode));
        }
        if (c.DefaultAcl) {
            ASSERT_EQ(::setxattr(Native(place).constData(), "system.posix_acl_default", inherited.constData(), size_t(inherited.size()), 0), 0);
        }
        MakeFile(made);
        const int from = OpenFile(old), to = OpenFile(made);
        EXPECT_TRUE(CopyFileAttributes(from, to));
        ::close(from);
        ::close(to);
        struct stat was {}, now {};
        ::stat(Native(old).constData(), &was);
        ::stat(Native(made).constData(), &now);
        EXPECT_EQ(now.st_mode, was.st_mode);
        EXPECT_EQ(now.st_uid, was.st_uid);
        EXPECT_EQ(now.st_gid, was.st_gid);
        EXPECT_EQ(Attribute(made, "system.posix_acl_access"), Attribute(old, "system.posix_acl_access"));
        EXPECT_EQ(Attribute(made, "user.origin"), QByteArray("download"));
    }
}

// A rename puts the new file only where what the caller saw still lies: a free name stays
// free until then, another file moved over the name is not replaced, a link is replaced
// itself and what it names is never touched.
TEST(FileAttributes, RenameOverReplacesOnlyWhatWasThere)
{
    QTemporaryDir folder;
    const QString source = folder.path() + "/new", target = folder.path() + "/target";
    const auto fresh = [&] {
        QFile::remove(source);
        MakeFile(source, "new");
    };
    TFileIdentity seen;

    fresh();
    ASSERT_EQ(FileKindAt(target, &seen), TFileKind::Missing);
    MakeFile(target, "came meanwhile");
    EXPECT_EQ(RenameOver(source, target, TFileKind::Missing, seen), ESTALE);
    QFile::remove(target);
    EXPECT_EQ(RenameOver(source, target, TFileKind::Missing, seen), 0);
    EXPECT_EQ(ReadAll(target), QByteArray("new"));

    fresh();
    ASSERT_EQ(FileKindAt(target, &seen), TFileKind::Regular);
    MakeFile(folder.path() + "/moved", "moved over the name");
    ASSERT_TRUE(::rename(Native(folder.path() + "/moved").constData(), Native(target).constData()) == 0);
    EXPECT_EQ(RenameOver(source, target, TFileKind::Regular, seen), ESTALE);
    EXPECT_EQ(ReadAll(target), QByteArray("moved over the name"));
    ASSERT_EQ(FileKindAt(target, &seen), TFileKind::Regular);
    EXPECT_EQ(RenameOver(source, target, TFileKind::Regular, seen), 0);
    EXPECT_EQ(ReadAll(target), QByteArray("new"));

    fresh();
    const QString named = folder.path() + "/named", link = folder.path() + "/link";
    MakeFile(named, "named by the link");
    ASSERT_TRUE(QFile::link(named, link));
    ASSERT_EQ(FileKindAt(link, &seen), TFileKind::Link);
    EXPECT_EQ(RenameOver(source, link, TFileKind::Link, seen), 0);
    EXPECT_EQ(FileKindAt(link), TFileKind::Regular);
    EXPECT_EQ(ReadAll(named), QByteArray("named by the link"));
}

// What lies at a name is told as it lies, and an existing file is opened only when it is a
// regular file: never through a link, and a FIFO is refused without waiting for a writer.
// A file with a second hard link cannot be replaced by a rename without losing it.
TEST(FileAttributes, FilesAsTheyLie)
{
    QTemporaryDir folder;
    const QString file = folder.path() + "/file", link = folder.path() + "/link", fifo = folder.path() + "/fifo";
    MakeFile(file);
    ASSERT_TRUE(QFile::link(file, link));
    ASSERT_EQ(::mkfifo(Native(fifo).constData(), 0644), 0);
    EXPECT_EQ(FileKindAt(folder.path() + "/none"), TFileKind::Missing);
    EXPECT_EQ(FileKindAt(file), TFileKind::Regular);
    EXPECT_EQ(FileKindAt(link), TFileKind::Link);
    EXPECT_EQ(FileKindAt(folder.path()), TFileKind::Folder);
    EXPECT_EQ(FileKindAt(fifo), TFileKind::Other);
    EXPECT_NO_THROW(TExistingFileStream(file, true));
    EXPECT_THROW(TExistingFileStream(link, false), EFOpenError);
    EXPECT_THROW(TExistingFileStream(fifo, true), EFOpenError);

    TFileIdentity identity;
    ASSERT_EQ(FileKindAt(file, &identity), TFileKind::Regular);
    EXPECT_TRUE(CanReplaceByRename(file, identity));
    EXPECT_FALSE(CanReplaceByRename(file, TFileIdentity{identity.Device, identity.Inode + 1}));
    ASSERT_EQ(::link(Native(file).constData(), Native(folder.path() + "/hard").constData()), 0);
    EXPECT_FALSE(CanReplaceByRename(file, identity));
}

// A file read by name is read only when it is a regular file (a link to one is followed):
// nothing else is opened or waited on, so a FIFO, a link to it, a folder and devices are
// refused at once. The whole file is read within its limit; its head up to the limit. A
// regular file that reports no size (as the kernel's own files do) is read to its end.
TEST(FileAttributes, RegularFilesAloneAreReadByName)
{
    QTemporaryDir folder;
    const TSpecialFiles files(folder.path(), "picture bytes");
    const TFifoWatch watch(files.Fifo);
    for (const QString& name : files.Refused())
        EXPECT_THROW(ReadRegularFile(name, 1 << 20), EFOpenError) << name.toStdString();
    EXPECT_THROW(ReadRegularFile(folder.path() + "/none", 1 << 20), EFOpenError);
    EXPECT_THROW(ReadRegularFile(QString(), 1 << 20), EFOpenError);
    for (const QString& name : files.Read()) {
        EXPECT_EQ(ReadRegularFile(name, 13), "picture bytes");
        EXPECT_THROW(ReadRegularFile(name, 12), EFOpenError);
        EXPECT_EQ(ReadRegularFile(name, 7, TFileExtent::Head), "picture");
    }
    EXPECT_TRUE(ReadRegularFile(QStringLiteral("/proc/self/status"), 1 << 20).contains("Name:"));
    EXPECT_EQ(watch.Readers(), 0);
}

// The stream over a file named by markup or a caller opens it under the same rules, and sets no
// bound of its own on the file's size.
TEST(RegularFileStream, OpensOnlyARegularFileAndLeavesItsSizeToTheReader)
{
    QTemporaryDir folder;
    const TSpecialFiles files(folder.path(), "picture bytes");
    const TFifoWatch watch(files.Fifo);
    for (const QString& name : files.Refused())
        EXPECT_THROW(TRegularFileStream stream(name), EFOpenError) << name.toStdString();
    EXPECT_THROW(TRegularFileStream stream(folder.path() + "/none"), EFOpenError);
    EXPECT_THROW(TRegularFileStream stream{QString()}, EFOpenError);
    EXPECT_EQ(watch.Readers(), 0);
    for (const QString& name : files.Read()) {
        TRegularFileStream stream(name);
        char bytes[7] = {};
        stream.ReadBuffer(bytes, 7);
        EXPECT_EQ(QByteArray(bytes, 7), "picture");
        EXPECT_EQ(stream.Size(), 13);
    }
    // A file far beyond any bound of a read into memory: opened, read where its reader wants.
    const QString large = folder.filePath("large");
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    constexpr qint64 LargeSize = qint64(5) << 30;
    ASSERT_TRUE(file.resize(LargeSize));
    ASSERT_TRUE(file.seek(LargeSize - 4));
    ASSERT_EQ(file.write("last"), 4);
    file.close();
    TRegularFileStream stream(large);
    EXPECT_EQ(stream.Size(), LargeSize);
    stream.SetPosition(LargeSize - 4);
    char last[4] = {};
    stream.ReadBuffer(last, 4);
    EXPECT_EQ(QByteArray(last, 4), "last");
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
