#pragma once
// The standard controls: label, edit, memo, button, check box, radio button, group box,
// combo box and list box.
//
// TLabel and TGroupBox paint themselves on their canvas with the GDI text calls. The others
// are windowed controls shown through a Qt widget that fills them (TWidgetControl): the Qt
// widget has the keyboard focus, and its key and focus events pass through the control's
// message translation first, so OnKeyDown/OnKeyPress, dialog keys (Tab, Return for the
// default button, Escape for the cancel button) and accelerators work as on the other
// controls; a key a handler clears never reaches the Qt widget, a character a KeyPress
// handler changes reaches it changed.
//
// Change events follow the class library: an edit's or memo's OnChange runs for every change
// of the text, from the user or from code; setting Checked or State from code runs OnClick
// when the value changes; a combo box's OnChange runs for user edits and user selections.
//
// Error model: nothing raises except what handlers raise; Qt's signals run the handlers
// through Application->GuardedCall. Thread-safety: UI thread only.
#include "platform/gui/Controls.h"
#include "platform/gui/EditMenu.h"
#include "platform/gui/Menus.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QMouseEvent;
class QPushButton;
class QRadioButton;
class TStringList;
class TStrings;

// csOwnerDrawFixed: a list that only selects, whose items OnDrawItem paints.
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed };
enum TListBoxStyle { lbStandard, lbOwnerDrawFixed };

// Paints item index of an owner-drawn list in rect (control's coordinates) on the control's
// Canvas. The canvas comes prepared: the control's font, the brush in the control's colour,
// or clHighlight with the font in clHighlightText for a selected item (odSelected).
// odFocused marks the current item of a focused control, odDisabled a disabled control's
// items, odComboBoxEdit the closed combo box's own item.
using TDrawItemEvent = std::function<void(TWinControl* control, int index, TRect rect, TOwnerDrawState state)>;
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TEllipsisPosition { epNone, epPathEllipsis, epEndEllipsis, epWordEllipsis };

// ---------------------------------------------------------------------------------------
// TLabel
// ---------------------------------------------------------------------------------------

// Static text painted with DrawText. With AutoSize (default) the label takes its text's size
// whenever the caption, the font or WordWrap change (a right-justified label keeps its right
// edge). "&x" underlines x and "&&" shows "&" while ShowAccelChar; the accelerator focuses
// FocusControl. A disabled label draws its text in clGrayText.
class TLabel : public TGraphicControl {
    Q_OBJECT
    WL_CLASS(TLabel, TGraphicControl)
public:
    explicit TLabel(TComponent* owner);
    ~TLabel() override;

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    // False (default): the label fills its area with Color before drawing the text.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool value);
    // How a text too wide for a label without WordWrap is shortened: the middle of a path,
    // the end, or the end at a word, replaced by "...".
    TEllipsisPosition EllipsisPosition() const { return FEllipsisPosition; }
    void SetEllipsisPosition(TEllipsisPosition value);
    // The control the accelerator focuses (not owned; cleared when it is freed).
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* value);

    // Sizes the label to its text now (when AutoSize and not loading).
    void AdjustBounds();
    void Paint() override;
    void Loaded() override;

    void CMTextChanged(TMessage& message) override;
    void CMFontChanged(TMessage& message) override;
    void CMDialogChar(TMessage& message) override;

protected:
    // Draws (or with DT_CALCRECT measures) the caption into rect with the label's rules.
    void DoDrawText(TRect& rect, UINT flags);
    void Notification(TComponent* component, TOperation operation) override;

private:
    bool FAutoSize = true;
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
    bool FWordWrap = false;
    bool FTransparent = false;
    bool FShowAccelChar = true;
    TEllipsisPosition FEllipsisPosition = epNone;
    TWinControl* FFocusControl = nullptr;
};

// ---------------------------------------------------------------------------------------
// TWidgetControl
// ---------------------------------------------------------------------------------------

// A windowed control shown through a Qt widget that fills it (see the top of this header).
// The widget takes the focus for the control (Focused() and SetFocus() go to it); its font
// and colours follow the control's Font and Color through UpdateAppearance.
class TWidgetControl : public TWinControl {
    Q_OBJECT
    WL_CLASS(TWidgetControl, TWinControl)
public:
    explicit TWidgetControl(TComponent* owner);
    ~TWidgetControl() override;

    QWidget* Widget() const { return FWidget; }

    void DefaultHandler(TMessage& message) override;
    void CNChar(TMessage& message) override;
    void CNSysChar(TMessage& message) override;
    void CMFontChanged(TMessage& message) override;
    void CMColorChanged(TMessage& message) override;
    void CMEnabledChanged(TMessage& message) override;

protected:
    // Makes widget the control's face (the control takes ownership).
    void SetWidget(QWidget* widget);
    // Shows Font and Color on the widget; the base sets the font and the text colour.
    virtual void UpdateAppearance();
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool TranslateEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool FilterKeyPress(QKeyEvent* event);

    QWidget* FWidget = nullptr;
    bool FInKey = false;      // a key press of the widget is being translated
    bool FKeyPassed = false;  // its WM_KEYDOWN reached the default handler
    QString FOfferedText;     // the characters that entered CN_CHAR
    QString FPassedText;      // the characters that reached the default handler
};

// ---------------------------------------------------------------------------------------
// TEdit
// ---------------------------------------------------------------------------------------

// A one-line edit over QLineEdit. CharCase converts typed and set text. The clipboard keys
// (EditMenu.h) run through RunEditCommand, so a password edit neither cuts nor copies; a
// right click without a PopupMenu shows the edit menu.
class TEdit : public TWidgetControl, public IEditMenuTarget {
    Q_OBJECT
    WL_CLASS(TEdit, TWidgetControl)
public:
    explicit TEdit(TComponent* owner);
    ~TEdit() override;

    // These hide TControl's Text: use them through this class (the registry does). Setting a
    // different text raises OnChange and clears Modified.
    QString Text() const;
    void SetText(const QString& value);
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    // Most characters the edit holds; 0 means no limit.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    // Select the whole text when the edit gets the focus (default true).
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool value) { FAutoSelect = value; }
    // Not null: every character shows as this one (a password edit).
    QChar PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(QChar value);
    // True after the user changed the text.
    bool Modified() const;
    void SetModified(bool value);

    int SelStart() const;
    void SetSelStart(int value);
    int SelLength() const;
    void SetSelLength(int value);
    void SelectAll();
    QString SelText() const;
    // Replaces the selection with value.
    void SetSelText(const QString& value);
    void Clear() { SetText(QString()); }

    // The clipboard and undo calls; each does nothing where EditCommandApplies says it does
    // not apply (a read-only edit copies only).
    bool CanUndo() const;
    void Undo() { RunEditCommand(emUndo); }
    void CutToClipboard() { RunEditCommand(emCut); }
    void CopyToClipboard() { RunEditCommand(emCopy); }
    void PasteFromClipboard() { RunEditCommand(emPaste); }
    void ClearSelection() { RunEditCommand(emDelete); }

    TEditState EditState() const override;
    void RunEditCommand(TEditMenuCommand command) override;

    TNotifyEvent OnChange;

    QLineEdit* LineEdit() const { return FEdit; }

    void CMEnter(TMessage& message) override;
    void WMGetDlgCode(TMessage& message) override;

protected:
    virtual void Change();
    void UpdateAppearance() override;

private:
    QLineEdit* FEdit = nullptr;
    int FMaxLength = 0;
    TEditCharCase FCharCase = ecNormal;
    TAlignment FAlignment = taLeftJustify;
    bool FAutoSelect = true;
    QChar FPasswordChar;
};

// ---------------------------------------------------------------------------------------
// TMemo
// ---------------------------------------------------------------------------------------

// A multi-line edit over QPlainTextEdit. Lines holds the text's lines and follows the
// user's edits; changing Lines from code shows the new text at once. Clipboard keys and
// the edit menu as TEdit's.
class TMemo : public TWidgetControl, public IEditMenuTarget {
    Q_OBJECT
    WL_CLASS(TMemo, TWidgetControl)
public:
    explicit TMemo(TComponent* owner);
    ~TMemo() override;

    // The lines (owned by the memo). Assign to it, or change it, to change the text.
    TStrings* Lines() const;
    void SetLines(const TStrings* value);
    // The text with CR LF between lines (no line break after the last line).
    QString Text() const;
    void SetText(const QString& value);
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);
    // Long lines wrap at the right edge (default true).
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    // Return types a line break (default true); otherwise it goes to the form.
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool value) { FWantReturns = value; }
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool value);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value) { FMaxLength = value; }
    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }
    void Clear() { SetText(QString()); }

    // As TEdit's.
    bool CanUndo() const;
    void Undo() { RunEditCommand(emUndo); }
    void CutToClipboard() { RunEditCommand(emCut); }
    void CopyToClipboard() { RunEditCommand(emCopy); }
    void PasteFromClipboard() { RunEditCommand(emPaste); }
    void ClearSelection() { RunEditCommand(emDelete); }
    void SelectAll() { RunEditCommand(emSelectAll); }

    TEditState EditState() const override;
    void RunEditCommand(TEditMenuCommand command) override;

    TNotifyEvent OnChange;

    QPlainTextEdit* PlainTextEdit() const { return FEdit; }

    void WMGetDlgCode(TMessage& message) override;

protected:
    virtual void Change();
    void UpdateAppearance() override;

private:
    void LinesChanged();
    void WidgetChanged();

    QPlainTextEdit* FEdit = nullptr;
    std::unique_ptr<TStringList> FLines;
    bool FSyncing = false;
    TScrollStyle FScrollBars = ssNone;
    bool FWordWrap = true;
    bool FWantReturns = true;
    bool FWantTabs = false;
    int FMaxLength = 0;
    bool FModified = false;
};

// ---------------------------------------------------------------------------------------
// Buttons and boxes
// ---------------------------------------------------------------------------------------

// A push button over QPushButton. A click (mouse, Space, its accelerator, Return for the
// Default button, Escape for the Cancel button) runs Click: it sets the parent form's
// ModalResult when ModalResult is not 0, then runs OnClick.
class TButton : public TWidgetControl {
    Q_OBJECT
    WL_CLASS(TButton, TWidgetControl)
public:
    explicit TButton(TComponent* owner);
    ~TButton() override;

    bool Default() const { return FDefault; }
    void SetDefault(bool value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int value) { FModalResult = value; }

    QPushButton* PushButton() const { return FButton; }

    void Click() override;
    void CMTextChanged(TMessage& message) override;
    void CMDialogKey(TMessage& message) override;
    void CMDialogChar(TMessage& message) override;
    void CMFocusChanged(TMessage& message) override;
    void WMGetDlgCode(TMessage& message) override;

private:
    QPushButton* FButton = nullptr;
    bool FDefault = false;
    bool FCancel = false;
    bool FActive = false; // Return clicks this button now
    int FModalResult = 0;
};

// A check box over QCheckBox. A user click or the accelerator toggles the state
// (unchecked -> grayed when AllowGrayed, else checked; checked -> unchecked; grayed ->
// checked); every change of State runs OnClick once (not while the form loads).
class TCheckBox : public TWidgetControl {
    Q_OBJECT
    WL_CLASS(TCheckBox, TWidgetControl)
public:
    explicit TCheckBox(TComponent* owner);
    ~TCheckBox() override;

    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return FState; }
    void SetState(TCheckBoxState value);
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool value);
    // Where the text is: taRightJustify (default) right of the box, taLeftJustify left of it.
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    // The next state, as a user click makes it.
    void Toggle();

    QCheckBox* CheckBox() const { return FBox; }

    void CMTextChanged(TMessage& message) override;
    void CMDialogChar(TMessage& message) override;
    void WMGetDlgCode(TMessage& message) override;

private:
    QCheckBox* FBox = nullptr;
    TCheckBoxState FState = cbUnchecked;
    bool FAllowGrayed = false;
    TAlignment FAlignment = taRightJustify;
};

// A radio button over QRadioButton. The radio buttons with the same Parent form a group:
// checking one (by the user, its accelerator or code) unchecks the others, and runs its
// OnClick (not while the form loads); unchecking runs nothing. A checked button is the
// group's Tab stop.
class TRadioButton : public TWidgetControl {
    Q_OBJECT
    WL_CLASS(TRadioButton, TWidgetControl)
public:
    explicit TRadioButton(TComponent* owner);
    ~TRadioButton() override;

    bool Checked() const { return FChecked; }
    void SetChecked(bool value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);

    QRadioButton* RadioButton() const { return FRadio; }

    void CMTextChanged(TMessage& message) override;
    void CMDialogChar(TMessage& message) override;
    void WMGetDlgCode(TMessage& message) override;

private:
    QRadioButton* FRadio = nullptr;
    bool FChecked = false;
    TAlignment FAlignment = taRightJustify;
};

// A frame with the caption cut into its top line at x = 8, painted on the canvas; its
// children lie inside the frame, below the caption.
class TGroupBox : public TCustomControl {
    Q_OBJECT
    WL_CLASS(TGroupBox, TCustomControl)
public:
    explicit TGroupBox(TComponent* owner);
    ~TGroupBox() override;

    void Paint() override;
    void AdjustClientRect(TRect& rect) override;
    void CMTextChanged(TMessage& message) override;
    void CMFontChanged(TMessage& message) override;
    void CMDialogChar(TMessage& message) override;
};

// ---------------------------------------------------------------------------------------
// List boxes
// ---------------------------------------------------------------------------------------

// What every list box has, over QListWidget: Items, a string list with an object per item
// (changing it from code shows the new list at once), and one selected item. A selection
// by the user (mouse or keys) runs OnClick, a double click on an item OnDblClick. Mouse
// input reaches the control's messages (OnMouseDown, OnMouseUp...) through the list
// widget's viewport, in the control's coordinates, after the list took it; with dmAutomatic
// the press selects the item under the pointer first, then runs its events and begins the
// drag. The "client coordinates" of the calls below are the control's.
//
// Error model: an index out of range raises EListError "List index out of bounds (n)" where
// a derived class says so; ItemIndex ignores one (none selected).
class TCustomListBox : public TWidgetControl {
    Q_OBJECT
    WL_CLASS(TCustomListBox, TWidgetControl)
public:
    explicit TCustomListBox(TComponent* owner);
    ~TCustomListBox() override;

    // The items (owned by the control).
    TStrings* Items() const;
    void SetItems(const TStrings* value);
    int Count() const;
    void Clear();
    // -1 without a selected item; setting an index out of range selects none.
    int ItemIndex() const;
    void SetItemIndex(int value);
    // The item at pos (client coordinates): -1 where there is none when existing, else Count().
    int ItemAtPos(TPoint pos, bool existing) const;
    // The item's rectangle in client coordinates (empty for an index out of range).
    TRect ItemRect(int index) const;

    QListWidget* ListWidget() const { return FList; }

    void WndProc(TMessage& message) override;
    void WMLButtonDblClk(TMessage& message) override;
    // The arrows move the selection.
    void WMGetDlgCode(TMessage& message) override;

    // The list widget's viewport hands its mouse events on (after the list took them).
    void ViewportMouseEvent(QMouseEvent* event);

protected:
    // After Items changed and the list shows them again.
    virtual void ItemsChanged() { }
    void UpdateAppearance() override;

    QListWidget* FList = nullptr;
    bool FSyncing = false; // the list widget is being changed from code

private:
    void ShowItems();

    std::unique_ptr<TStringList> FItems;
};

// A list box; with lbOwnerDrawFixed every item is ItemHeight high and OnDrawItem paints it
// (lbStandard, or no handler: the control writes the item's text itself).
class TListBox : public TCustomListBox {
    Q_OBJECT
    WL_CLASS(TListBox, TCustomListBox)
public:
    explicit TListBox(TComponent* owner);
    ~TListBox() override;

    TListBoxStyle Style() const { return FStyle; }
    void SetStyle(TListBoxStyle value);
    // The height of every item of an owner-drawn list (default 13).
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int value);
    // The canvas OnDrawItem paints on (valid inside OnDrawItem; measures outside it).
    TCanvas* Canvas() const;

    TDrawItemEvent OnDrawItem;

private:
    std::unique_ptr<TControlCanvas> FCanvas;
    TListBoxStyle FStyle = lbStandard;
    int FItemHeight = 13;
};

// ---------------------------------------------------------------------------------------
// TComboBox
// ---------------------------------------------------------------------------------------

// A combo box over QComboBox. Items is the list shown (changing it from code shows the new
// list at once). csDropDown and csSimple have an editable text; csDropDownList only selects,
// and so does csOwnerDrawFixed, whose closed box (odComboBoxEdit) and open rows OnDrawItem
// paints, each ItemHeight high.
// OnDropDown runs before the list opens, so a handler may refill Items. A user selection
// sets Text, then runs OnClick and OnSelect (OnChange instead when OnSelect is not set).
// The editable text is a text control's (EditMenu.h): its clipboard keys follow the rule of
// the edit commands, and a context request on it without OnContextPopup taking it or a
// PopupMenu opens the edit menu; one on the drop-down button, or on a box that only
// selects, goes to the parent.
class TComboBox : public TWidgetControl, public IEditMenuTarget {
    Q_OBJECT
    WL_CLASS(TComboBox, TWidgetControl)
public:
    explicit TComboBox(TComponent* owner);
    ~TComboBox() override;

    // The items (owned by the combo box).
    TStrings* Items() const;
    void SetItems(const TStrings* value);
    // csDropDown: the edit text; csDropDownList: the selected item ("" for none). Setting it
    // in csDropDownList selects the item equal to it (compared without case), or none.
    QString Text() const;
    void SetText(const QString& value);
    int ItemIndex() const;
    void SetItemIndex(int value);
    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle value);
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase value);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    bool Sorted() const;
    void SetSorted(bool value);
    // Most items the open list shows without scrolling (default 8).
    int DropDownCount() const;
    void SetDropDownCount(int value);
    bool DroppedDown() const;
    void SetDroppedDown(bool value);
    // The height of the rows of an owner-drawn list (default 16).
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int value);
    // The canvas OnDrawItem paints on (valid inside OnDrawItem; measures outside it).
    TCanvas* Canvas() const;

    TDrawItemEvent OnDrawItem;
    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

    QComboBox* ComboBox() const { return FCombo; }

    // The editable text's state and commands (nothing to do without one).
    TEditState EditState() const override;
    void RunEditCommand(TEditMenuCommand command) override;
    // Over the editable text only (from a key: whenever the box has one).
    bool EditsAt(TPoint screenPoint) const override;

    // Runs OnDropDown (the list opens after it).
    virtual void DropDown();
    virtual void CloseUp();
    virtual void Change();
    virtual void Select();

    void WMGetDlgCode(TMessage& message) override;

protected:
    void UpdateAppearance() override;

private:
    void ItemsChanged();
    void ApplyEditSettings();
    void UserSelected(int index);

    QComboBox* FCombo = nullptr;
    std::unique_ptr<TStringList> FItems;
    bool FSyncing = false;
    TComboBoxStyle FStyle = csDropDown;
    TEditCharCase FCharCase = ecNormal;
    int FMaxLength = 0;
    int FItemHeight = 16;
    std::unique_ptr<TControlCanvas> FCanvas;
};

// Registers the standard controls and their published properties.
void RegisterStdCtrlsClasses();
