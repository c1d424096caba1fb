#pragma once
// The items a toolbar holds and draws itself: the window-less item base, the push, check and
// drop-down button with its published form, the main-menu item button, the separator, the
// button's fixed drawing positions and its action link.
//
// An item belongs to one toolbar (VodToolBar), which lists it, places it and tells it the side
// it is docked on (Position). An item is horizontal while Position is daTop or daBottom (or the
// button cannot rotate) and rotated on daLeft and daRight: a rotated button stands its caption
// on end and puts its drop-down section at the bottom. An item read onto a quick access toolbar
// belongs to that instead (VodQuickAccessToolBar): its images, styler and item height.
//
// Buttons take their colours from their own Appearance or, with ParentStyler, from the current
// styler of their toolbar (ButtonAppearance; menu buttons on a menu bar: the menu styler's
// RootItem). A press on the button part shows it down and a release inside clicks it; a check
// button toggles Down on a release inside; buttons of one GroupIndex exclude each other. A drop-down button pops its
// DropDownMenu below itself from a press on its arrow zone (any press when not split); Popup
// runs modally and the press returns after the menu closed.
//
// Sizing (AutoSize): the button fits glyph and caption with an outer margin, at least 15 pixels
// long, plus the drop-down section, and takes the toolbar's thickness less 4 (on a quick access
// toolbar: twice the margin more in length, and the height of its item area less 1).
//
// Error model: SetVodToolBar raises Exception "VodToolBar not set" when the toolbar did not take
// the item. Missing sources are never errors: an image index past the list draws no glyph and no
// shade; a freed image list, drop-down menu or linked menu item is forgotten. Exceptions from
// the handlers (OnClick, OnDropDown...) reach Application->HandleException through the control
// base's guard. Thread-safety: UI thread only.
#include "platform/gui/Controls.h"
#include "ui/base/VodStyleIF.h"
#include "ui/controls/VodGlassButton.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/toolbar/VodQuickAccessToolBarIF.h"
#include "ui/toolbar/VodToolBarAppearance.h"
#include "ui/toolbar/VodToolBarControl.h"

#include <QPointer>
#include <QString>
#include <memory>

class TBitmap;
class TCustomImageList;
class TMenuItem;
class TPicture;
class TTimer;
class TVodHintInfo;
class TVodPopupMenu;
class TVodCustomToolBarButton;

namespace VodToolBar {
// Where a button's glyph sits beside its caption (the menus have a TGlyphPosition of their own).
enum TGlyphPosition : quint8 { gpLeft, gpTop, gpRight, gpBottom };
} // namespace VodToolBar
enum TRotateDirection : quint8 { rdNormal, rdReverse };
enum TVodSeparatorStyle : quint8 { ssOffice2003, ssBlank };

// ---- The item base ------------------------------------------------------------------------------

// A light-weight toolbar item: a graphic control that knows its toolbar and the side it docks on.
class TVodCustomToolBarControl : public TGraphicControl {
    Q_OBJECT
    WL_UNIT_CLASS(VodToolBar, TVodCustomToolBarControl, TGraphicControl)
public:
    explicit TVodCustomToolBarControl(TComponent* owner);
    ~TVodCustomToolBarControl() override;

    // The owning toolbar. SetVodToolBar does nothing for the toolbar it has; otherwise it leaves
    // the old toolbar's list, becomes a child of the new toolbar and registers with it; raises
    // "VodToolBar not set" when the new toolbar did not take it (the parent has changed then).
    TVodCustomToolBar* VodToolBar() const { return FVodToolBar; }
    virtual void SetVodToolBar(TVodCustomToolBar* value);
    // Stores the toolbar only (the toolbar and the container call it while they list items).
    void SetVodToolBarField(TVodCustomToolBar* value) { FVodToolBar = value; }
    // The quick access toolbar that holds the item instead of a toolbar: the item takes its
    // images, styler and item height, and a click hides its overflow popup. Set from a parent
    // the item is read with (it stays while the item sits in the overflow popup); nullptr
    // when none or once that toolbar is gone. The setter takes a control that implements
    // IVodQuickAccessToolBar (any other control clears the link).
    IVodQuickAccessToolBar* VodQuickAccessToolBar() const;
    void SetVodQuickAccessToolBar(TWinControl* value) { FVodQuickAccessToolBar = value; }

    // The docking side of the toolbar (daTop at first); a change re-sizes and repaints.
    TDockAlign Position() const { return FPosition; }
    void SetPosition(TDockAlign value);
    // True for daTop and daBottom.
    bool HorizontalPosition() const { return FPosition == daTop || FPosition == daBottom; }

    // True: AdjustSize fits the item to its content and its toolbar. Setting True adjusts.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);

    // A parent that is a toolbar while the item is loaded becomes its VodToolBar; one that is
    // a quick access toolbar becomes its VodQuickAccessToolBar, and the item adjusts its size.
    void SetParent(TWinControl* parent) override;

protected:
    // The images of the toolbar, else of the quick access toolbar (nullptr when none).
    TCustomImageList* HostImages() const;
    TCustomImageList* HostDisabledImages() const;

    TVodCustomToolBar* FVodToolBar = nullptr;
    QPointer<TWinControl> FVodQuickAccessToolBar;
    TDockAlign FPosition = daTop;
    bool FAutoSize = false;
};

// ---- Draw position --------------------------------------------------------------------------------

// Fixed places of a button's glyph and caption, used instead of the layout while Enabled. Each
// setter stores a changed value and fires OnChange; Assign copies the five values from another
// draw position and ignores any other source.
class TVodToolBarButtonDrawPosition : public TPersistent {
    WL_UNIT_CLASS(VodToolBar, TVodToolBarButtonDrawPosition, TPersistent)
public:
    TVodToolBarButtonDrawPosition() = default;
    void Assign(const TPersistent* source) override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    int TextX() const { return FTextX; }
    void SetTextX(int value);
    int TextY() const { return FTextY; }
    void SetTextY(int value);
    int ImageX() const { return FImageX; }
    void SetImageX(int value);
    int ImageY() const { return FImageY; }
    void SetImageY(int value);

    TNotifyEvent OnChange;

private:
    void Changed();

    bool FEnabled = false;
    int FTextX = 0;
    int FTextY = 0;
    int FImageX = 0;
    int FImageY = 0;
};

// ---- Action link ------------------------------------------------------------------------------------

// A button's link to its action: besides the control's values, Checked follows Down and
// GroupIndex follows GroupIndex, each only while the button's value equals the action's.
class TVodToolBarButtonActionLink : public TDownButtonActionLink<TVodCustomToolBarButton> {
public:
    using TDownButtonActionLink::TDownButtonActionLink;
};

// ---- Buttons ------------------------------------------------------------------------------------------

// The toolbar button: push, check, grouped and drop-down, with glyphs from the toolbar's image
// list, its own bitmaps or a picture, a hot shade and a caption that rotates on vertical toolbars.
class TVodCustomToolBarButton : public TVodCustomToolBarControl {
    Q_OBJECT
    WL_UNIT_CLASS(VodToolBar, TVodCustomToolBarButton, TVodCustomToolBarControl)
public:
    explicit TVodCustomToolBarButton(TComponent* owner);
    ~TVodCustomToolBarButton() override;

    // The button's place in its toolbar's item list; -1 without toolbar.
    int Index() const;

    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool value);
    VodToolBar::TButtonAppearance* Appearance() const { return FAppearance.get(); }
    void SetAppearance(const VodToolBar::TButtonAppearance* value);
    bool CanRotate() const { return FCanRotate; }
    void SetCanRotate(bool value);
    VodToolBar::TGlyphPosition GlyphPosition() const { return FGlyphPosition; }
    void SetGlyphPosition(VodToolBar::TGlyphPosition value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);
    // The rules of Down: a push button outside a group is never down; a check button stores
    // and repaints; in a group a down button stays down unless AllowAllUp, and going down
    // releases the others of the group. While loading the value waits for Loaded.
    bool Down() const { return FDown; }
    void SetDown(bool value);
    bool DropDownButton() const { return FDropDownButton; }
    void SetDropDownButton(bool value);
    // The menu a drop-down button pops up (not owned; forgotten when freed).
    TVodPopupMenu* DropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(TVodPopupMenu* value);
    bool DropDownSplit() const { return FDropDownSplit; }
    void SetDropDownSplit(bool value);
    TVodToolBarButtonDrawPosition* DrawPosition() const { return FDrawPosition.get(); }
    void SetDrawPosition(const TVodToolBarButtonDrawPosition* value);
    // The glyph bitmaps (owned; the setters copy). A Glyph assigned while GlyphDisabled is
    // empty also gives GlyphDisabled a grey copy.
    TBitmap* Glyph() const { return FGlyph.get(); }
    void SetGlyph(const TBitmap* value);
    TBitmap* GlyphHot() const { return FGlyphHot.get(); }
    void SetGlyphHot(const TBitmap* value);
    TBitmap* GlyphDown() const { return FGlyphDown.get(); }
    void SetGlyphDown(const TBitmap* value);
    TBitmap* GlyphDisabled() const { return FGlyphDisabled.get(); }
    void SetGlyphDisabled(const TBitmap* value);
    TBitmap* GlyphChecked() const { return FGlyphChecked.get(); }
    void SetGlyphChecked(const TBitmap* value);
    // The picture in the toolbar's image list (-1 none).
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    TPicture* Picture() const { return FPicture.get(); }
    void SetPicture(const TPicture* value);
    TPicture* PictureDisabled() const { return FPictureDisabled.get(); }
    void SetPictureDisabled(const TPicture* value);
    bool ParentStyler() const { return FParentStyler; }
    void SetParentStyler(bool value);
    // A grey silhouette under the glyph while hot.
    bool Shaded() const { return FShaded; }
    void SetShaded(bool value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool value);
    TVodHintInfo* OfficeHint() const { return FOfficeHint.get(); }
    void SetOfficeHint(const TVodHintInfo* value);
    TRotateDirection RotateDirection() const { return FRotateDirection; }
    void SetRotateDirection(TRotateDirection value);
    TVodToolButtonStyle Style() const { return FStyle; }
    void SetStyle(TVodToolButtonStyle value) { FStyle = value; }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    // "6.7.1.4"; writing it does nothing.
    QString Version() const;
    void SetVersion(const QString&) { }
    virtual int GetVersionNr() const;

    // The hot flag: set while the mouse is over a button of a toolbar (or quick access
    // toolbar) and by the toolbar's keyboard menu navigation. Forced False while the state is
    // not absUp and without a toolbar or quick access toolbar; the toolbar keeps one hot button.
    bool Hot() const { return FPropHot; }
    void SetHot(bool value);
    // Prefer the toolbar's image list and ImageIndex over the action's.
    bool ForceImageIndex() const { return FForceImageIndex; }
    void SetForceImageIndex(bool value);
    // The main-menu item the button shows (menu-bar mode; not owned, forgotten when freed).
    // Setting an item copies its action, caption, Checked (to Down), Enabled, Hint, ImageIndex
    // and Visible; nullptr only clears the link.
    TMenuItem* MenuItem() const { return FMenuItem; }
    void SetMenuItem(TMenuItem* value);
    // True for buttons the toolbar made for the items of its Menu.
    bool ToolBarCreated() const { return FToolBarCreated; }
    void SetToolBarCreated(bool value) { FToolBarCreated = value; }
    // Identity used by the customizer (-1 none) and a number free for the toolbar (0).
    int CommandID() const { return FCommandID; }
    void SetCommandID(int value) { FCommandID = value; }
    // Made by a toolbar customizer's layout load.
    bool CustomizerCreated() const { return FCustomizerCreated; }
    void SetCustomizerCreated(bool value) { FCustomizerCreated = value; }
    int InternalTag() const { return FInternalTag; }
    void SetInternalTag(int value) { FInternalTag = value; }
    // The margin around glyph and caption when the button sizes itself (4; a quick access
    // toolbar sets 1 on the buttons it takes). Takes effect at the next size adjustment.
    int OffSet() const { return FOffSet; }
    void SetOffSet(int value) { FOffSet = value; }
    // Menu-loop bookkeeping shared with the toolbar's menu loop.
    bool InternalClick() const { return FInternalClick; }
    void SetInternalClick(bool value) { FInternalClick = value; }
    bool MenuBeingClosed() const { return FMenuBeingClosed; }
    void SetMenuBeingClosed(bool value) { FMenuBeingClosed = value; }
    bool MenuDisplayed() const { return FMenuDisplayed; }
    void SetMenuDisplayed(bool value) { FMenuDisplayed = value; }
    // The drop-down menu of this button is open.
    bool MenuSel() const { return FMenuSel; }
    TVodButtonState State() const { return FState; }
    // The mouse was pressed on the button and not yet released (the pressed-inside flag).
    bool Pressed() const { return FMouseDownInControl; }
    // The pointer is over the button.
    bool MouseInControl() const { return FMouseInControl; }

    // True for the main-menu item buttons.
    virtual bool IsMenuButton() const { return false; }
    // Menu buttons only: shows the button dropping down and runs the toolbar's menu loop (the
    // button is back up at once when the loop does not run).
    void DoDropDown();
    // Clears the pressed and mouse-inside flags and returns to absUp.
    void ResetButtonState();
    // The toolbar's menu loop presses menu buttons itself: a left press and/or release at At
    // (button coordinates) handled as the mouse's, without taking the mouse capture.
    void InjectMenuMouse(TPoint At, bool Press, bool Release);
    // The visible items of DropDownMenu, or of the linked menu item.
    int VisibleMenuItemCount() const;
    // Builds the hot shade from the image-list picture or, without one, from Glyph.
    void GenerateShade();
    // The grey silhouette drawn under the glyph while hot (empty when there is none).
    TBitmap* GlyphShade() const { return FGlyphShade.get(); }
    // Orientation: rotated on a vertical toolbar when CanRotate.
    bool Rotated() const { return !HorizontalPosition() && FCanRotate; }
    // The width (height when rotated) of the drop-down section at the current scale.
    int DropDownSectionSize() const;

    void SetParent(TWinControl* parent) override;
    void Loaded() override;
    void AdjustSize() override;
    void Click() override;
    void Paint() override;

    TNotifyEvent OnDropDown;

    // Message handlers.
    void CMEnabledChanged(TMessage& message) override;
    void CMTextChanged(TMessage& message) override;
    void CMMouseEnter(TMessage& message) override;
    void CMMouseLeave(TMessage& message) override;
    void CMButtonPressed(TMessage& message) override;
    void CMVisibleChanged(TMessage& message) override;
    void CMHintShow(TMessage& message) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    TControlActionLinkClass GetActionLinkClass() const override;
    void ActionChange(TObject* Sender, bool CheckDefaults) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // True when the toolbar's menu loop ran for this button's menu (never while designing).
    virtual bool CheckMenuDropdown();

    // Drawing (VodToolBarButtons_Draw.cpp): the frame by state, then the content.
    virtual void DrawButtonFrame(TCanvas* canvas);
    virtual void DrawButtonContent(TCanvas* canvas, TRect rect, TBitmap* glyph, TColor textColor);
    // The part of the client rectangle left of (above) the drop-down section.
    TRect MainPartRect() const;
    TRect DropDownSectionRect() const;
    // With ParentStyler the current styler of the toolbar (or the quick access toolbar's
    // styler), else nullptr.
    TCustomVodToolBarStyler* ParentStylerSource() const;
    // The font the caption is drawn in (the styler's caption font with ParentStyler).
    TFont* CaptionFont() const;
    // The image list and index the glyph comes from (nullptr when none); Enabled tells how the
    // list draws it.
    TCustomImageList* GlyphImages(int& index, bool& drawEnabled, bool forceIndex) const;
    // The colours of the state, filled by DrawButtonFrame.
    struct TFrameColors {
        TColor Color = clNone, ColorTo = clNone, TextColor = clBlack, Border = clNone;
        TColor SectionColor = clNone, SectionColorTo = clNone;
        VodToolBar::TGradientDirection Direction = VodToolBar::gdVertical;
        TBitmap* Glyph = nullptr;
    };
    // Paints fill, border, menu frame, arrow (the menu buttons' small triangle with menuArrow)
    // and content with the colours chosen.
    void PaintFrame(TCanvas* canvas, const TFrameColors& colors, bool menuArrow);
    // Follows the toolbar's image list, so that its freeing resets ImageIndex.
    void WatchImages();
    TVodButtonState FState = absUp;
    bool FDown = false;
    bool FInitialDown = false;
    bool FPropHot = false;
    bool FMouseInControl = false;
    bool FMouseDownInControl = false;
    bool FDragging = false;
    bool FMenuSel = false;
    TMenuItem* FMenuItem = nullptr;
    bool FInternalClick = false;
    bool FMenuBeingClosed = false;
    bool FMenuDisplayed = false;
    bool FToolBarCreated = false;
    int FSpacing = 4;
    int FOffSet = 4;
    int FDropDownSectWidth = 12;
    bool FFlat = true;
    bool FShadedForGlyph = false;
    bool FForceImageIndex = false;
    int FCommandID = -1;
    bool FCustomizerCreated = false;
    int FInternalTag = 0;
    bool FParentStyler = true;

private:
    // Sends the group press to the siblings and the second container.
    void BroadcastGroupPress();
    // Hover state from the control under the cursor.
    void SyncHoverWithCursor();
    void UnHotTimerTick(TObject* sender);
    // Leaves the hot state as the mouse leaving does (OnMouseLeave is the caller's).
    void LeaveHot();
    void GlyphChanged(TObject* sender);
    void PictureChanged(TObject* sender);
    // The press lies in the drop-down arrow zone.
    bool InArrowZone(int x, int y) const;
    bool InsideClient(int x, int y) const;
    // Pops DropDownMenu up below the button (modal).
    void PopupDropDownMenu();
    // Makes GlyphDisabled a grey copy of Glyph.
    void MakeDisabledGlyph();
    // Repaints now when shown.
    void RepaintNow();

    bool FAllowAllUp = false;
    std::unique_ptr<VodToolBar::TButtonAppearance> FAppearance;
    bool FCanRotate = true;
    VodToolBar::TGlyphPosition FGlyphPosition = VodToolBar::gpLeft;
    int FGroupIndex = 0;
    bool FDropDownButton = false;
    TVodPopupMenu* FDropDownMenu = nullptr;
    bool FDropDownSplit = true;
    std::unique_ptr<TVodToolBarButtonDrawPosition> FDrawPosition;
    std::unique_ptr<TBitmap> FGlyph;
    std::unique_ptr<TBitmap> FGlyphHot;
    std::unique_ptr<TBitmap> FGlyphDown;
    std::unique_ptr<TBitmap> FGlyphDisabled;
    std::unique_ptr<TBitmap> FGlyphChecked;
    std::unique_ptr<TBitmap> FGlyphShade;
    int FImageIndex = -1;
    std::unique_ptr<TPicture> FPicture;
    std::unique_ptr<TPicture> FPictureDisabled;
    bool FShaded = true;
    bool FShowCaption = false;
    std::unique_ptr<TVodHintInfo> FOfficeHint;
    TRotateDirection FRotateDirection = rdNormal;
    TVodToolButtonStyle FStyle = tasButton;
    bool FTransparent = true;
    std::unique_ptr<TTimer> FUnHotTimer;
    TCustomImageList* FWatchedImages = nullptr;
};

// The published button.
class TVodToolBarButton : public TVodCustomToolBarButton {
    Q_OBJECT
    WL_UNIT_CLASS(VodToolBar, TVodToolBarButton, TVodCustomToolBarButton)
public:
    explicit TVodToolBarButton(TComponent* owner)
        : TVodCustomToolBarButton(owner)
    {
    }
};

// A button for one item of the toolbar's main menu: it drops the item's submenu down through
// the toolbar's menu loop; its drop-down section is 12 pixels at any scale.
class TVodToolBarMenuButton : public TVodCustomToolBarButton {
    Q_OBJECT
    WL_UNIT_CLASS(VodToolBar, TVodToolBarMenuButton, TVodCustomToolBarButton)
public:
    explicit TVodToolBarMenuButton(TComponent* owner);
    bool IsMenuButton() const override { return true; }

protected:
    void DrawButtonFrame(TCanvas* canvas) override;
};

// ---- Separator --------------------------------------------------------------------------------------

// A gap between items: an etched line (ssOffice2003) or nothing (ssBlank), 10 pixels long and as
// thick as the toolbar less 4.
class TVodToolBarSeparator : public TVodCustomToolBarControl {
    Q_OBJECT
    WL_UNIT_CLASS(VodToolBar, TVodToolBarSeparator, TVodCustomToolBarControl)
public:
    explicit TVodToolBarSeparator(TComponent* owner);

    TVodSeparatorStyle SeparatorStyle() const { return FSeparatorStyle; }
    void SetSeparatorStyle(TVodSeparatorStyle value);
    TColor LineColor() const { return FLineColor; }
    void SetLineColor(TColor value);

    // From another separator: SeparatorStyle and LineColor.
    void Assign(const TPersistent* source) override;
    void AdjustSize() override;
    void Paint() override;

private:
    TVodSeparatorStyle FSeparatorStyle = ssOffice2003;
    TColor FLineColor = clBtnShadow;
};

// Registers the items' published properties ("VodToolBar.<Class>" names where shared).
void RegisterVodToolBarButtonClasses();
