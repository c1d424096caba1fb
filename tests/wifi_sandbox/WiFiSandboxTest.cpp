// WiFi cases that need a network of their own, run under run-in-sandbox (fresh network
// namespace, only "lo"): the module list, which broadcasts the pass phrase to
// 255.255.255.255:48899, and the PC's identity with no adapter and with a veth pair that has
// an address and a default route. Outside the sandbox they skip.
#include "e2e/MainWindowFixture.h"

#include "link/QvUDPS.h"
#include "platform/core/Thread.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/Classes.h"
#include "programmers/QvBootLoad.h"
#include "support/fakeboard/UdpModule.h"
#include "wifi_sandbox/SandboxSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <thread>

namespace {

// A peer on 0.0.0.0:48899 that answers the discovery with a reply that has too few fields.
class GarbageResponder {
public:
    // The socket is bound before the thread starts, so discovery datagrams sent once the
    // constructor has returned are queued for it even if the thread has not yet reached its first
    // poll.
    GarbageResponder()
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // Address reuse lets this socket share the UDP port with another one that also sets the
        // option.
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_port = htons(48899);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&any), sizeof any);
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd readable{fd_, POLLIN, 0};
                // The 20 ms limit lets the loop look at stop_ regularly; a recvfrom without it
                // could block forever and hang the join in the destructor.
                if (::poll(&readable, 1, 20) != 1)
                    continue;
                char buffer[512];
                sockaddr_in from{};
                // recvfrom overwrites the length with the sender's address size, so it is set
                // afresh for each datagram and then handed to sendto.
                socklen_t length = sizeof from;
                if (::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length) < 0)
                    continue;
                // The "g" is no hex digit and so ends the \xFE escape. Without the closing zero
                // the reply is 9 bytes: 0xFF, 0xFE and the seven letters.
                const char garbage[] = "\xFF\xFEgarbage";
                ::sendto(fd_, garbage, sizeof garbage - 1, 0, reinterpret_cast<sockaddr*>(&from), length);
            }
        });
    }
    // The order matters: the flag ends the loop, the join waits for it, and the descriptor is
    // closed once no thread can use it any more.
    ~GarbageResponder()
    {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }

private:
    int fd_ = -1;
    // Written by the destructor's thread and read by the worker, so it has to be atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Runs the module list on a bare component without a window. The three callbacks turn what the
// component reports into strings in one vector, so a test can compare both the content and the
// order of events.
class ListSandbox : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!InSandbox())
            GTEST_SKIP() << "runs only inside run-in-sandbox";
        AddBroadcastRoute();
        boot = std::make_unique<TQvBootload>(nullptr);
        boot->OnStatus = [this](TObject*, const QString& text, int code) {
            events.push_back(QStringLiteral("status:%1:%2").arg(text).arg(code));
        };
        // The list is brought to exactly count entries, so the tests see the reported modules and
        // nothing beyond them in items.
        boot->OnGetWiFiList = [this](TObject*, const std::vector<TWIFIitem>& items, int count) {
            list = items;
            list.resize(size_t(count));
            events.push_back(QStringLiteral("list:%1").arg(count));
        };
        // The action is written as its number: a list that found two modules ends with "end:3:2",
        // action 3 and status 2.
        boot->OnActionEnd = [this](TObject*, TMBaction action, int status) {
            events.push_back(QStringLiteral("end:%1:%2").arg(int(action)).arg(status));
        };
    }

    // Clears the results of the previous run, starts a list and pumps messages until the component
    // is idle. It returns false if the component is still busy after timeoutMs, so callers assert
    // it before they look at events.
    bool RunList(int timeoutMs = 8000)
    {
        events.clear();
        list.clear();
        boot->GetWiFiModulesList();
        return PumpUntil([this] { return !boot->Busy(); }, timeoutMs);
    }

    std::unique_ptr<TQvBootload> boot;
    std::vector<QString> events;
    std::vector<TWIFIitem> list;
};

TEST_F(ListSandbox, ModulesAreListedInTextOrderWithTheirAnswers)
{
    auto twenty = ModuleAt("127.0.0.20", 8899, "MODULE-20");
    auto three = ModuleAt("127.0.0.3", 8898, "MODULE-3");
    ASSERT_TRUE(RunList());
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("list:2"), QStringLiteral("end:3:2")}));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].IP, QStringLiteral("127.0.0.20"));
    EXPECT_EQ(list[0].Port, QStringLiteral("8899"));
    EXPECT_EQ(list[0].UDP_TCP, QStringLiteral("UDP"));
    EXPECT_EQ(list[0].cln_srv, QStringLiteral("Server"));
    EXPECT_EQ(list[0].Baudrate, QStringLiteral("115200"));
    EXPECT_EQ(list[0].Name, QStringLiteral("MODULE-20"));
    EXPECT_EQ(list[1].IP, QStringLiteral("127.0.0.3"));
    EXPECT_EQ(list[1].Port, QStringLiteral("8898"));
    EXPECT_EQ(list[1].Name, QStringLiteral("MODULE-3"));
}

TEST_F(ListSandbox, AModuleOfAnotherMakerIsLeftOut)
{
    auto other = ModuleAt("127.0.0.21", 8899);
    other->Udp()->SetIdentity("OTHER");
    ASSERT_TRUE(RunList());
    // A module that answers but is filtered out gives a normal end with count 0, unlike silence,
    // which gives the timeout status and -1.
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("list:0"), QStringLiteral("end:3:0")}));
}

// Mended: a list that times out ends with -1, not with the previous list's count.
TEST_F(ListSandbox, NoModuleTimesOutWithAFreshStatus)
{
    {
        // The module lives in this inner block, so it is gone when the second list starts. The
        // first run leaves a count of 1 behind, which the second must not repeat.
        auto module = ModuleAt("127.0.0.22", 8899);
        ASSERT_TRUE(RunList());
        ASSERT_EQ(events.back(), QStringLiteral("end:3:1"));
    }
    ASSERT_TRUE(RunList());
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("status:Get WiFi modules list - Timeout:-200"),
                                            QStringLiteral("end:3:-1")}));
}

TEST_F(ListSandbox, GarbageRepliesEndTheListWithTheExceptionStatus)
{
    GarbageResponder garbage;
    ASSERT_TRUE(RunList());
    // Fatal because both elements are indexed below. Two events also mean that no list event was
    // sent.
    ASSERT_EQ(events.size(), 2u);
    // Just the start and the code at the end are compared, leaving the exception's own text
    // between them open.
    EXPECT_TRUE(events[0].startsWith(QLatin1String("status:GetWiFiModulesList Thread exception error: ")))
        << events[0].toStdString();
    EXPECT_TRUE(events[0].endsWith(QLatin1String(":-201")));
    EXPECT_EQ(events[1], QStringLiteral("end:3:-1"));
}

// A slow module's query outlives the list's wait: the list times out, and the query's late
// result goes to a block nobody reads, not to freed memory.
TEST_F(ListSandbox, QueriesOutlivingTheWaitDoNoHarm)
{
    auto slow = ModuleAt("127.0.0.23", 8899);
    slow->Udp()->SetSlow(true);
    ASSERT_TRUE(RunList());
    EXPECT_EQ(events.front(), QStringLiteral("status:Get WiFi modules list - Timeout:-200"));
    // The query's remaining answers arrive; it ends on its own.
    WaitPumpingMessages(4500);
}

// The list worker, or one module's query, that the system refuses a thread ends the list with
// the list's exception status; nothing stays recorded as running, and the next list works.
TEST_F(ListSandbox, AListOrAQueryThatCannotStartEndsTheListAsAFailure)
{
    auto module = ModuleAt("127.0.0.24", 8899);
    // The middle part comes from strerror, so the expected text follows the system's wording for
    // EAGAIN instead of a fixed string.
    const std::vector<QString> failed = {
        QStringLiteral("status:GetWiFiModulesList Thread exception error: Thread creation error: %1:-201")
            .arg(QString::fromLocal8Bit(std::strerror(EAGAIN))),
        QStringLiteral("end:3:-1"),
    };
    // The first pass refuses the list worker itself. The second refuses the query for a module
    // that has answered, which is why a live module is needed. Both must end with the same two
    // events.
    for (const char* worker : {"TUploadThread", "TCheckWiFi"}) {
        SCOPED_TRACE(worker);
        TThread::FailNextStartForTest(QString::fromLatin1(worker));
        ASSERT_TRUE(RunList());
        EXPECT_EQ(events, failed);
        EXPECT_TRUE(boot->QvBootCanClose());
    }
    // With no failure requested, this run finds the module, which shows that the two failed lists
    // left nothing behind that blocks a new one.
    ASSERT_TRUE(RunList());
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("list:1"), QStringLiteral("end:3:1")}));
}

TEST_F(ListSandbox, ASecondStartWhileListingIsRefused)
{
    events.clear();
    // No messages are pumped between the two calls, so the first list is still active when the
    // second is asked for. The refusal is reported before the call returns, as events is read
    // without pumping.
    boot->GetWiFiModulesList();
    boot->GetWiFiModulesList();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), QStringLiteral("status:Thread is Active, try again:-250"));
    // The refused call must not disturb the first list, which is given time to finish before the
    // fixture is torn down.
    ASSERT_TRUE(PumpUntil([this] { return !boot->Busy(); }, 8000));
}

TEST_F(ListSandbox, TheFormWaitsForTheListThenClosesItself)
{
    auto* form = new TForm(nullptr);
    form->Show();
    // This test makes its own component instead of using boot, because the form it is given is the
    // one whose closing it holds back.
    auto* guarded = new TQvBootload(form);
    int waitEvents = 0;
    guarded->OnWaitThreadEnd = [&](TObject*) { ++waitEvents; };
    // The scripted service records the message box instead of showing one that would wait for a
    // user. The previous service is put back at the end, as it is shared beyond this test.
    auto boxes = std::make_shared<ScriptedMessageBoxService>();
    const auto previous = SetMessageBoxService(boxes);
    guarded->GetWiFiModulesList();
    form->Close();
    // Close has returned, but the form stays visible, disabled and slightly transparent (230 of
    // 255) until the list ends.
    EXPECT_TRUE(form->isVisible()) << "the close is refused while the list runs";
    EXPECT_FALSE(form->Enabled());
    EXPECT_TRUE(form->AlphaBlend());
    EXPECT_EQ(form->AlphaBlendValue(), 230);
    EXPECT_EQ(waitEvents, 1);
    ASSERT_EQ(boxes->Calls().size(), 1u);
    EXPECT_EQ(boxes->Calls()[0].Text, QStringLiteral("Wait for QvBootloader Thread end"));
    ASSERT_TRUE(PumpUntil([&] { return !form->isVisible(); }, 8000)) << "the form closes when the list ended";
    // Still one box after the form has gone: the delayed close does not ask again.
    EXPECT_EQ(boxes->Calls().size(), 1u);
    SetMessageBoxService(previous);
    delete form;
}

// The PC's identity.
class IdentitySandbox : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!InSandbox())
            GTEST_SKIP() << "runs only inside run-in-sandbox";
    }
};

// With no adapter, the same message stands in for the address and is the single entry of the
// address list. Callers therefore get text that is no IP address, while the MAC is empty.
TEST_F(IdentitySandbox, OnlyLoopbackMeansNoAdapter)
{
    TQvUDPS udps(nullptr);
    const QString none = QStringLiteral("No network adapter on the local computer.");
    EXPECT_EQ(udps.pcIP(), none);
    ASSERT_EQ(udps.pcIPs()->Count(), 1);
    EXPECT_EQ(udps.pcIPs()->Strings(0), none);
    EXPECT_EQ(udps.pcMAC(), QString());
    EXPECT_FALSE(udps.pcName().isEmpty());
}

TEST_F(IdentitySandbox, AnAdapterWithADefaultRouteGivesTheAddressAndMac)
{
    // Creating the pair depends on the kernel and on privileges, so a failure here skips the test
    // instead of failing it.
    if (!RunCommand("ip link add wlv0 type veth peer name wlv1 2>/dev/null"))
        GTEST_SKIP() << "no veth pair can be made here";
    ASSERT_TRUE(RunCommand("ip link set wlv0 address 02:11:22:33:44:55 && ip addr add 10.200.0.2/24 dev wlv0 && "
                    "ip link set wlv0 up && ip link set wlv1 up && ip route add default via 10.200.0.1 dev wlv0"));
    TQvUDPS udps(nullptr);
    EXPECT_EQ(udps.pcIP(), QStringLiteral("10.200.0.2"));
    EXPECT_TRUE(udps.pcIPs()->IndexOf(QStringLiteral("10.200.0.2")) >= 0);
    // Six bytes as two hex digits each make 12 characters, so there is no room for separators.
    EXPECT_EQ(udps.pcMAC().size(), 12);
    EXPECT_TRUE(udps.pcMAC() == QLatin1String("021122334455") || !udps.pcMAC().contains(QLatin1Char('-')))
        << udps.pcMAC().toStdString();
    TStringList macs;
    // The adapter list gives the same address with dashes, 17 characters, where pcMAC gives 12.
    ReadAdapterList(&macs, false, false, true);
    EXPECT_EQ(macs.Text(), QStringLiteral("02-11-22-33-44-55\r\n"));
    // Deleting one end of a veth pair removes the other too, along with the address and route.
    // Left in place, they would break a later test that expects just loopback in this namespace.
    RunCommand("ip link del wlv0");
}

// The main window's module list inside the sandbox.
using WindowListSandbox = SandboxWindowFixture;

TEST_F(WindowListSandbox, GetWifiListFillsTheRowsAndADoubleClickTheEdits)
{
    auto twenty = ModuleAt("127.0.0.20", 8899);
    auto three = ModuleAt("127.0.0.3", 8898);
    Open();
    Form->Button4Click(Form);
    ASSERT_TRUE(PumpUntil([this] { return Form->ListView1->Items()->Count() == 2; }, 8000));
    TListItem* first = Form->ListView1->Items()->Item(0);
    EXPECT_EQ(first->Caption(), QStringLiteral("127.0.0.20"));
    // The sub-items follow the order port, name, baud rate; the name is the default one of
    // ModuleAt.
    EXPECT_EQ(first->SubItems()->Text(), QStringLiteral("8899\r\nKOVIX-WIFI\r\n115200\r\n"));
    EXPECT_EQ(Form->ListView1->Items()->Item(1)->Caption(), QStringLiteral("127.0.0.3"));
    // The handler is called directly, without a mouse click that would select a row, so the
    // selection is set first. The second row is used so that taking the first by mistake would be
    // noticed.
    Form->ListView1->Items()->Item(1)->SetSelected(true);
    Form->ListView1DblClick(Form);
    EXPECT_EQ(Form->edRemoteIP->Text(), QStringLiteral("127.0.0.3"));
    EXPECT_EQ(Form->edRemotePort->Text(), QStringLiteral("8898"));
}

TEST_F(WindowListSandbox, NoModuleReportsTheTimeoutAndClosingWaitsForTheList)
{
    Open();
    std::vector<QString> statuses;
    // Set up before the button is pressed, so that the first status of the list is caught.
    RecordBootloadStatuses(statuses);
    Form->Button4Click(Form);
    // The list has just started and no messages were pumped since, so this close meets a running
    // worker.
    Form->Close();
    ASSERT_GE(Boxes->Calls().size(), 1u);
    EXPECT_EQ(Boxes->Calls()[0].Text, QStringLiteral("Wait for QvBootloader Thread end"));
    ASSERT_TRUE(PumpUntil([this] { return !Form->isVisible(); }, 8000)) << "the window closes itself";
    // The window closes by itself after the timeout, without a second message box.
    EXPECT_EQ(Boxes->Calls().size(), 1u);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front(), QStringLiteral("Get WiFi modules list - Timeout"));
}

} // namespace
