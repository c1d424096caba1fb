// The styled popup menu and its window: a QMenu whose items are measured through the
// menu's own style and painted by the styler on one back buffer.
#include "platform/core/Application.h"
#include "platform/gdi/Graphics.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/VodMenus.h"
#include "ui/controls/VodMenusWindow.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <map>

// Width in pixels of a strip on the right of each popup window that is laid out but not shown.
// resizeEvent masks it off, paintEvent takes it from the item rectangles, and Popup and showEvent
// shift the windows to make up for it. 17 is the value at 96 dots per inch.
int HiddenMenuMargin = 17;

namespace {
// Holds a real setting only while MenuAnimationSaved is true.
bool SavedMenuAnimation = true;
bool MenuAnimationSaved = false;
} // namespace

// Falls back to 1.0 while there is no Screen object. At 120 pixels per inch the result is 1.25.
float GetMenuDPIScale()
{
    return Screen ? float(Screen->PixelsPerInch()) / 96.0f : 1.0f;
}

// Starts from the constant 17 and not from the current margin, so repeated calls do not add up. A
// scale of 1.25 gives 21.25, rounded to 21.
void InitMenuMargin()
{
    HiddenMenuMargin = int(Round(GetMenuDPIScale() * 17));
}

// Reads the setting before switching it off, otherwise the saved value would be false. There is
// one saved slot and no stack, so pair each call with RestoreMenuAnimation.
void DisableMenuAnimation()
{
    SavedMenuAnimation = QApplication::isEffectEnabled(Qt::UI_AnimateMenu);
    MenuAnimationSaved = true;
    SwitchMenuAnimationOff();
}

// Touches no saved state, so on its own it gives RestoreMenuAnimation nothing to bring back. Popup
// uses it this way.
void SwitchMenuAnimationOff()
{
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
}

// Does nothing without an earlier DisableMenuAnimation. Clearing the flag keeps a second call from
// overwriting a setting changed in the meantime.
void RestoreMenuAnimation()
{
    if (MenuAnimationSaved)
        QApplication::setEffectEnabled(Qt::UI_AnimateMenu, SavedMenuAnimation);
    MenuAnimationSaved = false;
}

namespace {

// SM_CXMENUCHECK - 1 at 96 dots per inch.
constexpr int MenuCheckMarkExtra = 12;

// Measures the styled items through their own handlers and leaves a 3-pixel frame.
class TVodMenuStyle : public QProxyStyle {
public:
    // With Fusion named as the base, whatever is not overridden below does not depend on the
    // platform's native style.
    TVodMenuStyle()
        : QProxyStyle(QStringLiteral("Fusion"))
    {
    }

    // QMenu asks its style for each item's size, but the option does not say which action it is
    // for. The window's FMeasuring, noted in initStyleOption just before, fills that gap. Other
    // widgets and content types get the base style's size.
    QSize sizeFromContents(
        ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const override
    {
        auto* window = dynamic_cast<const TVodPopupMenuWindow*>(widget);
        if (type != CT_MenuItem || !window || !window->FMeasuring)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        TMenuItem* item = window->ItemOf(window->FMeasuring);
        if (!item)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        // Passed by reference, so these are also the defaults: an item whose handler sets neither
        // comes out 12 wide, after the check mark's width, and 16 high.
        int width = 0, height = 16;
        GuardedCall([&] { MeasureMenuItemAsSystem(item, width, height, ShowSideBar(item)); });
        // The system adds the check mark's width to an owner-drawn item's measured width, and
        // a separator line keeps a width (the menu leaves out an item of empty size).
        return QSize(std::max(width + MenuCheckMarkExtra, 1), std::max(height, 0));
    }

    // With every margin but the panel width at zero, the item rectangles lie flush inside the
    // 3-pixel frame. The submenu shift in showEvent uses the same 3.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (metric) {
        case PM_MenuPanelWidth: return 3;
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_MenuDesktopFrameWidth:
        case PM_MenuTearoffHeight:
        case PM_MenuScrollerHeight: return 0;
        default: return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

// Reads the flags from the TMenuItem at paint time, not from the QAction, whose copies date from
// when the window was built.
TOwnerDrawState StateOf(const QMenu* menu, QAction* action, TMenuItem* item)
{
    TOwnerDrawState state = 0;
    // A separator's action is disabled, but its TMenuItem may still report Enabled, so lines are
    // ruled out separately.
    if (action == menu->activeAction() && item->Enabled() && !item->IsLine())
        state |= odSelected;
    if (!item->Enabled())
        state |= odDisabled | odGrayed;
    if (item->Checked())
        state |= odChecked;
    if (item->Default())
        state |= odDefault;
    return state;
}

} // namespace

// Builds the whole tree of windows at once, one nested window for each item with children.
// Caption, visibility and enabled state are copied into the actions here, so later changes to an
// item do not reach an action that already exists.
TVodPopupMenuWindow::TVodPopupMenuWindow(TMenuItem* parentItem, QWidget* parent)
    : QMenu(parent)
    , FParentItem(parentItem)
{
    // setStyle does not take ownership of a style, so the window is made its parent and deletes
    // it.
    auto* style = new TVodMenuStyle;
    style->setParent(this);
    setStyle(style);
    setAttribute(Qt::WA_TranslucentBackground, false);
    for (int i = 0; i < parentItem->Count(); ++i) {
        TMenuItem* item = parentItem->Items(i);
        // Doubling the ampersand stops Qt from reading it as a shortcut marker: "Open &File"
        // becomes "Open &&File".
        auto* action = new QAction(QString(item->Caption()).replace(QLatin1Char('&'), QStringLiteral("&&")), this);
        action->setVisible(item->Visible());
        // A separator stays an ordinary action, so it is measured and painted like the other
        // items, but disabled so that it cannot be chosen.
        action->setEnabled(item->Enabled() && !item->IsLine());
        FItems[action] = item;
        if (item->Count() > 0) {
            // Parenting the submenu to this window gives it an owner and forms the chain that
            // RootWindow climbs.
            auto* sub = new TVodPopupMenuWindow(item, this);
            action->setMenu(sub);
        }
        // Only records the choice, in this window and each popup window above it. Popup reads it
        // from the root once exec returns and makes the click later, when the menu is closed.
        QObject::connect(action, &QAction::triggered, this, [this, item] {
            for (QWidget* w = this; w; w = w->parentWidget()) {
                if (auto* root = dynamic_cast<TVodPopupMenuWindow*>(w))
                    root->FChosen = item;
            }
        });
        addAction(action);
    }
}

void TVodPopupMenuWindow::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    QMenu::initStyleOption(option, action);
    FMeasuring = action;
}

// Climbs while the parent is also a popup window of this type, so another kind of parent ends the
// search. A first-level window returns itself; the result is never null.
TVodPopupMenuWindow* TVodPopupMenuWindow::RootWindow()
{
    TVodPopupMenuWindow* root = this;
    while (auto* parent = dynamic_cast<TVodPopupMenuWindow*>(root->parentWidget()))
        root = parent;
    return root;
}

// An item that is already active is kept. The key goes through keyPressEvent, which takes only
// Left and Right for itself and leaves Down to QMenu.
void TVodPopupMenuWindow::SelectFirstItem()
{
    // As the Down key does: the item becomes active without opening its submenu.
    if (activeAction())
        return;
    // An event on the stack is fine with sendEvent, which delivers it before returning; postEvent
    // would take ownership of it.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &down);
}

// May be called on a window at any depth. It closes the open submenus from the innermost outwards
// and then the root, which ends the exec call in Popup. The loop stops at the root or at a popup
// of another menu.
void TVodPopupMenuWindow::CloseMenu()
{
    TVodPopupMenuWindow* root = RootWindow();
    while (auto* open = dynamic_cast<TVodPopupMenuWindow*>(QApplication::activePopupWidget())) {
        if (open == root || open->RootWindow() != root)
            break;
        // Closing the top popup makes the one below it active, which is what moves the loop on.
        open->close();
    }
    root->close();
}

// Offers Left and Right to the root's OnNavigate when this window has no use for them. In a
// first-level menu Left is offered; in a submenu it goes to QMenu, which closes the submenu.
void TVodPopupMenuWindow::keyPressEvent(QKeyEvent* event)
{
    TVodPopupMenuWindow* root = RootWindow();
    if (root->OnNavigate && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        const bool right = event->key() == Qt::Key_Right;
        QAction* active = activeAction();
        // Left in a submenu closes it; Right on an item with an enabled submenu opens it.
        const bool windowUsesIt = right ? active && active->menu() && active->isEnabled() : root != this;
        // The handler gets 1 for Right and -1 for Left. Returning true uses up the key; returning
        // false lets QMenu handle it as usual.
        if (!windowUsesIt && root->OnNavigate(right ? 1 : -1)) {
            event->accept();
            return;
        }
    }
    QMenu::keyPressEvent(event);
}

// An open popup grabs the mouse, so moves outside the window arrive here too. The handler gets
// screen coordinates because the sender may be the root or a submenu.
void TVodPopupMenuWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (TVodPopupMenuWindow* root = RootWindow(); root->OnMouseMoveGlobal)
        root->OnMouseMoveGlobal(event->globalPosition().toPoint());
    QMenu::mouseMoveEvent(event);
}

void TVodPopupMenuWindow::showEvent(QShowEvent* event)
{
    QMenu::showEvent(event);
    if (!dynamic_cast<TVodPopupMenuWindow*>(parentWidget())) {
        // A first-level drop-down (a popup menu's own window or a menu bar's drop-down) moves
        // one pixel left and two up from where it was placed.
        move(x() - 1, y() - 2);
        return;
    }
    // Must be asked before the move below, since the answer comes from the position QMenu chose.
    const bool right = SubmenuOpensRight(FParentItem, this);
    // With a margin of 17, a submenu on the right moves 14 pixels left, over the parent's hidden
    // strip. One on the left moves 20 pixels right, because its own hidden strip lies between its
    // visible part and the parent.
    move(x() + (right ? 3 - HiddenMenuMargin : HiddenMenuMargin + 3), y());
}

// The mask is in fixed pixels, so it is rebuilt on each resize. A 200 by 100 window with a margin
// of 17 shows 181 by 98 pixels, starting at (1, 1).
void TVodPopupMenuWindow::resizeEvent(QResizeEvent* event)
{
    QMenu::resizeEvent(event);
    // The hidden strip on the right and the outermost pixel row and column are cut off.
    setMask(QRegion(1, 1, width() - 2 - HiddenMenuMargin, height() - 2));
}

// Replaces QMenu's painting entirely and redraws the whole window for each event. One pass finds
// the area the items cover, a second draws them, then comes the frame, and the finished buffer is
// copied to the window in one go.
void TVodPopupMenuWindow::paintEvent(QPaintEvent*)
{
    TBitmap buffer;
    buffer.SetSize(width(), height());
    TCanvas* canvas = buffer.Canvas();
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(TRect {0, 0, width(), height()});
    TRect area {0, 0, 0, 0};
    bool first = true;
    for (QAction* action : actions()) {
        if (!action->isVisible())
            continue;
        const QRect g = actionGeometry(action);
        // QRect::right() is the last pixel inside, while TRect edges lie one past it. A left of 3
        // and a width of 100 give right() 102 and Right 103.
        const TRect r {g.left(), g.top(), g.right() + 1, g.bottom() + 1};
        // The first item sets the area; joining it to the initial empty rectangle would always
        // pull in the point (0, 0).
        if (first) {
            area = r;
            first = false;
        } else {
            area = TRect {std::min(area.Left, r.Left), std::min(area.Top, r.Top), std::max(area.Right, r.Right),
                std::max(area.Bottom, r.Bottom)};
        }
    }
    area.Right -= HiddenMenuMargin;
    // The last item the styled drawing painted: the frame follows it, as it follows each
    // styled item; items their users draw leave the window unframed.
    TMenuItem* last = nullptr;
    for (QAction* action : actions()) {
        TMenuItem* item = ItemOf(action);
        if (!item || !action->isVisible())
            continue;
        const QRect g = actionGeometry(action);
        const TRect whole {g.left(), g.top(), g.right() + 1, g.bottom() + 1};
        const TOwnerDrawState state = StateOf(this, action, item);
        GuardedCall([&] {
            // The user's handler comes first and gets the full rectangle, hidden strip included.
            // If it draws the item, the styled drawing is skipped.
            if (DrawMenuItemByUserHandler(item, canvas, whole, state))
                return;
            last = item;
            TRect r = whole;
            r.Right -= HiddenMenuMargin;
            DrawMenuItem(item, canvas, r, ShowSideBar(item), state, &area);
        });
    }
    if (last) {
        // The bar rectangle is passed only when it has a width; otherwise the frame is drawn
        // without one.
        const TRect* bar = RectWidth(FParentBarRect) > 0 ? &FParentBarRect : nullptr;
        GuardedCall([&] { FramePopupWindow(last, canvas, width(), height(), bar); });
    }
    QPainter painter(this);
    painter.drawImage(0, 0, *buffer.Image());
}

// The styler is created here and not in the base constructor, because a base constructor cannot
// reach this class's NewInternalMenuStyler.
TVodPopupMenu::TVodPopupMenu(TComponent* owner)
    : TVodStyledMenu<TPopupMenu>(owner)
{
    SetOwnerDraw(true);
    CreateInternalMenuStyler();
}

TVodPopupMenu::~TVodPopupMenu() = default;

TCustomVodMenuStyler* TVodPopupMenu::NewInternalMenuStyler()
{
    return new TCustomVodMenuStyler(this);
}

// Only repaints an open window. Its actions and their sizes stay as they were built.
void TVodPopupMenu::RebuildItems()
{
    if (FWindow)
        FWindow->update();
}

// Calls nest. FUpdating stays true until the matching outermost EndUpdate, and MenuChanged wires
// no items meanwhile.
void TVodPopupMenu::BeginUpdate()
{
    FUpdating = true;
    ++FUpdateCount;
}

void TVodPopupMenu::EndUpdate()
{
    // A surplus EndUpdate leaves the count at zero, so it cannot cancel out a later BeginUpdate.
    if (FUpdateCount > 0)
        --FUpdateCount;
    if (FUpdateCount == 0) {
        WireMenuItems(nullptr);
        FUpdating = false;
    }
}

void TVodPopupMenu::WireItem(TMenuItem* item)
{
    // Items paint themselves through the popup window unless the user gave them handlers;
    // nothing to hang on them here.
    (void)item;
}

// Does nothing while the menu is loading or when no item is given, as in the call from EndUpdate.
void TVodPopupMenu::WireMenuItems(TMenuItem* item)
{
    if (IsLoading())
        return;
    if (item)
        WireItem(item);
}

// The base class hears of each change even during an update; only the wiring is held back.
void TVodPopupMenu::MenuChanged(TObject* sender, TMenuItem* source, bool rebuild)
{
    if (!FUpdating)
        WireMenuItems(source);
    TPopupMenu::MenuChanged(sender, source, rebuild);
}

// Null unless a popup is open. The window lives on the stack of Popup, so do not keep the pointer.
QMenu* TVodPopupMenu::PopupWindow() const
{
    return FWindow;
}

void TVodPopupMenu::ClosePopupWindow()
{
    if (FWindow)
        FWindow->CloseMenu();
}

// Used both for the layout and for Popup's placement, so they agree on an item's size.
// OnMeasureItem replaces the styled measuring, and the incoming width and height serve as
// defaults. A 1 by 1 bitmap is enough, as only its canvas is needed for measuring.
void MeasureMenuItemAsSystem(TMenuItem* item, int& width, int& height, bool sideBar)
{
    TBitmap scratch;
    scratch.SetSize(1, 1);
    // The system measures owner-drawn items with its menu font selected.
    scratch.Canvas()->Font()->Assign(Screen->MenuFont());
    if (item->OnMeasureItem)
        item->OnMeasureItem(item, scratch.Canvas(), width, height);
    else
        MeasureMenuItem(item, scratch.Canvas(), width, height, sideBar);
}

// Blocks until the menu closes. It adjusts the point, fires OnPopup, builds and runs the window,
// then fires OnCloseUp and OnClose, and queues the chosen item's click last.
void TVodPopupMenu::Popup(int x, int y)
{
    if (Items()->Count() == 0) {
        TPopupMenu::Popup(x, y);
        return;
    }
    // The first item's width as the system measures it.
    TMenuItem* firstItem = Items()->Items(0);
    int w = 10, h = 10;
    GuardedCall([&] { MeasureMenuItemAsSystem(firstItem, w, h, ShowSideBar(firstItem)); });
    const int m = HiddenMenuMargin;
    const int desktopWidth = Screen->DesktopWidth();
    // Makes up for the hidden strip that counts in the window's width. With m = 17 and w = 100, a
    // right-aligned menu moves 17 pixels right if x is at least 134, a left-aligned one on a
    // 1920-pixel desktop if x is at least 1769, and a centred one moves 8.
    if (TPopupMenu::Alignment() == paRight && x - 2 * m - w >= 0)
        x += m;
    else if (TPopupMenu::Alignment() == paLeft && x + w + 3 * m >= desktopWidth)
        x += m;
    else if (TPopupMenu::Alignment() == paCenter)
        x += m / 2;
    if (x >= desktopWidth)
        x = desktopWidth - 1;
    FLastPopupPoint = TPoint {x, y};

    SwitchMenuAnimationOff();
    // Runs before the window is built, so items the handler adds or changes appear in this popup.
    if (OnPopup)
        OnPopup(this);
    TVodPopupMenuWindow window(Items(), nullptr);
    // Set on the root window only; submenus find these handlers through RootWindow.
    window.OnNavigate = OnNavigate;
    window.OnMouseMoveGlobal = OnMouseMoveGlobal;
    // Qt normally replays the press that closes a popup to the widget beneath it. This attribute
    // suppresses that.
    window.setAttribute(Qt::WA_NoMouseReplay, ConsumeClosingClick);
    if (OnHighlight) {
        // QMenu tells every menu of the open chain which action is hovered.
        QObject::connect(&window, &QMenu::hovered, &window, [this](QAction* action) {
            // The action's parent is the window that created it, possibly a submenu, and that
            // window knows the action's item.
            if (auto* owner = dynamic_cast<TVodPopupMenuWindow*>(action->parent()))
                if (TMenuItem* item = owner->ItemOf(action); item && OnHighlight)
                    OnHighlight(item);
        });
    }
    FWindow = &window;
    QPoint at(x, y);
    // The window has not been shown yet, so its width comes from the size hint, which runs the
    // item measuring.
    const int width = window.sizeHint().width();
    if (TPopupMenu::Alignment() == paRight)
        at.rx() -= width;
    else if (TPopupMenu::Alignment() == paCenter)
        at.rx() -= width / 2;
    window.exec(at);
    // Cleared before the callbacks, so they see no open popup, and before the window goes out of
    // scope.
    FWindow = nullptr;
    TMenuItem* chosen = window.FChosen;
    if (OnCloseUp)
        OnCloseUp(chosen);
    if (OnClose)
        OnClose(this);
    if (chosen) {
        // The queued call runs after Popup has returned, when the menu itself may be gone. The
        // weak pointer lets it find that out without touching the menu.
        std::weak_ptr<bool> alive = FAlive;
        QMetaObject::invokeMethod(
            qApp,
            [alive, chosen, this] {
                auto lock = alive.lock();
                if (!lock || !*lock)
                    return;
                // The item may have gone while the menu was closing.
                std::function<bool(TMenuItem*)> owns = [&](TMenuItem* parent) {
                    // Compares addresses only, so an item that has been deleted is never
                    // dereferenced. The recursion covers submenus too.
                    for (int i = 0; i < parent->Count(); ++i) {
                        if (parent->Items(i) == chosen || owns(parent->Items(i)))
                            return true;
                    }
                    return false;
                };
                if (owns(Items()))
                    GuardedCall([&] { chosen->Click(); });
            },
            Qt::QueuedConnection);
    }
}

void TVodPopupMenu::PopupAtCursor()
{
    const QPoint p = QCursor::pos();
    Popup(TPoint {p.x(), p.y()});
}

// The deltas are added to the chosen corner in screen coordinates. For an 80 by 24 control at
// (100, 50), pcpBottomRight with deltas 0 and 2 opens the menu at (180, 76).
void TVodPopupMenu::PopupAtControl(TControl* control, TPopopControlPosition position, int deltaX, int deltaY)
{
    const QPoint origin = control->mapToGlobal(QPoint(0, 0));
    TPoint p {origin.x(), origin.y()};
    switch (position) {
    case pcpBottomLeft: p.Y += control->height(); break;
    case pcpBottomRight:
        p.X += control->width();
        p.Y += control->height();
        break;
    case pcbTopLeft: break;
    case pcpTopRight: p.X += control->width(); break;
    case pcpCenter:
        p.X += control->width() / 2;
        p.Y += control->height() / 2;
        break;
    }
    Popup(p.X + deltaX, p.Y + deltaY);
}

// Compares the submenu's placed geometry with its parent window's. Beside a parent that starts at
// 100, a submenu at 285 opens right and one at -80 opens left; with equal left edges the right
// edges decide. Without a visible window or a parent to compare, the answer is right.
bool SubmenuOpensRight(TMenuItem* item, const QMenu* submenuWindow)
{
    if (IsBarItem(item))
        return true;
    if (!item || !item->Visible())
        return false;
    if (!submenuWindow || !submenuWindow->isVisible())
        return true;
    const QWidget* parent = submenuWindow->parentWidget();
    if (!parent)
        return true;
    const QRect own = submenuWindow->geometry();
    const QRect outer = parent->geometry();
    return own.left() > outer.left() || (own.left() == outer.left() && own.right() > outer.right());
}
