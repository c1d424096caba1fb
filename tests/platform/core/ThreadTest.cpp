// Worker threads: Synchronize, Queue, end handler, free on terminate, exceptions, and the
// critical section and event objects.
#include "CoreTestSupport.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Thread.h"
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// A worker that runs a given function as its Execute.
class TFunctionThread : public TThread {
public:
    // Passes true so that the thread is created suspended: nothing runs until Start(), which gives
    // a test time to set OnTerminate or FreeOnTerminate. destroyed, if given, must outlive the
    // thread, as the destructor counts there.
    explicit TFunctionThread(std::function<void(TFunctionThread&)> work, std::atomic<int>* destroyed = nullptr)
        : TThread(true), FWork(std::move(work)), FDestroyed(destroyed)
    {
    }
    // Joins here and not in the base class, because Execute() calls FWork and that member is gone
    // once this destructor has ended. Terminate() comes first so that a loop checking Terminated()
    // can end; the other way round the wait would hang. A self-freeing thread is left out, since
    // WaitFor() raises for it.
    ~TFunctionThread() override
    {
        Terminate();
        if (Started() && !FreeOnTerminate())
            WaitFor();
        if (FDestroyed)
            ++*FDestroyed;
    }
    using TThread::SetReturnValue;

protected:
    void Execute() override { FWork(*this); }

private:
    std::function<void(TFunctionThread&)> FWork;
    std::atomic<int>* FDestroyed;
};

} // namespace

TEST(Thread, SynchronizeRunsOnTheUiThreadWhileItWaitsForTheWorker)
{
    // values and allOnUi need no lock: only the synchronized calls touch them while the worker
    // runs, and the test reads them after WaitFor.
    std::vector<int> values;
    bool allOnUi = true;
    TFunctionThread thread([&](TFunctionThread& self) {
        for (int index = 0; index < 5; ++index)
            self.Synchronize([&, index] {
                allOnUi = allOnUi && IsUiThread();
                values.push_back(index);
            });
        self.SetReturnValue(7);
    });
    thread.Start();
    // WaitFor on the UI thread keeps dispatching, so the worker's Synchronize calls run.
    EXPECT_EQ(thread.WaitFor(), 7);
    EXPECT_EQ(values, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(allOnUi);
    EXPECT_TRUE(thread.Finished());
    EXPECT_NE(thread.ThreadID(), 0u);
    EXPECT_NE(thread.ThreadID(), TThread::CurrentThreadID());
}

TEST(Thread, QueueRunsLaterInOrderWithoutWaiting)
{
    std::vector<int> values;
    std::atomic<bool> queued{false};
    TFunctionThread thread([&](TFunctionThread& self) {
        for (int index = 0; index < 3; ++index)
            self.Queue([&, index] { values.push_back(index); });
        queued = true; // reached without the UI thread having run anything
    });
    thread.Start();
    // Spins without dispatching on purpose: no queued call can run on this thread yet, so values
    // is still empty although the worker is past its loop.
    while (!queued)
        std::this_thread::yield();
    EXPECT_TRUE(values.empty());
    thread.WaitFor();
    // WaitFor may or may not have dispatched the queued calls, so the test pumps until all three
    // have run before it checks their order.
    EXPECT_TRUE(PumpUntil([&] { return values.size() == 3; }));
    EXPECT_EQ(values, (std::vector<int>{0, 1, 2}));
}

TEST(Thread, OnTerminateRunsOnTheUiThreadAfterExecute)
{
    std::atomic<bool> executeEnded{false};
    bool terminateOnUi = false;
    bool executeEndedFirst = false;
    TObject* sender = nullptr;
    // The worker sets this as its last act, so the handler's copy of it shows that the work had
    // ended.
    TFunctionThread thread([&](TFunctionThread&) { executeEnded = true; });
    thread.OnTerminate = [&](TObject* from) {
        terminateOnUi = IsUiThread();
        executeEndedFirst = executeEnded;
        sender = from;
    };
    thread.Start();
    thread.WaitFor();
    EXPECT_TRUE(terminateOnUi);
    EXPECT_TRUE(executeEndedFirst);
    EXPECT_EQ(sender, &thread);
}

TEST(Thread, FreeOnTerminateDeletesTheThreadAfterItsEndHandler)
{
    std::atomic<int> destroyed{0};
    int terminated = 0;
    // Made with new because it deletes itself; after the count reaches 1 the pointer must not be
    // used.
    auto* thread = new TFunctionThread([](TFunctionThread&) {}, &destroyed);
    thread->SetFreeOnTerminate(true);
    thread->OnTerminate = [&](TObject*) {
        EXPECT_EQ(destroyed, 0) << "OnTerminate runs before the delete";
        ++terminated;
    };
    thread->Start();
    EXPECT_THROW(thread->WaitFor(), EThread) << "a thread that frees itself cannot be waited for";
    EXPECT_TRUE(PumpUntil([&] { return destroyed == 1; }));
    EXPECT_EQ(terminated, 1);
}

TEST(Thread, AnExceptionInExecuteIsKeptAndTheEndHandlerStillRuns)
{
    bool terminated = false;
    TFunctionThread thread([](TFunctionThread&) { throw EConvertError("'x' is not a valid integer value"); });
    thread.OnTerminate = [&](TObject*) { terminated = true; };
    thread.Start();
    thread.WaitFor();
    EXPECT_TRUE(terminated);
    ASSERT_TRUE(thread.FatalException());
    EXPECT_EQ(thread.FatalExceptionMessage(), "'x' is not a valid integer value");
    // The exception object itself is kept, not just its text, so it can be thrown again with its
    // own type.
    EXPECT_THROW(std::rethrow_exception(thread.FatalException()), EConvertError);

    TFunctionThread clean([](TFunctionThread&) {});
    clean.Start();
    clean.WaitFor();
    EXPECT_FALSE(clean.FatalException());
    EXPECT_EQ(clean.FatalExceptionMessage(), "");
}

TEST(Thread, TerminateEndsALoopThatChecksTheFlag)
{
    std::atomic<int> rounds{0};
    TFunctionThread thread([&](TFunctionThread& self) {
        while (!self.Terminated()) {
            ++rounds;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    thread.Start();
    ASSERT_TRUE(PumpUntil([&] { return rounds > 2; }));
    thread.Terminate();
    thread.WaitFor();
    EXPECT_TRUE(thread.Terminated());
    EXPECT_TRUE(thread.Finished());
}

TEST(Thread, DeletingARunningThreadStopsAndJoinsIt)
{
    std::atomic<int> destroyed{0};
    std::atomic<bool> running{false};
    auto* thread = new TFunctionThread(
        [&](TFunctionThread& self) {
            running = true;
            while (!self.Terminated())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        &destroyed);
    thread->Start();
    ASSERT_TRUE(PumpUntil([&] { return running.load(); }));
    // The destructor sets the flag and waits, so the worker no longer uses running when the test's
    // locals go away.
    delete thread;
    EXPECT_EQ(destroyed, 1);
}

TEST(Thread, StartTwiceRaisesAndANeverStartedThreadIsNotWaitedFor)
{
    TFunctionThread thread([](TFunctionThread&) {});
    // Without a Start() there is nothing to wait for: the call returns 0 and the thread does not
    // count as finished.
    EXPECT_EQ(thread.WaitFor(), 0);
    EXPECT_FALSE(thread.Finished());
    thread.Start();
    EXPECT_THROW(thread.Start(), EThread);
    thread.WaitFor();
}

// A thread the system refuses to create raises, stays unstarted (not waited for, free to
// delete) and may be started again.
TEST(Thread, AStartTheSystemRefusesRaisesAndLeavesTheThreadUnstarted)
{
    std::atomic<int> runs{0};
    TFunctionThread thread([&](TFunctionThread&) { ++runs; });
    // Refuses one start only, so the second Start() below succeeds and runs ends at 1.
    TThread::FailNextStartForTest(thread.ClassName());
    try {
        thread.Start();
        ADD_FAILURE() << "the start was refused";
    } catch (const EThread& error) {
        EXPECT_EQ(error.Message(),
                  QStringLiteral("Thread creation error: ") + QString::fromLocal8Bit(std::strerror(EAGAIN)));
    }
    EXPECT_FALSE(thread.Started());
    EXPECT_EQ(thread.WaitFor(), 0);
    thread.Start();
    thread.WaitFor();
    EXPECT_EQ(runs, 1);
}

TEST(Thread, WaitForFromInsideTheThreadRaises)
{
    bool raised = false;
    TFunctionThread thread([&](TFunctionThread& self) {
        try {
            // Waiting for itself could never end, so the call has to raise. It is caught inside
            // the worker, which then finishes normally and lets the outer wait return.
            self.WaitFor();
        } catch (const EThread&) {
            raised = true;
        }
    });
    thread.Start();
    thread.WaitFor();
    EXPECT_TRUE(raised);
}

TEST(Thread, CriticalSectionIsRecursiveAndExclusive)
{
    TCriticalSection lock;
    lock.Enter();
    EXPECT_TRUE(lock.TryEnter()); // the same thread may enter again
    // -1 means that the helper thread never reported. A second thread is needed, as this one
    // already owns the lock and would get in again.
    std::atomic<int> otherGot{-1};
    std::thread([&] { otherGot = lock.TryEnter() ? 1 : 0; }).join();
    EXPECT_EQ(otherGot, 0);
    // One Leave for Enter and one for TryEnter: the lock is free only when both are undone.
    lock.Leave();
    lock.Leave();
    std::thread([&] {
        otherGot = lock.TryEnter() ? 1 : 0;
        if (otherGot)
            lock.Leave();
    }).join();
    EXPECT_EQ(otherGot, 1);
}

TEST(Thread, EventsWaitSignalAndReset)
{
    TEvent manual(true, false);
    EXPECT_EQ(manual.WaitFor(10), wrTimeout);
    manual.SetEvent();
    EXPECT_EQ(manual.WaitFor(0), wrSignaled);
    EXPECT_EQ(manual.WaitFor(0), wrSignaled) << "a manual-reset event stays set";
    manual.ResetEvent();
    EXPECT_EQ(manual.WaitFor(0), wrTimeout);

    TEvent automatic(false, true);
    EXPECT_EQ(automatic.WaitFor(0), wrSignaled);
    EXPECT_EQ(automatic.WaitFor(0), wrTimeout) << "a successful wait clears an automatic event";

    // Another thread's SetEvent ends a wait.
    TEvent wake(false, false);
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        wake.SetEvent();
    });
    // The limit is far above the 5 ms delay, so a slow machine does not turn the signal into a
    // timeout.
    EXPECT_EQ(wake.WaitFor(5000), wrSignaled);
    setter.join();
}
