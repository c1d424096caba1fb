// Programs started detached: a session of their own, no inherited files, reaped when they
// end, and clear reasons when they cannot start.
#include "platform/os/Process.h"
#include "platform/os/Shell.h"
#include "support/FileBytes.h"

#include "support/PumpUntil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

TEST(DetachedStart, RunsInItsOwnSessionWithOnlyTheStandardFilesAndIsReaped)
{
    QTemporaryDir folder;
    const QString out = folder.path() + QStringLiteral("/out");
    // A file of ours without close-on-exec must still not reach the child.
    const int leaked = ::open("/dev/null", O_RDONLY);
    // Descriptors 0 to 2 are the standard files, which the child may have. A number from 3 up
    // makes the leak recognisable, and the check also catches a failed open, which gives -1.
    ASSERT_GE(leaked, 3);
    // The first output line holds the shell's process id and its session id, the further lines its
    // open descriptors. All of it is written to a ".tmp" file and renamed at the end, so the final
    // name exists only once the content is complete.
    const QString script = QStringLiteral("echo $$ $(ps -o sid= -p $$) > '%1.tmp'; ls /proc/$$/fd >> '%1.tmp'; mv '%1.tmp' '%1'").arg(out);
    QString error;
    // The extra descriptor is still open during this call and is closed only afterwards. Closed
    // any earlier, it could not show anything about inheritance.
    ASSERT_TRUE(SpawnDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, &error)) << error.toStdString();
    ::close(leaked);
    ASSERT_TRUE(PumpUntil([&] { return QFile::exists(out); }, 5000));
    const QStringList lines = QString::fromUtf8(ReadAll(out)).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 1);
    const QStringList ids = lines.first().simplified().split(u' ');
    ASSERT_EQ(ids.size(), 2);
    // The shell leads its own session.
    EXPECT_EQ(ids.at(0), ids.at(1));
    EXPECT_NE(ids.at(1).toLongLong(), qint64(::getsid(0)));
    // 0, 1, 2 and the one ls opened to read the folder.
    EXPECT_LE(lines.size() - 1, 4) << lines.join(u' ').toStdString();
    // The list is compared by whole lines, so descriptor 3 would not be mistaken for 13.
    EXPECT_FALSE(lines.mid(1).contains(QString::number(leaked)));
    // Reaped once it ended: no zombie stays behind.
    const QString proc = QStringLiteral("/proc/") + ids.at(0);
    // An ended process keeps its folder in /proc until its parent has waited for it, so the folder
    // disappears only after the reaping.
    EXPECT_TRUE(PumpUntil([&] { return !QDir(proc).exists(); }, 5000));
}

TEST(DetachedStart, ReportsWhyAProgramCannotStart)
{
    QTemporaryDir folder;
    const QString plain = folder.path() + QStringLiteral("/plain");
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A valid script, but a new file gets no execute permission, so starting it must fail for a
    // different reason than the missing file does.
    file.write("#!/bin/sh\n");
    file.close();
    QString error;
    EXPECT_FALSE(SpawnDetached(folder.path() + QStringLiteral("/missing"), {}, &error));
    EXPECT_FALSE(error.isEmpty());
    // Emptied so that the second check can't pass on the message of the first failure.
    error.clear();
    EXPECT_FALSE(SpawnDetached(plain, {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ShellServiceTest, TheRealServiceSplitsTheWindowsCommandLine)
{
    QTemporaryDir folder;
    const QString out = folder.path() + QStringLiteral("/args");
    const QString script = folder.path() + QStringLiteral("/print");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each argument is printed in brackets on its own line, which makes one that is a single blank
    // visible. Again the rename publishes the file only when it is complete.
    file.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > '%1.tmp'; mv '%1.tmp' '%1'\n").arg(out).toUtf8());
    // The file must be closed before the start: this writes out the buffered text, and Linux
    // refuses to run a program that is still open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QString error;
    // Six arguments are expected. Quotes keep "/a b/w" and the single blank together and are
    // removed themselves, while the comma in "c1,c2" separates nothing.
    ASSERT_TRUE(StartProgramDetached(script, QStringLiteral("1 X \"/a b/w\" \" \" \"/t/\" c1,c2"), &error)) << error.toStdString();
    ASSERT_TRUE(PumpUntil([&] { return QFile::exists(out); }, 5000));
    EXPECT_EQ(ReadAll(out), QByteArray("[1]\n[X]\n[/a b/w]\n[ ]\n[/t/]\n[c1,c2]\n"));
}

TEST(ShellServiceTest, ARecordingServiceStandsInForTheRealOne)
{
    auto recorder = std::make_shared<RecordingShellService>();
    // The service is shared by the whole program, so the previous one is kept and put back below,
    // before the first ASSERT that could leave the test early.
    auto previous = SetShellService(recorder);
    EXPECT_TRUE(StartProgramDetached(QStringLiteral("/x/prog"), QStringLiteral("a b")));
    EXPECT_TRUE(OpenURL(QStringLiteral("https://example.invalid/")));
    recorder->StartResult = false;
    QString error;
    EXPECT_FALSE(StartProgramDetached(QStringLiteral("/x/other"), QString(), &error));
    EXPECT_EQ(error, recorder->StartError);
    SetShellService(previous);
    // Two starts, because the recorder also notes the one it was told to refuse.
    ASSERT_EQ(recorder->Starts.size(), 2u);
    EXPECT_EQ(recorder->Starts[0].Program, QStringLiteral("/x/prog"));
    EXPECT_EQ(recorder->Starts[0].Parameters, QStringLiteral("a b"));
    EXPECT_EQ(recorder->URLs, QStringList{QStringLiteral("https://example.invalid/")});
}

// "open" starts programs and opens links and documents with the desktop's programs.
TEST(ShellServiceTest, OpenStartsProgramsAndOpensEverythingElse)
{
    QTemporaryDir folder;
    const QString program = folder.path() + QStringLiteral("/tool");
    const QString document = folder.path() + QStringLiteral("/notes.txt");
    for (const QString& path : {program, document}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Both files get the same content, so only the execute permission given to the first one
        // below tells program and document apart.
        file.write("#!/bin/sh\n");
    }
    QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // An executable file and a path that does not exist are treated as programs to start. For the
    // missing path this lets the start itself report the failure. A file without execute
    // permission, a folder and links are opened.
    const struct {
        QString Target;
        bool Started;  // else opened
    } cases[] = {
        {program, true},
        {folder.path() + QStringLiteral("/missing"), true},
        {document, false},
        {folder.path(), false},
        {QStringLiteral("https://example.invalid/notes"), false},
        {QStringLiteral("mailto:board@example.invalid"), false},
    };
    auto recorder = std::make_shared<RecordingShellService>();
    auto previous = SetShellService(recorder);
    for (const auto& c : cases) {
        // The recorder serves all cases, so its lists are emptied before each one and the sizes
        // below count a single call.
        recorder->Starts.clear();
        recorder->URLs.clear();
        EXPECT_TRUE(ShellOpenOrStart(c.Target, QStringLiteral("-x"))) << c.Target.toStdString();
        if (c.Started) {
            ASSERT_EQ(recorder->Starts.size(), 1u) << c.Target.toStdString();
            EXPECT_EQ(recorder->Starts[0].Program, c.Target);
            EXPECT_EQ(recorder->Starts[0].Parameters, QStringLiteral("-x"));
            EXPECT_TRUE(recorder->URLs.isEmpty());
        } else {
            EXPECT_TRUE(recorder->Starts.empty()) << c.Target.toStdString();
            EXPECT_EQ(recorder->URLs, QStringList{c.Target});
        }
    }
    // A failure says why.
    QString error;
    // Opening and starting fail separately: the document takes the first way and gets a message
    // with its path, and the program takes the second and passes on the start's own error.
    recorder->OpenResult = false;
    EXPECT_FALSE(ShellOpenOrStart(document, QString(), &error));
    EXPECT_EQ(error, QStringLiteral("No program of the desktop opens ") + document);
    recorder->StartResult = false;
    EXPECT_FALSE(ShellOpenOrStart(program, QString(), &error));
    EXPECT_EQ(error, recorder->StartError);
    SetShellService(previous);
}

} // namespace
