#include "platform/rtl/FileVersion.h"

#include "BuildVersion.h"
#include "platform/rtl/AppPaths.h"

#include <QFileInfo>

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
    const QString wanted = QFileInfo(path).canonicalFilePath();
    const QString own = QFileInfo(ProgramFilePath()).canonicalFilePath();
    if (wanted.isEmpty() || wanted != own)
        return std::nullopt;
    return OwnFileVersion();
}
