// The page's group collapse passes and toolbar scroll, first over fake groups whose steps have
// given widths and kinds, then over real groups of glow buttons.
#include "RibbonTestSupport.h"

#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodRibbonButtons.h"
#include "ui/ribbon/VodTabSettings.h"
#include "ui/toolbar/VodToolBar.h"
#include "ui/toolbar/VodToolBarControl.h"

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QTest>
#include <algorithm>
#include <map>
#include <utility>

namespace {

using TStep = std::pair<int, TButtonSizeState>;

// A group whose steps are a list: the next reduction step is the last of Reduce. An applied
// step changes the toolbar's width by its width (unless Broken) and queues the reverse step.
struct TFakeGroup : IVodRibbonGroupSteps {
    // Set by FakePage::Add and not owned here; the form frees the toolbar.
    TVodToolBar* ToolBar = nullptr;
    std::vector<TStep> Reduce;
    // Works like Reduce, from the back. An applied step moves from one list to the other, so the
    // last reduction is the first to be undone.
    std::vector<TStep> Enlarge;
    bool Compact = false;
    // False stands for a group pinned by its own Compact property: SetCompactMode then ignores the
    // page in both directions.
    bool Auto = true;
    bool Loaded = true;
    bool Smallest = false;
    // Makes a step report its width and count as applied while neither the toolbar nor the lists
    // change, which is how a pass that never gets anywhere is provoked.
    bool Broken = false;
    // The width to return to from compact mode. It has a meaning only while Compact is true; tests
    // that set Compact by hand have to set it as well.
    int Full = 0;
    int CompactWidth = 45;
    // Counts applied steps and real changes of the compact mode together. Queries with Apply false
    // and ignored SetCompactMode calls do not count.
    int Applied = 0;

    // The toolbar's own length limits do not apply to a fake group.
    void SetWidth(int width)
    {
        ToolBar->Constraints()->SetMinWidth(0);
        ToolBar->Constraints()->SetMaxWidth(0);
        ToolBar->SetBounds(ToolBar->Left(), ToolBar->Top(), width, ToolBar->Height());
    }
    // Zero means there is no step left, and Kind is then not written.
    int GetReduceStepWidth(TButtonSizeState& Kind) override
    {
        if (Reduce.empty())
            return 0;
        Kind = Reduce.back().second;
        return Reduce.back().first;
    }
    int ReduceOneStep(TButtonSizeState& Kind, bool Apply) override
    {
        const int w = GetReduceStepWidth(Kind);
        if (Apply && w > 0) {
            ++Applied;
            if (Broken)
                return w;
            // The reverse step has the same width but the kind the buttons go back to: {20,
            // bsLabel} becomes {20, bsLarge}, and {5, bsGlyph} becomes {5, bsLabel}.
            Reduce.pop_back();
            Enlarge.push_back({w, Kind == bsLabel ? bsLarge : bsLabel});
            SetWidth(ToolBar->Width() - w);
        }
        return w;
    }
    int GetEnlargeStepWidth(TButtonSizeState& Kind) override
    {
        if (Enlarge.empty())
            return 0;
        Kind = Enlarge.back().second;
        return Enlarge.back().first;
    }
    int EnlargeOneStep(TButtonSizeState& Kind, bool Apply) override
    {
        const int w = GetEnlargeStepWidth(Kind);
        if (Apply && w > 0) {
            ++Applied;
            if (Broken)
                return w;
            // Mirrors ReduceOneStep: {20, bsLarge} goes back as {20, bsLabel}, and {5, bsLabel} as
            // {5, bsGlyph}, so a round trip restores the list.
            Enlarge.pop_back();
            Reduce.push_back({w, Kind == bsLarge ? bsLabel : bsGlyph});
            SetWidth(ToolBar->Width() + w);
        }
        return w;
    }
    int GetFullWidth() override { return Compact ? Full : ToolBar->Width(); }
    int GetCompactWidth() override { return CompactWidth; }
    bool CanAutoCompact() override { return Auto; }
    void SetCompactMode(bool Value) override
    {
        if (Value == Compact || !Auto)
            return;
        ++Applied;
        Compact = Value;
        if (Value) {
            // Has to be read before SetWidth, or the compact width would be remembered as the full
            // one.
            Full = ToolBar->Width();
            SetWidth(CompactWidth);
        } else {
            SetWidth(Full);
        }
    }
    bool IsCompact() override { return Compact; }
    bool PropertiesLoaded() override { return Loaded; }
    void SetCompactSmallest(bool Value) override { Smallest = Value; }
};

class TFakeStepPage : public TVodPage {
public:
    using TVodPage::TVodPage;
    // The page asks here for the steps of each toolbar, so a toolbar found in Fakes answers with
    // its scripted steps while the page's own passes run unchanged. Other toolbars get the base
    // class's answer.
    IVodRibbonGroupSteps* GroupSteps(TVodCustomToolBar* ToolBar) override
    {
        const auto found = Fakes.find(ToolBar);
        return found != Fakes.end() ? found->second : TVodPage::GroupSteps(ToolBar);
    }
    // Does not own the fakes; FakePage keeps them in Groups.
    std::map<TVodCustomToolBar*, TFakeGroup*> Fakes;
};

// A page of Width x 100 on a form (on a pager when asked, for its page inset of 4) with fake
// groups.
struct FakePage {
    explicit FakePage(int Width, bool OnPager = false)
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 1200, 300);
        Page = new TFakeStepPage(Form);
        if (OnPager) {
            Pager = new TVodToolBarPager(Form);
            Pager->SetParent(Form);
            Page->SetVodToolBarPager(Pager);
        } else {
            Page->SetParent(Form);
        }
        Page->SetBounds(0, 0, Width, 100);
    }
    // Runs before the members are destroyed, so the fakes in Groups are still there while the
    // form, the page and the toolbars go.
    ~FakePage() { Free(Form); }
    FakePage(const FakePage&) = delete;
    FakePage& operator=(const FakePage&) = delete;

    // Adds a group at the end. The returned reference stays valid when more groups follow, since
    // the vector holds pointers and the fakes themselves do not move.
    TFakeGroup& Add(int Width, std::vector<TStep> Reduce = {})
    {
        auto& fake = Groups.emplace_back(std::make_unique<TFakeGroup>());
        auto* toolBar = new TVodToolBar(Form);
        toolBar->SetAutoSize(false);
        toolBar->SetBounds(0, 0, Width, 80);
        fake->ToolBar = toolBar;
        fake->Reduce = std::move(Reduce);
        // Entered before SetParent, so anything the page asks while it takes the toolbar is
        // already answered by the fake.
        Page->Fakes[toolBar] = fake.get();
        toolBar->SetParent(Page);
        // Given again once the toolbar is on the page, this time with its own length limits
        // lifted, so the test starts from exactly this width.
        fake->SetWidth(Width);
        return *fake;
    }
    // Resizes the page as a narrowing or widening form does.
    void Resize(int Width) { Page->SetBounds(Page->Left(), Page->Top(), Width, Page->Height()); }
    // The widths in the order the groups were added, which is not the placement order after
    // MoveVodToolBar.
    std::vector<int> Widths() const
    {
        std::vector<int> widths;
        for (const auto& group : Groups)
            widths.push_back(group->ToolBar->Width());
        return widths;
    }

    TForm* Form;
    TVodToolBarPager* Pager = nullptr;
    TFakeStepPage* Page;
    std::vector<std::unique_ptr<TFakeGroup>> Groups;
};

// ---- Placement ------------------------------------------------------------------------------

TEST(VodPageCollapse, GroupsArePlacedFromThreeWithThreePixelGaps)
{
    FakePage f(600);
    f.Add(100);
    TFakeGroup& hidden = f.Add(50);
    f.Add(70);
    hidden.ToolBar->SetVisible(false);
    // The margin of 3 applies above and below as well, so the height of 80 given in Add becomes
    // 100 - 3 - 3 = 94. The hidden group takes neither width nor gap: the next one starts at 3 +
    // 100 + 3 = 106.
    EXPECT_EQ(f.Groups[0]->ToolBar->BoundsRect(), QRect(3, 3, 100, 94));
    EXPECT_EQ(f.Groups[2]->ToolBar->BoundsRect(), QRect(106, 3, 70, 94));
    // The list order is the placement order.
    f.Page->MoveVodToolBar(2, 0);
    EXPECT_EQ(f.Groups[2]->ToolBar->Left(), 3);
    // The group of 70 now comes first, so this one starts at 3 + 70 + 3 = 76.
    EXPECT_EQ(f.Groups[0]->ToolBar->Left(), 76);
    // Without AutoPosition the groups stay where they are.
    f.Page->SetAutoPosition(false);
    f.Page->MoveVodToolBar(0, 2);
    EXPECT_EQ(f.Groups[2]->ToolBar->Left(), 3);
    // Switching AutoPosition on places the groups at once, in the order changed meanwhile: the
    // group of 100 is first again.
    f.Page->SetAutoPosition(true);
    EXPECT_EQ(f.Groups[0]->ToolBar->Left(), 3);
}

TEST(VodPageCollapse, APageWithoutGroupsDoesNothing)
{
    FakePage f(100);
    f.Page->UpdateAllToolBars();
    f.Resize(50);
    f.Resize(200);
    // An empty page has nothing to scroll, and the scroll buttons are not even created.
    EXPECT_EQ(f.Page->ToolBarScroller()->Max(), 0);
    EXPECT_EQ(f.Page->LeftScrollButton(), nullptr);
    EXPECT_EQ(f.Page->RightScrollButton(), nullptr);
}

// ---- Choosing steps -------------------------------------------------------------------------

TEST(VodPageCollapse, ARoomOfExactlyZeroAppliesOneReductionStep)
{
    // One group of 95 on a page of 100: 100 - (3 + 95) - 2 = 0.
    for (const char* pass : {"ReduceToolBars", "UpdateAllToolBars"}) {
        SCOPED_TRACE(pass);
        FakePage f(100);
        // The last entry is taken first, so the label step goes and the glyph step stays in the
        // list.
        TFakeGroup& group = f.Add(95, {{10, bsGlyph}, {10, bsLabel}});
        if (QLatin1String(pass) == QLatin1String("ReduceToolBars"))
            f.Page->ReduceToolBars();
        else
            f.Page->UpdateAllToolBars();
        // The step's own reverse does not fit the 10 pixels it gave: the pass stops there.
        EXPECT_EQ(group.ToolBar->Width(), 85);
        EXPECT_EQ(group.Applied, 1);
    }
    // Expanding never uses all the room: an enlargement of 10 into a room of 10 waits.
    FakePage f(100);
    // The room is 100 - (3 + 85) - 2 = 10, exactly the width of the step. Taking it would leave 0,
    // which already counts as overflow, and the next pass would take it back.
    TFakeGroup& group = f.Add(85);
    group.Enlarge = {{10, bsLarge}};
    f.Page->ExpandToolBars();
    EXPECT_EQ(group.ToolBar->Width(), 85);
}

TEST(VodPageCollapse, LargeToLabelGoesBeforeASmallerLabelToGlyphStep)
{
    // Two groups of 100 and an overflow of 3: the right group's 5-pixel glyph step gives way
    // to the left group's 20-pixel label step.
    FakePage f(100 + 100 + 8 - 3);
    TFakeGroup& left = f.Add(100, {{20, bsLabel}});
    TFakeGroup& right = f.Add(100, {{5, bsGlyph}});
    f.Page->ReduceToolBars();
    // Both steps would cover the 3 missing pixels. The kind decides before the width, so the left
    // group loses 20 and the right one is not touched.
    EXPECT_EQ(f.Widths(), (std::vector<int> {80, 100}));
    EXPECT_EQ(right.Applied, 0);
    EXPECT_EQ(left.Applied, 1);
}

TEST(VodPageCollapse, AmongStepsOfOneKindTheRightmostCoveringTheOverflowStays)
{
    struct Case {
        const char* Name;
        int Overflow;
        int LeftStep;
        int RightStep;
        std::vector<int> Widths;
    };
    // The search starts at the right. A step further left takes over when it is smaller and still
    // covers the overflow, or when it is larger and the right one falls short. Overflow 5 with
    // steps 10 and 8 keeps the right one, overflow 9 needs the 10, and overflow 5 with steps 6 and
    // 8 takes the 6.
    const Case cases[] = {
        {"right covers, left larger", 5, 10, 8, {100, 92}},
        {"right short, left larger", 9, 10, 8, {90, 100}},
        {"right covers, left smaller", 5, 6, 8, {94, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FakePage f(208 - c.Overflow);
        f.Add(100, {{c.LeftStep, bsGlyph}});
        f.Add(100, {{c.RightStep, bsGlyph}});
        // The pass may enlarge again after reducing, but the room left over is 3, 1 and 1 pixels,
        // always less than the step just taken, so the result stands.
        f.Page->UpdateAllToolBars();
        EXPECT_EQ(f.Widths(), c.Widths);
    }
}

TEST(VodPageCollapse, WithoutStepsTheRightmostGroupCompactsAndIsMarkedSmallest)
{
    FakePage f(300);
    TFakeGroup& left = f.Add(150);
    TFakeGroup& right = f.Add(150);
    // 250 - (3 + 150 + 3 + 150) - 2 = -58. With no steps in either group only compacting is left:
    // the right one gives 150 - 45 = 105, which leaves a room of 47, so the left one stays as it
    // is.
    f.Resize(250);
    EXPECT_FALSE(left.Compact);
    EXPECT_TRUE(right.Compact);
    EXPECT_TRUE(right.Smallest);
    EXPECT_EQ(f.Widths(), (std::vector<int> {150, 45}));
}

TEST(VodPageCollapse, AnAutomaticallyCompactedGroupExpandsFirstWhenItsWholeWidthFits)
{
    // Group A is compact (45, 150 expanded); B, right of it, could grow by 5.
    // The inset is the pager's: 4, none with colour tones or the scenic look.
    struct Case {
        const char* Name;
        bool OnPager;
        bool Tones;
        bool Scenic;
        int Inset;
    };
    const Case cases[] = {{"no pager", false, false, false, 0}, {"pager", true, false, false, 4},
        {"pager with tones", true, true, false, 0}, {"pager, scenic", true, false, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The look is global state, so it is saved before anything is changed and cannot leak into
        // other tests.
        const bool scenic = GlobalScenicRibbon();
        const TColorTones metro = MetroColorTones;
        const TColorTones office = Office2013ColorTones;
        // What group A needs to expand: the 105 pixels it grows by and the page inset on top, so
        // 105 without an inset and 109 with the pager's 4.
        const int need = 150 - 45 + c.Inset;
        // 8 + 45 + 100 is what the two groups take up with margin, gap and end space, so the room
        // is need - 1: 104 without an inset, 108 with one.
        FakePage f(8 + 45 + 100 + need - 1, c.OnPager);
        SetGlobalScenicRibbon(c.Scenic);
        if (c.Tones) {
            TColorTones tones;
            for (TColorTone* tone :
                {&tones.Background, &tones.Foreground, &tones.Selected, &tones.Hover, &tones.Disabled})
                *tone = {clWhite, clGray, clBlack};
            f.Pager->SetColorTones(tones);
        }
        // The pager places its pages again when its look changes.
        f.Resize(8 + 45 + 100 + need - 1);
        // Declared after the page, so it runs before the page is freed, and also when the ASSERT
        // below leaves the test early.
        const auto restore = qScopeGuard([&] {
            SetGlobalScenicRibbon(scenic);
            MetroColorTones = metro;
            Office2013ColorTones = office;
        });
        // The widths above were computed from this inset, so the rest of the case means nothing if
        // the page sees another one.
        ASSERT_EQ(f.Page->GetPageInset(), c.Inset);
        TFakeGroup& a = f.Add(45);
        a.Compact = true;
        a.Full = 150;
        TFakeGroup& b = f.Add(100);
        b.Enlarge = {{5, bsLarge}};
        f.Page->ExpandToolBars();
        f.Page->UpdateAllToolBars();
        // One pixel short: nothing, and B does not grow while A waits.
        EXPECT_EQ(f.Widths(), (std::vector<int> {45, 100}));
        // Now the room equals need, and that is enough: unlike a single enlargement step, a
        // compact group may use up all of it. Afterwards the room is 0, or 4 with the inset, too
        // little for B's step of 5.
        f.Resize(f.Page->Width() + 1);
        EXPECT_FALSE(a.Compact);
        EXPECT_EQ(f.Widths(), (std::vector<int> {150, 100}));
    }
}

TEST(VodPageCollapse, AGroupCompactedByItsCompactPropertyNeverExpands)
{
    FakePage f(300);
    TFakeGroup& pinned = f.Add(45);
    pinned.Compact = true;
    // Makes the page see a compact group that it may not expand, although its 100 pixels would
    // easily fit.
    pinned.Auto = false;
    pinned.Full = 100;
    TFakeGroup& other = f.Add(50);
    other.Enlarge = {{10, bsLarge}};
    f.Resize(1000);
    f.Page->UpdateAllToolBars();
    EXPECT_TRUE(pinned.Compact);
    // The enlargement of the other group goes ahead: the pinned group does not wait.
    EXPECT_EQ(f.Widths(), (std::vector<int> {45, 60}));
}

TEST(VodPageCollapse, AStepThatChangesNoWidthEndsThePass)
{
    for (const char* pass : {"ReduceToolBars", "UpdateAllToolBars", "ExpandToolBars"}) {
        SCOPED_TRACE(pass);
        const bool expand = QLatin1String(pass) == QLatin1String("ExpandToolBars");
        // A group of 150 leaves 300 - 153 - 2 = 145 of room for the expanding pass, and on a page
        // of 100 it overflows by 55 for the reducing ones, so every pass has a reason to try its
        // step.
        FakePage f(expand ? 300 : 100);
        TFakeGroup& group = f.Add(150, {{10, bsLabel}});
        group.Enlarge = {{10, bsLarge}};
        group.Broken = true;
        if (expand)
            f.Page->ExpandToolBars();
        else if (QLatin1String(pass) == QLatin1String("ReduceToolBars"))
            f.Page->ReduceToolBars();
        else
            f.Page->UpdateAllToolBars();
        // One attempt and no more: the width did not change, so repeating the step would never
        // bring the pass to an end.
        EXPECT_EQ(group.Applied, 1);
        EXPECT_EQ(group.ToolBar->Width(), 150);
    }
}

TEST(VodPageCollapse, AnExpansionThatFillsTheRoomExactlyIsNotUndoneAndRedone)
{
    // No inset: the expansion leaves a room of 0, which counts as overflow; the group that
    // just expanded has no step left, and compacting it again would loop for ever.
    FakePage f(8 + 45 + 100 + 105);
    TFakeGroup& a = f.Add(45);
    a.Compact = true;
    a.Full = 150;
    f.Add(100);
    f.Page->UpdateAllToolBars();
    EXPECT_FALSE(a.Compact);
    // Counts the one expansion; compacting the group again would make it 2 or more.
    EXPECT_EQ(a.Applied, 1);
}

TEST(VodPageCollapse, NarrowingReducesAndWideningEnlargesBack)
{
    FakePage f(600);
    // Read from the back: first 40 pixels from large to label, then 20 from label to glyph.
    f.Add(200, {{20, bsGlyph}, {40, bsLabel}});
    f.Add(200, {{20, bsGlyph}, {40, bsLabel}});
    // 600 - 408 = 192 of room; narrowing to 390 overflows by 18.
    f.Resize(390);
    // Both groups offer the same label step of 40. The left one is not smaller, so the right one
    // is taken, and the 22 pixels left over are too few to undo it.
    EXPECT_EQ(f.Widths(), (std::vector<int> {200, 160}));
    f.Resize(330);
    // Short by 38 now. The right group could only offer its glyph step, so the left group's label
    // step goes first.
    EXPECT_EQ(f.Widths(), (std::vector<int> {160, 160}));
    f.Resize(600);
    // The room of 600 - 326 - 2 = 272 takes both steps of 40 back, one after the other.
    EXPECT_EQ(f.Widths(), (std::vector<int> {200, 200}));
}

// ---- Scrolling ----------------------------------------------------------------------------

TEST(VodPageCollapse, AllCompactAndOverflowingScrollsWithTwoButtons)
{
    FakePage f(400);
    for (int index = 0; index < 5; ++index) {
        TFakeGroup& group = f.Add(45);
        group.Compact = true;
        group.Full = 45;
    }
    // Two groups of 45 fit into 100 from x = 3.
    f.Resize(100);
    // Two groups end at 3 + 45 + 3 + 45 = 96 and with the 2 kept free need 98; a third would need
    // 146.
    ASSERT_EQ(f.Page->CountFittingToolBars(0, true), 2);
    ASSERT_NE(f.Page->RightScrollButton(), nullptr);
    EXPECT_TRUE(f.Page->RightScrollButton()->Visible());
    // At the start there is nothing to the left, so the left button may be hidden or not yet
    // exist.
    EXPECT_TRUE(f.Page->LeftScrollButton() == nullptr || !f.Page->LeftScrollButton()->Visible());
    EXPECT_EQ(f.Page->RightScrollButton()->Align(), alRight);

    f.Page->RightScrollButton()->Click();
    // One position stands for a whole screenful: with two groups fitting, a click moves on by two
    // and not by one.
    EXPECT_EQ(f.Page->ToolBarScroller()->Position(), 1);
    ASSERT_NE(f.Page->LeftScrollButton(), nullptr);
    EXPECT_TRUE(f.Page->LeftScrollButton()->Visible());
    // The third group slid to the margin.
    EXPECT_EQ(f.Groups[2]->ToolBar->Left(), 3);
    EXPECT_LT(f.Groups[1]->ToolBar->Left(), 0);

    f.Page->LeftScrollButton()->Click();
    EXPECT_EQ(f.Page->ToolBarScroller()->Position(), 0);
    EXPECT_EQ(f.Groups[0]->ToolBar->Left(), 3);

    f.Page->RightScrollButton()->Click();
    // At 110 still only two groups fit, so the return to position 0 comes from the resize itself
    // and not from the groups fitting again.
    f.Resize(110);
    EXPECT_EQ(f.Page->ToolBarScroller()->Position(), 0);
    EXPECT_FALSE(f.Page->LeftScrollButton()->Visible());
    EXPECT_EQ(f.Groups[0]->ToolBar->Left(), 3);
}

TEST(VodPageCollapse, NoScrollWhileAGroupIsNotCompact)
{
    FakePage f(400);
    for (int index = 0; index < 4; ++index)
        f.Add(45);
    // Only the first group starts out compact; the others were added with a width of 45 but in
    // normal mode.
    f.Groups[0]->Compact = true;
    f.Page->SetBounds(0, 0, 100, 100);
    f.Page->ResetToolBarScroll();
    // Set on the field and not through SetCompactMode, so the widths do not change. The four
    // groups still need 194 pixels on a page of 100, and the one group that is not compact is what
    // keeps the scroll away.
    f.Groups[0]->Compact = false;
    f.Page->ResetToolBarScroll();
    EXPECT_EQ(f.Page->ToolBarScroller()->Max(), 0);
    EXPECT_TRUE(f.Page->RightScrollButton() == nullptr || !f.Page->RightScrollButton()->Visible());
}

} // namespace

// ---- Real groups of glow buttons --------------------------------------------------------------

namespace {

// A page of two groups, each of three large glow buttons, on a shown form.
struct GlowPage {
    GlowPage()
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 1000, 300);
        Page = new TVodPage(Form);
        Page->SetParent(Form);
        Page->SetBounds(0, 0, 900, 100);
        Form->Show();
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and so cannot
        // be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
        for (const char* name : {"Clipboard", "Font"}) {
            auto* group = new TVodToolBar(Form);
            group->SetName(name);
            group->SetParent(Page);
            for (const char* caption : {"Paste", "Cut text", "Copy all"}) {
                auto* button = new TVodGlowButton(Form);
                button->SetCaption(QString(name) + " " + caption);
                button->SetAutoSize(true);
                group->AddToolBarControl(button);
                // The state is set once the button is in the group, and DoAutoSize then measures
                // it. The group is laid out only after its three buttons have their sizes, and the
                // page places the groups last, when their widths are known.
                button->SetButtonSizeState(bsLarge);
                button->DoAutoSize();
                Buttons.push_back(button);
            }
            group->PositionToolBarControls(true);
            Groups.push_back(group);
        }
        Page->PositionToolBars();
    }
    // The page, groups and buttons were all created with the form as their owner, so they go with
    // it.
    ~GlowPage() { Free(Form); }
    GlowPage(const GlowPage&) = delete;
    GlowPage& operator=(const GlowPage&) = delete;

    std::vector<TButtonSizeState> States() const
    {
        std::vector<TButtonSizeState> states;
        for (const TVodGlowButton* button : Buttons)
            states.push_back(button->ButtonSizeState());
        return states;
    }
    bool AnyCompact() const
    {
        return std::any_of(Groups.begin(), Groups.end(), [](const TVodToolBar* g) { return g->IsCompact(); });
    }
    // The end of the last group, without the 2 pixels the page keeps free behind it.
    int RightEdge() const { return Groups.back()->Left() + Groups.back()->Width(); }
    void Resize(int Width) { Page->SetBounds(0, 0, Width, 100); }

    TForm* Form;
    TVodPage* Page;
    std::vector<TVodToolBar*> Groups;
    std::vector<TVodGlowButton*> Buttons;
};

} // namespace

TEST(VodPageCollapse, NarrowingOnlyEverReducesRealGroupsAndWideningMakesThemLargeAgain)
{
    GlowPage f;
    const int full = f.RightEdge();
    // Two groups of three buttons, all large: the state to which the test must come back at the
    // end.
    ASSERT_EQ(f.States(), std::vector<TButtonSizeState>(6, bsLarge));
    std::vector<TButtonSizeState> last = f.States();
    bool reduced = false;
    // Starts with 40 pixels to spare and narrows by 20 at a time. It ends at the first compact
    // group, since from there on the button states no longer tell the whole story.
    for (int width = full + 40; width > 120 && !f.AnyCompact(); width -= 20) {
        f.Resize(width);
        const std::vector<TButtonSizeState> now = f.States();
        // Compared with the step before and not with the start, so a button that grows back while
        // the page narrows is caught. The comparison relies on the states being ordered from glyph
        // through label to large.
        for (size_t index = 0; index < now.size(); ++index)
            EXPECT_LE(now[index], last[index]) << "width " << width << ", button " << index;
        last = now;
        reduced = reduced || now != std::vector<TButtonSizeState>(6, bsLarge);
        // What is left on the page fits, unless every step is taken.
        if (!f.AnyCompact() && now != std::vector<TButtonSizeState>(6, bsGlyph)) {
            // Strictly less, because a room of exactly 0 counts as overflow: on a page of 300 the
            // last group has to end at 297 or before.
            EXPECT_LT(f.RightEdge(), width - 2) << "width " << width;
        }
    }
    // Makes sure the loop really narrowed something; without a reduction the checks above would
    // pass without showing anything.
    EXPECT_TRUE(reduced);
    // One widening has to undo everything the loop did, the compact mode as well as the button
    // states.
    f.Resize(full + 200);
    EXPECT_FALSE(f.AnyCompact());
    EXPECT_EQ(f.States(), std::vector<TButtonSizeState>(6, bsLarge));
}
