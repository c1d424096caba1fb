// Message boxes, file dialogs, shell open, paths, embedded resources, the debug log, fonts,
// forms, cloning and the unit's start-up.
#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/Collection.h"
#include "platform/core/Properties.h"
#include "platform/core/Timer.h"
#include "platform/gui/Forms.h"
#include "platform/os/Shell.h"
#include "ui/base/VodUtils.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QProcess>
#include <QResource>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

// Takes the URLs the desktop would open, so no test starts a program.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    // QDesktopServices finds this slot by its name, which the fixture below passes as text.
    // Renamed, or no longer a slot, it would not be called. The list keeps the order of the calls.
    void open(const QUrl& url) { Opened.append(url); }
};

namespace {

std::shared_ptr<ScriptedMessageBoxService> Boxes()
{
    // The service is shared by the tests, so callers clear it before they count calls. EXPECT is
    // used because ASSERT cannot stand in a function that returns a value.
    auto service = std::dynamic_pointer_cast<ScriptedMessageBoxService>(CurrentMessageBoxService());
    EXPECT_TRUE(service) << "the test main installs the scripted message boxes";
    return service;
}

void WriteFile(const QString& path, const QByteArray& data)
{
    // The file is closed when the function returns, so the data is on disk before the caller goes
    // on. A failed ASSERT leaves just this helper, not the test that called it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// ---------------------------------------------------------------------------------------
// Message boxes
// ---------------------------------------------------------------------------------------

TEST(VodUtilsMessage, InformationBoxWithOk)
{
    auto boxes = Boxes();
    boxes->Clear();
    EXPECT_EQ(TVodUtils::Message("Saved."), mrOk);
    // ASSERT stops the test here if no box was shown, since the next lines index the first call.
    ASSERT_EQ(boxes->Calls().size(), 1u);
    EXPECT_EQ(boxes->Calls()[0].Text, "Saved.");
    EXPECT_EQ(boxes->Calls()[0].Caption, "Information");
    EXPECT_EQ(boxes->Calls()[0].Flags, MB_OK | MB_ICONINFORMATION);
}

TEST(VodUtilsMessage, TypeAndButtonsChooseTheBoxAndTheResultIsTheButton)
{
    // A set of buttons has to be mapped to one of the fixed Windows boxes. Retry with Cancel has a
    // box of its own; Yes, No and Yes to all has none and falls back to Yes and No. The answer
    // comes back unchanged, since the button codes and the dialog results share their values.
    auto boxes = Boxes();
    const struct {
        TMsgDlgType Type;
        TMsgDlgButtons Buttons;
        int Answer;
        const char* Caption;
        int Flags;
    } cases[] = {
        {mtConfirmation, mbYesNoCancel, IDNO, "Confirm", MB_YESNOCANCEL | MB_ICONQUESTION},
        {mtConfirmation, mbYesNo, IDYES, "Confirm", MB_YESNO | MB_ICONQUESTION},
        {mtWarning, mbOKCancel, IDCANCEL, "Warning", MB_OKCANCEL | MB_ICONWARNING},
        {mtError, {mbOK}, IDOK, "Error", MB_OK | MB_ICONSTOP},
        {mtError, mbAbortRetryIgnore, IDRETRY, "Error", MB_ABORTRETRYIGNORE | MB_ICONSTOP},
        {mtWarning, {mbRetry, mbCancel}, IDRETRY, "Warning", MB_RETRYCANCEL | MB_ICONWARNING},
        {mtInformation, {mbYes, mbNo, mbYesToAll}, IDYES, "Information", MB_YESNO | MB_ICONINFORMATION},
    };
    for (const auto& entry : cases) {
        boxes->Clear();
        // Queued after Clear and before the call, so the answer belongs to the box that is about
        // to be shown.
        boxes->QueueResult(entry.Answer);
        EXPECT_EQ(TVodUtils::Message("Go on?", entry.Type, entry.Buttons, 0), entry.Answer) << entry.Flags;
        ASSERT_EQ(boxes->Calls().size(), 1u);
        EXPECT_EQ(boxes->Calls()[0].Caption, entry.Caption);
        EXPECT_EQ(boxes->Calls()[0].Flags, entry.Flags);
    }

    // A custom box has no caption or icon of its own: the program's title takes the place of the
    // caption, and the flags hold no icon bit.
    boxes->Clear();
    TVodUtils::Message("Custom", mtCustom, {mbOK}, 0);
    ASSERT_EQ(boxes->Calls().size(), 1u);
    EXPECT_EQ(boxes->Calls()[0].Caption, Application->Title());
    EXPECT_EQ(boxes->Calls()[0].Flags, MB_OK);
}

// ---------------------------------------------------------------------------------------
// File dialogs: a timer answers the dialog once it is up.
// ---------------------------------------------------------------------------------------

void AnswerFileDialog(const std::function<void(QFileDialog*)>& answer)
{
    // Must be called before the dialog is opened, because the call that opens it does not return
    // until the dialog closes. The timer then fires inside the dialog's own event loop. Timer and
    // clock are on the heap because they outlive this function.
    auto* timer = new QTimer();
    auto* clock = new QElapsedTimer();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, answer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // No dialog yet: try again in 10 milliseconds, for up to ten seconds. After that the timer
        // is cleaned up without an answer, so it does not run on into later tests.
        if (!dialog && clock->elapsed() < 10000)
            return;
        // Stopped before the answer is given, so that no second tick can answer again or delete
        // the clock twice. The timer is released with deleteLater because this code runs inside
        // its own signal.
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (dialog)
            answer(dialog);
    });
    timer->start(10);
}

// Types the name into the dialog's name field, as a user would (selectFile leaves a field
// that has the focus alone).
void ChooseFile(QFileDialog* dialog, const QString& path)
{
    // The folder is set first, as the name field below receives the bare file name. A dialog
    // without a field of that name falls back to selectFile with the full path.
    dialog->setDirectory(QFileInfo(path).absolutePath());
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setText(QFileInfo(path).fileName());
    else
        dialog->selectFile(path);
    // QFileDialog makes accept protected, but it is public in QDialog, hence the cast. The call is
    // virtual, so the file dialog's own version still runs.
    static_cast<QDialog*>(dialog)->accept();
}

// Gives each test a fresh folder with one file in it. QTemporaryDir removes the folder again when
// the fixture is destroyed.
class VodUtilsFileDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FFolder.isValid());
        WriteFile(Path("notes.txt"), "notes");
    }
    QString Path(const QString& name) const { return FFolder.path() + u'/' + name; }

    QTemporaryDir FFolder;
};

TEST_F(VodUtilsFileDialog, SelectFileOpensInTheFolderWithTheFilter)
{
    QStringList filters;
    QString directory;
    // Capturing locals by reference works because the answer runs while SelectFile is still
    // waiting below. What the dialog shows is copied out here, since it can no longer be asked
    // once SelectFile has returned.
    AnswerFileDialog([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        directory = dialog->directory().absolutePath();
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        ChooseFile(dialog, Path("notes.txt"));
    });
    QString fileName = "before";
    QStringList reported;
    // The filter comes in pairs of label and patterns divided by bars, with semicolons between
    // patterns. Qt wants the patterns in brackets after the label, divided by spaces, so
    // "*.txt;*.text" becomes "(*.txt *.text)".
    const bool chosen = TVodUtils::SelectFile(fileName, FFolder.path(), "Text files (*.txt)|*.txt;*.text|All files|*.*",
                                              [&](const QString& name, bool result) {
                                                  reported << name << (result ? "true" : "false");
                                              });
    EXPECT_TRUE(chosen);
    EXPECT_EQ(fileName, Path("notes.txt"));
    // The name and the result are listed together, so this also shows that the callback ran
    // exactly once.
    EXPECT_EQ(reported, QStringList({Path("notes.txt"), "true"}));
    EXPECT_EQ(directory, QDir(FFolder.path()).absolutePath());
    EXPECT_EQ(filters, QStringList({"Text files (*.txt) (*.txt *.text)", "All files (*)"}))
        << "\"*.*\" means every file";
}

TEST_F(VodUtilsFileDialog, CancelKeepsTheNameAndTellsTheCallback)
{
    // A cancelled dialog still reports: the callback gets the old name with false, so code that
    // waits for it is told as well. The empty filter text must not keep the dialog from opening.
    AnswerFileDialog([](QFileDialog* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    QString fileName = "before";
    QStringList reported;
    EXPECT_FALSE(TVodUtils::SelectFile(fileName, FFolder.path(), "",
                                       [&](const QString& name, bool result) { reported << name << (result ? "true" : "false"); }));
    EXPECT_EQ(fileName, "before");
    EXPECT_EQ(reported, QStringList({"before", "false"}));
}

TEST_F(VodUtilsFileDialog, SaveFileStartsWithTheNameAndKeepsItsExtension)
{
    QString directory;
    QString suggested;
    AnswerFileDialog([&](QFileDialog* dialog) {
        directory = dialog->directory().absolutePath();
        suggested = dialog->selectedFiles().value(0);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        ChooseFile(dialog, Path("report"));
    });
    // The name goes in as well as out. Its folder and file name fill the dialog, and its extension
    // is what "report" gets when the user types none.
    QString fileName = Path("draft.json");
    EXPECT_TRUE(TVodUtils::SaveFile(fileName, "JSON|*.json"));
    EXPECT_EQ(directory, QDir(FFolder.path()).absolutePath());
    EXPECT_EQ(QFileInfo(suggested).fileName(), "draft.json");
    EXPECT_EQ(fileName, Path("report.json")) << "a name without extension gets the one passed in";

    // The second round starts from "report.json", the result of the first. The filter offers JSON,
    // but the typed ".txt" wins over both the filter and the old extension.
    AnswerFileDialog([&](QFileDialog* dialog) {
        ChooseFile(dialog, Path("report.txt"));
    });
    EXPECT_TRUE(TVodUtils::SaveFile(fileName, "JSON|*.json"));
    EXPECT_EQ(fileName, Path("report.txt")) << "an extension of its own is kept";
}

// ---------------------------------------------------------------------------------------
// Shell open
// ---------------------------------------------------------------------------------------

class VodUtilsShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        // From here on QDesktopServices passes these schemes to the recorder. The list has "c" in
        // it because QUrl reads the drive letter of "C:\Windows" as a scheme.
        for (const char* scheme : Schemes)
            QDesktopServices::setUrlHandler(scheme, &FRecorder, "open");
    }
    // The handlers belong to the whole process and point at FRecorder, so they must be removed
    // before the fixture is destroyed. Otherwise a later call would reach a dead object.
    void TearDown() override
    {
        for (const char* scheme : Schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    // Every scheme a refused target could reach is caught too.
    static constexpr const char* Schemes[] = {"http", "https", "mailto", "file", "ftp", "javascript", "smb", "c", "data"};
    UrlRecorder FRecorder;
    QTemporaryDir FFolder;
};

TEST_F(VodUtilsShell, OpensLinksMailAndExistingLocalFiles)
{
    const QString document = FFolder.path() + "/manual.pdf";
    // The file has to exist, as ShellOpen refuses a local path that leads nowhere.
    WriteFile(document, "%PDF");
    // A plain path and a file URL end as the same file URL, and a folder is accepted like a file.
    // QUrl writes the scheme in lower case, so "HTTPS:" arrives as "https:".
    const struct {
        QString Target;
        QUrl Opened;
    } cases[] = {
        {"http://example.com/guide?x=1", QUrl("http://example.com/guide?x=1")},
        {"HTTPS://example.com/", QUrl("https://example.com/")},
        {"mailto:support@example.com", QUrl("mailto:support@example.com")},
        {document, QUrl::fromLocalFile(document)},
        {QUrl::fromLocalFile(document).toString(), QUrl::fromLocalFile(document)},
        {FFolder.path(), QUrl::fromLocalFile(FFolder.path())},
    };
    for (const auto& entry : cases) {
        // Cleared for each target, so a count of 1 means that this target was opened exactly once.
        FRecorder.Opened.clear();
        EXPECT_TRUE(ShellOpen(entry.Target)) << entry.Target.toStdString();
        ASSERT_EQ(FRecorder.Opened.size(), 1) << entry.Target.toStdString();
        EXPECT_EQ(FRecorder.Opened[0], entry.Opened);
    }

    // The two methods of TVodUtils must end at the same place as ShellOpen. Comparing the whole
    // list checks the order and that nothing else was opened.
    FRecorder.Opened.clear();
    TVodUtils::OpenURL("https://example.com/download");
    TVodUtils::OpenFile(document, nullptr);
    EXPECT_EQ(FRecorder.Opened, QList<QUrl>({QUrl("https://example.com/download"), QUrl::fromLocalFile(document)}));
}

TEST_F(VodUtilsShell, RefusesEverythingElse)
{
    const QString missing = FFolder.path() + "/missing.pdf";
    for (const QString& target : {missing, QUrl::fromLocalFile(missing).toString(), QString("ftp://example.com/fw.hex"),
                                  QString("javascript:alert(1)"), QString("smb://server/share"), QString("http://"),
                                  QString("mailto:"), QString("C:\\Windows\\notepad.exe"),
                                  QString("data:text/html,<b>x</b>"), QString("file://remote-host/share/x.txt"),
                                  QString()}) {
        EXPECT_FALSE(ShellOpen(target)) << target.toStdString();
    }
    // These calls check no result, so the empty recorder below is what shows that nothing was
    // opened.
    TVodUtils::OpenURL("javascript:alert(1)");
    TVodUtils::OpenFile(missing, nullptr);
    EXPECT_TRUE(FRecorder.Opened.isEmpty());
}

// ---------------------------------------------------------------------------------------
// Paths and resources
// ---------------------------------------------------------------------------------------

TEST(VodUtilsPaths, FoldersAndSlashes)
{
    // The temporary and program folders end with a slash, so a file name can be appended directly.
    // The documents folder does not, and callers must add one.
    EXPECT_TRUE(TVodUtils::GetTempPath().endsWith(u'/'));
    EXPECT_TRUE(QDir(TVodUtils::GetTempPath()).exists());
    EXPECT_TRUE(TVodUtils::GetAppPath().endsWith(u'/'));
    EXPECT_TRUE(QFileInfo::exists(TVodUtils::GetAppPath()));
    EXPECT_FALSE(TVodUtils::GetDocumentsPath().isEmpty());
    EXPECT_FALSE(TVodUtils::GetDocumentsPath().endsWith(u'/'));

    EXPECT_EQ(TVodUtils::AddBackslash("a"), "a\\");
    EXPECT_EQ(TVodUtils::AddBackslash("a\\"), "a\\");
    // An empty path stays empty. With a slash added it would become the root folder.
    EXPECT_EQ(TVodUtils::AddBackslash(""), "");
    EXPECT_EQ(TVodUtils::AddForwardslash("a"), "a/");
    EXPECT_EQ(TVodUtils::AddForwardslash("a/"), "a/");
    EXPECT_EQ(TVodUtils::AddForwardslash(""), "");
}

TEST(VodUtilsResources, StreamsOverEmbeddedResourcesOrNothing)
{
    // A small resource file made with Qt's resource compiler, as the program embeds its own.
    const QString rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/rcc";
    if (!QFile::exists(rcc))
        GTEST_SKIP() << "Qt's rcc is not installed";
    QTemporaryDir folder;
    // The folder and file name matter: they become the resource path under which GetResourceStream
    // looks for VODLOGO.
    QDir(folder.path()).mkpath("resources");
    // The length is given because the data holds a zero byte, at which a plain C string would end.
    const QByteArray logo("\x89PNG\r\n\x1A\n\x00\x01", 10);
    WriteFile(folder.path() + "/resources/VODLOGO", logo);
    WriteFile(folder.path() + "/utils.qrc", "<RCC><qresource prefix=\"/\"><file>resources/VODLOGO</file></qresource></RCC>");
    QProcess process;
    // The names in the arguments and in the .qrc file are relative, so the compiler has to run in
    // this folder.
    process.setWorkingDirectory(folder.path());
    process.start(rcc, {"--binary", "utils.qrc", "-o", "utils.rcc"});
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    ASSERT_TRUE(QResource::registerResource(folder.path() + "/utils.rcc"));

    std::unique_ptr<TResourceStream> stream(TVodUtils::GetResourceStream("VODLOGO"));
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->Bytes(), logo);
    EXPECT_EQ(TVodUtils::GetImageType(stream.get()), ".png");
    // The file is stored in upper case, so a name in lower case is found just if the lookup does
    // not depend on case. The module handle is passed explicitly here and must give the same
    // result as leaving it out.
    std::unique_ptr<TResourceStream> anyCase(TVodUtils::GetResourceStream("vodlogo", TVodUtils::GetHInstance()));
    EXPECT_TRUE(anyCase);
    // An unknown or empty name gives null and no exception, so callers test the pointer.
    EXPECT_EQ(TVodUtils::GetResourceStream("NOSUCHPICTURE"), nullptr);
    EXPECT_EQ(TVodUtils::GetResourceStream(""), nullptr);

    QResource::unregisterResource(folder.path() + "/utils.rcc");
}

// ---------------------------------------------------------------------------------------
// Log, mouse, fonts, forms
// ---------------------------------------------------------------------------------------

QStringList* CapturedMessages = nullptr;

// Qt takes a plain function here, which cannot capture a local list, so the target is passed
// through the global pointer. Messages of other types are dropped while this handler is installed,
// so a warning from Qt does not disturb the comparison.
void CaptureMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (CapturedMessages && type == QtDebugMsg)
        CapturedMessages->append(message);
}

TEST(VodUtilsLog, GoesToTheDebugOutput)
{
    QStringList messages;
    CapturedMessages = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(CaptureMessage);
    TVodUtils::Log("scan started \"fast\"");
    // The old handler goes back before the pointer is cleared and before the check, so a failure
    // is reported with normal output and no later message can reach the local list.
    qInstallMessageHandler(previous);
    CapturedMessages = nullptr;
    // The text arrives as it was passed in. Streaming a QString to qDebug in the usual way would
    // add outer quotes and escape the inner ones.
    EXPECT_EQ(messages, QStringList({"scan started \"fast\""}));
}

TEST(VodUtilsLog, AnInstanceLogsAndSavesItsJSON)
{
    TVodUtils utils;
    const QString json = utils.ToJSON();
    // The class has no stored properties, so its JSON holds the type name alone.
    EXPECT_EQ(json, R"({"$type":"TVodUtils"})");
    EXPECT_EQ(utils.JSON(), json);

    QStringList messages;
    CapturedMessages = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(CaptureMessage);
    // Without an argument, Log writes the object's own JSON, unlike the version above that takes a
    // text.
    utils.Log();
    qInstallMessageHandler(previous);
    CapturedMessages = nullptr;
    EXPECT_EQ(messages, QStringList({json}));

    TStringStream stream;
    utils.SaveToJSONStream(&stream);
    EXPECT_EQ(stream.Text(), json);
    // Saving leaves the position at the end, so the stream is rewound before it is read. With no
    // properties to compare, the loads just have to accept what was saved.
    stream.SetPosition(0);
    EXPECT_NO_THROW(utils.LoadFromJSONStream(&stream));
    EXPECT_NO_THROW(utils.FromJSON(json));
}

TEST(VodUtilsFonts, SortedFamiliesWithoutRepeats)
{
    TStringList fonts;
    // An old entry in the list shows whether GetFonts replaces the content or adds to it.
    fonts.Add("stale entry");
    int changes = 0;
    fonts.OnChange = [&](TStrings*) { ++changes; };
    TVodUtils::GetFonts(&fonts);
    ASSERT_GT(fonts.Count(), 0);
    EXPECT_EQ(fonts.IndexOf("stale entry"), -1);
    EXPECT_EQ(changes, 1) << "filled inside one update";
    for (int index = 1; index < fonts.Count(); ++index) {
        // Strictly less, so one comparison checks both the order and the absence of repeats. It
        // ignores case, so names that differ in case alone would fail as well.
        EXPECT_LT(AnsiCompareText(fonts.Strings(index - 1), fonts.Strings(index)), 0)
            << fonts.Strings(index - 1).toStdString() << " / " << fonts.Strings(index).toStdString();
    }
}

TEST(VodUtilsForms, OwnerAndParentForms)
{
    // Owners and parents form different chains. The button sits in the panel, but the form owns
    // it; the helper has no parent and is owned by the panel. Freeing the form at the end frees
    // the rest through ownership, so just the orphan needs its own Free.
    auto* form = new TForm(nullptr);
    auto* panel = new TWinControl(form);
    panel->SetParent(form);
    auto* button = new TWinControl(form);
    button->SetParent(panel);
    auto* helper = new TComponent(panel);

    EXPECT_EQ(TVodUtils::GetOwnerForm(helper), form) << "the first form among the owners";
    EXPECT_EQ(TVodUtils::GetOwnerForm(button), form);
    EXPECT_EQ(TVodUtils::GetOwnerForm(form), nullptr) << "the component itself does not count";
    EXPECT_EQ(TVodUtils::GetOwnerForm(nullptr), nullptr);
    EXPECT_EQ(TVodUtils::GetParentForm(button), form);
    // Here the control itself counts, unlike in GetOwnerForm: a form is its own parent form.
    EXPECT_EQ(TVodUtils::GetParentForm(form), form);

    auto* orphan = new TWinControl(nullptr);
    EXPECT_EQ(TVodUtils::GetParentForm(orphan), nullptr);
    Free(orphan);

    // The platform's screen has 96 pixels per inch.
    EXPECT_FLOAT_EQ(TVodUtils::GetDPIScale(helper), 1.0f);
    // Null is accepted and gives the neutral scale of 1.
    EXPECT_FLOAT_EQ(TVodUtils::GetDPIScale(nullptr), 1.0f);
    EXPECT_FALSE(TVodUtils::IsHighDPIScale());
    Free(form);
}

// ---------------------------------------------------------------------------------------
// Cloning
// ---------------------------------------------------------------------------------------

class TCloneProbeItem : public TCollectionItem {
    WL_CLASS(TCloneProbeItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    QString Text() const { return FText; }
    void SetText(const QString& value) { FText = value; }

private:
    QString FText;
};

// Holds three kinds of property that a clone must treat differently: a plain text, a collection
// that belongs to the component, and a reference to a component that it does not own.
class TCloneProbe : public TComponent {
    WL_CLASS(TCloneProbe, TComponent)
public:
    explicit TCloneProbe(TComponent* owner)
        : TComponent(owner), FItems(this, QStringLiteral("TCloneProbeItem"),
                                    [](TCollection* collection) { return new TCloneProbeItem(collection); })
    {
    }
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value) { FCaption = value; }
    // A const getter that returns a pointer to change, because loading fills the collection in
    // place.
    TCollection* Items() const { return const_cast<TCollection*>(&FItems); }
    TComponent* Buddy() const { return FBuddy; }
    void SetBuddy(TComponent* value) { FBuddy = value; }
    bool WasLoading = false;
    void Loaded() override
    {
        // Read before the inherited call, so the value is the state in which Loaded was entered.
        WasLoading = IsLoading();
        TComponent::Loaded();
    }

private:
    QString FCaption;
    TCollection FItems;
    TComponent* FBuddy = nullptr;
};

void RegisterCloneProbes()
{
    // Registered first, because the item class below builds on TCollectionItem.
    RegisterCollectionClasses();
    RegisterClass<TCloneProbeItem, TCollectionItem>().CollectionItem<TCollection>().Property("Text", &TCloneProbeItem::Text,
                                                                              &TCloneProbeItem::SetText);
    // Items has no setter: its content is read into the collection that is already there. Buddy
    // has one, and it stores the pointer.
    RegisterClass<TCloneProbe, TComponent>()
        .Component()
        .Property("Caption", &TCloneProbe::Caption, &TCloneProbe::SetCaption)
        .Object("Items", QStringLiteral("TCollection"), &TCloneProbe::Items, nullptr)
        .Object("Buddy", QStringLiteral("TComponent"), &TCloneProbe::Buddy, &TCloneProbe::SetBuddy);
}

TEST(VodUtilsClone, CopiesStoredPropertiesWithoutOwnerOrName)
{
    // The root owns the timer and frees it at the end of the test. The clone gets no owner, so it
    // belongs to the caller and is held in a unique_ptr.
    TComponent root(nullptr);
    auto* timer = new TTimer(&root);
    timer->SetName("Timer1");
    timer->SetInterval(250);
    timer->SetEnabled(false);
    timer->SetTag(7);

    std::unique_ptr<TComponent> copy(TVodUtils::Clone(timer));
    ASSERT_TRUE(copy);
    auto* timerCopy = dynamic_cast<TTimer*>(copy.get());
    ASSERT_TRUE(timerCopy);
    EXPECT_EQ(timerCopy->Owner(), nullptr);
    EXPECT_EQ(timerCopy->Name(), "");
    EXPECT_EQ(timerCopy->Interval(), 250u);
    EXPECT_FALSE(timerCopy->Enabled());
    EXPECT_EQ(timerCopy->Tag(), 7);
    EXPECT_EQ(timer->Name(), "Timer1") << "the original keeps its name";
}

TEST(VodUtilsClone, CopiesCollectionsItemByItemAndKeepsReferences)
{
    // Needed before Clone, which can make a component just when its class is registered.
    RegisterCloneProbes();
    TComponent root(nullptr);
    auto* buddy = new TComponent(&root);
    auto* probe = new TCloneProbe(&root);
    probe->SetName("Probe");
    probe->SetCaption("Scan");
    probe->SetBuddy(buddy);
    // The cast holds because the factory passed to the collection makes items of this class.
    static_cast<TCloneProbeItem*>(probe->Items()->Add())->SetText("first");
    static_cast<TCloneProbeItem*>(probe->Items()->Add())->SetText("second");

    // Declared after the root, so the clone is destroyed first, while the buddy it points to still
    // exists.
    std::unique_ptr<TComponent> copy(TVodUtils::Clone(probe));
    auto* probeCopy = dynamic_cast<TCloneProbe*>(copy.get());
    ASSERT_TRUE(probeCopy);
    EXPECT_EQ(probeCopy->Caption(), "Scan");
    // The same pointer, not a copy: Clone keeps references to other components and does not follow
    // them.
    EXPECT_EQ(probeCopy->Buddy(), buddy);
    EXPECT_TRUE(probeCopy->WasLoading) << "read back as a loaded component";
    ASSERT_EQ(probeCopy->Items()->Count(), 2);
    EXPECT_NE(probeCopy->Items()->Items(0), probe->Items()->Items(0)) << "items of its own";
    EXPECT_EQ(static_cast<TCloneProbeItem*>(probeCopy->Items()->Items(0))->Text(), "first");
    EXPECT_EQ(static_cast<TCloneProbeItem*>(probeCopy->Items()->Items(1))->Text(), "second");
}

// Derives from a registered class but is not registered itself, which is the case the next test
// needs.
class TUnregisteredProbe : public TComponent {
    WL_CLASS(TUnregisteredProbe, TComponent)
public:
    using TComponent::TComponent;
};

TEST(VodUtilsClone, NothingForClassesThatCannotBeMade)
{
    TUnregisteredProbe probe(nullptr);
    // Making a plain TComponent instead would silently lose what the derived class adds, so the
    // answer is null.
    EXPECT_EQ(TVodUtils::Clone(&probe), nullptr) << "not made as its registered ancestor";
    EXPECT_EQ(TVodUtils::Clone(nullptr), nullptr);
}

// ---------------------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------------------

TEST(VodUtilsStartup, RegistersTheClipboardFormats)
{
    InitializeVodUtils();
    // The bitmap format is the standard Windows one with the fixed number 2, so it needs no
    // registration.
    EXPECT_EQ(ClipboardBitmapFormat, 2);
    const QList<int> own = {ClipboardRichEditorTextFormat, ClipboardStreamFormat, ClipboardRTFFormat, ClipboardHTMLFormat};
    // Windows gives registered formats numbers from 0xC000 up, so a format that was not registered
    // would fall below.
    for (int format : own)
        EXPECT_GE(format, 0xC000);
    // A set drops repeats, so a size of 4 means that no two formats share a number.
    EXPECT_EQ(QSet<int>(own.begin(), own.end()).size(), 4);
}

} // namespace

#include "VodUtilsShellTest.moc"
