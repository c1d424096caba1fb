/*
 * Maps DOS-style attributes, dates and folder listings to POSIX calls, and supplies the steps for
 * replacing one file by renaming another over it. Those steps rest on the device and inode pair:
 * FileKindAt and FileIdentityOf record it, CanReplaceByRename checks that a rename would suit the
 * file, CopyFileAttributes prepares the new one, and RenameOver compares the pair again just
 * before renaming. Plain functions report failure through their result, while the stream
 * constructors and ReadRegularFile raise exceptions. The shared state is two overrides guarded by
 * OverrideLock and the atomic removal counters.
 */
#include "platform/rtl/FileAttributes.h"

#include "platform/rtl/FileReplace.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fnmatch.h>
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
#include <sys/xattr.h>
#include <algorithm>
#include <string>
#include <unistd.h>

namespace {

// Guards RemovableOverride and also FreeSpaceOverride, which is declared further down.
std::mutex OverrideLock;
// When set, it is the answer of IsRemovablePath for every path; when empty, the system is asked.
std::optional<bool> RemovableOverride;

// Callers take constData() of the returned temporary, which is valid only until the end of that
// expression; keep the QByteArray in a variable if the pointer is needed longer.
QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// A file that is missing or does not begin with a number counts as false, so callers may try paths
// that do not exist.
bool ReadFlag(const std::string& file)
{
    std::ifstream in(file);
    int value = 0;
    return in >> value && value == 1;
}

} // namespace

// Uses lstat, so a link is described itself: a link to a folder comes back as faArchive, and a
// dangling link still has attributes.
int FileGetAttr(const QString& path)
{
    struct stat info;
    if (::lstat(Native(path).constData(), &info) != 0)
        return -1;
    int attributes = S_ISDIR(info.st_mode) ? faDirectory : faArchive;
    // Read-only means that nobody has a write bit. Mode 0444 sets the flag and 0464 does not,
    // whoever the current user is.
    if (!(info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        attributes |= faReadOnly;
    if (QFileInfo(path).fileName().startsWith(u'.'))
        attributes |= faHidden;
    return attributes;
}

// Each special bit the entry carries must also be in searchAttr; other bits are ignored. A hidden
// folder is therefore not found with faDirectory alone, because faHidden is left over.
bool SearchAttrFinds(int attributes, int searchAttr)
{
    constexpr int special = faHidden | faSysFile | faVolumeID | faDirectory;
    return (attributes & special & ~searchAttr) == 0;
}

// Only faReadOnly has an effect. Links are followed here, unlike in FileGetAttr.
bool FileSetAttr(const QString& path, int attributes)
{
    struct stat info;
    const QByteArray native = Native(path);
    if (::stat(native.constData(), &info) != 0)
        return false;
    mode_t mode = info.st_mode & 07777;
    // The two directions are not symmetric: setting the flag turns 0664 into 0444, and clearing it
    // gives 0644, since only the owner's write bit comes back.
    if (attributes & faReadOnly)
        mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    // When the mode already fits, chmod is skipped, so the call succeeds even on a file whose mode
    // this user may not change.
    return mode == (info.st_mode & 07777) || ::chmod(native.constData(), mode) == 0;
}

// Includes the set-id and sticky bits but not the file type, and follows links.
int FileGetPermissions(const QString& path)
{
    struct stat st {};
    if (::stat(Native(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// Bits outside 07777 are dropped, so a whole st_mode may be passed.
bool FileSetPermissions(const QString& path, unsigned mode)
{
    return ::chmod(Native(path).constData(), mode_t(mode & 07777)) == 0;
}

// Packs local time as DOS does: year since 1980, month and day in the high word (7, 4 and 5 bits),
// hour, minute and half seconds in the low word (5, 6 and 5 bits). 2024-03-15 14:30:45 gives 44 <<
// 9 | 3 << 5 | 15 = 0x586F and 14 << 11 | 30 << 5 | 22 = 0x73D6; the odd second is lost.
uint32_t DosDateTimeFromTime(time_t time)
{
    struct tm local {};
    // tm_year counts from 1900, so 80 is 1980, the first year the format can hold. Earlier or
    // unconvertible times become 1 January 1980, 00:00, because month 0 or day 0 would be refused
    // by TimeFromDosDateTime.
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
    // The bit fields can hold more than a calendar allows, such as month 15, minute 63 or second
    // 62. The month is tested first so that daysIn is not indexed out of range.
    if (month < 1 || month > 12 || day < 1 || day > daysIn[month - 1] || hour > 23 || minute > 59 || second > 59)
        return false;
    // The table grants February 29 days; the years that do not have them are sorted out here.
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
    // -1 lets mktime work out whether daylight saving time applied on that date; a fixed 0 would
    // shift summer times by an hour where it did.
    local.tm_isdst = -1;
    time = mktime(&local);
    // A date from 1980 on cannot be the second before 1970, so -1 can only mean failure.
    return time != time_t(-1);
}

// The 64-bit result keeps -1 apart from every 32-bit DOS value, including those with the top bit
// set.
int64_t FileAgeDos(const QString& path)
{
    struct stat info;
    if (::stat(Native(path).constData(), &info) != 0)
        return -1;
    return DosDateTimeFromTime(info.st_mtime);
}

// Sets the access and the modification time to the same moment. An impossible date returns false
// before the file is touched.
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
    // For /media/x/new/file with only /media/x present, this climbs twice. The parent of "/" or
    // "." is itself, which ends the loop when even that cannot be read.
    while (::stat(Native(probe).constData(), &info) != 0) {
        const QString parent = QFileInfo(probe).path();
        if (parent == probe)
            return false;
        probe = parent;
    }
    // sysfs names block devices by major and minor number, for example 8:1, and the entry is a
    // link into the device's own folder, so ".." leads to the disk. A file system without a block
    // device has no entry there and counts as not removable.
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

// LOCK_NB returns at once when the lock is taken; only an interrupted call is repeated. The lock
// belongs to the open file description, so a second open of the same file is refused even within
// this process. False also covers other errors.
bool TryLockFileExclusive(int handle)
{
    int result;
    do
        result = ::flock(handle, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

void UnlockFile(int handle)
{
    ::flock(handle, LOCK_UN);
}

namespace {
// The number of the removal at which RemovalSignal is raised; 0 turns the mechanism off.
std::atomic<qint64> RemovalSignalAt{0};
std::atomic<qint64> RemovalsCounted{0};
std::atomic<int> RemovalSignal{0};
} // namespace

// RemovalSignalAt is stored last because it arms the mechanism; the signal and the zero count are
// set before it. With at = 3 the third RemoveFileName call raises the signal, and 0 or less
// disarms it.
void SetFileRemovalSignal(qint64 at, int signal)
{
    RemovalSignal.store(signal);
    RemovalsCounted.store(0);
    RemovalSignalAt.store(at);
}

bool RemoveFileName(const QString& path)
{
    // Calls are counted only while armed, and the equality makes the signal fire on one call only.
    // It is raised before the unlink, so the file still exists if the signal ends the process.
    if (const qint64 at = RemovalSignalAt.load(std::memory_order_relaxed); at > 0 && ++RemovalsCounted == at)
        ::raise(RemovalSignal.load());
    return ::unlink(Native(path).constData()) == 0;
}

// O_EXCL makes the open fail when the name exists in any form, even as a dangling link, so a
// handle obtained here is a file that this call created. The process umask still narrows rights.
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
    // Makes a second Close, or the destructor after an explicit Close, do nothing; the old number
    // may by then belong to another open file.
    FHandle = -1;
}

namespace {

// Read and written under OverrideLock; when empty, FreeDiskSpace asks the file system.
std::optional<int64_t> FreeSpaceOverride;

// Follows the rules of FileGetAttr but works on a status the caller already has. For a link
// ListFolder passes the status of the target, so the result can differ from FileGetAttr.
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

// Names come in readdir's order, unsorted. With flags 0 a "*" also matches a leading dot, so
// hidden names, "." and ".." can be among them. A folder that cannot be opened gives the same
// empty list as one without matches.
QStringList FolderNamesMatching(const QString& folder, const QString& pattern)
{
    QStringList names;
    DIR* dir = opendir(Native(folder).constData());
    if (!dir)
        return names;
    const QByteArray wanted = Native(pattern);
    while (const dirent* entry = readdir(dir))
        if (fnmatch(wanted.constData(), entry->d_name, 0) == 0)
            names << QFile::decodeName(entry->d_name);
    closedir(dir);
    return names;
}

// Returns false only when the folder itself cannot be opened; single entries that cannot be
// examined are left out without an error. Whatever entries held before is gone in both cases.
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
            // Overwrites st with the target's status, so the attributes, size, time and identity
            // below are the target's while Name stays the link's. A dangling link is left out.
            if (stat(path.constData(), &st) != 0)
                continue;
        }
        // Tested after links are resolved, so a link to a device, socket or FIFO is dropped like
        // the thing itself.
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
            continue;
        item.Attributes = AttributesOf(name, st);
        item.Size = S_ISDIR(st.st_mode) ? 0 : int64_t(st.st_size);
        item.DosTime = DosDateTimeFromTime(st.st_mtime);
        // Together with the inode this matches what FolderIdentity reports, so a folder reached
        // again through a link can be recognised.
        item.Device = uint64_t(st.st_dev);
        item.Inode = uint64_t(st.st_ino);
        entries.push_back(item);
    }
    closedir(dir);
    return true;
}

// On failure device and inode keep their old values.
bool FolderIdentity(const QString& folder, uint64_t& device, uint64_t& inode)
{
    struct stat st {};
    if (stat(Native(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    device = uint64_t(st.st_dev);
    inode = uint64_t(st.st_ino);
    return true;
}

// Follows links, so two hard links, or a link and its target, count as the same file. Two missing
// names do not.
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
        // absolutePath also resolves a relative name, so the climb runs up to "/", whose parent is
        // itself.
        const QString parent = QFileInfo(probe).absolutePath();
        if (parent == probe)
            return -1;
        probe = parent;
    }
    // f_bavail leaves out the blocks reserved for root and counts in units of f_frsize: 1000
    // blocks of 4096 give 4096000 bytes. The casts come first so that the product is formed in 64
    // bits.
    return int64_t(vfs.f_bavail) * int64_t(vfs.f_frsize);
}

void SetFreeDiskSpaceOverride(std::optional<int64_t> bytes)
{
    std::lock_guard<std::mutex> lock(OverrideLock);
    FreeSpaceOverride = bytes;
}

// Leaves an empty, closed file behind that the caller has to remove, and returns an empty string
// on failure.
QString CreateTemporaryFile(const QString& folder, const QString& prefix, const QString& suffix)
{
    const QByteArray end = Native(suffix);
    QByteArray pattern = Native((folder.endsWith(u'/') ? folder : folder + u'/') + prefix) + "XXXXXX" + end;
    // mkostemps replaces the six X in place, hence the writable buffer. It finds them by the
    // length of what follows, which must be counted in encoded bytes and not in characters.
    const int handle = mkostemps(pattern.data(), int(end.size()), O_CLOEXEC);
    if (handle < 0)
        return QString();
    close(handle);
    return QFile::decodeName(pattern);
}

// A new or renamed file is an entry of its folder, and syncing the file alone does not force that
// entry to disk.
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
    // The result is ignored because the rename has already taken effect and must not be reported
    // as failed.
    FlushFolder(QFileInfo(target).absolutePath());
    return true;
}

// Judges the name itself, without following a link. Only ENOENT and ENOTDIR prove that nothing is
// there; other errors, such as a lack of access, give Other so that a file which may exist is not
// taken for missing. identity is written only when lstat succeeds.
TFileKind FileKindAt(const QString& path, TFileIdentity* identity)
{
    struct stat info {};
    if (::lstat(Native(path).constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? TFileKind::Missing : TFileKind::Other;
    if (identity)
        *identity = {uint64_t(info.st_dev), uint64_t(info.st_ino)};
    if (S_ISREG(info.st_mode))
        return TFileKind::Regular;
    if (S_ISLNK(info.st_mode))
        return TFileKind::Link;
    if (S_ISDIR(info.st_mode))
        return TFileKind::Folder;
    return TFileKind::Other;
}

bool FileIdentityOf(int handle, TFileIdentity& identity)
{
    struct stat info {};
    if (::fstat(handle, &info) != 0)
        return false;
    identity = {uint64_t(info.st_dev), uint64_t(info.st_ino)};
    return true;
}

// Tells whether path still leads to the file that was opened; once another file has been renamed
// over the name, the inodes differ.
bool PathNamesFile(const QString& path, int handle)
{
    struct stat named {};
    struct stat opened {};
    return ::stat(Native(path).constData(), &named) == 0 && ::fstat(handle, &opened) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

// Nanoseconds since 1970, or 0 when unknown. statx can succeed on a file system that records no
// birth time, so the returned mask has to be tested as well.
int64_t FileBirthTime(int handle)
{
    struct statx info {};
    if (::statx(handle, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_BTIME, &info) != 0 ||
        !(info.stx_mask & STATX_BTIME))
        return 0;
    return int64_t(info.stx_btime.tv_sec) * 1000000000 + info.stx_btime.tv_nsec;
}

bool IsFileOfThisUser(int handle)
{
    struct stat info {};
    return ::fstat(handle, &info) == 0 && info.st_uid == ::geteuid();
}

// Reads errno, so it must be called directly after the failed operation, before another call can
// overwrite it.
bool LastFailureWasLackOfRoom()
{
    return errno == ENOSPC || errno == EDQUOT || errno == EFBIG;
}

namespace {

// The effective group is tested separately because getgroups need not include it.
bool InGroup(gid_t group)
{
    if (group == ::getegid())
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = ::getgroups(count, groups.data());
    // got is -1 when the second call fails, for instance because the list has grown; the list is
    // then emptied and the answer is no.
    groups.resize(static_cast<size_t>(qMax(got, 0)));
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// The names of an open file's extended attributes; false when they cannot be listed (a file
// system without them has none).
bool AttributeNames(int handle, std::vector<std::string>& names)
{
    names.clear();
    // Attributes can be added between asking for the size and reading the list, which shows as
    // ERANGE; the pair of calls is then repeated, four times at most.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::flistxattr(handle, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        std::string list(size_t(size), '\0');
        const ssize_t got = ::flistxattr(handle, list.data(), list.size());
        if (got < 0 && errno == ERANGE)
            continue;
        if (got < 0)
            return false;
        // The names lie end to end, each closed by a zero byte: "user.a" ends at 6, so the next
        // one starts at 7.
        for (size_t at = 0; at < size_t(got);) {
            const size_t end = list.find('\0', at);
            names.push_back(list.substr(at, end - at));
            at = end + 1;
        }
        return true;
    }
    return false;
}

bool AttributeValue(int handle, const std::string& name, std::string& value)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::fgetxattr(handle, name.c_str(), nullptr, 0);
        if (size < 0)
            return false;
        value.assign(size_t(size), '\0');
        const ssize_t got = ::fgetxattr(handle, name.c_str(), value.data(), value.size());
        if (got >= 0) {
            // The value may have shrunk since its size was asked, so the length actually read
            // counts.
            value.resize(size_t(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    return false;
}

} // namespace

// Answers whether a new file renamed over path could take the old one's place with the same owner
// and group and without splitting hard links. It changes nothing, so the answer holds only for the
// moment of the call.
bool CanReplaceByRename(const QString& path, const TFileIdentity& identity)
{
    struct stat info {};
    const QByteArray native = Native(path);
    // With a second hard link, a rename would leave the other name on the old content.
    if (::lstat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 ||
        TFileIdentity{uint64_t(info.st_dev), uint64_t(info.st_ino)} != identity)
        return false;
    const QByteArray folder = Native(QFileInfo(path).absolutePath());
    struct stat folderInfo {};
    // A file on another device than its folder is a mount point itself, and rename cannot replace
    // that.
    if (::stat(folder.constData(), &folderInfo) != 0 || folderInfo.st_dev != info.st_dev ||
        ::access(folder.constData(), W_OK | X_OK) != 0)
        return false;
    const uid_t self = ::geteuid();
    // Root can give the new file any owner and group and is not bound by the sticky bit.
    if (self == 0)
        return true;
    // In a sticky folder such as /tmp, only the owner of the file or of the folder may replace an
    // entry.
    if ((folderInfo.st_mode & S_ISVTX) && info.st_uid != self && folderInfo.st_uid != self)
        return false;
    // A file created by this user can be handed only to a group the user belongs to, and not to
    // another owner.
    return info.st_uid == self && InGroup(info.st_gid);
}

// Carries on after most failed steps so that as much as possible is copied, but returns true only
// when everything was. A failed fstat or an unreadable attribute list ends it early.
bool CopyFileAttributes(int from, int to)
{
    struct stat source {};
    struct stat target {};
    if (::fstat(from, &source) != 0 || ::fstat(to, &target) != 0)
        return false;
    bool complete = true;
    // The owner first (a change of owner clears set-id bits and file capabilities), then the
    // attributes while the new file is still writable, the mode last: it sets the ACL's
    // entries to what they are in the old file, whose mode follows its ACL.
    if ((source.st_uid != target.st_uid || source.st_gid != target.st_gid) &&
        ::fchown(to, source.st_uid, source.st_gid) != 0)
        complete = false;
    std::vector<std::string> names;
    std::vector<std::string> present;
    // Both lists are taken before any attribute is written, so present holds what the new file had
    // on its own and not what is copied below.
    if (!AttributeNames(from, names) || !AttributeNames(to, present))
        return false;
    std::string value;
    for (const std::string& name : names)
        if (!AttributeValue(from, name, value) || ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
            complete = false;
    // What the new file took from its folder (a default ACL) and the old one has not.
    for (const std::string& name : present)
        if (std::find(names.begin(), names.end(), name) == names.end() && ::fremovexattr(to, name.c_str()) != 0 &&
            errno != ENODATA)
            complete = false;
    if (::fchmod(to, source.st_mode & 07777) != 0)
        complete = false;
    // The calls' own results are not enough: fchmod can succeed and still drop the set-group-ID
    // bit.
    struct stat after {};
    return complete && ::fstat(to, &after) == 0 && after.st_uid == source.st_uid && after.st_gid == source.st_gid &&
           (after.st_mode & 07777) == (source.st_mode & 07777);
}

// Returns 0 or an error number. ESTALE means that target is no longer what the caller saw, and
// then nothing has been renamed.
int RenameOver(const QString& source, const QString& target, TFileKind kind, const TFileIdentity& identity)
{
    const QByteArray from = Native(source);
    const QByteArray to = Native(target);
    TFileIdentity found;
    const TFileKind now = FileKindAt(target, &found);
    // A missing target has no identity, so only its kind is compared.
    if (now != kind || (kind != TFileKind::Missing && found != identity))
        return ESTALE;
    // A plain rename would silently replace a file that appeared after the check above, so a name
    // expected to be free goes through RenameToFreeName instead.
    if (kind == TFileKind::Missing) {
        if (const int error = RenameToFreeName(from.toStdString(), to.toStdString()); error != 0)
            return error;
    } else if (::rename(from.constData(), to.constData()) != 0) {
        return errno;
    }
    FlushFolder(QFileInfo(target).absolutePath());
    return 0;
}

namespace {

// Opens a regular file (links are followed) for reading by name without waiting on anything
// else: the name's kind is checked before the open, so a device is never opened, and the open
// does not wait and is checked again, so a FIFO or a device put in the file's place meanwhile
// is refused as well. A file larger than limit (when limit >= 0) is refused too. Returns the
// handle, still non-blocking, and the open file's status in info.
int OpenRegularFile(const QString& fileName, qint64 limit, struct stat& info)
{
    const QByteArray path = Native(fileName);
    // Always throws, so the code after a call to it runs only when the test before it has passed.
    const auto refuse = [&](int errorCode) {
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, SysErrorMessage(errorCode)));
    };
    const auto check = [&](const struct stat& status) {
        if (S_ISDIR(status.st_mode))
            refuse(EISDIR);
        if (!S_ISREG(status.st_mode))
            refuse(EINVAL);
        if (limit >= 0 && status.st_size > limit)
            refuse(EFBIG);
    };
    if (fileName.isEmpty())
        refuse(ENOENT);
    if (::stat(path.constData(), &info) != 0)
        refuse(errno);
    check(info);
    int handle = -1;
    do
        handle = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (handle < 0 && errno == EINTR);
    if (handle < 0)
        refuse(errno);
    // Replaces the status found by name with that of the file really opened, so the size the
    // caller sees belongs to the handle.
    if (::fstat(handle, &info) != 0) {
        // Saved first because close may change errno.
        const int error = errno;
        ::close(handle);
        refuse(error);
    }
    // check throws, and the handle has no owner yet, so it must be closed here.
    try {
        check(info);
    } catch (...) {
        ::close(handle);
        throw;
    }
    return handle;
}

} // namespace

QByteArray ReadRegularFile(const QString& fileName, qint64 limit, TFileExtent extent)
{
    struct stat info {};
    // A partial read accepts a file of any length, so the size check is switched off with -1.
    const int handle = OpenRegularFile(fileName, extent == TFileExtent::Whole ? limit : -1, info);
    const auto closing = qScopeGuard([handle] { ::close(handle); });
    // One byte past the limit tells a file that grew past it since it was checked.
    const qint64 wanted = extent == TFileExtent::Whole ? limit + 1 : limit;
    // The reported size is only a first guess: files under /proc report 0, and a file can grow
    // while it is read. The loop goes on until read returns 0 or wanted is reached.
    QByteArray data(qsizetype(std::min<qint64>(info.st_size, wanted)), Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        if (done == data.size()) {
            if (done >= wanted)
                break;
            // Doubles the buffer, from 4096 up to wanted. A file reporting size 0 with wanted =
            // 10001 gets 4096, 8192, then 10001 bytes. A buffer filled exactly is enlarged as
            // well, since only a further read can show the end.
            data.resize(qsizetype(std::min<qint64>(std::max<qint64>(2 * done, 4096), wanted)));
        }
        const ssize_t got = ::read(handle, data.data() + done, size_t(data.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw EReadError(QStringLiteral("Stream read error"));
        if (got == 0)
            break;
        done += got;
    }
    // Only the extra byte allowed by wanted can make done exceed limit.
    if (extent == TFileExtent::Whole && done > limit)
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, SysErrorMessage(EFBIG)));
    data.truncate(qsizetype(std::min<qint64>(done, limit)));
    return data;
}

TRegularFileStream::TRegularFileStream(const QString& fileName) : THandleStream(-1)
{
    struct stat info {};
    // The handle arrives non-blocking from the guarded open; the flag is cleared afterwards so
    // that later reads behave in the ordinary way.
    FHandle = OpenRegularFile(fileName, -1, info);
    ::fcntl(FHandle, F_SETFL, ::fcntl(FHandle, F_GETFL) & ~O_NONBLOCK);
}

TRegularFileStream::~TRegularFileStream()
{
    if (FHandle >= 0)
        ::close(FHandle);
}

// Opens a file that must already exist and neither creates nor truncates it. Unlike
// TRegularFileStream it refuses a link as the last part of the name, through O_NOFOLLOW.
TExistingFileStream::TExistingFileStream(const QString& fileName, bool write) : THandleStream(-1)
{
    // O_NONBLOCK: a FIFO must not be waited on; it is refused below.
    do
        FHandle = ::open(Native(fileName).constData(),
                         (write ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    while (FHandle < 0 && errno == EINTR);
    // Kept at once because the calls below can overwrite errno; it is used only when there is no
    // handle.
    int error = errno;
    struct stat info {};
    // The handle is closed here because the destructor does not run for an object whose
    // constructor throws.
    if (FHandle >= 0 && (::fstat(FHandle, &info) != 0 || !S_ISREG(info.st_mode))) {
        error = EINVAL;
        ::close(FHandle);
        FHandle = -1;
    }
    if (FHandle < 0)
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, SysErrorMessage(error)));
    ::fcntl(FHandle, F_SETFL, ::fcntl(FHandle, F_GETFL) & ~O_NONBLOCK);
}

TExistingFileStream::~TExistingFileStream()
{
    if (FHandle >= 0)
        ::close(FHandle);
}

// Both limits count encoded bytes: 200 Cyrillic letters take 400 bytes in UTF-8 and exceed a
// NAME_MAX of 255. PATH_MAX includes the closing zero byte, so a path of exactly that length is
// already too long.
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
