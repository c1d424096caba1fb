// The tab row's mouse, the tab glow start, tab hints and the form's mouse-wheel filter.
#include "ui/ribbon/VodToolBarPager.h"

#include "platform/core/Timer.h"
#include "platform/gdi/Gdi.h"
#include "platform/gui/Forms.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodTabMeasurer.h"
#include "ui/ribbon/VodTabSettings.h"
#include "ui/toolbar/VodToolBarAppearance.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QWindowStateChangeEvent>

namespace {

bool Holds(const TRect& R, int X, int Y)
{
    // The test of Left rejects NoRect before the point is compared.
    return R.Left >= 0 && PtInRect(R, {X, Y});
}

int PagersOwnedBy(const TComponent* Owner)
{
    int count = 0;
    // Counts only components owned directly by Owner, not those owned further down.
    for (int i = 0; i < Owner->ComponentCount(); ++i)
        count += dynamic_cast<TVodToolBarPager*>(Owner->Components(i)) ? 1 : 0;
    return count;
}

// The form up the parent chain; a parent of the hint-help class ends the walk without one,
// as that control handles its own window.
TForm* NearestForm(TControl* Control)
{
    const QString hintHelpClass = TVodToolBarPager::HintHelpClassName();
    for (TWinControl* parent = Control->Parent(); parent; parent = parent->Parent()) {
        if (auto* form = dynamic_cast<TForm*>(parent))
            return form;
        if (!hintHelpClass.isEmpty() && parent->InheritsFrom(hintHelpClass))
            return nullptr;
    }
    return nullptr;
}

} // namespace

// TimeInc sets the direction: callers pass 20 to let a glow rise and -20 to let it fade. Nothing
// starts for a missing page, in the FItones look or with a glow speed of 0 or less.
void TVodToolBarPager::StartGlow(int PageIndex, TGlowState State, int TimeInc)
{
    TVodPage* page = VodPages(PageIndex);
    if (!page || FItones || GlowSpeed() <= 0)
        return;
    // The timer is made on first use and owned by the page, so the page pointer captured by its
    // handler does not outlive the page.
    if (!page->FTimer) {
        page->FTimer = new TTimer(page);
        page->FTimer->SetEnabled(false);
        page->FTimer->SetInterval(unsigned(GlowSpeed()));
        page->FTimer->OnTimer = [page](TObject*) { page->GlowTimerTick(); };
    }
    page->FTimeInc = TimeInc;
    page->FGlowState = State;
    page->FTimer->SetEnabled(true);
}

void TVodToolBarPager::InvalidateTabs()
{
    const TRect r = GetTabsArea();
    // Repaints from the top of the client area, because group headers reach up into the caption,
    // to 4 pixels below the strip, where the tabs end.
    update(0, 0, Width(), qMax(0, r.Bottom + 4));
}

void TVodToolBarPager::SetGlowSpeed(int Speed)
{
    ::SetGlowSpeed(Speed);
}

// The hot tab lets its hover glow fade out and is no longer hot.
void TVodToolBarPager::GlowOutHotTab()
{
    if (FHotPageIndex < 0)
        return;
    if (!IsDesigning())
        StartGlow(FHotPageIndex, gsHover, -20);
    FHotPageIndex = -1;
    InvalidateTabs();
}

void TVodToolBarPager::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    // Each press starts from a clean state. FChangeActiveTab later tells MouseUp that this press
    // already switched the page, so the release does not count as a click on the active tab.
    FMouseDown = true;
    FDownPageIndex = -1;
    FChangeActiveTab = false;
    if (FTabShortCutHintShowing)
        HideTabShortCutHints(true);
    if (CaptionMouseDown(Button, Shift, X, Y))
        return;
    if (!Holds(GetTabsArea(), X, Y))
        return;
    const int tab = TabAtPos(X, Y);
    // A press on a scroll arrow only marks it as down; MouseUp does the scrolling.
    if (tab < 0) {
        if (Holds(GetScrollArrowRect(true), X, Y))
            FScrollerDownLeftBtn = true;
        else if (Holds(GetScrollArrowRect(false), X, Y))
            FScrollerDownRightBtn = true;
        if (FScrollerDownLeftBtn || FScrollerDownRightBtn)
            InvalidateTabs();
    } else {
        // Fires for every tab pressed, the active and disabled ones too, and before any page
        // change. The page is looked up afterwards because the handler may alter the pages.
        if (OnTabClick)
            OnTabClick(this, tab);
        TVodPage* page = VodPages(tab);
        if (page && tab != FActivePageIndex && page->FTabEnabled) {
            if (ChangeActivePage(tab)) {
                FChangeActiveTab = true;
                if (!IsDesigning())
                    StartGlow(tab, gsPush, 20);
                Invalidate();
                // Starting at -1 keeps the next click on the newly active tab out of the
                // double-click count: it only brings the count to 0.
                FClickCount = -1;
                if (OnTabChanged)
                    OnTabChanged(this);
            }
        } else {
            // The active tab or a disabled one, or a tab without a page, is only recorded and
            // repainted as pressed.
            FDownPageIndex = tab;
            InvalidateTabs();
        }
        // On a collapsed pager a press opens the floating ribbon, and a press while it is open
        // closes it again.
        if (!FExpanded) {
            if (!IsFloatingRibbonShowing())
                ShowFloatingRibbon();
            else if (FClickCount < 2)
                HideFloatingRibbon();
        }
    }
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* child = dynamic_cast<IVodRibbonChild*>(Controls(i)))
            child->RibbonTabPressed();
}

void TVodToolBarPager::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    if (IsDesigning())
        return;
    CaptionMouseMove(Shift, X, Y);
    // Pages may have been removed since the last move, which can leave the hot index past the end.
    if (FHotPageIndex >= VodPageCount())
        FHotPageIndex = -1;
    const bool left = Holds(GetScrollArrowRect(true), X, Y);
    const bool right = Holds(GetScrollArrowRect(false), X, Y);
    // Moves come often, so the row is repainted only when the hover state of an arrow changes.
    if (left != FScrollerHoverLeftBtn || right != FScrollerHoverRightBtn) {
        FScrollerHoverLeftBtn = left;
        FScrollerHoverRightBtn = right;
        InvalidateTabs();
    }
    if (!Holds(GetTabsArea(), X, Y)) {
        GlowOutHotTab();
        FHintPageIndex = -1;
        return;
    }
    const int tab = TabAtPos(X, Y);
    if (tab >= 0) {
        TVodPage* page = VodPages(tab);
        if (tab != FHotPageIndex && page->FTabEnabled) {
            FDownPageIndex = -1;
            // The old hot tab has to fade out before the new index is stored, since GlowOutHotTab
            // resets FHotPageIndex to -1.
            GlowOutHotTab();
            FHotPageIndex = FOldHotPageIndex = tab;
            StartGlow(tab, gsHover, 20);
            InvalidateTabs();
        }
        // All tabs belong to one control, so moving between them does not end the hint by itself.
        // It is cancelled here, and CMHintShow reads the new index for the next one.
        if (tab != FHintPageIndex) {
            if (HintService)
                HintService->CancelHint();
            FHintPageIndex = tab;
        }
    } else {
        GlowOutHotTab();
        FHintPageIndex = -1;
    }
}

void TVodToolBarPager::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    FMouseDown = false;
    CaptionMouseUp();
    FAnimating = false;
    // A press on a painted scroll arrow scrolls when it is released on the same arrow.
    const bool downLeft = FScrollerDownLeftBtn;
    // The flags are copied and then cleared at once, so a release away from the arrow does not
    // leave it painted as pressed.
    const bool downRight = FScrollerDownRightBtn;
    if (downLeft || downRight) {
        FScrollerDownLeftBtn = FScrollerDownRightBtn = false;
        InvalidateTabs();
    }
    if (FDownPageIndex >= 0) {
        FDownPageIndex = -1;
        InvalidateTabs();
    }
    if (Holds(GetTabsArea(), X, Y)) {
        const int tab = TabAtPos(X, Y);
        if (tab < 0) {
            const bool left = downLeft && Holds(GetScrollArrowRect(true), X, Y);
            const bool right = downRight && Holds(GetScrollArrowRect(false), X, Y);
            if (left)
                ScrollTabs(-1);
            else if (right)
                ScrollTabs(1);
        } else if (!IsDesigning()) {
            TVodPage* page = VodPages(tab);
            // After a press that activated this tab the last test fails. It holds when the button
            // is released over another enabled tab, or when the press did not change the page.
            if (!FExpanded && page->FTabEnabled && tab != FActivePageIndex) {
                if (OnTabClick)
                    OnTabClick(this, tab);
                if (ChangeActivePage(tab)) {
                    FChangeActiveTab = true;
                    Invalidate();
                    FClickCount = -1;
                    if (OnTabChanged)
                        OnTabChanged(this);
                }
                if (!IsFloatingRibbonShowing())
                    ShowFloatingRibbon();
            } else if (tab == FActivePageIndex && !FChangeActiveTab) {
                ++FClickCount;
                // Turning the timer off and on restarts its interval, so the time always runs from
                // the latest click.
                FDblClickTimer->SetEnabled(false);
                FDblClickTimer->SetEnabled(true);
            }
        }
    } else {
        // A release outside the strip may be on a group header in the caption.
        const int group = TabGroupAtPos(X, Y);
        if (group >= 0) {
            const TTabGroupItem* item = FTabGroups->Items(group);
            // Goes to the group's first enabled and visible page. The bounds are clamped because
            // the group's indexes may reach outside the current pages.
            for (int i = qMax(0, item->TabIndexStart()); i <= item->TabIndexEnd() && i < VodPageCount(); ++i) {
                const TVodPage* page = FVodPages[size_t(i)];
                if (page->FTabEnabled && page->FTabVisible) {
                    if (i != FActivePageIndex)
                        SetActivePageIndex(i);
                    break;
                }
            }
            if (OnTabGroupClick)
                OnTabGroupClick(this, group);
        }
    }
    // Two clicks on the active tab, counted 1 and 2 before the timer runs out, collapse or expand
    // the pager.
    if (FClickCount > 1 && FHidePagesOnDblClick) {
        if (FExpanded)
            Collaps();
        else
            Expand();
        FDblClickTimer->SetEnabled(false);
        FClickCount = 0;
    }
    FChangeActiveTab = false;
    const TRect active = GetTabRect(FActivePageIndex);
    if (active.Left >= 0)
        update(active.Left, active.Top, active.Width(), active.Height());
}

void TVodToolBarPager::CMMouseLeave(TMessage& Message)
{
    TCustomControl::CMMouseLeave(Message);
    if (Message.LParam != 0)
        return; // a child's leave passing through
    if (FScrollerHoverLeftBtn || FScrollerHoverRightBtn) {
        FScrollerHoverLeftBtn = FScrollerHoverRightBtn = false;
        InvalidateTabs();
    }
    FHintPageIndex = -1;
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    TRect inner = GetTabsRect();
    // Takes off the 4 pixels by which the tabs reach below their strip. If the cursor is still
    // over the row, the hot tab is kept.
    inner.Bottom -= 4;
    if (Holds(inner, cursor.x(), cursor.y()))
        return;
    // A hot tab that is also the active one is dropped without a fade.
    if (FHotPageIndex >= 0 && FHotPageIndex == FActivePageIndex) {
        FHotPageIndex = -1;
        InvalidateTabs();
    } else {
        GlowOutHotTab();
    }
}

void TVodToolBarPager::CMMouseEnter(TMessage& Message)
{
    TCustomControl::CMMouseEnter(Message);
}

void TVodToolBarPager::CMHintShow(TMessage& Message)
{
    TCustomControl::CMHintShow(Message);
    // The message carries a pointer to the hint data, and the text is changed in place for the
    // caller.
    auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
    if (!info)
        return;
    if (!FShowTabHint) {
        info->HintStr.clear();
        return;
    }
    TVodPage* page = VodPages(FHintPageIndex);
    if (!page)
        return;
    if (!page->FTabHint.isEmpty()) {
        info->HintStr = page->FTabHint;
        return;
    }
    // Without a hint of its own, a tab shows its caption only when that does not fit. In a tab 80
    // wide with margins of 16, a caption wider than 64 brings up the hint.
    info->HintStr.clear();
    TFont font;
    if (TCustomTabAppearance* appearance = EffectiveTabAppearance())
        font.Assign(appearance->Font());
    const int text = FTabTextMeasurer->TabTextWidth(page->Caption(), page->WideCaption(), &font, FAntiAlias);
    const TRect tab = GetTabRect(FHintPageIndex);
    const int margins = TabWidthOf(page) - page->FTabClientWidth;
    if (text > tab.Width() - margins)
        info->HintStr = page->Caption().isEmpty() ? page->WideCaption() : page->Caption();
}

bool TVodToolBarPager::HandleWheel(TMessage& Message)
{
    // The pagers are counted again on each turn, since a second one may have been added after the
    // form was hooked.
    if (!FormHooked() || PagersOwnedBy(FHookedForm.data()) != 1 || !FEnableWheel || !FExpanded)
        return false;
    const TPoint p = ScreenToClient(MousePos(Message.LParam));
    if (!PtInRect(ClientRect(), p))
        return false;
    // A focused window inside the pager keeps the wheel; the pager's own focus does not.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != this && isAncestorOf(focus))
        return false;
    if (FNonActiveMouseWheelOnFocus && Focused())
        return false;
    // The high word is signed: 0xFF88 becomes -120 and moves to the next page, while 120 moves to
    // the previous one.
    const int delta = qint16((Message.WParam >> 16) & 0xFFFF);
    if (delta < 1)
        NextActivePage();
    else
        PrevActivePage();
    Message.Result = 1;
    return true;
}

bool TVodToolBarPager::eventFilter(QObject* Watched, QEvent* Event)
{
    if (FHookedForm && Watched == FHookedForm.data()) {
        // A size change, a move, a click on the form, a minimize or a maximize hides every key
        // tip, the groups' too, whichever show.
        switch (Event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
            HideTabShortCutHints(true);
            for (int i = 0; i < ControlCount(); ++i)
                if (auto* child = dynamic_cast<IVodRibbonChild*>(Controls(i)))
                    child->RibbonFormChanged();
            break;
        case QEvent::MouseButtonPress: HideTabShortCutHints(true); break;
        case QEvent::WindowStateChange: {
            const Qt::WindowStates now = FHookedForm->windowState();
            const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(Event)->oldState();
            // Keeps only states newly entered: going from normal to maximized hides the tips here,
            // while leaving maximized gives 0.
            if ((now & ~before) & (Qt::WindowMinimized | Qt::WindowMaximized))
                HideTabShortCutHints(true);
            break;
        }
        default: break;
        }
    }
    return TCustomControl::eventFilter(Watched, Event);
}

// The wheel is taken only while the pager is its form's one pager; a second pager on the
// form leaves the wheel to the form for both.
void TVodToolBarPager::HookForm()
{
    if (FHookedForm || IsDesigning())
        return;
    TForm* form = NearestForm(this);
    // The count covers what the form itself owns, so a pager with a different owner does not hook
    // the form.
    if (!form || PagersOwnedBy(form) != 1)
        return;
    FHookedForm = form;
    form->installEventFilter(this);
}

void TVodToolBarPager::UnHookForm()
{
    if (FHookedForm)
        FHookedForm->removeEventFilter(this);
    FHookedForm = nullptr;
}

void TVodToolBarPager::RehookForm()
{
    if (IsDestroying())
        return;
    // The pager may have moved to another form, and HookForm does nothing while an old one is
    // still recorded, so the old hook goes first.
    UnHookForm();
    if (FPropertiesLoaded && !IsDesigning() && !IsLoading())
        HookForm();
}

bool TVodToolBarPager::TranslateEvent(QEvent* Event)
{
    // Each time the pager is shown it looks up its form again, which picks up a changed parent.
    if (Event->type() == QEvent::Show)
        RehookForm();
    return TCustomControl::TranslateEvent(Event);
}

void TVodToolBarPager::DblClickTimerTick(TObject*)
{
    // The interval passed without another click, so the count starts over and slow single clicks
    // do not add up to a double click.
    FDblClickTimer->SetEnabled(false);
    FClickCount = 0;
}

void TVodToolBarPager::ScrollLeftClick(TObject*)
{
    // The same step that MouseUp takes for the painted left arrow.
    ScrollTabs(-1);
}

void TVodToolBarPager::ScrollRightClick(TObject*)
{
    ScrollTabs(1);
}
