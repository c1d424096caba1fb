#include "platform/gui/Mouse.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>

// Watches every event of the application and tells the Mouse object what the window system
// reported. A mouse event reaches a window first and then its widget: only the window's
// counts, and only a window's enter and leave mean the pointer came or went (a widget's mean
// it moved between widgets).
class TMouse::TTracker : public QObject {
public:
    explicit TTracker(TMouse* mouse) : FMouse(mouse) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowUnblocked) {
            // While a modal window blocked this one, its pointer events were not delivered.
            FMouse->Forget();
            return false;
        }
        if (!event->spontaneous() || !watched->isWindowType())
            return false;
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            Over(watched, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            break;
        case QEvent::Enter:
            Over(watched, static_cast<QEnterEvent*>(event)->globalPosition().toPoint());
            break;
        case QEvent::Leave:
            // Going from one of the program's windows to another reports the leave, then the
            // enter; a leave from a window the pointer was not last seen over is a stale one.
            if (watched == FWindow) {
                FMouse->FKnown = TKnown::Outside;
                FWindow = nullptr;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Over(QObject* window, QPoint global)
    {
        FMouse->FKnown = TKnown::Position;
        FMouse->FPosition = global;
        FWindow = window;
    }

    TMouse* FMouse;
    // The window the pointer was last reported over.
    QPointer<QObject> FWindow;
};

static TMouse MouseInstance;
TMouse* Mouse = &MouseInstance;

void TMouse::StartTracking()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (FTracker || !application)
        return;
    // The filter is the application's child: it goes with the application, and a later
    // application gets a new one.
    auto* tracker = new TTracker(this);
    tracker->setParent(application);
    application->installEventFilter(tracker);
    FTracker = tracker;
    Forget();
}

void TMouse::Forget()
{
    FKnown = TKnown::Nothing;
}

QPoint TMouse::AskServer() const
{
    return FServerQuery ? FServerQuery() : QCursor::pos();
}

std::optional<TPoint> TMouse::CursorPosInWindows()
{
    StartTracking();
    if (FKnown == TKnown::Outside)
        return std::nullopt;
    if (FKnown == TKnown::Nothing) {
        FPosition = AskServer();
        // Once asked, the answer stays true while the filter runs: the window system reports
        // every move over the program's windows, and an enter when the pointer comes in.
        if (FTracker)
            FKnown = TKnown::Position;
    }
    return TPoint {FPosition.x(), FPosition.y()};
}

TPoint TMouse::CursorPos()
{
    if (const std::optional<TPoint> over = CursorPosInWindows())
        return *over;
    // Outside the program's windows no move is reported.
    const QPoint global = AskServer();
    return {global.x(), global.y()};
}
