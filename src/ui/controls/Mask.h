#pragma once
// TCustomMaskEdit: a one-line edit control with an edit mask (EditMask.h), shown through a
// QLineEdit child that only displays the text, the cursor and the selection; the control
// itself takes the focus and the keys and applies them to the mask.
//
// Keys: a typed character is first put in the letter case CharCase asks for; digits the
// mask accepts overwrite the position at the cursor and the cursor skips the literals after
// it; other characters are refused. Backspace and Delete blank
// positions (or the selection); Left, Right, Home and End move the cursor (Shift extends
// the selection). Ctrl+C and Ctrl+Insert copy, Ctrl+X and Shift+Delete cut, Ctrl+V and
// Shift+Insert paste, through CopyToClipboard, CutToClipboard and PasteFromClipboard. Without
// a mask the edit takes any text. A right click (or the menu key) without a PopupMenu shows
// the edit menu (EditMenu.h), whose commands run through the same calls; the edit keeps no
// undo, so its Undo stays disabled.
//
// Leaving the edit validates it (ValidateEdit): a modified masked text with a required
// position still blank takes the focus back (queued, after the focus change ends), puts
// the cursor on that position and calls ValidateError.
//
// Look: the control paints its background (Color) and its border (BorderStyle, Ctl3D); the
// text shows inside the border, in the formatting rectangle (FormattingRect).
//
// Error model: nothing raises; ValidateError (virtual) reports a wrong text. Thread-safety:
// UI thread only.
#include "platform/gui/EditMenu.h"
#include "platform/gui/Forms.h"
#include "ui/controls/EditMask.h"

class QLineEdit;

class TCustomMaskEdit : public TWinControl, public IEditMenuTarget {
    Q_OBJECT
    WL_CLASS(TCustomMaskEdit, TWinControl)
public:
    explicit TCustomMaskEdit(TComponent* owner);
    ~TCustomMaskEdit() override;

    // The mask "chars;save;blank"; setting it reformats the current text into the mask.
    QString EditMask() const { return FMask.EditMask(); }
    void SetEditMask(const QString& value);
    bool IsMasked() const { return FMask.IsMasked(); }
    // The value (literals included when the mask saves them; blanks as spaces). These hide
    // TControl's Text: use them through this class (the registry does).
    QString Text() const;
    void SetText(const QString& value);
    // What the edit shows (blank characters included).
    QString EditText() const;
    // Most characters an unmasked edit holds (0: no limit); a masked edit holds its mask.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value) { FMaxLength = value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    // Not null: every character shows as this one, and the text does not go to the
    // clipboard (a password edit).
    QChar PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(QChar value);
    // Typed, pasted and set text in upper or lower case; a change converts the text of an
    // unmasked edit (as a set text).
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase value);
    // Select the whole text when the edit gets the focus.
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool value) { FAutoSelect = value; }
    // True after the user changed the text; SetText clears it.
    bool Modified() const { return FModified; }
    virtual void SetModified(bool value) { FModified = value; }

    int SelStart() const { return FSelStart; }
    void SetSelStart(int value);
    int SelLength() const { return FSelLength; }
    void SetSelLength(int value);
    void SelectAll();
    QString SelText() const;

    // Each does nothing where EditCommandApplies says it does not apply (a read-only edit
    // copies only; a password edit puts nothing on the clipboard).
    virtual void CopyToClipboard();
    virtual void CutToClipboard();
    virtual void PasteFromClipboard();
    // Blanks the selected positions (deletes the selected text without a mask).
    void ClearSelection();

    TEditState EditState() const override;
    // Through the calls above (and SelectAll); Undo does nothing.
    void RunEditCommand(TEditMenuCommand command) override;

    // The text the edit would hold after pasting text at the selection, and the selection
    // then.
    void PreviewPaste(const QString& text, QString& resultText, int& selStart, int& selLength) const;

    // Validates on leaving; see the top of this header.
    virtual void ValidateEdit();
    // A wrong masked text was found; the base does nothing more.
    virtual void ValidateError() {}

    // bsSingle (the default) frames the edit: a sunken 2-pixel edge with Ctl3D (the
    // default), a 1-pixel window frame without; bsNone: no border.
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool value);
    // The border's width on each side (2, 1 or 0, see BorderStyle).
    int BorderWidth() const;
    // The client area: the control without its border, in client coordinates (0, 0, w, h).
    TRect EditClientRect() const;
    // Where the text is shown, in client coordinates (the whole client area here).
    virtual TRect FormattingRect() const;
    // Draws the border in the area outside the client area.
    void PaintWindow(HDC dc) override;

    TNotifyEvent OnChange;

    // The display widget (for tests and painting).
    QLineEdit* LineEdit() const { return FEdit; }

    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(QChar& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void WMGetDlgCode(TMessage& message) override;
    void CMExit(TMessage& message) override;
    void CMEnter(TMessage& message) override;
    void CMFontChanged(TMessage& message) override;
    void CMColorChanged(TMessage& message) override;
    void CMEnabledChanged(TMessage& message) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Moves the display widget onto the formatting rectangle (after a change of border,
    // size, font or formatting rectangle).
    void PlaceDisplay();
    // Sets the text typed by the user: marks Modified, shows it, raises OnChange.
    void UserEdited();
    // Shows the mask text and selection in the display widget.
    void UpdateDisplay();
    // The text colour and background shown (from Font and Color).
    void UpdateAppearance();
    TEditMaskText& MaskText() { return FMask; }

private:
    // Puts the selected text on the clipboard (copy and cut both end here).
    void PlaceSelectionOnClipboard();
    void InsertPlain(const QString& text);
    void MoveCursor(int position, bool extend);

    QLineEdit* FEdit = nullptr;
    TEditMaskText FMask;
    QString FPlainText; // the text of an unmasked edit
    int FMaxLength = 0;
    TBorderStyle FBorderStyle = bsSingle;
    bool FCtl3D = true;
    bool FReadOnly = false;
    bool FAutoSelect = true;
    QChar FPasswordChar;
    TEditCharCase FCharCase = ecNormal;
    bool FModified = false;
    int FSelStart = 0;
    int FSelLength = 0;
    int FAnchor = 0;
};
