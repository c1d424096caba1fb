#pragma once
// D2XXUnit: the thin layer between the FTDI device manager and the FTDI driver: one shared
// device handle with a few shared buffers, and one wrapper per driver call. The driver is
// the platform's FTDI backend (platform/os/FtdiBackend.h); the wrappers keep the driver's
// call set, arguments and status numbers.
//
// Error model: every wrapper returns the driver's status (FT_OK = 0) and changes nothing else
// on failure. An error report can show a message box for a failed call; it is off at start,
// every device scan switches it off again, and nothing in the program switches it on.
//
// Concurrency: the shared state below exists once. Only one device is open at a time: a
// caller opens, uses and closes. Callers on different threads keep to that through
// D2XXDeviceLock(): the UI thread enters it (re-entrantly, for as long as a whole operation or
// bit-bang session lasts), the scan thread only tries it and gives way when it is taken.
// The wrappers themselves do not lock.
#include "platform/os/FtdiBackend.h"

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <mutex>
#include <vector>

using FT_STATUS = quint32;
using FT_HANDLE = FtdiHandle;

constexpr FT_STATUS FT_OK = FtdiOk;
constexpr FT_STATUS FT_INVALID_HANDLE = FtdiInvalidHandle;
constexpr FT_STATUS FT_DEVICE_NOT_FOUND = FtdiDeviceNotFound;
constexpr FT_STATUS FT_DEVICE_NOT_OPENED = FtdiDeviceNotOpened;
constexpr FT_STATUS FT_IO_ERROR = FtdiIoError;
constexpr FT_STATUS FT_OTHER_ERROR = FtdiOtherError;

// One device of the driver's device information list.
struct FT_Device_Info_Node {
    quint32 Flags = 0;
    quint32 DeviceType = 0;
    quint32 ID = 0;
    quint32 LocID = 0;
    char SerialNumber[16] = {}; // zero-terminated 8-bit text
    char Description[64] = {};  // zero-terminated 8-bit text
    quint32 DeviceHandle = 0;
};

// The EEPROM contents as the driver reads and programs them. The four texts point to the
// shared string buffers (zero-terminated 8-bit text). Flags are 0 or 1.
struct TFTProgramData {
    quint32 Signature1 = 0;
    quint32 Signature2 = 0;
    quint32 Version = 0;
    quint16 VendorId = 0;
    quint16 ProductId = 0;
    char* Manufacturer = nullptr;
    char* ManufacturerId = nullptr;
    char* Description = nullptr;
    char* SerialNumber = nullptr;
    quint16 MaxPower = 0; // mA
    quint8 SelfPowered = 0;
    quint8 RemoteWakeup = 0;
    // FT232R fields
    quint8 SerNumEnable = 0;
    quint8 PullDownEnable = 0;
    quint8 UseExtOsc = 0;
    quint8 HighDriveIOs = 0;
    quint8 InvertBits = 0;
    quint8 Cbus0 = 0; // CBUS option codes: 0 TXDEN, 2 RXLED#, 3 TXLED#, 6..9 CLK48..CLK6, 10 I/O
    quint8 Cbus1 = 0;
    quint8 Cbus2 = 0;
    quint8 Cbus3 = 0;
    quint8 Cbus4 = 0;
};

constexpr int D2XXSerialNumberBufferSize = 50;
constexpr int D2XXUserAreaBufferSize = 64;
constexpr int D2XXOutputBufferSize = 64;

// The unit's shared state, one copy for the program (D2XX below).
struct TD2XXShared {
    FT_HANDLE Handle = 0; // 0 when closed
    char SerialNumberBuffer[D2XXSerialNumberBufferSize] = {}; // at most 49 characters and a zero
    quint32 DeviceCount = 0;
    std::vector<FT_Device_Info_Node> DeviceInfoList;
    // The tty device path of each device of the list ("" when it has none): the Linux
    // counterpart of the driver's COM port number.
    std::vector<QString> DevicePortNames;
    quint8 OutputBuffer[D2XXOutputBufferSize] = {};
    FT_STATUS WriteStatus = FT_OK;
    quint32 QueueBytes = 0;
    TFTProgramData EepromData;
    char ManufacturerBuffer[128] = {};
    char ManufacturerIdBuffer[32] = {};
    char DescriptionBuffer[128] = {};
    char EepromSerialNumberBuffer[32] = {};
    quint8 UserAreaBuffer[D2XXUserAreaBufferSize] = {};
    quint32 UserAreaSize = 0;
    std::atomic<bool> ErrorReportEnabled{false};
    // The devices of the last Create_Device_Info_List, as the backend listed them.
    std::vector<FtdiDeviceEntry> CreatedDevices;
};
extern TD2XXShared D2XX;

// The driver's name of a device type: 0 "FTU232BM", 1 "FT8U232AM", 2 "FT_DEVICE_100AX",
// 3 "unknown", 4 "FT2232C/L/D", 5 "FT232R", 6 "FT2232H", 7 "FT4232H", 8 "FT232H", above 8
// "unknown".
QString DeviceTypeName(quint32 deviceType);

// Opens the device with this serial number: the low byte of each of its first 49 characters
// go to the serial-number buffer, then a zero, and the buffer is passed to the driver. A
// handle still open is closed first, so a second open never leaks the first one's claim.
FT_STATUS Open_USB_Device_By_Serial_Number(const QString& serial);
FT_STATUS Close_Open_Device();
// Writes the first count bytes of the output buffer; returns the number written and keeps
// the status in D2XX.WriteStatus.
quint32 Write_Output_Buffer(quint32 count);
FT_STATUS Reset_Open_Device();
FT_STATUS Get_Open_Device_Queue();
FT_STATUS Reset_Open_Port();
// Builds the driver's device list; D2XX.DeviceCount := its length.
FT_STATUS Create_Device_Info_List();
// Sizes the list to D2XX.DeviceCount and fills it (with D2XX.DevicePortNames).
FT_STATUS Get_Device_Info_List();
// The tty path of device index of the list; FT_DEVICE_NOT_FOUND when it has none.
FT_STATUS Get_Device_Com_Port(quint32 index, QString& portName);
// Resets the program data (signatures 0 and FFFFFFFFh, version 2, the four texts pointing to
// the four buffers, every other field 0), then reads the EEPROM into it.
FT_STATUS Read_Device_EEPROM();
FT_STATUS Program_Device_EEPROM();
// Reads up to 64 bytes of the user area into the buffer; D2XX.UserAreaSize := bytes read.
FT_STATUS Read_User_Area();
// Writes D2XX.UserAreaSize bytes of the buffer (at most its 64).
FT_STATUS Write_User_Area();
FT_STATUS Get_User_Area_Size();
FT_STATUS Set_Device_Latency(quint8 milliseconds);
// The instantaneous pin levels.
FT_STATUS Get_Device_Bit_Mode(quint8& mode);
FT_STATUS Set_Device_Bit_Mode(quint8 mask, quint8 mode);

// The error report: for a non-zero status, while D2XX.ErrorReportEnabled, a message box
// (error icon, OK) with callName followed by the status's text (" - Invalid handle..." ...);
// a status above 17 shows the call name alone. From a worker thread the box is posted to the
// UI thread. Does nothing for FT_OK or while the report is off.
void D2XXErrorReport(const QString& callName, FT_STATUS status);
// The text the report appends for a status ("" above 17).
QString D2XXErrorText(FT_STATUS status);

// The lock over the shared handle and buffers: owner-aware and re-entrant.
class TD2XXDeviceLock {
public:
    // Takes the lock when it is free or already held by this thread (the scan thread's way).
    bool TryEnter();
    // Takes the lock, waiting at most timeoutMs while another thread holds it.
    bool Enter(int timeoutMs = DefaultWaitMs);
    void Leave();
    // True when the calling thread holds it.
    bool HeldByCurrentThread() const;

    // A device scan holds the lock for well under this.
    static constexpr int DefaultWaitMs = 5000;

private:
    std::recursive_timed_mutex FMutex;
    std::atomic<quint64> FOwner{0};
    int FDepth = 0;
};
TD2XXDeviceLock& D2XXDeviceLock();

// Holds D2XXDeviceLock() for a scope: Enter (waiting) or TryEnter; Locked() tells whether it
// was taken.
class TD2XXLockGuard {
public:
    enum TMode { lmWait, lmTry };
    explicit TD2XXLockGuard(TMode mode = lmWait);
    ~TD2XXLockGuard();
    TD2XXLockGuard(const TD2XXLockGuard&) = delete;
    TD2XXLockGuard& operator=(const TD2XXLockGuard&) = delete;
    bool Locked() const { return FLocked; }

private:
    bool FLocked = false;
};
