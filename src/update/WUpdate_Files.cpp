// The listed files of the update engine: reading the list, dropping current files,
// downloading and placing them.
#include "update/WUpdate.h"

#include "update/UpdateLocalFiles.h"
#include "update/UpdatePlaceFile.h"
#include "update/WUpdateProgress.h"
#include "update/cabfdi.h"
#include "update/wucrc32.h"

#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "platform/os/Cabinet.h"
#include "platform/os/Process.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/IniFiles.h"
#include "zip/ZipArchiver.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The last-write time of an existing file.
TDateTime FileAge(const QString& fileName)
{
    const QDateTime stamp = LocalFileTime(fileName).value_or(QDateTime()).toLocalTime();
    return double(QDate(1899, 12, 30).daysTo(stamp.date())) + double(stamp.time().msecsSinceStartOfDay()) / 86400000.0;
}

bool AskYesNo(const QString& text)
{
    if (!Application)
        return true;
    int answer = IDYES;
    const auto ask = [&] { answer = Application->MessageBox(text, Application->Title(), MB_YESNO | MB_ICONQUESTION); };
    if (IsUiThread())
        ask();
    else
        Synchronize(ask);
    return answer == IDYES;
}

// Moves a file, copying when the rename cannot cross file systems.
bool MoveFile(const QString& source, const QString& target)
{
    return RenameLocalFile(source, target) || PlaceUpdateFile(source, target, false) == 0;
}

// The pin of the downloaded component at path (see TPlacedComponent), taken from the file as
// it lies: a link or anything but a regular file has none.
std::optional<TPlacedComponent> PinComponent(const QString& path, const QString& name)
{
    struct stat info {};
    const int fd = OpenRegularFile(FileSystemName(path).toStdString(), info);
    if (fd < 0)
        return std::nullopt;
    std::optional<TPlacedComponent> pin = PinOpenFile(fd, QFile::encodeName(name).toStdString());
    ::close(fd);
    return pin;
}

} // namespace

int TNetUpdate::GetFileDetails()
{
    FFileList->Clear();
    int count = ControlInteger(QStringLiteral("files"), QStringLiteral("count"), 0);
    // The count cannot name more [fileN] sections than the file holds.
    if (FControl)
        count = std::min(count, FControl->SectionCount());
    if (count > 0)
        DoStatus(943, QString(), 3, 0);
    for (int n = 1; n <= count; ++n) {
        const QString section = QStringLiteral("file%1").arg(n);
        TFileDescription* item = FFileList->Add();
        item->SetURL(ExpandPrefixes(ControlValue(section, QStringLiteral("url"))));
        item->SetNewVersion(ControlValue(section, QStringLiteral("newversion")));
        item->SetNewSize(ControlInteger(section, QStringLiteral("newsize"), 0));
        item->SetNewCheckSum(ControlInteger(section, QStringLiteral("newchecksum"), -1));
        item->SetNewCustomVer(ControlValue(section, QStringLiteral("customversion")));
        item->SetNewDate(ControlValue(section, QStringLiteral("date")));
        item->SetNewTime(ControlValue(section, QStringLiteral("time")));
        item->SetLocalVersion(ExpandPrefixes(ControlValue(section, QStringLiteral("localversion"))));
        item->SetDescription(ControlValue(section, QStringLiteral("descr")));
        QString target = ExpandPrefixes(ControlValue(section, QStringLiteral("targetdir")));
        if (!target.isEmpty() && !target.endsWith(u'/'))
            target += u'/';
        item->SetTargetDir(target);
        item->SetCompressed(ControlInteger(section, QStringLiteral("compressed"), 0) != 0);
        item->SetFileSize(ControlInteger(section, QStringLiteral("filesize"), 0));
        item->SetMandatory(ControlInteger(section, QStringLiteral("mandatory"), 0) == 1);
        item->SetPreselect(ControlInteger(section, QStringLiteral("preselect"), 1) == 1);
        item->SetHidden(ControlInteger(section, QStringLiteral("hidden"), 0) == 1);
    }
    return count;
}

int TNetUpdate::ProcessFileDetails()
{
    for (int i = 0; i < FFileList->Count();) {
        TFileDescription* item = FFileList->Items(i);
        const QString shown = FHideURLInLogFile ? URLtoFile(item->URL()) : item->URL();
        DoStatus(971,
                 shown + QStringLiteral("[%1,nv=%2,nd=%3,ns=%4,nc=%5]")
                             .arg(item->LocalVersion(), item->NewVersion(), item->NewDate())
                             .arg(item->NewSize())
                             .arg(item->NewCheckSum()),
                 0, 0);
        bool drop = false;
        if (!item->LocalVersion().isEmpty() && !item->NewDate().isEmpty()) {
            const TDateTime newDate = ParseControlDateTime(item->NewDate(), item->NewTime());
            drop = LocalFileExists(item->LocalVersion()) && FileAge(item->LocalVersion()) >= newDate;
        } else {
            QString newVersion = item->NewVersion();
            QString local = item->LocalVersion();
            if (!CompareVersions(newVersion, local, item->NewSize(), item->NewCheckSum())) {
                DoStatus(930, QString(), 0, 0);
                drop = true;
            } else if (OnFileVersionCheck && !item->NewCustomVer().isEmpty()) {
                bool isNew = true;
                OnUiThread([&] { OnFileVersionCheck(this, item->NewCustomVer(), local, isNew); });
                drop = !isNew;
            }
        }
        if (drop)
            FFileList->Delete(i);
        else
            ++i;
    }
    if (OnGetFileList) {
        TStringList list;
        for (int i = 0; i < FFileList->Count(); ++i)
            list.Add(FFileList->Items(i)->Description());
        OnUiThread([&] { OnGetFileList(this, &list); });
        int item = 0;
        for (int entry = 0; entry < list.Count() && item < FFileList->Count(); ++entry) {
            if (list.Strings(entry).isEmpty() && !FFileList->Items(item)->Mandatory())
                FFileList->Delete(item);
            else
                ++item;
        }
    }
    return FFileList->Count() == 0 ? -1 : 0;
}

bool TNetUpdate::DownloadMatches(const TFileDescription& item, const QString& file)
{
    if (item.NewSize() > 0 && FileSizeOf(file) != item.NewSize())
        return false;
    if (item.NewCheckSum() != -1 && (FUseCRC32 ? FileCRC32(file) : FileByteSum(file)) != item.NewCheckSum())
        return false;
    return true;
}

int TNetUpdate::GetFileUpdates()
{
    int result = 0;
    TNetUpdateUpdate mode = FUpdateUpdate;
    for (int index = 0; index < FFileList->Count(); ++index) {
        TFileDescription* item = FFileList->Items(index);
        // The name the file lands under, from the list's URL: whatever URL OnBeforeFileDownload
        // leaves, the file is this name in the download folder, so what is checked, placed and
        // recorded for the updater is the file this run wrote.
        const QString fileName = ListedFileName(item->URL());
        if (mode == wuuPromptAll) {
            if (!AskYesNo(NetUpdateMessageText(909) + fileName))
                continue;
        } else if (mode == wuuPromptOnce) {
            if (!AskYesNo(NetUpdateMessageText(910)))
                break;
        }
        FFileList->ActiveItem = index;
        QString url = item->URL();
        if (OnBeforeFileDownload)
            OnUiThread([&] { OnBeforeFileDownload(this, index + 1, item->Description(), url); });
        // A component waits for the updater in the folder handed to it (WinTempDir), whichever
        // the mode: in its target folder the updater would miss it, or take a stale file of
        // its name from the handed folder instead.
        const bool component = IsAppComponent(fileName, FAppComps) > 0;
        if (!item->TargetDir().isEmpty() && !LocalFolderExists(item->TargetDir()))
            ForceDirectoryPath(item->TargetDir());
        const QString folder = FUseWinTempDir || component ? WinTempDir() : item->TargetDir();
        const QString extension = ExtractFileExt(fileName).toUpper();
        const bool plain = extension != u".CAB" && extension != u".PAT" && extension != u".ZIP";
        QString downloadedPath = folder + fileName;
        // A size or a checksum that the list gives describes the file this download becomes:
        // the download itself, unless the engine expands it (compressed) or applies it as a
        // patch; a component is never expanded or patched. Such a download must have them,
        // whatever else the entry says: a body cut short (without a length to tell, or under a
        // length that was itself short) is a failed download. It is checked before it
        // replaces anything, so a bad download leaves the old file and is never pinned.
        const bool patch = extension == u".PAT" && FApplyPatch && !item->LocalVersion().isEmpty();
        if ((item->NewSize() > 0 || item->NewCheckSum() != -1) && (component || (!item->Compressed() && !patch)))
            FPlacementCheck = [this, item](const QString& file) { return DownloadMatches(*item, file); };
        if (FProgressForm)
            OnUiThread([&] { FProgressForm->Show(); });
        const bool downloaded = FetchURL(FConnection, url, folder, false, nullptr, &fileName);
        if (FProgressForm)
            OnUiThread([&] { FProgressForm->Hide(); });
        if (mode == wuuPromptOnce)
            mode = wuuSilent;

        bool good = downloaded;
        // A download that its OnBeforeUrlToFile handler placed did not pass the check on its
        // way: it is checked where it lies.
        if (const auto check = std::exchange(FPlacementCheck, nullptr); check && good && !check(downloadedPath)) {
            RemoveLocalFile(downloadedPath);
            good = false;
        }
        if (!good) {
            result = -1;
            DoStatus(946, url, 2, 9);
            FAppClose = false;
            continue;
        }

        if (component) {
            // Pinned now, as downloaded: what is written under its name later is not taken.
            const std::optional<TPlacedComponent> pin = PinComponent(downloadedPath, fileName);
            if (!pin) {
                result = -1;
                DoStatus(946, url, 2, 9);
                FAppClose = false;
                continue;
            }
            std::erase_if(FPlacedComponents, [&](const TPlacedComponent& placed) { return placed.Name == pin->Name; });
            FPlacedComponents.push_back(*pin);
            FPlacedFolder = folder;
            FAppCompDownloaded = true;
            DoStatus(962, fileName, 0, 0);
            continue;
        }
        if (plain && FUseWinTempDir && !item->TargetDir().isEmpty()) {
            const QString target = item->TargetDir() + fileName;
            if (target != downloadedPath) {
                if (PlaceUpdateFile(downloadedPath, target, RunMarked(target)) == 0) {
                    downloadedPath = target;
                } else {
                    DoStatus(973, downloadedPath + QStringLiteral(" to ") + target, 19, 7);
                    result = -1;
                    FAppClose = false;
                    continue;
                }
            }
        }
        if (((extension != u".CAB" && FExtractCAB) || (extension != u".ZIP" && FExtractZIP)) && item->Compressed()) {
            // Expanded where the file now lies: its target folder, else the current folder.
            QString compressed = downloadedPath;
            if (ExtractFilePath(downloadedPath) == folder && folder != item->TargetDir()) {
                compressed = QDir::currentPath() + u'/' + fileName;
                if (compressed != downloadedPath) {
                    RemoveLocalFile(compressed);
                    MoveFile(downloadedPath, compressed);
                }
            }
            // The compressed file goes only after a full expansion.
            ExpandLZFile(compressed);
        }
        if (extension == u".CAB" && FExtractCAB && item->Compressed()) {
            if (ExtractCabinet(downloadedPath, item->TargetDir()) == -1)
                DoStatus(947, downloadedPath, 8, 0);
            else if (!FKeepIntermediateFiles)
                RemoveLocalFile(downloadedPath);
        }
        if (extension == u".ZIP" && FExtractZIP && item->Compressed()) {
            if (ExtractDownloadedZip(downloadedPath, item->TargetDir()) == -1)
                DoStatus(947, downloadedPath, 21, 0);
            else if (!FKeepIntermediateFiles)
                RemoveLocalFile(downloadedPath);
        }
        if (extension == u".PAT" && FApplyPatch && !item->LocalVersion().isEmpty()) {
            if (FUtility && !LocalFileExists(QDir::currentPath() + QStringLiteral("/patcher.exe")))
                ExtractPatcher();
            bool showWindow = true;
            bool showAnimation = false;
            QString caption;
            QString message;
            if (FUtility) {
                showWindow = FUtility->ShowWindow();
                showAnimation = FUtility->ShowAnimation();
                caption = FUtility->StatusCaption();
                message = FUtility->StatusMessage();
            }
            const QString command = FLogging ? QStringLiteral("patcher.exe -v ") + fileName + u' ' + item->LocalVersion() + QStringLiteral(">> WUPDATE.LOG")
                                             : QStringLiteral("patcher.exe ") + fileName + u' ' + item->LocalVersion();
            FExecFolder = ExtractFilePath(downloadedPath);
            ExecAndWait(command, showWindow, showAnimation, caption, message);
            FExecFolder.clear();
            if (!FKeepIntermediateFiles)
                RemoveLocalFile(downloadedPath);
        }
    }
    return result;
}

int TNetUpdate::ExtractCabinet(const QString& cabFile, const QString& targetFolder)
{
    return CabinetCopy(cabFile, targetFolder, WinTempDir(), nullptr, [this](const QString& target) { return RunMarked(target); }) ? 0 : -1;
}

bool TNetUpdate::RunMarked(const QString& fileName) const
{
    const auto nameOf = [](QString path) {
        path.replace(u'\\', u'/');
        return path.mid(path.lastIndexOf(u'/') + 1);
    };
    const QString name = nameOf(fileName);
    if (name.isEmpty())
        return false;
    const QString action = QStringLiteral("action");
    for (const QString& program : {FAppName, ControlValue(action, QStringLiteral("runbefore")), ControlValue(action, QStringLiteral("runafter"))}) {
        if (nameOf(program) == name)
            return true;
    }
    return false;
}

QString TNetUpdate::ExpandLZFile(const QString& fileName)
{
    quint32 length = 0;
    char missing = 0;
    // Only SZDD files are expanded; anything else stays as it is.
    if (!ReadSzddHeader(fileName, length, missing))
        return fileName;
    QString expanded = fileName;
    if (expanded.endsWith(u'_')) {
        expanded.chop(1);
        if (missing != 0)
            expanded += QChar::fromLatin1(missing);
    }
    if (expanded == fileName || expanded.isEmpty())
        return fileName;
    // Expanded into the run's folder first and placed when whole.
    QTemporaryFile temporary(WinTempDir() + QStringLiteral("WULZ_XXXXXX.tmp"));
    if (!temporary.open())
        return fileName;
    temporary.close();
    if (!ExpandSzddFile(fileName, temporary.fileName()))
        return fileName;
    if (PlaceUpdateFile(temporary.fileName(), expanded, RunMarked(expanded)) != 0)
        return fileName;
    temporary.setAutoRemove(false);
    RemoveLocalFile(fileName);
    return expanded;
}

bool TNetUpdate::ExecAndWait(const QString& commandLine, bool showWindow, bool showAnimation, const QString& statusCaption,
                             const QString& statusMessage)
{
    // A program of its own has no window to show or hide here.
    Q_UNUSED(showWindow);
    DoStatus(18, QStringLiteral("Exec: ") + commandLine, 18, 0);
    // The status window while the program runs (there is no system animation to show in it).
    // A threaded run waits here on its worker: the window is made, shown and freed on the UI
    // thread, which keeps it painted meanwhile.
    std::unique_ptr<TForm> status;
    const auto freeStatus = qScopeGuard([&] {
        if (status)
            OnUiThread([&] { status.reset(); });
        // Once shutdown began the UI thread runs nothing more: the window is left to the
        // application's end rather than freed here.
        (void)status.release();
    });
    if (showAnimation && Application) {
        OnUiThread([&] {
            status = std::make_unique<TForm>(nullptr);
            status->SetName(QStringLiteral("WuExecStatus"));
            status->SetBorderStyle(bsDialog);
            status->SetPosition(poScreenCenter);
            status->SetBounds(0, 0, 300, 170);
            status->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
            status->SetCaption(statusCaption);
            auto* label = new TLabel(status.get());
            label->SetParent(status.get());
            label->SetBounds(10, 10 + 50 + 8, 270, 13);
            label->SetCaption(statusMessage);
            status->Show();
            status->Repaint();
        });
    }
    FLastExecError = 0;
    QStringList arguments = SplitCommandLine(commandLine);
    if (arguments.isEmpty())
        return false;
    const QString program = FindProgram(arguments.takeFirst(), {ProgramFolder(), QDir::currentPath()});
    if (program.isEmpty()) {
        FLastExecError = ENOENT;
        return false;
    }
    int exitCode = 0;
    if (!SpawnAndWait(program, arguments, exitCode, nullptr, FExecFolder))
        return false;
    if (exitCode != 0) {
        FLastExecError = exitCode + 8192;
        return false;
    }
    return true;
}

bool TNetUpdate::ForceDirectoryPath(const QString& folder)
{
    if (folder.isEmpty() || LocalFolderExists(folder))
        return true;
    return MakeLocalFolders(folder);
}

int TNetUpdate::IsAppComponent(const QString& fileName, const QString& componentList)
{
    if (fileName.isEmpty())
        return 0;
    return int(componentList.toUpper().indexOf(fileName.toUpper()) + 1);
}

void TNetUpdate::ClearReadOnlyHidden(const QString& fileName)
{
    const QByteArray path = FileSystemName(fileName);
    struct stat info {};
    if (::stat(path.constData(), &info) == 0)
        ::chmod(path.constData(), (info.st_mode & 07777) | S_IWUSR);
}

namespace {

// Unpacks every entry of zipFile below folder with the ZIP engine; 0, or -1 when anything
// failed. No dialog: an item that needs a password is skipped and any failure ends the
// extraction; either makes the result -1.
int UnpackZip(const QString& zipFile, const QString& folder)
{
    bool failed = false;
    try {
        TZipArchiver zip(nullptr);
        zip.SetFileName(zipFile);
        zip.OnPassword = [&failed](TObject*, const QString&, QByteArray&, bool& skipFile) {
            skipFile = true;
            failed = true;
        };
        zip.OnProcessFileFailure = [&failed](TObject*, const QString&, TZFProcessOperation, int, int, const QString&, TZFAction& action) {
            action = fxaAbort;
            failed = true;
        };
        zip.OpenArchive(fmOpenRead);
        zip.SetBaseDir(folder);
        zip.ExtractFiles(QStringLiteral("*.*"));
        zip.CloseArchive();
    } catch (...) {
        return -1;
    }
    return failed ? -1 : 0;
}

} // namespace

int TNetUpdate::ExtractDownloadedZip(const QString& zipFile, const QString& targetFolder)
{
    const QString folder = targetFolder.isEmpty() ? QDir::currentPath() : targetFolder;
    if (!NeedsLocalBytes(zipFile) && !NeedsLocalBytes(folder))
        return UnpackZip(zipFile, folder);
    // The ZIP engine takes its paths as text: an archive or a folder reached only by its bytes
    // (a program folder whose name is not UTF-8) goes through a scratch folder of the run,
    // whose files are then placed there one by one with the times they were given.
    QTemporaryDir scratch(WinTempDir() + QStringLiteral("WUZIP_XXXXXX"));
    if (!scratch.isValid())
        return -1;
    const QString archive = scratch.filePath(QStringLiteral("archive.zip"));
    const QString unpacked = scratch.filePath(QStringLiteral("files"));
    if (ReplaceFileByCopy(FileSystemName(zipFile).toStdString(), QFile::encodeName(archive).toStdString()) != 0 || !QDir().mkpath(unpacked) ||
        UnpackZip(archive, unpacked) != 0)
        return -1;
    const QString base = IncludeTrailingPathDelimiter(folder);
    QDirIterator entries(unpacked, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString file = entries.next();
        const QString target = base + file.mid(unpacked.size() + 1);
        struct stat info {};
        if (::lstat(QFile::encodeName(file).constData(), &info) != 0 || !MakeLocalFolders(ExtractFilePath(target)) ||
            PlaceUpdateFile(file, target, RunMarked(target)) != 0)
            return -1;
        const timespec times[2] = {{0, UTIME_OMIT}, info.st_mtim};
        ::utimensat(AT_FDCWD, FileSystemName(target).constData(), times, AT_SYMLINK_NOFOLLOW);
    }
    return 0;
}
