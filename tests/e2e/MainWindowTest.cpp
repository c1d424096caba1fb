// The main window end to end: start-up settings, the auto-connect and identification, the
// scan with the chip list, the terminal's reads and writes, unplugging, closing.
#include "e2e/MainWindowFixture.h"

#include "app/QvFormSR.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Registry.h"
#include "ui/controls/VodEdit.h"
#include "ui/controls/VodGlassButton.h"
#include "ui/controls/VodProgressBar.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// The character format of the last character of the first occurrence of text in the result
// pane.
QTextCharFormat FormatAt(TRichEdit* editor, const QString& text)
{
    QTextDocument* document = editor->Editor()->document();
    QTextCursor cursor = document->find(text);
    // Text that is not found gives a default format, so a check for a particular colour fails
    // instead of reading some other character.
    if (cursor.isNull())
        return {};
    // Moving the cursor drops the selection and leaves it behind the last matched character.
    // charFormat describes the character before the cursor, so a search for "Addr:" returns the
    // format of its colon.
    cursor.setPosition(cursor.selectionEnd());
    return cursor.charFormat();
}

QString PlainText(TRichEdit* editor)
{
    return editor->Editor()->toPlainText();
}

// A scan is 130 progress lines, each repainting the progress bar and the status bar: under
// AddressSanitizer with full stack unwinding on every allocation it takes 5 to 13 seconds.
constexpr int ScanTimeoutMs = 60000;

void Click(TControl* control)
{
    // The press and release are delivered before this returns, so what a click handler does
    // directly can be checked on the next line. Replies from the board still need a pumping wait.
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(control->width() / 2, control->height() / 2));
}

} // namespace

class MainWindowStartup : public MainWindowFixture {};

// No board is started and no FTDI scan is fired, so the window stays unconnected and shows what
// start-up alone produces.
TEST_F(MainWindowStartup, WithoutIniOrChipListTheDefaultsShow)
{
    // A registry value alone does not survive start-up: the INI default replaces it.
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("Software\\ZEP_WIRELOOK"), true));
    registry.WriteString(QStringLiteral("comport"), QStringLiteral("COM9"));
    registry.CloseKey();

    // The window opens only after the registry value is in place. COM9 would show in ComboBox1 if
    // it won over the default; COM1 is expected.
    Open();
    EXPECT_FALSE(Form->cbxUseKovixWIFI->Checked());
    EXPECT_EQ(Form->edRemoteIP->Text(), QString());
    EXPECT_EQ(Form->edRemotePort->Text(), QString());
    EXPECT_EQ(Form->ComboBox1->Text(), QStringLiteral("COM1"));
    EXPECT_EQ(Panel(1), QStringLiteral("\"i2c_tables.txt\" not found"));
    EXPECT_EQ(Form->i2cPartsList->Count(), 0);
    EXPECT_TRUE(Form->Caption().startsWith(QStringLiteral("Wirelook   ver: 1.0.0.")));
    EXPECT_TRUE(Form->lbVer->Caption().startsWith(QStringLiteral("version: 1.0.0 build ")));
    EXPECT_EQ(Form->PageControl1->ActivePageIndex(), 0);
    EXPECT_FALSE(Form->btnScan->Enabled());
    EXPECT_TRUE(Panel(0).contains(QLatin1String("???")));
}

TEST_F(MainWindowStartup, IniValuesAndChipListAreRead)
{
    // Both files have to exist before Open, since the window takes its settings and the chip list
    // while starting.
    WriteFile(IniPath(), "[set]\r\nuse_wifi=1\r\nremote_ip=127.0.0.61\r\nremote_port=8899\r\ncom_port=COM3\r\n");
    WriteFile(ChipListPath(), "0x40,0x41:PCF8574\r\n0xA0,0xA2:24C02\r\n");
    Open();
    EXPECT_TRUE(Form->cbxUseKovixWIFI->Checked());
    EXPECT_EQ(Form->edRemoteIP->Text(), QStringLiteral("127.0.0.61"));
    EXPECT_EQ(Form->edRemotePort->Text(), QStringLiteral("8899"));
    EXPECT_EQ(Form->ComboBox1->Text(), QStringLiteral("COM3"));
    EXPECT_EQ(Panel(1), QStringLiteral("\"i2c_tables.txt\" exists"));
    EXPECT_EQ(Form->i2cPartsList->Count(), 2);
    EXPECT_EQ(Form->Memo2->Lines()->Count(), 2);
}

// Adds nothing to the fixture; the suite name sets apart the tests that start a board and connect
// to it.
class MainWindowOnBoard : public MainWindowFixture {};

TEST_F(MainWindowOnBoard, ConnectsIdentifiesAndShowsTheBoard)
{
    // These are the steps of OpenConnected done by hand, because the OnConnected handler has to be
    // wrapped after the window exists and before the first FTDI scan can bring the link up.
    WriteIniForBoard();
    StartBoard();
    Open();
    // The moment the link reports itself connected, on the fake's clock.
    int64_t connectedAt = -1;
    // The window's own handler is kept and called from the new one. Replacing it outright would
    // cut off the window's reaction to the connection, which this test goes on to check.
    const auto connected = Form->QvComPort1->OnConnected;
    Form->QvComPort1->OnConnected = [&, connected](TObject* sender) {
        connectedAt = Board->NowMs();
        connected(sender);
    };
    FireFtdiScan();
    ASSERT_TRUE(WaitForLinkUp());
    // The start value -1 survives if the handler never ran, which would make the delay below
    // meaningless.
    ASSERT_GE(connectedAt, 0);
    EXPECT_TRUE(Panel(0).contains(QLatin1String(">ttyBoard<"))) << Panel(0).toStdString();
    EXPECT_TRUE(Panel(0).contains(QLatin1String("#00aa44")));
    EXPECT_TRUE(Form->btnScan->Enabled());

    ASSERT_TRUE(WaitForRequests("ATI1", 1));
    // Both times come from the board's clock, so they can be subtracted. The lower bound shows
    // that the program waits about a second after connecting before it asks; the upper one leaves
    // room for a slow machine.
    const int64_t delay = Requests("ATI1").front().timeMs - connectedAt;
    EXPECT_GE(delay, 950);
    EXPECT_LE(delay, 2500);
    // The stored placeholder image is never newer than a board: the board's name shows.
    ASSERT_TRUE(PumpUntil([this] { return Panel(1).contains(QLatin1String(" ver: ")); }));
    EXPECT_EQ(Panel(1), QStringLiteral("<FONT face=\"consolas\" size=\"11\" color=\"#EE4400\"><b>WIRELOOK ver: 1.0</b></FONT>"));
    // Version 1.0 in the panel goes with 0x10 in this field.
    EXPECT_EQ(Form->HardwareVersion, 0x10);
    EXPECT_EQ(Form->PageControl1->ActivePageIndex(), 0);
}

TEST_F(MainWindowOnBoard, ScanShowsTheDevicesWithTheirChips)
{
    // Addresses before the colon share the chip name after it, so a device at 0x40 or 0x41 is
    // listed as PCF8574. The file is written before the window opens and reads it.
    WriteFile(ChipListPath(), "0x40,0x41:PCF8574\r\n0xA0,0xA2:24C02\r\n");
    OpenConnected();
    Click(Form->btnScan);
    // Checked with no pumping in between: the click handler itself sets this text, before any
    // reply from the board is handled.
    EXPECT_EQ(Panel(1), QStringLiteral("scanning..."));
    // The summary line comes at the end of a scan, so once it is there the address lines can be
    // checked too.
    ASSERT_TRUE(PumpUntil([this] { return PlainText(Form->Memo1).contains(QLatin1String("Number of detected devices")); }, ScanTimeoutMs));
    EXPECT_EQ(Requests("AT+SCAN").size(), 1u);

    const QString text = PlainText(Form->Memo1);
    EXPECT_TRUE(text.contains(QLatin1String("Addr: 0x40 = [PCF8574]"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Addr: 0xA0 = [24C02]")));
    EXPECT_TRUE(text.contains(QLatin1String("Number of detected devices: 2")));
    EXPECT_EQ(FormatAt(Form->Memo1, QStringLiteral("Addr:")).foreground().color(), QColor(0, 128, 255));
    const QTextCharFormat address = FormatAt(Form->Memo1, QStringLiteral("0x40"));
    EXPECT_EQ(address.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(address.fontPointSize(), 12);
    EXPECT_LT(address.fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatAt(Form->Memo1, QStringLiteral("PCF8574")).foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(FormatAt(Form->Memo1, QStringLiteral("PCF8574")).fontPointSize(), 10);
    // Address lines continue with "0x" after their colon, so ": 2" finds the number in the summary
    // line and not an address.
    const QTextCharFormat count = FormatAt(Form->Memo1, QStringLiteral(": 2"));
    EXPECT_GE(count.fontWeight(), QFont::Bold);

    EXPECT_EQ(Panel(1), QStringLiteral("detected [ 2 ]"));
    EXPECT_EQ(Form->FoundCount, 2);
    // The lists hold bare hex without "0x", one address per line, and the first one found becomes
    // the selected text.
    EXPECT_EQ(Form->cbxReadAdr->Items()->Text(), QStringLiteral("40\r\nA0\r\n"));
    EXPECT_EQ(Form->cbxWriteAdr->Items()->Text(), QStringLiteral("40\r\nA0\r\n"));
    EXPECT_EQ(Form->cbxReadAdr->Text(), QStringLiteral("40"));
    EXPECT_EQ(Form->ProgBar->Position(), 254);

    // 7-bit display: the addresses halved, bold magenta.
    Form->CheckBox2->SetChecked(true);
    Click(Form->btnScan);
    // The transcript still holds the first scan's request, so two are needed to show that this
    // click sent its own.
    ASSERT_TRUE(WaitForRequests("AT+SCAN", 2));
    ASSERT_TRUE(PumpUntil([this] { return PlainText(Form->Memo1).contains(QLatin1String("Number of detected devices")); }, ScanTimeoutMs));
    const QString text7 = PlainText(Form->Memo1);
    // 0x40 halved is 0x20 and 0xA0 halved is 0x50. The chip list holds only the undivided
    // addresses, so the names show that the lookup still uses those and that just the display
    // changes.
    EXPECT_TRUE(text7.contains(QLatin1String("Addr: 0x20 = [PCF8574]"))) << text7.toStdString();
    EXPECT_TRUE(text7.contains(QLatin1String("Addr: 0x50 = [24C02]")));
    const QTextCharFormat address7 = FormatAt(Form->Memo1, QStringLiteral("0x50"));
    EXPECT_EQ(address7.foreground().color(), QColor(255, 0, 255));
    EXPECT_GE(address7.fontWeight(), QFont::Bold);
}

TEST_F(MainWindowOnBoard, ProgressFollowsEveryProgressLine)
{
    OpenConnected();
    std::vector<int> positions;
    // The lines go straight into the reply parser without a scan, so each position can be read as
    // soon as the call returns.
    for (int n : {2, 64, 160, 254}) {
        Form->ParseDeviceReply(QStringLiteral("+PROGRESS:%1").arg(n));
        positions.push_back(Form->ProgBar->Position());
        // The label shows the same number in hex, at least two digits wide: 2 gives 0x02, 160
        // gives 0xA0 and 254 gives 0xFE. Only the digits are put in upper case, so the "x" stays
        // small.
        EXPECT_EQ(Form->Label2->Caption(), QStringLiteral("0x") + QString::number(n, 16).toUpper().rightJustified(2, QLatin1Char('0')));
    }
    EXPECT_EQ(positions, (std::vector<int>{2, 64, 160, 254}));
    // A value that is not a number counts as 0 and moves the bar back from 254, rather than
    // leaving the last position standing.
    Form->ParseDeviceReply(QStringLiteral("+PROGRESS:xx"));
    EXPECT_EQ(Form->Label2->Caption(), QStringLiteral("0x00"));
    EXPECT_EQ(Form->ProgBar->Position(), 0);
}

TEST_F(MainWindowOnBoard, ReadShowsTheValuesInEveryBase)
{
    OpenConnected();
    // The terminal page is brought to the front before its button is clicked with the mouse.
    Form->PageControl1->SetActivePageIndex(1);
    Form->cbxReadAdr->SetText(QStringLiteral("A0"));
    Form->edReadReg_ADR->SetText(QStringLiteral("5"));
    Form->edReadRegCNT->SetText(QStringLiteral("3"));
    Click(Form->VodGlassButton2);
    ASSERT_TRUE(WaitForRequests("AT+READ=", 1));
    // The address box is read as hex, so A0 goes out as 160, followed by the first register and
    // the number of registers.
    EXPECT_EQ(Requests("AT+READ=").front().line, "AT+READ=160,5,3");
    // The box starts empty, so any text in it means that the reply has arrived and been shown.
    ASSERT_TRUE(PumpUntil([this] { return !Form->edReadDEC->Text().isEmpty(); }));
    EXPECT_EQ(Form->edReadDEC->Text(), QStringLiteral("5,6,7"));
    EXPECT_EQ(Form->edReadHEX->Text(), QStringLiteral("05,06,07"));
    // The binary and BCD boxes show only the first of the three values: 5 is 0000 0101, with the
    // halves 0 and 5.
    EXPECT_EQ(Form->edReadBIN->Text(), QStringLiteral("0000 0101"));
    EXPECT_EQ(Form->edReadBCD_HI->Text(), QStringLiteral("0"));
    EXPECT_EQ(Form->edReadBCD_LO->Text(), QStringLiteral("5"));

    // One register: "+READ_VAL:".
    Form->edReadRegCNT->SetText(QStringLiteral("1"));
    // The first read returned 5, 6 and 7 for the registers with those numbers. Storing 90 in
    // register 9 makes sure that the value shown is the content and not the register number.
    Board->SetRegister(0xA0, 9, 90);
    Form->edReadReg_ADR->SetText(QStringLiteral("9"));
    Click(Form->VodGlassButton2);
    // The boxes still hold the first read's text, so waiting for them to be filled would pass too
    // early; the new value itself is awaited.
    ASSERT_TRUE(PumpUntil([this] { return Form->edReadDEC->Text() == QLatin1String("90"); }));
    EXPECT_EQ(Form->edReadHEX->Text(), QStringLiteral("5A"));
    EXPECT_EQ(Form->edReadBIN->Text(), QStringLiteral("0101 1010"));
    // 90 is 0x5A, and each half is shown as a decimal number: 5 and 10. The low box can therefore
    // show more than 9 for a byte that is not valid BCD.
    EXPECT_EQ(Form->edReadBCD_HI->Text(), QStringLiteral("5"));
    EXPECT_EQ(Form->edReadBCD_LO->Text(), QStringLiteral("10"));
}

TEST_F(MainWindowOnBoard, WriteSendsTheEnteredValues)
{
    OpenConnected();
    Form->PageControl1->SetActivePageIndex(1);
    Form->cbxWriteAdr->SetText(QStringLiteral("A0"));
    // Despite its name, this box supplies the register number, the second figure in the expected
    // requests. The count after it follows from how many values are entered.
    Form->edWriteRegCNT->SetText(QStringLiteral("5"));
    struct Case {
        // Pointers to members let the table name the controls without a window; they are applied
        // to the current Form inside the loop.
        TRadioButton* TForm1::*mode;
        const char* value;
        const char* expected;
    };
    // The request carries address, register, count and values, all in decimal. "1A,FF" becomes
    // 2,26,255 with a comma at the end, while a single value such as "FF" becomes 1,255 without
    // one.
    const Case cases[] = {
        {&TForm1::rbHEX, "1A,FF", "AT+WRITE=160,5,2,26,255,"},
        {&TForm1::rbHEX, "FF", "AT+WRITE=160,5,1,255"},
        {&TForm1::rbDEC, "7", "AT+WRITE=160,5,1,7"},
        {&TForm1::rbDEC, "1,2,3", "AT+WRITE=160,5,3,1,2,3,"},
    };
    // Counts the writes made so far. The transcript grows through the whole test, so waiting for
    // the next number ensures that the last entry belongs to the current case and not to the one
    // before.
    size_t sent = 0;
    for (const Case& c : cases) {
        (Form->*c.mode)->SetChecked(true);
        (c.mode == &TForm1::rbHEX ? Form->edHEX : Form->edDEC)->SetText(QString::fromLatin1(c.value));
        Click(Form->VodGlassButton1);
        ASSERT_TRUE(WaitForRequests("AT+WRITE=", ++sent)) << c.value;
        EXPECT_EQ(Requests("AT+WRITE=").back().line, c.expected);
    }
    Form->rbBIN->SetChecked(true);
    Form->edBIN->SetText(QStringLiteral("1000 0001"));
    Click(Form->VodGlassButton1);
    ASSERT_TRUE(WaitForRequests("AT+WRITE=", ++sent));
    // 1000 0001 is 128 + 1 = 129; the space between the halves is accepted.
    EXPECT_EQ(Requests("AT+WRITE=").back().line, "AT+WRITE=160,5,1,129");
    Form->rbBCD->SetChecked(true);
    Form->edBCD_HI->SetText(QStringLiteral("4"));
    Form->edBCD_LO->SetText(QStringLiteral("2"));
    Click(Form->VodGlassButton1);
    ASSERT_TRUE(WaitForRequests("AT+WRITE=", ++sent));
    // Each BCD digit fills half a byte: 4 * 16 + 2 = 66.
    EXPECT_EQ(Requests("AT+WRITE=").back().line, "AT+WRITE=160,5,1,66");
    // Looks into the board's memory as well, to show that the last write was carried out and not
    // merely received.
    EXPECT_EQ(Board->Register(0xA0, 5), 66);
}

TEST_F(MainWindowOnBoard, BadValuesAreRefusedWithTheModesBox)
{
    OpenConnected();
    Form->PageControl1->SetActivePageIndex(1);
    Form->cbxWriteAdr->SetText(QStringLiteral("A0"));
    struct Case {
        TRadioButton* TForm1::*mode;
        TEdit* TForm1::*edit;
        const char* value;
        const char* message; // nullptr: refused without a box
    };
    // A byte ends at 255, so hex 100 (256) and decimal 300 are refused, as are an empty box and
    // text that is no number. A bad entry in a comma list, such as 256 in "1,256", stops the write
    // too, but without a box.
    const Case cases[] = {
        {&TForm1::rbHEX, &TForm1::edHEX, "XY", "get proper HEX value"},
        {&TForm1::rbHEX, &TForm1::edHEX, "100", "get proper HEX value"},
        {&TForm1::rbHEX, &TForm1::edHEX, "", "get proper HEX value"},
        {&TForm1::rbDEC, &TForm1::edDEC, "300", "get proper DEC value"},
        {&TForm1::rbDEC, &TForm1::edDEC, "1,256", nullptr},
        {&TForm1::rbHEX, &TForm1::edHEX, "1,ZZ", nullptr},
    };
    for (const Case& c : cases) {
        // Calls are recorded until cleared, so each case starts from none and can demand exactly
        // one.
        Boxes->Clear();
        (Form->*c.mode)->SetChecked(true);
        (Form->*c.edit)->SetText(QString::fromLatin1(c.value));
        Click(Form->VodGlassButton1);
        // Gives a late or second box time to appear before the calls are counted; this matters
        // most for the cases that expect none.
        WaitPumpingMessages(50);
        const auto calls = Boxes->Calls();
        if (c.message) {
            ASSERT_EQ(calls.size(), 1u) << c.value;
            EXPECT_EQ(calls[0].Text, QString::fromLatin1(c.message));
            EXPECT_EQ(calls[0].Caption, QStringLiteral("ERROR"));
            EXPECT_EQ(calls[0].Flags, 16);
        } else {
            EXPECT_TRUE(calls.empty()) << c.value;
        }
    }
    // BCD digits above 9 are refused (1 and 12 would have sent 28).
    Boxes->Clear();
    Form->rbBCD->SetChecked(true);
    Form->edBCD_HI->SetText(QStringLiteral("1"));
    Form->edBCD_LO->SetText(QStringLiteral("12"));
    Click(Form->VodGlassButton1);
    ASSERT_EQ(Boxes->Calls().size(), 1u);
    EXPECT_EQ(Boxes->Calls()[0].Text, QStringLiteral("get proper BCD value"));
    WaitPumpingMessages(100);
    // The transcript reaches back to the start of the test, so this covers every refused value
    // above. The wait before it gives a request that was wrongly sent time to arrive.
    EXPECT_TRUE(Requests("AT+WRITE=").empty());

    // A missing address.
    Boxes->Clear();
    Form->cbxWriteAdr->SetText(QString());
    // The BCD digits 1 and 12 are still entered and still invalid, yet the only box is about the
    // address: it is checked before the value.
    Click(Form->VodGlassButton1);
    ASSERT_EQ(Boxes->Calls().size(), 1u);
    EXPECT_EQ(Boxes->Calls()[0].Text, QStringLiteral("Missing I2C address!"));
}

TEST_F(MainWindowOnBoard, AutoReadEveryQuarterSecondUntilUntickedOrUnplugged)
{
    OpenConnected();
    Form->cbxReadAdr->SetText(QStringLiteral("A0"));
    Form->cbxAutoRead->SetChecked(true);
    EXPECT_TRUE(Form->Timer2->Enabled());
    // Four requests give at least three gaps to measure, and the limit of four seconds leaves
    // plenty of room for them.
    ASSERT_TRUE(WaitForRequests("AT+READ=", 4, 4000));
    const auto reads = Requests("AT+READ=");
    // Starts at the second request, because each gap is measured from the one before. The bounds
    // around 250 ms are wide, as timer and board both add delay.
    for (size_t i = 1; i < reads.size(); ++i) {
        const int64_t gap = reads[i].timeMs - reads[i - 1].timeMs;
        EXPECT_GE(gap, 150);
        EXPECT_LE(gap, 600);
    }
    Form->cbxAutoRead->SetChecked(false);
    EXPECT_FALSE(Form->Timer2->Enabled());
    // Requests sent just before the box was unticked may still be on their way. They are let in
    // before the count is taken, or they would look like reads made after the stop.
    WaitPumpingMessages(100);
    const size_t stopped = Requests("AT+READ=").size();
    // At a quarter of a second per read, 600 ms would bring at least two more requests if the
    // timer were still running.
    WaitPumpingMessages(600);
    EXPECT_EQ(Requests("AT+READ=").size(), stopped);

    // Unplugging: "???" and auto read off.
    Form->cbxAutoRead->SetChecked(true);
    // Auto read is ticked again first, so that its being off afterwards is the work of the lost
    // link and not left over from the unticking above.
    Board->Unplug();
    ASSERT_TRUE(PumpUntil([this] { return !Form->QvComPort1->Connected(); }));
    EXPECT_TRUE(Panel(0).contains(QLatin1String("???")));
    EXPECT_TRUE(Panel(0).contains(QLatin1String("#ff0000")));
    EXPECT_FALSE(Form->cbxAutoRead->Checked());
    EXPECT_FALSE(Form->Timer2->Enabled());
    EXPECT_FALSE(Form->btnScan->Enabled());

    // Back: a device change makes the FTDI manager scan, its report starts the auto-connect.
    ASSERT_TRUE(Board->Replug());
    // The announced device is not the port in use. Only the event counts: the window goes back to
    // the configured link, as the ttyBoard in panel 0 shows.
    Devices->PlugTty(QStringLiteral("/dev/ttyUSB7"));
    ASSERT_TRUE(WaitForLinkUp(10000)) << "no reconnect";
    EXPECT_TRUE(Panel(0).contains(QLatin1String(">ttyBoard<")));
    // The first ATI1 came from OpenConnected, so a second one means that the board is identified
    // again after a reconnect.
    EXPECT_TRUE(WaitForRequests("ATI1", 2, 5000));
}

TEST_F(MainWindowOnBoard, NonHexAddressShowsOneErrorAndStopsAutoRead)
{
    OpenConnected();
    Form->PageControl1->SetActivePageIndex(1);
    Form->cbxReadAdr->SetText(QStringLiteral("G1"));
    Boxes->Clear();
    Form->cbxAutoRead->SetChecked(true);
    // Long enough for about three ticks at a quarter of a second. A timer that kept running after
    // the first error would have shown more than the one box expected below.
    WaitPumpingMessages(800);
    EXPECT_FALSE(Form->cbxAutoRead->Checked());
    EXPECT_FALSE(Form->Timer2->Enabled());
    EXPECT_EQ(Boxes->Calls().size(), 1u);
    EXPECT_TRUE(Requests("AT+READ=").empty());
}

TEST_F(MainWindowOnBoard, CloseWritesTheSettingsAfterTheLinkIsDownAndPlaceComesBack)
{
    OpenConnected();
    Form->edRemoteIP->SetText(QStringLiteral("10.1.2.3"));
    Form->edRemotePort->SetText(QStringLiteral("7777"));
    Form->SetBounds(200, 150, Form->Width(), Form->Height());
    WaitPumpingMessages(20);
    bool linkDownAtWrite = false;
    const auto previousClose = Form->OnClose;
    // The window's own handler runs first and the link is looked at straight after it. This has to
    // happen inside the handler, because the form and its port object are gone once CloseWindow
    // returns.
    Form->OnClose = [&](TObject* sender, TCloseAction& action) {
        previousClose(sender, action);
        linkDownAtWrite = !Form->QvComPort1->Connected() && !Form->QvComPort1->Active();
    };
    CloseWindow();
    EXPECT_TRUE(linkDownAtWrite);
    TIniFile ini(IniPath());
    // The default passed here is the opposite of the expected value, so a missing key fails the
    // check. The empty defaults of the strings below do the same.
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("set"), QStringLiteral("use_wifi"), true));
    EXPECT_EQ(ini.ReadString(QStringLiteral("set"), QStringLiteral("remote_ip"), {}), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("set"), QStringLiteral("remote_port"), {}), QStringLiteral("7777"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("set"), QStringLiteral("com_port"), {}), LinkPath());

    // A new window is built from what the first one stored. Its place has to come from there,
    // since the old form no longer exists; TearDown closes this one.
    Open();
    EXPECT_EQ(Form->Left(), 200);
    EXPECT_EQ(Form->Top(), 150);
}

TEST_F(MainWindowOnBoard, EditedChipListIsSavedAndUsedByTheNextScan)
{
    OpenConnected();
    Form->PageControl1->SetActivePageIndex(4);
    EXPECT_TRUE(Form->Memo2->ReadOnly());
    Click(Form->BitBtn2);
    EXPECT_FALSE(Form->Memo2->ReadOnly());
    // The new names differ from any chip names, so finding them in the scan result proves that the
    // edited list was used.
    Form->Memo2->Lines()->SetText(QStringLiteral("0x40:IO expander\r\n0xA0:EEPROM\r\n"));
    Click(Form->btnI2CListSave);
    EXPECT_TRUE(Form->Memo2->ReadOnly());
    // Compared byte for byte, so the CRLF line ends, including the last one, must reach the file
    // unchanged.
    EXPECT_EQ(ReadFile(ChipListPath()), QByteArray("0x40:IO expander\r\n0xA0:EEPROM\r\n"));

    Click(Form->btnScan);
    ASSERT_TRUE(PumpUntil([this] { return PlainText(Form->Memo1).contains(QLatin1String("Number of detected devices")); }, ScanTimeoutMs));
    // The window was not reopened after saving, so the scan has to pick up the edited list while
    // the program runs.
    EXPECT_TRUE(PlainText(Form->Memo1).contains(QLatin1String("Addr: 0x40 = [IO expander]")));
    EXPECT_TRUE(PlainText(Form->Memo1).contains(QLatin1String("Addr: 0xA0 = [EEPROM]")));
}

TEST_F(MainWindowOnBoard, SaveOnAnotherPortClosesTheOldOne)
{
    OpenConnected();
    fakeboard::FakeBoard second;
    const QString secondLink = Folder() + QStringLiteral("/ttySecond");
    std::string error;
    ASSERT_TRUE(second.Start(secondLink.toStdString(), &error)) << error;
    Form->ComboBox1->SetText(secondLink);
    Click(Form->BitBtn4);
    // The name of the second link shows in panel 0 only after the switch, whereas a check for the
    // connected colour could be met by the old connection.
    ASSERT_TRUE(PumpUntil([&] { return Panel(0).contains(QLatin1String("ttySecond")); }, 10000));
    // The first board's port is free again: nobody holds it open.
    EXPECT_FALSE(IsDeviceFileLocked(LinkPath()));
    QString stored;
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("Software\\ZEP_WIRELOOK"), false));
    // Read while the window is still open, so the port is stored by the save itself and not only
    // on closing.
    EXPECT_EQ(registry.ReadString(QStringLiteral("comport")), secondLink);
    // The second board is a local object and is destroyed before TearDown runs, so the window
    // using its port is closed here first.
    CloseWindow();
}
