// The compact group's popup: its size, frame and rounded mask, the corner hit test, hiding on
// an outside click through the 1-ms timer (not while a group's drop-down is open) and what
// hiding tells the group and the pager.
#include "ui/toolbar/ToolBarTestSupport.h"

#include "platform/core/Timer.h"
#include "platform/gui/Menus.h"
#include "support/ColourProbes.h"
#include "support/ToolBarRibbonStandIn.h"
#include "ui/ribbon/VodCompactWindow.h"
#include "ui/toolbar/VodToolBar.h"
#include "ui/toolbar/VodToolBarStyler.h"

namespace {

constexpr int HTBOTTOMRIGHT = 17;

// A drop-down menu that runs a check while it is "open" (a modal menu's loop).
class TCheckingMenu : public IVodDropDownMenu {
public:
    TComponent* Component() override { return nullptr; }
    TPopupAlignment Alignment() const override { return paLeft; }
    void SetPopupComponent(TComponent*) override { }
    void Popup(int, int) override
    {
        if (WhileOpen)
            WhileOpen();
    }
    std::function<void()> WhileOpen;
};

// A shown 700 x 300 form with the stand-in pager and page, and one compact group of two
// glow buttons whose popup is open. The popup is the real TCompactWindow.
struct CompactForm {
    CompactForm(bool withMenu = false)
    {
        Screen->SetScreenSizeForTest(1024, 768);
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 700, 300);
        if (withMenu)
            Form->SetMenu(new TMainMenu(Form));
        Ribbon = MakeRibbonPage(Form);
        Form->Show();
        QApplication::setActiveWindow(Form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form));
        Group = new TVodToolBar(Form);
        Group->SetName(QStringLiteral("Group"));
        Group->SetParent(Ribbon.Page);
        Paste = AddButton(QStringLiteral("Paste"));
        Cut = AddButton(QStringLiteral("Cut"));
        RibbonPageOf(Ribbon.Page)->PositionToolBars();
        Group->SetCompactMode(true);
        Group->CompactButton()->Click();
        Window = dynamic_cast<TCompactWindow*>(Group->CompactWindow());
    }
    ~CompactForm()
    {
        Free(Form);
        Screen->ClearScreenSizeForTest();
    }
    CompactForm(const CompactForm&) = delete;
    CompactForm& operator=(const CompactForm&) = delete;

    TVodGlowButton* AddButton(const QString& caption)
    {
        auto* button = new TVodGlowButton(Form);
        button->SetName(caption);
        button->SetCaption(caption);
        button->SetAutoSize(true);
        Group->AddToolBarControl(button);
        button->SetButtonSizeState(bsLarge);
        button->DoAutoSize();
        Group->PositionToolBarControls(true);
        return button;
    }

    // What a click outside does: Qt closes the popup, then the timer ticks.
    void ClickOutside()
    {
        Window->close();
        if (Window->HideTimer()->Enabled())
            Window->HideTimer()->Timer();
    }

    TForm* Form;
    TRibbonPageFixture Ribbon;
    TVodToolBar* Group = nullptr;
    TVodGlowButton* Paste = nullptr;
    TVodGlowButton* Cut = nullptr;
    TCompactWindow* Window = nullptr;
};

TEST(VodCompactWindow, TheToolBarSitsOnePixelInsideAFrameInTheStylersColourWithRoundedCorners)
{
    CompactForm f;
    ASSERT_NE(f.Window, nullptr);
    ASSERT_TRUE(f.Window->Visible());
    TVodCustomToolBar* clone = f.Group->SelfClone();
    EXPECT_EQ(f.Window->VodToolBar(), clone);
    EXPECT_EQ(f.Window->Name(), "Group_CompactWindow");
    EXPECT_EQ(clone->Parent(), f.Window);
    EXPECT_EQ(f.Window->Width(), clone->Width() + 2);
    EXPECT_EQ(f.Window->Height(), clone->Height() + 2);
    EXPECT_EQ(clone->Left(), 1);
    EXPECT_EQ(clone->Top(), 1);
    const TColor frame = clone->CurrentToolBarStyler()->Color()->Color();
    EXPECT_EQ(f.Window->Color(), frame);

    // The 4 x 4 corners take one pixel off each corner of the window.
    const int r = f.Window->Width() - 1, b = f.Window->Height() - 1;
    const QRegion mask = f.Window->mask();
    for (const QPoint corner : {QPoint(0, 0), QPoint(r, 0), QPoint(0, b), QPoint(r, b)})
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
    for (const QPoint inside : {QPoint(1, 0), QPoint(0, 1), QPoint(r - 1, b), QPoint(r / 2, b / 2)})
        EXPECT_TRUE(mask.contains(inside)) << inside.x() << "," << inside.y();

    // The frame column left of the toolbar shows the styler's colour.
    const QImage shot = f.Window->grab().toImage();
    EXPECT_TRUE(NearColour(shot.pixel(0, b / 2), frame, 0));
}

TEST(VodCompactWindow, OnlyTheBottomRightCornerAnswersTheHitTest)
{
    CompactForm f;
    const TPoint origin = f.Window->ClientToScreen(TPoint {0, 0});
    const int w = f.Window->Width(), h = f.Window->Height();
    struct Case {
        int X, Y, Result;
    };
    const Case cases[] = {{w - 1, h - 1, HTBOTTOMRIGHT}, {w - 9, h - 9, HTBOTTOMRIGHT}, {w - 10, h - 1, HTNOWHERE},
        {w - 1, h - 10, HTNOWHERE}, {0, 0, HTNOWHERE}, {0, h / 2, HTNOWHERE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        const qintptr point = qintptr(quint16(origin.X + c.X)) | (qintptr(quint16(origin.Y + c.Y)) << 16);
        EXPECT_EQ(f.Window->Perform(WM_NCHITTEST, 0, point), c.Result);
    }
}

TEST(VodCompactWindow, AnOutsideClickHidesThroughTheTimerAndTellsGroupAndPager)
{
    for (bool withMenu : {true, false}) {
        SCOPED_TRACE(withMenu ? "main menu" : "no menu");
        CompactForm f(withMenu);
        IVodRibbonPager* pager = RibbonPagerOf(f.Ribbon.Pager);
        pager->SetLastDroppedCompactBtn(nullptr);
        f.Group->CompactButton()->SetDown(true);

        // The click only starts the 1-ms timer: the window is still there.
        f.Window->close();
        EXPECT_TRUE(f.Window->Visible());
        ASSERT_TRUE(f.Window->HideTimer()->Enabled());
        EXPECT_EQ(f.Window->HideTimer()->Interval(), 1u);

        std::vector<int> heights;
        const int height = f.Form->Height();
        f.Form->OnResize = [&](TObject*) { heights.push_back(f.Form->Height()); };
        f.Window->HideTimer()->Timer();
        EXPECT_FALSE(f.Window->Visible());
        EXPECT_FALSE(f.Window->HideTimer()->Enabled());
        EXPECT_FALSE(f.Group->CompactButton()->Down());
        EXPECT_EQ(pager->LastDroppedCompactBtn(), f.Group->CompactButton());
        // "TBCompactWinHide" reaches the group: a form with a main menu lays out again.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(heights, withMenu ? (std::vector<int> {height + 1, height}) : std::vector<int> {});
        f.Form->OnResize = nullptr;

        // The button opens it again.
        f.Group->CompactButton()->Click();
        EXPECT_TRUE(f.Window->Visible());
    }
}

TEST(VodCompactWindow, ARealPressOutsideTheWindowStartsTheHide)
{
    // The control base takes the press before Qt's popup handling; the window closes itself.
    CompactForm f;
    ASSERT_EQ(QApplication::activePopupWidget(), f.Window);
    QTest::mousePress(f.Window, Qt::LeftButton, {}, QPoint(-20, f.Window->Height() + 20));
    EXPECT_TRUE(f.Window->HideTimer()->Enabled());
    f.Window->HideTimer()->Timer();
    EXPECT_FALSE(f.Window->Visible());
    // A press inside does not hide it.
    f.Group->CompactButton()->Click();
    ASSERT_TRUE(f.Window->Visible());
    QTest::mousePress(f.Window, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(f.Window->HideTimer()->Enabled());
    QTest::mouseRelease(f.Window, Qt::LeftButton, {}, QPoint(2, 2));
}

TEST(VodCompactWindow, StaysOpenWhileADropDownOfTheGroupIsOpen)
{
    // The menu is no component that tells the button when it goes: it outlives the button.
    TCheckingMenu menu;
    CompactForm f;
    f.Paste->SetDropDownButton(true);
    f.Paste->SetDropDownSplit(false);
    f.Paste->SetDropDownMenu(&menu);
    bool checked = false;
    menu.WhileOpen = [&] {
        ASSERT_TRUE(f.Paste->DroppedDown());
        f.Window->close();
        EXPECT_FALSE(f.Window->HideTimer()->Enabled());
        EXPECT_TRUE(f.Window->Visible());
        checked = true;
    };
    QTest::mouseClick(f.Paste, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(f.Window->Visible());
    // With the menu closed an outside click hides it.
    f.ClickOutside();
    EXPECT_FALSE(f.Window->Visible());
}

TEST(VodCompactWindow, CloseQueryAndHideOnDeActivateKeepItOpen)
{
    for (const char* name : {"close query refuses", "hide on deactivate off"}) {
        SCOPED_TRACE(name);
        CompactForm f;
        if (QLatin1String(name) == QLatin1String("close query refuses"))
            f.Window->OnCloseQuery = [](TObject*, bool& canClose) { canClose = false; };
        else
            f.Window->SetHideOnDeActivate(false);
        EXPECT_FALSE(f.Window->CanHide());
        f.ClickOutside();
        EXPECT_TRUE(f.Window->Visible());
        // The group still hides it.
        f.Group->HideCompactWindow();
        EXPECT_FALSE(f.Window->Visible());
        EXPECT_FALSE(f.Group->CompactButton()->Down());
    }
}

TEST(VodCompactWindow, TheGroupsCompactCloseQueryAssignedWhileCompactKeepsItOpen)
{
    // The popup was made before the handler was assigned.
    CompactForm f;
    ASSERT_TRUE(f.Window->Visible());
    bool refuse = true;
    f.Group->OnCompactCloseQuery = [&](TObject* sender, bool& canClose) {
        EXPECT_EQ(sender, f.Window);
        canClose = !refuse;
    };
    f.ClickOutside();
    EXPECT_TRUE(f.Window->Visible());
    refuse = false;
    f.ClickOutside();
    EXPECT_FALSE(f.Window->Visible());
}

TEST(VodCompactWindow, FreeingTheFormWithThePopupOpenLeavesNothingBehind)
{
    QPointer<TCompactWindow> window;
    {
        CompactForm f;
        window = f.Window;
        f.Window->close();
        ASSERT_TRUE(window->HideTimer()->Enabled());
    }
    EXPECT_TRUE(window.isNull());
    QCoreApplication::processEvents();
}

} // namespace
