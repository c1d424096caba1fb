#pragma once
// The demo program of the styled UI library: no form of the program makes a
// toolbar styler, toolbar, dock panel or ribbon, so this program builds forms
// with them, for a person to look at and for the tests to render.
//
// A scene is a named builder of one form. `uidemo --scene NAME` starts the
// libraries as the program does (StartUiDemo), shows the scene's form until it
// closes (or writes its picture with --screenshot) and finalises them
// (FinishUiDemo). The in-process tests link this library and build the scenes
// directly.
//
// Thread-safety: UI thread only.
#include <QImage>
#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class TForm;

// What a scene is built for.
struct TUiDemoSettings {
    // The one toolbar style to show (a TToolBarStyle name), or empty for all.
    QString Style;
    // The form's size; an empty size lets the scene fit its content.
    QSize Size;
    // Where a scene that keeps a layout keeps it: this INI file, or when empty the
    // scene's own key in the registry store.
    QString IniFile;
    // The ribbon scene's look: "classic", "tones", "office2013" or "office2019" (empty:
    // classic).
    QString Tones;
};

// A scene: its name on the command line, a line for the usage text, the
// builder of its form, and optionally its own members of the answer to the
// "state" command (UiDemoCommands.h). The form has no owner: the caller frees it.
struct TUiDemoScene {
    QString Name;
    QString Description;
    std::function<TForm*(const TUiDemoSettings&)> Build;
    std::function<QJsonObject(TForm*)> State;
};

// The scenes, in the order the usage text lists them; the first is the default
// scene.
const std::vector<TUiDemoScene>& UiDemoScenes();
// The scene of that name (exact), or nullptr.
const TUiDemoScene* FindUiDemoScene(const QString& name);
// The names --style accepts: the toolbar styles, in their declaration order.
QStringList UiDemoStyleNames();
// The names --tones accepts: classic, tones, office2013, office2019.
QStringList UiDemoToneNames();

// The command line of uidemo.
struct TUiDemoOptions {
    QString Scene;
    TUiDemoSettings Settings;
    // Where --screenshot writes the form's picture (PNG); empty: show the form.
    QString Screenshot;
    // --places: print where the controls are once the form has painted (UiDemoPlaces).
    bool Places = false;
};
// Reads the arguments after the program name: --scene NAME, --style NAME,
// --size WxH (both from 1 to 10000), --screenshot FILE, --places, --ini FILE,
// --tones NAME (UiDemoToneNames), each at most once.
// Without --scene the first scene is shown. Returns the options, or nullopt
// with error set to what was wrong.
std::optional<TUiDemoOptions> ParseUiDemoArguments(const QStringList& arguments, QString& error);
// The usage text (several lines, ending with a newline), listing the scenes and
// styles.
QString UiDemoUsage();

// The program's start-up and finalisation, as wirelook's main runs them (the Qt
// application object exists before and after): the program's units, then the
// libraries the program does not link. StartUiDemo returns false with the
// reason when GDI+ cannot be loaded.
bool StartUiDemo(QString& missing);
void FinishUiDemo();

// Where the form and its visible named controls are on the screen, a line each:
// "place <Name> <x> <y> <width> <height>" (the form first). What --places prints,
// for the tests that drive the running program with real input.
QString UiDemoPlaces(TForm* form);

// The picture of a shown form once it is laid out: pending events are run
// first, so the form's layout and its controls' first paints have happened.
QImage UiDemoFormPicture(TForm* form);
