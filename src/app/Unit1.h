#pragma once
// TForm1: the Wirelook main window. It keeps one link to the scanner board (the serial port,
// or, later, UDP over WiFi), sends the board's AT requests, parses its replies and shows them:
// the bus scan with the chip list's descriptions, the I2C terminal's register values, the
// link state and board identity in the status bar, and the hardware programmers present.
//
// The window is made by BuildForm1 (Unit1_Build.cpp), which plays the form resource: every
// component and control with its stored properties, then Loaded in creation order, then
// FormCreate. Every control is a published field below, named as in the form resource, and
// every control's objectName is that name.
//
// Settings: section "set" of the program's INI file (through QvFormSR1): "use_wifi",
// "remote_ip", "remote_port", "com_port", read in FormCreate and written in FormClose; the
// registry value HKCU "Software\ZEP_WIRELOOK" "comport", written by Save.
//
// Error model: handlers run on the UI thread through the application's exception guard; the
// board's lines never raise (fields that are not numbers read as 0). Thread-safety: UI
// thread only.
#include "platform/gui/Forms.h"
#include "programmers/QvAvrDude.h"
#include "programmers/QvBootLoad.h"
#include "programmers/QvFT232a.h"

#include <QColor>
#include <memory>

class TStringList;
class TTimer;
class TRichEdit;
class TMemo;
class TEdit;
class TLabel;
class TComboBox;
class TCheckBox;
class TRadioButton;
class TGroupBox;
class TButton;
class TBitBtn;
class TPanel;
class TListView;
class TPageControl;
class TTabSheet;
class TQvFormSR;
class TQvComPort;
class TQvUDPS;
class TQvBootload;
class TQvFT232a;
class TQvUsbDetector;
class TNetUpdate;
class TNetUpdateWizard;
class TNetUpdateWizardEnglish;
class TNetUpdateWizardPolish;
class TmxStorage;
class TVodOfficeStatusBar;
class TVodProgressBar;
class TVodGlassButton;
class TVodGlowButton;
class TVodMaskEdit;
class TVodPopupMenu;
class TMenuItem;
class TfrmSchematic;

// Window message the window posts to itself after each show (WM_USER + 100).
constexpr unsigned WM_AFTER_SHOW = 1124;

// The panel 0 texts of the link state.
QString ComLinkPanelText(const QString& port);
QString WiFiLinkPanelText();
QString NoLinkPanelText();

class TForm1 : public TForm {
    Q_OBJECT
    WL_CLASS(TForm1, TForm)
public:
    explicit TForm1(TComponent* owner);
    ~TForm1() override;

    // ---- components (published fields of the form resource) ----
    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabSheet1 = nullptr; // "WIRELOOK": the scan page
    TTabSheet* TabSheet3 = nullptr; // "I2C Term": the terminal
    TTabSheet* TabSheet2 = nullptr; // "Settings": COM port and WiFi
    TTabSheet* TabSheet4 = nullptr; // "Firmware"
    TTabSheet* Info = nullptr;      // "Info": chip list, schematic, web links
    TVodOfficeStatusBar* StatusBar1 = nullptr;
    TQvFormSR* QvFormSR1 = nullptr;
    TQvComPort* QvComPort1 = nullptr;
    TQvUDPS* QvUDPS1 = nullptr;
    TQvBootload* QvBootload1 = nullptr;
    TmxStorage* mxStorage1 = nullptr;
    TQvFT232a* QvFT232a = nullptr;
    TQvAvrDude* QvAvrDude1 = nullptr;
    TQvUsbDetector* QvUsbDetector1 = nullptr;
    TNetUpdate* NetUpdate1 = nullptr;
    TNetUpdateWizard* NetUpdateWizard1 = nullptr;
    TNetUpdateWizardEnglish* NetUpdateWizardEnglish1 = nullptr;
    TNetUpdateWizardPolish* NetUpdateWizardPolish1 = nullptr;
    TTimer* Timer1 = nullptr; // auto-connect
    TTimer* Timer2 = nullptr; // auto read, 250 ms
    TTimer* Timer3 = nullptr; // identify, one shot 1000 ms
    TLabel* lbVer = nullptr;
    TLabel* lbWeb = nullptr;

    // Scan page.
    TVodGlassButton* btnScan = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TVodProgressBar* ProgBar = nullptr;
    TRichEdit* Memo1 = nullptr;
    TCheckBox* CheckBox2 = nullptr;

    // Terminal page.
    TGroupBox* GroupBoxOut = nullptr;
    TComboBox* cbxWriteAdr = nullptr;
    TLabel* Label3 = nullptr;
    TEdit* edWriteRegCNT = nullptr;
    TRadioButton* rbHEX = nullptr;
    TRadioButton* rbDEC = nullptr;
    TRadioButton* rbBIN = nullptr;
    TRadioButton* rbBCD = nullptr;
    TEdit* edHEX = nullptr;
    TEdit* edDEC = nullptr;
    TVodMaskEdit* edBIN = nullptr;
    TEdit* edBCD_HI = nullptr;
    TEdit* edBCD_LO = nullptr;
    TVodGlassButton* VodGlassButton1 = nullptr; // WRITE
    TGroupBox* GroupBoxIn = nullptr;
    TComboBox* cbxReadAdr = nullptr;
    TEdit* edReadReg_ADR = nullptr;
    TEdit* edReadRegCNT = nullptr;
    TVodGlassButton* VodGlassButton2 = nullptr; // READ
    TCheckBox* cbxAutoRead = nullptr;
    TEdit* edReadDEC = nullptr;
    TEdit* edReadHEX = nullptr;
    TVodMaskEdit* edReadBIN = nullptr;
    TEdit* edReadBCD_HI = nullptr;
    TEdit* edReadBCD_LO = nullptr;

    // Settings page.
    TGroupBox* GroupBoxCom = nullptr;
    TComboBox* ComboBox1 = nullptr;
    TBitBtn* BitBtn4 = nullptr; // Save
    TGroupBox* GroupBoxWiFi = nullptr;
    TCheckBox* cbxUseKovixWIFI = nullptr;
    TEdit* edRemoteIP = nullptr;
    TEdit* edRemotePort = nullptr;
    TButton* btnStartWIFI = nullptr;
    TPanel* Panel1 = nullptr; // WiFi lamp
    TButton* Button4 = nullptr; // Get WIFI list
    TListView* ListView1 = nullptr;
    TGroupBox* GroupBoxVUsb = nullptr;
    TCheckBox* cbxVUsb = nullptr;
    TButton* Button1 = nullptr;

    // Firmware page.
    TVodGlowButton* btnUpload = nullptr;
    TVodPopupMenu* ppmComStart = nullptr;
    TMenuItem* ATmega32A1 = nullptr;
    TMenuItem* ATmega644PA1 = nullptr;
    TMenuItem* ATmega1284P1 = nullptr;
    TComboBox* ComboBox3 = nullptr;
    TLabel* lbProgCNT = nullptr;
    TLabel* lbUploadStat1 = nullptr;
    TMemo* Memo3 = nullptr;
    TVodProgressBar* pbarUpload = nullptr;

    // Info page.
    TLabel* Label23 = nullptr;
    TRichEdit* Memo2 = nullptr;
    TBitBtn* BitBtn2 = nullptr; // Edit
    TBitBtn* btnI2CListSave = nullptr;
    TMemo* Memo4 = nullptr; // hidden, writes the chip list file
    TVodGlassButton* VodGlassButton3 = nullptr; // Basic schematic
    TVodGlassButton* VodGlassButton4 = nullptr; // Website && download
    TVodGlassButton* VodGlassButton5 = nullptr; // Video guides

    // The schematic window (made hidden at start-up; not owned by this form).
    TfrmSchematic* frmSchematic = nullptr;

    // ---- non-visual fields ----
    TMBaction FAction = _none;
    QString avrdude_path;
    TStringList* i2cPartsList = nullptr;
    int HardwareVersion = 0;
    int FirmwareToUploadVersion = 0;

    // ---- the unit's state (one main window per run) ----
    TStringList* FoundAddrList = nullptr;
    TStringList* ProgrammerList = nullptr;
    int FoundCount = 0;
    bool BannerSeen = false;
    bool UploadBusy = false;
    bool ProgrammerBusy = false;
    bool StartupDone = false;
    bool UpdateAvailable = false;
    QString UsbAspName;
    QString FT232RName;
    QString NewVersionText;

    // ---- life (Unit1.cpp) ----
    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void FormDestroy(TObject* sender);
    void AfterShowMessage();
    void StatusBar1PanelClick(TObject* sender, int panelIndex);
    void NetUpdate1AppRestart(TObject* sender, bool& allow);
    // "major.minor.release.build" of the program file.
    static QString GetFileVersionText();
    void Dispatch(TMessage& message) override;

    // ---- board protocol (Unit1_Protocol.cpp) ----
    // Sends a request on the chosen link (dropped while that link is down).
    void SendRequest(const QString& line);
    void ParseDeviceReply(const QString& reply);
    int GetStoredFirmwareVersion();
    void QvComPort1RxString(TObject* sender, const QByteArray& buffer);
    void QvUDPS1GetPacketUDP(TObject* sender, const QString& packetUDP, const QString& packetUDPHex,
                             const QString& peerIP, const QString& peerPort, QString& response);

    // ---- scan page and chip list (Unit1_Scan.cpp) ----
    void btnScanClick(TObject* sender);
    void AppendResult(TColor color, const QString& text);
    static void ScrollToEnd(TRichEdit* editor);
    QString LookupChipName(const QString& hex2) const;
    void BitBtn2Click(TObject* sender);
    void btnI2CListSaveClick(TObject* sender);
    void PageControl1Change(TObject* sender);
    void VodGlassButton3Click(TObject* sender);
    void VodGlassButton4Click(TObject* sender);
    void VodGlassButton5Click(TObject* sender);
    void lbWebClick(TObject* sender);
    void lbWebMouseEnter(TObject* sender);
    void lbWebMouseLeave(TObject* sender);
    // Reply displays called by the parser.
    void ShowScanStart();
    void ShowScanProgress(const QString& field);
    void ShowFoundDevice(const QString& address, const QString& count);
    void ShowScanStop();
    // The chip list file beside the program.
    static QString ChipListFileName();

    // ---- I2C terminal (Unit1_Terminal.cpp) ----
    void VodGlassButton1Click(TObject* sender);
    void VodGlassButton2Click(TObject* sender);
    void SendReadRequest();
    void cbxAutoReadClick(TObject* sender);
    void Timer2Timer(TObject* sender);
    void StopAutoRead();
    void ShowReadValue(const QString& field);
    void ShowReadValues(const QString& field);

    // ---- link management (Unit1_Link.cpp) ----
    void ReconnectComPort();
    void Timer1Timer(TObject* sender);
    void Timer3Timer(TObject* sender);
    void StartTimer1WhenDisconnected();
    void QvComPort1Connected(TObject* sender);
    void QvComPort1Disconnected(TObject* sender);
    void QvComPort1ComError(TObject* sender, int error, const QString& description);
    void ComboBox1DropDown(TObject* sender);
    void BitBtn4Click(TObject* sender);
    void cbxUseKovixWIFIClick(TObject* sender);
    void btnStartWIFIClick(TObject* sender);
    void Button4Click(TObject* sender);
    void ListView1DblClick(TObject* sender);
    void Button1Click(TObject* sender);
    void PrepareBootloadLink();
    void QvBootload1WiFiConnect(TObject* sender, bool success);
    void QvBootload1GetWiFiList(TObject* sender, const std::vector<TWIFIitem>& wifiList, int cnt);
    void QvBootload1Status(TObject* sender, const QString& description, int error);
    void QvBootload1ActionEnd(TObject* sender, TMBaction action, int status);
    void SetPanelText(int index, const QString& text);
    QString PanelText(int index) const;

    // ---- programmers and firmware page (Unit1_Programmers.cpp) ----
    void QvFT232aDetectUSB(TObject* sender, bool inOut, TFTKovixDefListFlags& list, int& devCount,
                           QString& activeSerial, const QString& newPort);
    void QvUsbDetector1UsbDetect(TObject* sender, const QString& usbName, const QString& vid, const QString& pid,
                                 int inOut);
    void RemoveProgrammer(const QString& name);
    void ShowProgrammerList();
    void ATmega32A1Click(TObject* sender);
    void ATmega644PA1Click(TObject* sender);
    void ATmega1284P1Click(TObject* sender);
    void btnUploadClick(TObject* sender);
    void StartFirmwareUpload();
    void UploadFirmwareViaBootloader();
    // No bootloader answered: after the user's yes, avrdude burns the bootloader image, the
    // fuses and the lock bits through the chosen hardware programmer.
    void BurnBootloaderWithProgrammer();
    // All eight level colours of the upload bar.
    void SetUploadBarColor(TColor color);
    void QvBootload1UploadStart(TObject* sender, int uploadSize);
    void QvBootload1UploadProgress(TObject* sender, const QString& uploadTime, int progress);
    void QvBootload1UploadOK(TObject* sender);
    void QvBootload1InfoBLS(TObject* sender, const TBLSINFO& info, TMBaction mbAction, bool& stopBadTarget);
    void QvAvrDude1Console(TObject* sender, const QString& consoleAdd);
    void QvAvrDude1Progress(TObject* sender, TADaction act, int progress);
    void QvAvrDude1ActionEnd(TObject* sender, TADaction act, int status, const QString& errorDescription);
    void QvAvrDude1NeedFT232RESET(TObject* sender);

private:
    // Ends a programmer burn that did not start: the upload button, the link and the bar come
    // back.
    void EndBurnWithoutProgrammer();

    // The programmer of the running burn (the box's text when it started).
    QString FBurnProgrammer;
    // A START is being prepared (its waits dispatch messages): a second START is ignored.
    bool FUploadStarting = false;
    // Reply parsing stops once FormClose released the found-address list.
    bool FParsingStopped = false;
    // Ports whose permission problem was shown already (once per port and run).
    QStringList FPortProblemsShown;
};

// Sets all eight level colours of bar (both colours of each of its four levels) to color.
void SetBarLevelColors(TVodProgressBar* bar, TColor color);

// Builds the main window as its form resource does (hidden; the caller shows it). The
// schematic window is built with it.
TForm1* BuildForm1(TComponent* owner);
