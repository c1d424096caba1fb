#pragma once
// The far end of a serial line for tests: a pseudo-terminal whose master side the test holds
// and whose slave path is opened as the serial port under test.
#include <QByteArray>
#include <QString>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

class PtyPeer {
public:
    PtyPeer()
    {
        FMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (FMaster < 0 || ::grantpt(FMaster) != 0 || ::unlockpt(FMaster) != 0)
            return;
        ::fcntl(FMaster, F_SETFL, ::fcntl(FMaster, F_GETFL) | O_NONBLOCK);
        FSlavePath = QString::fromLocal8Bit(::ptsname(FMaster));
    }
    ~PtyPeer() { Close(); }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool IsValid() const { return FMaster >= 0 && !FSlavePath.isEmpty(); }
    const QString& SlavePath() const { return FSlavePath; }

    // Writes all bytes to the line (they arrive at the port under test).
    bool Write(const QByteArray& bytes)
    {
        qsizetype done = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (done < bytes.size() && std::chrono::steady_clock::now() < deadline) {
            const ssize_t count = ::write(FMaster, bytes.constData() + done, size_t(bytes.size() - done));
            if (count > 0)
                done += count;
            else if (count < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            else
                WaitFor(POLLOUT, 10);
        }
        return done == bytes.size();
    }

    // Reads until count bytes came from the port under test or timeoutMs passed.
    QByteArray Read(qsizetype count, int timeoutMs)
    {
        QByteArray bytes;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
            char buffer[4096];
            const ssize_t got = ::read(FMaster, buffer, size_t(qMin<qsizetype>(sizeof buffer, count - bytes.size())));
            if (got > 0)
                bytes.append(buffer, got);
            else
                WaitFor(POLLIN, 10);
        }
        return bytes;
    }

    // Closing the master hangs up the port under test.
    void Close()
    {
        if (FMaster >= 0)
            ::close(FMaster);
        FMaster = -1;
    }

private:
    void WaitFor(short events, int timeoutMs)
    {
        pollfd entry{FMaster, events, 0};
        ::poll(&entry, 1, timeoutMs);
    }

    int FMaster = -1;
    QString FSlavePath;
};
