// A console program (no GUI application object) that runs the clipboard formats' start-up
// step of the program: without a clipboard the format numbers stay 0. Its own test program,
// because every other test program runs under a GUI application.
#include "app/ProgramStartup.h"
#include "ui/base/VodUtils.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <gtest/gtest.h>

TEST(ConsoleStartup, TheClipboardFormatNumbersStayZero)
{
    ASSERT_EQ(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), nullptr);
    bool ran = false;
    for (const TProgramStartupStep& step : ProgramStartupSteps())
        if (step.Name == QStringLiteral("VodUtils")) {
            step.Initialize();
            ran = true;
        }
    ASSERT_TRUE(ran);
    EXPECT_EQ(ClipboardRichEditorTextFormat, 0);
    EXPECT_EQ(ClipboardStreamFormat, 0);
    EXPECT_EQ(ClipboardBitmapFormat, 0);
    EXPECT_EQ(ClipboardRTFFormat, 0);
    EXPECT_EQ(ClipboardHTMLFormat, 0);
}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
