// The standard edit menu and the rule of the clipboard commands.
#include "platform/gui/EditMenu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

// Read-only blocks whatever would change the text but still allows copying. A password field
// refuses Cut and Copy, which would put its text on the clipboard, yet allows Delete and Paste.
// Select All needs something left to select: with 5 characters it applies at a selection of 2, not
// at 5.
bool EditCommandApplies(const TEditState& state, TEditMenuCommand command)
{
    const bool selection = state.SelLength > 0;
    switch (command) {
    case emUndo: return state.CanUndo && !state.ReadOnly;
    case emCut: return selection && !state.ReadOnly && !state.Password;
    case emCopy: return selection && !state.Password;
    case emPaste: return !state.ReadOnly && !QGuiApplication::clipboard()->text().isEmpty();
    case emDelete: return selection && !state.ReadOnly;
    case emSelectAll: return state.TextLength > 0 && state.SelLength < state.TextLength;
    }
    return false;
}

// Bits of shift other than these three are masked out, and the rest must match exactly, so
// Ctrl+Shift+Insert is no command. When the result is false, command is left unset.
bool ClipboardKeyCommand(WORD key, TShiftState shift, TEditMenuCommand& command)
{
    const TShiftState modifiers = shift & (ssShift | ssCtrl | ssAlt);
    if (key == VK_DELETE && modifiers == ssShift)
        command = emCut;
    else if (key == VK_INSERT && modifiers == ssCtrl)
        command = emCopy;
    else if (key == VK_INSERT && modifiers == ssShift)
        command = emPaste;
    else
        return false;
    return true;
}

// The key combinations come from Qt's standard bindings for the platform, not from a fixed list as
// in ClipboardKeyCommand.
bool EditorClipboardCommand(const QKeyEvent* event, TEditMenuCommand& command)
{
    if (event->matches(QKeySequence::Cut))
        command = emCut;
    else if (event->matches(QKeySequence::Copy))
        command = emCopy;
    else if (event->matches(QKeySequence::Paste))
        command = emPaste;
    else
        return false;
    return true;
}

bool RunEditorClipboardKey(IEditMenuTarget* target, const QKeyEvent* event)
{
    TEditMenuCommand command;
    // The order matters: target is tested before it is used, and command has a value only once the
    // last test succeeds.
    if (!target || !target->EditsAt(AtTheFocus) || !EditorClipboardCommand(event, command))
        return false;
    target->RunEditCommand(command);
    return true;
}

QString EditMenuCaption(TEditMenuCommand command)
{
    switch (command) {
    case emUndo: return QStringLiteral("&Undo");
    case emCut: return QStringLiteral("Cu&t");
    case emCopy: return QStringLiteral("&Copy");
    case emPaste: return QStringLiteral("&Paste");
    case emDelete: return QStringLiteral("&Delete");
    case emSelectAll: return QStringLiteral("Select &All");
    }
    return QString();
}

void ShowEditMenu(QObject* owner, IEditMenuTarget* target, TPoint screenPoint)
{
    // Taken once, before the menu opens; the items keep this state while it is shown.
    const TEditState state = target->EditState();
    // Not a child of owner: a control freed while the menu is open must not take the menu
    // with it.
    QMenu menu;
    menu.setObjectName(QStringLiteral("EditMenu"));
    for (const TEditMenuCommand command : {emUndo, emCut, emCopy, emPaste, emDelete, emSelectAll}) {
        if (command == emCut || command == emSelectAll)
            menu.addSeparator();
        QAction* action = menu.addAction(EditMenuCaption(command));
        action->setData(int(command));
        action->setEnabled(EditCommandApplies(state, command));
    }
    // A chosen item, however it was chosen (the mouse, a key, or its own trigger).
    const QAction* chosen = nullptr;
    // Stays null when the menu is dismissed. The action belongs to menu, so the pointer is good
    // until this function returns.
    QObject::connect(&menu, &QMenu::triggered, &menu, [&chosen](QAction* action) { chosen = action; });
    QPointer<QObject> alive(owner);
    menu.exec(QPoint(screenPoint.X, screenPoint.Y));
    // Only owner is watched, so target must live at least as long as owner does.
    if (!chosen || !alive)
        return;
    // A control disabled while its menu was open takes no command from it.
    if (const auto* widget = qobject_cast<const QWidget*>(owner); widget && !TakesUserInput(widget))
        return;
    target->RunEditCommand(TEditMenuCommand(chosen->data().toInt()));
}
