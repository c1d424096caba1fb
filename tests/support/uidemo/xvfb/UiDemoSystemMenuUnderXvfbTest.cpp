// The form's system menu on a real X server (Xvfb), once without a window manager and once
// under fluxbox, driven with real pointer input through xdotool (the harness:
// UiDemoXvfbHarness.h): Move chosen with a click follows the pointer, no button held, until
// the next click, and the form stays where that click left it; Maximize fills the work area
// (the form does it itself without a window manager) and Restore gives the bounds back. Pictures:
// docking-<run>-sysmenu-<case>.png.
#include "support/uidemo/xvfb/UiDemoXvfbHarness.h"

namespace {

// The entry of that caption in the open popups, else an empty object.
QJsonObject PopupEntry(const QJsonObject& state, const QString& caption)
{
    for (const QJsonValue& popup : state[QLatin1String("popups")].toArray())
        for (const QJsonValue& entry : popup.toObject()[QLatin1String("entries")].toArray())
            if (entry.toObject()[QLatin1String("caption")].toString() == caption)
                return entry.toObject();
    return {};
}

} // namespace

class SystemMenuUnderXvfb : public TUiDemoUnderXvfb {
protected:
    SystemMenuUnderXvfb()
        : TUiDemoUnderXvfb(QStringLiteral("docking"))
    {
    }

    // Polls until the form's rectangle is expected; the last state.
    QJsonObject AwaitForm(const QRect& expected, const char* what)
    {
        bool held = false;
        const QJsonObject state
            = StateWhen([&](const QJsonObject& s) { return RectOf(s[QLatin1String("form")]) == expected; }, held);
        EXPECT_TRUE(held) << what << ": the form is at " << Text(RectOf(state[QLatin1String("form")])) << ", not "
                          << Text(expected);
        return state;
    }

    // Opens the system menu at p and clicks its entry of that caption; the menu closes.
    void ChooseFromSystemMenu(QPoint p, const QString& caption)
    {
        ASSERT_EQ(Command(QStringLiteral("sysmenu %1 %2").arg(p.x()).arg(p.y())), QStringLiteral("ok"));
        bool held = false;
        QJsonObject state = StateWhen([&](const QJsonObject& s) { return !PopupEntry(s, caption).isEmpty(); }, held);
        ASSERT_TRUE(held) << "no system menu with " << caption.toStdString() << ": " << Text(state);
        MoveTo(RectOf(PopupEntry(state, caption)[QLatin1String("rect")]).center(), 0);
        Press();
        Release();
        state = StateWhen([](const QJsonObject& s) { return s[QLatin1String("popups")].toArray().isEmpty(); }, held);
        ASSERT_TRUE(held) << "the menu stayed open: " << Text(state);
    }
};

INSTANTIATE_TEST_SUITE_P(Runs, SystemMenuUnderXvfb, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "UnderFluxbox" : "WithoutWindowManager"; });

TEST_P(SystemMenuUnderXvfb, MoveFollowsThePointerUntilAClick)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    QJsonObject state = State();
    const QRect start = RectOf(state[QLatin1String("form")]);
    ASSERT_FALSE(start.isEmpty()) << Text(state);

    const QPoint corner = start.topLeft() + QPoint(20, 20);
    ASSERT_EQ(Command(QStringLiteral("sysmenu %1 %2").arg(corner.x()).arg(corner.y())), QStringLiteral("ok"));
    bool held = false;
    state = StateWhen([](const QJsonObject& s) { return !PopupEntry(s, QStringLiteral("Move")).isEmpty(); }, held);
    ASSERT_TRUE(held) << "no system menu opened: " << Text(state);
    Shot(QStringLiteral("sysmenu-open"));

    // A click on Move: the menu closes and the form follows the pointer, no button held.
    const QPoint move = RectOf(PopupEntry(state, QStringLiteral("Move"))[QLatin1String("rect")]).center();
    MoveTo(move, 0);
    Press();
    Release();
    state = StateWhen([](const QJsonObject& s) { return s[QLatin1String("popups")].toArray().isEmpty(); }, held);
    ASSERT_TRUE(held) << "the menu stayed open: " << Text(state);
    for (int step = 1; step <= 4; ++step) {
        const QPoint delta(10 * step, 6 * step);
        MoveTo(move + delta, 0);
        AwaitForm(start.translated(delta), "the form did not follow the pointer");
    }
    Shot(QStringLiteral("sysmenu-moved"));

    // A click ends the move; the pointer moving on leaves the form where it is.
    const QRect placed = start.translated(40, 24);
    Xdotool({QStringLiteral("click"), QStringLiteral("1")});
    MoveTo(move + QPoint(60, 40), 0);
    MoveTo(move + QPoint(70, 50), 0);
    state = State();
    EXPECT_EQ(RectOf(state[QLatin1String("form")]), placed) << Text(state);
    Shot(QStringLiteral("sysmenu-placed"));
}

TEST_P(SystemMenuUnderXvfb, MaximizeFillsTheWorkAreaAndRestoreGivesTheBoundsBack)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const QRect start = RectOf(State()[QLatin1String("form")]);
    ASSERT_FALSE(start.isEmpty());
    ASSERT_NO_FATAL_FAILURE(ChooseFromSystemMenu(start.topLeft() + QPoint(20, 20), QStringLiteral("Maximize")));
    // Without a window manager the form takes the whole screen itself; fluxbox may keep its
    // 20-pixel bar out of the work area.
    const int least = kUiDemoXvfbScreen.height() - (GetParam() ? 20 : 0);
    bool held = false;
    const QJsonObject state = StateWhen(
        [&](const QJsonObject& s) {
            const QRect frame = RectOf(s[QLatin1String("frame")]);
            return frame.width() == kUiDemoXvfbScreen.width() && frame.height() >= least
                && frame.height() <= kUiDemoXvfbScreen.height();
        },
        held);
    EXPECT_TRUE(held) << "the maximized form does not fill the work area: " << Text(state);
    Shot(QStringLiteral("sysmenu-maximized"));

    const QRect maximized = RectOf(state[QLatin1String("form")]);
    ASSERT_NO_FATAL_FAILURE(ChooseFromSystemMenu(maximized.topLeft() + QPoint(20, 20), QStringLiteral("Restore")));
    AwaitForm(start, "Restore did not give the bounds back");
}
