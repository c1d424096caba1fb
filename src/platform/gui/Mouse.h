#pragma once
// The pointer as the window system reports it to the program (the Mouse object).
//
// An application event filter keeps the global position of the last mouse move, press,
// release or enter of the program's windows, and notes "outside" when the pointer leaves the
// window it was last seen over without entering another of the program's. So the timers that
// check the pointer many times a second (hot buttons going un-hot) cost no round trip to the
// display server: the server is asked only when nothing is known (before the first report,
// and after a modal window stopped blocking the program's windows), and by CursorPos while
// the pointer is outside.
//
// Only spontaneous events count: an event the program sends itself may carry any position.
// UI thread only.
#include "platform/gdiplus/GdiTypes.h"

#include <QPoint>
#include <QPointer>

#include <functional>
#include <optional>

class TMouse {
public:
    TMouse() = default;
    TMouse(const TMouse&) = delete;
    TMouse& operator=(const TMouse&) = delete;

    // The pointer's position on the screen.
    TPoint CursorPos();
    // The pointer's position while it is over one of the program's windows, as last reported;
    // std::nullopt once it has left them all. Hover checks use it: outside the program's
    // windows nothing of the program is under the pointer.
    std::optional<TPoint> CursorPosInWindows();

    // Installs the event filter on the application (once per application); the first question
    // installs it too. InitializePlatformGui calls it, so that the reports from the start are
    // kept.
    void StartTracking();
    // Forgets what was reported: the next question goes to the server.
    void Forget();
    // Tests replace the question to the server (an empty function restores it).
    void SetServerQueryForTest(std::function<QPoint()> query) { FServerQuery = std::move(query); }

private:
    class TTracker;
    enum class TKnown { Nothing, Position, Outside };

    QPoint AskServer() const;

    TKnown FKnown = TKnown::Nothing;
    QPoint FPosition;
    QPointer<TTracker> FTracker;
    std::function<QPoint()> FServerQuery;
};

extern TMouse* Mouse;
