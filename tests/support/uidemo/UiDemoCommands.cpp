// The command reader of a shown uidemo form.
#include "support/uidemo/UiDemoCommands.h"

#include "support/uidemo/UiDemo.h"

#include "platform/core/Properties.h"
#include "platform/gui/FormFrame.h"
#include "platform/gui/Forms.h"
#include "ui/controls/VodMenusWindow.h"
#include "ui/ribbon/VodCustomizeOption.h"
#include "ui/toolbar/VodFloatingWindow.h"
#include "ui/toolbar/VodOptionSelector.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarPopup.h"
#include "ui/toolbar/VodToolBarRibbon.h"

#include <QApplication>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

// Lets a test drive a shown form over standard input and output, and describes the form and its
// open popups as JSON. A line goes from ReadInput, which cuts it out of the bytes read, through
// Answer to Print. For "state", the scene's own function, the values recorded by the event filter
// and the popup functions are merged into one object. The filter also works with the first-paint
// callback to decide when "ready" is printed. Closing the form and opening the system menu are
// queued, so that their answers go out first.
QJsonObject UiDemoRectJson(const QRect& rect)
{
    return {{QStringLiteral("x"), rect.x()}, {QStringLiteral("y"), rect.y()}, {QStringLiteral("width"), rect.width()},
        {QStringLiteral("height"), rect.height()}};
}

// Moves the rectangle by the screen position of the widget's client origin: (5, 6) sized 20 by 10
// in a widget at (100, 50) becomes (105, 56), same size. The rectangle must be in this widget's
// coordinates, not its parent's. Null for an empty one keeps a test from aiming at it.
QJsonValue UiDemoScreenRectJson(const QWidget* widget, const QRect& rect)
{
    if (rect.isEmpty())
        return QJsonValue::Null;
    return UiDemoRectJson(rect.translated(widget->mapToGlobal(QPoint(0, 0))));
}

namespace {

// Right and Bottom lie just outside the rectangle, so plain differences give the size: Left 10,
// Top 20, Right 110, Bottom 45 becomes 100 by 25 at (10, 20).
QRect QRectOf(const TRect& rect)
{
    return QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
}

// The ampersand that marks an access key is dropped, so "&Open" is reported as "Open". The caption
// is copied first because remove() changes the string in place.
QJsonObject Entry(const QString& caption, const QWidget* widget, const QRect& rect)
{
    return {{QStringLiteral("caption"), QString(caption).remove(u'&')},
        {QStringLiteral("rect"), UiDemoScreenRectJson(widget, rect)}};
}

QJsonArray MenuEntries(const QMenu* menu)
{
    QJsonArray entries;
    const auto* styled = dynamic_cast<const TVodPopupMenuWindow*>(menu);
    for (const QAction* action : menu->actions()) {
        // Only a TVodPopupMenuWindow can lead from an action to its TMenuItem. For another QMenu
        // item stays null, and the entry falls back to the action's own checked state and an empty
        // name.
        const TMenuItem* item = styled ? styled->ItemOf(action) : nullptr;
        if (!action->isVisible() || action->isSeparator() || (item && item->IsLine()))
            continue;
        // The cast is there only because actionGeometry takes a non-const pointer; the action is
        // not changed.
        QJsonObject entry = Entry(action->text(), menu, menu->actionGeometry(const_cast<QAction*>(action)));
        entry.insert(QStringLiteral("name"), item ? item->Name() : QString());
        entry.insert(QStringLiteral("checked"), item ? item->Checked() : action->isChecked());
        entry.insert(QStringLiteral("hot"), menu->activeAction() == action);
        entries.append(entry);
    }
    return entries;
}

// The class of the window's panel decides the result: one entry for a TCustomizeOption, the listed
// controls and buttons for a TControlSelectorPanel, and an empty array for anything else.
QJsonArray OptionEntries(const TOptionSelectorWindow* window)
{
    QJsonArray entries;
    // A customizer's entry ("Customize <toolbar caption>") in a window of its own.
    if (const auto* customize = dynamic_cast<const TCustomizeOption*>(window->OptionsPanel())) {
        entries.append(Entry(customize->CustomizeText(), customize, QRectOf(customize->ButtonRect())));
        return entries;
    }
    const auto* panel = dynamic_cast<const TControlSelectorPanel*>(window->OptionsPanel());
    if (!panel)
        return entries;
    const TDbgList& controls = panel->ControlList();
    // Null slots in the list are skipped. A control's rect() is in its own coordinates, so the
    // control itself is passed as the widget to translate from.
    for (int i = 0; i < controls.Count(); ++i)
        if (const auto* control = static_cast<const TControl*>(controls.ItemsEx(i))) {
            QJsonObject entry = Entry(control->Caption(), control, control->rect());
            entry.insert(QStringLiteral("name"), control->Name());
            entries.append(entry);
        }
    // The rectangles of these two buttons are translated from the panel, unlike those of the
    // controls above. Each is listed only while the panel shows it.
    if (panel->ShowAddAndRemoveBtn())
        entries.append(Entry(panel->AddAndRemoveBtn().Caption(), panel, QRectOf(panel->AddAndRemoveBtn().BRect())));
    if (panel->ShowOptionsBtn())
        entries.append(Entry(panel->OptionsBtn().Caption(), panel, QRectOf(panel->OptionsBtn().BRect())));
    return entries;
}

QJsonArray ListEntries(const TATBPopupWindow* window)
{
    QJsonArray entries;
    const TATBPopupPanel* panel = window->PopupPanel();
    const TATBMenuItem* items = panel ? panel->Items() : nullptr;
    if (!items)
        return entries;
    // The index counts hidden rows too, because HotItem() is compared with it: with row 0 hidden
    // and HotItem() at 1, the first entry reported is the hot one.
    for (int i = 0; i < items->Count(); ++i) {
        const TATBMenuItem* item = items->GetItem(i);
        if (!item->Visible())
            continue;
        QJsonObject entry = Entry(item->Caption(), panel, QRectOf(item->BoundRect()));
        entry.insert(QStringLiteral("checked"), item->Checked());
        entry.insert(QStringLiteral("hot"), panel->HotItem() == i);
        entry.insert(QStringLiteral("children"), item->HasChildren());
        entries.append(entry);
    }
    return entries;
}

QJsonArray ToolBarEntries(const TVodCustomToolBar* toolBar)
{
    QJsonArray entries;
    // A null toolbar ends the loop at once and gives an empty array, so the caller need not test
    // for it.
    for (int i = 0; toolBar && i < toolBar->ToolBarControlCount(); ++i) {
        const TControl* item = toolBar->ToolBarControls(i);
        if (!item->isVisible())
            continue;
        QJsonObject entry = Entry(item->Caption(), item, item->rect());
        entry.insert(QStringLiteral("name"), item->Name());
        entries.append(entry);
    }
    return entries;
}

} // namespace

std::vector<QWidget*> UiDemoOpenPopups()
{
    std::vector<QWidget*> popups;
    // A snapshot of windows owned elsewhere: use the pointers before control returns to the event
    // loop, where a popup may close. Floating toolbars are ruled out by class, whatever their
    // window type.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && (window->windowType() == Qt::Popup || window->windowType() == Qt::Tool)
            && !dynamic_cast<TFloatingWindow*>(window))
            popups.push_back(window);
    return popups;
}

QImage UiDemoPictureWithPopups(TForm* form)
{
    // Taken first because it runs pending events, which may open, move or close popups. The
    // geometry and the popup list read afterwards then belong to the same moment.
    const QImage formPicture = UiDemoFormPicture(form);
    QRect area = form->geometry();
    const std::vector<QWidget*> popups = UiDemoOpenPopups();
    // Grows the area to cover each popup. A 200 by 100 form at (100, 100) and a 100 by 100 popup
    // at (50, 150) give 250 by 150 from (50, 100), so the form is drawn at (50, 0) and the popup
    // at (0, 50).
    for (QWidget* popup : popups)
        area |= popup->geometry();
    QImage picture(area.size(), QImage::Format_RGB32);
    picture.fill(QColor(0x40, 0x40, 0x40));
    QPainter painter(&picture);
    painter.drawImage(form->geometry().topLeft() - area.topLeft(), formPicture);
    // Drawn in list order: where two popups overlap, the later one covers the earlier.
    for (QWidget* popup : popups)
        painter.drawImage(popup->geometry().topLeft() - area.topLeft(), popup->grab().toImage());
    return picture;
}

QJsonArray UiDemoPopupsJson()
{
    QJsonArray popups;
    for (QWidget* window : UiDemoOpenPopups()) {
        // A TComponent supplies its own class name and Name; another widget is reported under its
        // Qt meta-object's class name, with an empty name. A window that matches none of the kinds
        // below is still listed, without entries.
        const auto* component = dynamic_cast<const TComponent*>(window);
        QJsonArray entries;
        if (const auto* menu = qobject_cast<const QMenu*>(window))
            entries = MenuEntries(menu);
        else if (const auto* options = dynamic_cast<const TOptionSelectorWindow*>(window))
            entries = OptionEntries(options);
        else if (const auto* list = dynamic_cast<const TATBPopupWindow*>(window))
            entries = ListEntries(list);
        else if (const auto* compact = dynamic_cast<const IVodCompactWindow*>(window))
            entries = ToolBarEntries(compact->ToolBar());
        popups.append(QJsonObject {
            {QStringLiteral("class"),
                component ? component->ClassName() : QString::fromLatin1(window->metaObject()->className())},
            {QStringLiteral("name"), component ? component->Name() : QString()},
            {QStringLiteral("rect"), UiDemoRectJson(window->geometry())},
            {QStringLiteral("entries"), entries},
        });
    }
    return popups;
}

// The form is kept as a bare pointer and not owned, so it has to be alive whenever a command is
// answered or the filter handles an activation.
TUiDemoCommands::TUiDemoCommands(TForm* form, std::function<QJsonObject(TForm*)> state)
    : FForm(form)
    , FState(std::move(state))
{
    // On the application object the filter also sees the events of hints, popups and floating
    // windows, not just the form's.
    qApp->installEventFilter(this);
    // The call may already be queued when this object or the form goes.
    PostAfterFirstPaint(form, [self = QPointer<TUiDemoCommands>(this), window = QPointer<QWidget>(form)] {
        if (!self || !window)
            return;
        // Set before the check below, which tests it. If the form is already active, that check
        // prints "ready"; otherwise the later WindowActivate event leads to it.
        self->FPainted = true;
        if (!window->isActiveWindow())
            window->activateWindow();
        self->AnnounceReadyWhenActive();
    });
}

TUiDemoCommands::~TUiDemoCommands()
{
    qApp->removeEventFilter(this);
}

void TUiDemoCommands::ReadStandardInput()
{
    // A second notifier on the same descriptor would compete with the first for the input.
    if (FInput)
        return;
    FInput = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(FInput, &QSocketNotifier::activated, this, [this] { ReadInput(); });
}

void TUiDemoCommands::Print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    // Output to a pipe is buffered, so without the flush a test could wait for an answer that has
    // not left the program.
    std::fflush(stdout);
}

void TUiDemoCommands::AnnounceReadyWhenActive()
{
    // Called after the first paint and after activations of the form, so whichever condition is
    // met last triggers the line. FReady keeps it from being printed twice.
    if (FReady || !FPainted || !FForm->isActiveWindow())
        return;
    FReady = true;
    Print(QStringLiteral("ready"));
}

bool TUiDemoCommands::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The position is global, so it does not depend on which widget receives the event, and an
        // event passed on to a parent just stores the same values again. buttons() is the state
        // after the event: releasing the only held button records 0.
        FPointerSeen = true;
        FPointer = mouse->globalPosition().toPoint();
        FButtons = int(mouse->buttons());
        break;
    }
    case QEvent::Show:
        // Counting show events catches a hint that has already gone again by the next "state".
        if (qobject_cast<THintWindow*>(watched))
            ++FHintsShown;
        break;
    // The form asks for activation back only until "ready" is out; after that, other windows may
    // keep it.
    case QEvent::WindowActivate:
        if (watched == FForm) {
            // After the activation has been handled everywhere.
            QTimer::singleShot(0, this, [this] { AnnounceReadyWhenActive(); });
        } else if (!FReady && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            // A window manager may give the focus to a window the form shows with it (a
            // floating toolbar mapped after the form): the form asks for it back.
            FForm->activateWindow();
        }
        break;
    default: break;
    }
    // The filter only observes: returning true would keep the event from its receiver.
    return false;
}

void TUiDemoCommands::ReadInput()
{
    char buffer[4096];
    // Reads the descriptor directly, as the notifier watches it; bytes held in a stdio buffer
    // would not wake the notifier again.
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // At the end of input the descriptor stays readable, so a notifier left enabled would fire
    // without pause.
    if (count <= 0) {
        // End of input (or an input that cannot be read): nothing more comes.
        FInput->setEnabled(false);
        return;
    }
    FPending.append(buffer, count);
    // One read may bring several lines or part of one. After "sta" and then "te\nqu", "state" is
    // answered and "qu" waits for its line end.
    for (qsizetype end = FPending.indexOf('\n'); end >= 0; end = FPending.indexOf('\n')) {
        // Decoding whole lines only keeps a UTF-8 character split between two reads intact.
        const QString line = QString::fromUtf8(FPending.left(end)).trimmed();
        FPending.remove(0, end + 1);
        if (!line.isEmpty())
            Print(Answer(line));
    }
}

QJsonObject TUiDemoCommands::State() const
{
    // The scene's members go in first; insert replaces an equal key, so the general members below
    // win over a scene's member of the same name.
    QJsonObject state = FState ? FState(FForm) : QJsonObject();
    state.insert(QStringLiteral("form"), UiDemoRectJson(FForm->geometry()));
    // With the window manager's decoration, once it has framed the form.
    state.insert(QStringLiteral("frame"), UiDemoRectJson(FForm->frameGeometry()));
    // Sent as text because a JSON number is read as a double, which cannot hold every 64-bit id
    // exactly.
    state.insert(QStringLiteral("window"), QString::number(FForm->winId()));
    QJsonValue active = QJsonValue::Null;
    if (const QWidget* window = QApplication::activeWindow()) {
        const auto* component = dynamic_cast<const TComponent*>(window);
        active = component && !component->Name().isEmpty() ? component->Name()
                                                           : QString::fromLatin1(window->metaObject()->className());
    }
    state.insert(QStringLiteral("active"), active);
    state.insert(QStringLiteral("pointer"),
        FPointerSeen ? QJsonValue(QJsonObject {{QStringLiteral("x"), FPointer.x()}, {QStringLiteral("y"), FPointer.y()},
            {QStringLiteral("buttons"), FButtons}})
                     : QJsonValue(QJsonValue::Null));
    state.insert(QStringLiteral("popups"), UiDemoPopupsJson());
    // The hint window may be null, which gives an empty text. Its rectangle is read only while a
    // hint is showing, and that branch relies on the window existing.
    const THintWindow* hint = HintService->HintWindow();
    const TControl* hintControl = HintService->HintControl();
    state.insert(QStringLiteral("hint"),
        QJsonObject {{QStringLiteral("showing"), HintService->HintShowing()},
            {QStringLiteral("text"), hint ? hint->Caption() : QString()},
            {QStringLiteral("rect"),
                HintService->HintShowing() ? UiDemoScreenRectJson(hint, hint->rect()) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("control"), hintControl ? QJsonValue(hintControl->Name()) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("shown"), FHintsShown}});
    return state;
}

// Returns the answer without printing it, so a test can call it directly. The argument keeps its
// inner spaces: "shot my file.png" writes "my file.png". A command that takes no argument falls
// through to the unknown-command answer when given one.
QString TUiDemoCommands::Answer(const QString& line)
{
    const QString command = line.section(u' ', 0, 0);
    const QString argument = line.section(u' ', 1).trimmed();
    // The compact form has no line breaks, which keeps the answer to one line.
    if (command == QLatin1String("state") && argument.isEmpty())
        return QString::fromUtf8(QJsonDocument(State()).toJson(QJsonDocument::Compact));
    if (command == QLatin1String("shot")) {
        if (argument.isEmpty())
            return QStringLiteral("error shot needs a file name");
        QScreen* screen = QApplication::primaryScreen();
        const QPixmap picture = screen ? screen->grabWindow(0) : QPixmap();
        if (picture.isNull())
            return QStringLiteral("error the screen cannot be read");
        // The format is named, so the file's suffix does not choose it.
        if (!picture.save(argument, "PNG"))
            return QStringLiteral("error cannot write \"%1\"").arg(argument);
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("repaint") && argument.isEmpty()) {
        FForm->Repaint();
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("quit") && argument.isEmpty()) {
        // Closing waits for the event loop, so "ok" is printed first. With the form as context,
        // the call is dropped if the form is deleted before then.
        QTimer::singleShot(0, FForm, [form = FForm] { form->Close(); });
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("set")) {
        const QString name = argument.section(u' ', 0, 0);
        const QString property = argument.section(u' ', 1, 1);
        // Everything after the second space belongs to the value: "set Panel1 Caption Two words"
        // sets "Two words". An empty value is refused below, so this command cannot clear a text.
        const QString value = argument.section(u' ', 2).trimmed();
        TComponent* component = FForm->FindComponent(name);
        if (!component || property.isEmpty() || value.isEmpty())
            return QStringLiteral("error set needs a component of the form, a property and a value");
        try {
            SetPropValue(component, property, value);
        } catch (const Exception& error) {
            // An Exception thrown while setting becomes the answer, so it does not escape into the
            // event loop and the test is not left waiting.
            return QStringLiteral("error ") + error.Message();
        }
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("sysmenu")) {
        bool xOk = false, yOk = false;
        const int x = argument.section(u' ', 0, 0).toInt(&xOk);
        // Takes the whole rest of the line, so "sysmenu 10 20 30" fails on "20 30" and the extra
        // number is not ignored.
        const int y = argument.section(u' ', 1).trimmed().toInt(&yOk);
        if (!xOk || !yOk)
            return QStringLiteral("error sysmenu needs X Y");
        QTimer::singleShot(0, FForm, [form = FForm, x, y] {
            // A result of 0 carries out no command.
            if (const unsigned chosen = TrackSystemMenu(form, TPoint {x, y}))
                PerformSystemCommand(form, chosen);
        });
        return QStringLiteral("ok");
    }
    return QStringLiteral("error unknown command: ") + line;
}
