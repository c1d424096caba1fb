#pragma once
// Replacing a file whole, without Qt, so that the updater program and the Qt side
// (WriteFileAtomically) replace files the same way: the new content goes into a temporary
// file beside the target, which is flushed and renamed over it, so readers see the old or the
// new file, never a part. A target that is a symbolic link is written through: the link stays.
//
// Thread-safety: any thread.
#include <functional>
#include <string>

#include <sys/types.h>

// Writes the new content of target: fill receives the open temporary file and returns 0 or
// an error number. The file takes target's old permission bits, or newMode when target does
// not exist yet. Returns 0, or the error number that stopped it (EISDIR for a folder); on
// failure target is untouched and the temporary file is gone.
int ReplaceFileContents(const std::string& target, const std::function<int(int fd)>& fill, mode_t newMode);

// Writes size bytes to fd whole (retrying after signals); 0 or the error number.
int WriteWhole(int fd, const char* data, size_t size);

// Replaces target by a copy of the regular file source (see ReplaceFileContents); a new
// target takes source's permission bits. 0 or the error number (EINVAL: source is not a
// regular file).
int ReplaceFileByCopy(const std::string& source, const std::string& target);
