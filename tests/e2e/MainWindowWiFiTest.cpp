// The main window over WiFi against the fake board behind its WiFi module on the test's own
// loopback address: connecting, identification, the board's work paced, in bursts and with
// split lines, loss and return of the module, STOP, and closing.
#include "e2e/MainWindowFixture.h"
#include "e2e/MainWindowLook.h"

#include "link/QvUDPS.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/rtl/IniFiles.h"
#include "support/MenuTestSupport.h"
#include "support/fakeboard/UdpModule.h"
#include "ui/controls/VodGlassButton.h"
#include "ui/controls/VodProgressBar.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextEdit>

namespace {

// Drives the window's own controls in the test process and judges the result twice: by what the
// window shows and by what the fake board and its module recorded. StartModule writes the INI from
// the running module's address and port, so it has to come before the window opens; FireFtdiScan
// then sets the auto-connect going. OpenOnWiFi bundles these steps and returns after
// identification, which gives most tests a settled link to start from. Waiting is done by pumping
// messages, since the window reacts only while its events are processed.
constexpr TColor LampOn = 0xFFFF00;
constexpr TColor LampOff = 0x800000;

void Click(TControl* control)
{
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(control->width() / 2, control->height() / 2));
}

} // namespace

// Adds the module and the WiFi steps to the main window fixture, which supplies Form, Board, the
// panel texts and the waits. Tests that need the module silent or slow from the first check call
// StartModule and Open themselves; the others use OpenOnWiFi.
class MainWindowWiFi : public MainWindowFixture {
protected:
    // The fake board behind its module, and an INI that ticks WiFi and names the module.
    void StartModule()
    {
        Board = std::make_unique<fakeboard::FakeBoard>();
        std::string error;
        // The module must be running before its address and port can be read for the INI below.
        ASSERT_TRUE(Board->StartUdp(fakeboard::UdpModuleOptions{}, &error)) << error;
        Module = Board->Udp();
        WriteFile(IniPath(), "[set]\r\nuse_wifi=1\r\nremote_ip=" + QByteArray::fromStdString(Module->Address()) +
                                 "\r\nremote_port=" + QByteArray::number(Module->DataPort()) + "\r\n");
    }

    // Compares the whole text of panel 0, so an intermediate text in that panel does not count as
    // connected.
    bool WaitForWiFiUp(int timeoutMs = 8000) const
    {
        return PumpUntil([this] { return Panel(0) == WiFiLinkPanelText(); }, timeoutMs);
    }

    // The module, the window, the first FTDI report: the check runs and passes.
    void OpenOnWiFi(bool quickCheck = true)
    {
        StartModule();
        // Set before the FTDI report, because the check that report starts is already answered
        // according to it. The last wait below is for the version text, so a test begins with the
        // identification's answer already shown.
        Module->SetAnswerOk(quickCheck);
        Open();
        FireFtdiScan();
        ASSERT_TRUE(WaitForWiFiUp()) << "the WiFi check did not pass";
        ASSERT_TRUE(WaitForRequests("ATI1", 1, 5000)) << "no identification request";
        ASSERT_TRUE(PumpUntil([this] { return Panel(1).contains(QLatin1String(" ver: ")); }));
    }

    // Counts the pass phrases received on the command transport, which the tests use to tell one
    // check from the next. Each matching request adds 1 and every other adds 0. The transcript is
    // read from its start, so a test that looks for new checks must compare with an earlier count.
    size_t PassPhrases() const
    {
        size_t count = 0;
        for (const fakeboard::Request& request : Board->Transcript())
            count += request.transport == fakeboard::Transport::Command && request.line == "QZ-B27PROBETASKER";
        return count;
    }

    QString PlainText(TRichEdit* editor) const { return editor->Editor()->toPlainText(); }

    // Scan, read, write and auto read give the serial link's results exactly.
    void BoardWorkGivesTheSerialResults()
    {
        // The steps depend on each other: the read and write below use address A0, and the auto
        // read reuses the address, register and count set for the single read. The text waited for
        // comes with the end of the scan, so the results can be checked without further waiting.
        Click(Form->btnScan);
        ASSERT_TRUE(PumpUntil([this] { return PlainText(Form->Memo1).contains(QLatin1String("Number of detected devices")); }, 20000))
            << Panel(1).toStdString() << " " << Form->ProgBar->Position();
        EXPECT_EQ(Panel(1), QStringLiteral("detected [ 2 ]"));
        EXPECT_EQ(Form->cbxReadAdr->Items()->Text(), QStringLiteral("40\r\nA0\r\n"));
        EXPECT_EQ(Form->cbxWriteAdr->Items()->Text(), QStringLiteral("40\r\nA0\r\n"));
        EXPECT_TRUE(PlainText(Form->Memo1).contains(QLatin1String("Number of detected devices: 2")));
        EXPECT_EQ(Form->ProgBar->Position(), 254);

        Form->PageControl1->SetActivePageIndex(1);
        Form->cbxReadAdr->SetText(QStringLiteral("A0"));
        Form->edReadReg_ADR->SetText(QStringLiteral("5"));
        Form->edReadRegCNT->SetText(QStringLiteral("3"));
        Click(Form->VodGlassButton2);
        // The decimal box has to be empty before the click, as any text in it ends the wait. Three
        // registers from 5 give 5,6,7, so these registers hold their own numbers at this point.
        ASSERT_TRUE(PumpUntil([this] { return !Form->edReadDEC->Text().isEmpty(); }));
        EXPECT_EQ(Form->edReadDEC->Text(), QStringLiteral("5,6,7"));
        EXPECT_EQ(Form->edReadHEX->Text(), QStringLiteral("05,06,07"));

        Form->cbxWriteAdr->SetText(QStringLiteral("A0"));
        // Despite its name this box gives the first register, not a count: its 5 is the second
        // number of the command. The count of 2 comes from the two bytes in edHEX. A0, 5 and 1A,FF
        // thus become 160,5,2,26,255 in decimal.
        Form->edWriteRegCNT->SetText(QStringLiteral("5"));
        Form->rbHEX->SetChecked(true);
        Form->edHEX->SetText(QStringLiteral("1A,FF"));
        Click(Form->VodGlassButton1);
        ASSERT_TRUE(WaitForRequests("AT+WRITE=", 1));
        EXPECT_EQ(Requests("AT+WRITE=").back().line, "AT+WRITE=160,5,2,26,255,");
        EXPECT_EQ(Requests("AT+WRITE=").back().transport, fakeboard::Transport::Udp);
        // The datagrams are compared as sent, with the closing carriage return that the
        // transcript's lines do not have.
        const auto datagrams = Module->DataDatagrams();
        EXPECT_NE(std::find(datagrams.begin(), datagrams.end(), "AT+WRITE=160,5,2,26,255,\r"), datagrams.end())
            << "the write leaves in one datagram";
        // The bytes go to consecutive registers: 26 to register 5 and 255 to register 6.
        EXPECT_EQ(Board->Register(0xA0, 6), 255);

        // The single read above is already in the transcript and must not count towards the four
        // automatic ones.
        const size_t readsBefore = Requests("AT+READ=").size();
        Form->cbxAutoRead->SetChecked(true);
        ASSERT_TRUE(WaitForRequests("AT+READ=", readsBefore + 4, 4000));
        Form->cbxAutoRead->SetChecked(false);
        const auto reads = Requests("AT+READ=");
        // Starting one past readsBefore compares automatic reads only with each other. With one
        // earlier read, the first gap is between entries 2 and 1, and entry 0 is left out.
        for (size_t i = readsBefore + 1; i < reads.size(); ++i) {
            const int64_t gap = reads[i].timeMs - reads[i - 1].timeMs;
            EXPECT_GE(gap, 150);
            EXPECT_LE(gap, 600);
        }
    }

    // Null until StartModule has run; taken from Board, which has to outlive its use.
    fakeboard::UdpModule* Module = nullptr;
};

TEST_F(MainWindowWiFi, ConnectsIdentifiesAndShowsWiFi)
{
    StartModule();
    Open();
    EXPECT_TRUE(Form->btnStartWIFI->Enabled()) << "START is enabled while the box is ticked";
    EXPECT_EQ(Form->btnStartWIFI->Caption(), QStringLiteral("START"));
    EXPECT_TRUE(Form->Button4->Enabled());
    int64_t connectedAt = -1;
    // The window's own handler is kept and called from the replacement; without that call the
    // window would not learn the result of the check.
    const auto connected = Form->QvBootload1->OnWiFiConnect;
    Form->QvBootload1->OnWiFiConnect = [&, connected](TObject* sender, bool success) {
        // Taken from the board's clock, so that it can be subtracted from the request's time
        // below.
        if (success)
            connectedAt = Board->NowMs();
        connected(sender, success);
    };
    // The FTDI manager's first report starts the auto-connect, whose tick presses START.
    FireFtdiScan();
    ASSERT_TRUE(PumpUntil([this] { return Form->btnStartWIFI->Caption() == QLatin1String("wait"); }, 3000));
    EXPECT_FALSE(Form->btnStartWIFI->Enabled());

    ASSERT_TRUE(WaitForWiFiUp());
    EXPECT_EQ(Form->Panel1->Color(), LampOn);
    EXPECT_EQ(Form->btnStartWIFI->Caption(), QStringLiteral("STOP"));
    EXPECT_TRUE(Form->btnStartWIFI->Enabled());
    EXPECT_TRUE(Form->btnScan->Enabled());
    // The element type is spelled out so that each pointer converts to TControl*, whatever the
    // control's class.
    for (TControl* control : std::initializer_list<TControl*>{Form->edRemoteIP, Form->edRemotePort, Form->Label2, Form->Label3})
        EXPECT_FALSE(control->Enabled()) << control->Name().toStdString();

    ASSERT_TRUE(WaitForRequests("ATI1", 1));
    const auto identification = Requests("ATI1");
    ASSERT_EQ(identification.size(), 1u);
    // The whole list is compared, so any other data sent before or with the identification would
    // fail here too.
    EXPECT_EQ(Module->DataDatagrams(), std::vector<std::string>{"ATI1\r"}) << "one 5-byte datagram";
    EXPECT_EQ(identification.front().transport, fakeboard::Transport::Udp);
    const int64_t delay = identification.front().timeMs - connectedAt;
    EXPECT_GE(delay, 950);
    EXPECT_LE(delay, 2500);
    ASSERT_TRUE(PumpUntil([this] { return Panel(1).contains(QLatin1String(" ver: ")); }));
    EXPECT_EQ(Panel(1), QStringLiteral("<FONT face=\"consolas\" size=\"11\" color=\"#EE4400\"><b>WIRELOOK ver: 1.0</b></FONT>"));
}

TEST_F(MainWindowWiFi, BoardWorkPacedAtTwentyMs)
{
    OpenOnWiFi();
    BoardWorkGivesTheSerialResults();
}

// At 2 ms the thread joins many lines into one text: every line is parsed (mended).
TEST_F(MainWindowWiFi, BoardWorkPacedAtTwoMs)
{
    OpenOnWiFi();
    // Set after the link is up, so the new pace applies to the board work and not to the check or
    // the identification.
    Module->SetPaceMs(2);
    BoardWorkGivesTheSerialResults();
}

TEST_F(MainWindowWiFi, BoardWorkInBurstsWithSplitLinesAndEmptyDatagrams)
{
    OpenOnWiFi();
    Module->SetBurst(4);
    Module->SetPartialTail(true);
    Module->SetEmptyBeforeReply(true);
    BoardWorkGivesTheSerialResults();
}

TEST_F(MainWindowWiFi, SilentModuleIsRetriedUntilItAnswers)
{
    StartModule();
    // Must precede the FTDI report, or the first check could be answered.
    Module->SetSilent(true);
    Open();
    FireFtdiScan();
    // The check fails after about 2 s.
    ASSERT_TRUE(PumpUntil([this] { return PassPhrases() >= 1 && Form->btnStartWIFI->Caption() == QLatin1String("START"); }, 5000));
    EXPECT_TRUE(Panel(0).contains(QLatin1String("???")));
    EXPECT_EQ(Form->Panel1->Color(), LampOff);
    EXPECT_TRUE(Form->btnStartWIFI->Enabled()) << "mended: START is usable after a failed check";
    EXPECT_FALSE(Form->btnScan->Enabled());
    // The status handler's auto-connect repeats the check.
    ASSERT_TRUE(PumpUntil([this] { return PassPhrases() >= 2; }, 6000));
    // The second check may still fail, having begun in silence; the longer wait leaves time for a
    // later one.
    Module->SetSilent(false);
    ASSERT_TRUE(WaitForWiFiUp(10000));
    EXPECT_TRUE(WaitForRequests("ATI1", 1, 5000));
}

TEST_F(MainWindowWiFi, UnpluggingTheModuleChangesNothingOnScreen)
{
    OpenOnWiFi();
    Module->Unplug();
    // No event marks that nothing happened, so the test lets a fixed time pass before looking.
    WaitPumpingMessages(1500);
    EXPECT_EQ(Panel(0), WiFiLinkPanelText());
    EXPECT_EQ(Form->Panel1->Color(), LampOn);
    std::string error;
    ASSERT_TRUE(Module->Replug(&error)) << error;
}

TEST_F(MainWindowWiFi, StopEndsTheLinkWithoutAnotherCheckAndStartConnectsAgain)
{
    OpenOnWiFi();
    // Taken while the link is up, as the base for showing that STOP causes no further check.
    const size_t checks = PassPhrases();
    Click(Form->btnStartWIFI);
    // Nothing is pumped between the click and these checks: STOP must have finished, thread
    // included, when the click returns.
    EXPECT_TRUE(Panel(0).contains(QLatin1String("???")));
    EXPECT_EQ(Form->Panel1->Color(), LampOff);
    EXPECT_EQ(Form->btnStartWIFI->Caption(), QStringLiteral("START"));
    EXPECT_TRUE(Form->btnStartWIFI->Enabled());
    EXPECT_FALSE(Form->QvUDPS1->ThreadRunning());
    EXPECT_TRUE(Form->edRemoteIP->Enabled());
    WaitPumpingMessages(1500);
    EXPECT_EQ(PassPhrases(), checks) << "no check follows a STOP";

    Click(Form->btnStartWIFI);
    ASSERT_TRUE(WaitForWiFiUp());
    EXPECT_TRUE(Form->QvUDPS1->ThreadRunning());
}

TEST_F(MainWindowWiFi, ADoubleClickTakesAModuleOnlyWhileTheLinkIsDown)
{
    OpenOnWiFi();
    // The caption holds the address and the first sub-item the port. Both differ from the
    // module's, so a row taken by mistake would show in the boxes.
    TListItem* row = Form->ListView1->Items()->Add();
    row->SetCaption(QStringLiteral("127.0.0.77"));
    row->SubItems()->Add(QStringLiteral("7777"));
    row->SetSelected(true);
    const QString address = Form->edRemoteIP->Text();
    Form->ListView1DblClick(Form);
    EXPECT_EQ(Form->edRemoteIP->Text(), address);
    Click(Form->btnStartWIFI);
    Form->ListView1DblClick(Form);
    EXPECT_EQ(Form->edRemoteIP->Text(), QStringLiteral("127.0.0.77"));
    EXPECT_EQ(Form->edRemotePort->Text(), QStringLiteral("7777"));
}

TEST_F(MainWindowWiFi, ClosingWithWiFiUpWritesTheSettingsAndEndsTheThread)
{
    OpenOnWiFi();
    const std::string address = Module->Address();
    ASSERT_TRUE(Form->QvUDPS1->ThreadRunning());
    // Closed here before CloseWindow, so that the form can still be asked about its thread and
    // socket.
    Form->Close();
    EXPECT_FALSE(Form->QvUDPS1->ThreadRunning()) << "the close ends the UDP thread";
    EXPECT_FALSE(Form->QvUDPS1->UDPActive());
    CloseWindow();
    TIniFile ini(IniPath());
    // The defaults, false and an empty string, differ from the expected values, so a missing key
    // fails the test.
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("set"), QStringLiteral("use_wifi"), false));
    EXPECT_EQ(ini.ReadString(QStringLiteral("set"), QStringLiteral("remote_ip"), QString()), QString::fromStdString(address));
    EXPECT_EQ(ini.ReadString(QStringLiteral("set"), QStringLiteral("remote_port"), QString()),
              QString::number(Module->DataPort()));
}

TEST_F(MainWindowWiFi, ClosingDuringACheckIsSafe)
{
    StartModule();
    // Keeps the answer outstanding, so that the window closes between the pass phrase and the
    // reply.
    Module->SetSlow(true);
    Open();
    FireFtdiScan();
    ASSERT_TRUE(PumpUntil([this] { return PassPhrases() >= 1; }, 3000));
    CloseWindow();
    // The check's late answer finds no window; nothing else happens.
    WaitPumpingMessages(2500);
}

// While the link is up the remote IP and port boxes are disabled: a right click on either
// opens no edit menu, so its Paste cannot reach them, and neither do the clipboard keys;
// STOP and START then connect to the module they named.
TEST_F(MainWindowWiFi, TheDisabledRemoteBoxesTakeNoPasteWhileTheLinkIsUp)
{
    OpenOnWiFi();
    Form->PageControl1->SetActivePageIndex(SettingsPage);
    QApplication::setActiveWindow(Form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    const QString address = Form->edRemoteIP->Text();
    const QString port = Form->edRemotePort->Text();
    for (TEdit* box : {Form->edRemoteIP, Form->edRemotePort}) {
        SCOPED_TRACE(box->Name().toStdString());
        ASSERT_FALSE(box->Enabled());
        ASSERT_TRUE(box->isVisible());
        // Differs from both the address and the port, so a paste into either box would change its
        // text.
        QGuiApplication::clipboard()->setText(QStringLiteral("HELLO"));
        MenuWatch watch;
        // Should a menu open after all, its Paste is chosen, so the fault would also show in the
        // texts compared after the loop.
        watch.Act = [](QMenu* menu) { MenuWatch::Trigger(menu, QStringLiteral("&Paste")); };
        // Sent to the window instead of the box, so that Qt finds the receiver itself, as it does
        // for a real click.
        QTest::mouseClick(Form->windowHandle(), Qt::RightButton, Qt::NoModifier,
            box->mapTo(Form, QPoint(box->width() / 2, box->height() / 2)));
        QCoreApplication::processEvents();
        for (const MenuWatch::Shown& shown : watch.Menus)
            EXPECT_NE(shown.Name, QStringLiteral("EditMenu"));
        QTest::keyClick(Form->windowHandle(), Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(Form->windowHandle(), Qt::Key_Insert, Qt::ShiftModifier);
    }
    EXPECT_EQ(Form->edRemoteIP->Text().toStdString(), address.toStdString());
    EXPECT_EQ(Form->edRemotePort->Text().toStdString(), port.toStdString());
    // The first click is STOP, which enables the boxes at once; the second is START, which
    // connects with the texts they hold.
    Click(Form->btnStartWIFI);
    ASSERT_TRUE(Form->edRemoteIP->Enabled());
    Click(Form->btnStartWIFI);
    EXPECT_TRUE(WaitForWiFiUp());
}
