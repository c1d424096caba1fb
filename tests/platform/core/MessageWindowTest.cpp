// Hidden message windows: posting from workers, order, dead handles and payload disposal.
#include "CoreTestSupport.h"
#include "platform/core/Dispatch.h"
#include "platform/core/MessageWindow.h"
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr unsigned WM_LINE = WM_USER + 501;

// Payloads of WM_LINE: a heap QString in WParam. Counts the live ones so tests see leaks,
// and the ones the dispose hook freed.
std::atomic<int> LivePayloads{0};
// Raised only by the disposer, so it separates payloads dropped undelivered from those a handler
// took.
std::atomic<int> Disposed{0};

// Ownership travels with the returned number: whoever ends up holding it must pass it to
// TakePayload exactly once.
quintptr NewPayload(const QString& text)
{
    ++LivePayloads;
    return reinterpret_cast<quintptr>(new QString(text));
}

// Copies the text before deleting the heap string, so the result outlives the payload. A second
// call with the same number would delete it twice.
QString TakePayload(quintptr wparam)
{
    auto* text = reinterpret_cast<QString*>(wparam);
    QString result = *text;
    delete text;
    --LivePayloads;
    return result;
}

class MessageWindows : public ::testing::Test {
protected:
    // The counters are globals shared by the tests, so they start from zero each time. The
    // disposer frees through TakePayload, which lowers LivePayloads too, and so disposed payloads
    // do not show up as leaks in TearDown.
    void SetUp() override
    {
        LivePayloads = 0;
        Disposed = 0;
        RegisterMessagePayloadDisposer(WM_LINE, [](quintptr wparam, qintptr) {
            TakePayload(wparam);
            ++Disposed;
        });
    }
    void TearDown() override { EXPECT_EQ(LivePayloads, 0) << "a payload leaked"; }
};

} // namespace

TEST_F(MessageWindows, MessagesFromSeveralWorkersArriveInOrderPerSender)
{
    constexpr int senders = 4;
    constexpr int messagesPerSender = 100;
    // Keyed by LParam, which carries the sender's index. It needs no lock because the handler
    // fills it on the UI thread, where the test also reads it.
    std::map<qintptr, std::vector<QString>> received;
    std::atomic<bool> offUiThread{false};
    const HWND window = AllocateMessageWindow([&](TMessage& message) {
        if (!IsUiThread())
            offUiThread = true;
        if (message.Msg == WM_LINE)
            received[message.LParam].push_back(TakePayload(message.WParam));
    });
    std::vector<std::thread> workers;
    for (int sender = 0; sender < senders; ++sender)
        workers.emplace_back([=] {
            for (int index = 0; index < messagesPerSender; ++index) {
                const quintptr payload = NewPayload(QString::number(index));
                // A refused post leaves the payload with the sender, who must free it here or
                // TearDown reports a leak.
                if (!PostMessage(window, WM_LINE, payload, sender))
                    TakePayload(payload);
            }
        });
    // Joining before pumping works because posting does not wait for the handler: the 400 messages
    // are queued by the time PumpUntil starts.
    for (auto& worker : workers)
        worker.join();
    ASSERT_TRUE(PumpUntil([&] {
        int total = 0;
        for (const auto& [sender, lines] : received)
            total += int(lines.size());
        return total == senders * messagesPerSender;
    }));
    EXPECT_FALSE(offUiThread);
    // Order is promised per sender only; how the four streams interleave is left open.
    for (const auto& [sender, lines] : received)
        for (int index = 0; index < messagesPerSender; ++index)
            ASSERT_EQ(lines[index], QString::number(index)) << "sender " << sender;
    DeallocateMessageWindow(window);
}

TEST_F(MessageWindows, DestroyedWindowDisposesPendingPayloads)
{
    int handled = 0;
    const HWND window = AllocateMessageWindow([&](TMessage& message) {
        TakePayload(message.WParam);
        ++handled;
    });
    std::thread worker([&] {
        for (int index = 0; index < 10; ++index)
            ASSERT_TRUE(PostMessage(window, WM_LINE, NewPayload("line"), 0));
    });
    worker.join();
    // Disposal happens inside this call, so the count of 10 holds before any event is processed.
    DeallocateMessageWindow(window); // nothing was dispatched yet
    EXPECT_EQ(Disposed, 10);
    // Gives leftover events a chance to run, which proves that none reaches the handler of the
    // destroyed window.
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 0);
    EXPECT_FALSE(IsMessageWindow(window));
}

TEST_F(MessageWindows, PostToADeadOrUnknownHandleFailsAndTheSenderKeepsThePayload)
{
    const HWND window = AllocateMessageWindow([](TMessage&) {});
    DeallocateMessageWindow(window);
    // A handle already given back, the zero handle, and a number no window here was given.
    for (HWND target : {window, HWND(0), HWND(12345)}) {
        const quintptr payload = NewPayload("kept");
        EXPECT_FALSE(PostMessage(target, WM_LINE, payload, 0));
        EXPECT_EQ(TakePayload(payload), "kept");
    }
    EXPECT_EQ(Disposed, 0);
    // Handles are never handed out again.
    std::set<HWND> handles{window};
    for (int index = 0; index < 5; ++index) {
        const HWND another = AllocateMessageWindow([](TMessage&) {});
        EXPECT_NE(another, HWND(0));
        // The insert reports false for a handle already in the set, which starts with the one
        // destroyed above.
        EXPECT_TRUE(handles.insert(another).second);
        DeallocateMessageWindow(another);
    }
}

TEST_F(MessageWindows, AWindowMayBeDestroyedFromItsOwnHandler)
{
    // Declared before the handler, which captures it by reference and reads it only when a message
    // arrives, after the assignment.
    HWND window = 0;
    int handled = 0;
    window = AllocateMessageWindow([&](TMessage& message) {
        TakePayload(message.WParam);
        ++handled;
        DeallocateMessageWindow(window);
    });
    for (int index = 0; index < 3; ++index)
        ASSERT_TRUE(PostMessage(window, WM_LINE, NewPayload("x"), 0));
    // Three messages are queued: the first is handled and destroys the window, and the other two
    // go to the disposer.
    EXPECT_TRUE(PumpUntil([&] { return handled == 1 && Disposed == 2; }));
    // Qt normally holds deferred deletes back until control returns to an event loop, so they are
    // flushed by hand here to show that the cleanup causes no further handling.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 1);
}

TEST_F(MessageWindows, SendMessageRunsTheHandlerAndReturnsItsResult)
{
    std::vector<unsigned> seen;
    const HWND window = AllocateMessageWindow([&](TMessage& message) {
        seen.push_back(message.Msg);
        // The sum makes the result depend on both parameters: 40 and 2 must come back as 42.
        message.Result = qintptr(message.WParam) + message.LParam;
    });
    EXPECT_EQ(SendMessage(window, WM_USER + 1, 40, 2), 42);
    EXPECT_EQ(seen, std::vector<unsigned>{WM_USER + 1});
    // From a worker it waits for the UI thread.
    std::atomic<qintptr> fromWorker{0};
    std::thread worker([&] { fromWorker = SendMessage(window, WM_USER + 2, 5, 5); });
    // The UI thread has to pump before it joins; joining first would deadlock, as the worker waits
    // for the handler to run on this thread.
    EXPECT_TRUE(PumpUntil([&] { return fromWorker == 10; }));
    worker.join();
    DeallocateMessageWindow(window);
    // A live window would answer 2, so 0 shows that the handler did not run.
    EXPECT_EQ(SendMessage(window, WM_USER + 1, 1, 1), 0);
}

TEST(RegisteredMessages, OneNumberPerStringFromC000WhateverTheCase)
{
    const unsigned first = RegisterWindowMessage(QStringLiteral("WirelookTestMessageOne"));
    const unsigned second = RegisterWindowMessage(QStringLiteral("WirelookTestMessageTwo"));
    EXPECT_GE(first, 0xC000u);
    EXPECT_LE(second, 0xFFFFu);
    EXPECT_NE(first, second);
    EXPECT_EQ(RegisterWindowMessage(QStringLiteral("wirelooktestmessageone")), first);
    // 0 lies outside the range for registered messages, so it cannot be mistaken for a valid
    // number.
    EXPECT_EQ(RegisterWindowMessage(QString()), 0u);
}
