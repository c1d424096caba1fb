// Starts GDI+ (the text engine) and the GDI library for this test program, as the program's
// start-up does, registers the standard controls, and ends the hint service at the end.
#include "platform/core/Properties.h"
#include "platform/gdi/GdiStartup.h"
#include "platform/gdiplus/GdiPlusStartup.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Forms.h"

#include <gtest/gtest.h>

namespace {

class GuiStdEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        InitializePlatformGdiPlus();
        InitializePlatformGdi();
        RegisterPlatformCoreClasses();
        RegisterPlatformGuiClasses();
        RegisterButtonsClasses();
    }
    void TearDown() override
    {
        HintService->Shutdown();
        FinalizePlatformGdi();
        // The GDI+ session ends with the process: libgdiplus's own shut-down can abort in
        // fontconfig's cache teardown once text was drawn.
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new GuiStdEnvironment);

} // namespace
