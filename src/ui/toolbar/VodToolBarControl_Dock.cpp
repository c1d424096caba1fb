// Docking: the toolbar's side of its dock panel's rows (reparenting into a panel, leaving
// it, the bounds the rows set).
#include "ui/toolbar/VodDockPanel.h"
#include "ui/toolbar/VodToolBarControl.h"

bool TVodCustomToolBar::DockIntoPanel(TVodDockPanel*)
{
    FToolBarState = tsDocked;
    return true;
}

void TVodCustomToolBar::LeaveDockPanel()
{
    FCurrentDock = nullptr;
}

void TVodCustomToolBar::SetVodDockPanel(TVodDockPanel*) { }

void TVodCustomToolBar::Dock(TVodDockPanel*) { }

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
