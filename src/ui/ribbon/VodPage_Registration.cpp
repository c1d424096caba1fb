// The page's and the caption settings' published properties in the property registry.
#include "ui/ribbon/VodPage.h"

#include "platform/core/Properties.h"

void RegisterVodPageClasses()
{
    RegisterClass<TVodPageCaption, TPersistent>().Persistent();
    RegisterClass<TVodPage, TCustomControl>().Component();
}
