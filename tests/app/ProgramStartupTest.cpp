// The program's unit start-up: the steps in the order the units start, finalised in reverse.
#include "app/ProgramStartup.h"

#include <QStringList>
#include <gtest/gtest.h>

TEST(ProgramStartup, TheUnitsStartInTheirOrder)
{
    QStringList names;
    for (const TProgramStartupStep& step : ProgramStartupSteps())
        names.append(step.Name);
    const QStringList expected = {
        "VodStyleIF",        // theme notifier cleared
        "VodUtils",          // clipboard formats
        "VodPersistence",    // "$type"
        "VodGraphicsTypes",  // named colours
        "VodGDIPlusApi",     // run-time GDI+ binding loaded
        "VodGDIPlusClasses", // its GDI+ session
        "VodGraphics",       // native canvases on the GDI+ context
        "VodTypes",          // SVG picture format
        "VodGDIP",           // static GDI+ layer
        "VodMenus",          // popup margin, menu animation
        "VodTBXPVS",         // first theme loader
        "AEBXPVS",           // second theme loader
        "VodToolBar",        // tone records, registered messages
    };
    EXPECT_EQ(names, expected);
}

TEST(ProgramStartup, StepsRunInOrderAndFinaliseInReverse)
{
    QStringList calls;
    const std::vector<TProgramStartupStep> steps = {
        {"first", [&] { calls.append("start first"); }, [&] { calls.append("end first"); }},
        {"second", [&] { calls.append("start second"); }, {}},
        {"third", {}, [&] { calls.append("end third"); }},
    };
    QStringList traced;
    InitializeProgramSteps(steps, [&](const QString& name) { traced.append(name); });
    FinalizeProgramSteps(steps, [&](const QString& name) { traced.append(name); });
    EXPECT_EQ(calls, (QStringList{"start first", "start second", "end third", "end first"}));
    EXPECT_EQ(traced, (QStringList{"first", "second", "third", "third", "second", "first"}));
}
