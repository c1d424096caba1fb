#pragma once
// Windows-style file attributes, MS-DOS file times, removable media and exclusive file
// handles over Linux files, for the archive engine; and the reading of a regular file by name
// that never waits on anything else, for every file a name in markup or a form can reach.
//
// Attributes: 0x01 read-only (no write bit for anyone), 0x02 hidden (a name starting with
// "."), 0x10 folder, 0x20 archive (every other existing file). DOS times are local time both
// ways, packed as date << 16 | time.
//
// Error model: routines report failure through their results; TNewFileStream raises
// EFCreateError like TFileStream.
// Thread-safety: any thread; the removable override is meant for test set-up.
#include "platform/rtl/Classes.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <ctime>
#include <optional>
#include <vector>

inline constexpr int faReadOnly = 0x01;
inline constexpr int faHidden = 0x02;
inline constexpr int faSysFile = 0x04;
inline constexpr int faVolumeID = 0x08;
inline constexpr int faDirectory = 0x10;
inline constexpr int faArchive = 0x20;

// The attributes of path (a link is described, not followed); -1 when it does not exist.
int FileGetAttr(const QString& path);
// Whether a file search for searchAttr finds an entry with these attributes: every hidden,
// system, volume or folder bit the entry has must be in searchAttr; other entries are found
// always.
bool SearchAttrFinds(int attributes, int searchAttr);
// Read-only clears every write bit; otherwise the owner's write bit is set. The other bits
// have no counterpart on Linux. False when the file cannot be changed.
bool FileSetAttr(const QString& path, int attributes);
// The permission bits of path (mode & 07777, links followed); -1 when it does not exist.
int FileGetPermissions(const QString& path);
// Sets the permission bits (mode & 07777 as given; callers pass what they allow).
bool FileSetPermissions(const QString& path, unsigned mode);

// Packs a local time; times before 1980 give 1980-01-01 00:00.
uint32_t DosDateTimeFromTime(time_t time);
// Unpacks a DOS date-time as local time; false for an impossible date or time.
bool TimeFromDosDateTime(uint32_t dosDateTime, time_t& time);
// The file's last write time packed, or -1 when it cannot be read.
int64_t FileAgeDos(const QString& path);
// Sets the last write (and access) time of an open file; false for an invalid date-time,
// which leaves the file's times alone.
bool FileSetDateDos(int handle, uint32_t dosDateTime);

// True when path lies on a removable block device (its sysfs "removable" flag).
bool IsRemovablePath(const QString& path);
// Tests decide the answer (std::nullopt returns to the real test).
void SetRemovablePathOverride(std::optional<bool> removable);

// Flushes an open file to its device; false on failure.
bool FlushFileHandle(int handle);
// An exclusive, non-blocking advisory lock on an open file (flock); false when another
// open file description holds a lock on the same file.
bool TryLockFileExclusive(int handle);
// Lets go of the lock this open file description holds (flock).
void UnlockFile(int handle);
// Removes the name path (not what a link there names); false when it cannot be removed.
bool RemoveFileName(const QString& path);
// Test hook: the process raises signal (SIGKILL, SIGSTOP) just before the RemoveFileName call
// numbered at, counted from 1 since the hook was set; at 0 turns it off.
void SetFileRemovalSignal(qint64 at, int signal);

// One entry of a folder listing. A link is described by its target (Attributes, Size, Time,
// Device, Inode); IsLink tells it was one, so a walker can end link cycles by the folder's
// device and inode.
struct TFolderEntry {
    QString Name;
    int Attributes = 0;
    int64_t Size = 0;
    uint32_t DosTime = 0;
    bool IsLink = false;
    uint64_t Device = 0;
    uint64_t Inode = 0;
};
// The entries of folder without "." and ".."; an entry whose link target is gone is left
// out. False when the folder cannot be read.
bool ListFolder(const QString& folder, std::vector<TFolderEntry>& entries);
// The names in folder that match the shell pattern (fnmatch), read from the folder alone (no
// file is looked at, so a folder of many files is read quickly); empty when it cannot be read.
QStringList FolderNamesMatching(const QString& folder, const QString& pattern);
// Device and inode of a folder (links followed); false when it does not exist.
bool FolderIdentity(const QString& folder, uint64_t& device, uint64_t& inode);
// True when both paths name one existing file (links followed, hard links included).
bool SameFile(const QString& first, const QString& second);

// Bytes available to this process on the file system of path (statvfs), -1 when unknown.
// Tests set an override (std::nullopt returns to the real figure).
int64_t FreeDiskSpace(const QString& path);
void SetFreeDiskSpaceOverride(std::optional<int64_t> bytes);

// Creates a new empty file "<prefix>XXXXXX<suffix>" (mkstemp) in folder; its path, or an
// empty string when it cannot be made.
QString CreateTemporaryFile(const QString& folder, const QString& prefix, const QString& suffix = QString());
// Flushes a folder's entries (after a rename or a new file in it); false on failure.
bool FlushFolder(const QString& folder);
// Replaces target by source in one rename (both in one file system) and flushes the folder.
bool ReplaceFileByRename(const QString& source, const QString& target);

// The identity of a file: its device and inode.
struct TFileIdentity {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    bool operator==(const TFileIdentity& other) const = default;
};
// What lies at a name, a final link described and not followed. Other is anything that must
// never be opened for writing (a FIFO, a device, a socket) or cannot be looked at.
enum class TFileKind { Missing, Regular, Link, Folder, Other };
// The kind of what lies at path and its identity (a link's own).
TFileKind FileKindAt(const QString& path, TFileIdentity* identity = nullptr);
// The identity of an open file; false when it cannot be read.
bool FileIdentityOf(int handle, TFileIdentity& identity);
// True when path (a final link followed) names the open file.
bool PathNamesFile(const QString& path, int handle);
// When the open file was made, in nanoseconds since 1970; 0 where the file system does not
// tell. Tells a file from a later one that was given the same inode.
int64_t FileBirthTime(int handle);
// True when the open file belongs to the user this process runs as (its effective user).
bool IsFileOfThisUser(int handle);
// True when the call of this thread that failed last (a write, a flush, making a file)
// failed for lack of room: a full file system, a quota or a file size limit.
bool LastFailureWasLackOfRoom();
// True when a new file made beside path, given path's owner, group, permission bits and
// extended attributes, can take its place by a rename and nothing is lost: path is still the
// regular file identity names, with no other hard link, not a mount point of its own (a
// bind-mounted file), in a folder that takes new files and lets this process rename over it
// (in a sticky folder only the file's or the folder's owner may), and this process may give
// a new file path's owner and group.
bool CanReplaceByRename(const QString& path, const TFileIdentity& identity);
// Gives the open file to the owner, group, permission bits (set-id bits included) and every
// extended attribute (the access ACL, user attributes) of the open file from, and removes the
// attributes from does not have; true when to has exactly these afterwards.
bool CopyFileAttributes(int from, int to);
// Renames source to target while what lies at target is still what kind and identity say
// (Missing: nothing may lie there, and nothing that appears there meanwhile is replaced, on file
// systems without rename flags too (RenameToFreeName); a link is replaced, not followed), then
// flushes the folder. 0, or the error number (ESTALE when something else lies at target now).
int RenameOver(const QString& source, const QString& target, TFileKind kind, const TFileIdentity& identity);
// True when path is longer than PATH_MAX bytes or one of its parts longer than NAME_MAX.
bool IsPathTooLong(const QString& path);

// How much of a file ReadRegularFile reads: all of it (a file larger than the limit is
// refused), or its first bytes up to the limit.
enum class TFileExtent { Whole, Head };

// Reads a regular file (links are followed) by name, never waiting on anything else: the
// name's kind is checked before the open, so a device is never opened, and the open does not
// wait and is checked again, so a FIFO or a device put in the file's place meanwhile is
// refused as well. A missing file, a folder, a FIFO, a device, a socket and, for the whole
// file, one of more than limit bytes raise EFOpenError "Cannot open file "<name>". <reason>";
// a failed read raises EReadError "Stream read error".
QByteArray ReadRegularFile(const QString& fileName, qint64 limit, TFileExtent extent = TFileExtent::Whole);

// A regular file (links are followed) opened for reading by name under the rules of
// ReadRegularFile, without a size limit: its reader takes as much of it as it wants, straight
// from the file. Raises EFOpenError "Cannot open file "<name>". <reason>" for a missing file, a
// folder, a FIFO, a device or a socket, without waiting on any of them.
class TRegularFileStream : public THandleStream {
public:
    explicit TRegularFileStream(const QString& fileName);
    ~TRegularFileStream() override;
    TRegularFileStream(const TRegularFileStream&) = delete;
    TRegularFileStream& operator=(const TRegularFileStream&) = delete;
};

// An existing regular file opened as it lies: a link at the name is not followed, and anything
// but a regular file (a FIFO, a device) is refused without being waited on or written.
class TExistingFileStream : public THandleStream {
public:
    // Raises EFOpenError "Cannot open file "<name>". <reason>".
    TExistingFileStream(const QString& fileName, bool write);
    ~TExistingFileStream() override;
    TExistingFileStream(const TExistingFileStream&) = delete;
    TExistingFileStream& operator=(const TExistingFileStream&) = delete;
};

// A file that must not exist yet, created for writing without following links.
class TNewFileStream : public THandleStream {
public:
    // rights are the permission bits of the new file (the umask applies). Raises
    // EFCreateError "Cannot create file "<name>". <reason>".
    TNewFileStream(const QString& fileName, unsigned rights);
    ~TNewFileStream() override;
    TNewFileStream(const TNewFileStream&) = delete;
    TNewFileStream& operator=(const TNewFileStream&) = delete;
    // Closes the file now (the destructor does nothing afterwards).
    void Close();
};
