#include "platform/core/MessageWindow.h"

#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <map>
#include <mutex>
#include <unordered_map>

namespace {

QEvent::Type MessageEventType()
{
    static const int type = QEvent::registerEventType();
    return QEvent::Type(type);
}

std::mutex DisposerLock;
std::unordered_map<unsigned, TMessagePayloadDisposer> Disposers;

void DisposePayload(unsigned msg, quintptr wparam, qintptr lparam)
{
    TMessagePayloadDisposer disposer;
    {
        std::lock_guard lock(DisposerLock);
        auto found = Disposers.find(msg);
        if (found == Disposers.end())
            return;
        disposer = found->second;
    }
    try {
        disposer(wparam, lparam);
    } catch (...) {
        // A dispose hook that fails must not take the event queue down with it.
    }
}

// A queued message. Qt deletes queued events of a receiver that is destroyed (and of the
// whole application when it ends); a message deleted undelivered disposes its payload.
class MessageEvent : public QEvent {
public:
    MessageEvent(unsigned msg, quintptr wparam, qintptr lparam)
        : QEvent(MessageEventType()), Msg(msg), WParam(wparam), LParam(lparam)
    {
    }
    ~MessageEvent() override
    {
        if (!Delivered)
            DisposePayload(Msg, WParam, LParam);
    }
    unsigned Msg;
    quintptr WParam;
    qintptr LParam;
    bool Delivered = false;
};

class MessageWindow : public QObject {
public:
    MessageWindow(HWND handle, TMessageHandler handler) : Handle(handle), Handler(std::move(handler)) {}

    qintptr Dispatch(unsigned msg, quintptr wparam, qintptr lparam)
    {
        TMessage message{msg, wparam, lparam, 0};
        ++Depth;
        GuardedCall([&] { Handler(message); });
        --Depth;
        return message.Result;
    }

    bool event(QEvent* event) override
    {
        if (event->type() != MessageEventType())
            return QObject::event(event);
        auto* message = static_cast<MessageEvent*>(event);
        if (Dead)
            return true; // left undelivered: its destructor disposes the payload
        message->Delivered = true;
        Dispatch(message->Msg, message->WParam, message->LParam);
        return true;
    }

    const HWND Handle;
    TMessageHandler Handler;
    int Depth = 0;
    bool Dead = false;
};

std::mutex WindowLock;
std::map<HWND, MessageWindow*> Windows;
HWND NextHandle = 0x10000;

MessageWindow* FindWindow(HWND window)
{
    std::lock_guard lock(WindowLock);
    auto found = Windows.find(window);
    return found == Windows.end() ? nullptr : found->second;
}

} // namespace

HWND AllocateMessageWindow(TMessageHandler handler)
{
    std::lock_guard lock(WindowLock);
    // Handles step by 4 as window handles do; they are never handed out twice.
    const HWND handle = NextHandle;
    NextHandle += 4;
    auto* window = new MessageWindow(handle, std::move(handler));
    if (QCoreApplication* application = QCoreApplication::instance(); application && window->thread() != application->thread())
        window->moveToThread(application->thread());
    Windows.emplace(handle, window);
    return handle;
}

void DeallocateMessageWindow(HWND window)
{
    MessageWindow* object = nullptr;
    {
        std::lock_guard lock(WindowLock);
        auto found = Windows.find(window);
        if (found == Windows.end())
            return;
        object = found->second;
        Windows.erase(found);
    }
    // From here no post can reach the window; dispose what is queued for it now.
    object->Dead = true;
    QCoreApplication::removePostedEvents(object, MessageEventType());
    if (object->Depth > 0)
        object->deleteLater(); // its handler is running below us
    else
        delete object;
}

bool IsMessageWindow(HWND window)
{
    return FindWindow(window) != nullptr;
}

bool PostMessage(HWND window, unsigned msg, quintptr wparam, qintptr lparam)
{
    // The post happens under the table lock, so the window cannot be destroyed between the
    // look-up and the post.
    std::lock_guard lock(WindowLock);
    auto found = Windows.find(window);
    if (found == Windows.end())
        return false;
    auto* event = new MessageEvent(msg, wparam, lparam);
    QCoreApplication::postEvent(found->second, event);
    return true;
}

qintptr SendMessage(HWND window, unsigned msg, quintptr wparam, qintptr lparam)
{
    qintptr result = 0;
    auto run = [&] {
        if (MessageWindow* object = FindWindow(window); object && !object->Dead)
            result = object->Dispatch(msg, wparam, lparam);
    };
    if (IsUiThread())
        run();
    else
        Synchronize(run);
    return result;
}

void RegisterMessagePayloadDisposer(unsigned msg, TMessagePayloadDisposer disposer)
{
    std::lock_guard lock(DisposerLock);
    Disposers[msg] = std::move(disposer);
}

unsigned RegisterWindowMessage(const QString& name)
{
    if (name.isEmpty())
        return 0;
    static std::mutex lock;
    static std::unordered_map<QString, unsigned> numbers;
    constexpr unsigned First = 0xC000, Last = 0xFFFF;
    std::lock_guard guard(lock);
    const QString key = name.toCaseFolded();
    if (const auto found = numbers.find(key); found != numbers.end())
        return found->second;
    if (numbers.size() > Last - First)
        return 0; // the range is used up, as RegisterWindowMessage fails then
    const unsigned number = First + unsigned(numbers.size());
    numbers.emplace(key, number);
    return number;
}
