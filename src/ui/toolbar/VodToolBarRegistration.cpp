#include "ui/toolbar/VodToolBar.h"

void RegisterVodToolBarClasses()
{
}
