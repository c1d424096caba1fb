// TTCPBlockSocket against loopback peers: direct connects and their failures, chunked sends,
// the block receive, and the proxy paths (SOCKS 5 and 4, the SOCKS UDP relay, the HTTP
// tunnel) against the proxy counterpart, which records every byte it is sent.
#include "link/SocketTestSupport.h"
#include "platform/rtl/Classes.h"
#include "support/SocketPeers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using socktest::StatusLog;
using sockpeer::ProxyPeer;
using sockpeer::TcpMode;
using sockpeer::TcpPeer;
using sockpeer::UdpPeer;
using R = THookSocketReason;

namespace {

const QString Loopback = QStringLiteral("127.0.0.1");

QString Port(int port)
{
    return QString::number(port);
}

// The port as SOCKS messages carry it, high byte first: 4711 is 0x1267 and gives the bytes 12 67.
QByteArray PortBytes(int port)
{
    return QByteArray(1, char(port >> 8)) + char(port & 0xFF);
}

// A port with nobody listening: bound once, then released.
int FreePort()
{
    const int handle = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // sin_port stays 0 from the initialisation, which lets the kernel pick a free port;
    // getsockname then reads the chosen one back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(handle);
    return ntohs(address.sin_port);
}

// Polls until the proxy holds at least count bytes on its first connection.
QByteArray WaitForRecorded(ProxyPeer& proxy, int count, int connection = 0)
{
    // Gives up after 200 polls of 10 ms, about two seconds, and returns what has arrived by then.
    // A shortfall shows up in the caller's comparison, not here.
    for (int i = 0; i < 200 && proxy.Received(connection).size() < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return proxy.Received(connection);
}

TEST(TcpBlockSocket, EchoDirect)
{
    // The peer is declared before the socket, so the socket is destroyed first and the peer
    // outlives the connection. The other tests keep this order too.
    TcpPeer peer(TcpMode::Echo);
    TTCPBlockSocket socket;
    socket.Connect(Loopback, Port(peer.Port()));
    ASSERT_EQ(socket.LastError(), 0);
    EXPECT_EQ(socket.GetRemoteSinPort(), peer.Port());
    EXPECT_EQ(socket.GetRemoteSinIP(), Loopback);
    socket.SendString("hello\r\n");
    // RecvString takes the line end off: "hello" comes back without its CR LF.
    EXPECT_EQ(socket.RecvString(2000), QByteArray("hello"));
    EXPECT_EQ(socket.LastError(), 0);
}

TEST(TcpBlockSocket, RefusedWithAndWithoutConnectionTimeout)
{
    // With 0 no connection time-out is set, with 2000 the wait is limited. A refusal must give
    // 10061 in both cases and not turn into the time-out code 10060.
    for (const int timeout : {0, 2000}) {
        TTCPBlockSocket socket;
        socket.SetConnectionTimeout(timeout);
        socket.Connect(Loopback, Port(FreePort()));
        EXPECT_EQ(socket.LastError(), 10061) << "ConnectionTimeout " << timeout;
        EXPECT_EQ(socket.LastErrorDesc(), QStringLiteral("Connection refused"));
    }
}

TEST(TcpBlockSocket, FullBacklogTimesOut)
{
    // A listener with backlog 0 that never accepts; its queue is filled by plain clients.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof(address);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> pending;
    for (int i = 0; i < 3; ++i) {
        // Non-blocking, so that connect returns at once even for the clients that find the queue
        // full; a blocking one would hang the test itself.
        const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        // The handles stay open until the end, because a closed client would no longer hold its
        // place in the queue.
        pending.push_back(client);
    }
    // Lets the handshakes on the loopback settle, so the queue is full before the tested connect
    // starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    TTCPBlockSocket socket;
    socket.SetConnectionTimeout(300);
    const auto start = std::chrono::steady_clock::now();
    socket.Connect(Loopback, Port(ntohs(address.sin_port)));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(socket.LastError(), 10060);
    // Shows that the socket really waited and did not fail at once. The bound lies 50 ms under the
    // 300 ms set, to allow for coarse timers.
    EXPECT_GE(elapsed, std::chrono::milliseconds(250));
    for (int client : pending)
        ::close(client);
    ::close(listener);
}

TEST(TcpBlockSocket, ClosingPeerGives10054)
{
    TcpPeer peer(TcpMode::CloseAtOnce);
    TTCPBlockSocket socket;
    socket.Connect(Loopback, Port(peer.Port()));
    ASSERT_EQ(socket.LastError(), 0);
    // The close of the peer comes back as an empty result together with 10054, so a caller has to
    // look at LastError and not only at the data.
    EXPECT_TRUE(socket.RecvPacket(2000).isEmpty());
    EXPECT_EQ(socket.LastError(), 10054);
    EXPECT_EQ(socket.LastErrorDesc(), QStringLiteral("Connection reset by peer"));
}

TEST(TcpBlockSocket, SendsInChunks)
{
    TcpPeer sink(TcpMode::Sink);
    // OnStatus holds a pointer to this log. It is declared before the socket so that it is still
    // alive if the socket reports anything while it is destroyed.
    StatusLog log;
    TTCPBlockSocket socket;
    log.Attach(socket);
    socket.Connect(Loopback, Port(sink.Port()));
    ASSERT_EQ(socket.LastError(), 0);
    socket.SetSendMaxChunk(1000);
    // 2500 bytes in chunks of 1000 make 1000, 1000 and 500, with one HR_WriteCount report each.
    // The return value is the total, not the size of the last chunk.
    EXPECT_EQ(socket.SendBuffer(QByteArray(2500, 'x').constData(), 2500), 2500);
    const QStringList expected = {QStringLiteral("1000"), QStringLiteral("1000"), QStringLiteral("500")};
    EXPECT_EQ(log.Values(R::HR_WriteCount), expected);
    // A finished send means only that the kernel has taken the bytes; the sink may still be
    // reading, so its count is polled for up to two seconds.
    for (int i = 0; i < 200 && sink.SinkBytes() < 2500; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(sink.SinkBytes(), 2500);
}

TEST(TcpBlockSocket, BlocksWithBadLengths)
{
    TcpPeer peer(TcpMode::Echo);
    TTCPBlockSocket socket;
    socket.Connect(Loopback, Port(peer.Port()));
    ASSERT_EQ(socket.LastError(), 0);
    // The echo peer returns the length field along with the payload, so the socket can read its
    // own block back.
    socket.SendBlock("payload");
    EXPECT_EQ(socket.RecvBlock(2000), QByteArray("payload"));

    // A negative length off the wire is an error, not a buffer size.
    socket.SendInteger(-5);
    // The failed call must have consumed the bad length as well; otherwise the next RecvBlock
    // would meet -5 again and report 10022 instead of the time-out.
    EXPECT_TRUE(socket.RecvBlock(2000).isEmpty());
    EXPECT_EQ(socket.LastError(), 10022);

    // A huge length with three bytes behind it: the time-out ends the wait.
    socket.SendInteger(0x7FFFFFF0);
    socket.SendString("abc");
    // The length is positive and so passes the check for negative ones. The three bytes that did
    // come are not handed out, and the stream is left in the middle of a block, so this case
    // stands last.
    EXPECT_TRUE(socket.RecvBlock(200).isEmpty());
    EXPECT_EQ(socket.LastError(), 10060);
}

TEST(TcpBlockSocket, Streams)
{
    TcpPeer peer(TcpMode::Echo);
    TTCPBlockSocket socket;
    socket.Connect(Loopback, Port(peer.Port()));
    ASSERT_EQ(socket.LastError(), 0);
    // The 15 bytes of the text go out as 4, 4, 4 and 3 at most, so the receiver has to join
    // several pieces.
    socket.SetSendMaxChunk(4);
    TMemoryStream source;
    source.WriteBuffer(QByteArray("stream contents"));
    // Both passes use one connection: stray bytes left over by the first form would spoil the
    // second. Sender and receiver are switched together.
    for (const bool indy : {false, true}) {
        // Rewound in each pass, so that the whole text is sent wherever the last write or send
        // left the position.
        source.SetPosition(0);
        if (indy)
            socket.SendStreamIndy(source);
        else
            socket.SendStream(source);
        TMemoryStream target;
        if (indy)
            socket.RecvStreamIndy(target, 2000);
        else
            socket.RecvStream(target, 2000);
        EXPECT_EQ(socket.LastError(), 0) << "indy " << indy;
        QByteArray received(int(target.Size()), '\0');
        target.SetPosition(0);
        target.Read(received.data(), received.size());
        EXPECT_EQ(received, QByteArray("stream contents")) << "indy " << indy;
    }
}

TEST(TcpBlockSocket, SslPlugWithoutSsl)
{
    TTCPBlockSocket socket;
    // Without an SSL library the socket still carries a plug object. Its calls fail with a text,
    // so callers need no null check.
    ASSERT_NE(socket.SSL(), nullptr);
    EXPECT_EQ(socket.SSL()->LibVersion(), QStringLiteral("Without SSL support"));
    EXPECT_EQ(socket.SSL()->LibName(), QStringLiteral("ssl_none"));
    EXPECT_FALSE(socket.SSL()->Connect());
    EXPECT_EQ(socket.SSL()->LastErrorDesc(), QStringLiteral("SSL/TLS support is not compiled!"));
    socket.SSLDoConnect();
    // The socket turns the plug's failure into 10091 but keeps the plug's own text, not the
    // "Network subsystem is unusable" that belongs to this code.
    EXPECT_EQ(socket.LastError(), 10091);
    EXPECT_EQ(socket.LastErrorDesc(), QStringLiteral("SSL/TLS support is not compiled!"));
    EXPECT_FALSE(socket.SSLAcceptConnection());
}

// --- SOCKS ---

TEST(SocksClient, Socks5GreetingRequestAndEcho)
{
    TcpPeer echo(TcpMode::Echo);
    ProxyPeer proxy;
    TTCPBlockSocket socket;
    // The proxy address alone switches SOCKS on. No type is set here, and the bytes checked below
    // show that version 5 is the default.
    socket.SetSocksIP(Loopback);
    socket.SetSocksPort(Port(proxy.Port()));
    socket.Connect(Loopback, Port(echo.Port()));
    ASSERT_EQ(socket.LastError(), 0) << socket.LastErrorDesc().toStdString();
    EXPECT_TRUE(socket.UsingSocks());
    // SOCKS 5 reports success as 0, while SOCKS 4 uses 90.
    EXPECT_EQ(socket.SocksLastError(), 0);
    socket.SendString("through\n");
    EXPECT_EQ(socket.RecvTerminated(2000, "\n"), QByteArray("through"));
    // The greeting 05 01 00 offers one method, no login. The request is version 5, command 1 for
    // connect, a reserved 0, type 1 for IPv4, then address and port. The payload follows with
    // nothing in between.
    const QByteArray expected = QByteArray("\x05\x01\x00", 3) + QByteArray("\x05\x01\x00\x01\x7F\x00\x00\x01", 8) +
                                PortBytes(echo.Port()) + "through\n";
    EXPECT_EQ(WaitForRecorded(proxy, int(expected.size())), expected);
    // Through a proxy the remote side is the target that was asked for, not the proxy that the TCP
    // connection really ends at.
    EXPECT_EQ(socket.GetRemoteSinIP(), Loopback);
    EXPECT_EQ(socket.GetRemoteSinPort(), echo.Port());
}

TEST(SocksClient, Socks5LoginAndNames)
{
    TcpPeer echo(TcpMode::Echo);
    ProxyPeer proxy;
    proxy.RequireLogin("u", "p");
    TTCPBlockSocket socket;
    socket.SetSocksIP(Loopback);
    socket.SetSocksPort(Port(proxy.Port()));
    socket.SetSocksUsername(QStringLiteral("u"));
    socket.SetSocksPassword(QStringLiteral("p"));
    socket.Connect(QStringLiteral("localhost"), Port(echo.Port()));
    ASSERT_EQ(socket.LastError(), 0) << socket.LastErrorDesc().toStdString();
    // The proxy resolves names: the request carries the name itself.
    const QByteArray expected = QByteArray("\x05\x02\x02\x00", 4) + QByteArray("\x01\x01u\x01p", 5) +
                                QByteArray("\x05\x01\x00\x03\x09", 5) + "localhost" + PortBytes(echo.Port());
    // The greeting offers two methods, login (2) and none (0). The login puts a length before each
    // text, 01 u and 01 p. Address type 3 stands for a name, led by its length: 9 for "localhost".
    EXPECT_EQ(WaitForRecorded(proxy, int(expected.size())), expected);
}

TEST(SocksClient, Socks4AndSocks4a)
{
    TcpPeer echo(TcpMode::Echo);
    for (const bool named : {false, true}) {
        // A new proxy for each pass, so its recording holds one handshake only.
        ProxyPeer proxy;
        TTCPBlockSocket socket;
        socket.SetSocksType(ST_Socks4);
        socket.SetSocksIP(Loopback);
        socket.SetSocksPort(Port(proxy.Port()));
        socket.SetSocksUsername(QStringLiteral("me"));
        socket.Connect(named ? QStringLiteral("localhost") : Loopback, Port(echo.Port()));
        ASSERT_EQ(socket.LastError(), 0) << socket.LastErrorDesc().toStdString();
        // 90 is the SOCKS 4 code for a granted request.
        EXPECT_EQ(socket.SocksLastError(), 90);
        socket.SendString("four\n");
        EXPECT_EQ(socket.RecvTerminated(2000, "\n"), QByteArray("four"));
        // SOCKS 4 puts the port before the address, the other way round from SOCKS 5, and has no
        // greeting.
        QByteArray expected = QByteArray("\x04\x01", 2) + PortBytes(echo.Port());
        if (named)
            expected += QByteArray("\x00\x00\x00\x01me\x00localhost\x00", 16);
        else
            expected += QByteArray("\x7F\x00\x00\x01me\x00", 7);
        // The payload "four" is recorded behind the request, so only the leading part is compared.
        EXPECT_EQ(WaitForRecorded(proxy, int(expected.size())).left(expected.size()), expected) << "named " << named;
    }
}

TEST(SocksClient, BindListensThroughTheProxy)
{
    ProxyPeer proxy;
    TTCPBlockSocket socket;
    socket.SetSocksIP(Loopback);
    socket.SetSocksPort(Port(proxy.Port()));
    socket.Listen();
    ASSERT_EQ(socket.LastError(), 0) << socket.LastErrorDesc().toStdString();
    // After Listen the local address is the one where the proxy listens for us; a remote client
    // has to be told this one.
    EXPECT_EQ(socket.GetLocalSinIP(), Loopback);
    const int listenPort = socket.GetLocalSinPort();
    ASSERT_GT(listenPort, 0);

    // The client connects before Accept is called. Accept waits for somebody to arrive, and this
    // test has no second thread that could connect meanwhile.
    const int client = sockpeer::ConnectTcp(listenPort);
    ASSERT_GE(client, 0);
    // The caller's data comes over the existing proxy connection, so Accept returns the socket's
    // own handle. It must not be treated as a second one to close.
    EXPECT_EQ(socket.Accept(), socket.Socket());
    EXPECT_EQ(socket.LastError(), 0);
    EXPECT_EQ(socket.GetRemoteSinIP(), Loopback);
    ASSERT_EQ(::send(client, "bound\n", 6, MSG_NOSIGNAL), 6);
    EXPECT_EQ(socket.RecvTerminated(2000, "\n"), QByteArray("bound"));
    ::close(client);
    // Behind the greeting stands command 2, bind. Only the head is compared; the address sent with
    // it is left open.
    EXPECT_TRUE(proxy.Received().startsWith(QByteArray("\x05\x01\x00\x05\x02\x00", 6)));
}

TEST(SocksClient, FailureReplies)
{
    struct Case {
        const char* name;
        QByteArray reply;
        int socksError;
        int lastError;
    };
    const Case cases[] = {
        // A proper refusal: the proxy's code and 10091.
        {"code 5", QByteArray("\x05\x05\x00\x01\x7F\x00\x00\x01\x04\x38", 10), 5, 10091},
        // Unknown address type: no further read.
        {"type 7", QByteArray("\x05\x00\x00\x07\x01\x02", 6), -1, 10091},
        // Too short: the wait for the rest ends with the time-out.
        {"short", QByteArray("\x05\x00", 2), -1, 10060},
        {"short name", QByteArray("\x05\x00\x00\x03\x20" "abc", 8), -1, 10060},
    };
    for (const Case& item : cases) {
        ProxyPeer proxy;
        proxy.SetRawReply(item.reply);
        TTCPBlockSocket socket;
        socket.SetSocksIP(Loopback);
        socket.SetSocksPort(Port(proxy.Port()));
        // Keeps the short replies quick: each of them runs until this time-out.
        socket.SetSocksTimeout(300);
        socket.Connect(Loopback, QStringLiteral("9"));
        // The replies other than "code 5" carry 0, success, in their second byte and still give
        // -1: the code counts only once the whole reply could be read.
        EXPECT_EQ(socket.SocksLastError(), item.socksError) << item.name;
        EXPECT_EQ(socket.LastError(), item.lastError) << item.name;
    }
}

TEST(SocksClient, DecodesAddressesWithinTheirBounds)
{
    struct Case {
        QByteArray bytes;
        // The number of bytes consumed, or 0 when the bytes do not hold a whole address and port;
        // both texts are then empty.
        int used;
        const char* ip;
        const char* port;
    };
    // The name row uses 1 type byte, 1 length byte, 4 letters and 2 port bytes, 8 in all, and its
    // port 01 00 is 256. IPv6 takes 1 + 16 + 2 = 19. The row with length 9 has only six bytes
    // behind it and is refused.
    const Case cases[] = {
        {QByteArray("\x01\x7F\x00\x00\x01\x00\x50", 7), 7, "127.0.0.1", "80"},
        {QByteArray("\x03\x04host\x01\x00", 8), 8, "host", "256"},
        {QByteArray("\x04", 1) + QByteArray(15, '\0') + QByteArray("\x01\x00\x07", 3), 19, "::1", "7"},
        {QByteArray("\x01\x7F\x00\x00\x01\x00", 6), 0, "", ""},
        {QByteArray("\x03\x09host\x01\x00", 8), 0, "", ""},
        {QByteArray("\x03", 1), 0, "", ""},
        {QByteArray("\x04\x00\x00", 3), 0, "", ""},
        {QByteArray("\x02\x00\x00\x00\x00\x00\x00", 7), 0, "", ""},
        {QByteArray(), 0, "", ""},
    };
    TSocksBlockSocket socket;
    for (const Case& item : cases) {
        QString ip;
        QString port;
        EXPECT_EQ(socket.SocksDecode(item.bytes, ip, port), item.used) << item.bytes.toHex().toStdString();
        EXPECT_EQ(ip, QString::fromLatin1(item.ip));
        EXPECT_EQ(port, QString::fromLatin1(item.port));
    }
}

TEST(SocksClient, UdpRelayRoundTrip)
{
    UdpPeer echo(QStringLiteral("127.0.0.23"));
    echo.StartEcho();
    ProxyPeer proxy;
    TUDPBlockSocket socket;
    socket.SetSocksIP(Loopback);
    socket.SetSocksPort(Port(proxy.Port()));
    socket.Connect(echo.IP(), Port(echo.Port()));
    ASSERT_EQ(socket.LastError(), 0);
    socket.SendString("ping");
    ASSERT_EQ(socket.LastError(), 0) << socket.LastErrorDesc().toStdString();
    EXPECT_TRUE(socket.UsingSocks());
    // The relay wraps replies in a header as well; the caller gets the bare "ping", and the remote
    // address names the echo peer, not the relay.
    EXPECT_EQ(socket.RecvPacket(2000), QByteArray("ping"));
    EXPECT_EQ(socket.GetRemoteSinIP(), echo.IP());
    EXPECT_EQ(socket.GetRemoteSinPort(), echo.Port());
    // The relay saw the header with the real target.
    const QByteArray header = QByteArray("\x00\x00\x00\x01\x7F\x00\x00\x17", 8) + PortBytes(echo.Port()) + "ping";
    EXPECT_TRUE(WaitForRecorded(proxy, 1).size() > 0);
    // The test does not assume under which index the proxy files the relayed datagram, so it
    // searches each recording for the header.
    bool seen = false;
    for (int i = 0; i < proxy.ConnectionCount(); ++i)
        seen = seen || proxy.Received(i).contains(header);
    EXPECT_TRUE(seen);
}

TEST(SocksClient, UdpRelaySetUpFails)
{
    UdpPeer echo(QStringLiteral("127.0.0.23"));
    TUDPBlockSocket socket;
    socket.SetSocksIP(Loopback);
    socket.SetSocksPort(Port(FreePort()));
    socket.Connect(echo.IP(), Port(echo.Port()));
    EXPECT_EQ(socket.SendBuffer("x", 1), 0);
    // The relay could not be set up, and that is reported as 11003, not as the 10061 of a plain
    // refused connect.
    EXPECT_EQ(socket.LastError(), 11003);
    // The datagram must not go straight to the target when the proxy fails. 50 ms without one is
    // taken as proof.
    EXPECT_FALSE(echo.Receive(50));
}

// --- HTTP tunnel ---

TEST(HttpTunnel, ConnectsWithBasicLogin)
{
    TcpPeer echo(TcpMode::Echo);
    ProxyPeer proxy;
    TTCPBlockSocket socket;
    socket.SetHTTPTunnelIP(Loopback);
    socket.SetHTTPTunnelPort(Port(proxy.Port()));
    socket.SetHTTPTunnelUser(QStringLiteral("u"));
    socket.SetHTTPTunnelPass(QStringLiteral("p"));
    socket.Connect(Loopback, Port(echo.Port()));
    ASSERT_EQ(socket.LastError(), 0) << socket.LastErrorDesc().toStdString();
    EXPECT_TRUE(socket.HTTPTunnel());
    EXPECT_EQ(socket.GetRemoteSinPort(), echo.Port());
    socket.SendString("tunnelled\n");
    EXPECT_EQ(socket.RecvTerminated(2000, "\n"), QByteArray("tunnelled"));
    // "dTpw" is the Base64 text of "u:p". The empty line ends the request, and whatever follows it
    // is tunnelled data.
    const QByteArray request = "CONNECT 127.0.0.1:" + QByteArray::number(echo.Port()) +
                               " HTTP/1.0\r\nProxy-Authorization: Basic dTpw\r\n\r\n";
    EXPECT_TRUE(WaitForRecorded(proxy, int(request.size())).startsWith(request));
}

TEST(HttpTunnel, RefusedByTheProxy)
{
    ProxyPeer proxy;
    proxy.SetHttpStatus("HTTP/1.0 407 Proxy Authentication Required");
    TTCPBlockSocket socket;
    socket.SetHTTPTunnelIP(Loopback);
    socket.SetHTTPTunnelPort(Port(proxy.Port()));
    socket.Connect(Loopback, QStringLiteral("9"));
    // The refusal by the proxy looks to the caller like a refused connection, 10061.
    EXPECT_EQ(socket.LastError(), 10061);
    // HTTPTunnel tells whether a tunnel is open, not whether one is configured: the proxy address
    // is still set here.
    EXPECT_FALSE(socket.HTTPTunnel());
}

}  // namespace
