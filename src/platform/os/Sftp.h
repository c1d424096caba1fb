#pragma once
// An SSH session with an SFTP channel over a TCP socket, over libssh2 (the update engine's
// SFTP transport). Blocking calls bounded by the session time-out.
//
// Error model: nothing throws; calls return false (or a negative count) and LastErrorText()
// tells why: libssh2's own text for session failures, the system's for socket ones.
// Thread-safety: an object belongs to one thread.
#include <QByteArray>
#include <QString>
#include <memory>

class TSftpClient {
public:
    TSftpClient();
    ~TSftpClient();
    TSftpClient(const TSftpClient&) = delete;
    TSftpClient& operator=(const TSftpClient&) = delete;

    // Time allowed for each blocking step (milliseconds; 0 waits without limit).
    void SetTimeoutMs(int value) { FTimeoutMs = value; }

    // Opens a TCP connection to host:port (IPv4, each address in turn).
    bool Connect(const QString& host, int port);
    bool HasSocket() const;
    // Starts the SSH session on the connected socket (handshake, blocking mode).
    bool StartSession();
    // The authentication methods the server offers user; false when it gives none. True in
    // authenticated when the server accepted the user without a password.
    bool AuthenticationList(const QByteArray& user, QString& methods, bool& authenticated);
    bool PasswordLogin(const QByteArray& user, const QByteArray& password);
    bool Authenticated() const;
    // Opens the SFTP channel.
    bool StartSftp();
    bool HasSftp() const;

    // True when path is a folder the server lets us open.
    bool CanOpenDirectory(const QByteArray& path);
    // The file's size; false when it does not exist.
    bool FileSize(const QByteArray& path, quint64& size);
    // Opens a file for reading (one at a time).
    bool OpenFile(const QByteArray& path);
    // Reads up to size bytes of the open file: the count, 0 at its end, negative on error.
    qint64 Read(char* buffer, qint64 size);
    void CloseFile();

    // Shuts the SFTP channel, says good-bye, frees the session and closes the socket.
    void Disconnect(const char* reason);

    QString LastErrorText() const { return FLastError; }

private:
    void TakeSessionError(const char* fallback);

    struct Private;
    std::unique_ptr<Private> d;
    int FTimeoutMs = 30000;
    QString FLastError;
};
