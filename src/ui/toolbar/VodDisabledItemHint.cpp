#include "ui/toolbar/VodDisabledItemHint.h"

#include "platform/gui/Forms.h"

#include <QApplication>
#include <QHash>
#include <QMouseEvent>

namespace {

// The trackers of the living bars, by bar.
QHash<const QWidget*, TDisabledItemHint*>& Trackers()
{
    static QHash<const QWidget*, TDisabledItemHint*> trackers;
    return trackers;
}

// Watches the application's mouse moves: one that reaches a disabled control inside a bar
// lending hints goes to that bar instead (TDisabledItemHint::LendingBarOver).
class TDisabledItemMoveRouter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseMove || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        TWinControl* bar = TDisabledItemHint::LendingBarOver(widget);
        if (!bar)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        QMouseEvent moved(QEvent::MouseMove, widget->mapTo(bar, mouse->position()), mouse->scenePosition(),
            mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
        moved.setTimestamp(mouse->timestamp());
        QApplication::sendEvent(bar, &moved);
        event->accept();
        return true;
    }
};

// The router of the running application (made with the first bar; a later application gets
// a new one).
QPointer<TDisabledItemMoveRouter> MoveRouter;

void RouteDisabledItemMoves()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (MoveRouter || !application)
        return;
    auto* router = new TDisabledItemMoveRouter;
    router->setParent(application);
    application->installEventFilter(router);
    MoveRouter = router;
}

} // namespace

TDisabledItemHint::TDisabledItemHint(TWinControl* Host, std::function<bool()> Lends)
    : FHost(Host)
    , FLends(std::move(Lends))
{
    Trackers().insert(Host, this);
    RouteDisabledItemMoves();
}

TDisabledItemHint::~TDisabledItemHint()
{
    Trackers().remove(FHost);
}

TWinControl* TDisabledItemHint::LendingBarOver(const QWidget* widget)
{
    // Parts of a control that are not controls themselves (Qt's inner widgets) stand for the
    // control that holds them.
    const TControl* control = nullptr;
    for (const QWidget* w = widget; w && !control; w = w->isWindow() ? nullptr : w->parentWidget())
        control = qobject_cast<const TControl*>(w);
    if (!control || control->Enabled() || control->isWindow())
        return nullptr;
    // The bar lends through its own hint, so it must show hints itself; without that the item
    // keeps its moves and whatever hint it shows of its own.
    for (const QWidget* w = control->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (const auto found = Trackers().constFind(w); found != Trackers().constEnd()) {
            TWinControl* bar = (*found)->FHost;
            return (*found)->Lends() && bar->isEnabled() && bar->ShowHint() ? bar : nullptr;
        }
    return nullptr;
}

void TDisabledItemHint::Track(int X, int Y)
{
    // childAt finds disabled widgets too; parts of a control that are not controls themselves
    // (Qt's inner widgets) stand for the control that holds them.
    TControl* found = nullptr;
    for (QWidget* w = FHost->childAt(X, Y); w && w != FHost && !found; w = w->parentWidget())
        found = dynamic_cast<TControl*>(w);
    if (found == FControl)
        return;
    FControl = found;
    if (!HintService)
        return;
    // The hint showing (or about to) is the last item's. The bar arms the hint again at once
    // for the item now under the pointer: a pointer that comes to rest after a single move
    // (a jump onto the item) shows that item's hint too.
    HintService->CancelHint();
    TMessage move{WM_MOUSEMOVE, 0, MakeMousePos(X, Y), 0};
    HintService->HintMouseMessage(FHost, move);
}

void TDisabledItemHint::Apply(THintInfo& Info, const QString& HostHint) const
{
    if (!FControl || (!Info.HintStr.isEmpty() && Info.HintStr != HostHint))
        return;
    if (!FControl->Enabled() && FControl->ShowHint()) {
        Info.HintStr = FControl->Hint();
        Info.HintControl = FControl;
    }
}

void TDisabledItemHint::Forget(const TControl* Control)
{
    if (Control && FControl == Control)
        FControl = nullptr;
}
