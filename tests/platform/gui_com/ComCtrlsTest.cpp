// The page control, rich edit and list view driven with real Qt input.
#include "platform/core/Properties.h"
#include "platform/gui/ComCtrls.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A shown top-level window the controls live in.
std::unique_ptr<TWinControl> MakeHost(int width = 400, int height = 300)
{
    // The host has no owner, so the returned pointer is what frees it. It is shown because Qt
    // reports a child as visible only when its ancestors are shown, and the tests read isVisible
    // and send real clicks.
    auto host = std::make_unique<TWinControl>(nullptr);
    host->SetBounds(0, 0, width, height);
    host->show();
    return host;
}

// A page control with three sheets and a log of its events. Control and Sheets are plain pointers
// to objects created with Host as owner, so a test that deletes one itself must also drop its
// entry here.
struct TPages {
    std::unique_ptr<TWinControl> Host = MakeHost();
    TPageControl* Control = nullptr;
    std::vector<TTabSheet*> Sheets;
    QStringList Log;

    TPages()
    {
        Control = new TPageControl(Host.get());
        Control->SetParent(Host.get());
        Control->SetBounds(10, 10, 300, 200);
        for (const char* caption : {"General", "Serial", "Network"}) {
            auto* sheet = new TTabSheet(Host.get());
            sheet->SetCaption(QString::fromLatin1(caption));
            // The order of joining gives the page index: "General" becomes 0, "Serial" 1 and
            // "Network" 2.
            sheet->SetPageControl(Control);
            Sheets.push_back(sheet);
        }
        // The handlers are set after the sheets have joined, so nothing raised while building
        // lands in the log. This one leaves its bool argument alone, which lets the change go
        // through.
        Control->OnChanging = [this](TObject*, bool&) { Log << "changing"; };
        Control->OnChange = [this](TObject*) { Log << "change"; };
        // Lets pending layout and show events run before a test reads geometry or clicks on a tab.
        QApplication::processEvents();
    }
    void ClickTab(int index)
    {
        // The click goes through the tab bar's own mouse handling, so it takes the path of a
        // user's change and raises the events, unlike SetActivePageIndex. The index is the tab
        // bar's own and also counts hidden tabs.
        QTabBar* bar = Control->TabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
    // Which sheets are shown, as a "1" / "0" per sheet.
    QString Shown() const
    {
        // With only the third sheet showing, the result is "001". One string thus checks both that
        // the right sheet shows and that the others do not.
        QString result;
        for (TTabSheet* sheet : Sheets)
            result += sheet->isVisible() ? u'1' : u'0';
        return result;
    }
};

TEST(PageControl, FirstPageIsActiveAndFillsTheAreaBelowTheTabs)
{
    TPages pages;
    EXPECT_EQ(pages.Control->PageCount(), 3);
    EXPECT_EQ(pages.Control->ActivePage(), pages.Sheets[0]);
    EXPECT_EQ(pages.Shown(), "100");
    EXPECT_EQ(pages.Control->TabBar()->count(), 3);
    EXPECT_EQ(pages.Control->TabBar()->tabText(1), "Serial");
    const QRect sheet = pages.Sheets[0]->geometry();
    EXPECT_GE(sheet.top(), pages.Control->TabBar()->geometry().bottom());
    EXPECT_GT(sheet.width(), 250);
    // QRect::right() is left + width - 1, so for a control 300 wide the last column inside it is
    // 299. The same holds for bottom() on the next line.
    EXPECT_LE(sheet.right(), pages.Control->width() - 1);
    EXPECT_LE(sheet.bottom(), pages.Control->height() - 1);
    EXPECT_EQ(pages.Sheets[2]->PageIndex(), 2);
}

TEST(PageControl, ClickingATabAsksThenShowsThatSheetOnly)
{
    TPages pages;
    pages.ClickTab(2);
    EXPECT_EQ(pages.Log, QStringList({"changing", "change"}));
    EXPECT_EQ(pages.Control->ActivePage(), pages.Sheets[2]);
    EXPECT_EQ(pages.Control->ActivePageIndex(), 2);
    EXPECT_EQ(pages.Shown(), "001");
    // The active page gets the sheet area.
    EXPECT_EQ(pages.Sheets[2]->geometry(), pages.Sheets[0]->geometry());
}

TEST(PageControl, ARefusedChangeKeepsTheCurrentPageAndTab)
{
    TPages pages;
    // Replaces the fixture's handler, so it has to write to the log itself. With allow set to
    // false the change stops there, and OnChange must not add a "change" entry.
    pages.Control->OnChanging = [&](TObject* sender, bool& allow) {
        EXPECT_EQ(sender, pages.Control);
        pages.Log << "changing";
        allow = false;
    };
    pages.ClickTab(1);
    EXPECT_EQ(pages.Log, QStringList({"changing"}));
    EXPECT_EQ(pages.Control->ActivePage(), pages.Sheets[0]);
    // The click landed on tab 1, so the bar has to agree with the page that stayed; otherwise the
    // highlighted tab and the visible sheet would differ.
    EXPECT_EQ(pages.Control->TabBar()->currentIndex(), 0);
    EXPECT_EQ(pages.Shown(), "100");
}

TEST(PageControl, ChangingThePageFromCodeRunsNoEvents)
{
    TPages pages;
    pages.Control->SetActivePageIndex(1);
    EXPECT_EQ(pages.Shown(), "010");
    EXPECT_EQ(pages.Control->TabBar()->currentIndex(), 1);
    pages.Control->SetActivePage(pages.Sheets[2]);
    EXPECT_EQ(pages.Shown(), "001");
    // With three pages, 7 is out of range. That is neither clamped nor refused with an exception:
    // no page is active afterwards and no sheet is shown.
    pages.Control->SetActivePageIndex(7);
    EXPECT_EQ(pages.Control->ActivePage(), nullptr);
    EXPECT_EQ(pages.Shown(), "000");
    EXPECT_TRUE(pages.Log.isEmpty());
}

TEST(PageControl, HiddenTabsRenamedTabsAndRemovedPages)
{
    TPages pages;
    pages.Sheets[1]->SetTabVisible(false);
    EXPECT_FALSE(pages.Control->TabBar()->isTabVisible(1));
    // TabIndex leaves hidden tabs out of the count, so the third sheet moves from 1 + 1 to 1. The
    // tab bar itself still holds the hidden tab at its index 1, as the line above reads it there.
    EXPECT_EQ(pages.Sheets[2]->TabIndex(), 1);
    pages.Sheets[0]->SetCaption("&Main");
    // The ampersand of the caption marks an access key and does not appear in the tab's text.
    EXPECT_EQ(pages.Control->TabBar()->tabText(0), "Main");
    // Freeing the active page makes its neighbour active.
    delete pages.Sheets[0];
    // The vector still holds the pointer just freed. Once it is erased, Sheets[0] is the former
    // "Serial" sheet, which becomes the active page although its tab was hidden above.
    pages.Sheets.erase(pages.Sheets.begin());
    EXPECT_EQ(pages.Control->PageCount(), 2);
    EXPECT_EQ(pages.Control->ActivePage(), pages.Sheets[0]);
    EXPECT_EQ(pages.Control->TabBar()->count(), 2);
    // Two pages remain, so 0 and 1 are valid and 2 is the first index that throws.
    EXPECT_THROW(pages.Control->Pages(2), EListError);
    // Freeing the page control with its sheets in it.
    delete pages.Control;
    // Events still queued at the deletion are handled here, while the host lives. The host goes
    // afterwards with the fixture and must not free the control a second time.
    QApplication::processEvents();
}

// ---------------------------------------------------------------------------------------
// Rich edit
// ---------------------------------------------------------------------------------------

struct TRichFixture {
    std::unique_ptr<TWinControl> Host = MakeHost();
    TRichEdit* Edit = nullptr;
    // The editor is only 120 high, so a text of some dozens of lines overflows it and the
    // scrolling tests have something to scroll.
    TRichFixture()
    {
        Edit = new TRichEdit(Host.get());
        Edit->SetParent(Host.get());
        Edit->SetBounds(0, 0, 300, 120);
    }
    // Appends a run the way the program's log does.
    void Append(TColor color, int size, TFontStyles style, const QString& text)
    {
        // The order matters. The caret goes to the end and the selection is emptied first, so the
        // attributes apply to the text inserted next. With a selection left over, the setters
        // would reformat old text and SetSelText would replace it.
        Edit->SetSelStart(Edit->GetTextLen());
        Edit->SetSelLength(0);
        Edit->SelAttributes()->SetColor(color);
        Edit->SelAttributes()->SetSize(size);
        Edit->SelAttributes()->SetStyle(style);
        Edit->SetSelText(text);
    }
    // The format of the character at position.
    QTextCharFormat FormatAt(int position) const
    {
        // A cursor of its own on the document, so reading a format does not move the editor's
        // caret or selection.
        QTextCursor cursor(Edit->Editor()->document());
        // QTextCursor::charFormat describes the character before the cursor, hence the step of
        // one: for the character at 0 the cursor stands at 1.
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    }
    int Find(const QString& text) const { return int(Edit->Editor()->toPlainText().indexOf(text)); }
};

TEST(RichEdit, AppendedRunsKeepTheirOwnColourSizeAndWeight)
{
    TRichFixture rich;
    rich.Append(clRed, 12, FontStyleBit(fsBold), "Alarm\r\n");
    rich.Append(clGreen, 9, 0, "Link up\r\n");
    rich.Append(clBlue, 14, FontStyleBit(fsItalic), "done");
    // Each "\r\n" becomes a single paragraph break, which plain text shows as "\n". Positions in
    // the editor therefore count one character per break.
    EXPECT_EQ(rich.Edit->Editor()->toPlainText(), "Alarm\nLink up\ndone");
    struct TExpected {
        const char* Text;
        QColor Color;
        double Size;
        bool Bold;
        bool Italic;
    };
    // The expected colours are those of the cl constants: clGreen is the dark green 0, 128, 0 and
    // not Qt's full green of 255.
    const TExpected runs[] = {
        {"Alarm", QColor(255, 0, 0), 12, true, false},
        {"Link up", QColor(0, 128, 0), 9, false, false},
        {"done", QColor(0, 0, 255), 14, false, true},
    };
    for (const TExpected& run : runs) {
        SCOPED_TRACE(run.Text);
        const int start = rich.Find(run.Text);
        ASSERT_GE(start, 0);
        // Checks each character of the run, so a format lost at its first or last letter is
        // noticed too.
        for (int offset = 0; offset < int(qstrlen(run.Text)); ++offset) {
            const QTextCharFormat format = rich.FormatAt(start + offset);
            EXPECT_EQ(format.foreground().color(), run.Color);
            EXPECT_EQ(format.fontPointSize(), run.Size);
            EXPECT_EQ(format.fontWeight() >= QFont::Bold, run.Bold);
            EXPECT_EQ(format.fontItalic(), run.Italic);
        }
    }
    // The caret ends after the last run, with nothing selected.
    EXPECT_EQ(rich.Edit->SelStart(), rich.Edit->GetTextLen());
    EXPECT_EQ(rich.Edit->SelLength(), 0);
}

TEST(RichEdit, SelAttributesReadTheSelectionAndRecolourIt)
{
    TRichFixture rich;
    rich.Append(clRed, 12, FontStyleBit(fsBold), "warning");
    // Start 0 and length 4 select "warn" out of "warning". Recolouring then touches characters 0
    // to 3, and the "i" at 4 stays red.
    rich.Edit->SetSelStart(0);
    rich.Edit->SetSelLength(4);
    EXPECT_EQ(rich.Edit->SelText(), "warn");
    EXPECT_EQ(rich.Edit->SelAttributes()->Color(), clRed);
    EXPECT_EQ(rich.Edit->SelAttributes()->Size(), 12);
    EXPECT_EQ(rich.Edit->SelAttributes()->Style(), FontStyleBit(fsBold));
    rich.Edit->SelAttributes()->SetColor(clNavy);
    EXPECT_EQ(rich.FormatAt(0).foreground().color(), QColor(0, 0, 128));
    EXPECT_EQ(rich.FormatAt(4).foreground().color(), QColor(255, 0, 0)); // outside the selection
}

TEST(RichEdit, LinesFollowTheTextAndTheTyping)
{
    TRichFixture rich;
    rich.Edit->SetText("first\r\nsecond");
    ASSERT_EQ(rich.Edit->Lines()->Count(), 2);
    EXPECT_EQ(rich.Edit->Lines()->Strings(1), "second");
    // The control gives its text back with "\r\n", although the editor's own plain text uses "\n".
    EXPECT_EQ(rich.Edit->Text(), "first\r\nsecond");
    int changes = 0;
    // Set after SetText, so the count comes from the typing. The check below asks only for more
    // than zero, since the number of changes per key is not part of the rule.
    rich.Edit->OnChange = [&](TObject*) { ++changes; };
    rich.Edit->SetSelStart(rich.Edit->GetTextLen());
    rich.Edit->Editor()->setFocus();
    QTest::keyClicks(rich.Edit->Editor(), "!");
    QTest::keyClick(rich.Edit->Editor(), Qt::Key_Return);
    QTest::keyClicks(rich.Edit->Editor(), "third");
    EXPECT_EQ(rich.Edit->Lines()->ToStringList(), QStringList({"first", "second!", "third"}));
    EXPECT_GT(changes, 0);
    rich.Edit->Clear();
    // An empty text has no lines at all, not one empty line.
    EXPECT_EQ(rich.Edit->Lines()->Count(), 0);
}

// The text after a change of the lines is the lines joined by line breaks.
TEST(RichEdit, ChangingLinesRewritesTheText)
{
    // Change receives the list that Lines() returns and alters it in place. Expected is written
    // with "\n", as the editor's plain text has it.
    struct TCase {
        const char* Name;
        const char* Initial;
        std::function<void(TStringList*)> Change;
        const char* Expected;
    };
    const TCase cases[] = {
        {"add to empty", "", [](TStringList* lines) { lines->Add("one"); }, "one"},
        {"add", "one", [](TStringList* lines) { lines->Add("two"); }, "one\ntwo"},
        {"add after a final break", "one\n", [](TStringList* lines) { lines->Add("two"); }, "one\ntwo"},
        {"delete first", "one\ntwo\nthree", [](TStringList* lines) { lines->Delete(0); }, "two\nthree"},
        {"delete middle", "one\ntwo\nthree", [](TStringList* lines) { lines->Delete(1); }, "one\nthree"},
        {"delete last", "one\ntwo\nthree", [](TStringList* lines) { lines->Delete(2); }, "one\ntwo"},
        {"replace", "one\ntwo\nthree", [](TStringList* lines) { lines->SetStrings(1, "2"); }, "one\n2\nthree"},
        {"insert", "one\nthree", [](TStringList* lines) { lines->Insert(1, "two"); }, "one\ntwo\nthree"},
        {"insert first", "two", [](TStringList* lines) { lines->Insert(0, "one"); }, "one\ntwo"},
        {"clear", "one\ntwo", [](TStringList* lines) { lines->Clear(); }, ""},
        {"set text", "one", [](TStringList* lines) { lines->SetText("a\r\nb\r\nc"); }, "a\nb\nc"},
        {"same line twice", "x\nx", [](TStringList* lines) { lines->Delete(0); }, "x"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        TRichFixture rich;
        rich.Edit->SetText(test.Initial);
        test.Change(rich.Edit->Lines());
        QString expected = QString::fromLatin1(test.Expected);
        QString actual = rich.Edit->Editor()->toPlainText();
        // A final line break of the text is no line of its own.
        if (actual.endsWith(u'\n') && !expected.endsWith(u'\n'))
            actual.chop(1);
        EXPECT_EQ(actual, expected);
        // Splitting an empty string gives a list holding one empty string, so the empty case is
        // written out as an empty list.
        EXPECT_EQ(rich.Edit->Lines()->ToStringList(), expected.isEmpty() ? QStringList() : expected.split(u'\n'));
    }
}

TEST(RichEdit, DeletingTheOldestLineKeepsTheFormatOfTheRest)
{
    TRichFixture rich;
    rich.Append(clRed, 12, FontStyleBit(fsBold), "old\r\n");
    rich.Append(clGreen, 10, 0, "new");
    // Removes "old" together with its break, so the "n" of "new" moves to position 0. Setting the
    // whole text anew would give the right words but lose the green and the size 10.
    rich.Edit->Lines()->Delete(0);
    EXPECT_EQ(rich.Edit->Editor()->toPlainText(), "new");
    EXPECT_EQ(rich.FormatAt(0).foreground().color(), QColor(0, 128, 0));
    EXPECT_EQ(rich.FormatAt(0).fontPointSize(), 10);
}

TEST(RichEdit, SelectionMessagesAndScrollingTheCaretIntoView)
{
    TRichFixture rich;
    rich.Edit->SetText("0123456789");
    rich.Edit->Perform(EM_SETSEL, 2, 5);
    EXPECT_EQ(rich.Edit->SelStart(), 2);
    EXPECT_EQ(rich.Edit->SelLength(), 3);
    // The pair 0 and -1 selects the whole text, here 10 characters. In the call above, 2 and 5 are
    // start and end, which makes a length of 3.
    rich.Edit->Perform(EM_SETSEL, 0, -1);
    EXPECT_EQ(rich.Edit->SelLength(), 10);
    rich.Edit->Perform(EM_SETSEL, 20, 30); // clamped to the text
    EXPECT_EQ(rich.Edit->SelStart(), 10);
    EXPECT_EQ(rich.Edit->SelLength(), 0);

    rich.Edit->SetScrollBars(ssVertical);
    QStringList many;
    for (int line = 0; line < 200; ++line)
        many << QStringLiteral("line %1").arg(line);
    rich.Edit->SetText(many.join("\r\n"));
    rich.Edit->SetSelStart(0);
    rich.Edit->Editor()->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    rich.Edit->SetSelStart(rich.Edit->GetTextLen());
    // Moving the caret may scroll by itself, so the bar is put back to the top afterwards. That
    // leaves the caret at the end of 200 lines and out of view, which the check below confirms
    // before the message is sent.
    rich.Edit->Editor()->verticalScrollBar()->setValue(0);
    // The rectangle and cursorRect are both in viewport coordinates. Scrolling changes the second
    // but not the first, so one copy serves before and after.
    const QRect viewport = rich.Edit->Editor()->viewport()->rect();
    EXPECT_FALSE(viewport.contains(rich.Edit->Editor()->cursorRect()));
    rich.Edit->Perform(EM_SCROLLCARET, 0, 0);
    EXPECT_GT(rich.Edit->Editor()->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(viewport.contains(rich.Edit->Editor()->cursorRect()));
}

// Counts the font and palette changes an editor receives.
struct TAppearanceChanges : QObject {
    int Fonts = 0;
    int Palettes = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A comparison counts as 0 or 1, so each sum grows by one for an event of its type.
        Fonts += event->type() == QEvent::FontChange;
        Palettes += event->type() == QEvent::PaletteChange;
        // Returning false passes the event on, so the editor behaves as it would without the
        // filter.
        return false;
    }
};

// A log's line: the caret to the end, the selection's colour, the text, then the caret
// scrolled into view with the hide-selection option off for that moment, as the program's
// result pane does it. None of it may reset the font or the palette, nor lay out again the
// text above the new line (which made each line cost as much as the whole log).
TEST(RichEdit, AppendingAndScrollingToTheEndLeaveTheLayoutAboveAlone)
{
    TRichFixture rich;
    rich.Edit->SetScrollBars(ssVertical);
    rich.Edit->SetReadOnly(true);
    for (int line = 0; line < 60; ++line)
        rich.Append(line % 2 ? clRed : clBlue, 10, 0, QStringLiteral("line %1\r\n").arg(line));
    QApplication::processEvents();
    QTextDocument* document = rich.Edit->Editor()->document();
    // The last block is the empty one after the final line break, where the next line will go. Its
    // top is the border: a layout update that begins at a smaller y reaches into the text already
    // there.
    const qreal lastTop = document->documentLayout()->blockBoundingRect(document->lastBlock()).top();
    ASSERT_GT(lastTop, 0);

    TAppearanceChanges changes;
    // Installed after the first 60 lines, so only the changes caused by the loop below are
    // counted.
    rich.Edit->Editor()->installEventFilter(&changes);
    // Starts at the border and can only sink, since the slot takes the minimum. An update of the
    // whole document, starting at 0, would pull it below lastTop and fail the check at the end.
    qreal highestUpdate = lastTop;
    QObject::connect(document->documentLayout(), &QAbstractTextDocumentLayout::update, &changes,
                     [&](const QRectF& area) { highestUpdate = std::min(highestUpdate, area.top()); });
    for (int line = 0; line < 3; ++line) {
        rich.Append(clGreen, 12, FontStyleBit(fsBold), QStringLiteral("new %1\r\n").arg(line));
        rich.Edit->SetSelStart(rich.Edit->GetTextLen());
        // The option is saved and put back around the scroll, so it is switched up to twice per
        // line. Those switches are where a careless setter would reset the palette.
        const bool hideSelection = rich.Edit->HideSelection();
        rich.Edit->SetHideSelection(false);
        rich.Edit->Perform(EM_SCROLLCARET, 0, 0);
        rich.Edit->SetHideSelection(hideSelection);
        QApplication::processEvents();
    }
    EXPECT_EQ(changes.Fonts, 0);
    EXPECT_EQ(changes.Palettes, 0);
    EXPECT_GE(highestUpdate, lastTop);
    // What shows is the end of the text, in the runs' own colours.
    EXPECT_GT(rich.Edit->Editor()->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(rich.Edit->Editor()->viewport()->rect().contains(rich.Edit->Editor()->cursorRect()));
    EXPECT_EQ(rich.FormatAt(rich.Find("new 2")).foreground().color(), QColor(0, 128, 0));
    // 59 is odd, so the loop at the top wrote that line in clRed. It shows that the later green
    // lines did not recolour the older text.
    EXPECT_EQ(rich.FormatAt(rich.Find("line 59")).foreground().color(), QColor(255, 0, 0));
}

// An editor without the focus shows its selection only when HideSelection is off, whether
// the option changed before or after the text was selected.
TEST(RichEdit, HideSelectionHidesTheSelectionOfAnEditorWithoutFocus)
{
    struct TCase {
        const char* Name;
        bool Hide;
        bool SelectFirst;
    };
    // The four cases combine both values of the option with both orders of selecting and setting
    // it.
    const TCase cases[] = {
        {"hidden, option set on the selection", true, true},
        {"shown, option set on the selection", false, true},
        {"hidden, selection made after", true, false},
        {"shown, selection made after", false, false},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        TRichFixture rich;
        // A known background lets the hidden state be recognised: the selection is hidden by
        // giving its highlight the colour of the editor, here white.
        rich.Edit->SetColor(clWhite);
        rich.Edit->SetText("select some of this");
        // The option passes through the other value first, as scrolling to the end does.
        rich.Edit->SetHideSelection(!test.Hide);
        if (test.SelectFirst)
            rich.Edit->Perform(EM_SETSEL, 0, 6);
        rich.Edit->SetHideSelection(test.Hide);
        if (!test.SelectFirst)
            rich.Edit->Perform(EM_SETSEL, 0, 6);
        const QPalette palette = rich.Edit->Editor()->palette();
        // Nothing gives this editor the focus, so the palette's Inactive group is the one that
        // matters. When shown, its highlight must equal that of the Active group.
        const QColor shown = palette.color(QPalette::Inactive, QPalette::Highlight);
        EXPECT_EQ(shown, test.Hide ? QColor(255, 255, 255) : palette.color(QPalette::Active, QPalette::Highlight));
        // Guards the check above: if the active highlight were white as well, hidden and shown
        // would look the same and the test would prove nothing.
        EXPECT_NE(palette.color(QPalette::Active, QPalette::Highlight), QColor(255, 255, 255));
    }
}

// The lines follow text inserted at the caret, read when they are asked for: inserting does
// not rewrite the list each time (a copy of the whole text per line of a log).
TEST(RichEdit, InsertedTextReachesTheLinesWhenTheyAreRead)
{
    TRichFixture rich;
    int rewrites = 0;
    // Counts how often the list is refilled. Twenty appended lines must leave it at 0, since
    // nobody has read the list yet.
    rich.Edit->Lines()->OnChanging = [&](TStrings*) { ++rewrites; };
    for (int line = 0; line < 20; ++line)
        rich.Append(clBlue, 10, 0, QStringLiteral("line %1\r\n").arg(line));
    EXPECT_EQ(rewrites, 0);
    ASSERT_EQ(rich.Edit->Lines()->Count(), 20);
    EXPECT_EQ(rich.Edit->Lines()->Strings(19), "line 19");
    // Count and Strings are two reads but cost one refill: the first brings the list up to date,
    // and the second finds nothing new.
    EXPECT_EQ(rewrites, 1);
    // Lines changed through the list still rewrite the text and keep the others' format.
    rich.Edit->Lines()->Delete(0);
    EXPECT_TRUE(rich.Edit->Editor()->toPlainText().startsWith("line 1\n"));
    rich.Append(clRed, 10, 0, "tail");
    EXPECT_EQ(rich.Edit->Lines()->Count(), 20);
    EXPECT_EQ(rich.Edit->Lines()->Strings(19), "tail");
    EXPECT_EQ(rich.FormatAt(rich.Find("line 1")).foreground().color(), QColor(0, 0, 255));
}

TEST(RichEdit, ReadOnlyRefusesTypingAndFontAndColourReachTheEditor)
{
    TRichFixture rich;
    rich.Edit->SetReadOnly(true);
    rich.Edit->Editor()->setFocus();
    QTest::keyClicks(rich.Edit->Editor(), "abc");
    EXPECT_EQ(rich.Edit->GetTextLen(), 0);
    rich.Edit->SetColor(clBlack);
    // Base is the palette role Qt paints an editor's background with, so this is where the
    // control's colour has to arrive.
    EXPECT_EQ(rich.Edit->Editor()->palette().color(QPalette::Base), QColor(0, 0, 0));
    rich.Edit->Font()->SetName("Courier New");
    EXPECT_EQ(rich.Edit->Editor()->font().family(), "Courier New");
    EXPECT_EQ(rich.Edit->DefAttributes()->Name(), "Courier New");
}

TEST(RichEdit, TheEditorsKeysAndFocusRaiseTheControlsEvents)
{
    TRichFixture rich;
    QStringList log;
    rich.Edit->OnEnter = [&](TObject*) { log << "enter"; };
    // The keys are virtual key codes, which do not tell upper from lower case: "a" arrives as 65,
    // "1" as 49 and "b" as 66.
    rich.Edit->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { log << QStringLiteral("down %1").arg(key); };
    rich.Edit->OnKeyPress = [&](TObject*, QChar& key) {
        // Digits are refused, letters pass.
        if (key.isDigit())
            key = QChar();
    };
    // Qt gives a widget the focus only in the active window, so without this OnEnter might not
    // run.
    QApplication::setActiveWindow(rich.Host.get());
    rich.Edit->SetFocus();
    QTest::keyClicks(rich.Edit->Editor(), "a1b");
    EXPECT_EQ(rich.Edit->Text(), "ab");
    // The refused digit still has its "down 49": OnKeyDown runs before OnKeyPress, and clearing
    // the character stops the input but not the earlier event.
    EXPECT_EQ(log, QStringList({"enter", "down 65", "down 49", "down 66"}));
}

// ---------------------------------------------------------------------------------------
// List view
// ---------------------------------------------------------------------------------------

struct TListFixture {
    std::unique_ptr<TWinControl> Host = MakeHost();
    TListView* View = nullptr;
    TListFixture()
    {
        View = new TListView(Host.get());
        View->SetParent(Host.get());
        View->SetBounds(0, 0, 300, 200);
        View->SetViewStyle(vsReport);
        View->SetRowSelect(true);
        View->SetReadOnly(true);
        // The widths add up to 230, so both columns fit in the view's 300.
        for (const auto& [caption, width] : {std::pair{"Port", 80}, std::pair{"Device", 150}}) {
            TListColumn* column = View->Columns()->Add();
            column->SetCaption(caption);
            column->SetWidth(width);
        }
        // The first string of a row is the caption, shown in column 0. The second is sub-item 0,
        // shown in column 1.
        const char* rows[][2] = {{"/dev/ttyUSB0", "FT232R"}, {"/dev/ttyUSB1", "CH340"}, {"/dev/ttyACM0", "Uno"}};
        for (const auto& row : rows) {
            TListItem* item = View->Items()->Add();
            item->SetCaption(row[0]);
            item->SubItems()->Add(row[1]);
        }
        QApplication::processEvents();
    }
    QPoint RowCenter(int row) const
    {
        // visualItemRect answers in viewport coordinates, so a click at this point must be sent to
        // the tree's viewport and not to the tree itself.
        QTreeWidget* tree = View->TreeWidget();
        return tree->visualItemRect(tree->topLevelItem(row)).center();
    }
};

TEST(ListView, RowsShowCaptionsAndSubItemsUnderTheColumns)
{
    TListFixture list;
    QTreeWidget* tree = list.View->TreeWidget();
    EXPECT_FALSE(tree->isHeaderHidden());
    EXPECT_EQ(tree->headerItem()->text(1), "Device");
    EXPECT_EQ(tree->columnWidth(0), 80);
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "/dev/ttyUSB1");
    EXPECT_EQ(tree->topLevelItem(1)->text(1), "CH340");
    // Sub-item 0 belongs to column 1. The change goes through the string list alone and must still
    // reach the tree.
    list.View->Items()->Item(1)->SubItems()->SetStrings(0, "CH341");
    EXPECT_EQ(tree->topLevelItem(1)->text(1), "CH341");
    EXPECT_EQ(list.View->Items()->Item(2)->Index(), 2);
    EXPECT_EQ(list.View->Selected(), nullptr);
    EXPECT_EQ(list.View->ItemIndex(), -1);
    EXPECT_THROW(list.View->Items()->Item(3), EListError);
}

TEST(ListView, DoubleClickReportsTheRowAndSelectsIt)
{
    TListFixture list;
    // -2 is neither a row nor the -1 used for no selection, so a handler that never ran can be
    // told from one that found nothing selected.
    int reported = -2;
    list.View->OnDblClick = [&](TObject* sender) {
        EXPECT_EQ(sender, static_cast<TObject*>(list.View));
        reported = list.View->Selected() ? list.View->Selected()->Index() : -1;
    };
    QWidget* viewport = list.View->TreeWidget()->viewport();
    // A double click ends with its release, as the window system gives it.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, list.RowCenter(1));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, list.RowCenter(1));
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(list.View->ItemIndex(), 1);
    EXPECT_EQ(list.View->Selected()->Caption(), "/dev/ttyUSB1");
}

TEST(ListView, SelectionFromClicksAndCodeRaisesOnSelectItem)
{
    TListFixture list;
    QStringList log;
    // The handler asks the item for its index, so an item reported as deselected must still be in
    // the list at that moment.
    list.View->OnSelectItem = [&](TObject*, TListItem* item, bool selected) {
        log << QStringLiteral("%1 %2").arg(item->Index()).arg(selected ? "on" : "off");
    };
    QTest::mouseClick(list.View->TreeWidget()->viewport(), Qt::LeftButton, {}, list.RowCenter(0));
    EXPECT_EQ(list.View->ItemIndex(), 0);
    list.View->SetItemIndex(2);
    EXPECT_EQ(list.View->Selected(), list.View->Items()->Item(2));
    // Selecting from code raises the event as a click does, and the old row goes off before the
    // new one comes on. The log is checked before the deletions, which may raise events of their
    // own.
    EXPECT_EQ(log, QStringList({"0 on", "0 off", "2 on"}));
    // Deleting the selected row leaves no selection and no dangling item.
    list.View->Items()->Delete(2);
    EXPECT_EQ(list.View->Selected(), nullptr);
    EXPECT_EQ(list.View->Items()->Count(), 2);
    list.View->Items()->Clear();
    EXPECT_EQ(list.View->TreeWidget()->topLevelItemCount(), 0);
    EXPECT_EQ(list.View->ItemIndex(), -1);
}

TEST(ListView, OtherViewStylesHideTheHeaders)
{
    TListFixture list;
    // Only the headers go with the other style: the rows and their captions stay in the tree.
    list.View->SetViewStyle(vsList);
    EXPECT_TRUE(list.View->TreeWidget()->isHeaderHidden());
    EXPECT_EQ(list.View->TreeWidget()->topLevelItem(0)->text(0), "/dev/ttyUSB0");
}

// ---------------------------------------------------------------------------------------
// Registry
// ---------------------------------------------------------------------------------------

TEST(ComCtrlsRegistry, PublishedPropertiesSetByName)
{
    TListView view(nullptr);
    // An enumeration is set by the name of its value, and the getter then returns the value
    // itself.
    SetPropValue(&view, "ViewStyle", "vsReport");
    EXPECT_EQ(view.ViewStyle(), vsReport);
    TRichEdit rich(nullptr);
    SetPropValue(&rich, "ScrollBars", "ssBoth");
    SetPropValue(&rich, "ReadOnly", true);
    EXPECT_EQ(rich.ScrollBars(), ssBoth);
    EXPECT_TRUE(rich.ReadOnly());
    TPageControl pages(nullptr);
    TTabSheet sheet(nullptr);
    SetPropValue(&sheet, "Caption", "Log");
    // An object property travels in the QVariant as a TObject pointer, so the type has to be given
    // explicitly; the reading below unpacks it the same way.
    SetPropValue(&sheet, "PageControl", QVariant::fromValue<TObject*>(&pages));
    EXPECT_EQ(sheet.PageControl(), &pages);
    EXPECT_EQ(GetPropValue(&pages, "ActivePage").value<TObject*>(), &sheet);
    // The sheet leaves the page control while both still exist. Both are local objects without an
    // owner, so their destruction follows at the end of the scope.
    sheet.SetPageControl(nullptr);
    EXPECT_EQ(pages.PageCount(), 0);
}

} // namespace
