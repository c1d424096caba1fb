// The main of every test program: an offscreen application, a private configuration and
// temporary folder for the whole run, the libraries started as the program starts them, and
// message boxes answered by the scripted fake so no test ever waits on a modal box.
#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/Startup.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/Registry.h"

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    QTemporaryDir sandbox;
    qputenv("WIRELOOK_CONFIG_DIR", (sandbox.path() + "/config").toUtf8());
    qputenv("XDG_CONFIG_HOME", (sandbox.path() + "/xdg").toUtf8());
    qputenv("TMPDIR", sandbox.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setStyle("Fusion");
    InitializePlatformCore();
    SetMessageBoxService(std::make_shared<ScriptedMessageBoxService>());
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    FinalizePlatformCore();
    FinalizeRegistry();
    FinalizeAppPaths();
    return result;
}
