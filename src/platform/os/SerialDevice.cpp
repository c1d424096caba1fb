/*
 * Drives one tty through a non-blocking descriptor; waiting is done in poll, against a deadline on
 * the steady clock. Open locks the port, sets raw mode and stores the handle last. The other
 * operations that return a result pass through CheckOpen, which turns down a closed or vanished
 * port, and Fail sorts hang-ups from plain errors. FGone is sticky: once MarkGone has set it, an
 * open port keeps answering Gone until Open runs again. FHasModemLines likewise remembers a
 * refused modem call, so later ones skip the ioctl.
 */
#include "platform/os/SerialDevice.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// termios speeds are codes that need not equal the rate, so both directions use this pairing:
// WriteSettings looks up the code for a rate, ReadSettings the rate for a code.
struct BaudCode {
    int rate;
    speed_t code;
};

constexpr BaudCode BaudCodes[] = {
    {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200}, {300, B300},
    {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800}, {9600, B9600},
    {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
    {460800, B460800}, {500000, B500000}, {576000, B576000}, {921600, B921600},
    {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000}, {2000000, B2000000},
    {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

// errno values with which the kernel tells that the device hung up or went away.
bool IsGoneError(int osError)
{
    return osError == EIO || osError == ENXIO || osError == ENODEV;
}

// errno values with which a driver tells that it has no modem lines (or no break, or no
// error counters): every pty, and adapters without the lines.
bool IsUnsupportedError(int osError)
{
    // EINVAL counts as "unsupported" only for the callers that ask here (break, modem lines,
    // counters); passed to Fail it is a real failure.
    return osError == ENOTTY || osError == EINVAL || osError == EOPNOTSUPP;
}

// Milliseconds left until deadline, never negative.
int MillisecondsLeft(Clock::time_point deadline)
{
    // The cast drops fractions, so 0.9 ms left becomes 0 and poll only looks. A passed deadline
    // must not give a negative number, which would make poll wait for ever.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// Fixes the end of the wait once, so that repeated polls in a loop share one budget: 30 ms into a
// 100 ms time-out the next poll gets at most 70. The steady clock does not jump when the system
// time is set.
Clock::time_point DeadlineAfter(int timeoutMs)
{
    return Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
}

// HungUp is kept apart from Failed because received bytes may still be queued after it; the caller
// decides what can be saved.
enum class PollOutcome { Ready, TimedOut, HungUp, Failed };

// Waits for events on the handle until the deadline. A hang-up or error condition ends the
// wait as HungUp even when the events asked for are reported with it (a hung-up tty reports
// itself readable and writable).
PollOutcome PollUntil(int handle, short events, Clock::time_point deadline, int& osError)
{
    for (;;) {
        pollfd entry{handle, events, 0};
        // Even with the deadline reached, poll runs once with 0 and reports a condition that
        // already holds, which is what makes a time-out of 0 useful.
        const int ready = ::poll(&entry, 1, MillisecondsLeft(deadline));
        if (ready < 0) {
            // A signal interrupted the wait. The next round computes the time left anew, so
            // signals cannot stretch the wait.
            if (errno == EINTR)
                continue;
            osError = errno;
            return PollOutcome::Failed;
        }
        if (ready == 0)
            return PollOutcome::TimedOut;
        if (entry.revents & (POLLHUP | POLLERR | POLLNVAL))
            return PollOutcome::HungUp;
        if (entry.revents & events)
            return PollOutcome::Ready;
    }
}

} // namespace

SerialDevice::~SerialDevice()
{
    Close();
}

// Records an errno and picks the result: EIO, ENXIO and ENODEV become Gone, while another value
// such as EINVAL stays Failed with its own number.
SerialResult SerialDevice::Fail(int osError)
{
    if (IsGoneError(osError))
        return MarkGone();
    FOsError = osError;
    return SerialResult::Failed;
}

// Changes only the flag and the error; the descriptor stays open until Close or Open. ENODEV is
// stored whatever the cause, since a read that returned 0 leaves no errno.
SerialResult SerialDevice::MarkGone()
{
    FGone = true;
    FOsError = ENODEV;
    return SerialResult::Gone;
}

// Closed is tested before gone because FGone survives Close: a port that vanished and was then
// closed answers Failed with EBADF. On Ok, FOsError keeps its old value, so it means something
// only after a failing result.
SerialResult SerialDevice::CheckOpen()
{
    if (FHandle < 0) {
        FOsError = EBADF;
        return SerialResult::Failed;
    }
    if (FGone)
        return MarkGone();
    return SerialResult::Ok;
}

QString SerialDevice::ErrorText(int osError)
{
    char buffer[256];
    // The GNU strerror_r returns a pointer that may or may not be the buffer.
    const char* text = ::strerror_r(osError, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

SerialResult SerialDevice::Open(const QString& path)
{
    // This also drops our own lock. flock belongs to the open file, not to the process, so
    // reopening the same path without closing would collide with ourselves and report Busy.
    Close();
    FGone = false;
    FHasModemLines = true;
    FOsError = 0;
    const QByteArray encodedPath = QFile::encodeName(path);
    // O_NONBLOCK stays on after the open, and Read and Write depend on the EAGAIN it gives.
    // O_CLOEXEC keeps the descriptor, and the lock with it, out of programs we start.
    const int handle = ::open(encodedPath.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) {
        FOsError = errno;
        // EBUSY: another process holds the port in exclusive mode.
        return FOsError == EBUSY ? SerialResult::Busy : SerialResult::Failed;
    }
    // The lock keeps out every other user, including privileged ones that TIOCEXCL lets in.
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(handle);
        FOsError = EBUSY;
        return SerialResult::Busy;
    }
    // This doubles as the test for a tty: a regular file can be opened and locked but fails here
    // with ENOTTY.
    termios attributes{};
    if (::tcgetattr(handle, &attributes) != 0) {
        // Saved before close, which may overwrite errno.
        FOsError = errno;
        ::close(handle);
        return SerialResult::Failed;
    }
    // Raw mode: without it a fresh tty turns CR into LF and echoes what it receives.
    ::cfmakeraw(&attributes);
    // CLOCAL makes the tty ignore the carrier line, so a cable without it causes no hang-up; CREAD
    // turns the receiver on.
    attributes.c_cflag |= CLOCAL | CREAD;
    attributes.c_cc[VMIN] = 1; // with O_NONBLOCK: "no data" is EAGAIN, a read of 0 is a hang-up
    attributes.c_cc[VTIME] = 0;
    if (::tcsetattr(handle, TCSANOW, &attributes) != 0) {
        FOsError = errno;
        ::close(handle);
        return SerialResult::Failed;
    }
    ::ioctl(handle, TIOCEXCL);
    // Stored only now, so the earlier returns leave the object closed and no half-prepared port is
    // ever visible.
    FHandle = handle;
    return SerialResult::Ok;
}

void SerialDevice::Close()
{
    if (FHandle < 0)
        return;
    ::ioctl(FHandle, TIOCNXCL);
    ::flock(FHandle, LOCK_UN);
    ::close(FHandle);
    FHandle = -1;
}

SerialResult SerialDevice::ReadSettings(SerialSettings& settings)
{
    if (const SerialResult state = CheckOpen(); state != SerialResult::Ok)
        return state;
    termios attributes{};
    if (::tcgetattr(FHandle, &attributes) != 0)
        return Fail(errno);
    // A hang-up does not always make tcgetattr fail: ask poll as well.
    pollfd entry{FHandle, 0, 0};
    // No events are asked for: poll reports these three conditions unasked, and the time-out of 0
    // makes it a mere look.
    if (::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL)))
        return MarkGone();

    const speed_t speed = ::cfgetospeed(&attributes);
    // Stays 0 when the device runs at a speed the table lacks. WriteSettings refuses a rate of 0,
    // so such settings cannot be written back unchanged.
    settings.baudRate = 0;
    for (const BaudCode& baud : BaudCodes) {
        if (baud.code == speed)
            settings.baudRate = baud.rate;
    }
    // The size is a field of several bits, so it is compared as a whole instead of testing single
    // flags.
    switch (attributes.c_cflag & CSIZE) {
    case CS5: settings.dataBits = 5; break;
    case CS6: settings.dataBits = 6; break;
    case CS7: settings.dataBits = 7; break;
    default: settings.dataBits = 8; break;
    }
    // With CMSPAR the parity bit is constant and PARODD picks its value: set for mark (1), clear
    // for space (0). Without it, PARODD picks odd or even.
    if (!(attributes.c_cflag & PARENB))
        settings.parity = SerialParity::None;
    else if (attributes.c_cflag & CMSPAR)
        settings.parity = attributes.c_cflag & PARODD ? SerialParity::Mark : SerialParity::Space;
    else
        settings.parity = attributes.c_cflag & PARODD ? SerialParity::Odd : SerialParity::Even;
    // OneAndHalf never comes back: WriteSettings stores it as CSTOPB, which reads as Two.
    settings.stopBits = attributes.c_cflag & CSTOPB ? SerialStopBits::Two : SerialStopBits::One;
    settings.parityCheck = attributes.c_iflag & INPCK;
    settings.softwareFlow = attributes.c_iflag & IXON;
    settings.hardwareFlow = attributes.c_cflag & CRTSCTS;
    settings.xonCharacter = attributes.c_cc[VSTART];
    settings.xoffCharacter = attributes.c_cc[VSTOP];
    return SerialResult::Ok;
}

// Changes a copy of the current attributes and hands it over in one tcsetattr, so a rate or size
// refused beforehand leaves the device untouched.
SerialResult SerialDevice::WriteSettings(const SerialSettings& settings)
{
    if (const SerialResult state = CheckOpen(); state != SerialResult::Ok)
        return state;
    speed_t speed = 0;
    bool knownRate = false;
    for (const BaudCode& baud : BaudCodes) {
        if (baud.rate == settings.baudRate) {
            speed = baud.code;
            knownRate = true;
        }
    }
    // The range test also guards the index into SizeFlags below: 5 data bits give index 0 (CS5), 8
    // give 3 (CS8).
    if (!knownRate || settings.dataBits < 5 || settings.dataBits > 8)
        return Fail(EINVAL);

    termios attributes{};
    if (::tcgetattr(FHandle, &attributes) != 0)
        return Fail(errno);
    ::cfmakeraw(&attributes);
    attributes.c_cflag |= CLOCAL | CREAD;
    attributes.c_cc[VMIN] = 1;
    attributes.c_cc[VTIME] = 0;

    // The code below only sets bits, so old ones must go first: a change from odd to even parity
    // would otherwise keep PARODD and stay odd.
    attributes.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    static constexpr tcflag_t SizeFlags[] = {CS5, CS6, CS7, CS8};
    attributes.c_cflag |= SizeFlags[settings.dataBits - 5];
    switch (settings.parity) {
    case SerialParity::None: break;
    case SerialParity::Odd: attributes.c_cflag |= PARENB | PARODD; break;
    case SerialParity::Even: attributes.c_cflag |= PARENB; break;
    case SerialParity::Mark: attributes.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case SerialParity::Space: attributes.c_cflag |= PARENB | CMSPAR; break;
    }
    if (settings.stopBits != SerialStopBits::One)
        attributes.c_cflag |= CSTOPB;
    if (settings.hardwareFlow)
        attributes.c_cflag |= CRTSCTS;

    // cfmakeraw clears IXON but leaves INPCK, IXOFF and IXANY as they were, so values from an
    // earlier call would linger without this.
    attributes.c_iflag &= ~tcflag_t(INPCK | IXON | IXOFF | IXANY);
    if (settings.parityCheck)
        attributes.c_iflag |= INPCK;
    if (settings.softwareFlow)
        attributes.c_iflag |= IXON | IXOFF;
    attributes.c_cc[VSTART] = cc_t(settings.xonCharacter);
    attributes.c_cc[VSTOP] = cc_t(settings.xoffCharacter);

    if (::cfsetispeed(&attributes, speed) != 0 || ::cfsetospeed(&attributes, speed) != 0)
        return Fail(errno);
    if (::tcsetattr(FHandle, TCSANOW, &attributes) != 0)
        return Fail(errno);
    return SerialResult::Ok;
}

// Reads first and polls only on EAGAIN. With length 10, 4 bytes waiting and a time-out of 0, done
// becomes 4, the next read gives EAGAIN, poll finds nothing and the result is TimedOut. On Gone or
// Failed, done still counts the bytes already stored.
SerialResult SerialDevice::Read(char* buffer, std::size_t length, int timeoutMs, std::size_t& done)
{
    done = 0;
    if (const SerialResult state = CheckOpen(); state != SerialResult::Ok)
        return state;
    const Clock::time_point deadline = DeadlineAfter(timeoutMs);
    bool hungUp = false; // after a hang-up, bytes still queued may be read; then it is gone
    while (done < length) {
        const ssize_t count = ::read(FHandle, buffer + done, length - done);
        if (count > 0) {
            done += std::size_t(count);
            continue;
        }
        if (count == 0)
            return MarkGone(); // end of file on a tty: it hung up
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return Fail(errno);
        // Another poll would report the same hang-up at once, so without this test the loop would
        // spin.
        if (hungUp)
            return MarkGone();
        int osError = 0;
        switch (PollUntil(FHandle, POLLIN, deadline, osError)) {
        case PollOutcome::Ready: break;
        case PollOutcome::TimedOut: return SerialResult::TimedOut;
        case PollOutcome::HungUp: hungUp = true; break;
        case PollOutcome::Failed: return Fail(osError);
        }
    }
    return SerialResult::Ok;
}

// Ok means that the driver took the bytes, not that they have left the port; WaitForOutputEmpty
// watches the queue for that.
SerialResult SerialDevice::Write(const char* data, std::size_t length, int timeoutMs, std::size_t& done)
{
    done = 0;
    if (const SerialResult state = CheckOpen(); state != SerialResult::Ok)
        return state;
    const Clock::time_point deadline = DeadlineAfter(timeoutMs);
    while (done < length) {
        const ssize_t count = ::write(FHandle, data + done, length - done);
        if (count > 0) {
            done += std::size_t(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno != EAGAIN)
            return Fail(errno);
        // Reached when write took nothing, so wait for room. Unlike in Read, a hang-up ends the
        // call at once: there is nothing left to save.
        int osError = 0;
        switch (PollUntil(FHandle, POLLOUT, deadline, osError)) {
        case PollOutcome::Ready: break;
        case PollOutcome::TimedOut: return SerialResult::TimedOut;
        case PollOutcome::HungUp: return MarkGone();
        case PollOutcome::Failed: return Fail(osError);
        }
    }
    return SerialResult::Ok;
}

SerialResult SerialDevice::WaitForInput(int timeoutMs)
{
    if (const SerialResult state = CheckOpen(); state != SerialResult::Ok)
        return state;
    int osError = 0;
    switch (PollUntil(FHandle, POLLIN, DeadlineAfter(timeoutMs), osError)) {
    case PollOutcome::Ready: return SerialResult::Ok;
    case PollOutcome::TimedOut: return SerialResult::TimedOut;
    case PollOutcome::HungUp: {
        // Bytes that arrived before the hang-up can still be read; after them it is gone.
        int waiting = 0;
        // FGone stays clear on this Ok; if it were set, CheckOpen would bar the Read that is to
        // fetch these bytes.
        if (::ioctl(FHandle, FIONREAD, &waiting) == 0 && waiting > 0)
            return SerialResult::Ok;
        return MarkGone();
    }
    case PollOutcome::Failed: break;
    }
    return Fail(osError);
}

SerialResult SerialDevice::WaitForOutputEmpty(int timeoutMs)
{
    const Clock::time_point deadline = DeadlineAfter(timeoutMs);
    for (;;) {
        std::size_t pending = 0;
        if (const SerialResult state = OutputPending(pending); state != SerialResult::Ok)
            return state;
        if (pending == 0)
            return SerialResult::Ok;
        // Tested after the queue, so an empty queue gives Ok even with a time-out of 0.
        if (Clock::now() >= deadline)
            return SerialResult::TimedOut;
        // The driver signals no "output empty" event: look again after a millisecond.
        ::poll(nullptr, 0, 1);
    }
}

SerialResult SerialDevice::BytesWaiting(std::size_t& count)
{
    count = 0;
    if (const SerialResult state = CheckOpen(); state != SerialResult::Ok)
        return state;
    int waiting = 0;
    if (::ioctl(FHandle, FIONREAD, &waiting) != 0)
        return Fail(errno);
    count = waiting > 0 ? std::size_t(waiting) : 0;
    return SerialResult::Ok;
}

SerialResult SerialDevice::OutputPending(std::size_t& count)
{
    count = 0;
    if (const SerialResult state = CheckOpen(); state != SerialResult::Ok)
        return state;
    int pending = 0;
    if (::ioctl(FHandle, TIOCOUTQ, &pending) != 0)
        return Fail(errno);
    count = pending > 0 ? std::size_t(pending) : 0;
    return SerialResult::Ok;
}

SerialResult SerialDevice::Purge(bool input, bool output)
{
    if (const SerialResult state = CheckOpen(); state != SerialResult::Ok)
        return state;
    if (!input && !output)
        return SerialResult::Ok;
    // tcflush takes one selector and not a set of flags, hence a separate code for both queues.
    const int queue = input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH;
    if (::tcflush(FHandle, queue) != 0)
        return Fail(errno);
    return SerialResult::Ok;
}

SerialResult SerialDevice::Drain(int timeoutMs)
{
    return WaitForOutputEmpty(timeoutMs);
}

SerialResult SerialDevice::SetBreak(bool on)
{
    if (const SerialResult state = CheckOpen(); state != SerialResult::Ok)
        return state;
    // A driver without break support counts as success. FHasModemLines is left alone, as this
    // tells nothing about the lines.
    if (::ioctl(FHandle, on ? TIOCSBRK : TIOCCBRK) != 0 && !IsUnsupportedError(errno))
        return Fail(errno);
    return SerialResult::Ok;
}

SerialResult SerialDevice::SetModemLine(int line, bool on)
{
    if (const SerialResult state = CheckOpen(); state != SerialResult::Ok)
        return state;
    if (!FHasModemLines)
        return SerialResult::Ok;
    // These requests change only the bits given in line, so DTR and RTS can be switched without
    // disturbing each other.
    if (::ioctl(FHandle, on ? TIOCMBIS : TIOCMBIC, &line) != 0) {
        if (!IsUnsupportedError(errno))
            return Fail(errno);
        FHasModemLines = false;
    }
    return SerialResult::Ok;
}

SerialResult SerialDevice::SetDataTerminalReady(bool on)
{
    return SetModemLine(TIOCM_DTR, on);
}

SerialResult SerialDevice::SetRequestToSend(bool on)
{
    return SetModemLine(TIOCM_RTS, on);
}

SerialResult SerialDevice::ReadModemLines(SerialModemLines& lines)
{
    lines = {};
    if (const SerialResult state = CheckOpen(); state != SerialResult::Ok)
        return state;
    if (!FHasModemLines)
        return SerialResult::Ok;
    int bits = 0;
    if (::ioctl(FHandle, TIOCMGET, &bits) != 0) {
        if (!IsUnsupportedError(errno))
            return Fail(errno);
        FHasModemLines = false;
        return SerialResult::Ok;
    }
    lines.clearToSend = bits & TIOCM_CTS;
    lines.dataSetReady = bits & TIOCM_DSR;
    lines.ring = bits & TIOCM_RNG;
    lines.carrierDetect = bits & TIOCM_CAR;
    return SerialResult::Ok;
}

SerialResult SerialDevice::ReadErrorCounts(SerialErrorCounts& counts)
{
    counts = {};
    if (const SerialResult state = CheckOpen(); state != SerialResult::Ok)
        return state;
    serial_icounter_struct totals{};
    if (::ioctl(FHandle, TIOCGICOUNT, &totals) != 0) {
        const int osError = errno;
        // Lack of support is an error here, unlike for modem lines, because zeros would look like
        // a line without errors. The different errno values are folded into ENOTTY, so callers
        // test for one.
        if (IsUnsupportedError(osError)) {
            FOsError = ENOTTY;
            return SerialResult::Failed;
        }
        return Fail(osError);
    }
    // As unsigned values, two readings can be subtracted correctly even when a counter wrapped
    // between them.
    counts.framing = std::uint32_t(totals.frame);
    counts.overrun = std::uint32_t(totals.overrun);
    counts.parity = std::uint32_t(totals.parity);
    counts.bufferOverrun = std::uint32_t(totals.buf_overrun);
    return SerialResult::Ok;
}
