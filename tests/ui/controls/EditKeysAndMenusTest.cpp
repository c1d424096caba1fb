// The clipboard keys and the context menu of every text control: the plain edit, the
// password edit, the masked edit (alone, with its label, with a password character), the
// memo, the rich edit and an editable combo box's edit, editable and read-only where they
// can be. Input goes through the form's window as the window system delivers it. The cut,
// copy and paste keys of both families (Ctrl+X/C/V; Shift+Delete, Ctrl+Insert, Shift+Insert,
// the keypad's Delete and Insert too) and the edit menu's items must give the same
// clipboard, text and events as the controls' own calls (a password control cuts and copies
// nothing); a right click, the menu key and Shift+F10 open the control's popup menu, or
// without one the edit menu with the items that apply. A disabled control (itself, or by its
// disabled parent) takes no key and no menu: the right click asks the first enabled parent,
// and only the program's own calls still change it.
#include "platform/core/Application.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/Classes.h"
#include "ui/controls/VodEdit.h"

#include "support/MenuTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>

#include <memory>

namespace {

enum TKind { PlainEdit, PasswordEdit, MaskEdit, LabelledMaskEdit, PasswordMaskEdit, Memo, RichEdit, ComboEdit };

const char* KindName(TKind kind)
{
    switch (kind) {
    case PlainEdit: return "edit";
    case PasswordEdit: return "password edit";
    case MaskEdit: return "masked edit";
    case LabelledMaskEdit: return "labelled masked edit";
    case PasswordMaskEdit: return "password masked edit";
    case Memo: return "memo";
    case RichEdit: return "rich edit";
    case ComboEdit: return "combo box's edit";
    }
    return "";
}

bool IsMasked(TKind kind)
{
    return kind == MaskEdit || kind == LabelledMaskEdit || kind == PasswordMaskEdit;
}

bool IsPassword(TKind kind)
{
    return kind == PasswordEdit || kind == PasswordMaskEdit;
}

// A combo box's edit is never read-only.
bool CanBeReadOnly(TKind kind)
{
    return kind != ComboEdit;
}

enum TTextOperation { CutText, CopyText, PasteText, DeleteText };

// Whether the control takes the user's input: enabled, disabled, or in a disabled parent.
enum TEnabling { Enabled, DisabledItself, DisabledByParent };

const char* EnablingName(TEnabling enabling)
{
    switch (enabling) {
    case Enabled: return "";
    case DisabledItself: return "disabled ";
    case DisabledByParent: return "parent-disabled ";
    }
    return "";
}

const QString Initial = QStringLiteral("0101 1010");
const QString OnClipboard = QStringLiteral("1111");

// One text control on a shown form, its events written to Log. Reset gives it the text
// Initial with its first four characters ("0101") selected, and the clipboard OnClipboard.
class Subject {
public:
    Subject(TKind kind, bool readOnly, TEnabling enabling = Enabled)
        : FKind(kind)
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 320, 200);
        // The edit lies in a panel with a popup menu of its own: a text control's request
        // never reaches it.
        Panel = new TPanel(Form);
        Panel->SetParent(Form);
        Panel->SetBounds(10, 10, 300, 180);
        auto* panelMenu = new TPopupMenu(Form);
        panelMenu->SetName(QStringLiteral("PanelMenu"));
        auto* refresh = new TMenuItem(Form);
        refresh->SetCaption(QStringLiteral("&Refresh"));
        panelMenu->Items()->Add(refresh);
        Panel->SetPopupMenu(panelMenu);
        // Between the panel and the edit: the parent that a case disables.
        Holder = new TPanel(Form);
        Holder->SetParent(Panel);
        Holder->SetBounds(0, 0, 300, 180);
        switch (kind) {
        case PlainEdit:
        case PasswordEdit: {
            auto* edit = new TEdit(Form);
            edit->SetReadOnly(readOnly);
            if (kind == PasswordEdit)
                edit->SetPasswordChar(u'*');
            edit->OnChange = [this](TObject*) { Log << QStringLiteral("Change"); };
            Control = edit;
            break;
        }
        case MaskEdit:
        case LabelledMaskEdit:
        case PasswordMaskEdit: {
            auto* edit = new TVodMaskEdit(Form);
            edit->SetEditMask(QStringLiteral("0000 0000;1;_"));
            edit->SetMaxLength(9);
            edit->SetReadOnly(readOnly);
            if (kind == LabelledMaskEdit) {
                edit->SetLabelPosition(lpBottomLeft);
                edit->SetLabelCaption(QStringLiteral("&Value"));
            }
            if (kind == PasswordMaskEdit)
                edit->SetPasswordChar(u'*');
            edit->OnChange = [this](TObject*) { Log << QStringLiteral("Change"); };
            edit->OnClipboardCopy = [this](TObject*, const QString& text, bool&) { Log << "ClipboardCopy " + text; };
            edit->OnClipboardCut = [this](TObject*, const QString& text, bool&) { Log << "ClipboardCut " + text; };
            edit->OnClipboardPaste = [this](TObject*, const QString& text, bool&) { Log << "ClipboardPaste " + text; };
            edit->OnAfterClipboardCopy = [this](TObject*) { Log << QStringLiteral("AfterClipboardCopy"); };
            edit->OnAfterClipboardCut = [this](TObject*) { Log << QStringLiteral("AfterClipboardCut"); };
            edit->OnAfterClipboardPaste = [this](TObject*) { Log << QStringLiteral("AfterClipboardPaste"); };
            Control = edit;
            break;
        }
        case Memo: {
            auto* memo = new TMemo(Form);
            memo->SetReadOnly(readOnly);
            memo->OnChange = [this](TObject*) { Log << QStringLiteral("Change"); };
            Control = memo;
            break;
        }
        case RichEdit: {
            auto* rich = new TRichEdit(Form);
            rich->SetReadOnly(readOnly);
            rich->OnChange = [this](TObject*) { Log << QStringLiteral("Change"); };
            Control = rich;
            break;
        }
        case ComboEdit: {
            auto* combo = new TComboBox(Form);
            combo->Items()->Add(QStringLiteral("first"));
            combo->OnChange = [this](TObject*) { Log << QStringLiteral("Change"); };
            Control = combo;
            break;
        }
        }
        Control->SetName(QStringLiteral("Edit1"));
        Control->SetParent(Holder);
        Control->SetBounds(10, 10, 200, kind == Memo || kind == RichEdit ? 90 : 24);
        Form->Show();
        QApplication::setActiveWindow(Form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form));
        Control->SetFocus();
        EXPECT_TRUE(QTest::qWaitFor([this] { return Control->Focused(); }, 2000));
        FocusWidget = QApplication::focusWidget();
        // Disabled while it has the focus, as the program disables its boxes.
        if (enabling == DisabledItself)
            Control->SetEnabled(false);
        else if (enabling == DisabledByParent)
            Holder->SetEnabled(false);
    }
    ~Subject() { Free(Form); }

    void Reset()
    {
        switch (FKind) {
        case PlainEdit:
        case PasswordEdit: {
            auto* edit = static_cast<TEdit*>(Control);
            edit->SetText(Initial);
            edit->SetSelStart(0);
            edit->SetSelLength(4);
            break;
        }
        case MaskEdit:
        case LabelledMaskEdit:
        case PasswordMaskEdit: {
            auto* edit = static_cast<TVodMaskEdit*>(Control);
            edit->SetText(Initial);
            edit->SetSelStart(0);
            edit->SetSelLength(4);
            break;
        }
        case Memo: {
            auto* memo = static_cast<TMemo*>(Control);
            memo->SetText(Initial);
            QTextCursor cursor = memo->PlainTextEdit()->textCursor();
            cursor.setPosition(0);
            cursor.setPosition(4, QTextCursor::KeepAnchor);
            memo->PlainTextEdit()->setTextCursor(cursor);
            break;
        }
        case RichEdit: {
            auto* rich = static_cast<TRichEdit*>(Control);
            rich->SetText(Initial);
            rich->SetSelStart(0);
            rich->SetSelLength(4);
            break;
        }
        case ComboEdit: {
            QLineEdit* edit = static_cast<TComboBox*>(Control)->ComboBox()->lineEdit();
            static_cast<TComboBox*>(Control)->SetText(Initial);
            edit->setSelection(0, 4);
            break;
        }
        }
        QGuiApplication::clipboard()->setText(OnClipboard);
        Log.clear();
    }

    // What the control shows (a masked edit's blanks as its blank character).
    QString Shown() const
    {
        switch (FKind) {
        case PlainEdit:
        case PasswordEdit: return static_cast<TEdit*>(Control)->Text();
        case MaskEdit:
        case LabelledMaskEdit:
        case PasswordMaskEdit: return static_cast<TVodMaskEdit*>(Control)->EditText();
        case Memo: return static_cast<TMemo*>(Control)->Text();
        case RichEdit: return static_cast<TRichEdit*>(Control)->Text();
        case ComboEdit: return static_cast<TComboBox*>(Control)->Text();
        }
        return QString();
    }

    // The control's own call for operation (CutToClipboard, CopyToClipboard,
    // PasteFromClipboard, ClearSelection; a combo box has only its edit commands).
    template <class T> static void CallOn(T* control, TTextOperation operation)
    {
        switch (operation) {
        case CutText: control->CutToClipboard(); break;
        case CopyText: control->CopyToClipboard(); break;
        case PasteText: control->PasteFromClipboard(); break;
        case DeleteText: control->ClearSelection(); break;
        }
    }
    void Call(TTextOperation operation)
    {
        switch (FKind) {
        case PlainEdit:
        case PasswordEdit: CallOn(static_cast<TEdit*>(Control), operation); break;
        case MaskEdit:
        case LabelledMaskEdit:
        case PasswordMaskEdit: CallOn(static_cast<TVodMaskEdit*>(Control), operation); break;
        case Memo: CallOn(static_cast<TMemo*>(Control), operation); break;
        case RichEdit: CallOn(static_cast<TRichEdit*>(Control), operation); break;
        case ComboEdit: {
            const TEditMenuCommand commands[] = {emCut, emCopy, emPaste, emDelete};
            static_cast<TComboBox*>(Control)->RunEditCommand(commands[operation]);
            break;
        }
        }
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(Form->windowHandle(), key, modifiers);
    }
    // A key sent to the widget that had the focus, wherever the focus is now.
    void KeyToFocusWidget(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(FocusWidget, key, modifiers);
    }
    void RightClick(QPoint local)
    {
        QTest::mouseClick(Form->windowHandle(), Qt::RightButton, Qt::NoModifier, Control->mapTo(Form, local));
    }

    TForm* Form = nullptr;
    TPanel* Panel = nullptr;
    TPanel* Holder = nullptr;
    TWinControl* Control = nullptr;
    // The Qt widget that had the focus once the control took it.
    QPointer<QWidget> FocusWidget;
    QStringList Log;

private:
    TKind FKind;
};

// What an operation on the selection "0101" of Initial gives, editable or not: a read-only
// control copies only; a password control neither cuts nor copies; a masked edit blanks the
// positions it cuts; the masked edit raises its clipboard events around the change (a
// refused paste raises none), the others OnChange.
struct Outcome {
    QString Text;
    QString Clipboard;
    QStringList Log;
};

Outcome Expected(TKind kind, TTextOperation operation, bool readOnly, bool fromMenu)
{
    const bool refused = IsPassword(kind) && (operation == CutText || operation == CopyText);
    const bool changes = !readOnly && operation != CopyText && !refused;
    const QString cutText = IsMasked(kind) ? QStringLiteral("____ 1010") : QStringLiteral(" 1010");
    Outcome outcome {Initial, OnClipboard, {}};
    if (!refused && (operation == CopyText || (operation == CutText && !readOnly)))
        outcome.Clipboard = QStringLiteral("0101");
    if (changes)
        outcome.Text = operation == PasteText ? QStringLiteral("1111 1010") : cutText;
    if (!IsMasked(kind)) {
        if (changes)
            outcome.Log << QStringLiteral("Change");
        return outcome;
    }
    // The menu's disabled items (cut, paste and delete of a read-only edit; cut and copy of
    // a password edit) run nothing.
    if (fromMenu && ((readOnly && operation != CopyText) || refused))
        return outcome;
    // The clipboard events of a password edit's cut and copy run, and the refusal follows.
    switch (operation) {
    case CutText: outcome.Log << QStringLiteral("ClipboardCut 0101"); break;
    case CopyText: outcome.Log << QStringLiteral("ClipboardCopy 0101"); break;
    case PasteText:
        if (!readOnly)
            outcome.Log << QStringLiteral("ClipboardPaste 1111 1010");
        break;
    case DeleteText: break;
    }
    if (changes)
        outcome.Log << QStringLiteral("Change");
    switch (operation) {
    case CutText: outcome.Log << QStringLiteral("AfterClipboardCut"); break;
    case CopyText: outcome.Log << QStringLiteral("AfterClipboardCopy"); break;
    case PasteText:
        if (!readOnly)
            outcome.Log << QStringLiteral("AfterClipboardPaste");
        break;
    case DeleteText: break;
    }
    return outcome;
}

// A key, an item chosen in the edit menu of a right click, or the control's own call.
struct Input {
    const char* Name;
    TTextOperation Operation;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    const char* MenuItem;
    bool Call;
};
const Input Inputs[] = {
    {"Ctrl+X", CutText, Qt::Key_X, Qt::ControlModifier, nullptr, false},
    {"Shift+Delete", CutText, Qt::Key_Delete, Qt::ShiftModifier, nullptr, false},
    {"keypad Shift+Delete", CutText, Qt::Key_Delete, Qt::ShiftModifier | Qt::KeypadModifier, nullptr, false},
    {"menu Cut", CutText, Qt::Key_unknown, {}, "Cu&t", false},
    {"CutToClipboard", CutText, Qt::Key_unknown, {}, nullptr, true},
    {"Ctrl+C", CopyText, Qt::Key_C, Qt::ControlModifier, nullptr, false},
    {"Ctrl+Insert", CopyText, Qt::Key_Insert, Qt::ControlModifier, nullptr, false},
    {"keypad Ctrl+Insert", CopyText, Qt::Key_Insert, Qt::ControlModifier | Qt::KeypadModifier, nullptr, false},
    {"menu Copy", CopyText, Qt::Key_unknown, {}, "&Copy", false},
    {"CopyToClipboard", CopyText, Qt::Key_unknown, {}, nullptr, true},
    {"Ctrl+V", PasteText, Qt::Key_V, Qt::ControlModifier, nullptr, false},
    {"Shift+Insert", PasteText, Qt::Key_Insert, Qt::ShiftModifier, nullptr, false},
    {"keypad Shift+Insert", PasteText, Qt::Key_Insert, Qt::ShiftModifier | Qt::KeypadModifier, nullptr, false},
    {"menu Paste", PasteText, Qt::Key_unknown, {}, "&Paste", false},
    {"PasteFromClipboard", PasteText, Qt::Key_unknown, {}, nullptr, true},
    {"menu Delete", DeleteText, Qt::Key_unknown, {}, "&Delete", false},
    {"ClearSelection", DeleteText, Qt::Key_unknown, {}, nullptr, true},
};

const TKind AllKinds[] = {PlainEdit, PasswordEdit, MaskEdit, LabelledMaskEdit, PasswordMaskEdit, Memo, RichEdit, ComboEdit};

} // namespace

TEST(EditKeysAndMenus, BothKeyFamiliesAndTheEditMenuCutCopyAndPasteAlike)
{
    for (const TKind kind : AllKinds)
        for (const bool readOnly : {false, true}) {
            if (readOnly && !CanBeReadOnly(kind))
                continue;
            Subject subject(kind, readOnly);
            for (const Input& input : Inputs) {
                SCOPED_TRACE(QStringLiteral("%1%2, %3")
                                 .arg(readOnly ? "read-only " : "", KindName(kind), input.Name)
                                 .toStdString());
                subject.Reset();
                MenuWatch watch;
                if (input.MenuItem) {
                    const QString item = QString::fromUtf8(input.MenuItem);
                    watch.Act = [item](QMenu* menu) { MenuWatch::Trigger(menu, item); };
                    subject.RightClick(QPoint(30, 10));
                    EXPECT_EQ(watch.Menus.size(), 1u);
                } else if (input.Call) {
                    subject.Call(input.Operation);
                } else {
                    subject.Key(input.Key, input.Modifiers);
                    EXPECT_TRUE(watch.Menus.empty());
                }
                const Outcome expected = Expected(kind, input.Operation, readOnly, input.MenuItem != nullptr);
                EXPECT_EQ(subject.Shown(), expected.Text);
                EXPECT_EQ(QGuiApplication::clipboard()->text(), expected.Clipboard);
                EXPECT_EQ(subject.Log, expected.Log);
            }
        }
}

TEST(EditKeysAndMenus, RightClickMenuKeyAndShiftF10OpenThePopupMenuOrTheEditMenu)
{
    enum TOpener { RightButton, MenuKey, ShiftF10 };
    const struct {
        const char* Name;
        TOpener Opener;
    } openers[] = {{"right click", RightButton}, {"menu key", MenuKey}, {"Shift+F10", ShiftF10}};
    const QPoint click(30, 10);
    for (const TKind kind : AllKinds)
        for (const bool readOnly : {false, true}) {
            if (readOnly && !CanBeReadOnly(kind))
                continue;
            Subject subject(kind, readOnly);
            auto* popup = new TPopupMenu(subject.Form);
            popup->SetName(QStringLiteral("EditPopup"));
            auto* lookUp = new TMenuItem(subject.Form);
            lookUp->SetCaption(QStringLiteral("&Look up"));
            popup->Items()->Add(lookUp);
            for (const bool withPopup : {false, true})
                for (const auto& opener : openers) {
                    SCOPED_TRACE(QStringLiteral("%1%2%3, %4")
                                     .arg(readOnly ? "read-only " : "", KindName(kind),
                                          withPopup ? " with a popup menu" : "", opener.Name)
                                     .toStdString());
                    subject.Control->SetPopupMenu(withPopup ? popup : nullptr);
                    subject.Reset();
                    MenuWatch watch;
                    if (opener.Opener == RightButton)
                        subject.RightClick(click);
                    else if (opener.Opener == MenuKey)
                        subject.Key(Qt::Key_Menu, Qt::NoModifier);
                    else
                        subject.Key(Qt::Key_F10, Qt::ShiftModifier);
                    ASSERT_EQ(watch.Menus.size(), 1u);
                    const MenuWatch::Shown& shown = watch.Menus[0];
                    const QString off = QStringLiteral(" (disabled)");
                    const QString editable = readOnly ? off : QString();
                    const QString copyable = IsPassword(kind) ? off : QString();
                    const QString cuttable = readOnly || IsPassword(kind) ? off : QString();
                    const QStringList items = withPopup
                        ? QStringList {QStringLiteral("&Look up")}
                        : QStringList {"&Undo" + off, "-", "Cu&t" + cuttable, "&Copy" + copyable,
                                       "&Paste" + editable, "&Delete" + editable, "-", QStringLiteral("Select &All")};
                    EXPECT_EQ(shown.Name, withPopup ? QStringLiteral("EditPopup") : QStringLiteral("EditMenu"));
                    EXPECT_EQ(shown.Items, items);
                    EXPECT_EQ(shown.Pos, subject.Control->mapToGlobal(opener.Opener == RightButton ? click : QPoint(0, 0)));
                    // Opening and closing a menu changes nothing.
                    EXPECT_EQ(subject.Shown(), Initial);
                    EXPECT_EQ(QGuiApplication::clipboard()->text(), OnClipboard);
                    EXPECT_TRUE(subject.Log.isEmpty()) << subject.Log.join(", ").toStdString();
                }
        }
}

// Undo applies after a typed change, and takes it back (a password edit takes back the whole
// text it was typed into: the line edit's own guard against bringing back an earlier
// password); the masked edit keeps no undo. Select All stays off while everything is selected.
TEST(EditKeysAndMenus, EditMenuUndoAndSelectAllApplyAsTheTextAllows)
{
    for (const TKind kind : AllKinds) {
        SCOPED_TRACE(KindName(kind));
        Subject subject(kind, false);
        subject.Reset();
        subject.Key(Qt::Key_Home, Qt::NoModifier);
        subject.Key(Qt::Key_1, Qt::NoModifier);
        const QString typed = subject.Shown();
        ASSERT_NE(typed, Initial);
        MenuWatch watch;
        watch.Act = [](QMenu* menu) { MenuWatch::Trigger(menu, QStringLiteral("&Undo")); };
        subject.RightClick(QPoint(30, 10));
        ASSERT_EQ(watch.Menus.size(), 1u);
        EXPECT_EQ(watch.Menus[0].Items.at(0), IsMasked(kind) ? QStringLiteral("&Undo (disabled)") : QStringLiteral("&Undo"));
        EXPECT_EQ(subject.Shown(), IsMasked(kind) ? typed : kind == PasswordEdit ? QString() : Initial);

        watch.Act = [](QMenu* menu) { MenuWatch::Trigger(menu, QStringLiteral("Select &All")); };
        subject.Key(Qt::Key_Menu, Qt::NoModifier);
        watch.Act = nullptr;
        subject.Key(Qt::Key_Menu, Qt::NoModifier);
        ASSERT_EQ(watch.Menus.size(), 3u);
        EXPECT_EQ(watch.Menus[2].Items.last(), QStringLiteral("Select &All (disabled)"));
    }
}

// A control freed while its edit menu is open runs no command.
TEST(EditKeysAndMenus, AnEditFreedWhileItsMenuIsOpenRunsNothing)
{
    for (const TKind kind : AllKinds) {
        SCOPED_TRACE(KindName(kind));
        Subject subject(kind, false);
        subject.Reset();
        MenuWatch watch;
        // A password edit does not cut: it deletes.
        const QString item = IsPassword(kind) ? QStringLiteral("&Delete") : QStringLiteral("Cu&t");
        watch.Act = [&subject, item](QMenu* menu) {
            EXPECT_TRUE(MenuWatch::Trigger(menu, item));
            Free(subject.Control);
            subject.Control = nullptr;
        };
        subject.RightClick(QPoint(30, 10));
        EXPECT_EQ(watch.Menus.size(), 1u);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), OnClipboard);
    }
}

// A disabled control, whether disabled itself or by its parent, takes no clipboard key, no
// editing key and no edit menu: the right click asks the first enabled parent, whose menu
// opens. Its focus went when it was disabled; the keys are also sent straight to the widget
// that had it. The program's own calls still run on it.
TEST(EditKeysAndMenus, ADisabledControlTakesNoKeyAndNoEditMenuButTheProgramsCallsRun)
{
    struct Key {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
    };
    const Key editingKeys[] = {
        {"Delete", Qt::Key_Delete, Qt::NoModifier},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier},
        {"typed 1", Qt::Key_1, Qt::NoModifier},
        {"menu key", Qt::Key_Menu, Qt::NoModifier},
        {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier},
    };
    const Outcome untouched {Initial, OnClipboard, {}};
    for (const TKind kind : AllKinds)
        for (const TEnabling enabling : {DisabledItself, DisabledByParent}) {
            Subject subject(kind, false, enabling);
            ASSERT_FALSE(subject.Control->isEnabled());
            ASSERT_NE(subject.FocusWidget, nullptr);
            auto check = [&](const Outcome& expected) {
                EXPECT_EQ(subject.Shown(), expected.Text);
                EXPECT_EQ(QGuiApplication::clipboard()->text(), expected.Clipboard);
                EXPECT_EQ(subject.Log, expected.Log);
            };
            for (const Input& input : Inputs) {
                SCOPED_TRACE(QStringLiteral("%1%2, %3").arg(EnablingName(enabling), KindName(kind), input.Name).toStdString());
                subject.Reset();
                MenuWatch watch;
                if (input.MenuItem) {
                    const QString item = QString::fromUtf8(input.MenuItem);
                    watch.Act = [item](QMenu* menu) { MenuWatch::Trigger(menu, item); };
                    subject.RightClick(QPoint(30, 10));
                    ASSERT_EQ(watch.Menus.size(), 1u);
                    EXPECT_EQ(watch.Menus[0].Name, QStringLiteral("PanelMenu"));
                    check(untouched);
                } else if (input.Call) {
                    subject.Call(input.Operation);
                    check(Expected(kind, input.Operation, false, false));
                } else {
                    subject.Key(input.Key, input.Modifiers);
                    subject.KeyToFocusWidget(input.Key, input.Modifiers);
                    EXPECT_TRUE(watch.Menus.empty());
                    check(untouched);
                }
            }
            for (const Key& key : editingKeys) {
                SCOPED_TRACE(QStringLiteral("%1%2, %3").arg(EnablingName(enabling), KindName(kind), key.Name).toStdString());
                subject.Reset();
                MenuWatch watch;
                subject.Key(key.Key, key.Modifiers);
                subject.KeyToFocusWidget(key.Key, key.Modifiers);
                // Handed on, the menu keys may open a parent's menu; never the edit menu.
                for (const MenuWatch::Shown& shown : watch.Menus)
                    EXPECT_EQ(shown.Name, QStringLiteral("PanelMenu"));
                check(untouched);
            }
        }
}

// A control disabled while its edit menu is open takes no command from it.
TEST(EditKeysAndMenus, AnEditDisabledWhileItsMenuIsOpenTakesNoCommand)
{
    for (const TKind kind : AllKinds) {
        SCOPED_TRACE(KindName(kind));
        Subject subject(kind, false);
        subject.Reset();
        MenuWatch watch;
        watch.Act = [&subject](QMenu* menu) {
            subject.Control->SetEnabled(false);
            EXPECT_TRUE(MenuWatch::Trigger(menu, QStringLiteral("&Paste")));
        };
        subject.RightClick(QPoint(30, 10));
        EXPECT_EQ(watch.Menus.size(), 1u);
        EXPECT_EQ(subject.Shown(), Initial);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), OnClipboard);
        EXPECT_TRUE(subject.Log.isEmpty()) << subject.Log.join(", ").toStdString();
    }
}
