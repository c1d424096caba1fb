// Connections and downloads of the update engine.
#include "update/WUpdate.h"

#include "update/UpdateLocalFiles.h"
#include "update/UpdatePlaceFile.h"
#include "update/WuBase64.h"
#include "update/WuLogin.h"

#include "platform/core/Application.h"
#include "platform/os/Sftp.h"
#include "platform/rtl/AppPaths.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <utility>

namespace {

// Opens and closes the engine's connection and fetches files over HTTP, FTP or SFTP or by local
// copy. StartConnection makes the session, FTPConnect adds the login that FTP and SFTP need,
// FetchURL does the transfers, and StopConnection releases everything. A transfer is written to a
// temporary file first; only after it ended well does ReplaceTarget put it over the target, or the
// caller receives the temporary file itself. The methods share the handles FInternet and
// FConnection, the client FSftp, the mark FFtpFolderSet for a folder already set, and FCancelled.
constexpr int BlockSize = 4096;
constexpr int CopyBlockSize = 32768;

// Called between blocks so that windows stay alive during a transfer. Event handlers can therefore
// run in the middle of a download.
void DispatchPending()
{
    if (Application)
        Application->ProcessMessages();
}

// A new empty temporary file "WUPD....tmp" in folder, kept after the object ends.
std::unique_ptr<QTemporaryFile> NewDownloadFile(const QString& folder)
{
    auto file = std::make_unique<QTemporaryFile>(IncludeTrailingPathDelimiter(folder) + QStringLiteral("WUPDXXXXXX.tmp"));
    // Whoever takes the file must move or remove it on each way out, as nothing else deletes it.
    file->setAutoRemove(false);
    if (!file->open())
        return nullptr;
    return file;
}

// A file name from a server must name a file of its folder.
bool UsableFileName(const QString& name)
{
    // Also covers names changed by an OnFileNameFromURL handler, since FetchURL tests the final
    // name. Without a separator in it, folder + name cannot point outside the folder.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\');
}

} // namespace

// The result ends with a delimiter, so callers append a name directly. It is worked out anew at
// each call and can change between two calls; code that builds several paths should take it once.
QString TNetUpdate::WinTempDir() const
{
    if (FUseWinTempDir)
        return IncludeTrailingPathDelimiter(TempFolder());
    // A relative folder ("." by default) is taken from the current folder now, so the names
    // made from it (the updater's folder among them) stay right when the folder changes.
    return IncludeTrailingPathDelimiter(QDir::cleanPath(QDir::current().absoluteFilePath(FTempDirectory)));
}

QString TNetUpdate::URLtoFile(const QString& url)
{
    QString name = url.mid(url.lastIndexOf(u'/') + 1);
    name = name.mid(name.lastIndexOf(u'\\') + 1);
    name = name.mid(name.lastIndexOf(u'?') + 1);
    if (OnFileNameFromURL)
        OnUiThread([&] { OnFileNameFromURL(this, url, name); });
    return name;
}

QString TNetUpdate::ListedFileName(const QString& url)
{
    QString path = url;
    if (url.contains(QStringLiteral("://"))) {
        const qsizetype end = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
        if (end >= 0)
            path.truncate(end);
    }
    QString name = path.mid(path.lastIndexOf(u'/') + 1);
    name = name.mid(name.lastIndexOf(u'\\') + 1);
    if (OnFileNameFromURL)
        OnUiThread([&] { OnFileNameFromURL(this, url, name); });
    return name;
}

QString TNetUpdate::URLToDomain(const QString& url)
{
    QString domain = url;
    const qsizetype scheme = domain.indexOf(QStringLiteral("://"));
    if (scheme >= 0)
        domain = domain.mid(scheme + 3);
    domain = domain.left(domain.indexOf(u'/'));
    return domain.left(domain.indexOf(u'\\'));
}

QString TNetUpdate::MakeProxyUrl(const QString& url, const QString& proxyUser, const QString& proxyPassword)
{
    if (url.startsWith(QStringLiteral("HTTP://"), Qt::CaseInsensitive) && !proxyUser.isEmpty())
        return QStringLiteral("http://") + proxyUser + u':' + proxyPassword + u'@' + url.mid(7);
    return url;
}

// An update from the local machine needs no network interface, so its address counts as connected.
bool TNetUpdate::Connected() const
{
    return FURL.contains(QStringLiteral("127.0.0.1")) || InternetConnectedState();
}

int TNetUpdate::ConnectionType() const
{
    // INTERNET_CONNECTION_LAN when an interface is up.
    return InternetConnectedState() ? 2 : 0;
}

// The form edits copies, so a cancelled login leaves the stored user and password as they were.
// Accepted ones are kept and serve the following requests too.
bool TNetUpdate::ShowLogin(const QString& url)
{
    QString user = FUserID;
    QString password = FPassword;
    bool accepted = false;
    // A threaded run asks on the UI thread, as its other dialogs do.
    OnUiThread([&] { accepted = ShowLoginForm(QStringLiteral("Connect to ") + URLToDomain(url), user, password); });
    if (!accepted) {
        DoStatus(956, QString(), 0, 0);
        return false;
    }
    FUserID = user;
    FPassword = password;
    return true;
}

// ---------------------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------------------

int TNetUpdate::StartConnection()
{
    // For HTTP both members hold the same handle, which must be closed only once.
    if (FConnection && FConnection != FInternet)
        InternetCloseHandle(FConnection);
    if (FInternet)
        InternetCloseHandle(FInternet);
    FInternet = 0;
    FConnection = 0;
    // Local files need no session, so the handles stay 0 and the start counts as done.
    if (FUpdateType == fileUpdate)
        return 0;
    DoStatus(918, QString(), 3, 0);
    if (FUpdateConnect == wucNone)
        return 0;
    // The results tell the caller why there is no session: 1 is offline with wucNoConnect, 3 is
    // offline in the other modes, and 2 below means that the session could not be opened.
    if (!Connected()) {
        // There is no dial-up to start here: a PC without a network stays offline.
        if (FUpdateConnect == wucNoConnect)
            return 1;
        const bool prompt = FUpdateConnect == wucConnectPrompt || FUpdateConnect == wucConnectPromptHangup;
        DoStatus(prompt ? 919 : 920, QString(), 3, 0);
        DoStatus(953, QString(), 3, 0);
        return 3;
    }
    DoStatus(921, QString(), 3, 0);
    FInternet = InternetOpen(FAgent, FProxy.isEmpty() ? INTERNET_OPEN_TYPE_PRECONFIG : INTERNET_OPEN_TYPE_PROXY, FProxy);
    if (!FInternet) {
        Error();
        DoStatus(922, QString(), 1, 0);
        return 2;
    }
    // Values of 0 or less leave the library's own timeouts in force.
    if (FTimeOut > 0)
        InternetSetOption(FInternet, INTERNET_OPTION_CONNECT_TIMEOUT, quint32(FTimeOut));
    if (FReceiveTimeOut > 0)
        InternetSetOption(FInternet, INTERNET_OPTION_RECEIVE_TIMEOUT, quint32(FReceiveTimeOut));
    if (FCertCheck == ccDisable)
        InternetSetOption(FInternet, INTERNET_OPTION_SECURITY_FLAGS,
                          SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID | SECURITY_FLAG_IGNORE_CERT_DATE_INVALID);
    // HTTP opens its URLs directly on the session, so the session doubles as the connection. For
    // FTP it stays 0 until FTPConnect.
    if (FUpdateType == httpUpdate)
        FConnection = FInternet;
    FInProgress = true;
    return 0;
}

// Returns 0 once logged in and -1 otherwise, also for update types that have no login. The folder
// mark is cleared because a new session has not entered the update folder yet.
int TNetUpdate::FTPConnect()
{
    int result = -1;
    FFtpFolderSet = false;
    DoStatus(923, FHost, 3, 0);
    if (FUpdateType == sftpUpdate) {
        FSftp = std::make_unique<TSftpClient>();
        FSftp->SetTimeoutMs(FReceiveTimeOut > 0 ? FReceiveTimeOut : 30000);
        // The steps build on each other: socket, SSH session, login, then the SFTP channel. After
        // a failure the client stays in FSftp, and StopConnection disconnects it.
        if (!FSftp->Connect(FHost, FPort)) {
            DoStatus(980, FSftp->LastErrorText(), 3, 5);
            return -1;
        }
        DispatchPending();
        if (!FSftp->StartSession()) {
            DoStatus(980, FSftp->LastErrorText(), 3, 5);
            return -1;
        }
        if (!SftpLogin())
            return -1;
        DispatchPending();
        if (FSftp->StartSftp())
            result = 0;
        else
            DoStatus(980, FSftp->LastErrorText(), 3, 5);
    } else if (FUpdateType == ftpUpdate) {
        // waAlways asks each time; waAuto asks only when the user or the password is missing.
        if (FAuthenticate == waAlways || (FAuthenticate == waAuto && (FUserID.isEmpty() || FPassword.isEmpty()))) {
            if (!ShowLogin(FURL))
                return -1;
        }
        // User and password go together: if either is empty, both are passed empty.
        const bool credentials = !FUserID.isEmpty() && !FPassword.isEmpty();
        FConnection = FtpConnect(FInternet, FHost, FPort, credentials ? FUserID : QString(), credentials ? FPassword : QString(),
                                 FFTPPassive ? INTERNET_FLAG_PASSIVE : 0);
        if (FConnection)
            result = 0;
    }
    return result;
}

bool TNetUpdate::SftpLogin()
{
    if (!FSftp || !FSftp->HasSocket())
        return false;
    if (FAuthenticate == waAlways || (FAuthenticate == waAuto && (FUserID.isEmpty() || FPassword.isEmpty()))) {
        if (!ShowLogin(FURL))
            return false;
    }
    // Checked again after the form, which can be accepted with an empty field.
    if (FUserID.isEmpty() || FPassword.isEmpty())
        return false;
    const QByteArray user = FUserID.toUtf8();
    const QByteArray password = FPassword.toUtf8();
    QString methods;
    bool authenticated = false;
    // Asking for the methods can already log the user in, when the server wants no further proof;
    // authenticated reports that case.
    const bool listed = FSftp->AuthenticationList(user, methods, authenticated);
    if (authenticated)
        return true;
    if (!listed) {
        DoStatus(980, QStringLiteral("Could not get auth list"), 3, 5);
        return false;
    }
    QString lastError;
    // The same user and password are tried up to 17 times, and the first success ends the loop.
    // Only the last error is reported, after the loop.
    for (int attempt = 0; attempt < 17; ++attempt) {
        if (FSftp->PasswordLogin(user, password))
            return true;
        lastError = FSftp->LastErrorText();
    }
    DoStatus(980, lastError.isEmpty() ? QStringLiteral("Auth repeat limitation.") : lastError, 3, 5);
    return false;
}

// The FTP connection is closed before the session it was opened from. Each handle is cleared after
// closing, so a second call closes nothing twice. The control file goes for local updates as well.
int TNetUpdate::StopConnection()
{
    if (FUpdateType != fileUpdate) {
        if (FUpdateType == sftpUpdate && FSftp) {
            FSftp->Disconnect("Going to shutdown. Bye.");
            FSftp.reset();
        }
        if (FUpdateType == ftpUpdate && FConnection && FConnection != FInternet) {
            InternetCloseHandle(FConnection);
            DoStatus(954, QString(), 3, 0);
        }
        FConnection = 0;
        if (FInternet) {
            InternetCloseHandle(FInternet);
            FInternet = 0;
            DoStatus(949, QString(), 3, 0);
        }
        DoStatus(949, QString(), 3, 0);
    }
    DropControlFile();
    FInProgress = false;
    return 0;
}

void TNetUpdate::DropControlFile()
{
    // Forgotten once deleted: a later run that fetches none deletes nothing of that name.
    if (!FControlFileName.isEmpty())
        QFile::remove(FControlFileName);
    FControlFileName.clear();
}

// ---------------------------------------------------------------------------------------
// Downloads
// ---------------------------------------------------------------------------------------

void TNetUpdate::UnpackByName(const QString& path, const QString& targetFolder)
{
    // The text is searched anywhere in the path and regardless of case, the cabinet first;
    // whatever matches neither goes to ExpandLZFile. The archive itself stays, unlike after a
    // download in FetchURL.
    const QString upper = path.toUpper();
    if (upper.contains(QStringLiteral(".CAB"))) {
        DoStatus(965, path, 3, 0);
        ExtractCabinet(path, targetFolder);
    } else if (upper.contains(QStringLiteral(".ZIP"))) {
        DoStatus(965, path, 3, 0);
        ExtractDownloadedZip(path, targetFolder);
    } else {
        ExpandLZFile(path);
    }
}

bool TNetUpdate::URLGetFile(HINTERNET connection, const QString& url, const QString& targetFolder, bool uncompress)
{
    return FetchURL(connection, url, targetFolder, uncompress, nullptr);
}

// On success, file names a copy that the caller must delete, as DownloadToStream does. In the
// run's own folder it bears the name from the URL. In a folder the user named it keeps its
// temporary name, so that no file of the user's with the same name is overwritten.
bool TNetUpdate::DownloadText(const QString& url, QString& file)
{
    const QString folder = WinTempDir();
    if (FUseWinTempDir) {
        if (!URLGetFile(FConnection, url, folder, false))
            return false;
        // URLtoFile runs a second time here, and with it any OnFileNameFromURL handler, which must
        // give the same name for the same URL.
        file = folder + URLtoFile(url);
        return true;
    }
    return FetchURL(FConnection, url, folder, false, &file);
}

// With ownFile set, the result stays a temporary file whose path and ownership go to the caller;
// otherwise it lands in targetFolder. For remote types that folder must end with a delimiter,
// since the name is appended directly. A givenName is used as it is, without asking URLtoFile.
// False also covers a cancelled transfer, which FCancelled tells apart.
bool TNetUpdate::FetchURL(HINTERNET connection, const QString& url, const QString& targetFolder, bool uncompress, QString* ownFile,
                          const QString* givenName)
{
    const QString fileName = givenName ? *givenName : URLtoFile(url);
    DoStatus(915, FHideURLInLogFile ? fileName : url, 3, 0);
    if (!UsableFileName(fileName)) {
        DoStatus(946, url, 2, 9);
        return false;
    }
    if (OnBeforeUrlToFile) {
        bool handled = false;
        bool success = false;
        OnUiThread([&] { OnBeforeUrlToFile(connection, url, targetFolder, uncompress, handled, success); });
        const QString path = targetFolder + fileName;
        // A handler that claims the file but left none at the path is ignored, and the normal
        // download follows.
        if (handled && LocalFileExists(path)) {
            CustomProcess(path);
            if (uncompress)
                UnpackByName(path, targetFolder);
            // The handler's file stays as it is: the caller gets a copy of its own.
            if (ownFile && success)
                return CopyLocalFile(path, QString(), ownFile);
            return success;
        }
    }

    if (FUpdateType == fileUpdate) {
        // An empty folder means the current one. A text that ends with a slash or names an
        // existing folder gets the file name appended: "out/" and "a.cab" give "out/a.cab".
        // Anything else is taken as the target file itself.
        const QString target = targetFolder.isEmpty() || targetFolder.endsWith(u'/') || LocalFolderExists(targetFolder)
                                   ? IncludeTrailingPathDelimiter(targetFolder.isEmpty() ? QStringLiteral(".") : targetFolder) + fileName
                                   : targetFolder;
        if (!CopyLocalFile(url, target, ownFile))
            return false;
        const QString placed = ownFile ? *ownFile : target;
        CustomProcess(placed);
        // Unpacked into the folder of the target even when the file itself stays in the temporary
        // folder.
        if (uncompress)
            UnpackByName(placed, ExtractFilePath(target));
        return true;
    }

    const QString requestUrl = MakeProxyUrl(url, FProxyUserID, FProxyPassword);
    HINTERNET request = 0;
    bool sftpOpen = false;
    // 0 stands for an unknown size; the length check after the loop is then left out.
    qint64 expected = 0;

    if (FUpdateType == sftpUpdate) {
        const QString folder = ExpandPrefixes(FFTPDirectory);
        // Tested once per connection. The folder is only probed here, because each SFTP request
        // below names the full path.
        if (!FFtpFolderSet && !folder.isEmpty()) {
            DoStatus(974, folder, 3, 0);
            // Code page 65001 sends names as UTF-8. Any other value sends Latin-1, which cannot
            // carry characters outside its range.
            const QByteArray folderBytes = FCodePage == 65001 ? folder.toUtf8() : folder.toLatin1();
            if (!FSftp || !FSftp->CanOpenDirectory(folderBytes)) {
                DoStatus(975, folder, 3, 8);
                return false;
            }
            FFtpFolderSet = true;
        }
        // Only the file name of the URL is used: folder "/pub" and "a.cab" give "/pub/a.cab", and
        // without a folder the path is "/a.cab".
        QString remote = folder.isEmpty() ? QStringLiteral("/") : folder;
        if (!remote.endsWith(u'/'))
            remote += u'/';
        remote += fileName;
        const QByteArray path = FCodePage == 65001 ? remote.toUtf8() : remote.toLatin1();
        quint64 size = 0;
        if (FSftp && FSftp->FileSize(path, size) && FSftp->OpenFile(path)) {
            sftpOpen = true;
            // The progress shows against the size the server gave.
            expected = qint64(size);
        } else {
            DoStatus(946, fileName, 13, ERROR_NO_MORE_FILES);
        }
    } else if (FUpdateType == httpUpdate) {
        // Here waAlways asks only while the user or the password is missing, so one login serves
        // all files of a run.
        if (FAuthenticate == waAlways && (FUserID.isEmpty() || FPassword.isEmpty())) {
            if (!ShowLogin(requestUrl))
                return false;
        }
        quint32 flags = 0x84000100u;
        if (FHTTPKeepAliveAuthentication)
            flags |= 0x00400000u;
        if (FExistingConnection)
            flags |= 0x20000000u;
        if (FCertCheck == ccDisable)
            flags |= INTERNET_FLAG_IGNORE_CERT_DATE_INVALID | INTERNET_FLAG_IGNORE_CERT_CN_INVALID | 0x100u;
        // Repeats only for a 401 with waAuto: the refused request is closed, the user is asked,
        // and the new login goes into the next header. A cancelled form ends it.
        for (;;) {
            QByteArray headers;
            if (!FUserID.isEmpty() || !FPassword.isEmpty())
                headers = "Authorization: Basic " + Base64Encode(FUserID + u':' + FPassword).toLatin1() + "\r\n\r\n";
            request = InternetOpenUrl(connection, requestUrl, headers, flags);
            if (!request)
                break;
            qint64 status = 0;
            HttpQueryInfoNumber(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, status);
            if (status == 401 && FAuthenticate == waAuto) {
                InternetCloseHandle(request);
                request = 0;
                if (!ShowLogin(requestUrl))
                    return false;
                continue;
            }
            if (status >= 300) {
                InternetCloseHandle(request);
                DoStatus(916, QString::number(status), 6, int(status));
                return false;
            }
            break;
        }
    } else if (FUpdateType == ftpUpdate) {
        // Done once per session, since it changes the server's current folder: a relative folder
        // entered twice would lead one level too deep.
        if (!FFTPDirectory.isEmpty() && !FFtpFolderSet) {
            const QString folder = ExpandPrefixes(FFTPDirectory);
            DoStatus(974, folder, 3, 0);
            if (!FtpSetCurrentDirectory(connection, folder)) {
                DoStatus(975, folder, 3, 8);
                return false;
            }
            FFtpFolderSet = true;
        }
        // The size is asked for before the file is opened, because an FTP connection is busy while
        // a transfer is open. A server that gives none does not stop the download; only the
        // progress lacks its total.
        qint64 size = 0;
        if (FtpFindFileSize(connection, fileName, size))
            expected = size;
        else
            DoStatus(925, fileName, 11, InternetLastError());
        request = FtpOpenFile(connection, fileName);
        if (!request)
            DoStatus(946, fileName, 13, InternetLastError());
    }

    // SFTP has no request handle, so sftpOpen stands in for it. From here on exactly the opened
    // one must be closed on each way out.
    if (!request && !sftpOpen) {
        Error();
        DoStatus(917, url, 2, 1);
        return false;
    }

    const QString target = targetFolder + fileName;
    const QString downloadFolder = WinTempDir();
    // The data goes to a temporary file so that a broken or cancelled transfer leaves the old
    // target untouched.
    std::unique_ptr<QTemporaryFile> temporary = NewDownloadFile(downloadFolder);
    if (!temporary) {
        if (request)
            InternetCloseHandle(request);
        if (sftpOpen)
            FSftp->CloseFile();
        DoStatus(972, downloadFolder, 19, 6);
        return false;
    }
    const QString temporaryName = temporary->fileName();

    if (FUpdateType == httpUpdate) {
        qint64 length = 0;
        expected = HttpQueryInfoNumber(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, length) ? length : 0;
    }
    // Becomes true with the first byte received, so an empty download counts as failed.
    bool result = false;
    bool failed = false;
    bool cancel = false;
    qint64 total = 0;
    char block[BlockSize];
    // Ends at a count of 0, which marks the end of the data, on a cancel, or on an error, which
    // sets failed.
    for (;;) {
        DispatchPending();
        qint64 count = 0;
        if (sftpOpen) {
            count = FSftp->Read(block, BlockSize);
            if (count < 0) {
                failed = true;
                break;
            }
        } else {
            int read = 0;
            if (!InternetReadFile(request, block, BlockSize, read)) {
                failed = true;
                break;
            }
            count = read;
        }
        // A short write, as on a full disk, makes the file useless even though the transfer itself
        // works.
        if (count > 0 && temporary->write(block, count) != count) {
            failed = true;
            break;
        }
        total += count;
        DoFileProgress(target, int(total), int(expected));
        // Taken from FCancelled at each block, so a cancel set elsewhere is seen at the next one;
        // DoProgressCancel may then change it.
        cancel = FCancelled;
        DoProgressCancel(cancel);
        if (count > 0)
            result = true;
        if (count == 0 || cancel)
            break;
    }
    if (request)
        InternetCloseHandle(request);
    if (sftpOpen)
        FSftp->CloseFile();
    // Closed before it is moved or unpacked, so that buffered data reaches the file first.
    temporary->close();
    FCancelled = cancel;

    // A connection that breaks early can look like a normal end: 8192 bytes received of 10000
    // announced is a failure. For FTP and SFTP the size only serves the progress.
    if (FUpdateType == httpUpdate && expected > 0 && !failed && total != expected) {
        DoStatus(908, url, 20, 10);
        failed = true;
    }
    if (cancel || failed || !result) {
        if (!QFile::remove(temporaryName))
            AddToLog(QStringLiteral("Unable to delete file ") + temporaryName);
        return false;
    }
    if (ownFile)
        *ownFile = temporaryName;
    else if (!ReplaceTarget(temporaryName, target, false))
        return false;
    const QString placed = ownFile ? temporaryName : target;
    CustomProcess(placed);
    if (uncompress) {
        // The extension comes from the target, as the temporary name ends with ".tmp". A cabinet
        // or zip is removed after unpacking unless FKeepIntermediateFiles is set; a file given to
        // ExpandLZFile is not.
        const QString extension = ExtractFileExt(target).toUpper();
        bool archive = true;
        if (extension == u".CAB")
            ExtractCabinet(placed, targetFolder);
        else if (extension == u".ZIP")
            ExtractDownloadedZip(placed, targetFolder);
        else {
            ExpandLZFile(placed);
            archive = false;
        }
        if (archive && !FKeepIntermediateFiles)
            RemoveLocalFile(placed);
    }
    return true;
}

// Takes over the temporary file: it either becomes the target or is deleted, so callers have
// nothing to clean up. localCopy only changes the wording of the status lines.
bool TNetUpdate::ReplaceTarget(const QString& temporary, const QString& target, bool localCopy)
{
    // The exchange clears the check as it takes it, so it holds for one placement and must be set
    // anew for the next file. It runs on the temporary file, before the target is touched.
    if (const auto check = std::exchange(FPlacementCheck, nullptr); check && !check(temporary)) {
        // The old target stays; the caller reports the failed file.
        QFile::remove(temporary);
        return false;
    }
    // Noted before the placement, since it decides below how an error is reported.
    const bool existed = LocalEntryExists(target);
    const int error = PlaceUpdateFile(temporary, target, RunMarked(target));
    if (error == 0)
        return true;
    // The old target stays; the new file is not placed anywhere else.
    QFile::remove(temporary);
    // An existing target that refuses to be replaced is reported with 972, for example on EACCES.
    // A full disk, or an error where no target existed, is reported with 973.
    if (existed && (error == EISDIR || error == EACCES || error == EPERM || error == EROFS || error == EBUSY)) {
        DoStatus(972, localCopy ? QStringLiteral("Delete error %1 for %2").arg(error).arg(target) : target, 19, 6);
        AddToLog(QStringLiteral("Unable to delete file ") + target);
    } else {
        DoStatus(973, localCopy ? QStringLiteral("Rename file error %1 for %2").arg(error).arg(temporary) : temporary + QStringLiteral(" to ") + target,
                 19, 7);
        AddToLog(QStringLiteral("Unable to rename file ") + temporary + QStringLiteral(" to ") + target);
    }
    return false;
}

// Copies by way of a temporary file, as a download does. With ownFile set nothing is placed:
// target then serves only for the comparison with source and may be empty.
bool TNetUpdate::CopyLocalFile(const QString& source, const QString& target, QString* ownFile)
{
    if (source == target) {
        DoStatus(912, source, 10, 3);
        return false;
    }
    QFile input;
    if (!OpenLocalFile(input, source)) {
        DoStatus(913, source, 2, 1);
        return false;
    }
    const qint64 size = input.size();
    if (size < 0) {
        DoStatus(914, source, 10, 2);
        return false;
    }
    std::unique_ptr<QTemporaryFile> temporary = NewDownloadFile(WinTempDir());
    if (!temporary)
        return false;
    const QString temporaryName = temporary->fileName();
    bool failed = false;
    bool cancel = false;
    qint64 total = 0;
    QByteArray block(CopyBlockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 read = input.read(block.data(), CopyBlockSize);
        if (read < 0) {
            failed = true;
            break;
        }
        // The last round reads 0 bytes and still reports progress, so an empty source gets one
        // report. It is then copied as an empty file, whereas FetchURL rejects an empty download.
        const qint64 written = read > 0 ? temporary->write(block.constData(), read) : 0;
        if (written < 0) {
            failed = true;
            break;
        }
        total += written;
        DoFileProgress(source, int(total), int(size));
        DoProgressCancel(cancel);
        DispatchPending();
        // A short write ends the loop as a failure; a read of 0 is the normal end.
        if (read == 0 || written != read || cancel) {
            failed = failed || written != read;
            break;
        }
    }
    input.close();
    temporary->close();
    // Stored so that the caller can tell a cancel from an error, as both return false.
    FCancelled = cancel;
    if (cancel || failed) {
        if (!QFile::remove(temporaryName))
            DoStatus(972, QStringLiteral("Delete error %1 for %2").arg(errno).arg(temporaryName), 19, 6);
        return false;
    }
    if (ownFile) {
        *ownFile = temporaryName;
        return true;
    }
    return ReplaceTarget(temporaryName, target, true);
}
