// Least-used hiding of a docked toolbar and its option popup: which items a narrowed toolbar
// hides, how separators go with their groups, what widening brings back, the popup's place
// and content, the options menu, the caption option button and exceptions while the popup
// is open.
#include "ToolBarTestSupport.h"
#include "platform/core/Timer.h"
#include "support/MenuTestSupport.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/controls/VodMenus.h"
#include "ui/toolbar/VodDockPanel.h"
#include "ui/toolbar/VodOptionSelector.h"
#include "ui/toolbar/VodToolBarButtons.h"

#include <QCoreApplication>
#include <QMenu>

namespace {

// Button() forces ItemLength on its buttons. Separator() sets no bounds, so SeparatorLength has to
// match the length a toolbar separator takes by itself. The expected places and the narrowing
// amounts below are built from both.
constexpr int ItemLength = 30;
constexpr int SeparatorLength = 10;

// A shown form at (Left, Top) with a dock panel aligned Align holding the toolbar "Bar"; the
// screen pinned to 1024 x 768.
struct DockedBar {
    explicit DockedBar(TDockAlign Align = daTop, int Left = 0, int Top = 0, int Width = 640, int Height = 300)
    {
        // The screen is pinned before the form exists, so popup places computed from the monitor's
        // edges do not depend on the machine running the tests.
        Screen->SetScreenSizeForTest(1024, 768);
        Form = new TForm(nullptr);
        Form->SetBounds(Left, Top, Width, Height);
        Panel = new TVodDockPanel(Form);
        Panel->SetName(QStringLiteral("Dock"));
        Panel->SetParent(Form);
        Panel->SetAlign(Align);
        Bar = new TVodToolBar(Form);
        Bar->SetName(QStringLiteral("Bar"));
        Bar->SetParent(Panel);
    }
    ~DockedBar()
    {
        // The form has no owner and must be freed here. It owns the panel, the toolbar, the items
        // and the menus that the tests create with it, so none of them is freed separately.
        Free(Form);
        Screen->ClearScreenSizeForTest();
    }
    // The destructor frees Form, so a copy would free the same form twice.
    DockedBar(const DockedBar&) = delete;
    DockedBar& operator=(const DockedBar&) = delete;

    // A button ItemLength long appended to the toolbar.
    TVodToolBarButton* Button(const QString& name)
    {
        auto* button = new TVodToolBarButton(Form);
        button->SetName(name);
        button->SetCaption(name);
        // Automatic sizing goes off before the bounds are set, otherwise the caption's width could
        // replace ItemLength and every worked length below would shift.
        button->SetAutoSize(false);
        Bar->AddToolBarControl(button);
        // The fixed length runs along the toolbar, so it is the width in a row and the height in a
        // toolbar docked at a side.
        if (Bar->IsHorizontal())
            button->SetBounds(button->Left(), button->Top(), ItemLength, 22);
        else
            button->SetBounds(button->Left(), button->Top(), 22, ItemLength);
        return button;
    }
    TVodToolBarSeparator* Separator(const QString& name)
    {
        auto* separator = new TVodToolBarSeparator(Form);
        separator->SetName(name);
        Bar->AddToolBarControl(separator);
        return separator;
    }
    // Items by their names: letters make buttons, "|" separators.
    void Items(const QString& names)
    {
        // "AB|CD" makes A, B, S1, C and D in this order. Separators are numbered from 1 across
        // calls, which keeps their names unique in the form.
        for (const QChar name : names)
            if (name == QLatin1Char('|'))
                Separator(QStringLiteral("S%1").arg(++Separators));
            else
                Button(QString(name));
    }
    // Looks the item up through its owner, the form, not through its parent. It is therefore found
    // as well while the option popup holds it as a child.
    TControl* Item(const QString& name) const { return dynamic_cast<TControl*>(Form->FindComponent(name)); }
    void Show()
    {
        Form->Show();
        QApplication::setActiveWindow(Form);
        // A failed ASSERT leaves only this helper; the calling test goes on. Such an assertion
        // also needs a function returning void.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    }
    // Gives the toolbar its full length less by (the row rules left out).
    void Narrow(int by)
    {
        // The toolbar takes a length set from outside only while bound changes are allowed, so the
        // permission is given just for this step. The length is measured from the full length, not
        // from the current one: Narrow(60) followed by Narrow(30) widens the toolbar by 30, and
        // Narrow(0) restores it.
        Bar->SetAllowBoundChange(true);
        const int length = Bar->GetFullLength() - by;
        if (Bar->IsHorizontal())
            Bar->SetWidth(length);
        else
            Bar->SetHeight(length);
        Bar->SetAllowBoundChange(false);
    }
    // The names of the hidden items in the order they were hidden.
    QStringList Hidden() const
    {
        QStringList names;
        for (TControl* control : Bar->LeastUsedHiddenControls())
            names << control->Name();
        return names;
    }
    // Uses each named item in turn.
    void Use(const QString& names)
    {
        // The item named last ends up as the most recently used. With the items A, B, C and D, the
        // names "DC" give the order C, D, A, B, where the unused items keep their toolbar order,
        // so B is the first to be hidden.
        for (const QChar name : names)
            Bar->RegisterControlUse(Item(QString(name)));
    }
    // A press on the right handle.
    void PressRightHandle()
    {
        // A point 4 pixels from the end lies within the right handle, in a row as well as in a
        // column.
        const QPoint at = Bar->IsHorizontal() ? QPoint(Bar->Width() - 4, Bar->Height() / 2)
                                              : QPoint(Bar->Width() / 2, Bar->Height() - 4);
        QTest::mousePress(Bar, Qt::LeftButton, {}, at);
        // The popup took the pointer: the release ends there.
        QTest::mouseRelease(Bar, Qt::LeftButton, {}, at);
    }

    TForm* Form;
    TVodDockPanel* Panel;
    TVodToolBar* Bar;
    int Separators = 0;
};

QPoint Centre(const TRect& r)
{
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

} // namespace

TEST(VodToolBarLeastUsed, NarrowingHidesTheLeastRecentlyUsedItemNotTheLast)
{
    DockedBar d;
    d.Items(QStringLiteral("ABCD"));
    d.Show();
    ASSERT_EQ(d.Bar->Width(), d.Bar->GetFullLength());
    // The order of use becomes C, D, A, B. Hiding the last item of the row would take D, so B
    // shows that the use decides.
    d.Use(QStringLiteral("DC"));
    EXPECT_TRUE(d.Hidden().isEmpty());
    d.Narrow(ItemLength);
    EXPECT_EQ(d.Hidden(), QStringList {QStringLiteral("B")});
    // The rest close up behind the grip.
    EXPECT_EQ(d.Item(QStringLiteral("C"))->Left(), d.Bar->GripOffset() + ItemLength);
    EXPECT_GT(d.Item(QStringLiteral("B"))->Top(), d.Bar->Height());

    // Used again, B comes back and A, now the least recently used, goes.
    d.Use(QStringLiteral("B"));
    EXPECT_EQ(d.Hidden(), QStringList {QStringLiteral("A")});
    // The order is now B, C, D, A, so the same narrowed length hides A instead.
    EXPECT_EQ(d.Bar->RecentlyUsedControls().front(), d.Item(QStringLiteral("B")));
}

TEST(VodToolBarLeastUsed, AHiddenGroupTakesExactlyOneSeparatorWithIt)
{
    struct Case {
        const char* Items;
        const char* Uses;
        QStringList Hidden;
    };
    // Two items of a group hidden (60 pixels): the separator before the group goes too, or,
    // for the first group, the one after it.
    const Case cases[] = {
        {"A|BC|D", "AD", {"C", "B", "S1"}},
        {"AB|CD", "", {"D", "C", "S1"}},
        {"AB|CD", "CD", {"B", "A", "S1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Items) + " " + c.Uses);
        DockedBar d;
        d.Items(QString::fromLatin1(c.Items));
        d.Show();
        d.Use(QString::fromLatin1(c.Uses));
        d.Narrow(2 * ItemLength);
        // The list also checks the order of hiding: least recently used first, then the separator
        // once its group is empty. In "A|BC|D" S2 stays to divide A from D, and in the last case
        // S1 goes although it follows the hidden group, as it would otherwise stand first in the
        // row.
        EXPECT_EQ(d.Hidden(), c.Hidden);
    }
}

TEST(VodToolBarLeastUsed, WideningBringsItemsBackLatestFirstAndGroupsWithTheirSeparator)
{
    DockedBar d;
    d.Items(QStringLiteral("AB|CD"));
    d.Show();
    d.Narrow(2 * ItemLength);
    // The hidden items free 30 + 30 + 10 = 70 pixels although only 60 were asked for, which leaves
    // 10 pixels unused in the toolbar.
    ASSERT_EQ(d.Hidden(), (QStringList {"D", "C", "S1"}));
    // C's group is hidden: C needs room for its separator too.
    d.Narrow(ItemLength + 1);
    // Narrowed by 31, the toolbar has 70 - 31 = 39 pixels to spare, one short of the 40 that C and
    // S1 need together. At 30 both fit, and D stays hidden.
    EXPECT_EQ(d.Hidden(), (QStringList {"D", "C", "S1"}));
    d.Narrow(ItemLength);
    EXPECT_EQ(d.Hidden(), QStringList {QStringLiteral("D")});
    EXPECT_EQ(d.Item(QStringLiteral("C"))->Left(), d.Bar->GripOffset() + 2 * ItemLength + SeparatorLength);
    d.Narrow(0);
    EXPECT_TRUE(d.Hidden().isEmpty());
}

TEST(VodToolBarLeastUsed, AHiddenFirstGroupDoesNotPushOutTheNextGroupsItems)
{
    // A and B went with the separator after them; the next group shows without it, and
    // narrowing further hides its least recently used item (C), not its last one.
    DockedBar d;
    d.Items(QStringLiteral("AB|CD"));
    d.Show();
    d.Use(QStringLiteral("CD"));
    d.Narrow(2 * ItemLength);
    ASSERT_EQ(d.Hidden(), (QStringList {"B", "A", "S1"}));
    d.Narrow(2 * ItemLength + SeparatorLength + 1);
    // The items come to 4 * 30 + 10 = 130 pixels. Narrowed by 71, 59 remain, one less than C and D
    // need. D was used after C, so C goes. S1 must not be counted as showing, or the sums would
    // not fit.
    EXPECT_EQ(d.Hidden(), (QStringList {"B", "A", "S1", "C"}));
    EXPECT_EQ(d.Item(QStringLiteral("D"))->Left(), d.Bar->GripOffset());
}

TEST(VodToolBarLeastUsed, FullSizeToolBarsNeverHide)
{
    DockedBar d;
    d.Items(QStringLiteral("ABCD"));
    d.Show();
    d.Narrow(2 * ItemLength);
    ASSERT_EQ(d.Hidden().size(), 2);
    d.Bar->SetFullSize(true);
    // Turning on the full size brings the hidden items back at once, and the stronger narrowing
    // that follows no longer hides anything.
    EXPECT_TRUE(d.Hidden().isEmpty());
    d.Narrow(3 * ItemLength);
    EXPECT_TRUE(d.Hidden().isEmpty());
}

TEST(VodToolBarLeastUsed, WithoutAutoArrangeButtonsUseKeepsTheOrder)
{
    DockedBar d;
    d.Items(QStringLiteral("ABCD"));
    d.Show();
    d.Use(QStringLiteral("D"));
    // Makes sure that the use really changed the order first; otherwise the reset checked below
    // would prove nothing.
    ASSERT_NE(d.Bar->RecentlyUsedControls(), ListOf(d.Bar));
    // Switching it off resets the order to the toolbar's.
    d.Bar->SetAutoArrangeButtons(false);
    EXPECT_EQ(d.Bar->RecentlyUsedControls(), ListOf(d.Bar));
    d.Use(QStringLiteral("DC"));
    EXPECT_EQ(d.Bar->RecentlyUsedControls(), ListOf(d.Bar));
    d.Narrow(ItemLength);
    // With the order fixed, D goes as the last item of the toolbar, although it was among those
    // just used.
    EXPECT_EQ(d.Hidden(), QStringList {QStringLiteral("D")});
    // A use leaves a hidden item hidden.
    d.Use(QStringLiteral("D"));
    EXPECT_EQ(d.Hidden(), QStringList {QStringLiteral("D")});
}

TEST(VodToolBarLeastUsed, PaintBringsHiddenItemsBackAfterThePaintWhenThereIsRoom)
{
    DockedBar d;
    d.Items(QStringLiteral("ABC"));
    d.Show();
    d.Narrow(ItemLength);
    ASSERT_EQ(d.Hidden(), QStringList {QStringLiteral("C")});
    // The window grows without a bounds change the hiding would see.
    static_cast<QWidget*>(d.Bar)->resize(d.Bar->GetFullLength(), d.Bar->Height());
    // Resizing through the QWidget base goes past the toolbar's own bounds handling, so C is still
    // hidden although the full length is available again.
    ASSERT_EQ(d.Hidden(), QStringList {QStringLiteral("C")});
    d.Bar->Repaint();
    // Not during the paint: after it.
    EXPECT_EQ(d.Hidden(), QStringList {QStringLiteral("C")});
    // The items return from the event loop, which runs only in this wait. Moving children while
    // the toolbar is painting would change the layout under the paint.
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.Hidden().isEmpty(); }, 1000));
    EXPECT_EQ(d.Item(QStringLiteral("C"))->Left(), d.Bar->GripOffset() + 2 * ItemLength);
}

TEST(VodToolBarLeastUsed, TheOptionPopupOffersTheHiddenItemsAndAUseBringsOneBack)
{
    DockedBar d;
    d.Items(QStringLiteral("AB|CD"));
    d.Show();
    d.Use(QStringLiteral("DC"));
    d.Narrow(ItemLength);
    // The order of use is C, D, A, S1, B. Since A stays, the first group is not empty and keeps
    // its separator.
    ASSERT_EQ(d.Hidden(), QStringList {QStringLiteral("B")});
    d.PressRightHandle();
    ASSERT_TRUE(d.Bar->OptionWindowVisible());
    TControlSelectorPanel* panel = d.Bar->OptionWindowPanel();
    ASSERT_EQ(panel->ControlList().Count(), 1);
    TControl* b = d.Item(QStringLiteral("B"));
    // The popup holds the real button, not a copy: it is moved to the panel and has to be given
    // back when the popup closes.
    EXPECT_EQ(b->Parent(), panel);
    // No "Add or Remove Buttons" without AutoOptionMenu, no "Options" without a menu.
    EXPECT_EQ(panel->Height(), 3 + 22 + 3);

    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(d.Bar->OptionWindowVisible());
    EXPECT_EQ(b->Parent(), d.Bar);
    // The click counts as a use, which puts B at the front of the order. The toolbar is as narrow
    // as before, so A, now the least recently used, makes room for it.
    EXPECT_EQ(d.Hidden(), QStringList {QStringLiteral("A")});
    EXPECT_EQ(d.Bar->ToolBarControlCount(), 5);
}

TEST(VodToolBarLeastUsed, HiddenGroupsAreSeparatedInThePopup)
{
    struct Case {
        const char* Items;
        const char* Uses;
        int Narrow;
        QStringList Hidden;
        QStringList Shown;
    };
    const Case cases[] = {
        // A separator between the hidden items of two groups: a copy of it.
        {"AB|CD", "AC", 2 * ItemLength, {"D", "B"}, {"B", "|", "D"}},
        // A hidden separator that would come first is left out.
        {"AB|CD|E", "E", ItemLength + 1, {"D", "C", "S1"}, {"C", "D"}},
        // One between hidden items shows.
        {"AB|CD|E", "E", 3 * ItemLength + 23, {"D", "C", "S1", "B", "A"}, {"A", "B", "|", "C", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Items) + " " + std::to_string(c.Narrow));
        DockedBar d;
        d.Items(QString::fromLatin1(c.Items));
        d.Show();
        d.Use(QString::fromLatin1(c.Uses));
        // Narrowing by 31 takes two items in each case, since one frees only 30. The second
        // narrowing then starts from that state: in the last case the row of 170 pixels shrinks to
        // 57, so after D, C and S1 both B and A have to go, leaving S2 and E with 40.
        d.Narrow(ItemLength + 1);
        d.Narrow(c.Narrow);
        ASSERT_EQ(d.Hidden(), c.Hidden);
        d.Bar->ShowOptionWindow(0, 0, false);
        TControlSelectorPanel* panel = d.Bar->OptionWindowPanel();
        QStringList shown;
        for (int i = 0; i < panel->ControlList().Count(); ++i) {
            auto* control = static_cast<TControl*>(panel->ControlList().ItemsEx(i));
            EXPECT_EQ(control->Parent(), panel);
            // Separators are written as "|" whether they are copies or the toolbar's own, so the
            // expected list describes only what the popup shows. It follows the toolbar's order,
            // not the order of hiding.
            shown << (dynamic_cast<TVodToolBarSeparator*>(control) ? QStringLiteral("|") : control->Name());
        }
        EXPECT_EQ(shown, c.Shown);
        // The window hiding frees the separator copies; the hidden items stay the toolbar's.
        const int count = d.Bar->ToolBarControlCount();
        d.Bar->HideOptionWindow();
        EXPECT_EQ(d.Bar->ToolBarControlCount(), count);
        EXPECT_EQ(d.Hidden(), c.Hidden);
    }
}

TEST(VodToolBarLeastUsed, TheOptionPopupOpensAtTheToolBarsEndAndStaysOnTheMonitor)
{
    struct Case {
        TDockAlign Align;
        int FormLeft, FormTop;
        const char* What;
    };
    const Case cases[] = {
        {daTop, 100, 100, "at the end"},
        {daRight, 1024 - 200, 100, "left of a toolbar docked right at the screen's edge"},
        {daTop, 100, 768 - 30, "moved up above the monitor's bottom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        DockedBar d(c.Align, c.FormLeft, c.FormTop, 200, 200);
        d.Items(QStringLiteral("AB"));
        // Nothing is hidden here, so the popup needs this entry to have something to show; without
        // it the press would open no window.
        d.Bar->SetAutoOptionMenu(true);
        d.Show();
        d.PressRightHandle();
        TOptionSelectorWindow* window = d.Bar->OptionWindow();
        ASSERT_TRUE(window && window->isVisible());
        EXPECT_EQ(window->windowType(), Qt::Popup);
        // The popup normally hangs from a point 12 pixels before the toolbar's end and 1 pixel
        // below it, converted from the dock panel's coordinates to the screen's.
        const TPoint anchor
            = d.Panel->ClientToScreen(TPoint {d.Bar->Left() + d.Bar->Width() - 12, d.Bar->Top() + d.Bar->Height() + 1});
        // A toolbar docked right ends at the screen's edge, 824 + 200 = 1024. The popup has no
        // room beyond it and puts its right edge against the toolbar's left one.
        if (c.Align == daRight)
            EXPECT_EQ(window->Left(), d.Bar->ClientToScreen(TPoint {0, 0}).X - window->Width());
        else
            EXPECT_EQ(window->Left(), anchor.X);
        // With the form's top at 738 the popup does not fit below the toolbar, so its bottom is
        // held 2 pixels above the monitor's, at 766. Its left still follows the anchor.
        if (c.FormTop > 700)
            EXPECT_EQ(window->Top() + window->Height(), 768 - 2);
        else
            EXPECT_EQ(window->Top(), anchor.Y);
        // The press went to the popup: the handle is up again.
        d.Bar->HideOptionWindow();
    }
}

TEST(VodToolBarLeastUsed, TheOptionPopupKeepsToTheMonitorItsListToTheWorkArea)
{
    DockedBar d(daTop, 100, 768 - 60, 200, 60);
    // A taskbar takes the screen's bottom 40 pixels.
    Screen->SetWorkAreaForTest(QRect(0, 0, 1024, 768 - 40));
    d.Items(QStringLiteral("AB"));
    d.Bar->SetAutoOptionMenu(true);
    d.Show();
    d.PressRightHandle();
    TOptionSelectorWindow* window = d.Bar->OptionWindow();
    ASSERT_TRUE(window && window->isVisible());
    // The form starts at 708 and the toolbar is at least 26 high, so the popup opens at 735 or
    // lower, past the work area's bottom at 728. It stays there because only the monitor limits
    // it.
    EXPECT_EQ(window->Top(), d.Panel->ClientToScreen(TPoint {0, d.Bar->Top() + d.Bar->Height() + 1}).Y);
    TControlSelectorPanel* panel = d.Bar->OptionWindowPanel();
    // Resting the pointer on the entry opens its list; no click is needed.
    QTest::mouseMove(panel, Centre(panel->AddAndRemoveBtn().BRect()));
    TATBPopupWindow* popup = panel->AddAndRemovePopup();
    ASSERT_TRUE(popup && popup->isVisible());
    // The list is held to the work area, unlike the popup it came from: its bottom is at 728 - 2 =
    // 726.
    EXPECT_EQ(popup->Top() + popup->Height(), 768 - 40 - 2);
}

TEST(VodToolBarLeastUsed, NothingOpensWithoutHiddenItemsOrEntries)
{
    DockedBar d;
    d.Items(QStringLiteral("AB"));
    d.Show();
    int clicks = 0;
    d.Bar->OnOptionClick = [&](TObject*, TPoint, TPoint) { ++clicks; };
    d.PressRightHandle();
    // The press is still reported to the handler when there is nothing to open, so a program can
    // show a menu of its own.
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(d.Bar->OptionWindowVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST(VodToolBarLeastUsed, AddOrRemoveButtonsHidesAndShowsToolBarItems)
{
    DockedBar d;
    d.Items(QStringLiteral("ABC"));
    d.Bar->SetAutoOptionMenu(true);
    d.Show();
    d.Bar->ShowOptionWindow(0, 0, false);
    TControlSelectorPanel* panel = d.Bar->OptionWindowPanel();
    QTest::mouseMove(panel, Centre(panel->AddAndRemoveBtn().BRect()));
    TATBPopupWindow* popup = panel->AddAndRemovePopup();
    ASSERT_TRUE(popup && popup->isVisible());
    TATBPopupPanel* top = popup->PopupPanel();
    TATBMenuItem* barItem = popup->Items()->GetItem(0);
    // The first level lists the toolbar, the second its items in toolbar order, which makes entry
    // 1 the button B.
    QTest::mouseMove(top, Centre(barItem->BoundRect()));
    TATBPopupWindow* list = top->ItemPopup();
    ASSERT_TRUE(list && list->isVisible());
    TATBMenuItem* b = barItem->GetItem(1);
    ASSERT_EQ(b->Caption(), QStringLiteral("B"));
    const int cLeft = d.Item(QStringLiteral("C"))->Left();
    QTest::mouseClick(list->PopupPanel(), Qt::LeftButton, {}, Centre(b->BoundRect()));
    EXPECT_FALSE(d.Item(QStringLiteral("B"))->Visible());
    EXPECT_FALSE(b->Checked());
    // At once: C moved into B's place.
    EXPECT_EQ(d.Item(QStringLiteral("C"))->Left(), cLeft - ItemLength);
    // The list stays open after a click, so the same entry can be clicked again to bring the item
    // back.
    QTest::mouseClick(list->PopupPanel(), Qt::LeftButton, {}, Centre(b->BoundRect()));
    EXPECT_TRUE(d.Item(QStringLiteral("B"))->Visible());
    EXPECT_TRUE(b->Checked());
    EXPECT_EQ(d.Item(QStringLiteral("C"))->Left(), cLeft);
}

TEST(VodToolBarLeastUsed, AnItemHiddenWhileTheOptionPopupShowsRebuildsItsList)
{
    DockedBar d;
    d.Items(QStringLiteral("ABCD"));
    d.Bar->SetAutoOptionMenu(true);
    d.Show();
    d.Use(QStringLiteral("DC"));
    d.Narrow(ItemLength);
    ASSERT_EQ(d.Hidden().size(), 1);
    TControl* hidden = d.Item(d.Hidden().front());
    d.Bar->ShowOptionWindow(0, 0, false);
    ASSERT_TRUE(d.Bar->OptionWindowVisible());
    TControlSelectorPanel* panel = d.Bar->OptionWindowPanel();
    ASSERT_EQ(panel->ControlList().Count(), 1);
    // The user hides an item the toolbar shows: the one hidden for room comes back, and the
    // showing popup no longer offers it.
    d.Item(QStringLiteral("D"))->SetVisible(false);
    // The order of use left B hidden. D gives up 30 pixels, exactly what B needs, so B returns to
    // the toolbar while the popup is still holding it.
    EXPECT_TRUE(d.Hidden().isEmpty());
    EXPECT_EQ(hidden->Parent(), d.Bar);
    EXPECT_TRUE(d.Bar->OptionWindowVisible());
    EXPECT_EQ(panel->ControlList().Count(), 0);
}

TEST(VodToolBarLeastUsed, MovingFromTheOptionsMenuBackOntoAddOrRemoveOpensItsPopup)
{
    DockedBar d;
    d.Items(QStringLiteral("AB"));
    auto* menu = new TVodPopupMenu(d.Form);
    auto* item = new TMenuItem(menu);
    item->SetCaption(QStringLiteral("Reset toolbar"));
    menu->Items()->Add(item);
    d.Bar->SetOptionMenu(menu);
    d.Bar->SetAutoOptionMenu(true);
    d.Show();
    d.Bar->ShowOptionWindow(0, 0, false);
    TOptionSelectorWindow* window = d.Bar->OptionWindow();
    TControlSelectorPanel* panel = d.Bar->OptionWindowPanel();
    ASSERT_TRUE(panel->ShowOptionsBtn());
    bool timerRan = false;
    bool keptOpen = false;
    // Registered before the pointer moves, because the menu runs inside that move: mouseMove
    // returns only after the menu has closed, and the steps in between have to happen from this
    // callback.
    WhenMenuShown([menu] { return menu->PopupWindow(); },
        [&](QMenu*) {
            // These states exist only while the menu is open, so they are saved here and checked
            // afterwards. The option window must not hide on losing the activation then, or
            // opening its own menu would close it.
            timerRan = panel->ReturnTimer()->Enabled();
            keptOpen = window->isVisible() && !window->HideOnDeActivate();
            // Still on "Options": the menu stays.
            panel->ReturnTimerTick();
            ASSERT_TRUE(menu->PopupWindow()->isVisible());
            // The tick gets no position, so the cursor itself is moved; a simulated mouse event
            // would not be enough.
            QCursor::setPos(panel->mapToGlobal(Centre(panel->AddAndRemoveBtn().BRect())));
            // The window system's report of the move arrives before the next tick.
            QCoreApplication::processEvents();
            panel->ReturnTimerTick();
        });
    const QPoint options = Centre(panel->OptionsBtn().BRect());
    // The cursor is put on "Options" first, so the first tick in the callback finds it there and
    // leaves the menu open.
    QCursor::setPos(panel->mapToGlobal(options));
    QTest::mouseMove(panel, options);
    EXPECT_TRUE(timerRan);
    EXPECT_TRUE(keptOpen);
    // The second tick closed the menu, stopped the timer and handed over to the other entry, all
    // before mouseMove returned.
    EXPECT_EQ(menu->PopupWindow(), nullptr);
    EXPECT_FALSE(panel->ReturnTimer()->Enabled());
    EXPECT_TRUE(window->isVisible());
    ASSERT_NE(panel->AddAndRemovePopup(), nullptr);
    EXPECT_TRUE(panel->AddAndRemovePopup()->isVisible());
    EXPECT_TRUE(panel->AddAndRemoveBtnDown());
}

TEST(VodToolBarLeastUsed, AnOptionsMenuThatRaisesLeavesNoPopupOpen)
{
    DockedBar d;
    d.Items(QStringLiteral("ABC"));
    auto* menu = new TVodPopupMenu(d.Form);
    auto* item = new TMenuItem(menu);
    item->SetCaption(QStringLiteral("Reset toolbar"));
    menu->Items()->Add(item);
    menu->OnPopup = [](TObject*) { throw Exception(QStringLiteral("no options now")); };
    d.Bar->SetOptionMenu(menu);
    d.Show();
    d.Narrow(ItemLength);
    ASSERT_EQ(d.Hidden(), QStringList {QStringLiteral("C")});
    // In place before the press, so the exception thrown by the menu's handler ends up in
    // Messages, where the test can compare it.
    ExceptionRecorder errors;
    d.PressRightHandle();
    TControlSelectorPanel* panel = d.Bar->OptionWindowPanel();
    ASSERT_TRUE(d.Bar->OptionWindowVisible());
    QTest::mouseMove(panel, Centre(panel->OptionsBtn().BRect()));
    EXPECT_EQ(errors.Messages, std::vector<QString> {QStringLiteral("no options now")});
    EXPECT_FALSE(d.Bar->OptionWindowVisible());
    // Opening the menu suspends hiding on deactivation and starts the return timer. Both must be
    // undone on the way out of the exception too, or the next popup would stay open when it loses
    // the activation.
    EXPECT_TRUE(d.Bar->OptionWindow()->HideOnDeActivate());
    EXPECT_FALSE(panel->ReturnTimer()->Enabled());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // Nothing lost: the hidden item is still the toolbar's.
    EXPECT_EQ(d.Bar->ToolBarControlCount(), 3);
    EXPECT_EQ(d.Hidden(), QStringList {QStringLiteral("C")});
}

TEST(VodToolBarLeastUsed, TheCaptionOptionButtonFadesAndReportsItsClick)
{
    DockedBar d;
    d.Items(QStringLiteral("AB"));
    d.Bar->SetShowCaption(true);
    d.Bar->SetShowRightHandle(false);
    d.Show();
    const TRect button = d.Bar->GetCaptionOptionButtonRect();
    // Without a button the rectangle is -1 on all sides. The button needs the caption showing and
    // the right handle off, as set above.
    ASSERT_GE(button.Left, 0);
    std::vector<std::pair<TPoint, TPoint>> clicks;
    d.Bar->OnOptionClick = [&](TObject*, TPoint client, TPoint screen) { clicks.emplace_back(client, screen); };

    QTest::mouseMove(d.Bar, Centre(button));
    ASSERT_NE(d.Bar->OptionTimer(), nullptr);
    EXPECT_EQ(d.Bar->OptionGlowState(), gsHover);
    // Steps the fade directly instead of waiting for the timer. The limit of 10 keeps a fade that
    // never finishes from hanging the test; the check after the loop then reports it.
    for (int i = 0; i < 10 && d.Bar->OptionTimer(); ++i)
        d.Bar->OptionGlowTimer();
    EXPECT_EQ(d.Bar->OptionTimer(), nullptr);
    EXPECT_EQ(d.Bar->OptionStepHover(), 120);
    EXPECT_EQ(d.Bar->OptionGlowState(), gsNone);

    QTest::mousePress(d.Bar, Qt::LeftButton, {}, Centre(button));
    EXPECT_EQ(d.Bar->OptionGlowState(), gsPush);
    // The click is reported on the press, before any release.
    ASSERT_EQ(clicks.size(), 1u);
    const TPoint anchor {d.Bar->Left() + d.Bar->Width() - 12, d.Bar->Top() + d.Bar->Height() + 1};
    // The first point is in the coordinates of the dock panel, since it includes the toolbar's own
    // Left and Top; the second is the same point on the screen.
    EXPECT_EQ(clicks[0].first, anchor);
    EXPECT_EQ(clicks[0].second, d.Panel->ClientToScreen(anchor));
    QTest::mouseRelease(d.Bar, Qt::LeftButton, {}, Centre(button));
    // The release lets the pushed glow fade out. It ends once its step falls below 0, and the
    // timer is then gone again.
    for (int i = 0; i < 20 && d.Bar->OptionTimer(); ++i)
        d.Bar->OptionGlowTimer();
    EXPECT_EQ(d.Bar->OptionTimer(), nullptr);
    EXPECT_LT(d.Bar->OptionStepPush(), 0);
    EXPECT_EQ(d.Bar->OptionGlowState(), gsNone);
}

TEST(VodToolBarLeastUsed, AGlowButtonClickHidesTheOptionPopup)
{
    DockedBar d;
    auto* glow = new TVodGlowButton(d.Form);
    // The button is made a child directly, not added as a toolbar item, and its click must still
    // close the popup.
    glow->SetParent(d.Bar);
    d.Bar->SetAutoOptionMenu(true);
    d.Show();
    d.Bar->ShowOptionWindow(0, 0, false);
    ASSERT_TRUE(d.Bar->OptionWindowVisible());
    glow->Click();
    EXPECT_FALSE(d.Bar->OptionWindowVisible());
}

TEST(VodToolBarLeastUsed, NarrowingTheFormHidesWhatTheRowNoLongerHolds)
{
    DockedBar d;
    d.Items(QStringLiteral("ABCD"));
    d.Show();
    d.Use(QStringLiteral("DC"));
    const int full = d.Bar->GetFullLength();
    // The row keeps 3 pixels after the toolbar.
    const int formWidth = d.Form->Width();
    // Goes through the docking instead of Narrow(): the row gives the toolbar the form's width
    // less its left and the 3 pixels, which is the full length less one item.
    d.Form->SetWidth(d.Bar->Left() + full - ItemLength + 3);
    ASSERT_EQ(d.Bar->Width(), full - ItemLength);
    EXPECT_EQ(d.Hidden(), QStringList {QStringLiteral("B")});
    d.Form->SetWidth(formWidth);
    EXPECT_EQ(d.Bar->Width(), full);
    // Widening the form alone brings B back; no use or explicit layout is needed.
    EXPECT_TRUE(d.Hidden().isEmpty());
}

TEST(VodToolBarLeastUsed, AnItemClickThatRaisesInThePopupLosesNothing)
{
    DockedBar d;
    d.Items(QStringLiteral("ABC"));
    d.Show();
    d.Narrow(ItemLength);
    ASSERT_EQ(d.Hidden(), QStringList {QStringLiteral("C")});
    TControl* c = d.Item(QStringLiteral("C"));
    c->OnClick = [](TObject*) { throw Exception(QStringLiteral("not now")); };
    ExceptionRecorder errors;
    d.PressRightHandle();
    ASSERT_EQ(c->Parent(), d.Bar->OptionWindowPanel());
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(errors.Messages, std::vector<QString> {QStringLiteral("not now")});
    EXPECT_FALSE(d.Bar->OptionWindowVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // The button goes back from the popup to its old place in the toolbar even though its handler
    // threw.
    EXPECT_EQ(c->Parent(), d.Bar);
    EXPECT_EQ(d.Bar->IndexOfToolBarControl(c), 2);
    // The failed click does not bring C forward as a completed one would: it stays the hidden
    // item.
    EXPECT_EQ(d.Hidden(), QStringList {QStringLiteral("C")});
}
