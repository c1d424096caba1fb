// Starts GDI+ (the text engine) and the GDI library for this test program, as the program's
// start-up does, registers the common and extra controls (and the PNG picture format), and
// ends the hint service at the end.
#include "platform/gdi/GdiStartup.h"
#include "platform/gdiplus/GdiPlusStartup.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"

#include <gtest/gtest.h>

namespace {

class GuiComEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        InitializePlatformGdiPlus();
        InitializePlatformGdi();
        RegisterPlatformGuiClasses();
        RegisterComCtrlsClasses();
        RegisterExtCtrlsClasses();
    }
    void TearDown() override
    {
        HintService->Shutdown();
        FinalizePlatformGdi();
        // The GDI+ session ends with the process: libgdiplus's own shut-down can abort in
        // fontconfig's cache teardown once text was drawn.
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new GuiComEnvironment);

} // namespace
