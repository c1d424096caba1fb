/*
 * Tests, makes, removes, renames and opens local files through plain POSIX calls, after turning
 * the path text into the bytes the file system uses. The QString routines share one conversion
 * helper, and nothing is kept between calls. Failures come back as false, -1 or no value, so a
 * caller that wants the reason has to look at errno itself.
 */
#include "update/UpdateLocalFiles.h"

#include "platform/rtl/AppPaths.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Bytes(const QString& path)
{
    return FileSystemName(path);
}

} // namespace

bool LocalFileExists(const QString& path)
{
    struct stat info {};
    return !path.isEmpty() && ::stat(Bytes(path).constData(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool LocalFolderExists(const QString& path)
{
    struct stat info {};
    return !path.isEmpty() && ::stat(Bytes(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// lstat looks at the link itself, so a link whose target is gone still counts here, while the two
// tests above report false for it.
bool LocalEntryExists(const QString& path)
{
    struct stat info {};
    return !path.isEmpty() && ::lstat(Bytes(path).constData(), &info) == 0;
}

bool MakeLocalFolders(const QString& folder)
{
    return MakeLocalFolders(Bytes(folder));
}

bool MakeLocalFolders(const QByteArray& folder)
{
    QByteArray path = folder;
    // The size test keeps the root: "/" stays "/", while "/a/b//" becomes "/a/b".
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    if (path.isEmpty())
        return false;
    // Each missing part from the first one down; a part made meanwhile by another is as good.
    for (qsizetype slash = path.indexOf('/', 1); ; slash = path.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? path : path.left(slash);
        if (::mkdir(part.constData(), 0777) != 0 && errno != EEXIST)
            return false;
        if (slash < 0)
            break;
    }
    // EEXIST is also what mkdir reports when a plain file holds the name, so this last look
    // decides whether a folder is really there.
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool RemoveLocalFile(const QString& path)
{
    return !path.isEmpty() && ::unlink(Bytes(path).constData()) == 0;
}

bool RenameLocalFile(const QString& from, const QString& to)
{
    return !from.isEmpty() && !to.isEmpty() && ::rename(Bytes(from).constData(), Bytes(to).constData()) == 0;
}

std::optional<QDateTime> LocalFileTime(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(Bytes(path).constData(), &info) != 0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000);
}

qint64 LocalFileSize(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(Bytes(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return qint64(info.st_size);
}

bool OpenLocalFile(QFile& file, const QString& path)
{
    if (path.isEmpty())
        return false;
    const int fd = ::open(Bytes(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // With AutoCloseHandle the QFile owns the descriptor once open succeeds; until then it is ours
    // to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool NeedsLocalBytes(const QString& path)
{
    return Bytes(path) != QFile::encodeName(path);
}
