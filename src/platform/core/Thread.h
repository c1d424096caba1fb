#pragma once
// Worker threads and the two synchronisation objects the system uses with them.
//
// TThread runs its virtual Execute() on a thread of its own. After Execute ends, its end
// handler runs on the UI thread: OnTerminate, then, for a thread that frees itself
// (FreeOnTerminate), the join and the delete.
//
// Stopping: Linux cannot kill a thread. Terminate() only sets the flag that Terminated()
// reports, so every Execute loop must check Terminated() (or another stop flag) within a
// bounded time, and every blocking call inside it needs a time-out.
//
// Exceptions: an exception escaping Execute is caught and kept (FatalException); it never
// ends the process. An exception of a call run by Synchronize is raised again in the worker.
//
// Lifetime: deleting a running thread terminates it and waits for it (pumping messages on
// the UI thread). That wait in ~TThread comes too late for a derived class whose Execute
// uses the derived part: that part is gone by then, and a thread that has not yet entered
// Execute may call the base class's. Such a class calls EndBeforeDestruction() first thing
// in its own destructor (it works for threads that free themselves too, where WaitFor
// raises).
//
// Thread-safety: Terminate, Terminated, Finished, Synchronize and Queue may be called from
// any thread; Start, WaitFor and the destructor from the creating side (WaitFor also from
// another worker). OnTerminate and FreeOnTerminate are set before Start.
#include "platform/core/Component.h"
#include <QtGlobal>
#include <atomic>
#include <cerrno>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

class TThread : public TObject {
    WL_CLASS(TThread, TObject)
public:
    // createSuspended == false asks the thread to run at once. C++ builds the derived part of
    // the object after this constructor, so Execute cannot start here: a class created
    // running calls Start() as the last statement of its own constructor.
    explicit TThread(bool createSuspended);
    ~TThread() override;

    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts Execute on a new thread. Raises EThread "Cannot call Start on a running or
    // suspended thread" when called a second time, and "Thread creation error: " + the
    // system's text when the system refuses a thread (the thread then stays unstarted: it is
    // not waited for and may be deleted or started again). Resume() is the older name.
    void Start();
    void Resume() { Start(); }

    // Test switch: the next Start of a thread of class className fails as when the system
    // refuses a new thread (error is the errno it reports), raising the same EThread.
    static void FailNextStartForTest(const QString& className, int error = EAGAIN);

    // Asks Execute to end; it ends when Execute next checks Terminated().
    void Terminate() { FTerminated = true; }
    bool Terminated() const { return FTerminated; }

    // Waits until the thread ended and returns ReturnValue. On the UI thread it dispatches
    // messages while waiting (the worker's Synchronize calls and its end handler run) and
    // returns once the end handler ran. Returns at once for a thread never started. Raises
    // EThread when called from the thread itself, or for a thread that frees itself.
    int WaitFor();

    // True once Execute ended and the end handler ran (or, during shutdown, once Execute
    // ended).
    bool Finished() const { return FFinished; }
    bool Started() const { return FStarted; }
    bool FreeOnTerminate() const { return FFreeOnTerminate; }
    void SetFreeOnTerminate(bool value) { FFreeOnTerminate = value; }
    int ReturnValue() const { return FReturnValue; }
    // The exception that escaped Execute, or null (read it once the thread finished).
    std::exception_ptr FatalException() const;
    // Its text (Exception::Message or what()), or "" when there is none.
    QString FatalExceptionMessage() const;
    // The system thread identifier; 0 before Start.
    quint64 ThreadID() const { return FThreadID; }
    static quint64 CurrentThreadID();

    // Runs after Execute ended, on the UI thread, with this thread as sender. Not run once
    // shutdown has begun.
    TNotifyEvent OnTerminate;

    // Runs fn on the UI thread and waits for it (see Dispatch.h's Synchronize); returns
    // false when it did not run because shutdown has begun.
    bool Synchronize(const std::function<void()>& fn);
    // Runs fn later on the UI thread without waiting; on the UI thread it runs at once. Calls
    // still queued when the thread object is destroyed are dropped.
    void Queue(std::function<void()> fn);

protected:
    // The thread's work. Check Terminated() regularly.
    virtual void Execute() = 0;
    void SetReturnValue(int value) { FReturnValue = value; }
    // For the destructor of a derived class: a started thread is asked to terminate and waited
    // for (its end handler runs, but a thread that frees itself is not freed again); a thread
    // never started, or one whose own end handler is deleting it, returns at once.
    void EndBeforeDestruction();
    // Raises OnTerminate; runs on the UI thread.
    virtual void DoTerminate();

private:
    struct Private;
    struct Shared;

    void Run();
    void Join();
    void WaitForEnd();
    static void EndHandler(const std::shared_ptr<Shared>& shared);

    std::unique_ptr<Private> d;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    std::atomic<bool> FInEndHandler{false};
    std::atomic<bool> FDestroying{false};
    std::atomic<bool> FStarted{false};
    std::atomic<bool> FFreeOnTerminate{false};
    std::atomic<int> FReturnValue{0};
    std::atomic<quint64> FThreadID{0};
};

// A recursive lock, as the class library's critical section.
class TCriticalSection : public TObject {
    WL_CLASS(TCriticalSection, TObject)
public:
    void Enter() { FMutex.lock(); }
    void Leave() { FMutex.unlock(); }
    // Takes the lock when it is free (or already held by this thread); false otherwise.
    bool TryEnter() { return FMutex.try_lock(); }
    void Acquire() { Enter(); }
    void Release() { Leave(); }

private:
    std::recursive_mutex FMutex;
};

enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

constexpr unsigned INFINITE = 0xFFFFFFFF;

// An event object: manual reset (stays set until ResetEvent) or automatic (a successful
// wait clears it). Any thread may set, reset and wait.
class TEvent : public TObject {
    WL_CLASS(TEvent, TObject)
public:
    explicit TEvent(bool manualReset = true, bool initialState = false);
    ~TEvent() override;

    void SetEvent();
    void ResetEvent();
    // Waits until the event is set, at most timeout ms (INFINITE: no limit).
    TWaitResult WaitFor(unsigned timeout = INFINITE);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
