#include "platform/os/Process.h"

#include "platform/core/Dispatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

extern char** environ;

QStringList SplitCommandLine(const QString& commandLine)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (const QChar c : commandLine) {
        if (c == u'"') {
            quoted = !quoted;
            inArgument = true;
        } else if ((c == u' ' || c == u'\t') && !quoted) {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.append(current);
    return arguments;
}

QString FindProgram(const QString& program, const QStringList& folders)
{
    if (program.isEmpty())
        return QString();
    if (program.contains(u'/'))
        return program;
    QStringList searched = folders;
    searched += QString::fromLocal8Bit(qgetenv("PATH")).split(u':', Qt::SkipEmptyParts);
    for (const QString& folder : searched) {
        const QFileInfo candidate(QDir(folder.isEmpty() ? QStringLiteral(".") : folder), program);
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.filePath();
    }
    return QString();
}

namespace {

enum class SpawnMode { Attached, Detached };

// Starts program with arguments in workingFolder (when not empty); outputFd, when >= 0,
// becomes the child's standard output and error and the null device its standard input.
// A detached child gets a session of its own, the null device as input and no file of
// ours beyond the first three. Returns 0 and the child's id, or the system's error number.
int SpawnChild(const QString& program, const QStringList& arguments, const QString& workingFolder, int outputFd,
               pid_t& child, SpawnMode mode = SpawnMode::Attached)
{
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> storage;
    storage.push_back(path);
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray folder = QFile::encodeName(workingFolder);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    if (outputFd >= 0) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDERR_FILENO);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (mode == SpawnMode::Detached) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    }
    // A program name without a folder is run from the caller's folder, not the new one.
    const QByteArray absolute = QFile::encodeName(QFileInfo(program).absoluteFilePath());
    child = 0;
    const int started = posix_spawn(&child, absolute.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

}  // namespace

bool SpawnDetached(const QString& program, const QStringList& arguments, QString* errorText)
{
    pid_t child = 0;
    const int started = SpawnChild(program, arguments, QString(), -1, child, SpawnMode::Detached);
    if (started != 0) {
        if (errorText)
            *errorText = QString::fromLocal8Bit(std::strerror(started));
        return false;
    }
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool SpawnAndWait(const QString& program, const QStringList& arguments, int& exitCode, QString* errorText, const QString& workingFolder)
{
    pid_t child = 0;
    const int started = SpawnChild(program, arguments, workingFolder, -1, child);
    if (started != 0) {
        if (errorText)
            *errorText = QString::fromLocal8Bit(std::strerror(started));
        return false;
    }
    const bool pump = IsUiThread() && QCoreApplication::instance();
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, pump ? WNOHANG : 0);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR) {
            if (errorText)
                *errorText = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (pump)
            WaitPumpingMessages(10);
    }
    if (!WIFEXITED(status)) {
        if (errorText)
            *errorText = QStringLiteral("Ended by signal %1").arg(WTERMSIG(status));
        return false;
    }
    exitCode = WEXITSTATUS(status);
    return true;
}

TPipedProcess::~TPipedProcess()
{
    if (FPid > 0 && !FEnded) {
        Terminate();
        int status = 0;
        while (waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    CloseFds();
}

void TPipedProcess::CloseFds()
{
    if (FPipe >= 0)
        close(FPipe);
    if (FPidFd >= 0)
        close(FPidFd);
    FPipe = -1;
    FPidFd = -1;
}

bool TPipedProcess::Start(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        FErrorText = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // The write end is duplicated into the child without O_CLOEXEC; ours is closed at once,
    // so the pipe reports its end when the child (and anything it left running) is gone.
    pid_t child = 0;
    const int started = SpawnChild(program, arguments, workingFolder, fds[1], child);
    close(fds[1]);
    if (started != 0) {
        close(fds[0]);
        FErrorText = QString::fromLocal8Bit(std::strerror(started));
        return false;
    }
    FPipe = fds[0];
    FPid = child;
    FPidFd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    return true;
}

QByteArray TPipedProcess::Read(int timeoutMs)
{
    QByteArray data;
    if (FPipe < 0)
        return data;
    pollfd pfd{FPipe, POLLIN, 0};
    const int ready = poll(&pfd, 1, timeoutMs);
    if (ready <= 0)
        return data;
    char buffer[2400];
    const ssize_t n = read(FPipe, buffer, sizeof buffer);
    if (n > 0)
        data.append(buffer, n);
    else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        close(FPipe);
        FPipe = -1;
    }
    return data;
}

bool TPipedProcess::HasEnded()
{
    if (FEnded || FPid <= 0)
        return true;
    int status = 0;
    const pid_t done = waitpid(FPid, &status, WNOHANG);
    if (done == FPid) {
        FEnded = true;
        FStatus = status;
        if (FPidFd >= 0)
            close(FPidFd);
        FPidFd = -1;
    }
    return FEnded;
}

void TPipedProcess::Terminate()
{
    // Only our own child, while it is not reaped: the pidfd names that process and no other.
    if (FEnded || FPidFd < 0)
        return;
    syscall(SYS_pidfd_send_signal, FPidFd, SIGKILL, nullptr, 0);
}

bool TPipedProcess::WaitEnd()
{
    while (!HasEnded()) {
        int status = 0;
        const pid_t done = waitpid(FPid, &status, 0);
        if (done == FPid) {
            FEnded = true;
            FStatus = status;
            if (FPidFd >= 0)
                close(FPidFd);
            FPidFd = -1;
        } else if (done < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool TPipedProcess::ExitedNormally() const { return FEnded && WIFEXITED(FStatus); }
int TPipedProcess::ExitCode() const { return FEnded && WIFEXITED(FStatus) ? WEXITSTATUS(FStatus) : -1; }
int TPipedProcess::TermSignal() const { return FEnded && WIFSIGNALED(FStatus) ? WTERMSIG(FStatus) : 0; }
