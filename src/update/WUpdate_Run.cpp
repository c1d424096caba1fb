// The update engine's whole runs: DoUpdate, its threaded form, the what's-new fetch, and the
// texts a run writes about the system it runs on.
#include "update/WUpdate.h"
#include "update/WUpdateProgress.h"

#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Thread.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/Classes.h"

#include <QDir>

#include <sys/utsname.h>

namespace {

// Runs DoUpdate on a worker; frees itself when it ends.
class TInetThread : public TThread {
public:
    // Passing true creates the thread suspended, so DoThreadUpdate can set FreeOnTerminate and
    // OnTerminate before Start lets Execute run.
    TInetThread(TNetUpdate* netUpdate, bool initPath) : TThread(true), NetUpdate(netUpdate), InitPath(initPath) {}

    TNetUpdate* NetUpdate;
    bool InitPath;

protected:
    void Execute() override { NetUpdate->DoUpdate(InitPath); }
};

// Two levels are needed because # does not expand its argument: WL_STRINGIFY(__GNUC__) yields "13"
// on g++ 13, while WL_STRINGIFY2 alone would yield "__GNUC__".
#define WL_STRINGIFY2(x) #x
#define WL_STRINGIFY(x) WL_STRINGIFY2(x)

} // namespace

QString TNetUpdate::GetOSVersion()
{
    utsname name{};
    if (::uname(&name) != 0)
        return QStringLiteral("Unknown");
    // Gives for example "Linux 6.1.0 x86_64".
    return QStringLiteral("%1 %2 %3").arg(QString::fromLocal8Bit(name.sysname), QString::fromLocal8Bit(name.release),
                                          QString::fromLocal8Bit(name.machine));
}

// The clang branch must come first, since clang defines __GNUC__ too and would otherwise report
// itself as g++.
QString TNetUpdate::GetIDE()
{
#if defined(__clang__)
    return QStringLiteral("clang " __clang_version__);
#elif defined(__GNUC__)
    return QStringLiteral("g++ " WL_STRINGIFY(__GNUC__) "." WL_STRINGIFY(__GNUC_MINOR__) "." WL_STRINGIFY(__GNUC_PATCHLEVEL__));
#else
    return QStringLiteral("C++ compiler");
#endif
}

QString TNetUpdate::GetIEVersion()
{
    return QStringLiteral("(not found)");
}

QString TNetUpdate::GetInstalledIDEs()
{
    return QString();
}

// Each stage lets the next one run through its return value: 0 means go on, except that
// DoVersionCheck returns 7 for "nothing new" and GetFileDetails returns a count. Once
// StartConnection has succeeded, each normal return passes through StopConnection. Status, dialogs
// and the progress window go through the engine's own methods, so the same code serves the direct
// and the threaded run.
void TNetUpdate::DoUpdate(bool initPath)
{
    // A cancel left over from an earlier run would keep DoSuccess from being called in this one.
    FCancelled = false;
    if (initPath)
        SetProgramFolderCurrent();
    DoStatus(968, FThreaded ? QStringLiteral("Threaded update") : QStringLiteral("Non threaded update"), 0, 0);
    DoStatus(966, GetOSVersion(), 0, 0);
    DoStatus(967, GetIEVersion(), 0, 0);
    DoStatus(969, GetIDE(), 0, 0);
    DoStatus(970, GetInstalledIDEs(), 0, 0);
    FAppCompDownloaded = false;
    FFtpFolderSet = false;
    FControlFileName.clear();
    DoStatus(963, Version(), 0, 0);
    if (StartConnection() != 0)
        return;
    if (FUpdateType == ftpUpdate || FUpdateType == sftpUpdate) {
        if (FHost.isEmpty()) {
            // The throw leaves the method before the StopConnection at its end, so the connection
            // is closed here.
            StopConnection();
            throw Exception(QStringLiteral("No host specified"));
        }
        // Error only reports and returns; the condition below decides whether the run goes on.
        if (FTPConnect() == -1)
            Error();
    }
    if (FConnection || FSftp || FUpdateType == fileUpdate) {
        if (GetControlFile() == 0) {
            // With FForceUpdate set the short circuit skips DoVersionCheck altogether.
            if (FForceUpdate || DoVersionCheck() != 7) {
                if (HandleActions() == 0) {
                    // Zero stands for accepted, so an update that has neither text goes straight
                    // on to its files.
                    int accepted = 0;
                    if (std::unique_ptr<TMemoryStream> whatsNew = GetWhatsNewStream())
                        accepted = WhatsNewDialog(whatsNew.get());
                    // The licence is fetched even after a refused what's-new text.
                    if (std::unique_ptr<TMemoryStream> eula = GetEULAStream()) {
                        if (accepted == 0)
                            accepted = EULADialog(eula.get());
                    }
                    if (accepted == 0 && GetFileDetails() > 0) {
                        int result = ProcessFileDetails();
                        if (result == 0) {
                            // The window shows during each download only (GetFileUpdates).
                            if (FShowDownloadProgress)
                                OnUiThread([&] { FProgressForm = new TProgressForm(Application); });
                            try {
                                result = GetFileUpdates();
                            } catch (...) {
                                // The window is deleted on the UI thread and the pointer cleared
                                // at once, because DoFileProgress tests FProgressForm before using
                                // it. Without a progress window the delete acts on null and does
                                // nothing.
                                OnUiThread([&] {
                                    delete FProgressForm;
                                    FProgressForm = nullptr;
                                });
                                throw;
                            }
                            OnUiThread([&] {
                                delete FProgressForm;
                                FProgressForm = nullptr;
                            });
                            UpdateActions();
                        }
                        StopConnection();
                        if (result == 0 && !FCancelled)
                            OnUiThread([&] { DoSuccess(); });
                        // A threaded run leaves the restart to the OnTerminate handler set in
                        // DoThreadUpdate.
                        if (AppNeedsRestart() && !FThreaded)
                            DoRestart();
                        return;
                    }
                    // Reached when a text was refused or no file was found to update.
                    FAppClose = false;
                }
            } else {
                FAppClose = false;
            }
        }
    }
    StopConnection();
}

// Returns at once while the worker runs DoUpdate. The thread and its handler both hold a plain
// pointer to this object, so it must outlive the run. FThreaded is set before the start because
// DoUpdate reads it for its first status line.
void TNetUpdate::DoThreadUpdate(bool initPath)
{
    FThreaded = true;
    auto* thread = new TInetThread(this, initPath);
    thread->SetFreeOnTerminate(true);
    // OnThreadUpdateDone is called while FThreaded is still true; the flag falls before the
    // restart is considered.
    thread->OnTerminate = [this](TObject*) {
        if (OnThreadUpdateDone)
            OnThreadUpdateDone(this);
        FThreaded = false;
        DoStatus(960, QString(), 0, 0);
        if (AppNeedsRestart()) {
            DoStatus(961, QString(), 0, 0);
            DoRestart();
        }
    };
    thread->Start();
}

// Runs only the first stages of DoUpdate and downloads no program files. The result is null when
// connecting fails, nothing new is found, or the text is missing, empty or RTF. An RTF text can
// still be shown in the dialog.
std::unique_ptr<TStringList> TNetUpdate::NewWhatsNew(bool showDialog)
{
    std::unique_ptr<TStringList> result;
    if (StartConnection() != 0)
        return result;
    if (FUpdateType == ftpUpdate && FTPConnect() == -1)
        Error();
    if ((FConnection || FUpdateType == fileUpdate) && GetControlFile() == 0 && DoVersionCheck() != 7) {
        std::unique_ptr<TMemoryStream> stream = GetWhatsNewStream();
        if (stream && stream->Size() > 0 && !StreamIsRTF(stream.get())) {
            result = std::make_unique<TStringList>();
            result->LoadFromStream(*stream);
            if (!showDialog && OnDownloadedWhatsNew) {
                int res = 0;
                OnDownloadedWhatsNew(this, result.get(), res);
            }
            // Loading the lines has read the stream to its end, so it is refilled and rewound for
            // WhatsNewDialog.
            stream->Clear();
            result->SaveToStream(*stream);
            stream->SetPosition(0);
        }
        if (stream && stream->Size() > 0 && showDialog)
            WhatsNewDialog(stream.get());
    }
    StopConnection();
    return result;
}
