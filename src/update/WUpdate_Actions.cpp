// The update engine's actions: the [action] steps before the downloads, the what's-new
// and licence texts, the post-update actions with the update POST, and the hand-off to
// the updater that replaces the application's files after the program ended.
#include "update/WUpdate.h"
#include "update/UpdateHandOff.h"
#include "update/UpdatePlaceFile.h"

#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"
#include "platform/os/HttpGet.h"
#include "platform/os/Process.h"
#include "platform/os/Shell.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A control-file text with "\n" standing for a line break.
QString WithLineBreaks(const QString& text)
{
    QString result = text;
    result.replace(QStringLiteral("\\n"), QStringLiteral("\r"));
    return result;
}

} // namespace

void TNetUpdate::OnUiThread(const std::function<void()>& fn)
{
    if (IsUiThread())
        fn();
    else
        Synchronize(fn);
}

void TNetUpdate::StartActionProgram(const QString& program, const QString& parameters)
{
    // As the shell's "open": a program starts, a document or a link opens with the desktop's
    // programs. Nobody waits for it; a failure is reported and the run goes on.
    QString errorText;
    bool started = false;
    OnUiThread([&] { started = ShellOpenOrStart(program, parameters, &errorText); });
    if (!started)
        DoStatus(976, program + QStringLiteral(" : ") + errorText, 1, 0);
}

int TNetUpdate::HandleActions()
{
    const QString section = QStringLiteral("action");
    const QString message = WithLineBreaks(ControlValue(section, QStringLiteral("msg")));
    if (!message.isEmpty()) {
        DoStatus(934, QString(), 3, 0);
        OnUiThread([&] {
            if (Application)
                Application->MessageBox(message, Application->Title(), MB_OK | MB_ICONINFORMATION);
        });
    }
    const QString htmlDialog = ExpandPrefixes(ControlValue(section, QStringLiteral("htmldlg")));
    if (!htmlDialog.isEmpty()) {
        DoStatus(935, QString(), 7, 0);
        ShowHTMLDialog(htmlDialog);
    }
    const QString runBefore = ExpandPrefixes(ControlValue(section, QStringLiteral("runbefore")));
    QString runBeforeParams = ControlValue(section, QStringLiteral("runbeforeparam"));
    OnUiThread([&] { DoSetAppParamBefore(runBeforeParams); });
    if (!runBefore.isEmpty())
        StartActionProgram(runBefore, runBeforeParams);
    if (OnCustomProcess) {
        const QString processMessage = ControlValue(QStringLiteral("custom"), QStringLiteral("processmsg"));
        const QString processParam = ControlValue(QStringLiteral("custom"), QStringLiteral("processparam"));
        OnUiThread([&] { OnCustomProcess(this, processMessage, processParam); });
    }
    const QString showURL = ExpandPrefixes(ControlValue(section, QStringLiteral("showURL")));
    if (!showURL.isEmpty()) {
        DoStatus(942, QString(), 3, 0);
        // No browser program is looked for: the desktop opens the link.
        const QString url = MakeProxyUrl(showURL, FProxyUserID, FProxyPassword);
        OnUiThread([&] { OpenURL(url); });
    }
    const QString query = WithLineBreaks(ControlValue(section, QStringLiteral("query")));
    if (!query.isEmpty()) {
        DoStatus(936, QString(), 3, 0);
        int answer = IDYES;
        OnUiThread([&] {
            if (Application)
                answer = Application->MessageBox(query, Application->Title(), MB_YESNO | MB_ICONINFORMATION);
        });
        if (answer != IDYES) {
            FAppClose = false;
            return -1;
        }
    }
    return FCancelled ? -1 : 0;
}

void TNetUpdate::ShowHTMLDialog(const QString&)
{
    // No HTML dialog component exists on this system; the instruction is reported only.
}

QString TNetUpdate::WhatsNewURL()
{
    return ControlValue(QStringLiteral("whatsnew") + FLanguageID, QStringLiteral("file"));
}

QString TNetUpdate::EULAURL()
{
    return ControlValue(QStringLiteral("eula") + FLanguageID, QStringLiteral("file"));
}

namespace {

// The lines of a downloaded text; none when the download failed.
std::unique_ptr<TStringList> LinesOf(std::unique_ptr<TMemoryStream> stream)
{
    if (!stream)
        return nullptr;
    auto list = std::make_unique<TStringList>();
    list->LoadFromStream(*stream);
    return list;
}

}  // namespace

std::unique_ptr<TStringList> TNetUpdate::DownloadToStringList(const QString& url)
{
    return LinesOf(DownloadToStream(url));
}

std::unique_ptr<TMemoryStream> TNetUpdate::DownloadToStream(const QString& url)
{
    QString path;
    if (!DownloadText(url, path))
        return nullptr;
    auto stream = std::make_unique<TMemoryStream>();
    try {
        stream->LoadFromFile(path);
    } catch (const Exception&) {
        QFile::remove(path);
        return nullptr;
    }
    QFile::remove(path);
    return stream;
}

std::unique_ptr<TMemoryStream> TNetUpdate::GetWhatsNewStream()
{
    QString url = WhatsNewURL();
    if (url.isEmpty())
        return nullptr;
    if (OnBeforeFileDownload)
        OnUiThread([&] { OnBeforeFileDownload(this, 0, url, url); });
    DoStatus(937, QString(), 12, 0);
    return DownloadToStream(url);
}

std::unique_ptr<TStringList> TNetUpdate::GetWhatsNew()
{
    return LinesOf(GetWhatsNewStream());
}

std::unique_ptr<TMemoryStream> TNetUpdate::GetEULAStream()
{
    const QString url = EULAURL();
    if (url.isEmpty())
        return nullptr;
    DoStatus(939, QString(), 13, 0);
    return DownloadToStream(url);
}

std::unique_ptr<TStringList> TNetUpdate::GetEULA()
{
    return LinesOf(GetEULAStream());
}

bool TNetUpdate::StreamIsRTF(TStream* stream)
{
    stream->SetPosition(0);
    char head[5] = {};
    const qint64 read = stream->Read(head, 5);
    stream->SetPosition(0);
    return read == 5 && QByteArray(head, 5).toUpper() == "{\\RTF";
}

bool TNetUpdate::StreamIsHTML(TStream* stream)
{
    stream->SetPosition(0);
    QByteArray data(stream->Size(), '\0');
    const qint64 read = stream->Read(data.data(), data.size());
    stream->SetPosition(0);
    data.truncate(read);
    return data.contains("</");
}

int TNetUpdate::UpdateActions()
{
    if (FCancelled)
        return -1;
    if (FPostUpdateInfo->Enabled()) {
        bool allowPost = true;
        if (OnBeforePost)
            OnUiThread([&] { OnBeforePost(this, allowPost); });
        if (allowPost) {
            DoPostUpdateInfo();
            bool allowPostResult = true;
            if (OnProcessPostResult)
                OnUiThread([&] { OnProcessPostResult(this, allowPostResult); });
            if (!allowPostResult)
                return -1;
        }
    }
    if (FSaveLastDate)
        UpdateDatePut(FNewVersionDate);
    const QString updateURL = ControlValue(QStringLiteral("action"), QStringLiteral("updateURL"));
    if (!updateURL.isEmpty()) {
        DoStatus(941, QString(), 3, 0);
        URLPut(updateURL);
    }
    if (FUtility && FApplyPatch)
        ExtractPatcher();
    const QString runAfter = ExpandPrefixes(ControlValue(QStringLiteral("action"), QStringLiteral("runafter")));
    QString runAfterParams = ControlValue(QStringLiteral("action"), QStringLiteral("runafterparam"));
    OnUiThread([&] { DoSetAppParamAfter(runAfterParams); });
    if (!runAfter.isEmpty())
        StartActionProgram(runAfter, runAfterParams);
    DoStatus(948, QString(), 3, 0);
    return 0;
}

void TNetUpdate::DoPostUpdateInfo()
{
    const QString server = FPostUpdateInfo->Server();
    const QString action = FPostUpdateInfo->Action();
    if (server.isEmpty() || action.isEmpty())
        return;
    const QString url = QStringLiteral("http://%1:80%2").arg(server, action.startsWith(u'/') ? action : u'/' + action);
    FPostUpdateInfo->SetPostResult(QByteArray());
    HttpGetOptions options;
    options.UserAgent = FAgent;
    options.Post = true;
    options.PostData = FPostUpdateInfo->Data();
    options.Headers = {QByteArrayLiteral("Content-Type: application/x-www-form-urlencoded")};
    if (FTimeOut > 0)
        options.ConnectTimeoutMs = FTimeOut;
    // The request runs beside the UI thread, which keeps dispatching its events meanwhile.
    std::future<HttpGetResult> pending = std::async(std::launch::async, [url, options] { return HttpGet(url, options); });
    while (pending.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        if (IsUiThread())
            WaitPumpingMessages(10);
        else
            pending.wait_for(std::chrono::milliseconds(10));
    }
    const HttpGetResult result = pending.get();
    if (result.Status == HttpGetStatus::UnsupportedUrl) {
        DoStatus(952, QString(), 17, 5);
        return;
    }
    if (result.Status != HttpGetStatus::Ok) {
        DoStatus(951, QString(), 16, 5);
        return;
    }
    FPostUpdateInfo->SetPostResult(result.Body);
}

bool TNetUpdate::ExtractUpdater(QString* errorText)
{
    const QString folder = WinTempDir();
    const QString cabinet = folder + QStringLiteral("wusetup.cab");
    const QString updater = folder + QString::fromLatin1(UpdaterFileName);
    auto fail = [&](const QString& reason) {
        if (errorText)
            *errorText = reason;
        QFile::remove(cabinet);
        return false;
    };
    // The folder may be one the caller shares with others: the cabinet and the updater are
    // new files of ours, whatever link lies under their names.
    try {
        Q_INIT_RESOURCE(Updater);
        TResourceStream resource(QStringLiteral("UPD"));
        const QByteArray bytes(static_cast<const char*>(resource.Memory()), qsizetype(resource.Size()));
        if (const int error = WriteUpdateFile(cabinet, bytes, 0600); error != 0)
            return fail(QStringLiteral("Cannot write ") + cabinet + QStringLiteral(" : ") + SysErrorMessage(error));
    } catch (const Exception& error) {
        return fail(error.Message());
    }
    QFile::remove(updater);
    if (ExtractCabinet(cabinet, folder) != 0 || !QFileInfo::exists(updater))
        return fail(QStringLiteral("Cannot unpack the updater from ") + cabinet);
    QFile::remove(cabinet);
    // Made runnable through the file opened as it lies: a link in its place is not followed.
    const int fd = ::open(QFile::encodeName(updater).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat info {};
    const bool made = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::fchmod(fd, 0755) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!made)
        return fail(QStringLiteral("Cannot make the updater executable: ") + updater);
    return true;
}

bool TNetUpdate::PinsHold(const QString& folder, QString& reason) const
{
    // The run's own temporary folder is made anew when the one that held the downloads is
    // no longer the program's (see TempFolder): nothing the run downloaded is in the new one.
    if (folder != FPlacedFolder) {
        reason = QStringLiteral("the folder %1 of the downloaded files is no longer the program's; the update is not applied").arg(FPlacedFolder);
        return false;
    }
    const QByteArray folderBytes = FileSystemName(folder);
    for (const TPlacedComponent& component : FPlacedComponents) {
        if (!FileHoldsPin((folderBytes + QByteArray::fromStdString(component.Name)).toStdString(), component)) {
            reason = QStringLiteral("%1 was changed or removed after its download; the update is not applied")
                         .arg(QFile::decodeName(QByteArray::fromStdString(component.Name)));
            return false;
        }
    }
    return true;
}

bool TNetUpdate::ComponentsCanBePlaced(const QByteArray& folder, QString& reason) const
{
    std::vector<std::string> names;
    for (const QString& argument : SplitCommandLine(FAppComps))
        names.push_back(argument.toLocal8Bit().toStdString());
    const std::vector<std::string> placing = ComponentsToPlace(SplitUpdateComponents(names), FPlacedComponents);
    for (const std::string& name : placing) {
        const TTargetRefusal refusal = ComponentTargetRefusal(folder.toStdString() + name);
        if (refusal.Error == 0)
            continue;
        const QString path = QFile::decodeName(QByteArray::fromStdString(refusal.Path));
        if (refusal.IsFolder)
            reason = QStringLiteral("the folder %1 cannot be written (%2); the update is not applied").arg(path, SysErrorMessage(refusal.Error));
        else if (refusal.Error == EISDIR || refusal.Error == EINVAL)
            reason = QStringLiteral("%1 is not a file; the update is not applied").arg(path);
        else
            reason = QStringLiteral("%1 cannot be replaced by this user (%2); the update is not applied").arg(path, SysErrorMessage(refusal.Error));
        return false;
    }
    return true;
}

void TNetUpdate::RefuseRestart(const QString& reason, bool nothingToApply)
{
    FRestartError = NetUpdateMessageText(950).replace(QStringLiteral("%s"), reason);
    DoStatus(950, reason, 0, 0);
    // Like the download code's failure lines, the log says why whatever Logging says.
    if (!FLogging)
        AddToLog(FRestartError);
    if (nothingToApply) {
        FPlacedComponents.clear();
        FPlacedFolder.clear();
        FAppCompDownloaded = false;
    }
    if (Application)
        Application->MessageBox(FRestartError, Application->Title(), MB_OK | MB_ICONSTOP);
}

void TNetUpdate::DoRestart()
{
    FRestartError.clear();
    DoStatus(959, QDir::currentPath(), 0, 0);
    bool cancel = false;
    DoProgressCancel(cancel);
    if (cancel)
        return;
    bool allow = true;
    if (OnAppRestart) {
        OnAppRestart(this, allow);
    } else if (!FAppSilentRestart && Application) {
        allow = Application->MessageBox(NetUpdateMessageText(911), Application->Title(), MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    if (!allow)
        return;

    // The program the updater starts again, and the folder whose files it replaces: the
    // application's, or with "null" the folder of this process's program file.
    const QByteArray applicationPath =
        FileSystemName(FAppName.startsWith(u'/') ? FAppName : IncludeTrailingPathDelimiter(QDir::currentPath()) + FAppName);
    const QByteArray applicationFolder = FAutoRestart ? applicationPath.left(applicationPath.lastIndexOf('/') + 1) : ProgramFolderBytes();

    // Every component is checked before anything is written for the updater: the program
    // ends only when the whole set can be applied, which needs the files as downloaded and a
    // program folder this user can write. A restart without components (one the caller asks
    // for without a download) has nothing to check.
    const QString temp = WinTempDir();
    QString reason;
    if (!FPlacedComponents.empty() && (!PinsHold(temp, reason) || !ComponentsCanBePlaced(applicationFolder, reason))) {
        RefuseRestart(reason, true);
        return;
    }
    const bool extracted = ExtractUpdater(&reason);

    // The updater's log file name, read from the documents folder, which a home need not
    // have yet (the log writer makes its folder the same way).
    try {
        QDir().mkpath(DocumentsFolder());
        TIniFile handOff(DocumentsFolder() + QStringLiteral("WUPDATE.INI"));
        handOff.WriteString(QStringLiteral("CONFIG"), QStringLiteral("LOGFILENAME"), FLogFileName);
    } catch (const Exception&) {
        // Only the updater's log depends on it.
    }

    // An absolute folder (WinTempDir resolves a relative TempDirectory): the updater refuses
    // anything else. The application, its parameters and the folder are written so that the
    // updater reads each back whole whatever it holds (EncodeHandOffText): the quotes the
    // parameters take when they hold a blank leave them one argument. The paths go as the
    // bytes the file system uses (FileSystemName): a program folder whose name is not UTF-8
    // reaches the updater as it is.
    const auto handOffText = [](const QByteArray& bytes) { return QString::fromUtf8(EncodeHandOffText(bytes.toStdString())); };
    QString application;
    if (!FAutoRestart) {
        application = QStringLiteral("null");
    } else {
        application = handOffText(applicationPath);
        if (application.contains(u' '))
            application = u'"' + application + u'"';
    }
    QString params = handOffText(QFile::encodeName(FAppParams.isEmpty() ? QStringLiteral(" ") : FAppParams));
    if (params.contains(u' '))
        params = u'"' + params + u'"';
    const QString parameters = QString::number(::getpid()) + (FLogging ? QStringLiteral(" L ") : QStringLiteral(" X ")) + application + u' ' + params +
                               QStringLiteral(" \"") + handOffText(FileSystemName(temp)) + QStringLiteral("\" ") + FAppComps;
    DoStatus(958, parameters, 0, 0);

    // This run's own temporary folder is the updater's to remove once it took the files;
    // a folder the user named keeps everything but what was placed for the updater.
    if (FUseWinTempDir)
        WriteUpdateFile(temp + QString::fromLatin1(OwnedFolderMarker), QByteArray(), 0600);
    // The updater takes only the files this run downloaded as components, with the bytes
    // they had then: a listed name that the run left out may be a file of the user's in the
    // folder, and so may one written under a downloaded name since. The record names each
    // component with its pin from the download. The record is a new file of ours: a link
    // planted under its name is replaced, never written through.
    const QString record = temp + QString::fromLatin1(PlacedComponentsRecord);
    bool recorded = false;
    if (extracted) {
        const int error = WriteUpdateFile(record, QByteArray::fromStdString(PlacedComponentsText(long(::getpid()), FPlacedComponents)), 0600);
        recorded = error == 0;
        if (!recorded)
            reason = QStringLiteral("Cannot write ") + record + QStringLiteral(" : ") + SysErrorMessage(error);
    }
    bool started = false;
    if (recorded)
        started = StartProgramDetached(temp + QString::fromLatin1(UpdaterFileName), parameters, &reason);
    if (!started) {
        if (recorded)
            QFile::remove(record);
        // Without its updater the program must not end: the user would lose the session
        // and get no update. The restart can be tried again.
        RefuseRestart(reason, false);
        return;
    }
    // The files placed for the updater outlive the program in its temporary folder; the rest
    // of the folder goes at the program's end, and the updater removes these and the folder.
    if (FUseWinTempDir) {
        QStringList kept{QString::fromLatin1(UpdaterFileName), QString::fromLatin1(OwnedFolderMarker), QString::fromLatin1(PlacedComponentsRecord)};
        for (const TPlacedComponent& component : FPlacedComponents)
            kept.append(QFile::decodeName(QByteArray::fromStdString(component.Name)));
        KeepTempFolder(kept);
    }
    if (OnAppDoClose)
        OnAppDoClose(this);
    else if (Application)
        Application->Terminate();
}
