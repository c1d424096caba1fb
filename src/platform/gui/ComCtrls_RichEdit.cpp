// The rich edit over a QTextEdit: lines kept in step with the text, the selection and the
// character formats of the selection.
#include "platform/gui/ComCtrls.h"

#include "platform/gui/RtfReader.h"
#include "platform/gui/StdCtrlsQt.h"
#include "platform/rtl/CodePage.h"

#include "platform/core/Application.h"
#include "platform/core/Properties.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Classes.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

namespace {

// The editor's text with CR LF, LF or CR line breaks as the document's block separators.
QString ToDocumentText(QString text)
{
    // CR LF has to go first; replacing the lone CR first would turn each CR LF into two line
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// Selected text with the document's paragraph separators as CR LF.
QString FromSelectionText(QString text)
{
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return text;
}

// Takes the red, green and blue parts only; alpha is dropped.
TColor ColorOfQt(const QColor& color)
{
    return TColor(RGB(color.red(), color.green(), color.blue()));
}

} // namespace

// ---------------------------------------------------------------------------------------
// TTextAttributes
// ---------------------------------------------------------------------------------------

TColor TTextAttributes::Color() const
{
    if (FType == atSelected) {
        const QTextCharFormat format = FRichEdit->FEdit->textCursor().charFormat();
        // A format holds only the properties set on the text. Without a colour of its own, the
        // text shows in the control's font colour, so that is the answer.
        if (format.hasProperty(QTextFormat::ForegroundBrush))
            return ColorOfQt(format.foreground().color());
    }
    return FRichEdit->Font()->Color();
}

void TTextAttributes::SetColor(TColor value)
{
    // The default attributes are the control's Font itself, so a change there applies to text that
    // has no format of its own.
    if (FType == atDefaultText) {
        FRichEdit->Font()->SetColor(value);
        return;
    }
    QTextCharFormat format;
    format.setForeground(QtColorOf(value));
    // Merging changes the foreground alone and keeps the other properties. With no selection it
    // sets the format for the text inserted next.
    FRichEdit->FEdit->mergeCurrentCharFormat(format);
}

int TTextAttributes::Size() const
{
    if (FType == atSelected) {
        const QTextCharFormat format = FRichEdit->FEdit->textCursor().charFormat();
        // Point sizes can be fractional and are rounded to whole numbers, halves to the even
        // neighbour in the default rounding mode: 10.5 reads as 10 and 11.5 as 12.
        if (format.hasProperty(QTextFormat::FontPointSize))
            return int(std::nearbyint(format.fontPointSize()));
    }
    return FRichEdit->Font()->Size();
}

void TTextAttributes::SetSize(int value)
{
    // Zero and negative sizes are ignored, so the present size stays.
    if (value <= 0)
        return;
    if (FType == atDefaultText) {
        FRichEdit->Font()->SetSize(value);
        return;
    }
    QTextCharFormat format;
    format.setFontPointSize(value);
    FRichEdit->FEdit->mergeCurrentCharFormat(format);
}

// Each of the four styles is decided separately: a property present in the format wins, even when
// it says off, and a missing one falls back to the control's font. In a control with a bold font,
// text with only italic set reads as bold and italic.
TFontStyles TTextAttributes::Style() const
{
    if (FType == atDefaultText)
        return FRichEdit->Font()->Style();
    const QTextCharFormat format = FRichEdit->FEdit->textCursor().charFormat();
    const TFontStyles base = FRichEdit->Font()->Style();
    TFontStyles styles = 0;
    const bool bold = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() >= QFont::Bold
                                                                   : HasFontStyle(base, fsBold);
    const bool italic = format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : HasFontStyle(base, fsItalic);
    const bool underline =
        format.hasProperty(QTextFormat::TextUnderlineStyle) ? format.fontUnderline() : HasFontStyle(base, fsUnderline);
    const bool strikeOut =
        format.hasProperty(QTextFormat::FontStrikeOut) ? format.fontStrikeOut() : HasFontStyle(base, fsStrikeOut);
    if (bold)
        styles |= FontStyleBit(fsBold);
    if (italic)
        styles |= FontStyleBit(fsItalic);
    if (underline)
        styles |= FontStyleBit(fsUnderline);
    if (strikeOut)
        styles |= FontStyleBit(fsStrikeOut);
    return styles;
}

void TTextAttributes::SetStyle(TFontStyles value)
{
    if (FType == atDefaultText) {
        FRichEdit->Font()->SetStyle(value);
        return;
    }
    QTextCharFormat format;
    // All four properties are written, the switched-off ones too. Leaving one out would let
    // Style() and the display fall back to the control's font, so bold could not be removed from
    // text under a bold default font.
    format.setFontWeight(HasFontStyle(value, fsBold) ? QFont::Bold : QFont::Normal);
    format.setFontItalic(HasFontStyle(value, fsItalic));
    format.setFontUnderline(HasFontStyle(value, fsUnderline));
    format.setFontStrikeOut(HasFontStyle(value, fsStrikeOut));
    FRichEdit->FEdit->mergeCurrentCharFormat(format);
}

QString TTextAttributes::Name() const
{
    if (FType == atSelected) {
        const QTextCharFormat format = FRichEdit->FEdit->textCursor().charFormat();
        if (format.hasProperty(QTextFormat::FontFamilies)) {
            // The format can hold a list of families; the first one counts as the name, and an
            // empty list falls back to the control's font.
            const QStringList families = format.fontFamilies().toStringList();
            if (!families.isEmpty())
                return families.front();
        }
    }
    return FRichEdit->Font()->Name();
}

void TTextAttributes::SetName(const QString& value)
{
    // An empty name is ignored, so the present font family stays.
    if (value.isEmpty())
        return;
    if (FType == atDefaultText) {
        FRichEdit->Font()->SetName(value);
        return;
    }
    QTextCharFormat format;
    format.setFontFamilies({value});
    FRichEdit->FEdit->mergeCurrentCharFormat(format);
}

// Copies through the setters, so the values land on the control's font or on the selection
// according to this object's own FType, whatever the source is. An empty name or a size of zero or
// less in the source leaves that attribute as it was. Sources of other types go to the base class.
void TTextAttributes::Assign(const TPersistent* source)
{
    if (const auto* attributes = dynamic_cast<const TTextAttributes*>(source)) {
        SetName(attributes->Name());
        SetSize(attributes->Size());
        SetStyle(attributes->Style());
        SetColor(attributes->Color());
        return;
    }
    if (const auto* font = dynamic_cast<const TFont*>(source)) {
        SetName(font->Name());
        SetSize(font->Size());
        SetStyle(font->Style());
        SetColor(font->Color());
        return;
    }
    TPersistent::Assign(source);
}

// ---------------------------------------------------------------------------------------
// TRichEdit
// ---------------------------------------------------------------------------------------

TRichEdit::TRichEdit(TComponent* owner)
    : TWinControl(owner), FLines(std::make_unique<TStringList>()),
      FSelAttributes(std::make_unique<TTextAttributes>(this, atSelected)),
      FDefAttributes(std::make_unique<TTextAttributes>(this, atDefaultText))
{
    // The editor comes first because the handlers, ApplyFont and ApplyColors use FEdit without a
    // null check. It is a child widget, so Qt deletes it with this control.
    FEdit = new QTextEdit(this);
    FEdit->setAcceptRichText(false);
    FEdit->setFrameShape(QFrame::StyledPanel);
    FEdit->setFrameShadow(QFrame::Sunken);
    FEdit->setLineWrapMode(QTextEdit::WidgetWidth);
    FEdit->setTabChangesFocus(true);
    FEdit->installEventFilter(this);
    setFocusProxy(FEdit);
    setFocusPolicy(Qt::StrongFocus);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
    // Two directions are wired here: an edit of the string list goes to the document through
    // LinesChanged, and a change of the document goes to DocumentChanged, which marks the lines as
    // stale. FSyncing keeps one from setting off the other.
    FLines->OnChange = [this](TStrings*) { LinesChanged(); };
    QObject::connect(FEdit->document(), &QTextDocument::contentsChanged, this,
                     [this] { Application->GuardedCall([this] { DocumentChanged(); }); });
    QObject::connect(FEdit, &QTextEdit::selectionChanged, this,
                     [this] { Application->GuardedCall([this] { ApplyColors(); }); });
    SetBounds(Left(), Top(), 185, 89);
    SetScrollBars(ssNone);
    ApplyFont();
    ApplyColors();
}

TRichEdit::~TRichEdit()
{
    // The editor's signals must not reach a half-destroyed control.
    FEdit->document()->disconnect(this);
    FEdit->disconnect(this);
    FLines->OnChange = nullptr;
}

// Brings the string list up to date on demand. Code that edits the lines should call this anew
// after the document may have changed, since LinesChanged works out its edit from FKnownLines and
// needs that copy to match the document.
TStringList* TRichEdit::Lines() const
{
    if (FLinesStale && !FSyncing) {
        // Filling the list can fire its OnChange; with the flag set, LinesChanged returns at once
        // and does not write the same text back to the document.
        FSyncing = true;
        FLines->SetText(FEdit->toPlainText());
        // The copy LinesChanged compares the next edit of the list with.
        FKnownLines = FLines->ToStringList();
        FLinesStale = false;
        FSyncing = false;
    }
    return FLines.get();
}

QString TRichEdit::Text() const
{
    QString text = FEdit->toPlainText();
    // The document gives one LF for each line break and callers get CR LF, so this string can be
    // longer than GetTextLen(): "ab" and "c" on two lines make 5 characters here and 4 there.
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

void TRichEdit::SetText(const QString& value)
{
    FEdit->setPlainText(ToDocumentText(value));
}

void TRichEdit::LoadDocument(const QByteArray& data)
{
    std::vector<TRtfRun> runs;
    // Data that cannot be read as RTF is loaded as plain text. UTF-8 is tried first, as bytes in
    // another encoding rarely form valid UTF-8; the ANSI code page takes the rest.
    if (!ReadRtf(data, runs)) {
        FEdit->setPlainText(IsValidUtf8(data) ? StringFromUtf8(data) : StringFromAnsi(data));
        return;
    }
    FEdit->clear();
    QTextCursor cursor(FEdit->document());
    // The edit block joins the insertions of all runs into one change of the document and one undo
    // step.
    cursor.beginEditBlock();
    for (const TRtfRun& run : runs) {
        // Only bold and italic are taken from a run. Font name, size and colour stay unset, so
        // they come from the control's font.
        QTextCharFormat format;
        format.setFontWeight(run.Bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(run.Italic);
        cursor.insertText(run.Text, format);
    }
    cursor.endEditBlock();
}

void TRichEdit::Clear()
{
    FEdit->clear();
}

int TRichEdit::GetTextLen() const
{
    // A QTextDocument counts a closing paragraph separator even when empty; it is left out here. A
    // line break counts as one character, the same unit SelStart, SelLength and EM_SETSEL use.
    return FEdit->document()->characterCount() - 1;
}

void TRichEdit::SetReadOnly(bool value)
{
    FReadOnly = value;
    FEdit->setReadOnly(value);
}

void TRichEdit::SetScrollBars(TScrollStyle value)
{
    FScrollBars = value;
    const bool horizontal = value == ssHorizontal || value == ssBoth;
    const bool vertical = value == ssVertical || value == ssBoth;
    // An enabled bar appears only when the text needs it; the other one stays hidden.
    FEdit->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    FEdit->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TRichEdit::SetWordWrap(bool value)
{
    FWordWrap = value;
    FEdit->setLineWrapMode(value ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void TRichEdit::SetHideSelection(bool value)
{
    FHideSelection = value;
    // The option shows only on a selection: with none (the caret put at the end of a log
    // and scrolled into view, say) the palette stays, and a selection made later gets the
    // colours from the selection-changed hook.
    if (FEdit->textCursor().hasSelection())
        ApplyColors();
}

int TRichEdit::SelStart() const
{
    // The lower end of the selection, whichever end the caret is at.
    return FEdit->textCursor().selectionStart();
}

void TRichEdit::SetSelStart(int value)
{
    QTextCursor cursor = FEdit->textCursor();
    // Moves the caret without keeping the anchor, so a selection is dropped. To select a range,
    // set the start first and the length after it.
    cursor.setPosition(std::clamp(value, 0, GetTextLen()));
    FEdit->setTextCursor(cursor);
}

int TRichEdit::SelLength() const
{
    const QTextCursor cursor = FEdit->textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void TRichEdit::SetSelLength(int value)
{
    QTextCursor cursor = FEdit->textCursor();
    const int start = cursor.selectionStart();
    // The end stops at the end of the text: with 10 characters and a start of 7, a length of 5
    // selects 3. A negative length counts as 0.
    const int end = std::clamp(start + std::max(value, 0), 0, GetTextLen());
    if (end == start && !cursor.hasSelection())
        return; // keeps the format chosen for the next insertion
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // textCursor() returns a copy, so the new selection takes effect only when it is handed back.
    FEdit->setTextCursor(cursor);
}

void TRichEdit::SelectAll()
{
    FEdit->selectAll();
}

QString TRichEdit::SelText() const
{
    return FromSelectionText(FEdit->textCursor().selectedText());
}

void TRichEdit::SetSelText(const QString& value)
{
    // The editor's own cursor carries the format SelAttributes set for this insertion.
    QTextCursor cursor = FEdit->textCursor();
    // Replaces the selected text, or inserts at the caret when nothing is selected. Handing the
    // cursor back leaves the caret after the new text.
    cursor.insertText(ToDocumentText(value));
    FEdit->setTextCursor(cursor);
}

bool TRichEdit::CanUndo() const
{
    return FEdit->document()->isUndoAvailable();
}

TEditState TRichEdit::EditState() const
{
    return EditorState(FEdit);
}

void TRichEdit::RunEditCommand(TEditMenuCommand command)
{
    RunEditorCommand(FEdit, command);
}

void TRichEdit::Dispatch(TMessage& message)
{
    switch (message.Msg) {
    case EM_SCROLLCARET:
        FEdit->ensureCursorVisible();
        message.Result = 1;
        break;
    case EM_SETSEL: {
        const int length = GetTextLen();
        // Converted through a signed type, so that a start of -1 arrives as a negative number.
        const int start = int(qintptr(message.WParam));
        const int end = int(message.LParam);
        QTextCursor cursor = FEdit->textCursor();
        // A negative start removes the selection and leaves the caret where it is.
        if (start < 0) {
            cursor.clearSelection();
        } else {
            const int anchor = std::min(start, length);
            // A negative end means the end of the text, so 0 and -1 select everything. Other
            // values are limited: with 10 characters, 8 and 50 select from 8 to 10. The end may
            // lie before the start; 6 and 2 select the same text as 2 and 6, with the caret at 2.
            const int position = end < 0 ? length : std::clamp(end, 0, length);
            cursor.setPosition(anchor);
            cursor.setPosition(position, QTextCursor::KeepAnchor);
        }
        FEdit->setTextCursor(cursor);
        message.Result = 1;
        break;
    }
    case WM_GETTEXTLENGTH: message.Result = GetTextLen(); break;
    default: TWinControl::Dispatch(message); break;
    }
}

void TRichEdit::DocumentChanged()
{
    // Copying the whole text into the lines on every insertion would make each line added
    // to a log cost as much as the log: the lines catch up when Lines() is next asked for.
    if (!FSyncing)
        FLinesStale = true;
    // Runs for changes made through Lines as well as for typing, and also when only formatting
    // changes, since contentsChanged reports that too.
    if (OnChange)
        OnChange(this);
}

// Carries an edit of the string list to the document. It compares the list with FKnownLines, finds
// the one stretch of lines that differs and replaces just that stretch through a cursor.
void TRichEdit::LinesChanged()
{
    if (FSyncing)
        return;
    // The cursor edits below fire DocumentChanged; with the flag set it does not mark the lines
    // stale, as they already hold the new text. The scope object resets the flag on each way out,
    // early returns and exceptions included.
    FSyncing = true;
    struct TSyncScope {
        bool& Flag;
        ~TSyncScope() { Flag = false; }
    } scope{FSyncing};
    const QStringList before = FKnownLines;
    const QStringList after = FLines->ToStringList();
    FKnownLines = after;
    // Replace only the lines between the common head and the common tail, so the other
    // lines keep their formatting.
    const int oldCount = int(before.size());
    const int newCount = int(after.size());
    int head = 0;
    while (head < oldCount && head < newCount && before[head] == after[head])
        ++head;
    // The tail may use only lines the head has not taken, or a repeated line would be counted
    // twice. Going from a, a to a, the head takes one line and the tail none, so the second line
    // is removed.
    int tail = 0;
    while (tail < oldCount - head && tail < newCount - head
           && before[oldCount - 1 - tail] == after[newCount - 1 - tail])
        ++tail;
    // The head covers both lists, so nothing differs and the document stays untouched.
    if (head == oldCount && head == newCount)
        return;
    if (newCount == 0) {
        FEdit->clear();
        return;
    }
    // Where each old line starts in the document (one separator per line break).
    std::vector<int> start(size_t(oldCount) + 1, 0);
    // Lines "ab" and "c" give starts 0, 3 and 5. The last entry lies one past the end of the text,
    // as the last line has no break after it; this is why 1 is taken off it below.
    for (int i = 0; i < oldCount; ++i)
        start[size_t(i) + 1] = start[size_t(i)] + int(before[i].size()) + 1;
    // The new lines between head and tail; empty when lines were only removed.
    const QStringList inserted = after.mid(head, newCount - tail - head);
    QTextCursor cursor(FEdit->document());
    const int documentEnd = GetTextLen();
    if (tail > 0) {
        // The changed lines end before a kept line: replace whole lines with their breaks.
        cursor.setPosition(start[size_t(head)]);
        cursor.setPosition(start[size_t(oldCount - tail)], QTextCursor::KeepAnchor);
        // Changing a, b, c to a, x, c selects positions 2 to 4, which is b with its break, and
        // puts x with a break there. The added break keeps the kept line c on a line of its own.
        cursor.insertText(inserted.isEmpty() ? QString() : inserted.join(u'\n') + u'\n');
    } else if (head < oldCount) {
        // The changed lines run to the end: replace them up to the last line's end.
        const int from = inserted.isEmpty() && head > 0 ? start[size_t(head)] - 1 : start[size_t(head)];
        // When the last lines are removed, the selection starts one position earlier, to take the
        // break before them too. Going from a, b to a removes positions 1 to 3; starting at 2
        // would leave an empty line. The limits keep the positions inside the document, since
        // QTextCursor refuses others.
        cursor.setPosition(std::min(from, documentEnd));
        cursor.setPosition(std::min(start[size_t(oldCount)] - 1, documentEnd), QTextCursor::KeepAnchor);
        cursor.insertText(inserted.join(u'\n'));
    } else {
        // Lines appended after the last one.
        const int at = oldCount > 0 ? std::min(start[size_t(oldCount)] - 1, documentEnd) : 0;
        cursor.setPosition(at);
        // The break goes in front because the old last line has none: adding c after a and b
        // inserts a break and c at position 3. The first lines of an empty list need no break.
        cursor.insertText((oldCount > 0 ? QStringLiteral("\n") : QString()) + inserted.join(u'\n'));
    }
}

void TRichEdit::ApplyFont()
{
    // A new default font lays the whole text out again: set it only when it differs.
    const QFont font = QtFontOf(Font());
    // Both fonts are kept equal: the widget's own and the default the document uses for text
    // without a font in its format.
    if (FEdit->font() != font)
        FEdit->setFont(font);
    if (FEdit->document()->defaultFont() != font)
        FEdit->document()->setDefaultFont(font);
}

void TRichEdit::ApplyColors()
{
    QPalette palette = FEdit->palette();
    const QColor base = QtColorOf(Color());
    const QColor text = QtColorOf(Font()->Color());
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    // Hidden, the selection of an editor without focus shows in the text's own colours.
    if (FHideSelection) {
        palette.setColor(QPalette::Inactive, QPalette::Highlight, base);
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
    } else {
        palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         palette.color(QPalette::Active, QPalette::HighlightedText));
    }
    // A palette change repaints the editor and its scroll bars.
    const QPalette& current = FEdit->palette();
    // Comparing palettes covers the colours only. The resolve mask tells which of them were set
    // here and which are inherited, so a difference there has to be applied too.
    if (palette != current || palette.resolveMask() != current.resolveMask())
        FEdit->setPalette(palette);
}

void TRichEdit::CMFontChanged(TMessage& message)
{
    TWinControl::CMFontChanged(message);
    ApplyFont();
    // The text colour is part of the font, so a font change has to refresh the palette as well.
    ApplyColors();
}

void TRichEdit::CMColorChanged(TMessage& message)
{
    TWinControl::CMColorChanged(message);
    ApplyColors();
}

void TRichEdit::CMEnabledChanged(TMessage& message)
{
    TWinControl::CMEnabledChanged(message);
    // Enabled() is read after the base class has handled the message, so the editor takes on the
    // resulting state.
    FEdit->setEnabled(Enabled());
}

bool TRichEdit::eventFilter(QObject* watched, QEvent* event)
{
    bool handled = false;
    // The editor's events are offered to TranslateInnerWidgetEvent first, on behalf of this
    // control. Those it does not handle go on to the base class.
    if (watched == FEdit)
        Application->GuardedCall([&] { handled = TranslateInnerWidgetEvent(this, event); });
    return handled || TWinControl::eventFilter(watched, event);
}

void TRichEdit::resizeEvent(QResizeEvent* event)
{
    TWinControl::resizeEvent(event);
    // The editor fills the whole control, so it has to follow each change of size.
    FEdit->setGeometry(0, 0, width(), height());
}

void RegisterRichEditClasses()
{
    // The WordWrap default of true goes with the WidgetWidth wrap mode set in the constructor;
    // change the two together.
    RegisterClass<TRichEdit, TWinControl>()
        .Component()
        .Color("Color", &TControl::Color, &TControl::SetColor)
        .Property("HideSelection", &TRichEdit::HideSelection, &TRichEdit::SetHideSelection)
        .Default(true)
        .Property("PlainText", &TRichEdit::PlainText, &TRichEdit::SetPlainText)
        .Default(false)
        .Property("ReadOnly", &TRichEdit::ReadOnly, &TRichEdit::SetReadOnly)
        .Default(false)
        .Enum("ScrollBars", "TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}, &TRichEdit::ScrollBars,
              &TRichEdit::SetScrollBars)
        .Property("WordWrap", &TRichEdit::WordWrap, &TRichEdit::SetWordWrap)
        .Default(true)
        .Event("OnChange", "TNotifyEvent", &TRichEdit::OnChange);
}
