#pragma once
// What the dock panel and layout persistence tests share: a form built the way a form
// resource builds it (every component loading until Finish), with dock panels and toolbars
// of fixed-size named items.
#include "ToolBarTestSupport.h"
#include "platform/gui/FormBuilder.h"
#include "ui/toolbar/VodDockPanel.h"
#include "ui/toolbar/VodToolBarControl.h"

#include <memory>
#include <string>
#include <vector>

// Width and height of one item of the test toolbars.
constexpr int DockItemWidth = 23;
constexpr int DockItemHeight = 22;

struct DockForm {
    explicit DockForm(int width = 640, int height = 400)
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, width, height);
        Builder = std::make_unique<TFormBuilder>(Form, QStringLiteral("DockForm"));
    }
    ~DockForm() { Close(); }
    DockForm(const DockForm&) = delete;
    DockForm& operator=(const DockForm&) = delete;

    TVodDockPanel* Panel(const QString& name, TDockAlign align = daTop)
    {
        auto* panel = Builder->Make<TVodDockPanel>(name);
        panel->SetParent(Form);
        panel->SetAlign(align);
        return panel;
    }
    // A toolbar at (left, top) of parent with items named <name>Item1.. (a fixed-size item
    // each).
    TVodToolBar* Bar(const QString& name, TWinControl* parent, int left, int top, int items = 3)
    {
        auto* bar = Builder->Make<TVodToolBar>(name);
        bar->SetParent(parent);
        bar->SetBounds(left, top, bar->Width(), bar->Height());
        for (int index = 0; index < items; ++index) {
            auto* item = Builder->Make<TFixedItem>(
                name + QStringLiteral("Item%1").arg(index + 1), DockItemWidth, DockItemHeight);
            item->SetParent(bar);
            item->SetLeft(index * DockItemWidth);
        }
        return bar;
    }
    // Runs Loaded on every component, as the end of a form resource does.
    void Finish() { Builder->Finish(); }
    // Frees the form (its panels and toolbars save their layouts).
    void Close()
    {
        Free(Form);
        Form = nullptr;
    }

    TForm* Form;
    std::unique_ptr<TFormBuilder> Builder;
};

// The names of the toolbars of each row, row by row.
inline std::vector<std::vector<std::string>> RowNames(const TVodDockPanel* panel)
{
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < panel->RowCount(); ++row) {
        rows.emplace_back();
        for (IVodDockRowToolBar* toolBar : panel->Rows()->GetItem(row)->ToolBars())
            rows.back().push_back(dynamic_cast<TVodCustomToolBar*>(toolBar)->Name().toStdString());
    }
    return rows;
}
