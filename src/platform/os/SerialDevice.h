#pragma once
// SerialDevice: one serial port (a tty device) opened for exclusive, raw, non-blocking use.
// This is the only code that touches the operating system for serial ports; the serial port
// class of the board link is built on it.
//
// Opening: the device is opened read-write, without becoming the controlling terminal and
// without blocking on carrier, then locked (flock) and marked exclusive (TIOCEXCL) so no other
// process can use it at the same time, and put in raw mode (no line editing, no CR/LF
// translation, no echo, 8-bit clean). Settings are applied on top of raw mode.
//
// Waits: every wait takes a time-out in milliseconds and ends at that deadline at the latest
// (0 means "do not wait"; a negative time-out is treated as 0).
//
// Error model: every operation returns a SerialResult.
//  - Ok: done.
//  - TimedOut: the deadline passed before the operation completed (partial counts are
//    reported through the out-parameters).
//  - Busy: Open only; another process holds the port.
//  - Gone: the device hung up or disappeared (adapter unplugged, pty master closed). The
//    port stays open but is useless; every later operation reports Gone again. OsError()
//    is ENODEV.
//  - Failed: an operating system error; OsError() holds its errno (ENOENT, EACCES, ENOTTY for
//    a file that is no tty, EINVAL for an unsupported setting, EBADF while closed).
// Modem-line operations on a device without modem lines (every pty, some adapters) succeed:
// setting a line does nothing and every line reads as off.
//
// Thread-safety: one SerialDevice belongs to one thread at a time; it has no locks.
#include <QString>
#include <cstddef>
#include <cstdint>

enum class SerialResult { Ok, TimedOut, Busy, Gone, Failed };

enum class SerialParity { None, Odd, Even, Mark, Space };
enum class SerialStopBits { One, OneAndHalf, Two };

// Line settings. Any standard rate from 50 to 4000000 baud is accepted; other rates fail
// with EINVAL. One and a half stop bits are set as two (the tty layer has no 1.5 setting;
// UARTs send 1.5 for 5 data bits when two are set).
struct SerialSettings {
    int baudRate = 9600;
    int dataBits = 8; // 5 to 8
    SerialParity parity = SerialParity::None;
    SerialStopBits stopBits = SerialStopBits::One;
    bool parityCheck = false;  // check the parity of received bytes
    bool softwareFlow = false; // XON/XOFF in both directions
    bool hardwareFlow = false; // RTS/CTS
    std::uint8_t xonCharacter = 17;
    std::uint8_t xoffCharacter = 19;
};

// The modem input lines; all off on a device without modem lines.
struct SerialModemLines {
    bool clearToSend = false;
    bool dataSetReady = false;
    bool ring = false;
    bool carrierDetect = false;
};

// Running totals of receive errors since the driver started counting.
struct SerialErrorCounts {
    std::uint32_t framing = 0;
    std::uint32_t overrun = 0;
    std::uint32_t parity = 0;
    std::uint32_t bufferOverrun = 0;
};

class SerialDevice {
public:
    SerialDevice() = default;
    ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    // Opens the device path exclusively in raw mode (a device already open in this object is
    // closed first). Busy when another process or object holds the port; Failed with the errno
    // otherwise (ENOENT missing, EACCES no permission, ENOTTY not a serial device).
    SerialResult Open(const QString& path);
    // Releases the lock and closes the device; harmless when closed.
    void Close();
    bool IsOpen() const { return FHandle >= 0; }
    // The file descriptor, -1 while closed.
    int Handle() const { return FHandle; }
    // True once a hang-up was seen; reset by Open.
    bool IsGone() const { return FGone; }

    // The errno of the last Failed or Gone result.
    int OsError() const { return FOsError; }
    // The operating system's text for an errno value ("No such file or directory").
    static QString ErrorText(int osError);

    SerialResult ReadSettings(SerialSettings& settings);
    SerialResult WriteSettings(const SerialSettings& settings);

    // Reads until length bytes arrived or the time-out ran out (TimedOut, with the bytes
    // read so far in done). A time-out of 0 takes only what is waiting.
    SerialResult Read(char* buffer, std::size_t length, int timeoutMs, std::size_t& done);
    // Writes length bytes, waiting for room in the driver up to the time-out (TimedOut, with
    // the bytes handed over so far in done).
    SerialResult Write(const char* data, std::size_t length, int timeoutMs, std::size_t& done);
    // Ok when received bytes wait (or arrive within the time-out), else TimedOut.
    SerialResult WaitForInput(int timeoutMs);
    // Ok when the driver's output queue is (or becomes, within the time-out) empty.
    SerialResult WaitForOutputEmpty(int timeoutMs);
    // Number of received bytes waiting in the driver.
    SerialResult BytesWaiting(std::size_t& count);
    // Number of bytes in the driver's output queue not yet sent.
    SerialResult OutputPending(std::size_t& count);
    // Discards the driver's queued input and/or output.
    SerialResult Purge(bool input, bool output);
    // Waits until the output queue is sent, up to the time-out.
    SerialResult Drain(int timeoutMs);
    // Starts (true) or ends (false) a break condition on the line.
    SerialResult SetBreak(bool on);

    // True when the device has modem lines (known after the first modem-line call).
    bool HasModemLines() const { return FHasModemLines; }
    SerialResult SetDataTerminalReady(bool on);
    SerialResult SetRequestToSend(bool on);
    SerialResult ReadModemLines(SerialModemLines& lines);

    // The driver's receive error totals; Failed with ENOTTY when the driver keeps none.
    SerialResult ReadErrorCounts(SerialErrorCounts& counts);

private:
    SerialResult Fail(int osError);
    SerialResult MarkGone();
    SerialResult CheckOpen();
    SerialResult SetModemLine(int line, bool on);

    int FHandle = -1;
    bool FGone = false;
    bool FHasModemLines = true;
    int FOsError = 0;
};
