#pragma once
// Running code on the UI thread (Qt's main thread), and waiting on it while it keeps
// dispatching events.
//
// Every component lives on the UI thread; a worker reaches it only through PostToUi,
// Synchronize, or a message window (MessageWindow.h).
//
// Shutdown: once BeginShutdown() ran, calls posted earlier but not yet run are dropped,
// new posts are dropped, and a worker's Synchronize returns without running its call (also
// one already waiting at that moment), so the UI thread can join workers without deadlock.
//
// Exceptions: a posted call runs through Application->HandleException's guard; a call run
// by Synchronize for a worker hands its exception back to the worker, which re-raises it.
#include <functional>

// The wait result of a wait that timed out (the system's WAIT_TIMEOUT).
constexpr int WAIT_TIMEOUT = 258;

// Runs fn later on the UI thread. Never blocks; callable from any thread; calls run in the
// order they were posted (across threads: in the order the posts happened). Dropped once
// shutdown has begun, or when no application object exists.
void PostToUi(std::function<void()> fn);

// As PostToUi, but kept during shutdown: for the platform layer's own clean-up (a finished
// thread's end handler), never for component code.
void PostToUiUnconditionally(std::function<void()> fn);

// Runs fn on the UI thread and returns when it ran. On the UI thread it runs fn at once.
// From a worker it blocks until the UI thread ran it and re-raises fn's exception; it
// returns without running fn once shutdown has begun. Returns true when fn ran.
bool Synchronize(const std::function<void()>& fn);

// True when the calling thread is the UI thread.
bool IsUiThread();

// Begins the shutdown described above. Callable from any thread; it lasts until
// EndShutdown, which the library's start-up calls (and tests that began a shutdown).
void BeginShutdown();
bool IsShuttingDown();
void EndShutdown();

// Waits until ms milliseconds have passed since the call, dispatching every event that
// arrives meanwhile (windows repaint, timers tick, posted calls run), as the system's wait
// helper over MsgWaitForMultipleObjects did:
//   1. start := now; elapsed := 0
//   2. wait for an event, at most ms - elapsed; when none came, return WAIT_TIMEOUT (258)
//   3. otherwise dispatch everything queued; elapsed := now - start
//   4. while ms > elapsed go to 2, else return elapsed.
// So with no events it returns 258 after about ms; with events it returns 258 (a last idle
// stretch ran out) or the elapsed time (>= ms). ms <= 0 only dispatches what is queued.
// Re-entrant: a handler it dispatches may wait again. UI thread only; from another thread
// it sleeps ms and returns 258.
int WaitPumpingMessages(int ms);

// Called by the library start-up on the UI thread: notes the UI thread and prepares the
// dispatcher.
void InitializeDispatch();
