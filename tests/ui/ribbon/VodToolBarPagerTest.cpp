// The ribbon pager on a form: pages and activation, geometry, the wheel, the styler binding
// and the published properties.
#include "ui/ribbon/VodToolBarPager.h"
#include "RibbonTestSupport.h"
#include "platform/core/Properties.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/SysUtils.h"
#include "ui/base/VodTypes_JSON.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodQuickAccessToolBar.h"
#include "ui/ribbon/VodTabSettings.h"
#include "ui/toolbar/VodOptionSelector.h"
#include "ui/toolbar/VodToolBarAppearance.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarDraw.h"
#include "ui/toolbar/VodToolBarRibbon.h"
#include "ui/toolbar/VodToolBarStyler.h"
#include "ui/toolbar/VodToolBarStylers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Counts the pager's page events.
struct EventLog {
    // The handlers capture this object, so a log must stay where it was built and must not be
    // copied. They replace handlers the pager had for these three events.
    explicit EventLog(TVodToolBarPager* Pager)
    {
        Pager->OnChange = [this](TObject*) { ++Changes; };
        Pager->OnTabChanged = [this](TObject*) { ++TabChanges; };
        Pager->OnChanging = [this](TObject*, int From, int To, bool& Allow) {
            ++Changings;
            LastFrom = From;
            LastTo = To;
            // The answer is read when the event fires, so a test can switch between refusing and
            // allowing on the same log.
            Allow = AllowChange;
        };
    }
    int Changes = 0;
    int TabChanges = 0;
    int Changings = 0;
    // -2 is neither a page index nor the -1 for no page, so it shows that OnChanging was never
    // called.
    int LastFrom = -2;
    int LastTo = -2;
    bool AllowChange = true;
};

TEST(VodToolBarPager, NewPagerOnAFormHasNoActivePage)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    // These pages have the pager as owner but are not passed to AddVodPage, and nothing selects
    // one, so the pager stays without an active page.
    for (int index = 0; index < 3; ++index)
        new TVodPage(pager);

    EXPECT_EQ(pager->ActivePageIndex(), -1);
    EXPECT_EQ(pager->ActivePage(), nullptr);
    EXPECT_TRUE(pager->InheritsFrom(QStringLiteral("TVodToolBarPager")));
    EXPECT_EQ(pager->Version(), QStringLiteral("6.7.1.4"));
}

TEST(VodToolBarPager, CompactWindowIsMadeByItsClassNameForTheToolBar)
{
    // The window is made from its class name alone, so the toolbar needs no knowledge of the
    // class. The cast gives null when the object made is no control.
    auto* window = dynamic_cast<TControl*>(CreateObject(CompactWindowClassName()));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->InheritsFrom(QStringLiteral("TCompactWindow")));
    EXPECT_NE(CompactWindowOf(window), nullptr);
    Free(window);
}

TEST(VodToolBarPagerPages, AddingListsEachPageOnceAndShowsOnlyTheActiveOne)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"Home", "Insert", "View"});
    TVodPage* insert = pager->VodPages(1);
    // Adding a page that is already listed returns its present index and leaves the list at three
    // pages.
    EXPECT_EQ(pager->AddVodPage(insert), 1);
    EXPECT_EQ(pager->VodPageCount(), 3);
    EXPECT_EQ(insert->Parent(), pager);
    EXPECT_EQ(insert->VodToolBarPager(), pager);
    EXPECT_TRUE(pager->VodPages(0)->Visible());
    EXPECT_FALSE(insert->Visible());
    EXPECT_EQ(pager->IndexOfPage(insert), 1);
    EXPECT_EQ(pager->IndexOfPage(nullptr), -1);
    // An index outside the list gives null on either side instead of raising an error.
    EXPECT_EQ(pager->VodPages(3), nullptr);
    EXPECT_EQ(pager->VodPages(-1), nullptr);
    // The cast picks the overload that takes a page over the one that takes a caption.
    EXPECT_EQ(pager->AddVodPage(static_cast<TVodPage*>(nullptr)), -1);
}

// ActivePage is published: read by its name it is the selected page, and writing it selects
// a page of this pager and leaves the selection alone for any other.
TEST(VodToolBarPagerPages, ActivePageIsPublishedAndSelectsOnlyItsOwnPages)
{
    RegisterVodToolBarPagerClasses();
    PagerForm fixture, other;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"Home", "Insert", "View"});
    other.AddPages({"Elsewhere"});
    const TPropInfo* property = GetPropInfo(pager, "ActivePage");
    ASSERT_NE(property, nullptr);
    pager->SetActivePageIndex(0);
    EXPECT_EQ(GetPropValue(pager, *property).value<TObject*>(), pager->VodPages(0));
    // The page travels as a plain TObject pointer, the type in which the property is also read
    // above.
    SetPropValue(pager, *property, QVariant::fromValue<TObject*>(pager->VodPages(2)));
    EXPECT_EQ(pager->ActivePageIndex(), 2);
    // The page belongs to another pager, so the write is ignored and page 2 stays selected.
    SetPropValue(pager, *property, QVariant::fromValue<TObject*>(other.Pager->VodPages(0)));
    EXPECT_EQ(pager->ActivePageIndex(), 2);
    EXPECT_EQ(pager->ActivePage(), pager->VodPages(2));
}

TEST(VodToolBarPagerPages, RemovingTheOnlyPageLeavesIndexZeroWithoutEvent)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"Home"});
    EventLog log(pager);
    TVodPage* page = pager->VodPages(0);
    pager->RemoveVodPage(page);
    // The index stays at 0 on the empty list while ActivePage is null, so the index alone does not
    // tell whether a page exists.
    EXPECT_EQ(pager->ActivePageIndex(), 0);
    EXPECT_EQ(pager->ActivePage(), nullptr);
    EXPECT_EQ(page->VodToolBarPager(), nullptr);
    EXPECT_EQ(log.Changes + log.TabChanges + log.Changings, 0);
    // A page added afterwards is the active one.
    pager->AddVodPage(QStringLiteral("Again"));
    // The index was left at 0, so the next page added falls on it and becomes active without a
    // selection.
    EXPECT_EQ(pager->ActivePage(), pager->VodPages(0));
    EXPECT_TRUE(pager->VodPages(0)->Visible());
}

TEST(VodToolBarPagerPages, RemovingTheActivePageSelectsTheNextVisibleEnabledPage)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"A", "B", "C", "D"});
    pager->SetActivePageIndex(1);
    pager->VodPages(2)->SetTabVisible(false);
    TVodPage* d = pager->VodPages(3);
    // The list goes from A, B, C, D to A, C, D. C took the place of B but its tab is hidden, so
    // the search goes on to D, now at index 2.
    pager->RemoveVodPage(pager->VodPages(1));
    EXPECT_EQ(pager->ActivePage(), d);
    EXPECT_EQ(pager->ActivePageIndex(), 2);
    EXPECT_TRUE(d->Visible());

    // A page before the active one: the index follows the same page.
    pager->RemoveVodPage(pager->VodPages(0));
    EXPECT_EQ(pager->ActivePage(), d);
    // With A gone the list is C, D. The active page is still D; just its index moves from 2 to 1.
    EXPECT_EQ(pager->ActivePageIndex(), 1);
}

TEST(VodToolBarPagerPages, ForeignPagesAndBadIndexesDoNothing)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"A", "B", "C"});
    EventLog log(pager);
    // Owned by the form and never added to the pager, so none of the pager's lookups may find it.
    auto* stranger = new TVodPage(fixture.Form);
    pager->RemoveVodPage(stranger);
    pager->SetActivePage(stranger);
    pager->SetActivePage(nullptr);
    // The pairs are a source before the list, a target one past the last index 2, a source past
    // it, and a move onto itself.
    for (const auto& [from, to] : std::vector<std::pair<int, int>> {{-1, 0}, {0, 3}, {3, 0}, {1, 1}})
        pager->MoveVodPage(from, to);
    // Indexes outside the list are dropped before OnChanging is asked, so the log stays empty.
    pager->SetActivePageIndex(7);
    pager->SetActivePageIndex(-3);
    EXPECT_EQ(pager->VodPageCount(), 3);
    EXPECT_EQ(pager->ActivePageIndex(), 0);
    EXPECT_EQ(log.Changes + log.Changings, 0);
    EXPECT_EQ(pager->PageTabGroupIndex(stranger), -1);
    EXPECT_FALSE(pager->PageInTabGroup(stranger));
    EXPECT_EQ(pager->IndexOfPage(stranger), -1);
    // A foreign page starts the search before the first page.
    EXPECT_EQ(pager->FindNextPage(stranger, true, false), pager->VodPages(0));
    // Measuring a foreign page or null must not change the sum of the tab widths.
    const int widths = pager->TotalTabWidth();
    pager->MeasureTab(stranger);
    pager->MeasureTab(nullptr);
    for (int index : {-1, 3, 99})
        pager->ScrollToTab(index);
    EXPECT_EQ(pager->TotalTabWidth(), widths);
    EXPECT_EQ(pager->StartTabIndex(), 0);
    EXPECT_EQ(pager->GetTabRect(stranger), (TRect {-1, -1, -1, -1}));
    EXPECT_EQ(pager->GetVisibleTabRect(3), (TRect {-1, -1, -1, -1}));
    EXPECT_EQ(pager->GetTabGroupRect(-1), (TRect {-1, -1, -1, -1}));
    EXPECT_EQ(pager->GetScrollArrowRect(true), (TRect {-1, -1, -1, -1})); // the tabs fit
    EXPECT_FALSE(pager->TabShowsSeparator(7));
    pager->StartGlow(9, gsHover, 20); // no page: no glow
    EXPECT_EQ(pager->ActivePageIndex(), 0);
}

TEST(VodToolBarPagerPages, FreeingAListedPageLeavesNoDanglingSlot)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"A", "B", "C"});
    pager->SetActivePageIndex(1);
    TVodPage* c = pager->VodPages(2);
    // Freeing A without removing it first must take it out of the list. B stays active, and its
    // index drops from 1 to 0.
    Free(pager->VodPages(0));
    EXPECT_EQ(pager->VodPageCount(), 2);
    EXPECT_EQ(pager->ActivePageIndex(), 0);
    // Index 0 is now B, the active page. Freeing it hands the selection to C, the only page left.
    Free(pager->VodPages(0));
    EXPECT_EQ(pager->VodPageCount(), 1);
    EXPECT_EQ(pager->ActivePage(), c);
    EXPECT_TRUE(c->Visible());
}

TEST(VodToolBarPagerPages, FindNextPageStartsBeforeTheFirstAndWraps)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"A", "B", "C"});
    // The second argument gives the direction, true for forward. The third tells whether hidden
    // tabs are to be skipped.
    EXPECT_EQ(pager->FindNextPage(nullptr, true, false), pager->VodPages(0));
    EXPECT_EQ(pager->FindNextPage(pager->VodPages(2), true, false), pager->VodPages(0));
    EXPECT_EQ(pager->FindNextPage(pager->VodPages(0), false, false), pager->VodPages(2));
    pager->VodPages(1)->SetTabVisible(false);
    EXPECT_EQ(pager->FindNextPage(pager->VodPages(0), true, true), pager->VodPages(2));
    // Without the tab check the hidden B counts as the next page; with it, the line above goes on
    // to C.
    EXPECT_EQ(pager->FindNextPage(pager->VodPages(0), true, false), pager->VodPages(1));

    PagerForm single;
    single.AddPages({"Only"});
    // Wrapping around would come back to the page the search started from, and that is reported as
    // no next page.
    EXPECT_EQ(single.Pager->FindNextPage(single.Pager->VodPages(0), true, false), nullptr);
}

TEST(VodToolBarPagerPages, SelectNextPageSkipsHiddenAndDisabledTabs)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"A", "B", "C", "D"});
    pager->VodPages(1)->SetTabVisible(false);
    pager->VodPages(2)->SetTabEnabled(false);
    // From A the search passes B, which is hidden, and C, which is disabled, and ends at D.
    pager->SelectNextPage(true);
    EXPECT_EQ(pager->ActivePageIndex(), 3);
    pager->SelectNextPage(true); // wraps
    EXPECT_EQ(pager->ActivePageIndex(), 0);
    pager->VodPages(3)->SetTabEnabled(false);
    // Backwards from A, D and C are disabled and B is hidden, so there is no page to go to and A
    // stays active.
    pager->SelectNextPage(false);
    EXPECT_EQ(pager->ActivePageIndex(), 0);
}

TEST(VodToolBarPagerPages, RefusedChangeKeepsThePageButStillReportsTheTabChange)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"A", "B"});
    EventLog log(pager);
    log.AllowChange = false;
    // OnChanging is asked once and says no. The page stays and OnChange is silent, yet
    // OnTabChanged fires, so a handler of it must not assume that the active page is a new one.
    pager->SetActivePageIndex(1);
    EXPECT_EQ(pager->ActivePageIndex(), 0);
    EXPECT_TRUE(pager->VodPages(0)->Visible());
    EXPECT_EQ(log.Changings, 1);
    EXPECT_EQ(log.LastFrom, 0);
    EXPECT_EQ(log.LastTo, 1);
    EXPECT_EQ(log.Changes, 0);
    EXPECT_EQ(log.TabChanges, 1);

    log.AllowChange = true;
    pager->SetActivePage(pager->VodPages(1));
    EXPECT_EQ(pager->ActivePageIndex(), 1);
    EXPECT_FALSE(pager->VodPages(0)->Visible());
    EXPECT_TRUE(pager->VodPages(1)->Visible());
    EXPECT_EQ(log.Changes, 1);
    EXPECT_EQ(log.TabChanges, 2);
}

TEST(VodToolBarPagerPages, MovingKeepsTheSamePageActive)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"A", "B", "C"});
    TVodPage* a = pager->VodPages(0);
    // A, B, C becomes B, C, A. The selection follows the page and not the position, so the active
    // index goes from 0 to 2.
    pager->MoveVodPage(0, 2);
    EXPECT_EQ(pager->VodPages(2), a);
    EXPECT_EQ(pager->ActivePage(), a);
    EXPECT_EQ(pager->ActivePageIndex(), 2);
    // Tabs follow the list order.
    EXPECT_LT(pager->GetTabRect(0).Left, pager->GetTabRect(2).Left);
}

TEST(VodToolBarPagerPages, NextAndPrevActivePageStopAtTheEnds)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"A", "B", "C"});
    pager->VodPages(1)->SetTabEnabled(false);
    // B is disabled and passed over. Unlike SelectNextPage, this does not wrap, so the next call
    // stays on C.
    pager->NextActivePage();
    EXPECT_EQ(pager->ActivePageIndex(), 2);
    pager->NextActivePage();
    EXPECT_EQ(pager->ActivePageIndex(), 2);
    pager->PrevActivePage();
    EXPECT_EQ(pager->ActivePageIndex(), 0);
    pager->PrevActivePage();
    EXPECT_EQ(pager->ActivePageIndex(), 0);
}

TEST(VodToolBarPagerPages, TabGroupMembershipTakesTheFirstMatchingGroup)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"A", "B", "C", "D"});
    // The first group covers tabs 1 to 2 and the second 2 to 3. Tab 2 lies in both and is given to
    // the group added first.
    TTabGroupItem* first = pager->TabGroups()->Add();
    first->SetTabIndexStart(1);
    first->SetTabIndexEnd(2);
    TTabGroupItem* second = pager->TabGroups()->Add();
    second->SetTabIndexStart(2);
    second->SetTabIndexEnd(3);
    pager->TabGroups()->Add(); // -1 bounds: no page
    EXPECT_EQ(pager->PageTabGroupIndex(pager->VodPages(0)), -1);
    EXPECT_FALSE(pager->PageInTabGroup(pager->VodPages(0)));
    EXPECT_EQ(pager->PageTabGroupIndex(pager->VodPages(2)), 0);
    EXPECT_EQ(pager->PageTabGroupIndex(pager->VodPages(3)), 1);
}

TEST(VodToolBarPagerGeometry, CaptionBarWithoutApplicationButton)
{
    PagerForm fixture(600);
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"Home"});
    ASSERT_EQ(pager->Width(), 600);
    ASSERT_EQ(pager->Height(), 149);
    EXPECT_EQ(pager->ApplicationButton(), nullptr);
    // The left edge is the page frame of 4 plus the start margin of 60. The right edge is 600 - 4
    // = 596.
    EXPECT_EQ(pager->GetTabsRect(), (TRect {64, 30, 596, 56}));
    // The top is the caption bar of 26 plus the tab row of 26. The bottom is 5 pixels above the
    // pager's height of 149.
    EXPECT_EQ(pager->GetPageRect(), (TRect {4, 52, 596, 144}));
    EXPECT_EQ(pager->GetTabsArea(), (TRect {0, 26, 600, 52}));
    EXPECT_EQ(pager->GetCaptionRect(), (TRect {0, 0, 600, 26}));
    const TRect page = pager->GetPageRect();
    EXPECT_EQ(pager->VodPages(0)->BoundsRect(), QRect(page.Left, page.Top, page.Width(), page.Height()));
    // The first tab starts at the tabs rect's left.
    EXPECT_EQ(pager->GetTabRect(0).Left, 64);
    EXPECT_EQ(pager->GetTabRect(0).Top, 30);
}

TEST(VodToolBarPagerGeometry, MissingRectanglesAreMinusOne)
{
    // The value the pager's rectangle functions give for something that is not there; an empty
    // rectangle at (0, 0) would look like a real place.
    const TRect none {-1, -1, -1, -1};
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"A", "B"});
    pager->VodPages(1)->SetTabVisible(false);
    EXPECT_EQ(pager->GetTabRect(1), none);
    EXPECT_EQ(pager->GetTabRect(5), none);
    EXPECT_EQ(pager->GetTabRect(-1), none);
    EXPECT_EQ(pager->GetTabRect(static_cast<const TVodPage*>(nullptr)), none);
    EXPECT_EQ(pager->GetTabGroupRect(0), none);
    EXPECT_EQ(pager->GetQATRect(), none);
    // The group's start tab is hidden and its end index is past the two pages, so no tab is left
    // to put the header above.
    TTabGroupItem* group = pager->TabGroups()->Add();
    group->SetTabIndexStart(1);
    group->SetTabIndexEnd(4); // beyond the pages
    EXPECT_EQ(pager->GetTabGroupRect(0), none);
    pager->Caption()->SetVisible(false);
    EXPECT_EQ(pager->GetCaptionRect(), none);
    EXPECT_EQ(pager->TabAtPos(2, 2), -1);
}

TEST(VodToolBarPagerGeometry, PageMarginsMoveThePagesAndIgnoreNegativeValues)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"A"});
    pager->SetPageLeftMargin(10);
    pager->SetPageRightMargin(6);
    // A negative margin is ignored and does not reset the value, so the left margin stays 10.
    pager->SetPageLeftMargin(-1);
    EXPECT_EQ(pager->PageLeftMargin(), 10);
    // The margins come on top of the page frame: 4 + 10 = 14 at the left and 596 - 6 = 590 at the
    // right. The tabs follow with 14 + 60 = 74.
    EXPECT_EQ(pager->GetPageRect(), (TRect {14, 52, 590, 144}));
    EXPECT_EQ(pager->VodPages(0)->Left(), 14);
    EXPECT_EQ(pager->GetTabsRect().Left, 74);
    EXPECT_EQ(pager->GetTabsRect().Right, 590);
}

// Switching between a plain and a scenic style re-lays out the pager at once: the pages take
// the new page rectangle (no frame margin in the scenic look) and the tabs start at the new
// tabs rect.
TEST(VodToolBarPagerGeometry, AStyleChangeOfTheScenicLookReplacesPagesAndTabsAtOnce)
{
    // The scenic look is a global setting, so it is put back by a destructor, which also runs when
    // an ASSERT leaves the test early.
    struct ScenicGuard {
        ~ScenicGuard() { SetGlobalScenicRibbon(false); }
    } guard;
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"Home", "Insert"});
    struct Step {
        TVodStyle Style;
        bool Scenic;
        int PageLeft; // the page frame margin
    };
    // The first style comes again at the end, so the way into the scenic look and the way out of
    // it are both covered.
    for (const Step& step : {Step {tsOffice2007Luna, false, 4}, Step {tsOffice2010Blue, true, 0},
             Step {tsWindows7, true, 0}, Step {tsOffice2007Luna, false, 4}}) {
        SCOPED_TRACE(int(step.Style));
        pager->SetComponentStyle(step.Style);
        ASSERT_EQ(pager->Win7ScenicRibbon(), step.Scenic);
        const TRect page = pager->GetPageRect();
        EXPECT_EQ(page.Left, step.PageLeft);
        // The page itself is checked and not just the computed rectangle, as it must have been
        // moved already when SetComponentStyle returns.
        EXPECT_EQ(pager->ActivePage()->Left(), page.Left);
        EXPECT_EQ(pager->ActivePage()->Width(), page.Right - page.Left);
        EXPECT_EQ(pager->GetTabRect(0).Left, pager->GetTabsRect().Left);
        EXPECT_EQ(pager->Width(), fixture.Form->ClientWidth());
    }
}

TEST(VodToolBarPagerGeometry, QuickAccessToolBarRectangleInTheCaptionBar)
{
    struct Case {
        const char* Name;
        std::vector<const char*> Pages;
        int GroupStart, GroupEnd;
        bool Scroller;
        // A positive value is the expected right edge itself. For the group that is too near it is
        // 54 + 60 = 114, which leaves the toolbar 60 pixels of width.
        int Right; // 0: the header's left edge; -1: the rectangle without the group rule
    };
    // A group header cuts the toolbar short when the group starts at tab 2 or later. A group
    // starting at tab 1 and a pager with its scroller showing do not use that rule.
    const Case cases[] = {
        {"no group", {"Home", "Insert", "Design", "Layout"}, -1, -1, false, -1},
        {"group after tab 1", {"Home", "Insert", "Design", "Layout"}, 2, 3, false, 0},
        {"group on tab 1", {"Home", "Insert", "Design", "Layout"}, 1, 2, false, -1},
        {"group too near", {"A", "B", "C"}, 2, 2, false, 54 + 60},
        {"scrolling tabs", {"Home", "Insert", "Design", "Layout", "Review", "View"}, 2, 3, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        PagerForm fixture(600);
        TVodToolBarPager* pager = fixture.Pager;
        for (const char* caption : c.Pages)
            pager->AddVodPage(QString::fromLatin1(caption));
        pager->SetActivePageIndex(0);
        auto* qat = new TVodQuickAccessToolBar(fixture.Form);
        qat->SetParent(pager);
        ASSERT_EQ(pager->QuickAccessToolBar(), qat);
        if (c.GroupStart >= 0) {
            TTabGroupItem* group = pager->TabGroups()->Add();
            group->SetTabIndexStart(c.GroupStart);
            group->SetTabIndexEnd(c.GroupEnd);
        }
        if (c.Scroller) {
            // Six tabs do not fit in a form 200 wide, so the scroller is in use for this case.
            pager->TabScroller()->SetVisible(true);
            fixture.SetWidth(200);
        }
        ASSERT_EQ(pager->TabScroller()->Visible(), c.Scroller);
        EXPECT_EQ(pager->GetQATHeight(), qat->Height());
        const int height = qat->Height();
        // Start margin 60 less 6; Caption.MinWidth 100 kept free left of the caption buttons
        // (and two pixels more).
        TRect expected {54, 26 - height, pager->GetCaptionButtonsRect().Left - 2 - 100, 26};
        // A right edge of -1 keeps the rectangle as built above, which ends 102 pixels before the
        // caption buttons.
        if (c.Right == 0)
            expected.Right = pager->GetTabGroupRect(0).Left;
        else if (c.Right > 0)
            expected.Right = c.Right;
        EXPECT_EQ(pager->GetQATRect(), expected);
        if (c.GroupStart == 1) {
            EXPECT_EQ(pager->GetTabGroupRect(0), (TRect {-1, -1, -1, -1})); // under the toolbar
        }
    }
}

TEST(VodToolBarPagerGeometry, QuickAccessToolBarHeightIsItsOwnOr32)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    EXPECT_EQ(pager->GetQATHeight(), 32);
    auto* qat = new TVodQuickAccessToolBar(fixture.Form);
    qat->SetParent(pager);
    EXPECT_EQ(pager->GetQATHeight(), qat->Height());
    // Freeing the toolbar must also clear the pager's pointer to it. The height then falls back to
    // 32 and the rectangle to the missing one.
    Free(qat);
    EXPECT_EQ(pager->QuickAccessToolBar(), nullptr);
    EXPECT_EQ(pager->GetQATHeight(), 32);
    EXPECT_EQ(pager->GetQATRect(), (TRect {-1, -1, -1, -1}));
}

TEST(VodToolBarPagerGeometry, TheFormsSizingBorderStaysUsable)
{
    PagerForm fixture(600);
    TVodToolBarPager* pager = fixture.Pager;
    struct Case {
        int X, Y;
        bool Transparent;
    };
    // Within 3 pixels of the top or left edge, or 6 of the right edge.
    const Case cases[] = {{300, 0, true}, {300, 2, true}, {300, 3, false}, {0, 60, true}, {2, 60, true}, {3, 60, false},
        {593, 60, false}, {594, 60, true}, {599, 60, true}, {300, 148, false}};
    // At a width of 600 the right border starts at 600 - 6 = 594, so 593 still belongs to the
    // pager. The point at y 148 shows that the bottom edge gives nothing away.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        const TPoint screen = pager->ClientToScreen({c.X, c.Y});
        // The hit test takes screen coordinates. HTTRANSPARENT lets the form below answer for the
        // point, and so the form can still be sized where the pager covers its border.
        const qintptr result = pager->Perform(WM_NCHITTEST, 0, MakeMousePos(screen.X, screen.Y));
        EXPECT_EQ(result == HTTRANSPARENT, c.Transparent);
    }
}

TEST(VodToolBarPager, GetChildrenHandsOnThePagesFirst)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    // Parented to the pager but owned by the form, which is also the root passed to GetChildren,
    // so this control is handed on.
    auto* button = new TVodShapeButton(fixture.Form);
    button->SetParent(pager);
    auto* foreign = new TVodShapeButton(nullptr); // owned by no one: not handed on
    foreign->SetParent(pager);
    fixture.AddPages({"A", "B"});
    // After the move the order in the list is B, A and no longer the order of creation. The pages
    // must come in list order, and the button after them although it was made first.
    pager->MoveVodPage(0, 1);
    std::vector<TComponent*> children;
    pager->GetChildren([&](TComponent* Child) { children.push_back(Child); }, fixture.Form);
    const std::vector<TComponent*> expected {pager->VodPages(0), pager->VodPages(1), button};
    EXPECT_EQ(children, expected);
    pager->GetChildren(nullptr, fixture.Form); // no procedure: nothing
    // It has no owner, so the test frees it itself.
    Free(foreign);
}

// Sends a wheel notch over the pager's client point (X, Y); true when something took it.
void Wheel(TVodToolBarPager* Pager, int X, int Y, int Delta)
{
    // A wheel event carries the position twice, in the receiver's and in screen coordinates, so
    // the global point has to match the local one. A delta of 120 is one notch, and a negative one
    // turns the wheel down.
    const TPoint global = Pager->ClientToScreen({X, Y});
    QWheelEvent event(QPointF(X, Y), QPointF(global.X, global.Y), QPoint(), QPoint(0, Delta), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Pager, &event);
}

TEST(VodToolBarPagerWheel, WheelDownSelectsTheNextEnabledTabAndStopsAtTheLast)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"A", "B", "C"});
    // The wheel works through the hook on the form, so a missing hook is reported here and not as
    // a wrong page further down.
    ASSERT_TRUE(pager->FormHooked());
    pager->VodPages(1)->SetTabEnabled(false);
    // B is disabled, so one notch goes from A straight to C. The next one finds no tab after it
    // and does not wrap.
    Wheel(pager, 100, 80, -120);
    EXPECT_EQ(pager->ActivePageIndex(), 2);
    Wheel(pager, 100, 80, -120);
    EXPECT_EQ(pager->ActivePageIndex(), 2);
    Wheel(pager, 100, 80, 120);
    EXPECT_EQ(pager->ActivePageIndex(), 0);
    pager->SetEnableWheel(false);
    Wheel(pager, 100, 80, -120);
    EXPECT_EQ(pager->ActivePageIndex(), 0);
}

TEST(VodToolBarPagerWheel, TwoPagersOnAFormLeaveTheWheelToTheForm)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"A", "B"});
    auto* second = new TVodToolBarPager(fixture.Form);
    // The same set-up the fixture gives its pager: fixed tab widths, a parent, then Loaded.
    second->SetTabTextMeasurer(std::make_unique<TFixedWidthTabMeasurer>());
    second->SetParent(fixture.Form);
    second->Loaded();
    second->AddVodPage(QStringLiteral("X"));
    second->AddVodPage(QStringLiteral("Y"));
    second->SetActivePageIndex(0);
    EXPECT_FALSE(second->FormHooked());
    Wheel(pager, 100, 80, -120);
    // Each pager has two enabled pages, so one notch would move either of them if it took the
    // wheel.
    Wheel(second, 100, 80, -120);
    EXPECT_EQ(pager->ActivePageIndex(), 0);
    EXPECT_EQ(second->ActivePageIndex(), 0);
}

TEST(VodToolBarPagerWheel, OnlyAFocusedControlInsideThePagerKeepsTheWheel)
{
    // Who has the focus, and whether the wheel then cycles the tabs.
    struct Case {
        const char* Name;
        int Focus; // 0 the pager, 1 a control on its active page, 2 a control beside it
        bool Cycles;
    };
    const Case cases[] = {{"the pager", 0, true}, {"inside the pager", 1, false}, {"beside the pager", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        PagerForm fixture;
        TVodToolBarPager* pager = fixture.Pager;
        fixture.AddPages({"A", "B", "C"});
        auto* inside = new TEdit(fixture.Form);
        inside->SetParent(pager->ActivePage());
        inside->SetBounds(10, 10, 60, 20);
        auto* beside = new TEdit(fixture.Form);
        beside->SetParent(fixture.Form);
        // At y 170 the edit lies below the pager, which is 149 high, and so it is clearly outside
        // it.
        beside->SetBounds(10, 170, 60, 20);
        fixture.Form->Show();
        QApplication::setActiveWindow(fixture.Form);
        // A control gets the focus for real only in an active window, so the test waits for that
        // before setting it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.Form));
        QWidget* focus = c.Focus == 0 ? static_cast<QWidget*>(pager)
            : c.Focus == 1            ? static_cast<QWidget*>(inside)
                                      : static_cast<QWidget*>(beside);
        focus->setFocus();
        // An edit's focus lies on its inner line editor.
        ASSERT_TRUE(QApplication::focusWidget() && focus->isAncestorOf(QApplication::focusWidget()));
        // The wheel is turned over the same point of the caption bar in each case, so the focus is
        // the one thing that differs.
        Wheel(pager, 100, 10, -120);
        EXPECT_EQ(pager->ActivePageIndex(), c.Cycles ? 1 : 0);
    }
}

// A pager in a panel of a form hooks that form: the wheel cycles its tabs. One made in a
// panel that reaches a form only later hooks it once it shows there.
TEST(VodToolBarPagerWheel, APagerInAPanelHooksTheFormAboveIt)
{
    for (bool panelFirst : {false, true}) {
        SCOPED_TRACE(panelFirst ? "panel put on the form afterwards" : "panel on the form");
        auto* form = new TForm(nullptr);
        form->SetBounds(0, 0, 600, 240);
        auto* panel = new TPanel(form);
        panel->SetBounds(0, 0, 600, 200);
        if (!panelFirst)
            panel->SetParent(form);
        // The form is the owner, but the parent is the panel, so the pager has to climb its
        // parents to find the form.
        auto* pager = new TVodToolBarPager(form);
        pager->SetTabTextMeasurer(std::make_unique<TFixedWidthTabMeasurer>());
        pager->SetParent(panel);
        pager->Loaded();
        for (const char* caption : {"A", "B"})
            pager->AddVodPage(QString::fromUtf8(caption));
        pager->SetActivePageIndex(0);
        // With the panel still without a parent, the climb ends there and finds no form to hook.
        EXPECT_EQ(pager->FormHooked(), !panelFirst);
        if (panelFirst)
            panel->SetParent(form);
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        // Showing the form is the second chance to hook, for a pager that had no form above it
        // when it was loaded.
        EXPECT_TRUE(pager->FormHooked());
        Wheel(pager, 100, 80, -120);
        EXPECT_EQ(pager->ActivePageIndex(), 1);
        Wheel(pager, 100, 80, 120);
        EXPECT_EQ(pager->ActivePageIndex(), 0);
        Free(form);
    }
}

// The walk up to the form ends at a control of the hint-help class: that control keeps its
// window's messages, and the pager hooks nothing.
TEST(VodToolBarPagerWheel, AControlOfTheHintHelpClassEndsTheWalkToTheForm)
{
    // The name is shared by every pager, so it is set back to empty at the end of the test. The
    // checks between are EXPECTs, because an ASSERT would leave the test before that.
    TVodToolBarPager::SetHintHelpClassName(QStringLiteral("TPanel"));
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 600, 240);
    auto* panel = new TPanel(form);
    panel->SetBounds(0, 0, 600, 200);
    panel->SetParent(form);
    auto* pager = new TVodToolBarPager(form);
    pager->SetTabTextMeasurer(std::make_unique<TFixedWidthTabMeasurer>());
    pager->SetParent(panel);
    pager->Loaded();
    form->Show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    EXPECT_FALSE(pager->FormHooked());
    TVodToolBarPager::SetHintHelpClassName(QString());
    Free(form);
}

TEST(VodToolBarPagerStyler, SwitchingStylesKeepsOneOfficeStyler)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    auto officeStylers = [&] {
        // Counts the stylers among the components the pager owns. Making one for each style would
        // leave old ones behind in this list.
        int count = 0;
        for (int i = 0; i < pager->ComponentCount(); ++i)
            count += dynamic_cast<TVodToolBarOfficeStyler*>(pager->Components(i)) ? 1 : 0;
        return count;
    };
    TCustomVodToolBarStyler* office = pager->CurrentToolBarStyler();
    for (TVodStyle style : {tsOffice2019White, tsOffice2016Black, tsOffice2013White, tsOffice2019Gray})
        pager->SetComponentStyle(style);
    EXPECT_EQ(officeStylers(), 1);
    // The same object has to survive the switches, since toolbars and other users may hold a
    // pointer to it.
    EXPECT_EQ(pager->CurrentToolBarStyler(), office);
    EXPECT_EQ(pager->UIStyle(), tsOffice2019Gray);
    // The Office styler's Office 2019 style hands the pager its office tones.
    EXPECT_EQ(pager->GroupStyle(), gsOffice2019);

    // tsCustom keeps the current styler and the classic group style.
    pager->SetComponentStyle(tsCustom);
    EXPECT_EQ(pager->CurrentToolBarStyler(), office);
    // tsCustom leaves the styler as it is, but the group style does not stay at the Office 2019
    // value.
    EXPECT_EQ(pager->GroupStyle(), gsClassic);
}

// A style given to the pager becomes the UI style of the toolbars on every page, not only
// the active one; tsCustom leaves it.
TEST(VodToolBarPagerStyler, AStyleBecomesTheUIStyleOfTheToolBarsOfEveryPage)
{
    struct ScenicGuard {
        // Remembers the scenic setting found at the start and puts it back, so that the Office
        // 2010 style below does not reach other tests.
        bool Scenic = GlobalScenicRibbon();
        ~ScenicGuard() { SetGlobalScenicRibbon(Scenic); }
    } guard;
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"Home", "Insert"});
    std::vector<TVodToolBar*> toolBars;
    for (int index = 0; index < 2; ++index) {
        auto* toolBar = new TVodToolBar(fixture.Form);
        // One toolbar goes on each page. The second page is hidden, so a style handed to the
        // active page alone would miss it.
        toolBar->SetParent(pager->VodPages(index));
        toolBars.push_back(toolBar);
    }
    pager->SetComponentStyle(tsOffice2010Blue);
    for (TVodToolBar* toolBar : toolBars)
        EXPECT_EQ(toolBar->UIStyle(), tsOffice2010Blue);
    pager->SetComponentStyleAndAppColor(tsOffice2019White, 0x3060C0);
    for (TVodToolBar* toolBar : toolBars)
        EXPECT_EQ(toolBar->UIStyle(), tsOffice2019White);
    // tsCustom names no look to hand on, so the toolbars keep the style set last.
    pager->SetComponentStyle(tsCustom);
    for (TVodToolBar* toolBar : toolBars)
        EXPECT_EQ(toolBar->UIStyle(), tsOffice2019White);
}

TEST(VodToolBarPagerStyler, OutsideStylerTakesOverAndNilGivesTheInternalOne)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    auto* styler = new TVodToolBarOfficeStyler(fixture.Form);
    pager->SetToolBarStyler(styler);
    EXPECT_EQ(pager->CurrentToolBarStyler(), styler);
    // The pager signs on with the styler as a client. The cast turns the pager into that interface
    // pointer, so the two sides have the same type.
    EXPECT_EQ(styler->GetFirstPager(), static_cast<IVodToolBarStylerClient*>(pager));
    // SetComponentStyle does nothing while an outside styler is set.
    pager->SetComponentStyle(tsOffice2019Black);
    // The style set just before was not taken; with an outside styler, the look is decided by that
    // styler.
    EXPECT_EQ(pager->UIStyle(), tsCustom);
    pager->SetToolBarStyler(nullptr);
    EXPECT_EQ(pager->CurrentToolBarStyler(), pager->InternalToolBarStyler());
    EXPECT_EQ(styler->GetFirstPager(), nullptr);

    // Freeing the outside styler hands the pager back too.
    pager->SetToolBarStyler(styler);
    // The pager has to notice that the styler is freed. Otherwise it would go on drawing with a
    // pointer to a dead object.
    Free(styler);
    EXPECT_EQ(pager->ToolBarStyler(), nullptr);
    EXPECT_EQ(pager->CurrentToolBarStyler(), pager->InternalToolBarStyler());
}

TEST(VodToolBarPager, InvalidParentsRaise)
{
    PagerForm fixture;
    auto* inner = new TVodToolBarPager(fixture.Form);
    // A pager may not sit inside another one, neither directly nor on one of its pages. The form
    // still owns the refused pager and frees it.
    EXPECT_THROW(inner->SetParent(fixture.Pager), Exception);
    fixture.AddPages({"A"});
    EXPECT_THROW(inner->SetParent(fixture.Pager->VodPages(0)), Exception);
}

TEST(VodToolBarPagerRegistration, JsonRoundTripKeepsTabSettingsGroupsAndCaption)
{
    PagerForm fixture;
    TVodToolBarPager* original = fixture.Pager;
    original->TabSettings()->SetLeftMargin(6);
    original->TabSettings()->SetSpacing(7);
    // The values are meant to differ from those of a new pager, here 40 and not the start margin
    // of 60, so the copy can show them only if the text carried them.
    original->TabSettings()->SetStartMargin(40);
    TTabGroupItem* group = original->TabGroups()->Add();
    group->SetCaption(QStringLiteral("Tools"));
    group->SetTabIndexStart(1);
    group->SetTabIndexEnd(2);
    group->SetCaptionAlignment(taCenter);
    group->SetDefaultAppearance(false);
    group->GroupAppearance()->SetBorderColor(clRed);
    original->SetShowTabHint(true);
    original->SetEnableWheel(false);
    original->SetPageLeftMargin(3);
    original->SetCaptionButtons(CaptionButtonBit(cbClose));
    original->Caption()->SetCaption(QStringLiteral("Report - Wirelook"));
    original->Caption()->SetIndent(80);
    original->Caption()->SetMinWidth(140);

    PagerForm other;
    TVodToolBarPager* copy = other.Pager;
    const QString json = ObjectToJSON(original);
    // Reads into an existing pager of another form, so the copy shares no object with the
    // original.
    ObjectFromJSON(copy, json);
    EXPECT_EQ(copy->TabSettings()->LeftMargin(), 6);
    EXPECT_EQ(copy->TabSettings()->Spacing(), 7);
    EXPECT_EQ(copy->TabSettings()->StartMargin(), 40);
    ASSERT_EQ(copy->TabGroups()->Count(), 1);
    EXPECT_EQ(copy->TabGroups()->Items(0)->Caption(), QStringLiteral("Tools"));
    EXPECT_EQ(copy->TabGroups()->Items(0)->TabIndexStart(), 1);
    EXPECT_EQ(copy->TabGroups()->Items(0)->TabIndexEnd(), 2);
    EXPECT_EQ(copy->TabGroups()->Items(0)->CaptionAlignment(), taCenter);
    EXPECT_FALSE(copy->TabGroups()->Items(0)->DefaultAppearance());
    EXPECT_EQ(copy->TabGroups()->Items(0)->GroupAppearance()->BorderColor(), clRed);
    EXPECT_TRUE(copy->ShowTabHint());
    EXPECT_FALSE(copy->EnableWheel());
    EXPECT_EQ(copy->PageLeftMargin(), 3);
    EXPECT_EQ(copy->CaptionButtons(), CaptionButtonBit(cbClose));
    EXPECT_EQ(copy->Caption()->Caption(), QStringLiteral("Report - Wirelook"));
    EXPECT_EQ(copy->Caption()->Indent(), 80);
    EXPECT_EQ(copy->Caption()->MinWidth(), 140);
    EXPECT_EQ(copy->Version(), QStringLiteral("6.7.1.4"));
    // The version is shown, not stored as a setting: writing it changes nothing.
    copy->SetVersion(QStringLiteral("1.0.0.0"));
    EXPECT_EQ(copy->Version(), QStringLiteral("6.7.1.4"));
    EXPECT_EQ(TVodToolBarPager::GetVersionNr(), 101122308u);
    // Writing the copy out again must give the same text. This also covers properties that are not
    // checked one by one above.
    EXPECT_EQ(ObjectToJSON(copy).toStdString(), json.toStdString());
}

} // namespace

namespace {

// Restores the unit's DPI variables a test changes.
struct DPIGuard {
    // Runs on each way out of a test, also after a failed ASSERT. The members below take their
    // values when the guard is made, so it has to be declared before the change.
    ~DPIGuard()
    {
        ToolBarDPIScale = scale;
        ToolBarPixelsPerInch = ppi;
        DefaultToolBarCaptionHeight = toolBarCaption;
        DefaultPagerCaptionHeight = pagerCaption;
    }
    float scale = ToolBarDPIScale;
    int ppi = ToolBarPixelsPerInch;
    int toolBarCaption = DefaultToolBarCaptionHeight;
    int pagerCaption = DefaultPagerCaptionHeight;
};

TEST(VodToolBarPagerDPI, ChangeScaleScalesTabsAndCaptionsWithAnEvenTabHeight)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"Home"});
    // The expected numbers below hold for a start at scale 1, so the test stops here if an earlier
    // change is still in force.
    ASSERT_FLOAT_EQ(ToolBarDPIScale, 1.0f);
    auto* group = new TVodToolBar(fixture.Form);
    group->SetParent(pager->VodPages(0));
    ASSERT_EQ(group->CompactMinWidth(), 45);
    DPIGuard guard;
    // 144 / 96 is a factor of 1.5, applied to the pager, to the group on its page and to the
    // global defaults.
    pager->ChangeScale(144, 96);
    EXPECT_EQ(group->CompactMinWidth(), 68); // 67.5 to even
    EXPECT_EQ(group->CaptionHeight(), 24);
    EXPECT_FLOAT_EQ(ToolBarDPIScale, 1.5f);
    // The guard still holds the resolution from before the change, so it serves as the base for
    // the expected value.
    EXPECT_EQ(ToolBarPixelsPerInch, MulDiv(guard.ppi, 144, 96));
    EXPECT_EQ(DefaultToolBarCaptionHeight, 24);
    // 26 * 1.5 = 39. The caption default keeps the odd number, whereas the tab height is raised to
    // the even 40.
    EXPECT_EQ(DefaultPagerCaptionHeight, 39);
    EXPECT_EQ(pager->TabSettings()->Height(), 40); // 39 made even
    // The start margin is scaled, 60 * 1.5 = 90, but the page frame of 4 is not.
    EXPECT_EQ(pager->GetTabsRect().Left, 4 + 90);
    // Nothing for an unchanged scale.
    pager->ChangeScale(96, 96);
    EXPECT_FLOAT_EQ(ToolBarDPIScale, 1.5f);
}

TEST(VodToolBarPagerDPI, AnApplicationButtonMakesTheCaptionBar34High)
{
    for (bool withButton : {false, true}) {
        SCOPED_TRACE(withButton);
        // Declared before the fixture, so the defaults are put back after the form and its pager
        // are gone.
        DPIGuard guard;
        // The guard does not cover this flag, so the test saves it here and sets it back at the
        // end of each pass.
        const bool initialized = ToolBarDPIInitialized;
        PagerForm fixture;
        TVodToolBarPager* pager = fixture.Pager;
        if (withButton) {
            auto* button = new TVodShapeButton(pager);
            button->SetParent(pager);
        }
        // The pager's first placement on its form reads the screen's resolution.
        ToolBarDPIInitialized = false;
        // The change of width makes the form place the pager again. With the flag cleared, this
        // counts as the first placement.
        fixture.SetWidth(640);
        EXPECT_TRUE(ToolBarDPIInitialized);
        const int caption = withButton ? 34 : 26;
        EXPECT_EQ(DefaultPagerCaptionHeight, caption);
        // The page starts below the caption bar and the tab row of 26: at 60 with the button and
        // at 52 without it.
        EXPECT_EQ(pager->GetPageRect().Top, caption + 26);
        ToolBarDPIInitialized = initialized;
    }
}

} // namespace

namespace {

TEST(VodToolBarPager, FreeingThePagerWhileKeyTipsAndPopupsShowLeavesNothingBehind)
{
    PagerForm fixture;
    fixture.Form->Show();
    // Tips and popups need a window that is really on the screen, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fixture.Form));
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"Home", "Insert"});
    // QPointers let the test ask after the pager is freed whether the objects went with it.
    QPointer<TVodPage> page = pager->VodPages(0);
    page->SetShortCutHint(QStringLiteral("H"));
    page->ShowShortCutHint();
    QPointer<TShortCutHintWindow> pageTip = page->ShortCutHintWindow();
    ASSERT_FALSE(pageTip.isNull());
    QPointer<TShortCutHintWindow> pagerTip = pager->NewShortCutHintWindow();
    pagerTip->SetVisible(true);

    // A quick access toolbar whose overflow popup is open.
    auto* qat = new TVodQuickAccessToolBar(fixture.Form);
    qat->SetParent(pager);
    pager->Caption()->SetVisible(false);
    // Four buttons of 20 need 80 pixels and the toolbar has 60, so some of them must go into the
    // overflow window.
    qat->SetBounds(0, 0, 60, 26);
    for (int index = 0; index < 4; ++index) {
        auto* item = new TVodGlowButton(fixture.Form);
        // Rising left positions far to the right, so that each button lies after the one added
        // before it.
        item->SetBounds(1000 + index, 0, 20, 20);
        qat->AddToolBarControl(item);
    }
    qat->ShowOverflowWindow();
    QPointer<TWinControl> popup = qat->OverflowWindow();
    ASSERT_FALSE(popup.isNull());
    ASSERT_TRUE(popup->Visible());
    QPointer<TVodQuickAccessToolBar> qatAlive = qat;

    Free(pager);
    EXPECT_TRUE(page.isNull());
    EXPECT_TRUE(pageTip.isNull());
    EXPECT_TRUE(pagerTip.isNull());
    EXPECT_TRUE(qatAlive.isNull());
    // The popup may already be destroyed or may go later; either way it must not stay on the
    // screen without its toolbar.
    EXPECT_TRUE(popup.isNull() || !popup->Visible());
    // Timers and posted events of the freed controls find nothing to call.
    QTest::qWait(30);
    QCoreApplication::processEvents();
    // The form paints itself once more without the pager, which would reach for any control it
    // still listed.
    fixture.Form->Repaint();
}

} // namespace
