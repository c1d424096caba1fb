// The updater program "upd.exe" on its own: a real child process stands for the program
// that must end first, and a script stands for the program started afterwards.
#include "update/UpdateTestSupport.h"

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

    // Runs the updater to its end; its exit code.
    int RunUpdater(const QStringList& arguments, int waitBoundMs = 0)
    {
        QProcess updater;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), Home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Home + QStringLiteral(".config"));
        if (waitBoundMs > 0)
            environment.insert(QStringLiteral("WIRELOOK_TEST_UPDATER_WAIT_MS"), QString::number(waitBoundMs));
        updater.setProcessEnvironment(environment);
        updater.start(QStringLiteral(WIRELOOK_UPDATER_EXECUTABLE), arguments);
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
