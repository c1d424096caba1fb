#pragma once
// Small fixtures shared by the run-time library tests.
#include "support/FileBytes.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace rtltest {

using ::ReadAll;
using ::WriteAll;

// Sets an environment variable for the life of the object.
class TEnvironmentOverride {
public:
    TEnvironmentOverride(const char* name, const QByteArray& value)
        : FName(name), FHadValue(qEnvironmentVariableIsSet(name)), FOldValue(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~TEnvironmentOverride()
    {
        if (FHadValue)
            qputenv(FName, FOldValue);
        else
            qunsetenv(FName);
    }
    TEnvironmentOverride(const TEnvironmentOverride&) = delete;
    TEnvironmentOverride& operator=(const TEnvironmentOverride&) = delete;

private:
    const char* FName;
    bool FHadValue;
    QByteArray FOldValue;
};

// Polls condition until it holds or the deadline passes.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// A private folder per test, removed afterwards.
class TempFolderTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return FFolder.path() + u'/' + name; }
    QTemporaryDir FFolder;
};

}  // namespace rtltest
