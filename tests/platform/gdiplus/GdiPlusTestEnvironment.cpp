// Starts the GDI+ library for this test program, as the program's start-up does.
#include "platform/gdiplus/GdiPlusStartup.h"

#include <gtest/gtest.h>

namespace {

class GdiPlusEnvironment : public ::testing::Environment {
public:
    void SetUp() override { InitializePlatformGdiPlus(); }
    void TearDown() override { FinalizePlatformGdiPlus(); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new GdiPlusEnvironment);

} // namespace
