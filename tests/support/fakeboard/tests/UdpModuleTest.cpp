// The fake board behind its WiFi module, driven from a plain UDP socket: the data port's
// framing and switches, the command port's answers, the address it takes, and the transcript.
#include "support/fakeboard/FakeBoard.h"
#include "support/fakeboard/UdpModule.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fakeboard::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A UDP socket on 127.0.0.1 that talks to one peer and keeps each datagram it receives.
class Client {
public:
    Client()
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        // The port stays 0, so bind picks a free one and clients do not collide.
        any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&any), sizeof any);
    }
    ~Client() { ::close(fd_); }

    // The destination is given with each call, so one socket serves both the data port and the
    // command port. Receive does not look at the sender, so a test must take in the answers from
    // one port before it asks the other.
    void Send(const std::string& address, int port, const std::string& bytes)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(port));
        ::inet_pton(AF_INET, address.c_str(), &to.sin_addr);
        ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }

    // The next datagram within timeoutMs, with its arrival time; false when none came.
    bool Receive(std::string& datagram, int timeoutMs, Clock::time_point* at = nullptr)
    {
        pollfd fd{fd_, POLLIN, 0};
        if (::poll(&fd, 1, timeoutMs) != 1)
            return false;
        // Larger than any UDP payload, so a datagram is never cut short.
        char buffer[65536];
        const ssize_t count = ::recv(fd_, buffer, sizeof buffer, 0);
        // A count of 0 is a valid empty datagram and not the end of a stream, so only a negative
        // count is a failure.
        if (count < 0)
            return false;
        if (at)
            *at = Clock::now();
        datagram.assign(buffer, std::size_t(count));
        return true;
    }

    // Every datagram until timeoutMs of silence.
    std::vector<std::string> ReceiveAll(int silenceMs = 300)
    {
        std::vector<std::string> datagrams;
        std::string datagram;
        // The timeout starts afresh for each datagram. A long paced scan is collected whole as
        // long as no gap reaches the limit, and each call ends with one full period of silence.
        while (Receive(datagram, silenceMs))
            datagrams.push_back(datagram);
        return datagrams;
    }

private:
    int fd_ = -1;
};

class UdpModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(board.StartUdp(UdpModuleOptions{}, &error)) << error;
        module = board.Udp();
        address = module->Address();
    }

    // Only sends; the test fetches the replies itself, since one request may bring many datagrams.
    void AskData(const std::string& bytes) { client.Send(address, module->DataPort(), bytes); }

    std::string AskCommand(const std::string& bytes, int timeoutMs = 1000)
    {
        client.Send(address, ModuleCommandPort, bytes);
        std::string answer;
        return client.Receive(answer, timeoutMs) ? answer : std::string("<none>");
    }

    FakeBoard board;
    UdpModule* module = nullptr;
    std::string address;
    Client client;
};

TEST_F(UdpModuleTest, TakesItsOwnLoopbackAddressAndReportsTheDataPort)
{
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(address.rfind("127.0.0.", 0), 0u);
    EXPECT_NE(address, "127.0.0.1");
    EXPECT_GT(module->DataPort(), 0);
    // A second module takes the next free address.
    FakeBoard other;
    ASSERT_TRUE(other.StartUdp(UdpModuleOptions{}));
    EXPECT_NE(other.Udp()->Address(), address);
}

TEST_F(UdpModuleTest, EachReplyLineIsOneDatagramPacedTwentyMsApart)
{
    AskData("ATI1\r");
    std::string first;
    ASSERT_TRUE(client.Receive(first, 1000));
    EXPECT_EQ(first, "+ATI1:WIRELOOK,I2C SCANNER,0x55AA5510\r");

    AskData("AT+READ=64,0,1\rAT+SCAN\r");
    std::vector<std::string> datagrams;
    std::vector<Clock::time_point> times;
    std::string datagram;
    Clock::time_point at;
    while (client.Receive(datagram, 300, &at)) {
        datagrams.push_back(datagram);
        times.push_back(at);
    }
    // One line for the read, then the scan: its start, 128 progress lines, two finds and its stop,
    // 133 datagrams in all.
    ASSERT_EQ(datagrams.size(), 1u + 1 + 128 + 2 + 1);
    EXPECT_EQ(datagrams[0], "+READ_VAL:0\r");
    EXPECT_EQ(datagrams[1], "+START:\r");
    EXPECT_EQ(datagrams.back(), "+STOP:\r");
    const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(times.back() - times.front()).count();
    // 133 datagrams have 132 gaps, so at 20 ms each the span is at least 2640 ms. The 5 ms taken
    // off allow for jitter in the arrival times.
    EXPECT_GE(span, 20 * int(datagrams.size() - 1) - 5);

    const auto transcript = board.Transcript();
    ASSERT_EQ(transcript.size(), 3u);
    EXPECT_EQ(transcript[1].line, "AT+READ=64,0,1");
    EXPECT_EQ(transcript[2].transport, Transport::Udp);
}

TEST_F(UdpModuleTest, BurstsPartialTailsAndEmptyDatagrams)
{
    module->SetPaceMs(2);
    module->SetBurst(4);
    // LF, CR LF, CR and the end of the datagram each end a request here, so the last one needs no
    // line end. The burst of 4 does not join the four replies, because each reply is sent by
    // itself.
    AskData("AT+READ=64,1,1\nAT+READ=64,2,1\r\nAT+READ=64,3,1\rAT+READ=64,4,1");
    auto datagrams = client.ReceiveAll();
    ASSERT_EQ(datagrams.size(), 4u) << "one line per request, each request its own reply";

    AskData("AT+SCAN\r");
    datagrams = client.ReceiveAll();
    // The scan's 132 lines, four to a datagram, make 33.
    ASSERT_EQ(datagrams.size(), 33u);
    EXPECT_EQ(datagrams[0], "+START:\r+PROGRESS:0\r+PROGRESS:2\r+PROGRESS:4\r");

    module->SetPartialTail(true);
    module->SetEmptyBeforeReply(true);
    AskData("AT+READ=64,1,2\r");
    datagrams = client.ReceiveAll();
    ASSERT_EQ(datagrams.size(), 3u);
    EXPECT_EQ(datagrams[0], "");
    // The partial tail cuts one reply into two datagrams. Where the cut falls is left open: the
    // halves must join to the full line, with the CR in the second and more than one byte in the
    // first.
    EXPECT_EQ(datagrams[1] + datagrams[2], "+READ_VALS:2,1,2\r");
    EXPECT_EQ(datagrams[2].back(), '\r');
    EXPECT_GT(datagrams[1].size(), 1u);
}

TEST_F(UdpModuleTest, CommandPortAnswersTheCheckInOrder)
{
    const std::string end = "\r\n\r\n";
    const std::string port = std::to_string(module->DataPort());
    // The order matters, because the transcript check below picks out the third entry by its
    // index. An unknown AT command gets an error without the usual line ends, while an unknown
    // phrase and "+ok" get no answer.
    const struct {
        std::string request;
        std::string answer;
    } cases[] = {
        {"QZ-B27PROBETASKER", address + "," + module->Mac() + ",KOVIX-WIFI"},
        {"+ok", "<none>"},
        {"AT+\r", "+ok" + end},
        {"AT+CID\r", "+ok=KOVIX" + end},
        {"AT+NETP=?\r", "+ok=UDP,Server," + port + "," + address + end},
        {"AT+UART\r", "+ok=115200,8,1,None,NFC" + end},
        {"AT+WHAT\r", "+ERR=-1"},
        {"OTHER-PHRASE", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AskCommand(c.request, c.answer == "<none>" ? 200 : 1000), c.answer) << c.request;
    EXPECT_EQ(module->Mac().size(), 12u);

    const auto transcript = board.Transcript();
    // Requests that got no answer are recorded too, so there is one entry per case.
    ASSERT_EQ(transcript.size(), std::size(cases));
    // A command is recorded with its CR, unlike a request on the data port, whose line end is
    // removed.
    EXPECT_EQ(transcript[2].line, "AT+\r");
    EXPECT_EQ(transcript[2].transport, Transport::Command);
}

TEST_F(UdpModuleTest, CommandPortSwitches)
{
    module->SetAnswerOk(true);
    EXPECT_EQ(AskCommand("+ok"), "+ok");
    module->SetIdentity("OTHER");
    EXPECT_EQ(AskCommand("AT+CID\r"), "+ok=OTHER\r\n\r\n");
    module->SetShortNetp(true);
    EXPECT_EQ(AskCommand("AT+NETP=?\r"), "+ok=UDP\r\n\r\n");

    module->SetSlow(true);
    const auto start = Clock::now();
    EXPECT_EQ(AskCommand("AT+\r", 2000), "+ok\r\n\r\n");
    // The timeout of 2000 ms above leaves ample room, so a slow answer is measured here and not
    // mistaken for a missing one.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 650);

    // Slowness is switched off first; otherwise a late answer could pass for silence within the
    // 300 ms below.
    module->SetSlow(false);
    module->SetSilent(true);
    EXPECT_EQ(AskCommand("AT+\r", 300), "<none>");
}

TEST_F(UdpModuleTest, UnplugSilencesEverythingAndReplugServesAgain)
{
    const int port = module->DataPort();
    module->Unplug();
    AskData("ATI1\r");
    std::string datagram;
    EXPECT_FALSE(client.Receive(datagram, 200));
    ASSERT_TRUE(module->Replug());
    // The data port must survive the replug, so that a program still sending to the old number
    // reaches the module again.
    EXPECT_EQ(module->DataPort(), port);
    AskData("ATI1\r");
    EXPECT_TRUE(client.Receive(datagram, 1000));
}

TEST_F(UdpModuleTest, SilenceFaultRecordsButDoesNotAnswer)
{
    // The fault is set on the board, not on the module, and has to silence the UDP side as well.
    board.SetFault(Fault::Silence, true);
    AskData("ATI1\r");
    std::string datagram;
    EXPECT_FALSE(client.Receive(datagram, 200));
    // The request has been taken in even though nothing came back, so the silence is not a lost
    // datagram.
    EXPECT_TRUE(board.WaitForRequest("ATI1", 100));
}

} // namespace
} // namespace fakeboard::testing
