#pragma once
// The standard edit menu and the rule behind a text control's clipboard commands.
//
// A text control (edit, memo, rich edit, masked edit, an editable combo box) answers
// IEditMenuTarget: its state (EditState) and the commands it runs (RunEditCommand).
// EditCommandApplies is the one rule of which command does something in a state; the
// controls' clipboard calls, their keys and the edit menu all follow it, so a read-only
// control copies and does nothing else, and a password control neither cuts nor copies.
//
// The clipboard keys: Ctrl+X and Shift+Delete cut, Ctrl+C and Ctrl+Insert copy, Ctrl+V and
// Shift+Insert paste (ClipboardKeyCommand names the Insert and Delete forms). A control over
// a Qt editor hands those keys to RunEditorClipboardKey before the editor sees them: the
// editor's own cut would delete a password control's selection that it does not copy.
//
// A disabled control takes neither the keys nor the menu (Controls.h): both are the user's;
// the controls' own calls (PasteFromClipboard...) are the program's and run as ever.
//
// ShowEditMenu is what a right click, the menu key or Shift+F10 open on a text control
// without a popup menu of its own (see TControl::WMContextMenu): Undo, Cut, Copy, Paste,
// Delete and Select All, each enabled when it applies.
//
// Thread-safety: UI thread only.
#include "platform/gui/Controls.h"

class QKeyEvent;

enum TEditMenuCommand { emUndo, emCut, emCopy, emPaste, emDelete, emSelectAll };

// What the commands depend on; lengths and the selection in the control's own positions.
struct TEditState {
    bool ReadOnly = false;
    // A password control: its text never goes to the clipboard.
    bool Password = false;
    // The control can take back its last change.
    bool CanUndo = false;
    int TextLength = 0;
    int SelLength = 0;
};

// True when command does something in state: Undo with something to undo, Cut and Delete
// with a selection, Paste with text on the clipboard, none of these on a read-only control;
// Copy with a selection (and Cut) not on a password control; Select All while some text is
// not selected.
bool EditCommandApplies(const TEditState& state, TEditMenuCommand command);

// The command of a clipboard key of the Insert and Delete family: Shift+Delete (cut),
// Ctrl+Insert (copy), Shift+Insert (paste). False for any other key.
bool ClipboardKeyCommand(WORD key, TShiftState shift, TEditMenuCommand& command);

// The point of a context request or key that comes from the keyboard: at the focus.
constexpr TPoint AtTheFocus {-1, -1};

class IEditMenuTarget {
public:
    virtual ~IEditMenuTarget() = default;
    virtual TEditState EditState() const = 0;
    // Runs command through the control's own call (CutToClipboard, Undo...), which does
    // nothing where EditCommandApplies says it does not apply.
    virtual void RunEditCommand(TEditMenuCommand command) = 0;
    // Whether the control shows an editable text at a screen point (AtTheFocus: where the
    // keys go): an edit everywhere; a combo box only while it has an edit, and only over it.
    virtual bool EditsAt(TPoint /*screenPoint*/) const { return true; }
};

// The cut, copy or paste a Qt editor makes of a key event by its own key bindings (Ctrl+X,
// Shift+Delete, Ctrl+C, Ctrl+Insert, Ctrl+V, Shift+Insert, the keypad's and the keyboard's
// own clipboard keys too). False for any other key.
bool EditorClipboardCommand(const QKeyEvent* event, TEditMenuCommand& command);
// Runs the clipboard command of event (EditorClipboardCommand) through target, which follows
// EditCommandApplies, when target edits at the focus. True when the key was one of them: it
// is used up and the Qt editor must not see it.
bool RunEditorClipboardKey(IEditMenuTarget* target, const QKeyEvent* event);

// The menu's captions, in its order ("&Undo", "Cu&t", "&Copy", "&Paste", "&Delete",
// "Select &All").
QString EditMenuCaption(TEditMenuCommand command);

// Shows the edit menu of target at a screen point and returns after it closed; the chosen
// command then runs, unless owner (the control, or the widget, that target stands for) went
// or was disabled meanwhile. The menu's window is a QMenu named "EditMenu".
void ShowEditMenu(QObject* owner, IEditMenuTarget* target, TPoint screenPoint);
