// Starts GDI+ and the GDI library for the update tests (the login dialog draws pictures), and
// registers the controls and the styled UI's HTML label by class name, as the program's
// start-up does (the what's-new dialog finds the label that way).
#include "platform/core/Properties.h"
#include "platform/gdi/GdiStartup.h"
#include "platform/gdiplus/GdiPlusStartup.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"
#include "ui/statusbar/HTMLabel.h"

#include <gtest/gtest.h>

namespace {

class UpdateEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        InitializePlatformGdiPlus();
        InitializePlatformGdi();
        RegisterPlatformCoreClasses();
        RegisterPlatformGuiClasses();
        RegisterHTMLabel();
    }
    void TearDown() override
    {
        HintService->Shutdown();
        FinalizePlatformGdi();
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new UpdateEnvironment);

} // namespace
