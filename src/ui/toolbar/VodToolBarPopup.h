#pragma once
// The toolbar library's small popup menu system, used for the "Add or Remove Buttons" list of
// a toolbar's option window: a tree of TATBMenuItem records, a popup form (TATBPopupWindow)
// showing one level of the tree on a TATBPopupPanel drawn in a menu styler's colours, with
// an icon bar of ticks, an optional image bar, hover-opened sub-popups and auto-check items
// that show or hide the linked toolbar item.
//
// The popup forms are frameless Qt popups of their parent control's window. Losing the
// activation (Qt closing a popup on a click outside it) starts a 1-ms hide timer, unless a
// child popup is open; a child popup passes pointer moves outside itself to its parent popup
// so hovering works across levels. The bottom-right 10 x 10 pixels resize the window by
// dragging.
//
// Error model: nothing here raises. Thread-safety: UI thread only.
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "ui/base/VodDbgList.h"
#include "ui/toolbar/VodToolBar.h"

class TTimer;
class TCustomImageList;
class TVodCustomToolBar;
class TCustomVodMenuStyler;
class TATBPopupPanel;

// Base of the library's popup forms: popup window flags, hide-on-deactivation with its 1-ms
// timer, forwarding of pointer moves to the parent popup, and the corner drag.
class TToolBarPopupForm : public TCustomForm {
    Q_OBJECT
public:
    explicit TToolBarPopupForm(TComponent* AOwner);
    ~TToolBarPopupForm() override;

    // What owners do before the first show: no border icons, bsNone, Ctl3D off, stay on top,
    // invisible, 10 x 10; the window becomes a popup of ParentControl's window (placed in
    // screen coordinates).
    void SetUpAsPopup(TWinControl* ParentControl);
    TWinControl* PopupParent() const { return FPopupParent; }

    // True: losing the activation hides the window (cleared while a child popup is open).
    bool HideOnDeActivate() const { return FHideOnDeActivate; }
    void SetHideOnDeActivate(bool Value) { FHideOnDeActivate = Value; }
    // Interval 1 ms, disabled; its tick runs DeActivateHide and stops.
    TTimer* HideTimer() const { return FHideTimer; }
    // What losing the activation does: starts the hide timer when HideOnDeActivate and visible.
    void DeActivate();

    // Sends a pointer move at the screen point P to the parent popup under it (and further up
    // when P is outside that one too). False when no parent popup holds P.
    bool ForwardMouseMove(QPoint P);

protected:
    Qt::WindowFlags WantedWindowFlags() const override;
    // Qt closing the popup (a click outside it) stands for losing the activation.
    void closeEvent(QCloseEvent* event) override;
    // A press outside the popup closes it, as Qt's own popups do (our controls take the press
    // before Qt's default handling would see it).
    bool TranslateEvent(QEvent* event) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The hide timer's tick.
    virtual void DeActivateHide() = 0;
    // The control covering the window, which takes the corner drag.
    void SetContent(TWinControl* Content);

private:
    TTimer* FHideTimer = nullptr;
    TWinControl* FPopupParent = nullptr;
    TWinControl* FContent = nullptr;
    bool FHideOnDeActivate = true;
    bool FSizing = false;
    QPoint FSizeStart;
    QSize FSizeOrigin;
};

// The rectangle of the monitor nearest to the screen point P.
QRect NearestMonitorRect(QPoint P);

// The optional gradient from Color to ColorTo (40 steps) over the client rectangle, then the
// four border lines in BorderColor: what both popup panels paint under their content.
void PaintPopupPanelFrame(TCanvas* Canvas, int Width, int Height, TColor Color, TColor ColorTo,
    VodToolBar::TGradientDirection Direction, TColor BorderColor);

// One entry of a popup menu tree; owns its children.
class TATBMenuItem {
public:
    TATBMenuItem() = default;
    ~TATBMenuItem();
    TATBMenuItem(const TATBMenuItem&) = delete;
    TATBMenuItem& operator=(const TATBMenuItem&) = delete;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value) { FCaption = Value; }
    // Not shown by the panel.
    QString Hint() const { return FHint; }
    void SetHint(const QString& Value) { FHint = Value; }
    // A disabled checked item draws no tick.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value) { FChecked = Value; }
    // A click toggles the linked control's visibility.
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value) { FAutoCheck = Value; }
    int Height() const { return FHeight; }
    void SetHeight(int Value) { FHeight = Value; }
    int Width() const { return FWidth; }
    void SetWidth(int Value) { FWidth = Value; }
    TATBMenuItem* ParentItem() const { return FParentItem; }
    void SetParentItem(TATBMenuItem* Value) { FParentItem = Value; }
    // The linked object (a toolbar item), not owned.
    TObject* Objects() const { return FObjects; }
    void SetObjects(TObject* Value) { FObjects = Value; }
    // The item's rectangle in its panel, set by ArrangeItems.
    TRect BoundRect() const { return FBoundRect; }
    void SetBoundRect(const TRect& Value) { FBoundRect = Value; }

    // Appends a new child (its ParentItem this item) and returns it.
    TATBMenuItem* Add();
    // Frees every child.
    void Clear();
    // The child at Index ("Index out of bounds in list read access" at or beyond the count).
    TATBMenuItem* GetItem(int Index) const;
    int Count() const { return FItems.Count(); }
    bool HasChildren() const { return Count() > 0; }
    // Does nothing.
    void RemoveItem(int ItemIndex) { Q_UNUSED(ItemIndex); }

private:
    QString FCaption;
    QString FHint;
    bool FEnabled = true;
    bool FVisible = true;
    bool FChecked = false;
    bool FAutoCheck = false;
    int FHeight = 0;
    int FWidth = 0;
    TATBMenuItem* FParentItem = nullptr;
    TObject* FObjects = nullptr;
    TRect FBoundRect;
    TDbgList FItems;
};

// The popup form showing one level of a menu tree on its TATBPopupPanel.
class TATBPopupWindow : public TToolBarPopupForm {
    Q_OBJECT
    WL_CLASS(TATBPopupWindow, TCustomForm)
public:
    // CreateNew: records the owner and creates the panel (owner and parent the window).
    TATBPopupWindow(TComponent* AOwner, int Dummy);
    ~TATBPopupWindow() override;

    // The toolbar whose images and window the popup relates to.
    TVodCustomToolBar* VodToolBar() const { return FVodToolBar; }
    void SetVodToolBar(TVodCustomToolBar* Value) { FVodToolBar = Value; }
    TATBPopupPanel* PopupPanel() const { return FPopupPanel; }
    // Writing the panel has no effect.
    void SetPopupPanel(TATBPopupPanel*) { }
    // Fired (Sender the window) after the window hid itself because it lost the activation.
    TNotifyEvent OnDeActivateHide;

    // Creates the root item (replacing an old one) and makes it the panel's Items.
    void CreateItems();
    TATBMenuItem* Items() const { return FItems.get(); }
    // Height := the panel's GetWindowHeight, Width := the panel's Width.
    void SetWindowSize();
    // Resets the panel (its sub-popup closes, no hot or popped item) and hides the form.
    void Hide();

protected:
    void DeActivateHide() override;

private:
    TVodCustomToolBar* FVodToolBar = nullptr;
    TATBPopupPanel* FPopupPanel = nullptr;
    std::unique_ptr<TATBMenuItem> FItems;
    TComponent* FOwner = nullptr;
};

// The plain popup panel: optional gradient and a one-pixel border.
class TATBCustomPopupPanel : public TPanel {
    Q_OBJECT
    WL_CLASS(TATBCustomPopupPanel, TPanel)
public:
    explicit TATBCustomPopupPanel(TComponent* AOwner);

    // clNone: no gradient.
    TColor ColorTo() const { return FColorTo; }
    void SetColorTo(TColor Value) { FColorTo = Value; }
    TColor WindowBorderColor() const { return FWindowBorderColor; }
    void SetWindowBorderColor(TColor Value) { FWindowBorderColor = Value; }
    VodToolBar::TGradientDirection GradientDirection() const { return FGradientDirection; }
    void SetGradientDirection(VodToolBar::TGradientDirection Value) { FGradientDirection = Value; }
    // The height the hosting window takes (the panel's Height).
    virtual int GetWindowHeight() const { return Height(); }
    void Paint() override;

protected:
    int FMarginX = 2;
    int FMarginY = 2;
    TComponent* FOwner = nullptr;

private:
    TColor FColorTo = clNone;
    TColor FWindowBorderColor = TColor(0x808080);
    VodToolBar::TGradientDirection FGradientDirection = VodToolBar::gdHorizontal;
};

// The panel of a popup menu level: one row per child of Items, ItemHeight high.
class TATBPopupPanel : public TATBCustomPopupPanel {
    Q_OBJECT
    WL_CLASS(TATBPopupPanel, TATBCustomPopupPanel)
public:
    explicit TATBPopupPanel(TComponent* AOwner);
    ~TATBPopupPanel() override;

    // The item whose children are shown; setting it arranges them.
    TATBMenuItem* Items() const { return FItems; }
    void SetItems(TATBMenuItem* Value);
    // The hot row (-1 none). Changing it closes an open sub-popup and repaints both rows.
    int HotItem() const { return FHotItem; }
    void SetHotItem(int Value);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value) { FItemHeight = Value; }
    TCustomVodMenuStyler* VodMenuStyler() const { return FVodMenuStyler; }
    void SetVodMenuStyler(TCustomVodMenuStyler* Value) { FVodMenuStyler = Value; }
    bool ShowIconBar() const { return FShowIconBar; }
    void SetShowIconBar(bool Value) { FShowIconBar = Value; }
    bool ShowImageBar() const { return FShowImageBar; }
    void SetShowImageBar(bool Value) { FShowImageBar = Value; }
    TColor ImageBarColor = TColor(0x808080);
    TColor ImageBarColorTo = clNone;

    // Lays the rows out and sizes the panel: the widest caption + 7 (+ 30 for each item with
    // children, cumulatively), at least 70, plus the icon and image bars and the margins.
    void ArrangeItems();
    // The first row holding (X, Y), else -1.
    int IndexOfItemAt(int X, int Y) const;
    // Inverts the linked control's visibility; the tick follows the control's Visible.
    void ToggleCheck(int Index);
    void InvalidateItem(int Index);
    // Closes the sub-popup; no hot and no popped item, without repainting.
    void ResetPanel();
    // The row whose sub-popup is open (-1 none) and that sub-popup (nullptr until first used).
    int PopupItem() const { return FPopupItem; }
    TATBPopupWindow* ItemPopup() const { return FItemPopup; }

    void Paint() override;

protected:
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void CMMouseLeave(TMessage& Message) override;

private:
    TATBMenuItem* ItemAt(int Index) const;
    TATBPopupWindow* OwnWindow() const;
    void DrawItem(int Index);
    void DrawCheck(TATBMenuItem* Item, TRect R, bool Hot);
    void DrawItemImage(TATBMenuItem* Item, TRect R);
    // The toolbar's images, or those of the action list of the control's action.
    TCustomImageList* ItemImageList(TControl* Control) const;
    void ClickItem(int Index);
    void OpenItemPopup();
    void CloseItemPopup();

    TATBMenuItem* FItems = nullptr;
    int FHotItem = -1;
    int FItemHeight = 24;
    TCustomVodMenuStyler* FVodMenuStyler = nullptr;
    bool FShowIconBar = false;
    bool FShowImageBar = false;
    int FImageBarSize = 20;
    int FPopupItem = -1;
    TATBPopupWindow* FItemPopup = nullptr;
};

// Registers the published properties of the popup windows and panels.
void RegisterVodToolBarPopupClasses();
