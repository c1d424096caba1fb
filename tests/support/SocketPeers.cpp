/*
 * Runs the test peers directly on blocking BSD sockets, with threads that poll in short slices so
 * they notice the stop flag. A TCP or proxy peer has one accept thread, which gives each accepted
 * connection a thread of its own running Serve. In the proxy, Serve reads the request and then
 * hands the connection to Relay, UdpRelay or HttpConnect. The lists of handles and threads and the
 * recorded bytes are shared under FLock. Connection handles stay open until the peer's destructor
 * has joined the threads that use them. The proxy's login, HTTP status and raw reply are read
 * without the lock, so set them before a client connects.
 */
#include "support/SocketPeers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace sockpeer {

namespace {

// Takes a numeric IPv4 address only: inet_pton resolves no names and its result is not checked
// here. Port 0 makes a later bind pick a free port.
sockaddr_in AddressOf(const QString& ip, int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    inet_pton(AF_INET, ip.toLatin1().constData(), &address.sin_addr);
    return address;
}

// Asks the kernel which port the socket got, which turns a requested port 0 into the real number.
// sockaddr_storage has room for either address family.
int BoundPort(int handle)
{
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

// True also when the other side hung up or the socket has an error, so the caller's next recv or
// accept reports that. A timeout and a failed poll both give false.
bool WaitReadable(int handle, int timeoutMs)
{
    pollfd entry{handle, POLLIN, 0};
    return ::poll(&entry, 1, timeoutMs) > 0;
}

// Repeats send because a stream socket may take only part of the bytes at a time. False means the
// connection failed, possibly after some bytes went out.
bool SendAll(int handle, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would end the test process.
        const ssize_t count = ::send(handle, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (count <= 0)
            return false;
        sent += count;
    }
    return true;
}

// Binds port 0 and reports the chosen port through port, which is left untouched on failure. The
// caller owns the returned handle.
int ListenOn(const QString& ip, int backlog, int* port)
{
    const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address = AddressOf(ip, 0);
    if (::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(handle, backlog) != 0) {
        ::close(handle);
        return -1;
    }
    *port = BoundPort(handle);
    return handle;
}

}  // namespace

// The connect blocks until it succeeds or fails. The caller owns the returned handle and must
// close it.
int ConnectTcp(int port, const QString& ip)
{
    const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = AddressOf(ip, port);
    if (::connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(handle);
        return -1;
    }
    return handle;
}

// A failed call gives -1, which cannot be told from an option whose value is -1.
int ReadIntOption(int handle, int level, int name)
{
    int value = 0;
    socklen_t length = sizeof(value);
    if (getsockopt(handle, level, name, &value, &length) != 0)
        return -1;
    // The system may answer with a single byte, which length then shows; that byte is returned as
    // 0 to 255.
    return length == 1 ? std::uint8_t(value) : value;
}

// For options held as a timeval, such as SO_RCVTIMEO, where zero means no timeout. Also -1 when
// the option cannot be read.
int ReadTimeOptionMs(int handle, int name)
{
    timeval value{};
    socklen_t length = sizeof(value);
    if (getsockopt(handle, SOL_SOCKET, name, &value, &length) != 0)
        return -1;
    // 1 s and 500000 us give 1000 + 500 = 1500; fractions of a millisecond are cut off.
    return int(value.tv_sec * 1000 + value.tv_usec / 1000);
}

// --- UdpPeer ---

UdpPeer::UdpPeer(const QString& ip, int port, bool ipv6) : FIP(ip), FIPv6(ipv6)
{
    // The address text must be numeric and of the family chosen by ipv6, since it is parsed for
    // that family alone.
    FHandle = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int result;
    if (ipv6) {
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(std::uint16_t(port));
        inet_pton(AF_INET6, ip.toLatin1().constData(), &address.sin6_addr);
        result = ::bind(FHandle, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    } else {
        sockaddr_in address = AddressOf(ip, port);
        result = ::bind(FHandle, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    }
    // After a failed bind the handle is -1 and the port stays 0, so IsOpen() is false and Receive
    // returns at once.
    if (result != 0) {
        ::close(FHandle);
        FHandle = -1;
        return;
    }
    FPort = BoundPort(FHandle);
}

// The echo thread is joined before the socket is closed, so it cannot poll a descriptor number
// that has been released. It sees FStop after at most one 50 ms wait when idle.
UdpPeer::~UdpPeer()
{
    FStop = true;
    if (FThread.joinable())
        FThread.join();
    if (FHandle >= 0)
        ::close(FHandle);
}

// Empty on a socket that is not open, on a timeout and on a receive error. A datagram without
// payload is still a result, with empty Data.
std::optional<TDatagram> UdpPeer::Receive(int timeoutMs)
{
    if (FHandle < 0 || !WaitReadable(FHandle, timeoutMs))
        return std::nullopt;
    // Larger than the biggest UDP payload over IPv4 (65507 bytes), so no such datagram is cut
    // short.
    char buffer[65536];
    sockaddr_storage sender{};
    socklen_t length = sizeof(sender);
    const ssize_t count = ::recvfrom(FHandle, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&sender), &length);
    if (count < 0)
        return std::nullopt;
    TDatagram datagram;
    datagram.Data = QByteArray(buffer, int(count));
    char text[INET6_ADDRSTRLEN] = {};
    // The sender's own family decides how its address is read; both branches convert the port from
    // network order.
    if (sender.ss_family == AF_INET6) {
        const auto* address = reinterpret_cast<sockaddr_in6*>(&sender);
        inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof(text));
        datagram.SenderPort = ntohs(address->sin6_port);
    } else {
        const auto* address = reinterpret_cast<sockaddr_in*>(&sender);
        inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text));
        datagram.SenderPort = ntohs(address->sin_port);
    }
    datagram.SenderIP = QString::fromLatin1(text);
    return datagram;
}

// True when the kernel took the whole datagram, which says nothing of its arrival. The address
// must be of the family the socket was made with.
bool UdpPeer::SendTo(const QString& ip, int port, const QByteArray& data)
{
    if (FIPv6) {
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(std::uint16_t(port));
        inet_pton(AF_INET6, ip.toLatin1().constData(), &address.sin6_addr);
        return ::sendto(FHandle, data.constData(), size_t(data.size()), 0, reinterpret_cast<sockaddr*>(&address),
                        sizeof(address)) == data.size();
    }
    sockaddr_in address = AddressOf(ip, port);
    return ::sendto(FHandle, data.constData(), size_t(data.size()), 0, reinterpret_cast<sockaddr*>(&address),
                    sizeof(address)) == data.size();
}

// Call it at most once: assigning to a std::thread that is still joinable ends the program. While
// it runs, the echo thread takes datagrams from the same socket, so a test's own Receive would
// compete with it.
void UdpPeer::StartEcho()
{
    FThread = std::thread([this] {
        while (!FStop) {
            // The short timeout brings the loop back to FStop; waiting without limit would block
            // the destructor's join.
            const std::optional<TDatagram> datagram = Receive(50);
            if (datagram)
                SendTo(datagram->SenderIP, datagram->SenderPort, datagram->Data);
        }
    });
}

// --- TcpPeer ---

TcpPeer::TcpPeer(TcpMode mode, const QString& ip, int backlog) : FMode(mode)
{
    // If listening fails the port stays 0 and no accept thread starts.
    FHandle = ListenOn(ip, backlog, &FPort);
    if (FHandle >= 0)
        FThread = std::thread([this] { AcceptLoop(); });
}

// The order matters. The accept thread ends first, so no connection is added afterwards; shutdown
// then wakes serving threads blocked in a send or receive; the handles are closed only once those
// threads are joined.
TcpPeer::~TcpPeer()
{
    FStop = true;
    if (FThread.joinable())
        FThread.join();
    {
        std::lock_guard<std::mutex> guard(FLock);
        for (int handle : FConnectionHandles)
            ::shutdown(handle, SHUT_RDWR);
    }
    for (std::thread& thread : FConnections)
        thread.join();
    for (int handle : FConnectionHandles)
        ::close(handle);
    if (FHandle >= 0)
        ::close(FHandle);
}

void TcpPeer::AcceptLoop()
{
    while (!FStop) {
        // While paused nothing is accepted, so new clients wait in the kernel's backlog. A
        // connection that arrives during a wait begun before the pause is still accepted.
        if (FPaused || !WaitReadable(FHandle, 20)) {
            if (FPaused)
                ::usleep(20000);
            continue;
        }
        const int connection = ::accept4(FHandle, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // Handle and thread are added under one lock, which the destructor also takes before it
        // walks the handles.
        std::lock_guard<std::mutex> guard(FLock);
        FConnectionHandles.push_back(connection);
        FConnections.emplace_back([this, connection] { Serve(connection); });
    }
}

void TcpPeer::Serve(int connection)
{
    // Shut down, not closed: the handle is in FConnectionHandles and the destructor closes it. A
    // close here would release the number twice, perhaps after another socket had got it.
    if (FMode == TcpMode::CloseAtOnce) {
        ::shutdown(connection, SHUT_RDWR);
        return;
    }
    std::vector<char> buffer(65536);
    while (!FStop) {
        if (!WaitReadable(connection, 50))
            continue;
        const ssize_t count = ::recv(connection, buffer.data(), buffer.size(), 0);
        // Zero means that the client ended its side, a negative count that the receive failed;
        // both end the service.
        if (count <= 0)
            break;
        // A sink only counts and never answers; an echo sends back the same bytes and stops when
        // that fails.
        if (FMode == TcpMode::Sink)
            FSinkBytes += count;
        else if (!SendAll(connection, QByteArray(buffer.data(), int(count))))
            break;
    }
}

// --- ProxyPeer ---

ProxyPeer::ProxyPeer()
{
    // The members have their initial values before this body runs, so the accept thread may use
    // them at once. When listening fails, Port() stays 0.
    FHandle = ListenOn(QStringLiteral("127.0.0.1"), 16, &FPort);
    if (FHandle >= 0)
        FThread = std::thread([this] { AcceptLoop(); });
}

// Same order as in TcpPeer: accept thread, shutdown, serving threads, then the handles. The
// shutdown also frees a thread blocked in a send to a client that does not read.
ProxyPeer::~ProxyPeer()
{
    FStop = true;
    if (FThread.joinable())
        FThread.join();
    {
        std::lock_guard<std::mutex> guard(FLock);
        for (int handle : FHandles)
            ::shutdown(handle, SHUT_RDWR);
    }
    for (std::thread& thread : FConnections)
        thread.join();
    for (int handle : FHandles)
        ::close(handle);
    if (FHandle >= 0)
        ::close(FHandle);
}

// A user that is not empty switches SOCKS 5 to the login exchange; the password alone has no
// effect. SOCKS 4 and HTTP CONNECT ignore both.
void ProxyPeer::RequireLogin(const QByteArray& user, const QByteArray& password)
{
    FUser = user;
    FPassword = password;
}

// Give the line without its line end, which HttpConnect adds. Its tenth character also decides
// whether a relay follows.
void ProxyPeer::SetHttpStatus(const QByteArray& line)
{
    FHttpStatus = line;
}

// Replaces the replies to SOCKS requests while it is not empty; the method and login answers and
// the HTTP answer are unaffected. With it set, a SOCKS CONNECT is answered but not relayed.
void ProxyPeer::SetRawReply(const QByteArray& bytes)
{
    FRawReply = bytes;
}

// Connections are numbered from 0 in the order they were accepted. An index not reached yet gives
// an empty array; a negative one is not allowed.
QByteArray ProxyPeer::Received(int connection)
{
    std::lock_guard<std::mutex> guard(FLock);
    return connection < int(FReceived.size()) ? FReceived[size_t(connection)] : QByteArray();
}

// Counts accepted connections, including those that have ended, because their records are kept.
int ProxyPeer::ConnectionCount()
{
    std::lock_guard<std::mutex> guard(FLock);
    return int(FReceived.size());
}

// The lock is needed even though a connection writes only its own entry: the accept thread may
// grow the vector and move its entries meanwhile. Entries are not removed, so an index stays
// valid.
void ProxyPeer::Record(int index, const QByteArray& bytes)
{
    std::lock_guard<std::mutex> guard(FLock);
    FReceived[size_t(index)] += bytes;
}

// False when the client ends, the receive fails or the peer stops before length bytes came. Bytes
// are recorded as they arrive, so Received also shows the start of a request that was broken off.
// A length of 0 succeeds without reading.
bool ProxyPeer::ReadExact(int connection, int index, char* buffer, int length)
{
    int got = 0;
    while (got < length && !FStop) {
        if (!WaitReadable(connection, 50))
            continue;
        const ssize_t count = ::recv(connection, buffer + got, size_t(length - got), 0);
        if (count <= 0)
            return false;
        Record(index, QByteArray(buffer + got, int(count)));
        got += int(count);
    }
    return got == length;
}

void ProxyPeer::AcceptLoop()
{
    while (!FStop) {
        if (!WaitReadable(FHandle, 20))
            continue;
        const int connection = ::accept4(FHandle, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // The record is added before the thread starts, and both under the lock, so Serve finds
        // its entry at index.
        std::lock_guard<std::mutex> guard(FLock);
        const int index = int(FReceived.size());
        FReceived.emplace_back();
        FHandles.push_back(connection);
        FConnections.emplace_back([this, connection, index] { Serve(connection, index); });
    }
}

namespace {

// The loopback target of a request; false for anything that is not loopback.
bool LoopbackTarget(const QByteArray& host, std::uint32_t& address)
{
    in_addr parsed{};
    // Only this one name is translated; other names fail in inet_pton, so no name lookup takes
    // place.
    const QByteArray name = host == "localhost" ? QByteArray("127.0.0.1") : host;
    if (inet_pton(AF_INET, name.constData(), &parsed) != 1)
        return false;
    address = parsed.s_addr;
    return (ntohl(address) >> 24) == 127;
}

// The address is already in network order, as LoopbackTarget leaves it, while the port is in host
// order. The caller owns the handle, or gets -1.
int ConnectTo(std::uint32_t address, int port)
{
    const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(std::uint16_t(port));
    target.sin_addr.s_addr = address;
    if (::connect(handle, reinterpret_cast<sockaddr*>(&target), sizeof(target)) != 0) {
        ::close(handle);
        return -1;
    }
    return handle;
}

// Ten bytes: version 5, code, a zero, address type 1 (IPv4), four address bytes and two port
// bytes. The address comes in network order and is copied as it stands; the port comes in host
// order and is split high byte first, so 8080 (0x1F90) becomes 1F 90.
QByteArray Socks5Reply(int code, std::uint32_t address, int port)
{
    QByteArray reply("\x05", 1);
    reply += char(code);
    reply += '\0';
    reply += '\x01';
    reply += QByteArray(reinterpret_cast<const char*>(&address), 4);
    reply += char(port >> 8);
    reply += char(port & 0xFF);
    return reply;
}

}  // namespace

// Copies bytes both ways until either side ends, a send fails or the peer stops. Only the client's
// bytes are recorded. It takes over target and closes it; the client handle stays with the
// destructor.
void ProxyPeer::Relay(int client, int target, int index)
{
    std::vector<char> buffer(65536);
    while (!FStop) {
        pollfd entries[2] = {{client, POLLIN, 0}, {target, POLLIN, 0}};
        if (::poll(entries, 2, 50) <= 0)
            continue;
        // Any event counts, not just POLLIN: a hangup leads to a recv that reports the end, so the
        // loop cannot spin on it.
        if (entries[0].revents) {
            const ssize_t count = ::recv(client, buffer.data(), buffer.size(), 0);
            if (count <= 0)
                break;
            Record(index, QByteArray(buffer.data(), int(count)));
            if (!SendAll(target, QByteArray(buffer.data(), int(count))))
                break;
        }
        if (entries[1].revents) {
            const ssize_t count = ::recv(target, buffer.data(), buffer.size(), 0);
            if (count <= 0)
                break;
            if (!SendAll(client, QByteArray(buffer.data(), int(count))))
                break;
        }
    }
    ::close(target);
}

// Serves one association for as long as the TCP control connection stays open. One socket carries
// both directions, so the sender of a datagram decides which way it goes.
void ProxyPeer::UdpRelay(int control, int index)
{
    // The relay socket; the client's datagrams carry a header naming the target.
    const int relay = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = AddressOf(QStringLiteral("127.0.0.1"), 0);
    ::bind(relay, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    const int relayPort = BoundPort(relay);
    const int code = FReplyCode >= 0 ? int(FReplyCode) : 0;
    // The reply carries the relay socket's port, so the socket has to be bound before. A forced
    // code changes only the reply: the relaying below still runs.
    SendAll(control, FRawReply.isEmpty() ? Socks5Reply(code, htonl(INADDR_LOOPBACK), relayPort) : FRawReply);
    sockaddr_in client{};
    bool knowClient = false;
    std::vector<char> buffer(65536);
    while (!FStop) {
        pollfd entries[2] = {{relay, POLLIN, 0}, {control, POLLIN, 0}};
        if (::poll(entries, 2, 50) <= 0)
            continue;
        // The control connection is read only to notice its end, which ends the association; bytes
        // that come on it are dropped and not recorded.
        if (entries[1].revents) {
            char byte;
            if (::recv(control, &byte, 1, 0) <= 0)
                break;
        }
        if (!entries[0].revents)
            continue;
        sockaddr_in from{};
        socklen_t length = sizeof(from);
        const ssize_t count = ::recvfrom(relay, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (count < 0)
            continue;
        const QByteArray datagram(buffer.data(), int(count));
        // Whoever sends first is taken as the client. Later datagrams from that address and port
        // are requests, and those from elsewhere are answers to be wrapped for the client.
        if (!knowClient || (from.sin_addr.s_addr == client.sin_addr.s_addr && from.sin_port == client.sin_port)) {
            // From the client: 00 00 00, then an IPv4 address and port (the only type relayed).
            Record(index, datagram);
            client = from;
            knowClient = true;
            if (datagram.size() < 10 || datagram[3] != '\x01')
                continue;
            sockaddr_in target{};
            target.sin_family = AF_INET;
            std::memcpy(&target.sin_addr, buffer.data() + 4, 4);
            std::memcpy(&target.sin_port, buffer.data() + 8, 2);
            if ((ntohl(target.sin_addr.s_addr) >> 24) != 127)
                continue;
            ::sendto(relay, datagram.constData() + 10, size_t(datagram.size() - 10), 0,
                     reinterpret_cast<sockaddr*>(&target), sizeof(target));
        } else {
            // The length is given because the literal starts with zero bytes, where a plain C
            // string would end. Address and port are already in network order and are copied
            // unchanged, so the client learns who answered.
            QByteArray wrapped("\x00\x00\x00\x01", 4);
            wrapped += QByteArray(reinterpret_cast<const char*>(&from.sin_addr), 4);
            wrapped += QByteArray(reinterpret_cast<const char*>(&from.sin_port), 2);
            wrapped += datagram;
            ::sendto(relay, wrapped.constData(), size_t(wrapped.size()), 0, reinterpret_cast<sockaddr*>(&client),
                     sizeof(client));
        }
    }
    ::close(relay);
}

// head holds the byte that Serve already took from the socket to recognise the protocol.
void ProxyPeer::HttpConnect(int client, int index, QByteArray head)
{
    // Read the request head up to the empty line.
    char byte;
    // Reading byte by byte stops exactly after the empty line, so data the client sends right
    // behind its request stays in the socket for Relay.
    while (!head.endsWith("\r\n\r\n")) {
        if (!ReadExact(client, index, &byte, 1))
            return;
        head += byte;
    }
    const QByteArray requestLine = head.left(head.indexOf("\r\n"));
    const QList<QByteArray> parts = requestLine.split(' ');
    SendAll(client, FHttpStatus + "\r\nProxy-Agent: test\r\n\r\n");
    // In "HTTP/1.0 200" the character at index 9 is the first digit of the status, so only a 2xx
    // line leads to a relay.
    if (FHttpStatus.size() < 10 || FHttpStatus[9] != '2' || parts.size() < 2)
        return;
    const QByteArray target = parts[1];
    const int colon = int(target.lastIndexOf(':'));
    std::uint32_t address = 0;
    if (colon < 0 || !LoopbackTarget(target.left(colon), address))
        return;
    const int relayed = ConnectTo(address, target.mid(colon + 1).toInt());
    if (relayed >= 0)
        Relay(client, relayed, index);
}

// The first byte picks the protocol: 'C' starts an HTTP CONNECT, 4 and 5 are SOCKS versions, and
// anything else ends the service without an answer. Both SOCKS branches only fill command, host
// and port, and the code after them acts on these.
void ProxyPeer::Serve(int connection, int index)
{
    char first;
    if (!ReadExact(connection, index, &first, 1))
        return;
    if (first == 'C') {
        HttpConnect(connection, index, QByteArray(1, first));
        return;
    }
    int command = 0;
    QByteArray host;
    int port = 0;
    if (first == 0x04) {
        // What follows the version in SOCKS 4: the command, two port bytes and four address bytes.
        char head[7];
        if (!ReadExact(connection, index, head, 7))
            return;
        command = head[0];
        // The casts keep bytes from 0x80 up positive. 1F 90 gives 0x1F00 | 0x90 = 8080; a signed
        // 0x90 would set all the high bits.
        port = (std::uint8_t(head[1]) << 8) | std::uint8_t(head[2]);
        char byte;
        do {  // user id
            if (!ReadExact(connection, index, &byte, 1))
                return;
        } while (byte != 0);
        // An address 0.0.0.x with x not zero marks the 4a form, in which the host name follows the
        // user id and ends with a zero byte.
        if (head[3] == 0 && head[4] == 0 && head[5] == 0 && head[6] != 0) {  // SOCKS 4a: a name follows
            for (;;) {
                if (!ReadExact(connection, index, &byte, 1))
                    return;
                if (byte == 0)
                    break;
                host += byte;
            }
        } else {
            host = QStringLiteral("%1.%2.%3.%4")
                       .arg(std::uint8_t(head[3]))
                       .arg(std::uint8_t(head[4]))
                       .arg(std::uint8_t(head[5]))
                       .arg(std::uint8_t(head[6]))
                       .toLatin1();
        }
    } else if (first == 0x05) {
        char count;
        if (!ReadExact(connection, index, &count, 1))
            return;
        // The client's method list is read to get past it, and recorded, but does not affect the
        // choice, which depends on FUser alone. The count goes up to 255, hence the unsigned cast.
        QByteArray methods(std::uint8_t(count), '\0');
        if (!ReadExact(connection, index, methods.data(), int(methods.size())))
            return;
        if (!FUser.isEmpty()) {
            SendAll(connection, QByteArray("\x05\x02", 2));
            char version;
            char length;
            if (!ReadExact(connection, index, &version, 1) || !ReadExact(connection, index, &length, 1))
                return;
            // The login message is a version, then user and password, each behind its own length
            // byte; length is used again for the second.
            QByteArray user(std::uint8_t(length), '\0');
            if (!ReadExact(connection, index, user.data(), int(user.size())) || !ReadExact(connection, index, &length, 1))
                return;
            QByteArray password(std::uint8_t(length), '\0');
            if (!ReadExact(connection, index, password.data(), int(password.size())))
                return;
            const bool accepted = user == FUser && password == FPassword;
            SendAll(connection, QByteArray(accepted ? "\x01\x00" : "\x01\x01", 2));
            if (!accepted)
                return;
        } else {
            SendAll(connection, QByteArray("\x05\x00", 2));
        }
        // Version, command, a reserved byte and the address type, which decides how the host is
        // encoded.
        char head[4];
        if (!ReadExact(connection, index, head, 4))
            return;
        command = head[1];
        if (head[3] == 0x01) {
            char raw[4];
            if (!ReadExact(connection, index, raw, 4))
                return;
            host = QStringLiteral("%1.%2.%3.%4")
                       .arg(std::uint8_t(raw[0]))
                       .arg(std::uint8_t(raw[1]))
                       .arg(std::uint8_t(raw[2]))
                       .arg(std::uint8_t(raw[3]))
                       .toLatin1();
        } else if (head[3] == 0x03) {
            char length;
            if (!ReadExact(connection, index, &length, 1))
                return;
            host = QByteArray(std::uint8_t(length), '\0');
            if (!ReadExact(connection, index, host.data(), int(host.size())))
                return;
        } else {
            return;
        }
        char rawPort[2];
        if (!ReadExact(connection, index, rawPort, 2))
            return;
        port = (std::uint8_t(rawPort[0]) << 8) | std::uint8_t(rawPort[1]);
    } else {
        return;
    }

    const bool socks4 = first == 0x04;
    // Sends one reply in the client's SOCKS version, or the raw reply when one is set. address is
    // in network order, replyPort in host order.
    auto reply = [&](int code, std::uint32_t address, int replyPort) {
        if (!FRawReply.isEmpty()) {
            SendAll(connection, FRawReply);
            return;
        }
        if (socks4) {
            // The SOCKS 4 reply has eight bytes: a zero, the code, then the port before the
            // address, the reverse of SOCKS 5.
            QByteArray answer(1, '\0');
            answer += char(code);
            answer += char(replyPort >> 8);
            answer += char(replyPort & 0xFF);
            answer += QByteArray(reinterpret_cast<const char*>(&address), 4);
            SendAll(connection, answer);
        } else {
            SendAll(connection, Socks5Reply(code, address, replyPort));
        }
    };
    const int success = socks4 ? 90 : 0;
    // Read once, so the reply and the decision to relay agree even if a test changes the code
    // meanwhile. A negative value means nothing is forced.
    const int forced = FReplyCode;
    // UdpRelay sends its own reply, because only it knows the relay socket's port.
    if (command == 3) {
        UdpRelay(connection, index);
        return;
    }
    std::uint32_t address = 0;
    if (command == 1) {
        // A host outside loopback is not tried and counts like a failed connect.
        const int target = LoopbackTarget(host, address) ? ConnectTo(address, port) : -1;
        // A forced code wins. Otherwise a connected target gives success, and a missing one 91 in
        // SOCKS 4 or 5 in SOCKS 5.
        const int code = forced >= 0 ? forced : (target >= 0 ? success : (socks4 ? 91 : 5));
        reply(code, htonl(INADDR_LOOPBACK), FPort);
        // Relay takes over the target and closes it; when the reply was forced to a failure or was
        // raw, the target is closed here instead.
        if (target >= 0 && code == success && FRawReply.isEmpty())
            Relay(connection, target, index);
        else if (target >= 0)
            ::close(target);
        return;
    }
    // BIND answers twice: first with the port it listens on, then, once a peer has connected
    // there, with that peer's address and port.
    if (command == 2) {
        int listenPort = 0;
        const int listener = ListenOn(QStringLiteral("127.0.0.1"), 1, &listenPort);
        reply(forced >= 0 ? forced : success, htonl(INADDR_LOOPBACK), listenPort);
        // This wait does not look at FStop, so destroying the proxy meanwhile can take up to five
        // seconds.
        if (!WaitReadable(listener, 5000)) {
            ::close(listener);
            return;
        }
        sockaddr_in peer{};
        socklen_t length = sizeof(peer);
        const int accepted = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        ::close(listener);
        if (accepted < 0)
            return;
        // A forced code applies to the first reply only; this one reports success unless a raw
        // reply is set.
        reply(success, peer.sin_addr.s_addr, ntohs(peer.sin_port));
        Relay(connection, accepted, index);
    }
}

}  // namespace sockpeer
