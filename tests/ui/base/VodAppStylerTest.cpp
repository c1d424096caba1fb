// The form and application stylers.
#include "platform/core/MessageWindow.h"
#include "platform/core/Properties.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "ui/base/VodAppStyler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using CallLog = std::vector<QString>;

// A log entry made of the receiver's name and the numeric value of the style, such as "Plain:"
// followed by the number. It has no slash, so it can't be mistaken for an entry from the call that
// also carries a colour.
QString StyleCall(const QString& name, TVodStyle style)
{
    return name + ":" + QString::number(int(style));
}

// Appends the colour in hex without leading zeros: 0x123456 ends the entry with "/123456",
// 0x00FF00 with "/ff00", and an application colour of 0 with "/0".
QString StyleExCall(const QString& name, TVodStyle style, TColor appColor)
{
    return StyleCall(name, style) + "/" + QString::number(appColor, 16);
}

// Takes a style preset.
class TStyleTaker : public TComponent, public IVodStyle {
    WL_CLASS(TStyleTaker, TComponent)
public:
    TStyleTaker(TComponent* owner, const QString& name, CallLog* log) : TComponent(owner), FLog(log) { SetName(name); }
    void SetComponentStyle(TVodStyle AStyle) override { FLog->push_back(StyleCall(Name(), AStyle)); }

private:
    // Not owned: this points to the fixture's log, which has to outlive the component. TearDown
    // frees the forms while that log still exists.
    CallLog* FLog;
};

// Takes a style preset with the application colour.
class TStyleExTaker : public TComponent, public IVodStyleEx {
    WL_CLASS(TStyleExTaker, TComponent)
public:
    TStyleExTaker(TComponent* owner, const QString& name, CallLog* log) : TComponent(owner), FLog(log)
    {
        SetName(name);
    }
    void SetComponentStyle(TVodStyle AStyle) override { FLog->push_back(StyleCall(Name(), AStyle)); }
    // A receiver with this interface should log one entry per styling, and it should come from
    // here. If a styler called both setters, the expected logs would show an extra entry without a
    // colour.
    void SetComponentStyleAndAppColor(TVodStyle AStyle, TColor AppColor) override
    {
        FLog->push_back(StyleExCall(Name(), AStyle, AppColor));
    }

private:
    CallLog* FLog;
};

// Takes colour tones.
class TToneTaker : public TComponent, public IVodTones {
    WL_CLASS(TToneTaker, TComponent)
public:
    TToneTaker(TComponent* owner, const QString& name, CallLog* log) : TComponent(owner), FLog(log) { SetName(name); }
    // The log entry says only that tones came and in what order. The values are kept in LastTones,
    // where a test can compare them.
    void SetColorTones(const TColorTones& ATones) override
    {
        LastTones = ATones;
        FLog->push_back(Name() + ":tones");
    }
    TColorTones LastTones;

private:
    CallLog* FLog;
};

// A frame as the stylers see it: a class that inherits from "TFrame" and "TCustomFrame".
class TTestFrame : public TComponent, public IVodStyle, public IVodTones {
public:
    TTestFrame(TComponent* owner, const QString& name, CallLog* log) : TComponent(owner), FLog(log) { SetName(name); }
    QString ClassName() const override { return QStringLiteral("TTestFrame"); }
    // The class derives straight from TComponent, so these names are what mark it as a frame. Each
    // prepend goes in front of the last, which gives TTestFrame, TFrame, TCustomFrame and then the
    // names of TComponent.
    QStringList ClassNames() const override
    {
        QStringList names = TComponent::ClassNames();
        names.prepend(QStringLiteral("TCustomFrame"));
        names.prepend(QStringLiteral("TFrame"));
        names.prepend(QStringLiteral("TTestFrame"));
        return names;
    }
    void SetComponentStyle(TVodStyle AStyle) override { FLog->push_back(StyleCall(Name(), AStyle)); }
    void SetColorTones(const TColorTones&) override { FLog->push_back(Name() + ":tones"); }

private:
    CallLog* FLog;
};

// A form that takes a style itself.
class TStyledForm : public TForm, public IVodStyleEx, public IVodTones {
public:
    // The form has no owner, so the test has to see to its release; NewForm does that. Every form
    // is named "Form1", so log entries from several forms can't be told apart by name.
    explicit TStyledForm(CallLog* log) : TForm(nullptr), FLog(log) { SetName("Form1"); }
    void SetComponentStyle(TVodStyle AStyle) override { FLog->push_back(StyleCall(Name(), AStyle)); }
    void SetComponentStyleAndAppColor(TVodStyle AStyle, TColor AppColor) override
    {
        FLog->push_back(StyleExCall(Name(), AStyle, AppColor));
    }
    void SetColorTones(const TColorTones&) override { FLog->push_back(Name() + ":tones"); }

private:
    CallLog* FLog;
};

// Gives each test an empty call log and clears the registry key that holds the Office theme,
// before and after the test, so that a theme written by one test can't decide the style in
// another.
class VodAppStylerTest : public ::testing::Test {
protected:
    void SetUp() override { ClearMicrosoftKeys(); }
    void TearDown() override
    {
        // Freeing a form also frees the components it owns, including the stylers and receivers
        // made with it as owner. Tests therefore free by hand only what was created with a null
        // owner, or what they want gone early.
        for (TComponent* form : FForms)
            Free(form);
        ClearMicrosoftKeys();
    }

    static void ClearMicrosoftKeys()
    {
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        registry.DeleteKey("\\Software\\Microsoft");
    }

    // The form belongs to the fixture from here on. A test must not free it, or TearDown would
    // free it a second time.
    TStyledForm* NewForm()
    {
        auto* form = new TStyledForm(&FLog);
        FForms.push_back(form);
        return form;
    }

    CallLog FLog;
    // Held as TComponent so that a frame without an owner can be put in the list beside the forms.
    std::vector<TComponent*> FForms;
};

TEST_F(VodAppStylerTest, StyleGoesToTheFormAndEveryComponentByItsInterface)
{
    TStyledForm* form = NewForm();
    auto* styler = new TVodFormStyler(form);
    styler->SetAppColor(0x123456); // stored only while the style is tsCustom
    // The receivers are created in the order in which the log expects them: the styler goes
    // through the owner's components in creation order.
    new TStyleExTaker(form, "Ex", &FLog);
    new TStyleTaker(form, "Plain", &FLog);
    new TComponent(form); // takes nothing
    EXPECT_TRUE(FLog.empty());
    EXPECT_EQ(form->Color(), clBtnFace);

    int changes = 0;
    styler->OnChange = [&](TObject*) { ++changes; };
    styler->SetStyle(tsOffice2016Black);
    EXPECT_EQ(form->Color(), 0x000000);
    // The form comes first, then its components. "Form1" and "Ex" get the application colour,
    // while "Plain", which has only the simple interface, gets the style alone. OnChange fires
    // once for the whole change, not once per receiver.
    const CallLog expected = {StyleExCall("Form1", tsOffice2016Black, 0x123456),
                              StyleExCall("Ex", tsOffice2016Black, 0x123456),
                              StyleCall("Plain", tsOffice2016Black)};
    EXPECT_EQ(FLog, expected);
    EXPECT_EQ(changes, 1);

    // Back to tsCustom: nothing is applied and the form keeps its colour.
    FLog.clear();
    styler->SetStyle(tsCustom);
    EXPECT_TRUE(FLog.empty());
    EXPECT_EQ(form->Color(), 0x000000);
}

TEST_F(VodAppStylerTest, FormColourFollowsTheStyle)
{
    struct Case {
        TVodStyle Style;
        TColor Color;
    };
    // The order matters for the last two cases. They follow a black style, so finding clBtnFace
    // shows that the colour was set back and not merely left as it was.
    const Case cases[] = {
        {tsOffice2013White, 0xFFFFFF}, {tsOffice2016White, 0xFFFFFF}, {tsOffice2019White, 0xFFFFFF},
        {tsOffice2013LightGray, 0xC0C0C0}, {tsOffice2013Gray, 0x808080}, {tsOffice2016Gray, 0x808080},
        {tsOffice2019Gray, 0x666666}, {tsOffice2016Black, 0x000000}, {tsOffice2019Black, 0x000000},
        {tsWindows10, clBtnFace}, {tsOffice2007Luna, clBtnFace},
    };
    TStyledForm* form = NewForm();
    auto* styler = new TVodFormStyler(form);
    for (const Case& c : cases) {
        // Called directly and without SetStyle, so a case depends on the style passed in and not
        // on the styler's own.
        styler->ApplyStyleToForm(form, c.Style);
        EXPECT_EQ(form->Color(), c.Color) << int(c.Style);
    }
}

TEST_F(VodAppStylerTest, ApplyStyleHandlerCanSkipAReceiver)
{
    TStyledForm* form = NewForm();
    auto* styler = new TVodFormStyler(form);
    new TStyleTaker(form, "Skipped", &FLog);
    new TStyleTaker(form, "Served", &FLog);
    std::vector<QString> applied;
    // The handler runs before each receiver is styled, and allow comes in as true. Setting it to
    // false keeps the style from that receiver and also suppresses its OnAppliedStyle, which is
    // why "Skipped" is missing from both lists.
    styler->OnApplyStyle = [](TObject*, TComponent* component, bool& allow) {
        EXPECT_TRUE(allow);
        if (component->Name() == "Skipped")
            allow = false;
    };
    styler->OnAppliedStyle = [&](TObject*, TComponent* component) { applied.push_back(component->Name()); };
    styler->SetStyle(tsOffice2019Gray);
    // No application colour was set in this test, and the form receives 0 for it.
    EXPECT_EQ(FLog, (CallLog{StyleExCall("Form1", tsOffice2019Gray, 0), StyleCall("Served", tsOffice2019Gray)}));
    EXPECT_EQ(applied, (std::vector<QString>{"Form1", "Served"}));
}

TEST_F(VodAppStylerTest, FramesAreEnteredInTheirOrder)
{
    TStyledForm* form = NewForm();
    auto* styler = new TVodFormStyler(form);
    auto* outer = new TTestFrame(form, "Outer", &FLog);
    // Made before "Inner", so it is logged before "Inner" and its contents.
    new TStyleTaker(outer, "X", &FLog);
    auto* inner = new TTestFrame(outer, "Inner", &FLog);
    new TStyleTaker(inner, "Y", &FLog);
    styler->SetStyle(tsWindows7);
    // A frame of the form is entered first and asked afterwards; a frame in a frame is
    // asked first and entered afterwards.
    const CallLog expected = {StyleExCall("Form1", tsWindows7, 0), StyleCall("X", tsWindows7),
                              StyleCall("Inner", tsWindows7), StyleCall("Y", tsWindows7),
                              StyleCall("Outer", tsWindows7)};
    EXPECT_EQ(FLog, expected);
}

TEST_F(VodAppStylerTest, StylerOnAFrameStylesTheFrameContents)
{
    auto* frame = new TTestFrame(nullptr, "Frame", &FLog);
    // The frame has no owner, so it is listed for TearDown, which frees the styler and "Inside"
    // along with it.
    FForms.push_back(frame);
    auto* styler = new TVodFormStyler(frame);
    new TStyleTaker(frame, "Inside", &FLog);
    styler->SetStyle(tsTerminal);
    EXPECT_EQ(FLog, (CallLog{StyleCall("Inside", tsTerminal)})); // the frame itself is not asked
}

TEST_F(VodAppStylerTest, DisabledStylerAppliesNothingUntilEnabled)
{
    TStyledForm* form = NewForm();
    auto* styler = new TVodFormStyler(form);
    styler->SetEnabled(false);
    // The style is stored although nothing is applied, and enabling the styler later picks it up.
    styler->SetStyle(tsOffice2019White);
    EXPECT_TRUE(FLog.empty());
    EXPECT_EQ(form->Color(), clBtnFace);
    // Enabling applies the stored style at once, with no further SetStyle. The log then holds
    // exactly one entry for the form.
    styler->SetEnabled(true);
    EXPECT_EQ(form->Color(), 0xFFFFFF);
    EXPECT_EQ(FLog, (CallLog{StyleExCall("Form1", tsOffice2019White, 0)}));
}

TEST_F(VodAppStylerTest, LoadingStoresAndLoadedAppliesOnce)
{
    TStyledForm* form = NewForm();
    auto* styler = new TVodFormStyler(form);
    // Puts the styler into the state a component has while its properties are being read in.
    // Setters only store until Loaded is called.
    styler->BeginLoading();
    styler->SetStyle(tsOffice2013Gray);
    styler->SetAppColor(0xABCDEF);
    EXPECT_TRUE(FLog.empty());
    // The single entry carries both values, although the colour was set after the style. Applying
    // at each setter would have logged the style with the wrong colour first.
    styler->Loaded();
    EXPECT_EQ(form->Color(), 0x808080);
    EXPECT_EQ(FLog, (CallLog{StyleExCall("Form1", tsOffice2013Gray, 0xABCDEF)}));
}

TEST_F(VodAppStylerTest, GetStylesListsTheStylesInDisplayOrder)
{
    const std::unique_ptr<TStringList> styles = TVodFormStyler::GetStyles();
    // An assertion and not an expectation, because the checks below read items up to index 25.
    ASSERT_EQ(styles->Count(), 26);
    EXPECT_EQ(styles->Strings(0), "Office 2003 Blue");
    EXPECT_EQ(StyleOfItem(styles->Objects(0)), tsOffice2003Blue);
    EXPECT_EQ(styles->Strings(5), "Office 2007 Silver");
    EXPECT_EQ(StyleOfItem(styles->Objects(5)), tsOffice2007Silver);
    EXPECT_EQ(styles->Strings(17), "Office 2013 Light gray");
    EXPECT_EQ(StyleOfItem(styles->Objects(17)), tsOffice2013LightGray);
    EXPECT_EQ(styles->Strings(25), "Custom");
    EXPECT_EQ(StyleOfItem(styles->Objects(25)), tsCustom);
    // tsWhidbey is a valid style that the list leaves out, so a combo box filled from the list has
    // no item for it.
    for (int i = 0; i < styles->Count(); ++i)
        EXPECT_NE(StyleOfItem(styles->Objects(i)), tsWhidbey);
}

TEST_F(VodAppStylerTest, ComboBoxListsTheStylesAsADropDownListAndSelectsTheCurrentOne)
{
    const struct {
        TVodStyle style;
        // The item index expected for the style, or -1 for tsWhidbey, which has no item.
        int selected;
    } cases[] = {{tsOffice2003Blue, 0}, {tsOffice2010Black, 15}, {tsCustom, 25}, {tsWhidbey, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.style));
        auto* styler = new TVodFormStyler(NewForm());
        // Set before the combo box is linked, so the selection checked below has to come from
        // SetComboBox itself.
        styler->SetStyle(c.style);
        auto* comboBox = new TComboBox(nullptr);
        comboBox->SetItemIndex(-1);
        styler->SetComboBox(comboBox);
        EXPECT_EQ(styler->ComboBox(), comboBox);
        ASSERT_EQ(comboBox->Items()->Count(), 26);
        EXPECT_EQ(comboBox->Items()->Strings(4), "Office 2007 Blue");
        EXPECT_EQ(StyleOfItem(comboBox->Items()->Objects(4)), tsOffice2007Luna);
        EXPECT_EQ(comboBox->Style(), csDropDownList);
        EXPECT_EQ(comboBox->ItemIndex(), c.selected);
        // The combo box has no owner and is freed while its styler is still alive. The styler goes
        // later, with its form.
        Free(comboBox);
    }
}

TEST_F(VodAppStylerTest, SelectingAComboBoxItemSetsTheStyle)
{
    TStyledForm* form = NewForm();
    auto* styler = new TVodFormStyler(form);
    auto* comboBox = new TComboBox(form);
    styler->SetComboBox(comboBox);

    comboBox->SetItemIndex(21); // "Office 2016 Black"
    // Stands for the user picking the item: it fires OnSelect, through which the styler reads the
    // selected item's style.
    comboBox->Select();
    EXPECT_EQ(styler->Style(), tsOffice2016Black);
    EXPECT_EQ(form->Color(), 0x000000);

    // With no item selected there is no style to read, so the current one stays.
    comboBox->SetItemIndex(-1);
    comboBox->Select();
    EXPECT_EQ(styler->Style(), tsOffice2016Black);

    // The handler casts its sender to a combo box. A sender of another class raises EInvalidCast,
    // and so does null.
    EXPECT_THROW(styler->HandleStyleSelect(form), EInvalidCast);
    EXPECT_THROW(styler->HandleStyleSelect(nullptr), EInvalidCast);
}

TEST_F(VodAppStylerTest, FreeingTheComboBoxOrTheStylerUnlinksThem)
{
    // The combo box lives outside the styler's form: only the free notification tells.
    auto* styler = new TVodFormStyler(NewForm());
    auto* comboBox = new TComboBox(nullptr);
    styler->SetComboBox(comboBox);
    Free(comboBox);
    EXPECT_EQ(styler->ComboBox(), nullptr);

    comboBox = new TComboBox(nullptr);
    styler->SetComboBox(comboBox);
    // The reverse order: the styler goes first and has to take its handler off the combo box. A
    // handler left behind would make the Select below call into a freed object.
    Free(styler);
    comboBox->SetItemIndex(3);
    comboBox->Select(); // no styler to call any more
    EXPECT_FALSE(comboBox->OnSelect);
    Free(comboBox);
}

TEST_F(VodAppStylerTest, MetroTonesGoToToneTakers)
{
    TStyledForm* form = NewForm();
    auto* styler = new TVodFormStyler(form);
    auto* taker = new TToneTaker(form, "Toned", &FLog);
    auto* frame = new TTestFrame(form, "Frame", &FLog);
    new TToneTaker(frame, "InFrame", &FLog);
    // The colour is stored while Metro is off and sent once Metro is turned on.
    styler->SetMetroColor(0xD77800);
    EXPECT_TRUE(FLog.empty()); // Metro is off
    styler->SetMetro(true);
    // Tones travel in the same order as styles: the form, then its components, with a frame's
    // contents ahead of the frame itself.
    const CallLog expected = {"Form1:tones", "Toned:tones", "InFrame:tones", "Frame:tones"};
    EXPECT_EQ(FLog, expected);
    EXPECT_EQ(taker->LastTones, TonesFromColor(true, 0xD77800, 0));
    EXPECT_EQ(form->Color(), clBtnFace); // tones leave the form colour alone

    FLog.clear();
    // Metro is already on, so changing its style sends new tones at once. The dark background tone
    // keeps the Metro colour 0xD77800 between black and white.
    styler->SetMetroStyle(msDark);
    EXPECT_EQ(taker->LastTones.Background, (TColorTone{0x000000, 0xD77800, 0xFFFFFF}));
}

TEST_F(VodAppStylerTest, ThemeAdaptationFollowsTheRegistry)
{
    TStyledForm* form = NewForm();
    auto* styler = new TVodFormStyler(form);
    {
        // The inner block ends this registry object before the styler reads the value.
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey("Software\\Microsoft\\Office\\16.0\\Common", true));
        registry.WriteString("UI Theme", "4");
    }
    // Turning adaptation on reads the theme straight away, without waiting for a message: "4"
    // gives tsOffice2019Black here, and "3" gives tsOffice2019Gray further down.
    styler->SetAutoThemeAdapt(true);
    EXPECT_EQ(styler->Style(), tsOffice2019Black);
    EXPECT_EQ(form->Color(), 0x000000);
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey("Software\\Microsoft\\Office\\16.0\\Common", true));
        registry.WriteString("UI Theme", "3");
    }
    // SendMessage returns only after the notifier's window has handled the message, so the new
    // style can be checked on the next line.
    SendMessage(styler->Notifier()->Handle(), WM_THEMECHANGED, 0, 0);
    EXPECT_EQ(styler->Style(), tsOffice2019Gray);
    EXPECT_EQ(form->Color(), 0x666666);
}

TEST_F(VodAppStylerTest, AppStylerHandsItsStyleToEveryFormStyler)
{
    auto* app = new TVodAppStyler(nullptr);
    std::vector<TVodFormStyler*> stylers;
    std::vector<TStyledForm*> forms;
    for (int i = 0; i < 3; ++i) {
        TStyledForm* form = NewForm();
        auto* styler = new TVodFormStyler(form);
        styler->SetAppStyle(app);
        forms.push_back(form);
        stylers.push_back(styler);
    }
    // The list keeps the stylers in the order in which they chose the app styler.
    ASSERT_EQ(app->FormStylers(), stylers);
    app->SetAppColor(0x00FF00);
    EXPECT_EQ(stylers[2]->AppColor(), 0x00FF00);
    app->SetStyle(tsOffice2019Gray);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(stylers[i]->Style(), tsOffice2019Gray);
        EXPECT_EQ(forms[i]->Color(), 0x666666);
    }
    // All the forms share one name, so this entry shows that the colour set on the app styler
    // reached a form, but not which form.
    EXPECT_EQ(FLog.back(), StyleExCall("Form1", tsOffice2019Gray, 0x00FF00));

    // A new form styler that chooses the app styler takes its style at once.
    TStyledForm* late = NewForm();
    auto* lateStyler = new TVodFormStyler(late);
    lateStyler->SetAppStyle(app);
    EXPECT_EQ(late->Color(), 0x666666);

    // Freed while the form stylers still live, so each has to drop its reference now; TearDown
    // frees them only later.
    Free(app);
    for (TVodFormStyler* styler : stylers)
        EXPECT_EQ(styler->AppStyle(), nullptr);
}

TEST_F(VodAppStylerTest, AppStylerTonesSetTheMetroStyle)
{
    auto* app = new TVodAppStyler(nullptr);
    TStyledForm* form = NewForm();
    auto* styler = new TVodFormStyler(form);
    styler->SetAppStyle(app);
    // Drops whatever linking to the app styler logged, so that the log checked below holds only
    // later calls.
    FLog.clear();

    TColorTones tones = TonesFromColor(true, 0x3366CC, 0);
    // Metro is still off, so this sends no tones. Starting from dark makes the switch to msLight
    // below visible.
    app->SetMetroStyle(msDark);
    // Works backwards from tones to properties: colour, text colour and Metro style are taken from
    // them, Metro is turned on and the style becomes tsCustom. Several properties change, yet the
    // form gets its tones only once.
    app->SetColorTones(tones);
    EXPECT_EQ(app->MetroStyle(), msLight);
    EXPECT_EQ(app->MetroColor(), 0x3366CC);
    EXPECT_EQ(app->MetroTextColor(), 0x3366CC);
    EXPECT_TRUE(app->Metro());
    EXPECT_EQ(app->Style(), tsCustom);
    EXPECT_EQ(FLog, (CallLog{"Form1:tones"}));
    EXPECT_TRUE(styler->Metro());

    // The background's brush colour decides between light and dark. Black (0) means dark, while
    // 0x123456 below matches neither and leaves the Metro style alone.
    tones.Background.BrushColor = 0;
    app->SetColorTones(tones);
    EXPECT_EQ(app->MetroStyle(), msDark);
    tones.Background.BrushColor = 0x123456;
    app->SetColorTones(tones);
    EXPECT_EQ(app->MetroStyle(), msDark); // unchanged
    Free(app);
}

// A form styler that moves to a second app styler leaves the first one's list, so neither
// list keeps a form styler that chose another or is gone.
TEST_F(VodAppStylerTest, MovingToAnotherAppStylerLeavesTheFirst)
{
    auto* first = new TVodAppStyler(nullptr);
    auto* second = new TVodAppStyler(nullptr);
    TStyledForm* form = NewForm();
    auto* styler = new TVodFormStyler(form);
    styler->SetAppStyle(first);
    styler->SetAppStyle(second);
    EXPECT_TRUE(first->FormStylers().empty());
    EXPECT_EQ(second->FormStylers(), (std::vector<TVodFormStyler*>{styler}));

    Free(first); // must not clear the reference to the second
    EXPECT_EQ(styler->AppStyle(), second);

    // Freed ahead of its form, which owns it. The form forgets a component that is freed early, so
    // TearDown does not free it again.
    Free(styler);
    EXPECT_TRUE(second->FormStylers().empty());
    second->SetStyle(tsOffice2019Black); // walks an empty list
    Free(second);
}

TEST_F(VodAppStylerTest, AssignCopiesStyleAndThemeAdaptation)
{
    TStyledForm* form = NewForm();
    // A styler without an owner has no form to colour, so SetStyle here only gives it a value to
    // copy.
    auto* source = new TVodFormStyler(nullptr);
    source->SetStyle(tsOffice2010Silver);
    auto* target = new TVodFormStyler(form);
    target->Assign(source);
    EXPECT_EQ(target->Style(), tsOffice2010Silver);
    // The style did arrive: tsOffice2010Silver is one of those that leave the form at clBtnFace.
    EXPECT_EQ(form->Color(), clBtnFace);
    EXPECT_THROW(target->Assign(nullptr), EConvertError);
    Free(source);

    auto* app = new TVodAppStyler(nullptr);
    auto* appSource = new TVodAppStyler(nullptr);
    appSource->SetStyle(tsOffice2016Gray);
    app->Assign(appSource);
    EXPECT_EQ(app->Style(), tsOffice2016Gray);
    Free(appSource);
    Free(app);
}

TEST_F(VodAppStylerTest, PublishedPropertiesAreRegistered)
{
    // Creating objects and reaching properties by name, as the rest of this test does, depends on
    // the classes being registered first.
    RegisterPlatformCoreClasses();
    RegisterUiBaseStyleClasses();
    RegisterUiBaseStyleClasses(); // a second call does nothing

    QStringList names;
    for (const TPropInfo* property : GetPropList(QStringLiteral("TVodFormStyler")))
        names << property->Name;
    // The comparison includes the order: the inherited Name and Tag first, then the styler's own
    // properties. Adding, removing or moving a published property means changing this list.
    const QStringList expected = {"Name",         "Tag",            "AppColor",          "AutoThemeAdapt",
                                  "Enabled",      "Metro",          "MetroColor",        "MetroTextColor",
                                  "MetroStyle",   "Style",          "AppStyle",          "ComboBox",
                                  "OnApplyStyle", "OnAppliedStyle", "OnApplyColorTones", "OnAppliedColorTones",
                                  "OnChange",     "Version"};
    EXPECT_EQ(names, expected);

    TStyledForm* form = NewForm();
    // The form becomes the owner, so the styler is freed with it in TearDown.
    auto* styler = dynamic_cast<TVodFormStyler*>(CreateObject("TVodFormStyler", form));
    ASSERT_NE(styler, nullptr);
    // An enumeration property is written and read by the name of its value. Writing it has the
    // effect of SetStyle, as the form's colour shows.
    SetPropValue(styler, "Style", QStringLiteral("tsOffice2016Black"));
    EXPECT_EQ(form->Color(), 0x000000);
    EXPECT_EQ(GetEnumProp(styler, "Style"), "tsOffice2016Black");
    EXPECT_EQ(GetPropValue(styler, "Version").toString(), "2.4.0.1");
    SetPropValue(styler, "Version", QStringLiteral("9.9")); // ignored
    EXPECT_EQ(styler->Version(), "2.4.0.1");
    EXPECT_EQ(GetPropInfo(styler, "MetroColor")->Default.toInt(), clHighlight);

    auto* app = dynamic_cast<TVodAppStyler*>(CreateObject("TVodAppStyler", nullptr));
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(GetPropValue(app, "AppColor").toInt(), clNone);
    // The cast to TObject* matters, because a QVariant records the static type it is given and
    // would otherwise hold a TVodAppStyler*.
    SetPropValue(styler, "AppStyle", QVariant::fromValue(static_cast<TObject*>(app)));
    EXPECT_EQ(styler->AppStyle(), app);
    // Created without an owner, so it is freed here, while the styler that refers to it still
    // exists.
    Free(app);
    EXPECT_NE(FindClassInfo(QStringLiteral("TThemeNotifier")), nullptr);
}

} // namespace
