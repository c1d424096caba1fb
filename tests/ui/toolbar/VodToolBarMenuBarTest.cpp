// The toolbar as a form's menu bar, on a shown form with real Qt input: the keyboard menu
// loop, accelerators, moving between menus by keys and by the pointer, closing, the drop point,
// merging, the window list, the MDI buttons' rule, shortcuts, and exceptions while a menu is
// open. Modal menus and loops are driven from MenuScript steps.
#include "ToolBarItemsFixture.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Menus.h"
#include "support/MenuTestSupport.h"
#include "support/PumpUntil.h"
#include "ui/controls/VodMenuBar.h"
#include "ui/controls/VodMenus.h"
#include "ui/toolbar/VodToolBarMenuHooks.h"

#include <QCursor>

namespace {

// Forwards to PumpUntil with a default limit of 3000 ms. Callers take the result as whether the
// condition came true in time.
bool WaitFor(const std::function<bool()>& condition, int ms = 3000)
{
    return PumpUntil(condition, ms);
}

// The condition never holds, so the wait lasts its full time. It is for places where nothing
// observable can be waited for, such as checking that no menu opens.
void Settle(int ms = 30)
{
    WaitFor([] { return false; }, ms);
}

// Returns the texts as the popup holds them, not the menu items' captions: an item captioned
// "&Open..." is expected here as "&&Open...", while a separator stays "-".
QStringList Captions(QMenu* window)
{
    QStringList captions;
    for (QAction* action : window->actions())
        captions << action->text();
    return captions;
}

// The result holds the item pointers in menu order, so comparing two results checks identity and
// order, not just captions or count.
std::vector<TMenuItem*> Children(TMenuItem* item)
{
    std::vector<TMenuItem*> children;
    for (int index = 0; index < item->Count(); ++index)
        children.push_back(item->Items(index));
    return children;
}

// Each test gets a shown form with five top-level menus and a toolbar that has taken over the
// form's menu. The form owns the menu, the items and the bar, so the raw pointers here are valid
// only until TearDown frees it.
struct MenuBarFixture : ::testing::Test {
    TForm* Form = nullptr;
    TVodMainMenu* Menu = nullptr;
    TVodToolBar* Bar = nullptr;
    TMenuItem* File = nullptr;
    TMenuItem* Edit = nullptr;
    TMenuItem* View = nullptr;
    TMenuItem* Window = nullptr;
    TMenuItem* Help = nullptr;
    TMenuItem* Open = nullptr;
    // Filled by the OnClick handler that Add gives each item, in the order the clicks happen, so a
    // test can also tell that an item did not run.
    QStringList Log;
    // Direct children of the five top-level items, recorded in SetUp before the toolbar gets the
    // menu. Deeper levels, such as the children of Zoom, and items a test adds later are not in
    // it.
    std::map<TMenuItem*, std::vector<TMenuItem*>> Original;

    // Appends an item owned by the form to parent. The handler captures its own copy of the
    // caption, ampersand included, so clicking Open logs "click &Open...". A test that sets
    // OnClick itself loses this logging for that item.
    TMenuItem* Add(TMenuItem* parent, const QString& caption)
    {
        auto* item = new TMenuItem(Form);
        item->SetCaption(caption);
        parent->Add(item);
        item->OnClick = [this, caption](TObject*) { Log << QStringLiteral("click ") + caption; };
        return item;
    }

    void SetUp() override
    {
        Form = new TForm(nullptr);
        Form->SetBounds(100, 100, 520, 200);
        Menu = new TVodMainMenu(Form);
        File = Add(Menu->Items(), QStringLiteral("&File"));
        Open = Add(File, QStringLiteral("&Open..."));
        Open->SetShortCut(ShortCut('O', scCtrl));
        Add(File, QStringLiteral("&Save"));
        Add(File, QStringLiteral("-"));
        Add(File, QStringLiteral("E&xit"));
        Edit = Add(Menu->Items(), QStringLiteral("&Edit"));
        Add(Edit, QStringLiteral("&Copy"));
        Add(Edit, QStringLiteral("&Paste"));
        View = Add(Menu->Items(), QStringLiteral("&View"));
        TMenuItem* zoom = Add(View, QStringLiteral("&Zoom"));
        Add(zoom, QStringLiteral("&In"));
        Add(zoom, QStringLiteral("&Out"));
        Window = Add(Menu->Items(), QStringLiteral("&Window"));
        Add(Window, QStringLiteral("&Tile"));
        Help = Add(Menu->Items(), QStringLiteral("&Help"));
        Add(Help, QStringLiteral("&About"));
        // The snapshot has to come before SetMenu below, so that it shows the items as they are
        // before any menu has been dropped.
        for (TMenuItem* top : {File, Edit, View, Window, Help})
            Original[top] = Children(top);
        Bar = new TVodToolBar(Form);
        Bar->SetParent(Form);
        Bar->SetBounds(0, 40, 500, 26);
        Bar->SetMenu(Menu);
        // The pointer rests outside the form: hovering makes buttons hot too.
        QCursor::setPos(5, 5);
        Form->Show();
        QApplication::setActiveWindow(Form);
        // A fatal failure here makes the test framework skip the test body, but TearDown still
        // runs and frees the form.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    }
    void TearDown() override
    {
        // The form goes first, taking the bar and menu with it, so the two checks below cover
        // hooks that would outlive the toolbar.
        Free(Form);
        EXPECT_FALSE(MenuFilterHookInstalled());
        EXPECT_FALSE(MenuKeyRedirectHookInstalled());
        // Screen outlives the fixture. Clearing the pinned size after each test keeps it from
        // reaching later ones, even when the test that pinned it stopped early.
        Screen->ClearScreenSizeForTest();
    }

    // Searches the bar's controls in order and skips those that are not toolbar buttons. An item
    // with no button gives nullptr, so callers that may lack one must check before using the
    // result.
    TVodCustomToolBarButton* Button(TMenuItem* item) const
    {
        for (int index = 0; index < Bar->ToolBarControlCount(); ++index)
            if (auto* button = dynamic_cast<TVodCustomToolBarButton*>(Bar->ToolBarControls(index)))
                if (button->MenuItem() == item)
                    return button;
        return nullptr;
    }
    // The open popup of the toolbar's menu loop, or nullptr.
    QMenu* Popup() const
    {
        // The bar may have no temporary menu, and a popup window may exist while hidden. Both
        // count as no open popup.
        QMenu* window = Bar->TempMenu() ? Bar->TempMenu()->PopupWindow() : nullptr;
        return window && window->isVisible() ? window : nullptr;
    }
    // The open popup when it shows item's children.
    std::function<bool()> PopupOf(TMenuItem* item)
    {
        // The popup itself does not tell whose children it shows, so the shared hook index is
        // compared with the button's index. The test for an open popup comes first, so an index
        // without a visible menu does not count. The button is looked up again on every poll.
        return [this, item] { return Popup() && Button(item) && MenuHookButtonIndex == Button(item)->Index(); };
    }
    // Holds while the keyboard loop runs with no menu down. Testing InMenuLoop alone would also
    // match while a popup is still open.
    std::function<bool()> InLoop()
    {
        return [this] { return Bar->InMenuLoop() && !Popup(); };
    }
    // The key goes to the active popup, which is the submenu once one has opened, so successive
    // calls can act on different windows. The assertion leaves only this helper; the calling step
    // carries on.
    void KeyToPopup(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::activePopupWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
    }
    // Ends whatever a failed script left open.
    std::function<void()> EndAll()
    {
        return [this] {
            // Closing the active popup makes the one beneath it active, so this goes from the
            // innermost submenu outwards. The menu loop is ended only once no popup is left.
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            Bar->EndMenuLoop();
        };
    }
    // Runs the script, triggered by trigger, until it and the menu loop have ended.
    void Run(MenuScript& script, const std::function<void()>& trigger)
    {
        script.Start(EndAll());
        trigger();
        // The last step often just sends the key that closes the menu, so the end of the script is
        // not enough: the loop must have stopped and the popup gone before a test looks at the
        // results.
        EXPECT_TRUE(WaitFor([&] { return script.Ended() && !Bar->InMenuLoop() && !Popup(); }));
        // Minus one stands for no failed step.
        EXPECT_EQ(script.Failed(), -1);
        Settle();
    }
    // While a menu is down its items are lent to the popup's temporary menu. This checks that
    // every recorded top-level item has the same children back, in the same order.
    void ExpectItemsBack()
    {
        for (const auto& [top, children] : Original)
            EXPECT_EQ(Children(top), children) << top->Caption().toStdString();
    }
    // The result is in screen coordinates; callers map it into whichever widget receives the
    // event.
    QPoint Centre(TControl* control) const { return control->mapToGlobal(control->rect().center()); }
};

// ---- Keyboard menu mode ---------------------------------------------------------------------

TEST_F(MenuBarFixture, AltAloneWalksTheBarAndDownOrEnterDropTheHotButton)
{
    // Asserted, because the next line and a later check dereference the menu's own bar.
    ASSERT_NE(Menu->MenuBar(), nullptr);
    EXPECT_FALSE(Menu->MenuBar()->isVisible()); // the toolbar is the form's menu bar now
    std::vector<TVodCustomToolBarButton*> hot;
    QStringList firstOpen;
    QString active;
    MenuScript script;
    script
        .Then(InLoop(),
            [&] {
                hot.push_back(Bar->HotButton()); // File, nothing open
                QTest::keyClick(Form, Qt::Key_Right);
                hot.push_back(Bar->HotButton()); // Edit
                // Edit is hot at this point: the first Left goes back to File and the second wraps
                // round to Help.
                QTest::keyClick(Form, Qt::Key_Left);
                QTest::keyClick(Form, Qt::Key_Left);
                hot.push_back(Bar->HotButton()); // wrapped to Help
                QTest::keyClick(Form, Qt::Key_Right);
                hot.push_back(Bar->HotButton()); // wrapped to File
                QTest::keyClick(Form, Qt::Key_Down);
            })
        .Then(PopupOf(File),
            [&] {
                firstOpen = Captions(Popup());
                active = Popup()->activeAction() ? Popup()->activeAction()->text() : QString();
                KeyToPopup(Qt::Key_Escape);
            })
        .Then([&] { return InLoop()() && Bar->HotButton() == Button(File); },
            [&] {
                // Escape closed the menu only; the lent items are home again.
                EXPECT_EQ(Children(File), Original[File]);
                // The loop is still running with File hot, so Right reaches Edit and Return drops
                // it. The Escape above closed just the menu, whereas the Alt sent in the next step
                // has to end the whole loop.
                QTest::keyClick(Form, Qt::Key_Right);
                QTest::keyClick(Form, Qt::Key_Return);
            })
        .Then(PopupOf(Edit), [&] { KeyToPopup(Qt::Key_Alt); });
    Run(script, [&] { QTest::keyClick(Form, Qt::Key_Alt); });
    EXPECT_EQ(hot, (std::vector<TVodCustomToolBarButton*> {Button(File), Button(Edit), Button(Help), Button(File)}));
    EXPECT_EQ(firstOpen, (QStringList {"&&Open...", "&&Save", "-", "E&&xit"}));
    EXPECT_EQ(active, QStringLiteral("&&Open..."));
    // Alt in the menu ended the loop.
    EXPECT_FALSE(Bar->InMenuLoop());
    EXPECT_EQ(Bar->HotButton(), nullptr);
    // The menu's own hidden bar must not be left in keyboard mode either, since it is the toolbar
    // that handled the keys.
    EXPECT_FALSE(Menu->MenuBar()->KeyboardMode());
    ExpectItemsBack();
}

TEST_F(MenuBarFixture, AltLetterOpensThatMenuAndF10EntersTheLoop)
{
    // Table: the key with Alt and the menu it opens.
    struct Case {
        Qt::Key Key;
        TMenuItem* Item;
    };
    // Each letter is the accelerator of a top-level caption: E for "&Edit", H for "&Help". Escape
    // from a menu opened this way must also end the loop, or Run would time out.
    for (const Case& c : {Case {Qt::Key_E, Edit}, Case {Qt::Key_H, Help}}) {
        QStringList shown;
        MenuScript script;
        script.Then(PopupOf(c.Item), [&] {
            shown = Captions(Popup());
            KeyToPopup(Qt::Key_Escape);
        });
        Run(script, [&] { QTest::keyClick(Form, c.Key, Qt::AltModifier); });
        EXPECT_EQ(shown.size(), int(Original[c.Item].size())) << c.Item->Caption().toStdString();
    }
    // Alt and space are the system's: nothing opens, no loop starts.
    QTest::keyClick(Form, Qt::Key_Space, Qt::AltModifier);
    // Nothing is expected to happen, so there is no condition to wait for; the pause gives an
    // unwanted menu time to show up.
    Settle();
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_FALSE(Bar->InMenuLoop());
    // The direct call must report the space as not handled, matching what the key press showed.
    EXPECT_FALSE(Bar->KeyMenuCommand(' '));
    // F10 alone: the first button is hot, Escape leaves.
    TVodCustomToolBarButton* hot = nullptr;
    MenuScript script;
    script.Then(InLoop(), [&] {
        hot = Bar->HotButton();
        QTest::keyClick(Form, Qt::Key_Escape);
    });
    Run(script, [&] { QTest::keyClick(Form, Qt::Key_F10); });
    EXPECT_EQ(hot, Button(File));
    ExpectItemsBack();
}

TEST_F(MenuBarFixture, InTheLoopThePointerPicksTheHotButtonThatDownOpens)
{
    // The bar holds the pointer while the loop runs: its moves reach the bar, not the buttons.
    const auto moveOnBar = [this](QPoint at) { Bar->Perform(WM_MOUSEMOVE, 0, MakeMousePos(at.x(), at.y())); };
    const auto centreOnBar = [this](TMenuItem* item) { return Bar->mapFromGlobal(Centre(Button(item))); };
    std::vector<TVodCustomToolBarButton*> hot;
    MenuScript script;
    script
        .Then(InLoop(),
            [&] {
                hot.push_back(Bar->HotButton()); // File
                moveOnBar(centreOnBar(View));
                hot.push_back(Bar->HotButton()); // View
                // Off every button (past the last one) nothing changes.
                moveOnBar(QPoint(Bar->Width() - 2, Bar->Height() / 2));
                hot.push_back(Bar->HotButton()); // View
                // On the shared edge of Edit and View, the first in the list.
                moveOnBar(QPoint(Button(Edit)->Left() + Button(Edit)->Width(), 5));
                hot.push_back(Bar->HotButton()); // Edit
                // Down has to open the menu of the button the pointer chose last, Edit, and not
                // File, where the loop began.
                QTest::keyClick(Form, Qt::Key_Down);
            })
        .Then(PopupOf(Edit), [&] { KeyToPopup(Qt::Key_Alt); });
    Run(script, [&] { QTest::keyClick(Form, Qt::Key_Alt); });
    EXPECT_EQ(hot, (std::vector<TVodCustomToolBarButton*> {Button(File), Button(View), Button(View), Button(Edit)}));
    ExpectItemsBack();
}

// ---- Moving between menus -------------------------------------------------------------------

TEST_F(MenuBarFixture, ArrowsInAnOpenMenuMoveToTheNeighbouringMenu)
{
    // Table: the menu open first, what changes before, the keys pressed in it, the menu open
    // afterwards (the same one: the menu stays).
    struct Case {
        const char* Name;
        TMenuItem* Start;
        std::function<void()> Prepare;
        std::vector<Qt::Key> Keys;
        TMenuItem* Expected;
    };
    // Wrapping is covered in both directions. The View row needs two keys: the first Right opens
    // the Zoom submenu, and the second, on the plain item In, moves on to Window.
    const std::vector<Case> cases {
        {"right on a plain item", File, [] {}, {Qt::Key_Right}, Edit},
        {"right wraps", Help, [] {}, {Qt::Key_Right}, File},
        {"left on a top-level item", Edit, [] {}, {Qt::Key_Left}, File},
        {"left wraps", File, [] {}, {Qt::Key_Left}, Help},
        {"right opens a submenu first", View, [] {}, {Qt::Key_Right, Qt::Key_Right}, Window},
        {"disabled and hidden buttons are skipped", File,
            [this] {
                // With Edit disabled and View hidden, Right from File must pass over both and land
                // on Window.
                Button(Edit)->SetEnabled(false);
                Button(View)->SetVisible(false);
            },
            {Qt::Key_Right}, Window},
        {"right to left swaps the arrows", File, [this] { Menu->SetBiDiMode(bdRightToLeft); }, {Qt::Key_Left}, Edit},
        {"alone on the bar: right keeps the menu", File,
            [this] {
                // Every other button is disabled, so the search for a neighbour comes back round
                // to File and the open menu has to stay. The next row does the same with hidden
                // buttons and Left.
                for (TMenuItem* other : {Edit, View, Window, Help})
                    Button(other)->SetEnabled(false);
            },
            {Qt::Key_Right}, File},
        {"alone on the bar: left keeps the menu", File,
            [this] {
                for (TMenuItem* other : {Edit, View, Window, Help})
                    Button(other)->SetVisible(false);
            },
            {Qt::Key_Left}, File},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Prepare();
        QMenu* first = nullptr;
        bool sameWindow = false;
        MenuScript script;
        // When the menu should stay, its PopupOf condition already holds before the keys have had
        // any effect, so the second step waits a fixed 60 ms. Otherwise it waits for the
        // neighbour's popup.
        script
            .Then(PopupOf(c.Start),
                [&] {
                    first = Popup();
                    for (Qt::Key key : c.Keys)
                        KeyToPopup(key);
                })
            .Then(c.Expected == c.Start ? AfterMs(60) : PopupOf(c.Expected), [&] {
                sameWindow = Popup() == first;
                // Needed for the rows that only wait for time, where reaching this step does not
                // show which menu is open.
                EXPECT_TRUE(PopupOf(c.Expected)());
                Popup()->close();
            });
        Run(script, [&] { Button(c.Start)->DoDropDown(); });
        // Moving to a neighbour must produce another popup window, while staying must keep the
        // very same one.
        EXPECT_EQ(sameWindow, c.Expected == c.Start);
        ExpectItemsBack();
        // All rows share one form, so the reading direction and the button states are put back
        // before the next row prepares its own.
        Menu->SetBiDiMode(bdLeftToRight);
        for (TMenuItem* item : {File, Edit, View, Window, Help}) {
            Button(item)->SetEnabled(true);
            Button(item)->SetVisible(true);
        }
    }
}

// Right from the last menu onto a button without sub-items closes the menu and only makes that
// button hot: its item does not run, the keyboard loop goes on.
TEST_F(MenuBarFixture, RightOntoAButtonWithoutSubItemsMakesItHotInTheLoop)
{
    // Go is added after SetUp, so the bar is updated before its button is looked up. It is not in
    // Original, and ExpectItemsBack does not look at it.
    TMenuItem* go = Add(Menu->Items(), QStringLiteral("&Go"));
    Bar->UpdateMenu();
    ASSERT_NE(Button(go), nullptr);
    TVodCustomToolBarButton* hot = nullptr;
    MenuScript script;
    script
        .Then(InLoop(),
            [&] {
                QTest::keyClick(Form, Qt::Key_Left); // wraps to Go
                // From File the first Left wraps to Go and this one reaches Help, which Down then
                // opens. Right in that menu leads back to Go.
                QTest::keyClick(Form, Qt::Key_Left);
                QTest::keyClick(Form, Qt::Key_Down);
            })
        .Then(PopupOf(Help), [&] { KeyToPopup(Qt::Key_Right); })
        .Then([&] { return InLoop()() && Bar->HotButton() == Button(go); },
            [&] {
                hot = Bar->HotButton();
                QTest::keyClick(Form, Qt::Key_Escape);
            });
    Run(script, [&] { QTest::keyClick(Form, Qt::Key_Alt); });
    EXPECT_EQ(hot, Button(go));
    // Dropping a menu runs its top-level item's OnClick (it may fill the menu); Go's did not run.
    EXPECT_EQ(Log, (QStringList {"click &Help"}));
    ExpectItemsBack();
}

TEST_F(MenuBarFixture, PointerOverAnotherMenuButtonSwitchesMenusOverTheSameOneNothing)
{
    QMenu* first = nullptr;
    bool stayed = false;
    MenuScript script;
    script
        .Then(PopupOf(File),
            [&] {
                first = Popup();
                // An open popup receives the mouse input, so the move is sent to it with a
                // position that lies outside its own area, over the button on the bar.
                QTest::mouseMove(first, first->mapFromGlobal(Centre(Button(File))));
            })
        .Then(AfterMs(60),
            [&] {
                // No change is expected here, so the step runs after a fixed delay and checks both
                // the window and the button it belongs to.
                stayed = Popup() == first && PopupOf(File)();
                QTest::mouseMove(Popup(), Popup()->mapFromGlobal(Centre(Button(Edit))));
            })
        .Then(PopupOf(Edit), [&] { KeyToPopup(Qt::Key_Escape); });
    Run(script, [&] { Button(File)->DoDropDown(); });
    EXPECT_TRUE(stayed);
    ExpectItemsBack();
}

TEST_F(MenuBarFixture, ClickingTheOpenMenusButtonClosesItWithoutReopening)
{
    int opened = 0;
    MenuScript script;
    script.Then(PopupOf(File), [&] {
        ++opened;
        QMenu* window = Popup();
        // Sent to the popup for the same reason as pointer moves: while a menu is open, a click on
        // the bar arrives there first. That one click must close the menu without also counting as
        // a new press on File.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(Centre(Button(File))));
    });
    Run(script, [&] { QTest::mouseClick(Button(File), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); });
    // A longer pause than the one in Run, so that a menu that reopened late would be caught by the
    // checks below.
    Settle(60);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_FALSE(Bar->MenuDropped());
    EXPECT_FALSE(Button(File)->MenuDisplayed());
    ExpectItemsBack();
}

// ---- Drop point -----------------------------------------------------------------------------

TEST_F(MenuBarFixture, ABarLowOnTheScreenOpensItsMenuUpwards)
{
    // Table: where the toolbar docks, the pinned screen height, whether the menu opens upwards.
    struct Case {
        TDockAlign Position;
        int ScreenHeight;
        bool Upwards;
    };
    // The form is placed at y 100, so a screen height of 220 leaves at most 120 pixels below its
    // top edge, while 2000 leaves ample room. Each height is tried with the bar docked at the top
    // and at the bottom.
    for (const Case& c : {Case {daTop, 2000, false}, Case {daTop, 220, true}, Case {daBottom, 2000, false},
             Case {daBottom, 220, true}}) {
        SCOPED_TRACE(testing::Message() << int(c.Position) << " " << c.ScreenHeight);
        Screen->SetScreenSizeForTest(1200, c.ScreenHeight);
        Bar->SetPosition(c.Position);
        TPoint at {0, 0};
        MenuScript script;
        script.Then(PopupOf(File), [&] {
            // Read while the menu is still open, because the bar's temporary menu is only relied
            // on during the loop.
            at = Bar->TempMenu()->LastPopupPoint();
            Popup()->close();
        });
        Run(script, [&] { Button(File)->DoDropDown(); });
        const int bottom = Button(File)->mapToGlobal(QPoint(0, Button(File)->height())).y();
        if (c.Upwards) {
            // Bottom minus height is the button's top edge, so a menu opening upwards must start
            // above the whole button. One opening downwards starts exactly at its bottom edge.
            EXPECT_LT(at.Y, bottom - Button(File)->height());
        } else {
            EXPECT_EQ(at.Y, bottom);
        }
    }
}

// ---- Merging and the window list ------------------------------------------------------------

TEST_F(MenuBarFixture, MergedItemsReplaceTheOwnItemsOfTheirGroupUntilUnmerged)
{
    // Group 3 is left free on purpose. Document, in group 1, takes the place of Edit, while Tools,
    // in group 3, replaces nothing and lands between View and Window.
    const std::vector<std::pair<TMenuItem*, int>> groups {{File, 0}, {Edit, 1}, {View, 2}, {Window, 4}, {Help, 5}};
    for (const auto& [item, group] : groups)
        item->SetGroupIndex(quint8(group));
    auto* other = new TMainMenu(Form);
    auto addOther = [&](const QString& caption, int group) {
        auto* item = new TMenuItem(other);
        item->SetCaption(caption);
        item->SetGroupIndex(quint8(group));
        other->Items()->Add(item);
    };
    addOther(QStringLiteral("&Document"), 1);
    addOther(QStringLiteral("&Tools"), 3);
    // Read from the buttons rather than the menu items, so it shows what the bar really displays,
    // in bar order.
    auto captions = [this] {
        QStringList list;
        for (int index = 0; index < Bar->ToolBarControlCount(); ++index)
            if (auto* button = dynamic_cast<TVodCustomToolBarButton*>(Bar->ToolBarControls(index)))
                list << button->Caption();
        return list;
    };
    Bar->MergeMenu(other);
    EXPECT_EQ(Bar->MergedMenu(), other);
    EXPECT_EQ(captions(), (QStringList {"&File", "&Document", "&View", "&Tools", "&Window", "&Help"}));
    Bar->UnmergeMenu(other);
    EXPECT_EQ(Bar->MergedMenu(), nullptr);
    EXPECT_EQ(captions(), (QStringList {"&File", "&Edit", "&View", "&Window", "&Help"}));
    // A freed merged menu is unmerged.
    Bar->MergeMenu(other);
    // Freed while still merged: the bar must drop its reference and go back to its own items
    // without an UnmergeMenu call.
    Free(other);
    EXPECT_EQ(captions(), (QStringList {"&File", "&Edit", "&View", "&Window", "&Help"}));
}

TEST_F(MenuBarFixture, WindowListItemsShowWhileTheWindowMenuIsDown)
{
    auto* first = new TForm(Form);
    first->SetCaption(QStringLiteral("Report"));
    auto* second = new TForm(Form);
    // Without a window menu nothing is listed.
    Bar->AddMDIChildMenu(first, QString());
    EXPECT_EQ(Bar->MDIChildMenuCount(), 0);
    // The same call was ignored a moment ago; from here on the bar has a window menu to list the
    // forms in.
    Form->SetWindowMenu(Window);
    Bar->AddMDIChildMenu(first, QString());
    Bar->AddMDIChildMenu(second, QStringLiteral("Second"));
    // A null form is not added, so the count below stays at two.
    Bar->AddMDIChildMenu(nullptr, QStringLiteral("None"));
    EXPECT_EQ(Bar->MDIChildMenuCount(), 2);
    QStringList shown;
    int checked = 0;
    MenuScript script;
    script.Then(PopupOf(Window), [&] {
        // The first form was added without a text and must appear under its own caption, Report;
        // the second uses the text passed in. Both follow Window's own item.
        shown = Captions(Popup());
        for (QAction* action : Popup()->actions())
            checked += action->isChecked() ? 1 : 0;
        Popup()->close();
    });
    Run(script, [&] { Button(Window)->DoDropDown(); });
    EXPECT_EQ(shown, (QStringList {"&&Tile", "Report", "Second"}));
    EXPECT_EQ(checked, 0);
    EXPECT_EQ(Window->Count(), 1); // the added items went when the menu closed
    ExpectItemsBack();
    // The text differs in case from the one used when adding, and the entry must still be found
    // and removed.
    Bar->RemoveMDIChildMenu(second, QStringLiteral("SECOND"));
    EXPECT_EQ(Bar->MDIChildMenuCount(), 1);
    Bar->RemoveAllMDIChildMenu();
    EXPECT_EQ(Bar->MDIChildMenuCount(), 0);
}

TEST(ToolBarMenuBar, AutoMDIButtonsStaysFalseUnlessFullSizeWithAMenuAndAForm)
{
    // Table: full size, a menu, on a form, the value that stays.
    struct Case {
        bool FullSize;
        bool WithMenu;
        bool OnForm;
        bool Expected;
    };
    for (const Case& c : {Case {true, true, true, true}, Case {false, true, true, false},
             Case {true, false, true, false}, Case {true, true, false, false}}) {
        // The form owns the bar even in the row that gives it no parent, so freeing the form
        // cleans up every row.
        auto* form = new TForm(nullptr);
        auto* bar = new TVodToolBar(form);
        if (c.OnForm)
            bar->SetParent(form);
        bar->SetFullSize(c.FullSize);
        if (c.WithMenu) {
            auto* menu = new TMainMenu(form);
            auto* item = new TMenuItem(menu);
            item->SetCaption(QStringLiteral("&File"));
            menu->Items()->Add(item);
            bar->SetMenu(menu);
        }
        bar->SetAutoMDIButtons(true);
        EXPECT_EQ(bar->AutoMDIButtons(), c.Expected) << c.FullSize << c.WithMenu << c.OnForm;
        // Holds for all rows: even where the property stays true, no buttons are visible on this
        // form.
        EXPECT_FALSE(bar->MDIButtonsVisible());
        Free(form);
    }
}

// ---- Shortcuts and the form's own bar -------------------------------------------------------

TEST_F(MenuBarFixture, ShortCutsRunMenuItemsThenButtonActions)
{
    // The form's keys reach the menu's item shortcuts through the toolbar.
    QTest::keyClick(Form, Qt::Key_O, Qt::ControlModifier);
    // The click is waited for rather than expected straight after the key press.
    ASSERT_TRUE(WaitFor([&] { return !Log.isEmpty(); }));
    EXPECT_EQ(Log, (QStringList {"click &Open..."}));
    // A toolbar button's action shortcut, only when buttons count.
    auto* action = new TAction(Form);
    action->SetShortCut(ShortCut('B', scCtrl));
    int executed = 0;
    action->SetOnExecute([&](TObject*) { ++executed; });
    auto* button = new TVodToolBarButton(Form);
    button->SetParent(Bar);
    button->SetAction(action);
    // A glow button whose action has no handler is clicked.
    auto* glowAction = new TAction(Form);
    glowAction->SetShortCut(ShortCut('G', scAlt));
    auto* glow = new TVodGlowButton(Form);
    glow->SetParent(Bar);
    glow->SetAction(glowAction);
    int glowClicks = 0;
    glow->OnClick = [&](TObject*) { ++glowClicks; };
    // With buttons left out, the shortcut must be refused without running the action. The count of
    // one after both calls shows that only the second executed it.
    EXPECT_FALSE(Bar->IsShortCutKey(ShortCut('B', scCtrl), false));
    EXPECT_TRUE(Bar->IsShortCutKey(ShortCut('B', scCtrl), true));
    EXPECT_EQ(executed, 1);
    // The Alt bit in the key data makes this Alt+G, the glow button's shortcut. This takes the
    // message route, IsShortCut, instead of passing a ready shortcut value.
    TMessage alt {WM_SYSKEYDOWN, 'G', KF_ALTDOWN_BIT, 0};
    EXPECT_TRUE(Bar->IsShortCut(alt, true));
    EXPECT_EQ(glowClicks, 1);
    // The menu comes first.
    Log.clear();
    EXPECT_TRUE(Bar->IsShortCutKey(ShortCut('O', scCtrl), true));
    EXPECT_EQ(Log, (QStringList {"click &Open..."}));
    EXPECT_FALSE(Bar->IsShortCutKey(ShortCut('Q', scCtrl), true));
}

TEST_F(MenuBarFixture, TheFormsOwnBarShowsAgainWhenTheToolBarLetsTheMenuGo)
{
    EXPECT_TRUE(Menu->MenuBarHidden());
    Bar->SetMenu(nullptr);
    EXPECT_FALSE(Menu->MenuBarHidden());
    EXPECT_TRUE(Menu->MenuBar()->isVisible());
    Bar->SetMenu(Menu);
    EXPECT_TRUE(Menu->MenuBarHidden());
    // Destroying the toolbar must release the menu just as SetMenu with null does.
    Free(Bar);
    EXPECT_FALSE(Menu->MenuBarHidden());
    // The bar has been freed, so the fixture's pointer is cleared rather than left dangling.
    Bar = nullptr;
}

// ---- Exceptions while a menu is open --------------------------------------------------------

TEST_F(MenuBarFixture, AFailingMeasureEndsTheLoopAndLosesNoItem)
{
    ExceptionRecorder recorder;
    File->Items(1)->OnMeasureItem
        = [](TObject*, TCanvas*, int&, int&) { throw Exception(QStringLiteral("measure failed")); };
    MenuScript script;
    // The script has no step for an open popup, since the failing measure of the Save item keeps
    // the menu from appearing. Run still requires the loop to end by itself.
    script.Then(InLoop(), [&] { QTest::keyClick(Form, Qt::Key_Down); });
    Run(script, [&] { QTest::keyClick(Form, Qt::Key_Alt); });
    // Exactly one message: the exception is reported once and not raised again while the loop
    // unwinds.
    EXPECT_EQ(recorder.Messages, (std::vector<QString> {"measure failed"}));
    EXPECT_FALSE(Bar->InMenuLoop());
    EXPECT_FALSE(Bar->MenuDropped());
    EXPECT_EQ(Button(File)->State(), absUp);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    ExpectItemsBack();
    // The menu works again.
    File->Items(1)->OnMeasureItem = nullptr;
    // A second run on the same bar shows that the failure left no state behind that would block
    // the next drop.
    MenuScript again;
    again.Then(PopupOf(File), [&] { Popup()->close(); });
    Run(again, [&] { Button(File)->DoDropDown(); });
    ExpectItemsBack();
}

TEST_F(MenuBarFixture, FailingHandlersGoThroughTheGuardAndLeaveNothingOpen)
{
    ExceptionRecorder recorder;
    // A top-level item's OnClick (it runs before the menu drops).
    Edit->OnClick = [](TObject*) { throw Exception(QStringLiteral("click failed")); };
    // Edit's logging handler has been replaced by one that throws before the menu drops, so no
    // script is needed to close anything.
    QTest::mouseClick(Button(Edit), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    Settle();
    // A menu button's own drop-down menu whose OnPopup fails.
    auto* dropDown = new TVodPopupMenu(Form);
    auto* entry = new TMenuItem(dropDown);
    entry->SetCaption(QStringLiteral("Entry"));
    dropDown->Items()->Add(entry);
    dropDown->OnPopup = [](TObject*) { throw Exception(QStringLiteral("popup failed")); };
    auto* extra = new TVodToolBarMenuButton(Form);
    extra->SetParent(Bar);
    extra->SetCaption(QStringLiteral("Extra"));
    extra->SetDropDownMenu(dropDown);
    QTest::mouseClick(extra, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    Settle();
    // A drawing handler while the menu is open: the menu stays usable and closes.
    File->Items(0)->OnAdvancedDrawItem
        = [](TObject*, TCanvas*, const TRect&, TOwnerDrawState) { throw Exception(QStringLiteral("draw failed")); };
    bool shown = false;
    MenuScript script;
    script.Then(PopupOf(File), [&] {
        shown = true;
        // Rendered whether or not the window system has exposed the popup yet.
        Popup()->grab();
        KeyToPopup(Qt::Key_Escape);
    });
    Run(script, [&] { Button(File)->DoDropDown(); });
    EXPECT_TRUE(shown);
    // The draw handler may run more than once, by the grab and by normal painting, so the number
    // of messages is only bounded from below, and the draw failure is looked for at the end.
    ASSERT_GE(recorder.Messages.size(), 3u);
    EXPECT_EQ(recorder.Messages[0], QStringLiteral("click failed"));
    EXPECT_EQ(recorder.Messages[1], QStringLiteral("popup failed"));
    EXPECT_EQ(recorder.Messages.back(), QStringLiteral("draw failed"));
    EXPECT_FALSE(MenuFilterHookInstalled());
    EXPECT_FALSE(Bar->MenuDropped());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(extra->State(), absUp);
    // The entry had to return to its own drop-down menu although OnPopup threw. ExpectItemsBack
    // covers only the main menu, so this is checked separately.
    EXPECT_EQ(entry->Parent(), dropDown->Items());
    ExpectItemsBack();
}

} // namespace
