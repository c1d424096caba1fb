// The floating ribbon's window.
#include "ui/ribbon/VodMinimizedRibbonWindow.h"

#include "platform/core/Application.h"
#include "platform/core/Timer.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Graphics.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodToolBarPager.h"
#include "ui/toolbar/VodToolBarControl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QTimer>

TMinimizedRibbonWindow::TMinimizedRibbonWindow(TComponent* AOwner)
    : TCustomForm(AOwner)
    , FOwner(AOwner)
{
    FHideTimer = new TTimer(this);
    FHideTimer->SetInterval(1);
    FHideTimer->SetEnabled(false);
    FHideTimer->SetOnTimer([this](TObject* Sender) { HideTimerTick(Sender); });
    SetBounds(Left(), Top(), 0, 0);
}

TMinimizedRibbonWindow::TMinimizedRibbonWindow(TComponent* AOwner, int)
    : TMinimizedRibbonWindow(AOwner)
{
}

TMinimizedRibbonWindow::~TMinimizedRibbonWindow()
{
    Free(FHideTimer);
    FHideTimer = nullptr;
}

void TMinimizedRibbonWindow::SetWindowSize()
{
    if (!FVodToolBarPager || !FVodPage)
        return;
    SetBounds(Left(), Top(), FVodPage->Width() + 3, FVodPage->Height() + 3);
    FVodPage->SetLeft(2);
    FVodPage->SetTop(0);
}

bool TMinimizedRibbonWindow::CanHideWindow()
{
    return CloseQuery() && FHideOnDeActivate && !(FVodToolBarPager && FVodToolBarPager->BlockHide());
}

bool TMinimizedRibbonWindow::CanHide() const
{
    return const_cast<TMinimizedRibbonWindow*>(this)->CanHideWindow();
}

TWinControl* TMinimizedRibbonWindow::Pager() const
{
    return FVodToolBarPager;
}

void TMinimizedRibbonWindow::PaintWindow(HDC DC)
{
    TCustomForm::PaintWindow(DC);
    // The page covers the window but for a frame, which shows the window's colour.
    HBRUSH brush = CreateSolidBrush(ColorToColorRef(Color()));
    FillRect(DC, TRect {0, 0, ClientWidth(), ClientHeight()}, brush);
    DeleteObject(brush);
}

void TMinimizedRibbonWindow::Activated()
{
    if (!isVisible())
        return;
    // Active again before the tick (X11 moves the focus through the owner on the way to a
    // window shown by a click there): the window stays.
    FHideTimer->SetEnabled(false);
    if (!FVodPage)
        return;
    if (TVodToolBar* toolBar = FVodPage->FirstToolBar(true); toolBar && toolBar->CanFocus())
        toolBar->SetFocus();
}

void TMinimizedRibbonWindow::DeActivated()
{
    if (!isVisible() || !CanHideWindow())
        return;
    if (FVodToolBarPager && FVodToolBarPager->Focused())
        return;
    FHideTimer->SetEnabled(true);
}

void TMinimizedRibbonWindow::changeEvent(QEvent* event)
{
    TCustomForm::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // Qt counts a tool window active while its owner is: only the window itself counts here.
    if (QApplication::activeWindow() == this)
        Activated();
    else
        DeActivated();
}

void TMinimizedRibbonWindow::closeEvent(QCloseEvent* event)
{
    TCustomForm::closeEvent(event);
    if (isVisible() || !FVodToolBarPager)
        return;
    // Closed by Qt: the toolbars go back to their page once the close has run.
    QPointer<TVodToolBarPager> pager(FVodToolBarPager);
    QPointer<TMinimizedRibbonWindow> self(this);
    QTimer::singleShot(0, pager.data(), [pager, self] {
        if (pager && self && pager->MinimizedRibbonWindow() == self.data() && !self->isVisible())
            GuardedCall([&] { pager->FreeFloatingRibbon(); });
    });
}

void TMinimizedRibbonWindow::HideTimerTick(TObject*)
{
    bool canHide = true;
    if (FVodToolBarPager && FVodToolBarPager->OnFloatingRibbonHide)
        FVodToolBarPager->OnFloatingRibbonHide(this, canHide);
    // Refused: the timer keeps running and asks again on its next tick.
    if (!canHide)
        return;
    Hide();
    FHideTimer->SetEnabled(false);
    // The pager frees the window (this one) with its toolbars going back to their page.
    if (FVodToolBarPager && FVodToolBarPager->MinimizedRibbonWindow() == this)
        FVodToolBarPager->FreeFloatingRibbon();
}
