// The menu model: item tree, change reports and shortcut texts.
#include "platform/gui/Menus.h"

#include "platform/core/Application.h"
#include "platform/core/MessageWindow.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Controls.h"
#include "platform/gui/ImgList.h"

#include <QApplication>
#include <QMenu>

#include <algorithm>

namespace {

// Key names of the class library's shortcut texts, by virtual key.
QString KeyNameOf(int key)
{
    switch (key) {
    case 0x08: return QStringLiteral("BkSp");
    case 0x09: return QStringLiteral("Tab");
    case 0x0D: return QStringLiteral("Enter");
    case 0x1B: return QStringLiteral("Esc");
    case 0x20: return QStringLiteral("Space");
    case 0x21: return QStringLiteral("PgUp");
    case 0x22: return QStringLiteral("PgDn");
    case 0x23: return QStringLiteral("End");
    case 0x24: return QStringLiteral("Home");
    case 0x25: return QStringLiteral("Left");
    case 0x26: return QStringLiteral("Up");
    case 0x27: return QStringLiteral("Right");
    case 0x28: return QStringLiteral("Down");
    case 0x2D: return QStringLiteral("Ins");
    case 0x2E: return QStringLiteral("Del");
    default: break;
    }
    // Virtual keys of digits and letters equal their character codes, so the key converts
    // directly.
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return QString(QChar(key));
    // Number pad digits count from 0x60, so 0x61 gives "Num 1".
    if (key >= 0x60 && key <= 0x69)
        return QStringLiteral("Num %1").arg(key - 0x60);
    // Function keys count from 0x70: 0x74 gives "F5" and the last one, 0x87, gives "F24".
    if (key >= 0x70 && key <= 0x87)
        return QStringLiteral("F%1").arg(key - 0x70 + 1);
    return {};
}

} // namespace

QString ShortCutKeyName(int key) { return KeyNameOf(key & 0xFF); }

TShortCut ShortCutFromMessage(const TMessage& message)
{
    const TShiftState shift = KeyDataToShiftState(message.LParam);
    TShortCut modifiers = 0;
    if (shift & ssShift)
        modifiers |= scShift;
    if (shift & ssCtrl)
        modifiers |= scCtrl;
    if (shift & ssAlt)
        modifiers |= scAlt;
    // ShortCut keeps the low byte of the key and adds the modifiers, so F5 (0x74) with Ctrl gives
    // 0x4074.
    return ShortCut(int(message.WParam), modifiers);
}

QString ShortCutToText(TShortCut shortCut)
{
    const QString name = KeyNameOf(shortCut & 0xFF);
    // Modifiers without a named key give no text at all, so 0x4000 does not turn into a bare
    // "Ctrl+". With a key, 0x6041 gives "Shift+Ctrl+A".
    if (name.isEmpty())
        return {};
    QString text;
    if (shortCut & scShift)
        text += QStringLiteral("Shift+");
    if (shortCut & scCtrl)
        text += QStringLiteral("Ctrl+");
    if (shortCut & scAlt)
        text += QStringLiteral("Alt+");
    return text + name;
}

// ---------------------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

// Turns "Save && E&xit" into "Save & Exit"; a single ampersand at the very end is dropped.
QString StripHotkey(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        // An ampersand goes and the character after it stays, even a second ampersand.
        if (text.at(index) == u'&' && ++index >= text.size())
            break;
        result += text.at(index);
    }
    return result;
}

TMenuItem::~TMenuItem()
{
    FActionLink.reset();
    // Leaving the parent here keeps its child list free of a dangling pointer and reports the
    // change to the parent's menu.
    if (FParent)
        FParent->Remove(this);
    Clear();
}

// The report goes to the menu at the root of the tree. An item in a tree that has no menu yet
// changes silently.
void TMenuItem::Changed(bool rebuild)
{
    if (TMenu* menu = GetParentMenu())
        menu->MenuChanged(this, this, rebuild);
}

// Each generated setter ignores an equal value, so assigning the same state again causes no
// rebuild. The setters for Hint, GroupIndex and HelpContext are written in the header and report
// nothing.
#define WL_MENU_SETTER(Name, Type, Field)                                                   \
    void TMenuItem::Set##Name(Type value)                                                   \
    {                                                                                       \
        if (Field == value)                                                                 \
            return;                                                                         \
        Field = value;                                                                      \
        Changed(true);                                                                      \
    }
WL_MENU_SETTER(Caption, const QString&, FCaption)
WL_MENU_SETTER(ShortCut, TShortCut, FShortCut)
WL_MENU_SETTER(Checked, bool, FChecked)
WL_MENU_SETTER(RadioItem, bool, FRadioItem)
WL_MENU_SETTER(Enabled, bool, FEnabled)
WL_MENU_SETTER(Visible, bool, FVisible)
WL_MENU_SETTER(Default, bool, FDefault)
WL_MENU_SETTER(Break, bool, FBreak)
WL_MENU_SETTER(ImageIndex, int, FImageIndex)
#undef WL_MENU_SETTER

TMenuItem* TMenuItem::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EMenuError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FItems[size_t(index)];
}

int TMenuItem::MenuIndex() const
{
    if (!FParent)
        return -1;
    const auto& list = FParent->FItems;
    // Insert and Remove update the child list and FParent together, so an item with a parent is
    // found in that parent's list.
    return int(std::find(list.begin(), list.end(), this) - list.begin());
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item)
{
    // An item sits in one place at a time; to move it, call Remove on its old parent first.
    if (item->FParent)
        throw EMenuError(QStringLiteral("Menu inserted twice"));
    // An index out of range is moved to the nearest end: 9 with 3 children appends at 3, and -1
    // inserts at the front.
    index = std::clamp(index, 0, Count());
    FItems.insert(FItems.begin() + index, item);
    item->FParent = this;
    // The report names this parent as the source, not the inserted item.
    Changed(true);
}

void TMenuItem::Remove(TMenuItem* item)
{
    auto it = std::find(FItems.begin(), FItems.end(), item);
    if (it == FItems.end())
        return;
    FItems.erase(it);
    item->FParent = nullptr;
    Changed(true);
}

void TMenuItem::Clear()
{
    while (!FItems.empty()) {
        TMenuItem* item = FItems.back();
        FItems.pop_back();
        // The child must be detached before it is deleted, or its destructor would call Remove on
        // this item in the middle of the loop.
        item->FParent = nullptr;
        // Items owned by a component are freed by it; the rest belong to this item.
        if (!item->Owner())
            delete item;
    }
}

TMenu* TMenuItem::GetParentMenu() const
{
    // FMenu is set on root items alone, so the search has to climb to the top first.
    const TMenuItem* item = this;
    while (item->FParent)
        item = item->FParent;
    return item->FMenu;
}

TComponent* TMenuItem::GetParentComponent() const
{
    if (!FParent)
        return nullptr;
    if (FParent->FMenu)
        return FParent->FMenu;
    return FParent;
}

TBasicAction* TMenuItem::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

void TMenuItem::SetAction(TBasicAction* value)
{
    // Clearing the action drops the link, but this branch restores none of the values the item
    // took from the action.
    if (!value) {
        FActionLink.reset();
        return;
    }
    if (!FActionLink)
        FActionLink = std::make_unique<TMenuActionLink>(this);
    FActionLink->SetAction(value);
    ActionChange(value, value->IsLoading());
}

void TMenuItem::ActionChange(TObject* sender, bool checkDefaults)
{
    // A basic action that is not a TCustomAction has none of these values to give; the item stays
    // linked to it and keeps its own.
    auto* action = dynamic_cast<TCustomAction*>(sender);
    if (!action)
        return;
    // With checkDefaults, a value that differs from its default counts as set on the item and
    // wins: caption "Open" survives an action captioned "Open file". Without it, the action's
    // value replaces the item's.
    if (!checkDefaults || FCaption.isEmpty())
        SetCaption(action->Caption());
    if (!checkDefaults || !FChecked)
        SetChecked(action->Checked());
    // Enabled and Visible start as true, so here false is the value that counts as set on the
    // item.
    if (!checkDefaults || FEnabled)
        SetEnabled(action->Enabled());
    if (!checkDefaults || FHint.isEmpty())
        SetHint(action->Hint());
    if (!checkDefaults || FHelpContext == 0)
        SetHelpContext(action->HelpContext());
    if (!checkDefaults || FImageIndex < 0)
        SetImageIndex(action->ImageIndex());
    if (!checkDefaults || FShortCut == scNone)
        SetShortCut(action->ShortCut());
    if (!checkDefaults || FVisible)
        SetVisible(action->Visible());
    if (!checkDefaults || !OnClick)
        OnClick = ActionClickHandler(action);
}

void TMenuItem::Click()
{
    if (!FEnabled)
        return;
    TBasicAction* action = Action();
    // A handler of the item's own takes precedence over the action. The action's own handler, put
    // there by ActionChange, is recognised and falls through to the link, which passes this item
    // along.
    if (OnClick && action && !IsActionClickHandler(OnClick, action)) {
        OnClick(this);
    } else if (action) {
        FActionLink->Execute(this);
    } else if (OnClick) {
        // Calling a copy keeps the function object alive if the handler assigns OnClick or frees
        // the item while it runs.
        const TNotifyEvent handler = OnClick;
        handler(this);
    }
}

// ---------------------------------------------------------------------------------------

TMenu::TMenu(TComponent* owner)
    : TComponent(owner), FItems(new TMenuItem(nullptr)), FImageChangeLink(std::make_unique<TChangeLink>())
{
    // The root has no owner, so the menu deletes it itself. This back pointer is what
    // GetParentMenu finds at the top of the tree.
    FItems->FMenu = this;
    FImageChangeLink->OnChange = [this](TObject*) { MenuChanged(this, nullptr, true); };
}

TMenu::~TMenu()
{
    // Clearing the back pointer first means that a change during the teardown finds no menu to
    // report to.
    FItems->FMenu = nullptr;
    delete FItems;
}

void TMenu::SetImages(TCustomImageList* value)
{
    if (FImages == value)
        return;
    HoldImageList(this, FImages, *FImageChangeLink, value);
    MenuChanged(this, nullptr, true);
}

void TMenu::MenuChanged(TObject*, TMenuItem*, bool) {}

namespace {

TMenuItem* FindShortCutItem(const TMenuItem* parent, TShortCut shortCut)
{
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* item = parent->Items(i);
        // Skipping comes before the descent, so a hidden or disabled item takes its whole submenu
        // out of the search.
        if (!item->Visible() || !item->Enabled())
            continue;
        // An item with children cannot be the result itself, even when its shortcut matches; its
        // children are still searched.
        if (item->ShortCut() == shortCut && item->Count() == 0)
            return item;
        if (TMenuItem* found = FindShortCutItem(item, shortCut))
            return found;
    }
    return nullptr;
}

} // namespace

TMenuItem* TMenu::ShortCutItem(TShortCut shortCut) const
{
    // Items without a shortcut store scNone, so searching for it would match the first such item.
    return shortCut == scNone ? nullptr : FindShortCutItem(FItems, shortCut);
}

bool TMenu::IsShortCut(TShortCut shortCut)
{
    TMenuItem* item = ShortCutItem(shortCut);
    if (!item)
        return false;
    item->Click();
    return true;
}

bool TMenu::IsShortCut(TMessage& message) { return IsShortCut(ShortCutFromMessage(message)); }

void TMenu::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // A list this menu held earlier may still send its notification, because HoldImageList leaves
    // that in place; the comparison ignores it. A menu that is itself being destroyed clears the
    // pointer without a report.
    if (operation == opRemove && component && component == FImages) {
        FImages = nullptr;
        if (!IsDestroying())
            MenuChanged(this, nullptr, true);
    }
}

namespace {

// Searches the tree by comparing addresses and does not dereference item, so it can be asked about
// an item that may already be freed.
bool HoldsItem(const TMenuItem* parent, const TMenuItem* item)
{
    for (int i = 0; i < parent->Count(); ++i)
        if (parent->Items(i) == item || HoldsItem(parent->Items(i), item))
            return true;
    return false;
}

// Fills window with the children of parent: captions with their hotkeys and shortcut
// texts, separators, checks, the default item in bold, disabled and hidden items, and a
// submenu for an item with children. A chosen item lands in chosen.
void AddMenuActions(QMenu* window, const TMenuItem* parent, TMenuItem*& chosen)
{
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* item = parent->Items(i);
        if (item->IsLine()) {
            window->addSeparator()->setVisible(item->Visible());
            continue;
        }
        QString text = item->Caption();
        // The part after the tab is display text, which Qt puts in the shortcut column. No key is
        // bound to the action; IsShortCut handles key messages.
        if (const QString shortCut = ShortCutToText(item->ShortCut()); !shortCut.isEmpty())
            text += QLatin1Char('\t') + shortCut;
        QAction* action = window->addAction(text);
        action->setVisible(item->Visible());
        action->setEnabled(item->Enabled());
        if (item->Checked()) {
            // Qt shows a check mark on checkable actions only, so this has to accompany the
            // checked state.
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (item->Default()) {
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
        }
        if (item->Count() > 0) {
            // As a child of window, the submenu is freed together with it.
            auto* sub = new QMenu(window);
            AddMenuActions(sub, item, chosen);
            action->setMenu(sub);
        }
        // chosen refers to a local variable of Popup, passed down through each submenu level, so
        // it must outlive the window. Popup declares it before the window for that reason to hold.
        QObject::connect(action, &QAction::triggered, window, [item, &chosen] { chosen = item; });
    }
}

} // namespace

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner), FLifetime(std::make_shared<bool>(true)) {}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Popup(int x, int y)
{
    // The handler runs before the items are counted and copied, so it can fill or change the menu
    // just in time.
    if (OnPopup)
        OnPopup(this);
    if (Items()->Count() == 0)
        return;
    // FLifetime is released with the menu, so this weak reference tells whether the menu still
    // exists without touching it.
    std::weak_ptr<bool> alive = FLifetime;
    TMenuItem* chosen = nullptr;
    // Parentless and on the stack: whatever is freed while it is open, the window goes here.
    QMenu window;
    window.setObjectName(Name());
    // The window is a snapshot: items changed while it is open do not alter what this QMenu shows.
    AddMenuActions(&window, Items(), chosen);
    QPoint at(x, y);
    // The width is known only once the actions are in. For x 500 and a width of 120, paRight
    // starts the window at 380 and paCenter at 440.
    if (FAlignment == paRight)
        at.rx() -= window.sizeHint().width();
    else if (FAlignment == paCenter)
        at.rx() -= window.sizeHint().width() / 2;
    window.exec(at);
    // exec runs an event loop in which the menu may be freed, so from here on no member may be
    // used before this check.
    if (!chosen || alive.expired())
        return;
    // The item's click runs after Popup has returned, unless the menu or the item went first.
    QMetaObject::invokeMethod(
        qApp,
        [alive, chosen, this] {
            // More events can run before this call, so both checks are made again. The lifetime
            // test must come first, because Items() needs a living menu; HoldsItem then confirms
            // that chosen is still in the tree before it is used.
            if (!alive.expired() && HoldsItem(Items(), chosen))
                GuardedCall([chosen] { chosen->Click(); });
        },
        Qt::QueuedConnection);
}

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner) {}
