// Starts GDI+ (the text engine), the GDI library and the toolbar unit for this test program,
// and registers the styled controls' classes before the toolbar's, as the program's start-up
// does.
#include "platform/gdi/GdiStartup.h"
#include "platform/gdiplus/GdiPlusStartup.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/toolbar/VodToolBar.h"

#include <gtest/gtest.h>

namespace {

class ToolBarEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        InitializePlatformGdiPlus();
        InitializePlatformGdi();
        InitializeVodToolBar();
        RegisterUiControlsClasses();
        RegisterVodToolBarClasses();
    }
    void TearDown() override
    {
        FinalizeVodToolBar();
        FinalizePlatformGdi();
        // The GDI+ session ends with the process: libgdiplus's own shut-down can abort in
        // fontconfig's cache teardown once text was drawn.
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new ToolBarEnvironment);

} // namespace
