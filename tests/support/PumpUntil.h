#pragma once
// Waits on the UI thread, dispatching its events, until a condition holds or a deadline
// passes: what tests use instead of fixed sleeps.
#include "platform/core/Dispatch.h"

#include <QElapsedTimer>

// Dispatches events until done() holds (true) or timeoutMs passed (false).
template <class Done>
bool PumpUntil(Done done, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        WaitPumpingMessages(5);
    }
    return true;
}
