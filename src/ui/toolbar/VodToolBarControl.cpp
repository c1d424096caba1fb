// The toolbar's model and lifecycle: the control list, the styler binding, reparenting, the
// menu buttons, accelerators, hints and free notifications.
#include "ui/toolbar/VodToolBarControl.h"

#include "platform/core/Properties.h"
#include "platform/core/Timer.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodHintInfo.h"
#include "ui/toolbar/VodToolBarDraw.h"
#include "ui/toolbar/VodToolBarRibbon.h"

TVodCustomToolBar::TVodCustomToolBar(TComponent* AOwner)
    : TCustomControl(AOwner)
    , FCaptionFont(std::make_unique<TFont>())
    , FCompactPicture(std::make_unique<TGDIPPicture>())
    , FOptionPicture(std::make_unique<TGDIPPicture>())
    , FOptionDisabledPicture(std::make_unique<TGDIPPicture>())
    , FOfficeHint(std::make_unique<TVodHintInfo>())
{
    FInternalToolBarStyler = new TCustomVodToolBarStyler(this);
    FInternalToolBarStyler->SetName(QStringLiteral("InternalStyler"));
    FCurrentToolBarStyler = FInternalToolBarStyler;
}

TVodCustomToolBar::~TVodCustomToolBar() = default;

void TVodCustomToolBar::Loaded()
{
    TCustomControl::Loaded();
}

void TVodCustomToolBar::SetPosition(TDockAlign Value)
{
    FPosition = Value;
}

bool TVodCustomToolBar::IsOnRibbonPage() const
{
    return RibbonPageOf(Parent()) != nullptr;
}

bool TVodCustomToolBar::IsOnRibbonParent() const
{
    return IsOnRibbonPage() || IsCompactWindow(Parent());
}

void TVodCustomToolBar::SetToolBarStyler(TCustomVodToolBarStyler* Value)
{
    FToolBarStyler = Value;
}

void TVodCustomToolBar::SetParentStyler(bool Value)
{
    FParentStyler = Value;
}

TDragGripStyle TVodCustomToolBar::DragGripStyle() const
{
    return FCurrentToolBarStyler->DragGripStyle();
}

void TVodCustomToolBar::SetDragGripStyle(TDragGripStyle Value)
{
    FCurrentToolBarStyler->SetDragGripStyle(Value);
}

void TVodCustomToolBar::StylerChanged(int)
{
    Invalidate();
}

void TVodCustomToolBar::ApplyGlowButtonAppearance()
{
}

TGlowButtonAppearance* TVodCustomToolBar::ChildGlowButtonAppearance() const
{
    return FToolBarStyler ? FToolBarStyler->GlowButtonAppearance() : nullptr;
}

TWinControl* TVodCustomToolBar::GetPager() const
{
    return nullptr;
}

bool TVodCustomToolBar::UsesPagerTones() const
{
    return false;
}

void TVodCustomToolBar::ApplyColorTones()
{
}

void TVodCustomToolBar::SetGlowButtonsTransparent()
{
}

TControl* TVodCustomToolBar::ToolBarControls(int Index) const
{
    if (Index < 0 || Index >= ToolBarControlCount())
        return nullptr;
    return FATBControls[size_t(Index)];
}

int TVodCustomToolBar::IndexOfToolBarControl(TControl* AControl) const
{
    const auto found = std::find(FATBControls.begin(), FATBControls.end(), AControl);
    return found == FATBControls.end() ? -1 : int(found - FATBControls.begin());
}

void TVodCustomToolBar::MoveUpInRUList(TControl*)
{
}

void TVodCustomToolBar::RegisterItem(TControl*)
{
}

void TVodCustomToolBar::UnregisterItem(TControl*)
{
}

void TVodCustomToolBar::SetMenu(TMainMenu* Value)
{
    FMenu = Value;
}

bool TVodCustomToolBar::RunMenuLoop(TVodCustomToolBarButton*)
{
    return false;
}

void TVodCustomToolBar::MenuButtonHotChanged(TVodCustomToolBarButton* button)
{
    FHotButton = button;
}

int TVodCustomToolBar::ToolBarIndex() const
{
    return -1;
}

void TVodCustomToolBar::SetToolBarIndex(int)
{
}

void TVodCustomToolBar::SetParent(TWinControl* AParent)
{
    TCustomControl::SetParent(AParent);
}

void TVodCustomToolBar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TVodCustomToolBar::AdjustClientRect(TRect& Rect)
{
    TCustomControl::AdjustClientRect(Rect);
}

void TVodCustomToolBar::AlignControls(TControl* AControl, TRect& Rect)
{
    TCustomControl::AlignControls(AControl, Rect);
}

void TVodCustomToolBar::AlignControl(TControl* control)
{
    AlignChildren(control);
}

void TVodCustomToolBar::Click()
{
    TCustomControl::Click();
}

void TVodCustomToolBar::CMControlChange(TMessage& Message)
{
    TCustomControl::CMControlChange(Message);
}

void TVodCustomToolBar::CMDialogChar(TMessage& Message)
{
    TCustomControl::CMDialogChar(Message);
}

void TVodCustomToolBar::CMHintShow(TMessage& Message)
{
    TCustomControl::CMHintShow(Message);
}

void TVodCustomToolBar::CMShowingChanged(TMessage&)
{
}

void TVodCustomToolBar::WMEraseBkgnd(TMessage& Message)
{
    Message.Result = 1;
}

bool TVodCustomToolBar::TranslateEvent(QEvent* event)
{
    return TCustomControl::TranslateEvent(event);
}

void TVodCustomToolBar::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
}

void TVodCustomToolBar::BuildControlList()
{
}
void TVodCustomToolBar::BuildSequenceList(std::vector<TControl*>&, bool)
{
}
void TVodCustomToolBar::ControlInserted(TControl*)
{
}
void TVodCustomToolBar::ControlRemoved(TControl*)
{
}
void TVodCustomToolBar::ControlMoved(TControl*)
{
}
int TVodCustomToolBar::SortedIndexOf(TControl*) const
{
    return 0;
}
void TVodCustomToolBar::MoveInControlList(TControl*)
{
}
void TVodCustomToolBar::UpdateSeparators()
{
}
void TVodCustomToolBar::TakeGlowButtonColors(TVodCustomGlowButton*)
{
}
void TVodCustomToolBar::AdjustItemSizes()
{
}
void TVodCustomToolBar::AdjustMenuButtonSizes()
{
}
IVodRibbonPager* TVodCustomToolBar::PagerOfPageParent() const
{
    return nullptr;
}
void TVodCustomToolBar::FreeMenuButtons()
{
}
void TVodCustomToolBar::CreateMenuButtons()
{
}
TVodCustomToolBarButton* TVodCustomToolBar::FindAccelButton(QChar) const
{
    return nullptr;
}

void RegisterVodToolBarControlClasses()
{
}
