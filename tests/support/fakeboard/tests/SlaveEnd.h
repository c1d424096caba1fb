// The program's side of the fake board's pty, in plain POSIX: opens the link as a serial port in
// raw mode and reads and writes with deadlines. Used by the fake board's own tests.
#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <string_view>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace fakeboard::testing {

using Clock = std::chrono::steady_clock;

inline int64_t MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Polls condition every millisecond until it holds or timeoutMs passed; returns its last value.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (Clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class SlaveEnd {
public:
    explicit SlaveEnd(const std::string& path)
    {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0)
            return;
        termios settings{};
        ::tcgetattr(fd_, &settings);
        ::cfmakeraw(&settings);
        ::tcsetattr(fd_, TCSANOW, &settings);
    }
    SlaveEnd(const SlaveEnd&) = delete;
    SlaveEnd& operator=(const SlaveEnd&) = delete;
    ~SlaveEnd() { Close(); }

    void Close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

    // Writes all bytes, waiting up to a second for room.
    bool Write(std::string_view bytes)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(1);
        while (!bytes.empty()) {
            const ssize_t count = ::write(fd_, bytes.data(), bytes.size());
            if (count > 0) {
                bytes.remove_prefix(std::size_t(count));
                continue;
            }
            if (count < 0 && errno != EAGAIN)
                return false;
            if (Clock::now() >= deadline)
                return false;
            pollfd event{fd_, POLLOUT, 0};
            ::poll(&event, 1, 10);
        }
        return true;
    }

    // Reads until done(everything read so far) holds or timeoutMs passed; returns what was read.
    std::string ReadUntil(const std::function<bool(const std::string&)>& done, int timeoutMs)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        std::string received;
        while (!done(received)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                break;
            pollfd event{fd_, POLLIN, 0};
            if (::poll(&event, 1, int(left)) <= 0)
                continue;
            char buffer[4096];
            const ssize_t count = ::read(fd_, buffer, sizeof buffer);
            if (count <= 0)
                break;
            received.append(buffer, std::size_t(count));
        }
        return received;
    }

    // Reads until `count` CR bytes have come.
    std::string ReadLines(int count, int timeoutMs = 2000)
    {
        return ReadUntil(
            [count](const std::string& text) {
                return std::count(text.begin(), text.end(), '\r') >= count;
            },
            timeoutMs);
    }

    // Everything that arrives within ms (to show that nothing comes).
    std::string ReadFor(int ms)
    {
        return ReadUntil([](const std::string&) { return false; }, ms);
    }

private:
    int fd_ = -1;
};

} // namespace fakeboard::testing
