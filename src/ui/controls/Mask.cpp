// The masked edit: keys and clipboard applied to the mask, shown through a QLineEdit.
#include "ui/controls/Mask.h"

#include "platform/gdi/Gdi.h"
#include "platform/gui/EditCase.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QTimer>

#include <algorithm>

// Keeps a text, a cursor and a selection, and changes them from keys, mouse and clipboard. The
// text is in FMask when a mask is set and in FPlainText otherwise, so the edits branch on
// IsMasked. FSelStart and FSelLength hold the selection, and FAnchor the end that stays put while
// Shift extends it. User edits end in UserEdited, which shows the new state through UpdateDisplay
// and then raises OnChange. The QLineEdit child is created first, because the display, colour and
// placement methods use it.
TCustomMaskEdit::TCustomMaskEdit(TComponent* owner) : TWinControl(owner)
{
    FEdit = new QLineEdit(this);
    FEdit->setFocusPolicy(Qt::NoFocus);
    FEdit->setAttribute(Qt::WA_TransparentForMouseEvents);
    FEdit->setFrame(false); // the control draws the border
    setFocusPolicy(Qt::StrongFocus);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
    SetBounds(Left(), Top(), 121, 21);
    UpdateAppearance();
    UpdateDisplay();
}

TCustomMaskEdit::~TCustomMaskEdit() = default;

void TCustomMaskEdit::SetEditMask(const QString& value)
{
    // Read before the mask changes, since Text depends on whether a mask is set and on its save
    // field.
    const QString text = Text();
    FMask.SetEditMask(value);
    if (FMask.IsMasked())
        FMask.SetText(text);
    else
        FPlainText = text;
    FSelStart = FSelLength = FAnchor = 0;
    UpdateDisplay();
}

QString TCustomMaskEdit::Text() const
{
    return FMask.IsMasked() ? FMask.Text() : FPlainText;
}

void TCustomMaskEdit::SetPasswordChar(QChar value)
{
    FPasswordChar = value;
    UpdateDisplay();
}

void TCustomMaskEdit::SetCharCase(TEditCharCase value)
{
    if (FCharCase == value)
        return;
    // Set before SetText, which converts with FCharCase. SetText also clears Modified and raises
    // OnChange, so it runs only if the conversion alters the text.
    FCharCase = value;
    // A masked edit's positions hold digits only.
    if (!FMask.IsMasked() && ConvertCase(FPlainText, value) != FPlainText)
        SetText(FPlainText);
}

void TCustomMaskEdit::SetText(const QString& value)
{
    const QString text = ConvertCase(value, FCharCase);
    if (FMask.IsMasked())
        FMask.SetText(text);
    else
        FPlainText = FMaxLength > 0 ? text.left(FMaxLength) : text;
    FModified = false;
    // The new text may be shorter, so the cursor is pulled back to its end before the display and
    // OnChange use it.
    FSelStart = std::min(FSelStart, int(EditText().size()));
    FSelLength = 0;
    FAnchor = FSelStart;
    UpdateDisplay();
    if (OnChange)
        OnChange(this);
}

QString TCustomMaskEdit::EditText() const
{
    return FMask.IsMasked() ? FMask.EditText() : FPlainText;
}

void TCustomMaskEdit::SetSelStart(int value)
{
    FSelStart = std::clamp(value, 0, int(EditText().size()));
    FSelLength = 0;
    FAnchor = FSelStart;
    UpdateDisplay();
}

// Cut to what lies after the start: with 5 characters and start 3, a length of 4 becomes 2. Set
// SelStart first, because it resets the length to 0.
void TCustomMaskEdit::SetSelLength(int value)
{
    FSelLength = std::clamp(value, 0, int(EditText().size()) - FSelStart);
    FAnchor = FSelStart;
    UpdateDisplay();
}

void TCustomMaskEdit::SelectAll()
{
    FSelStart = 0;
    FAnchor = 0;
    FSelLength = int(EditText().size());
    UpdateDisplay();
}

QString TCustomMaskEdit::SelText() const
{
    return EditText().mid(FSelStart, FSelLength);
}

TEditState TCustomMaskEdit::EditState() const
{
    TEditState state;
    state.ReadOnly = FReadOnly;
    state.Password = !FPasswordChar.isNull();
    state.TextLength = int(EditText().size());
    state.SelLength = FSelLength;
    return state;
}

void TCustomMaskEdit::RunEditCommand(TEditMenuCommand command)
{
    switch (command) {
    case emUndo: break;
    case emCut: CutToClipboard(); break;
    case emCopy: CopyToClipboard(); break;
    case emPaste: PasteFromClipboard(); break;
    case emDelete: ClearSelection(); break;
    case emSelectAll: SelectAll(); break;
    }
}

void TCustomMaskEdit::CopyToClipboard()
{
    if (EditCommandApplies(EditState(), emCopy))
        PlaceSelectionOnClipboard();
}

// Takes the selection from EditText, so a masked edit copies literals and blank characters as
// shown, whatever its save field says.
void TCustomMaskEdit::PlaceSelectionOnClipboard()
{
    QGuiApplication::clipboard()->setText(SelText());
}

void TCustomMaskEdit::CutToClipboard()
{
    if (!EditCommandApplies(EditState(), emCut))
        return;
    // Not through the overridable copy: a cut is no copy, and a derived copy that refuses
    // must not leave the text deleted without it on the clipboard.
    PlaceSelectionOnClipboard();
    ClearSelection();
}

void TCustomMaskEdit::ClearSelection()
{
    if (!EditCommandApplies(EditState(), emDelete))
        return;
    if (FMask.IsMasked())
        FMask.Clear(FSelStart, FSelLength);
    else
        FPlainText.remove(FSelStart, FSelLength);
    FSelLength = 0;
    FAnchor = FSelStart;
    UserEdited();
}

void TCustomMaskEdit::PreviewPaste(const QString& text, QString& resultText, int& selStart, int& selLength) const
{
    const QString line = ConvertCase(PastedLine(text), FCharCase);
    if (FMask.IsMasked()) {
        // The paste runs on a copy, so neither the text nor the cursor of this edit changes.
        TEditMaskText preview = FMask;
        const int cursor = preview.Paste(FSelStart, FSelLength, line);
        resultText = preview.Text();
        if (FSelLength > 0) {
            selStart = FSelStart;
            selLength = int(line.size());
        } else {
            selStart = cursor;
            selLength = 0;
        }
        return;
    }
    resultText = FPlainText;
    resultText.replace(FSelStart, FSelLength, line);
    if (FMaxLength > 0)
        resultText.truncate(FMaxLength);
    if (FSelLength > 0) {
        selStart = FSelStart;
        selLength = int(line.size());
    } else {
        selStart = FSelStart + int(line.size());
        selLength = 0;
    }
}

void TCustomMaskEdit::PasteFromClipboard()
{
    if (!EditCommandApplies(EditState(), emPaste))
        return;
    const QString text = QGuiApplication::clipboard()->text();
    const QString line = ConvertCase(PastedLine(text), FCharCase);
    if (FMask.IsMasked()) {
        FSelStart = FMask.Paste(FSelStart, FSelLength, line);
        FSelLength = 0;
        FAnchor = FSelStart;
    } else {
        InsertPlain(line);
    }
    UserEdited();
}

// Replaces the selection, or inserts at the cursor when the selection is empty. It neither marks
// the text modified nor raises OnChange, so KeyPress and PasteFromClipboard call UserEdited after
// it.
void TCustomMaskEdit::InsertPlain(const QString& text)
{
    FPlainText.replace(FSelStart, FSelLength, text);
    int inserted = int(text.size());
    if (FMaxLength > 0 && FPlainText.size() > FMaxLength) {
        inserted -= int(FPlainText.size()) - FMaxLength;
        FPlainText.truncate(FMaxLength);
    }
    FSelStart = std::clamp(FSelStart + std::max(inserted, 0), 0, int(FPlainText.size()));
    FSelLength = 0;
    FAnchor = FSelStart;
}

void TCustomMaskEdit::ValidateEdit()
{
    if (!FMask.IsMasked() || !FModified)
        return;
    const int wrong = FMask.FirstInvalidPosition();
    if (wrong < 0)
        return;
    // The focus is leaving now; it comes back once the change of focus has ended.
    QPointer<TCustomMaskEdit> self(this);
    QTimer::singleShot(0, this, [self, wrong]() {
        if (!self || !self->CanFocus())
            return;
        // SetFocus can bring CMEnter, which selects the whole text when AutoSelect is on; setting
        // the cursor afterwards leaves it on the blank position.
        self->SetFocus();
        self->SetSelStart(wrong);
    });
    SetSelStart(wrong);
    ValidateError();
}

void TCustomMaskEdit::MoveCursor(int position, bool extend)
{
    position = std::clamp(position, 0, int(EditText().size()));
    if (!extend)
        FAnchor = position;
    // With the anchor at 3, Shift+Left gives start 2 and length 1; a second one gives start 1 and
    // length 2.
    FSelStart = std::min(FAnchor, position);
    FSelLength = std::abs(position - FAnchor);
    UpdateDisplay();
}

void TCustomMaskEdit::KeyDown(WORD& key, TShiftState shift)
{
    TWinControl::KeyDown(key, shift);
    // Shift+Delete, Ctrl+Insert and Shift+Insert are the clipboard's, not editing keys.
    if (TEditMenuCommand command; ClipboardKeyCommand(key, shift, command)) {
        key = 0;
        RunEditCommand(command);
        return;
    }
    const bool extend = shift & ssShift;
    // The moving end is the one opposite the anchor: extended from 2 to 5 it is start 2 plus
    // length 3, and from 5 back to 2 it is the start itself.
    const int cursor = FSelStart + (FAnchor == FSelStart ? FSelLength : 0);
    switch (key) {
    case VK_LEFT: MoveCursor(cursor - 1, extend); key = 0; break;
    case VK_RIGHT: MoveCursor(cursor + 1, extend); key = 0; break;
    case VK_HOME: MoveCursor(0, extend); key = 0; break;
    case VK_END: MoveCursor(int(EditText().size()), extend); key = 0; break;
    case VK_DELETE:
    case VK_BACK:
        if (FReadOnly)
            break;
        if (FSelLength > 0) {
            key = 0;
            ClearSelection();
            break;
        }
        if (key == VK_BACK) {
            if (FMask.IsMasked())
                FSelStart = FMask.Backspace(FSelStart);
            else if (FSelStart > 0)
                FPlainText.remove(--FSelStart, 1);
        } else if (FMask.IsMasked()) {
            // Delete on the '/' of "00/00" blanks position 3 and leaves the cursor at 2. With no
            // slot ahead, NextInputPosition gives Length and Clear has nothing to blank.
            FMask.Clear(FMask.NextInputPosition(FSelStart), 1);
        } else {
            FPlainText.remove(FSelStart, 1);
        }
        FSelLength = 0;
        FAnchor = FSelStart;
        key = 0;
        UserEdited();
        break;
    default: break;
    }
}

void TCustomMaskEdit::KeyPress(QChar& key)
{
    TWinControl::KeyPress(key);
    const ushort code = key.unicode();
    if (code == 0)
        return;
    if (code == 3) { // Ctrl+C
        CopyToClipboard();
        key = QChar();
        return;
    }
    if (code == 0x16) { // Ctrl+V
        PasteFromClipboard();
        key = QChar();
        return;
    }
    if (code == 0x18) { // Ctrl+X
        CutToClipboard();
        key = QChar();
        return;
    }
    // Copy is handled above this test, so it still works when read-only. Other control characters
    // go back in key unchanged; Backspace is done in KeyDown.
    if (code < 0x20 || FReadOnly) {
        return;
    }
    if (FCharCase == ecUpperCase)
        key = key.toUpper();
    else if (FCharCase == ecLowerCase)
        key = key.toLower();
    if (FMask.IsMasked()) {
        // The selection is cleared and the character typed on a copy, so a refused character
        // leaves the selected text alone. Typing 9 over a fully selected 12/34 gives 9_/__ with
        // the cursor at 1.
        TEditMaskText attempt = FMask;
        if (FSelLength > 0)
            attempt.Clear(FSelStart, FSelLength);
        const int next = attempt.TypeChar(FSelStart, key);
        if (next < 0) {
            key = QChar(); // refused by the mask
            return;
        }
        FMask = attempt;
        FSelStart = next;
        FSelLength = 0;
        FAnchor = next;
    } else {
        InsertPlain(QString(key));
    }
    key = QChar();
    UserEdited();
}

void TCustomMaskEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && CanFocus() && !Focused())
        SetFocus();
    // Done after SetFocus, since entering may select the whole text; the click then sets the
    // cursor.
    if (button == mbLeft)
        MoveCursor(FEdit->cursorPositionAt(FEdit->mapFrom(this, QPoint(x, y))), shift & ssShift);
    TWinControl::MouseDown(button, shift, x, y);
}

void TCustomMaskEdit::WMGetDlgCode(TMessage& message)
{
    // Asks for arrow keys and characters, which a dialog would otherwise take for navigation. Tab
    // is not asked for, so it can still move between controls.
    message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
}

void TCustomMaskEdit::CMEnter(TMessage& message)
{
    if (FAutoSelect)
        SelectAll();
    TWinControl::CMEnter(message);
}

void TCustomMaskEdit::CMExit(TMessage& message)
{
    // Validation does not stop the exit: ValidateEdit only queues the return of the focus, and the
    // base still runs.
    ValidateEdit();
    TWinControl::CMExit(message);
}

void TCustomMaskEdit::CMFontChanged(TMessage& message)
{
    TWinControl::CMFontChanged(message);
    UpdateAppearance();
    // A derived FormattingRect may depend on the font, so the child is placed again.
    PlaceDisplay();
}

void TCustomMaskEdit::CMColorChanged(TMessage& message)
{
    TWinControl::CMColorChanged(message);
    UpdateAppearance();
}

void TCustomMaskEdit::CMEnabledChanged(TMessage& message)
{
    TWinControl::CMEnabledChanged(message);
    FEdit->setEnabled(Enabled());
}

void TCustomMaskEdit::resizeEvent(QResizeEvent* event)
{
    TWinControl::resizeEvent(event);
    PlaceDisplay();
}

void TCustomMaskEdit::SetBorderStyle(TBorderStyle value)
{
    if (FBorderStyle == value)
        return;
    FBorderStyle = value;
    PlaceDisplay();
    Invalidate();
}

void TCustomMaskEdit::SetCtl3D(bool value)
{
    if (FCtl3D == value)
        return;
    FCtl3D = value;
    PlaceDisplay();
    Invalidate();
}

int TCustomMaskEdit::BorderWidth() const
{
    if (FBorderStyle != bsSingle)
        return 0;
    return FCtl3D ? 2 : 1;
}

// At the initial 121 by 21 with a 2-pixel border this is 117 by 17. The lower bound of 0 covers a
// control smaller than its border.
TRect TCustomMaskEdit::EditClientRect() const
{
    const int border = BorderWidth();
    return TRect(0, 0, std::max(0, width() - 2 * border), std::max(0, height() - 2 * border));
}

TRect TCustomMaskEdit::FormattingRect() const
{
    return EditClientRect();
}

void TCustomMaskEdit::PlaceDisplay()
{
    const int border = BorderWidth();
    const TRect rect = FormattingRect();
    // The rectangle is measured from inside the border, so the border is added to get widget
    // coordinates: 0, 0 becomes 2, 2 with Ctl3D.
    FEdit->setGeometry(border + rect.Left, border + rect.Top, std::max(0, rect.Right - rect.Left),
                       std::max(0, rect.Bottom - rect.Top));
}

void TCustomMaskEdit::PaintWindow(HDC dc)
{
    TRect rect(0, 0, width(), height());
    if (FBorderStyle != bsSingle)
        return;
    if (FCtl3D) {
        DrawEdge(dc, rect, EDGE_SUNKEN, BF_RECT);
        return;
    }
    // FrameRect draws one pixel wide, matching BorderWidth; the brush is created here and has to
    // be deleted here.
    HBRUSH brush = CreateSolidBrush(ColorToColorRef(clWindowFrame));
    FrameRect(dc, rect, brush);
    DeleteObject(brush);
}

// SetModified is virtual, so a derived class can follow user edits. The display is updated before
// OnChange, so a handler finds text, cursor and display in step.
void TCustomMaskEdit::UserEdited()
{
    SetModified(true);
    UpdateDisplay();
    if (OnChange)
        OnChange(this);
}

void TCustomMaskEdit::UpdateDisplay()
{
    const QString text = FPasswordChar.isNull() ? EditText() : QString(EditText().size(), FPasswordChar);
    // setText moves the child's cursor to the end and drops its selection, so both are set after
    // it.
    if (FEdit->text() != text)
        FEdit->setText(text);
    if (FSelLength > 0)
        FEdit->setSelection(FSelStart, FSelLength);
    else
        FEdit->setCursorPosition(FSelStart);
}

void TCustomMaskEdit::UpdateAppearance()
{
    QPalette palette = FEdit->palette();
    palette.setColor(QPalette::Base, QtColorOf(Color()));
    palette.setColor(QPalette::Text, QtColorOf(Font()->Color()));
    FEdit->setPalette(palette);
    FEdit->setFont(QtFontOf(Font()));
}
