#pragma once
// Forms and the screen. A form is a top-level window with the class library's events
// (OnCreate, OnShow, OnCloseQuery, OnClose, OnDestroy), placement rule (Position), window
// state and the normal (restored) bounds. TScreen reports the desktop and the monitors and
// keeps the screen cursor.
//
// Event hook chains: a component that hooks a form's event saves the previous handler,
// installs its own that calls the saved one, and restores the saved one when destroyed.
//
// Thread-safety: UI thread only.
#include "platform/core/FormHooks.h"
#include "platform/gui/Controls.h"
#include <functional>
#include <vector>

enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition {
    poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly,
    poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter
};
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;

class TCustomForm : public TWinControl, public IFormCloseQueryHook {
    Q_OBJECT
    WL_CLASS(TCustomForm, TWinControl)
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseQueryEvent OnCloseQuery;
    TCloseEvent OnClose;
    TNotifyEvent OnDestroy;

    TCloseQueryEvent& CloseQueryEvent() override { return OnCloseQuery; }

    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition value) { FPosition = value; }
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);

    TWindowState WindowState() const;
    void SetWindowState(TWindowState value);
    // The bounds the window has in the normal state (also while maximised or minimised).
    QRect NormalBounds() const;

    // Shows the form (raising OnShow first, and placing it by Position on its first show).
    void Show();
    void Hide() { SetVisible(false); }
    // Asks the form to close: OnCloseQuery may refuse, then OnClose chooses the action
    // (caHide by default; caFree for the main form ends the application).
    void Close();
    // Runs the form as a modal window; returns its ModalResult.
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

protected:
    void setVisible(bool visible) override;
    void closeEvent(QCloseEvent* event) override;
    virtual void DoShow();
    virtual void DoHide();

private:
    void PlaceOnFirstShow();

    TPosition FPosition = poDesigned;
    TBorderStyle FBorderStyle = bsSizeable;
    bool FShownOnce = false;
    bool FDestroyRaised = false;
    bool FClosing = false;
    int FModalResult = 0;
};

class TForm : public TCustomForm {
    Q_OBJECT
    WL_CLASS(TForm, TCustomForm)
public:
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

enum TCursor : int { crDefault = 0, crArrow = -2, crCross = -3, crIBeam = -4, crSizeAll = -22,
                     crHourGlass = -11, crHandPoint = -21, crNo = -18, crAppStart = -19 };

class TScreen {
public:
    // Size of the primary screen.
    int Width() const;
    int Height() const;
    // Work area of the primary screen (the desktop less panels and docks).
    QRect WorkAreaRect() const;
    // Union of all monitors.
    QRect DesktopRect() const;
    // Rectangles of every monitor.
    std::vector<QRect> MonitorRects() const;
    int PixelsPerInch() const { return 96; }

    // The screen cursor: setting it replaces the previous one (it does not stack);
    // crDefault lets every control show its own.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);

    TCustomForm* ActiveForm() const;

    // Tests pin the primary screen's size (and the single monitor) to known values.
    void SetScreenSizeForTest(int width, int height);
    void ClearScreenSizeForTest();

private:
    TCursor FCursor = crDefault;
    QSize FTestSize;
};

extern TScreen* Screen;

// Maps a class-library cursor to Qt's.
Qt::CursorShape CursorShapeOf(TCursor cursor);
