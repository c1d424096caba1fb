// The ribbon pager on a form.
#include "ui/ribbon/VodToolBarPager.h"
#include "RibbonTestSupport.h"
#include "platform/core/Properties.h"
#include "ui/ribbon/VodPage.h"
#include "ui/toolbar/VodToolBarRibbon.h"

#include <gtest/gtest.h>

namespace {

TEST(VodToolBarPager, NewPagerOnAFormHasNoActivePage)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    for (int index = 0; index < 3; ++index)
        new TVodPage(pager);

    EXPECT_EQ(pager->ActivePageIndex(), -1);
    EXPECT_EQ(pager->ActivePage(), nullptr);
    EXPECT_TRUE(pager->InheritsFrom(QStringLiteral("TVodToolBarPager")));
    EXPECT_EQ(pager->Version(), QStringLiteral("6.7.1.4"));
}

TEST(VodToolBarPager, CompactWindowIsMadeByItsClassNameForTheToolBar)
{
    auto* window = dynamic_cast<TControl*>(CreateObject(CompactWindowClassName()));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->InheritsFrom(QStringLiteral("TCompactWindow")));
    EXPECT_NE(CompactWindowOf(window), nullptr);
    Free(window);
}

} // namespace
