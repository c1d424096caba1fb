// Starts the libraries this test program uses, as the program's main does: the core library
// (application object, UI dispatch), the link library's class registration and the socket
// library.
#include "link/LinkRegistration.h"
#include "link/blocksock.h"
#include "platform/core/Startup.h"

#include <gtest/gtest.h>

namespace {

class LinkEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        InitializePlatformCore();
        RegisterLinkClasses();
        InitializeSockApi();
        InitializeBlockSock();
    }
    void TearDown() override
    {
        FinalizeBlockSock();
        FinalizeSockApi();
        FinalizePlatformCore();
    }
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new LinkEnvironment);

} // namespace
