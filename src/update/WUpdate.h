#pragma once
// TNetUpdate: the update engine. It fetches an update control file (INI syntax) from a URL,
// decides whether a newer version exists, and fetches and places the files the control
// file lists: moved into their folders, unpacked from cabinets, LZ-expanded or patched.
//
// Transports (UpdateType): HTTP and HTTPS, FTP (active or passive), SFTP, and copies from a
// local folder. Every step is reported as a numbered status message through DoStatus:
// OnStatus gets the text with a status code and an error code, and with Logging a line
// goes to the log file (NetUpdateMessageText gives the texts).
//
// Paths: "\" in control files and cabinets becomes "/"; prefixes such as {app} and {tmp}
// expand to folders (ConvertPrefix). A name that comes from a server (a URL's file name, a
// cabinet entry) always lands inside its target folder: ".." and absolute names are
// refused. Downloads go to a temporary file first and replace their target only when
// whole; a failed file is never placed or run.
//
// Error model: failures are status messages and result codes, not exceptions; only
// NewVersionAvailable raises "No host specified" (FTP without Host). Failed system calls
// of the Internet layer also go through Error, which shows an error box unless OnStatus is
// assigned or UpdateUpdate is wuuSilent.
// Thread-safety: UI thread. Downloads dispatch events between blocks, so the UI stays
// responsive and a Cancel button can stop a download after its current block.
#include "platform/core/Collection.h"
#include "platform/core/Component.h"
#include "platform/os/Internet.h"
#include "platform/rtl/SysUtils.h"
#include "update/UpdateHandOff.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TStringList;
class TStrings;
class TMemoryStream;
class TStream;
class TProgressForm;
class TMemIniFile;
class TSftpClient;

enum TNetUpdateType { ftpUpdate, httpUpdate, fileUpdate, sftpUpdate };
enum TNetUpdateConnect { wucNoConnect, wucConnectPrompt, wucConnectSilent, wucConnectPromptHangup, wucConnectSilentHangup, wucNone };
enum TNetUpdateUpdate { wuuPromptOnce, wuuPromptAll, wuuSilent };
enum TNetUpdateAuthentication { waAlways, waAuto, waNever };
enum TNetUpdateVersionCheck { vcUpdateOnly, vcAlways };
enum TNetUpdateCertCheck { ccEnable, ccDisable };
enum TLastURLReg { lurLOCALUSER, lurLOCALMACHINE };

// A file version as two 32-bit halves: major and minor in versionms, release and build in
// versionls; -1/-1 is no version.
struct tfvi {
    qint32 versionms = -1;
    qint32 versionls = -1;
    bool operator==(const tfvi&) const = default;
};

// A property Name with its getter Name() and setter SetName(value).
#define WU_PROPERTY(Type, Name, Default)                      \
public:                                                       \
    const Type& Name() const { return F##Name; }              \
    void Set##Name(const Type& value) { F##Name = value; }    \
                                                              \
private:                                                      \
    Type F##Name = Default;

// Where the last control-file URL and the last update date are remembered.
class TLastURLEntry : public TPersistent {
    WL_CLASS(TLastURLEntry, TPersistent)
    WU_PROPERTY(bool, Save, false)
    WU_PROPERTY(QString, Key, QString())
    WU_PROPERTY(QString, Section, QString())
    WU_PROPERTY(TLastURLReg, RegRoot, lurLOCALUSER)
public:
    void Assign(const TPersistent* source) override;
};

// The optional HTTP POST after an update.
class TPostUpdateInfo : public TPersistent {
    WL_CLASS(TPostUpdateInfo, TPersistent)
    WU_PROPERTY(QString, Server, QString())
    WU_PROPERTY(QString, Action, QString())
    WU_PROPERTY(QByteArray, Data, QByteArray())
    WU_PROPERTY(bool, Enabled, false)
    WU_PROPERTY(QByteArray, PostResult, QByteArray())
public:
    void Assign(const TPersistent* source) override;
};

// Settings of the patch program's run.
class TNetUpdateUtility : public TComponent {
    WL_CLASS(TNetUpdateUtility, TComponent)
    WU_PROPERTY(bool, ShowWindow, false)
    WU_PROPERTY(bool, ShowAnimation, false)
    WU_PROPERTY(QString, StatusMessage, QString())
    WU_PROPERTY(QString, StatusCaption, QString())
public:
    using TComponent::TComponent;
};

// One [fileN] section of the control file.
class TFileDescription : public TCollectionItem {
    WL_CLASS(TFileDescription, TCollectionItem)
    WU_PROPERTY(QString, URL, QString())
    WU_PROPERTY(QString, NewVersion, QString())
    WU_PROPERTY(int, NewSize, 0)
    WU_PROPERTY(int, NewCheckSum, -1)
    WU_PROPERTY(QString, NewCustomVer, QString())
    WU_PROPERTY(QString, NewDate, QString())
    WU_PROPERTY(QString, NewTime, QString())
    WU_PROPERTY(QString, LocalVersion, QString())
    WU_PROPERTY(QString, Description, QString())
    WU_PROPERTY(QString, TargetDir, QString())
    WU_PROPERTY(bool, Compressed, false)
    WU_PROPERTY(int, FileSize, 0)
    WU_PROPERTY(bool, Mandatory, false)
    WU_PROPERTY(bool, Preselect, true)
    WU_PROPERTY(bool, Hidden, false)
    WU_PROPERTY(bool, Selected, false)
public:
    using TCollectionItem::TCollectionItem;
    void Assign(const TPersistent* source) override;
};

// The files of the control file.
class TFileList : public TCollection {
    WL_CLASS(TFileList, TCollection)
public:
    explicit TFileList(TPersistent* owner);
    TFileDescription* Add();
    TFileDescription* Insert(int index);
    TFileDescription* Items(int index) const;
    // Sum of FileSize over every item / over the items before ActiveItem.
    qint64 TotalSize() const;
    qint64 CompletedSize() const;

    int ActiveItem = 0;
};

using TNetUpdateFileProgress = std::function<void(TObject* sender, const QString& fileName, int pos, int size)>;
using TNetUpdateFileDownloaded = std::function<void(TObject* sender, const QString& fileName)>;
using TNetUpdateFileVersionCheck = std::function<void(TObject* sender, const QString& newVersion, const QString& localVersion, bool& isNew)>;
using TNetUpdateProcessPostResult = std::function<void(TObject* sender, bool& allowPostResult)>;
using TNetUpdateBeforePost = std::function<void(TObject* sender, bool& allowPost)>;
using TNetUpdateProgress = std::function<void(TObject* sender, const QString& action)>;
using TNetUpdateProgressCancel = std::function<void(TObject* sender, bool& cancel)>;
using TNetUpdateStatus = std::function<void(TObject* sender, const QString& statusStr, int statusCode, int errCode)>;
using TNetUpdateThreadDone = std::function<void(TObject* sender)>;
using TNetUpdateRestart = std::function<void(TObject* sender, bool& allow)>;
using TNetUpdateEvent = std::function<void(TObject* sender)>;
using TNetUpdateBeforeDownload = std::function<void(TObject* sender, int fileIdx, const QString& fileDescription, QString& url)>;
using TNetUpdateCustomValidate = std::function<void(TObject* sender, const QString& msg, const QString& param, bool& allow)>;
// The first argument is the connection handle, not the engine.
using TNetUpdateBeforeUrlToFile = std::function<void(HINTERNET hfile, const QString& url, const QString& tgt, bool& uncompress, bool& handled, bool& success)>;
using TNetUpdateCustomProcess = std::function<void(TObject* sender, const QString& msg, const QString& param)>;
using TNetUpdateFileList = std::function<void(TObject* sender, TStringList* list)>;
using TNetUpdateConvertPrefix = std::function<void(TObject* sender, QString& path)>;
using TNetUpdateSetParams = std::function<void(TObject* sender, QString& appParams)>;
using TNetUpdateTextDownloaded = std::function<void(TObject* sender, TStrings* text, int& res)>;
using TNetUpdateFileNameFromURL = std::function<void(TObject* sender, const QString& url, QString& fileName)>;
using TNetUpdateNotify = std::function<void(TObject* sender)>;

class TNetUpdate : public TComponent {
    WL_CLASS(TNetUpdate, TComponent)
    WU_PROPERTY(QString, Agent, QStringLiteral("TNetUpdate"))
    WU_PROPERTY(bool, ApplyPatch, false)
    WU_PROPERTY(TNetUpdateAuthentication, Authenticate, waNever)
    WU_PROPERTY(bool, AutoRestart, true)
    WU_PROPERTY(TNetUpdateCertCheck, CertCheck, ccEnable)
    WU_PROPERTY(QString, DateFormat, QStringLiteral("dd/mm/yyyy"))
    WU_PROPERTY(QChar, DateSeparator, u'/')
    WU_PROPERTY(bool, ExtractCAB, false)
    WU_PROPERTY(bool, ExtractZIP, false)
    WU_PROPERTY(bool, ExistingConnection, false)
    WU_PROPERTY(bool, ForceUpdate, false)
    WU_PROPERTY(QString, FTPDirectory, QString())
    WU_PROPERTY(bool, FTPPassive, false)
    WU_PROPERTY(QString, Host, QString())
    WU_PROPERTY(bool, HTTPKeepAliveAuthentication, false)
    WU_PROPERTY(bool, KeepIntermediateFiles, false)
    WU_PROPERTY(QString, LanguageID, QString())
    WU_PROPERTY(bool, Logging, false)
    WU_PROPERTY(QString, Password, QString())
    WU_PROPERTY(int, Port, 21)
    WU_PROPERTY(QString, Proxy, QString())
    WU_PROPERTY(QString, ProxyUserID, QString())
    WU_PROPERTY(QString, ProxyPassword, QString())
    WU_PROPERTY(bool, ShowDownloadProgress, false)
    WU_PROPERTY(QString, Signature, QStringLiteral("NetUpdate"))
    WU_PROPERTY(bool, SignatureCheck, false)
    WU_PROPERTY(QString, TempDirectory, QStringLiteral("."))
    WU_PROPERTY(QString, TimeFormat, QStringLiteral("hh:nn"))
    WU_PROPERTY(int, TimeOut, 0)
    WU_PROPERTY(int, ReceiveTimeOut, 0)
    WU_PROPERTY(QChar, TimeSeparator, u':')
    WU_PROPERTY(TNetUpdateType, UpdateType, httpUpdate)
    WU_PROPERTY(TNetUpdateConnect, UpdateConnect, wucNoConnect)
    WU_PROPERTY(TNetUpdateUpdate, UpdateUpdate, wuuPromptOnce)
    WU_PROPERTY(QString, URL, QString())
    WU_PROPERTY(bool, HideURLInLogFile, false)
    WU_PROPERTY(QString, UserID, QString())
    WU_PROPERTY(bool, UseCRC32, false)
    WU_PROPERTY(bool, UseWinTempDir, true)
    WU_PROPERTY(TNetUpdateVersionCheck, VersionCheck, vcUpdateOnly)

    // Public, not stored.
    WU_PROPERTY(TDateTime, NewVersionDate, 0)
    WU_PROPERTY(TDateTime, CurVersionDate, 0)
    WU_PROPERTY(QString, CurVersionInfo, QString())
    WU_PROPERTY(QString, NewVersionInfo, QString())
    WU_PROPERTY(QString, UpdateDescription, QString())
    WU_PROPERTY(bool, Cancelled, false)
    WU_PROPERTY(bool, InProgress, false)
    WU_PROPERTY(bool, AppSilentRestart, false)
    WU_PROPERTY(int, CodePage, 65001)
    WU_PROPERTY(int, SocketBuffLen, 65536)

public:
    explicit TNetUpdate(TComponent* owner);
    ~TNetUpdate() override;

    // The log file; setting it also sets the log file name of every writer of the unit.
    QString LogFileName() const { return FLogFileName; }
    void SetLogFileName(const QString& value);
    TLastURLEntry* LastURLEntry() const { return FLastURLEntry.get(); }
    TPostUpdateInfo* PostUpdateInfo() const { return FPostUpdateInfo.get(); }
    TNetUpdateUtility* Utility() const { return FUtility; }
    void SetUtility(TNetUpdateUtility* value);
    // "2.5.0.0"; writes are ignored.
    QString Version() const;
    void SetVersion(const QString&) {}

    // The downloaded control file of the current run; empty before one came and once
    // StopConnection deleted it.
    QString ControlFileName() const { return FControlFileName; }
    TFileList* FileList() const { return FFileList.get(); }
    bool AppNeedsRestart() const;
    HINTERNET HintConnect() const { return FConnection; }
    bool UACEnabled() const { return true; }

    // Connects, fetches the control file, decides and disconnects: true when a newer version
    // exists. Raises "No host specified" for ftpUpdate without Host.
    bool NewVersionAvailable(bool initPath);
    // The what's-new text of a newer version as lines (none for rich text or no text);
    // showDialog shows it in the what's-new dialog.
    std::unique_ptr<TStringList> NewWhatsNew(bool showDialog);
    // The whole update run: control file, decision, actions and dialogs, downloads, post-update
    // actions and, when application files came, the restart hand-off.
    void DoUpdate() { DoUpdate(true); }
    void DoUpdate(bool initPath);
    // The same run on a worker thread; its events and dialogs run on the UI thread. The end
    // raises OnThreadUpdateDone and restarts when application files came.
    void DoThreadUpdate() { DoThreadUpdate(true); }
    void DoThreadUpdate(bool initPath);
    bool Threaded() const { return FThreaded; }
    // After the downloads: the update POST, the remembered date and URL, the patch program,
    // runafter. 0, or -1 when cancelled or the POST result was refused.
    int UpdateActions();
    // Posts PostUpdateInfo's Data form-encoded to http://Server:80 + Action and keeps the
    // reply in PostResult.
    void DoPostUpdateInfo();
    // There is no HTML dialog component here: reports nothing more than the caller did.
    void ShowHTMLDialog(const QString& url);
    // url downloaded and read (none on failure); the downloaded file is deleted (see
    // DownloadText).
    std::unique_ptr<TStringList> DownloadToStringList(const QString& url);
    std::unique_ptr<TMemoryStream> DownloadToStream(const QString& url);
    // The first five bytes are "{\rtf" (any case) / the text holds "</" (any case); both
    // leave the stream at position 0.
    // The dialogs and the wizard show at most this much of a what's-new or licence text:
    // a text layout of megabytes takes minutes, and no reader needs it.
    static constexpr qint64 MaxShownTextBytes = 256 * 1024;
    static bool StreamIsRTF(TStream* stream);
    static bool StreamIsHTML(TStream* stream);
    // The progress window while a run shows one.
    TProgressForm* ProgressForm() const { return FProgressForm; }
    void Cancel() { FCancelled = true; }
    void DoSuccess();

    // Downloads url into targetFolder (ending in "/") under the URL's file name (Uncompress:
    // unpack it afterwards by its extension).
    bool URLGetFile(HINTERNET connection, const QString& url, const QString& targetFolder, bool uncompress);
    QString URLtoFile(const QString& url);
    // The name a listed file of the control file lands under, taken from the list's URL: the
    // last part of the URL's path, without its query or fragment (a local path of fileUpdate
    // is taken whole); OnFileNameFromURL may change it.
    QString ListedFileName(const QString& url);
    static QString URLToDomain(const QString& url);
    static QString MakeProxyUrl(const QString& url, const QString& proxyUser, const QString& proxyPassword);
    // The engine's temporary folder, absolute, with a trailing "/": the run's private
    // temporary folder (UseWinTempDir), else TempDirectory, taken from the current folder
    // when it is relative.
    QString WinTempDir() const;
    bool Connected() const;
    int ConnectionType() const;
    void HangUp() {}
    // Reports the last Internet error of this thread (976) and shows it in a box unless an
    // OnStatus handler is assigned or UpdateUpdate is wuuSilent.
    void Error();

    tfvi GetFileVersion(const QString& fileName) const;
    QString URLGet();
    void URLPut(const QString& url);
    TDateTime UpdateDateGet();
    void UpdateDatePut(TDateTime date);

    // Appends line to the log file as it stands, whatever Logging says.
    void AddToLog(const QString& line);

    QString ExpandPrefixes(const QString& path);
    TDateTime ParseControlDateTime(const QString& date, const QString& time) const;
    static tfvi ParseVersionString(const QString& text);
    static QString VersionToString(const tfvi& version);
    static int FileByteSum(const QString& fileName);
    static int FileSizeOf(const QString& fileName);
    static QString ControlTextToLines(const QString& text);

    int ExtractCabinet(const QString& cabFile, const QString& targetFolder);
    QString ExpandLZFile(const QString& fileName);
    int ExtractDownloadedZip(const QString& zipFile, const QString& targetFolder);
    bool ExecAndWait(const QString& commandLine, bool showWindow, bool showAnimation, const QString& statusCaption,
                     const QString& statusMessage);
    static bool ForceDirectoryPath(const QString& folder);
    static int IsAppComponent(const QString& fileName, const QString& componentList);
    static void ClearReadOnlyHidden(const QString& fileName);
    // The last error of the last ExecAndWait: its exit code + 8192 when it was not 0.
    int LastExecError() const { return FLastExecError; }

    // Reads a string of the control file (empty before one was fetched).
    QString ControlValue(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
    int ControlInteger(const QString& section, const QString& key, int defaultValue) const;

    // 0 when the licence was accepted, -1 when not.
    virtual int EULADialog(TMemoryStream* stream);
    virtual void DoStatus(int ident, const QString& param, int statusCode, int errCode);
    // Unpacks "upd.exe" from the resource "UPD" into the temporary folder, executable; false
    // with the reason when there is no updater to start.
    virtual bool ExtractUpdater(QString* errorText = nullptr);
    virtual void ExtractPatcher() {}
    virtual bool CompareVersions(QString& newVersion, QString& localFile, int newSize, int newCheckSum);
    virtual void DoFileProgress(const QString& fileName, int pos, int size);
    virtual void DoProgressCancel(bool& cancel);
    virtual void DoSetAppParamBefore(QString& params);
    virtual void DoSetAppParamAfter(QString& params);
    virtual void CustomProcess(const QString& fileName);
    // 0 when the text was accepted, -1 when cancelled.
    virtual int WhatsNewDialog(TMemoryStream* stream);
    // Hands the replacement of the application's files to the updater and ends the program.
    // First every component this run downloaded must still lie in the folder handed over,
    // as the very file and bytes it downloaded (they are replaced together or not at all),
    // and this user must be able to put each in place in the program's folder as the updater
    // will. When they do not, or the updater cannot start, the program keeps running: the reason
    // goes to the status, the log (whatever Logging says) and a stop box, and RestartError
    // keeps it. A component that changed leaves nothing to apply (AppNeedsRestart is then
    // false); so does a folder this user cannot write. An updater that did not start can be
    // tried again.
    virtual void DoRestart();
    // Why the last DoRestart left the program running (the text of its stop box); empty when
    // it handed over, or was refused or cancelled.
    QString RestartError() const { return FRestartError; }
    virtual int StartConnection();
    virtual int StopConnection();
    virtual int FTPConnect();
    virtual QString GetControlFileURL();
    virtual int GetControlFile();
    virtual int DoVersionCheck();
    // The control file's [action] steps before the downloads: 0 go on, -1 stop.
    virtual int HandleActions();
    virtual std::unique_ptr<TStringList> GetWhatsNew();
    virtual std::unique_ptr<TMemoryStream> GetWhatsNewStream();
    virtual std::unique_ptr<TStringList> GetEULA();
    virtual std::unique_ptr<TMemoryStream> GetEULAStream();
    // Log texts of a run: the system (uname), the browser ("(not found)"), the compiler and
    // the development environments (none).
    virtual QString GetOSVersion();
    virtual QString GetIDE();
    virtual QString GetIEVersion();
    virtual QString GetInstalledIDEs();
    virtual int GetFileDetails();
    virtual int ProcessFileDetails();
    virtual int GetFileUpdates();
    virtual QString ConvertPrefix(const QString& name);

    TNetUpdateFileProgress OnFileProgress;
    TNetUpdateFileDownloaded OnFileDownloaded;
    TNetUpdateFileVersionCheck OnFileVersionCheck;
    TNetUpdateProcessPostResult OnProcessPostResult;
    TNetUpdateProgress OnProgress;
    TNetUpdateProgressCancel OnProgressCancel;
    TNetUpdateStatus OnStatus;
    TNetUpdateThreadDone OnThreadUpdateDone;
    TNetUpdateRestart OnAppRestart;
    TNetUpdateEvent OnAppDoClose;
    TNetUpdateBeforeDownload OnBeforeFileDownload;
    TNetUpdateCustomValidate OnCustomValidate;
    TNetUpdateBeforeUrlToFile OnBeforeUrlToFile;
    TNetUpdateCustomProcess OnCustomProcess;
    TNetUpdateFileList OnGetFileList;
    TNetUpdateConvertPrefix OnConvertPrefix;
    TNetUpdateSetParams OnSetAppParams;
    TNetUpdateSetParams OnSetAppParamAfter;
    TNetUpdateSetParams OnSetAppParamBefore;
    TNetUpdateTextDownloaded OnDownloadedWhatsNew;
    TNetUpdateTextDownloaded OnDownloadedEULA;
    TNetUpdateFileNameFromURL OnFileNameFromURL;
    TNetUpdateBeforePost OnBeforePost;
    TNetUpdateNotify OnSuccess;

    // The application-close flag, the application and its components of the control file.
    bool AppClose() const { return FAppClose; }
    QString AppName() const { return FAppName; }
    QString AppParams() const { return FAppParams; }
    QString AppComps() const { return FAppComps; }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    // URLGetFile's download. With ownFile, the file is not placed as targetFolder + its name:
    // it stays in the new temporary file the download made, whose path ownFile receives.
    // givenName, when given, is the name the file lands under in place of the URL's.
    bool FetchURL(HINTERNET connection, const QString& url, const QString& targetFolder, bool uncompress, QString* ownFile,
                  const QString* givenName = nullptr);
    // Downloads a text the engine reads itself (the control file, the what's-new and licence
    // texts); true with the local file. In the run's own temporary folder the file lands
    // under its own name; in a TempDirectory the caller named, it stays in a new temporary
    // file of its own, so no file of that name there is replaced, read or deleted.
    bool DownloadText(const QString& url, QString& file);
    // Deletes the control file of the current run, if one came, and forgets its name.
    void DropControlFile();
    // Copies source onto target, or with ownFile into a new temporary file whose path
    // ownFile receives.
    bool CopyLocalFile(const QString& source, const QString& target, QString* ownFile = nullptr);
    bool SftpLogin();
    bool ShowLogin(const QString& url);
    // Puts a finished download in place of target (see PlaceUpdateFile); a failure is reported
    // as an old target that cannot be deleted (972) or a file that cannot be renamed (973).
    bool ReplaceTarget(const QString& temporary, const QString& target, bool localCopy);
    // True when fileName names a program the control file runs: [application] appname or
    // [action] runbefore or runafter have its file name. Such a file is placed runnable.
    bool RunMarked(const QString& fileName) const;
    void UnpackByName(const QString& path, const QString& targetFolder);
    // True when file has the item's new size and checksum (those it gives).
    bool DownloadMatches(const TFileDescription& item, const QString& file);
    // True when every pinned component lies in folder as it was downloaded; otherwise false
    // with the reason.
    bool PinsHold(const QString& folder, QString& reason) const;
    // True when this user can put every component in place in folder (the program's, as the
    // updater will find it) the way the updater will (ComponentTargetRefusal); otherwise false
    // with the reason, which names the folder that cannot be written or the file that cannot
    // be replaced.
    bool ComponentsCanBePlaced(const QByteArray& folder, QString& reason) const;
    // Tells why a restart leaves the program running (see DoRestart); with nothingToApply the
    // run's components are given up.
    void RefuseRestart(const QString& reason, bool nothingToApply);
    // Starts a program of runbefore or runafter without waiting, or opens a document or link
    // it names; a failure is reported as a system error (976).
    void StartActionProgram(const QString& program, const QString& parameters);
    QString WhatsNewURL();
    QString EULAURL();
    // Runs fn on the UI thread (at once when called there).
    void OnUiThread(const std::function<void()>& fn);

    QString FLogFileName = QStringLiteral("WUPDATE.LOG");
    std::unique_ptr<TLastURLEntry> FLastURLEntry;
    std::unique_ptr<TPostUpdateInfo> FPostUpdateInfo;
    std::unique_ptr<TFileList> FFileList;
    TNetUpdateUtility* FUtility = nullptr;
    std::unique_ptr<TMemIniFile> FControl;
    std::unique_ptr<TSftpClient> FSftp;
    QString FControlFileName;
    QString FAppName;
    QString FAppParams;
    QString FAppComps;
    QString FDateCheckFile;
    bool FAppClose = false;
    bool FAppCompDownloaded = false;
    // The components downloaded into the hand-off folder since the control file came, each
    // pinned as it was at its download: the updater replaces and removes only these, and only
    // while they hold the pinned bytes.
    std::vector<TPlacedComponent> FPlacedComponents;
    // The folder they were downloaded into.
    QString FPlacedFolder;
    QString FRestartError;
    bool FFtpFolderSet = false;
    bool FSaveLastDate = false;
    HINTERNET FInternet = 0;
    HINTERNET FConnection = 0;
    int FLastExecError = 0;
    std::atomic<bool> FThreaded{false};
    TProgressForm* FProgressForm = nullptr;
    // While set, the next download replaces its target only when its file passes this check;
    // the first placement uses it up.
    std::function<bool(const QString& file)> FPlacementCheck;
    // The folder a patch program runs in (where the patch file lies).
    QString FExecFolder;
};

// The text of status message ident ("" for a number without one).
QString NetUpdateMessageText(int ident);

#undef WU_PROPERTY
