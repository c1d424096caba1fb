// Measuring, fitting and scrolling the pager's tabs, 7 pixels a character (real fonts where an
// accelerator mark is measured).
#include "RibbonTestSupport.h"
#include "support/Artifacts.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodRibbonButtons.h"
#include "ui/ribbon/VodTabMeasurer.h"
#include "ui/ribbon/VodTabSettings.h"

#include <QDir>
#include <QFontMetricsF>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The form width whose tabs rect is W wide (start margin 60 and the page frame 4 each side).
int FormWidthFor(int W)
{
    return W + 68;
}

// The widths of three tabs "Home", "Insert", "View" at the full settings.
struct ThreeTabs {
    ThreeTabs()
    {
        fixture.AddPages({"Home", "Insert", "View"});
        full = fixture.Pager->TotalTabWidth();
    }
    TVodToolBarPager* pager() const { return fixture.Pager; }
    TVodPage* page(int i) const { return fixture.Pager->VodPages(i); }
    int narrowedBy(int i) const { return page(i)->FTabRealClientWidth - page(i)->FTabClientWidth; }
    void setTabsWidth(int W) { fixture.SetWidth(FormWidthFor(W)); }

    PagerForm fixture {900};
    int full = 0;
};

TEST(VodTabLayout, MeasuringAddsTheFontExtraAndTheMargins)
{
    ThreeTabs tabs;
    TVodPage* home = tabs.page(0);
    const int extra = home->FTabClientWidth - 4 * 7;
    EXPECT_GE(extra, 2); // twice the scale plus the points above 7
    EXPECT_EQ(tabs.page(1)->FTabClientWidth, 6 * 7 + extra);
    EXPECT_EQ(home->FTabRealClientWidth, home->FTabClientWidth);
    EXPECT_EQ(home->FTabWidth, home->FTabClientWidth + 8);
    EXPECT_EQ(tabs.pager()->TabWidthOf(home), home->FTabClientWidth + 8);
    // Tabs follow each other with the spacing.
    EXPECT_EQ(tabs.pager()->GetTabRect(1).Left, tabs.pager()->GetTabRect(0).Right + 4);
    EXPECT_EQ(tabs.full, 3 * extra + 14 * 7 + 3 * 8 + 2 * 4);
}

// With real fonts an accelerator mark is painted as the underline of the letter after it, so
// it takes no width: a caption measures as the text drawn ("&&" draws one "&").
TEST(VodTabLayout, AnAcceleratorMarkTakesNoWidth)
{
    TFont font;
    font.SetName(QStringLiteral("Tahoma"));
    font.SetSize(8);
    const TTabTextMeasurer measurer;
    struct Case {
        const char* Caption;
        const char* Drawn;
    };
    const Case cases[] = {{"&Home", "Home"}, {"Page &Layout", "Page Layout"}, {"R&&D", "R&D"}, {"Save&", "Save"}};
    // The drawn text's advance in the font, in whole pixels.
    const QFontMetricsF metrics(QtFontOf(&font));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Caption);
        const int drawn = int(std::ceil(metrics.horizontalAdvance(QString::fromUtf8(c.Drawn))));
        EXPECT_GT(drawn, 0);
        EXPECT_EQ(measurer.TabTextWidth(QString::fromUtf8(c.Caption), {}, &font, aaClearType), drawn);
        EXPECT_EQ(measurer.TabTextWidth({}, QString::fromUtf8(c.Caption), &font, aaNone), drawn);
    }
    // A pager measuring with real fonts gives "&Home" the tab of "Home", and fits by it.
    PagerForm fixture;
    fixture.Pager->SetTabTextMeasurer(std::make_unique<TTabTextMeasurer>());
    fixture.AddPages({"&Home", "Home"});
    TVodToolBarPager* pager = fixture.Pager;
    EXPECT_EQ(pager->VodPages(0)->FTabClientWidth, pager->VodPages(1)->FTabClientWidth);
    EXPECT_EQ(pager->GetTabRect(0).Width(), pager->GetTabRect(1).Width());
    fixture.Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fixture.Form));
    EXPECT_TRUE(pager->grab().save(QDir(ArtifactsFolder()).filePath(QStringLiteral("pager-accelerator-tabs.png"))));
}

TEST(VodTabLayout, ExactFitKeepsEverySetting)
{
    ThreeTabs tabs;
    tabs.setTabsWidth(tabs.full);
    TVodToolBarPager* pager = tabs.pager();
    EXPECT_EQ(pager->GetTabsRect().Width(), tabs.full);
    EXPECT_EQ(pager->CurrentTabSpacing(), 4);
    EXPECT_EQ(pager->CurrentTabLeftMargin(), 4);
    EXPECT_EQ(pager->CurrentTabRightMargin(), 4);
    EXPECT_EQ(pager->TotalTabWidth(), tabs.full);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tabs.narrowedBy(i), 0);
    EXPECT_FALSE(pager->TabShowsSeparator(1));
}

TEST(VodTabLayout, OverflowSqueezesSpacingThenMarginsThenTheWidestTab)
{
    struct Case {
        int overflow;
        int spacing, left, right;
        int insertNarrowed;
    };
    // Spacing counts twice (two gaps), a margin three times (three tabs); the widest tab,
    // "Insert", loses at most 5 pixels a step.
    const Case cases[] = {
        {1, 3, 4, 4, 0},
        {2, 3, 4, 4, 0},
        {3, 3, 3, 4, 0},
        {5, 3, 3, 4, 0},
        {6, 3, 3, 3, 0},
        {8, 3, 3, 3, 0},
        {9, 3, 3, 3, 1},
        {20, 3, 3, 3, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overflow);
        ThreeTabs tabs;
        tabs.setTabsWidth(tabs.full - c.overflow);
        TVodToolBarPager* pager = tabs.pager();
        EXPECT_EQ(pager->CurrentTabSpacing(), c.spacing);
        EXPECT_EQ(pager->CurrentTabLeftMargin(), c.left);
        EXPECT_EQ(pager->CurrentTabRightMargin(), c.right);
        EXPECT_EQ(tabs.narrowedBy(1), c.insertNarrowed);
        EXPECT_EQ(tabs.narrowedBy(0), 0);
        EXPECT_EQ(tabs.narrowedBy(2), 0);
        EXPECT_LE(pager->TotalTabWidth(), pager->GetTabsRect().Width());
        // A squeezed spacing shows separators between the tabs.
        EXPECT_FALSE(pager->TabShowsSeparator(0));
        EXPECT_TRUE(pager->TabShowsSeparator(1));
    }
}

TEST(VodTabLayout, OverflowSqueezesGroupedMarginsAndGroupExtraMarginsBeforeNarrowing)
{
    // "Home" outside any group, two "Tab"s under a group whose long caption gives them extra
    // margins. A spacing step saves 2 pixels (two gaps), an ungrouped margin step 1, a grouped
    // margin step 2 and a group extra margin step 4 (two tabs, both sides).
    auto make = [](PagerForm& fixture) {
        fixture.AddPages({"Home", "Tab", "Tab"});
        TTabGroupItem* group = fixture.Pager->TabGroups()->Add();
        group->SetTabIndexStart(1);
        group->SetTabIndexEnd(2);
        group->SetCaption(QStringLiteral("A long group caption"));
        return group;
    };
    PagerForm probe(900);
    const int extra = make(probe)->FTabExtraXMargin;
    ASSERT_GE(extra, 2);
    const int full = probe.Pager->TotalTabWidth();
    const int squeezed = 2 + 2 + 4; // spacing, ungrouped and grouped margins all at 3

    struct Case {
        int overflow;
        int spacing, left, right, groupLeft, groupRight, extra, homeNarrowed;
    };
    const Case cases[] = {
        {2, 3, 4, 4, 4, 4, extra, 0},
        {3, 3, 3, 4, 4, 4, extra, 0},
        {4, 3, 3, 3, 4, 4, extra, 0},
        {5, 3, 3, 3, 3, 4, extra, 0},
        {squeezed, 3, 3, 3, 3, 3, extra, 0},
        {squeezed + 1, 3, 3, 3, 3, 3, extra - 1, 0},
        {squeezed + 5, 3, 3, 3, 3, 3, extra - 2, 0},
        {squeezed + 4 * extra, 3, 3, 3, 3, 3, 0, 0},
        {squeezed + 4 * extra + 3, 3, 3, 3, 3, 3, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overflow);
        PagerForm fixture(900);
        TTabGroupItem* group = make(fixture);
        ASSERT_EQ(fixture.Pager->TotalTabWidth(), full);
        fixture.SetWidth(FormWidthFor(full - c.overflow));
        TVodToolBarPager* pager = fixture.Pager;
        EXPECT_EQ(pager->CurrentTabSpacing(), c.spacing);
        EXPECT_EQ(pager->CurrentTabLeftMargin(), c.left);
        EXPECT_EQ(pager->CurrentTabRightMargin(), c.right);
        EXPECT_EQ(pager->CurrentGroupTabLeftMargin(), c.groupLeft);
        EXPECT_EQ(pager->CurrentGroupTabRightMargin(), c.groupRight);
        EXPECT_EQ(group->FTabCurrentExtraXMargin, c.extra);
        TVodPage* home = pager->VodPages(0);
        EXPECT_EQ(home->FTabRealClientWidth - home->FTabClientWidth, c.homeNarrowed);
        EXPECT_LE(pager->TotalTabWidth(), pager->GetTabsRect().Width());
        EXPECT_FALSE(pager->TabScroller()->Visible());
    }
}

TEST(VodTabLayout, GrowingRestoresWidthsBeforeSpacingAndMargins)
{
    ThreeTabs tabs;
    TVodToolBarPager* pager = tabs.pager();
    tabs.setTabsWidth(tabs.full - 20);
    ASSERT_EQ(tabs.narrowedBy(1), 12);
    tabs.setTabsWidth(tabs.full - 13);
    EXPECT_EQ(tabs.narrowedBy(1), 5);
    EXPECT_EQ(pager->CurrentTabSpacing(), 3);
    EXPECT_EQ(pager->CurrentTabLeftMargin(), 3);
    EXPECT_EQ(pager->CurrentTabRightMargin(), 3);

    tabs.setTabsWidth(tabs.full + 30);
    EXPECT_EQ(tabs.narrowedBy(1), 0);
    EXPECT_EQ(pager->CurrentTabSpacing(), 4);
    EXPECT_EQ(pager->CurrentTabLeftMargin(), 4);
    EXPECT_EQ(pager->CurrentTabRightMargin(), 4);
    EXPECT_EQ(pager->TotalTabWidth(), tabs.full);
}

TEST(VodTabLayout, SmallOverflowLeftByNarrowTabsStays)
{
    for (int overflow : {4, 10}) {
        SCOPED_TRACE(overflow);
        PagerForm fixture(900);
        fixture.AddPages({"A", "B", "C"});
        TVodToolBarPager* pager = fixture.Pager;
        const int tab = pager->VodPages(0)->FTabClientWidth + 6; // at the minimum margins
        ASSERT_LE(tab, 24);
        const int least = 3 * tab + 2 * 3;
        fixture.SetWidth(FormWidthFor(least - overflow));
        EXPECT_EQ(pager->TotalTabWidth(), least);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(pager->VodPages(i)->FTabClientWidth, pager->VodPages(i)->FTabRealClientWidth);
    }
}

TEST(VodTabLayout, WideCaptionGroupWidensItsTabs)
{
    PagerForm fixture(900);
    fixture.AddPages({"Home", "Tab", "Tab"});
    TVodToolBarPager* pager = fixture.Pager;
    const int tab = pager->TabWidthOf(pager->VodPages(1));
    // The header spans both tabs, the spacing between them and half the spacing on each side.
    const int header = 2 * tab + 4 + 4;
    int length = 1;
    while ((7 * length + 26 - header) <= 0 || (7 * length + 26 - header) % 2 == 0)
        ++length;
    const int d = 7 * length + 26 - header;
    const int expected = ((d + 1) / 2) / 2;
    ASSERT_GT(expected, 0);

    TTabGroupItem* group = pager->TabGroups()->Add();
    group->SetTabIndexStart(1);
    group->SetTabIndexEnd(2);
    group->SetCaption(QString(length, QLatin1Char('G')));
    EXPECT_EQ(group->FTabExtraXMargin, expected);
    EXPECT_EQ(group->FTabCurrentExtraXMargin, expected);
    EXPECT_EQ(pager->TabWidthOf(pager->VodPages(1)), tab + 2 * expected);
    EXPECT_EQ(pager->TabWidthOf(pager->VodPages(0)), pager->VodPages(0)->FTabClientWidth + 8);
    EXPECT_GE(pager->GetTabGroupRect(0).Width(), 7 * length + 26 - 1);
}

TEST(VodTabLayout, OneVeryWideTabStopsAt24AndTurnsTheScrollerOn)
{
    PagerForm fixture(900);
    fixture.AddPages({"A very wide tab caption"});
    TVodToolBarPager* pager = fixture.Pager;
    const int full = pager->TabWidthOf(pager->VodPages(0));
    EXPECT_FALSE(pager->TabScroller()->Visible());

    fixture.SetWidth(FormWidthFor(20));
    EXPECT_EQ(pager->TabWidthOf(pager->VodPages(0)), 24);
    // The scroll buttons take over; the painted arrows stay off.
    EXPECT_FALSE(pager->TabScroller()->Visible());
    EXPECT_GT(pager->TabScroller()->Max(), 0);
    ASSERT_NE(pager->RightScrollButton(), nullptr);
    EXPECT_TRUE(pager->RightScrollButton()->Visible());

    // With room again the scroll button goes and the tab takes its whole width back.
    fixture.SetWidth(FormWidthFor(full + 10));
    EXPECT_EQ(pager->GetTabsRect().Width(), full + 10);
    EXPECT_EQ(pager->TabWidthOf(pager->VodPages(0)), full);
    EXPECT_EQ(pager->TabScroller()->Max(), 0);
    EXPECT_FALSE(pager->RightScrollButton()->Visible());
}

TEST(VodTabLayout, TabsThatCanBeSqueezedNeverScroll)
{
    // Tabs that can be squeezed into the row never scroll.
    ThreeTabs tabs;
    for (int overflow : {1, 20, 31}) {
        SCOPED_TRACE(overflow);
        tabs.setTabsWidth(tabs.full - overflow);
        EXPECT_FALSE(tabs.pager()->TabScroller()->Visible());
        EXPECT_EQ(tabs.pager()->TabScroller()->Max(), 0);
        EXPECT_LE(tabs.pager()->TotalTabWidth(), tabs.pager()->GetTabsRect().Width());
    }
}

TEST(VodTabLayout, TabsScrollWindowByWindow)
{
    PagerForm fixture(900);
    fixture.AddPages({"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel"});
    TVodToolBarPager* pager = fixture.Pager;
    fixture.SetWidth(FormWidthFor(150));
    const TRect tabs = pager->GetTabsRect();
    ASSERT_GT(pager->TabScroller()->Max(), 0);
    EXPECT_EQ(pager->StartTabIndex(), 0);
    EXPECT_EQ(pager->GetTabRect(0).Left, tabs.Left);
    ASSERT_NE(pager->RightScrollButton(), nullptr);
    EXPECT_TRUE(pager->RightScrollButton()->Visible());
    EXPECT_TRUE(pager->LeftScrollButton() == nullptr || !pager->LeftScrollButton()->Visible());

    // Scrolling back from the first window does nothing.
    pager->ScrollTabs(-1);
    EXPECT_EQ(pager->StartTabIndex(), 0);

    // The last window: the tabs move left until the last tab ends at the right edge.
    pager->ScrollTabs(1);
    const int start = pager->StartTabIndex();
    ASSERT_GT(start, 0);
    EXPECT_EQ(pager->GetTabRect(7).Right, tabs.Right);
    EXPECT_GE(pager->GetTabRect(start).Left, tabs.Left);
    EXPECT_EQ(pager->GetVisibleTabRect(0), (TRect {-1, -1, -1, -1}));
    ASSERT_NE(pager->LeftScrollButton(), nullptr);
    EXPECT_TRUE(pager->LeftScrollButton()->Visible());

    pager->ScrollTabs(-1);
    EXPECT_EQ(pager->StartTabIndex(), 0);
    EXPECT_EQ(pager->GetTabRect(0).Left, tabs.Left);
}

} // namespace
