// Link management: the settings page, the auto-connect and identify timers, the serial
// link's events and the link state in status panel 0.
#include "app/Unit1.h"

#include "app/QvTools.h"
#include "link/QvComPort.h"
#include "link/QvUDPS.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Timer.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "ui/controls/VodGlassButton.h"

#include <QFileInfo>
#include <QPointer>

#include <cerrno>

namespace {

// Keeps one link to the board up, over the serial port or over WiFi, and shows its state. Timer1
// drives the automatic part: a tick either starts WiFi or reopens the serial port, then the timer
// goes quiet until StartTimer1WhenDisconnected arms it again. When either link reports success,
// panel 0 and the scan button follow and Timer3 sends one identify request. UploadBusy and
// ProgrammerBusy, shared with the firmware page, hold the reconnect back while an upload or a
// programmer run needs the port.
const QString WirelookRegistryKey = QStringLiteral("Software\\ZEP_WIRELOOK");
constexpr TColor WiFiLampOn = 0xFFFF00;
constexpr TColor WiFiLampOff = 0x800000;

// The port as panel 0 shows it: a device path by its base name ("ttyUSB0").
QString PortDisplayName(const QString& port)
{
    // A name without a leading slash, such as COM3, passes through unchanged.
    return port.startsWith(QLatin1Char('/')) ? QFileInfo(port).fileName() : port;
}

} // namespace

void TForm1::ReconnectComPort()
{
    // A programmer run keeps the link closed, because the board's own FT232R may be the
    // programmer. QvAvrDude1ActionEnd arms Timer1 again afterwards.
    if (ProgrammerBusy)
        return;
    // A link up on another port is stopped first, so the old port is not kept open.
    if (QvComPort1->Connected() && QvComPort1->ComPort() != ComboBox1->Text())
        QvComPort1->SetConnected(false);
    // The port name changes only after deactivation, so even an unchanged port goes through a full
    // close and open.
    QvComPort1->SetActive(false);
    QvComPort1->SetComPort(ComboBox1->Text());
    QvComPort1->SetActive(true);
    QvComPort1->SetConnected(true);
}

// The common way back to a link after a failed or finished action. With WiFi in use the serial
// link counts as disconnected too, so the timer starts and Timer1Timer picks the link to open.
void TForm1::StartTimer1WhenDisconnected()
{
    if (!QvComPort1->Connected())
        Timer1->SetEnabled(true);
}

void TForm1::Timer1Timer(TObject*)
{
    // Whatever interval the first tick had, later ones come a second apart.
    Timer1->SetInterval(1000);
    if (cbxUseKovixWIFI->Checked()) {
        Timer1->SetEnabled(false);
        if (!QvBootload1->WiFiActive())
            btnStartWIFIClick(this);
        return;
    }
    // The timer stays enabled here, so the check repeats each second until the upload ends. The
    // other paths switch it off first and make a single attempt.
    if (UploadBusy)
        return;
    Timer1->SetEnabled(false);
    if (!QvComPort1->Connected())
        ReconnectComPort();
}

void TForm1::Timer3Timer(TObject*)
{
    // One request per link: the timer is armed by a new serial or WiFi connection and stops at its
    // first tick.
    Timer3->SetEnabled(false);
    SendRequest(QStringLiteral("ATI1"));
}

void TForm1::QvComPort1Connected(TObject*)
{
    SetPanelText(0, ComLinkPanelText(PortDisplayName(QvComPort1->ComPort())));
    btnScan->SetEnabled(true);
    Timer3->SetEnabled(true);
}

void TForm1::QvComPort1Disconnected(TObject*)
{
    SetPanelText(0, NoLinkPanelText());
    btnScan->SetEnabled(false);
    StopAutoRead();
}

void TForm1::QvComPort1ComError(TObject*, int error, const QString&)
{
    // The link's errors are not shown, except one the user can fix: no permission on the
    // port. That one is shown once per port and run, after the worker's report returned.
    if (error != EACCES && error != EPERM)
        return;
    const QString port = QvComPort1->ComPort();
    if (FPortProblemsShown.contains(port))
        return;
    // Noted before the box is posted, so a repeated error on this port cannot queue a second box.
    FPortProblemsShown.append(port);
    // The form may be gone by the time the posted call runs; the guarded pointer is then null and
    // nothing is shown.
    QPointer<TForm1> self(this);
    PostToUi([self, port] {
        if (!self)
            return;
        ShowMessageBox(QStringLiteral("Wirelook may not open the serial port %1 (permission denied).\n\n"
                                      "Add your user to the \"dialout\" group:\n"
                                      "    sudo usermod -aG dialout $USER\n"
                                      "then log out and in again.")
                           .arg(port),
                       QStringLiteral("ERROR"), MB_OK | MB_ICONSTOP);
    });
}

void TForm1::ComboBox1DropDown(TObject*)
{
    // Refilling the list may disturb the edit text, so the chosen port is kept and put back, even
    // if it is no longer listed.
    const QString text = ComboBox1->Text();
    ComboBox1->Items()->Assign(*QvComPort1->AvailableComPorts());
    ComboBox1->SetText(text);
}

void TForm1::BitBtn4Click(TObject*)
{
    ReconnectComPort();
    WriteRegistryString(QStringLiteral("comport"), ComboBox1->Text(), WirelookRegistryKey, HKEY_CURRENT_USER);
}

void TForm1::cbxUseKovixWIFIClick(TObject*)
{
    // While WiFi is up the button is the STOP button and must not be disabled by the check box.
    if (QvBootload1->WiFiActive())
        return;
    btnStartWIFI->SetEnabled(cbxUseKovixWIFI->Checked());
}

// One button for both directions. A start leaves it disabled with the caption "wait" until
// QvBootload1WiFiConnect reports the result.
void TForm1::btnStartWIFIClick(TObject*)
{
    if (QvBootload1->WiFiActive()) {
        QvBootload1->SetWiFiActive(false);
        QvUDPS1->SetUDPActive(false);
        return;
    }
    QvBootload1->SetRemoteIP(edRemoteIP->Text());
    QvBootload1->SetRemotePort(edRemotePort->Text());
    QvBootload1->SetWiFiActive(true);
    btnStartWIFI->SetCaption(QStringLiteral("wait"));
    btnStartWIFI->SetEnabled(false);
    QvUDPS1->SetUDPActive(false);
    PrepareBootloadLink();
}

// Used by the WiFi start and by each firmware upload, so the bootloader link always takes the
// current values of the page.
void TForm1::PrepareBootloadLink()
{
    QvBootload1->SetUseKOVIX_WIFI(cbxUseKovixWIFI->Checked());
    QvBootload1->SetRemoteIP(edRemoteIP->Text());
    QvBootload1->SetRemotePort(edRemotePort->Text());

    QvUDPS1->SetUDPLocalIP(QStringLiteral("0.0.0.0"));
    QvUDPS1->SetUDPRxPort(QStringLiteral("0"));
    QvUDPS1->SetUDPActive(true);
    QvUDPS1->SetUDPLineEndTx(QStringLiteral("CR"));
    QvUDPS1->SetUDPLineEndRx(QStringLiteral("CR"));

    QvBootload1->SetComPort(ComboBox1->Text());
    QvBootload1->SetBaudrate(QStringLiteral("115200"));
    QvBootload1->SetUseSoftRST(true);
    QvBootload1->SetSoftRSTCommand(QStringLiteral("AT+RST?"));
    QvBootload1->SetUseCRafterSoftRST(true);
    QvBootload1->SetHwRstDTR(false);
    QvBootload1->SetHwRstRTS(false);
}

void TForm1::QvBootload1WiFiConnect(TObject*, bool success)
{
    if (success) {
        Panel1->SetColor(WiFiLampOn);
        btnStartWIFI->SetCaption(QStringLiteral("STOP"));
        btnStartWIFI->SetEnabled(true);
        SetPanelText(0, WiFiLinkPanelText());
        btnScan->SetEnabled(true);
        Timer3->SetEnabled(true);
    } else {
        Panel1->SetColor(WiFiLampOff);
        btnStartWIFI->SetCaption(QStringLiteral("START"));
        // A failed check must not leave START disabled: the user may try again at once.
        btnStartWIFI->SetEnabled(cbxUseKovixWIFI->Checked());
        SetPanelText(0, NoLinkPanelText());
        btnScan->SetEnabled(false);
    }
    // Address and port can be edited only while no WiFi link is up.
    Label2->SetEnabled(!success);
    Label3->SetEnabled(!success);
    edRemoteIP->SetEnabled(!success);
    edRemotePort->SetEnabled(!success);
}

void TForm1::Button4Click(TObject*)
{
    ListView1->Items()->Clear();
    // The hourglass stays until QvBootload1GetWiFiList or an error in QvBootload1Status restores
    // the cursor.
    Screen->SetCursor(crHourGlass);
    QvBootload1->GetWiFiModulesList();
}

void TForm1::QvBootload1GetWiFiList(TObject*, const std::vector<TWIFIitem>& wifiList, int cnt)
{
    Screen->SetCursor(crDefault);
    ListView1->Items()->Clear();
    // Both bounds apply: a count of 5 with 3 entries gives 3 rows.
    for (int i = 0; i < cnt && i < int(wifiList.size()); ++i) {
        const TWIFIitem& module = wifiList[size_t(i)];
        TListItem* row = ListView1->Items()->Add();
        row->SetCaption(module.IP);
        // The port must stay the first subitem: ListView1DblClick reads it from index 0.
        row->SubItems()->Add(module.Port);
        row->SubItems()->Add(module.Name);
        row->SubItems()->Add(module.Baudrate);
        row->SetImageIndex(0);
    }
}

void TForm1::QvBootload1Status(TObject*, const QString& description, int error)
{
    // The missing bootloader answer is passed over here; QvBootload1ActionEnd handles a failed
    // check by turning to the hardware programmer. Error -100 with another text is still handled
    // below.
    if (error == 0 || (error == -100 && description.contains(QLatin1String("no response from BLS"))))
        return;
    Screen->SetCursor(crDefault);
    btnUpload->SetEnabled(true);
    if (FAction == _upload)
        Memo3->Lines()->Add(QStringLiteral("err#%1 ").arg(error) + description);
    // After a failed WiFi check this is how the link tries again.
    StartTimer1WhenDisconnected();
}

void TForm1::ListView1DblClick(TObject*)
{
    // With WiFi active the address fields are locked, so a row must not overwrite them.
    if (ListView1->Items()->Count() == 0 || QvBootload1->WiFiActive())
        return;
    TListItem* row = ListView1->Selected();
    if (!row)
        return;
    edRemoteIP->SetText(row->Caption());
    if (row->SubItems()->Count() > 0)
        edRemotePort->SetText(row->SubItems()->Strings(0));
}

void TForm1::Button1Click(TObject*)
{
    QvComPort1->SetConnected(false);
    WaitUntil([this] { return !QvComPort1->Connected(); }, 5000);
    QvComPort1->SetActive(false);
    WaitUntil([this] { return !QvComPort1->Active(); }, 5000);
    ShowMessage(QStringLiteral("aaaaa"));
}
