// Dragging: the toolbar's mouse handling (grip, right handle, caption buttons) and the drag
// that moves it along its row, between panels, out into a floating window and back.
//
// The drag is a state machine: a left press on the grip (or the floating caption) starts it,
// every mouse move while it runs is one step, a left release, a lost capture or the
// application's quit end it. Steps take the pointer from the event's screen position: the
// toolbar moves between events, so the event's own client position may be stale.
#include "platform/gui/Forms.h"
#include "ui/toolbar/VodDockPanel.h"
#include "ui/toolbar/VodFloatingWindow.h"
#include "ui/toolbar/VodToolBarControl.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <functional>

namespace {

// How far a dock target reaches beyond its panel, towards the form's inside.
constexpr int DockTargetGrowth = 15;
// How far beyond its panel the pointer takes a toolbar before it tears off.
constexpr int TearDistance = 26;

// A widget moved into another top-level window in mid-drag gets no further pointer events
// from the window system unless it grabs the pointer again.
void GrabPointerAgain(QWidget* widget)
{
    if (widget->isVisible() && QGuiApplication::platformName() != QLatin1String("offscreen"))
        widget->grabMouse();
}

TRect DockTargetRect(const TVodDockPanel* panel)
{
    const TPoint origin = panel->ClientToScreen(TPoint {0, 0});
    TRect rect {origin.X, origin.Y, origin.X + panel->Width(), origin.Y + panel->Height()};
    switch (panel->Align()) {
    case daLeft: rect.Right += DockTargetGrowth; break;
    case daTop: rect.Bottom += DockTargetGrowth; break;
    case daRight: rect.Left -= DockTargetGrowth; break;
    case daBottom: rect.Top -= DockTargetGrowth; break;
    }
    return rect;
}

} // namespace

// ---- The drag -------------------------------------------------------------------------------

void TVodCustomToolBar::StartToolBarDrag(TShiftState, int X, int Y)
{
    CollectDockPanels();
    FOldMouseX = X;
    FOldMouseY = Y;
    SetMouseCapture(true);
    FDragging = true;
    QObject::connect(
        qApp, &QCoreApplication::aboutToQuit, this, &TVodCustomToolBar::EndToolBarDrag, Qt::UniqueConnection);
}

void TVodCustomToolBar::EndToolBarDrag()
{
    if (Screen->Cursor() == crSizeAll)
        Screen->SetCursor(crDefault);
    FDragging = false;
    if (MouseCapture())
        SetMouseCapture(false);
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    FDockList.clear();
}

void TVodCustomToolBar::DragMoveTo(int X, int Y)
{
    if (!FDragging)
        return;
    // Where the pointer is on the screen, before this step moves the toolbar.
    const TPoint pointer = ClientToScreen(TPoint {X, Y});
    bool tear = false;
    TVodDockPanel* panel = FCurrentDock;
    if (FToolBarState == tsDocked && panel) {
        const int row = FRow;
        if (IsHorizontal()) {
            const int l0 = Left();
            const int requested = X - FOldMouseX + l0;
            SetLeft(requested);
            // Across the row: the row rules may move the toolbar into another row or a new one.
            if (Y > Height())
                SetTop(Top() + Y - Height());
            else if (Y < 0)
                SetTop(Top() + Y);
            if (Y != Top()) {
                if (Y > Height() && FRow == row && Y + Top() > panel->Height() + TearDistance)
                    tear = true;
                else if (Y < 0 && FRow == row && Y + Top() < -TearDistance)
                    tear = true;
            }
            if (Left() != requested && !tear) {
                if (requested > Width())
                    tear = requested > panel->Width() + TearDistance;
                else if (X < 0)
                    tear = X + l0 < -TearDistance;
            }
            // The rounded right corners.
            update(Width() - 2, 0, 2, 2);
            update(Width() - 2, Height() - 2, 2, 2);
        } else {
            const int t0 = Top();
            const int requested = Y - FOldMouseY + t0;
            SetTop(requested);
            if (X > Width())
                SetLeft(Left() + X - Width());
            else if (X < 0)
                SetLeft(Left() + X);
            if (X != Left()) {
                if (X > Width() && FRow == row && Left() + X > panel->Width() + TearDistance)
                    tear = true;
                else if (X < 0 && FRow == row && Left() + X < -TearDistance)
                    tear = true;
            }
            if (Top() != requested && !tear)
                tear
                    = (requested > Height() && requested > panel->Height() + TearDistance) || requested < -TearDistance;
            // The rounded bottom corners.
            update(0, Height() - 3, 3, 3);
            update(Width() - 3, Height() - 3, 3, 3);
        }
    } else if (FToolBarState == tsFloating && FFloatingWindow) {
        const TPoint to = ClientToScreen(TPoint {X - FOldMouseX + Left(), Y - FOldMouseY + Top()});
        FFloatingWindow->SetBounds(to.X, to.Y, FFloatingWindow->Width(), FFloatingWindow->Height());
    }
    if (!FAllowFloating || !FloatingWindowsPlaceable())
        tear = false;
    const bool floating = FToolBarState == tsFloating;
    if (!tear && !floating)
        return;

    for (const TDockTarget& target : std::vector<TDockTarget>(FDockList)) {
        if (!PtInRect(target.Rect, pointer) || target.Panel == Parent())
            continue;
        SetParent(target.Panel);
        GrabPointerAgain(this);
        if (Parent() != target.Panel)
            break; // refused: the toolbar is back where it was
        FOldMouseX = 1;
        FreeFloatingWindow();
        return;
    }
    if (FToolBarState == tsFloating)
        return;
    // A tear-off.
    bool allow = true;
    if (OnCanFloat)
        OnCanFloat(this, allow);
    if (!allow)
        return;
    const TPoint grabbed {FOldMouseX, FOldMouseY};
    MakeFloating(pointer.X, pointer.Y, true);
    if (FToolBarState == tsFloating && FFloatingWindow) {
        // The pointer keeps the place where it grabbed the toolbar, brought onto the part of
        // the caption that drags it: the window is carried by its caption, not by its corner
        // or the edge bands that resize it.
        const TRect caption = GetFloatingCaptionDragRect();
        const TPoint at {std::clamp(grabbed.X, caption.Left, std::max(caption.Left, caption.Right - 1)),
            std::clamp(grabbed.Y, caption.Top, std::max(caption.Top, caption.Bottom - 1))};
        FFloatingWindow->SetBounds(
            pointer.X - Left() - at.X, pointer.Y - Top() - at.Y, FFloatingWindow->Width(), FFloatingWindow->Height());
        // A floating step moves the window by the pointer's way from this offset (the toolbar's
        // inset counts twice there, as for a drag that starts on the caption).
        FOldMouseX = at.X + 2 * Left();
        FOldMouseY = at.Y + 2 * Top();
    }
    UpdateDockRects();
    GrabPointerAgain(this);
}

// ---- Dock targets ---------------------------------------------------------------------------

void TVodCustomToolBar::CollectDockPanels()
{
    FDockList.clear();
    TWinControl* start = nullptr;
    if (FDockMode == dmParentDockPanelOnly && FLastDock)
        start = FLastDock;
    else if (FDockMode == dmAllParentDockPanels && FLastDock && FLastDock->Parent())
        start = FLastDock->Parent();
    else
        start = DockTargetForm();
    std::function<void(TControl*)> visit = [&](TControl* control) {
        if (!control || control == this || isAncestorOf(control) || !control->isVisible())
            return;
        if (auto* panel = dynamic_cast<TVodDockPanel*>(control)) {
            const bool listed = std::any_of(
                FDockList.begin(), FDockList.end(), [&](const TDockTarget& target) { return target.Panel == panel; });
            if (!listed && CanDockTo(panel))
                FDockList.push_back({panel, DockTargetRect(panel)});
            return;
        }
        auto* parent = dynamic_cast<TWinControl*>(control);
        if (!parent || FDockMode == dmParentDockPanelOnly)
            return;
        for (int index = 0; index < parent->ControlCount(); ++index) {
            TControl* child = parent->Controls(index);
            if (!dynamic_cast<TWinControl*>(child))
                continue;
            if (FDockMode == dmAll || dynamic_cast<TVodDockPanel*>(child))
                visit(child);
        }
    };
    visit(start);
}

bool TVodCustomToolBar::CanDockTo(TVodDockPanel* Panel) const
{
    if (!Panel || !(FDockableTo & DockAlignBit(Panel->Align())))
        return false;
    if (Panel->LockHeight() && !Panel->IsDesigning() && Panel->PropertiesLoaded())
        return Panel->FindRowForToolBar(this) >= 0;
    return true;
}

void TVodCustomToolBar::UpdateDockRects()
{
    for (TDockTarget& target : FDockList)
        target.Rect = DockTargetRect(target.Panel);
}

// ---- Mouse handling -------------------------------------------------------------------------

void TVodCustomToolBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (FDragging)
        return;
    const TPoint at {X, Y};
    const bool running = !IsDesigning();
    if (FToolBarState == tsDocked) {
        if (PtInDragGrip(at)) {
            if (!FLocked && Button == mbLeft)
                StartToolBarDrag(Shift, X, Y);
        } else if (running && PtInRightHandle(at)) {
            FDownPopupIndicator = true;
            Invalidate();
            OptionIndicatorClick();
        }
    } else if (FToolBarState == tsFloating) {
        if (PtInFloatingCaption(at)) {
            if (Button == mbLeft) {
                if (Screen->Cursor() != crSizeAll)
                    Screen->SetCursor(crSizeAll);
                StartToolBarDrag(Shift, X + 6, Y + 6);
            }
        } else {
            if (PtInOptionButton(at) && !FDownCustomizedBtn) {
                FDownCustomizedBtn = true;
                Invalidate();
                OptionIndicatorClick();
            }
            if (PtInCloseButton(at) && !FDownCloseBtn) {
                FDownCloseBtn = true;
                Invalidate();
            }
        }
    }
    if (FToolBarState != tsFloating && running && PtInRect(GetCaptionOptionButtonRect(), at)) {
        if (!UsesPagerTones())
            RunOptionFade(gsPush, 20);
        FCapOptIndicatorDown = true;
        Invalidate();
        CaptionOptionClick();
    }
}

void TVodCustomToolBar::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    if (FDragging) {
        const TPoint at = ScreenToClient(MouseMessageScreenPos());
        DragMoveTo(at.X, at.Y);
        return;
    }
    const TPoint at {X, Y};
    if (!(Shift & ssLeft) && !FLocked) {
        if (PtInDragGrip(at)) {
            if (Cursor() != crSizeAll) {
                FOldCursor = Cursor();
                SetCursor(crSizeAll);
            }
        } else if (Cursor() == crSizeAll) {
            SetCursor(FOldCursor);
        }
    }
    const bool floating = FToolBarState == tsFloating;
    // While the bar has the keyboard focus of a menu bar, the pointer picks the hot button.
    if (!IsDesigning() && FMenuFocused)
        if (TVodCustomToolBarButton* button = ButtonAtPos(at); button && button != FHotButton)
            SetHotMenuButton(button);
    if (!IsDesigning() && !floating) {
        const bool onHandle = PtInRightHandle(at);
        if (onHandle != FHotPopupIndicator) {
            FHotPopupIndicator = onHandle;
            Invalidate();
        }
        const bool onOption = PtInRect(GetCaptionOptionButtonRect(), at);
        if (onOption != FCapOptIndicatorHot) {
            if (!UsesPagerTones())
                RunOptionFade(gsHover, onOption ? 20 : -20);
            FCapOptIndicatorHot = onOption;
            Invalidate();
        }
    }
    if (floating) {
        const bool onOption = PtInOptionButton(at);
        const bool onClose = PtInCloseButton(at);
        if (onOption != FHotCustomizedBtn || onClose != FHotCloseBtn) {
            FHotCustomizedBtn = onOption;
            FHotCloseBtn = onClose;
            Invalidate();
        }
    }
    if (FHintCtrl.Lends())
        FHintCtrl.Track(X, Y);
}

void TVodCustomToolBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (FDownPopupIndicator) {
        FDownPopupIndicator = false;
        Invalidate();
    }
    if (FCapOptIndicatorDown) {
        if (!UsesPagerTones())
            RunOptionFade(gsPush, -20);
        FCapOptIndicatorDown = false;
        Invalidate();
    }
    if (FToolBarState != tsFloating)
        return;
    if (FDownCustomizedBtn) {
        FDownCustomizedBtn = false;
        Invalidate();
    }
    // The close button closes wherever it is released.
    if (FDownCloseBtn) {
        FDownCloseBtn = false;
        FHotCloseBtn = false;
        Invalidate();
        CloseFloating();
    }
}

void TVodCustomToolBar::WMLButtonUp(TMessage& Message)
{
    if (FDragging) {
        // The release ends the drag and goes no further: no click, no MouseUp.
        EndToolBarDrag();
        SetControlState(ControlState() & ~unsigned(csClicked));
        return;
    }
    const TPoint at = MousePos(Message.LParam);
    if (FToolBarState == tsDocked) {
        if (PtInDragGrip(at) || PtInRightHandle(at))
            FSupressClick = true;
    } else if (FToolBarState == tsFloating) {
        if (PtInFloatingCaption(at) || PtInOptionButton(at) || PtInCloseButton(at))
            FSupressClick = true;
    }
    TCustomControl::WMLButtonUp(Message);
}

void TVodCustomToolBar::CMMouseLeave(TMessage& Message)
{
    TCustomControl::CMMouseLeave(Message);
    if (!FDragging && Cursor() == crSizeAll)
        SetCursor(FOldCursor);
    bool changed = FHotPopupIndicator || FDownPopupIndicator;
    FHotPopupIndicator = false;
    FDownPopupIndicator = false;
    if (FToolBarState == tsFloating) {
        changed = changed || FHotCustomizedBtn || FDownCustomizedBtn || FHotCloseBtn || FDownCloseBtn;
        FHotCustomizedBtn = FDownCustomizedBtn = FHotCloseBtn = FDownCloseBtn = false;
    } else {
        changed = changed || FCapOptIndicatorHot || FCapOptIndicatorDown;
        FCapOptIndicatorHot = FCapOptIndicatorDown = false;
    }
    if (changed)
        Invalidate();
    if (!IsDesigning() && IsOnRibbonParent()) {
        FHot = false;
        RunHoverFade(-20);
    }
}

void TVodCustomToolBar::WMCaptureChanged(TMessage& Message)
{
    TCustomControl::WMCaptureChanged(Message);
    if (FDragging)
        EndToolBarDrag();
    MenuCaptureChanged();
}
