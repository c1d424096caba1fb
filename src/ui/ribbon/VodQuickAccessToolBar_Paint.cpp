// The quick access toolbar's looks: flat tones, classic (caption and full size), and the
// erase that keeps the parent visible.
#include "ui/ribbon/VodQuickAccessToolBar.h"

#include "ui/ribbon/VodToolBarPager.h"

void TVodCustomQuickAccessToolBar::Paint()
{
}

void TVodCustomQuickAccessToolBar::PaintFlat()
{
}

void TVodCustomQuickAccessToolBar::PaintClassic()
{
}

void TVodCustomQuickAccessToolBar::WMEraseBkgnd(TMessage& Message)
{
    TCustomControl::WMEraseBkgnd(Message);
}
