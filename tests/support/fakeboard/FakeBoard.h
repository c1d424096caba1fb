// FakeBoard: a stand-in for the Wirelook board that tests talk to from the outside.
//
// It serves the board's AT protocol (see AtProtocol.h for the exact requests and replies) on the
// master end of a pseudo-terminal and makes a symbolic link, at a path the test chooses, to the
// slave end; the program under test opens that link as its serial port. The fake uses none of
// the program's code, so it checks the program against the protocol, not against itself.
//
// Typical use:
//     fakeboard::FakeBoard board;
//     std::string error;
//     ASSERT_TRUE(board.Start(folder + "/ttyBoard", &error)) << error;
//     ... point the program at folder + "/ttyBoard" ...
//     ASSERT_TRUE(board.WaitForRequest("ATI1", 2000));
//
// Serving: bytes from the program are cut into request lines at CR (LF ignored). Every line is
// recorded in the transcript with its arrival time, then answered, one request at a time in
// arrival order: a request's replies are all written before the next request is looked at. Each
// reply line is followed by CR (CR LF with Fault::CrLfLineEnds). When the program does not read,
// replies wait in the fake until the pty takes them; when nobody has the slave open, the replies
// stay in the slave's input queue, as with a real port.
//
// Time: transcript times are steady-clock milliseconds since the FakeBoard was constructed;
// NowMs() reads the same clock.
//
// Thread-safety: every public method may be called from any thread at any time, except that
// Stop() and the destructor must not be called from the request observer. The fake runs its
// own I/O thread between Start() and Stop(); it polls with short time-outs and is woken by
// every setter, so settings take effect at once and Stop() returns promptly.
//
// Errors: Start() and Replug() return false with a reason in *error (when given); nothing throws.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fakeboard {

// Where a request came in: the pty, the WiFi module's data port (UDP), its command port
// 48899 on its own address (Command) or on 0.0.0.0 (Discovery).
enum class Transport { Pty, Udp, Command, Discovery };

// One request line as the fake received it, without its CR (a command-port request is the
// whole datagram, line ends included).
struct Request {
    std::string line;
    int64_t timeMs = 0;  // arrival, on the NowMs() clock
    Transport transport = Transport::Pty;
};

class UdpModule;
struct UdpModuleOptions;

// The board's bootloader. "AT+RST?" (CR or CR LF) leaves the AT protocol: the bootloader sends
// its prompt every 50 ms for up to 3 s; then "u" and any byte -> the information text; "w" ->
// "@"; 01h + PageSize bytes -> the page is written after the page-write delay, then "@"; 00h ->
// the AT protocol again, "ATI1" now reporting the version after the "0x55AA55" tag of the new
// flash, when it holds one. 5 s without a byte also returns to the AT protocol. Each page is
// checked: it must not start before its "@" went out (UDP: one datagram of 01h + PageSize
// bytes) and it must lie below BootAddress; a violation is recorded and gets no "@".
struct BootloaderOptions {
    enum class Prompt { Question, Zeros, Junk };
    bool present = true;
    std::string info = "\r\n&128,0x7E00,atmega32,11059200,1*\r\n";
    int pageSize = 128;
    int bootAddress = 0x7E00;
    int pageWriteDelayMs = 0;
    std::set<int> noAtAfterPages;  // 0-based page numbers answered without "@"
    Prompt prompt = Prompt::Question;
    // Pty only: paces the wire at this many bits per second, 10 bits per byte both ways (a
    // received byte is taken when its last bit would have arrived, and the reply's pauses
    // count from then, to the microsecond); 0 for no pacing.
    int wireBaud = 0;
    // UDP only: an empty datagram before every "@".
    bool emptyBeforeAt = false;
};

// Switches that make the fake misbehave; all off at start, settable at any time.
enum class Fault {
    CrLfLineEnds,  // reply lines end with CR LF instead of CR
    SplitLines,    // each reply line goes out in two writes, SplitDelayMs() apart; the line end
                   // travels with the second half
    StopReading,   // the fake stops draining the master, so the pty fills and the program's
                   // writes eventually block; switching it off drains what waited
    Damaged,       // the I2C bus is damaged: a scan is answered by "I2C DAMAGE" only
    Silence,       // requests are read and recorded but neither carried out nor answered
};

class FakeBoard {
public:
    struct Options {
        std::vector<int> devices{0x40, 0xA0};         // 8-bit addresses on the bus
        std::string product = "WIRELOOK,I2C SCANNER";  // the "+ATI1:" product text
        std::string firmwareVersion = "10";           // the two digits after "0x55AA55"
    };

    FakeBoard();
    explicit FakeBoard(Options options);
    FakeBoard(const FakeBoard&) = delete;
    FakeBoard& operator=(const FakeBoard&) = delete;
    // Stops, joins the I/O thread and removes the link.
    ~FakeBoard();

    // --- Life -------------------------------------------------------------------------------
    // Opens a new pty, points linkPath at its slave (replacing an existing symbolic link there)
    // and starts serving. Fails when already running, when linkPath exists and is not a symbolic
    // link, or when no pty can be had.
    bool Start(const std::string& linkPath, std::string* error = nullptr);
    // Stops serving, closes the pty and removes the link when it still points to the fake's
    // slave. Unanswered requests and unsent replies are dropped; the transcript stays. Start()
    // may be called again afterwards. Does nothing when not running.
    void Stop();
    bool IsRunning() const;
    std::string LinkPath() const;
    // The current slave device path (e.g. /dev/pts/7); after Unplug() the last one.
    std::string SlavePath() const;

    // --- UDP (the board behind its WiFi-UART module, see UdpModule.h) -----------------------
    // Starts the module's ports beside (or without) the pty; requests on them share the
    // board, the faults Silence and Damaged, the reply delay and the transcript.
    bool StartUdp(const UdpModuleOptions& options, std::string* error = nullptr);
    void StopUdp();
    // The running module (its address, data port and switches), or null.
    UdpModule* Udp() const;

    // --- The board --------------------------------------------------------------------------
    // Devices are 8-bit addresses; only even ones are probed by a scan. Registers: register r of
    // any address holds r until written; numbers wrap modulo 256, values keep their low byte.
    void SetDevices(std::vector<int> addresses);
    std::vector<int> Devices() const;
    void SetRegister(int address, int reg, int value);
    int Register(int address, int reg) const;
    void SetFirmwareVersion(std::string version);
    void SetProduct(std::string product);

    // --- Faults -----------------------------------------------------------------------------
    void SetFault(Fault fault, bool on);
    bool FaultOn(Fault fault) const;
    // A pause before the first line of each reply (0, the default, for none).
    void SetReplyDelayMs(int delayMs);
    // The pause between the two halves of a line under Fault::SplitLines (20 by default, below
    // the program's 100 ms line time-out; raise it past that to test a stalled line).
    void SetSplitDelayMs(int delayMs);

    // --- Bootloader -------------------------------------------------------------------------
    void SetBootloader(BootloaderOptions options);
    BootloaderOptions Bootloader() const;
    bool InBootloader() const;
    // The flash below the bootloader (BootAddress bytes, FFh where nothing was written).
    std::vector<uint8_t> Flash() const;
    // Every byte the bootloader received since it was last entered.
    std::string BootloaderReceived() const;
    std::vector<std::string> BootViolations() const;
    int PagesWritten() const;
    // When the bootloader took its "w" and its end byte 00h (NowMs clock, in microseconds;
    // with pacing, when their last bit arrived); -1 until it did.
    int64_t BootWriteStartUs() const;
    int64_t BootEndUs() const;

    // --- Raw access -------------------------------------------------------------------------
    // Sends bytes to the program as they are (a banner, a stray "I2C DAMAGE", garbage), after
    // any reply already on its way. Dropped when not running or unplugged.
    void SendRaw(std::string bytes);
    // Sends one line followed by the current line end (CR, or CR LF under Fault::CrLfLineEnds).
    void SendLine(const std::string& line);
    // The first MiB of bytes read from the master since construction, as they came.
    std::string RawReceived() const;
    // Bytes read from and written to the master since construction.
    uint64_t BytesReceived() const;
    uint64_t BytesSent() const;

    // --- Hang-up ----------------------------------------------------------------------------
    // Pulls the cable: closes the master and the held slave, so a program holding the slave sees
    // a hang-up and cannot reopen the link (it points to a device that is gone). Pending requests
    // and replies are dropped. Does nothing when not running or already unplugged.
    void Unplug();
    // Plugs a cable back in: a new pty (unplugging the current one first, when there is one)
    // and the link re-pointed at its slave. Fails when not running or when no pty can be had.
    bool Replug(std::string* error = nullptr);
    bool IsPlugged() const;

    // --- Transcript -------------------------------------------------------------------------
    std::vector<Request> Transcript() const;
    // The first request in the transcript that matches, waiting for one up to timeoutMs;
    // std::nullopt when none came in time.
    std::optional<Request> WaitForRequest(const std::function<bool(const Request&)>& matches,
                                          int timeoutMs) const;
    // The same for a request equal to line.
    std::optional<Request> WaitForRequest(const std::string& line, int timeoutMs) const;
    void ClearTranscript();
    int64_t NowMs() const;
    // Called on the I/O thread for each request as it is recorded (before it is answered); the
    // CLI prints the transcript with it. Keep it short; it must not call Stop(). A call under
    // way when the observer is replaced may still finish afterwards.
    void SetRequestObserver(std::function<void(const Request&)> observer);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace fakeboard
