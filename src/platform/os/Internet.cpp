/*
 * Offers WinINet-style calls (numeric handles, a last error per thread, blocking reads) on top of
 * libcurl. A web request, FTP file or FTP check becomes one TTransfer, run by a detached worker
 * thread that fills a bounded buffer while the calling thread empties it. InternetOpen comes
 * first: it starts libcurl and makes the session whose settings later calls copy. Callers wait
 * through WaitFor, which keeps the UI thread's events running and gives up when the handle is
 * closed or the application ends. FTP handles hold login data and a folder, not an open
 * connection.
 */
#include "platform/os/Internet.h"
#include "platform/os/CurlCommon.h"

#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"

#include <QCoreApplication>
#include <QStringList>
#include <QUrl>

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Kept per thread, so concurrent callers do not overwrite each other's result. Workers store their
// outcome in the transfer, and the waiting thread turns it into these two values.
thread_local int LastError = 0;
thread_local QString LastResponse;

// Bytes a worker may buffer ahead of the reader.
constexpr qsizetype BufferLimit = 256 * 1024;
constexpr int DefaultConnectMs = 15000;
// Not a limit for the whole transfer: StartTransfer uses it as the time a transfer may stand
// still.
constexpr int DefaultReceiveMs = 30000;

std::mutex CaLock;
QString TestCaFile;

// One transfer, shared by its worker thread and the handle that reads it.
struct TTransfer {
    // Guards the buffer, the flags and the result fields, which worker and reader both touch;
    // Abort is atomic because OnProgress reads it without the lock.
    std::mutex Lock;
    // Signals in both directions: to the reader that bytes, headers or the end have come, to the
    // worker that the buffer may have room again.
    std::condition_variable Changed;
    QByteArray Buffer;
    bool HeadersReady = false;
    bool Done = false;
    CURLcode Result = CURLE_OK;
    long HttpCode = 0;
    qint64 ContentLength = -1;
    QString ErrorText;
    QString LastReply;
    bool Ftp = false;
    std::atomic<bool> Abort{false};
    // Used by the worker's callbacks only.
    CURL* Easy = nullptr;
};

struct TSession {
    QByteArray Agent;
    QByteArray Proxy;
    int ConnectMs = DefaultConnectMs;
    int ReceiveMs = DefaultReceiveMs;
    quint32 SecurityFlags = 0;
};

// Holds what is needed to log in again. Each FTP call runs its own transfer with a new easy
// handle, so no current folder lives on at the server; Folder is remembered here and put into the
// URLs.
struct TFtpConnection {
    TSession Session;
    QString Host;
    int Port = 21;
    QString User;
    QString Password;
    bool Passive = false;
    // The current folder relative to the login folder ("" for it); "/" first when absolute.
    QString Folder;
};

// The object behind a handle number. Type says which part counts: SessionData, FtpData or
// Transfer; Transfer stays null except for a Request.
struct THandle {
    enum Kind { Session, Ftp, Request } Type = Session;
    TSession SessionData;
    TFtpConnection FtpData;
    std::shared_ptr<TTransfer> Transfer;
    std::atomic<bool> Closed{false};
};

std::mutex TableLock;
std::map<HINTERNET, std::shared_ptr<THandle>> Table;
HINTERNET NextHandle = 1;

HINTERNET AddHandle(std::shared_ptr<THandle> handle)
{
    std::lock_guard<std::mutex> guard(TableLock);
    // 0 means failure to callers, and after a wrap-around old numbers may still be in use, so both
    // are passed over.
    while (NextHandle == 0 || Table.count(NextHandle))
        ++NextHandle;
    const HINTERNET id = NextHandle++;
    Table[id] = std::move(handle);
    return id;
}

// The shared pointer keeps the object alive for the caller even when another thread closes the
// handle in the meantime.
std::shared_ptr<THandle> FindHandle(HINTERNET id)
{
    std::lock_guard<std::mutex> guard(TableLock);
    const auto found = Table.find(id);
    return found == Table.end() ? nullptr : found->second;
}

bool Fail(int error)
{
    LastError = error;
    return false;
}

int ErrorOf(CURLcode code, bool ftp)
{
    switch (code) {
    case CURLE_OK: return 0;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CERTPROBLEM: return ERROR_INTERNET_INVALID_CA;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_TOO_MANY_REDIRECTS: return ERROR_HTTP_REDIRECT_FAILED;
    case CURLE_URL_MALFORMAT: return ERROR_INTERNET_INVALID_URL;
    case CURLE_ABORTED_BY_CALLBACK: return ERROR_INTERNET_OPERATION_CANCELLED;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING: return ftp ? ERROR_INTERNET_EXTENDED_ERROR : ERROR_INTERNET_CONNECTION_ABORTED;
    // For FTP the catch-all covers refused logins and missing files; FtpFindFileSize relies on
    // this code to report a file that was not found.
    default: return ftp ? ERROR_INTERNET_EXTENDED_ERROR : ERROR_INTERNET_CANNOT_CONNECT;
    }
}

// Runs on the worker thread inside easy_perform. The first call publishes status and length, which
// lets OpenTransfer return before the body is complete.
size_t OnBody(char* data, size_t size, size_t count, void* context)
{
    auto* transfer = static_cast<TTransfer*>(context);
    const size_t bytes = size * count;
    std::unique_lock<std::mutex> lock(transfer->Lock);
    if (!transfer->HeadersReady) {
        // The first body bytes: the final answer's headers are complete.
        curl_off_t length = -1;
        Curl().easy_getinfo(transfer->Easy, CURLINFO_RESPONSE_CODE, &transfer->HttpCode);
        Curl().easy_getinfo(transfer->Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        transfer->ContentLength = length;
        transfer->HeadersReady = true;
        transfer->Changed.notify_all();
    }
    // Holding the worker here stops libcurl from reading more, so a slow reader does not make the
    // buffer grow without end. The chunk is appended whole once there is room: with 262143 bytes
    // waiting, one of 16384 brings the buffer to 278527.
    transfer->Changed.wait(lock, [&] { return transfer->Abort || transfer->Buffer.size() < BufferLimit; });
    if (transfer->Abort)
        return 0;
    transfer->Buffer.append(data, qsizetype(bytes));
    transfer->Changed.notify_all();
    return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* context)
{
    auto* transfer = static_cast<TTransfer*>(context);
    const QString line = QString::fromLatin1(data, qsizetype(size * count)).trimmed();
    // The empty line that ends a header block is skipped, so LastReply keeps the last line with
    // text; for FTP these lines are the server's replies.
    if (!line.isEmpty()) {
        std::lock_guard<std::mutex> guard(transfer->Lock);
        transfer->LastReply = line;
    }
    return size * count;
}

// A non-zero result makes libcurl stop with CURLE_ABORTED_BY_CALLBACK. libcurl also calls this
// while no data arrives, so Abort takes effect on a stalled transfer.
int OnProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<TTransfer*>(context)->Abort ? 1 : 0;
}

// The strings an easy handle points to, kept alive for the transfer.
struct TEasySetup {
    QByteArray Url;
    QByteArray Agent;
    QByteArray Proxy;
    QByteArray User;
    QByteArray Password;
    QByteArray CaFile;
    QList<QByteArray> Headers;
    const char* Protocols = "http,https";
    const char* RedirectProtocols = "http,https";
    bool NoBody = false;
    bool Ftp = false;
    bool Passive = false;
    int ConnectMs = DefaultConnectMs;
    int ReceiveMs = DefaultReceiveMs;
    bool VerifyPeer = true;
    bool VerifyHost = true;
};

// Runs setup's transfer on a worker thread; the transfer is shared with the caller.
std::shared_ptr<TTransfer> StartTransfer(std::shared_ptr<TEasySetup> setup)
{
    auto transfer = std::make_shared<TTransfer>();
    transfer->Ftp = setup->Ftp;
    // The thread is detached, so the lambda owns both objects through shared pointers: the caller
    // may drop the handle while the transfer is still winding down.
    std::thread([transfer, setup] {
        CURL* easy = Curl().easy_init();
        // Remains the result when easy_init fails, so that case reaches the waiting caller through
        // Done like any other error.
        CURLcode code = CURLE_FAILED_INIT;
        char errorBuffer[CURL_ERROR_SIZE] = {};
        curl_slist* headers = nullptr;
        transfer->Easy = easy;
        if (easy) {
            for (const QByteArray& header : setup->Headers)
                headers = Curl().slist_append(headers, header.constData());
            Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
            Curl().easy_setopt(easy, CURLOPT_URL, setup->Url.constData());
            Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, setup->Protocols);
            Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(setup->ConnectMs));
            Curl().easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
            // Together with the limit of 1 byte per second this is a stall time-out. Milliseconds
            // are rounded up to whole seconds, 1500 to 2, so that a small setting does not become
            // 0, which would switch the check off.
            Curl().easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long((setup->ReceiveMs + 999) / 1000));
            Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
            Curl().easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
            Curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
            Curl().easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
            Curl().easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
            Curl().easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
            Curl().easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
            if (!setup->Agent.isEmpty())
                Curl().easy_setopt(easy, CURLOPT_USERAGENT, setup->Agent.constData());
            if (!setup->Proxy.isEmpty())
                Curl().easy_setopt(easy, CURLOPT_PROXY, setup->Proxy.constData());
            if (headers)
                Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
            if (setup->NoBody)
                Curl().easy_setopt(easy, CURLOPT_NOBODY, 1L);
            if (setup->Ftp) {
                Curl().easy_setopt(easy, CURLOPT_USERNAME, setup->User.constData());
                Curl().easy_setopt(easy, CURLOPT_PASSWORD, setup->Password.constData());
                // libcurl uses passive FTP by default; "-" selects active mode with the machine's
                // own address.
                if (!setup->Passive)
                    Curl().easy_setopt(easy, CURLOPT_FTPPORT, "-");
            } else {
                Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
                Curl().easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
                Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, setup->RedirectProtocols);
                Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, setup->VerifyPeer ? 1L : 0L);
                Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, setup->VerifyHost ? 2L : 0L);
                if (!setup->CaFile.isEmpty())
                    Curl().easy_setopt(easy, CURLOPT_CAINFO, setup->CaFile.constData());
            }
            code = Curl().easy_perform(easy);
        }
        long httpCode = 0;
        curl_off_t length = -1;
        if (easy) {
            Curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &httpCode);
            Curl().easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        }
        {
            std::lock_guard<std::mutex> guard(transfer->Lock);
            transfer->Result = code;
            transfer->HttpCode = httpCode;
            transfer->ContentLength = length;
            transfer->ErrorText = QString::fromUtf8(errorBuffer[0] ? errorBuffer : Curl().easy_strerror(code));
            transfer->Done = true;
            // A transfer that brings no body bytes, or fails early, does not reach OnBody; this
            // releases a caller still waiting for the headers.
            transfer->HeadersReady = true;
        }
        transfer->Changed.notify_all();
        Curl().slist_free_all(headers);
        if (easy)
            Curl().easy_cleanup(easy);
    }).detach();
    return transfer;
}

bool Terminating()
{
    return IsShuttingDown() || (Application && Application->Terminated());
}

// Waits until ready() holds (checked under the transfer's lock), dispatching events on the
// UI thread. False when the handle was closed or the application is ending meanwhile.
bool WaitFor(const std::shared_ptr<THandle>& handle, TTransfer& transfer, const std::function<bool()>& ready)
{
    const bool uiThread = IsUiThread() && QCoreApplication::instance();
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(transfer.Lock);
            if (ready())
                return true;
            // The short time-outs are needed because not every stop is signalled: closing the
            // session during OpenTransfer only sets Closed on the session's handle, and this
            // transfer's condition is not notified. The UI thread wakes more often to keep its
            // events flowing.
            if (!handle->Closed && !Terminating())
                transfer.Changed.wait_for(lock, std::chrono::milliseconds(uiThread ? 10 : 50));
            if (ready())
                return true;
        }
        if (handle->Closed || Terminating()) {
            transfer.Abort = true;
            transfer.Changed.notify_all();
            return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
        }
        // Runs without the transfer's lock: an event handler may read or close the same transfer,
        // and locking a std::mutex twice on one thread is undefined.
        if (uiThread)
            QCoreApplication::processEvents();
    }
}

// Runs a transfer that only talks (no body wanted) and waits for its end.
bool RunToEnd(const std::shared_ptr<THandle>& owner, std::shared_ptr<TEasySetup> setup, qint64* length = nullptr)
{
    const std::shared_ptr<TTransfer> transfer = StartTransfer(std::move(setup));
    if (!WaitFor(owner, *transfer, [&] { return transfer->Done; }))
        return false;
    std::lock_guard<std::mutex> guard(transfer->Lock);
    LastResponse = transfer->LastReply;
    if (transfer->Result != CURLE_OK)
        return Fail(ErrorOf(transfer->Result, transfer->Ftp));
    if (length)
        *length = transfer->ContentLength;
    LastError = 0;
    return true;
}

QString CaFileForRequests()
{
    std::lock_guard<std::mutex> guard(CaLock);
    return TestCaFile;
}

// The settings are copied, so a change through InternetSetOption applies to transfers set up later
// and not to running ones. An FTP connection passes its own copy, made when it was opened.
std::shared_ptr<TEasySetup> SetupFor(const TSession& session)
{
    auto setup = std::make_shared<TEasySetup>();
    setup->Agent = session.Agent;
    setup->Proxy = session.Proxy;
    setup->ConnectMs = session.ConnectMs;
    setup->ReceiveMs = session.ReceiveMs;
    setup->VerifyPeer = !(session.SecurityFlags & SECURITY_FLAG_IGNORE_UNKNOWN_CA);
    setup->VerifyHost = !(session.SecurityFlags & SECURITY_FLAG_IGNORE_CERT_CN_INVALID);
    setup->CaFile = CaFileForRequests().toLocal8Bit();
    return setup;
}

// The ftp URL of a path below the login folder ("/" first: absolute).
QByteArray FtpUrl(const TFtpConnection& connection, const QString& path, bool folder)
{
    QByteArray url = "ftp://" + QUrl::toPercentEncoding(connection.Host, ":[]") + ':' + QByteArray::number(connection.Port) + '/';
    QString rest = path;
    if (rest.startsWith(u'/')) {
        url += "%2F";
        rest = rest.mid(1);
    }
    const QStringList parts = rest.split(u'/', Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            url += '/';
        url += QUrl::toPercentEncoding(parts.at(i));
    }
    // The slash at the end makes libcurl treat the last part as a folder and not as a file to
    // fetch.
    if (folder && !parts.isEmpty())
        url += '/';
    return url;
}

QString JoinFtpPath(const QString& folder, const QString& name)
{
    // Folder "pub" and name "x" give "pub/x", folder "/" gives "/x"; an absolute name or an empty
    // folder leaves the name as it is.
    if (name.startsWith(u'/') || folder.isEmpty())
        return name;
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

std::shared_ptr<TEasySetup> FtpSetup(const TFtpConnection& connection, const QString& path, bool folder)
{
    auto setup = SetupFor(connection.Session);
    setup->Url = FtpUrl(connection, path, folder);
    setup->Protocols = "ftp";
    setup->Ftp = true;
    setup->Passive = connection.Passive;
    setup->User = connection.User.isEmpty() ? QByteArray("anonymous") : connection.User.toUtf8();
    setup->Password = connection.User.isEmpty() ? QByteArray("guest@") : connection.Password.toUtf8();
    return setup;
}

// Serves HTTP and FTP alike: starts the transfer, waits until the headers or the first bytes are
// there, and returns a Request handle while the body may still be arriving. The wait watches
// owner, since the new request has no number yet that could be closed.
HINTERNET OpenTransfer(const std::shared_ptr<THandle>& owner, std::shared_ptr<TEasySetup> setup)
{
    const bool ftp = setup->Ftp;
    auto request = std::make_shared<THandle>();
    request->Type = THandle::Request;
    request->Transfer = StartTransfer(std::move(setup));
    TTransfer& transfer = *request->Transfer;
    if (!WaitFor(owner, transfer, [&] { return transfer.HeadersReady; })) {
        request->Transfer->Abort = true;
        request->Transfer->Changed.notify_all();
        return 0;
    }
    std::lock_guard<std::mutex> guard(transfer.Lock);
    LastResponse = transfer.LastReply;
    // A transfer that failed after delivering bytes still gets a handle; InternetReadFile hands
    // out those bytes first and looks at the result afterwards.
    if (transfer.Done && transfer.Result != CURLE_OK && transfer.Buffer.isEmpty()) {
        LastError = ErrorOf(transfer.Result, ftp);
        return 0;
    }
    LastError = 0;
    // AddHandle takes TableLock while transfer.Lock is held. The other functions release TableLock
    // before they lock a transfer, and must keep doing so, or two threads could block each other.
    return AddHandle(request);
}

} // namespace

int InternetLastError()
{
    return LastError;
}

void SetInternetLastError(int error)
{
    LastError = error;
}

QString InternetErrorText(int error)
{
    switch (error) {
    case ERROR_NO_MORE_FILES: return QStringLiteral("There are no more files.");
    case ERROR_INTERNET_TIMEOUT: return QStringLiteral("The operation timed out");
    // InternetOpen sets this code when libcurl cannot be started, so the reason given there is
    // preferred over the general text.
    case ERROR_INTERNET_INTERNAL_ERROR: {
        const QString reason = CurlStartError();
        return reason.isEmpty() ? QStringLiteral("An internal error occurred.") : reason;
    }
    case ERROR_INTERNET_EXTENDED_ERROR: return QStringLiteral("An extended error was returned from the server.");
    case ERROR_INTERNET_INVALID_URL: return QStringLiteral("The URL is invalid.");
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME: return QStringLiteral("The URL does not use a recognized protocol");
    case ERROR_INTERNET_NAME_NOT_RESOLVED: return QStringLiteral("The server name or address could not be resolved");
    case ERROR_INTERNET_LOGIN_FAILURE: return QStringLiteral("The login request was denied");
    case ERROR_INTERNET_OPERATION_CANCELLED: return QStringLiteral("The operation was canceled");
    case ERROR_INTERNET_INVALID_HANDLE: return QStringLiteral("The handle is invalid");
    case ERROR_INTERNET_CANNOT_CONNECT: return QStringLiteral("A connection with the server could not be established");
    case ERROR_INTERNET_CONNECTION_ABORTED: return QStringLiteral("The connection with the server was terminated abnormally");
    case ERROR_INTERNET_INVALID_CA: return QStringLiteral("The certificate authority is invalid or incorrect");
    case ERROR_HTTP_REDIRECT_FAILED: return QStringLiteral("The HTTP redirect request failed");
    default: return QString();
    }
}

QString InternetGetLastResponseInfo()
{
    return LastResponse;
}

HINTERNET InternetOpen(const QString& agent, int accessType, const QString& proxy)
{
    if (!CurlGlobalInit()) {
        Fail(ERROR_INTERNET_INTERNAL_ERROR);
        return 0;
    }
    auto handle = std::make_shared<THandle>();
    handle->SessionData.Agent = agent.toUtf8();
    if (accessType == INTERNET_OPEN_TYPE_PROXY)
        handle->SessionData.Proxy = proxy.toUtf8();
    LastError = 0;
    return AddHandle(handle);
}

bool InternetSetOption(HINTERNET session, int option, quint32 value)
{
    const std::shared_ptr<THandle> handle = FindHandle(session);
    if (!handle || handle->Type != THandle::Session)
        return Fail(ERROR_INTERNET_INVALID_HANDLE);
    switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT: handle->SessionData.ConnectMs = int(value); break;
    case INTERNET_OPTION_RECEIVE_TIMEOUT: handle->SessionData.ReceiveMs = int(value); break;
    case INTERNET_OPTION_SECURITY_FLAGS: handle->SessionData.SecurityFlags = value; break;
    default: return Fail(ERROR_INTERNET_INVALID_HANDLE);
    }
    return true;
}

bool InternetCloseHandle(HINTERNET id)
{
    std::shared_ptr<THandle> handle;
    {
        std::lock_guard<std::mutex> guard(TableLock);
        const auto found = Table.find(id);
        if (found == Table.end())
            return Fail(ERROR_INTERNET_INVALID_HANDLE);
        // The local copy keeps the object alive past the erase, so Closed and Abort can be set
        // after TableLock is released.
        handle = found->second;
        Table.erase(found);
    }
    handle->Closed = true;
    // Only a Request has a Transfer. Closing a session or an FTP handle therefore leaves requests
    // already opened from it running.
    if (handle->Transfer) {
        handle->Transfer->Abort = true;
        handle->Transfer->Changed.notify_all();
    }
    return true;
}

HINTERNET InternetOpenUrl(HINTERNET session, const QString& url, const QByteArray& headers, quint32 flags)
{
    const std::shared_ptr<THandle> owner = FindHandle(session);
    if (!owner || owner->Type != THandle::Session) {
        Fail(ERROR_INTERNET_INVALID_HANDLE);
        return 0;
    }
    const QUrl parsed(url, QUrl::TolerantMode);
    const QString scheme = parsed.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") {
        Fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
        return 0;
    }
    if (!parsed.isValid() || parsed.host().isEmpty()) {
        Fail(ERROR_INTERNET_INVALID_URL);
        return 0;
    }
    auto setup = SetupFor(owner->SessionData);
    setup->Url = parsed.toEncoded();
    // A request begun over https may be redirected only to https, not down to plain http.
    if (scheme == u"https")
        setup->RedirectProtocols = "https";
    if (flags & INTERNET_FLAG_IGNORE_CERT_CN_INVALID)
        setup->VerifyHost = false;
    // Splitting at the line feed and trimming handles both CRLF and LF, and drops the empty piece
    // after a last line break.
    for (const QByteArray& line : headers.split('\n')) {
        const QByteArray header = line.trimmed();
        if (!header.isEmpty())
            setup->Headers.append(header);
    }
    return OpenTransfer(owner, setup);
}

bool HttpQueryInfoNumber(HINTERNET request, quint32 infoLevel, qint64& value)
{
    const std::shared_ptr<THandle> handle = FindHandle(request);
    if (!handle || handle->Type != THandle::Request)
        return Fail(ERROR_INTERNET_INVALID_HANDLE);
    TTransfer& transfer = *handle->Transfer;
    std::lock_guard<std::mutex> guard(transfer.Lock);
    switch (infoLevel & ~HTTP_QUERY_FLAG_NUMBER) {
    case HTTP_QUERY_STATUS_CODE:
        value = transfer.HttpCode;
        // A status of 0 means that none was received; for the length below, 0 is a real value and
        // -1 means unknown.
        return value > 0 || Fail(ERROR_HTTP_HEADER_NOT_FOUND);
    case HTTP_QUERY_CONTENT_LENGTH:
        value = transfer.ContentLength;
        return value >= 0 || Fail(ERROR_HTTP_HEADER_NOT_FOUND);
    default: return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
    }
}

// Returns true with read 0 at the end of the data. It waits for at least one byte or the end, not
// for a full buffer, so a call can return fewer bytes than asked for: with 10000 waiting and a
// size of 4096, it copies 4096 and leaves 5904.
bool InternetReadFile(HINTERNET request, char* buffer, int size, int& read)
{
    read = 0;
    const std::shared_ptr<THandle> handle = FindHandle(request);
    if (!handle || handle->Type != THandle::Request)
        return Fail(ERROR_INTERNET_INVALID_HANDLE);
    TTransfer& transfer = *handle->Transfer;
    if (!WaitFor(handle, transfer, [&] { return !transfer.Buffer.isEmpty() || transfer.Done; }))
        return false;
    std::lock_guard<std::mutex> guard(transfer.Lock);
    if (!transfer.Buffer.isEmpty()) {
        read = int(std::min<qsizetype>(size, transfer.Buffer.size()));
        std::memcpy(buffer, transfer.Buffer.constData(), size_t(read));
        transfer.Buffer.remove(0, read);
        transfer.Changed.notify_all();
        LastError = 0;
        return true;
    }
    LastResponse = transfer.LastReply;
    if (transfer.Result == CURLE_OK || (transfer.Result == CURLE_PARTIAL_FILE && transfer.ContentLength >= 0)) {
        LastError = 0;
        return true;
    }
    return Fail(ErrorOf(transfer.Result, transfer.Ftp));
}

HINTERNET FtpConnect(HINTERNET session, const QString& host, int port, const QString& user, const QString& password, quint32 flags)
{
    const std::shared_ptr<THandle> owner = FindHandle(session);
    if (!owner || owner->Type != THandle::Session) {
        Fail(ERROR_INTERNET_INVALID_HANDLE);
        return 0;
    }
    auto connection = std::make_shared<THandle>();
    connection->Type = THandle::Ftp;
    TFtpConnection& ftp = connection->FtpData;
    ftp.Session = owner->SessionData;
    ftp.Host = host;
    ftp.Port = port;
    ftp.User = user;
    ftp.Password = password;
    ftp.Passive = flags & INTERNET_FLAG_PASSIVE;
    // A transfer without a body only logs in and visits the login folder, so a wrong host or
    // password shows here and no handle is made. The wait watches the session, as the connection
    // is not in the table yet.
    auto setup = FtpSetup(ftp, QString(), true);
    setup->NoBody = true;
    if (!RunToEnd(owner, setup))
        return 0;
    return AddHandle(connection);
}

bool FtpSetCurrentDirectory(HINTERNET id, const QString& folder)
{
    const std::shared_ptr<THandle> connection = FindHandle(id);
    if (!connection || connection->Type != THandle::Ftp)
        return Fail(ERROR_INTERNET_INVALID_HANDLE);
    const QString target = JoinFtpPath(connection->FtpData.Folder, folder);
    auto setup = FtpSetup(connection->FtpData, target, true);
    setup->NoBody = true;
    if (!RunToEnd(connection, setup))
        return false;
    // Changed only after the server accepted the folder, so a failed call leaves later ones where
    // they were. From "pub", the name "a" leads to "pub/a".
    connection->FtpData.Folder = target;
    return true;
}

bool FtpFindFileSize(HINTERNET id, const QString& fileName, qint64& size)
{
    const std::shared_ptr<THandle> connection = FindHandle(id);
    if (!connection || connection->Type != THandle::Ftp)
        return Fail(ERROR_INTERNET_INVALID_HANDLE);
    auto setup = FtpSetup(connection->FtpData, JoinFtpPath(connection->FtpData.Folder, fileName), false);
    setup->NoBody = true;
    qint64 length = -1;
    if (!RunToEnd(connection, setup, &length)) {
        // The general FTP failure is reported as a missing file; more specific ones such as a
        // time-out keep their code.
        if (LastError == ERROR_INTERNET_EXTENDED_ERROR)
            LastError = ERROR_NO_MORE_FILES;
        return false;
    }
    // The server may not tell the size (-1); callers then get 0.
    size = std::max<qint64>(length, 0);
    return true;
}

HINTERNET FtpOpenFile(HINTERNET id, const QString& fileName)
{
    const std::shared_ptr<THandle> connection = FindHandle(id);
    if (!connection || connection->Type != THandle::Ftp) {
        Fail(ERROR_INTERNET_INVALID_HANDLE);
        return 0;
    }
    return OpenTransfer(connection, FtpSetup(connection->FtpData, JoinFtpPath(connection->FtpData.Folder, fileName), false));
}

// Looks for an interface that is up, is not loopback and has an IPv4 or IPv6 address. No host is
// contacted, so true does not mean that the Internet can be reached.
bool InternetConnectedState()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool connected = false;
    for (ifaddrs* entry = list; entry && !connected; entry = entry->ifa_next) {
        if (!entry->ifa_addr || (entry->ifa_flags & IFF_LOOPBACK) || !(entry->ifa_flags & IFF_UP))
            continue;
        const int family = entry->ifa_addr->sa_family;
        connected = family == AF_INET || family == AF_INET6;
    }
    freeifaddrs(list);
    return connected;
}

// Applies to transfers set up afterwards; with an empty path libcurl keeps its own default
// certificates.
void SetInternetCertificateAuthorityFileForTest(const QString& caFile)
{
    std::lock_guard<std::mutex> guard(CaLock);
    TestCaFile = caFile;
}
