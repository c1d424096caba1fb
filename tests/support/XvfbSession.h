#pragma once
// A virtual X server for the tests that run a program on a real X display: the server
// (Xvfb) on a free display, its screen read back from the dump file it keeps, and xdotool
// for real pointer and keyboard input on it.
//
// The server runs with -noreset, so the display survives its last client going away
// (xdotool connects and disconnects between the program's own connections). Start returns
// once the server announced its display and accepts connections on it. The session stops
// the server when it is destroyed.
//
// Tests skip without the tools: WL_SKIP_WITHOUT_XVFB() in a test body or SetUp skips when
// Xvfb is missing, WL_SKIP_WITHOUT_XVFB_INPUT() when Xvfb or xdotool is missing.
//
// Thread-safety: the test's thread only.
#include <QImage>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// What is missing to run a program under Xvfb ("Xvfb is not installed", with withInput
// also "xdotool is not installed"), or empty when everything is there.
QString MissingXvfbTools(bool withInput);

#define WL_SKIP_IF_MISSING_XVFB_TOOLS_(withInput)                                                                      \
    do {                                                                                                               \
        const QString wlMissingTools = MissingXvfbTools(withInput);                                                    \
        if (!wlMissingTools.isEmpty())                                                                                 \
            GTEST_SKIP() << wlMissingTools.toStdString();                                                              \
    } while (false)
#define WL_SKIP_WITHOUT_XVFB() WL_SKIP_IF_MISSING_XVFB_TOOLS_(false)
#define WL_SKIP_WITHOUT_XVFB_INPUT() WL_SKIP_IF_MISSING_XVFB_TOOLS_(true)

// Reads the 32-bit TrueColor screen dump an X virtual frame buffer keeps (XWD format); a
// null image when the file is missing, short or of another depth.
QImage ReadXwdScreenDump(const QString& path);

// Ends a process: terminate, then kill after 3 s; nothing when it is not running.
void StopProcess(QProcess& process);

// What an xdotool run gave: whether it ended before its deadline, its exit code and its
// standard output (trimmed).
struct TXdotoolRun {
    bool Finished = false;
    int ExitCode = -1;
    QString Output;
};

class TXvfbSession {
public:
    // A screen of that size, 24-bit colour.
    explicit TXvfbSession(QSize screen = QSize(640, 520));
    ~TXvfbSession();
    TXvfbSession(const TXvfbSession&) = delete;
    TXvfbSession& operator=(const TXvfbSession&) = delete;

    // Starts the server and waits (up to timeoutMs) until it accepts connections. False with
    // error set when it could not start or did not answer in time.
    bool Start(QString& error, int timeoutMs = 10000);
    // Stops the server (terminate, then kill).
    void Stop();

    // ":N" once started.
    const QString& DisplayName() const { return FDisplayName; }
    // The system environment for a client of this server: DISPLAY set, the Qt platform xcb.
    QProcessEnvironment ClientEnvironment() const;

    // The screen as it is now.
    QImage Screen() const;

    // Runs xdotool on this display, killed after deadlineMs.
    TXdotoolRun RunXdotool(const QStringList& arguments, int deadlineMs = 20000) const;
    // The standard output of an xdotool run.
    QString Xdotool(const QStringList& arguments, int deadlineMs = 20000) const
    {
        return RunXdotool(arguments, deadlineMs).Output;
    }

private:
    QSize FScreenSize;
    QTemporaryDir FFolder;
    QProcess FServer;
    QString FDisplayName;
};
