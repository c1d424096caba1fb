#pragma once
// The quick access toolbar: a strip of buttons that belongs to a ribbon pager
// (VodToolBarPager.h), in its caption bar after an application icon button, or as a
// full-width row below the ribbon (full size). Its items are controls dropped on it: toolbar
// buttons, menu buttons and separators, and glow buttons. Items that do not fit move, from
// the right end, into an overflow list offered in a popup (the option selector window and
// control selector panel of the toolbar library) that opens from a small overflow button;
// room that returns brings them back in order. An optional customize button fires
// OnCustomizeClick and drops DropDownPopupMenu. Looks: flat tones, classic (curved outline in
// the caption, framed bar below), and glass (never here: Linux has no composition).
//
// An item is shown (in the shown list, a child), overflowed and parked (in the overflow
// list, still a child, placed above the visible area) or overflowed and in the popup (a child
// of the overflow panel). The fixed parts (customize and overflow buttons, the reference
// glow button, the overflow window and panel, the application button) are never items.
//
// Files: VodQuickAccessToolBar.cpp (items, placement, overflow, application button,
// customize, key tips, hints, registration), VodQuickAccessToolBar_Paint.cpp (the looks).
//
// Error model: a parent that is not a pager raises "Invalid Parent". Freeing an overflowed
// item in Clear ignores its errors. Thread-safety: UI thread only.
#include "platform/gui/Controls.h"
#include "ui/base/VodStyleIF.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/toolbar/VodDisabledItemHint.h"
#include "ui/toolbar/VodQuickAccessToolBarIF.h"

#include <functional>
#include <vector>

class TCustomImageList;
class TCustomVodToolBarStyler;
class TControlSelectorPanel;
class TOptionSelectorWindow;
class TPopupMenu;
class TVodToolBarPager;
class TVodVistaButton;

class TCustomForm;

// The form frame's system menu as the application button and the pager's caption bar use it:
// TrackSystemMenu and PerformSystemCommand of platform/gui/FormFrame.h (tests put recorders in
// their place).
extern std::function<unsigned(TCustomForm* Form, TPoint ScreenPoint)> QATTrackSystemMenu;
extern std::function<void(TCustomForm* Form, unsigned Command)> QATPerformSystemCommand;

// The application icon button: shows the application's icon and,
// clicked, the form's system menu; a second click within 300 ms closes the form.
class TAppIconGlowButton : public TVodGlowButton {
    Q_OBJECT
    WL_UNIT_CLASS(VodToolBar, TAppIconGlowButton, TVodGlowButton)
public:
    explicit TAppIconGlowButton(TComponent* AOwner);
};

// Toolbar items read with the toolbar as parent link to it through IVodQuickAccessToolBar.
class TVodCustomQuickAccessToolBar : public TCustomControl, public IVodQuickAccessToolBar {
    Q_OBJECT
    WL_UNIT_CLASS(VodToolBar, TVodCustomQuickAccessToolBar, TCustomControl)
public:
    // csOpaque off, csAcceptsControls on, double buffered; ButtonWidth 14, ButtonGap 2.
    explicit TVodCustomQuickAccessToolBar(TComponent* AOwner);
    ~TVodCustomQuickAccessToolBar() override;

    // ---- Properties ----------------------------------------------------------------------
    QString CustomizeHint() const { return FCustomizeHint; }
    void SetCustomizeHint(const QString& Value);
    // Changing the list resizes the items (and the bar by the difference of image heights).
    TCustomImageList* Images() const override { return FImages; }
    void SetImages(TCustomImageList* Value);
    TCustomImageList* DisabledImages() const override { return FDisabledImages; }
    void SetDisabledImages(TCustomImageList* Value);
    bool ShowCustomizeOption() const { return FShowCustomizeOption; }
    void SetShowCustomizeOption(bool Value);
    TPopupMenu* DropDownPopupMenu() const { return FDropDownPopupMenu; }
    void SetDropDownPopupMenu(TPopupMenu* Value) { FDropDownPopupMenu = Value; }
    TAppIconGlowButton* App() const { return FApp; }
    bool AppIconAlphaBlended() const { return FAppIconAlphaBlended; }
    void SetAppIconAlphaBlended(bool Value);
    TNotifyEvent OnCustomizeClick;

    // ---- Items ---------------------------------------------------------------------------
    // Makes AControl a child (at design time also moves it after the last item).
    void AddToolBarControl(TControl* AControl);
    // Takes AControl out of the overflow list and panel.
    void RemoveControl(TControl* AControl);
    // Frees every item (not the fixed parts) and lays out again.
    void Clear();
    const std::vector<TControl*>& ShownControls() const { return FCtrlList; }
    const std::vector<TControl*>& OverflowControls() const { return FHiddenCtrlList; }
    bool IsFixedPart(const TControl* Control) const;
    // Whether the styler's appearance and the tones reach Control: the items and the
    // application button, not the other fixed parts.
    bool IsStyledButton(const TControl* Control) const;
    void RebuildControlList();
    // Size and place from the pager's quick-access rectangle (only with a pager parent).
    void UpdateBounds();
    void PositionItems(bool DoSize = true);
    // Moves items that pass the limit into the overflow list, or brings them back.
    void UpdateOverflow();
    // Batching (visible toolbars only): no redraw until the outer EndUpdate lays out again.
    void BeginUpdate();
    void EndUpdate();
    void Update();

    // ---- Geometry ------------------------------------------------------------------------
    // BW: ButtonWidth scaled by S rounded to one decimal (17 at S 1.25).
    int ScaledButtonWidth() const;
    TRect GetInnerRect() const;
    int GetLeftPartWidth() const;
    int GetRightPartWidth() const;
    // The item area.
    TRect GetControlsRect() const override;
    TRect GetScrollButtonRect() const;
    int GetMinWidth() const;
    int GetRequiredWidth() const;

    // ---- Overflow popup, customize button, application button ----------------------------
    void ShowScrollButton(bool Value);
    void BuildOverflowWindow();
    // At (X, Y) in screen coordinates with UseXY, else below the bar's right end; an empty
    // panel shows nothing.
    void ShowOverflowWindow(int X = 0, int Y = 0, bool UseXY = false);
    void HideOverflowWindow() override;
    TOptionSelectorWindow* OverflowWindow() const { return FOverflowWindow; }
    TControlSelectorPanel* OverflowWindowPanel() const { return FOverflowWindowPanel; }
    TVodVistaButton* CustomizeButton() const { return FCustomizeButton; }
    TVodVistaButton* ScrollButton() const { return FScrollButton; }
    void UpdateAppButton();
    void CustomizeClick(TObject* Sender);
    void AppButtonClick(TObject* Sender);

    // ---- What the pager calls ------------------------------------------------------------
    bool FullSize() const { return FFullSize; }
    void SetFullSize(bool Value);
    void ApplyStylerChange(int Code);
    void ApplyStylerToButtons();
    void ApplyQATColorTones(const TColorTones& Tones);
    void SetGlassMode(bool Value);
    bool ProcessItemShortCutKey(const QString& Text, int& PartialCount);
    void ShowItemShortCutHints();
    void HideItemShortCutHints();
    // Office tones with a flat group style on the parent pager.
    virtual bool UsesFlatTones() const;
    // The parent pager's current styler; nullptr without a pager parent.
    TCustomVodToolBarStyler* GetToolBarStyler() const override;
    TVodToolBarPager* Pager() const;

    // ---- Overrides of the control base ---------------------------------------------------
    void Loaded() override;
    // "Invalid Parent" unless the new parent is a pager.
    void SetParent(TWinControl* AParent) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void Paint() override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void CMControlChange(TMessage& Message) override;
    void CMVisibleChanged(TMessage& Message) override;
    void CMHintShow(TMessage& Message) override;
    // Its pager shows the hints of disabled controls, at run time.
    bool LendsDisabledItemHints() const;
    void WMEraseBkgnd(TMessage& Message) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void CollectItems();
    void PurgeControlList();
    void InternalControlClick(TObject* Sender);
    void ScrollButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void OverflowWindowHide(TObject* Sender);
    // The platform's alignment request after a visibility or bounds change: a toolbar shown
    // again repaints its glow buttons at once; the parent repaints.
    void AlignRequested();
    void PaintFlat();
    void PaintClassic();

    unsigned FAppButtonTime = 0;
    TAppIconGlowButton* FApp = nullptr;
    bool FFullSize = false;
    bool FShowCustomizeOption = false;
    std::vector<TControl*> FCtrlList;
    std::vector<TControl*> FHiddenCtrlList;
    bool FInternalUpdatingControlPos = false;
    bool FInternalUpdatingSize = false;
    TVodVistaButton* FCustomizeButton = nullptr;
    TVodVistaButton* FScrollButton = nullptr;
    TOptionSelectorWindow* FOverflowWindow = nullptr;
    TControlSelectorPanel* FOverflowWindowPanel = nullptr;
    TCustomImageList* FImages = nullptr;
    TCustomImageList* FDisabledImages = nullptr;
    int FButtonWidth = 14;
    int FButtonGap = 2;
    TPopupMenu* FDropDownPopupMenu = nullptr;
    int FUpdateCount = 0;
    QString FCustomizeHint;
    bool FIsAeroVista = false;
    bool FVisibleChanged = false;
    bool FAppIconAlphaBlended = false;
    bool FIsWin7 = true;
    // The item under the pointer, for the hints of disabled items; the pointer over a
    // disabled item is the toolbar's while its pager shows their hints.
    TDisabledItemHint FHintCtrl {this, [this] { return LendsDisabledItemHints(); }};
};

// The quick access toolbar with its published properties.
class TVodQuickAccessToolBar : public TVodCustomQuickAccessToolBar {
    Q_OBJECT
    WL_UNIT_CLASS(VodToolBar, TVodQuickAccessToolBar, TVodCustomQuickAccessToolBar)
public:
    explicit TVodQuickAccessToolBar(TComponent* AOwner)
        : TVodCustomQuickAccessToolBar(AOwner)
    {
    }
};

// Registers the published properties of the quick access toolbar classes.
void RegisterVodQuickAccessToolBarClasses();
