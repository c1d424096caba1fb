// The text controls: edit, memo and combo box over their Qt widgets.
#include "platform/gui/StdCtrls.h"

#include "platform/core/Application.h"
#include "platform/gui/EditCase.h"
#include "platform/gui/StdCtrlsQt.h"
#include "platform/rtl/Classes.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStylePainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>

namespace {

// Converts the text of a line edit to upper or lower case as it is typed or set.
class TCaseValidator : public QValidator {
public:
    TCaseValidator(TEditCharCase charCase, QObject* parent) : QValidator(parent), FCharCase(charCase) {}
    // Rewrites input in place, and the line edit takes the converted text over. Nothing is ever
    // refused: the answer is Acceptable for each text, the empty one included.
    State validate(QString& input, int&) const override
    {
        if (FCharCase == ecUpperCase)
            input = input.toUpper();
        else if (FCharCase == ecLowerCase)
            input = input.toLower();
        return Acceptable;
    }

private:
    TEditCharCase FCharCase;
};

// Replaces the edit's validator by one for charCase, or by none for ecNormal. It deletes whatever
// validator was set before, so the edit must not carry one that belongs to somebody else. Null is
// allowed, for a combo box without a line edit.
void ApplyCharCase(QLineEdit* edit, TEditCharCase charCase)
{
    if (!edit)
        return;
    // setValidator does not delete the validator it replaces. The old one goes after the switch,
    // so the edit at no time points to a deleted object.
    const QValidator* old = edit->validator();
    edit->setValidator(charCase == ecNormal ? nullptr : new TCaseValidator(charCase, edit));
    delete old;
    if (charCase != ecNormal) {
        // Convert what is there already.
        const QString text = edit->text();
        // setText also clears the undo history and the modified flag and moves the cursor to the
        // end, even when the text was in the right case already.
        edit->setText(charCase == ecUpperCase ? text.toUpper() : text.toLower());
    }
}

} // namespace

QString ConvertCase(const QString& text, TEditCharCase charCase)
{
    return charCase == ecUpperCase ? text.toUpper() : charCase == ecLowerCase ? text.toLower() : text;
}

void SetBaseColor(QWidget* widget, TColor color)
{
    // Works on a copy of the palette and sets the Active and Inactive groups. The Disabled group
    // keeps its colour, so a disabled widget still looks disabled.
    QPalette palette = widget->palette();
    const QColor base = QtColorOf(color);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Base, base);
    widget->setPalette(palette);
}

namespace {

// QPlainTextEdit and QTextEdit share these calls without sharing a class.
template <class Editor> TEditState TextEditorState(const Editor* edit)
{
    const QTextCursor cursor = edit->textCursor();
    TEditState state;
    state.ReadOnly = edit->isReadOnly();
    state.CanUndo = edit->document()->isUndoAvailable();
    // characterCount includes the closing paragraph separator: an empty document counts 1 and
    // gives 0, "abc" counts 4 and gives 3.
    state.TextLength = edit->document()->characterCount() - 1;
    state.SelLength = cursor.selectionEnd() - cursor.selectionStart();
    return state;
}

// Deletes the selection: the line edit has a call of its own, the text editors go through
// their cursor.
void DeleteSelection(QLineEdit* edit)
{
    // Without a selection del() would take the character to the right of the cursor, so this
    // relies on there being one.
    edit->del();
}

template <class Editor> void DeleteSelection(Editor* edit)
{
    // textCursor returns a copy. Removing through it changes the document, and setting it back
    // makes the visible cursor follow.
    QTextCursor cursor = edit->textCursor();
    cursor.removeSelectedText();
    edit->setTextCursor(cursor);
}

// Runs command on any of the three editors. Their own calls change a read-only text too: the
// rule decides first.
template <class Editor> void RunAnyEditorCommand(Editor* edit, TEditMenuCommand command)
{
    // The state is read when the command runs, not when a menu opened, so a selection that has
    // gone in the meantime no longer counts.
    if (!EditCommandApplies(EditorState(edit), command))
        return;
    switch (command) {
    case emUndo: edit->undo(); break;
    case emCut: edit->cut(); break;
    case emCopy: edit->copy(); break;
    case emPaste: edit->paste(); break;
    case emDelete: DeleteSelection(edit); break;
    case emSelectAll: edit->selectAll(); break;
    }
}

} // namespace

TEditState EditorState(const QLineEdit* edit)
{
    TEditState state;
    state.ReadOnly = edit->isReadOnly();
    // Every echo mode other than Normal counts, including the one that shows nothing at all.
    state.Password = edit->echoMode() != QLineEdit::Normal;
    state.CanUndo = edit->isUndoAvailable();
    state.TextLength = int(edit->text().size());
    state.SelLength = int(edit->selectedText().size());
    return state;
}

TEditState EditorState(const QPlainTextEdit* edit)
{
    return TextEditorState(edit);
}

TEditState EditorState(const QTextEdit* edit)
{
    return TextEditorState(edit);
}

void RunEditorCommand(QLineEdit* edit, TEditMenuCommand command)
{
    RunAnyEditorCommand(edit, command);
}

void RunEditorCommand(QPlainTextEdit* edit, TEditMenuCommand command)
{
    RunAnyEditorCommand(edit, command);
}

void RunEditorCommand(QTextEdit* edit, TEditMenuCommand command)
{
    RunAnyEditorCommand(edit, command);
}

namespace {

// The text control a line edit of no control stands for: its edit menu and clipboard keys.
class TLineEditTextControl : public QObject, public IEditMenuTarget {
public:
    // As a child of the edit this object is deleted with it, so FEdit stays valid for as long as
    // events are filtered.
    explicit TLineEditTextControl(QLineEdit* edit) : QObject(edit), FEdit(edit) { edit->installEventFilter(this); }

    TEditState EditState() const override { return EditorState(FEdit); }
    void RunEditCommand(TEditMenuCommand command) override { RunEditorCommand(FEdit, command); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Stays false unless Filter returns true, so an event that was not used goes on to the
        // line edit.
        bool used = false;
        if (watched == FEdit)
            GuardedCall([&] { used = Filter(event); });
        return used;
    }

private:
    bool Filter(QEvent* event)
    {
        // A disabled line edit ignores the input itself, and Qt offers it to the parent.
        if (IsUserInputEvent(event) && !TakesUserInput(FEdit))
            return false;
        switch (event->type()) {
        case QEvent::ContextMenu: {
            // From the keyboard the keys below ask already.
            auto* request = static_cast<QContextMenuEvent*>(event);
            // A keyboard request is swallowed without a menu, because the key press below has
            // opened one; otherwise one key would bring two menus. Returning true also keeps the
            // line edit's own menu away.
            if (request->reason() != QContextMenuEvent::Keyboard)
                ShowEditMenu(FEdit, this, {request->globalPos().x(), request->globalPos().y()});
            return true;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (IsContextMenuKey(VirtualKeyFromQtKey(key->key(), key->modifiers()), ModifiersToShiftState(key->modifiers()))) {
                const QPoint corner = FEdit->mapToGlobal(QPoint(0, 0));
                ShowEditMenu(FEdit, this, {corner.x(), corner.y()});
                return true;
            }
            // A key that was not used goes on to the line edit as ordinary typing.
            return RunEditorClipboardKey(this, key);
        }
        default: return false;
        }
    }

    QLineEdit* FEdit;
};

} // namespace

void GiveEditMenuAndKeys(QLineEdit* edit)
{
    new TLineEditTextControl(edit);
}

Qt::Alignment QtAlignmentOf(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// ---------------------------------------------------------------------------------------
// TEdit
// ---------------------------------------------------------------------------------------

TEdit::TEdit(TComponent* owner) : TWidgetControl(owner)
{
    // UpdateAppearance writes to FEdit, so the widget is made before the setters that follow.
    FEdit = new QLineEdit;
    SetParentColor(false);
    SetColor(clWindow);
    SetBounds(Left(), Top(), 121, 21);
    SetWidget(FEdit);
    // textChanged comes for typing and for SetText alike, so OnChange reports both. TComboBox
    // connects textEdited instead and reports typing alone.
    QObject::connect(FEdit, &QLineEdit::textChanged, this, [this] { GuardedCall([this] { Change(); }); });
}

TEdit::~TEdit() = default;

void TEdit::SetPasswordChar(QChar value)
{
    FPasswordChar = value;
    // Only whether the character is null matters to the widget: with '*' the text is hidden behind
    // the mask sign of the Qt style, which need not be '*'.
    FEdit->setEchoMode(value.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

QString TEdit::Text() const
{
    return FEdit->text();
}

void TEdit::SetText(const QString& value)
{
    // The line edit raises textChanged only when the text differs.
    FEdit->setText(ConvertCase(value, FCharCase));
}

bool TEdit::ReadOnly() const
{
    return FEdit->isReadOnly();
}

void TEdit::SetReadOnly(bool value)
{
    FEdit->setReadOnly(value);
}

void TEdit::SetMaxLength(int value)
{
    // Zero stands for no limit and negative values become zero, so -5 gives 32767, the line edit's
    // own default, and 10 gives 10. A text longer than the new limit is cut.
    FMaxLength = std::max(0, value);
    FEdit->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
}

void TEdit::SetCharCase(TEditCharCase value)
{
    if (value == FCharCase)
        return;
    // Kept for SetText, which converts by itself; the validator set next takes care of typed text.
    FCharCase = value;
    ApplyCharCase(FEdit, value);
}

void TEdit::SetAlignment(TAlignment value)
{
    FAlignment = value;
    FEdit->setAlignment(QtAlignmentOf(value));
}

bool TEdit::Modified() const
{
    return FEdit->isModified();
}

void TEdit::SetModified(bool value)
{
    FEdit->setModified(value);
}

int TEdit::SelStart() const
{
    // selectionStart is -1 without a selection, so the cursor position stands in for it.
    return FEdit->hasSelectedText() ? FEdit->selectionStart() : FEdit->cursorPosition();
}

void TEdit::SetSelStart(int value)
{
    // Moving the cursor drops the selection, so a caller sets SelStart first and SelLength after
    // it.
    FEdit->setCursorPosition(std::clamp(value, 0, int(FEdit->text().size())));
}

int TEdit::SelLength() const
{
    return FEdit->hasSelectedText() ? int(FEdit->selectedText().size()) : 0;
}

void TEdit::SetSelLength(int value)
{
    const int start = SelStart();
    // The length is cut at the end of the text: in "abcdef" with start 4, a value of 10 selects 2
    // characters. Negative values select none.
    FEdit->setSelection(start, std::clamp(value, 0, int(FEdit->text().size()) - start));
}

void TEdit::SelectAll()
{
    FEdit->selectAll();
}

QString TEdit::SelText() const
{
    return FEdit->selectedText();
}

void TEdit::SetSelText(const QString& value)
{
    // insert replaces the selection, or inserts at the cursor when there is none. Maximum length
    // and character case still apply.
    FEdit->insert(value);
}

TEditState TEdit::EditState() const
{
    return EditorState(FEdit);
}

void TEdit::RunEditCommand(TEditMenuCommand command)
{
    RunEditorCommand(FEdit, command);
}

bool TEdit::CanUndo() const
{
    return FEdit->isUndoAvailable();
}

void TEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

void TEdit::CMEnter(TMessage& message)
{
    // Selects before the inherited handler, so a selection made by what that runs is not
    // overwritten.
    if (FAutoSelect)
        SelectAll();
    TWidgetControl::CMEnter(message);
}

void TEdit::WMGetDlgCode(TMessage& message)
{
    // Neither Tab nor all keys are claimed, so Return and Escape remain available to the form.
    message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
}

void TEdit::UpdateAppearance()
{
    TWidgetControl::UpdateAppearance();
    // Changes the palette as the inherited call has left it, so it has to follow that call.
    SetBaseColor(FEdit, Color());
}

// ---------------------------------------------------------------------------------------
// TMemo
// ---------------------------------------------------------------------------------------

TMemo::TMemo(TComponent* owner) : TWidgetControl(owner), FLines(std::make_unique<TStringList>())
{
    FEdit = new QPlainTextEdit;
    FEdit->setTabChangesFocus(true);
    SetParentColor(false);
    SetColor(clWindow);
    SetBounds(Left(), Top(), 185, 89);
    SetWidget(FEdit);
    // Sets the wrap mode too, as that depends on FWordWrap and the horizontal bar together.
    SetScrollBars(ssNone);
    // The text lives twice, in FLines and in the widget. LinesChanged carries it to the widget and
    // WidgetChanged back to the list, with FSyncing keeping one from answering the other.
    FLines->OnChange = [this](TStrings*) { LinesChanged(); };
    QObject::connect(FEdit, &QPlainTextEdit::textChanged, this, [this] { GuardedCall([this] { WidgetChanged(); }); });
}

TMemo::~TMemo()
{
    // Unhooked first, so that the list cannot call LinesChanged on a memo that is being destroyed.
    FLines->OnChange = nullptr;
}

TStrings* TMemo::Lines() const
{
    return FLines.get();
}

void TMemo::SetLines(const TStrings* value)
{
    // The list object itself stays, so a pointer from Lines() remains good. Null empties it.
    if (value)
        FLines->Assign(*value);
    else
        FLines->Clear();
}

QString TMemo::Text() const
{
    // The widget separates lines by a single line feed, callers get CR LF: "a", line feed, "b" is
    // returned as 4 characters, while EditState counts 3.
    QString text = FEdit->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void TMemo::SetText(const QString& value)
{
    QString text = value;
    // The pairs go first. If single carriage returns were replaced before them, each CR LF would
    // turn into two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Setting an equal text would still throw away the undo history and the cursor position.
    if (text != FEdit->toPlainText())
        FEdit->setPlainText(text);
    // Must follow setPlainText, which runs WidgetChanged at once, and that sets FModified when the
    // memo has the focus.
    FModified = false;
}

bool TMemo::ReadOnly() const
{
    return FEdit->isReadOnly();
}

void TMemo::SetReadOnly(bool value)
{
    FEdit->setReadOnly(value);
}

void TMemo::SetScrollBars(TScrollStyle value)
{
    FScrollBars = value;
    const bool horizontal = value == ssHorizontal || value == ssBoth;
    const bool vertical = value == ssVertical || value == ssBoth;
    FEdit->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    FEdit->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // A horizontal scroll bar means long lines stay whole.
    FEdit->setLineWrapMode(FWordWrap && !horizontal ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::SetWordWrap(bool value)
{
    FWordWrap = value;
    // Wrapping depends on both settings, so it is worked out again there: with FWordWrap set,
    // ssVertical wraps at the widget's width and ssBoth does not wrap.
    SetScrollBars(FScrollBars);
}

void TMemo::SetWantTabs(bool value)
{
    FWantTabs = value;
    // Qt's flag is the reverse of FWantTabs. WMGetDlgCode has to claim Tab as well, or the form
    // could use the key before the widget sees it.
    FEdit->setTabChangesFocus(!value);
}

TEditState TMemo::EditState() const
{
    return EditorState(FEdit);
}

void TMemo::RunEditCommand(TEditMenuCommand command)
{
    RunEditorCommand(FEdit, command);
}

bool TMemo::CanUndo() const
{
    return FEdit->document()->isUndoAvailable();
}

void TMemo::Change()
{
    if (OnChange)
        OnChange(this);
}

void TMemo::LinesChanged()
{
    // True while WidgetChanged is filling the list from the widget; writing back then would reset
    // the text being typed.
    if (FSyncing)
        return;
    FSyncing = true;
    QStringList lines = FLines->ToStringList();
    const QString text = lines.join(QLatin1Char('\n'));
    // setPlainText raises textChanged at once. WidgetChanged then leaves the list alone because of
    // FSyncing, but still calls Change, so editing Lines raises OnChange too.
    if (text != FEdit->toPlainText())
        FEdit->setPlainText(text);
    FSyncing = false;
}

void TMemo::WidgetChanged()
{
    // Tells after the list update whether the memo still exists, as Change must not run on a
    // destroyed one.
    QPointer<TMemo> self(this);
    if (!FSyncing) {
        FSyncing = true;
        FLines->SetText(FEdit->toPlainText());
        FSyncing = false;
        // The focus serves as the sign of an edit by the user; a change while the focus is
        // elsewhere leaves FModified as it was.
        if (FEdit->hasFocus())
            FModified = true;
    }
    if (self)
        Change();
}

void TMemo::WMGetDlgCode(TMessage& message)
{
    message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
    // Return is claimed through DLGC_WANTALLKEYS, which covers the other keys as well, Escape
    // among them.
    if (FWantReturns)
        message.Result |= DLGC_WANTALLKEYS;
    if (FWantTabs)
        message.Result |= DLGC_WANTTAB;
}

void TMemo::UpdateAppearance()
{
    TWidgetControl::UpdateAppearance();
    SetBaseColor(FEdit, Color());
}

// ---------------------------------------------------------------------------------------
// TComboBox
// ---------------------------------------------------------------------------------------

namespace {

// A QComboBox that asks its control before its list opens and tells it after it closed, and
// lets PaintEdit paint the closed box's item (when set and it answers true).
class TComboWidget : public QComboBox {
public:
    explicit TComboWidget(TComboBox* owner) : FOwner(owner) {}
    std::function<bool(QPainter* painter, const QRect& editRect)> PaintEdit;

    // The control is going: the widget lives on a little longer and asks it nothing more.
    void Detach()
    {
        FOwner = nullptr;
        PaintEdit = nullptr;
    }

    void paintEvent(QPaintEvent* event) override
    {
        // An editable box has its line edit over the field, so there is no item to paint.
        if (!PaintEdit || isEditable()) {
            QComboBox::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // The frame is drawn without text and icon, so that no standard caption shows beneath what
        // PaintEdit draws.
        option.currentText.clear();
        option.currentIcon = QIcon();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect edit = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        bool painted = false;
        GuardedCall([&] { painted = PaintEdit(&painter, edit); });
        // painted is false for a style other than csOwnerDrawFixed, and also if PaintEdit did not
        // finish. initStyleOption brings back the text and icon cleared above.
        if (!painted) {
            // A plain list that only selects shows its current text after all.
            initStyleOption(&option);
            painter.drawControl(QStyle::CE_ComboBoxLabel, option);
        }
    }
    void showPopup() override
    {
        // DropDown runs application code before the list opens, so a handler can still fill the
        // items. It may also destroy the widget, which self then shows.
        QPointer<TComboWidget> self(this);
        if (FOwner)
            GuardedCall([this] { FOwner->DropDown(); });
        if (self)
            QComboBox::showPopup();
    }
    void hidePopup() override
    {
        // Closes first, so the list is gone when CloseUp runs its handler.
        QComboBox::hidePopup();
        if (FOwner)
            GuardedCall([this] { FOwner->CloseUp(); });
    }

private:
    TComboBox* FOwner;
};

} // namespace

TComboBox::TComboBox(TComponent* owner)
    : TWidgetControl(owner)
    , FItems(std::make_unique<TStringList>())
    , FCanvas(std::make_unique<TControlCanvas>(this))
{
    auto* combo = new TComboWidget(this);
    combo->PaintEdit = [this](QPainter* painter, const QRect& edit) {
        if (FStyle != csOwnerDrawFixed)
            return false;
        TOwnerDrawState state = odComboBoxEdit;
        // In the closed box the focused item is drawn as selected too, so both flags go together.
        if (FCombo->hasFocus())
            state |= odSelected | odFocused;
        if (!isEnabled())
            state |= odDisabled;
        const int index = FCombo->currentIndex();
        // QRect's right and bottom are the last pixels inside, TRect's lie one beyond: left 3 and
        // width 100 give right() 102 and so 103 here.
        const TRect rect {edit.left(), edit.top(), edit.right() + 1, edit.bottom() + 1};
        // Without a current item the box shows its colour only.
        const TDrawItemEvent fill = [this](TWinControl*, int, TRect r, TOwnerDrawState) { FCanvas->FillRect(r); };
        // At index -1 fill takes the handler's place and the text is empty, so OnDrawItem is not
        // asked to draw an item that does not exist.
        PaintOwnerDrawnItem(this, FCanvas.get(), index >= 0 ? OnDrawItem : fill, painter, edit, rect, index, state,
            index >= 0 ? FCombo->itemText(index) : QString());
        return true;
    };
    FCombo = combo;
    FCombo->setEditable(true);
    // By default Return in an editable QComboBox adds the typed text to the widget's list, which
    // would then differ from FItems.
    FCombo->setInsertPolicy(QComboBox::NoInsert);
    FCombo->setMaxVisibleItems(8);
    SetParentColor(false);
    SetColor(clWindow);
    SetBounds(Left(), Top(), 145, 21);
    SetWidget(FCombo);
    // Needs the line edit that setEditable has made.
    ApplyEditSettings();
    FItems->OnChange = [this](TStrings*) { ItemsChanged(); };
    // activated comes from a choice by the user, not from setCurrentIndex, so SetItemIndex and
    // SetText raise no click or select event.
    QObject::connect(FCombo, &QComboBox::activated, this,
                     [this](int index) { GuardedCall([this, index] { UserSelected(index); }); });
}

TComboBox::~TComboBox()
{
    // First of all, so that no paint or popup event of the widget reaches a half-destroyed
    // control. The cast holds because the constructor stores a TComboWidget in FCombo.
    static_cast<TComboWidget*>(FCombo)->Detach();
    FItems->OnChange = nullptr;
    // Owned components and children go while the canvas still exists.
    DestroyComponents();
}

TStrings* TComboBox::Items() const
{
    return FItems.get();
}

void TComboBox::SetItems(const TStrings* value)
{
    if (value)
        FItems->Assign(*value);
    else
        FItems->Clear();
}

QString TComboBox::Text() const
{
    return FCombo->isEditable() ? FCombo->lineEdit()->text() : FCombo->currentText();
}

void TComboBox::SetText(const QString& value)
{
    // An editable box takes any text, in the list or not, and keeps its current index; ItemIndex
    // compares the two later. A box without a line edit can show a listed item only, so the text
    // is looked up, and -1 clears the selection.
    if (FCombo->isEditable()) {
        FCombo->lineEdit()->setText(ConvertCase(value, FCharCase));
        return;
    }
    FSyncing = true;
    FCombo->setCurrentIndex(FItems->IndexOf(value));
    FSyncing = false;
}

int TComboBox::ItemIndex() const
{
    // With "Blue" selected and the text shortened to "Blu", the widget still has its old current
    // index, but the answer is -1.
    if (FCombo->isEditable() && FCombo->currentIndex() >= 0
        && FCombo->lineEdit()->text() != FCombo->itemText(FCombo->currentIndex()))
        return -1; // the user typed over the selected item
    return FCombo->currentIndex();
}

void TComboBox::SetItemIndex(int value)
{
    // Anything out of range clears the selection: with 3 items, 3 and -2 both become -1.
    if (value < -1 || value >= FCombo->count())
        value = -1;
    FSyncing = true;
    FCombo->setCurrentIndex(value);
    // Written as well, so that the field shows the chosen item, or nothing for -1, whatever was
    // typed before.
    if (FCombo->isEditable())
        FCombo->lineEdit()->setText(value >= 0 ? FCombo->itemText(value) : QString());
    FSyncing = false;
}

void TComboBox::SetStyle(TComboBoxStyle value)
{
    if (value == FStyle)
        return;
    // Read before the switch, because setEditable(false) deletes the line edit and the typed text
    // with it.
    const QString text = Text();
    FStyle = value;
    // The delegate is installed once and stays when the style changes again. Its functions ask
    // FStyle on each call and answer false and 0 for other styles, which means standard painting
    // and height.
    if (value == csOwnerDrawFixed && !dynamic_cast<TOwnerDrawDelegate*>(FCombo->itemDelegate())) {
        auto paint = [this](QPainter* painter, const QStyleOptionViewItem& option, int row) {
            if (FStyle != csOwnerDrawFixed || row < 0 || row >= FCombo->count())
                return false;
            TOwnerDrawState state = 0;
            // The row under the mouse counts as selected, so a handler has one flag to test for
            // the highlight.
            if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
                state |= odSelected;
            if (!isEnabled())
                state |= odDisabled;
            const TRect rect {option.rect.left(), option.rect.top(), option.rect.right() + 1, option.rect.bottom() + 1};
            PaintOwnerDrawnItem(
                this, FCanvas.get(), OnDrawItem, painter, option.rect, rect, row, state, FCombo->itemText(row));
            return true;
        };
        auto height = [this] { return FStyle == csOwnerDrawFixed ? FItemHeight : 0; };
        // setItemDelegate does not take ownership; FCombo as the parent deletes the delegate.
        FCombo->setItemDelegate(new TOwnerDrawDelegate(FCombo, paint, height));
    }
    FSyncing = true;
    FCombo->setEditable(value != csDropDownList && value != csOwnerDrawFixed);
    FSyncing = false;
    // A line edit made by the switch knows none of the settings yet, neither length nor case nor
    // the connection to Change.
    ApplyEditSettings();
    // Back to a style without a line edit, the item equal to the old text is selected. With items
    // "Red" and "Green", a typed "Gre" matches neither and leaves no selection.
    SetText(text);
}

void TComboBox::SetCharCase(TEditCharCase value)
{
    if (value == FCharCase)
        return;
    FCharCase = value;
    ApplyEditSettings();
}

void TComboBox::SetMaxLength(int value)
{
    // Kept even when there is no line edit; ApplyEditSettings then returns early, and the limit
    // takes effect when SetStyle makes the box editable.
    FMaxLength = std::max(0, value);
    ApplyEditSettings();
}

bool TComboBox::Sorted() const
{
    return FItems->Sorted();
}

void TComboBox::SetSorted(bool value)
{
    FItems->SetSorted(value);
}

int TComboBox::DropDownCount() const
{
    return FCombo->maxVisibleItems();
}

void TComboBox::SetDropDownCount(int value)
{
    // The list shows at least one row, so 0 and negative values become 1.
    FCombo->setMaxVisibleItems(std::max(1, value));
}

bool TComboBox::DroppedDown() const
{
    return FCombo->view() && FCombo->view()->isVisible();
}

void TComboBox::SetDroppedDown(bool value)
{
    // Avoids a second OnDropDown or OnCloseUp when nothing changes. The calls below go through
    // TComboWidget, so opening and closing from code raise these events too.
    if (value == DroppedDown())
        return;
    if (value)
        FCombo->showPopup();
    else
        FCombo->hidePopup();
}

void TComboBox::SetItemHeight(int value)
{
    // Zero must not get in, because the delegate takes a height of 0 as the standard height.
    if (value <= 0 || value == FItemHeight)
        return;
    FItemHeight = value;
    FCombo->update();
}

TCanvas* TComboBox::Canvas() const
{
    return FCanvas.get();
}

void TComboBox::DropDown()
{
    if (OnDropDown)
        OnDropDown(this);
}

void TComboBox::CloseUp()
{
    if (OnCloseUp)
        OnCloseUp(this);
}

void TComboBox::Change()
{
    if (OnChange)
        OnChange(this);
}

void TComboBox::Select()
{
    // A choice from the list raises one of the two events: OnChange is the fallback where no
    // OnSelect is set.
    if (OnSelect)
        OnSelect(this);
    else
        Change();
}

void TComboBox::UserSelected(int index)
{
    // The text is in place before any event, so handlers find Text and ItemIndex in agreement.
    if (FCombo->isEditable() && index >= 0)
        FCombo->lineEdit()->setText(FCombo->itemText(index));
    // A click handler may destroy the combo box; Select runs only if it is still there.
    QPointer<TComboBox> self(this);
    Click();
    if (self)
        Select();
}

void TComboBox::ItemsChanged()
{
    // The list shows the items again; the text and the selection stay where they can.
    const QString text = Text();
    // Saved before clear(), which loses it. A box without a line edit keeps its position, not its
    // text: after an insertion above it, the same index shows another item.
    const int index = FCombo->currentIndex();
    FSyncing = true;
    FCombo->clear();
    FCombo->addItems(FItems->ToStringList());
    if (FCombo->isEditable()) {
        // Adding items to an empty box makes the first one current and puts it into the field, so
        // the index is reset and the text written back.
        FCombo->setCurrentIndex(-1);
        FCombo->lineEdit()->setText(text);
    } else {
        // With index 2 and two items left the selection is cleared; an index of -1 stays -1.
        FCombo->setCurrentIndex(index < FCombo->count() ? index : -1);
    }
    FSyncing = false;
}

// May be called any number of times: length and case are set anew, while the connection is made
// once for each line edit.
void TComboBox::ApplyEditSettings()
{
    QLineEdit* edit = FCombo->lineEdit();
    if (!edit)
        return;
    edit->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
    ApplyCharCase(edit, FCharCase);
    // textEdited is the user's typing only; the line edit is new after a change of Style.
    if (edit->property("wlChangeConnected").toBool())
        return;
    // The mark sits on the line edit and goes with it, so a new one is connected again, and one
    // typed character does not raise Change twice.
    edit->setProperty("wlChangeConnected", true);
    QObject::connect(edit, &QLineEdit::textEdited, this, [this] { GuardedCall([this] { Change(); }); });
}

TEditState TComboBox::EditState() const
{
    const QLineEdit* edit = FCombo->lineEdit();
    // A box without a line edit answers with a default state.
    return edit ? EditorState(edit) : TEditState {};
}

void TComboBox::RunEditCommand(TEditMenuCommand command)
{
    if (QLineEdit* edit = FCombo->lineEdit())
        RunEditorCommand(edit, command);
}

bool TComboBox::EditsAt(TPoint screenPoint) const
{
    const QLineEdit* edit = FCombo->lineEdit();
    if (!edit || !FCombo->isEditable())
        return false;
    // AtTheFocus stands for a request without a mouse position and counts as a hit. Other points
    // are mapped into the line edit, so the drop-down button beside it is not part of the text.
    return screenPoint == AtTheFocus || edit->rect().contains(edit->mapFromGlobal(QPoint(screenPoint.X, screenPoint.Y)));
}

void TComboBox::WMGetDlgCode(TMessage& message)
{
    // As in TEdit, Tab and Return are not claimed.
    message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void TComboBox::UpdateAppearance()
{
    TWidgetControl::UpdateAppearance();
    SetBaseColor(FCombo, Color());
}
