/*
 * Starts other programs in three ways: detached, where only the start is reported; waited for,
 * where the exit code comes back; and piped, where TPipedProcess keeps the child's output pipe,
 * process id and pidfd. The first two and the piped start share the helpers that build an absolute
 * executable path and a locally encoded argument vector. For a piped child, output and end are
 * tracked separately: Read closes the pipe at its end, while HasEnded or WaitEnd collects the exit
 * status once and stores it for the queries that follow.
 */
#include "platform/os/Process.h"

#include "platform/core/Dispatch.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Spawn.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

QStringList SplitCommandLine(const QString& commandLine)
{
    QStringList arguments;
    // The std::string argument selects the overload from CommandLine.h, so this is not a recursive
    // call.
    for (const std::string& argument : SplitCommandLine(commandLine.toStdString()))
        arguments.append(QString::fromStdString(argument));
    return arguments;
}

QString FindProgram(const QString& program, const QStringList& folders)
{
    if (program.isEmpty())
        return QString();
    // A name with a slash is returned as given, without testing that the file exists or can be
    // run.
    if (program.contains(u'/'))
        return program;
    // The caller's folders come before those in PATH, so a program found in both is taken from the
    // caller's.
    QStringList searched = folders;
    searched += QString::fromLocal8Bit(qgetenv("PATH")).split(u':', Qt::SkipEmptyParts);
    for (const QString& folder : searched) {
        const QFileInfo candidate(QDir(folder.isEmpty() ? QStringLiteral(".") : folder), program);
        // Folders usually carry the execute permission too, so isFile is needed to pass over a
        // subfolder with the program's name.
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.filePath();
    }
    return QString();
}

namespace {

std::vector<std::string> ArgumentVector(const QString& program, const QStringList& arguments)
{
    // The first argument is the program name as the caller wrote it, not the absolute path that is
    // executed.
    std::vector<std::string> argv{QFile::encodeName(program).toStdString()};
    for (const QString& argument : arguments)
        argv.push_back(argument.toLocal8Bit().toStdString());
    return argv;
}

// A program name without a folder is run from the caller's folder, not the child's.
std::string ExecutablePath(const QString& program)
{
    // No PATH search happens here: with the current folder /home/a, "tool" becomes /home/a/tool. A
    // bare name meant for PATH has to go through FindProgram first.
    return QFile::encodeName(QFileInfo(program).absoluteFilePath()).toStdString();
}

// Starts program with arguments in workingFolder (when not empty); outputFd, when >= 0,
// becomes the child's standard output and error and the null device its standard input.
int SpawnChild(const QString& program, const QStringList& arguments, const QString& workingFolder, int outputFd,
               pid_t& child)
{
    TSpawnOptions options;
    options.WorkingFolder = QFile::encodeName(workingFolder).toStdString();
    options.OutputFd = outputFd;
    return SpawnProgram(ExecutablePath(program), ArgumentVector(program, arguments), options, child);
}

}  // namespace

bool SpawnDetached(const QString& program, const QStringList& arguments, QString* errorText)
{
    const int started = SpawnDetachedProgram(ExecutablePath(program), ArgumentVector(program, arguments));
    if (started != 0 && errorText)
        *errorText = QString::fromLocal8Bit(std::strerror(started));
    return started == 0;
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
    // On the UI thread a blocking wait would stop message handling, so the child is polled there
    // with pauses of 10 ms that pump messages. Other threads block in waitpid.
    const bool pump = IsUiThread() && QCoreApplication::instance();
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, pump ? WNOHANG : 0);
        if (done == child)
            break;
        // With WNOHANG a result of 0 means the child is still running, so only a negative result
        // other than an interrupted call ends the wait as a failure.
        if (done < 0 && errno != EINTR) {
            if (errorText)
                *errorText = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (pump)
            WaitPumpingMessages(10);
    }
    // A child killed by a signal has no exit code; exitCode is then left untouched and the call
    // reports failure.
    if (!WIFEXITED(status)) {
        if (errorText)
            *errorText = QStringLiteral("Ended by signal %1").arg(WTERMSIG(status));
        return false;
    }
    exitCode = WEXITSTATUS(status);
    return true;
}

// A child still running is killed and then reaped, since without the waitpid it would stay behind
// as a zombie.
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
    // Resetting both to -1 makes a repeated call harmless and keeps a descriptor number reused
    // elsewhere from being closed.
    FPipe = -1;
    FPidFd = -1;
}

bool TPipedProcess::Start(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    int fds[2];
    // O_CLOEXEC keeps both ends out of unrelated programs started meanwhile; an inherited write
    // end would hold back the end of the pipe.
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
    // Called through syscall, so no libc wrapper is needed. A failure leaves -1, which the other
    // methods test before using the descriptor.
    FPidFd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    return true;
}

QByteArray TPipedProcess::Read(int timeoutMs)
{
    QByteArray data;
    if (FPipe < 0)
        return data;
    pollfd pfd{FPipe, POLLIN, 0};
    // A negative timeout waits without limit and 0 only looks. Empty data therefore does not by
    // itself mean that the output has ended.
    const int ready = poll(&pfd, 1, timeoutMs);
    if (ready <= 0)
        return data;
    char buffer[2400];
    const ssize_t n = read(FPipe, buffer, sizeof buffer);
    // At most 2400 bytes are returned per call. A read of 0 bytes is the end of the output, and it
    // closes the pipe just as a real error does; an interrupted read leaves it open for the next
    // call.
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
    // A process that was never started counts as ended, so WaitEnd returns at once for it.
    if (FEnded || FPid <= 0)
        return true;
    int status = 0;
    const pid_t done = waitpid(FPid, &status, WNOHANG);
    if (done == FPid) {
        // waitpid delivers the status only once and frees the process id for reuse, so the status
        // is stored and FEnded prevents another wait on that id.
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
    // The signal only ends the child; its status must still be collected by HasEnded, WaitEnd or
    // the destructor.
    syscall(SYS_pidfd_send_signal, FPidFd, SIGKILL, nullptr, 0);
}

bool TPipedProcess::WaitEnd()
{
    while (!HasEnded()) {
        int status = 0;
        // This blocks until the child ends; an interrupted wait goes round the loop again, and any
        // other error returns false with FEnded still unset.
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
// After exit(3) this gives 3 and TermSignal gives 0; after SIGKILL this gives -1 and TermSignal
// gives 9. Before the end has been recorded the answers are -1 and 0.
int TPipedProcess::ExitCode() const { return FEnded && WIFEXITED(FStatus) ? WEXITSTATUS(FStatus) : -1; }
int TPipedProcess::TermSignal() const { return FEnded && WIFSIGNALED(FStatus) ? WTERMSIG(FStatus) : 0; }
