/*
 * Runs a thread object's Execute on a std::thread and brings its end back to the UI thread. Start
 * launches Run, which keeps an escaping exception, sets ExecuteEnded and posts EndHandler; that
 * raises OnTerminate, sets FFinished and may delete the object. Waiting depends on the caller: the
 * UI thread pumps messages until the end handler has begun, other threads block on a condition
 * variable. Posted calls hold a shared block whose pointer the destructor clears, so late ones
 * find null. TEvent builds its waits on a mutex and condition variable too.
 */
#include "platform/core/Thread.h"

#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <condition_variable>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <utility>

// What the end handler and queued calls keep: the thread object while it lives.
struct TThread::Shared {
    std::mutex Lock;
    TThread* Thread = nullptr;

    TThread* Get()
    {
        std::lock_guard lock(Lock);
        return Thread;
    }
};

struct TThread::Private {
    std::shared_ptr<Shared> SharedState = std::make_shared<Shared>();
    std::thread Worker;
    std::mutex JoinLock;
    std::mutex StateLock;
    std::condition_variable StateChange;
    // Guarded by StateLock and set by the worker itself, so it turns true before FFinished, which
    // waits for the end handler.
    bool ExecuteEnded = false;
    bool CreatedRunning = false;
    std::exception_ptr Fatal;
};

TThread::TThread(bool createSuspended) : d(std::make_unique<Private>())
{
    d->SharedState->Thread = this;
    d->CreatedRunning = !createSuspended;
}

TThread::~TThread()
{
    FDestroying = true;
    if (d->CreatedRunning && !FStarted)
        qWarning("%s was created running but never started: its constructor must end with Start()",
                 qUtf8Printable(ClassName()));
    // FInEndHandler covers a delete from OnTerminate: FFinished is still false there, and waiting
    // would mean waiting for the handler that is making this call.
    if (FStarted && !FFinished && !FInEndHandler) {
        Terminate();
        WaitForEnd();
    }
    Join();
    std::lock_guard lock(d->SharedState->Lock);
    d->SharedState->Thread = nullptr;
}

void TThread::EndBeforeDestruction()
{
    // Set first: the end handler, run by the wait below, must not delete this object.
    FDestroying = true;
    if (FStarted && !FFinished && !FInEndHandler) {
        Terminate();
        WaitForEnd();
    }
    Join();
}

namespace {

struct StartFailure {
    std::mutex Lock;
    QString ClassName;
    int Error = 0;
};

StartFailure& PendingStartFailure()
{
    static StartFailure failure;
    return failure;
}

// The errno the next start of a thread of this class must fail with (once), or 0.
int TakeStartFailure(const QString& className)
{
    StartFailure& failure = PendingStartFailure();
    std::lock_guard lock(failure.Lock);
    if (failure.Error == 0 || failure.ClassName != className)
        return 0;
    // Reading also clears, so a failure set for one class survives starts of other classes, fails
    // the first matching start and lets the second through.
    return std::exchange(failure.Error, 0);
}

} // namespace

void TThread::FailNextStartForTest(const QString& className, int error)
{
    StartFailure& failure = PendingStartFailure();
    std::lock_guard lock(failure.Lock);
    failure.ClassName = className;
    failure.Error = error;
}

void TThread::Start()
{
    // The exchange lets a single caller through even when two threads call Start together; the
    // catch below puts the flag back so a refused start can be retried.
    if (FStarted.exchange(true))
        throw EThread(QStringLiteral("Cannot call Start on a running or suspended thread"));
    try {
        if (const int error = TakeStartFailure(ClassName()))
            throw std::system_error(error, std::generic_category());
        d->Worker = std::thread([this] { Run(); });
    } catch (const std::system_error& error) {
        FStarted = false;
        throw EThread(QStringLiteral("Thread creation error: %1").arg(QString::fromLocal8Bit(error.what())));
    }
    // Stored here and in Run, with the same value: the creator can read it once Start returns, and
    // Execute can read it however early it runs.
    FThreadID = quint64(d->Worker.native_handle());
}

quint64 TThread::CurrentThreadID()
{
    return quint64(pthread_self());
}

void TThread::Run()
{
    FThreadID = CurrentThreadID();
    const std::shared_ptr<Shared> shared = d->SharedState;
    try {
        if (!Terminated())
            Execute();
    } catch (...) {
        // Written before ExecuteEnded is set under the lock, so whoever has seen that flag or
        // joined the worker reads it without a lock.
        d->Fatal = std::current_exception();
    }
    {
        // Notified under the lock: a waiter may destroy this object as soon as it can see
        // the flag, so nothing of it is touched after the lock is released.
        std::lock_guard lock(d->StateLock);
        d->ExecuteEnded = true;
        d->StateChange.notify_all();
    }
    PostToUiUnconditionally([shared] { EndHandler(shared); });
}

void TThread::EndHandler(const std::shared_ptr<Shared>& shared)
{
    TThread* thread = shared->Get();
    if (!thread)
        return;
    thread->FInEndHandler = true;
    if (!IsShuttingDown())
        GuardedCall([thread] { thread->DoTerminate(); });
    // OnTerminate may have deleted the thread.
    thread = shared->Get();
    if (!thread)
        return;
    thread->FFinished = true;
    thread->FInEndHandler = false;
    // FDestroying is set when this handler runs inside a destructor's own message pumping;
    // deleting here would then destroy the object twice.
    if (thread->FFreeOnTerminate && !thread->FDestroying)
        delete thread;
}

void TThread::DoTerminate()
{
    // From a copy: the handler may delete the thread, and with it OnTerminate.
    if (const TNotifyEvent handler = OnTerminate)
        handler(this);
}

void TThread::WaitForEnd()
{
    if (!FStarted)
        return;
    if (IsUiThread() && QCoreApplication::instance()) {
        // The end handler is posted even during shutdown, so this loop always ends.
        while (!FFinished && !FInEndHandler)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    } else {
        // Waits for Execute only, so a waiting worker may go on before OnTerminate has run.
        std::unique_lock lock(d->StateLock);
        d->StateChange.wait(lock, [this] { return d->ExecuteEnded; });
    }
}

int TThread::WaitFor()
{
    // Execute waiting for itself would never return, and so ExecuteEnded would never be set.
    if (FStarted && CurrentThreadID() == FThreadID)
        throw EThread(QStringLiteral("Cannot wait for a thread from inside itself"));
    if (FFreeOnTerminate)
        throw EThread(QStringLiteral("Cannot wait for a thread that frees itself"));
    WaitForEnd();
    Join();
    return FReturnValue;
}

void TThread::Join()
{
    // Joining one std::thread from two threads at once is undefined, so a second caller queues
    // here and then finds it no longer joinable.
    std::lock_guard lock(d->JoinLock);
    if (d->Worker.joinable() && d->Worker.get_id() != std::this_thread::get_id())
        d->Worker.join();
}

std::exception_ptr TThread::FatalException() const
{
    return d->Fatal;
}

QString TThread::FatalExceptionMessage() const
{
    if (!d->Fatal)
        return QString();
    try {
        std::rethrow_exception(d->Fatal);
    } catch (const Exception& error) {
        return error.Message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

bool TThread::Synchronize(const std::function<void()>& fn)
{
    return ::Synchronize(fn);
}

void TThread::Queue(std::function<void()> fn)
{
    if (IsUiThread()) {
        fn();
        return;
    }
    // Captures the shared block instead of this, since the thread object may be gone when the
    // call's turn comes.
    PostToUi([shared = d->SharedState, fn = std::move(fn)] {
        if (shared->Get())
            fn();
    });
}

struct TEvent::Private {
    std::mutex Lock;
    std::condition_variable Change;
    bool ManualReset = true;
    bool Signaled = false;
};

TEvent::TEvent(bool manualReset, bool initialState) : d(std::make_unique<Private>())
{
    d->ManualReset = manualReset;
    d->Signaled = initialState;
}

TEvent::~TEvent() = default;

void TEvent::SetEvent()
{
    std::lock_guard lock(d->Lock);
    d->Signaled = true;
    if (d->ManualReset)
        d->Change.notify_all();
    else
        d->Change.notify_one();
}

void TEvent::ResetEvent()
{
    std::lock_guard lock(d->Lock);
    d->Signaled = false;
}

TWaitResult TEvent::WaitFor(unsigned timeout)
{
    std::unique_lock lock(d->Lock);
    const auto signaled = [this] { return d->Signaled; };
    // INFINITE needs its own branch: taken as milliseconds, 0xFFFFFFFF would time out after about
    // 49.7 days.
    if (timeout == INFINITE)
        d->Change.wait(lock, signaled);
    else if (!d->Change.wait_for(lock, std::chrono::milliseconds(timeout), signaled))
        return wrTimeout;
    // Cleared under the lock that saw it set, so one SetEvent releases one waiter; two sets before
    // a wait count as one.
    if (!d->ManualReset)
        d->Signaled = false;
    return wrSignaled;
}
