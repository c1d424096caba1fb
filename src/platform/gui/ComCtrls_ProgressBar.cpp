/*
 * Wraps a QProgressBar as a control with a range, a position and a step. The setters and step
 * methods change the stored numbers and then call Show, which limits the position and passes the
 * numbers to the Qt bar. Show needs FMin <= FMax, which SetMin and SetMax keep.
 */
#include "platform/gui/ComCtrls.h"

#include "platform/core/Properties.h"

#include <QProgressBar>

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner)
{
    FBar = new QProgressBar(this);
    FBar->setTextVisible(false);
    FBar->setFocusPolicy(Qt::NoFocus);
    SetBounds(Left(), Top(), 150, 16);
    Show();
}

TProgressBar::~TProgressBar() = default;

void TProgressBar::SetMin(int value)
{
    FMin = value;
    // The bound set last wins: a minimum of 120 over a maximum of 100 raises the maximum to 120.
    FMax = std::max(FMax, FMin);
    Show();
}

void TProgressBar::SetMax(int value)
{
    FMax = value;
    FMin = std::min(FMin, FMax);
    Show();
}

void TProgressBar::SetPosition(int value)
{
    FPosition = value;
    Show();
}

void TProgressBar::StepIt()
{
    FPosition += FStep;
    // Wraps past the end: with 0 to 100 and step 10, 95 becomes 105 and then 5. StepBy stops at
    // the limits instead.
    if (FPosition > FMax)
        FPosition = FMin + (FPosition - FMax);
    Show();
}

void TProgressBar::StepBy(int delta)
{
    FPosition += delta;
    Show();
}

void TProgressBar::SetOrientation(TProgressBarOrientation value)
{
    FOrientation = value;
    FBar->setOrientation(value == pbVertical ? Qt::Vertical : Qt::Horizontal);
}

void TProgressBar::Show()
{
    FPosition = std::clamp(FPosition, FMin, FMax);
    // An empty range shows an empty bar (Qt would show a busy indicator).
    if (FMin == FMax) {
        FBar->setRange(0, 1);
        FBar->setValue(0);
        return;
    }
    FBar->setRange(FMin, FMax);
    FBar->setValue(FPosition);
}

void TProgressBar::resizeEvent(QResizeEvent* event)
{
    TWinControl::resizeEvent(event);
    FBar->setGeometry(0, 0, width(), height());
}

void RegisterProgressBarClasses()
{
    using T = TProgressBar;
    RegisterClass<T, TWinControl>()
        .Component()
        .Property("Min", &T::Min, &T::SetMin)
        .Default(0)
        .Property("Max", &T::Max, &T::SetMax)
        .Default(100)
        .Property("Position", &T::Position, &T::SetPosition)
        .Default(0)
        .Property("Step", &T::Step, &T::SetStep)
        .Default(10)
        .Property("Smooth", &T::Smooth, &T::SetSmooth)
        .Default(false);
}
