#pragma once
// TTimer: the class library's timer component over a QTimer.
//
// The timer runs while Enabled, Interval > 0 and OnTimer is assigned; each tick raises
// OnTimer. Changing Interval, switching Enabled or assigning a handler through SetOnTimer
// starts the count again; setting the same value changes nothing. (A handler assigned to
// OnTimer directly takes effect at the next tick of a count already running.) As window
// timers do, an interval below UserTimerMinimum milliseconds runs at UserTimerMinimum
// (Interval still reads the value set), so a 1-ms timer cannot keep the program busy.
// A handler may free the timer; an exception from the handler goes to
// Application->HandleException.
//
// Thread-safety: UI thread only.
#include "platform/core/Component.h"
#include <memory>

class QTimer;

// The shortest period of a timer, in milliseconds: shorter intervals run at this one.
constexpr int UserTimerMinimum = 10;

class TTimer : public TComponent {
    WL_CLASS(TTimer, TComponent)
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    // Milliseconds between ticks; 1000 by default.
    unsigned Interval() const { return FInterval; }
    void SetInterval(unsigned value);

    TNotifyEvent OnTimer;
    void SetOnTimer(TNotifyEvent handler);

    // Raises OnTimer as a tick does (tests drive timers with it).
    void Timer();
    // True while the timer counts towards a tick that raises OnTimer.
    bool IsRunning() const;
    // Milliseconds until the next tick; -1 when the timer is not running.
    int RemainingTime() const;

private:
    void UpdateTimer();

    std::unique_ptr<QTimer> FTimer;
    std::shared_ptr<bool> FAlive;
    bool FEnabled = true;
    unsigned FInterval = 1000;
    int FTickDepth = 0;
};
