/*
 * Replaces a file's contents by filling a temporary file in the same folder and renaming it over
 * the name, so whoever opens the name gets the old contents or the new ones, not a mix. Staging
 * and committing are separate steps: after StageFileContents succeeds, the caller must commit or
 * drop the result, or the temporary stays behind. ReplaceFileContents joins both steps, and the
 * copy routines feed it from an open file. Failures come back as errno values, negated by
 * OpenRegularFile because its positive results are descriptors.
 */
#include "platform/rtl/FileReplace.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A write may take fewer bytes than offered, so the loop moves on by what was taken: if 40960 of
// 65536 go out, the next call offers the other 24576.
int WriteWhole(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write that takes nothing sets no errno; returning EIO keeps the loop from spinning.
        if (written == 0)
            return EIO;
        data += written;
        size -= size_t(written);
    }
    return 0;
}

std::string ReplacedFile(const std::string& fileName, TLinkAtTarget link)
{
    struct stat linkInfo {};
    if (link == TLinkAtTarget::WriteThrough && ::lstat(fileName.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
        // A dangling link cannot be resolved, so its own name is returned and the later rename
        // replaces the link itself.
        if (char* resolved = ::realpath(fileName.c_str(), nullptr)) {
            std::string target = resolved;
            ::free(resolved);
            return target;
        }
    }
    return fileName;
}

int StageFileContents(const std::string& fileName, const std::function<int(int fd)>& fill, mode_t newMode, TLinkAtTarget link,
                      TStagedFile& staged)
{
    if (fileName.empty())
        return ENOENT;
    const std::string target = ReplacedFile(fileName, link);
    struct stat linkInfo {};
    const bool isLink = ::lstat(fileName.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode);
    struct stat existing {};
    // A link to be replaced counts as no existing file: the new file gets newMode, not the bits of
    // the link's target.
    const bool exists = isLink && link == TLinkAtTarget::Replace ? false : ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return EISDIR;

    // A rename cannot cross file systems, hence the shared folder: "/etc/a.conf" gives
    // "/etc/.a.conf.XXXXXX", and a bare "a.conf" gives "./.a.conf.XXXXXX".
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string("./") : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string pattern = folder + "." + name + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    auto abandon = [&](int errorCode) {
        ::close(fd);
        ::unlink(pattern.c_str());
        return errorCode;
    };
    if (const int filled = fill(fd); filled != 0)
        return abandon(filled);
    // Set after filling, because writing can clear set-id bits; unlike a creation mode, fchmod is
    // not cut by the umask.
    if (::fchmod(fd, exists ? (existing.st_mode & 07777) : (newMode & 07777)) != 0)
        return abandon(errno);
    // The data must reach the device before the rename, or a crash could leave the name on an
    // incomplete file.
    if (::fsync(fd) != 0)
        return abandon(errno);
    // Not routed through abandon, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int errorCode = errno;
        ::unlink(pattern.c_str());
        return errorCode;
    }
    staged = {pattern, target};
    return 0;
}

// A failed rename also removes the temporary, so no DropStagedFile is needed afterwards.
int CommitStagedFile(const TStagedFile& staged)
{
    if (::rename(staged.Temporary.c_str(), staged.Target.c_str()) != 0) {
        const int errorCode = errno;
        ::unlink(staged.Temporary.c_str());
        return errorCode;
    }
    return 0;
}

void DropStagedFile(const TStagedFile& staged)
{
    ::unlink(staged.Temporary.c_str());
}

int ReplaceFileContents(const std::string& fileName, const std::function<int(int fd)>& fill, mode_t newMode, TLinkAtTarget link)
{
    TStagedFile staged;
    if (const int error = StageFileContents(fileName, fill, newMode, link, staged); error != 0)
        return error;
    return CommitStagedFile(staged);
}

namespace {

// A rename flag refused by the file system (or by a kernel without the call).
bool FlagsRefused(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

} // namespace

bool LinksRefused(int error)
{
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP;
}

int RenameToFreeName(const std::string& source, const std::string& target)
{
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (!FlagsRefused(errno))
        return errno;
    // link fails with EEXIST when the target is taken, so it keeps the no-replace rule where
    // rename flags are refused.
    if (::link(source.c_str(), target.c_str()) == 0) {
        ::unlink(source.c_str());
        return 0;
    }
    if (!LinksRefused(errno))
        return errno;
    struct stat info {};
    // lstat makes even a dangling link count as a taken name.
    if (::lstat(target.c_str(), &info) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return ::rename(source.c_str(), target.c_str()) == 0 ? 0 : errno;
}

// The caller closes the returned descriptor. A final link gives -ELOOP, a folder or FIFO -EINVAL.
int OpenRegularFile(const std::string& path, struct stat& info)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -errno;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -EINVAL;
    }
    ::fcntl(fd, F_SETFL, 0);
    return fd;
}

// Copies from the source's current offset and leaves it open. The mode chosen here matters only
// when no existing file supplies its own bits.
int ReplaceFileByCopyOf(int source, const struct stat& sourceInfo, const std::string& target, TLinkAtTarget link,
                        std::optional<mode_t> newMode)
{
    return ReplaceFileContents(
        target,
        [source](int out) {
            char buffer[65536];
            for (;;) {
                const ssize_t n = ::read(source, buffer, sizeof buffer);
                if (n == 0)
                    return 0;
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    return errno;
                }
                if (const int written = WriteWhole(out, buffer, size_t(n)); written != 0)
                    return written;
            }
        },
        newMode ? *newMode : sourceInfo.st_mode, link);
}

int ReplaceFileByCopy(const std::string& source, const std::string& target, TLinkAtTarget link, std::optional<mode_t> newMode)
{
    struct stat sourceInfo {};
    const int in = OpenRegularFile(source, sourceInfo);
    if (in < 0)
        return -in;
    const int result = ReplaceFileByCopyOf(in, sourceInfo, target, link, newMode);
    ::close(in);
    return result;
}
