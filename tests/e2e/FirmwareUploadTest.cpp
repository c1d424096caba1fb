// The firmware page's upload through the board's bootloader, end to end: START on the real
// main window, the fake board's bootloader on the pty, the labels, the log, the bar and the
// flash the fake ends up with, then the link coming back. Without a bootloader, the
// programmer path with a stand-in avrdude: its refusals, the question and the arguments.
#include "e2e/FirmwarePageFixture.h"

#include "platform/core/Thread.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "programmers/mxStorage.h"
#include "support/fakeboard/UdpModule.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/controls/VodProgressBar.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>

namespace {

// Records what the window shows while an upload runs. The fields are filled from inside the
// bootloader's events, because by the time a test stops waiting on the label the intermediate
// colours, captions and positions are gone. A test calls WatchEvents after the window is open and
// before START.
class FirmwareUpload : public FirmwarePageFixture {
protected:
    // Watches the bootloader events as the window sees them (after its own handlers ran).
    void WatchEvents()
    {
        // The window's own handler is copied out before the slot is overwritten, and the wrapper
        // calls the copy. Without that call the window would no longer react to the event, and the
        // label and colours read below would not change.
        const auto start = Form->QvBootload1->OnUploadStart;
        Form->QvBootload1->OnUploadStart = [this, start](TObject* sender, int size) {
            // Read before the window's handler runs, since that handler changes the colour:
            // 0xFF0000 here, 0x84FFC1 two statements later.
            BarBeforeStart = Form->pbarUpload->Level0Color();
            start(sender, size);
            LabelAtStart = Form->lbUploadStat1->Caption();
            BarAtStart = Form->pbarUpload->Level0Color();
        };
        const auto progress = Form->QvBootload1->OnUploadProgress;
        Form->QvBootload1->OnUploadProgress = [this, progress](TObject* sender, const QString& time, int percent) {
            progress(sender, time, percent);
            // The position is read back from the bar after the window's handler, so the test
            // checks what the user sees and not just the percent the event carried.
            Positions.push_back(Form->pbarUpload->Position());
            // The OR latches: one event that finds the button enabled keeps the flag true,
            // whatever later events see.
            ButtonEnabledDuringUpload = ButtonEnabledDuringUpload || Form->btnUpload->Enabled();
        };
    }

    // Zero differs from both colours the test expects, so a start event that never fires makes the
    // comparison fail.
    TColor BarBeforeStart = 0;
    TColor BarAtStart = 0;
    QString LabelAtStart;
    // One entry per progress event, in order of arrival, so the test can check the count of the
    // steps as well as their values.
    std::vector<int> Positions;
    bool ButtonEnabledDuringUpload = false;
};

TEST_F(FirmwareUpload, StartUploadsTheStoredImageAndTheLinkComesBack)
{
    OpenConnected();
    // 300 bytes do not fill a whole number of 128-byte pages: they take three, 384 bytes, with the
    // rest of the last page padded. That gives the three progress steps and the flash size checked
    // below.
    const QByteArray image = FirmwareImage(300, "11");
    StoreImage(QStringLiteral("08_WIRELOOK_m32.bin"), image);
    WatchEvents();
    // Boxes and requests from connecting are dropped here, so the checks below concern the upload
    // and what follows it.
    Boxes->Clear();
    Board->ClearTranscript();

    // A second START while the first one waits for the link to go down is ignored.
    QTimer::singleShot(1000, [this] { Form->btnUploadClick(Form->btnUpload); });
    Form->btnUploadClick(Form->btnUpload);
    // The wait keeps the event loop turning, which also lets the one-second timer above fire in
    // the middle of the upload. On failure the label's last text is printed.
    ASSERT_TRUE(PumpUntil([this] { return Form->lbUploadStat1->Caption() == QLatin1String("Upload OK"); }, 30000))
        << Form->lbUploadStat1->Caption().toStdString();

    // The whole log is compared, not just its end. A second START that was not ignored would add
    // lines of its own and fail here.
    const QStringList expected = {
        QStringLiteral("disconnecting serial port"),
        QStringLiteral("Serial port disconnected"),
        QStringLiteral("prepare upload ") + LinkPath(),
        QStringLiteral(" "),
        QStringLiteral(".... please wait "),
        QStringLiteral("upload ready"),
        QStringLiteral("uploading..."),
        QStringLiteral("Upload OK"),
    };
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(BarBeforeStart, TColor(0xFF0000));
    EXPECT_EQ(BarAtStart, TColor(0x84FFC1));
    EXPECT_EQ(LabelAtStart, QStringLiteral("uploading..."));
    // Three pages give 1/3, 2/3 and 3/3 of the way, cut down to whole percents: 33, 66 and 100,
    // not 67 for the second.
    EXPECT_EQ(Positions, (std::vector<int>{33, 66, 100}));
    EXPECT_FALSE(ButtonEnabledDuringUpload);
    EXPECT_TRUE(Form->btnUpload->Enabled());
    EXPECT_FALSE(Form->UploadBusy);
    EXPECT_EQ(Form->FAction, _none);
    EXPECT_TRUE(Boxes->Calls().empty());
    // Compared inside EXPECT_TRUE, so a mismatch does not print both byte arrays.
    EXPECT_TRUE(Flash(384) == Padded(image, 128));
    EXPECT_TRUE(Board->BootViolations().empty());

    // Timer1 reopens the link and the board, now in its new firmware, is asked who it is.
    ASSERT_TRUE(WaitForLinkUp(15000));
    ASSERT_TRUE(WaitForRequests("ATI1", 1, 8000));
}

// START disables its own button while the upload runs. The focus the button had goes to the
// window, not to the programmer list after it: the user's arrow keys meanwhile leave the chosen
// programmer as it was, and no control has the focus until the user gives it one.
TEST_F(FirmwareUpload, StartingAnUploadLeavesTheButtonsFocusToTheWindowNotToTheProgrammerList)
{
    OpenConnected();
    StoreImage(QStringLiteral("08_WIRELOOK_m32.bin"), FirmwareImage(300, "11"));
    Form->PageControl1->SetActivePage(Form->TabSheet4);
    // Qt reports a focus widget only for the active window, so the focus checks below mean nothing
    // until the window is active.
    QApplication::setActiveWindow(Form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    Form->ComboBox3->Items()->Clear();
    // Two entries with the first one chosen give the Down key somewhere to go. If the list had
    // taken the focus, the index would move from 0 to 1; with a single entry it would stay at 0
    // either way.
    Form->ComboBox3->Items()->Add(QStringLiteral("ZEP-USBasp"));
    Form->ComboBox3->Items()->Add(QStringLiteral("ZEP-FT232R A7ZEP001"));
    Form->ComboBox3->SetItemIndex(0);
    QStringList entered;
    Form->ComboBox3->OnEnter = [&](TObject*) { entered << QStringLiteral("ComboBox3"); };
    Form->btnUpload->SetFocus();
    ASSERT_TRUE(Form->btnUpload->Focused());

    // Enter on the focused button starts the upload, which disables the button.
    QTest::keyClick(Form->windowHandle(), Qt::Key_Return);
    // The key click is handled before it returns, so the button must be disabled at this point
    // with no pumping in between. The test stops here if it is not, as the focus would then have
    // had no reason to move.
    ASSERT_FALSE(Form->btnUpload->Enabled());
    // Two views of the same state: Qt names the window itself as the focus widget, and the form
    // reports no active control.
    EXPECT_EQ(QApplication::focusWidget(), Form);
    EXPECT_EQ(Form->ActiveControl(), nullptr);
    // The keys go to the window handle and not to a chosen widget, so Qt delivers them to whatever
    // has the focus, as it does with real key presses.
    QTest::keyClick(Form->windowHandle(), Qt::Key_Down);
    QTest::keyClick(Form->windowHandle(), Qt::Key_Down);
    EXPECT_EQ(Form->ComboBox3->ItemIndex(), 0);
    EXPECT_TRUE(entered.isEmpty());
    ASSERT_TRUE(PumpUntil([this] { return Form->lbUploadStat1->Caption() == QLatin1String("Upload OK"); }, 30000))
        << Form->lbUploadStat1->Caption().toStdString();
    // Enabling the button again must not pull the focus back or pass it on, so the same checks are
    // repeated after the upload.
    EXPECT_TRUE(Form->btnUpload->Enabled());
    EXPECT_EQ(Form->ComboBox3->ItemIndex(), 0);
    EXPECT_TRUE(entered.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), Form);
}

TEST_F(FirmwareUpload, TheChosenMicrocontrollerPicksItsImage)
{
    OpenConnected();
    fakeboard::BootloaderOptions options;
    // The page size and the boot address stand both in this reply and in the two fields below. The
    // uploader learns them from the text while the fake works by the fields, so they have to be
    // changed together.
    options.info = "\r\n&256,0x1FC00,atmega1284p,11059200,1*\r\n";
    options.pageSize = 256;
    options.bootAddress = 0x1FC00;
    Board->SetBootloader(options);
    const QByteArray image = FirmwareImage(1000, "12");
    StoreImage(QStringLiteral("08_WIRELOOK_m1284p.bin"), image);
    // The choice has to come before START. It also changes the button's caption, which is how the
    // test sees that it took effect.
    Form->ATmega1284P1Click(Form->ATmega1284P1);
    EXPECT_EQ(Form->btnUpload->Caption(), QStringLiteral("ATmega1284P"));

    Form->btnUploadClick(Form->btnUpload);
    ASSERT_TRUE(PumpUntil([this] { return Form->lbUploadStat1->Caption() == QLatin1String("Upload OK"); }, 30000));
    // 1000 bytes take four pages of 256, so 1024 bytes of flash are compared, the last 24 of them
    // padding.
    EXPECT_TRUE(Flash(1024) == Padded(image, 256));
}

// No programmer chip is added in this test, so once the bootloader fails to answer there is
// nothing to fall back on.
TEST_F(FirmwareUpload, NoBootloaderAndNoProgrammerSaysSoAndTheLinkComesBack)
{
    OpenConnected();
    // The firmware image has to be a real one even though it is never written: a placeholder is
    // refused before the link goes down, and the flow would not get as far as the bootloader.
    StoreImage(QStringLiteral("08_WIRELOOK_m644p.bin"), FirmwareImage(300, "11"));
    Boxes->Clear();
    StartWithoutBootloader();
    ASSERT_TRUE(PumpUntil([this] { return Log().contains(QStringLiteral("BLS error")); }, 30000));
    EXPECT_EQ(Form->lbUploadStat1->Caption(), QStringLiteral("BLS error"));
    EXPECT_EQ(Log().last(), QStringLiteral("BLS error"));
    // A missing bootloader is logged only as "BLS error", without a numbered "err#" line such as
    // the timeout of an upload that breaks off.
    EXPECT_FALSE(Log().join(QLatin1Char('\n')).contains(QLatin1String("err#")));
    ASSERT_EQ(Boxes->Calls().size(), 1u);
    EXPECT_EQ(Boxes->Calls()[0].Text, QStringLiteral("No available KOVIX programmer"));
    EXPECT_EQ(Boxes->Calls()[0].Caption, QStringLiteral(" BŁĄD !"));
    EXPECT_EQ(Boxes->Calls()[0].Flags, MB_OK | MB_ICONSTOP);
    // The flow ends as a refused burn does: the button, the cursor and the link come back.
    EXPECT_TRUE(Form->btnUpload->Enabled());
    EXPECT_FALSE(Form->UploadBusy);
    EXPECT_FALSE(Form->ProgrammerBusy);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    ASSERT_TRUE(WaitForLinkUp(15000));
}

// A stand-in avrdude on PATH that says it is version 7.1 and notes each run's arguments in
// the test folder.
class StandInProgrammer : public FirmwareUpload {
protected:
    // The file exists only once the tool has been run with something other than the version query,
    // so its absence shows that no programming pass was started.
    QString RunsPath() const { return Folder() + QStringLiteral("/avrdude-runs"); }
    void InstallStandInTool()
    {
        const QString bin = Folder() + QStringLiteral("/bin");
        SetPath(bin);
        const QString tool = bin + QStringLiteral("/avrdude");
        // The version query answers on stderr with exit code 1 and is not noted. Any other call
        // appends its arguments as one line and ends with echo's status, normally 0, which the
        // runner takes as a successful pass. The script needs nothing from PATH, since sh is given
        // by its full path and echo is built into the shell.
        WriteFile(tool, "#!/bin/sh\n"
                        "if [ \"$1\" = '-?' ]; then echo 'avrdude version 7.1, URL: <x>' >&2; exit 1; fi\n"
                        "echo \"$@\" >> '" + RunsPath().toUtf8() + "'\n");
        // A freshly written file has no execute permission, and without it the script could not be
        // started as a program.
        QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Replaces the placeholder bootloader of the ATmega644P, which would be refused before the
    // question. The data starts at 0xF800, the boot address the WiFi test gives the board once it
    // is burned.
    void StoreTestBootloader()
    {
        StoreImage(QStringLiteral("Bootloader_m644p.hex"),
                   IntelHexOf({{0xF800, QByteArray("WIRELOOK test bootloader image, 644P")}}));
    }
};

// Answering No must leave things as they were: no hex file written, no reset pulse, no tool run,
// and the bar back in its normal look.
TEST_F(StandInProgrammer, NoAnswersTheQuestionAndNothingRuns)
{
    AddProgrammerChip();
    OpenConnected();
    InstallStandInTool();
    StoreImage(QStringLiteral("08_WIRELOOK_m644p.bin"), FirmwareImage(300, "11"));
    StoreTestBootloader();
    // A file left by an earlier run would spoil the check at the end that this run wrote none.
    QFile::remove(Form->avrdude_path + QStringLiteral("Bootloader.hex"));
    // The page at the question (kept beyond the test's body with the window's hooks).
    struct Seen {
        bool barEndless = false;
        TColor barColor = 0;
        QString label;
    };
    const auto seen = std::make_shared<Seen>();
    // The look runs while the box is up. The answer puts the bar and the label into another state,
    // so reading them after the wait would be too late.
    LookAtBoxes([this, seen](const QString&) {
        // The endless look is four properties together: infinite and animated on, position text
        // and stacking off. The checks after the answer expect the reverse of each.
        seen->barEndless = Form->pbarUpload->Infinite() && Form->pbarUpload->Animated() &&
                           !Form->pbarUpload->ShowPosition() && !Form->pbarUpload->Stacked();
        seen->barColor = Form->pbarUpload->Level0Color();
        seen->label = Form->lbUploadStat1->Caption();
    });
    // The answer is queued before START, because the box is answered inside the flow while the
    // test is still waiting.
    Boxes->QueueResult(IDNO);
    StartWithoutBootloader();
    // The wait ends on "BLS error", yet the two log lines after it are checked without another
    // wait. The test therefore relies on the question being asked and answered before control
    // returns to the wait.
    ASSERT_TRUE(PumpUntil([this] { return Log().contains(QStringLiteral("BLS error")); }, 30000));

    ASSERT_EQ(Boxes->Calls().size(), 1u);
    EXPECT_EQ(Boxes->Calls()[0].Text,
              QStringLiteral("Would you like upload BLS with hardware programmer, and set Fusebits ?"));
    EXPECT_EQ(Boxes->Calls()[0].Caption, QStringLiteral("Question"));
    EXPECT_EQ(Boxes->Calls()[0].Flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(seen->label, QStringLiteral("Prepare BLS HW"));
    EXPECT_TRUE(seen->barEndless);
    EXPECT_EQ(seen->barColor, TColor(0xFFD8B0));

    const QStringList log = Log();
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ(log.mid(log.size() - 3), (QStringList{QStringLiteral("BLS error"), QStringLiteral("Prepare BLS HW ZEP-FT232R"),
                                                    QStringLiteral("Upload HW - user abort")}));
    EXPECT_EQ(Form->lbUploadStat1->Caption(), QStringLiteral("Upload HW - user abort"));
    EXPECT_FALSE(Form->pbarUpload->Infinite());
    EXPECT_FALSE(Form->pbarUpload->Animated());
    EXPECT_TRUE(Form->pbarUpload->ShowPosition());
    EXPECT_TRUE(Form->pbarUpload->Stacked());
    EXPECT_TRUE(Form->btnUpload->Enabled());
    EXPECT_FALSE(Form->UploadBusy);
    EXPECT_FALSE(Form->ProgrammerBusy);
    EXPECT_FALSE(Form->QvAvrDude1->Busy());
    EXPECT_FALSE(QFileInfo::exists(Form->avrdude_path + QStringLiteral("Bootloader.hex")));
    EXPECT_EQ(ResetPulses(), 0);
    ASSERT_TRUE(WaitForLinkUp(15000));
    // Checked after the link is back and not before, so a run started late would still be noticed.
    EXPECT_FALSE(QFileInfo::exists(RunsPath()));
}

// The failure comes after the question, so two boxes are expected: the question and then the error
// that names the file.
TEST_F(StandInProgrammer, ABootloaderFileThatCannotBeWrittenEndsTheFlow)
{
    AddProgrammerChip();
    OpenConnected();
    InstallStandInTool();
    StoreImage(QStringLiteral("08_WIRELOOK_m644p.bin"), FirmwareImage(300, "11"));
    StoreTestBootloader();
    // A folder where the file should go.
    const QString hexFile = Form->avrdude_path + QStringLiteral("Bootloader.hex");
    // mkdir fails if a file of that name is there, so a leftover goes first.
    QFile::remove(hexFile);
    // A folder at that path makes opening it for writing fail even for root, which removing write
    // permission would not do.
    ASSERT_TRUE(QDir().mkdir(hexFile));
    // The destructor removes the folder on every way out of the test, including an ASSERT that
    // returns early. A folder left behind would keep the next burn from writing its hex file
    // there.
    struct RemoveFolder {
        QString path;
        ~RemoveFolder() { QDir().rmdir(path); }
    } removeFolder{hexFile};
    // No answer is queued here, and the flow goes on past the question, so an unqueued box counts
    // as a yes.
    Boxes->Clear();
    StartWithoutBootloader();
    ASSERT_TRUE(PumpUntil([this] { return Log().contains(QStringLiteral("BLS error")); }, 30000));

    ASSERT_EQ(Boxes->Calls().size(), 2u);
    EXPECT_EQ(Boxes->Calls()[0].Caption, QStringLiteral("Question"));
    EXPECT_TRUE(Boxes->Calls()[1].Text.contains(QLatin1String("Bootloader.hex"))) << Boxes->Calls()[1].Text.toStdString();
    EXPECT_EQ(Boxes->Calls()[1].Caption, QStringLiteral(" BŁĄD !"));
    EXPECT_EQ(Boxes->Calls()[1].Flags, MB_OK | MB_ICONSTOP);
    // The failure is shown in its box only; no log line follows the one that announces the burn.
    EXPECT_EQ(Log().last(), QStringLiteral("Upload BLS HW ZEP-FT232R"));
    EXPECT_TRUE(Form->btnUpload->Enabled());
    EXPECT_FALSE(Form->UploadBusy);
    EXPECT_FALSE(Form->ProgrammerBusy);
    EXPECT_FALSE(Form->QvAvrDude1->Busy());
    ASSERT_TRUE(WaitForLinkUp(15000));
    EXPECT_FALSE(QFileInfo::exists(RunsPath()));
}

// The ATmega1284P through a USBasp: its own bootloader image and argument strings reach the
// tool, no reset pulses are asked for, and the firmware follows through the new bootloader.
TEST_F(StandInProgrammer, The1284PThroughAUsbAspGetsItsImageAndArguments)
{
    OpenConnected();
    InstallStandInTool();
    // The detector's event handler is called directly, as if a USBasp had just been plugged in, in
    // place of the FT232R chip that other tests add.
    Form->QvUsbDetector1UsbDetect(Form, QStringLiteral("USBasp"), QStringLiteral("VID_16C0"),
                                  QStringLiteral("PID_05DC"), 1);
    const QByteArray bootloader = IntelHexOf({{0xF000, QByteArray("WIRELOOK test bootloader image, 1284P")}});
    StoreImage(QStringLiteral("Bootloader_m1284p.hex"), bootloader);
    StoreImage(QStringLiteral("08_WIRELOOK_m1284p.bin"), FirmwareImage(300, "11"));
    // The board starts without a bootloader, so START falls through to the programmer. It gets one
    // only when the flash pass below succeeds.
    fakeboard::BootloaderOptions options;
    options.present = false;
    Board->SetBootloader(options);
    // The stand-in's flash pass "burns" the board's bootloader.
    const auto end = Form->QvAvrDude1->OnActionEnd;
    Form->QvAvrDude1->OnActionEnd = [this, end](TObject* sender, TADaction act, int status, const QString& text) {
        // Only a successful flash pass changes the board; the events of the fuse and lock passes
        // go straight on to the window.
        if (act == adUpload && status == 1) {
            fakeboard::BootloaderOptions burned;
            burned.info = "\r\n&256,0x1FC00,atmega1284p,11059200,1*\r\n";
            burned.pageSize = 256;
            burned.bootAddress = 0x1FC00;
            // The board gets its bootloader before the window's own handler hears of the pass, so
            // it is in place by the time the flow goes on to upload the firmware.
            Board->SetBootloader(burned);
        }
        end(sender, act, status, text);
    };
    Form->ATmega1284P1Click(Form->ATmega1284P1);
    Boxes->Clear();
    Form->btnUploadClick(Form->btnUpload);
    // Twice the usual limit, because this covers a bootloader attempt that fails, three tool runs
    // and then a full firmware upload.
    ASSERT_TRUE(PumpUntil([this] { return Form->lbUploadStat1->Caption() == QLatin1String("Upload OK"); }, 60000))
        << Log().join(QLatin1Char('\n')).toStdString();

    const QString hexFile = Form->avrdude_path + QStringLiteral("Bootloader.hex");
    // The hex file must match the stored image byte for byte; it is copied, not parsed and written
    // again.
    EXPECT_EQ(ReadFile(hexFile), bootloader);
    // The plus sign makes avrdude read this file in addition to its own configuration instead of
    // replacing it.
    const QString conf = QStringLiteral("-C +") + TempFolder() + QStringLiteral("zep.conf ");
    const QString part = conf + QStringLiteral("-p atmega1284p -c USBASP ");
    // One line per run, so the order is checked too: erase and fuses, then flash, then lock bits.
    // The erase has to come first, since it would wipe the flash and clear the lock bits. The fuse
    // pass uses a much longer bit clock period, 93 against 0.5. canonicalFilePath returns an empty
    // string for a missing file, so the hex file must still exist here.
    EXPECT_EQ(QString::fromUtf8(ReadFile(RunsPath())).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{part + QStringLiteral("-B 93 -e -V -U lfuse:w:0xFF:m -U hfuse:w:0xDE:m -U efuse:w:0xFF:m"),
                           part + QStringLiteral("-B 0.5 -V -U flash:w:") + QFileInfo(hexFile).canonicalFilePath() +
                               QStringLiteral(":i"),
                           part + QStringLiteral("-B 0.5 -V -U lock:w:0x3C:m")}));
    EXPECT_EQ(ResetPulses(), 0);
    EXPECT_TRUE(Boxes->Calls().size() == 1u && Boxes->Calls()[0].Caption == QStringLiteral("Question"));
    EXPECT_FALSE(Form->ProgrammerBusy);
    EXPECT_FALSE(Form->UploadBusy);
    EXPECT_TRUE(Form->btnUpload->Enabled());
    // The yes put the bar back to its normal look.
    EXPECT_FALSE(Form->pbarUpload->Infinite());
    EXPECT_FALSE(Form->pbarUpload->Animated());
    EXPECT_TRUE(Form->pbarUpload->ShowPosition());
    EXPECT_TRUE(Form->pbarUpload->Stacked());
    // 300 bytes take two pages of 256, hence 512 bytes with padding. With 128-byte pages the same
    // image fills 384.
    EXPECT_TRUE(Flash(512) == Padded(FirmwareImage(300, "11"), 256));
    ASSERT_TRUE(WaitForLinkUp(15000));
}

// The system refuses the avrdude runner its worker thread: the burn ends as a failed fuse pass
// does, the page is ready for another START, the link comes back, and the window closes at
// once, with no wait for a worker that never ran.
TEST_F(StandInProgrammer, ARunnerWorkerThatCannotStartEndsTheBurnAndLetsTheWindowClose)
{
    AddProgrammerChip();
    OpenConnected();
    InstallStandInTool();
    StoreImage(QStringLiteral("08_WIRELOOK_m644p.bin"), FirmwareImage(300, "11"));
    StoreTestBootloader();
    Boxes->Clear();
    // Named by its thread and armed just before START, so the refusal meets the avrdude runner and
    // not some other thread the window starts.
    TThread::FailNextStartForTest(QStringLiteral("TAvrDudeThread"));
    StartWithoutBootloader();
    ASSERT_TRUE(PumpUntil([this] { return Form->lbUploadStat1->Caption() == QLatin1String("Upload ERROR"); }, 30000))
        << Log().join(QLatin1Char('\n')).toStdString();

    const QStringList log = Log();
    ASSERT_GE(log.size(), 2);
    // The reason is built from the system's own text for EAGAIN, so the check does not depend on
    // the C library's wording.
    EXPECT_EQ(log.mid(log.size() - 2),
              (QStringList{QStringLiteral("ZEP-FT232R fuses error"),
                           QStringLiteral("Error while programming: Thread creation error: ") +
                               QString::fromLocal8Bit(std::strerror(EAGAIN))}));
    EXPECT_TRUE(Form->btnUpload->Enabled());
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_FALSE(Form->ProgrammerBusy);
    EXPECT_FALSE(Form->UploadBusy);
    EXPECT_FALSE(Form->QvAvrDude1->Busy());
    // The runner must not count the refused worker as still running; the close at the end of the
    // test depends on this answer.
    EXPECT_TRUE(Form->QvAvrDude1->QvAvrDudeCanClose());
    EXPECT_EQ(ResetPulses(), 0);
    EXPECT_FALSE(QFileInfo::exists(RunsPath()));
    ASSERT_TRUE(WaitForLinkUp(15000));

    Boxes->Clear();
    Form->Close();
    // Checked straight after Close with no pumping, so a close that was put off would fail here.
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(Boxes->Calls().empty()) << "no wait for a worker";
}

// WiFi ticked, the board's FT232R as the programmer: the serial link is not in the way, the
// passes get the FT232R's arguments and reset pulses, and the firmware then goes up through
// the module to the new bootloader while the WiFi link stays up.
TEST_F(StandInProgrammer, OverWiFiTheFT232RBurnsAndTheFirmwareFollowsThroughTheModule)
{
    // Replaces the fixture's board with one reached over UDP. It has to be started before the ini
    // file is written, because the address and port in that file are read from the running module.
    Board = std::make_unique<fakeboard::FakeBoard>();
    std::string error;
    ASSERT_TRUE(Board->StartUdp(fakeboard::UdpModuleOptions{}, &error)) << error;
    fakeboard::UdpModule* module = Board->Udp();
    module->SetAnswerOk(true);
    WriteFile(IniPath(), "[set]\r\nuse_wifi=1\r\nremote_ip=" + QByteArray::fromStdString(module->Address()) +
                             "\r\nremote_port=" + QByteArray::number(module->DataPort()) + "\r\n");
    AddProgrammerChip();
    Open();
    FireFtdiScan();
    // The upload needs the WiFi link up first; without an active module it is refused.
    ASSERT_TRUE(PumpUntil([this] { return Panel(0) == WiFiLinkPanelText(); }, 8000)) << "no WiFi link";
    ASSERT_TRUE(WaitForRequests("ATI1", 1, 5000));
    InstallStandInTool();
    const QByteArray image = FirmwareImage(300, "11");
    StoreImage(QStringLiteral("08_WIRELOOK_m644p.bin"), image);
    StoreTestBootloader();
    // The stand-in's flash pass "burns" the board's bootloader.
    const auto end = Form->QvAvrDude1->OnActionEnd;
    Form->QvAvrDude1->OnActionEnd = [this, end](TObject* sender, TADaction act, int status, const QString& text) {
        // As in the USBasp test, the bootloader appears after a successful flash pass and before
        // the window reacts, here with the ATmega644P's boot address.
        if (act == adUpload && status == 1) {
            fakeboard::BootloaderOptions burned;
            burned.info = "\r\n&256,0xF800,atmega644p,11059200,1*\r\n";
            burned.pageSize = 256;
            burned.bootAddress = 0xF800;
            Board->SetBootloader(burned);
        }
        end(sender, act, status, text);
    };
    Boxes->Clear();
    StartWithoutBootloader();
    ASSERT_TRUE(PumpUntil([this] { return Form->lbUploadStat1->Caption() == QLatin1String("Upload OK"); }, 60000))
        << Log().join(QLatin1Char('\n')).toStdString();

    const QString part =
        QStringLiteral("-C +") + TempFolder() + QStringLiteral("zep.conf -p atmega644p -c ZEP-FT232R -P ft0 ");
    // Only the fuse pass carries a -B value with this programmer; the flash and lock passes leave
    // the bit clock to the configuration. The order is again fuses, flash, lock.
    EXPECT_EQ(QString::fromUtf8(ReadFile(RunsPath())).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{part + QStringLiteral("-B 2400 -e -V -U lfuse:w:0xFF:m -U hfuse:w:0xDE:m -U efuse:w:0xFF:m"),
                           part + QStringLiteral("-V -U flash:w:") +
                               QFileInfo(Form->avrdude_path + QStringLiteral("Bootloader.hex")).canonicalFilePath() +
                               QStringLiteral(":i"),
                           part + QStringLiteral("-V -U lock:w:0x3C:m")}));
    // Before and after the fuse pass, and after the lock pass.
    EXPECT_EQ(ResetPulses(), 3);
    EXPECT_TRUE(Boxes->Calls().size() == 1u && Boxes->Calls()[0].Caption == QStringLiteral("Question"));
    const QStringList log = Log();
    ASSERT_FALSE(log.isEmpty());
    // The first line is already the WiFi one, so the flow did not go through disconnecting the
    // serial port.
    EXPECT_EQ(log.first(), QStringLiteral("prepare upload WiFi"));
    EXPECT_EQ(log.last(), QStringLiteral("Upload OK"));
    EXPECT_FALSE(Form->ProgrammerBusy);
    EXPECT_FALSE(Form->UploadBusy);
    EXPECT_TRUE(Form->btnUpload->Enabled());
    // The label can say "Upload OK" before the board has left its bootloader, so the flash and the
    // violations are read only after it has.
    ASSERT_TRUE(PumpUntil([this] { return !Board->InBootloader(); }));
    EXPECT_TRUE(Flash(512) == Padded(image, 256));
    EXPECT_TRUE(Board->BootViolations().empty());
    EXPECT_TRUE(Form->QvBootload1->WiFiActive());
    // The serial port was left alone: the status bar still shows the WiFi link.
    EXPECT_EQ(Panel(0), WiFiLinkPanelText());
    EXPECT_FALSE(Form->QvComPort1->Active());
}

// Refusals before the question: the box, then the clean-up of a refused burn; avrdude never
// runs and the board is left as it was.
struct RefusalCase {
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    bool atmega1284p;  // else the ATmega644P
    // When true, the test stores no bootloader image and the built-in placeholder stays in place.
    bool placeholderBootloader;
    // When false, PATH points to a folder without avrdude.
    bool avrdudeOnPath;
    const char* box;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one from the fixture.
class RefusalBeforeTheQuestion : public StandInProgrammer, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalBeforeTheQuestion, BoxAndCleanUp)
{
    const RefusalCase& c = GetParam();
    AddProgrammerChip();
    OpenConnected();
    if (c.avrdudeOnPath)
        InstallStandInTool();
    else
        SetPath(Folder() + QStringLiteral("/empty"));
    // A real firmware image is stored in each case, because a placeholder there would be refused
    // earlier, before the link goes down, and the bootloader checks would not be reached.
    StoreImage(c.atmega1284p ? QStringLiteral("08_WIRELOOK_m1284p.bin") : QStringLiteral("08_WIRELOOK_m644p.bin"),
               FirmwareImage(300, "11"));
    if (!c.placeholderBootloader)
        StoreTestBootloader();
    Boxes->Clear();
    StartWithoutBootloader(c.atmega1284p);
    ASSERT_TRUE(PumpUntil([this] { return Log().contains(QStringLiteral("BLS error")); }, 30000));

    // Exactly one box, the refusal itself, which also shows that the question was not asked.
    ASSERT_EQ(Boxes->Calls().size(), 1u);
    EXPECT_EQ(Boxes->Calls()[0].Text, QString::fromUtf8(c.box));
    EXPECT_EQ(Boxes->Calls()[0].Caption, QStringLiteral(" BŁĄD !"));
    EXPECT_EQ(Boxes->Calls()[0].Flags, MB_OK | MB_ICONSTOP);
    EXPECT_EQ(Log().last(), QStringLiteral("BLS error"));
    EXPECT_TRUE(Form->btnUpload->Enabled());
    EXPECT_FALSE(Form->UploadBusy);
    EXPECT_FALSE(Form->ProgrammerBusy);
    EXPECT_FALSE(Form->QvAvrDude1->Busy());
    EXPECT_FALSE(Form->pbarUpload->Infinite());
    EXPECT_EQ(Screen->Cursor(), crDefault);
    ASSERT_TRUE(WaitForLinkUp(15000));
    EXPECT_FALSE(QFileInfo::exists(RunsPath()));
}

// Each case has a single cause: the placeholder cases have the tool on PATH, and the case without
// the tool has a real bootloader image stored. Otherwise the order of the window's checks would
// decide which box appears.
INSTANTIATE_TEST_SUITE_P(
    Firmware, RefusalBeforeTheQuestion,
    ::testing::Values(
        RefusalCase{"PlaceholderBootloader", false, true, true,
                    "The stored bootloader Bootloader_m644p.hex is a placeholder: this build carries no bootloader "
                    "image. Put the real image in assets/firmware/ and build again."},
        // Its placeholder has extended-address records.
        RefusalCase{"PlaceholderBootloader1284P", true, true, true,
                    "The stored bootloader Bootloader_m1284p.hex is a placeholder: this build carries no bootloader "
                    "image. Put the real image in assets/firmware/ and build again."},
        RefusalCase{"NoAvrdudeOnPath", false, false, false,
                    "avrdude was not found: install the Debian package avrdude."}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(FirmwareUpload, MissingReadyMarksEndInTimeoutAndUploadError)
{
    OpenConnected();
    fakeboard::BootloaderOptions options;
    // The fake withholds its ready mark after page 0, so the uploader gets no further than the
    // first page and runs into its timeout.
    options.noAtAfterPages = {0};
    Board->SetBootloader(options);
    StoreImage(QStringLiteral("08_WIRELOOK_m32.bin"), FirmwareImage(300, "11"));

    Form->btnUploadClick(Form->btnUpload);
    ASSERT_TRUE(PumpUntil([this] { return Form->lbUploadStat1->Caption() == QLatin1String("Upload ERROR"); }, 40000));
    const QStringList log = Log();
    ASSERT_GE(log.size(), 2);
    // The numbered cause comes first and the closing line after it, so the last two lines are
    // checked by position.
    EXPECT_EQ(log[log.size() - 2], QStringLiteral("err#-200 Timeout"));
    EXPECT_EQ(log.last(), QStringLiteral("Upload ERROR"));
    EXPECT_TRUE(Form->btnUpload->Enabled());
    EXPECT_FALSE(Form->UploadBusy);
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(FirmwareUpload, WithTheLinkDownOnlyTheBoxShows)
{
    // The window is opened without waiting for a connection, so START finds the port closed. The
    // refusal is immediate, which is why nothing is pumped before the checks.
    Open();
    Boxes->Clear();
    Form->btnUploadClick(Form->btnUpload);
    ASSERT_EQ(Boxes->Calls().size(), 1u);
    EXPECT_EQ(Boxes->Calls()[0].Text, QStringLiteral("COM port not connected!"));
    EXPECT_EQ(Boxes->Calls()[0].Caption, QStringLiteral("ERROR"));
    EXPECT_TRUE(Log().isEmpty());
    EXPECT_FALSE(Form->UploadBusy);
}

TEST_F(FirmwareUpload, APlaceholderImageIsRefusedBeforeTheLinkGoesDown)
{
    OpenConnected();
    Boxes->Clear();
    Board->ClearTranscript();
    // No image was stored, so START meets the built-in placeholder of the microcontroller chosen
    // by default.
    Form->btnUploadClick(Form->btnUpload);
    ASSERT_EQ(Boxes->Calls().size(), 1u);
    EXPECT_EQ(Boxes->Calls()[0].Text,
              QStringLiteral("The stored firmware 08_WIRELOOK_m32.bin is a placeholder: this build carries no board "
                             "firmware. Put the real image in assets/firmware/ and build again."));
    EXPECT_EQ(Boxes->Calls()[0].Caption, QStringLiteral("ERROR"));
    EXPECT_EQ(Boxes->Calls()[0].Flags, MB_OK | MB_ICONSTOP);
    EXPECT_TRUE(Form->QvComPort1->Connected());
    EXPECT_FALSE(Form->UploadBusy);
    // Gives a request that was sent late time to reach the board. The wait of 0 after it then only
    // looks at what has arrived.
    WaitPumpingMessages(300);
    EXPECT_FALSE(Board->WaitForRequest("AT+RST?", 0).has_value());
}

TEST_F(FirmwareUpload, WiFiWithoutAnActiveModuleIsRefusedAndTheFlowEnds)
{
    Open();
    StoreImage(QStringLiteral("08_WIRELOOK_m32.bin"), FirmwareImage(300, "11"));
    // Ticking the box selects the WiFi path, but no module has answered, so the upload has no link
    // to use.
    Form->cbxUseKovixWIFI->SetChecked(true);
    Boxes->Clear();
    Form->btnUploadClick(Form->btnUpload);
    // This refusal comes after the flow has begun and logged its first line, unlike the closed
    // serial port, which leaves the log empty. The cursor and the action therefore have to be put
    // back as well.
    EXPECT_TRUE(Log().contains(QStringLiteral("prepare upload WiFi")));
    ASSERT_FALSE(Boxes->Calls().empty());
    // The last box is the one checked, so the test does not depend on whether others came before
    // it.
    EXPECT_EQ(Boxes->Calls().back().Text, QStringLiteral("WIFI not Active!"));
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_FALSE(Form->UploadBusy);
    EXPECT_EQ(Form->FAction, _none);
}

} // namespace
