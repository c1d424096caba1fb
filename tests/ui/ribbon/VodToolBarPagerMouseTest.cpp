// The pager's tab row under the mouse: presses, the 600-ms click count, hover glow, group
// headers and tab hints.
#include "RibbonTestSupport.h"
#include "platform/core/Timer.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodTabSettings.h"

#include <gtest/gtest.h>

namespace {

// The halves are integer divisions, so for a rectangle at least one pixel wide and high, at
// non-negative coordinates, the point lies inside it even when Right and Bottom are exclusive.
TPoint Centre(const TRect& R)
{
    return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
}

// The handlers are called directly, press and release at the same point. The release passes 0 as
// its shift state because the button is no longer held by then.
void Click(TVodToolBarPager* Pager, TPoint P)
{
    Pager->MouseDown(mbLeft, ssLeft, P.X, P.Y);
    Pager->MouseUp(mbLeft, 0, P.X, P.Y);
}

TEST(VodToolBarPagerMouse, PressOnATabSelectsItAndStartsThePushGlow)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"Home", "Insert", "View"});
    std::vector<int> clicks;
    int tabChanges = 0;
    pager->OnTabClick = [&](TObject*, int Page) { clicks.push_back(Page); };
    pager->OnTabChanged = [&](TObject*) { ++tabChanges; };
    // The glow speed is shared beyond this fixture, so the old value is kept and put back at the
    // end. The fixed 30 keeps the expected step of 20 independent of what was set before.
    const int speed = GlowSpeed();
    SetGlowSpeed(30);

    const TPoint insert = Centre(pager->GetTabRect(1));
    pager->MouseDown(mbLeft, ssLeft, insert.X, insert.Y);
    EXPECT_EQ(pager->ActivePageIndex(), 1);
    EXPECT_EQ(clicks, std::vector<int> {1});
    EXPECT_EQ(tabChanges, 1);
    // Checked before any release: the press alone has already changed the tab, fired both events
    // once and set the count to -1.
    EXPECT_EQ(pager->ClickCount(), -1);
    TVodPage* page = pager->VodPages(1);
    ASSERT_NE(page->FTimer, nullptr);
    EXPECT_EQ(page->FGlowState, gsPush);
    EXPECT_EQ(page->FTimeInc, 20);
    // The release that belongs to the tab-changing press must not count as a click on the active
    // tab, so the count stays at -1.
    pager->MouseUp(mbLeft, 0, insert.X, insert.Y);
    EXPECT_EQ(pager->ClickCount(), -1);

    // A disabled tab is only pressed.
    pager->VodPages(2)->SetTabEnabled(false);
    const TPoint view = Centre(pager->GetTabRect(2));
    pager->MouseDown(mbLeft, ssLeft, view.X, view.Y);
    EXPECT_EQ(pager->ActivePageIndex(), 1);
    EXPECT_EQ(pager->DownPageIndex(), 2);
    pager->MouseUp(mbLeft, 0, view.X, view.Y);
    EXPECT_EQ(pager->DownPageIndex(), -1);
    SetGlowSpeed(speed);
}

TEST(VodToolBarPagerMouse, ClicksOnTheActiveTabCountWithinTheTimer)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"Home", "Insert"});
    const TPoint insert = Centre(pager->GetTabRect(1));
    Click(pager, insert); // changes the tab: the count starts below zero
    EXPECT_EQ(pager->ClickCount(), -1);
    // From here the tab is already active, so each release adds one: -1 becomes 0, then 1, and the
    // next one reaches the toggle.
    Click(pager, insert);
    EXPECT_EQ(pager->ClickCount(), 0);
    EXPECT_TRUE(pager->DblClickTimer()->Enabled());
    EXPECT_EQ(pager->DblClickTimer()->Interval(), 600u);
    Click(pager, insert);
    EXPECT_EQ(pager->ClickCount(), 1);
    // The third release toggles the collapsed state, stops the timer and resets the count.
    Click(pager, insert);
    EXPECT_EQ(pager->ClickCount(), 0);
    EXPECT_FALSE(pager->DblClickTimer()->Enabled());

    // A tick between clicks starts the count again.
    Click(pager, insert);
    // The toggle left the count at 0, not -1, so a single click already brings it to 1.
    EXPECT_EQ(pager->ClickCount(), 1);
    // The tick is fired by hand, so the test need not wait out the 600 ms.
    pager->DblClickTimer()->Timer();
    EXPECT_EQ(pager->ClickCount(), 0);
    EXPECT_FALSE(pager->DblClickTimer()->Enabled());
}

TEST(VodToolBarPagerMouse, HoverMakesATabHotAndLeavingGlowsItOut)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"Home", "Insert"});
    const int speed = GlowSpeed();
    SetGlowSpeed(30);
    const TPoint insert = Centre(pager->GetTabRect(1));
    pager->MouseMove(0, insert.X, insert.Y);
    EXPECT_EQ(pager->HotPageIndex(), 1);
    TVodPage* page = pager->VodPages(1);
    EXPECT_EQ(page->FGlowState, gsHover);
    EXPECT_EQ(page->FTimeInc, 20);
    pager->MouseMove(0, insert.X, 100); // over the page area
    EXPECT_EQ(pager->HotPageIndex(), -1);
    // Only the sign of the step flips: the glow runs back down from where it is instead of
    // vanishing at once.
    EXPECT_EQ(page->FTimeInc, -20);
    SetGlowSpeed(speed);
}

TEST(VodToolBarPagerMouse, ReleaseOnAGroupHeaderSelectsItsFirstUsablePage)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"Home", "Insert", "Design", "Layout"});
    TTabGroupItem* group = pager->TabGroups()->Add();
    group->SetTabIndexStart(1);
    group->SetTabIndexEnd(3);
    group->SetCaption(QStringLiteral("Table"));
    // The group spans pages 1 to 3. With page 1 disabled, the first page that can be selected is
    // 2.
    pager->VodPages(1)->SetTabEnabled(false);
    int activeAtGroupClick = -1;
    int clickedGroup = -1;
    pager->OnTabGroupClick = [&](TObject*, int Group) {
        clickedGroup = Group;
        // Reading the active page inside the handler proves the order: the page is already
        // selected when the group event fires.
        activeAtGroupClick = pager->ActivePageIndex();
    };
    const TRect header = pager->GetTabGroupRect(0);
    ASSERT_GE(header.Left, 0);
    // In the caption part of the header, above the tab row.
    pager->MouseUp(mbLeft, 0, (header.Left + header.Right) / 2, header.Top + 5);
    EXPECT_EQ(clickedGroup, 0);
    EXPECT_EQ(activeAtGroupClick, 2);
    EXPECT_EQ(pager->ActivePageIndex(), 2);
}

// Moves the mouse over the tab first, so that the pager knows which tab the hint is for, then asks
// for the hint synchronously. The preset text tells a hint the pager cleared, which comes back
// empty, from one it left alone.
QString HintOf(TVodToolBarPager* Pager, int PageIndex)
{
    const TPoint p = Centre(Pager->GetVisibleTabRect(PageIndex));
    Pager->MouseMove(0, p.X, p.Y);
    THintInfo info;
    info.HintStr = QStringLiteral("pager hint");
    Pager->Perform(CM_HINTSHOW, 0, qintptr(&info));
    return info.HintStr;
}

TEST(VodToolBarPagerMouse, TabHintsShowNarrowedCaptionsAndTabHints)
{
    PagerForm fixture(900);
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"Home", "Insert", "View"});
    const int full = pager->TotalTabWidth();
    // The form is 68 pixels wider than the room its tabs get, so this leaves them 20 pixels less
    // than their full width.
    fixture.SetWidth(full - 20 + 68); // narrows "Insert" by 12
    ASSERT_LT(pager->VodPages(1)->FTabClientWidth, pager->VodPages(1)->FTabRealClientWidth);

    EXPECT_EQ(HintOf(pager, 1), QString()); // ShowTabHint off: no hint at all
    pager->SetShowTabHint(true);
    EXPECT_EQ(HintOf(pager, 1), QStringLiteral("Insert"));
    // "Home" has no hint of its own and does not offer its caption, so the preset text is cleared
    // even with tab hints on.
    EXPECT_EQ(HintOf(pager, 0), QString());
    pager->VodPages(0)->SetTabHint(QStringLiteral("The start page"));
    EXPECT_EQ(HintOf(pager, 0), QStringLiteral("The start page"));
}

} // namespace

namespace {

TEST(VodToolBarPagerMouse, ClicksOnThePaintedArrowsScrollTheTabs)
{
    PagerForm fixture(900);
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel"});
    pager->TabScroller()->SetVisible(true); // the painted arrows show only when turned on
    fixture.SetWidth(150 + 68);
    ASSERT_TRUE(pager->TabScroller()->Visible());
    const TRect tabs = pager->GetTabsRect();
    const TRect back = pager->GetScrollArrowRect(true);
    const TRect forward = pager->GetScrollArrowRect(false);
    // Each arrow is 16 pixels wide: back covers tabs.Right + 2 to + 18, and forward starts right
    // where it ends.
    EXPECT_EQ(back, (TRect {tabs.Right + 2, tabs.Top, tabs.Right + 18, tabs.Bottom}));
    EXPECT_EQ(forward, (TRect {tabs.Right + 18, tabs.Top, tabs.Right + 34, tabs.Bottom}));
    const TPoint backAt {back.Left + 8, tabs.Top + 6};
    const TPoint forwardAt {forward.Left + 8, tabs.Top + 6};

    // Back from the first window does nothing; a press released on the other arrow neither.
    Click(pager, backAt);
    EXPECT_EQ(pager->StartTabIndex(), 0);
    // The press goes on the forward arrow because only a forward scroll could show here; at index
    // 0 a back scroll would change nothing.
    pager->MouseDown(mbLeft, ssLeft, forwardAt.X, forwardAt.Y);
    pager->MouseUp(mbLeft, 0, backAt.X, backAt.Y);
    EXPECT_EQ(pager->StartTabIndex(), 0);

    Click(pager, forwardAt);
    EXPECT_GT(pager->StartTabIndex(), 0);
    EXPECT_EQ(pager->TabScroller()->Position(), 1);
    EXPECT_EQ(pager->ActivePageIndex(), 0); // scrolling selects nothing
    Click(pager, backAt);
    EXPECT_EQ(pager->StartTabIndex(), 0);
    EXPECT_EQ(pager->TabScroller()->Position(), 0);
    EXPECT_EQ(pager->GetTabRect(0).Left, tabs.Left);
}

} // namespace
