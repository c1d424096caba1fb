/*
 * Runs a form's life from its first show to its deferred deletion, and answers questions about the
 * screen. Showing and hiding meet in setVisible, which places the form, raises OnShow or OnHide
 * and then changes the window. Close asks CloseQuery, lets OnClose pick an action and carries it
 * out; the window manager's button gets there through closeEvent, and ShowModal polls for the
 * outcome. The border, style and icon setters feed WantedWindowFlags, which ApplyWindowFlags
 * applies in one place. TScreen takes sizes from Qt unless a test size is set.
 */
#include "platform/gui/Forms.h"

#include <algorithm>

#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Properties.h"
#include "platform/gdiplus/GdiPlusFacade.h"
#include "platform/gui/FormFrame.h"
#include "platform/gui/Menus.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

// Built before main runs, so its constructor must not need a running QApplication; the screen and
// font queries wait until they are called.
static TScreen ScreenInstance;
TScreen* Screen = &ScreenInstance;

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlag(Qt::Window, true);
    SetVisibleFlag(false);
    SetParentFont(false);
    SetParentColor(false);
}

void TCustomForm::SetActiveControl(TWinControl* control)
{
    if (control == FActiveControl)
        return;
    // Null is accepted and clears the field. A control outside this form, or one that cannot take
    // the focus, raises and leaves the old active control in place.
    if (control && (!ContainsControl(control) || !control->CanFocus()))
        throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
    FActiveControl = control;
    if (control && isVisible())
        control->SetFocus();
}

// Deals with two records that can differ, FActiveControl and Qt's focus widget. Each is given up
// when it is the control itself or lies inside it.
void TCustomForm::DefocusControl(TControl* control)
{
    if (FActiveControl && (FActiveControl == control || control->isAncestorOf(FActiveControl)))
        FActiveControl = nullptr;
    QWidget* focused = window()->focusWidget();
    if (!focused || (focused != control && !control->isAncestorOf(focused)))
        return;
    // The form's own focus-in tells every control of the change (CM_FOCUSCHANGED), so a
    // default button takes Enter again.
    if (isEnabled())
        setFocus(Qt::OtherFocusReason);
    else
        focused->clearFocus();
}

// LParam carries the newly focused control as a pointer. FActiveControl is set before the base
// handler runs, so whatever that calls already sees the new control.
void TCustomForm::CMFocusChanged(TMessage& message)
{
    auto* focused = reinterpret_cast<TWinControl*>(message.LParam);
    // The form focused itself has no active control.
    if (focused && focused != this && ContainsControl(focused))
        FActiveControl = focused;
    TWinControl::CMFocusChanged(message);
}

// GetKeyState is negative while a key is down, so >= 0 reads as not pressed. Tab and the arrows
// are handled here only without Alt; Alt combinations, Ctrl+Tab and other keys go on to the base
// class.
void TCustomForm::CMDialogKey(TMessage& message)
{
    if (GetKeyState(VK_MENU) >= 0) {
        switch (int(message.WParam)) {
        case VK_TAB:
            if (GetKeyState(VK_CONTROL) >= 0) {
                SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
                message.Result = 1;
                return;
            }
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            // The arrows ask the active control's parent for the next control, whereas Tab asks
            // the form. Without an active control the key gets no result and does not reach the
            // base handler either.
            if (FActiveControl && FActiveControl->Parent()) {
                FActiveControl->Parent()->SelectNext(FActiveControl, message.WParam == VK_RIGHT || message.WParam == VK_DOWN,
                                                     false);
                message.Result = 1;
            }
            return;
        default:
            break;
        }
    }
    TWinControl::CMDialogKey(message);
}

TCustomForm::~TCustomForm()
{
    // Following the pointer ends first, so no event filter or grab still uses the form while it
    // comes apart. OnDestroy is raised next, while the components and child controls still exist
    // for its handler.
    EndFormFollowingOf(this);
    BeforeDestruction();
    DestroyComponents();
    // The child controls go here, last inserted first, rather than in the base destructor:
    // children that hold the form (toolbars, the pager, the frame) may still reach it as a
    // form while they go.
    while (ControlCount() > 0)
        Free(Controls(ControlCount() - 1));
}

void TCustomForm::SetMenu(TMainMenu* value)
{
    SetNotifiedField(FMenu, value);
}

void TCustomForm::SetWindowMenu(TMenuItem* value)
{
    SetNotifiedField(FWindowMenu, value);
}

void TCustomForm::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == FMenu)
        FMenu = nullptr;
    if (component == FWindowMenu)
        FWindowMenu = nullptr;
}

void TCustomForm::SetBorderStyle(TBorderStyle value)
{
    FBorderStyle = value;
    // setFixedSize makes the minimum and maximum equal to the present size. A sizeable frame has
    // to lift both limits again, or the form would stay stuck at that size.
    if (FixedSizeFrame())
        setFixedSize(size());
    else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    ApplyWindowFlags();
}

void TCustomForm::SetBounds(int left, int top, int width, int height)
{
    const bool fixed = FixedSizeFrame();
    // Qt clamps a size to the limits, so a form fixed at 300 by 200 would ignore a new size of 400
    // by 250. The limits are lifted, the bounds set and the new size pinned.
    if (fixed) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    TWinControl::SetBounds(left, top, width, height);
    if (fixed)
        setFixedSize(size());
}

void TCustomForm::SetFormStyle(TFormStyle value)
{
    FFormStyle = value;
    ApplyWindowFlags();
}

void TCustomForm::SetBorderIcons(TBorderIcons value)
{
    FBorderIcons = value
        & (BorderIconBit(biSystemMenu) | BorderIconBit(biMinimize) | BorderIconBit(biMaximize) | BorderIconBit(biHelp));
    ApplyWindowFlags();
}

TCustomForm* TCustomForm::OwnerForm() const
{
    for (TComponent* owner = Owner(); owner; owner = owner->Owner())
        if (auto* form = dynamic_cast<TCustomForm*>(owner))
            return form;
    return nullptr;
}

Qt::WindowFlags TCustomForm::WantedWindowFlags() const
{
    const bool stayOnTop = FFormStyle == fsStayOnTop;
    // A stay-on-top form with an owner form becomes a tool window, tied to its owner by the
    // transient parent; one without an owner form asks to stay above other windows.
    Qt::WindowFlags flags = stayOnTop && OwnerForm() ? Qt::WindowFlags(Qt::Tool) : Qt::WindowFlags(Qt::Window);
    if (stayOnTop && !OwnerForm())
        flags |= Qt::WindowStaysOnTopHint;
    if (FBorderStyle == bsNone)
        return flags | Qt::FramelessWindowHint;
    // The default icons need no hints, as Qt gives a plain window its usual buttons.
    // CustomizeWindowHint turns those defaults off, so each wanted button is then named. Without
    // biSystemMenu only the title is left, whatever the other icons say.
    if (FBorderIcons != DefaultBorderIcons) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        const auto has = [&](TBorderIcon icon) { return (FBorderIcons & BorderIconBit(icon)) != 0; };
        if (has(biSystemMenu)) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (has(biMinimize))
                flags |= Qt::WindowMinimizeButtonHint;
            if (has(biMaximize))
                flags |= Qt::WindowMaximizeButtonHint;
            if (has(biHelp))
                flags |= Qt::WindowContextHelpButtonHint;
        }
    }
    return flags;
}

void TCustomForm::ApplyWindowFlags()
{
    // A form placed inside another control is no window.
    if (!isWindow())
        return;
    const Qt::WindowFlags flags = WantedWindowFlags();
    if (flags != FWindowFlags) {
        FWindowFlags = flags;
        const bool wasVisible = isVisible();
        const QPoint position = pos();
        // setWindowFlags hides a shown window. This flag makes setVisible pass the hiding and
        // showing straight to Qt, so OnHide and OnShow are not raised for a mere change of frame.
        FApplyingWindowFlags = true;
        setWindowFlags(flags);
        if (pos() != position)
            move(position);
        if (wasVisible)
            QWidget::setVisible(true);
        FApplyingWindowFlags = false;
    }
    ApplyTransientParent();
}

void TCustomForm::ApplyTransientParent()
{
    QWindow* window = windowHandle();
    const bool toolWindow = windowType() == Qt::Tool;
    if (!toolWindow) {
        // Only a transient parent set here earlier is cleared.
        if (window && FTransientParentSet)
            window->setTransientParent(nullptr);
        FTransientParentSet = false;
        return;
    }
    // Both windows need their native handles: the tool window gets its own when it is first
    // shown, the owning form's is made then when it has none yet.
    TCustomForm* owner = OwnerForm();
    if (!window || !owner)
        return;
    QWidget* ownerWindow = owner->window();
    if (!ownerWindow->windowHandle())
        ownerWindow->winId();
    window->setTransientParent(ownerWindow->windowHandle());
    FTransientParentSet = true;
}

// Qt can hold both flags at once for a maximized form that was then minimized; minimized is tested
// first and wins.
TWindowState TCustomForm::WindowState() const
{
    const Qt::WindowStates states = windowState();
    if (states & Qt::WindowMinimized)
        return wsMinimized;
    if (states & Qt::WindowMaximized)
        return wsMaximized;
    return wsNormal;
}

namespace {

// Whether a window manager runs on the X server: its root window then names the manager's
// check window. Other platforms handle window states themselves.
bool WindowManagerRunning()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return true;
    static const char name[] = "_NET_SUPPORTING_WM_CHECK";
    // The 1 asks only for an atom that exists already: if no client has made it, no window manager
    // can have set the property.
    xcb_intern_atom_reply_t* atom
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof(name) - 1, name), nullptr);
    const xcb_atom_t check = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(atom);
    if (check == XCB_ATOM_NONE)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool running = property && xcb_get_property_value_length(property) > 0;
    free(property);
    return running;
}

} // namespace

void TCustomForm::SetWindowState(TWindowState value)
{
    switch (value) {
    case wsNormal:
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        // Valid only after a maximize without a window manager. It is emptied after use, so that a
        // later wsNormal does not move the form back to stale bounds.
        if (FSelfMaximizedFrom.isValid()) {
            setGeometry(FSelfMaximizedFrom);
            FSelfMaximizedFrom = QRect();
        }
        break;
    case wsMinimized: setWindowState((windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized); break;
    case wsMaximized:
        // Without a window manager nobody would enlarge the window, so the form takes the
        // available area of its screen itself. The test of the maximized flag keeps a second call
        // from saving the enlarged bounds as the old ones.
        if (!(windowState() & Qt::WindowMaximized) && isVisible() && !WindowManagerRunning()) {
            // Qt clears the maximized state on a new geometry: the geometry goes first.
            FSelfMaximizedFrom = geometry();
            if (QScreen* where = screen())
                setGeometry(where->availableGeometry());
        }
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        break;
    }
}

// For a form that is not in its normal state, the bounds saved by SetWindowState come before Qt's
// normalGeometry; the present bounds are the last resort.
QRect TCustomForm::NormalBounds() const
{
    if (WindowState() == wsNormal)
        return BoundsRect();
    if (FSelfMaximizedFrom.isValid())
        return FSelfMaximizedFrom;
    return normalGeometry().isValid() ? normalGeometry() : BoundsRect();
}

void TCustomForm::Show()
{
    SetVisible(true);
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        raise();
}

void TCustomForm::SetVisible(bool value)
{
    SetVisibleFlag(value);
    setVisible(value);
}

void TCustomForm::setVisible(bool visible)
{
    if (FApplyingWindowFlags) {
        QWidget::setVisible(visible);
        return;
    }
    // Nothing changes: Qt still gets the call, but no event is raised, so showing a form twice
    // gives one OnShow.
    if (visible == isVisible()) {
        QWidget::setVisible(visible);
        return;
    }
    if (visible) {
        // Done before OnShow, so bounds set by a handler win. FShownOnce keeps a later show from
        // centring the form again.
        if (!FShownOnce)
            PlaceOnFirstShow();
        FShownOnce = true;
        // The class library raises OnShow just before the window appears, so handlers can
        // still move and size it.
        Application->GuardedCall([&] { DoShow(); });
        if (windowType() == Qt::Tool) {
            // The transient parent must be known before the window maps.
            create();
            ApplyTransientParent();
        }
        QWidget::setVisible(true);
    } else {
        Application->GuardedCall([&] { DoHide(); });
        QWidget::setVisible(false);
    }
}

void TCustomForm::PlaceOnFirstShow()
{
    if (FPosition == poScreenCenter || FPosition == poDesktopCenter || FPosition == poMainFormCenter
        || FPosition == poOwnerFormCenter) {
        // On a 1024 by 768 screen a form of 400 by 300 goes to 312, 234. Positions not listed
        // above keep the bounds the form has.
        const QRect area = FPosition == poDesktopCenter ? Screen->DesktopRect() : QRect(0, 0, Screen->Width(), Screen->Height());
        SetBounds(area.x() + (area.width() - Width()) / 2, area.y() + (area.height() - Height()) / 2, Width(), Height());
    }
}

void TCustomForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide)
        OnHide(this);
}

void TCustomForm::SetAlphaBlend(bool value)
{
    FAlphaBlend = value;
    ApplyAlphaBlend();
}

void TCustomForm::SetAlphaBlendValue(int value)
{
    FAlphaBlendValue = std::clamp(value, 0, 255);
    ApplyAlphaBlend();
}

void TCustomForm::SetFormAlphaBlend(bool on, int value)
{
    FAlphaBlendValue = std::clamp(value, 0, 255);
    SetAlphaBlend(on);
}

void TCustomForm::ApplyAlphaBlend()
{
    // Qt takes a fraction: a value of 51 gives 0.2. With blending off the value is kept but the
    // window is opaque.
    setWindowOpacity(FAlphaBlend ? FAlphaBlendValue / 255.0 : 1.0);
}

bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close()
{
    // An OnCloseQuery or OnClose handler that calls Close again comes back here and does nothing.
    if (FClosing)
        return;
    FClosing = true;
    TCloseAction action = caNone;
    bool closed = false;
    Application->GuardedCall([&] {
        if (!CloseQuery())
            return;
        action = Application->MainForm() == this ? caFree : caHide;
        if (OnClose)
            OnClose(this, action);
        // Reached only when the query agreed and OnClose returned normally; otherwise the form
        // stays as it is.
        closed = true;
    });
    FClosing = false;
    if (!closed || action == caNone)
        return;
    // A modal form closed without a result reports cancel. The poll in ShowModal sees this even
    // when the action only minimizes the form.
    if (FModalResult == 0 && testAttribute(Qt::WA_ShowModal))
        FModalResult = 2; // mrCancel
    switch (action) {
    case caHide:
        Hide();
        break;
    case caMinimize:
        SetWindowState(wsMinimized);
        break;
    case caFree:
        Hide();
        if (Application->MainForm() == this)
            Application->Terminate();
        else
            Release();
        break;
    case caNone:
        break;
    }
}

void TCustomForm::closeEvent(QCloseEvent* event)
{
    // The window manager's close button goes through the class library's close path. A
    // form that closed accepts the event: the application's quit asks every window and
    // stops at the first that refuses.
    event->ignore();
    Close();
    // Release defers the deletion, so the form still exists here. A vetoed close leaves it visible
    // and the event refused.
    if (!isVisible())
        event->accept();
}

void TCustomForm::changeEvent(QEvent* event)
{
    TWinControl::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || !OnActivate)
        return;
    // Posted rather than called, so the handler runs after Qt has finished the activation. By then
    // the handler may be gone or the form on its way out, hence the second test.
    QPointer<TCustomForm> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->OnActivate && !self->IsDestroying())
            Application->GuardedCall([&] { self->OnActivate(self.data()); });
    });
}

// Blocks in a nested event loop until the form is hidden, gets a nonzero FModalResult or is
// destroyed, or the application ends. The timer looks every 10 ms: a result of 1 set by a button
// ends the loop at the next tick, the form is hidden and 1 is returned.
int TCustomForm::ShowModal()
{
    FModalResult = 0;
    setWindowModality(Qt::ApplicationModal);
    Show();
    // Without a window manager nothing else makes the new window the active one.
    activateWindow();
    QEventLoop loop;
    QPointer<TCustomForm> self(this);
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!self || !self->isVisible() || self->FModalResult != 0 || Application->Terminated())
            loop.quit();
    });
    poll.start();
    loop.exec();
    // The form was destroyed inside the loop, so no member may be touched from here; 2 stands for
    // cancel.
    if (!self)
        return 2;
    if (isVisible())
        Hide();
    setWindowModality(Qt::NonModal);
    return FModalResult == 0 ? 2 : FModalResult;
}

void TCustomForm::SetModalResult(int value)
{
    FModalResult = value;
}

void TCustomForm::DoCreate()
{
    // TFormBuilder::Finish calls this after the Loaded calls, so the handler finds the form's
    // components in place.
    if (OnCreate)
        Application->GuardedCall([&] { OnCreate(this); });
}

void TCustomForm::BeforeDestruction()
{
    // The flag is set before the handler runs, so OnDestroy is raised once even if this was called
    // before the destructor does so.
    if (FDestroyRaised)
        return;
    FDestroyRaised = true;
    if (OnDestroy)
        Application->GuardedCall([&] { OnDestroy(this); });
    TWinControl::BeforeDestruction();
}

void TCustomForm::Release()
{
    QPointer<TCustomForm> self(this);
    // Waits for the event loop, so a form can release itself from one of its own handlers. The
    // timer hangs on qApp and self guards it: a form freed meanwhile, or released twice, is not
    // freed again.
    QTimer::singleShot(0, qApp, [self] {
        if (self)
            Free(self.data());
    });
}

void RegisterFormsClasses()
{
    RegisterClass<TCustomForm, TWinControl>()
        .Component()
        .Set("BorderIcons", "TBorderIcons", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"},
            &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
        .Default(quint64(DefaultBorderIcons))
        .Enum("BorderStyle", "TFormBorderStyle",
            {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"},
            &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle)
        .Default(int(bsSizeable))
        .Property("Ctl3D", &TCustomForm::Ctl3D, &TCustomForm::SetCtl3D)
        .Default(true)
        .Object("Menu", "TMainMenu", &TCustomForm::Menu, &TCustomForm::SetMenu)
        .Enum("FormStyle", "TFormStyle", {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"},
            &TCustomForm::FormStyle, &TCustomForm::SetFormStyle)
        .Default(int(fsNormal))
        .Enum("Position", "TPosition",
            {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter", "poDesktopCenter",
                "poMainFormCenter", "poOwnerFormCenter"},
            &TCustomForm::Position, &TCustomForm::SetPosition)
        .Default(int(poDesigned))
        .Object("WindowMenu", "TMenuItem", &TCustomForm::WindowMenu, &TCustomForm::SetWindowMenu);
    RegisterClass<TForm, TCustomForm>().Component();
}

bool IsAccel(int key, const QString& caption)
{
    for (qsizetype index = 0; index + 1 < caption.size(); ++index) {
        if (caption.at(index) != u'&')
            continue;
        const QChar next = caption.at(index + 1);
        // A doubled & is a literal ampersand, and both are skipped: in R&&D &Open the key is O.
        // The first single & decides, and one at the very end names no key.
        if (next == u'&') {
            ++index;
            continue;
        }
        return next.toUpper() == QChar(char16_t(key)).toUpper();
    }
    return false;
}

// ---- TScreen ----

namespace {

std::unique_ptr<TFont> SystemFont()
{
    auto font = std::make_unique<TFont>();
    font->SetName(QStringLiteral("Segoe UI"));
    font->SetHeight(-12);
    return font;
}

} // namespace

TScreen::TScreen() : FMenuFont(SystemFont()), FHintFont(SystemFont()), FIconFont(SystemFont())
{
    FHintFont->SetColor(clInfoText);
}

TScreen::~TScreen() = default;

const QStringList& TScreen::MappedFaces()
{
    static const QStringList faces{QStringLiteral("Arial"),    QStringLiteral("Courier New"),
                                   QStringLiteral("MS Sans Serif"), QStringLiteral("Segoe UI"),
                                   QStringLiteral("Tahoma"),   QStringLiteral("Times New Roman"),
                                   QStringLiteral("Verdana")};
    return faces;
}

QStringList TScreen::Fonts() const
{
    // Built on first use and then kept, so fonts installed later do not show up. A mapped face
    // missing from Qt's families is added when the GdiPlus facade has it.
    if (FFonts.isEmpty()) {
        QStringList fonts = QFontDatabase::families();
        for (const QString& face : MappedFaces())
            if (!fonts.contains(face, Qt::CaseInsensitive) && GdiPlus::FontFamilyExists(face))
                fonts << face;
        fonts.sort(Qt::CaseInsensitive);
        fonts.removeDuplicates();
        FFonts = fonts;
    }
    return FFonts;
}

int TScreen::Width() const
{
    if (FTestSize.isValid())
        return FTestSize.width();
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 1024;
}

int TScreen::Height() const
{
    if (FTestSize.isValid())
        return FTestSize.height();
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 768;
}

QRect TScreen::WorkAreaRect() const
{
    if (FTestWorkArea.isValid())
        return FTestWorkArea;
    if (FTestSize.isValid())
        return QRect(QPoint(0, 0), FTestSize);
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect TScreen::WorkAreaRectAt(QPoint point) const
{
    if (FTestWorkArea.isValid() || FTestSize.isValid())
        return WorkAreaRect();
    QScreen* nearest = nullptr;
    int nearestDistance = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect r = screen->geometry();
        // The distance is zero inside a screen, else the gaps on both axes added up. With screens
        // spanning 0 to 1919 and 1920 to 3839, x 2000 is 81 from the first and 0 from the second.
        // On a tie the earlier screen stays.
        const int dx = std::max({r.left() - point.x(), 0, point.x() - r.right()});
        const int dy = std::max({r.top() - point.y(), 0, point.y() - r.bottom()});
        if (!nearest || dx + dy < nearestDistance) {
            nearest = screen;
            nearestDistance = dx + dy;
        }
    }
    return nearest ? nearest->availableGeometry() : WorkAreaRect();
}

std::vector<QRect> TScreen::MonitorRects() const
{
    if (FTestSize.isValid())
        return {QRect(QPoint(0, 0), FTestSize)};
    std::vector<QRect> rects;
    for (QScreen* screen : QGuiApplication::screens())
        rects.push_back(screen->geometry());
    if (rects.empty())
        rects.push_back(QRect(0, 0, 1024, 768));
    return rects;
}

QRect TScreen::DesktopRect() const
{
    QRect united;
    for (const QRect& rect : MonitorRects())
        united = united.united(rect);
    return united;
}

void TScreen::SetCursor(TCursor value)
{
    // This class keeps at most one override pushed: a new cursor pops the old one first, and going
    // back to crDefault pops without pushing.
    if (value == FCursor)
        return;
    // Qt stacks override cursors; the class library's screen cursor is a single value.
    if (FCursor != crDefault)
        QGuiApplication::restoreOverrideCursor();
    FCursor = value;
    if (value != crDefault)
        QGuiApplication::setOverrideCursor(QCursor(CursorShapeOf(value)));
}

TCustomForm* TScreen::ActiveForm() const
{
    return dynamic_cast<TCustomForm*>(QApplication::activeWindow());
}

void TScreen::SetScreenSizeForTest(int width, int height)
{
    FTestSize = QSize(width, height);
}

void TScreen::ClearScreenSizeForTest()
{
    // A default QSize or QRect is invalid, which sends the queries back to the real screens.
    FTestSize = QSize();
    FTestWorkArea = QRect();
}

namespace {

// Waits on its window for the first paint (or the fallback time), then posts its call once.
class TFirstPaintWatch : public QObject {
public:
    // The window is the parent, so if it is destroyed first the watch goes with it and the call is
    // never posted. A negative fallback counts as zero.
    TFirstPaintWatch(QWidget* window, std::function<void()> fn, int fallbackMs) : QObject(window), FCall(std::move(fn))
    {
        window->installEventFilter(this);
        QTimer::singleShot(std::max(fallbackMs, 0), this, [this] { Fire(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched == parent())
            Fire();
        return false;
    }

private:
    void Fire()
    {
        // The paint and the timer can both arrive; the first one empties FCall, so the second
        // stops here.
        if (!FCall)
            return;
        // The filter sees the paint event before the window handles it, so the call is posted
        // rather than run here.
        PostToUi(std::move(FCall));
        FCall = nullptr;
        deleteLater();
    }

    std::function<void()> FCall;
};

} // namespace

void PostAfterFirstPaint(QWidget* window, std::function<void()> fn, int fallbackMs)
{
    if (!window) {
        PostToUi(std::move(fn));
        return;
    }
    new TFirstPaintWatch(window, std::move(fn), fallbackMs);
}

