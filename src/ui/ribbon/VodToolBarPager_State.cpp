// The collapsed ribbon, its floating window, the quick access toolbar below and the saved
// state.
#include "ui/ribbon/VodToolBarPager.h"

void TVodToolBarPager::Expand()
{
}

void TVodToolBarPager::Collaps()
{
}

void TVodToolBarPager::ShowFloatingRibbon()
{
}

void TVodToolBarPager::HideFloatingRibbon()
{
}

bool TVodToolBarPager::IsFloatingRibbonShowing() const
{
    return false;
}

bool TVodToolBarPager::FloatingRibbonShowing() const
{
    return false;
}

void TVodToolBarPager::SaveState()
{
}

void TVodToolBarPager::LoadState()
{
}

bool TVodToolBarPager::ShowQATBelow() const
{
    return false;
}

void TVodToolBarPager::SetShowQATBelow(bool)
{
}

void TVodToolBarPager::QATVisibilityChanged(bool)
{
}
