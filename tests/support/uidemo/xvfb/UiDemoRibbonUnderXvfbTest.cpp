// The demo program's ribbon scene on a real X server (Xvfb), driven with real pointer input and
// window resizes through xdotool, once without a window manager and once under fluxbox: tab
// clicks and the wheel switch pages; narrowing the form from 1100 to 400 pixels in 20-pixel
// steps only ever reduces the groups (large, label, glyph, compact) and widening it back makes
// them all large again; a compact group's button opens its popup and an outside click closes
// it; the quick access toolbar's customize menu opens, and its overflow popup opens and closes on
// an outside click; the arrow keys on a glow button inside a group's toolbar container move on
// to the next group and back, and Escape gives the focus to the pager; a hovered group keeps its
// rounded corners; the toolbar's toolbar button turns hot under the pointer, and a click on it
// in the overflow popup closes the popup; the group key tips hide when the form moves (the
// harness: UiDemoXvfbHarness.h). Pictures:
// ribbon-<run>-<case>.png.
#include "support/uidemo/xvfb/UiDemoXvfbHarness.h"

#include <map>

namespace {

constexpr QSize kRibbonScreen(1280, 800);

QJsonArray Popups(const QJsonObject& state)
{
    return state[QLatin1String("popups")].toArray();
}

QJsonObject Group(const QJsonObject& state, const QString& name)
{
    return Named(state, "groups", name);
}

QRect TabRect(const QJsonObject& state, const QString& page)
{
    for (const QJsonValue& tab : state[QLatin1String("tabs")].toArray())
        if (tab.toObject()[QLatin1String("page")].toString() == page)
            return RectOf(tab.toObject()[QLatin1String("rect")]);
    return {};
}

const char* const kHomeGroups[] = {"rgClipboard", "rgFont", "rgParagraph", "rgInsert", "rgEditing"};

QJsonObject QuickAccess(const QJsonObject& state)
{
    return state[QLatin1String("qat")].toObject();
}

// The quick access toolbar's toolbar button "qaPen".
QJsonObject Pen(const QJsonObject& state)
{
    return QuickAccess(state)[QLatin1String("qaPen")].toObject();
}

} // namespace

class RibbonUnderXvfb : public TUiDemoUnderXvfb {
protected:
    RibbonUnderXvfb()
        : TUiDemoUnderXvfb(QStringLiteral("ribbon"), kRibbonScreen)
    {
    }


    // Resizes the form's window to width x its height and waits until the program has laid
    // out the new width; the state then.
    QJsonObject ResizeTo(int width)
    {
        const QJsonObject before = State();
        const QString window = before[QLatin1String("window")].toString();
        const int height = RectOf(before[QLatin1String("form")]).height();
        Xdotool({QStringLiteral("windowsize"), window, QString::number(width), QString::number(height)});
        bool held = false;
        const QJsonObject state
            = StateWhen([&](const QJsonObject& s) { return RectOf(s[QLatin1String("form")]).width() == width; }, held);
        EXPECT_TRUE(held) << "the form did not take the width " << width << ": " << Text(state);
        return state;
    }

    // Waits until the active page is page.
    void ExpectActivePage(const QString& page, const char* after)
    {
        bool held = false;
        const QJsonObject state
            = StateWhen([&](const QJsonObject& s) { return s[QLatin1String("activePage")].toString() == page; }, held);
        EXPECT_TRUE(held) << after << ": active page " << Text(state).substr(0, 200);
    }

    // Waits until popups are open (true) or none is (false).
    QJsonObject WaitForPopups(bool open, const char* what)
    {
        bool held = false;
        const QJsonObject state = StateWhen([&](const QJsonObject& s) { return Popups(s).isEmpty() != open; }, held);
        EXPECT_TRUE(held) << what << ": " << Text(state);
        return state;
    }

    // Narrows the form to 400 pixels and clicks the rightmost compact home group's button:
    // its popup opens.
    void OpenCompactPopup()
    {
        const QJsonObject state = ResizeTo(400);
        QRect compact;
        for (const char* name : kHomeGroups)
            if (Group(state, QLatin1String(name))[QLatin1String("compact")].toBool()
                && Group(state, QLatin1String(name))[QLatin1String("visible")].toBool())
                compact = RectOf(Group(state, QLatin1String(name))[QLatin1String("rect")]);
        ASSERT_FALSE(compact.isEmpty()) << Text(state);
        ClickAt(compact.center());
        WaitForPopups(true, "a click on a compact group's button");
    }

    // An empty point of the form below the ribbon, off every control.
    static QPoint Outside(const QJsonObject& state)
    {
        const QRect form = RectOf(state[QLatin1String("form")]);
        return {form.left() + 40, form.bottom() - 10};
    }
};

INSTANTIATE_TEST_SUITE_P(Runs, RibbonUnderXvfb, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "UnderFluxbox" : "WithoutWindowManager"; });

TEST_P(RibbonUnderXvfb, TabClicksAndTheWheelSwitchPages)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    QJsonObject state = State();
    ASSERT_EQ(state[QLatin1String("activePage")].toString(), QStringLiteral("pgHome")) << Text(state);
    const QRect design = TabRect(state, QStringLiteral("pgDesign"));
    const QRect home = TabRect(state, QStringLiteral("pgHome"));
    ASSERT_FALSE(design.isEmpty() || home.isEmpty()) << Text(state);

    ClickAt(design.center());
    ExpectActivePage(QStringLiteral("pgDesign"), "a click on the Design tab");
    Shot(QStringLiteral("design"));
    ClickAt(home.center());
    ExpectActivePage(QStringLiteral("pgHome"), "a click on the Home tab");

    // The wheel over the tabs: down selects the next page, up the one before.
    // (Off the last click's point: a synchronous move onto the pointer's own place waits out
    // xdotool's timeout.)
    MoveTo(home.center() + QPoint(4, 0), 0);
    Xdotool({QStringLiteral("click"), QStringLiteral("5")});
    ExpectActivePage(QStringLiteral("pgInsert"), "the wheel turned down");
    Xdotool({QStringLiteral("click"), QStringLiteral("5")});
    ExpectActivePage(QStringLiteral("pgPageLayout"), "the wheel turned down twice");
    Xdotool({QStringLiteral("click"), QStringLiteral("4")});
    ExpectActivePage(QStringLiteral("pgInsert"), "the wheel turned up");
}

TEST_P(RibbonUnderXvfb, NarrowingOnlyReducesTheGroupsAndWideningMakesThemLargeAgain)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    QJsonObject state = ResizeTo(1100);
    for (const char* name : kHomeGroups)
        ASSERT_TRUE(Group(state, QLatin1String(name))[QLatin1String("expanded")].toBool()) << name << Text(state);
    Shot(QStringLiteral("1100"));
    std::map<QString, int> last = RibbonButtonRanks(state);
    bool compact = false;
    for (int width = 1080; width >= 400; width -= 20) {
        state = ResizeTo(width);
        const std::map<QString, int> now = RibbonButtonRanks(state);
        for (const auto& [name, rank] : now)
            EXPECT_LE(rank, last[name]) << name.toStdString() << " grew when narrowed to " << width;
        last = now;
        for (const char* name : kHomeGroups)
            compact = compact || Group(state, QLatin1String(name))[QLatin1String("compact")].toBool();
        if (width == 700)
            Shot(QStringLiteral("700"));
    }
    EXPECT_TRUE(compact) << "no group compact at 400 pixels: " << Text(state);
    Shot(QStringLiteral("400"));

    state = ResizeTo(1100);
    for (const char* name : kHomeGroups)
        EXPECT_TRUE(Group(state, QLatin1String(name))[QLatin1String("expanded")].toBool())
            << name << ": " << Text(Group(state, QLatin1String(name)));
}

TEST_P(RibbonUnderXvfb, TheCustomizeMenuAndACompactPopupOpen)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // At full width the customize button shows; it drops its menu.
    QJsonObject state = State();
    const QRect customize = RectOf(state[QLatin1String("qat")].toObject()[QLatin1String("customizeButton")]);
    ASSERT_FALSE(customize.isEmpty()) << Text(state);
    ClickAt(customize.center());
    WaitForPopups(true, "a click on the customize button");
    Shot(QStringLiteral("customize-menu"));
    Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    WaitForPopups(false, "Escape on the customize menu");

    ASSERT_NO_FATAL_FAILURE(OpenCompactPopup());
    Shot(QStringLiteral("compact-popup"));
}

TEST_P(RibbonUnderXvfb, ACompactPopupClosesOnAClickOutside)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(OpenCompactPopup());
    ClickAt(Outside(State()));
    WaitForPopups(false, "a click outside the compact popup");
}

TEST_P(RibbonUnderXvfb, TheQuickAccessOverflowOpensAndClosesOnAClickOutside)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // Narrow enough that the quick access toolbar moves items into its overflow.
    const QJsonObject state = ResizeTo(260);
    const QJsonObject qat = state[QLatin1String("qat")].toObject();
    ASSERT_FALSE(qat[QLatin1String("overflow")].toArray().isEmpty()) << Text(qat);
    const QRect button = RectOf(qat[QLatin1String("overflowButton")]);
    ASSERT_FALSE(button.isEmpty()) << Text(qat);
    ClickAt(button.center());
    bool held = false;
    StateWhen(
        [](const QJsonObject& s) { return s[QLatin1String("qat")].toObject()[QLatin1String("overflowOpen")].toBool(); },
        held);
    EXPECT_TRUE(held) << "a click on the overflow button opened no popup";
    Shot(QStringLiteral("qat-overflow"));
    ClickAt(Outside(State()));
    const QJsonObject after = StateWhen(
        [](const QJsonObject& s) {
            return !s[QLatin1String("qat")].toObject()[QLatin1String("overflowOpen")].toBool();
        },
        held);
    EXPECT_TRUE(held) << "a click outside left the overflow popup open: " << Text(after);
}

TEST_P(RibbonUnderXvfb, ArrowKeysOnAGlowButtonInAContainerMoveAcrossTheGroups)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const QRect insert = TabRect(State(), QStringLiteral("pgInsert"));
    ASSERT_FALSE(insert.isEmpty()) << Text(State());
    ClickAt(insert.center());
    ExpectActivePage(QStringLiteral("pgInsert"), "a click on the Insert tab");
    const QRect find = RectOf(State()[QLatin1String("searchFind")]);
    ASSERT_FALSE(find.isEmpty()) << Text(State());
    ClickAt(find.center());
    auto expectFocus = [&](const char* name, const char* after) {
        bool held = false;
        const QJsonObject state = StateWhen(
            [&](const QJsonObject& s) { return s[QLatin1String("focus")].toString() == QLatin1String(name); }, held);
        EXPECT_TRUE(held) << after << ": focus on "
                          << QJsonDocument(QJsonArray {state[QLatin1String("focus")]}).toJson().toStdString();
    };
    expectFocus("SearchFind", "a click on the button in the container");
    Shot(QStringLiteral("search-focused"));
    // The container's group is the page's last: Right wraps to the first button of the first.
    Xdotool({QStringLiteral("key"), QStringLiteral("Right")});
    expectFocus("PageNew", "Right on the button in the container");
    Xdotool({QStringLiteral("key"), QStringLiteral("Left")});
    expectFocus("SearchFind", "Left on the first group's first button");
    Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    expectFocus("Pager", "Escape on the button in the container");
    // From the pager Down enters the page's first group; on a group's button Down moves nothing.
    Xdotool({QStringLiteral("key"), QStringLiteral("Down")});
    expectFocus("PageNew", "Down on the pager");
    Xdotool({QStringLiteral("key"), QStringLiteral("Down")});
    bool moved = false;
    const QJsonObject state = StateWhen(
        [](const QJsonObject& s) { return s[QLatin1String("focus")].toString() != QLatin1String("PageNew"); }, moved,
        500);
    EXPECT_FALSE(moved) << "Down on the first group's first button: focus on "
                        << QJsonDocument(QJsonArray {state[QLatin1String("focus")]}).toJson().toStdString();
}

// Alt shows the tabs' key tips and "H" the home page's group tips; the form moved by the
// window system hides them all.
TEST_P(RibbonUnderXvfb, MovingTheFormHidesTheGroupsKeyTips)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const auto key = [this](const char* name) {
        Xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QLatin1String(name)});
    };
    key("alt");
    Await([](const QJsonObject& s) { return s[QLatin1String("tabTips")].toBool(); }, "Alt showed no key tips");
    key("h");
    QJsonObject state = Await(
        [](const QJsonObject& s) {
            return s[QLatin1String("groupTips")].toBool() && !s[QLatin1String("tabTips")].toBool()
                && s[QLatin1String("keyTips")].toInt() > 0;
        },
        "H showed no group key tips");
    Shot(QStringLiteral("group-key-tips"));

    const QRect form = RectOf(state[QLatin1String("form")]);
    const QRect frame = RectOf(state[QLatin1String("frame")]);
    Xdotool({QStringLiteral("windowmove"), state[QLatin1String("window")].toString(),
        QString::number(frame.left() + 30), QString::number(frame.top() + 20)});
    state = Await(
        [&](const QJsonObject& s) {
            return RectOf(s[QLatin1String("form")]).topLeft() != form.topLeft()
                && !s[QLatin1String("groupTips")].toBool() && s[QLatin1String("keyTips")].toInt() == 0;
        },
        "the form moved, its key tips stayed");
    Shot(QStringLiteral("moved-without-key-tips"));
}

// The pointer over the group "Font" (its glow) and away again leaves the group's rounded
// corners as a full repaint of the form paints them.
TEST_P(RibbonUnderXvfb, AHoveredGroupKeepsTheCornerPixelsOfAFullRepaint)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const QJsonObject state = State();
    const QRect group = RectOf(Group(state, QStringLiteral("rgFont"))[QLatin1String("rect")]);
    ASSERT_FALSE(group.isEmpty()) << Text(state);
    // Over the group's face below its buttons, in its caption band.
    ExpectCornersAfterHoverAsRepainted(
        group, QPoint(group.center().x(), group.bottom() - 4), Outside(state), QStringLiteral("group-corners"));
}

TEST_P(RibbonUnderXvfb, TheQuickAccessToolBarButtonTurnsHotAndAClickInTheOverflowClosesIt)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    QJsonObject state = State();
    const QRect onBar = RectOf(Pen(state)[QLatin1String("rect")]);
    ASSERT_FALSE(onBar.isEmpty()) << Text(QuickAccess(state));
    EXPECT_FALSE(Pen(state)[QLatin1String("hot")].toBool());
    MoveTo(onBar.center(), 0);
    Await([](const QJsonObject& s) { return Pen(s)[QLatin1String("hot")].toBool(); },
        "the pointer over the toolbar button made it no hot");
    Shot(QStringLiteral("qat-button-hot"));
    MoveTo(Outside(state), 0);
    Await([](const QJsonObject& s) { return !Pen(s)[QLatin1String("hot")].toBool(); },
        "the pointer leaving the toolbar button left it hot");

    // Narrowed, the button is the first to overflow; in the popup a click on it runs it and
    // closes the popup.
    state = ResizeTo(260);
    ASSERT_TRUE(QuickAccess(state)[QLatin1String("overflow")].toArray().contains(QStringLiteral("qaPen")))
        << Text(QuickAccess(state));
    ClickAt(RectOf(QuickAccess(state)[QLatin1String("overflowButton")]).center());
    state = Await([](const QJsonObject& s) { return QuickAccess(s)[QLatin1String("overflowOpen")].toBool(); },
        "a click on the overflow button opened no popup");
    const QRect inPopup = RectOf(Pen(state)[QLatin1String("rect")]);
    ASSERT_FALSE(inPopup.isEmpty()) << Text(QuickAccess(state));
    MoveTo(inPopup.center(), 0);
    Await([](const QJsonObject& s) { return Pen(s)[QLatin1String("hot")].toBool(); },
        "the pointer over the toolbar button in the popup made it no hot");
    Shot(QStringLiteral("qat-button-overflow"));
    Press();
    Release();
    EXPECT_TRUE(PrintedWithin(QStringLiteral("click qaPen")));
    Await([](const QJsonObject& s) { return !QuickAccess(s)[QLatin1String("overflowOpen")].toBool(); },
        "a click on the toolbar button left the overflow popup open");
}
