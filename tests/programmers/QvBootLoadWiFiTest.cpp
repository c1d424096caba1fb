// The bootloader component's WiFi road against the fake board's WiFi module on its own
// loopback address: the connection check and its answers, STOP, the address rule, the hidden
// window's messages and the close guard.
#include "link/blocksock.h"
#include "platform/core/Application.h"
#include "platform/core/Thread.h"
#include "platform/gui/Forms.h"
#include "programmers/CheckWiFiThreadU.h"
#include "programmers/QvBootLoad.h"
#include "support/PumpUntil.h"
#include "support/fakeboard/FakeBoard.h"
#include "support/fakeboard/UdpModule.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// Runs TQvBootload and its TCheckWiFi worker against a fake board whose WiFi module listens on a
// loopback address, and compares the events raised with the requests the module received. The
// socket layer is brought up once for the whole test program. The BootloadTest fixture starts the
// board, hands its address and port to the component and records events as text; a test then
// switches WiFi on and pumps messages until the answer has arrived. Uploads over the data port
// come after such a connection. The remaining tests need no board: they post messages to the
// component's hidden window, or check text handling and the form's close guard.
class SocketEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        InitializeSockApi();
        InitializeBlockSock();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp.
        FinalizeBlockSock();
        FinalizeSockApi();
    }
};

// The variable exists only so that the call runs during static initialisation, before the tests
// start. gtest takes ownership of the environment and deletes it.
const auto* const Registered = ::testing::AddGlobalTestEnvironment(new SocketEnvironment);

struct Status {
    QString Description;
    int Error = 0;
    bool operator==(const Status&) const = default;
};

// What the component reported, in order: "connect:1", "status:<text>:<code>", ...
class BootloadTest : public ::testing::Test {
protected:
    // The board starts first, because the module's address and port are read from it. They are
    // handed over while the component is not connected, as a connected one refuses to change them.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(board.StartUdp(fakeboard::UdpModuleOptions{}, &error)) << error;
        module = board.Udp();
        boot = std::make_unique<TQvBootload>(nullptr);
        boot->OnWiFiConnect = [this](TObject*, bool success) {
            events.push_back(QStringLiteral("connect:%1").arg(success ? 1 : 0));
        };
        boot->OnStatus = [this](TObject*, const QString& text, int code) {
            events.push_back(QStringLiteral("status:%1:%2").arg(text).arg(code));
        };
        boot->SetRemoteIP(QString::fromStdString(module->Address()));
        boot->SetRemotePort(QString::number(module->DataPort()));
    }

    // The requests that reached the command port, in order.
    std::vector<std::string> CommandRequests() const
    {
        // Requests that came by another transport are left out, so data port traffic does not
        // disturb the comparison.
        std::vector<std::string> lines;
        for (const fakeboard::Request& request : board.Transcript()) {
            if (request.transport == fakeboard::Transport::Command)
                lines.push_back(request.line);
        }
        return lines;
    }

    // Returns as soon as at least this many events are there. An extra event already recorded
    // shows up in the exact comparison that follows, but one that comes later does not.
    bool WaitForEvents(size_t count, int timeoutMs = 5000)
    {
        return PumpUntil([&] { return events.size() >= count; }, timeoutMs);
    }

    // Declared before the component, so the board and its module are still alive while the
    // component is destroyed. The module pointer owns nothing.
    fakeboard::FakeBoard board;
    fakeboard::UdpModule* module = nullptr;
    std::unique_ptr<TQvBootload> boot;
    std::vector<QString> events;
};

TEST_F(BootloadTest, CheckSendsTheSixRequestsInOrderAndConnects)
{
    // Makes the module answer the "+ok" step. Without that answer the check still succeeds, only
    // later, as the next test shows.
    module->SetAnswerOk(true);
    EXPECT_EQ(boot->WifiPassword(), QString());
    // This only starts the check. The new state and both events come with the answer, while
    // messages are pumped.
    boot->SetWiFiActive(true);
    EXPECT_EQ(boot->WifiPassword(), QStringLiteral("QZ-B27PROBETASKER")) << "a blank pass phrase gets the default";
    EXPECT_FALSE(boot->WiFiActive()) << "the state changes with the answer";
    ASSERT_TRUE(WaitForEvents(2));
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("connect:1"), QStringLiteral("status:WiFi Connected Success:0")}));
    EXPECT_TRUE(boot->WiFiActive());
    EXPECT_EQ(CommandRequests(), (std::vector<std::string>{"QZ-B27PROBETASKER", "+ok", "AT+\r", "AT+CID\r",
                                                           "AT+NETP=?\r", "AT+UART\r"}));
    // The answer set the state itself: no second check started.
    WaitPumpingMessages(200);
    // Still six after a further 200 ms of pumping, in which a second check would have sent its
    // first request.
    EXPECT_EQ(CommandRequests().size(), 6u);
}

TEST_F(BootloadTest, AnUnansweredOkStepOnlyDelaysTheCheck)
{
    // A pass phrase of spaces alone counts as blank and is replaced by the default too.
    boot->SetWifiPassword(QStringLiteral("   "));
    boot->SetWiFiActive(true);
    // The limit is raised from 5 to 6 seconds because the check first waits in vain for the "+ok"
    // answer.
    ASSERT_TRUE(WaitForEvents(2, 6000));
    EXPECT_EQ(events.front(), QStringLiteral("connect:1"));
    EXPECT_EQ(boot->WifiPassword(), QStringLiteral("QZ-B27PROBETASKER"));
}

TEST_F(BootloadTest, ModulesThatDoNotQualifyReportTheConnectionProblem)
{
    // A failed check raises three events in this order: the problem with -200, the connect
    // notification with 0, then the disconnected text with -215.
    const std::vector<QString> notConnected = {QStringLiteral("status:WIFI Connection problem:-200"),
                                               QStringLiteral("connect:0"),
                                               QStringLiteral("status:WiFi Disconnected:-215")};
    const struct {
        const char* name;
        std::function<void(fakeboard::UdpModule&)> fault;
    } cases[] = {
        {"silent", [](fakeboard::UdpModule& m) { m.SetSilent(true); }},
        {"another identity", [](fakeboard::UdpModule& m) { m.SetIdentity("OTHER"); }},
        // Mended: too few fields used to leave the check without any answer.
        {"short NETP answer", [](fakeboard::UdpModule& m) { m.SetShortNetp(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The module is shared by the cases, so the faults of the previous one are undone before
        // the next is set. Otherwise "another identity" would still meet a silent module.
        module->SetSilent(false);
        module->SetIdentity("KOVIX");
        module->SetShortNetp(false);
        c.fault(*module);
        events.clear();
        boot->SetWiFiActive(true);
        // Waiting for the third event matters: a comparison made after the first would see an
        // unfinished list.
        ASSERT_TRUE(WaitForEvents(3, 8000));
        EXPECT_EQ(events, notConnected);
        EXPECT_FALSE(boot->WiFiActive());
    }
}

// Workers the system refuses a thread: the connection check answers "not connected" later,
// as a module that is not there does; an upload over the data port ends at once with the UDP
// path's exception status. Neither leaves the component busy, and the next check runs.
TEST_F(BootloadTest, WorkersThatCannotStartEndAsFailures)
{
    module->SetAnswerOk(true);
    // The refusal is used up by the next start of a thread with this name, so the second
    // SetWiFiActive below gets its worker.
    TThread::FailNextStartForTest(QStringLiteral("TCheckWiFi"));
    boot->SetWiFiActive(true);
    EXPECT_TRUE(events.empty()) << "the answer arrives as a module's does, after the call";
    ASSERT_TRUE(WaitForEvents(3));
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("status:WIFI Connection problem:-200"),
                                            QStringLiteral("connect:0"),
                                            QStringLiteral("status:WiFi Disconnected:-215")}));
    EXPECT_FALSE(boot->WiFiActive());
    // The worker never ran, so nothing may have reached the command port.
    EXPECT_TRUE(CommandRequests().empty());

    events.clear();
    // Selects the module's data port for the upload further down. The connection made here is a
    // precondition for it.
    boot->SetUseKOVIX_WIFI(true);
    boot->SetWiFiActive(true);
    ASSERT_TRUE(WaitForEvents(2));
    ASSERT_TRUE(boot->WiFiActive());

    events.clear();
    std::vector<QString> ends;
    boot->OnActionEnd = [&](TObject*, TMBaction action, int status) {
        ends.push_back(QStringLiteral("%1:%2").arg(int(action)).arg(status));
    };
    boot->SetWsadBIN(QByteArray(300, 'x'));
    TThread::FailNextStartForTest(QStringLiteral("TUploadThread"));
    boot->UploadBIN();
    // Compared straight after UploadBIN with no pumping in between: unlike the check's failure,
    // this one is reported inside the call.
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("status:UDP Thread exception error: Thread creation error: "
                                                           "%1:-202")
                                                .arg(QString::fromLocal8Bit(std::strerror(EAGAIN)))}));
    // Action 2 is the upload, as in the successful upload's "end:2:0"; the status -1 marks the
    // failure.
    EXPECT_EQ(ends, (std::vector<QString>{QStringLiteral("2:-1")}));
    EXPECT_FALSE(boot->Busy());
    EXPECT_TRUE(boot->QvBootCanClose());
    WaitPumpingMessages(100);
    // Pumping for another 100 ms gives stray work time to show itself; the data port must still
    // have received nothing.
    EXPECT_TRUE(module->DataDatagrams().empty());
}

TEST_F(BootloadTest, StopRaisesOnlyTheConnectNotification)
{
    module->SetAnswerOk(true);
    boot->SetWiFiActive(true);
    ASSERT_TRUE(WaitForEvents(2));
    events.clear();
    boot->SetWiFiActive(false);
    // Read without pumping, since switching off notifies inside the call. No status text goes with
    // it, unlike a failed check.
    EXPECT_EQ(events, std::vector<QString>{QStringLiteral("connect:0")});
    EXPECT_FALSE(boot->WiFiActive());
}

TEST_F(BootloadTest, AddressAndPortAreKeptWhileConnected)
{
    module->SetAnswerOk(true);
    const QString address = boot->RemoteIP();
    boot->SetWiFiActive(true);
    ASSERT_TRUE(WaitForEvents(2));
    // While connected a different address is dropped: the old one stays and the refusal is
    // remembered in a flag.
    boot->SetRemoteIP(QStringLiteral("127.0.0.99"));
    EXPECT_EQ(boot->RemoteIP(), address);
    EXPECT_TRUE(boot->RemoteIPChangeRefused());
    boot->SetRemotePort(QStringLiteral("1"));
    EXPECT_TRUE(boot->RemotePortChangeRefused());
    // Setting the address already in use is no change, so it is accepted and clears the flag.
    boot->SetRemoteIP(address);
    EXPECT_FALSE(boot->RemoteIPChangeRefused());
    boot->SetWiFiActive(false);
    // Once WiFi is switched off the same new address is taken.
    boot->SetRemoteIP(QStringLiteral("127.0.0.99"));
    EXPECT_EQ(boot->RemoteIP(), QStringLiteral("127.0.0.99"));
}

// A list query writes its result text into its own slot of the shared block.
TEST_F(BootloadTest, AListQueryFillsItsSlot)
{
    module->SetAnswerOk(true);
    auto results = std::make_shared<TWiFiQueryResults>();
    // Two slots with the query on index 1, so that a write to the wrong place would show in slot
    // 0.
    results->Slots.assign(2, QString());
    auto* query = new TCheckWiFi(results, 1);
    query->RemoteIP = QString::fromStdString(module->Address());
    query->Password = QStringLiteral("QZ-B27PROBETASKER");
    query->Start();
    // The worker fills the slot from its own thread, so the text is copied under the block's lock
    // and examined after the lock is released.
    const auto slot = [&] {
        results->Lock.Enter();
        const QString text = results->Slots[1];
        results->Lock.Leave();
        return text;
    };
    ASSERT_TRUE(PumpUntil([&] { return !slot().isEmpty(); }, 5000));
    // The slot holds the data port, protocol, role and baud rate, with a comma after the last
    // field as well.
    EXPECT_EQ(slot(), QStringLiteral("%1,UDP,Server,115200,").arg(module->DataPort()));
    results->Lock.Enter();
    EXPECT_EQ(results->Slots[0], QString());
    results->Lock.Leave();
}

// A query that outlives its list: the list let go of the block, the query still writes into
// it when its slow module finally answers, and the block goes with the query.
TEST_F(BootloadTest, AQueryOutlivingItsListWritesOnlyToItsOwnBlock)
{
    // The slow answer keeps the query running after the inner scope below has ended, which is the
    // situation under test.
    module->SetSlow(true);
    module->SetAnswerOk(true);
    // A weak pointer watches the block without keeping it alive, so it expires when the last real
    // owner lets go.
    std::weak_ptr<TWiFiQueryResults> watched;
    {
        // This is the test's only owning pointer and it ends with the scope. From then on the
        // query alone holds the block.
        auto results = std::make_shared<TWiFiQueryResults>();
        results->Slots.assign(1, QString());
        watched = results;
        auto* query = new TCheckWiFi(results, 0);
        query->RemoteIP = QString::fromStdString(module->Address());
        query->Password = QStringLiteral("QZ-B27PROBETASKER");
        query->Start();
    }
    EXPECT_FALSE(watched.expired()) << "the running query holds the block";
    ASSERT_TRUE(PumpUntil([&] { return watched.expired(); }, 10000)) << "the query ended and freed the block";
}

TEST(CheckWiFi, WhiteSpaceOfEveryKindIsRemoved)
{
    // White space is taken out from inside the words as well as from the ends, beyond ASCII too:
    // "+o", CR, LF, "k" joins to "+ok", and "KO", U+0085, "VI", U+00A0, "X" joins to "KOVIX". The
    // case of the letters stays.
    const QString text = QStringLiteral(" \t+o\r\nk\x0B\x0C=KO\u0085VI\u00A0X\u2028\u2029\u3000");
    EXPECT_EQ(TCheckWiFi::WithoutWhiteSpace(text), QStringLiteral("+ok=KOVIX"));
}

// The hidden window's messages, posted as a worker posts them.
TEST(BootloadMessages, StatusListActionAndProgressReachTheEvents)
{
    TQvBootload boot(nullptr);
    std::vector<QString> log;
    boot.OnStatus = [&](TObject*, const QString& text, int code) { log.push_back(text + QString::number(code)); };
    boot.OnUploadProgress = [&](TObject*, const QString& time, int percent) {
        log.push_back(time + QString::number(percent));
    };
    std::vector<TWIFIitem> list;
    boot.OnGetWiFiList = [&](TObject*, const std::vector<TWIFIitem>& items, int count) {
        list = items;
        log.push_back(QStringLiteral("list%1").arg(count));
    };
    ASSERT_TRUE(PostTextMessage(boot.WindowHandle(), WM_BLS_STATUS, QStringLiteral("Timeout"), -200));
    // A percentage above the range is cut: 150 is posted and 100 reaches the event.
    ASSERT_TRUE(PostTextMessage(boot.WindowHandle(), WM_BLS_PROGRESS, QStringLiteral("00 m 01 s 000 ms "), 150));
    ASSERT_TRUE(PostTextMessage(boot.WindowHandle(), WM_BLS_WIFI_LIST,
                                QStringLiteral("127.0.0.20,8899,UDP,Server,115200,A\r\n127.0.0.3,8898,UDP"), 2));
    // The text is empty here because the action travels in the number; CurrentAction gives it back
    // below.
    ASSERT_TRUE(PostTextMessage(boot.WindowHandle(), WM_BLS_ACTION, QString(), _wifi_list));
    // Posted last on purpose. Messages are handled in order, so once ActionStatus shows 2 the
    // earlier ones have been handled as well. Its text raises no event, hence no "ignored" in the
    // log.
    ASSERT_TRUE(PostTextMessage(boot.WindowHandle(), WM_BLS_ACTION_STATUS, QStringLiteral("ignored"), 2));
    ASSERT_TRUE(PumpUntil([&] { return boot.ActionStatus() == 2; }, 2000));
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("Timeout-200"), QStringLiteral("00 m 01 s 000 ms 100"),
                                         QStringLiteral("list2")}));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].IP, QStringLiteral("127.0.0.20"));
    EXPECT_EQ(list[0].Name, QStringLiteral("A"));
    EXPECT_EQ(list[0].Baudrate, QStringLiteral("115200"));
    // A line with fewer than six fields fills what it has.
    EXPECT_EQ(list[1].Port, QStringLiteral("8898"));
    // The second line ends after its third field, UDP, so the field that follows stays empty.
    EXPECT_EQ(list[1].cln_srv, QString());
    EXPECT_EQ(boot.CurrentAction(), _wifi_list);

    // A text posted to a window that is gone stays with the sender, who frees it.
    const HWND gone = boot.WindowHandle() + 1000;
    EXPECT_FALSE(PostTextMessage(gone, WM_BLS_STATUS, QStringLiteral("lost"), 0));
}

TEST(BootloadMessages, OwnerHeaderIsCutIntoItsSixFields)
{
    TQvBootload boot(nullptr);
    // What was set must come back with the same separators, and an empty header must come back
    // empty, not as a row of commas.
    boot.SetOwnerHeader(QStringLiteral("x, &, *, 64, 0x3800, BOOT"));
    EXPECT_EQ(boot.GetOwnerHeader(), QStringLiteral("x, &, *, 64, 0x3800, BOOT"));
    boot.SetOwnerHeader(QString());
    EXPECT_EQ(boot.GetOwnerHeader(), QString());
}

// The close guard needs a worker that runs: the module list runs only in a network
// namespace (it broadcasts), so it is checked there. Here: the guard is installed and
// removed, and lets the close pass while idle.
TEST(BootloadCloseGuard, IdleComponentLetsTheFormClose)
{
    auto* form = new TForm(nullptr);
    bool ownHandlerRan = false;
    // Set before the component exists, so that the component finds a handler to save, to call from
    // its own guard and to put back when it is destroyed.
    form->OnCloseQuery = [&](TObject*, bool&) { ownHandlerRan = true; };
    {
        // The component has the form as its owner but lives on the stack, so it must be gone
        // before the form is deleted. The inner scope sees to that.
        TQvBootload boot(form);
        EXPECT_TRUE(form->CloseQuery());
        EXPECT_TRUE(ownHandlerRan);
        EXPECT_TRUE(boot.QvBootCanClose());
    }
    // Cleared so that the next check proves a new call and not the one made while the guard was
    // installed.
    ownHandlerRan = false;
    form->CloseQuery();
    EXPECT_TRUE(ownHandlerRan) << "the saved handler is back";
    delete form;
}

} // namespace

namespace {

// Byte i is (i * 11 + 1) modulo 256, so neighbouring pages differ and a page written twice or in
// the wrong place is noticed: byte 0 is 1, while byte 128 is 129.
QByteArray UdpTestImage(int size)
{
    QByteArray image;
    for (int i = 0; i < size; ++i)
        image += char((i * 11 + 1) & 0xFF);
    return image;
}

// An upload over the module's data port once the module is connected: the same bytes as
// over the serial port, each page one datagram.
TEST_F(BootloadTest, AnUploadOverTheDataPortFillsTheFlash)
{
    module->SetAnswerOk(true);
    boot->SetUseKOVIX_WIFI(true);
    boot->SetWiFiActive(true);
    ASSERT_TRUE(WaitForEvents(2));
    ASSERT_TRUE(boot->WiFiActive());
    // Drops the two connection events, so that a status raised by the upload itself would stand
    // out.
    events.clear();
    std::vector<QString> upload;
    boot->OnInfoBLS = [&](TObject*, const TBLSINFO& info, TMBaction action, bool&) {
        upload.push_back(QStringLiteral("info:%1:%2,%3").arg(int(action)).arg(info.PageSize).arg(info.Microcontroller));
    };
    boot->OnUploadStart = [&](TObject*, int size) { upload.push_back(QStringLiteral("start:%1").arg(size)); };
    boot->OnUploadProgress = [&](TObject*, const QString&, int percent) {
        upload.push_back(QStringLiteral("progress:%1").arg(percent));
    };
    boot->OnUploadOK = [&](TObject*) { upload.push_back(QStringLiteral("ok")); };
    bool ended = false;
    boot->OnActionEnd = [&](TObject*, TMBaction action, int status) {
        upload.push_back(QStringLiteral("end:%1:%2").arg(int(action)).arg(status));
        ended = true;
    };

    const QByteArray image = UdpTestImage(300);
    boot->SetWsadBIN(image);
    boot->UploadBIN();
    ASSERT_TRUE(PumpUntil([&] { return ended; }, 20000));
    // 300 bytes fill three pages of 128, so the announced size is 384. After each page the
    // percentage is rounded down: 1 of 3 gives 33, 2 of 3 gives 66.
    EXPECT_EQ(upload, (std::vector<QString>{QStringLiteral("info:2:128,atmega32"), QStringLiteral("start:384"),
                                           QStringLiteral("progress:33"), QStringLiteral("progress:66"),
                                           QStringLiteral("progress:100"), QStringLiteral("ok"),
                                           QStringLiteral("end:2:0")}));
    // The front element is read only when the check fails, for gtest evaluates the streamed text
    // in its failure branch alone. With an empty list it is not touched.
    EXPECT_TRUE(events.empty()) << events.front().toStdString();
    // The board takes the last page and the end byte after the worker sent them.
    ASSERT_TRUE(PumpUntil([&] { return !board.InBootloader(); }));

    // The last page holds 300 - 256 = 44 bytes of the image, and the other 84 are filled with
    // 0xFF, the value of erased flash.
    QByteArray padded = image + QByteArray(84, char(0xFF));
    const std::vector<uint8_t> flash = board.Flash();
    EXPECT_TRUE(QByteArray(reinterpret_cast<const char*>(flash.data()), 384) == padded);
    EXPECT_TRUE(board.BootViolations().empty());
    // The data port's datagrams: CR, the reset, "u", "i", "w", three pages, 00h.
    const std::vector<std::string> datagrams = module->DataDatagrams();
    // Five datagrams before the data, three pages and the end byte make nine.
    ASSERT_EQ(datagrams.size(), 9u);
    EXPECT_EQ(datagrams[0], "\r");
    EXPECT_EQ(datagrams[1], "AT+RST?\r");
    EXPECT_EQ(datagrams[2], "u");
    EXPECT_EQ(datagrams[3], "i");
    EXPECT_EQ(datagrams[4], "w");
    // A page travels as the byte 01h followed by its 128 bytes, all in one datagram.
    for (int page = 0; page < 3; ++page)
        EXPECT_TRUE(datagrams[size_t(5 + page)] == '\x01' + padded.mid(page * 128, 128).toStdString()) << page;
    // Built from a count and a character, because a plain "\0" literal would give an empty string.
    EXPECT_EQ(datagrams[8], std::string(1, '\0'));
}

TEST_F(BootloadTest, ARefusedAddressChangeRefusesTheUpload)
{
    module->SetAnswerOk(true);
    boot->SetUseKOVIX_WIFI(true);
    boot->SetWiFiActive(true);
    ASSERT_TRUE(WaitForEvents(2));
    events.clear();
    bool ended = false;
    boot->OnActionEnd = [&](TObject*, TMBaction, int) { ended = true; };
    // The refusal raises nothing by itself; it is the upload started after it that reports the
    // problem.
    boot->SetRemoteIP(QStringLiteral("127.0.0.99"));
    boot->UploadBIN();
    EXPECT_EQ(events, (std::vector<QString>{
                          QStringLiteral("status:Can't change IP address or port while WiFi is connected!:-200")}));
    EXPECT_FALSE(boot->Busy());
    WaitPumpingMessages(100);
    // An upload that is refused before it starts has no end to report, so OnActionEnd stays silent
    // even after more pumping.
    EXPECT_FALSE(ended);
}

TEST_F(BootloadTest, NoBootloaderBehindTheModuleEndsAsACheck)
{
    module->SetAnswerOk(true);
    auto options = board.Bootloader();
    // Only the bootloader is taken away. The WiFi module still answers, so the connection below
    // succeeds and the failure comes from the upload alone.
    options.present = false;
    board.SetBootloader(options);
    boot->SetUseKOVIX_WIFI(true);
    boot->SetWiFiActive(true);
    ASSERT_TRUE(WaitForEvents(2));
    events.clear();
    std::vector<QString> ends;
    boot->OnActionEnd = [&](TObject*, TMBaction action, int status) {
        ends.push_back(QStringLiteral("%1:%2").arg(int(action)).arg(status));
    };
    boot->SetWsadBIN(UdpTestImage(10));
    boot->UploadBIN();
    // The long limit leaves room for the attempts to reach a bootloader that never answers.
    ASSERT_TRUE(PumpUntil([&] { return !ends.empty(); }, 30000));
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("status:%1:%2 - no response from BLS:-100")
                                                .arg(boot->RemoteIP(), boot->RemotePort())}));
    // The end carries action 1, not the upload's 2: the run stopped while still checking for the
    // bootloader, before any page was sent.
    EXPECT_EQ(ends, (std::vector<QString>{QStringLiteral("1:-1")}));
}

} // namespace
