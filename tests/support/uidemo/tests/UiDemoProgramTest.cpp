// The uidemo program as a process: every scene renders offscreen to a picture
// of the asked size, and bad command lines get the usage on standard error and
// exit code 2.
#include "support/uidemo/UiDemo.h"

#include "platform/gui/Forms.h"

#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct TRun {
    // Stays -1 when the run times out or crashes, so such a run matches neither of the codes the
    // tests expect, 0 and 2.
    int ExitCode = -1;
    QString StandardError;
};

TRun RunUiDemo(const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Replaces a value inherited from the caller's environment, so the program needs no display
    // and opens no window on the desktop.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(WIRELOOK_UIDEMO_EXECUTABLE), arguments);
    TRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        // kill() only asks for the end. Waiting here lets the process be gone before the QProcess
        // is destroyed on return.
        process.waitForFinished();
        run.StandardError = QStringLiteral("(did not end within 60 s)");
        return run;
    }
    // exitCode() has meaning only after a normal exit, so a crash is reported as -1.
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.StandardError = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The number of distinct colours, counted up to a few.
int DistinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    // Looks at every third pixel both ways and stops at 8 colours. A 640x360 picture costs at most
    // 214 * 120 = 25680 reads, and a picture of one colour costs them all.
    for (int y = 0; y < image.height() && colours.size() < 8; y += 3)
        for (int x = 0; x < image.width() && colours.size() < 8; x += 3)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

} // namespace

TEST(UiDemoProgram, EverySceneWritesItsPictureAtTheAskedSize)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const TUiDemoScene& scene : UiDemoScenes()) {
        SCOPED_TRACE(scene.Name.toStdString());
        // One file per scene, so a scene that writes nothing can't pass on the picture of the
        // scene before it.
        const QString file = folder.filePath(scene.Name + QStringLiteral(".png"));
        const TRun run = RunUiDemo({QStringLiteral("--scene"), scene.Name, QStringLiteral("--size"),
            QStringLiteral("640x360"), QStringLiteral("--screenshot"), file});
        // A failed ASSERT leaves the whole test, so the scenes after the failing one are not run.
        ASSERT_EQ(run.ExitCode, 0) << run.StandardError.toStdString();
        const QImage picture(file);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(640, 360));
        EXPECT_GE(DistinctColours(picture), 3) << "the picture is blank";
    }
}

TEST(UiDemoProgram, OneStyleWithoutASizeIsTheSceneOwnSizeForThatStyle)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("one.png"));
    // No --scene is given: the size check below relies on the program then taking the first entry
    // of UiDemoScenes().
    const TRun run = RunUiDemo(
        {QStringLiteral("--style"), QStringLiteral("bsOffice2007Luna"), QStringLiteral("--screenshot"), file});
    ASSERT_EQ(run.ExitCode, 0) << run.StandardError.toStdString();
    const QImage picture(file);
    ASSERT_FALSE(picture.isNull());
    // The same scene built here for that one style has the picture's size (one row, not 28).
    TForm* form = UiDemoScenes().front().Build({QStringLiteral("bsOffice2007Luna"), {}, {}, {}});
    EXPECT_EQ(picture.size(), QSize(form->Width(), form->Height()));
    // The form is freed by hand, so the check between Build and here is an EXPECT, which carries
    // on after a failure.
    Free(form);
    EXPECT_GE(DistinctColours(picture), 3);
}

TEST(UiDemoProgram, BadCommandLinesGetTheUsageAndExitCode2)
{
    struct Case {
        QStringList Arguments;
        const char* Reason;
    };
    // Each Reason is a part of the expected message. A bare "styles" is refused although it names
    // a scene, 20000x10 is well formed but too large, and a repeated option is refused even with
    // the same value.
    const Case cases[] = {
        {{QStringLiteral("--scene"), QStringLiteral("nosuch")}, "unknown scene"},
        {{QStringLiteral("--colour"), QStringLiteral("red")}, "unknown option"},
        {{QStringLiteral("styles")}, "unknown option"},
        {{QStringLiteral("--style"), QStringLiteral("bsNoSuch")}, "unknown style"},
        {{QStringLiteral("--size"), QStringLiteral("0x0")}, "bad size"},
        {{QStringLiteral("--size"), QStringLiteral("abc")}, "bad size"},
        {{QStringLiteral("--size"), QStringLiteral("640x")}, "bad size"},
        {{QStringLiteral("--size"), QStringLiteral("-5x10")}, "bad size"},
        {{QStringLiteral("--size"), QStringLiteral("20000x10")}, "bad size"},
        {{QStringLiteral("--screenshot")}, "needs a value"},
        {{QStringLiteral("--scene"), QStringLiteral("styles"), QStringLiteral("--scene"), QStringLiteral("styles")},
            "given twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const TRun run = RunUiDemo(c.Arguments);
        // EXPECT rather than ASSERT, so one bad case doesn't hide the results of the rest.
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_TRUE(run.StandardError.contains(QLatin1String(c.Reason))) << run.StandardError.toStdString();
        EXPECT_TRUE(run.StandardError.contains(QLatin1String("usage: uidemo"))) << run.StandardError.toStdString();
    }
}
