// Qt events into the class library's messages: mouse, wheel, keys, focus, enter/leave,
// size and paint; and the default mouse and key handlers.
#include "platform/gui/Controls.h"
#include "platform/gui/StdCtrlsQt.h"
#include "platform/gui/ActnList.h"

#include "platform/core/Application.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gui/FormFrame.h"
#include "platform/gui/Forms.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <QGuiApplication>

namespace {

// What the last input event said of the modifier keys and mouse buttons (GetKeyState).
struct TInputState {
    Qt::KeyboardModifiers Modifiers;
    Qt::MouseButtons Buttons;
    QPoint ScreenPos;
};

TInputState& InputState()
{
    static TInputState state;
    return state;
}

void NoteModifiers(Qt::KeyboardModifiers modifiers)
{
    InputState().Modifiers = modifiers;
}

void NoteButtons(Qt::MouseButtons buttons)
{
    InputState().Buttons = buttons;
}

unsigned MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    unsigned keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        keys |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        keys |= MK_CONTROL;
    return keys;
}

// Message offset of a button from the left button's messages.
int ButtonOffset(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton: return int(WM_RBUTTONDOWN - WM_LBUTTONDOWN);
    case Qt::MiddleButton: return int(WM_MBUTTONDOWN - WM_LBUTTONDOWN);
    default: return 0;
    }
}

} // namespace

short GetKeyState(int virtualKey)
{
    const TInputState& state = InputState();
    bool down = false;
    switch (virtualKey) {
    case VK_SHIFT: down = state.Modifiers & Qt::ShiftModifier; break;
    case VK_CONTROL: down = state.Modifiers & Qt::ControlModifier; break;
    case VK_MENU: down = state.Modifiers & Qt::AltModifier; break;
    case VK_LBUTTON: down = state.Buttons & Qt::LeftButton; break;
    case VK_RBUTTON: down = state.Buttons & Qt::RightButton; break;
    case VK_MBUTTON: down = state.Buttons & Qt::MiddleButton; break;
    default: break;
    }
    return down ? short(-128) : short(0);
}

TPoint MouseMessageScreenPos()
{
    const QPoint& at = InputState().ScreenPos;
    return {at.x(), at.y()};
}

TShiftState KeysToShiftState(unsigned keys)
{
    TShiftState shift = 0;
    if (keys & MK_SHIFT)
        shift |= ssShift;
    if (keys & MK_CONTROL)
        shift |= ssCtrl;
    if (keys & MK_LBUTTON)
        shift |= ssLeft;
    if (keys & MK_RBUTTON)
        shift |= ssRight;
    if (keys & MK_MBUTTON)
        shift |= ssMiddle;
    if (GetKeyState(VK_MENU) < 0)
        shift |= ssAlt;
    return shift;
}

TShiftState KeyDataToShiftState(qintptr keyData)
{
    TShiftState shift = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        shift |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        shift |= ssCtrl;
    if (keyData & KF_ALTDOWN_BIT)
        shift |= ssAlt;
    return shift;
}

TShiftState ModifiersToShiftState(Qt::KeyboardModifiers modifiers)
{
    TShiftState shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    if (modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    if (modifiers & Qt::AltModifier)
        shift |= ssAlt;
    return shift;
}

int VirtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers & Qt::KeypadModifier;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey; // the same codes
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return keypad ? VK_NUMPAD0 + (qtKey - Qt::Key_0) : qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return VK_MENU;
    case Qt::Key_Meta: return VK_LWIN;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Asterisk: return keypad ? VK_MULTIPLY : '8';
    case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Period: return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Comma: return keypad ? VK_DECIMAL : VK_OEM_COMMA;
    // The shifted digits of the US layout.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------------------
// Context requests of the window system
// ---------------------------------------------------------------------------------------

namespace {

// Sends the window system's context request to control as WM_CONTEXTMENU (see below).
bool AskContextMenu(TControl* control, QContextMenuEvent* request);

// Watches every event of the application for what the context requests need: a request that
// reaches a Qt widget inside a control goes to that control instead (so the widget's own
// menu never opens, whatever widget it is: a line edit, a text editor, a scroll bar, one
// made later by its control); and the popups shown since the last right press, so that a
// request after a press that opened a menu is dropped.
class TContextRequestRouter : public QObject {
public:
    // Whether a popup window showed since the window system's last right-button press.
    bool PopupSinceRightPress() const { return FPopupsShown != FPopupsAtRightPress; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->windowType() == Qt::Popup)
                ++FPopupsShown;
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The press reaches the window before any widget: its handlers have not run yet.
            if (watched->isWindowType() && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
                FPopupsAtRightPress = FPopupsShown;
            return false;
        case QEvent::ContextMenu: {
            // A control translates its own; a window of its own (a combo box's list) is no
            // part of the control that made it.
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget || qobject_cast<TControl*>(widget) || widget->isWindow())
                return false;
            TControl* control = nullptr;
            for (QWidget* w = widget->parentWidget(); w && !control; w = w->isWindow() ? nullptr : w->parentWidget())
                control = qobject_cast<TControl*>(w);
            if (!control)
                return false;
            bool used = false;
            Application->GuardedCall([&] { used = AskContextMenu(control, static_cast<QContextMenuEvent*>(event)); });
            return used;
        }
        default: return false;
        }
    }

private:
    unsigned FPopupsShown = 0;
    unsigned FPopupsAtRightPress = 0;
};

// Watches every event of the application for the mouse buttons and wheel turns that reach a
// Qt widget of a disabled control (the control's own widget, or one it hosts: an editor, a
// list's viewport, a scroll bar, a button): the widget's event filters and handlers never see
// them (a filter runs before Qt's own test of the enabled state, and a toolkit button keeps a
// disabled button's clicks to itself). Left unaccepted, the event goes on to the parent
// widget, so the first enabled parent takes it, as a disabled window lets clicks through.
class TDisabledInputStop : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel: break;
        default: return false;
        }
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (TakesUserInput(widget) || !InControl(widget))
            return false;
        if (event->type() == QEvent::Wheel) {
            // Qt hands a wheel turn on to the parent only in some cases: the first enabled
            // parent control is given it here, and its handlers pass it on to theirs.
            auto* wheel = static_cast<QWheelEvent*>(event);
            for (QWidget* w = widget->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
                auto* control = qobject_cast<TControl*>(w);
                if (!control || !TakesUserInput(control))
                    continue;
                QWheelEvent handed(control->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                    wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(),
                    wheel->inverted());
                QCoreApplication::sendEvent(control, &handed);
                break;
            }
            event->accept();
            return true;
        }
        event->ignore();
        return true;
    }

private:
    static bool InControl(const QWidget* widget)
    {
        for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
            if (qobject_cast<const TControl*>(w))
                return true;
        return false;
    }
};

// The router of the running application (made with the first control, with the stop beside
// it; a later application gets new ones).
QPointer<TContextRequestRouter> ContextRequestRouter;

} // namespace

void WatchUserInput()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (ContextRequestRouter || !application)
        return;
    auto* router = new TContextRequestRouter;
    router->setParent(application);
    application->installEventFilter(router);
    ContextRequestRouter = router;
    auto* stop = new TDisabledInputStop;
    stop->setParent(application);
    application->installEventFilter(stop);
}

namespace {

bool AskContextMenu(TControl* control, QContextMenuEvent* request)
{
    // A disabled control's request is its first enabled parent's (Qt's disabled buttons keep
    // the request to themselves, so it is handed on here).
    while (control && !TakesUserInput(control))
        control = control->Parent();
    request->accept();
    if (!control)
        return true;
    // The keys make their own request (TWinControl::WMKeyDown), whether or not the window
    // system also turns the menu key into one.
    if (request->reason() == QContextMenuEvent::Keyboard)
        return true;
    // The request comes with the right press, after its handlers ran; when they opened a
    // menu, that menu took the button's release and nothing more is asked.
    if (ContextRequestRouter && ContextRequestRouter->PopupSinceRightPress())
        return true;
    const QPoint at = request->globalPos();
    control->Perform(WM_CONTEXTMENU, quintptr(control), MakeMousePos(at.x(), at.y()));
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// TControl
// ---------------------------------------------------------------------------------------

bool TakesUserInput(const QWidget* widget)
{
    return widget->isEnabled();
}

bool IsUserInputEvent(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel: return true;
    default: return false;
    }
}

bool TControl::event(QEvent* event)
{
    // A control being destroyed translates nothing more. Qt's own answer for a disabled widget
    // ignores its keys, button presses and wheel turns, so Qt offers them to the parent; its
    // context request goes to the first enabled parent control (AskContextMenu). Moves still
    // reach it, for its hint.
    if (IsDestroying()
        || (IsUserInputEvent(event) && event->type() != QEvent::ContextMenu && !TakesUserInput(this)))
        return QWidget::event(event);
    bool result = false;
    Application->GuardedCall([&] { result = TranslateEvent(event); });
    return result;
}

bool TControl::TranslateEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint:
        PaintHandler(static_cast<QPaintEvent*>(event)->region());
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return TranslateMouseEvent(event);
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        NoteModifiers(wheel->modifiers());
        NoteButtons(wheel->buttons());
        const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
        const QPoint global = wheel->globalPosition().toPoint();
        const quintptr wparam = (quintptr(quint16(qint16(delta))) << 16) | MouseKeys(wheel->buttons(), wheel->modifiers());
        // An unhandled wheel goes on to the parent through CM_MOUSEWHEEL, not through Qt.
        Perform(WM_MOUSEWHEEL, wparam, MakeMousePos(global.x(), global.y()));
        wheel->accept();
        return true;
    }
    case QEvent::Enter:
        Perform(CM_MOUSEENTER, 0, 0);
        return QWidget::event(event);
    case QEvent::Leave:
        HintService->ControlMouseLeft(this);
        Perform(CM_MOUSELEAVE, 0, 0);
        return QWidget::event(event);
    case QEvent::Resize:
        FBufferFresh = QRegion();
        NotifySize();
        return QWidget::event(event);
    case QEvent::Move:
        FBufferFresh = QRegion();
        Perform(WM_MOVE, 0, MakeMousePos(x(), y()));
        return QWidget::event(event);
    case QEvent::ContextMenu:
        return AskContextMenu(this, static_cast<QContextMenuEvent*>(event));
    case QEvent::ApplicationFontChange:
        Perform(CM_SYSFONTCHANGED, 0, 0);
        return QWidget::event(event);
    default:
        return QWidget::event(event);
    }
}

namespace {

// What the frame says of a screen point over control: the control's WM_NCHITTEST, handed on
// to its parent while the answer is HTTRANSPARENT (as a window that is transparent there
// lets the one below it answer).
int FrameHitTest(TControl* control, QPoint global)
{
    const qintptr pos = MakeMousePos(global.x(), global.y());
    for (TControl* c = control; c; c = c->Parent()) {
        const int hit = int(c->Perform(WM_NCHITTEST, 0, pos));
        if (hit != HTTRANSPARENT)
            return hit;
    }
    return HTNOWHERE;
}

// The control showing a sizing cursor over a band of its form's frame.
QPointer<TControl> SizingCursorControl;

void RestoreControlCursor()
{
    TControl* control = SizingCursorControl;
    SizingCursorControl = nullptr;
    if (!control)
        return;
    if (control->Cursor() == crDefault)
        control->unsetCursor();
    else
        control->setCursor(QCursor(CursorShapeOf(control->Cursor())));
}

// A band of the frame (a sizing answer of the hit test) shows its sizing cursor while the
// pointer rests on it, and a left press there sizes the form from those edges. True when the
// press was taken.
bool HandleFrameBand(TControl* control, QMouseEvent* mouse)
{
    const bool press = mouse->type() == QEvent::MouseButtonPress;
    if (press ? mouse->button() != Qt::LeftButton : mouse->buttons() != Qt::NoButton)
        return false;
    const int hit = FrameHitTest(control, mouse->globalPosition().toPoint());
    if (press) {
        auto* form = dynamic_cast<TCustomForm*>(GetParentForm(control));
        const Qt::Edges edges = SizingEdges(hit);
        if (!form || !form->isWindow() || !edges)
            return false;
        RestoreControlCursor();
        StartFormResize(form, edges, false);
        return true;
    }
    const TCursor cursor = SizingCursor(hit);
    if (SizingCursorControl && (SizingCursorControl != control || cursor == crDefault))
        RestoreControlCursor();
    if (cursor != crDefault) {
        control->setCursor(QCursor(CursorShapeOf(cursor)));
        SizingCursorControl = control;
    }
    return false;
}

} // namespace

bool TControl::TranslateMouseEvent(QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    NoteModifiers(mouse->modifiers());
    NoteButtons(mouse->buttons());
    InputState().ScreenPos = mouse->globalPosition().toPoint();
    if ((event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress) && !IsDesigning()
        && HandleFrameBand(this, mouse)) {
        event->accept();
        return true;
    }
    const QPoint position = mouse->position().toPoint();
    const unsigned keys = MouseKeys(mouse->buttons(), mouse->modifiers());
    const qintptr pos = MakeMousePos(position.x(), position.y());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        HintService->CancelHint();
        Perform(WM_LBUTTONDOWN + ButtonOffset(mouse->button()), keys, pos);
        break;
    case QEvent::MouseButtonDblClick:
        HintService->CancelHint();
        Perform(WM_LBUTTONDBLCLK + ButtonOffset(mouse->button()), keys, pos);
        break;
    case QEvent::MouseButtonRelease:
        Perform(WM_LBUTTONUP + ButtonOffset(mouse->button()), keys, pos);
        break;
    default:
        Perform(WM_MOUSEMOVE, keys, pos);
        break;
    }
    event->accept();
    return true;
}

namespace {

TControl* CaptureControl = nullptr;

} // namespace

TControl* GetCaptureControl()
{
    return CaptureControl;
}

bool TControl::MouseCapture() const
{
    return CaptureControl == this;
}

void TControl::SetMouseCapture(bool value)
{
    if (value == MouseCapture())
        return;
    if (value) {
        if (CaptureControl)
            CaptureControl->SetMouseCapture(false);
        CaptureControl = this;
        // While a button is down Qt already sends every mouse event to the pressed widget;
        // otherwise grab explicitly (where the platform can).
        if (!InputState().Buttons && isVisible() && QGuiApplication::platformName() != QLatin1String("offscreen"))
            grabMouse();
    } else {
        CaptureControl = nullptr;
        if (QWidget::mouseGrabber() == this)
            releaseMouse();
        Perform(WM_CAPTURECHANGED, 0, 0);
    }
}

void TControl::DoMouseDown(const TMessage& message, TMouseButton button, TShiftState shift)
{
    if (FControlStyle & csNoStdEvents)
        return;
    const TPoint pos = MousePos(message.LParam);
    MouseDown(button, KeysToShiftState(unsigned(message.WParam)) | shift, pos.X, pos.Y);
}

void TControl::DoMouseUp(const TMessage& message, TMouseButton button)
{
    if (FControlStyle & csNoStdEvents)
        return;
    const TPoint pos = MousePos(message.LParam);
    MouseUp(button, KeysToShiftState(unsigned(message.WParam)), pos.X, pos.Y);
}

void TControl::WMLButtonDown(TMessage& message)
{
    if (FControlStyle & csCaptureMouse)
        SetMouseCapture(true);
    if (FControlStyle & csClickEvents)
        FControlState |= csClicked;
    DoMouseDown(message, mbLeft, 0);
}

void TControl::WMLButtonDblClk(TMessage& message)
{
    if (FControlStyle & csCaptureMouse)
        SetMouseCapture(true);
    if (FControlStyle & csClickEvents)
        DblClick();
    DoMouseDown(message, mbLeft, ssDouble);
}

void TControl::WMLButtonUp(TMessage& message)
{
    if (FControlStyle & csCaptureMouse)
        SetMouseCapture(false);
    QPointer<TControl> self(this);
    if (FControlState & csClicked) {
        FControlState &= ~unsigned(csClicked);
        if (PtInRect(ClientRect(), MousePos(message.LParam)))
            Click();
    }
    if (self)
        DoMouseUp(message, mbLeft);
}

void TControl::WMRButtonDown(TMessage& message)
{
    DoMouseDown(message, mbRight, 0);
}

void TControl::WMRButtonUp(TMessage& message)
{
    DoMouseUp(message, mbRight);
}

void TControl::WMRButtonDblClk(TMessage& message)
{
    DoMouseDown(message, mbRight, ssDouble);
}

void TControl::WMMButtonDown(TMessage& message)
{
    DoMouseDown(message, mbMiddle, 0);
}

void TControl::WMMButtonUp(TMessage& message)
{
    DoMouseUp(message, mbMiddle);
}

void TControl::WMMButtonDblClk(TMessage& message)
{
    DoMouseDown(message, mbMiddle, ssDouble);
}

void TControl::WMMouseMove(TMessage& message)
{
    if (FControlStyle & csNoStdEvents)
        return;
    const TPoint pos = MousePos(message.LParam);
    MouseMove(KeysToShiftState(unsigned(message.WParam)), pos.X, pos.Y);
}

void TControl::WMMouseWheel(TMessage& message)
{
    message.Result = Perform(CM_MOUSEWHEEL, message.WParam, message.LParam);
}

void TControl::Click()
{
    TBasicAction* action = Action();
    if (OnClick && action && !IsActionClickHandler(OnClick, action)) {
        OnClick(this);
    } else if (action && !IsDesigning()) {
        FActionLink->Execute(this);
    } else if (OnClick) {
        const TNotifyEvent handler = OnClick;
        handler(this);
    }
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    constexpr int WheelDelta = 120;
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    if (handled)
        return true;
    FWheelAccumulator += wheelDelta;
    while (std::abs(FWheelAccumulator) >= WheelDelta) {
        const bool down = FWheelAccumulator < 0;
        FWheelAccumulator = std::abs(FWheelAccumulator) - WheelDelta;
        if (down) {
            FWheelAccumulator = -FWheelAccumulator;
            handled = DoMouseWheelDown(shift, mousePos);
        } else {
            handled = DoMouseWheelUp(shift, mousePos);
        }
    }
    return handled;
}

bool TControl::DoMouseWheelDown(TShiftState shift, TPoint mousePos)
{
    bool handled = false;
    if (OnMouseWheelDown)
        OnMouseWheelDown(this, shift, mousePos, handled);
    return handled;
}

bool TControl::DoMouseWheelUp(TShiftState shift, TPoint mousePos)
{
    bool handled = false;
    if (OnMouseWheelUp)
        OnMouseWheelUp(this, shift, mousePos, handled);
    return handled;
}

// ---------------------------------------------------------------------------------------
// TWinControl: keys and focus
// ---------------------------------------------------------------------------------------

bool TWinControl::TranslateEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        TranslateKeyPress(static_cast<QKeyEvent*>(event));
        event->accept();
        return true;
    case QEvent::KeyRelease:
        TranslateKeyRelease(static_cast<QKeyEvent*>(event));
        event->accept();
        return true;
    case QEvent::FocusIn: {
        const bool result = QWidget::event(event);
        if (IsControlFocusChange(event))
            Perform(WM_SETFOCUS, 0, 0);
        return result;
    }
    case QEvent::FocusOut: {
        const bool result = QWidget::event(event);
        if (IsControlFocusChange(event))
            Perform(WM_KILLFOCUS, 0, 0);
        return result;
    }
    default:
        return TControl::TranslateEvent(event);
    }
}

void TWinControl::TranslateKeyPress(QKeyEvent* event)
{
    NoteModifiers(event->modifiers());
    HintService->CancelHint();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool alt = modifiers & Qt::AltModifier;
    const bool control = modifiers & Qt::ControlModifier;
    const bool system = alt && !control; // Alt alone makes the WM_SYS messages
    const int key = VirtualKeyFromQtKey(event->key(), modifiers);
    qintptr keyData = 1;
    if (alt)
        keyData |= KF_ALTDOWN_BIT;
    if (event->isAutoRepeat())
        keyData |= KF_REPEAT_BIT;
    QPointer<TWinControl> self(this);
    if (key != 0) {
        if (Perform(system ? CN_SYSKEYDOWN : CN_KEYDOWN, quintptr(key), keyData) != 0)
            return; // a dialog key the form took: no characters follow
        if (!self)
            return;
        Perform(system ? WM_SYSKEYDOWN : WM_KEYDOWN, quintptr(key), keyData);
    }
    QString text = event->text();
    if (text.isEmpty() && system && ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')))
        text = QChar(key).toLower();
    if (control && !alt && key >= 'A' && key <= 'Z')
        text = QChar(key - 'A' + 1); // Ctrl+letter types the control character
    for (const QChar ch : text) {
        if (!self)
            return;
        if (Perform(system ? CN_SYSCHAR : CN_CHAR, ch.unicode(), keyData) != 0)
            continue;
        if (!self)
            return;
        Perform(system ? WM_SYSCHAR : WM_CHAR, ch.unicode(), keyData);
    }
}

void TWinControl::TranslateKeyRelease(QKeyEvent* event)
{
    NoteModifiers(event->modifiers());
    if (event->isAutoRepeat())
        return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool system = (modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier);
    const int key = VirtualKeyFromQtKey(event->key(), modifiers);
    if (key == 0)
        return;
    const qintptr keyData = qintptr(1) | (system ? KF_ALTDOWN_BIT : 0) | qintptr(0x80000000u);
    if (Perform(CN_KEYUP, quintptr(key), keyData) != 0)
        return;
    Perform(system ? WM_SYSKEYUP : WM_KEYUP, quintptr(key), keyData);
}

void TWinControl::CNKeyDown(TMessage& message)
{
    message.Result = 1;
    const int key = int(message.WParam);
    if (Perform(CM_CHILDKEY, message.WParam, qintptr(this)) != 0)
        return;
    int mask = 0;
    switch (key) {
    case VK_TAB: mask = DLGC_WANTTAB; break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: mask = DLGC_WANTARROWS; break;
    case VK_RETURN:
    case VK_EXECUTE:
    case VK_ESCAPE:
    case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
    default: break;
    }
    if (mask != 0 && Perform(CM_WANTSPECIALKEY, message.WParam, 0) == 0 && (Perform(WM_GETDLGCODE, 0, 0) & mask) == 0) {
        if (TWinControl* form = GetParentForm(this))
            if (form->Perform(CM_DIALOGKEY, message.WParam, message.LParam) != 0)
                return;
    }
    message.Result = 0;
}

void TWinControl::CNKeyUp(TMessage& message)
{
    message.Result = 0;
}

void TWinControl::CNChar(TMessage& message)
{
    message.Result = 1;
    if ((Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) == 0)
        if (TWinControl* form = GetParentForm(this))
            if (form->Perform(CM_DIALOGCHAR, message.WParam, message.LParam) != 0)
                return;
    message.Result = 0;
}

void TWinControl::CNSysKeyDown(TMessage& message)
{
    message.Result = 0;
}

void TWinControl::CNSysChar(TMessage& message)
{
    message.Result = 0;
    if (message.WParam != VK_SPACE)
        if (TWinControl* form = GetParentForm(this))
            message.Result = form->Perform(CM_DIALOGCHAR, message.WParam, message.LParam);
}

void TWinControl::CMChildKey(TMessage& message)
{
    message.Result = FParent ? FParent->Perform(CM_CHILDKEY, message.WParam, message.LParam) : 0;
}

bool TWinControl::DoKeyDown(TMessage& message)
{
    const TShiftState shift = KeyDataToShiftState(message.LParam);
    if (!(ControlStyle() & csNoStdEvents)) {
        WORD key = WORD(message.WParam);
        KeyDown(key, shift);
        message.WParam = key;
        if (key == 0)
            return true;
    }
    return false;
}

bool TWinControl::DoKeyPress(TMessage& message)
{
    if (!(ControlStyle() & csNoStdEvents)) {
        QChar key(char16_t(message.WParam));
        KeyPress(key);
        message.WParam = key.unicode();
        if (key.isNull())
            return true;
    }
    return false;
}

bool TWinControl::DoKeyUp(TMessage& message)
{
    const TShiftState shift = KeyDataToShiftState(message.LParam);
    if (!(ControlStyle() & csNoStdEvents)) {
        WORD key = WORD(message.WParam);
        KeyUp(key, shift);
        message.WParam = key;
        if (key == 0)
            return true;
    }
    return false;
}

bool IsControlFocusChange(const QEvent* event)
{
    return static_cast<const QFocusEvent*>(event)->reason() != Qt::PopupFocusReason;
}

bool IsContextMenuKey(int key, TShiftState shift)
{
    shift &= ssShift | ssCtrl | ssAlt;
    return (key == VK_APPS && !(shift & (ssCtrl | ssAlt))) || (key == VK_F10 && shift == ssShift);
}

bool SendContextMenuKey(TControl* control, int key, TShiftState shift)
{
    if (!IsContextMenuKey(key, shift))
        return false;
    QPointer<TControl> alive(control);
    return control->Perform(WM_CONTEXTMENU, quintptr(control), -1) != 0 || !alive;
}

void TWinControl::WMKeyDown(TMessage& message)
{
    if (DoKeyDown(message))
        return;
    if (SendContextMenuKey(this, int(message.WParam), KeyDataToShiftState(message.LParam)))
        return;
    DefaultHandler(message);
}

void TWinControl::WMSysKeyDown(TMessage& message)
{
    if (!DoKeyDown(message))
        DefaultHandler(message);
}

void TWinControl::WMKeyUp(TMessage& message)
{
    if (!DoKeyUp(message))
        DefaultHandler(message);
}

void TWinControl::WMSysKeyUp(TMessage& message)
{
    if (!DoKeyUp(message))
        DefaultHandler(message);
}

void TWinControl::WMChar(TMessage& message)
{
    if (!DoKeyPress(message))
        DefaultHandler(message);
}

void TWinControl::WMSysChar(TMessage& message)
{
    DefaultHandler(message);
}

void TWinControl::KeyDown(WORD& key, TShiftState shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(QChar& key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
}

void TWinControl::KeyUp(WORD& key, TShiftState shift)
{
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
}

void TWinControl::WMSetFocus(TMessage&)
{
    QPointer<TWinControl> self(this);
    Perform(CM_ENTER, 0, 0);
    if (!self)
        return;
    if (TWinControl* form = GetParentForm(this))
        form->Perform(CM_FOCUSCHANGED, 0, qintptr(this));
}

void TWinControl::WMKillFocus(TMessage&)
{
    Perform(CM_EXIT, 0, 0);
}

void TWinControl::CMEnter(TMessage&)
{
    DoEnter();
}

void TWinControl::CMExit(TMessage&)
{
    DoExit();
}

void TWinControl::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit)
        OnExit(this);
}

void TWinControl::WMGetDlgCode(TMessage& message)
{
    message.Result = 0;
}

// ---------------------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------------------

QRect TControl::VisibleBounds() const
{
    QRect bounds = rect();
    QPoint offset(0, 0); // a widget's place in this control's coordinates
    for (const QWidget* widget = this; widget && !widget->isWindow(); widget = widget->parentWidget()) {
        offset -= widget->pos();
        if (const QWidget* parent = widget->parentWidget())
            bounds &= QRect(offset, parent->size());
    }
    return bounds;
}

void TControl::PaintHandler(const QRegion& region)
{
    // The buffer covers what can be seen of the control, and what a grab asks for beyond
    // it, so a control far larger than its window (a label sized to a huge text) costs no
    // more than its window when it is shown.
    const QRect covered = (VisibleBounds() | region.boundingRect()) & rect();
    const QRegion painted = region & covered;
    if (painted.isEmpty())
        return;
    // Outside the region the buffer keeps what the control shows there from earlier paints,
    // as a window keeps its pixels: children that take colours from around themselves read it.
    const QPoint corner = covered.topLeft();
    if (FBufferRect != covered || FBuffer.size() != covered.size()) {
        FBuffer = QImage(covered.size(), QImage::Format_ARGB32_Premultiplied);
        FBuffer.fill(0);
        FBufferRect = covered;
    } else {
        QPainter clear(&FBuffer);
        clear.setCompositionMode(QPainter::CompositionMode_Source);
        clear.setClipRegion(painted.translated(-corner));
        clear.fillRect(FBuffer.rect(), Qt::transparent);
    }
    FBufferFresh = QRegion();
    HDC dc = CreateImageDC(&FBuffer);
    // The control's coordinates stay logical coordinates: its covered corner is the buffer's (0, 0).
    SetWindowOrgEx(dc, corner.x(), corner.y(), nullptr);
    SetSystemClip(dc, painted.translated(-corner));
    // The buffer is ours until the paint ends, also when a handler raises.
    struct TPaintScope {
        TControl* Control;
        HDC Dc;
        ~TPaintScope()
        {
            Control->FPainting = false;
            DeleteDC(Dc);
        }
    } scope{this, dc};
    FPainting = true;
    PaintBuffer(dc);
    FPainting = false;
    FBufferFresh = painted;
    QPainter painter(this);
    painter.drawImage(corner, FBuffer);
}

void TControl::PaintBuffer(HDC dc)
{
    Perform(WM_PAINT, quintptr(dc), 0);
}

void TWinControl::PaintBuffer(HDC dc)
{
    Perform(WM_ERASEBKGND, quintptr(dc), qintptr(dc));
    Perform(WM_PAINT, quintptr(dc), 0);
}

void TWinControl::WMEraseBkgnd(TMessage& message)
{
    HDC dc = reinterpret_cast<HDC>(message.WParam);
    HBRUSH brush = CreateSolidBrush(ColorToColorRef(Color()));
    FillRect(dc, ClientRect(), brush);
    DeleteObject(brush);
    message.Result = 1;
}

void TControl::PaintParentBackground(HDC dc)
{
    QWidget* parent = parentWidget();
    if (!parent || !IsLiveDeviceContext(dc))
        return;
    QImage* target = dc->Image();
    if (!target || target->isNull())
        return;
    // The parent paints its own face (no children) under this control into the DC's pixels,
    // with this control's (0, 0) at the DC's logical origin, within the DC's clip.
    // Only the visible part is asked of the parent (it paints a clipped face, so a repair
    // of a few pixels does not cost a whole face); render puts the source region's top-left
    // at the target offset.
    const TPoint origin = dc->Origin();
    const QRegion& visible = dc->VisibleRegion();
    const QRegion source = QRegion(geometry()) & visible.translated(x() - origin.X, y() - origin.Y);
    if (source.isEmpty())
        return;
    const QPoint shift = source.boundingRect().topLeft() - pos();
    QPainter painter(target);
    painter.setClipRegion(visible);
    if (auto* control = qobject_cast<TControl*>(parent);
        control && control->FBufferRect.contains(source.boundingRect()) && (source - control->FBufferFresh).isEmpty()) {
        painter.drawImage(QPoint(origin.X, origin.Y) + shift, control->FBuffer,
                          source.boundingRect().translated(-control->FBufferRect.topLeft()));
        return;
    }
    parent->render(&painter, QPoint(origin.X, origin.Y) + shift, source, QWidget::DrawWindowBackground);
}
