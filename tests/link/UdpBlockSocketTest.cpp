// TUDPBlockSocket as the program's callers use it, against plain-socket peers on loopback:
// the queued options, one datagram per send, the sender as the new peer, the line readers
// over datagrams, errors and multicast.
#include "link/SocketTestSupport.h"
#include "support/SocketPeers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using socktest::StatusLog;
using sockpeer::UdpPeer;
using R = THookSocketReason;

namespace {

const QString PeerIP = QStringLiteral("127.0.0.21");
const QString SecondPeerIP = QStringLiteral("127.0.0.22");

// The callers' set-up: queued options, then Connect to the peer.
void SetUpLikeTheCallers(TUDPBlockSocket& socket, const UdpPeer& peer)
{
    socket.CreateSocket();
    // Port 0 lets the system choose, so tests can't collide over a port. The peers learn the
    // number from the first datagram they receive.
    socket.Bind(QStringLiteral("0.0.0.0"), QStringLiteral("0"));
    socket.SetTimeout(20000);
    socket.SetMulticastTTL(64);
    socket.EnableBroadcast(true);
    socket.Connect(peer.IP(), QString::number(peer.Port()));
}

// One socket goes through its whole life here, and the stages depend on each other: the first
// datagram sent tells the test which address and port all later replies must use.
TEST(UdpBlockSocket, CallersPattern)
{
    UdpPeer peer(PeerIP);
    ASSERT_TRUE(peer.IsOpen());
    StatusLog log;  // outlives the socket, whose close reports to it
    TUDPBlockSocket socket;
    log.Attach(socket);

    socket.CreateSocket();
    socket.Bind(QStringLiteral("0.0.0.0"), QStringLiteral("0"));
    EXPECT_EQ(socket.Socket(), INVALID_SOCKET);
    EXPECT_EQ(socket.LastError(), 0);
    EXPECT_TRUE(log.Entries.isEmpty());

    socket.SetTimeout(20000);
    socket.SetMulticastTTL(64);
    socket.EnableBroadcast(true);
    const QString target = PeerIP + QLatin1Char(':') + QString::number(peer.Port());
    socket.Connect(PeerIP, QString::number(peer.Port()));
    EXPECT_EQ(socket.LastError(), 0);
    ASSERT_NE(socket.Socket(), INVALID_SOCKET);
    // The list is exact, order included. The name is resolved before the socket is made, because
    // the resolved address decides between IPv4 and IPv6. No HR_Bind appears for the earlier Bind.
    const QList<R> expected = {R::HR_ResolvingBegin, R::HR_ResolvingEnd, R::HR_SocketCreate, R::HR_Connect};
    EXPECT_EQ(log.Reasons(), expected);
    EXPECT_EQ(log.Values(R::HR_ResolvingBegin), QStringList{target});
    EXPECT_EQ(log.Values(R::HR_ResolvingEnd), QStringList{target});
    EXPECT_EQ(log.Values(R::HR_SocketCreate), QStringList{QStringLiteral("IPv4")});
    EXPECT_EQ(log.Values(R::HR_Connect), QStringList{target});

    // The values are read back from the handle itself, which proves that options set while there
    // was no handle were kept and applied once there was one. The one SetTimeout covers both
    // receiving and sending.
    EXPECT_EQ(sockpeer::ReadTimeOptionMs(socket.Socket(), SO_RCVTIMEO), 20000);
    EXPECT_EQ(sockpeer::ReadTimeOptionMs(socket.Socket(), SO_SNDTIMEO), 20000);
    EXPECT_EQ(sockpeer::ReadIntOption(socket.Socket(), IPPROTO_IP, IP_MULTICAST_TTL), 64);
    EXPECT_EQ(socket.MulticastTTL(), 64);
    EXPECT_EQ(sockpeer::ReadIntOption(socket.Socket(), SOL_SOCKET, SO_BROADCAST), 1);

    socket.SendString("AT+SCAN\r");
    EXPECT_EQ(socket.LastError(), 0);
    const auto request = peer.Receive();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Data, QByteArray("AT+SCAN\r"));
    EXPECT_FALSE(peer.Receive(50));  // exactly one datagram

    // The reply goes to the address the request came from, since the socket's own port was chosen
    // by the system and is not known beforehand.
    ASSERT_TRUE(peer.SendTo(request->SenderIP, request->SenderPort, "OK\r\n"));
    EXPECT_EQ(socket.RecvPacket(1000), QByteArray("OK\r\n"));
    EXPECT_EQ(socket.LastError(), 0);
    EXPECT_EQ(socket.GetRemoteSinIP(), PeerIP);
    EXPECT_EQ(socket.GetRemoteSinPort(), peer.Port());

    // A datagram from another peer makes it the peer; the next send goes there.
    UdpPeer second(SecondPeerIP);
    // A UDP handle connected in the system would drop datagrams from any address but its peer's.
    // This one arrives, so the peer must stay an address kept by the socket object, not a
    // connection of the handle.
    ASSERT_TRUE(second.SendTo(request->SenderIP, request->SenderPort, "HELLO"));
    EXPECT_EQ(socket.RecvPacket(1000), QByteArray("HELLO"));
    EXPECT_EQ(socket.GetRemoteSinIP(), SecondPeerIP);
    EXPECT_EQ(socket.GetRemoteSinPort(), second.Port());
    socket.SendString("AT\r");
    const auto forwarded = second.Receive();
    ASSERT_TRUE(forwarded);
    EXPECT_EQ(forwarded->Data, QByteArray("AT\r"));
    // The peer named in Connect must get nothing once another sender has taken its place.
    EXPECT_FALSE(peer.Receive(50));

    // Two queued datagrams come back as two results.
    ASSERT_TRUE(peer.SendTo(request->SenderIP, request->SenderPort, "first"));
    ASSERT_TRUE(peer.SendTo(request->SenderIP, request->SenderPort, "second"));
    // The pause lets both datagrams queue up before the first read. A reader that ran them
    // together would then return "firstsecond" and fail the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(socket.RecvPacket(1000), QByteArray("first"));
    EXPECT_EQ(socket.RecvPacket(1000), QByteArray("second"));

    socket.CloseSocket();
    EXPECT_EQ(socket.Socket(), INVALID_SOCKET);
    EXPECT_EQ(log.Reasons().last(), R::HR_SocketClose);
}

TEST(UdpBlockSocket, IPv6Loopback)
{
    UdpPeer peer(QStringLiteral("::1"), 0, true);
    if (!peer.IsOpen())
        GTEST_SKIP() << "no IPv6 loopback here";
    StatusLog log;  // outlives the socket, whose close reports to it
    TUDPBlockSocket socket;
    log.Attach(socket);
    // With no CreateSocket, Bind or options before it, Connect alone makes the handle, and takes
    // the family from the address "::1".
    socket.Connect(QStringLiteral("::1"), QString::number(peer.Port()));
    ASSERT_EQ(socket.LastError(), 0);
    EXPECT_TRUE(socket.IP6used());
    EXPECT_EQ(log.Values(R::HR_SocketCreate), QStringList{QStringLiteral("IPv6")});
    socket.SendString("v6");
    const auto request = peer.Receive();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Data, QByteArray("v6"));
    ASSERT_TRUE(peer.SendTo(request->SenderIP, request->SenderPort, "back"));
    EXPECT_EQ(socket.RecvPacket(1000), QByteArray("back"));
    EXPECT_EQ(socket.GetRemoteSinIP(), QStringLiteral("::1"));
}

TEST(UdpBlockSocket, TimeOutsAndUnknownErrors)
{
    UdpPeer peer(PeerIP);
    StatusLog log;  // outlives the socket, whose close reports to it
    TUDPBlockSocket socket;
    log.Attach(socket);
    SetUpLikeTheCallers(socket, peer);
    EXPECT_TRUE(socket.RecvPacket(50).isEmpty());
    // An empty result alone doesn't tell a time-out from other failures, so callers have to look
    // at LastError. The codes are Winsock's numbers, 10060 being WSAETIMEDOUT.
    EXPECT_EQ(socket.LastError(), 10060);
    EXPECT_EQ(socket.LastErrorDesc(), QStringLiteral("Connection timed out"));
    EXPECT_EQ(log.Values(R::HR_Error).last(), QStringLiteral("10060,Connection timed out"));
    // On a time-out RecvByte returns 0, which a received zero byte would also give; only LastError
    // tells the two apart.
    EXPECT_EQ(socket.RecvByte(50), 0);
    EXPECT_EQ(socket.LastError(), 10060);
    EXPECT_TRUE(socket.RecvString(50).isEmpty());
    EXPECT_EQ(socket.LastError(), 10060);
    EXPECT_FALSE(socket.CanRead(20));
}

TEST(UdpBlockSocket, WaitBeforeTheFirstConnect)
{
    TUDPBlockSocket socket;
    // Waiting without a handle answers false and does not create one as a side effect.
    EXPECT_FALSE(socket.CanRead(30));
    EXPECT_FALSE(socket.CanReadEx(30));
    EXPECT_EQ(socket.Socket(), INVALID_SOCKET);
}

TEST(UdpBlockSocket, BindToATakenPort)
{
    UdpPeer peer(PeerIP);
    StatusLog log;  // outlives the socket, whose close reports to it
    TUDPBlockSocket socket;
    log.Attach(socket);
    // The peer holds this port, so the system refuses the bind, and the error is there as soon as
    // Bind returns, with no Connect needed.
    socket.Bind(PeerIP, QString::number(peer.Port()));
    EXPECT_EQ(socket.LastError(), 10048);
    EXPECT_EQ(socket.LastErrorDesc(), QStringLiteral("Address already in use"));
    EXPECT_EQ(log.Values(R::HR_Error), QStringList{QStringLiteral("10048,Address already in use")});
    // HR_Bind is reported even when the bind fails, and after HR_Error, so a status handler must
    // not take it as a sign of success.
    EXPECT_EQ(log.Reasons().last(), R::HR_Bind);

    TUDPBlockSocket raising;
    // The same failure now arrives as an exception. FAIL is reached only if Bind returns normally,
    // and the message is built from the code and text that the first socket gave through LastError
    // and LastErrorDesc.
    raising.SetRaiseExcept(true);
    try {
        raising.Bind(PeerIP, QString::number(peer.Port()));
        FAIL() << "no exception";
    } catch (const EBlockSockError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Blocksock TCP/IP Socket error 10048: Address already in use"));
        EXPECT_EQ(error.ErrorCode(), 10048);
        EXPECT_EQ(error.ErrorMessage(), QStringLiteral("Address already in use"));
    }
}

// An empty datagram shows the socket readable with nothing waiting: reported once as
// 10054, then the datagrams behind it come through.
TEST(UdpBlockSocket, EmptyDatagramIsReportedOnce)
{
    UdpPeer peer(PeerIP);
    TUDPBlockSocket socket;
    SetUpLikeTheCallers(socket, peer);
    socket.SendString("hi");
    const auto request = peer.Receive();
    ASSERT_TRUE(request);
    ASSERT_TRUE(peer.SendTo(request->SenderIP, request->SenderPort, QByteArray()));
    ASSERT_TRUE(peer.SendTo(request->SenderIP, request->SenderPort, "after"));
    // Both datagrams should be waiting before the first read, so that the empty one is at the head
    // of the queue with another behind it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(socket.RecvPacket(1000).isEmpty());
    EXPECT_EQ(socket.LastError(), 10054);
    // The failed read has to take the empty datagram off the queue; if it stayed there, this call
    // would report 10054 again and never reach "after". LastError also goes back to 0 with the
    // successful read.
    EXPECT_EQ(socket.RecvPacket(1000), QByteArray("after"));
    EXPECT_EQ(socket.LastError(), 0);
}

TEST(UdpBlockSocket, OneDatagramWhateverTheChunkSize)
{
    UdpPeer peer(PeerIP);
    StatusLog log;  // outlives the socket, whose close reports to it
    TUDPBlockSocket socket;
    log.Attach(socket);
    SetUpLikeTheCallers(socket, peer);
    // Cut by the chunk size, 2500 bytes would leave as 1000, 1000 and 500, and the receiver would
    // see three messages. For UDP the limit must not split the data, so one write of 2500 is
    // reported and one datagram arrives.
    socket.SetSendMaxChunk(1000);
    socket.SendString(QByteArray(2500, 'x'));
    EXPECT_EQ(log.Values(R::HR_WriteCount), QStringList{QStringLiteral("2500")});
    const auto datagram = peer.Receive();
    ASSERT_TRUE(datagram);
    EXPECT_EQ(datagram->Data.size(), 2500);
    EXPECT_EQ(socket.SendCounter(), 2500);
}

// Datagrams keep packet boundaries, so the line buffer's cases are exact here.
class UdpLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FPeer.IsOpen());
        SetUpLikeTheCallers(FSocket, FPeer);
        // The peer can only answer once it knows the socket's port, so the fixture sends a first
        // datagram and keeps the sender's port from it.
        FSocket.SendString("hello");
        const auto request = FPeer.Receive();
        ASSERT_TRUE(request);
        FPort = request->SenderPort;
    }
    // ASSERT_TRUE returns only from this helper. After a failed send the test is marked as failed
    // but its body runs on.
    void Send(const QByteArray& bytes) { ASSERT_TRUE(FPeer.SendTo(QStringLiteral("127.0.0.1"), FPort, bytes)); }

    UdpPeer FPeer{PeerIP};
    TUDPBlockSocket FSocket;
    int FPort = 0;
};

TEST_F(UdpLines, TwoLinesInOnePacket)
{
    Send("one\r\ntwo\r\n");
    // The reader takes in the whole packet, returns "one" without its CR LF and keeps the other
    // five bytes in the line buffer.
    EXPECT_EQ(FSocket.RecvString(1000), QByteArray("one"));
    EXPECT_EQ(FSocket.LineBuffer(), QByteArray("two\r\n"));
    // Nothing is left in the handle's queue at this point; CanReadEx answers true because of the
    // line buffer, and the next line is read with no waiting time at all.
    EXPECT_TRUE(FSocket.CanReadEx(0));
    EXPECT_EQ(FSocket.RecvString(0), QByteArray("two"));
    EXPECT_EQ(FSocket.LastError(), 0);
}

TEST_F(UdpLines, LineEndsConvertedAcrossPackets)
{
    FSocket.SetConvertLineEnd(true);
    Send(QByteArray("A\r"));
    Send(QByteArray("\nB\r"));
    EXPECT_EQ(FSocket.RecvString(1000), QByteArray("A"));
    // The "\n" that opens the second packet belongs to the "\r" that ended the first. If it
    // counted as a line end of its own, this call would return an empty line instead of "B".
    EXPECT_EQ(FSocket.RecvString(1000), QByteArray("B"));
    // Here a lone LF ends "C" and a CR LF pair ends "D", each giving exactly one line.
    Send(QByteArray("C\nD\r\n"));
    EXPECT_EQ(FSocket.RecvString(1000), QByteArray("C"));
    EXPECT_EQ(FSocket.RecvString(1000), QByteArray("D"));
    EXPECT_EQ(FSocket.LastError(), 0);
}

TEST_F(UdpLines, TerminatorSplitAcrossPackets)
{
    // The text before the terminator is what spans the packets: "par" holds no ";", so it is kept
    // and joined with "tial". The terminator is dropped and "rest" stays for the next read.
    Send("par");
    Send("tial;rest");
    EXPECT_EQ(FSocket.RecvTerminated(1000, ";"), QByteArray("partial"));
    EXPECT_EQ(FSocket.LineBuffer(), QByteArray("rest"));
}

TEST_F(UdpLines, MaxLineLength)
{
    FSocket.SetMaxLineLength(10);
    // These 11 bytes hold no line end and exceed the bound of 10. The read fails, yet all 11 stay
    // in the line buffer, so the data is not lost with the error.
    Send("0123456789A");
    EXPECT_TRUE(FSocket.RecvString(1000).isEmpty());
    EXPECT_EQ(FSocket.LastError(), 10055);
    EXPECT_EQ(FSocket.LastErrorDesc(), QStringLiteral("No Buffer space available"));
    EXPECT_EQ(FSocket.LineBuffer(), QByteArray("0123456789A"));
}

// The bound is on each line, not on what arrived: short lines in a packet longer than the
// bound are read one by one.
TEST_F(UdpLines, ShortLinesInAPacketLongerThanTheBound)
{
    FSocket.SetMaxLineLength(10);
    // The packet is 17 bytes long, but its lines have 3, 3 and 5 characters. Comparing the bound
    // of 10 with the whole buffer would fail the first read.
    Send("one\r\ntwo\r\nthree\r\n");
    for (const char* line : {"one", "two", "three"}) {
        EXPECT_EQ(FSocket.RecvString(1000), QByteArray(line));
        EXPECT_EQ(FSocket.LastError(), 0);
    }
}

TEST_F(UdpLines, PartialLineKeptAfterTheTimeOut)
{
    FSocket.SetInterPacketTimeout(false);
    Send("no end yet");
    EXPECT_TRUE(FSocket.RecvString(100).isEmpty());
    EXPECT_EQ(FSocket.LastError(), 10060);
    EXPECT_EQ(FSocket.LineBuffer(), QByteArray("no end yet"));
    // The ten characters kept after the time-out become the start of the line, so a caller may
    // simply read again.
    Send(" - now\r\n");
    EXPECT_EQ(FSocket.RecvString(1000), QByteArray("no end yet - now"));
}

TEST_F(UdpLines, BytesFromTheLineBufferFirst)
{
    Send("xyz");
    // A datagram has to be taken whole, as the system discards what a short read leaves. RecvByte
    // therefore moves "xyz" into the line buffer, returns 'x' and leaves two bytes for the calls
    // below.
    EXPECT_EQ(FSocket.RecvByte(1000), 'x');
    EXPECT_EQ(FSocket.WaitingDataEx(), 2);
    EXPECT_EQ(FSocket.RecvByte(0), 'y');
    EXPECT_EQ(FSocket.RecvPacket(0), QByteArray("z"));
    // The literal is split before "abcde" because those letters are hex digits and would be read
    // into the \x00 escape. The length is given since the zero bytes would otherwise end the
    // string: 4 + 4 + 5 = 13.
    Send(QByteArray("\x10\x20\x30\x40\x05\x00\x00\x00""abcde", 13));
    // The integer is little-endian: 10 20 30 40 becomes 0x40302010. RecvBlock then reads 05 00 00
    // 00 as the length 5 and returns that many bytes.
    EXPECT_EQ(FSocket.RecvInteger(1000), 0x40302010);
    EXPECT_EQ(FSocket.RecvBlock(1000), QByteArray("abcde"));
}

TEST(UdpBlockSocket, Multicast)
{
    TUDPBlockSocket socket;
    socket.Bind(QStringLiteral("127.0.0.1"), QStringLiteral("0"));
    ASSERT_EQ(socket.LastError(), 0);
    socket.AddMulticast(QStringLiteral("239.1.2.3"));
    EXPECT_EQ(socket.LastError(), 0) << socket.LastErrorDesc().toStdString();
    socket.DropMulticast(QStringLiteral("239.1.2.3"));
    EXPECT_EQ(socket.LastError(), 0);
    // The second drop must fail, which proves that the first one really left the group.
    socket.DropMulticast(QStringLiteral("239.1.2.3"));
    EXPECT_EQ(socket.LastError(), 10049);
    EXPECT_EQ(socket.LastErrorDesc(), QStringLiteral("Can't assign requested address"));
}

TEST(UdpBlockSocket, StopFlagEndsAWait)
{
    UdpPeer peer(PeerIP);
    TUDPBlockSocket socket;
    SetUpLikeTheCallers(socket, peer);
    // The wait could last 5000 ms, while the flag is set after about 20 ms from another thread.
    // Heartbeats run during the wait, and it must end early, well before the full time.
    socket.SetHeartbeatRate(50);
    int heartbeats = 0;
    socket.OnHeartbeat = [&heartbeats](TObject*) { ++heartbeats; };
    std::thread stopper([&socket] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        socket.SetStopFlag(true);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(socket.CanRead(5000));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The thread must be joined before the test returns: destroying a std::thread that is still
    // joinable ends the program. The checks above it are EXPECTs, which don't return early.
    stopper.join();
    EXPECT_LT(elapsed, std::chrono::milliseconds(2500));
    EXPECT_GE(heartbeats, 1);
    // The aborted wait uses the flag up, so it has to be set again for the send below.
    EXPECT_FALSE(socket.StopFlag());

    // A stop flag set before a send aborts it with 10053.
    socket.SetStopFlag(true);
    EXPECT_EQ(socket.SendBuffer("x", 1), 0);
    EXPECT_EQ(socket.LastError(), 10053);
    EXPECT_FALSE(peer.Receive(50));
}

TEST(UdpBlockSocket, GroupCanReadNamesTheReadableOnes)
{
    TUDPBlockSocket first;
    TUDPBlockSocket second;
    first.Bind(QStringLiteral("127.0.0.1"), QStringLiteral("0"));
    second.Bind(QStringLiteral("127.0.0.1"), QStringLiteral("0"));
    ASSERT_EQ(first.LastError(), 0);
    ASSERT_EQ(second.LastError(), 0);
    UdpPeer peer(PeerIP);
    // Only the second socket gets a datagram, at the port the system gave it. The result must then
    // hold that one pointer, not both sockets that were passed in.
    ASSERT_TRUE(peer.SendTo(QStringLiteral("127.0.0.1"), second.GetLocalSinPort(), "x"));
    std::vector<TBlockSocket*> readable;
    EXPECT_TRUE(TBlockSocket::GroupCanRead({&first, &second}, 1000, readable));
    ASSERT_EQ(readable.size(), 1u);
    EXPECT_EQ(readable.front(), &second);
    // Peeking leaves the byte in place, so RecvPacket still returns it.
    EXPECT_EQ(second.PeekByte(0), 'x');
    EXPECT_EQ(second.RecvPacket(0), QByteArray("x"));
}

TEST(UdpBlockSocket, LocalName)
{
    TUDPBlockSocket socket;
    EXPECT_FALSE(socket.LocalName().isEmpty());
}

}  // namespace
