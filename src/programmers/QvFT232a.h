#pragma once
// TQvFT232a: the FTDI device manager. It keeps the list of FTDI USB chips plugged in (serial
// number, description, chip type, serial port, chip ID and the text in the chip's EEPROM user
// area), reports it through OnDetectUSB whenever it changes, and drives the pins of the
// active chip: the FT232R's CBUS pins and asynchronous bit-bang port, a reset pulse for a
// target microcontroller, an RC5-framed bit sequence on CBUS2, and the EEPROM's clock output.
//
// Detection: the device monitor's notices (a serial port arrived, device nodes changed)
// enable a 1000 ms timer; its tick starts a scan on a TQvFT232aCheckThread. The scan works on
// a private copy of the list; at its end the UI thread takes over the new list, the active
// serial and the flags, and raises OnDetectUSB when a sought port was found (any port, "*",
// after start-up and device changes) or a newly arrived port was matched. A scan that ends
// without a report retries every 1000 ms. Ports are tty device paths ("/dev/ttyUSB0"),
// compared as paths; "COM?" stands for a chip without a serial port.
//
// The shared FTDI device (D2XXUnit) is guarded by D2XXDeviceLock(): every operation here
// holds it on the UI thread for its whole length (a bit-bang session from BitBangON to
// BitBangOFF), waiting at most a few seconds for a running scan; the scan only tries it and,
// when the device is busy, keeps the old list and scans again 1000 ms later.
//
// Failures of the driver are not reported: a failed open or read leaves the affected fields
// at their defaults ("COM?", empty texts) and operations return false, 0 or empty. When this
// user may not open the chips' USB device nodes, one message box says so, once per run.
//
// Thread-safety: UI thread only; events are raised on the UI thread.
#include "platform/core/Component.h"
#include "platform/rtl/Classes.h"

#include <QString>
#include <QtGlobal>
#include <array>
#include <atomic>
#include <functional>
#include <memory>

class TTimer;
class TQvFT232aCheckThread;

// One listed chip.
struct TRFTKovixDefListFlags {
    quint32 DeviceType = 0;  // driver device type
    quint32 ID = 0;          // not filled by the scan
    quint32 LocID = 0;       // driver location id
    QString SerialNumber;
    QString chip;            // chip type name (DeviceTypeName)
    int clkout = 0;          // the CBUS0 option read from the EEPROM
    QString ComPort = QStringLiteral("COM?"); // tty device path, "COM?" when the chip has none
    QString Description;
    quint32 DeviceHandle = 0; // not filled by the scan
    QString KovixDesc;       // the text stored in the EEPROM user area
    int Active = 1;          // 0 the active chip; 1 another chip; 2 the chip without a port that stopped the scan
    QString FTChipID;        // 8 upper-case hex digits; empty when the chip has no chip ID
    int JustDiscovered = 0;  // 1 when this chip's port is the one whose arrival started the scan
    QString Alias;           // not filled by the scan
    QString FTUAorg;         // the raw user-area bytes, one byte per character (at most 64)
};

constexpr int QvFT232aMaxChips = 21;
using TFTKovixDefListFlags = std::array<TRFTKovixDefListFlags, QvFT232aMaxChips>;

// InOut: a port arrived since the last report that matched one; the list, count and active
// serial are the component's own (a handler may change them).
using TOnUsbDetect = std::function<void(TObject* Sender, bool InOut, TFTKovixDefListFlags& KovixFTList,
                                        int& DevCount, QString& ActiveSerial, const QString& NewPort)>;
// Declared for the chip-list window; nothing raises it.
using TOnChangeChip = std::function<void(TObject* Sender, int ActiveIdx, const QString& ActiveSerial)>;

enum TUsbState { usNull, usConnect, usDisconnect };

class TQvFT232a : public TComponent {
    WL_CLASS(TQvFT232a, TComponent)
public:
    explicit TQvFT232a(TComponent* owner);
    ~TQvFT232a() override;

    // Published.
    // Writing sets the enable flag (switching it on arms the timer, so the first tick scans);
    // reading answers whether a scan thread is running.
    bool Active() const;
    void SetActive(bool value);
    // Sets the enable flag alone, as a form resource leaves it, without arming the timer:
    // the timer the constructor started makes the first scan.
    void SetActiveFlag(bool value) { FEnabled = value; }
    // The half-bit time of irK_send in ms (60).
    int OctoResetPAUSEms() const { return FOctoResetPAUSEms; }
    void SetOctoResetPAUSEms(int value) { FOctoResetPAUSEms = value; }
    // Stored; no effect.
    bool InfoShort() const { return FInfoShort; }
    void SetInfoShort(bool value) { FInfoShort = value; }
    bool DetailedInfo() const { return FDetailedInfo; }
    void SetDetailedInfo(bool value) { FDetailedInfo = value; }
    bool DetailedInfoEnabled() const { return FDetailedInfoEnabled; }
    void SetDetailedInfoEnabled(bool value) { FDetailedInfoEnabled = value; }
    TOnUsbDetect OnDetectUSB;
    TOnChangeChip OnChangeChip;

    // --- detection ---
    // Starts a scan when enabled; a scan already running re-arms the timer instead.
    void DetectFT232();
    // The serial numbers of all listed devices go to DevicesList(); the shared handle is
    // closed.
    void GetDevicesList();
    TStringList& DevicesList() { return FDevicesList; }
    // The device notices (the monitor's events arrive here): a serial port arrived (its
    // device path), and device nodes changed. Ignored while disabled or designing.
    void PortArrived(const QString& portName);
    void DeviceNodesChanged();
    // The scan timer (tests fire it with Timer()).
    TTimer* ScanTimer() const { return FTimer; }

    // The list as the last scan left it.
    const TFTKovixDefListFlags& KovixFTList() const { return FList; }
    int ListCount() const { return FListCount; }
    QString ActiveSerial() const { return FActiveSerial; }

    // --- the active chip (the listed chip with Active 0 and serial FActiveSerial) ---
    // Its port; "COM?" when FActiveSerial is set but no chip matches; "" when it is blank.
    QString GetActiveComPort() const;
    quint32 GetActiveLocation() const;
    int GetActiveIDX() const; // -1 when none
    QString GetActiveChipType() const;
    QString GetActiveChipID() const;
    QString GetActiveKovixDesc() const;
    QString GetActiveDescription() const;
    // Makes the listed chip with that serial the active one; false, changing nothing, when no
    // chip but one with Active 2 has it.
    bool SetActiveSerial(const QString& serial);
    // The chip ID of chip-ID device index as 8 hex digits; "" on any failure.
    QString GetChipID(int index, const QString& serial);

    // --- opening and closing the shared handle ---
    bool qv_open_usb();
    void qv_close_usb();
    void CloseUsbPort();
    // Close, open by serial, read the queue status; true when the open succeeded.
    bool OpenPortBySerial(const QString& serial);
    // FActiveSerial := serial; open; latency 16 ms; true when both succeeded.
    bool Init_ControllerBySerial(const QString& serial);

    // --- the EEPROM user area of the active chip ("" or false while designing or loading,
    // or with no active serial; each opens the chip and closes it again) ---
    // Its bytes up to the first zero or the area's size.
    QString ReadFTUserData();
    // The text whose first byte is its length (a length above the size becomes size - 1).
    QString ReadFTUserDataWLEN();
    // As ReadFTUserDataWLEN on the chip that is already open, without opening or closing.
    QString GetFFTUserData();
    // Stores the low byte of each character and a zero (cut to fit); true when written.
    bool WriteFTUserData(const QString& text);
    // Stores alen, the first alen characters (alen at most the text's length and 62) and a
    // zero; true when written.
    bool WriteFTUserDataWLEN(int alen, const QString& text);

    // --- asynchronous bit-bang port of the active chip ---
    // Opens the chip (it stays open), bit mode (dir, 1), writes val; true when on.
    bool BitBangON(quint8 dir, quint8 val);
    void BitBangWrite(quint8 val);
    quint8 BitBangRead();
    // CBUS1 low, 10 ms, bit mode reset, close, open and close again.
    void BitBangOFF();
    bool BitBangActive() const { return FBitBang; }

    // --- CBUS pins of the active chip ---
    // Writes the pin 11 times, 1 ms apart, alternating, starting with the opposite of val:
    // it ends at the opposite of val.
    void SetCbusPinVal(int pin, int val);
    // The CBUS levels (low nibble); 0 when the chip cannot be opened.
    quint8 GetCbusVal();
    // Reset pulses on the bit-bang line ChosenResetLine and on CBUS1 of aSerial (or the active
    // chip): eleven with onepulse, else one that leaves CBUS1 low.
    void ResetPulse(const QString& aSerial, bool onepulse, quint8 ChosenResetLine);
    // The 14 upper bits of the frame tog*2000h | C000h | adr<<8 | cmd<<2 on CBUS2 (a 1 is
    // high then low, a 0 low then high, OctoResetPAUSEms each), then CBUS2 high.
    void irK_send(int adr, int cmd, int tog);
    void irK_send_by_serial(int adr, int cmd, const QString& serial, int tog);
    // Programs the EEPROM of serial for a clock output on CBUS0 (clk 0..3: 6, 12, 24, 48 MHz),
    // CBUS1 I/O, CBUS2 TXDEN, CBUS3 RXLED#, CBUS4 TXLED#, 450 mA, normal drive, with the
    // description (or "ZEP USB <->" NBSP "Serial") and manufacturer "KOVIX"; true when
    // programmed.
    bool ProgramFTclkOUT(int clk, const QString& serial, const QString& description);

    // Brings the owner form to the front and focuses it.
    void SetParentFocus();
    // The chip-list window is never set in this program: nothing to close.
    void CloseFrmList() {}

private:
    class TDeviceSession;

    void TimerTick(TObject* sender);
    void StartScan();
    void CheckThreadTerminate(TObject* sender);
    const TRFTKovixDefListFlags* FindActive() const;
    bool UserAreaAllowed() const;
    QString UserAreaTextWithLength();
    void SendFrame(int adr, int cmd, int tog);
    void WritePin(int pin, int val);
    void SyncOpenHold();

    bool FEnabled = false;
    int FOctoResetPAUSEms = 60;
    bool FInfoShort = true;
    bool FDetailedInfo = false;
    bool FDetailedInfoEnabled = false;

    TTimer* FTimer = nullptr;
    TQvFT232aCheckThread* FCheckThread = nullptr;
    quint64 FDeviceSubscription = 0;

    TFTKovixDefListFlags FList;
    int FListCount = 0;
    QString FActiveSerial;
    bool FBitBang = false;
    QString FNewPort;
    quint8 FLastCbusLevels = 0;
    TStringList FDevicesList;
    bool FDiscoverError = false;
    // True while this component left the shared device open and holds the device lock for it.
    bool FOpenHold = false;

    // Shared with the scan: the sought port ("*" any), found/matched, port arrived, and a
    // count of device notices (a notice during a scan keeps the timer running).
    QString FSoughtPort = QStringLiteral("*");
    bool FSoughtPortFound = false;
    bool FSoughtPortMatched = false;
    bool FPortArrived = false;
    quint64 FNoticeCount = 0;
    std::shared_ptr<std::atomic<bool>> FScanBusy;
};
