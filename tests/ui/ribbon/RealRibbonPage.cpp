#include "RealRibbonPage.h"

#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodToolBarPager.h"

TRibbonPageFixture MakeRealRibbonPage(TWinControl* parent)
{
    auto* pager = new TVodToolBarPager(parent);
    pager->SetName(QStringLiteral("Pager"));
    pager->SetAlign(alNone);
    pager->SetBounds(0, 0, 600, 122);
    pager->SetParent(parent);
    auto* page = new TVodPage(pager);
    page->SetName(QStringLiteral("Page"));
    page->SetVodToolBarPager(pager);
    pager->SetActivePage(page);
    page->SetBounds(0, 26, 600, 96);
    page->SetVisible(true);
    return {pager, page};
}
