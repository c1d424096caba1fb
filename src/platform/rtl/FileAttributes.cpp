#include "platform/rtl/FileAttributes.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <dirent.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

std::mutex OverrideLock;
std::optional<bool> RemovableOverride;

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

bool ReadFlag(const std::string& file)
{
    std::ifstream in(file);
    int value = 0;
    return in >> value && value == 1;
}

} // namespace

int FileGetAttr(const QString& path)
{
    struct stat info;
    if (::lstat(Native(path).constData(), &info) != 0)
        return -1;
    int attributes = S_ISDIR(info.st_mode) ? faDirectory : faArchive;
    if (!(info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        attributes |= faReadOnly;
    if (QFileInfo(path).fileName().startsWith(u'.'))
        attributes |= faHidden;
    return attributes;
}

bool SearchAttrFinds(int attributes, int searchAttr)
{
    constexpr int special = faHidden | faSysFile | faVolumeID | faDirectory;
    return (attributes & special & ~searchAttr) == 0;
}

bool FileSetAttr(const QString& path, int attributes)
{
    struct stat info;
    const QByteArray native = Native(path);
    if (::stat(native.constData(), &info) != 0)
        return false;
    mode_t mode = info.st_mode & 07777;
    if (attributes & faReadOnly)
        mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    return mode == (info.st_mode & 07777) || ::chmod(native.constData(), mode) == 0;
}

int FileGetPermissions(const QString& path)
{
    struct stat st {};
    if (::stat(Native(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

bool FileSetPermissions(const QString& path, unsigned mode)
{
    return ::chmod(Native(path).constData(), mode_t(mode & 07777)) == 0;
}

uint32_t DosDateTimeFromTime(time_t time)
{
    struct tm local {};
    if (!localtime_r(&time, &local) || local.tm_year < 80)
        return (0u << 9 | 1u << 5 | 1u) << 16;
    const uint32_t date = uint32_t((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    const uint32_t clock = uint32_t(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    return date << 16 | clock;
}

bool TimeFromDosDateTime(uint32_t dosDateTime, time_t& time)
{
    const unsigned date = dosDateTime >> 16;
    const unsigned clock = dosDateTime & 0xFFFF;
    const int day = int(date & 31), month = int((date >> 5) & 15), year = int(date >> 9) + 1980;
    const int second = int(clock & 31) * 2, minute = int((clock >> 5) & 63), hour = int(clock >> 11);
    static const int daysIn[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > daysIn[month - 1] || hour > 23 || minute > 59 || second > 59)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leap)
        return false;
    struct tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    time = mktime(&local);
    return time != time_t(-1);
}

int64_t FileAgeDos(const QString& path)
{
    struct stat info;
    if (::stat(Native(path).constData(), &info) != 0)
        return -1;
    return DosDateTimeFromTime(info.st_mtime);
}

bool FileSetDateDos(int handle, uint32_t dosDateTime)
{
    time_t time;
    if (!TimeFromDosDateTime(dosDateTime, time))
        return false;
    struct timespec times[2];
    times[0].tv_sec = time;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    return ::futimens(handle, times) == 0;
}

bool IsRemovablePath(const QString& path)
{
    {
        std::lock_guard lock(OverrideLock);
        if (RemovableOverride)
            return *RemovableOverride;
    }
    // The nearest existing folder on the way up tells the device.
    QString probe = path.isEmpty() ? QStringLiteral(".") : path;
    struct stat info;
    while (::stat(Native(probe).constData(), &info) != 0) {
        const QString parent = QFileInfo(probe).path();
        if (parent == probe)
            return false;
        probe = parent;
    }
    const std::string device = "/sys/dev/block/" + std::to_string(major(info.st_dev)) + ":" +
                               std::to_string(minor(info.st_dev));
    // A partition carries no flag of its own: its disk (the parent folder) does.
    return ReadFlag(device + "/removable") || ReadFlag(device + "/../removable");
}

void SetRemovablePathOverride(std::optional<bool> removable)
{
    std::lock_guard lock(OverrideLock);
    RemovableOverride = removable;
}

bool FlushFileHandle(int handle)
{
    return ::fsync(handle) == 0;
}

bool TryLockFileExclusive(int handle)
{
    int result;
    do
        result = ::flock(handle, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

TNewFileStream::TNewFileStream(const QString& fileName, unsigned rights) : THandleStream(-1)
{
    do
        FHandle = ::open(Native(fileName).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                         mode_t(rights & 0777));
    while (FHandle < 0 && errno == EINTR);
    if (FHandle < 0)
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, SysErrorMessage(errno)));
}

TNewFileStream::~TNewFileStream()
{
    Close();
}

void TNewFileStream::Close()
{
    if (FHandle >= 0)
        ::close(FHandle);
    FHandle = -1;
}

namespace {

std::optional<int64_t> FreeSpaceOverride;

int AttributesOf(const QString& name, const struct stat& st)
{
    int attributes = S_ISDIR(st.st_mode) ? faDirectory : faArchive;
    if (name.startsWith(u'.'))
        attributes |= faHidden;
    if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        attributes |= faReadOnly;
    return attributes;
}

} // namespace

bool ListFolder(const QString& folder, std::vector<TFolderEntry>& entries)
{
    entries.clear();
    DIR* dir = opendir(Native(folder).constData());
    if (!dir)
        return false;
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    while (const dirent* entry = readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name == QStringLiteral(".") || name == QStringLiteral(".."))
            continue;
        const QByteArray path = Native(prefix + name);
        struct stat st {};
        if (lstat(path.constData(), &st) != 0)
            continue;
        TFolderEntry item;
        item.Name = name;
        if (S_ISLNK(st.st_mode)) {
            item.IsLink = true;
            if (stat(path.constData(), &st) != 0)
                continue;
        }
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
            continue;
        item.Attributes = AttributesOf(name, st);
        item.Size = S_ISDIR(st.st_mode) ? 0 : int64_t(st.st_size);
        item.DosTime = DosDateTimeFromTime(st.st_mtime);
        item.Device = uint64_t(st.st_dev);
        item.Inode = uint64_t(st.st_ino);
        entries.push_back(item);
    }
    closedir(dir);
    return true;
}

bool FolderIdentity(const QString& folder, uint64_t& device, uint64_t& inode)
{
    struct stat st {};
    if (stat(Native(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    device = uint64_t(st.st_dev);
    inode = uint64_t(st.st_ino);
    return true;
}

bool SameFile(const QString& first, const QString& second)
{
    struct stat a {};
    struct stat b {};
    return stat(Native(first).constData(), &a) == 0 && stat(Native(second).constData(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int64_t FreeDiskSpace(const QString& path)
{
    {
        std::lock_guard<std::mutex> lock(OverrideLock);
        if (FreeSpaceOverride)
            return *FreeSpaceOverride;
    }
    QString probe = path;
    struct statvfs vfs {};
    // The path itself may not exist yet: its nearest existing folder decides.
    while (statvfs(Native(probe).constData(), &vfs) != 0) {
        const QString parent = QFileInfo(probe).absolutePath();
        if (parent == probe)
            return -1;
        probe = parent;
    }
    return int64_t(vfs.f_bavail) * int64_t(vfs.f_frsize);
}

void SetFreeDiskSpaceOverride(std::optional<int64_t> bytes)
{
    std::lock_guard<std::mutex> lock(OverrideLock);
    FreeSpaceOverride = bytes;
}

QString CreateTemporaryFile(const QString& folder, const QString& prefix)
{
    QByteArray pattern = Native((folder.endsWith(u'/') ? folder : folder + u'/') + prefix) + "XXXXXX";
    const int handle = mkostemp(pattern.data(), O_CLOEXEC);
    if (handle < 0)
        return QString();
    close(handle);
    return QFile::decodeName(pattern);
}

bool FlushFolder(const QString& folder)
{
    const int handle = open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return false;
    const bool flushed = fsync(handle) == 0;
    close(handle);
    return flushed;
}

bool ReplaceFileByRename(const QString& source, const QString& target)
{
    if (rename(Native(source).constData(), Native(target).constData()) != 0)
        return false;
    FlushFolder(QFileInfo(target).absolutePath());
    return true;
}

bool CanReplaceByRename(const QString& path)
{
    struct stat info {};
    if (::stat(Native(path).constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1)
        return false;
    return ::access(Native(QFileInfo(path).absolutePath()).constData(), W_OK | X_OK) == 0;
}

void FileCopyOwner(const QString& from, const QString& to)
{
    struct stat source {}, target {};
    const QByteArray native = Native(to);
    if (::stat(Native(from).constData(), &source) != 0 || ::stat(native.constData(), &target) != 0 ||
        (source.st_uid == target.st_uid && source.st_gid == target.st_gid))
        return;
    // Only a privileged caller may give a file away; any owner may still pass it to one of
    // its groups.
    if (::chown(native.constData(), source.st_uid, source.st_gid) != 0 && source.st_gid != target.st_gid)
        (void)!::chown(native.constData(), uid_t(-1), source.st_gid);
}

bool IsPathTooLong(const QString& path)
{
    const QByteArray bytes = Native(path);
    if (bytes.size() >= PATH_MAX)
        return true;
    for (const QByteArray& part : bytes.split('/'))
        if (part.size() > NAME_MAX)
            return true;
    return false;
}
