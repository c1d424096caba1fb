// The pager's rectangles and hit tests, in client coordinates.
#include "ui/ribbon/VodToolBarPager.h"

#include "ui/ribbon/VodPage.h"

namespace {
const TRect NoRect {-1, -1, -1, -1};
}

TRect TVodToolBarPager::GetTabsArea() const
{
    return NoRect;
}

TRect TVodToolBarPager::GetTabsRect() const
{
    return NoRect;
}

TRect TVodToolBarPager::GetTabRect(int) const
{
    return NoRect;
}

TRect TVodToolBarPager::GetTabRect(const TVodPage*) const
{
    return NoRect;
}

TRect TVodToolBarPager::GetVisibleTabRect(int) const
{
    return NoRect;
}

TRect TVodToolBarPager::GetCaptionRect() const
{
    return NoRect;
}

TRect TVodToolBarPager::GetPageRect() const
{
    return NoRect;
}

TRect TVodToolBarPager::GetQATRect() const
{
    return NoRect;
}

int TVodToolBarPager::GetQATHeight() const
{
    return 32;
}

TRect TVodToolBarPager::GetTabGroupRect(int, bool*, bool*) const
{
    return NoRect;
}

int TVodToolBarPager::GetPageFrameMargin() const
{
    return 4;
}

int TVodToolBarPager::TabAtPos(int, int) const
{
    return -1;
}

int TVodToolBarPager::TabGroupAtPos(int, int) const
{
    return -1;
}

int TVodToolBarPager::TabWidthOf(const TVodPage*) const
{
    return 0;
}
