#pragma once
// The commands a shown uidemo form answers, for tests that drive the running program with
// real input and need to know what it did. Each command is one line on standard input; each
// gets one answer line on standard output, flushed:
//
//   state       a JSON object: the scene's own members (TUiDemoScene::State), then "form"
//               (the form's client rectangle on the screen), "frame" (with its window
//               frame), "window" (the form's native window id, decimal), "active" (the Name, else the
//               class, of the active window; null for none) and "pointer" (the last mouse
//               event the program received: "x", "y" on the screen and "buttons", the
//               buttons held after it; null before the first) and "popups" (the open popup
//               windows, UiDemoPopupsJson) and "hint" (the hint service's: "showing", "text"
//               and "rect" on the screen of the hint window, "control": the Name of the hint
//               control, null for none, and "shown": how many times a hint window was shown
//               since the program started)
//   shot FILE   writes the whole screen (every window, floating ones too) as PNG: "ok", or
//               "error <reason>"
//   repaint     "ok" once the whole form, every control on it, has painted again
//   quit        "ok", then closes the form (what the scene saves on close is saved)
//   set NAME PROPERTY VALUE
//               sets the published PROPERTY of the form's component NAME to VALUE (as the
//               property registry converts a text): "ok", or "error <reason>"
//   sysmenu X Y "ok", then opens the form's system menu at the screen point (X, Y) and
//               carries out the chosen command (FormFrame.h); the menu's loop runs after
//               the answer, so commands go on being answered while it is open
//
// Anything else is answered "error unknown command: <line>". The end of the input ends
// nothing. Rectangles are objects {"x", "y", "width", "height"}.
//
// Besides, "ready" is printed once the form has painted and is the active window.
//
// Thread-safety: UI thread only.
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>
#include <vector>

class QSocketNotifier;
class QWidget;
class TForm;

// {"x", "y", "width", "height"}.
QJsonObject UiDemoRectJson(const QRect& rect);
// rect, in widget's client coordinates, on the screen; null when rect is empty.
QJsonValue UiDemoScreenRectJson(const QWidget* widget, const QRect& rect);
// The visible popup windows, oldest first: popups (menus, the toolbars' option and list
// popups) and the stay-on-top tool windows that stand in for popups (a compact group's
// popup), not floating toolbars.
std::vector<QWidget*> UiDemoOpenPopups();
// The form's picture (UiDemoFormPicture) with every open popup drawn over it where it is on
// the screen, on a dark ground where the popups reach beyond the form.
QImage UiDemoPictureWithPopups(TForm* form);
// The open popups, each {"class", "name" (empty for none), "rect" (on the screen),
// "entries"}. Entries are what a pointer can aim at, each with "caption" and "rect" on the
// screen: a menu's items ("name": the menu item's, "checked", "hot"); an option popup's
// hidden items ("name") and its "Add or Remove Buttons" and "Options" entries; a toolbar
// list popup's rows ("checked", "hot", "children": it opens a sub-list); a compact popup's
// items ("name").
QJsonArray UiDemoPopupsJson();

class TUiDemoCommands : public QObject {
public:
    // Answers the commands about form; state gives the scene's members (may be empty).
    // Watches the mouse events and the form's first paint and activation from now on.
    TUiDemoCommands(TForm* form, std::function<QJsonObject(TForm*)> state);
    ~TUiDemoCommands() override;

    // Answers the lines of standard input from now on (the program; tests call Answer).
    void ReadStandardInput();

    // The answer to one command line (without its line end); quit closes the form once
    // control is back in the event loop.
    QString Answer(const QString& line);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReadInput();
    void AnnounceReadyWhenActive();
    QJsonObject State() const;
    static void Print(const QString& line);

    TForm* FForm;
    std::function<QJsonObject(TForm*)> FState;
    QSocketNotifier* FInput = nullptr;
    QByteArray FPending;
    bool FPainted = false;
    bool FReady = false;
    bool FPointerSeen = false;
    QPoint FPointer;
    int FButtons = 0;
    int FHintsShown = 0;
};
