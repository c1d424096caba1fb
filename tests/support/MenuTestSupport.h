#pragma once
// Menus run modally: tests act on open menus and menu loops from timers. WhenMenuShown polls
// until a menu's window shows, runs an inspection, then closes the window unless the
// inspection did; MenuScript runs a sequence of such steps.
#include <QDeadlineTimer>
#include <QMenu>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

inline void WhenMenuShown(std::function<QMenu*()> window, std::function<void(QMenu*)> inspect, int timeoutMs = 3000)
{
    auto poll = std::make_shared<std::function<void()>>();
    auto deadline = std::make_shared<QDeadlineTimer>(timeoutMs);
    *poll = [window, inspect, poll, deadline] {
        QMenu* shown = window();
        if (!shown || !shown->isVisible()) {
            if (!deadline->hasExpired())
                QTimer::singleShot(5, *poll);
            else
                *poll = {};
            return;
        }
        inspect(shown);
        if (shown->isVisible())
            shown->close();
        *poll = {}; // the stored poll held itself: let it go
    };
    QTimer::singleShot(0, *poll);
}

// A script for modal menus and loops: each step waits (polling every 5 ms) until its
// condition holds, then queues the next step and runs its action, so an action that opens a
// modal menu or starts a modal loop does not hold the next step back. A step whose condition
// does not hold in time stops the script (Failed() names it) and runs OnTimeout, which should
// end whatever is still open. The script stops polling once it is destroyed.
class MenuScript {
public:
    MenuScript() = default;
    MenuScript(const MenuScript&) = delete;
    MenuScript& operator=(const MenuScript&) = delete;
    ~MenuScript() { FState->Cancelled = true; }

    MenuScript& Then(std::function<bool()> ready, std::function<void()> act)
    {
        FState->Steps.push_back({std::move(ready), std::move(act)});
        return *this;
    }
    // Starts polling for the first step (from the event loop).
    void Start(std::function<void()> onTimeout, int timeoutMs = 3000)
    {
        FState->OnTimeout = std::move(onTimeout);
        FState->TimeoutMs = timeoutMs;
        Poll(FState, 0, std::make_shared<QDeadlineTimer>(timeoutMs));
    }
    bool Done() const { return FState->Next >= FState->Steps.size() && FState->Failed < 0; }
    bool Ended() const { return Done() || FState->Failed >= 0; }
    // The index of the step that timed out, or -1.
    int Failed() const { return FState->Failed; }

private:
    struct Step {
        std::function<bool()> Ready;
        std::function<void()> Act;
    };
    struct State {
        std::vector<Step> Steps;
        size_t Next = 0;
        int Failed = -1;
        bool Cancelled = false;
        int TimeoutMs = 3000;
        std::function<void()> OnTimeout;
    };
    static void Poll(std::shared_ptr<State> state, size_t index, std::shared_ptr<QDeadlineTimer> deadline)
    {
        QTimer::singleShot(5, [state, index, deadline] {
            if (state->Cancelled || index >= state->Steps.size())
                return;
            if (!state->Steps[index].Ready()) {
                if (!deadline->hasExpired()) {
                    Poll(state, index, deadline);
                } else {
                    state->Failed = int(index);
                    if (state->OnTimeout)
                        state->OnTimeout();
                }
                return;
            }
            state->Next = index + 1;
            if (index + 1 < state->Steps.size())
                Poll(state, index + 1, std::make_shared<QDeadlineTimer>(state->TimeoutMs));
            state->Steps[index].Act();
        });
    }
    std::shared_ptr<State> FState = std::make_shared<State>();
};

// A condition that holds once ms milliseconds have passed since its first test.
inline std::function<bool()> AfterMs(int ms)
{
    auto started = std::make_shared<std::unique_ptr<QDeadlineTimer>>();
    return [started, ms] {
        if (!*started)
            *started = std::make_unique<QDeadlineTimer>(ms);
        return (*started)->hasExpired();
    };
}
