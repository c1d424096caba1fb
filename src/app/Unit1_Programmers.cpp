// The firmware page: the microcontroller choice and the list of hardware programmers,
// fed by the FTDI manager and the USB detector.
#include "app/Unit1.h"

#include "app/QvTools.h"
#include "link/QvComPort.h"
#include "platform/core/Timer.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/VodGlowButton.h"

namespace {

const QString UsbAspProgrammer = QStringLiteral("ZEP-USBASP");
const QString FT232RProgrammer = QStringLiteral("ZEP-FT232R");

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
    if (!cbxUseKovixWIFI->Checked() && !QvComPort1->Connected()) {
        ShowMessageBox(QStringLiteral("COM port not connected!"), QStringLiteral("ERROR"), MB_OK | MB_ICONSTOP);
        return;
    }
    // The upload through the board's bootloader is not part of this version: say so rather
    // than do nothing.
    ShowMessageBox(QStringLiteral("Firmware upload is not available in this version of Wirelook."),
                   QStringLiteral("Wirelook"), MB_OK | MB_ICONINFORMATION);
}
