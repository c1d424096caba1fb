// The pager's life cycle, properties, pages and activation, styler binding and DPI rules.
#include "ui/ribbon/VodToolBarPager.h"

#include "platform/core/Timer.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "platform/rtl/SysUtils.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodHintInfo.h"
#include "ui/controls/VodMenus.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodQuickAccessToolBar.h"
#include "ui/ribbon/VodTabMeasurer.h"
#include "ui/ribbon/VodTabSettings.h"
#include "ui/toolbar/VodDockPanel.h"
#include "ui/toolbar/VodToolBarAppearance.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarDraw.h"
#include "ui/toolbar/VodToolBarPersistence.h"
#include "ui/toolbar/VodToolBarStylers.h"

#include <QApplication>
#include <QCursor>
#include <QScopedValueRollback>

namespace {

// Rounds a scaled measure to whole pixels: a height of 23 at scale 1.25 is 28.75 and becomes 29.
int Nearest(double Value)
{
    return int(Round(Value));
}

// The pager's children that hear of the ribbon (none of this library's controls do).
template <typename F> void ForEachRibbonChild(const TWinControl* Parent, F&& Call)
{
    for (int i = 0; i < Parent->ControlCount(); ++i)
        if (auto* child = dynamic_cast<IVodRibbonChild*>(Parent->Controls(i)))
            Call(child);
}

} // namespace

// The settings objects exist before the body runs, but their change handlers are attached only in
// the body. FToolBarStyler is not set here: while it is null the pager follows its own FVodStyle
// through the Office styler, and a styler assigned later takes precedence over both.
TVodToolBarPager::TVodToolBarPager(TComponent* AOwner)
    : TCustomControl(AOwner)
    , FTabScroller(std::make_unique<TATBTabScroller>())
    , FTabTextMeasurer(std::make_unique<TTabTextMeasurer>())
    , FCaption(std::make_unique<TVodPageCaption>())
    , FTabGroups(std::make_unique<TTabGroups>(this))
    , FTabSettings(std::make_unique<TATBTabSettings>())
    , FPersistence(std::make_unique<TPersistence>(this))
    , FOfficeHint(std::make_unique<TVodHintInfo>())
    , FHelpButtonPicture(std::make_unique<TGDIPPicture>())
    , FOptionPicture(std::make_unique<TGDIPPicture>())
    , FOptionDisabledPicture(std::make_unique<TGDIPPicture>())
    , FBrandingPicture(std::make_unique<TGDIPPicture>())
{
    FScaledPagerCaptionHeight = DefaultPagerCaptionHeight;
    SetControlStyle((ControlStyle() & ~csOpaque) | csAcceptsControls);
    SetAlign(alTop);

    // The internal styler and the one Office styler the pager keeps for UIStyle.
    FInternalToolBarStyler = new TCustomVodToolBarStyler(this);
    // Both stylers are owned by the pager, so the component base frees them with it, and the
    // destructor deliberately leaves the internal one alone.
    FInternalToolBarStyler->SetName(QStringLiteral("InternalStyler"));
    FInternalToolBarStyler->AddControl(this);
    FOfficeToolBarStyler = new TVodToolBarOfficeStyler(this);
    FOfficeToolBarStyler->AddControl(this);
    FCurrentToolBarStyler = FOfficeToolBarStyler;

    // The tab settings, caption and tab groups report changes through these callbacks, which
    // capture the pager. The destructor must therefore clear them before the members go.
    FTabSettings->OnChange = [this](TObject* Sender) { TabSettingsChanged(Sender); };
    FTabSettings->OnGlassChange = [this](TObject* Sender) { TabSettingsGlassChanged(Sender); };
    FCurrentTabSpacing = FTabSettings->Spacing();
    FCurrentTabLeftMargin = FCurrentGroupTabLeftMargin = FTabSettings->LeftMargin();
    FCurrentTabRightMargin = FCurrentGroupTabRightMargin = FTabSettings->RightMargin();
    FCaption->OnChange = [this](TObject* Sender) { CaptionChanged(Sender); };
    LoadRibbonGlyph(FOptionPicture.get(), QStringLiteral("OPTIONIND_PIC"));
    LoadRibbonGlyph(FOptionDisabledPicture.get(), QStringLiteral("OPTIONIND_PICD"));
    FTabGroups->OnChange = [this](TObject* Sender) { TabGroupsChanged(Sender); };

    SetShowHint(false);
    FDblClickTimer = new TTimer(this);
    FDblClickTimer->SetEnabled(false);
    FDblClickTimer->SetInterval(600);
    FDblClickTimer->OnTimer = [this](TObject* Sender) { DblClickTimerTick(Sender); };
    SetTabStop(true);
    // This runs the pager's own SetBounds, which stops after the inherited call as long as there
    // is no parent form, so no DPI work happens during construction.
    SetBounds(Left(), Top(), Width(), 149);
    FExpandedHeight = Height();
    // True only for a pager newly placed in the designer. With an owner that is still loading, the
    // pager comes from a stored form and the preset style below is not forced on it.
    FDesignTime = IsDesigning() && !(AOwner && (AOwner->IsLoading()));
    if (FDesignTime)
        FVodStyle = tsOffice2019White;
}

// Tears down in dependency order: the state is saved while pages and toolbars still exist, then
// the hooks go, then the callbacks, and last the links to styler and pages. Moving the save
// further down would leave it with an emptied page list.
TVodToolBarPager::~TVodToolBarPager()
{
    SaveStateBeforeDestruction();
    RemoveKeyHook();
    // The floating ribbon gives the toolbars back while their page is whole.
    FreeFloatingRibbon();
    // The owned settings go member by member: none may call back into the pager.
    FTabGroups->OnChange = nullptr;
    FTabSettings->OnChange = nullptr;
    FTabSettings->OnGlassChange = nullptr;
    FCaption->OnChange = nullptr;
    // A tick arriving during the rest of the teardown would call into a pager that is partly gone.
    if (FDblClickTimer)
        FDblClickTimer->SetEnabled(false);
    UnHookForm();
    // An outside styler can outlive the pager and would keep a dangling entry in its control list.
    if (FToolBarStyler && FToolBarStyler != FInternalToolBarStyler)
        FToolBarStyler->RemoveControl(this);
    FToolBarStyler = nullptr;
    // The pages go after the pager's members (they are children and owned components) and
    // must not call back into a half-destroyed pager.
    for (TVodPage* page : FVodPages)
        page->FVodToolBarPager = nullptr;
    FVodPages.clear();
    // The list holds plain pointers, so the windows have to be deleted one by one before it is
    // cleared.
    for (TShortCutHintWindow* window : FShortCutHintWinList)
        delete window;
    FShortCutHintWinList.clear();
}

QString TVodToolBarPager::Version() const
{
    const unsigned n = GetVersionNr();
    return QStringLiteral("%1.%2.%3.%4").arg(n >> 24).arg((n >> 16) & 0xFF).arg((n >> 8) & 0xFF).arg(n & 0xFF);
}

// ---- Pages and activation ---------------------------------------------------------------

TVodPage* TVodToolBarPager::VodPages(int Index) const
{
    // An index outside the list gives nullptr. ActivePage relies on this both for index -1 and for
    // index 0 of an empty pager.
    return Index >= 0 && Index < VodPageCount() ? FVodPages[size_t(Index)] : nullptr;
}

int TVodToolBarPager::IndexOfPage(const TVodPage* VodPage) const
{
    for (int i = 0; i < VodPageCount(); ++i)
        if (FVodPages[size_t(i)] == VodPage)
            return i;
    return -1;
}

// Returns the page's index, or -1 for a null page. A page already in the list keeps its place and
// nothing is laid out again, so a repeated call does no harm.
int TVodToolBarPager::AddVodPage(TVodPage* VodPage)
{
    if (!VodPage)
        return -1;
    int index = IndexOfPage(VodPage);
    if (index >= 0)
        return index;
    FVodPages.push_back(VodPage);
    index = VodPageCount() - 1;
    VodPage->FVodToolBarPager = this;
    // Asks to be told when the page is freed. Notification then drops its slot through ForgetPage,
    // so FVodPages never keeps a dead pointer.
    FreeNotification(VodPage);
    if (VodPage->Parent() != this)
        VodPage->SetParent(this);
    const TRect r = ExpandedPageRect();
    VodPage->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    // Only the page at the active index shows. When the active index is 0 on an empty pager, the
    // first page added becomes visible here without ChangeActivePage, and so without OnChanging or
    // OnChange.
    VodPage->SetVisible(index == FActivePageIndex);
    InvalidateTabs();
    // The new page may have been placed above the active one as the latest child, so the active
    // page is raised again.
    if (TVodPage* active = ActivePage())
        active->BringToFront();
    ResetTabLayout();
    // A page added at run time fits at once instead of waiting for the next resize.
    FitTabs();
    ResetTabScroller();
    return index;
}

int TVodToolBarPager::AddVodPage(const QString& PageCaption)
{
    // The pager is the new page's owner as well as its parent, so the page is freed with the pager
    // unless it is freed earlier.
    auto* page = new TVodPage(this);
    page->SetCaption(PageCaption);
    return AddVodPage(page);
}

// Takes the page out of the list without freeing it or changing its parent. If it is the active
// one, another page is activated first, while the indexes are still whole. With active page 1 of
// four, removing 1 activates 2, which becomes index 1 after the erase.
void TVodToolBarPager::RemoveVodPage(TVodPage* VodPage)
{
    const int index = IndexOfPage(VodPage);
    if (index < 0)
        return;
    int newActive = FActivePageIndex;
    if (index < FActivePageIndex)
        --newActive;
    else if (index == FActivePageIndex) {
        // The search passes over hidden and disabled pages and OnChanging may refuse the switch,
        // so the active index can still equal the removed one afterwards. The code below tells the
        // two outcomes apart by that.
        SelectNextPage(true);
        newActive = FActivePageIndex;
        if (index < newActive)
            --newActive;
    }
    const bool hadActive = ActivePage() != nullptr;
    // Remembered by pointer because erasing shifts the indexes behind the removed page. Null means
    // the removed page is still the active one.
    TVodPage* stillActive = FActivePageIndex == index ? nullptr : ActivePage();
    FVodPages.erase(FVodPages.begin() + index);
    VodPage->FVodToolBarPager = nullptr;
    RemoveFreeNotification(VodPage);
    if (FHotPageIndex >= VodPageCount())
        FHotPageIndex = -1;
    // These indexes were counted in the old list and could now point at a different page.
    FDownPageIndex = FOldHotPageIndex = FHintPageIndex = -1;
    if (!hadActive) {
        // No page was active: none becomes active.
    } else if (stillActive) {
        // The same page stays active under its new index (no event: nothing changed).
        FActivePageIndex = IndexOfPage(stillActive);
    } else if (VodPageCount() == 0) {
        // An empty pager keeps index 0, not -1, so the next page added is shown by AddVodPage.
        FActivePageIndex = qMax(0, newActive);
    } else {
        // No other page could take over: the page now at that index shows, as an active
        // page must.
        FActivePageIndex = -1;
        // The index was set to -1 first because ChangeActivePage ignores a request for the current
        // index. Removing active page 0 while only a hidden page is left asks for index 0 again,
        // and that page would otherwise never be shown.
        SetActivePageIndex(qBound(0, newActive, VodPageCount() - 1));
    }
    if (!IsDestroying()) {
        ResetTabLayout();
        FitTabs();
        ResetTabScroller();
        InvalidateTabs();
    }
}

// NewIndex is the position in the finished list: moving 0 to 2 in A B C D gives B C A D. Invalid
// or equal indexes are ignored. The active page stays the same page under its new index, and no
// change event is raised.
void TVodToolBarPager::MoveVodPage(int CurIndex, int NewIndex)
{
    const int count = VodPageCount();
    if (CurIndex < 0 || CurIndex >= count || NewIndex < 0 || NewIndex >= count || CurIndex == NewIndex)
        return;
    TVodPage* active = ActivePage();
    TVodPage* page = FVodPages[size_t(CurIndex)];
    FVodPages.erase(FVodPages.begin() + CurIndex);
    FVodPages.insert(FVodPages.begin() + NewIndex, page);
    if (active)
        FActivePageIndex = IndexOfPage(active);
    UpdateTabScroller();
    PlaceTabs(false);
    FitTabs();
    InvalidateTabs();
}

// Reports the pages in tab order, which need not be their order as child controls, and then the
// other children that Root owns. Pages are skipped in the second pass so that none is reported
// twice.
void TVodToolBarPager::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const
{
    if (!Proc)
        return;
    for (TVodPage* page : FVodPages)
        Proc(page);
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* control = Controls(i);
        if (!dynamic_cast<TVodPage*>(control) && control->Owner() == Root)
            Proc(control);
    }
}

// Searches circularly from CurPage and never returns CurPage itself. Only tab visibility can be
// checked here, so a disabled page may be returned. Gives nullptr when nothing fits.
TVodPage* TVodToolBarPager::FindNextPage(TVodPage* CurPage, bool GoForward, bool CheckTabVisible) const
{
    const int count = VodPageCount();
    if (count == 0)
        return nullptr;
    int start = IndexOfPage(CurPage);
    // For a null or unknown page the search starts just outside the list, so the first step lands
    // on page 0 going forward or on the last page going back.
    if (start < 0)
        start = GoForward ? -1 : count;
    int i = start;
    // A known start page is left out of the count. With three pages and a start at 2, going
    // forward tries 0 and then 1; an unknown start tries all three.
    for (int step = 0; step < count - (start >= 0 && start < count ? 1 : 0); ++step) {
        i = GoForward ? (i + 1) % count : (i - 1 + count) % count;
        TVodPage* page = FVodPages[size_t(i)];
        if (!CheckTabVisible || page->FTabVisible)
            return page;
    }
    return nullptr;
}

// Wraps around the ends and skips hidden and disabled tabs, unlike NextActivePage and
// PrevActivePage, which stop at the ends. It asks for the first suitable page only: if OnChanging
// refuses that one, no further page is tried.
void TVodToolBarPager::SelectNextPage(bool GoForward)
{
    const int count = VodPageCount();
    if (!ActivePage())
        return;
    int i = FActivePageIndex;
    for (int step = 0; step < count - 1; ++step) {
        i = GoForward ? (i + 1) % count : (i - 1 + count) % count;
        TVodPage* page = FVodPages[size_t(i)];
        if (i != FActivePageIndex && page->FTabVisible && page->FTabEnabled) {
            SetActivePageIndex(i);
            return;
        }
    }
}

void TVodToolBarPager::NextActivePage()
{
    // No wrapping: on the last usable tab the call does nothing.
    for (int i = FActivePageIndex + 1; i < VodPageCount(); ++i)
        if (FVodPages[size_t(i)]->FTabVisible && FVodPages[size_t(i)]->FTabEnabled) {
            SetActivePageIndex(i);
            return;
        }
}

void TVodToolBarPager::PrevActivePage()
{
    // The clamp keeps the first index read inside the list even if the active index lies beyond
    // it: with index 5 and three pages the search starts at 2.
    for (int i = qMin(FActivePageIndex, VodPageCount()) - 1; i >= 0; --i)
        if (FVodPages[size_t(i)]->FTabVisible && FVodPages[size_t(i)]->FTabEnabled) {
            SetActivePageIndex(i);
            return;
        }
}

TVodPage* TVodToolBarPager::ActivePage() const
{
    return VodPages(FActivePageIndex);
}

void TVodToolBarPager::SetActivePage(TVodPage* Value)
{
    // A null page or one that is not in this pager has no index, and the call is ignored.
    const int index = IndexOfPage(Value);
    if (index >= 0)
        SetActivePageIndex(index);
}

// The single place where one page replaces another. Returns false, with nothing changed, for an
// index out of range, for the current index and when OnChanging clears its allow argument.
bool TVodToolBarPager::ChangeActivePage(int Index)
{
    if (Index < 0 || Index >= VodPageCount() || Index == FActivePageIndex)
        return false;
    bool allow = true;
    if (OnChanging)
        OnChanging(this, FActivePageIndex, Index, allow);
    if (!allow)
        return false;
    if (TVodPage* old = ActivePage()) {
        // Compact toolbar windows belong to the old page's toolbars, so they are closed before
        // that page is hidden. On a collapsed pager the floating ribbon showing the old page goes
        // too.
        old->HideCompactWindowOfVodToolBars();
        old->SetVisible(false);
        if (!FExpanded)
            FreeFloatingRibbon();
    }
    // The index changes before the new page is shown and before OnChange, so a handler that asks
    // for ActivePage already gets the new page.
    FActivePageIndex = Index;
    TVodPage* page = FVodPages[size_t(Index)];
    page->SetVisible(true);
    page->BringToFront();
    if (OnChange)
        OnChange(this);
    return true;
}

// On a completed switch the events come in the order OnChanging, OnChange, OnTabChanged. The tabs
// are repainted between the last two.
void TVodToolBarPager::SetActivePageIndex(int Index)
{
    const int old = FActivePageIndex;
    ChangeActivePage(Index);
    InvalidateTabs();
    if (Index != old && OnTabChanged)
        OnTabChanged(this);
}

bool TVodToolBarPager::PageInTabGroup(const TVodPage* VodPage) const
{
    return PageTabGroupIndex(VodPage) >= 0;
}

// Both ends of a group's range count as inside: a group from 2 to 4 holds pages 2, 3 and 4. Where
// ranges overlap, the group that comes first wins. Gives -1 for a page outside the pager or
// outside the groups.
int TVodToolBarPager::PageTabGroupIndex(const TVodPage* VodPage) const
{
    const int index = IndexOfPage(VodPage);
    if (index < 0)
        return -1;
    for (int g = 0; g < FTabGroups->Count(); ++g) {
        const TTabGroupItem* group = FTabGroups->Items(g);
        if (group->TabIndexStart() <= index && index <= group->TabIndexEnd())
            return g;
    }
    return -1;
}

void TVodToolBarPager::SetAutoCompactToolBars(bool Value)
{
    if (FAutoCompactToolBars == Value)
        return;
    FAutoCompactToolBars = Value;
    // Only switching on arranges the toolbars again; switching off just stores the flag.
    if (Value)
        for (TVodPage* page : FVodPages) {
            page->PositionToolBars();
            page->UpdateAllToolBars();
        }
}

// ---- Properties -------------------------------------------------------------------------

void TVodToolBarPager::SetAntiAlias(TAntiAlias Value)
{
    if (FAntiAlias == Value)
        return;
    FAntiAlias = Value;
    Invalidate();
}

void TVodToolBarPager::SetAutoMDIButtons(bool Value)
{
    FAutoMDIButtons = Value;
}

// The values are assigned into the pager's own object and null is ignored. The setters for the tab
// groups, tab settings, persistence, hint and pictures work the same way.
void TVodToolBarPager::SetCaption(const TVodPageCaption* Value)
{
    if (Value)
        FCaption->Assign(Value);
}

void TVodToolBarPager::SetCaptionButtons(TCaptionButtons Value)
{
    if (FCaptionButtons == Value)
        return;
    FCaptionButtons = Value;
    UpdateCaptionButtons(true);
    Invalidate();
}

void TVodToolBarPager::SetImages(TCustomImageList* Value)
{
    // When the image list is freed, Notification calls this setter with null, so the field does
    // not outlive the list.
    if (!SetNotifiedField(FImages, Value))
        return;
    Invalidate();
}

void TVodToolBarPager::SetDisabledImages(TCustomImageList* Value)
{
    if (!SetNotifiedField(FDisabledImages, Value))
        return;
    Invalidate();
}

void TVodToolBarPager::SetTabGroups(const TTabGroups* Value)
{
    if (Value)
        FTabGroups->Assign(Value);
}

void TVodToolBarPager::SetTabSettings(const TATBTabSettings* Value)
{
    if (Value)
        FTabSettings->Assign(Value);
}

void TVodToolBarPager::SetPersistence(const TPersistence* Value)
{
    if (Value)
        FPersistence->Assign(Value);
}

void TVodToolBarPager::SetPopupMenu(TComponent* Value)
{
    TControl::SetPopupMenu(Value);
    // A menu of this library takes its look from the pager's current styler. SetToolBarStyler and
    // Notification call this setter again with the unchanged menu just for this step.
    if (auto* menu = dynamic_cast<TVodPopupMenu*>(Value))
        if (FCurrentToolBarStyler)
            menu->SetMenuStyler(FCurrentToolBarStyler->CurrentVodMenuStyler());
}

// Binds the pager to an outside styler, or with null returns it to its own style. The old styler
// is released first, then the current styler is chosen, then the toolbars are bound again, since
// they have to find the new one in place.
void TVodToolBarPager::SetToolBarStyler(TCustomVodToolBarStyler* Value)
{
    if (Value == FToolBarStyler)
        return;
    if (FToolBarStyler && FToolBarStyler != FInternalToolBarStyler) {
        FToolBarStyler->RemoveControl(this);
        RemoveFreeNotification(FToolBarStyler);
    }
    FToolBarStyler = Value;
    if (Value) {
        FCurrentToolBarStyler = Value;
        Value->AddControl(this);
        FreeNotification(Value);
    } else {
        // Only an interim choice: SetComponentStyle below makes the Office styler current, except
        // when FVodStyle is tsCustom, where the internal styler stays.
        FCurrentToolBarStyler = FInternalToolBarStyler;
    }
    // Skipped while loading, because Loaded applies the style once all toolbars are there.
    if (!IsDestroying() && !IsLoading())
        ReapplyPageToolBarStylers();
    if (FToolBarStyler) {
        FToolBarStyler->SetPagerStyleFlags(FToolBarStyler->FVodStyle);
        StylerChanged(2);
    } else if (!IsDestroying()) {
        // In the designer the flag is raised for the length of this call, which keeps
        // ApplyComponentStyle from announcing a styler change. The earlier value is put back so
        // that nested use does not lose it.
        const bool removed = FStylerRemoved;
        FStylerRemoved = IsDesigning();
        SetComponentStyle(FVodStyle);
        FStylerRemoved = removed;
    }
    // Writes the same menu back so that it picks up the menu styler of the new current styler.
    SetPopupMenu(PopupMenu());
    Invalidate();
}

void TVodToolBarPager::SetShowHelpButton(bool Value)
{
    if (FShowHelpButton == Value)
        return;
    FShowHelpButton = Value;
    UpdateHelpButton();
}

void TVodToolBarPager::SetShowExpandCollapsButton(bool Value)
{
    if (FShowExpandCollapsButton == Value)
        return;
    FShowExpandCollapsButton = Value;
    UpdateExpandCollapseButton();
}

void TVodToolBarPager::SetShowNonSelectedTabs(bool Value)
{
    if (FShowNonSelectedTabs == Value)
        return;
    FShowNonSelectedTabs = Value;
    InvalidateTabs();
}

void TVodToolBarPager::SetOfficeHint(const TVodHintInfo* Value)
{
    if (Value)
        FOfficeHint->Assign(Value);
}

void TVodToolBarPager::SetPageLeftMargin(int Value)
{
    // Negative margins are ignored rather than clamped, so the last valid margin stays.
    if (Value < 0 || Value == FPageLeftMargin)
        return;
    FPageLeftMargin = Value;
    UpdatePagesPosition();
    if (TVodPage* page = ActivePage())
        page->Invalidate();
}

void TVodToolBarPager::SetPageRightMargin(int Value)
{
    if (Value < 0 || Value == FPageRightMargin)
        return;
    FPageRightMargin = Value;
    UpdatePagesPosition();
    if (TVodPage* page = ActivePage())
        page->Invalidate();
}

void TVodToolBarPager::SetHelpButtonPicture(const TGDIPPicture* Value)
{
    if (Value)
        FHelpButtonPicture->Assign(Value);
    // Runs for a null picture too: the old picture is kept and the button is still rebuilt.
    RebuildHelpButton();
}

void TVodToolBarPager::SetOptionPicture(const TGDIPPicture* Value)
{
    if (Value)
        FOptionPicture->Assign(Value);
}

void TVodToolBarPager::SetOptionDisabledPicture(const TGDIPPicture* Value)
{
    if (Value)
        FOptionDisabledPicture->Assign(Value);
}

void TVodToolBarPager::SetBrandingPicture(const TGDIPPicture* Value)
{
    if (Value)
        FBrandingPicture->Assign(Value);
    Invalidate();
    if (TVodPage* page = ActivePage())
        page->Invalidate();
}

bool TVodToolBarPager::Win7ScenicRibbon() const
{
    return GlobalScenicRibbon();
}

// The look is a global setting and not one of this pager, while only this pager's children are
// told of it here. They receive the outside styler's style number if there is one, else the
// pager's own, with -1 for tsCustom.
void TVodToolBarPager::SetWin7ScenicRibbon(bool Value)
{
    SetGlobalScenicRibbon(Value);
    const int style
        = FToolBarStyler ? int(FToolBarStyler->FNewRUZStyle) : (FVodStyle == tsCustom ? -1 : int(FVodStyle));
    ForEachRibbonChild(this, [&](IVodRibbonChild* child) { child->RibbonStyleChanged(Value, style); });
    if (!FStylerRemoved)
        StylerChanged(11);
    // Glass needs desktop composition, which this platform lacks: no frame to repaint.
    // The scenic look changes the page inset and the tab positions: a width one pixel larger
    // and back re-lays out the pager at once.
    if (!FStylerRemoved) {
        const int width = Width();
        SetWidth(width + 1);
        SetWidth(width);
    }
}

void TVodToolBarPager::SetUIStyle(TVodStyle Value)
{
    // Stored even while an outside styler is bound, when SetComponentStyle does nothing. The value
    // takes effect once that styler is removed.
    FVodStyle = Value;
    SetComponentStyle(Value);
}

// ---- Styler binding ---------------------------------------------------------------------

void TVodToolBarPager::SetComponentStyle(TVodStyle AStyle)
{
    if (FToolBarStyler)
        return;
    // A plain style change resets the group style; the variant with an application colour leaves
    // it as it is.
    FGroupStyle = gsClassic;
    ApplyComponentStyle(AStyle, clNone, false);
}

void TVodToolBarPager::SetComponentStyleAndAppColor(TVodStyle AStyle, TColor AAppColor)
{
    if (FToolBarStyler)
        return;
    ApplyComponentStyle(AStyle, AAppColor, true);
}

// Shared end of both style setters, which call it only without an outside styler. For tsCustom the
// style is just stored and the current styler stays as it was.
void TVodToolBarPager::ApplyComponentStyle(TVodStyle AStyle, TColor AAppColor, bool WithAppColor)
{
    FVodStyle = AStyle;
    if (AStyle == tsCustom)
        return;
    // One Office styler serves every style change: making a new one per call would keep
    // every earlier one (still registered) until the pager is freed.
    if (WithAppColor)
        FOfficeToolBarStyler->SetComponentStyleAndAppColor(AStyle, AAppColor);
    else
        FOfficeToolBarStyler->SetComponentStyle(AStyle);
    FCurrentToolBarStyler = FOfficeToolBarStyler;
    if (!IsDestroying() && !IsLoading())
        ReapplyPageToolBarStylers();
    for (TVodPage* page : FVodPages)
        for (int index = 0; index < page->VodToolBarCount(); ++index)
            page->VodToolBars(index)->StoreUIStyle(AStyle);
    // FStylerRemoved is raised while SetToolBarStyler drops a styler in the designer; the change
    // is then not announced from here.
    if (!FStylerRemoved) {
        StylerChanged(11);
        StylerChanged(2);
    }
}

void TVodToolBarPager::UpdateStyle()
{
    if (!FToolBarStyler)
        SetComponentStyle(FVodStyle);
    else if (dynamic_cast<TVodToolBarOfficeStyler*>(FToolBarStyler))
        // Its style applied again keeps the values stored or tuned in it.
        FToolBarStyler->ApplyCurrentStyle();
    if (TVodPage* page = ActivePage())
        page->BringToFront();
}

bool TVodToolBarPager::TabSettingsGlass() const
{
    return FTabSettings->Glass();
}

void TVodToolBarPager::SetTabSettingsGlass(bool Value)
{
    FTabSettings->SetGlass(Value);
}

void TVodToolBarPager::UpdateQAT()
{
    Relayout();
}

// Recognises the button by class name instead of by cast. The first name is compared without
// regard to case, the second exactly. The first matching child wins, and nullptr means there is
// none, which callers have to expect.
TControl* TVodToolBarPager::ApplicationButton() const
{
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* control = Controls(i);
        const QString name = control->ClassName();
        if (name.toUpper() == QLatin1String(AppButtonClassNameUpper) || name == QLatin1String(ShapeButtonClassName))
            return control;
    }
    return nullptr;
}

void TVodToolBarPager::SendToApplicationButton(unsigned Message, quintptr WParam, qintptr LParam) const
{
    if (TControl* button = ApplicationButton())
        button->Perform(Message, WParam, LParam);
}

// After a page change, opens the compact toolbar button under the pointer, so that dropped
// toolbars follow the mouse from page to page. The key-press flag holds for one call only: it
// suppresses this once and is cleared on either path.
void TVodToolBarPager::RefocusCompactButton()
{
    TVodPage* page = ActivePage();
    if (IsDesigning() || !page || FChangeByKeyPress) {
        FChangeByKeyPress = false;
        FLastDroppedCompactBtn = nullptr;
        return;
    }
    FChangeByKeyPress = false;
    // widgetAt gives null when the pointer is not over one of the application's widgets, and the
    // cast drops widgets that are not windowed controls.
    auto* under = dynamic_cast<TWinControl*>(QApplication::widgetAt(QCursor::pos()));
    if (!under || !under->InheritsFrom(QStringLiteral("TVodGlowButton")))
        return;
    TVodCustomGlowButton* button = page->FindCompactButton(under);
    // A button that was the last one dropped is not clicked again, since its window has been
    // opened already.
    if (!button || button == FLastDroppedCompactBtn)
        return;
    button->SetFocus();
    button->Invalidate();
    button->InvokeClick();
}

void TVodToolBarPager::FocusCompactButtonUnderMouse()
{
    RefocusCompactButton();
}

// ---- Batching, layout and the control base ----------------------------------------------

void TVodToolBarPager::BeginUpdate()
{
    // Calls nest: after two BeginUpdate calls only the second EndUpdate repaints.
    ++FUpdateCount;
}

void TVodToolBarPager::EndUpdate()
{
    // A surplus EndUpdate is ignored, so the counter cannot go below zero and upset later pairs.
    if (FUpdateCount < 1)
        return;
    if (--FUpdateCount == 0)
        Invalidate();
}

void TVodToolBarPager::Update()
{
    if (IsLoading())
        return;
    // A pager built in code may not have been through Loaded. Its first Update does that work, and
    // later ones only lay it out again.
    if (!FPropertiesLoaded)
        Loaded();
    else
        Relayout();
    Invalidate();
}

// Brings everything that depends on the pager's size up to date, and runs on each WMSize. The tabs
// are fitted before the scroller is reset, and the quick access toolbar comes last, after the
// caption buttons have been updated.
void TVodToolBarPager::Relayout()
{
    UpdatePagesPosition();
    FitTabs();
    ResetTabScroller();
    UpdateCaptionButtons(false);
    UpdateHelpButton();
    UpdateExpandCollapseButton();
    RelayoutQAT();
}

// Turns the stored design values into scaled ones, lays out the pager and, outside the designer,
// restores the state and installs the hooks. The style is applied near the end, when the pages and
// restored settings are in place.
void TVodToolBarPager::Loaded()
{
    TCustomControl::Loaded();
    const double scale = ToolBarDPIScale;
    // The stored sizes are design units: at scale 1.5 a tab height of 26 gives 39 pixels.
    FDefTabHeight = Nearest(FTabSettings->Height() * scale);
    FDefTabMargin = Nearest(FTabSettings->StartMargin() * scale);
    DefaultPagerCaptionHeight = FScaledPagerCaptionHeight = Nearest(FCaption->Height() * scale);
    FDesignedHeight = Height();
    UpdateCaptionButtons(false);
    if (FAutoMDIButtons) {
        FAutoMDIButtons = false;
        SetAutoMDIButtons(true);
    }
    // Must be set before the caption height is written: from here on CaptionChanged holds the
    // caption at its scaled height and TabGroupsChanged does its layout.
    FPropertiesLoaded = true;
    if (FCaption->Height() != FScaledPagerCaptionHeight)
        FCaption->SetHeight(FScaledPagerCaptionHeight);
    ResetTabLayout();
    FitTabs();
    ResetTabScroller();
    UpdateHelpButton();
    UpdateExpandCollapseButton();
    if (!IsDesigning()) {
        LoadState();
        InstallKeyHook();
        HookForm();
        StartKeyWatch();
    }
    if (FToolBarStyler)
        FToolBarStyler->ApplyCurrentStyle();
    else
        SetComponentStyle(FVodStyle);
    // ApplyComponentStyle returns early for tsCustom without announcing anything, so both notices
    // are sent from here whatever the style.
    StylerChanged(11);
    StylerChanged(2);
    UpdatePagesPosition();
}

// A pager may not sit in a dock panel, toolbar, page or another pager. The check comes before the
// inherited call, so a refused parent leaves the old one in place. Null is allowed and detaches
// the pager. The form hook is renewed because the form may have changed.
void TVodToolBarPager::SetParent(TWinControl* AParent)
{
    if (AParent
        && (dynamic_cast<TVodDockPanel*>(AParent) || dynamic_cast<TVodCustomToolBar*>(AParent)
            || dynamic_cast<TVodToolBarPager*>(AParent) || dynamic_cast<TVodPage*>(AParent)))
        throw Exception(QStringLiteral("Invalid Parent"));
    TCustomControl::SetParent(AParent);
    RehookForm();
}

void TVodToolBarPager::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // Scaling needs a form, so it waits until the pager has been placed on one.
    if (!Parent() || !GetParentForm(this))
        return;
    if (!ToolBarDPIInitialized)
        InitializeDPI();
    // Puts the tab height back to the scaled value if something else has been written to the
    // settings in the meantime.
    if (!IsDesigning() && !IsLoading() && FTabSettings->Height() != FDefTabHeight)
        SetScaledTabHeight();
}

void TVodToolBarPager::InitializeDPI()
{
    auto* form = dynamic_cast<TCustomForm*>(GetParentForm(this));
    if (!form)
        return;
    // Forms always scale here, at the screen's resolution.
    ToolBarDPIAware = true;
    InitDPIScale(Screen->PixelsPerInch());
    // On a form other than the ribbon form a visible caption gets a fixed 34 pixels with an
    // application button, else the height stored in the caption, with no scaling in this step.
    if (FCaption->Visible() && !form->InheritsFrom(QStringLiteral("TVodToolBarForm"))) {
        const bool shape = ApplicationButton() != nullptr;
        DefaultPagerCaptionHeight = FScaledPagerCaptionHeight = shape ? 34 : FCaption->Height();
    }
}

// The guard tells TabSettingsChanged that this height is scaled already. Without it, at scale 2 a
// design height of 24 would be written as 48 and then taken for a design value, giving 96.
void TVodToolBarPager::SetScaledTabHeight()
{
    const QScopedValueRollback guard(FSettingTabHeight, true);
    FTabSettings->SetHeight(FDefTabHeight);
}

void TVodToolBarPager::AlignControls(TControl* AControl, TRect& Rect)
{
    TCustomControl::AlignControls(AControl, Rect);
    // The pages get their rectangle after the inherited alignment, so ExpandedPageRect has the
    // last word on where they lie.
    UpdatePagesPosition();
}

void TVodToolBarPager::Resize()
{
    TCustomControl::Resize();
}

void TVodToolBarPager::WndProc(TMessage& Message)
{
    // A wheel turn the pager has used stops here; otherwise it goes on to the inherited handling.
    if (Message.Msg == CM_MOUSEWHEEL && HandleWheel(Message))
        return;
    // The message number is a run-time value. As long as it is 0, the second test keeps an
    // ordinary message numbered 0 from changing the flag.
    if (Message.Msg == WM_TBPSETIGNOREALT && WM_TBPSETIGNOREALT != 0)
        FIgnoreALT = Message.WParam != 0;
    TCustomControl::WndProc(Message);
}

void TVodToolBarPager::WMSize(TMessage& Message)
{
    TCustomControl::WMSize(Message);
    if (!IsDestroying())
        Relayout();
}

void TVodToolBarPager::WMNCHitTest(TMessage& Message)
{
    TCustomControl::WMNCHitTest(Message);
    if (IsDesigning())
        return;
    const TPoint p = ScreenToClient(MousePos(Message.LParam));
    // Lets the form beneath answer for the top 3, left 3 and right 6 pixels, so it can be sized
    // there. At width 800 the points from X 794 on pass through and 793 still belongs to the
    // pager.
    if (p.Y < 3 || p.X < 3 || p.X >= Width() - 6)
        Message.Result = HTTRANSPARENT;
}

void TVodToolBarPager::CMControlChange(TMessage& Message)
{
    TCustomControl::CMControlChange(Message);
    auto* control = reinterpret_cast<TControl*>(Message.WParam);
    // LParam tells insertion from removal. A removal clears the link only if it names the stored
    // toolbar, so taking out an old toolbar after a new one was added keeps the new one.
    if (auto* qat = dynamic_cast<TVodQuickAccessToolBar*>(control))
        FQuickAccessToolBar = Message.LParam ? qat : (FQuickAccessToolBar == qat ? nullptr : FQuickAccessToolBar);
    // A toolbar being destroyed no longer casts: it is known by its address.
    if (!Message.LParam && control && static_cast<TControl*>(FQuickAccessToolBar) == control)
        FQuickAccessToolBar = nullptr;
}

void TVodToolBarPager::CMStyleChanged(TMessage& Message)
{
    TCustomControl::CMStyleChanged(Message);
}

void TVodToolBarPager::CMVisibleChanged(TMessage& Message)
{
    TCustomControl::CMVisibleChanged(Message);
}

void TVodToolBarPager::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (IsDestroying()) {
        // The form is freeing its components: only the links the destructor still follows
        // are dropped, so it never reaches a styler or page freed first. (A quick access
        // toolbar going first saves the state through this pager before it goes.)
        if (AComponent == FToolBarStyler)
            FToolBarStyler = nullptr;
        // Only the slot is removed; the destructor then clears back links just for pages that
        // still exist.
        std::erase_if(FVodPages, [&](TVodPage* page) { return static_cast<TComponent*>(page) == AComponent; });
        return;
    }
    if (AComponent == FToolBarStyler) {
        // The styler is going: its list is not touched again.
        FToolBarStyler = nullptr;
        // FToolBarStyler has to be null by now, because SetComponentStyle does nothing while a
        // styler is bound. The toolbars then leave the dying styler and the pager's own style
        // takes over.
        FCurrentToolBarStyler = FInternalToolBarStyler;
        ReapplyPageToolBarStylers();
        SetComponentStyle(FVodStyle);
        SetPopupMenu(PopupMenu());
        Invalidate();
    }
    if (AComponent == PopupMenu())
        SetPopupMenu(nullptr);
    if (AComponent == FImages)
        SetImages(nullptr);
    if (AComponent == FDisabledImages)
        SetDisabledImages(nullptr);
    if (AComponent == FQuickAccessToolBar)
        FQuickAccessToolBar = nullptr;
    // Compared by address only, since the page is being destroyed. A page that left through
    // RemoveVodPage is not in the list any more and is not handled twice.
    for (size_t i = 0; i < FVodPages.size(); ++i)
        if (static_cast<TComponent*>(FVodPages[i]) == AComponent) {
            ForgetPage(int(i));
            break;
        }
}

// A page that is being freed without having left the list: only its slot goes (the page
// itself is half destroyed and is not called).
void TVodToolBarPager::ForgetPage(int Index)
{
    const bool wasActive = Index == FActivePageIndex;
    FVodPages.erase(FVodPages.begin() + Index);
    FHotPageIndex = FDownPageIndex = FOldHotPageIndex = FHintPageIndex = -1;
    // A page in front of the active one was freed, so the active page moves down one index: with
    // active 2, freeing 0 leaves the same page active at 1.
    if (FActivePageIndex > Index)
        --FActivePageIndex;
    else if (wasActive) {
        FActivePageIndex = -1;
        // With the index at -1, ChangeActivePage finds no old page and does not call the dying
        // one. The page that moved into the slot takes over, or the last one if the end was freed:
        // freeing active 3 of four activates 2. An empty pager goes back to index 0, so the next
        // page added shows.
        if (VodPageCount() > 0)
            SetActivePageIndex(qMin(Index, VodPageCount() - 1));
        else
            FActivePageIndex = 0;
    }
    ResetTabLayout();
    FitTabs();
    ResetTabScroller();
    InvalidateTabs();
}

void TVodToolBarPager::TabSettingsChanged(TObject*)
{
    // The pager's own writes of the scaled height are scaled already.
    if (!FSettingTabHeight)
        FDefTabHeight = Nearest(FTabSettings->Height() * ToolBarDPIScale);
    // The settings keep the start margin unscaled and only this copy is scaled, so it needs no
    // guard like the one for the height.
    FDefTabMargin = Nearest(FTabSettings->StartMargin() * ToolBarDPIScale);
    UpdatePagesPosition();
    ResetTabLayout();
    FitTabs();
    ResetTabScroller();
    RelayoutQAT();
    Invalidate();
    if (TVodPage* page = ActivePage())
        page->Invalidate();
}

void TVodToolBarPager::TabSettingsGlassChanged(TObject*)
{
    Invalidate();
}

void TVodToolBarPager::CaptionChanged(TObject*)
{
    // A caption height written at run time is replaced by the scaled one. If that write reports a
    // change in turn, the heights are equal by then and it ends there. In the designer, or before
    // loading is over, the written height stands.
    if (FPropertiesLoaded && !IsDesigning() && FCaption->Height() != FScaledPagerCaptionHeight)
        FCaption->SetHeight(FScaledPagerCaptionHeight);
    UpdatePagesPosition();
    UpdateCaptionButtons(true);
    RelayoutQAT();
    Invalidate();
}

// The quick access toolbar places and fits itself on every move: one pixel right and back.
void TVodToolBarPager::RelayoutQAT()
{
    if (!FQuickAccessToolBar || IsDestroying())
        return;
    // The position ends as it was; the two moves are made only for their side effect on the
    // toolbar.
    const int left = FQuickAccessToolBar->Left();
    FQuickAccessToolBar->SetLeft(left + 1);
    FQuickAccessToolBar->SetLeft(left);
}

void TVodToolBarPager::TabGroupsChanged(TObject*)
{
    // Before loading is over a repaint is enough, since Loaded fits the tabs itself.
    if (FPropertiesLoaded) {
        ComputeTabGroupExtraMargins();
        FitTabs();
        ResetTabScroller();
    }
    Invalidate();
}

// Hidden pages get the same rectangle as the active one, so switching pages needs no layout. A
// page that sits on another parent is left where it is, and a pager too small for its margins
// gives size 0, not a negative one.
void TVodToolBarPager::UpdatePagesPosition()
{
    const TRect r = ExpandedPageRect();
    for (TVodPage* page : FVodPages)
        if (page->Parent() == this)
            page->SetBounds(r.Left, r.Top, qMax(0, r.Width()), qMax(0, r.Height()));
}

// Assigns each toolbar's ParentStyler its own value, so the call matters for what the setter does
// and not for the value. FCurrentToolBarStyler must be chosen beforehand, as the callers here do.
void TVodToolBarPager::ReapplyPageToolBarStylers()
{
    for (TVodPage* page : FVodPages) {
        for (int i = 0; i < page->ControlCount(); ++i)
            if (auto* toolBar = dynamic_cast<TVodToolBar*>(page->Controls(i)))
                toolBar->SetParentStyler(toolBar->ParentStyler());
        page->Invalidate();
    }
}

// Rescales by M / D relative to the present scale: 144 over 96 turns scale 1 into 1.5. A collapsed
// pager is expanded first, even if the scaling itself is then skipped.
void TVodToolBarPager::ChangeScale(int M, int D)
{
    if (!FExpanded)
        Expand();
    // D is a divisor below, so 0 has to be turned away here.
    if (IsLoading() || M == D || D == 0)
        return;
    const double oldScale = ToolBarDPIScale;
    // The tab height in the settings is already scaled, so it is first brought back to design
    // units with the old scale. This has to happen before ToolBarDPIScale changes.
    const int height = Nearest(FTabSettings->Height() / (oldScale > 0 ? oldScale : 1.0));
    ToolBarPixelsPerInch = MulDiv(ToolBarPixelsPerInch, M, D);
    ToolBarDPIScale = float(M * double(ToolBarDPIScale) / D);
    const double scale = ToolBarDPIScale;
    // Both caption heights are computed from fixed design values, not from the present ones, so
    // repeated changes do not pile up rounding: scale 1.5 gives 24 and 39.
    DefaultToolBarCaptionHeight = Nearest(16 * scale);
    DefaultPagerCaptionHeight = FScaledPagerCaptionHeight = Nearest(26 * scale);
    FDefTabHeight = Nearest(height * scale);
    // The tab height is kept even: a design height of 26 at scale 1.5 gives 39 and is raised to
    // 40.
    if (FDefTabHeight % 2)
        ++FDefTabHeight;
    FDefTabMargin = Nearest(FTabSettings->StartMargin() * scale);
    if (FCaption->Height() != FScaledPagerCaptionHeight)
        FCaption->SetHeight(FScaledPagerCaptionHeight);
    for (TVodPage* page : FVodPages)
        for (int i = 0; i < page->ControlCount(); ++i)
            if (auto* toolBar = dynamic_cast<TVodToolBar*>(page->Controls(i))) {
                toolBar->SetCaptionHeight(DefaultToolBarCaptionHeight);
                toolBar->SetCompactMinWidth(Nearest(45 * scale));
            }
    // Tab widths depend on the scale, so they are measured again before the new tab height is
    // written.
    for (TVodPage* page : FVodPages)
        MeasureTab(page);
    UpdateHelpButton();
    UpdateExpandCollapseButton();
    SetScaledTabHeight();
    if (FToolBarStyler) {
        const int style = int(FToolBarStyler->FVodStyle);
        // The button gets the final, even tab height, so this must follow the rounding above. It
        // applies only with an outside styler.
        if (TControl* button = ApplicationButton(); button && (style == 6 || style == 7 || style > 9))
            button->SetHeight(FDefTabHeight);
    }
    // Compact toolbars are opened out last, when their new caption height and minimum width are
    // already set.
    for (TVodPage* page : FVodPages)
        for (int i = 0; i < page->ControlCount(); ++i)
            if (auto* toolBar = dynamic_cast<TVodToolBar*>(page->Controls(i)); toolBar && toolBar->Compact())
                toolBar->SetCompact(false);
    Invalidate();
}
