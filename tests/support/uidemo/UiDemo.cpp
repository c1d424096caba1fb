// The demo program's scene list, command line, start-up and pictures.
#include "support/uidemo/UiDemo.h"
#include "support/uidemo/UiDemoScenes.h"

#include "app/ProgramStartup.h"
#include "platform/gdiplus/GdiPlusStartup.h"
#include "platform/gui/Forms.h"
#include "ui/ribbon/VodRibbon.h"

#include <QCoreApplication>
#include <QRegularExpression>

// Holds the demo's scene table and what the program needs around it: checking the command line,
// composing the usage text, starting and finishing the libraries, and reporting a shown form's
// places or picture. The table is the shared source of the default scene, the accepted --scene
// names and the usage listing, so a new row appears in all of them. Parsing prints nothing itself:
// it hands back options or an error text. StartUiDemo has to succeed before a scene's form is
// built, and FinishUiDemo comes after the last use of the libraries.
const std::vector<TUiDemoScene>& UiDemoScenes()
{
    // Built on the first call and kept until the program exits, so the pointers that
    // FindUiDemoScene returns stay valid. The first row is the default scene: moving rows can
    // change what a plain start shows. A row ending in {} has an empty State function, which a
    // caller has to test before calling it.
    static const std::vector<TUiDemoScene> scenes = {
        {QStringLiteral("styles"),
            QStringLiteral("a row per toolbar style: dock colour, toolbar "
                           "background, caption bar, button faces, "
                           "glow buttons and caption glyphs"),
            BuildStylesScene, {}},
        {QStringLiteral("toolbars"),
            QStringLiteral("a horizontal toolbar with every kind of item, a "
                           "vertical one with rotated captions and one "
                           "holding a main menu's buttons"),
            BuildToolbarsScene, {}},
        {QStringLiteral("docking"),
            QStringLiteral("four dock panels with five toolbars to drag along "
                           "rows, between panels and out into floating "
                           "windows; the layout persists (--ini FILE, else "
                           "the registry store)"),
            BuildDockingScene, DockingSceneState},
        {QStringLiteral("menus"),
            QStringLiteral("a menu-bar toolbar showing the form's main menu, a docked "
                           "toolbar narrowed until it hides items into its option popup, "
                           "and ribbon groups on a stand-in page, one of them compact; the "
                           "layout persists (--ini FILE, else the registry store)"),
            BuildMenusScene, MenusSceneState},
        {QStringLiteral("ribbon"),
            QStringLiteral("a ribbon: five pages (two under a tab group), ten groups that "
                           "go from large buttons to labels, glyphs and compact buttons as the "
                           "form narrows, and a quick access toolbar (--tones NAME: its look)"),
            BuildRibbonScene, RibbonSceneState},
        {QStringLiteral("ribbonform"),
            QStringLiteral("the ribbon on a frameless ribbon form with a status bar: caption drag, "
                           "double click, edges and grip size it, ALT key tips, Ctrl+F1 collapses; "
                           "the collapsed state persists (--ini FILE, else the registry store)"),
            BuildRibbonFormScene, RibbonFormSceneState},
        {QStringLiteral("ribbonhints"),
            QStringLiteral("a ribbon page and a quick access toolbar with enabled and disabled "
                           "glow buttons, toolbar buttons and a disabled container, each with a "
                           "hint; the pager's ShowDisabledControlsHint starts off"),
            BuildRibbonHintsScene, RibbonHintsSceneState},
        {QStringLiteral("customizer"),
            QStringLiteral("a toolbar the user customizes from its option popup's \"Customize Standard\": "
                           "reorder, add commands and separators, edit buttons; the layout persists "
                           "(--ini FILE, else untitled.ini in the current folder)"),
            BuildCustomizerScene, CustomizerSceneState},
    };
    return scenes;
}

const TUiDemoScene* FindUiDemoScene(const QString& name)
{
    // The result points at the row in the shared table, so the caller must not free it. If two
    // rows had the same name, only the first would be found.
    for (const TUiDemoScene& scene : UiDemoScenes())
        if (scene.Name == name)
            return &scene;
    return nullptr;
}

namespace {

// "WxH" with both numbers from 1 to 10000; an empty size otherwise.
QSize ParseSize(const QString& text)
{
    // Five digits at most keep toInt far from overflow, the largest match being 99999. The pattern
    // still lets 0 and 10001 through, so the range is tested separately. "800x600" passes both;
    // "800x" and "-1x5" do not match at all.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,5})x([0-9]{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    const int width = match.captured(1).toInt(), height = match.captured(2).toInt();
    // The empty result doubles as the sign of failure: a default QSize is -1 by -1, which
    // isEmpty() reports as empty, while an accepted size never is.
    if (width < 1 || height < 1 || width > 10000 || height > 10000)
        return {};
    return {width, height};
}

} // namespace

QStringList UiDemoToneNames()
{
    // Both the check of --tones and the usage text read this list, and the usage text prints it in
    // this order.
    return {
        QStringLiteral("classic"), QStringLiteral("tones"), QStringLiteral("office2013"), QStringLiteral("office2019")};
}

// Walks the list by index because an option may take the next element as its value. The first
// mistake ends the parse; on success error keeps what the caller had in it. For --scene docking
// --size 800x600 --places the options are met at indexes 0, 2 and 4.
std::optional<TUiDemoOptions> ParseUiDemoArguments(const QStringList& arguments, QString& error)
{
    TUiDemoOptions options;
    // Set before the loop so that --scene simply overwrites it. front() needs a table with at
    // least one row.
    options.Scene = UiDemoScenes().front().Name;
    QStringList seen;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        static const QStringList known = {QStringLiteral("--scene"), QStringLiteral("--style"),
            QStringLiteral("--size"), QStringLiteral("--screenshot"), QStringLiteral("--places"),
            QStringLiteral("--ini"), QStringLiteral("--tones")};
        // Unknown names stop here, so the final else below can only mean --ini or --screenshot. A
        // new option needs both an entry in this list and a branch of its own, or its value would
        // be stored as the screenshot file.
        if (!known.contains(option)) {
            error = QStringLiteral("unknown option \"%1\"").arg(option);
            return std::nullopt;
        }
        if (seen.contains(option)) {
            error = QStringLiteral("%1 given twice").arg(option);
            return std::nullopt;
        }
        seen.append(option);
        // This option takes no value, so it has to leave the pass before the next element is
        // consumed as one.
        if (option == QLatin1String("--places")) {
            options.Places = true;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            error = QStringLiteral("%1 needs a value").arg(option);
            return std::nullopt;
        }
        // Advancing i makes the loop skip the value. The value is taken as it stands, even if it
        // looks like an option: --ini --places stores "--places" as the file name and leaves
        // Places false.
        const QString value = arguments[++i];
        if (option == QLatin1String("--scene")) {
            if (!FindUiDemoScene(value)) {
                error = QStringLiteral("unknown scene \"%1\"").arg(value);
                return std::nullopt;
            }
            options.Scene = value;
        } else if (option == QLatin1String("--style")) {
            if (!UiDemoStyleNames().contains(value)) {
                error = QStringLiteral("unknown style \"%1\"").arg(value);
                return std::nullopt;
            }
            options.Settings.Style = value;
        } else if (option == QLatin1String("--tones")) {
            if (!UiDemoToneNames().contains(value)) {
                error = QStringLiteral("unknown look \"%1\"").arg(value);
                return std::nullopt;
            }
            options.Settings.Tones = value;
        } else if (option == QLatin1String("--size")) {
            options.Settings.Size = ParseSize(value);
            if (options.Settings.Size.isEmpty()) {
                error = QStringLiteral("bad size \"%1\" (WxH, each from 1 to 10000)").arg(value);
                return std::nullopt;
            }
        } else {
            // An empty file name cannot be stored, because in the options it already means that
            // the option was not given: the registry store for IniFile, showing the form for
            // Screenshot.
            if (value.isEmpty()) {
                error = QStringLiteral("%1 needs a file name").arg(option);
                return std::nullopt;
            }
            (option == QLatin1String("--ini") ? options.Settings.IniFile : options.Screenshot) = value;
        }
    }
    return options;
}

QString UiDemoUsage()
{
    // A single arg() call fills both markers in one pass, so the text put in for %1 is not itself
    // searched for %2.
    QString text = QStringLiteral("usage: uidemo [--scene NAME] [--style NAME] [--size WxH] "
                                  "[--screenshot FILE] [--places] [--ini FILE]\n"
                                  "              [--tones NAME]\n"
                                  "  --scene NAME       the scene to show (default: %1)\n"
                                  "  --style NAME       show one toolbar style only\n"
                                  "  --size WxH         the form's size in pixels\n"
                                  "  --screenshot FILE  write the form's picture as PNG and exit\n"
                                  "  --places           once the form has painted, print where each named\n"
                                  "                     control is on the screen, then \"shown\"\n"
                                  "  --ini FILE         keep the scene's layout in this INI file\n"
                                  "                     (default: the registry store)\n"
                                  "  --tones NAME       the ribbon scene's look: %2\n"
                                  "Shown, the program prints \"ready\" once its form is active, and answers\n"
                                  "the commands state, shot FILE and quit on standard input.\n"
                                  "scenes:\n")
                       .arg(UiDemoScenes().front().Name, UiDemoToneNames().join(QStringLiteral(" ")));
    for (const TUiDemoScene& scene : UiDemoScenes())
        text += QStringLiteral("  %1  %2\n").arg(scene.Name, scene.Description);
    text += QStringLiteral("styles:\n  ") + UiDemoStyleNames().join(QStringLiteral(" ")) + QLatin1Char('\n');
    return text;
}

bool StartUiDemo(QString& missing)
{
    // GDI+ comes first so that a failure leaves the program's own units uninitialised; the caller
    // then only has the reason in missing to report.
    if (!InitializePlatformGdiPlus(&missing))
        return false;
    InitializeProgram();
    // The libraries that the program does not link register here, after the
    // program's own.
    RegisterRibbonClasses();
    return true;
}

void FinishUiDemo() { FinalizeProgram(); }

QString UiDemoPlaces(TForm* form)
{
    QString text;
    // Joins the widget's top left corner in screen coordinates with its size. A 400 by 300 form
    // named Demo whose client area starts at (100, 50) gives "place Demo 100 50 400 300".
    const auto line = [&](const QString& name, const QWidget* widget) {
        const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
        text += QStringLiteral("place %1 %2 %3 %4 %5\n")
                    .arg(name)
                    .arg(origin.x())
                    .arg(origin.y())
                    .arg(widget->width())
                    .arg(widget->height());
    };
    line(form->Name(), form);
    // findChildren searches the whole tree below the form, so controls nested in panels are listed
    // too. Unnamed ones are left out, as a reader of the lines could not tell them apart.
    for (const TControl* control : form->findChildren<TControl*>())
        if (!control->Name().isEmpty() && control->Visible())
            line(control->Name(), control);
    return text;
}

QImage UiDemoFormPicture(TForm* form)
{
    // This can run timers and handlers as well as paints; none of them may delete the form, which
    // is used right after.
    QCoreApplication::processEvents();
    // Popups are windows of their own and are missing from this picture; UiDemoPictureWithPopups
    // adds them.
    return form->grab().toImage();
}
