// The popup of a compact ribbon group.
#include "ui/ribbon/VodCompactWindow.h"

#include "platform/core/Properties.h"
#include "platform/core/Timer.h"
#include "platform/gdi/Gdi.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarDraw.h"
#include "ui/toolbar/VodToolBarStyler.h"

#include <QCloseEvent>
#include <QMouseEvent>

namespace {

// The sizing corner's hit-test answer.
constexpr int HTBOTTOMRIGHT = 17;
// The sizing corner is this many pixels wide and high.
constexpr int SizeCornerSize = 10;

} // namespace

TCompactWindow::TCompactWindow(TComponent* AOwner)
    : TToolBarPopupForm(AOwner)
    , FOwner(AOwner)
{
}

TCompactWindow::TCompactWindow(TComponent* AOwner, int)
    : TCompactWindow(AOwner)
{
}

TCompactWindow::~TCompactWindow() = default;

void TCompactWindow::SetPopupParent(TWinControl* control)
{
    SetUpAsPopup(control);
}

void TCompactWindow::SetToolBar(TVodCustomToolBar* toolBar)
{
    FVodToolBar = toolBar;
    SetContent(toolBar);
    if (toolBar)
        toolBar->SetParent(this);
}

void TCompactWindow::SetWindowSize()
{
    if (!FVodToolBar)
        return;
    SetBounds(Left(), Top(), FVodToolBar->Width() + 2, FVodToolBar->Height() + 2);
    FVodToolBar->SetLeft(1);
    FVodToolBar->SetTop(1);
    if (TCustomVodToolBarStyler* styler = FVodToolBar->CurrentToolBarStyler())
        SetColor(styler->Color()->Color());
}

void TCompactWindow::SetRoundRegion()
{
    HRGN region = CreateRoundRectRgn(0, 0, ClientWidth(), ClientHeight(), 4, 4);
    setMask(RegionPixels(region));
    DeleteObject(region);
}

void TCompactWindow::ShowPopup()
{
    Show();
    // The shown group takes the focus, so its keys and key tips work at once.
    if (FVodToolBar && FVodToolBar->Visible() && FVodToolBar->Enabled() && FVodToolBar->CanFocus())
        FVodToolBar->SetFocus();
}

void TCompactWindow::HidePopup()
{
    Hide();
}

bool TCompactWindow::CanHide()
{
    return CloseQuery() && HideOnDeActivate();
}

void TCompactWindow::closeEvent(QCloseEvent* event)
{
    // Qt closes a popup on a click outside it: that stands for losing the activation.
    event->ignore();
    if (!isVisible() || !CanHide())
        return;
    // A drop-down menu of one of the shown group's buttons keeps the window open.
    TVodCustomToolBar* group = FVodToolBar ? FVodToolBar->SelfClone() : nullptr;
    if (group && group->Visible() && FVodToolBar->HasDroppedDownControl())
        return;
    HideTimer()->SetEnabled(true);
}

void TCompactWindow::PaintWindow(HDC DC)
{
    TToolBarPopupForm::PaintWindow(DC);
    // The 1-pixel frame around the toolbar shows the window's colour.
    const COLORREF color = ColorToColorRef(Color());
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HBRUSH brush = CreateSolidBrush(color);
    HGDIOBJ oldPen = SelectObject(DC, pen);
    HGDIOBJ oldBrush = SelectObject(DC, brush);
    Rectangle(DC, -4, -4, ClientWidth() + 4, ClientHeight() + 4);
    SelectObject(DC, oldBrush);
    SelectObject(DC, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

void TCompactWindow::WMNCHitTest(TMessage& Message)
{
    const TPoint screen {qint16(Message.LParam & 0xFFFF), qint16((Message.LParam >> 16) & 0xFFFF)};
    const TPoint p = ScreenToClient(screen);
    Message.Result = p.X > Width() - SizeCornerSize && p.Y > Height() - SizeCornerSize ? HTBOTTOMRIGHT : HTNOWHERE;
}

void TCompactWindow::DoHide()
{
    TToolBarPopupForm::DoHide();
    if (FDropDownButton)
        FDropDownButton->SetDown(false);
    // The message goes to the group (the clone's source), whose form lays out again.
    if (FVodToolBar) {
        TVodCustomToolBar* group = FVodToolBar->SelfClone() ? FVodToolBar->SelfClone() : FVodToolBar;
        group->PostCompactWindowHide();
    }
}

void TCompactWindow::DeActivateHide()
{
    Hide();
    if (FVodToolBar) {
        FVodToolBar->HideShortCutHints();
        FVodToolBar->CompactButtonDropped();
    }
}

void RegisterVodCompactWindowClasses()
{
    RegisterClass<TCompactWindow, TCustomForm>().Component();
}
