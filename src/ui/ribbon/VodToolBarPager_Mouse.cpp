// The tab row's mouse, the tab glow start, tab hints and the form's mouse-wheel filter.
#include "ui/ribbon/VodToolBarPager.h"

#include "ui/ribbon/VodPage.h"

void TVodToolBarPager::StartGlow(int, TGlowState, int)
{
}

void TVodToolBarPager::InvalidateTabs()
{
}

void TVodToolBarPager::SetGlowSpeed(int)
{
}

void TVodToolBarPager::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TVodToolBarPager::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
}

void TVodToolBarPager::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TVodToolBarPager::CMMouseLeave(TMessage& Message)
{
    TCustomControl::CMMouseLeave(Message);
}

void TVodToolBarPager::CMMouseEnter(TMessage& Message)
{
    TCustomControl::CMMouseEnter(Message);
}

void TVodToolBarPager::CMHintShow(TMessage& Message)
{
    TCustomControl::CMHintShow(Message);
}

bool TVodToolBarPager::eventFilter(QObject* Watched, QEvent* Event)
{
    return TCustomControl::eventFilter(Watched, Event);
}

void TVodToolBarPager::HookForm()
{
}

void TVodToolBarPager::UnHookForm()
{
}

void TVodToolBarPager::DblClickTimerTick(TObject*)
{
}

void TVodToolBarPager::ScrollLeftClick(TObject*)
{
}

void TVodToolBarPager::ScrollRightClick(TObject*)
{
}
