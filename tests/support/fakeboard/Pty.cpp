/*
 * Makes and closes the pseudo-terminal pair, and keeps the symbolic link that leads a program to
 * its slave end. Open assigns the members only once each step that can fail with an error has
 * passed, so a failed Open leaves the object closed. The link functions share no state with the
 * pair: the caller passes them the slave's path, which outlives Close so that the link can be
 * checked and removed afterwards.
 */
#include "support/fakeboard/Pty.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace fakeboard {

namespace {

bool Fail(std::string* error, const std::string& what)
{
    // Uses errno, so call it straight after the failed call.
    if (error)
        *error = what + ": " + std::strerror(errno);
    return false;
}

} // namespace

bool Pty::Open(std::string* error)
{
    Close();
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        return Fail(error, "cannot open a pseudo-terminal");
    char name[128];
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
        // The reason is written before close, which may change errno.
        const bool result = Fail(error, "cannot unlock the pseudo-terminal");
        ::close(master);
        return result;
    }
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        const bool result = Fail(error, std::string("cannot open ") + name);
        ::close(master);
        return result;
    }
    termios settings{};
    tcgetattr(slave, &settings);
    cfmakeraw(&settings);
    cfsetspeed(&settings, B115200);
    tcsetattr(slave, TCSANOW, &settings);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    masterFd_ = master;
    heldSlaveFd_ = slave;
    slavePath_ = name;
    return true;
}

void Pty::Close()
{
    if (masterFd_ >= 0)
        ::close(masterFd_);
    if (heldSlaveFd_ >= 0)
        ::close(heldSlaveFd_);
    // With both at -1, a second Close does nothing.
    masterFd_ = -1;
    heldSlaveFd_ = -1;
}

bool PointLink(const std::string& linkPath, const std::string& target, std::string* error)
{
    struct stat existing{};
    // lstat looks at the link itself, so a link whose target is gone can still be replaced.
    if (::lstat(linkPath.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode)) {
        if (error)
            *error = linkPath + " exists and is not a symbolic link";
        return false;
    }
    // A new link under a unique name, renamed over the old one.
    static std::atomic<unsigned> counter{0};
    // Process id and counter keep the name unique between programs and calls; it lies beside
    // linkPath because rename cannot cross file systems.
    const std::string temporary = linkPath + ".fakeboard-" + std::to_string(::getpid()) + "-" +
        std::to_string(counter++);
    if (::symlink(target.c_str(), temporary.c_str()) != 0)
        return Fail(error, "cannot create the link " + temporary);
    if (::rename(temporary.c_str(), linkPath.c_str()) != 0) {
        const bool result = Fail(error, "cannot create the link " + linkPath);
        ::unlink(temporary.c_str());
        return result;
    }
    return true;
}

void RemoveLinkTo(const std::string& linkPath, const std::string& target)
{
    if (linkPath.empty())
        return;
    char buffer[4096];
    const ssize_t length = ::readlink(linkPath.c_str(), buffer, sizeof buffer);
    // readlink adds no terminating zero, hence the explicit length.
    if (length >= 0 && std::string(buffer, std::size_t(length)) == target)
        ::unlink(linkPath.c_str());
}

} // namespace fakeboard
