// TControl: properties, their change notifications, message dispatch and the default
// message handlers.
#include "platform/gui/Controls.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/EditMenu.h"
#include "platform/gui/Menus.h"

#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Properties.h"
#include "platform/core/Timer.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QPointer>
#include <QTimerEvent>

// Puts a class-library control model on top of Qt widgets. Property setters compare the new value,
// store it and then announce it with a CM_ message through Perform, which runs WndProc and
// Dispatch on the caller's stack until a handler such as CMColorChanged reacts. Colour, font and
// hint settings flow down from the parent as long as the matching FParent flag is set. Size
// changes go through SetBounds, which applies the constraints and asks the parent to align, while
// AnchorTo works from a snapshot taken by UpdateAnchorRules. Teardown begins with
// StopToolkitEvents, so Qt objects stop calling a control that is going away.
Qt::CursorShape CursorShapeOf(TCursor cursor)
{
    switch (cursor) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSize:
    case crSizeAll: return Qt::SizeAllCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait: return Qt::WaitCursor;
    case crDrag:
    case crMultiDrag: return Qt::DragCopyCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    // crDefault has no case of its own and would land here, but SetCursor handles it before
    // calling this function.
    default: return Qt::ArrowCursor;
    }
}

// Controls_Drag.cpp: ends the drag of a control being freed, without its events.
void AbandonDragOf(const TControl* control);
// Controls_Input.cpp: from now on the window system's context requests that reach a Qt
// widget inside a control go to that control, and the mouse buttons and wheel turns that
// reach a Qt widget of a disabled control go on to its first enabled parent widget.
void WatchUserInput();

// The widget starts with no Qt parent. The owner is passed to TComponent alone; the visual parent
// comes later through SetParent.
TControl::TControl(TComponent* owner)
    : QWidget(nullptr), TComponent(owner), FFont(std::make_unique<TFont>()),
      FConstraints(std::make_unique<TSizeConstraints>(this))
{
    // The font reports its own changes here, so editing it in place still leads to CM_FONTCHANGED.
    // The control owns the font through a unique_ptr, which is why capturing this is enough.
    FFont->OnChange = [this](TObject*) { FontChanged(); };
    // Without tracking, Qt reports mouse moves only while a button is held, and WndProc passes
    // plain moves on to the hint service.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    WatchUserInput();
}

TControl::~TControl()
{
    // Deleted directly: the derived parts are gone already, and the widget's own destruction
    // (which clears the focus) is still to come.
    StopToolkitEvents();
    AbandonDragOf(this);
    // Owned components go while this widget is still whole.
    DestroyComponents();
    // The links to other objects are undone one by one while FParent, FTimers and the QWidget base
    // still exist; the parent is left last.
    FActionLink.reset();
    HintService->ControlDestroyed(this);
    if (MouseCapture())
        SetMouseCapture(false);
    // FTimers maps the caller's id to the Qt timer id, and Qt must be given the second. KillTimer
    // is not used here because it erases from the map being walked.
    for (const auto& [id, timer] : FTimers)
        killTimer(timer);
    FTimers.clear();
    if (FParent)
        FParent->RemoveControl(this);
}

// Cuts the Qt callbacks before the base class does its part. The destructor makes the same call
// for a control deleted without this step, and FToolkitEventsStopped turns the second call into a
// no-op.
void TControl::BeforeDestruction()
{
    StopToolkitEvents();
    TComponent::BeforeDestruction();
}

void TControl::StopToolkitEvents()
{
    if (FToolkitEventsStopped)
        return;
    FToolkitEventsStopped = true;
    Destroying();
    // Every connection a control makes has one of its own Qt objects as sender and the
    // control as context; the filters it installs watch the same objects. (Its own signals,
    // destroyed among them, stay: others watch it through them.)
    for (QObject* object : findChildren<QObject*>()) {
        // Drops only the connections that have this control as receiver; what other objects have
        // connected to the child stays. The search covers children at every depth, and removing a
        // filter that was not installed does nothing.
        object->disconnect(this);
        object->removeEventFilter(this);
    }
}

// Moves the control between parents: it leaves the old one, is reparented in Qt, enters the new
// one's list, and then takes over inherited settings and a place in the layout. Setting the
// present parent again does nothing.
void TControl::SetParent(TWinControl* parent)
{
    if (parent == FParent)
        return;
    if (parent == this)
        throw EInvalidOperation(QStringLiteral("A control cannot have itself as its parent"));
    if (FParent)
        FParent->RemoveControl(this);
    // Qt moves a reparented widget to (0, 0) and hides it, so the geometry is saved here and put
    // back, and show() below restores visibility when FVisible asks for it.
    const QRect bounds = geometry();
    setParent(parent);
    setGeometry(bounds);
    // A control taken out of its parent ends here: it stays hidden in Qt, though FVisible keeps
    // its value, and there is nothing to inherit from or align in.
    if (!parent)
        return;
    parent->InsertControl(this);
    if (FVisible)
        show();
    // Each of these handlers looks at its own FParent flag first, so settings the control was
    // given explicitly survive the move.
    Perform(CM_PARENTCOLORCHANGED, 0, 0);
    Perform(CM_PARENTFONTCHANGED, 0, 0);
    Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    // The anchors are measured against the new parent's size before alignment gets the chance to
    // move the control.
    UpdateAnchorRules();
    RequestAlign();
}

int TControl::Left() const
{
    return x();
}

int TControl::Top() const
{
    return y();
}

int TControl::Width() const
{
    return width();
}

int TControl::Height() const
{
    return height();
}

// Sets place and size together after applying the constraints, with negative sizes raised to 0.
// With a maximum width of 100, a request for 150 gives 100. AnchorTo and TSizeConstraints::Changed
// also come through here, so the limits hold for them too.
void TControl::SetBounds(int left, int top, int width, int height)
{
    // For a window, Left and Top place its frame and Width and Height size its client area:
    // a window manager's frame is unknown until the window is mapped, and this keeps stored
    // positions and sizes stable across runs.
    const QRect before = geometry();
    move(left, top);
    resize(std::max(0, FConstraints->ConstrainWidth(width)), std::max(0, FConstraints->ConstrainHeight(height)));
    // Bounds that change nothing stop here. This also ends the loop in which a parent aligning its
    // children sets the same bounds again and would be asked to align once more.
    if (geometry() == before)
        return;
    // A hidden widget hears of its new size only when shown; the class library's layout
    // and OnResize need it now.
    if (!isVisible())
        NotifySize();
    // Does nothing when the call came from AnchorTo, because FAnchoring is set then; the original
    // anchor snapshot must outlive the moves derived from it.
    UpdateAnchorRules();
    RequestAlign();
}

// Sends WM_SIZE once for each change of size: FNotifiedSize remembers the last size told, so a
// repeated call for the same size is silent.
void TControl::NotifySize()
{
    if (size() == FNotifiedSize)
        return;
    // Stored before the message goes out, so a handler that resizes the control again is compared
    // with the new size and not the old one.
    FNotifiedSize = size();
    Perform(WM_SIZE, 0, MakeMousePos(width(), height()));
}

TRect TControl::ClientRect() const
{
    return Rect(0, 0, ClientWidth(), ClientHeight());
}

TPoint TControl::ClientToScreen(TPoint point) const
{
    const QPoint global = mapToGlobal(QPoint(point.X, point.Y));
    return {global.x(), global.y()};
}

TPoint TControl::ScreenToClient(TPoint point) const
{
    const QPoint local = mapFromGlobal(QPoint(point.X, point.Y));
    return {local.x(), local.y()};
}

void TControl::SetVisible(bool value)
{
    // Even when FVisible already has this value it is passed on to Qt, whose own shown state can
    // differ from it. No message is sent and no alignment is requested.
    if (value == FVisible) {
        if (isWindow() || FParent)
            setVisible(value);
        return;
    }
    FVisible = value;
    if (isWindow() || FParent)
        setVisible(value);
    // WParam carries the new state, 1 for shown and 0 for hidden.
    Perform(CM_VISIBLECHANGED, value ? 1 : 0, 0);
    RequestAlign();
}

// Reads the control's own setting. Qt sets this attribute only for a widget disabled explicitly,
// so a control inside a disabled parent still answers true.
bool TControl::Enabled() const
{
    return !testAttribute(Qt::WA_ForceDisabled);
}

void TControl::SetEnabled(bool value)
{
    if (value == Enabled())
        return;
    if (!value) {
        // Moving the focus can run handlers that free this control or change its enabled state.
        // Both are checked before going on, and the guarded pointer must be tested first.
        QPointer<TControl> self(this);
        LeaveFocusToForm();
        if (!self || value == Enabled())
            return;
    }
    setEnabled(value);
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::LeaveFocusToForm()
{
    // Qt would hand the focus of a widget it disables to the next one in the chain, which
    // would take the user's next keys (an editor selects its text on entry, a list moves on
    // an arrow key); a disabled parent's child loses it to none, and the form never hears of
    // the change. So the form takes it first, as its own.
    QWidget* window = this->window();
    // A control that is itself the window has no form above it to take the focus.
    if (window == this)
        return;
    // Only a focus on this control or on a widget inside it has to move; a focus elsewhere in the
    // window is left alone.
    QWidget* focused = window->focusWidget();
    if (!focused || (focused != this && !isAncestorOf(focused)))
        return;
    if (auto* form = dynamic_cast<TCustomForm*>(GetParentForm(this)); form && form != this) {
        form->DefocusControl(this);
        return;
    }
    // Reached when no other form was found above the control. A disabled window cannot take the
    // focus, so then it is simply cleared.
    if (window->isEnabled())
        window->setFocus(Qt::OtherFocusReason);
    else
        focused->clearFocus();
}

void TControl::SetCaption(const QString& value)
{
    if (value == FCaption)
        return;
    FCaption = value;
    if (isWindow())
        setWindowTitle(value);
    Perform(CM_TEXTCHANGED, 0, 0);
}

// A different colour set explicitly ends the inheritance from the parent. The same colour returns
// early and leaves FParentColor as it was.
void TControl::SetColor(TColor value)
{
    if (value == FColor)
        return;
    FColor = value;
    FParentColor = false;
    Perform(CM_COLORCHANGED, 0, 0);
}

// Switching this on fetches the parent's colour at once through CMParentColorChanged; switching it
// off keeps the present colour.
void TControl::SetParentColor(bool value)
{
    if (value == FParentColor)
        return;
    FParentColor = value;
    if (value && FParent)
        Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

// A font change made by the program ends the inheritance, while one copied by CMParentFontChanged
// does not; FUpdatingFromParent tells the two apart.
void TControl::FontChanged()
{
    if (!FUpdatingFromParent)
        FParentFont = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool value)
{
    if (value == FParentFont)
        return;
    FParentFont = value;
    if (value && FParent)
        Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetShowHint(bool value)
{
    // Cleared before the comparison, unlike in SetColor: setting the value the control already has
    // still ends the inheritance.
    FParentShowHint = false;
    if (value == FShowHint)
        return;
    FShowHint = value;
    Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool value)
{
    if (value == FParentShowHint)
        return;
    FParentShowHint = value;
    if (value && FParent)
        Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor value)
{
    if (value == FCursor)
        return;
    FCursor = value;
    // With no cursor of its own, a Qt widget shows its parent's, so the default is not turned into
    // an arrow here.
    if (value == crDefault)
        unsetCursor();
    else
        setCursor(QCursor(CursorShapeOf(value)));
    Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetPopupMenu(TComponent* value)
{
    SetNotifiedField(FPopupMenu, value);
}

void TControl::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // The menu is not owned through this field, so the pointer has to be cleared when the menu
    // goes away; WMContextMenu would otherwise use a freed object.
    if (operation == opRemove && component == FPopupMenu)
        FPopupMenu = nullptr;
}

TBasicAction* TControl::Action() const
{
    return FActionLink ? FActionLink->Action() : nullptr;
}

void TControl::SetAction(TBasicAction* value)
{
    // Removing the action drops the link and the style bit. Caption, OnClick and the other
    // properties copied by ActionChange keep their values.
    if (!value) {
        FActionLink.reset();
        FControlStyle &= ~unsigned(csActionClient);
        return;
    }
    FControlStyle |= csActionClient;
    // The link is created once, of the class GetActionLinkClass names, and serves later actions as
    // well.
    if (!FActionLink)
        FActionLink.reset(GetActionLinkClass()(this));
    FActionLink->SetAction(value);
    // The action's loading state becomes CheckDefaults, so during loading the action fills in only
    // what the control has not set itself.
    ActionChange(value, value->IsLoading());
}

TControlActionLinkClass TControl::GetActionLinkClass() const
{
    return &NewActionLink<TControlActionLink>;
}

// Copies the action's properties to the control. With CheckDefaults a property is taken only if
// the control still has its default, and a caption equal to the name counts as one. A control
// Button1 captioned "Save" keeps "Save" during loading, but takes the action's caption when
// CheckDefaults is false.
void TControl::ActionChange(TObject* Sender, bool CheckDefaults)
{
    auto* action = dynamic_cast<TCustomAction*>(Sender);
    if (!action)
        return;
    if (!CheckDefaults || Caption().isEmpty() || Caption() == Name())
        SetCaption(action->Caption());
    if (!CheckDefaults || Enabled())
        SetEnabled(action->Enabled());
    if (!CheckDefaults || Hint().isEmpty())
        SetHint(action->Hint());
    if (!CheckDefaults || Visible())
        SetVisible(action->Visible());
    if (!CheckDefaults || !OnClick)
        OnClick = ActionClickHandler(action);
    if (!CheckDefaults || FHelpContext == 0)
        SetHelpContext(action->HelpContext());
    if (!CheckDefaults || FHelpKeyword.isEmpty())
        SetHelpKeyword(action->HelpKeyword());
    if (!CheckDefaults || FHelpType == htContext)
        SetHelpType(action->HelpType());
}

bool TControl::ExecuteAction(TBasicAction*)
{
    return false;
}

void TControl::SetAlign(TAlign value)
{
    if (value == FAlign)
        return;
    const TAlign old = FAlign;
    FAlign = value;
    if (old != alNone || value != alNone)
        RequestAlign();
    // Once alignment no longer places the control, the spot where it stands becomes the starting
    // point for its anchors.
    if (value == alNone)
        UpdateAnchorRules();
}

void TControl::SetAnchors(TAnchors value)
{
    if (value == FAnchors)
        return;
    FAnchors = value;
    UpdateAnchorRules();
}

// Records the control's bounds and the parent's size as the base for AnchorTo. It is skipped while
// anchoring or the parent's alignment moves the control, since derived places would then replace
// the intended one, and during loading, after which Loaded takes the snapshot.
void TControl::UpdateAnchorRules()
{
    if (FAnchoring || !FParent || FParent->FAligning || IsLoading())
        return;
    FAnchorOrigin = geometry();
    FAnchorParentOrigin = FParent->size();
}

void TControl::AnchorTo(QSize parentSize)
{
    // Anchored to the left and top only, the place does not depend on the parent's size (and
    // may have been set by a parent that places its children itself).
    if (FAlign != alNone || IsLoading() || FAnchors == (AnchorBit(akLeft) | AnchorBit(akTop)))
        return;
    // An empty size means the parent had no width or no height when the snapshot was taken, and
    // differences from it would throw the control far off.
    if (FAnchorParentOrigin.isEmpty()) {
        // Anchors measure from a parent that had a size: take the first real one.
        FAnchorOrigin = geometry();
        FAnchorParentOrigin = parentSize;
        return;
    }
    // Differences are taken from the snapshot and not from the last size, so halves lost in
    // rounding do not add up, and a control squeezed to 0 regains its size when the parent grows
    // back.
    const int dw = parentSize.width() - FAnchorParentOrigin.width();
    const int dh = parentSize.height() - FAnchorParentOrigin.height();
    int left = FAnchorOrigin.x();
    int top = FAnchorOrigin.y();
    int width = FAnchorOrigin.width();
    int height = FAnchorOrigin.height();
    const bool anchorLeft = FAnchors & AnchorBit(akLeft);
    const bool anchorRight = FAnchors & AnchorBit(akRight);
    const bool anchorTop = FAnchors & AnchorBit(akTop);
    const bool anchorBottom = FAnchors & AnchorBit(akBottom);
    // Say the parent grows from 200 to 260, so dw is 60, and the control has left 10 and width 80.
    // Both anchors give width 140; right alone gives left 70; neither gives left 40, which drifts
    // with the middle. Left alone changes nothing. The vertical direction works the same way.
    if (anchorLeft && anchorRight)
        width = std::max(0, width + dw);
    else if (anchorRight)
        left += dw;
    else if (!anchorLeft)
        left += dw / 2;
    if (anchorTop && anchorBottom)
        height = std::max(0, height + dh);
    else if (anchorBottom)
        top += dh;
    else if (!anchorTop)
        top += dh / 2;
    // Keeps the UpdateAnchorRules call inside SetBounds from replacing the snapshot.
    FAnchoring = true;
    SetBounds(left, top, width, height);
    FAnchoring = false;
}

void TControl::RequestAlign()
{
    if (FParent)
        FParent->AlignControl(this);
}

void TControl::SetControlStyle(TControlStyle value)
{
    FControlStyle = value;
    // Tells Qt that the control paints all its pixels, so Qt does not erase the background first.
    // SetAction changes FControlStyle directly, which is enough because csActionClient has no
    // matching Qt attribute.
    setAttribute(Qt::WA_OpaquePaintEvent, (value & csOpaque) != 0);
}

void TControl::SetName(const QString& name)
{
    TComponent::SetName(name);
    setObjectName(name);
}

void TControl::Loaded()
{
    TComponent::Loaded();
    // Comes after the base call because UpdateAnchorRules does nothing while IsLoading still
    // holds.
    UpdateAnchorRules();
}

void TControl::Invalidate()
{
    // No part of the buffer counts as fresh any more. The painting itself is only queued, and Qt
    // merges several updates into one.
    FBufferFresh = QRegion();
    update();
}

void TControl::Repaint()
{
    FBufferFresh = QRegion();
    // A direct repaint() from within painting would recurse, so the request is queued instead.
    if (FPainting)
        update();
    else
        repaint();
}

void TControl::BringToFront()
{
    raise();
}

void TControl::SendToBack()
{
    lower();
}

// Starts a timer under the caller's id, replacing one already running under it. Intervals shorter
// than UserTimerMinimum are raised to it, and each tick arrives as WM_TIMER with the id in WParam.
void TControl::SetTimer(unsigned id, int milliseconds)
{
    KillTimer(id);
    const int timer = startTimer(std::max(milliseconds, UserTimerMinimum));
    // Qt returns 0 when it cannot start a timer; then no entry is made and a later KillTimer finds
    // nothing to do.
    if (timer != 0)
        FTimers[id] = timer;
}

void TControl::KillTimer(unsigned id)
{
    const auto found = FTimers.find(id);
    if (found == FTimers.end())
        return;
    killTimer(found->second);
    FTimers.erase(found);
}

void TControl::timerEvent(QTimerEvent* event)
{
    for (const auto& [id, timer] : FTimers)
        if (timer == event->timerId()) {
            Perform(WM_TIMER, id, 0);
            // Leaves the loop at once, because the handler may have called SetTimer or KillTimer
            // and changed the map being walked.
            return;
        }
    // Timers not started through SetTimer belong to Qt or to the base class.
    QWidget::timerEvent(event);
}

// ---------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------

qintptr TControl::Perform(unsigned msg, quintptr wparam, qintptr lparam)
{
    // Delivery is immediate and can nest: a handler may call Perform again, or even free the
    // control, before this call returns. PostMessage is the deferred way.
    TMessage message;
    message.Msg = msg;
    message.WParam = wparam;
    message.LParam = lparam;
    WndProc(message);
    return message.Result;
}

// Queues a message for later delivery on the UI side. True means it was queued, not that it was
// handled; a null control gives false.
bool PostMessage(TControl* control, unsigned msg, quintptr wparam, qintptr lparam)
{
    if (!control)
        return false;
    bool key = false;
    switch (msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR: key = true; break;
    default: break;
    }
    // The guarded pointer forgets the control when it is destroyed; a control in its
    // destructor (before the pointer is cleared) takes no messages either.
    PostToUi([target = QPointer<TControl>(control), msg, wparam, lparam, key] {
        if (!target || target->IsDestroying())
            return;
        // A key for a windowed control is first offered as CN_BASE + msg, and a nonzero result
        // means it has been used up. That first delivery may free the control, so the pointer is
        // tested again before the plain message follows.
        if (key && dynamic_cast<TWinControl*>(target.data())) {
            if (target->Perform(CN_BASE + msg, wparam, lparam) != 0 || !target || target->IsDestroying())
                return;
        }
        target->Perform(msg, wparam, lparam);
    });
    return true;
}

void TControl::WndProc(TMessage& message)
{
    // One offset serves all three buttons because their codes are spaced alike: with the Windows
    // numbering, WM_RBUTTONDBLCLK 0x206 becomes WM_RBUTTONDOWN 0x204. The rewrite comes before the
    // switch, so a converted left double click is treated there as a press.
    if (message.Msg >= WM_MOUSEFIRST && message.Msg <= WM_MOUSELAST) {
        // Without csDoubleClicks a double click is another press.
        if (!(FControlStyle & csDoubleClicks)
            && (message.Msg == WM_LBUTTONDBLCLK || message.Msg == WM_RBUTTONDBLCLK || message.Msg == WM_MBUTTONDBLCLK))
            message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
        switch (message.Msg) {
        case WM_MOUSEMOVE: HintService->HintMouseMessage(this, message); break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // An automatic drag takes the press: the control's own mouse handling never sees it.
            if (FDragMode == dmAutomatic && !IsDesigning() && !Dragging()) {
                // Returns before csLButtonDown is set and before Dispatch, so no press is recorded
                // for a drag.
                BeginDrag(false);
                return;
            }
            FControlState |= csLButtonDown;
            break;
        case WM_LBUTTONUP: FControlState &= ~unsigned(csLButtonDown); break;
        default: break;
        }
    }
    Dispatch(message);
}

// Sends each message to its handler method by number. Numbers without a case go to DefaultHandler,
// which answers 0.
void TControl::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case CM_MOUSEENTER: CMMouseEnter(message); break;
    case CM_MOUSELEAVE: CMMouseLeave(message); break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(message); break;
    case CM_VISIBLECHANGED: CMVisibleChanged(message); break;
    case CM_TEXTCHANGED: CMTextChanged(message); break;
    case CM_COLORCHANGED: CMColorChanged(message); break;
    case CM_FONTCHANGED: CMFontChanged(message); break;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(message); break;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(message); break;
    case CM_SHOWHINTCHANGED: CMShowHintChanged(message); break;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(message); break;
    case CM_CURSORCHANGED: CMCursorChanged(message); break;
    case CM_HINTSHOW: CMHintShow(message); break;
    case CM_FOCUSCHANGED: CMFocusChanged(message); break;
    case CM_DIALOGKEY: CMDialogKey(message); break;
    case CM_DIALOGCHAR: CMDialogChar(message); break;
    case CM_WANTSPECIALKEY: CMWantSpecialKey(message); break;
    case CM_SYSCOLORCHANGE: CMSysColorChange(message); break;
    case CM_CANCELMODE: CMCancelMode(message); break;
    case CM_HITTEST: CMHitTest(message); break;
    case CM_DESIGNHITTEST: CMDesignHitTest(message); break;
    case CM_BUTTONPRESSED: CMButtonPressed(message); break;
    case CM_STYLECHANGED: CMStyleChanged(message); break;
    case CM_MOUSEWHEEL: CMMouseWheel(message); break;
    case WM_PAINT: WMPaint(message); break;
    case WM_ERASEBKGND: WMEraseBkgnd(message); break;
    case WM_SIZE: WMSize(message); break;
    case WM_MOVE: WMMove(message); break;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(message); break;
    case WM_NCHITTEST: WMNCHitTest(message); break;
    case WM_LBUTTONDOWN: WMLButtonDown(message); break;
    case WM_LBUTTONUP: WMLButtonUp(message); break;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(message); break;
    case WM_RBUTTONDOWN: WMRButtonDown(message); break;
    case WM_RBUTTONUP: WMRButtonUp(message); break;
    case WM_RBUTTONDBLCLK: WMRButtonDblClk(message); break;
    case WM_MBUTTONDOWN: WMMButtonDown(message); break;
    case WM_MBUTTONUP: WMMButtonUp(message); break;
    case WM_MBUTTONDBLCLK: WMMButtonDblClk(message); break;
    case WM_MOUSEMOVE: WMMouseMove(message); break;
    case WM_MOUSEWHEEL: WMMouseWheel(message); break;
    case WM_CONTEXTMENU: WMContextMenu(message); break;
    case WM_CANCELMODE: WMCancelMode(message); break;
    case WM_CAPTURECHANGED: WMCaptureChanged(message); break;
    case WM_TIMER: WMTimer(unsigned(message.WParam)); break;
    default: DefaultHandler(message); break;
    }
}

void TControl::DefaultHandler(TMessage& message)
{
    message.Result = 0;
    // WM_SETREDRAW False holds back every repaint of the control until True comes.
    if (message.Msg == WM_SETREDRAW)
        setUpdatesEnabled(message.WParam != 0);
}

// ---------------------------------------------------------------------------------------
// TSizeConstraints
// ---------------------------------------------------------------------------------------

int TSizeConstraints::Constrain(int value, int minimum, int maximum)
{
    // A limit of 0 means no limit. With minimum 50 and maximum 0, a value of 30 becomes 50 and 400
    // stays as it is.
    if (minimum > 0 && value < minimum)
        return minimum;
    if (maximum > 0 && value > maximum)
        return maximum;
    return value;
}

void TSizeConstraints::SetLimit(int& field, int value)
{
    // Negative limits become 0 and so remove the limit. The comparison comes afterwards, so going
    // from 0 to -5 changes nothing.
    value = std::max(0, value);
    if (field == value)
        return;
    field = value;
    Changed();
}

void TSizeConstraints::Changed()
{
    // Setting the control's present bounds again makes SetBounds clamp them to the new limits; if
    // they already fit, it returns early.
    if (FControl && !FControl->IsLoading())
        FControl->SetBounds(FControl->Left(), FControl->Top(), FControl->Width(), FControl->Height());
}

void TSizeConstraints::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TSizeConstraints*>(source)) {
        FMinWidth = other->FMinWidth;
        FMaxWidth = other->FMaxWidth;
        FMinHeight = other->FMinHeight;
        FMaxHeight = other->FMaxHeight;
        // Called once after all four limits are in place, so the control is not resized against a
        // mix of old and new ones. FControl stays, as the limits still belong to the same control.
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

// Tells the parent first, with this control as LParam, and the parent does the same further up. A
// nonzero LParam thus marks a message that came from a child, and OnMouseEnter fires only on the
// control that was entered itself. CMMouseLeave mirrors this.
void TControl::CMMouseEnter(TMessage& message)
{
    if (FParent)
        FParent->Perform(CM_MOUSEENTER, 0, qintptr(this));
    if (message.LParam == 0 && OnMouseEnter)
        OnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage& message)
{
    if (FParent)
        FParent->Perform(CM_MOUSELEAVE, 0, qintptr(this));
    if (message.LParam == 0 && OnMouseLeave)
        OnMouseLeave(this);
}

void TControl::CMEnabledChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMVisibleChanged(TMessage&)
{
}

void TControl::CMTextChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMColorChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMFontChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMParentColorChanged(TMessage&)
{
    if (!FParentColor || !FParent)
        return;
    SetColor(FParent->Color());
    // SetColor clears the flag when the colour changes, so it is set again to keep following the
    // parent.
    FParentColor = true;
}

void TControl::CMParentFontChanged(TMessage&)
{
    if (!FParentFont || !FParent)
        return;
    // Assigning the font calls back into FontChanged, which would otherwise take this for a change
    // by the program and end the inheritance.
    FUpdatingFromParent = true;
    FFont->Assign(FParent->Font());
    FUpdatingFromParent = false;
}

void TControl::CMShowHintChanged(TMessage&)
{
}

void TControl::CMParentShowHintChanged(TMessage&)
{
    if (!FParentShowHint || !FParent)
        return;
    SetShowHint(FParent->ShowHint());
    // SetShowHint clears this flag on every call, even when the value is unchanged.
    FParentShowHint = true;
}

void TControl::CMCursorChanged(TMessage&)
{
}

void TControl::CMHintShow(TMessage& message)
{
    message.Result = 0;
}

void TControl::CMFocusChanged(TMessage&)
{
}

void TControl::CMDialogKey(TMessage& message)
{
    message.Result = 0;
}

void TControl::CMDialogChar(TMessage& message)
{
    message.Result = 0;
}

void TControl::CMWantSpecialKey(TMessage& message)
{
    message.Result = 0;
}

void TControl::CMSysColorChange(TMessage&)
{
}

void TControl::CMCancelMode(TMessage&)
{
    if (MouseCapture())
        SetMouseCapture(false);
}

void TControl::CMHitTest(TMessage& message)
{
    message.Result = HTCLIENT;
}

void TControl::CMDesignHitTest(TMessage& message)
{
    message.Result = 0;
}

void TControl::CMButtonPressed(TMessage& message)
{
    DefaultHandler(message);
}

void TControl::CMStyleChanged(TMessage& message)
{
    DefaultHandler(message);
    Invalidate();
}

void TControl::CMMouseWheel(TMessage& message)
{
    const TShiftState shift = KeysToShiftState(unsigned(message.WParam & 0xFFFF));
    // The wheel turn is a signed number in the upper 16 bits, and the cast keeps its sign: 0xFF88
    // gives -120, not 65416.
    const int delta = qint16((message.WParam >> 16) & 0xFFFF);
    // A turn this control does not use climbs from parent to parent until one takes it; at the top
    // the result is 0.
    if (DoMouseWheel(shift, delta, MousePos(message.LParam)))
        message.Result = 1;
    else
        message.Result = FParent ? FParent->Perform(CM_MOUSEWHEEL, message.WParam, message.LParam) : 0;
}

void TControl::WMPaint(TMessage& message)
{
    // WParam carries the device context to paint on; without one nothing is painted.
    if (HDC dc = reinterpret_cast<HDC>(message.WParam))
        PaintWindow(dc);
    message.Result = 0;
}

void TControl::PaintWindow(HDC)
{
}

void TControl::WMEraseBkgnd(TMessage& message)
{
    message.Result = 0;
}

void TControl::WMSize(TMessage&)
{
    // Size changes during loading do not raise OnResize.
    if (!IsLoading())
        Resize();
}

void TControl::WMMove(TMessage&)
{
}

void TControl::WMWindowPosChanged(TMessage&)
{
}

void TControl::WMNCHitTest(TMessage& message)
{
    message.Result = HTCLIENT;
}

void TControl::WMContextMenu(TMessage& message)
{
    message.Result = 0;
    // A disabled control's request is its parent's, as a click on a disabled window is.
    if (!TakesUserInput(this)) {
        if (FParent)
            message.Result = FParent->Perform(WM_CONTEXTMENU, message.WParam, message.LParam);
        return;
    }
    const TPoint asked = MousePos(message.LParam);
    // A request from the keyboard has no mouse position and carries the marker AtTheFocus instead.
    // The marker is handed on unconverted, so OnContextPopup and the parents can recognise it as
    // well.
    const bool fromKey = asked == AtTheFocus;
    bool handled = false;
    // The OnContextPopup handler may free this control. The handled branch below touches only the
    // message and local variables, so it may run before the pointer is tested.
    QPointer<TControl> self(this);
    DoContextPopup(fromKey ? asked : ScreenToClient(asked), handled);
    if (handled) {
        message.Result = 1;
        return;
    }
    if (!self)
        return;
    // From a key the menu opens at the control itself, its client area's top-left corner.
    const TPoint at = fromKey ? ClientToScreen(TPoint {0, 0}) : asked;
    if (auto* menu = dynamic_cast<TPopupMenu*>(FPopupMenu); menu && menu->AutoPopup()) {
        // Set before the menu opens, so its item handlers can tell which control it was opened
        // for.
        menu->SetPopupComponent(this);
        menu->Popup(at.X, at.Y);
        message.Result = 1;
        return;
    }
    // Without a popup menu that opens by itself, a control that offers text editing at this point
    // gets the edit menu instead.
    if (auto* target = dynamic_cast<IEditMenuTarget*>(this); target && target->EditsAt(asked)) {
        ShowEditMenu(this, target, at);
        message.Result = 1;
        return;
    }
    // Neither handled nor answered with a menu of its own: the parent is asked the same, up
    // to the form, as a window passes the request it does not take to its parent window.
    if (FParent)
        message.Result = FParent->Perform(WM_CONTEXTMENU, message.WParam, message.LParam);
}

void TControl::DoContextPopup(TPoint mousePos, bool& handled)
{
    if (OnContextPopup)
        OnContextPopup(this, mousePos, handled);
}

void TControl::WMCancelMode(TMessage&)
{
}

void TControl::WMCaptureChanged(TMessage&)
{
}

void TControl::WMTimer(unsigned)
{
}

void TControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

// Registers the classes with their properties for access by name. Base classes come before the
// classes built on them: TControl, then TWinControl, then TCustomControl.
void RegisterPlatformGuiClasses()
{
    RegisterImgListClasses();
    RegisterActnListClasses();
    RegisterClass<TSizeConstraints, TPersistent>()
        .Persistent()
        .Property("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight)
        .Default(0)
        .Property("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth)
        .Default(0)
        .Property("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight)
        .Default(0)
        .Property("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth)
        .Default(0);
    // Only place, size, constraints, cursor and hint are registered at this level; Caption, Color
    // and the other properties are not. Cursor goes through two small functions that convert
    // between TCursor and int.
    RegisterClass<TControl, TComponent>()
        .Component()
        .Property("Left", &TControl::Left, &TControl::SetLeft)
        .Property("Top", &TControl::Top, &TControl::SetTop)
        .Property("Width", &TControl::Width, &TControl::SetWidth)
        .Property("Height", &TControl::Height, &TControl::SetHeight)
        .Object("Constraints", "TSizeConstraints", &TControl::Constraints, &TControl::SetConstraints)
        .Property("Cursor", TPropertyKind::Integer, "TCursor", [](const TControl* control) { return int(control->Cursor()); },
                  [](TControl* control, int value) { control->SetCursor(TCursor(value)); })
        .Default(int(crDefault))
        .Property("Hint", &TControl::Hint, &TControl::SetHint);
    RegisterClass<TWinControl, TControl>().Component();
    RegisterClass<TCustomControl, TWinControl>().Component();
    RegisterClass<TGraphicControl, TControl>().Component();
}

QFont QtFontOf(const TFont* font)
{
    QFont result(font->Name());
    // The sign of the height is dropped, so -13 and 13 both give 13 pixels. Qt accepts only sizes
    // above 0, so a height of 0 becomes 1.
    result.setPixelSize(std::max(1, std::abs(font->Height())));
    result.setBold(HasFontStyle(font->Style(), fsBold));
    result.setItalic(HasFontStyle(font->Style(), fsItalic));
    result.setUnderline(HasFontStyle(font->Style(), fsUnderline));
    result.setStrikeOut(HasFontStyle(font->Style(), fsStrikeOut));
    return result;
}

QColor QtColorOf(TColor color)
{
    // A COLORREF keeps red in its lowest byte, the reverse of the usual RRGGBB order, so the
    // channels are taken out one by one: 0x0000FF gives pure red. The result is fully opaque.
    const COLORREF rgb = ColorToColorRef(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}
