#pragma once
// The harness of the tests that run the demo program on a real X server (Xvfb), once without
// a window manager and once under fluxbox, and drive it with real pointer and keyboard input
// through xdotool. What the program did is read from its answers to "state"
// (UiDemoCommands.h), polled after each input step until it shows the step was handled.
// Pictures of the screen go to the artifacts folder as <scene>-<run>-<case>.png. Skipped
// where Xvfb or xdotool is missing, the fluxbox run where fluxbox is.
#include "support/Artifacts.h"
#include "support/FluxboxSession.h"
#include "support/PumpUntil.h"
#include "support/XvfbSession.h"
#include "support/uidemo/UiDemoStateJson.h"

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

constexpr QSize kUiDemoXvfbScreen(800, 600);
// How long a step may take to show in the program's state. AddressSanitizer with full
// unwinding on every allocation makes the program several times slower, so that on a busy
// machine a held key's repeats and the repaints they cause can keep it from answering
// within the usual deadline.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kUiDemoXvfbDeadlineMs = 20000;
#else
constexpr int kUiDemoXvfbDeadlineMs = 5000;
#endif

// The environment of uidemo on the server: its settings, configuration and temporary files
// in home.
inline QProcessEnvironment UiDemoXvfbEnvironment(const TXvfbSession& xvfb, const QTemporaryDir& home)
{
    QProcessEnvironment environment = xvfb.ClientEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("WIRELOOK_CONFIG_DIR"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("xdg")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    environment.insert(QStringLiteral("TMPDIR"), home.path());
    return environment;
}

inline std::string Text(const QRect& rect)
{
    return QStringLiteral("(%1, %2 %3x%4)")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

inline std::string Text(QPoint point)
{
    return QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y()).toStdString();
}

inline std::string Text(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// The entry of that name in one of the state's arrays ("toolbars", "panels").
inline QJsonObject Named(const QJsonObject& state, const char* array, const QString& name)
{
    for (const QJsonValue& entry : state[QLatin1String(array)].toArray())
        if (entry.toObject()[QLatin1String("name")].toString() == name)
            return entry.toObject();
    return {};
}

inline QJsonObject ToolBar(const QJsonObject& state, const QString& name)
{
    return Named(state, "toolbars", name);
}
inline QJsonObject Panel(const QJsonObject& state, const QString& name)
{
    return Named(state, "panels", name);
}

// Whether two points are at most tolerance apart on each axis.
inline bool Near(QPoint a, QPoint b, int tolerance = 2)
{
    return qAbs(a.x() - b.x()) <= tolerance && qAbs(a.y() - b.y()) <= tolerance;
}

// uidemo showing one scene on its own X server; the parameter says whether fluxbox manages
// the screen.
class TUiDemoUnderXvfb : public ::testing::TestWithParam<bool> {
protected:
    // A scene wider than the default screen asks for a larger one; arguments go to the
    // program after the scene and INI file.
    explicit TUiDemoUnderXvfb(QString scene, QSize screen = kUiDemoXvfbScreen, QStringList arguments = {})
        : xvfb(screen)
        , scene(std::move(scene))
        , arguments(std::move(arguments))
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

    // Starts the program with the scene on the INI file and waits until it is ready.
    void Start()
    {
        program = std::make_unique<QProcess>();
        output.clear();
        taken = 0;
        program->setProcessEnvironment(UiDemoXvfbEnvironment(xvfb, home));
        program->start(QStringLiteral(WIRELOOK_UIDEMO_EXECUTABLE),
            QStringList {QStringLiteral("--scene"), scene, QStringLiteral("--ini"), ini} + arguments);
        ASSERT_TRUE(program->waitForStarted(5000));
        const QString first = NextLine(30000);
        ASSERT_EQ(first, QStringLiteral("ready"))
            << "uidemo did not get ready: " << output.toStdString() << program->readAllStandardError().toStdString();
        if (GetParam()) {
            ASSERT_NO_FATAL_FAILURE(WaitUntilFramed());
        }
    }

    // A window manager may activate the form before it has framed and placed it: every
    // pointer position taken before that would miss. Waits until the form has a frame
    // around it (unless the scene's form is frameless) and has kept its place over five polls.
    void WaitUntilFramed()
    {
        QRect last;
        int steady = 0;
        bool held = false;
        const QJsonObject state = StateWhen(
            [&](const QJsonObject& s) {
                const QRect form = RectOf(s[QLatin1String("form")]);
                const QRect frame = RectOf(s[QLatin1String("frame")]);
                steady = form == last ? steady + 1 : 0;
                last = form;
                if (steady >= 5 && (frameless || (frame != form && frame.contains(form))))
                    return true;
                QThread::msleep(50);
                return false;
            },
            held);
        ASSERT_TRUE(held) << "the window manager did not frame the form: " << Text(state);
    }

    // The next line the program printed that is not a click report; empty after the
    // deadline or when the program ended.
    QString NextLine(int timeoutMs = kUiDemoXvfbDeadlineMs)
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
    template <class Done> QJsonObject StateWhen(Done done, bool& held, int timeoutMs = kUiDemoXvfbDeadlineMs)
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

    // Waits until done(state) holds; a failure names what did not happen and shows the state.
    template <class Done> QJsonObject Await(Done done, const char* what)
    {
        bool held = false;
        const QJsonObject state = StateWhen(done, held);
        EXPECT_TRUE(held) << what << ": " << Text(state).substr(0, 2000);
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

    // A left click at p, seen by the program.
    void ClickAt(QPoint p)
    {
        MoveTo(p, 0);
        Press();
        Release();
    }

    // Whether the program printed that line (a click report, say) since it started.
    bool Printed(const QString& line)
    {
        program->waitForReadyRead(5);
        output += QString::fromLocal8Bit(program->readAllStandardOutput());
        return output.split(u'\n').contains(line);
    }

    // Waits until the program printed that line.
    bool PrintedWithin(const QString& line, int timeoutMs = kUiDemoXvfbDeadlineMs)
    {
        return PumpUntil([&] { return Printed(line); }, timeoutMs);
    }

    // The screen as the program sees it, as <scene>-<run>-<name>.png in the artifacts folder.
    void Shot(const QString& name)
    {
        const QString file = ArtifactsFolder() + QStringLiteral("/%1-%2-%3.png").arg(scene, Run(), name);
        EXPECT_EQ(Command(QStringLiteral("shot ") + file), QStringLiteral("ok"));
    }

    QString Run() const { return GetParam() ? QStringLiteral("fluxbox") : QStringLiteral("bare"); }

    // The screen now, kept as a shot of that name.
    QImage ShotImage(const QString& name)
    {
        Shot(name);
        return QImage(ArtifactsFolder() + QStringLiteral("/%1-%2-%3.png").arg(scene, Run(), name));
    }

    // Hovers at over until rect shows the hover, moves to away and waits until rect's inside
    // looks as before the hover (a hover glow has faded): the pixels of rect's rounded corners
    // (the three of each corner, and those at the right handle's outer end) then are those
    // that a full repaint of the form gives.
    void ExpectCornersAfterHoverAsRepainted(const QRect& rect, QPoint over, QPoint away, const QString& name)
    {
        const QImage before = ShotImage(name + QStringLiteral("-before")).copy(rect);
        MoveTo(over, 0);
        const bool hovered
            = PumpUntil([&] { return ShotImage(name + QStringLiteral("-hover")).copy(rect) != before; },
                kUiDemoXvfbDeadlineMs);
        EXPECT_TRUE(hovered) << name.toStdString() << ": the pointer at " << Text(over) << " changed nothing";
        MoveTo(away, 0);
        const QRect inside = QRect(QPoint(0, 0), rect.size()).adjusted(4, 4, -4, -4);
        QImage left;
        const bool faded = PumpUntil(
            [&] {
                left = ShotImage(name + QStringLiteral("-away")).copy(rect);
                return left.copy(inside) == before.copy(inside);
            },
            kUiDemoXvfbDeadlineMs);
        EXPECT_TRUE(faded) << name.toStdString() << ": " << Text(rect) << " still shows the hover";
        ASSERT_EQ(Command(QStringLiteral("repaint")), QStringLiteral("ok"));
        const QImage repainted = ShotImage(name + QStringLiteral("-repainted")).copy(rect);
        const int w = rect.width(), h = rect.height();
        const QPoint corners[] = {{0, 0}, {1, 0}, {0, 1}, {0, h - 1}, {1, h - 1}, {0, h - 2}, {w - 1, 0}, {w - 2, 0},
            {w - 1, 1}, {w - 1, h - 1}, {w - 2, h - 1}, {w - 1, h - 2}, {w - 3, 2}, {w - 3, h - 4}};
        for (QPoint p : corners)
            EXPECT_EQ(QColor(left.pixel(p)).name().toStdString(), QColor(repainted.pixel(p)).name().toStdString())
                << name.toStdString() << " at " << Text(p) << " of " << Text(rect);
    }

    TXvfbSession xvfb;
    const QString scene;
    // The scene's form draws its own frame: a window manager does not decorate it.
    bool frameless = false;
    const QStringList arguments;
    TFluxboxSession fluxbox;
    QTemporaryDir home;
    QString ini;
    std::unique_ptr<QProcess> program;
    QString output;
    qsizetype taken = 0;
    QPoint pointer;
};
