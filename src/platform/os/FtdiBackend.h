#pragma once
// The FTDI device layer: what the vendor driver of FTDI USB adapters gave the system (device
// list, open by serial number, bit modes, pin writes, EEPROM and its user area, chip IDs),
// behind one interface with two implementations:
//  - LibFtdiBackend (LibFtdiBackend.h): real chips, listed from sysfs through libudev and
//    driven with libusb vendor requests (libftdi for the chip ID);
//  - FakeFtdiBackend (FakeFtdiBackend.h): scripted chips for tests, with every call recorded.
// The programmers' wrappers (D2XXUnit) reach the installed backend through CurrentFtdiBackend().
//
// Why the real backend never claims a chip to read it: claiming an FTDI interface detaches the
// kernel's serial driver, the adapter's /dev/ttyUSB node disappears and the board link breaks.
// So listing, strings, EEPROM, user area, bit modes and pin reads use device-level vendor
// control requests on an unclaimed device; only Write (the bit-bang data path) claims the
// interface, and only while nobody holds the chip's serial port open; Close releases the claim
// and re-attaches the serial driver. The kernel's removal and re-adding of the port that a
// claim causes are not plug events: both backends ask the device monitor (DeviceMonitor.h)
// to drop the chip's events around the claim and around the release.
//
// Error model: every call returns an FtdiStatus (FtdiOk = 0); nothing throws. On failure the
// out-parameters are left unchanged. A handle is valid from a successful open until Close;
// any other value gives FtdiInvalidHandle.
//
// Thread-safety: every backend may be called from any thread; calls are serialised inside
// the backend. Callers that share one handle between threads keep their own lock over it.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <array>
#include <memory>
#include <mutex>
#include <vector>

// Results, numbered as the vendor driver numbers them so the wrappers pass them on unchanged.
enum FtdiStatus : quint32 {
    FtdiOk = 0,
    FtdiInvalidHandle = 1,
    FtdiDeviceNotFound = 2,
    FtdiDeviceNotOpened = 3, // also: the device node may not be opened by this user
    FtdiIoError = 4,         // also: the chip's serial port is open, so its interface is not taken
    FtdiInsufficientResources = 5,
    FtdiInvalidParameter = 6,
    FtdiInvalidBaudRate = 7,
    FtdiDeviceNotOpenedForErase = 8,
    FtdiDeviceNotOpenedForWrite = 9,
    FtdiFailedToWrite = 10,
    FtdiEepromReadFailed = 11,
    FtdiEepromWriteFailed = 12,
    FtdiEepromEraseFailed = 13,
    FtdiEepromNotPresent = 14,
    FtdiEepromNotProgrammed = 15,
    FtdiInvalidArgs = 16,
    FtdiOtherError = 17, // also: the operation is not supported for this chip type
};

// Chip types, numbered as the vendor driver numbers them.
enum FtdiDeviceType : quint32 {
    FtdiDeviceBM = 0,
    FtdiDeviceAM = 1,
    FtdiDevice100AX = 2,
    FtdiDeviceUnknown = 3,
    FtdiDevice2232C = 4,
    FtdiDevice232R = 5,
    FtdiDevice2232H = 6,
    FtdiDevice4232H = 7,
    FtdiDevice232H = 8,
    FtdiDeviceX = 9,
};

// Bit modes of SetBitMode.
constexpr quint8 FtdiBitModeReset = 0x00;
constexpr quint8 FtdiBitModeAsyncBitBang = 0x01;
constexpr quint8 FtdiBitModeCbusBitBang = 0x20;

// One listed chip (one interface of a multi-interface chip, whose serial number and
// description then end in "A", "B"... as the vendor driver lists them).
struct FtdiDeviceEntry {
    quint32 Flags = 0; // bit 1: the chip runs at high speed
    quint32 DeviceType = FtdiDeviceUnknown;
    quint32 ID = 0;    // vendor id << 16 | product id
    quint32 LocID = 0; // bus number in the top byte, then the hub port chain, one hex digit per level
    QByteArray SerialNumber;
    QByteArray Description;
    // The tty device path of the chip's serial port ("/dev/ttyUSB0"); empty while no serial
    // driver is bound to it.
    QString PortName;
};

// The decoded EEPROM of a chip: the fields the system reads and programs. Texts are 8-bit
// (each byte one character of the USB string descriptor). Programming changes exactly these
// fields and keeps every other byte of the EEPROM, including the user area's contents.
struct FtdiEepromData {
    quint16 VendorId = 0;
    quint16 ProductId = 0;
    QByteArray Manufacturer;
    QByteArray ManufacturerId; // the first two characters of the serial number (read only)
    QByteArray Description;
    QByteArray SerialNumber;
    quint16 MaxPower = 0; // mA
    bool SelfPowered = false;
    bool RemoteWakeup = false;
    // R-type chips (FT232R):
    bool SerialNumberEnabled = false;
    bool PullDownEnabled = false; // pull-downs in suspend
    bool UseExternalOscillator = false;
    bool HighDriveIOs = false;
    quint8 InvertBits = 0; // TXD 0x01, RXD 0x02, RTS 0x04, CTS 0x08, DTR 0x10, DSR 0x20, DCD 0x40, RI 0x80
    std::array<quint8, 5> Cbus{}; // CBUS0..CBUS4 option codes (0 TXDEN ... 6 CLK48 ... 9 CLK6, 10 I/O mode)
};

using FtdiHandle = quintptr;

class FtdiBackend {
public:
    virtual ~FtdiBackend() = default;

    // The chips plugged in now, in a stable order (bus and port).
    virtual FtdiStatus ListDevices(std::vector<FtdiDeviceEntry>& devices) = 0;
    // Opens the chip whose serial number is the zero-terminated text serialNumber.
    // FtdiDeviceNotFound when no chip has it; FtdiDeviceNotOpened when the system refuses
    // (AccessProblem() then says why).
    virtual FtdiStatus OpenBySerialNumber(const char* serialNumber, FtdiHandle& handle) = 0;
    // Releases the handle (and a claim that Write took, re-attaching the serial driver).
    virtual FtdiStatus Close(FtdiHandle handle) = 0;

    // Sends bytes to the chip's data pins or transmitter (bit-bang data). Takes the chip's
    // interface on first use; FtdiIoError when its serial port is open (the link must be
    // closed first) or the interface cannot be taken.
    virtual FtdiStatus Write(FtdiHandle handle, const quint8* data, quint32 count, quint32& written) = 0;
    // Resets the chip's serial engine. ResetPort does the same: a reset that re-enumerated the
    // device would drop the serial port.
    virtual FtdiStatus ResetDevice(FtdiHandle handle) = 0;
    virtual FtdiStatus ResetPort(FtdiHandle handle) = 0;
    // Bytes waiting in the receive queue: always 0, as the layer never reads the data path.
    virtual FtdiStatus GetQueueStatus(FtdiHandle handle, quint32& bytes) = 0;
    virtual FtdiStatus SetLatencyTimer(FtdiHandle handle, quint8 milliseconds) = 0;
    // The pins' present levels (in CBUS bit-bang mode the low nibble is CBUS0..CBUS3).
    virtual FtdiStatus GetBitMode(FtdiHandle handle, quint8& pins) = 0;
    // mask: in CBUS mode the high nibble selects outputs, the low nibble gives their levels.
    virtual FtdiStatus SetBitMode(FtdiHandle handle, quint8 mask, quint8 mode) = 0;

    // EEPROM. FtdiEepromNotProgrammed for an erased EEPROM; programming is supported for
    // R-type chips (FtdiOtherError otherwise) and fails with FtdiInvalidParameter when the
    // strings do not fit or a CBUS code is not one of the chip's.
    virtual FtdiStatus ReadEeprom(FtdiHandle handle, FtdiEepromData& data) = 0;
    virtual FtdiStatus ProgramEeprom(FtdiHandle handle, const FtdiEepromData& data) = 0;
    // The user area: the EEPROM bytes after the string descriptors.
    virtual FtdiStatus UserAreaSize(FtdiHandle handle, quint32& size) = 0;
    // Reads min(size, user-area size) bytes.
    virtual FtdiStatus ReadUserArea(FtdiHandle handle, quint8* buffer, quint32 size, quint32& read) = 0;
    // Writes the first size bytes of the user area (FtdiInvalidParameter when size exceeds it).
    virtual FtdiStatus WriteUserArea(FtdiHandle handle, const quint8* data, quint32 size) = 0;

    // The chip ID of an R-type chip of the list; FtdiOtherError when the chip has none or it
    // cannot be read.
    virtual FtdiStatus ReadChipId(const FtdiDeviceEntry& device, quint32& chipId) = 0;
    // The version text of the library underneath.
    virtual QByteArray LibraryVersion() = 0;

    // The reason the last refused open was refused for lack of permission (device node and
    // the group that owns it), then cleared; empty when there was none.
    QString TakeAccessProblem();

    // How long the device monitor drops a chip's events after a claim is taken or released:
    // the kernel's unbinding or re-binding of the serial driver happens within it.
    static constexpr int ClaimEventsMilliseconds = 3000;

protected:
    void NoteAccessProblem(const QString& text);
    // Called just before a claim is taken and just before it is released: has the device
    // monitor drop the events of the chip's USB device (usbSysPath when known, else the
    // identity of device) and everything on it for ClaimEventsMilliseconds.
    void SuppressClaimEvents(const FtdiDeviceEntry& device, const QString& usbSysPath);

private:
    mutable std::mutex FStateLock;
    QString FAccessProblem;
};

// The backend every FTDI call goes to: a LibFtdiBackend made at first use, unless a test
// installed another. Callable from any thread.
std::shared_ptr<FtdiBackend> CurrentFtdiBackend();
// Installs backend and returns the one it replaces; nullptr goes back to the real backend.
std::shared_ptr<FtdiBackend> SetFtdiBackend(std::shared_ptr<FtdiBackend> backend);

// True when some open file of this machine holds an flock() lock on the device at path (the
// serial link locks its port while it is open). Reads /proc/locks; false when path does not
// exist or cannot be checked.
bool IsDeviceFileLocked(const QString& path);
