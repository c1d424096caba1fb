// Fetching and placing the listed files: prompts, dropping current files, application
// components, moves, cabinets made by gcab, LZ files made by mscompress, and patches.
#include "update/UpdateTestSupport.h"
#include "update/WUpdateWiz.h"
#include "update/WuWizForm.h"

#include "support/Artifacts.h"

#include "platform/core/Application.h"
#include "platform/gui/CheckLst.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/StdCtrls.h"
#include "platform/os/Shell.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/Classes.h"

#include <QApplication>
#include <QDateTime>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <functional>

#include <sys/stat.h>
#include <QWidget>

namespace {

// Runs the update engine against files on the local disk: a control file written into a source
// folder lists the downloads, and its plain path serves as the URL. Most tests load that list with
// LoadControl, start the downloads with GetFileUpdates, and then compare the target folder, the
// recorded status messages and the scripted message boxes; others call an unpacking method
// directly or walk the wizard. Each test has its own folders and engine, but TempFolder(), the
// environment variables and the program path belong to the whole process, so tests remove
// leftovers there by name.
class FilesUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Whatever is looked up through HOME during the test resolves to this fresh folder and not
        // to the user's own.
        qputenv("HOME", Home.path().toUtf8());
        // The service is shared by the whole test program, so answers and calls of an earlier test
        // are cleared. If another kind of service is installed the cast gives null, and the failed
        // assertion keeps the test body from running.
        Boxes = std::dynamic_pointer_cast<ScriptedMessageBoxService>(CurrentMessageBoxService());
        ASSERT_TRUE(Boxes);
        Boxes->Clear();
        Engine.SetUpdateType(fileUpdate);
        // Silent is the starting mode, so a test that isn't about prompts need not queue any
        // answers.
        Engine.SetUpdateUpdate(wuuSilent);
    }

    QString Source(const QString& name = QString()) const { return SourceFolder.path() + u'/' + name; }
    // Nothing in the fixture creates the "new" subfolder, so a file that arrives there also shows
    // that the engine made its target folder. Without a name the result is the folder with its
    // trailing slash.
    QString Target(const QString& name = QString()) const { return TargetFolder.path() + QStringLiteral("/new/") + name; }

    // Puts a stand-in patch program beside the program (folder is the program's folder now): it
    // records its arguments and the folder it ran in, and exits with $PATCHER_EXIT. The
    // record's file name.
    static QString InstallPatcher(const QString& folder)
    {
        // This override lasts beyond the test object, so each test that calls this resets the path
        // at its end.
        SetProgramFilePathForTest(folder + "/wirelook");
        const QString record = folder + "/argv.txt";
        // Each argument is written on a line of its own, so a call with two arguments reads back
        // as "first\nsecond\n". The working directory goes to a second file, the record's name
        // plus ".pwd".
        WriteBytes(folder + "/patcher.exe", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$PATCHER_RECORD\"\npwd > \"$PATCHER_RECORD.pwd\"\nexit ${PATCHER_EXIT:-0}\n");
        // Despite its name the file is a shell script; the system starts it through its "#!" line,
        // which needs the execute permission given here.
        QFile::setPermissions(folder + "/patcher.exe", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATCHER_RECORD", record.toUtf8());
        qputenv("PATCHER_EXIT", "0");
        return record;
    }

    // Runs wizard on the engine and walks it from the check through the components page, where
    // choose may untick items, to the completed page, where atCompleted runs; whatever fails,
    // the window goes, so Execute returns. True when the walk reached the completed page.
    static bool WalkWizardToCompletedPage(TNetUpdateWizard& wizard, const std::function<void(TWUWIZ*)>& choose,
                                          const std::function<void(TWUWIZ*)>& atCompleted)
    {
        bool walked = false;
        // Execute returns only once the window has closed, so the walk is queued first and runs
        // from inside the wizard's own event loop.
        QTimer::singleShot(0, [&] {
            // A failed ASSERT leaves only this lambda, and the guard then still closes the window.
            // It asks the component for the window again, since there may be none yet if the first
            // wait failed.
            const auto closeAtEnd = qScopeGuard([&] {
                if (TWUWIZ* open = wizard.Wizard(); open && open->isVisible())
                    open->Close();
            });
            TWUWIZ* w = nullptr;
            ASSERT_TRUE(PumpUntil([&] { return (w = wizard.Wizard()) != nullptr && w->isVisible(); }));
            w->StartButton->Click();
            // The button becomes available once the check is through; pumping events meanwhile
            // lets that check proceed.
            ASSERT_TRUE(PumpUntil([&] { return w->ControlButton->Enabled(); }));
            w->ControlButton->Click();
            ASSERT_EQ(w->PageControl1->ActivePage(), w->TabSheet5);
            if (choose)
                choose(w);
            w->FilesButton->Click();
            ASSERT_EQ(w->PageControl1->ActivePage(), w->TabSheet7);
            // Set before atCompleted runs, so the result tells only that the page was reached and
            // not whether the caller's own checks passed.
            walked = true;
            atCompleted(w);
        });
        wizard.Execute(false);
        return walked;
    }

    // Serves control (its [files] sections) from the source folder and reads the list.
    void LoadControl(const QString& control)
    {
        // The file is overwritten under the same name, so a test can load one control file after
        // another through the same URL.
        WriteBytes(Source("Wirelook.INF"), control.toUtf8());
        Engine.SetURL(Source("Wirelook.INF"));
        // The order is fixed: the connection comes first, then the control file is fetched, and
        // the file list is built from what was fetched.
        ASSERT_EQ(Engine.StartConnection(), 0);
        ASSERT_EQ(Engine.GetControlFile(), 0) << Recorder.Dump().toStdString();
        Engine.GetFileDetails();
    }

    // A [fileN] section for a file of the source folder.
    QString FileSection(int n, const QString& name, const QString& extra = QString()) const
    {
        // The extra text may hold several keys joined by CRLF. A line end always follows it, so
        // the next section header starts on its own line even when extra is empty. The last three
        // values are filled in by one call, so a percent sign in a path is not taken for a place
        // marker.
        return QStringLiteral("[file%1]\r\nurl=%2\r\ntargetdir=%3\r\n%4\r\n").arg(n).arg(Source(name), Target(), extra);
    }

    // A cabinet made by gcab holding relative path names (run in folder).
    bool MakeCabinet(const QString& cabinet, const QString& folder, const QStringList& names)
    {
        return RunTool("gcab", QStringList{"-c", "-z", cabinet} + names, folder);
    }

    // Writes a file that a cabinet will carry, with the date its entry is to have.
    static bool WriteDatedFile(const QString& path, const QByteArray& content, const QDateTime& stamp)
    {
        WriteBytes(path, content);
        QFile file(path);
        // The date is set after WriteBytes has closed the file, because a later write would move
        // the modification time again.
        return file.open(QIODevice::ReadWrite) && file.setFileTime(stamp, QFileDevice::FileModificationTime);
    }

    // Replaces a stored name in the cabinet by another of the same length.
    void RenameInCabinet(const QString& cabinet, const QByteArray& from, const QByteArray& to)
    {
        // The cabinet's header stores offsets to what follows the names, so a name of another
        // length would shift the data and damage the archive.
        ASSERT_EQ(from.size(), to.size());
        QByteArray bytes = ReadBytes(cabinet);
        // Only the first occurrence is replaced. The file entries stand before the data blocks in
        // a cabinet, so the first match is the stored name.
        const qsizetype at = bytes.indexOf(from);
        ASSERT_GE(at, 0);
        bytes.replace(at, from.size(), to);
        WriteBytes(cabinet, bytes);
    }

    QTemporaryDir Home;
    QTemporaryDir SourceFolder;
    QTemporaryDir TargetFolder;
    TNetUpdate Engine{nullptr};
    // Must be declared after Engine, because its constructor installs the status handler on the
    // engine.
    TStatusRecorder Recorder{Engine};
    std::shared_ptr<ScriptedMessageBoxService> Boxes;
};

// One loaded list is run three times. The mode is changed between runs without loading again,
// which shows that the engine looks at it when a run starts.
TEST_F(FilesUpdate, PromptsDecideTheDownloads)
{
    WriteBytes(Source("a.txt"), "a");
    WriteBytes(Source("b.txt"), "b");
    LoadControl("[files]\r\ncount=2\r\n" + FileSection(1, "a.txt") + FileSection(2, "b.txt"));

    Engine.SetUpdateUpdate(wuuPromptOnce);
    Boxes->QueueResult(IDNO);
    // A refusal is no error: the run returns 0 after a single question that covers both files.
    EXPECT_EQ(Engine.GetFileUpdates(), 0);
    EXPECT_FALSE(QFile::exists(Target("a.txt")));
    ASSERT_EQ(Boxes->Calls().size(), 1u);
    EXPECT_EQ(Boxes->Calls()[0].Text, QStringLiteral("Download update files ?"));

    Boxes->Clear();
    Boxes->QueueResult(IDYES);
    EXPECT_EQ(Engine.GetFileUpdates(), 0) << Recorder.Dump().toStdString();
    EXPECT_EQ(Boxes->Calls().size(), 1u);
    EXPECT_EQ(ReadBytes(Target("a.txt")), QByteArray("a"));
    EXPECT_EQ(ReadBytes(Target("b.txt")), QByteArray("b"));

    Boxes->Clear();
    Engine.SetUpdateUpdate(wuuPromptAll);
    // The second run placed both files, so they are removed first; otherwise the checks below
    // would see the old copies.
    QFile::remove(Target("a.txt"));
    QFile::remove(Target("b.txt"));
    // Answers are used in the order they were queued: No goes to a.txt and Yes to b.txt, so only
    // b.txt may exist afterwards.
    Boxes->QueueResult(IDNO);
    Boxes->QueueResult(IDYES);
    EXPECT_EQ(Engine.GetFileUpdates(), 0);
    ASSERT_EQ(Boxes->Calls().size(), 2u);
    EXPECT_EQ(Boxes->Calls()[0].Text, QStringLiteral("Download update file : a.txt"));
    EXPECT_EQ(Boxes->Calls()[1].Text, QStringLiteral("Download update file : b.txt"));
    EXPECT_FALSE(QFile::exists(Target("a.txt")));
    EXPECT_TRUE(QFile::exists(Target("b.txt")));
}

// Of four entries only the third stays. The first names a local file written a moment ago against
// a listed date in 2000, so it is current. The second and fourth lose their names in the handler,
// and the third loses its name too but is kept by mandatory=1.
TEST_F(FilesUpdate, CurrentAndUnlistedFilesAreDropped)
{
    const QString local = TargetFolder.path() + "/current.bin";
    WriteBytes(local, "current");
    LoadControl("[files]\r\ncount=4\r\n" + FileSection(1, "a.txt", "localversion=" + local + "\r\ndate=01/01/2000") +
                FileSection(2, "b.txt", "descr=B") + FileSection(3, "c.txt", "descr=C\r\nmandatory=1") + FileSection(4, "d.txt", "descr=D"));
    // The handler leaves the number of strings as it is and only blanks them; an empty string is
    // how an entry is struck off the list.
    Engine.OnGetFileList = [](TObject*, TStringList* list) {
        for (int i = 0; i < list->Count(); ++i)
            list->SetStrings(i, QString());
    };
    EXPECT_EQ(Engine.ProcessFileDetails(), 0);
    ASSERT_EQ(Engine.FileList()->Count(), 1);
    EXPECT_EQ(Engine.FileList()->Items(0)->Description(), QStringLiteral("C"));
}

// A component lands in the folder handed to the updater, in both temporary-folder modes, over
// a stale file of its name there; a plain file goes to its target folder.
TEST_F(FilesUpdate, ComponentsStayAndPlainFilesMove)
{
    QTemporaryDir temporary;
    // The folder is given without a trailing slash, while the path expected back from WinTempDir()
    // below has one.
    Engine.SetTempDirectory(temporary.path());
    WriteBytes(Source("upd.exe"), "updater");
    WriteBytes(Source("notes.txt"), "notes");
    for (const bool useWinTempDir : {true, false}) {
        const char* mode = useWinTempDir ? "own temporary folder" : "TempDirectory";
        const QString handOff = useWinTempDir ? TempFolder() : temporary.path() + u'/';
        // Each mode starts without a target folder and with a stale updater in the hand-off
        // folder, so the results cannot come from the round before.
        QDir(Target()).removeRecursively();
        WriteBytes(handOff + "upd.exe", "stale");
        Recorder.Records.clear();
        Engine.SetUseWinTempDir(useWinTempDir);
        // The component list says "myupd.exe", yet upd.exe is expected to count as a component:
        // its name is found within the longer one.
        LoadControl("[application]\r\nappcomps=wirelook myupd.exe\r\n[files]\r\ncount=2\r\n" + FileSection(1, "upd.exe") + FileSection(2, "notes.txt"));
        // Loading the list must not create the target folder; only the run that follows does.
        EXPECT_FALSE(QDir(Target()).exists()) << mode;
        EXPECT_EQ(Engine.GetFileUpdates(), 0) << mode << Recorder.Dump().toStdString();
        EXPECT_TRUE(Recorder.Has("Found application component : upd.exe")) << mode;
        EXPECT_EQ(Engine.WinTempDir(), handOff) << mode;
        EXPECT_EQ(ReadBytes(handOff + "upd.exe"), QByteArray("updater")) << mode;
        EXPECT_FALSE(QFile::exists(Target("upd.exe"))) << mode;
        EXPECT_EQ(ReadBytes(Target("notes.txt")), QByteArray("notes")) << mode;
        // The plain file is moved and not copied, so nothing of it stays behind in the hand-off
        // folder.
        EXPECT_FALSE(QFile::exists(handOff + "notes.txt")) << mode;
        QFile::remove(handOff + "upd.exe");
    }
}

// A run counts only its own downloads: after a run that downloaded the program was left
// without its restart, the next run (its control file fetched again, as each check of the
// wizard does) that downloads a readme only asks for no restart.
TEST_F(FilesUpdate, ARunThatDownloadsNoComponentNeedsNoRestart)
{
    // A component stays in the process's temporary folder after a run, so a copy from an earlier
    // test is removed before this one starts.
    QFile::remove(TempFolder() + "wirelook");
    WriteBytes(Source("wirelook"), "new program");
    WriteBytes(Source("readme.txt"), "readme");
    const QString control = "[application]\r\nappupdate=1\r\nappname=/opt/wl/wirelook\r\nappcomps=wirelook\r\n[files]\r\ncount=2\r\n" +
                            FileSection(1, "wirelook") + FileSection(2, "readme.txt");
    LoadControl(control);
    EXPECT_EQ(Engine.GetFileUpdates(), 0) << Recorder.Dump().toStdString();
    EXPECT_TRUE(Engine.AppNeedsRestart());
    Engine.StopConnection();

    // The second fetch builds the full list of two entries again, so the program has to be taken
    // out once more. Entry 0 is [file1], the program.
    LoadControl(control);
    Engine.FileList()->Delete(0); // the program left out
    EXPECT_EQ(Engine.GetFileUpdates(), 0) << Recorder.Dump().toStdString();
    EXPECT_EQ(ReadBytes(Target("readme.txt")), QByteArray("readme"));
    EXPECT_FALSE(Engine.AppNeedsRestart());
    Engine.StopConnection();
    QFile::remove(TempFolder() + "wirelook");
}

// The same through the wizard: the first run downloads the program and the user leaves at the
// restart page; the second, with the program unticked, downloads the readme only, and its
// completed page offers Exit without a restart text, which ends nothing and starts no updater.
TEST_F(FilesUpdate, AWizardRunThatDownloadsNoProgramOffersNoRestart)
{
    QFile::remove(TempFolder() + "wirelook");
    WriteBytes(Source("wirelook"), "new program");
    WriteBytes(Source("readme.txt"), "readme");
    WriteBytes(Source("Wirelook.INF"), ("[update]\r\nunconditional=1\r\n[application]\r\nappupdate=1\r\nappname=/opt/wl/wirelook\r\n"
                                        "appcomps=wirelook\r\n[files]\r\ncount=2\r\n" +
                                        FileSection(1, "wirelook", "descr=Program") + FileSection(2, "readme.txt", "descr=Readme"))
                                           .toUtf8());
    Engine.SetURL(Source("Wirelook.INF"));
    auto shell = std::make_shared<RecordingShellService>();
    const std::shared_ptr<ShellService> previousShell = SetShellService(shell);
    int closes = 0;
    // The handler agrees to a restart, so its refusal cannot be the reason why no updater starts;
    // the close counter would show the program being told to end.
    Engine.OnAppRestart = [](TObject*, bool& allow) { allow = true; };
    Engine.OnAppDoClose = [&](TObject*) { ++closes; };
    TNetUpdateWizard wizard(nullptr);
    wizard.SetNetUpdate(&Engine);
    // The order matters: the round with the program leaves the engine with a pending restart,
    // which the round without it must not inherit. Wizard and engine are the same in both.
    for (const bool withProgram : {true, false}) {
        const bool walked = WalkWizardToCompletedPage(
            wizard,
            [&](TWUWIZ* w) {
                ASSERT_EQ(w->CheckListBox1->Count(), 2);
                // Item 0 is the program, the first section of the control file; the readme stays
                // ticked in both rounds.
                w->CheckListBox1->SetChecked(0, withProgram);
            },
            [&](TWUWIZ* w) {
                if (withProgram) {
                    EXPECT_EQ(w->RestartButton->Caption(), QStringLiteral("Restart"));
                    EXPECT_EQ(w->Label8->Caption(), QStringLiteral("Press restart to start the updated application."));
                    // Returning without a click hands over to the walk's guard, which closes the
                    // window as a user leaving the page would.
                    return; // the user leaves at the restart page
                }
                EXPECT_FALSE(Engine.AppNeedsRestart());
                EXPECT_EQ(w->RestartButton->Caption(), QStringLiteral("Exit"));
                EXPECT_EQ(w->Label8->Caption(), QString());
                w->RestartButton->Click();
            });
        EXPECT_TRUE(walked) << withProgram;
    }
    SetShellService(previousShell);
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(shell->Starts.empty()) << "no updater started";
    EXPECT_EQ(ReadBytes(Target("readme.txt")), QByteArray("readme"));
    QFile::remove(TempFolder() + "wirelook");
}

// A restart that can apply nothing leaves the program running and the wizard's completed page
// says why: the program was rewritten in the run's folder after its download, or the program's
// folder cannot be written (gone; in the restart sandbox, one this user may not write). Restart
// then turns into Exit, which closes the wizard; no updater starts. A silent restart (the
// control file's silentrestart) that is refused brings the completed page forward.
TEST_F(FilesUpdate, AWizardRestartThatCanApplyNothingSaysWhyOnItsPage)
{
    enum class TTrouble { Rewritten, FolderGone, FolderNotWritable };
    // One way for the restart to be refused. Silent adds silentrestart=1, with which the restart
    // is tried without a click on the button.
    struct TRefusalCase {
        const char* Name;
        TTrouble Trouble;
        bool Silent = false;
    };
    const std::vector<TRefusalCase> cases = {
        {"rewritten", TTrouble::Rewritten},
        {"folder-gone", TTrouble::FolderGone},
        {"folder-not-writable", TTrouble::FolderNotWritable},
        {"folder-gone-silent", TTrouble::FolderGone, true},
    };
    // Declared outside the loop because its destructor takes the read-only mount away again, which
    // must not happen while a case still uses the folder.
    TUnwritableFolder unwritable;
    QTemporaryDir writable;
    auto shell = std::make_shared<RecordingShellService>();
    const std::shared_ptr<ShellService> previousShell = SetShellService(shell);
    // Assertions inside the loop can leave the test early, and the guard puts the previous shell
    // service back on those paths too.
    const auto restoreShell = qScopeGuard([&] { SetShellService(previousShell); });
    for (const TRefusalCase& test : cases) {
        SCOPED_TRACE(test.Name);
        if (test.Trouble == TTrouble::FolderNotWritable && unwritable.Path.isEmpty())
            continue; // only in the restart sandbox
        // Both choices end in a slash, since the program name is appended to the folder directly,
        // here and in the control file.
        const QString folder = test.Trouble == TTrouble::FolderNotWritable ? unwritable.Path : writable.path() + QStringLiteral("/wl/");
        // WriteBytes also makes the folder, which a folder-gone case deletes, so the next case
        // finds it in place again.
        if (test.Trouble != TTrouble::FolderNotWritable)
            WriteBytes(folder + "wirelook", "old program");
        QFile::remove(TempFolder() + "wirelook");
        Boxes->Clear();
        WriteBytes(Source("wirelook"), "new program");
        WriteBytes(Source("Wirelook.INF"), ("[update]\r\nunconditional=1\r\n[application]\r\nappupdate=1\r\nappname=" + folder +
                                            "wirelook\r\nappcomps=wirelook\r\n" + (test.Silent ? "silentrestart=1\r\n" : "") +
                                            "[files]\r\ncount=1\r\n" + FileSection(1, "wirelook", "descr=Program"))
                                               .toUtf8());
        Engine.SetURL(Source("Wirelook.INF"));
        int closes = 0;
        // The trouble is made in this handler because it runs after the download and before the
        // restart is carried out. A file rewritten any earlier would simply be replaced by the
        // download.
        Engine.OnAppRestart = [&](TObject*, bool& allow) {
            allow = true;
            if (test.Trouble == TTrouble::Rewritten)
                WriteBytes(TempFolder() + "wirelook", "rewritten");
            else if (test.Trouble == TTrouble::FolderGone)
                QDir(folder).removeRecursively();
        };
        Engine.OnAppDoClose = [&](TObject*) { ++closes; };
        TNetUpdateWizard wizard(nullptr);
        wizard.SetNetUpdate(&Engine);
        // For a deleted folder the whole text reads "Failed to spawn updater process : the folder
        // <folder> cannot be written (No such file or directory); the update is not applied". The
        // page and the message box are both compared with it.
        const QString why = QStringLiteral("Failed to spawn updater process : ") +
                            (test.Trouble == TTrouble::Rewritten ? QStringLiteral("wirelook was changed or removed after its download")
                             : test.Trouble == TTrouble::FolderGone
                                 ? QStringLiteral("the folder %1 cannot be written (No such file or directory)").arg(folder)
                                 : QStringLiteral("the folder %1 cannot be written (%2)").arg(folder, unwritable.Reason)) +
                            QStringLiteral("; the update is not applied");
        const bool walked = WalkWizardToCompletedPage(wizard, nullptr, [&](TWUWIZ* w) {
            // In the silent case the restart has already been tried and refused when the page is
            // reached, and the button already says Exit, so a click here would close the window
            // before the checks.
            if (!test.Silent) {
                ASSERT_EQ(w->RestartButton->Caption(), QStringLiteral("Restart"));
                w->RestartButton->Click();
            }
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->PageControl1->ActivePage(), w->TabSheet7);
            EXPECT_EQ(w->Label8->Caption(), why);
            EXPECT_EQ(w->RestartButton->Caption(), QStringLiteral("Exit"));
            EXPECT_TRUE(w->RestartButton->Enabled());
            // The sandbox mode becomes part of the picture's name, so runs as "nobody" and on the
            // read-only mount do not overwrite each other's image.
            const QString picture = QString::fromLatin1(test.Name) + (test.Trouble == TTrouble::FolderNotWritable
                                                                          ? u'-' + qEnvironmentVariable("WIRELOOK_RESTART_SANDBOX")
                                                                          : QString());
            w->grab().save(ArtifactsFolder() + QStringLiteral("/wizard-restart-refused-%1.png").arg(picture));
            w->RestartButton->Click();
            EXPECT_FALSE(w->isVisible()) << "Exit closes the wizard";
        });
        EXPECT_TRUE(walked);
        EXPECT_EQ(closes, 0);
        EXPECT_TRUE(shell->Starts.empty()) << "no updater started";
        // The boxes were cleared at the start of the case, so this means that the refusal is
        // announced exactly once, even though Exit was clicked afterwards.
        ASSERT_EQ(Boxes->Calls().size(), 1u);
        EXPECT_EQ(Boxes->Calls()[0].Text, why);
        if (test.Trouble == TTrouble::Rewritten) {
            // The refused file is left as it was found, neither deleted nor put right.
            EXPECT_EQ(ReadBytes(TempFolder() + "wirelook"), QByteArray("rewritten"));
        }
        if (test.Trouble == TTrouble::FolderNotWritable) {
            EXPECT_EQ(ReadBytes(folder + "wirelook"), QByteArray("old program"));
        }
        QFile::remove(TempFolder() + "wirelook");
    }
}

// A download is checked against the size and checksum its entry gives, whatever else the
// entry says, before it replaces anything: a bad one leaves the old file, in both
// temporary-folder modes (without the Windows one the download lands in the target folder
// itself), with or without a localversion, and also when its OnBeforeUrlToFile handler put it
// in place.
TEST_F(FilesUpdate, AFileThatFailsItsCheckLeavesTheOldOne)
{
    QTemporaryDir temporary;
    Engine.SetTempDirectory(temporary.path());
    WriteBytes(Source("wirelook.bin"), "new!");
    // One download and its expected outcome. Check is a line of the control file that goes into
    // the entry unchanged; Placed tells whether the new file is to replace the old one.
    struct TCheckCase {
        const char* Name;
        bool UseWinTempDir;
        QString Check;
        bool Placed;
        bool Local = true;    // the entry names the target as its localversion
        bool Handled = false; // OnBeforeUrlToFile puts the file (the same bytes) in place itself
    };
    // The new content "new!" has 4 bytes, so newsize=4 passes and newsize=999 fails. The last case
    // turns off both the localversion and the engine's own download.
    const std::vector<TCheckCase> cases = {
        {"size, own folder", true, QStringLiteral("newsize=999"), false},
        {"size, target folder", false, QStringLiteral("newsize=999"), false},
        {"checksum, target folder", false, QStringLiteral("newchecksum=12345"), false},
        {"right size, target folder", false, QStringLiteral("newsize=4"), true},
        {"size without a localversion, own folder", true, QStringLiteral("newsize=999"), false, false},
        {"size without a localversion, target folder", false, QStringLiteral("newsize=999"), false, false},
        {"right size without a localversion", true, QStringLiteral("newsize=4"), true, false},
        {"size, put in place by its handler", false, QStringLiteral("newsize=999"), false, false, true},
    };
    for (const TCheckCase& c : cases) {
        Recorder.Records.clear();
        // Written anew for every case, because a case that passes its check, or whose handler
        // writes the file, replaces it.
        WriteBytes(Target("wirelook.bin"), "old version");
        Engine.SetUseWinTempDir(c.UseWinTempDir);
        Engine.OnBeforeUrlToFile = nullptr;
        if (c.Handled) {
            Engine.OnBeforeUrlToFile = [&](HINTERNET, const QString& url, const QString& folder, bool&, bool& handled, bool& success) {
                // The handler is set before the control file is loaded, so it takes only the
                // listed file and leaves any other URL to the engine.
                if (url.endsWith(QStringLiteral("wirelook.bin"))) {
                    WriteBytes(folder + "wirelook.bin", "new!");
                    handled = success = true;
                }
            };
        }
        LoadControl("[files]\r\ncount=1\r\n" + FileSection(1, "wirelook.bin", (c.Local ? "localversion=" + Target("wirelook.bin") + "\r\n" : QString()) + c.Check));
        EXPECT_EQ(Engine.GetFileUpdates(), c.Placed ? 0 : -1) << c.Name;
        // The handler overwrites the old version itself, so there is nothing to fall back to when
        // the size is wrong. The bad file is removed, and ReadBytes gives an empty array for a
        // file that does not exist.
        const QByteArray expected = c.Placed ? QByteArray("new!") : c.Handled ? QByteArray() : QByteArray("old version");
        EXPECT_EQ(ReadBytes(Target("wirelook.bin")), expected) << c.Name;
        // The failure has to be reported in exactly the cases where nothing was placed, so the two
        // flags are compared instead of testing only one side.
        EXPECT_EQ(Recorder.Has("Cannot download update file : " + Source("wirelook.bin"), 2, 9), !c.Placed) << c.Name;
        // In TempDirectory only the run's control file lies in a temporary file of its own.
        const QStringList controlFile = c.UseWinTempDir ? QStringList() : QStringList{ExtractFileName(Engine.ControlFileName())};
        EXPECT_EQ(FilesMatching(temporary.path(), QStringLiteral("WUPD*.tmp")), controlFile) << c.Name;
        EXPECT_TRUE(FilesMatching(TempFolder(), QStringLiteral("WUPD*.tmp")).isEmpty()) << c.Name;
        EXPECT_FALSE(QFile::exists(TempFolder() + "wirelook.bin")) << c.Name;
        Engine.StopConnection();
    }
    Engine.OnBeforeUrlToFile = nullptr;
}

// The permission bits of path, or -1 when it does not exist.
int ModeOf(const QString& path)
{
    struct stat info {};
    // The mask strips the file type from st_mode: a regular file's 0100644 becomes 0644. A
    // symbolic link is followed, so the mode is that of the file it points to.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// OldMode is what the file in the target folder has before the run, and Expected what the placed
// file must have after it.
struct TModeCase {
    const char* Name;
    int OldMode; // -1: no old file
    int Expected;
};

TEST_F(FilesUpdate, PlacedFilesKeepTheModeOfTheFilesTheyReplace)
{
    // Under umask 027 a new file is 0640, a new program 0750.
    struct TUmaskGuard {
        // The umask belongs to the whole process. The call that sets it returns the old one, which
        // is kept here and put back even when an assertion leaves the test early.
        mode_t Previous;
        ~TUmaskGuard() { ::umask(Previous); }
    } umaskGuard{::umask(027)};
    // The component lands new in the run's temporary folder: none of an earlier test is there.
    QFile::remove(TempFolder() + "wirelook");
    // The first four replace a file and take over its mode, even the read-only 0444. The last two
    // are new: new.txt gets 0666 without the bits of 027, which is 0640, and after.sh gets 0777
    // without them, which is 0750, because the control file names it under runafter.
    const std::vector<TModeCase> cases = {
        {"readme.txt", 0644, 0644}, {"tool", 0755, 0755}, {"private.txt", 0600, 0600},
        {"locked.txt", 0444, 0444}, {"new.txt", -1, 0640}, {"after.sh", -1, 0750},
    };
    QString sections;
    for (size_t i = 0; i < cases.size(); ++i) {
        const TModeCase& test = cases[i];
        WriteBytes(Source(test.Name), "new " + QByteArray(test.Name));
        if (test.OldMode >= 0) {
            WriteBytes(Target(test.Name), "old");
            // chmod is not subject to the umask, so the old file has exactly the mode of the
            // table.
            ASSERT_TRUE(::chmod(QFile::encodeName(Target(test.Name)).constData(), mode_t(test.OldMode)) == 0);
        }
        sections += FileSection(int(i) + 1, test.Name);
    }
    // A component the updater places: the program it restarts waits runnable.
    WriteBytes(Source("wirelook"), "program");
    // The component is section 7, after the six cases, and has no targetdir, as it waits in the
    // run's temporary folder. The count in the control file includes it.
    sections += QStringLiteral("[file%1]\r\nurl=%2\r\n").arg(cases.size() + 1).arg(Source("wirelook"));
    LoadControl(QStringLiteral("[application]\r\nappname=/opt/wl/wirelook\r\nappcomps=wirelook\r\n[action]\r\nrunafter=%1\r\n"
                               "[files]\r\ncount=%2\r\n")
                    .arg(Target("after.sh"))
                    .arg(cases.size() + 1) +
                sections);
    EXPECT_EQ(Engine.GetFileUpdates(), 0) << Recorder.Dump().toStdString();
    for (const TModeCase& test : cases) {
        EXPECT_EQ(ReadBytes(Target(test.Name)), "new " + QByteArray(test.Name)) << test.Name;
        EXPECT_EQ(ModeOf(Target(test.Name)), test.Expected) << test.Name << " mode " << std::oct << ModeOf(Target(test.Name));
    }
    EXPECT_EQ(ModeOf(TempFolder() + "wirelook"), 0750);
    QFile::remove(TempFolder() + "wirelook");

    // A cabinet's file over a program keeps the program's mode and gets the entry's date.
    const QString work = SourceFolder.path() + "/work";
    const QDateTime stamp(QDate(2024, 5, 6), QTime(7, 8, 10));
    ASSERT_TRUE(WriteDatedFile(work + "/tool", "cabinet tool", stamp));
    ASSERT_TRUE(MakeCabinet(Source("pack.cab"), work, {"tool"}));
    // Without a write permission the old program could not simply be opened and overwritten by an
    // ordinary user, so this also covers replacing a read-only file.
    ASSERT_TRUE(::chmod(QFile::encodeName(Target("tool")).constData(), 0555) == 0);
    EXPECT_EQ(Engine.ExtractCabinet(Source("pack.cab"), Target()), 0);
    EXPECT_EQ(ReadBytes(Target("tool")), QByteArray("cabinet tool"));
    EXPECT_EQ(ModeOf(Target("tool")), 0555);
    // Cabinet entries store times in steps of two seconds, hence the tolerance.
    EXPECT_LE(std::abs(QFileInfo(Target("tool")).lastModified().secsTo(stamp)), 2);
}

TEST_F(FilesUpdate, MovesCrossFileSystems)
{
    // A target folder on another file system than the temporary folder (a tmpfs).
    QTemporaryDir other(QStringLiteral("/dev/shm/wirelook-update-XXXXXX"));
    // A rename works only within one file system, so a move to another one has to copy and delete.
    // If both folders have the same device number the test would prove nothing, and it is skipped.
    struct stat tempStat{}, otherStat{};
    if (!other.isValid() || ::stat(QFile::encodeName(TempFolder()).constData(), &tempStat) != 0 ||
        ::stat(QFile::encodeName(other.path()).constData(), &otherStat) != 0 || tempStat.st_dev == otherStat.st_dev)
        GTEST_SKIP() << "no second file system for the target folder";
    WriteBytes(Source("notes.txt"), "notes");
    // The target folder is given without a trailing slash, and the file must still land inside it
    // under its own name.
    LoadControl(QStringLiteral("[files]\r\ncount=1\r\n[file1]\r\nurl=%1\r\ntargetdir=%2\r\n").arg(Source("notes.txt"), other.path()));
    EXPECT_EQ(Engine.GetFileUpdates(), 0) << Recorder.Dump().toStdString();
    EXPECT_EQ(ReadBytes(other.path() + "/notes.txt"), QByteArray("notes"));
    EXPECT_FALSE(QFile::exists(TempFolder() + "notes.txt"));
}

TEST_F(FilesUpdate, FailedMoveIsReported)
{
    WriteBytes(Source("notes.txt"), "notes");
    // A folder with something in it stands where the file should go. A file cannot be renamed over
    // it, whatever rights the user has.
    QDir().mkpath(Target("notes.txt/inner"));
    WriteBytes(Target("notes.txt/inner/keep"), "x");
    LoadControl("[application]\r\nappupdate=1\r\nappname=/opt/w\r\n[files]\r\ncount=1\r\n" + FileSection(1, "notes.txt"));
    // The control file asks for an application update, so the engine first wants the program
    // closed. After the failed run it no longer does, and the program is not ended for an update
    // that did not arrive.
    EXPECT_TRUE(Engine.AppClose());
    EXPECT_EQ(Engine.GetFileUpdates(), -1);
    EXPECT_TRUE(Recorder.Has("Cannot rename file : ", 19, 7)) << Recorder.Dump().toStdString();
    EXPECT_FALSE(Engine.AppClose());
}

TEST_F(FilesUpdate, CabinetsUnpackIntoTheTargetFolder)
{
    const QString work = SourceFolder.path() + "/work";
    const QDateTime stamp(QDate(2024, 5, 6), QTime(7, 8, 10));
    ASSERT_TRUE(WriteDatedFile(work + "/sub/x.bin", "cabinet content", stamp));
    ASSERT_TRUE(MakeCabinet(Source("pack.cab"), work, {"sub/x.bin"}));
    LoadControl("[files]\r\ncount=1\r\n" + FileSection(1, "pack.cab", "compressed=1"));

    // The list is loaded once and run twice, first with the option off and then on, so the
    // difference comes from ExtractCAB alone.
    EXPECT_EQ(Engine.GetFileUpdates(), 0);
    EXPECT_TRUE(QFile::exists(TempFolder() + "pack.cab")) << "without ExtractCAB the cabinet stays";
    EXPECT_FALSE(QFile::exists(Target("sub/x.bin")));

    Engine.SetExtractCAB(true);
    EXPECT_EQ(Engine.GetFileUpdates(), 0) << Recorder.Dump().toStdString();
    EXPECT_EQ(ReadBytes(Target("sub/x.bin")), QByteArray("cabinet content"));
    EXPECT_LE(std::abs(QFileInfo(Target("sub/x.bin")).lastModified().secsTo(stamp)), 2);
    // Once unpacked, the cabinet is removed from the temporary folder.
    EXPECT_FALSE(QFile::exists(TempFolder() + "pack.cab"));
}

TEST_F(FilesUpdate, CabinetNamesStayInsideTheirFolder)
{
    const QString work = SourceFolder.path() + "/work";
    WriteBytes(work + "/aa/bb/x", "escape");
    WriteBytes(work + "/x/xevil", "absolute");
    WriteBytes(work + "/ab/upd.exe", "updater");
    ASSERT_TRUE(MakeCabinet(Source("up.cab"), work, {"aa/bb/x"}));
    RenameInCabinet(Source("up.cab"), "aa\\bb\\x", "..\\..\\x");
    ASSERT_TRUE(MakeCabinet(Source("abs.cab"), work, {"x/xevil"}));
    RenameInCabinet(Source("abs.cab"), "x\\xevil", "\\x\\evil");
    ASSERT_TRUE(MakeCabinet(Source("dot.cab"), work, {"ab/upd.exe"}));
    RenameInCabinet(Source("dot.cab"), "ab\\upd.exe", "./\\upd.exe");

    // Two levels below the target folder, so "..\..\x" would come out directly in the target
    // folder, where the comparison of the two listings would show it.
    const QString inner = TargetFolder.path() + "/a/b/";
    QDir().mkpath(inner);
    const QStringList before = QDir(TargetFolder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(Engine.ExtractCabinet(Source("up.cab"), inner), -1);
    EXPECT_EQ(Engine.ExtractCabinet(Source("abs.cab"), inner), -1);
    EXPECT_EQ(QDir(TargetFolder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_TRUE(QDir(inner).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    // This is where the absolute name would lead if it were taken as it stands.
    EXPECT_FALSE(QFile::exists("/x/evil"));

    // A "./" in front does not lead out of the folder, so this name is accepted and the file lands
    // directly in it.
    EXPECT_EQ(Engine.ExtractCabinet(Source("dot.cab"), inner), 0);
    EXPECT_EQ(ReadBytes(inner + "upd.exe"), QByteArray("updater"));

    // Through the file list the refusal is reported.
    LoadControl("[files]\r\ncount=1\r\n" + FileSection(1, "up.cab", "compressed=1"));
    Engine.SetExtractCAB(true);
    // The run still returns 0 when a cabinet cannot be unpacked; the failure shows only in the
    // status message and in the cabinet that stays.
    EXPECT_EQ(Engine.GetFileUpdates(), 0);
    EXPECT_TRUE(Recorder.Has("Error decompressing CAB file : " + TempFolder() + "up.cab", 8, 0)) << Recorder.Dump().toStdString();
    EXPECT_TRUE(QFile::exists(TempFolder() + "up.cab")) << "a cabinet that failed is kept";
}

TEST_F(FilesUpdate, ZipFilesUnpackIntoTheTargetFolder)
{
    const QString work = SourceFolder.path() + "/work";
    WriteBytes(work + "/sub/x.bin", "zip content");
    const QDateTime stamp(QDate(2024, 5, 6), QTime(7, 8, 10));
    {
        QFile file(work + "/sub/x.bin");
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(stamp, QFileDevice::FileModificationTime);
    }
    // Run inside the work folder, so that the entry carries the relative name sub/x.bin. The -X
    // option leaves out extra attributes, so the date comes from the basic entry with its
    // two-second steps.
    ASSERT_TRUE(RunTool("zip", {"-q", "-X", Source("pack.zip"), "sub/x.bin"}, work));
    LoadControl("[files]\r\ncount=1\r\n" + FileSection(1, "pack.zip", "compressed=1"));

    EXPECT_EQ(Engine.GetFileUpdates(), 0);
    EXPECT_TRUE(QFile::exists(TempFolder() + "pack.zip")) << "without ExtractZIP the archive stays";
    EXPECT_FALSE(QFile::exists(Target("sub/x.bin")));

    Engine.SetExtractZIP(true);
    EXPECT_EQ(Engine.GetFileUpdates(), 0) << Recorder.Dump().toStdString();
    EXPECT_EQ(ReadBytes(Target("sub/x.bin")), QByteArray("zip content"));
    EXPECT_LE(std::abs(QFileInfo(Target("sub/x.bin")).lastModified().secsTo(stamp)), 2);
    EXPECT_FALSE(QFile::exists(TempFolder() + "pack.zip"));
}

TEST_F(FilesUpdate, ZipEntriesStayInsideTheirFolder)
{
    // Python's zipfile writes the entry under the name it is given, so the archive really contains
    // "../x".
    ASSERT_TRUE(RunTool("/usr/bin/python3", {"-c", "import sys, zipfile\n"
                                                   "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                                   "    z.writestr('../x', b'escape')\n",
                                             Source("up.zip")}));
    const QString work = SourceFolder.path() + "/work";
    WriteBytes(work + "/secret.txt", "secret");
    ASSERT_TRUE(RunTool("zip", {"-q", "-P", "pw", Source("locked.zip"), "secret.txt"}, work));

    // One level below the target folder, so "../x" would come out as x in the target folder
    // itself.
    const QString inner = TargetFolder.path() + "/a/";
    QDir().mkpath(inner);
    EXPECT_EQ(Engine.ExtractDownloadedZip(Source("up.zip"), inner), -1);
    EXPECT_FALSE(QFile::exists(TargetFolder.path() + "/x"));
    EXPECT_EQ(Engine.ExtractDownloadedZip(Source("locked.zip"), inner), -1) << "a password is never asked for";
    EXPECT_FALSE(QFile::exists(inner + "secret.txt"));

    LoadControl("[files]\r\ncount=1\r\n" + FileSection(1, "up.zip", "compressed=1"));
    Engine.SetExtractZIP(true);
    EXPECT_EQ(Engine.GetFileUpdates(), 0);
    // The text speaks of a CAB file for zip archives as well; the status code tells them apart, 21
    // here and 8 for a cabinet.
    EXPECT_TRUE(Recorder.Has("Error decompressing CAB file : " + TempFolder() + "up.zip", 21, 0)) << Recorder.Dump().toStdString();
    EXPECT_TRUE(QFile::exists(TempFolder() + "up.zip"));
    EXPECT_FALSE(QFile::exists(TargetFolder.path() + "/x"));
}

TEST_F(FilesUpdate, DamagedCabinetLeavesNoPartialFile)
{
    const QString work = SourceFolder.path() + "/work";
    QByteArray content;
    // 200000 bytes span several of a cabinet's 32 KB blocks. The largest product, 199999 * 7919 =
    // 1583792081, still fits into a 32-bit int.
    for (int i = 0; i < 200000; ++i)
        content.append(char((i * 7919) >> 3));
    WriteBytes(work + "/big.bin", content);
    ASSERT_TRUE(MakeCabinet(Source("big.cab"), work, {"big.bin"}));
    QByteArray bytes = ReadBytes(Source("big.cab"));
    WriteBytes(Source("cut.cab"), bytes.left(bytes.size() / 2));
    const QString target = TargetFolder.path() + "/out/";
    EXPECT_EQ(Engine.ExtractCabinet(Source("cut.cab"), target), -1);
    EXPECT_TRUE(QDir(target).entryList(QDir::Files).isEmpty());
    // The uncut cabinet unpacks into the same folder, which shows that the cut was the cause and
    // that the failed attempt left nothing in the way.
    EXPECT_EQ(Engine.ExtractCabinet(Source("big.cab"), target), 0);
    EXPECT_EQ(ReadBytes(target + "big.bin"), content);
}

TEST_F(FilesUpdate, LzFilesExpandOnlyWhenAsked)
{
    const QString work = SourceFolder.path() + "/work";
    const QByteArray text = QByteArray("readme line\n").repeated(200);
    WriteBytes(work + "/readme.txt", text);
    ASSERT_TRUE(RunTool("mscompress", {work + "/readme.txt"}));
    QByteArray compressed = ReadBytes(work + "/readme.txt_");
    // An SZDD file begins with a header of 14 bytes, so anything longer also has data.
    ASSERT_GT(compressed.size(), 14);
    // Byte 9 of the header holds the character that the underscore replaced in the name. With 't'
    // there, readme.tx_ expands to readme.txt.
    compressed[9] = 't';
    WriteBytes(Source("readme.tx_"), compressed);
    LoadControl("[files]\r\ncount=1\r\n" + FileSection(1, "readme.tx_", "compressed=1"));

    EXPECT_EQ(Engine.GetFileUpdates(), 0);
    EXPECT_EQ(ReadBytes(Target("readme.tx_")), compressed) << "moved unexpanded";
    EXPECT_FALSE(QFile::exists(Target("readme.txt")));
    QFile::remove(Target("readme.tx_"));

    // Either option alone is enough to expand LZ files, so each is tried with the other one off.
    for (const bool cab : {true, false}) {
        Engine.SetExtractCAB(cab);
        Engine.SetExtractZIP(!cab);
        QFile::remove(Target("readme.txt"));
        EXPECT_EQ(Engine.GetFileUpdates(), 0) << Recorder.Dump().toStdString();
        EXPECT_EQ(ReadBytes(Target("readme.txt")), text) << (cab ? "ExtractCAB" : "ExtractZIP");
        EXPECT_FALSE(QFile::exists(Target("readme.tx_")));
    }

    // A truncated file fails and stays; a file that is no SZDD is left alone.
    const QString cut = TargetFolder.path() + "/cut.tx_";
    WriteBytes(cut, compressed.left(compressed.size() / 2));
    // The returned name tells the outcome: on success it would be the expanded file, and here it
    // is the name passed in.
    EXPECT_EQ(Engine.ExpandLZFile(cut), cut);
    EXPECT_TRUE(QFile::exists(cut));
    EXPECT_FALSE(QFile::exists(TargetFolder.path() + "/cut.txt"));
    const QString plain = TargetFolder.path() + "/plain.tx_";
    WriteBytes(plain, "not compressed");
    EXPECT_EQ(Engine.ExpandLZFile(plain), plain);
    EXPECT_EQ(ReadBytes(plain), QByteArray("not compressed"));
}

TEST_F(FilesUpdate, PatchesRunThePatcher)
{
    QTemporaryDir programFolder;
    const QString record = InstallPatcher(programFolder.path());
    qputenv("PATCHER_EXIT", "0");
    const QString local = TargetFolder.path() + "/wirelook";
    WriteBytes(Source("fix.pat"), "patch");
    LoadControl("[files]\r\ncount=1\r\n" + FileSection(1, "fix.pat", "localversion=" + local));
    Engine.SetApplyPatch(true);

    EXPECT_EQ(Engine.GetFileUpdates(), 0);
    // The empty prefix matches any text, so only the codes 18 and 0 are looked for.
    EXPECT_TRUE(Recorder.Has("", 18, 0));
    EXPECT_EQ(ReadBytes(record), ("fix.pat\n" + local + "\n").toUtf8());
    EXPECT_EQ(Engine.LastExecError(), 0);
    // It runs where the patch file lies, so its bare name is found.
    EXPECT_EQ(QFileInfo(QString::fromUtf8(ReadBytes(record + ".pwd")).trimmed()).canonicalFilePath(), QFileInfo(TempFolder()).canonicalFilePath());

    Engine.SetLogging(true);
    qputenv("PATCHER_EXIT", "1");
    EXPECT_EQ(Engine.GetFileUpdates(), 0);
    // With logging on, -v comes first and the log's name last. The ">>" reaches the program as
    // part of an argument, since no shell takes the line apart.
    EXPECT_EQ(ReadBytes(record), ("-v\nfix.pat\n" + local + ">>\nWUPDATE.LOG\n").toUtf8());
    // Exit code 1 is reported as 8193, which is 8192 + 1, while the run itself still returns 0.
    EXPECT_EQ(Engine.LastExecError(), 8193);

    // A utility's settings: its status window shows while the patch runs, and goes after.
    TNetUpdateUtility utility(nullptr);
    utility.SetShowAnimation(true);
    utility.SetStatusCaption(QStringLiteral("Patching"));
    Engine.SetUtility(&utility);
    qputenv("PATCHER_EXIT", "0");
    EXPECT_EQ(Engine.GetFileUpdates(), 0);
    EXPECT_EQ(Engine.LastExecError(), 0);
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_NE(widget->objectName(), QStringLiteral("WuExecStatus")) << "the status window is gone";
    // The utility is a local and goes before the engine, so the engine must let go of it first.
    Engine.SetUtility(nullptr);
    SetProgramFilePathForTest(QString());
}

// Sees the patch program's status window shown: on which thread, and whether the window
// belongs to the UI thread. The application's filters see only what happens to the UI
// thread's objects.
class TStatusWindowWatch : public QObject {
public:
    TStatusWindowWatch() { qApp->installEventFilter(this); }
    ~TStatusWindowWatch() override { qApp->removeEventFilter(this); }

    // Returning false passes every event on, so the watch does not change what it observes.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QStringLiteral("WuExecStatus")) {
            Shown = true;
            // Two separate conditions: the event is delivered on the UI thread, and the window
            // object itself belongs to that thread.
            ShownOnUiThread = QThread::currentThread() == qApp->thread() && watched->thread() == qApp->thread();
        }
        return false;
    }

    bool Shown = false;
    bool ShownOnUiThread = false;
};

// A threaded run that applies a patch shows the patch program's status window on the UI
// thread, and frees it there once the patch program ended.
TEST_F(FilesUpdate, AThreadedRunShowsThePatchStatusOnTheUiThread)
{
    QTemporaryDir programFolder;
    const QString record = InstallPatcher(programFolder.path());
    const QString local = TargetFolder.path() + "/wirelook";
    WriteBytes(Source("fix.pat"), "patch");
    // Written by hand and not through LoadControl, because the threaded run connects and fetches
    // the control file itself.
    WriteBytes(Source("Wirelook.INF"), "[update]\r\nunconditional=1\r\n[files]\r\ncount=1\r\n" + FileSection(1, "fix.pat", "localversion=" + local).toUtf8());
    Engine.SetURL(Source("Wirelook.INF"));
    Engine.SetApplyPatch(true);
    TNetUpdateUtility utility(nullptr);
    utility.SetShowAnimation(true);
    utility.SetStatusCaption(QStringLiteral("Patching"));
    Engine.SetUtility(&utility);
    TStatusWindowWatch watch;
    bool done = false;
    Engine.OnThreadUpdateDone = [&](TObject*) { done = true; };

    Engine.DoThreadUpdate(false);
    // The wait has to keep processing events: the window is shown on this thread, which a plain
    // blocking wait would hold up.
    ASSERT_TRUE(PumpUntil([&] { return done; }, 20000)) << Recorder.Dump().toStdString();
    EXPECT_EQ(ReadBytes(record), ("fix.pat\n" + local + "\n").toUtf8()) << Recorder.Dump().toStdString();
    EXPECT_TRUE(watch.Shown);
    EXPECT_TRUE(watch.ShownOnUiThread);
    // The window must already be gone when the run reports that it is done; nothing is pumped
    // between that report and this check.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_NE(widget->objectName(), QStringLiteral("WuExecStatus")) << "the status window is gone";
    Engine.SetUtility(nullptr);
    SetProgramFilePathForTest(QString());
}

TEST_F(FilesUpdate, HandledDownloadsAreUnpackedByName)
{
    const QString work = SourceFolder.path() + "/work";
    WriteBytes(work + "/x.bin", "handled");
    const QString target = TargetFolder.path() + "/h/";
    QDir().mkpath(target);
    // The cabinet is put in place beforehand, as a handler that does the download itself would
    // have left it.
    ASSERT_TRUE(MakeCabinet(target + "pack.cab", work, {"x.bin"}));
    QStringList processed;
    Engine.OnFileDownloaded = [&](TObject*, const QString& name) { processed << name; };
    Engine.OnBeforeUrlToFile = [](HINTERNET, const QString&, const QString&, bool&, bool& handled, bool& success) {
        handled = true;
        success = true;
    };
    // Nothing is fetched from this address, as the handler claims the download; only the last part
    // of the URL is needed, for the name of the file to unpack. ExtractCAB is not set here.
    EXPECT_TRUE(Engine.URLGetFile(0, QStringLiteral("http://127.0.0.1:1/pack.cab"), target, true));
    EXPECT_EQ(processed, QStringList{target + "pack.cab"});
    EXPECT_TRUE(Recorder.Has("Extract CAB file : " + target + "pack.cab", 3, 0));
    EXPECT_EQ(ReadBytes(target + "x.bin"), QByteArray("handled"));
}

TEST_F(FilesUpdate, FailedReplacementRunsNothingAfter)
{
    const QString work = SourceFolder.path() + "/work";
    WriteBytes(work + "/x.bin", "x");
    ASSERT_TRUE(MakeCabinet(Source("pack.cab"), work, {"x.bin"}));
    const QString target = TargetFolder.path() + "/t/";
    // As with the failed move, a filled folder of the same name blocks the place of the download.
    QDir().mkpath(target + "pack.cab/inner");
    WriteBytes(target + "pack.cab/inner/keep", "k");
    int processed = 0;
    Engine.OnFileDownloaded = [&](TObject*, const QString&) { ++processed; };
    EXPECT_FALSE(Engine.URLGetFile(0, Source("pack.cab"), target, true));
    // After the failed replacement neither the callback nor the unpacking may happen, and the
    // temporary file of the download must be gone as well.
    EXPECT_EQ(processed, 0);
    EXPECT_FALSE(QFile::exists(target + "x.bin"));
    EXPECT_TRUE(FilesMatching(TempFolder(), QStringLiteral("WUPD*.tmp")).isEmpty());
}

} // namespace
