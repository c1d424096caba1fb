// The main window's life: creation, first show, settings, close and destruction.
#include "app/Unit1.h"

#include "app/QvFormSR.h"
#include "app/QvTools.h"
#include "link/QvComPort.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Timer.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/FileVersion.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Registry.h"
#include "programmers/QvFT232a.h"
#include "programmers/mxStorage.h"
#include "programmers/qv_usb_detector.h"
#include "update/WUpdate.h"
#include "update/WUpdateWiz.h"
#include "ui/statusbar/VodOfficeStatusBarControl.h"
#include "zip/ZipArchiver.h"

#include <QDebug>

#include <QFileInfo>
#include <QPointer>

namespace {

const QString SettingsSection = QStringLiteral("set");
const QString WirelookRegistryKey = QStringLiteral("Software\\ZEP_WIRELOOK");

} // namespace

QString ComLinkPanelText(const QString& port)
{
    return QStringLiteral("<FONT face=\"consolas\" size=\"12\" color=\"#00aa44\"><b>") + port +
           QStringLiteral("</b></FONT>");
}

QString WiFiLinkPanelText()
{
    return QStringLiteral("<FONT face=\"consolas\" size=\"12\" color=\"#00aa44\"><b>WiFi</b></FONT>");
}

QString NoLinkPanelText()
{
    return QStringLiteral("<FONT face=\"consolas\" size=\"12\" color=\"#ff0000\"><b>\?\?\?</b></FONT>");
}

TForm1::TForm1(TComponent* owner) : TForm(owner) {}

TForm1::~TForm1()
{
    // The lists the handlers did not free (a window destroyed without closing).
    delete FoundAddrList;
    FoundAddrList = nullptr;
    delete ProgrammerList;
    ProgrammerList = nullptr;
    delete i2cPartsList;
    i2cPartsList = nullptr;
}

QString TForm1::GetFileVersionText()
{
    const TFileVersion version = OwnFileVersion();
    return QStringLiteral("%1.%2.%3.%4").arg(version.Major).arg(version.Minor).arg(version.Release).arg(version.Build);
}

void TForm1::FormCreate(TObject*)
{
    SetCaption(QStringLiteral("Wirelook   ver: ") + GetFileVersionText());

    ComboBox1->Items()->Assign(*QvComPort1->AvailableComPorts());
    QString registryPort;
    ReadRegistryString(QStringLiteral("comport"), QString(), WirelookRegistryKey, registryPort, HKEY_CURRENT_USER);
    ComboBox1->SetText(registryPort);

    PageControl1->SetActivePageIndex(0);

    TIniFile* ini = QvFormSR1->IniFile();
    cbxUseKovixWIFI->SetChecked(ini ? ini->ReadBool(SettingsSection, QStringLiteral("use_wifi"), false) : false);
    edRemoteIP->SetText(ini ? ini->ReadString(SettingsSection, QStringLiteral("remote_ip"), QString()) : QString());
    edRemotePort->SetText(ini ? ini->ReadString(SettingsSection, QStringLiteral("remote_port"), QString()) : QString());
    ComboBox1->SetText(ini ? ini->ReadString(SettingsSection, QStringLiteral("com_port"), QStringLiteral("COM1"))
                           : QStringLiteral("COM1"));

    QString version;
    GetOwnFileVersion(true, version);
    lbVer->SetCaption(QStringLiteral("version: ") + version);

    FoundAddrList = new TStringList();
    ProgrammerList = new TStringList();

    // The manager's enable flag alone, as the form resource leaves it: its own timer makes
    // the first scan, whose report starts the auto-connect.
    QvFT232a->SetActiveFlag(true);

    i2cPartsList = new TStringList();
    const QString chipList = ChipListFileName();
    if (QFileInfo::exists(chipList)) {
        SetPanelText(1, QStringLiteral("\"i2c_tables.txt\" exists"));
        i2cPartsList->LoadFromFile(chipList);
        Memo2->Lines()->Assign(*i2cPartsList);
    } else {
        SetPanelText(1, QStringLiteral("\"i2c_tables.txt\" not found"));
    }

    GetTempFolder(avrdude_path);

    // The stored avrdude archive is written to the temporary folder and unpacked there. A
    // failure (item missing, folder not writable, archive damaged) only leaves the programmer
    // path without its tool, so it is noted in the debug log and shown to no one.
    auto zip = std::make_unique<TZipArchiver>(nullptr);
    try {
        TmxStoredItem* item = mxStorage1->ItemByName(QStringLiteral("avrdude.zip"));
        if (!item)
            throw Exception(QStringLiteral("No stored item \"avrdude.zip\""));
        const QString archive = avrdude_path + QStringLiteral("avrdude.zip");
        item->SaveToFile(archive);
        zip->SetFileName(archive);
        zip->OpenArchive(fmOpenRead);
        zip->SetBaseDir(avrdude_path);
        // The files are rebuilt at every start: nothing is lost if they never reach the disk.
        zip->Options()->FlushBuffers = false;
        zip->ExtractFiles(QStringLiteral("*.*"), 0x28BF, QString());
        zip->CloseArchive();
    } catch (const std::exception& error) {
        qDebug().noquote() << "avrdude archive not unpacked:" << error.what();
    } catch (...) {
        qDebug().noquote() << "avrdude archive not unpacked";
    }
}

void TForm1::FormShow(TObject*)
{
    // The after-show message waits for the window's first paint: its USB look-up and update
    // check would otherwise leave the newly shown window blank while they run.
    QPointer<TForm1> self(this);
    PostAfterFirstPaint(this, [self] {
        if (self)
            self->Perform(WM_AFTER_SHOW, 0, 0);
    });
}

void TForm1::Dispatch(TMessage& message)
{
    if (message.Msg == WM_AFTER_SHOW) {
        AfterShowMessage();
        message.Result = 0;
        return;
    }
    TForm::Dispatch(message);
}

void TForm1::AfterShowMessage()
{
    if (StartupDone)
        return;
    StartupDone = true;
    QvUsbDetector1->CheckUSBasp();
    // Blocks until the update server answered or failed.
    UpdateAvailable = NetUpdate1->NewVersionAvailable(false);
    NewVersionText = NetUpdate1->NewVersionInfo();
    TVodOfficeStatusPanel* panel = StatusBar1->Panels()->GetItem(2);
    if (UpdateAvailable) {
        panel->SetStyle(psHTML);
        panel->SetText(QStringLiteral("<FONT color=\"#2244ff\"><B><blink>Click && get update: ver.") + NewVersionText +
                       QStringLiteral("</blink></B></font>"));
        panel->SetAppearanceStyle(psDark);
        panel->SetButton(true);
    } else {
        panel->SetText(QStringLiteral("It's current version of Wirelook"));
    }
}

void TForm1::StatusBar1PanelClick(TObject*, int panelIndex)
{
    if (panelIndex == 2)
        NetUpdateWizard1->Execute(true);
}

void TForm1::NetUpdate1AppRestart(TObject*, bool& allow)
{
    allow = true;
}

void TForm1::FormClose(TObject*, TCloseAction&)
{
    QvComPort1->SetConnected(false);
    if (TIniFile* ini = QvFormSR1->IniFile()) {
        ini->WriteBool(SettingsSection, QStringLiteral("use_wifi"), cbxUseKovixWIFI->Checked());
        ini->WriteString(SettingsSection, QStringLiteral("remote_ip"), edRemoteIP->Text());
        ini->WriteString(SettingsSection, QStringLiteral("remote_port"), edRemotePort->Text());
        ini->WriteString(SettingsSection, QStringLiteral("com_port"), ComboBox1->Text());
    }
    // Replies that still arrive (the link's last lines) must not reach the released list.
    FParsingStopped = true;
    delete FoundAddrList;
    FoundAddrList = nullptr;
}

void TForm1::FormDestroy(TObject*)
{
    delete ProgrammerList;
    ProgrammerList = nullptr;
    delete i2cPartsList;
    i2cPartsList = nullptr;
}

void TForm1::SetPanelText(int index, const QString& text)
{
    StatusBar1->Panels()->GetItem(index)->SetText(text);
}

QString TForm1::PanelText(int index) const
{
    return StatusBar1->Panels()->GetItem(index)->Text();
}
