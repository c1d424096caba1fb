/*
 * Runs bootloader checks, uploads and WiFi module searches on workers, and reports their results
 * as events. An action passes the refusal tests, gets a worker loaded with copies of the settings,
 * and is recorded in FWorker, which admits one such worker at a time. Its messages reach WndProc,
 * which updates FAction, FActionStatus and the module list before WorkerEnded raises the closing
 * event. The WiFi connection check runs apart from this: it is not recorded in FWorker, and its
 * answer alone turns WiFiActive on.
 */
#include "programmers/QvBootLoad.h"

#include "link/textutil.h"
#include "platform/core/Application.h"
#include "platform/core/Thread.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "programmers/CheckWiFiThreadU.h"
#include "programmers/UartUploadThreadU.h"

#include <algorithm>

namespace {

// Frees the text of a message that was never delivered.
void FreeMessageText(quintptr wparam, qintptr)
{
    delete[] reinterpret_cast<char16_t*>(wparam);
}

// Takes the text of a delivered message and frees its copy.
QString TakeMessageText(TMessage& message)
{
    auto* text = reinterpret_cast<char16_t*>(message.WParam);
    if (!text)
        return QString();
    QString result = QString::fromUtf16(text);
    delete[] text;
    message.WParam = 0;
    return result;
}

// Relies on the message numbers being consecutive, WM_USER + 101 to WM_USER + 110; a new one
// outside that range needs its own disposer.
void RegisterDisposers()
{
    for (unsigned msg = WM_BLS_PROGRESS; msg <= WM_BLS_ACTION; ++msg)
        RegisterMessagePayloadDisposer(msg, FreeMessageText);
}

} // namespace

QString DefaultWifiPassword()
{
    return QStringLiteral("QZ-B27PROBETASKER");
}

bool PostTextMessage(HWND window, unsigned msg, const QString& text, qintptr number)
{
    // An empty text is sent as a null pointer, which TakeMessageText turns back into an empty
    // string.
    char16_t* copy = nullptr;
    if (!text.isEmpty()) {
        // One unit more than the text for the terminating zero, which the receiver needs to find
        // the end: "upload" takes 7 units.
        copy = new char16_t[size_t(text.size()) + 1];
        std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), text.size(), copy);
        copy[text.size()] = 0;
    }
    // Once posted, the copy belongs to the message and must not be touched here, since the
    // receiver may already have freed it.
    if (PostMessage(window, msg, quintptr(copy), number))
        return true;
    delete[] copy;
    return false;
}

TQvBootload::TQvBootload(TComponent* owner) : TComponent(owner)
{
    // Done before the window exists, so no message can be queued without a disposer for its text.
    RegisterDisposers();
    FWindow = AllocateMessageWindow([this](TMessage& message) { WndProc(message); });
    // With an owner that is not such a form the cast gives null and the close guard is simply
    // absent.
    if (auto* form = dynamic_cast<IFormCloseQueryHook*>(owner)) {
        FHookedForm = form;
        FSavedCloseQuery = form->CloseQueryEvent();
        form->CloseQueryEvent() = [this](TObject* sender, bool& canClose) { FormCloseQueryHook(sender, canClose); };
    }
}

TQvBootload::~TQvBootload()
{
    if (FHookedForm)
        FHookedForm->CloseQueryEvent() = FSavedCloseQuery;
    // The callback captures this, so a worker that ends later must not find it.
    if (FWorker)
        FWorker->OnTerminate = nullptr;
    DeallocateMessageWindow(FWindow);
}

void TQvBootload::SetRemoteIP(const QString& value)
{
    // Writing the current value is accepted even while connected, and clears the flag. With "8899"
    // active, writing "9000" is refused and blocks StartUpload; writing "8899" again lifts the
    // block.
    if (FWiFiActive && value != FRemoteIP) {
        FRemoteIPRefused = true;
        return;
    }
    FRemoteIP = value;
    FRemoteIPRefused = false;
}

void TQvBootload::SetRemotePort(const QString& value)
{
    // Same rule as RemoteIP but with its own flag: StartUpload needs both clear, so correcting one
    // property does not excuse the other.
    if (FWiFiActive && value != FRemotePort) {
        FRemotePortRefused = true;
        return;
    }
    FRemotePort = value;
    FRemotePortRefused = false;
}

void TQvBootload::SetWiFiActive(bool value)
{
    if (value == FWiFiActive)
        return;
    // Switching off takes effect at once and involves no worker, whereas switching on only starts
    // a check and the property still reads False on return.
    if (!value) {
        FWiFiActive = false;
        if (OnWiFiConnect)
            OnWiFiConnect(this, false);
        return;
    }
    if (FWifiPassword.trimmed().isEmpty())
        FWifiPassword = DefaultWifiPassword();
    // The state changes when the check's answer arrives (WM_WIFI_CONNECTED).
    auto* check = new TCheckWiFi(nullptr, -1);
    check->RemoteIP = FRemoteIP;
    check->RemotePort = QStringLiteral("48899");
    check->Password = FWifiPassword;
    check->Window = FWindow;
    try {
        check->Start();
    } catch (const Exception&) {
        // A check the system could not start answers later, as a module that is not there
        // does: the caller's wait for the answer ends.
        delete check;
        // Number 0 is handled as a failed check. Posting it, rather than calling the handler,
        // keeps the answer asynchronous, so the caller sees the same order of events in both
        // cases.
        PostMessage(FWindow, WM_WIFI_CONNECTED, 0, 0);
    }
}

void TQvBootload::CheckBLS()
{
    StartUpload(_check_bls, {}, {});
}

void TQvBootload::UploadBIN()
{
    // Exactly one of the two image arguments is filled, which tells the worker which format it
    // holds; CheckBLS passes neither.
    StartUpload(_upload, FWsadBIN, {});
}

void TQvBootload::UploadHEX()
{
    StartUpload(_upload, {}, FWsadHEX);
}

void TQvBootload::StartUpload(TMBaction action, const QByteArray& bin, const QByteArray& hex)
{
    // The tests come before FAction and FActionStatus are touched, so a refused start leaves the
    // record of the running or previous action intact.
    if (FWorker) {
        StatusMessage(QStringLiteral("Thread is Active, try again"), -250);
        return;
    }
    if (FUseKOVIX_WIFI && !FWiFiActive) {
        StatusMessage(QStringLiteral("WiFi not connected"), -200);
        return;
    }
    if (FRemoteIPRefused || FRemotePortRefused) {
        StatusMessage(QStringLiteral("Can't change IP address or port while WiFi is connected!"), -200);
        return;
    }
    FAction = action;
    // Counts as failed until the worker posts another status through WM_BLS_ACTION_STATUS.
    FActionStatus = -1;
    auto* worker = new TUploadThread(FWindow, FCanClose);
    worker->SetReset(FUseSoftRST, FHwRstDTR, FHwRstRTS, FSoftRSTCommand, FUseCRafterSoftRST);
    worker->SetImage(bin, hex);
    worker->SetWiFi(FUseKOVIX_WIFI);
    // The target is either the network module or the serial port; the worker receives the settings
    // of the chosen one alone.
    if (FUseKOVIX_WIFI)
        worker->SetRemote(FRemoteIP, FRemotePort);
    else
        worker->SetSerial(FComPort, FBaudrate, FUseBluetooth);
    worker->SetLocalIP(FLocalIP);
    worker->SetOwnerHeader(FOwnerHeader);
    worker->SetCheckOnly(action == _check_bls);
    StartWorker(worker);
}

void TQvBootload::StartWorker(TUploadThread* worker)
{
    // Attached before Start, because a short run could otherwise end with nobody listening.
    worker->OnTerminate = [this](TObject* sender) { WorkerEnded(sender); };
    try {
        worker->Start();
    } catch (const Exception& error) {
        // Never ran: freed here, which gives the can-close flag back, and the action ends at
        // once as a failed one.
        const auto [text, code] = TUploadThread::ExceptionStatus(worker->ActionSite(), error.Message());
        delete worker;
        FActionStatus = -1;
        StatusMessage(text, code);
        // Called directly so that a refused start still raises OnActionEnd and enables the form,
        // as a finished run does.
        WorkerEnded(nullptr);
        return;
    }
    FWorker = worker;
}

// Drops everything up to the start mark, then reads comma-separated fields in the order sent,
// where the address comes before the controller name, unlike in TBLSINFO. With the mark "&",
// "i&256,A,B,C,D," gives PageSize 256, BLSAddress "A", Microcontroller "B", F_CPU "C" and BLSVer
// "D".
TBLSINFO TQvBootload::ParseInfo(const QString& text) const
{
    TBLSINFO info;
    QString rest = text;
    CutToken(rest, Fhstart);
    bool ok = false;
    info.PageSize = CutToken(rest, QStringLiteral(",")).toInt(&ok);
    // A page size that is not a number falls back to 128 and the remaining fields are still read.
    if (!ok)
        info.PageSize = 128;
    info.BLSAddress = CutToken(rest, QStringLiteral(","));
    info.Microcontroller = CutToken(rest, QStringLiteral(","));
    info.F_CPU = CutToken(rest, QStringLiteral(","));
    info.BLSVer = CutToken(rest, QStringLiteral(","));
    return info;
}

void TQvBootload::GetWiFiModulesList()
{
    if (FWorker) {
        StatusMessage(QStringLiteral("Thread is Active, try again"), -250);
        return;
    }
    FAction = _wifi_list;
    // A list that ends on a time-out or a failure posts no status of its own: it ends with -1,
    // not with the previous action's status.
    FActionStatus = -1;
    auto* worker = new TUploadThread(FWindow, FCanClose);
    // Set regardless of UseKOVIX_WIFI and WiFiActive: searching for modules needs no established
    // connection.
    worker->SetWiFi(true);
    worker->SetModuleList(true);
    worker->SetPassword(FWifiPassword);
    worker->SetLocalIP(FLocalIP);
    StartWorker(worker);
}

void TQvBootload::SetOwnerHeader(const QString& hd)
{
    FOwnerHeader = hd;
    // The default marks are restored first, so an empty header returns to "i", "&" and "*". Of the
    // marks, ParseInfo uses Fhstart; the worker is given the unsplit header text.
    Fhinfo = QStringLiteral("i");
    Fhstart = QStringLiteral("&");
    Fhstop = QStringLiteral("*");
    FOwnHeader = false;
    if (hd.isEmpty())
        return;
    QString rest = hd;
    Fhinfo = CutToken(rest, QStringLiteral(","));
    Fhstart = CutToken(rest, QStringLiteral(","));
    Fhstop = CutToken(rest, QStringLiteral(","));
    Fhpage = CutToken(rest, QStringLiteral(","));
    Fhadr = CutToken(rest, QStringLiteral(","));
    Fhhidden = CutToken(rest, QStringLiteral(","));
    FOwnHeader = true;
}

void TQvBootload::StatusMessage(const QString& text, int code)
{
    if (OnStatus)
        OnStatus(this, text, code);
}

void TQvBootload::ConnectNotification(bool connected)
{
    if (!OnWiFiConnect)
        return;
    OnWiFiConnect(this, connected);
    if (connected)
        StatusMessage(QStringLiteral("WiFi Connected Success"), 0);
    else
        StatusMessage(QStringLiteral("WiFi Disconnected"), -215);
}

void TQvBootload::BuildWiFiList(const QString& lines, int count)
{
    // The list gets count entries whatever the text holds: with a count of 3 and two rows, the
    // third entry stays blank. A negative count gives an empty list.
    FWiFiList.assign(size_t(std::max(0, count)), TWIFIitem{});
    const QStringList rows = lines.split(QStringLiteral("\r\n"));
    for (int row = 0; row < rows.size() && row < count; ++row) {
        const QStringList fields = rows[row].split(QLatin1Char(','));
        TWIFIitem& item = FWiFiList[size_t(row)];
        // The order here is the order of the fields in a row and must match it. A short row such
        // as "a,b" still fills IP and Port before the filling ends.
        QString* targets[] = {&item.IP, &item.Port, &item.UDP_TCP, &item.cln_srv, &item.Baudrate, &item.Name};
        for (int i = 0; i < 6 && i < fields.size(); ++i)
            *targets[i] = fields[i];
        // A line with fewer than six fields ends the filling.
        if (fields.size() < 6)
            break;
    }
}

void TQvBootload::WndProc(TMessage& message)
{
    const qintptr number = message.LParam;
    switch (message.Msg) {
    case WM_BLS_PROGRESS: {
        const QString text = TakeMessageText(message);
        // Only the upper end is limited: 104 is reported as 100.
        if (OnUploadProgress)
            OnUploadProgress(this, text, int(std::min<qintptr>(number, 100)));
        break;
    }
    case WM_BLS_INFO: {
        const QString text = TakeMessageText(message);
        // Cleared for each report so that a former refusal does not carry over; the handler
        // changes it through the reference.
        FStopBadTarget = false;
        const TBLSINFO info = ParseInfo(text);
        if (OnInfoBLS)
            OnInfoBLS(this, info, TMBaction(number), FStopBadTarget);
        // The decision goes out even without a handler, as 0 for continue. If the worker has
        // already ended, the cast gives null and the decision is dropped.
        if (auto* worker = dynamic_cast<TUploadThread*>(FWorker))
            worker->SetStopDecision(FStopBadTarget ? 1 : 0);
        break;
    }
    case WM_BLS_STATUS:
        StatusMessage(TakeMessageText(message), int(number));
        break;
    case WM_BLS_UPLOAD_OK:
        // No text is used here, but taking it frees a copy if one was sent.
        TakeMessageText(message);
        if (OnUploadOK)
            OnUploadOK(this);
        break;
    case WM_BLS_UPLOAD_START:
        TakeMessageText(message);
        if (OnUploadStart)
            OnUploadStart(this, int(number));
        break;
    case WM_BLS_THREAD_END:
        TakeMessageText(message);
        if (FWaitOnClose) {
            FWaitOnClose = false;
            if (auto* form = dynamic_cast<IFormOwnerControl*>(Owner()))
                form->CloseForm();
        }
        break;
    case WM_BLS_WIFI_LIST: {
        const QString lines = TakeMessageText(message);
        // Built before the event, so the handler and WiFiList() show the same modules.
        BuildWiFiList(lines, int(number));
        if (OnGetWiFiList)
            OnGetWiFiList(this, FWiFiList, int(number));
        break;
    }
    case WM_WIFI_CONNECTED:
        TakeMessageText(message);
        // The answer sets the state itself: the setter's True would start another check.
        FWiFiActive = number == 1;
        if (number != 1)
            StatusMessage(QStringLiteral("WIFI Connection problem"), -200);
        ConnectNotification(number == 1);
        break;
    case WM_BLS_ACTION_STATUS:
        TakeMessageText(message);
        FActionStatus = int(number);
        break;
    case WM_BLS_ACTION:
        TakeMessageText(message);
        // The number is the ordinal of TMBaction, so 2 means _upload; reordering the enum changes
        // what these messages mean.
        FAction = TMBaction(number);
        break;
    default:
        break;
    }
}

void TQvBootload::WorkerEnded(TObject*)
{
    // Cleared before OnActionEnd so that the handler can start the next action without being
    // refused as busy.
    FWorker = nullptr;
    if (OnActionEnd)
        OnActionEnd(this, FAction, FActionStatus);
    if (auto* form = dynamic_cast<IFormOwnerControl*>(Owner()))
        form->SetFormEnabled(true);
}

void TQvBootload::FormCloseQueryHook(TObject* sender, bool& canClose)
{
    // An earlier handler on the form is asked first, and its refusal ends the matter without
    // starting a wait.
    if (FSavedCloseQuery)
        FSavedCloseQuery(sender, canClose);
    if (!canClose || QvBootCanClose())
        return;
    // Remembered for WM_BLS_THREAD_END, which closes the form in place of the close refused here.
    FWaitOnClose = true;
    if (OnWaitThreadEnd)
        OnWaitThreadEnd(this);
    if (auto* form = dynamic_cast<IFormOwnerControl*>(Owner())) {
        // Undone by WorkerEnded, which enables the form again.
        form->SetFormEnabled(false);
        form->SetFormAlphaBlend(true, 230);
    }
    if (Application)
        Application->MessageBox(QStringLiteral("Wait for QvBootloader Thread end"), Application->Title(), MB_OK);
    canClose = false;
}

QString StreamToString(TStream* aStream)
{
    if (!aStream)
        return {};
    TMemoryStream copy;
    // A count of 0 asks for the whole source from its start, whatever its current position.
    copy.CopyFrom(*aStream, 0);
    return StringFromAnsi(copy.Bytes());
}
