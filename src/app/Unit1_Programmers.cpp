// The firmware page: the microcontroller choice and the list of hardware programmers,
// fed by the FTDI manager and the USB detector.
#include "app/Unit1.h"

#include "app/QvTools.h"
#include "link/QvComPort.h"
#include "platform/os/Process.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ExtCtrls.h"
#include "programmers/AvrDudeArguments.h"
#include "programmers/mxStorage.h"
#include "ui/controls/VodProgressBar.h"
#include "platform/core/Timer.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/VodGlowButton.h"

namespace {

const QString UsbAspProgrammer = QStringLiteral("ZEP-USBASP");
const QString FT232RProgrammer = QStringLiteral("ZEP-FT232R");

const QString ErrorCaption = QStringLiteral(" BŁĄD !");

// The upload bar's colours.
constexpr TColor BarPreparing = 0xFF0000;
constexpr TColor BarUploading = 0x84FFC1;
constexpr TColor BarProgrammerQuestion = 0xFFD8B0;
constexpr TColor BarProgrammerRunning = 0xFF80FF;

// The longest the upload start waits for the serial link to report itself down.
constexpr int LinkDownWaitMs = 10000;
// Beyond its last pass, how long the upload start waits for a programmer run to end.
constexpr int ProgrammerEndWaitMs = 10000;

// The stored firmware image for the chosen microcontroller (the button's tag).
QString FirmwareItemName(int tag)
{
    switch (tag) {
    case 1: return QStringLiteral("08_WIRELOOK_m644p.bin");
    case 2: return QStringLiteral("08_WIRELOOK_m1284p.bin");
    default: return QStringLiteral("08_WIRELOOK_m32.bin");
    }
}

// The stored bootloader image for the chosen microcontroller.
QString BootloaderItemName(int tag)
{
    switch (tag) {
    case 1: return QStringLiteral("Bootloader_m644p.hex");
    case 2: return QStringLiteral("Bootloader_m1284p.hex");
    default: return QStringLiteral("Bootloader_m32.hex");
    }
}

// avrdude's name of the chosen microcontroller: the chip the console's signature must match.
QString AvrPartName(int tag)
{
    switch (tag) {
    case 1: return QStringLiteral("atmega644p");
    case 2: return QStringLiteral("atmega1284p");
    default: return QStringLiteral("atmega32");
    }
}

// Builds without the board firmware carry a placeholder in its place.
bool IsPlaceholderFirmware(const QByteArray& image)
{
    return image.contains("WIRELOOK firmware placeholder");
}

// The same for the bootloader images: their HEX records carry the placeholder's text.
bool IsPlaceholderBootloader(const QByteArray& hexFile)
{
    try {
        const QString data = ParseHexText(QString::fromLatin1(hexFile));
        return ImageFromHexText(data.toLatin1()).contains("WIRELOOK bootloader placeholder");
    } catch (const std::exception&) {
        return false;
    }
}

// The bar runs endlessly, without position text, while the programmer question is open.
void ShowBarEndless(TVodProgressBar* bar)
{
    bar->SetStacked(false);
    bar->SetShowPosition(false);
    bar->SetInfinite(true);
    bar->SetAnimated(true);
}

void ShowBarNormal(TVodProgressBar* bar)
{
    bar->SetInfinite(false);
    bar->SetAnimated(false);
    bar->SetShowPosition(true);
    bar->SetStacked(true);
}

} // namespace

void TForm1::ShowProgrammerList()
{
    ComboBox3->Items()->Assign(*ProgrammerList);
    ComboBox3->SetItemIndex(ProgrammerList->Count() > 0 ? 0 : -1);
}

void TForm1::RemoveProgrammer(const QString& name)
{
    if (!ProgrammerList)
        return;
    // An empty name (a USBasp leaving before one was seen) names no programmer: every text
    // contains the empty text, and the first entry would go.
    for (int i = 0; !name.isEmpty() && i < ProgrammerList->Count(); ++i) {
        if (ProgrammerList->Strings(i).contains(name)) {
            ProgrammerList->Delete(i);
            ShowProgrammerList();
            break;
        }
    }
    if (ProgrammerList->Count() == 0)
        ComboBox3->Repaint();
    lbProgCNT->SetCaption(IntToStr(ProgrammerList->Count()));
}

void TForm1::QvFT232aDetectUSB(TObject*, bool, TFTKovixDefListFlags& list, int& devCount, QString&, const QString&)
{
    if (!ProgrammerList)
        return;
    bool found = false;
    for (int i = 0; i < devCount && i < int(list.size()); ++i) {
        if (list[size_t(i)].KovixDesc.contains(QLatin1String("ZEP-"))) {
            found = true;
            break;
        }
    }
    if (found) {
        FT232RName = FT232RProgrammer;
        RemoveProgrammer(FT232RProgrammer);
        ProgrammerList->Add(FT232RProgrammer);
        lbProgCNT->SetCaption(IntToStr(ProgrammerList->Count()));
        ShowProgrammerList();
    } else if (!FT232RName.isEmpty()) {
        RemoveProgrammer(FT232RName);
    }
    ComboBox3->Repaint();
    StartTimer1WhenDisconnected();
}

void TForm1::QvUsbDetector1UsbDetect(TObject*, const QString& usbName, const QString&, const QString&, int inOut)
{
    if (!ProgrammerList || !usbName.toLower().contains(QLatin1String("usbasp")))
        return;
    if (inOut == 1) {
        Memo3->Lines()->Add(usbName + QStringLiteral(" - connected"));
        UsbAspName = UsbAspProgrammer;
        if (!ProgrammerList->Text().contains(UsbAspName)) {
            if (ProgrammerList->Count() == 0)
                ProgrammerList->Add(UsbAspName);
            else
                ProgrammerList->Insert(0, UsbAspName);
        }
        ShowProgrammerList();
    } else {
        RemoveProgrammer(UsbAspName);
        Memo3->Lines()->Add(usbName + QStringLiteral(" - disconnected"));
    }
    ComboBox3->Repaint();
    lbProgCNT->SetCaption(IntToStr(ProgrammerList->Count()));
}

namespace {

void ChooseMicrocontroller(TVodGlowButton* button, int tag, const QString& caption)
{
    button->SetCaption(caption);
    button->SetTag(tag);
}

} // namespace

void TForm1::ATmega32A1Click(TObject*)
{
    ChooseMicrocontroller(btnUpload, 0, QStringLiteral("ATmega32(A)"));
}

void TForm1::ATmega644PA1Click(TObject*)
{
    ChooseMicrocontroller(btnUpload, 1, QStringLiteral("ATmega644P"));
}

void TForm1::ATmega1284P1Click(TObject*)
{
    ChooseMicrocontroller(btnUpload, 2, QStringLiteral("ATmega1284P"));
}

void TForm1::btnUploadClick(TObject*)
{
    StartFirmwareUpload();
}

void SetBarLevelColors(TVodProgressBar* bar, TColor color)
{
    bar->SetLevel0Color(color);
    bar->SetLevel0ColorTo(color);
    bar->SetLevel1Color(color);
    bar->SetLevel1ColorTo(color);
    bar->SetLevel2Color(color);
    bar->SetLevel2ColorTo(color);
    bar->SetLevel3Color(color);
    bar->SetLevel3ColorTo(color);
}

void TForm1::SetUploadBarColor(TColor color)
{
    SetBarLevelColors(pbarUpload, color);
}

void TForm1::StartFirmwareUpload()
{
    // The preparation below dispatches messages: a second START meanwhile is ignored.
    if (FUploadStarting)
        return;
    if (!cbxUseKovixWIFI->Checked() && !QvComPort1->Connected()) {
        ShowMessageBox(QStringLiteral("COM port not connected!"), QStringLiteral("ERROR"), MB_OK | MB_ICONSTOP);
        return;
    }
    const QString itemName = FirmwareItemName(btnUpload->Tag());
    TmxStoredItem* item = mxStorage1->ItemByName(itemName);
    if (!item || IsPlaceholderFirmware(item->AsStream()->Bytes())) {
        ShowMessageBox(QStringLiteral("The stored firmware ") + itemName +
                           QStringLiteral(" is a placeholder: this build carries no board firmware. Put the real "
                                          "image in assets/firmware/ and build again."),
                       QStringLiteral("ERROR"), MB_OK | MB_ICONSTOP);
        return;
    }
    FUploadStarting = true;
    PrepareBootloadLink();
    Memo3->Lines()->Clear();
    FAction = _upload;
    Screen->SetCursor(crHourGlass);
    SetUploadBarColor(BarPreparing);
    pbarUpload->SetPosition(10);
    if (cbxUseKovixWIFI->Checked()) {
        lbUploadStat1->SetCaption(QStringLiteral("prepare upload"));
        Memo3->Lines()->Add(QStringLiteral("prepare upload WiFi"));
    } else {
        UploadBusy = true;
        QvComPort1->SetConnected(false);
        WaitUntil([this] { return !QvComPort1->Connected(); }, LinkDownWaitMs);
        QvComPort1->SetActive(false);
        WaitUntil([this] { return !QvComPort1->Active(); }, LinkDownWaitMs);
        WaitPumpingMessages(3000);
        lbUploadStat1->SetCaption(QStringLiteral("disconnecting COM"));
        Memo3->Lines()->Add(QStringLiteral("disconnecting serial port"));
        WaitUntil([this] { return !QvComPort1->Active(); }, LinkDownWaitMs);
        lbUploadStat1->SetCaption(QStringLiteral("COM disconnected"));
        Memo3->Lines()->Add(QStringLiteral("Serial port disconnected"));
        lbUploadStat1->SetCaption(QStringLiteral("prepare upload"));
        Memo3->Lines()->Add(QStringLiteral("prepare upload ") + QvBootload1->ComPort());
        Memo3->Lines()->Add(QStringLiteral(" "));
        Memo3->Lines()->Add(QStringLiteral(".... please wait "));
    }
    // After a programmer's flash pass the lock pass and the reset after it still follow: the
    // bootloader reaches the board only once the programmer has let go of it.
    WaitUntil([this] { return !QvAvrDude1->Busy(); }, QvAvrDude1->PassTimeoutMs + ProgrammerEndWaitMs);
    UploadFirmwareViaBootloader();
    FUploadStarting = false;
}

void TForm1::UploadFirmwareViaBootloader()
{
    if (cbxUseKovixWIFI->Checked() && !QvBootload1->WiFiActive()) {
        ShowMessageBox(QStringLiteral("WIFI not Active!"), QStringLiteral("ERROR"), MB_OK | MB_ICONSTOP);
        // Nothing started: the flow ends here and the link may come back.
        Screen->SetCursor(crDefault);
        UploadBusy = false;
        FAction = _none;
        StartTimer1WhenDisconnected();
        return;
    }
    UploadBusy = true;
    QvBootload1->SetComPort(ComboBox1->Text());
    QvBootload1->SetBaudrate(QStringLiteral("115200"));
    QvComPort1->SetActive(false);
    WaitUntil([this] { return !QvComPort1->Active(); }, LinkDownWaitMs);
    btnUpload->SetEnabled(false);
    pbarUpload->SetPosition(0);
    Screen->SetCursor(crHourGlass);

    TMemoryStream image;
    if (TmxStoredItem* item = mxStorage1->ItemByName(FirmwareItemName(btnUpload->Tag())))
        image.CopyFrom(*item->AsStream(), 0);
    QvBootload1->SetWsadBIN(AnsiFromString(StreamToString(&image)));
    QvBootload1->SetWsadHEX(QByteArray());
    QvBootload1->UploadBIN();
    // A refused start (reported through OnStatus) leaves no worker: the flow is over.
    if (!QvBootload1->Busy()) {
        UploadBusy = false;
        FAction = _none;
        StartTimer1WhenDisconnected();
    }
}

void TForm1::EndBurnWithoutProgrammer()
{
    Screen->SetCursor(crDefault);
    btnUpload->SetEnabled(true);
    UploadBusy = false;
    StartTimer1WhenDisconnected();
    ShowBarNormal(pbarUpload);
}

void TForm1::BurnBootloaderWithProgrammer()
{
    const QString programmer = ComboBox3->Text();
    if (programmer.isEmpty()) {
        ShowMessageBox(QStringLiteral("No available KOVIX programmer"), ErrorCaption, MB_OK | MB_ICONSTOP);
        EndBurnWithoutProgrammer();
        return;
    }
    // The fuse pass erases the chip: a build without the bootloader image stops here.
    const int tag = btnUpload->Tag();
    const QString bootloaderName = BootloaderItemName(tag);
    TmxStoredItem* bootloader = mxStorage1->ItemByName(bootloaderName);
    if (!bootloader || IsPlaceholderBootloader(bootloader->AsStream()->Bytes())) {
        ShowMessageBox(QStringLiteral("The stored bootloader ") + bootloaderName +
                           QStringLiteral(" is a placeholder: this build carries no bootloader image. Put the real "
                                          "image in assets/firmware/ and build again."),
                       ErrorCaption, MB_OK | MB_ICONSTOP);
        EndBurnWithoutProgrammer();
        return;
    }
    // avrdude is the system's own, looked up when the burn starts.
    const QString avrdude = FindProgram(QStringLiteral("avrdude"), {});
    if (avrdude.isEmpty()) {
        ShowMessageBox(QStringLiteral("avrdude was not found: install the Debian package avrdude."), ErrorCaption,
                       MB_OK | MB_ICONSTOP);
        EndBurnWithoutProgrammer();
        return;
    }

    lbUploadStat1->SetCaption(QStringLiteral("Prepare BLS HW"));
    Memo3->Lines()->Add(QStringLiteral("Prepare BLS HW ") + programmer);
    Application->ProcessMessages();
    SetUploadBarColor(BarProgrammerQuestion);
    ShowBarEndless(pbarUpload);

    if (ShowMessageBox(QStringLiteral("Would you like upload BLS with hardware programmer, and set Fusebits ?"),
                       QStringLiteral("Question"), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        lbUploadStat1->SetCaption(QStringLiteral("Upload HW - user abort"));
        Memo3->Lines()->Add(QStringLiteral("Upload HW - user abort"));
        EndBurnWithoutProgrammer();
        return;
    }
    ShowBarNormal(pbarUpload);
    lbUploadStat1->SetCaption(QStringLiteral("Upload BLS HW"));
    Memo3->Lines()->Add(QStringLiteral("Upload BLS HW ") + programmer);
    FBurnProgrammer = programmer;

    const QString hexFile = avrdude_path + QStringLiteral("Bootloader.hex");
    try {
        bootloader->SaveToFile(hexFile);
    } catch (const std::exception& error) {
        // Nothing was burned yet: the user hears why and the flow ends as a refused one.
        ShowMessageBox(QString::fromUtf8(error.what()), ErrorCaption, MB_OK | MB_ICONSTOP);
        EndBurnWithoutProgrammer();
        return;
    }
    QString hexPath;
    GetShortPath(hexFile, hexPath);

    // The board's FT232R is the programmer: the serial link lets go of it.
    if (programmer == QLatin1String("ZEP-FT232R") && !cbxUseKovixWIFI->Checked()) {
        UploadBusy = true;
        QvComPort1->SetActive(false);
        WaitUntil([this] { return !QvComPort1->Active(); }, LinkDownWaitMs);
    }

    QvAvrDude1->AvrDudePathName = avrdude;
    QvAvrDude1->Procesor = AvrPartName(tag);
    const TAvrDudeArguments arguments =
        BuildAvrDudeArguments(tag, programmer, hexPath, AvrDudeToolMajorVersion(avrdude));
    QvAvrDude1->AvrFuseBits = arguments.FuseBits;
    QvAvrDude1->AvrDudeParams = arguments.Flash;
    QvAvrDude1->AvrLockBits = arguments.LockBits;

    UploadBusy = false;
    QvComPort1->SetActive(false);
    SetUploadBarColor(BarProgrammerRunning);
    ProgrammerBusy = true;
    QvAvrDude1->AVRDUDE_START();
}

void TForm1::QvAvrDude1Console(TObject*, const QString&) {}

void TForm1::QvAvrDude1Progress(TObject*, TADaction, int progress)
{
    pbarUpload->SetPosition(progress);
}

void TForm1::QvAvrDude1NeedFT232RESET(TObject*)
{
    QvFT232a->SetCbusPinVal(1, 1);
    QvFT232a->ResetPulse(QString(), false, 128);
    QvFT232a->SetCbusPinVal(1, 0);
}

void TForm1::QvAvrDude1ActionEnd(TObject*, TADaction act, int status, const QString& errorDescription)
{
    if (status < 0) {
        // The run is over: say which pass failed and why, and let the user try again.
        ProgrammerBusy = false;
        const QString pass = act == adFuses   ? QStringLiteral(" fuses error")
                             : act == adUpload ? QStringLiteral(" upload error")
                                               : QStringLiteral(" lock error");
        Memo3->Lines()->Add(FBurnProgrammer + pass);
        Memo3->Lines()->Add(errorDescription);
        lbUploadStat1->SetCaption(QStringLiteral("Upload ERROR"));
        Screen->SetCursor(crDefault);
        btnUpload->SetEnabled(true);
    }
    if (act == adUpload) {
        bool uploadStarted = false;
        if (status == 1) {
            // The bootloader is in: the firmware follows through it.
            Memo3->SetText(FBurnProgrammer + QStringLiteral(" upload ok"));
            UploadBusy = true;
            ProgrammerBusy = false;
            // Over WiFi the module is the board's link, and it is up: opening the serial
            // port only for the upload start to close it again would leave the status bar
            // saying no link.
            if (!cbxUseKovixWIFI->Checked() && !QvComPort1->Connected()) {
                QvComPort1->SetActive(true);
                QvComPort1->SetConnected(true);
            }
            StartFirmwareUpload();
            uploadStarted = QvBootload1->Busy();
            if (!uploadStarted) {
                Screen->SetCursor(crDefault);
                btnUpload->SetEnabled(true);
            }
        }
        // A running upload keeps the link closed until its own end.
        UploadBusy = uploadStarted;
    }
    StartTimer1WhenDisconnected();
}

void TForm1::QvBootload1UploadStart(TObject*, int)
{
    lbUploadStat1->SetCaption(QStringLiteral("uploading..."));
    Memo3->Lines()->Add(QStringLiteral("uploading..."));
    SetUploadBarColor(BarUploading);
}

void TForm1::QvBootload1UploadProgress(TObject*, const QString&, int progress)
{
    pbarUpload->SetPosition(progress);
}

void TForm1::QvBootload1UploadOK(TObject*)
{
    Screen->SetCursor(crDefault);
    btnUpload->SetEnabled(true);
}

void TForm1::QvBootload1InfoBLS(TObject*, const TBLSINFO&, TMBaction, bool& stopBadTarget)
{
    if (FAction == _upload)
        Memo3->Lines()->Add(QStringLiteral("upload ready"));
    stopBadTarget = false;
}

void TForm1::QvBootload1ActionEnd(TObject*, TMBaction action, int status)
{
    if (action == _check_bls && status < 0) {
        Screen->SetCursor(crDefault);
        lbUploadStat1->SetCaption(QStringLiteral("BLS error"));
        Memo3->Lines()->Add(QStringLiteral("BLS error"));
        BurnBootloaderWithProgrammer();
    } else if (action == _upload && status == 0) {
        FAction = _none;
        UploadBusy = false;
        lbUploadStat1->SetCaption(QStringLiteral("Upload OK"));
        Memo3->Lines()->Add(QStringLiteral("Upload OK"));
    } else if (action == _upload && status < 0) {
        Screen->SetCursor(crDefault);
        FAction = _none;
        UploadBusy = false;
        lbUploadStat1->SetCaption(QStringLiteral("Upload ERROR"));
        Memo3->Lines()->Add(QStringLiteral("Upload ERROR"));
    }
    StartTimer1WhenDisconnected();
}
