// The styled main menu: its bar, drop-downs, keyboard access, styler plumbing and the
// window list.
#include "platform/core/Properties.h"
#include "platform/gdi/Graphics.h"
#include "platform/gui/Forms.h"
#include "ui/controls/VodMenuBar.h"
#include "ui/controls/VodMenus.h"
#include "ui/controls/VodMenusRegistration.h"
#include "support/MenuTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include "support/Artifacts.h"

namespace {

// TColor keeps red in its lowest byte and blue in its third, the reverse of QRgb, so the bytes are
// picked out one by one: 0x203040 becomes red 0x40, green 0x30, blue 0x20. Bits above the third
// byte are dropped, so only a plain colour value converts meaningfully.
QRgb Rgb(TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)).rgb(); }

// Each channel may differ by up to the tolerance, inclusive: with 3, red 64 matches 67 but not 68.
// Alpha is not compared.
bool Near(QRgb a, QRgb b, int tolerance = 3)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}


// Polls until condition holds or a short deadline passes.
bool WaitFor(const std::function<bool()>& condition, int ms = 3000)
{
    // The condition is tested before the deadline, so one that already holds succeeds without any
    // event being processed. A condition that stays false turns this into a plain pump of the
    // event loop for the given time, which is how the tests give an unwanted click the chance to
    // show up.
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs inspect on the menu's drop-down once it is shown, then closes it unless inspect did.
void WhenShown(TVodMainMenu* menu, std::function<void(QMenu*)> inspect)
{
    // The window is looked up through the menu because it does not exist yet when a test registers
    // its callback. Register before calling OpenItem: the tests read what inspect captured as soon
    // as that call returns. Locals captured by reference must outlive the drop-down.
    WhenMenuShown([menu] { return menu->PopupWindow(); }, std::move(inspect));
}

// One shown form with a three-item bar: File is index 0, Edit 1 and Help 2, and the tests rely on
// these numbers. The form owns the menu and the menu owns the items, so all the raw pointers here
// dangle once form is reset. Clicks are observed through log only.
struct MainMenuFixture : ::testing::Test {
    std::unique_ptr<TForm> form;
    TVodMainMenu* menu = nullptr;
    TMenuItem* file = nullptr;
    TMenuItem* edit = nullptr;
    TMenuItem* help = nullptr;
    TMenuItem* open = nullptr;
    TMenuItem* copy = nullptr;
    QStringList log;

    // The handler logs the caption as it was at creation, captured by value, so a later SetCaption
    // does not change what a click writes. Add(file, "&Open...") logs "click &Open...", ampersand
    // included. Top items get a handler too, which is what lets a childless one be seen to run.
    TMenuItem* Add(TMenuItem* parent, const QString& caption)
    {
        auto* item = new TMenuItem(menu);
        item->SetCaption(caption);
        parent->Add(item);
        item->OnClick = [this, caption](TObject*) { log << QStringLiteral("click ") + caption; };
        return item;
    }

    // The order of the Add calls fixes the child positions: in File, Open is 0, the separator 1
    // and Exit 2, so anything a test appends there starts at 3.
    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(40, 40, 480, 240);
        menu = new TVodMainMenu(form.get());
        file = Add(menu->Items(), QStringLiteral("&File"));
        open = Add(file, QStringLiteral("&Open..."));
        open->SetShortCut(ShortCut('O', scCtrl));
        Add(file, QStringLiteral("-"));
        Add(file, QStringLiteral("E&xit"));
        edit = Add(menu->Items(), QStringLiteral("&Edit"));
        copy = Add(edit, QStringLiteral("&Copy"));
        Add(edit, QStringLiteral("&Paste"));
        help = Add(menu->Items(), QStringLiteral("&Help"));
        Add(help, QStringLiteral("&About"));
        form->show();
        // The tests send keys and mouse events and grab pixels, which need a window that is really
        // on screen, so set-up stops here if the form is not exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // The form is destroyed here rather than with the fixture's members, because log is declared
    // last and would be destroyed first, while the items' handlers still refer to it. Resetting an
    // already empty pointer does nothing, so a test may free the form itself.
    void TearDown() override { form.reset(); }

    TVodMenuBar* Bar() const { return menu->MenuBar(); }
    // The point is in the bar's own coordinates, as QTest's mouse functions expect when given the
    // bar. An item from 40 to 80 across gives x = 60.
    QPoint Centre(int index) const
    {
        const TRect r = Bar()->ItemRect(index);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
};

TEST_F(MainMenuFixture, BarSitsOnTopOfTheFormWithOneItemPerVisibleTopItem)
{
    ASSERT_NE(Bar(), nullptr);
    EXPECT_EQ(Bar()->Parent(), form.get());
    EXPECT_EQ(Bar()->Align(), alTop);
    EXPECT_EQ(Bar()->Top(), 0);
    EXPECT_EQ(Bar()->Width(), form->ClientWidth());
    ASSERT_EQ(Bar()->ItemCount(), 3);
    EXPECT_EQ(Bar()->Item(1), edit);
    // Items follow each other from the left edge.
    EXPECT_EQ(Bar()->ItemRect(0).Left, 0);
    // Right is exclusive: the next item starts on the very column where the previous one ends,
    // with no gap or overlap.
    EXPECT_EQ(Bar()->ItemRect(1).Left, Bar()->ItemRect(0).Right);
    EXPECT_GT(RectWidth(Bar()->ItemRect(1)), 0);
    // A hidden top item leaves the bar; a new one joins it.
    edit->SetVisible(false);
    // Bar indexes count visible items only, so hiding Edit moves Help from 2 to 1. No refresh is
    // called between the change and the check; the bar has to follow the item tree by itself.
    EXPECT_EQ(Bar()->ItemCount(), 2);
    EXPECT_EQ(Bar()->Item(1), help);
    edit->SetVisible(true);
    Add(menu->Items(), QStringLiteral("&Tools"));
    EXPECT_EQ(Bar()->ItemCount(), 4);
    // Accelerators: "&&" is a plain ampersand.
    help->SetCaption(QStringLiteral("Q&&A &Help"));
    // In "Q&&A &Help" the doubled ampersand is a literal one, so the A after it is no accelerator,
    // while the single ampersand marks H. The lower-case letter matches the capital in the
    // caption, and -1 means that no item has the letter.
    EXPECT_EQ(Bar()->AcceleratorItem(QLatin1Char('h')), 2);
    EXPECT_EQ(Bar()->AcceleratorItem(QLatin1Char('a')), -1);
}

TEST_F(MainMenuFixture, ClickOpensTheStyledDropDownUnderTheItemAndChoosingRunsOnClickAfterClose)
{
    QRect windowGeometry;
    // -2 is neither an item index nor the -1 that stands for no pressed item, so a callback that
    // did not run cannot pass for a result.
    int pressedWhileOpen = -2;
    QStringList captions;
    QStringList logWhileOpen;
    WhenShown(menu, [&](QMenu* window) {
        windowGeometry = window->geometry();
        pressedWhileOpen = Bar()->PressedIndex();
        for (QAction* action : window->actions())
            captions << action->text();
        logWhileOpen = log;
        window->actions().at(0)->trigger(); // "Copy"
    });
    QTest::mouseClick(Bar(), Qt::LeftButton, {}, Centre(1));
    // Both parts are needed: the captions show that the drop-down was inspected, the null window
    // that it has closed again.
    ASSERT_TRUE(WaitFor([&] { return !captions.isEmpty() && !menu->PopupWindow(); }));
    // Edit's drop-down: its children, under the item (visible part from the item's last row).
    EXPECT_EQ(captions, (QStringList{"&&Copy", "&&Paste"}));
    EXPECT_EQ(pressedWhileOpen, 1);
    const TRect item = Bar()->ItemRect(1);
    const QPoint itemBottomLeft = Bar()->mapToGlobal(QPoint(item.Left, item.Bottom));
    // The window starts one column left of the item and two rows above its exclusive bottom, so
    // that its column 1 and row 1, where the border is painted, meet the item. With the item's
    // bottom at y = 62 the window's top is 60, and its row 1 falls on 61, the item's last row.
    EXPECT_EQ(windowGeometry.left(), itemBottomLeft.x() - 1);
    EXPECT_EQ(windowGeometry.top(), itemBottomLeft.y() - 2);
    // Nothing ran while the menu was open; the chosen item ran after it closed.
    EXPECT_TRUE(logWhileOpen.isEmpty());
    // The click is queued and may arrive after the window has gone, so it needs a wait of its own.
    ASSERT_TRUE(WaitFor([&] { return !log.isEmpty(); }));
    EXPECT_EQ(log, (QStringList{"click &Copy"}));
    EXPECT_EQ(Bar()->PressedIndex(), -1);

    // A top item without children runs at once; a disabled one does nothing.
    TMenuItem* about = Add(menu->Items(), QStringLiteral("&Run"));
    log.clear();
    // Run was added after Help, so it is item 3.
    QTest::mouseClick(Bar(), Qt::LeftButton, {}, Centre(3));
    ASSERT_TRUE(WaitFor([&] { return !log.isEmpty(); }));
    EXPECT_EQ(log, (QStringList{"click &Run"}));
    about->SetEnabled(false);
    log.clear();
    QTest::mouseClick(Bar(), Qt::LeftButton, {}, Centre(3));
    // Nothing should happen, so there is no event to wait for; the loop is pumped for 50 ms to let
    // a wrong click arrive before the log is checked.
    WaitFor([] { return false; }, 50);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(menu->PopupWindow(), nullptr);
}

TEST_F(MainMenuFixture, ClosingWithoutChoiceRunsNothingAndAGoneItemIsNotRun)
{
    WhenShown(menu, [](QMenu*) {});
    Bar()->OpenItem(0, false);
    // A chosen item's click runs from the event queue, so the queue is emptied before concluding
    // that there was none.
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.isEmpty());
    // The chosen item is freed before the queued click runs.
    WhenShown(menu, [&](QMenu* window) { window->actions().at(0)->trigger(); });
    Bar()->OpenItem(1, false);
    // OpenItem has returned but the click on Copy is still waiting in the queue. Deleting the item
    // in this gap must cancel it, or the event would reach freed memory. The copy pointer dangles
    // from here on.
    delete copy;
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(MainMenuFixture, FormFreedWhileItsDropDownIsOpenEndsTheMenuQuietly)
{
    // The form is freed while OpenItem of its own bar is still on the call stack. Whatever runs
    // after the drop-down ends must therefore check that the menu and the bar still exist before
    // touching them, and the click already triggered must be dropped.
    WhenShown(menu, [&](QMenu* window) {
        window->actions().at(0)->trigger();
        form.reset(); // frees the menu, its bar and the chosen item
    });
    TVodMenuBar* bar = Bar();
    bar->OpenItem(1, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(form, nullptr);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(MainMenuFixture, AltAcceleratorOpensTheRightTopItem)
{
    // Table: the key pressed with Alt and the bar item whose drop-down must open.
    struct Case { Qt::Key key; int index; };
    for (const Case& c : {Case{Qt::Key_E, 1}, Case{Qt::Key_H, 2}, Case{Qt::Key_F, 0}}) {
        // Reset for each key, so the wait below cannot be satisfied by the drop-down of the
        // previous case.
        int opened = -1;
        QString first;
        WhenShown(menu, [&](QMenu* window) {
            opened = Bar()->PressedIndex();
            // Opened from the keyboard: the first item is active.
            first = window->activeAction() ? window->activeAction()->text() : QString();
        });
        QTest::keyClick(form.get(), c.key, Qt::AltModifier);
        ASSERT_TRUE(WaitFor([&] { return opened >= 0 && !menu->PopupWindow(); })) << c.index;
        EXPECT_EQ(opened, c.index);
        // Action texts carry each ampersand of the caption doubled, so that Qt shows it instead of
        // taking it for a mnemonic: "&Copy" is expected as "&&Copy". The caption gets the same
        // replacement before the comparison.
        EXPECT_EQ(first, QString(Bar()->Item(c.index)->Items(0)->Caption()).replace(QLatin1Char('&'), QStringLiteral("&&")));
    }
    // A letter no item has does nothing.
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::AltModifier);
    WaitFor([] { return false; }, 50);
    EXPECT_EQ(menu->PopupWindow(), nullptr);
}

TEST_F(MainMenuFixture, AltAloneEntersKeyboardModeAndArrowsWalkTheBar)
{
    QTest::keyClick(form.get(), Qt::Key_Alt);
    EXPECT_TRUE(Bar()->KeyboardMode());
    EXPECT_EQ(Bar()->HotIndex(), 0);
    QTest::keyClick(form.get(), Qt::Key_Left); // wraps to the last item
    EXPECT_EQ(Bar()->HotIndex(), 2);
    // From the last item the first Right wraps to 0 and the second goes on to 1, so wrapping is
    // checked in both directions.
    QTest::keyClick(form.get(), Qt::Key_Right);
    QTest::keyClick(form.get(), Qt::Key_Right);
    EXPECT_EQ(Bar()->HotIndex(), 1);
    // Down opens the hot item; Right inside the drop-down moves to the next item's one.
    QList<int> opened;
    // The first callback runs in Edit's drop-down, sends Right to it and registers a second
    // callback for the drop-down that replaces it. Each records the pressed index, giving 1 and
    // then 2. The list lives in the test body, so the test has to wait for both entries before it
    // goes on.
    WhenShown(menu, [&](QMenu* window) {
        opened << Bar()->PressedIndex();
        QTest::keyClick(window, Qt::Key_Right);
        WhenShown(menu, [&](QMenu*) { opened << Bar()->PressedIndex(); });
    });
    QTest::keyClick(form.get(), Qt::Key_Down);
    ASSERT_TRUE(WaitFor([&] { return opened.size() == 2 && !menu->PopupWindow(); }));
    EXPECT_EQ(opened, (QList<int>{1, 2}));
    // Keyboard mode was entered with Alt and no key has cancelled it; the end of the drop-downs
    // must switch it off as well.
    EXPECT_FALSE(Bar()->KeyboardMode());
    // Escape leaves keyboard mode.
    QTest::keyClick(form.get(), Qt::Key_Alt);
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(Bar()->KeyboardMode());
    EXPECT_EQ(Bar()->HotIndex(), -1);
}

TEST_F(MainMenuFixture, ItemShortCutRunsTheItemUnlessDisabled)
{
    // The key goes to the form and no drop-down is opened: the shortcut must work from the closed
    // menu.
    QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return !log.isEmpty(); }));
    EXPECT_EQ(log, (QStringList{"click &Open..."}));
    open->SetEnabled(false);
    log.clear();
    QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
    WaitFor([] { return false; }, 50);
    EXPECT_TRUE(log.isEmpty());
}

// A toolbar showing the menu hides the bar: its keys rest until the last ShowMenuBar.
TEST_F(MainMenuFixture, AHiddenBarTakesNoKeysUntilShownAgain)
{
    // Taken before hiding, to check at the end that the bar comes back at its former height.
    const int barHeight = Bar()->Height();
    menu->HideMenuBar();
    // Hiding is counted. Two hides need two shows: after the first show the count is 1 and the bar
    // stays hidden, after the second it is 0 and the bar returns.
    menu->HideMenuBar();
    EXPECT_TRUE(menu->MenuBarHidden());
    EXPECT_FALSE(Bar()->isVisible());
    // Open is enabled here, so only the hidden bar can be what keeps its shortcut from running.
    QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(form.get(), Qt::Key_Alt);
    WaitFor([] { return false; }, 50);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(Bar()->KeyboardMode());
    menu->ShowMenuBar();
    EXPECT_FALSE(Bar()->isVisible());
    menu->ShowMenuBar();
    menu->ShowMenuBar(); // one too many changes nothing
    EXPECT_FALSE(menu->MenuBarHidden());
    EXPECT_TRUE(Bar()->isVisible());
    EXPECT_EQ(Bar()->Height(), barHeight);
    QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return !log.isEmpty(); }));
    EXPECT_EQ(log, (QStringList {"click &Open..."}));
}

TEST_F(MainMenuFixture, BarPaintsTheStylerColours)
{
    TCustomVodMenuStyler* styler = menu->GetCurrentMenuStyler();
    TRootItem* root = styler->RootItem();
    // The second and mirror colours are set to clNone so that each state fills with one flat
    // colour that a single pixel can prove. The numbers are TColor values with red lowest, so
    // 0x0000FF is pure red.
    root->SetColor(0x203040);
    root->SetColorTo(clNone);
    root->SetHoverColor(0x10C0F0);
    root->SetHoverColorTo(clNone);
    root->SetHoverBorderColor(clNone);
    root->SetSelectedColor(0xF0A000);
    root->SetSelectedColorTo(clNone);
    root->SetSelectedColorMirror(clNone);
    root->SetSelectedBorderColor(0x0000FF);
    Bar()->Repaint();
    // A column 20 pixels past the last item, where the bar shows only its own background.
    const int emptyX = Bar()->ItemRect(2).Right + 20;
    QImage plain = Bar()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(Near(plain.pixel(emptyX, 3), Rgb(0x203040)));
    // Column Left + 2 in row 3 lies inside the item, past a one-pixel border and clear of the
    // caption, so it shows the fill alone. The later checks sample the same spot.
    EXPECT_TRUE(Near(plain.pixel(Bar()->ItemRect(1).Left + 2, 3), Rgb(0x203040)));

    // Hot item: the hover colour where no text is.
    QTest::mouseMove(Bar(), QPoint(emptyX, 3)); // a move only counts when the cursor moves
    QTest::mouseMove(Bar(), Centre(1));
    ASSERT_TRUE(WaitFor([&] { return Bar()->HotIndex() == 1; }));
    Bar()->Repaint();
    QImage hot = Bar()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(Near(hot.pixel(Bar()->ItemRect(1).Left + 2, 3), Rgb(0x10C0F0)));
    EXPECT_TRUE(Near(hot.pixel(Bar()->ItemRect(0).Left + 2, 3), Rgb(0x203040)));

    // Pressed item while its drop-down is open: selected border and colour; the drop-down's
    // top border is open along the item, in the background colour.
    QImage pressed, dropDown;
    // The pressed look lasts only as long as the drop-down is open, so both images have to be
    // taken inside the callback and compared afterwards.
    WhenShown(menu, [&](QMenu* window) {
        Bar()->Repaint();
        pressed = Bar()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        dropDown = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    });
    Bar()->OpenItem(1, false);
    ASSERT_FALSE(pressed.isNull());
    const TRect r = Bar()->ItemRect(1);
    EXPECT_TRUE(Near(pressed.pixel(r.Left, 3), Rgb(0x0000FF)));
    EXPECT_TRUE(Near(pressed.pixel(r.Left + 2, 3), Rgb(0xF0A000)));
    ASSERT_FALSE(dropDown.isNull());
    const int itemWidth = RectWidth(r);
    EXPECT_TRUE(Near(dropDown.pixel(itemWidth / 2, 1), Rgb(styler->Background()->Color())));
    // The border is checked just beyond the item only when the drop-down is wide enough to have a
    // painted pixel there, not counting its hidden strip at the right. For an item 40 wide the
    // sampled column is 43, and more than 46 painted columns are required.
    if (dropDown.width() - HiddenMenuMargin - 4 > itemWidth + 2) {
        EXPECT_TRUE(Near(dropDown.pixel(itemWidth + 3, 1), Rgb(styler->MenuBorderColor())));
    }
    EXPECT_TRUE(Near(dropDown.pixel(1, 10), Rgb(styler->MenuBorderColor())));
}

TEST(VodMainMenuTest, StylerPlumbingAndVersion)
{
    TVodMainMenu menu(nullptr);
    EXPECT_EQ(menu.MenuBar(), nullptr); // no form, no bar
    ASSERT_NE(menu.InternalMenuStyler(), nullptr);
    EXPECT_NE(dynamic_cast<TVodMenuStyler*>(menu.InternalMenuStyler()), nullptr);
    EXPECT_EQ(menu.InternalMenuStyler()->Name(), QStringLiteral("InternalMenuStyler"));
    EXPECT_TRUE(menu.OwnerDraw());
    EXPECT_EQ(GetMenuInterface(&menu), static_cast<IVodMenu*>(&menu));
    {
        // This styler is destroyed at the closing brace while the menu still uses it. The menu
        // must notice, forget the pointer and go back to an internal styler, as the checks after
        // the block show.
        TVodMenuStyler outside(nullptr);
        menu.SetMenuStyler(&outside);
        // An outside styler replaces the internal one instead of standing beside it, so there is
        // no internal one to ask for meanwhile.
        EXPECT_EQ(menu.InternalMenuStyler(), nullptr);
        EXPECT_EQ(menu.GetCurrentMenuStyler(), &outside);
        menu.SetComponentStyle(tsOffice2019Black); // ignored while an outside styler is set
        EXPECT_EQ(menu.GetCurrentMenuStyler(), &outside);
        EXPECT_EQ(menu.UIStyle(), tsCustom);
    }
    EXPECT_EQ(menu.MenuStyler(), nullptr);
    EXPECT_EQ(menu.GetCurrentMenuStyler()->Name(), QStringLiteral("InternalMenuStyler"));
    TCustomVodMenuStyler* internal = menu.GetCurrentMenuStyler();
    // tsCustom keeps the present internal styler, the same object, whereas an Office style swaps
    // in one of another class. The internal pointer is therefore not used again after the next
    // style change.
    menu.SetComponentStyle(tsCustom);
    EXPECT_EQ(menu.GetCurrentMenuStyler(), internal);
    menu.SetUIStyle(tsOffice2019White);
    EXPECT_NE(dynamic_cast<TVodMenuOfficeStyler*>(menu.GetCurrentMenuStyler()), nullptr);
    EXPECT_EQ(menu.UIStyle(), tsOffice2019White);
    EXPECT_EQ(menu.Version(), QStringLiteral("2.7.1.1"));
    // The setter accepts a value and ignores it, so the reported version stays the same.
    menu.SetVersion(QStringLiteral("1.0.0.0"));
    EXPECT_EQ(menu.Version(), QStringLiteral("2.7.1.1"));
}

TEST(VodMainMenuTest, PublishedPropertiesReachTheMenu)
{
    // Properties are found by name, so the classes are registered before the first SetPropValue.
    // Enumerations are given by the name of their value.
    RegisterVodMenusClasses();
    TVodMainMenu menu(nullptr);
    SetPropValue(&menu, "ShowNotes", false);
    EXPECT_FALSE(menu.ShowNotes());
    SetPropValue(&menu, "IntlKeybShortCuts", true);
    EXPECT_TRUE(menu.IntlKeybShortCuts());
    SetPropValue(&menu, "UIStyle", "tsOffice2019Gray");
    EXPECT_EQ(menu.UIStyle(), tsOffice2019Gray);
    EXPECT_NE(dynamic_cast<TVodMenuOfficeStyler*>(menu.GetCurrentMenuStyler()), nullptr);
    EXPECT_EQ(GetPropValue(&menu, "Version").toString(), QStringLiteral("2.7.1.1"));
    EXPECT_TRUE(GetPropValue(&menu, "OwnerDraw").toBool());
    SetPropValue(&menu, "BiDiMode", "bdRightToLeft");
    EXPECT_TRUE(menu.IsRightToLeft());
    SetPropValue(&menu, "AutoHotkeys", "maManual");
    EXPECT_EQ(menu.AutoHotkeys(), maManual);

    TVodPopupMenu popup(nullptr);
    SetPropValue(&popup, "TrackButton", "tbLeftButton");
    SetPropValue(&popup, "HelpContext", 31);
    SetPropValue(&popup, "AutoHotkeys", "maManual");
    EXPECT_EQ(popup.TrackButton(), tbLeftButton);
    EXPECT_EQ(popup.HelpContext(), 31);
    EXPECT_EQ(popup.AutoHotkeys(), maManual);
    // Read back without having been set, so this is the default; an enumeration can be read as its
    // number.
    EXPECT_EQ(GetPropValue(&popup, "BiDiMode").toInt(), int(bdLeftToRight));
}

TEST(VodMainMenuTest, WindowListIsSortedNumberedAndRebuiltUnderOneHead)
{
    TVodMainMenu menu(nullptr);
    auto* window = new TMenuItem(&menu);
    window->SetCaption(QStringLiteral("&Window"));
    menu.Items()->Add(window);
    auto* tile = new TMenuItem(&menu);
    tile->SetCaption(QStringLiteral("&Tile"));
    window->Add(tile);

    // Reads the item tree anew at each call, so the same lambda serves before and after a refresh.
    auto captions = [&] {
        QStringList list;
        for (int i = 0; i < window->Count(); ++i)
            list << window->Items(i)->Caption();
        return list;
    };
    // Each entry gives a caption, the value kept as the item's tag, whether it is checked, and a
    // last flag that leaves the entry out: C is missing from the result. A and B are sorted before
    // numbering, so they become "1 A" and "2 B" although B was given first.
    menu.UpdateWindowList(window, {{QStringLiteral("B"), 11, false, false},
                                   {QStringLiteral("A"), 22, true, false},
                                   {QStringLiteral("C"), 33, false, true}});
    EXPECT_EQ(captions(), (QStringList{"&Tile", "-", "1 A", "2 B"}));
    // The head is an ordinary separator item marked with a special shortcut value. Its pointer is
    // kept to prove that the next refresh reuses it.
    TMenuItem* head = window->Items(1);
    EXPECT_EQ(head->ShortCut(), WindowListHeadShortCut);
    EXPECT_TRUE(head->Visible());
    struct Expect { int index; qint64 tag; bool checked; };
    // Tag and check mark must travel with their caption through the sort: A, given second, is now
    // at index 2 with tag 22 and checked.
    for (const Expect& e : {Expect{2, 22, true}, Expect{3, 11, false}}) {
        TMenuItem* item = window->Items(e.index);
        EXPECT_EQ(item->Tag(), e.tag);
        EXPECT_EQ(item->Checked(), e.checked);
        EXPECT_TRUE(item->RadioItem());
        EXPECT_EQ(item->GroupIndex(), 205);
    }
    // A second refresh replaces the list under the same head.
    menu.UpdateWindowList(window, {{QStringLiteral("Z"), 44, true, false}});
    EXPECT_EQ(captions(), (QStringList{"&Tile", "-", "1 Z"}));
    EXPECT_EQ(window->Items(1), head);
    // A head whose caption changed is no longer recognised: a new head is added after it.
    head->SetCaption(QStringLiteral("Windows"));
    // The old entry "1 Z" stays, because without its head it is no longer known as part of the
    // list.
    menu.UpdateWindowList(window, {});
    EXPECT_EQ(captions(), (QStringList{"&Tile", "Windows", "1 Z", "-"}));
    EXPECT_FALSE(window->Items(3)->Visible()); // made while there were no children
}

TEST_F(MainMenuFixture, DemoFormWithBarOpenDropDownAndSubmenuRendersToPng)
{
    menu->SetUIStyle(tsOffice2019White);
    // Appended after Open, the separator and Exit, so its action is number 3 in the drop-down; the
    // separator counts as an action too.
    auto* recent = Add(file, QStringLiteral("&Recent files"));
    Add(recent, QStringLiteral("board.hex"));
    Add(recent, QStringLiteral("bootloader.hex"));
    open->SetChecked(true);
    QImage shot;
    int submenuLeft = 0, dropDownRight = 0;
    QImage subImage;
    WhenShown(menu, [&](QMenu* window) {
        QAction* recentAction = window->actions().at(3);
        window->setActiveAction(recentAction);
        QTest::keyClick(window, Qt::Key_Right); // opens the submenu
        QMenu* sub = recentAction->menu();
        // A failed ASSERT leaves only this callback, not the test. The shot then stays null, and
        // the check after OpenItem is what ends the test.
        ASSERT_TRUE(WaitFor([&] { return sub->isVisible(); }));
        submenuLeft = sub->geometry().left();
        // QRect's right() is the last column inside, hence the + 1 to get the edge; the hidden
        // strip is then taken off to reach the edge the user sees.
        dropDownRight = window->geometry().right() + 1 - HiddenMenuMargin;
        QCoreApplication::processEvents();
        QImage formImage = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect subArea = sub->geometry().translated(-form->mapToGlobal(QPoint(0, 0)));
        // The submenu can reach past the form's right side, so the picture is widened to hold it.
        // The height stays the form's, and anything lower is cut off.
        shot = QImage(std::max(formImage.width(), subArea.right() + 1), formImage.height(), QImage::Format_RGB32);
        shot.fill(Qt::darkGray);
        QPainter painter(&shot);
        painter.drawImage(0, 0, formImage);
        // Drawn parent first, so that the submenu lies on top where the two overlap. Clipping to
        // each window's mask keeps its hidden parts from covering what is beneath.
        for (QMenu* level : {window, sub}) {
            const QPoint at = form->mapFromGlobal(level->geometry().topLeft());
            painter.setClipRegion(level->mask().translated(at));
            painter.drawImage(at, level->grab().toImage());
        }
        subImage = sub->grab().toImage().convertToFormat(QImage::Format_RGB32);
        sub->close();
    });
    Bar()->OpenItem(0, false);
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(ArtifactsFolder() + QStringLiteral("/styled-main-menu.png")));
    // The submenu sits against the drop-down's painted part, not past its hidden strip.
    EXPECT_LE(std::abs(submenuLeft - dropDownRight), 4) << submenuLeft << " " << dropDownRight;
    // Its frame runs along the same edge as its items: left of the hidden strip.
    ASSERT_FALSE(subImage.isNull());
    const QRgb border = Rgb(menu->GetCurrentMenuStyler()->MenuBorderColor());
    // Two columns in from the painted part's exclusive right edge is its last but one column, the
    // mirror image of column 1 on the left. Half the height keeps both samples away from the
    // corners.
    EXPECT_TRUE(Near(subImage.pixel(subImage.width() - HiddenMenuMargin - 2, subImage.height() / 2), border));
    EXPECT_TRUE(Near(subImage.pixel(1, subImage.height() / 2), border));
}

} // namespace
