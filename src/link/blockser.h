#pragma once
// TBlockSerial: the blocking serial port object of the serial link worker and the bootloader
// worker. It opens a serial port exclusively, configures it from a DCB-style record, reads
// and writes with a dead-lock time-out, keeps a line buffer of received bytes that a read did
// not consume, reports the modem lines, and records the outcome of every operation as an
// error code with a text.
//
// Port names: a device path ("/dev/ttyUSB0", a pty path, a "/dev/serial/by-id/..." link), a
// bare kernel name ("ttyUSB0") or a "COM<n>" name from older settings; see
// ResolveSerialPortName. Device() holds the path that was opened.
//
// Error model: no operation throws while RaiseExcept is False (the program's setting). Each
// operation resets the error state, does its work and leaves the outcome in LastError and
// LastErrorDesc; callers test LastError after each call. Codes: 0 "OK"; 9991 to 10003 below
// (9991 also when another process holds the port); any other code is an errno value with the
// operating system's text (2 no such device path, 13 no permission, 25 not a serial device,
// 19 the port went away: adapter unplugged or pty master closed). With RaiseExcept True a
// non-zero outcome raises EBlockSerError.
//
// Time-outs: every receive or wait takes a time-out in milliseconds and ends at that
// deadline; a single read or write that stalls ends after DeadlockTimeout with 9997.
//
// Thread-safety: one instance belongs to one thread; it has no locks. OnStatus runs on that
// thread.
#include "platform/core/Component.h"
#include "platform/os/SerialDevice.h"
#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

class TStream;

// Why OnStatus was called.
enum THookSerialReason { HR_SerialClose, HR_Connect, HR_CanRead, HR_CanWrite, HR_ReadCount, HR_WriteCount, HR_Wait };

// OnStatus handler: (sender, reason, value). The value is the device path for HR_Connect and
// HR_SerialClose, the byte count for HR_ReadCount and HR_WriteCount, the milliseconds to wait
// for HR_Wait, and empty otherwise.
using THookSerialStatus = std::function<void(TObject* sender, THookSerialReason reason, const QString& value)>;

// The class's own error codes.
constexpr int ErrAlreadyOwned = 9991;   // "Port owned by other process"
constexpr int ErrAlreadyInUse = 9992;   // "Instance already in use"
constexpr int ErrWrongParameter = 9993; // "Wrong parameter at call"
constexpr int ErrPortNotOpen = 9994;    // "Instance not yet connected"
constexpr int ErrNoDeviceAnswer = 9995; // "No device answer detected"
constexpr int ErrMaxBuffer = 9996;      // "Maximal buffer length exceeded"
constexpr int ErrTimeout = 9997;        // "Timeout during operation"
constexpr int ErrNotRead = 9998;        // "Reading of data failed"
constexpr int ErrFrame = 9999;          // "Receive framing error"
constexpr int ErrOverrun = 10000;       // "Receive Overrun Error"
constexpr int ErrRxOver = 10001;        // "Receive Queue overflow"
constexpr int ErrRxParity = 10002;      // "Receive Parity Error"
constexpr int ErrTxFull = 10003;        // "Tranceive Queue is full"

// Raised (only with RaiseExcept) for a non-zero outcome; message "Communication error %d: %s".
class EBlockSerError : public Exception {
public:
    EBlockSerError(int errorCode, const QString& errorMessage);
    int ErrorCode() const { return FErrorCode; }
    const QString& ErrorMessage() const { return FErrorMessage; }

private:
    int FErrorCode;
    QString FErrorMessage;
};

// The line settings record. Flags use the dcb_ bits below; Parity is 0 none, 1 odd, 2 even,
// 3 mark, 4 space; StopBits is 0 one, 1 one and a half (set as two), 2 two.
struct TDCB {
    std::uint32_t DCBlength = 28;
    std::uint32_t BaudRate = 0;
    std::uint32_t Flags = 0;
    std::uint16_t XonLim = 0;
    std::uint16_t XoffLim = 0;
    std::uint8_t ByteSize = 0;
    std::uint8_t Parity = 0;
    std::uint8_t StopBits = 0;
    char XonChar = 0;
    char XoffChar = 0;
};

constexpr std::uint32_t dcb_Binary = 0x1;
constexpr std::uint32_t dcb_ParityCheck = 0x2;
constexpr std::uint32_t dcb_OutxCtsFlow = 0x4;
constexpr std::uint32_t dcb_DtrControlEnable = 0x10;
constexpr std::uint32_t dcb_OutX = 0x100;
constexpr std::uint32_t dcb_InX = 0x200;
constexpr std::uint32_t dcb_RtsControlMask = 0x3000;
constexpr std::uint32_t dcb_RtsControlEnable = 0x1000;
constexpr std::uint32_t dcb_RtsControlHandshake = 0x2000;
constexpr std::uint32_t dcb_RtsControlToggle = 0x3000;

// Event masks of WaitForCommEvent.
constexpr std::uint32_t EV_RXCHAR = 0x1;
constexpr std::uint32_t EV_TXEMPTY = 0x4;

class TBlockSerial : public TObject {
    WL_CLASS(TBlockSerial, TObject)
public:
    // Sets the defaults; opens nothing.
    TBlockSerial();
    // Closes the port (CloseSocket).
    ~TBlockSerial() override;
    TBlockSerial(const TBlockSerial&) = delete;
    TBlockSerial& operator=(const TBlockSerial&) = delete;

    // "BlockSer 7.6.0".
    virtual QString GetVersion() const;

    // Opens the port: 9992 when this instance is already open (the open port stays as it
    // is); 9991 when another process or instance holds it; an errno when it cannot be opened;
    // 9995 when TestDSR/TestCTS demand a line that is off. On success RTS and DTR are raised,
    // the queues purged and OnStatus(HR_Connect, Device) called.
    virtual void Connect(const QString& comport);
    // Configures the line: baud rate, data bits (5..8), parity character ("N", "O", "E", "M",
    // "S" in either case; any other keeps the current parity), stop code (0 one, 1 one and a
    // half, 2 two), XON/XOFF and RTS/CTS flow control. A parity other than none also turns
    // on parity checking. Unsupported values give 22 (invalid argument); a closed instance
    // gives 9994.
    virtual void Config(int baud, int bits, QChar parity, int stop, bool softflow, bool hardflow);
    // When open: purges, drops RTS and DTR, closes. Then LastError is 0 and
    // OnStatus(HR_SerialClose, Device) is called.
    virtual void CloseSocket();
    // Writes the kept DCB to the port / reads the port's settings into it. GetCommState
    // fails (returns false) once the port has gone away, which is how a worker notices an
    // unplugged adapter.
    virtual bool SetCommState();
    virtual bool GetCommState();

    // Sending; each returns after the bytes are handed to the driver (or DeadlockTimeout ran
    // out: 9997). SendBuffer returns the bytes written.
    virtual int SendBuffer(const char* buffer, int length);
    virtual void SendByte(std::uint8_t data);
    virtual void SendString(const QByteArray& data);
    // Four bytes, least significant first.
    virtual void SendInteger(std::int32_t data);
    // SendInteger(length of data), then data.
    virtual void SendBlock(const QByteArray& data);
    // The stream from its position to its end, in pieces of at most 8192 bytes; stops after
    // a short read or a failed send.
    virtual void SendStreamRaw(TStream& stream);
    // SendInteger(bytes remaining in the stream), then SendStreamRaw.
    virtual void SendStream(TStream& stream);
    // As SendStream with the size's bytes most significant first.
    virtual void SendStreamIndy(TStream& stream);

    // Receiving.
    // Reads up to length bytes, waiting up to DeadlockTimeout for them (9997 after it, with
    // the bytes read so far returned); returns the bytes read.
    virtual int RecvBuffer(char* buffer, int length);
    // Collects length bytes with RecvPacket(timeout); surplus bytes of the last packet go to
    // the line buffer. With InterPacketTimeout the time-out counts from the last byte, else
    // it is overall (9997 when it runs out). Returns the bytes placed in buffer.
    virtual int RecvBufferEx(char* buffer, int length, int timeout);
    // RecvBufferEx as a byte text; empty on error or when length < 1.
    virtual QByteArray RecvBufferStr(int length, int timeout);
    // The line buffer when it holds bytes (it is emptied); else the bytes waiting in the
    // driver; else what arrives within timeout; nothing: empty and 9997.
    virtual QByteArray RecvPacket(int timeout);
    // The next byte (from the line buffer, filled by RecvPacket when empty); 0 on error.
    virtual std::uint8_t RecvByte(int timeout);
    // The bytes before terminator, which is removed; what follows stays in the line buffer.
    // When no terminator arrives before the line goes silent for timeout (or, without
    // InterPacketTimeout, before timeout runs out) the result is empty with 9997 and the
    // partial line waits in the line buffer for the next call. With ConvertLineEnd and the
    // terminator CR LF, any of CR, LF, CR LF and LF CR ends a line. A line longer than a
    // non-zero MaxLineLength gives 9996.
    virtual QByteArray RecvTerminated(int timeout, const QByteArray& terminator);
    // RecvTerminated(timeout, CR LF); empty on error.
    virtual QByteArray Recvstring(int timeout);
    // Four bytes, least significant first; 0 on error.
    virtual std::int32_t RecvInteger(int timeout);
    // RecvInteger as a length, then that many bytes.
    virtual QByteArray RecvBlock(int timeout);
    // Appends received packets to the stream until an error (normally the time-out, 9997).
    virtual void RecvStreamRaw(TStream& stream, int timeout);
    // Appends size bytes to the stream in pieces of 8192 and a rest; stops at the first error.
    virtual void RecvStreamSize(TStream& stream, int timeout, std::int64_t size);
    // RecvInteger as the size, then RecvStreamSize.
    virtual void RecvStream(TStream& stream, int timeout);
    // As RecvStream with the size's bytes most significant first.
    virtual void RecvStreamIndy(TStream& stream, int timeout);

    // State and control.
    // Bytes waiting in the driver's input queue; 0 and an error on failure.
    virtual int WaitingData();
    // The line buffer's length when it holds bytes, else WaitingData.
    virtual int WaitingDataEx();
    // Bytes in the driver's output queue.
    virtual int SendingData();
    // True: RTS is raised for every send and dropped once the bytes are sent.
    virtual void EnableRTSToggle(bool value);
    // Waits (up to DeadlockTimeout) until the output queue is sent.
    virtual void Flush();
    // Discards both driver queues and empties the line buffer.
    virtual void Purge();
    // True when bytes wait in the driver or arrive within timeout (then OnStatus(HR_CanRead)).
    virtual bool CanRead(int timeout);
    // True when the output queue is empty or empties within timeout (then
    // OnStatus(HR_CanWrite)).
    virtual bool CanWrite(int timeout);
    // True when the line buffer holds bytes, else CanRead(timeout).
    virtual bool CanReadEx(int timeout);
    // Reads the modem input lines into the status word (CTS 0x10, DSR 0x20, ring 0x40,
    // carrier 0x80) and returns it; 0 on a port without modem lines.
    virtual int ModemStatus();
    // Holds a break condition on the line for duration milliseconds.
    virtual void SetBreak(int duration);
    // Modem dialogues: sends value + CR and collects the answer lines (the echo left out)
    // joined with CR LF until "OK" (ATResult True), "ERROR" or an error (AtTimeout per line).
    virtual QByteArray ATCommand(const QByteArray& value);
    // As ATCommand with AtTimeout x 90 per line, ending on "NO CARRIER", "ERROR", "BUSY",
    // "NO DIALTONE", or a line beginning with "CONNECT" (ATResult True).
    virtual QByteArray ATConnect(const QByteArray& value);

    // Records the outcome of a device operation (0, 9991, 9997 or the errno) and returns it.
    virtual int SerialCheck(SerialResult result);
    // Raises EBlockSerError when RaiseExcept is set and LastError is not 0.
    virtual void ExceptCheck();
    // LastError := errorCode, LastErrorDesc := its text.
    virtual void SetSerError(int errorCode);
    // SetSerError, then ExceptCheck.
    virtual void RaiseSerError(int errorCode);
    // "OK" for 0, the class's texts for 9991 to 10003, else the operating system's text.
    static QString GetErrorDesc(int errorCode);
    // Waits up to timeout for every event of mask (EV_RXCHAR: received bytes; EV_TXEMPTY:
    // output queue empty).
    bool WaitForCommEvent(std::uint32_t mask, int timeout);

    // Modem lines: a fresh ModemStatus for each read; off on a port without modem lines.
    virtual bool CTS();
    virtual bool DSR();
    virtual bool Ring();
    virtual bool Carrier();
    // Drives DTR / RTS (no effect on a port without modem lines).
    virtual void SetDTR(bool value);
    virtual void SetRTS(bool value);

    // Properties.
    int Handle() const { return FSerial.Handle(); }
    const QString& Device() const { return FDevice; }
    // The COM number - 1 of a "COM<n>" or "/dev/ttyS<n>" style name, -1 otherwise or closed.
    int PortNumber() const { return FPortNumber; }
    bool InstanceActive() const { return FInstanceActive; }
    int LastError() const { return FLastError; }
    const QString& LastErrorDesc() const { return FLastErrorDesc; }
    bool RaiseExcept() const { return FRaiseExcept; }
    void SetRaiseExcept(bool value) { FRaiseExcept = value; }
    const QByteArray& LineBuffer() const { return FLineBuffer; }
    void SetLineBuffer(const QByteArray& value) { FLineBuffer = value; }
    int SizeRecvBuffer() const { return FRecvBufferSize; }
    // Stores the size and sets the DCB's XON/XOFF limits to a quarter of it.
    virtual void SetSizeRecvBuffer(int size);
    // Longest wait for one read or write, ms (30000).
    int DeadlockTimeout() const { return FDeadlockTimeout; }
    void SetDeadlockTimeout(int value) { FDeadlockTimeout = value; }
    // Require DSR / CTS before every transfer (9995 when off).
    bool TestDSR() const { return FTestDSR; }
    void SetTestDSR(bool value) { FTestDSR = value; }
    bool TestCTS() const { return FTestCTS; }
    void SetTestCTS(bool value) { FTestCTS = value; }
    // Longest line RecvTerminated accepts; 0 = no limit.
    int MaxLineLength() const { return FMaxLineLength; }
    void SetMaxLineLength(int value) { FMaxLineLength = value; }
    // Kept for settings; exclusive access (a lock on the device) is always taken here.
    bool LinuxLock() const { return FLinuxLock; }
    void SetLinuxLock(bool value) { FLinuxLock = value; }
    // Bandwidth limits in bytes per second, 0 = none; SetMaxBandwidth sets both.
    int MaxSendBandwidth() const { return FMaxSendBandwidth; }
    void SetMaxSendBandwidth(int value) { FMaxSendBandwidth = value; }
    int MaxRecvBandwidth() const { return FMaxRecvBandwidth; }
    void SetMaxRecvBandwidth(int value) { FMaxRecvBandwidth = value; }
    virtual void SetMaxBandwidth(int value);
    // Treat CR, LF, CR LF and LF CR alike when the terminator asked for is CR LF.
    bool ConvertLineEnd() const { return FConvertLineEnd; }
    void SetConvertLineEnd(bool value) { FConvertLineEnd = value; }
    bool ATResult() const { return FATResult; }
    int AtTimeout() const { return FAtTimeout; }
    void SetAtTimeout(int value) { FAtTimeout = value; }
    // True: receive time-outs count from the last byte received, not from the call's start.
    bool InterPacketTimeout() const { return FInterPacketTimeout; }
    void SetInterPacketTimeout(bool value) { FInterPacketTimeout = value; }
    // The DCB last read or written; SetDCB only stores it (SetCommState applies it).
    const TDCB& DCB() const { return FDcb; }
    void SetDCB(const TDCB& value) { FDcb = value; }

    THookSerialStatus OnStatus;

protected:
    // Sets LastError from the receive errors the driver counted since the last look:
    // framing 9999, overrun 10000, parity 10002 (later ones winning).
    virtual void GetErrorFlags();
    virtual void CallStatusHook(THookSerialReason reason, const QString& value);
    // Sets PortNumber from a port name.
    virtual void DeviceToPortNumber(const QString& comport);
    // True (with 9994 or 9995 recorded) when a transfer must not run.
    virtual bool PreTestFailing();
    // False when TestDSR or TestCTS is set and that line is off.
    virtual bool TestControlLines();
    // With a limit above 0, waits until the previous transfer's share of the bandwidth has
    // passed (OnStatus(HR_Wait, ms) first), then books length bytes.
    struct TBandwidthGate {
        std::uint32_t FromTick = 0;
        std::uint32_t IntervalMs = 0;
    };
    virtual void ThrottleBandwidth(int length, int limit, TBandwidthGate& gate);

private:
    bool RecordClosed();
    QByteArray CollectBytes(int length, int timeout);
    QByteArray ModemDialogue(const QByteArray& value, int timeout, bool connecting);

    SerialDevice FSerial;
    QString FDevice;
    int FPortNumber = -1;
    bool FInstanceActive = false;
    int FLastError = 0;
    QString FLastErrorDesc;
    bool FRaiseExcept = false;
    QByteArray FLineBuffer;
    int FRecvBufferSize = 4096;
    int FModemWord = 0;
    bool FRTSToggle = false;
    int FDeadlockTimeout = 30000;
    bool FTestDSR = false;
    bool FTestCTS = false;
    bool FLastCR = false;
    bool FLastLF = false;
    int FMaxLineLength = 0;
    bool FLinuxLock = true;
    int FMaxSendBandwidth = 0;
    int FMaxRecvBandwidth = 0;
    TBandwidthGate FSendGate;
    TBandwidthGate FRecvGate;
    bool FConvertLineEnd = false;
    bool FATResult = false;
    int FAtTimeout = 1000;
    bool FInterPacketTimeout = true;
    TDCB FDcb;
    bool FHaveErrorCounts = false;
    SerialErrorCounts FErrorCounts;
};
