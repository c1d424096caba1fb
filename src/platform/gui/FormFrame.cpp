/*
 * Decides which system commands a form offers, shows them as a menu and carries them out, and
 * moves or resizes the form. SystemMenuEntries holds the rules; the menu and SystemMenuState are
 * both derived from it, so a command that is greyed or absent in the menu is also refused by
 * PerformSystemCommand. Moves and resizes first ask the window manager while the left button is
 * held. When that does not apply or fails, a TFormFollower, kept in Follower, filters the
 * application's events until it finishes and deletes itself.
 */
#include "platform/gui/FormFrame.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

namespace {

bool HasIcon(const TCustomForm* form, TBorderIcon icon)
{
    return (form->BorderIcons() & BorderIconBit(icon)) != 0;
}

bool IsSizeable(const TCustomForm* form)
{
    return form->BorderStyle() == bsSizeable || form->BorderStyle() == bsSizeToolWin;
}

// Dialog and tool-window frames carry no minimize or maximize box whatever BorderIcons say.
bool HasMinMaxBoxes(const TCustomForm* form)
{
    const TBorderStyle style = form->BorderStyle();
    return style == bsNone || style == bsSingle || style == bsSizeable;
}

QString SystemCommandCaption(unsigned command)
{
    switch (command) {
    case SC_RESTORE: return QStringLiteral("&Restore");
    case SC_MOVE: return QStringLiteral("&Move");
    case SC_SIZE: return QStringLiteral("&Size");
    case SC_MINIMIZE: return QStringLiteral("Mi&nimize");
    case SC_MAXIMIZE: return QStringLiteral("Ma&ximize");
    case SC_CLOSE: return QStringLiteral("&Close\tAlt+F4");
    default: return {};
    }
}

// The form following the pointer after a move or resize began: under a mouse and keyboard
// grab, it watches every mouse and key event of the application until the end (the release
// of the held button, or a click when nothing was held at the start).
class TFormFollower : public QObject {
public:
    enum class TEnd { Release, Click };

    // pressedAt replaces the current pointer position as the zero point. If the drag began at x
    // 100 and the pointer is at 108 by now, a move to 110 shifts the form by 10, not by 2.
    TFormFollower(TCustomForm* form, Qt::Edges edges, TEnd end, std::optional<QPoint> pressedAt = std::nullopt)
        : FForm(form)
        , FEdges(edges)
        , FEnd(end)
        , FStartPosition(form->pos())
        , FStartGeometry(form->geometry())
    {
        if (FEdges.toInt() != 0 && FEnd == TEnd::Click) {
            // From the menu: the pointer takes the bottom-right corner.
            FEdges = Qt::RightEdge | Qt::BottomEdge;
            QCursor::setPos(form->mapToGlobal(QPoint(form->width() - 1, form->height() - 1)));
        }
        // Read after the pointer may have been put on the corner, so that a resize from the menu
        // counts from there.
        FStartPointer = pressedAt.value_or(QCursor::pos());
        FLastPointer = FStartPointer;
        qApp->installEventFilter(this);
        form->grabMouse();
        form->grabKeyboard();
    }

    TCustomForm* Form() const { return FFinished ? nullptr : FForm; }

    // Ends the following where the form is; deletes this follower later. A form whose
    // destruction has begun only loses its grabs: it is told nothing.
    void Finish(bool FormDestroying = false)
    {
        if (FFinished)
            return;
        // Set before anything is sent: a handler of WM_EXITSIZEMOVE may start another move, and
        // FollowPointer would then call Finish on this follower again.
        FFinished = true;
        qApp->removeEventFilter(this);
        FForm->releaseKeyboard();
        FForm->releaseMouse();
        if (!FormDestroying)
            FForm->Perform(WM_EXITSIZEMOVE, FEdges ? 1 : 0, MakeMousePos(FLastPointer.x(), FLastPointer.y()));
        // Finish can run inside this object's own eventFilter, so the object must outlive the
        // call. Until it is deleted, Form() answers nullptr.
        deleteLater();
    }

protected:
    // Presses, releases and keys are swallowed, so no control reacts to them while the form
    // follows the pointer. Pointer moves are used here and still passed on.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (FFinished)
            return false;
        switch (event->type()) {
        case QEvent::MouseMove:
            if (!FClicked)
                Follow(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            // Others watching the pointer still see it.
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (FEnd == TEnd::Click) {
                Follow(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
                // The click's release ends it, so the form never sees the click.
                FClicked = true;
            }
            return true;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // With TEnd::Click a release counts only after a press seen here, so a stray release
            // does not end the move at once. With TEnd::Release only the left button counts, and
            // the form takes a last step to the release point.
            if (FEnd == TEnd::Click ? FClicked : mouse->button() == Qt::LeftButton) {
                if (!FClicked)
                    Follow(mouse->globalPosition().toPoint());
                Finish();
            }
            return true;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape) {
                // The start geometry undoes a move as well as a resize. Finish still sends
                // WM_EXITSIZEMOVE afterwards.
                FForm->setGeometry(FStartGeometry);
                Finish();
            } else if (key == Qt::Key_Return || key == Qt::Key_Enter)
                Finish();
            return true;
        }
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride: return true;
        default: return false;
        }
    }

private:
    // Each step is worked out from the start position, not from the last one, so a pointer that
    // overshoots a size limit and comes back picks the edge up again where it left it.
    void Follow(QPoint pointer)
    {
        FLastPointer = pointer;
        const QPoint delta = pointer - FStartPointer;
        if (!FEdges) {
            FForm->move(FStartPosition + delta);
            return;
        }
        const int minWidth = qMax(FForm->minimumWidth(), 1);
        const int minHeight = qMax(FForm->minimumHeight(), 1);
        const int maxWidth = FForm->maximumWidth();
        const int maxHeight = FForm->maximumHeight();
        // The right of a QRect is left + width - 1, hence the ones in the limits. With left 100,
        // width 200 and a minimum of 50, right is 299 and the left edge stops at 250, which leaves
        // 50 columns. The opposite edge stays put.
        QRect rect = FStartGeometry;
        if (FEdges.testFlag(Qt::LeftEdge))
            rect.setLeft(qBound(rect.right() + 1 - maxWidth, rect.left() + delta.x(), rect.right() + 1 - minWidth));
        if (FEdges.testFlag(Qt::RightEdge))
            rect.setRight(qBound(rect.left() - 1 + minWidth, rect.right() + delta.x(), rect.left() - 1 + maxWidth));
        if (FEdges.testFlag(Qt::TopEdge))
            rect.setTop(qBound(rect.bottom() + 1 - maxHeight, rect.top() + delta.y(), rect.bottom() + 1 - minHeight));
        if (FEdges.testFlag(Qt::BottomEdge))
            rect.setBottom(qBound(rect.top() - 1 + minHeight, rect.bottom() + delta.y(), rect.top() - 1 + maxHeight));
        FForm->setGeometry(rect);
    }

    // Valid until Finish: a form that goes ends the following first (EndFormFollowingOf).
    TCustomForm* FForm;
    Qt::Edges FEdges;
    TEnd FEnd;
    QPoint FStartPosition;
    QRect FStartGeometry;
    QPoint FStartPointer;
    QPoint FLastPointer;
    bool FClicked = false;
    bool FFinished = false;
};

// Becomes null by itself when the follower is deleted; until then it may still point to one that
// has finished.
QPointer<TFormFollower> Follower;

void FollowPointer(TCustomForm* form, Qt::Edges edges, bool fromMenu, std::optional<QPoint> pressedAt = std::nullopt)
{
    if (Follower)
        Follower->Finish();
    Follower = new TFormFollower(
        form, edges, fromMenu ? TFormFollower::TEnd::Click : TFormFollower::TEnd::Release, pressedAt);
}

// The form's window when it has one that is shown.
QWindow* ShownWindow(TCustomForm* form)
{
    // A form placed inside another control has no window of its own to move.
    if (!form || !form->isWindow() || !form->isVisible())
        return nullptr;
    return form->windowHandle();
}

bool LeftButtonHeld()
{
    return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
}

} // namespace

Qt::Edges SizingEdges(int HitTest)
{
    switch (HitTest) {
    case HTLEFT: return Qt::LeftEdge;
    case HTRIGHT: return Qt::RightEdge;
    case HTTOP: return Qt::TopEdge;
    case HTTOPLEFT: return Qt::TopEdge | Qt::LeftEdge;
    case HTTOPRIGHT: return Qt::TopEdge | Qt::RightEdge;
    case HTBOTTOM: return Qt::BottomEdge;
    case HTBOTTOMLEFT: return Qt::BottomEdge | Qt::LeftEdge;
    case HTBOTTOMRIGHT: return Qt::BottomEdge | Qt::RightEdge;
    default: return {};
    }
}

TCursor SizingCursor(int HitTest)
{
    switch (HitTest) {
    case HTLEFT:
    case HTRIGHT: return crSizeWE;
    case HTTOP:
    case HTBOTTOM: return crSizeNS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return crSizeNWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return crSizeNESW;
    default: return crDefault;
    }
}

// Size, Minimize and Maximize are left out, not greyed, when the frame or BorderIcons lack them.
// The order here is the order shown, with Close last, where TrackSystemMenu puts its separator.
std::vector<TSystemMenuEntry> SystemMenuEntries(const TCustomForm* Form)
{
    if (!Form || !HasIcon(Form, biSystemMenu))
        return {};
    const TWindowState state = Form->WindowState();
    const bool normal = state == wsNormal;
    std::vector<TSystemMenuEntry> entries;
    entries.push_back({SC_RESTORE, !normal});
    entries.push_back({SC_MOVE, normal});
    if (IsSizeable(Form))
        entries.push_back({SC_SIZE, normal});
    if (HasMinMaxBoxes(Form) && HasIcon(Form, biMinimize))
        entries.push_back({SC_MINIMIZE, state != wsMinimized});
    if (HasMinMaxBoxes(Form) && HasIcon(Form, biMaximize))
        entries.push_back({SC_MAXIMIZE, state != wsMaximized});
    entries.push_back({SC_CLOSE, true});
    return entries;
}

// Missing entries keep their false default, so a form without biSystemMenu has every command
// disabled, Close included.
TSystemMenuState SystemMenuState(const TCustomForm* Form)
{
    TSystemMenuState state;
    for (const TSystemMenuEntry& entry : SystemMenuEntries(Form))
        switch (entry.Command) {
        case SC_RESTORE: state.Restore = entry.Enabled; break;
        case SC_MOVE: state.Move = entry.Enabled; break;
        case SC_SIZE: state.Size = entry.Enabled; break;
        case SC_MINIMIZE: state.Minimize = entry.Enabled; break;
        case SC_MAXIMIZE: state.Maximize = entry.Enabled; break;
        case SC_CLOSE: state.Close = entry.Enabled; break;
        default: break;
        }
    return state;
}

// Only reports the choice and carries nothing out. Each action holds its command as data, and exec
// runs its own event loop until the menu closes.
unsigned TrackSystemMenu(TCustomForm* Form, TPoint ScreenPoint)
{
    const std::vector<TSystemMenuEntry> entries = SystemMenuEntries(Form);
    if (entries.empty())
        return 0;
    QPointer<TCustomForm> form(Form);
    QMenu menu(Form);
    menu.setObjectName(QStringLiteral("SystemMenu"));
    for (const TSystemMenuEntry& entry : entries) {
        if (entry.Command == SC_CLOSE)
            menu.addSeparator();
        QAction* action = menu.addAction(SystemCommandCaption(entry.Command));
        action->setData(entry.Command);
        action->setEnabled(entry.Enabled);
        if (entry.Command == SC_CLOSE) {
            // The default entry, as a double click on the menu's icon would choose.
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
        }
    }
    const QAction* chosen = menu.exec(QPoint(ScreenPoint.X, ScreenPoint.Y));
    if (!form || !chosen)
        return 0;
    return chosen->data().toUInt();
}

void PerformSystemCommand(TCustomForm* Form, unsigned Command)
{
    if (!Form)
        return;
    // 0xF012 splits into SC_MOVE and detail 2, a drag with the button held; plain 0xF010 has
    // detail 0 and is the menu's move.
    const unsigned command = Command & 0xFFF0;
    const unsigned detail = Command & 0x000F;
    const TSystemMenuState state = SystemMenuState(Form);
    switch (command) {
    case SC_RESTORE:
        if (!state.Restore)
            return;
        // A minimized form returns to the state it had before (maximized or normal).
        if (Form->windowState() & Qt::WindowMinimized)
            Form->setWindowState(Form->windowState() & ~Qt::WindowMinimized);
        else
            Form->SetWindowState(wsNormal);
        break;
    case SC_MINIMIZE:
        // Adds the minimized flag and keeps the maximized one, so that Restore can bring back a
        // maximized form. SetWindowState(wsMinimized) would drop it.
        if (state.Minimize)
            Form->setWindowState(Form->windowState() | Qt::WindowMinimized);
        break;
    case SC_MAXIMIZE:
        if (state.Maximize)
            Form->SetWindowState(wsMaximized);
        break;
    case SC_CLOSE:
        if (state.Close)
            Form->Close();
        break;
    case SC_MOVE:
        if (state.Move)
            StartFormMove(Form, detail == 0);
        break;
    case SC_SIZE: {
        if (!state.Size)
            return;
        // The WMSZ_ edges: left, right, top, top-left, top-right, bottom, bottom-left,
        // bottom-right.
        static const Qt::Edges edges[] = {{}, Qt::LeftEdge, Qt::RightEdge, Qt::TopEdge, Qt::TopEdge | Qt::LeftEdge,
            Qt::TopEdge | Qt::RightEdge, Qt::BottomEdge, Qt::BottomEdge | Qt::LeftEdge, Qt::BottomEdge | Qt::RightEdge};
        // Detail 0 is the menu's resize, so entry 0 of the table only fills the place. Detail 8
        // picks the bottom-right corner; 9 to 15 do nothing.
        if (detail == 0)
            StartFormResize(Form, Qt::BottomEdge | Qt::RightEdge, true);
        else if (detail <= 8)
            StartFormResize(Form, edges[detail], false);
        break;
    }
    default: break;
    }
}

void StartFormMove(TCustomForm* Form, bool FromMenu, std::optional<QPoint> PressedAt)
{
    QWindow* window = ShownWindow(Form);
    if (!window)
        return;
    // startSystemMove returns false when the platform cannot run the move; the form then follows
    // the pointer under our own grab.
    if (!FromMenu && LeftButtonHeld() && window->startSystemMove())
        return;
    FollowPointer(Form, {}, FromMenu, FromMenu ? std::nullopt : PressedAt);
}

void StartFormResize(TCustomForm* Form, Qt::Edges Edges, bool FromMenu)
{
    QWindow* window = ShownWindow(Form);
    // Empty edges must stop here, because FollowPointer takes them to mean a move.
    if (!window || !Edges)
        return;
    if (!FromMenu && LeftButtonHeld() && window->startSystemResize(Edges))
        return;
    FollowPointer(Form, Edges, FromMenu);
}

TCustomForm* FormFollowingPointer()
{
    // A finished follower answers nullptr although Follower may still point to it.
    return Follower ? Follower->Form() : nullptr;
}

void EndFormFollowingOf(const TCustomForm* Form)
{
    // Passing true keeps WM_EXITSIZEMOVE from a form whose destructor is already running.
    if (Follower && Follower->Form() == Form)
        Follower->Finish(true);
}
