#pragma once
// The option window of a toolbar: a frameless popup (TOptionSelectorWindow) showing a
// gradient panel. TControlSelectorPanel, the panel of a toolbar's option window, takes the
// hidden items as its children, lays them out in lines and adds two entries at the bottom:
// "Add or Remove Buttons" (a popup listing every item of the toolbar with a tick for its
// visibility) and "Options" (the toolbar's options menu). Hovering an entry opens it.
//
// Error model: nothing here raises. Thread-safety: UI thread only.
#include "ui/toolbar/VodToolBarPopup.h"

#include <QPointer>

#include <vector>

class TPopupMenu;
class TTimer;
class IVodToolBarCustomizer;
class TOptionSelectorWindow;
class TVodQuickAccessToolBar;
class TOptionSelectorPanel;
class TVodToolBarSeparator;

// A popup form sized by its panel; each hide empties the panel's temporary items.
class TOptionSelectorWindow : public TToolBarPopupForm {
    Q_OBJECT
    WL_CLASS(TOptionSelectorWindow, TCustomForm)
public:
    // CreateNew: records the owner.
    TOptionSelectorWindow(TComponent* AOwner, int Dummy);

    // The toolbar the window serves (nullptr for a quick access toolbar).
    TVodCustomToolBar* VodToolBar() const { return FVodToolBar; }
    void SetVodToolBar(TVodCustomToolBar* Value) { FVodToolBar = Value; }
    // The panel shown; it sizes the window.
    TOptionSelectorPanel* OptionsPanel() const { return FOptionsPanel; }
    void SetOptionsPanel(TOptionSelectorPanel* Value);
    // Height := the panel's GetWindowHeight, Width := the panel's Width.
    void SetWindowSize();

protected:
    void DoHide() override;
    void DeActivateHide() override;

private:
    TVodCustomToolBar* FVodToolBar = nullptr;
    TOptionSelectorPanel* FOptionsPanel = nullptr;
    TComponent* FOwner = nullptr;
};

// The gradient panel of an option window.
class TOptionSelectorPanel : public TPanel {
    Q_OBJECT
    WL_CLASS(TOptionSelectorPanel, TPanel)
public:
    explicit TOptionSelectorPanel(TComponent* AOwner);

    TColor ColorTo() const { return FColorTo; }
    void SetColorTo(TColor Value) { FColorTo = Value; }
    TColor WindowBorderColor() const { return FWindowBorderColor; }
    void SetWindowBorderColor(TColor Value) { FWindowBorderColor = Value; }
    VodToolBar::TGradientDirection GradientDirection() const { return FGradientDirection; }
    void SetGradientDirection(VodToolBar::TGradientDirection Value) { FGradientDirection = Value; }
    TVodCustomToolBar* VodToolBar() const { return FVodToolBar; }
    void SetVodToolBar(TVodCustomToolBar* Value) { FVodToolBar = Value; }
    TVodQuickAccessToolBar* VodQuickAccessToolBar() const { return FVodQuickAccessToolBar; }
    void SetVodQuickAccessToolBar(TVodQuickAccessToolBar* Value) { FVodQuickAccessToolBar = Value; }

    // The height the hosting window takes (here the panel's Height).
    virtual int GetWindowHeight() const { return Height(); }
    // Frees what was made for one showing (nothing here).
    virtual void ClearTemporaryItems() { }
    void Paint() override;

protected:
    int FMarginX = 3;
    int FMarginY = 3;
    TComponent* FOwner = nullptr;

private:
    TColor FColorTo = clNone;
    TColor FWindowBorderColor = TColor(0x808080);
    VodToolBar::TGradientDirection FGradientDirection = VodToolBar::gdHorizontal;
    TVodCustomToolBar* FVodToolBar = nullptr;
    TVodQuickAccessToolBar* FVodQuickAccessToolBar = nullptr;
};

// The colours of an option entry: fill (with gradient end) and text, plain, hot and down.
struct TOptionEntryColors {
    TColor Hot = TColor(0xD2BDB6);
    TColor HotTo = clNone;
    TColor Down = TColor(0x808080);
    TColor DownTo = clNone;
    TColor Text = clBlack;
    TColor TextHot = TColor(0xFFFFFF);
    TColor TextDown = clBlack;
};
// Paints an entry in r: a down or hot fill framed in black, then caption centred in r less
// textRightInset on the right. Answers the text colour used.
TColor PaintOptionEntry(TCanvas* canvas, const TRect& r, const QString& caption, bool hot, bool down,
    const TOptionEntryColors& colors, int textRightInset);
// The entries' font: Tahoma of size points, scaled to the DPI.
void SetUpOptionEntryFont(TCanvas* canvas, int size);

// An entry of the control selector panel: caption and rectangle.
class TSelectorItem {
public:
    TSelectorItem();
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value) { FCaption = Value; }
    int Width() const { return FWidth; }
    void SetWidth(int Value) { FWidth = Value; }
    int Height() const { return FHeight; }
    void SetHeight(int Value) { FHeight = Value; }
    TRect BRect() const { return FBRect; }
    void SetBRect(const TRect& Value) { FBRect = Value; }

private:
    QString FCaption;
    int FWidth = 30;
    int FHeight = 20;
    TRect FBRect;
};

// The panel of a toolbar's option window: the hidden items in lines, then the entries.
class TControlSelectorPanel : public TOptionSelectorPanel {
    Q_OBJECT
    WL_CLASS(TControlSelectorPanel, TOptionSelectorPanel)
public:
    explicit TControlSelectorPanel(TComponent* AOwner);
    ~TControlSelectorPanel() override;

    bool ShowAddAndRemoveBtn() const { return FShowAddAndRemoveBtn; }
    void SetShowAddAndRemoveBtn(bool Value) { FShowAddAndRemoveBtn = Value; }
    // True when an options menu or a customizer is assigned.
    bool ShowOptionsBtn() const { return FOptionsMenu || FCustomizer; }
    QString TextAutoOptionMenu() const { return FAddAndRemoveBtn.Caption(); }
    void SetTextAutoOptionMenu(const QString& Value);
    QString TextOptionMenu() const { return FOptionsBtn.Caption(); }
    void SetTextOptionMenu(const QString& Value);
    TPopupMenu* OptionsMenu() const { return FOptionsMenu; }
    void SetOptionsMenu(TPopupMenu* Value) { FOptionsMenu = Value; }
    IVodToolBarCustomizer* Customizer() const { return FCustomizer; }
    void SetCustomizer(IVodToolBarCustomizer* Value) { FCustomizer = Value; }
    TColor ItemColorHot = TColor(0xD2BDB6);
    TColor ItemColorHotTo = clNone;
    TColor ItemColorDown = TColor(0x808080);
    TColor ItemColorDownTo = clNone;
    TColor ItemTextColor = clBlack;
    TColor ItemTextColorHot = TColor(0xFFFFFF);
    TColor ItemTextColorDown = clBlack;
    int ItemTextFontSize = 8;
    // The item colours above as one set.
    TOptionEntryColors EntryColors() const;

    // Makes AControl a child and appends it to the list unless listed; its list index, or -1
    // for nullptr.
    int AddControl(TControl* AControl);
    // A listed control leaves the list and the panel arranges again.
    void RemoveControl(TControl* AControl);
    // Empties the list (the controls stay where they are).
    void ClearControlList() { FControlList.Clear(); }
    // The controls shown, in display order.
    const TDbgList& ControlList() const { return FControlList; }
    // Lays the listed controls out in lines (others are moved out of sight), sizes the
    // panel and places the entries below.
    void ArrangeControls();
    // True when no control is listed and neither entry is shown.
    bool IsEmpty() const;
    // Adds a copy of Separator (same style and colour) owned by the panel.
    void AddSeparatorCopy(TVodToolBarSeparator* Separator);
    void ClearTemporaryItems() override;
    // Both entries get the width of the wider caption + 15 (at least 130).
    void MeasureEntries();
    void ShowAddRemovePopup();
    void HideAddRemovePopup();
    // Opens the options menu (or the customizer's window) beside the "Options" entry; the
    // menu runs modally, and while it is open the return timer watches for the pointer
    // going back onto "Add or Remove Buttons", which closes the menu and opens that popup.
    void ShowOptions();
    // The 1-ms return timer (tests fire its ticks through ReturnTimerTick).
    TTimer* ReturnTimer() const { return FTimer; }
    void ReturnTimerTick();

    // The window of the customizer's Customize entry (made on first use), or nullptr.
    TOptionSelectorWindow* CustomizeOptionWindow() const { return FCustomizeOptionWindow; }
    // Hides that window without closing the option window.
    void HideCustomizeOptionWindow();
    const TSelectorItem& AddAndRemoveBtn() const { return FAddAndRemoveBtn; }
    const TSelectorItem& OptionsBtn() const { return FOptionsBtn; }
    bool AddAndRemoveBtnHot() const { return FAddAndRemoveBtnHot; }
    bool AddAndRemoveBtnDown() const { return FAddAndRemoveBtnDown; }
    TATBPopupWindow* AddAndRemovePopup() const { return FAddAndRemovePopup; }
    // The line between the items and the entries.
    int SeparatorY() const;

    void Paint() override;

protected:
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void CMMouseLeave(TMessage& Message) override;
    // A toolbar item freed while shown here leaves the list and its toolbar.
    void CMControlChange(TMessage& Message) override;

private:
    TOptionSelectorWindow* OptionWindow() const;
    // Opens the Customize entry at at (screen; left of the panel when it would pass the
    // monitor's right edge): its window and panel are made by class name on first use.
    void ShowCustomizeOption(TPoint at);
    // The width of the options menu's widest item.
    int OptionsMenuWidth() const;
    void PaintEntry(const TSelectorItem& Entry, bool Hot, bool Down, bool AddRemove);
    void SetUpFont(TCanvas* Canvas);

    TDbgList FControlList;
    std::vector<TVodToolBarSeparator*> FSeparatorList;
    int FSeparatorSize = 8;
    bool FShowAddAndRemoveBtn = true;
    TPopupMenu* FOptionsMenu = nullptr;
    IVodToolBarCustomizer* FCustomizer = nullptr;
    TSelectorItem FAddAndRemoveBtn;
    TSelectorItem FOptionsBtn;
    bool FAddAndRemoveBtnHot = false;
    bool FAddAndRemoveBtnDown = false;
    bool FOptionsBtnHot = false;
    bool FOptionsBtnDown = false;
    TATBPopupWindow* FAddAndRemovePopup = nullptr;
    TTimer* FTimer = nullptr;
    QPointer<TOptionSelectorWindow> FCustomizeOptionWindow;
    bool FInternalHiding = false;
};

// Registers the published properties of the option window.
void RegisterVodOptionSelectorClasses();
