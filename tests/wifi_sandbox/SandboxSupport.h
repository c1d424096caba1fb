#pragma once
// What the sandboxed WiFi tests share: the sandbox test, the broadcast route the module list
// needs inside the namespace, and fake modules that answer the list's discovery.
#include "e2e/MainWindowFixture.h"
#include "support/fakeboard/FakeBoard.h"
#include "support/fakeboard/UdpModule.h"

#include <QString>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

inline bool InSandbox()
{
    return qEnvironmentVariable("WIRELOOK_SANDBOX") == QLatin1String("1");
}

inline bool RunCommand(const char* command)
{
    return std::system(command) == 0;
}

inline void AddBroadcastRoute()
{
    ASSERT_TRUE(RunCommand("ip route replace 255.255.255.255/32 dev lo src 127.0.0.1"));
}

// A board behind a module at address that also answers the discovery on 0.0.0.0:48899.
inline std::unique_ptr<fakeboard::FakeBoard> ModuleAt(const std::string& address, int dataPort,
                                                      const std::string& name = "KOVIX-WIFI")
{
    auto board = std::make_unique<fakeboard::FakeBoard>();
    fakeboard::UdpModuleOptions options;
    options.address = address;
    options.dataPort = dataPort;
    options.discovery = true;
    options.name = name;
    std::string error;
    EXPECT_TRUE(board->StartUdp(options, &error)) << error;
    return board;
}

// The main window inside the sandbox, with the broadcast route in place.
class SandboxWindowFixture : public MainWindowFixture {
protected:
    void SetUp() override
    {
        if (!InSandbox())
            GTEST_SKIP() << "runs only inside run-in-sandbox";
        MainWindowFixture::SetUp();
        AddBroadcastRoute();
    }

    // Records the texts of the bootloader component's status events, passing each on to the
    // window's own handler.
    void RecordBootloadStatuses(std::vector<QString>& statuses)
    {
        const auto status = Form->QvBootload1->OnStatus;
        Form->QvBootload1->OnStatus = [&statuses, status](TObject* sender, const QString& text, int code) {
            statuses.push_back(text);
            status(sender, text, code);
        };
    }
};
