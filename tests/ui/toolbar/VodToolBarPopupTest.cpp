// The toolbar library's popup menus: panel widths, sub-popups opening beside their item
// (to the left near the work area's right edge), hover across levels, auto-check items
// and the bounds-checked list.
#include "ui/toolbar/VodToolBarPopup.h"
#include "ToolBarTestSupport.h"
#include "platform/core/Timer.h"
#include "platform/gui/ActnList.h"
#include "ui/controls/VodMenuStylers.h"
#include "ui/toolbar/VodToolBarButtons.h"

#include <QCursor>
#include <QPointer>

namespace {

// A popup window of a shown form, with a menu styler; the work area pinned to 1024 x 768.
struct PopupFixture {
    PopupFixture()
    {
        // The pointer starts away from the popup: one left over its items by a test before
        // would not move onto them, so they would never become hot.
        QCursor::setPos(-1000, -1000);
        Screen->SetScreenSizeForTest(1024, 768);
        f.ShowActive();
        Styler = new TVodMenuStyler(f.Form);
        Window = new TATBPopupWindow(f.Form, 0);
        Window->SetUpAsPopup(f.Form);
        Window->CreateItems();
        Window->PopupPanel()->SetVodMenuStyler(Styler);
        Window->PopupPanel()->SetShowIconBar(true);
    }
    ~PopupFixture() { Screen->ClearScreenSizeForTest(); }
    TATBPopupPanel* Panel() const { return Window->PopupPanel(); }
    int TextWidth(const QString& text) const
    {
        Panel()->Canvas()->SetFont(Panel()->Font());
        return Panel()->Canvas()->TextWidth(text);
    }
    void ShowAt(int x, int y)
    {
        Panel()->ArrangeItems();
        Window->SetWindowSize();
        Window->SetBounds(x, y, Window->Width(), Window->Height());
        Window->Show();
        QApplication::processEvents();
    }

    ToolBarForm f;
    TCustomVodMenuStyler* Styler;
    TATBPopupWindow* Window;
};

} // namespace

TEST(VodToolBarPopup, ShortCaptionsMakeTheMinimumWidthPlusBarsAndMargins)
{
    PopupFixture p;
    p.Window->Items()->Add()->SetCaption(QStringLiteral("A"));
    p.Window->Items()->Add()->SetCaption(QStringLiteral("B"));
    p.Panel()->ArrangeItems();
    const int iconBar = p.Styler->IconBar()->Size();
    EXPECT_EQ(p.Panel()->Width(), 70 + iconBar + 2 * 2);
    // Rows ItemHeight high with a 2-pixel gap; the panel ends after the last gap.
    const int h = p.Panel()->ItemHeight();
    EXPECT_EQ(p.Window->Items()->GetItem(1)->BoundRect(), (TRect {2, 2 + h + 2, 2 + 70 + iconBar, 2 + 2 * h + 2}));
    EXPECT_EQ(p.Panel()->Height(), 2 + 2 * (h + 2));
}

TEST(VodToolBarPopup, EachItemWithChildrenWidensByThirty)
{
    PopupFixture p;
    p.Panel()->SetShowIconBar(false);
    const QString caption = QStringLiteral("A rather long caption here");
    for (int i = 0; i < 2; ++i) {
        TATBMenuItem* item = p.Window->Items()->Add();
        item->SetCaption(caption);
        item->Add()->SetCaption(QStringLiteral("child"));
    }
    p.Panel()->ArrangeItems();
    ASSERT_GT(p.TextWidth(caption) + 7, 70);
    EXPECT_EQ(p.Panel()->Width() - 2 * 2, p.TextWidth(caption) + 7 + 60);
}

TEST(VodToolBarPopup, SubPopupOpensBesideItsItemOrLeftNearTheRightEdge)
{
    struct Case {
        int x, y;
        bool left;
        bool movedUp;
    };
    for (const Case c : {Case {100, 100, false, false}, Case {960, 100, true, false}, Case {100, 740, false, true}}) {
        SCOPED_TRACE(c.x * 1000 + c.y);
        PopupFixture p;
        TATBMenuItem* parent = p.Window->Items()->Add();
        parent->SetCaption(QStringLiteral("Bar"));
        for (int i = 0; i < 3; ++i)
            parent->Add()->SetCaption(QStringLiteral("Item %1").arg(i));
        p.ShowAt(c.x, c.y);
        const TRect r = parent->BoundRect();
        QTest::mouseMove(p.Panel(), QPoint(r.Left + 5, r.Top + 5));
        EXPECT_EQ(p.Panel()->HotItem(), 0);
        TATBPopupWindow* sub = p.Panel()->ItemPopup();
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(sub->isVisible());
        EXPECT_EQ(p.Panel()->PopupItem(), 0);
        EXPECT_FALSE(p.Window->HideOnDeActivate());
        const QPoint itemScreen = p.Panel()->mapToGlobal(QPoint(r.Left, r.Top));
        if (c.left)
            EXPECT_EQ(sub->Left(), itemScreen.x() - sub->Width());
        else
            EXPECT_EQ(sub->Left(), itemScreen.x() + r.Width() + 2);
        if (c.movedUp)
            EXPECT_EQ(sub->Top() + sub->Height(), 768 - 2);
        else
            EXPECT_EQ(sub->Top(), itemScreen.y());
        EXPECT_EQ(sub->windowType(), Qt::Popup);
    }
}

TEST(VodToolBarPopup, AnotherItemClosesTheSubPopupAndLeavingKeepsTheHotItem)
{
    PopupFixture p;
    TATBMenuItem* first = p.Window->Items()->Add();
    first->SetCaption(QStringLiteral("First"));
    first->Add()->SetCaption(QStringLiteral("x"));
    p.Window->Items()->Add()->SetCaption(QStringLiteral("Second"));
    p.ShowAt(100, 100);
    const TRect r0 = first->BoundRect();
    QTest::mouseMove(p.Panel(), QPoint(r0.Left + 5, r0.Top + 5));
    TATBPopupWindow* sub = p.Panel()->ItemPopup();
    ASSERT_TRUE(sub && sub->isVisible());

    // Leaving the panel while the sub-popup is open keeps the hot item.
    p.Panel()->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(p.Panel()->HotItem(), 0);

    // The sub-popup grabs the pointer: a move over the second item reaches the parent panel
    // through it and closes the sub-popup.
    const TRect r1 = p.Window->Items()->GetItem(1)->BoundRect();
    QTest::mouseMove(p.Panel(), QPoint(r1.Left + 5, r1.Top + 5));
    EXPECT_EQ(p.Panel()->HotItem(), 1);
    EXPECT_FALSE(sub->isVisible());
    EXPECT_EQ(p.Panel()->PopupItem(), -1);
    EXPECT_TRUE(p.Window->HideOnDeActivate());

    // Without a sub-popup, leaving clears the hot item.
    p.Panel()->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(p.Panel()->HotItem(), -1);
}

TEST(VodToolBarPopup, SubPopupDeactivationHidesItsParents)
{
    PopupFixture p;
    TATBMenuItem* first = p.Window->Items()->Add();
    first->SetCaption(QStringLiteral("First"));
    first->Add()->SetCaption(QStringLiteral("x"));
    int deactivated = 0;
    p.Window->OnDeActivateHide = [&](TObject*) { ++deactivated; };
    p.ShowAt(100, 100);
    QTest::mouseMove(p.Panel(), QPoint(first->BoundRect().Left + 5, first->BoundRect().Top + 5));
    TATBPopupWindow* sub = p.Panel()->ItemPopup();
    ASSERT_TRUE(sub && sub->isVisible());
    // The parent with an open child ignores Qt's close; the child starts its hide timer.
    p.Window->close();
    EXPECT_TRUE(p.Window->isVisible());
    EXPECT_FALSE(p.Window->HideTimer()->Enabled());
    sub->close();
    EXPECT_TRUE(sub->isVisible());
    ASSERT_TRUE(sub->HideTimer()->Enabled());
    EXPECT_EQ(sub->HideTimer()->Interval(), 1u);
    sub->HideTimer()->Timer();
    EXPECT_FALSE(sub->isVisible());
    EXPECT_FALSE(p.Window->isVisible());
    EXPECT_EQ(deactivated, 1);
    EXPECT_EQ(p.Panel()->HotItem(), -1);
}

TEST(VodToolBarPopup, UntickingHidesTheLinkedButtonAndTheTickFollowsItsVisibility)
{
    PopupFixture p;
    TFixedItem* button = p.f.Add(30, 22);
    TATBMenuItem* item = p.Window->Items()->Add();
    item->SetCaption(QStringLiteral("Button"));
    item->SetAutoCheck(true);
    item->SetChecked(true);
    item->SetObjects(button);
    p.ShowAt(100, 100);
    const TRect r = item->BoundRect();
    QTest::mouseClick(p.Panel(), Qt::LeftButton, {}, QPoint(r.Left + 30, r.Top + 5));
    EXPECT_FALSE(button->Visible());
    EXPECT_FALSE(item->Checked());
    QTest::mouseClick(p.Panel(), Qt::LeftButton, {}, QPoint(r.Left + 30, r.Top + 5));
    EXPECT_TRUE(button->Visible());
    EXPECT_TRUE(item->Checked());
    // A tick out of step with the control takes the control's state after the toggle.
    item->SetChecked(true);
    button->SetVisible(false);
    p.Panel()->ToggleCheck(0);
    EXPECT_TRUE(button->Visible());
    EXPECT_TRUE(item->Checked());
    // Invalid indexes and items without a control do nothing.
    p.Panel()->ToggleCheck(5);
    item->SetObjects(nullptr);
    p.Panel()->ToggleCheck(0);
    EXPECT_TRUE(item->Checked());
}

TEST(VodToolBarPopup, CornerDragResizesTheWindow)
{
    PopupFixture p;
    p.Window->Items()->Add()->SetCaption(QStringLiteral("A"));
    p.ShowAt(100, 100);
    const QSize before = p.Window->size();
    const QPoint corner(before.width() - 3, before.height() - 3);
    QTest::mousePress(p.Panel(), Qt::LeftButton, {}, corner);
    QTest::mouseMove(p.Panel(), corner + QPoint(20, 10));
    QTest::mouseRelease(p.Panel(), Qt::LeftButton, {}, corner + QPoint(20, 10));
    EXPECT_EQ(p.Window->size(), before + QSize(20, 10));
}

TEST(VodToolBarPopup, MenuItemTreeAndList)
{
    TATBMenuItem root;
    TATBMenuItem* child = root.Add();
    EXPECT_EQ(child->ParentItem(), &root);
    EXPECT_TRUE(root.HasChildren());
    EXPECT_EQ(root.GetItem(0), child);
    try {
        root.GetItem(1);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Index out of bounds in list read access"));
    }
    root.RemoveItem(0);
    EXPECT_EQ(root.Count(), 1);
    root.Clear();
    EXPECT_FALSE(root.HasChildren());
}

TEST(VodToolBarPopup, RowsShowTheImagesOfTheirActionsInAnImageBar)
{
    PopupFixture p;
    p.Window->SetVodToolBar(p.f.Bar);
    // A 16 x 16 red picture in the action list's images; the toolbar has none.
    TImageList* images = ImageList(p.f.Form, 16);
    TBitmap red;
    red.SetSize(16, 16);
    red.Canvas()->Brush()->SetColor(clRed);
    red.Canvas()->FillRect(TRect {0, 0, 16, 16});
    images->Add(&red, nullptr);
    auto* actions = new TActionList(p.f.Form);
    actions->SetImages(images);
    auto* action = new TAction(p.f.Form);
    action->SetActionList(actions);
    action->SetImageIndex(0);
    auto* button = new TVodToolBarButton(p.f.Form);
    button->SetParent(p.f.Bar);
    button->SetAction(action);
    ASSERT_EQ(button->ImageIndex(), 0);

    TATBMenuItem* item = p.Window->Items()->Add();
    item->SetCaption(QStringLiteral("A"));
    item->SetObjects(button);
    p.ShowAt(100, 100);
    EXPECT_TRUE(p.Panel()->ShowImageBar());
    const int iconBar = p.Styler->IconBar()->Size();
    EXPECT_EQ(p.Panel()->Width(), 70 + iconBar + 20 + 2 * 2);
    const TRect r = item->BoundRect();
    const QImage shown = p.Panel()->grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(r.Left + iconBar + 10, (r.Top + r.Bottom) / 2)), QColor(Qt::red));
}
