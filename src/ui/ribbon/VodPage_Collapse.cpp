// The page's group collapse passes and the toolbar scroll.
//
// Each pass is a loop over the Left-ordered visible groups: it measures the room, chooses one
// step (or one group to compact or expand), applies it and measures again. A step that
// changes no group's width ends the pass, so a group whose measuring and applying disagree
// cannot keep it running.
#include "ui/ribbon/VodPage.h"

#include "ui/ribbon/VodRibbonButtons.h"
#include "ui/ribbon/VodTabSettings.h"
#include "ui/ribbon/VodToolBarPager.h"
#include "ui/toolbar/VodToolBar.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarDraw.h"
#include "ui/toolbar/VodToolBarStyler.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// The toolbar's own steps and compact state.
class TToolBarGroupSteps : public IVodRibbonGroupSteps {
public:
    // Not owned. GroupSteps points it at the requested toolbar, and every method here dereferences
    // it unchecked, so it must be set before any call.
    TVodCustomToolBar* ToolBar = nullptr;
    int GetReduceStepWidth(TButtonSizeState& Kind) override { return ToolBar->GetReduceStepWidth(Kind); }
    int ReduceOneStep(TButtonSizeState& Kind, bool Apply) override { return ToolBar->ReduceOneStep(Kind, Apply); }
    int GetEnlargeStepWidth(TButtonSizeState& Kind) override { return ToolBar->GetEnlargeStepWidth(Kind); }
    int EnlargeOneStep(TButtonSizeState& Kind, bool Apply) override { return ToolBar->EnlargeOneStep(Kind, Apply); }
    int GetFullWidth() override { return ToolBar->GetFullWidth(); }
    int GetCompactWidth() override { return ToolBar->GetCompactWidth(); }
    bool CanAutoCompact() override { return ToolBar->CanAutoCompact(); }
    void SetCompactMode(bool Compact) override { ToolBar->SetCompactMode(Compact); }
    bool IsCompact() override { return ToolBar->IsCompact(); }
    bool PropertiesLoaded() override { return ToolBar->PropertiesLoaded(); }
    void SetCompactSmallest(bool Value) override { ToolBar->SetCompactSmallest(Value); }
};

// The widths of the groups, to tell whether an applied step changed any.
std::vector<int> Widths(const std::vector<TVodToolBar*>& List)
{
    // The result is compared by position with a later one, so both calls have to use the same list
    // in the same order. Collecting the list again in between could pair up different groups.
    std::vector<int> widths;
    for (const TVodToolBar* toolBar : List)
        widths.push_back(toolBar->Width());
    return widths;
}

} // namespace

// Hands out one adapter that is pointed at a new toolbar on each call. The returned pointer
// therefore speaks only for the toolbar of the latest call, and a caller that has walked over
// other groups must ask again before it applies anything. The page keeps ownership.
IVodRibbonGroupSteps* TVodPage::GroupSteps(TVodCustomToolBar* ToolBar)
{
    if (!FDefaultSteps)
        FDefaultSteps = std::make_unique<TToolBarGroupSteps>();
    // The cast relies on FDefaultSteps never holding anything but a TToolBarGroupSteps.
    static_cast<TToolBarGroupSteps*>(FDefaultSteps.get())->ToolBar = ToolBar;
    return FDefaultSteps.get();
}

// Reads the current Left and Width, so the groups must already be placed. With a page 400 wide and
// a last group at 300 that is 90 wide, the room is 400 - 390 - 2 = 8. Zero or less counts as
// overflow in the passes. An empty list has no last element and must be ruled out first.
int TVodPage::Room(const std::vector<TVodToolBar*>& List) const
{
    const TVodToolBar* last = List.back();
    return Width() - (last->Left() + last->Width()) - 2;
}

// Only measures; the caller applies the step. One walk keeps the best candidate so far, and since
// a tie does not replace it, the walking direction decides between equal steps.
TVodPage::TStepChoice TVodPage::ChooseStep(
    const std::vector<TVodToolBar*>& List, bool Reduce, bool SizePass, bool FromRight, int Overflow, int Room)
{
    // Label steps (large to label, glyph to label) go before the other kind.
    const TButtonSizeState later = Reduce ? bsGlyph : bsLarge;
    TStepChoice choice;
    auto consider = [&](TVodToolBar* toolBar) {
        if (!Eligible(toolBar, SizePass))
            return;
        IVodRibbonGroupSteps* steps = GroupSteps(toolBar);
        // The measuring call overwrites this through its reference parameter; the value set here
        // only initializes it.
        TButtonSizeState kind = bsGlyph;
        const int w = Reduce ? steps->GetReduceStepWidth(kind) : steps->GetEnlargeStepWidth(kind);
        // The limit is strict: an enlargement as wide as the room is refused, so at least one
        // pixel stays free.
        if (w <= 0 || (Room > 0 && w >= Room))
            return;
        bool better = !choice.ToolBar;
        // With Overflow 30 and label reductions of 20, 40 and 35 met in that order, 20 is taken
        // first, 40 replaces it because 20 falls short of 30, and 35 replaces 40 because it is
        // smaller. With Overflow -1 the 20 would stay.
        if (!better && kind == choice.Kind)
            better = Reduce ? w < choice.Width || (Overflow >= 0 && choice.Width < Overflow) : w > choice.Width;
        else if (!better)
            better = kind == bsLabel && choice.Kind == later;
        if (better)
            choice = {toolBar, w, kind};
    };
    if (FromRight)
        std::for_each(List.rbegin(), List.rend(), consider);
    else
        std::for_each(List.begin(), List.end(), consider);
    return choice;
}

// The common start of every round in the three passes. RoomLeft is written only when the result is
// true, so callers return at once on false. A page without a pager is still measured.
bool TVodPage::PlaceAndMeasure(std::vector<TVodToolBar*>& List, int& RoomLeft)
{
    if (IsDesigning() || (FVodToolBarPager && !FVodToolBarPager->AutoCompactToolBars()))
        return false;
    // Placing comes before collecting because both the Left order of the list and the room depend
    // on the positions.
    PositionToolBars();
    CollectVisibleToolBars(List);
    if (List.empty())
        return false;
    RoomLeft = Room(List);
    return true;
}

// Groups that are already compact have no button steps to take, and those whose properties are not
// loaded are left alone. The passes run by a width change also skip groups of zero width.
bool TVodPage::Eligible(TVodToolBar* ToolBar, bool SizePass)
{
    IVodRibbonGroupSteps* steps = GroupSteps(ToolBar);
    return !steps->IsCompact() && steps->PropertiesLoaded() && (!SizePass || ToolBar->Width() > 0);
}

// Works in both directions: each round expands or enlarges when there is room, and otherwise
// reduces or compacts. The list is collected afresh each round because an applied step moves the
// groups.
void TVodPage::UpdateAllToolBars()
{
    // A group this pass expanded is not compacted by it again, and the reverse: with an inset
    // of 0, an expansion that uses the room exactly would otherwise be undone and redone.
    std::set<TVodToolBar*> expanded;
    std::set<TVodToolBar*> compacted;
    for (;;) {
        std::vector<TVodToolBar*> list;
        int room = 0;
        if (!PlaceAndMeasure(list, room))
            return;
        const std::vector<int> before = Widths(list);
        if (room > 0) {
            // An automatically compacted group expands first, when the room takes it whole.
            const auto waiting = std::find_if(list.begin(), list.end(), [this](TVodToolBar* toolBar) {
                IVodRibbonGroupSteps* steps = GroupSteps(toolBar);
                return steps->IsCompact() && steps->CanAutoCompact();
            });
            if (waiting != list.end()) {
                // Asked for again because the search above left the shared adapter on whichever
                // group it looked at last.
                IVodRibbonGroupSteps* steps = GroupSteps(*waiting);
                // The compact button's width is given back when the group expands, so only the
                // difference counts. A full width of 200, a compact width of 50 and an inset of 4
                // need 154 pixels of room.
                const int need = steps->GetFullWidth() - steps->GetCompactWidth() + GetPageInset();
                if (room < need || compacted.count(*waiting))
                    return;
                expanded.insert(*waiting);
                steps->SetCompactMode(false);
                if (Widths(list) == before)
                    return;
                continue;
            }
            // Captions come back to glyph buttons before buttons grow large.
            const TStepChoice choice = ChooseStep(list, false, false, true, -1, room);
            if (!choice.ToolBar)
                return;
            TButtonSizeState kind = choice.Kind;
            const int used = GroupSteps(choice.ToolBar)->EnlargeOneStep(kind, true);
            // The applied width is checked as well as the measured one: if the step used up all
            // the room, another round would start reducing again.
            if (Widths(list) == before || room - used <= 0)
                return;
            continue;
        }
        // Room is zero or negative here, so overflow is never negative and ChooseStep can prefer a
        // reduction that covers it.
        const int overflow = -room;
        // Large buttons turn into labels before labels lose their captions.
        const TStepChoice choice = ChooseStep(list, true, false, true, overflow, 0);
        if (choice.ToolBar) {
            TButtonSizeState kind = choice.Kind;
            GroupSteps(choice.ToolBar)->ReduceOneStep(kind, true);
            if (Widths(list) == before)
                return;
            continue;
        }
        // A row that exactly uses up the room may still take button reductions above, but no whole
        // group is compacted for it.
        if (overflow <= 0)
            return;
        // Once no button step is left, the rightmost group that can still be compacted gives way,
        // so the groups on the left keep their buttons longest.
        const auto last = std::find_if(list.rbegin(), list.rend(),
            [this, &expanded](TVodToolBar* toolBar) { return Eligible(toolBar, false) && !expanded.count(toolBar); });
        if (last == list.rend())
            return;
        compacted.insert(*last);
        GroupSteps(*last)->SetCompactMode(true);
        if (Widths(list) == before)
            return;
    }
}

// Picks the direction from the present positions; the chosen pass places the groups again itself.
// The scroll is reset even when no group shows, so no old offset or button state remains.
void TVodPage::FitToolBars()
{
    std::vector<TVodToolBar*> list;
    CollectVisibleToolBars(list);
    if (!list.empty()) {
        if (Room(list) <= 0)
            ReduceToolBars();
        else
            ExpandToolBars();
    }
    ResetToolBarScroll();
}

// Only ever shrinks, unlike UpdateAllToolBars, so it needs no record of expanded groups.
void TVodPage::ReduceToolBars()
{
    for (;;) {
        std::vector<TVodToolBar*> list;
        int room = 0;
        if (!PlaceAndMeasure(list, room))
            return;
        if (room > 0)
            return;
        const int overflow = -room;
        const std::vector<int> before = Widths(list);
        // Overflow is passed as -1, so the smallest label reduction wins even if it does not cover
        // the overflow; further rounds take the rest.
        const TStepChoice choice = ChooseStep(list, true, true, true, -1, 0);
        if (choice.ToolBar) {
            TButtonSizeState kind = choice.Kind;
            const int gained = GroupSteps(choice.ToolBar)->ReduceOneStep(kind, true);
            // Ends as soon as the gain covers the overflow. With 30 pixels over, a gain of 12
            // leaves 18 and leads to another round, while a gain of 30 stops.
            if (Widths(list) == before || overflow - gained <= 0)
                return;
            continue;
        }
        if (overflow <= 0)
            return;
        const auto last = std::find_if(
            list.rbegin(), list.rend(), [this](TVodToolBar* toolBar) { return Eligible(toolBar, true); });
        if (last == list.rend())
            return;
        IVodRibbonGroupSteps* steps = GroupSteps(*last);
        steps->SetCompactMode(true);
        steps->SetCompactSmallest(true);
        if (Widths(list) == before)
            return;
    }
}

// The counterpart of ReduceToolBars. It walks from the left where that one walks from the right,
// so among equal steps the leftmost group grows first.
void TVodPage::ExpandToolBars()
{
    for (;;) {
        std::vector<TVodToolBar*> list;
        int room = 0;
        if (!PlaceAndMeasure(list, room))
            return;
        if (room <= 0)
            return;
        const std::vector<int> before = Widths(list);
        const auto waiting = std::find_if(list.begin(), list.end(), [this](TVodToolBar* toolBar) {
            IVodRibbonGroupSteps* steps = GroupSteps(toolBar);
            return steps->IsCompact() && steps->CanAutoCompact() && toolBar->Width() > 0;
        });
        if (waiting != list.end()) {
            IVodRibbonGroupSteps* steps = GroupSteps(*waiting);
            if (room < steps->GetFullWidth() - steps->GetCompactWidth() + GetPageInset())
                return;
            steps->SetCompactMode(false);
            if (Widths(list) == before)
                return;
            continue;
        }
        // Room is passed as 0, so the choice is made without a width limit and checked afterwards.
        // When the preferred step is too wide the pass ends without trying a narrower one.
        const TStepChoice choice = ChooseStep(list, false, true, false, -1, 0);
        if (!choice.ToolBar || choice.Width >= room)
            return;
        TButtonSizeState kind = choice.Kind;
        const int used = GroupSteps(choice.ToolBar)->EnlargeOneStep(kind, true);
        if (Widths(list) == before || room - used <= 0)
            return;
    }
}

// ---- Toolbar scrolling --------------------------------------------------------------------

int TVodPage::CountFittingToolBars(int Start, bool Forward) const
{
    // Start is an index into the visible groups in Left order, not into FVodToolBars. Only widths
    // are summed, so the result does not depend on how far the row is scrolled.
    std::vector<TVodToolBar*> list;
    CollectVisibleToolBars(list);
    if (Start < 0 || Start >= int(list.size()))
        return 0;
    // Mirrors the placement, with a left margin of 3 and gaps of 3. On a page 200 wide with groups
    // of 60, the right edges fall at 63, 126, 189 and 252, so three fit. A first group that is too
    // wide gives 0.
    int x = 3;
    int count = 0;
    for (int index = Start; index >= 0 && index < int(list.size()); index += Forward ? 1 : -1) {
        x += list[size_t(index)]->Width();
        if (x >= Width())
            break;
        x += 3;
        ++count;
    }
    return count;
}

// Hidden toolbars do not count against the result, and a page without toolbars yields true.
bool TVodPage::AllToolBarsCompact()
{
    return std::all_of(FVodToolBars.begin(), FVodToolBars.end(),
        [this](TVodToolBar* toolBar) { return !toolBar->Visible() || GroupSteps(toolBar)->IsCompact(); });
}

// Returns the scroll to the first group; the range is zeroed before UpdateToolBarScroller works it
// out again. It belongs after a collapse pass, because the range depends on which groups are
// compact.
void TVodPage::ResetToolBarScroll()
{
    FLeftDEZIndex = 0;
    FToolBarScroller->SetMin(0);
    FToolBarScroller->SetMax(0);
    FToolBarScroller->SetPosition(0);
    UpdateToolBarScroller();
}

void TVodPage::UpdateToolBarScroller()
{
    if (IsDesigning())
        return;
    const int fit = std::max(1, CountFittingToolBars(0, true));
    const int visible = VisibleToolBarCount();
    const int buttonWidth = int(std::nearbyint(12 * ToolBarDPIScale));
    int max = 0;
    // Scrolling is offered only when every visible group is compact; until then the collapse
    // passes are the means of gaining room.
    if (fit < visible && AllToolBarsCompact()) {
        int start = 0;
        int total = 0;
        for (size_t step = 0; step < FVodToolBars.size(); ++step) {
            // A group wider than the page still counts as one, so the total grows in every round.
            const int n = std::max(1, CountFittingToolBars(start, true));
            total += n;
            if (total >= visible)
                break;
            start = n + 1;
            ++max;
        }
    }
    FToolBarScroller->SetMax(max);
    // The range may have shrunk since the last call, so the position is pulled back inside it
    // before the buttons are shown or hidden.
    FToolBarScroller->SetPosition(std::min(FToolBarScroller->Position(), FToolBarScroller->Max()));
    // Showing or hiding an aligned button realigns the page: the scrolled groups stay put.
    const bool placing = FUpdatingDEZPosition;
    FUpdatingDEZPosition = true;
    TCustomVodToolBarStyler* styler = FVodToolBarPager ? FVodToolBarPager->CurrentToolBarStyler() : nullptr;
    auto showButton = [&](TVodPageScrollButton*& button, bool show, TAlign align, TButtonPosition position,
                          TScrollArrow arrow, void (TVodPage::*click)(TObject*)) {
        // A button that is not needed is hidden and kept for reuse, and one that was never needed
        // is not created.
        if (!show) {
            if (button)
                button->SetVisible(false);
            return;
        }
        if (!button) {
            button = new TVodPageScrollButton(this);
            button->SetParent(this);
            button->SetAlign(align);
            button->SetWidth(buttonWidth);
            button->SetButtonPosition(position);
            button->SetScrollArrow(arrow);
            button->OnClick = [this, click](TObject* sender) { (this->*click)(sender); };
        }
        // Set each time the button is shown, so a button made earlier takes on the current
        // styler's look.
        if (styler)
            button->SetAppearance(styler->CompactGlowButtonAppearance());
        button->SetVisible(true);
    };
    try {
        showButton(FLeftScrollBtn, FToolBarScroller->CanGoBack(), alLeft, bpLeft, saLeft, &TVodPage::ScrollLeftClick);
        showButton(
            FRightScrollBtn, FToolBarScroller->CanGoForward(), alRight, bpRight, saRight, &TVodPage::ScrollRightClick);
    } catch (...) {
        FUpdatingDEZPosition = placing;
        throw;
    }
    FUpdatingDEZPosition = placing;
}

void TVodPage::ScrollLeftClick(TObject*)
{
    ScrollToolBars(-1);
}

void TVodPage::ScrollRightClick(TObject*)
{
    ScrollToolBars(1);
}

int TVodPage::ScrollToolBars(int Delta)
{
    if (Delta > 0) {
        const int n = std::min(Delta, FToolBarScroller->Max() - FToolBarScroller->Position());
        if (!FToolBarScroller->CanGoForward() || n <= 0)
            return 0;
        // The position must move before ScrollToToolBar, which ends by choosing the visible scroll
        // buttons from it.
        FToolBarScroller->SetPosition(FToolBarScroller->Position() + n);
        const int visible = VisibleToolBarCount();
        int target = FLeftDEZIndex;
        for (int step = 0; step < n && target < visible; ++step)
            target += CountFittingToolBars(FLeftDEZIndex, true);
        ScrollToToolBar(target);
        for (TVodPageScrollButton* button : {FLeftScrollBtn, FRightScrollBtn})
            if (button && button->Visible())
                button->Invalidate();
        return n;
    }
    if (Delta < 0) {
        const int n = std::min(-Delta, FToolBarScroller->Position() - FToolBarScroller->Min());
        if (!FToolBarScroller->CanGoBack() || FLeftDEZIndex <= 0)
            return -n;
        FToolBarScroller->SetPosition(FToolBarScroller->Position() - n);
        int target = FLeftDEZIndex;
        // Going back, the groups that fit are counted leftwards from the one just before the
        // leftmost. With group 5 leftmost and 4, 3 and 2 fitting, the target is group 2.
        for (int step = 0; step < n && target > 0; ++step)
            target -= CountFittingToolBars(FLeftDEZIndex - 1, false);
        ScrollToToolBar(target);
        for (TVodPageScrollButton* button : {FLeftScrollBtn, FRightScrollBtn})
            if (button && button->Visible())
                button->Invalidate();
        return -n;
    }
    return 0;
}

void TVodPage::ScrollToToolBar(int Index)
{
    // Moving a toolbar can make the page place its toolbars again, so the flag set below blocks
    // that, and a call arriving while it is set is refused.
    if (Index < 0 || Index >= VisibleToolBarCount() || FUpdatingDEZPosition)
        return;
    std::vector<TVodToolBar*> list;
    CollectVisibleToolBars(list);
    if (list.empty())
        return;
    constexpr int margin = 3;
    int step = 5;
    FUpdatingDEZPosition = true;
    try {
        auto shift = [&list](int delta) {
            for (TVodToolBar* toolBar : list)
                toolBar->SetLeft(toolBar->Left() + delta);
        };
        const TVodToolBar* first = list.front();
        const TVodToolBar* last = list.back();
        if (FLeftDEZIndex < Index) {
            // Backs up while starting one group earlier would show more groups, so the end of the
            // row is not left with needless empty space. With five groups and space for three, a
            // request for group 4 settles on group 2.
            for (size_t guard = 0; guard < list.size() && Index > 0
                 && CountFittingToolBars(Index - 1, true) > CountFittingToolBars(Index, true);
                 ++guard)
                --Index;
            if (FLeftDEZIndex < Index) {
                // Each move is 5 pixels; the last one stops the target (or the row's end) at the
                // margin. Every move shifts the row left, so the loop ends.
                for (bool done = false; !done;) {
                    // The end of the row is tested before the target. On a page 200 wide with the
                    // last right edge at 198, the final step is 1, which leaves that edge at 197.
                    if (last->Left() + last->Width() + margin - step <= Width() - margin) {
                        step = last->Left() + last->Width() - (Width() - margin);
                        done = true;
                    } else if (list[size_t(Index)]->Left() - step <= margin) {
                        step = list[size_t(Index)]->Left() - margin;
                        done = true;
                    }
                    shift(-step);
                }
            }
        } else if (Index < FLeftDEZIndex) {
            for (bool done = false; !done;) {
                // Moving right, the first group must not pass the margin: from -4 the final step
                // is 7, which puts it at 3.
                if (first->Left() + step >= 0) {
                    step = margin - first->Left();
                    done = true;
                } else if (list[size_t(Index)]->Left() + step >= 0) {
                    step = margin - list[size_t(Index)]->Left();
                    done = true;
                }
                shift(step);
            }
        }
    } catch (...) {
        // Plain false is right here because the check at the top lets no call through while the
        // flag is set.
        FUpdatingDEZPosition = false;
        throw;
    }
    FUpdatingDEZPosition = false;
    // Stores the index after any backing up, since later scroll steps count from the group that is
    // really leftmost.
    FLeftDEZIndex = Index;
    UpdateToolBarScroller();
}

// FOldWidth holds the width from before the change, so the comparison gives the direction. A
// change of height alone runs neither pass but still resets the scroll.
void TVodPage::WMSize(TMessage& Message)
{
    TCustomControl::WMSize(Message);
    if (Width() != FOldWidth) {
        if (Width() < FOldWidth)
            ReduceToolBars();
        else
            ExpandToolBars();
    }
    ResetToolBarScroll();
}
