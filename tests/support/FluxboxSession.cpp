// The fluxbox window manager of the X server tests: its files, start-up and readiness.
#include "support/FluxboxSession.h"

#include "support/PumpUntil.h"
#include "support/XvfbSession.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <cstdlib>

QString MissingFluxbox()
{
    // Searches the PATH of the test process, the same lookup Start makes, so a test that passes
    // the skip check should get past Start's first step as well.
    if (QStandardPaths::findExecutable(QStringLiteral("fluxbox")).isEmpty())
        return QStringLiteral("fluxbox is not installed");
    return {};
}

// Opens a connection of its own and closes it before returning, so Start can poll it while fluxbox
// comes up. A display that cannot be reached gives false, the same answer as one without a window
// manager.
bool DisplayHasWindowManager(const QString& display)
{
    const QByteArray name = display.toLocal8Bit();
    xcb_connection_t* connection = xcb_connect(name.constData(), nullptr);
    bool found = false;
    // xcb_connect reports failure through this call, not by returning null, so it comes before the
    // setup data is read.
    if (xcb_connection_has_error(connection) == 0) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        static const char atomName[] = "_NET_SUPPORTING_WM_CHECK";
        // The 1 asks for the atom only if it already exists: while no client has interned the name
        // the reply holds XCB_ATOM_NONE, and the test leaves no atom behind. The length leaves out
        // the closing NUL.
        xcb_intern_atom_reply_t* atom
            = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof atomName - 1, atomName), nullptr);
        if (atom && atom->atom != XCB_ATOM_NONE) {
            // The length argument counts 32-bit units, so 1 asks for four bytes, one window id.
            // The 0 after the connection keeps the property in place.
            xcb_get_property_reply_t* property = xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
            // A missing property comes back as a reply with type 0 and no value, so a non-null
            // reply alone proves nothing.
            found = property && property->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(property) == 4;
            std::free(property);
        }
        std::free(atom);
    }
    // A connection in error must be released too, hence outside the branch.
    xcb_disconnect(connection);
    return found;
}

namespace {

// False when the file cannot be opened or takes fewer bytes than given. It makes no folders, so
// the caller creates them first.
bool WriteFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// The mouse bindings of fluxbox's default keys file, and nothing else.
const char kMouseBindings[] = "OnDesktop Mouse1 :HideMenus\n"
                              "OnDesktop Mouse2 :WorkspaceMenu\n"
                              "OnDesktop Mouse3 :RootMenu\n"
                              "OnWindow Mod1 Mouse1 :MacroCmd {Raise} {Focus} {StartMoving}\n"
                              "OnWindowBorder Move1 :StartMoving\n"
                              "OnWindow Mod1 Mouse3 :MacroCmd {Raise} {Focus} {StartResizing NearestCorner}\n"
                              "OnLeftGrip Move1 :StartResizing bottomleft\n"
                              "OnRightGrip Move1 :StartResizing bottomright\n"
                              "OnWindow Mod1 Mouse2 :Lower\n"
                              "OnTitlebar Double Mouse1 :Shade\n"
                              "OnTitlebar Mouse1 :MacroCmd {Raise} {Focus} {ActivateTab}\n"
                              "OnTitlebar Move1 :StartMoving\n"
                              "OnTitlebar Mouse2 :Lower\n"
                              "OnTitlebar Mouse3 :WindowMenu\n";

} // namespace

TFluxboxSession::~TFluxboxSession()
{
    Stop();
}

// Prepares the files, then the environment, then the process, because QProcess takes its
// environment and output file at start. error is written only on the paths that return false.
bool TFluxboxSession::Start(const TXvfbSession& xvfb, const QString& home, QString& error, int timeoutMs)
{
    const QString fluxbox = QStandardPaths::findExecutable(QStringLiteral("fluxbox"));
    if (fluxbox.isEmpty()) {
        error = QStringLiteral("fluxbox is not installed");
        return false;
    }
    const QDir folder(home + QStringLiteral("/.fluxbox"));
    if (!QDir().mkpath(folder.path())) {
        error = QStringLiteral("cannot make ") + folder.path();
        return false;
    }
    const QString keys = folder.filePath(QStringLiteral("keys")), overlay = folder.filePath(QStringLiteral("overlay"));
    const QString init = folder.filePath(QStringLiteral("init"));
    // Names the other files by full path, so fluxbox reads the ones written here.
    const QByteArray initText = "session.keyFile: " + keys.toLocal8Bit() + "\nsession.styleOverlay: "
        + overlay.toLocal8Bit() + "\nsession.menuFile: " + folder.filePath(QStringLiteral("menu")).toLocal8Bit()
        + "\nsession.appsFile: " + folder.filePath(QStringLiteral("apps")).toLocal8Bit()
        + "\nsession.configVersion: 13\n"
          "session.screen0.toolbar.visible: false\n"
          "session.screen0.workspaces: 1\n"
          "session.screen0.focusModel: ClickFocus\n"
          "session.screen0.focusNewWindows: true\n";
    // The empty apps file passes the check too: writing 0 bytes equals its size of 0.
    if (!WriteFile(keys, kMouseBindings) || !WriteFile(overlay, "background: none\n")
        || !WriteFile(folder.filePath(QStringLiteral("menu")), "[begin] (fluxbox)\n[end]\n")
        || !WriteFile(folder.filePath(QStringLiteral("apps")), "") || !WriteFile(init, initText)) {
        error = QStringLiteral("cannot write the fluxbox files in ") + folder.path();
        return false;
    }
    // At its first start fluxbox runs its wallpaper helper ("fbsetbg -z") whatever the style
    // says; without a wallpaper program the helper opens its message window. A helper that
    // does nothing comes first on its PATH.
    const QString tools = folder.filePath(QStringLiteral("bin"));
    const QString helper = tools + QStringLiteral("/fbsetbg");
    // The owner's execute bit is needed, since a PATH search passes over a file that cannot be
    // run.
    if (!QDir().mkpath(tools) || !WriteFile(helper, "#!/bin/sh\nexit 0\n")
        || !QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        error = QStringLiteral("cannot write ") + helper;
        return false;
    }
    QProcessEnvironment environment = xvfb.ClientEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    // With home "/tmp/h" and PATH "/usr/bin" this gives "/tmp/h/.fluxbox/bin:/usr/bin". The
    // fluxbox path was already resolved above, so the extra folder does not affect which one runs.
    environment.insert(QStringLiteral("PATH"), tools + u':' + environment.value(QStringLiteral("PATH")));
    FProcess.setProcessEnvironment(environment);
    // Its messages go to a file, so a full pipe never stops it.
    const QString log = folder.filePath(QStringLiteral("log"));
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
    FProcess.setStandardOutputFile(log);
    FProcess.start(fluxbox, {QStringLiteral("-rc"), init});
    // This limit is separate from timeoutMs, which covers only the wait for the window manager
    // below.
    if (!FProcess.waitForStarted(5000)) {
        error = QStringLiteral("fluxbox did not start: ") + FProcess.errorString();
        return false;
    }
    // An early exit ends the wait at once instead of using up the timeout. The state is tested
    // again afterwards because the wait also succeeds when fluxbox has quit.
    if (!PumpUntil(
            [&] { return FProcess.state() == QProcess::NotRunning || DisplayHasWindowManager(xvfb.DisplayName()); },
            timeoutMs)
        || FProcess.state() == QProcess::NotRunning) {
        // Stopped before the log is read, so the error text includes what fluxbox wrote while
        // ending.
        Stop();
        QFile messages(log);
        messages.open(QIODevice::ReadOnly);
        error = QStringLiteral("fluxbox does not manage the screen: ") + QString::fromLocal8Bit(messages.readAll());
        return false;
    }
    return true;
}

// Runs again from the destructor after a failed Start or an explicit call, so it has to cope with
// a process that has already ended.
void TFluxboxSession::Stop()
{
    StopProcess(FProcess);
}
