// Link management: the settings page, the auto-connect and identify timers, the serial
// link's events and the link state in status panel 0.
#include "app/Unit1.h"

#include "app/QvTools.h"
#include "link/QvComPort.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Timer.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/StdCtrls.h"
#include "ui/controls/VodGlassButton.h"

#include <QFileInfo>
#include <QPointer>

#include <cerrno>

namespace {

const QString WirelookRegistryKey = QStringLiteral("Software\\ZEP_WIRELOOK");

// Waits, dispatching messages, until done() or about ms have passed.
template <class Done>
void WaitUntil(Done done, int ms)
{
    for (int waited = 0; !done() && waited < ms; waited += 100)
        WaitPumpingMessages(100);
}

// The port as panel 0 shows it: a device path by its base name ("ttyUSB0").
QString PortDisplayName(const QString& port)
{
    return port.startsWith(QLatin1Char('/')) ? QFileInfo(port).fileName() : port;
}

} // namespace

void TForm1::ReconnectComPort()
{
    if (ProgrammerBusy)
        return;
    // A link up on another port is stopped first, so the old port is not kept open.
    if (QvComPort1->Connected() && QvComPort1->ComPort() != ComboBox1->Text())
        QvComPort1->SetConnected(false);
    QvComPort1->SetActive(false);
    QvComPort1->SetComPort(ComboBox1->Text());
    QvComPort1->SetActive(true);
    QvComPort1->SetConnected(true);
}

void TForm1::StartTimer1WhenDisconnected()
{
    if (!QvComPort1->Connected())
        Timer1->SetEnabled(true);
}

void TForm1::Timer1Timer(TObject*)
{
    Timer1->SetInterval(1000);
    if (cbxUseKovixWIFI->Checked()) {
        Timer1->SetEnabled(false);
        btnStartWIFIClick(this);
        return;
    }
    if (UploadBusy)
        return;
    Timer1->SetEnabled(false);
    if (!QvComPort1->Connected())
        ReconnectComPort();
}

void TForm1::Timer3Timer(TObject*)
{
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
    FPortProblemsShown.append(port);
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
    // START and the module list come with the UDP link; until then they stay disabled.
}

void TForm1::btnStartWIFIClick(TObject*)
{
    // The WiFi link (UDP and the module's connection check) is not part of the program yet.
}

void TForm1::Button4Click(TObject*)
{
    // The WiFi module list comes with the UDP link.
}

void TForm1::ListView1DblClick(TObject*)
{
    if (ListView1->Items()->Count() == 0)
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
