#pragma once
// Forms, the screen and the hint service. A form is a top-level window with the class
// library's events (OnCreate, OnShow, OnCloseQuery, OnClose, OnDestroy), placement rule
// (Position), window state and the normal (restored) bounds; it moves the focus on Tab and
// the arrow keys and broadcasts the other dialog keys and the accelerators to its controls.
// TScreen reports the desktop, the monitors, the fonts and the DPI, and keeps the screen
// cursor. THintService shows a control's hint after the hint pause.
//
// Event hook chains: a component that hooks a form's event saves the previous handler,
// installs its own that calls the saved one, and restores the saved one when destroyed.
//
// Thread-safety: UI thread only.
#include "platform/core/FormHooks.h"
#include "platform/gui/Controls.h"
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
class TMainMenu;
class TMenuItem;

enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition {
    poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly,
    poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter
};
enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = unsigned; // bit n = element n
constexpr TBorderIcons BorderIconBit(TBorderIcon icon)
{
    return 1u << unsigned(icon);
}
constexpr TBorderIcons DefaultBorderIcons
    = BorderIconBit(biSystemMenu) | BorderIconBit(biMinimize) | BorderIconBit(biMaximize);

class TCustomForm : public TWinControl,
                    public IFormCloseQueryHook,
                    public IFormCloseHook,
                    public IFormOwnerControl {
    Q_OBJECT
    WL_CLASS(TCustomForm, TWinControl)
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    // Each time the window becomes the active one (run from the event loop, after the
    // activation itself).
    TNotifyEvent OnActivate;
    TCloseQueryEvent OnCloseQuery;
    TCloseEvent OnClose;
    TNotifyEvent OnDestroy;

    TCloseQueryEvent& CloseQueryEvent() override { return OnCloseQuery; }
    TCloseEvent& CloseEvent() override { return OnClose; }
    bool FormWindowExists() const override { return testAttribute(Qt::WA_WState_Created); }
    void SetFormEnabled(bool enabled) override { SetEnabled(enabled); }
    void SetFormAlphaBlend(bool on, int value) override;
    void CloseForm() override { Close(); }

    // Translucent window: with AlphaBlend the window is drawn with opacity
    // AlphaBlendValue / 255 (255, opaque, by default).
    bool AlphaBlend() const { return FAlphaBlend; }
    void SetAlphaBlend(bool value);
    int AlphaBlendValue() const { return FAlphaBlendValue; }
    void SetAlphaBlendValue(int value);

    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition value) { FPosition = value; }
    // bsNone: a window without frame or title bar, placed exactly where Left and Top put it.
    // bsSingle, bsDialog and bsToolWindow: a window of fixed size.
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    // Whether the user sizes the form by its edges (bsSizeable and bsSizeToolWin here; a
    // form that draws its own frame may say otherwise).
    virtual bool SizeableFrame() const { return FBorderStyle == bsSizeable || FBorderStyle == bsSizeToolWin; }
    // fsStayOnTop on a form owned (through its Owner chain) by another form: a tool window
    // above that form only (the owning form's window is its transient parent); without an
    // owning form: above every other window. The MDI styles are kept but change nothing.
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle value);
    // The title bar's buttons, as far as the window manager honours them: the system menu
    // brings the close button; minimize and maximize need it. The default set leaves the
    // window manager's own choice.
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons value);
    // Kept for the form's controls; draws nothing itself.
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool value) { FCtl3D = value; }
    // The first form in the Owner chain (nullptr for none).
    TCustomForm* OwnerForm() const;

    TWindowState WindowState() const;
    // Without a window manager on X11 nothing acts on a maximize request: the form then takes
    // its screen's available area itself and gives the earlier bounds back on restore.
    void SetWindowState(TWindowState value);
    // The bounds the window has in the normal state (also while maximised or minimised).
    QRect NormalBounds() const;

    // Shows the form (raising OnShow first, and placing it by Position on its first show).
    void Show();
    void Hide() { SetVisible(false); }
    // Asks the form to close: OnCloseQuery may refuse, then OnClose chooses the action
    // (caHide by default; caFree for the main form ends the application).
    void Close();
    // Runs the form as a modal window, made the active window; returns its ModalResult.
    int ShowModal();
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int value);
    // True once a close request passed OnCloseQuery.
    bool CloseQuery();

    // Completes construction as the form resource does: OnCreate after every component was
    // built and loaded. Builder functions call it last.
    void DoCreate();
    void BeforeDestruction() override;
    // Frees the form from a handler of its own later, once control returned to the loop.
    void Release();

    void SetVisible(bool value) override;
    // A fixed-size frame stops the user only: the program still sizes the form, and the fixed
    // size follows.
    void SetBounds(int left, int top, int width, int height) override;

    // The focused control of the form (nullptr for none). Setting it focuses the control
    // when the form is showing.
    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* control);
    // The focus leaves control (which has it, or holds it in a child) for the form itself: no
    // control is active, and the keys reach the form (its key events, its dialog keys such as
    // Enter for the default button, and its accelerators). A disabled form lets it go to none.
    void DefocusControl(TControl* control);

    // The form's main menu (not owned; nullptr when none or once it is freed). The form
    // keeps the reference for the components that show the menu; it shows nothing itself.
    TMainMenu* Menu() const { return FMenu; }
    void SetMenu(TMainMenu* value);
    // The item of the main menu that lists the form's windows (not owned; nullptr when none
    // or once it is freed).
    TMenuItem* WindowMenu() const { return FWindowMenu; }
    void SetWindowMenu(TMenuItem* value);
    // The active child window of a multi-document frame: there are none on this platform.
    TCustomForm* ActiveMDIChild() const { return nullptr; }

    // Tab and Shift+Tab move the focus in Tab order, the arrow keys among the focused
    // control's siblings; other dialog keys go to every control.
    void CMDialogKey(TMessage& message) override;
    void CMFocusChanged(TMessage& message) override;

protected:
    void setVisible(bool visible) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    virtual void DoShow();
    virtual void DoHide();
    void Notification(TComponent* component, TOperation operation) override;
    // The Qt window flags the border style, form style and border icons ask for (a popup
    // form answers its own).
    virtual Qt::WindowFlags WantedWindowFlags() const;
    // Whether the border style fixes the window's size (bsSingle, bsDialog, bsToolWindow);
    // SetBorderStyle applies it.
    virtual bool FixedSizeFrame() const
    {
        return FBorderStyle == bsSingle || FBorderStyle == bsDialog || FBorderStyle == bsToolWindow;
    }
    // Applies them, keeping the window's position and visibility (Qt hides a window whose
    // flags change), without OnHide or OnShow.
    void ApplyWindowFlags();

private:
    void PlaceOnFirstShow();
    // Makes the owning form's window the transient parent of a stay-on-top tool window.
    void ApplyTransientParent();

    void ApplyAlphaBlend();

    // The normal bounds a form maximized by itself (no window manager) goes back to.
    QRect FSelfMaximizedFrom;
    TPosition FPosition = poDesigned;
    TBorderStyle FBorderStyle = bsSizeable;
    TFormStyle FFormStyle = fsNormal;
    TBorderIcons FBorderIcons = DefaultBorderIcons;
    bool FCtl3D = true;
    bool FApplyingWindowFlags = false;
    bool FTransientParentSet = false;
    // What ApplyWindowFlags last gave Qt (Qt adds hints of its own to windowFlags()).
    Qt::WindowFlags FWindowFlags = Qt::Window;
    bool FAlphaBlend = false;
    int FAlphaBlendValue = 255;
    bool FShownOnce = false;
    bool FDestroyRaised = false;
    bool FClosing = false;
    int FModalResult = 0;
    QPointer<TWinControl> FActiveControl;
    TMainMenu* FMenu = nullptr;
    TMenuItem* FWindowMenu = nullptr;
};

// True when caption has the accelerator character key ("&S" in "&Scan"; "&&" is a plain
// "&"), compared case-insensitively: what a control's CMDialogChar tests.
bool IsAccel(int key, const QString& caption);

// Posts fn to the UI thread once window has painted itself for the first time from now on
// (fn then runs after that whole paint), or after fallbackMs when no paint comes (a window
// that is never exposed). Work that follows a form's first show (device look-ups, the
// update check) waits for it, so the user sees the drawn window while that work runs. Nothing
// runs when window is destroyed first.
void PostAfterFirstPaint(QWidget* window, std::function<void()> fn, int fallbackMs = 250);

class TForm : public TCustomForm {
    Q_OBJECT
    WL_CLASS(TForm, TCustomForm)
public:
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// Registers the published properties of TCustomForm and TForm.
void RegisterFormsClasses();

class TScreen {
public:
    TScreen();
    ~TScreen();

    // Size of the primary screen.
    int Width() const;
    int Height() const;
    // Work area of the primary screen (the desktop less panels and docks).
    QRect WorkAreaRect() const;
    // Work area of the monitor nearest to point (the primary screen's when none is known).
    QRect WorkAreaRectAt(QPoint point) const;
    // Union of all monitors.
    QRect DesktopRect() const;
    int DesktopLeft() const { return DesktopRect().left(); }
    int DesktopTop() const { return DesktopRect().top(); }
    int DesktopWidth() const { return DesktopRect().width(); }
    int DesktopHeight() const { return DesktopRect().height(); }
    // Rectangles of every monitor.
    std::vector<QRect> MonitorRects() const;
    int PixelsPerInch() const { return 96; }
    // The installed font families, sorted, with the Windows face names the font
    // configuration maps to an installed face ("Tahoma", "Segoe UI"...).
    QStringList Fonts() const;
    // The Windows face names the program uses, which its font configuration maps onto
    // installed faces.
    static const QStringList& MappedFaces();
    // The system's fonts for menus, hints and icon titles ("Segoe UI", 9 points).
    TFont* MenuFont() const { return FMenuFont.get(); }
    TFont* HintFont() const { return FHintFont.get(); }
    TFont* IconFont() const { return FIconFont.get(); }

    // The screen cursor: setting it replaces the previous one (it does not stack);
    // crDefault lets every control show its own.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);

    TCustomForm* ActiveForm() const;

    // Tests pin the primary screen's size (and the single monitor) to known values.
    void SetScreenSizeForTest(int width, int height);
    // Tests pin the work area apart from the pinned screen (the whole screen by default);
    // ClearScreenSizeForTest clears it too.
    void SetWorkAreaForTest(const QRect& area) { FTestWorkArea = area; }
    void ClearScreenSizeForTest();

private:
    TCursor FCursor = crDefault;
    QSize FTestSize;
    QRect FTestWorkArea;
    std::unique_ptr<TFont> FMenuFont;
    std::unique_ptr<TFont> FHintFont;
    std::unique_ptr<TFont> FIconFont;
    mutable QStringList FFonts;
};

extern TScreen* Screen;

using TShowHintEvent = std::function<void(QString& hintStr, bool& canShow, THintInfo& hintInfo)>;

// Shows hints: the mouse resting on a control whose ShowHint is on (its own or from its
// parents) shows the control's short hint after HintPause ms (HintShortPause when a hint was
// showing already), hides it after HintHidePause ms, and hides it when the mouse leaves the
// control, a button or key is pressed, or the control goes. Before showing, the control gets
// CM_HINTSHOW with a THintInfo it may change (Result 1 cancels), then OnShowHint. The window
// comes from THintInfo::HintWindowClass (HintWindowClass by default): the hook for rich
// hints and custom painting.
// The application's hint (Hint) follows the mouse whatever ShowHint says: the long hint of
// the control under it (its own or its nearest parent's), empty once the mouse left the
// program's windows. Each change is offered as a THintAction to the active form and its
// visible controls, then to the main form's, until one takes it (TControl::ExecuteAction).
class THintService {
public:
    THintService();
    ~THintService();

    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    int HintPause = 500;
    int HintShortPause = 50;
    int HintHidePause = 2500;
    TColor HintColor = clInfoBk;
    THintWindowClass HintWindowClass;
    TShowHintEvent OnShowHint;

    // Called with each WM_MOUSEMOVE a control receives.
    void HintMouseMessage(TControl* control, const TMessage& message);
    // The application's hint; setting a different one offers it as a hint action.
    QString Hint() const { return FHint; }
    void SetHint(const QString& value);
    // Shows the current hint control's hint now for a cursor at cursorPos (screen).
    void ActivateHint(TPoint cursorPos);
    // Hides the hint and forgets the hint control.
    void CancelHint();
    // Hides the hint window, keeping the hint control.
    void HideHint();
    void ControlMouseLeft(TControl* control);
    void ControlDestroyed(TControl* control);

    TControl* HintControl() const { return FHintControl; }
    // The window showing the hint, or nullptr.
    THintWindow* HintWindow() const;
    bool HintShowing() const;
    // Test hooks: whether the show timer runs and with which interval, and firing it now.
    bool HintTimerActive() const;
    int HintTimerInterval() const;
    void FireHintTimerForTest();

    // Frees the hint window and stops the timers (the library's finalisation).
    void Shutdown();

private:
    void EnsureTimers();

    bool FShowHint = true;
    QString FHint;
    TControl* FHintControl = nullptr;
    TPoint FCursorPos;
    THintWindow* FWindow = nullptr;
    std::unique_ptr<QTimer> FShowTimer;
    std::unique_ptr<QTimer> FHideTimer;
};

extern THintService* HintService;
