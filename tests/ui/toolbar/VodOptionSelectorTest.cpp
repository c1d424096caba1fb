// The option window of a toolbar: the hidden-items panel's layout and entries, the
// separator line, the "Add or Remove Buttons" popup and its placement, and unticking an item.
#include "ui/toolbar/VodOptionSelector.h"
#include "ToolBarTestSupport.h"
#include "platform/core/Timer.h"
#include "platform/gui/Menus.h"
#include "ui/toolbar/VodToolBarButtons.h"

namespace {

// An option window of a shown toolbar form, with its control selector panel; the work area
// pinned to 1024 x 768.
struct OptionFixture {
    OptionFixture()
    {
        Screen->SetScreenSizeForTest(1024, 768);
        f.Bar->SetCaption(QStringLiteral("Standard"));
        f.ShowActive();
        Window = new TOptionSelectorWindow(f.Bar, 0);
        Window->SetUpAsPopup(f.Bar);
        Window->SetVodToolBar(f.Bar);
        Panel = new TControlSelectorPanel(Window);
        Panel->SetParent(Window);
        Panel->SetVodToolBar(f.Bar);
        Window->SetOptionsPanel(Panel);
    }
    ~OptionFixture() { Screen->ClearScreenSizeForTest(); }
    void ShowAt(int x, int y)
    {
        Panel->MeasureEntries();
        Panel->ArrangeControls();
        Window->SetWindowSize();
        Window->SetBounds(x, y, Window->Width(), Window->Height());
        Window->Show();
        QApplication::processEvents();
    }

    ToolBarForm f;
    TOptionSelectorWindow* Window;
    TControlSelectorPanel* Panel;
};

} // namespace

TEST(VodOptionSelector, PanelWithoutItemsShowsOnlyItsEntries)
{
    OptionFixture o;
    o.Panel->ArrangeControls();
    const int entry = o.Panel->AddAndRemoveBtn().Height();
    // No options menu and no customizer: no "Options" entry, no 8-pixel gap.
    EXPECT_FALSE(o.Panel->ShowOptionsBtn());
    EXPECT_EQ(o.Panel->OptionsBtn().BRect(), TRect {});
    EXPECT_EQ(o.Panel->Width(), 130 + 2 * 3);
    EXPECT_EQ(o.Panel->Height(), 3 + entry + 3);
    EXPECT_EQ(o.Panel->AddAndRemoveBtn().BRect(), (TRect {3, 3, 133, 3 + entry}));
    EXPECT_EQ(o.Panel->SeparatorY(), -1);
    EXPECT_FALSE(o.Panel->IsEmpty());
    o.Panel->SetShowAddAndRemoveBtn(false);
    EXPECT_TRUE(o.Panel->IsEmpty());
}

TEST(VodOptionSelector, ItemsFlowInLinesAboveTheEntries)
{
    OptionFixture o;
    TPopupMenu menu(o.f.Form);
    o.Panel->SetOptionsMenu(&menu);
    auto* a = new TFixedItem(o.f.Form, 60, 22);
    auto* b = new TFixedItem(o.f.Form, 60, 22);
    auto* wide = new TFixedItem(o.f.Form, 200, 30);
    EXPECT_EQ(o.Panel->AddControl(a), 0);
    EXPECT_EQ(o.Panel->AddControl(b), 1);
    EXPECT_EQ(o.Panel->AddControl(a), 0);
    EXPECT_EQ(o.Panel->AddControl(nullptr), -1);
    o.Panel->ArrangeControls();
    // Two 60-pixel items share the 130-pixel line.
    EXPECT_EQ(a->BoundsRect(), QRect(3, 3, 60, 22));
    EXPECT_EQ(b->BoundsRect(), QRect(63, 3, 60, 22));
    const int entry = o.Panel->AddAndRemoveBtn().Height();
    EXPECT_EQ(o.Panel->Height(), 3 + 22 + 2 * entry + 8 + 3);
    // The line lies 4 below the items, in the middle of the gap.
    EXPECT_EQ(o.Panel->SeparatorY(), 3 + 22 + 4);
    EXPECT_EQ(o.Panel->OptionsBtn().BRect().Top, 3 + 22 + 8);

    // The widest item makes the panel its width + 6 and wraps the others.
    o.Panel->AddControl(wide);
    o.Panel->ArrangeControls();
    EXPECT_EQ(o.Panel->Width(), 200 + 6);
    EXPECT_EQ(wide->BoundsRect(), QRect(3, 3 + 22, 200, 30));
    o.Panel->RemoveControl(wide);
    EXPECT_EQ(o.Panel->ControlList().Count(), 2);
    EXPECT_EQ(o.Panel->Width(), 130 + 6);
}

TEST(VodOptionSelector, SeparatorCopiesLeaveWhenTheWindowHides)
{
    OptionFixture o;
    TVodToolBarSeparator separator(o.f.Form);
    separator.SetLineColor(clRed);
    o.Panel->AddSeparatorCopy(&separator);
    ASSERT_EQ(o.Panel->ControlList().Count(), 1);
    auto* copy = static_cast<TVodToolBarSeparator*>(o.Panel->ControlList().ItemsEx(0));
    EXPECT_EQ(copy->LineColor(), clRed);
    o.ShowAt(100, 100);
    o.Window->Hide();
    EXPECT_EQ(o.Panel->ControlList().Count(), 0);
}

TEST(VodOptionSelector, HoveringAddOrRemoveOpensTheItemListBesideIt)
{
    struct Case {
        int x, y;
        bool left, movedUp;
    };
    for (const Case c : {Case {100, 100, false, false}, Case {900, 100, true, false}, Case {100, 750, false, true}}) {
        SCOPED_TRACE(c.x * 1000 + c.y);
        OptionFixture o;
        o.f.Add(30, 22)->SetName(QStringLiteral("One"));
        o.f.Add(30, 22)->SetName(QStringLiteral("Two"));
        o.ShowAt(c.x, c.y);
        const TRect r = o.Panel->AddAndRemoveBtn().BRect();
        QTest::mouseMove(o.Panel, QPoint(r.Left + 5, r.Top + 5));
        // The entry stays down while its popup is open.
        EXPECT_TRUE(o.Panel->AddAndRemoveBtnDown());
        TATBPopupWindow* popup = o.Panel->AddAndRemovePopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->isVisible());
        EXPECT_FALSE(o.Window->HideOnDeActivate());
        // One item for the toolbar, its children the toolbar's items.
        TATBMenuItem* root = popup->Items();
        ASSERT_EQ(root->Count(), 1);
        EXPECT_EQ(root->GetItem(0)->Caption(), QStringLiteral("Standard"));
        ASSERT_EQ(root->GetItem(0)->Count(), 2);
        EXPECT_EQ(root->GetItem(0)->GetItem(1)->Caption(), QStringLiteral("Two"));
        const QPoint entry = o.Panel->mapToGlobal(QPoint(r.Left, r.Top));
        EXPECT_EQ(popup->Left(), c.left ? entry.x() - popup->Width() : entry.x() + r.Width());
        if (c.movedUp)
            EXPECT_EQ(popup->Top() + popup->Height(), 768 - 2);
        else
            EXPECT_EQ(popup->Top(), entry.y());
    }
}

TEST(VodOptionSelector, UntickingAnItemHidesItInTheToolBar)
{
    OptionFixture o;
    TFixedItem* one = o.f.Add(30, 22);
    one->SetName(QStringLiteral("One"));
    o.ShowAt(100, 100);
    const TRect r = o.Panel->AddAndRemoveBtn().BRect();
    QTest::mouseMove(o.Panel, QPoint(r.Left + 5, r.Top + 5));
    TATBPopupWindow* popup = o.Panel->AddAndRemovePopup();
    ASSERT_TRUE(popup && popup->isVisible());
    TATBPopupPanel* panel = popup->PopupPanel();
    const TRect top = popup->Items()->GetItem(0)->BoundRect();
    QTest::mouseMove(panel, QPoint(top.Left + 5, top.Top + 5));
    TATBPopupWindow* list = panel->ItemPopup();
    ASSERT_TRUE(list && list->isVisible());
    TATBMenuItem* item = popup->Items()->GetItem(0)->GetItem(0);
    EXPECT_TRUE(item->Checked());
    const TRect row = item->BoundRect();
    QTest::mouseClick(list->PopupPanel(), Qt::LeftButton, {}, QPoint(row.Left + 30, row.Top + 5));
    EXPECT_FALSE(one->Visible());
    EXPECT_FALSE(item->Checked());

    // The list losing the activation hides every level up to the option window.
    list->close();
    list->HideTimer()->Timer();
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(o.Window->isVisible());
    EXPECT_FALSE(o.Panel->AddAndRemoveBtnDown());
}
