// The toolbar's options: the item-list operations, update batching, the version, setters
// with their layout effects (ribbon groups: VodToolBarRibbonGroupTest.cpp).
#include "ToolBarTestSupport.h"
#include "platform/core/Properties.h"
#include "platform/core/Timer.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarStylers.h"

namespace {

// Items sit side by side with no gap: the first starts at x = 9 and each next one where the one
// before it ends. The Left checks below therefore show that the list operation ran the layout as
// well as changing the order.
TEST(VodToolBarOptions, AddInsertAndMoveItems)
{
    ToolBarForm f;
    TFixedItem* a = f.Add(20, 22);
    TFixedItem* b = f.Add(30, 22);
    EXPECT_EQ(f.Bar->AddToolBarControl(nullptr), -1);
    // An item, a child of the toolbar already, is refused.
    EXPECT_EQ(f.Bar->AddToolBarControl(a), -1);

    // A new control goes last, whatever its position.
    auto* c = new TFixedItem(f.Form, 25, 22);
    // Success returns the new item's index, here 2 after a and b, where the refusals above return
    // -1.
    EXPECT_EQ(f.Bar->AddToolBarControl(c), 2);
    EXPECT_EQ(c->Left(), 9 + 20 + 30);

    auto* d = new TFixedItem(f.Form, 15, 22);
    f.Bar->InsertToolBarControl(1, d);
    EXPECT_EQ(ListOf(f.Bar), (std::vector<TControl*> {a, d, b, c}));
    EXPECT_EQ(d->Left(), 9 + 20);

    // Equal or out-of-range indexes change nothing.
    for (auto [from, to] : std::vector<std::pair<int, int>> {{1, 1}, {-1, 2}, {0, 4}, {4, 0}}) {
        // With four items the valid indexes are 0 to 3, so 4 is the first one past the end. It is
        // tried as source and as target.
        f.Bar->MoveToolBarControl(from, to);
        EXPECT_EQ(ListOf(f.Bar), (std::vector<TControl*> {a, d, b, c}));
    }
    // The other three keep their order and move one place to the right.
    f.Bar->MoveToolBarControl(3, 0);
    EXPECT_EQ(ListOf(f.Bar), (std::vector<TControl*> {c, a, d, b}));
    EXPECT_EQ(c->Left(), 9);
    // The moved item left the recently used list.
    const auto& recent = f.Bar->RecentlyUsedControls();
    EXPECT_EQ(std::find(recent.begin(), recent.end(), c), recent.end());
    f.Bar->MoveUpInRUList(b);
    EXPECT_EQ(f.Bar->RecentlyUsedControls().front(), b);
}

TEST(VodToolBarOptions, NestedUpdatesRepaintOnceAtTheEnd)
{
    ToolBarForm f;
    TFixedItem* item = f.Add(23, 22);
    f.ShowActive();
    // The paints caused by showing the form must run before the counter is reset, or they would be
    // counted as the batch's own.
    QCoreApplication::processEvents();
    f.Bar->Paints = 0;

    f.Bar->BeginUpdate();
    f.Bar->BeginUpdate();
    EXPECT_EQ(f.Bar->UpdateCount(), 2);
    f.Bar->Invalidate();
    f.Bar->Repaint();
    // Layout waits too.
    f.Add(30, 22);
    // The item is in the list already but has not been placed yet. It gets its position from the
    // outermost EndUpdate.
    EXPECT_EQ(f.Bar->ToolBarControls(1)->Left(), 0);
    f.Bar->EndUpdate();
    QCoreApplication::processEvents();
    // The inner EndUpdate only lowers the count from 2 to 1. Events are processed first so that a
    // paint requested too early would show up here.
    EXPECT_EQ(f.Bar->Paints, 0);
    f.Bar->EndUpdate();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.Bar->Paints, 1);
    EXPECT_EQ(f.Bar->ToolBarControls(1)->Left(), item->Left() + 23);

    // A hidden toolbar counts nothing.
    f.Bar->SetVisible(false);
    f.Bar->BeginUpdate();
    // BeginUpdate was not counted, so the matching EndUpdate must not take the count below 0.
    EXPECT_EQ(f.Bar->UpdateCount(), 0);
    f.Bar->EndUpdate();
    EXPECT_EQ(f.Bar->UpdateCount(), 0);
}

TEST(VodToolBarOptions, VersionIgnoresWrites)
{
    ToolBarForm f;
    EXPECT_EQ(f.Bar->Version(), QStringLiteral("6.7.1.4"));
    SetPropValue(f.Bar, QStringLiteral("Version"), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(GetPropValue(f.Bar, QStringLiteral("Version")).toString(), QStringLiteral("6.7.1.4"));
}

TEST(VodToolBarOptions, PublishedDefaults)
{
    ToolBarForm f;
    struct Case {
        const char* name;
        QVariant expected;
    };
    for (const Case& c : {Case {"AutoSize", true}, Case {"AllowFloating", true}, Case {"CaptionHeight", 16},
             Case {"ShowRightHandle", true}, Case {"TextOptionMenu", "Options"},
             Case {"TextAutoOptionMenu", "Add or Remove Buttons"}, Case {"ToolBarIndex", -1}, Case {"ShowHint", true},
             Case {"Locked", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetPropValue(f.Bar, QString::fromLatin1(c.name)), c.expected);
    }
    EXPECT_EQ(f.Bar->DockableTo(), AllDockAligns);
}

TEST(VodToolBarOptions, AutoSizeAndAutoPositionSetters)
{
    ToolBarForm f;
    f.Add(23, 22);
    f.Bar->SetAutoSize(false);
    // Switching auto size off clears the width limits, where 0 means no limit. Otherwise
    // SetWidth(200) could not take effect.
    EXPECT_EQ(f.Bar->Constraints()->MinWidth(), 0);
    EXPECT_EQ(f.Bar->Constraints()->MaxWidth(), 0);
    f.Bar->SetWidth(200);
    EXPECT_EQ(f.Bar->Width(), 200);
    f.Bar->SetAutoSize(true);
    // The width set by hand is dropped and worked out again: 9 before the item, 23 for it and 14
    // after it, 46 in all.
    EXPECT_EQ(f.Bar->Width(), 9 + 23 + 14);
    f.Bar->SetAutoPositionControls(false);
    EXPECT_FALSE(f.Bar->AutoPositionControls());
    // Switching off automatic positioning takes auto size with it, although auto size was on just
    // before.
    EXPECT_FALSE(f.Bar->AutoSize());
}

TEST(VodToolBarOptions, EnableAllControlsSkipsSeparators)
{
    ToolBarForm f;
    TFixedItem* item = f.Add(23, 22);
    auto* separator = new TVodToolBarSeparator(f.Form);
    f.Bar->AddToolBarControl(separator);
    TFixedItem* last = f.Add(23, 22);
    // The item behind the separator shows that the loop passes over the separator and does not
    // stop at it.
    f.Bar->EnableAllControls(false);
    EXPECT_FALSE(item->Enabled());
    EXPECT_FALSE(last->Enabled());
    EXPECT_TRUE(separator->Enabled());
}

// ---- Hover glow -----------------------------------------------------------------------------

TEST(VodToolBarOptions, HoverGlowOnlyForRibbonGroups)
{
    ToolBarForm f;
    f.Bar->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_EQ(f.Bar->HoverTimer(), nullptr);
    EXPECT_FALSE(f.Bar->Hot());
}

} // namespace
