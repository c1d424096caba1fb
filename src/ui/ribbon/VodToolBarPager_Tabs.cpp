// Measuring, fitting, placing and scrolling the pager's tabs.
#include "ui/ribbon/VodToolBarPager.h"

#include "platform/gui/ImgList.h"
#include "platform/rtl/SysUtils.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodRibbonButtons.h"
#include "ui/ribbon/VodTabMeasurer.h"
#include "ui/ribbon/VodTabSettings.h"
#include "ui/toolbar/VodToolBarAppearance.h"
#include "ui/toolbar/VodToolBarDraw.h"

namespace {

// Lays out the row of tabs: it measures the width a tab wants, places the tabs from left to right,
// squeezes or widens them to the strip, and scrolls when they still do not fit. ResetTabLayout
// starts from the settings' spacing and margins, and FitTabs then moves the current values between
// those and the minimums. FTabRealClientWidth keeps the wanted width while FTabClientWidth may
// fall below it, and the difference tells GrowTabs what to give back. Scrolling is stored in the
// tabs' FTabLeft itself, so placing either keeps the first visible tab where it is or starts again
// at the strip's left edge.
int Nearest(double Value)
{
    return int(Round(Value));
}

// Floor for the narrowing in ShrinkTabs, compared with the whole width of a tab and not just its
// client part.
constexpr int MinTabWidth = 24;

} // namespace

void TVodToolBarPager::SetTabTextMeasurer(std::unique_ptr<ITabTextMeasurer> Measurer)
{
    // A null measurer brings back the default one, so the measuring code can use the member
    // without a check.
    FTabTextMeasurer = Measurer ? std::move(Measurer) : std::make_unique<TTabTextMeasurer>();
}

TGroupAppearance* TVodToolBarPager::TabGroupAppearance(int GroupIndex) const
{
    // A page outside any group comes with a negative index and gets nullptr, which sends
    // MeasureTab to the pager's own tab appearance.
    if (GroupIndex < 0 || GroupIndex >= FTabGroups->Count())
        return nullptr;
    const TTabGroupItem* group = FTabGroups->Items(GroupIndex);
    // Without a styler, even a group set to the default look falls back to its own appearance.
    if (group->DefaultAppearance() && FCurrentToolBarStyler)
        return FCurrentToolBarStyler->GroupAppearance();
    return group->GroupAppearance();
}

void TVodToolBarPager::MeasureTab(TVodPage* Page)
{
    if (!Page || IndexOfPage(Page) < 0)
        return;
    const double scale = ToolBarDPIScale;
    TCustomTabAppearance* appearance = nullptr;
    if (TGroupAppearance* group = TabGroupAppearance(PageTabGroupIndex(Page)))
        appearance = group->TabAppearance();
    if (!appearance)
        appearance = EffectiveTabAppearance();
    TFont font;
    if (appearance)
        font.Assign(appearance->Font());
    font.SetHeight(Nearest(font.Height() * scale));
    if (FGroupStyle == gsOffice2019)
        font.SetStyle(font.Style() | FontStyleBit(fsBold));

    const int text = FTabTextMeasurer->TabTextWidth(Page->Caption(), Page->WideCaption(), &font, FAntiAlias);
    // Example at scale 1: with a font size of 9 and a text 40 pixels wide, the content is 2 + 2 +
    // 40 = 44. Fonts up to size 7 add nothing.
    int content = 2 * Nearest(scale) + qMax(0, font.Size() - 7) + qMax(0, text);
    // A disabled tab takes the disabled list when there is one. Otherwise the normal list is used,
    // or the disabled one if it is the only list. A 16 pixel list adds 18, which makes 62 out of
    // the 44 above.
    if ((FImages || FDisabledImages) && Page->FImageIndex >= 0) {
        TCustomImageList* list
            = !Page->FTabEnabled && FDisabledImages ? FDisabledImages : (FImages ? FImages : FDisabledImages);
        content += list->Width() + 2;
    }
    const int margins = FTabSettings->LeftMargin() + FTabSettings->RightMargin();
    Page->FTabWidth = content + margins + (IsGlassTabs() ? Nearest(6 * scale) : 0);
    // In the Office 2019 style the client widths include the margins, while the other styles keep
    // them out. Code that changes a client width must not count the margins twice.
    if (FGroupStyle == gsOffice2019) {
        Page->FTabClientWidth = content + margins;
        Page->FTabRealClientWidth = Page->FTabWidth;
    } else {
        Page->FTabClientWidth = Page->FTabRealClientWidth = content;
    }
}

void TVodToolBarPager::ResetTabLayout()
{
    // Order matters here: the current values go back to the settings first, then the tabs are
    // measured, then placed, because the group margins below are worked out from the placed tabs.
    // ResetTabScroller places them once more with those margins.
    FCurrentTabSpacing = FTabSettings->Spacing();
    FCurrentTabLeftMargin = FCurrentGroupTabLeftMargin = FTabSettings->LeftMargin();
    FCurrentTabRightMargin = FCurrentGroupTabRightMargin = FTabSettings->RightMargin();
    for (TVodPage* page : FVodPages)
        MeasureTab(page);
    PlaceTabs(false);
    ComputeTabGroupExtraMargins();
    ResetTabScroller();
}

void TVodToolBarPager::ComputeTabGroupExtraMargins()
{
    // Old extra margins are cleared first; left in place, they would widen the header and hide the
    // lack of room that is to be measured.
    for (int g = 0; g < FTabGroups->Count(); ++g) {
        TTabGroupItem* group = FTabGroups->Items(g);
        group->FTabExtraXMargin = group->FTabCurrentExtraXMargin = 0;
    }
    if (IsDesigning())
        return;
    PlaceTabs(true);
    for (int g = 0; g < FTabGroups->Count(); ++g) {
        TTabGroupItem* group = FTabGroups->Items(g);
        bool firstInside = false;
        bool lastInside = false;
        const TRect header = GetTabGroupRect(g, &firstInside, &lastInside);
        // A group whose header is not wholly inside the strip gets no extra margin, since its
        // visible width says nothing about the full one.
        if (header.Left < 0 || !firstInside || !lastInside)
            continue;
        TFont font;
        if (TGroupAppearance* appearance = TabGroupAppearance(g))
            font.Assign(appearance->Font());
        const int caption = FTabTextMeasurer->ShadowedTextWidth(group->Caption(), group->WideCaption(), &font);
        // Room the header has left beside its caption and 26 pixels. Example: a header of 100 with
        // a caption of 90 lacks 16; spread over two tabs with two sides each, that gives 4 pixels
        // a side.
        int d = header.Width() - caption - 26;
        if (d >= 0)
            continue;
        d = -d;
        // Rounded up to an even number, so a lack of 15 is treated as 16. The divisions below
        // round down, so three tabs get 2 a side, 12 pixels in all.
        if (d % 2)
            ++d;
        const int tabs = qAbs(group->TabIndexEnd() - group->TabIndexStart()) + 1;
        group->FTabExtraXMargin = group->FTabCurrentExtraXMargin = (d / tabs) / 2;
    }
    PlaceTabs(true);
}

void TVodToolBarPager::PlaceTabs(bool KeepFirst)
{
    // Hidden tabs take no room and keep their old position. With KeepFirst the row starts where
    // its first visible tab stands now, which preserves the scrolling.
    int x = GetTabsRect().Left;
    bool first = true;
    for (TVodPage* page : FVodPages) {
        if (!page->FTabVisible)
            continue;
        if (first && KeepFirst)
            x = page->FTabLeft;
        first = false;
        page->FTabLeft = x;
        x += TabWidthOf(page) + FCurrentTabSpacing;
    }
}

int TVodToolBarPager::TotalTabWidth() const
{
    // Uses the current spacing, so the result changes with the steps of ShrinkTabs and GrowTabs,
    // which therefore ask again after each of them.
    int total = 0;
    for (int i = 0; i < VodPageCount(); ++i) {
        const TVodPage* page = FVodPages[size_t(i)];
        if (!page->FTabVisible)
            continue;
        total += TabWidthOf(page);
        if (i < VodPageCount() - 1)
            total += FCurrentTabSpacing;
    }
    return total;
}

int TVodToolBarPager::GroupedTabShrink() const
{
    // Pixels that the visible grouped tabs are below their wanted width; ungrouped tabs do not
    // count.
    int shrink = 0;
    for (const TVodPage* page : FVodPages)
        if (page->FTabVisible && PageTabGroupIndex(page) >= 0)
            shrink += page->FTabRealClientWidth - page->FTabClientWidth;
    return shrink;
}

// Moves the visible tabs after Page by Delta pixels.
void TVodToolBarPager::ShiftTabsAfter(const TVodPage* Page, int Delta)
{
    // The flag is set after the test, so Page itself stays and just the tabs behind it move.
    bool after = false;
    for (TVodPage* page : FVodPages) {
        if (after && page->FTabVisible)
            page->FTabLeft += Delta;
        if (page == Page)
            after = true;
    }
}

void TVodToolBarPager::FitTabs()
{
    if (!FPropertiesLoaded || FVodPages.empty())
        return;
    int total = TotalTabWidth();
    int width = GetTabsRect().Width();
    // An exact fit would never let narrowed grouped tabs recover. With a strip of 400 and 12
    // pixels missing, the width is taken as 405, which sends the row to GrowTabs.
    if (total == width) {
        const int shrink = GroupedTabShrink();
        if (shrink > 0)
            width += qMin(shrink, 5);
    }
    if (total > width)
        ShrinkTabs(width);
    else if (total < width)
        GrowTabs(width);
}

void TVodToolBarPager::ShrinkTabs(int Width)
{
    // Room is won in stages, the least visible first: spacing, margins of ungrouped tabs, margins
    // of grouped tabs, the groups' extra margins, and at last the tabs' own widths. Each stage
    // starts only if the row still overflows.
    const int minSpacing = FTabSettings->FMinSpacing;
    const int minMargin = FTabSettings->FMinMargin;
    auto overflow = [&] { return TotalTabWidth() - Width; };
    auto replace = [&] { PlaceTabs(true); };

    while (overflow() > 0 && FCurrentTabSpacing > minSpacing) {
        --FCurrentTabSpacing;
        replace();
    }
    // Margins shrink left, right, left... each down to the minimum.
    auto squeeze = [&](int& left, int& right) {
        // With left 6, right 4 and a minimum of 3, the steps give 5/4, 5/3, 4/3 and 3/3: once one
        // side is at the minimum, the other takes all further steps.
        bool leftTurn = true;
        while (overflow() > 0 && (left > minMargin || right > minMargin)) {
            if ((leftTurn && left > minMargin) || right <= minMargin)
                --left;
            else
                --right;
            leftTurn = !leftTurn;
            replace();
        }
    };
    squeeze(FCurrentTabLeftMargin, FCurrentTabRightMargin);
    squeeze(FCurrentGroupTabLeftMargin, FCurrentGroupTabRightMargin);
    // The groups give one pixel in turn, so none loses its whole extra margin before the others. A
    // pass in which nothing shrinks ends the loop.
    bool decreased = true;
    while (overflow() > 0 && decreased) {
        decreased = false;
        for (int g = 0; g < FTabGroups->Count() && overflow() > 0; ++g) {
            TTabGroupItem* group = FTabGroups->Items(g);
            if (group->FTabCurrentExtraXMargin > 0) {
                --group->FTabCurrentExtraXMargin;
                decreased = true;
                replace();
            }
        }
    }

    // Narrowing, at most T steps.
    const int steps = qMax(1, TotalTabWidth());
    // On equal widths the leftmost tab wins, since only a wider one replaces it.
    auto widest = [&](bool ungroupedOnly) -> TVodPage* {
        TVodPage* found = nullptr;
        for (TVodPage* page : FVodPages) {
            if (!page->FTabVisible || (ungroupedOnly && PageTabGroupIndex(page) >= 0))
                continue;
            if (!found || TabWidthOf(page) > TabWidthOf(found))
                found = page;
        }
        return found;
    };
    int o = overflow();
    if (o <= 0)
        return;
    // Ungrouped tabs are narrowed first, the widest at a time and at most 5 pixels a step, which
    // evens the widths out. Example: an overflow of 12 with tabs of 80 and 78 goes 75/78, 75/73,
    // 73/73.
    TVodPage* page = widest(true);
    if (page && TabWidthOf(page) > MinTabWidth) {
        for (int step = 0; step < steps && o > 0; ++step) {
            page = widest(true);
            if (!page || TabWidthOf(page) <= MinTabWidth)
                break;
            const int d = qMin(qMin(o, 5), TabWidthOf(page) - MinTabWidth);
            // FTabRealClientWidth is left alone, as it records how far the tab may grow back.
            page->FTabClientWidth -= d;
            ShiftTabsAfter(page, -d);
            o -= d;
        }
    } else if (o >= 6) {
        // Once no ungrouped tab can give more, grouped tabs are narrowed, but 5 pixels of overflow
        // are left standing: an overflow of 8 takes 3. A further call then finds 5, below the 6
        // needed here, and changes nothing.
        o -= 5;
        for (int step = 0; step < steps && o > 0; ++step) {
            page = widest(false);
            // Stops as soon as the widest tab is an ungrouped one, because this branch takes width
            // from grouped tabs alone.
            if (!page || PageTabGroupIndex(page) < 0 || TabWidthOf(page) <= MinTabWidth)
                break;
            const int d = qMin(qMin(o, 5), TabWidthOf(page) - MinTabWidth);
            page->FTabClientWidth -= d;
            ShiftTabsAfter(page, -d);
            o -= d;
        }
    }
}

void TVodToolBarPager::GrowTabs(int Width)
{
    // Tab widths come back first, then spacing, the grouped tabs' margins, the groups' extra
    // margins and finally the ungrouped tabs' margins.
    auto room = [&] { return Width - TotalTabWidth(); };
    auto replace = [&] { PlaceTabs(true); };
    auto narrowed = [](const TVodPage* page) { return page->FTabClientWidth < page->FTabRealClientWidth; };
    auto anyNarrowed = [&] {
        for (const TVodPage* page : FVodPages)
            if (page->FTabVisible && narrowed(page))
                return true;
        return false;
    };

    if (anyNarrowed()) {
        int r = room();
        // Grouped tabs may grow up to 5 pixels past the strip, the same slack that ShrinkTabs
        // leaves. With a room of 2 and 12 pixels missing, 7 are handed out.
        const int shrink = GroupedTabShrink();
        if (shrink > 0 && r < shrink)
            r += qMin(shrink - r, 5);
        // Every pass gives back at least one pixel, so as many passes as pixels are narrowed
        // let one large widening restore every tab (a bound of T alone left a tab narrowed
        // after a jump in width, e.g. a maximize).
        int narrowedBy = 0;
        for (const TVodPage* page : FVodPages)
            if (page->FTabVisible && narrowed(page))
                narrowedBy += page->FTabRealClientWidth - page->FTabClientWidth;
        const int passes = qMax(qMax(1, TotalTabWidth()), narrowedBy);
        for (int pass = 0; pass < passes && r > 0; ++pass) {
            // The narrowest narrowed tab, a grouped one before an ungrouped one.
            TVodPage* found = nullptr;
            bool foundGrouped = false;
            for (TVodPage* page : FVodPages) {
                if (!page->FTabVisible || !narrowed(page))
                    continue;
                const bool grouped = PageTabGroupIndex(page) >= 0;
                if (!found || (grouped && !foundGrouped)
                    || (grouped == foundGrouped && TabWidthOf(page) < TabWidthOf(found))) {
                    found = page;
                    foundGrouped = grouped;
                }
            }
            if (!found)
                break;
            // Limited by the room, by 5 pixels a pass and by what the tab still lacks, so no tab
            // grows beyond its wanted width.
            const int d = qMin(qMin(r, 5), found->FTabRealClientWidth - found->FTabClientWidth);
            found->FTabClientWidth += d;
            ShiftTabsAfter(found, d);
            r -= d;
        }
        // Spacing and margins wait until no visible tab is narrowed any more.
        if (anyNarrowed())
            return;
    }

    // Each growth step that overflows is undone.
    auto grow = [&](int& value, int limit) {
        // Returns false both at the limit and when the step did not fit. In the second case the
        // tabs are placed again with the old value.
        if (value >= limit)
            return false;
        ++value;
        replace();
        if (room() < 0) {
            --value;
            replace();
            return false;
        }
        return true;
    };
    while (room() > 0 && grow(FCurrentTabSpacing, FTabSettings->Spacing())) { }
    auto growMargins = [&](int& left, int& right) {
        bool leftTurn = true;
        while (room() > 0) {
            // If the side whose turn it is cannot grow, the other one is tried in the same step;
            // the loop ends when neither can.
            const bool grown = leftTurn
                ? grow(left, FTabSettings->LeftMargin()) || grow(right, FTabSettings->RightMargin())
                : grow(right, FTabSettings->RightMargin()) || grow(left, FTabSettings->LeftMargin());
            if (!grown)
                break;
            leftTurn = !leftTurn;
        }
    };
    growMargins(FCurrentGroupTabLeftMargin, FCurrentGroupTabRightMargin);
    bool grown = true;
    while (room() > 0 && grown) {
        grown = false;
        for (int g = 0; g < FTabGroups->Count(); ++g) {
            TTabGroupItem* group = FTabGroups->Items(g);
            if (group->FTabCurrentExtraXMargin >= group->FTabExtraXMargin)
                continue;
            // The limit was checked just above, so a failure here means that the row is full, and
            // the other groups are not tried.
            if (!grow(group->FTabCurrentExtraXMargin, group->FTabExtraXMargin)) {
                grown = false;
                break;
            }
            grown = true;
        }
    }
    growMargins(FCurrentTabLeftMargin, FCurrentTabRightMargin);
}

bool TVodToolBarPager::TabShowsSeparator(int PageIndex) const
{
    const TVodPage* page = VodPages(PageIndex);
    if (!page || !page->FTabVisible)
        return false;
    // A separator needs the spacing squeezed down to the minimum and also below the set value.
    // With a set spacing of 4 and a minimum of 1 it appears at 1; if both are equal there is none.
    if (FCurrentTabSpacing > FTabSettings->FMinSpacing || FCurrentTabSpacing >= FTabSettings->Spacing())
        return false;
    if (FCurrentTabLeftMargin > FTabSettings->LeftMargin() || FCurrentTabRightMargin > FTabSettings->RightMargin())
        return false;
    // The separator stands between two tabs, so the first visible tab has none.
    for (int i = 0; i < PageIndex; ++i)
        if (FVodPages[size_t(i)]->FTabVisible)
            return true;
    return false;
}

// How many visible tabs from Start (a page index) fit into the tabs rect, going forward or
// backward, with the current spacing between them.
int TVodToolBarPager::CountFittingTabs(int Start, bool Forward) const
{
    const int width = GetTabsRect().Width();
    int used = 0;
    int count = 0;
    for (int i = Start; i >= 0 && i < VodPageCount(); i += Forward ? 1 : -1) {
        const TVodPage* page = FVodPages[size_t(i)];
        if (!page->FTabVisible)
            continue;
        // Spacing counts from the second tab on. Example: a strip of 200 with tabs of 80, 70 and
        // 60 and a spacing of 4 uses 80, then 154, and 218 is too much, so the count is 2. A first
        // tab wider than the strip gives 0, which the scrolling code raises to 1 to keep moving.
        const int next = used + (count ? FCurrentTabSpacing : 0) + TabWidthOf(page);
        if (next > width)
            break;
        used = next;
        ++count;
    }
    return count;
}

// The page index reached after Count visible tabs from Start, or the page count.
int TVodToolBarPager::StepVisibleTabs(int Start, int Count, bool Forward) const
{
    int i = Start;
    int seen = 0;
    for (; i >= 0 && i < VodPageCount(); i += Forward ? 1 : -1) {
        if (!FVodPages[size_t(i)]->FTabVisible)
            continue;
        // Tested before counting, so a Count of 0 returns Start itself if it is visible. With page
        // 2 hidden, two tabs forward from page 0 lead to page 3.
        if (seen == Count)
            return i;
        ++seen;
    }
    // Running off the left end gives 0, not -1, so a backward step yields a usable index as long
    // as there are pages.
    return Forward ? VodPageCount() : 0;
}

void TVodToolBarPager::UpdateTabScroller()
{
    if (!FPropertiesLoaded || IsDesigning())
        return;
    if (FVodPages.empty()) {
        FTabScroller->SetMax(0);
        FTabScroller->SetPosition(0);
        UpdateTabScrollButtons();
        return;
    }
    const int width = GetTabsRect().Width();
    const int total = TotalTabWidth();
    int visible = 0;
    for (const TVodPage* page : FVodPages)
        visible += page->FTabVisible ? 1 : 0;
    // The scroller counts stripfuls, not tabs: five visible tabs with two fitting at a time start
    // at 0, 2 and 4 and give 3. It stays 0 when all tabs fit.
    int windows = 0;
    if (width < total) {
        int sum = 0;
        int start = 0;
        while (sum < visible && start < VodPageCount()) {
            const int count = qMax(CountFittingTabs(start, true), 1);
            sum += count;
            start = StepVisibleTabs(start, count, true);
            ++windows;
        }
    }
    FTabScroller->SetMax(windows);
    // A wider strip can lower the maximum, so the position is pulled back into range.
    FTabScroller->SetPosition(qMin(FTabScroller->Position(), FTabScroller->Max()));
    UpdateTabScrollButtons();
}

void TVodToolBarPager::UpdateTabScrollButtons()
{
    const TRect tabs = GetTabsRect();
    const int width = Nearest(12 * ToolBarDPIScale);
    TGlowButtonAppearance* appearance = FItones && FGlowButtonAppearance
        ? FGlowButtonAppearance.get()
        : (FCurrentToolBarStyler ? FCurrentToolBarStyler->GlowButtonAppearance() : nullptr);
    // A button is created when it is first needed and afterwards just hidden and shown again.
    // Bounds and appearance are renewed at each showing, so they follow changes of the strip and
    // the styler.
    auto make = [&](TVodPageScrollButton*& button, bool left) {
        if (!button) {
            button = new TVodPageScrollButton(this);
            button->SetParent(this);
            button->SetButtonPosition(left ? bpLeft : bpRight);
            button->SetScrollArrow(left ? saLeft : saRight);
            button->OnClick = [this, left](TObject* Sender) {
                if (left)
                    ScrollLeftClick(Sender);
                else
                    ScrollRightClick(Sender);
            };
        }
        button->SetBounds(left ? tabs.Left : tabs.Right - width, tabs.Top, width, qMax(0, tabs.Height() - 5));
        if (appearance)
            button->SetAppearance(appearance);
        button->SetVisible(true);
        button->BringToFront();
    };
    if (FTabScroller->CanGoBack())
        make(FLeftScrollBtn, true);
    else if (FLeftScrollBtn)
        FLeftScrollBtn->SetVisible(false);
    if (FTabScroller->CanGoForward())
        make(FRightScrollBtn, false);
    else if (FRightScrollBtn)
        FRightScrollBtn->SetVisible(false);
}

void TVodToolBarPager::ResetTabScroller()
{
    // Start index, scroller position and tab positions describe the same scrolling, so they are
    // reset together. PlaceTabs moves the row back to the left edge before the scroller is worked
    // out again.
    FStartTabIndex = 0;
    FTabScroller->SetPosition(0);
    FTabScroller->SetMin(0);
    FTabScroller->SetMax(0);
    PlaceTabs(false);
    UpdateTabScroller();
}

void TVodToolBarPager::ScrollTabs(int Delta)
{
    // The scroller moves by stripfuls while target is a page index, so each step has to be
    // translated into the number of tabs it passes.
    int target = FStartTabIndex;
    if (Delta < 0) {
        if (!FTabScroller->CanGoBack() || FStartTabIndex <= 0)
            return;
        const int steps = qMin(-Delta, FTabScroller->Position() - FTabScroller->Min());
        FTabScroller->SetPosition(FTabScroller->Position() - steps);
        for (int s = 0; s < steps && target > 0; ++s) {
            // Counts the tabs that fit before the present start and goes back to the first of
            // them. From 6 with 5, 4 and 3 fitting, two steps back from 5 lead to 3.
            const int count = qMax(CountFittingTabs(target - 1, false), 1);
            target = qMax(0, StepVisibleTabs(target - 1, count - 1, false));
        }
    } else if (Delta > 0) {
        const int steps = qMin(Delta, FTabScroller->Max() - FTabScroller->Position());
        if (steps <= 0)
            return;
        FTabScroller->SetPosition(FTabScroller->Position() + steps);
        for (int s = 0; s < steps && target < VodPageCount(); ++s)
            target = StepVisibleTabs(target, qMax(CountFittingTabs(target, true), 1), true);
    }
    // Stepping forward may end at the page count, one past the last index, hence the limit.
    ScrollToTab(qMin(target, VodPageCount() - 1));
    UpdateTabScroller();
    // Just the page's top 3 pixels, where it meets the tabs, are repainted with them.
    if (TVodPage* page = ActivePage())
        page->update(0, 0, page->Width(), 3);
    InvalidateTabs();
}

void TVodToolBarPager::ScrollToTab(int Index)
{
    if (Index < 0 || Index >= VodPageCount())
        return;
    const TRect tabs = GetTabsRect();
    if (Index > FStartTabIndex) {
        // Near the end, start earlier while that shows more tabs.
        while (Index > 0 && CountFittingTabs(Index - 1, true) > CountFittingTabs(Index, true))
            --Index;
        // The search above may have gone back to the present start or before it; then the row
        // already shows as much of its end as it can.
        if (Index <= FStartTabIndex)
            return;
        const TVodPage* last = nullptr;
        for (const TVodPage* page : FVodPages)
            if (page->FTabVisible)
                last = page;
        // The shift that would bring the tab to the left edge is limited to what the last visible
        // tab sticks out on the right. If the tab is 150 pixels from the left edge but the row
        // sticks out by 90, it moves by 90, and no gap opens at the end.
        int shift = FVodPages[size_t(Index)]->FTabLeft - tabs.Left;
        if (last)
            shift = qMin(shift, last->FTabLeft + TabWidthOf(last) - tabs.Right);
        // Hidden tabs are moved as well, which keeps their positions in line with the row.
        if (shift > 0)
            for (TVodPage* page : FVodPages)
                page->FTabLeft -= shift;
    } else {
        // Going back, or staying at the same start, moves the row right only if the tab lies left
        // of the strip's edge.
        const int shift = tabs.Left - FVodPages[size_t(Index)]->FTabLeft;
        if (shift > 0)
            for (TVodPage* page : FVodPages)
                page->FTabLeft += shift;
    }
    // Keeps the requested tab, or the earlier one found above, even if the limited shift did not
    // bring it right to the left edge.
    FStartTabIndex = Index;
    InvalidateTabs();
}
