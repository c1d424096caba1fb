// The toolbar as a menu bar: the menu buttons made for its Menu, the menu loop, keyboard menu
// mode, accelerators, merging, the window list and shortcut dispatch.
#include "ui/toolbar/VodToolBarControl.h"

#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Timer.h"
#include "platform/gdi/Gdi.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "ui/controls/VodMenus.h"
#include "ui/toolbar/VodDockPanel.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarMenuHooks.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QPointer>

namespace {

// The message every menu loop posts to its toolbar when it ends.
constexpr unsigned CN_DROPDOWNCLOSED = 0x1400;

// True when item is target or holds it at any depth.
bool HoldsItem(const TMenuItem* item, const TMenuItem* target)
{
    if (item == target)
        return true;
    for (int index = 0; index < item->Count(); ++index)
        if (HoldsItem(item->Items(index), target))
            return true;
    return false;
}

// Moves every child of from, in order, to the end of to.
void MoveChildren(TMenuItem* from, TMenuItem* to)
{
    // Item 0 is taken each time because removing it moves the next one up. The child leaves its
    // old parent before it joins the new one.
    while (from->Count() > 0) {
        TMenuItem* child = from->Items(0);
        from->Remove(child);
        to->Add(child);
    }
}

// The monitor holding p, else the nearest one.
QRect MonitorAt(TPoint p)
{
    const QPoint at(p.X, p.Y);
    QRect best;
    // Negative means that no monitor has been measured yet, so the first one is taken whatever its
    // distance. Without monitors the result is a null rectangle.
    qint64 bestDistance = -1;
    for (const QRect& monitor : Screen->MonitorRects()) {
        if (monitor.contains(at))
            return monitor;
        // The gap along each axis, 0 when the point lies within the monitor's span. For a monitor
        // from 0 to 1919 and x at 2000 the three values are -2000, 0 and 81, so dx is 81. Squares
        // are compared, in 64 bits, and no root is needed.
        const qint64 dx = std::max({monitor.left() - at.x(), 0, at.x() - monitor.right()});
        const qint64 dy = std::max({monitor.top() - at.y(), 0, at.y() - monitor.bottom()});
        if (bestDistance < 0 || dx * dx + dy * dy < bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = monitor;
        }
    }
    return best;
}

// While the popup runs, the menu filter takes its signals; the popup's own OnPopup ran already.
class TPopupSignals {
public:
    // Wires the popup to the menu filter for the lifetime of this object, which RunMenuLoop limits
    // to the Popup call.
    explicit TPopupSignals(TVodPopupMenu* popup)
        : FPopup(popup)
        , FOnPopup(std::move(popup->OnPopup))
    {
        // RunMenuLoop has called OnPopup itself, so it must be empty while the popup opens, or the
        // handler would run twice. Moving from it alone does not promise that it is empty.
        popup->OnPopup = nullptr;
        popup->OnNavigate = [](int direction) { return MenuFilterNavigate(direction); };
        popup->OnMouseMoveGlobal = [](QPoint global) { MenuFilterMouseMove(TPoint {global.x(), global.y()}); };
        popup->OnHighlight = [](TMenuItem* item) { MenuFilterHighlight(item); };
        popup->OnCloseUp = [](TMenuItem* chosen) { MenuFilterCloseUp(chosen); };
        popup->ConsumeClosingClick = true;
    }
    // Puts back OnPopup and clears the rest, also when Popup leaves by an exception.
    ~TPopupSignals()
    {
        FPopup->OnPopup = std::move(FOnPopup);
        FPopup->OnNavigate = nullptr;
        FPopup->OnMouseMoveGlobal = nullptr;
        FPopup->OnHighlight = nullptr;
        FPopup->OnCloseUp = nullptr;
        FPopup->ConsumeClosingClick = false;
    }
    // A copy would restore the events a second time, with an OnPopup of its own.
    TPopupSignals(const TPopupSignals&) = delete;
    TPopupSignals& operator=(const TPopupSignals&) = delete;

private:
    TVodPopupMenu* FPopup;
    TNotifyEvent FOnPopup;
};

} // namespace

// ---- Menu -----------------------------------------------------------------------------------

void TVodCustomToolBar::SetMenu(TMainMenu* Value)
{
    // Setting the same menu does nothing, which is why UpdateMenu goes through null to have the
    // buttons made again.
    if (Value == FMenu)
        return;
    // A toolbar with a menu no longer accepts dropped controls: the whole style is replaced by a
    // set without csAcceptsControls.
    if (ControlStyle() & csAcceptsControls)
        SetControlStyle(csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks | csMenuEvents);
    // The old menu is let go completely, with its buttons, its notification and its own bar shown
    // again, before FMenu changes.
    if (FMenu) {
        FreeMenuButtons();
        RemoveFreeNotification(FMenu);
        ShowMenuOwnBar(FMenu);
    }
    FMenu = Value;
    if (!FMenu) {
        // The key filter lives as long as a menu is set; going from one menu straight to another
        // keeps the same filter.
        FMenuKeyFilter.reset();
        return;
    }
    FreeNotification(FMenu);
    HideMenuOwnBar(FMenu);
    if (!FMenuKeyFilter && !IsDesigning())
        FMenuKeyFilter = std::make_unique<TMenuBarKeyFilter>(this);
    // During loading a menu without images does not overwrite the toolbar's images; afterwards the
    // menu's choice is taken even when it is null.
    if (!IsLoading() || FMenu->Images())
        SetImages(FMenu->Images());
    CreateMenuButtons();
}

void TVodCustomToolBar::HideMenuOwnBar(TMainMenu* Value)
{
    // Other kinds of main menu are left as they are, here and in ShowMenuOwnBar.
    if (auto* styled = dynamic_cast<TVodMainMenu*>(Value))
        styled->HideMenuBar();
}

void TVodCustomToolBar::ShowMenuOwnBar(TMainMenu* Value)
{
    if (auto* styled = dynamic_cast<TVodMainMenu*>(Value))
        styled->ShowMenuBar();
}

// Runs backwards because freeing a button shortens the list. Just the buttons CreateMenuButtons
// marked are freed; menu buttons without that mark stay.
void TVodCustomToolBar::FreeMenuButtons()
{
    for (int index = ToolBarControlCount() - 1; index >= 0; --index) {
        auto* button = dynamic_cast<TVodCustomToolBarButton*>(ToolBarControls(index));
        if (button && button->IsMenuButton() && button->ToolBarCreated())
            Free(button);
    }
}

// Makes a button for Item and gives it to the caller unmarked: CreateMenuButtons marks it as
// created by the toolbar, DoMergeMenu by InternalTag 1. A failure frees the half-made button
// before the error goes on.
TVodCustomToolBarButton* TVodCustomToolBar::NewMenuButton(TMenuItem* Item)
{
    auto* button = new TVodToolBarMenuButton(this);
    try {
        button->SetParent(this);
        button->SetShowCaption(true);
        button->SetMenuItem(Item);
        button->SetAutoSize(true);
    } catch (...) {
        Free(button);
        throw;
    }
    return button;
}

void TVodCustomToolBar::CreateMenuButtons()
{
    TMenuItem* root = FMenu->Items();
    for (int index = 0; index < root->Count(); ++index) {
        // A button that fails half-made goes again; the error reaches the exception guard
        // and the buttons made so far stay usable.
        bool made = false;
        Application->GuardedCall([&] {
            NewMenuButton(root->Items(index))->SetToolBarCreated(true);
            made = true;
        });
        // Stopping at the first failure keeps the buttons a gapless run from the first item on, so
        // pairing them in order stays right.
        if (!made)
            break;
    }
    BindMenuButtons();
}

// Pairs the buttons made by the toolbar, in toolbar order, with the menu's top-level items. The
// result tells whether each item got a button: three items and two buttons give false, while
// surplus buttons do not matter.
bool TVodCustomToolBar::BindMenuButtons()
{
    TMenuItem* root = FMenu->Items();
    int next = 0;
    // Walks a copy, so that a change to the toolbar's list while an item is set does not disturb
    // the loop.
    for (TControl* control : std::vector<TControl*>(FATBControls)) {
        auto* button = dynamic_cast<TVodCustomToolBarButton*>(control);
        if (!button || !button->IsMenuButton() || !button->ToolBarCreated())
            continue;
        if (next >= root->Count())
            break;
        button->SetMenuItem(root->Items(next++));
    }
    return next >= root->Count();
}

// Pairs the existing buttons with the menu's present items again and makes them anew just when
// there are too few.
void TVodCustomToolBar::UpdateMenu()
{
    if (!FMenu)
        return;
    BeginUpdate();
    if (!BindMenuButtons()) {
        // Kept aside because SetMenu(nullptr) clears FMenu.
        TMainMenu* menu = FMenu;
        SetMenu(nullptr);
        SetMenu(menu);
    }
    AdjustMenuButtonSizes();
    EndUpdate();
}

// ---- The menu loop --------------------------------------------------------------------------

bool TVodCustomToolBar::RunMenuLoop(TVodCustomToolBarButton* button)
{
    if (!button)
        return false;
    // Handlers and the popup's own loop run below and may destroy the toolbar or the button, so
    // both are watched and tested after each such call.
    QPointer<TVodCustomToolBar> self(this);
    QPointer<TVodCustomToolBarButton> guard(button);
    // The popup takes the mouse capture, and with this flag up MenuCaptureChanged would end the
    // keyboard loop. CNDropDownClosed raises it again.
    FCaptureChangeCancels = false;
    TMenuItem* item = button->MenuItem();
    if (button->DropDownMenu()) {
        // A popup still lent from an earlier loop goes back first: the closing message
        // must never find the button's own menu in its place.
        ReleaseTempMenu();
        // The button's own menu is used directly and nothing is moved. ReleaseTempMenu acts just
        // when FButtonMenu is set, so without it this menu is neither emptied nor freed.
        FTempMenu = button->DropDownMenu();
    } else if (item) {
        // A top-level item's OnClick may fill its submenu.
        if (!(button->InternalClick() && item->Count() == 0))
            item->Click();
        // The item's handler may have destroyed either one; nothing has been lent yet, so leaving
        // here needs no clean-up.
        if (!self || !guard)
            return false;
        // An earlier popup may still hold this very item's children; they must be home before they
        // are lent again.
        ReleaseTempMenu();
        auto* popup = new TVodPopupMenu(this);
        if (TMenu* parentMenu = item->GetParentMenu()) {
            popup->SetBiDiMode(parentMenu->BiDiMode());
            popup->SetAutoHotkeys(parentMenu->AutoHotkeys());
            popup->SetImages(parentMenu->Images());
            if (auto* styled = dynamic_cast<TVodMainMenu*>(parentMenu)) {
                popup->SetShowNotes(styled->GetShowNotes());
                popup->SetDisabledImages(styled->DisabledImages());
            }
        }
        popup->SetHelpContext(item->HelpContext());
        popup->SetTrackButton(tbLeftButton);
        FTempMenu = popup;
        // Remembers whose children are lent, so that ReleaseTempMenu knows where to put them back.
        FButtonMenu = item;
        // Has to come before the move, so that window entries added directly to this item go into
        // the popup with the rest.
        AddMDIChildMenuItems(item);
        // The children are moved, not copied: until ReleaseTempMenu runs, the item itself has
        // none.
        MoveChildren(item, popup->Items());
    } else {
        // The closing message is posted even though nothing opened, so CNDropDownClosed still
        // resets the menu state.
        PostMessage(this, CN_DROPDOWNCLOSED, 0, 0);
        return false;
    }

    TVodPopupMenu* popup = FTempMenu;
    bool hooked = false;
    try {
        // Called here, before items are counted and measured, because a handler may add, remove or
        // hide some.
        if (!IsDesigning() && popup->OnPopup)
            popup->OnPopup(popup);
        int visible = 0;
        for (int index = 0; index < popup->Items()->Count(); ++index)
            if (popup->Items()->Items(index)->Visible())
                ++visible;
        // The toolbar's mouse mode ends, and the press that dropped the menu lets the mouse go:
        // the popup takes it.
        Perform(CM_CANCELMODE, 0, 0);
        button->Perform(CM_CANCELMODE, 0, 0);
        popup->SetPopupComponent(this);
        const bool hasItems = popup->Items()->Count() > 0;
        // The filter is hooked just for a toolbar with a Menu; a button's own menu on a plain
        // toolbar opens without it.
        if (hasItems && FMenu) {
            MenuHookButtonIndex = button->Index();
            MenuHookToolBar = this;
            InstallMenuFilterHook();
            hooked = true;
        }
        SetHotMenuButton(nullptr);
        const TPoint at = MenuDropPoint(button, popup);
        FMenuDropped = true;
        popup->SetMenuStyler(CurrentToolBarStyler()->CurrentVodMenuStyler());
        // With no visible item nothing opens, but the code below still runs and the closing
        // message is posted.
        if ((hooked || (hasItems && !FMenu)) && visible > 0) {
            button->SetMenuDisplayed(true);
            {
                // The inner block ends the wiring as soon as Popup returns, before any later code
                // touches the popup.
                TPopupSignals wired(popup);
                popup->Popup(at.X, at.Y);
            }
            // The toolbar is gone, so no member may be used from here on; MenuBarDestroying takes
            // out the filter hook when it belongs to the toolbar.
            if (!self)
                return true;
            // CNDropDownClosed reads this to tell which button the menu belonged to.
            if (guard)
                FLastMenuButton = button;
        }
    } catch (...) {
        // Whatever failed, the lent items go back with the closing message, the filters go
        // and the keyboard menu loop ends.
        if (hooked)
            RemoveMenuFilterHook();
        // Queued presses are dropped here, unlike on the normal way out, so that a failed menu
        // does not lead straight into the next one.
        if (self) {
            FPendingMenuPresses.clear();
            FMenuButton = guard ? button : nullptr;
            if (guard)
                button->ResetButtonState();
            EndMenuLoop();
            PostMessage(this, CN_DROPDOWNCLOSED, 0, 0);
        }
        throw;
    }
    if (hooked)
        RemoveMenuFilterHook();
    // Presses that arrived while the menu was open were held back by InjectMenuPress; its loop has
    // ended now, so they can go to the event queue.
    PostPendingMenuPresses();
    if (!guard) {
        PostMessage(this, CN_DROPDOWNCLOSED, 0, 0);
        return true;
    }
    FMenuButton = button;
    button->ResetButtonState();
    if (MenuHookStillModal && FMenuFocused)
        SetHotMenuButton(button);
    // Opening the menu counts as use, so the button moves to the front of the least-used order and
    // can come out of the hidden list.
    MoveUpInRUList(button);
    // Posted rather than called, so the lent items go home after this call has unwound.
    PostMessage(this, CN_DROPDOWNCLOSED, 0, 0);
    return true;
}

TPoint TVodCustomToolBar::MenuDropPoint(TVodCustomToolBarButton* Button, TVodPopupMenu* Popup)
{
    // The widest item by caption and shortcut text, measured as the popup window will.
    TMenuItem* widest = nullptr;
    // Below any text width, so even an item without text becomes the widest when it is the first.
    // Hidden items count for the width, while the height below uses visible ones.
    int widestText = -1;
    std::vector<TMenuItem*> visibleItems;
    for (int index = 0; index < Popup->Items()->Count(); ++index) {
        TMenuItem* item = Popup->Items()->Items(index);
        const int text = Canvas()->TextWidth(item->Caption()) + Canvas()->TextWidth(ShortCutToText(item->ShortCut()));
        if (text > widestText) {
            widestText = text;
            widest = item;
        }
        if (item->Visible())
            visibleItems.push_back(item);
    }
    // These stand when the popup has no items to measure.
    int width = 10;
    int height = 10;
    if (widest)
        MeasureMenuItemAsSystem(widest, width, height, ShowSideBar(widest));

    TPoint at {0, 0};
    switch (FPosition) {
    // A bar docked left opens its menus to the right of the button, one docked right to the left,
    // moved by the measured width.
    case daLeft: at = Button->ClientToScreen(TPoint {Button->ClientWidth(), 1}); break;
    case daRight:
        at = Button->ClientToScreen(TPoint {0, 1});
        at.X -= width;
        break;
    case daTop:
    case daBottom: {
        at = Button->ClientToScreen(TPoint {0, Button->ClientHeight()});
        // A right-to-left popup is anchored at the button's right edge.
        if (Popup->IsRightToLeft())
            at.X += Button->Width();
        const QRect monitor = MonitorAt(at);
        int below = 0;
        if (FPosition == daTop) {
            // At the top each visible item is measured; at the bottom the system's menu height
            // times their number serves as the estimate.
            for (TMenuItem* item : visibleItems) {
                int w = 10;
                int h = 10;
                MeasureMenuItemAsSystem(item, w, h, ShowSideBar(item));
                below += h;
            }
        } else {
            below = GetSystemMetrics(SM_CYMENU) * int(visibleItems.size());
        }
        // Not enough space below puts the menu above the button. With the monitor ending at 1080,
        // at.Y 1000, below 200 and a button height of 22, 1210 is too far and at.Y becomes 774.
        if (monitor.top() + monitor.height() < at.Y + below + 10)
            at.Y -= Button->Height() + below + 4;
        // Keeps 52 pixels beyond the measured width. On a monitor ending at 1920, a menu 120 wide
        // at 1800 would need 1972, so it moves to 1748.
        if (monitor.left() + monitor.width() < at.X + width + 52)
            at.X = monitor.left() + monitor.width() - width - 52;
        break;
    }
    }
    return at;
}

void TVodCustomToolBar::Dispatch(TMessage& Message)
{
    if (Message.Msg == CN_DROPDOWNCLOSED) {
        CNDropDownClosed();
        return;
    }
    TCustomControl::Dispatch(Message);
}

// Clean-up after a menu loop, reached by the message that RunMenuLoop posts on nearly all its ways
// out. It returns lent items, guards against reopening and resets the button and the flags.
void TVodCustomToolBar::CNDropDownClosed()
{
    // First, because the next test relies on FButtonMenu having been cleared when items were lent.
    ReleaseTempMenu();
    // A button's own drop-down menu is not the toolbar's to keep once it closed.
    if (!FButtonMenu && FTempMenu && !FTempMenu->PopupWindow())
        FTempMenu = nullptr;
    TVodCustomToolBarButton* last = FLastMenuButton;
    // Just a click by the user over the same button counts; a press that PressMenuButton injected
    // is marked by InternalClick and must be able to open the menu.
    if (last && Parent() && FMenu && !last->InternalClick()
        && last->rect().contains(last->mapFromGlobal(QCursor::pos()))) {
        // The press that closed the menu over its own button must not open it again: the
        // button hears of it, and a release clears that once the press has passed.
        last->SetMenuBeingClosed(true);
        PostToUi([target = QPointer<TVodCustomToolBarButton>(last)] {
            if (target)
                GuardedCall([&] { target->InjectMenuMouse(TPoint {1, 1}, false, true); });
        });
    }
    FMenuDropped = false;
    if (last) {
        last->SetMenuDisplayed(false);
        last->Invalidate();
    }
    // No popup needs the capture any more, so losing it ends the keyboard loop again.
    FCaptureChangeCancels = true;
}

void TVodCustomToolBar::ReleaseTempMenu()
{
    // Lent items go back whatever became of the button; never out of a popup still open.
    if (!FButtonMenu || !FTempMenu || FTempMenu->PopupWindow())
        return;
    TVodPopupMenu* popup = FTempMenu;
    // The items leave before the popup is freed, since a menu frees the items it still holds.
    MoveChildren(popup->Items(), FButtonMenu);
    // The pointers are cleared before the popup is freed, so nothing that runs meanwhile finds the
    // old one.
    FTempMenu = nullptr;
    FMenuButton = nullptr;
    FButtonMenu = nullptr;
    Free(popup);
    // The window entries went home with the other items and would otherwise pile up in the menu
    // with each opening. The swap empties the member before any of them is freed.
    std::vector<TMenuItem*> added;
    added.swap(FMDIChildMenuList);
    for (TMenuItem* item : added)
        Free(item);
}

// Moves the menu to another button, by the mouse or by a key. A button with something to open gets
// an injected press, which InjectMenuPress holds back until the open menu is closed; one without
// sub-items just becomes hot by way of the timer.
void TVodCustomToolBar::PressMenuButton(TVodCustomToolBarButton* Button, bool ByMouse)
{
    if (!Button)
        return;
    FCaptureChangeCancels = false;
    FLastMenuButton = nullptr;
    // Marks the press as the toolbar's own: RunMenuLoop then does not click an item without
    // children, and CNDropDownClosed does not take it for a click that closed the menu.
    Button->SetInternalClick(true);
    if (ByMouse) {
        // The pointer's place is given in the button's coordinates. A button without visible items
        // gets the release along with the press, which makes it a whole click.
        const QPoint at = Button->mapFromGlobal(QCursor::pos());
        InjectMenuPress(Button, TPoint {at.x(), at.y()}, Button->VisibleMenuItemCount() == 0);
    } else if (Button->MenuItem() && Button->MenuItem()->Count() > 0) {
        InjectMenuPress(Button, TPoint {0, 0}, false);
    } else {
        // A button without sub-items only becomes hot: the click beside it closes the open menu.
        if (FTempMenu)
            FTempMenu->ClosePopupWindow();
        FNextMenuHotButton = Button;
        // No press follows on this way, so the mark must not stay.
        Button->SetInternalClick(false);
        // The timer is made once and switched on when needed; MenuItemTimerTick waits for the
        // popup to close and switches it off.
        if (!FMenuItemTimer) {
            FMenuItemTimer = new TTimer(this);
            FMenuItemTimer->SetEnabled(false);
            FMenuItemTimer->SetInterval(1);
            FMenuItemTimer->OnTimer = [this](TObject*) { MenuItemTimerTick(); };
        }
        FMenuItemTimer->SetEnabled(true);
    }
}

void TVodCustomToolBar::InjectMenuPress(TVodCustomToolBarButton* Button, TPoint At, bool Release)
{
    // The button may be gone by the time the press is delivered; the watched pointer then turns it
    // into nothing.
    std::function<void()> deliver = [target = QPointer<TVodCustomToolBarButton>(Button), At, Release] {
        if (target)
            GuardedCall([&] { target->InjectMenuMouse(At, true, Release); });
    };
    // The press closes the open menu and reaches the button once that menu's loop returned.
    if (FTempMenu && FTempMenu->PopupWindow()) {
        // Queued before the popup is told to close, so the press is already there when RunMenuLoop
        // hands the queue on.
        FPendingMenuPresses.push_back(std::move(deliver));
        FTempMenu->ClosePopupWindow();
        return;
    }
    PostToUi(std::move(deliver));
}

void TVodCustomToolBar::PostPendingMenuPresses()
{
    std::vector<std::function<void()>> pending;
    // The swap empties the member first, so a press queued from now on belongs to the next menu.
    pending.swap(FPendingMenuPresses);
    for (std::function<void()>& deliver : pending)
        PostToUi(std::move(deliver));
}

void TVodCustomToolBar::MenuItemTimerTick()
{
    // The menu the key left is still closing.
    if (FTempMenu && FTempMenu->PopupWindow())
        return;
    // Switched off just after the popup has closed; until then the return above leaves it running
    // and the next tick looks again.
    FMenuItemTimer->SetEnabled(false);
    QPointer<TVodCustomToolBarButton> next(FNextMenuHotButton);
    FNextMenuHotButton = nullptr;
    if (!next)
        return;
    // Within a running keyboard loop the button can become hot at once; otherwise a loop has to be
    // started for it.
    if (FInMenuLoop) {
        SetHotMenuButton(next);
        return;
    }
    // The keyboard loop starts with the first button hot; the button comes next, from inside it.
    PostToUi([self = QPointer<TVodCustomToolBar>(this), next] {
        if (self && next && self->FInMenuLoop)
            self->SetHotMenuButton(next);
    });
    // Blocks until the keyboard loop ends, which is why the call above had to be posted
    // beforehand.
    SelectMenuButton(nullptr);
}

// ---- Keyboard menu mode ---------------------------------------------------------------------

bool TVodCustomToolBar::KeyMenuCommand(int Key)
{
    // Refused while something holds the mouse, as a drag does, and for space and minus, which are
    // left to others.
    if (!Enabled() || !isVisible() || !FMenu || FInMenuLoop || GetCaptureControl() || QWidget::mouseGrabber()
        || Key == ' ' || Key == '-')
        return false;
    TVodCustomToolBarButton* button = nullptr;
    // Key 0 asks for menu mode without a certain button; any other key must match a button's
    // accelerator, or it is not taken.
    if (Key != 0) {
        button = FindAccelButton(QChar(Key));
        if (!button)
            return false;
    }
    // The modal loop runs from the event loop, after the key that asked for it.
    PostToUi([self = QPointer<TVodCustomToolBar>(this), target = QPointer<TVodCustomToolBarButton>(button),
                 byKey = Key != 0] {
        // byKey tells a request without a button from one whose button has gone meanwhile; the
        // latter must not start the loop with the first button.
        if (!self || self->FInMenuLoop || (byKey && !target))
            return;
        GuardedCall([&] { self->SelectMenuButton(target); });
    });
    // The key counts as taken although the loop has not started yet.
    return true;
}

// Within the loop this presses Button; outside it starts the keyboard loop and returns after it
// has ended. The calls that BeginMenuLoop and others post test FInMenuLoop and run from the event
// processing below.
bool TVodCustomToolBar::SelectMenuButton(TVodCustomToolBarButton* Button)
{
    if (FInMenuLoop) {
        if (!Button)
            return false;
        PressMenuButton(Button, false);
        return true;
    }
    QPointer<TVodCustomToolBar> self(this);
    BeginMenuLoop(Button);
    if (self && FMenu) {
        FInMenuLoop = true;
        // EndMenuLoop ends this by clearing FInMenuLoop. The watched pointer comes first, because
        // any event handled here may destroy the toolbar.
        while (self && FInMenuLoop && !Application->Terminated())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (!self)
        return false;
    // Takes out the hook and the capture when the application's end stopped the loop; after a
    // normal end it only resets what is already reset.
    EndMenuLoop();
    return FMenuResult;
}

void TVodCustomToolBar::BeginMenuLoop(TVodCustomToolBarButton* Button)
{
    MenuKeyToolBar = this;
    SetMouseCapture(true);
    FMenuFocused = true;
    FMenuResult = false;
    InstallMenuKeyRedirectHook();
    if (Button) {
        const std::vector<TVodCustomToolBarButton*> buttons = SelectableMenuButtons();
        const auto found = std::find(buttons.begin(), buttons.end(), Button);
        if (found != buttons.end())
            HotMenuButtonByIndex(int(found - buttons.begin()));
        // Posted, because DoDropDown must run inside the loop, and FInMenuLoop is not set until
        // this method has returned.
        PostToUi([self = QPointer<TVodCustomToolBar>(this), target = QPointer<TVodCustomToolBarButton>(Button)] {
            if (self && target && self->FInMenuLoop)
                GuardedCall([&] { target->DoDropDown(); });
        });
        return;
    }
    HotMenuButtonByIndex(0);
    // Raised after the capture was taken. The way with a button leaves it alone, since a popup is
    // about to take the capture there.
    FCaptureChangeCancels = true;
}

// Can be called at any time: outside the loop it just lowers the flag and cools the hot button.
// Clearing FInMenuLoop is what lets SelectMenuButton return.
void TVodCustomToolBar::EndMenuLoop()
{
    if (FInMenuLoop) {
        RemoveMenuKeyRedirectHook();
        // Must come before the capture is released. FInMenuLoop is still set, and
        // MenuCaptureChanged would otherwise call this method again from within.
        FCaptureChangeCancels = false;
        SetMouseCapture(false);
        FMenuFocused = false;
    }
    FInMenuLoop = false;
    FCaptureChangeCancels = false;
    SetHotMenuButton(nullptr);
}

void TVodCustomToolBar::MenuLoopKeyDown(TMessage& Message)
{
    const int key = int(Message.WParam);
    switch (key) {
    case VK_RETURN:
    case VK_DOWN:
        if (FHotButton)
            FHotButton->DoDropDown();
        // Down is used up by opening the menu, while Return also goes on to the base class.
        if (key == VK_DOWN)
            return;
        break;
    case VK_ESCAPE: EndMenuLoop(); break;
    case VK_LEFT:
    case VK_RIGHT: {
        const std::vector<TVodCustomToolBarButton*> buttons = SelectableMenuButtons();
        if (buttons.empty())
            break;
        // No hot button counts as -1, so Right goes to the first and Left to the last. With four
        // buttons, Right from position 3 gives 4 and wraps to 0.
        const auto found = std::find(buttons.begin(), buttons.end(), FHotButton);
        int position = found == buttons.end() ? -1 : int(found - buttons.begin());
        position += key == VK_RIGHT ? 1 : -1;
        if (position < 0)
            position = int(buttons.size()) - 1;
        else if (position >= int(buttons.size()))
            position = 0;
        HotMenuButtonByIndex(position);
        break;
    }
    default: break;
    }
    TCustomControl::WMKeyDown(Message);
}

void TVodCustomToolBar::CNSysKeyDown(TMessage& Message)
{
    TCustomControl::CNSysKeyDown(Message);
    // Pressing the Alt key itself leaves menu mode; other system keys do not.
    if (int(Message.WParam) == VK_MENU)
        EndMenuLoop();
}

void TVodCustomToolBar::CNChar(TMessage& Message)
{
    // In menu mode a plain character is first offered as a dialog character; just when nobody
    // takes it does the base class see it.
    if (FInMenuLoop && !IsDesigning() && Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0) {
        Message.Result = 1;
        return;
    }
    TCustomControl::CNChar(Message);
}

void TVodCustomToolBar::CMDialogKey(TMessage& Message)
{
    TCustomControl::CMDialogKey(Message);
    // The menu's shortcuts are tried after the base class, and not for a key it has already taken.
    if (Message.Result == 0 && Enabled() && isVisible() && FMenu && FMenu->IsShortCut(Message))
        Message.Result = 1;
}

void TVodCustomToolBar::WMGetDlgCode(TMessage& Message)
{
    TCustomControl::WMGetDlgCode(Message);
    // Asks for the arrow keys, which a dialog would otherwise use to move the focus between its
    // controls.
    if (FInMenuLoop || IsOnRibbonParent())
        Message.Result = DLGC_WANTARROWS;
}

void TVodCustomToolBar::MenuCaptureChanged()
{
    // The flag separates a capture lost to something else, which ends menu mode, from one given up
    // to a popup.
    if (FInMenuLoop && FCaptureChangeCancels)
        EndMenuLoop();
}

std::vector<TVodCustomToolBarButton*> TVodCustomToolBar::SelectableMenuButtons() const
{
    std::vector<TVodCustomToolBarButton*> buttons;
    for (TControl* control : FATBControls) {
        auto* button = dynamic_cast<TVodToolBarMenuButton*>(control);
        if (!button || !button->Visible() || !button->Enabled())
            continue;
        // The hidden list matters just while docked, the one state in which HideLeastUsedControls
        // fills it.
        if (FToolBarState == tsDocked && Listed(FLUHidedControls, button))
            continue;
        buttons.push_back(button);
    }
    return buttons;
}

// Position counts within SelectableMenuButtons, not among the toolbar's items. -1 cools the hot
// button; any other position out of range, as with no buttons at all, changes nothing.
void TVodCustomToolBar::HotMenuButtonByIndex(int Position)
{
    if (Position == -1) {
        SetHotMenuButton(nullptr);
        return;
    }
    const std::vector<TVodCustomToolBarButton*> buttons = SelectableMenuButtons();
    if (Position >= 0 && Position < int(buttons.size()))
        SetHotMenuButton(buttons[size_t(Position)]);
}

// Does not write FHotButton itself: the button's change of state reaches MenuButtonHotChanged,
// which keeps that member.
void TVodCustomToolBar::SetHotMenuButton(TVodCustomToolBarButton* Button)
{
    if (Button)
        Button->SetHot(true);
    else if (FHotButton)
        FHotButton->SetHot(false);
}

void TVodCustomToolBar::MenuButtonHotChanged(TVodCustomToolBarButton* button)
{
    if (!button)
        return;
    if (button->Hot()) {
        // Keeps a single button hot. Cooling the old one can come back into this method and clear
        // FHotButton, so the new button is stored afterwards.
        if (FHotButton && FHotButton != button)
            FHotButton->SetHot(false);
        FHotButton = button;
    } else if (FHotButton == button) {
        FHotButton = nullptr;
    }
}

TVodCustomToolBarButton* TVodCustomToolBar::ButtonAtPos(TPoint P) const
{
    for (TControl* control : FATBControls) {
        auto* button = dynamic_cast<TVodCustomToolBarButton*>(control);
        if (!button || !button->Visible() || !button->Enabled())
            continue;
        if (FToolBarState == tsDocked && Listed(FLUHidedControls, button))
            continue;
        // Both edges count as inside, so neighbours share their border and the earlier one wins:
        // of buttons at 0 and 30, each 30 wide, X 30 finds the first.
        if (P.X >= button->Left() && P.X <= button->Left() + button->Width() && P.Y >= button->Top()
            && P.Y <= button->Top() + button->Height())
            return button;
    }
    return nullptr;
}

// The first match in toolbar order wins. Any toolbar button qualifies, not just menu buttons, so
// CMDialogChar can click a plain one.
TVodCustomToolBarButton* TVodCustomToolBar::FindAccelButton(QChar Key) const
{
    for (TControl* control : FATBControls) {
        auto* button = dynamic_cast<TVodCustomToolBarButton*>(control);
        if (button && button->Visible() && button->Enabled() && IsAccel(Key.unicode(), button->Caption()))
            return button;
    }
    return nullptr;
}

void TVodCustomToolBar::CMDialogChar(TMessage& Message)
{
    // Takes characters typed with Alt: a menu button with something to drop opens it, any other
    // button is clicked.
    if (Enabled() && isVisible() && (KeyDataToShiftState(Message.LParam) & ssAlt)) {
        if (TVodCustomToolBarButton* button = FindAccelButton(QChar(int(Message.WParam)))) {
            if (button->IsMenuButton() && (button->DropDownMenu() || button->MenuItem()))
                button->DoDropDown();
            else
                button->Click();
            Message.Result = 1;
            return;
        }
    }
    TCustomControl::CMDialogChar(Message);
}

// ---- Shortcuts ------------------------------------------------------------------------------

namespace {

// Runs the action of control (or of an item inside a windowed control) whose shortcut is
// shortCut; True when one ran.
bool RunActionShortCut(TControl* control, TShortCut shortCut)
{
    // The actions of these two button kinds count; other controls are searched for such buttons
    // inside them.
    const bool button = dynamic_cast<TVodCustomGlowButton*>(control) || dynamic_cast<TVodCustomToolBarButton*>(control);
    if (auto* action = button ? dynamic_cast<TCustomAction*>(control->Action()) : nullptr) {
        // A button with an action is judged by that action alone; its own child controls are not
        // searched.
        if (action->ShortCut() != shortCut)
            return false;
        if (action->OnExecute)
            action->OnExecute(action);
        else
            control->Click();
        return true;
    }
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
        for (int index = 0; index < windowed->ControlCount(); ++index)
            if (RunActionShortCut(windowed->Controls(index), shortCut))
                return true;
    }
    return false;
}

} // namespace

bool TVodCustomToolBar::IsShortCut(TMessage& Message, bool ConsiderButtons)
{
    return IsShortCutKey(ShortCutFromMessage(Message), ConsiderButtons);
}

bool TVodCustomToolBar::IsShortCutKey(TShortCut ShortCut, bool ConsiderButtons)
{
    if (FMenu && FMenu->IsShortCut(ShortCut))
        return true;
    // Without this test scNone would match the first button whose action has no shortcut.
    if (!ConsiderButtons || ShortCut == scNone)
        return false;
    // The copy matters because the action that runs may change the toolbar's items.
    for (TControl* control : std::vector<TControl*>(FATBControls))
        if (RunActionShortCut(control, ShortCut))
            return true;
    return false;
}

// ---- Merging --------------------------------------------------------------------------------

void TVodCustomToolBar::MergeMenu(TMainMenu* AMenu)
{
    if (AMenu && FMenu) {
        if (AMenu == FMergedMenu || AMenu == FMenu)
            return;
        // One menu is merged at a time, so the previous one is taken out before the new one goes
        // in.
        if (FMergedMenu) {
            RemoveFreeNotification(FMergedMenu);
            DoUnmergeMenu();
        }
        // Set first, because DoMergeMenu reads the menu from this member.
        FMergedMenu = AMenu;
        DoMergeMenu();
        FreeNotification(AMenu);
        return;
    }
    // Reached with a null menu, or when the toolbar has no Menu: whatever is merged is undone and
    // forgotten.
    DoUnmergeMenu();
    if (FMergedMenu)
        RemoveFreeNotification(FMergedMenu);
    FMergedMenu = nullptr;
}

void TVodCustomToolBar::UnmergeMenu(TMainMenu* AMenu)
{
    if (AMenu && AMenu == FMergedMenu)
        MergeMenu(nullptr);
}

void TVodCustomToolBar::DoMergeMenu()
{
    TMenuItem* root = FMergedMenu->Items();
    std::vector<TVodCustomToolBarButton*> taken;
    for (int index = 0; index < root->Count(); ++index) {
        TMenuItem* item = root->Items(index);
        // Items of group 0 do not take part in merging.
        if (item->GroupIndex() == 0)
            continue;
        TVodCustomToolBarButton* own = nullptr;
        // An item takes over the first own button of its group that no earlier item took. With one
        // own button of group 2 and two merged items of group 2, the first replaces it and the
        // second gets a new button.
        for (TControl* control : FATBControls) {
            auto* button = dynamic_cast<TVodCustomToolBarButton*>(control);
            if (button && button->IsMenuButton() && button->ToolBarCreated() && button->MenuItem()
                && button->MenuItem()->GroupIndex() == item->GroupIndex()
                && std::find(taken.begin(), taken.end(), button) == taken.end()) {
                own = button;
                break;
            }
        }
        if (own) {
            own->SetMenuItem(item);
            // The mark covers reused and new buttons alike, and DoUnmergeMenu frees them all by
            // it.
            own->SetInternalTag(1);
            taken.push_back(own);
            continue;
        }
        // A failure here costs just this item's button; the rest are still merged.
        Application->GuardedCall([&] { NewMenuButton(item)->SetInternalTag(1); });
    }
    // Menu buttons in GroupIndex order: each place takes the smallest group from there on up
    // to the first item of group 0.
    auto mergeable = [](TControl* control) -> TVodCustomToolBarButton* {
        auto* button = dynamic_cast<TVodCustomToolBarButton*>(control);
        if (!button || !button->IsMenuButton() || !button->MenuItem()
            || (!button->ToolBarCreated() && button->InternalTag() != 1))
            return nullptr;
        return button;
    };
    for (int position = 0; position < ToolBarControlCount(); ++position) {
        if (!mergeable(ToolBarControls(position)))
            continue;
        int smallest = -1;
        for (int index = position; index < ToolBarControlCount(); ++index) {
            TVodCustomToolBarButton* button = mergeable(ToolBarControls(index));
            if (!button)
                continue;
            // The strict comparison keeps equal groups in their order. For groups 1, 3, 2 the
            // second place finds the 2 at index 2 and moves it forward, giving 1, 2, 3.
            if (smallest < 0
                || button->MenuItem()->GroupIndex()
                    < static_cast<TVodCustomToolBarButton*>(ToolBarControls(smallest))->MenuItem()->GroupIndex())
                smallest = index;
            // Group 0 has already been compared when the search stops here; nothing later can be
            // smaller.
            if (button->MenuItem()->GroupIndex() == 0)
                break;
        }
        if (smallest > position)
            MoveToolBarControl(smallest, position);
    }
}

void TVodCustomToolBar::DoUnmergeMenu()
{
    // Backwards, because freeing shortens the list. The toolbar's own buttons that a merged item
    // took over are freed as well.
    for (int index = ToolBarControlCount() - 1; index >= 0; --index) {
        auto* button = dynamic_cast<TVodCustomToolBarButton*>(ToolBarControls(index));
        if (button && button->IsMenuButton() && button->InternalTag() == 1)
            Free(button);
    }
    // Where own buttons were freed, too few are left for the menu's items, and UpdateMenu makes
    // the set again.
    UpdateMenu();
}

// ---- Window list ----------------------------------------------------------------------------

TCustomForm* TVodCustomToolBar::GetMenuForm() const
{
    // A docked toolbar starts from its dock, a floating one from the dock it was last in, and one
    // never docked from its parent, so a floating toolbar still finds the form it belongs to.
    QWidget* start = FCurrentDock ? static_cast<QWidget*>(FCurrentDock)
        : FLastDock               ? static_cast<QWidget*>(FLastDock)
                                  : static_cast<QWidget*>(Parent());
    for (QWidget* widget = start; widget; widget = widget->parentWidget())
        if (auto* form = dynamic_cast<TCustomForm*>(widget))
            return form;
    return nullptr;
}

void TVodCustomToolBar::AddMDIChildMenu(TCustomForm* ChildForm, const QString& Caption)
{
    TCustomForm* form = GetMenuForm();
    if (!form || !form->WindowMenu() || !FMenu || !ChildForm)
        return;
    // The text is fixed now, with the form's caption standing in for an empty one; later changes
    // to the caption do not reach the list.
    FMDIChildMenuSL.push_back({Caption.isEmpty() ? ChildForm->Caption() : Caption, ChildForm});
}

void TVodCustomToolBar::RemoveMDIChildMenu(TCustomForm* ChildForm, const QString& Caption)
{
    for (auto entry = FMDIChildMenuSL.begin(); entry != FMDIChildMenuSL.end(); ++entry) {
        const QString text = Caption.isEmpty() && ChildForm ? ChildForm->Caption() : Caption;
        // Form and text must both match, the text without regard to case. An empty Caption is
        // compared as the form's present caption.
        if (entry->Form == ChildForm && QString::compare(entry->Text, text, Qt::CaseInsensitive) == 0) {
            FMDIChildMenuSL.erase(entry);
            // Leaves at once, since the erased entry's iterator can no longer be advanced; one
            // call removes one entry.
            return;
        }
    }
}

void TVodCustomToolBar::RemoveAllMDIChildMenu()
{
    FMDIChildMenuSL.clear();
}

// Adds the window list just when the dropped menu is, or holds, the form's window menu. The items
// are made for this one opening, and ReleaseTempMenu frees them.
void TVodCustomToolBar::AddMDIChildMenuItems(TMenuItem* Dropped)
{
    TCustomForm* form = GetMenuForm();
    if (!form || !form->WindowMenu() || !HoldsItem(Dropped, form->WindowMenu()))
        return;
    for (size_t index = 0; index < FMDIChildMenuSL.size(); ++index) {
        const TWindowListEntry& entry = FMDIChildMenuSL[index];
        auto* item = new TMenuItem(this);
        item->SetCaption(entry.Text);
        // The index into FMDIChildMenuSL, by which MDIChildMenuClick finds the form again.
        item->SetTag(qint64(index));
        item->SetRadioItem(true);
        item->SetChecked(entry.Form && entry.Form == form->ActiveMDIChild());
        item->OnClick = [this](TObject* sender) { MDIChildMenuClick(sender); };
        form->WindowMenu()->Add(item);
        FMDIChildMenuList.push_back(item);
    }
}

void TVodCustomToolBar::MDIChildMenuClick(TObject* Sender)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    // The list may have become shorter since the item was made, so its index is checked before
    // use.
    if (!item || !GetMenuForm() || item->Tag() < 0 || item->Tag() >= qint64(FMDIChildMenuSL.size()))
        return;
    if (TCustomForm* child = FMDIChildMenuSL[size_t(item->Tag())].Form)
        child->BringToFront();
}

// ---- MDI buttons ----------------------------------------------------------------------------

void TVodCustomToolBar::SetAutoMDIButtons(bool Value)
{
    // A pager never gets these buttons, whatever is asked for.
    if (InheritsFrom(QStringLiteral("TVodToolBarPager")))
        Value = false;
    // While loading, the menu and the form may not be there yet, so the value is stored without
    // testing for them.
    if (IsDesigning() || IsLoading()) {
        FAutoMDIButtons = Value;
        return;
    }
    // No form has MDI children here, so nothing is hooked: the buttons would only show for a
    // maximized active child.
    FAutoMDIButtons = Value && FFullSize && FMenu && GetMenuForm();
}

// ---- Lifetime -------------------------------------------------------------------------------

void TVodCustomToolBar::MenuBarDestroying()
{
    // The hooks are shared between toolbars, so each is removed just when it is this toolbar's.
    if (MenuHookToolBar == this)
        RemoveMenuFilterHook();
    if (MenuKeyToolBar == this)
        RemoveMenuKeyRedirectHook();
    FMenuKeyFilter.reset();
    if (FMenuItemTimer)
        FMenuItemTimer->SetEnabled(false);
    FPendingMenuPresses.clear();
    // Lent items go home, even from a popup that never got its closing message.
    if (FButtonMenu && FTempMenu) {
        // The items go back before the window entries are freed below, so those leave the menu
        // they were added to and not a popup.
        MoveChildren(FTempMenu->Items(), FButtonMenu);
        FButtonMenu = nullptr;
    }
    for (TMenuItem* item : FMDIChildMenuList)
        Free(item);
    FMDIChildMenuList.clear();
    if (FMenu)
        ShowMenuOwnBar(FMenu);
}

// Forgets each pointer to a component that is going away, so that no later message or timer tick
// uses it.
void TVodCustomToolBar::MenuBarNotification(TComponent* AComponent)
{
    if (AComponent == FTempMenu)
        FTempMenu = nullptr;
    for (TVodCustomToolBarButton** button : {&FMenuButton, &FLastMenuButton, &FHotButton, &FNextMenuHotButton})
        if (*button && static_cast<TComponent*>(*button) == AComponent)
            *button = nullptr;
    if (IsDestroying()) {
        // Whatever goes while the toolbar goes is only forgotten.
        if (AComponent == FMenu)
            FMenu = nullptr;
        if (AComponent == FMergedMenu)
            FMergedMenu = nullptr;
        return;
    }
    if (FMergedMenu && AComponent == FMergedMenu) {
        // Cleared before unmerging, so nothing reaches the menu that is going; the buttons are
        // found by their mark, not through the menu.
        FMergedMenu = nullptr;
        DoUnmergeMenu();
    }
}
