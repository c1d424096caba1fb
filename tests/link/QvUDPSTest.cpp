// The UDP link component against plain-socket peers on the test's own loopback address:
// start and stop, send framing, receive framing (joined lines, partial lines, bursts, empty
// datagrams), replies, a taken port, the UTF-8 wire mode and the one-shot client.
#include "link/QvUDPS.h"

#include "platform/core/Application.h"
#include "platform/os/NetworkIdentity.h"
#include "platform/rtl/Classes.h"
#include "support/PumpUntil.h"
#include "support/SocketPeers.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using sockpeer::UdpPeer;

namespace {

struct Packet {
    QString Text;
    QString Hex;
    QString PeerIP;
    QString PeerPort;
};

struct Status {
    bool Active = false;
    int Error = 0;
    QString Description;
};

// A port that is free on ip right now.
int FreePort(const QString& ip)
{
    UdpPeer probe(ip);
    return probe.Port();
}

class QvUDPSTest : public ::testing::Test {
protected:
    // Each test its own loopback address.
    explicit QvUDPSTest(int n = 0) : Address(QStringLiteral("127.0.0.%1").arg(NextAddress++)) { (void)n; }

    void SetUp() override
    {
        boxes = std::make_shared<ScriptedMessageBoxService>();
        previousBoxes = SetMessageBoxService(boxes);
        udps = std::make_unique<TQvUDPS>(nullptr);
        udps->OnGetPacketUDP = [this](TObject*, const QString& text, const QString& hex, const QString& ip,
                                      const QString& port, QString& response) {
            packets.push_back({text, hex, ip, port});
            response = reply;
        };
        udps->OnUDPStatus = [this](TObject*, bool active, int error, const QString& description) {
            statuses.push_back({active, error, description});
        };
    }

    void TearDown() override
    {
        udps.reset();
        SetMessageBoxService(previousBoxes);
    }

    // Starts the server thread on Address:port with both line ends "CR".
    void Start(int port, const QString& lineEnd = QStringLiteral("CR"))
    {
        udps->SetUDPLocalIP(Address);
        udps->SetUDPRxPort(QString::number(port));
        udps->SetUDPLineEndRx(lineEnd);
        udps->SetUDPLineEndTx(QStringLiteral("CR"));
        udps->SetUDPActive(true);
        ASSERT_TRUE(PumpUntil([&] { return !statuses.empty(); }, 3000));
        ASSERT_TRUE(statuses.back().Active) << statuses.back().Description.toStdString();
        serverPort = port;
    }

    bool WaitForPackets(size_t count, int timeoutMs = 3000)
    {
        return PumpUntil([&] { return packets.size() >= count; }, timeoutMs);
    }

    void SendToServer(UdpPeer& peer, const QByteArray& bytes) { peer.SendTo(Address, serverPort, bytes); }

    static inline int NextAddress = 40;
    const QString Address;
    int serverPort = 0;
    std::shared_ptr<ScriptedMessageBoxService> boxes;
    std::shared_ptr<MessageBoxService> previousBoxes;
    std::unique_ptr<TQvUDPS> udps;
    std::vector<Packet> packets;
    std::vector<Status> statuses;
    QString reply;
};

TEST_F(QvUDPSTest, OneThreadAndSendsOnlyWhileActive)
{
    UdpPeer peer(Address);
    udps->SetUDPLineEndTx(QStringLiteral("CR"));
    udps->UDPServerSendTo(Address, QString::number(peer.Port()), "AT+SCAN");
    EXPECT_FALSE(peer.Receive(200)) << "nothing is queued before the thread runs";

    Start(FreePort(Address));
    udps->SetUDPActive(true);
    WaitPumpingMessages(100);
    EXPECT_EQ(statuses.size(), 1u) << "a second True starts no second thread";

    const struct {
        const char* lineEnd;
        QByteArray datagram;
    } cases[] = {
        {"CR", "AT+SCAN\r"},
        {"crlf", "AT+SCAN\r\n"},
        {"LF", "AT+SCANLF"},
        {"", "AT+SCAN"},
    };
    for (const auto& c : cases) {
        udps->SetUDPLineEndTx(QString::fromLatin1(c.lineEnd));
        udps->UDPServerSendTo(Address, QString::number(peer.Port()), "AT+SCAN");
        const auto datagram = peer.Receive(2000);
        ASSERT_TRUE(datagram) << c.lineEnd;
        EXPECT_EQ(datagram->Data, c.datagram) << c.lineEnd;
    }
    EXPECT_FALSE(peer.Receive(100)) << "one datagram per request";

    udps->SetUDPActive(false);
    EXPECT_FALSE(udps->UDPActive());
    EXPECT_FALSE(udps->ThreadRunning());
    udps->UDPServerSendTo(Address, QString::number(peer.Port()), "AT+SCAN");
    EXPECT_FALSE(peer.Receive(200));
}

TEST_F(QvUDPSTest, LinesOfOneDatagramAreOneTextAndTheReplyGoesToTheSender)
{
    Start(FreePort(Address));
    UdpPeer board(Address);
    reply = QStringLiteral("OK");
    SendToServer(board, "+START:\r+PROGRESS:0\r");
    ASSERT_TRUE(WaitForPackets(1));
    EXPECT_EQ(packets[0].Text, QStringLiteral("+START:\r+PROGRESS:0"));
    EXPECT_EQ(packets[0].PeerIP, Address);
    EXPECT_EQ(packets[0].PeerPort, QString::number(board.Port()));
    const auto answer = board.Receive(2000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Data, QByteArray("OK\r")) << "Response with the receive line end";

    reply.clear();
    SendToServer(board, "AB\r");
    ASSERT_TRUE(WaitForPackets(2));
    EXPECT_EQ(packets[1].Text, QStringLiteral("AB"));
    EXPECT_EQ(packets[1].Hex, QStringLiteral("HEX(2) 4142"));
    EXPECT_FALSE(board.Receive(100)) << "no reply without a Response";
}

// Empty lines are lines too: they stay in the joined text and count in its hex form.
TEST_F(QvUDPSTest, EmptyLinesStayInTheJoinedText)
{
    const struct {
        const char* LineEnd;
        QByteArray Datagram;
        QString Text;
        QString Hex;
    } cases[] = {
        {"CR", "A\r\rB\r", QStringLiteral("A\r\rB"), QStringLiteral("HEX(4) 410D0D42")},
        {"CR", "\rA\r", QStringLiteral("\rA"), QStringLiteral("HEX(2) 0D41")},
        {"CRLF", "A\r\n\r\nB\r\n", QStringLiteral("A\r\n\r\nB"), QStringLiteral("HEX(6) 410D0A0D0A42")},
    };
    for (const auto& c : cases) {
        packets.clear();
        statuses.clear();
        Start(FreePort(Address), QString::fromLatin1(c.LineEnd));
        UdpPeer board(Address);
        SendToServer(board, c.Datagram);
        ASSERT_TRUE(WaitForPackets(1)) << c.LineEnd;
        EXPECT_EQ(packets[0].Text, c.Text) << c.LineEnd;
        EXPECT_EQ(packets[0].Hex, c.Hex) << c.LineEnd;
        udps->SetUDPActive(false);
    }
}

TEST_F(QvUDPSTest, PartialLinesWaitForTheirRestAndEmptyDatagramsHoldNothingBack)
{
    Start(FreePort(Address));
    UdpPeer board(Address);
    SendToServer(board, "+PROG");
    WaitPumpingMessages(100);
    EXPECT_TRUE(packets.empty()) << "a line without an end waits";
    SendToServer(board, "RESS:2\r");
    ASSERT_TRUE(WaitForPackets(1));
    EXPECT_EQ(packets[0].Text, QStringLiteral("+PROGRESS:2"));

    SendToServer(board, "");
    SendToServer(board, "+STOP:\r");
    ASSERT_TRUE(WaitForPackets(2, 1500));
    EXPECT_EQ(packets[1].Text, QStringLiteral("+STOP:"));
}

// Mended: when the joins ended on a partial line, the complete lines already cut are handed
// over, and the partial line completes with the next datagram.
TEST_F(QvUDPSTest, CompleteLinesBeforeAPartialOneAreNotDropped)
{
    Start(FreePort(Address));
    UdpPeer board(Address);
    SendToServer(board, "L1\rL2\rPAR");
    ASSERT_TRUE(WaitForPackets(1));
    EXPECT_EQ(packets[0].Text, QStringLiteral("L1\rL2"));
    SendToServer(board, "T\r");
    ASSERT_TRUE(WaitForPackets(2));
    EXPECT_EQ(packets[1].Text, QStringLiteral("PART"));
}

// Mended: a send between the halves of a line does not lose the first half.
TEST_F(QvUDPSTest, APartialLineSurvivesASendInBetween)
{
    Start(FreePort(Address));
    UdpPeer board(Address);
    SendToServer(board, "+READ_");
    // The first read gives up on the partial line after 500 ms; then the request leaves.
    WaitPumpingMessages(700);
    udps->UDPServerSendTo(Address, QString::number(board.Port()), "AT+READ=64,0,1");
    const auto request = board.Receive(2000);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Data, QByteArray("AT+READ=64,0,1\r"));
    SendToServer(board, "VAL:0\r");
    ASSERT_TRUE(WaitForPackets(1));
    EXPECT_EQ(packets[0].Text, QStringLiteral("+READ_VAL:0"));
}

// Lines 102 to 150 of one datagram come from the line buffer after the first text's handler
// queued a send elsewhere, and a datagram of another peer arrives meanwhile: every text carries
// the sender its lines came from, is one sender's alone, and its reply goes to that sender.
TEST_F(QvUDPSTest, EveryTextKeepsItsSenderAndItsReplyGoesThere)
{
    Start(FreePort(Address));
    UdpPeer board(Address);
    UdpPeer other(Address);
    UdpPeer listener(Address);
    QByteArray datagram;
    for (int n = 0; n < 150; ++n)
        datagram += "L" + QByteArray::number(n) + "\r";
    reply = QStringLiteral("ACK");
    udps->OnGetPacketUDP = [&](TObject*, const QString& text, const QString& hex, const QString& ip,
                               const QString& port, QString& response) {
        packets.push_back({text, hex, ip, port});
        response = reply;
        if (packets.size() == 1) {
            udps->UDPServerSendTo(Address, QString::number(listener.Port()), "AT+SCAN");
            other.SendTo(Address, serverPort, "C1\r");
        }
    };
    SendToServer(board, datagram);
    ASSERT_TRUE(WaitForPackets(3));
    WaitPumpingMessages(100);
    ASSERT_EQ(packets.size(), 3u);
    const QString boardPort = QString::number(board.Port());
    EXPECT_EQ(packets[0].Text.split(QLatin1Char('\r')).size(), 101);
    EXPECT_EQ(packets[0].PeerPort, boardPort);
    EXPECT_EQ(packets[1].Text.split(QLatin1Char('\r')).size(), 49);
    EXPECT_TRUE(packets[1].Text.startsWith(QLatin1String("L101\r")) && packets[1].Text.endsWith(QLatin1String("\rL149")));
    EXPECT_EQ(packets[1].PeerPort, boardPort) << "the rest of the board's datagram is the board's";
    EXPECT_EQ(packets[2].Text, QStringLiteral("C1"));
    EXPECT_EQ(packets[2].PeerPort, QString::number(other.Port()));
    for (const Packet& packet : packets)
        EXPECT_EQ(packet.PeerIP, Address);

    for (int n = 0; n < 2; ++n) {
        const auto answer = board.Receive(1000);
        ASSERT_TRUE(answer) << n;
        EXPECT_EQ(answer->Data, QByteArray("ACK\r"));
    }
    const auto answer = other.Receive(1000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Data, QByteArray("ACK\r"));
    const auto request = listener.Receive(1000);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Data, QByteArray("AT+SCAN\r"));
    EXPECT_FALSE(listener.Receive(200)) << "the listener gets the request and no reply";
    EXPECT_FALSE(board.Receive(100));
}

// The one-shot client joins the replies of its peer, and the lines of another peer that
// arrive meanwhile are a text of their own, reported as that peer's and answered there.
TEST_F(QvUDPSTest, TheClientKeepsEachSendersLinesApart)
{
    UdpPeer module(Address);
    UdpPeer other(Address);
    reply = QStringLiteral("ACK");
    udps->SetUDPLineEndTx(QStringLiteral("CR"));
    udps->SetUDPLineEndRx(QStringLiteral("CR"));
    udps->UDPClientSendTo(Address, QString::number(module.Port()), "ATI1");
    const auto request = module.Receive(3000);
    ASSERT_TRUE(request);
    module.SendTo(Address, request->SenderPort, "A1\rA2\r");
    other.SendTo(Address, request->SenderPort, "C1\r");
    ASSERT_TRUE(WaitForPackets(2, 3000));
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].Text, QStringLiteral("A1\rA2"));
    EXPECT_EQ(packets[0].PeerPort, QString::number(module.Port()));
    EXPECT_EQ(packets[1].Text, QStringLiteral("C1"));
    EXPECT_EQ(packets[1].PeerPort, QString::number(other.Port()));
    const auto moduleAnswer = module.Receive(1000);
    ASSERT_TRUE(moduleAnswer);
    EXPECT_EQ(moduleAnswer->Data, QByteArray("ACK\r"));
    const auto otherAnswer = other.Receive(1000);
    ASSERT_TRUE(otherAnswer);
    EXPECT_EQ(otherAnswer->Data, QByteArray("ACK\r"));
}

TEST_F(QvUDPSTest, WithoutReceiveLineEndABurstIsOneTextUnchanged)
{
    Start(FreePort(Address), QString());
    UdpPeer board(Address);
    SendToServer(board, "ab\r");
    WaitPumpingMessages(20);
    SendToServer(board, "cd");
    WaitPumpingMessages(20);
    SendToServer(board, "ef\n");
    ASSERT_TRUE(WaitForPackets(1));
    WaitPumpingMessages(300);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].Text, QStringLiteral("ab\rcdef\n"));
}

TEST_F(QvUDPSTest, EndlessDataWithoutLineEndStaysBoundedAndReceptionGoesOn)
{
    Start(FreePort(Address));
    UdpPeer board(Address);
    const QByteArray chunk(4000, 'x');
    for (int i = 0; i < 40; ++i)
        SendToServer(board, chunk);
    WaitPumpingMessages(1200);
    SendToServer(board, "\rOK\r");
    ASSERT_TRUE(PumpUntil([&] { return !packets.empty() && packets.back().Text.endsWith(QLatin1String("OK")); }, 5000));
    for (const Packet& packet : packets)
        EXPECT_LE(packet.Text.size(), 65536 + 4000);
}

TEST_F(QvUDPSTest, ATakenPortIsReportedAndTheThreadEnds)
{
    UdpPeer taken(Address);
    udps->SetUDPLocalIP(Address);
    udps->SetUDPRxPort(QString::number(taken.Port()));
    udps->SetUDPActive(true);
    ASSERT_TRUE(PumpUntil([&] { return !udps->ThreadRunning(); }, 3000));
    ASSERT_FALSE(statuses.empty());
    EXPECT_FALSE(statuses.front().Active);
    EXPECT_EQ(statuses.front().Error, 10048);
    EXPECT_EQ(statuses.front().Description, QStringLiteral("Address already in use"));
    EXPECT_FALSE(udps->UDPActive());
}

TEST_F(QvUDPSTest, Utf8WireTextFromAndToCodePage1250)
{
    udps->SetUTF8(true);
    Start(FreePort(Address));
    UdpPeer board(Address);
    udps->UDPServerSendTo(Address, QString::number(board.Port()), QByteArray("\x8A", 1));
    const auto sent = board.Receive(2000);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->Data, QByteArray("\xC5\xA0\r"));
    SendToServer(board, "\xC5\xA0\r");
    ASSERT_TRUE(WaitForPackets(1));
    EXPECT_EQ(packets[0].Text, QString(QChar(0x8A)));
    EXPECT_EQ(packets[0].Hex, QStringLiteral("HEX(2) C5A0"));
}

TEST_F(QvUDPSTest, TheClientMakesOneExchange)
{
    UdpPeer echo(Address);
    echo.StartEcho();
    udps->SetUDPLineEndTx(QStringLiteral("CR"));
    udps->SetUDPLineEndRx(QStringLiteral("CR"));
    udps->UDPClientSendTo(Address, QString::number(echo.Port()), "PING");
    ASSERT_TRUE(WaitForPackets(1, 5000));
    EXPECT_EQ(packets[0].Text, QStringLiteral("PING"));
    EXPECT_EQ(packets[0].PeerPort, QString::number(echo.Port()));
}

// The client waits 5000 ms for a line to complete, also for each joined line, and has no stop
// request, so no time limit on joining: a reply whose second line ends a moment later, or
// seconds later (past the server's 500 ms for a text) with one more line after it, is still one
// text.
TEST_F(QvUDPSTest, TheClientJoinsASlowPeersLines)
{
    struct Case {
        int delayMs;
        const char* rest;
        const char* expected;
    } cases[] = {
        // Longer than a server's 5 ms for a joined line, far below the client's 5000 ms.
        {300, "LOOK\r", "+ATI1:\rWIRELOOK"},
        {2500, "LOOK\rEND\r", "+ATI1:\rWIRELOOK\rEND"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delayMs);
        packets.clear();
        UdpPeer board(Address);
        udps->SetUDPLineEndTx(QStringLiteral("CR"));
        udps->SetUDPLineEndRx(QStringLiteral("CR"));
        udps->UDPClientSendTo(Address, QString::number(board.Port()), "ATI1");
        const auto request = board.Receive(3000);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->Data, QByteArray("ATI1\r"));
        board.SendTo(Address, request->SenderPort, "+ATI1:\rWIRE");
        WaitPumpingMessages(c.delayMs);
        board.SendTo(Address, request->SenderPort, c.rest);
        ASSERT_TRUE(WaitForPackets(1, 8000));
        EXPECT_EQ(packets[0].Text, QString::fromLatin1(c.expected));
        EXPECT_EQ(packets[0].PeerPort, QString::number(board.Port()));
        // Nothing of the reply comes as a second text.
        WaitPumpingMessages(1200);
        EXPECT_EQ(packets.size(), 1u);
    }
}

// A reply line longer than 64 KiB is dropped as the server drops it: no text handed over is
// longer than the bound and one datagram, and the lines after it still come.
TEST_F(QvUDPSTest, TheClientDropsAnOverLongLine)
{
    UdpPeer board(Address);
    udps->SetUDPLineEndTx(QStringLiteral("CR"));
    udps->SetUDPLineEndRx(QStringLiteral("CR"));
    udps->UDPClientSendTo(Address, QString::number(board.Port()), "ATI1");
    const auto request = board.Receive(3000);
    ASSERT_TRUE(request);
    // 1.08 MB without a line end, paced: a loopback socket queues only a few datagrams this size.
    const QByteArray chunk(60000, 'x');
    for (int i = 0; i < 18; ++i) {
        board.SendTo(Address, request->SenderPort, chunk);
        WaitPumpingMessages(3);
    }
    board.SendTo(Address, request->SenderPort, "\rOK\r");
    ASSERT_TRUE(PumpUntil([&] { return !packets.empty() && packets.back().Text.endsWith(QLatin1String("OK")); }, 8000));
    for (const Packet& packet : packets)
        EXPECT_LE(packet.Text.size(), 65536 + chunk.size());
}

// An over-long line whose end is split over two datagrams (a CR LF pair, a terminator of two
// bytes) is dropped up to the whole of its end: the line after it comes alone and whole.
TEST_F(QvUDPSTest, AnOverLongLineEndsOnceWhereverItsEndIsSplit)
{
    const struct {
        const char* LineEnd;
        QByteArray EndOfLongLine;
        QByteArray Next;
    } cases[] = {
        {"CRLF", "\r", "\nOK\r\n"},
        {"#!", "#", "!OK#!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.LineEnd);
        packets.clear();
        statuses.clear();
        Start(FreePort(Address), QString::fromLatin1(c.LineEnd));
        UdpPeer board(Address);
        SendToServer(board, QByteArray(40000, 'x'));
        SendToServer(board, QByteArray(30000, 'x') + c.EndOfLongLine);
        SendToServer(board, c.Next);
        ASSERT_TRUE(WaitForPackets(1));
        WaitPumpingMessages(200);
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].Text.toStdString(), "OK");
        udps->SetUDPActive(false);
    }
}

// A peer of the behaviour table: it plays its script to one receiver on a thread of its own
// until the test stops it, at most a few seconds.
class TScriptedPeer {
public:
    explicit TScriptedPeer(const QString& address) : Socket(address) {}
    ~TScriptedPeer() { Stop(); }

    void Start(const QString& ip, int port, const std::function<void(TScriptedPeer&)>& script)
    {
        FIP = ip;
        FPort = port;
        FLife.start();
        FThread = std::thread([this, script] { script(*this); });
    }
    void Stop()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
    }
    bool Running() const { return !FStop && FLife.elapsed() < 5000; }
    void Send(const QByteArray& bytes)
    {
        Socket.SendTo(FIP, FPort, bytes);
        ++FSent;
    }
    // The peer's own pace: lets ms pass, less when it is stopped.
    void Pause(int ms)
    {
        QElapsedTimer pause;
        pause.start();
        while (Running() && pause.elapsed() < ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int Sent() const { return FSent; }

    UdpPeer Socket;

private:
    QString FIP;
    int FPort = 0;
    QElapsedTimer FLife;
    std::atomic<bool> FStop{false};
    std::atomic<int> FSent{0};
    std::thread FThread;
};

std::vector<std::string> StdStrings(const QStringList& texts)
{
    std::vector<std::string> strings;
    for (const QString& text : texts)
        strings.push_back(text.toStdString());
    return strings;
}

// Every text is complete lines "L<n>", and the numbers rise from text to text: nothing of a
// line is lost or cut off, whatever was dropped between them.
void ExpectWholeLinesInOrder(const QStringList& texts)
{
    ASSERT_FALSE(texts.isEmpty());
    int last = -1;
    for (const QString& text : texts) {
        for (const QString& line : text.split(QLatin1Char('\r'))) {
            bool number = false;
            const int n = line.mid(1).toInt(&number);
            ASSERT_TRUE(line.startsWith(QLatin1Char('L')) && number) << line.left(40).toStdString();
            EXPECT_GT(n, last);
            last = n;
        }
    }
}

// One table of peer behaviours against the server (stopped, or destroyed while active) and the
// one-shot client (destroyed while it waits): each receiver hands over exactly the complete
// lines, each as the peer's with its reply sent to the peer, drops an over-long line up to and
// including its end, a request queued to the server while the peer plays leaves within a second
// (and nothing else reaches its listener), and the receiver's stop or destruction returns within
// a second while the peer goes on. The cases run side by side.
TEST_F(QvUDPSTest, EveryPeerBehaviourIsFramedAndEndsPromptly)
{
    using Script = std::function<void(TScriptedPeer&)>;
    const auto trickle = [](int ms) -> Script {
        return [ms](TScriptedPeer& peer) {
            while (peer.Running()) {
                peer.Send("x");
                peer.Pause(ms);
            }
        };
    };
    const auto lines = [](int paceMs) -> Script {
        return [paceMs](TScriptedPeer& peer) {
            for (int n = 0; peer.Running(); ++n) {
                peer.Send("L" + QByteArray::number(n) + "\r");
                if (paceMs > 0)
                    peer.Pause(paceMs);
            }
        };
    };
    struct Behaviour {
        const char* Name;
        Script Play;
        // The receiver is ended once this holds for the peer's datagrams sent and the texts
        // handed over (or after a few seconds).
        std::function<bool(int sent, const QStringList& texts)> Ready;
        QStringList Expected;
        bool StreamOfLines = false;
        // The handler of the first text queues the server's request (the others wait until
        // the peer is ready), and every line of the datagrams must come.
        bool RequestFromFirstText = false;
        int Lines = 0;
    };
    const Behaviour behaviours[] = {
        {"silence", [](TScriptedPeer&) {}, [](int, const QStringList&) { return true; }, {}},
        {"trickle 50 ms", trickle(50), [](int sent, const QStringList&) { return sent >= 4; }, {}},
        {"trickle 100 ms", trickle(100), [](int sent, const QStringList&) { return sent >= 3; }, {}},
        {"trickle 400 ms", trickle(400), [](int sent, const QStringList&) { return sent >= 2; }, {}},
        {"partial line then silence", [](TScriptedPeer& peer) { peer.Send("+PART"); },
         [](int sent, const QStringList&) { return sent >= 1; }, {}},
        {"stream of lines", lines(2), [](int sent, const QStringList& texts) { return sent >= 50 && !texts.isEmpty(); },
         {}, true},
        {"stream without a terminator",
         [](TScriptedPeer& peer) {
             while (peer.Running()) {
                 peer.Send(QByteArray(1000, 'x'));
                 peer.Pause(1);
             }
         },
         [](int sent, const QStringList&) { return sent >= 200; }, {}},
        {"flood of lines", lines(0), [](int sent, const QStringList& texts) { return sent >= 2000 && !texts.isEmpty(); },
         {}, true},
        {"over-long line ending beside the next line",
         [](TScriptedPeer& peer) {
             peer.Send(QByteArray(60000, 'x'));
             peer.Send(QByteArray(5537, 'x') + "\rOK\r");
         },
         [](int sent, const QStringList& texts) { return sent == 2 && !texts.isEmpty(); }, {QStringLiteral("OK")}},
        {"over-long line, lines in the next datagram",
         [](TScriptedPeer& peer) {
             peer.Send(QByteArray(40000, 'x'));
             peer.Send(QByteArray(40000, 'x'));
             peer.Send("TAIL-OF-LONG-LINE\rOK\r");
         },
         [](int sent, const QStringList& texts) { return sent == 3 && !texts.isEmpty(); }, {QStringLiteral("OK")}},
        {"150 lines in one datagram, a request queued by the first text",
         [](TScriptedPeer& peer) {
             QByteArray datagram;
             for (int n = 0; n < 150; ++n)
                 datagram += "L" + QByteArray::number(n) + "\r";
             peer.Send(datagram);
         },
         [](int sent, const QStringList& texts) { return sent == 1 && texts.join(QLatin1Char('\r')).count(u'L') == 150; },
         {}, true, true, 150},
    };
    enum class Receiver { ServerStopped, ServerDestroyed, ClientDestroyed };
    const char* const receiverNames[] = {"server stopped", "server destroyed", "client destroyed"};
    struct Run {
        const Behaviour* Case = nullptr;
        Receiver Kind = Receiver::ServerStopped;
        std::unique_ptr<TScriptedPeer> Peer;
        QStringList Texts;
        // The sender port of each text, and what reached the listener besides requests.
        QStringList Senders;
        std::vector<std::string> Stray;
        bool Bound = false;
        // Where the server sends its request, and when the request arrived there.
        std::unique_ptr<UdpPeer> Listener;
        qint64 RequestMs = -1;
        qint64 EndMs = -1;
        // Last, so it goes first, before what its handlers fill.
        std::unique_ptr<TQvUDPS> Udps;
    };
    std::vector<std::unique_ptr<Run>> runs;
    for (const Behaviour& behaviour : behaviours) {
        for (const Receiver kind : {Receiver::ServerStopped, Receiver::ServerDestroyed, Receiver::ClientDestroyed}) {
            auto run = std::make_unique<Run>();
            run->Case = &behaviour;
            run->Kind = kind;
            run->Udps = std::make_unique<TQvUDPS>(nullptr);
            run->Peer = std::make_unique<TScriptedPeer>(Address);
            Run* self = run.get();
            run->Udps->OnGetPacketUDP = [self](TObject*, const QString& text, const QString&, const QString&,
                                               const QString& port, QString& response) {
                self->Texts.append(text);
                self->Senders.append(port);
                response = QStringLiteral("ACK");
                if (self->Case->RequestFromFirstText && self->Listener && self->Texts.size() == 1)
                    self->Udps->UDPServerSendTo(self->Listener->IP(), QString::number(self->Listener->Port()),
                                                "AT+SCAN");
            };
            run->Udps->OnUDPStatus = [self](TObject*, bool active, int, const QString&) { self->Bound = active; };
            run->Udps->SetUDPLineEndTx(QStringLiteral("CR"));
            run->Udps->SetUDPLineEndRx(QStringLiteral("CR"));
            if (kind == Receiver::ClientDestroyed) {
                run->Udps->UDPClientSendTo(Address, QString::number(run->Peer->Socket.Port()), "ATI1");
                const auto request = run->Peer->Socket.Receive(3000);
                ASSERT_TRUE(request);
                run->Peer->Start(Address, request->SenderPort, behaviour.Play);
            } else {
                // One at a time: a free port is taken before the next one is looked for.
                const int port = FreePort(Address);
                run->Udps->SetUDPLocalIP(Address);
                run->Udps->SetUDPRxPort(QString::number(port));
                run->Udps->SetUDPActive(true);
                ASSERT_TRUE(PumpUntil([self] { return self->Bound; }, 3000)) << behaviour.Name;
                run->Listener = std::make_unique<UdpPeer>(Address);
                run->Peer->Start(Address, port, behaviour.Play);
            }
            runs.push_back(std::move(run));
        }
    }
    PumpUntil(
        [&] {
            return std::all_of(runs.begin(), runs.end(),
                               [](const auto& run) { return run->Case->Ready(run->Peer->Sent(), run->Texts); });
        },
        6000);

    // A request queued to each server while its peer plays: polled, so the threads' handlers
    // run meanwhile.
    QElapsedTimer requests;
    requests.start();
    for (const auto& run : runs)
        if (run->Listener)
            run->Udps->UDPServerSendTo(Address, QString::number(run->Listener->Port()), "AT+SCAN");
    PumpUntil(
        [&] {
            bool all = true;
            for (const auto& run : runs) {
                if (!run->Listener || run->RequestMs >= 0)
                    continue;
                if (const auto datagram = run->Listener->Receive(0)) {
                    if (datagram->Data == "AT+SCAN\r")
                        run->RequestMs = requests.elapsed();
                    else
                        run->Stray.push_back(datagram->Data.toStdString());
                }
                if (run->RequestMs < 0)
                    all = false;
            }
            return all;
        },
        1000);

    // Each receiver ends while its peer still plays.
    for (const auto& run : runs) {
        QElapsedTimer ending;
        ending.start();
        if (run->Kind == Receiver::ServerStopped) {
            run->Udps->SetUDPActive(false);
            EXPECT_FALSE(run->Udps->ThreadRunning());
            run->EndMs = ending.elapsed();
        }
        run->Udps.reset();
        if (run->Kind != Receiver::ServerStopped)
            run->EndMs = ending.elapsed();
    }
    for (const auto& run : runs)
        run->Peer->Stop();

    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(run->Case->Name) + ", " + receiverNames[int(run->Kind)]);
        EXPECT_LT(run->EndMs, 1000);
        if (run->Listener) {
            EXPECT_GE(run->RequestMs, 0) << "the request did not leave within 1000 ms";
            EXPECT_LE(run->RequestMs, 1000);
        }
        if (run->Case->StreamOfLines)
            ExpectWholeLinesInOrder(run->Texts);
        else
            EXPECT_EQ(StdStrings(run->Texts), StdStrings(run->Case->Expected));
        if (run->Case->Lines > 0) {
            EXPECT_EQ(run->Texts.join(QLatin1Char('\r')).count(u'L'), run->Case->Lines);
        }
        // Every text is the peer's, and its reply went there: the listener got requests only.
        for (const QString& sender : run->Senders)
            EXPECT_EQ(sender.toStdString(), std::to_string(run->Peer->Socket.Port()));
        if (run->Listener) {
            while (const auto datagram = run->Listener->Receive(0))
                if (datagram->Data != "AT+SCAN\r")
                    run->Stray.push_back(datagram->Data.toStdString());
        }
        EXPECT_EQ(run->Stray, std::vector<std::string>());
    }
    qint64 worstRequest = 0;
    qint64 worstEnd = 0;
    for (const auto& run : runs) {
        worstRequest = std::max(worstRequest, run->RequestMs);
        worstEnd = std::max(worstEnd, run->EndMs);
    }
    std::printf("%zu runs: worst request %lld ms, worst end %lld ms\n", runs.size(), (long long)worstRequest, (long long)worstEnd);
    for (const auto& call : boxes->Calls())
        EXPECT_EQ(call.Text, QStringLiteral("Wait for thread end!"));
}

// Peers that keep a text growing: lines that come faster than the joins wait for them (with a
// first line that completes only after 450 ms, in the CR framing), and, without a receive line
// end, datagrams that come faster than a burst's 100 ms. The reading of one text ends within
// 500 ms however the peer goes on, so a request queued while the peer plays leaves well within
// a second, and the texts cut short lose no line. The cases run side by side.
TEST_F(QvUDPSTest, ARequestWaitsForOneTextAtMostWhileAPeerKeepsItGrowing)
{
    const struct {
        const char* LineEnd;
        QByteArray End;
        int PaceMs;
        // The request is queued once the peer sent this many datagrams.
        int RequestAfter;
    } cases[] = {
        {"CR", "\r", 3, 1},
        {"#", "#", 3, 10},
        {"", "\r", 20, 3},
    };
    struct Run {
        QString LineEnd;
        int RequestAfter = 0;
        QStringList Texts;
        // The sender port of each text, and what reached the listener besides requests.
        QStringList Senders;
        std::vector<std::string> Stray;
        bool Bound = false;
        std::unique_ptr<UdpPeer> Listener;
        std::unique_ptr<TScriptedPeer> Board;
        QElapsedTimer Queued;
        qint64 LeftMs = -1;
        // Last, so it goes first, before what its handlers fill.
        std::unique_ptr<TQvUDPS> Udps;
    };
    std::vector<std::unique_ptr<Run>> runs;
    for (const auto& c : cases) {
        auto run = std::make_unique<Run>();
        run->LineEnd = QString::fromLatin1(c.LineEnd);
        run->RequestAfter = c.RequestAfter;
        run->Listener = std::make_unique<UdpPeer>(Address);
        run->Board = std::make_unique<TScriptedPeer>(Address);
        run->Udps = std::make_unique<TQvUDPS>(nullptr);
        Run* self = run.get();
        run->Udps->OnGetPacketUDP = [self](TObject*, const QString& text, const QString&, const QString&,
                                           const QString&, QString&) { self->Texts.append(text); };
        run->Udps->OnUDPStatus = [self](TObject*, bool active, int, const QString&) { self->Bound = active; };
        const int port = FreePort(Address);
        run->Udps->SetUDPLocalIP(Address);
        run->Udps->SetUDPRxPort(QString::number(port));
        run->Udps->SetUDPLineEndRx(run->LineEnd);
        run->Udps->SetUDPLineEndTx(QStringLiteral("CR"));
        run->Udps->SetUDPActive(true);
        ASSERT_TRUE(PumpUntil([self] { return self->Bound; }, 3000)) << c.LineEnd;
        const QByteArray end = c.End;
        const int pace = c.PaceMs;
        const bool trickledFirst = run->LineEnd == QLatin1String("CR");
        run->Board->Start(Address, port, [end, pace, trickledFirst](TScriptedPeer& peer) {
            if (trickledFirst) {
                peer.Send("L");
                peer.Pause(450);
                peer.Send("0" + end);
            } else {
                peer.Send("L0" + end);
            }
            for (int n = 1; peer.Running() && n < 2500 / pace; ++n) {
                peer.Pause(pace);
                peer.Send("L" + QByteArray::number(n) + end);
            }
        });
        runs.push_back(std::move(run));
    }
    PumpUntil(
        [&] {
            bool all = true;
            for (const auto& run : runs) {
                if (!run->Queued.isValid() && run->Board->Sent() >= run->RequestAfter) {
                    run->Udps->UDPServerSendTo(Address, QString::number(run->Listener->Port()), "AT+SCAN");
                    run->Queued.start();
                }
                if (run->Queued.isValid() && run->LeftMs < 0) {
                    if (const auto request = run->Listener->Receive(0); request && request->Data == "AT+SCAN\r")
                        run->LeftMs = run->Queued.elapsed();
                }
                all = all && run->LeftMs >= 0;
            }
            return all;
        },
        3000);
    for (const auto& run : runs)
        run->Board->Stop();
    PumpUntil([&] { return std::all_of(runs.begin(), runs.end(), [](const auto& run) { return !run->Texts.isEmpty(); }); },
              3000);

    for (const auto& run : runs) {
        SCOPED_TRACE(run->LineEnd.toStdString());
        EXPECT_GE(run->LeftMs, 0) << "the request did not leave";
        EXPECT_LT(run->LeftMs, 1000);
        // The texts as lines joined by CR.
        QStringList texts;
        for (QString text : run->Texts) {
            if (run->LineEnd.isEmpty())
                text.chop(1);
            texts.append(text.replace(QLatin1Char('#'), QLatin1Char('\r')));
        }
        ExpectWholeLinesInOrder(texts);
    }
}

// One datagram of 1 to 400 lines followed by silence: the server and the one-shot client hand
// over every line during the silence, in order and none twice, with the line ends CR and CR LF
// in texts of 101 lines and the rest, with another terminator in one text. The cases run side
// by side.
TEST_F(QvUDPSTest, EveryLineOfADatagramComesBeforeTheSilenceEnds)
{
    const struct {
        const char* LineEnd;
        QByteArray End;
        // Lines per text; 0 for all in one.
        int Group;
    } framings[] = {
        {"CR", "\r", 101},
        {"CRLF", "\r\n", 101},
        {"#", "#", 0},
    };
    struct Run {
        int Lines = 0;
        bool Client = false;
        QString LineEnd;
        QString End;
        int Group = 0;
        std::unique_ptr<UdpPeer> Board;
        QStringList Texts;
        // The sender port of each text, and what reached the listener besides requests.
        QStringList Senders;
        std::vector<std::string> Stray;
        bool Bound = false;
        // Last, so it goes first, before what its handlers fill.
        std::unique_ptr<TQvUDPS> Udps;
    };
    std::vector<std::unique_ptr<Run>> runs;
    for (const auto& framing : framings) {
        for (const int lines : {1, 2, 100, 101, 102, 150, 202, 303, 400}) {
            QByteArray datagram;
            for (int n = 0; n < lines; ++n)
                datagram += "L" + QByteArray::number(n) + framing.End;
            for (const bool client : {false, true}) {
                auto run = std::make_unique<Run>();
                run->Lines = lines;
                run->Client = client;
                run->LineEnd = QString::fromLatin1(framing.LineEnd);
                run->End = QString::fromLatin1(framing.End);
                run->Group = framing.Group;
                run->Board = std::make_unique<UdpPeer>(Address);
                run->Udps = std::make_unique<TQvUDPS>(nullptr);
                Run* self = run.get();
                run->Udps->OnGetPacketUDP = [self](TObject*, const QString& text, const QString&, const QString&,
                                                   const QString&, QString&) { self->Texts.append(text); };
                run->Udps->OnUDPStatus = [self](TObject*, bool active, int, const QString&) { self->Bound = active; };
                run->Udps->SetUDPLineEndTx(QStringLiteral("CR"));
                run->Udps->SetUDPLineEndRx(run->LineEnd);
                if (client) {
                    run->Udps->UDPClientSendTo(Address, QString::number(run->Board->Port()), "ATI1");
                    const auto request = run->Board->Receive(3000);
                    ASSERT_TRUE(request);
                    run->Board->SendTo(Address, request->SenderPort, datagram);
                } else {
                    const int port = FreePort(Address);
                    run->Udps->SetUDPLocalIP(Address);
                    run->Udps->SetUDPRxPort(QString::number(port));
                    run->Udps->SetUDPActive(true);
                    ASSERT_TRUE(PumpUntil([self] { return self->Bound; }, 3000));
                    run->Board->SendTo(Address, port, datagram);
                }
                runs.push_back(std::move(run));
            }
        }
    }
    const auto lineCount = [](const Run& run) {
        int count = 0;
        for (const QString& text : run.Texts)
            count += int(text.count(run.End)) + 1;
        return count;
    };
    PumpUntil(
        [&] {
            return std::all_of(runs.begin(), runs.end(), [&](const auto& run) { return lineCount(*run) >= run->Lines; });
        },
        3000);

    for (const auto& run : runs) {
        SCOPED_TRACE(::testing::Message() << run->Lines << " lines, " << run->LineEnd.toStdString() << ", "
                                          << (run->Client ? "client" : "server"));
        QStringList expected;
        for (int n = 0; n < run->Lines; ++n)
            expected.append(QStringLiteral("L%1").arg(n));
        const QStringList handedOver = run->Texts.join(run->End).split(run->End);
        EXPECT_EQ(handedOver.size(), run->Lines) << "lines handed over";
        EXPECT_TRUE(handedOver == expected) << "every line in order, none twice";
        EXPECT_EQ(run->Texts.size(), run->Group > 0 ? (run->Lines + run->Group - 1) / run->Group : 1)
            << "texts of " << run->Group << " lines and the rest";
    }
}

// A status handler that starts the link again while a stop waits for the thread: the stop
// waits for the thread it stopped only, and the link ends stopped.
TEST_F(QvUDPSTest, AStartFromAHandlerWhileStoppingDoesNotHoldTheStop)
{
    Start(FreePort(Address));
    bool restarted = false;
    udps->OnUDPStatus = [this, &restarted](TObject*, bool active, int error, const QString& description) {
        statuses.push_back({active, error, description});
        if (!active && !restarted) {
            restarted = true;
            udps->SetUDPActive(true);
        }
    };
    udps->SetUDPActive(false);
    EXPECT_TRUE(restarted);
    EXPECT_FALSE(udps->UDPActive());
    EXPECT_FALSE(udps->ThreadRunning());
}

TEST_F(QvUDPSTest, DestroyingTheComponentStopsItsThread)
{
    Start(FreePort(Address));
    UdpPeer board(Address);
    SendToServer(board, "+PART");
    udps.reset();
    // Nothing of the thread reaches the recorders any more.
    SendToServer(board, "X\r");
    WaitPumpingMessages(100);
    EXPECT_TRUE(packets.empty());
}

QStringList Lines(const TStrings& list)
{
    QStringList lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.append(list.Strings(i));
    return lines;
}

// Stands a table in for the system's adapters while it lives.
class TAdapterTable {
public:
    TAdapterTable()
    {
        SetNetworkAdapterReaderForTest([this](std::vector<TNetworkAdapter>& adapters) {
            adapters = Adapters;
            return true;
        });
    }
    ~TAdapterTable() { SetNetworkAdapterReaderForTest(nullptr); }

    std::vector<TNetworkAdapter> Adapters;
};

// "No network adapter on the local computer." only when the system reports no adapter;
// adapters that do not qualify give an empty list, and pcIP keeps its value.
TEST(QvUDPSIdentity, TheNoAdapterTextOnlyWhenThereIsNoAdapter)
{
    const QByteArray mac("\x00\x1B\x2C\x3D\x4E\x5F", 6);
    const TNetworkAdapter wired{QStringLiteral("eth0"), mac, QStringLiteral("192.168.1.7"), QStringLiteral("255.255.255.0"), true,
                                QStringLiteral("192.168.1.1")};
    const TNetworkAdapter unaddressed{QStringLiteral("wlan0"), mac, QStringLiteral("0.0.0.0"), QStringLiteral("0.0.0.0"), true,
                                      QStringLiteral("192.168.2.1")};
    const TNetworkAdapter local{QStringLiteral("usb0"), mac, QStringLiteral("10.0.0.2"), QStringLiteral("255.0.0.0"), false,
                                QStringLiteral("0.0.0.0")};
    const QString none = QStringLiteral("No network adapter on the local computer.");
    const struct {
        const char* Name;
        std::vector<TNetworkAdapter> Adapters;
        QStringList All;
        QStringList WithGateway;
    } cases[] = {
        {"no adapter", {}, {none}, {none}},
        {"none with an address", {unaddressed}, {}, {}},
        {"none with a gateway", {local}, {QStringLiteral("10.0.0.2")}, {}},
        {"one of each", {local, unaddressed, wired}, {QStringLiteral("10.0.0.2"), QStringLiteral("192.168.1.7")},
         {QStringLiteral("192.168.1.7")}},
    };
    TAdapterTable table;
    for (const auto& c : cases) {
        table.Adapters = c.Adapters;
        TStringList list;
        ReadAdapterList(&list, true, true, false);
        EXPECT_EQ(Lines(list), c.All) << c.Name;
        ReadAdapterList(&list, false, true, false);
        EXPECT_EQ(Lines(list), c.WithGateway) << c.Name;
    }

    TQvUDPS udps(nullptr);
    table.Adapters = {wired};
    EXPECT_EQ(udps.pcIP(), QStringLiteral("192.168.1.7"));
    table.Adapters = {unaddressed, local};
    udps.SetpcIP(QString());
    EXPECT_EQ(udps.pcIP(), QStringLiteral("192.168.1.7")) << "no qualifying adapter leaves pcIP";
    table.Adapters = {};
    udps.SetpcIP(QString());
    udps.SetpcIPs(nullptr);
    EXPECT_EQ(udps.pcIP(), none);
    EXPECT_EQ(Lines(*udps.pcIPs()), QStringList{none});
}

TEST(QvUDPSLineEnds, ResolveLineEnd)
{
    EXPECT_EQ(ResolveLineEnd(QStringLiteral("CRLF")), QByteArray("\r\n"));
    EXPECT_EQ(ResolveLineEnd(QStringLiteral("crLF")), QByteArray("\r\n"));
    EXPECT_EQ(ResolveLineEnd(QStringLiteral("cr")), QByteArray("\r"));
    EXPECT_EQ(ResolveLineEnd(QStringLiteral("LF")), QByteArray("LF"));
    EXPECT_EQ(ResolveLineEnd(QString()), QByteArray());
}

} // namespace
