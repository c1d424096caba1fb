// The styled main menu: styler plumbing, updates, and the window list of an MDI frame.
#include "platform/core/Application.h"
#include "platform/gdi/Graphics.h"
#include "platform/gui/Forms.h"
#include "ui/controls/VodMenuBar.h"
#include "ui/controls/VodMenus.h"
#include "ui/controls/VodMenusWindow.h"

#include <QPointer>

#include <algorithm>

TVodMainMenu::TVodMainMenu(TComponent* owner) : TMainMenu(owner), FAlive(std::make_shared<bool>(true))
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

TVodMainMenu::~TVodMainMenu()
{
    *FAlive = false;
    delete FBar;
    FBar = nullptr;
    if (FMenuStyler && FMenuStyler != FInternalMenuStyler)
        FMenuStyler->RemoveFreeNotification(this);
    FMenuStyler = nullptr;
    delete FInternalMenuStyler;
    FInternalMenuStyler = nullptr;
    FCurrentMenuStyler = nullptr;
}

TVodMenuBar* TVodMainMenu::MenuBar() const { return FBar; }

QMenu* TVodMainMenu::PopupWindow() const { return FBar ? FBar->PopupWindow() : nullptr; }

void TVodMainMenu::CreateInternalMenuStyler()
{
    FMenuStyler = nullptr;
    FInternalMenuStyler = new TVodMenuStyler(this);
    FInternalMenuStyler->SetName(QStringLiteral("InternalMenuStyler"));
    FCurrentMenuStyler = FInternalMenuStyler;
    FCurrentMenuStyler->SetMenu(this);
    HookStylerFont();
}

void TVodMainMenu::HookStylerFont()
{
    if (!FCurrentMenuStyler)
        return;
    std::weak_ptr<bool> alive = FAlive;
    FCurrentMenuStyler->Font()->OnChange = [this, alive](TObject*) {
        if (auto lock = alive.lock(); lock && *lock)
            RefreshMenu(this, false, false);
    };
}

void TVodMainMenu::SetMenuStyler(TCustomVodMenuStyler* value)
{
    if (value == FMenuStyler)
        return;
    if (FMenuStyler && FMenuStyler != FInternalMenuStyler)
        FMenuStyler->RemoveFreeNotification(this);
    if (value) {
        if (FInternalMenuStyler && !FInternalMenuStyler->IsLoading()) {
            delete FInternalMenuStyler;
            FInternalMenuStyler = nullptr;
        }
        FMenuStyler = value;
        FCurrentMenuStyler = value;
        value->FreeNotification(this);
        FCurrentMenuStyler->SetMenu(this);
        HookStylerFont();
    } else {
        CreateInternalMenuStyler();
    }
    RebuildItems();
}

void TVodMainMenu::SetDisabledImages(TCustomImageList* value)
{
    if (value == FDisabledImages)
        return;
    FDisabledImages = value;
    if (value)
        value->FreeNotification(this);
}

void TVodMainMenu::Notification(TComponent* component, TOperation operation)
{
    TMainMenu::Notification(component, operation);
    if (operation == opRemove && component && component == FDisabledImages)
        FDisabledImages = nullptr;
    if (operation != opRemove || IsDestroying())
        return;
    if (component == FInternalMenuStyler && FCurrentMenuStyler == FInternalMenuStyler) {
        FInternalMenuStyler = nullptr;
        FCurrentMenuStyler = nullptr;
    }
    if (component == FMenuStyler && component->Owner() != this) {
        CreateInternalMenuStyler();
        RebuildItems();
    }
}

void TVodMainMenu::SetUIStyle(TVodStyle value)
{
    FUIStyle = value;
    SetComponentStyle(value);
}

void TVodMainMenu::SetComponentStyle(TVodStyle style)
{
    if (FMenuStyler)
        return;
    FUIStyle = style;
    if (style == tsCustom)
        return;
    BeginUpdate();
    // Each style makes a new preset styler; older ones stay owned by the menu until it goes.
    auto* styler = new TVodMenuOfficeStyler(this);
    styler->SetComponentStyle(style);
    FCurrentMenuStyler = styler;
    styler->SetMenu(this);
    HookStylerFont();
    EndUpdate();
}

QString TVodMainMenu::Version() const
{
    const quint32 v = quint32(GetVersionNr());
    return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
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
    TMainMenu::Loaded();
    SetOwnerDraw(true);
    if (FInternalMenuStyler && FInternalMenuStyler != FCurrentMenuStyler) {
        delete FInternalMenuStyler;
        FInternalMenuStyler = nullptr;
    }
    RefreshMenu(this, true, false);
}

void TVodMainMenu::UpdateWindowList(TMenuItem* windowMenu, const std::vector<TMDIChildEntry>& children)
{
    if (!windowMenu)
        return;
    BeginUpdate();
    TMenuItem* head = nullptr;
    for (int i = 0; i < windowMenu->Count(); ++i) {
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
