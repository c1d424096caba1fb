// The pager's key-tip windows, key-tip mode and keys.
#include "ui/ribbon/VodToolBarPager.h"

#include "ui/ribbon/VodPage.h"

TShortCutHintWindow* TVodToolBarPager::NewShortCutHintWindow()
{
    return nullptr;
}

void TVodToolBarPager::FreeShortCutHintWindow(TShortCutHintWindow*)
{
}

void TVodToolBarPager::ShowShortCutHint()
{
}

void TVodToolBarPager::HideShortCutHint()
{
}

void TVodToolBarPager::ShowTabShortCutHints()
{
}

void TVodToolBarPager::HideTabShortCutHints(bool)
{
}

void TVodToolBarPager::ShowTabShortCuts()
{
}

void TVodToolBarPager::RestoreFocus()
{
}

void TVodToolBarPager::KeyDown(WORD& Key, TShiftState Shift)
{
    TCustomControl::KeyDown(Key, Shift);
}

void TVodToolBarPager::KeyUp(WORD& Key, TShiftState Shift)
{
    TCustomControl::KeyUp(Key, Shift);
}

void TVodToolBarPager::WMKeyDown(TMessage& Message)
{
    TCustomControl::WMKeyDown(Message);
}

void TVodToolBarPager::WMGetDlgCode(TMessage& Message)
{
    TCustomControl::WMGetDlgCode(Message);
}

void TVodToolBarPager::WMSetFocus(TMessage& Message)
{
    TCustomControl::WMSetFocus(Message);
}

void TVodToolBarPager::WMKillFocus(TMessage& Message)
{
    TCustomControl::WMKillFocus(Message);
}

void TVodToolBarPager::CMDialogChar(TMessage& Message)
{
    TCustomControl::CMDialogChar(Message);
}

void TVodToolBarPager::CMDialogKey(TMessage& Message)
{
    TCustomControl::CMDialogKey(Message);
}

void TVodToolBarPager::CMFocusChanged(TMessage& Message)
{
    TCustomControl::CMFocusChanged(Message);
}
