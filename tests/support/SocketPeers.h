#pragma once
// Plain-socket peers for the socket library's tests: a UDP peer that records and answers
// datagrams, TCP echo / sink / closing servers, and a proxy counterpart that speaks SOCKS
// 4/4a/5 (CONNECT, BIND, UDP ASSOCIATE, RFC 1929 login) and HTTP CONNECT. They use BSD
// sockets directly and none of the program's code, so they check the library from outside.
//
// Every peer binds loopback addresses only and relays only to loopback.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace sockpeer {

struct TDatagram {
    QByteArray Data;
    QString SenderIP;
    int SenderPort = 0;
};

// A UDP socket bound to ip:port (port 0: any free port).
class UdpPeer {
public:
    explicit UdpPeer(const QString& ip = QStringLiteral("127.0.0.1"), int port = 0, bool ipv6 = false);
    ~UdpPeer();
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    bool IsOpen() const { return FHandle >= 0; }
    int Port() const { return FPort; }
    const QString& IP() const { return FIP; }
    int Handle() const { return FHandle; }
    // The next datagram within timeoutMs.
    std::optional<TDatagram> Receive(int timeoutMs = 2000);
    bool SendTo(const QString& ip, int port, const QByteArray& data);
    // Answers every datagram with reply(data) on a thread until the peer is destroyed.
    void StartEcho();

private:
    int FHandle = -1;
    int FPort = 0;
    QString FIP;
    bool FIPv6 = false;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

enum class TcpMode { Echo, Sink, CloseAtOnce };

// A TCP server on ip (any free port); each connection is served on its own thread.
class TcpPeer {
public:
    explicit TcpPeer(TcpMode mode, const QString& ip = QStringLiteral("127.0.0.1"), int backlog = 16);
    ~TcpPeer();
    TcpPeer(const TcpPeer&) = delete;
    TcpPeer& operator=(const TcpPeer&) = delete;

    int Port() const { return FPort; }
    int Handle() const { return FHandle; }
    // Bytes a sink received so far (all connections).
    std::int64_t SinkBytes() const { return FSinkBytes; }
    // Stops accepting (the listening socket stays open with its backlog).
    void PauseAccepting() { FPaused = true; }

private:
    void AcceptLoop();
    void Serve(int connection);

    TcpMode FMode;
    int FHandle = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FPaused{false};
    std::atomic<std::int64_t> FSinkBytes{0};
    std::thread FThread;
    std::mutex FLock;
    std::vector<std::thread> FConnections;
    std::vector<int> FConnectionHandles;
};

// The proxy counterpart. It records every byte each client sent (in order, per connection),
// answers CONNECT requests by relaying to the loopback target, BIND by listening on
// 127.0.0.1, UDP ASSOCIATE by relaying datagrams, and HTTP CONNECT. ReplyCode forces the
// answer code of the next requests (SOCKS 5: 0 success; SOCKS 4: 90 granted).
class ProxyPeer {
public:
    ProxyPeer();
    ~ProxyPeer();
    ProxyPeer(const ProxyPeer&) = delete;
    ProxyPeer& operator=(const ProxyPeer&) = delete;

    int Port() const { return FPort; }
    // Bytes received from the first client connection (or connection index).
    QByteArray Received(int connection = 0);
    int ConnectionCount();
    // Login expected for SOCKS 5 user/password (empty: no authentication offered).
    void RequireLogin(const QByteArray& user, const QByteArray& password);
    void SetReplyCode(int code) { FReplyCode = code; }
    // The HTTP status line sent for CONNECT ("HTTP/1.0 200 Connection established").
    void SetHttpStatus(const QByteArray& line);
    // Sends this raw answer instead of a proper one after the request (short replies etc.).
    void SetRawReply(const QByteArray& bytes);

private:
    void AcceptLoop();
    void Serve(int connection, int index);
    void Record(int index, const QByteArray& bytes);
    bool ReadExact(int connection, int index, char* buffer, int length);
    void Relay(int client, int target, int index);
    void UdpRelay(int control, int index);
    void HttpConnect(int client, int index, QByteArray head);

    int FHandle = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<int> FReplyCode{-1};
    std::thread FThread;
    std::mutex FLock;
    std::vector<QByteArray> FReceived;
    std::vector<std::thread> FConnections;
    std::vector<int> FHandles;
    QByteArray FUser;
    QByteArray FPassword;
    QByteArray FHttpStatus = "HTTP/1.0 200 Connection established";
    QByteArray FRawReply;
};

// Connects a plain TCP socket to 127.0.0.1:port; -1 on failure.
int ConnectTcp(int port, const QString& ip = QStringLiteral("127.0.0.1"));
// Reads one socket option as an int (timeval options as milliseconds).
int ReadIntOption(int handle, int level, int name);
int ReadTimeOptionMs(int handle, int name);

}  // namespace sockpeer
