// The demo program's docking scene on a real X server (Xvfb), driven with real pointer input
// through xdotool, once without a window manager and once under fluxbox: toolbars dragged by
// their grips along and across rows and out into floating windows, a floating one dragged
// by its caption back onto a panel, and the layout kept across a restart. What the program
// did is read from its answers to "state" (UiDemoCommands.h), polled after each input step
// until it shows the step was handled. Pictures of the screen go to the artifacts folder as
// docking-<run>-<case>.png. Skipped where Xvfb or xdotool is missing, the fluxbox run where
// fluxbox is.
#include "support/Artifacts.h"
#include "support/FluxboxSession.h"
#include "support/PumpUntil.h"
#include "support/XvfbSession.h"
#include "support/uidemo/UiDemoStateJson.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr QSize kScreen(800, 600);
constexpr int kDeadlineMs = 5000;

std::string Text(const QRect& rect)
{
    return QStringLiteral("(%1, %2 %3x%4)")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

std::string Text(QPoint point)
{
    return QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y()).toStdString();
}

std::string Text(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// The entry of that name in one of the state's arrays ("toolbars", "panels").
QJsonObject Named(const QJsonObject& state, const char* array, const QString& name)
{
    for (const QJsonValue& entry : state[QLatin1String(array)].toArray())
        if (entry.toObject()[QLatin1String("name")].toString() == name)
            return entry.toObject();
    return {};
}

QJsonObject ToolBar(const QJsonObject& state, const QString& name)
{
    return Named(state, "toolbars", name);
}
QJsonObject Panel(const QJsonObject& state, const QString& name)
{
    return Named(state, "panels", name);
}

// Whether two points are at most tolerance apart on each axis.
bool Near(QPoint a, QPoint b, int tolerance = 2)
{
    return qAbs(a.x() - b.x()) <= tolerance && qAbs(a.y() - b.y()) <= tolerance;
}

} // namespace

// uidemo --scene docking on its own X server; the parameter says whether fluxbox manages
// the screen.
class DockingUnderXvfb : public ::testing::TestWithParam<bool> {
protected:
    DockingUnderXvfb()
        : xvfb(kScreen)
    {
    }

    void SetUp() override
    {
        WL_SKIP_WITHOUT_XVFB_INPUT();
        if (GetParam())
            WL_SKIP_WITHOUT_FLUXBOX();
        ASSERT_TRUE(home.isValid());
        QString error;
        ASSERT_TRUE(xvfb.Start(error)) << error.toStdString();
        if (GetParam()) {
            ASSERT_TRUE(fluxbox.Start(xvfb, home.path(), error)) << error.toStdString();
        }
        ini = home.filePath(QStringLiteral("layout.ini"));
    }

    void TearDown() override
    {
        if (program)
            StopProcess(*program);
        fluxbox.Stop();
        xvfb.Stop();
    }

    // Starts the program on the INI file and waits until it is ready.
    void Start()
    {
        program = std::make_unique<QProcess>();
        output.clear();
        taken = 0;
        QProcessEnvironment environment = xvfb.ClientEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("WIRELOOK_CONFIG_DIR"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("xdg")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        environment.insert(QStringLiteral("TMPDIR"), home.path());
        program->setProcessEnvironment(environment);
        program->start(QStringLiteral(WIRELOOK_UIDEMO_EXECUTABLE),
            {QStringLiteral("--scene"), QStringLiteral("docking"), QStringLiteral("--ini"), ini});
        ASSERT_TRUE(program->waitForStarted(5000));
        const QString first = NextLine(30000);
        ASSERT_EQ(first, QStringLiteral("ready"))
            << "uidemo did not get ready: " << output.toStdString() << program->readAllStandardError().toStdString();
    }

    // The next line the program printed that is not a click report; empty after the
    // deadline or when the program ended.
    QString NextLine(int timeoutMs = kDeadlineMs)
    {
        QString line;
        PumpUntil(
            [&] {
                program->waitForReadyRead(5);
                output += QString::fromLocal8Bit(program->readAllStandardOutput());
                const QStringList lines = output.split(u'\n');
                while (taken + 1 < lines.size()) {
                    const QString next = lines[taken++];
                    if (!next.startsWith(QLatin1String("click "))) {
                        line = next;
                        return true;
                    }
                }
                return program->state() == QProcess::NotRunning;
            },
            timeoutMs);
        return line;
    }

    QString Command(const QString& command)
    {
        program->write(command.toUtf8() + '\n');
        program->waitForBytesWritten(1000);
        const QString answer = NextLine();
        EXPECT_FALSE(answer.isEmpty()) << "no answer to " << command.toStdString() << "; the program "
                                       << (program->state() == QProcess::NotRunning ? "ended" : "runs") << ": "
                                       << program->readAllStandardError().toStdString();
        return answer;
    }

    QJsonObject State()
    {
        const QJsonDocument document = QJsonDocument::fromJson(Command(QStringLiteral("state")).toUtf8());
        EXPECT_TRUE(document.isObject());
        return document.object();
    }

    // Polls the state until done(state) holds or the deadline passes; the last state.
    template <class Done> QJsonObject StateWhen(Done done, bool& held, int timeoutMs = kDeadlineMs)
    {
        QJsonObject state;
        held = PumpUntil(
            [&] {
                state = State();
                return done(state);
            },
            timeoutMs);
        return state;
    }

    // The state once the program has seen the pointer at p with these buttons held.
    QJsonObject Seen(QPoint p, int buttons)
    {
        bool held = false;
        const QJsonObject state = StateWhen(
            [&](const QJsonObject& s) {
                const QJsonObject pointer = s[QLatin1String("pointer")].toObject();
                return pointer[QLatin1String("x")].toInt() == p.x() && pointer[QLatin1String("y")].toInt() == p.y()
                    && pointer[QLatin1String("buttons")].toInt() == buttons;
            },
            held);
        EXPECT_TRUE(held) << "the program did not see the pointer at " << Text(p) << " with buttons " << buttons << ": "
                          << Text(state[QLatin1String("pointer")].toObject());
        return state;
    }

    void Xdotool(const QStringList& arguments)
    {
        const TXdotoolRun run = xvfb.RunXdotool(arguments);
        EXPECT_EQ(run.ExitCode, 0) << arguments.join(u' ').toStdString() << ": " << run.Output.toStdString();
    }

    // Moves the pointer to p; with buttons >= 0, waits until the program has seen it there.
    QJsonObject MoveTo(QPoint p, int buttons)
    {
        Xdotool(
            {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()), QString::number(p.y())});
        pointer = p;
        return buttons >= 0 ? Seen(p, buttons) : QJsonObject();
    }

    QJsonObject Press()
    {
        Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        return Seen(pointer, Qt::LeftButton);
    }

    QJsonObject Release()
    {
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        return Seen(pointer, 0);
    }

    void Shot(const QString& name)
    {
        const QString file = ArtifactsFolder() + QStringLiteral("/docking-%1-%2.png").arg(Run(), name);
        EXPECT_EQ(Command(QStringLiteral("shot ") + file), QStringLiteral("ok"));
    }

    QString Run() const { return GetParam() ? QStringLiteral("fluxbox") : QStringLiteral("bare"); }

    // Drags the docked toolbar by its grip straight down in 6-pixel steps to 40 pixels below
    // the bottom of the top panel and a few steps right, then releases it: it tears off into
    // a floating window that keeps its place under the pointer (within 2 pixels) from the
    // tear-off to the release. The state after the release.
    QJsonObject TearOff(const QString& name)
    {
        QJsonObject state = State();
        const QRect grip = RectOf(ToolBar(state, name)[QLatin1String("grip")]);
        EXPECT_FALSE(grip.isEmpty()) << name.toStdString() << " shows no grip: " << Text(ToolBar(state, name));
        if (grip.isEmpty())
            return state;
        QPoint p = grip.center();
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

    TXvfbSession xvfb;
    TFluxboxSession fluxbox;
    QTemporaryDir home;
    QString ini;
    std::unique_ptr<QProcess> program;
    QString output;
    qsizetype taken = 0;
    QPoint pointer;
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
            kDeadlineMs);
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
