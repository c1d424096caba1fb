// The pager's life cycle, properties, pages and activation, styler binding and DPI rules.
#include "ui/ribbon/VodToolBarPager.h"

#include "platform/core/Timer.h"
#include "platform/gui/ImgList.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodHintInfo.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodTabMeasurer.h"
#include "ui/ribbon/VodTabSettings.h"
#include "ui/toolbar/VodToolBarAppearance.h"
#include "ui/toolbar/VodToolBarPersistence.h"
#include "ui/toolbar/VodToolBarStylers.h"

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
    FInternalToolBarStyler = new TCustomVodToolBarStyler(this);
    FInternalToolBarStyler->SetName(QStringLiteral("InternalStyler"));
    FOfficeToolBarStyler = new TVodToolBarOfficeStyler(this);
    FCurrentToolBarStyler = FOfficeToolBarStyler;
    SetAlign(alTop);
    SetTabStop(true);
    SetShowHint(false);
}

TVodToolBarPager::~TVodToolBarPager() = default;

QString TVodToolBarPager::Version() const
{
    const unsigned n = GetVersionNr();
    return QStringLiteral("%1.%2.%3.%4").arg(n >> 24).arg((n >> 16) & 0xFF).arg((n >> 8) & 0xFF).arg(n & 0xFF);
}

// ---- Pages and activation ---------------------------------------------------------------

TVodPage* TVodToolBarPager::VodPages(int Index) const
{
    return Index >= 0 && Index < VodPageCount() ? FVodPages[size_t(Index)] : nullptr;
}

int TVodToolBarPager::IndexOfPage(const TVodPage*) const
{
    return -1;
}

int TVodToolBarPager::AddVodPage(TVodPage*)
{
    return -1;
}

int TVodToolBarPager::AddVodPage(const QString&)
{
    return -1;
}

void TVodToolBarPager::RemoveVodPage(TVodPage*)
{
}

void TVodToolBarPager::MoveVodPage(int, int)
{
}

TVodPage* TVodToolBarPager::FindNextPage(TVodPage*, bool, bool) const
{
    return nullptr;
}

void TVodToolBarPager::SelectNextPage(bool)
{
}

void TVodToolBarPager::NextActivePage()
{
}

void TVodToolBarPager::PrevActivePage()
{
}

TVodPage* TVodToolBarPager::ActivePage() const
{
    return VodPages(FActivePageIndex);
}

void TVodToolBarPager::SetActivePage(TVodPage*)
{
}

void TVodToolBarPager::SetActivePageIndex(int)
{
}

bool TVodToolBarPager::PageInTabGroup(const TVodPage*) const
{
    return false;
}

int TVodToolBarPager::PageTabGroupIndex(const TVodPage*) const
{
    return -1;
}

void TVodToolBarPager::SetAutoCompactToolBars(bool Value)
{
    FAutoCompactToolBars = Value;
}

// ---- Properties -------------------------------------------------------------------------

void TVodToolBarPager::SetAntiAlias(TAntiAlias Value)
{
    FAntiAlias = Value;
}

void TVodToolBarPager::SetAutoMDIButtons(bool Value)
{
    FAutoMDIButtons = Value;
}

void TVodToolBarPager::SetCaption(const TVodPageCaption*)
{
}

void TVodToolBarPager::SetCaptionButtons(TCaptionButtons Value)
{
    FCaptionButtons = Value;
}

void TVodToolBarPager::SetImages(TCustomImageList* Value)
{
    FImages = Value;
}

void TVodToolBarPager::SetDisabledImages(TCustomImageList* Value)
{
    FDisabledImages = Value;
}

void TVodToolBarPager::SetTabGroups(const TTabGroups*)
{
}

void TVodToolBarPager::SetTabSettings(const TATBTabSettings*)
{
}

void TVodToolBarPager::SetPersistence(const TPersistence*)
{
}

void TVodToolBarPager::SetPopupMenu(TComponent* Value)
{
    TControl::SetPopupMenu(Value);
}

void TVodToolBarPager::SetToolBarStyler(TCustomVodToolBarStyler*)
{
}

void TVodToolBarPager::SetShowHelpButton(bool Value)
{
    FShowHelpButton = Value;
}

void TVodToolBarPager::SetShowExpandCollapsButton(bool Value)
{
    FShowExpandCollapsButton = Value;
}

void TVodToolBarPager::SetShowNonSelectedTabs(bool Value)
{
    FShowNonSelectedTabs = Value;
}

void TVodToolBarPager::SetOfficeHint(const TVodHintInfo*)
{
}

void TVodToolBarPager::SetPageLeftMargin(int)
{
}

void TVodToolBarPager::SetPageRightMargin(int)
{
}

void TVodToolBarPager::SetHelpButtonPicture(const TGDIPPicture*)
{
}

void TVodToolBarPager::SetOptionPicture(const TGDIPPicture*)
{
}

void TVodToolBarPager::SetOptionDisabledPicture(const TGDIPPicture*)
{
}

void TVodToolBarPager::SetBrandingPicture(const TGDIPPicture*)
{
}

bool TVodToolBarPager::Win7ScenicRibbon() const
{
    return false;
}

void TVodToolBarPager::SetWin7ScenicRibbon(bool)
{
}

void TVodToolBarPager::SetUIStyle(TVodStyle)
{
}

// ---- Styler binding ---------------------------------------------------------------------

void TVodToolBarPager::SetComponentStyle(TVodStyle)
{
}

void TVodToolBarPager::SetComponentStyleAndAppColor(TVodStyle, TColor)
{
}

void TVodToolBarPager::UpdateStyle()
{
}

bool TVodToolBarPager::TabSettingsGlass() const
{
    return false;
}

void TVodToolBarPager::SetTabSettingsGlass(bool)
{
}

void TVodToolBarPager::UpdateQAT()
{
}

TControl* TVodToolBarPager::ApplicationButton() const
{
    return nullptr;
}

void TVodToolBarPager::SendToApplicationButton(unsigned, quintptr, qintptr) const
{
}

void TVodToolBarPager::RefocusCompactButton()
{
}

void TVodToolBarPager::FocusCompactButtonUnderMouse()
{
}

// ---- Batching, layout and the control base ----------------------------------------------

void TVodToolBarPager::BeginUpdate()
{
}

void TVodToolBarPager::EndUpdate()
{
}

void TVodToolBarPager::Update()
{
}

void TVodToolBarPager::Loaded()
{
    TCustomControl::Loaded();
}

void TVodToolBarPager::SetParent(TWinControl* AParent)
{
    TCustomControl::SetParent(AParent);
}

void TVodToolBarPager::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TVodToolBarPager::AlignControls(TControl* AControl, TRect& Rect)
{
    TCustomControl::AlignControls(AControl, Rect);
}

void TVodToolBarPager::Resize()
{
    TCustomControl::Resize();
}

void TVodToolBarPager::WndProc(TMessage& Message)
{
    TCustomControl::WndProc(Message);
}

void TVodToolBarPager::WMSize(TMessage& Message)
{
    TCustomControl::WMSize(Message);
}

void TVodToolBarPager::WMNCHitTest(TMessage& Message)
{
    TCustomControl::WMNCHitTest(Message);
}

void TVodToolBarPager::CMControlChange(TMessage& Message)
{
    TCustomControl::CMControlChange(Message);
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
}

void TVodToolBarPager::TabSettingsChanged(TObject*)
{
}

void TVodToolBarPager::TabSettingsGlassChanged(TObject*)
{
}

void TVodToolBarPager::CaptionChanged(TObject*)
{
}

void TVodToolBarPager::TabGroupsChanged(TObject*)
{
}

void TVodToolBarPager::UpdatePagesPosition()
{
}

void TVodToolBarPager::ReapplyPageToolBarStylers()
{
}

void TVodToolBarPager::InitializeDPI()
{
}

void TVodToolBarPager::ChangeScale(int, int)
{
}
