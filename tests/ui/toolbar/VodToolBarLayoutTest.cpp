// The toolbar's item placement and sizing: rows of items after the grip, the caption's room,
// the full and minimum lengths, rectangles and hit tests (ribbon groups:
// VodToolBarRibbonGroupTest.cpp).
#include "ToolBarTestSupport.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/toolbar/VodToolBarButtons.h"

#include <gtest/gtest.h>

namespace {

// Collects the left and top of each item in the order given, so one comparison with a list of
// points checks a whole row or column and a failure prints all the places at once.
std::vector<QPoint> Places(const std::vector<TControl*>& items)
{
    std::vector<QPoint> places;
    for (const TControl* item : items)
        places.push_back({item->Left(), item->Top()});
    return places;
}

TEST(VodToolBarLayout, ItemsFollowTheGripInARow)
{
    ToolBarForm f;
    std::vector<TControl*> items {f.Add(23, 22), f.Add(23, 22), f.Add(23, 22)};
    // Grip 7 + 2, then the items; the right handle's 14 closes the row.
    EXPECT_EQ(Places(items), (std::vector<QPoint> {{9, 2}, {32, 2}, {55, 2}}));
    EXPECT_EQ(f.Bar->MaxLength(), 9 + 69 + 14);
    EXPECT_EQ(f.Bar->Width(), 92);
    EXPECT_EQ(f.Bar->Constraints()->MaxWidth(), 92);
    EXPECT_EQ(f.Bar->Constraints()->MinWidth(), 60);
    // Thickness: the tallest item + 4, never below 26.
    EXPECT_EQ(f.Bar->Height(), 26);
    // Nothing asks for a new layout here: changing an item's height is enough to resize the
    // toolbar. The 22 pixel items gave 22 + 4 = 26, the new tallest gives 30 + 4 = 34.
    items[1]->SetHeight(30);
    EXPECT_EQ(f.Bar->Height(), 34);
}

TEST(VodToolBarLayout, CaptionOnTopMakesRoomAbove)
{
    ToolBarForm f;
    TFixedItem* item = f.Add(23, 22);
    f.Bar->SetShowCaption(true);
    EXPECT_EQ(item->Top(), f.Bar->CaptionHeight() + 2);
    EXPECT_EQ(f.Bar->Height(), 26 + f.Bar->CaptionHeight());
    // Below the items the caption takes no room above them.
    f.Bar->SetCaptionPosition(cpBottom);
    EXPECT_EQ(item->Top(), 2);
    // The caption starts where the content ends, at 26, and is 16 pixels high. The two rectangles
    // share that edge without overlapping.
    EXPECT_EQ(f.Bar->GetCaptionRect(), Rect(0, 26, f.Bar->Width(), 42));
    EXPECT_EQ(f.Bar->GetContentRect(), Rect(0, 0, f.Bar->Width(), 26));
}

TEST(VodToolBarLayout, LengthsWithoutVisibleItems)
{
    struct Case {
        const char* name;
        int items;
        int expected;
    };
    // No items: the minimum length 60; only hidden items: 15 + the right handle's 14.
    for (const Case& c : {Case {"no items", 0, 60}, Case {"hidden items", 2, 29}}) {
        SCOPED_TRACE(c.name);
        ToolBarForm f;
        for (int i = 0; i < c.items; ++i)
            f.Add(23, 22)->SetVisible(false);
        // Lays out explicitly, because the case with no items never adds anything that could start
        // a layout.
        f.Bar->PositionToolBarControls(true);
        EXPECT_EQ(f.Bar->MaxLength(), c.expected);
        EXPECT_EQ(f.Bar->Constraints()->MinWidth(), c.expected);
        EXPECT_EQ(f.Bar->Width(), c.expected);
    }
}

TEST(VodToolBarLayout, HiddenItemsParkBelowAndAHiddenToolBarHasNoLength)
{
    ToolBarForm f;
    TFixedItem* first = f.Add(23, 22);
    TFixedItem* hidden = f.Add(40, 22);
    TFixedItem* last = f.Add(23, 22);
    hidden->SetVisible(false);
    EXPECT_EQ(hidden->Top(), f.Bar->Height() + 2);
    // The 40 pixels of the hidden item leave no gap: the last item starts at 9 + 23 = 32, directly
    // after the first.
    EXPECT_EQ(last->Left(), first->Left() + 23);
    EXPECT_FALSE(hidden->isVisible());

    f.Bar->SetVisible(false);
    // A hidden toolbar reports the length 0, not the 29 that a visible toolbar with only hidden
    // items gets.
    f.Bar->UpdateToolBarSize();
    EXPECT_EQ(f.Bar->MaxLength(), 0);
}

TEST(VodToolBarLayout, WithoutAutoPositionItemsStayWhereTheyAre)
{
    ToolBarForm f;
    TFixedItem* item = f.Add(23, 22);
    f.Bar->SetAutoPositionControls(false);
    // Switching off the positioning switches off the automatic size as well. Otherwise the toolbar
    // would still size itself by a row that it no longer arranges.
    EXPECT_FALSE(f.Bar->AutoSize());
    item->SetBounds(100, 1, 23, 22);
    f.Add(30, 22)->SetBounds(140, 3, 30, 22);
    // Even an explicit layout must leave the places alone, including the uneven tops 1 and 3 that
    // a row would have set to 2.
    f.Bar->PositionToolBarControls(true);
    EXPECT_EQ(item->Left(), 100);
    EXPECT_EQ(item->Top(), 1);
    EXPECT_EQ(f.Bar->ToolBarControls(1)->Left(), 140);
}

TEST(VodToolBarLayout, VerticalToolBarStacksItemsDown)
{
    ToolBarForm f;
    std::vector<TControl*> items {f.Add(23, 22), f.Add(23, 20)};
    f.Bar->SetPosition(daLeft);
    // In a column the heights add up: the first item starts after the grip at 9, the second at 9 +
    // 22 = 31, and 31 + 20 + 14 gives the length 65.
    EXPECT_EQ(Places(items), (std::vector<QPoint> {{2, 9}, {2, 31}}));
    EXPECT_EQ(f.Bar->MaxLength(), 9 + 42 + 14);
    EXPECT_EQ(f.Bar->Height(), 65);
    f.Bar->PositionToolBarControls(true);
    // The thickness now comes from the widest item, 23 + 4 = 27, which is just above the lower
    // limit of 26.
    EXPECT_EQ(f.Bar->Width(), 27);
    // Back to a row: the lengths swap back.
    f.Bar->SetPosition(daTop);
    EXPECT_EQ(Places(items), (std::vector<QPoint> {{9, 2}, {32, 2}}));
    EXPECT_EQ(f.Bar->Width(), 9 + 46 + 14);
}

TEST(VodToolBarLayout, RightHandleAndGripDecideTheEnds)
{
    ToolBarForm f;
    f.Add(23, 22);
    f.Bar->SetShowRightHandle(false);
    // Without the right handle a margin of 4 closes the row in place of the 14, so one item gives
    // 9 + 23 + 4 = 36.
    EXPECT_EQ(f.Bar->MaxLength(), 9 + 23 + 4);
    EXPECT_EQ(f.Bar->ScaledRightHandleWidth(), 4);
    f.Bar->SetDragGripStyle(dsNone);
    // With no grip the items start at the plain margin of 2 instead of 9.
    EXPECT_EQ(f.Bar->ToolBarControls(0)->Left(), 2);
}

TEST(VodToolBarLayout, RectanglesAndHitTests)
{
    ToolBarForm f;
    f.Add(23, 22);
    const int width = f.Bar->Width();
    EXPECT_TRUE(f.Bar->PtInDragGrip({0, 10}));
    EXPECT_TRUE(f.Bar->PtInDragGrip({6, 25}));
    // The grip is 7 pixels wide, so x = 6 is the last pixel inside and 7 the first outside. The
    // handle below is tested the same way at its inner edge, 14 pixels from the end.
    EXPECT_FALSE(f.Bar->PtInDragGrip({7, 10}));
    EXPECT_TRUE(f.Bar->PtInRightHandle({width - 14, 0}));
    EXPECT_FALSE(f.Bar->PtInRightHandle({width - 15, 0}));
    // Fixed toolbars have no floating caption buttons, and no caption option button while
    // the right handle shows.
    EXPECT_EQ(f.Bar->GetCloseButtonRect(), Rect(0, 0, 0, 0));
    EXPECT_FALSE(f.Bar->PtInFloatingCaption({20, 5}));
    f.Bar->SetShowCaption(true);
    EXPECT_EQ(f.Bar->GetCaptionOptionButtonRect(), Rect(-1, -1, -1, -1));
    f.Bar->SetShowRightHandle(false);
    const TRect caption = f.Bar->GetCaptionRect();
    EXPECT_EQ(f.Bar->GetCaptionOptionButtonRect(),
        Rect(caption.Right - 16 + 1, caption.Top + 2, caption.Right - 1, caption.Bottom - 1));
    // The caption is showing at this point, yet the thickness asked for with false is the bare 26
    // of the item row.
    EXPECT_EQ(f.Bar->GetDockedThickness(false), 26);
}

TEST(VodToolBarLayout, ImagesResizeTheButtonsAndTheToolBar)
{
    ToolBarForm f;
    TImageList* images = ImageList(f.Form, 32);
    auto* button = new TVodToolBarButton(f.Form);
    button->SetImageIndex(0);
    f.Bar->AddToolBarControl(button);
    TFixedItem* after = f.Add(23, 22);
    f.Bar->SetImages(images);
    EXPECT_GE(button->Height(), 32);
    EXPECT_EQ(f.Bar->Height(), button->Height() + 4);
    // The following item moves along with the button's new width, so the images change the whole
    // row and not only the button that draws one.
    EXPECT_EQ(after->Left(), 9 + button->Width());
    EXPECT_EQ(f.Bar->MaxLength(), 9 + button->Width() + 23 + 14);
    // Without images the button shrinks back and the toolbar with it.
    f.Bar->SetImages(nullptr);
    EXPECT_LT(button->Height(), 32);
    EXPECT_EQ(f.Bar->Height(), std::max(26, button->Height() + 4));
}

} // namespace
