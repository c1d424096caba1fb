// The reply parser on the real window without a board: each reply's effect on the window.
#include "e2e/MainWindowFixture.h"

#include "platform/rtl/Classes.h"
#include "programmers/mxStorage.h"
#include "ui/controls/VodEdit.h"
#include "ui/controls/VodGlassButton.h"

#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <cerrno>

// Feeds reply lines, detector reports, port errors and timer ticks straight into the handlers of a
// real main window and checks what its panels, edits, lists and pages show afterwards. ReplyParser
// opens the window in SetUp, while ReplyFlood leaves that to its test, which has to write the chip
// list first and needs a connection. Replies within one test build on each other: "+FOUND:" lines
// collect devices, "+STOP:" puts them into the address boxes, and a new "+START:" begins again
// from none. Calling the handlers directly keeps the order of events fixed, and messages are
// pumped only where an effect comes from the event loop.
class ReplyParser : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Open();
    }
};

TEST_F(ReplyParser, IdentificationShowsTheBoardOrAsksForAnUpdate)
{
    struct Case {
        const char* reply;
        const char* panel; // nullptr: unchanged
        int hardwareVersion;
    };
    // The version is the hexadecimal text after "0x55AA55": "10" is stored as 0x10 and shown digit
    // by digit as "1.0", while a lone "7" is stored as 7 and shown as "7." with nothing after the
    // point.
    const Case cases[] = {
        {"+ATI1:WIRELOOK,I2C SCANNER 0x55AA5510",
         "<FONT face=\"consolas\" size=\"11\" color=\"#EE4400\"><b>WIRELOOK ver: 1.0</b></FONT>", 0x10},
        // A one-digit version shows its one digit; nothing past the text is read.
        {"+ATI1:WIRELOOK,x 0x55AA557", "<FONT face=\"consolas\" size=\"11\" color=\"#EE4400\"><b>WIRELOOK ver: 7.</b></FONT>",
         7},
        // Without the tag, or with a version that is not hexadecimal, nothing changes.
        {"+ATI1:WIRELOOK,no tag here", nullptr, -1},
        {"+ATI1:WIRELOOK,0x55AA55ZZ", nullptr, -1},
    };
    for (const Case& c : cases) {
        // The rows share one window, so the panel still holds the previous row's text; a row that
        // expects no change is compared with that text, not with an empty panel.
        const QString before = Panel(1);
        // Set back to -1 so that a rejected reply is seen to leave the field alone; otherwise the
        // 7 from the second row would still be there.
        Form->HardwareVersion = -1;
        Form->ParseDeviceReply(QString::fromLatin1(c.reply));
        EXPECT_EQ(Panel(1), c.panel ? QString::fromLatin1(c.panel) : before) << c.reply;
        EXPECT_EQ(Form->HardwareVersion, c.hardwareVersion) << c.reply;
    }
    // The stored placeholder carries version 00: never an update offer.
    EXPECT_EQ(Form->GetStoredFirmwareVersion(), 0);
}

TEST_F(ReplyParser, BannerDamageAndUnknownLines)
{
    // The banner alone sets the flag and shows a count of zero; the "+START:" that follows must
    // clear the flag again.
    Form->ParseDeviceReply(QStringLiteral("*** KOVIX WIRELOOK v1.0 ***"));
    EXPECT_TRUE(Form->BannerSeen);
    EXPECT_EQ(Panel(1), QStringLiteral("detected [ 0 ]"));
    Form->ParseDeviceReply(QStringLiteral("+START:"));
    EXPECT_FALSE(Form->BannerSeen);
    EXPECT_EQ(Panel(1), QStringLiteral("scanning..."));
    EXPECT_TRUE(Form->Memo1->Text().contains(QLatin1String("start from uC...")));
    Form->ParseDeviceReply(QStringLiteral("I2C DAMAGE"));
    EXPECT_TRUE(Panel(1).contains(QLatin1String("Warning ! I2C DAMAGE !")));
    // The unknown line is checked against whatever the damage warning left in the panel, so even a
    // cleared panel would fail.
    const QString panel = Panel(1);
    Form->ParseDeviceReply(QStringLiteral("garbage line"));
    EXPECT_EQ(Panel(1), panel);
}

TEST_F(ReplyParser, ReadValuesAreShownAndCountsAreBounded)
{
    // Two values are not one: "+READ_VALS:" is not taken for "+READ_VAL:".
    Form->ParseDeviceReply(QStringLiteral("+READ_VALS:2,10,20"));
    // The first number is the count and the values follow it: 2,10,20 means two values, 10 (0A)
    // and 20 (14).
    EXPECT_EQ(Form->edReadDEC->Text(), QStringLiteral("10,20"));
    EXPECT_EQ(Form->edReadHEX->Text(), QStringLiteral("0A,14"));
    // Announced 3, carried 2: the missing one shows as 00.
    Form->ParseDeviceReply(QStringLiteral("+READ_VALS:3,1,2"));
    // The decimal box repeats the values as they were sent, while the hexadecimal box is filled up
    // to the announced count, hence two entries against three. The binary box shows the first
    // value only.
    EXPECT_EQ(Form->edReadDEC->Text(), QStringLiteral("1,2"));
    EXPECT_EQ(Form->edReadHEX->Text(), QStringLiteral("01,02,00"));
    EXPECT_EQ(Form->edReadBIN->Text(), QStringLiteral("0000 0001"));
    // A huge count from the board is capped at 256 values.
    Form->ParseDeviceReply(QStringLiteral("+READ_VALS:2000000000,255"));
    const QStringList hex = Form->edReadHEX->Text().split(QLatin1Char(','));
    // One value was carried, yet the box has 256 entries: the padding for missing values stops at
    // the cap and not at the announced two thousand million.
    EXPECT_EQ(hex.size(), 256);
    EXPECT_EQ(hex.front(), QStringLiteral("FF"));
    Form->ParseDeviceReply(QStringLiteral("+READ_VAL:90"));
    // 90 is 0x5A, and its binary form is split into two groups of four digits.
    EXPECT_EQ(Form->edReadHEX->Text(), QStringLiteral("5A"));
    EXPECT_EQ(Form->edReadBIN->Text(), QStringLiteral("0101 1010"));
}

TEST_F(ReplyParser, FoundDevicesAndLookup)
{
    // A line holds addresses separated by commas, a colon and a name. 0x40 stands in two lines and
    // the first one wins; "0xa0" in lower case does not match a lookup of "A0"; the line without a
    // colon must do no harm.
    Form->i2cPartsList->SetText(QStringLiteral("0x40,0x41:PCF8574\r\n0x40:PCA9685\r\n0xa0:lower\r\nno colon line"));
    EXPECT_EQ(Form->LookupChipName(QStringLiteral("40")), QStringLiteral("PCF8574"));
    EXPECT_EQ(Form->LookupChipName(QStringLiteral("A0")), QString());
    Form->ParseDeviceReply(QStringLiteral("+FOUND:64,1"));
    Form->ParseDeviceReply(QStringLiteral("+FOUND:160,2"));
    // 64 is 0x40 and 160 is 0xA0. The second address has no name in the list, yet it counts as a
    // device and is written with empty brackets.
    EXPECT_EQ(Panel(1), QStringLiteral("detected [ 2 ]"));
    EXPECT_TRUE(Form->Memo1->Text().contains(QLatin1String("Addr: 0xA0 = []")));
    Form->ParseDeviceReply(QStringLiteral("+STOP:"));
    // The boxes are filled from the found addresses when the scan stops, one entry for each of the
    // two devices.
    EXPECT_EQ(Form->cbxWriteAdr->Items()->Count(), 2);
    // A scan without devices leaves both boxes empty.
    Form->ParseDeviceReply(QStringLiteral("+START:"));
    Form->ParseDeviceReply(QStringLiteral("+STOP:"));
    EXPECT_EQ(Form->cbxReadAdr->Items()->Count(), 0);
    EXPECT_EQ(Form->cbxWriteAdr->Items()->Count(), 0);
}

TEST_F(ReplyParser, NoParsingAfterTheWindowClosed)
{
    Form->Close();
    // Closing releases the list of found addresses and leaves a null pointer, so "+FOUND:" and
    // "+STOP:" arriving later must return before they use it. Getting through both calls without a
    // crash is part of the check.
    EXPECT_EQ(Form->FoundAddrList, nullptr);
    Form->ParseDeviceReply(QStringLiteral("+FOUND:64,1"));
    Form->ParseDeviceReply(QStringLiteral("+STOP:"));
    EXPECT_NE(Panel(1), QStringLiteral("detected [ 1 ]"));
}

TEST_F(ReplyParser, ProgrammersFromTheFtdiAndUsbReports)
{
    // The last argument is 1 for a device that arrived and 0 for one that left.
    Form->QvUsbDetector1UsbDetect(Form, QStringLiteral("USBasp"), {}, {}, 1);
    EXPECT_EQ(Form->ComboBox3->Items()->Count(), 1);
    EXPECT_EQ(Form->ComboBox3->Text(), QStringLiteral("ZEP-USBASP"));
    TFTKovixDefListFlags list;
    // The list shows the programmer without the " v2" of its description.
    list[0].KovixDesc = QStringLiteral("ZEP-FT232R v2");
    int count = 1;
    QString serial;
    Form->QvFT232aDetectUSB(Form, false, list, count, serial, {});
    EXPECT_EQ(Form->lbProgCNT->Caption(), QStringLiteral("2"));
    EXPECT_EQ(Form->ProgrammerList->Text(), QStringLiteral("ZEP-USBASP\r\nZEP-FT232R\r\n"));
    // The FTDI report starts the auto-connect while the link is down.
    EXPECT_TRUE(Form->Timer1->Enabled());
    // An empty description means that no FTDI programmer is present any more. The count reaches 0
    // only if this report and the USBasp removal after it each take out their own entry.
    list[0].KovixDesc.clear();
    Form->QvFT232aDetectUSB(Form, false, list, count, serial, {});
    Form->QvUsbDetector1UsbDetect(Form, QStringLiteral("USBasp"), {}, {}, 0);
    EXPECT_EQ(Form->lbProgCNT->Caption(), QStringLiteral("0"));
    EXPECT_EQ(Form->ComboBox3->Items()->Count(), 0);
    // Names without "usbasp" are not programmers.
    Form->QvUsbDetector1UsbDetect(Form, QStringLiteral("Keyboard"), {}, {}, 1);
    EXPECT_EQ(Form->ProgrammerList->Count(), 0);
}

// A USBasp leaving before any arrived (its name still empty) takes no entry of the list.
TEST_F(ReplyParser, AUsbAspRemovalBeforeAnyArrivalKeepsTheProgrammers)
{
    TFTKovixDefListFlags list;
    list[0].KovixDesc = QStringLiteral("ZEP-FT232R v2");
    int count = 1;
    QString serial;
    Form->QvFT232aDetectUSB(Form, true, list, count, serial, {});
    // The entry has to be there before the removal, or its absence afterwards would say nothing
    // about the removal.
    ASSERT_EQ(Form->ProgrammerList->Text(), QStringLiteral("ZEP-FT232R\r\n"));
    Form->QvUsbDetector1UsbDetect(Form, QStringLiteral("USBasp"), {}, {}, 0);
    EXPECT_EQ(Form->ProgrammerList->Text(), QStringLiteral("ZEP-FT232R\r\n"));
    EXPECT_EQ(Form->ComboBox3->Text(), QStringLiteral("ZEP-FT232R"));
    EXPECT_EQ(Form->lbProgCNT->Caption(), QStringLiteral("1"));
}

TEST_F(ReplyParser, PortWithoutPermissionIsExplainedOncePerPort)
{
    // Drops boxes recorded while the window opened, so the counts below start from zero.
    Boxes->Clear();
    struct Case {
        const char* port;
        int error;
        // The total since the start of the test, not the boxes of this row: the repeated EACCES
        // row keeps it at 1.
        size_t boxesAfter;
    };
    const Case cases[] = {
        {"/dev/ttyUSB9", ENOENT, 0}, // other port errors stay unshown
        {"/dev/ttyUSB9", EACCES, 1},
        {"/dev/ttyUSB9", EACCES, 1}, // once per port
        {"/dev/ttyACM0", EACCES, 2},
    };
    for (const Case& c : cases) {
        // The error call carries no port name, so the port has to be set on the component before
        // the error is reported.
        Form->QvComPort1->SetComPort(QString::fromLatin1(c.port));
        Form->QvComPort1ComError(Form->QvComPort1, c.error, QStringLiteral("error"));
        WaitPumpingMessages(10);
        EXPECT_EQ(Boxes->Calls().size(), c.boxesAfter) << c.port << " " << c.error;
    }
    const auto calls = Boxes->Calls();
    // Stops here when no box was recorded, because the next lines index the first one.
    ASSERT_FALSE(calls.empty());
    EXPECT_TRUE(calls[0].Text.contains(QLatin1String("/dev/ttyUSB9")));
    EXPECT_TRUE(calls[0].Text.contains(QLatin1String("\"dialout\"")));
    EXPECT_EQ(calls[0].Flags, 16);
}

TEST_F(ReplyParser, SchematicWindowShowsThePictureModally)
{
    ASSERT_NE(Form->frmSchematic, nullptr);
    EXPECT_EQ(Form->frmSchematic->Caption(), QStringLiteral("Basic schematic"));
    EXPECT_FALSE(Form->frmSchematic->isVisible());
    QImage shown;
    // The click below does not return until the schematic window closes, so the picture and the
    // close are queued beforehand and run inside the modal loop. Without this timer the test would
    // hang.
    QTimer::singleShot(100, [&] {
        shown = Form->frmSchematic->grab().toImage();
        Form->frmSchematic->Close();
    });
    Form->VodGlassButton3Click(Form);
    EXPECT_FALSE(Form->frmSchematic->isVisible());
    // If the timer never ran, the image is null and its size differs. The assertion also keeps the
    // pixel reads below, up to x 888 and y 340, inside the image.
    ASSERT_EQ(shown.size(), QSize(889, 663));
    // The picture: a white sheet with a drawing on it.
    EXPECT_EQ(shown.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
    // Counts dark pixels along one row near the middle of the sheet; a blank white sheet would
    // give 0.
    int dark = 0;
    for (int x = 0; x < 889; ++x)
        dark += qGray(shown.pixel(x, 340)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 3);
}

TEST_F(ReplyParser, AutoConnectWaitsWhileAnUploadIsBusy)
{
    Form->UploadBusy = true;
    Form->Timer1->SetEnabled(true);
    // The handler is called directly, so no second has to pass. A tick during an upload leaves the
    // timer running for another try; the first tick after it stops the timer and opens the port
    // chosen in ComboBox1.
    Form->Timer1->Timer();
    EXPECT_TRUE(Form->Timer1->Enabled());
    EXPECT_EQ(Form->Timer1->Interval(), 1000u);
    EXPECT_FALSE(Form->QvComPort1->Active());
    Form->UploadBusy = false;
    Form->Timer1->Timer();
    EXPECT_FALSE(Form->Timer1->Enabled());
    EXPECT_TRUE(Form->QvComPort1->Active());
    EXPECT_EQ(Form->QvComPort1->ComPort(), Form->ComboBox1->Text());
    // A programmer at work keeps the port closed.
    Form->QvComPort1->SetConnected(false);
    Form->QvComPort1->SetActive(false);
    Form->ProgrammerBusy = true;
    Form->ReconnectComPort();
    EXPECT_FALSE(Form->QvComPort1->Active());
}

TEST_F(ReplyParser, ShowingAgainRepeatsNoStartUpWork)
{
    // The work of the first show ends in the event loop, so it is awaited before hiding; otherwise
    // its remainder could run into the second show.
    PumpUntil([this] { return Form->StartupDone; });
    EXPECT_TRUE(Form->StartupDone);
    Form->Hide();
    Form->Show();
    WaitPumpingMessages(20);
    EXPECT_TRUE(Form->StartupDone);
    EXPECT_EQ(Form->ProgrammerList->Count(), 0);
}

TEST_F(ReplyParser, NewerStoredFirmwareOpensTheFirmwarePage)
{
    struct Case {
        QByteArray stored; // the stored image's bytes around its version tag
        int storedVersion;
        bool offersUpdate;
    };
    // The board reports 0x10 in each row. Only 0x12 is newer; an equal version, a missing tag (0)
    // and digits that are not hexadecimal (-1) make no offer. The first row also puts other bytes
    // around the tag, as in a binary image.
    const Case cases[] = {
        {QByteArray("\x01\x02") + "0x55AA5512" + QByteArray(4, '\0'), 0x12, true},
        {"xx0x55AA5510", 0x10, false},
        {"no tag at all", 0, false},
        {"0x55AA55ZZ", -1, false},
    };
    for (const Case& c : cases) {
        TMemoryStream image;
        image.Write(c.stored.constData(), c.stored.size());
        // Writing leaves the position at the end, so the stream is rewound for the load to start
        // at its first byte.
        image.SetPosition(0);
        Form->mxStorage1->ItemByName(QStringLiteral("08_WIRELOOK.bin"))->LoadFromStream(&image);
        EXPECT_EQ(Form->GetStoredFirmwareVersion(), c.storedVersion) << c.stored.constData();
        // An offer switches to page 3, and without this reset the next row, which expects page 0,
        // would still find page 3 open.
        Form->PageControl1->SetActivePageIndex(0);
        Form->ParseDeviceReply(QStringLiteral("+ATI1:WIRELOOK,I2C SCANNER 0x55AA5510"));
        EXPECT_EQ(Form->PageControl1->ActivePageIndex(), c.offersUpdate ? 3 : 0) << c.stored.constData();
        EXPECT_EQ(Panel(1).contains(QLatin1String("UPDATE I2C FIRMWARE")), c.offersUpdate);
    }
}

// The board's lines reach the parser from any sender, and each one added to the result pane
// costs the same however full the pane is: after 20,000 "+FOUND:" lines the pane shows its
// last line, and the window still changes pages on a click and runs a scan.
class ReplyFlood : public MainWindowFixture {};

TEST_F(ReplyFlood, TheWindowStillAnswersAfterTwentyThousandFoundLines)
{
    WriteFile(ChipListPath(), "0x40,0x41:PCF8574\r\n0xA0,0xA2:24C02\r\n");
    OpenConnected();
    constexpr int Count = 20000;
    for (int line = 0; line < Count; ++line) {
        // Even lines report 64 (0x40) and odd ones 160 (0xA0). The last line is 19999, an odd one,
        // so the pane must end with 0xA0 and the count with 20000.
        Form->ParseDeviceReply(QStringLiteral("+FOUND:%1,%2").arg(line % 2 ? 160 : 64).arg(line + 1));
        // Lets the window paint and lay out the pane while it fills, not just once at the end.
        if (line % 500 == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(Panel(1), QStringLiteral("detected [ 20000 ]"));
    // An assertion, because the last line is read by its index below.
    ASSERT_EQ(Form->Memo1->Lines()->Count(), Count);
    EXPECT_EQ(Form->Memo1->Lines()->Strings(0), QStringLiteral("Addr: 0x40 = [PCF8574]"));
    EXPECT_EQ(Form->Memo1->Lines()->Strings(Count - 1), QStringLiteral("Addr: 0xA0 = [24C02]"));
    // The pane shows its end.
    QTextEdit* pane = Form->Memo1->Editor();
    // A scroll value above 0 shows that the pane moved down, and the cursor inside the viewport
    // shows that the end of the text is in view.
    EXPECT_GT(pane->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(pane->viewport()->rect().contains(pane->cursorRect()));

    QTabBar* tabs = Form->PageControl1->TabBar();
    // Real mouse events go through the event handling of the tab bar, which setting the page index
    // directly would bypass.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(Form->PageControl1->ActivePageIndex(), 1);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    ASSERT_EQ(Form->PageControl1->ActivePageIndex(), 0);

    QTest::mouseClick(Form->btnScan, Qt::LeftButton, {}, Form->btnScan->rect().center());
    // First the request has to go out, then the pane has to show the closing line of the scan; the
    // long limit leaves time for a slow run.
    ASSERT_TRUE(WaitForRequests("AT+SCAN", 1));
    ASSERT_TRUE(PumpUntil([this] { return Form->Memo1->Text().contains(QLatin1String("Number of detected devices: 2")); },
                          60000));
    EXPECT_LT(Form->Memo1->Lines()->Count(), 5); // the scan started a new pane
    EXPECT_EQ(Panel(1), QStringLiteral("detected [ 2 ]"));
}
