// The check list box, the progress bar, the shape and a page control without tabs.
#include "platform/gui/CheckLst.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QListWidget>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The tests pass the host as owner and parent of their controls and never free those themselves,
// so the host has to stay in scope until the last use of a control.
std::unique_ptr<TWinControl> MakeHost()
{
    auto host = std::make_unique<TWinControl>(nullptr);
    host->SetBounds(0, 0, 400, 300);
    host->show();
    return host;
}

// A click on the check mark of item index.
void ClickCheckMark(TCheckListBox* list, int index)
{
    QListWidget* widget = list->ListWidget();
    const QRect row = widget->visualItemRect(widget->item(index));
    // The style works out where the mark lies from this option. It needs the row's rectangle and
    // the check indicator feature, or the result would not be the place of this item's mark.
    QStyleOptionViewItem option;
    option.initFrom(widget);
    option.rect = row;
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    const QRect mark = widget->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, widget);
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the list widget around it.
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, mark.center());
}

TEST(CheckListBox, UserTogglesOnlyEnabledItemsAndStatesFollowTheirIndex)
{
    auto host = MakeHost();
    auto* list = new TCheckListBox(host.get());
    list->SetParent(host.get());
    list->SetBounds(0, 0, 200, 120);
    int clicks = 0;
    list->OnClickCheck = [&](TObject*) { ++clicks; };
    // The objects are plain numbers cast to pointers. The test never follows them and only
    // compares the number again after the list has changed.
    list->Items()->AddObject(QStringLiteral("Core"), reinterpret_cast<TObject*>(intptr_t(1)));
    list->Items()->AddObject(QStringLiteral("Extras"), reinterpret_cast<TObject*>(intptr_t(2)));
    list->SetChecked(0, true);
    list->SetItemEnabled(0, false);
    list->SetChecked(1, true);
    // Pending events run first, so that the click helper measures a list that has been laid out.
    QApplication::processEvents();

    ClickCheckMark(list, 0);
    EXPECT_TRUE(list->Checked(0)) << "a disabled item keeps its mark";
    ClickCheckMark(list, 1);
    EXPECT_FALSE(list->Checked(1));
    // Only the user's click on the enabled item counts: the SetChecked calls above and the click
    // on the disabled item raised no event.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list->ListWidget()->item(1)->checkState(), Qt::Unchecked);

    // Code may change a disabled item; adding an item keeps the others' states.
    list->SetChecked(0, false);
    list->Items()->Add(QStringLiteral("Docs"));
    EXPECT_FALSE(list->Checked(0));
    EXPECT_FALSE(list->ItemEnabled(0));
    EXPECT_FALSE(list->Checked(2));
    EXPECT_EQ(reinterpret_cast<intptr_t>(list->Items()->Objects(1)), 2);
    // Three items have the indexes 0 to 2, so 3 is the first one refused.
    EXPECT_THROW(list->Checked(3), EListError);
    list->Clear();
    EXPECT_EQ(list->Count(), 0);
}

TEST(ProgressBar, PositionStaysWithinTheRange)
{
    auto host = MakeHost();
    auto* bar = new TProgressBar(host.get());
    bar->SetParent(host.get());
    const struct {
        int Max, Position, Expected;
    } cases[] = {{100, 50, 50}, {100, 150, 100}, {100, -5, 0}, {20000, 4096, 4096}};
    for (const auto& c : cases) {
        // Max goes first because Position is cut to the range of the moment. In the other order
        // the last row would cut 4096 to the earlier Max of 100.
        bar->SetMax(c.Max);
        bar->SetPosition(c.Position);
        EXPECT_EQ(bar->Position(), c.Expected) << c.Max << " " << c.Position;
        EXPECT_EQ(bar->Bar()->value(), c.Expected);
    }
    // QProgressBar shows a busy animation when its minimum and maximum are both 0, so a Max of 0
    // has to reach it as 1.
    bar->SetMax(0);
    EXPECT_EQ(bar->Bar()->maximum(), 1) << "an empty range is an empty bar, not a busy one";
    bar->SetMax(1000);
    bar->SetPosition(800);
    bar->SetMax(500);
    EXPECT_EQ(bar->Position(), 500) << "a lower Max pulls Position down";
}

TEST(Shape, OutlineWithThePenAndFillWithTheBrush)
{
    auto host = MakeHost();
    auto* shape = new TShape(host.get());
    shape->SetParent(host.get());
    shape->SetBounds(10, 10, 20, 12);
    shape->Pen()->SetColor(clRed);
    shape->Brush()->SetColor(clBlue);
    QApplication::processEvents();
    // The grabbed area equals the shape's bounds, so (0, 0) and (19, 11) are its first and last
    // pixels. Both being red shows that the outline lies inside the bounds.
    const QImage rectangle = host->grab(QRect(10, 10, 20, 12)).toImage();
    EXPECT_EQ(rectangle.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(rectangle.pixelColor(19, 11), QColor(Qt::red));
    EXPECT_EQ(rectangle.pixelColor(10, 6), QColor(Qt::blue));
    // A square takes the smaller side, centred: columns 4..15.
    shape->SetShape(stSquare);
    QApplication::processEvents();
    const QImage square = host->grab(QRect(10, 10, 20, 12)).toImage();
    EXPECT_EQ(square.pixelColor(4, 0), QColor(Qt::red));
    EXPECT_EQ(square.pixelColor(15, 11), QColor(Qt::red));
    // The square's side is 12, which leaves (20 - 12) / 2 = 4 columns free on each side. Column 2
    // is in that margin and must not be filled.
    EXPECT_NE(square.pixelColor(2, 6), QColor(Qt::blue));
    EXPECT_EQ(square.pixelColor(10, 6), QColor(Qt::blue));
}

TEST(PageControl, FlatButtonsWithoutVisibleTabsGiveTheSheetTheWholeArea)
{
    auto host = MakeHost();
    auto* pages = new TPageControl(host.get());
    pages->SetParent(host.get());
    pages->SetBounds(0, 0, 329, 265);
    pages->SetStyle(tsFlatButtons);
    auto* sheet = new TTabSheet(host.get());
    sheet->SetPageControl(pages);
    sheet->SetTabVisible(false);
    // With its tab hidden the sheet starts at the control's own corner and has its full size, with
    // no row or border taken off.
    EXPECT_EQ(sheet->BoundsRect(), QRect(0, 0, 329, 265));
    sheet->SetTabVisible(true);
    EXPECT_GT(sheet->Top(), 0) << "a visible tab takes its row";
}

} // namespace
