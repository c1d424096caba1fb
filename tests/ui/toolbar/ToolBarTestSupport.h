#pragma once
// What the toolbar control's tests share: a form holding a toolbar, fixed-size stand-in items
// for the layout arithmetic, and a recorder of what reaches the exception guard.
#include "platform/core/Application.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "ui/toolbar/VodToolBarControl.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

// A plain item of a fixed size (not a toolbar button): what the placement rules see of any
// control.
class TFixedItem : public TGraphicControl {
public:
    TFixedItem(TComponent* owner, int width, int height)
        : TGraphicControl(owner)
    {
        SetBounds(0, 0, width, height);
    }
};

// A toolbar that counts its paints.
class TCountingToolBar : public TVodToolBar {
public:
    explicit TCountingToolBar(TComponent* owner)
        : TVodToolBar(owner)
    {
    }
    void Paint() override
    {
        ++Paints;
        TVodToolBar::Paint();
    }
    int Paints = 0;
};

// A 400 x 200 form (not shown unless asked) with a toolbar named "Bar" on it.
struct ToolBarForm {
    ToolBarForm()
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 400, 200);
        Bar = new TCountingToolBar(Form);
        Bar->SetName(QStringLiteral("Bar"));
        Bar->SetParent(Form);
    }
    ~ToolBarForm() { Free(Form); }
    ToolBarForm(const ToolBarForm&) = delete;
    ToolBarForm& operator=(const ToolBarForm&) = delete;

    // Appends a fixed-size item to the toolbar.
    TFixedItem* Add(int width, int height)
    {
        auto* item = new TFixedItem(Form, width, height);
        Bar->AddToolBarControl(item);
        return item;
    }
    void ShowActive()
    {
        Form->Show();
        QApplication::setActiveWindow(Form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    }

    TForm* Form;
    TCountingToolBar* Bar;
};

// The toolbar's items in list order.
inline std::vector<TControl*> ListOf(const TVodCustomToolBar* bar)
{
    std::vector<TControl*> list;
    for (int index = 0; index < bar->ToolBarControlCount(); ++index)
        list.push_back(bar->ToolBarControls(index));
    return list;
}

// An empty image list of size x size pictures.
inline TImageList* ImageList(TComponent* owner, int size)
{
    auto* images = new TImageList(owner);
    images->SetWidth(size);
    images->SetHeight(size);
    return images;
}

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

// ---- Floating and dragging ------------------------------------------------------------------

class TFloatingWindow;

// A shown form whose toolbar holds count items of width x height and floats with its window
// at (200, 150) on the screen.
struct FloatingBarForm : ToolBarForm {
    FloatingBarForm(int count, int width, int height)
    {
        for (int index = 0; index < count; ++index)
            Add(width, height);
        ShowActive();
        Bar->MakeFloating(200, 150, true);
    }
    TFloatingWindow* Window() const { return Bar->FloatingWindow(); }
};
