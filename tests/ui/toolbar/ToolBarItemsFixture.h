#pragma once
// A shown form holding a toolbar, for the toolbar items' tests: buttons join it as children,
// real Qt Test input reaches them, and what reaches the exception guard is recorded.
#include "platform/core/Application.h"
#include "platform/gui/Forms.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarControl.h"

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

struct ToolBarItemsFixture {
    ToolBarItemsFixture()
    {
        // The pointer starts away from the form: a test before may have left it over the
        // place where this form's buttons appear, which would make them hot.
        QCursor::setPos(-1000, -1000);
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 420, 140);
        ToolBar = new TVodToolBar(Form);
        ToolBar->SetName(QStringLiteral("ToolBar"));
        ToolBar->SetParent(Form);
        ToolBar->SetBounds(10, 10, 380, 26);
        Form->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
    }
    ~ToolBarItemsFixture() { Free(Form); }

    // A button of the toolbar (owned by the form).
    template <class B = TVodToolBarButton> B* AddButton(const QString& name = {})
    {
        auto* button = new B(Form);
        if (!name.isEmpty())
            button->SetName(name);
        button->SetParent(ToolBar);
        return button;
    }

    // The widget's pixels as shown now.
    static QImage Shown(QWidget* widget)
    {
        QApplication::processEvents();
        return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    TForm* Form = nullptr;
    TVodToolBar* ToolBar = nullptr;
};

// Records what reaches Application->HandleException while it lives.
struct ExceptionRecorder {
    ExceptionRecorder()
    {
        Application->OnException
            = [this](TObject*, const std::exception& error) { Messages.push_back(QString::fromUtf8(error.what())); };
    }
    ~ExceptionRecorder() { Application->OnException = nullptr; }
    std::vector<QString> Messages;
};

// The colour of a pixel as a TColor ($BBGGRR).
inline TColor ColorOf(QRgb pixel)
{
    return TColor(qRed(pixel) | (qGreen(pixel) << 8) | (qBlue(pixel) << 16));
}
