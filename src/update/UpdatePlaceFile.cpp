#include "update/UpdatePlaceFile.h"

#include "platform/rtl/AppPaths.h"
#include "platform/rtl/FileReplace.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The process's umask, read without changing it (setting it to read it would race with other
// threads creating files); 022 where the kernel does not show it.
mode_t ProcessUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    }
    return 022;
}

} // namespace

int PlaceUpdateFile(const QString& source, const QString& target, bool runnable)
{
    const QByteArray sourcePath = FileSystemName(source);
    const int error = ReplaceFileByCopy(sourcePath.toStdString(), FileSystemName(target).toStdString(), TLinkAtTarget::Replace,
                                        mode_t((runnable ? 0755 : 0644) & ~ProcessUmask()));
    if (error == 0)
        ::unlink(sourcePath.constData());
    return error;
}

int WriteUpdateFile(const QString& target, const QByteArray& data, mode_t mode)
{
    return ReplaceFileContents(
        FileSystemName(target).toStdString(), [&data](int fd) { return WriteWhole(fd, data.constData(), size_t(data.size())); }, mode,
        TLinkAtTarget::Replace);
}
