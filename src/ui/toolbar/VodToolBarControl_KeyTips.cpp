// A ribbon group's key tips, its keyboard navigation across groups and its focus handling.
#include "ui/toolbar/VodToolBarControl.h"

void TVodCustomToolBar::RibbonGroupKeyDown(TMessage& Message)
{
    TCustomControl::WMKeyDown(Message);
}
