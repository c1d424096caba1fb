// Docking: the toolbar's side of its dock panel's rows (reparenting into a panel, leaving
// it, the bounds the rows set).
#include "platform/core/Timer.h"
#include "ui/toolbar/VodDockPanel.h"
#include "ui/toolbar/VodFloatingWindow.h"
#include "ui/toolbar/VodToolBarControl.h"

bool TVodCustomToolBar::DockIntoPanel(TVodDockPanel* Panel)
{
    // A refused toolbar goes back to its old parent untouched: state, bounds, its floating
    // window and its place in its old panel stay as they were, and no event fires.
    auto refuse = [this] {
        FToolBarState = FOldState;
        TCustomControl::SetParent(FOldParent);
        return false;
    };
    if (!Panel->AcceptsToolBar(this))
        return refuse();
    if (FCurrentDock && FCurrentDock != Panel)
        LeaveDockPanel();
    if (FOldState == tsFloating) {
        if (FFloatingTimer)
            FFloatingTimer->SetEnabled(false);
        if (IsHorizontal()) {
            Constraints()->SetMinHeight(0);
            Constraints()->SetMaxHeight(0);
            SetHeight(FSizeAtDock);
        }
    }
    FToolBarState = tsDocked;
    if (Panel->DockToolBar(this) < 0) {
        FCurrentDock = nullptr;
        return refuse();
    }
    SetNotifiedField(FLastDock, Panel);
    SetParentStyler(FParentStyler);
    if (FFloatingWindow)
        FFloatingWindow->Hide();
    return true;
}

void TVodCustomToolBar::LeaveDockPanel()
{
    if (!FCurrentDock)
        return;
    TVodDockPanel* panel = FCurrentDock;
    FCurrentDock = nullptr;
    panel->UndockToolBar(this);
    FRow = -1;
}

void TVodCustomToolBar::SetVodDockPanel(TVodDockPanel* Value)
{
    if (!Value || Value == FCurrentDock)
        return;
    SetParent(Value);
    // A refused toolbar keeps its floating window.
    if (FCurrentDock == Value && FFloatingWindow)
        FreeFloatingWindow();
}

void TVodCustomToolBar::Dock(TVodDockPanel* NewDockSite)
{
    if (!NewDockSite)
        return;
    const bool wasFloating = FToolBarState == tsFloating;
    SetParent(NewDockSite);
    if (wasFloating && FCurrentDock == NewDockSite)
        FreeFloatingWindow();
}

void TVodCustomToolBar::SetRowBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    const bool allowBoundChange = FAllowBoundChange;
    FAllowBoundChange = true;
    SetBounds(ALeft, ATop, AWidth, AHeight);
    FAllowBoundChange = allowBoundChange;
}

int TVodCustomToolBar::RowMinLength() const
{
    return IsHorizontal() ? Constraints()->MinWidth() : Constraints()->MinHeight();
}

int TVodCustomToolBar::RowMaxLength() const
{
    return IsHorizontal() ? Constraints()->MaxWidth() : Constraints()->MaxHeight();
}

void TVodCustomToolBar::SetRowLengthLimits(int AMin, int AMax)
{
    if (IsHorizontal()) {
        Constraints()->SetMinWidth(AMin);
        Constraints()->SetMaxWidth(AMax);
    } else {
        Constraints()->SetMinHeight(AMin);
        Constraints()->SetMaxHeight(AMax);
    }
}
