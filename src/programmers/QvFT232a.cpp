/*
 * Finds FTDI USB serial chips with a background scan and drives the active one: its user area,
 * bit-bang port, CBUS pins and EEPROM. A timer starts the scan thread; CheckThreadTerminate takes
 * over its result, reports it through OnDetectUSB and decides whether to scan again, and device
 * notices restart the timer. The chip operations share the handle and buffers of the one D2XX
 * object, so the methods that open the device take a TDeviceSession first. Sessions nest, because
 * these methods call one another.
 */
#include "programmers/QvFT232a.h"

#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Timer.h"
#include "platform/os/DeviceMonitor.h"
#include "programmers/D2XXUnit.h"
#include "programmers/FTChipID.h"
#include "programmers/QvFT232aCheckThreadU.h"
#include "programmers/qvFT232LibA.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr quint8 ControllerLatencyMs = 16;
constexpr int SetCbusPinWrites = 11;
constexpr int ResetPulseHalfMs = 40;
constexpr int ResetPulseCount = 11;

// The message about device nodes this user may not open is shown once per run.
std::atomic<bool> AccessProblemShown{false};

// The low byte of each character (the 8-bit texts of the driver).
QByteArray LowBytes(const QString& text)
{
    // Characters above 0xFF lose their high byte: U+0416 becomes 0x16.
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF));
    return bytes;
}

void CopyText(char* buffer, int size, const QByteArray& text)
{
    // The result is always terminated and the rest of the buffer zeroed: ten bytes of text in a
    // buffer of 8 give 7 bytes and one zero. size must be at least 1.
    const int count = std::min(int(text.size()), size - 1);
    std::memcpy(buffer, text.constData(), size_t(count));
    std::memset(buffer + count, 0, size_t(size - count));
}

void Pause(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

QString HexChipId(quint32 id)
{
    // Padded to eight digits: 0x1a2b gives "00001A2B".
    return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// Holds the device lock for one operation on the UI thread. At its end the component keeps
// the lock while it left the device open (a bit-bang session, qv_open_usb) and lets it go
// once the device is closed, so a scan never finds the handle of an unfinished operation.
class TQvFT232a::TDeviceSession {
public:
    // The lock may be refused, so users test the session before touching the device and otherwise
    // return their empty or false result.
    explicit TDeviceSession(TQvFT232a& owner) : FOwner(owner), FLocked(D2XXDeviceLock().Enter()) {}
    ~TDeviceSession()
    {
        if (!FLocked)
            return;
        // The hold is settled before Leave, or a scan could slip in between. Nested sessions do
        // this too: in ReadFTUserData the outer session takes level 1, qv_open_usb goes to 2, adds
        // the hold as 3 and leaves 2; qv_close_usb goes to 3, drops the hold and its own level and
        // leaves 1, which the outer session gives back.
        FOwner.SyncOpenHold();
        D2XXDeviceLock().Leave();
    }
    // A copy would release the same lock level a second time.
    TDeviceSession(const TDeviceSession&) = delete;
    TDeviceSession& operator=(const TDeviceSession&) = delete;
    explicit operator bool() const { return FLocked; }

private:
    TQvFT232a& FOwner;
    bool FLocked;
};

// The busy flag sits behind a shared pointer that is also handed to the scan threads, so it need
// not die with the component.
TQvFT232a::TQvFT232a(TComponent* owner)
    : TComponent(owner), FScanBusy(std::make_shared<std::atomic<bool>>(false))
{
    // The chip library's version is read when first asked for (CFTChipID::GetDllVersion):
    // loading the library is kept off the start-up path.
    FTimer = new TTimer(nullptr);
    FTimer->SetInterval(1000);
    FTimer->SetOnTimer([this](TObject* sender) { TimerTick(sender); });
    // The star stands for no particular port: it is used at the start, after a scan without a hit
    // and on device changes when no port name is pending.
    FSoughtPort = QStringLiteral("*");
    FSoughtPortMatched = false;

    // The two tests are independent, so one event can run both handlers; FNoticeCount then rises
    // by two, which does no harm as it is only compared for equality.
    FDeviceSubscription = DeviceMonitor().Subscribe([this](const TDeviceEvent& event) {
        if (event.IsPortArrival())
            PortArrived(event.Device.DevNode);
        if (event.ChangesDeviceNodes())
            DeviceNodesChanged();
    });
}

TQvFT232a::~TQvFT232a()
{
    // Notices stop first because their handlers use FTimer, and the timer goes before the thread
    // so that no tick can start another scan during the teardown.
    DeviceMonitor().Unsubscribe(FDeviceSubscription);
    delete FTimer;
    FTimer = nullptr;
    if (TQvFT232aCheckThread* thread = FCheckThread) {
        FCheckThread = nullptr;
        // The thread must not reach this component any more: it is waited for here instead
        // of freeing itself.
        thread->OnTerminate = nullptr;
        thread->SetFreeOnTerminate(false);
        delete thread;
    }
    // The device is closed while the extra lock level is still held, and only then is the level
    // given back; without this the lock would stay taken after the component is gone.
    if (FOpenHold) {
        if (D2XX.Handle != 0)
            Close_Open_Device();
        FOpenHold = false;
        FBitBang = false;
        D2XXDeviceLock().Leave();
    }
}

bool TQvFT232a::Active() const
{
    // Tells whether a scan is running, not whether detection is enabled: right after
    // SetActive(true) it is still false until the timer has fired.
    return FCheckThread != nullptr;
}

void TQvFT232a::SetActive(bool value)
{
    // Only the change from off to on starts the timer. Switching off stops nothing at once: a
    // running scan still delivers its result, and the next tick turns the timer off and ends in
    // DetectFT232 without a scan.
    const bool wasEnabled = FEnabled;
    FEnabled = value;
    if (value && !wasEnabled && !FCheckThread)
        FTimer->SetEnabled(true);
}

// --- detection -----------------------------------------------------------------------------

void TQvFT232a::TimerTick(TObject*)
{
    // The timer stays enabled here, so the question is asked again at the next tick.
    if (*FScanBusy)
        return;
    // Each tick that gets this far is a single shot. While the scan runs the timer is normally
    // off, and CheckThreadTerminate turns it on again if another scan is needed.
    FTimer->SetEnabled(false);
    DetectFT232();
}

void TQvFT232a::DetectFT232()
{
    if (!FEnabled || IsDesigning())
        return;
    // Only one scan thread exists at a time; a request during a scan is put off to the timer.
    if (FCheckThread) {
        FTimer->SetEnabled(true);
        return;
    }
    StartScan();
}

void TQvFT232a::StartScan()
{
    // The thread gets its own copy of the search state, since notices may change these fields
    // while it runs.
    TQvFT232aScan start;
    start.SoughtPort = FSoughtPort;
    start.SoughtPortMatched = FSoughtPortMatched;
    auto* thread = new TQvFT232aCheckThread(start, FScanBusy);
    // Stamps the scan with the notices known so far. If the count is 4 here and 5 at the end, a
    // device notice came in between.
    thread->NoticeCount = FNoticeCount;
    thread->SetFreeOnTerminate(true);
    thread->OnTerminate = [this](TObject* sender) { CheckThreadTerminate(sender); };
    // Set before Start because CheckThreadTerminate ignores a thread that is not the one in
    // FCheckThread.
    FCheckThread = thread;
    try {
        thread->Start();
    } catch (...) {
        // A thread that did not start brings no OnTerminate call, so it is deleted here and the
        // timer tries again.
        FCheckThread = nullptr;
        delete thread;
        FTimer->SetEnabled(true);
    }
}

void TQvFT232a::CheckThreadTerminate(TObject* sender)
{
    auto* thread = dynamic_cast<TQvFT232aCheckThread*>(sender);
    if (!thread || thread != FCheckThread)
        return;
    // Cleared before anything else, so that a handler called further down can already start a new
    // scan.
    FCheckThread = nullptr;
    // The thread frees itself after this handler, so whatever must last is copied into the
    // component's fields.
    const TQvFT232aScan& scan = thread->Result();
    if (scan.DeviceBusy) {
        // A UI-thread operation had the device: the list stays, the scan comes again.
        FTimer->SetEnabled(true);
        return;
    }

    // A device notice that came during the scan concerns devices the scan may have missed:
    // its sought port stays and the timer keeps running, so the next scan looks again.
    const bool noticeDuringScan = thread->NoticeCount != FNoticeCount;
    FList = scan.List;
    FListCount = scan.ListCount;
    FActiveSerial = scan.ActiveSerial;
    FDiscoverError = scan.DiscoverError;
    FSoughtPortFound = scan.SoughtPortFound;
    // PortArrived has reset this flag for the new port; the result of a scan begun earlier must
    // not mark that port as matched.
    if (!noticeDuringScan)
        FSoughtPortMatched = scan.SoughtPortMatched;

    if ((scan.SoughtPortFound || scan.SoughtPortMatched) && !scan.DiscoverError) {
        if (noticeDuringScan) {
            FTimer->SetEnabled(true);
        } else {
            // A hit ends the polling: the timer rests until the next device notice.
            FTimer->SetEnabled(false);
            FSoughtPort.clear();
        }
        if (OnDetectUSB)
            OnDetectUSB(this, FPortArrived, FList, FListCount, FActiveSerial, FNewPort);
        // Reset only after the handler has received it, and only on a match, so a report before
        // the match still says that a port has arrived.
        if (scan.SoughtPortMatched && !noticeDuringScan)
            FPortArrived = false;
    } else {
        // Without a hit the scan repeats at the timer's interval. A named port gets one try and is
        // then replaced by the star, unless a notice came in meanwhile.
        FTimer->SetEnabled(true);
        if (!noticeDuringScan)
            FSoughtPort = QStringLiteral("*");
    }

    // The empty text is tested first so that it does not use up the once-per-run flag, and the
    // flag is set before the box opens. The box comes last because other events may run while it
    // is open, and the component's state must be complete by then.
    if (!scan.AccessProblem.isEmpty() && !AccessProblemShown.exchange(true) && Application)
        Application->MessageBox(scan.AccessProblem, Application->Title(), MB_OK | MB_ICONWARNING);
}

void TQvFT232a::PortArrived(const QString& portName)
{
    if (IsDesigning() || !FEnabled)
        return;
    // Makes a running scan count as outdated when it ends, so its result cannot clear the port
    // name set here.
    ++FNoticeCount;
    FNewPort = portName;
    FSoughtPort = portName;
    FPortArrived = true;
    FSoughtPortMatched = false;
    FTimer->SetEnabled(true);
}

void TQvFT232a::DeviceNodesChanged()
{
    if (IsDesigning() || !FEnabled)
        return;
    ++FNoticeCount;
    // A port name set by PortArrived and still being sought is kept; only a blank name or one with
    // a question mark falls back to the star.
    if (FSoughtPort.trimmed().isEmpty() || FSoughtPort.contains(QLatin1Char('?')))
        FSoughtPort = QStringLiteral("*");
    FTimer->SetEnabled(true);
}

void TQvFT232a::GetDevicesList()
{
    TDeviceSession session(*this);
    if (!session)
        return;
    FDevicesList.Clear();
    // The driver has to build its device list before the nodes can be fetched. If either call
    // fails, FDevicesList stays empty.
    if (Create_Device_Info_List() == FT_OK && Get_Device_Info_List() == FT_OK) {
        // SerialNumber is a fixed array; the bounded length keeps the read inside it even when no
        // terminating zero is there.
        for (const FT_Device_Info_Node& node : D2XX.DeviceInfoList)
            FDevicesList.Add(QString::fromLatin1(node.SerialNumber, int(qstrnlen(node.SerialNumber, sizeof node.SerialNumber))));
    }
    if (D2XX.Handle != 0)
        Close_Open_Device();
}

// --- the active chip -------------------------------------------------------------------------

const TRFTKovixDefListFlags* TQvFT232a::FindActive() const
{
    // Active is a state, not a yes or no: 0 marks the active chip, 1 a chip that can become
    // active, and 2 one that SetActiveSerial never picks or changes. The returned pointer refers
    // into FList, whose contents the next scan result replaces.
    for (int i = 0; i < FListCount; ++i) {
        if (FList[size_t(i)].Active == 0 && FList[size_t(i)].SerialNumber == FActiveSerial)
            return &FList[size_t(i)];
    }
    return nullptr;
}

QString TQvFT232a::GetActiveComPort() const
{
    // No active serial gives an empty string, while a serial that is set but not in the list gives
    // "COM?", so callers can tell the two apart.
    if (FActiveSerial.trimmed().isEmpty())
        return QString();
    const TRFTKovixDefListFlags* chip = FindActive();
    return chip ? chip->ComPort : QStringLiteral("COM?");
}

quint32 TQvFT232a::GetActiveLocation() const
{
    const TRFTKovixDefListFlags* chip = FindActive();
    return chip ? chip->LocID : 0;
}

int TQvFT232a::GetActiveIDX() const
{
    const TRFTKovixDefListFlags* chip = FindActive();
    // The distance from the first element is the index: the third entry gives 2.
    return chip ? int(chip - FList.data()) : -1;
}

QString TQvFT232a::GetActiveChipType() const
{
    const TRFTKovixDefListFlags* chip = FindActive();
    return chip ? chip->chip : QString();
}

QString TQvFT232a::GetActiveChipID() const
{
    const TRFTKovixDefListFlags* chip = FindActive();
    return chip ? chip->FTChipID : QString();
}

QString TQvFT232a::GetActiveKovixDesc() const
{
    const TRFTKovixDefListFlags* chip = FindActive();
    return chip ? chip->KovixDesc : QString();
}

QString TQvFT232a::GetActiveDescription() const
{
    const TRFTKovixDefListFlags* chip = FindActive();
    return chip ? chip->Description : QString();
}

bool TQvFT232a::SetActiveSerial(const QString& serial)
{
    // The target is looked up before anything changes, so an unknown serial leaves the present
    // choice intact. With equal serials the first entry wins.
    int target = -1;
    for (int i = 0; i < FListCount && target < 0; ++i) {
        if (FList[size_t(i)].Active != 2 && FList[size_t(i)].SerialNumber == serial)
            target = i;
    }
    if (target < 0)
        return false;
    // The old choice is withdrawn before the new one is set, which keeps a single 0 in the list:
    // states 0, 1, 2 with the second chip chosen become 1, 0, 2.
    for (int i = 0; i < FListCount; ++i) {
        if (FList[size_t(i)].Active != 2)
            FList[size_t(i)].Active = 1;
    }
    FList[size_t(target)].Active = 0;
    FActiveSerial = serial;
    return true;
}

QString TQvFT232a::GetChipID(int index, const QString& serial)
{
    // The chip is chosen by index alone. The test for a negative index also catches the -1 that
    // GetActiveIDX gives without an active chip.
    Q_UNUSED(serial);
    TDeviceSession session(*this);
    if (!session || index < 0)
        return QString();
    if (D2XX.Handle != 0)
        Close_Open_Device();
    QString result;
    quint32 devices = 0;
    quint32 id = 0;
    if (CFTChipID::GetNumDevices(devices) == FTID_SUCCESS &&
        CFTChipID::GetDeviceChipID(quint32(index), id) == FTID_SUCCESS)
        result = HexChipId(id);
    if (D2XX.Handle != 0)
        Close_Open_Device();
    return result;
}

// --- opening and closing ---------------------------------------------------------------------

void TQvFT232a::SyncOpenHold()
{
    // The handle decides, not the caller's intent, so repeated calls change nothing: the hold is
    // taken once when the device is found open and returned once when it is found closed.
    const bool open = D2XX.Handle != 0;
    if (open && !FOpenHold) {
        // Called inside a session, so this thread holds the lock and takes it once more.
        FOpenHold = D2XXDeviceLock().Enter(0);
    } else if (!open && FOpenHold) {
        FOpenHold = false;
        D2XXDeviceLock().Leave();
    }
}

bool TQvFT232a::qv_open_usb()
{
    // On success the device stays open beyond this call and the lock stays with it, so scans are
    // kept out until qv_close_usb.
    TDeviceSession session(*this);
    return session && Open_USB_Device_By_Serial_Number(FActiveSerial) == FT_OK;
}

void TQvFT232a::qv_close_usb()
{
    TDeviceSession session(*this);
    if (session && D2XX.Handle != 0)
        Close_Open_Device();
}

void TQvFT232a::CloseUsbPort()
{
    qv_close_usb();
}

bool TQvFT232a::OpenPortBySerial(const QString& serial)
{
    TDeviceSession session(*this);
    if (!session)
        return false;
    // A device opened earlier is closed first, so that its handle is not overwritten while still
    // open.
    if (D2XX.Handle != 0)
        Close_Open_Device();
    const bool opened = Open_USB_Device_By_Serial_Number(serial) == FT_OK;
    Get_Open_Device_Queue();
    return opened;
}

bool TQvFT232a::Init_ControllerBySerial(const QString& serial)
{
    TDeviceSession session(*this);
    if (!session)
        return false;
    // The serial becomes the active one even if opening fails. False can also mean that the device
    // is open and only the latency call failed, so the caller must check the handle, as BitBangON
    // does.
    FActiveSerial = serial;
    const bool opened = Open_USB_Device_By_Serial_Number(serial) == FT_OK;
    const bool latency = Set_Device_Latency(ControllerLatencyMs) == FT_OK;
    return opened && latency && D2XX.Handle != 0;
}

// --- user area -------------------------------------------------------------------------------

bool TQvFT232a::UserAreaAllowed() const
{
    // Keeps the user area methods off the hardware in the designer, while the component is being
    // loaded and when no chip is chosen.
    return !IsDesigning() && !IsLoading() && !FActiveSerial.trimmed().isEmpty();
}

QString TQvFT232a::UserAreaTextWithLength()
{
    std::memset(D2XX.UserAreaBuffer, 0, sizeof D2XX.UserAreaBuffer);
    if (Get_User_Area_Size() != FT_OK || Read_User_Area() != FT_OK)
        return QString();
    const int size = int(D2XX.UserAreaSize);
    // The first byte holds the text length. One larger than the area is cut: 255 in an area of 58
    // bytes becomes 57. The clamp turns the -1 of an area of size 0 into 0 and keeps the last
    // index inside the buffer.
    int length = D2XX.UserAreaBuffer[0];
    if (length > size)
        length = size - 1;
    length = std::clamp(length, 0, D2XXUserAreaBufferSize - 1);
    QString text;
    for (int k = 1; k <= length; ++k)
        text.append(QChar(D2XX.UserAreaBuffer[k]));
    return text;
}

QString TQvFT232a::ReadFTUserData()
{
    if (!UserAreaAllowed())
        return QString();
    TDeviceSession session(*this);
    if (!session)
        return QString();
    QString text;
    if (qv_open_usb() && Get_User_Area_Size() == FT_OK) {
        // Refreshes the levels that WritePin later passes to CbusWritePin.
        CbusGetPins(FLastCbusLevels);
        std::memset(D2XX.UserAreaBuffer, 0, sizeof D2XX.UserAreaBuffer);
        if (Read_User_Area() == FT_OK) {
            const int count = int(std::min(D2XX.UserAreaSize, quint32(D2XXUserAreaBufferSize)));
            // This form has no length byte: the text ends at the first zero or at the end of the
            // area, so a zero inside the text cuts it short.
            for (int k = 0; k < count && D2XX.UserAreaBuffer[k] != 0; ++k)
                text.append(QChar(D2XX.UserAreaBuffer[k]));
        }
    }
    // Also reached when opening failed; without a handle the call closes nothing.
    qv_close_usb();
    return text;
}

QString TQvFT232a::ReadFTUserDataWLEN()
{
    if (!UserAreaAllowed())
        return QString();
    TDeviceSession session(*this);
    if (!session)
        return QString();
    QString text;
    if (qv_open_usb() && Get_User_Area_Size() == FT_OK) {
        CbusGetPins(FLastCbusLevels);
        text = UserAreaTextWithLength();
    }
    qv_close_usb();
    return text;
}

QString TQvFT232a::GetFFTUserData()
{
    if (!UserAreaAllowed())
        return QString();
    TDeviceSession session(*this);
    if (!session)
        return QString();
    // Unlike ReadFTUserDataWLEN this opens and closes nothing, so it needs a device that an
    // earlier call left open.
    return UserAreaTextWithLength();
}

bool TQvFT232a::WriteFTUserData(const QString& text)
{
    if (!UserAreaAllowed())
        return false;
    TDeviceSession session(*this);
    if (!session)
        return false;
    bool written = false;
    if (qv_open_usb() && Get_User_Area_Size() == FT_OK) {
        const int size = int(std::min(D2XX.UserAreaSize, quint32(D2XXUserAreaBufferSize)));
        std::memset(D2XX.UserAreaBuffer, 0, sizeof D2XX.UserAreaBuffer);
        const QByteArray bytes = LowBytes(text);
        int count = int(bytes.size());
        // With an area of 64 bytes, 64 characters are stored whole, which ReadFTUserData can read
        // since it also stops at the end of the area, while 70 are cut to 63. An area of size 0
        // gives -1, which the next step raises to 0.
        if (count > size)
            count = size - 1;
        count = std::max(count, 0);
        std::memcpy(D2XX.UserAreaBuffer, bytes.constData(), size_t(count));
        if (count < D2XXUserAreaBufferSize)
            D2XX.UserAreaBuffer[count] = 0;
        // The whole area is written, not just the text, so the zeros overwrite what remains of a
        // longer earlier text.
        D2XX.UserAreaSize = quint32(size);
        written = Write_User_Area() == FT_OK;
    }
    qv_close_usb();
    return written;
}

bool TQvFT232a::WriteFTUserDataWLEN(int alen, const QString& text)
{
    if (!UserAreaAllowed())
        return false;
    TDeviceSession session(*this);
    if (!session)
        return false;
    bool written = false;
    if (qv_open_usb() && Get_User_Area_Size() == FT_OK) {
        const int size = int(std::min(D2XX.UserAreaSize, quint32(D2XXUserAreaBufferSize)));
        const QByteArray bytes = LowBytes(text);
        // The length is held to the text and to the buffer less two bytes, one for the length in
        // front and one for the zero behind. An alen of 10 with a text of 4 bytes stores 4, and a
        // negative alen stores an empty text.
        const int length = std::clamp(alen, 0, std::min(int(bytes.size()), D2XXUserAreaBufferSize - 2));
        std::memset(D2XX.UserAreaBuffer, 0, sizeof D2XX.UserAreaBuffer);
        D2XX.UserAreaBuffer[0] = quint8(length);
        std::memcpy(D2XX.UserAreaBuffer + 1, bytes.constData(), size_t(length));
        D2XX.UserAreaBuffer[length + 1] = 0;
        D2XX.UserAreaSize = quint32(size);
        written = Write_User_Area() == FT_OK;
    }
    qv_close_usb();
    return written;
}

// --- bit-bang port ---------------------------------------------------------------------------

bool TQvFT232a::BitBangON(quint8 dir, quint8 val)
{
    if (FActiveSerial.trimmed().isEmpty())
        return false;
    TDeviceSession session(*this);
    if (!session)
        return false;
    if (!Init_ControllerBySerial(FActiveSerial)) {
        // The initialisation may have failed after opening; closing here lets the session give up
        // the lock.
        if (D2XX.Handle != 0)
            Close_Open_Device();
        return false;
    }
    // Set bits in dir make pins outputs: 0x41 drives D0 and D6. One written byte then sets the
    // levels of those pins together.
    Set_Device_Bit_Mode(dir, FtdiBitModeAsyncBitBang);
    D2XX.OutputBuffer[0] = val;
    Write_Output_Buffer(1);
    // The device is left open on purpose, so the component keeps the lock until BitBangOFF.
    FBitBang = true;
    return true;
}

void TQvFT232a::BitBangWrite(quint8 val)
{
    if (!FBitBang)
        return;
    TDeviceSession session(*this);
    if (!session)
        return;
    D2XX.OutputBuffer[0] = val;
    Write_Output_Buffer(1);
}

quint8 TQvFT232a::BitBangRead()
{
    if (!FBitBang)
        return 0;
    TDeviceSession session(*this);
    quint8 pins = 0;
    // Reads the present pin levels rather than bytes from the receive queue. A 0 can mean all pins
    // low or a failed call.
    if (session && Get_Device_Bit_Mode(pins) != FT_OK)
        pins = 0;
    return pins;
}

void TQvFT232a::BitBangOFF()
{
    if (!FBitBang)
        return;
    TDeviceSession session(*this);
    // FBitBang is still set at this point, so the call can be repeated once the lock is free.
    if (!session)
        return;
    CbusSetSinglePin(FActiveSerial, 1, 0);
    WaitPumpingMessages(10);
    Set_Device_Bit_Mode(0xFF, FtdiBitModeReset);
    if (D2XX.Handle != 0)
        Close_Open_Device();
    // The device is opened once more, which sets the latency again, and is then closed for good,
    // so that the session's end releases the lock held since BitBangON.
    Init_ControllerBySerial(FActiveSerial);
    if (D2XX.Handle != 0)
        Close_Open_Device();
    FBitBang = false;
}

// --- CBUS pins -------------------------------------------------------------------------------

void TQvFT232a::WritePin(int pin, int val)
{
    // Takes no session and opens nothing: SetCbusPinVal and SendFrame run it with the device
    // already open.
    CbusWritePin(FActiveSerial, pin, val, FLastCbusLevels);
}

void TQvFT232a::SetCbusPinVal(int pin, int val)
{
    TDeviceSession session(*this);
    if (!session)
        return;
    if (qv_open_usb()) {
        const int opposite = val == 1 ? 0 : 1;
        for (int write = 0; write < SetCbusPinWrites; ++write) {
            // The pause falls between writes only, so 11 writes have ten pauses of 1 ms.
            if (write > 0)
                Pause(1);
            WritePin(pin, write % 2 == 0 ? opposite : val);
        }
    }
    qv_close_usb();
}

quint8 TQvFT232a::GetCbusVal()
{
    TDeviceSession session(*this);
    if (!session)
        return 0;
    quint8 levels = 0;
    if (qv_open_usb()) {
        if (CbusGetPins(levels) != FT_OK)
            levels = 0;
        // A failed read is remembered as 0 as well; if the device does not open, the old levels
        // stay.
        FLastCbusLevels = levels;
    }
    qv_close_usb();
    // Only the lower four bits are passed on: 0xA5 gives 0x05.
    return levels & 0x0F;
}

void TQvFT232a::ResetPulse(const QString& aSerial, bool onepulse, quint8 ChosenResetLine)
{
    const QString serial = aSerial.isEmpty() ? FActiveSerial : aSerial;
    if (serial.isEmpty())
        return;
    TDeviceSession session(*this);
    if (!session)
        return;
    // A device still open from an earlier operation, possibly another chip, is reset and closed
    // before the wanted one is opened.
    if (D2XX.Handle != 0) {
        Reset_Open_Device();
        Reset_Open_Port();
        Close_Open_Device();
    }
    if (Open_USB_Device_By_Serial_Number(serial) != FT_OK)
        return;
    // ChosenResetLine serves as direction mask and as high level, so only the chosen pins are
    // driven: 0x40 makes one output that is written as 0x00 and then as 0x40.
    if (Set_Device_Bit_Mode(ChosenResetLine, FtdiBitModeAsyncBitBang) == FT_OK) {
        const int pulses = onepulse ? ResetPulseCount : 1;
        for (int pulse = 0; pulse < pulses; ++pulse) {
            D2XX.OutputBuffer[0] = 0;
            Write_Output_Buffer(1);
            CbusSetSinglePin(serial, 1, 0);
            WaitPumpingMessages(ResetPulseHalfMs);
            D2XX.OutputBuffer[0] = ChosenResetLine;
            Write_Output_Buffer(1);
            if (onepulse) {
                CbusSetSinglePin(serial, 1, 1);
                WaitPumpingMessages(ResetPulseHalfMs);
            }
        }
    }
    // Also runs when the bit-bang mode could not be set, so the chip is not closed in that mode.
    Set_Device_Bit_Mode(0xFF, FtdiBitModeReset);
    if (D2XX.Handle != 0)
        Close_Open_Device();
}

void TQvFT232a::SendFrame(int adr, int cmd, int tog)
{
    // Bits 15 and 14 are fixed at 1, bit 13 is tog, bits 12 to 8 are adr and bits 7 to 2 are cmd:
    // adr 5, cmd 1, tog 1 give 0xE504. Nothing is masked, so adr must stay within 0 to 31, cmd
    // within 0 to 63 and tog within 0 to 1; a cmd of 64 would change the lowest adr bit.
    const quint32 frame = quint32(tog) * 0x2000u | 0xC000u | (quint32(adr) << 8) | (quint32(cmd) << 2);
    // The 14 bits go out highest first, each as two opposite levels: a one is high then low, a
    // zero low then high. This puts an edge in the middle of every bit and makes 28 pauses per
    // frame.
    for (int bit = 15; bit >= 2; --bit) {
        const bool one = (frame >> bit) & 1u;
        WritePin(2, one ? 1 : 0);
        Pause(FOctoResetPAUSEms);
        WritePin(2, one ? 0 : 1);
        Pause(FOctoResetPAUSEms);
    }
    // A final one bit ends low, so the line is put back to high.
    WritePin(2, 1);
}

void TQvFT232a::irK_send(int adr, int cmd, int tog)
{
    TDeviceSession session(*this);
    if (!session)
        return;
    if (qv_open_usb())
        SendFrame(adr, cmd, tog);
    qv_close_usb();
}

void TQvFT232a::irK_send_by_serial(int adr, int cmd, const QString& serial, int tog)
{
    TDeviceSession session(*this);
    if (!session)
        return;
    if (Open_USB_Device_By_Serial_Number(serial) == FT_OK)
        SendFrame(adr, cmd, tog);
    if (D2XX.Handle != 0)
        Close_Open_Device();
}

bool TQvFT232a::ProgramFTclkOUT(int clk, const QString& serial, const QString& description)
{
    TDeviceSession session(*this);
    if (!session)
        return false;
    if (D2XX.Handle != 0)
        Close_Open_Device();
    bool programmed = false;
    // The EEPROM is read first so that settings not changed below are written back as the chip had
    // them.
    if (Open_USB_Device_By_Serial_Number(serial) == FT_OK && Read_Device_EEPROM() == FT_OK) {
        const QString text = description.trimmed().isEmpty()
                                 ? QStringLiteral("ZEP USB <->") + QChar(0x00A0) + QStringLiteral("Serial")
                                 : description;
        TFTProgramData& data = D2XX.EepromData;
        // The EEPROM data holds pointers, not text, so the strings go into buffers of D2XX that
        // are still there when the chip is programmed. The no-break space of the default text fits
        // in one byte, 0xA0.
        CopyText(D2XX.DescriptionBuffer, sizeof D2XX.DescriptionBuffer, LowBytes(text));
        CopyText(D2XX.ManufacturerBuffer, sizeof D2XX.ManufacturerBuffer, QByteArrayLiteral("KOVIX"));
        data.Description = D2XX.DescriptionBuffer;
        data.Manufacturer = D2XX.ManufacturerBuffer;
        // The code falls as clk rises: 0 gives 9 and 3 gives 6. clk must stay within 0 to 9, or
        // the result wraps in the quint8.
        data.Cbus0 = quint8(9 - clk);
        data.Cbus1 = 10;
        data.Cbus2 = 0;
        data.Cbus3 = 2;
        data.Cbus4 = 3;
        data.MaxPower = 450;
        data.HighDriveIOs = 0;
        programmed = Program_Device_EEPROM() == FT_OK;
    }
    if (D2XX.Handle != 0)
        Close_Open_Device();
    return programmed;
}

void TQvFT232a::SetParentFocus()
{
    // Forms are widgets of the GUI library; their raise and setFocus slots are reached by
    // name, which keeps this library free of it.
    if (auto* form = dynamic_cast<QObject*>(Owner())) {
        // A missing owner fails the cast and nothing happens; an owner without these slots makes
        // invokeMethod return false, which is ignored.
        QMetaObject::invokeMethod(form, "raise");
        QMetaObject::invokeMethod(form, "setFocus");
    }
}
