// More of the firmware page's upload end to end: over WiFi, through the module's data port
// to the fake board's bootloader, and closing the window while an upload runs.
#include "e2e/MainWindowFixture.h"

#include "platform/core/Thread.h"
#include "platform/gui/Forms.h"
#include "programmers/mxStorage.h"
#include "support/fakeboard/UdpModule.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/controls/VodProgressBar.h"

#include <cerrno>
#include <cstring>

namespace {

QByteArray FirmwareImage(int size)
{
    QByteArray image;
    for (int i = 0; i < size; ++i)
        image += char((i * 29 + 3) & 0xFF);
    return image;
}

QByteArray PaddedTo128(const QByteArray& image)
{
    QByteArray padded = image;
    if (padded.size() % 128)
        padded.append(QByteArray(128 - padded.size() % 128, char(0xFF)));
    return padded;
}

class FirmwareUploadMore : public MainWindowFixture {
protected:
    QStringList Log() const
    {
        QStringList lines;
        for (int i = 0; i < Form->Memo3->Lines()->Count(); ++i)
            lines << Form->Memo3->Lines()->Strings(i);
        return lines;
    }

    void StoreImage(const QByteArray& image)
    {
        const QString name = QStringLiteral("08_WIRELOOK_m32.bin");
        const QString path = Folder() + QLatin1Char('/') + name;
        WriteFile(path, image);
        Form->mxStorage1->ItemByName(name)->LoadFromFile(path);
    }

    QByteArray Flash(int size) const
    {
        const std::vector<uint8_t> flash = Board->Flash();
        return QByteArray(reinterpret_cast<const char*>(flash.data()), std::min<int>(size, int(flash.size())));
    }

    // The board behind its module, the WiFi box ticked and the module named in the INI; the
    // window opens and its auto-connect connects and identifies the board.
    void OpenOnWiFi()
    {
        Board = std::make_unique<fakeboard::FakeBoard>();
        std::string error;
        ASSERT_TRUE(Board->StartUdp(fakeboard::UdpModuleOptions{}, &error)) << error;
        Module = Board->Udp();
        Module->SetAnswerOk(true);
        WriteFile(IniPath(), "[set]\r\nuse_wifi=1\r\nremote_ip=" + QByteArray::fromStdString(Module->Address()) +
                                 "\r\nremote_port=" + QByteArray::number(Module->DataPort()) + "\r\n");
        Open();
        FireFtdiScan();
        ASSERT_TRUE(PumpUntil([this] { return Panel(0) == WiFiLinkPanelText(); }, 8000)) << "no WiFi link";
        ASSERT_TRUE(WaitForRequests("ATI1", 1, 5000));
        ASSERT_TRUE(PumpUntil([this] { return Panel(1).contains(QLatin1String(" ver: ")); }));
    }

    fakeboard::UdpModule* Module = nullptr;
};

TEST_F(FirmwareUploadMore, OverWiFiTheImageGoesThroughTheModulesDataPort)
{
    OpenOnWiFi();
    const QByteArray image = FirmwareImage(1000);
    StoreImage(image);
    std::vector<int> positions;
    std::vector<TColor> barColors;
    bool buttonEnabledDuringUpload = false;
    const auto start = Form->QvBootload1->OnUploadStart;
    Form->QvBootload1->OnUploadStart = [&, start](TObject* sender, int size) {
        barColors.push_back(Form->pbarUpload->Level0Color());
        start(sender, size);
        barColors.push_back(Form->pbarUpload->Level0Color());
    };
    const auto progress = Form->QvBootload1->OnUploadProgress;
    Form->QvBootload1->OnUploadProgress = [&, progress](TObject* sender, const QString& time, int percent) {
        progress(sender, time, percent);
        positions.push_back(Form->pbarUpload->Position());
        buttonEnabledDuringUpload = buttonEnabledDuringUpload || Form->btnUpload->Enabled();
    };
    Boxes->Clear();

    Form->btnUploadClick(Form->btnUpload);
    ASSERT_TRUE(PumpUntil([this] { return Form->lbUploadStat1->Caption() == QLatin1String("Upload OK"); }, 30000))
        << Form->lbUploadStat1->Caption().toStdString();

    EXPECT_EQ(Log(), (QStringList{QStringLiteral("prepare upload WiFi"), QStringLiteral("upload ready"),
                                  QStringLiteral("uploading..."), QStringLiteral("Upload OK")}));
    EXPECT_EQ(barColors, (std::vector<TColor>{0xFF0000, 0x84FFC1}));
    // Eight pages of 128 bytes: 1024 bytes, the percent after each page.
    std::vector<int> expectedPositions;
    for (int page = 1; page <= 8; ++page)
        expectedPositions.push_back(page * 128 * 100 / 1024);
    EXPECT_EQ(positions, expectedPositions);
    EXPECT_FALSE(buttonEnabledDuringUpload);
    EXPECT_TRUE(Form->btnUpload->Enabled());
    EXPECT_FALSE(Form->UploadBusy);
    EXPECT_EQ(Form->FAction, _none);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_TRUE(Boxes->Calls().empty());
    // Datagrams carry no acknowledgement: the board takes the last page and the end byte
    // after the worker sent them.
    ASSERT_TRUE(PumpUntil([this] { return !Board->InBootloader(); }));
    EXPECT_TRUE(Flash(1024) == PaddedTo128(image));
    EXPECT_TRUE(Board->BootViolations().empty()) << Board->BootViolations().front();
    EXPECT_EQ(Board->PagesWritten(), 8);

    // The upload went to the module, not to a serial port; the WiFi link stays up and the
    // board, back in its firmware, answers over it.
    EXPECT_TRUE(Requests("AT+RST?").size() == 1 && Requests("AT+RST?").front().transport == fakeboard::Transport::Udp);
    EXPECT_TRUE(Form->QvBootload1->WiFiActive());
    EXPECT_EQ(Panel(0), WiFiLinkPanelText());
}

// START when the system refuses the bootloader worker a thread: the upload ends at once with
// the worker's exception status, the page is ready for another START, the link comes back and
// the window closes without waiting for a worker that never ran.
TEST_F(FirmwareUploadMore, AWorkerThatCannotStartEndsTheUploadAndLetsTheWindowClose)
{
    OpenConnected();
    StoreImage(FirmwareImage(300));
    Boxes->Clear();
    TThread::FailNextStartForTest(QStringLiteral("TUploadThread"));

    Form->btnUploadClick(Form->btnUpload);
    ASSERT_TRUE(PumpUntil([this] { return Form->lbUploadStat1->Caption() == QLatin1String("Upload ERROR"); }, 30000));
    const QStringList log = Log();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log[log.size() - 2], QStringLiteral("err#-200 UART_Bootloader Thread exception error: Thread creation "
                                                  "error: ") +
                                       QString::fromLocal8Bit(std::strerror(EAGAIN)));
    EXPECT_EQ(log.last(), QStringLiteral("Upload ERROR"));
    EXPECT_TRUE(Form->btnUpload->Enabled());
    EXPECT_FALSE(Form->UploadBusy);
    EXPECT_EQ(Form->FAction, _none);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_FALSE(Form->QvBootload1->Busy());
    EXPECT_TRUE(Board->BootloaderReceived().empty());
    ASSERT_TRUE(WaitForLinkUp(15000));

    Form->Close();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(Boxes->Calls().empty()) << "no wait for a worker";
}

// Closing the window while the bootloader worker writes the flash: the close is refused once
// with the wait message and a dimmed window, the worker finishes the upload, and then the
// window closes itself.
TEST_F(FirmwareUploadMore, ClosingDuringAnUploadWaitsForTheWorkerThenCloses)
{
    OpenConnected();
    fakeboard::BootloaderOptions options;
    options.pageWriteDelayMs = 40;
    Board->SetBootloader(options);
    const QByteArray image = FirmwareImage(64 * 128);
    StoreImage(image);
    int waitEvents = 0;
    const auto waitThreadEnd = Form->QvBootload1->OnWaitThreadEnd;
    Form->QvBootload1->OnWaitThreadEnd = [&, waitThreadEnd](TObject* sender) {
        ++waitEvents;
        if (waitThreadEnd)
            waitThreadEnd(sender);
    };
    bool closedDuringUpload = false;
    bool enabledWhileWaiting = true;
    int alphaWhileWaiting = 255;
    const auto progress = Form->QvBootload1->OnUploadProgress;
    Form->QvBootload1->OnUploadProgress = [&, progress](TObject* sender, const QString& time, int percent) {
        progress(sender, time, percent);
        if (percent >= 10 && !closedDuringUpload) {
            closedDuringUpload = true;
            Form->Close();
            enabledWhileWaiting = Form->Enabled();
            alphaWhileWaiting = Form->AlphaBlend() ? Form->AlphaBlendValue() : 255;
        }
    };
    Boxes->Clear();

    Form->btnUploadClick(Form->btnUpload);
    ASSERT_TRUE(PumpUntil([&] { return closedDuringUpload; }, 30000));
    EXPECT_TRUE(Form->isVisible()) << "the close is refused while the worker runs";
    EXPECT_FALSE(enabledWhileWaiting);
    EXPECT_EQ(alphaWhileWaiting, 230);
    EXPECT_EQ(Board->BootEndUs(), -1) << "the upload is still running";

    ASSERT_TRUE(PumpUntil([this] { return !Form->isVisible(); }, 30000)) << "the window closes itself";
    EXPECT_GE(Board->BootEndUs(), 0) << "the window closed after the worker sent its end byte";
    EXPECT_TRUE(Flash(64 * 128) == image);
    EXPECT_TRUE(Board->BootViolations().empty());
    EXPECT_TRUE(Form->QvBootload1->QvBootCanClose());
    ASSERT_EQ(Boxes->Calls().size(), 1u) << "the wait message shows once";
    EXPECT_EQ(Boxes->Calls()[0].Text, QStringLiteral("Wait for QvBootloader Thread end"));
    EXPECT_EQ(waitEvents, 1);
    // What the worker's end still brings reaches the hidden window without harm.
    WaitPumpingMessages(300);
}

} // namespace
