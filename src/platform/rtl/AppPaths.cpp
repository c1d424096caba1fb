#include "platform/rtl/AppPaths.h"

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex TempFolderLock;
QString TempFolderPath;
bool TempFolderKept = false;
// The entries of a kept folder that stay with it.
QStringList TempFolderKeptNames;

QString EnvironmentFolder(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString() : IncludeTrailingPathDelimiter(value);
}

// Creates folder and its missing parents with mode; existing folders are left as they are.
void MakeFolder(const QString& folder, mode_t mode)
{
    const QString path = ExcludeTrailingPathDelimiter(folder);
    if (path.isEmpty() || DirectoryExists(path))
        return;
    const QString parent = ExtractFileDir(path);
    if (!parent.isEmpty() && parent != path)
        MakeFolder(parent, mode);
    if (::mkdir(QFile::encodeName(path).constData(), mode) != 0 && errno != EEXIST)
        throw EInOutError(QStringLiteral("Unable to create directory %1. %2").arg(path, SysErrorMessage(errno)));
}

}  // namespace

static QMutex ProgramPathOverrideLock;
static QString ProgramPathOverride;

void SetProgramFilePathForTest(const QString& path)
{
    QMutexLocker locker(&ProgramPathOverrideLock);
    ProgramPathOverride = path;
}

QString ProgramFilePath()
{
    {
        QMutexLocker locker(&ProgramPathOverrideLock);
        if (!ProgramPathOverride.isEmpty())
            return ProgramPathOverride;
    }
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length > 0)
        return QFile::decodeName(QByteArray(buffer, length));
    return QCoreApplication::applicationFilePath();
}

QString ProgramBaseName()
{
    const QString name = ExtractFileName(ProgramFilePath());
    if (name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        return name.left(name.size() - 4);
    return name;
}

QString ProgramFolder()
{
    return ExtractFilePath(ProgramFilePath());
}

QString ConfigFolder()
{
    QString folder = EnvironmentFolder("WIRELOOK_CONFIG_DIR");
    if (folder.isEmpty()) {
        QString base = EnvironmentFolder("XDG_CONFIG_HOME");
        if (base.isEmpty())
            base = HomeFolder() + QStringLiteral(".config/");
        folder = base + QStringLiteral("wirelook/");
    }
    MakeFolder(folder, 0700);
    return folder;
}

QString SettingsFolder()
{
    const QString folder = ProgramFolder();
    if (!folder.isEmpty() && ::access(QFile::encodeName(folder).constData(), W_OK) == 0)
        return folder;
    return ConfigFolder();
}

QString SettingsFilePath(const QString& fileName)
{
    return SettingsFolder() + fileName;
}

QString TempFolder()
{
    std::lock_guard<std::mutex> guard(TempFolderLock);
    if (!TempFolderPath.isEmpty() && DirectoryExists(TempFolderPath))
        return TempFolderPath;
    QString base = qEnvironmentVariable("TMPDIR");
    if (base.isEmpty())
        base = QStringLiteral("/tmp");
    QByteArray pattern = QFile::encodeName(IncludeTrailingPathDelimiter(base) + QStringLiteral("wirelook-XXXXXX"));
    // mkdtemp makes the folder with mode 0700 and a name no one else has.
    if (!::mkdtemp(pattern.data()))
        throw EInOutError(QStringLiteral("Unable to create directory %1. %2").arg(base, SysErrorMessage(errno)));
    TempFolderPath = IncludeTrailingPathDelimiter(QFile::decodeName(pattern));
    return TempFolderPath;
}

void FinalizeAppPaths()
{
    std::lock_guard<std::mutex> guard(TempFolderLock);
    if (TempFolderPath.isEmpty())
        return;
    if (!TempFolderKept) {
        QDir(TempFolderPath).removeRecursively();
    } else {
        const QDir folder(TempFolderPath);
        for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            if (TempFolderKeptNames.contains(entry.fileName()))
                continue;
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
    }
    TempFolderPath.clear();
    TempFolderKept = false;
    TempFolderKeptNames.clear();
}

void KeepTempFolder(const QStringList& names)
{
    std::lock_guard<std::mutex> guard(TempFolderLock);
    TempFolderKept = true;
    TempFolderKeptNames = names;
}

QString HomeFolder()
{
    return QFile::decodeName(QByteArray::fromStdString(UserHomeFolder()));
}

QString DocumentsFolder()
{
    return QFile::decodeName(QByteArray::fromStdString(UserDocumentsFolder()));
}
