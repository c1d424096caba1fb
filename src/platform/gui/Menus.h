#pragma once
// The class library's menu model: menu items in a tree under a menu component (a popup
// menu or a form's main menu), their shortcut keys and the text shown for a shortcut.
//
// A TMenu owns its root item (Items()); items own their children and free them. Changing an
// item's caption, shortcut, visibility or any other shown property, or adding and removing
// children, reports MenuChanged to the menu the item belongs to, which a styled menu uses to
// re-wire and re-measure its items.
//
// Error model: Insert with an item that already has a parent raises EMenuError "Menu inserted
// twice"; Items() with an index out of range raises EMenuError "List index out of bounds (<index>)". Thread-safety: UI
// thread only.
#include "platform/core/Component.h"

#include <functional>
#include <memory>
#include <vector>

class TCanvas;
class TChangeLink;
class TCustomImageList;
class TMenu;
class TBasicAction;
class TMenuActionLink;
struct TMessage;
struct TRect;

// A shortcut key: the virtual key in the low byte, modifier bits above.
using TShortCut = quint16;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

// Makes a shortcut from a virtual key and the modifier bits.
inline TShortCut ShortCut(int key, TShortCut modifiers) { return TShortCut((key & 0xFF) | modifiers); }

// The class library's text of a shortcut: the modifiers "Shift+", "Ctrl+", "Alt+" in that
// order, then the key's name ("F5", "A", "Enter", "Del", "Num 1"...). Shortcut 0 and keys
// without a name give an empty text.
QString ShortCutToText(TShortCut shortCut);
// The caption without its hotkey marks: every "&" is dropped, and "&&" leaves one "&".
QString StripHotkey(const QString& text);

// The name of a virtual key alone as ShortCutToText writes it (empty for none).
QString ShortCutKeyName(int key);
// The shortcut of a key message (WParam the virtual key, LParam the key data): the key with
// the Shift, Ctrl and Alt state of KeyDataToShiftState.
TShortCut ShortCutFromMessage(const TMessage& message);

// How a menu gives its items hotkeys: the class library assigns them itself (maAutomatic),
// leaves them to the captions (maManual) or follows the parent (maParent, items only). Menus
// here keep the value for whoever shows them and assign no hotkeys themselves.
enum TMenuAutoFlag { maAutomatic, maManual, maParent };
// The mouse button that chooses items of a shown popup menu.
enum TTrackButton { tbRightButton, tbLeftButton };

class EMenuError : public Exception {
public:
    using Exception::Exception;
};

// Owner-draw states of a menu item.
enum TOwnerDrawStateFlag : unsigned {
    odSelected = 0x1, odGrayed = 0x2, odDisabled = 0x4, odChecked = 0x8, odFocused = 0x10,
    odDefault = 0x20, odHotLight = 0x40, odInactive = 0x80, odNoAccel = 0x100,
    odNoFocusRect = 0x200, odReserved1 = 0x400, odReserved2 = 0x800, odComboBoxEdit = 0x1000,
};
using TOwnerDrawState = unsigned;

class TMenuItem;
using TMenuMeasureItemEvent = std::function<void(TObject* sender, TCanvas* canvas, int& width, int& height)>;
using TAdvancedMenuDrawItemEvent =
    std::function<void(TObject* sender, TCanvas* canvas, const TRect& rect, TOwnerDrawState state)>;
using TMenuDrawItemEvent = std::function<void(TObject* sender, TCanvas* canvas, const TRect& rect, bool selected)>;

// One menu item. A caption of "-" makes a separator line.
class TMenuItem : public TComponent {
    WL_CLASS(TMenuItem, TComponent)
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool value);
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    bool Default() const { return FDefault; }
    void SetDefault(bool value);
    // Starts a new column of its popup (the class library's mbBreak/mbBarBreak): true or false.
    bool Break() const { return FBreak; }
    void SetBreak(bool value);
    // The item's picture in its menu's Images (-1 none).
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    const QString& Hint() const { return FHint; }
    void SetHint(const QString& value) { FHint = value; }
    // The group of a radio item (items of one group exclude each other): 0 by default.
    quint8 GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(quint8 value) { FGroupIndex = value; }
    // The help topic of the item (0 none); a popup that shows the item's children takes it.
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }

    // True for a separator line (caption "-").
    bool IsLine() const { return FCaption == QStringLiteral("-"); }

    // The children.
    int Count() const { return int(FItems.size()); }
    TMenuItem* Items(int index) const;
    TMenuItem* Parent() const { return FParent; }
    // The index among the parent's children (-1 for a root).
    int MenuIndex() const;
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    // Takes the child out without freeing it.
    void Remove(TMenuItem* item);
    void Clear();
    // The menu this item belongs to (through its root), or nullptr.
    TMenu* GetParentMenu() const;
    // The parent item's owner menu when the parent is the root of a menu: the "parent
    // component" of the class library (the menu for top-level items, else the parent item).
    TComponent* GetParentComponent() const;

    // The action the item follows (see platform/gui/ActnList.h), not owned; nullptr clears
    // it, and so does freeing the action. Setting one links it and calls ActionChange(action,
    // the action is loading).
    TBasicAction* Action() const;
    void SetAction(TBasicAction* value);
    TMenuActionLink* ActionLink() const { return FActionLink.get(); }
    // Takes the action's values: Caption (unless CheckDefaults and the caption is set),
    // Checked (unless CheckDefaults and the item is checked), Enabled and Visible (unless
    // CheckDefaults and the item's is False), Hint, HelpContext, ImageIndex and ShortCut
    // (unless CheckDefaults and the item's is set) and OnClick (the action's handler, unless
    // CheckDefaults and the item has one).
    virtual void ActionChange(TObject* sender, bool checkDefaults);

    // An enabled item runs OnClick, or its action's Execute when OnClick is the action's own
    // handler (or there is none).
    virtual void Click();

    TNotifyEvent OnClick;
    TMenuMeasureItemEvent OnMeasureItem;
    TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;
    TMenuDrawItemEvent OnDrawItem;

private:
    friend class TMenu;
    void Changed(bool rebuild);

    QString FCaption;
    TShortCut FShortCut = 0;
    bool FChecked = false;
    bool FRadioItem = false;
    bool FEnabled = true;
    bool FVisible = true;
    bool FDefault = false;
    bool FBreak = false;
    int FImageIndex = -1;
    QString FHint;
    quint8 FGroupIndex = 0;
    int FHelpContext = 0;
    std::unique_ptr<TMenuActionLink> FActionLink;
    TMenuItem* FParent = nullptr;
    TMenu* FMenu = nullptr; // set on roots
    std::vector<TMenuItem*> FItems;
};

// A menu component with its root item.
class TMenu : public TComponent {
    WL_CLASS(TMenu, TComponent)
public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;

    TMenuItem* Items() const { return FItems; }
    bool OwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool value) { FOwnerDraw = value; }
    // The image list the items' ImageIndex pictures come from (not owned; cleared when the
    // list is freed first), or nullptr. Setting it, and every change of the list, reports
    // MenuChanged for the whole menu with a rebuild.
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* value);
    // Reading order of the menu; a right-to-left menu (IsRightToLeft) swaps the roles of the
    // Left and Right keys where it is shown. bdLeftToRight by default.
    TBiDiMode BiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode value) { FBiDiMode = value; }
    bool IsRightToLeft() const { return FBiDiMode != bdLeftToRight; }
    // maAutomatic by default; kept only (see TMenuAutoFlag).
    TMenuAutoFlag AutoHotkeys() const { return FAutoHotkeys; }
    void SetAutoHotkeys(TMenuAutoFlag value) { FAutoHotkeys = value; }

    // The item a key with this shortcut runs: the first, depth first, whose ShortCut matches,
    // that has no children, and that is enabled and visible with all its parent items;
    // nullptr for none (and for shortcut 0).
    TMenuItem* ShortCutItem(TShortCut shortCut) const;
    // Runs that item's Click (its OnClick or its action) and answers True; False when no item
    // has the shortcut. The message form takes the shortcut of a key message
    // (ShortCutFromMessage).
    bool IsShortCut(TShortCut shortCut);
    bool IsShortCut(TMessage& message);

    // Told when an item changed (Source, or nullptr for the whole menu); Rebuild asks for a
    // new measuring. The base does nothing.
    virtual void MenuChanged(TObject* sender, TMenuItem* source, bool rebuild);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TMenuItem* FItems = nullptr;
    bool FOwnerDraw = false;
    TCustomImageList* FImages = nullptr;
    TBiDiMode FBiDiMode = bdLeftToRight;
    TMenuAutoFlag FAutoHotkeys = maAutomatic;
    std::unique_ptr<TChangeLink> FImageChangeLink;
};

enum TPopupAlignment { paLeft, paRight, paCenter };

// A menu shown on demand at a screen point.
class TPopupMenu : public TMenu {
    WL_CLASS(TPopupMenu, TMenu)
public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;
    TPopupAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TPopupAlignment value) { FAlignment = value; }
    // The menu pops up by itself where its owner shows it (a control's right click, a
    // drop-down button's press); True by default.
    bool AutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool value) { FAutoPopup = value; }
    // The component that popped the menu up last, or nullptr.
    TComponent* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* value) { FPopupComponent = value; }
    // tbRightButton by default.
    TTrackButton TrackButton() const { return FTrackButton; }
    void SetTrackButton(TTrackButton value) { FTrackButton = value; }
    // The help topic of the menu (0 none).
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }
    // Runs OnPopup, shows the menu at the screen point (a QMenu named after the menu; with
    // paRight its right edge, with paCenter its middle at x) and returns after it closed; the
    // chosen item's Click runs after that, from the event loop. A menu without items shows
    // nothing. Styled menus show their own window.
    virtual void Popup(int x, int y);

    TNotifyEvent OnPopup;

private:
    std::shared_ptr<bool> FLifetime; // its weak references tell a queued click the menu went
    TPopupAlignment FAlignment = paLeft;
    bool FAutoPopup = true;
    TComponent* FPopupComponent = nullptr;
    TTrackButton FTrackButton = tbRightButton;
    int FHelpContext = 0;
};

// A form's menu bar.
class TMainMenu : public TMenu {
    WL_CLASS(TMainMenu, TMenu)
public:
    explicit TMainMenu(TComponent* owner);
};
