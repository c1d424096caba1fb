#include "platform/rtl/FileVersion.h"

#include "BuildVersion.h"
#include "platform/rtl/AppPaths.h"

#include <sys/stat.h>

QString TFileVersion::ToString() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(Major).arg(Minor).arg(Release).arg(Build);
}

TFileVersion OwnFileVersion()
{
    return {WIRELOOK_VERSION_MAJOR, WIRELOOK_VERSION_MINOR, WIRELOOK_VERSION_RELEASE, WIRELOOK_VERSION_BUILD};
}

std::optional<TFileVersion> FileVersionOf(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    // The same file, compared by the bytes of both paths: a program folder whose name is not
    // UTF-8 has no decoded name that reaches it.
    struct stat wanted {};
    struct stat own {};
    if (::stat(FileSystemName(path).constData(), &wanted) != 0 || ::stat(FileSystemName(ProgramFilePath()).constData(), &own) != 0 ||
        wanted.st_dev != own.st_dev || wanted.st_ino != own.st_ino)
        return std::nullopt;
    return OwnFileVersion();
}
