// Workers deleted before their thread ran: before Start, and at once after it (the thread has
// then mostly not entered Execute yet). Each worker waits for its thread in its own
// destructor, so the base class never runs without the worker's part, and the can-close flag
// its owner polls comes back when Execute never ran.
#include "link/QvUDPS.h"
#include "programmers/AvrDudeThreadU.h"
#include "programmers/CheckWiFiThreadU.h"
#include "programmers/UartUploadThreadU.h"
#include "support/PumpUntil.h"
#include "support/fakeboard/FakeBoard.h"
#include "support/fakeboard/UdpModule.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// An address and port where nothing listens: every send there fails at once.
const QString NobodyIP = QStringLiteral("127.0.0.1");
const QString NobodyPort = QStringLiteral("9");

struct Owner {
    QTemporaryDir folder;
    std::shared_ptr<std::atomic<bool>> canClose = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
    TQvUDPS udps{nullptr};
};

struct LifetimeCase {
    const char* name;
    // A suspended worker whose Execute, should it run, ends on its own within about a second.
    std::function<TThread*(Owner&)> make;
    // The worker holds its owner's can-close flag.
    bool holdsCanClose;
};

const LifetimeCase Cases[] = {
    {"upload worker",
     [](Owner& owner) {
         auto* worker = new TUploadThread(0, owner.canClose);
         worker->SetSerial(owner.folder.filePath(QStringLiteral("missing")), QStringLiteral("115200"), false);
         worker->SetImage(QByteArray(10, 'x'), QByteArray());
         return static_cast<TThread*>(worker);
     },
     true},
    {"module query",
     [](Owner&) {
         auto* query = new TCheckWiFi(nullptr, -1);
         query->RemoteIP = NobodyIP;
         query->RemotePort = NobodyPort;
         query->Password = QStringLiteral("QZ-B27PROBETASKER");
         return static_cast<TThread*>(query);
     },
     false},
    {"avrdude worker",
     [](Owner& owner) {
         auto* worker = new TAvrDudeThread(0, owner.canClose, owner.stop);
         worker->ToolPath = owner.folder.filePath(QStringLiteral("no-avrdude"));
         worker->PauseMs = 0;
         return static_cast<TThread*>(worker);
     },
     true},
    {"UDP client send",
     [](Owner& owner) {
         auto* client = new TUDPClientThread(true, &owner.udps);
         client->FRemoteIP = NobodyIP;
         client->FRemotePort = NobodyPort;
         client->FData = QByteArrayLiteral("ATI1");
         return static_cast<TThread*>(client);
     },
     false},
};

TEST(WorkerLifetime, AWorkerDeletedBeforeStartLeavesNothingBehind)
{
    for (const LifetimeCase& c : Cases) {
        SCOPED_TRACE(c.name);
        Owner owner;
        TThread* worker = c.make(owner);
        if (c.holdsCanClose) {
            EXPECT_FALSE(*owner.canClose) << "a worker that exists keeps its owner open";
        }
        delete worker;
        EXPECT_TRUE(*owner.canClose) << "no worker runs any more";
    }
}

TEST(WorkerLifetime, AWorkerDeletedAtOnceAfterStartWaitsForItsThread)
{
    for (const LifetimeCase& c : Cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 20; ++round) {
            Owner owner;
            TThread* worker = c.make(owner);
            worker->Start();
            delete worker;
            EXPECT_TRUE(*owner.canClose) << "round " << round;
        }
        // Whatever the threads posted before they ended finds nobody.
        WaitPumpingMessages(20);
    }
}

// Deleted while Execute is under way: the worker's own members must outlive its thread (a
// sanitizer build reports any use after they went).
TEST(WorkerLifetime, AWorkerDeletedWhileItRunsEndsBeforeItsMembersGo)
{
    fakeboard::FakeBoard board;
    std::string error;
    ASSERT_TRUE(board.StartUdp(fakeboard::UdpModuleOptions{}, &error)) << error;
    fakeboard::UdpModule* module = board.Udp();
    module->SetSilent(true);
    const QString address = QString::fromStdString(module->Address());
    const auto requests = [&] { return board.Transcript().size(); };

    // The query waits for the module's answer to its pass phrase.
    auto* query = new TCheckWiFi(nullptr, -1);
    query->RemoteIP = address;
    query->Password = QStringLiteral("QZ-B27PROBETASKER");
    query->Start();
    ASSERT_TRUE(PumpUntil([&] { return requests() >= 1; }));
    delete query;

    // The client send waits for the board's answer to its request.
    Owner owner;
    auto* client = new TUDPClientThread(true, &owner.udps);
    client->FRemoteIP = address;
    client->FRemotePort = QString::number(module->DataPort());
    client->FData = QByteArrayLiteral("ATI1");
    client->Start();
    ASSERT_TRUE(PumpUntil([&] { return requests() >= 2; }));
    delete client;

    // The upload worker waits for the bootloader's prompt behind the module.
    auto options = board.Bootloader();
    options.present = false;
    board.SetBootloader(options);
    auto* worker = new TUploadThread(0, owner.canClose);
    worker->SetWiFi(true);
    worker->SetRemote(address, QString::number(module->DataPort()));
    worker->Start();
    ASSERT_TRUE(PumpUntil([&] { return requests() >= 3; }));
    delete worker;
    EXPECT_TRUE(*owner.canClose);
}

// The UDP component frees the client threads of its sends when it goes, however far they got.
TEST(WorkerLifetime, TheUdpComponentGoesRightAfterASend)
{
    for (int round = 0; round < 20; ++round) {
        auto udps = std::make_unique<TQvUDPS>(nullptr);
        udps->UDPClientSendTo(NobodyIP, NobodyPort, QByteArrayLiteral("ATI1"));
        udps.reset();
    }
    WaitPumpingMessages(20);
}

} // namespace
