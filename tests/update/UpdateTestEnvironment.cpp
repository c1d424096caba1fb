// Starts GDI+ and the GDI library for the update tests (the login dialog draws pictures), as
// the program's start-up does.
#include "platform/gdi/GdiStartup.h"
#include "platform/gdiplus/GdiPlusStartup.h"
#include "platform/gui/Forms.h"

#include <gtest/gtest.h>

namespace {

class UpdateEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        InitializePlatformGdiPlus();
        InitializePlatformGdi();
    }
    void TearDown() override
    {
        HintService->Shutdown();
        FinalizePlatformGdi();
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new UpdateEnvironment);

} // namespace
