// The menu loop state of the menu bars and the filters that drive it.
#include "ui/toolbar/VodToolBarMenuHooks.h"

#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"
#include "platform/gui/Menus.h"
#include "ui/controls/VodMenus.h"
#include "ui/controls/VodMenusWindow.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarControl.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

// The state of the menu loop, shared by the filters and the functions below. RemoveMenuFilterHook
// clears the toolbar, button index, last item and key flag; InstallMenuFilterHook sets the other
// two, the modal flag and the mouse position, afresh.
TVodCustomToolBar* MenuHookToolBar = nullptr;
int MenuHookButtonIndex = -1;
TMenuItem* MenuHookLastItem = nullptr;
// True means that the popup about to close does not end the loop. MenuFilterCloseUp reads it, and
// each highlighted item sets it back to false.
bool MenuHookStillModal = false;
TPoint MenuHookLastMousePos {0, 0};
bool MenuHookKeyPosted = false;
TVodCustomToolBar* MenuKeyToolBar = nullptr;

namespace {

// A window of the popup the tracked toolbar shows now, or nullptr.
TVodPopupMenuWindow* TrackedWindow(QObject* watched)
{
    if (!MenuHookToolBar || !watched->isWidgetType())
        return nullptr;
    auto* window = dynamic_cast<TVodPopupMenuWindow*>(static_cast<QWidget*>(watched));
    TVodPopupMenu* popup = MenuHookToolBar->TempMenu();
    // Comparing the root windows lets submenus of the tracked popup through as well, and keeps
    // other popups out.
    if (!window || !popup || !popup->PopupWindow() || window->RootWindow() != popup->PopupWindow())
        return nullptr;
    return window;
}

// Hands the menu loop to Target's menu when it is another menu button of the toolbar.
bool PressTarget(TVodCustomToolBarButton* target, bool byMouse)
{
    // The button whose menu is already open is refused, so moving the mouse over it does not open
    // the menu again.
    if (!target || !target->IsMenuButton() || target->Index() == MenuHookButtonIndex || !target->Parent())
        return false;
    TVodCustomToolBar* toolBar = MenuHookToolBar;
    // Set before the press, so that if the present menu closes on the way, MenuFilterCloseUp
    // leaves the loop running.
    MenuHookStillModal = true;
    toolBar->SetCaptureChangeCancels(false);
    toolBar->PressMenuButton(target, byMouse);
    return true;
}

class TMenuFilterHook : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        TVodPopupMenuWindow* window = TrackedWindow(watched);
        if (!window)
            return false;
        TVodPopupMenuWindow* root = window->RootWindow();
        if (event->type() == QEvent::Show && window == root && !MenuHookKeyPosted) {
            // The freshly opened menu shows its first item selected.
            MenuHookKeyPosted = true;
            // Waits for the event loop, because the window is still being shown while this filter
            // runs. With root as the context, the call is dropped if the window is destroyed
            // first.
            QTimer::singleShot(0, root, [root] { root->SelectFirstItem(); });
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The swapped key is sent to the same window and so passes this filter again. FSwapping
        // lets it through; without it Left would become Right, then Left, without end. The
        // original key is swallowed, so the menu sees only the swapped one.
        if (!FSwapping && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) && MenuHookLastItem
            && MenuHookLastItem->GetParentMenu() && MenuHookLastItem->GetParentMenu()->IsRightToLeft()) {
            // A right-to-left menu: the arrows swap roles before the menu sees them.
            QKeyEvent swapped(QEvent::KeyPress, key->key() == Qt::Key_Left ? Qt::Key_Right : Qt::Key_Left,
                key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
            FSwapping = true;
            QCoreApplication::sendEvent(watched, &swapped);
            FSwapping = false;
            return true;
        }
        switch (key->key()) {
        case Qt::Key_Return:
        // Only the result is noted here; the key still goes on to the menu, which acts on it.
        case Qt::Key_Enter: MenuHookToolBar->SetMenuResult(true); break;
        case Qt::Key_Escape:
            // Escape on the first level closes the menu; the keyboard loop goes on. In a
            // submenu it only closes the submenu.
            if (window == root)
                MenuHookStillModal = true;
            break;
        case Qt::Key_Alt: {
            // Toolbar and popup are both fetched first, so closing the popup does not depend on
            // what EndMenuLoop does to the shared state.
            TVodCustomToolBar* toolBar = MenuHookToolBar;
            TVodPopupMenu* popup = toolBar->TempMenu();
            toolBar->EndMenuLoop();
            popup->ClosePopupWindow();
            return true;
        }
        default: break;
        }
        return false;
    }

private:
    bool FSwapping = false;
};

class TMenuKeyRedirectHook : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!MenuKeyToolBar)
            return false;
        if (event->type() == QEvent::ApplicationDeactivate) {
            MenuKeyToolBar->EndMenuLoop();
            return false;
        }
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        // Keys are left alone while a popup handles them. The test for the toolbar itself is also
        // what stops a loop: the copy sent below passes this filter again, with the toolbar as its
        // target.
        if (MenuFilterHookInstalled() || !watched->isWidgetType() || watched == MenuKeyToolBar
            || QApplication::activePopupWidget())
            return false;
        // The toolbar gets a copy, since the original belongs to its sender. Returning true keeps
        // the original from the focused widget, so one key is not handled twice.
        std::unique_ptr<QEvent> copy(event->clone());
        QPointer<TVodCustomToolBar> target(MenuKeyToolBar);
        QCoreApplication::sendEvent(target, copy.get());
        return true;
    }
};

// These pointers double as the installed flags: non-null means that the filter is active on the
// application.
TMenuFilterHook* FilterHook = nullptr;
TMenuKeyRedirectHook* KeyRedirectHook = nullptr;

} // namespace

void InstallMenuFilterHook()
{
    MenuHookStillModal = false;
    // Recorded so that a menu opening under a resting pointer is not taken for a mouse move by
    // MenuFilterMouseMove. This happens even when the filter is already installed.
    const QPoint cursor = QCursor::pos();
    MenuHookLastMousePos = TPoint {cursor.x(), cursor.y()};
    if (FilterHook)
        return;
    FilterHook = new TMenuFilterHook;
    qApp->installEventFilter(FilterHook);
}

void RemoveMenuFilterHook()
{
    if (FilterHook) {
        qApp->removeEventFilter(FilterHook);
        delete FilterHook;
        FilterHook = nullptr;
    }
    // Cleared even if no filter was installed, so calling this twice does no harm.
    MenuHookLastItem = nullptr;
    MenuHookToolBar = nullptr;
    MenuHookButtonIndex = -1;
    MenuHookKeyPosted = false;
}

bool MenuFilterHookInstalled()
{
    return FilterHook != nullptr;
}

void InstallMenuKeyRedirectHook()
{
    if (KeyRedirectHook)
        return;
    KeyRedirectHook = new TMenuKeyRedirectHook;
    qApp->installEventFilter(KeyRedirectHook);
}

void RemoveMenuKeyRedirectHook()
{
    if (KeyRedirectHook) {
        qApp->removeEventFilter(KeyRedirectHook);
        delete KeyRedirectHook;
        KeyRedirectHook = nullptr;
    }
    MenuKeyToolBar = nullptr;
}

bool MenuKeyRedirectHookInstalled()
{
    return KeyRedirectHook != nullptr;
}

TVodCustomToolBarButton* FindNextMenuButton(bool Forward)
{
    if (!MenuHookToolBar)
        return nullptr;
    const int count = MenuHookToolBar->ToolBarControlCount();
    for (int step = 1; step <= count; ++step) {
        // The remainder of a negative number is negative in C++, hence the added count: from
        // button 0 of 5 one step back is -1, then 4. The last step returns to the starting button,
        // so that one is found when no other is enabled. With no controls the loop never runs, and
        // nothing is divided by 0.
        const int index = ((MenuHookButtonIndex + (Forward ? step : -step)) % count + count) % count;
        auto* button = dynamic_cast<TVodCustomToolBarButton*>(MenuHookToolBar->ToolBarControls(index));
        if (button && button->Visible() && button->Enabled())
            return button;
    }
    return nullptr;
}

bool MenuFilterNavigate(int Direction)
{
    if (!FilterHook || !MenuHookToolBar || !MenuHookLastItem)
        return false;
    TVodPopupMenu* popup = MenuHookToolBar->TempMenu();
    TVodCustomToolBarButton* target = nullptr;
    // Forward leaves the menu only from an item without a submenu, and backward only from the
    // first level. In other cases target stays nullptr and the result is false, so the caller
    // knows that no other menu was opened.
    if (Direction > 0 && MenuHookLastItem->Count() == 0)
        target = FindNextMenuButton(true);
    else if (Direction < 0 && popup && MenuHookLastItem->Parent() == popup->Items())
        target = FindNextMenuButton(false);
    return PressTarget(target, false);
}

void MenuFilterMouseMove(TPoint Global)
{
    if (!FilterHook || !MenuHookToolBar)
        return;
    // Events can arrive without the pointer having moved; acting on them would let a resting mouse
    // undo a change made by keyboard.
    if (Global.X == MenuHookLastMousePos.X && Global.Y == MenuHookLastMousePos.Y)
        return;
    MenuHookLastMousePos = Global;
    // The enabled control under the pointer (a disabled one is no target).
    QWidget* under = QApplication::widgetAt(QPoint(Global.X, Global.Y));
    TControl* control = nullptr;
    // Climbs from the widget hit to the nearest TControl and stops there. If that one is disabled,
    // its parents are not tried.
    for (QWidget* widget = under; widget && !control; widget = widget->parentWidget())
        control = dynamic_cast<TControl*>(widget);
    if (control && control->Enabled())
        PressTarget(dynamic_cast<TVodCustomToolBarButton*>(control), true);
}

void MenuFilterHighlight(TMenuItem* Item)
{
    if (!FilterHook)
        return;
    // An item is highlighted again, so an earlier Escape or change of button no longer keeps the
    // loop alive: the next close ends it.
    MenuHookStillModal = false;
    MenuHookLastItem = Item;
}

void MenuFilterCloseUp(TMenuItem* Chosen)
{
    if (!FilterHook || !MenuHookToolBar)
        return;
    // A chosen item is a command: keys are no longer redirected.
    if (Chosen)
        RemoveMenuKeyRedirectHook();
    // After Escape on the first level or a change to another button the flag is set, and the loop
    // goes on without this popup.
    if (!MenuHookStillModal)
        MenuHookToolBar->EndMenuLoop();
}

// ---- The toolbar's key filter ---------------------------------------------------------------

TMenuBarKeyFilter::TMenuBarKeyFilter(TVodCustomToolBar* ToolBar)
    : FToolBar(ToolBar)
{
    // Installed on the application, as key events go to whichever widget has the focus;
    // eventFilter then narrows them to the toolbar's own window.
    qApp->installEventFilter(this);
}

TMenuBarKeyFilter::~TMenuBarKeyFilter()
{
    qApp->removeEventFilter(this);
}

bool TMenuBarKeyFilter::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() != QEvent::KeyPress && Event->type() != QEvent::KeyRelease)
        return false;
    if (!Watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(Event);
    auto* widget = static_cast<QWidget*>(Watched);
    if (!FToolBar->Menu() || widget->window() != FToolBar->window() || QApplication::activePopupWidget()
        || FToolBar->InMenuLoop()) {
        // Forgets a pending Alt, so that releasing it after a popup or a menu loop does not open
        // the menu bar.
        FAltAlone = false;
        return false;
    }
    if (Event->type() == QEvent::KeyRelease) {
        // Only an Alt pressed and released with no other key between counts. In Alt down, F down,
        // F up, Alt up, the F press has cleared FAltAlone, and the last release does nothing.
        if (key->key() != Qt::Key_Alt || !FAltAlone || key->isAutoRepeat())
            return false;
        FAltAlone = false;
        return FToolBar->KeyMenuCommand(0);
    }
    if (key->key() == Qt::Key_Alt) {
        // A first press arms the flag. A repeat only keeps its value, so holding Alt stays armed,
        // but a repeat after another key does not arm it again.
        FAltAlone = !key->isAutoRepeat() || FAltAlone;
        return false;
    }
    FAltAlone = false;
    // Masks out the rest, such as the keypad flag, so that only Shift, Ctrl and Alt can stop F10
    // from opening the menu.
    const Qt::KeyboardModifiers modifiers
        = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key->key() == Qt::Key_F10 && modifiers == Qt::NoModifier)
        return FToolBar->KeyMenuCommand(0);
    // The menu's item shortcuts, run from the event loop (an item may open a modal window).
    const TShortCut shortCut = ShortCutOfKey(key);
    if (!FToolBar->Menu()->ShortCutItem(shortCut))
        return false;
    // The search above settles at once whether the key is consumed, while the command runs later.
    // The toolbar may be gone by then, so it is held through a QPointer and tested first.
    PostToUi([toolBar = QPointer<TVodCustomToolBar>(FToolBar), shortCut] {
        if (toolBar)
            GuardedCall([&] { toolBar->IsShortCutKey(shortCut, false); });
    });
    return true;
}
