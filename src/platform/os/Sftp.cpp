/*
 * Runs one SSH connection in stages, each needing the one before: Connect gives the socket,
 * StartSession loads libssh2 on first use and shakes hands, a login follows, StartSftp opens the
 * channel, and folder, size and read calls work on that. The handles gathered on the way sit in
 * Private, and a null or negative handle makes a later stage return false or -1 instead of calling
 * the library. Failures leave their text in FLastError, mostly through TakeSessionError.
 * Disconnect takes everything down in reverse and also runs from the destructor.
 */
#include "platform/os/Sftp.h"
#include "platform/os/SharedLibrary.h"

#include <libssh2.h>
#include <libssh2_sftp.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// The libssh2 functions used here; libssh2 is loaded by the first session (see
// SharedLibrary.h), so the program does not link it.
struct TSshApi {
    // decltype takes the signature from the libssh2 header without referring to the symbol, so
    // calls are type-checked but nothing is linked. A member added here also needs its resolve
    // line in Libssh2Ready, or it stays null.
    decltype(&libssh2_init) init;
    decltype(&libssh2_session_init_ex) session_init_ex;
    decltype(&libssh2_session_set_timeout) session_set_timeout;
    decltype(&libssh2_session_set_blocking) session_set_blocking;
    decltype(&libssh2_session_handshake) session_handshake;
    decltype(&libssh2_session_last_error) session_last_error;
    decltype(&libssh2_session_disconnect_ex) session_disconnect_ex;
    decltype(&libssh2_session_free) session_free;
    decltype(&libssh2_userauth_list) userauth_list;
    decltype(&libssh2_userauth_authenticated) userauth_authenticated;
    decltype(&libssh2_userauth_password_ex) userauth_password_ex;
    decltype(&libssh2_sftp_init) sftp_init;
    decltype(&libssh2_sftp_open_ex) sftp_open_ex;
    decltype(&libssh2_sftp_close_handle) sftp_close_handle;
    decltype(&libssh2_sftp_stat_ex) sftp_stat_ex;
    decltype(&libssh2_sftp_read) sftp_read;
    decltype(&libssh2_sftp_shutdown) sftp_shutdown;
};

// These three are shared by all clients in the process. They are filled inside the call_once of
// Libssh2Ready and only read afterwards.
TSharedLibrary SshLibrary("libssh2.so.1");
TSshApi Functions{};
QString StartError;

// The pointers are null until Libssh2Ready has succeeded. Callers therefore test a session,
// channel or file handle first, since none of these can exist before that.
const TSshApi& Ssh()
{
    return Functions;
}

// Loads and starts libssh2 once; false with StartError set when it cannot.
bool Libssh2Ready()
{
    // The outcome is kept for the life of the process: after a failed load or start, later
    // sessions get the same StartError without another try.
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        const bool loaded = SshLibrary.Load([](TSharedLibrary::TResolver& resolve) {
            resolve(Functions.init, "libssh2_init");
            resolve(Functions.session_init_ex, "libssh2_session_init_ex");
            resolve(Functions.session_set_timeout, "libssh2_session_set_timeout");
            resolve(Functions.session_set_blocking, "libssh2_session_set_blocking");
            resolve(Functions.session_handshake, "libssh2_session_handshake");
            resolve(Functions.session_last_error, "libssh2_session_last_error");
            resolve(Functions.session_disconnect_ex, "libssh2_session_disconnect_ex");
            resolve(Functions.session_free, "libssh2_session_free");
            resolve(Functions.userauth_list, "libssh2_userauth_list");
            resolve(Functions.userauth_authenticated, "libssh2_userauth_authenticated");
            resolve(Functions.userauth_password_ex, "libssh2_userauth_password_ex");
            resolve(Functions.sftp_init, "libssh2_sftp_init");
            resolve(Functions.sftp_open_ex, "libssh2_sftp_open_ex");
            resolve(Functions.sftp_close_handle, "libssh2_sftp_close_handle");
            resolve(Functions.sftp_stat_ex, "libssh2_sftp_stat_ex");
            resolve(Functions.sftp_read, "libssh2_sftp_read");
            resolve(Functions.sftp_shutdown, "libssh2_sftp_shutdown");
        });
        if (!loaded) {
            StartError = SshLibrary.ErrorText();
            return;
        }
        // libssh2_init must succeed before any other libssh2 call; 0 asks for the default start,
        // which includes the crypto library.
        ready = Functions.init(0) == 0;
        if (!ready)
            StartError = QStringLiteral("Unable to initialize libssh2");
    });
    return ready;
}

} // namespace

// Each handle depends on the one above it: the session talks over the socket, the channel belongs
// to the session, the file to the channel. Release them from the bottom up.
struct TSftpClient::Private {
    int Socket = -1;
    LIBSSH2_SESSION* Session = nullptr;
    LIBSSH2_SFTP* Sftp = nullptr;
    LIBSSH2_SFTP_HANDLE* File = nullptr;
};

TSftpClient::TSftpClient() : d(std::make_unique<Private>()) {}

TSftpClient::~TSftpClient()
{
    Disconnect("Going to shutdown. Bye.");
}

bool TSftpClient::Connect(const QString& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* addresses = nullptr;
    const QByteArray service = QByteArray::number(port);
    const int resolved = getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &addresses);
    if (resolved != 0) {
        FLastError = QString::fromLocal8Bit(gai_strerror(resolved));
        return false;
    }
    for (addrinfo* address = addresses; address; address = address->ai_next) {
        // SOCK_CLOEXEC keeps programs started by this process from inheriting the connection.
        const int socket = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (socket < 0)
            continue;
        const int keepAlive = 1;
        setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &keepAlive, sizeof keepAlive);
        if (FTimeoutMs > 0) {
            // timeval wants seconds and microseconds: 1500 ms becomes 1 s and 500000 us. On Linux
            // the send time-out also bounds connect, so it has to be set before that call. With 0
            // the option is left alone and the system's own limit applies.
            timeval limit{FTimeoutMs / 1000, (FTimeoutMs % 1000) * 1000};
            setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        }
        if (::connect(socket, address->ai_addr, address->ai_addrlen) == 0) {
            d->Socket = socket;
            break;
        }
        // Read errno before close, which may overwrite it. Each failed address replaces the text
        // of the one before, so after a complete failure the last one is reported.
        FLastError = QString::fromLocal8Bit(std::strerror(errno));
        ::close(socket);
    }
    freeaddrinfo(addresses);
    return d->Socket >= 0;
}

bool TSftpClient::HasSocket() const
{
    return d->Socket >= 0;
}

void TSftpClient::TakeSessionError(const char* fallback)
{
    char* message = nullptr;
    int length = 0;
    // The final 0 asks libssh2 for a pointer into its own buffer, which must not be freed here and
    // lasts only as long as the session. The text is copied into FLastError at once, so call this
    // before the session is released. The fallback serves when there is no session or libssh2 has
    // recorded no error.
    if (d->Session && Ssh().session_last_error(d->Session, &message, &length, 0) != 0 && message && length > 0)
        FLastError = QString::fromUtf8(message, length);
    else
        FLastError = QString::fromLatin1(fallback);
}

bool TSftpClient::StartSession()
{
    if (d->Socket < 0)
        return false;
    if (!Libssh2Ready()) {
        FLastError = StartError;
        return false;
    }
    // The three null arguments select libssh2's default memory functions; this is stored as the
    // session's user pointer.
    d->Session = Ssh().session_init_ex(nullptr, nullptr, nullptr, this);
    if (!d->Session) {
        FLastError = QStringLiteral("Unable to create an SSH session");
        return false;
    }
    // The limit is copied into the session here, so a later SetTimeoutMs does not change a session
    // already started.
    Ssh().session_set_timeout(d->Session, FTimeoutMs);
    Ssh().session_set_blocking(d->Session, 1);
    // After a failed handshake the session stays allocated, as its error text is still needed;
    // Disconnect frees it.
    if (Ssh().session_handshake(d->Session, d->Socket) != 0) {
        TakeSessionError("SSH handshake failed");
        return false;
    }
    return true;
}

bool TSftpClient::AuthenticationList(const QByteArray& user, QString& methods, bool& authenticated)
{
    authenticated = false;
    if (!d->Session)
        return false;
    // libssh2 gets the list by trying to log in with method "none". A null list thus has two
    // meanings: the request failed, or the server let the user in at once. Asking
    // userauth_authenticated tells them apart, and in the second case the function returns true
    // with methods left untouched.
    const char* list = Ssh().userauth_list(d->Session, user.constData(), unsigned(user.size()));
    authenticated = Ssh().userauth_authenticated(d->Session) > 0;
    if (!list) {
        TakeSessionError("Could not get auth list");
        return authenticated;
    }
    methods = QString::fromLatin1(list);
    return true;
}

bool TSftpClient::PasswordLogin(const QByteArray& user, const QByteArray& password)
{
    if (!d->Session)
        return false;
    const int result = Ssh().userauth_password_ex(d->Session, user.constData(), unsigned(user.size()), password.constData(),
                                                    unsigned(password.size()), nullptr);
    // Both conditions must hold: the call succeeded and the session itself counts as
    // authenticated.
    if (result == 0 && Ssh().userauth_authenticated(d->Session) > 0)
        return true;
    TakeSessionError("No error.");
    return false;
}

bool TSftpClient::Authenticated() const
{
    return d->Session && Ssh().userauth_authenticated(d->Session) > 0;
}

bool TSftpClient::StartSftp()
{
    if (!d->Session)
        return false;
    d->Sftp = Ssh().sftp_init(d->Session);
    if (!d->Sftp)
        TakeSessionError("Unable to start SFTP");
    return d->Sftp != nullptr;
}

bool TSftpClient::HasSftp() const
{
    return d->Sftp != nullptr;
}

bool TSftpClient::CanOpenDirectory(const QByteArray& path)
{
    if (!d->Sftp)
        return false;
    // Opening is the test itself: the handle is closed again without listing any entries.
    LIBSSH2_SFTP_HANDLE* folder = Ssh().sftp_open_ex(d->Sftp, path.constData(), unsigned(path.size()), 0, 0, LIBSSH2_SFTP_OPENDIR);
    if (!folder) {
        TakeSessionError("Cannot open folder");
        return false;
    }
    Ssh().sftp_close_handle(folder);
    return true;
}

bool TSftpClient::FileSize(const QByteArray& path, quint64& size)
{
    if (!d->Sftp)
        return false;
    LIBSSH2_SFTP_ATTRIBUTES attributes{};
    // LIBSSH2_SFTP_STAT follows symbolic links, so the size is that of the link's target.
    if (Ssh().sftp_stat_ex(d->Sftp, path.constData(), unsigned(path.size()), LIBSSH2_SFTP_STAT, &attributes) != 0) {
        TakeSessionError("No such file");
        return false;
    }
    // A server may leave the size out of its answer, and filesize counts only when the flag is
    // set. Then size is 0 with a true result, so 0 can mean unknown as well as empty.
    size = (attributes.flags & LIBSSH2_SFTP_ATTR_SIZE) ? attributes.filesize : 0;
    return true;
}

bool TSftpClient::OpenFile(const QByteArray& path)
{
    // Closing first keeps a single handle in d->File; even when the new open fails, the previous
    // file is no longer readable.
    CloseFile();
    if (!d->Sftp)
        return false;
    d->File = Ssh().sftp_open_ex(d->Sftp, path.constData(), unsigned(path.size()), LIBSSH2_FXF_READ, 0, LIBSSH2_SFTP_OPENFILE);
    if (!d->File)
        TakeSessionError("Cannot open file");
    return d->File != nullptr;
}

qint64 TSftpClient::Read(char* buffer, qint64 size)
{
    if (!d->File)
        return -1;
    // One call may deliver fewer bytes than asked for before the file ends, so callers loop until
    // 0 rather than stopping at a short count.
    const ssize_t count = Ssh().sftp_read(d->File, buffer, size_t(size));
    if (count < 0)
        TakeSessionError("Read error");
    return count;
}

void TSftpClient::CloseFile()
{
    if (d->File)
        Ssh().sftp_close_handle(d->File);
    d->File = nullptr;
}

// The order matters: file and channel still need the session to send their close messages, and the
// session needs the socket for its farewell. Every handle is reset after release, so a second
// call, such as the destructor's after an explicit one, does nothing. It also works on a client
// that stopped at any earlier stage.
void TSftpClient::Disconnect(const char* reason)
{
    CloseFile();
    if (d->Sftp)
        Ssh().sftp_shutdown(d->Sftp);
    d->Sftp = nullptr;
    if (d->Session) {
        Ssh().session_disconnect_ex(d->Session, SSH_DISCONNECT_BY_APPLICATION, reason, "");
        Ssh().session_free(d->Session);
    }
    d->Session = nullptr;
    if (d->Socket >= 0)
        ::close(d->Socket);
    d->Socket = -1;
}
