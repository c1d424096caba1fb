#pragma once
// The standard edit menu and the rule behind a text control's clipboard commands.
//
// A text control (edit, memo, rich edit, masked edit) answers IEditMenuTarget: its state
// (EditState) and the commands it runs (RunEditCommand). EditCommandApplies is the one rule
// of which command does something in a state; the controls' clipboard calls, their keys
// and the edit menu all follow it, so a read-only control copies and does nothing else.
//
// The clipboard keys: Ctrl+X and Shift+Delete cut, Ctrl+C and Ctrl+Insert copy, Ctrl+V and
// Shift+Insert paste (ClipboardKeyCommand names the Insert and Delete forms).
//
// ShowEditMenu is what a right click, the menu key or Shift+F10 open on a text control
// without a popup menu of its own (see TControl::WMContextMenu): Undo, Cut, Copy, Paste,
// Delete and Select All, each enabled when it applies.
//
// Thread-safety: UI thread only.
#include "platform/gui/Controls.h"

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

class IEditMenuTarget {
public:
    virtual ~IEditMenuTarget() = default;
    virtual TEditState EditState() const = 0;
    // Runs command through the control's own call (CutToClipboard, Undo...), which does
    // nothing where EditCommandApplies says it does not apply.
    virtual void RunEditCommand(TEditMenuCommand command) = 0;
};

// The menu's captions, in its order ("&Undo", "Cu&t", "&Copy", "&Paste", "&Delete",
// "Select &All").
QString EditMenuCaption(TEditMenuCommand command);

// Shows the edit menu of control (which answers IEditMenuTarget) at a screen point and
// returns after it closed; the chosen command then runs, unless the control went meanwhile.
// The menu's window is a QMenu named "EditMenu".
void ShowEditMenu(TControl* control, IEditMenuTarget* target, TPoint screenPoint);
