// The styled masked edit on a form: the byte mask as the main window uses it, typing,
// pasting, validation on leaving, Enter as Tab, undo on Escape and the colour bookkeeping.
#include "platform/core/Properties.h"
#include "platform/gui/Forms.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/controls/VodEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Fixture {
    Fixture()
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 300, 100);
        Edit = new TVodMaskEdit(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 120, 24);
        Edit->SetEditMask("0000 0000;1;_");
        Edit->SetMaxLength(9);
        Edit->SetText("0000 0000");
        Other = new TVodMaskEdit(Form);
        Other->SetParent(Form);
        Other->SetBounds(10, 50, 120, 24);
        Form->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
        Edit->SetFocus();
        EXPECT_TRUE(QTest::qWaitFor([this] { return Edit->Focused(); }, 2000));
    }
    ~Fixture() { Free(Form); }
    void Type(const QString& keys) { QTest::keyClicks(Edit, keys); }
    TForm* Form;
    TVodMaskEdit* Edit;
    TVodMaskEdit* Other;
};

} // namespace

TEST(VodMaskEdit, NewInstanceHasTheDocumentedValues)
{
    TVodMaskEdit edit(nullptr);
    EXPECT_TRUE(edit.AutoTab());
    EXPECT_TRUE(edit.ReturnIsTab());
    EXPECT_TRUE(edit.DefaultHandling());
    EXPECT_FALSE(edit.CanUndo());
    EXPECT_EQ(edit.Color(), clWindow);
    EXPECT_EQ(edit.FocusColor(), clNone);
    EXPECT_EQ(edit.FocusFontColor(), 0x000000);
    EXPECT_EQ(edit.DisabledColor(), 0xC0C0C0);
    EXPECT_EQ(edit.ModifiedColor(), 0x0000FF);
    EXPECT_EQ(edit.Alignment(), taLeftJustify);
    EXPECT_EQ(edit.UIStyle(), tsCustom);
    EXPECT_EQ(edit.Version(), "3.5.4.1");
}

TEST(VodMaskEdit, ByteMaskAcceptsOnlyDigitsAndKeepsTheBlank)
{
    Fixture f;
    EXPECT_EQ(f.Edit->Text(), "0000 0000");
    f.Edit->SetSelStart(0);
    f.Type("1a0b1 10x011");
    EXPECT_EQ(f.Edit->Text(), "1011 0011");
    EXPECT_EQ(f.Edit->LineEdit()->text(), "1011 0011");
    EXPECT_TRUE(f.Edit->Modified());
}

TEST(VodMaskEdit, PastingTwoLinesPastesTheFirst)
{
    Fixture f;
    f.Edit->SetText("");
    f.Edit->SetSelStart(0);
    QString previewed;
    f.Edit->OnClipboardPaste = [&](TObject*, const QString& text, bool&) { previewed = text; };
    QApplication::clipboard()->setText("1111 0000\r\n0101 0101");
    QTest::keyClick(f.Edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.Edit->Text(), "1111 0000");
    EXPECT_EQ(previewed, "1111 0000");

    f.Edit->OnClipboardPaste = [](TObject*, const QString&, bool& allow) { allow = false; };
    f.Edit->SetSelStart(0);
    QApplication::clipboard()->setText("0000 0000");
    QTest::keyClick(f.Edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.Edit->Text(), "1111 0000"); // vetoed
}

TEST(VodMaskEdit, LeavingWithAnIncompleteTextReturnsSilently)
{
    Fixture f;
    int errors = 0;
    f.Edit->OnValidateError = [&](TObject*) { ++errors; };
    f.Edit->SetText("");
    f.Edit->SetSelStart(0);
    f.Type("1010");
    f.Other->SetFocus();
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.Edit->Focused(); }, 2000));
    EXPECT_EQ(f.Edit->SelStart(), 5); // the first wrong position
    f.Type("0101");
    f.Other->SetFocus();
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(f.Other->Focused());
}

TEST(VodMaskEdit, EnterMovesToTheNextControlAndReachesOnKeyPress)
{
    Fixture f;
    QChar pressed;
    f.Edit->OnKeyPress = [&](TObject*, QChar& key) { pressed = key; };
    QTest::keyClick(f.Edit, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.Other->Focused(); }, 2000));
    EXPECT_EQ(pressed, QChar(13));
    EXPECT_EQ(f.Edit->Text(), "0000 0000");
}

TEST(VodMaskEdit, EscapeUndoesOnlyWhenNotLeftAligned)
{
    struct Case {
        TAlignment alignment;
        const char* expected;
    };
    for (const Case& c : {Case{taRightJustify, "0000 0000"}, Case{taLeftJustify, "1100 0000"}}) {
        Fixture f;
        f.Edit->SetAlignment(c.alignment);
        f.Edit->SetCanUndo(true);
        f.Other->SetFocus();
        f.Edit->SetFocus(); // the focus-time text is "0000 0000"
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.Edit->Focused(); }, 2000));
        f.Edit->SetSelStart(0);
        f.Type("11");
        QTest::keyClick(f.Edit, Qt::Key_Escape);
        EXPECT_EQ(f.Edit->Text(), c.expected) << c.alignment;
    }
}

TEST(VodMaskEdit, DisablingShowsDisabledColourAndEnablingRestores)
{
    TVodMaskEdit edit(nullptr);
    edit.SetColor(0x00FFFF);
    edit.SetEnabled(false);
    EXPECT_EQ(edit.Color(), 0xC0C0C0);
    edit.SetEnabled(true);
    EXPECT_EQ(edit.Color(), 0x00FFFF);
}

TEST(VodMaskEdit, FocusColoursApplyWhileFocused)
{
    Fixture f;
    f.Edit->SetFocusColor(0x00FFFF);
    f.Edit->SetFocusFontColor(0x0000FF);
    f.Other->SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.Other->Focused(); }, 2000));
    EXPECT_EQ(f.Edit->Color(), clWindow);
    f.Edit->SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.Edit->Focused(); }, 2000));
    EXPECT_EQ(f.Edit->Color(), 0x00FFFF);
    EXPECT_EQ(f.Edit->Font()->Color(), 0x0000FF);
    f.Other->SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.Other->Focused(); }, 2000));
    EXPECT_EQ(f.Edit->Color(), clWindow);
    EXPECT_EQ(f.Edit->Font()->Color(), clWindowText);
}

TEST(VodMaskEdit, ShowModifiedMarksTypedText)
{
    Fixture f;
    f.Edit->SetShowModified(true);
    f.Edit->SetSelStart(0);
    f.Type("1");
    EXPECT_EQ(f.Edit->Font()->Color(), 0x0000FF);
    f.Edit->SetModified(false);
    EXPECT_NE(f.Edit->Font()->Color(), 0x0000FF);
}

TEST(VodMaskEdit, StyleOnAFlatEditGivesWhiteFocusText)
{
    TVodMaskEdit edit(nullptr);
    edit.SetFlat(true);
    edit.SetComponentStyle(tsOffice2019Gray);
    EXPECT_EQ(edit.FocusFontColor(), 0xFFFFFF);
    EXPECT_EQ(edit.Font()->Color(), 0x232425);
    EXPECT_EQ(edit.FocusColor(), edit.Color());
}

TEST(VodMaskEdit, RegistrySetsMaskBeforeText)
{
    RegisterUiControlsClasses();
    TVodMaskEdit edit(nullptr);
    SetPropValue(&edit, "EditMask", "0000 0000;1;_");
    SetPropValue(&edit, "Text", "0000 0000");
    EXPECT_EQ(GetPropValue(&edit, "Text").toString(), "0000 0000");
    EXPECT_EQ(GetPropValue(&edit, "Version").toString(), "3.5.4.1");
}
