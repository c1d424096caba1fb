// A control's context menu: a right click, the menu key and Shift+F10 ask for it through
// the window system's input; OnContextPopup may take the request, else the control's
// PopupMenu pops up (at the click, or from a key at the control's client origin). A plain
// popup menu shows its items and runs the chosen one's click after it closed.
#include "platform/core/Application.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/gui/PasswordDialog.h"
#include "platform/gui/StdCtrls.h"

#include "support/MenuTestSupport.h"
#include "support/PanelMenuForm.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The panel "Panel1" (a Tab stop) with its menu "PopupMenu1" of one item, "&Open"; the panel
// gets the menu in each test.
struct MenuFixture : TPanelMenuForm {
    MenuFixture()
        : TPanelMenuForm(QSize(300, 200), QRect(40, 30, 120, 60), QStringLiteral("PopupMenu1"), QStringLiteral("&Open"))
        , Open(Item)
    {
        Panel->SetTabStop(true);
    }

    TMenuItem* AddItem(const QString& caption, TMenuItem* parent = nullptr)
    {
        auto* item = new TMenuItem(Form);
        item->SetCaption(caption);
        (parent ? parent : Menu->Items())->Add(item);
        return item;
    }

    TMenuItem* Open;
};

// Input as the window system delivers it, through the form's window.
void RightClick(TControl* control, QPoint local)
{
    QWidget* window = control->window();
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier, control->mapTo(window, local));
}

void KeyToFocus(TControl* control, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(control->window()->windowHandle(), key, modifiers);
}

QString PointText(TPoint p)
{
    return QStringLiteral("%1,%2").arg(p.X).arg(p.Y);
}

} // namespace

TEST(ContextMenu, RightClickMenuKeyAndShiftF10AskTheControlThenPopItsMenu)
{
    enum TOpener { RightButton, MenuKey, ShiftF10 };
    enum TSetting { PopsUp, NoAutoPopup, Handled, NoMenu };
    struct Case {
        const char* Name;
        TOpener Opener;
        TSetting Setting;
    };
    const Case cases[] = {
        {"right click", RightButton, PopsUp},       {"menu key", MenuKey, PopsUp},
        {"Shift+F10", ShiftF10, PopsUp},            {"right click, AutoPopup off", RightButton, NoAutoPopup},
        {"menu key, AutoPopup off", MenuKey, NoAutoPopup}, {"right click, handled", RightButton, Handled},
        {"Shift+F10, handled", ShiftF10, Handled},  {"right click, no menu", RightButton, NoMenu},
        {"menu key, no menu", MenuKey, NoMenu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MenuFixture f;
        ASSERT_NO_FATAL_FAILURE(f.ShowActive());
        f.Panel->SetFocus();
        f.Menu->SetAutoPopup(c.Setting != NoAutoPopup);
        f.Panel->SetPopupMenu(c.Setting == NoMenu ? nullptr : f.Menu);
        QStringList log;
        f.Panel->OnContextPopup = [&](TObject*, TPoint mousePos, bool& handled) {
            log << QStringLiteral("asked at ") + PointText(mousePos);
            handled = c.Setting == Handled;
        };
        bool open = false;
        f.Open->OnClick = [&](TObject*) {
            open = QApplication::activePopupWidget() != nullptr;
            log << QStringLiteral("Open");
        };
        MenuWatch watch;
        watch.Act = [](QMenu* menu) { MenuWatch::Trigger(menu, QStringLiteral("&Open")); };
        const QPoint click(20, 10);
        if (c.Opener == RightButton)
            RightClick(f.Panel, click);
        else
            KeyToFocus(f.Panel, c.Opener == MenuKey ? Qt::Key_Menu : Qt::Key_F10,
                       c.Opener == MenuKey ? Qt::NoModifier : Qt::ShiftModifier);
        QStringList expected {QStringLiteral("asked at ") + (c.Opener == RightButton ? "20,10" : "-1,-1")};
        if (c.Setting == PopsUp) {
            ASSERT_EQ(watch.Menus.size(), 1u);
            EXPECT_EQ(watch.Menus[0].Name, QStringLiteral("PopupMenu1"));
            EXPECT_EQ(watch.Menus[0].Items, QStringList {QStringLiteral("&Open")});
            // At the click; from a key at the control's client origin.
            EXPECT_EQ(watch.Menus[0].Pos, f.Panel->mapToGlobal(c.Opener == RightButton ? click : QPoint(0, 0)));
            EXPECT_EQ(f.Menu->PopupComponent(), f.Panel);
            // The chosen item's click comes after the menu closed.
            QCoreApplication::processEvents();
            expected << QStringLiteral("Open");
            EXPECT_FALSE(open);
        } else {
            EXPECT_TRUE(watch.Menus.empty());
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(log, expected);
    }
}

// A key handler that takes the menu key keeps the menu closed; Ctrl or Alt with it, or F10
// without Shift, ask for nothing.
TEST(ContextMenu, OnlyTheMenuKeyAndShiftF10ThatReachTheControlAsk)
{
    MenuFixture f;
    ASSERT_NO_FATAL_FAILURE(f.ShowActive());
    f.Panel->SetFocus();
    f.Panel->SetPopupMenu(f.Menu);
    f.Panel->OnKeyDown = [](TObject*, WORD& key, TShiftState) {
        if (key == VK_APPS)
            key = 0;
    };
    MenuWatch watch;
    KeyToFocus(f.Panel, Qt::Key_Menu, Qt::NoModifier);
    KeyToFocus(f.Panel, Qt::Key_F10, Qt::NoModifier);
    KeyToFocus(f.Panel, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
    f.Panel->OnKeyDown = nullptr;
    KeyToFocus(f.Panel, Qt::Key_Menu, Qt::ControlModifier);
    KeyToFocus(f.Panel, Qt::Key_Menu, Qt::AltModifier);
    EXPECT_TRUE(watch.Menus.empty());
    KeyToFocus(f.Panel, Qt::Key_Menu, Qt::ShiftModifier);
    EXPECT_EQ(watch.Menus.size(), 1u);
}

// The menu key reaches OnKeyDown once, then opens one menu, whichever widget has the focus
// inside the control (a combo box's edit included). The window system's own request from
// the key (X11 sends one after the key press) opens no second menu.
TEST(ContextMenu, TheMenuKeyIsOneKeyDownThenOneMenuOnEveryTextControl)
{
    MenuFixture f;
    auto* edit = new TEdit(f.Form);
    auto* memo = new TMemo(f.Form);
    auto* rich = new TRichEdit(f.Form);
    auto* combo = new TComboBox(f.Form);
    const std::vector<TWinControl*> controls {f.Panel, edit, memo, rich, combo};
    for (TWinControl* control : controls) {
        control->SetParent(f.Form);
        control->SetPopupMenu(f.Menu);
    }
    ASSERT_NO_FATAL_FAILURE(f.ShowActive());
    for (TWinControl* control : controls) {
        SCOPED_TRACE(control->ClassName().toStdString());
        int keyDowns = 0;
        control->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
            if (key == VK_APPS)
                ++keyDowns;
        };
        control->SetFocus();
        MenuWatch watch;
        KeyToFocus(control, Qt::Key_Menu, Qt::NoModifier);
        QContextMenuEvent fromKey(QContextMenuEvent::Keyboard, QPoint(0, 0), control->mapToGlobal(QPoint(0, 0)));
        QApplication::sendEvent(control->focusWidget() ? control->focusWidget() : control, &fromKey);
        EXPECT_EQ(keyDowns, 1);
        EXPECT_EQ(watch.Menus.size(), 1u);
    }
}

// The plain popup menu's window: hotkeys and shortcut texts, lines, checks, disabled and
// hidden items, a submenu; paRight puts its right edge at the point. An empty menu shows
// nothing but still runs OnPopup.
TEST(ContextMenu, PlainPopupMenuShowsItsItems)
{
    MenuFixture f;
    ASSERT_NO_FATAL_FAILURE(f.ShowActive());
    f.Open->SetShortCut(ShortCut('O', scCtrl));
    f.AddItem(QStringLiteral("-"));
    f.AddItem(QStringLiteral("&Wrap"))->SetChecked(true);
    f.AddItem(QStringLiteral("Print"))->SetEnabled(false);
    f.AddItem(QStringLiteral("Hidden"))->SetVisible(false);
    TMenuItem* recent = f.AddItem(QStringLiteral("Recent"));
    TMenuItem* first = f.AddItem(QStringLiteral("first.txt"), recent);
    int popups = 0;
    f.Menu->OnPopup = [&](TObject*) { ++popups; };
    bool chosen = false;
    first->OnClick = [&](TObject*) { chosen = true; };
    MenuWatch watch;
    watch.Act = [](QMenu* menu) {
        if (menu->objectName() == QStringLiteral("PopupMenu1"))
            if (QAction* recent = MenuWatch::Item(menu, QStringLiteral("Recent")); recent && recent->menu())
                recent->menu()->actions().at(0)->trigger();
    };
    f.Menu->Popup(200, 150);
    ASSERT_EQ(watch.Menus.size(), 1u);
    EXPECT_EQ(watch.Menus[0].Items, (QStringList {QStringLiteral("&Open\tCtrl+O"), QStringLiteral("-"),
                                                  QStringLiteral("&Wrap (checked)"), QStringLiteral("Print (disabled)"),
                                                  QStringLiteral("Recent")}));
    EXPECT_EQ(watch.Menus[0].Pos, QPoint(200, 150));
    EXPECT_EQ(popups, 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(chosen);

    f.Menu->SetAlignment(paRight);
    watch.Act = nullptr;
    f.Menu->Popup(250, 150);
    ASSERT_EQ(watch.Menus.size(), 2u);
    EXPECT_EQ(watch.Menus[1].Pos.x() + watch.Menus[1].Size.width(), 250);

    TPopupMenu empty(nullptr);
    empty.OnPopup = [&](TObject*) { ++popups; };
    empty.Popup(10, 10);
    EXPECT_EQ(popups, 3);
    EXPECT_EQ(watch.Menus.size(), 2u);
}

// A menu or an item freed while the menu is open (or before its click is due) takes the
// click with it.
TEST(ContextMenu, AChosenItemThatWentIsNotClicked)
{
    for (const bool freeMenu : {false, true}) {
        SCOPED_TRACE(freeMenu ? "menu freed" : "item freed");
        MenuFixture f;
        ASSERT_NO_FATAL_FAILURE(f.ShowActive());
        int clicks = 0;
        f.Open->OnClick = [&](TObject*) { ++clicks; };
        MenuWatch watch;
        watch.Act = [&](QMenu* menu) {
            MenuWatch::Trigger(menu, QStringLiteral("&Open"));
            if (freeMenu)
                Free(f.Menu);
            else
                Free(f.Open);
        };
        f.Menu->Popup(100, 100);
        QCoreApplication::processEvents();
        EXPECT_EQ(watch.Menus.size(), 1u);
        EXPECT_EQ(clicks, 0);
    }
}

// A right press whose handler opened a menu asks for no second one: that menu took the
// button's release, after which no context request follows. Without a menu on the press the
// request goes on as usual.
TEST(ContextMenu, APressThatOpenedAMenuAsksForNoOther)
{
    for (const bool openOnPress : {true, false}) {
        SCOPED_TRACE(openOnPress ? "a menu on the press" : "nothing on the press");
        MenuFixture f;
        auto* inner = new TPanel(f.Form);
        inner->SetParent(f.Panel);
        inner->SetBounds(10, 10, 60, 30);
        f.Panel->SetPopupMenu(f.Menu);
        auto* pressMenu = new TPopupMenu(f.Form);
        pressMenu->SetName(QStringLiteral("PressMenu"));
        auto* item = new TMenuItem(f.Form);
        item->SetCaption(QStringLiteral("&Pick"));
        pressMenu->Items()->Add(item);
        inner->OnMouseDown = [&](TObject*, TMouseButton button, TShiftState, int x, int y) {
            if (button == mbRight && openOnPress) {
                const TPoint at = inner->ClientToScreen(TPoint {x, y});
                pressMenu->Popup(at.X, at.Y);
            }
        };
        ASSERT_NO_FATAL_FAILURE(f.ShowActive());
        MenuWatch watch;
        RightClick(inner, QPoint(5, 5));
        QCoreApplication::processEvents();
        ASSERT_EQ(watch.Menus.size(), 1u);
        EXPECT_EQ(watch.Menus[0].Name, openOnPress ? QStringLiteral("PressMenu") : QStringLiteral("PopupMenu1"));
    }
}

// The password prompt's edit is a password edit as the controls' are: a right click, the menu
// key and Shift+F10 open the edit menu (cut and copy off), never the toolkit's own, and its
// cut and copy keys put nothing on the clipboard and delete nothing; paste and delete work.
TEST(ContextMenu, ThePasswordPromptsEditHasTheEditMenuAndNeitherCutsNorCopies)
{
    TPasswordDialogRequest request;
    request.Caption = QStringLiteral("Password");
    request.Prompt = QStringLiteral("Enter the password");
    request.ClientSize = QSize(300, 120);
    request.LabelPos = QPoint(10, 10);
    request.EditRect = QRect(10, 34, 280, 0);
    request.OkRect = QRect(130, 80, 75, 25);
    request.CancelRect = QRect(215, 80, 75, 25);
    std::unique_ptr<QWidget> dialog(CreatePasswordDialogWidget(request));
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("PasswordEdit"));
    ASSERT_NE(edit, nullptr);
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 2000));
    auto reset = [&] {
        edit->setText(QStringLiteral("secret"));
        edit->selectAll();
        QGuiApplication::clipboard()->setText(QStringLiteral("held"));
    };
    const struct {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Text;
        const char* Clipboard;
    } keys[] = {
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, "secret", "held"},
        {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier, "secret", "held"},
        {"keypad Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier | Qt::KeypadModifier, "secret", "held"},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, "secret", "held"},
        {"Ctrl+Insert", Qt::Key_Insert, Qt::ControlModifier, "secret", "held"},
        {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier, "held", "held"},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, "", "held"},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.Name);
        reset();
        MenuWatch watch;
        QTest::keyClick(dialog->windowHandle(), k.Key, k.Modifiers);
        EXPECT_EQ(edit->text(), QString::fromLatin1(k.Text));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1(k.Clipboard));
        EXPECT_TRUE(watch.Menus.empty());
    }

    enum TOpener { RightButton, MenuKey, ShiftF10 };
    for (const TOpener opener : {RightButton, MenuKey, ShiftF10}) {
        SCOPED_TRACE(opener == RightButton ? "right click" : opener == MenuKey ? "menu key" : "Shift+F10");
        reset();
        MenuWatch watch;
        const QPoint click(40, 8);
        if (opener == RightButton)
            QTest::mouseClick(dialog->windowHandle(), Qt::RightButton, Qt::NoModifier, edit->mapTo(dialog.get(), click));
        else
            QTest::keyClick(dialog->windowHandle(), opener == MenuKey ? Qt::Key_Menu : Qt::Key_F10,
                opener == MenuKey ? Qt::NoModifier : Qt::ShiftModifier);
        // The window system's own request from the menu key opens no second menu.
        QContextMenuEvent fromKey(QContextMenuEvent::Keyboard, QPoint(0, 0), edit->mapToGlobal(QPoint(0, 0)));
        QApplication::sendEvent(edit, &fromKey);
        ASSERT_EQ(watch.Menus.size(), 1u);
        EXPECT_EQ(watch.Menus[0].Name, QStringLiteral("EditMenu"));
        EXPECT_EQ(watch.Menus[0].Items,
            (QStringList {QStringLiteral("&Undo (disabled)"), QStringLiteral("-"), QStringLiteral("Cu&t (disabled)"),
                QStringLiteral("&Copy (disabled)"), QStringLiteral("&Paste"), QStringLiteral("&Delete"), QStringLiteral("-"),
                QStringLiteral("Select &All (disabled)")}));
        EXPECT_EQ(watch.Menus[0].Pos, edit->mapToGlobal(opener == RightButton ? click : QPoint(0, 0)));
    }
    // Its items run on the edit.
    reset();
    MenuWatch watch;
    watch.Act = [](QMenu* menu) { MenuWatch::Trigger(menu, QStringLiteral("&Paste")); };
    QTest::mouseClick(dialog->windowHandle(), Qt::RightButton, Qt::NoModifier, edit->mapTo(dialog.get(), QPoint(40, 8)));
    EXPECT_EQ(edit->text(), QStringLiteral("held"));
}
