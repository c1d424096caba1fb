// The pager's rectangles and hit tests, in client coordinates.
#include "ui/ribbon/VodToolBarPager.h"

#include "platform/gdi/Gdi.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodQuickAccessToolBar.h"
#include "ui/ribbon/VodTabSettings.h"

namespace {
// Minus one on all four edges means there is no such rectangle. Callers check the sign of an edge,
// so 0 stays a valid coordinate.
const TRect NoRect {-1, -1, -1, -1};
}

// The full-width strip that the mouse code tests first. With a visible caption 30 high and tabs 26
// high it runs from 30 to 56.
TRect TVodToolBarPager::GetTabsArea() const
{
    TRect r = ClientRect();
    if (FCaption->Visible())
        r.Top += FCaption->Height();
    r.Bottom = r.Top + FTabSettings->Height();
    return r;
}

TRect TVodToolBarPager::GetTabsRect() const
{
    const TRect client = ClientRect();
    const int frame = GetPageFrameMargin();
    TRect r;
    // The tabs start 4 pixels below the strip but keep its height, so they also end 4 pixels below
    // it. InvalidateTabs adds the same 4 when it repaints.
    r.Top = GetTabsArea().Top + 4;
    r.Bottom = r.Top + FTabSettings->Height();
    r.Left = client.Left + frame + FDefTabMargin + FPageLeftMargin;
    r.Right = client.Right - FTabSettings->EndMargin() - FPageRightMargin - frame;
    // Leaves room for three buttons. A width of 20 and a space of 2 take 3 * 22 + 5 = 71 pixels.
    if (FAutoMDIButtons && !IsDesigning())
        r.Right -= 3 * (FMDIButtonsWidth + FMDIButtonsSpace) + 5;
    // GetScrollArrowRect places the arrows just right of this rectangle, so their width has to
    // come off here.
    if (FTabScroller->Visible())
        r.Right -= ScrollArrowsWidth;
    return r;
}

TRect TVodToolBarPager::GetScrollArrowRect(bool Left) const
{
    if (!FTabScroller->Visible())
        return NoRect;
    const TRect tabs = GetTabsRect();
    // With a width of 30 and the tabs ending at 500, the left arrow covers 502 to 517 and the
    // right one 517 to 532.
    const int half = ScrollArrowsWidth / 2;
    const int left = tabs.Right + 2 + (Left ? 0 : half);
    return {left, tabs.Top, left + half, tabs.Bottom};
}

TRect TVodToolBarPager::GetTabRect(int PageIndex) const
{
    TVodPage* page = VodPages(PageIndex);
    if (!page || !page->FTabVisible)
        return NoRect;
    const TRect tabs = GetTabsRect();
    const TRect r {page->FTabLeft, tabs.Top, page->FTabLeft + TabWidthOf(page), tabs.Bottom};
    // Office 2019 tabs sit edge to edge while the row has room to spare.
    if (FGroupStyle == gsOffice2019 && PageIndex + 1 < VodPageCount()) {
        // This query also writes: it moves the next page's left edge to this tab's right edge. A
        // tab at 100 that is 60 wide puts its neighbour at 160, so asking in index order packs the
        // row. It stops once the last tab reaches the end of the row.
        const TVodPage* last = FVodPages.back();
        if (last->FTabLeft + TabWidthOf(last) < tabs.Right)
            FVodPages[size_t(PageIndex + 1)]->FTabLeft = r.Right;
    }
    return r;
}

TRect TVodToolBarPager::GetTabRect(const TVodPage* Page) const
{
    return GetTabRect(IndexOfPage(Page));
}

TRect TVodToolBarPager::GetVisibleTabRect(int PageIndex) const
{
    const TRect r = GetTabRect(PageIndex);
    // Both edges must be negative here. A tab scrolled partly off the left has a negative Left and
    // a positive Right, and still has a visible part to clip.
    if (r.Left < 0 && r.Right < 0)
        return NoRect;
    TRect clipped;
    if (!IntersectRect(clipped, r, GetTabsRect()))
        return NoRect;
    return clipped;
}

TRect TVodToolBarPager::GetCaptionRect() const
{
    if (!FCaption->Visible())
        return NoRect;
    TRect r = ClientRect();
    r.Bottom = r.Top + FCaption->Height();
    return r;
}

int TVodToolBarPager::GetPageFrameMargin() const
{
    // The condition groups as (FItones || GlobalScenicRibbon()) ? 0 : 4.
    return FItones || GlobalScenicRibbon() ? 0 : 4;
}

TRect TVodToolBarPager::GetPageRect() const
{
    TRect r = ClientRect();
    const int frame = GetPageFrameMargin();
    if (FCaption->Visible())
        r.Top += FScaledPagerCaptionHeight;
    r.Top += FTabSettings->Height();
    if (ShowQATBelow())
        r.Bottom -= GetQATHeight();
    r.Left += frame + FPageLeftMargin;
    r.Right -= frame + FPageRightMargin;
    r.Bottom -= frame + 1;
    if (FIsAeroVista && GlobalScenicRibbon() && FTabSettings->Glass())
        r.Bottom += 1;
    // The frame is 0 in this case, so the page goes one pixel past each side margin, and the last
    // line cancels the extra pixel taken off the bottom above.
    if (FItones) {
        r.Left -= 1;
        r.Right += 1;
        r.Bottom += 1;
    }
    return r;
}

int TVodToolBarPager::GetQATHeight() const
{
    // On a ribbon form the height follows the caption and not the toolbar, even when no toolbar is
    // assigned.
    if (const TWinControl* form = GetParentForm(const_cast<TVodToolBarPager*>(this));
        form && form->InheritsFrom(QStringLiteral("TVodToolBarForm")))
        return FCaption->Height() - 2;
    return FQuickAccessToolBar ? FQuickAccessToolBar->Height() : 32;
}

TRect TVodToolBarPager::GetQATRect() const
{
    if (!FQuickAccessToolBar)
        return NoRect;
    const TRect client = ClientRect();
    const int qatHeight = GetQATHeight();
    if (ShowQATBelow()) {
        const int inset = FTabSettings->Glass() && GlobalScenicRibbon() ? 0 : 2;
        return {client.Left + inset, client.Bottom - qatHeight, client.Right - inset, client.Bottom};
    }
    const TRect caption = GetCaptionRect();
    // With the caption hidden its rectangle is NoRect, whose Bottom is -1, so the caption's height
    // stands in.
    const int bottom = caption.Bottom >= 0 ? caption.Bottom : FCaption->Height();
    int width = FCaption->MinWidth();
    const TRect buttons = GetCaptionButtonsRect();
    // Everything from the caption buttons to the right edge is reserved as well. At a width of
    // 800, a MinWidth of 100 and buttons from 700, that is 100 + 100 + 2 = 202, and the toolbar
    // ends at 598.
    if (buttons.Left >= 0)
        width += Width() - buttons.Left + 2;
    width = qMin(width, Width());
    int left = 5;
    if (!GlobalScenicRibbon() && !FItones)
        left = FDefTabMargin - 6;
    TRect r {left, bottom - qatHeight, Width() - width, bottom};
    // The toolbar gives way to the leftmost group header. GetTabGroupRect calls back into this
    // method, but only when designing or for groups starting at tab 0 or 1. This block leaves out
    // both cases, which keeps the two methods from calling each other without end.
    if (!IsDesigning() && !FHideState && !FTabScroller->Visible()) {
        int edge = -1;
        for (int g = 0; g < FTabGroups->Count(); ++g) {
            if (FTabGroups->Items(g)->TabIndexStart() <= 1)
                continue;
            const TRect header = GetTabGroupRect(g);
            if (header.Left >= 0 && (edge < 0 || header.Left < edge))
                edge = header.Left;
        }
        // Even when a header comes close, at least 60 pixels are kept: with Left 5 and a header at
        // 50, Right becomes 65.
        if (edge > 1 && edge < r.Right)
            r.Right = qMax(edge, r.Left + 60);
    }
    return r;
}

// Spans from the caption's top down to the bottom of the group's tabs. The two flags are cleared
// first, so they are false on every return without a rectangle.
TRect TVodToolBarPager::GetTabGroupRect(int GroupIndex, bool* FirstTabInside, bool* LastTabInside) const
{
    if (FirstTabInside)
        *FirstTabInside = false;
    if (LastTabInside)
        *LastTabInside = false;
    if (GroupIndex < 0 || GroupIndex >= FTabGroups->Count())
        return NoRect;
    const TTabGroupItem* group = FTabGroups->Items(GroupIndex);
    const int start = group->TabIndexStart();
    const int end = group->TabIndexEnd();
    if (start < 0 || end < 0 || end < start || end >= VodPageCount())
        return NoRect;
    const bool qatVisible = FQuickAccessToolBar && FQuickAccessToolBar->Visible();
    if (start == 0 && qatVisible)
        return NoRect;
    TRect first = NoRect;
    TRect last = NoRect;
    int firstIndex = -1;
    int lastIndex = -1;
    // Hidden tabs and tabs scrolled out of the row are skipped. For a group of tabs 2 to 5 with
    // tab 2 scrolled away, the header starts at tab 3.
    for (int i = start; i <= end; ++i) {
        const TRect tab = GetVisibleTabRect(i);
        if (tab.Left < 0 || tab.Right < 0)
            continue;
        if (firstIndex < 0) {
            first = tab;
            firstIndex = i;
        }
        last = tab;
        lastIndex = i;
    }
    if (firstIndex < 0)
        return NoRect;
    const TRect caption = GetCaptionRect();
    TRect r {first.Left, caption.Top >= 0 ? caption.Top : 0, last.Right, last.Bottom};
    const int spacing = FTabSettings->Spacing();
    // A spacing of 6 widens the header by 3 on each side, except on scenic glass, where the left
    // side gets 1.
    if (spacing > 2) {
        const bool glassScenic = FIsAeroVista && FTabSettings->Glass() && GlobalScenicRibbon();
        r.Left -= glassScenic ? 1 : spacing / 2;
        r.Right += spacing / 2;
    }
    if (FIsAeroVista && GlobalScenicRibbon()) {
        r.Left = qMax(r.Left, GetTabsRect().Left);
    } else {
        const TRect buttons = GetCaptionButtonsRect();
        if (buttons.Left >= 0) {
            if (r.Left >= buttons.Left)
                return NoRect;
            r.Right = qMin(r.Right, buttons.Left);
        }
    }
    // The counterpart of the loop in GetQATRect: headers of later groups push the toolbar back,
    // while a group starting at tab 0 or 1 yields to it.
    if (qatVisible && !ShowQATBelow() && (IsDesigning() || start <= 1)) {
        const TRect qat = GetQATRect();
        if (qat.Right >= 0 && r.Left < qat.Right)
            return NoRect;
    }
    // The clipped tab equals its full rectangle only when nothing of it was cut off.
    if (FirstTabInside)
        *FirstTabInside = first == GetTabRect(firstIndex);
    if (LastTabInside)
        *LastTabInside = last == GetTabRect(lastIndex);
    return r;
}

// Works on the clipped rectangles, so a part scrolled out of the row cannot be hit. Disabled tabs
// are returned too; callers check FTabEnabled themselves.
int TVodToolBarPager::TabAtPos(int X, int Y) const
{
    for (int i = 0; i < VodPageCount(); ++i) {
        const TRect r = GetVisibleTabRect(i);
        if (r.Left >= 0 && PtInRect(r, {X, Y}))
            return i;
    }
    return -1;
}

// A group's rectangle covers its tabs as well as its header, so a caller that wants the header
// alone must rule out the tab row first, as MouseUp does.
int TVodToolBarPager::TabGroupAtPos(int X, int Y) const
{
    for (int g = 0; g < FTabGroups->Count(); ++g) {
        const TRect r = GetTabGroupRect(g);
        if (r.Left >= 0 && PtInRect(r, {X, Y}))
            return g;
    }
    return -1;
}

int TVodToolBarPager::TabWidthOf(const TVodPage* Page) const
{
    if (!Page)
        return 0;
    if (Page->FVodToolBarPager != this)
        return Page->FTabClientWidth;
    // A grouped tab takes the group margins and the group's extra margin twice. A client width of
    // 50 with margins of 8 and 8 and an extra 3 gives 72.
    const int group = PageTabGroupIndex(Page);
    if (group >= 0)
        return Page->FTabClientWidth + FCurrentGroupTabLeftMargin + FCurrentGroupTabRightMargin
            + 2 * FTabGroups->Items(group)->FTabCurrentExtraXMargin;
    return Page->FTabClientWidth + FCurrentTabLeftMargin + FCurrentTabRightMargin;
}
