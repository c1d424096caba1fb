// The styled masked edit on a form: the byte mask as the main window uses it, typing,
// pasting, validation on leaving, Enter as Tab, undo on Escape and the colour bookkeeping.
#include "platform/core/Properties.h"
#include "platform/gui/FormBuilder.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/controls/VodEdit.h"
#include "support/Artifacts.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A form shown on screen with two edits. Edit is the one under test: it is masked, filled and
// already focused when a test starts. Other gives the focus somewhere to go, so a test can leave
// Edit and come back. Edit starts with the text "0000 0000", so a keystroke shows as a changed
// digit. Tests that alter the mask, the alignment or the handlers do it on this instance and do
// not put them back.
struct Fixture {
    Fixture()
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 300, 100);
        // The form is passed as owner and set as parent, and the destructor frees the form alone,
        // so the tests must not free the edits themselves.
        Edit = new TVodMaskEdit(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 120, 24);
        // The mask is set before the text, so the text is checked against it. Its nine positions
        // are four digits, a literal blank and four digits. The 1 keeps the blank in the text that
        // Text() returns, and the underscore marks an unfilled position, as in "11__ ____".
        Edit->SetEditMask("0000 0000;1;_");
        Edit->SetMaxLength(9);
        Edit->SetText("0000 0000");
        Other = new TVodMaskEdit(Form);
        Other->SetParent(Form);
        Other->SetBounds(10, 50, 120, 24);
        Form->Show();
        // The focus can settle only on an exposed, active window, hence the wait before SetFocus.
        // Both waits poll the event loop and fail the test when they time out.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
        Edit->SetFocus();
        EXPECT_TRUE(QTest::qWaitFor([this] { return Edit->Focused(); }, 2000));
    }
    ~Fixture() { Free(Form); }
    // Sends a real press and release per character, so the input passes through the mask, the
    // character case and the key events just as a user's typing does. It types at the caret, which
    // is why callers set SelStart first.
    void Type(const QString& keys) { QTest::keyClicks(Edit, keys); }
    TForm* Form;
    TVodMaskEdit* Edit;
    TVodMaskEdit* Other;
};

} // namespace

TEST(VodMaskEdit, NewInstanceHasTheDocumentedValues)
{
    // No owner, parent or window is involved, so the values checked come from construction alone.
    TVodMaskEdit edit(nullptr);
    EXPECT_TRUE(edit.AutoTab());
    EXPECT_TRUE(edit.ReturnIsTab());
    EXPECT_TRUE(edit.DefaultHandling());
    EXPECT_FALSE(edit.CanUndo());
    EXPECT_EQ(edit.Color(), clWindow);
    EXPECT_EQ(edit.FocusColor(), clNone);
    EXPECT_EQ(edit.FocusFontColor(), 0x000000);
    EXPECT_EQ(edit.DisabledColor(), 0xC0C0C0);
    // A TColor holds blue in the high byte and red in the low one, so 0x0000FF is red. The colour
    // numbers throughout these tests read this way.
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
    // Twelve keys, eight of them digits. The letters and the blank typed at position 3 are refused
    // without moving the caret, so 1, 0, 1 and 1 fill positions 0 to 3. The caret then steps over
    // the literal at 4, and 0, 0, 1 and 1 fill positions 5 to 8. The digits replace the zeros
    // instead of pushing them along.
    f.Type("1a0b1 10x011");
    EXPECT_EQ(f.Edit->Text(), "1011 0011");
    // The inner line edit must hold the same characters as Text(), so that what is shown and what
    // is reported agree.
    EXPECT_EQ(f.Edit->LineEdit()->text(), "1011 0011");
    EXPECT_TRUE(f.Edit->Modified());
}

TEST(VodMaskEdit, PastingTwoLinesPastesTheFirst)
{
    Fixture f;
    QString previewed;
    // The handler leaves its bool argument untouched, and the paste goes ahead: without an answer
    // from the handler, pasting is allowed.
    f.Edit->OnClipboardPaste = [&](TObject*, const QString& text, bool&) { previewed = text; };
    // A short first line shows where the cut is: nothing after the line break is typed.
    for (const char* clipboard : {"11\r\n0101 0101", "11\n0101 0101", "11\r0101 0101"}) {
        // Empties the digit positions and puts the caret at the start. Leftovers from the previous
        // clipboard would otherwise hide how far this paste reached.
        f.Edit->SetText("");
        f.Edit->SetSelStart(0);
        QApplication::clipboard()->setText(clipboard);
        QTest::keyClick(f.Edit, Qt::Key_V, Qt::ControlModifier);
        // EditText shows unfilled positions as underscores. Had the second line been pasted too,
        // its digits would have filled the rest and given "1101 0101".
        EXPECT_EQ(f.Edit->EditText(), "11__ ____") << QString(clipboard).toStdString();
        // The handler is offered the text as the edit reports it after the paste, not the raw
        // clipboard content, which still has the line break and the second line.
        EXPECT_EQ(previewed, f.Edit->Text()) << QString(clipboard).toStdString();
    }
    f.Edit->SetText("");
    f.Edit->SetSelStart(0);
    // Here the first line fills the whole mask, so the result is a complete text that can be
    // compared through Text() without placeholders.
    QApplication::clipboard()->setText("1111 0000\r\n0101 0101");
    QTest::keyClick(f.Edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.Edit->Text(), "1111 0000");
    EXPECT_EQ(previewed, "1111 0000");

    // Replaces the previewing handler with one that refuses. The clipboard then gets a text
    // different from the one in the edit, so a paste that ignored the refusal would show.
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
    // Fills positions 0 to 3 and leaves positions 5 to 8 open, so the mask is incomplete when the
    // focus moves away.
    f.Type("1010");
    f.Other->SetFocus();
    // Checked without waiting: validation runs inside the focus change itself. The return of the
    // focus may come later through the event loop, so that is polled for.
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.Edit->Focused(); }, 2000));
    // Position 4 is the literal blank, which needs no typing, so the first unfilled position is 5
    // and not 4.
    EXPECT_EQ(f.Edit->SelStart(), 5); // the first wrong position
    // Typed at the restored caret without setting SelStart, which completes the text to "1010
    // 0101". Leaving now passes validation, so the error count stays at 1 and Other keeps the
    // focus.
    f.Type("0101");
    f.Other->SetFocus();
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(f.Other->Focused());
}

TEST(VodMaskEdit, EnterMovesToTheNextControlAndReachesOnKeyPress)
{
    Fixture f;
    // Starts as the null character, so the comparison with 13 fails if the handler is not called
    // at all.
    QChar pressed;
    f.Edit->OnKeyPress = [&](TObject*, QChar& key) { pressed = key; };
    // ReturnIsTab is on by default, so the test need not set it. Enter acts as Tab, yet the key
    // still arrives at OnKeyPress as carriage return, character 13, and no character enters the
    // text.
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
    // Both cases type "11" over the first two zeros and press Escape. The right-aligned edit goes
    // back to "0000 0000", while the left-aligned one keeps "1100 0000". CanUndo is on in both, so
    // the alignment alone makes the difference.
    for (const Case& c : {Case{taRightJustify, "0000 0000"}, Case{taLeftJustify, "1100 0000"}}) {
        Fixture f;
        f.Edit->SetAlignment(c.alignment);
        f.Edit->SetCanUndo(true);
        // CanUndo is off in a new edit. Leaving and entering again after switching it on makes the
        // undo text belong to a focus entry that had the setting in force.
        f.Other->SetFocus();
        f.Edit->SetFocus(); // the focus-time text is "0000 0000"
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.Edit->Focused(); }, 2000));
        f.Edit->SetSelStart(0);
        f.Type("11");
        QTest::keyClick(f.Edit, Qt::Key_Escape);
        EXPECT_EQ(f.Edit->Text(), c.expected) << c.alignment;
    }
}

// The edit receives Enter and Escape itself, on a form with a default and a Cancel button:
// with DefaultHandling they stay in the edit, without it they go on to the form and its
// button runs; a right-aligned CanUndo edit restores its text on Escape and posts the Escape
// on, so the Cancel button runs after all.
TEST(VodMaskEdit, EnterAndEscapeReachTheEditWhichDecidesWhetherTheFormsButtonsRun)
{
    // The inputs come first: key, alignment, whether "11" is typed beforehand, and
    // DefaultHandling. The expectations follow: the final text and how often the default and the
    // Cancel button were clicked.
    struct Case {
        const char* name;
        Qt::Key key;
        TAlignment alignment;
        bool modify;
        bool defaultHandling;
        const char* text;
        int defaults;
        int cancels;
    } cases[] = {
        {"Escape, unmodified, default handling", Qt::Key_Escape, taLeftJustify, false, true, "0000 0000", 0, 0},
        {"Escape, modified, default handling", Qt::Key_Escape, taLeftJustify, true, true, "1100 0000", 0, 0},
        {"Escape, unmodified, posted on", Qt::Key_Escape, taLeftJustify, false, false, "0000 0000", 0, 1},
        {"Escape, right-aligned, unmodified", Qt::Key_Escape, taRightJustify, false, true, "0000 0000", 0, 1},
        {"Escape, right-aligned, modified: undone, then Cancel", Qt::Key_Escape, taRightJustify, true, true,
         "0000 0000", 0, 1},
        {"Enter, default handling", Qt::Key_Return, taLeftJustify, false, true, "0000 0000", 0, 0},
        {"Enter, posted on", Qt::Key_Return, taLeftJustify, false, false, "0000 0000", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        int defaults = 0;
        int cancels = 0;
        // The buttons are created anew with the form in each case, so a click left over from one
        // case cannot be counted in the next. The Default button answers Enter and the Cancel
        // button answers Escape.
        auto* ok = new TButton(f.Form);
        ok->SetParent(f.Form);
        ok->SetBounds(150, 10, 75, 25);
        ok->SetDefault(true);
        ok->OnClick = [&](TObject*) { ++defaults; };
        auto* cancel = new TButton(f.Form);
        cancel->SetParent(f.Form);
        cancel->SetBounds(150, 50, 75, 25);
        cancel->SetCancel(true);
        cancel->OnClick = [&](TObject*) { ++cancels; };
        // With ReturnIsTab on, Enter would move the focus to the next control, and the choice
        // between keeping the key and passing it on would not be tested.
        f.Edit->SetReturnIsTab(false);
        f.Edit->SetDefaultHandling(c.defaultHandling);
        f.Edit->SetAlignment(c.alignment);
        f.Edit->SetCanUndo(true);
        f.Other->SetFocus();
        f.Edit->SetFocus(); // the focus-time text is "0000 0000"
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.Edit->Focused(); }, 2000));
        // Turns the focus-time text into "1100 0000". The left-aligned case must still show that
        // after Escape, and the right-aligned one must be back at "0000 0000".
        if (c.modify) {
            f.Edit->SetSelStart(0);
            f.Type("11");
        }
        int editSees = 0;
        // Adds 1 for an event carrying the expected key and 0 for another. A total of exactly 1
        // also proves that a key passed on to the form does not come back to the edit.
        f.Edit->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
            editSees += key == (c.key == Qt::Key_Escape ? VK_ESCAPE : VK_RETURN);
        };
        QTest::keyClick(f.Edit, c.key);
        // Keys passed on are posted, not sent, so they wait in the queue. Without this call the
        // button counts would be read before the form had acted on them.
        QCoreApplication::processEvents(); // the posted keys
        EXPECT_EQ(editSees, 1);
        EXPECT_EQ(f.Edit->Text(), c.text);
        EXPECT_EQ(defaults, c.defaults);
        EXPECT_EQ(cancels, c.cancels);
    }
}

// A password edit is single-line: the form takes Enter and Escape first, and its default and
// Cancel buttons run without the edit seeing the key. A right- or centre-aligned edit is
// multi-line whatever its password character and keeps them, as an edit without one does.
TEST(VodMaskEdit, WithAPasswordCharTheFormTakesEnterAndEscapeFirst)
{
    // Here editSees is an expectation too: 0 means the form took the key before the edit could, 1
    // means the edit received it. DefaultHandling keeps its default of true, so a key that reaches
    // the edit stops there and both button counts remain 0.
    struct Case {
        const char* name;
        Qt::Key key;
        QChar passwordChar;
        TAlignment alignment;
        int editSees;
        int defaults;
        int cancels;
    } cases[] = {
        {"Enter, password", Qt::Key_Return, u'*', taLeftJustify, 0, 1, 0},
        {"Escape, password", Qt::Key_Escape, u'*', taLeftJustify, 0, 0, 1},
        {"Enter, password, right-aligned", Qt::Key_Return, u'*', taRightJustify, 1, 0, 0},
        {"Enter, password, centred", Qt::Key_Return, u'*', taCenter, 1, 0, 0},
        {"Enter, no password", Qt::Key_Return, QChar(), taLeftJustify, 1, 0, 0},
        {"Escape, no password", Qt::Key_Escape, QChar(), taLeftJustify, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        int defaults = 0;
        int cancels = 0;
        auto* ok = new TButton(f.Form);
        ok->SetParent(f.Form);
        ok->SetBounds(150, 10, 75, 25);
        ok->SetDefault(true);
        ok->OnClick = [&](TObject*) { ++defaults; };
        auto* cancel = new TButton(f.Form);
        cancel->SetParent(f.Form);
        cancel->SetBounds(150, 50, 75, 25);
        cancel->SetCancel(true);
        cancel->OnClick = [&](TObject*) { ++cancels; };
        // Switched off so that an Enter reaching the edit stays there instead of moving the focus.
        f.Edit->SetReturnIsTab(false);
        f.Edit->SetPasswordChar(c.passwordChar);
        // Alignment decides together with the password character. With '*' and left alignment
        // Enter clicks the default button once and the edit sees nothing; with '*' and right or
        // centre alignment the edit sees it once and no button is clicked.
        f.Edit->SetAlignment(c.alignment);
        int editSees = 0;
        f.Edit->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
            editSees += key == (c.key == Qt::Key_Escape ? VK_ESCAPE : VK_RETURN);
        };
        QTest::keyClick(f.Edit, c.key);
        QCoreApplication::processEvents();
        EXPECT_EQ(editSees, c.editSees);
        EXPECT_EQ(defaults, c.defaults);
        EXPECT_EQ(cancels, c.cancels);
        // Neither the password character, the new alignment nor the key may alter the text,
        // whichever route the key takes.
        EXPECT_EQ(f.Edit->Text(), "0000 0000");
    }
}

// The password character stands in for every character shown, typed or set, literals of the
// mask included; the text itself is unchanged.
TEST(VodMaskEdit, APasswordCharShowsInPlaceOfEveryCharacter)
{
    Fixture f;
    f.Edit->SetPasswordChar(u'#');
    // Nine characters for a nine-position mask: the blank at position 4 is hidden as well, so the
    // display does not give away the grouping.
    EXPECT_EQ(f.Edit->LineEdit()->displayText(), QString(9, u'#'));
    f.Edit->SetSelStart(0);
    f.Type("12");
    EXPECT_EQ(f.Edit->Text(), "1200 0000");
    EXPECT_EQ(f.Edit->LineEdit()->displayText(), QString(9, u'#'));
    // The digit mask would refuse "abc", so it is removed, and the length limit of 9 is lifted
    // with 0.
    f.Edit->SetEditMask("");
    f.Edit->SetMaxLength(0);
    f.Edit->SetText("abc");
    EXPECT_EQ(f.Edit->LineEdit()->displayText(), "###");
    // The hidden text does not go to the clipboard.
    QApplication::clipboard()->setText("before");
    // Everything is selected, so both calls have something to work on. The copy must leave
    // "before" on the clipboard, and the cut must in addition leave the text in place, since
    // deleting what was not copied would lose it.
    f.Edit->SelectAll();
    f.Edit->CopyToClipboard();
    f.Edit->CutToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    EXPECT_EQ(f.Edit->Text(), "abc");
    // The null character turns the hiding off, and the same text becomes readable without being
    // set again.
    f.Edit->SetPasswordChar(QChar());
    EXPECT_EQ(f.Edit->LineEdit()->displayText(), "abc");
}

// A cut raises its own events only, whatever the copy handler says, and either puts the text
// on the clipboard and deletes it or does neither; Ctrl+X and CutToClipboard alike.
TEST(VodMaskEdit, ACutRaisesItsOwnEventsAndMovesTheTextWhole)
{
    // copyAllows is the answer of a copy handler that a cut must not consult, so it may not
    // influence any result. cutAllows decides the outcome, and byKey chooses between Ctrl+X and
    // the method call. The table holds all eight combinations.
    struct Case {
        bool copyAllows, cutAllows, byKey;
    };
    const Case cases[] = {
        {true, true, false}, {false, true, false}, {true, false, false}, {false, false, false},
        {true, true, true},  {false, true, true},  {true, false, true},  {false, false, true},
    };
    // One fixture serves all the cases, so whatever a cut can change is set afresh inside the
    // loop: handlers, counters, text, selection and clipboard.
    Fixture f;
    f.Edit->SetEditMask("");
    f.Edit->SetMaxLength(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "copy " << c.copyAllows << " cut " << c.cutAllows << " key " << c.byKey);
        int copies = 0, afterCopies = 0, cuts = 0, afterCuts = 0;
        QString offered;
        f.Edit->OnClipboardCopy = [&](TObject*, const QString&, bool& allow) {
            ++copies;
            allow = c.copyAllows;
        };
        f.Edit->OnAfterClipboardCopy = [&](TObject*) { ++afterCopies; };
        f.Edit->OnClipboardCut = [&](TObject*, const QString& text, bool& allow) {
            ++cuts;
            offered = text;
            allow = c.cutAllows;
        };
        f.Edit->OnAfterClipboardCut = [&](TObject*) { ++afterCuts; };
        // Selecting three characters from position 1 marks "bcd". An allowed cut therefore leaves
        // "aef", and a refused one leaves all six characters.
        f.Edit->SetText("abcdef");
        f.Edit->SetSelStart(1);
        f.Edit->SetSelLength(3);
        // A known content shows whether the clipboard was written at all: it must still read
        // "before" after a refused cut.
        QApplication::clipboard()->setText("before");
        if (c.byKey)
            QTest::keyClick(f.Edit, Qt::Key_X, Qt::ControlModifier);
        else
            f.Edit->CutToClipboard();
        EXPECT_EQ(copies, 0);
        EXPECT_EQ(afterCopies, 0);
        EXPECT_EQ(cuts, 1);
        EXPECT_EQ(offered, "bcd");
        // The after-event reports a cut that took place, so it stays silent when the handler
        // refused.
        EXPECT_EQ(afterCuts, c.cutAllows ? 1 : 0);
        EXPECT_EQ(QApplication::clipboard()->text(), c.cutAllows ? "bcd" : "before");
        EXPECT_EQ(f.Edit->Text(), c.cutAllows ? "aef" : "abcdef");
    }
}

// CharCase converts the text as it is typed and as it is set, and the text there already.
TEST(VodMaskEdit, CharCaseChangesTypedAndSetText)
{
    // The three strings are the text expected after switching the case, after typing one more
    // character, and after setting a new text.
    struct Case {
        TEditCharCase charCase;
        const char* existing;
        const char* typed;
        const char* set;
    } cases[] = {
        {ecNormal, "aB", "aBx", "sEt"},
        {ecUpperCase, "AB", "ABX", "SET"},
        {ecLowerCase, "ab", "abx", "set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charCase);
        Fixture f;
        f.Edit->SetEditMask("");
        f.Edit->SetMaxLength(0);
        f.Edit->SetText("aB");
        // Set while "aB" is already in the edit, which is what tests the conversion of existing
        // text. With ecUpperCase the steps give "AB", then "ABX" after typing x, then "SET".
        f.Edit->SetCharCase(c.charCase);
        EXPECT_EQ(f.Edit->CharCase(), c.charCase);
        EXPECT_EQ(f.Edit->Text(), c.existing);
        f.Edit->SetSelStart(2);
        f.Type("x");
        EXPECT_EQ(f.Edit->Text(), c.typed);
        f.Edit->SetText("sEt");
        EXPECT_EQ(f.Edit->Text(), c.set);
    }
}

// Without DefaultHandling a typed Enter or Escape that stays in the edit goes on to its parent
// as a key-down and a key-up; with it, the parent sees nothing.
TEST(VodMaskEdit, DefaultHandlingOffPostsEnterAndEscapeToTheParent)
{
    // parentSees lists the events in order, written as a direction and a key code: 13 for Enter
    // and 27 for Escape. An empty list means the edit kept the key.
    struct Case {
        Qt::Key key;
        bool defaultHandling;
        QStringList parentSees;
    } cases[] = {
        {Qt::Key_Return, true, {}},
        {Qt::Key_Return, false, {"down 13", "up 13"}},
        {Qt::Key_Escape, true, {}},
        {Qt::Key_Escape, false, {"down 27", "up 27"}},
    };
    for (const Case& c : cases) {
        Fixture f;
        // Otherwise Enter would leave the edit as a Tab, and the last check, that the focus stays,
        // could not hold.
        f.Edit->SetReturnIsTab(false);
        f.Edit->SetDefaultHandling(c.defaultHandling);
        QStringList seen;
        // Recording on the form shows what arrives there. Key-down and key-up share one list, so
        // their order is checked along with their number.
        f.Form->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { seen << QStringLiteral("down %1").arg(key); };
        f.Form->OnKeyUp = [&](TObject*, WORD& key, TShiftState) { seen << QStringLiteral("up %1").arg(key); };
        QTest::keyClick(f.Edit, c.key);
        QCoreApplication::processEvents();
        EXPECT_EQ(seen, c.parentSees) << c.key << " " << c.defaultHandling;
        EXPECT_TRUE(f.Edit->Focused());
    }
}

// Built as the form loader builds it: a Color read while loading is the colour that focus
// changes and enabling return to; an edit disabled in the form shows DisabledColor.
TEST(VodMaskEdit, ColourReadFromTheFormSurvivesFocusAndDisabling)
{
    constexpr TColor Yellow = 0x00FFFF;
    auto* form = new TForm(nullptr);
    // The builder stands in for the Fixture because the colours have to be set between Place and
    // Finish, while the form counts as loading. Set after Finish, they would take the ordinary
    // path and this test would not cover loading.
    TFormBuilder builder(form, QStringLiteral("Form"));
    form->SetBounds(0, 0, 300, 130);
    auto* enabled = builder.Place<TVodMaskEdit>(QStringLiteral("Enabled"), form, 10, 10, 120, 24);
    enabled->SetColor(Yellow);
    auto* disabled = builder.Place<TVodMaskEdit>(QStringLiteral("Disabled"), form, 10, 50, 120, 24);
    disabled->SetColor(Yellow);
    // Disabled after its colour is set and before loading ends. The edit must show DisabledColor
    // and still remember yellow for the moment it is enabled.
    disabled->SetEnabled(false);
    auto* other = builder.Place<TVodMaskEdit>(QStringLiteral("Other"), form, 10, 90, 120, 24);
    builder.Finish();
    EXPECT_EQ(enabled->Color(), Yellow);
    EXPECT_EQ(disabled->Color(), disabled->DisabledColor());

    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // The colour properties could be right while the painting is not, so the form is also grabbed
    // as an image. The fixed pixel format makes the comparison with qRgb values exact.
    const QImage shot = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    shot.save(ArtifactsFolder() + QStringLiteral("/masked-edit-loaded-colours.png"));
    // Inside the border, right of the text.
    EXPECT_EQ(shot.pixel(120, 22), qRgb(0xFF, 0xFF, 0x00));
    // The edits are 24 high and start at y 10 and y 50, so 22 and 62 are the same point, 12 pixels
    // down, in the enabled and in the disabled one.
    EXPECT_EQ(shot.pixel(120, 62), qRgb(0xC0, 0xC0, 0xC0));

    // A full round of gaining and losing the focus, after which the background must be the loaded
    // yellow and not the default window colour.
    enabled->SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return enabled->Focused(); }, 2000));
    other->SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->Focused(); }, 2000));
    EXPECT_EQ(enabled->Color(), Yellow);
    disabled->SetEnabled(true);
    EXPECT_EQ(disabled->Color(), Yellow);
    Free(form);
}

TEST(VodMaskEdit, DisablingShowsDisabledColourAndEnablingRestores)
{
    TVodMaskEdit edit(nullptr);
    edit.SetColor(0x00FFFF);
    // No window exists here, so the change of colour cannot depend on the control being shown. The
    // colour set before disabling is the one that enabling brings back.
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
    // The fixture starts with Edit focused, so the focus first goes elsewhere. That gives a plain
    // unfocused state to compare with before the focus colours are expected.
    f.Other->SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.Other->Focused(); }, 2000));
    EXPECT_EQ(f.Edit->Color(), clWindow);
    f.Edit->SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.Edit->Focused(); }, 2000));
    EXPECT_EQ(f.Edit->Color(), 0x00FFFF);
    EXPECT_EQ(f.Edit->Font()->Color(), 0x0000FF);
    f.Other->SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.Other->Focused(); }, 2000));
    // Background and font are both put back on leaving; losing either would leave the edit looking
    // focused.
    EXPECT_EQ(f.Edit->Color(), clWindow);
    EXPECT_EQ(f.Edit->Font()->Color(), clWindowText);
}

TEST(VodMaskEdit, ShowModifiedMarksTypedText)
{
    Fixture f;
    // Typing then colours the font with ModifiedColor, red by default. Clearing Modified must
    // remove the mark, and the last check asks just that the font is no longer red.
    f.Edit->SetShowModified(true);
    f.Edit->SetSelStart(0);
    f.Type("1");
    EXPECT_EQ(f.Edit->Font()->Color(), 0x0000FF);
    f.Edit->SetModified(false);
    EXPECT_NE(f.Edit->Font()->Color(), 0x0000FF);
}

TEST(VodMaskEdit, StyleOnAFlatEditGivesWhiteFocusText)
{
    TForm form(nullptr);
    auto* edit = new TVodMaskEdit(&form);
    edit->SetParent(&form);
    // Gives the edit a caption label, so the test can follow the style's text colour to the label
    // as well as to the edit's own font.
    edit->SetLabelCaption(QStringLiteral("Value"));
    edit->SetFlat(true);
    edit->SetComponentStyle(tsOffice2019Gray);
    EXPECT_EQ(edit->FocusFontColor(), 0xFFFFFF);
    EXPECT_EQ(edit->Font()->Color(), 0x232425);
    // The label's font takes the style's text colour too.
    EXPECT_EQ(edit->LabelFont()->Color(), 0x232425);
    EXPECT_EQ(edit->EditLabel()->Font()->Color(), 0x232425);
    // With both colours equal, gaining the focus leaves the background as it is and shows in the
    // text colour alone.
    EXPECT_EQ(edit->FocusColor(), edit->Color());
}

// PasswordChar and CharCase are published among the edit's properties, with the class
// library's defaults (#0 and ecNormal).
TEST(VodMaskEdit, PasswordCharAndCharCaseArePublished)
{
    // Registration supplies the property information that the lookups by name read, so it has to
    // come first.
    RegisterUiControlsClasses();
    TVodMaskEdit edit(nullptr);
    const TPropInfo* password = GetPropInfo(&edit, "PasswordChar");
    const TPropInfo* charCase = GetPropInfo(&edit, "CharCase");
    ASSERT_NE(password, nullptr);
    ASSERT_NE(charCase, nullptr);
    EXPECT_EQ(password->TypeName, "Char");
    EXPECT_EQ(charCase->EnumNames, QStringList({"ecNormal", "ecUpperCase", "ecLowerCase"}));
    // The expected value is a string of one null character, not an empty string, because QString
    // built from a QChar has length one.
    EXPECT_EQ(GetPropValue(&edit, *password).toString(), QString(QChar()));
    EXPECT_EQ(GetEnumProp(&edit, "CharCase"), "ecNormal");
    // Written through the registry and read through the getters, which proves that the published
    // names reach the real properties. The character travels as a string and the enumeration as
    // its ordinal.
    SetPropValue(&edit, *password, QStringLiteral("*"));
    SetPropValue(&edit, *charCase, int(ecUpperCase));
    EXPECT_EQ(edit.PasswordChar(), u'*');
    EXPECT_EQ(edit.CharCase(), ecUpperCase);
    EXPECT_EQ(GetPropValue(&edit, *password).toString(), "*");
}

// The edit publishes what it inherits as well as its own values: the parent flags, the popup
// menu, the tab order, the drag properties and the mouse and drag events, each set and read
// back by its name.
TEST(VodMaskEdit, InheritedPropertiesAndEventsArePublished)
{
    RegisterUiControlsClasses();
    TVodMaskEdit edit(nullptr);
    // Presence is enough for these names; the properties listed further down are also written and
    // read back.
    for (const char* name : {"OnClick", "OnDblClick", "OnMouseDown", "OnMouseUp", "OnMouseMove", "OnMouseEnter",
                             "OnMouseLeave", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnStartDrag", "OnEnter",
                             "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "TabOrder"})
        EXPECT_NE(GetPropInfo(&edit, name), nullptr) << name;
    struct TValueCase {
        const char* Name;
        QVariant Value;
    };
    const TValueCase cases[] = {
        {"ParentColor", true}, {"ParentFont", false}, {"ParentShowHint", false}, {"DragMode", int(dmAutomatic)},
    };
    for (const TValueCase& test : cases) {
        const TPropInfo* property = GetPropInfo(&edit, test.Name);
        ASSERT_NE(property, nullptr) << test.Name;
        SetPropValue(&edit, *property, test.Value);
        // Comparing as integers lets booleans and enumeration ordinals share one table: false
        // reads as 0 and true as 1.
        EXPECT_EQ(GetPropValue(&edit, *property).toInt(), test.Value.toInt()) << test.Name;
    }
    // Read once more through the getters, since a registry that stored the values on its own would
    // pass the loop above.
    EXPECT_FALSE(edit.ParentShowHint());
    EXPECT_EQ(edit.DragMode(), dmAutomatic);
    TPopupMenu menu(nullptr);
    const TPropInfo* popup = GetPropInfo(&edit, "PopupMenu");
    ASSERT_NE(popup, nullptr);
    // Object properties travel as TObject pointers, so the menu's address is wrapped under that
    // type and not as a TPopupMenu pointer.
    SetPropValue(&edit, *popup, QVariant::fromValue<TObject*>(&menu));
    EXPECT_EQ(edit.PopupMenu(), &menu);
    // The menu is declared after the edit and so is destroyed before it. Clearing the property
    // first keeps the edit from holding a pointer to a menu that is gone.
    edit.SetPopupMenu(nullptr);
}

TEST(VodMaskEdit, RegistrySetsMaskBeforeText)
{
    RegisterUiControlsClasses();
    TVodMaskEdit edit(nullptr);
    // The order matters: the text is set while the mask is in force and must come through
    // unchanged, blank included.
    SetPropValue(&edit, "EditMask", "0000 0000;1;_");
    SetPropValue(&edit, "Text", "0000 0000");
    EXPECT_EQ(GetPropValue(&edit, "Text").toString(), "0000 0000");
    EXPECT_EQ(GetPropValue(&edit, "Version").toString(), "3.5.4.1");
}
