// The demo program's ribbon form on a real X server (Xvfb), once without a window manager and
// once under fluxbox, driven with real pointer and keyboard input through xdotool (the
// harness: UiDemoXvfbHarness.h). The form is frameless: its caption bar is the ribbon's.
// Dragging the caption moves the form (under a window manager the move starts 2 pixels late,
// so the form may trail by up to 3); a double click maximizes and a second restores; the
// status bar's grip and the right edge size it, and below 300 pixels the ribbon shows only its
// caption bar; ALT, a page's key tip and a button's key tip click that button; Ctrl+F1 held
// for a second collapses the ribbon once; collapsed, a tab click floats the page and a click
// outside puts it away, and its key tips float it too; the caption buttons maximize to the work area and (under
// fluxbox) minimize; the collapsed state survives a restart. Pictures: ribbonform-<run>-<case>.png.
#include "support/uidemo/xvfb/UiDemoXvfbHarness.h"

namespace {

constexpr QSize kRibbonFormScreen(1280, 800);
constexpr int kDragSteps = 8;

QRect TabRect(const QJsonObject& state, const QString& page)
{
    for (const QJsonValue& tab : state[QLatin1String("tabs")].toArray())
        if (tab.toObject()[QLatin1String("page")].toString() == page)
            return RectOf(tab.toObject()[QLatin1String("rect")]);
    return {};
}

QRect FormRect(const QJsonObject& state)
{
    return RectOf(state[QLatin1String("form")]);
}

// The screen rectangle of the key tip with that text; empty when none shows.
QRect KeyTip(const QJsonObject& state, const QString& text)
{
    for (const QJsonValue& tip : state[QLatin1String("keyTips")].toArray())
        if (tip.toObject()[QLatin1String("text")].toString() == text)
            return RectOf(tip.toObject()[QLatin1String("rect")]);
    return {};
}

bool HasKeyTip(const QJsonObject& state, const QString& text)
{
    return !KeyTip(state, text).isEmpty();
}

bool Clicked(const QJsonObject& state, const QString& name)
{
    return state[QLatin1String("clicked")].toArray().contains(name);
}

bool Expanded(const QJsonObject& state)
{
    return state[QLatin1String("expanded")].toBool();
}

bool FloatingShows(const QJsonObject& state)
{
    return state[QLatin1String("floating")].toObject()[QLatin1String("showing")].toBool();
}

} // namespace

class RibbonFormUnderXvfb : public TUiDemoUnderXvfb {
protected:
    RibbonFormUnderXvfb()
        : TUiDemoUnderXvfb(QStringLiteral("ribbonform"), kRibbonFormScreen)
    {
        frameless = true;
    }



    // A left-button drag from `from` to `to` in steps. The program may not see the pointer
    // while a window manager moves or sizes the form, so the steps do not wait for it.
    void Drag(QPoint from, QPoint to)
    {
        MoveTo(from, 0);
        Press();
        // A first step of 3 pixels, as a hand makes it, passes the caption's 2-pixel threshold;
        // a window manager moves the form from where the pointer is then.
        const QPoint way = to - from;
        MoveTo(from + QPoint(way.x() > 0 ? 3 : way.x() < 0 ? -3 : 0, way.y() > 0 ? 3 : way.y() < 0 ? -3 : 0), -1);
        QThread::msleep(150);
        for (int step = 1; step <= kDragSteps; ++step) {
            MoveTo(from + (to - from) * step / kDragSteps, -1);
            QThread::msleep(40);
        }
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        QThread::msleep(100);
    }

    // A point of the caption bar off the quick access toolbar, the tab group header and the
    // caption buttons.
    static QPoint CaptionPoint(const QJsonObject& state)
    {
        const QRect caption = RectOf(state[QLatin1String("caption")]);
        return {caption.right() - 180, caption.center().y()};
    }

    // The form's client area below the ribbon and above the status bar, near its left edge.
    static QPoint Outside(const QJsonObject& state)
    {
        const QRect pager = RectOf(state[QLatin1String("pagerRect")]);
        const QRect bar = RectOf(state[QLatin1String("statusBar")]);
        return {pager.left() + 60, (pager.bottom() + bar.top()) / 2};
    }

    // How far a window manager's move or size may trail the pointer.
    int Slack() const { return GetParam() ? 3 : 0; }

    void Key(const QString& key) { Xdotool({QStringLiteral("key"), key}); }

    // Collapses the ribbon with a double click on the active tab.
    void Collapse()
    {
        const QJsonObject state = State();
        const QRect home = TabRect(state, QStringLiteral("pgHome"));
        ASSERT_FALSE(home.isEmpty()) << Text(state);
        MoveTo(home.center(), 0);
        Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
            QStringLiteral("80"), QStringLiteral("1")});
        Await([](const QJsonObject& s) { return !Expanded(s); }, "a double click on the active tab");
    }
};

INSTANTIATE_TEST_SUITE_P(Runs, RibbonFormUnderXvfb, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "UnderFluxbox" : "WithoutWindowManager"; });

TEST_P(RibbonFormUnderXvfb, DraggingTheCaptionMovesTheForm)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const QJsonObject before = State();
    const QRect start = FormRect(before);
    Shot(QStringLiteral("start"));
    const QPoint from = CaptionPoint(before);
    const QPoint offset(120, 80);
    Drag(from, from + offset);
    const QJsonObject after = Await(
        [&](const QJsonObject& s) {
            const QPoint moved = FormRect(s).topLeft() - start.topLeft();
            return moved.x() <= offset.x() && moved.x() >= offset.x() - Slack() && moved.y() <= offset.y()
                && moved.y() >= offset.y() - Slack();
        },
        "the caption drag did not move the form with the pointer");
    EXPECT_EQ(FormRect(after).size(), start.size());
    EXPECT_EQ(after[QLatin1String("windowState")].toString(), QStringLiteral("normal"));
}

TEST_P(RibbonFormUnderXvfb, ADoubleClickOnTheCaptionMaximizesAndASecondRestores)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const QJsonObject before = State();
    const QRect start = FormRect(before);
    MoveTo(CaptionPoint(before), 0);
    const QStringList doubleClick {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
        QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")};
    Xdotool(doubleClick);
    // The work area: the whole screen without a window manager, less fluxbox's bar under it.
    const int least = kRibbonFormScreen.height() - (GetParam() ? 20 : 0);
    const QJsonObject maximized = Await(
        [&](const QJsonObject& s) {
            const QRect form = FormRect(s);
            return s[QLatin1String("windowState")].toString() == QLatin1String("maximized")
                && form.width() == kRibbonFormScreen.width() && form.height() >= least
                && form.height() <= kRibbonFormScreen.height();
        },
        "a double click on the caption did not maximize the form to the work area");
    Shot(QStringLiteral("maximized"));

    MoveTo(CaptionPoint(maximized), 0);
    Xdotool(doubleClick);
    Await(
        [&](const QJsonObject& s) {
            return s[QLatin1String("windowState")].toString() == QLatin1String("normal") && FormRect(s) == start;
        },
        "a second double click did not restore the form");
}

TEST_P(RibbonFormUnderXvfb, TheGripAndTheRightEdgeSizeTheFormAndANarrowFormHidesTheRibbon)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    QJsonObject state = State();
    ASSERT_TRUE(state[QLatin1String("gripShown")].toBool()) << Text(state);
    const QRect start = FormRect(state);
    const QRect bar = RectOf(state[QLatin1String("statusBar")]);
    const QPoint grip = bar.bottomRight() - QPoint(3, 3);
    Drag(grip, grip + QPoint(60, 40));
    state = Await(
        [&](const QJsonObject& s) {
            const QSize grown = FormRect(s).size() - start.size();
            return grown.width() <= 60 && grown.width() >= 60 - Slack() && grown.height() <= 40
                && grown.height() >= 40 - Slack();
        },
        "the grip drag did not size the form");
    EXPECT_EQ(FormRect(state).topLeft(), start.topLeft());

    // The right edge, below the ribbon: narrower than 300 pixels the ribbon hides.
    QRect form = FormRect(state);
    const QPoint edge(form.right() - 3, Outside(state).y());
    Drag(edge, edge - QPoint(form.width() - 280, 0));
    state = Await(
        [&](const QJsonObject& s) { return FormRect(s).width() < 300 && s[QLatin1String("hideState")].toBool(); },
        "narrowed below 300 pixels, the ribbon did not hide");
    Shot(QStringLiteral("narrow"));
    form = FormRect(state);
    const QPoint narrowEdge(form.right() - 3, Outside(state).y());
    Drag(narrowEdge, narrowEdge + QPoint(400, 0));
    Await([&](const QJsonObject& s) { return FormRect(s).width() > 600 && !s[QLatin1String("hideState")].toBool(); },
        "widened again, the ribbon did not come back");
}

TEST_P(RibbonFormUnderXvfb, AltAPageTipAndAButtonTipClickTheButton)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Key(QStringLiteral("alt"));
    Await([](const QJsonObject& s) { return s[QLatin1String("keyTipMode")].toBool() && HasKeyTip(s, "I"); },
        "ALT did not show the tabs' key tips");
    // A tip is a small window over its tab's lower edge.
    const QJsonObject tips = State();
    const QRect insertTab = TabRect(tips, QStringLiteral("pgInsert"));
    const QRect insertTip = KeyTip(tips, QStringLiteral("I"));
    EXPECT_LT(insertTip.width(), 30) << Text(insertTip);
    EXPECT_LT(insertTip.height(), 30) << Text(insertTip);
    EXPECT_TRUE(insertTab.contains(QPoint(insertTip.center().x(), insertTab.center().y())))
        << "tip " << Text(insertTip) << ", tab " << Text(insertTab);
    Shot(QStringLiteral("keytips"));
    Key(QStringLiteral("i"));
    Await(
        [](const QJsonObject& s) {
            return s[QLatin1String("activePage")].toString() == QLatin1String("pgInsert") && HasKeyTip(s, "P1");
        },
        "the Insert tab's tip did not open the page with its buttons' tips");
    Shot(QStringLiteral("keytips-insert"));
    Key(QStringLiteral("p"));
    Key(QStringLiteral("1"));
    const QJsonObject state = Await(
        [](const QJsonObject& s) { return Clicked(s, "PageNew"); }, "the button's tip did not click the button");
    EXPECT_FALSE(Clicked(state, "PageOpen"));
    EXPECT_TRUE(Await([](const QJsonObject& s) { return s[QLatin1String("keyTips")].toArray().isEmpty(); },
        "the tips stayed after the click")[QLatin1String("keyTips")]
                    .toArray()
                    .isEmpty());
}

TEST_P(RibbonFormUnderXvfb, CtrlF1HeldForASecondCollapsesOnce)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(Expanded(State()));
    Xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+F1")});
    QThread::msleep(1000);
    Xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+F1")});
    Await([](const QJsonObject& s) { return !Expanded(s); }, "Ctrl+F1 did not collapse the ribbon");
    // The key's auto-repeat during the second did not toggle it back.
    QThread::msleep(300);
    EXPECT_FALSE(Expanded(State()));
    Shot(QStringLiteral("collapsed"));
    Key(QStringLiteral("ctrl+F1"));
    Await([](const QJsonObject& s) { return Expanded(s); }, "a second Ctrl+F1 did not expand the ribbon");
}

TEST_P(RibbonFormUnderXvfb, CollapsedATabClickFloatsThePageAndAClickOutsidePutsItAway)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Collapse());
    QJsonObject state = State();
    const QRect insert = TabRect(state, QStringLiteral("pgInsert"));
    ASSERT_FALSE(insert.isEmpty()) << Text(state);
    ClickAt(insert.center());
    state = Await([](const QJsonObject& s) { return FloatingShows(s); }, "a tab click did not float the page");
    EXPECT_EQ(state[QLatin1String("activePage")].toString(), QStringLiteral("pgInsert"));
    const QRect floating = RectOf(state[QLatin1String("floating")].toObject()[QLatin1String("rect")]);
    // Below the tabs (over the tab's lower edge, which stands on the page's frame).
    EXPECT_GT(floating.top(), insert.center().y()) << Text(state[QLatin1String("floating")].toObject());
    Shot(QStringLiteral("floating"));

    ClickAt(Outside(state) + QPoint(0, floating.height()));
    state = Await([](const QJsonObject& s) { return !FloatingShows(s); }, "a click outside left the page floating");
    EXPECT_FALSE(Expanded(state));

    // Key tips while collapsed: a page's tip floats the page with its buttons' tips.
    Key(QStringLiteral("alt"));
    Await([](const QJsonObject& s) { return HasKeyTip(s, "H"); }, "ALT did not show the tabs' key tips");
    Key(QStringLiteral("i"));
    Await([](const QJsonObject& s) { return FloatingShows(s) && HasKeyTip(s, "P1"); },
        "the Insert tab's tip did not float the page with its buttons' tips");
    Shot(QStringLiteral("floating-keytips"));
    Key(QStringLiteral("p"));
    Key(QStringLiteral("1"));
    state = Await([](const QJsonObject& s) { return Clicked(s, "PageNew"); }, "the button's tip on the floating page");
    EXPECT_FALSE(Expanded(state));
}

TEST_P(RibbonFormUnderXvfb, TheCaptionButtonsMaximizeToTheWorkAreaAndMinimize)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    QJsonObject state = State();
    const QRect start = FormRect(state);
    const QJsonObject buttons = state[QLatin1String("captionButtons")].toObject();
    ClickAt(RectOf(buttons[QLatin1String("maximize")]).center());
    const int least = kRibbonFormScreen.height() - (GetParam() ? 20 : 0);
    state = Await(
        [&](const QJsonObject& s) {
            const QRect form = FormRect(s);
            return s[QLatin1String("windowState")].toString() == QLatin1String("maximized")
                && form.width() == kRibbonFormScreen.width() && form.height() >= least;
        },
        "the maximize button did not fill the work area");
    ClickAt(RectOf(state[QLatin1String("captionButtons")].toObject()[QLatin1String("maximize")]).center());
    state = Await([&](const QJsonObject& s) { return FormRect(s) == start; }, "the restore button");
    if (!GetParam())
        return;
    // Under a window manager the minimize button unmaps the window.
    ClickAt(RectOf(state[QLatin1String("captionButtons")].toObject()[QLatin1String("minimize")]).center());
    Await([](const QJsonObject& s) { return s[QLatin1String("windowState")].toString() == QLatin1String("minimized"); },
        "the minimize button");
    const bool unmapped = PumpUntil(
        [&] {
            return xvfb.RunXdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                       QStringLiteral("^Ribbon form$")})
                       .ExitCode
                != 0;
        },
        kUiDemoXvfbDeadlineMs);
    EXPECT_TRUE(unmapped) << "the minimized form is still mapped";
}

TEST_P(RibbonFormUnderXvfb, ACollapsedRibbonComesBackCollapsedAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Collapse());
    ASSERT_EQ(Command(QStringLiteral("quit")), QStringLiteral("ok"));
    ASSERT_TRUE(program->waitForFinished(10000));
    EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
    ASSERT_TRUE(QFile::exists(ini));

    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_FALSE(Expanded(State()));
    Shot(QStringLiteral("restarted"));
}
