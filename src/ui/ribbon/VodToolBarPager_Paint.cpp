// Painting the pager: background picture, caption bar, tab row, tab group headers, tabs,
// the Office 2019 underline, scroll arrows and the page shadow.
#include "ui/ribbon/VodToolBarPager.h"

#include "ui/ribbon/VodPage.h"

void TVodToolBarPager::Paint()
{
}

void TVodToolBarPager::PaintBackGroundPicture()
{
}

void TVodToolBarPager::PaintClassicCaption()
{
}

void TVodToolBarPager::PaintFlatCaption()
{
}

void TVodToolBarPager::PaintTabRowBackground()
{
}

void TVodToolBarPager::PaintTabGroupHeaders()
{
}

void TVodToolBarPager::PaintTab(int)
{
}

void TVodToolBarPager::PaintScrollArrows()
{
}

void TVodToolBarPager::PaintPageShadow()
{
}

void TVodToolBarPager::UnderlineTimerTick(TObject*)
{
}
