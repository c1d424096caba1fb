// The ribbon page's model: properties, pager link, toolbar list, placement, parent rules and
// the clone; and the pager's caption settings.
#include "ui/ribbon/VodPage.h"

#include "platform/rtl/SysUtils.h"
#include "ui/base/VodHintInfo.h"
#include "ui/ribbon/VodRibbonButtons.h"
#include "ui/ribbon/VodTabSettings.h"
#include "ui/ribbon/VodToolBarPager.h"
#include "ui/toolbar/VodDockPanel.h"
#include "ui/toolbar/VodToolBar.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarDraw.h"

#include <algorithm>

// ---- TVodPageCaption --------------------------------------------------------------------

TVodPageCaption::TVodPageCaption()
    : FHeight(DefaultPagerCaptionHeight)
{
}

void TVodPageCaption::SetCaption(const QString& Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    Changed();
}

void TVodPageCaption::SetWideCaption(const QString& Value)
{
    if (Value == FWideCaption)
        return;
    FWideCaption = Value;
    Changed();
}

// Showing or hiding the caption changes the room it takes, so FHeightUpdate is raised here just as
// for a new height.
void TVodPageCaption::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    FVisible = Value;
    FHeightUpdate = true;
    Changed();
}

void TVodPageCaption::SetHeight(int Value)
{
    if (Value != FHeight) {
        FHeight = Value;
        FHeightUpdate = true;
    }
    Changed();
}

void TVodPageCaption::SetIndent(int Value)
{
    if (Value == FIndent)
        return;
    FIndent = Value;
    Changed();
}

void TVodPageCaption::SetMinWidth(int Value)
{
    if (Value == FMinWidth)
        return;
    FMinWidth = Value;
    Changed();
}

// The height is copied before SetVisible runs, so an OnChange handler called from there already
// reads the new height. The last three values go through their setters, which notify only where
// the value differs. A source of another class is left to TPersistent.
void TVodPageCaption::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TVodPageCaption*>(Source)) {
        FCaption = source->FCaption;
        FHeight = source->FHeight;
        SetVisible(source->FVisible);
        SetIndent(source->FIndent);
        SetMinWidth(source->FMinWidth);
        return;
    }
    TPersistent::Assign(Source);
}

// FHeightUpdate stays up while OnChange runs, which lets the handler tell a change of height or
// visibility from a new text, indent or width. It is lowered afterwards, with or without a
// handler, so that it does not mark the next change.
void TVodPageCaption::Changed()
{
    if (OnChange)
        OnChange(this);
    FHeightUpdate = false;
}

// ---- TVodPage ---------------------------------------------------------------------------

TVodPage::TVodPage(TComponent* AOwner)
    : TCustomControl(AOwner)
    , FOfficeHint(std::make_unique<TVodHintInfo>())
    , FToolBarScroller(std::make_unique<TATBTabScroller>())
{
    // Without csOpaque the page does not promise to fill its whole area, so what lies behind it is
    // painted first. csAcceptsControls lets toolbars be dropped on it in the designer.
    SetControlStyle((ControlStyle() & ~csOpaque) | csAcceptsControls);
    FOldWidth = Width();
}

// The key tip window is freed through the pager, so this has to happen before the link to the
// pager is dropped. RemoveVodPage then takes the page out of the pager's list, which would
// otherwise keep a dangling pointer.
TVodPage::~TVodPage()
{
    if (FVodToolBarPager) {
        if (FShortCutHint)
            FVodToolBarPager->FreeShortCutHintWindow(FShortCutHint);
        FShortCutHint = nullptr;
        FVodToolBarPager->RemoveVodPage(this);
        FVodToolBarPager = nullptr;
    }
    // A clone outliving its page (or the page outliving its clone) forgets the other.
    if (FSelfClone && FSelfClone->FSelfClone == this)
        FSelfClone->FSelfClone = nullptr;
    FVodToolBars.clear();
}

// Switching on lays the toolbars out at once. Switching off leaves them where they stand, because
// PositionToolBars returns early.
void TVodPage::SetAutoPosition(bool Value)
{
    if (Value == FAutoPosition)
        return;
    FAutoPosition = Value;
    PositionToolBars();
}

// Run after anything that can change a tab's width or presence. The old tab layout is dropped
// before the tabs are fitted again, and the repaint comes last. A page without a pager has no tab,
// so nothing happens.
void TVodPage::TabsChanged()
{
    if (!FVodToolBarPager)
        return;
    FVodToolBarPager->ResetTabLayout();
    FVodToolBarPager->FitTabs();
    FVodToolBarPager->Invalidate();
}

void TVodPage::SetCaption(const QString& Value)
{
    if (Value == Caption())
        return;
    TCustomControl::SetCaption(Value);
    TabsChanged();
    Invalidate();
}

void TVodPage::SetWideCaption(const QString& Value)
{
    if (Value == FWideCaption)
        return;
    FWideCaption = Value;
    TabsChanged();
    Invalidate();
}

void TVodPage::SetImageIndex(int Value)
{
    FImageIndex = Value;
    TabsChanged();
}

void TVodPage::SetTabVisible(bool Value)
{
    if (Value == FTabVisible)
        return;
    FTabVisible = Value;
    // A compact window is a popup of its own and would stay open after the tab of its page has
    // gone.
    if (!Value)
        for (TVodToolBar* toolBar : FVodToolBars)
            toolBar->HideCompactWindow();
    if (FVodToolBarPager) {
        TabsChanged();
        FVodToolBarPager->UpdateTabScroller();
        if (TVodPage* active = FVodToolBarPager->ActivePage())
            active->Invalidate();
    }
    Invalidate();
}

void TVodPage::SetTabEnabled(bool Value)
{
    if (Value == FTabEnabled)
        return;
    FTabEnabled = Value;
    Invalidate();
    if (FVodToolBarPager)
        FVodToolBarPager->Invalidate();
}

void TVodPage::SetOfficeHint(const TVodHintInfo* Value)
{
    FOfficeHint->Assign(Value);
}

// The pager's list holds the order of the pages; the page stores no index itself. Without a pager
// the answer is -1.
int TVodPage::PageIndex() const
{
    return FVodToolBarPager ? FVodToolBarPager->IndexOfPage(this) : -1;
}

// An index outside the pager's list is ignored, not clamped: with 3 pages, 0 to 2 are accepted and
// 3 does nothing.
void TVodPage::SetPageIndex(int Value)
{
    if (!FVodToolBarPager || Value < 0 || Value >= FVodToolBarPager->VodPageCount())
        return;
    FVodToolBarPager->MoveVodPage(PageIndex(), Value);
    TabsChanged();
    Invalidate();
}

// Leaves the old pager completely before joining the new one; null only leaves. The parent is
// changed before AddVodPage, so the new pager receives a page that is already its child.
void TVodPage::SetVodToolBarPager(TVodToolBarPager* Value)
{
    if (Value == FVodToolBarPager)
        return;
    if (TVodToolBarPager* old = FVodToolBarPager) {
        if (FShortCutHint)
            old->FreeShortCutHintWindow(FShortCutHint);
        FShortCutHint = nullptr;
        // Cleared before RemoveVodPage, so a call from there back into this setter with null ends
        // at the equality test above.
        FVodToolBarPager = nullptr;
        old->RemoveVodPage(this);
    }
    // FUpdatingParent makes SetParent skip its own pager handling, which would otherwise call back
    // into this setter. The former value is restored, not false, because SetParent may have raised
    // the flag before calling here.
    const bool updating = FUpdatingParent;
    FUpdatingParent = true;
    try {
        SetParent(Value);
    } catch (...) {
        FUpdatingParent = updating;
        throw;
    }
    FUpdatingParent = updating;
    FVodToolBarPager = Value;
    if (Value)
        Value->AddVodPage(this);
}

// ---- Toolbars ---------------------------------------------------------------------------

TVodToolBar* TVodPage::VodToolBars(int Index) const
{
    return Index >= 0 && Index < VodToolBarCount() ? FVodToolBars[size_t(Index)] : nullptr;
}

// The new toolbar is owned by the page. The width of 120 is kept, but with automatic placement the
// height of 26 gives way to the page's height less 6 as soon as AddVodToolBar places the toolbar.
TVodToolBar* TVodPage::CreateVodToolBar()
{
    auto* toolBar = new TVodToolBar(this);
    toolBar->SetAutoSize(false);
    toolBar->SetShowRightHandle(false);
    toolBar->SetShowCaption(true);
    toolBar->SetCaptionPosition(cpBottom);
    toolBar->SetCaptionAlignment(taCenter);
    toolBar->SetBounds(toolBar->Left(), toolBar->Top(), 120, 26);
    toolBar->SetCaption(QStringLiteral("Untitled"));
    AddVodToolBar(toolBar);
    toolBar->SetParentStyler(true);
    if (!IsDesigning() && !IsLoading())
        toolBar->SetPropertiesLoaded(true);
    return toolBar;
}

// Returns the new index, or -1 for null, for a toolbar already listed and while toolbars move
// between a page and its clone. While designing or loading, the toolbar's own settings are left
// alone, so that stored values are not overwritten by the ribbon's defaults.
int TVodPage::AddVodToolBar(TVodToolBar* ToolBar)
{
    if (!ToolBar || FCloning || IndexOfVodToolBar(ToolBar) >= 0)
        return -1;
    const bool designOrLoad = IsDesigning() || IsLoading();
    const bool reading = ComponentState() & unsigned(TComponentStateFlag::csReading);
    if (!designOrLoad) {
        ToolBar->SetShowRightHandle(false);
        ToolBar->SetShowCaption(true);
        ToolBar->SetCaptionPosition(cpBottom);
        ToolBar->SetCaptionAlignment(taCenter);
    }
    // Listed before SetParent: the new child is reported to CMControlChange, which calls this
    // method again and must find the toolbar in the list, or it would be added twice.
    FVodToolBars.push_back(ToolBar);
    const int index = VodToolBarCount() - 1;
    if (ToolBar->Parent() != this)
        ToolBar->SetParent(this);
    if (!designOrLoad && !ToolBar->ToolBarStyler())
        ToolBar->SetParentStyler(true);
    PositionToolBars();
    if (!designOrLoad && !reading) {
        ToolBar->SetPropertiesLoaded(true);
        ToolBar->HookGlowButtons();
    }
    return index;
}

// The index is clamped, so with 3 toolbars an index of 9 appends and -1 puts the toolbar first. As
// in AddVodToolBar, the list is filled before the parent changes.
void TVodPage::InsertVodToolBar(int Index, TVodToolBar* ToolBar)
{
    if (!ToolBar || FCloning || IndexOfVodToolBar(ToolBar) >= 0)
        return;
    Index = std::clamp(Index, 0, VodToolBarCount());
    FVodToolBars.insert(FVodToolBars.begin() + Index, ToolBar);
    if (ToolBar->Parent() != this)
        ToolBar->SetParent(this);
    PositionToolBars();
}

// The toolbar is only unlisted and detached, not freed. The parent is left alone when the toolbar
// is being destroyed or is already changing its parent, since a second change would then run
// inside the first.
void TVodPage::RemoveVodToolBar(TVodToolBar* ToolBar)
{
    const int index = IndexOfVodToolBar(ToolBar);
    if (FCloning || index < 0)
        return;
    FVodToolBars.erase(FVodToolBars.begin() + index);
    if (ToolBar->Parent() == this && !ToolBar->IsDestroying() && !ToolBar->ChangingParent())
        ToolBar->SetParent(nullptr);
}

// NewIndex is the final position, counted after the toolbar has been taken out. Moving 0 to 2 in
// A, B, C first leaves B, C and then gives B, C, A.
void TVodPage::MoveVodToolBar(int CurIndex, int NewIndex)
{
    if (FCloning || CurIndex < 0 || CurIndex >= VodToolBarCount() || NewIndex < 0 || NewIndex >= VodToolBarCount())
        return;
    TVodToolBar* toolBar = FVodToolBars[size_t(CurIndex)];
    FVodToolBars.erase(FVodToolBars.begin() + CurIndex);
    FVodToolBars.insert(FVodToolBars.begin() + NewIndex, toolBar);
    PositionToolBars();
}

int TVodPage::IndexOfVodToolBar(const TVodToolBar* ToolBar) const
{
    const auto found = std::find(FVodToolBars.begin(), FVodToolBars.end(), ToolBar);
    return found == FVodToolBars.end() ? -1 : int(found - FVodToolBars.begin());
}

// Works from the child controls and their positions, not from FVodToolBars. Each toolbar goes
// before the first one further right, so lefts of 126, 3 and 60 come out as 3, 60, 126, and equal
// lefts keep their child order. Hidden toolbars count while designing.
void TVodPage::CollectVisibleToolBars(std::vector<TVodToolBar*>& List) const
{
    List.clear();
    for (int index = 0; index < ControlCount(); ++index) {
        auto* toolBar = dynamic_cast<TVodToolBar*>(Controls(index));
        if (!toolBar || (!toolBar->Visible() && !IsDesigning()))
            continue;
        const auto after = std::find_if(List.begin(), List.end(),
            [toolBar](const TVodToolBar* listed) { return listed->Left() > toolBar->Left(); });
        List.insert(after, toolBar);
    }
}

int TVodPage::VisibleToolBarCount() const
{
    return int(
        std::count_if(FVodToolBars.begin(), FVodToolBars.end(), [](const TVodToolBar* t) { return t->Visible(); }));
}

TVodToolBar* TVodPage::FirstToolBar(bool OnlyVisible) const
{
    for (TVodToolBar* toolBar : FVodToolBars)
        if (!OnlyVisible || toolBar->Visible())
            return toolBar;
    return nullptr;
}

// Tells whether a control is the compact button of a collapsed toolbar on this page, and returns
// it with its own type; null means it is not.
TVodCustomGlowButton* TVodPage::FindCompactButton(const TWinControl* Button) const
{
    if (IsDesigning() || !Button)
        return nullptr;
    for (TVodToolBar* toolBar : FVodToolBars)
        if (toolBar->IsCompact() && toolBar->CompactButton() && toolBar->CompactButton() == Button)
            return toolBar->CompactButton();
    return nullptr;
}

void TVodPage::HideCompactWindowOfVodToolBars()
{
    if (IsDesigning() || IsLoading() || !Visible())
        return;
    for (TVodToolBar* toolBar : FVodToolBars)
        toolBar->HideCompactWindow();
}

void TVodPage::ApplyToolBarColorTones()
{
    for (TVodToolBar* toolBar : FVodToolBars)
        toolBar->ApplyColorTones();
}

void TVodPage::SetToolBarsTransparent()
{
    for (TVodToolBar* toolBar : FVodToolBars)
        toolBar->SetGlowButtonsTransparent();
}

void TVodPage::InvalidateToolBars()
{
    if (!Visible())
        return;
    for (TVodToolBar* toolBar : FVodToolBars)
        toolBar->Invalidate();
}

// Calls nest: PositionToolBars does nothing while the count is above 0, and the EndUpdate that
// brings it back to 0 lays out and repaints once. An EndUpdate at 0 is ignored.
void TVodPage::BeginUpdate()
{
    if (Visible())
        ++FUpdateCount;
}

void TVodPage::EndUpdate()
{
    if (!Visible() || FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0) {
        PositionToolBars();
        Invalidate();
    }
}

// ---- Placement --------------------------------------------------------------------------

void TVodPage::PositionToolBars()
{
    // Resizing a toolbar can make the page align its children, which leads back here;
    // FUpdatingDEZPosition stops that recursion. The catch below lowers it too, or one exception
    // would end all later placement.
    if (!FAutoPosition || FUpdatingDEZPosition || IsLoading() || FUpdateCount > 0)
        return;
    FUpdatingDEZPosition = true;
    try {
        const bool minimized = MinimizedRibbonWindowOf(Parent()) != nullptr;
        int x = 3;
        // Goes through a copy, because SetBounds on a toolbar may run code that changes the list,
        // which would invalidate the iterators.
        for (TVodToolBar* toolBar : std::vector<TVodToolBar*>(FVodToolBars)) {
            if ((!toolBar->Visible() || toolBar->Width() <= 0) && !IsDesigning())
                continue;
            // Toolbars stand 3 pixels apart and 3 from the left, top and bottom. Widths of 120 and
            // 80 on a page 100 high give lefts of 3 and 126, a height of 94, and 209 for the next
            // toolbar.
            toolBar->SetBounds(x, 3, toolBar->Width(), Height() - 6);
            if (minimized && toolBar->CompactButton()) {
                toolBar->CompactButton()->SetHeight(toolBar->Height());
                if (toolBar->SelfClone())
                    toolBar->SelfClone()->SetHeight(toolBar->Height());
            }
            x += toolBar->Width() + 3;
        }
    } catch (...) {
        FUpdatingDEZPosition = false;
        throw;
    }
    FUpdatingDEZPosition = false;
}

// ---- Tab layout the pager asks for --------------------------------------------------------

int TVodPage::GetPageInset() const
{
    return FVodToolBarPager ? FVodToolBarPager->GetPageFrameMargin() : 0;
}

int TVodPage::GetTabWidth() const
{
    if (!FVodToolBarPager)
        return FTabClientWidth;
    // A page in a tab group uses the group margins plus the group's extra margin on both sides.
    // With a client width of 60, margins of 8 and 8 and an extra of 5, the tab is 60 + 16 + 10 =
    // 86 wide, against 76 with the same margins outside a group.
    const int group = FVodToolBarPager->PageTabGroupIndex(this);
    if (group >= 0)
        if (TTabGroupItem* item = FVodToolBarPager->TabGroups()->Items(group))
            return FTabClientWidth + FVodToolBarPager->CurrentGroupTabLeftMargin()
                + FVodToolBarPager->CurrentGroupTabRightMargin() + 2 * item->FTabCurrentExtraXMargin;
    return FTabClientWidth + FVodToolBarPager->CurrentTabLeftMargin() + FVodToolBarPager->CurrentTabRightMargin();
}

bool TVodPage::IsInTabGroup() const
{
    return FVodToolBarPager && FVodToolBarPager->PageTabGroupIndex(this) >= 0;
}

// ---- Clone for the floating ribbon --------------------------------------------------------

TVodPage* TVodPage::CreateClone(TWinControl* Window)
{
    // The clone is a new page, but the toolbars are not copied: the real ones move over to it.
    // Until DestroyClone, this page still lists them although they are the clone's children.
    if (!Window || !FVodToolBarPager)
        return nullptr;
    DestroyClone();
    // This page must not place toolbars that now lie on the clone. DestroyClone restores the saved
    // setting.
    FOldAutoPosition = FAutoPosition;
    FAutoPosition = false;
    auto* clone = new TVodPage(Window);
    clone->SetParent(Window);
    FSelfClone = clone;
    clone->FSelfClone = this;
    // Set directly and not through SetVodToolBarPager, so the clone can ask the pager for its
    // measures without being added to its pages.
    clone->FVodToolBarPager = FVodToolBarPager;
    clone->FAutoPosition = false;
    clone->TCustomControl::SetCaption(Caption());
    clone->FWideCaption = FWideCaption;
    clone->Font()->Assign(Font());
    clone->SetShowHint(ShowHint());
    clone->FOfficeHint->Assign(FOfficeHint.get());
    clone->FShortCutHintPos = FShortCutHintPos;
    clone->OnMouseDown = OnMouseDown;
    clone->OnMouseMove = OnMouseMove;
    clone->OnMouseUp = OnMouseUp;
    const TVodToolBarPager* pager = FVodToolBarPager;
    // An expanded pager gives the height from its own parts. A pager 150 high with a visible
    // caption of 25, tabs of 24 and an inset of 2 leaves 150 - 25 - 24 - 2 - 1 = 98.
    int height = Height();
    if (pager->Expanded())
        height = pager->Height() - (pager->Caption()->Visible() ? pager->Caption()->Height() : 0)
            - pager->TabSettings()->Height() - GetPageInset() - 1;
    clone->SetBounds(clone->Left(), clone->Top(), Width(), height);
    // Each SetParent below reports a child leaving one page and joining the other. FCloning makes
    // both pages ignore this, so their lists stay equal and the loop's own list is not changed
    // under it.
    FCloning = true;
    clone->FCloning = true;
    try {
        clone->FVodToolBars = FVodToolBars;
        for (TVodToolBar* toolBar : FVodToolBars)
            toolBar->SetParent(clone);
    } catch (...) {
        FCloning = false;
        clone->FCloning = false;
        throw;
    }
    FCloning = false;
    clone->FCloning = false;
    clone->FAutoPosition = true;
    clone->PositionToolBars();
    return clone;
}

// Brings the toolbars home before the clone is freed, as a freed parent would take its children
// with it. CreateClone also calls this first, so a page has one clone at most.
void TVodPage::DestroyClone()
{
    TVodPage* clone = FSelfClone;
    if (!clone)
        return;
    FCloning = true;
    clone->FCloning = true;
    try {
        for (TVodToolBar* toolBar : FVodToolBars)
            toolBar->SetParent(this);
    } catch (...) {
        FCloning = false;
        clone->FCloning = false;
        throw;
    }
    FCloning = false;
    // The clone is cut off from the toolbars, the page and the pager before it is freed. With the
    // pager link left in place, its destructor would call RemoveVodPage for a page that was never
    // added.
    clone->FVodToolBars.clear();
    clone->FSelfClone = nullptr;
    clone->FVodToolBarPager = nullptr;
    FSelfClone = nullptr;
    Free(clone);
    FAutoPosition = FOldAutoPosition;
    // Two real size changes, since setting the present width again would not count as one. A width
    // of 400 goes to 399 and back, which leaves FOldWidth at 399, as if the page had just grown.
    const int width = Width();
    SetBounds(Left(), Top(), width - 1, Height());
    SetBounds(Left(), Top(), width, Height());
    PositionToolBars();
}

// ---- IVodRibbonPage ---------------------------------------------------------------------

int TVodPage::IndexOfToolBar(const TVodCustomToolBar* toolBar) const
{
    return IndexOfVodToolBar(dynamic_cast<const TVodToolBar*>(toolBar));
}

void TVodPage::MoveToolBar(TVodCustomToolBar* toolBar, int index)
{
    MoveVodToolBar(IndexOfToolBar(toolBar), index);
}

void TVodPage::ToolBarVisibilityChanged(TVodCustomToolBar*, bool shown)
{
    // Placed first, so the fitting starts from current positions. A toolbar that appears takes
    // room and may force others to shrink; one that goes gives room back.
    PositionToolBars();
    if (shown)
        ReduceToolBars();
    else
        ExpandToolBars();
}

TWinControl* TVodPage::SelfClone() const
{
    return FSelfClone;
}

// ---- Control base -----------------------------------------------------------------------

void TVodPage::Loaded()
{
    TCustomControl::Loaded();
    // Children may be read in any order, so the list is rebuilt from their stored lefts. Hidden
    // toolbars are included here and keep their place for when they are shown.
    std::vector<TVodToolBar*> ordered;
    for (int index = 0; index < ControlCount(); ++index)
        if (auto* toolBar = dynamic_cast<TVodToolBar*>(Controls(index))) {
            const auto after = std::find_if(ordered.begin(), ordered.end(),
                [toolBar](const TVodToolBar* listed) { return listed->Left() > toolBar->Left(); });
            ordered.insert(after, toolBar);
        }
    FVodToolBars = ordered;
    PositionToolBars();
    UpdateAllToolBars();
}

// A page can be given a pager or another page as its parent. Another page stands for a position:
// this page joins that page's pager, takes its index and becomes the pager's child. Dock panels
// and toolbars are refused with an exception before anything changes.
void TVodPage::SetParent(TWinControl* AParent)
{
    if (dynamic_cast<TVodDockPanel*>(AParent) || dynamic_cast<TVodCustomToolBar*>(AParent))
        throw Exception(QStringLiteral("Invalid Parent"));
    auto* targetPage = dynamic_cast<TVodPage*>(AParent);
    auto* targetPager = dynamic_cast<TVodToolBarPager*>(AParent);
    // FUpdatingParent marks the nested call from SetVodToolBarPager, which wants only the plain
    // parent change at the end. A page that has no pager yet also skips the move and keeps AParent
    // as given.
    if ((targetPage || targetPager) && !FUpdatingParent) {
        TVodToolBarPager* pager = targetPage ? targetPage->VodToolBarPager() : targetPager;
        if (FVodToolBarPager && pager) {
            if (pager != FVodToolBarPager) {
                FUpdatingParent = true;
                try {
                    SetVodToolBarPager(pager);
                } catch (...) {
                    FUpdatingParent = false;
                    throw;
                }
                FUpdatingParent = false;
                if (FVodToolBarPager != pager)
                    throw Exception(QStringLiteral("Invalid Parent"));
            }
            if (targetPage) {
                const int count = pager->VodPageCount();
                const int cur = pager->IndexOfPage(this);
                const int to = pager->IndexOfPage(targetPage);
                if (cur < 0 || cur >= count || to < 0 || to >= count)
                    throw Exception(QStringLiteral("Invalid Parent %1:%2").arg(cur).arg(to));
                pager->MoveVodPage(cur, to);
            }
            pager->Invalidate();
            Invalidate();
            AParent = pager;
        }
    }
    TCustomControl::SetParent(AParent);
    // A page read with its form belongs to the pager it is read into.
    if (IsLoading() && !FVodToolBarPager && !FUpdatingParent)
        if (auto* pager = dynamic_cast<TVodToolBarPager*>(AParent))
            SetVodToolBarPager(pager);
}

void TVodPage::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // FOldWidth keeps the width before the last real change, so a mere move or a new height must
    // not touch it.
    if (AWidth != Width())
        FOldWidth = Width();
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    PositionToolBars();
}

void TVodPage::AlignControls(TControl* AControl, TRect& Rect)
{
    TCustomControl::AlignControls(AControl, Rect);
    PositionToolBars();
}

void TVodPage::AlignControl(TControl* AControl)
{
    if (dynamic_cast<TVodToolBar*>(AControl))
        AlignChildren(AControl);
    else
        TCustomControl::AlignControl(AControl);
}

// Keeps FVodToolBars in step with the child controls, whoever changes the parent. WParam carries
// the control and a nonzero LParam means it arrives. AddVodToolBar turns away toolbars that are
// already listed, so those it parented itself are not entered again.
void TVodPage::CMControlChange(TMessage& Message)
{
    TCustomControl::CMControlChange(Message);
    auto* control = reinterpret_cast<TControl*>(Message.WParam);
    if (Message.LParam != 0) {
        if (auto* toolBar = dynamic_cast<TVodToolBar*>(control))
            AddVodToolBar(toolBar);
        return;
    }
    // A control leaving may be half destroyed: it is recognised by its address only.
    const auto found = std::find_if(FVodToolBars.begin(), FVodToolBars.end(),
        [control](const TVodToolBar* toolBar) { return static_cast<const TControl*>(toolBar) == control; });
    if (found == FVodToolBars.end() || FCloning)
        return;
    FVodToolBars.erase(found);
    // A group leaving the floating clone (freed with its form, say) leaves the page the
    // clone stands for too, which would otherwise take it back.
    if (FSelfClone)
        std::erase_if(FSelfClone->FVodToolBars,
            [control](const TVodToolBar* toolBar) { return static_cast<const TControl*>(toolBar) == control; });
    // The groups right of the one that left close the gap.
    PositionToolBars();
}
