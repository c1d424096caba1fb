// Drag and drop between the controls of one form: one drag at a time, followed through an
// application event filter that sees every pointer move, the release and Esc while it runs.
#include "platform/gui/Controls.h"

#include "platform/core/Application.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace {

constexpr int DefaultDragThreshold = 5;

class TDragTracker : public QObject {
public:
    QPointer<TControl> Source;
    TObject* SourceObject = nullptr; // what OnDragOver and OnDragDrop receive as source
    QPointer<TControl> Target;
    bool Accepted = false;
    bool Active = false; // past the threshold: OnStartDrag ran, the cursor shows the drag
    QPoint Start;
    QPoint Last;
    int Threshold = DefaultDragThreshold;

    bool eventFilter(QObject* watched, QEvent* event) override;
};

std::unique_ptr<TDragTracker> Tracker;

// The enabled control under a screen point in form: the deepest one, or the nearest enabled
// parent of a disabled one.
TControl* DragTargetAt(TWinControl* form, QPoint global)
{
    const QPoint local = form->mapFromGlobal(global);
    if (!form->rect().contains(local))
        return nullptr;
    QWidget* widget = form->childAt(local);
    if (!widget)
        widget = form;
    TControl* control = nullptr;
    for (QWidget* w = widget; w && !control; w = w->parentWidget())
        control = dynamic_cast<TControl*>(w);
    while (control && !control->isEnabled())
        control = control->Parent();
    return control;
}

TPoint ClientPoint(const TControl* control, QPoint global)
{
    return control->ScreenToClient({global.x(), global.y()});
}

void ShowDragCursor(bool accepted)
{
    QGuiApplication::changeOverrideCursor(QCursor(CursorShapeOf(accepted ? crDrag : crNoDrop)));
}

// Takes the running drag out of the tracker: the filter and the cursor go, Dragging() is
// false from here on. The tracker, which holds the drag's last state, lives on until the
// event loop runs again (its filter may be the caller).
TDragTracker* TakeDrag()
{
    TDragTracker* drag = Tracker.release();
    qApp->removeEventFilter(drag);
    if (drag->Active) {
        QGuiApplication::restoreOverrideCursor();
        // The drag took the release: the source lets go of the mouse as a release would.
        if (TControl* source = drag->Source) {
            source->SetControlState(source->ControlState() & ~unsigned(csLButtonDown | csClicked));
            if (source->MouseCapture())
                source->SetMouseCapture(false);
        }
    }
    drag->deleteLater();
    return drag;
}

// Follows the pointer to global: leave and enter as the control under it changes, then the
// move; the cursor shows whether the target accepts.
void DragTo(QPoint global)
{
    TDragTracker* drag = Tracker.get();
    drag->Last = global;
    TWinControl* form = drag->Source ? GetParentForm(drag->Source) : nullptr;
    TControl* target = form ? DragTargetAt(form, global) : nullptr;
    TObject* source = drag->SourceObject;
    if (target != drag->Target) {
        if (TControl* old = drag->Target) {
            drag->Target = nullptr;
            drag->Accepted = false;
            const TPoint at = ClientPoint(old, global);
            old->DragOver(source, at.X, at.Y, dsDragLeave);
            if (Tracker.get() != drag)
                return; // a handler ended the drag
        }
        drag->Target = target;
        if (target) {
            const TPoint at = ClientPoint(target, global);
            const bool accepted = target->DragOver(source, at.X, at.Y, dsDragEnter);
            if (Tracker.get() != drag)
                return;
            drag->Accepted = accepted;
        }
    } else if (target) {
        const TPoint at = ClientPoint(target, global);
        const bool accepted = target->DragOver(source, at.X, at.Y, dsDragMove);
        if (Tracker.get() != drag)
            return;
        drag->Accepted = accepted;
    }
    ShowDragCursor(drag->Target && drag->Accepted);
}

// Past the threshold: OnStartDrag, the drag cursor, and the first look at the target.
void ActivateDrag(QPoint global)
{
    TDragTracker* drag = Tracker.get();
    drag->Active = true;
    QGuiApplication::setOverrideCursor(QCursor(CursorShapeOf(crNoDrop)));
    TDragObject* dragObject = nullptr;
    drag->Source->DoStartDrag(dragObject);
    if (Tracker.get() != drag)
        return;
    drag->SourceObject = dragObject ? static_cast<TObject*>(dragObject) : static_cast<TObject*>(drag->Source.data());
    DragTo(global);
}

// Ends the drag at the pointer's last place: the drop when asked and accepted, else the
// target is left; then the source's OnEndDrag, when the drag had started.
void FinishDrag(bool drop)
{
    TDragTracker* drag = TakeDrag();
    if (!drag->Active || !drag->Source)
        return;
    TControl* target = drag->Target;
    TPoint at {0, 0};
    if (target)
        at = ClientPoint(target, drag->Last);
    QPointer<TControl> source = drag->Source;
    if (target && drop && drag->Accepted) {
        QPointer<TControl> guard = target;
        target->DragDrop(drag->SourceObject, at.X, at.Y);
        if (source)
            source->DoEndDrag(guard.data(), at.X, at.Y);
        return;
    }
    if (target)
        target->DragOver(drag->SourceObject, at.X, at.Y, dsDragLeave);
    if (source)
        source->DoEndDrag(nullptr, 0, 0);
}

bool TDragTracker::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType() || Tracker.get() != this)
        return false;
    const bool active = Active;
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A pending drag whose button went up out of its sight (a modal dialog opened by the
        // press took the release) is over: moving the free pointer is no drag.
        if (!active && !(mouse->buttons() & Qt::LeftButton)) {
            GuardedCall([] { TakeDrag(); });
            return false;
        }
        const QPoint global = mouse->globalPosition().toPoint();
        const QPoint moved = global - Start;
        const bool start = !active && (std::abs(moved.x()) > Threshold || std::abs(moved.y()) > Threshold);
        if (active || start)
            GuardedCall([&] { start ? ActivateDrag(global) : DragTo(global); });
        // Once the drag runs the pointer belongs to it.
        return active || start;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return active;
        const QPoint global = mouse->globalPosition().toPoint();
        GuardedCall([&] {
            if (!active) {
                TakeDrag(); // released before the threshold: a plain click, whose release
                return; // reaches the control as usual
            }
            DragTo(global);
            if (Tracker.get() == this)
                FinishDrag(true);
        });
        return active;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: return active;
    case QEvent::KeyPress:
        if (active && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            GuardedCall([] { FinishDrag(false); });
            return true;
        }
        return false;
    default: return false;
    }
}

} // namespace

// Called by ~TControl: a control freed while it drags ends the drag without its events.
void AbandonDragOf(const TControl* control)
{
    if (Tracker && Tracker->Source == control) {
        Tracker->Source = nullptr;
        TakeDrag();
    }
}

void TControl::BeginDrag(bool immediate, int threshold)
{
    if (Tracker)
        return;
    Tracker = std::make_unique<TDragTracker>();
    Tracker->Source = this;
    Tracker->SourceObject = this;
    Tracker->Threshold = threshold < 0 ? DefaultDragThreshold : threshold;
    const TPoint at = MouseMessageScreenPos();
    Tracker->Start = Tracker->Last = QPoint(at.X, at.Y);
    qApp->installEventFilter(Tracker.get());
    if (immediate)
        ActivateDrag(Tracker->Start);
}

bool TControl::Dragging() const
{
    return Tracker && Tracker->Source == this;
}

void TControl::EndDrag(bool drop)
{
    if (Dragging())
        FinishDrag(drop);
}

bool TControl::DragOver(TObject* source, int x, int y, TDragState state)
{
    if (!OnDragOver)
        return false;
    bool accept = true;
    OnDragOver(this, source, x, y, state, accept);
    return accept;
}

void TControl::DragDrop(TObject* source, int x, int y)
{
    if (OnDragDrop)
        OnDragDrop(this, source, x, y);
}

void TControl::DoStartDrag(TDragObject*& dragObject)
{
    if (OnStartDrag)
        OnStartDrag(this, dragObject);
}

void TControl::DoEndDrag(TObject* target, int x, int y)
{
    if (OnEndDrag)
        OnEndDrag(this, target, x, y);
}
