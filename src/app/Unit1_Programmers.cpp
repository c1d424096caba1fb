// The firmware page: the microcontroller choice and the list of hardware programmers,
// fed by the FTDI manager and the USB detector.
#include "app/Unit1.h"

#include "app/QvTools.h"
#include "link/QvComPort.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ExtCtrls.h"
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

// The upload bar's colours.
constexpr TColor BarPreparing = 0xFF0000;
constexpr TColor BarUploading = 0x84FFC1;

// The longest the upload start waits for the serial link to report itself down.
constexpr int LinkDownWaitMs = 10000;

// The stored firmware image for the chosen microcontroller (the button's tag).
QString FirmwareItemName(int tag)
{
    switch (tag) {
    case 1: return QStringLiteral("08_WIRELOOK_m644p.bin");
    case 2: return QStringLiteral("08_WIRELOOK_m1284p.bin");
    default: return QStringLiteral("08_WIRELOOK_m32.bin");
    }
}

// Builds without the board firmware carry a placeholder in its place.
bool IsPlaceholderFirmware(const QByteArray& image)
{
    return image.contains("WIRELOOK firmware placeholder");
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
    for (int i = 0; i < ProgrammerList->Count(); ++i) {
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

void TForm1::SetUploadBarColor(TColor color)
{
    pbarUpload->SetLevel0Color(color);
    pbarUpload->SetLevel0ColorTo(color);
    pbarUpload->SetLevel1Color(color);
    pbarUpload->SetLevel1ColorTo(color);
    pbarUpload->SetLevel2Color(color);
    pbarUpload->SetLevel2ColorTo(color);
    pbarUpload->SetLevel3Color(color);
    pbarUpload->SetLevel3ColorTo(color);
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

void TForm1::BurnBootloaderWithProgrammer()
{
    Screen->SetCursor(crDefault);
    btnUpload->SetEnabled(true);
    UploadBusy = false;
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
