// The timer component.
#include "CoreTestSupport.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Timer.h"
#include <gtest/gtest.h>

#include <QElapsedTimer>

using Timers = ScriptedBoxTest;

TEST_F(Timers, RunsOnlyWhenEnabledWithAnIntervalAndAHandler)
{
    // Three conditions must hold together: enabled, an interval above 0 and a handler. The setters
    // take effect at once, so the timer starts or stops as soon as the last condition is met or
    // one is lost.
    TTimer timer(nullptr);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000u);
    EXPECT_FALSE(timer.IsRunning()) << "no OnTimer yet";
    timer.SetOnTimer([](TObject*) {});
    EXPECT_TRUE(timer.IsRunning());
    timer.SetInterval(0);
    EXPECT_FALSE(timer.IsRunning());
    timer.SetInterval(500);
    EXPECT_TRUE(timer.IsRunning());
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.RemainingTime(), -1);
}

TEST_F(Timers, ChangingTheIntervalRestartsTheCount)
{
    TTimer timer(nullptr);
    timer.SetOnTimer([](TObject*) {});
    timer.SetInterval(2000);
    // Let some of the count pass, then compare what is left.
    ASSERT_TRUE(PumpUntil([&] { return timer.RemainingTime() <= 1950; }));
    timer.SetInterval(2000); // the same value: no restart
    EXPECT_LE(timer.RemainingTime(), 1950);
    // A restart is visible because the count jumps back above 1960, while without one it would
    // still be 1950 or less.
    timer.SetInterval(2001);
    EXPECT_GT(timer.RemainingTime(), 1960);
    ASSERT_TRUE(PumpUntil([&] { return timer.RemainingTime() <= 1950; }));
    timer.SetEnabled(true); // already enabled: no restart
    EXPECT_LE(timer.RemainingTime(), 1950);
}

TEST_F(Timers, FiresWithARealShortInterval)
{
    int ticks = 0;
    TObject* sender = nullptr;
    TTimer timer(nullptr);
    timer.OnTimer = [&](TObject* from) {
        ++ticks;
        sender = from;
    };
    timer.SetInterval(10);
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }, 3000));
    EXPECT_EQ(sender, &timer);
}

TEST_F(Timers, IntervalsBelowTheMinimumRunAtTheMinimum)
{
    // A 1-ms timer ticks as a 10-ms one: at most 20 ticks in 200 ms, with slack for a late
    // first tick; the property keeps the value set.
    int ticks = 0;
    TTimer timer(nullptr);
    timer.SetInterval(1);
    timer.SetOnTimer([&](TObject*) { ++ticks; });
    EXPECT_EQ(timer.Interval(), 1u);
    QElapsedTimer clock;
    clock.start();
    // The predicate watches the clock and not the ticks, so the pump runs the full 200 ms. 200 /
    // 10 gives 20 ticks; the limit of 25 leaves some slack, while ticks at 1 ms would go far past
    // it.
    PumpUntil([&] { return clock.elapsed() >= 200; }, 1000);
    EXPECT_GE(ticks, 1);
    EXPECT_LE(ticks, 25);
}

TEST_F(Timers, TimerRaisesOnTimerLikeATick)
{
    int ticks = 0;
    TTimer timer(nullptr);
    timer.SetEnabled(false);
    timer.OnTimer = [&](TObject*) { ++ticks; };
    timer.Timer();
    EXPECT_EQ(ticks, 1);
}

TEST_F(Timers, AHandlerMayFreeItsOwnTimer)
{
    // Freed during a direct tick...
    auto* direct = new TTimer(nullptr);
    bool after = false;
    direct->OnTimer = [&](TObject* sender) {
        // The code after the delete still uses the closure's captures, so the running handler must
        // outlive the timer that held it.
        delete static_cast<TTimer*>(sender);
        after = true;
    };
    direct->Timer();
    EXPECT_TRUE(after);

    // ...and during a real one.
    TComponent owner(nullptr);
    auto* timer = new TTimer(&owner);
    int ticks = 0;
    timer->OnTimer = [&](TObject* sender) {
        ++ticks;
        delete static_cast<TTimer*>(sender);
    };
    timer->SetInterval(1);
    ASSERT_TRUE(PumpUntil([&] { return ticks == 1; }));
    // The timer has taken itself off its owner's list; otherwise the owner would free it again at
    // the end of the test.
    EXPECT_EQ(owner.ComponentCount(), 0);
    // Deferred deletes are delivered by hand, then 20 ms pass, enough for another tick at the 10
    // ms minimum if one were still pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WaitPumpingMessages(20);
    EXPECT_EQ(ticks, 1) << "a freed timer does not tick again";
}

TEST_F(Timers, AnExceptionFromOnTimerGoesToTheApplication)
{
    TTimer timer(nullptr);
    timer.SetEnabled(false);
    timer.OnTimer = [](TObject*) { throw Exception("tick failed"); };
    // The exception must not leave Timer(): it ends up as one message box call, recorded by the
    // fixture's Boxes.
    timer.Timer();
    const auto calls = Boxes->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Text, "tick failed");
    EXPECT_EQ(calls[0].Flags, MB_OK | MB_ICONSTOP);
}
