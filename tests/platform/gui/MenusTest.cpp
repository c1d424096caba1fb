// The menu unit: caption helpers, menu items linked to actions, shortcut dispatch, menu
// options.
#include "platform/gui/Menus.h"

#include "platform/core/MessageWindow.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Controls.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

TEST(StripHotkey, DropsEveryAmpersandAndKeepsTheCharacterAfterIt)
{
    struct Case {
        const char* Caption;
        const char* Shown;
    };
    const Case cases[] = {{"&File", "File"}, {"A&&B", "A&B"}, {"Save &As", "Save As"},
                          {"AB&", "AB"},     {"&&&x", "&x"},  {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(StripHotkey(QString::fromUtf8(c.Caption)), QString::fromUtf8(c.Shown)) << c.Caption;
}

// Menu items follow their action as controls do: a value passes while the item agrees with
// the action, a click runs the action once, and freeing either side clears the link.
TEST(MenuItemAction, ItemFollowsItsActionAndClickExecutesIt)
{
    TComponent owner(nullptr);
    auto* list = new TActionList(&owner);
    auto* action = new TAction(&owner);
    action->SetActionList(list);
    action->SetCaption(QStringLiteral("&Save"));
    action->SetHint(QStringLiteral("Saves"));
    action->SetImageIndex(3);
    int executed = 0;
    action->SetOnExecute([&](TObject*) { ++executed; });
    auto* item = new TMenuItem(&owner);
    item->SetAction(action);
    EXPECT_EQ(item->Action(), action);
    EXPECT_EQ(item->Caption(), QStringLiteral("&Save"));
    EXPECT_EQ(item->Hint(), QStringLiteral("Saves"));
    EXPECT_EQ(item->ImageIndex(), 3);

    action->SetChecked(true);
    action->SetEnabled(false);
    action->SetVisible(false);
    EXPECT_TRUE(item->Checked());
    EXPECT_FALSE(item->Enabled());
    EXPECT_FALSE(item->Visible());
    // The item's own caption is kept against later action captions.
    item->SetCaption(QStringLiteral("Keep"));
    action->SetCaption(QStringLiteral("Other"));
    EXPECT_EQ(item->Caption(), QStringLiteral("Keep"));

    action->SetEnabled(true);
    item->Click();
    EXPECT_EQ(executed, 1);
    // An OnClick of the item's own wins over the action.
    int own = 0;
    item->OnClick = [&](TObject*) { ++own; };
    item->Click();
    EXPECT_EQ(own, 1);
    EXPECT_EQ(executed, 1);

    Free(action);
    EXPECT_EQ(item->Action(), nullptr);
    item->SetAction(nullptr);
}

TEST(MenuItemAction, FreeingTheItemFirstLeavesTheAction)
{
    TComponent owner(nullptr);
    auto* action = new TAction(&owner);
    auto* item = new TMenuItem(nullptr);
    item->SetAction(action);
    EXPECT_EQ(action->Clients().size(), 1u);
    delete item;
    EXPECT_TRUE(action->Clients().empty());
    action->SetCaption(QStringLiteral("after"));
}

TEST(PopupMenu, AutoPopupIsOnByDefault)
{
    TPopupMenu menu(nullptr);
    EXPECT_TRUE(menu.AutoPopup());
    menu.SetAutoPopup(false);
    EXPECT_FALSE(menu.AutoPopup());
}

namespace {

constexpr int VkF2 = VK_F1 + 1;
constexpr int VkF3 = VK_F1 + 2;
constexpr int VkF5 = VK_F1 + 4;

// File > Recent > Last (Ctrl+L), File > Save (Ctrl+S), Edit (Ctrl+E, has children) > Copy.
struct ShortCutMenu {
    TComponent owner {nullptr};
    TMainMenu* menu = new TMainMenu(&owner);
    QStringList log;

    TMenuItem* Add(TMenuItem* parent, const QString& caption, TShortCut shortCut = scNone)
    {
        auto* item = new TMenuItem(&owner);
        item->SetCaption(caption);
        item->SetShortCut(shortCut);
        item->OnClick = [this, caption](TObject*) { log << caption; };
        parent->Add(item);
        return item;
    }

    TMenuItem* file = Add(menu->Items(), QStringLiteral("File"));
    TMenuItem* recent = Add(file, QStringLiteral("Recent"));
    TMenuItem* last = Add(recent, QStringLiteral("Last"), ShortCut('L', scCtrl));
    TMenuItem* save = Add(file, QStringLiteral("Save"), ShortCut('S', scCtrl));
    TMenuItem* edit = Add(menu->Items(), QStringLiteral("Edit"), ShortCut('E', scCtrl));
    TMenuItem* copy = Add(edit, QStringLiteral("Copy"), ShortCut('E', scCtrl));
};

} // namespace

// A menu's shortcut runs the first enabled, visible item without children at any depth,
// whose parents are all enabled and visible.
TEST(MenuShortCut, FindsNestedItemsAndSkipsDisabledOnes)
{
    struct Case {
        const char* What;
        std::function<void(ShortCutMenu&)> Change;
        TShortCut Key;
        const char* Runs; // nullptr: nothing
    };
    const Case cases[] = {
        {"two levels down", {}, ShortCut('L', scCtrl), "Last"},
        {"one level down", {}, ShortCut('S', scCtrl), "Save"},
        {"an item with children is passed over for its child", {}, ShortCut('E', scCtrl), "Copy"},
        {"other modifiers", {}, ShortCut('S', scCtrl | scShift), nullptr},
        {"no shortcut", {}, scNone, nullptr},
        {"disabled item", [](ShortCutMenu& s) { s.save->SetEnabled(false); }, ShortCut('S', scCtrl), nullptr},
        {"hidden item", [](ShortCutMenu& s) { s.save->SetVisible(false); }, ShortCut('S', scCtrl), nullptr},
        {"disabled parent", [](ShortCutMenu& s) { s.recent->SetEnabled(false); }, ShortCut('L', scCtrl), nullptr},
    };
    for (const Case& c : cases) {
        ShortCutMenu s;
        if (c.Change)
            c.Change(s);
        EXPECT_EQ(s.menu->IsShortCut(c.Key), c.Runs != nullptr) << c.What;
        EXPECT_EQ(s.log, c.Runs ? QStringList {QString::fromUtf8(c.Runs)} : QStringList {}) << c.What;
    }
    // The key message form reads Alt from the key data.
    ShortCutMenu s;
    s.save->SetShortCut(ShortCut(VkF5, scNone));
    s.last->SetShortCut(ShortCut('X', scAlt));
    TMessage f5 {WM_KEYDOWN, VkF5, 1, 0};
    TMessage altX {WM_SYSKEYDOWN, 'X', 1 | KF_ALTDOWN_BIT, 0};
    TMessage x {WM_KEYDOWN, 'X', 1, 0};
    EXPECT_EQ(ShortCutFromMessage(altX), ShortCut('X', scAlt));
    EXPECT_TRUE(s.menu->IsShortCut(f5));
    EXPECT_TRUE(s.menu->IsShortCut(altX));
    EXPECT_FALSE(s.menu->IsShortCut(x));
    EXPECT_EQ(s.log, (QStringList {"Save", "Last"}));
}

// An action's shortcut and help context reach its menu item while the item agrees with the
// action, and the menu's shortcut runs the action.
TEST(MenuShortCut, AnActionsShortCutReachesItsItemAndRunsTheAction)
{
    TComponent owner(nullptr);
    auto* menu = new TPopupMenu(&owner);
    auto* parent = new TMenuItem(&owner);
    menu->Items()->Add(parent);
    auto* item = new TMenuItem(&owner);
    parent->Add(item);
    auto* action = new TAction(&owner);
    action->SetShortCut(ShortCut('N', scCtrl));
    action->SetHelpContext(12);
    int executed = 0;
    action->SetOnExecute([&](TObject*) { ++executed; });
    item->SetAction(action);
    EXPECT_EQ(item->ShortCut(), ShortCut('N', scCtrl));
    EXPECT_EQ(item->HelpContext(), 12);

    EXPECT_TRUE(menu->IsShortCut(ShortCut('N', scCtrl)));
    EXPECT_EQ(executed, 1);
    action->SetShortCut(ShortCut('M', scCtrl));
    EXPECT_EQ(item->ShortCut(), ShortCut('M', scCtrl));
    EXPECT_FALSE(menu->IsShortCut(ShortCut('N', scCtrl)));
    EXPECT_TRUE(menu->IsShortCut(ShortCut('M', scCtrl)));
    EXPECT_EQ(executed, 2);
    // A disabled action disables its item: its key does nothing.
    action->SetEnabled(false);
    EXPECT_FALSE(menu->IsShortCut(ShortCut('M', scCtrl)));
    EXPECT_EQ(executed, 2);
    action->SetEnabled(true);
    // The item's own shortcut stays against later action shortcuts.
    item->SetShortCut(ShortCut(VkF2, scNone));
    action->SetShortCut(ShortCut('K', scCtrl));
    EXPECT_EQ(item->ShortCut(), ShortCut(VkF2, scNone));
    // A loading action leaves an item's own shortcut alone.
    auto* own = new TMenuItem(&owner);
    own->SetShortCut(ShortCut(VkF3, scNone));
    action->BeginLoading();
    own->SetAction(action);
    action->Loaded();
    EXPECT_EQ(own->ShortCut(), ShortCut(VkF3, scNone));
}

TEST(MenuOptions, ReadingOrderHotkeysAndTrackButtonAreKept)
{
    TPopupMenu menu(nullptr);
    EXPECT_EQ(menu.BiDiMode(), bdLeftToRight);
    EXPECT_FALSE(menu.IsRightToLeft());
    EXPECT_EQ(menu.AutoHotkeys(), maAutomatic);
    EXPECT_EQ(menu.TrackButton(), tbRightButton);
    EXPECT_EQ(menu.HelpContext(), 0);
    menu.SetBiDiMode(bdRightToLeft);
    menu.SetAutoHotkeys(maManual);
    menu.SetTrackButton(tbLeftButton);
    menu.SetHelpContext(7);
    EXPECT_TRUE(menu.IsRightToLeft());
    EXPECT_EQ(menu.AutoHotkeys(), maManual);
    EXPECT_EQ(menu.TrackButton(), tbLeftButton);
    EXPECT_EQ(menu.HelpContext(), 7);
}
