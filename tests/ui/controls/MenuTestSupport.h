#pragma once
// Menus run modally: a test inspects an open menu from a timer that polls until the menu's
// window shows, runs the inspection, then closes the window unless the inspection did.
#include <QDeadlineTimer>
#include <QMenu>
#include <QTimer>

#include <functional>
#include <memory>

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
