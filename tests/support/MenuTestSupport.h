#pragma once
// Menus run modally: tests act on open menus and menu loops from timers. WhenMenuShown polls
// until a menu's window shows, runs an inspection, then closes the window unless the
// inspection did; MenuWatch does the same for every menu that shows; MenuScript runs a
// sequence of such steps.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QPointer>
#include <QStringList>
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

// Watches every menu window that shows while it lives, for code that opens a menu modally,
// or perhaps none: nothing waits. Each menu is written down (its object name, where it
// showed and its size, its items as "text", "text (disabled)", "text (checked)" or "-" for a line,
// hidden ones left out), then Act runs on it (it may trigger an item) and the menu closes.
class MenuWatch : public QObject {
public:
    struct Shown {
        QString Name;
        QPoint Pos;
        QSize Size;
        QStringList Items;
    };
    MenuWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~MenuWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    // The item of menu whose text is text, or nullptr.
    static QAction* Item(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    // Triggers the item of menu whose text is text when it is there and enabled; false when
    // it is not.
    static bool Trigger(QMenu* menu, const QString& text)
    {
        QAction* action = Item(menu, text);
        if (!action || !action->isEnabled())
            return false;
        action->trigger();
        return true;
    }

    std::function<void(QMenu*)> Act;
    std::vector<Shown> Menus;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* menu = qobject_cast<QMenu*>(watched)) {
                QPointer<QMenu> open(menu);
                QTimer::singleShot(0, this, [this, open] {
                    if (!open)
                        return;
                    Shown shown {open->objectName(), open->pos(), open->size(), {}};
                    for (const QAction* action : open->actions()) {
                        if (!action->isVisible())
                            continue;
                        QString item = action->isSeparator() ? QStringLiteral("-") : action->text();
                        if (!action->isSeparator() && !action->isEnabled())
                            item += QStringLiteral(" (disabled)");
                        if (action->isChecked())
                            item += QStringLiteral(" (checked)");
                        shown.Items << item;
                    }
                    Menus.push_back(shown);
                    if (Act)
                        Act(open);
                    if (open && open->isVisible())
                        open->close();
                });
            }
        return QObject::eventFilter(watched, event);
    }
};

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
