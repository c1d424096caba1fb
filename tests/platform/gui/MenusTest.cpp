// The menu unit: caption helpers, menu items linked to actions, popup menu options.
#include "platform/gui/Menus.h"

#include "platform/gui/ActnList.h"

#include <gtest/gtest.h>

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
