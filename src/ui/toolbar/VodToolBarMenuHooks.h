#pragma once
// The menu hooks of the toolbars' menu bars: the state of the one menu loop the program runs
// at a time, and the application event filters that drive it.
//
// - The menu filter (installed by RunMenuLoop while a menu bar's popup is down, removed when
//   the popup's loop returns): selects the popup's first item as it shows, notes Enter
//   (the menu result) and Escape (the loop goes on without the menu), ends the menu loop on
//   Alt, swaps Left and Right for a right-to-left menu, and takes the popup's signals: the
//   highlighted item, the closing (which ends the keyboard menu loop unless the menu is being
//   left by Escape or handed to another button), Left and Right the popup does not use (Right
//   on an item without sub-items opens the next menu button's menu, Left on a first-level item
//   the previous one) and the pointer moving onto another menu button (which opens that one).
// - The key redirect filter (installed by BeginMenuLoop, removed by EndMenuLoop): while no
//   popup of a menu bar is down, every key press and release goes to the toolbar in keyboard
//   menu mode; the application's deactivation ends that mode.
// - The toolbar's key filter (one per toolbar holding a Menu): Alt pressed and released alone
//   and F10 put the toolbar in keyboard menu mode (from the event loop), and a key that is one
//   of the menu's item shortcuts runs the item (from the event loop).
//
// Each filter kind is installed once at most. Thread-safety: UI thread only.
#include "platform/gdiplus/GdiTypes.h"

#include <QObject>

class TMenuItem;
class TVodCustomToolBar;
class TVodCustomToolBarButton;

// The loop state (see the top of this header).
extern TVodCustomToolBar* MenuHookToolBar;
extern int MenuHookButtonIndex;
extern TMenuItem* MenuHookLastItem;
extern bool MenuHookStillModal;
extern TPoint MenuHookLastMousePos;
extern bool MenuHookKeyPosted;
extern TVodCustomToolBar* MenuKeyToolBar;

// Resets MenuHookStillModal, notes the cursor and installs the menu filter (once).
void InstallMenuFilterHook();
// Removes it and clears MenuHookLastItem, MenuHookToolBar, MenuHookButtonIndex (-1) and
// MenuHookKeyPosted.
void RemoveMenuFilterHook();
bool MenuFilterHookInstalled();
void InstallMenuKeyRedirectHook();
// Removes it and clears MenuKeyToolBar.
void RemoveMenuKeyRedirectHook();
bool MenuKeyRedirectHookInstalled();

// From MenuHookButtonIndex on (after it forward, before it backward), wrapping over
// MenuHookToolBar's items: the first visible, enabled toolbar button; the one at the start
// index when no other qualifies; nullptr without toolbar or button.
TVodCustomToolBarButton* FindNextMenuButton(bool Forward);

// The popup signals the menu filter takes while it is installed (RunMenuLoop hands them to
// the popup); each does nothing otherwise.
bool MenuFilterNavigate(int Direction);
void MenuFilterMouseMove(TPoint Global);
void MenuFilterHighlight(TMenuItem* Item);
void MenuFilterCloseUp(TMenuItem* Chosen);

// The toolbar's key filter (see the top of this header).
class TMenuBarKeyFilter : public QObject {
public:
    explicit TMenuBarKeyFilter(TVodCustomToolBar* ToolBar);
    ~TMenuBarKeyFilter() override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TVodCustomToolBar* FToolBar;
    bool FAltAlone = false;
};
