// Dragging: the toolbar's mouse handling (grip, right handle, caption buttons) and the drag
// that moves it along its row, between panels, out into a floating window and back.
#include "ui/toolbar/VodDockPanel.h"
#include "ui/toolbar/VodToolBarControl.h"

void TVodCustomToolBar::StartToolBarDrag(TShiftState, int, int) { }

void TVodCustomToolBar::DragMoveTo(int, int) { }

void TVodCustomToolBar::EndToolBarDrag() { }

void TVodCustomToolBar::CollectDockPanels() { }

bool TVodCustomToolBar::CanDockTo(TVodDockPanel*) const
{
    return false;
}

void TVodCustomToolBar::UpdateDockRects() { }

void TVodCustomToolBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TVodCustomToolBar::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
}

void TVodCustomToolBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TVodCustomToolBar::WMLButtonUp(TMessage& Message)
{
    TCustomControl::WMLButtonUp(Message);
}

void TVodCustomToolBar::CMMouseLeave(TMessage& Message)
{
    TCustomControl::CMMouseLeave(Message);
}

void TVodCustomToolBar::WMCaptureChanged(TMessage& Message)
{
    TCustomControl::WMCaptureChanged(Message);
}
