#pragma once
// The toolbar control: a windowed control that holds toolbar items (buttons, menu buttons,
// separators, glow buttons, containers) and lays them out in a row or a column, painted in
// the colours of its current toolbar styler.
//
// Parents decide the toolbar's state (GetToolBarState): a dock panel makes it docked, a
// floating window floating, any other parent fixed. On a ribbon page ("TVodPage") or in a
// compact popup ("TCompactWindow") it is a ribbon group: no drag grip, glow buttons stacked
// in columns of up to three, the caption below (see VodToolBarRibbon.h for what it uses of
// those parents).
//
// The control list: ToolBarControls holds the items in layout order; layout, painting and
// hit tests walk it, never the raw child list. A child joins it when it is inserted
// (CM_CONTROLCHANGE), before the first item at or after its Left (Top for a vertical
// toolbar), so a new control at (0, 0) goes first unless AddToolBarControl puts it last; it
// leaves the list when removed or freed; loading rebuilds the list sorted by position.
//
// Parents: a dock panel (VodDockPanel.h) docks the toolbar in one of its rows, a floating
// window (VodFloatingWindow.h) makes it float, any other parent holds a fixed toolbar.
// Putting the toolbar on a fixed parent switches ParentStyler off, which drops an assigned
// ToolBarStyler: assign the styler after the parent. A docked toolbar's bounds changes go
// through its panel's row rules unless AllowBoundChange is on.
//
// Dragging (VodToolBarControl_Drag.cpp): a left press on the grip of a docked toolbar or on
// the caption of a floating one starts a drag, a state machine driven by the mouse events
// that follow (no nested loop): the toolbar moves along its row, into other rows and panels,
// tears off into a floating window and docks again. The toolbar keeps the pointer grab
// across its reparenting; a left release, a lost grab or the application's quit end it.
//
// Layout (PositionToolBarControls) and sizing (UpdateToolBarSize) run from the toolbar's
// own calls and from SetBounds of its items (TWinControl::AlignControl), never from
// deferred window events. Items outside the client area stay Visible: an invisible item
// is only parked below (horizontal) or right of (vertical) the toolbar.
//
// Styler binding: CurrentToolBarStyler() is the assigned ToolBarStyler, else (ParentStyler)
// the one of the ribbon pager above, else the toolbar's own internal styler; the toolbar
// registers with it and takes its change notices in StylerChanged. Glow buttons on the
// toolbar copy the styler's GlowButtonAppearance.
//
// Update batching: between BeginUpdate and the outer EndUpdate the window does not repaint
// and layout does nothing; the outer EndUpdate repaints once and places the items again.
//
// Error model: refusals are silent (-1, False, no change). Exceptions of item handlers and
// of painting reach Application->HandleException through the control base; an exception
// while making menu buttons for Menu frees the half-made button and goes to the exception
// guard, leaving the toolbar usable. Thread-safety: UI thread only.
#include "platform/core/FormHooks.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Menus.h"
#include "ui/base/VodGDIP.h"
#include "ui/base/VodStyleIF.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/toolbar/VodDisabledItemHint.h"
#include "ui/toolbar/VodDockRowToolBar.h"
#include "ui/toolbar/VodToolBarStyler.h"

#include <QPointer>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class TCustomImageList;
class TChangeLink;
class TMainMenu;
class TMenuItem;
class TPopupMenu;
class TGDIPPicture;
class TGroupAppearance;
class TVodHintInfo;
class TTimer;
class TVodPopupMenu;
class TVodCustomToolBarControl;
class TVodCustomToolBarButton;
class TVodDockPanel;
class TFloatingWindow;
class TCompactWindow;
class TOptionSelectorWindow;
class TControlSelectorPanel;
class IVodToolBarCustomizer;
class TCustomForm;
class TPersistence;
class IVodRibbonPager;
class IVodRibbonPage;
class IVodMinimizedRibbonWindow;

// A set of TDockAlign: bit n = element n.
using TDockableTo = unsigned;
constexpr TDockableTo DockAlignBit(TDockAlign align)
{
    return 1u << unsigned(align);
}
constexpr TDockableTo AllDockAligns
    = DockAlignBit(daLeft) | DockAlignBit(daTop) | DockAlignBit(daRight) | DockAlignBit(daBottom);
enum TToolBarState : quint8 { tsDocked, tsFloating, tsFixed };
enum TCaptionPosition : quint8 { cpTop, cpBottom };
enum TDockMode : quint8 { dmAll, dmAllParentDockPanels, dmParentDockPanelOnly };

using TDockedEvent = std::function<void(TObject* Sender, TVodDockPanel* VodDockPanel)>;
using TOptionEvent = std::function<void(TObject* Sender, TPoint ClientPoint, TPoint ScreenPoint)>;
using TCanFloatEvent = std::function<void(TObject* Sender, bool& Allow)>;

// A toolbar is horizontal for daTop and daBottom; every size rule for a horizontal toolbar
// exchanges width and height, left and top for a vertical one.
inline bool IsHorizontalAlign(TDockAlign align)
{
    return align == daTop || align == daBottom;
}

class TVodCustomToolBar : public TCustomControl,
                          public IVodDockRowToolBar,
                          public IVodToolBarStylerClient,
                          public IVodStyleEx,
                          public IVodGlowButtonAppearanceSource {
    Q_OBJECT
    WL_UNIT_CLASS(VodToolBar, TVodCustomToolBar, TCustomControl)
public:
    explicit TVodCustomToolBar(TComponent* AOwner);
    ~TVodCustomToolBar() override;

    void Loaded() override;

    // ---- State and orientation --------------------------------------------------------
    TToolBarState GetToolBarState() const { return FToolBarState; }
    TDockAlign Position() const { return FPosition; }
    // Changes the orientation: swaps the length and thickness constraints and sizes, tells
    // every item, then places the items again without size adjustment.
    void SetPosition(TDockAlign Value);
    bool IsHorizontal() const { return IsHorizontalAlign(FPosition); }
    // The dock panel the toolbar is docked in now, or nullptr.
    TVodDockPanel* VodDockPanel() const { return FCurrentDock; }
    // The parent is a ribbon page (class "TVodPage").
    bool IsOnRibbonPage() const;
    // The parent is a ribbon page or a compact popup: the toolbar is a ribbon group.
    bool IsOnRibbonParent() const;
    // The toolbar is a collapsed group's clone, shown in the group's compact popup.
    bool IsCompactClone() const;
    // The parent that ribbon decisions look at: a compact popup's clone stands for its group
    // (its group's parent), and a page shown outside its pager (the minimized ribbon's) for
    // the page it clones. nullptr without a parent.
    TWinControl* EffectiveRibbonParent() const;
    // The docked thickness (FSizeAtDock).
    int SizeAtDock() const { return FSizeAtDock; }
    int MinLength() const { return FMinLength; }
    // The full length: room for every item (see UpdateToolBarSize).
    int MaxLength() const { return FMaxLength; }

    // ---- Styler --------------------------------------------------------------------------
    // The styler painting and layout read; never nullptr.
    TCustomVodToolBarStyler* CurrentToolBarStyler() const { return FCurrentToolBarStyler; }
    TCustomVodToolBarStyler* InternalToolBarStyler() const { return FInternalToolBarStyler; }
    // The assigned (or, with ParentStyler, derived) styler; nullptr when the toolbar uses its
    // internal one. Assigning the one in use does nothing; nullptr re-derives it.
    TCustomVodToolBarStyler* ToolBarStyler() const override { return FToolBarStyler; }
    void SetToolBarStyler(TCustomVodToolBarStyler* Value) override;
    // Take the styler of the pager above (True, the default); False drops an assigned
    // ToolBarStyler for the internal styler. Setting True always re-derives.
    bool ParentStyler() const { return FParentStyler; }
    void SetParentStyler(bool Value);
    // The current styler's grip style; writing it changes every control of that styler.
    TDragGripStyle DragGripStyle() const;
    void SetDragGripStyle(TDragGripStyle Value);
    // IVodToolBarStylerClient: a toolbar; the styler's change notice (codes in
    // VodToolBarStyler.h).
    TToolBarStylerClientKind StylerClientKind() const override { return TToolBarStylerClientKind::ToolBar; }
    void StylerChanged(int code) override;
    bool IsCompact() const override { return FCompact; }
    bool Compact() const { return FCompact; }
    // Gives the glow buttons of the control list the styler's glow-button appearance (not
    // when the internal styler is current) and other styled items its style.
    void ApplyGlowButtonAppearance();
    // IVodGlowButtonAppearanceSource: ToolBarStyler's GlowButtonAppearance, or nullptr.
    TGlowButtonAppearance* ChildGlowButtonAppearance() const override;
    // The ribbon pager above the toolbar (through its page), or nullptr; whether it paints
    // from colour tones; giving the glow buttons those tones (and the compact button the
    // pager's flat face colour and the group's height).
    TWinControl* GetPager() const;
    bool UsesPagerTones() const;
    // The colours of the tab group over the toolbar's page (the pager's RibbonGroupAppearanceOf),
    // or nullptr.
    TGroupAppearance* RibbonTabGroupAppearance() const;
    void ApplyColorTones();
    // Makes every glow button of the list (and inside containers) transparent.
    void SetGlowButtonsTransparent();

    // ---- Style interfaces ----------------------------------------------------------------
    // Nothing when a ToolBarStyler is assigned. Otherwise UIStyle := AStyle (on a page of a
    // pager without styler, the pager's style); for any style but tsCustom the toolbar's
    // own Office styler (made on first use, then re-styled) takes the style and becomes
    // current, and the items take the new colours.
    void SetComponentStyle(TVodStyle AStyle) override;
    void SetComponentStyleAndAppColor(TVodStyle AStyle, TColor AAppColor) override;
    TVodStyle UIStyle() const { return FUIStyle; }
    void SetUIStyle(TVodStyle Value);
    // UIStyle := AStyle without applying it: the pager of a ribbon group records the style
    // it applied itself.
    void StoreUIStyle(TVodStyle AStyle) { FUIStyle = AStyle; }

    // ---- Control list --------------------------------------------------------------------
    int ToolBarControlCount() const { return int(FATBControls.size()); }
    // The item at Index, nullptr when out of range.
    TControl* ToolBarControls(int Index) const;
    int IndexOfToolBarControl(TControl* AControl) const;
    // Makes AControl a child and the last item; its index, or -1 when AControl is nullptr,
    // already an item or already a child.
    int AddToolBarControl(TControl* AControl);
    // As AddToolBarControl, then moves the new item to Index.
    void InsertToolBarControl(int Index, TControl* AControl);
    // Moves an item and places the items again; nothing unless both indexes are valid and
    // differ. The item leaves the recently used and least-used lists.
    void MoveToolBarControl(int FromIndex, int ToIndex);

    // ---- Customizer (VodToolBarControl_Options.cpp) --------------------------------------
    // The customizer editing the toolbar; it sets itself (nullptr when it goes).
    IVodToolBarCustomizer* Customizer() const { return FCustomizer; }
    void SetCustomizer(IVodToolBarCustomizer* Value);
    // Shows the customizer's dialog, when there is a customizer.
    void ShowCustomizer();
    // A use of control (RegisterControlUse), then least-used hiding.
    void MoveUpInRUList(TControl* control);
    // The recently used order (initially a copy of the control list).
    const std::vector<TControl*>& RecentlyUsedControls() const { return FRUControls; }
    // Items hidden because the toolbar is too short (filled by least-used hiding).
    const std::vector<TControl*>& LeastUsedHiddenControls() const { return FLUHidedControls; }
    // Visible items by position (ribbon reduction steps).
    const std::vector<TControl*>& SequenceControls() const { return FSeqControlList; }
    // What an item's SetVodToolBar calls: joins (ControlInserted) or leaves
    // (ControlRemoved) the lists.
    void RegisterItem(TControl* control);
    void UnregisterItem(TControl* control);

    // ---- Layout (VodToolBarControl_Layout.cpp) -------------------------------------------
    // Places the items; with adjust, sizes the toolbar afterwards (UpdateToolBarSize).
    void PositionToolBarControls(bool adjust);
    // Sizes the toolbar from the placed items: full length, minimum length, thickness,
    // constraints.
    void UpdateToolBarSize();
    // The thickness items need (at least 26).
    int GetDockedThickness(bool ForFloating) const;
    // Grip offset + every visible item's length (+ the right handle); at least FMinLength.
    int GetFullLength() const;
    int GetShrinkRoom() const;
    int GetGrowRoom() const;
    // Rectangles in client coordinates (empty, or (-1, -1, -1, -1) for the caption option
    // button, where there is none).
    TRect GetCaptionRect() const;
    TRect GetContentRect() const;
    TRect GetCloseButtonRect() const;
    TRect GetOptionButtonRect() const;
    TRect GetCaptionOptionButtonRect() const;
    bool PtInDragGrip(TPoint P) const;
    bool PtInRightHandle(TPoint P) const;
    bool PtInFloatingCaption(TPoint P) const;
    // The part of a floating toolbar's caption that drags it: up to its option button (or its
    // close button, without one).
    TRect GetFloatingCaptionDragRect() const;
    bool PtInCloseButton(TPoint P) const;
    bool PtInOptionButton(TPoint P) const;
    // The current styler's grip style, dsNone on a ribbon parent.
    TDragGripStyle EffectiveDragGripStyle() const;
    // Where items start: 2 without grip or floating, else the grip width + 2.
    int GripOffset() const;
    // FPopupIndicatorWidth scaled.
    int ScaledRightHandleWidth() const;
    // The first row of items (horizontal) or column (vertical) below or beside the caption.
    int ContentTop() const;

    // ---- Least-used hiding and option window (VodToolBarControl_LeastUsed.cpp) -----------
    // A docked toolbar shorter than its items hides the least recently used ones (the option
    // popup at its right handle offers them) and brings them back, most recently hidden
    // first, when room returns. Separators go with their groups: a group whose items are
    // all hidden hides one separator (the one before it when there is one) and an item comes
    // back only together with it. Nothing happens while updating, for a toolbar that is not
    // docked, and a full-size toolbar gets every item back.
    void HideLeastUsedControls();
    // Records a use of item: with AutoArrangeButtons it becomes the most recently used and,
    // when hidden, comes back (with its group's hidden separator when the rest of the group
    // is hidden too); the option popup hides and the hiding runs again.
    void RegisterControlUse(TControl* item);
    // Brings hidden items back while the toolbar has room for them; paints queue it to run
    // after the paint.
    void ShowHiddenIfRoom();
    // The option popup: built from the hidden items and the entries, shown at the toolbar's
    // end (AtPoint: at the screen point X, Y) unless it would be empty.
    void ShowOptionWindow(int X, int Y, bool AtPoint);
    bool OptionWindowVisible() const;
    void HideOptionWindow();
    TOptionSelectorWindow* OptionWindow() const;
    TControlSelectorPanel* OptionWindowPanel() const;
    // The panel of the option popup that group presses reach, nullptr until it exists.
    TWinControl* OptionSelectorPanel() const;
    // Clicks on the right handle (or a floating toolbar's option button) and on the caption
    // option button of a docked toolbar.
    void OptionIndicatorClick();
    void CaptionOptionClick();
    // What glow buttons of a docked toolbar run when clicked: the option popup hides.
    void InternalControlClick(TObject* Sender);
    // The caption option button's fade: its timer while it runs (tests fire its ticks
    // through OptionGlowTimer), its steps and state.
    TTimer* OptionTimer() const { return FOptionTimer; }
    void OptionGlowTimer();
    int OptionStepHover() const { return FOptionStepHover; }
    int OptionStepPush() const { return FOptionStepPush; }
    TGlowState OptionGlowState() const { return FOptionGlowState; }
    // Runs the caption option button's fade in State, rising (Increment > 0) or falling
    // (what the mouse handling starts; nothing with pager tones).
    void RunOptionFade(TGlowState State, int Increment);
    // ---- end of the least-used section ----

    // ---- Menu bar (VodToolBarControl_MenuBar.cpp, VodToolBarMenuHooks.h) --------------------
    // The toolbar is its form's menu bar while it holds a Menu: each top-level item is a menu
    // button whose press drops the item's children down in a styled popup (lent to it while
    // it is open and back in their item afterwards, whatever happens). Alt alone and F10 put
    // the bar in keyboard menu mode (a modal loop: arrows walk the hot button, Down and Enter
    // drop it, Esc and Alt leave), Alt and a caption's letter drop that button, the menu's
    // item shortcuts run from the form; while a menu is down Left and Right move to the
    // neighbouring button's menu and the pointer over another menu button switches to it. A
    // styled main menu's own bar is hidden meanwhile (its keys rest) and shown again when the
    // toolbar lets the menu go.
    //
    // The menu whose top-level items become menu buttons (owned by the toolbar); the same
    // menu again does nothing, another frees the buttons made for the old one.
    TMainMenu* Menu() const { return FMenu; }
    void SetMenu(TMainMenu* Value);
    // Binds the menu buttons made for the menu, in list order, to its top-level items again
    // (all buttons made anew when an item has no button) and re-sizes them.
    void UpdateMenu();
    // Drops Button's menu (its DropDownMenu, else its menu item's children) and returns when
    // it closed; False when there was no menu to show. Exceptions propagate after the popup
    // state is cleaned up (items back, filters removed, keyboard menu mode ended).
    virtual bool RunMenuLoop(TVodCustomToolBarButton* button);
    // Leaves keyboard menu mode (harmless outside it); clears the hot menu button.
    virtual void EndMenuLoop();
    // Presses a menu button as the menu loop does: by mouse (the pointer moved onto it while a
    // menu is down) or by keyboard. Closes the open menu first; the press reaches the button
    // once that menu's loop has returned.
    virtual void PressMenuButton(TVodCustomToolBarButton* Button, bool ByMouse);
    // Runs the modal keyboard menu loop, Button dropped first when given; in the loop already
    // it only presses Button. Answers whether Enter confirmed an item.
    virtual bool SelectMenuButton(TVodCustomToolBarButton* Button);
    // Enters keyboard menu mode: the key filter and the mouse go to the toolbar; Button (or
    // the first selectable menu button) becomes hot, and a given Button drops.
    virtual void BeginMenuLoop(TVodCustomToolBarButton* Button);
    // Shortcut dispatch: the Menu's own shortcut test first, then, with ConsiderButtons, the
    // action shortcuts of the items (glow buttons and toolbar buttons with a TCustomAction;
    // other windowed items searched through their children). The first match runs.
    virtual bool IsShortCut(TMessage& Message, bool ConsiderButtons);
    // The same for a shortcut (the key with its modifier bits); shortcut 0 runs nothing.
    bool IsShortCutKey(TShortCut ShortCut, bool ConsiderButtons);
    // Alt or F10 alone (Key 0) or Alt and a letter as the system's key-menu command: True
    // when the toolbar took it (enabled and showing with a Menu, outside the loop, no mouse
    // capture, the key neither space nor '-').
    bool KeyMenuCommand(int Key);
    bool MenuDropped() const { return FMenuDropped; }
    bool InMenuLoop() const { return FInMenuLoop; }
    bool InMenuLoopMenuFocused() const { return FInMenuLoop && FMenuFocused; }
    // Keeps one hot menu button (the last to become hot).
    void MenuButtonHotChanged(TVodCustomToolBarButton* button);
    TVodCustomToolBarButton* HotButton() const { return FHotButton; }
    // Makes the Position-th selectable menu button hot (visible, enabled, not hidden as least
    // used while docked); -1 clears it; a position past them changes nothing.
    void HotMenuButtonByIndex(int Position);
    // The temporary popup while a button's menu is down, else nullptr.
    TVodPopupMenu* ActiveMenu() const { return FMenuDropped ? FTempMenu : nullptr; }
    // The popup the menu loop shows now or showed last (until the closing message frees it).
    TVodPopupMenu* TempMenu() const { return FTempMenu; }
    // What the menu filter sets: Enter confirmed an item; losing the mouse capture ends the
    // keyboard menu loop.
    void SetMenuResult(bool Value) { FMenuResult = Value; }
    void SetCaptureChangeCancels(bool Value) { FCaptureChangeCancels = Value; }
    // Menu merging: AMenu's top-level items with a GroupIndex replace the own items of that
    // GroupIndex (the rest join them), ordered by GroupIndex up to the first item of group 0;
    // nullptr (or no Menu) undoes it, as UnmergeMenu of the merged menu does.
    void MergeMenu(TMainMenu* AMenu);
    void UnmergeMenu(TMainMenu* AMenu);
    TMainMenu* MergedMenu() const { return FMergedMenu; }
    // The window list: entries shown at the end of the form's WindowMenu while it is dropped
    // (radio items; none is checked, as no form has an active MDI child here). Add needs a
    // form with a WindowMenu, a Menu and ChildForm; Caption empty takes the form's caption.
    void AddMDIChildMenu(TCustomForm* ChildForm, const QString& Caption);
    void RemoveMDIChildMenu(TCustomForm* ChildForm, const QString& Caption);
    void RemoveAllMDIChildMenu();
    int MDIChildMenuCount() const { return int(FMDIChildMenuSL.size()); }
    // The form the window list and the MDI buttons belong to: the first form up from the
    // dock panel, else the last dock panel, else the parent.
    TCustomForm* GetMenuForm() const;
    // The buttons of a maximized MDI child at the bar's end: never shown on this platform.
    bool MDIButtonsVisible() const { return FMDIButtonsVisible; }
    // ---- end of the menu bar section ----

    // ---- Compact mode and reduction steps (VodToolBarControl_Compact.cpp) ----------------
    // A ribbon group shrinks in steps: its auto-size glow buttons go from large to label to
    // glyph size (never past their Min/MaxButtonSizeState), and at last the whole group
    // collapses into one compact glow button that drops down a popup ("TCompactWindow")
    // showing a clone of the group. The page chooses the group and the step; the group
    // measures and performs it. Every step answers 0 unless the group has
    // AutoPositionControls and AutoSize, sits on a page or in a compact popup and is not
    // compact. Buttons are measured through TVodCustomGlowButton::MeasureSizeState.
    //
    // One reduction step (Apply performs it and places the items again): the width gained,
    // 0 when none is left; Kind is the size state the buttons go to.
    int ReduceOneStep(TButtonSizeState& Kind, bool Apply);
    int GetReduceStepWidth(TButtonSizeState& Kind) { return ReduceOneStep(Kind, false); }
    // One enlargement step: the width it costs, 0 when none is left.
    int EnlargeOneStep(TButtonSizeState& Kind, bool Apply);
    int GetEnlargeStepWidth(TButtonSizeState& Kind) { return EnlargeOneStep(Kind, false); }
    // Applies steps until one answers 0.
    void ReduceFully();
    void EnlargeFully();
    // The group's width when expanded: for a compact group on a page its clone's width, fully
    // reduced (the smallest width that expands it).
    int GetFullWidth();
    // The group's width when compact: the compact button's large width, at least 45 pixels
    // (scaled); the toolbar's width off a page.
    int GetCompactWidth();
    // The page passes may compact and expand the group (not pinned through Compact).
    bool CanAutoCompact() const { return !FCompactMode; }
    // Collapses into the compact button (True) or expands again; only on a loaded group on a
    // page, not pinned through Compact, when Value differs.
    void SetCompactMode(bool Value);
    // Pins the group compact (True) or releases it to the page passes (False), then the page
    // updates all its groups; only on a page.
    void SetCompact(bool Value);
    bool CompactChanging() const { return FCompactChanging; }
    bool CompactSmallest() const { return FCompactSmallest; }
    // The page marks a group it compacted as the last resort of a narrowing.
    void SetCompactSmallest(bool Value) { FCompactSmallest = Value; }
    // The least width of the compact button (45 x the DPI scale at creation); the pager sets
    // it again when the scale changes.
    int CompactMinWidth() const { return FCompactMinWidth; }
    void SetCompactMinWidth(int Value) { FCompactMinWidth = Value; }
    // The popup, the compact button and the clone while compact (nullptr otherwise). In the
    // clone SelfClone is the source group.
    TCustomForm* CompactWindow() const { return FCompactWindow; }
    TVodGlowButton* CompactButton() const { return FCompactBtn; }
    TVodCustomToolBar* SelfClone() const { return FSelfClone; }
    // Hides the popup when compact and it shows.
    void HideCompactWindow();
    // What the popup calls when it hides: posts "TBCompactWinHide" to the group, whose form
    // (when it has a main menu) then lays itself out and paints again.
    void PostCompactWindowHide();
    // What the popup calls (on the clone) when it closed: the pager learns which compact
    // button dropped and focuses the compact button under the mouse.
    void CompactButtonDropped();
    // Fires OnCompactShow just before the popup shows.
    virtual void DoCompactShow();
    // The compact button's click: opens the popup below the group's left end, kept inside the
    // work area's right edge.
    void CompactBtnClick(TObject* Sender);
    // OnSetButtonSize of the group's glow buttons: a large button takes the group's height
    // less the caption.
    void InternalSetButtonSize(TObject* Sender, int& W, int& H);
    // Lets a fully reduced clone follow its items' visibility: the page fits its groups again.
    void UpdateControlsVisibility();
    // Gives the compact button the current styler's compact appearance (while compact).
    void UpdateCompactButtonAppearance();
    // What a page does to a group it takes at run time: the group counts as loaded, and its
    // glow buttons get the group's key, size and key-tip position handlers.
    void SetPropertiesLoaded(bool Value) { FPropertiesLoaded = Value; }
    bool PropertiesLoaded() const { return FPropertiesLoaded; }
    // Whether the group is leaving its parent now (its parent change is running).
    bool ChangingParent() const { return FChangingParent; }
    void HookGlowButtons();
    // ---- end of the compact section ----

    // ---- Ribbon group key tips (VodToolBarControl_KeyTips.cpp) ----------------------------
    // Key tips: after Alt and a tab the page shows its groups' key tips; typed letters are
    // matched against them, and a completed one clicks (or drops down) its button. Keys
    // typed into a key tip are 0-9 and A-Z, and the keypad digits as 0-9; any other key
    // ends the key tips.
    //
    // Shows the key tips of the enabled, visible items (glow buttons, also inside
    // containers); hides them all.
    void ShowShortCutHints();
    void HideShortCutHints();
    // Matches Text (case-insensitive) against the key tips: a tip that does not start with
    // Text hides, one that does counts in PartialCount; an equal one on a visible, enabled
    // button activates it and the answer is True.
    bool ProcessShortCutHintKeys(const QString& Text, int& PartialCount);
    // OnInternalKeyDown of the group's glow buttons on a page: key tip letters, Esc, Up, and
    // Left and Right across the page's groups.
    void InternalControlKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    // OnGetShortCutHintPos of the group's glow buttons: places an automatic key tip by the
    // button's row.
    void InternalGetShortCutHintPos(TObject* Sender, TButtonSizeState ButtonSizeState,
                                    TShortCutHintPos& ShortCutHintPosition);
    // Finds the tops of up to three rows of items (on a page in a pager or a minimized
    // ribbon); -100 marks a row not there.
    void UpdateButtonRows();
    int ButtonRow(int Index) const { return FButtonRows[Index]; }
    // Any glow button of the group (also in containers) has its drop-down open.
    bool HasDroppedDownControl() const;
    // The first or last item to focus (the compact button while compact); nullptr for none.
    TWinControl* GetFirstFocusControl(bool FocusableOnly) const;
    TWinControl* GetLastFocusControl(bool FocusableOnly) const;
    // The pager gives the focus back to where it was before the ribbon took it.
    void RestorePagerFocus();
    bool CompactShortCutHintShowing() const { return FCompactShortCutHintShowing; }
    // The key tip character of a key code: 0-9 and A-Z as themselves, the keypad digits as
    // 0-9; a null character for any other key.
    static QChar ShortCutHintChar(WORD Key);
    // ---- end of the key tips section ----

    // ---- Options (VodToolBarControl_Options.cpp) -----------------------------------------
    bool AllowFloating() const { return FAllowFloating; }
    void SetAllowFloating(bool Value);
    TAntiAlias AntiAlias() const { return FAntiAlias; }
    void SetAntiAlias(TAntiAlias Value);
    bool AutoArrangeButtons() const { return FAutoArrangeButtons; }
    // Switching it off (not while loading) resets the recently used order to the list order.
    void SetAutoArrangeButtons(bool Value);
    bool AutoDockOnClose() const { return FAutoDockOnClose; }
    void SetAutoDockOnClose(bool Value) { FAutoDockOnClose = Value; }
    bool AutoMDIButtons() const { return FAutoMDIButtons; }
    // Stays True only for a full-size toolbar with a Menu and a form (stored as given while
    // loading or designing; never on a pager).
    void SetAutoMDIButtons(bool Value);
    bool AutoOptionMenu() const { return FAutoOptionMenu; }
    void SetAutoOptionMenu(bool Value) { FAutoOptionMenu = Value; }
    bool AutoPositionControls() const { return FAutoPositionControls; }
    void SetAutoPositionControls(bool Value);
    bool AutoPositionMultiRow() const { return FAutoPositionMultiRow; }
    void SetAutoPositionMultiRow(bool Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool Locked() const { return FLocked; }
    void SetLocked(bool Value);
    // Caption: stored, repainted and also the control's text.
    void SetCaption(const QString& Value) override;
    QString WideCaption() const { return FWideCaption; }
    void SetWideCaption(const QString& Value);
    TFont* CaptionFont() const { return FCaptionFont.get(); }
    void SetCaptionFont(const TFont* Value);
    int CaptionHeight() const { return FCaptionHeight; }
    void SetCaptionHeight(int Value);
    TCaptionPosition CaptionPosition() const { return FCaptionPosition; }
    void SetCaptionPosition(TCaptionPosition Value);
    TAlignment CaptionAlignment() const { return FCaptionAlignment; }
    void SetCaptionAlignment(TAlignment Value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool Value);
    QString CompactCaption() const { return FCompactCaption; }
    // Also the compact button's caption while it exists.
    void SetCompactCaption(const QString& Value);
    QString WideCompactCaption() const { return FWideCompactCaption; }
    void SetWideCompactCaption(const QString& Value) { FWideCompactCaption = Value; }
    TGDIPPicture* CompactPicture() const { return FCompactPicture.get(); }
    void SetCompactPicture(const TGDIPPicture* Value);
    int CompactImageIndex() const { return FCompactImageIndex; }
    // While compact on a page, the compact button shows that image of Images (without a
    // CompactPicture).
    void SetCompactImageIndex(int Value);
    QString CompactShortCutHint() const { return FCompactShortCutHint; }
    void SetCompactShortCutHint(const QString& Value) { FCompactShortCutHint = Value; }
    QString HintOptionButton() const { return FHintOptionButton; }
    void SetHintOptionButton(const QString& Value) { FHintOptionButton = Value; }
    QString HintCloseButton() const { return FHintCloseButton; }
    void SetHintCloseButton(const QString& Value) { FHintCloseButton = Value; }
    // Disabled items show their hints: the pager of the toolbar's page (for a clone in a
    // compact popup, of its source group's page) has ShowDisabledControlsHint.
    bool ShowsDisabledControlsHint() const;
    bool ShowRightHandle() const { return FShowRightHandle; }
    void SetShowRightHandle(bool Value);
    // Reserve and draw the right handle (together with ShowRightHandle).
    bool ShowPopupIndicator() const { return FShowPopupIndicator; }
    void SetShowPopupIndicator(bool Value);
    bool ShowClose() const { return FShowClose; }
    void SetShowClose(bool Value) { FShowClose = Value; }
    bool ShowOptionIndicator() const { return FShowOptionIndicator; }
    void SetShowOptionIndicator(bool Value);
    TDockableTo DockableTo() const { return FDockableTo; }
    void SetDockableTo(TDockableTo Value) { FDockableTo = Value; }
    TDockMode DockMode() const { return FDockMode; }
    void SetDockMode(TDockMode Value) { FDockMode = Value; }
    bool FullSize() const { return FFullSize; }
    void SetFullSize(bool Value);
    QString TextAutoOptionMenu() const { return FTextAutoOptionMenu; }
    void SetTextAutoOptionMenu(const QString& Value) { FTextAutoOptionMenu = Value; }
    QString TextOptionMenu() const { return FTextOptionMenu; }
    void SetTextOptionMenu(const QString& Value) { FTextOptionMenu = Value; }
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    TCustomImageList* DisabledImages() const { return FDisabledImages; }
    void SetDisabledImages(TCustomImageList* Value);
    TPopupMenu* OptionMenu() const { return FOptionMenu; }
    void SetOptionMenu(TPopupMenu* Value);
    TGDIPPicture* OptionPicture() const { return FOptionPicture.get(); }
    void SetOptionPicture(const TGDIPPicture* Value);
    TGDIPPicture* OptionDisabledPicture() const { return FOptionDisabledPicture.get(); }
    void SetOptionDisabledPicture(const TGDIPPicture* Value);
    bool ParentOptionPicture() const { return FParentOptionPicture; }
    void SetParentOptionPicture(bool Value);
    // On a ribbon page: the toolbar's index in the page's list; -1 elsewhere. Writing moves
    // it there (clamped) and the page places its toolbars again.
    int ToolBarIndex() const;
    void SetToolBarIndex(int Value);
    TVodHintInfo* OfficeHint() const { return FOfficeHint.get(); }
    void SetOfficeHint(const TVodHintInfo* Value);
    // "6.7.1.4"; writing is ignored.
    QString Version() const;
    void SetVersion(const QString&) { }
    static int GetVersionNr();
    // GetVersionNr as four bytes joined by ".".
    static QString VersionText();
    bool HideOnEmpty() const { return FHideOnEmpty; }
    void SetHideOnEmpty(bool Value) { FHideOnEmpty = Value; }
    // Stored only (the dock rows set them).
    int Row() const { return FRow; }
    void SetRow(int Value) { FRow = Value; }
    bool AllowBoundChange() const { return FAllowBoundChange; }
    void SetAllowBoundChange(bool Value) { FAllowBoundChange = Value; }
    void SetPopupIndicatorWidth(int Value) { FPopupIndicatorWidth = Value; }

    // ---- Docking and floating (VodToolBarControl_Dock.cpp, _Float.cpp) -------------------
    // The panel it was last docked in (kept while floating), nullptr when never docked.
    TVodDockPanel* LastDock() const { return FLastDock; }
    TFloatingWindow* FloatingWindow() const { return FFloatingWindow; }
    // Reparents into Value and frees the floating window; nothing for nullptr or the
    // current panel.
    void SetVodDockPanel(TVodDockPanel* Value);
    // Docks into NewDockSite (nothing for nullptr); a floating toolbar's window is freed.
    void Dock(TVodDockPanel* NewDockSite);
    // Moves the floating window to P (screen), or makes the toolbar float there.
    void SetToolBarFloating(TPoint P);
    // Tears the toolbar off into a new floating window at (X, Y) on the screen, or at the
    // pointer without UsePoint. Nothing on a ribbon parent, with a floating window or when
    // floating already.
    void MakeFloating(int X, int Y, bool UsePoint);
    // The floating caption's close button: docks back with AutoDockOnClose, else hides the
    // window and the toolbar and fires OnClose.
    void CloseFloating();
    // The form the floating window follows (shown and hidden with it), and whether the
    // window is hidden because that form is.
    TCustomForm* ParentForm() const;
    bool AutoHiding() const { return FAutoHiding; }
    // One tick of the 40-ms timer that keeps the floating window's visibility in step with
    // its form (tests call it directly).
    void FloatingTimerTick();
    // The floating window is being freed before the toolbar: forgets it and stops the timer.
    void FloatingWindowGone(TFloatingWindow* Window);
    // The rows a floating toolbar wraps its items into.
    int FloatingRows() const { return FFloatingRows; }
    // Ignored for Value <= 0, above GetMaxFloatingRows or unchanged; otherwise the items
    // are placed again and the floating window re-sized.
    void SetFloatingRows(int Value);
    int GetMaxFloatingRows() const;
    // The floating size for Rows rows (all items); False when Rows is out of range.
    bool GetFloatingSizeForRows(int Rows, int& AHeight, int& AWidth) const;
    // The floating size for the current rows (visible items only).
    void GetFloatingSize(int& AHeight, int& AWidth) const;
    // Brings back every least-used hidden item.
    void RestoreHiddenControls();

    // ---- Dragging (VodToolBarControl_Drag.cpp) -------------------------------------------
    // One dock target of a drag: a panel and its screen rectangle grown 15 pixels towards
    // the form's inside.
    struct TDockTarget {
        TVodDockPanel* Panel = nullptr;
        TRect Rect {};
    };
    bool Dragging() const { return FDragging; }
    // Starts a drag with the pointer at client (X, Y): collects the dock targets and grabs
    // the pointer.
    void StartToolBarDrag(TShiftState Shift, int X, int Y);
    // One drag step with the pointer at client (X, Y); nothing unless dragging.
    void DragMoveTo(int X, int Y);
    // Ends the drag (harmless when none runs): cursor, grab, targets.
    void EndToolBarDrag();
    void CollectDockPanels();
    bool CanDockTo(TVodDockPanel* Panel) const;
    void UpdateDockRects();
    const std::vector<TDockTarget>& DockTargets() const { return FDockList; }

    // ---- Persistence (VodToolBarControl_Persistence.cpp) ---------------------------------
    // Section "UnDockedVodToolBars" by default; a dock panel copies its Enabled, Key and
    // Location in.
    TPersistence* Persistence() const { return FPersistence.get(); }
    void SetPersistence(const TPersistence* Value);
    // Writes / reads the toolbar's keys (floating state, window position, item visibility).
    void SavePosition();
    void LoadPosition();
    // The floating window's position while floating, else the toolbar's own.
    TPoint GetPosition() const;
    bool PositionLoaded() const { return FPositionLoaded; }

    // ---- IVodDockRowToolBar --------------------------------------------------------------
    int RowLeft() const override { return Left(); }
    int RowTop() const override { return Top(); }
    int RowWidth() const override { return Width(); }
    int RowHeight() const override { return Height(); }
    void SetRowBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    bool RowVisible() const override { return Visible(); }
    int RowMinLength() const override;
    int RowMaxLength() const override;
    void SetRowLengthLimits(int AMin, int AMax) override;
    bool RowFullSize() const override { return FFullSize; }
    int RowIndex() const override { return FRow; }
    void SetRowIndex(int Value) override { FRow = Value; }
    TDockAlign RowPosition() const override { return FPosition; }
    bool RowLoading() const override { return IsLoading(); }
    bool RowDesigning() const override { return IsDesigning(); }
    void RowHideLeastUsed() override { HideLeastUsedControls(); }

    // ---- Public operations ---------------------------------------------------------------
    // Places the items again (after the dock panel's row arrangement when docked).
    virtual void Update();
    // Update batching (visible toolbars only): the outer EndUpdate redraws once, places the
    // items again and runs least-used hiding.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    // Every visible item but separators gets Enabled := Value.
    void EnableAllControls(bool Value);
    // With Images: every item recomputes its size and every button its shaded glyph.
    void UpdateImagesShade();

    // ---- Ribbon group hover glow ---------------------------------------------------------
    // The fade timer while it runs (tests fire its ticks through HoverTimerTick).
    TTimer* HoverTimer() const { return FTimer; }
    void HoverTimerTick();
    int StepHover() const { return FStepHover; }
    TGlowState GlowState() const { return FGlowState; }
    bool Hot() const { return FHot; }

    // ---- Events --------------------------------------------------------------------------
    TNotifyEvent OnClose;
    TNotifyEvent OnCompactShow;
    TCloseQueryEvent OnCompactCloseQuery;
    TOptionEvent OnOptionClick;
    TCanFloatEvent OnCanFloat;
    TDockedEvent OnDocked;
    TNotifyEvent OnUnDocked;

    // The form's scaling from D to M pixels per inch: the unit's DPI scale becomes the
    // toolbar's (ControlDPIScale), unless the unit is not DPI aware (ToolBarDPIAware off keeps
    // it at 1.0). Control sizes themselves are logical pixels, which Qt scales.
    void ChangeScale(int M, int D);

    // ---- Overrides of the control base ---------------------------------------------------
    void SetParent(TWinControl* AParent) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void AdjustClientRect(TRect& Rect) override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void AlignControl(TControl* control) override;
    void Click() override;
    void Paint() override;

    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WMLButtonUp(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void WMCaptureChanged(TMessage& Message) override;
    void CMControlChange(TMessage& Message) override;
    void CMDialogChar(TMessage& Message) override;
    void CMHintShow(TMessage& Message) override;
    void CMVisibleChanged(TMessage& Message) override;
    void CMMouseEnter(TMessage& Message) override;
    void WMEraseBkgnd(TMessage& Message) override;
    // In the keyboard menu loop MenuLoopKeyDown takes the key, else RibbonGroupKeyDown.
    void WMKeyDown(TMessage& Message) override;
    // The toolbar became shown or hidden with its parent (Qt's show and hide events).
    virtual void CMShowingChanged(TMessage& Message);

protected:
    bool TranslateEvent(QEvent* event) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // ---- Painting (VodToolBarControl_Paint.cpp) ------------------------------------------
    // Nothing is painted while UpdateCount() is above 0.
    void DrawDragGrip();
    // The right handle with its chevron, option arrow and the caption option button.
    void DrawRightHandle();
    void DrawCloseButton();
    void DrawOptionButton();

private:
    // ---- Painting steps (VodToolBarControl_Paint.cpp) -----------------------------------
    // The colours the background, corners and border share.
    struct TFaceColors;
    TFaceColors FaceColors() const;
    void PaintFloatingCaption(const TRect& Q);
    void PaintCaption(const TRect& Q);
    void PaintBackground(const TFaceColors& Colors, const TRect& R);
    void PaintBevel();
    void PaintCorners(const TFaceColors& Colors, TRect R);
    void PaintBorder(const TFaceColors& Colors, const TRect& R);
    void DrawChevron(const TRect& H, bool Raised, TColor Glyph);
    void DrawOptionArrow(const TRect& H, bool Raised, TColor Arrow, TColor Glyph);
    void DrawCaptionOptionButton();
    // The face of a floating caption button in its state; Glyph receives the glyph colour.
    void DrawCaptionButtonFace(const TRect& Button, bool Down, bool Hot, TColor& Glyph);

    // ---- Control list --------------------------------------------------------------------
    static bool Listed(const std::vector<TControl*>& list, const TControl* control)
    {
        return std::find(list.begin(), list.end(), control) != list.end();
    }
    void BuildControlList();
    void BuildSequenceList(std::vector<TControl*>& list, bool visibleOnly);
    void ControlInserted(TControl* control);
    void ControlRemoved(TControl* control);
    // Takes control out of every list (by address only).
    void ForgetControl(const TControl* control);
    void ControlMoved(TControl* control);
    // The index where control goes by its Left (horizontal) or Top (vertical).
    int SortedIndexOf(TControl* control) const;
    void MoveInControlList(TControl* control);
    // Hides a separator right after another (or at the start) outside a dock panel, and
    // shows it again once an item comes before it.
    void UpdateSeparators();
    // Applies the glow-button colours of ControlInserted to one button.
    void TakeGlowButtonColors(TVodCustomGlowButton* button);

    // Sizes and places the items for the current Images and repaints.
    void ImagesChanged();

    // ---- Styler --------------------------------------------------------------------------
    // Every toolbar-control item is asked to AdjustSize.
    void AdjustItemSizes();
    void AdjustMenuButtonSizes();
    IVodRibbonPager* PagerOfPageParent() const;

    // ---- Menu ----------------------------------------------------------------------------
    void FreeMenuButtons();
    void CreateMenuButtons();
    // Binds the menu buttons made for the menu, in list order, to its top-level items; False
    // when an item is left without a button.
    bool BindMenuButtons();
    TVodCustomToolBarButton* FindAccelButton(QChar Key) const;
    // The first visible, enabled button of the list (not hidden for want of room while
    // docked) whose bounds hold the client point, edges included; nullptr when none does.
    TVodCustomToolBarButton* ButtonAtPos(TPoint P) const;
    // WM_KEYDOWN while the keyboard menu loop runs (VodToolBarControl_MenuBar.cpp).
    void MenuLoopKeyDown(TMessage& Message);
    // WM_KEYDOWN outside the menu loop: a ribbon group's keys (VodToolBarControl_KeyTips.cpp).
    void RibbonGroupKeyDown(TMessage& Message);
    // The closing message posted after every menu loop (CNDropDownClosed) and the handlers of
    // keyboard menu mode.
    void Dispatch(TMessage& Message) override;
    void CNDropDownClosed();
    void CNSysKeyDown(TMessage& Message) override;
    void CNChar(TMessage& Message) override;
    void CMDialogKey(TMessage& Message) override;
    void WMGetDlgCode(TMessage& Message) override;
    // WM_CAPTURECHANGED's menu part: ends the keyboard loop when capture loss cancels it.
    void MenuCaptureChanged();
    // Gives the lent items back to FButtonMenu, frees the temporary popup and the window
    // list's items; nothing unless a button's menu item lent them.
    void ReleaseTempMenu();
    void SetHotMenuButton(TVodCustomToolBarButton* Button);
    // The selectable menu buttons (see HotMenuButtonByIndex) in list order.
    std::vector<TVodCustomToolBarButton*> SelectableMenuButtons() const;
    void MenuItemTimerTick();
    // Delivers an injected press (and release) to Button at At (button coordinates) once the
    // open popup's loop returned, or from the event loop when none is open.
    void InjectMenuPress(TVodCustomToolBarButton* Button, TPoint At, bool Release);
    void PostPendingMenuPresses();
    // The drop point of RunMenuLoop's step: below, beside or above Button, kept on its monitor.
    TPoint MenuDropPoint(TVodCustomToolBarButton* Button, TVodPopupMenu* Popup);
    void AddMDIChildMenuItems(TMenuItem* Dropped);
    void MDIChildMenuClick(TObject* Sender);
    // A menu button for Item (grouped on the toolbar, caption shown, auto-sized); a button that
    // fails half-made is freed and the error propagates.
    TVodCustomToolBarButton* NewMenuButton(TMenuItem* Item);
    void DoMergeMenu();
    void DoUnmergeMenu();
    // The styled main menu's own bar rests while this toolbar shows its menu.
    void HideMenuOwnBar(TMainMenu* Value);
    void ShowMenuOwnBar(TMainMenu* Value);
    // What the toolbar's destructor and free notifications call for the menu bar's state.
    void MenuBarDestroying();
    void MenuBarNotification(TComponent* AComponent);
    // ---- end of the private menu bar section ----

    // ---- Private: least-used hiding and option window ----
    // Length along the toolbar of an item, of the toolbar and where an item ends.
    int AlongLength(const TControl* control) const;
    int AlongEnd(const TControl* control) const;
    int ToolBarLength() const;
    // Shown: Visible and not hidden for want of room.
    bool LeastUsedShown(const TControl* control) const;
    // The separators bounding the group of FATBControls[index] (nullptr at the ends) and
    // whether every other item of that group is hidden.
    TControl* SeparatorBeforeGroup(int index) const;
    TControl* SeparatorAfterGroup(int index) const;
    bool GroupHiddenBut(int index) const;
    // Takes control out of the hidden list and back onto the toolbar.
    void GiveBack(TControl* control);
    void BuildOptionWindow();
    void OptionWindowHide(TObject* Sender);
    // Runs the caption option button's fade in State, rising (Increment > 0) or falling.
    void FreeOptionTimer();
    void InvalidateCaptionOptionButton();
    void InvalidateCaption();
    // The popup's anchor in the parent's client coordinates (docked) or the toolbar's
    // (floating), and on the screen.
    TPoint OptionAnchor(TPoint& ScreenPoint) const;
    // ---- end of the private least-used section ----

    // ---- Private: compact mode, reduction steps and key tips ----
    void WndProc(TMessage& Message) override;
    void CMFocusChanged(TMessage& Message) override;
    // The common frame of the steps: the group may change its buttons' sizes.
    bool CanStep() const;
    // One step: Choose picks the buttons from the visible items by position, sets their
    // target state and answers the width change; Apply performs it and places the items.
    using TSizeStepChoice = std::function<int(
        const std::vector<TControl*>& List, std::vector<TVodCustomGlowButton*>& Run, TButtonSizeState& Kind)>;
    int SizeStep(TButtonSizeState& Kind, bool Apply, const TSizeStepChoice& Choose);
    // The clone and the popup, made on the first collapse.
    void CreateCompactWindow();
    void CreateSelfClone();
    void CreateCompactButton();
    // Copies the group's settings (and with WithItems its items) to the clone.
    void SyncCompactClone(bool WithItems);
    // Moves every child of From except the popup onto To at its place; glow buttons take the
    // styler's text colour and keep their Down.
    void MoveItemsTo(TVodCustomToolBar* From, TVodCustomToolBar* To);
    void HookGlowButton(TVodCustomGlowButton* Button);
    // CompactPicture changed: the compact button shows it.
    void CompactPictureChanged();
    // Restores the item order kept in Order when the counts match.
    void RestoreItemOrder(const std::vector<TControl*>& Order);
    // The visibility of each item, as last laid out in the clone.
    void BuildCtrlVisList();
    bool CtrlVisListChanged() const;
    // The compact button's picture from the image lists (CompactImageIndex).
    void ApplyCompactImage();
    // The page the group (or, for a clone, its source group) sits on, and its pager.
    IVodRibbonPage* SourcePage() const;
    IVodRibbonPager* SourcePager() const;
    // The minimized ribbon's window holding the group's page, or nullptr.
    IVodMinimizedRibbonWindow* PageMinimizedWindow() const;
    // The group's items in tab order that may take focus in key navigation.
    std::vector<TWinControl*> FocusList(bool FocusableOnly) const;
    // Focuses the last (Backward) or first focusable item of the next visible group of the
    // page, wrapping; False when there is none.
    bool FocusNeighbourGroup(bool Backward);
    // The clone's own key handling in its popup (WM_KEYDOWN); True when the key is done.
    bool CloneKeyDown(TMessage& Message);
    // ---- end of the private compact and key tips section ----

    // ---- Hover glow ----------------------------------------------------------------------
    void FreeHoverTimer();
    // Runs the hover fade rising (Increment > 0) or falling, making its timer when missing.
    void RunHoverFade(int Increment);
    void RepaintTransparentItems();

    // ---- Docking and floating ------------------------------------------------------------
    // The dock panel sets the current dock when it takes a toolbar and clears the dock links
    // when it goes.
    friend class TVodDockPanel;
    // SetParent's branches: docking into a panel (False when the panel refused the toolbar,
    // which is then back where it was), entering a floating window, leaving the dock panel.
    bool DockIntoPanel(TVodDockPanel* Panel);
    void EnterFloatingWindow(TFloatingWindow* Window);
    void LeaveDockPanel();
    // Frees the floating window and stops its timer.
    void FreeFloatingWindow();
    // The form a drag walks for dock targets and the floating window follows: the last dock
    // panel's form, else the toolbar's own top-level form.
    TCustomForm* DockTargetForm() const;
    // False where windows cannot be placed (native Wayland): toolbars do not tear off there.
    static bool FloatingWindowsPlaceable();
    // Saves the layout once when the toolbar goes (enabled, not designing): from the
    // destructor, or earlier, at the first removal its owner's destruction announces, while
    // its items are whole; a dock panel going too saves its layout first. Storage errors go
    // to the exception guard.
    void SavePositionGuarded();
    // An item is saved and loaded as shown when it is visible or hidden only by the
    // separator walk.
    bool ItemShown(const TControl* Item) const;

    // ---- Fields --------------------------------------------------------------------------
    std::vector<TControl*> FATBControls;
    std::vector<TControl*> FRUControls;
    std::vector<TControl*> FLUHidedControls;
    std::vector<TControl*> FSeqControlList;
    bool FControlListAlive = true;
    bool FAutoRUL = true;
    // Separators the separator walk hid (the user's hidden ones are not here).
    std::vector<TControl*> FHiddenSeparators;

    TCustomVodToolBarStyler* FInternalToolBarStyler = nullptr;
    TCustomVodToolBarStyler* FToolBarStyler = nullptr;
    TCustomVodToolBarStyler* FCurrentToolBarStyler = nullptr;
    // The Office styler SetComponentStyle made (owned by the toolbar), kept for the next call.
    TCustomVodToolBarStyler* FStyleStyler = nullptr;
    bool FParentStyler = true;
    TVodStyle FUIStyle = tsCustom;

    TDockAlign FPosition = daTop;
    TToolBarState FToolBarState = tsDocked;
    TToolBarState FOldState = tsDocked;
    // The parent before the last reparenting (a refused docking returns there).
    TWinControl* FOldParent = nullptr;
    TVodDockPanel* FCurrentDock = nullptr;
    TVodDockPanel* FLastDock = nullptr;
    TFloatingWindow* FFloatingWindow = nullptr;
    int FRow = -1;
    int FFloatingRows = 1;
    int FSizeAtDock = 26;
    int FMinLength = 60;
    int FMaxLength = 60;
    int FDragGripWidth = 7;
    int FPopupIndicatorWidth = 14;
    bool FShowPopupIndicator = true;
    bool FHideDragGrip = false;
    bool FAllowBoundChange = false;
    bool FInternalControlPositioning = false;
    bool FInternalControlUpdation = false;
    bool FRuntimeCreate = false;
    bool FDragging = false;
    int FUpdateCount = 0;
    bool FDoCheckBoundChange = false;
    bool FSupressClick = false;
    bool FFirstRun = true;
    bool FFirstShowing = true;
    bool FPropertiesLoaded = false;
    bool FChangingParent = false;
    // The item under the pointer, for the hints of disabled items; the pointer over a
    // disabled item is the toolbar's while it lends their hints.
    TDisabledItemHint FHintCtrl {this, [this] { return !IsDesigning() && ShowsDisabledControlsHint(); }};

    // Hover glow of ribbon groups.
    bool FActive = false;
    bool FHot = false;
    TTimer* FTimer = nullptr;
    int FStepHover = 0;
    int FTimeInc = 20;
    TGlowState FGlowState = gsNone;
    // The ribbon group's caption option button.
    bool FCapOptIndicatorHot = false;
    bool FCapOptIndicatorDown = false;
    TTimer* FOptionTimer = nullptr;
    int FOptionStepHover = 0;
    int FOptionStepPush = 0;
    int FOptionTimeInc = 20;
    TGlowState FOptionGlowState = gsNone;
    // Hot and pressed states of the right handle and the floating caption buttons.
    bool FHotPopupIndicator = false;
    bool FDownPopupIndicator = false;
    bool FHotCloseBtn = false;
    bool FDownCloseBtn = false;
    bool FHotCustomizedBtn = false;
    bool FDownCustomizedBtn = false;
    int FCompactMinWidth = 45;
    int FButtonRows[3] = {-100, -100, -100};

    // Dragging and floating.
    int FOldMouseX = 0;
    int FOldMouseY = 0;
    std::vector<TDockTarget> FDockList;
    TCursor FOldCursor = crDefault;
    QPointer<TCustomForm> FParentForm;
    bool FAutoHiding = false;
    TTimer* FFloatingTimer = nullptr;
    std::unique_ptr<TPersistence> FPersistence;
    bool FPositionLoaded = false;
    bool FPositionSaved = false;

    // Menu bar.
    TMainMenu* FMenu = nullptr;
    TMainMenu* FMergedMenu = nullptr;
    TVodPopupMenu* FTempMenu = nullptr;
    TMenuItem* FButtonMenu = nullptr;
    TVodCustomToolBarButton* FMenuButton = nullptr;
    TVodCustomToolBarButton* FLastMenuButton = nullptr;
    TVodCustomToolBarButton* FHotButton = nullptr;
    TVodCustomToolBarButton* FNextMenuHotButton = nullptr;
    bool FMenuDropped = false;
    bool FInMenuLoop = false;
    bool FMenuResult = false;
    bool FCaptureChangeCancels = false;
    bool FMenuFocused = false;
    TTimer* FMenuItemTimer = nullptr;
    // Presses PressMenuButton injected while a popup was open: delivered once it closed.
    std::vector<std::function<void()>> FPendingMenuPresses;
    // The window list (text and form per entry) and the items it added to the window menu.
    struct TWindowListEntry {
        QString Text;
        QPointer<TCustomForm> Form;
    };
    std::vector<TWindowListEntry> FMDIChildMenuSL;
    std::vector<TMenuItem*> FMDIChildMenuList;
    bool FMDIButtonsVisible = false;
    // Sees Alt alone, F10 and the menu's shortcuts in the form while the toolbar has a Menu.
    std::unique_ptr<QObject> FMenuKeyFilter;
    // ---- end of the menu bar fields ----

    // Least-used hiding and the option window.
    bool FUpdatingControls = false;
    bool FShowHiddenQueued = false;
    QPointer<TOptionSelectorWindow> FOptionWindow;
    QPointer<TControlSelectorPanel> FOptionWindowPanel;
    // The customizer whose window the "Options" entry opens (set by the customizer).
    IVodToolBarCustomizer* FCustomizer = nullptr;
    TComponent* FCustomizerComponent = nullptr;
    // ---- end of the least-used fields ----

    // Compact mode and key tips.
    bool FCompactMode = false;
    bool FCompactSmallest = false;
    bool FCompactChanging = false;
    bool FOldAutoPosition = true;
    bool FOldAutoSize = true;
    bool FOldAutoArrangeButtons = true;
    TVodCustomToolBar* FSelfClone = nullptr;
    TCustomForm* FCompactWindow = nullptr;
    TVodGlowButton* FCompactBtn = nullptr;
    std::vector<int> FCtrlVisList;
    bool FCompactShortCutHintShowing = false;
    // ---- end of the compact and key tips fields ----

    // Options.
    bool FAllowFloating = true;
    TAntiAlias FAntiAlias = aaClearType;
    bool FAutoArrangeButtons = true;
    bool FAutoDockOnClose = false;
    bool FAutoMDIButtons = false;
    bool FAutoOptionMenu = false;
    bool FAutoPositionControls = true;
    bool FAutoPositionMultiRow = false;
    bool FAutoSize = true;
    bool FLocked = false;
    QString FWideCaption;
    std::unique_ptr<TFont> FCaptionFont;
    int FCaptionHeight = 16;
    TCaptionPosition FCaptionPosition = cpTop;
    TAlignment FCaptionAlignment = taLeftJustify;
    bool FShowCaption = false;
    bool FCompact = false;
    QString FCompactCaption;
    QString FWideCompactCaption;
    std::unique_ptr<TGDIPPicture> FCompactPicture;
    int FCompactImageIndex = -1;
    QString FCompactShortCutHint;
    QString FHintOptionButton;
    QString FHintCloseButton;
    bool FShowRightHandle = true;
    bool FShowClose = true;
    bool FShowOptionIndicator = true;
    TDockableTo FDockableTo = AllDockAligns;
    TDockMode FDockMode = dmAll;
    bool FFullSize = false;
    QString FTextAutoOptionMenu;
    QString FTextOptionMenu;
    TCustomImageList* FImages = nullptr;
    TCustomImageList* FDisabledImages = nullptr;
    TPopupMenu* FOptionMenu = nullptr;
    std::unique_ptr<TGDIPPicture> FOptionPicture;
    std::unique_ptr<TGDIPPicture> FOptionDisabledPicture;
    bool FParentOptionPicture = true;
    std::unique_ptr<TVodHintInfo> FOfficeHint;
    bool FHideOnEmpty = false;
};

// The toolbar as forms use it: TVodCustomToolBar with its published properties.
class TVodToolBar : public TVodCustomToolBar {
    Q_OBJECT
    WL_UNIT_CLASS(VodToolBar, TVodToolBar, TVodCustomToolBar)
public:
    explicit TVodToolBar(TComponent* AOwner)
        : TVodCustomToolBar(AOwner)
    {
    }
};

// Registers the published properties of TVodCustomToolBar and TVodToolBar.
void RegisterVodToolBarControlClasses();
