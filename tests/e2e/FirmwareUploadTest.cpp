// The firmware page's upload through the board's bootloader, end to end: START on the real
// main window, the fake board's bootloader on the pty, the labels, the log, the bar and the
// flash the fake ends up with, then the link coming back.
#include "e2e/MainWindowFixture.h"

#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "programmers/mxStorage.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/controls/VodProgressBar.h"

#include <QTimer>

namespace {

// A firmware image with the version tag the board reports after the upload.
QByteArray FirmwareImage(int size, const QByteArray& version)
{
    QByteArray image;
    for (int i = 0; i < size; ++i)
        image += char((i * 13 + 5) & 0xFF);
    image.replace(100, 10, "0x55AA55" + version);
    return image;
}

QByteArray Padded(const QByteArray& image, int pageSize)
{
    QByteArray padded = image;
    if (padded.size() % pageSize)
        padded.append(QByteArray(pageSize - padded.size() % pageSize, char(0xFF)));
    return padded;
}

class FirmwareUpload : public MainWindowFixture {
protected:
    // The log lines (Memo3).
    QStringList Log() const
    {
        QStringList lines;
        for (int i = 0; i < Form->Memo3->Lines()->Count(); ++i)
            lines << Form->Memo3->Lines()->Strings(i);
        return lines;
    }

    // Puts image into the stored item name, as the real firmware would be.
    void StoreImage(const QString& name, const QByteArray& image)
    {
        const QString path = Folder() + QLatin1Char('/') + name;
        WriteFile(path, image);
        Form->mxStorage1->ItemByName(name)->LoadFromFile(path);
    }

    QByteArray Flash(int size) const
    {
        const std::vector<uint8_t> flash = Board->Flash();
        return QByteArray(reinterpret_cast<const char*>(flash.data()), std::min<int>(size, int(flash.size())));
    }

    // Watches the bootloader events as the window sees them (after its own handlers ran).
    void WatchEvents()
    {
        const auto start = Form->QvBootload1->OnUploadStart;
        Form->QvBootload1->OnUploadStart = [this, start](TObject* sender, int size) {
            BarBeforeStart = Form->pbarUpload->Level0Color();
            start(sender, size);
            LabelAtStart = Form->lbUploadStat1->Caption();
            BarAtStart = Form->pbarUpload->Level0Color();
        };
        const auto progress = Form->QvBootload1->OnUploadProgress;
        Form->QvBootload1->OnUploadProgress = [this, progress](TObject* sender, const QString& time, int percent) {
            progress(sender, time, percent);
            Positions.push_back(Form->pbarUpload->Position());
            ButtonEnabledDuringUpload = ButtonEnabledDuringUpload || Form->btnUpload->Enabled();
        };
    }

    TColor BarBeforeStart = 0;
    TColor BarAtStart = 0;
    QString LabelAtStart;
    std::vector<int> Positions;
    bool ButtonEnabledDuringUpload = false;
};

TEST_F(FirmwareUpload, StartUploadsTheStoredImageAndTheLinkComesBack)
{
    OpenConnected();
    const QByteArray image = FirmwareImage(300, "11");
    StoreImage(QStringLiteral("08_WIRELOOK_m32.bin"), image);
    WatchEvents();
    Boxes->Clear();
    Board->ClearTranscript();

    // A second START while the first one waits for the link to go down is ignored.
    QTimer::singleShot(1000, [this] { Form->btnUploadClick(Form->btnUpload); });
    Form->btnUploadClick(Form->btnUpload);
    ASSERT_TRUE(PumpUntil([this] { return Form->lbUploadStat1->Caption() == QLatin1String("Upload OK"); }, 30000))
        << Form->lbUploadStat1->Caption().toStdString();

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
    EXPECT_EQ(Positions, (std::vector<int>{33, 66, 100}));
    EXPECT_FALSE(ButtonEnabledDuringUpload);
    EXPECT_TRUE(Form->btnUpload->Enabled());
    EXPECT_FALSE(Form->UploadBusy);
    EXPECT_EQ(Form->FAction, _none);
    EXPECT_TRUE(Boxes->Calls().empty());
    EXPECT_TRUE(Flash(384) == Padded(image, 128));
    EXPECT_TRUE(Board->BootViolations().empty());

    // Timer1 reopens the link and the board, now in its new firmware, is asked who it is.
    ASSERT_TRUE(WaitForLinkUp(15000));
    ASSERT_TRUE(WaitForRequests("ATI1", 1, 8000));
}

TEST_F(FirmwareUpload, TheChosenMicrocontrollerPicksItsImage)
{
    OpenConnected();
    fakeboard::BootloaderOptions options;
    options.info = "\r\n&256,0x1FC00,atmega1284p,11059200,1*\r\n";
    options.pageSize = 256;
    options.bootAddress = 0x1FC00;
    Board->SetBootloader(options);
    const QByteArray image = FirmwareImage(1000, "12");
    StoreImage(QStringLiteral("08_WIRELOOK_m1284p.bin"), image);
    Form->ATmega1284P1Click(Form->ATmega1284P1);
    EXPECT_EQ(Form->btnUpload->Caption(), QStringLiteral("ATmega1284P"));

    Form->btnUploadClick(Form->btnUpload);
    ASSERT_TRUE(PumpUntil([this] { return Form->lbUploadStat1->Caption() == QLatin1String("Upload OK"); }, 30000));
    EXPECT_TRUE(Flash(1024) == Padded(image, 256));
}

TEST_F(FirmwareUpload, NoBootloaderEndsInBlsErrorAndTheLinkComesBack)
{
    OpenConnected();
    fakeboard::BootloaderOptions options;
    options.present = false;
    Board->SetBootloader(options);
    StoreImage(QStringLiteral("08_WIRELOOK_m32.bin"), FirmwareImage(300, "11"));

    Form->btnUploadClick(Form->btnUpload);
    ASSERT_TRUE(PumpUntil([this] { return Form->lbUploadStat1->Caption() == QLatin1String("BLS error"); }, 30000));
    EXPECT_EQ(Log().last(), QStringLiteral("BLS error"));
    EXPECT_FALSE(Log().join(QLatin1Char('\n')).contains(QLatin1String("err#")));
    EXPECT_TRUE(Form->btnUpload->Enabled());
    EXPECT_FALSE(Form->UploadBusy);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    ASSERT_TRUE(WaitForLinkUp(15000));
}

TEST_F(FirmwareUpload, MissingReadyMarksEndInTimeoutAndUploadError)
{
    OpenConnected();
    fakeboard::BootloaderOptions options;
    options.noAtAfterPages = {0};
    Board->SetBootloader(options);
    StoreImage(QStringLiteral("08_WIRELOOK_m32.bin"), FirmwareImage(300, "11"));

    Form->btnUploadClick(Form->btnUpload);
    ASSERT_TRUE(PumpUntil([this] { return Form->lbUploadStat1->Caption() == QLatin1String("Upload ERROR"); }, 40000));
    const QStringList log = Log();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log[log.size() - 2], QStringLiteral("err#-200 Timeout"));
    EXPECT_EQ(log.last(), QStringLiteral("Upload ERROR"));
    EXPECT_TRUE(Form->btnUpload->Enabled());
    EXPECT_FALSE(Form->UploadBusy);
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(FirmwareUpload, WithTheLinkDownOnlyTheBoxShows)
{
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
    Form->btnUploadClick(Form->btnUpload);
    ASSERT_EQ(Boxes->Calls().size(), 1u);
    EXPECT_EQ(Boxes->Calls()[0].Text,
              QStringLiteral("The stored firmware 08_WIRELOOK_m32.bin is a placeholder: this build carries no board "
                             "firmware. Put the real image in assets/firmware/ and build again."));
    EXPECT_EQ(Boxes->Calls()[0].Caption, QStringLiteral("ERROR"));
    EXPECT_EQ(Boxes->Calls()[0].Flags, MB_OK | MB_ICONSTOP);
    EXPECT_TRUE(Form->QvComPort1->Connected());
    EXPECT_FALSE(Form->UploadBusy);
    WaitPumpingMessages(300);
    EXPECT_FALSE(Board->WaitForRequest("AT+RST?", 0).has_value());
}

TEST_F(FirmwareUpload, WiFiWithoutAnActiveModuleIsRefusedAndTheFlowEnds)
{
    Open();
    StoreImage(QStringLiteral("08_WIRELOOK_m32.bin"), FirmwareImage(300, "11"));
    Form->cbxUseKovixWIFI->SetChecked(true);
    Boxes->Clear();
    Form->btnUploadClick(Form->btnUpload);
    EXPECT_TRUE(Log().contains(QStringLiteral("prepare upload WiFi")));
    ASSERT_FALSE(Boxes->Calls().empty());
    EXPECT_EQ(Boxes->Calls().back().Text, QStringLiteral("WIFI not Active!"));
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_FALSE(Form->UploadBusy);
    EXPECT_EQ(Form->FAction, _none);
}

} // namespace
