// Starts the libraries as the demo program does, keeping the scripted message
// boxes of the test main.
#include "support/uidemo/UiDemo.h"

#include "app/ProgramStartup.h"
#include "platform/core/Application.h"
#include "platform/gdi/GdiStartup.h"
#include "platform/gui/Forms.h"
#include "platform/os/DeviceMonitor.h"
#include "platform/os/SerialPortMap.h"

#include <gtest/gtest.h>

namespace {

class UiDemoEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const auto boxes = CurrentMessageBoxService();
        QString missing;
        ASSERT_TRUE(StartUiDemo(missing)) << missing.toStdString();
        SetMessageBoxService(boxes);
    }
    void TearDown() override
    {
        // The test main finalises the platform's core; the rest goes as
        // FinishUiDemo does.
        HintService->Shutdown();
        FinalizeProgramUnits();
        FinalizeDeviceMonitor();
        FinalizeSerialPortMap();
        FinalizePlatformGdi();
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new UiDemoEnvironment);

} // namespace
