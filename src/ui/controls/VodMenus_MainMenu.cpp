// The styled main menu: its menu bar, updates, and the window list of an MDI frame.
#include "platform/core/Application.h"
#include "platform/gdi/Graphics.h"
#include "platform/gui/Forms.h"
#include "ui/controls/VodMenuBar.h"
#include "ui/controls/VodMenus.h"
#include "ui/controls/VodMenusWindow.h"

#include <QPointer>

#include <algorithm>

// Ties a main menu to a bar created only when the owner is a form, and routes changes to that bar.
// Item, font and load events go through RefreshMenu, while RebuildItems and EndUpdate rebuild the
// bar directly. FUpdateCount holds back the refresh in MenuChanged during batched edits, so each
// BeginUpdate needs its EndUpdate. The bar may die before the menu, so FBar is tested before use,
// and callbacks check FAlive before touching the menu.
TVodMainMenu::TVodMainMenu(TComponent* owner) : TVodStyledMenu<TMainMenu>(owner)
{
    SetOwnerDraw(true);
    CreateInternalMenuStyler();
    if (auto* form = dynamic_cast<TCustomForm*>(owner)) {
        FBar = new TVodMenuBar(this, form);
        // The bar may go with its form before the menu does.
        QObject::connect(FBar, &QObject::destroyed, FBar, [this, alive = std::weak_ptr<bool>(FAlive)] {
            if (auto lock = alive.lock(); lock && *lock)
                FBar = nullptr;
        });
    }
}

// The flag is cleared before the bar is deleted, so the bar's destroyed handler finds it false and
// leaves this half-destroyed object alone.
TVodMainMenu::~TVodMainMenu()
{
    *FAlive = false;
    delete FBar;
    FBar = nullptr;
}

TVodMenuBar* TVodMainMenu::MenuBar() const { return FBar; }

// Hides nest: after two calls, the first ShowMenuBar only lowers the count to 1 and the second
// makes the bar visible. Surplus shows are ignored.
void TVodMainMenu::HideMenuBar()
{
    if (++FBarHideCount == 1 && FBar)
        FBar->SetVisible(false);
}

void TVodMainMenu::ShowMenuBar()
{
    if (FBarHideCount == 0 || --FBarHideCount > 0)
        return;
    if (FBar)
        FBar->SetVisible(true);
}

QMenu* TVodMainMenu::PopupWindow() const { return FBar ? FBar->PopupWindow() : nullptr; }

TCustomVodMenuStyler* TVodMainMenu::NewInternalMenuStyler() { return new TVodMenuStyler(this); }

void TVodMainMenu::CurrentStylerChanged() { HookStylerFont(); }

void TVodMainMenu::MenuStylerReplaced() { RebuildItems(); }

void TVodMainMenu::HookStylerFont()
{
    if (!FCurrentMenuStyler)
        return;
    // The font's handler can outlive this menu, so it holds a weak flag to test before using the
    // captured pointer.
    std::weak_ptr<bool> alive = FAlive;
    FCurrentMenuStyler->Font()->OnChange = [this, alive](TObject*) {
        if (auto lock = alive.lock(); lock && *lock)
            RefreshMenu(this, false, false);
    };
}

void TVodMainMenu::RebuildItems()
{
    if (FBar)
        FBar->Rebuild();
}

void TVodMainMenu::Refresh() { RefreshMenu(this, true, true); }

void TVodMainMenu::BeginUpdate() { ++FUpdateCount; }

void TVodMainMenu::EndUpdate()
{
    if (FUpdateCount > 0)
        --FUpdateCount;
    // Nested updates rebuild once, when the outermost one ends.
    if (FUpdateCount == 0 && FBar)
        FBar->Rebuild();
}

void TVodMainMenu::MenuChanged(TObject* sender, TMenuItem* source, bool rebuild)
{
    (void)rebuild;
    if (FUpdateCount == 0)
        RefreshMenu(this, true, false);
    TMainMenu::MenuChanged(sender, source, true);
}

void TVodMainMenu::Loaded()
{
    TVodStyledMenu<TMainMenu>::Loaded();
    RefreshMenu(this, true, false);
}

void TVodMainMenu::UpdateWindowList(TMenuItem* windowMenu, const std::vector<TMDIChildEntry>& children)
{
    if (!windowMenu)
        return;
    BeginUpdate();
    TMenuItem* head = nullptr;
    for (int i = 0; i < windowMenu->Count(); ++i) {
        // The reserved shortcut marks the separator that heads the window list, so a later call
        // can find it again.
        if (windowMenu->Items(i)->ShortCut() == WindowListHeadShortCut) {
            head = windowMenu->Items(i);
            break;
        }
    }
    if (!head || head->Caption() != QStringLiteral("-")) {
        head = new TMenuItem(this);
        head->SetCaption(QStringLiteral("-"));
        head->SetShortCut(WindowListHeadShortCut);
        head->SetVisible(!children.empty());
        windowMenu->Add(head);
    } else {
        // Everything below the separator is discarded, last item first, so the separator's own
        // index stays valid throughout.
        while (windowMenu->Count() > head->MenuIndex() + 1) {
            TMenuItem* old = windowMenu->Items(windowMenu->Count() - 1);
            windowMenu->Remove(old);
            delete old;
        }
    }
    std::vector<const TMDIChildEntry*> list;
    for (const TMDIChildEntry& child : children) {
        if (!child.Destroying)
            list.push_back(&child);
    }
    // Sorting ignores case, and equal captions keep their incoming order. Windows "beta" and
    // "Alpha" become "1 Alpha" and "2 beta".
    std::stable_sort(list.begin(), list.end(), [](const TMDIChildEntry* a, const TMDIChildEntry* b) {
        return QString::compare(a->Caption, b->Caption, Qt::CaseInsensitive) < 0;
    });
    for (size_t i = 0; i < list.size(); ++i) {
        auto* item = new TMenuItem(this);
        item->SetCaption(QStringLiteral("%1 %2").arg(i + 1).arg(list[i]->Caption));
        item->SetTag(list[i]->Handle);
        item->SetRadioItem(true);
        item->SetGroupIndex(205);
        item->SetChecked(list[i]->Active);
        windowMenu->Add(item);
    }
    EndUpdate();
}
