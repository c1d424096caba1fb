// The quick access toolbar: items, placement, overflow, the application and customize
// buttons, styling, key tips and hints of disabled items.
#include "ui/ribbon/VodQuickAccessToolBar.h"

#include "platform/core/Properties.h"
#include "ui/ribbon/VodRibbonButtons.h"
#include "ui/ribbon/VodToolBarPager.h"
#include "ui/toolbar/VodOptionSelector.h"

// ---- TAppIconGlowButton -----------------------------------------------------------------

TAppIconGlowButton::TAppIconGlowButton(TComponent* AOwner)
    : TVodGlowButton(AOwner)
{
}

// ---- TVodCustomQuickAccessToolBar -------------------------------------------------------

TVodCustomQuickAccessToolBar::TVodCustomQuickAccessToolBar(TComponent* AOwner)
    : TCustomControl(AOwner)
{
    SetControlStyle((ControlStyle() & ~csOpaque) | csAcceptsControls);
}

TVodCustomQuickAccessToolBar::~TVodCustomQuickAccessToolBar() = default;

void TVodCustomQuickAccessToolBar::SetCustomizeHint(const QString& Value)
{
    FCustomizeHint = Value;
}

void TVodCustomQuickAccessToolBar::SetImages(TCustomImageList* Value)
{
    FImages = Value;
}

void TVodCustomQuickAccessToolBar::SetDisabledImages(TCustomImageList* Value)
{
    FDisabledImages = Value;
}

void TVodCustomQuickAccessToolBar::SetShowCustomizeOption(bool Value)
{
    FShowCustomizeOption = Value;
}

void TVodCustomQuickAccessToolBar::SetAppIconAlphaBlended(bool Value)
{
    FAppIconAlphaBlended = Value;
}

void TVodCustomQuickAccessToolBar::AddToolBarControl(TControl*)
{
}

void TVodCustomQuickAccessToolBar::RemoveControl(TControl*)
{
}

void TVodCustomQuickAccessToolBar::Clear()
{
}

bool TVodCustomQuickAccessToolBar::IsFixedPart(const TControl*) const
{
    return false;
}

void TVodCustomQuickAccessToolBar::RebuildControlList()
{
}

void TVodCustomQuickAccessToolBar::UpdateBounds()
{
}

void TVodCustomQuickAccessToolBar::PositionItems(bool)
{
}

void TVodCustomQuickAccessToolBar::UpdateOverflow()
{
}

void TVodCustomQuickAccessToolBar::BeginUpdate()
{
}

void TVodCustomQuickAccessToolBar::EndUpdate()
{
}

void TVodCustomQuickAccessToolBar::Update()
{
}

int TVodCustomQuickAccessToolBar::ScaledButtonWidth() const
{
    return FButtonWidth;
}

TRect TVodCustomQuickAccessToolBar::GetInnerRect() const
{
    return ClientRect();
}

int TVodCustomQuickAccessToolBar::GetLeftPartWidth() const
{
    return 0;
}

int TVodCustomQuickAccessToolBar::GetRightPartWidth() const
{
    return 0;
}

TRect TVodCustomQuickAccessToolBar::GetControlsRect() const
{
    return ClientRect();
}

TRect TVodCustomQuickAccessToolBar::GetScrollButtonRect() const
{
    return ClientRect();
}

int TVodCustomQuickAccessToolBar::GetMinWidth() const
{
    return 60;
}

int TVodCustomQuickAccessToolBar::GetRequiredWidth() const
{
    return 0;
}

void TVodCustomQuickAccessToolBar::ShowScrollButton(bool)
{
}

void TVodCustomQuickAccessToolBar::BuildOverflowWindow()
{
}

void TVodCustomQuickAccessToolBar::ShowOverflowWindow(int, int, bool)
{
}

void TVodCustomQuickAccessToolBar::HideOverflowWindow()
{
}

void TVodCustomQuickAccessToolBar::UpdateAppButton()
{
}

void TVodCustomQuickAccessToolBar::CustomizeClick(TObject*)
{
}

void TVodCustomQuickAccessToolBar::AppButtonClick(TObject*)
{
}

void TVodCustomQuickAccessToolBar::SetFullSize(bool Value)
{
    FFullSize = Value;
}

void TVodCustomQuickAccessToolBar::ApplyStylerChange(int)
{
}

void TVodCustomQuickAccessToolBar::ApplyStylerToButtons()
{
}

void TVodCustomQuickAccessToolBar::ApplyQATColorTones(const TColorTones&)
{
}

void TVodCustomQuickAccessToolBar::SetGlassMode(bool)
{
}

bool TVodCustomQuickAccessToolBar::ProcessItemShortCutKey(const QString&, int&)
{
    return false;
}

void TVodCustomQuickAccessToolBar::ShowItemShortCutHints()
{
}

void TVodCustomQuickAccessToolBar::HideItemShortCutHints()
{
}

bool TVodCustomQuickAccessToolBar::UsesFlatTones() const
{
    return false;
}

TCustomVodToolBarStyler* TVodCustomQuickAccessToolBar::GetToolBarStyler() const
{
    return nullptr;
}

TVodToolBarPager* TVodCustomQuickAccessToolBar::Pager() const
{
    return nullptr;
}

void TVodCustomQuickAccessToolBar::Loaded()
{
    TCustomControl::Loaded();
}

void TVodCustomQuickAccessToolBar::SetParent(TWinControl* AParent)
{
    TCustomControl::SetParent(AParent);
}

void TVodCustomQuickAccessToolBar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TVodCustomQuickAccessToolBar::AlignControls(TControl* AControl, TRect& Rect)
{
    TCustomControl::AlignControls(AControl, Rect);
}

void TVodCustomQuickAccessToolBar::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
}

void TVodCustomQuickAccessToolBar::CMControlChange(TMessage& Message)
{
    TCustomControl::CMControlChange(Message);
}

void TVodCustomQuickAccessToolBar::CMVisibleChanged(TMessage& Message)
{
    TCustomControl::CMVisibleChanged(Message);
}

void TVodCustomQuickAccessToolBar::CMHintShow(TMessage& Message)
{
    TCustomControl::CMHintShow(Message);
}

void TVodCustomQuickAccessToolBar::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
}

void TVodCustomQuickAccessToolBar::CollectItems()
{
}

void TVodCustomQuickAccessToolBar::PurgeControlList()
{
}

void TVodCustomQuickAccessToolBar::InternalControlClick(TObject*)
{
}

void TVodCustomQuickAccessToolBar::ScrollButtonMouseDown(TObject*, TMouseButton, TShiftState, int, int)
{
}

void TVodCustomQuickAccessToolBar::OverflowWindowHide(TObject*)
{
}

void RegisterVodQuickAccessToolBarClasses()
{
    RegisterClass<TAppIconGlowButton, TVodGlowButton>().Component();
    RegisterClass<TVodCustomQuickAccessToolBar, TCustomControl>();
    RegisterClass<TVodQuickAccessToolBar, TVodCustomQuickAccessToolBar>().Component();
}
