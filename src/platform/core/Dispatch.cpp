/*
 * Runs functions on the UI thread through one queue of Qt events, and lets that thread wait
 * without starving its events. Posted functions travel as events to a single receiver object,
 * which runs them under the exception guard. Blocking calls from workers use the same queue, with
 * a shared progress record that tells the worker when its function ended or will not run. The
 * shutdown flag is tested both when a call is queued and when it is delivered, and setting it
 * wakes blocked workers. The pumping wait is separate: it strings together short nested event
 * loops until its time is used up.
 */
#include "platform/core/Dispatch.h"

#include "platform/core/Application.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimerEvent>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace {

QEvent::Type CallEventType()
{
    static const int type = QEvent::registerEventType();
    return QEvent::Type(type);
}

class CallEvent : public QEvent {
public:
    CallEvent(std::function<void()> fn, bool droppable)
        : QEvent(CallEventType()), Fn(std::move(fn)), Droppable(droppable)
    {
    }
    std::function<void()> Fn;
    bool Droppable;
};

// The UI thread's receiver of posted calls.
class Dispatcher : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() != CallEventType())
            return QObject::event(event);
        auto* call = static_cast<CallEvent*>(event);
        // Post tests the flag only when queuing; this second test drops calls that were already
        // queued when shutdown began.
        if (call->Droppable && IsShuttingDown())
            return true;
        const std::function<void()> fn = std::move(call->Fn);
        GuardedCall(fn);
        return true;
    }
};

std::atomic<bool> ShuttingDown{false};
std::atomic<bool> UiThreadKnown{false};
// Not atomic itself: InitializeDispatch writes it before setting UiThreadKnown, and readers test
// that flag first.
std::thread::id UiThreadId;

std::mutex DispatcherLock;
Dispatcher* TheDispatcher = nullptr;

// A worker's Synchronize call and its progress; guarded by SyncLock.
struct SyncCall {
    // The UI thread moves a call from Pending to Running to Done; the worker may move it only from
    // Pending to Abandoned.
    enum State { Pending, Running, Done, Abandoned };
    // Borrowed from the caller of Synchronize, so it must not be followed once the call is
    // Abandoned: the worker has returned by then.
    const std::function<void()>* Fn = nullptr;
    State Progress = Pending;
    std::exception_ptr Error;
};
std::mutex SyncLock;
std::condition_variable SyncWake;

Dispatcher* TheUiDispatcher()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return nullptr;
    std::lock_guard lock(DispatcherLock);
    if (!TheDispatcher) {
        TheDispatcher = new Dispatcher;
        // A worker may be the first to post, and a QObject belongs to the thread that made it.
        // Moving it under the lock ensures that no call is posted to it before it belongs to the
        // UI thread.
        if (TheDispatcher->thread() != application->thread())
            TheDispatcher->moveToThread(application->thread());
    }
    return TheDispatcher;
}

void Post(std::function<void()> fn, bool droppable)
{
    if (droppable && IsShuttingDown())
        return;
    if (Dispatcher* dispatcher = TheUiDispatcher())
        QCoreApplication::postEvent(dispatcher, new CallEvent(std::move(fn), droppable));
}

// One wait of WaitPumpingMessages: a nested event loop that ends with 0 as soon as any
// event is delivered on the UI thread, or with WAIT_TIMEOUT when the deadline passes first.
class EventWait : public QObject {
public:
    explicit EventWait(QDeadlineTimer deadline) : FDeadline(deadline) {}

    int Run()
    {
        QCoreApplication::instance()->installEventFilter(this);
        StartTimer();
        const int result = FLoop.exec();
        QCoreApplication::instance()->removeEventFilter(this);
        StopTimer();
        return result;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the first foreign event ends the loop; the wait's own timer and loop events must
        // not count as arrivals. Returning false lets the event go on to its receiver.
        if (!FArrived && watched != this && watched != &FLoop && event->type() != QEvent::DeferredDelete) {
            FArrived = true;
            StopTimer();
            FLoop.exit(0);
        }
        return false;
    }

    void timerEvent(QTimerEvent* event) override
    {
        if (event->timerId() != FTimerId || FArrived)
            return;
        // Qt timers repeat, so each shot is stopped before a new one is started for the remainder.
        StopTimer();
        // Timers may wake a little early; wait out the rest.
        if (!FDeadline.hasExpired())
            StartTimer();
        else
            FLoop.exit(WAIT_TIMEOUT);
    }

private:
    void StartTimer() { FTimerId = startTimer(std::max<qint64>(0, FDeadline.remainingTime()), Qt::PreciseTimer); }
    void StopTimer()
    {
        if (FTimerId)
            killTimer(FTimerId);
        FTimerId = 0;
    }

    QEventLoop FLoop;
    QDeadlineTimer FDeadline;
    int FTimerId = 0;
    bool FArrived = false;
};

} // namespace

void InitializeDispatch()
{
    UiThreadId = std::this_thread::get_id();
    UiThreadKnown = true;
    TheUiDispatcher();
}

bool IsUiThread()
{
    if (UiThreadKnown)
        return std::this_thread::get_id() == UiThreadId;
    QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

void PostToUi(std::function<void()> fn)
{
    Post(std::move(fn), true);
}

void PostToUiUnconditionally(std::function<void()> fn)
{
    Post(std::move(fn), false);
}

bool Synchronize(const std::function<void()>& fn)
{
    if (IsUiThread()) {
        fn();
        return true;
    }
    if (IsShuttingDown() || !QCoreApplication::instance())
        return false;
    // Shared with the queued lambda, which can outlive this function when the worker gives up.
    auto call = std::make_shared<SyncCall>();
    call->Fn = &fn;
    Post(
        [call] {
            {
                std::lock_guard lock(SyncLock);
                // Decided under SyncLock, which BeginShutdown also takes: either the call turns
                // Running first and the worker waits for it, or it stays Pending and the worker
                // abandons it.
                if (call->Progress != SyncCall::Pending || IsShuttingDown())
                    return;
                call->Progress = SyncCall::Running;
            }
            // Runs without SyncLock, since fn may itself call BeginShutdown, which takes that
            // lock.
            try {
                (*call->Fn)();
            } catch (...) {
                call->Error = std::current_exception();
            }
            {
                std::lock_guard lock(SyncLock);
                call->Progress = SyncCall::Done;
            }
            SyncWake.notify_all();
        },
        true);
    std::unique_lock lock(SyncLock);
    // A call the UI thread has begun is waited for even when shutdown begins meanwhile: the
    // UI thread is running it, so it will end.
    SyncWake.wait(lock, [&] {
        return call->Progress == SyncCall::Done || (call->Progress == SyncCall::Pending && IsShuttingDown());
    });
    if (call->Progress != SyncCall::Done) {
        call->Progress = SyncCall::Abandoned;
        return false;
    }
    // The worker takes the exception over, so the UI side holds no share of it.
    std::exception_ptr error = std::move(call->Error);
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
    return true;
}

void BeginShutdown()
{
    {
        // The flag is atomic, yet it is set under the lock so that a worker between testing its
        // wait condition and falling asleep cannot miss the wake-up.
        std::lock_guard lock(SyncLock);
        ShuttingDown = true;
    }
    SyncWake.notify_all();
}

bool IsShuttingDown()
{
    return ShuttingDown;
}

void EndShutdown()
{
    std::lock_guard lock(SyncLock);
    ShuttingDown = false;
}

int WaitPumpingMessages(int ms)
{
    if (!IsUiThread() || !QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, ms)));
        return WAIT_TIMEOUT;
    }
    QElapsedTimer clock;
    clock.start();
    const QDeadlineTimer deadline(std::max(0, ms), Qt::PreciseTimer);
    // All rounds share one deadline. With ms = 100 and an event at 30, elapsed is 30 and the next
    // round waits at most about 70 more; silence then gives 258. If an event at 90 takes 30 to
    // handle, elapsed is 120 and is returned.
    for (;;) {
        EventWait wait(deadline);
        const int result = wait.Run();
        if (result != 0)
            return result;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const qint64 elapsed = clock.elapsed();
        if (ms <= elapsed)
            return int(elapsed);
    }
}
