// The updater program "upd.exe", on its own and as the engine hands it over: a real child
// process stands for the program that must end first, and a script stands for the program
// started afterwards.
#include "update/UpdateTestSupport.h"

#include "platform/core/Application.h"
#include "platform/gui/StdCtrls.h"
#include "platform/os/Process.h"
#include "platform/os/Shell.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/Classes.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>

#include <map>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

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
        if (Shell) {
            SetShellService(PreviousShell);
            QDir::setCurrent(StartFolder);
        }
    }

    // The engine's starts are recorded in place of the shell's, with HOME in the test's
    // folder; the shell and the current folder come back when the test ends.
    RecordingShellService& RecordShellStarts()
    {
        StartFolder = QDir::currentPath();
        qputenv("HOME", Home.toUtf8());
        Shell = std::make_shared<RecordingShellService>();
        PreviousShell = SetShellService(Shell);
        return *Shell;
    }

    // Runs the engine in folder as the current one until it starts the updater and asks the
    // program to close, then runs the updater it started, as the shell would, with a stand-in
    // of the program to wait for, and checks that the update completed: the new program is in
    // place and started, and nothing the run placed stays in the folder handed over.
    // arguments: the command line the engine gave.
    void UpdateThroughTheUpdater(TNetUpdate& engine, const TStatusRecorder& recorder, const QString& folder,
                                 const QString& handOff, const char* name, QStringList& arguments)
    {
        engine.OnAppRestart = [](TObject*, bool& allow) { allow = true; };
        int closes = 0;
        engine.OnAppDoClose = [&](TObject*) { ++closes; };
        QDir::setCurrent(folder);
        engine.DoUpdate(false);
        QDir::setCurrent(StartFolder);
        ASSERT_EQ(closes, 1) << name << "\n" << recorder.Dump().toStdString();
        ASSERT_EQ(Shell->Starts.size(), 1u) << name;
        EXPECT_EQ(Shell->Starts[0].Program, handOff + QStringLiteral("upd.exe")) << name;
        arguments = SplitCommandLine(Shell->Starts[0].Parameters);
        ASSERT_EQ(arguments.size(), 6) << Shell->Starts[0].Parameters.toStdString();
        EXPECT_EQ(arguments[4], handOff) << name;
        arguments[0] = QString::number(StartWaited(QStringLiteral("0.2")));
        EXPECT_EQ(HandRecordOver(handOff, arguments[0].toLongLong()), QByteArrayList{"wirelook"}) << name;

        EXPECT_EQ(RunUpdater(arguments, 0, Shell->Starts[0].Program), 0) << name;
        Waited.waitForFinished(3000);
        EXPECT_EQ(ReadBytes(App + QStringLiteral("wirelook")), NewScript) << name;
        EXPECT_TRUE(PumpUntil([&] { return QFile::exists(Marker); }, 5000)) << name;
        for (const char* placed : {"upd.exe", "upd.owned", "upd.placed", "wirelook", "wusetup.cab"})
            EXPECT_FALSE(QFileInfo::exists(handOff + QString::fromLatin1(placed))) << name << " " << placed;
    }

    // Starts the process the updater waits for: a copy of sleep standing in the app folder,
    // so procfs names that folder as the waiting program's. With "null" as the application
    // the updater reads that folder when it starts, so there the process lives a second, long
    // enough for a slow (sanitized, loaded) start.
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
    int RunUpdater(const QStringList& arguments, int waitBoundMs = 0, const QString& program = QStringLiteral(WIRELOOK_UPDATER_EXECUTABLE),
                   const QProcessEnvironment& extra = {})
    {
        QProcess updater;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& key : extra.keys())
            environment.insert(key, extra.value(key));
        environment.insert(QStringLiteral("HOME"), Home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Home + QStringLiteral(".config"));
        if (waitBoundMs > 0)
            environment.insert(QStringLiteral("WIRELOOK_TEST_UPDATER_WAIT_MS"), QString::number(waitBoundMs));
        updater.setProcessEnvironment(environment);
        updater.start(program, arguments);
        EXPECT_TRUE(updater.waitForFinished(30000));
        return updater.exitCode();
    }

    // The engine's record of the components it downloaded into folder, written by the
    // program pid: each name with the device, inode, size and SHA-256 digest of the file that
    // lies there now (no bytes for anything but a regular file).
    static void WriteRecord(const QString& folder, qint64 pid, const QByteArrayList& names)
    {
        QByteArray text = QByteArray::number(pid) + '\n';
        for (const QByteArray& name : names) {
            struct stat info {};
            if (::lstat((QFile::encodeName(folder) + name).constData(), &info) != 0)
                info = {};
            const QByteArray bytes = S_ISREG(info.st_mode) ? ReadBytes(folder + QFile::decodeName(name)) : QByteArray();
            text += QByteArray::number(qulonglong(info.st_dev)) + ' ' + QByteArray::number(qulonglong(info.st_ino)) + ' ' +
                    QByteArray::number(bytes.size()) + ' ' + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + ' ' +
                    name + '\n';
        }
        WriteBytes(folder + QStringLiteral("upd.placed"), text);
    }

    // The record the engine wrote in folder, handed to the stand-in that the updater waits
    // for in place of this process: its first line, this process's id, becomes pid. The
    // names the record holds.
    static QByteArrayList HandRecordOver(const QString& folder, qint64 pid)
    {
        QByteArrayList lines = ReadBytes(folder + QStringLiteral("upd.placed")).split('\n');
        EXPECT_EQ(lines.value(0), QByteArray::number(QCoreApplication::applicationPid()));
        EXPECT_TRUE(lines.size() >= 2 && lines.back().isEmpty()) << "each line ends with a line break";
        lines[0] = QByteArray::number(pid);
        WriteBytes(folder + QStringLiteral("upd.placed"), lines.join('\n'));
        // Each component's line ends with its name, after its device, inode, size and digest.
        QByteArrayList names;
        for (const QByteArray& line : lines.mid(1, lines.size() - 2))
            names.append(line.split(' ').mid(4).join(' '));
        return names;
    }

    QString Log() const { return QString::fromUtf8(ReadBytes(Home + QStringLiteral("Documents/WUPDATE.LOG"))); }

    // Files named by their bytes, which need not be UTF-8.
    static void WriteRaw(const QByteArray& path, const QByteArray& bytes)
    {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0755);
        ASSERT_GE(fd, 0) << path.toStdString();
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
    }
    // Removes folder and all it holds (QTemporaryDir cannot: it names them by decoded names).
    static void RemoveRaw(const QByteArray& folder)
    {
        ::nftw(folder.constData(), [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); }, 16, FTW_DEPTH | FTW_PHYS);
    }
    static QByteArray ReadRaw(const QByteArray& path)
    {
        QByteArray bytes;
        const int fd = ::open(path.constData(), O_RDONLY);
        char buffer[4096];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, n);
        if (fd >= 0)
            ::close(fd);
        return bytes;
    }
    static int ModeOf(const QString& path) { return int(QFileInfo(path).permissions()); }

    QTemporaryDir Root;
    QString App, Temp, Home, Marker;
    QByteArray NewScript;
    QProcess Waited;
    std::shared_ptr<RecordingShellService> Shell;
    std::shared_ptr<ShellService> PreviousShell;
    QString StartFolder;
};

TEST_F(Updater, ReplacesAfterTheProgramEndedStartsItAndRemovesTheTempFolder)
{
    const qint64 pid = StartWaited(QStringLiteral("0.3"));
    WriteRecord(Temp, pid, {"wirelook"});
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

// Where process descriptors are not to be had, the updater still waits for the program's
// end, then replaces and starts it.
TEST_F(Updater, WaitsForTheProgramWithoutProcessDescriptors)
{
    const qint64 pid = StartWaited(QStringLiteral("0.3"));
    WriteRecord(Temp, pid, {"wirelook"});
    QProcessEnvironment preload;
    preload.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(WIRELOOK_NO_PIDFD_PRELOAD));
    preload.insert(QStringLiteral("ASAN_OPTIONS"), qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":verify_asan_link_order=0"));
    EXPECT_EQ(RunUpdater({QString::number(pid), QStringLiteral("L"), App + QStringLiteral("wirelook"), QStringLiteral("-a b"), Temp, QStringLiteral("wirelook")},
                         0, QStringLiteral(WIRELOOK_UPDATER_EXECUTABLE), preload),
              0);
    EXPECT_TRUE(Waited.waitForFinished(1000));
    EXPECT_EQ(ReadBytes(App + QStringLiteral("wirelook")), NewScript);
    EXPECT_TRUE(PumpUntil([&] { return QFile::exists(Marker); }, 5000));
}

struct THandOffCase {
    const char* Name;
    bool Owned;     // the folder carries the engine's owner marker
    bool Gone;      // the folder is removed at the end
};

// The updater removes what was placed for it: its own copy, the components, the record and
// the marker.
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
        const qint64 pid = StartWaited(QStringLiteral("1"));
        WriteRecord(Temp, pid, {"wirelook"});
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
    WriteRecord(App, pid, {"wirelook"});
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
    RecordingShellService& shell = RecordShellStarts();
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
        shell.Starts.clear();
        QFile::remove(Marker);
        WriteBytes(App + QStringLiteral("wirelook"), "old program");
        WriteBytes(App + QStringLiteral("keep.txt"), "unrelated");
        QString handOff = test.UseWinTempDir ? TempFolder() : Root.path() + QStringLiteral("/handoff/");
        WriteBytes(handOff + QStringLiteral("keep.txt"), "unrelated");
        if (!test.UseWinTempDir)
            handOff = QDir(handOff).canonicalPath() + u'/';
        if (test.Stale)
            WriteBytes(handOff + QStringLiteral("wirelook"), "stale program");

        TNetUpdate engine(nullptr);
        TStatusRecorder recorder(engine);
        engine.SetUpdateType(fileUpdate);
        engine.SetUpdateUpdate(wuuSilent);
        engine.SetUseWinTempDir(test.UseWinTempDir);
        engine.SetURL(source + QStringLiteral("Wirelook.INF"));
        QStringList arguments;
        UpdateThroughTheUpdater(engine, recorder, handOff, handOff, test.Name, arguments);
        EXPECT_EQ(ReadBytes(App + QStringLiteral("keep.txt")), QByteArray("unrelated")) << test.Name;
        EXPECT_EQ(ReadBytes(handOff + QStringLiteral("keep.txt")), QByteArray("unrelated")) << test.Name;
        QFile::remove(handOff + QStringLiteral("keep.txt"));
    }
}

// Installed where this user cannot write (as "nobody" in front of a folder of root's, or as
// root behind a read-only mount), the restart is refused before the program ends: no updater
// starts, the program's file stays, and the stop box, the status and the log (logging off) name
// the folder. Handed the same job, the updater would replace nothing there: it meets the same
// test first. Runs in the restart sandbox, where the rest of these tests show that a folder
// this user can write still takes the update end to end.
TEST_F(Updater, ARestartIntoAFolderThisUserCannotWriteLeavesTheProgramRunning)
{
    TUnwritableFolder installed;
    if (installed.Path.isEmpty())
        GTEST_SKIP() << "needs the restart sandbox (a folder this user cannot write)";
    RecordingShellService& shell = RecordShellStarts();
    auto boxes = std::dynamic_pointer_cast<ScriptedMessageBoxService>(CurrentMessageBoxService());
    ASSERT_TRUE(boxes);
    boxes->Clear();
    const QString source = Root.path() + QStringLiteral("/source/");
    WriteBytes(source + QStringLiteral("wirelook"), NewScript);
    WriteBytes(source + QStringLiteral("Wirelook.INF"), "[update]\r\nunconditional=1\r\n[application]\r\nappupdate=1\r\nappname=" +
                                                            installed.Path.toUtf8() + "wirelook\r\nappcomps=wirelook\r\n[files]\r\ncount=1\r\n[file1]\r\nurl=" +
                                                            source.toUtf8() + "wirelook\r\n");
    TNetUpdate engine(nullptr);
    TStatusRecorder recorder(engine);
    engine.SetUpdateType(fileUpdate);
    engine.SetUpdateUpdate(wuuSilent);
    engine.SetURL(source + QStringLiteral("Wirelook.INF"));
    engine.OnAppRestart = [](TObject*, bool& allow) { allow = true; };
    int closes = 0;
    engine.OnAppDoClose = [&](TObject*) { ++closes; };
    engine.DoUpdate(false);
    const QString why = QStringLiteral("Failed to spawn updater process : the folder ") + installed.Path + QStringLiteral(" cannot be written (") +
                        installed.Reason + QStringLiteral("); the update is not applied");
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(shell.Starts.empty());
    EXPECT_EQ(engine.RestartError(), why);
    ASSERT_EQ(boxes->Calls().size(), 1u);
    EXPECT_EQ(boxes->Calls()[0].Text, why);
    EXPECT_EQ(boxes->Calls()[0].Flags, MB_OK | MB_ICONSTOP);
    EXPECT_TRUE(recorder.Has(why)) << recorder.Dump().toStdString();
    EXPECT_TRUE(Log().contains(why)) << Log().toStdString();
    EXPECT_FALSE(engine.AppNeedsRestart());
    EXPECT_EQ(ReadBytes(installed.Path + QStringLiteral("wirelook")), QByteArray("old program"));
    boxes->Clear();

    const qint64 pid = StartWaited(QStringLiteral("0.1"));
    WriteRecord(Temp, pid, {"wirelook"});
    EXPECT_EQ(RunUpdater({QString::number(pid), QStringLiteral("L"), installed.Path + QStringLiteral("wirelook"), QStringLiteral(" "), Temp, QStringLiteral("wirelook")}), 1);
    EXPECT_EQ(ReadBytes(installed.Path + QStringLiteral("wirelook")), QByteArray("old program"));
    EXPECT_TRUE(Log().contains(QStringLiteral("cannot replace ") + installed.Path + QStringLiteral("wirelook : ") + installed.Reason)) << Log().toStdString();
}

// A listed component that the run did not download is left alone: in a folder the user named,
// a file of its name is the user's, and it neither replaces the program's file nor goes.
TEST_F(Updater, ReplacesAndRemovesOnlyTheComponentsThisRunPlaced)
{
    QFile::remove(Temp + QStringLiteral("upd.owned"));
    WriteBytes(Temp + QStringLiteral("upd.exe"), "updater");
    WriteBytes(Temp + QStringLiteral("libx.so"), "the user's libx");
    WriteBytes(App + QStringLiteral("libx.so"), "the program's libx");
    const qint64 pid = StartWaited(QStringLiteral("1"));
    WriteRecord(Temp, pid, {"wirelook"});
    EXPECT_EQ(RunUpdater({QString::number(pid), QStringLiteral("L"), QStringLiteral("null"), QStringLiteral(" "), Temp, QStringLiteral("wirelook,libx.so")}), 0);
    EXPECT_EQ(ReadBytes(App + QStringLiteral("wirelook")), NewScript);
    EXPECT_EQ(ReadBytes(App + QStringLiteral("libx.so")), QByteArray("the program's libx"));
    EXPECT_EQ(ReadBytes(Temp + QStringLiteral("libx.so")), QByteArray("the user's libx"));
    EXPECT_EQ(QDir(Temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("libx.so")});
    EXPECT_TRUE(Log().contains(QStringLiteral("left libx.so : not placed in this run"))) << Log().toStdString();
}

// Without a record of the waiting program's run the updater cannot tell the run's files from
// the user's: it replaces and removes nothing, and starts the program again as it was.
TEST_F(Updater, WithoutARecordOfThisRunNothingIsReplacedOrRemoved)
{
    struct TRecordCase {
        const char* Name;
        QByteArray Record; // "{pid}" stands for the waiting program's id; null: no record
    };
    const std::vector<TRecordCase> cases = {
        {"no record", QByteArray()},
        {"another program's record", "1\nwirelook\n"},
        {"a record cut short", "{pid}\nwirelook"},
        {"a record without an id", "wirelook\n"},
    };
    WriteBytes(App + QStringLiteral("wirelook"), NewScript);
    for (const TRecordCase& test : cases) {
        QFile::remove(Marker);
        QFile::remove(Temp + QStringLiteral("upd.placed"));
        WriteBytes(Temp + QStringLiteral("wirelook"), "new program");
        WriteBytes(Temp + QStringLiteral("upd.exe"), "updater");
        const qint64 pid = StartWaited(QStringLiteral("0.1"));
        QStringList expected{QStringLiteral("upd.exe"), QStringLiteral("upd.owned"), QStringLiteral("wirelook")};
        if (!test.Record.isNull()) {
            WriteBytes(Temp + QStringLiteral("upd.placed"), QByteArray(test.Record).replace("{pid}", QByteArray::number(pid)));
            expected.insert(2, QStringLiteral("upd.placed"));
        }
        EXPECT_EQ(RunUpdater({QString::number(pid), QStringLiteral("L"), App + QStringLiteral("wirelook"), QStringLiteral(" "), Temp, QStringLiteral("wirelook")}), 5)
            << test.Name;
        Waited.waitForFinished(3000);
        EXPECT_EQ(ReadBytes(App + QStringLiteral("wirelook")), NewScript) << test.Name;
        EXPECT_EQ(ReadBytes(Temp + QStringLiteral("wirelook")), QByteArray("new program")) << test.Name;
        EXPECT_EQ(QDir(Temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), expected) << test.Name;
        EXPECT_TRUE(PumpUntil([&] { return QFile::exists(Marker); }, 5000)) << test.Name << ": the program starts again";
    }
    EXPECT_TRUE(Log().contains(QStringLiteral("no record of the files this run placed"))) << Log().toStdString();
}

struct TUsersFolderCase {
    const char* Name;
    bool UseWinTempDir;
};

// A run whose TempDirectory holds files of the user's named like listed components that the
// run does not download (one it finds current, one the list only names) and like the control
// file and the what's-new and licence texts. The run reads the served texts, the updater
// places the component the run downloaded, and the user's files and the program's files of
// the other components' names stay byte for byte as they were; the same in the run's own
// temporary folder.
TEST_F(Updater, TheUsersFilesInTheTemporaryFolderStayAsTheyWere)
{
    RecordingShellService& shell = RecordShellStarts();
    const QString source = Root.path() + QStringLiteral("/source/");
    const QString users = Root.path() + QStringLiteral("/users/");
    WriteBytes(source + QStringLiteral("wirelook"), NewScript);
    WriteBytes(source + QStringLiteral("libx.so"), "the served libx");
    WriteBytes(source + QStringLiteral("news.txt"), "the served news");
    WriteBytes(source + QStringLiteral("licence.txt"), "the served licence");
    TServerProcess server(QStringLiteral("/usr/bin/python3"), {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", source},
                          QStringLiteral("port (\\d+)"));
    ASSERT_NE(server.Port, 0) << server.Output().toStdString();
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.Port) + "/";
    const QByteArray programLibx = "the program's libx";
    WriteBytes(source + QStringLiteral("Wirelook.INF"),
               "[update]\r\nunconditional=1\r\n[whatsnew]\r\nfile=" + url + "news.txt\r\n[eula]\r\nfile=" + url +
                   "licence.txt\r\n[application]\r\nappupdate=1\r\nappname=" + App.toUtf8() +
                   "wirelook\r\nappcomps=wirelook,libx.so,libz.so\r\n[files]\r\ncount=2\r\n[file1]\r\nurl=" + url +
                   "wirelook\r\n[file2]\r\nurl=" + url + "libx.so\r\nlocalversion=" + App.toUtf8() + "libx.so\r\nnewsize=" +
                   QByteArray::number(programLibx.size()) + "\r\n");
    const std::map<QString, QByteArray> usersFiles = {
        {QStringLiteral("Wirelook.INF"), "the user's control file"}, {QStringLiteral("libx.so"), "the user's libx"},
        {QStringLiteral("libz.so"), "the user's libz"},             {QStringLiteral("licence.txt"), "the user's licence"},
        {QStringLiteral("news.txt"), "the user's news"},
    };
    const std::vector<TUsersFolderCase> cases = {
        {"TempDirectory named by the caller", false},
        {"the run's own temporary folder", true},
    };
    for (const TUsersFolderCase& test : cases) {
        shell.Starts.clear();
        QFile::remove(Marker);
        WriteBytes(App + QStringLiteral("wirelook"), "old program");
        WriteBytes(App + QStringLiteral("libx.so"), programLibx);
        WriteBytes(App + QStringLiteral("libz.so"), "the program's libz");
        for (const auto& [name, bytes] : usersFiles)
            WriteBytes(users + name, bytes);
        const QString handOff = test.UseWinTempDir ? TempFolder() : users;
        // The process's own temporary folder stays for the tests after this one.
        WriteBytes(TempFolder() + QStringLiteral("keep.txt"), "unrelated");

        TNetUpdate engine(nullptr);
        TStatusRecorder recorder(engine);
        engine.SetUpdateUpdate(wuuSilent);
        engine.SetUseWinTempDir(test.UseWinTempDir);
        engine.SetTempDirectory(users);
        engine.SetURL(QString::fromUtf8(url) + QStringLiteral("Wirelook.INF"));
        QString news;
        QString licence;
        engine.OnDownloadedWhatsNew = [&](TObject*, TStrings* text, int&) { news = text->Text(); };
        engine.OnDownloadedEULA = [&](TObject*, TStrings* text, int&) { licence = text->Text(); };
        OnNextModal([](TForm* form) {
            form->findChild<TRadioButton*>(QStringLiteral("AcceptButton"))->SetChecked(true);
            form->findChild<TButton*>(QStringLiteral("OKButton"))->Click();
        });
        QStringList arguments;
        UpdateThroughTheUpdater(engine, recorder, users, handOff, test.Name, arguments);
        EXPECT_EQ(news.trimmed(), QStringLiteral("the served news")) << test.Name;
        EXPECT_EQ(licence.trimmed(), QStringLiteral("the served licence")) << test.Name;
        EXPECT_TRUE(recorder.Has(QStringLiteral("No new version found"), 0, 0)) << test.Name << ": libx.so is current";
        EXPECT_EQ(arguments.value(5), QStringLiteral("wirelook,libx.so,libz.so")) << test.Name;
        EXPECT_EQ(ReadBytes(App + QStringLiteral("libx.so")), programLibx) << test.Name;
        EXPECT_EQ(ReadBytes(App + QStringLiteral("libz.so")), QByteArray("the program's libz")) << test.Name;
        QStringList names;
        for (const auto& [name, bytes] : usersFiles) {
            names.append(name);
            EXPECT_EQ(ReadBytes(users + name), bytes) << test.Name << " " << name.toStdString();
        }
        // Nothing of the run stays in the user's folder or in the folder handed over.
        EXPECT_EQ(QDir(users).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), names) << test.Name;
        EXPECT_TRUE(FilesMatching(handOff, QStringLiteral("WUPD*.tmp")).isEmpty()) << test.Name;
        QFile::remove(TempFolder() + QStringLiteral("keep.txt"));
    }
}

// A listed file lands under the name of the list's URL, the last part of its path without a
// query or fragment, whatever URL OnBeforeFileDownload leaves; that file is what the record
// names and what the updater puts in place. The caller's TempDirectory holds a file of the
// user's of the component's name: the download replaces it there, and the user's file never
// becomes the program.
TEST_F(Updater, AListedFileLandsUnderTheNameOfTheListsURL)
{
    struct TNameCase {
        const char* Name;
        QByteArray ListedPath;  // below the server's root
        QByteArray HandlerPath; // the URL OnBeforeFileDownload leaves; empty: unchanged
    };
    const std::vector<TNameCase> cases = {
        {"the handler points the download elsewhere", "a/wirelook", "b/other"},
        {"a query", "b/wirelook?x=1", ""},
        {"a fragment", "b/wirelook#top", ""},
    };
    RecordingShellService& shell = RecordShellStarts();
    const QString source = Root.path() + QStringLiteral("/source/");
    const QString users = Root.path() + QStringLiteral("/users/");
    WriteBytes(source + QStringLiteral("b/other"), NewScript);
    WriteBytes(source + QStringLiteral("b/wirelook"), NewScript);
    TServerProcess server(QStringLiteral("/usr/bin/python3"), {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", source},
                          QStringLiteral("port (\\d+)"));
    ASSERT_NE(server.Port, 0) << server.Output().toStdString();
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.Port) + "/";
    for (const TNameCase& test : cases) {
        WriteBytes(source + QStringLiteral("Wirelook.INF"),
                   "[update]\r\nunconditional=1\r\n[application]\r\nappupdate=1\r\nappname=" + App.toUtf8() +
                       "wirelook\r\nappcomps=wirelook\r\n[files]\r\ncount=1\r\n[file1]\r\nurl=" + url + test.ListedPath + "\r\n");
        shell.Starts.clear();
        QFile::remove(Marker);
        WriteBytes(App + QStringLiteral("wirelook"), "old program");
        WriteBytes(users + QStringLiteral("wirelook"), "the user's file");

        TNetUpdate engine(nullptr);
        TStatusRecorder recorder(engine);
        engine.SetUpdateUpdate(wuuSilent);
        engine.SetUseWinTempDir(false);
        engine.SetTempDirectory(users);
        engine.SetURL(QString::fromUtf8(url) + QStringLiteral("Wirelook.INF"));
        if (*test.HandlerPath)
            engine.OnBeforeFileDownload = [&](TObject*, int, const QString&, QString& fileUrl) { fileUrl = QString::fromUtf8(url + test.HandlerPath); };
        QStringList arguments;
        UpdateThroughTheUpdater(engine, recorder, users, users, test.Name, arguments);
        // Nothing of the run stays, and nothing landed under another name.
        EXPECT_EQ(QDir(users).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList()) << test.Name;
    }
}

// The caller's TempDirectory may be shared: links planted there under the names of the files
// the engine writes (the record, the cabinet, the updater, a component) are replaced, and the
// files they point to stay byte for byte as they were, through the engine's run and the
// updater's.
TEST_F(Updater, LinksPlantedInTheTemporaryFolderAreNeverWrittenThrough)
{
    RecordingShellService& shell = RecordShellStarts();
    const QString source = Root.path() + QStringLiteral("/source/");
    const QString shared = Root.path() + QStringLiteral("/shared/");
    const QString victims = Root.path() + QStringLiteral("/victims/");
    WriteBytes(source + QStringLiteral("wirelook"), NewScript);
    WriteBytes(source + QStringLiteral("Wirelook.INF"),
               "[update]\r\nunconditional=1\r\n[application]\r\nappupdate=1\r\nappname=" + App.toUtf8() +
                   "wirelook\r\nappcomps=wirelook\r\n[files]\r\ncount=1\r\n[file1]\r\nurl=" + source.toUtf8() + "wirelook\r\n");
    const QStringList planted = {QStringLiteral("upd.placed"), QStringLiteral("wusetup.cab"), QStringLiteral("upd.exe"), QStringLiteral("wirelook")};
    QDir().mkpath(shared);
    for (const QString& name : planted) {
        WriteBytes(victims + name, "the victim's " + name.toUtf8());
        ASSERT_TRUE(QFile::link(victims + name, shared + name)) << name.toStdString();
    }
    shell.Starts.clear();
    TNetUpdate engine(nullptr);
    TStatusRecorder recorder(engine);
    engine.SetUpdateType(fileUpdate);
    engine.SetUpdateUpdate(wuuSilent);
    engine.SetUseWinTempDir(false);
    engine.SetTempDirectory(shared);
    engine.SetURL(source + QStringLiteral("Wirelook.INF"));
    QStringList arguments;
    UpdateThroughTheUpdater(engine, recorder, shared, shared, "planted links", arguments);
    for (const QString& name : planted)
        EXPECT_EQ(ReadBytes(victims + name), "the victim's " + name.toUtf8()) << name.toStdString();
    QStringList names = planted;
    names.sort();
    EXPECT_EQ(QDir(victims).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), names);
}

// What the updater finds at the record's name is its only guide to the run's files: a folder,
// a FIFO or a link there (even to a record of this run) is no record. The updater neither
// dies nor waits: it replaces and removes nothing, starts the program again and says so.
TEST_F(Updater, AnythingButARegularFileAtTheRecordsNameIsNoRecord)
{
    const QString elsewhere = Root.path() + QStringLiteral("/elsewhere/");
    const std::vector<const char*> cases = {"a folder", "a FIFO", "a link to a record of this run"};
    WriteBytes(App + QStringLiteral("wirelook"), NewScript);
    for (const char* name : cases) {
        const std::string test = name;
        QFile::remove(Marker);
        QDir(Temp).removeRecursively();
        WriteBytes(Temp + QStringLiteral("wirelook"), "new program");
        WriteBytes(Temp + QStringLiteral("upd.exe"), "updater");
        const qint64 pid = StartWaited(QStringLiteral("0.1"));
        const QString record = Temp + QStringLiteral("upd.placed");
        if (test == "a folder") {
            ASSERT_TRUE(QDir().mkpath(record));
        } else if (test == "a FIFO") {
            ASSERT_EQ(::mkfifo(QFile::encodeName(record).constData(), 0600), 0);
        } else {
            // A record of this run in every other way, naming the very file in the folder.
            WriteRecord(Temp, pid, {"wirelook"});
            QDir().mkpath(elsewhere);
            QFile::remove(elsewhere + QStringLiteral("upd.placed"));
            ASSERT_TRUE(QFile::rename(record, elsewhere + QStringLiteral("upd.placed")));
            ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("upd.placed"), record));
        }
        EXPECT_EQ(RunUpdater({QString::number(pid), QStringLiteral("L"), App + QStringLiteral("wirelook"), QStringLiteral(" "), Temp, QStringLiteral("wirelook")}), 5)
            << test;
        Waited.waitForFinished(3000);
        EXPECT_EQ(ReadBytes(App + QStringLiteral("wirelook")), NewScript) << test;
        EXPECT_EQ(ReadBytes(Temp + QStringLiteral("wirelook")), QByteArray("new program")) << test;
        EXPECT_EQ(QDir(Temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("upd.exe"), QStringLiteral("upd.placed"), QStringLiteral("wirelook")}))
            << test;
        EXPECT_TRUE(PumpUntil([&] { return QFile::exists(Marker); }, 5000)) << test << ": the program starts again";
    }
}

// Only the file the engine recorded is taken: a recorded component that is no regular file
// (a FIFO is not waited on, the file a link points to is not read as the new program), or
// another file put under its name since, is neither put in place nor removed. The program is
// started again.
TEST_F(Updater, OnlyTheRecordedFileOfAComponentIsTaken)
{
    const QString victim = Root.path() + QStringLiteral("/victim");
    const QString component = Temp + QStringLiteral("wirelook");
    for (const char* name : {"a FIFO", "a link", "another file put in its place"}) {
        const std::string test = name;
        QFile::remove(Marker);
        WriteBytes(App + QStringLiteral("wirelook"), NewScript);
        WriteBytes(victim, "the victim's file");
        QFile::remove(component);
        QFile::remove(Temp + QStringLiteral("upd.owned"));
        if (test == "a FIFO")
            ASSERT_EQ(::mkfifo(QFile::encodeName(component).constData(), 0600), 0);
        else if (test == "a link")
            ASSERT_TRUE(QFile::link(victim, component));
        else
            WriteBytes(component, "the recorded program");
        const qint64 pid = StartWaited(QStringLiteral("0.1"));
        WriteRecord(Temp, pid, {"wirelook"});
        if (test == "another file put in its place") {
            WriteBytes(Temp + QStringLiteral("other"), "another program");
            ASSERT_TRUE(::rename(QFile::encodeName(Temp + QStringLiteral("other")).constData(), QFile::encodeName(component).constData()) == 0);
        }
        EXPECT_EQ(RunUpdater({QString::number(pid), QStringLiteral("L"), App + QStringLiteral("wirelook"), QStringLiteral(" "), Temp, QStringLiteral("wirelook")}), 1)
            << test;
        Waited.waitForFinished(3000);
        EXPECT_EQ(ReadBytes(App + QStringLiteral("wirelook")), NewScript) << test;
        EXPECT_EQ(ReadBytes(victim), QByteArray("the victim's file")) << test;
        if (test == "another file put in its place") {
            EXPECT_EQ(ReadBytes(component), QByteArray("another program")) << test;
        }
        EXPECT_TRUE(PumpUntil([&] { return QFile::exists(Marker); }, 5000)) << test << ": the program starts again";
    }
}

// The recorded components are one set: when one of them cannot be taken (rewritten after the
// hand-off, or its target in the program's folder is a folder or a FIFO, which the engine's
// restart test refuses too), none is replaced, and the program starts again as it was.
TEST_F(Updater, TheComponentsAreReplacedTogetherOrNotAtAll)
{
    enum class TTrouble { None, Rewritten, TargetIsAFolder, TargetIsAFifo };
    struct TSetCase {
        const char* Name;
        TTrouble Trouble;
    };
    const std::vector<TSetCase> cases = {
        {"both as downloaded", TTrouble::None},
        {"the second rewritten after the hand-off", TTrouble::Rewritten},
        {"the second one's target is a FIFO", TTrouble::TargetIsAFifo},
        {"the second one's target is a folder", TTrouble::TargetIsAFolder},
    };
    const QByteArray oldProgram = NewScript + "# old\n";
    for (const TSetCase& test : cases) {
        QFile::remove(Marker);
        QDir(Temp).removeRecursively();
        QFile::remove(App + QStringLiteral("libx.so"));
        WriteBytes(Temp + QStringLiteral("wirelook"), NewScript);
        WriteBytes(Temp + QStringLiteral("libx.so"), "new libx");
        WriteBytes(Temp + QStringLiteral("upd.exe"), "updater");
        WriteBytes(App + QStringLiteral("wirelook"), oldProgram);
        if (test.Trouble == TTrouble::TargetIsAFolder)
            WriteBytes(App + QStringLiteral("libx.so/inside"), "a file of the folder");
        else if (test.Trouble == TTrouble::TargetIsAFifo)
            ASSERT_EQ(::mkfifo(QFile::encodeName(App + QStringLiteral("libx.so")).constData(), 0644), 0);
        else
            WriteBytes(App + QStringLiteral("libx.so"), "old libx");
        const qint64 pid = StartWaited(QStringLiteral("0.2"));
        WriteRecord(Temp, pid, {"wirelook", "libx.so"});
        if (test.Trouble == TTrouble::Rewritten)
            WriteBytes(Temp + QStringLiteral("libx.so"), "the user's libx");
        const bool whole = test.Trouble == TTrouble::None;
        EXPECT_EQ(RunUpdater({QString::number(pid), QStringLiteral("L"), App + QStringLiteral("wirelook"), QStringLiteral(" "), Temp,
                              QStringLiteral("wirelook,libx.so")}),
                  whole ? 0 : 1)
            << test.Name;
        Waited.waitForFinished(3000);
        EXPECT_EQ(ReadBytes(App + QStringLiteral("wirelook")), whole ? NewScript : oldProgram) << test.Name;
        if (test.Trouble == TTrouble::TargetIsAFolder)
            EXPECT_EQ(ReadBytes(App + QStringLiteral("libx.so/inside")), QByteArray("a file of the folder")) << test.Name;
        else if (struct stat info {}; test.Trouble == TTrouble::TargetIsAFifo)
            EXPECT_TRUE(::lstat(QFile::encodeName(App + QStringLiteral("libx.so")).constData(), &info) == 0 && S_ISFIFO(info.st_mode))
                << test.Name << ": the FIFO stays";
        else
            EXPECT_EQ(ReadBytes(App + QStringLiteral("libx.so")), whole ? QByteArray("new libx") : QByteArray("old libx")) << test.Name;
        EXPECT_EQ(Log().contains(QStringLiteral("nothing replaced")), !whole) << test.Name << "\n" << Log().toStdString();
        EXPECT_EQ(QDir(App).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot), (QStringList{"libx.so", "sleeper", "wirelook"}))
            << test.Name << ": no copy is left beside the program";
        EXPECT_TRUE(PumpUntil([&] { return QFile::exists(Marker); }, 5000)) << test.Name << ": the program starts";
        QFile::remove(Home + QStringLiteral("Documents/WUPDATE.LOG"));
    }
}

// A file written under a component's name in the caller's TempDirectory after the download,
// whether before the restart or after the hand-off, and whether rewritten in place, removed
// and made again, or renamed over the download, never becomes the program. Before the
// restart the engine finds it and does not end the program; after the hand-off the updater
// takes only the bytes the run downloaded, leaves the program's file and that file as they
// are and starts the program again.
TEST_F(Updater, OnlyTheBytesTheRunDownloadedBecomeTheProgram)
{
    enum class TWhen { BeforeTheRestart, AfterTheHandOff };
    enum class THow { InPlace, RemovedAndMadeAgain, RenamedOverIt };
    struct TWrittenCase {
        const char* Name;
        TWhen When;
        THow How;
    };
    const std::vector<TWrittenCase> cases = {
        {"rewritten in place before the restart", TWhen::BeforeTheRestart, THow::InPlace},
        {"removed and made again before the restart", TWhen::BeforeTheRestart, THow::RemovedAndMadeAgain},
        {"renamed over it before the restart", TWhen::BeforeTheRestart, THow::RenamedOverIt},
        {"rewritten in place after the hand-off", TWhen::AfterTheHandOff, THow::InPlace},
        {"removed and made again after the hand-off", TWhen::AfterTheHandOff, THow::RemovedAndMadeAgain},
        {"renamed over it after the hand-off", TWhen::AfterTheHandOff, THow::RenamedOverIt},
    };
    RecordingShellService& shell = RecordShellStarts();
    const QString source = Root.path() + QStringLiteral("/source/");
    const QString users = Root.path() + QStringLiteral("/users/");
    QDir().mkpath(users);
    WriteBytes(source + QStringLiteral("wirelook"), NewScript);
    WriteBytes(source + QStringLiteral("Wirelook.INF"),
               "[update]\r\nunconditional=1\r\n[application]\r\nappupdate=1\r\nappname=" + App.toUtf8() +
                   "wirelook\r\nappcomps=wirelook\r\n[files]\r\ncount=1\r\n[file1]\r\nurl=" + source.toUtf8() + "wirelook\r\n");
    // The old program starts as the new one would; the user's file is as long as the download.
    const QByteArray oldProgram = NewScript + "# old\n";
    const QByteArray usersFile = QByteArray(NewScript).replace("started", "STARTED");
    const QString component = users + QStringLiteral("wirelook");
    for (const TWrittenCase& test : cases) {
        const auto write = [&] {
            if (test.How == THow::InPlace) {
                WriteBytes(component, usersFile);
            } else if (test.How == THow::RemovedAndMadeAgain) {
                QFile::remove(component);
                WriteBytes(component, usersFile);
            } else {
                WriteBytes(users + QStringLiteral("other"), usersFile);
                ASSERT_EQ(::rename(QFile::encodeName(users + QStringLiteral("other")).constData(), QFile::encodeName(component).constData()), 0);
            }
        };
        shell.Starts.clear();
        QFile::remove(Marker);
        WriteBytes(App + QStringLiteral("wirelook"), oldProgram);
        ::chmod(QFile::encodeName(App + QStringLiteral("wirelook")).constData(), 0755);

        TNetUpdate engine(nullptr);
        TStatusRecorder recorder(engine);
        engine.SetUpdateType(fileUpdate);
        engine.SetUpdateUpdate(wuuSilent);
        engine.SetUseWinTempDir(false);
        engine.SetTempDirectory(users);
        engine.SetURL(source + QStringLiteral("Wirelook.INF"));
        engine.OnAppRestart = [&](TObject*, bool& allow) {
            allow = true;
            if (test.When == TWhen::BeforeTheRestart)
                write();
        };
        int closes = 0;
        engine.OnAppDoClose = [&](TObject*) { ++closes; };
        engine.DoUpdate(false);
        if (test.When == TWhen::BeforeTheRestart) {
            EXPECT_EQ(closes, 0) << test.Name << "\n" << recorder.Dump().toStdString();
            EXPECT_TRUE(shell.Starts.empty()) << test.Name;
            EXPECT_TRUE(recorder.Has(QStringLiteral("Failed to spawn updater process : wirelook was changed or removed after its download"))) << test.Name;
            EXPECT_EQ(ReadBytes(App + QStringLiteral("wirelook")), oldProgram) << test.Name;
            EXPECT_EQ(ReadBytes(component), usersFile) << test.Name;
            QFile::remove(component);
            continue;
        }
        ASSERT_EQ(closes, 1) << test.Name << "\n" << recorder.Dump().toStdString();
        ASSERT_EQ(shell.Starts.size(), 1u) << test.Name;
        write();
        QStringList arguments = SplitCommandLine(shell.Starts[0].Parameters);
        ASSERT_EQ(arguments.size(), 6) << shell.Starts[0].Parameters.toStdString();
        arguments[0] = QString::number(StartWaited(QStringLiteral("0.2")));
        EXPECT_EQ(HandRecordOver(users, arguments[0].toLongLong()), QByteArrayList{"wirelook"}) << test.Name;

        EXPECT_EQ(RunUpdater(arguments, 0, shell.Starts[0].Program), 1) << test.Name;
        Waited.waitForFinished(3000);
        EXPECT_EQ(ReadBytes(App + QStringLiteral("wirelook")), oldProgram) << test.Name;
        EXPECT_EQ(ReadBytes(component), usersFile) << test.Name;
        EXPECT_TRUE(PumpUntil([&] { return QFile::exists(Marker); }, 5000)) << test.Name << ": the program starts again";
        QFile::remove(component);
    }
}

// A program in a folder whose name is not UTF-8 (a Latin-1 0xE9) is handed over by the bytes
// of its path, whether the control file names it from the current folder or from the
// program's folder: the updater replaces it there and starts it.
TEST_F(Updater, AProgramFolderWhoseNameIsNotUtf8IsReplacedAndStarted)
{
    struct TFolderCase {
        const char* Name;
        QByteArray AppName;
        bool InitPath; // the engine makes the program's folder current, else the test does
    };
    const std::vector<TFolderCase> cases = {
        {"named from the current folder", "wirelook", false},
        {"named from the program's folder", "{APP}/wirelook", true},
    };
    RecordingShellService& shell = RecordShellStarts();
    const QString source = Root.path() + QStringLiteral("/source/");
    const QString handOff = Root.path() + QStringLiteral("/handoff/");
    QDir().mkpath(handOff);
    WriteBytes(source + QStringLiteral("wirelook"), NewScript);
    const QByteArray folder = QFile::encodeName(Root.path()) + "/caf\xE9/";
    const QByteArray program = folder + "wirelook";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    for (const TFolderCase& test : cases) {
        WriteBytes(source + QStringLiteral("Wirelook.INF"),
                   "[update]\r\nunconditional=1\r\n[application]\r\nappupdate=1\r\nappname=" + test.AppName +
                       "\r\nappcomps=wirelook\r\n[files]\r\ncount=1\r\n[file1]\r\nurl=" + source.toUtf8() + "wirelook\r\n");
        shell.Starts.clear();
        QFile::remove(Marker);
        WriteRaw(program, "old program");
        SetProgramFilePathForTest(program);

        TNetUpdate engine(nullptr);
        TStatusRecorder recorder(engine);
        engine.SetUpdateType(fileUpdate);
        engine.SetUpdateUpdate(wuuSilent);
        engine.SetUseWinTempDir(false);
        engine.SetTempDirectory(handOff);
        engine.SetURL(source + QStringLiteral("Wirelook.INF"));
        engine.OnAppRestart = [](TObject*, bool& allow) { allow = true; };
        int closes = 0;
        engine.OnAppDoClose = [&](TObject*) { ++closes; };
        if (!test.InitPath) {
            ASSERT_EQ(::chdir(folder.constData()), 0);
        }
        engine.DoUpdate(test.InitPath);
        QDir::setCurrent(StartFolder);
        SetProgramFilePathForTest(QByteArray());
        ASSERT_EQ(closes, 1) << test.Name << "\n" << recorder.Dump().toStdString();
        ASSERT_EQ(shell.Starts.size(), 1u) << test.Name;
        QStringList arguments = SplitCommandLine(shell.Starts[0].Parameters);
        ASSERT_EQ(arguments.size(), 6) << shell.Starts[0].Parameters.toStdString();
        arguments[0] = QString::number(StartWaited(QStringLiteral("0.2")));
        HandRecordOver(handOff, arguments[0].toLongLong());

        EXPECT_EQ(RunUpdater(arguments, 0, shell.Starts[0].Program), 0) << test.Name << "\n" << Log().toStdString();
        Waited.waitForFinished(3000);
        EXPECT_EQ(ReadRaw(program), NewScript) << test.Name;
        EXPECT_TRUE(PumpUntil([&] { return QFile::exists(Marker); }, 5000)) << test.Name << ": the program starts";
    }
    RemoveRaw(folder);
}

// A program folder whose name is not UTF-8 is reached by its own bytes wherever the engine
// writes there ({APP}): a plain file, whether downloaded into the run's folder or into its
// target, a file served from that folder, a cabinet's and a ZIP file's entries, and an LZ
// file's expansion land there. No folder of the decoded name is made.
TEST_F(Updater, FilesForAProgramFolderWhoseNameIsNotUtf8ArePlacedThere)
{
    struct TPlaceCase {
        const char* Name;
        const char* File;     // the listed file
        QByteArray Keys;      // more keys of its section
        bool UseWinTempDir;
        bool ExtractCAB;
        bool ExtractZIP;
        bool FromTheFolder;   // the control file and the file are served from the program's folder
        QByteArray Below = QByteArray(); // the target's folder below the program's folder
        bool Handled = false; // OnBeforeUrlToFile puts the file in place itself
    };
    const std::vector<TPlaceCase> cases = {
        {"a plain file downloaded into the run's folder", "readme.txt", "", true, false, false, false},
        {"a plain file downloaded into its target", "readme.txt", "", false, false, false, false},
        {"a plain file served from that folder", "readme.txt", "", true, false, false, true},
        {"a plain file into a new folder below", "readme.txt", "", true, false, false, false, "new/"},
        {"a file its handler put there", "readme.txt", "", false, false, false, false, "", true},
        {"a cabinet unpacked there", "pack.cab", "compressed=1\r\n", true, true, false, false},
        {"a ZIP file unpacked there", "pack.zip", "compressed=1\r\n", true, false, true, false},
        {"an LZ file expanded there", "readme.tx_", "compressed=1\r\n", true, true, false, false},
    };
    const QByteArray text = QByteArray("read me\n").repeated(100);
    const QString packing = Root.path() + QStringLiteral("/packing/");
    const QString source = Root.path() + QStringLiteral("/source/");
    WriteBytes(packing + QStringLiteral("readme.txt"), text);
    WriteBytes(source + QStringLiteral("readme.txt"), text);
    ASSERT_TRUE(RunTool(QStringLiteral("gcab"), {"-c", "-z", source + QStringLiteral("pack.cab"), "readme.txt"}, packing));
    ASSERT_TRUE(RunTool(QStringLiteral("zip"), {"-q", "-X", source + QStringLiteral("pack.zip"), "readme.txt"}, packing));
    ASSERT_TRUE(RunTool(QStringLiteral("mscompress"), {packing + QStringLiteral("readme.txt")}));
    QByteArray compressed = ReadBytes(packing + QStringLiteral("readme.txt_"));
    ASSERT_GT(compressed.size(), 14);
    compressed[9] = 't';
    WriteBytes(source + QStringLiteral("readme.tx_"), compressed);

    const QByteArray folder = QFile::encodeName(Root.path()) + "/caf\xE9/";
    const QString decoded = Root.path() + QStringLiteral("/caf\uFFFD");
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    ASSERT_EQ(::mkdir((folder + "source").constData(), 0755), 0);
    for (const TPlaceCase& test : cases) {
        const QByteArray placed = folder + test.Below + "readme.txt";
        ::unlink(placed.constData());
        const QByteArray url = test.FromTheFolder ? QByteArray("{APP}/source/") + test.File : source.toUtf8() + test.File;
        const QByteArray control = "[update]\r\nunconditional=1\r\n[files]\r\ncount=1\r\n[file1]\r\nurl=" + url + "\r\ntargetdir={APP}/" + test.Below +
                                   "\r\n" + test.Keys;
        if (test.FromTheFolder) {
            WriteRaw(folder + "source/Wirelook.INF", control);
            WriteRaw(folder + "source/" + test.File, ReadBytes(source + QString::fromLatin1(test.File)));
        } else {
            WriteBytes(source + QStringLiteral("Wirelook.INF"), control);
        }
        SetProgramFilePathForTest(folder + "wirelook");
        TNetUpdate engine(nullptr);
        TStatusRecorder recorder(engine);
        engine.SetUpdateType(fileUpdate);
        engine.SetUpdateUpdate(wuuSilent);
        engine.SetUseWinTempDir(test.UseWinTempDir);
        engine.SetTempDirectory(Temp);
        engine.SetExtractCAB(test.ExtractCAB);
        engine.SetExtractZIP(test.ExtractZIP);
        engine.SetURL(test.FromTheFolder ? QStringLiteral("{APP}/source/Wirelook.INF") : source + QStringLiteral("Wirelook.INF"));
        QByteArray handedPath; // the bytes of the path OnFileDownloaded names
        if (test.Handled) {
            engine.OnBeforeUrlToFile = [&](HINTERNET, const QString& fileUrl, const QString&, bool&, bool& handled, bool& success) {
                if (!fileUrl.endsWith(QStringLiteral("readme.txt")))
                    return;
                WriteRaw(placed, text);
                handled = success = true;
            };
            engine.OnFileDownloaded = [&](TObject*, const QString& path) { handedPath = FileSystemName(path); };
        }
        engine.DoUpdate(false);
        SetProgramFilePathForTest(QByteArray());
        EXPECT_FALSE(recorder.Has(QStringLiteral("Cannot download update file"))) << test.Name << "\n" << recorder.Dump().toStdString();
        EXPECT_FALSE(recorder.Has(QStringLiteral("Error decompressing"))) << test.Name;
        EXPECT_EQ(ReadRaw(placed), text) << test.Name << "\n" << recorder.Dump().toStdString();
        if (test.Handled) {
            EXPECT_EQ(handedPath, placed) << test.Name << ": the handler's file is taken as downloaded";
        }
        if (QByteArray(test.File) != "readme.txt") {
            EXPECT_NE(::access((folder + test.File).constData(), F_OK), 0) << test.Name << ": the packed file is gone";
        }
        EXPECT_FALSE(QFileInfo::exists(decoded)) << test.Name << ": a folder of the decoded name was made";
    }
    RemoveRaw(folder);
}

// The restarted program gets exactly the parameters it had, whatever they hold: the engine
// hands them over and the real updater starts the program with them. The program here
// writes each argument it got in brackets; what it should get is the parameter text cut at
// blanks and tabs outside double quotes, the quotes removed.
TEST_F(Updater, TheRestartedProgramGetsExactlyItsParameters)
{
    struct TParameterCase {
        QString Parameters;
        QString Expected;
    };
    const std::vector<TParameterCase> cases = {
        {QStringLiteral("--config \"a b\""), QStringLiteral("[--config][a b]")},
        {QStringLiteral("-x \"y"), QStringLiteral("[-x][y]")},
        {QStringLiteral("C:\\dir\\ \"ü ö\" 50%25 \"\""), QStringLiteral("[C:\\dir\\][ü ö][50%25][]")},
        {QStringLiteral("tab\tsep"), QStringLiteral("[tab][sep]")},
        {QString(), QString()},
    };
    RecordingShellService& shell = RecordShellStarts();
    const QString source = Root.path() + QStringLiteral("/source/");
    const QString handOff = Root.path() + QStringLiteral("/handoff/");
    QDir().mkpath(handOff);
    NewScript = "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" + Marker.toUtf8() + ".tmp'; mv '" + Marker.toUtf8() + ".tmp' '" +
                Marker.toUtf8() + "'\n";
    WriteBytes(source + QStringLiteral("wirelook"), NewScript);
    WriteBytes(source + QStringLiteral("Wirelook.INF"),
               "[update]\r\nunconditional=1\r\n[application]\r\nappupdate=1\r\nappname=" + App.toUtf8() +
                   "wirelook\r\nappcomps=wirelook\r\n[files]\r\ncount=1\r\n[file1]\r\nurl=" + source.toUtf8() + "wirelook\r\n");
    for (const TParameterCase& test : cases) {
        shell.Starts.clear();
        QFile::remove(Marker);
        WriteBytes(App + QStringLiteral("wirelook"), "old program");
        TNetUpdate engine(nullptr);
        TStatusRecorder recorder(engine);
        engine.SetUpdateType(fileUpdate);
        engine.SetUpdateUpdate(wuuSilent);
        engine.SetUseWinTempDir(false);
        engine.SetTempDirectory(handOff);
        engine.SetURL(source + QStringLiteral("Wirelook.INF"));
        engine.OnSetAppParams = [&](TObject*, QString& params) { params = test.Parameters; };
        QStringList arguments;
        UpdateThroughTheUpdater(engine, recorder, handOff, handOff, "parameters", arguments);
        EXPECT_EQ(QString::fromUtf8(ReadBytes(Marker)), test.Expected) << test.Parameters.toStdString();
    }
}

TEST_F(Updater, LogsWhereTheProgramLogs)
{
    // The program's folder stands for {APP} in any case, "\\" separates folders.
    WriteBytes(Home + QStringLiteral("Documents/WUPDATE.INI"), "[CONFIG]\r\nLOGFILENAME={App}\\update.log\r\n");
    const qint64 pid = StartWaited(QStringLiteral("1"));
    WriteRecord(Temp, pid, {"wirelook"});
    EXPECT_EQ(RunUpdater({QString::number(pid), QStringLiteral("L"), QStringLiteral("null"), QStringLiteral(" "), Temp, QStringLiteral("wirelook")}), 0);
    EXPECT_TRUE(QString::fromUtf8(ReadBytes(App + QStringLiteral("update.log"))).contains(QStringLiteral("replaced ")));
    EXPECT_TRUE(Log().isEmpty());
}

TEST_F(Updater, NullStartsNothingAndReplacesInTheWaitingProgramsFolder)
{
    const qint64 pid = StartWaited(QStringLiteral("1"));
    WriteRecord(Temp, pid, {"wirelook"});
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
    const qint64 pid = StartWaited(QStringLiteral("1"));
    WriteRecord(Temp, pid, {"../../.profile", "a/b", "/x", "..", "../outside"});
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
