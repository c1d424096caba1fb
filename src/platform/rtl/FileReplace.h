#pragma once
// Replacing a file whole, without Qt, so that the updater program and the Qt side
// (WriteFileAtomically) replace files the same way: the new content goes into a temporary
// file beside the target, which is flushed and renamed over it, so readers see the old or the
// new file, never a part. The temporary file is made new (O_EXCL), so no link planted in the
// folder is ever written through.
//
// Thread-safety: any thread.
#include <functional>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

// What a symbolic link at the target's name means.
enum class TLinkAtTarget {
    // The link stays and the file it points to is replaced (the user's own layout of links).
    WriteThrough,
    // The link itself is replaced by the new file; what it points to is never touched (a
    // folder that others can write to, where a link may have been planted).
    Replace,
};

// The file that new content for fileName replaces: fileName itself, or with WriteThrough the
// file a link there points to (a link that points nowhere is replaced itself).
std::string ReplacedFile(const std::string& fileName, TLinkAtTarget link);

// Writes the new content of target: fill receives the open temporary file and returns 0 or
// an error number. The file takes target's old permission bits, or newMode when target does
// not exist yet (or is a link that is replaced). Returns 0, or the error number that stopped
// it (EISDIR for a folder); on failure target is untouched and the temporary file is gone.
int ReplaceFileContents(const std::string& target, const std::function<int(int fd)>& fill, mode_t newMode,
                        TLinkAtTarget link = TLinkAtTarget::WriteThrough);

// New content made ready beside the file it replaces, not yet in place.
struct TStagedFile {
    std::string Temporary; // the filled file beside Target
    std::string Target;    // the file it replaces (with WriteThrough, the one a link points to)
};

// The first half of ReplaceFileContents: the new content of target is written, given its mode
// and flushed into a new temporary file beside it, and nothing is in place yet. 0 with staged
// set, or the error number (target untouched, nothing left behind).
int StageFileContents(const std::string& target, const std::function<int(int fd)>& fill, mode_t newMode, TLinkAtTarget link,
                      TStagedFile& staged);
// The second half: renames the staged file over its target. 0, or the error number; then the
// target is as it was and the staged file is gone.
int CommitStagedFile(const TStagedFile& staged);
// Removes a staged file that is not to be put in place.
void DropStagedFile(const TStagedFile& staged);

// Gives the file at source the name target, where nothing may lie: whatever appears at target
// meanwhile is never replaced. A rename that refuses to replace does it in one step; where the
// file system takes no flags on a rename (NFS, FUSE file systems that do not implement them),
// a hard link of the file at target (which no link call makes over an existing name), then
// source's own name removed; where links are refused too, a plain rename once target is found
// still missing. 0, or the error number (EEXIST when something lies at target).
int RenameToFreeName(const std::string& source, const std::string& target);
// True for the error numbers of a file system that makes no hard links.
bool LinksRefused(int error);

// Writes size bytes to fd whole (retrying after signals); 0 or the error number.
int WriteWhole(int fd, const char* data, size_t size);

// Opens the regular file path for reading as it lies: a link is not followed (-ELOOP), and
// anything but a regular file (a folder, a FIFO) is refused without waiting on it (-EINVAL).
// The descriptor with info set, or the negated error number.
int OpenRegularFile(const std::string& path, struct stat& info);

// Replaces target by a copy of the open regular file source, read from where it stands (see
// ReplaceFileContents); a new target takes newMode, or source's permission bits without one.
// 0 or the error number.
int ReplaceFileByCopyOf(int source, const struct stat& sourceInfo, const std::string& target,
                        TLinkAtTarget link = TLinkAtTarget::WriteThrough, std::optional<mode_t> newMode = std::nullopt);

// ReplaceFileByCopyOf the regular file source, opened by OpenRegularFile (so a link or a FIFO
// there is refused). 0 or the error number.
int ReplaceFileByCopy(const std::string& source, const std::string& target, TLinkAtTarget link = TLinkAtTarget::WriteThrough,
                      std::optional<mode_t> newMode = std::nullopt);
