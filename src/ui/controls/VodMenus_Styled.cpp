// The styler plumbing shared by the styled popup and main menus.
#include "ui/controls/VodMenus.h"

namespace {

// Drops the free-notification link of a menu with the shared styler it leaves. The link
// serves both sides, so it stays while the styler still shows the menu: the styler must
// learn when that menu goes rather than keep a pointer to it.
void LeaveMenuStyler(TCustomVodMenuStyler* styler, TMenu* menu)
{
    if (styler->Menu() != menu)
        styler->RemoveFreeNotification(menu);
}

} // namespace

// Creates no styler; the derived constructor does that through CreateInternalMenuStyler. FAlive is
// the flag that a click queued by Popup checks before it uses the menu.
template <class BaseMenu>
TVodStyledMenu<BaseMenu>::TVodStyledMenu(TComponent* owner) : BaseMenu(owner), FAlive(std::make_shared<bool>(true))
{
}

template <class BaseMenu>
TVodStyledMenu<BaseMenu>::~TVodStyledMenu()
{
    *FAlive = false;
    // A styler assigned from outside is not deleted, only unlinked. The internal one is deleted
    // below.
    if (FMenuStyler && FMenuStyler != FInternalMenuStyler)
        LeaveMenuStyler(FMenuStyler, this);
    FMenuStyler = nullptr;
    delete FInternalMenuStyler;
    FInternalMenuStyler = nullptr;
    FCurrentMenuStyler = nullptr;
}

// Afterwards FMenuStyler is null, which stands for "no styler assigned", and the internal styler
// is the current one. The menu is linked before CurrentStylerChanged, so that call finds the pair
// complete.
template <class BaseMenu>
void TVodStyledMenu<BaseMenu>::CreateInternalMenuStyler()
{
    FMenuStyler = nullptr;
    FInternalMenuStyler = NewInternalMenuStyler();
    FInternalMenuStyler->SetName(QStringLiteral("InternalMenuStyler"));
    FCurrentMenuStyler = FInternalMenuStyler;
    FCurrentMenuStyler->SetMenu(this);
    CurrentStylerChanged();
}

// Null means a return to a fresh internal styler. Setting the value already held does nothing, so
// null on a menu without an assigned styler keeps its current preset.
template <class BaseMenu>
void TVodStyledMenu<BaseMenu>::SetMenuStyler(TCustomVodMenuStyler* value)
{
    if (value == FMenuStyler)
        return;
    if (FMenuStyler && FMenuStyler != FInternalMenuStyler)
        LeaveMenuStyler(FMenuStyler, this);
    if (value) {
        // An internal styler that is still loading is not deleted here; Loaded removes it once it
        // is no longer current.
        if (FInternalMenuStyler && !FInternalMenuStyler->IsLoading()) {
            delete FInternalMenuStyler;
            FInternalMenuStyler = nullptr;
        }
        FMenuStyler = value;
        FCurrentMenuStyler = value;
        // The styler may belong to another component, so the menu asks to be told when it is
        // destroyed; Notification then replaces it.
        value->FreeNotification(this);
        FCurrentMenuStyler->SetMenu(this);
        CurrentStylerChanged();
    } else {
        CreateInternalMenuStyler();
    }
    // Runs for both branches, once the new styler is current.
    MenuStylerReplaced();
}

template <class BaseMenu>
void TVodStyledMenu<BaseMenu>::SetDisabledImages(TCustomImageList* value)
{
    if (value == FDisabledImages)
        return;
    FDisabledImages = value;
    // The list is not the menu's own, so Notification has to clear the pointer when the list goes.
    if (value)
        value->FreeNotification(this);
}

template <class BaseMenu>
void TVodStyledMenu<BaseMenu>::Notification(TComponent* component, TOperation operation)
{
    BaseMenu::Notification(component, operation);
    if (operation == opRemove && component && component == FDisabledImages)
        FDisabledImages = nullptr;
    // A menu being destroyed must not create a new internal styler in answer to its components
    // going away.
    if (operation != opRemove || this->IsDestroying())
        return;
    if (component == FInternalMenuStyler && FCurrentMenuStyler == FInternalMenuStyler) {
        FInternalMenuStyler = nullptr;
        FCurrentMenuStyler = nullptr;
    }
    // The assigned styler is going, so a new internal one takes over. A styler owned by the menu
    // itself is left out.
    if (component == FMenuStyler && component->Owner() != this) {
        CreateInternalMenuStyler();
        MenuStylerReplaced();
    }
}

template <class BaseMenu>
void TVodStyledMenu<BaseMenu>::SetUIStyle(TVodStyle value)
{
    // Stored first, so the value is kept even when SetComponentStyle returns early because a
    // styler is assigned.
    FUIStyle = value;
    SetComponentStyle(value);
}

template <class BaseMenu>
void TVodStyledMenu<BaseMenu>::SetComponentStyle(TVodStyle style)
{
    // An assigned styler takes precedence over the preset styles.
    if (FMenuStyler)
        return;
    FUIStyle = style;
    if (style == tsCustom)
        return;
    BeginStyleChange();
    // Each style makes a new preset styler; older ones stay owned by the menu until it goes.
    auto* styler = new TVodMenuOfficeStyler(this);
    styler->SetComponentStyle(style);
    // FMenuStyler stays null here, so a later style change is still accepted.
    FCurrentMenuStyler = styler;
    styler->SetMenu(this);
    CurrentStylerChanged();
    EndStyleChange();
}

template <class BaseMenu>
QString TVodStyledMenu<BaseMenu>::Version() const
{
    // Unsigned, so the top byte shifts down without sign bits. 0x02010003 reads as 2.1.0.3.
    const quint32 v = quint32(GetVersionNr());
    return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

template <class BaseMenu>
void TVodStyledMenu<BaseMenu>::Loaded()
{
    BaseMenu::Loaded();
    // Set again after loading, since the loaded properties may have turned it off.
    this->SetOwnerDraw(true);
    if (FInternalMenuStyler && FInternalMenuStyler != FCurrentMenuStyler) {
        delete FInternalMenuStyler;
        FInternalMenuStyler = nullptr;
    }
}

// The template bodies live in this source file, so each base menu type needs its own line here to
// link.
template class TVodStyledMenu<TPopupMenu>;
template class TVodStyledMenu<TMainMenu>;
