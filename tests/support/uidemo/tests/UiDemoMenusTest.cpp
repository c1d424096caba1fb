// The "menus" scene in process, driven with real Qt Test input: how it starts (menu bar, the
// narrowed toolbar, the ribbon groups), what "state" reports of it, and its popups open: the
// option popup, "Add or Remove Buttons" with its list, a menu dropped from the bar and the
// compact group's popup. Each popup's picture, with the form below it, is kept as an artifact
// (menus-<popup>.png) for a person to look at.
#include "support/uidemo/UiDemo.h"
#include "support/uidemo/UiDemoCommands.h"
#include "support/uidemo/UiDemoForm.h"
#include "support/uidemo/UiDemoScenes.h"
#include "support/uidemo/UiDemoStateJson.h"

#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "support/Artifacts.h"
#include "support/MenuTestSupport.h"
#include "support/PumpUntil.h"
#include "ui/controls/VodMenus.h"
#include "ui/toolbar/VodDockPanel.h"
#include "ui/toolbar/VodOptionSelector.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarPopup.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The open popup window of the given class.
template <class T> T* OpenPopup()
{
    for (QWidget* window : UiDemoOpenPopups())
        if (auto* popup = dynamic_cast<T*>(window))
            return popup;
    return nullptr;
}

void Keep(const QImage& picture, const char* name)
{
    EXPECT_TRUE(picture.save(ArtifactsFolder() + QStringLiteral("/menus-%1.png").arg(QLatin1String(name)), "PNG"))
        << name;
}

// The entry of that caption in a popup's "entries", else an empty object.
QJsonObject EntryOf(const QJsonObject& popup, const QString& caption)
{
    for (const QJsonValue& entry : popup[QLatin1String("entries")].toArray())
        if (entry.toObject()[QLatin1String("caption")].toString() == caption)
            return entry.toObject();
    return {};
}

// The entry of that caption in the last open popup that has one.
QJsonObject EntryInPopups(const QJsonObject& state, const QString& caption)
{
    QJsonObject found;
    for (const QJsonValue& popup : state[QLatin1String("popups")].toArray())
        if (const QJsonObject entry = EntryOf(popup.toObject(), caption); !entry.isEmpty())
            found = entry;
    return found;
}

QJsonObject Named(const QJsonObject& state, const char* array, const char* name)
{
    for (const QJsonValue& entry : state[QLatin1String(array)].toArray())
        if (entry.toObject()[QLatin1String("name")] == QLatin1String(name))
            return entry.toObject();
    return {};
}

class UiDemoMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        settings.IniFile = folder.filePath(QStringLiteral("layout.ini"));
        form.reset(FindUiDemoScene(QStringLiteral("menus"))->Build(settings));
        form->Show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        format = FindOnForm<TVodCustomToolBar>(form.get(), "tbFormat");
        menuBar = FindOnForm<TVodCustomToolBar>(form.get(), "tbMenu");
        ASSERT_TRUE(format && menuBar);
        // The pointer rests on the form's empty middle, off every button (the offscreen
        // pointer starts over the File button).
        QTest::mouseMove(form.get(), QPoint(form->width() / 2, form->height() / 2));
        PumpUntil([this] { return !menuBar->HotButton(); }, 1000);
        commands = std::make_unique<TUiDemoCommands>(form.get(), MenusSceneState);
    }

    void TearDown() override
    {
        // Popups left open go with their owners; the form goes before the commands watching it.
        commands.reset();
        form.reset();
    }

    QJsonObject State() { return QJsonDocument::fromJson(commands->Answer(QStringLiteral("state")).toUtf8()).object(); }

    // The menu button of the bar for that top-level item.
    TVodCustomToolBarButton* MenuButton(const char* itemName) const
    {
        for (int i = 0; i < menuBar->ToolBarControlCount(); ++i)
            if (auto* button = dynamic_cast<TVodCustomToolBarButton*>(menuBar->ToolBarControls(i)))
                if (button->MenuItem() && button->MenuItem()->Name() == QLatin1String(itemName))
                    return button;
        return nullptr;
    }

    // A click on the narrowed toolbar's right handle; the option popup it opened.
    TOptionSelectorWindow* OpenOptionPopup()
    {
        const QRect handle = RectOf(Named(State(), "toolbars", "tbFormat")[QLatin1String("rightHandle")]);
        EXPECT_FALSE(handle.isEmpty()) << "tbFormat shows no right handle";
        if (handle.isEmpty())
            return nullptr;
        const QPoint at = format->mapFromGlobal(handle.center());
        QTest::mouseMove(format, at);
        QTest::mouseClick(format, Qt::LeftButton, Qt::NoModifier, at);
        TOptionSelectorWindow* window = nullptr;
        EXPECT_TRUE(PumpUntil([&] { return (window = OpenPopup<TOptionSelectorWindow>()) != nullptr; }, 2000))
            << "no option popup";
        return window;
    }

    QTemporaryDir folder;
    TUiDemoSettings settings;
    TFormHolder form;
    std::unique_ptr<TUiDemoCommands> commands;
    TVodCustomToolBar* format = nullptr;
    TVodCustomToolBar* menuBar = nullptr;
};

} // namespace

TEST_F(UiDemoMenus, StartsWithTheMenuBarTheNarrowedToolBarAndTheRibbonGroups)
{
    // The form's main menu, with its Window item as the window menu, shows in the toolbar
    // only: its own bar rests.
    auto* menu = FindOnForm<TVodMainMenu>(form.get(), "MainMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(form->Menu(), menu);
    EXPECT_EQ(form->WindowMenu(), FindOnForm<TMenuItem>(form.get(), "MenuWindow"));
    EXPECT_EQ(menuBar->Menu(), menu);
    EXPECT_TRUE(menu->MenuBarHidden());
    QStringList captions;
    for (int i = 0; i < menuBar->ToolBarControlCount(); ++i)
        if (auto* button = dynamic_cast<TVodToolBarMenuButton*>(menuBar->ToolBarControls(i)))
            captions << button->Caption();
    EXPECT_EQ(captions,
        QStringList({QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&View"),
            QStringLiteral("&Window"), QStringLiteral("&Help")}));

    const QJsonObject state = State();
    EXPECT_EQ(Field(state, "hotMenuButton"), "null");
    EXPECT_TRUE(state[QLatin1String("popups")].toArray().isEmpty());
    // The menu bar has the top row to itself; the narrowed toolbar shares the second with
    // the one that narrowed it, and hides items it has no room for.
    const QJsonArray rows = Named(state, "panels", "dpTop")[QLatin1String("rows")].toArray();
    ASSERT_EQ(rows.size(), 2) << Field(Named(state, "panels", "dpTop"), "rows");
    EXPECT_EQ(rows[0].toArray(), QJsonArray({QStringLiteral("tbMenu")}));
    EXPECT_EQ(rows[1].toArray(), QJsonArray({QStringLiteral("tbFormat"), QStringLiteral("tbTools")}));
    EXPECT_LT(format->Width(), format->MaxLength());
    EXPECT_FALSE(format->LeastUsedHiddenControls().empty());
    int hidden = 0;
    for (const QJsonValue& item : Named(state, "toolbars", "tbFormat")[QLatin1String("items")].toArray()) {
        const QJsonObject entry = item.toObject();
        SCOPED_TRACE(Field(entry, "name"));
        const bool leastUsed = entry[QLatin1String("leastUsedHidden")].toBool();
        hidden += leastUsed;
        // Hidden items have no place on the toolbar; shown ones lie within it.
        const QRect rect = RectOf(entry[QLatin1String("rect")]);
        EXPECT_EQ(rect.isEmpty(), leastUsed);
        if (!leastUsed) {
            EXPECT_TRUE(QRect(format->mapToGlobal(QPoint(0, 0)), format->size()).contains(rect));
        }
    }
    EXPECT_EQ(hidden, int(format->LeastUsedHiddenControls().size()));
    EXPECT_FALSE(RectOf(Named(state, "toolbars", "tbFormat")[QLatin1String("rightHandle")]).isEmpty());

    // Four ribbon groups side by side, the draw group compact.
    const QJsonArray groups = state[QLatin1String("groups")].toArray();
    ASSERT_EQ(groups.size(), 4);
    for (const QJsonValue& group : groups)
        EXPECT_EQ(group.toObject()[QLatin1String("compact")].toBool(),
            group.toObject()[QLatin1String("name")] == QLatin1String("rgDraw"))
            << Field(group.toObject(), "name");
    Keep(UiDemoPictureWithPopups(form.get()), "start");

    // The layout goes into the INI file when the form goes.
    commands.reset();
    form.reset();
    QFile file(settings.IniFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no layout written";
    EXPECT_TRUE(file.readAll().contains("[dpTop]"));
}

TEST_F(UiDemoMenus, TheRightHandleOpensTheOptionPopupAndAddOrRemoveButtonsItsList)
{
    TOptionSelectorWindow* window = OpenOptionPopup();
    ASSERT_NE(window, nullptr);
    QJsonObject state = State();
    ASSERT_EQ(state[QLatin1String("popups")].toArray().size(), 1) << Field(state, "popups");
    const QJsonObject options = state[QLatin1String("popups")].toArray()[0].toObject();
    // The hidden items, then both entries.
    for (TControl* hidden : format->LeastUsedHiddenControls())
        if (!dynamic_cast<TVodToolBarSeparator*>(hidden)) {
            EXPECT_FALSE(EntryOf(options, hidden->Caption()).isEmpty()) << hidden->Name().toStdString();
        }
    const QJsonObject addOrRemove = EntryOf(options, QStringLiteral("Add or Remove Buttons"));
    ASSERT_FALSE(addOrRemove.isEmpty()) << Field(options, "entries");
    EXPECT_FALSE(EntryOf(options, QStringLiteral("Options")).isEmpty()) << Field(options, "entries");
    Keep(UiDemoPictureWithPopups(form.get()), "option-popup");

    // Hovering "Add or Remove Buttons" opens a list holding the toolbar, hovering that its
    // items, each ticked while it is visible.
    auto* panel = dynamic_cast<TControlSelectorPanel*>(window->OptionsPanel());
    ASSERT_NE(panel, nullptr);
    QTest::mouseMove(panel, panel->mapFromGlobal(RectOf(addOrRemove[QLatin1String("rect")]).center()));
    ASSERT_TRUE(PumpUntil([&] { return OpenPopup<TATBPopupWindow>() != nullptr; }, 2000));
    TATBPopupWindow* list = OpenPopup<TATBPopupWindow>();
    state = State();
    const QJsonObject toolBarEntry = EntryInPopups(state, QStringLiteral("Format"));
    ASSERT_FALSE(toolBarEntry.isEmpty()) << Field(state, "popups");
    EXPECT_TRUE(toolBarEntry[QLatin1String("children")].toBool());
    QTest::mouseMove(
        list->PopupPanel(), list->PopupPanel()->mapFromGlobal(RectOf(toolBarEntry[QLatin1String("rect")]).center()));
    TATBPopupWindow* items = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            items = list->PopupPanel()->ItemPopup();
            return items && items->isVisible();
        },
        2000));
    state = State();
    const QJsonObject bold = EntryInPopups(state, QStringLiteral("Bold"));
    ASSERT_FALSE(bold.isEmpty()) << Field(state, "popups");
    EXPECT_TRUE(bold[QLatin1String("checked")].toBool());
    Keep(UiDemoPictureWithPopups(form.get()), "add-or-remove-buttons");

    // A click on the ticked entry hides the button at once and clears the tick.
    auto* button = FindOnForm<TControl>(form.get(), "FmtBold");
    ASSERT_TRUE(button->Visible());
    const QPoint at = items->PopupPanel()->mapFromGlobal(RectOf(bold[QLatin1String("rect")]).center());
    QTest::mouseMove(items->PopupPanel(), at);
    QTest::mouseClick(items->PopupPanel(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(button->Visible());
    state = State();
    EXPECT_EQ(Field(EntryInPopups(state, QStringLiteral("Bold")), "checked"), "false") << Field(state, "popups");
    Keep(UiDemoPictureWithPopups(form.get()), "add-or-remove-buttons-unticked");
}

TEST_F(UiDemoMenus, AClickOnAMenuButtonDropsItsMenuBelowIt)
{
    TVodCustomToolBarButton* file = MenuButton("MenuFile");
    ASSERT_NE(file, nullptr);
    bool shown = false;
    WhenMenuShown([] { return OpenPopup<QMenu>(); },
        [&](QMenu* menu) {
            shown = true;
            const QJsonObject state = State();
            EXPECT_EQ(Field(state, "menuDropped"), "true");
            ASSERT_EQ(state[QLatin1String("popups")].toArray().size(), 1) << Field(state, "popups");
            const QJsonObject popup = state[QLatin1String("popups")].toArray()[0].toObject();
            QStringList names;
            for (const QJsonValue& entry : popup[QLatin1String("entries")].toArray())
                names << entry.toObject()[QLatin1String("name")].toString();
            EXPECT_EQ(names,
                QStringList({QStringLiteral("MenuNew"), QStringLiteral("MenuOpen"), QStringLiteral("MenuSave"),
                    QStringLiteral("MenuExit")}));
            // Below the button, starting at its left end (within the menu's shadow margin).
            const QPoint bottomLeft = file->mapToGlobal(QPoint(0, file->height()));
            const QRect items = RectOf(EntryOf(popup, QStringLiteral("New"))[QLatin1String("rect")]);
            EXPECT_GE(items.top(), bottomLeft.y());
            EXPECT_LE(qAbs(menu->geometry().left() - bottomLeft.x()), 8)
                << menu->geometry().left() << " " << bottomLeft.x();
            Keep(UiDemoPictureWithPopups(form.get()), "file-menu");
        });
    QTest::mouseMove(file, file->rect().center());
    QTest::mouseClick(file, Qt::LeftButton, Qt::NoModifier, file->rect().center());
    EXPECT_TRUE(PumpUntil([&] { return shown && !menuBar->MenuDropped(); }, 3000));
    EXPECT_TRUE(shown) << "no menu dropped";
    EXPECT_TRUE(State()[QLatin1String("popups")].toArray().isEmpty());
}

TEST_F(UiDemoMenus, TheCompactGroupsButtonOpensItsPopup)
{
    auto* draw = FindOnForm<TVodCustomToolBar>(form.get(), "rgDraw");
    ASSERT_NE(draw, nullptr);
    ASSERT_TRUE(draw->Compact());
    // The compact button is the group's one glow button; its items live in the popup's clone.
    TVodGlowButton* compact = nullptr;
    for (TVodGlowButton* button : draw->findChildren<TVodGlowButton*>(Qt::FindDirectChildrenOnly))
        if (button->isVisible())
            compact = button;
    ASSERT_NE(compact, nullptr);
    QTest::mouseMove(compact, compact->rect().center());
    QTest::mouseClick(compact, Qt::LeftButton, Qt::NoModifier, compact->rect().center());
    QWidget* popup = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            popup = UiDemoOpenPopups().empty() ? nullptr : UiDemoOpenPopups().back();
            return popup != nullptr;
        },
        2000));
    // Just below the group's left end, showing the three buttons.
    const QPoint anchor = draw->mapToGlobal(QPoint(0, draw->height() + 1));
    EXPECT_EQ(popup->geometry().topLeft(), anchor);
    for (const char* name : {"DrawPen", "DrawBrush", "DrawEraser"}) {
        auto* button = FindOnForm<TControl>(form.get(), name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->window(), popup) << name;
        EXPECT_TRUE(button->isVisible()) << name;
    }
    Keep(UiDemoPictureWithPopups(form.get()), "compact-popup");
    popup->close();
}
