// A ribbon group's reduction steps and compact mode: the width each step gains or costs, the
// frame that allows steps, collapsing into the compact button and expanding again, the popup's
// place and the messages around it.
#include "RibbonGroupFixture.h"

#include "platform/core/Timer.h"
#include "platform/gui/Menus.h"
#include "support/Artifacts.h"
#include "ui/toolbar/VodToolBar.h"
#include "ui/toolbar/VodToolBarPopup.h"
#include "ui/toolbar/VodToolBarStyler.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Lists the states in the order of the passed vector, which in these tests is the order the
// buttons were added, so an expected list reads from the first button to the last whatever their
// places.
std::vector<TButtonSizeState> States(const std::vector<TModelGlowButton*>& buttons)
{
    std::vector<TButtonSizeState> states;
    for (const TModelGlowButton* button : buttons)
        states.push_back(button->ButtonSizeState());
    return states;
}

// ---- Reduction and enlargement steps (model buttons) ---------------------------------------

TEST(VodToolBarCompact, ThreeLargeButtonsBecomeOneColumnOfLabelButtons)
{
    RibbonForm f;
    TVodToolBar* group = f.AddGroup("Group");
    // Each triple gives a button's widths as glyph, label and large. The large ones add up to 140,
    // the widest label is 70 and the widest glyph 24, and each expected step width below comes
    // from these numbers.
    const std::vector<TModelGlowButton*> buttons
        = {f.AddModel(group, {20, 70, 50}), f.AddModel(group, {22, 64, 44}), f.AddModel(group, {24, 66, 46})};
    // An out parameter: it starts at a value that differs from the expected bsLabel, so the check
    // after the call proves that the step wrote it.
    TButtonSizeState kind = bsLarge;
    // Measuring changes nothing: 50 + 44 + 46 = 140 side by side, 70 as one column.
    EXPECT_EQ(group->GetReduceStepWidth(kind), 70);
    EXPECT_EQ(kind, bsLabel);
    EXPECT_EQ(States(buttons), (std::vector<TButtonSizeState> {bsLarge, bsLarge, bsLarge}));

    // Same number as the measurement, 140 - 70 = 70, but this time the states change with it.
    EXPECT_EQ(group->ReduceOneStep(kind, true), 70);
    EXPECT_EQ(States(buttons), (std::vector<TButtonSizeState> {bsLabel, bsLabel, bsLabel}));
    EXPECT_EQ(buttons[0]->Width(), 70);
    EXPECT_EQ(buttons[1]->Left(), buttons[0]->Left());
    EXPECT_EQ(buttons[2]->Left(), buttons[0]->Left());

    // The column then goes to glyphs: widest label 70, widest glyph 24.
    EXPECT_EQ(group->ReduceOneStep(kind, true), 46);
    // The step reports the state it leads to. It gained 70 - 24 = 46.
    EXPECT_EQ(kind, bsGlyph);
    // With each button at its glyph there is nothing left to take, and a width of 0 says that no
    // step was made.
    EXPECT_EQ(group->ReduceOneStep(kind, true), 0);

    // Enlarging reverses both steps with the same widths.
    EXPECT_EQ(group->EnlargeOneStep(kind, true), 46);
    EXPECT_EQ(kind, bsLabel);
    // Measures the second step back without applying it, so the buttons are still labels here and
    // EnlargeFully below has that step left to do.
    EXPECT_EQ(group->GetEnlargeStepWidth(kind), 70);
    EXPECT_EQ(kind, bsLarge);
    group->EnlargeFully();
    EXPECT_EQ(States(buttons), (std::vector<TButtonSizeState> {bsLarge, bsLarge, bsLarge}));
}

// Runs ReduceFully over small groups and compares where each button ends. A large button needs a
// large neighbour to form a column with: alone, or cut off by a fixed item, it stays large even
// though its minimum would allow a glyph.
TEST(VodToolBarCompact, StepsStopAtMinimumStatesAndNeighbours)
{
    struct Case {
        const char* Name;
        std::vector<TButtonSizeState> Mins;
        bool FixedItemBetween;
        // The state expected for each button once no further step is possible, in the order of
        // Mins.
        std::vector<TButtonSizeState> Reduced;
    };
    const Case cases[] = {
        {"single large button", {bsGlyph}, false, {bsLarge}},
        {"large buttons apart", {bsGlyph, bsGlyph}, true, {bsLarge, bsLarge}},
        {"minimum label", {bsLabel, bsLabel}, false, {bsLabel, bsLabel}},
        {"two large buttons", {bsGlyph, bsGlyph}, false, {bsGlyph, bsGlyph}},
    };
    // Each case builds its own form, so no reduced state carries over into the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RibbonForm f;
        TVodToolBar* group = f.AddGroup("Group");
        std::vector<TModelGlowButton*> buttons;
        for (TButtonSizeState min : c.Mins) {
            // The check for an empty list keeps the fixed item out of the place before the first
            // button, so it ends up between the two.
            if (!buttons.empty() && c.FixedItemBetween)
                group->AddToolBarControl(new TFixedItem(f.Form, 10, 10));
            buttons.push_back(f.AddModel(group, {20, 60, 40}));
            // Has to be set before ReduceFully, which stops at this state: two buttons with a
            // label minimum go from large to label and no further.
            buttons.back()->SetMinButtonSizeState(min);
        }
        group->ReduceFully();
        EXPECT_EQ(States(buttons), c.Reduced);
    }
}

// Steps work from the last column backwards. The labels are 60, 61, 62 and 63 wide, so the two
// steps can be told apart by their widths: the fourth button alone gives 63 - 20 = 43, then the
// first column, whose widest label is 62, gives 62 - 20 = 42.
TEST(VodToolBarCompact, AColumnStepTakesOnlyTheButtonsOfTheLastColumn)
{
    RibbonForm f;
    TVodToolBar* group = f.AddGroup("Group");
    std::vector<TModelGlowButton*> buttons;
    for (int index = 0; index < 4; ++index)
        buttons.push_back(f.AddModel(group, {20, 60 + index, 90}, bsLabel));
    // Three label buttons fill the first column; the fourth stands alone in the next.
    ASSERT_NE(buttons[3]->Left(), buttons[2]->Left());
    // Starts at a state that no button here has, so the bsGlyph checked below must come from the
    // step.
    TButtonSizeState kind = bsLarge;
    EXPECT_EQ(group->ReduceOneStep(kind, true), 63 - 20);
    EXPECT_EQ(kind, bsGlyph);
    EXPECT_EQ(States(buttons), (std::vector<TButtonSizeState> {bsLabel, bsLabel, bsLabel, bsGlyph}));
    EXPECT_EQ(group->ReduceOneStep(kind, true), 62 - 20);
    EXPECT_EQ(States(buttons), (std::vector<TButtonSizeState> {bsGlyph, bsGlyph, bsGlyph, bsGlyph}));
}

// The group holds two large buttons that could shrink and two glyph buttons that could grow, so
// each 0 below comes from the condition under test and not from a lack of candidates.
TEST(VodToolBarCompact, NoStepsWithoutAutoSizeWhileCompactOrOffAPage)
{
    const char* cases[] = {"auto size off", "compact", "not on a page"};
    for (const char* name : cases) {
        SCOPED_TRACE(name);
        RibbonForm f;
        TVodToolBar* group = f.AddGroup("Group");
        f.AddModel(group, {20, 70, 50});
        f.AddModel(group, {22, 64, 44});
        f.AddModel(group, {20, 30, 40}, bsGlyph);
        f.AddModel(group, {20, 30, 40}, bsGlyph);
        // Wrapping both sides compares the text; a bare == on two char pointers would compare
        // addresses.
        if (QLatin1String(name) == QLatin1String("auto size off"))
            group->SetAutoSize(false);
        else if (QLatin1String(name) == QLatin1String("compact"))
            group->SetCompactMode(true);
        else
            group->SetParent(f.Form);
        // Left without a value because just the returned widths are checked here.
        TButtonSizeState kind;
        EXPECT_EQ(group->ReduceOneStep(kind, true), 0);
        EXPECT_EQ(group->GetReduceStepWidth(kind), 0);
        EXPECT_EQ(group->EnlargeOneStep(kind, true), 0);
        EXPECT_EQ(group->GetEnlargeStepWidth(kind), 0);
    }
}

// Works out the expected step from the buttons' own measurements rather than from fixed numbers,
// as real captions depend on the font.
TEST(VodToolBarCompact, RealGlowButtonsReportTheirMeasuredWidths)
{
    RibbonForm f;
    TVodToolBar* group = f.AddGroup("Group");
    std::vector<TVodGlowButton*> buttons
        = {f.AddButton(group, "Paste"), f.AddButton(group, "Cut"), f.AddButton(group, "Copy all")};
    int side = 0;
    int column = 0;
    for (TVodGlowButton* button : buttons) {
        // The widths have to be read before the step, which resizes the buttons.
        side += button->Width();
        column = std::max(column, button->MeasureSizeState(bsLabel).cx);
    }
    TButtonSizeState kind;
    // The expected width is the distance between the two layouts, whichever of them is the wider
    // one.
    EXPECT_EQ(group->ReduceOneStep(kind, true), std::abs(side - column));
    // Applying gives each button the width it was measured at.
    int widest = 0;
    for (TVodGlowButton* button : buttons)
        widest = std::max(widest, button->Width());
    EXPECT_EQ(widest, column);
}

// ---- Compact width, collapsing and expanding -----------------------------------------------

TEST(VodToolBarCompact, CompactWidthIsTheButtonsOrAtLeast45)
{
    RibbonForm f;
    TVodToolBar* group = f.AddGroup("Group");
    f.AddButton(group, "Paste");
    // Asked while the group is still expanded: the compact width is known before collapsing, and
    // 45 is its lower limit.
    EXPECT_EQ(group->GetCompactWidth(), 45);
    group->SetCompactMode(true);
    EXPECT_EQ(group->Width(), 45);
    EXPECT_EQ(group->CompactButton()->Width(), 45);
    // The group is expanded, given a longer caption and collapsed again. The compact button exists
    // only while the group is compact, so its measured width can be compared only after that.
    group->SetCompactMode(false);
    group->SetCompactCaption("A rather long group caption");
    group->SetCompactMode(true);
    EXPECT_EQ(group->GetCompactWidth(), group->CompactButton()->MeasureSizeState(bsLarge).cx);
    EXPECT_GT(group->GetCompactWidth(), 45);
    // Caption and image follow their properties while compact.
    group->SetCompactCaption("Edit");
    EXPECT_EQ(group->CompactButton()->Caption(), "Edit");
    TImageList* images = ImageList(f.Form, 16);
    group->SetImages(images);
    group->SetCompactImageIndex(2);
    EXPECT_EQ(group->CompactButton()->Images(), images);
    EXPECT_EQ(group->CompactButton()->ImageIndex(), 2);
    // Off a page it is the toolbar's own width.
    RibbonForm g;
    // A second form keeps this group apart from the compact one above. Moving it from the page to
    // the form itself takes away the page, and with it the compact measure.
    TVodToolBar* plain = g.AddGroup("Plain");
    plain->SetParent(g.Form);
    EXPECT_EQ(plain->GetCompactWidth(), plain->Width());
}

TEST(VodToolBarCompact, TheCompactButtonFollowsTheStylersCompactAppearance)
{
    RibbonForm f;
    TVodToolBar* group = f.AddGroup("Group");
    f.AddButton(group, "Paste");
    group->SetCompactMode(true);
    ASSERT_NE(group->CompactButton(), nullptr);
    // The compact button copies its look from this styler, so the test changes the styler and
    // watches the button.
    TCustomVodToolBarStyler* styler = group->CurrentToolBarStyler();
    // A change the styler reports reaches the compact button at once.
    styler->CompactGlowButtonAppearance()->SetColor(0x123456);
    EXPECT_EQ(group->CompactButton()->Appearance()->Color(), TColor(0x123456));
    // One made without a report reaches it when the group's glow buttons are made transparent.
    styler->BeginStyleUpdate();
    // Inside the update the change is not reported, and closing the update does not report it
    // afterwards either: the button still has 0x123456 in the check that follows.
    styler->CompactGlowButtonAppearance()->SetColor(0x654321);
    styler->EndStyleUpdate();
    // An ASSERT, because if the button already had the new colour, the last check would prove
    // nothing about SetGlowButtonsTransparent.
    ASSERT_EQ(group->CompactButton()->Appearance()->Color(), TColor(0x123456));
    group->SetGlowButtonsTransparent();
    EXPECT_EQ(group->CompactButton()->Appearance()->Color(), TColor(0x654321));
}

TEST(VodToolBarCompact, TheCloneInThePopupFindsThePagerOfItsGroup)
{
    RibbonForm f;
    TVodToolBar* group = f.AddGroup("Group");
    f.AddButton(group, "Paste");
    group->SetCompactMode(true);
    TVodCustomToolBar* clone = group->SelfClone();
    ASSERT_NE(clone, nullptr);
    // The clone's parent is the popup window and not a page, so it cannot find the pager through
    // its own parents as a group on a page can; it must still give the same one.
    EXPECT_EQ(group->GetPager(), f.Ribbon.Pager);
    EXPECT_EQ(clone->GetPager(), f.Ribbon.Pager);
    EXPECT_FALSE(clone->UsesPagerTones());
    // With the pager's colour tones (set while expanded: a pager may expand its groups then).
    group->SetCompactMode(false);
    SetRibbonColorTones(f.Ribbon, clRed);
    ASSERT_TRUE(group->UsesPagerTones());
    group->SetCompactMode(true);
    // Fetched anew: expanding dropped the earlier clone, so the pointer taken at the top must not
    // be used any more.
    ASSERT_NE(group->SelfClone(), nullptr);
    EXPECT_TRUE(group->SelfClone()->UsesPagerTones());
}

TEST(VodToolBarCompact, CollapsingAndExpandingKeepOrderDownStatesAndParents)
{
    RibbonForm f;
    f.ShowActive();
    TVodToolBar* group = f.AddGroup("Group");
    group->SetCompactCaption("Clipboard");
    std::vector<TControl*> items
        = {f.AddButton(group, "Paste"), f.AddButton(group, "Cut", bsLabel), f.AddButton(group, "Copy", bsLabel)};
    auto* cut = static_cast<TVodGlowButton*>(items[1]);
    cut->SetStyle(bsCheck);
    cut->SetDown(true);
    // An order that is not the order of the places.
    group->MoveToolBarControl(2, 1);
    const std::vector<TControl*> order = ListOf(group);

    group->SetCompactMode(true);
    ASSERT_TRUE(group->IsCompact());
    TVodCustomToolBar* clone = group->SelfClone();
    ASSERT_NE(clone, nullptr);
    // The link goes both ways: the group names its clone and the clone names the group.
    EXPECT_EQ(clone->SelfClone(), group);
    EXPECT_EQ(ListOf(clone), order);
    for (TControl* item : items)
        EXPECT_EQ(item->Parent(), clone);
    // The items themselves have moved to the clone, so the compact button is all that the group
    // still lists.
    EXPECT_EQ(ListOf(group), (std::vector<TControl*> {group->CompactButton()}));
    EXPECT_EQ(group->CompactButton()->Caption(), "Clipboard");
    EXPECT_TRUE(cut->Down());
    EXPECT_EQ(clone->Parent(), group->CompactWindow());
    EXPECT_EQ(group->CompactWindow()->ClassName(), "TCompactWindow");

    group->SetCompactMode(false);
    EXPECT_FALSE(group->IsCompact());
    // Button, window and clone go together on expanding; pointers to them taken while the group
    // was compact are no longer valid.
    EXPECT_EQ(group->CompactButton(), nullptr);
    EXPECT_EQ(group->CompactWindow(), nullptr);
    EXPECT_EQ(group->SelfClone(), nullptr);
    EXPECT_EQ(ListOf(group), order);
    for (TControl* item : items)
        EXPECT_EQ(item->Parent(), group);
    EXPECT_TRUE(cut->Down());
    // Both settings must be on again after the round trip, or the expanded group would stop laying
    // out and sizing itself.
    EXPECT_TRUE(group->AutoPositionControls());
    EXPECT_TRUE(group->AutoSize());
}

TEST(VodToolBarCompact, FullWidthOfACompactGroupIsItsClonesSmallestWidth)
{
    RibbonForm f;
    f.ShowActive();
    TVodToolBar* group = f.AddGroup("Group");
    for (const char* caption : {"Paste", "Cut", "Copy"})
        f.AddButton(group, caption);
    // Read before collapsing, since afterwards Width gives the compact width.
    const int expanded = group->Width();
    group->SetCompactMode(true);
    // Straight after collapsing the clone has not been enlarged by a popup, and the full width is
    // still the one the group had when expanded.
    EXPECT_EQ(group->GetFullWidth(), expanded);
    EXPECT_TRUE(group->CompactSmallest());
    // Opening the popup enlarges the clone fully; the next measure reduces it fully.
    group->CompactButton()->Click();
    EXPECT_FALSE(group->CompactSmallest());
    const int smallest = group->GetFullWidth();
    EXPECT_LT(smallest, expanded);
    EXPECT_EQ(smallest, group->SelfClone()->Width());
    TButtonSizeState kind;
    // No step left confirms that the clone really is at its smallest and not just narrower than
    // before.
    EXPECT_EQ(group->SelfClone()->GetReduceStepWidth(kind), 0);
}

TEST(VodToolBarCompact, CompactPinsTheGroupAgainstThePagePasses)
{
    RibbonForm f;
    TVodToolBar* group = f.AddGroup("Group");
    f.AddButton(group, "Paste");
    EXPECT_TRUE(group->CanAutoCompact());
    // SetCompact collapses the group and also pins it, whereas SetCompactMode, used by the other
    // tests, collapses without pinning.
    group->SetCompact(true);
    EXPECT_TRUE(group->IsCompact());
    EXPECT_FALSE(group->CanAutoCompact());
    // A page pass that widens the page cannot expand it.
    group->SetCompactMode(false);
    EXPECT_TRUE(group->IsCompact());
    group->SetCompact(false);
    // Releasing the pin expands the group as well, and from then on SetCompactMode works on it
    // again.
    EXPECT_FALSE(group->IsCompact());
    EXPECT_TRUE(group->CanAutoCompact());
    group->SetCompactMode(true);
    EXPECT_TRUE(group->IsCompact());
}

// ---- The popup ------------------------------------------------------------------------------

TEST(VodToolBarCompact, PopupOpensBelowTheGroupInsideTheWorkArea)
{
    RibbonForm f;
    f.ShowActive();
    TVodToolBar* other = f.AddGroup("Other");
    f.AddButton(other, "Wide group");
    TVodToolBar* group = f.AddGroup("Group");
    f.AddButton(group, "Paste");
    f.AddButton(group, "Cut");
    f.Page->PositionToolBars();
    int shows = 0;
    // The sender is the group, although the click goes to its compact button.
    group->OnCompactShow = [&](TObject* sender) {
        EXPECT_EQ(sender, group);
        ++shows;
    };
    group->SetCompactMode(true);
    group->CompactButton()->Click();
    TCustomForm* popup = group->CompactWindow();
    ASSERT_TRUE(popup->Visible());
    EXPECT_EQ(shows, 1);
    // One pixel below the group's lower edge, in screen coordinates. It is taken while the group
    // is compact, as the popup hangs from the collapsed group.
    const TPoint anchor = group->ClientToScreen(TPoint {0, group->Height() + 1});
    EXPECT_EQ(popup->Left(), anchor.X);
    EXPECT_EQ(popup->Top(), anchor.Y);
#ifdef WIRELOOK_RIBBON_GROUPS_ON_REAL_PAGE
    // The real popup frames the clone with a pixel on each side.
    EXPECT_EQ(popup->Width(), group->SelfClone()->Width() + 2);
#else
    EXPECT_EQ(popup->Width(), group->SelfClone()->Width());
#endif
    EXPECT_EQ(CompactWindowOf(popup)->DropDownButton(), group->CompactButton());

    // A work area ending inside the popup moves it left to end at the area's edge.
    const int width = popup->Width();
    // The place is worked out on opening, so the popup has to be closed and opened again to take
    // notice of a new work area.
    CompactWindowOf(popup)->HidePopup();
    Screen->SetWorkAreaForTest(QRect(0, 0, anchor.X + width / 2, 700));
    group->CompactButton()->Click();
    // With an anchor at 300 and a popup 100 wide, the area ends at 350, so the popup moves left to
    // 250 and ends at 350.
    EXPECT_EQ(popup->Left(), anchor.X + width / 2 - width);
    EXPECT_EQ(popup->Left() + popup->Width(), anchor.X + width / 2);
    // An anchor right of the area is left where it is.
    CompactWindowOf(popup)->HidePopup();
    // The area now covers x from 0 to anchor.X - 1, which puts the anchor just outside it.
    Screen->SetWorkAreaForTest(QRect(0, 0, anchor.X, 700));
    group->CompactButton()->Click();
    EXPECT_EQ(popup->Left(), anchor.X);
}

TEST(VodToolBarCompact, TheCloneInThePopupIsAsTallAsItsGroup)
{
    RibbonForm f;
    f.ShowActive();
    TVodToolBar* group = f.AddGroup("Group");
    group->SetShowCaption(true);
    group->SetCaptionPosition(cpBottom);
    // One column of three stacked label buttons, which opening the popup does not enlarge.
    std::vector<TControl*> column;
    for (const char* caption : {"Cut", "Copy", "Paste"}) {
        TVodGlowButton* button = f.AddButton(group, caption, bsLabel);
        // Caps the button at label size. Without it, opening the popup would enlarge the buttons
        // and the column of three would be gone.
        button->SetMaxButtonSizeState(bsLabel);
        column.push_back(button);
    }
    group->SetCompactMode(true);
    // The page gives its groups its own height (the stand-in page does not).
    group->SetHeight(100);
    // As a page's fitting measures it, so that opening the popup enlarges the clone.
    group->GetFullWidth();
    group->CompactButton()->Click();
    TVodCustomToolBar* clone = group->SelfClone();
    ASSERT_NE(clone, nullptr);
    ASSERT_TRUE(group->CompactWindow()->Visible());
    EXPECT_EQ(clone->Height(), group->Height());
    // Every row of the column lies above the clone's caption.
    ASSERT_EQ(column.back()->Parent(), clone);
    EXPECT_EQ(column[1]->Left(), column[0]->Left());
    EXPECT_EQ(column[2]->Left(), column[0]->Left());
    // The caption takes up the lowest CaptionHeight pixels of the clone, so the third button has
    // to end above that strip.
    EXPECT_LE(column[2]->Top() + column[2]->Height(), clone->Height() - clone->CaptionHeight());
#ifdef WIRELOOK_RIBBON_GROUPS_ON_REAL_PAGE
    EXPECT_TRUE(group->CompactWindow()->grab().save(
        QDir(ArtifactsFolder()).filePath(QStringLiteral("compact-popup-stacked-column.png"))));
#endif
}

TEST(VodToolBarCompact, ClosingThePopupTellsThePagerAndRelaysOutAFormWithAMenu)
{
    for (bool withMenu : {true, false}) {
        SCOPED_TRACE(withMenu ? "main menu" : "no menu");
        RibbonForm f;
        f.ShowActive();
        if (withMenu)
            f.Form->SetMenu(new TMainMenu(f.Form));
        TVodToolBar* group = f.AddGroup("Group");
        f.AddButton(group, "Paste");
        group->SetCompactMode(true);
        group->CompactButton()->Click();
        std::vector<int> heights;
        const int height = f.Form->Height();
        // Set after the popup has opened, so that only resizes caused by closing it are recorded.
        f.Form->OnResize = [&](TObject*) { heights.push_back(f.Form->Height()); };
#ifdef WIRELOOK_RIBBON_GROUPS_ON_REAL_PAGE
        // The real popup tells the group when it closes on losing the activation.
        static_cast<TToolBarPopupForm*>(group->CompactWindow())->HideTimer()->Timer();
#else
        CompactWindowOf(group->CompactWindow())->HidePopup();
#endif
        EXPECT_EQ(f.Pager->LastDroppedCompactBtn(), group->CompactButton());
        // Delivers what closing has queued, so that the heights are compared after the form has
        // settled.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // With a menu the form grows by one pixel and shrinks back, which forces a new layout and
        // leaves its size as it was; without a menu it is not resized at all.
        EXPECT_EQ(heights, withMenu ? (std::vector<int> {height + 1, height}) : std::vector<int> {});
        EXPECT_EQ(f.Form->Height(), height);
        // The handler refers to heights, which is destroyed before the form at the end of the loop
        // body, so a late resize would write to a dead vector.
        f.Form->OnResize = nullptr;
    }
}

TEST(VodToolBarCompact, HandlerErrorsWhileThePopupIsOpenReachTheGuardAndLoseNothing)
{
    RibbonForm f;
    f.ShowActive();
    ExceptionRecorder errors;
    TVodToolBar* group = f.AddGroup("Group");
    TVodGlowButton* paste = f.AddButton(group, "Paste");
    f.AddButton(group, "Cut");
    // Taken while the group is expanded, because after collapsing its list holds just the compact
    // button.
    const std::vector<TControl*> order = ListOf(group);
    paste->OnClick = [](TObject*) { throw Exception("paste failed"); };
    group->OnCompactShow = [](TObject*) { throw Exception("show failed"); };
    group->SetCompactMode(true);
    group->CompactButton()->Click();
    ASSERT_TRUE(group->CompactWindow()->Visible());
    QTest::mouseClick(paste, Qt::LeftButton, {}, QPoint(5, 5));
    // Exactly one message per failing handler, in the order they ran: opening the popup first,
    // then the click inside it.
    EXPECT_EQ(errors.Messages, (std::vector<QString> {"show failed", "paste failed"}));
    EXPECT_TRUE(group->CompactWindow()->Visible());
    group->SetCompactMode(false);
    EXPECT_EQ(ListOf(group), order);
    EXPECT_EQ(paste->Parent(), group);
}

} // namespace
