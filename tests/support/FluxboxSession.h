#pragma once
// The fluxbox window manager on a test's virtual X server (XvfbSession.h), for the tests
// that run a program once more as a user's desktop would frame it.
//
// It runs with HOME in a folder of the test, from files written there: an init file, a keys
// file holding only its mouse bindings (its default keys grab Control+F1..F12 and several
// Alt keys, which then never reach a program), and a style overlay with "background: none".
// Its wallpaper helper can fail and open a message window that takes the focus, and fluxbox
// runs it at its first start even so: a helper that does nothing stands in for it. Its own
// toolbar is hidden and new windows get the focus. Start returns once the root window
// carries _NET_SUPPORTING_WM_CHECK, the sign that it manages the screen.
//
// Tests skip without it: WL_SKIP_WITHOUT_FLUXBOX().
//
// Thread-safety: the test's thread only.
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

class TXvfbSession;

// "fluxbox is not installed", or empty.
QString MissingFluxbox();

#define WL_SKIP_WITHOUT_FLUXBOX()                                                                                      \
    do {                                                                                                               \
        const QString wlMissingFluxbox = MissingFluxbox();                                                             \
        if (!wlMissingFluxbox.isEmpty())                                                                               \
            GTEST_SKIP() << wlMissingFluxbox.toStdString();                                                            \
    } while (false)

// Whether the root window of the X display (":N") names a supporting window manager window
// (_NET_SUPPORTING_WM_CHECK).
bool DisplayHasWindowManager(const QString& display);

class TFluxboxSession {
public:
    TFluxboxSession() = default;
    // Stops it.
    ~TFluxboxSession();
    TFluxboxSession(const TFluxboxSession&) = delete;
    TFluxboxSession& operator=(const TFluxboxSession&) = delete;

    // Writes its files under home/.fluxbox, starts it on the server's display and waits (up
    // to timeoutMs) until it manages the screen. False with error set otherwise.
    bool Start(const TXvfbSession& xvfb, const QString& home, QString& error, int timeoutMs = 10000);
    // Stops it (terminate, then kill).
    void Stop();

private:
    QProcess FProcess;
};
