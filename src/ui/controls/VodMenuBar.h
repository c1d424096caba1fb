#pragma once
// The menu bar of a styled main menu: a control aligned to the top of its form that shows the
// menu's visible top-level items side by side and paints them through the menu's styler
// (the bar background as one gradient, hot and pressed items in the styler's hover and
// selected colours).
//
// Mouse: moving over an item makes it hot; pressing it opens its children as a styled
// drop-down under it (an item without children runs its OnClick at once); while a drop-down
// is open, moving onto another item switches to its drop-down. Keys (seen anywhere in the
// bar's form while the bar is visible): Alt+letter opens the item whose caption has "&letter"; Alt pressed and
// released alone enters keyboard mode (first item hot; Left/Right move, Down/Enter/Up open,
// Esc or Alt leave, a letter opens its item); in an open drop-down Left/Right move to the
// neighbouring item's drop-down. A key that is a shortcut of the menu runs its item
// (TMenu::IsShortCut) from the event loop.
//
// Error model: exceptions from OnClick handlers reach Application->HandleException.
// Thread-safety: UI thread only.
#include "platform/gui/Controls.h"

#include <QPointer>

#include <memory>
#include <vector>

class TMenuItem;
class TVodMainMenu;
class TVodPopupMenuWindow;

class TVodMenuBar : public TCustomControl {
    Q_OBJECT
    WL_CLASS(TVodMenuBar, TCustomControl)
public:
    // A bar of menu, placed on form (aligned to the top) when form is given.
    TVodMenuBar(TVodMainMenu* menu, TWinControl* form);
    ~TVodMenuBar() override;

    TVodMainMenu* Menu() const { return FMenu; }
    // Measures the items again and sets the bar's height.
    void Rebuild();
    // The visible top-level items and their rectangles in bar coordinates.
    int ItemCount() const { return int(FItems.size()); }
    TMenuItem* Item(int index) const { return FItems[size_t(index)].item; }
    TRect ItemRect(int index) const { return FItems[size_t(index)].rect; }
    // The index of the item at a bar point, or -1.
    int ItemAt(int x, int y) const;
    // The hot item (mouse over it or keyboard mode), the pressed one (its drop-down open), or -1.
    int HotIndex() const { return FHotIndex; }
    int PressedIndex() const { return FPressedIndex; }
    bool KeyboardMode() const { return FKeyboardMode; }
    // Opens the item's drop-down (or runs a childless item) as a click on it does;
    // selectFirst makes the drop-down's first enabled item active (keyboard opening).
    void OpenItem(int index, bool selectFirst);
    // The bar item whose caption has "&" before letter (case-insensitive), or -1.
    int AcceleratorItem(QChar letter) const;
    // The open drop-down window, or nullptr.
    TVodPopupMenuWindow* PopupWindow() const { return FWindow; }

    void Paint() override;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void CMMouseLeave(TMessage& message) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct BarItem {
        TMenuItem* item;
        TRect rect;
    };
    bool FormKey(QKeyEvent* event);
    void SetHot(int index);
    void LeaveKeyboardMode();
    int NextEnabled(int from, int direction) const;

    TVodMainMenu* FMenu;
    std::vector<BarItem> FItems;
    int FHotIndex = -1;
    int FPressedIndex = -1;
    bool FKeyboardMode = false;
    bool FAltAlone = false;
    int FSwitchTo = -1;
    bool FSwitchSelectFirst = false;
    TVodPopupMenuWindow* FWindow = nullptr;
    std::shared_ptr<bool> FAlive;
};
