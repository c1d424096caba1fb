// A control's context menu: a right click, the menu key and Shift+F10 ask for it through
// the window system's input; OnContextPopup may take the request, else the control's
// PopupMenu pops up (at the click, or from a key at the control's client origin). A plain
// popup menu shows its items and runs the chosen one's click after it closed.
#include "platform/core/Application.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"

#include "support/MenuTestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct MenuFixture {
    MenuFixture()
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 300, 200);
        Panel = new TPanel(Form);
        Panel->SetName(QStringLiteral("Panel1"));
        Panel->SetParent(Form);
        Panel->SetBounds(40, 30, 120, 60);
        Panel->SetTabStop(true);
        Menu = new TPopupMenu(Form);
        Menu->SetName(QStringLiteral("PopupMenu1"));
        Open = AddItem(QStringLiteral("&Open"));
    }
    ~MenuFixture() { Free(Form); }

    TMenuItem* AddItem(const QString& caption, TMenuItem* parent = nullptr)
    {
        auto* item = new TMenuItem(Form);
        item->SetCaption(caption);
        (parent ? parent : Menu->Items())->Add(item);
        return item;
    }

    void ShowActive()
    {
        Form->Show();
        QApplication::setActiveWindow(Form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    }

    TForm* Form;
    TPanel* Panel;
    TPopupMenu* Menu;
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
// inside the control. The window system's own request from the key (X11 sends one after the
// key press) opens no second menu.
TEST(ContextMenu, TheMenuKeyIsOneKeyDownThenOneMenuOnEveryTextControl)
{
    MenuFixture f;
    auto* edit = new TEdit(f.Form);
    auto* memo = new TMemo(f.Form);
    auto* rich = new TRichEdit(f.Form);
    const std::vector<TWinControl*> controls {f.Panel, edit, memo, rich};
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
