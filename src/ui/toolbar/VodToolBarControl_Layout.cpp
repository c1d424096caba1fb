// The toolbar's item placement and sizing, its rectangles and hit tests.
#include "ui/toolbar/VodToolBarControl.h"

#include "platform/gui/ImgList.h"
#include "ui/toolbar/VodToolBarDraw.h"
#include "ui/toolbar/VodToolBarRibbon.h"

void TVodCustomToolBar::PositionToolBarControls(bool)
{
}
void TVodCustomToolBar::UpdateToolBarSize()
{
}
int TVodCustomToolBar::GetDockedThickness(bool) const
{
    return 26;
}
int TVodCustomToolBar::GetFullLength() const
{
    return FMinLength;
}
int TVodCustomToolBar::GetShrinkRoom() const
{
    return 0;
}
int TVodCustomToolBar::GetGrowRoom() const
{
    return 0;
}
TRect TVodCustomToolBar::GetCaptionRect() const
{
    return {};
}
TRect TVodCustomToolBar::GetContentRect() const
{
    return ClientRect();
}
TRect TVodCustomToolBar::GetCloseButtonRect() const
{
    return {};
}
TRect TVodCustomToolBar::GetOptionButtonRect() const
{
    return {};
}
TRect TVodCustomToolBar::GetCaptionOptionButtonRect() const
{
    return Rect(-1, -1, -1, -1);
}
bool TVodCustomToolBar::PtInDragGrip(TPoint) const
{
    return false;
}
bool TVodCustomToolBar::PtInRightHandle(TPoint) const
{
    return false;
}
bool TVodCustomToolBar::PtInFloatingCaption(TPoint) const
{
    return false;
}
bool TVodCustomToolBar::PtInCloseButton(TPoint) const
{
    return false;
}
bool TVodCustomToolBar::PtInOptionButton(TPoint) const
{
    return false;
}
TDragGripStyle TVodCustomToolBar::EffectiveDragGripStyle() const
{
    return dsDots;
}
int TVodCustomToolBar::GripOffset() const
{
    return 9;
}
int TVodCustomToolBar::ScaledRightHandleWidth() const
{
    return 14;
}
int TVodCustomToolBar::ContentTop() const
{
    return 2;
}
void TVodCustomToolBar::SetImages(TCustomImageList* Value)
{
    FImages = Value;
}
