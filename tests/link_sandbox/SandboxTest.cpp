// Socket library cases that need their own network: name look-ups that fail (only
// /etc/hosts is consulted) and broadcasts to 255.255.255.255 over "lo". They run under
// run-in-sandbox, which makes the namespaces; outside it they skip.
#include "link/blocksock.h"
#include "support/SocketPeers.h"

#include <gtest/gtest.h>

#include <cstdlib>

using sockpeer::UdpPeer;

namespace {

const QByteArray UnknownName = "no-such-host.wirelook.invalid";

class Sandbox : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("WIRELOOK_SANDBOX") != QLatin1String("1"))
            GTEST_SKIP() << "runs only inside run-in-sandbox";
        InitializeSockApi();
        InitializeBlockSock();
    }
    void TearDown() override
    {
        if (qEnvironmentVariable("WIRELOOK_SANDBOX") == QLatin1String("1")) {
            FinalizeBlockSock();
            FinalizeSockApi();
        }
    }
    static void SetBroadcastRoute(bool present)
    {
        const char* command = present ? "ip route replace 255.255.255.255/32 dev lo src 127.0.0.1"
                                      : "ip route del 255.255.255.255/32 dev lo 2>/dev/null";
        const int status = std::system(command);
        if (present) {
            ASSERT_EQ(status, 0);
        }
    }
};

TEST_F(Sandbox, UnknownNameIsHostNotFound)
{
    // A DNS query would have to come here: the only network is "lo".
    UdpPeer dns(QStringLiteral("0.0.0.0"), 53);
    TVarSin sin;
    EXPECT_EQ(ResolveSocketAddress(sin, UnknownName, "0", 0, IPPROTO_UDP, SOCK_DGRAM, true), 11001);
    EXPECT_EQ(ResolveSocketAddress(sin, UnknownName, "0", 0, IPPROTO_UDP, SOCK_DGRAM, false), 11001);
    EXPECT_EQ(sin.AddressFamily(), 0);

    TUDPBlockSocket socket;
    socket.Bind(QString::fromLatin1(UnknownName), QStringLiteral("0"));
    EXPECT_EQ(socket.LastError(), 11001);
    EXPECT_EQ(socket.LastErrorDesc(), QStringLiteral("Host not found"));
    if (dns.IsOpen()) {
        EXPECT_FALSE(dns.Receive(100));
    }
}

TEST_F(Sandbox, ConnectToAnUnknownName)
{
    UdpPeer peer(QStringLiteral("127.0.0.31"));
    // With a handle: Connect leaves no error; the send to the empty address fails.
    TUDPBlockSocket withHandle;
    withHandle.Connect(peer.IP(), QString::number(peer.Port()));
    ASSERT_EQ(withHandle.LastError(), 0);
    withHandle.Connect(QString::fromLatin1(UnknownName), QStringLiteral("7"));
    EXPECT_EQ(withHandle.LastError(), 0);
    withHandle.SendString("x");
    EXPECT_EQ(withHandle.LastError(), 10022);

    // Without one: making a socket for the empty address family fails.
    TUDPBlockSocket withoutHandle;
    withoutHandle.Connect(QString::fromLatin1(UnknownName), QStringLiteral("7"));
    EXPECT_EQ(withoutHandle.LastError(), 10047);
    EXPECT_EQ(withoutHandle.Socket(), INVALID_SOCKET);
}

TEST_F(Sandbox, Broadcast)
{
    SetBroadcastRoute(true);
    UdpPeer listener(QStringLiteral("0.0.0.0"));
    ASSERT_TRUE(listener.IsOpen());
    const QString port = QString::number(listener.Port());

    TUDPBlockSocket socket;
    socket.EnableBroadcast(true);
    socket.Connect(QStringLiteral("255.255.255.255"), port);
    ASSERT_EQ(socket.LastError(), 0);
    socket.SendString("AT+SCAN\r");
    EXPECT_EQ(socket.LastError(), 0);
    const auto datagram = listener.Receive();
    ASSERT_TRUE(datagram);
    EXPECT_EQ(datagram->Data, QByteArray("AT+SCAN\r"));

    TUDPBlockSocket notAllowed;
    notAllowed.Connect(QStringLiteral("255.255.255.255"), port);
    notAllowed.SendString("x");
    EXPECT_EQ(notAllowed.LastError(), 10013);
    EXPECT_EQ(notAllowed.LastErrorDesc(), QStringLiteral("Permission denied"));

    SetBroadcastRoute(false);
    socket.SendString("y");
    EXPECT_EQ(socket.LastError(), 10051);
    EXPECT_EQ(socket.LastErrorDesc(), QStringLiteral("Network is unreachable"));
}

}  // namespace
