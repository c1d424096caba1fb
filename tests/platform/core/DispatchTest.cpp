// UI dispatch: posted calls, Synchronize, shutdown, and the message-pumping wait.
#include "CoreTestSupport.h"
#include "platform/core/Dispatch.h"
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Ends a shutdown a test began, so the tests after it see a running program.
struct ShutdownGuard {
    ~ShutdownGuard() { EndShutdown(); }
};

} // namespace

TEST(Dispatch, PostedCallsRunOnTheUiThreadInPostingOrder)
{
    constexpr int threads = 4;
    constexpr int callsPerThread = 200;
    // Each post takes the next ticket under a lock, so the tickets give the global order of
    // the posts; the calls must run in exactly that order.
    std::mutex ticketLock;
    int nextTicket = 0;
    std::vector<int> ran;
    std::map<int, std::vector<int>> perThread;
    std::atomic<bool> offUiThread{false};

    std::vector<std::thread> workers;
    for (int thread = 0; thread < threads; ++thread)
        workers.emplace_back([&, thread] {
            for (int call = 0; call < callsPerThread; ++call) {
                std::lock_guard lock(ticketLock);
                const int ticket = nextTicket++;
                PostToUi([&, ticket, thread, call] {
                    if (!IsUiThread())
                        offUiThread = true;
                    ran.push_back(ticket);
                    perThread[thread].push_back(call);
                });
            }
        });
    for (auto& worker : workers)
        worker.join();
    ASSERT_TRUE(PumpUntil([&] { return int(ran.size()) == threads * callsPerThread; }));
    EXPECT_FALSE(offUiThread);
    for (int index = 0; index < int(ran.size()); ++index)
        ASSERT_EQ(ran[index], index);
    for (auto& [thread, calls] : perThread)
        for (int call = 0; call < callsPerThread; ++call)
            ASSERT_EQ(calls[call], call) << "thread " << thread;
}

TEST(Dispatch, SynchronizeRunsOnTheUiThreadAndWaits)
{
    EXPECT_TRUE(IsUiThread());
    std::atomic<bool> ranOnUi{false};
    std::atomic<bool> returned{false};
    int value = 0;
    std::thread worker([&] {
        const bool ran = Synchronize([&] {
            ranOnUi = IsUiThread();
            value = 42;
        });
        // Synchronize returns only after the call ran, so its effects are visible here.
        returned = ran && value == 42;
    });
    ASSERT_TRUE(PumpUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_TRUE(ranOnUi);

    // On the UI thread it runs at once.
    bool direct = false;
    EXPECT_TRUE(Synchronize([&] { direct = true; }));
    EXPECT_TRUE(direct);
}

TEST(Dispatch, SynchronizeRaisesTheCallsExceptionInTheWorker)
{
    std::atomic<bool> caught{false};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        try {
            Synchronize([] { throw EConvertError("bad value"); });
        } catch (const EConvertError& error) {
            caught = error.Message() == "bad value";
        }
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(caught);
}

TEST(Dispatch, ShutdownReleasesABlockedSynchronizeWithoutRunningIt)
{
    ShutdownGuard guard;
    std::atomic<bool> aboutToSynchronize{false};
    std::atomic<bool> ran{false};
    std::atomic<int> result{-1};
    std::thread worker([&] {
        aboutToSynchronize = true;
        result = Synchronize([&] { ran = true; }) ? 1 : 0;
        // After shutdown began, further calls return at once.
        if (Synchronize([&] { ran = true; }))
            result = 2;
    });
    // The UI thread does not pump: the worker blocks in Synchronize until shutdown begins.
    while (!aboutToSynchronize)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    BeginShutdown();
    worker.join(); // would hang if the blocked Synchronize were not released
    EXPECT_EQ(result, 0);
    // The call posted before shutdown is dropped when its event comes.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST(Dispatch, PostsAreDroppedOnceShutdownBegan)
{
    ShutdownGuard guard;
    int runs = 0;
    PostToUi([&] { ++runs; }); // queued before shutdown, delivered after: dropped
    BeginShutdown();
    PostToUi([&] { ++runs; });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
    EndShutdown();
    PostToUi([&] { ++runs; });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(Dispatch, AnExceptionOfAPostedCallGoesToTheApplication)
{
    auto boxes = std::make_shared<ScriptedMessageBoxService>();
    auto previous = SetMessageBoxService(boxes);
    bool after = false;
    PostToUi([] { throw Exception("posted failure"); });
    PostToUi([&] { after = true; });
    EXPECT_TRUE(PumpUntil([&] { return after; }));
    SetMessageBoxService(previous);
    ASSERT_EQ(boxes->Calls().size(), 1u);
    EXPECT_EQ(boxes->Calls()[0].Text, "posted failure");
}

TEST(Dispatch, WaitPumpingMessagesOnAnIdleThreadTimesOut)
{
    QCoreApplication::processEvents(); // start idle
    QElapsedTimer clock;
    clock.start();
    const int result = WaitPumpingMessages(100);
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(result, WAIT_TIMEOUT);
    EXPECT_GE(elapsed, 95);
    EXPECT_LE(elapsed, 300);
}

TEST(Dispatch, WaitPumpingMessagesRunsCallsPostedDuringTheWait)
{
    std::atomic<bool> stop{false};
    std::atomic<int> posted{0};
    int ran = 0;
    // A worker posts a call every 5 ms for the whole wait and a little beyond.
    std::thread worker([&] {
        while (!stop) {
            PostToUi([&] { ++ran; });
            ++posted;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    QElapsedTimer clock;
    clock.start();
    const int result = WaitPumpingMessages(100);
    const qint64 elapsed = clock.elapsed();
    stop = true;
    worker.join();
    EXPECT_GE(elapsed, 100);
    EXPECT_LE(elapsed, 1000);
    // Either a last idle stretch timed out, or the loop saw the full time pass.
    EXPECT_TRUE(result == WAIT_TIMEOUT || result >= 100) << result;
    EXPECT_GT(ran, 5) << "calls posted during the wait ran inside it";
    PumpUntil([&] { return ran == posted; });
}

TEST(Dispatch, WaitPumpingMessagesWithAQueuedCallReturnsElapsedOrTimeout)
{
    // A reference model of the loop: one call queued at the start is dispatched by the first
    // wait; the rest of the time is idle, so the second wait times out.
    int ran = 0;
    PostToUi([&] { ++ran; });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(WaitPumpingMessages(50), WAIT_TIMEOUT);
    EXPECT_GE(clock.elapsed(), 50);
    EXPECT_EQ(ran, 1);
    // With no time to wait, only what is queued runs.
    PostToUi([&] { ++ran; });
    const int result = WaitPumpingMessages(0);
    EXPECT_TRUE(result == 0 || result == WAIT_TIMEOUT) << result;
    EXPECT_EQ(ran, 2);
}

TEST(Dispatch, WaitPumpingMessagesIsReentrant)
{
    bool innerDone = false;
    int innerResult = -1;
    PostToUi([&] {
        innerResult = WaitPumpingMessages(30);
        innerDone = true;
    });
    QElapsedTimer clock;
    clock.start();
    const int outerResult = WaitPumpingMessages(60);
    EXPECT_TRUE(innerDone);
    EXPECT_EQ(innerResult, WAIT_TIMEOUT);
    EXPECT_TRUE(outerResult == WAIT_TIMEOUT || outerResult >= 60) << outerResult;
    EXPECT_GE(clock.elapsed(), 60);
}

TEST(Dispatch, WaitPumpingMessagesOffTheUiThreadSleeps)
{
    int result = 0;
    qint64 elapsed = 0;
    std::thread worker([&] {
        QElapsedTimer clock;
        clock.start();
        result = WaitPumpingMessages(30);
        elapsed = clock.elapsed();
    });
    worker.join();
    EXPECT_EQ(result, WAIT_TIMEOUT);
    EXPECT_GE(elapsed, 30);
}
