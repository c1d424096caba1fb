// Measuring, fitting, placing and scrolling the pager's tabs.
#include "ui/ribbon/VodToolBarPager.h"

#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodTabMeasurer.h"
#include "ui/ribbon/VodTabSettings.h"

void TVodToolBarPager::SetTabTextMeasurer(std::unique_ptr<ITabTextMeasurer> Measurer)
{
    FTabTextMeasurer = Measurer ? std::move(Measurer) : std::make_unique<TTabTextMeasurer>();
}

void TVodToolBarPager::MeasureTab(TVodPage*)
{
}

void TVodToolBarPager::ResetTabLayout()
{
}

void TVodToolBarPager::ComputeTabGroupExtraMargins()
{
}

void TVodToolBarPager::PlaceTabs(bool)
{
}

int TVodToolBarPager::TotalTabWidth() const
{
    return 0;
}

void TVodToolBarPager::FitTabs()
{
}

bool TVodToolBarPager::TabShowsSeparator(int) const
{
    return false;
}

void TVodToolBarPager::UpdateTabScroller()
{
}

void TVodToolBarPager::ResetTabScroller()
{
}

void TVodToolBarPager::ScrollTabs(int)
{
}

void TVodToolBarPager::ScrollToTab(int)
{
}
