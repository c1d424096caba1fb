/*
 * Forwards calls on one FTDI device to the platform's backend and keeps their outcome in the
 * single D2XX state. New handles, lists and sizes go first to a local and reach D2XX when the
 * driver reports success, so a failed call leaves the older value. Order matters: opening sets the
 * handle that the device calls pass on, and Create_Device_Info_List comes before
 * Get_Device_Info_List, which fills the port names for Get_Device_Com_Port. The EEPROM and
 * user-area calls exchange data through shared buffers, so a caller keeps the device lock over the
 * whole sequence, not over one call.
 */
#include "programmers/D2XXUnit.h"

#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Thread.h"

#include <algorithm>
#include <cstring>

TD2XXShared D2XX;

namespace {

// Copies text into a zero-terminated buffer of size bytes.
void CopyText(char* buffer, int size, const QByteArray& text)
{
    // One byte stays reserved for the zero: a 20-character serial number in a 16-byte field keeps
    // its first 15 characters.
    const int count = std::min(int(text.size()), size - 1);
    std::memcpy(buffer, text.constData(), size_t(count));
    // Clears the whole rest, so no tail of a longer earlier text stays in a reused buffer.
    std::memset(buffer + count, 0, size_t(size - count));
}

// The text pointers in D2XX.EepromData are null until Read_Device_EEPROM sets them; a null one
// becomes an empty text here.
QByteArray TextOf(const char* text)
{
    return text ? QByteArray(text) : QByteArray();
}

// Hands the status back unchanged, so a wrapper can report and return in one statement.
FT_STATUS Report(const char* callName, FT_STATUS status)
{
    if (status != FT_OK)
        D2XXErrorReport(QString::fromLatin1(callName), status);
    return status;
}

} // namespace

QString DeviceTypeName(quint32 deviceType)
{
    static const char* const names[] = {"FTU232BM", "FT8U232AM", "FT_DEVICE_100AX", "unknown", "FT2232C/L/D",
                                        "FT232R",   "FT2232H",   "FT4232H",         "FT232H"};
    return deviceType < std::size(names) ? QString::fromLatin1(names[deviceType]) : QStringLiteral("unknown");
}

// Keeps the low byte of each UTF-16 unit, so U+0141 would be sent as 41h; serial numbers are
// expected to be 8-bit text.
FT_STATUS Open_USB_Device_By_Serial_Number(const QString& serial)
{
    const int count = std::min(int(serial.size()), D2XXSerialNumberBufferSize - 1);
    for (int i = 0; i < count; ++i)
        D2XX.SerialNumberBuffer[i] = char(serial.at(i).unicode() & 0xFF);
    std::memset(D2XX.SerialNumberBuffer + count, 0, size_t(D2XXSerialNumberBufferSize - count));
    if (D2XX.Handle != 0)
        Close_Open_Device();
    FT_HANDLE handle = 0;
    const FT_STATUS status = CurrentFtdiBackend()->OpenBySerialNumber(D2XX.SerialNumberBuffer, handle);
    if (status == FT_OK)
        D2XX.Handle = handle;
    return Report("Open_USB_Device_By_Serial_Number", status);
}

// The handle is zeroed only after a successful close; after a failed one D2XX still counts the
// device as open.
FT_STATUS Close_Open_Device()
{
    const FT_STATUS status = CurrentFtdiBackend()->Close(D2XX.Handle);
    if (status == FT_OK)
        D2XX.Handle = 0;
    return Report("FT_Close", status);
}

quint32 Write_Output_Buffer(quint32 count)
{
    quint32 written = 0;
    // The driver reads straight from OutputBuffer, so a count of 100 is cut to its 64 bytes.
    count = std::min(count, quint32(D2XXOutputBufferSize));
    // The return value is the byte count, so the status is kept here for callers that must tell a
    // failed write from a short one.
    D2XX.WriteStatus = CurrentFtdiBackend()->Write(D2XX.Handle, D2XX.OutputBuffer, count, written);
    Report("FT_Write", D2XX.WriteStatus);
    return written;
}

FT_STATUS Reset_Open_Device()
{
    return Report("FT_ResetDevice", CurrentFtdiBackend()->ResetDevice(D2XX.Handle));
}

FT_STATUS Get_Open_Device_Queue()
{
    quint32 bytes = 0;
    const FT_STATUS status = CurrentFtdiBackend()->GetQueueStatus(D2XX.Handle, bytes);
    if (status == FT_OK)
        D2XX.QueueBytes = bytes;
    return Report("FT_GetQueueStatus", status);
}

FT_STATUS Reset_Open_Port()
{
    return Report("FT_ResetPort", CurrentFtdiBackend()->ResetPort(D2XX.Handle));
}

FT_STATUS Create_Device_Info_List()
{
    std::vector<FtdiDeviceEntry> devices;
    const FT_STATUS status = CurrentFtdiBackend()->ListDevices(devices);
    if (status == FT_OK) {
        D2XX.CreatedDevices = std::move(devices);
        // Counts the stored list, because devices has been moved from by now.
        D2XX.DeviceCount = quint32(D2XX.CreatedDevices.size());
    }
    return Report("FT_CreateDeviceInfoList", status);
}

// Makes no driver call: it converts the entries that Create_Device_Info_List stored, and so shows
// the devices as they were at that moment.
FT_STATUS Get_Device_Info_List()
{
    D2XX.DeviceInfoList.assign(D2XX.DeviceCount, FT_Device_Info_Node());
    D2XX.DevicePortNames.assign(D2XX.DeviceCount, QString());
    // DeviceCount and CreatedDevices are separate fields; the smaller one bounds the loop, and
    // nodes beyond it stay blank.
    const quint32 count = std::min(D2XX.DeviceCount, quint32(D2XX.CreatedDevices.size()));
    for (quint32 i = 0; i < count; ++i) {
        const FtdiDeviceEntry& device = D2XX.CreatedDevices[i];
        FT_Device_Info_Node& node = D2XX.DeviceInfoList[i];
        node.Flags = device.Flags;
        node.DeviceType = device.DeviceType;
        node.ID = device.ID;
        node.LocID = device.LocID;
        CopyText(node.SerialNumber, sizeof node.SerialNumber, device.SerialNumber);
        CopyText(node.Description, sizeof node.Description, device.Description);
        D2XX.DevicePortNames[i] = device.PortName;
    }
    return FT_OK;
}

// An index past the list and a device without a port name give the same status, and portName is
// then left as it was.
FT_STATUS Get_Device_Com_Port(quint32 index, QString& portName)
{
    if (index >= D2XX.DevicePortNames.size() || D2XX.DevicePortNames[index].isEmpty())
        return FT_DEVICE_NOT_FOUND;
    portName = D2XX.DevicePortNames[index];
    return FT_OK;
}

FT_STATUS Read_Device_EEPROM()
{
    TFTProgramData& data = D2XX.EepromData;
    // The reset also nulls the four text pointers, so they are set again below, before anything
    // can read through them.
    data = TFTProgramData();
    data.Signature1 = 0;
    data.Signature2 = 0xFFFFFFFF;
    data.Version = 2;
    data.Manufacturer = D2XX.ManufacturerBuffer;
    data.ManufacturerId = D2XX.ManufacturerIdBuffer;
    data.Description = D2XX.DescriptionBuffer;
    data.SerialNumber = D2XX.EepromSerialNumberBuffer;
    FtdiEepromData eeprom;
    const FT_STATUS status = CurrentFtdiBackend()->ReadEeprom(D2XX.Handle, eeprom);
    if (status == FT_OK) {
        data.VendorId = eeprom.VendorId;
        data.ProductId = eeprom.ProductId;
        // The texts go into the shared buffers that the pointers above already refer to; longer
        // ones are cut to the buffer size less one.
        CopyText(D2XX.ManufacturerBuffer, sizeof D2XX.ManufacturerBuffer, eeprom.Manufacturer);
        CopyText(D2XX.ManufacturerIdBuffer, sizeof D2XX.ManufacturerIdBuffer, eeprom.ManufacturerId);
        CopyText(D2XX.DescriptionBuffer, sizeof D2XX.DescriptionBuffer, eeprom.Description);
        CopyText(D2XX.EepromSerialNumberBuffer, sizeof D2XX.EepromSerialNumberBuffer, eeprom.SerialNumber);
        data.MaxPower = eeprom.MaxPower;
        data.SelfPowered = eeprom.SelfPowered;
        data.RemoteWakeup = eeprom.RemoteWakeup;
        data.SerNumEnable = eeprom.SerialNumberEnabled;
        data.PullDownEnable = eeprom.PullDownEnabled;
        data.UseExtOsc = eeprom.UseExternalOscillator;
        data.HighDriveIOs = eeprom.HighDriveIOs;
        data.InvertBits = eeprom.InvertBits;
        data.Cbus0 = eeprom.Cbus[0];
        data.Cbus1 = eeprom.Cbus[1];
        data.Cbus2 = eeprom.Cbus[2];
        data.Cbus3 = eeprom.Cbus[3];
        data.Cbus4 = eeprom.Cbus[4];
    }
    return Report("FT_EE_Read", status);
}

// Sends the whole of D2XX.EepromData, not just changed fields. To alter one setting, call
// Read_Device_EEPROM first and then edit the data, otherwise the other fields are programmed with
// whatever the shared state holds. The signatures and the version are not passed on.
FT_STATUS Program_Device_EEPROM()
{
    const TFTProgramData& data = D2XX.EepromData;
    FtdiEepromData eeprom;
    eeprom.VendorId = data.VendorId;
    eeprom.ProductId = data.ProductId;
    eeprom.Manufacturer = TextOf(data.Manufacturer);
    eeprom.ManufacturerId = TextOf(data.ManufacturerId);
    eeprom.Description = TextOf(data.Description);
    eeprom.SerialNumber = TextOf(data.SerialNumber);
    eeprom.MaxPower = data.MaxPower;
    eeprom.SelfPowered = data.SelfPowered;
    eeprom.RemoteWakeup = data.RemoteWakeup;
    eeprom.SerialNumberEnabled = data.SerNumEnable;
    eeprom.PullDownEnabled = data.PullDownEnable;
    eeprom.UseExternalOscillator = data.UseExtOsc;
    eeprom.HighDriveIOs = data.HighDriveIOs;
    eeprom.InvertBits = data.InvertBits;
    eeprom.Cbus = {data.Cbus0, data.Cbus1, data.Cbus2, data.Cbus3, data.Cbus4};
    return Report("FT_EE_Program", CurrentFtdiBackend()->ProgramEeprom(D2XX.Handle, eeprom));
}

FT_STATUS Read_User_Area()
{
    quint32 read = 0;
    const FT_STATUS status =
        CurrentFtdiBackend()->ReadUserArea(D2XX.Handle, D2XX.UserAreaBuffer, D2XXUserAreaBufferSize, read);
    if (status == FT_OK)
        D2XX.UserAreaSize = read;
    return Report("FT_EE_UARead", status);
}

FT_STATUS Write_User_Area()
{
    // UserAreaSize may come from Get_User_Area_Size, which stores the size the driver gives
    // without a limit; the cap keeps the write inside the 64-byte buffer.
    const quint32 size = std::min(D2XX.UserAreaSize, quint32(D2XXUserAreaBufferSize));
    return Report("FT_EE_UAWrite", CurrentFtdiBackend()->WriteUserArea(D2XX.Handle, D2XX.UserAreaBuffer, size));
}

// Overwrites the same field in which Read_User_Area keeps its byte count, so the call made last
// decides how much Write_User_Area sends.
FT_STATUS Get_User_Area_Size()
{
    quint32 size = 0;
    const FT_STATUS status = CurrentFtdiBackend()->UserAreaSize(D2XX.Handle, size);
    if (status == FT_OK)
        D2XX.UserAreaSize = size;
    return Report("FT_EE_UASize", status);
}

FT_STATUS Set_Device_Latency(quint8 milliseconds)
{
    return Report("FT_SetLatencyTimer", CurrentFtdiBackend()->SetLatencyTimer(D2XX.Handle, milliseconds));
}

FT_STATUS Get_Device_Bit_Mode(quint8& mode)
{
    return Report("FT_GetBitMode", CurrentFtdiBackend()->GetBitMode(D2XX.Handle, mode));
}

FT_STATUS Set_Device_Bit_Mode(quint8 mask, quint8 mode)
{
    return Report("FT_SetBitMode", CurrentFtdiBackend()->SetBitMode(D2XX.Handle, mask, mode));
}

// The status is the index into the table, so the order of the texts must follow the driver's
// numbers: status 1 after "FT_Close" reads "FT_Close - Invalid handle...".
QString D2XXErrorText(FT_STATUS status)
{
    static const char* const texts[] = {"",
                                        " - Invalid handle...",
                                        " - Device not found...",
                                        " - Device not opened...",
                                        " - General IO error...",
                                        " - Insufficient resources...",
                                        " - Invalid parameter...",
                                        " - Invalid baud rate...",
                                        " Device not opened for erase...",
                                        " Device not opened for write...",
                                        " - Failed to write...",
                                        " - EEPROM read failed...",
                                        " - EEPROM write failed...",
                                        " - EEPROM erase failed...",
                                        " - EEPROM not present...",
                                        " - EEPROM not programmed...",
                                        " - Invalid arguments...",
                                        " - Other error ..."};
    return status < std::size(texts) ? QString::fromLatin1(texts[status]) : QString();
}

void D2XXErrorReport(const QString& callName, FT_STATUS status)
{
    if (status == FT_OK || !D2XX.ErrorReportEnabled)
        return;
    const QString text = callName + D2XXErrorText(status);
    // Captures the text by value, since a posted call runs after this function has returned;
    // Application is tested when the box is due, not when it is posted.
    const auto show = [text] {
        if (Application)
            Application->MessageBox(text, QString(), MB_OK | MB_ICONERROR);
    };
    if (IsUiThread())
        show();
    else
        PostToUi(show);
}

// The mutex is recursive, so a thread that already holds it succeeds again and only raises the
// depth. Each success needs its own Leave.
bool TD2XXDeviceLock::TryEnter()
{
    if (!FMutex.try_lock())
        return false;
    FOwner = TThread::CurrentThreadID();
    ++FDepth;
    return true;
}

bool TD2XXDeviceLock::Enter(int timeoutMs)
{
    // A negative timeout counts as 0, which makes one attempt without waiting.
    if (!FMutex.try_lock_for(std::chrono::milliseconds(std::max(timeoutMs, 0))))
        return false;
    // FOwner and FDepth are changed only while the mutex is held, so the plain int depth needs no
    // atomic.
    FOwner = TThread::CurrentThreadID();
    ++FDepth;
    return true;
}

void TD2XXDeviceLock::Leave()
{
    // The owner is cleared before the unlock; done afterwards, it could wipe the id of a thread
    // that had just taken the lock. With two nested entries the first Leave takes the depth from 2
    // to 1 and the owner stays.
    if (--FDepth == 0)
        FOwner = 0;
    FMutex.unlock();
}

bool TD2XXDeviceLock::HeldByCurrentThread() const
{
    // Needs no lock: FOwner is atomic, and only the calling thread itself ever stores or clears
    // its own id there.
    return FOwner == TThread::CurrentThreadID();
}

TD2XXDeviceLock& D2XXDeviceLock()
{
    // Created at the first call, which C++ makes thread-safe, so it does not depend on the order
    // in which globals are set up.
    static TD2XXDeviceLock lock;
    return lock;
}

TD2XXLockGuard::TD2XXLockGuard(TMode mode)
{
    // The waiting mode can fail too, once the default 5 seconds have passed, so callers check
    // Locked() in both modes.
    FLocked = mode == lmTry ? D2XXDeviceLock().TryEnter() : D2XXDeviceLock().Enter();
}

TD2XXLockGuard::~TD2XXLockGuard()
{
    // Unlocking a mutex this thread does not hold is undefined behaviour, hence the test.
    if (FLocked)
        D2XXDeviceLock().Leave();
}
