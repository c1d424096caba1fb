#pragma once
// Helpers of the core library's tests: polling waits on the UI thread and a fixture that
// answers message boxes from a script.
#include "platform/core/Application.h"
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <memory>

// Dispatches events until condition holds or timeoutMs passed; returns the condition.
inline bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

// Installs a scripted message-box service for the test and restores the previous one.
class ScriptedBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Boxes = std::make_shared<ScriptedMessageBoxService>();
        FPrevious = SetMessageBoxService(Boxes);
    }
    void TearDown() override { SetMessageBoxService(FPrevious); }

    std::shared_ptr<ScriptedMessageBoxService> Boxes;

private:
    std::shared_ptr<MessageBoxService> FPrevious;
};
