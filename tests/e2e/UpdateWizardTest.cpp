// The update wizard, opened by a click on the offer in status panel 2, against the update
// tests' local HTTP server: the result page's texts, the components page, the download
// with its progress and cancel, the completed page; the licence page's buttons; the Polish
// texts.
#include "MainWindowFixture.h"
#include "UpdateServer.h"

#include "platform/gui/CheckLst.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "platform/os/Shell.h"
#include "platform/rtl/AppPaths.h"
#include "update/WUpdate.h"
#include "update/WUpdateLanguagesU.h"
#include "update/WUpdateWiz.h"
#include "update/WuWizForm.h"

#include <QCoreApplication>
#include <QTimer>

#include <functional>

namespace {

// Drives the update wizard through the real main window while a local server hands out files the
// test wrote beforehand. A fixture test fills the server folder, publishes a control file that
// names those files, and calls RunWizard, which queues the test's script and then makes the click
// that blocks in the wizard's modal loop. The script therefore runs inside that click: it presses
// buttons, checks pages and hooks the engine's events through Form->NetUpdate1. What must be
// judged after the wizard has gone is collected in variables declared outside the script. Two
// further tests use the wizard component and its window without a main window or server.
const QString Exit = QStringLiteral("Exit");

class UpdateWizard : public MainWindowFixture {
protected:
    // HOME, the current folder and the server variable belong to the whole process, so the first
    // two are saved before anything is changed. A failed ASSERT here makes GoogleTest skip the
    // test's body but still run TearDown, which copes with a server that was not created.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Opening the wizard changes the current folder, as the first test checks, so the old one
        // has to be remembered for the tests that follow.
        FPreviousFolder = QDir::currentPath();
        FPreviousHome = qgetenv("HOME");
        qputenv("HOME", Folder().toUtf8());
        WriteFile(Folder() + QStringLiteral("/wirelook"), "program");
        ASSERT_TRUE(FServerRoot.isValid());
        FServer = std::make_unique<UpdateServer>(FServerRoot.path());
        // The server's constructor waits up to 15 seconds for the script to print its port. Port
        // is still 0 if the script ended or stayed silent.
        ASSERT_NE(FServer->Port, 0);
        // Has to be set before a test calls Open, because the window's first check already needs
        // the server.
        qputenv("WIRELOOK_TEST_UPDATE_SERVER", FServer->Url().toUtf8());
    }
    void TearDown() override
    {
        // The window goes first, while the server, the environment and the folder it was opened
        // with are still in place.
        CloseWindow();
        // Destroying the object kills the Python process and waits up to 3 seconds for it, before
        // the folder it serves is removed along with the fixture.
        FServer.reset();
        qunsetenv("WIRELOOK_TEST_UPDATE_SERVER");
        qputenv("HOME", FPreviousHome);
        QDir::setCurrent(FPreviousFolder);
        MainWindowFixture::TearDown();
    }

    // The place on disk of a file that the server offers as Url() + "/" + name.
    QString ServerFile(const QString& name) const { return FServerRoot.path() + u'/' + name; }

    // A control file offering version with the given [fileN] sections (each "key=value"
    // lines without the header).
    void ServeControlFile(const QString& version, const QStringList& files = {}, const QString& extra = QString())
    {
        // Both values go into one arg call, so a percent sign followed by a digit in the version
        // could not be taken for the folder's placeholder.
        QString text = QStringLiteral("[update]\r\nnewversion=%1\r\nlocalversion=%2/wirelook\r\ndescr=Faster scans\r\n")
                           .arg(version, Folder());
        text += QStringLiteral("[application]\r\nappupdate=1\r\nappname=%1/wirelook\r\nappcomps=wirelook\r\n").arg(Folder());
        text += QStringLiteral("[files]\r\ncount=%1\r\n").arg(files.size());
        // Section numbers start at 1 while the list starts at 0: files[0] becomes [file1]. An
        // entry has to bring its own lines, since only the header and a closing line break are
        // added here.
        for (int i = 0; i < files.size(); ++i)
            text += QStringLiteral("[file%1]\r\n").arg(i + 1) + files[i] + QStringLiteral("\r\n");
        // Comes after the last file section, so extra must begin with a section header of its own;
        // otherwise its keys would fall into the section before it.
        text += extra;
        WriteFile(ServerFile(QStringLiteral("Wirelook.INF")), text.toUtf8());
    }
    QString FileSection(const QString& name, const QString& more = QString()) const
    {
        return QStringLiteral("url=%1/%2\r\n").arg(FServer->Url(), name) + more;
    }

    // Opens the main window, waits for the check, then clicks panel 2: script runs inside
    // the wizard's modal loop with the window; the wizard is closed afterwards if script
    // left it open.
    void RunWizard(const std::function<void(TWUWIZ*)>& script, const std::function<void()>& beforeClick = {})
    {
        // Opens a fresh main window, so a test that calls RunWizard in a loop closes the previous
        // one with CloseWindow first.
        Open();
        // A null QString equals an empty one, so this waits until the panel has a text. A failed
        // ASSERT leaves RunWizard but not the test that called it.
        ASSERT_TRUE(PumpUntil([this] { return Panel(2) != QString(); }));
        if (beforeClick)
            beforeClick();
        // Tells a script that ran from a wizard that did not appear; without it, a test whose
        // script was skipped would pass with none of its checks made.
        bool ran = false;
        // Has to be queued before the click, which does not return until the wizard is closed. The
        // zero timer fires once the modal loop handles events. The references it captures stay
        // valid because this frame waits in the click meanwhile.
        QTimer::singleShot(0, [&] {
            TWUWIZ* w = nullptr;
            // The predicate also stores the window it finds, so w is still null after 5 seconds
            // without a wizard.
            PumpUntil([&] { return (w = Form->NetUpdateWizard1->Wizard()) != nullptr; }, 5000);
            if (w) {
                script(w);
                // Reached even when an ASSERT in the script failed, since that merely returns from
                // the script; the failure itself is already recorded.
                ran = true;
                // Wizard() is asked first so that w is not touched once the component has let go
                // of its window. A wizard left open would keep the click below from returning.
                if (Form->NetUpdateWizard1->Wizard() && w->isVisible())
                    w->Close();
            }
        });
        // Blocks for the wizard's whole life; the queued script runs within this call.
        Form->StatusBar1PanelClick(Form->StatusBar1, 2);
        EXPECT_TRUE(ran) << "the wizard did not open";
        EXPECT_EQ(Form->NetUpdateWizard1->Wizard(), nullptr) << "Execute returned with its window";
    }
    // Waits for the result page's check to end.
    static bool WaitForResult(TWUWIZ* w)
    {
        // Both conditions are needed: the label holds the answer's text, and the enabled button
        // shows that the page accepts a click.
        return PumpUntil([w] { return !w->VersionInfoLabel->Caption().isEmpty() && w->ControlButton->Enabled(); }, 10000);
    }
    // Presses a button the user could press. A disabled one fails the test by name and is not
    // clicked. The handler runs inside the call, so callers can check the resulting page right
    // after it.
    static void Click(TButton* button)
    {
        ASSERT_TRUE(button->Enabled()) << button->Name().toStdString();
        button->Click();
    }

    // Declared before FServer, so it is destroyed after it and the folder outlives the server that
    // reads from it.
    QTemporaryDir FServerRoot;
    std::unique_ptr<UpdateServer> FServer;
    QByteArray FPreviousHome;
    QString FPreviousFolder;
};

TEST_F(UpdateWizard, NewVersionWalksFromResultThroughComponentsAndDownloadToCompleted)
{
    // The size matches filesize=20000 in the control file, which is the maximum expected of the
    // total bar below.
    const QByteArray payload(20000, 'w');
    WriteFile(ServerFile(QStringLiteral("wirelook")), payload);
    ServeControlFile(VersionText(NextVersion()), {FileSection(QStringLiteral("wirelook"),
                                                              QStringLiteral("descr=Wirelook program\r\nfilesize=20000\r\n"))});
    int fileLabelSeen = 0;
    // With AutoStart the result page is up when the check begins.
    QString pageAtCheck;
    // Passed as beforeClick, so it is installed after the main window's own check has filled panel
    // 2 and sees the wizard's check. Later statuses do not overwrite the first page recorded.
    const auto watchCheck = [&] {
        Form->NetUpdate1->OnStatus = [&](TObject*, const QString&, int, int) {
            if (TWUWIZ* w = Form->NetUpdateWizard1->Wizard(); w && pageAtCheck.isEmpty())
                pageAtCheck = w->PageControl1->ActivePage()->Name();
        };
    };
    RunWizard([&](TWUWIZ* w) {
        EXPECT_EQ(w->Caption(), QStringLiteral("Wirelook update"));
        ASSERT_TRUE(WaitForResult(w));
        EXPECT_EQ(pageAtCheck, QStringLiteral("TabSheet2"));
        // The page at the check is known now; the handler is removed so that later stages do not
        // run it.
        Form->NetUpdate1->OnStatus = nullptr;
        // The caption separates its lines with a bare \r. After the two versions comes an empty
        // line, then the descr text of the control file.
        EXPECT_EQ(w->VersionInfoLabel->Caption(), QStringLiteral("New version found :\rCurrent version : ") +
                                                      VersionText(OwnFileVersion()) + QStringLiteral("\rNew version : ") +
                                                      VersionText(NextVersion()) + QStringLiteral("\r\rFaster scans"));
        EXPECT_EQ(w->ControlButton->Caption(), QStringLiteral("Get update"));
        EXPECT_EQ(Form->NetUpdate1->UpdateUpdate(), wuuSilent);
        w->grab().save(ArtifactsFolder() + QStringLiteral("/wizard-result.png"));
        Click(w->ControlButton);
        // The control file has neither a [whatsnew] nor an [eula] section, so "Get update" leads
        // straight to the components.
        ASSERT_EQ(w->PageControl1->ActivePage(), w->TabSheet5);
        ASSERT_EQ(w->CheckListBox1->Count(), 1);
        EXPECT_EQ(w->CheckListBox1->Items()->Strings(0), QStringLiteral("Wirelook program"));
        EXPECT_TRUE(w->CheckListBox1->Checked(0));
        w->grab().save(ArtifactsFolder() + QStringLiteral("/wizard-components.png"));
        // The wizard's own handler is kept and called first in the replacement. Without that call
        // the label and bars would not move, and the comparison below needs them already updated.
        TNetUpdateFileProgress progress = Form->NetUpdate1->OnFileProgress;
        Form->NetUpdate1->OnFileProgress = [&, progress](TObject* sender, const QString& name, int pos, int size) {
            progress(sender, name, pos, size);
            // With a single file the file bar and the total bar hold the same position, so both
            // can be compared with pos.
            if (w->PageControl1->ActivePage() == w->TabSheet6 && w->FileLabel->Caption() == QStringLiteral("wirelook") &&
                w->FileProgress->Position() == pos && w->TotalProgress->Position() == pos && w->TotalProgress->Max() == 20000)
                ++fileLabelSeen;
        };
        // The download runs inside this click, progress events included, so the last page is
        // expected as soon as it returns.
        Click(w->FilesButton);
        EXPECT_EQ(w->PageControl1->ActivePage(), w->TabSheet7);
        EXPECT_EQ(w->Label7->Caption(), QStringLiteral("Update completed ..."));
        EXPECT_EQ(w->Label8->Caption(), QStringLiteral("Press restart to start the updated application."));
        EXPECT_EQ(w->RestartButton->Caption(), QStringLiteral("Restart"));
        EXPECT_TRUE(Form->NetUpdate1->AppNeedsRestart());
        w->grab().save(ArtifactsFolder() + QStringLiteral("/wizard-completed.png"));

        // Restart hands the job to the updater; the test takes the application's end.
        auto shell = std::make_shared<RecordingShellService>();
        // Replaces the process-wide service with one that records starts. StartResult chooses
        // whether the next start is reported as a success or a failure.
        const std::shared_ptr<ShellService> previousShell = SetShellService(shell);
        QStringList statuses;
        Form->NetUpdate1->OnStatus = [&](TObject*, const QString& text, int, int) { statuses << text; };
        int closes = 0;
        Form->NetUpdate1->OnAppDoClose = [&](TObject*) { ++closes; };
        // An updater that cannot start says why and leaves the program and the wizard as
        // they were, so that Restart can be tried again.
        shell->StartResult = false;
        Click(w->RestartButton);
        ASSERT_EQ(Boxes->Calls().size(), 1u);
        EXPECT_EQ(Boxes->Calls()[0].Text, QStringLiteral("Failed to spawn updater process : No such file or directory"));
        EXPECT_EQ(closes, 0);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(Form->NetUpdate1->AppNeedsRestart());
        // Emptied so that the check after the wizard's end sees just the boxes that came after the
        // failed start.
        Boxes->Clear();
        // Starts and statuses of the failed attempt are dropped, so the counts below describe the
        // second one alone.
        shell->Starts.clear();
        statuses.clear();
        shell->StartResult = true;
        Click(w->RestartButton);
        // Put back before the ASSERT below, which could otherwise return with the recording
        // service still installed.
        SetShellService(previousShell);
        // The handler refers to statuses, a local of this script, and so must be gone before the
        // script returns.
        Form->NetUpdate1->OnStatus = nullptr;
        const QString temp = Form->NetUpdate1->WinTempDir();
        // With process 4711, folder /tmp/a and temporary folder /tmp/t/ this is: 4711 X
        // /tmp/a/wirelook " " "/tmp/t/" wirelook. The first arg fills %1; the second call then
        // fills %2 and %3 together.
        const QString spawn = QStringLiteral("%1 X %2/wirelook \" \" \"%3\" wirelook")
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(Folder(), temp);
        // filter returns every status that contains the text, so comparing with a one-element list
        // also proves that it was reported once.
        EXPECT_EQ(statuses.filter(QStringLiteral("Restart app in directory : ")),
                  QStringList{QStringLiteral("Restart app in directory : ") + QDir::currentPath()});
        EXPECT_TRUE(statuses.contains(QStringLiteral("Spawn ") + spawn)) << statuses.join(u'\n').toStdString();
        ASSERT_EQ(shell->Starts.size(), 1u);
        // The name is appended without a slash, so WinTempDir has to end with a separator.
        EXPECT_EQ(shell->Starts[0].Program, temp + QStringLiteral("upd.exe"));
        EXPECT_EQ(shell->Starts[0].Parameters, spawn);
        EXPECT_EQ(closes, 1);
    }, watchCheck);
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(Folder()).canonicalPath()) << "Execute(True) makes the program's folder current";
    // How many blocks the body arrives in is not fixed, so one matching event is enough.
    EXPECT_GT(fileLabelSeen, 0) << "the download page never showed the file's progress";
    EXPECT_FALSE(Form->NetUpdate1->InProgress());
    EXPECT_TRUE(Boxes->Calls().empty());
}

// Both outcomes end on the same page with the same button; the label's text is what differs. Panel
// 2 has to get a text in both cases too, or RunWizard would not reach its click.
TEST_F(UpdateWizard, NoNewerVersionOrNoControlFileOffersOnlyExit)
{
    const struct {
        const char* Name;
        bool Serve;
        QString Text;
    } cases[] = {
        {"equal version", true, QStringLiteral("No new version available.")},
        {"no control file", false, QStringLiteral("Could not connect to update server or\rNo update found on server ...")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Removes the file the fixture or an earlier round may have left, so that the second case
        // really has nothing to find.
        QFile::remove(ServerFile(QStringLiteral("Wirelook.INF")));
        if (c.Serve)
            ServeControlFile(VersionText(OwnFileVersion()));
        RunWizard([&](TWUWIZ* w) {
            ASSERT_TRUE(WaitForResult(w));
            EXPECT_EQ(w->VersionInfoLabel->Caption(), c.Text);
            EXPECT_EQ(w->ControlButton->Caption(), Exit);
            w->grab().save(ArtifactsFolder() + QStringLiteral("/wizard-%1.png").arg(c.Serve ? "current" : "no-update"));
            Click(w->ControlButton);
            EXPECT_FALSE(w->isVisible()) << "Exit closes the wizard";
        });
        EXPECT_FALSE(Form->NetUpdate1->InProgress());
        // The next round opens its own window and so repeats the check from the start.
        CloseWindow();
    }
}

// Four files cover the ways an entry can be listed: hidden, mandatory, optional, and one without a
// description.
TEST_F(UpdateWizard, ComponentsListVisibleFilesAndDropUncheckedOnes)
{
    for (const char* name : {"hidden.bin", "mandatory.bin", "optional.bin", "wirelook"})
        WriteFile(ServerFile(QString::fromLatin1(name)), QByteArray(100, 'x'));
    ServeControlFile(VersionText(NextVersion()),
                     {FileSection(QStringLiteral("hidden.bin"), QStringLiteral("descr=Hidden\r\nhidden=1\r\n")),
                      FileSection(QStringLiteral("mandatory.bin"), QStringLiteral("descr=Core\r\nmandatory=1\r\n")),
                      FileSection(QStringLiteral("optional.bin"), QStringLiteral("descr=Extras\r\n")),
                      FileSection(QStringLiteral("wirelook"))});
    QStringList downloaded;
    RunWizard([&](TWUWIZ* w) {
        ASSERT_TRUE(WaitForResult(w));
        Click(w->ControlButton);
        ASSERT_EQ(w->PageControl1->ActivePage(), w->TabSheet5);
        TCheckListBox* list = w->CheckListBox1;
        // Four files are offered, but the hidden one gets no row.
        ASSERT_EQ(list->Count(), 3);
        const QStringList items = {list->Items()->Strings(0), list->Items()->Strings(1), list->Items()->Strings(2)};
        // The rows keep the control file's order. The entry for wirelook has no descr and appears
        // as "Application".
        EXPECT_EQ(items, QStringList({QStringLiteral("Core"), QStringLiteral("Extras"), QStringLiteral("Application")}));
        // Each item carries its file's index in the engine's list.
        EXPECT_EQ(reinterpret_cast<intptr_t>(list->Items()->Objects(0)), 1);
        // A mandatory file is listed and checked, but its row is disabled so the user cannot drop
        // it.
        EXPECT_FALSE(list->ItemEnabled(0));
        EXPECT_TRUE(list->ItemEnabled(1));
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(list->Checked(i));
        list->SetChecked(1, false);
        // Notes the last part of each address as its download begins: ".../optional.bin" would
        // give "optional.bin".
        Form->NetUpdate1->OnBeforeFileDownload = [&](TObject*, int, const QString&, QString& url) {
            downloaded << url.section(u'/', -1);
        };
        Click(w->FilesButton);
        EXPECT_EQ(w->PageControl1->ActivePage(), w->TabSheet7);
    });
    // Sorted because the test is about which files are fetched, not in what order.
    downloaded.sort();
    // hidden.bin is fetched although the user was not shown it; optional.bin is missing because
    // its row was unchecked.
    EXPECT_EQ(downloaded, QStringList({QStringLiteral("hidden.bin"), QStringLiteral("mandatory.bin"), QStringLiteral("wirelook")}));
}

TEST_F(UpdateWizard, CancelDuringASlowDownloadReportsTheFailure)
{
    WriteFile(ServerFile(QStringLiteral("wirelook")), QByteArray(40000, 'w'));
    // The address has /slow/ in front of the name while the file itself lies in the root; the body
    // has to last long enough for Cancel to be pressed in the middle.
    ServeControlFile(VersionText(NextVersion()), {QStringLiteral("url=%1/slow/wirelook\r\n").arg(FServer->Url())});
    RunWizard([&](TWUWIZ* w) {
        ASSERT_TRUE(WaitForResult(w));
        Click(w->ControlButton);
        ASSERT_EQ(w->PageControl1->ActivePage(), w->TabSheet5);
        // Cancel is pressed once the first blocks arrived (from the wizard's own progress
        // handler, which runs between blocks).
        const TNetUpdateFileProgress progress = Form->NetUpdate1->OnFileProgress;
        // Holds the position at which Cancel was pressed and also serves as the guard: 0 means not
        // yet, so progress events after the first positive one do not press it again.
        int cancelledAt = 0;
        Form->NetUpdate1->OnFileProgress = [&, w, progress](TObject* sender, const QString& name, int pos, int size) {
            progress(sender, name, pos, size);
            if (pos > 0 && cancelledAt == 0) {
                cancelledAt = pos;
                w->grab().save(ArtifactsFolder() + QStringLiteral("/wizard-download.png"));
                EXPECT_TRUE(w->CancelButton->Enabled());
                w->CancelButton->Click();
            }
        };
        // Returns after the cancelled download has unwound. Cancel is clicked from the progress
        // handler, that is, while this very click is still running.
        w->FilesButton->Click();
        EXPECT_GT(cancelledAt, 0);
        EXPECT_LT(cancelledAt, 40000) << "cancelled before the whole body arrived";
        EXPECT_FALSE(w->isVisible());
    });
    // Checked after RunWizard has returned, so a box shown while the wizard was closing is counted
    // as well.
    const auto calls = Boxes->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Text, QStringLiteral("Failed to download updates"));
    EXPECT_FALSE(Form->NetUpdate1->AppNeedsRestart());
    EXPECT_FALSE(Form->NetUpdate1->InProgress());
}

// A program download cut short (a body without a length, cut at half) fails against the size
// its entry gives: the wizard says the download failed and closes, nothing waits for the
// updater and no restart is offered.
TEST_F(UpdateWizard, ACutProgramDownloadFailsRatherThanCompletes)
{
    // No program of an earlier test waits in the run's temporary folder.
    QFile::remove(TempFolder() + QStringLiteral("wirelook"));
    WriteFile(ServerFile(QStringLiteral("wirelook")), QByteArray(20000, 'w'));
    // newsize gives the engine the full size to compare with: about 10000 of the 20000 bytes
    // arrive, and that must not count as a finished download.
    ServeControlFile(VersionText(NextVersion()), {QStringLiteral("url=%1/half/wirelook\r\nnewsize=20000\r\n").arg(FServer->Url())});
    RunWizard([&](TWUWIZ* w) {
        ASSERT_TRUE(WaitForResult(w));
        Click(w->ControlButton);
        ASSERT_EQ(w->PageControl1->ActivePage(), w->TabSheet5);
        Click(w->FilesButton);
        EXPECT_FALSE(w->isVisible()) << "the wizard went on to " << w->PageControl1->ActivePage()->Name().toStdString();
    });
    const auto calls = Boxes->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Text, QStringLiteral("Failed to download updates"));
    EXPECT_FALSE(Form->NetUpdate1->AppNeedsRestart());
    // A partial file left under the program's name could later be taken for a complete update.
    EXPECT_FALSE(QFile::exists(Form->NetUpdate1->WinTempDir() + QStringLiteral("wirelook")));
}

// Every byte value, a few times over.
QByteArray Binary()
{
    // Four rounds of 256 values make 1024 bytes. The zero byte is among them, so text handling
    // that stops at a zero would see an empty text.
    QByteArray bytes;
    for (int round = 0; round < 4; ++round)
        for (int value = 0; value < 256; ++value)
            bytes += char(value);
    return bytes;
}

TEST_F(UpdateWizard, WhatsNewShowsPlainTextInTheMemoAndRichTextInTheRichEdit)
{
    // Rich says which control must show the content; text starting with {\rtf1 belongs to the rich
    // edit even when it is broken, and then appears as it is. The long line of 10485760 characters
    // is cut to its first 262144. An empty Shown means that the exact text is not checked. The
    // final line break of the plain text is not shown.
    const struct {
        const char* Name;
        QByteArray Content;
        bool Rich;
        QString Shown;
    } cases[] = {
        {"plain", "Faster scans\r\nA longer chip list\r\n", false, QStringLiteral("Faster scans\r\nA longer chip list")},
        {"rtf", "{\\rtf1\\ansi {\\b Faster} scans\\par A longer chip list}", true, QStringLiteral("Faster scans\r\nA longer chip list")},
        {"broken rtf", "{\\rtf1 {{{", true, QStringLiteral("{\\rtf1 {{{")},
        {"10 MB on one line", QByteArray(10 << 20, 'x'), false, QString(256 * 1024, u'x')},
        {"binary", Binary(), false, QString()},
    };
    WriteFile(ServerFile(QStringLiteral("wirelook")), "payload");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(ServerFile(QStringLiteral("whatsnew.txt")), c.Content);
        // The [whatsnew] section is what puts the TabSheet3 page between the result and the
        // components.
        ServeControlFile(VersionText(NextVersion()), {FileSection(QStringLiteral("wirelook"))},
                         QStringLiteral("[whatsnew]\r\nfile=%1/whatsnew.txt\r\n").arg(FServer->Url()));
        RunWizard([&](TWUWIZ* w) {
            ASSERT_TRUE(WaitForResult(w));
            Click(w->ControlButton);
            ASSERT_EQ(w->PageControl1->ActivePage(), w->TabSheet3);
            EXPECT_EQ(w->Label1->Caption(), QStringLiteral("What's new"));
            EXPECT_EQ(w->WhatsNewRichEdit->Visible(), c.Rich);
            EXPECT_EQ(w->WhatsNewMemo->Visible(), !c.Rich);
            // Only the binary case has no expected text; there it is enough that the memo shows
            // something.
            if (!c.Shown.isEmpty())
                EXPECT_EQ(c.Rich ? w->WhatsNewRichEdit->Text() : w->WhatsNewMemo->Text(), c.Shown);
            else
                EXPECT_FALSE(w->WhatsNewMemo->Text().isEmpty());
            EXPECT_EQ(w->ViewinNotepad1->Caption(), QStringLiteral("View in Notepad"));
            // Name is a plain char pointer, so it is turned into a std::string to compare the text
            // rather than the address.
            if (std::string(c.Name) == "plain")
                w->grab().save(ArtifactsFolder() + QStringLiteral("/wizard-whatsnew.png"));
            Click(w->NewButton);
            EXPECT_EQ(w->PageControl1->ActivePage(), w->TabSheet5) << "no licence: the components follow";
        });
        CloseWindow();
    }
}

TEST_F(UpdateWizard, LicenceRefusedEndsTheWizardAcceptedLeadsToTheComponents)
{
    WriteFile(ServerFile(QStringLiteral("wirelook")), "payload");
    WriteFile(ServerFile(QStringLiteral("eula.txt")), "Use it well.\r\n");
    // Served once for both rounds, as neither changes it. preselect=0 matters in the accepted
    // round, where the file's row must start unchecked.
    ServeControlFile(VersionText(NextVersion()), {FileSection(QStringLiteral("wirelook"), QStringLiteral("preselect=0\r\n"))},
                     QStringLiteral("[eula]\r\nfile=%1/eula.txt\r\n").arg(FServer->Url()));
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accepted" : "refused");
        RunWizard([&](TWUWIZ* w) {
            ASSERT_TRUE(WaitForResult(w));
            Click(w->ControlButton);
            ASSERT_EQ(w->PageControl1->ActivePage(), w->TabSheet4);
            EXPECT_EQ(w->EULAMemo->Text(), QStringLiteral("Use it well."));
            // Neither radio button is chosen yet, so the page cannot be left through this button.
            EXPECT_FALSE(w->EULAButton->Enabled());
            w->grab().save(ArtifactsFolder() + QStringLiteral("/wizard-licence.png"));
            (accept ? w->RAccept : w->RNoAccept)->SetChecked(true);
            // One button serves both choices: its caption follows the radio button, and so does
            // what its click does.
            EXPECT_EQ(w->EULAButton->Caption(), accept ? QStringLiteral("Next") : Exit);
            Click(w->EULAButton);
            if (accept) {
                ASSERT_EQ(w->PageControl1->ActivePage(), w->TabSheet5);
                ASSERT_EQ(w->CheckListBox1->Count(), 1);
                EXPECT_FALSE(w->CheckListBox1->Checked(0)) << "after the licence only preselected files are checked";
            } else {
                EXPECT_FALSE(w->isVisible());
            }
        });
        EXPECT_FALSE(Form->NetUpdate1->InProgress());
        CloseWindow();
    }
}

// The one file is hidden, so the components list has no row for it; the run must still fetch it,
// and not a second time.
TEST_F(UpdateWizard, AutoRunPressesEveryButtonAndDownloadsAHiddenFileOnce)
{
    WriteFile(ServerFile(QStringLiteral("wirelook")), "payload");
    ServeControlFile(VersionText(NextVersion()), {FileSection(QStringLiteral("wirelook"), QStringLiteral("hidden=1\r\n"))});
    auto shell = std::make_shared<RecordingShellService>();
    // Needed before the run starts, because it reaches Restart on its own and would otherwise
    // start a real updater.
    const std::shared_ptr<ShellService> previousShell = SetShellService(shell);
    int downloads = 0;
    int closes = 0;
    RunWizard(
        [&](TWUWIZ* w) {
            // The script presses nothing and just keeps events running. The counter rises in the
            // OnAppDoClose handler, the last step of the run that the test observes.
            EXPECT_TRUE(PumpUntil([&] { return closes > 0; }, 15000)) << "the run did not reach the restart";
            EXPECT_EQ(w->PageControl1->ActivePage(), w->TabSheet7);
        },
        [&] {
            // Done in beforeClick because the component belongs to the window that RunWizard has
            // just opened, and the mode must be on before the wizard starts.
            Form->NetUpdateWizard1->SetAutoRun(true);
            Form->NetUpdate1->OnBeforeFileDownload = [&](TObject*, int, const QString&, QString&) { ++downloads; };
            Form->NetUpdate1->OnAppDoClose = [&](TObject*) { ++closes; };
        });
    SetShellService(previousShell);
    EXPECT_EQ(downloads, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(shell->Starts.size(), 1u);
}

// The licence page's radio buttons, on a window without an engine.
TEST(UpdateWizardComponent, NeedsAnEngineAndForgetsFreedComponents)
{
    TNetUpdateWizard wizard(nullptr);
    try {
        // Expected to throw; the line after it is reached only if it did not.
        wizard.Execute(false);
        ADD_FAILURE() << "Execute ran without an engine";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("No NetUpdate component assigned"));
    }
    // Both are created without an owner and released by the Free calls below; the wizard merely
    // refers to them.
    auto* engine = new TNetUpdate(nullptr);
    auto* language = new TNetUpdateWizardPolish(nullptr);
    wizard.SetNetUpdate(engine);
    wizard.SetLanguage(language);
    // Freed while still assigned. The wizard has to clear its references by itself, since a later
    // use would otherwise reach a destroyed object.
    Free(engine);
    Free(language);
    EXPECT_EQ(wizard.NetUpdate(), nullptr);
    EXPECT_EQ(wizard.Language(), nullptr);
}

TEST(UpdateWizardWindow, LicenceNextStaysDisabledUntilAChoice)
{
    std::unique_ptr<TWUWIZ> w(BuildWUWIZ(nullptr));
    TNetUpdateWizard wizard(nullptr);
    // A null language is accepted: the window then has the English "Next" and "Exit" checked
    // below.
    wizard.InitLanguage(w.get(), nullptr);
    EXPECT_FALSE(w->EULAButton->Enabled());
    EXPECT_FALSE(w->RAccept->Checked());
    EXPECT_FALSE(w->RNoAccept->Checked());
    w->RNoAccept->SetChecked(true);
    EXPECT_TRUE(w->EULAButton->Enabled());
    EXPECT_EQ(w->EULAButton->Caption(), Exit);
    // Changing the choice from refusal to acceptance must update the caption again, not just the
    // first time.
    w->RAccept->SetChecked(true);
    EXPECT_EQ(w->EULAButton->Caption(), QStringLiteral("Next"));
}

TEST_F(UpdateWizard, PolishTextsReachEveryPlaceOfTheWindow)
{
    Open();
    TNetUpdateWizardPolish* polish = Form->NetUpdateWizardPolish1;
    // The main window's Polish component: the Polish defaults with its own three changes.
    EXPECT_EQ(polish->CurrentProgress(), QStringLiteral("Postęp bieżącego pliku"));
    EXPECT_EQ(polish->RestartInfo(), QStringLiteral("Uruchom nową wersję aplikacji"));
    EXPECT_EQ(polish->WhatsNewPopup(), QStringLiteral("View in Notepad"));
    EXPECT_EQ(polish->LicensePopup(), QStringLiteral("View in Notepad"));
    // The main window's wizard is set to English, so its Polish component is checked directly here
    // rather than through a wizard.
    EXPECT_EQ(Form->NetUpdateWizard1->Language(), Form->NetUpdateWizardEnglish1);

    TNetUpdateWizardPolish defaults(nullptr);
    std::unique_ptr<TWUWIZ> w(BuildWUWIZ(nullptr));
    // The language is passed in, so the window is filled from defaults even though the component's
    // own Language is the English one.
    Form->NetUpdateWizard1->InitLanguage(w.get(), &defaults);
    // The pairs copy the texts when the array is built, so it has to come after InitLanguage. The
    // first rows are captions already on controls; the later ones are strings the window keeps for
    // texts it sets while running, such as the button that changes between "Next" and "Exit".
    const std::pair<QString, QString> controls[] = {
        {w->WelcomeLabel->Caption(), QStringLiteral("Naciśnij START, aby sprawdzić dostępność uaktualnień...")},
        {w->StartButton->Caption(), QStringLiteral("Start")},
        {w->NewButton->Caption(), QStringLiteral("Dalej")},
        {w->EULAButton->Caption(), QStringLiteral("Dalej")},
        {w->FilesButton->Caption(), QStringLiteral("Dalej")},
        {w->RestartButton->Caption(), QStringLiteral("Zakończ")},
        {w->CancelButton->Caption(), QStringLiteral("Anuluj")},
        {w->ControlButton->Caption(), QStringLiteral("Pobierz")},
        {w->Label1->Caption(), QStringLiteral("Co nowego?")},
        {w->Label2->Caption(), QStringLiteral("Licencja")},
        {w->RAccept->Caption(), QStringLiteral("Akceptuję licencję")},
        {w->RNoAccept->Caption(), QStringLiteral("Nie akceptuję licencji")},
        {w->Label3->Caption(), QStringLiteral("Dostępne komponenty")},
        {w->Label4->Caption(), QStringLiteral("Pobieranie plików")},
        {w->Label5->Caption(), QStringLiteral("Postęp aktualnego pliku")},
        {w->Label6->Caption(), QStringLiteral("Łączny postęp")},
        {w->Label7->Caption(), QStringLiteral("Aktualizacja zakończona !")},
        {w->Label8->Caption(), QStringLiteral("Naciśnij ZAKOŃCZ, aby uruchomić nową wersję aplikacji")},
        {w->NextButtonText, QStringLiteral("Dalej")},
        {w->ExitButtonText, QStringLiteral("Wyjście")},
        {w->FailedDownloadText, QStringLiteral("Nie udało się pobrać uaktualnienia")},
        {w->GetUpdateButtonText, QStringLiteral("Pobierz")},
        {w->NewVersionFoundText, QStringLiteral("Znaleziono nową wersję")},
        {w->NewVersionText, QStringLiteral("Nowa wersja")},
        {w->NoNewVersionAvailText, QStringLiteral("Nie znaleziono nowszej wersji")},
        {w->NewVersionAvailText, QStringLiteral("Dostępna jest nowsza wersja")},
        {w->CurrentVersionText, QStringLiteral("Aktualna wersja")},
        {w->NoFilesFoundText, QStringLiteral("Nie odnaleziono plików na serwerze")},
        {w->NoUpdateOnServerText, QStringLiteral("brak aktualizacji na serwerze!")},
        {w->CannotConnectText, QStringLiteral("Brak połączenia z serwerem lub")},
        {w->WhatsNewPopupText, QStringLiteral("View in Notepad")},
        {w->LicensePopupText, QStringLiteral("View in Notepad")},
    };
    for (const auto& [shown, expected] : controls)
        EXPECT_EQ(shown, expected);
}

} // namespace
