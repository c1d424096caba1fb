// TUDPBlockSocket against socat as a UDP echo process, the way the UDP link talks to a board.
#include "link/blocksock.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString EchoIP = QStringLiteral("127.0.0.41");

// A UDP port that is free on EchoIP: bound once, then released.
int FreeUdpPort()
{
    const int handle = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(0x7F000029);  // 127.0.0.41
    ::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(handle);
    return ntohs(address.sin_port);
}

class SocatEcho : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeSockApi();
        InitializeBlockSock();
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
            GTEST_SKIP() << "socat is not installed";
        FPort = FreeUdpPort();
        FSocat.start(QStringLiteral("socat"),
                     {QStringLiteral("UDP4-RECVFROM:%1,bind=%2,fork").arg(FPort).arg(EchoIP), QStringLiteral("EXEC:cat")});
        ASSERT_TRUE(FSocat.waitForStarted(5000));
    }
    void TearDown() override
    {
        if (FSocat.state() != QProcess::NotRunning) {
            FSocat.terminate();
            FSocat.waitForFinished(5000);
        }
        FinalizeBlockSock();
        FinalizeSockApi();
    }

    QProcess FSocat;
    int FPort = 0;
};

TEST_F(SocatEcho, CallersPatternRoundTrip)
{
    TUDPBlockSocket socket;
    socket.CreateSocket();
    socket.Bind(QStringLiteral("0.0.0.0"), QStringLiteral("0"));
    socket.SetTimeout(20000);
    socket.SetMulticastTTL(64);
    socket.EnableBroadcast(true);
    socket.Connect(EchoIP, QString::number(FPort));
    ASSERT_EQ(socket.LastError(), 0);
    // socat needs a moment to bind: ask until the echo comes back (checked, not assumed).
    QByteArray reply;
    for (int attempt = 0; attempt < 50 && reply.isEmpty(); ++attempt) {
        socket.SendString("AT+SCAN\r");
        ASSERT_EQ(socket.LastError(), 0);
        reply = socket.RecvPacket(100);
    }
    EXPECT_EQ(reply, QByteArray("AT+SCAN\r"));
    EXPECT_EQ(socket.GetRemoteSinIP(), EchoIP);
    EXPECT_EQ(socket.GetRemoteSinPort(), FPort);
    // Under load an earlier attempt's echo may still be on its way: wait for a quiet spell.
    while (!socket.RecvPacket(500).isEmpty()) {
    }
    socket.Purge();
    socket.SendString("AT+VER\r");
    // "\r" alone ends no CR LF line; the wait is long enough for the echo to arrive under load.
    EXPECT_EQ(socket.RecvString(1500), QByteArray());
    EXPECT_EQ(socket.LastError(), 10060);
    EXPECT_EQ(socket.LineBuffer(), QByteArray("AT+VER\r"));
    socket.SetConvertLineEnd(true);
    EXPECT_EQ(socket.RecvString(2000), QByteArray("AT+VER"));
}

}  // namespace
