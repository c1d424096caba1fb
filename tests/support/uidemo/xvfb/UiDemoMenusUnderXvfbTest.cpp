// The demo program's menus scene on a real X server (Xvfb), driven with real pointer and
// keyboard input through xdotool, once without a window manager and once under fluxbox: Alt
// and Down open the menu bar's File menu, the pointer moving onto Edit's button switches
// menus, a click outside closes the menu and the next click reaches the form; after Alt the
// pointer picks the hot button, which Down opens; the narrowed
// toolbar's right handle opens its option popup, "Add or Remove Buttons" its list, where a
// click on a ticked entry hides that button, still hidden after a restart (the harness:
// UiDemoXvfbHarness.h). Pictures: menus-<run>-<case>.png.
#include "support/uidemo/xvfb/UiDemoXvfbHarness.h"

#include <QFile>

namespace {

// The open popups of a state.
QJsonArray Popups(const QJsonObject& state)
{
    return state[QLatin1String("popups")].toArray();
}

// The entry of that caption in the last open popup that has one, else an empty object.
QJsonObject PopupEntry(const QJsonObject& state, const QString& caption)
{
    QJsonObject found;
    for (const QJsonValue& popup : Popups(state))
        for (const QJsonValue& entry : popup.toObject()[QLatin1String("entries")].toArray())
            if (entry.toObject()[QLatin1String("caption")].toString() == caption)
                found = entry.toObject();
    return found;
}

// The item of that name of a toolbar in the state ("name" is a menu button's menu item).
QJsonObject Item(const QJsonObject& state, const QString& toolBar, const QString& name)
{
    for (const QJsonValue& item : ToolBar(state, toolBar)[QLatin1String("items")].toArray())
        if (item.toObject()[QLatin1String("name")].toString() == name)
            return item.toObject();
    return {};
}

// The menu item names of the open styled menu's entries, in order.
QStringList MenuEntryNames(const QJsonObject& state)
{
    QStringList names;
    for (const QJsonValue& popup : Popups(state))
        for (const QJsonValue& entry : popup.toObject()[QLatin1String("entries")].toArray())
            if (!entry.toObject()[QLatin1String("name")].toString().isEmpty())
                names << entry.toObject()[QLatin1String("name")].toString();
    return names;
}

} // namespace

class MenusUnderXvfb : public TUiDemoUnderXvfb {
protected:
    MenusUnderXvfb()
        : TUiDemoUnderXvfb(QStringLiteral("menus"))
    {
    }

    void Key(const QString& key) { Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key}); }

    // Polls the state until done holds; otherwise the test fails with the state's menu and
    // popup members and the narrowed toolbar.
    template <class Done> QJsonObject Await(Done done, const char* what)
    {
        bool held = false;
        const QJsonObject state = StateWhen(done, held);
        QJsonObject shown;
        for (const char* key : {"hotMenuButton", "menuDropped", "active", "pointer", "popups"})
            shown.insert(QLatin1String(key), state[QLatin1String(key)]);
        shown.insert(QStringLiteral("tbFormat"), ToolBar(state, QStringLiteral("tbFormat")));
        EXPECT_TRUE(held) << what << ": " << Text(shown);
        return state;
    }
};

INSTANTIATE_TEST_SUITE_P(Runs, MenusUnderXvfb, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "UnderFluxbox" : "WithoutWindowManager"; });

TEST_P(MenusUnderXvfb, AltAndDownOpenFileThePointerSwitchesMenusAndAClickOutsideClosesThem)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Shot(QStringLiteral("start"));
    // Alt alone makes the first menu button hot without opening its menu.
    Key(QStringLiteral("alt"));
    QJsonObject state
        = Await([](const QJsonObject& s) { return Field(s, "hotMenuButton") == "MenuFile"; }, "Alt made no button hot");
    EXPECT_TRUE(Popups(state).isEmpty()) << Text(state);

    Key(QStringLiteral("Down"));
    state = Await([](const QJsonObject& s) { return MenuEntryNames(s).contains(QStringLiteral("MenuNew")); },
        "Down did not open File");
    EXPECT_EQ(Field(state, "menuDropped"), "true");
    Shot(QStringLiteral("file-menu"));

    // The pointer onto Edit's button: Edit's menu replaces File's.
    const QRect edit = RectOf(Item(state, QStringLiteral("tbMenu"), QStringLiteral("MenuEdit"))[QLatin1String("rect")]);
    ASSERT_FALSE(edit.isEmpty()) << Text(ToolBar(state, QStringLiteral("tbMenu")));
    MoveTo(edit.center() - QPoint(edit.width() / 2 - 3, 0), -1);
    MoveTo(edit.center(), -1);
    state = Await(
        [](const QJsonObject& s) {
            const QStringList names = MenuEntryNames(s);
            return names.contains(QStringLiteral("MenuUndo")) && !names.contains(QStringLiteral("MenuNew"));
        },
        "the pointer over Edit did not switch menus");
    EXPECT_EQ(Popups(state).size(), 1) << Text(state);
    Shot(QStringLiteral("edit-menu"));

    // A click outside the menu, on the form's empty middle, closes it.
    const QRect form = RectOf(state[QLatin1String("form")]);
    const QRect top = RectOf(Panel(state, QStringLiteral("dpTop"))[QLatin1String("rect")]);
    const QPoint outside(form.right() - 40, top.bottom() + 40);
    ClickAt(outside);
    state = Await([](const QJsonObject& s) { return Popups(s).isEmpty() && Field(s, "menuDropped") == "false"; },
        "the click outside left the menu open");
    // The next click reaches the form: a shown button of the narrowed toolbar runs.
    const QRect first
        = RectOf(Item(state, QStringLiteral("tbFormat"), QStringLiteral("FmtNew"))[QLatin1String("rect")]);
    ASSERT_FALSE(first.isEmpty()) << Text(ToolBar(state, QStringLiteral("tbFormat")));
    ClickAt(first.center());
    EXPECT_TRUE(PrintedWithin(QStringLiteral("click FmtNew"))) << output.toStdString();
    Shot(QStringLiteral("after-click"));
}

// After Alt the bar holds the pointer: the button under it becomes the hot one, and Down
// opens that button's menu.
TEST_P(MenusUnderXvfb, AfterAltThePointerPicksTheHotButtonThatDownOpens)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    QJsonObject state = State();
    const QRect edit = RectOf(Item(state, QStringLiteral("tbMenu"), QStringLiteral("MenuEdit"))[QLatin1String("rect")]);
    ASSERT_FALSE(edit.isEmpty()) << Text(ToolBar(state, QStringLiteral("tbMenu")));
    // The pointer rests off the bar first.
    const QRect form = RectOf(state[QLatin1String("form")]);
    MoveTo(QPoint(form.right() - 40, form.bottom() - 40), 0);
    Key(QStringLiteral("alt"));
    Await([](const QJsonObject& s) { return Field(s, "hotMenuButton") == "MenuFile"; }, "Alt made no button hot");

    MoveTo(edit.center() - QPoint(edit.width() / 2 - 3, 0), -1);
    MoveTo(edit.center(), -1);
    state = Await([](const QJsonObject& s) { return Field(s, "hotMenuButton") == "MenuEdit"; },
        "the pointer over Edit did not make it hot");
    EXPECT_TRUE(Popups(state).isEmpty()) << Text(state);
    Shot(QStringLiteral("pointer-hot-edit"));

    Key(QStringLiteral("Down"));
    state = Await([](const QJsonObject& s) { return MenuEntryNames(s).contains(QStringLiteral("MenuUndo")); },
        "Down did not open Edit");
    EXPECT_FALSE(MenuEntryNames(state).contains(QStringLiteral("MenuNew")));
    Key(QStringLiteral("Escape"));
    Key(QStringLiteral("Escape"));
    Await([](const QJsonObject& s) { return Popups(s).isEmpty() && Field(s, "hotMenuButton") == "null"; },
        "Escape left the menu open");
}

TEST_P(MenusUnderXvfb, AddOrRemoveButtonsHidesAButtonThatStaysHiddenAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    QJsonObject state = State();
    ASSERT_FALSE(Item(state, QStringLiteral("tbFormat"), QStringLiteral("FmtNew"))[QLatin1String("rect")].isNull())
        << Text(ToolBar(state, QStringLiteral("tbFormat")));
    const QRect handle = RectOf(ToolBar(state, QStringLiteral("tbFormat"))[QLatin1String("rightHandle")]);
    ASSERT_FALSE(handle.isEmpty()) << Text(ToolBar(state, QStringLiteral("tbFormat")));
    ClickAt(handle.center());
    state
        = Await([](const QJsonObject& s) { return !PopupEntry(s, QStringLiteral("Add or Remove Buttons")).isEmpty(); },
            "the right handle opened no option popup");
    Shot(QStringLiteral("option-popup"));

    // Hovering "Add or Remove Buttons" opens the list holding the toolbar; hovering that
    // entry opens its items, ticked while visible.
    MoveTo(RectOf(PopupEntry(state, QStringLiteral("Add or Remove Buttons"))[QLatin1String("rect")]).center(), -1);
    state = Await([](const QJsonObject& s) { return !PopupEntry(s, QStringLiteral("Format")).isEmpty(); },
        "hovering Add or Remove Buttons opened no list");
    const QRect format = RectOf(PopupEntry(state, QStringLiteral("Format"))[QLatin1String("rect")]);
    MoveTo(QPoint(format.left() + 4, format.center().y()), -1);
    MoveTo(format.center(), -1);
    state = Await([](const QJsonObject& s) { return !PopupEntry(s, QStringLiteral("New")).isEmpty(); },
        "hovering the toolbar's entry opened no item list");
    const QJsonObject entry = PopupEntry(state, QStringLiteral("New"));
    EXPECT_EQ(Field(entry, "checked"), "true") << Text(entry);
    Shot(QStringLiteral("add-or-remove-buttons"));

    // A click on the ticked entry hides the button.
    const QRect newEntry = RectOf(entry[QLatin1String("rect")]);
    MoveTo(QPoint(newEntry.left() + 4, newEntry.center().y()), -1);
    ClickAt(newEntry.center());
    state = Await(
        [](const QJsonObject& s) {
            return Field(Item(s, QStringLiteral("tbFormat"), QStringLiteral("FmtNew")), "visible") == "false";
        },
        "the click did not hide New");
    Shot(QStringLiteral("new-hidden"));

    // Still hidden after a quit and a restart.
    ASSERT_EQ(Command(QStringLiteral("quit")), QStringLiteral("ok"));
    ASSERT_TRUE(program->waitForFinished(10000));
    EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
    ASSERT_TRUE(QFile::exists(ini));
    ASSERT_NO_FATAL_FAILURE(Start());
    state = State();
    const QJsonObject restored = Item(state, QStringLiteral("tbFormat"), QStringLiteral("FmtNew"));
    ASSERT_FALSE(restored.isEmpty()) << Text(ToolBar(state, QStringLiteral("tbFormat")));
    EXPECT_EQ(Field(restored, "visible"), "false") << Text(restored);
    Shot(QStringLiteral("after-restart"));
}
