// Colour tones, office tones, flat mode and the styler's change notices.
#include "ui/ribbon/VodToolBarPager.h"

#include "ui/ribbon/VodPage.h"

void TVodToolBarPager::SetColorTones(const TColorTones&)
{
}

void TVodToolBarPager::SetOfficeTones(const TOfficeTones&, TGroupStyle)
{
}

void TVodToolBarPager::ClearOfficeTones()
{
}

void TVodToolBarPager::EnterMetroMode()
{
}

void TVodToolBarPager::LeaveMetroMode()
{
}

void TVodToolBarPager::StylerChanged(int)
{
}

void TVodToolBarPager::UpdateAppearance()
{
}

TPagerAppearances TVodToolBarPager::PagerAppearances() const
{
    return {};
}

TCustomTabAppearance* TVodToolBarPager::EffectiveTabAppearance() const
{
    return FCurrentToolBarStyler ? FCurrentToolBarStyler->TabAppearance() : nullptr;
}

bool TVodToolBarPager::IsGlassTabs() const
{
    return false;
}

TGroupAppearance* TVodToolBarPager::RibbonGroupAppearance(const TVodPage*) const
{
    return nullptr;
}

TGroupAppearance* TVodToolBarPager::RibbonGroupAppearanceOf(const TWinControl*) const
{
    return nullptr;
}
