// The rows of a dock panel on fake toolbars and a fake panel: row rectangles and the panel's
// size, adding and arranging toolbars, moves along a row and across rows, visibility, errors.
#include "ui/toolbar/VodDockRows.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

// A toolbar as a row sees it; its length keeps to its limits like a control's constraints.
struct FakeToolBar : IVodDockRowToolBar {
    int Left = 0, Top = 0, Width = 100, Height = 26;
    int Min = 50, Max = 100;
    bool Visible = true, FullSize = false, Loading = false, Designing = false;
    int Row = -1;
    TDockAlign Position = daTop;
    int HideCalls = 0;

    bool Horizontal() const { return Position == daTop || Position == daBottom; }
    // Position and length along the row.
    int Pos() const { return Horizontal() ? Left : Top; }
    int Length() const { return Horizontal() ? Width : Height; }
    int End() const { return Pos() + Length(); }

    int RowLeft() const override { return Left; }
    int RowTop() const override { return Top; }
    int RowWidth() const override { return Width; }
    int RowHeight() const override { return Height; }
    void SetRowBounds(int ALeft, int ATop, int AWidth, int AHeight) override
    {
        const auto limit = [this](int value) {
            value = std::max(value, Min);
            return Max > 0 ? std::min(value, Max) : value;
        };
        Left = ALeft;
        Top = ATop;
        Width = Horizontal() ? limit(AWidth) : AWidth;
        Height = Horizontal() ? AHeight : limit(AHeight);
    }
    bool RowVisible() const override { return Visible; }
    int RowMinLength() const override { return Min; }
    int RowMaxLength() const override { return Max; }
    void SetRowLengthLimits(int AMin, int AMax) override
    {
        Min = AMin;
        Max = AMax;
    }
    bool RowFullSize() const override { return FullSize; }
    int RowIndex() const override { return Row; }
    void SetRowIndex(int Value) override { Row = Value; }
    TDockAlign RowPosition() const override { return Position; }
    bool RowLoading() const override { return Loading; }
    bool RowDesigning() const override { return Designing; }
    void RowHideLeastUsed() override { ++HideCalls; }
};

// A dock panel as the rows see it.
struct FakePanel : IVodDockRowHost {
    TDockAlign Align = daTop;
    TRect Bounds {0, 0, 400, 3};
    int MinimumSize = 3;
    bool LockHeight = false, UseRunTimeHeight = false, Designing = false, Loaded = true;

    TDockAlign RowsAlign() const override { return Align; }
    TRect RowsPanelBounds() const override { return Bounds; }
    void SetRowsPanelBounds(int ALeft, int ATop, int AWidth, int AHeight) override
    {
        Bounds = {ALeft, ATop, ALeft + AWidth, ATop + AHeight};
    }
    int RowsOffsetX() const override { return 1; }
    int RowsOffsetY() const override { return 0; }
    int RowsMinimumSize() const override { return MinimumSize; }
    bool RowsLockHeight() const override { return LockHeight; }
    bool RowsUseRunTimeHeight() const override { return UseRunTimeHeight; }
    bool RowsDesigning() const override { return Designing; }
    bool RowsPropertiesLoaded() const override { return Loaded; }
};

// A panel with its rows and toolbars; a horizontal panel 400 wide (rows from 1 to 399) or a
// vertical one 400 high.
struct Dock {
    FakePanel Panel;
    TRowCollection Rows {&Panel};
    std::deque<FakeToolBar> Bars;

    explicit Dock(TDockAlign Align = daTop)
    {
        Panel.Align = Align;
        if (!Horizontal())
            Panel.Bounds = {0, 0, 3, 400};
    }
    bool Horizontal() const { return Panel.Align == daTop || Panel.Align == daBottom; }

    // A toolbar of length Length (within Min..Max) and thickness 26.
    FakeToolBar& Bar(int Length = 100, int Min = 50, int Max = 100)
    {
        FakeToolBar& bar = Bars.emplace_back();
        bar.Position = Panel.Align;
        bar.Min = Min;
        bar.Max = Max;
        bar.Width = Horizontal() ? Length : 26;
        bar.Height = Horizontal() ? 26 : Length;
        return bar;
    }
    // Docks like the panel does: a new row, then AddToolBar.
    int DockNew(FakeToolBar& bar) { return Rows.Add()->AddToolBar(&bar); }
    TRowCollectionItem* Row(int index) { return Rows.GetItem(index); }
    // An ordinary bounds change of a docked toolbar: the rows correct it, then it applies.
    void Request(FakeToolBar& bar, int Left, int Top, int Width, int Height)
    {
        Rows.AdjustToolBarBounds(&bar, Left, Top, Width, Height);
        bar.SetRowBounds(Left, Top, Width, Height);
    }
    // Drags the toolbar along its row to Pos (Left or Top).
    void DragAlong(FakeToolBar& bar, int Pos)
    {
        if (Horizontal())
            Request(bar, Pos, bar.Top, bar.Width, bar.Height);
        else
            Request(bar, bar.Left, Pos, bar.Width, bar.Height);
    }
    // Drags the toolbar across rows to Cross (Top or Left).
    void DragAcross(FakeToolBar& bar, int Cross)
    {
        if (Horizontal())
            Request(bar, bar.Left, Cross, bar.Width, bar.Height);
        else
            Request(bar, Cross, bar.Top, bar.Width, bar.Height);
    }
    // A row filled with toolbars at the given places, not arranged.
    TRowCollectionItem* RowAt(std::initializer_list<std::pair<FakeToolBar*, int>> places)
    {
        TRowCollectionItem* row = Rows.Add();
        for (auto [bar, pos] : places) {
            (Horizontal() ? bar->Left : bar->Top) = pos;
            (Horizontal() ? bar->Top : bar->Left) = Horizontal() ? row->RowRect().Top : row->RowRect().Left;
            bar->Row = row->Index();
            row->AppendToolBarUnarranged(bar);
        }
        return row;
    }
    std::vector<const IVodDockRowToolBar*> Order(int row)
    {
        return {Row(row)->ToolBars().begin(), Row(row)->ToolBars().end()};
    }
};

// The settled-row rule: the first toolbar starts at least 2 inside the row, neighbours are
// at least 2 apart, the last ends at least 2 before the row's end; lengths keep their limits.
void ExpectSettled(Dock& dock, int rowIndex)
{
    SCOPED_TRACE(testing::Message() << "row " << rowIndex);
    TRowCollectionItem* row = dock.Row(rowIndex);
    const TRect rect = row->RowRect();
    const int start = dock.Horizontal() ? rect.Left : rect.Top;
    const int end = dock.Horizontal() ? rect.Right : rect.Bottom;
    int previousEnd = start;
    for (const IVodDockRowToolBar* item : row->ToolBars()) {
        const auto* bar = static_cast<const FakeToolBar*>(item);
        EXPECT_GE(bar->Pos(), previousEnd + 2);
        EXPECT_GE(bar->Length(), bar->Min);
        EXPECT_LE(bar->Length(), bar->Max);
        EXPECT_EQ(bar->Row, rowIndex);
        previousEnd = bar->End();
    }
    EXPECT_LE(previousEnd + 2, end);
}

std::string RaisedMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.Message().toStdString();
    }
    return {};
}

// ---- Row rectangles and the panel's size ----------------------------------------------

TEST(VodDockRows, PanelSizeFollowsTheRows)
{
    Dock dock;
    dock.Rows.UpdateDockPanelSize();
    EXPECT_EQ(dock.Panel.Bounds.Height(), 3) << "an empty panel is MinimumSize high";

    // 22-high toolbars still make a row 26 thick: 1 + 26 + 1.
    FakeToolBar& a = dock.Bar();
    a.Height = 22;
    dock.DockNew(a);
    EXPECT_EQ(dock.Row(0)->Height(), 26);
    EXPECT_EQ(dock.Row(0)->RowRect(), (TRect {1, 1, 399, 28}));
    EXPECT_EQ(dock.Panel.Bounds.Height(), 28);
    EXPECT_EQ(a.Top, 1);

    // A taller toolbar makes a thicker row; the next row starts where the first ends.
    FakeToolBar& b = dock.Bar();
    b.Height = 30;
    dock.DockNew(b);
    EXPECT_EQ(dock.Row(1)->Height(), 30);
    EXPECT_EQ(dock.Row(1)->RowRect(), (TRect {1, 28, 399, 59}));
    EXPECT_EQ(dock.Panel.Bounds.Height(), 59);

    // Undocking the last toolbars deletes their rows and the panel shrinks back.
    dock.Row(1)->RemoveToolBar(&b, true);
    dock.Row(0)->RemoveToolBar(&a, true);
    EXPECT_EQ(dock.Rows.Count(), 0);
    EXPECT_EQ(dock.Panel.Bounds.Height(), 3);
}

TEST(VodDockRows, BottomAndRightPanelsGrowInwards)
{
    struct Case {
        TDockAlign align;
        TRect bounds;
        TRect grown;
    };
    for (const Case& c :
        {Case {daTop, {0, 0, 400, 3}, {0, 0, 400, 28}}, Case {daBottom, {0, 300, 400, 303}, {0, 275, 400, 303}},
            Case {daLeft, {0, 0, 3, 400}, {0, 0, 29, 400}}, Case {daRight, {600, 0, 603, 400}, {574, 0, 603, 400}}}) {
        SCOPED_TRACE(int(c.align));
        Dock dock(c.align);
        dock.Panel.Bounds = c.bounds;
        dock.DockNew(dock.Bar());
        EXPECT_EQ(dock.Panel.Bounds, c.grown) << "28, a vertical panel 1 more for its offset";
    }
}

TEST(VodDockRows, VerticalRowsAreColumns)
{
    Dock dock(daLeft);
    FakeToolBar& a = dock.Bar();
    dock.DockNew(a);
    FakeToolBar& b = dock.Bar();
    b.Width = 40;
    dock.DockNew(b);
    EXPECT_EQ(dock.Row(0)->RowRect(), (TRect {1, 1, 28, 399}));
    EXPECT_EQ(dock.Row(1)->RowRect(), (TRect {28, 1, 69, 399}));
    EXPECT_EQ(dock.Panel.Bounds.Width(), 69 + 1) << "the last row's Right plus the offset 1";
    EXPECT_EQ(a.Left, 1);
    EXPECT_EQ(b.Left, 28);
}

TEST(VodDockRows, LockedHeightKeepsTheSizeAndEmptiedRows)
{
    Dock dock;
    FakeToolBar& a = dock.Bar();
    FakeToolBar& b = dock.Bar();
    dock.DockNew(a);
    dock.DockNew(b);
    const TRect bounds = dock.Panel.Bounds;
    dock.Panel.LockHeight = true;
    dock.Row(1)->RemoveToolBar(&b, true);
    EXPECT_EQ(dock.Rows.Count(), 2) << "an emptied row stays";
    dock.Rows.Add();
    EXPECT_EQ(dock.Panel.Bounds, bounds) << "the panel keeps its height";
    // Before the panel has loaded, the height may still change.
    dock.Panel.Loaded = false;
    dock.Rows.DeleteRowIfEmpty(dock.Row(2));
    EXPECT_EQ(dock.Rows.Count(), 2);
    EXPECT_EQ(dock.Panel.Bounds.Height(), 55);
}

TEST(VodDockRows, DeletedRowsFireOnDeleteItem)
{
    std::vector<int> deleted;
    {
        Dock dock;
        dock.Rows.OnDeleteItem = [&](TObject* Sender, int Index) {
            EXPECT_EQ(Sender, &dock.Rows);
            deleted.push_back(Index);
        };
        FakeToolBar& a = dock.Bar();
        dock.DockNew(a);
        dock.DockNew(dock.Bar());
        dock.DockNew(dock.Bar());
        dock.Row(0)->RemoveToolBar(&a, true);
        EXPECT_EQ(deleted, std::vector<int> {0});
    }
    // The remaining rows go with the collection, still telling their index.
    EXPECT_EQ(deleted, (std::vector<int> {0, 1, 0}));
}

// ---- Adding toolbars --------------------------------------------------------------------

TEST(VodDockRows, FullSizeToolBarTakesTheWholeRow)
{
    Dock dock;
    FakeToolBar& full = dock.Bar(150, 50, 150);
    full.FullSize = true;
    FakeToolBar& other = dock.Bar();
    EXPECT_EQ(dock.DockNew(full), 0);
    EXPECT_EQ(full.Left, 3);
    EXPECT_EQ(full.Width, 398 - 4);
    EXPECT_EQ(full.Min, 394);
    EXPECT_EQ(full.Max, 394);
    EXPECT_EQ(full.HideCalls, 1);
    EXPECT_FALSE(dock.Row(0)->IsAllowed(&other));
    EXPECT_EQ(dock.Row(0)->AddToolBar(&other), -1);
    EXPECT_FALSE(dock.Row(0)->InsertToolBar(&other));

    // A full-size toolbar is refused by a row that holds anything, and never inserted.
    FakeToolBar& second = dock.Bar();
    second.FullSize = true;
    dock.DockNew(other);
    EXPECT_FALSE(dock.Row(1)->IsAllowed(&second));
    EXPECT_EQ(dock.Row(1)->AddToolBar(&second), -1);
    EXPECT_FALSE(dock.Rows.Add()->InsertToolBar(&second));

    // Misplaced, it asks for arrangement and gets its place back.
    full.Left = 10;
    EXPECT_TRUE(dock.Row(0)->NeedsArrangement());
    dock.Row(0)->ArrangeToolBars();
    EXPECT_EQ(full.Left, 3);
    EXPECT_FALSE(dock.Row(0)->NeedsArrangement());
}

TEST(VodDockRows, AddedToolBarsFollowEachOther)
{
    Dock dock;
    FakeToolBar& a = dock.Bar(80, 50, 80);
    FakeToolBar& b = dock.Bar(90, 50, 90);
    TRowCollectionItem* row = dock.Rows.Add();
    EXPECT_EQ(row->AddToolBar(&a), 0);
    EXPECT_EQ(row->AddToolBar(&b), 1);
    EXPECT_EQ(row->AddToolBar(&b), -1) << "already listed";
    EXPECT_EQ(a.Left, 3);
    EXPECT_EQ(b.Left, 3 + 80 + 2);
    EXPECT_EQ(b.Row, 0);
    EXPECT_EQ(dock.Rows.IsToolBarAlreadyAdded(&b), 0);
    EXPECT_EQ(dock.Rows.IsToolBarAlreadyAdded(&dock.Bar()), -1);
    ExpectSettled(dock, 0);

    // Inserting goes before the first toolbar lying further right.
    FakeToolBar& c = dock.Bar(60, 50, 60);
    c.Left = 50;
    EXPECT_TRUE(row->InsertToolBar(&c));
    EXPECT_EQ(dock.Order(0), (std::vector<const IVodDockRowToolBar*> {&a, &c, &b}));
    FakeToolBar& d = dock.Bar(60, 50, 60);
    d.Left = 300;
    EXPECT_FALSE(row->InsertToolBar(&d)) << "appended at the end";
    ExpectSettled(dock, 0);
}

// ---- Arranging a row ----------------------------------------------------------------------

TEST(VodDockRows, OverlapMovesIntoFreeSpaceThenShrinks)
{
    struct Case {
        const char* name;
        int leftA; // where A lies, B following 2 after A's old end and ending the row
        int minA; // A's minimum length
        int expectLeftA, expectWidthA, expectLeftB;
    };
    // A grows by 10 into B. With free space before A it moves left; without, it shrinks;
    // at its minimum, B is pushed right and shrinks to stay 2 before the row's end.
    for (const Case& c :
        {Case {"free space before", 20, 50, 10, 110, 122}, Case {"some free space", 8, 50, 3, 105, 110},
            Case {"no free space", 3, 50, 3, 100, 105}, Case {"at the minimum", 3, 105, 3, 105, 110}}) {
        SCOPED_TRACE(c.name);
        Dock dock;
        FakeToolBar& a = dock.Bar(100, c.minA, 110);
        FakeToolBar& b = dock.Bar(100, 50, 100);
        dock.Panel.Bounds.Right = c.leftA + 205;
        dock.RowAt({{&a, c.leftA}, {&b, c.leftA + 102}});
        ASSERT_EQ(dock.Row(0)->GetFreeSpace(&b, nullptr), 0);
        a.Width = 110;
        EXPECT_TRUE(dock.Row(0)->NeedsArrangement());
        dock.Row(0)->ArrangeToolBars();
        EXPECT_EQ(a.Left, c.expectLeftA);
        EXPECT_EQ(a.Width, c.expectWidthA);
        EXPECT_EQ(b.Left, c.expectLeftB);
        ExpectSettled(dock, 0);
    }
}

TEST(VodDockRows, ArrangingPullsTheLastToolBarInsideTheRow)
{
    Dock dock;
    FakeToolBar& a = dock.Bar(100, 60, 100);
    FakeToolBar& b = dock.Bar(100, 60, 100);
    FakeToolBar& c = dock.Bar(100, 60, 100);
    dock.RowAt({{&a, 3}, {&b, 105}, {&c, 330}});
    dock.Row(0)->ArrangeToolBars();
    EXPECT_EQ(c.End(), 397) << "moved left into free space";
    ExpectSettled(dock, 0);

    // A panel narrowed below the full lengths: the toolbars shrink, never below 60.
    dock.Panel.Bounds.Right = 260;
    dock.Rows.ArrangeRows();
    EXPECT_EQ(c.End(), 257);
    ExpectSettled(dock, 0);
    EXPECT_FALSE(dock.Row(0)->NeedsArrangement());
}

TEST(VodDockRows, FreeSpaceIsGivenToToolBarsWithRoomToGrow)
{
    // A lies 10 short of its maximum: it takes the free space before it, its end staying.
    Dock dock;
    FakeToolBar& a = dock.Bar(90, 50, 100);
    FakeToolBar& b = dock.Bar(100, 50, 100);
    dock.RowAt({{&a, 13}, {&b, 105}});
    EXPECT_TRUE(dock.Row(0)->NeedsArrangement());
    dock.Row(0)->ArrangeToolBars();
    EXPECT_EQ(a.Left, 3);
    EXPECT_EQ(a.Width, 100);
    EXPECT_EQ(b.Left, 105);
    EXPECT_FALSE(dock.Row(0)->NeedsArrangement());
}

TEST(VodDockRows, ArrangeAllToolBarsPacksEachRowFromItsStart)
{
    Dock dock;
    FakeToolBar& a = dock.Bar();
    FakeToolBar& b = dock.Bar();
    FakeToolBar& c = dock.Bar();
    dock.RowAt({{&a, 40}, {&b, 200}, {&c, 320}});
    c.Top = 0;
    dock.Rows.ArrangeAllToolBars();
    EXPECT_EQ(a.Left, 3);
    EXPECT_EQ(b.Left, 105);
    EXPECT_EQ(c.Left, 207);
    EXPECT_EQ(c.Top, 1);
}

// ---- Moves along a row --------------------------------------------------------------------

TEST(VodDockRows, DraggedOntoItsLeftNeighbourAToolBarChangesPlaces)
{
    struct Case {
        int requested;
        bool loading;
        bool swapped;
    };
    for (const Case& c :
        {Case {8, false, true}, Case {3, false, true}, Case {9, false, false}, Case {8, true, false}}) {
        SCOPED_TRACE(c.requested);
        Dock dock;
        FakeToolBar& a = dock.Bar();
        FakeToolBar& b = dock.Bar();
        dock.RowAt({{&a, 3}, {&b, 105}});
        b.Loading = c.loading;
        int left = c.requested, width = b.Width;
        dock.Row(0)->SetToolBarLeftAndWidth(&b, left, width);
        b.SetRowBounds(left, b.Top, width, b.Height);
        if (c.swapped) {
            EXPECT_EQ(dock.Order(0), (std::vector<const IVodDockRowToolBar*> {&b, &a}));
            EXPECT_EQ(b.Left, 3);
            EXPECT_EQ(a.Left, 105);
        } else {
            EXPECT_EQ(dock.Order(0), (std::vector<const IVodDockRowToolBar*> {&a, &b}));
            EXPECT_EQ(left, 105) << "no free space: the row allows no move";
        }
        ExpectSettled(dock, 0);
    }
}

TEST(VodDockRows, MovesUseFreeSpaceAndPushNeighbours)
{
    Dock dock;
    FakeToolBar& a = dock.Bar(100, 50, 150);
    FakeToolBar& b = dock.Bar();
    FakeToolBar& c = dock.Bar();
    dock.RowAt({{&a, 3}, {&b, 150}, {&c, 260}});
    // Right by 100: b takes the 8 after it and pushes c by the 37 before the row's end;
    // with free space before b nothing shrinks, so b stops there.
    dock.DragAlong(b, 250);
    EXPECT_EQ(b.Left, 195);
    EXPECT_EQ(c.Left, 297);
    ExpectSettled(dock, 0);
    // Left past a's Left + 5 with free space left over: no swap, b stops at the free end.
    dock.DragAlong(b, 120);
    EXPECT_EQ(b.Left, 120);
    // The first toolbar is kept 2 inside the row.
    dock.DragAlong(a, -20);
    EXPECT_EQ(a.Left, 3);
    ExpectSettled(dock, 0);
}

TEST(VodDockRows, PackedRowTradesWidthBetweenNeighbours)
{
    // A packed row: b dragged left takes width from a (down to a's minimum), growing at
    // its left end; dragged right, b and c shrink at their left ends and a grows.
    Dock dock;
    FakeToolBar& a = dock.Bar(140, 80, 160);
    FakeToolBar& b = dock.Bar(120, 60, 140);
    FakeToolBar& c = dock.Bar(130, 60, 130);
    dock.RowAt({{&a, 3}, {&b, 145}, {&c, 267}});
    ASSERT_EQ(dock.Row(0)->GetFreeSpace(&c, nullptr), 0);
    dock.DragAlong(b, 100);
    EXPECT_EQ(a.Width, 120) << "a gives 20, what b can take";
    EXPECT_EQ(b.Left, 125);
    EXPECT_EQ(b.Width, 140);
    ExpectSettled(dock, 0);

    dock.DragAlong(b, 175);
    EXPECT_EQ(a.Width, 160);
    EXPECT_EQ(b.Left, 165);
    ExpectSettled(dock, 0);
    EXPECT_EQ(c.End(), 397);
}

TEST(VodDockRows, WidthRequestsInARow)
{
    struct Case {
        const char* name;
        bool alone;
        int requested;
        int expected;
        int expectedLeftB;
    };
    // Alone, a toolbar cannot be narrowed: the row arranges it to its full length. Sharing
    // its row, it takes what it asks for; wider, it pushes b into free space.
    for (const Case& c : {Case {"alone, narrower", true, 80, 150, 0}, Case {"shared, narrower", false, 80, 80, 105},
             Case {"alone, wider", true, 140, 140, 0}, Case {"shared, wider", false, 140, 140, 145}}) {
        SCOPED_TRACE(c.name);
        Dock dock;
        FakeToolBar& a = dock.Bar(100, 50, 150);
        FakeToolBar& b = dock.Bar();
        if (c.alone)
            dock.RowAt({{&a, 3}});
        else
            dock.RowAt({{&a, 3}, {&b, 105}});
        a.Width = 100;
        int left = a.Left, width = c.requested;
        dock.Row(0)->SetToolBarLeftAndWidth(&a, left, width);
        EXPECT_EQ(left, 3);
        EXPECT_EQ(width, c.expected);
        a.SetRowBounds(left, a.Top, width, a.Height);
        if (!c.alone) {
            EXPECT_EQ(b.Left, c.expectedLeftB);
        }
        ExpectSettled(dock, 0);
    }
}

// After every step of a sequence of moves and size changes, the row stays settled.
TEST(VodDockRows, ScenarioKeepsRowsSettled)
{
    for (TDockAlign align : {daTop, daLeft}) {
        SCOPED_TRACE(int(align));
        Dock dock(align);
        FakeToolBar& a = dock.Bar(100, 60, 120);
        FakeToolBar& b = dock.Bar(90, 50, 90);
        FakeToolBar& c = dock.Bar(110, 70, 130);
        TRowCollectionItem* row = dock.Rows.Add();
        row->AddToolBar(&a);
        row->AddToolBar(&b);
        row->AddToolBar(&c);
        ExpectSettled(dock, 0);
        struct Step {
            const char* name;
            std::function<void()> act;
        };
        const std::vector<Step> steps {
            {"b right by 60", [&] { dock.DragAlong(b, b.Pos() + 60); }},
            {"c far right", [&] { dock.DragAlong(c, 1000); }},
            {"a right by 300", [&] { dock.DragAlong(a, a.Pos() + 300); }},
            {"c left by 40", [&] { dock.DragAlong(c, c.Pos() - 40); }},
            {"b onto a", [&] { dock.DragAlong(b, a.Pos() + 1); }},
            {"a longer by 30",
                [&] {
                    if (dock.Horizontal())
                        dock.Request(a, a.Left, a.Top, a.Width + 30, a.Height);
                    else
                        dock.Request(a, a.Left, a.Top, a.Width, a.Height + 30);
                }},
            {"panel narrower",
                [&] {
                    (dock.Horizontal() ? dock.Panel.Bounds.Right : dock.Panel.Bounds.Bottom) = 250;
                    dock.Rows.ArrangeRows();
                }},
            {"b far left", [&] { dock.DragAlong(b, -50); }},
            {"c far right again", [&] { dock.DragAlong(c, 1000); }},
            {"panel wider",
                [&] {
                    (dock.Horizontal() ? dock.Panel.Bounds.Right : dock.Panel.Bounds.Bottom) = 500;
                    dock.Rows.ArrangeRows();
                }},
            {"first to the middle", [&] { dock.DragAlong(*static_cast<FakeToolBar*>(row->ToolBars()[0]), 200); }},
            {"pack all", [&] { dock.Rows.ArrangeAllToolBars(); }},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.act();
            ExpectSettled(dock, 0);
        }
    }
}

// ---- Moves across rows ---------------------------------------------------------------------

TEST(VodDockRows, RequestedTopChoosesTheRow)
{
    struct Case {
        const char* name;
        int offset; // requested Top - the Top of b's row (row 1)
        bool locked;
        int rows; // rows afterwards
        int rowOfB;
    };
    // Row 0 holds c, row 1 a and b, row 2 d.
    for (const Case& c : {Case {"4 above", -4, false, 4, 1}, Case {"3 above", -3, false, 4, 1},
             Case {"4 above, height locked", -4, true, 3, 1}, Case {"6 above", -6, false, 3, 1},
             Case {"7 above", -7, false, 3, 0}, Case {"2 below", 2, false, 3, 1}, Case {"4 below", 4, false, 4, 2},
             Case {"6 below", 6, false, 3, 2}, Case {"far below", 500, false, 3, 1}}) {
        SCOPED_TRACE(c.name);
        Dock dock;
        FakeToolBar& a = dock.Bar();
        FakeToolBar& b = dock.Bar();
        FakeToolBar& rowAbove = dock.Bar();
        FakeToolBar& rowBelow = dock.Bar();
        dock.DockNew(rowAbove);
        dock.DockNew(a);
        dock.Row(1)->AddToolBar(&b);
        dock.DockNew(rowBelow);
        dock.Panel.LockHeight = c.locked;
        const int top = dock.Row(1)->RowRect().Top;
        dock.DragAcross(b, top + c.offset);
        EXPECT_EQ(dock.Rows.Count(), c.rows);
        EXPECT_EQ(b.Row, c.rowOfB);
        EXPECT_EQ(dock.Rows.IsToolBarAlreadyAdded(&b), c.rowOfB);
        EXPECT_EQ(b.Top, dock.Row(c.rowOfB)->RowRect().Top);
        for (int row = 0; row < dock.Rows.Count(); ++row)
            ExpectSettled(dock, row);
    }
}

TEST(VodDockRows, AloneInItsRowAToolBarMovesAndItsRowGoes)
{
    Dock dock;
    FakeToolBar& a = dock.Bar();
    FakeToolBar& b = dock.Bar();
    dock.DockNew(a);
    dock.DockNew(b);
    // A lone toolbar opens no row of its own above.
    dock.DragAcross(b, dock.Row(1)->RowRect().Top - 4);
    EXPECT_EQ(dock.Rows.Count(), 2);
    // Dropped right of a; dropped onto a's Left it would change places with a.
    dock.Request(b, 300, 10, b.Width, b.Height);
    EXPECT_EQ(dock.Rows.Count(), 1);
    EXPECT_EQ(dock.Order(0), (std::vector<const IVodDockRowToolBar*> {&a, &b}));
    EXPECT_EQ(b.Left, 297);
    EXPECT_EQ(dock.Panel.Bounds.Height(), 28);
}

TEST(VodDockRows, RowThatRefusesGetsANewRowBesideIt)
{
    // b alone in row 0 is dragged down onto a full-size toolbar's row: b's emptied row goes
    // and the new row comes after the full-size one.
    Dock dock;
    FakeToolBar& b = dock.Bar();
    FakeToolBar& full = dock.Bar();
    full.FullSize = true;
    dock.DockNew(b);
    dock.DockNew(full);
    dock.DragAcross(b, dock.Row(1)->RowRect().Top + 10);
    ASSERT_EQ(dock.Rows.Count(), 2);
    EXPECT_EQ(dock.Order(0), (std::vector<const IVodDockRowToolBar*> {&full}));
    EXPECT_EQ(dock.Order(1), (std::vector<const IVodDockRowToolBar*> {&b}));

    // And upwards: a new row before the full-size one.
    FakeToolBar& c = dock.Bar();
    dock.Row(1)->AddToolBar(&c);
    dock.DragAcross(c, 5);
    ASSERT_EQ(dock.Rows.Count(), 3);
    EXPECT_EQ(dock.Order(0), (std::vector<const IVodDockRowToolBar*> {&c}));
}

TEST(VodDockRows, ThicknessRequestsArrangeTheRows)
{
    Dock dock;
    FakeToolBar& a = dock.Bar();
    FakeToolBar& b = dock.Bar();
    dock.DockNew(a);
    dock.DockNew(b);
    dock.Request(a, a.Left, a.Top, a.Width, 40);
    EXPECT_EQ(a.Height, 40);
    EXPECT_EQ(dock.Row(1)->RowRect().Top, 42);
    EXPECT_EQ(b.Top, 42);
}

TEST(VodDockRows, MoveToolBarToRow)
{
    Dock dock;
    FakeToolBar& a = dock.Bar();
    FakeToolBar& b = dock.Bar();
    dock.DockNew(a);
    dock.DockNew(b);
    dock.Rows.MoveToolBarToRow(&b, 0);
    EXPECT_EQ(dock.Rows.Count(), 1);
    EXPECT_EQ(b.Row, 0);
    EXPECT_EQ(b.Left, 105);
    dock.Rows.MoveToolBarToRow(nullptr, 0);
    EXPECT_EQ(RaisedMessage([&] { dock.Rows.MoveToolBarToRow(&b, 1); }), "Invalid Row Index");
    EXPECT_EQ(RaisedMessage([&] { dock.Rows.MoveToolBarToRow(&b, -1); }), "Invalid Row Index");
    FakeToolBar& stranger = dock.Bar();
    int left = 0, width = 100;
    EXPECT_EQ(
        RaisedMessage([&] { dock.Row(0)->SetToolBarLeftAndWidth(&stranger, left, width); }), "Invalid ToolBar Index");
    Dock vertical(daLeft);
    vertical.DockNew(vertical.Bar());
    EXPECT_EQ(RaisedMessage([&] { vertical.Row(0)->SetToolBarTopAndHeight(&stranger, left, width); }),
        "Invalid ToolBar Index");
    // Each along-the-row rule does nothing in the other orientation.
    EXPECT_EQ(RaisedMessage([&] { vertical.Row(0)->SetToolBarLeftAndWidth(&stranger, left, width); }), "");
}

// ---- Visibility and full-size changes -----------------------------------------------------

TEST(VodDockRows, HiddenToolBarsLeaveTheirRowAndComeBack)
{
    Dock dock;
    FakeToolBar& a = dock.Bar();
    FakeToolBar& b = dock.Bar();
    FakeToolBar& c = dock.Bar();
    dock.DockNew(a);
    dock.Row(0)->AddToolBar(&b);
    dock.DockNew(c);
    b.Visible = false;
    dock.Rows.ToolBarVisibilityChanged(&b);
    EXPECT_EQ(dock.Rows.IsToolBarAlreadyAdded(&b), -1);
    EXPECT_EQ(b.Row, 0) << "it remembers its row";
    b.Visible = true;
    dock.Rows.ToolBarVisibilityChanged(&b);
    EXPECT_EQ(dock.Order(0), (std::vector<const IVodDockRowToolBar*> {&a, &b}));

    // Hiding the only toolbar of a row deletes the row; shown again it gets a new last row.
    c.Visible = false;
    dock.Rows.ToolBarVisibilityChanged(&c);
    EXPECT_EQ(dock.Rows.Count(), 1);
    c.Visible = true;
    dock.Rows.ToolBarVisibilityChanged(&c);
    EXPECT_EQ(dock.Rows.Count(), 2);
    EXPECT_EQ(c.Row, 1);
}

TEST(VodDockRows, ShownToolBarAlwaysEndsInARow)
{
    struct Case {
        const char* name;
        bool fullSize;
        int storedRow;
        int expectedRow;
        int rows;
    };
    // Height locked; row 0 holds a, row 1 a full-size toolbar, row 2 is an emptied row.
    for (const Case& c :
        {Case {"into the last row", false, -1, 2, 3}, Case {"full-size back into its emptied row", true, 2, 2, 3},
            Case {"full-size where only a new row takes it", true, 0, 3, 4},
            Case {"row index beyond the rows", false, 7, 2, 3}}) {
        SCOPED_TRACE(c.name);
        Dock dock;
        FakeToolBar& a = dock.Bar();
        FakeToolBar& full = dock.Bar();
        full.FullSize = true;
        FakeToolBar& gone = dock.Bar();
        dock.DockNew(a);
        dock.DockNew(full);
        dock.DockNew(gone);
        dock.Panel.LockHeight = true;
        dock.Row(2)->RemoveToolBar(&gone, true);
        ASSERT_EQ(dock.Rows.Count(), 3);
        if (c.expectedRow == 3)
            dock.Row(2)->AddToolBar(&dock.Bar());
        FakeToolBar& shown = dock.Bar();
        shown.FullSize = c.fullSize;
        shown.Row = c.storedRow;
        dock.Rows.ToolBarVisibilityChanged(&shown);
        EXPECT_EQ(dock.Rows.Count(), c.rows);
        EXPECT_EQ(dock.Rows.IsToolBarAlreadyAdded(&shown), c.expectedRow);
        EXPECT_EQ(shown.Row, c.expectedRow);
    }
}

TEST(VodDockRows, FullSizeChangeGetsANewRowInPlace)
{
    Dock dock;
    FakeToolBar& a = dock.Bar();
    FakeToolBar& b = dock.Bar();
    FakeToolBar& c = dock.Bar();
    dock.DockNew(a);
    dock.Row(0)->AddToolBar(&b);
    dock.DockNew(c);
    b.FullSize = true;
    dock.Rows.PutToolBarInNewRow(&b);
    ASSERT_EQ(dock.Rows.Count(), 3);
    EXPECT_EQ(dock.Order(0), (std::vector<const IVodDockRowToolBar*> {&b}));
    EXPECT_EQ(dock.Order(1), (std::vector<const IVodDockRowToolBar*> {&a}));
    EXPECT_EQ(b.Width, 394);
    // Alone in its row, it keeps the row's place.
    b.FullSize = false;
    dock.Rows.PutToolBarInNewRow(&b);
    EXPECT_EQ(dock.Rows.Count(), 3);
    EXPECT_EQ(dock.Order(0), (std::vector<const IVodDockRowToolBar*> {&b}));
}

// ---- Vertical panels: the differences -------------------------------------------------------

TEST(VodDockRows, VerticalRowStartsAtItsFarEnd)
{
    Dock dock(daLeft);
    FakeToolBar& a = dock.Bar();
    dock.DockNew(a);
    EXPECT_EQ(a.Top, 399 - 100 - 2);
    // The next one follows and the row pulls both back inside.
    FakeToolBar& b = dock.Bar();
    dock.Row(0)->AddToolBar(&b);
    EXPECT_EQ(a.Top, 195);
    EXPECT_EQ(b.Top, 297);
    ExpectSettled(dock, 0);
}

TEST(VodDockRows, FreeSpaceReachesLaterToolBarsInBothOrientations)
{
    // The 50 free after a: a horizontal row widens b and c at their far ends and then takes
    // b's overlap back into the space before it; a vertical row gives it only to a (full)
    // and b grows into the space before it on its own turn. Both settle alike.
    for (TDockAlign align : {daTop, daLeft}) {
        SCOPED_TRACE(int(align));
        Dock dock(align);
        FakeToolBar& a = dock.Bar(100, 50, 100);
        FakeToolBar& b = dock.Bar(60, 50, 80);
        FakeToolBar& c = dock.Bar(100, 50, 120);
        dock.RowAt({{&a, 3}, {&b, 155}, {&c, 217}});
        dock.Row(0)->ArrangeToolBars();
        EXPECT_EQ(a.Pos(), 3);
        EXPECT_EQ(b.Pos(), 135);
        EXPECT_EQ(b.Length(), 80);
        EXPECT_EQ(c.Pos(), 217);
        EXPECT_EQ(c.Length(), 120);
        ExpectSettled(dock, 0);
    }
}

TEST(VodDockRows, VerticalLengthRequests)
{
    struct Case {
        TDockAlign align;
        int requested;
        int expectedPos, expectedLength;
    };
    // b (max 200) follows a with no gap, c ends the row: only a's 17 before it are free.
    // Longer: horizontal b moves left and grows; vertical b moves up and keeps its length.
    // Shorter: a vertical b takes it as requested.
    for (const Case& c : {Case {daTop, 183, 112, 183}, Case {daLeft, 183, 112, 173}, Case {daTop, 150, 122, 150},
             Case {daLeft, 150, 122, 150}}) {
        SCOPED_TRACE(testing::Message() << int(c.align) << " " << c.requested);
        Dock dock(c.align);
        FakeToolBar& a = dock.Bar(100, 50, 100);
        FakeToolBar& b = dock.Bar(173, 50, 200);
        FakeToolBar& end = dock.Bar(100, 50, 100);
        dock.RowAt({{&a, 20}, {&b, 122}, {&end, 297}});
        int pos = b.Pos(), length = c.requested;
        if (dock.Horizontal())
            dock.Row(0)->SetToolBarLeftAndWidth(&b, pos, length);
        else
            dock.Row(0)->SetToolBarTopAndHeight(&b, pos, length);
        EXPECT_EQ(pos, c.expectedPos);
        EXPECT_EQ(length, c.expectedLength);
    }
    // Alone, a vertical toolbar is made shorter as requested.
    Dock dock(daLeft);
    FakeToolBar& alone = dock.Bar();
    dock.DockNew(alone);
    int top = alone.Top, height = 80;
    dock.Row(0)->SetToolBarTopAndHeight(&alone, top, height);
    EXPECT_EQ(height, 80);
}

TEST(VodDockRows, VerticalPackedRowTradesWithoutOverlap)
{
    // Moving b up in a packed column: a shrinks, b grows upwards up to its maximum, c takes
    // the rest growing upwards with b moving along, so no two toolbars overlap.
    Dock dock(daLeft);
    FakeToolBar& a = dock.Bar(140, 60, 160);
    FakeToolBar& b = dock.Bar(120, 60, 125);
    FakeToolBar& c = dock.Bar(130, 60, 150);
    dock.RowAt({{&a, 3}, {&b, 145}, {&c, 267}});
    dock.DragAlong(b, 120);
    EXPECT_EQ(a.Height, 115);
    EXPECT_EQ(b.Height, 125);
    EXPECT_EQ(c.Height, 150);
    EXPECT_EQ(b.Top, 120);
    ExpectSettled(dock, 0);
}

TEST(VodDockRows, DesignTimeRowBelowTheLastIsHorizontalOnly)
{
    for (auto [align, rows] : {std::pair {daTop, 2}, std::pair {daLeft, 1}}) {
        SCOPED_TRACE(int(align));
        Dock dock(align);
        FakeToolBar& a = dock.Bar();
        FakeToolBar& b = dock.Bar();
        dock.DockNew(a);
        dock.Row(0)->AddToolBar(&b);
        b.Designing = true;
        dock.Panel.Designing = true;
        dock.DragAcross(b, 10);
        EXPECT_EQ(dock.Rows.Count(), rows);
        const TRect rect = dock.Row(b.Row)->RowRect();
        EXPECT_EQ(dock.Horizontal() ? b.Top : b.Left, dock.Horizontal() ? rect.Top : rect.Left);
    }
}

TEST(VodDockRows, VerticalAcrossRowsUsesLeft)
{
    Dock dock(daRight);
    dock.Panel.Bounds = {600, 0, 603, 400};
    FakeToolBar& a = dock.Bar();
    FakeToolBar& b = dock.Bar();
    FakeToolBar& c = dock.Bar();
    dock.DockNew(a);
    dock.Row(0)->AddToolBar(&b);
    dock.DockNew(c);
    // 4 left of its column: a new column before it; then 7 or more right: into c's column.
    dock.DragAcross(b, dock.Row(0)->RowRect().Left - 4);
    EXPECT_EQ(dock.Rows.Count(), 3);
    EXPECT_EQ(dock.Order(0), (std::vector<const IVodDockRowToolBar*> {&b}));
    dock.DragAcross(b, dock.Row(2)->RowRect().Left + 2);
    EXPECT_EQ(dock.Rows.Count(), 2);
    EXPECT_EQ(dock.Rows.IsToolBarAlreadyAdded(&b), 1);
    EXPECT_EQ(b.Left, dock.Row(1)->RowRect().Left);
    for (int row = 0; row < dock.Rows.Count(); ++row)
        ExpectSettled(dock, row);
}

} // namespace
