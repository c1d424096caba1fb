// The updater program "upd.exe", on its own and as the engine hands it over: a real child
// process stands for the program that must end first, and a script stands for the program
// started afterwards.
#include "update/UpdateTestSupport.h"

#include "platform/os/Process.h"
#include "platform/os/Shell.h"
#include "platform/rtl/AppPaths.h"

#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>

namespace {

class Updater : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        App = Root.path() + QStringLiteral("/app/");
        Temp = Root.path() + QStringLiteral("/tmp-run/");
        Home = Root.path() + QStringLiteral("/home/");
        QDir().mkpath(App);
        QDir().mkpath(Temp);
        QDir().mkpath(Home + QStringLiteral("Documents"));
        // The script that the updater puts in place and starts: it leaves a marker.
        Marker = Root.path() + QStringLiteral("/marker");
        NewScript = "#!/bin/sh\necho \"started $* in $(pwd)\" > '" + Marker.toUtf8() + ".tmp'; mv '" + Marker.toUtf8() + ".tmp' '" +
                    Marker.toUtf8() + "'\n";
        WriteBytes(Temp + QStringLiteral("wirelook"), NewScript);
        WriteBytes(App + QStringLiteral("wirelook"), "old program");
        ::chmod(QFile::encodeName(App + QStringLiteral("wirelook")).constData(), 0750);
        WriteBytes(Home + QStringLiteral("Documents/WUPDATE.INI"), "[CONFIG]\r\nLOGFILENAME=WUPDATE.LOG\r\n");
        // Temp stands for the program's own temporary folder, which the engine gives over.
        WriteBytes(Temp + QStringLiteral("upd.owned"), QByteArray());
    }

    void TearDown() override
    {
        if (Waited.state() != QProcess::NotRunning) {
            Waited.kill();
            Waited.waitForFinished(3000);
        }
    }

    // Starts the process the updater waits for: a copy of sleep standing in the app folder,
    // so procfs names that folder as the waiting program's.
    qint64 StartWaited(const QString& seconds)
    {
        const QString sleeper = App + QStringLiteral("sleeper");
        QFile::copy(QStringLiteral("/bin/sleep"), sleeper);
        ::chmod(QFile::encodeName(sleeper).constData(), 0755);
        Waited.start(sleeper, {seconds});
        EXPECT_TRUE(Waited.waitForStarted(5000));
        return Waited.processId();
    }

    // Runs the updater (the built one, or program) to its end; its exit code.
    int RunUpdater(const QStringList& arguments, int waitBoundMs = 0, const QString& program = QStringLiteral(WIRELOOK_UPDATER_EXECUTABLE))
    {
        QProcess updater;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), Home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Home + QStringLiteral(".config"));
        if (waitBoundMs > 0)
            environment.insert(QStringLiteral("WIRELOOK_TEST_UPDATER_WAIT_MS"), QString::number(waitBoundMs));
        updater.setProcessEnvironment(environment);
        updater.start(program, arguments);
        EXPECT_TRUE(updater.waitForFinished(30000));
        return updater.exitCode();
    }

    QString Log() const { return QString::fromUtf8(ReadBytes(Home + QStringLiteral("Documents/WUPDATE.LOG"))); }
    static int ModeOf(const QString& path) { return int(QFileInfo(path).permissions()); }

    QTemporaryDir Root;
    QString App, Temp, Home, Marker;
    QByteArray NewScript;
    QProcess Waited;
};

TEST_F(Updater, ReplacesAfterTheProgramEndedStartsItAndRemovesTheTempFolder)
{
    const qint64 pid = StartWaited(QStringLiteral("0.3"));
    const QFile::Permissions oldMode = QFileInfo(App + QStringLiteral("wirelook")).permissions();
    EXPECT_EQ(RunUpdater({QString::number(pid), QStringLiteral("L"), App + QStringLiteral("wirelook"), QStringLiteral("-a b"), Temp, QStringLiteral("wirelook")}), 0);
    // The updater returned only after the program had ended.
    EXPECT_TRUE(Waited.waitForFinished(1000));
    EXPECT_EQ(ReadBytes(App + QStringLiteral("wirelook")), NewScript);
    EXPECT_EQ(QFileInfo(App + QStringLiteral("wirelook")).permissions(), oldMode);
    // The old mode allows the owner to run it: the started script leaves its marker.
    EXPECT_TRUE(PumpUntil([&] { return QFile::exists(Marker); }, 5000));
    EXPECT_EQ(ReadBytes(Marker), "started -a b in " + QDir(App).canonicalPath().toUtf8() + "\n");
    EXPECT_FALSE(QFileInfo::exists(Temp));
    EXPECT_TRUE(Log().contains(QStringLiteral("replaced ")));
    EXPECT_EQ(QDir(App).entryList(QDir::Files | QDir::Hidden), (QStringList{"sleeper", "wirelook"})) << "no temporary file stays";
}

struct THandOffCase {
    const char* Name;
    bool Owned;     // the folder carries the engine's owner marker
    bool Gone;      // the folder is removed at the end
};

// The updater removes what was placed for it: its own copy, the components and the marker.
// Anything else in the folder stays, and with it the folder; a folder that is not its own
// stays even when nothing is left in it.
TEST_F(Updater, RemovesOnlyWhatWasPlacedForIt)
{
    const std::vector<THandOffCase> cases = {
        {"own folder", true, true},
        {"own folder with another file", true, false},
        {"a folder of the user", false, false},
        {"a folder of the user with another file", false, false},
    };
    for (const THandOffCase& test : cases) {
        const bool another = QByteArray(test.Name).contains("another");
        QDir(Temp).removeRecursively();
        WriteBytes(Temp + QStringLiteral("wirelook"), NewScript);
        WriteBytes(Temp + QStringLiteral("upd.exe"), "updater");
        if (test.Owned)
            WriteBytes(Temp + QStringLiteral("upd.owned"), QByteArray());
        if (another)
            WriteBytes(Temp + QStringLiteral("keep.txt"), "unrelated");
        const qint64 pid = StartWaited(QStringLiteral("0.1"));
        EXPECT_EQ(RunUpdater({QString::number(pid), QStringLiteral("X"), QStringLiteral("null"), QStringLiteral(" "), Temp, QStringLiteral("wirelook")}), 0)
            << test.Name;
        Waited.waitForFinished(3000);
        EXPECT_EQ(ReadBytes(App + QStringLiteral("wirelook")), NewScript) << test.Name;
        EXPECT_EQ(QFileInfo::exists(Temp), !test.Gone) << test.Name;
        if (!test.Gone) {
            EXPECT_EQ(QDir(Temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      another ? QStringList{QStringLiteral("keep.txt")} : QStringList())
                << test.Name;
        }
        WriteBytes(App + QStringLiteral("wirelook"), "old program");
    }
}

// Handed the program's own folder, the updater replaces nothing by removing it: the component
// there is the program file itself.
TEST_F(Updater, TheProgramsFolderAsTheTemporaryFolderKeepsTheProgram)
{
    WriteBytes(App + QStringLiteral("wirelook"), NewScript);
    WriteBytes(App + QStringLiteral("upd.exe"), "updater");
    WriteBytes(App + QStringLiteral("keep.txt"), "unrelated");
    const qint64 pid = StartWaited(QStringLiteral("0.1"));
    EXPECT_EQ(RunUpdater({QString::number(pid), QStringLiteral("X"), App + QStringLiteral("wirelook"), QStringLiteral(" "), App, QStringLiteral("wirelook")}), 0);
    EXPECT_EQ(ReadBytes(App + QStringLiteral("wirelook")), NewScript);
    EXPECT_TRUE(PumpUntil([&] { return QFile::exists(Marker); }, 5000));
    EXPECT_EQ(QDir(App).entryList(QDir::Files | QDir::Hidden), (QStringList{"keep.txt", "sleeper", "wirelook"}));
}

struct TEngineHandOffCase {
    const char* Name;
    bool UseWinTempDir;
    bool TargetIsProgramFolder; // the component's targetdir is the program's folder, else none
    bool Stale;                 // the hand-off folder holds an old file of the component's name
};

// The whole hand-off: the engine downloads the program, unpacks the updater and starts it
// (recorded here, then run as the shell would, waiting for a stand-in of the program); the
// updater replaces the program and starts it. An unrelated file in the hand-off folder and in
// the program's folder survives, in both temporary-folder modes; with TempDirectory "." the
// folder handed over is the current one, as an absolute path. A component whose target folder
// is the program's folder still lands in the hand-off folder, over a stale file of its name
// there, so the updater places the new one.
TEST_F(Updater, TheEngineHandsOverAndTheUpdateCompletes)
{
    const QString start = QDir::currentPath();
    qputenv("HOME", Home.toUtf8());
    auto shell = std::make_shared<RecordingShellService>();
    const std::shared_ptr<ShellService> previousShell = SetShellService(shell);
    const QString source = Root.path() + QStringLiteral("/source/");
    WriteBytes(source + QStringLiteral("wirelook"), NewScript);
    const std::vector<TEngineHandOffCase> cases = {
        {"the run's own temporary folder", true, false, false},
        {"TempDirectory \".\"", false, false, false},
        {"TempDirectory \".\", the program's folder as target, a stale component", false, true, true},
        {"the run's own temporary folder, the program's folder as target, a stale component", true, true, true},
    };
    for (const TEngineHandOffCase& test : cases) {
        WriteBytes(source + QStringLiteral("Wirelook.INF"),
                   "[update]\r\nunconditional=1\r\n[application]\r\nappupdate=1\r\nappname=" + App.toUtf8() +
                       "wirelook\r\nappcomps=wirelook\r\n[files]\r\ncount=1\r\n[file1]\r\nurl=" + source.toUtf8() + "wirelook\r\n" +
                       (test.TargetIsProgramFolder ? "targetdir=" + App.toUtf8() + "\r\n" : QByteArray()));
        shell->Starts.clear();
        QFile::remove(Marker);
        WriteBytes(App + QStringLiteral("wirelook"), "old program");
        WriteBytes(App + QStringLiteral("keep.txt"), "unrelated");
        QString handOff = test.UseWinTempDir ? TempFolder() : Root.path() + QStringLiteral("/handoff/");
        WriteBytes(handOff + QStringLiteral("keep.txt"), "unrelated");
        if (!test.UseWinTempDir)
            handOff = QDir(handOff).canonicalPath() + u'/';
        if (test.Stale)
            WriteBytes(handOff + QStringLiteral("wirelook"), "stale program");
        QDir::setCurrent(handOff);

        TNetUpdate engine(nullptr);
        TStatusRecorder recorder(engine);
        engine.SetUpdateType(fileUpdate);
        engine.SetUpdateUpdate(wuuSilent);
        engine.SetUseWinTempDir(test.UseWinTempDir);
        engine.SetURL(source + QStringLiteral("Wirelook.INF"));
        engine.OnAppRestart = [](TObject*, bool& allow) { allow = true; };
        int closes = 0;
        engine.OnAppDoClose = [&](TObject*) { ++closes; };
        engine.DoUpdate(false);
        QDir::setCurrent(start);
        ASSERT_EQ(closes, 1) << test.Name << "\n" << recorder.Dump().toStdString();
        ASSERT_EQ(shell->Starts.size(), 1u) << test.Name;
        EXPECT_EQ(shell->Starts[0].Program, handOff + QStringLiteral("upd.exe")) << test.Name;
        QStringList arguments = SplitCommandLine(shell->Starts[0].Parameters);
        ASSERT_EQ(arguments.size(), 6) << shell->Starts[0].Parameters.toStdString();
        EXPECT_EQ(arguments[4], handOff) << test.Name;
        arguments[0] = QString::number(StartWaited(QStringLiteral("0.2")));

        EXPECT_EQ(RunUpdater(arguments, 0, shell->Starts[0].Program), 0) << test.Name;
        Waited.waitForFinished(3000);
        EXPECT_EQ(ReadBytes(App + QStringLiteral("wirelook")), NewScript) << test.Name;
        EXPECT_TRUE(PumpUntil([&] { return QFile::exists(Marker); }, 5000)) << test.Name;
        EXPECT_EQ(ReadBytes(App + QStringLiteral("keep.txt")), QByteArray("unrelated")) << test.Name;
        EXPECT_EQ(ReadBytes(handOff + QStringLiteral("keep.txt")), QByteArray("unrelated")) << test.Name;
        for (const char* placed : {"upd.exe", "upd.owned", "wirelook", "wusetup.cab"})
            EXPECT_FALSE(QFileInfo::exists(handOff + QString::fromLatin1(placed))) << test.Name << " " << placed;
        QFile::remove(handOff + QStringLiteral("keep.txt"));
    }
    SetShellService(previousShell);
}

TEST_F(Updater, LogsWhereTheProgramLogs)
{
    // The program's folder stands for {APP} in any case, "\\" separates folders.
    WriteBytes(Home + QStringLiteral("Documents/WUPDATE.INI"), "[CONFIG]\r\nLOGFILENAME={App}\\update.log\r\n");
    const qint64 pid = StartWaited(QStringLiteral("0.1"));
    EXPECT_EQ(RunUpdater({QString::number(pid), QStringLiteral("L"), QStringLiteral("null"), QStringLiteral(" "), Temp, QStringLiteral("wirelook")}), 0);
    EXPECT_TRUE(QString::fromUtf8(ReadBytes(App + QStringLiteral("update.log"))).contains(QStringLiteral("replaced ")));
    EXPECT_TRUE(Log().isEmpty());
}

TEST_F(Updater, NullStartsNothingAndReplacesInTheWaitingProgramsFolder)
{
    const qint64 pid = StartWaited(QStringLiteral("0.3"));
    EXPECT_EQ(RunUpdater({QString::number(pid), QStringLiteral("X"), QStringLiteral("null"), QStringLiteral(" "), Temp, QStringLiteral("wirelook")}), 0);
    EXPECT_EQ(ReadBytes(App + QStringLiteral("wirelook")), NewScript);
    EXPECT_FALSE(QFile::exists(Marker));
    EXPECT_FALSE(QFileInfo::exists(Temp));
    // "X" writes no log.
    EXPECT_TRUE(Log().isEmpty());
}

TEST_F(Updater, AProgramThatOutlivesTheBoundChangesNothing)
{
    const qint64 pid = StartWaited(QStringLiteral("30"));
    EXPECT_NE(RunUpdater({QString::number(pid), QStringLiteral("L"), App + QStringLiteral("wirelook"), QStringLiteral(" "), Temp, QStringLiteral("wirelook")}, 300), 0);
    EXPECT_EQ(ReadBytes(App + QStringLiteral("wirelook")), QByteArray("old program"));
    EXPECT_FALSE(QFile::exists(Marker));
    EXPECT_TRUE(Log().contains(QStringLiteral("did not end")));
}

TEST_F(Updater, ComponentsThatAreNoBareFileNameAreRefused)
{
    WriteBytes(Root.path() + QStringLiteral("/outside"), "outside");
    const qint64 pid = StartWaited(QStringLiteral("0.1"));
    const QStringList before = QDir(App).entryList(QDir::Files);
    EXPECT_NE(RunUpdater({QString::number(pid), QStringLiteral("L"), QStringLiteral("null"), QStringLiteral(" "), Temp,
                          QStringLiteral("../../.profile,a/b;/x"), QStringLiteral(".."), QStringLiteral("../outside")}),
              0);
    EXPECT_EQ(QDir(App).entryList(QDir::Files), before);
    EXPECT_EQ(ReadBytes(App + QStringLiteral("wirelook")), QByteArray("old program"));
    for (const char* name : {"../../.profile", "a/b", "/x", "../outside"})
        EXPECT_TRUE(Log().contains(QStringLiteral("refused component ") + QString::fromUtf8(name))) << name << "\n" << Log().toStdString();
}

TEST_F(Updater, AGarbledCommandLineReplacesNothing)
{
    const QString pid = QString::number(StartWaited(QStringLiteral("0.1")));
    const QString app = App + QStringLiteral("wirelook");
    const std::vector<QStringList> cases = {
        {},
        {pid, QStringLiteral("X"), app, QStringLiteral(" ")},
        {QStringLiteral("abc"), QStringLiteral("X"), app, QStringLiteral(" "), Temp, QStringLiteral("wirelook")},
        {QStringLiteral("-5"), QStringLiteral("X"), app, QStringLiteral(" "), Temp, QStringLiteral("wirelook")},
        {pid, QStringLiteral("Q"), app, QStringLiteral(" "), Temp, QStringLiteral("wirelook")},
        {pid, QStringLiteral("X"), QStringLiteral("wirelook"), QStringLiteral(" "), Temp, QStringLiteral("wirelook")},
        {pid, QStringLiteral("X"), app, QStringLiteral(" "), Root.path() + QStringLiteral("/missing/"), QStringLiteral("wirelook")},
        {pid, QStringLiteral("X"), app, QStringLiteral(" "), QStringLiteral("relative/"), QStringLiteral("wirelook")},
    };
    for (const QStringList& arguments : cases) {
        EXPECT_EQ(RunUpdater(arguments), 2) << arguments.join(u'|').toStdString();
        EXPECT_EQ(ReadBytes(app), QByteArray("old program")) << arguments.join(u'|').toStdString();
        EXPECT_TRUE(QFileInfo::exists(Temp));
    }
    EXPECT_FALSE(QFile::exists(Marker));
}

} // namespace
