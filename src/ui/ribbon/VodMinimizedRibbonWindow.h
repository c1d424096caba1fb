#pragma once
// The floating ribbon (TMinimizedRibbonWindow): the frameless stay-on-top window in which a
// collapsed pager (VodToolBarPager.h) shows a clone of its active page below the tabs. The
// pager makes it, fills it with the clone, places and shows it, and frees it (with the
// toolbars going back to their page) on every hide.
//
// The window is a top-level tool window above the pager's form. Becoming active gives the
// first visible toolbar of the page the focus (and stops a hide timer still running). Losing
// the activation starts a 1-ms hide timer when the window may hide (CanHideWindow) and the
// pager itself does not hold the focus; each tick asks the pager's OnFloatingRibbonHide
// (Sender the window) and, once allowed, hides the window and lets the pager free it. Qt
// closing the window hides it, and the pager then frees it.
//
// Error model: nothing here raises. Thread-safety: UI thread only.
#include "platform/gui/Forms.h"
#include "ui/toolbar/VodToolBarRibbon.h"

class TTimer;
class TVodPage;
class TVodToolBarPager;

class TMinimizedRibbonWindow : public TCustomForm, public IVodMinimizedRibbonWindow {
    Q_OBJECT
    WL_UNIT_CLASS(VodToolBar, TMinimizedRibbonWindow, TCustomForm)
public:
    // No pager, no page, 0 x 0, may hide on deactivation, the hide timer (1 ms) stopped.
    explicit TMinimizedRibbonWindow(TComponent* AOwner);
    // CreateNew (what the pager uses): the same.
    TMinimizedRibbonWindow(TComponent* AOwner, int Dummy);
    ~TMinimizedRibbonWindow() override;

    // The pager that owns the window and the page shown (the clone); plain links.
    TVodToolBarPager* VodToolBarPager() const { return FVodToolBarPager; }
    void SetVodToolBarPager(TVodToolBarPager* Value) { FVodToolBarPager = Value; }
    TVodPage* VodPage() const { return FVodPage; }
    void SetVodPage(TVodPage* Value) { FVodPage = Value; }

    // With pager and page: the page + 3 each way, the page at (2, 0). Otherwise nothing.
    void SetWindowSize();
    // CloseQuery allows, HideOnDeActivate is set and the pager does not block the hide.
    bool CanHideWindow();
    TTimer* HideTimer() const { return FHideTimer; }

    // What gaining and losing the activation do (see the header comment).
    void Activated();
    void DeActivated();

    // ---- IVodMinimizedRibbonWindow (what the toolbars of the page call) ------------------
    TWinControl* Pager() const override;
    bool HideOnDeActivate() const override { return FHideOnDeActivate; }
    void SetHideOnDeActivate(bool value) override { FHideOnDeActivate = value; }
    bool CanHide() const override;

    // The whole window in its Color (the pager gives it its caption's border colour).
    void PaintWindow(HDC DC) override;

protected:
    void changeEvent(QEvent* event) override;
    // Qt closing the window stands for a hide request: the hide timer runs.
    void closeEvent(QCloseEvent* event) override;

private:
    void HideTimerTick(TObject* Sender);

    TVodToolBarPager* FVodToolBarPager = nullptr;
    TVodPage* FVodPage = nullptr;
    bool FHideOnDeActivate = true;
    TTimer* FHideTimer = nullptr;
    TComponent* FOwner = nullptr;
};
