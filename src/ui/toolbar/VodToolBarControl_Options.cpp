// The toolbar's options: property setters, item-list operations, update batching, the hover
// glow of ribbon groups and the style interfaces.
#include "ui/toolbar/VodToolBarControl.h"

#include "platform/core/Timer.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodHintInfo.h"
#include "ui/toolbar/VodToolBarStylers.h"

void TVodCustomToolBar::SetComponentStyle(TVodStyle AStyle)
{
    FUIStyle = AStyle;
}
void TVodCustomToolBar::SetComponentStyleAndAppColor(TVodStyle AStyle, TColor)
{
    FUIStyle = AStyle;
}
void TVodCustomToolBar::SetUIStyle(TVodStyle Value)
{
    FUIStyle = Value;
}
int TVodCustomToolBar::AddToolBarControl(TControl*)
{
    return -1;
}
void TVodCustomToolBar::InsertToolBarControl(int, TControl*)
{
}
void TVodCustomToolBar::MoveToolBarControl(int, int)
{
}
void TVodCustomToolBar::SetAllowFloating(bool Value)
{
    FAllowFloating = Value;
}
void TVodCustomToolBar::SetAntiAlias(TAntiAlias Value)
{
    FAntiAlias = Value;
}
void TVodCustomToolBar::SetAutoPositionControls(bool Value)
{
    FAutoPositionControls = Value;
}
void TVodCustomToolBar::SetAutoPositionMultiRow(bool Value)
{
    FAutoPositionMultiRow = Value;
}
void TVodCustomToolBar::SetAutoSize(bool Value)
{
    FAutoSize = Value;
}
void TVodCustomToolBar::SetLocked(bool Value)
{
    FLocked = Value;
}
void TVodCustomToolBar::SetCaption(const QString& Value)
{
    TCustomControl::SetCaption(Value);
}
void TVodCustomToolBar::SetWideCaption(const QString& Value)
{
    FWideCaption = Value;
}
void TVodCustomToolBar::SetCaptionFont(const TFont* Value)
{
    FCaptionFont->Assign(Value);
}
void TVodCustomToolBar::SetCaptionHeight(int Value)
{
    FCaptionHeight = Value;
}
void TVodCustomToolBar::SetCaptionPosition(TCaptionPosition Value)
{
    FCaptionPosition = Value;
}
void TVodCustomToolBar::SetCaptionAlignment(TAlignment Value)
{
    FCaptionAlignment = Value;
}
void TVodCustomToolBar::SetShowCaption(bool Value)
{
    FShowCaption = Value;
}
void TVodCustomToolBar::SetCompactPicture(const TGDIPPicture* Value)
{
    FCompactPicture->Assign(Value);
}
void TVodCustomToolBar::SetShowRightHandle(bool Value)
{
    FShowRightHandle = Value;
}
void TVodCustomToolBar::SetShowPopupIndicator(bool Value)
{
    FShowPopupIndicator = Value;
}
void TVodCustomToolBar::SetShowOptionIndicator(bool Value)
{
    FShowOptionIndicator = Value;
}
void TVodCustomToolBar::SetFullSize(bool Value)
{
    FFullSize = Value;
}
void TVodCustomToolBar::SetDisabledImages(TCustomImageList* Value)
{
    FDisabledImages = Value;
}
void TVodCustomToolBar::SetOptionMenu(TPopupMenu* Value)
{
    FOptionMenu = Value;
}
void TVodCustomToolBar::SetOptionPicture(const TGDIPPicture* Value)
{
    FOptionPicture->Assign(Value);
}
void TVodCustomToolBar::SetOptionDisabledPicture(const TGDIPPicture* Value)
{
    FOptionDisabledPicture->Assign(Value);
}
void TVodCustomToolBar::SetParentOptionPicture(bool Value)
{
    FParentOptionPicture = Value;
}
void TVodCustomToolBar::SetOfficeHint(const TVodHintInfo* Value)
{
    FOfficeHint->Assign(Value);
}
QString TVodCustomToolBar::Version() const
{
    return QStringLiteral("6.7.1.4");
}
int TVodCustomToolBar::GetVersionNr()
{
    return 101122308;
}
void TVodCustomToolBar::Update()
{
}
void TVodCustomToolBar::BeginUpdate()
{
}
void TVodCustomToolBar::EndUpdate()
{
}
void TVodCustomToolBar::EnableAllControls(bool)
{
}
void TVodCustomToolBar::UpdateImagesShade()
{
}
void TVodCustomToolBar::HoverTimerTick()
{
}
void TVodCustomToolBar::CMVisibleChanged(TMessage& Message)
{
    TCustomControl::CMVisibleChanged(Message);
}
void TVodCustomToolBar::CMMouseEnter(TMessage& Message)
{
    TCustomControl::CMMouseEnter(Message);
}
void TVodCustomToolBar::FreeHoverTimer()
{
}
void TVodCustomToolBar::RepaintTransparentItems()
{
}
