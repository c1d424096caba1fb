// The demo program's customizer scene on a real X server (Xvfb) without a window manager,
// driven with real pointer and keyboard input through xdotool (the harness:
// UiDemoXvfbHarness.h): the toolbar's option arrow, "Options" and "Customize Standard" open
// the customizer; Up on the second item, the "Save As" command added (listed "Save_As"), two
// separators, the new button edited to "Save copy" without icon, OK and OK: the layout file
// names both separators apart and the toolbar shows the new order, also after a restart;
// Reset brings back the design layout. Pictures: customizer-bare-<case>.png.
#include "support/uidemo/xvfb/UiDemoXvfbHarness.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"

namespace {

const QStringList kDesign = {QStringLiteral("tbNew"), QStringLiteral("tbOpen"), QStringLiteral("tbPaste"),
    QStringLiteral("tbSep1"), QStringLiteral("gbBold"), QStringLiteral("tbcFind")};

QStringList ToolBarItems(const QJsonObject& state)
{
    QStringList names;
    const QJsonObject bar = state[QLatin1String("toolbars")].toArray().first().toObject();
    for (const QJsonValue& item : bar[QLatin1String("items")].toArray())
        names.append(item.toObject()[QLatin1String("name")].toString());
    return names;
}

QJsonObject Dialog(const QJsonObject& state, const QString& name)
{
    return Named(state, "dialogs", name);
}

QJsonObject Control(const QJsonObject& dialog, const QString& name)
{
    for (const QJsonValue& control : dialog[QLatin1String("controls")].toArray())
        if (control.toObject()[QLatin1String("name")].toString() == name)
            return control.toObject();
    return {};
}

QStringList Items(const QJsonObject& control)
{
    QStringList items;
    for (const QJsonValue& item : control[QLatin1String("items")].toArray())
        items.append(item.toString());
    return items;
}

const QString kMain = QStringLiteral("CustomizerForm");
const QString kButton = QStringLiteral("CusBtnForm");

} // namespace

class CustomizerUnderXvfb : public TUiDemoUnderXvfb {
protected:
    CustomizerUnderXvfb()
        : TUiDemoUnderXvfb(QStringLiteral("customizer"))
    {
    }



    // Where a control of an open dialog is on the screen.
    QRect ControlRect(const QString& dialog, const QString& control)
    {
        const QJsonObject state = State();
        return RectOf(Control(Dialog(state, dialog), control)[QLatin1String("rect")]);
    }

    // The screen rectangle of entry index of a dialog's list box.
    QRect ItemRect(const QString& dialog, const QString& list, int index)
    {
        const QJsonObject state = State();
        const QJsonArray rects = Control(Dialog(state, dialog), list)[QLatin1String("itemRects")].toArray();
        return index < rects.size() ? RectOf(rects[index]) : QRect();
    }

    void ClickControl(const QString& dialog, const QString& control)
    {
        const QRect rect = ControlRect(dialog, control);
        ASSERT_FALSE(rect.isEmpty()) << dialog.toStdString() << "." << control.toStdString();
        ClickAt(rect.center());
    }

    // The items of the main dialog's toolbar list once done(items, itemIndex) holds.
    QJsonObject AwaitList(const std::function<bool(const QStringList&, int)>& done, const char* what)
    {
        return Await(
            [&](const QJsonObject& s) {
                const QJsonObject list = Control(Dialog(s, kMain), QStringLiteral("LstBxToolBarItems"));
                return done(Items(list), list[QLatin1String("itemIndex")].toInt());
            },
            what);
    }

    // Opens the customizer: the option arrow, "Options" (its window opens beside it), then
    // along "Options" into that window's "Customize Standard".
    void OpenCustomizer()
    {
        QJsonObject state = State();
        const QJsonObject bar = state[QLatin1String("toolbars")].toArray().first().toObject();
        const QRect arrow = RectOf(bar[QLatin1String("rightHandle")]);
        ASSERT_FALSE(arrow.isEmpty()) << Text(bar);
        ClickAt(arrow.center());
        QRect options, customize;
        state = Await(
            [&](const QJsonObject& s) {
                for (const QJsonValue& popup : s[QLatin1String("popups")].toArray())
                    for (const QJsonValue& entry : popup.toObject()[QLatin1String("entries")].toArray())
                        if (entry.toObject()[QLatin1String("caption")].toString() == QLatin1String("Options"))
                            options = RectOf(entry.toObject()[QLatin1String("rect")]);
                return !options.isEmpty();
            },
            "the option arrow opened no popup with \"Options\"");
        ASSERT_FALSE(options.isEmpty());
        MoveTo(options.center(), 0);
        state = Await(
            [&](const QJsonObject& s) {
                for (const QJsonValue& popup : s[QLatin1String("popups")].toArray())
                    for (const QJsonValue& entry : popup.toObject()[QLatin1String("entries")].toArray())
                        if (entry.toObject()[QLatin1String("caption")].toString()
                            == QLatin1String("Customize Standard"))
                            customize = RectOf(entry.toObject()[QLatin1String("rect")]);
                return !customize.isEmpty();
            },
            "\"Options\" opened no \"Customize Standard\"");
        ASSERT_FALSE(customize.isEmpty());
        // Along the entry into the window beside it, as a hand moves.
        for (int x = options.center().x() + 10; x < customize.center().x(); x += 10)
            MoveTo({x, options.center().y()}, -1);
        MoveTo(customize.center(), 0);
        Press();
        Release();
        Await(
            [](const QJsonObject& s) {
                return !Dialog(s, kMain).isEmpty() && s[QLatin1String("popups")].toArray().isEmpty();
            },
            "\"Customize Standard\" did not open the customizer");
    }
};

INSTANTIATE_TEST_SUITE_P(Runs, CustomizerUnderXvfb, ::testing::Values(false),
    [](const ::testing::TestParamInfo<bool>&) { return std::string("WithoutWindowManager"); });

TEST_P(CustomizerUnderXvfb, ReorderAddEditAndOkReachTheToolBarAndSurviveARestartAndResetBringsBackTheDesign)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(ToolBarItems(State()), kDesign);
    ASSERT_NO_FATAL_FAILURE(OpenCustomizer());
    Shot(QStringLiteral("dialog"));

    // Up on the second item swaps the first two.
    ClickAt(ItemRect(kMain, QStringLiteral("LstBxToolBarItems"), 1).center());
    AwaitList([](const QStringList&, int index) { return index == 1; }, "a click on the second item");
    ASSERT_NO_FATAL_FAILURE(ClickControl(kMain, QStringLiteral("UpButton")));
    AwaitList(
        [](const QStringList& items, int index) { return index == 0 && items.startsWith(QStringLiteral("Open")); },
        "Up on the second item");

    // The "Save As" command, listed "Save_As", added after the selection; two separators after it.
    const QJsonObject commands = Control(Dialog(State(), kMain), QStringLiteral("LstBxCommand"));
    const int saveAs = Items(commands).indexOf(QStringLiteral("Save_As"));
    ASSERT_GE(saveAs, 0) << Text(commands);
    ClickAt(ItemRect(kMain, QStringLiteral("LstBxCommand"), saveAs).center());
    ASSERT_NO_FATAL_FAILURE(ClickControl(kMain, QStringLiteral("AddButton")));
    AwaitList(
        [](const QStringList& items, int index) { return index == 1 && items.value(1) == QLatin1String("Save_As"); },
        "Add of the Save As command");
    for (int added = 1; added <= 2; ++added) {
        ASSERT_NO_FATAL_FAILURE(ClickControl(kMain, QStringLiteral("SeparatorButton")));
        AwaitList([added](const QStringList&, int index) { return index == 1 + added; }, "Separator");
    }
    const QJsonObject list = AwaitList([](const QStringList& items, int) { return items.size() == 9; }, "nine entries");

    // The new button edited in the button dialog: caption "Save copy", no icon.
    MoveTo(ItemRect(kMain, QStringLiteral("LstBxToolBarItems"), 1).center(), 0);
    Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
        QStringLiteral("80"), QStringLiteral("1")});
    Await([](const QJsonObject& s) { return !Dialog(s, kButton).isEmpty(); }, "a double click on the new button");
    Shot(QStringLiteral("button-dialog"));
    const QRect caption = ControlRect(kButton, QStringLiteral("EdtBtnCaption"));
    ClickAt(caption.center());
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("Save copy")});
    ASSERT_NO_FATAL_FAILURE(ClickControl(kButton, QStringLiteral("CmBxGlyph")));
    // The keys go to the list only once it is open; before, Return would press the dialog's OK.
    Await([](const QJsonObject& s) { return !s[QLatin1String("popups")].toArray().isEmpty(); }, "the glyph list open");
    Xdotool({QStringLiteral("key"), QStringLiteral("End")});
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    Await(
        [](const QJsonObject& s) {
            const QJsonObject dialog = Dialog(s, kButton);
            const QJsonObject glyph = Control(dialog, QStringLiteral("CmBxGlyph"));
            return Control(dialog, QStringLiteral("EdtBtnCaption"))[QLatin1String("text")].toString()
                == QLatin1String("Save copy")
                && glyph[QLatin1String("itemIndex")].toInt() == Items(glyph).size() - 1
                && s[QLatin1String("popups")].toArray().isEmpty();
        },
        "the caption typed and \"None\" chosen");
    ASSERT_NO_FATAL_FAILURE(ClickControl(kButton, QStringLiteral("BtnOk")));
    AwaitList([](const QStringList& items, int) { return items.value(1) == QLatin1String("Save copy"); },
        "the button dialog's OK");
    ASSERT_NO_FATAL_FAILURE(ClickControl(kMain, QStringLiteral("BtnOk")));

    const QStringList customized = {QStringLiteral("tbOpen"), QStringLiteral("ADVTOOLBARBUTTON1"),
        QStringLiteral("VodToolBarSeparator1"), QStringLiteral("VodToolBarSeparator2"), QStringLiteral("tbNew"),
        QStringLiteral("tbPaste"), QStringLiteral("tbSep1"), QStringLiteral("gbBold"), QStringLiteral("tbcFind")};
    QJsonObject state = Await(
        [&](const QJsonObject& s) {
            return s[QLatin1String("dialogs")].toArray().isEmpty() && ToolBarItems(s) == customized;
        },
        "OK did not give the toolbar the new order");
    Shot(QStringLiteral("customized"));
    {
        TMemIniFile file(ini);
        EXPECT_EQ(file.ReadString(QStringLiteral("Customizer1"), QStringLiteral("Name2"), QString()),
            QStringLiteral("VodToolBarSeparator1"));
        EXPECT_EQ(file.ReadString(QStringLiteral("Customizer1"), QStringLiteral("Name3"), QString()),
            QStringLiteral("VodToolBarSeparator2"));
        EXPECT_EQ(file.ReadString(QStringLiteral("Customizer1"), QStringLiteral("Name1.Caption"), QString()),
            QStringLiteral("Save copy"));
        EXPECT_EQ(file.ReadInteger(QStringLiteral("Customizer1"), QStringLiteral("Name1.ImageIndex"), 0), -1);
    }

    // A restart with the same file shows the same toolbar.
    ASSERT_EQ(Command(QStringLiteral("quit")), QStringLiteral("ok"));
    ASSERT_TRUE(program->waitForFinished(10000));
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(ToolBarItems(State()), customized);

    // Reset brings back the design layout.
    ASSERT_NO_FATAL_FAILURE(OpenCustomizer());
    ASSERT_NO_FATAL_FAILURE(ClickControl(kMain, QStringLiteral("BtnReset")));
    state = Await(
        [&](const QJsonObject& s) {
            return s[QLatin1String("dialogs")].toArray().isEmpty() && ToolBarItems(s) == kDesign;
        },
        "Reset did not bring back the design layout");
    TMemIniFile file(ini);
    TStringList keys;
    file.ReadSection(QStringLiteral("Customizer1"), keys);
    EXPECT_EQ(keys.Count(), 0) << keys.Text().toStdString();
}
