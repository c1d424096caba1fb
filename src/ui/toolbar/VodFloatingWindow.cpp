// The floating toolbar window.
#include "ui/toolbar/VodFloatingWindow.h"

#include "ui/toolbar/VodToolBarControl.h"

TFloatingWindow::TFloatingWindow(TComponent* AOwner, int)
    : TCustomForm(AOwner)
    , FOwner(AOwner)
{
}

TFloatingWindow::TFloatingWindow(TComponent* AOwner)
    : TFloatingWindow(AOwner, 0)
{
}

void TFloatingWindow::SetBorderWidth(int Value)
{
    FBorderWidth = Value;
}

void TFloatingWindow::SetWindowSize() { }

void TFloatingWindow::Loaded()
{
    TCustomForm::Loaded();
}

void TFloatingWindow::PaintWindow(HDC dc)
{
    TCustomForm::PaintWindow(dc);
}

void TFloatingWindow::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomForm::MouseDown(Button, Shift, X, Y);
}

void TFloatingWindow::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomForm::MouseMove(Shift, X, Y);
}

void TFloatingWindow::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomForm::MouseUp(Button, Shift, X, Y);
}

void TFloatingWindow::closeEvent(QCloseEvent* event)
{
    TCustomForm::closeEvent(event);
}

void RegisterVodFloatingWindowClasses() { }
