// Persistence: the toolbar's own keys (floating state and window position, visibility of
// the toolbar and of its named items).
#include "platform/core/Application.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/IniFiles.h"
#include "ui/toolbar/VodDockPanel.h"
#include "ui/toolbar/VodFloatingWindow.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarDraw.h"
#include "ui/toolbar/VodToolBarPersistence.h"

#include <algorithm>

// Keeps a toolbar's floating state, window geometry, visibility and the shown state of its named
// items in the storage that FPersistence opens, under keys that start with the toolbar's name.
// SavePosition and LoadPosition mirror each other and must agree on the key names; both do nothing
// at design time, with persistence disabled or when no storage opens. The geometry is written only
// while the toolbar floats, and applied only if the record names this toolbar and says it floated.
// SavePositionGuarded lets the save run once, with FPositionSaved as its latch.
void TVodCustomToolBar::SetPersistence(const TPersistence* Value)
{
    FPersistence->Assign(Value);
}

bool TVodCustomToolBar::ItemShown(const TControl* Item) const
{
    // A separator the separator walk hid is shown as far as the user is concerned.
    return Item->Visible() || Listed(FHiddenSeparators, Item);
}

void TVodCustomToolBar::SavePosition()
{
    if (IsDesigning() || !FPersistence->Enabled())
        return;
    std::unique_ptr<TCustomIniFile> storage = FPersistence->OpenStorage();
    if (!storage)
        return;
    const QString section = FPersistence->Section();
    const QString name = Name();
    if (FToolBarState == tsFloating) {
        const TPoint position = GetPosition();
        storage->WriteString(section, name + QStringLiteral(".Name"), name);
        storage->WriteInteger(section, name + QStringLiteral(".State"), int(tsFloating));
        storage->WriteInteger(section, name + QStringLiteral(".FloatingRows"), FFloatingRows);
        storage->WriteInteger(section, name + QStringLiteral(".Left"), position.X);
        storage->WriteInteger(section, name + QStringLiteral(".Top"), position.Y);
        storage->WriteInteger(section, name + QStringLiteral(".Width"), Width());
        storage->WriteInteger(section, name + QStringLiteral(".Height"), Height());
        storage->WriteInteger(section, name + QStringLiteral(".Visible"), Visible() ? 1 : 0);
    } else {
        // A toolbar that floated last time is recorded as docked or fixed now.
        const QString stored = TPersistence::ReadString(*storage, section, name + QStringLiteral(".Name"), QString());
        const int state = TPersistence::ReadInteger(*storage, section, name + QStringLiteral(".State"), int(tsDocked));
        // Only a floating record of this very toolbar is overwritten. The old geometry keys stay
        // in the storage, but LoadPosition ignores them once the state is no longer tsFloating.
        // With no record, the name reads as empty and nothing is written.
        if (stored.compare(name, Qt::CaseInsensitive) == 0 && state == int(tsFloating))
            storage->WriteInteger(section, name + QStringLiteral(".State"), int(FToolBarState));
    }
    // An item without a name has no key to be found by, so it is left out; an item Open on a
    // toolbar Bar1 is stored as Bar1.Open.
    for (TControl* item : FATBControls)
        if (!item->Name().isEmpty())
            storage->WriteInteger(section, name + QLatin1Char('.') + item->Name(), ItemShown(item) ? 1 : 0);
    TPersistence::CloseStorage(std::move(storage));
}

void TVodCustomToolBar::LoadPosition()
{
    if (IsDesigning() || !FPersistence->Enabled())
        return;
    std::unique_ptr<TCustomIniFile> storage = FPersistence->OpenStorage();
    if (!storage)
        return;
    const QString section = FPersistence->Section();
    const QString name = Name();
    auto readInteger = [&](const QString& key, int value) {
        return TPersistence::ReadInteger(*storage, section, name + key, value);
    };
    const QString stored = TPersistence::ReadString(*storage, section, name + QStringLiteral(".Name"), QString());
    const int state = readInteger(QStringLiteral(".State"), int(tsDocked));
    // Where windows can't be placed, the floating record is skipped, but the item visibility below
    // is still restored.
    if (!stored.isEmpty() && stored.compare(name, Qt::CaseInsensitive) == 0 && state == int(tsFloating)
        && ToolBarWindowsCanBePlaced()) {
        const int rows = readInteger(QStringLiteral(".FloatingRows"), FFloatingRows);
        const TPoint current = GetPosition();
        // A position off the desktop (a damaged store) is brought onto it.
        const QRect desktop = Screen->DesktopRect();
        // QRect's right and bottom are inclusive, so on a desktop 1920 wide starting at 0 a stored
        // Left of 5000 becomes 1919. Only the top left corner is held to the desktop, not the
        // whole window.
        const int x = std::clamp(readInteger(QStringLiteral(".Left"), current.X), desktop.left(), desktop.right());
        const int y = std::clamp(readInteger(QStringLiteral(".Top"), current.Y), desktop.top(), desktop.bottom());
        MakeFloating(x, y, true);
        // The stored row count can only raise the present one, never lower it.
        if (FFloatingRows < rows)
            SetFloatingRows(rows);
        const bool visible = readInteger(QStringLiteral(".Visible"), Visible() ? 1 : 0) != 0;
        if (visible != Visible())
            SetVisible(visible);
    }
    bool changed = false;
    // The loop runs over a copy, so it stays valid even if SetVisible changes FATBControls.
    for (TControl* item : std::vector<TControl*>(FATBControls)) {
        if (item->Name().isEmpty())
            continue;
        // The present state is the default, so an item the storage doesn't know stays as it is.
        const bool shown = readInteger(QLatin1Char('.') + item->Name(), ItemShown(item) ? 1 : 0) != 0;
        if (shown == ItemShown(item))
            continue;
        // The item must leave FHiddenSeparators first: ItemShown would otherwise go on reporting a
        // separator as shown after it was stored as hidden.
        std::erase(FHiddenSeparators, item);
        item->SetVisible(shown);
        changed = true;
    }
    // One layout pass serves all changed items.
    if (changed)
        PositionToolBarControls(true);
    storage.reset();
    FPositionLoaded = true;
}

TPoint TVodCustomToolBar::GetPosition() const
{
    if (FToolBarState == tsFloating && FFloatingWindow)
        return {FFloatingWindow->Left(), FFloatingWindow->Top()};
    return {Left(), Top()};
}

void TVodCustomToolBar::SavePositionGuarded()
{
    // A panel going too saves first, before its first toolbar leaves it.
    if (FCurrentDock && FCurrentDock->IsDestroying())
        FCurrentDock->SaveLayoutBeforeDestruction();
    // Tested after the panel's turn, so if that has already saved this toolbar, it isn't saved
    // again.
    if (FPositionSaved || !FPersistence->Enabled() || IsDesigning())
        return;
    // Set before the save, so a failed or re-entered save isn't started a second time.
    FPositionSaved = true;
    Application->GuardedCall([this] { SavePosition(); });
}
