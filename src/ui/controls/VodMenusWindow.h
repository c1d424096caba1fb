#pragma once
// The window of one level of a styled menu (popup menu or drop-down of a main menu bar):
// a QMenu whose items are measured through the items' measure handlers and painted by the
// styler on one back buffer. Used by the styled menus only.
//
// Error model: exceptions from measure and draw handlers reach Application->HandleException.
// Thread-safety: UI thread only.
#include "platform/gdiplus/GdiTypes.h"
#include "platform/gui/Menus.h"

#include <QMenu>

#include <functional>
#include <map>

class TVodPopupMenuWindow : public QMenu {
public:
    // One action per child of parentItem; children with children get a window of their own.
    TVodPopupMenuWindow(TMenuItem* parentItem, QWidget* parent);

    TMenuItem* ParentItem() const { return FParentItem; }
    TMenuItem* ItemOf(const QAction* action) const
    {
        auto found = FItems.find(action);
        return found == FItems.end() ? nullptr : found->second;
    }
    // The item QMenu is measuring right now (set while it builds the item's style option).
    mutable const QAction* FMeasuring = nullptr;
    // The item chosen in this window or one of its submenus (set on the outermost window).
    TMenuItem* FChosen = nullptr;
    // The rectangle of the bar item this drop-down opens from, in this window's coordinates
    // (a first-level drop-down of a menu bar leaves its top border open there); empty: none.
    TRect FParentBarRect{0, 0, 0, 0};
    // Asked for Left (-1) and Right (+1) that the windows themselves do not use (Left on the
    // first level, Right on an item without a submenu at any level); true: the key was taken.
    // Set on the outermost window; its submenus ask it.
    std::function<bool(int direction)> OnNavigate;
    // Told every mouse move over this window or one of its open submenus, with the global
    // cursor position (the menu bar follows the mouse to its other items while a drop-down is
    // open). Set on the outermost window.
    std::function<void(QPoint global)> OnMouseMoveGlobal;
    // The outermost window of this one's menu (itself for a first level).
    TVodPopupMenuWindow* RootWindow();
    // Makes the first visible, enabled item active without opening its submenu (a menu opened
    // from the keyboard); nothing when an item is active already.
    void SelectFirstItem();
    // Closes the whole menu: its open submenus, then the outermost window.
    void CloseMenu();

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // A first-level window (no styled parent window: a popup menu's own window or a menu
    // bar's drop-down) moves by (-1, -2) from where it was placed. A submenu is moved next to
    // its parent's painted part: by 3 - margin when it opened to the right (the parent's
    // hidden strip lies between), by margin + 3 when to the left.
    void showEvent(QShowEvent* event) override;

private:
    TMenuItem* FParentItem;
    std::map<const QAction*, TMenuItem*> FItems;
};
