/*
 * Shows toolbar menu items in cascading popup windows: a panel lays out and paints a tree of
 * items, and an item with children opens another window of the same class on its subtree.
 * CreateItems hands the panel an empty root, so items added later need ArrangeItems again before
 * SetWindowSize takes the panel's size. Pointer moves choose the hot item and its submenu.
 * Dismissal runs from close() through DeActivate and a timer to DeActivateHide, whose callback
 * closes the parent windows in turn. While a submenu is open, its parent's hide on deactivation is
 * switched off.
 */
#include "ui/toolbar/VodToolBarPopup.h"

#include "platform/core/Properties.h"
#include "platform/core/Timer.h"
#include "platform/gdi/Gdi.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/ImgList.h"
#include "ui/base/GDIPicture.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/controls/VodMenuStylers.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarDraw.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

namespace {
// The bottom-right square that resizes a popup window.
constexpr int SizeGripSize = 10;

// Rounds to the nearest integer, with ties going to the even one in the default rounding mode: 24
// at a scale of 1.25 gives 30, and 3 at 1.5 (4.5) gives 4.
int Scaled(int value)
{
    return int(std::nearbyint(value * ToolBarDPIScale));
}
} // namespace

// ---------------------------------------------------------------------------------------
// TToolBarPopupForm
// ---------------------------------------------------------------------------------------

TToolBarPopupForm::TToolBarPopupForm(TComponent* AOwner)
    : TCustomForm(AOwner)
{
    // The timer puts the hide off until the event that asked for it has been handled, so the
    // window is not hidden from inside its own close event.
    FHideTimer = new TTimer(this);
    FHideTimer->SetInterval(1);
    FHideTimer->SetEnabled(false);
    FHideTimer->SetOnTimer([this](TObject*) {
        // Switched off first, so one request leads to one hide; a later DeActivate arms it again.
        FHideTimer->SetEnabled(false);
        DeActivateHide();
    });
}

TToolBarPopupForm::~TToolBarPopupForm() = default;

Qt::WindowFlags TToolBarPopupForm::WantedWindowFlags() const
{
    // Qt::Popup makes the window receive the mouse while it is shown, even outside its bounds. The
    // outside-press test in TranslateEvent and the forwarding of moves depend on that.
    return Qt::Popup | Qt::FramelessWindowHint;
}

void TToolBarPopupForm::SetUpAsPopup(TWinControl* ParentControl)
{
    SetBorderIcons(0);
    SetBorderStyle(bsNone);
    SetCtl3D(false);
    SetFormStyle(fsStayOnTop);
    SetVisible(false);
    // A placeholder size; SetWindowSize or SetBounds gives the real one before the popup is shown.
    SetBounds(Left(), Top(), 10, 10);
    FPopupParent = ParentControl;
    // The flags are passed again because setParent without them would turn the form into a child
    // widget. The parent link is also what ForwardMouseMove follows to find the popup one level
    // up.
    if (ParentControl)
        setParent(ParentControl->window(), WantedWindowFlags());
}

void TToolBarPopupForm::DeActivate()
{
    // FHideOnDeActivate is false while a submenu is open, so opening the child does not dismiss
    // its parent.
    if (FHideOnDeActivate && isVisible())
        FHideTimer->SetEnabled(true);
}

void TToolBarPopupForm::closeEvent(QCloseEvent* event)
{
    // The window hides itself through the timer; a popup with an open child stays.
    event->ignore();
    DeActivate();
}

bool TToolBarPopupForm::TranslateEvent(QEvent* event)
{
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    // A press outside arrives here with coordinates beyond rect(). It is consumed, and close()
    // only starts the hide, because closeEvent ignores the event and arms the timer.
    if (press && windowType() == Qt::Popup
        && !rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        event->accept();
        close();
        return true;
    }
    return TCustomForm::TranslateEvent(event);
}

// Hands a move at global point P to the nearest visible ancestor popup that contains it, and
// returns false when none does. With three levels open and the pointer over the first, the third
// asks the second, which then delivers to the first.
bool TToolBarPopupForm::ForwardMouseMove(QPoint P)
{
    auto* parentPopup = parentWidget() ? dynamic_cast<TToolBarPopupForm*>(parentWidget()->window()) : nullptr;
    if (!parentPopup || !parentPopup->isVisible())
        return false;
    if (!parentPopup->geometry().contains(P))
        return parentPopup->ForwardMouseMove(P);
    // The receiver contains P, so its own MouseMove handles the event instead of forwarding it
    // again. Where no child lies under the point, the popup itself receives it.
    QWidget* target = parentPopup->childAt(parentPopup->mapFromGlobal(P));
    if (!target)
        target = parentPopup;
    QMouseEvent move(QEvent::MouseMove, QPointF(target->mapFromGlobal(P)), QPointF(P), Qt::NoButton,
        QApplication::mouseButtons(), QApplication::keyboardModifiers());
    QApplication::sendEvent(target, &move);
    return true;
}

void TToolBarPopupForm::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomForm::MouseMove(Shift, X, Y);
    if (!rect().contains(X, Y))
        ForwardMouseMove(mapToGlobal(QPoint(X, Y)));
}

void TToolBarPopupForm::SetContent(TWinControl* Content)
{
    // The filter is taken off the old content first, so that control no longer feeds the resize
    // handling.
    if (FContent)
        FContent->removeEventFilter(this);
    FContent = Content;
    if (Content)
        Content->installEventFilter(this);
}

// Resizes the window by its bottom-right corner. The content control gets the mouse events there,
// so they are caught before it handles them.
bool TToolBarPopupForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched != FContent
        || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease))
        return TCustomForm::eventFilter(watched, event);
    // Only the three mouse types reach the switch, so the event is a mouse event there.
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (type) {
    case QEvent::MouseButtonPress: {
        const QPoint p = mapFromGlobal(mouse->globalPosition().toPoint());
        if (mouse->button() == Qt::LeftButton && p.x() > width() - SizeGripSize && p.y() > height() - SizeGripSize) {
            FSizing = true;
            // The start is kept in global coordinates together with the original size, and each
            // move is measured from it, so rounding or clamping in one step does not carry into
            // the next.
            FSizeStart = mouse->globalPosition().toPoint();
            FSizeOrigin = size();
            return true;
        }
        break;
    }
    case QEvent::MouseMove:
        if (FSizing) {
            const QPoint delta = mouse->globalPosition().toPoint() - FSizeStart;
            // The top-left corner stays put and neither side drops below the grip size: from a
            // width of 200, a drag of 30 gives 230, and one of -250 gives 10.
            SetBounds(Left(), Top(), std::max(SizeGripSize, FSizeOrigin.width() + delta.x()),
                std::max(SizeGripSize, FSizeOrigin.height() + delta.y()));
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (FSizing) {
            // Release of any button ends the resize. Swallowing the event keeps the panel's
            // MouseUp from treating the end of a drag as a click on an item.
            FSizing = false;
            return true;
        }
        break;
    default: break;
    }
    return TCustomForm::eventFilter(watched, event);
}

// Picks the monitor with the smallest squared distance to P, which is 0 for a point inside it; on
// a tie the earlier monitor wins. The monitor list must not be empty, since its first entry is
// read before the loop.
QRect NearestMonitorRect(QPoint P)
{
    const std::vector<QRect> monitors = Screen->MonitorRects();
    QRect nearest = monitors.front();
    qint64 best = -1;
    for (const QRect& monitor : monitors) {
        // QRect::right() is the last column inside, so a monitor 1920 wide at x 0 ends at 1919 and
        // P.x of 1929 gives dx 10.
        const int dx = P.x() < monitor.left() ? monitor.left() - P.x() : std::max(0, P.x() - monitor.right());
        const int dy = P.y() < monitor.top() ? monitor.top() - P.y() : std::max(0, P.y() - monitor.bottom());
        // Widened before multiplying, because the square of a distance such as 50000 no longer
        // fits a 32-bit int.
        const qint64 distance = qint64(dx) * dx + qint64(dy) * dy;
        if (best < 0 || distance < best) {
            best = distance;
            nearest = monitor;
        }
    }
    return nearest;
}

void PaintPopupPanelFrame(TCanvas* Canvas, int Width, int Height, TColor Color, TColor ColorTo,
    VodToolBar::TGradientDirection Direction, TColor BorderColor)
{
    // With ColorTo at clNone no gradient is drawn, and the background the panel has already
    // painted shows through.
    if (ColorTo != clNone)
        DrawGradient(Canvas, Color, ColorTo, 40, TRect {0, 0, Width, Height}, Direction == VodToolBar::gdHorizontal);
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Pen()->SetColor(BorderColor);
    Canvas->MoveTo(0, 0);
    Canvas->LineTo(0, Height);
    Canvas->MoveTo(0, 0);
    Canvas->LineTo(Width - 1, 0);
    Canvas->MoveTo(0, Height - 1);
    Canvas->LineTo(Width - 1, Height - 1);
    // LineTo leaves out its end point, as in GDI, so the top and bottom lines stop one pixel short
    // of the right edge. This line, run from Height to -1, fills both right-hand corners.
    Canvas->MoveTo(Width - 1, Height);
    Canvas->LineTo(Width - 1, -1);
}

// ---------------------------------------------------------------------------------------
// TATBMenuItem
// ---------------------------------------------------------------------------------------

TATBMenuItem::~TATBMenuItem()
{
    Clear();
}

// The new item belongs to this one, which deletes it in Clear; callers must not delete it
// themselves.
TATBMenuItem* TATBMenuItem::Add()
{
    auto* item = new TATBMenuItem;
    item->FParentItem = this;
    FItems.Add(item);
    return item;
}

void TATBMenuItem::Clear()
{
    // Deleting a child runs its destructor, which clears its own children, so the whole subtree
    // goes. Pointers to these items held elsewhere are invalid afterwards.
    for (int i = 0; i < FItems.Count(); ++i)
        delete static_cast<TATBMenuItem*>(FItems.ItemsEx(i));
    FItems.Clear();
}

TATBMenuItem* TATBMenuItem::GetItem(int Index) const
{
    return static_cast<TATBMenuItem*>(FItems.ItemsEx(Index));
}

// ---------------------------------------------------------------------------------------
// TATBPopupWindow
// ---------------------------------------------------------------------------------------

TATBPopupWindow::TATBPopupWindow(TComponent* AOwner, int Dummy)
    : TToolBarPopupForm(AOwner)
    , FOwner(AOwner)
{
    Q_UNUSED(Dummy);
    FPopupPanel = new TATBPopupPanel(this);
    FPopupPanel->SetParent(this);
    // Routes the panel's mouse events through the form's event filter, which gives the window its
    // resize corner.
    SetContent(FPopupPanel);
}

TATBPopupWindow::~TATBPopupWindow() = default;

void TATBPopupWindow::CreateItems()
{
    // The panel only borrows the tree, so it has to let go before the assignment below destroys
    // the old root.
    FPopupPanel->SetItems(nullptr);
    FItems = std::make_unique<TATBMenuItem>();
    FPopupPanel->SetItems(FItems.get());
}

void TATBPopupWindow::SetWindowSize()
{
    SetBounds(Left(), Top(), FPopupPanel->Width(), FPopupPanel->GetWindowHeight());
}

void TATBPopupWindow::Hide()
{
    // Resetting first closes an open submenu, whose own Hide does the same one level down, so the
    // cascade closes from the innermost window outwards. The next showing also starts without a
    // hot item.
    FPopupPanel->ResetPanel();
    TCustomForm::Hide();
}

void TATBPopupWindow::DeActivateHide()
{
    // Hidden before the callback runs, so a parent that closes its submenu in response finds this
    // window already invisible. A plain Hide does not fire the callback, which lets a parent close
    // one submenu and stay open itself.
    Hide();
    if (OnDeActivateHide)
        OnDeActivateHide(this);
}

// ---------------------------------------------------------------------------------------
// TATBCustomPopupPanel
// ---------------------------------------------------------------------------------------

TATBCustomPopupPanel::TATBCustomPopupPanel(TComponent* AOwner)
    : TPanel(AOwner)
    , FOwner(AOwner)
{
    SetColor(TColor(0xF7F8F9));
    SetBevelOuter(bvNone);
    SetBevelWidth(1);
    SetShowCaption(false);
}

void TATBCustomPopupPanel::Paint()
{
    TPanel::Paint();
    PaintPopupPanelFrame(Canvas(), Width(), Height(), Color(), FColorTo, FGradientDirection, FWindowBorderColor);
}

// ---------------------------------------------------------------------------------------
// TATBPopupPanel
// ---------------------------------------------------------------------------------------

TATBPopupPanel::TATBPopupPanel(TComponent* AOwner)
    : TATBCustomPopupPanel(AOwner)
{
    FItemHeight = Scaled(24);
}

TATBPopupPanel::~TATBPopupPanel() = default;

// Value is borrowed, not owned, and may be nullptr. The layout is redone here, so settings that
// affect the widths should be made before this call.
void TATBPopupPanel::SetItems(TATBMenuItem* Value)
{
    FItems = Value;
    ArrangeItems();
}

TATBMenuItem* TATBPopupPanel::ItemAt(int Index) const
{
    // Out-of-range indexes give nullptr, which lets callers pass the -1 of IndexOfItemAt or of an
    // unset hot item straight through.
    return FItems && Index >= 0 && Index < FItems->Count() ? FItems->GetItem(Index) : nullptr;
}

TATBPopupWindow* TATBPopupPanel::OwnWindow() const
{
    // Null when the panel sits in a window of another class, so the callers test the result.
    return dynamic_cast<TATBPopupWindow*>(window());
}

namespace {
// Whether the linked toolbar item brings an image of its own.
bool HasItemImage(TObject* object)
{
    if (auto* button = dynamic_cast<TVodCustomToolBarButton*>(object))
        return button->ImageIndex() >= 0 || (button->Glyph() && !button->Glyph()->Empty());
    if (auto* glow = dynamic_cast<TVodCustomGlowButton*>(object))
        return glow->ImageIndex() >= 0 || (glow->Picture() && !glow->Picture()->Empty());
    // Another control counts through its action, which must belong to an action list and have an
    // image index.
    if (auto* control = dynamic_cast<TControl*>(object))
        if (auto* action = dynamic_cast<TCustomAction*>(control->Action()))
            return action->ActionList() && action->ImageIndex() >= 0;
    return false;
}
} // namespace

void TATBPopupPanel::ArrangeItems()
{
    if (!FItems)
        return;
    // The font DrawItem uses is selected before measuring, so the widths match the painted
    // captions.
    Canvas()->SetFont(Font());
    int a = 0;
    for (int i = 0; i < FItems->Count(); ++i) {
        TATBMenuItem* item = FItems->GetItem(i);
        a = std::max(a, Canvas()->TextWidth(item->Caption()) + 7);
        if (item->HasChildren())
            a += 30;
        // One item with an image turns the column on for the whole panel, which keeps the captions
        // aligned. The widths are added after the loop, once this is settled.
        if (!FShowImageBar && HasItemImage(item->Objects()))
            FShowImageBar = true;
    }
    // The caption column is at least 70 wide; the bars come on top.
    a = std::max(a, 70);
    if (FVodMenuStyler && FShowIconBar)
        a += FVodMenuStyler->IconBar()->Size();
    if (FShowImageBar)
        a += FImageBarSize;
    // The running y adds a margin before and after the items: with a height of 24 and a margin of
    // 2, three items start at 2, 28 and 54, and the panel becomes 80 high.
    int y = FMarginY;
    for (int i = 0; i < FItems->Count(); ++i) {
        FItems->GetItem(i)->SetBoundRect(TRect {FMarginX, y, FMarginX + a, y + FItemHeight});
        y += FItemHeight + FMarginY;
    }
    SetBounds(Left(), Top(), a + 2 * FMarginX, y);
}

int TATBPopupPanel::IndexOfItemAt(int X, int Y) const
{
    if (!FItems)
        return -1;
    for (int i = 0; i < FItems->Count(); ++i) {
        const TRect r = FItems->GetItem(i)->BoundRect();
        // Right and bottom edges are excluded, and the margins between items belong to none, so a
        // point there gives -1.
        if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom)
            return i;
    }
    return -1;
}

void TATBPopupPanel::InvalidateItem(int Index)
{
    if (TATBMenuItem* item = ItemAt(Index)) {
        const TRect r = item->BoundRect();
        update(QRect(r.Left, r.Top, r.Width(), r.Height()));
    }
}

void TATBPopupPanel::SetHotItem(int Value)
{
    if (Value == FHotItem)
        return;
    // The old item's submenu is closed while FHotItem still names that item. The repaints are only
    // queued by update(), so both items are painted with the new value.
    if (FHotItem >= 0) {
        CloseItemPopup();
        InvalidateItem(FHotItem);
    }
    FHotItem = Value;
    if (FHotItem >= 0)
        InvalidateItem(FHotItem);
}

void TATBPopupPanel::ToggleCheck(int Index)
{
    TATBMenuItem* item = ItemAt(Index);
    auto* control = item ? dynamic_cast<TControl*>(item->Objects()) : nullptr;
    if (!control)
        return;
    control->SetVisible(!control->Visible());
    // Read back from the control rather than computed, so the check mark shows the state the
    // control really took.
    item->SetChecked(control->Visible());
    InvalidateItem(Index);
}

void TATBPopupPanel::ResetPanel()
{
    CloseItemPopup();
    // Set directly and without a repaint, since the panel is reset as its window is being hidden.
    FHotItem = -1;
    FPopupItem = -1;
}

void TATBPopupPanel::ClickItem(int Index)
{
    TATBMenuItem* item = ItemAt(Index);
    // A click acts here only on items with AutoCheck; an index of -1 from a margin does nothing.
    if (item && item->AutoCheck())
        ToggleCheck(Index);
}

void TATBPopupPanel::CloseItemPopup()
{
    // The window is hidden and kept for the next submenu. Its OnHide handler lets this panel's
    // window hide on deactivation again.
    if (FItemPopup && FItemPopup->isVisible())
        FItemPopup->Hide();
    FPopupItem = -1;
}

void TATBPopupPanel::OpenItemPopup()
{
    TATBMenuItem* hot = ItemAt(FHotItem);
    // Nothing is done when the submenu of the hot item is already the open one, so moves within
    // the item do not make it flicker.
    if (!hot || FHotItem == FPopupItem)
        return;
    CloseItemPopup();
    if (!hot->HasChildren())
        return;
    TATBPopupWindow* own = OwnWindow();
    // The submenu window is created once per panel and refilled for later items, so its handlers
    // are connected just once.
    if (!FItemPopup) {
        FItemPopup = new TATBPopupWindow(this, 0);
        FItemPopup->SetUpAsPopup(this);
        FItemPopup->SetVodToolBar(own ? own->VodToolBar() : nullptr);
        // However the submenu closes, this window may again hide on deactivation, and the item can
        // reopen its submenu.
        FItemPopup->OnHide = [this](TObject*) {
            if (TATBPopupWindow* window = OwnWindow())
                window->SetHideOnDeActivate(true);
            FPopupItem = -1;
        };
        // Passes a dismissal up the cascade: this window hides, then its own callback does the
        // same for the window above, so a press outside closes every level.
        FItemPopup->OnDeActivateHide = [this](TObject*) {
            if (TATBPopupWindow* window = OwnWindow()) {
                window->Hide();
                if (window->OnDeActivateHide)
                    window->OnDeActivateHide(window);
            }
        };
    }
    TATBPopupPanel* panel = FItemPopup->PopupPanel();
    // The icon bar and the styler come before SetItems, whose layout adds their width;
    // SetWindowSize then has to follow, as it takes the panel's new size.
    panel->SetShowIconBar(true);
    panel->SetVodMenuStyler(FVodMenuStyler);
    panel->SetItems(hot);
    FPopupItem = FHotItem;
    FItemPopup->SetWindowSize();
    // Must come after CloseItemPopup, because the OnHide of the previous submenu sets this flag
    // back to true.
    if (own)
        own->SetHideOnDeActivate(false);
    const TRect r = hot->BoundRect();
    TPoint p = ClientToScreen(TPoint {r.Right + 2, r.Top});
    const QRect area = Screen->WorkAreaRect();
    // Computed from origin and size, since QRect::bottom() and right() lie one less than the true
    // edge.
    const int areaBottom = area.y() + area.height();
    const int areaRight = area.x() + area.width();
    // Moved up to end 2 above the work area's bottom: with the bottom at 1040, a submenu 200 high
    // that would start at 900 starts at 838.
    if (p.Y + FItemPopup->Height() + 2 > areaBottom)
        p.Y = areaBottom - FItemPopup->Height() - 2;
    // Without room on the right, the submenu opens to the left of the item: for an item from 1700
    // to 1850 and an area ending at 1920, a submenu 150 wide goes from 1852 to 1550.
    if (p.X + FItemPopup->Width() > areaRight)
        p.X = ClientToScreen(TPoint {r.Left, r.Top}).X - FItemPopup->Width();
    FItemPopup->SetBounds(p.X, p.Y, FItemPopup->Width(), FItemPopup->Height());
    FItemPopup->Show();
}

void TATBPopupPanel::MouseMove(TShiftState Shift, int X, int Y)
{
    TATBCustomPopupPanel::MouseMove(Shift, X, Y);
    // While this popup holds the mouse, moves over a parent popup arrive here. They are passed on
    // so the parent can switch items, and the hot item here stays as it is.
    if (!rect().contains(X, Y)) {
        if (TATBPopupWindow* own = OwnWindow())
            own->ForwardMouseMove(mapToGlobal(QPoint(X, Y)));
        return;
    }
    const int index = IndexOfItemAt(X, Y);
    // Margins keep the current hot item, and with the left button held the highlight does not
    // follow the pointer.
    if (index >= 0 && index != FHotItem && !(Shift & ssLeft)) {
        // SetHotItem has to run first: it closes the old item's submenu and sets the index
        // OpenItemPopup reads.
        SetHotItem(index);
        OpenItemPopup();
    }
}

void TATBPopupPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TATBCustomPopupPanel::MouseUp(Button, Shift, X, Y);
    ClickItem(IndexOfItemAt(X, Y));
}

void TATBPopupPanel::CMMouseLeave(TMessage& Message)
{
    TATBCustomPopupPanel::CMMouseLeave(Message);
    // With a submenu open, the pointer is probably on its way into it, so the item that opened it
    // stays highlighted.
    if (FPopupItem < 0)
        SetHotItem(-1);
}

void TATBPopupPanel::Paint()
{
    TATBCustomPopupPanel::Paint();
    if (FVodMenuStyler && (FShowIconBar || FShowImageBar)) {
        TIconBar* bar = FVodMenuStyler->IconBar();
        int width = FImageBarSize;
        if (FShowIconBar) {
            // The icon and image bars are painted as one column: an icon bar of 24 and an image
            // bar of 20 fill 44 from the left margin, in line with the cells DrawItem lays out.
            width = bar->Size() + (FShowImageBar ? FImageBarSize : 0);
            ImageBarColor = bar->ColorTo();
        } else {
            ImageBarColor = bar->Color();
            ImageBarColorTo = bar->ColorTo();
        }
        const TRect column {FMarginX, FMarginY, FMarginX + width, Height() - FMarginY};
        if (bar->Color() == clNone || bar->ColorTo() == clNone) {
            Canvas()->Brush()->SetStyle(bsSolid);
            Canvas()->Brush()->SetColor(bar->Color());
            Canvas()->FillRect(column);
        } else
            DrawGradient(Canvas(), bar->Color(), bar->ColorTo(), 40, column, true);
    }
    // Items come after the column, so the highlight and images are drawn over it.
    if (FItems)
        for (int i = 0; i < FItems->Count(); ++i)
            DrawItem(i);
}

void TATBPopupPanel::DrawItem(int Index)
{
    TATBMenuItem* item = ItemAt(Index);
    if (!item)
        return;
    TCanvas* canvas = Canvas();
    const TRect r = item->BoundRect();
    // The left edge of this copy moves past each bar in turn. With r.Left at 2, an icon bar of 24
    // and an image bar of 20, the cells are 2 to 26 and 26 to 46, and the caption starts at 50.
    TRect text = r;
    const bool hot = Index == FHotItem;
    if (hot && FVodMenuStyler) {
        TSelectedItem* selected = FVodMenuStyler->SelectedItem();
        if (selected->Color() == clNone || selected->ColorTo() == clNone) {
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(selected->Color());
            canvas->FillRect(r);
        } else
            DrawGradient(
                canvas, selected->Color(), selected->ColorTo(), 40, r, selected->GradientDirection() == gdHorizontal);
        if (selected->BorderColor() != clNone) {
            canvas->Brush()->SetStyle(bsClear);
            canvas->Pen()->SetColor(selected->BorderColor());
            canvas->Rectangle(r);
        }
    }
    if (FShowIconBar && FVodMenuStyler) {
        const int size = FVodMenuStyler->IconBar()->Size();
        const TRect cell {r.Left, r.Top, r.Left + size, r.Bottom};
        text.Left = cell.Right;
        // The icon cell holds the check mark of an AutoCheck item; for other items it shows the
        // image, unless the image bar has its own cell for that.
        if (item->AutoCheck())
            DrawCheck(item, TRect {cell.Left + 1, cell.Top + 1, cell.Right - 2, cell.Bottom - 1}, hot);
        else if (!FShowImageBar)
            DrawItemImage(item, cell);
    }
    if (FShowImageBar) {
        const TRect cell {text.Left, r.Top, text.Left + FImageBarSize, r.Bottom};
        text.Left = cell.Right;
        DrawItemImage(item, cell);
    }
    text.Left += 4;
    canvas->SetFont(Font());
    canvas->Brush()->SetStyle(bsClear);
    DrawText(canvas->Handle(), item->Caption(), -1, &text, DT_SINGLELINE | DT_VCENTER);
    if (item->HasChildren() && FVodMenuStyler) {
        TMenuGlyphs* glyphs = FVodMenuStyler->Glyphs();
        // The arrow glyph is loaded on first need, at the toolbar's scale, and fetched again below
        // because loading may have supplied it.
        if (!glyphs->SubMenu() || glyphs->SubMenu()->Empty())
            glyphs->UpdateResources(ToolBarDPIScale);
        if (TBitmap* arrow = glyphs->SubMenu()) {
            // Centres a small box on the item's height: for an item from 2 to 26, m is (28 - 5) /
            // 2 = 11, so the box runs from 11 to 17.
            const int m = (r.Top + r.Bottom - 5) / 2;
            TRect box {r.Right - 8, m, r.Right - 5, m + 6};
            VodToolBar::CenterRect(box, arrow->Width(), arrow->Height());
            canvas->Draw(box.Left, box.Top, arrow);
        }
    }
}

void TATBPopupPanel::DrawCheck(TATBMenuItem* Item, TRect R, bool Hot)
{
    if (!Item->Checked() || !Item->Enabled() || !FVodMenuStyler)
        return;
    TCanvas* canvas = Canvas();
    TSelectedItem* selected = FVodMenuStyler->SelectedItem();
    TIconBar* bar = FVodMenuStyler->IconBar();
    const TColor color = Hot ? selected->CheckColor() : bar->CheckColor();
    const TColor colorTo = Hot ? selected->CheckColorTo() : bar->CheckColorTo();
    const TColor border = Hot ? selected->BorderColor() : bar->CheckBorder();
    // Two colours give a gradient and the first alone a solid fill; without the first there is no
    // fill, just the border and the glyph.
    if (color != clNone && colorTo != clNone)
        DrawGradient(canvas, color, colorTo, 16, R, true);
    else if (color != clNone) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(color);
        canvas->FillRect(R);
    }
    // Cleared so that Rectangle draws an outline and does not paint over the fill.
    canvas->Brush()->SetStyle(bsClear);
    if (border != clNone) {
        canvas->Pen()->SetColor(border);
        canvas->Rectangle(R);
    }
    if (Hot && selected->BorderColor() != clNone) {
        canvas->Pen()->SetColor(selected->BorderColor());
        canvas->Rectangle(R);
    }
    if (TBitmap* check = FVodMenuStyler->Glyphs()->Check(); check && !check->Empty()) {
        TRect box = R;
        VodToolBar::CenterRect(box, check->Width(), check->Height());
        canvas->Draw(box.Left, box.Top, check);
    }
}

void TATBPopupPanel::DrawItemImage(TATBMenuItem* Item, TRect R)
{
    auto* button = dynamic_cast<TVodCustomToolBarButton*>(Item->Objects());
    auto* glow = dynamic_cast<TVodCustomGlowButton*>(Item->Objects());
    if (!button && !glow)
        return;
    TControl* control = button ? static_cast<TControl*>(button) : static_cast<TControl*>(glow);
    TCanvas* canvas = Canvas();
    TCustomImageList* images = ItemImageList(control);
    const int index = button ? button->ImageIndex() : glow->ImageIndex();
    // An image is drawn at its own size only if it fits in both directions; otherwise it is
    // stretched to the cell, which may change its proportions.
    auto fits = [&](int width, int height) { return width <= R.Width() && height <= R.Height(); };
    // A 16 by 16 image in a cell 20 wide and 24 high at 26, 2 lands at 28, 6 and ends at 44, 22.
    auto centred = [&](int width, int height) {
        return TRect {R.Left + (R.Width() - width) / 2, R.Top + (R.Height() - height) / 2,
            R.Left + (R.Width() - width) / 2 + width, R.Top + (R.Height() - height) / 2 + height};
    };
    // An image list entry takes precedence over the item's own glyph or picture, which is used
    // when the index is negative or no list is found.
    if (index >= 0 && images) {
        if (fits(images->Width(), images->Height())) {
            const TRect at = centred(images->Width(), images->Height());
            images->Draw(canvas, at.Left, at.Top, index, true);
        } else {
            // The list draws at its own image size, so an image too large for the cell goes
            // through a temporary bitmap that can be stretched.
            TBitmap bitmap;
            bitmap.SetSize(images->Width(), images->Height());
            images->Draw(bitmap.Canvas(), 0, 0, index, true);
            canvas->StretchDraw(R, &bitmap);
        }
        return;
    }
    if (button) {
        TBitmap* glyph = button->Glyph();
        if (!glyph || glyph->Empty())
            return;
        if (fits(glyph->Width(), glyph->Height())) {
            const TRect at = centred(glyph->Width(), glyph->Height());
            canvas->Draw(at.Left, at.Top, glyph);
        } else
            canvas->StretchDraw(R, glyph);
        return;
    }
    TGDIPPicture* picture = glow->Picture();
    if (!picture || picture->Empty())
        return;
    picture->Draw(canvas, fits(picture->Width(), picture->Height()) ? centred(picture->Width(), picture->Height()) : R);
}

// The images of the action's list take precedence over those of the toolbar. The result is nullptr
// when neither exists, so the caller has to test it.
TCustomImageList* TATBPopupPanel::ItemImageList(TControl* Control) const
{
    TATBPopupWindow* own = OwnWindow();
    TCustomImageList* images = own && own->VodToolBar() ? own->VodToolBar()->Images() : nullptr;
    if (auto* action = dynamic_cast<TCustomAction*>(Control->Action()))
        if (action->ActionList() && action->ActionList()->Images())
            images = action->ActionList()->Images();
    return images;
}

void RegisterVodToolBarPopupClasses()
{
    const QStringList directions {"gdHorizontal", "gdVertical"};
    using W = TATBPopupWindow;
    RegisterClass<W, TCustomForm>()
        .Object("VodToolBar", "TVodCustomToolBar", &W::VodToolBar, &W::SetVodToolBar)
        .Object("PopupPanel", "TATBPopupPanel", &W::PopupPanel, &W::SetPopupPanel)
        .Event("OnDeActivateHide", "TNotifyEvent", &W::OnDeActivateHide);
    using P = TATBCustomPopupPanel;
    RegisterClass<P, TPanel>()
        .Color("ColorTo", &P::ColorTo, &P::SetColorTo)
        .Default(int(clNone))
        .Color("WindowBorderColor", &P::WindowBorderColor, &P::SetWindowBorderColor)
        .Default(int(0x808080))
        .Enum("GradientDirection", "TGradientDirection", directions, &P::GradientDirection, &P::SetGradientDirection)
        .Default(int(VodToolBar::gdHorizontal));
    // Adds no properties beyond those registered for its base class above.
    RegisterClass<TATBPopupPanel, TATBCustomPopupPanel>();
}
