// Starts GDI+ (the text engine), the GDI library, the toolbar unit and the styled controls',
// toolbar and ribbon classes for this test program, as the program's start-up does, and ends
// the hint service at the end.
#include "platform/gdi/GdiStartup.h"
#include "platform/gdiplus/GdiPlusStartup.h"
#include "platform/gui/Forms.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/ribbon/VodRibbon.h"
#include "ui/toolbar/VodToolBar.h"

#include <gtest/gtest.h>

namespace {

class RibbonEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        InitializePlatformGdiPlus();
        InitializePlatformGdi();
        InitializeVodToolBar();
        RegisterUiControlsClasses();
        RegisterVodToolBarClasses();
        RegisterRibbonClasses();
    }
    void TearDown() override
    {
        FinalizeVodToolBar();
        HintService->Shutdown();
        FinalizePlatformGdi();
        // The GDI+ session ends with the process: libgdiplus's own shut-down can abort in
        // fontconfig's cache teardown once text was drawn.
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new RibbonEnvironment);

} // namespace
