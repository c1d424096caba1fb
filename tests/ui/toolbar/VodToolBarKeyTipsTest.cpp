// A ribbon group's key tips: narrowing and completing typed letters, the keys that type them,
// arrow navigation across the page's groups and the place of each key tip by button row.
#include "RibbonGroupFixture.h"
#include "platform/gui/StdCtrls.h"
#include "ui/toolbar/VodToolBarContainer.h"

#include <gtest/gtest.h>

namespace {

bool TipShows(const TVodCustomGlowButton* button)
{
    return button->ShortCutHintWindow() && button->ShortCutHintWindow()->Visible();
}

// A shown form with one group holding buttons with the key tips FP, FS and X, each counting
// its clicks.
struct KeyTipForm : RibbonForm {
    KeyTipForm()
    {
        ShowActive();
        Group = AddGroup("Group");
        for (const char* tip : {"FP", "FS", "X"}) {
            TVodGlowButton* button = AddButton(Group, QStringLiteral("Button") + tip, bsLabel, tip);
            button->OnClick = [this, tip](TObject*) { Clicks.push_back(tip); };
            Buttons.push_back(button);
        }
    }
    TVodToolBar* Group;
    std::vector<TVodGlowButton*> Buttons;
    std::vector<QString> Clicks;
};

TEST(VodToolBarKeyTips, TypedLettersNarrowTheTipsAndCompleteOne)
{
    KeyTipForm f;
    f.Page->ShowToolBarShortCuts();
    for (TVodGlowButton* button : f.Buttons)
        EXPECT_TRUE(TipShows(button));
    int partial = 0;
    EXPECT_FALSE(f.Group->ProcessShortCutHintKeys("F", partial));
    EXPECT_EQ(partial, 2);
    EXPECT_TRUE(TipShows(f.Buttons[0]));
    EXPECT_TRUE(TipShows(f.Buttons[1]));
    EXPECT_FALSE(TipShows(f.Buttons[2]));
    EXPECT_TRUE(f.Clicks.empty());
    partial = 0;
    // Case does not matter.
    EXPECT_TRUE(f.Group->ProcessShortCutHintKeys("fp", partial));
    EXPECT_EQ(f.Clicks, (std::vector<QString> {"FP"}));
}

TEST(VodToolBarKeyTips, KeysTypedOnAButtonClickThroughThePage)
{
    KeyTipForm f;
    f.Page->ShowToolBarShortCuts();
    f.Buttons[2]->SetFocus();
    QTest::keyClick(f.Buttons[2], Qt::Key_F);
    EXPECT_EQ(f.Page->ShortCutChars(), "F");
    EXPECT_TRUE(f.Page->ToolBarShortCutShowing());
    EXPECT_FALSE(TipShows(f.Buttons[2]));
    QTest::keyClick(f.Buttons[2], Qt::Key_P);
    EXPECT_EQ(f.Clicks, (std::vector<QString> {"FP"}));
    // A completed tip ends the key tips.
    EXPECT_FALSE(f.Page->ToolBarShortCutShowing());
    EXPECT_FALSE(TipShows(f.Buttons[0]));
}

TEST(VodToolBarKeyTips, OnlyDigitsLettersAndKeypadDigitsTypeKeyTips)
{
    struct Case {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        QString Tip;
        bool Clicked;
    };
    const Case cases[] = {
        {"keypad 1", Qt::Key_1, Qt::KeypadModifier, "1", true},
        {"keypad 0", Qt::Key_0, Qt::KeypadModifier, "0", true},
        {"digit 7", Qt::Key_7, Qt::NoModifier, "7", true},
        // F1's code is the one of "p": it must not type a letter.
        {"F1", Qt::Key_F1, Qt::NoModifier, "P", false},
        {"keypad plus", Qt::Key_Plus, Qt::KeypadModifier, "K", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RibbonForm f;
        f.ShowActive();
        TVodToolBar* group = f.AddGroup("Group");
        TVodGlowButton* target = f.AddButton(group, "Target", bsLabel, c.Tip);
        TVodGlowButton* typing = f.AddButton(group, "Typing", bsLabel, "Q");
        int clicks = 0;
        target->OnClick = [&](TObject*) { ++clicks; };
        f.Page->ShowToolBarShortCuts();
        typing->SetFocus();
        QTest::keyClick(typing, c.Key, c.Modifiers);
        EXPECT_EQ(clicks, c.Clicked ? 1 : 0);
        // Any key that types nothing ends the key tips.
        EXPECT_FALSE(f.Page->ToolBarShortCutShowing());
        EXPECT_FALSE(TipShows(target));
    }
}

TEST(VodToolBarKeyTips, EscapeEndsTheKeyTipsAndGivesThePagerTheFocus)
{
    KeyTipForm f;
    f.Page->ShowToolBarShortCuts();
    f.Buttons[0]->SetFocus();
    QTest::keyClick(f.Buttons[0], Qt::Key_Escape);
    EXPECT_FALSE(f.Page->ToolBarShortCutShowing());
    EXPECT_TRUE(f.Pager->ChangeByKeyPress());
    EXPECT_TRUE(f.Clicks.empty());
}

// A group's glow button wants only the arrow keys: Down reaches the group, which does nothing
// with it, Up gives the pager the focus, and Escape goes to the form's dialog keys first, so a
// Cancel button runs and the group sees nothing; without one the group gives the pager the focus.
TEST(VodToolBarKeyTips, DownStaysOnTheButtonAndEscapeGoesToTheFormsCancelButtonFirst)
{
    struct Case {
        const char* Name;
        Qt::Key Key;
        bool CancelButton;
        bool StaysFocused; // else the pager takes the focus
        int CancelClicks;
        bool ToPager;
    };
    const Case cases[] = {
        {"Down", Qt::Key_Down, false, true, 0, false},
        {"Escape with a Cancel button", Qt::Key_Escape, true, true, 1, false},
        {"Escape without one", Qt::Key_Escape, false, false, 0, true},
        {"Up", Qt::Key_Up, false, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        KeyTipForm f;
        int cancelClicks = 0;
        if (c.CancelButton) {
            auto* cancel = new TButton(f.Form);
            cancel->SetParent(f.Form);
            cancel->SetBounds(600, 250, 80, 24);
            cancel->SetCancel(true);
            cancel->OnClick = [&](TObject*) { ++cancelClicks; };
        }
        f.Page->ShowToolBarShortCuts();
        f.Buttons[0]->SetFocus();
        ASSERT_TRUE(f.Buttons[0]->Focused());
        QTest::keyClick(f.Buttons[0], c.Key);
        if (c.StaysFocused) {
            EXPECT_TRUE(f.Buttons[0]->Focused());
        } else {
            EXPECT_TRUE(f.Ribbon.Pager->Focused());
        }
        EXPECT_FALSE(f.Buttons[1]->Focused());
        EXPECT_EQ(cancelClicks, c.CancelClicks);
        EXPECT_EQ(f.Pager->ChangeByKeyPress(), c.ToPager);
        EXPECT_TRUE(f.Clicks.empty());
    }
}

TEST(VodToolBarKeyTips, LeftAndRightWrapAcrossTheGroups)
{
    RibbonForm f;
    f.ShowActive();
    TVodToolBar* first = f.AddGroup("First");
    TVodGlowButton* firstA = f.AddButton(first, "A");
    TVodGlowButton* firstB = f.AddButton(first, "B");
    TVodToolBar* last = f.AddGroup("Last");
    TVodGlowButton* lastC = f.AddButton(last, "C");
    TVodGlowButton* lastD = f.AddButton(last, "D");
    f.Page->PositionToolBars();
    ASSERT_LT(first->Left(), last->Left());

    firstA->SetFocus();
    QTest::keyClick(firstA, Qt::Key_Left);
    EXPECT_TRUE(lastD->Focused());
    QTest::keyClick(lastD, Qt::Key_Right);
    EXPECT_TRUE(firstA->Focused());
    QTest::keyClick(firstA, Qt::Key_Right);
    EXPECT_TRUE(firstB->Focused());
    QTest::keyClick(firstB, Qt::Key_Right);
    EXPECT_TRUE(lastC->Focused());
    QTest::keyClick(lastC, Qt::Key_Left);
    EXPECT_TRUE(firstB->Focused());
}

TEST(VodToolBarKeyTips, GlowButtonsInAContainerTakeTheGroupsKeys)
{
    // A group whose container holds two glow buttons: one placed before the container has its
    // toolbar, one placed after; then a group with C (key tip "X").
    RibbonForm f;
    f.ShowActive();
    TVodToolBar* first = f.AddGroup("First");
    TVodGlowButton* a = f.AddButton(first, "A");
    auto* container = new TVodToolBarContainer(f.Form);
    container->SetBounds(0, 0, 140, 60);
    first->AddToolBarControl(container);
    auto innerButton = [&](const QString& name, int left) {
        auto* button = new TVodGlowButton(f.Form);
        button->SetName(name);
        button->SetParent(container);
        button->SetBounds(left, 8, 60, 22);
        return button;
    };
    TVodGlowButton* before = innerButton("Before", 4);
    container->SetVodToolBar(first);
    TVodGlowButton* after = innerButton("After", 70);
    TVodToolBar* last = f.AddGroup("Last");
    TVodGlowButton* c = f.AddButton(last, "C", bsLarge, "X");
    int clicks = 0;
    c->OnClick = [&](TObject*) { ++clicks; };
    f.Page->PositionToolBars();
    ASSERT_LT(first->Left(), last->Left());

    // Left and Right walk on through the container and across the groups.
    a->SetFocus();
    QTest::keyClick(a, Qt::Key_Right);
    EXPECT_TRUE(before->Focused());
    QTest::keyClick(before, Qt::Key_Right);
    EXPECT_TRUE(after->Focused());
    QTest::keyClick(after, Qt::Key_Right);
    EXPECT_TRUE(c->Focused());
    QTest::keyClick(c, Qt::Key_Left);
    EXPECT_TRUE(after->Focused());
    QTest::keyClick(after, Qt::Key_Left);
    EXPECT_TRUE(before->Focused());

    // Escape gives the focus back to the pager.
    QTest::keyClick(before, Qt::Key_Escape);
    EXPECT_TRUE(f.Pager->ChangeByKeyPress());

    // A key tip typed on a button in the container reaches the page.
    f.Page->ShowToolBarShortCuts();
    after->SetFocus();
    QTest::keyClick(after, Qt::Key_X);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(f.Page->ToolBarShortCutShowing());
}

TEST(VodToolBarKeyTips, AutomaticTipsFollowTheButtonRows)
{
    struct Case {
        const char* Name;
        int SmallButtons;
        int Index;
        TShortCutHintPos Expected;
    };
    const Case cases[] = {
        {"first of three rows", 3, 0, shpTopLeft},
        {"middle of three rows", 3, 1, shpLeft},
        {"last of three rows", 3, 2, shpBottomLeft},
        {"first of two rows", 2, 0, shpAboveTopLeft},
        {"second of two rows", 2, 1, shpBelowBottomLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RibbonForm f;
        TVodToolBar* group = f.AddGroup("Group", 90);
        TVodGlowButton* large = f.AddButton(group, "Large");
        std::vector<TVodGlowButton*> small;
        for (int index = 0; index < c.SmallButtons; ++index)
            small.push_back(f.AddButton(group, QStringLiteral("Small%1").arg(index), bsLabel));
        // A large button takes the group's height less the caption.
        EXPECT_EQ(large->Height(), 90 - (group->CaptionHeight() + 5));
        group->UpdateButtonRows();
        TShortCutHintPos position = shpAuto;
        small[size_t(c.Index)]->OnGetShortCutHintPos(small[size_t(c.Index)], bsLabel, position);
        EXPECT_EQ(position, c.Expected);
        // A large button always gets its tip at the bottom; a chosen position stays.
        position = shpAuto;
        large->OnGetShortCutHintPos(large, bsLarge, position);
        EXPECT_EQ(position, shpBottom);
        position = shpCenter;
        small[0]->OnGetShortCutHintPos(small[0], bsLabel, position);
        EXPECT_EQ(position, shpCenter);
    }
}

TEST(VodToolBarKeyTips, AGroupTakingTheFocusPassesItToItsFirstButton)
{
    RibbonForm f;
    f.ShowActive();
    TVodToolBar* group = f.AddGroup("Group");
    TVodGlowButton* first = f.AddButton(group, "First");
    f.AddButton(group, "Second");
    group->SetFocus();
    EXPECT_TRUE(first->Focused());
}

TEST(VodToolBarKeyTips, ACompactGroupsTipOpensThePopupWithTheClonesTips)
{
    RibbonForm f;
    f.ShowActive();
    TVodToolBar* group = f.AddGroup("Group");
    group->SetCompactShortCutHint("ZC");
    TVodGlowButton* paste = f.AddButton(group, "Paste", bsLarge, "V");
    int pastes = 0;
    paste->OnClick = [&](TObject*) { ++pastes; };
    group->SetCompactMode(true);
    f.Page->ShowToolBarShortCuts();
    EXPECT_TRUE(TipShows(group->CompactButton()));
    int partial = 0;
    ASSERT_TRUE(group->ProcessShortCutHintKeys("ZC", partial));
    EXPECT_TRUE(group->CompactWindow()->Visible());
    EXPECT_TRUE(TipShows(paste));
    EXPECT_TRUE(group->SelfClone()->CompactShortCutHintShowing());
    // Typing the clone's tip in the popup clicks its button and ends its tips.
    group->SelfClone()->SetFocus();
    QTest::keyClick(group->SelfClone(), Qt::Key_V);
    EXPECT_EQ(pastes, 1);
    EXPECT_FALSE(TipShows(paste));
}

} // namespace
