#pragma once
// Running other programs: a Windows command line split into arguments, and a program
// started without a shell and waited for. The Qt-free cores (CommandLine.h, Spawn.h) are
// shared with the updater program.
//
// Thread-safety: every routine may run on any thread.
#include <QString>
#include <QByteArray>
#include <QStringList>

#include <sys/types.h>

// Splits a Windows command line as CommandLine.h's splitter does (which the updater program
// shares): blanks and tabs separate arguments, double quotes group (blanks inside them stay)
// and are removed; "" inside quotes is no special case, so `a""b` is `ab`. Runs of blanks
// make no empty arguments; a quoted empty text ("") is one.
QStringList SplitCommandLine(const QString& commandLine);

// The file to run for program: a name with a "/" as it stands, else the first executable
// file of that name in each of folders in order, then in each folder of $PATH; empty when
// there is none.
QString FindProgram(const QString& program, const QStringList& folders);

// Starts program (a path) with arguments (argv[1]...) by posix_spawn, with the caller's
// environment and standard files, and waits for its end. True with its exit code when it
// started and ended by itself; false when it could not start (errorText = the system's
// reason) or was ended by a signal. A non-empty workingFolder is the program's current
// folder. The wait dispatches the UI thread's events when called there.
bool SpawnAndWait(const QString& program, const QStringList& arguments, int& exitCode, QString* errorText = nullptr,
                  const QString& workingFolder = QString());

// Starts program (a path) with arguments by posix_spawn in a new session (setsid), with the
// caller's environment, the null device as standard input and no other inherited file
// but standard output and error; it is not waited for, and a thread of ours reaps it when it
// ends, so it never stays a zombie. False when it could not start (errorText = the system's
// reason: a missing file, no execute permission, a noexec file system).
bool SpawnDetached(const QString& program, const QStringList& arguments, QString* errorText = nullptr);

// A program started by posix_spawn whose standard output and error share one pipe
// (pipe2 with O_CLOEXEC, so no other child inherits it) and whose standard input is the
// null device; a non-empty workingFolder is the child's current folder (ours stays). The
// child is held by a pidfd, so Terminate never signals another process that took its id.
// The destructor kills and reaps a child still running.
//
// Thread-safety: one object belongs to one thread.
class TPipedProcess {
public:
    TPipedProcess() = default;
    ~TPipedProcess();
    TPipedProcess(const TPipedProcess&) = delete;
    TPipedProcess& operator=(const TPipedProcess&) = delete;

    // False when the pipe or the start failed; ErrorText then holds the system's reason.
    bool Start(const QString& program, const QStringList& arguments, const QString& workingFolder = QString());
    // Waits up to timeoutMs for output; returns at most 2400 bytes, empty on none or at the
    // pipe's end.
    QByteArray Read(int timeoutMs);
    // True when nobody holds the pipe's write end any more.
    bool OutputClosed() const { return FPipe < 0; }
    // Reaps the child when it ended (without waiting).
    bool HasEnded();
    // Waits for the child's end.
    bool WaitEnd();
    // SIGKILL to the child, only while it is not reaped.
    void Terminate();

    QString ErrorText() const { return FErrorText; }
    bool ExitedNormally() const;
    int ExitCode() const;   // -1 unless it exited by itself
    int TermSignal() const; // 0 unless a signal ended it

private:
    void CloseFds();

    int FPipe = -1;
    int FPidFd = -1;
    pid_t FPid = 0;
    bool FEnded = false;
    int FStatus = 0;
    QString FErrorText;
};
