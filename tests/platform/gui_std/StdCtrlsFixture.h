#pragma once
// The form the standard control tests put their controls on.
#include "platform/gui/Forms.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

// A form with controls on it, shown and active so that focus and keys work.
struct Fixture {
    Fixture()
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 360, 260);
    }
    ~Fixture() { Free(Form); }

    template <class T> T* Add(const QString& name, int left, int top, TWinControl* parent = nullptr)
    {
        auto* control = new T(Form);
        control->SetName(name);
        control->SetParent(parent ? parent : Form);
        control->SetLeft(left);
        control->SetTop(top);
        return control;
    }

    void ShowActive()
    {
        Form->Show();
        QApplication::setActiveWindow(Form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    }

    TForm* Form;
};
