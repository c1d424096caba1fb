#pragma once
// Styled menus: popup and main menus whose items are measured and painted from a menu
// styler, and the texts of their items.
//
// Every item of a styled menu is owner-drawn: its measure handler runs MeasureMenuItem, its
// draw handler DrawMenuItem, both reading colours, fonts and sizes from the menu's current
// styler. A styled popup window is measured HiddenMenuMargin pixels wider than it is painted;
// its window mask cuts that strip off.
//
// Error model: nothing here raises except through the stylers' indexed properties; an
// exception from an item's OnClick reaches Application->HandleException.
// Thread-safety: UI thread only.
#include "platform/gdiplus/GdiTypes.h"
#include "platform/gui/Menus.h"
#include "ui/base/VodStyleIF.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/controls/VodMenuStylers.h"

#include <memory>

class TCanvas;
class TControl;
class TVodPopupMenuWindow;
class QKeyEvent;
class QMenu;

// The text shown for a shortcut. Without intl: the class library's shortcut text, with
// "Win+" in front when the $200 bit is set. With intl: the keyboard layout's key names,
// written with the first letter kept, the rest lower case and a letter after "(" upper
// case ("F1".."F24" for the function keys), modifiers in front as "Alt+Ctrl+Shift+key".
QString ShortCutText(TShortCut shortCut, bool intl);

// The keyboard layout's name of a virtual key (what the layout labels the key), or empty.
QString KeyboardKeyName(int key);

// The shortcut a key press makes: its virtual key with the Shift, Ctrl and Alt bits; scNone
// for a key without a virtual key and for Shift, Ctrl and Alt themselves.
TShortCut ShortCutOfKey(const QKeyEvent* event);

// The colour of disabled item texts: clBtnShadow (no visual styles on this platform).
TColor DisabledMenuTextColor();

// The hidden right strip of every styled popup window: Round(GetMenuDPIScale() * 17), set by
// InitMenuMargin (17 at 96 dots per inch before that).
extern int HiddenMenuMargin;
void InitMenuMargin();
// The screen's pixels per inch over 96.
float GetMenuDPIScale();
// Menu animation is switched off for this process only: DisableMenuAnimation saves the
// current setting, RestoreMenuAnimation puts it back; the desktop's setting is never touched.
void DisableMenuAnimation();
void SwitchMenuAnimationOff();
void RestoreMenuAnimation();

// The IVodMenu of a styled menu (nullptr for any other menu), of an item's menu.
IVodMenu* GetMenuInterface(TMenu* menu);
IVodMenu* GetMenuInterface(TMenuItem* item);
// True for a top-level item of a main menu (its parent component is a TMainMenu).
bool IsBarItem(TMenuItem* item);
// Whether the item shows the styler's side bar (SideBar.Visible and VisibleIn).
bool ShowSideBar(TMenuItem* item);

// Draws Text in T for the item (with DT_CALCRECT in flags: measures it into T instead),
// in the font and colour the item's state asks for; note lines after a backslash-n pair go
// under the first line in the notes font when the menu shows notes.
void DrawMenuItemText(TMenuItem* item, TCanvas* canvas, const QString& text, UINT flags, TOwnerDrawState state,
                      TRect& t);

// The size of an item: Width and Height come in with the system's defaults.
void MeasureMenuItem(TMenuItem* item, TCanvas* canvas, int& width, int& height, bool sideBar);
// Measures an item as the system asks an owner-drawn item: Width and Height come in with the
// system's presets, the canvas carries the screen's menu font, and the item's OnMeasureItem
// (else MeasureMenuItem) sets them. An exception of the handler propagates.
void MeasureMenuItemAsSystem(TMenuItem* item, int& width, int& height, bool sideBar);
// Paints an item in R (for popup items R has lost the hidden margin already). PopupArea is
// the union of all items of the item's popup, relative to the painted surface, less the
// margin (nullptr: R alone); the icon bar, background and side bar span it. For a bar item
// PopupArea is the menu bar's client area: the bar's gradient spans it.
void DrawMenuItem(TMenuItem* item, TCanvas* canvas, TRect r, bool sideBar, TOwnerDrawState state,
                  const TRect* popupArea = nullptr);
// Draws an item through a handler its user gave it, as the class library does for an
// owner-drawn item: OnAdvancedDrawItem, else OnDrawItem (selected = odSelected in state), in
// the item's whole rectangle. False, with nothing drawn, when the item has neither: the
// styled drawing (DrawMenuItem) is the item's then.
bool DrawMenuItemByUserHandler(TMenuItem* item, TCanvas* canvas, const TRect& rect, TOwnerDrawState state);
// Frames a styled popup window of the given size on canvas: the border in the styler's
// MenuBorderColor and an inner frame in Background.Color, both left of the hidden strip.
// ParentBarRect (window coordinates) is the bar item a
// first-level drop-down of a menu bar opens from: the top border is drawn over in
// Background.Color along it, so the drop-down opens into its bar item.
void FramePopupWindow(TMenuItem* item, TCanvas* canvas, int width, int height,
                      const TRect* parentBarRect = nullptr);

// A GDI font like font turned by angle degrees counter-clockwise (bold 700 else 400, the
// font's italic, underline, strike-out, face and pitch). The caller deletes it.
HFONT CreateRotatedFont(const TFont* font, int angle);
// The side bar's caption in B (the side bar rect), turned to run up (dDownToUp) or down,
// placed by Alignment, with optional highlight and shadow copies Depth pixels off.
void DrawSideBarCaption(TCanvas* canvas, TSideBar* sideBar, const TRect& b);
// Paints a background part into R (less its margins) through its bitmap: the gradient
// where the picture does not cover everything, then the picture tiled, stretched, at
// (OffsetX, OffsetY) or where CalcPicturePosition puts it.
void DrawMenuBackground(TCanvas* canvas, const TRect& r, TBackground* background);
// Whether a submenu opened right of its parent item: true for a bar item and for a
// submenu window that lies right of its parent window (or is not shown yet); false for a
// hidden item.
bool SubmenuOpensRight(TMenuItem* item, const QMenu* submenuWindow);

enum TPopopControlPosition { pcpBottomLeft, pcpBottomRight, pcbTopLeft, pcpTopRight, pcpCenter };

// What the styled popup and main menus share: the styler they draw with (an outside
// MenuStyler or, without one, an internal styler named "InternalMenuStyler"), the item
// options the drawing routines read, and the Office presets of SetComponentStyle.
// BaseMenu is TPopupMenu or TMainMenu. A derived menu calls CreateInternalMenuStyler from
// its constructor and says through the protected hooks what else a styler change needs.
template <class BaseMenu>
class TVodStyledMenu : public BaseMenu, public IVodMenu, public IVodStyle {
public:
    explicit TVodStyledMenu(TComponent* owner);
    ~TVodStyledMenu() override;

    // The outside styler; nullptr goes back to a new internal styler.
    TCustomVodMenuStyler* MenuStyler() const { return FMenuStyler; }
    void SetMenuStyler(TCustomVodMenuStyler* value);
    TCustomVodMenuStyler* GetCurrentMenuStyler() const override { return FCurrentMenuStyler; }
    TCustomVodMenuStyler* InternalMenuStyler() const { return FInternalMenuStyler; }

    bool ShowNotes() const { return FShowNotes; }
    void SetShowNotes(bool value) { FShowNotes = value; }
    bool GetShowNotes() const override { return FShowNotes; }
    bool IntlKeybShortCuts() const { return FIntlKeybShortCuts; }
    void SetIntlKeybShortCuts(bool value) { FIntlKeybShortCuts = value; }
    bool GetIntlKeybShortCuts() const override { return FIntlKeybShortCuts; }
    TActionImage ActionImages() const { return FActionImages; }
    void SetActionImages(TActionImage value) { FActionImages = value; }
    TActionImage GetActionImages() const override { return FActionImages; }
    // Pictures of disabled items, drawn in full colour (not owned; cleared when the list is
    // freed first); without it a disabled item's picture from Images is drawn greyed.
    TCustomImageList* DisabledImages() const { return FDisabledImages; }
    void SetDisabledImages(TCustomImageList* value);
    TVodStyle UIStyle() const { return FUIStyle; }
    void SetUIStyle(TVodStyle value);
    // "2.7.1.1"; writing it does nothing.
    QString Version() const;
    void SetVersion(const QString&) {}
    int GetVersionNr() const { return 0x02070101; }

    quint8 MenuOpacity() const override { return FOpacity; }
    void SetMenuOpacity(quint8 value) override { FOpacity = value; }
    // Ignored while MenuStyler is set; tsCustom only stores UIStyle; any other style makes a
    // new Office preset styler the current one (older ones stay owned by the menu).
    void SetComponentStyle(TVodStyle style) override;

    // Draws owner-drawn again and frees the internal styler when loading brought another.
    void Loaded() override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

    // Drops any outside styler and makes a new internal styler the current one.
    void CreateInternalMenuStyler();
    // The internal styler to make, owned by this menu.
    virtual TCustomVodMenuStyler* NewInternalMenuStyler() = 0;
    // Runs after a styler became the current one (before it is used to draw).
    virtual void CurrentStylerChanged() {}
    // Runs after MenuStyler was set or its styler went away and the internal one took over.
    virtual void MenuStylerReplaced() {}
    // Bracket the making of a preset styler in SetComponentStyle.
    virtual void BeginStyleChange() {}
    virtual void EndStyleChange() {}

    TCustomVodMenuStyler* FMenuStyler = nullptr;
    TCustomVodMenuStyler* FInternalMenuStyler = nullptr;
    TCustomVodMenuStyler* FCurrentMenuStyler = nullptr;
    quint8 FOpacity = 255;
    bool FShowNotes = true;
    bool FIntlKeybShortCuts = false;
    TActionImage FActionImages = aiNormal;
    TCustomImageList* FDisabledImages = nullptr;
    TVodStyle FUIStyle = tsCustom;
    // False once the menu is being destroyed; work queued for later holds a weak reference.
    std::shared_ptr<bool> FAlive;
};

extern template class TVodStyledMenu<TPopupMenu>;
extern template class TVodStyledMenu<TMainMenu>;

// A popup menu drawn by a styler (its internal styler is a TCustomVodMenuStyler). Popup(X, Y)
// places the menu by its Alignment (moving it by the hidden margin so the painted part sits
// where the class library would put it), shows it modally and returns after it closed,
// having called OnClose; the chosen item's OnClick runs afterwards from the event loop.
class TVodPopupMenu : public TVodStyledMenu<TPopupMenu>, public IVodDropDownMenu {
    WL_CLASS(TVodPopupMenu, TPopupMenu)
public:
    explicit TVodPopupMenu(TComponent* owner);
    ~TVodPopupMenu() override;

    void RebuildItems() override;

    void BeginUpdate();
    void EndUpdate();

    void Popup(int x, int y) override;
    void Popup(TPoint p) { Popup(p.X, p.Y); }
    void PopupAtCursor();
    void PopupAtControl(TControl* control, TPopopControlPosition position, int deltaX = 0, int deltaY = 0);

    // The screen point the last Popup handed to the window after the placement rules.
    TPoint LastPopupPoint() const { return FLastPopupPoint; }
    // The open popup window while Popup runs, else nullptr (tests inspect it).
    QMenu* PopupWindow() const;
    // Closes the open popup window and its submenus (nothing when none is open); Popup then
    // returns as after a click outside.
    void ClosePopupWindow();

    // What a menu bar that drops this menu down follows while Popup runs (each may be empty):
    // Left and Right the windows do not use and the pointer's moves over them (see
    // TVodPopupMenuWindow), the item highlighted at any level, and the closing, with the
    // chosen item or nullptr, before OnClose. With ConsumeClosingClick a press outside that
    // closes the menu goes no further, as for a native menu bar's drop-down.
    std::function<bool(int direction)> OnNavigate;
    std::function<void(QPoint global)> OnMouseMoveGlobal;
    std::function<void(TMenuItem* item)> OnHighlight;
    std::function<void(TMenuItem* chosen)> OnCloseUp;
    bool ConsumeClosingClick = false;

    // IVodDropDownMenu
    TComponent* Component() override { return this; }
    TPopupAlignment Alignment() const override { return TPopupMenu::Alignment(); }
    void SetPopupComponent(TComponent* component) override { TPopupMenu::SetPopupComponent(component); }

    void MenuChanged(TObject* sender, TMenuItem* source, bool rebuild) override;

    TNotifyEvent OnClose;

protected:
    TCustomVodMenuStyler* NewInternalMenuStyler() override;

private:
    void WireMenuItems(TMenuItem* item);
    void WireItem(TMenuItem* item);

    bool FUpdating = false;
    int FUpdateCount = 0;
    TPoint FLastPopupPoint{0, 0};
    TVodPopupMenuWindow* FWindow = nullptr;
};

class TVodMenuBar;
class TCustomForm;

// One entry of an MDI frame's window list: a child window's caption and handle, whether it
// is the active child and whether it is being destroyed (left out of the list).
struct TMDIChildEntry {
    QString Caption;
    qintptr Handle = 0;
    bool Active = false;
    bool Destroying = false;
};

// The shortcut that marks the head item of a styled window list.
constexpr TShortCut WindowListHeadShortCut = 0xABCD;

// A form's main menu drawn by a styler. Its top-level items show in a menu bar of ours
// (TVodMenuBar), placed at the top of the owner form's client area when the owner is a
// form; each bar item opens its children as a styled drop-down under it. The chosen item's
// OnClick runs after the drop-down closed, from the event loop. Alt+accelerator opens the
// bar item whose caption has that "&" letter; Alt alone puts the bar in keyboard mode;
// item shortcuts pressed in the form run their items.
class TVodMainMenu : public TVodStyledMenu<TMainMenu> {
    WL_CLASS(TVodMainMenu, TMainMenu)
public:
    // The internal styler is a TVodMenuStyler; every styler's font change refreshes the bar.
    explicit TVodMainMenu(TComponent* owner);
    ~TVodMainMenu() override;

    // Lays the bar out again and repaints it.
    void RebuildItems() override;

    // Between BeginUpdate and the last EndUpdate the bar draws nothing.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }
    // Rebuilds the bar.
    void Refresh();

    // The bar showing the top-level items (nullptr when the owner is no form).
    TVodMenuBar* MenuBar() const;
    // A toolbar that shows this menu as the form's menu bar hides the bar meanwhile (a hidden
    // bar takes no keys: Alt, accelerators and item shortcuts are the toolbar's then) and shows
    // it again when it lets the menu go. Calls nest: the bar shows after the last ShowMenuBar.
    void HideMenuBar();
    void ShowMenuBar();
    bool MenuBarHidden() const { return FBarHideCount > 0; }
    // The open drop-down window while one is shown, else nullptr (tests inspect it).
    QMenu* PopupWindow() const;

    // Rebuilds a styled window list at the end of windowMenu: a head item ("-", shortcut
    // $ABCD) reused when present with caption "-" (everything after it is deleted), else
    // added; then one radio item per child not being destroyed, sorted by caption, captioned
    // "<n> <caption>", Tag = handle, GroupIndex 205, checked for the active child. The head is
    // visible only when it is made while there are children. On this platform forms have no
    // MDI children, so the list stays empty unless a caller hands children in.
    void UpdateWindowList(TMenuItem* windowMenu, const std::vector<TMDIChildEntry>& children);

    void MenuChanged(TObject* sender, TMenuItem* source, bool rebuild) override;
    void Loaded() override;

protected:
    TCustomVodMenuStyler* NewInternalMenuStyler() override;
    void CurrentStylerChanged() override;
    void MenuStylerReplaced() override;
    void BeginStyleChange() override { BeginUpdate(); }
    void EndStyleChange() override { EndUpdate(); }

private:
    friend class TVodMenuBar;
    void HookStylerFont();

    int FUpdateCount = 0;
    int FBarHideCount = 0;
    TVodMenuBar* FBar = nullptr;
};
