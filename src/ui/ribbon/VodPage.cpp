// The ribbon page's model: properties, pager link, toolbar list, placement, parent rules and
// the clone; and the pager's caption settings.
#include "ui/ribbon/VodPage.h"

#include "ui/base/VodHintInfo.h"
#include "ui/ribbon/VodRibbonButtons.h"
#include "ui/ribbon/VodTabSettings.h"
#include "ui/ribbon/VodToolBarPager.h"
#include "ui/toolbar/VodToolBarControl.h"

// ---- TVodPageCaption --------------------------------------------------------------------

TVodPageCaption::TVodPageCaption() = default;

void TVodPageCaption::SetCaption(const QString& Value)
{
    FCaption = Value;
}

void TVodPageCaption::SetWideCaption(const QString& Value)
{
    FWideCaption = Value;
}

void TVodPageCaption::SetVisible(bool Value)
{
    FVisible = Value;
}

void TVodPageCaption::SetHeight(int Value)
{
    FHeight = Value;
}

void TVodPageCaption::SetIndent(int Value)
{
    FIndent = Value;
}

void TVodPageCaption::SetMinWidth(int Value)
{
    FMinWidth = Value;
}

void TVodPageCaption::Assign(const TPersistent* Source)
{
    TPersistent::Assign(Source);
}

void TVodPageCaption::Changed()
{
}

// ---- TVodPage ---------------------------------------------------------------------------

TVodPage::TVodPage(TComponent* AOwner)
    : TCustomControl(AOwner)
    , FOfficeHint(std::make_unique<TVodHintInfo>())
    , FToolBarScroller(std::make_unique<TATBTabScroller>())
{
    SetControlStyle((ControlStyle() & ~csOpaque) | csAcceptsControls);
    FOldWidth = Width();
}

TVodPage::~TVodPage() = default;

void TVodPage::SetAutoPosition(bool Value)
{
    FAutoPosition = Value;
}

void TVodPage::SetCaption(const QString& Value)
{
    TCustomControl::SetCaption(Value);
}

void TVodPage::SetWideCaption(const QString& Value)
{
    FWideCaption = Value;
}

void TVodPage::SetImageIndex(int Value)
{
    FImageIndex = Value;
}

void TVodPage::SetTabVisible(bool Value)
{
    FTabVisible = Value;
}

void TVodPage::SetTabEnabled(bool Value)
{
    FTabEnabled = Value;
}

void TVodPage::SetOfficeHint(const TVodHintInfo*)
{
}

int TVodPage::PageIndex() const
{
    return -1;
}

void TVodPage::SetPageIndex(int)
{
}

void TVodPage::SetVodToolBarPager(TVodToolBarPager*)
{
}

TVodToolBar* TVodPage::VodToolBars(int Index) const
{
    return Index >= 0 && Index < VodToolBarCount() ? FVodToolBars[size_t(Index)] : nullptr;
}

TVodToolBar* TVodPage::CreateVodToolBar()
{
    return nullptr;
}

int TVodPage::AddVodToolBar(TVodToolBar*)
{
    return -1;
}

void TVodPage::InsertVodToolBar(int, TVodToolBar*)
{
}

void TVodPage::RemoveVodToolBar(TVodToolBar*)
{
}

void TVodPage::MoveVodToolBar(int, int)
{
}

int TVodPage::IndexOfVodToolBar(const TVodToolBar*) const
{
    return -1;
}

void TVodPage::CollectVisibleToolBars(std::vector<TVodToolBar*>&) const
{
}

int TVodPage::VisibleToolBarCount() const
{
    return 0;
}

TVodToolBar* TVodPage::FirstToolBar(bool) const
{
    return nullptr;
}

TVodCustomGlowButton* TVodPage::FindCompactButton(const TWinControl*) const
{
    return nullptr;
}

void TVodPage::HideCompactWindowOfVodToolBars()
{
}

void TVodPage::ApplyToolBarColorTones()
{
}

void TVodPage::SetToolBarsTransparent()
{
}

void TVodPage::InvalidateToolBars()
{
}

void TVodPage::BeginUpdate()
{
}

void TVodPage::EndUpdate()
{
}

void TVodPage::PositionToolBars()
{
}

int TVodPage::GetPageInset() const
{
    return 0;
}

int TVodPage::GetTabWidth() const
{
    return 0;
}

bool TVodPage::IsInTabGroup() const
{
    return false;
}

TVodPage* TVodPage::CreateClone(TMinimizedRibbonWindow*)
{
    return nullptr;
}

void TVodPage::DestroyClone()
{
}

// ---- IVodRibbonPage ---------------------------------------------------------------------

int TVodPage::IndexOfToolBar(const TVodCustomToolBar*) const
{
    return -1;
}

void TVodPage::MoveToolBar(TVodCustomToolBar*, int)
{
}

void TVodPage::ToolBarVisibilityChanged(TVodCustomToolBar*, bool)
{
}

TWinControl* TVodPage::SelfClone() const
{
    return FSelfClone;
}

// ---- Control base -----------------------------------------------------------------------

void TVodPage::Loaded()
{
    TCustomControl::Loaded();
}

void TVodPage::SetParent(TWinControl* AParent)
{
    TCustomControl::SetParent(AParent);
}

void TVodPage::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TVodPage::AlignControls(TControl* AControl, TRect& Rect)
{
    TCustomControl::AlignControls(AControl, Rect);
}

void TVodPage::CMControlChange(TMessage& Message)
{
    TCustomControl::CMControlChange(Message);
}
