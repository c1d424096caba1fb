// Starts every library as the program does, keeping the scripted message boxes of the test
// main, and shows the screen as a 1920 x 1080 desktop.
#include "app/ProgramStartup.h"
#include "platform/core/Application.h"
#include "platform/gdi/GdiStartup.h"
#include "platform/gui/Forms.h"
#include "platform/os/DeviceMonitor.h"
#include "platform/os/SerialPortMap.h"

#include <gtest/gtest.h>

namespace {

class ProgramEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const auto boxes = CurrentMessageBoxService();
        InitializeProgram();
        SetMessageBoxService(boxes);
        Screen->SetScreenSizeForTest(1920, 1080);
    }
    void TearDown() override
    {
        HintService->Shutdown();
        FinalizeProgramUnits();
        FinalizeDeviceMonitor();
        FinalizeSerialPortMap();
        FinalizePlatformGdi();
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new ProgramEnvironment);

} // namespace
