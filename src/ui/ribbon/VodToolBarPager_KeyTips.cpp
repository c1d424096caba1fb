// The pager's key-tip windows, key-tip mode and keys.
#include "ui/ribbon/VodToolBarPager.h"

#include "ui/ribbon/VodPage.h"
#include "ui/toolbar/VodToolBarAppearance.h"

#include <algorithm>

TShortCutHintWindow* TVodToolBarPager::NewShortCutHintWindow()
{
    // A top-level window placed in screen coordinates, as key-tip windows are.
    auto* window = new TShortCutHintWindow(this);
    window->SetParent(nullptr);
    window->SetVisible(false);
    window->SetColor(TColor(0xFFFFFF));
    if (FCurrentToolBarStyler)
        window->SetColorTo(FCurrentToolBarStyler->ButtonAppearance()->Color());
    const auto empty = std::find(FShortCutHintWinList.begin(), FShortCutHintWinList.end(), nullptr);
    if (empty != FShortCutHintWinList.end())
        *empty = window;
    else
        FShortCutHintWinList.push_back(window);
    return window;
}

void TVodToolBarPager::FreeShortCutHintWindow(TShortCutHintWindow* Window)
{
    const auto found = std::find(FShortCutHintWinList.begin(), FShortCutHintWinList.end(), Window);
    if (!Window || found == FShortCutHintWinList.end())
        return;
    *found = nullptr;
    Free(Window);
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
