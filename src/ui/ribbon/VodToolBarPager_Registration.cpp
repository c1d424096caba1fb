// The pager's published properties in the property registry.
#include "ui/ribbon/VodToolBarPager.h"

#include "platform/core/Properties.h"

void RegisterVodToolBarPagerClasses()
{
    RegisterClass<TVodToolBarPager, TCustomControl>().Component();
}
