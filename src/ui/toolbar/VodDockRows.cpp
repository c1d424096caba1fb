// The rows of a dock panel.
#include "ui/toolbar/VodDockRows.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {

// The smallest thickness of a row.
constexpr int MinRowHeight = 26;
// A toolbar dragged left to within this distance of its neighbour's Left changes places.
constexpr int SwapDistance = 5;

// A toolbar seen along a row: Pos and Length run along it (Left and Width on a horizontal
// panel, Top and Height on a vertical one), Cross and Thickness across it. Every rule is
// written once over this view.
class TRowAxis {
public:
    // The orientation is fixed when the view is built, so a view must not be kept across a change
    // of the panel's alignment. The row and panel routines build one per call.
    explicit TRowAxis(bool Horizontal)
        : FHorizontal(Horizontal)
    {
    }

    bool Horizontal() const { return FHorizontal; }
    int Pos(const IVodDockRowToolBar* t) const { return FHorizontal ? t->RowLeft() : t->RowTop(); }
    int Length(const IVodDockRowToolBar* t) const { return FHorizontal ? t->RowWidth() : t->RowHeight(); }
    int Cross(const IVodDockRowToolBar* t) const { return FHorizontal ? t->RowTop() : t->RowLeft(); }
    int Thickness(const IVodDockRowToolBar* t) const { return FHorizontal ? t->RowHeight() : t->RowWidth(); }
    int CrossStart(const TRect& r) const { return FHorizontal ? r.Top : r.Left; }
    int CrossEnd(const TRect& r) const { return FHorizontal ? r.Bottom : r.Right; }

    // Bounds that already match cause no SetRowBounds call, so the passes below may repeat a move
    // or pass a zero delta at no cost. The across values are read back from the toolbar and passed
    // on as they are.
    void SetAlong(IVodDockRowToolBar* t, int APos, int ALength) const
    {
        if (Pos(t) == APos && Length(t) == ALength)
            return;
        if (FHorizontal)
            t->SetRowBounds(APos, t->RowTop(), ALength, t->RowHeight());
        else
            t->SetRowBounds(t->RowLeft(), APos, t->RowWidth(), ALength);
    }
    void SetAcross(IVodDockRowToolBar* t, int ACross, int AThickness) const
    {
        if (Cross(t) == ACross && Thickness(t) == AThickness)
            return;
        if (FHorizontal)
            t->SetRowBounds(t->RowLeft(), ACross, t->RowWidth(), AThickness);
        else
            t->SetRowBounds(ACross, t->RowTop(), AThickness, t->RowHeight());
    }

private:
    bool FHorizontal;
};

// A row's toolbars in their order along the row, with the moves the rules are made of.
class TRowLine : public TRowAxis {
public:
    // FToolBars is a reference to the row's own list, so toolbars added, removed or swapped later
    // show up in an existing line at once. FRect is a copy: once ArrangeRows has given the row
    // another rectangle, Start and End of an older line are out of date.
    TRowLine(const std::vector<IVodDockRowToolBar*>& ToolBars, const TRect& RowRect, bool Horizontal, int OffSet)
        : TRowAxis(Horizontal)
        , FToolBars(ToolBars)
        , FRect(RowRect)
        , FOffSet(OffSet)
    {
    }

    int Count() const { return int(FToolBars.size()); }
    int Last() const { return Count() - 1; }
    IVodDockRowToolBar* At(int i) const { return FToolBars[size_t(i)]; }

    int Start() const { return Horizontal() ? FRect.Left : FRect.Top; }
    int End() const { return Horizontal() ? FRect.Right : FRect.Bottom; }
    // Needed because the base method of the same name takes a rectangle; this one answers for the
    // row's own rectangle.
    int CrossStart() const { return TRowAxis::CrossStart(FRect); }
    // The length a full-size toolbar gets: the row less a gap at each end.
    int FullLength() const { return End() - Start() - 2 * FOffSet; }

    // Room to grow and to shrink within the length limits (never negative, so no rule
    // ever widens by a negative amount).
    int Grow(int i) const { return std::max(0, At(i)->RowMaxLength() - Length(At(i))); }
    // A toolbar already shorter than its minimum yields 0 here, so TakeBack leaves it alone and
    // does not stretch it.
    int Shrink(int i) const { return std::max(0, Length(At(i)) - At(i)->RowMinLength()); }

    // Free space between A and B (nullptr for the row's ends); negative for an overlap.
    int Free(const IVodDockRowToolBar* A, const IVodDockRowToolBar* B) const
    {
        // The gap of FOffSet is not counted as free. With a gap of 2, A at 3 with length 50 and B
        // at 60 leave 60 - 3 - 50 - 2 = 5; B at 55 leaves 0, which is how neighbours in a packed
        // row stand.
        if (A && B)
            return Pos(B) - Pos(A) - Length(A) - FOffSet;
        if (A)
            return End() - Pos(A) - Length(A) - FOffSet;
        if (B)
            return Pos(B) - Start() - FOffSet;
        return 0;
    }
    int FreeBefore(int i) const { return Free(i > 0 ? At(i - 1) : nullptr, At(i)); }
    int FreeAfter(int i) const { return Free(At(i), i < Last() ? At(i + 1) : nullptr); }
    // Adds up signed values, so an overlap further up cancels free space elsewhere. The result is
    // the net room before toolbar From, including the part before the first toolbar.
    int SumFreeBefore(int From) const
    {
        int sum = 0;
        for (int j = From; j >= 0; --j)
            sum += FreeBefore(j);
        return sum;
    }
    // An empty range gives 0. MoveAlongRow relies on this for the first toolbar, where the range
    // 0..i-1 holds nothing.
    int SumGrow(int First, int Last) const
    {
        int sum = 0;
        for (int j = First; j <= Last; ++j)
            sum += Grow(j);
        return sum;
    }

    // Toolbars First..Last move along the row by Delta.
    void Move(int First, int Last, int Delta) const
    {
        // The range is clamped to the list and an empty one does nothing, so callers can write
        // Move(i + 1, i, a) without testing for the last toolbar. The parameter Last hides the
        // method, hence this->Last().
        for (int j = std::max(First, 0); j <= std::min(Last, this->Last()); ++j)
            SetAlong(At(j), Pos(At(j)) + Delta, Length(At(j)));
    }
    // Toolbar i grows by Delta at its far end (shrinks for a negative Delta).
    void Widen(int i, int Delta) const { SetAlong(At(i), Pos(At(i)), Length(At(i)) + Delta); }
    // Toolbar i grows by Delta at its near end, its far end staying.
    void WidenAtStart(int i, int Delta) const { SetAlong(At(i), Pos(At(i)) - Delta, Length(At(i)) + Delta); }

    // A full-size toolbar takes the whole row.
    void FitFullSize(IVodDockRowToolBar* t) const
    {
        // In a row running from 1 to 199 with a gap of 2 the full length is 198 - 4 = 194, placed
        // from 3 to 197. Both limits get the same value, which pins the toolbar to that length.
        t->SetRowLengthLimits(FullLength(), FullLength());
        SetAlong(t, Start() + FOffSet, FullLength());
    }

    // Free space after toolbar i goes to toolbars i..0 with room to grow (those after the
    // one that widens moving along), the rest, when SpreadAfter, to toolbars i+1..last.
    void GiveAway(int i, int Amount, bool SpreadAfter) const
    {
        // Nearest toolbar first. With 10 free after toolbar 1, room of 4 in it and 20 in toolbar
        // 0, toolbar 1 widens by 4, then toolbar 0 by 6 while toolbar 1 moves along by 6, so its
        // far end has advanced by exactly 10.
        for (int j = i; j >= 0 && Amount > 0; --j) {
            const int a = std::min(Grow(j), Amount);
            if (a > 0) {
                Widen(j, a);
                Move(j + 1, i, a);
                Amount -= a;
            }
        }
        // Here nothing moves along, so a widened toolbar can run over its next neighbour.
        // ArrangeToolBars meets that overlap when its loop reaches j, and TakeBack then pulls the
        // toolbar into the gap still open before it.
        for (int j = i + 1; SpreadAfter && j <= Last() && Amount > 0; ++j) {
            const int a = std::min(Grow(j), Amount);
            if (a > 0) {
                Widen(j, a);
                Amount -= a;
            }
        }
    }

    // An overlap after toolbar i is taken back: first from free space before toolbars
    // i..0, then by shrinking them to their minimum lengths.
    void TakeBack(int i, int Overlap) const
    {
        // An overlap of 8 after toolbar 1, with 3 free before it, none before toolbar 0, and 2 and
        // 10 to shrink: toolbar 1 moves back 3, shrinks by 2, then toolbar 0 shrinks by 3 and
        // toolbar 1 follows. Moving comes first so that no length is lost while there is still
        // free space. What the minimum lengths cannot cover stays as an overlap.
        for (int j = i; j >= 0 && Overlap > 0; --j) {
            const int a = std::min(FreeBefore(j), Overlap);
            if (a > 0) {
                Move(j, i, -a);
                Overlap -= a;
            }
        }
        for (int j = i; j >= 0 && Overlap > 0; --j) {
            const int a = std::min(Shrink(j), Overlap);
            if (a > 0) {
                Widen(j, -a);
                Move(j + 1, i, -a);
                Overlap -= a;
            }
        }
    }

private:
    const std::vector<IVodDockRowToolBar*>& FToolBars;
    TRect FRect;
    int FOffSet;
};

// The line is a short-lived view that refers to the list inside Row, so it must not outlive the
// row. Rows() must not be null here.
TRowLine LineOf(const TRowCollectionItem& Row)
{
    return TRowLine(Row.ToolBars(), Row.RowRect(), Row.Rows()->IsHorizontal(), Row.Rows()->OffSetX());
}

} // namespace

// ---- TRowCollectionItem -------------------------------------------------------------------

TRowCollectionItem::TRowCollectionItem(TCollection* Collection)
    : TCollectionItem(Collection)
{
}

TRowCollectionItem::~TRowCollectionItem()
{
    // The index is read while the row still belongs to its collection. A row without a collection,
    // or a collection without a handler, is destroyed silently.
    if (TRowCollection* rows = Rows(); rows && rows->OnDeleteItem)
        rows->OnDeleteItem(rows, Index());
}

TRowCollection* TRowCollectionItem::Rows() const
{
    return static_cast<TRowCollection*>(Collection());
}

int TRowCollectionItem::IndexOfToolBar(const IVodDockRowToolBar* aVodToolBar) const
{
    const auto found = std::find(FToolBarList.begin(), FToolBarList.end(), aVodToolBar);
    return found == FToolBarList.end() ? -1 : int(found - FToolBarList.begin());
}

int TRowCollectionItem::Height() const
{
    // Only the axis of the line is used, not the rectangle, so ArrangeRows can ask for the height
    // before it has given the row its new rectangle.
    const TRowLine line = LineOf(*this);
    int height = MinRowHeight;
    for (const IVodDockRowToolBar* toolBar : FToolBarList)
        height = std::max(height, line.Thickness(toolBar));
    return height;
}

bool TRowCollectionItem::IsAllowed(const IVodDockRowToolBar* aVodToolBar) const
{
    if (!aVodToolBar)
        return false;
    // Looking at the first toolbar is enough, because a full-size toolbar gets past this test only
    // into an empty row and then blocks all that follow. AppendToolBarUnarranged does not make
    // this test.
    if (!FToolBarList.empty() && FToolBarList.front()->RowFullSize())
        return false;
    return !aVodToolBar->RowFullSize() || FToolBarList.empty();
}

int TRowCollectionItem::AddToolBar(IVodDockRowToolBar* aVodToolBar)
{
    if (!aVodToolBar || IndexOfToolBar(aVodToolBar) >= 0 || !IsAllowed(aVodToolBar))
        return -1;
    // The toolbar is listed before the line is used, so Last() is its own index. Its position is
    // only a starting point: it may lie beyond the row's end, and ArrangeRows below then resolves
    // the overlap.
    FToolBarList.push_back(aVodToolBar);
    const TRowLine line = LineOf(*this);
    const int index = line.Last();
    if (aVodToolBar->RowFullSize()) {
        line.FitFullSize(aVodToolBar);
        aVodToolBar->RowHideLeastUsed();
    } else if (index > 0) {
        // Placed one gap behind the previous toolbar: after one at 3 with length 50 the new one
        // starts at 3 + 50 + 2 = 55.
        const IVodDockRowToolBar* previous = line.At(index - 1);
        line.SetAlong(
            aVodToolBar, line.Pos(previous) + line.Length(previous) + Rows()->OffSetX(), line.Length(aVodToolBar));
    } else if (line.Horizontal()) {
        line.SetAlong(aVodToolBar, line.Start() + Rows()->OffSetX(), line.Length(aVodToolBar));
    } else {
        // The first toolbar of a vertical row starts at the row's far end.
        line.SetAlong(aVodToolBar, line.End() - line.Length(aVodToolBar) - Rows()->OffSetX(), line.Length(aVodToolBar));
    }
    // The row index must be set before the rows are arranged and any code reacting to bounds looks
    // the toolbar up, since AdjustToolBarBounds finds the row through it.
    aVodToolBar->SetRowIndex(Index());
    Rows()->ArrangeRows();
    return index;
}

bool TRowCollectionItem::InsertToolBar(IVodDockRowToolBar* aVodToolBar)
{
    // Full-size toolbars are refused even for an empty row; they go in through AddToolBar, which
    // fits them to the row.
    if (!aVodToolBar || IndexOfToolBar(aVodToolBar) >= 0 || aVodToolBar->RowFullSize() || !IsAllowed(aVodToolBar))
        return false;
    const TRowLine line = LineOf(*this);
    // The toolbar's current position decides its place, and it goes after others at the same
    // position. That position is not altered here; ArrangeRows sorts out overlaps with the new
    // neighbours.
    const auto before = std::find_if(FToolBarList.begin(), FToolBarList.end(),
        [&](const IVodDockRowToolBar* other) { return line.Pos(other) > line.Pos(aVodToolBar); });
    // Must be worked out before the insertion, which invalidates the iterator. False also comes
    // back when the toolbar was appended at the end, so a caller who needs to know whether it was
    // taken must look it up, as ToolBarVisibilityChanged does.
    const bool inserted = before != FToolBarList.end();
    FToolBarList.insert(before, aVodToolBar);
    aVodToolBar->SetRowIndex(Index());
    Rows()->ArrangeRows();
    return inserted;
}

void TRowCollectionItem::RemoveToolBar(IVodDockRowToolBar* aVodToolBar, bool DeleteIfEmpty)
{
    const int index = IndexOfToolBar(aVodToolBar);
    if (index < 0)
        return;
    FToolBarList.erase(FToolBarList.begin() + index);
    // The remaining toolbars take up the room at once, while the removed one keeps its bounds and
    // row index.
    ArrangeToolBars();
    // This may delete the row itself, so nothing after it may touch a member, and callers passing
    // True must not use their row pointer again unless other toolbars remain.
    if (DeleteIfEmpty)
        Rows()->DeleteRowIfEmpty(this);
}

void TRowCollectionItem::ArrangeToolBars()
{
    const TRowLine line = LineOf(*this);
    const int rowIndex = Index();
    for (int i = 0; i <= line.Last(); ++i) {
        IVodDockRowToolBar* toolBar = line.At(i);
        // Puts the toolbar at the row's near edge across the row and keeps its thickness; toolbars
        // thinner than the row are not stretched.
        line.SetAcross(toolBar, line.CrossStart(), line.Thickness(toolBar));
        // Rows inserted or deleted before this one shift its index, and this is where its toolbars
        // learn the new one. MoveAcrossRows and AdjustToolBarBounds ignore a toolbar whose index
        // names the wrong row.
        if (toolBar->RowIndex() != rowIndex)
            toolBar->SetRowIndex(rowIndex);
        if (i == 0 && toolBar->RowFullSize()) {
            line.FitFullSize(toolBar);
            break;
        }
        const int free = line.FreeAfter(i);
        if (free > 0)
            // A vertical row gives free space only to the toolbar and those before it.
            line.GiveAway(i, free, line.Horizontal());
        else if (free < 0)
            line.TakeBack(i, -free);
        // The toolbar grows into free space before it, its far end staying.
        int room = line.Grow(i);
        // Each gap before the toolbar is closed by moving toolbars j..i back by a, and toolbar i
        // is widened by the same a, so its far end returns to where it was. The room is counted
        // down so that the maximum length is not passed.
        for (int j = i; j >= 0 && room > 0; --j) {
            const int a = std::min(line.FreeBefore(j), room);
            if (a > 0) {
                line.Move(j, i, -a);
                line.Widen(i, a);
                room -= a;
            }
        }
    }
    // Second pass: nothing before the row's start, no neighbour overlapping, the last
    // toolbar taken back from beyond the row's end.
    for (int i = 0; i <= line.Last(); ++i) {
        // The order from first to last matters: each toolbar pushes only its next neighbour, by
        // just enough to leave the gap, and any resulting overlap is met in the next step. The
        // excess thus collects at the last toolbar, where TakeBack pulls it back into free space
        // or shrinks toolbars.
        if (i == 0 && line.FreeBefore(0) < 0)
            line.Move(0, 0, -line.FreeBefore(0));
        const int free = line.FreeAfter(i);
        if (free >= 0)
            continue;
        if (i == line.Last())
            line.TakeBack(i, -free);
        else
            line.Move(i + 1, i + 1, -free);
    }
}

bool TRowCollectionItem::NeedsArrangement() const
{
    const TRowLine line = LineOf(*this);
    if (line.Count() == 0)
        return false;
    const IVodDockRowToolBar* first = line.At(0);
    // A well-placed full-size toolbar passes this and then has 0 free after it, so the loop below
    // does not report it.
    if (first->RowFullSize()
        && (line.Length(first) != line.FullLength() || line.Pos(first) != line.Start() + Rows()->OffSetX()))
        return true;
    int free = 0;
    bool canGrow = false;
    for (int i = 0; i <= line.Last(); ++i) {
        // An overlap anywhere decides at once, so the sum below adds only values of zero or more.
        // Free space counts only if some toolbar is below its maximum; otherwise arranging could
        // not use it.
        if (line.FreeAfter(i) < 0)
            return true;
        free += line.FreeAfter(i);
        canGrow = canGrow || line.Grow(i) > 0;
    }
    return free > 0 && canGrow;
}

int TRowCollectionItem::GetFreeSpace(const IVodDockRowToolBar* A, const IVodDockRowToolBar* B) const
{
    return LineOf(*this).Free(A, B);
}

void TRowCollectionItem::SetToolBarLeftAndWidth(IVodDockRowToolBar* aVodToolBar, int& ALeft, int& AWidth)
{
    if (Rows()->IsHorizontal())
        MoveAlongRow(aVodToolBar, ALeft, AWidth);
}

void TRowCollectionItem::SetToolBarTopAndHeight(IVodDockRowToolBar* aVodToolBar, int& ATop, int& AHeight)
{
    if (!Rows()->IsHorizontal())
        MoveAlongRow(aVodToolBar, ATop, AHeight);
}

void TRowCollectionItem::MoveAlongRow(IVodDockRowToolBar* aVodToolBar, int& APos, int& ALength)
{
    // A toolbar outside this row is a caller's error here, while the across rule simply ignores
    // it.
    const int i = IndexOfToolBar(aVodToolBar);
    if (i < 0)
        throw Exception(QStringLiteral("Invalid ToolBar Index"));
    const TRowLine line = LineOf(*this);
    const bool vertical = !line.Horizontal();
    const int last = line.Last();
    const int current = line.Pos(aVodToolBar);

    // The position has priority: a requested length is looked at only when the position is
    // unchanged. After a move ALength comes back as the length the toolbar then has.
    if (APos < current) {
        APos = std::max(APos, line.Start() + Rows()->OffSetX());
        // Nothing stands before the first toolbar, so the clamped request is handed back without
        // touching any bounds.
        if (i == 0)
            return;
        // Into free space before the toolbar and those before it.
        int d = current - APos;
        // Moves as far as the gaps allow and keeps the remainder in d. With a gap of 5 before the
        // toolbar and a request 10 to the left, it moves 5 and 5 remain for the rules below.
        for (int j = i; j >= 0 && d >= 1; --j) {
            const int a = std::min(line.FreeBefore(j), d);
            if (a > 0) {
                line.Move(j, i, -a);
                d -= a;
            }
        }
        // A packed row: toolbars before it shrink, the toolbar and those after it take the
        // width at their near ends (those between moving along, so nothing overlaps).
        if (d > 0 && line.FreeAfter(last) < 1) {
            for (int j = i - 1; j >= 0 && d > 0; --j) {
                // Limiting by SumGrow ensures that width taken from toolbar j finds a taker. Say
                // toolbar j can lose 10, d is 6 and the takers have room for 4 and 10: a is 6, and
                // the toolbar then takes 4 and the one after it 2.
                const int a = std::min({line.Shrink(j), d, line.SumGrow(i, last)});
                d -= a;
                if (a <= 0)
                    continue;
                line.Widen(j, -a);
                line.Move(j + 1, i - 1, -a);
                int left = a;
                for (int h = i; h <= last && left > 0; ++h) {
                    const int take = std::min(line.Grow(h), left);
                    if (take > 0) {
                        // The near end moves back and the far end stays, so the row's end does not
                        // change. For h beyond i this overlaps the toolbar before it until the
                        // next line moves i..h-1 back by the same amount. The dragged toolbar thus
                        // moves by the full a, whoever took the width.
                        line.WidenAtStart(h, take);
                        line.Move(i, h - 1, -take);
                        left -= take;
                    }
                }
            }
        }
        // Its position less the remaining d is the requested position. With the neighbour at 3, a
        // request of 8 or less swaps and 9 does not. Free space and shrinking have been tried
        // first, and a loading toolbar does not change the order.
        if (d > 0 && !aVodToolBar->RowLoading()
            && line.Pos(line.At(i - 1)) + SwapDistance >= line.Pos(aVodToolBar) - d) {
            // Only the order changes here; the positions still follow the old one, so
            // ArrangeToolBars must come next. The line refers to the same list and sees the new
            // order, and the results are read from the toolbar afterwards.
            std::swap(FToolBarList[size_t(i - 1)], FToolBarList[size_t(i)]);
            ArrangeToolBars();
        }
    } else if (APos > current) {
        // Into free space after the toolbar and those after it.
        int d = APos - current;
        for (int j = i; j <= last && d >= 1; ++j) {
            const int a = std::min(line.FreeAfter(j), d);
            if (a > 0) {
                // The toolbar and those up to j move together into the gap after j, so their
                // spacing is kept.
                line.Move(i, j, a);
                d -= a;
            }
        }
        // No free space before: toolbars from the last back shrink at their near ends, the
        // toolbars before it take the width.
        if (d > 0 && line.SumFreeBefore(i) < 1) {
            // The total is limited once, by what the toolbars before it can take. For the first
            // toolbar this is 0, so it does not push others smaller.
            int f = std::min(d, line.SumGrow(0, i - 1));
            for (int j = last; j >= i && f > 0; --j) {
                const int a = std::min(line.Shrink(j), f);
                f -= a;
                if (a <= 0)
                    continue;
                // With d = 8, a last toolbar that can lose 6, a dragged one that can lose 2 more
                // and 10 of room before: the last shrinks by 6 and the dragged one moves 6, then
                // the dragged one gives up 2 at its near end. It has moved 8 in all, and the
                // toolbars before it have grown by 8.
                line.WidenAtStart(j, -a);
                line.Move(i, j - 1, a);
                int left = a;
                for (int k = i - 1; k >= 0 && left > 0; --k) {
                    const int take = std::min(line.Grow(k), left);
                    if (take > 0) {
                        line.Widen(k, take);
                        line.Move(k + 1, i - 1, take);
                        left -= take;
                    }
                }
            }
        }
    } else if (ALength < line.Length(aVodToolBar)) {
        // A horizontal toolbar alone in its row keeps its arranged length; otherwise the
        // request stands.
        if (!vertical && line.Count() == 1) {
            // Arranging gives the toolbar the row's free space again up to its maximum, so the
            // smaller request is answered with that length.
            ArrangeToolBars();
            ALength = line.Length(aVodToolBar);
        }
        return;
    } else if (ALength > line.Length(aVodToolBar)) {
        int d = ALength - line.Length(aVodToolBar);
        for (int j = i; j <= last && d >= 1; ++j) {
            const int a = std::min(line.FreeAfter(j), d);
            if (a > 0) {
                // Toolbars after it move into the gap first to make place, then it widens at its
                // far end. For j equal to i there is nothing to move.
                line.Move(i + 1, j, a);
                line.Widen(i, a);
                d -= a;
            }
        }
        // A vertical toolbar uses free space before without the sum test and grows only
        // into its own; further up it moves along with the others.
        if (d > 0 && (vertical || line.SumFreeBefore(i) > 0)) {
            for (int j = i; j >= 0 && d >= 1; --j) {
                const int a = std::min(line.FreeBefore(j), d);
                if (a > 0) {
                    // Moving back and widening by the same amount leaves the far end in place, so
                    // the toolbar grows towards the row's start.
                    line.Move(j, i, -a);
                    if (!vertical || j == i)
                        line.Widen(i, a);
                    d -= a;
                }
            }
        }
    }
    // The bounds have already been applied step by step; reading them back lets the caller apply
    // the same values without undoing anything.
    APos = line.Pos(aVodToolBar);
    ALength = line.Length(aVodToolBar);
}

void TRowCollectionItem::AppendToolBarUnarranged(IVodDockRowToolBar* aVodToolBar)
{
    // Makes no check for duplicates, null or a full-size toolbar, and sets no row index;
    // ArrangeToolBars sets the index later.
    FToolBarList.push_back(aVodToolBar);
}

// ---- TRowCollection -----------------------------------------------------------------------

TRowCollection::TRowCollection(IVodDockRowHost* AOwner)
    : TCollection(nullptr, TRowCollectionItem::StaticClassName(),
        [](TCollection* collection) { return new TRowCollectionItem(collection); })
    , FOwner(AOwner)
{
}

TRowCollection::~TRowCollection()
{
    // Waiting for the base destructor would be too late, since OnDeleteItem is a member of this
    // class and is destroyed before the base part.
    Clear();
}

TRowCollectionItem* TRowCollection::GetItem(int Index) const
{
    // The cast holds because the factory passed to the base constructor creates rows of this type.
    return static_cast<TRowCollectionItem*>(Items(Index));
}

TRowCollectionItem* TRowCollection::Add()
{
    auto* row = static_cast<TRowCollectionItem*>(TCollection::Add());
    // The new row needs its rectangle before a toolbar is added. It starts out all zero, where a
    // full-size toolbar would get the length 0 - 0 - 4 = -4.
    ArrangeRows();
    return row;
}

TRowCollectionItem* TRowCollection::Insert(int Index)
{
    auto* row = static_cast<TRowCollectionItem*>(TCollection::Insert(Index));
    // Besides the rectangles this renews the row index of the toolbars in the rows pushed down.
    ArrangeRows();
    return row;
}

// Goes by the lists and not by RowIndex, which a removed toolbar keeps. Callers use it to tell a
// docked toolbar from one that only remembers its row.
int TRowCollection::IsToolBarAlreadyAdded(const IVodDockRowToolBar* aVodToolBar) const
{
    for (int index = 0; index < Count(); ++index)
        if (GetItem(index)->IndexOfToolBar(aVodToolBar) >= 0)
            return index;
    return -1;
}

void TRowCollection::MoveToolBarToRow(IVodDockRowToolBar* aVodToolBar, int ARowIndex)
{
    if (ARowIndex < 0 || ARowIndex >= Count())
        throw Exception(QStringLiteral("Invalid Row Index"));
    if (!aVodToolBar || aVodToolBar->RowIndex() == ARowIndex)
        return;
    TRowCollectionItem* target = GetItem(ARowIndex);
    // Tested before the toolbar leaves its old row, so a refusal changes nothing.
    if (!target->IsAllowed(aVodToolBar))
        return;
    const int held = IsToolBarAlreadyAdded(aVodToolBar);
    TRowCollectionItem* old = held >= 0 ? GetItem(held) : nullptr;
    // The old row is kept until the toolbar has its new place and is deleted last; that deletion
    // arranges the rows and corrects the index AddToolBar has just set.
    if (old)
        old->RemoveToolBar(aVodToolBar, false);
    target->AddToolBar(aVodToolBar);
    if (old)
        DeleteRowIfEmpty(old);
}

void TRowCollection::SetToolBarTopAndHeight(IVodDockRowToolBar* aVodToolBar, int& ATop, int& AHeight)
{
    if (IsHorizontal())
        MoveAcrossRows(aVodToolBar, ATop, AHeight);
}

void TRowCollection::SetToolBarLeftAndWidth(IVodDockRowToolBar* aVodToolBar, int& ALeft, int& AWidth)
{
    if (!IsHorizontal())
        MoveAcrossRows(aVodToolBar, ALeft, AWidth);
}

void TRowCollection::PutAloneInNewRow(IVodDockRowToolBar* aVodToolBar, TRowCollectionItem* Anchor, bool After)
{
    // Anchor must survive this removal. It does when it is another row or when the toolbar shares
    // it; a row holding nothing else would be deleted here. For a toolbar alone in row 0 and an
    // anchor at 2, the anchor drops to 1 and the new row after it gets index 2.
    if (const int held = IsToolBarAlreadyAdded(aVodToolBar); held >= 0)
        GetItem(held)->RemoveToolBar(aVodToolBar, true);
    // The anchor's index is read after the removal, which may have deleted a row before it.
    const int index = Anchor ? Anchor->Index() + (After ? 1 : 0) : Count();
    TRowCollectionItem* row = index >= Count() ? Add() : Insert(index);
    row->AddToolBar(aVodToolBar);
}

void TRowCollection::MoveAcrossRows(IVodDockRowToolBar* aVodToolBar, int& ACross, int& AThickness)
{
    const int rowIndex = aVodToolBar ? aVodToolBar->RowIndex() : -1;
    if (rowIndex < 0 || rowIndex >= Count() || GetItem(rowIndex)->IndexOfToolBar(aVodToolBar) < 0)
        return;
    const TRowAxis axis(IsHorizontal());
    TRowCollectionItem* row = GetItem(rowIndex);
    // Measured from the row's start, not from the toolbar's own position. For a row at 28 a
    // request of 24 gives -4 and opens a row above, 10 gives -18 and looks for a row there, and 22
    // gives -6, which fits no case and falls back to 28.
    const int d = ACross - axis.CrossStart(row->RowRect());
    const bool shared = row->ToolBarCount() >= 2;
    const bool isLast = rowIndex == Count() - 1;
    const bool mayChange = HeightMayChange();
    // Into the target row when it admits the toolbar, else alone into a new row beside it.
    const auto moveTo = [&](TRowCollectionItem* target, bool after) {
        if (target->IsAllowed(aVodToolBar))
            MoveToolBarToRow(aVodToolBar, target->Index());
        else if (mayChange)
            PutAloneInNewRow(aVodToolBar, target, after);
    };

    if (d >= -5 && d <= -3 && shared) {
        if (mayChange)
            PutAloneInNewRow(aVodToolBar, row, false);
        ACross = axis.Cross(aVodToolBar);
    } else if (d < -6 && rowIndex > 0) {
        for (int k = 0; k < rowIndex; ++k) {
            TRowCollectionItem* target = GetItem(k);
            // Row rectangles adjoin without a gap, so at most one contains the position. A request
            // before the first row finds none and the toolbar stays.
            if (axis.CrossStart(target->RowRect()) <= ACross && ACross < axis.CrossEnd(target->RowRect())) {
                moveTo(target, false);
                break;
            }
        }
        ACross = axis.Cross(aVodToolBar);
    } else if (d >= 3 && d <= 5 && shared) {
        if (mayChange)
            PutAloneInNewRow(aVodToolBar, row, true);
        ACross = axis.Cross(aVodToolBar);
    } else if (d > 5 && !isLast) {
        for (int k = rowIndex + 1; k < Count(); ++k) {
            TRowCollectionItem* target = GetItem(k);
            // Only the far end is tested, so the next row is taken even before the position
            // reaches it: from a row at 1 to 28 a request of 10 already goes to the next. Beyond
            // the last row nothing moves.
            if (axis.CrossEnd(target->RowRect()) > ACross) {
                moveTo(target, true);
                break;
            }
        }
        ACross = axis.Cross(aVodToolBar);
    } else {
        // While designing, a horizontal toolbar dragged below the last row gets a row of
        // its own.
        if (axis.Horizontal() && aVodToolBar->RowDesigning() && d > 5 && isLast && shared)
            PutAloneInNewRow(aVodToolBar, nullptr, false);
        // The row is looked up again because the line above may have put the toolbar into another
        // one. This also snaps small drags back to the row.
        ACross = axis.CrossStart(GetItem(IsToolBarAlreadyAdded(aVodToolBar))->RowRect());
    }
    if (AThickness != axis.Thickness(aVodToolBar)) {
        // The thickest toolbar sets the row's height, so a new thickness can move all later rows
        // and resize the panel.
        axis.SetAcross(aVodToolBar, axis.Cross(aVodToolBar), AThickness);
        ArrangeRows();
    }
}

void TRowCollection::AdjustToolBarBounds(
    IVodDockRowToolBar* aVodToolBar, int& ALeft, int& ATop, int& AWidth, int& AHeight)
{
    // Looked up afresh on each use: the across rule may move the toolbar to another row and delete
    // the old one, which a stored pointer would not survive. The along rule must then run on the
    // new row.
    const auto rowOf = [&]() -> TRowCollectionItem* {
        const int index = aVodToolBar->RowIndex();
        return index >= 0 && index < Count() && GetItem(index)->IndexOfToolBar(aVodToolBar) >= 0 ? GetItem(index)
                                                                                                 : nullptr;
    };
    if (aVodToolBar->RowLoading() || !aVodToolBar->RowVisible() || !rowOf())
        return;
    if (IsHorizontal()) {
        SetToolBarTopAndHeight(aVodToolBar, ATop, AHeight);
        if (TRowCollectionItem* row = rowOf())
            row->SetToolBarLeftAndWidth(aVodToolBar, ALeft, AWidth);
    } else {
        SetToolBarLeftAndWidth(aVodToolBar, ALeft, AWidth);
        if (TRowCollectionItem* row = rowOf())
            row->SetToolBarTopAndHeight(aVodToolBar, ATop, AHeight);
    }
}

void TRowCollection::ArrangeRows()
{
    const TRect panel = FOwner->RowsPanelBounds();
    const int offset = FOwner->RowsOffsetX();
    int y = FOffSetY;
    for (int index = 0; index < Count(); ++index) {
        TRowCollectionItem* row = GetItem(index);
        // The first row starts at 1. Two rows of height 26 get the rectangles 1 to 28 and 28 to
        // 55: each includes its trailing gap and the next begins where it ends.
        const int height = row->Height();
        if (IsHorizontal())
            row->SetRowRect({offset, y, panel.Width() - offset, y + height + FOffSetY});
        else
            row->SetRowRect({y, offset, y + height + FOffSetY, panel.Height() - offset});
        row->ArrangeToolBars();
        // The height is asked for again, so a thickness that changed while the toolbars received
        // their bounds still places the next row correctly.
        y += row->Height() + FOffSetY;
    }
    UpdateDockPanelSize();
}

void TRowCollection::UpdateDockPanelSize()
{
    const bool designing = FOwner->RowsDesigning();
    // This is the exact opposite of HeightMayChange; the two conditions must stay in step, or rows
    // would come and go in a panel that keeps its size.
    if (FOwner->RowsLockHeight() && !designing && FOwner->RowsPropertiesLoaded())
        return;
    const bool horizontal = IsHorizontal();
    const int offset = horizontal ? FOwner->RowsOffsetY() : FOwner->RowsOffsetX();
    int size = FOwner->RowsMinimumSize();
    if (Count() > 0) {
        const TRect last = GetItem(Count() - 1)->RowRect();
        size = (horizontal ? last.Bottom : last.Right) + offset;
    }
    // Two rows ending at 55 with an offset of 0 give 55, or 68 while designing. Without rows the
    // designing size replaces the minimum size.
    if (designing && !FOwner->RowsUseRunTimeHeight())
        size = Count() > 0 ? size + 13 : 2 * offset + 13;

    const TRect bounds = FOwner->RowsPanelBounds();
    const int current = horizontal ? bounds.Height() : bounds.Width();
    if (size == current)
        return;
    // A bottom (right) panel grows towards the form's middle, keeping its outer edge.
    const int growth = std::max(0, size - current);
    switch (FOwner->RowsAlign()) {
    case daTop: FOwner->SetRowsPanelBounds(bounds.Left, bounds.Top, bounds.Width(), size); break;
    case daBottom: FOwner->SetRowsPanelBounds(bounds.Left, bounds.Top - growth, bounds.Width(), size); break;
    case daLeft: FOwner->SetRowsPanelBounds(bounds.Left, bounds.Top, size, bounds.Height()); break;
    case daRight: FOwner->SetRowsPanelBounds(bounds.Left - growth, bounds.Top, size, bounds.Height()); break;
    }
}

void TRowCollection::ArrangeAllToolBars()
{
    const TRowAxis axis(IsHorizontal());
    for (int index = 0; index < Count(); ++index) {
        TRowCollectionItem* row = GetItem(index);
        // This also puts the toolbars at the row's start across the row, so the requests below ask
        // for no move to another row.
        row->ArrangeToolBars();
        int next = LineOf(*row).Start() + FOffSetX;
        // A copy: the bounds changes may reorder the row.
        const std::vector<IVodDockRowToolBar*> toolBars = row->ToolBars();
        for (IVodDockRowToolBar* toolBar : toolBars) {
            if (!toolBar->RowVisible())
                continue;
            // An ordinary bounds change, which the row rules correct.
            int left = axis.Horizontal() ? next : toolBar->RowLeft();
            int top = axis.Horizontal() ? toolBar->RowTop() : next;
            int width = toolBar->RowWidth();
            int height = toolBar->RowHeight();
            AdjustToolBarBounds(toolBar, left, top, width, height);
            toolBar->SetRowBounds(left, top, width, height);
            // Taken from the bounds the toolbar ended up with, not from those requested, so the
            // next one follows its real end.
            next = axis.Pos(toolBar) + axis.Length(toolBar) + FOffSetX;
        }
    }
}

void TRowCollection::PutToolBarInNewRow(IVodDockRowToolBar* aVodToolBar)
{
    const int index = aVodToolBar ? aVodToolBar->RowIndex() : -1;
    if (index < 0 || index >= Count() || GetItem(index)->IndexOfToolBar(aVodToolBar) < 0)
        return;
    GetItem(index)->RemoveToolBar(aVodToolBar, true);
    // If the toolbar was alone and its row was deleted, Count may have dropped to index and the
    // new row goes at the end. If others remain, their row moves down to index + 1.
    Insert(std::min(index, Count()))->AddToolBar(aVodToolBar);
    GetItem(index)->ArrangeToolBars();
}

void TRowCollection::ToolBarVisibilityChanged(IVodDockRowToolBar* aVodToolBar)
{
    if (!aVodToolBar)
        return;
    // A toolbar already in a row stays where it is when shown, so repeated notifications do no
    // harm.
    const int held = IsToolBarAlreadyAdded(aVodToolBar);
    if (!aVodToolBar->RowVisible()) {
        if (held >= 0)
            GetItem(held)->RemoveToolBar(aVodToolBar, true);
        return;
    }
    if (held >= 0)
        return;
    const int index = aVodToolBar->RowIndex();
    // The remembered index may by now belong to a different row, as rows can have been deleted
    // since; it is only a preference, and the row can refuse.
    if (index >= 0 && index < Count() && !aVodToolBar->RowDesigning()) {
        // Back into the row it had (an emptied row kept by LockHeight takes a full-size one).
        TRowCollectionItem* row = GetItem(index);
        if (aVodToolBar->RowFullSize())
            row->AddToolBar(aVodToolBar);
        else
            row->InsertToolBar(aVodToolBar);
        // InsertToolBar returns False for a toolbar it appended at the end too, so the list is
        // asked whether it was taken.
        if (IsToolBarAlreadyAdded(aVodToolBar) >= 0)
            return;
    }
    if (FOwner->RowsLockHeight())
        for (int r = Count() - 1; r >= 0; --r)
            if (GetItem(r)->AddToolBar(aVodToolBar) >= 0)
                return;
    Add()->AddToolBar(aVodToolBar);
}

void TRowCollection::DeleteRowIfEmpty(TRowCollectionItem* Row)
{
    // The check of the collection guards against deleting by an index that belongs to another one.
    // An empty row of a locked panel stays and can take a toolbar later.
    if (!Row || Row->Collection() != this || Row->ToolBarCount() > 0 || !HeightMayChange())
        return;
    // The row pointer is invalid from here on. ArrangeRows then closes the gap and renumbers the
    // toolbars of the rows behind it.
    Delete(Row->Index());
    ArrangeRows();
}

bool TRowCollection::HeightMayChange() const
{
    return !FOwner->RowsLockHeight() || FOwner->RowsDesigning() || !FOwner->RowsPropertiesLoaded();
}

bool TRowCollection::IsHorizontal() const
{
    // Asked of the host on each call. An alignment other than top or bottom counts as vertical.
    return FOwner->RowsAlign() == daTop || FOwner->RowsAlign() == daBottom;
}
