#include "platform/os/Sftp.h"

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

bool Libssh2Ready()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = libssh2_init(0) == 0; });
    return ready;
}

} // namespace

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
        const int socket = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (socket < 0)
            continue;
        const int keepAlive = 1;
        setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &keepAlive, sizeof keepAlive);
        if (FTimeoutMs > 0) {
            timeval limit{FTimeoutMs / 1000, (FTimeoutMs % 1000) * 1000};
            setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        }
        if (::connect(socket, address->ai_addr, address->ai_addrlen) == 0) {
            d->Socket = socket;
            break;
        }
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
    if (d->Session && libssh2_session_last_error(d->Session, &message, &length, 0) != 0 && message && length > 0)
        FLastError = QString::fromUtf8(message, length);
    else
        FLastError = QString::fromLatin1(fallback);
}

bool TSftpClient::StartSession()
{
    if (d->Socket < 0)
        return false;
    if (!Libssh2Ready()) {
        FLastError = QStringLiteral("Unable to initialize libssh2");
        return false;
    }
    d->Session = libssh2_session_init_ex(nullptr, nullptr, nullptr, this);
    if (!d->Session) {
        FLastError = QStringLiteral("Unable to create an SSH session");
        return false;
    }
    libssh2_session_set_timeout(d->Session, FTimeoutMs);
    libssh2_session_set_blocking(d->Session, 1);
    if (libssh2_session_handshake(d->Session, d->Socket) != 0) {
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
    const char* list = libssh2_userauth_list(d->Session, user.constData(), unsigned(user.size()));
    authenticated = libssh2_userauth_authenticated(d->Session) > 0;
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
    const int result = libssh2_userauth_password_ex(d->Session, user.constData(), unsigned(user.size()), password.constData(),
                                                    unsigned(password.size()), nullptr);
    if (result == 0 && libssh2_userauth_authenticated(d->Session) > 0)
        return true;
    TakeSessionError("No error.");
    return false;
}

bool TSftpClient::Authenticated() const
{
    return d->Session && libssh2_userauth_authenticated(d->Session) > 0;
}

bool TSftpClient::StartSftp()
{
    if (!d->Session)
        return false;
    d->Sftp = libssh2_sftp_init(d->Session);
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
    LIBSSH2_SFTP_HANDLE* folder = libssh2_sftp_open_ex(d->Sftp, path.constData(), unsigned(path.size()), 0, 0, LIBSSH2_SFTP_OPENDIR);
    if (!folder) {
        TakeSessionError("Cannot open folder");
        return false;
    }
    libssh2_sftp_close_handle(folder);
    return true;
}

bool TSftpClient::FileSize(const QByteArray& path, quint64& size)
{
    if (!d->Sftp)
        return false;
    LIBSSH2_SFTP_ATTRIBUTES attributes{};
    if (libssh2_sftp_stat_ex(d->Sftp, path.constData(), unsigned(path.size()), LIBSSH2_SFTP_STAT, &attributes) != 0) {
        TakeSessionError("No such file");
        return false;
    }
    size = (attributes.flags & LIBSSH2_SFTP_ATTR_SIZE) ? attributes.filesize : 0;
    return true;
}

bool TSftpClient::OpenFile(const QByteArray& path)
{
    CloseFile();
    if (!d->Sftp)
        return false;
    d->File = libssh2_sftp_open_ex(d->Sftp, path.constData(), unsigned(path.size()), LIBSSH2_FXF_READ, 0, LIBSSH2_SFTP_OPENFILE);
    if (!d->File)
        TakeSessionError("Cannot open file");
    return d->File != nullptr;
}

qint64 TSftpClient::Read(char* buffer, qint64 size)
{
    if (!d->File)
        return -1;
    const ssize_t count = libssh2_sftp_read(d->File, buffer, size_t(size));
    if (count < 0)
        TakeSessionError("Read error");
    return count;
}

void TSftpClient::CloseFile()
{
    if (d->File)
        libssh2_sftp_close_handle(d->File);
    d->File = nullptr;
}

void TSftpClient::Disconnect(const char* reason)
{
    CloseFile();
    if (d->Sftp)
        libssh2_sftp_shutdown(d->Sftp);
    d->Sftp = nullptr;
    if (d->Session) {
        libssh2_session_disconnect_ex(d->Session, SSH_DISCONNECT_BY_APPLICATION, reason, "");
        libssh2_session_free(d->Session);
    }
    d->Session = nullptr;
    if (d->Socket >= 0)
        ::close(d->Socket);
    d->Socket = -1;
}
