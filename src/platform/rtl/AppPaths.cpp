#include "platform/rtl/AppPaths.h"

#include "platform/rtl/FileAttributes.h"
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
// The identity of the folder mkdtemp made, so a folder or link that came to lie under its
// name since is never taken for it.
dev_t TempFolderDevice = 0;
ino_t TempFolderInode = 0;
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
static QByteArray ProgramPathOverride;

void SetProgramFilePathForTest(const QString& path)
{
    SetProgramFilePathForTest(QFile::encodeName(path));
}

void SetProgramFilePathForTest(const QByteArray& path)
{
    QMutexLocker locker(&ProgramPathOverrideLock);
    ProgramPathOverride = path;
}

namespace {

// The program file's path as the file system's bytes; empty when it is unknown.
QByteArray ProgramFilePathBytes()
{
    {
        QMutexLocker locker(&ProgramPathOverrideLock);
        if (!ProgramPathOverride.isEmpty())
            return ProgramPathOverride;
    }
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? QByteArray(buffer, length) : QByteArray();
}

// The current folder as the file system's bytes, with a trailing "/"; empty when unknown.
QByteArray CurrentFolderBytes()
{
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer))
        return QByteArray();
    QByteArray folder(buffer);
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

}  // namespace

QString ProgramFilePath()
{
    const QByteArray path = ProgramFilePathBytes();
    if (!path.isEmpty())
        return QFile::decodeName(path);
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

QByteArray ProgramFolderBytes()
{
    const QByteArray path = ProgramFilePathBytes();
    if (path.isEmpty())
        return QFile::encodeName(ProgramFolder());
    return path.left(path.lastIndexOf('/') + 1);
}

bool SetProgramFolderCurrent()
{
    return ::chdir(ProgramFolderBytes().constData()) == 0;
}

QByteArray FileSystemName(const QString& path)
{
    for (const QByteArray& folder : {CurrentFolderBytes(), ProgramFolderBytes()}) {
        const QString decoded = QFile::decodeName(folder);
        if (!folder.isEmpty() && path.startsWith(decoded))
            return folder + QFile::encodeName(path.mid(decoded.size()));
        // The folder itself, without its trailing "/".
        if (folder.size() > 1 && path == decoded.chopped(1))
            return folder.chopped(1);
    }
    return QFile::encodeName(path);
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

namespace {

// True while the folder made for this run still lies under its name: a folder, not a link,
// owned by this user, mode 0700, with the device and inode it had. The system's cleaner may
// remove an idle folder, and another user may then make a folder or a link of that name.
bool TempFolderStillOurs()
{
    struct stat info {};
    // Without its trailing "/", so that a link under the name is seen, not followed.
    return ::lstat(QFile::encodeName(ExcludeTrailingPathDelimiter(TempFolderPath)).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0700 && info.st_dev == TempFolderDevice &&
           info.st_ino == TempFolderInode;
}

// Where the runs' temporary folders are made, and how their names begin (six characters follow).
constexpr QLatin1StringView TempFolderPrefix("wirelook-");

QString TempFolderBase()
{
    const QString base = qEnvironmentVariable("TMPDIR");
    return base.isEmpty() ? QStringLiteral("/tmp") : base;
}

// Forgets the folder of this run, and what was to be kept of it.
void ForgetTempFolder()
{
    TempFolderPath.clear();
    TempFolderKept = false;
    TempFolderKeptNames.clear();
}

}  // namespace

QString TempFolder()
{
    std::lock_guard<std::mutex> guard(TempFolderLock);
    if (!TempFolderPath.isEmpty()) {
        if (TempFolderStillOurs())
            return TempFolderPath;
        ForgetTempFolder();
    }
    const QString base = TempFolderBase();
    QByteArray pattern =
        QFile::encodeName(IncludeTrailingPathDelimiter(base) + QString(TempFolderPrefix) + QStringLiteral("XXXXXX"));
    // mkdtemp makes the folder with mode 0700 and a name no one else has.
    if (!::mkdtemp(pattern.data()))
        throw EInOutError(QStringLiteral("Unable to create directory %1. %2").arg(base, SysErrorMessage(errno)));
    // 0700 whatever the umask took away, so the folder is usable and passes the check above.
    struct stat info {};
    if (::chmod(pattern.constData(), 0700) != 0 || ::lstat(pattern.constData(), &info) != 0)
        throw EInOutError(QStringLiteral("Unable to create directory %1. %2").arg(base, SysErrorMessage(errno)));
    TempFolderDevice = info.st_dev;
    TempFolderInode = info.st_ino;
    TempFolderPath = IncludeTrailingPathDelimiter(QFile::decodeName(pattern));
    return TempFolderPath;
}

QString JournalFolderName()
{
    return IncludeTrailingPathDelimiter(TempFolderBase()) + QStringLiteral("wirelook.journals-%1").arg(::geteuid());
}

QString JournalFolder(bool make)
{
    const QByteArray path = QFile::encodeName(JournalFolderName());
    if (make && ::mkdir(path.constData(), 0700) == 0)
        ::chmod(path.constData(), 0700);
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 07777) != 0700)
        return QString();
    return QFile::decodeName(path);
}

QStringList RunTempFolders()
{
    QStringList folders;
    const QString base = IncludeTrailingPathDelimiter(TempFolderBase());
    for (const QString& name : FolderNamesMatching(base, QString(TempFolderPrefix) + QStringLiteral("??????"))) {
        struct stat info {};
        const QString path = base + name;
        if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
            info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0700)
            folders << IncludeTrailingPathDelimiter(path);
    }
    return folders;
}

void FinalizeAppPaths()
{
    std::lock_guard<std::mutex> guard(TempFolderLock);
    if (TempFolderPath.isEmpty())
        return;
    // What lies under the name now is not ours to empty when it is no longer our folder.
    if (!TempFolderStillOurs()) {
        ForgetTempFolder();
        return;
    }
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
    ForgetTempFolder();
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
