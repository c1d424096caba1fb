/*
 * Plays the ribbon around a toolbar: a pager that hands out stylers, a page that lists and places
 * toolbars, and a popup for a compact group. A toolbar enters the page's list through the
 * control-change message sent when it is parented, not through a direct call, and placing, key
 * tips and typed keys all walk that list in order. MakeRibbonPage builds the pager and page, while
 * the popup class is only registered here.
 */
#include "support/ToolBarRibbonStandIn.h"

#include "platform/core/Properties.h"
#include "ui/base/GDIPicture.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/toolbar/VodToolBarControl.h"

#include <algorithm>

TStandInRibbonPager::TStandInRibbonPager(TComponent* owner)
    : TCustomControl(owner)
    , FOptionPicture(std::make_unique<TGDIPPicture>())
    , FOptionDisabledPicture(std::make_unique<TGDIPPicture>())
{
    FInternalStyler = new TCustomVodToolBarStyler(this);
    FInternalStyler->SetName(QStringLiteral("InternalStyler"));
}

TStandInRibbonPager::~TStandInRibbonPager()
{
    if (FToolBarStyler)
        FToolBarStyler->RemoveControl(this);
}

void TStandInRibbonPager::SetToolBarStyler(TCustomVodToolBarStyler* value)
{
    if (value == FToolBarStyler)
        return;
    // The old styler drops this pager before the pointer changes, so the pager is a client of one
    // outside styler at most. FreeNotification then makes sure Notification hears when the new
    // styler is destroyed.
    if (FToolBarStyler)
        FToolBarStyler->RemoveControl(this);
    FToolBarStyler = value;
    if (FToolBarStyler) {
        FToolBarStyler->AddControl(this);
        FreeNotification(FToolBarStyler);
    }
}

TCustomVodToolBarStyler* TStandInRibbonPager::CurrentToolBarStyler() const
{
    return FToolBarStyler ? FToolBarStyler : FInternalStyler;
}

TGlowButtonAppearance* TStandInRibbonPager::PagerGlowButtonAppearance() const
{
    // Comes from the internal styler even while an outside one is assigned, unlike
    // CurrentToolBarStyler.
    return FInternalStyler->GlowButtonAppearance();
}

void TStandInRibbonPager::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    // The styler is on its way out, so the pointer is only cleared. Without this the destructor
    // would call RemoveControl on a destroyed styler.
    if (operation == opRemove && component == FToolBarStyler)
        FToolBarStyler = nullptr;
}

int TStandInRibbonPage::IndexOfToolBar(const TVodCustomToolBar* toolBar) const
{
    const auto found = std::find(FToolBars.begin(), FToolBars.end(), toolBar);
    return found == FToolBars.end() ? -1 : int(found - FToolBars.begin());
}

void TStandInRibbonPage::MoveToolBar(TVodCustomToolBar* toolBar, int index)
{
    const int from = IndexOfToolBar(toolBar);
    if (from < 0)
        return;
    // The index counts positions after the removal: moving A to 2 in A, B, C leaves B, C and then
    // gives B, C, A. It must lie between 0 and the count minus one.
    FToolBars.erase(FToolBars.begin() + from);
    FToolBars.insert(FToolBars.begin() + index, toolBar);
}

void TStandInRibbonPage::PositionToolBars()
{
    int x = 0;
    for (TVodCustomToolBar* toolBar : FToolBars) {
        // A hidden toolbar takes no room and keeps its old Left: widths 100, 50 (hidden) and 80
        // put the visible ones at 0 and 100.
        if (!toolBar->Visible())
            continue;
        toolBar->SetLeft(x);
        x += toolBar->Width();
    }
}

void TStandInRibbonPage::ToolBarVisibilityChanged(TVodCustomToolBar*, bool shown)
{
    FVisibilityChanges.push_back(shown);
    PositionToolBars();
}

void TStandInRibbonPage::CMControlChange(TMessage& message)
{
    TCustomControl::CMControlChange(message);
    auto* control = reinterpret_cast<TControl*>(message.WParam);
    // A control leaving may be half destroyed: it is recognised by its address only.
    std::erase_if(
        FToolBars, [control](TVodCustomToolBar* toolBar) { return static_cast<TControl*>(toolBar) == control; });
    // A non-zero LParam means the control arrives. Its earlier entry is already erased, so a
    // toolbar announced twice moves to the end instead of being listed twice.
    if (message.LParam != 0)
        if (auto* toolBar = dynamic_cast<TVodCustomToolBar*>(control)) {
            // What the page does to a group it takes at run time.
            FToolBars.push_back(toolBar);
            toolBar->SetPropertiesLoaded(true);
            toolBar->HookGlowButtons();
        }
}

void TStandInRibbonPage::ShowToolBarShortCuts()
{
    FToolBarShortCutShowing = true;
    FShortCutChars.clear();
    for (TVodCustomToolBar* toolBar : FToolBars)
        if (toolBar->Visible())
            toolBar->ShowShortCutHints();
}

void TStandInRibbonPage::HideToolBarShortCuts()
{
    FToolBarShortCutShowing = false;
    FShortCutChars.clear();
    // Hidden toolbars are included, since one may have been hidden while its tips were showing.
    for (TVodCustomToolBar* toolBar : FToolBars)
        toolBar->HideShortCutHints();
}

bool TStandInRibbonPage::ProcessShortCutHintKeys()
{
    int partial = 0;
    // Walks a copy, so the loop stays valid if an activated button changes the page's toolbars.
    for (TVodCustomToolBar* toolBar : std::vector<TVodCustomToolBar*>(FToolBars))
        if (toolBar->Visible() && toolBar->ProcessShortCutHintKeys(FShortCutChars, partial))
            return true;
    return false;
}

TStandInCompactWindow::TStandInCompactWindow(TComponent* owner)
    : TCustomForm(owner)
{
}

void TStandInCompactWindow::SetToolBar(TVodCustomToolBar* toolBar)
{
    FToolBar = toolBar;
    if (toolBar) {
        toolBar->SetParent(this);
        toolBar->SetLeft(0);
        toolBar->SetTop(0);
    }
}

void TStandInCompactWindow::SetWindowSize()
{
    if (FToolBar)
        SetBounds(Left(), Top(), FToolBar->Width(), FToolBar->Height());
}

void TStandInCompactWindow::HidePopup()
{
    Hide();
    if (FDropDownButton)
        FDropDownButton->SetDown(false);
    if (FToolBar)
        FToolBar->CompactButtonDropped();
    if (auto* group = dynamic_cast<TVodCustomToolBar*>(Owner()))
        group->PostCompactWindowHide();
}

void RegisterStandInCompactWindow()
{
    RegisterClass<TStandInCompactWindow, TCustomForm>(CompactWindowClassName()).Component();
}

TRibbonPageFixture MakeRibbonPage(TWinControl* parent)
{
    auto* pager = new TStandInRibbonPager(parent);
    pager->SetName(QStringLiteral("StandInPager"));
    pager->SetBounds(0, 0, 600, 120);
    pager->SetParent(parent);
    auto* page = new TStandInRibbonPage(pager);
    page->SetName(QStringLiteral("StandInPage"));
    // 26 + 94 = 120, so the page reaches exactly to the pager's bottom edge.
    page->SetBounds(0, 26, 600, 94);
    page->SetParent(pager);
    return {pager, page};
}
