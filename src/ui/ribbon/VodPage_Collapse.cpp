// The page's group collapse passes and the toolbar scroll.
#include "ui/ribbon/VodPage.h"

#include "ui/ribbon/VodRibbonButtons.h"
#include "ui/ribbon/VodTabSettings.h"
#include "ui/ribbon/VodToolBarPager.h"
#include "ui/toolbar/VodToolBarControl.h"

void TVodPage::UpdateAllToolBars()
{
}

void TVodPage::FitToolBars()
{
}

void TVodPage::ReduceToolBars()
{
}

void TVodPage::ExpandToolBars()
{
}

void TVodPage::ResetToolBarScroll()
{
}

void TVodPage::UpdateToolBarScroller()
{
}

int TVodPage::ScrollToolBars(int)
{
    return 0;
}

void TVodPage::ScrollToToolBar(int)
{
}

int TVodPage::CountFittingToolBars(int, bool) const
{
    return 0;
}

IVodRibbonGroupSteps* TVodPage::GroupSteps(TVodCustomToolBar*)
{
    return nullptr;
}

bool TVodPage::AllToolBarsCompact() const
{
    return false;
}

void TVodPage::ScrollLeftClick(TObject*)
{
}

void TVodPage::ScrollRightClick(TObject*)
{
}

void TVodPage::WMSize(TMessage& Message)
{
    TCustomControl::WMSize(Message);
}
