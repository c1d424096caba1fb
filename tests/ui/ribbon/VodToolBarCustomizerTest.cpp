// The toolbar customizer: its layout file, the customized-section writer, the dialog's
// placement and the Customize entry of the option popup.
#include "ui/ribbon/VodToolBarCustomizer.h"

#include "platform/core/Properties.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/MessageDlg.h"
#include "platform/rtl/IniFiles.h"
#include "support/Artifacts.h"
#include "ui/base/VodTypes_JSON.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/ribbon/CustomizerU.h"
#include "ui/ribbon/VodCustomizeOption.h"
#include "ui/toolbar/VodOptionSelector.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarContainer.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarStylers.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Counts what reaches the unraisable-exception handler while it lives.
struct UnraisableCounter {
    // Installing the handler does not reset Count, which keeps its value from earlier tests. A
    // test sets it to 0 itself before the step it watches.
    UnraisableCounter()
    {
        FPrevious = SetUnraisableExceptionHandler([](std::exception_ptr) { ++Count; });
    }
    // Puts the earlier handler back, so errors raised after the test's scope go where they went
    // before.
    ~UnraisableCounter() { SetUnraisableExceptionHandler(FPrevious); }
    // Static because the handler captures nothing and so has no instance to count in.
    static inline int Count = 0;
    TUnraisableExceptionHandler FPrevious;
};

// A file that cannot be opened reads as an empty string, so a comparison with the expected text
// fails instead of the helper.
QString ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// ASSERT_TRUE returns from this helper only: after a failed open the calling test is marked as
// failed but goes on. The file is opened without the text flag, so the \r\n in the given bytes
// arrive unchanged.
void WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// A form with the toolbar "Standard": buttons Open, Save and Print, the separator Sep1, the
// glow button Glow1 and the container Box1 (all owned by the form, as designed), and
// Customizer1 with its layout file in a fresh folder. Load() ends the form's loading.
struct CustomizerForm {
    CustomizerForm()
    {
        File = Dir.filePath(QStringLiteral("layout.ini"));
        // The form has no owner, so the destructor has to free it. The controls and the customizer
        // made below are owned by the form and go with it.
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 600, 200);
        Bar = new TVodToolBar(Form);
        Bar->SetName(QStringLiteral("Standard"));
        Bar->SetCaption(QStringLiteral("Standard"));
        Bar->SetParent(Form);
        Bar->SetBounds(10, 10, 500, 26);
        Open = AddButton(QStringLiteral("Open"), 0);
        Save = AddButton(QStringLiteral("Save"), 1);
        Print = AddButton(QStringLiteral("Print"), 2);
        Sep = new TVodToolBarSeparator(Form);
        Sep->SetName(QStringLiteral("Sep1"));
        Bar->AddToolBarControl(Sep);
        Glow = new TVodGlowButton(Form);
        Glow->SetName(QStringLiteral("Glow1"));
        Glow->SetCaption(QStringLiteral("Glow"));
        Bar->AddToolBarControl(Glow);
        Box = new TVodToolBarContainer(Form);
        Box->SetName(QStringLiteral("Box1"));
        Bar->AddToolBarControl(Box);
        // The customizer is not linked to the toolbar yet. Load() does that, or a test calls
        // SetVodToolBar itself to get the run-time behaviour.
        C = new TVodToolBarCustomizer(Form);
        C->SetName(QStringLiteral("Customizer1"));
        Executed = 0;
        // Command 0 counts its runs in Executed. Command 1, "Plain", has no handler. Layouts refer
        // to them by these indexes in CommandID, so 2 and above are out of range.
        TATBCommand* saveAs = C->Commands()->Add();
        saveAs->SetCaption(QStringLiteral("Save As"));
        saveAs->SetItemIndex(3);
        saveAs->OnExecute = [this](TObject*) { ++Executed; };
        C->Commands()->Add()->SetCaption(QStringLiteral("Plain"));
    }
    // Tests may free single controls, the customizer or the toolbar earlier. The destructor uses
    // nothing but Form, so Form is the one object a test must leave alive.
    ~CustomizerForm() { Free(Form); }
    // A copy would free the same form twice, and the command's handler would still count in the
    // first object.
    CustomizerForm(const CustomizerForm&) = delete;
    CustomizerForm& operator=(const CustomizerForm&) = delete;

    TVodToolBarButton* AddButton(const QString& name, int image)
    {
        auto* button = new TVodToolBarButton(Form);
        button->SetName(name);
        button->SetCaption(name);
        // The hint is built from the name, "Open" giving "Open file", which is the text the
        // first-run test expects in the layout file.
        button->SetHint(name + QStringLiteral(" file"));
        button->SetImageIndex(image);
        Bar->AddToolBarControl(button);
        return button;
    }

    // The customizer streamed in, then the toolbar's end of loading.
    void Load()
    {
        // File name and toolbar are set between BeginLoading and Loaded, as when a form is
        // streamed in. Set outside loading, the file name would save and load at once, as
        // FileNameAtRunTimeSavesAndLoads shows. When Load() returns, the design layout has been
        // written and any customized section applied.
        C->BeginLoading();
        C->SetFileName(File);
        C->SetVodToolBar(Bar);
        C->Loaded();
        Bar->Loaded();
    }

    // The item names of the toolbar in order.
    QStringList Items() const
    {
        QStringList names;
        // A control without a name appears as an empty string, so it still counts in comparisons.
        for (int i = 0; i < Bar->ToolBarControlCount(); ++i)
            names << Bar->ToolBarControls(i)->Name();
        return names;
    }

    // Writes a customized section [Customizer1] of the given lines.
    void WriteLayout(const QStringList& lines)
    {
        // Call this after Load() when the design section is needed: it keeps whatever else the
        // file holds and only swaps the customized section. If there is no file, the new section
        // becomes its whole content.
        QByteArray text = "[Customizer1]\r\n";
        for (const QString& line : lines)
            text += line.toUtf8() + "\r\n";
        QByteArray existing;
        // The file lives only in this if statement, so it is closed again before WriteText opens
        // the same path for writing.
        if (QFile f(File); f.open(QIODevice::ReadOnly))
            existing = f.readAll();
        // The default section stays; the customized one is replaced.
        const int at = existing.indexOf("[Customizer1]");
        if (at >= 0) {
            // The closing bracket in the search text keeps "[Customizer1Org]" from matching. The
            // cut runs up to and including the line break before the next section: in
            // "[Customizer1]\r\nA=1\r\n[X]" the section starts at 0 and "\n[" is found at 19, so
            // 20 bytes go and "[X]" is left. Without a next section everything to the end goes.
            const int next = existing.indexOf("\n[", at + 1);
            existing.remove(at, next < 0 ? existing.size() - at : next + 1 - at);
        }
        // The new section is appended, so the text kept before it has to end with a line break.
        WriteText(File, existing + text);
    }

    // The folder and the layout files in it are deleted with this member, which happens after the
    // destructor's body has freed the form.
    QTemporaryDir Dir;
    QString File;
    TForm* Form = nullptr;
    TVodToolBar* Bar = nullptr;
    TVodToolBarButton* Open = nullptr;
    TVodToolBarButton* Save = nullptr;
    TVodToolBarButton* Print = nullptr;
    TVodToolBarSeparator* Sep = nullptr;
    TVodGlowButton* Glow = nullptr;
    TVodToolBarContainer* Box = nullptr;
    TVodToolBarCustomizer* C = nullptr;
    int Executed = 0;
};

// The toolbar's order as the constructor builds it. Tests compare with it after a reset, so a
// control added to the constructor has to be added here too.
const QStringList kDesign {"Open", "Save", "Print", "Sep1", "Glow1", "Box1"};

// ---- Model -----------------------------------------------------------------------------------

TEST(ToolBarCustomizer, InitialValuesAndCommandCaptions)
{
    TVodToolBarCustomizer c(nullptr);
    EXPECT_TRUE(c.EnablePersistence());
    EXPECT_EQ(c.FileName(), QStringLiteral(".\\untitled.ini"));
    EXPECT_FALSE(c.ButtonProperties()->Visible());
    EXPECT_FALSE(c.Options()->DeleteAll());
    EXPECT_EQ(c.DialogSettings()->Customize(), QStringLiteral("Customize"));
    EXPECT_EQ(c.DialogSettings()->OKButtonCaption(), QStringLiteral("&Ok"));

    TATBCommand* command = c.Commands()->Add();
    command->SetCaption(QStringLiteral("Save As copy"));
    // The spaces are replaced when the caption is set, so the getter never returns the text as
    // typed.
    EXPECT_EQ(command->Caption(), QStringLiteral("Save_As_copy"));
    // An action's caption becomes the command's, spaces replaced as well.
    auto* action = new TCustomAction(&c);
    action->SetCaption(QStringLiteral("Print All"));
    command->SetAction(action);
    EXPECT_EQ(command->Caption(), QStringLiteral("Print_All"));
    // The command forgets a freed action.
    Free(action);
    EXPECT_EQ(command->Action(), nullptr);
}

TEST(ToolBarCustomizer, ToolBarLinkFollowsBothSides)
{
    CustomizerForm f;
    // Linking through the customizer alone is enough: the toolbar's own Customizer() is set along
    // with it.
    f.C->SetVodToolBar(f.Bar);
    EXPECT_EQ(f.Bar->Customizer(), static_cast<IVodToolBarCustomizer*>(f.C));
    // Another toolbar: the first loses its customizer.
    auto* other = new TVodToolBar(f.Form);
    f.C->SetVodToolBar(other);
    EXPECT_EQ(f.Bar->Customizer(), nullptr);
    EXPECT_EQ(other->Customizer(), static_cast<IVodToolBarCustomizer*>(f.C));
    // The customizer goes: the toolbar forgets it; the toolbar goes: the customizer does.
    Free(f.C);
    // The form no longer owns the freed customizer, so the fixture's pointer is cleared and a
    // fresh customizer takes over for the second half.
    f.C = nullptr;
    EXPECT_EQ(other->Customizer(), nullptr);
    auto* c = new TVodToolBarCustomizer(f.Form);
    c->SetVodToolBar(other);
    // Now the other direction: the toolbar dies first, and the customizer must not keep a pointer
    // to it.
    Free(other);
    EXPECT_EQ(c->VodToolBar(), nullptr);
}

TEST(ToolBarCustomizer, JsonRoundTripKeepsCommandsAndSettings)
{
    TVodToolBarCustomizer original(nullptr);
    original.Commands()->Add()->SetCaption(QStringLiteral("Save As"));
    TATBCommand* second = original.Commands()->Add();
    second->SetCaption(QStringLiteral("Print"));
    second->SetItemIndex(4);
    // Visible, DeleteAll, EnablePersistence and the file name get values other than their initial
    // ones, so a property lost on the way would show up as its default in the copy.
    original.ButtonProperties()->SetVisible(true);
    original.ButtonProperties()->SetHint(false);
    original.DialogSettings()->SetCaption(QStringLiteral("Arrange"));
    original.DialogSettings()->SetLargeIcon(true);
    original.Options()->SetDeleteAll(true);
    original.Options()->SetAddGlowButton(false);
    original.SetEnablePersistence(false);
    original.SetFileName(QStringLiteral("tools.ini"));

    TVodToolBarCustomizer copy(nullptr);
    const QString json = ObjectToJSON(&original);
    ObjectFromJSON(&copy, json);
    // Equal texts alone would not notice a property that the writer leaves out both times, which
    // is why the values are checked one by one below.
    EXPECT_EQ(ObjectToJSON(&copy).toStdString(), json.toStdString());
    ASSERT_EQ(copy.Commands()->Count(), 2);
    EXPECT_EQ(copy.Commands()->Items(0)->Caption(), QStringLiteral("Save_As"));
    EXPECT_EQ(copy.Commands()->Items(1)->ItemIndex(), 4);
    EXPECT_TRUE(copy.ButtonProperties()->Visible());
    EXPECT_FALSE(copy.ButtonProperties()->Hint());
    EXPECT_EQ(copy.DialogSettings()->Caption(), QStringLiteral("Arrange"));
    EXPECT_TRUE(copy.DialogSettings()->LargeIcon());
    EXPECT_TRUE(copy.Options()->DeleteAll());
    EXPECT_FALSE(copy.Options()->AddGlowButton());
    EXPECT_FALSE(copy.EnablePersistence());
    EXPECT_EQ(copy.FileName(), QStringLiteral("tools.ini"));
}

// ---- Layout file -----------------------------------------------------------------------------

TEST(ToolBarCustomizerLayout, FirstRunWritesTheDesignLayoutAndLeavesTheToolBar)
{
    CustomizerForm f;
    // The small layout of the expectation: one button, the separator and the container.
    Free(f.Save);
    Free(f.Print);
    Free(f.Glow);
    f.Open->SetShowCaption(true);
    f.Load();
    // Freeing a control also takes it off the toolbar, so three of the six items are left to be
    // written.
    EXPECT_EQ(f.Items(), (QStringList {"Open", "Sep1", "Box1"}));
    // The design layout goes into a section named after the customizer plus "Org", items numbered
    // from 0. Visible is written here although its flag in ButtonProperties is off, unlike in the
    // customized section. A separator gets only its class, and the container, which is none of the
    // known classes, gets -1.
    const QString expected = QStringLiteral("[Customizer1Org]\r\n"
                                            "DEZCaption=Standard\r\n"
                                            "GlyphPosition=0\r\n"
                                            "LargeIcon=1\r\n"
                                            "ToolBarItemCount=3\r\n"
                                            "Name0=Open\r\n"
                                            "Name0.ClassName=ADVTOOLBARBUTTON\r\n"
                                            "Name0.ImageIndex=0\r\n"
                                            "Name0.Visible=1\r\n"
                                            "Name0.ShowCaption=1\r\n"
                                            "Name0.Caption=Open\r\n"
                                            "Name0.Hint=Open file\r\n"
                                            "Name1=Sep1\r\n"
                                            "Name1.ClassName=ADVTOOLBARSEPARATOR\r\n"
                                            "Name2=Box1\r\n"
                                            "Name2.ClassName=-1\r\n");
    // Compared as std::string so that a failure prints both texts readably.
    EXPECT_EQ(ReadText(f.File).toStdString(), expected.toStdString());
}

TEST(ToolBarCustomizerLayout, ZeroItemsEmptiesTheToolBarAndResetBringsAllBack)
{
    CustomizerForm f;
    f.Load();
    // A count of 0 is a valid layout that empties the toolbar, not a sign that no layout exists.
    f.WriteLayout({"ToolBarItemCount=0"});
    f.C->LoadLayout();
    EXPECT_TRUE(f.Items().isEmpty());
    // A control without a name, which no layout can name, is neither parked nor freed.
    auto* unnamed = new TVodToolBarButton(f.Form);
    f.Bar->AddToolBarControl(unnamed);
    f.C->LoadLayout();
    EXPECT_EQ(f.Items(), QStringList {QString()});
    // All six designed controls are parked: taken off the toolbar and hidden but kept alive, so
    // that a reset can bring back the same objects.
    ASSERT_EQ(f.C->DeletedItems().size(), size_t(6));
    for (TControl* parked : f.C->DeletedItems()) {
        EXPECT_EQ(parked->Parent(), nullptr);
        EXPECT_FALSE(parked->isVisible());
    }
    f.C->RestoreDefaultLayout();
    // The designed items return in their design order at the front, and the control the layout
    // does not know ends up behind them.
    EXPECT_EQ(f.Items(), kDesign + QStringList {QString()});
    EXPECT_EQ(f.Bar->ToolBarControls(6), unnamed);
    EXPECT_TRUE(f.C->DeletedItems().empty());
    TMemIniFile ini(f.File);
    // The reset removes the customized section, so the next load has no customization to apply.
    // The design section stays for later resets.
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Customizer1")));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("Customizer1Org")));
}

TEST(ToolBarCustomizerLayout, ReordersAppliesPropertiesAndParksTheRest)
{
    CustomizerForm f;
    // Off by default. Without it the Visible lines in the file below would be ignored.
    f.C->ButtonProperties()->SetVisible(true);
    f.Load();
    f.WriteLayout(
        {"DEZCaption=Tools", "GlyphPosition=1", "ToolBarItemCount=3", "Name0=print", "Name0.ClassName=ADVTOOLBARBUTTON",
            "Name0.Caption=Print all", "Name0.Hint=Prints", "Name0.ShowCaption=2", "Name0.Visible=2",
            "Name0.ImageIndex=7", "Name0.ForceImageIndex=5", "Name1=Glow1", "Name1.ClassName=ADVCUSTOMGLOWBUTTON",
            "Name1.ImageIndex=4", "Name1.Visible=0", "Name2=Open", "Name2.ClassName=ADVTOOLBARBUTTON"});
    // Both properties are set to the opposite of what the file will bring, so the checks below can
    // only pass if the load changed them.
    f.Print->SetShowCaption(true);
    f.Print->SetVisible(false);
    f.C->LoadLayout();
    // "print" in the file found the control named Print: names are matched without regard to case,
    // and the control keeps its own spelling.
    EXPECT_EQ(f.Items(), (QStringList {"Print", "Glow1", "Open"}));
    EXPECT_EQ(f.Bar->Caption(), QStringLiteral("Tools"));
    // "ShowCaption" is true only for 1, "Visible" and "ForceImageIndex" for any non-zero value.
    EXPECT_FALSE(f.Print->ShowCaption());
    EXPECT_TRUE(f.Print->Visible());
    EXPECT_TRUE(f.Print->ForceImageIndex());
    EXPECT_EQ(f.Print->ImageIndex(), 7);
    EXPECT_EQ(f.Print->Caption(), QStringLiteral("Print all"));
    EXPECT_EQ(f.Print->Hint(), QStringLiteral("Prints"));
    // The one GlyphPosition value of the file reaches both kinds of button: as gpTop on the
    // toolbar button and as blGlyphTop on the glow button.
    EXPECT_EQ(f.Print->GlyphPosition(), VodToolBar::gpTop);
    EXPECT_EQ(f.Glow->Layout(), blGlyphTop);
    // A designed glow button keeps its image; its visibility follows the file.
    EXPECT_EQ(f.Glow->ImageIndex(), -1);
    EXPECT_FALSE(f.Glow->Visible());
    // Missing keys keep the current values.
    EXPECT_EQ(f.Open->Caption(), QStringLiteral("Open"));
    // Six designed controls less the three placed leaves Save, Sep1 and Box1 parked.
    EXPECT_EQ(f.C->DeletedItems().size(), size_t(3));
}

// The layout file sets values of the toolbar and its items, none of the toolbar's styler: the
// styler's style applied again, or set in full, leaves what the file set.
TEST(ToolBarCustomizerLayout, TheStyleAppliedAgainLeavesWhatTheFileSet)
{
    CustomizerForm f;
    // The styler is set before loading, so the toolbar already has a style when the layout is
    // applied on top of it.
    auto* styler = new TVodToolBarOfficeStyler(f.Form);
    styler->SetStyle(VodToolBarStylers::bsOffice2013White);
    f.Bar->SetToolBarStyler(styler);
    f.C->ButtonProperties()->SetVisible(true);
    f.Load();
    f.WriteLayout({"DEZCaption=Tools", "GlyphPosition=1", "ToolBarItemCount=2", "Name0=Print",
        "Name0.ClassName=ADVTOOLBARBUTTON", "Name0.Caption=Print all", "Name0.ShowCaption=1", "Name1=Glow1",
        "Name1.ClassName=ADVCUSTOMGLOWBUTTON", "Name1.Visible=0"});
    f.C->LoadLayout();
    const std::pair<const char*, std::function<void()>> agains[] = {
        {"ApplyCurrentStyle", [&] { styler->ApplyCurrentStyle(); }},
        {"UpdateAppColors", [&] { styler->UpdateAppColors(); }},
        {"a style set in full", [&] { styler->SetStyle(VodToolBarStylers::bsOffice2019Black); }},
    };
    // The three steps run on the same form one after another, so each also has to leave intact
    // what survived the steps before it.
    for (const auto& [name, again] : agains) {
        SCOPED_TRACE(name);
        again();
        EXPECT_EQ(f.Items(), (QStringList {"Print", "Glow1"}));
        EXPECT_EQ(f.Bar->Caption(), QStringLiteral("Tools"));
        EXPECT_EQ(f.Print->Caption(), QStringLiteral("Print all"));
        EXPECT_TRUE(f.Print->ShowCaption());
        EXPECT_EQ(f.Print->GlyphPosition(), VodToolBar::gpTop);
        EXPECT_EQ(f.Glow->Layout(), blGlyphTop);
        EXPECT_FALSE(f.Glow->Visible());
    }
}

TEST(ToolBarCustomizerLayout, ButtonPropertiesFlagsGateReadingAndWriting)
{
    CustomizerForm f;
    f.Load();
    // Visible is off (the initial value): neither written nor applied.
    auto prop = std::make_unique<TATBItemProp>();
    // The layout passed to the writer holds plain pointers to its properties, so this object has
    // to live until the call returns.
    prop->DEZItem = f.Open;
    prop->Visible = false;
    prop->Caption = QStringLiteral("Open");
    WriteCustomizedSection(f.C, TCustomizedLayout {{}, {}, {}, {{QStringLiteral("Open"), prop.get()}}});
    TMemIniFile ini(f.File);
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Customizer1"), QStringLiteral("Name0.Visible")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Customizer1"), QStringLiteral("Name0.Caption")));
    // The first three members of the layout were left empty, and an empty toolbar caption writes
    // no key at all.
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Customizer1"), QStringLiteral("DEZCaption")));
    f.WriteLayout({"ToolBarItemCount=1", "Name0=Open", "Name0.ClassName=ADVTOOLBARBUTTON", "Name0.Visible=0"});
    f.C->LoadLayout();
    // The file says Visible=0, but with the flag off the line is skipped and the button stays
    // visible.
    EXPECT_TRUE(f.Open->Visible());
}

TEST(ToolBarCustomizerLayout, LargeIconChoosesTheImageList)
{
    struct Case {
        const char* name;
        bool largeIconSetting;
        bool withLarge;
        const char* fileValue;
        bool expectLarge;
    };
    // The large list is used only when three things hold together: the setting offers it, a large
    // list is assigned and the file says 1. Each of the last three cases breaks exactly one of
    // them and has to fall back to the small list.
    for (const Case& c : {
             Case {"large icon chosen", true, true, "1", true},
             Case {"small chosen", true, true, "0", false},
             Case {"check box not offered", false, true, "1", false},
             Case {"no large list", true, false, "1", false},
         }) {
        SCOPED_TRACE(c.name);
        CustomizerForm f;
        auto* small = new TImageList(f.Form);
        auto* large = new TImageList(f.Form);
        f.C->SetSmallImages(small);
        if (c.withLarge)
            f.C->SetLargeImages(large);
        f.C->DialogSettings()->SetLargeIcon(c.largeIconSetting);
        f.Load();
        f.WriteLayout({QStringLiteral("LargeIcon=%1").arg(QLatin1String(c.fileValue)), "ToolBarItemCount=1",
            "Name0=Open", "Name0.ClassName=ADVTOOLBARBUTTON"});
        f.C->LoadLayout();
        // The cast gives both branches of the conditional a common pointer type.
        EXPECT_EQ(f.Bar->Images(), c.expectLarge ? static_cast<TCustomImageList*>(large) : small);
    }
}

TEST(ToolBarCustomizerLayout, MissingControlsAreCreatedOnlyForTheThreeClasses)
{
    CustomizerForm f;
    f.Load();
    f.WriteLayout({"ToolBarItemCount=5", "Name0=Gone", "Name0.ClassName=-1", "Name1=SaveCopy",
        "Name1.ClassName=ADVTOOLBARBUTTON", "Name1.CommandID=0", "Name1.Caption=Save copy", "Name2=Sep9",
        "Name2.ClassName=advtoolbarseparator", "Name3=Shiny", "Name3.ClassName=ADVCUSTOMGLOWBUTTON",
        "Name3.CommandID=7", "Name3.ImageIndex=2", "Name4=Open", "Name4.ClassName=ADVTOOLBARBUTTON"});
    f.C->LoadLayout();
    // Four of the five entries appear: "Gone" has the class -1 and no control of that name exists,
    // so nothing can be made for it. The lower-case class name of Sep9 is accepted.
    EXPECT_EQ(f.Items(), (QStringList {"SaveCopy", "Sep9", "Shiny", "Open"}));
    auto* made = dynamic_cast<TVodToolBarButton*>(f.Bar->ToolBarControls(0));
    ASSERT_NE(made, nullptr);
    // Controls made from a layout belong to the toolbar, whereas designed ones belong to the form.
    // They are therefore freed together with the toolbar.
    EXPECT_EQ(made->Owner(), f.Bar);
    EXPECT_TRUE(made->CustomizerCreated());
    EXPECT_EQ(made->CommandID(), 0);
    EXPECT_EQ(made->Caption(), QStringLiteral("Save copy"));
    // CommandID=0 connects the click to the first command. The handler is checked before it is
    // called, since calling an empty one would throw.
    ASSERT_TRUE(made->OnClick);
    made->OnClick(made);
    EXPECT_EQ(f.Executed, 1);
    // An out-of-range command leaves the glow button without one; its image applies.
    auto* glow = dynamic_cast<TVodGlowButton*>(f.Bar->ToolBarControls(2));
    ASSERT_NE(glow, nullptr);
    // The file asks for command 7 while only 0 and 1 exist, so the id falls back to -1.
    EXPECT_EQ(glow->CommandID(), -1);
    EXPECT_FALSE(glow->OnClick);
    // A glow button made from the file takes its image from there, while a designed one keeps its
    // own.
    EXPECT_EQ(glow->ImageIndex(), 2);
    EXPECT_TRUE(glow->CustomizerCreated());
}

TEST(ToolBarCustomizerLayout, ParkedControlOfTheNameComesBackInsteadOfANewOne)
{
    CustomizerForm f;
    f.Load();
    // A first layout parks the separator; a dialog-made separator of the parked name was
    // owned by the toolbar too: the next layout must not fail on the name.
    f.WriteLayout({"ToolBarItemCount=2", "Name0=Open", "Name0.ClassName=ADVTOOLBARBUTTON", "Name1=Sep2",
        "Name1.ClassName=ADVTOOLBARSEPARATOR"});
    f.C->LoadLayout();
    ASSERT_EQ(f.Items(), (QStringList {"Open", "Sep2"}));
    // Kept to prove later that the very same separator returns, not a second one with its name.
    TControl* sep2 = f.Bar->ToolBarControls(1);
    f.WriteLayout({"ToolBarItemCount=1", "Name0=Open", "Name0.ClassName=ADVTOOLBARBUTTON"});
    f.C->LoadLayout();
    ASSERT_EQ(f.Items(), (QStringList {"Open"}));
    UnraisableCounter errors;
    f.WriteLayout({"ToolBarItemCount=3", "Name0=Sep2", "Name0.ClassName=ADVTOOLBARSEPARATOR", "Name1=sep1",
        "Name1.ClassName=ADVTOOLBARSEPARATOR", "Name2=Open", "Name2.ClassName=ADVTOOLBARBUTTON"});
    // Set after the counter is installed and just before the load, so that only this load is
    // counted.
    UnraisableCounter::Count = 0;
    f.C->LoadLayout();
    EXPECT_EQ(UnraisableCounter::Count, 0);
    EXPECT_EQ(f.Items(), (QStringList {"Sep2", "Sep1", "Open"}));
    // Sep2 was made by a layout and Sep1 was designed. Both come back from the parked controls as
    // the same objects, and "sep1" in the file is again matched without regard to case.
    EXPECT_EQ(f.Bar->ToolBarControls(0), sep2);
    EXPECT_EQ(f.Bar->ToolBarControls(1), f.Sep);
}

TEST(ToolBarCustomizerLayout, DeletedItemsAreForgottenWithTheirToolBar)
{
    CustomizerForm f;
    f.Load();
    f.WriteLayout({"ToolBarItemCount=1", "Name0=Open", "Name0.ClassName=ADVTOOLBARBUTTON"});
    f.C->LoadLayout();
    // Six designed controls less Open, the only one the layout names.
    ASSERT_EQ(f.C->DeletedItems().size(), size_t(5));
    // Another toolbar: the parked controls stay with the first one.
    auto* other = new TVodToolBar(f.Form);
    other->SetParent(f.Form);
    f.C->SetVodToolBar(other);
    EXPECT_TRUE(f.C->DeletedItems().empty());
    // Going back to the first toolbar does not bring the list back: the five controls parked
    // earlier are not counted again below.
    f.C->SetVodToolBar(f.Bar);
    // A control the customizer made (owned by the toolbar), then everything parked.
    f.WriteLayout({"ToolBarItemCount=2", "Name0=Open", "Name0.ClassName=ADVTOOLBARBUTTON", "Name1=Made",
        "Name1.ClassName=ADVTOOLBARBUTTON"});
    f.C->LoadLayout();
    ASSERT_EQ(f.Items(), (QStringList {"Open", "Made"}));
    f.WriteLayout({"ToolBarItemCount=0"});
    f.C->LoadLayout();
    // Open is owned by the form and Made by the toolbar, so the next step covers both kinds of
    // parked control.
    ASSERT_EQ(f.C->DeletedItems().size(), size_t(2));
    // The toolbar is freed (with the controls it owns): nothing of it is reached later.
    Free(f.Bar);
    f.Bar = nullptr;
    EXPECT_TRUE(f.C->DeletedItems().empty());
    f.C->SetVodToolBar(other);
    f.C->RestoreDefaultLayout();
    // The reset runs with the new toolbar and a file describing the old one. None of the six
    // designed names may be put on the new toolbar.
    EXPECT_EQ(other->ToolBarControlCount(), 0);
}

TEST(ToolBarCustomizerLayout, FileNameAtRunTimeSavesAndLoads)
{
    CustomizerForm f;
    // Linked without BeginLoading, so the customizer counts as running and the file name set below
    // takes effect at once.
    f.C->SetVodToolBar(f.Bar);
    const QString other = f.Dir.filePath(QStringLiteral("other.ini"));
    WriteText(other, "[Customizer1]\r\nToolBarItemCount=1\r\nName0=Save\r\nName0.ClassName=ADVTOOLBARBUTTON\r\n");
    f.C->SetFileName(other);
    // The customized section already in the file is applied by the setter itself, with no call to
    // LoadLayout.
    EXPECT_EQ(f.Items(), (QStringList {"Save"}));
    // The design section says 6, not 1: the layout is saved before the customized section reduces
    // the toolbar to Save.
    EXPECT_EQ(
        TMemIniFile(other).ReadInteger(QStringLiteral("Customizer1Org"), QStringLiteral("ToolBarItemCount"), 0), 6);
}

TEST(ToolBarCustomizerLayout, WithoutPersistenceNoFileIsTouched)
{
    struct Case {
        const char* name;
        bool persistence;
        bool emptyName;
    };
    for (const Case& c : {Case {"persistence off", false, false}, Case {"empty file name", true, true}}) {
        SCOPED_TRACE(c.name);
        CustomizerForm f;
        f.C->SetEnablePersistence(c.persistence);
        // Load() passes File on to the customizer, so clearing it here gives the customizer an
        // empty name.
        if (c.emptyName)
            f.File.clear();
        f.Load();
        auto prop = std::make_unique<TATBItemProp>();
        prop->DEZItem = f.Open;
        // The writer, the loader and the reset are called directly, since each has to respect the
        // setting by itself.
        WriteCustomizedSection(f.C, TCustomizedLayout {QStringLiteral("X"), 0, false, {{"Open", prop.get()}}});
        f.C->LoadLayout();
        f.C->RestoreDefaultLayout();
        EXPECT_TRUE(QDir(f.Dir.path()).entryList(QDir::Files).isEmpty());
        // The reset has no design section to read in this case and must leave the toolbar as it
        // is, not empty it.
        EXPECT_EQ(f.Items(), kDesign);
    }
}

// ---- The customized section's names ----------------------------------------------------------

TEST(ToolBarCustomizerLayout, DialogAddedItemsGetUniqueValidNames)
{
    CustomizerForm f;
    f.Load();
    // A control made by an earlier layout (toolbar-owned) and one parked now.
    f.WriteLayout({"ToolBarItemCount=3", "Name0=ADVTOOLBARBUTTON1", "Name0.ClassName=ADVTOOLBARBUTTON", "Name1=Open",
        "Name1.ClassName=ADVTOOLBARBUTTON", "Name2=VodToolBarSeparator1", "Name2.ClassName=ADVTOOLBARSEPARATOR"});
    f.C->LoadLayout();
    ASSERT_EQ(f.Items().size(), 3);

    std::vector<std::unique_ptr<TATBItemProp>> props;
    // Builds an entry as for an item added in the dialog: it has no control yet. At most one kind
    // applies, and whatever is neither separator nor glow button is a toolbar button.
    auto added = [&](bool separator, bool glow, const QString& caption) {
        auto p = std::make_unique<TATBItemProp>();
        p->CustomizerCreated = true;
        p->IsSeparator = separator;
        p->IsGlowButton = glow;
        p->IsDEZButton = !separator && !glow;
        p->Caption = caption;
        p->CommandID = 0;
        // The properties live on the heap, so the pointers handed out stay valid when the vector
        // grows.
        props.push_back(std::move(p));
        return props.back().get();
    };
    // An entry for a control that already exists. Its name has to survive unchanged.
    auto existing = [&](TControl* control) {
        auto p = std::make_unique<TATBItemProp>();
        p->DEZItem = control;
        props.push_back(std::move(p));
        return props.back().get();
    };
    TCustomizedLayout layout;
    layout.Items = {
        {"ADVTOOLBARBUTTON1", existing(f.Bar->ToolBarControls(0))},
        {"Open", existing(f.Open)},
        // Two separators the dialog named alike, both clashing with a toolbar item.
        {"-----", added(true, false, QStringLiteral("VodToolBarSeparator1"))},
        {"-----", added(true, false, QStringLiteral("VodToolBarSeparator1"))},
        {"Save_As", added(false, false, QStringLiteral("Save_As"))},
        // Glow buttons: a free identifier keeps its text; invalid, empty or taken ones do not.
        {"Shiny", added(false, true, {})},
        {"a b", added(false, true, {})},
        {"", added(false, true, {})},
        {"1x", added(false, true, {})},
        {"shiny", added(false, true, {})},
        {"Sep1", added(false, true, {})},
        {"Box1", nullptr},
    };
    WriteCustomizedSection(f.C, layout);

    TMemIniFile ini(f.File);
    QStringList names;
    for (int i = 0; i < int(layout.Items.size()); ++i)
        names << ini.ReadString(QStringLiteral("Customizer1"), QStringLiteral("Name%1").arg(i), {});
    // Numbers are counted up from 1 until one is free. VodToolBarSeparator1 is on the toolbar, so
    // the two separators become 2 and 3, and the button becomes ADVTOOLBARBUTTON2. Among the glow
    // buttons "a b", "" and "1x" are no identifiers, "shiny" equals Shiny except for case, and
    // "Sep1" belongs to a parked control, so these five get the numbers 1 to 5.
    EXPECT_EQ(names,
        (QStringList {"ADVTOOLBARBUTTON1", "Open", "VodToolBarSeparator2", "VodToolBarSeparator3", "ADVTOOLBARBUTTON2",
            "Shiny", "ADVCUSTOMGLOWBUTTON1", "ADVCUSTOMGLOWBUTTON2", "ADVCUSTOMGLOWBUTTON3", "ADVCUSTOMGLOWBUTTON4",
            "ADVCUSTOMGLOWBUTTON5", "Box1"}));
    // Entry 4 is the Save_As button. Its command is kept as an index, not as a caption, so 0 has
    // to be written like any other value.
    EXPECT_EQ(
        ini.ReadString(QStringLiteral("Customizer1"), QStringLiteral("Name4.CommandID"), {}), QStringLiteral("0"));
    // An entry without properties keeps its text as the name and gets the class -1.
    EXPECT_EQ(
        ini.ReadString(QStringLiteral("Customizer1"), QStringLiteral("Name11.ClassName"), {}), QStringLiteral("-1"));

    // Every entry becomes its own control on the next load.
    UnraisableCounter errors;
    UnraisableCounter::Count = 0;
    f.C->LoadLayout();
    EXPECT_EQ(UnraisableCounter::Count, 0);
    // Box1 has the class -1 but returns all the same, because a parked control of that name
    // exists.
    EXPECT_EQ(f.Items(), names);
    // Written without a byte-order mark.
    QFile file(f.File);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().startsWith("\xEF\xBB\xBF"));
}

// ---- Bad input -------------------------------------------------------------------------------

#ifdef WIRELOOK_RIBBON_TEST_DATA
TEST(ToolBarCustomizerLayout, BadFilesLoadQuicklyIntoAUsableToolBar)
{
    const QDir corpus(QStringLiteral(WIRELOOK_RIBBON_TEST_DATA "/customizer-fuzz"));
    const QStringList files = corpus.entryList(QDir::Files);
    // A wrong or empty folder fails here, since the test would otherwise pass on the mutations
    // alone.
    ASSERT_FALSE(files.isEmpty());
    QList<QByteArray> inputs;
    for (const QString& name : files) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        inputs << file.readAll();
    }
    // Mutations of a valid layout: cuts, flipped bytes, repeated and dropped lines.
    const QByteArray valid
        = "[Customizer1]\r\nDEZCaption=T\r\nToolBarItemCount=4\r\nName0=Open\r\n"
          "Name0.ClassName=ADVTOOLBARBUTTON\r\nName0.CommandID=1\r\nName1=Sep1\r\n"
          "Name1.ClassName=ADVTOOLBARSEPARATOR\r\nName2=NewOne\r\nName2.ClassName=ADVCUSTOMGLOWBUTTON\r\n"
          "Name2.CommandID=0\r\nName3=Box1\r\nName3.ClassName=-1\r\n";
    // The fixed seed gives the same mutations on every run, so the number in the trace is enough
    // to find a failing one again.
    QRandomGenerator random(37);
    for (int n = 0; n < 60; ++n) {
        QByteArray text = valid;
        // Each of the three kinds of damage comes up 20 times in the 60 rounds.
        switch (n % 3) {
        // The bound is exclusive, so at least the last byte is cut off, and the text may become
        // empty.
        case 0: text.truncate(int(random.bounded(text.size()))); break;
        case 1:
            for (int k = 0; k < 6; ++k)
                text[int(random.bounded(text.size()))] = char(random.bounded(256));
            break;
        default: {
            // Splitting at \n leaves the \r on each line, so joining with \n gives the original
            // line ends back.
            QList<QByteArray> lines = text.split('\n');
            const int from = int(random.bounded(lines.size()));
            lines.insert(int(random.bounded(lines.size())), lines[from]);
            // The list is one longer after the insertion and its size is read anew, so the copy
            // just added can be dropped as well.
            lines.removeAt(int(random.bounded(lines.size())));
            text = lines.join('\n');
        }
        }
        inputs << text;
    }
    for (int n = 0; n < inputs.size(); ++n) {
        SCOPED_TRACE(n < files.size() ? files[n].toStdString() : "mutation " + std::to_string(n));
        CustomizerForm f;
        // The file is in place before Load(), so the damaged text is read the way a saved layout
        // is at start-up.
        WriteText(f.File, inputs[n]);
        UnraisableCounter errors;
        UnraisableCounter::Count = 0;
        QElapsedTimer clock;
        clock.start();
        EXPECT_NO_THROW(f.Load());
        // A generous limit that still catches work growing with a number in the file, such as a
        // damaged item count.
        EXPECT_LT(clock.elapsed(), 3000);
        // Errors that were passed to the handler instead of being thrown would escape
        // EXPECT_NO_THROW, so they are counted separately.
        EXPECT_EQ(UnraisableCounter::Count, 0);
        // Usable: every item is a distinct child, a reset and another load work.
        for (int i = 0; i < f.Bar->ToolBarControlCount(); ++i)
            EXPECT_EQ(f.Bar->ToolBarControls(i)->Parent(), f.Bar);
        // Whatever the file contained, the designed controls must still exist and return in order.
        f.C->RestoreDefaultLayout();
        EXPECT_EQ(f.Items(), kDesign);
        EXPECT_NO_THROW(f.C->LoadLayout());
    }
}
#endif

// ---- Showing the dialog ----------------------------------------------------------------------

// Ends the modal dialog of c with result once it runs.
void EndDialogWith(TVodToolBarCustomizer* c, int result)
{
    // Call this before ShowDialog, which blocks while the dialog is open. The timer fires only
    // when the dialog's own event loop runs, and by then the dialog is among the customizer's
    // components, where it can be found.
    QTimer::singleShot(0, [c, result] {
        for (int i = 0; i < c->ComponentCount(); ++i)
            if (auto* form = dynamic_cast<TCustomizerForm*>(c->Components(i)))
                form->SetModalResult(result);
    });
}

TEST(ToolBarCustomizerDialog, OpensBesideTheToolBarInsideTheWorkArea)
{
    CustomizerForm f;
    f.Load();
    f.Form->Show();
    const QRect work = Screen->WorkAreaRect();
    // The dialog size handed to DialogPosition. No dialog is created, so the expected places
    // follow from these two numbers alone.
    const int w = 387, h = 363;
    // Where the dialog is expected: at the anchor, left of the toolbar, against the work area's
    // right edge, or just above its bottom.
    enum Side { Anchor, LeftOfBar, WorkRight, AboveBottom };
    struct Case {
        const char* name;
        TDockAlign align;
        int barLeft, barTop;
        Side x, y;
    };
    const int right = work.x() + work.width();
    const int bottom = work.y() + work.height();
    for (const Case& c : {
             Case {"room below", daTop, 20, 20, Anchor, Anchor},
             Case {"right-docked at the right edge", daRight, right - 30, 10, LeftOfBar, Anchor},
             Case {"other toolbar at the right edge", daTop, right - 30, 10, WorkRight, Anchor},
             Case {"near the bottom", daTop, 20, bottom - 60, Anchor, AboveBottom},
         }) {
        SCOPED_TRACE(c.name);
        // The form reaches to the right and bottom edges of the work area, so the toolbar can be
        // put near them.
        f.Form->SetBounds(0, 0, right, bottom);
        f.Bar->SetPosition(c.align);
        f.Bar->SetBounds(c.barLeft, c.barTop, 26, 26);
        // The anchor below the toolbar's right end, in screen coordinates (the toolbar sizes
        // itself to its items).
        const TPoint bar = f.Form->ClientToScreen(TPoint {f.Bar->Left(), f.Bar->Top()});
        // The anchor is 12 pixels left of the toolbar's right end and 1 below it. For a toolbar
        // 300 wide and 26 high at 20, 20 on the screen that is 308, 47.
        const TPoint anchor {bar.X + f.Bar->Width() - 12, bar.Y + f.Bar->Height() + 1};
        const TPoint at = f.C->DialogPosition(w, h);
        // Without room on the right, a right-docked toolbar gets the dialog on its left side,
        // while another toolbar gets it pushed against the edge of the work area.
        EXPECT_EQ(at.X, c.x == Anchor ? anchor.X : c.x == LeftOfBar ? bar.X - w : right - w);
        // Near the bottom the dialog ends 2 pixels above the edge: with a bottom of 1080 its top
        // is 1080 - 363 - 2 = 715.
        EXPECT_EQ(at.Y, c.y == Anchor ? anchor.Y : bottom - h - 2);
    }
}

TEST(ToolBarCustomizerDialog, CanShowMovesOrVetoesAndTheDialogIsFreedAlways)
{
    CustomizerForm f;
    f.Load();
    int shown = 0;
    QRect placed;
    // The dialog exists only while ShowDialog runs, so its place is recorded from inside the
    // event.
    f.C->OnBeforeDisplay = [&](TObject*) {
        ++shown;
        for (int i = 0; i < f.C->ComponentCount(); ++i)
            if (auto* form = dynamic_cast<TCustomizerForm*>(f.C->Components(i)))
                placed = QRect(form->Left(), form->Top(), form->Width(), form->Height());
    };
    // Vetoed: never shown, freed.
    f.C->OnCanShow = [](TObject*, int&, int&, bool& canShow) { canShow = false; };
    f.C->ShowDialog();
    EXPECT_EQ(shown, 0);
    // The customizer owns the dialog while it exists, so a count of 0 shows that it was freed and
    // not just hidden.
    EXPECT_EQ(f.C->ComponentCount(), 0);
    // Moved, then Reset: the default layout comes back.
    f.WriteLayout({"ToolBarItemCount=1", "Name0=Open", "Name0.ClassName=ADVTOOLBARBUTTON"});
    f.C->LoadLayout();
    ASSERT_EQ(f.Items().size(), 1);
    // The position comes in by reference and can be changed. The last argument is left alone,
    // which lets the dialog open.
    f.C->OnCanShow = [](TObject*, int& x, int& y, bool&) {
        x = 33;
        y = 44;
    };
    // Queued first, because ShowDialog does not return until the dialog has a result.
    EndDialogWith(f.C, mrCustomizerReset);
    f.C->ShowDialog();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(placed.topLeft(), QPoint(33, 44));
    EXPECT_EQ(f.C->ComponentCount(), 0);
    EXPECT_EQ(f.Items(), kDesign);
    // OK without a change: no load, no OnAfterPost.
    int posted = 0;
    f.C->OnAfterPost = [&](TObject*) { ++posted; };
    EndDialogWith(f.C, mrOk);
    f.C->ShowDialog();
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(f.C->ComponentCount(), 0);
    // Without a toolbar nothing happens.
    f.C->SetVodToolBar(nullptr);
    f.C->ShowDialog();
    // The reset and the OK run were shown. The vetoed call and the one without a toolbar added
    // nothing.
    EXPECT_EQ(shown, 2);
}

// ---- The Customize entry ---------------------------------------------------------------------

// Hovering "Options" after "Add or Remove Buttons" hides that entry's open list also when
// "Options" opens the customizer's Customize entry (no options menu).
TEST(ToolBarCustomizerDialog, TheCustomizeEntryTakesThePlaceOfAnOpenAddOrRemoveList)
{
    CustomizerForm f;
    f.Load();
    f.Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.Form));
    // The option window is put together by hand here, so its panel, toolbar and customizer all
    // have to be connected before anything is measured.
    auto* window = new TOptionSelectorWindow(f.Bar, 0);
    window->SetUpAsPopup(f.Bar);
    auto* panel = new TControlSelectorPanel(window);
    panel->SetParent(window);
    window->SetOptionsPanel(panel);
    window->SetVodToolBar(f.Bar);
    panel->SetVodToolBar(f.Bar);
    panel->SetCustomizer(f.Bar->Customizer());
    ASSERT_TRUE(panel->ShowAddAndRemoveBtn());
    ASSERT_TRUE(panel->ShowOptionsBtn());
    // The order matters: the entries are measured, then arranged, and only then can the window
    // take its size from the panel. The rectangles used for hovering below come from these steps.
    panel->MeasureEntries();
    panel->ArrangeControls();
    window->SetWindowSize();
    window->SetBounds(100, 100, window->Width(), window->Height());
    window->Show();
    QApplication::processEvents();

    const TRect addOrRemove = panel->AddAndRemoveBtn().BRect();
    // Five pixels inside the entry's corner. Hovering alone opens the list, without a click.
    QTest::mouseMove(panel, QPoint(addOrRemove.Left + 5, addOrRemove.Top + 5));
    TATBPopupWindow* list = panel->AddAndRemovePopup();
    ASSERT_TRUE(list && list->isVisible());

    const TRect options = panel->OptionsBtn().BRect();
    QTest::mouseMove(panel, QPoint(options.Left + 5, options.Top + 5));
    TOptionSelectorWindow* entryWindow = panel->CustomizeOptionWindow();
    ASSERT_NE(entryWindow, nullptr);
    EXPECT_TRUE(entryWindow->isVisible());
    EXPECT_FALSE(list->isVisible());
    // The first entry must also lose its pressed look, not only its list.
    EXPECT_FALSE(panel->AddAndRemoveBtnDown());
    // The option window stays open beside the entry.
    EXPECT_TRUE(window->isVisible());
    // Showing the entry's window can take the activation from this one, which therefore must not
    // close on losing it for now.
    EXPECT_FALSE(window->HideOnDeActivate());
    Free(window);
}

TEST(ToolBarCustomizerDialog, CustomizeEntryOpensTheDialog)
{
    // The pointer starts away: one left where the entry appears would not move onto it.
    QCursor::setPos(-1000, -1000);
    CustomizerForm f;
    f.Load();
    f.Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.Form));
    int asked = 0;
    // Counts the request and then refuses it, so the test sees that the dialog was asked for
    // without being blocked by a modal window.
    f.C->OnCanShow = [&](TObject*, int&, int&, bool& canShow) {
        ++asked;
        canShow = false;
    };
    auto* window = new TOptionSelectorWindow(f.Bar, 0);
    auto* panel = new TControlSelectorPanel(window);
    panel->SetParent(window);
    window->SetOptionsPanel(panel);
    window->SetVodToolBar(f.Bar);
    panel->SetVodToolBar(f.Bar);
    panel->SetCustomizer(f.Bar->Customizer());
    // Leaves "Options" as the panel's only one of the two entries, and ShowOptions opens it below
    // without hovering.
    panel->SetShowAddAndRemoveBtn(false);
    panel->ArrangeControls();
    window->SetWindowSize();
    window->Show();
    panel->ShowOptions();
    TOptionSelectorWindow* entryWindow = panel->CustomizeOptionWindow();
    ASSERT_NE(entryWindow, nullptr);
    auto* entry = dynamic_cast<TCustomizeOption*>(entryWindow->OptionsPanel());
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entryWindow->isVisible());
    // The text is built from "Customize" and the toolbar's caption, here "Standard".
    EXPECT_EQ(entry->CustomizeText(), QStringLiteral("Customize Standard"));
    EXPECT_EQ(entry->Height(), 25);
    // The canvas gets the entry's font first, since the expected width is measured with it in the
    // next line.
    SetUpOptionEntryFont(entry->Canvas(), 8);
    // The width is the text plus 3 on both sides and another 12, so a text of 100 pixels gives
    // 118.
    EXPECT_EQ(entry->Width(), entry->Canvas()->TextWidth(QStringLiteral("Customize Standard")) + 2 * 3 + 12);
    // While the entry shows, the option window does not hide on losing the activation; the
    // panel hiding the entry leaves it open and hiding on deactivation again.
    EXPECT_FALSE(window->HideOnDeActivate());
    panel->HideCustomizeOptionWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->HideOnDeActivate());
    // Showing the entry again reuses the same window, so the pointers taken above remain usable.
    panel->ShowOptions();
    ASSERT_TRUE(entryWindow->isVisible());
    // Hovering makes the button hot.
    const QPoint inside = entry->rect().center();
    EXPECT_TRUE(entry->grab().save(QDir(ArtifactsFolder()).filePath(QStringLiteral("customizer-entry.png"))));
    QTest::mouseMove(entry, inside);
    EXPECT_TRUE(entry->CustomizeBtnHot());
    EXPECT_TRUE(entry->grab().save(QDir(ArtifactsFolder()).filePath(QStringLiteral("customizer-entry-hot.png"))));
    // A release inside the button hides both windows and opens the dialog.
    QTest::mousePress(entry, Qt::LeftButton, {}, inside);
    // The press only marks the button as down. The dialog is not asked for until the release.
    EXPECT_TRUE(entry->CustomizeBtnDown());
    QTest::mouseRelease(entry, Qt::LeftButton, {}, inside);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(entryWindow->isVisible());
    EXPECT_FALSE(window->isVisible());
    // A release outside after a press inside does nothing.
    entryWindow->Show();
    QTest::mousePress(entry, Qt::LeftButton, {}, inside);
    QTest::mouseMove(entry, QPoint(entry->Width() + 5, 1));
    QTest::mouseRelease(entry, Qt::LeftButton, {}, QPoint(entry->Width() + 5, 1));
    // Still 1: the release came 5 pixels past the right edge, which cancels the click.
    EXPECT_EQ(asked, 1);
    Free(window);
}

} // namespace
