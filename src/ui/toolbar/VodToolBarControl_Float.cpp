// Floating: tearing the toolbar off into its floating window, the window's rows and
// visibility, closing it.
#include "platform/gui/Forms.h"
#include "ui/toolbar/VodFloatingWindow.h"
#include "ui/toolbar/VodToolBarControl.h"

void TVodCustomToolBar::EnterFloatingWindow(TFloatingWindow*)
{
    FToolBarState = tsFloating;
    FCurrentDock = nullptr;
}

void TVodCustomToolBar::FreeFloatingWindow() { }

void TVodCustomToolBar::SetToolBarFloating(TPoint) { }

void TVodCustomToolBar::MakeFloating(int, int, bool) { }

void TVodCustomToolBar::CloseFloating() { }

TCustomForm* TVodCustomToolBar::ParentForm() const
{
    return FParentForm;
}

TCustomForm* TVodCustomToolBar::DockTargetForm() const
{
    return nullptr;
}

void TVodCustomToolBar::FloatingTimerTick() { }

void TVodCustomToolBar::SetFloatingRows(int) { }

int TVodCustomToolBar::GetMaxFloatingRows() const
{
    return 1;
}

bool TVodCustomToolBar::GetFloatingSizeForRows(int, int&, int&) const
{
    return false;
}

void TVodCustomToolBar::GetFloatingSize(int& AHeight, int& AWidth) const
{
    AHeight = Height();
    AWidth = Width();
}
