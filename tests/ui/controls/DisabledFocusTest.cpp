// A control disabled while it has the focus, itself or through a disabled parent, leaves the
// focus to its form and never to another control: no control has it, the user's next keys
// reach the form (its key events, its dialog keys and its accelerators), no other control's
// content changes, and Enter still clicks the form's default button, also once a focused push
// button was disabled. Every kind of control that can have the focus is in the table: the
// styled buttons and edit, the containers, the page control and its sheet, the progress bar,
// and the kinds built on a toolkit editor or button.
#include "platform/core/Application.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/Classes.h"
#include "ui/controls/VodEdit.h"
#include "ui/controls/VodGlassButton.h"
#include "ui/controls/VodGlowButton.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

template <class T> T* Put(TComponent* owner, TWinControl* parent, QRect bounds)
{
    auto* control = new T(owner);
    control->SetParent(parent);
    control->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    return control;
}

// A kind of control: makes one in parent and returns the control to focus and disable.
struct Kind {
    const char* Name;
    std::function<TWinControl*(TComponent* owner, TWinControl* parent)> Make;
};

const Kind Kinds[] = {
    {"glass button",
        [](TComponent* o, TWinControl* p) {
            auto* button = Put<TVodGlassButton>(o, p, {10, 10, 100, 38});
            button->SetCaption(QStringLiteral("SCAN"));
            return button;
        }},
    {"glow button",
        [](TComponent* o, TWinControl* p) {
            auto* button = Put<TVodGlowButton>(o, p, {10, 10, 148, 32});
            button->SetCaption(QStringLiteral("ATmega32(A)"));
            return button;
        }},
    {"masked edit",
        [](TComponent* o, TWinControl* p) {
            auto* edit = Put<TVodMaskEdit>(o, p, {10, 10, 130, 22});
            edit->SetEditMask(QStringLiteral("0000 0000;1;_"));
            edit->SetText(QStringLiteral("0000 0000"));
            return edit;
        }},
    {"panel", [](TComponent* o, TWinControl* p) { return Put<TPanel>(o, p, {10, 10, 100, 60}); }},
    {"group box", [](TComponent* o, TWinControl* p) { return Put<TGroupBox>(o, p, {10, 10, 150, 100}); }},
    {"page control",
        [](TComponent* o, TWinControl* p) {
            auto* pages = Put<TPageControl>(o, p, {10, 10, 200, 120});
            auto* sheet = new TTabSheet(o);
            sheet->SetPageControl(pages);
            sheet->SetCaption(QStringLiteral("First"));
            return pages;
        }},
    {"tab sheet",
        [](TComponent* o, TWinControl* p) {
            auto* pages = Put<TPageControl>(o, p, {10, 10, 200, 120});
            auto* sheet = new TTabSheet(o);
            sheet->SetPageControl(pages);
            sheet->SetCaption(QStringLiteral("First"));
            pages->SetActivePage(sheet);
            return sheet;
        }},
    {"scroll box",
        [](TComponent* o, TWinControl* p) {
            auto* box = Put<TScrollBox>(o, p, {10, 10, 150, 100});
            Put<TPanel>(o, box, {0, 0, 400, 400});
            return box;
        }},
    {"progress bar", [](TComponent* o, TWinControl* p) { return Put<TProgressBar>(o, p, {10, 10, 150, 18}); }},
    {"push button",
        [](TComponent* o, TWinControl* p) {
            auto* button = Put<TButton>(o, p, {10, 10, 90, 26});
            button->SetCaption(QStringLiteral("Start"));
            return button;
        }},
    {"edit",
        [](TComponent* o, TWinControl* p) {
            auto* edit = Put<TEdit>(o, p, {10, 10, 150, 24});
            edit->SetText(QStringLiteral("mine"));
            return edit;
        }},
    {"check box", [](TComponent* o, TWinControl* p) { return Put<TCheckBox>(o, p, {10, 10, 120, 20}); }},
};

// The subject in a holder panel, followed in the Tab order by an edit whose text an entry
// would select, a drop-down list that the arrow keys would move, the default button "OK" and a
// button with the accelerator Alt+G. The form writes the keys it hears to Log.
struct FocusForm {
    explicit FocusForm(const Kind& kind)
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 480, 320);
        Holder = Put<TPanel>(Form, Form, {0, 0, 240, 200});
        Subject = kind.Make(Form, Holder);
        Next = Put<TEdit>(Form, Form, {260, 10, 150, 24});
        Next->SetText(QStringLiteral("keep me"));
        Next->OnChange = [this](TObject*) { Log << QStringLiteral("edit changed"); };
        List = Put<TComboBox>(Form, Form, {260, 50, 150, 24});
        List->SetStyle(csDropDownList);
        for (const char* item : {"USBasp", "FT232R", "other"})
            List->Items()->Add(QString::fromLatin1(item));
        List->SetItemIndex(0);
        List->OnChange = [this](TObject*) { Log << QStringLiteral("list changed"); };
        Ok = Put<TButton>(Form, Form, {260, 100, 75, 25});
        Ok->SetCaption(QStringLiteral("OK"));
        Ok->SetDefault(true);
        Ok->OnClick = [this](TObject*) { Log << QStringLiteral("OK clicked"); };
        Go = Put<TButton>(Form, Form, {260, 140, 75, 25});
        Go->SetCaption(QStringLiteral("&Go"));
        Go->OnClick = [this](TObject*) { Log << QStringLiteral("Go clicked"); };
        Form->OnKeyDown = [this](TObject*, WORD& key, TShiftState) { Log << QStringLiteral("form key %1").arg(key); };
        Form->OnKeyPress = [this](TObject*, QChar& key) { Log << QStringLiteral("form char %1").arg(key.unicode()); };
    }
    ~FocusForm() { Free(Form); }
    FocusForm(const FocusForm&) = delete;
    FocusForm& operator=(const FocusForm&) = delete;

    void ShowActive()
    {
        Form->Show();
        QApplication::setActiveWindow(Form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Form->windowHandle(), key, modifiers);
    }

    TForm* Form;
    TPanel* Holder;
    TWinControl* Subject;
    TEdit* Next;
    TComboBox* List;
    TButton* Ok;
    TButton* Go;
    QStringList Log;
};

// The control that has the focus: the one whose widget (or a Qt widget it hosts) has it; the
// form's own widget is no control.
TControl* FocusedControl(TForm* form)
{
    for (QWidget* w = QApplication::focusWidget(); w && w != form; w = w->parentWidget())
        if (auto* control = qobject_cast<TControl*>(w))
            return control;
    return nullptr;
}

} // namespace

TEST(DisabledFocus, AFocusedControlDisabledLeavesTheFocusToItsFormAndTheKeysReachTheForm)
{
    for (const Kind& kind : Kinds)
        for (const bool byParent : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1, disabled %2")
                             .arg(QString::fromLatin1(kind.Name), byParent ? "through its parent" : "itself")
                             .toStdString());
            FocusForm f(kind);
            ASSERT_NO_FATAL_FAILURE(f.ShowActive());
            f.Subject->SetFocus();
            ASSERT_TRUE(QTest::qWaitFor([&] { return FocusedControl(f.Form) == f.Subject; }, 2000));
            ASSERT_EQ(f.Form->ActiveControl(), f.Subject);
            QStringList exits;
            f.Subject->OnExit = [&](TObject*) { exits << QStringLiteral("exit"); };
            f.Next->OnEnter = [&](TObject*) { exits << QStringLiteral("edit entered"); };
            f.List->OnEnter = [&](TObject*) { exits << QStringLiteral("list entered"); };
            if (byParent)
                f.Holder->SetEnabled(false);
            else
                f.Subject->SetEnabled(false);
            QCoreApplication::processEvents();
            EXPECT_EQ(FocusedControl(f.Form), nullptr);
            EXPECT_EQ(QApplication::focusWidget(), f.Form);
            EXPECT_EQ(f.Form->ActiveControl(), nullptr);
            EXPECT_EQ(exits, QStringList {QStringLiteral("exit")});

            QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
            f.Log.clear();
            f.Key(Qt::Key_X);
            f.Key(Qt::Key_V, Qt::ControlModifier);
            f.Key(Qt::Key_Delete);
            f.Key(Qt::Key_Space);
            f.Key(Qt::Key_Down);
            f.Key(Qt::Key_Return);
            f.Key(Qt::Key_G, Qt::AltModifier);
            QCoreApplication::processEvents();
            // The form hears every key itself; Enter clicks the default button and Alt+G the
            // button of that accelerator. No other control hears any of them.
            const QStringList expected {QStringLiteral("form key %1").arg(int('X')), QStringLiteral("form char %1").arg(int('x')),
                QStringLiteral("form key %1").arg(VK_CONTROL), QStringLiteral("form key %1").arg(int('V')),
                QStringLiteral("form char 22"), QStringLiteral("form key %1").arg(VK_DELETE),
                QStringLiteral("form key %1").arg(VK_SPACE), QStringLiteral("form char 32"),
                QStringLiteral("form key %1").arg(VK_DOWN), QStringLiteral("OK clicked"),
                QStringLiteral("form key %1").arg(VK_MENU), QStringLiteral("form key %1").arg(int('G')),
                QStringLiteral("Go clicked")};
            EXPECT_EQ(f.Log, expected) << f.Log.join(u',').toStdString();
            EXPECT_EQ(f.Next->Text(), QStringLiteral("keep me"));
            EXPECT_EQ(f.List->ItemIndex(), 0);
            EXPECT_EQ(FocusedControl(f.Form), nullptr);
            EXPECT_EQ(exits, QStringList {QStringLiteral("exit")});

            // Enabled again, the control does not take the focus back by itself.
            (byParent ? static_cast<TControl*>(f.Holder) : f.Subject)->SetEnabled(true);
            EXPECT_EQ(FocusedControl(f.Form), nullptr);
        }
}
