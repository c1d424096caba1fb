#pragma once
// TQvBootload: the non-visual component through which the main window talks to the board's
// bootloader and to the board's WiFi-UART module.
//
// Actions run on workers: the module list on a TUploadThread (UartUploadThreadU.h), the
// connection check of the module at RemoteIP on a TCheckWiFi (CheckWiFiThreadU.h). Workers
// never touch the component: they post the messages below to its hidden window, and the
// component raises its events on the UI thread.
//
// WiFi road:
//   - WiFiActive := True starts one check of the module at RemoteIP, command port 48899, with
//     WifiPassword (a blank one becomes "QZ-B27PROBETASKER" and is stored back). WiFiActive
//     changes only when the answer arrives (WM_WIFI_CONNECTED): 1 sets it True, 0 leaves it
//     False and reports "WIFI Connection problem" (-200); then OnWiFiConnect and, after it,
//     OnStatus "WiFi Connected Success" (0) or "WiFi Disconnected" (-215), both only when
//     OnWiFiConnect is assigned. A check the system cannot start answers 0 the same way.
//     WiFiActive := False clears it and raises OnWiFiConnect(False) alone.
//   - RemoteIP / RemotePort: while WiFiActive, a different value is not stored and sets that
//     property's change-refused flag; any other write stores it and clears the flag.
//   - GetWiFiModulesList: refused with "Thread is Active, try again" (-250) while a worker
//     runs; otherwise the action _wifi_list on a module-list worker, which ends with
//     OnGetWiFiList and OnActionEnd(_wifi_list, number of modules), or with OnStatus and
//     OnActionEnd(_wifi_list, -1) on a time-out or failure.
//
// Close guard: the component hooks its owner form's OnCloseQuery (IFormCloseQueryHook). While a
// worker runs it refuses the close once: OnWaitThreadEnd, the form disabled and dimmed (alpha
// 230), the message "Wait for QvBootloader Thread end"; when the worker ends, the form closes
// itself.
//
// Thread-safety: UI thread only, except QvBootCanClose, which workers set.
#include "platform/core/Component.h"
#include "platform/core/FormHooks.h"
#include "platform/core/MessageWindow.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TStream;
class TThread;
class TUploadThread;

// The component's current action; the ordinals travel in messages.
enum TMBaction { _none, _check_bls, _upload, _wifi_list };

// The bootloader's information.
struct TBLSINFO {
    int PageSize = 0;
    QString Microcontroller;
    QString F_CPU;
    QString BLSAddress;
    QString BLSVer;
};

// One WiFi-UART module.
struct TWIFIitem {
    QString IP;
    QString Port;
    QString UDP_TCP;
    QString cln_srv;
    QString Baudrate;
    QString Name;
};

using TOnUploadProgress = std::function<void(TObject* sender, const QString& uploadTime, int progress)>;
using TOnUploadStart = std::function<void(TObject* sender, int uploadSize)>;
using TOnInfoBLS = std::function<void(TObject* sender, const TBLSINFO& info, TMBaction mbAction, bool& stopBadTarget)>;
using TOnStatus = std::function<void(TObject* sender, const QString& description, int error)>;
using TOnGetWiFiList = std::function<void(TObject* sender, const std::vector<TWIFIitem>& wifiList, int cnt)>;
using TOnWiFiConnect = std::function<void(TObject* sender, bool success)>;
using TOnActionEnd = std::function<void(TObject* sender, TMBaction action, int status)>;

// Messages of the hidden window. A text travels as a heap copy of a zero-terminated UTF-16
// string in WParam (0 for none) that the handler frees; LParam is a number.
constexpr unsigned WM_BLS_PROGRESS = WM_USER + 101;
constexpr unsigned WM_BLS_INFO = WM_USER + 102;
constexpr unsigned WM_BLS_STATUS = WM_USER + 103;
constexpr unsigned WM_BLS_UPLOAD_OK = WM_USER + 104;
constexpr unsigned WM_BLS_UPLOAD_START = WM_USER + 105;
constexpr unsigned WM_BLS_THREAD_END = WM_USER + 106;
constexpr unsigned WM_BLS_WIFI_LIST = WM_USER + 107;
constexpr unsigned WM_WIFI_CONNECTED = WM_USER + 108;
constexpr unsigned WM_BLS_ACTION_STATUS = WM_USER + 109;
constexpr unsigned WM_BLS_ACTION = WM_USER + 110;

// The module's built-in pass phrase, used for a blank WifiPassword.
QString DefaultWifiPassword();

// Posts one of the messages above with a heap copy of text (none for an empty text). False
// when the window is gone; the copy is then freed here.
bool PostTextMessage(HWND window, unsigned msg, const QString& text, qintptr number);

class TQvBootload : public TComponent {
    WL_CLASS(TQvBootload, TComponent)
public:
    // Allocates the hidden window and hooks the owner form's OnCloseQuery (owner a form).
    explicit TQvBootload(TComponent* owner);
    // Puts the owner's OnCloseQuery back and destroys the hidden window (queued texts freed).
    // A worker still running keeps its own results and reports to nobody.
    ~TQvBootload() override;

    // --- Published properties -------------------------------------------------------------
    // The image (write-only in use; the readers are for tests): raw bytes / hex text.
    QByteArray WsadBIN() const { return FWsadBIN; }
    void SetWsadBIN(const QByteArray& value) { FWsadBIN = value; }
    QByteArray WsadHEX() const { return FWsadHEX; }
    void SetWsadHEX(const QByteArray& value) { FWsadHEX = value; }
    bool UseKOVIX_WIFI() const { return FUseKOVIX_WIFI; }
    void SetUseKOVIX_WIFI(bool value) { FUseKOVIX_WIFI = value; }
    QString WifiPassword() const { return FWifiPassword; }
    void SetWifiPassword(const QString& value) { FWifiPassword = value; }
    QString RemoteIP() const { return FRemoteIP; }
    void SetRemoteIP(const QString& value);
    QString RemotePort() const { return FRemotePort; }
    void SetRemotePort(const QString& value);
    QString LocalIP() const { return FLocalIP; }
    void SetLocalIP(const QString& value) { FLocalIP = value; }
    QString ComPort() const { return FComPort; }
    void SetComPort(const QString& value) { FComPort = value; }
    QString Baudrate() const { return FBaudrate; }
    void SetBaudrate(const QString& value) { FBaudrate = value; }
    bool UseBluetooth() const { return FUseBluetooth; }
    void SetUseBluetooth(bool value) { FUseBluetooth = value; }
    bool UseSoftRST() const { return FUseSoftRST; }
    void SetUseSoftRST(bool value) { FUseSoftRST = value; }
    bool UseCRafterSoftRST() const { return FUseCRafterSoftRST; }
    void SetUseCRafterSoftRST(bool value) { FUseCRafterSoftRST = value; }
    QString SoftRSTCommand() const { return FSoftRSTCommand; }
    void SetSoftRSTCommand(const QString& value) { FSoftRSTCommand = value; }
    bool HwRstDTR() const { return FHwRstDTR; }
    void SetHwRstDTR(bool value) { FHwRstDTR = value; }
    bool HwRstRTS() const { return FHwRstRTS; }
    void SetHwRstRTS(bool value) { FHwRstRTS = value; }
    bool WiFiActive() const { return FWiFiActive; }
    void SetWiFiActive(bool value);
    QString Version() const { return QStringLiteral("1.1"); }

    TOnUploadProgress OnUploadProgress;
    TOnUploadStart OnUploadStart;
    TNotifyEvent OnUploadOK;
    TOnInfoBLS OnInfoBLS;
    TOnStatus OnStatus;
    TNotifyEvent OnWaitThreadEnd;
    TOnGetWiFiList OnGetWiFiList;
    TOnWiFiConnect OnWiFiConnect;
    TOnActionEnd OnActionEnd;

    // --- Operations -----------------------------------------------------------------------
    // Start refusals (OnStatus only, nothing started): a worker runs ("Thread is Active, try
    // again", -250); WiFi chosen but not active ("WiFi not connected", -200); a refused
    // RemoteIP/RemotePort change ("Can't change IP address or port while WiFi is connected!",
    // -200).
    // A worker the system cannot start is freed and the action ends at once: OnStatus with the
    // worker's exception text and code, then OnActionEnd(action, -1); the component is idle.
    // CheckBLS reads the bootloader's information only; the uploads send WsadBIN / WsadHEX.
    void CheckBLS();
    void UploadBIN();
    void UploadHEX();
    void GetWiFiModulesList();

    // Image loaders: each fills one image field and empties the other. The file loaders
    // return False, changing nothing, when the file does not exist. A rejected HEX text
    // leaves WsadHEX empty.
    void LoadBINfromStream(TStream* aStream);
    void LoadHEXfromStream(TStream* aStream);
    bool ReadHexFromFile(const QString& fname);
    bool ReadBinFromFile(const QString& fname);
    // True when no upload worker runs. Workers hold the flag itself (CanCloseFlag), so a
    // worker that outlives the component writes nothing freed.
    bool QvBootCanClose() const { return *FCanClose; }
    std::shared_ptr<std::atomic<bool>> CanCloseFlag() const { return FCanClose; }

    // The owner header: "" or six fields cut at ",": hinfo, hstart, hstop, hpage, hadr, hhidden.
    void SetOwnerHeader(const QString& hd);
    QString GetOwnerHeader() const { return FOwnerHeader; }

    // State for tests and the main window.
    HWND WindowHandle() const { return FWindow; }
    bool Busy() const { return FWorker != nullptr; }
    TMBaction CurrentAction() const { return FAction; }
    int ActionStatus() const { return FActionStatus; }
    const std::vector<TWIFIitem>& WiFiList() const { return FWiFiList; }
    bool RemoteIPChangeRefused() const { return FRemoteIPRefused; }
    bool RemotePortChangeRefused() const { return FRemotePortRefused; }

private:
    void StartUpload(TMBaction action, const QByteArray& bin, const QByteArray& hex);
    // Starts worker and records it. A worker the system cannot start is freed and the action
    // ends at once: OnStatus with the worker's exception status, then OnActionEnd(action, -1).
    void StartWorker(TUploadThread* worker);
    TBLSINFO ParseInfo(const QString& text) const;
    void WndProc(TMessage& message);
    void StatusMessage(const QString& text, int code);
    void BuildWiFiList(const QString& lines, int count);
    void ConnectNotification(bool connected);
    void WorkerEnded(TObject* sender);
    void FormCloseQueryHook(TObject* sender, bool& canClose);

    HWND FWindow = 0;
    std::shared_ptr<std::atomic<bool>> FCanClose = std::make_shared<std::atomic<bool>>(true);
    IFormCloseQueryHook* FHookedForm = nullptr;
    TCloseQueryEvent FSavedCloseQuery;
    TThread* FWorker = nullptr;
    bool FWaitOnClose = false;
    TMBaction FAction = _none;
    int FActionStatus = 0;
    std::vector<TWIFIitem> FWiFiList;
    bool FRemoteIPRefused = false;
    bool FRemotePortRefused = false;

    QByteArray FWsadBIN;
    QByteArray FWsadHEX;
    bool FStopBadTarget = false;
    bool FUseKOVIX_WIFI = false;
    QString FWifiPassword;
    QString FRemoteIP;
    QString FRemotePort;
    QString FLocalIP;
    QString FComPort;
    QString FBaudrate;
    bool FUseBluetooth = false;
    bool FUseSoftRST = true;
    bool FUseCRafterSoftRST = true;
    QString FSoftRSTCommand = QStringLiteral("AT+RST?");
    bool FHwRstDTR = false;
    bool FHwRstRTS = false;
    bool FWiFiActive = false;

    QString FOwnerHeader;
    QString Fhinfo = QStringLiteral("i");
    QString Fhstart = QStringLiteral("&");
    QString Fhstop = QStringLiteral("*");
    QString Fhpage;
    QString Fhadr;
    QString Fhhidden;
    bool FOwnHeader = false;
};

// One parsed Intel HEX record (type, 16-bit address, data bytes).
struct THexRecord {
    int type = -1;
    int address = 0;
    QByteArray data;
};

// Reads one Intel HEX record: 0 a sound data record (its data text, as written, appended to
// list) or a sound record of type 02..05; 1 a sound end-of-file record; -1 no ":" first; -2
// type above 05; -3 checksum error; -4 empty line, or a field missing or not hexadecimal.
int ParseHexRecord(const QString& line, QStringList& list);
// The same, also filling record (when given) for a sound record.
int ParseHexRecordEx(const QString& line, QStringList& list, THexRecord* record);
// The data texts of a HEX file in file order; empty unless every record is sound, there is
// exactly one end-of-file record and the data is contiguous and ascending (02/04 bases
// applied).
QString ParseHexText(const QString& text);
// Hex text to bytes, two digits each; a lone last character is one byte of its own value.
// A pair that is not hexadecimal throws std::runtime_error.
QByteArray ImageFromHexText(const QByteArray& hex);

// The whole content of stream, read from its start, as text with one character per byte
// (Latin-1: AnsiFromString gives back every byte value unchanged); empty for nullptr. The
// stream is left at its end. Read errors of the stream pass on (EReadError).
QString StreamToString(TStream* aStream);
