#pragma once
// Hidden message windows: the windows that the system's components allocate to receive
// messages posted by their workers (the class library's AllocateHWnd).
//
// A window is an integer handle in a table, with a handler that runs on the UI thread.
// Handles are never reused within a run, so a stale handle is simply unknown.
//
// Payloads: a message may carry a heap object in WParam or LParam that the receiving handler
// frees. When the post fails (dead or unknown handle) the sender keeps it and frees it
// itself. When a window is destroyed with messages still queued, or the application ends
// with them queued, each such message's payload goes to the dispose hook registered for its
// message number, so nothing leaks.
//
// Thread-safety: PostMessage may be called from any thread; messages from one thread to
// one window arrive in the order they were posted. AllocateMessageWindow,
// DeallocateMessageWindow and SendMessage belong on the UI thread (SendMessage from a
// worker waits until the UI thread ran the handler, as Synchronize does).
#include <QString>
#include <QtGlobal>
#include <functional>

using HWND = quintptr;

constexpr unsigned WM_NULL = 0x0000;
constexpr unsigned WM_USER = 0x0400;

struct TMessage {
    unsigned Msg = 0;
    quintptr WParam = 0;
    qintptr LParam = 0;
    qintptr Result = 0;
};

using TMessageHandler = std::function<void(TMessage& message)>;
using TMessagePayloadDisposer = std::function<void(quintptr wparam, qintptr lparam)>;

// Makes a hidden window whose messages go to handler (run on the UI thread, through
// Application->HandleException's guard). Returns its handle, never 0.
HWND AllocateMessageWindow(TMessageHandler handler);
// Destroys the window: it receives nothing more, and payloads of its queued messages are
// disposed. Safe from inside its own handler; unknown handles are ignored.
void DeallocateMessageWindow(HWND window);
// True while the handle names a live window.
bool IsMessageWindow(HWND window);

// Queues a message for the window. False when the window is dead or unknown; the message
// is then not queued and the caller keeps its payload.
bool PostMessage(HWND window, unsigned msg, quintptr wparam, qintptr lparam);
// Runs the window's handler now (on the UI thread) and returns its Result; 0 for a dead or
// unknown window, or when a worker's call is dropped at shutdown.
qintptr SendMessage(HWND window, unsigned msg, quintptr wparam, qintptr lparam);

// The message number for a string, the same for every caller in the process: numbers from
// $C000 up, one per string (compared without regard to case), in order of first registration.
// An empty string gets 0. Thread-safe.
unsigned RegisterWindowMessage(const QString& name);

// Registers how a queued message of number msg that was never delivered frees its payload.
// One hook per message number; a later registration replaces the earlier one.
void RegisterMessagePayloadDisposer(unsigned msg, TMessagePayloadDisposer disposer);
