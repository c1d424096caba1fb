// Starts the libraries this test program uses, as the program's main does: the core library
// (application object, UI dispatch) and the link library's class registration.
#include "link/LinkRegistration.h"
#include "platform/core/Startup.h"

#include <gtest/gtest.h>

namespace {

class LinkEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        InitializePlatformCore();
        RegisterLinkClasses();
    }
    void TearDown() override { FinalizePlatformCore(); }
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new LinkEnvironment);

} // namespace
