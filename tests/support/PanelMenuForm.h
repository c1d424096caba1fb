#pragma once
// A form with a panel that has a popup menu of one item, for the tests of context requests:
// where a right click, the menu key or Shift+F10 ask, and which menu opens. The form owns
// everything and goes with the fixture.
#include "platform/core/Application.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"

#include <QApplication>
#include <QRect>
#include <QTest>
#include <gtest/gtest.h>

struct TPanelMenuForm {
    // The panel "Panel1" at panelBounds in a form of formSize; its menu named menuName holds
    // one item captioned itemCaption.
    TPanelMenuForm(QSize formSize, QRect panelBounds, const QString& menuName, const QString& itemCaption)
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, formSize.width(), formSize.height());
        Panel = new TPanel(Form);
        Panel->SetName(QStringLiteral("Panel1"));
        Panel->SetParent(Form);
        Panel->SetBounds(panelBounds.x(), panelBounds.y(), panelBounds.width(), panelBounds.height());
        Menu = MakeMenu(menuName, itemCaption);
        Item = Menu->Items()->Items(0);
    }
    ~TPanelMenuForm() { Free(Form); }
    TPanelMenuForm(const TPanelMenuForm&) = delete;
    TPanelMenuForm& operator=(const TPanelMenuForm&) = delete;

    // A popup menu of the form named name, with one item captioned caption.
    TPopupMenu* MakeMenu(const QString& name, const QString& caption)
    {
        auto* menu = new TPopupMenu(Form);
        menu->SetName(name);
        auto* item = new TMenuItem(Form);
        item->SetCaption(caption);
        menu->Items()->Add(item);
        return menu;
    }

    // Shows the form as the active window (context requests and keys go to it).
    void ShowActive()
    {
        Form->Show();
        QApplication::setActiveWindow(Form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    }

    TForm* Form;
    TPanel* Panel;
    TPopupMenu* Menu;
    TMenuItem* Item;
};
