// Toolbar buttons on a shown toolbar, driven by real Qt Test input: down, check and group
// rules, the split and plain drop-down, hover and the hot button, hints, freed sources, the
// action and menu-item links, the separator's size and the exception guard.
#include "support/MenuTestSupport.h"
#include "ToolBarItemsFixture.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "ui/controls/VodMenus.h"

#include <QCursor>

namespace {

// Records where the menu was asked to pop up, and closes it again as soon as it shows.
class RecordingPopupMenu : public TVodPopupMenu {
public:
    explicit RecordingPopupMenu(TComponent* owner)
        : TVodPopupMenu(owner)
    {
        auto* item = new TMenuItem(this);
        item->SetCaption(QStringLiteral("Item"));
        Items()->Add(item);
    }
    void Popup(int x, int y) override
    {
        Points.push_back({x, y});
        WhenMenuShown([this] { return PopupWindow(); }, [this](QMenu*) { ++Shown; });
        TVodPopupMenu::Popup(x, y);
    }
    std::vector<TPoint> Points;
    int Shown = 0;
};

// A toolbar whose menu loop only records the state of the button it runs for.
class LoopToolBar : public TVodToolBar {
public:
    explicit LoopToolBar(TComponent* owner)
        : TVodToolBar(owner)
    {
    }
    bool RunMenuLoop(TVodCustomToolBarButton* button) override
    {
        States.push_back(button->State());
        return Runs;
    }
    bool Runs = true;
    std::vector<TVodButtonState> States;
};

struct ButtonFixture : ToolBarItemsFixture {
    // Presses and releases the left button at a point of the button, the pointer resting there.
    void Click(TControl* button, QPoint at)
    {
        QTest::mouseMove(button, at);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
    }
    // A press and release with the pointer resting at the point.
    void Press(TVodCustomToolBarButton* button, QPoint at)
    {
        QTest::mouseMove(button, at);
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, at);
    }
};

} // namespace

TEST(ToolBarButton, PushButtonOutsideAGroupIsNeverDown)
{
    ButtonFixture f;
    auto* button = f.AddButton();
    button->SetDown(true);
    EXPECT_FALSE(button->Down());
    EXPECT_EQ(button->State(), absUp);
}

TEST(ToolBarButton, CheckButtonTogglesOnAReleaseInside)
{
    ButtonFixture f;
    auto* button = f.AddButton();
    button->SetStyle(tasCheck);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    f.Click(button, QPoint(5, 5));
    EXPECT_TRUE(button->Down());
    f.Click(button, QPoint(5, 5));
    EXPECT_FALSE(button->Down());
    // Released outside: neither toggled nor clicked.
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(button->Width() + 20, 5));
    EXPECT_FALSE(button->Down());
    EXPECT_EQ(clicks, 2);
}

TEST(ToolBarButton, GroupKeepsOneDownAndSharesAllowAllUp)
{
    ButtonFixture f;
    TVodToolBarButton* buttons[3];
    for (auto*& button : buttons) {
        button = f.AddButton();
        button->SetGroupIndex(1);
    }
    buttons[0]->SetDown(true);
    EXPECT_EQ(buttons[0]->State(), absExclusive);
    // The down one stays down: by code and by a click on itself.
    buttons[0]->SetDown(false);
    EXPECT_TRUE(buttons[0]->Down());
    f.Click(buttons[0], QPoint(5, 5));
    EXPECT_TRUE(buttons[0]->Down());
    // Pressing another releases it.
    f.Click(buttons[1], QPoint(5, 5));
    EXPECT_TRUE(buttons[1]->Down());
    EXPECT_FALSE(buttons[0]->Down());
    EXPECT_EQ(buttons[0]->State(), absUp);
    // AllowAllUp set on one reaches the others, and the down button can then go up.
    buttons[2]->SetAllowAllUp(true);
    EXPECT_TRUE(buttons[0]->AllowAllUp());
    EXPECT_TRUE(buttons[1]->AllowAllUp());
    f.Click(buttons[1], QPoint(5, 5));
    EXPECT_FALSE(buttons[1]->Down());
}

TEST(ToolBarButton, SplitDropDownDropsOnlyFromTheArrowZone)
{
    ButtonFixture f;
    auto* button = f.AddButton();
    button->SetAutoSize(false);
    button->SetDropDownButton(true);
    auto* menu = new RecordingPopupMenu(f.Form);
    button->SetDropDownMenu(menu);
    button->SetWidth(40);
    ASSERT_EQ(button->Width(), 40);
    int clicks = 0, dropDowns = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    button->OnDropDown = [&](TObject*) { ++dropDowns; };

    f.Press(button, QPoint(26, 10));
    EXPECT_EQ(menu->Shown, 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(dropDowns, 0);
    EXPECT_TRUE(menu->Points.empty());

    f.Press(button, QPoint(27, 10));
    EXPECT_EQ(menu->Shown, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(dropDowns, 1);
    ASSERT_EQ(menu->Points.size(), 1u);
    // At the button's bottom-left corner.
    const TPoint corner = button->ClientToScreen(TPoint {0, button->Height()});
    EXPECT_EQ(menu->Points[0].X, corner.X);
    EXPECT_EQ(menu->Points[0].Y, corner.Y);
    EXPECT_EQ(button->State(), absUp);
}

TEST(ToolBarButton, PlainDropDownDropsAnywhereAndWithoutMenuOnlyTellsOnDropDown)
{
    ButtonFixture f;
    auto* button = f.AddButton();
    button->SetDropDownButton(true);
    button->SetDropDownSplit(false);
    auto* menu = new RecordingPopupMenu(f.Form);
    button->SetDropDownMenu(menu);
    int clicks = 0, dropDowns = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    button->OnDropDown = [&](TObject*) { ++dropDowns; };
    f.Press(button, QPoint(3, 5));
    EXPECT_EQ(menu->Shown, 1);
    EXPECT_EQ(dropDowns, 1);

    // The menu freed while the toolbar shows: the button forgets it and only tells.
    Free(menu);
    EXPECT_EQ(button->DropDownMenu(), nullptr);
    f.Press(button, QPoint(3, 5));
    EXPECT_EQ(dropDowns, 2);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(button->State(), absUp);
}

TEST(ToolBarButton, PointerMakesOneButtonHot)
{
    ButtonFixture f;
    auto* first = f.AddButton();
    auto* second = f.AddButton();
    ASSERT_NE(first->Left(), second->Left());
    QTest::mouseMove(first, QPoint(5, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->Hot(); }, 2000));
    QTest::mouseMove(second, QPoint(5, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->Hot(); }, 2000));
    EXPECT_FALSE(first->Hot());
    // Off the form in one jump: the un-hot timer notices.
    QCursor::setPos(f.Form->mapToGlobal(QPoint(-200, -200)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !second->Hot(); }, 2000));
}

TEST(ToolBarButton, ButtonWithoutToolBarIsNeverHot)
{
    ButtonFixture f;
    TVodToolBarButton loose(nullptr);
    loose.SetParent(f.Form);
    loose.SetHot(true);
    EXPECT_FALSE(loose.Hot());
}

TEST(ToolBarButton, DisabledButtonShowsNoHint)
{
    ButtonFixture f;
    auto* button = f.AddButton();
    button->SetHint(QStringLiteral("Saves"));
    auto hintOf = [button] {
        THintInfo info;
        info.HintControl = button;
        info.HintStr = button->Hint();
        button->Perform(CM_HINTSHOW, 0, qintptr(&info));
        return info.HintStr;
    };
    EXPECT_EQ(hintOf(), QStringLiteral("Saves"));
    button->SetEnabled(false);
    EXPECT_TRUE(hintOf().isEmpty());
}

TEST(ToolBarButton, FreedImageListResetsImageIndex)
{
    ButtonFixture f;
    auto* images = new TImageList(f.Form);
    f.ToolBar->SetImages(images);
    auto* button = f.AddButton();
    button->SetImageIndex(0);
    f.Shown(f.Form);
    Free(images);
    EXPECT_EQ(button->ImageIndex(), -1);
    EXPECT_EQ(f.ToolBar->Images(), nullptr);
    f.Shown(f.Form); // paints without the list
}

TEST(ToolBarButton, ExceptionInOnClickReachesTheGuardAndTheButtonStaysUsable)
{
    ButtonFixture f;
    ExceptionRecorder recorder;
    auto* button = f.AddButton();
    bool fail = true;
    int clicks = 0;
    button->OnClick = [&](TObject*) {
        ++clicks;
        if (fail)
            throw Exception(QStringLiteral("click failed"));
    };
    f.Click(button, QPoint(5, 5));
    ASSERT_EQ(recorder.Messages.size(), 1u);
    EXPECT_EQ(recorder.Messages[0], QStringLiteral("click failed"));
    EXPECT_EQ(button->State(), absUp);
    EXPECT_FALSE(button->Pressed());
    fail = false;
    f.Click(button, QPoint(5, 5));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(recorder.Messages.size(), 1u);
}

TEST(ToolBarButton, HandlerFreeingItsButtonLeavesNothingDangling)
{
    ButtonFixture f;
    auto* button = f.AddButton();
    button->OnClick = [button](TObject*) { Free(button); };
    QPointer<TVodToolBarButton> watch(button);
    f.Click(button, QPoint(5, 5));
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(f.ToolBar->IndexOfToolBarControl(button), -1);
    // The same from OnDropDown, before the menu would drop.
    auto* dropping = f.AddButton();
    dropping->SetDropDownButton(true);
    dropping->SetDropDownMenu(new RecordingPopupMenu(f.Form));
    dropping->OnDropDown = [dropping](TObject*) { Free(dropping); };
    QPointer<TVodToolBarButton> watchDropping(dropping);
    const QPoint arrow(dropping->Width() - 3, 5);
    QTest::mouseMove(dropping, arrow);
    QTest::mousePress(dropping, Qt::LeftButton, Qt::NoModifier, arrow);
    EXPECT_TRUE(watchDropping.isNull());
    // The release reaches the toolbar the button left: no button stays held for later tests.
    QTest::mouseRelease(f.ToolBar, Qt::LeftButton, Qt::NoModifier, QPoint(f.ToolBar->Width() - 3, 5));
}

TEST(ToolBarButton, SetVodToolBarJoinsAndLeaves)
{
    ButtonFixture f;
    auto* button = new TVodToolBarButton(f.Form);
    button->SetVodToolBar(f.ToolBar);
    EXPECT_EQ(button->Parent(), f.ToolBar);
    EXPECT_EQ(button->VodToolBar(), f.ToolBar);
    EXPECT_GE(button->Index(), 0);
    button->SetVodToolBar(nullptr);
    EXPECT_EQ(button->Parent(), nullptr);
    EXPECT_EQ(button->VodToolBar(), nullptr);
    EXPECT_EQ(button->Index(), -1);
    EXPECT_EQ(f.ToolBar->IndexOfToolBarControl(button), -1);
}

TEST(ToolBarButton, ActionLinkFollowsCheckedAndGroupIndex)
{
    ButtonFixture f;
    auto* actions = new TActionList(f.Form);
    auto* action = new TAction(f.Form);
    action->SetActionList(actions);
    action->SetCaption(QStringLiteral("Bold"));
    action->SetGroupIndex(3);
    auto* button = f.AddButton();
    button->SetAction(action);
    EXPECT_EQ(button->Caption(), QStringLiteral("Bold"));
    EXPECT_EQ(button->GroupIndex(), 3);
    action->SetChecked(true);
    EXPECT_TRUE(button->Down());
    action->SetGroupIndex(4);
    EXPECT_EQ(button->GroupIndex(), 4);
}

TEST(ToolBarButton, MenuItemIsCopiedAndForgottenWhenFreed)
{
    ButtonFixture f;
    auto* action = new TAction(f.Form);
    int executed = 0;
    action->SetOnExecute([&](TObject*) { ++executed; });
    auto* item = new TMenuItem(f.Form);
    item->SetAction(action);
    item->SetCaption(QStringLiteral("&File"));
    item->SetHint(QStringLiteral("Files"));
    item->SetImageIndex(2);
    item->SetEnabled(false);
    auto* button = f.AddButton<TVodToolBarMenuButton>();
    button->SetMenuItem(item);
    EXPECT_EQ(button->MenuItem(), item);
    EXPECT_EQ(button->Action(), action);
    EXPECT_EQ(button->Caption(), QStringLiteral("&File"));
    EXPECT_EQ(button->Hint(), QStringLiteral("Files"));
    EXPECT_EQ(button->ImageIndex(), 2);
    EXPECT_FALSE(button->Enabled());
    EXPECT_EQ(button->VisibleMenuItemCount(), 0);
    Free(item);
    EXPECT_EQ(button->MenuItem(), nullptr);
    EXPECT_EQ(button->VisibleMenuItemCount(), 0);
}

TEST(ToolBarButton, MenuButtonDropsThroughTheToolBarsMenuLoop)
{
    ButtonFixture f;
    auto* bar = new LoopToolBar(f.Form);
    bar->SetParent(f.Form);
    bar->SetBounds(10, 60, 300, 26);
    auto* item = new TMenuItem(f.Form);
    item->SetCaption(QStringLiteral("&File"));
    auto* sub = new TMenuItem(f.Form);
    sub->SetCaption(QStringLiteral("Open"));
    item->Add(sub);
    auto* button = new TVodToolBarMenuButton(f.Form);
    button->SetParent(bar);
    button->SetMenuItem(item);
    EXPECT_EQ(button->VisibleMenuItemCount(), 1);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    f.Click(button, QPoint(5, 5));
    // The loop ran with the button shown dropping down, and puts it back up itself.
    ASSERT_EQ(bar->States.size(), 1u);
    EXPECT_EQ(bar->States[0], absDropDown);
    EXPECT_EQ(button->State(), absDropDown);
    button->ResetButtonState();
    EXPECT_EQ(button->State(), absUp);
    // A loop that does not run leaves the button up; a menu button's press is no click.
    bar->Runs = false;
    f.Click(button, QPoint(5, 5));
    EXPECT_EQ(bar->States.size(), 2u);
    EXPECT_EQ(button->State(), absUp);
    EXPECT_EQ(clicks, 0);
}

TEST(ToolBarSeparator, BlankSeparatorPaintsNothingButTakesItsSize)
{
    ButtonFixture f;
    auto* separator = new TVodToolBarSeparator(f.Form);
    separator->SetSeparatorStyle(ssBlank);
    separator->SetParent(f.ToolBar);
    EXPECT_EQ(separator->Width(), 10);
    EXPECT_EQ(separator->Height(), f.ToolBar->Height() - 4);
    // Nothing of its own: its buffer stays transparent, the toolbar shows through.
    f.Shown(separator);
    const QImage& buffer = separator->BackBuffer();
    ASSERT_FALSE(buffer.isNull());
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x)
            ASSERT_EQ(qAlpha(buffer.pixel(x, y)), 0) << x << ", " << y;
}

TEST(ToolBarSeparator, EtchedLineInTheMiddle)
{
    ButtonFixture f;
    auto* separator = new TVodToolBarSeparator(f.Form);
    separator->SetLineColor(TColor(0x0000FF));
    separator->SetParent(f.ToolBar);
    const QImage shown = f.Shown(separator);
    // A vertical line at x = 5 in LineColor from y = 3 and a white one right of it.
    EXPECT_EQ(ColorOf(shown.pixel(5, 3)), TColor(0x0000FF));
    EXPECT_EQ(ColorOf(shown.pixel(5, shown.height() - 4)), TColor(0x0000FF));
    EXPECT_EQ(ColorOf(shown.pixel(6, 10)), TColor(0xFFFFFF));
    EXPECT_NE(ColorOf(shown.pixel(5, 2)), TColor(0x0000FF));
}

TEST(ToolBarButton, VersionIgnoresWrites)
{
    TVodToolBarButton button(nullptr);
    EXPECT_EQ(button.Version(), QStringLiteral("6.7.1.4"));
    button.SetVersion(QStringLiteral("1.0"));
    EXPECT_EQ(button.Version(), QStringLiteral("6.7.1.4"));
}

TEST(ToolBarButton, StreamedButtonTakesItsToolBarAndDownWhenLoaded)
{
    ButtonFixture f;
    auto* button = new TVodToolBarButton(f.Form);
    button->BeginLoading();
    button->SetStyle(tasCheck);
    button->SetDown(true);
    button->SetParent(f.ToolBar);
    EXPECT_EQ(button->VodToolBar(), f.ToolBar);
    EXPECT_FALSE(button->Down());
    button->Loaded();
    EXPECT_TRUE(button->Down());
    EXPECT_EQ(button->State(), absDown);
}
