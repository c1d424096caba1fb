// The popup of a compact ribbon group.
#include "ui/ribbon/VodCompactWindow.h"

#include "platform/core/Properties.h"

TCompactWindow::TCompactWindow(TComponent* AOwner)
    : TToolBarPopupForm(AOwner)
    , FOwner(AOwner)
{
}

TCompactWindow::TCompactWindow(TComponent* AOwner, int)
    : TToolBarPopupForm(AOwner)
    , FOwner(AOwner)
{
}

TCompactWindow::~TCompactWindow() = default;

void TCompactWindow::SetPopupParent(TWinControl*)
{
}

void TCompactWindow::SetToolBar(TVodCustomToolBar*)
{
}

void TCompactWindow::ShowPopup()
{
}

void TCompactWindow::HidePopup()
{
}

void TCompactWindow::SetWindowSize()
{
}

void TCompactWindow::SetRoundRegion()
{
}

bool TCompactWindow::CanHide()
{
    return false;
}

void TCompactWindow::PaintWindow(HDC DC)
{
    TToolBarPopupForm::PaintWindow(DC);
}

void TCompactWindow::WMNCHitTest(TMessage& Message)
{
    TToolBarPopupForm::WMNCHitTest(Message);
}

void TCompactWindow::DoHide()
{
    TToolBarPopupForm::DoHide();
}

void TCompactWindow::DeActivateHide()
{
}

void RegisterVodCompactWindowClasses()
{
    RegisterClass<TCompactWindow, TCustomForm>().Component();
}
