// The menu bar of a styled main menu: layout, painting, mouse and keyboard access, and the
// drop-downs it opens.
#include "ui/controls/VodMenuBar.h"

#include "platform/core/Application.h"
#include "platform/gdi/Graphics.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/VodMenus.h"
#include "ui/controls/VodMenusWindow.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// The system's padding around the measured width of an owner-drawn bar item, and its least
// item height, at 96 dots per inch.
constexpr int BarItemPadding = 12;
constexpr int BarItemMinHeight = 19;

// True when item is in the tree under parent.
bool Owns(TMenuItem* parent, TMenuItem* item)
{
    // Compares pointers and never dereferences item, so it may be asked about an item that has
    // already been freed. The parent itself does not count as a match.
    for (int i = 0; i < parent->Count(); ++i) {
        if (parent->Items(i) == item || Owns(parent->Items(i), item))
            return true;
    }
    return false;
}

// The accelerator letter of a caption ("&&" is a plain ampersand), or a null character.
QChar Accelerator(const QString& caption)
{
    // Stopping one short of the end makes a trailing single ampersand count for nothing. In "A &&
    // &B" the doubled pair is skipped and B is returned.
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return QChar();
}

} // namespace

// The filter sits on the application because key presses go to whichever widget has the focus, not
// to the bar. Without a form the bar is built with no parent and no alignment.
TVodMenuBar::TVodMenuBar(TVodMainMenu* menu, TWinControl* form)
    : TCustomControl(nullptr), FMenu(menu), FAlive(std::make_shared<bool>(true))
{
    if (form) {
        SetParent(form);
        SetAlign(alTop);
    }
    qApp->installEventFilter(this);
    Rebuild();
}

// Clearing the flag first stops deferred calls that still hold it. FWindow points to a local of
// OpenItem, which may be waiting in exec; closing the window lets that call return and find the
// flag cleared.
TVodMenuBar::~TVodMenuBar()
{
    *FAlive = false;
    qApp->removeEventFilter(this);
    if (FWindow) {
        // The open drop-down must not call back into this bar any more.
        FWindow->OnNavigate = nullptr;
        FWindow->OnMouseMoveGlobal = nullptr;
        FWindow->close();
    }
}

// Lays the visible items out from left to right. FItems holds plain pointers and skips hidden
// items, so it must be rebuilt when the menu changes, and its indexes need not match those of the
// root. At a scale of 1.5 a measured width of 40 becomes 40 + 18 = 58.
void TVodMenuBar::Rebuild()
{
    FItems.clear();
    const float s = FMenu->Owner() && dynamic_cast<TControl*>(FMenu->Owner())
                        ? ControlDPIScale(static_cast<TControl*>(dynamic_cast<TControl*>(FMenu->Owner())), nullptr)
                        : 1.0f;
    int height = int(Round(s * BarItemMinHeight));
    int x = 0;
    TMenuItem* root = FMenu->Items();
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem* item = root->Items(i);
        if (!item->Visible())
            continue;
        int w = 0, h = 0;
        GuardedCall([&] { MeasureMenuItemAsSystem(item, w, h, false); });
        w = std::max(w, 0) + int(Round(s * BarItemPadding));
        height = std::max(height, h);
        FItems.push_back(BarItem{item, TRect{x, 0, x + w, 0}});
        x += w;
    }
    // The common height is known only after the last item is measured, so the bottoms are filled
    // in afterwards.
    for (BarItem& bar : FItems)
        bar.rect.Bottom = height;
    if (FHotIndex >= ItemCount())
        FHotIndex = -1;
    // One row more than the items, as the system's menu bar.
    if (Height() != height + 1)
        SetHeight(height + 1);
    Invalidate();
}

// Right and bottom edges are exclusive: where two items meet at x = 58, that column belongs to the
// second. The extra row at the foot of the bar belongs to no item.
int TVodMenuBar::ItemAt(int x, int y) const
{
    for (int i = 0; i < ItemCount(); ++i) {
        const TRect& r = FItems[size_t(i)].rect;
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom)
            return i;
    }
    return -1;
}

// The letter must not be null, since a null character would match the first enabled item that has
// no accelerator.
int TVodMenuBar::AcceleratorItem(QChar letter) const
{
    const QChar wanted = letter.toUpper();
    for (int i = 0; i < ItemCount(); ++i) {
        if (Item(i)->Enabled() && Accelerator(Item(i)->Caption()) == wanted)
            return i;
    }
    return -1;
}

// Wraps around in both directions; the second modulo brings negatives back, so with 4 items, from
// 0 and direction -1, -1 becomes 3. The last step returns to from itself, so a sole enabled item
// yields its own index. An empty bar skips the loop and never divides by zero.
int TVodMenuBar::NextEnabled(int from, int direction) const
{
    const int n = ItemCount();
    for (int step = 1; step <= n; ++step) {
        const int i = ((from + direction * step) % n + n) % n;
        if (Item(i)->Enabled())
            return i;
    }
    return -1;
}

void TVodMenuBar::Paint()
{
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    TCustomVodMenuStyler* styler = FMenu->GetCurrentMenuStyler();
    TRootItem* root = styler ? styler->RootItem() : nullptr;
    if (!root || root->Color() == clNone) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(clBtnFace);
        canvas->FillRect(client);
    } else {
        // One gradient behind all items, reaching 100 pixels past the bar's right end.
        DrawClippedMenuGradient(canvas, TRect{0, 0, client.Right + 100, client.Bottom}, root->GradientDirection(),
                                root->ColorTo(), root->Color(), client);
    }
    // The background is already painted, so during an update, or without a styler, the bar shows
    // up empty rather than stale.
    if (FMenu->Updating() || !styler)
        return;
    for (int i = 0; i < ItemCount(); ++i) {
        TMenuItem* item = Item(i);
        TOwnerDrawState state = 0;
        // OpenItem sets the pressed and hot index to the same item, so pressed has to be tested
        // first.
        if (i == FPressedIndex)
            state |= odSelected;
        else if (i == FHotIndex)
            state |= odHotLight;
        if (!item->Enabled())
            state |= odDisabled | odGrayed;
        if (i == 0)
            SwitchMenuAnimationOff();
        const TRect r = ItemRect(i);
        GuardedCall([&] {
            if (!DrawMenuItemByUserHandler(item, canvas, r, state))
                DrawMenuItem(item, canvas, r, false, state, &client);
        });
    }
}

void TVodMenuBar::SetHot(int index)
{
    if (index == FHotIndex)
        return;
    FHotIndex = index;
    Invalidate();
}

void TVodMenuBar::LeaveKeyboardMode()
{
    if (!FKeyboardMode)
        return;
    FKeyboardMode = false;
    SetHot(-1);
}

void TVodMenuBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    const int index = ItemAt(x, y);
    if (button != mbLeft || index < 0 || FWindow)
        return;
    std::weak_ptr<bool> alive = FAlive;
    // Opened from the event loop, so the press handler returns before the menu's loop runs.
    QTimer::singleShot(0, this, [this, alive, index] {
        // The index is checked again because a Rebuild may have shortened the bar since the press.
        if (auto lock = alive.lock(); lock && *lock && index < ItemCount())
            OpenItem(index, false);
    });
}

void TVodMenuBar::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    // The highlight ignores the mouse while the keyboard or an open drop-down controls it.
    if (!FKeyboardMode && FPressedIndex < 0) {
        const int index = ItemAt(x, y);
        SetHot(index >= 0 && Item(index)->Enabled() ? index : -1);
    }
}

void TVodMenuBar::CMMouseLeave(TMessage& message)
{
    TCustomControl::CMMouseLeave(message);
    if (!FKeyboardMode && FPressedIndex < 0)
        SetHot(-1);
}

// Runs a drop-down and stays in the loop as long as the user moves on to a neighbouring item. Each
// turn blocks in exec; the two callbacks request a switch by setting FSwitchTo and closing the
// window, and the loop then opens that item. A chosen item, or a close without a switch, ends it.
void TVodMenuBar::OpenItem(int index, bool selectFirst)
{
    if (FWindow || index < 0 || index >= ItemCount())
        return;
    std::weak_ptr<bool> alive = FAlive;
    TMenuItem* chosen = nullptr;
    while (index >= 0 && index < ItemCount()) {
        TMenuItem* item = Item(index);
        if (!item->Enabled())
            break;
        // An item without a submenu has nothing to drop down, so it counts as chosen and is
        // clicked below.
        if (item->Count() == 0) {
            chosen = item;
            break;
        }
        FPressedIndex = index;
        FHotIndex = index;
        Repaint();
        const TRect r = ItemRect(index);
        TVodPopupMenuWindow window(item, nullptr);
        window.setAttribute(Qt::WA_NoMouseReplay);
        // The drop-down's visible part starts on the item's last row, its top border open
        // along the item.
        window.FParentBarRect = TRect{1, 0, RectWidth(r) + 1, 1};
        // Reset on each turn, or the previous switch would reopen a menu that the user has just
        // closed.
        FSwitchTo = -1;
        window.OnNavigate = [this, &window, index](int direction) {
            const int next = NextEnabled(index, direction);
            if (next < 0 || next == index)
                return false;
            FSwitchTo = next;
            FSwitchSelectFirst = true;
            window.CloseMenu();
            return true;
        };
        window.OnMouseMoveGlobal = [this, &window, index](QPoint global) {
            const QPoint p = mapFromGlobal(global);
            const int other = ItemAt(p.x(), p.y());
            // Hovering moves on only to items with a submenu; the loop would treat any other as
            // chosen and click it.
            if (other >= 0 && other != index && Item(other)->Enabled() && Item(other)->Count() > 0) {
                FSwitchTo = other;
                FSwitchSelectFirst = false;
                window.CloseMenu();
            }
        };
        if (selectFirst) {
            // The window is the timer's context, so the call is dropped if the window is gone
            // before it fires.
            QTimer::singleShot(0, &window, [&window] { window.SelectFirstItem(); });
        }
        // While this is set, mouse presses, form keys and further OpenItem calls are turned away.
        FWindow = &window;
        window.exec(mapToGlobal(QPoint(r.Left, r.Bottom)));
        // exec runs an event loop in which the bar can be destroyed, so no member may be touched
        // before this check.
        if (auto lock = alive.lock(); !lock || !*lock)
            return; // the bar went while its menu was open
        FWindow = nullptr;
        chosen = window.FChosen;
        if (chosen || FSwitchTo < 0)
            break;
        index = FSwitchTo;
        selectFirst = FSwitchSelectFirst;
    }
    FPressedIndex = -1;
    FKeyboardMode = false;
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    // The bar did not follow the mouse while the menu was open, so the highlight is taken afresh
    // from the cursor.
    FHotIndex = rect().contains(cursor) ? ItemAt(cursor.x(), cursor.y()) : -1;
    Repaint();
    if (!chosen)
        return;
    std::weak_ptr<bool> menuAlive = FMenu->FAlive;
    TVodMainMenu* menu = FMenu;
    // The click is posted to the application, not to the bar, so it still arrives if the bar is
    // destroyed first. What has to survive is the menu, hence its own flag.
    QMetaObject::invokeMethod(
        qApp,
        [menuAlive, menu, chosen] {
            auto lock = menuAlive.lock();
            // The item may have gone while the menu was closing.
            if (lock && *lock && Owns(menu->Items(), chosen))
                GuardedCall([&] { chosen->Click(); });
        },
        Qt::QueuedConnection);
}

// Sees the events of every object in the application, so it drops all but keys sent to widgets in
// the bar's own window. An open popup keeps its keys. Returning true consumes the key.
bool TVodMenuBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !isVisible() || widget->window() != window() || QApplication::activePopupWidget() || FWindow)
        return false;
    return FormKey(static_cast<QKeyEvent*>(event));
}

// Tries a key in turn as a lone Alt, an Alt accelerator, a keyboard mode command and an item
// shortcut. Menus are opened through the event loop because OpenItem blocks until the menu closes.
bool TVodMenuBar::FormKey(QKeyEvent* event)
{
    const int key = event->key();
    // Other modifiers, such as the keypad one, are masked out, so a keypad digit counts as a plain
    // digit.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    std::weak_ptr<bool> alive = FAlive;
    auto openLater = [this, alive](int index) {
        QTimer::singleShot(0, this, [this, alive, index] {
            if (auto lock = alive.lock(); lock && *lock)
                OpenItem(index, true);
        });
    };
    if (event->type() == QEvent::KeyRelease) {
        // Only an Alt pressed and released with no other key press between enters keyboard mode;
        // Alt down, F down, Alt up does not, as F cleared FAltAlone.
        if (key != Qt::Key_Alt || !FAltAlone || event->isAutoRepeat())
            return false;
        FAltAlone = false;
        const int first = NextEnabled(-1, 1);
        if (first < 0)
            return false;
        FKeyboardMode = true;
        SetHot(first);
        return true;
    }
    if (key == Qt::Key_Alt) {
        // FAltAlone stays false on this path, so the release that follows does not enter the mode
        // again.
        if (FKeyboardMode) {
            LeaveKeyboardMode();
            return true;
        }
        // A fresh press sets the flag; an auto-repeat leaves it as it was, so holding Alt after
        // another key does not set it again.
        FAltAlone = !event->isAutoRepeat() || FAltAlone;
        return false;
    }
    FAltAlone = false;
    const bool letter = (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
    // Combinations with Ctrl are left for the shortcut lookup below.
    if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && letter) {
        const int index = AcceleratorItem(QChar(key));
        if (index >= 0) {
            LeaveKeyboardMode();
            openLater(index);
            return true;
        }
    }
    if (FKeyboardMode) {
        switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Right: SetHot(NextEnabled(FHotIndex, key == Qt::Key_Right ? 1 : -1)); break;
        case Qt::Key_Down:
        case Qt::Key_Up:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (FHotIndex >= 0)
                openLater(FHotIndex);
            break;
        case Qt::Key_Escape: LeaveKeyboardMode(); break;
        default:
            if (letter && !mods) {
                const int index = AcceleratorItem(QChar(key));
                if (index >= 0)
                    openLater(index);
            }
            break;
        }
        // Keyboard mode swallows keys it has no use for too, so they do not reach the focused
        // control.
        return true;
    }
    // Item shortcuts of the whole menu.
    const TShortCut shortCut = ShortCutOfKey(event);
    // Looked up now because the caller must learn at once whether the key is consumed; the
    // shortcut value is copied into the posted call, as the event itself will be gone by then.
    if (!FMenu->ShortCutItem(shortCut))
        return false;
    // Run from the event loop, after the key event: the item may open a modal window.
    std::weak_ptr<bool> menuAlive = FMenu->FAlive;
    TVodMainMenu* menu = FMenu;
    QMetaObject::invokeMethod(
        qApp,
        [menuAlive, menu, shortCut] {
            if (auto lock = menuAlive.lock(); lock && *lock)
                GuardedCall([&] { menu->IsShortCut(shortCut); });
        },
        Qt::QueuedConnection);
    return true;
}
