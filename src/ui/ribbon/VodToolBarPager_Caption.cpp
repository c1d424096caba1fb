// The caption bar's system buttons, the help and expand/collapse buttons, hide state and the
// caption's double click.
#include "ui/ribbon/VodToolBarPager.h"

namespace {
const TRect NoRect {-1, -1, -1, -1};
}

void TVodToolBarPager::UpdateCaptionButtons(bool)
{
}

TRect TVodToolBarPager::GetCaptionButtonsRect() const
{
    return NoRect;
}

void TVodToolBarPager::UpdateHelpButton()
{
}

void TVodToolBarPager::RebuildHelpButton()
{
}

void TVodToolBarPager::UpdateExpandCollapseButton()
{
}

void TVodToolBarPager::SetAeroVista(bool)
{
}

void TVodToolBarPager::ShapeButtonRefreshed()
{
}

void TVodToolBarPager::WMLButtonDblClk(TMessage& Message)
{
    TCustomControl::WMLButtonDblClk(Message);
}
