// The avrdude runner with sh scripts in place of the tool: the passes and their order, the
// command line and folder the tool gets, exit codes, signals, a missing tool, a break and a
// tool that never ends.
#include "programmers/QvAvrDude.h"

#include "platform/core/Thread.h"

#include "support/PumpUntil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Runs TQvAvrDude against small sh scripts that stand for the tool, and compares what the runner
// reports with what the script did. The fixture gives each test a fresh temporary folder, sets the
// tool path inside it and gathers pass ends, progress, console text and reset requests through the
// runner's callbacks. A test writes the script, sets the pass strings and starts the run, then
// pumps messages until the runner is idle and may close. Only then is the gathered state complete
// enough to compare.
struct EndEvent {
    TADaction act;
    int status;
    QString text;
};

class AvrDudeRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The paths below hang on this folder. A fatal failure here leaves SetUp at once, and
        // gtest then skips the test body.
        ASSERT_TRUE(dir.isValid());
        runner.WorkFolder = dir.path();
        runner.PauseMs = 0;
        runner.AvrDudePathName = dir.filePath(QStringLiteral("tool"));
        runner.Procesor = QStringLiteral("atmega644p");
        runner.OnActionEnd = [this](TObject*, TADaction act, int status, const QString& text) {
            ends.push_back({act, status, text});
        };
        // Progress belongs to the upload pass alone, so a report from the fuse or lock pass fails
        // the test from inside the callback.
        runner.OnProgress = [this](TObject*, TADaction act, int progress) {
            EXPECT_EQ(act, adUpload);
            progress_.push_back(progress);
        };
        runner.OnConsole = [this](TObject*, const QString& text) { console += text; };
        runner.OnNeedFT232RESET = [this](TObject*) { ++resets; };
    }

    // The tool: a script whose body sees the pass's words in "$*".
    void Tool(const QByteArray& body)
    {
        // Opening for writing truncates the file, so a test can call Tool again with another body.
        // The script lands wherever AvrDudePathName points at that moment.
        QFile f(runner.AvrDudePathName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body);
        // The file must be closed before the run, as the system can refuse to execute a file that
        // is still open for writing.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Starts a run from the pass strings held in the runner, so these must be set first. Both
    // conditions have to hold before the wait ends: no run in progress and the close allowed. It
    // gives false when the time runs out, which is why callers wrap it in ASSERT_TRUE.
    bool RunToEnd(int timeoutMs = 20000)
    {
        runner.AVRDUDE_START();
        return PumpUntil([&] { return !runner.Busy() && runner.QvAvrDudeCanClose(); }, timeoutMs);
    }

    // Declared before the runner and so destroyed after it: the folder is still there while the
    // runner shuts down.
    QTemporaryDir dir;
    TQvAvrDude runner{nullptr};
    std::vector<EndEvent> ends;
    std::vector<int> progress_;
    QString console;
    int resets = 0;
};

TEST_F(AvrDudeRunnerTest, ThreePassesInOrderWithBarArgumentsAndFolder)
{
    // An empty zep.conf in the work folder is enough to have "-C +path" put before the pass's own
    // arguments. avrdude reads a file named with "+" in addition to its system configuration.
    QFile conf(dir.filePath(QStringLiteral("zep.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.close();
    // The script leaves its evidence beside itself: the folder goes to cwd.txt, and one line per
    // pass, with each argument in brackets, is appended to args.txt. For the flash pass it also
    // draws a finished bar of 50 "#" marks on stderr, from which the last progress must be 100.
    Tool("pwd > \"$(dirname \"$0\")/cwd.txt\"\n"
         "for a in \"$@\"; do printf '[%s]' \"$a\"; done >> \"$(dirname \"$0\")/args.txt\"; echo >> \"$(dirname \"$0\")/args.txt\"\n"
         "case \"$*\" in *flash*) printf 'Writing | ' >&2; i=0; while [ $i -lt 50 ]; do printf '#' >&2; i=$((i+1)); done;"
         " printf ' | 100%%\\n' >&2;; esac\n"
         "echo 'avrdude done.  Thank you.' >&2\n");
    runner.AvrFuseBits = QStringLiteral(" -p atmega644p -c ZEP-FT232R -P ft0   -B 2400  -e -V  -U lfuse:w:0xFF:m ");
    // The runs of spaces must not turn into empty arguments, and the quoted file name must stay
    // one argument without its quotes: flash:w:"a b.hex":i arrives as [flash:w:a b.hex:i].
    runner.AvrDudeParams = QStringLiteral(" -p atmega644p -c ZEP-FT232R -P ft0      -V -U flash:w:\"a b.hex\":i ");
    runner.AvrLockBits = QStringLiteral(" -p atmega644p -c ZEP-FT232R -P ft0    -V  -U lock:w:0x3C:m");
    ASSERT_TRUE(RunToEnd());

    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[0].act, adFuses);
    // A successful pass ends with a positive status of its own, not with zero: 2 for fuses, 1 for
    // upload and 3 for lock bits.
    EXPECT_EQ(ends[0].status, 2);
    EXPECT_EQ(ends[0].text, QStringLiteral("fuses"));
    EXPECT_EQ(ends[1].act, adUpload);
    EXPECT_EQ(ends[1].status, 1);
    EXPECT_EQ(ends[1].text, QStringLiteral("upload"));
    EXPECT_EQ(ends[2].act, adLockBits);
    EXPECT_EQ(ends[2].status, 3);
    EXPECT_EQ(ends[2].text, QStringLiteral("lock"));
    ASSERT_FALSE(progress_.empty());
    EXPECT_EQ(progress_.back(), 100);
    // One reset request for each of the three passes.
    EXPECT_EQ(resets, 3);
    EXPECT_TRUE(console.contains(QStringLiteral("avrdude done.")));

    QFile cwd(dir.filePath(QStringLiteral("cwd.txt")));
    ASSERT_TRUE(cwd.open(QIODevice::ReadOnly));
    // Both sides are made canonical because the temporary folder may be reached through a symbolic
    // link, and then the two spellings differ.
    EXPECT_EQ(QDir(QString::fromLocal8Bit(cwd.readAll().trimmed())).canonicalPath(), QDir(dir.path()).canonicalPath());
    QFile args(dir.filePath(QStringLiteral("args.txt")));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // The last line feed would leave an empty piece at the end; skipping it makes three passes
    // give three lines.
    const QStringList lines = QString::fromLocal8Bit(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    const QString confArg = QStringLiteral("[-C][+") + dir.filePath(QStringLiteral("zep.conf")) + QLatin1Char(']');
    EXPECT_EQ(lines[1], confArg + QStringLiteral("[-p][atmega644p][-c][ZEP-FT232R][-P][ft0][-V][-U][flash:w:a b.hex:i]"));
    EXPECT_EQ(lines[2], confArg + QStringLiteral("[-p][atmega644p][-c][ZEP-FT232R][-P][ft0][-V][-U][lock:w:0x3C:m]"));
}

// One failing script: the body goes after the "#!/bin/sh" line, and failedPass also settles how
// many end events are expected.
struct FailCase {
    const char* name;
    QByteArray body;
    TADaction failedPass;
    const char* error;  // "" to check only that one was given
};

TEST_F(AvrDudeRunnerTest, FailuresStopTheRunAndNameThePass)
{
    // The scripts pick their pass by a word in its arguments, and the other passes fall through
    // with exit code 0. In "error line" the tool also exits with 1, yet its own message is
    // reported in place of the code. In "wrong chip" the name in brackets, m328, comes out as
    // ATMEGA328.
    const FailCase cases[] = {
        {"exit code", "case \"$*\" in *flash*) exit 3;; esac\n", adUpload,
         "Error while programming: avrdude ended with exit code 3"},
        {"signal", "case \"$*\" in *lock*) kill -9 $$;; esac\n", adLockBits,
         "Error while programming: avrdude ended by signal 9"},
        {"error line", "case \"$*\" in *lfuse*) echo 'avrdude error: programmer is not responding' >&2; exit 1;; esac\n",
         adFuses, "Error while programming: \"avrdude error: programmer is not responding\""},
        {"wrong chip", "echo 'avrdude: device signature = 0x1e9514 (probably m328)' >&2\n"
                       "echo 'avrdude error: expected signature for ATmega644P is 1E 96 0A' >&2; exit 1\n",
         adFuses, "Target MCU: ATMEGA644P, connected is: ATMEGA328"},
    };
    // The same runner serves all the cases, so a failed run must leave it ready for the next one.
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        ends.clear();
        Tool(c.body);
        runner.AvrFuseBits = QStringLiteral(" -U lfuse:w:0xFF:m ");
        runner.AvrDudeParams = QStringLiteral(" -U flash:w:x:i ");
        runner.AvrLockBits = QStringLiteral(" -U lock:w:0x3C:m");
        ASSERT_TRUE(RunToEnd());
        ASSERT_FALSE(ends.empty());
        EXPECT_EQ(ends.back().act, c.failedPass);
        EXPECT_EQ(ends.back().status, -1);
        EXPECT_EQ(ends.back().text, QString::fromLatin1(c.error));
        // The failing pass is the last one reported: 1 event when fuses fail, 2 for upload and 3
        // for lock bits.
        EXPECT_EQ(int(ends.size()), int(c.failedPass == adFuses ? 1 : c.failedPass == adUpload ? 2 : 3));
    }
}

TEST_F(AvrDudeRunnerTest, MissingToolFailsThePass)
{
    runner.AvrDudePathName = dir.filePath(QStringLiteral("no-such-avrdude"));
    runner.AvrFuseBits = QStringLiteral(" -U lfuse:w:0xFF:m ");
    runner.AvrDudeParams = QStringLiteral(" -U flash:w:x:i ");
    ASSERT_TRUE(RunToEnd());
    // A single event shows that the upload pass was not tried after the fuse pass failed to start.
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].act, adFuses);
    EXPECT_EQ(ends[0].status, -1);
    EXPECT_EQ(ends[0].text, QStringLiteral("Error while programming: cannot start ") + runner.AvrDudePathName +
                                QStringLiteral(": No such file or directory"));
}

// First there are no pass strings, then there is a pass string but no tool path. Either way the
// runner must be idle as soon as the call returns.
TEST_F(AvrDudeRunnerTest, NothingToRunStartsNothing)
{
    runner.AVRDUDE_START();
    EXPECT_FALSE(runner.Busy());
    runner.AvrDudePathName.clear();
    runner.AvrDudeParams = QStringLiteral(" -U flash:w:x:i ");
    runner.AVRDUDE_START();
    EXPECT_FALSE(runner.Busy());
    EXPECT_TRUE(runner.QvAvrDudeCanClose());
}

TEST_F(AvrDudeRunnerTest, FlashOnlyRunsWithTheGivenArguments)
{
    Tool("echo \"got $*\" >&2\n");
    // The pass strings are given as arguments here and the fuse string is empty, so only the
    // upload pass runs.
    runner.AVRDUDE_START(QString(), QStringLiteral(" -U flash:w:y:i "));
    ASSERT_TRUE(PumpUntil([&] { return !runner.Busy() && runner.QvAvrDudeCanClose(); }, 20000));
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].act, adUpload);
    EXPECT_EQ(ends[0].status, 1);
    // There is no zep.conf in this test's folder, so the pass's own words come straight after
    // "got" with no -C before them.
    EXPECT_TRUE(console.contains(QStringLiteral("got -U flash:w:y:i")));
}

TEST_F(AvrDudeRunnerTest, BreakStopsOurRunningToolAndEndsTheRun)
{
    // With exec the sleep takes over the shell's process, so a signal to the tool reaches the
    // sleep itself and leaves no child behind.
    Tool("echo started >&2\nexec sleep 60\n");
    runner.AvrFuseBits = QStringLiteral(" -U lfuse:w:0xFF:m ");
    runner.AvrDudeParams = QStringLiteral(" -U flash:w:x:i ");
    runner.AVRDUDE_START();
    // The break is sent only after the script has spoken, which proves that the tool is running.
    ASSERT_TRUE(PumpUntil([&] { return console.contains(QStringLiteral("started")); }, 10000));
    runner.avrdude_break();
    // The limit of 10 seconds is far below the sleep of 60, so the run can end in time only if the
    // tool was stopped.
    ASSERT_TRUE(PumpUntil([&] { return !runner.Busy() && runner.QvAvrDudeCanClose(); }, 10000));
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].act, adFuses);
    EXPECT_EQ(ends[0].status, -1);
    // A break once the run is over signals nothing.
    runner.avrdude_break();
}

TEST_F(AvrDudeRunnerTest, ToolThatNeverEndsIsStoppedAfterTheTimeOut)
{
    Tool("exec sleep 60\n");
    // 300 ms against a sleep of 60 seconds: the pass limit ends the run long before RunToEnd gives
    // up.
    runner.PassTimeoutMs = 300;
    runner.AvrFuseBits = QStringLiteral(" -U lfuse:w:0xFF:m ");
    runner.AvrDudeParams = QStringLiteral(" -U flash:w:x:i ");
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].act, adFuses);
    EXPECT_EQ(ends[0].text, QStringLiteral("Error while programming: avrdude did not end"));
}

// The system refuses the worker a thread: the run ends at once as its first pass failing, the
// tool never runs, the close is allowed, and the next run works.
TEST_F(AvrDudeRunnerTest, AWorkerThatCannotStartEndsTheRunAsItsFirstPass)
{
    struct RefusedCase {
        const char* name;
        const char* fuses;
        const char* flash;
        const char* lock;
        TADaction failedPass;
    };
    // The expected pass is the first one with something to run. In "lock only" the fuse string is
    // a single space, which counts as nothing, just as the empty flash string does.
    const RefusedCase cases[] = {
        {"all passes", " -U lfuse:w:0xFF:m ", " -U flash:w:x:i ", " -U lock:w:0x3C:m", adFuses},
        {"flash and lock", "", " -U flash:w:x:i ", " -U lock:w:0x3C:m", adUpload},
        {"lock only", " ", "", " -U lock:w:0x3C:m", adLockBits},
    };
    // runs.txt appears only if the script really runs, so its absence after the loop proves that
    // no tool was started.
    Tool("echo ran >> \"$(dirname \"$0\")/runs.txt\"\n");
    const QString refusal = QStringLiteral("Error while programming: Thread creation error: ") +
                            QString::fromLocal8Bit(std::strerror(EAGAIN));
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        ends.clear();
        runner.AvrFuseBits = QString::fromLatin1(c.fuses);
        runner.AvrDudeParams = QString::fromLatin1(c.flash);
        runner.AvrLockBits = QString::fromLatin1(c.lock);
        // Arms one refusal for the thread of this name, so it has to be set again before each
        // start.
        TThread::FailNextStartForTest(QStringLiteral("TAvrDudeThread"));
        runner.AVRDUDE_START();
        EXPECT_FALSE(runner.Busy());
        EXPECT_TRUE(runner.QvAvrDudeCanClose());
        // The runner is already idle here, but the end event is waited for by pumping and not
        // expected on return.
        ASSERT_TRUE(PumpUntil([&] { return !ends.empty(); }, 5000));
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].act, c.failedPass);
        EXPECT_EQ(ends[0].status, -1);
        EXPECT_EQ(ends[0].text, refusal);
        EXPECT_EQ(runner.LastAction(), c.failedPass);
        EXPECT_EQ(runner.ErrorDescription(), refusal);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("runs.txt"))));

    // No refusal is armed now. The run goes through with the upload pass alone, and runs.txt
    // finally appears.
    ends.clear();
    runner.AvrFuseBits.clear();
    runner.AvrDudeParams = QStringLiteral(" -U flash:w:x:i ");
    runner.AvrLockBits.clear();
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].act, adUpload);
    EXPECT_EQ(ends[0].status, 1);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("runs.txt"))));
}

}  // namespace
