// The window-state component: positions restored on first show and saved at destruction, in
// the registry store or the INI file, with the keys the program has always used.
#include "app/QvFormSR.h"
#include "platform/core/Application.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Registry.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the window-state component through whole form lifetimes. MakeForm builds a form with the
// component on it, Show makes the component restore, and Free makes it save; the tests then read
// the store directly or open a second form of the same name. The program path and the screen size
// are process-wide, so SetUp fixes them and TearDown releases them. The expected keys and the
// centred positions depend on both.
class QvFormSRTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program stands in a private folder under the name "wirelook", so its key is
        // \Software\wirelook and its INI file lands in that folder.
        ASSERT_TRUE(FProgramFolder.isValid());
        // The last part of this path becomes the program key, so it must match the literal key
        // deleted below and the ones written in the tests.
        SetProgramFilePathForTest(FProgramFolder.path() + "/wirelook");
        Screen->SetScreenSizeForTest(1280, 1024);
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        // Freeing a shown form writes to the registry, and that outlives the test. Without this,
        // the first-run test could find a position left under Form1 by another one.
        registry.DeleteKey("\\Software\\wirelook");
    }
    void TearDown() override
    {
        Screen->ClearScreenSizeForTest();
        SetProgramFilePathForTest(QString());
    }

    // Builds a form named name with a window-state component as a form resource would.
    static std::pair<TForm*, TQvFormSR*> MakeForm(const QString& name, const QString& iniFileName = QString())
    {
        // The form has no owner, so the caller must end it with Free, which also destroys the
        // component and so triggers the save.
        auto* form = new TForm(nullptr);
        form->SetName(name);
        form->SetBounds(0, 0, 456, 450);
        auto* saver = new TQvFormSR(form);
        // Properties go between BeginLoading and Loaded, so the INI name is already final when
        // Loaded runs.
        saver->BeginLoading();
        saver->SetName("QvFormSR1");
        // An empty name leaves the setter uncalled and so the default INI choice untouched;
        // calling it switches the type to asCustom.
        if (!iniFileName.isEmpty())
            saver->SetIniFileName(iniFileName);
        saver->Loaded();
        return {form, saver};
    }

    // Gives the same marker for an absent key and an absent value, so neither can pass for a
    // stored number. The read-only open keeps the check from creating the key it looks for.
    static QString Value(const QString& key, const QString& name)
    {
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        if (!registry.OpenKeyReadOnly(key) || !registry.ValueExists(name))
            return "<missing>";
        return registry.ReadString(name);
    }

    // Each test gets its own fixture object and so its own folder, which keeps an INI file written
    // by one test from being read by another.
    QTemporaryDir FProgramFolder;
};

TEST_F(QvFormSRTest, SavesTheClosedWindowAndReopensThere)
{
    auto [form, saver] = MakeForm("Form1");
    EXPECT_EQ(saver->WindowKey(), "\\Software\\wirelook\\Form1");
    form->Show();
    // Moved after Show, so the values checked below can only be the closing bounds and not the
    // centred ones the form opened with.
    form->SetBounds(100, 120, 456, 450);
    Free(form);

    const QString key = "\\Software\\wirelook\\Form1";
    EXPECT_EQ(Value(key, "maximized"), "0");
    EXPECT_EQ(Value(key, "Width"), "456");
    EXPECT_EQ(Value(key, "Height"), "450");
    EXPECT_EQ(Value(key, "Top"), "120");
    EXPECT_EQ(Value(key, "Left"), "100");

    auto [again, againSaver] = MakeForm("Form1");
    again->Show();
    EXPECT_EQ(again->BoundsRect(), QRect(100, 120, 456, 450));
    Free(again);
}

TEST_F(QvFormSRTest, FirstRunOpensCentred)
{
    auto [form, saver] = MakeForm("Form1");
    form->Show();
    // With nothing stored, the 0, 0 given by MakeForm is replaced: (1280 - 456) / 2 = 412 across
    // and (1024 - 450) / 2 = 287 down.
    EXPECT_EQ(form->Left(), (1280 - 456) / 2);
    EXPECT_EQ(form->Top(), (1024 - 450) / 2);
    Free(form);
}

TEST_F(QvFormSRTest, AFormNeverShownSavesNothing)
{
    auto [form, saver] = MakeForm("Form1");
    Free(form);
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    // Saving depends on the form having been shown; even an empty key left behind would fail here.
    EXPECT_FALSE(registry.KeyExists("\\Software\\wirelook\\Form1"));
}

TEST_F(QvFormSRTest, MaximisedWindowReopensMaximisedWithoutItsStoredSize)
{
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey("\\Software\\wirelook\\Form1", true));
    // The window state is stored as a number in text: a normal close writes "0", and "2" brings
    // the window back as wsMaximized.
    registry.WriteString("maximized", "2");
    registry.WriteString("Width", "900");
    registry.CloseKey();
    auto [form, saver] = MakeForm("Form1");
    form->Show();
    EXPECT_EQ(form->WindowState(), wsMaximized);
    Free(form);
}

TEST_F(QvFormSRTest, RestoreOnlyPositionIgnoresTheStoredSize)
{
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey("\\Software\\wirelook\\Form1", true));
    for (auto [name, value] : {std::pair{"Width", "600"}, {"Height", "500"}, {"Top", "10"}, {"Left", "20"}})
        registry.WriteString(name, value);
    registry.CloseKey();
    auto [form, saver] = MakeForm("Form1");
    // Set after Loaded but before Show, which is enough because the stored bounds are applied at
    // the first show. The stored 600 x 500 is skipped and MakeForm's 456 x 450 stays.
    saver->SetRestoreOnlyPosition(true);
    form->Show();
    EXPECT_EQ(form->BoundsRect(), QRect(20, 10, 456, 450));
    Free(form);
}

TEST_F(QvFormSRTest, AWindowStoredOffEveryScreenOpensCentred)
{
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey("\\Software\\wirelook\\Form1", true));
    for (auto [name, value] : {std::pair{"Width", "456"}, {"Height", "450"}, {"Top", "100"}, {"Left", "3000"}})
        registry.WriteString(name, value);
    registry.CloseKey();
    auto [form, saver] = MakeForm("Form1");
    form->Show();
    EXPECT_EQ(form->BoundsRect(), QRect((1280 - 456) / 2, (1024 - 450) / 2, 456, 450));
    Free(form);

    // Partly on screen is left as stored.
    ASSERT_TRUE(registry.OpenKey("\\Software\\wirelook\\Form1", true));
    // Freeing the first form saved its centred place, 412 and 287, over the earlier values, so
    // Left and Top are both written again. Width and Height still hold the saved 456 and 450.
    registry.WriteString("Left", "1200");
    registry.WriteString("Top", "100");
    registry.CloseKey();
    auto [partly, partlySaver] = MakeForm("Form1");
    partly->Show();
    // The right edge lies at 1200 + 456 = 1656, past the 1280 of the screen, yet the 80 columns
    // still visible are enough to keep the position.
    EXPECT_EQ(partly->BoundsRect(), QRect(1200, 100, 456, 450));
    Free(partly);
}

TEST_F(QvFormSRTest, CustomIniFileNameChangesTheTypeAndTheWindowKey)
{
    auto [form, saver] = MakeForm("Form1", "my.ini");
    EXPECT_EQ(saver->TypeIniName(), asCustom);
    EXPECT_EQ(saver->IniFileName(), "my.ini");
    EXPECT_EQ(saver->WindowKey(), "\\Software\\wirelook\\Form1_my.ini");
    Free(form);
}

TEST_F(QvFormSRTest, OpensTheProgramsIniFileAndKeepsPositionsThereWithoutRegistry)
{
    auto [form, saver] = MakeForm("Form1");
    ASSERT_NE(saver->IniFile(), nullptr);
    EXPECT_EQ(saver->IniFile()->FileName(), FProgramFolder.path() + "/wirelook.ini");
    // Switched before Show, so that neither the restore nor the save goes to the registry.
    saver->SetUseRegistry(false);
    form->Show();
    form->SetBounds(50, 60, 456, 450);
    Free(form);
    // Opened only after Free, when the component has saved. The section is the bare form name, and
    // the default of -1 tells a missing entry from a stored one.
    TIniFile ini(FProgramFolder.path() + "/wirelook.ini");
    EXPECT_EQ(ini.ReadInteger("Form1", "Left", -1), 50);
    EXPECT_EQ(ini.ReadInteger("Form1", "Top", -1), 60);
    EXPECT_EQ(ini.ReadInteger("Form1", "Width", -1), 456);
}

TEST_F(QvFormSRTest, ProgramKeyStripsExeOnlyWhenPresent)
{
    SetProgramFilePathForTest(FProgramFolder.path() + "/Wirelook.exe");
    auto [form, saver] = MakeForm("Form1");
    EXPECT_EQ(saver->ProgramKey(), "\\Software\\Wirelook");
    Free(form);
    // A dot alone does not shorten the key; only the .exe ending does. Neither form is shown, so
    // nothing is saved under this other program name, which SetUp would not delete.
    SetProgramFilePathForTest(FProgramFolder.path() + "/wire.look");
    auto [other, otherSaver] = MakeForm("Form1");
    EXPECT_EQ(otherSaver->ProgramKey(), "\\Software\\wire.look");
    Free(other);
}

TEST_F(QvFormSRTest, RegistryRoutinesUnderTheProgramKey)
{
    auto [form, saver] = MakeForm("Form1");
    EXPECT_EQ(saver->ReadRegINI("lang", "en"), "en");
    EXPECT_TRUE(saver->SaveRegINI("lang", "pl"));
    EXPECT_TRUE(saver->SaveRegINI("count", 7));
    EXPECT_TRUE(saver->SaveRegINI("flag", true));
    EXPECT_FALSE(saver->SaveRegINI("", "x"));
    EXPECT_EQ(saver->ReadRegINI("lang", "en"), "pl");
    EXPECT_EQ(saver->ReadRegINI("count", 0), 7);
    // The type of the default picks the overload; "pl" does not convert to an integer, so the
    // default 3 comes back.
    EXPECT_EQ(saver->ReadRegINI("lang", 3), 3); // not a number
    EXPECT_TRUE(saver->ReadRegINI("flag", false));
    Free(form);
}

TEST_F(QvFormSRTest, FreeingTheComponentGivesTheFormItsHandlersBack)
{
    auto* form = new TForm(nullptr);
    form->SetName("Form2");
    int shows = 0;
    // Assigned before Loaded, so the component finds a handler to take over; MakeForm leaves no
    // room for that. The count of 1 below shows that it still calls this handler.
    form->OnShow = [&](TObject*) { ++shows; };
    auto* saver = new TQvFormSR(form);
    saver->BeginLoading();
    saver->Loaded();
    form->Show();
    EXPECT_EQ(shows, 1);
    // Deleted ahead of its form, so the form must get its own handler back and must not delete the
    // component again in Free.
    delete saver;
    form->Hide();
    form->Show();
    EXPECT_EQ(shows, 2);
    Free(form);
}

} // namespace
