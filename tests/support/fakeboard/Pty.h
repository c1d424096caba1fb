// A pseudo-terminal pair for the fake board, and the symbolic link through which a program finds
// its slave end.
//
// The master is what the fake board reads and writes (non-blocking). The pair also keeps one
// descriptor of the slave open for its whole life, so a program that closes and reopens the slave
// never hangs the master up; the slave is put in raw mode (no echo, no CR/LF translation,
// 115200 baud) once, and the program may change that with its own settings. Closing the pair
// closes both descriptors: a program still holding the slave sees a hang-up (poll reports
// POLLHUP, reads return 0, writes fail with EIO) and can no longer open it.
//
// Errors: functions that can fail return false and put the reason into *error when it is given.
// Thread-safety: none; one owner at a time.
#pragma once

#include <string>

namespace fakeboard {

class Pty {
public:
    Pty() = default;
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    ~Pty() { Close(); }

    // Opens a new pair; an open pair is closed first.
    bool Open(std::string* error);
    void Close();

    bool IsOpen() const { return masterFd_ >= 0; }
    int MasterFd() const { return masterFd_; }
    // The slave's device path, e.g. /dev/pts/7; kept after Close so the old link can be tidied.
    const std::string& SlavePath() const { return slavePath_; }

private:
    int masterFd_ = -1;
    int heldSlaveFd_ = -1;
    std::string slavePath_;
};

// Makes linkPath a symbolic link to target, replacing an existing symbolic link atomically (a
// program never finds the path missing). Fails when linkPath exists and is not a symbolic link.
bool PointLink(const std::string& linkPath, const std::string& target, std::string* error);

// Removes linkPath when it is a symbolic link to target; leaves anything else alone.
void RemoveLinkTo(const std::string& linkPath, const std::string& target);

} // namespace fakeboard
