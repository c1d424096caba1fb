#pragma once
// Acting on a modal window from a test: the code under test opens it and waits in its modal
// loop, so the test's step runs from a timer once the window is up.
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Runs act on the next modal window of class T once it is up. A polling timer, not a nested
// wait: the code opening it may dispatch events before its window comes.
template <class T> void OnNextModalOf(std::function<void(T*)> act)
{
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        auto* window = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (!window && ++*tries < 1000)
            return;
        timer->stop();
        timer->deleteLater();
        ASSERT_NE(window, nullptr) << "no dialog came";
        act(window);
    });
    timer->start(5);
}
