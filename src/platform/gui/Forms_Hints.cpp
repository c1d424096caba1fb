// The hint service: when and where a control's hint shows, and the window that shows it.
#include "platform/gui/Forms.h"

#include "platform/core/Application.h"
#include "platform/gui/ActnList.h"

#include <QTimer>

namespace {

// Offers action to control and, depth first, to its visible children until one takes it.
// Controls being destroyed take nothing.
bool OfferAction(TControl* control, TBasicAction* action)
{
    if (control->IsDestroying())
        return false;
    if (control->ExecuteAction(action))
        return true;
    auto* parent = dynamic_cast<TWinControl*>(control);
    if (!parent)
        return false;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* child = parent->Controls(i);
        if (child->Visible() && OfferAction(child, action))
            return true;
    }
    return false;
}

} // namespace

static THintService HintServiceInstance;
THintService* HintService = &HintServiceInstance;

THintService::THintService()
{
    HintWindowClass = [] { return new THintWindow(nullptr); };
}

THintService::~THintService()
{
    // Runs after the application object is gone: Qt objects are let go, not destroyed
    // (Shutdown frees them properly at the library's finalisation).
    (void)FShowTimer.release();
    (void)FHideTimer.release();
}

void THintService::EnsureTimers()
{
    if (FShowTimer)
        return;
    FShowTimer = std::make_unique<QTimer>();
    FShowTimer->setSingleShot(true);
    QObject::connect(FShowTimer.get(), &QTimer::timeout, [this] { GuardedCall([this] { ActivateHint(FCursorPos); }); });
    FHideTimer = std::make_unique<QTimer>();
    FHideTimer->setSingleShot(true);
    QObject::connect(FHideTimer.get(), &QTimer::timeout, [this] { GuardedCall([this] { HideHint(); }); });
}

void THintService::SetShowHint(bool value)
{
    FShowHint = value;
    if (!value)
        CancelHint();
}

void THintService::SetHint(const QString& value)
{
    if (value == FHint)
        return;
    FHint = value;
    THintAction action(nullptr);
    action.SetHint(value);
    TCustomForm* active = Screen ? Screen->ActiveForm() : nullptr;
    if (active && OfferAction(active, &action))
        return;
    auto* mainForm = Application ? dynamic_cast<TCustomForm*>(Application->MainForm()) : nullptr;
    if (mainForm && mainForm != active)
        OfferAction(mainForm, &action);
}

void THintService::HintMouseMessage(TControl* control, const TMessage& message)
{
    SetHint(GetLongHint(GetHint(control)));
    const TPoint pos = MousePos(message.LParam);
    FCursorPos = control->ClientToScreen(pos);
    TControl* hintControl = control;
    while (hintControl && !hintControl->ShowHint())
        hintControl = hintControl->Parent();
    if (!FShowHint || !hintControl) {
        if (FHintControl)
            CancelHint();
        return;
    }
    if (hintControl == FHintControl)
        return;
    // Moving from one hinted control to the next while a hint shows is quicker.
    const bool wasShowing = HintShowing();
    HideHint();
    FHintControl = hintControl;
    EnsureTimers();
    FShowTimer->start(wasShowing ? HintShortPause : HintPause);
}

void THintService::ActivateHint(TPoint cursorPos)
{
    EnsureTimers();
    FShowTimer->stop();
    TControl* control = FHintControl;
    if (!control || !FShowHint)
        return;
    THintInfo info;
    info.HintControl = control;
    info.HintWindowClass = HintWindowClass;
    info.HintPos = {cursorPos.X, cursorPos.Y + 20};
    info.HintMaxWidth = Screen->Width();
    info.HintColor = HintColor;
    info.CursorRect = control->ClientRect();
    info.CursorPos = control->ScreenToClient(cursorPos);
    info.HideTimeout = HintHidePause;
    info.HintStr = GetShortHint(GetHint(control));
    bool canShow = control->Perform(CM_HINTSHOW, 0, qintptr(&info)) == 0;
    if (canShow && OnShowHint)
        OnShowHint(info.HintStr, canShow, info);
    if (!canShow || info.HintStr.isEmpty() || !info.HintWindowClass) {
        HideHint();
        return;
    }
    // A window of the class asked for each time, so a rich hint and a plain one can follow
    // each other.
    if (FWindow)
        Free(FWindow);
    FWindow = info.HintWindowClass();
    if (!FWindow)
        return;
    FWindow->SetColor(info.HintColor);
    TRect rect = FWindow->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
    OffsetRect(rect, info.HintPos.X, info.HintPos.Y);
    FWindow->ActivateHintData(rect, info.HintStr, info.HintData);
    if (info.HideTimeout > 0)
        FHideTimer->start(info.HideTimeout);
}

void THintService::HideHint()
{
    if (FHideTimer)
        FHideTimer->stop();
    if (FWindow)
        FWindow->ReleaseHandle();
}

void THintService::CancelHint()
{
    if (FShowTimer)
        FShowTimer->stop();
    HideHint();
    FHintControl = nullptr;
}

void THintService::ControlMouseLeft(TControl* control)
{
    if (control && control == FHintControl)
        CancelHint();
    // A window left: the mouse is over none of the program's controls now.
    if (control && !control->Parent())
        SetHint(QString());
}

void THintService::ControlDestroyed(TControl* control)
{
    if (control == FWindow) {
        FWindow = nullptr;
        return;
    }
    if (control == FHintControl)
        CancelHint();
}

THintWindow* THintService::HintWindow() const
{
    return FWindow;
}

bool THintService::HintShowing() const
{
    return FWindow && FWindow->isVisible();
}

bool THintService::HintTimerActive() const
{
    return FShowTimer && FShowTimer->isActive();
}

int THintService::HintTimerInterval() const
{
    return FShowTimer ? FShowTimer->interval() : 0;
}

void THintService::FireHintTimerForTest()
{
    if (HintTimerActive())
        ActivateHint(FCursorPos);
}

void THintService::Shutdown()
{
    CancelHint();
    if (FWindow) {
        THintWindow* window = FWindow;
        FWindow = nullptr;
        Free(window);
    }
    FShowTimer.reset();
    FHideTimer.reset();
}
