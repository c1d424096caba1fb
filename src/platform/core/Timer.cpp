#include "platform/core/Timer.h"

#include "platform/core/Application.h"

#include <QTimer>

#include <climits>

TTimer::TTimer(TComponent* owner) : TComponent(owner), FTimer(std::make_unique<QTimer>()), FAlive(std::make_shared<bool>(true))
{
    FTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(FTimer.get(), &QTimer::timeout, [this] { Timer(); });
}

TTimer::~TTimer()
{
    *FAlive = false;
    FTimer->stop();
    if (FTickDepth > 0) {
        // Freed from inside its own tick: the QTimer is still emitting, so it goes later.
        FTimer->disconnect();
        FTimer.release()->deleteLater();
    }
}

void TTimer::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned value)
{
    if (value == FInterval)
        return;
    FInterval = value;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler)
{
    OnTimer = std::move(handler);
    UpdateTimer();
}

void TTimer::UpdateTimer()
{
    FTimer->stop();
    if (FEnabled && FInterval > 0)
        FTimer->start(std::max(UserTimerMinimum, int(std::min<unsigned>(FInterval, INT_MAX))));
}

void TTimer::Timer()
{
    if (!OnTimer)
        return;
    // The handler runs from a copy: it may free the timer, and with it OnTimer.
    const TNotifyEvent handler = OnTimer;
    const std::shared_ptr<bool> alive = FAlive;
    ++FTickDepth;
    GuardedCall([&] { handler(this); });
    if (*alive)
        --FTickDepth;
}

bool TTimer::IsRunning() const
{
    return FTimer->isActive() && OnTimer;
}

int TTimer::RemainingTime() const
{
    return IsRunning() ? FTimer->remainingTime() : -1;
}
