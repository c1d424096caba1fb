// The floating ribbon's window: its size rule, when losing the activation hides it, and what
// the groups of the page it shows do with it (a compact group's popup keeps it, a pressed key
// tip ends it).
#include "FloatingRibbonFixture.h"
#include "platform/core/Timer.h"
#include "ui/controls/VodGlowButton.h"

#include <QTest>

namespace {

// Each round builds a window with a pager, a page, both or neither. The size rule shows in the
// numbers: a 600 x 92 page makes a 603 x 95 window, three pixels more each way, and moves from
// (10, 10) to (2, 0). With either one missing, SetWindowSize leaves the window at 0 x 0 and the
// page where it was.
TEST(VodMinimizedRibbonWindow, ItSizesToItsPageOnlyWithBothPagerAndPage)
{
    PagerForm f;
    struct Case {
        const char* name;
        bool pager;
        bool page;
    };
    for (const Case& c : {Case {"neither", false, false}, Case {"no page", true, false}, Case {"no pager", false, true},
             Case {"both", true, true}}) {
        SCOPED_TRACE(c.name);
        auto* window = new TMinimizedRibbonWindow(f.Pager, 0);
        // These are the defaults of a new window: nothing attached, hiding allowed, the timer off.
        // The interval of 1 means that once the timer is started, the hide follows almost at once.
        EXPECT_EQ(window->VodToolBarPager(), nullptr);
        EXPECT_EQ(window->VodPage(), nullptr);
        EXPECT_TRUE(window->HideOnDeActivate());
        EXPECT_FALSE(window->HideTimer()->Enabled());
        EXPECT_EQ(window->HideTimer()->Interval(), 1u);
        auto* page = new TVodPage(window);
        // The page is a child of the window in all four cases, also when SetVodPage is not called,
        // so its bounds show whether SetWindowSize touched it.
        page->SetParent(window);
        page->SetBounds(10, 10, 600, 92);
        if (c.pager)
            window->SetVodToolBarPager(f.Pager);
        if (c.page)
            window->SetVodPage(page);
        window->SetWindowSize();
        const bool sized = c.pager && c.page;
        EXPECT_EQ(QSize(window->Width(), window->Height()), sized ? QSize(603, 95) : QSize(0, 0));
        EXPECT_EQ(page->BoundsRect(), sized ? QRect(2, 0, 600, 92) : QRect(10, 10, 600, 92));
        EXPECT_EQ(window->Pager(), c.pager ? f.Pager : nullptr);
        Free(window);
    }
}

TEST(VodMinimizedRibbonWindow, LosingTheActivationStartsTheHideTimerUnlessSomethingKeepsIt)
{
    struct Case {
        const char* name;
        // Sets up one reason for the window to stay, just before it loses the activation; starts
        // says whether the timer may run all the same.
        std::function<void(FloatingForm&, TMinimizedRibbonWindow*)> keep;
        bool starts;
    };
    const std::vector<Case> cases {
        {"nothing keeps it", [](FloatingForm&, TMinimizedRibbonWindow*) {}, true},
        {"the pager has the focus",
            [](FloatingForm& f, TMinimizedRibbonWindow*) {
                // The form has to be the active window first, since a control gets the keyboard
                // focus only inside the active window.
                QApplication::setActiveWindow(f.Form);
                f.Pager->SetFocus();
                ASSERT_TRUE(f.Pager->Focused());
            },
            false},
        {"CloseQuery refuses",
            [](FloatingForm&, TMinimizedRibbonWindow* w) {
                w->OnCloseQuery = [](TObject*, bool& CanClose) { CanClose = false; };
            },
            false},
        {"the pager blocks the hide", [](FloatingForm& f, TMinimizedRibbonWindow*) { f.Pager->SetBlockHide(true); },
            false},
        {"HideOnDeActivate off", [](FloatingForm&, TMinimizedRibbonWindow* w) { w->SetHideOnDeActivate(false); },
            false},
        {"hidden", [](FloatingForm&, TMinimizedRibbonWindow* w) { w->Hide(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloatingForm f;
        f.Pager->Collaps();
        f.Pager->ShowFloatingRibbon();
        TMinimizedRibbonWindow* window = f.Window();
        ASSERT_NE(window, nullptr);
        c.keep(f, window);
        // Setting up a case may itself have taken the activation from the window and started the
        // timer. Turned off here, it can be on afterwards only because of the DeActivated call
        // below.
        window->HideTimer()->SetEnabled(false);
        window->DeActivated();
        EXPECT_EQ(window->HideTimer()->Enabled(), c.starts);
        // CanHide and the timer differ in two cases. With the focus in the pager or the window
        // already hidden, CanHide still answers true although no timer starts; only the refusing
        // CloseQuery, the blocking pager and the switched off HideOnDeActivate turn it to false.
        EXPECT_EQ(window->CanHide(),
            c.name != std::string("CloseQuery refuses") && c.name != std::string("the pager blocks the hide")
                && c.name != std::string("HideOnDeActivate off"));
    }
}

TEST(VodMinimizedRibbonWindow, ShownItIsActiveAndAnotherActiveWindowHidesIt)
{
    FloatingForm f;
    f.Pager->Collaps();
    f.Pager->ShowFloatingRibbon();
    TMinimizedRibbonWindow* window = f.Window();
    ASSERT_NE(window, nullptr);
    // Shown, the window is made the active one (Qt counts a tool window active while its owner
    // is, so the test asks which window is).
    QTRY_VERIFY(QApplication::activeWindow() == window);
    TVodToolBar* first = f.Groups[0];
    EXPECT_EQ(first->Parent(), window->VodPage());
    // The focus is expected on the first group only where that group can take it; otherwise there
    // is nothing to check.
    if (first->CanFocus()) {
        EXPECT_TRUE(first->Focused());
    }
    // Active again before the tick, it stays.
    window->DeActivated();
    ASSERT_TRUE(window->HideTimer()->Enabled());
    window->Activated();
    EXPECT_FALSE(window->HideTimer()->Enabled());

    // This time nothing activates the window again, so the timer's tick goes through. The check
    // has to wait for it, because the hide runs from the event loop and not inside
    // setActiveWindow. From here on the local window pointer must not be used.
    QApplication::setActiveWindow(f.Form);
    QTRY_VERIFY(f.Window() == nullptr);
    f.ExpectGroupsHome();
    EXPECT_FALSE(f.Pager->Expanded());
}

// ---- The groups of the floating page -----------------------------------------------------

TEST(VodMinimizedRibbonWindow, ACompactGroupOpensItsPopupWithoutHidingTheWindow)
{
    FloatingForm f;
    TVodToolBar* group = f.Groups[0];
    auto* paste = new TVodGlowButton(f.Form);
    paste->SetCaption(QStringLiteral("Paste"));
    group->AddToolBarControl(paste);
    // The group is made compact while it is still on its normal page, so it moves to the floating
    // page already compact.
    group->SetCompactMode(true);
    ASSERT_NE(group->CompactButton(), nullptr);
    f.Pager->Collaps();
    f.Pager->ShowFloatingRibbon();
    TMinimizedRibbonWindow* window = f.Window();
    ASSERT_NE(window, nullptr);

    // While the popup opens the window does not hide; afterwards it may again, or keeps the
    // answer it had (a refusing CloseQuery).
    for (bool refuses : {false, true}) {
        SCOPED_TRACE(refuses ? "refusing" : "allowing");
        window->OnCloseQuery = [refuses](TObject*, bool& CanClose) { CanClose = !refuses; };
        // Starts as true so that the check after the click also fails when OnCompactShow is never
        // called.
        bool hidesWhileOpening = true;
        group->OnCompactShow = [&](TObject*) { hidesWhileOpening = window->HideOnDeActivate(); };
        group->CompactButton()->Click();
        EXPECT_FALSE(hidesWhileOpening);
        // With an allowing CloseQuery the flag is back at true after the popup has opened; with a
        // refusing one it stays false.
        EXPECT_EQ(window->HideOnDeActivate(), !refuses);
        ASSERT_NE(group->CompactWindow(), nullptr);
        EXPECT_TRUE(group->CompactWindow()->isVisible());
        EXPECT_TRUE(f.Pager->IsFloatingRibbonShowing());
        group->HideCompactWindow();
        // The refusing round leaves the flag at false, so it is put back by hand and does not
        // outlast its round.
        window->SetHideOnDeActivate(true);
    }
}

// The second group of Home gets a button "Bold" with the key tip "B" counting its clicks;
// the collapsed pager floats Home.
void FloatBoldButton(FloatingForm& f, int& clicks)
{
    TVodToolBar* group = f.Groups[1];
    auto* bold = new TVodGlowButton(f.Form);
    bold->SetCaption(QStringLiteral("Bold"));
    bold->SetShortCutHint(QStringLiteral("B"));
    // The handler keeps a reference to the caller's counter, so the counter has to live as long as
    // the button can be clicked.
    bold->OnClick = [&clicks](TObject*) { ++clicks; };
    group->AddToolBarControl(bold);
    f.Pager->Collaps();
    f.Pager->ShowFloatingRibbon();
    // A failed ASSERT leaves only this helper, which is why the callers wrap it in
    // ASSERT_NO_FATAL_FAILURE; otherwise they would go on with a group that is not on the floating
    // page.
    ASSERT_EQ(group->Parent(), f.Window()->VodPage());
}

TEST(VodMinimizedRibbonWindow, AKeyTipPressedOnTheFloatingPageEndsIt)
{
    FloatingForm f;
    int clicks = 0;
    ASSERT_NO_FATAL_FAILURE(FloatBoldButton(f, clicks));
    int partial = 0;
    // The key is passed in lower case while the hint is "B", so the match must ignore case. The
    // call returns only after the click was made and the floating page ended, hence no waiting
    // below.
    EXPECT_TRUE(f.Groups[1]->ProcessShortCutHintKeys(QStringLiteral("b"), partial));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(f.Window(), nullptr);
    f.ExpectGroupsHome();
}

TEST(VodMinimizedRibbonWindow, AKeyTipTypedIntoAGroupOfTheFloatingPageClicksAndEndsIt)
{
    FloatingForm f;
    int clicks = 0;
    ASSERT_NO_FATAL_FAILURE(FloatBoldButton(f, clicks));
    // Here the key arrives as a real key event instead of a direct call, so the tips are put up
    // first for the group to take the letter as one.
    f.Window()->VodPage()->ShowToolBarShortCutHints();
    // The click frees the floating page while the group still handles the key.
    QTest::keyClick(f.Groups[1], Qt::Key_B);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(f.Window(), nullptr);
    f.ExpectGroupsHome();
    // The tips were shown on the floating page; the home page must not be left in that state once
    // it has its groups back.
    EXPECT_FALSE(f.Home->ToolBarShortCutShowing());
}

TEST(VodMinimizedRibbonWindow, EscapeInAGroupOfTheFloatingPageEndsIt)
{
    FloatingForm f;
    f.Pager->Collaps();
    f.Pager->ShowFloatingRibbon();
    // The group is kept in a local because it outlives the floating page: Escape ends the window,
    // and the group goes back to its home page.
    TVodToolBar* group = f.Groups[2];
    ASSERT_EQ(group->Parent(), f.Window()->VodPage());
    QTest::keyClick(group, Qt::Key_Escape);
    EXPECT_EQ(f.Window(), nullptr);
    f.ExpectGroupsHome();
}

} // namespace
