#pragma once
// The popup of a compact ribbon group (TCompactWindow): a frameless window that shows a
// clone of the whole toolbar ("<toolbar>_SelfClone"), 1 pixel inside a frame in the styler's
// colour, with 4 x 4 rounded corners (a mask; no drop shadow). The collapsing toolbar makes
// it by class name through the class registry ("TCompactWindow") and sets it up, sizes it
// and shows it below its compact button; the window hides itself 1 ms after losing the
// activation (a click outside), unless a drop-down of one of the shown toolbar's glow
// buttons is open (a child popup), and then posts "TBCompactWinHide" to the toolbar.
//
// Error model: nothing here raises. Thread-safety: UI thread only.
#include "ui/toolbar/VodToolBarPopup.h"
#include "ui/toolbar/VodToolBarRibbon.h"

class TTimer;
class TVodCustomToolBar;
class TVodCustomGlowButton;

class TCompactWindow : public TToolBarPopupForm, public IVodCompactWindow {
    Q_OBJECT
    // Found by its plain class name in the class registry.
    WL_CLASS(TCompactWindow, TCustomForm)
public:
    explicit TCompactWindow(TComponent* AOwner);
    // CreateNew (what the toolbar uses): the same fields.
    TCompactWindow(TComponent* AOwner, int Dummy);
    ~TCompactWindow() override;

    // The toolbar shown (the clone; published as VodToolBar, a plain field) and the compact
    // button that opened the window.
    TVodCustomToolBar* VodToolBar() const { return FVodToolBar; }
    void SetVodToolBar(TVodCustomToolBar* Value) { FVodToolBar = Value; }
    TVodCustomGlowButton* DropDownButton() const override { return FDropDownButton; }
    void SetDropDownButton(TVodCustomGlowButton* button) override { FDropDownButton = button; }

    // ---- IVodCompactWindow (what the collapsing toolbar calls) ---------------------------
    // The window becomes a frameless popup of control's window.
    void SetPopupParent(TWinControl* control) override;
    // The toolbar becomes the window's child and VodToolBar.
    TVodCustomToolBar* ToolBar() const override { return FVodToolBar; }
    void SetToolBar(TVodCustomToolBar* toolBar) override;
    // The toolbar + 2 each way, the toolbar at (1, 1), the window in the styler's colour.
    void SetWindowSize() override;
    // The rounded 4 x 4 corner mask over the client area.
    void SetRoundRegion() override;
    void ShowPopup() override;
    // Hides the window (DoHide then releases the button and posts "TBCompactWinHide").
    void HidePopup() override;
    bool HideOnDeActivate() const override { return TToolBarPopupForm::HideOnDeActivate(); }
    void SetHideOnDeActivate(bool value) override { TToolBarPopupForm::SetHideOnDeActivate(value); }

    // CloseQuery allows and HideOnDeActivate is set.
    bool CanHide();

    // The window's colour over the whole client area (the frame around the toolbar).
    void PaintWindow(HDC DC) override;
    // HTBOTTOMRIGHT in the last 10 x 10 pixels at the bottom right, else HTNOWHERE.
    void WMNCHitTest(TMessage& Message) override;

protected:
    // Releases the compact button and posts "TBCompactWinHide" to the group.
    void DoHide() override;
    // The hide timer's tick: hides, hides the toolbar's key tips, reports the drop-down end.
    void DeActivateHide() override;
    // Qt closing the popup (a click outside) starts the hide timer when CanHide, unless the
    // collapsed group is visible and one of the shown toolbar's buttons has its drop-down open.
    void closeEvent(QCloseEvent* event) override;

private:
    TVodCustomToolBar* FVodToolBar = nullptr;
    TVodCustomGlowButton* FDropDownButton = nullptr;
    TComponent* FOwner = nullptr;
};

// Registers TCompactWindow under its class name.
void RegisterVodCompactWindowClasses();
