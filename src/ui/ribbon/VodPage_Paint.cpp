// Painting the ribbon page, the tab glow step, the page's key tip and the key tips over its
// toolbars.
#include "ui/ribbon/VodPage.h"

#include "ui/ribbon/VodToolBarPager.h"
#include "ui/toolbar/VodToolBarControl.h"

void TVodPage::Paint()
{
}

void TVodPage::GlowTimerTick()
{
}

void TVodPage::ShowShortCutHint()
{
}

void TVodPage::HideShortCutHint()
{
}

void TVodPage::ShowToolBarShortCutHints()
{
}

void TVodPage::HideToolBarShortCutHints()
{
}

bool TVodPage::ProcessShortCutHintKey(const QString&)
{
    return false;
}

void TVodPage::ShowToolBarShortCuts()
{
}

void TVodPage::HideToolBarShortCuts()
{
}

bool TVodPage::ProcessShortCutHintKeys()
{
    return false;
}

void TVodPage::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TVodPage::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
}
