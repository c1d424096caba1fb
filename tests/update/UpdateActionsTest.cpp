// The update engine's actions, its what's-new and licence dialogs, whole runs from a local
// folder, and the restart hand-off with the updater's command line.
#include "update/UpdateTestSupport.h"

#include "update/UpdateHandOff.h"
#include "update/WUpdateProgress.h"

#include "platform/core/Application.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "platform/os/Process.h"
#include "platform/os/Shell.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"
#include "support/SpecialFiles.h"
#include "ui/statusbar/HTMLabel.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>

#include <QThread>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Looks a control up by its object name among the form's descendants at any depth, as Qt's
// findChild does. The result is null both when no child has the name and when the child that has
// it is not a T, so a test can check for a control's kind by asking for it as that class.
template <class T>
T* Find(TForm* form, const char* name)
{
    return form->findChild<T*>(QString::fromUtf8(name));
}

// Gives a test its own home, source folder, engine, recorder and recording shell. SetUp puts in
// the process-wide pieces (HOME, the shell service) and TearDown puts the shell service and the
// current folder back. Tests either call single engine steps after LoadControl or write a whole
// control file and run DoUpdate.
class UpdateActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Checked first, because HOME is pointed at this folder next and the documents folder,
        // with the hand-off file and the log in it, is found through HOME.
        ASSERT_TRUE(Home.isValid());
        qputenv("HOME", Home.path().toUtf8());
        // The test program must already have installed the scripted box service; the cast gives
        // null for another kind, and the test then stops here instead of calling through a null
        // pointer.
        Boxes = std::dynamic_pointer_cast<ScriptedMessageBoxService>(CurrentMessageBoxService());
        ASSERT_TRUE(Boxes);
        // The box service is not made by this fixture and can still hold answers and calls of an
        // earlier test, which would shift the answers queued here.
        Boxes->Clear();
        // From here on program starts and opened URLs are noted in Shell's lists. The service that
        // was there before is kept for TearDown.
        PreviousShell = SetShellService(Shell);
        Engine.SetUpdateType(fileUpdate);
        // The common setting is a run without the download question; a test that wants that
        // question sets another mode before its run. Messages and queries of the control file's
        // [action] section still show as boxes in this mode.
        Engine.SetUpdateUpdate(wuuSilent);
    }
    void TearDown() override
    {
        SetShellService(PreviousShell);
        // The current folder belongs to the whole process, and some tests move into a temporary
        // folder that is already deleted when TearDown runs.
        QDir::setCurrent(StartFolder);
    }

    QString Source(const QString& name = QString()) const { return SourceFolder.path() + u'/' + name; }

    // Serves control from the source folder and fetches it.
    void LoadControl(const QByteArray& control)
    {
        // The order matters: the file must be there before the connection starts, and the control
        // file must be fetched before DoVersionCheck can work on it. The helper returns void
        // because a failing ASSERT leaves its function with a plain return.
        WriteBytes(Source("Wirelook.INF"), control);
        Engine.SetURL(Source("Wirelook.INF"));
        ASSERT_EQ(Engine.StartConnection(), 0);
        ASSERT_EQ(Engine.GetControlFile(), 0) << Recorder.Dump().toStdString();
        Engine.DoVersionCheck();
    }

    // Builds the stream a dialog reads from. The caller keeps the ownership and passes the raw
    // pointer on, so the result has to live in a variable until the dialog call returns.
    std::unique_ptr<TMemoryStream> StreamOf(const QByteArray& bytes)
    {
        auto stream = std::make_unique<TMemoryStream>();
        stream->Write(bytes.constData(), bytes.size());
        // Writing leaves the position at the end; without the step back a reader that starts at
        // the current position would find no bytes.
        stream->SetPosition(0);
        return stream;
    }

    QTemporaryDir Home;
    QTemporaryDir SourceFolder;
    // A program folder the updater can write.
    QTemporaryDir Installed;
    // Taken when the fixture is constructed, before a test body can change the folder.
    QString StartFolder = QDir::currentPath();
    TNetUpdate Engine{nullptr};
    // Declared after Engine because it is constructed with a reference to it. Members are
    // destroyed in reverse order, so the engine is still there when the recorder goes.
    TStatusRecorder Recorder{Engine};
    std::shared_ptr<ScriptedMessageBoxService> Boxes;
    // Held by shared pointer because the service registry holds it too, while the tests go on
    // reading its lists and setting its results.
    std::shared_ptr<RecordingShellService> Shell = std::make_shared<RecordingShellService>();
    std::shared_ptr<ShellService> PreviousShell;
};

TEST_F(UpdateActions, ActionsShowStartAndAskInTheirOrder)
{
    // In these C++ strings \\n is a backslash followed by the letter n, two characters in the
    // control file. The engine turns the pair into a single carriage return for the box.
    LoadControl("[application]\r\nappupdate=1\r\nappname=wirelook\r\n"
                "[action]\r\nmsg=First line\\nsecond line\r\nrunbefore=/opt/tool/prepare\r\nrunbeforeparam=-x \"a b\"\r\n"
                "showURL=https://example.invalid/news\r\nquery=Go on\\nnow?\r\n");
    // The flag has to be set before the actions run, otherwise finding it cleared at the end of
    // the first half would prove nothing.
    ASSERT_TRUE(Engine.AppClose());
    // Answers are used up in the order the boxes come: OK goes to the message, No to the query.
    Boxes->QueueResult(IDOK);
    Boxes->QueueResult(IDNO);
    // A query answered with No makes HandleActions return -1; a run that goes through returns 0,
    // as the second half shows.
    EXPECT_EQ(Engine.HandleActions(), -1);
    const auto boxes = Boxes->Calls();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].Text, QStringLiteral("First line\rsecond line"));
    EXPECT_EQ(boxes[0].Flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(boxes[1].Text, QStringLiteral("Go on\rnow?"));
    EXPECT_EQ(boxes[1].Flags, MB_YESNO | MB_ICONINFORMATION);
    // runbefore is started and not waited for.
    ASSERT_EQ(Shell->Starts.size(), 1u);
    EXPECT_EQ(Shell->Starts[0].Program, QStringLiteral("/opt/tool/prepare"));
    // The parameters reach the shell as one string with their quotes still in it; nothing splits
    // or unquotes them on the way.
    EXPECT_EQ(Shell->Starts[0].Parameters, QStringLiteral("-x \"a b\""));
    EXPECT_EQ(Shell->URLs, QStringList{QStringLiteral("https://example.invalid/news")});
    // The two numbers are the status code and the error code recorded with the text.
    EXPECT_TRUE(Recorder.Has(QStringLiteral("Found message instruction"), 3, 0));
    EXPECT_TRUE(Recorder.Has(QStringLiteral("Found URL show instruction"), 3, 0));
    EXPECT_TRUE(Recorder.Has(QStringLiteral("Found query instruction"), 3, 0));
    // A refused query stops the run and clears the close flag.
    EXPECT_FALSE(Engine.AppClose());

    // The second half runs the same loaded actions again with Yes for the query. The recorded
    // calls and leftover answers go first, so the new answers meet the right boxes.
    Boxes->Clear();
    Boxes->QueueResult(IDOK);
    Boxes->QueueResult(IDYES);
    EXPECT_EQ(Engine.HandleActions(), 0);
}

// runbefore and runafter go as the shell's "open": a document or a link opens with the
// desktop's programs; a target that neither starts nor opens is reported, and the run goes on.
TEST_F(UpdateActions, RunBeforeAndAfterOpenDocumentsAndLinks)
{
    WriteBytes(Source("notes.txt"), "notes");
    const QByteArray notes = Source("notes.txt").toUtf8();
    LoadControl("[action]\r\nrunbefore=" + notes + "\r\nrunafter=https://example.invalid/thanks\r\n");
    // The two actions belong to two calls: HandleActions deals with runbefore, UpdateActions with
    // runafter. That is why the text file stands before the link in the shell's list.
    EXPECT_EQ(Engine.HandleActions(), 0);
    EXPECT_EQ(Engine.UpdateActions(), 0);
    EXPECT_TRUE(Shell->Starts.empty());
    EXPECT_EQ(Shell->URLs, (QStringList{Source("notes.txt"), QStringLiteral("https://example.invalid/thanks")}));
    EXPECT_FALSE(Recorder.Has(QStringLiteral("System error : ")));

    // In the second half the shell refuses both starting and opening, so both targets fail. The
    // URL list is emptied first.
    Shell->URLs.clear();
    Shell->StartResult = false;
    Shell->OpenResult = false;
    LoadControl("[action]\r\nrunbefore=/opt/wl/missing\r\nrunafter=" + notes + "\r\n");
    // A target that fails does not change the result: both calls still return 0, and the failure
    // is seen in the recorded status with error code 0.
    EXPECT_EQ(Engine.HandleActions(), 0);
    EXPECT_EQ(Engine.UpdateActions(), 0);
    EXPECT_TRUE(Recorder.Has(QStringLiteral("System error : /opt/wl/missing : No such file or directory"), 1, 0))
        << Recorder.Dump().toStdString();
    // The file name stands twice, once as the target the message is about and once inside the
    // shell's reason.
    EXPECT_TRUE(Recorder.Has(QStringLiteral("System error : ") + Source("notes.txt") + QStringLiteral(" : No program of the desktop opens ") +
                                 Source("notes.txt"),
                             1, 0));
    EXPECT_TRUE(Recorder.Has(QStringLiteral("Finished processing update control file")));
}

TEST_F(UpdateActions, WhatsNewDialogShowsEachKindOfTextInItsControl)
{
    LoadControl("[whatsnew]\r\ncaption=News\r\nokbtn=Fine\r\n");
    struct TCase {
        QByteArray Text;
        const char* ControlClass;
        int Button; // 0 OK, 1 Cancel, 2 close box
        int Result;
    };
    // The control follows from the text: an RTF opening gives a rich edit, an HTML end tag gives a
    // scroll box with a label in it, anything else a memo. The result follows from how the dialog
    // ends: OK gives 0, Cancel and the close box both give -1.
    const std::vector<TCase> cases = {
        {"plain news\r\nsecond line", "TMemo", 0, 0},
        {"{\\rtf1 {\\b rich} news}", "TRichEdit", 0, 0},
        {"<b>html</b> news", "TScrollBox", 1, -1},
        {"plain", "TMemo", 2, -1},
    };
    for (const TCase& test : cases) {
        // Without this, the refusal noted in the third case would still be found in a later one,
        // and the comparison at the end of the loop looks at presence alone.
        Recorder.Records.clear();
        // The handler must be registered before the dialog opens, because WhatsNewDialog returns
        // only after the form is closed, and it is the handler that closes it. Capturing test by
        // reference is fine, since the handler runs within the same round of the loop.
        OnNextModal([&](TForm* form) {
            EXPECT_EQ(form->Caption(), QStringLiteral("News"));
            EXPECT_EQ(form->Width(), 400);
            EXPECT_EQ(form->Height(), 400);
            TControl* text = Find<TControl>(form, "TextControl");
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->ClassName(), QString::fromUtf8(test.ControlClass));
            EXPECT_EQ(text->Left(), 10);
            EXPECT_EQ(text->Top(), 10);
            // The width is worked out from the client area, not from the 400 of the form, since a
            // window frame may take part of that. The 20 is a margin of 10 on both sides.
            EXPECT_EQ(text->Width(), form->ClientWidth() - 20);
            TButton* ok = Find<TButton>(form, "OKButton");
            TButton* cancel = Find<TButton>(form, "CancelButton");
            ASSERT_TRUE(ok && cancel);
            EXPECT_EQ(ok->Caption(), QStringLiteral("Fine"));
            EXPECT_EQ(cancel->Caption(), QStringLiteral("Cancel"));
            // The Cancel button ends flush with the right edge of the text, and the row of buttons
            // starts 10 below the text's lower edge.
            EXPECT_EQ(cancel->Left() + cancel->Width(), text->Left() + text->Width());
            EXPECT_EQ(ok->Top(), text->Top() + text->Height() + 10);
            if (QByteArray(test.ControlClass) == "TScrollBox") {
                auto* label = Find<THTMLabel>(form, "HTMLLabel");
                ASSERT_NE(label, nullptr);
                EXPECT_TRUE(label->AutoSizing());
                // The tags must be gone from the shown text: "<b>html</b> news" reads "html news".
                // Blanks at the ends are trimmed, as the label may add some.
                EXPECT_EQ(label->GetPlainText().trimmed(), QStringLiteral("html news"));
            }
            if (test.Button == 0)
                ok->Click();
            else if (test.Button == 1)
                cancel->Click();
            else
                form->Close();
        });
        auto stream = StreamOf(test.Text);
        EXPECT_EQ(Engine.WhatsNewDialog(stream.get()), test.Result) << test.Text.constData();
        // The status must be there exactly when the dialog was refused, so the one line checks its
        // presence for -1 and its absence for 0.
        EXPECT_EQ(Recorder.Has(QStringLiteral("Whatsnew not accepted"), 14, 0), test.Result == -1);
    }
}

// A what's-new text from the server can size the label to millions of pixels; the dialog
// still opens at once, since the label paints only what its scroll box shows.
TEST_F(UpdateActions, WhatsNewLabelOfAHugeTextPaintsOnlyWhatItsBoxShows)
{
    LoadControl("[update]\r\n");
    // Two ways to make a label huge, by font size and by line height, with the moderate sizes
    // first. The last size is the largest signed 32-bit number, so a height that wrapped round in
    // the calculation would show up as a label that is not tall.
    const std::vector<QByteArray> texts = {
        "<FONT SIZE=\"3000\">Big</FONT> news",
        "<P LINE-HEIGHT=\"2000\">one<BR>two<BR>three</P>",
        "<FONT SIZE=\"1000000\">Big</FONT> news",
        "<P LINE-HEIGHT=\"100000\">one<BR>two<BR>three</P>",
        "<FONT SIZE=\"2147483647\">Big</FONT> news",
    };
    for (const QByteArray& text : texts) {
        // Starts as false, so a handler that did not run, or that stopped at its own assertion,
        // also ends the test at the check behind the dialog.
        bool bounded = false;
        OnNextModal([&](TForm* form) {
            auto* box = Find<TScrollBox>(form, "TextControl");
            auto* label = Find<THTMLabel>(form, "HTMLLabel");
            ASSERT_TRUE(box && label);
            // Repainting and grabbing the form force the painting to happen now, so the buffer
            // measured below is one the label has really drawn into.
            label->Repaint();
            form->grab();
            // The label must be more than twice as high as its box, otherwise a buffer no larger
            // than the box would be no achievement.
            EXPECT_GT(label->Height(), 2 * box->Height()) << text.constData();
            EXPECT_LE(label->BackBuffer().height(), box->Height()) << text.constData();
            EXPECT_LE(label->BackBuffer().width(), box->Width()) << text.constData();
            bounded = label->BackBuffer().height() <= box->Height();
            Find<TButton>(form, "OKButton")->Click();
        });
        auto stream = StreamOf(text);
        EXPECT_EQ(Engine.WhatsNewDialog(stream.get()), 0);
        // A whole-label buffer would make the larger texts cost minutes and gigabytes.
        ASSERT_TRUE(bounded) << text.constData();
    }
}

// The what's-new text comes from the update server: a picture it names by a file URL is read
// only from a regular file or a link to one. A FIFO, a link to it, a folder and devices are
// missing pictures and the dialog opens at once; the regular file's picture shows.
TEST_F(UpdateActions, WhatsNewPicturesAreReadOnlyFromRegularFiles)
{
    LoadControl("[update]\r\n");
    // Sets up the special files in the home folder around a picture of 6 by 4 pixels in pure blue,
    // a colour that can be counted in the painted label.
    const TSpecialFiles files(Home.path(), SolidPng(6, 4, qRgb(0, 0, 255)));
    // Opening a FIFO for reading normally blocks until somebody writes to it, which would hang the
    // dialog. The watch tells at the end whether anybody opened it to read.
    const TFifoWatch watch(files.Fifo);
    QByteArray text = "<b>news</b> ";
    // The names that must count as missing come first in the text, so a read that blocked on one
    // of them would keep the good pictures from showing.
    for (const QString& name : files.Refused())
        text += "<IMG src=\"file://" + name.toUtf8() + "\"> ";
    for (const QString& name : files.Read())
        text += "<IMG src=\"file://" + name.toUtf8() + "\"> ";
    int bluePixels = 0;
    OnNextModal([&](TForm* form) {
        auto* label = Find<THTMLabel>(form, "HTMLLabel");
        // The button is clicked before the checks, so an assertion that leaves the handler early
        // cannot leave the dialog open. The label can still be painted and read afterwards, as the
        // handler is still running inside the dialog call.
        Find<TButton>(form, "OKButton")->Click();
        ASSERT_NE(label, nullptr);
        label->Repaint();
        form->grab();
        // In this format pixel() gives a fully opaque value, which is what qRgb makes, so the two
        // can be compared directly.
        const QImage shown = label->BackBuffer().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                bluePixels += shown.pixel(x, y) == qRgb(0, 0, 255);
    });
    auto stream = StreamOf(text);
    EXPECT_EQ(Engine.WhatsNewDialog(stream.get()), 0);
    // Two pictures show, one through the regular file and one through the link to it, each 6 by 4
    // pixels: 48 blue pixels in all. A picture that was scaled, drawn twice or left out would
    // change the count.
    EXPECT_EQ(bluePixels, 2 * 6 * 4);
    EXPECT_EQ(watch.Readers(), 0);
}

TEST_F(UpdateActions, WhatsNewEventTakesPlainTextButRichTextStillShows)
{
    LoadControl("[update]\r\n");
    QStringList seen;
    // With this handler assigned a plain text goes to the event and no dialog opens, which is why
    // no modal handler is registered for the first call. The 0 the handler leaves in res makes
    // WhatsNewDialog return -1, the same value as a cancelled dialog.
    Engine.OnDownloadedWhatsNew = [&](TObject*, TStrings* text, int& res) {
        seen.append(text->Text());
        res = 0;
    };
    auto plain = StreamOf("one\r\ntwo");
    EXPECT_EQ(Engine.WhatsNewDialog(plain.get()), -1);
    ASSERT_EQ(seen.size(), 1);
    // The text went through a list of lines, which ends each line when it is put together again:
    // "one\r\ntwo" comes back with a line end after "two" as well.
    EXPECT_EQ(seen[0], QStringLiteral("one\r\ntwo\r\n"));

    // The handler above is still assigned, yet the rich text gets its dialog and the event is not
    // called again, so seen stays at one entry. The caption is the default one, as the control
    // file gives none.
    OnNextModal([](TForm* form) {
        EXPECT_EQ(form->Caption(), QStringLiteral("What's new"));
        EXPECT_NE(Find<TRichEdit>(form, "TextControl"), nullptr);
        Find<TButton>(form, "OKButton")->Click();
    });
    auto rich = StreamOf("{\\rtf1 x}");
    EXPECT_EQ(Engine.WhatsNewDialog(rich.get()), 0);
    EXPECT_EQ(seen.size(), 1);
}

TEST_F(UpdateActions, LicenceIsAcceptedOnlyWithTheAcceptButton)
{
    LoadControl("[eula]\r\ncaption=Licence\r\naccept=Yes, I do\r\n");
    struct TCase {
        bool Accept;
        bool CloseBox;
        int Result;
    };
    // The radio button alone decides. Accept followed by the close box still gives 0, and OK with
    // the refusal left checked gives -1.
    for (const TCase& test : {TCase{false, true, -1}, TCase{false, false, -1}, TCase{true, false, 0}, TCase{true, true, 0}}) {
        OnNextModal([&](TForm* form) {
            EXPECT_EQ(form->Caption(), QStringLiteral("Licence"));
            auto* accept = Find<TRadioButton>(form, "AcceptButton");
            auto* notAccept = Find<TRadioButton>(form, "NotAcceptButton");
            ASSERT_TRUE(accept && notAccept);
            EXPECT_EQ(accept->Caption(), QStringLiteral("Yes, I do"));
            EXPECT_EQ(notAccept->Caption(), QStringLiteral("I do not accept"));
            // The dialog opens with the refusal checked, so closing it at once cannot count as
            // consent.
            EXPECT_TRUE(notAccept->Checked());
            EXPECT_EQ(accept->Left(), 10);
            // The second button is placed after the first one's real width, which depends on the
            // caption from the control file, with a gap of 20.
            EXPECT_EQ(notAccept->Left(), 10 + accept->Width() + 20);
            if (test.Accept)
                accept->SetChecked(true);
            if (test.CloseBox)
                form->Close();
            else
                Find<TButton>(form, "OKButton")->Click();
        });
        auto stream = StreamOf("terms");
        EXPECT_EQ(Engine.EULADialog(stream.get()), test.Result);
    }
}

TEST_F(UpdateActions, BadTextsShowAsTextWithoutHanging)
{
    LoadControl("[update]\r\n");
    QByteArray binary;
    // Because 7 is odd, i * 7 runs through all 256 byte values before it repeats, so the 4096
    // bytes hold each value 16 times, zero bytes included; the very first byte is a zero.
    for (int i = 0; i < 4096; ++i)
        binary.append(char(i * 7));
    binary.replace("</", "<_"); // not taken for HTML
    const QByteArray big(10 * 1024 * 1024, 'x');
    for (const QByteArray& text : {binary, big, QByteArray("{\\rtf1 {{{"), QByteArray("{\\rtf1 \\u-99999 x}")}) {
        for (bool licence : {false, true}) {
            OnNextModal([&](TForm* form) {
                TControl* control = Find<TControl>(form, "TextControl");
                ASSERT_NE(control, nullptr);
                // Broken rich text still gets the rich edit, and its Text must give back the
                // source byte for byte. The other two texts get a memo, so the cast in the other
                // branch holds as long as no HTML is added to the list.
                if (auto* rich = dynamic_cast<TRichEdit*>(control))
                    EXPECT_EQ(rich->Text(), QString::fromLatin1(text));
                else
                    EXPECT_FALSE(static_cast<TMemo*>(control)->Text().isEmpty());
                // The close box refuses both dialogs: the what's-new text because OK was not
                // pressed, the licence because its refusal is checked from the start. Hence -1 for
                // either.
                form->Close();
            });
            auto stream = StreamOf(text);
            EXPECT_EQ(licence ? Engine.EULADialog(stream.get()) : Engine.WhatsNewDialog(stream.get()), -1);
        }
    }
}

// The updater's command line for the control file's [application] and the engine's settings.
struct TRestartCase {
    const char* Name;
    // Lines that go into the control file's [application] section behind appupdate=1, so a case
    // sets the name, the parameters and the component list itself.
    QByteArray Application;
    bool AutoRestart;
    bool Logging;
    QString Expected; // {pid}, {cwd} and {tmp} stand for their values
};

TEST_F(UpdateActions, RestartHandsTheUpdaterItsCommandLine)
{
    QTemporaryDir current;
    QDir().mkpath(current.path() + QStringLiteral("/with blank"));
    // The line holds the process id, X or L for logging off or on, the application, its
    // parameters, the temporary folder and the component list. A relative name is put behind the
    // current folder, missing parameters become one quoted blank, and with AutoRestart off the
    // word null takes the application's place. Quotes go round the application and the parameters
    // only where needed: -v stays bare, while -a b becomes "-a b".
    const std::vector<TRestartCase> cases = {
        {"bare name", "appname=wirelook\r\nappcomps=wirelook", true, false, "{pid} X {cwd}/wirelook \" \" \"{tmp}\" wirelook"},
        {"absolute with parameters", "appname=/opt/wl/wirelook\r\nappparam=-v\r\nappcomps=wirelook,chips.txt", true, false,
         "{pid} X /opt/wl/wirelook -v \"{tmp}\" wirelook,chips.txt"},
        {"blank in path and parameters", "appname=with blank/wirelook\r\nappparam=-a b\r\nappcomps=wirelook", true, false,
         "{pid} X \"{cwd}/with blank/wirelook\" \"-a b\" \"{tmp}\" wirelook"},
        {"no restart", "appname=wirelook\r\nappcomps=wirelook", false, false, "{pid} X null \" \" \"{tmp}\" wirelook"},
        {"logging", "appname=wirelook\r\nappcomps=wirelook", true, true, "{pid} L {cwd}/wirelook \" \" \"{tmp}\" wirelook"},
    };
    for (const TRestartCase& test : cases) {
        Shell->Starts.clear();
        Recorder.Records.clear();
        LoadControl("[application]\r\nappupdate=1\r\n" + test.Application + "\r\n");
        // Set before DoRestart, because the engine completes a relative application name with the
        // current folder at that moment.
        QDir::setCurrent(current.path());
        Engine.SetAutoRestart(test.AutoRestart);
        Engine.SetLogging(test.Logging);
        int closes = 0;
        // Counts the request to end the program, so the test can tell a hand-over from a restart
        // that stopped early.
        Engine.OnAppDoClose = [&](TObject*) { ++closes; };
        bool asked = false;
        // The event answers the permission question in place of a message box; asked proves that
        // the engine did ask before it started the updater.
        Engine.OnAppRestart = [&](TObject*, bool& allow) {
            asked = true;
            allow = true;
        };
        Engine.DoRestart();
        QString expected = test.Expected;
        expected.replace(QStringLiteral("{pid}"), QString::number(::getpid()));
        // Read back from the system and not taken from current, since the two paths can differ
        // where a link lies on the way to the temporary folder.
        expected.replace(QStringLiteral("{cwd}"), QDir::currentPath());
        expected.replace(QStringLiteral("{tmp}"), TempFolder());
        EXPECT_TRUE(asked) << test.Name;
        EXPECT_TRUE(Recorder.Has(QStringLiteral("Restart app in directory : ") + QDir::currentPath(), 0, 0)) << test.Name;
        // The recorded status must carry the same command line as the real start, so the log can
        // be relied on to show what the updater was given.
        EXPECT_TRUE(Recorder.Has(QStringLiteral("Spawn ") + expected, 0, 0)) << test.Name << "\n" << Recorder.Dump().toStdString();
        ASSERT_EQ(Shell->Starts.size(), 1u) << test.Name;
        EXPECT_EQ(Shell->Starts[0].Program, TempFolder() + QStringLiteral("upd.exe"));
        EXPECT_EQ(Shell->Starts[0].Parameters, expected) << test.Name;
        EXPECT_EQ(closes, 1) << test.Name;
        // Ends this round's connection, as the next LoadControl starts a new one.
        Engine.StopConnection();
    }
    // The updater lies unpacked and executable in the temporary folder; the cabinet is gone.
    struct stat updater {};
    ASSERT_EQ(::stat(QFile::encodeName(TempFolder() + QStringLiteral("upd.exe")).constData(), &updater), 0);
    EXPECT_TRUE(S_ISREG(updater.st_mode));
    // The mask keeps the set-user, set-group and sticky bits in the comparison, so the mode must
    // be exactly 0755 with none of them set.
    EXPECT_EQ(updater.st_mode & 07777, 0755u);
    EXPECT_FALSE(QFile::exists(TempFolder() + QStringLiteral("wusetup.cab")));
    // The hand-off file names the log file.
    TIniFile handOff(DocumentsFolder() + QStringLiteral("WUPDATE.INI"));
    EXPECT_EQ(handOff.ReadString(QStringLiteral("CONFIG"), QStringLiteral("LOGFILENAME"), QString()), Engine.LogFileName());
}

// Whatever the application's parameters hold, the updater's command line splits into its six
// arguments, and the parameters, the application and the folder read back exactly as they
// were; the parameters' empty default reads back as one blank.
TEST_F(UpdateActions, AnyParametersAndPathsReachTheUpdaterWhole)
{
    // The texts go for what breaks quoting: an unpaired quote, a backslash before a closing quote,
    // blanks at the ends, a tab, a line break, and sequences that look like percent escapes
    // already. If a percent sign were passed on as it is, "50%25" would come back as "50%". The
    // Polish words check the way through UTF-8.
    const std::vector<QString> parameters = {
        QStringLiteral("--config \"a b\""),
        QStringLiteral("-x \"y"),
        QStringLiteral("\""),
        QStringLiteral("a\\ b\\"),
        QStringLiteral("trailing\\"),
        QStringLiteral("  two  blanks  "),
        QStringLiteral("tab\there"),
        QStringLiteral("line\nbreak"),
        QStringLiteral("50%25 %22 %"),
        QStringLiteral("\"\" '' \\\""),
        QStringLiteral("Zażółć gęślą jaźń \"ü\""),
        QString(),
    };
    QTemporaryDir current;
    // The current folder matters for the last part of the test, where the application's name is
    // relative.
    QDir::setCurrent(current.path());
    Engine.OnAppRestart = [](TObject*, bool& allow) { allow = true; };
    Engine.OnAppDoClose = [](TObject*) {};
    // Undoes the hand-off's text encoding with the decoder from UpdateHandOff.h. It works on UTF-8
    // bytes, so the argument goes there and back through UTF-8.
    const auto readBack = [](const QString& argument) { return QString::fromUtf8(DecodeHandOffText(argument.toUtf8().toStdString())); };
    for (const QString& text : parameters) {
        Shell->Starts.clear();
        // The parameters come from the event here and not from the control file, since an INI
        // value could not hold a line break.
        Engine.OnSetAppParams = [&](TObject*, QString& params) { params = text; };
        LoadControl("[application]\r\nappupdate=1\r\nappname=/opt/wl/wirelook\r\nappcomps=wirelook\r\n");
        Engine.DoRestart();
        ASSERT_EQ(Shell->Starts.size(), 1u) << text.toStdString();
        const QStringList arguments = SplitCommandLine(Shell->Starts[0].Parameters);
        // Checked as a fatal assertion because the lines below index the list up to 5. A quote or
        // blank that got through unencoded would show here as a wrong count.
        ASSERT_EQ(arguments.size(), 6) << text.toStdString() << "\n" << Shell->Starts[0].Parameters.toStdString();
        EXPECT_EQ(arguments[0], QString::number(::getpid()));
        EXPECT_EQ(arguments[1], QStringLiteral("X"));
        EXPECT_EQ(readBack(arguments[2]), QStringLiteral("/opt/wl/wirelook"));
        EXPECT_EQ(readBack(arguments[3]), text.isEmpty() ? QStringLiteral(" ") : text) << Shell->Starts[0].Parameters.toStdString();
        EXPECT_EQ(readBack(arguments[4]), TempFolder());
        EXPECT_EQ(arguments[5], QStringLiteral("wirelook"));
        Engine.StopConnection();
    }
    // An application and a temporary folder with quotes, blanks and "%" in their names.
    const QString folder = current.path() + QStringLiteral("/t \"q\" 100%22/");
    QDir().mkpath(folder);
    Shell->Starts.clear();
    // The loop's handler refers to a text of that loop, which is over, so it must go. The
    // parameters now come from appparam.
    Engine.OnSetAppParams = nullptr;
    // Both settings are needed to move the engine's temporary folder: the system's one is switched
    // off, then the folder with quotes, blanks and a percent sign takes its place. The folder was
    // created above.
    Engine.SetUseWinTempDir(false);
    Engine.SetTempDirectory(folder);
    LoadControl("[application]\r\nappupdate=1\r\nappname=w \"q\"%41/wirelook\r\nappparam=-v\r\nappcomps=wirelook\r\n");
    Engine.DoRestart();
    ASSERT_EQ(Shell->Starts.size(), 1u);
    const QStringList arguments = SplitCommandLine(Shell->Starts[0].Parameters);
    ASSERT_EQ(arguments.size(), 6) << Shell->Starts[0].Parameters.toStdString();
    // The percent sequences must come back as typed: %41 stays %41 and does not become the letter
    // A, just as %22 in the folder's name does not become a quote.
    EXPECT_EQ(readBack(arguments[2]), QDir::currentPath() + QStringLiteral("/w \"q\"%41/wirelook"));
    EXPECT_EQ(readBack(arguments[3]), QStringLiteral("-v"));
    EXPECT_EQ(readBack(arguments[4]), folder);
    Engine.StopConnection();
}

TEST_F(UpdateActions, TheHandOffFileIsWrittenWhereTheHomeHasNoDocumentsFolderYet)
{
    // Without logging nothing else makes the documents folder first.
    struct TDocumentsCase {
        const char* Name;
        QByteArray UserDirs; // user-dirs.dirs in the configuration folder; empty: none
        QString Folder;      // the documents folder below the home
    };
    const std::vector<TDocumentsCase> cases = {
        {"default", QByteArray(), QStringLiteral("/Documents/")},
        {"named by the user's folders", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente/Briefe\"\n", QStringLiteral("/Dokumente/Briefe/")},
    };
    // An unset variable gives a null array and one set to nothing an empty array; the difference
    // decides at the end whether to unset it or put it back.
    const QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME");
    for (const TDocumentsCase& test : cases) {
        // A new home for each case, so the documents folder cannot be there from the case before.
        QTemporaryDir home;
        qputenv("HOME", home.path().toUtf8());
        // Points the configuration into the test's home as well; otherwise the real user's folder
        // settings could decide where the documents folder lies.
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
        if (!test.UserDirs.isEmpty())
            WriteBytes(home.path() + QStringLiteral("/.config/user-dirs.dirs"), test.UserDirs);
        // Makes sure the expected path is the one in use before the run. The path is given
        // although the folder itself does not exist yet.
        ASSERT_EQ(DocumentsFolder(), home.path() + test.Folder) << test.Name;
        LoadControl("[application]\r\nappupdate=1\r\nappname=wirelook\r\nappcomps=wirelook\r\n");
        Engine.SetLogFileName(QStringLiteral("{APP}upd.log"));
        Engine.OnAppRestart = [](TObject*, bool& allow) { allow = true; };
        Engine.OnAppDoClose = [](TObject*) {};
        Engine.DoRestart();
        Engine.StopConnection();
        TIniFile handOff(home.path() + test.Folder + QStringLiteral("WUPDATE.INI"));
        // The log file name is handed over as it was set, with {APP} still in it and not replaced
        // by a path.
        EXPECT_EQ(handOff.ReadString(QStringLiteral("CONFIG"), QStringLiteral("LOGFILENAME"), QString()), QStringLiteral("{APP}upd.log")) << test.Name;
    }
    if (previousConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", previousConfig);
    // The last case's home is deleted when its round ends, so HOME goes back to the folder that
    // lives as long as the fixture.
    qputenv("HOME", Home.path().toUtf8());
}

TEST_F(UpdateActions, RestartWithoutPermissionOrWithCancelDoesNothing)
{
    LoadControl("[application]\r\nappupdate=1\r\nappname=wirelook\r\nappcomps=wirelook\r\n");
    int closes = 0;
    Engine.OnAppDoClose = [&](TObject*) { ++closes; };
    // No OnAppRestart: the question decides.
    Boxes->QueueResult(IDNO);
    Engine.DoRestart();
    ASSERT_EQ(Boxes->Calls().size(), 1u);
    EXPECT_EQ(Boxes->Calls()[0].Text, QStringLiteral("Shutdown application to update executable files ?"));
    // From here on the cancel event stops DoRestart before it asks: no second box appears, and the
    // count of one at the end is still the box from the first attempt.
    Engine.OnProgressCancel = [](TObject*, bool& cancel) { cancel = true; };
    Engine.DoRestart();
    EXPECT_TRUE(Recorder.Has(QStringLiteral("NetUpdate process cancelled")));
    EXPECT_TRUE(Shell->Starts.empty());
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(Boxes->Calls().size(), 1u);
}

TEST_F(UpdateActions, AnUpdaterThatCannotStartIsReportedAndTheProgramStays)
{
    WriteBytes(Source("wirelook"), "new");
    // With unconditional=1 the control file needs no date or version to make the run fetch its
    // file. The file has no target folder and is listed as a component, so it waits in the
    // temporary folder.
    WriteBytes(Source("Wirelook.INF"), "[update]\r\nunconditional=1\r\n[application]\r\nappupdate=1\r\nappname=" + Installed.path().toUtf8() +
                                       "/wirelook\r\nappcomps=wirelook\r\n[files]\r\ncount=1\r\n[file1]\r\nurl=" + Source("wirelook").toUtf8() + "\r\n");
    Engine.SetURL(Source("Wirelook.INF"));
    Engine.SetUpdateUpdate(wuuSilent);
    Engine.OnAppRestart = [](TObject*, bool& allow) { allow = true; };
    int closes = 0;
    Engine.OnAppDoClose = [&](TObject*) { ++closes; };
    // The start itself fails here, after the download and the checks have gone well. The shell's
    // own error text must end up in the box and in the status.
    Shell->StartResult = false;
    Shell->StartError = QStringLiteral("Permission denied");
    Engine.DoUpdate(false);
    // A stop box even though the engine is silent; the program is not ended.
    ASSERT_EQ(Boxes->Calls().size(), 1u);
    EXPECT_EQ(Boxes->Calls()[0].Text, QStringLiteral("Failed to spawn updater process : Permission denied"));
    EXPECT_EQ(Boxes->Calls()[0].Flags, MB_OK | MB_ICONSTOP);
    EXPECT_TRUE(Recorder.Has(QStringLiteral("Failed to spawn updater process : Permission denied")));
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(Application->Terminated());
    // The restart can be tried again and then goes through.
    EXPECT_TRUE(Engine.AppNeedsRestart());
    Shell->StartResult = true;
    Engine.DoRestart();
    EXPECT_EQ(closes, 1);
    // Counts attempts, not successes: the failed start and the one that went through.
    EXPECT_EQ(Shell->Starts.size(), 2u);
    // The temporary folder is not one of the fixture's own, so the component would still lie there
    // for a later test.
    QFile::remove(TempFolder() + QStringLiteral("wirelook"));
}

// Before the program ends, every component the run downloaded must still lie in the folder
// handed over as the file and bytes it downloaded, and this user must be able to put each in
// place in the program's folder as the updater will: the set is applied whole or not at all.
// When it cannot be, the program keeps running; no updater starts, the stop box, the status and
// the log (logging off) say why, naming the file or the folder, and nothing is left to apply.
// A program folder that is writable still takes the update, with the program there, not
// there yet, or a link to a program elsewhere.
TEST_F(UpdateActions, ARestartThatCanApplyNothingLeavesTheProgramRunning)
{
    // The ways the files are changed between the download and the hand-over. The first three leave
    // an update that can be applied, the others must each stop it.
    enum class TMeddling { None, ProgramMissing, ProgramLinked, FolderNoLongerOurs, Rewritten, Removed, ProgramFolderGone, ProgramIsAFolder };
    struct TMeddlingCase {
        const char* Name;
        TMeddling How;
        QString Component; // the component meddled with
        QString Reason;    // {tmp} stands for the run's temporary folder at the download, {app} for the program's folder
    };
    // An empty Reason means that the update is handed over; otherwise it is the end of the
    // expected message, with its placeholders filled in after the run.
    const std::vector<TMeddlingCase> cases = {
        {"both as downloaded", TMeddling::None, QString(), QString()},
        {"the program's folder without the program", TMeddling::ProgramMissing, QStringLiteral("wirelook"), QString()},
        {"the program a link to a program elsewhere", TMeddling::ProgramLinked, QStringLiteral("wirelook"), QString()},
        {"the temporary folder is no longer the program's", TMeddling::FolderNoLongerOurs, QString(),
         QStringLiteral("the folder {tmp} of the downloaded files is no longer the program's; the update is not applied")},
        {"one of two rewritten", TMeddling::Rewritten, QStringLiteral("chips.txt"),
         QStringLiteral("chips.txt was changed or removed after its download; the update is not applied")},
        {"one of two removed", TMeddling::Removed, QStringLiteral("wirelook"),
         QStringLiteral("wirelook was changed or removed after its download; the update is not applied")},
        {"the program's folder is gone", TMeddling::ProgramFolderGone, QString(),
         QStringLiteral("the folder {app}/ cannot be written (No such file or directory); the update is not applied")},
        {"the program is a folder", TMeddling::ProgramIsAFolder, QStringLiteral("wirelook"),
         QStringLiteral("{app}/wirelook is not a file; the update is not applied")},
    };
    QTemporaryDir installed;
    // A folder below the temporary one, so that a case can delete it, or put a folder in the
    // program's place, and the next round can build it anew.
    const QString program = installed.path() + QStringLiteral("/wl");
    const QString elsewhere = installed.path() + QStringLiteral("/elsewhere");
    WriteBytes(Source("wirelook"), "#!/bin/sh\n");
    WriteBytes(Source("chips.txt"), "chips");
    WriteBytes(Source("Wirelook.INF"), "[update]\r\nunconditional=1\r\n[application]\r\nappupdate=1\r\nappname=" + program.toUtf8() +
                                       "/wirelook\r\nappcomps=wirelook,chips.txt\r\n[files]\r\ncount=2\r\n[file1]\r\nurl=" + Source("wirelook").toUtf8() +
                                       "\r\n[file2]\r\nurl=" + Source("chips.txt").toUtf8() + "\r\n");
    Engine.SetURL(Source("Wirelook.INF"));
    Engine.SetLogFileName(QStringLiteral("WUPDATE.LOG"));
    const QString log = DocumentsFolder() + QStringLiteral("WUPDATE.LOG");
    for (const TMeddlingCase& test : cases) {
        Shell->Starts.clear();
        Boxes->Clear();
        Recorder.Records.clear();
        // The log is compared as a whole further down, so it must not hold a line from the case
        // before.
        QFile::remove(log);
        // Clears away whatever the last case left: a missing program, a folder in its place or a
        // link. Without it the write below could go through the link and change the file elsewhere
        // instead.
        QDir(program).removeRecursively();
        WriteBytes(program + QStringLiteral("/wirelook"), "old program");
        WriteBytes(elsewhere + QStringLiteral("/wirelook"), "old program");
        // Remembered before the run, because TempFolder() gives another folder once this one no
        // longer counts as private.
        const QString folder = TempFolder();
        // The permission event comes after the download and before the checks of the restart,
        // which makes it the moment to change things behind the engine's back.
        Engine.OnAppRestart = [&](TObject*, bool& allow) {
            allow = true;
            // Rights for other users are added to the folder, which is enough for the engine to
            // give it up, although its files are unchanged.
            if (test.How == TMeddling::FolderNoLongerOurs)
                QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::ReadOther | QFileDevice::ExeOther);
            else if (test.How == TMeddling::Rewritten)
                WriteBytes(folder + test.Component, "the user's chips");
            else if (test.How == TMeddling::Removed)
                QFile::remove(folder + test.Component);
            else if (test.How == TMeddling::ProgramMissing)
                QFile::remove(program + u'/' + test.Component);
            else if (test.How == TMeddling::ProgramLinked)
                QFile::remove(program + u'/' + test.Component) && QFile::link(elsewhere + u'/' + test.Component, program + u'/' + test.Component);
            else if (test.How == TMeddling::ProgramFolderGone)
                QDir(program).removeRecursively();
            else if (test.How == TMeddling::ProgramIsAFolder)
                QFile::remove(program + u'/' + test.Component) && QDir().mkpath(program + u'/' + test.Component);
        };
        int closes = 0;
        Engine.OnAppDoClose = [&](TObject*) { ++closes; };
        Engine.DoUpdate(false);
        const bool handedOver = test.Reason.isEmpty();
        EXPECT_EQ(closes, handedOver ? 1 : 0) << test.Name;
        EXPECT_EQ(Shell->Starts.size(), handedOver ? 1u : 0u) << test.Name;
        EXPECT_FALSE(Application->Terminated()) << test.Name;
        if (handedOver) {
            EXPECT_TRUE(Engine.RestartError().isEmpty()) << test.Name << ": " << Engine.RestartError().toStdString();
            EXPECT_TRUE(Boxes->Calls().empty()) << test.Name;
        } else {
            // For the deleted program folder in /x/wl this reads "Failed to spawn updater process
            // : the folder /x/wl/ cannot be written (No such file or directory); the update is not
            // applied".
            const QString text = QStringLiteral("Failed to spawn updater process : ") +
                                 QString(test.Reason).replace(QStringLiteral("{tmp}"), folder).replace(QStringLiteral("{app}"), program);
            EXPECT_EQ(Engine.RestartError(), text) << test.Name;
            EXPECT_EQ(Boxes->Calls().size(), 1u) << test.Name;
            // The count above is a check that does not stop the test, so looping keeps the test
            // from reaching into an empty list when no box came.
            for (const ScriptedMessageBoxService::Call& box : Boxes->Calls()) {
                EXPECT_EQ(box.Text, text) << test.Name;
                EXPECT_EQ(box.Flags, MB_OK | MB_ICONSTOP) << test.Name;
            }
            EXPECT_TRUE(Recorder.Has(text)) << test.Name << "\n" << Recorder.Dump().toStdString();
            // Exactly this one line must be in the log, although logging was not switched on. The
            // comparison also fails if anything else was written.
            EXPECT_EQ(ReadBytes(log), text.toUtf8() + "\r\n") << test.Name;
            EXPECT_FALSE(Engine.AppNeedsRestart()) << test.Name;
            // Nothing was written for an updater, in the old folder or the new one.
            for (const QString& handOff : {folder, TempFolder()})
                for (const char* name : {"upd.exe", "upd.placed", "upd.owned"})
                    EXPECT_FALSE(QFileInfo::exists(handOff + QString::fromLatin1(name))) << test.Name << " " << name;
        }
        // The engine must have moved to a new folder. TempFolder() no longer leads to the old one,
        // so the test deletes it itself.
        if (test.How == TMeddling::FolderNoLongerOurs) {
            EXPECT_NE(TempFolder(), folder) << "a new private folder is made";
            QDir(folder).removeRecursively();
        }
        // An updater file left by a case that was handed over would fail the check for such files
        // in the next refused case.
        for (const char* name : {"wirelook", "chips.txt", "upd.exe", "upd.placed", "upd.owned"})
            QFile::remove(TempFolder() + QString::fromLatin1(name));
    }
}

// With AutoRestart off the updater starts nothing and replaces in the folder of the program
// that waits for it: the restart tests that folder, here one that is gone.
TEST_F(UpdateActions, WithoutARestartTheRunningProgramsFolderIsTested)
{
    QTemporaryDir installed;
    const QString folder = installed.path() + QStringLiteral("/gone/");
    // Makes the engine take a program in a missing folder for the running one. The control file
    // names an application in a folder that exists, so a refusal can come only from the running
    // program's folder.
    SetProgramFilePathForTest(folder + QStringLiteral("wirelook"));
    WriteBytes(Source("wirelook"), "new");
    WriteBytes(Source("Wirelook.INF"), "[update]\r\nunconditional=1\r\n[application]\r\nappupdate=1\r\nappname=" + installed.path().toUtf8() +
                                       "/wirelook\r\nappcomps=wirelook\r\n[files]\r\ncount=1\r\n[file1]\r\nurl=" + Source("wirelook").toUtf8() + "\r\n");
    Engine.SetURL(Source("Wirelook.INF"));
    Engine.SetAutoRestart(false);
    Engine.OnAppRestart = [](TObject*, bool& allow) { allow = true; };
    int closes = 0;
    Engine.OnAppDoClose = [&](TObject*) { ++closes; };
    Engine.DoUpdate(false);
    // Taken back right after the run, because the path is shared by the whole process and must not
    // reach later tests.
    SetProgramFilePathForTest(QString());
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(Shell->Starts.empty());
    EXPECT_EQ(Engine.RestartError(), QStringLiteral("Failed to spawn updater process : the folder ") + folder +
                                         QStringLiteral(" cannot be written (No such file or directory); the update is not applied"));
    QFile::remove(TempFolder() + QStringLiteral("wirelook"));
}

TEST_F(UpdateActions, AWholeRunFetchesShowsPlacesAndHandsOver)
{
    WriteBytes(Source("news.txt"), "What changed");
    WriteBytes(Source("wirelook"), "#!/bin/sh\n");
    WriteBytes(Source("readme.txt"), "readme");
    QTemporaryDir target;
    // The two files take different ways: wirelook has no target folder and is a component, so it
    // waits for the updater, while readme.txt goes straight to its target folder during the run.
    WriteBytes(Source("Wirelook.INF"),
               "[update]\r\nunconditional=1\r\n[whatsnew]\r\nfile=" + Source("news.txt").toUtf8() +
                   "\r\n[application]\r\nappupdate=1\r\nappname=" + Installed.path().toUtf8() + "/wirelook\r\nappcomps=wirelook\r\n"
                   "[action]\r\nupdateURL=https://example.invalid/next.inf\r\nrunafter=/opt/wl/after\r\n"
                   "[files]\r\ncount=2\r\n[file1]\r\nurl=" + Source("wirelook").toUtf8() + "\r\n[file2]\r\nurl=" +
                   Source("readme.txt").toUtf8() + "\r\ntargetdir=" + target.path().toUtf8() + "/\r\n");
    Engine.SetURL(Source("Wirelook.INF"));
    // Switches the progress window on, so that finding no form after the run shows that it was
    // taken down.
    Engine.SetShowDownloadProgress(true);
    // Gives the engine a key of the test's own for the remembered address, apart from that of a
    // real installation.
    const TScopedRegistryKey remembered(QStringLiteral("Software\\WirelookTest"));
    Engine.LastURLEntry()->SetSave(true);
    Engine.LastURLEntry()->SetKey(remembered.Key());
    Engine.LastURLEntry()->SetSection(QStringLiteral("Update"));
    int successes = 0;
    Engine.OnSuccess = [&](TObject*) { ++successes; };
    int closes = 0;
    Engine.OnAppDoClose = [&](TObject*) { ++closes; };
    Engine.OnAppRestart = [](TObject*, bool& allow) { allow = true; };
    OnNextModal([](TForm* form) {
        EXPECT_EQ(Find<TMemo>(form, "TextControl")->Text(), QStringLiteral("What changed"));
        Find<TButton>(form, "OKButton")->Click();
    });
    Engine.DoUpdate(false);
    EXPECT_EQ(ReadBytes(target.path() + QStringLiteral("/readme.txt")), QByteArray("readme"));
    // The component waits in the temporary folder for the updater.
    EXPECT_EQ(ReadBytes(TempFolder() + QStringLiteral("wirelook")), QByteArray("#!/bin/sh\n"));
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(Engine.ProgressForm(), nullptr);
    EXPECT_TRUE(Recorder.Has(QStringLiteral("Start update : Non threaded update"))) << Recorder.Dump().toStdString();
    EXPECT_TRUE(Recorder.Has(QStringLiteral("IE version : (not found)")));
    EXPECT_TRUE(Recorder.Has(QStringLiteral("Found URL redirection instruction")));
    EXPECT_TRUE(Recorder.Has(QStringLiteral("Finished processing update control file")));
    // The address from updateURL takes the place of the one the run started with, so the next
    // check would go there.
    EXPECT_EQ(Engine.URLGet(), QStringLiteral("https://example.invalid/next.inf"));
    // The order is fixed: the runafter program is started first, the updater last, since the
    // program is asked to close after it.
    ASSERT_EQ(Shell->Starts.size(), 2u);
    EXPECT_EQ(Shell->Starts[0].Program, QStringLiteral("/opt/wl/after"));
    // The line ends with the closing quote of the temporary folder, a blank and the one component;
    // readme.txt must not be in the list, as it is already in place.
    EXPECT_TRUE(Shell->Starts[1].Parameters.endsWith(QStringLiteral("\" wirelook")));
    QFile::remove(TempFolder() + QStringLiteral("wirelook"));
}

// Answers every box with Yes and notes whether the engine's progress window was up then.
class TProgressAtQuestions : public MessageBoxService {
public:
    explicit TProgressAtQuestions(TNetUpdate& engine) : FEngine(engine) {}
    // Runs while the engine waits for its answer, so it sees the window's state at the very moment
    // of the question. Made and Shown are kept apart because the form can exist while it is
    // hidden.
    int Show(const QString& text, const QString&, int) override
    {
        Texts.append(text);
        Made.push_back(FEngine.ProgressForm() != nullptr);
        Shown.push_back(FEngine.ProgressForm() && FEngine.ProgressForm()->Visible());
        return IDYES;
    }

    QStringList Texts;
    std::vector<bool> Made;
    std::vector<bool> Shown;

private:
    // A reference, so the engine must outlive this service; the test takes the service out again
    // before the engine goes.
    TNetUpdate& FEngine;
};

// The progress window of a run is up during each download only: not behind the question,
// and not between two files.
TEST_F(UpdateActions, TheProgressWindowShowsDuringEachDownloadOnly)
{
    WriteBytes(Source("a.txt"), "a");
    WriteBytes(Source("b.txt"), "b");
    QTemporaryDir target;
    const QByteArray folder = target.path().toUtf8() + "/";
    WriteBytes(Source("Wirelook.INF"), "[update]\r\nunconditional=1\r\n[files]\r\ncount=2\r\n[file1]\r\nurl=" + Source("a.txt").toUtf8() +
                                           "\r\ntargetdir=" + folder + "\r\n[file2]\r\nurl=" + Source("b.txt").toUtf8() +
                                           "\r\ntargetdir=" + folder + "\r\n");
    Engine.SetURL(Source("Wirelook.INF"));
    Engine.SetShowDownloadProgress(true);
    Engine.SetUpdateUpdate(wuuPromptOnce);
    const auto shownNow = [this] { return Engine.ProgressForm() && Engine.ProgressForm()->Visible(); };
    std::vector<bool> beforeEach;
    std::vector<bool> during;
    // Called ahead of a file's download, so for the second file it shows whether the window was
    // hidden again after the first.
    Engine.OnBeforeFileDownload = [&](TObject*, int, const QString&, QString&) { beforeEach.push_back(shownNow()); };
    // The control file's own download reports progress here too and is left out, so during holds
    // reports of the two update files alone.
    Engine.OnFileProgress = [&](TObject*, const QString& file, int, int) {
        if (!file.endsWith(QStringLiteral("Wirelook.INF")))
            during.push_back(shownNow());
    };
    auto questions = std::make_shared<TProgressAtQuestions>(Engine);
    // The fixture's scripted boxes are swapped out for the length of the run and put back before
    // the checks.
    const std::shared_ptr<MessageBoxService> previous = SetMessageBoxService(questions);
    Engine.DoUpdate(false);
    SetMessageBoxService(previous);

    EXPECT_EQ(questions->Texts, QStringList{QStringLiteral("Download update files ?")});
    // The form has already been made when the question comes, but it is not visible.
    EXPECT_EQ(questions->Made, std::vector<bool>{true});
    EXPECT_EQ(questions->Shown, std::vector<bool>{false});
    EXPECT_EQ(beforeEach, (std::vector<bool>{false, false}));
    // Makes sure there are reports to judge, as all_of is true for an empty range and would pass
    // without a single download.
    ASSERT_GE(during.size(), 2u);
    EXPECT_TRUE(std::all_of(during.begin(), during.end(), [](bool shown) { return shown; }));
    EXPECT_EQ(ReadBytes(target.path() + QStringLiteral("/b.txt")), QByteArray("b"));
    EXPECT_EQ(Engine.ProgressForm(), nullptr);
}

TEST_F(UpdateActions, ARefusedLicenceEndsTheRunBeforeAnyFile)
{
    WriteBytes(Source("terms.txt"), "terms");
    WriteBytes(Source("readme.txt"), "readme");
    QTemporaryDir target;
    WriteBytes(Source("Wirelook.INF"), "[update]\r\nunconditional=1\r\n[eula]\r\nfile=" + Source("terms.txt").toUtf8() +
                                           "\r\n[application]\r\nappupdate=1\r\nappname=wirelook\r\n[files]\r\ncount=1\r\n[file1]\r\nurl=" +
                                           Source("readme.txt").toUtf8() + "\r\ntargetdir=" + target.path().toUtf8() + "/\r\n");
    Engine.SetURL(Source("Wirelook.INF"));
    // Closes the licence dialog without touching its buttons, which leaves the refusal checked and
    // makes the dialog return -1.
    OnNextModal([](TForm* form) { form->Close(); });
    Engine.DoUpdate(false);
    EXPECT_FALSE(QFile::exists(target.path() + QStringLiteral("/readme.txt")));
    EXPECT_TRUE(Recorder.Has(QStringLiteral("Found license agreement instruction"), 13, 0));
    // The control file asks for a restart with appupdate=1, but the refusal must leave the close
    // flag off, so the program is not asked to end.
    EXPECT_FALSE(Engine.AppClose());
    EXPECT_TRUE(Shell->Starts.empty());
}

TEST_F(UpdateActions, AThreadedRunReportsOnTheUiThreadAndRestartsAtItsEnd)
{
    WriteBytes(Source("wirelook"), "new");
    WriteBytes(Source("news.txt"), "news");
    WriteBytes(Source("Wirelook.INF"), "[update]\r\nunconditional=1\r\n[whatsnew]\r\nfile=" + Source("news.txt").toUtf8() +
                                           "\r\n[application]\r\nappupdate=1\r\nappname=" + Installed.path().toUtf8() +
                                           "/wirelook\r\nappcomps=wirelook\r\n[files]\r\ncount=1\r\n[file1]\r\nurl=" + Source("wirelook").toUtf8() + "\r\n");
    Engine.SetURL(Source("Wirelook.INF"));
    // The worker's dialog is a window of the UI thread.
    bool dialogShown = false;
    OnNextModal([&](TForm* form) {
        dialogShown = true;
        EXPECT_EQ(Find<TMemo>(form, "TextControl")->Text(), QStringLiteral("news"));
        Find<TButton>(form, "OKButton")->Click();
    });
    // Goes to false at the first status that arrives on another thread and stays there, whatever
    // comes after.
    bool allOnUi = true;
    Engine.OnStatus = [&](TObject*, const QString& text, int status, int error) {
        allOnUi = allOnUi && QThread::currentThread() == qApp->thread();
        // This handler stores the records itself, so Has and Dump work on the threaded run as
        // well.
        Recorder.Records.push_back({text, status, error});
    };
    bool done = false;
    Engine.OnThreadUpdateDone = [&](TObject*) { done = true; };
    Engine.OnAppRestart = [](TObject*, bool& allow) { allow = true; };
    int closes = 0;
    Engine.OnAppDoClose = [&](TObject*) { ++closes; };
    // Returns while the worker is still busy, which is why Threaded() is true on the next line.
    Engine.DoThreadUpdate(false);
    EXPECT_TRUE(Engine.Threaded());
    // The UI thread must keep handling events while it waits, since the statuses and the dialog of
    // the worker are delivered to it. Both conditions are needed, as the end of the run and the
    // request to close are two separate events. The limit is ten seconds.
    ASSERT_TRUE(PumpUntil([&] { return done && closes == 1; }, 10000)) << Recorder.Dump().toStdString();
    EXPECT_TRUE(allOnUi);
    EXPECT_TRUE(dialogShown);
    EXPECT_FALSE(Engine.Threaded());
    EXPECT_TRUE(Recorder.Has(QStringLiteral("Start update : Threaded update")));
    EXPECT_TRUE(Recorder.Has(QStringLiteral("Threaded update execution done")));
    EXPECT_TRUE(Recorder.Has(QStringLiteral("Restart after threaded update")));
    QFile::remove(TempFolder() + QStringLiteral("wirelook"));
}

// The threaded run's restart at its end checks the components the same way: one removed since
// its download, or a program folder that is gone, leaves the program running and says why.
TEST_F(UpdateActions, AThreadedRunsRestartThatCanApplyNothingLeavesTheProgramRunning)
{
    // Ends with a slash, so the program's name is put right behind it in the control file and the
    // folder reads the same in the expected reason.
    const QString program = Installed.path() + QStringLiteral("/wl/");
    const std::vector<std::pair<bool, QString>> cases = {
        {true, QStringLiteral("wirelook was changed or removed after its download; the update is not applied")},
        {false, QStringLiteral("the folder ") + program + QStringLiteral(" cannot be written (No such file or directory); the update is not applied")},
    };
    for (const auto& [componentRemoved, reason] : cases) {
        SCOPED_TRACE(reason.toStdString());
        Boxes->Clear();
        // Written again in each round, because a case may have deleted the program's folder.
        WriteBytes(program + QStringLiteral("wirelook"), "old");
        WriteBytes(Source("wirelook"), "new");
        WriteBytes(Source("Wirelook.INF"), "[update]\r\nunconditional=1\r\n[application]\r\nappupdate=1\r\nappname=" + program.toUtf8() +
                                           "wirelook\r\nappcomps=wirelook\r\n[files]\r\ncount=1\r\n[file1]\r\nurl=" + Source("wirelook").toUtf8() + "\r\n");
        Engine.SetURL(Source("Wirelook.INF"));
        bool done = false;
        Engine.OnThreadUpdateDone = [&](TObject*) { done = true; };
        // A structured binding cannot be captured directly in C++17, so its value is copied into
        // removed.
        Engine.OnAppRestart = [&, removed = componentRemoved](TObject*, bool& allow) {
            allow = true;
            if (removed)
                QFile::remove(TempFolder() + QStringLiteral("wirelook"));
            else
                QDir(program).removeRecursively();
        };
        int closes = 0;
        Engine.OnAppDoClose = [&](TObject*) { ++closes; };
        Engine.DoThreadUpdate(false);
        // The request to close must not come here, so the wait looks for the stop box instead,
        // together with the end of the worker.
        ASSERT_TRUE(PumpUntil([&] { return done && !Engine.Threaded() && !Boxes->Calls().empty(); }, 10000)) << Recorder.Dump().toStdString();
        EXPECT_EQ(closes, 0);
        EXPECT_TRUE(Shell->Starts.empty());
        EXPECT_EQ(Engine.RestartError(), QStringLiteral("Failed to spawn updater process : ") + reason);
        EXPECT_EQ(Boxes->Calls()[0].Text, Engine.RestartError());
        QFile::remove(TempFolder() + QStringLiteral("wirelook"));
    }
}

TEST_F(UpdateActions, TheCheckAndTheWhatsNewFetchHandOverTheText)
{
    WriteBytes(Source("news.txt"), "line one\r\nline two");
    WriteBytes(Source("news.rtf"), "{\\rtf1 rich}");
    // No unconditional=1 here: the date alone makes the check find a new version.
    const QByteArray control = "[update]\r\ndate=01/01/2030\r\n[whatsnew]\r\nfile=" + Source("news.txt").toUtf8() + "\r\n";
    WriteBytes(Source("Wirelook.INF"), control);
    Engine.SetURL(Source("Wirelook.INF"));
    QStringList handed;
    std::vector<int> results;
    Engine.OnDownloadedWhatsNew = [&](TObject*, TStrings* text, int& res) {
        handed.append(text->Text());
        // Keeps the value res has when the event is called: 1 from the version check and 0 from
        // the fetch of the text alone. A handler can tell the two apart by it.
        results.push_back(res);
    };
    EXPECT_TRUE(Engine.NewVersionAvailable(false));
    EXPECT_EQ(handed, QStringList{QStringLiteral("line one\r\nline two\r\n")});
    EXPECT_EQ(results, std::vector<int>{1});

    handed.clear();
    results.clear();
    // The caller gets the list as its own. A null result means that there are no lines to give, as
    // for the rich text below.
    std::unique_ptr<TStringList> lines = Engine.NewWhatsNew(false);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->Count(), 2);
    EXPECT_EQ(lines->Strings(1), QStringLiteral("line two"));
    EXPECT_EQ(results, std::vector<int>{0});

    // A rich text gives no lines; with showDialog it is shown.
    WriteBytes(Source("Wirelook.INF"), QByteArray(control).replace("news.txt", "news.rtf"));
    OnNextModal([](TForm* form) {
        EXPECT_NE(Find<TRichEdit>(form, "TextControl"), nullptr);
        Find<TButton>(form, "OKButton")->Click();
    });
    EXPECT_FALSE(Engine.NewWhatsNew(true));
    // Still the one entry from the call before: the rich text went to the dialog and not to the
    // event.
    EXPECT_EQ(results.size(), 1u);
}

TEST(UpdateProgressForm, ShowsTheFileAndItsProgress)
{
    TProgressForm form(nullptr);
    EXPECT_EQ(form.Caption(), QStringLiteral("Downloading..."));
    EXPECT_EQ(form.Width(), 300);
    EXPECT_EQ(form.Height(), 110);
    // The arguments are the file, the amount done and the total. The label shows the name without
    // its folders, and the bar takes the raw numbers, 40 of 160, without turning them into a
    // percentage.
    form.SetProgress(QStringLiteral("downloads/x/wirelook.cab"), 40, 160);
    EXPECT_EQ(form.Label->Caption(), QStringLiteral("Downloading : wirelook.cab"));
    EXPECT_EQ(form.Bar->Max(), 160);
    EXPECT_EQ(form.Bar->Position(), 40);
    // The platform bar and the Qt widget inside it keep their own values, so both are checked;
    // what the user sees is the widget.
    EXPECT_EQ(form.Bar->Bar()->maximum(), 160);
    EXPECT_EQ(form.Bar->Bar()->value(), 40);
}

TEST(UpdateLogTexts, NameThisSystem)
{
    TNetUpdate engine(nullptr);
    // Only the start is compared, because the rest depends on the machine the test runs on.
    EXPECT_TRUE(engine.GetOSVersion().startsWith(QStringLiteral("Linux ")));
    EXPECT_EQ(engine.GetIEVersion(), QStringLiteral("(not found)"));
    EXPECT_FALSE(engine.GetIDE().isEmpty());
    EXPECT_TRUE(engine.GetInstalledIDEs().isEmpty());
}

} // namespace
