// The standard controls driven with real Qt input on an offscreen form: change and click
// events, key routing through the control's handlers, radio groups, combo box lists, label
// sizing and painting, memo lines, and a rendered demo form.
#include "StdCtrlsFixture.h"
#include "platform/core/Properties.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/Classes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Counts the runs of a notify event.
struct Counter {
    int Count = 0;
    // The lambda holds this Counter's address, so a Counter must stay where it is and outlive the
    // events it counts. A copy made after Handler() would keep its own Count while the events go
    // on raising the original's.
    TNotifyEvent Handler() { return [this](TObject*) { ++Count; }; }
};

TEST(StdEdit, TypingRaisesOnChangeAndSettingOnlyWhenDifferent)
{
    Fixture fixture;
    auto* edit = fixture.Add<TEdit>("Edit1", 10, 10);
    Counter changes;
    edit->OnChange = changes.Handler();
    fixture.ShowActive();
    edit->SetFocus();
    // Keys go to the inner Qt line edit, one press and release for each character. Four characters
    // therefore mean four separate text changes.
    QTest::keyClicks(edit->LineEdit(), "COM7");
    EXPECT_EQ(edit->Text(), "COM7");
    EXPECT_EQ(changes.Count, 4);
    EXPECT_TRUE(edit->Modified());

    edit->SetText("COM7");
    EXPECT_EQ(changes.Count, 4) << "an unchanged text raises nothing";
    // A different text does raise the event, so the count goes from 4 to 5 although no user typed.
    // The same call also resets the Modified flag that the typing had set.
    edit->SetText("COM8");
    EXPECT_EQ(changes.Count, 5);
    EXPECT_FALSE(edit->Modified()) << "text set from code is not a user change";

    // Positions count from 0. In "COM8", start 3 and length 1 select the "8", and SetSelText then
    // replaces just that part and leaves "COM" alone.
    edit->SetSelStart(3);
    edit->SetSelLength(1);
    EXPECT_EQ(edit->SelText(), "8");
    edit->SetSelText("9");
    EXPECT_EQ(edit->Text(), "COM9");
}

TEST(StdEdit, CharCaseConvertsTypedAndSetText)
{
    // Typed goes in by key presses and Set by SetText. Both have their own expected result because
    // the conversion has to work on either path.
    struct Case {
        TEditCharCase CharCase;
        QString Typed;
        QString Set;
        QString TypedResult;
        QString SetResult;
    };
    const Case cases[] = {
        {ecNormal, "aBc", "MiXed", "aBc", "MiXed"},
        {ecUpperCase, "aBc", "MiXed", "ABC", "MIXED"},
        {ecLowerCase, "aBc", "MiXed", "abc", "mixed"},
    };
    // Each case gets a new form, so no text or case mode carries over from the case before.
    for (const Case& test : cases) {
        Fixture fixture;
        auto* edit = fixture.Add<TEdit>("Edit1", 10, 10);
        edit->SetCharCase(test.CharCase);
        fixture.ShowActive();
        edit->SetFocus();
        QTest::keyClicks(edit->LineEdit(), test.Typed);
        EXPECT_EQ(edit->Text(), test.TypedResult) << int(test.CharCase);
        // SetText replaces the typed text completely, so the second check sees the converted
        // "MiXed" alone and nothing left from "aBc".
        edit->SetText(test.Set);
        EXPECT_EQ(edit->Text(), test.SetResult) << int(test.CharCase);
    }
}

TEST(StdEdit, KeyHandlersSeeKeysBeforeTheWidget)
{
    Fixture fixture;
    auto* edit = fixture.Add<TEdit>("Edit1", 10, 10);
    // How "1x.5678" becomes "1,56": "1" is kept, "x" is refused, "." turns into ",", then "5" and
    // "6" fill the fourth place. "7" and "8" pass the handler as digits but no longer fit.
    edit->SetMaxLength(4);
    // Digits only, and '.' typed as ','.
    edit->OnKeyPress = [](TObject*, QChar& key) {
        // The key comes by reference, and what the handler leaves in it is what the edit gets:
        // another character replaces the typed one, and a null QChar drops it.
        if (key == u'.')
            key = u',';
        else if (!key.isDigit())
            key = QChar();
    };
    WORD lastKey = 0;
    // This handler only notes the key and leaves it unchanged, so it has no influence on the text
    // checked below.
    edit->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { lastKey = key; };
    fixture.ShowActive();
    edit->SetFocus();
    QTest::keyClicks(edit->LineEdit(), "1x.5678");
    EXPECT_EQ(edit->Text(), "1,56") << "refused, changed and limited characters";
    // The "8" never got into the full edit, yet OnKeyDown saw it. Key down therefore runs whether
    // or not the character is accepted. For digits the key code equals the character code, which
    // allows the comparison with '8'.
    EXPECT_EQ(lastKey, WORD('8'));
}

TEST(StdButton, DialogKeysAcceleratorsAndModalResult)
{
    Fixture fixture;
    auto* edit = fixture.Add<TEdit>("Edit1", 10, 10);
    auto* ok = fixture.Add<TButton>("OkButton", 10, 50);
    ok->SetCaption("&Scan");
    ok->SetDefault(true);
    // A click on this button hands the value to its form, which is checked below after the Return
    // key.
    ok->SetModalResult(1);
    auto* cancel = fixture.Add<TButton>("CancelButton", 100, 50);
    cancel->SetCaption("Cancel");
    cancel->SetCancel(true);
    Counter okClicks;
    Counter cancelClicks;
    ok->OnClick = okClicks.Handler();
    cancel->OnClick = cancelClicks.Handler();
    fixture.ShowActive();
    // The edit holds the focus during all three key presses, so each key has to find its way from
    // there to a button that is not focused.
    edit->SetFocus();

    QTest::keyClick(edit->LineEdit(), Qt::Key_Return);
    EXPECT_EQ(okClicks.Count, 1) << "Return clicks the default button";
    // The form was shown with Show and not as a modal dialog, and the button's result still
    // arrives in it.
    EXPECT_EQ(fixture.Form->ModalResult(), 1);
    QTest::keyClick(edit->LineEdit(), Qt::Key_Escape);
    EXPECT_EQ(cancelClicks.Count, 1) << "Escape clicks the cancel button";
    QTest::keyClick(edit->LineEdit(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(okClicks.Count, 2) << "Alt+S is the accelerator of \"&Scan\"";
    EXPECT_EQ(edit->Text(), "") << "keys taken by buttons never reach the edit";

    // A real click on the other button raises only that button's count, from 1 to 2. Being the
    // default button does not bring "&Scan" any mouse clicks.
    QTest::mouseClick(cancel->PushButton(), Qt::LeftButton);
    EXPECT_EQ(cancelClicks.Count, 2);
    EXPECT_EQ(okClicks.Count, 2);
}

TEST(StdCheckBox, SettingFromCodeRunsOnClickOnlyOnChange)
{
    Fixture fixture;
    auto* box = fixture.Add<TCheckBox>("CheckBox1", 10, 10);
    box->SetCaption("Auto connect");
    Counter clicks;
    box->OnClick = clicks.Handler();
    fixture.ShowActive();

    // A check box starts unchecked, so this is a real change and runs OnClick even though it comes
    // from code.
    box->SetChecked(true);
    EXPECT_EQ(clicks.Count, 1);
    box->SetChecked(true);
    EXPECT_EQ(clicks.Count, 1) << "unchanged";
    EXPECT_TRUE(box->CheckBox()->isChecked());

    // The box is checked at this point, so the click clears it. The count must be exactly 2: a
    // control that ran OnClick both for the click and for the state change that follows from it
    // would give 3.
    QTest::mouseClick(box->CheckBox(), Qt::LeftButton);
    EXPECT_EQ(clicks.Count, 2) << "a user toggle runs OnClick once";
    EXPECT_FALSE(box->Checked());
    EXPECT_FALSE(box->CheckBox()->isChecked());
}

TEST(StdCheckBox, UserClicksCycleThroughGrayedWhenAllowed)
{
    // Three clicks are enough to show both cycles. With two states the third click repeats the
    // first, and with three states it returns to unchecked, by way of grayed and then checked.
    const struct {
        bool AllowGrayed;
        std::vector<TCheckBoxState> States; // after each click, from unchecked
    } cases[] = {
        {false, {cbChecked, cbUnchecked, cbChecked}},
        {true, {cbGrayed, cbChecked, cbUnchecked}},
    };
    for (const auto& test : cases) {
        Fixture fixture;
        auto* box = fixture.Add<TCheckBox>("CheckBox1", 10, 10);
        box->SetAllowGrayed(test.AllowGrayed);
        Counter clicks;
        box->OnClick = clicks.Handler();
        fixture.ShowActive();
        for (size_t i = 0; i < test.States.size(); ++i) {
            QTest::mouseClick(box->CheckBox(), Qt::LeftButton);
            EXPECT_EQ(box->State(), test.States[i]) << test.AllowGrayed << " click " << i;
            // The control's State and the Qt widget's check state are compared separately, since a
            // control could report the right state and still draw another one.
            const Qt::CheckState shown = box->CheckBox()->checkState();
            EXPECT_EQ(shown, test.States[i] == cbChecked ? Qt::Checked
                             : test.States[i] == cbGrayed ? Qt::PartiallyChecked
                                                          : Qt::Unchecked);
        }
        // OnClick runs once for each click, including the one that leads to grayed, so three
        // clicks give 3 in both cases.
        EXPECT_EQ(clicks.Count, int(test.States.size()));
    }
}

TEST(StdRadioButton, CheckingOneUnchecksItsSiblingsOnly)
{
    Fixture fixture;
    auto* serial = fixture.Add<TRadioButton>("SerialRadio", 10, 10);
    auto* network = fixture.Add<TRadioButton>("NetworkRadio", 10, 40);
    auto* group = fixture.Add<TGroupBox>("GroupBox1", 150, 10);
    // The group box is passed as the parent of the next radio button, which takes that button out
    // of the form's own set. The first two have the form as parent and exclude each other.
    auto* inGroup = fixture.Add<TRadioButton>("OtherRadio", 10, 30, group);
    Counter serialClicks;
    Counter networkClicks;
    serial->OnClick = serialClicks.Handler();
    network->OnClick = networkClicks.Handler();
    fixture.ShowActive();

    // This one is checked first, so that checking the two buttons on the form afterwards has a
    // chance to clear it wrongly.
    inGroup->SetChecked(true);
    serial->SetChecked(true);
    EXPECT_EQ(serialClicks.Count, 1);
    // The click has to do two things: check network with one OnClick, and clear serial in both the
    // control and its Qt widget without running serial's OnClick.
    QTest::mouseClick(network->RadioButton(), Qt::LeftButton);
    EXPECT_TRUE(network->Checked());
    EXPECT_FALSE(serial->Checked());
    EXPECT_FALSE(serial->RadioButton()->isChecked());
    EXPECT_TRUE(inGroup->Checked()) << "another parent is another group";
    EXPECT_EQ(networkClicks.Count, 1);
    EXPECT_EQ(serialClicks.Count, 1) << "unchecking runs nothing";

    // The second click changes nothing, so the count stays at 1. As with the check box, OnClick
    // follows the change of state and not the mouse button.
    QTest::mouseClick(network->RadioButton(), Qt::LeftButton);
    EXPECT_TRUE(network->Checked()) << "clicking a checked radio button keeps it checked";
    EXPECT_EQ(networkClicks.Count, 1);
}

TEST(StdComboBox, DropDownRunsBeforeTheListOpensAndItsItemsShow)
{
    Fixture fixture;
    auto* combo = fixture.Add<TComboBox>("PortCombo", 10, 10);
    combo->SetStyle(csDropDownList);
    // This item is there so that the handler has something to remove. If the list opened with the
    // old items, "stale" would show up in the row count below.
    combo->Items()->Add("stale");
    // Starts as true, so the check fails too when OnDropDown never runs.
    bool listWasOpen = true;
    combo->OnDropDown = [&](TObject*) {
        // The state is read first, before the items change, because the point is that the handler
        // runs while the list is still closed.
        listWasOpen = combo->DroppedDown();
        combo->Items()->Clear();
        for (const char* port : {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyACM0"})
            combo->Items()->Add(port);
    };
    fixture.ShowActive();
    combo->SetFocus();
    // F4 is the key that opens a Qt combo box, so the list opens the way it does for a user and
    // not through SetDroppedDown.
    QTest::keyClick(combo->ComboBox(), Qt::Key_F4);
    EXPECT_FALSE(listWasOpen);
    // Waits up to two seconds for the list to open. It has to be an ASSERT, as the rows read below
    // mean nothing without an open list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->DroppedDown(); }, 2000));
    QAbstractItemView* view = combo->ComboBox()->view();
    // The view's model holds the rows the list shows. Three rows mean that "stale" is gone and all
    // three ports were added, with index 2 as the last of them.
    ASSERT_EQ(view->model()->rowCount(), 3);
    EXPECT_EQ(view->model()->index(2, 0).data().toString(), "/dev/ttyACM0");
    // Closes the list again before the fixture frees the form.
    combo->SetDroppedDown(false);
}

TEST(StdComboBox, TextSelectsInDropDownListAndEditsInDropDown)
{
    Fixture fixture;
    auto* combo = fixture.Add<TComboBox>("BaudCombo", 10, 10);
    // The comma text gives three items with the indexes 0 to 2, so "19200" is index 1 and "115200"
    // index 2.
    combo->Items()->SetCommaText("9600,19200,115200");
    combo->SetStyle(csDropDownList);
    // In this style SetText searches the list and selects the matching item instead of storing
    // free text.
    combo->SetText("19200");
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), "19200");
    combo->SetText("57600");
    EXPECT_EQ(combo->ItemIndex(), -1) << "no such item: none is selected";
    EXPECT_EQ(combo->Text(), "");

    // With the editable style the same "57600" is kept as text, but it still matches no item, so
    // the index stays -1.
    combo->SetStyle(csDropDown);
    combo->SetText("57600");
    EXPECT_EQ(combo->Text(), "57600");
    EXPECT_EQ(combo->ItemIndex(), -1);
    // Selecting by index replaces the free text with the item's own text.
    combo->SetItemIndex(2);
    EXPECT_EQ(combo->Text(), "115200");
}

TEST(StdComboBox, UserSelectionRunsOnSelectElseOnChange)
{
    // Two passes that differ only in whether OnSelect is assigned, since that decides which event
    // reports the selection.
    for (const bool withSelect : {true, false}) {
        Fixture fixture;
        auto* combo = fixture.Add<TComboBox>("BaudCombo", 10, 10);
        combo->SetStyle(csDropDownList);
        combo->Items()->SetCommaText("9600,19200,115200");
        // The selection starts at the first item, so that one press of Down has a known target,
        // index 1.
        combo->SetItemIndex(0);
        Counter changes;
        Counter selects;
        Counter clicks;
        combo->OnChange = changes.Handler();
        combo->OnClick = clicks.Handler();
        if (withSelect)
            combo->OnSelect = selects.Handler();
        fixture.ShowActive();
        combo->SetFocus();
        EXPECT_EQ(changes.Count, 0) << "changes from code raise nothing";
        // The list stays closed: the Down key moves a focused combo box straight to the next item,
        // which counts as a selection by the user.
        QTest::keyClick(combo->ComboBox(), Qt::Key_Down);
        EXPECT_EQ(combo->ItemIndex(), 1);
        EXPECT_EQ(clicks.Count, 1);
        // OnSelect and OnChange exclude each other here. With a select handler the counts are 1
        // and 0, without one they are 0 and 1. OnClick runs in both passes.
        EXPECT_EQ(selects.Count, withSelect ? 1 : 0);
        EXPECT_EQ(changes.Count, withSelect ? 0 : 1);
    }
}

TEST(StdComboBox, TypedTextRaisesOnChangeWithCharCase)
{
    Fixture fixture;
    auto* combo = fixture.Add<TComboBox>("HostCombo", 10, 10);
    combo->SetCharCase(ecUpperCase);
    // Of the seven typed letters only "abcde" fit. "f" and "g" change nothing, so they raise no
    // event and the count ends at 5.
    combo->SetMaxLength(5);
    Counter changes;
    combo->OnChange = changes.Handler();
    fixture.ShowActive();
    combo->SetFocus();
    // The keys go to the combo box widget itself and arrive in its edit part. No style is set in
    // this test, so it also relies on a new combo box accepting typed text.
    QTest::keyClicks(combo->ComboBox(), "abcdefg");
    EXPECT_EQ(combo->Text(), "ABCDE");
    EXPECT_EQ(changes.Count, 5);
}

TEST(StdLabel, AutoSizeFollowsTheShownText)
{
    Fixture fixture;
    auto* label = fixture.Add<TLabel>("Label1", 10, 10);
    TCanvas* canvas = label->Canvas();
    // The canvas must measure with the label's own font, or the TextWidth values below would not
    // be comparable with the label's width.
    canvas->SetFont(label->Font());

    label->SetCaption("Port");
    EXPECT_EQ(label->Width(), canvas->TextWidth("Port"));
    // Kept for the empty caption further down, whose height can't be derived from any text.
    const int lineHeight = label->Height();
    EXPECT_GT(lineHeight, 0);
    label->SetCaption("Port settings");
    EXPECT_EQ(label->Width(), canvas->TextWidth("Port settings"));

    // "&&" shows one "&", "&x" shows x (underlined); without ShowAccelChar every "&" shows.
    label->SetCaption("A&&B");
    // The expected width is that of the characters really drawn: "A&&B" measures like "A&B", and
    // "A&B" measures like "AB" because its "&" only marks the B.
    EXPECT_EQ(label->Width(), canvas->TextWidth("A&B"));
    label->SetCaption("A&B");
    EXPECT_EQ(label->Width(), canvas->TextWidth("AB"));
    // The caption stays "A&B". Only the way it is shown changes, and the label must measure itself
    // again for that alone.
    label->SetShowAccelChar(false);
    EXPECT_EQ(label->Width(), canvas->TextWidth("A&B"));

    label->SetCaption("");
    EXPECT_EQ(label->Height(), lineHeight) << "an empty label keeps one line's height";

    // A right-justified label keeps its right edge.
    label->SetCaption("Port");
    label->SetAlignment(taRightJustify);
    // The edge is read after the alignment is set and before the text grows. From then on a longer
    // caption has to move Left, not the right edge.
    const int right = label->Left() + label->Width();
    label->SetCaption("Port settings");
    EXPECT_EQ(label->Left() + label->Width(), right);

    // With AutoSize off the label keeps its last width, that of "Port settings", although "P"
    // needs far less.
    label->SetAutoSize(false);
    label->SetCaption("P");
    EXPECT_EQ(label->Width(), canvas->TextWidth("Port settings"));
}

TEST(StdLabel, PaintsBackgroundUnlessTransparentAndGreyWhenDisabled)
{
    Fixture fixture;
    // The form is white and the labels' own colour is yellow, so a background pixel tells whether
    // a label painted itself or let the form show through.
    fixture.Form->SetColor(clWhite);
    auto* opaque = fixture.Add<TLabel>("Opaque", 10, 10);
    opaque->SetCaption("Ready");
    opaque->SetColor(clYellow);
    auto* see = fixture.Add<TLabel>("SeeThrough", 10, 40);
    see->SetCaption("Ready");
    see->SetColor(clYellow);
    see->SetTransparent(true);
    auto* disabled = fixture.Add<TLabel>("Disabled", 10, 70);
    // Antialiasing blends the edges of a glyph with the background, which makes them lighter than
    // the text colour. The search below needs at least one pixel that a stroke covers completely.
    disabled->SetCaption("WWWW");
    disabled->SetEnabled(false);
    fixture.ShowActive();
    // The image has the form's coordinates, and the labels lie directly on the form, so their
    // geometry can be used as pixel positions. This holds while one unit is one pixel, at a device
    // pixel ratio of 1.
    const QImage image = fixture.Form->grab().toImage();
    const QPoint corner(1, 1); // left of the first glyph's ink, inside the label
    // QRect's bottomRight is the last pixel inside the rectangle, so this reads the label's own
    // corner. The mask removes the alpha byte before the colours are compared.
    EXPECT_EQ(image.pixelColor(opaque->geometry().bottomRight() - QPoint(0, 0)).rgb() & 0xFFFFFF, 0xFFFF00u);
    EXPECT_EQ(image.pixelColor(see->geometry().topLeft() + corner).rgb() & 0xFFFFFF, 0xFFFFFFu);
    // The darkest pixel of the disabled text is the grey text colour.
    QRgb darkest = 0xFFFFFFFF;
    const QRect area = disabled->geometry();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < qGray(darkest))
                darkest = image.pixel(x, y);
    // A COLORREF keeps red in its lowest byte and a QRgb keeps it in the highest of the three, so
    // the colour is put together again channel by channel.
    const COLORREF grey = ColorToColorRef(clGrayText);
    EXPECT_EQ(darkest & 0xFFFFFF, QColor(GetRValue(grey), GetGValue(grey), GetBValue(grey)).rgb() & 0xFFFFFF);
}

TEST(StdLabel, AcceleratorFocusesItsControl)
{
    Fixture fixture;
    auto* label = fixture.Add<TLabel>("HostLabel", 10, 10);
    label->SetCaption("&Host");
    auto* first = fixture.Add<TEdit>("First", 10, 40);
    auto* host = fixture.Add<TEdit>("Host", 10, 70);
    label->SetFocusControl(host);
    fixture.ShowActive();
    // Focus starts in the other edit, so Alt+H has to move it. The empty text of that edit
    // afterwards shows that the "h" was not typed there.
    first->SetFocus();
    QTest::keyClick(first->LineEdit(), Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(host->Focused());
    EXPECT_EQ(first->Text(), "");

    // The label only refers to the edit and does not own it. When the edit goes first, the label
    // must forget it, or its accelerator would lead to a freed control.
    Free(host);
    EXPECT_EQ(label->FocusControl(), nullptr);
}

TEST(StdMemo, LinesAndWidgetFollowEachOther)
{
    Fixture fixture;
    auto* memo = fixture.Add<TMemo>("Log", 10, 10);
    Counter changes;
    memo->OnChange = changes.Handler();
    memo->Lines()->Add("first");
    memo->Lines()->Add("second");
    // The widget separates lines with "\n", while Text uses "\r\n". Neither ends with a break
    // after the last line.
    EXPECT_EQ(memo->PlainTextEdit()->toPlainText(), "first\nsecond");
    EXPECT_EQ(memo->Text(), "first\r\nsecond");
    // Each Add is one change, so lines added from code raise OnChange as well.
    EXPECT_EQ(changes.Count, 2);

    fixture.ShowActive();
    memo->SetFocus();
    // Return and "third" must come after "second", so the cursor is first moved to the end. The
    // typed text then becomes the third line, index 2.
    memo->PlainTextEdit()->moveCursor(QTextCursor::End);
    QTest::keyClick(memo->PlainTextEdit(), Qt::Key_Return);
    QTest::keyClicks(memo->PlainTextEdit(), "third");
    ASSERT_EQ(memo->Lines()->Count(), 3);
    EXPECT_EQ(memo->Lines()->Strings(2), "third");
    EXPECT_TRUE(memo->Modified());

    // Both "\r\n" and a lone "\r" end a line. The pair counts as one break, so the text gives
    // three lines with no empty one between "a" and "b".
    memo->SetText("a\r\nb\rc");
    EXPECT_EQ(memo->Lines()->ToStringList(), (QStringList{"a", "b", "c"}));
    // Only the line at index 1 is replaced, and Text then joins all lines with "\r\n", including
    // the place where a lone "\r" had been set.
    memo->Lines()->SetStrings(1, "B");
    EXPECT_EQ(memo->Text(), "a\r\nB\r\nc");
    memo->Clear();
    // A Qt text document has one empty block even when it holds no text, so the line count can't
    // simply be the number of blocks.
    EXPECT_EQ(memo->Lines()->Count(), 0);
}

TEST(StdGroupBox, ChildrenLieBelowTheCaption)
{
    Fixture fixture;
    auto* group = fixture.Add<TGroupBox>("GroupBox1", 10, 10);
    group->SetCaption("Connection");
    auto* inner = fixture.Add<TMemo>("Inner", 0, 0, group);
    // An alClient child fills the area its parent leaves to children, so the memo's bounds show
    // where the group box puts that area.
    inner->SetAlign(alClient);
    group->Canvas()->SetFont(group->Font());
    // The height of one line in the group's font stands for the caption, and the memo may start no
    // higher than that.
    const int textHeight = group->Canvas()->TextHeight("0");
    EXPECT_GE(inner->Top(), textHeight);
    // The strict comparisons on the left, right and bottom require some room for the frame on each
    // of these sides.
    EXPECT_GT(inner->Left(), 0);
    EXPECT_LT(inner->Left() + inner->Width(), group->Width());
    EXPECT_LT(inner->Top() + inner->Height(), group->Height());
}

TEST(StdCtrlsRegistry, PublishedPropertiesReachTheControls)
{
    Fixture fixture;
    auto* combo = fixture.Add<TComboBox>("ModeCombo", 10, 10);
    // The items have to be there before ItemIndex is set, since index 1 selects "Network" only in
    // a filled list. The string list is passed as one string with a line break after each item.
    SetPropValue(combo, "Items", "Serial\r\nNetwork\r\n");
    // Enumerated properties take the name of the value as a string.
    SetPropValue(combo, "Style", "csDropDownList");
    SetPropValue(combo, "ItemIndex", 1);
    EXPECT_EQ(combo->Text(), "Network");
    auto* box = fixture.Add<TCheckBox>("Box", 10, 40);
    SetPropValue(box, "Checked", true);
    EXPECT_TRUE(box->Checked());
    auto* edit = fixture.Add<TEdit>("Edit", 10, 70);
    // CharCase comes before Text, so the text is converted as it is set and "abc" reads back as
    // "ABC".
    SetPropValue(edit, "CharCase", "ecUpperCase");
    SetPropValue(edit, "Text", "abc");
    EXPECT_EQ(GetPropValue(edit, "Text").toString(), "ABC");
    auto* label = fixture.Add<TLabel>("Label", 10, 100);
    SetPropValue(label, "Caption", "Port");
    EXPECT_EQ(label->Caption(), "Port");
    EXPECT_NE(GetPropInfo(label, "FocusControl"), nullptr);
    auto* bitBtn = fixture.Add<TBitBtn>("BitBtn", 10, 130);
    EXPECT_EQ(GetEnumProp(bitBtn, "Kind"), "bkCustom");
}

TEST(StdBitBtn, GlyphBecomesTheIconWithItsTransparentColour)
{
    Fixture fixture;
    auto* button = fixture.Add<TBitBtn>("Connect", 10, 10);
    button->SetCaption("Connect");
    // There is no icon before the glyph is set, so the one examined below can only come from
    // SetGlyph.
    EXPECT_TRUE(button->PushButton()->icon().isNull());
    TBitmap glyph;
    glyph.SetSize(32, 16); // two 16 x 16 glyphs side by side
    glyph.Canvas()->Brush()->SetColor(clFuchsia);
    glyph.Canvas()->FillRect(TRect(0, 0, 32, 16));
    glyph.Canvas()->Brush()->SetColor(clGreen);
    // The right and bottom edges are exclusive, so green covers 4 to 11 in both directions. It
    // lies in the left glyph only, and everything else stays fuchsia.
    glyph.Canvas()->FillRect(TRect(4, 4, 12, 12));
    button->SetGlyph(&glyph);
    // The number is never set here. It follows from the bitmap's shape: 32 wide and 16 high makes
    // two square glyphs.
    EXPECT_EQ(button->NumGlyphs(), 2);
    const QImage icon = button->PushButton()->icon().pixmap(16, 16).toImage();
    ASSERT_EQ(icon.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "the bottom-left colour is transparent";
    // The point (8, 8) lies inside the green square of the first glyph, so that glyph was taken
    // and its colour kept. clGreen is the dark green 0x008000.
    EXPECT_EQ(icon.pixel(8, 8) & 0xFFFFFF, 0x008000u);
}

TEST(StdCtrlsDemo, RendersAllControls)
{
    Fixture fixture;
    TForm* form = fixture.Form;
    form->SetCaption("Standard controls");
    auto* label = fixture.Add<TLabel>("PortLabel", 10, 14);
    // Shows as "Port & speed:" with the P underlined, so it covers both uses of "&" in one
    // caption.
    label->SetCaption("&Port && speed:");
    auto* edit = fixture.Add<TEdit>("PortEdit", 110, 10);
    edit->SetText("/dev/ttyUSB0");
    label->SetFocusControl(edit);
    auto* combo = fixture.Add<TComboBox>("BaudCombo", 240, 10);
    combo->SetWidth(100);
    combo->SetStyle(csDropDownList);
    combo->Items()->SetCommaText("9600,19200,115200");
    combo->SetItemIndex(2);
    auto* group = fixture.Add<TGroupBox>("LinkGroup", 10, 40);
    group->SetCaption("Link");
    group->SetBounds(10, 40, 160, 90);
    // Positions count from the parent: (10, 22) in a group at (10, 40) is (20, 62) on the form.
    auto* serial = fixture.Add<TRadioButton>("SerialRadio", 10, 22, group);
    serial->SetCaption("&Serial");
    serial->SetChecked(true);
    auto* network = fixture.Add<TRadioButton>("NetworkRadio", 10, 46, group);
    network->SetCaption("&Network");
    auto* box = fixture.Add<TCheckBox>("AutoBox", 190, 50);
    box->SetCaption("&Auto connect");
    box->SetChecked(true);
    auto* memo = fixture.Add<TMemo>("LogMemo", 190, 80);
    memo->SetBounds(190, 80, 150, 80);
    memo->Lines()->SetText("Connected\r\nBoard found\r\n");
    auto* ok = fixture.Add<TButton>("OkButton", 10, 210);
    ok->SetCaption("OK");
    ok->SetDefault(true);
    auto* bit = fixture.Add<TBitBtn>("ScanButton", 100, 210);
    bit->SetCaption("&Scan");
    TBitmap glyph;
    glyph.SetSize(16, 16);
    glyph.Canvas()->Brush()->SetColor(clWhite);
    glyph.Canvas()->FillRect(TRect(0, 0, 16, 16));
    glyph.Canvas()->Brush()->SetColor(clBlue);
    // A blue square of 10 x 10 in a white field. The bottom-left pixel is white, so the white
    // border becomes the transparent part of the icon.
    glyph.Canvas()->FillRect(TRect(3, 3, 13, 13));
    bit->SetGlyph(&glyph);
    auto* disabled = fixture.Add<TLabel>("DisabledLabel", 10, 140);
    disabled->SetCaption("Disabled label");
    disabled->SetEnabled(false);
    fixture.ShowActive();
    const QImage image = form->grab().toImage();
    // The picture goes beside the test program, where it can be looked at, and each run overwrites
    // the last one.
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath("std_controls_demo.png");
    EXPECT_TRUE(image.save(path));
    EXPECT_FALSE(image.isNull());
}

} // namespace
