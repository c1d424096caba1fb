// The demo program's docking scene on a real X server (Xvfb), driven with real pointer input
// through xdotool, once without a window manager and once under fluxbox: toolbars dragged by
// their grips along and across rows and out into floating windows, a floating one dragged
// by its caption back onto a panel, the layout kept across a restart, and a toolbar's rounded
// corners after its right handle was hovered (the harness: UiDemoXvfbHarness.h). Pictures: docking-<run>-<case>.png.
#include "support/uidemo/xvfb/UiDemoXvfbHarness.h"

#include <QColor>
#include <QFile>
#include <QImage>

// uidemo --scene docking on its own X server.
class DockingUnderXvfb : public TUiDemoUnderXvfb {
protected:
    DockingUnderXvfb()
        : TUiDemoUnderXvfb(QStringLiteral("docking"))
    {
    }

    // Drags the docked toolbar by its grip straight down in 6-pixel steps to 40 pixels below
    // the bottom of the top panel and a few steps right, then releases it: it tears off into
    // a floating window that keeps its place under the pointer (within 2 pixels) from the
    // tear-off to the release, the pointer on its caption where it grabbed the grip. The
    // state after the release.
    QJsonObject TearOff(const QString& name)
    {
        QJsonObject state = State();
        const QRect grip = RectOf(ToolBar(state, name)[QLatin1String("grip")]);
        EXPECT_FALSE(grip.isEmpty()) << name.toStdString() << " shows no grip: " << Text(ToolBar(state, name));
        if (grip.isEmpty())
            return state;
        QPoint p = grip.center();
        // Where the pointer holds the toolbar.
        const QPoint grabbed = p - RectOf(ToolBar(state, name)[QLatin1String("rect")]).topLeft();
        MoveTo(p, 0);
        Press();
        bool floating = false;
        QPoint offset;
        const auto step = [&](QPoint to) {
            state = MoveTo(to, Qt::LeftButton);
            QJsonObject bar = ToolBar(state, name);
            if (Field(bar, "state") != "floating")
                return;
            if (!floating) {
                floating = true;
                offset = RectOf(bar[QLatin1String("window")]).topLeft() - to;
                Shot(name + QStringLiteral("-torn-off"));
                return;
            }
            // The window moves asynchronously under a window manager: wait for it.
            bool held = false;
            state = StateWhen(
                [&](const QJsonObject& s) {
                    return Near(RectOf(ToolBar(s, name)[QLatin1String("window")]).topLeft(), to + offset);
                },
                held);
            const QPoint now = RectOf(ToolBar(state, name)[QLatin1String("window")]).topLeft();
            EXPECT_TRUE(held) << "pointer " << Text(to) << ", the window of " << name.toStdString() << " at "
                              << Text(now) << ", expected at " << Text(to + offset) << " (the pointer + "
                              << Text(offset) << ")";
            // A jump is reported once: the steps after it are measured from where it went.
            if (!held)
                offset = now - to;
        };
        const int target = RectOf(Panel(state, QStringLiteral("dpTop"))[QLatin1String("rect")]).bottom() + 40;
        while (p.y() < target) {
            p.setY(qMin(p.y() + 6, target));
            step(p);
        }
        EXPECT_TRUE(floating) << name.toStdString()
                              << " did not float 40 pixels below the top panel: " << Text(ToolBar(state, name));
        for (int i = 0; i < 3; ++i) {
            p.rx() += 8;
            step(p);
        }
        // The window is carried by its caption, at the grabbed place (the nearest on the
        // caption for a grip taller than it), not by its corner.
        const QJsonObject carried = ToolBar(state, name);
        const QRect bar = RectOf(carried[QLatin1String("rect")]);
        const QRect caption = RectOf(carried[QLatin1String("caption")]).translated(-bar.topLeft());
        const QPoint holds(
            qBound(caption.left(), grabbed.x(), caption.right()), qBound(caption.top(), grabbed.y(), caption.bottom()));
        EXPECT_TRUE(Near(p - bar.topLeft(), holds)) << "the pointer " << Text(p) << " on " << Text(bar)
                                                    << ", grabbed at " << Text(grabbed) << ", held at " << Text(holds);
        EXPECT_TRUE(caption.contains(p - bar.topLeft()))
            << "the pointer " << Text(p) << " off the caption " << Text(caption) << " of " << Text(bar);
        const QRect window = RectOf(ToolBar(state, name)[QLatin1String("window")]);
        Release();
        bool held = false;
        state = StateWhen(
            [&](const QJsonObject& s) {
                return Field(ToolBar(s, name), "state") == "floating"
                    && RectOf(ToolBar(s, name)[QLatin1String("window")]) == window;
            },
            held);
        EXPECT_TRUE(held) << "after the release: " << Text(ToolBar(state, name)) << ", window was " << Text(window);
        return state;
    }

    // Presses the docked toolbar's grip and drags it dx pixels right along its row in 5-pixel
    // steps, the button still held at p; the toolbar follows to the pixel. The last state.
    QJsonObject GripDragAlongRow(const QString& name, int dx, QPoint& p)
    {
        QJsonObject state = State();
        const QRect bounds = RectOf(ToolBar(state, name)[QLatin1String("bounds")]);
        const QRect grip = RectOf(ToolBar(state, name)[QLatin1String("grip")]);
        EXPECT_FALSE(grip.isEmpty()) << Text(ToolBar(state, name));
        p = grip.center();
        MoveTo(p, 0);
        Press();
        for (int moved = 0; moved < dx; moved += 5) {
            p.rx() += qMin(5, dx - moved);
            state = MoveTo(p, Qt::LeftButton);
        }
        bool held = false;
        state = StateWhen(
            [&](const QJsonObject& s) {
                return RectOf(ToolBar(s, name)[QLatin1String("bounds")]).left() == bounds.left() + dx;
            },
            held);
        EXPECT_TRUE(held) << dx << " pixels right of " << Text(bounds) << ": " << Text(ToolBar(state, name));
        return state;
    }
};

INSTANTIATE_TEST_SUITE_P(Runs, DockingUnderXvfb, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "UnderFluxbox" : "WithoutWindowManager"; });

TEST_P(DockingUnderXvfb, TheGripDragsAToolBarOutIntoAFloatingWindowThatFollowsThePointer)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Shot(QStringLiteral("start"));
    const QJsonObject before = State();
    ASSERT_EQ(Field(ToolBar(before, QStringLiteral("tbEdit")), "panel"), "dpTop") << Text(before);
    const QJsonObject state = TearOff(QStringLiteral("tbEdit"));
    const QJsonObject edit = ToolBar(state, QStringLiteral("tbEdit"));
    EXPECT_TRUE(edit[QLatin1String("panel")].isNull()) << Text(edit);
    EXPECT_TRUE(edit[QLatin1String("windowVisible")].toBool()) << Text(edit);
    EXPECT_NE(RectOf(edit[QLatin1String("window")]), RectOf(state[QLatin1String("form")])) << Text(edit);
    Shot(QStringLiteral("floating"));

    // The drag ended with the release: the pointer moving on over the form leaves the window
    // where it is.
    const QRect window = RectOf(edit[QLatin1String("window")]);
    const QRect form = RectOf(state[QLatin1String("form")]);
    QPoint away(form.right() - 60, form.bottom() - 60);
    ASSERT_FALSE(window.contains(away));
    const QJsonObject after = MoveTo(away, 0);
    EXPECT_EQ(RectOf(ToolBar(after, QStringLiteral("tbEdit"))[QLatin1String("window")]), window);
}

TEST_P(DockingUnderXvfb, AFloatingToolBarsCaptionDragsItIntoTheLeftPanel)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    QJsonObject state = TearOff(QStringLiteral("tbEdit"));
    ASSERT_EQ(Field(ToolBar(state, QStringLiteral("tbEdit")), "state"), "floating");
    const QRect caption = RectOf(ToolBar(state, QStringLiteral("tbEdit"))[QLatin1String("caption")]);
    ASSERT_FALSE(caption.isEmpty()) << Text(ToolBar(state, QStringLiteral("tbEdit")));
    const QRect left = RectOf(Panel(state, QStringLiteral("dpLeft"))[QLatin1String("rect")]);
    ASSERT_FALSE(left.isEmpty()) << Text(Panel(state, QStringLiteral("dpLeft")));

    QPoint p = caption.center();
    MoveTo(p, 0);
    Press();
    // In 10-pixel steps along a straight line to the panel's middle, below its toolbar.
    const QPoint target(left.center().x(), left.bottom() - 40);
    const QPoint distance = target - p;
    const int steps = qMax(1, qMax(qAbs(distance.x()), qAbs(distance.y())) / 10);
    for (int i = 1; i <= steps; ++i)
        state = MoveTo(p + distance * i / steps, Qt::LeftButton);
    Shot(QStringLiteral("caption-drag"));
    Release();
    bool held = false;
    state = StateWhen(
        [](const QJsonObject& s) {
            const QJsonObject edit = ToolBar(s, QStringLiteral("tbEdit"));
            return Field(edit, "state") == "docked" && Field(edit, "panel") == "dpLeft";
        },
        held);
    EXPECT_TRUE(held) << Text(ToolBar(state, QStringLiteral("tbEdit")));
    const QJsonObject edit = ToolBar(state, QStringLiteral("tbEdit"));
    EXPECT_EQ(RectOf(edit[QLatin1String("window")]), RectOf(state[QLatin1String("form")])) << "its window stays";
    const QRect bar = RectOf(edit[QLatin1String("grip")]).united(RectOf(edit[QLatin1String("caption")]));
    EXPECT_TRUE(left.contains(bar)) << "grip and caption " << Text(bar) << " not in the panel " << Text(left);
    EXPECT_EQ(Field(ToolBar(state, QStringLiteral("tbTools")), "panel"), "dpLeft");
    Shot(QStringLiteral("docked-left"));
}

TEST_P(DockingUnderXvfb, TheGripDragsAToolBarAlongItsRowAndIntoTheOtherTopRow)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    QJsonObject state = State();
    const QJsonObject edit = ToolBar(state, QStringLiteral("tbEdit"));
    const QJsonObject view = ToolBar(state, QStringLiteral("tbView"));
    const int row = edit[QLatin1String("row")].toInt();
    ASSERT_EQ(ToolBar(state, QStringLiteral("tbFile"))[QLatin1String("row")].toInt(), row) << Text(state);
    ASSERT_NE(view[QLatin1String("row")].toInt(), row) << Text(state);
    // Along the row, the toolbar under the pointer.
    QPoint p;
    state = GripDragAlongRow(QStringLiteral("tbEdit"), 40, p);
    EXPECT_EQ(ToolBar(state, QStringLiteral("tbEdit"))[QLatin1String("row")].toInt(), row);
    EXPECT_EQ(Field(ToolBar(state, QStringLiteral("tbEdit")), "state"), "docked");

    // Down in 4-pixel steps until it joins the second row's toolbar. Passing through the band
    // 3 to 5 pixels below its row's top it first opens a row of its own, which it leaves for
    // the next one further down; the pointer stays inside the panel, where it never tears off.
    const auto joined = [](const QJsonObject& s) {
        return Field(ToolBar(s, QStringLiteral("tbEdit")), "row") == Field(ToolBar(s, QStringLiteral("tbView")), "row");
    };
    while (!joined(state)) {
        const QRect panel = RectOf(Panel(state, QStringLiteral("dpTop"))[QLatin1String("rect")]);
        if (p.y() + 4 > panel.bottom() - 2)
            break;
        p.ry() += 4;
        state = MoveTo(p, Qt::LeftButton);
    }
    EXPECT_TRUE(joined(state)) << "it did not join tbView's row: " << Text(state);
    Release();
    bool held = false;
    state = StateWhen(
        [&](const QJsonObject& s) {
            return Field(ToolBar(s, QStringLiteral("tbEdit")), "row")
                == Field(ToolBar(s, QStringLiteral("tbView")), "row");
        },
        held);
    EXPECT_TRUE(held) << Text(state);
    EXPECT_EQ(Field(ToolBar(state, QStringLiteral("tbEdit")), "state"), "docked");
    EXPECT_EQ(Field(ToolBar(state, QStringLiteral("tbEdit")), "panel"), "dpTop");
    // The two rows now hold tbFile alone and tbView with tbEdit, side by side.
    const QJsonArray rows = Panel(state, QStringLiteral("dpTop"))[QLatin1String("rows")].toArray();
    ASSERT_EQ(rows.size(), 2) << Text(Panel(state, QStringLiteral("dpTop")));
    EXPECT_EQ(rows[0].toArray(), QJsonArray({QStringLiteral("tbFile")}));
    EXPECT_EQ(rows[1].toArray().size(), 2);
    const QRect viewNow = RectOf(ToolBar(state, QStringLiteral("tbView"))[QLatin1String("bounds")]);
    const QRect editNow = RectOf(ToolBar(state, QStringLiteral("tbEdit"))[QLatin1String("bounds")]);
    EXPECT_FALSE(viewNow.intersects(editNow)) << Text(viewNow) << " " << Text(editNow);
    EXPECT_EQ(viewNow.top(), editNow.top());
    Shot(QStringLiteral("rows"));
}

TEST_P(DockingUnderXvfb, TheLayoutComesBackAfterAQuitAndARestart)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // tbEdit floats; tbView, alone in the second row, moves 30 pixels along it.
    TearOff(QStringLiteral("tbEdit"));
    QPoint p;
    GripDragAlongRow(QStringLiteral("tbView"), 30, p);
    Release();
    const QJsonObject saved = State();
    Shot(QStringLiteral("before-quit"));
    ASSERT_EQ(Command(QStringLiteral("quit")), QStringLiteral("ok"));
    ASSERT_TRUE(program->waitForFinished(10000));
    EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
    ASSERT_TRUE(QFile::exists(ini));

    ASSERT_NO_FATAL_FAILURE(Start());
    // A floating toolbar's window shows with its form.
    bool held = false;
    const QJsonObject loaded = StateWhen(
        [&](const QJsonObject& s) {
            for (const QJsonValue& bar : s[QLatin1String("toolbars")].toArray())
                if (Field(bar.toObject(), "state") == "floating"
                    && !bar.toObject()[QLatin1String("windowVisible")].toBool())
                    return false;
            return true;
        },
        held);
    EXPECT_TRUE(held) << "a floating window stays hidden: " << Text(loaded);
    // The floating window shows above its form: the screen shows its caption, not the form.
    const QString file = ArtifactsFolder() + QStringLiteral("/docking-%1-after-restart.png").arg(Run());
    for (const QJsonValue& bar : loaded[QLatin1String("toolbars")].toArray()) {
        if (Field(bar.toObject(), "state") != "floating")
            continue;
        const QPoint middle = RectOf(bar.toObject()[QLatin1String("caption")]).center();
        bool above = PumpUntil(
            [&] {
                if (Command(QStringLiteral("shot ") + file) != QStringLiteral("ok"))
                    return false;
                return QImage(file).pixelColor(middle) != QColor(0xF0, 0xF0, 0xF0);
            },
            kUiDemoXvfbDeadlineMs);
        EXPECT_TRUE(above) << "the floating window lies below its form: " << Text(bar.toObject());
    }
    for (const QJsonValue& value : saved[QLatin1String("toolbars")].toArray()) {
        const QJsonObject was = value.toObject();
        const QString name = was[QLatin1String("name")].toString();
        SCOPED_TRACE(name.toStdString());
        const QJsonObject now = ToolBar(loaded, name);
        for (const char* key : {"state", "panel", "row", "bounds", "visible"})
            EXPECT_EQ(Field(now, key), Field(was, key)) << key << ": " << Text(now) << " was " << Text(was);
        if (Field(was, "state") == "floating") {
            EXPECT_EQ(RectOf(now[QLatin1String("window")]).topLeft(), RectOf(was[QLatin1String("window")]).topLeft())
                << Text(now) << " was " << Text(was);
        }
    }
    for (const QJsonValue& value : saved[QLatin1String("panels")].toArray()) {
        const QJsonObject was = value.toObject();
        const QJsonObject now = Panel(loaded, was[QLatin1String("name")].toString());
        EXPECT_EQ(Field(now, "rows"), Field(was, "rows")) << Text(now) << " was " << Text(was);
    }
}

// The pointer resting on a docked toolbar's right handle and moving away leaves the toolbar's
// rounded corners as a full repaint of the form paints them, on a horizontal and a vertical
// panel.
TEST_P(DockingUnderXvfb, AHoveredToolBarKeepsTheCornerPixelsOfAFullRepaint)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const QString& name : {QStringLiteral("tbView"), QStringLiteral("tbTools")}) {
        SCOPED_TRACE(name.toStdString());
        const QJsonObject state = State();
        const QJsonObject bar = ToolBar(state, name);
        const QRect rect = RectOf(bar[QLatin1String("rect")]);
        const QRect handle = RectOf(bar[QLatin1String("rightHandle")]);
        ASSERT_FALSE(rect.isEmpty() || handle.isEmpty()) << Text(bar);
        const QPoint away = RectOf(state[QLatin1String("form")]).center();
        ExpectCornersAfterHoverAsRepainted(rect, handle.center(), away, name + QStringLiteral("-corners"));
    }
}
