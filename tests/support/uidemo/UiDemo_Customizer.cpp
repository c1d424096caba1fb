// The "customizer" scene: a 560 x 300 form with a top dock panel holding the toolbar
// "Standard" (the buttons "tbNew", "tbOpen" and "tbPaste", the separator "tbSep1", the glow
// button "gbBold" and the container "tbcFind" holding an edit) and the customizer
// "Customizer1" editing it. Its commands: "Pen", "Save As" (stored "Save_As"), "Find" and
// "Refresh", the last without an image; a button made from a command prints its click. Small
// (16 x 16) and large (24 x 24) image lists; the layout file is the settings' INI file, else
// the customizer's own "untitled.ini" in the current folder. The toolbar's option arrow offers
// "Customize Standard".
#include "support/uidemo/UiDemoCommands.h"
#include "support/uidemo/UiDemoSceneBuilder.h"

#include "platform/gui/StdCtrls.h"
#include "platform/rtl/Classes.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/ribbon/VodToolBarCustomizer.h"
#include "ui/toolbar/VodDockPanel.h"
#include "ui/toolbar/VodToolBarContainer.h"

#include <QApplication>
#include <QJsonArray>

namespace {

constexpr QSize kSceneSize(560, 300);

struct TCommandPlan {
    const char* Caption;
    int Image;
};
const TCommandPlan kCommands[] = {{"Pen", glPen}, {"Save As", glBrush}, {"Find", glFind}, {"Refresh", -1}};

QJsonValue Rect(const QWidget* widget)
{
    return UiDemoScreenRectJson(widget, widget->rect());
}

QJsonArray ItemsJson(const TStrings* items)
{
    QJsonArray array;
    for (int i = 0; i < items->Count(); ++i)
        array.append(items->Strings(i));
    return array;
}

// A control of an open dialog as "state" tells it.
QJsonObject DialogControl(const TControl* control)
{
    QJsonObject entry {{QStringLiteral("name"), control->Name()}, {QStringLiteral("rect"), Rect(control)},
        {QStringLiteral("visible"), control->isVisible()}, {QStringLiteral("enabled"), control->Enabled()}};
    if (const auto* list = dynamic_cast<const TCustomListBox*>(control)) {
        entry.insert(QStringLiteral("items"), ItemsJson(list->Items()));
        entry.insert(QStringLiteral("itemIndex"), list->ItemIndex());
        QJsonArray rects;
        for (int i = 0; i < list->Count(); ++i) {
            const TRect r = list->ItemRect(i);
            rects.append(UiDemoScreenRectJson(list, QRect(r.Left, r.Top, r.Width(), r.Height())));
        }
        entry.insert(QStringLiteral("itemRects"), rects);
    } else if (const auto* combo = dynamic_cast<const TComboBox*>(control)) {
        entry.insert(QStringLiteral("items"), ItemsJson(combo->Items()));
        entry.insert(QStringLiteral("itemIndex"), combo->ItemIndex());
    } else if (const auto* edit = dynamic_cast<const TEdit*>(control)) {
        entry.insert(QStringLiteral("text"), edit->Text());
    } else if (const auto* check = dynamic_cast<const TCheckBox*>(control)) {
        entry.insert(QStringLiteral("checked"), check->Checked());
    }
    return entry;
}

void AddControls(const TWinControl* parent, QJsonArray& controls)
{
    for (int i = 0; i < parent->ControlCount(); ++i) {
        const TControl* control = parent->Controls(i);
        if (!control->Name().isEmpty())
            controls.append(DialogControl(control));
        if (const auto* inner = dynamic_cast<const TWinControl*>(control))
            AddControls(inner, controls);
    }
}

} // namespace

TForm* BuildCustomizerScene(const TUiDemoSettings& settings)
{
    auto* form = new TForm(nullptr);
    TUiDemoSceneBuilder build(form, QStringLiteral("CustomizerScene"));
    form->SetCaption(QStringLiteral("Customizer"));
    form->SetColor(clBtnFace);
    const QSize size = settings.Size.isEmpty() ? kSceneSize : settings.Size;
    form->SetBounds(0, 0, size.width(), size.height());
    build.MakeStylersAndImages(settings.Style.isEmpty() ? QStringLiteral("bsOffice2007Luna") : settings.Style);
    auto* largeImages = build.Make<TImageList>(QStringLiteral("LargeImages"));
    MakeUiDemoImages(largeImages, 24);

    auto* panel = build.Make<TVodDockPanel>(QStringLiteral("dpTop"));
    panel->SetParent(form);
    panel->SetAlign(daTop);
    panel->SetToolBarStyler(build.Styler);
    TVodToolBar* bar = build.ToolBar(QStringLiteral("Standard"), QStringLiteral("Standard"), 0, 0, panel);
    build.Button(QStringLiteral("tbNew"), QStringLiteral("New"), glNew, false);
    build.Button(QStringLiteral("tbOpen"), QStringLiteral("Open"), glOpen, false);
    build.Button(QStringLiteral("tbPaste"), QStringLiteral("Paste"), glPaste, false);
    build.Separator(QStringLiteral("tbSep1"));
    auto* bold = build.Make<TVodGlowButton>(QStringLiteral("gbBold"));
    bold->SetImages(build.Images);
    bold->SetImageIndex(glBold);
    bold->SetCaption(QStringLiteral("Bold"));
    bold->SetBounds(0, 0, 56, 22);
    bold->OnClick = PrintUiDemoClick;
    build.Item(bold);
    auto* container = build.Make<TVodToolBarContainer>(QStringLiteral("tbcFind"));
    container->SetCaption(QStringLiteral("Find"));
    container->SetWidth(110);
    container->SetHeight(24);
    build.Item(container);
    auto* edit = build.Make<TEdit>(QStringLiteral("FindEdit"));
    edit->SetParent(container);
    edit->SetBounds(2, 1, 104, 22);

    auto* customizer = build.Make<TVodToolBarCustomizer>(QStringLiteral("Customizer1"));
    customizer->SetSmallImages(build.Images);
    customizer->SetLargeImages(largeImages);
    if (!settings.IniFile.isEmpty())
        customizer->SetFileName(settings.IniFile);
    for (const TCommandPlan& plan : kCommands) {
        TATBCommand* command = customizer->Commands()->Add();
        command->SetCaption(QLatin1String(plan.Caption));
        command->SetItemIndex(plan.Image);
        command->OnExecute = PrintUiDemoClick;
    }
    customizer->SetVodToolBar(bar);
    // The toolbar, loaded after the customizer, saves its design layout and loads the
    // customized one.
    build.Finish();
    return form;
}

QJsonObject CustomizerSceneState(TForm* form)
{
    QJsonArray toolBars, dialogs;
    if (const auto* bar = dynamic_cast<const TVodCustomToolBar*>(form->FindComponent(QStringLiteral("Standard"))))
        toolBars.append(UiDemoToolBarState(bar));
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const auto* dialog = dynamic_cast<const TForm*>(widget);
        if (!dialog || dialog == form || !dialog->isVisible())
            continue;
        QJsonArray controls;
        AddControls(dialog, controls);
        dialogs.append(
            QJsonObject {{QStringLiteral("name"), dialog->Name()}, {QStringLiteral("caption"), dialog->Caption()},
                {QStringLiteral("rect"), Rect(dialog)}, {QStringLiteral("controls"), controls}});
    }
    return {{QStringLiteral("toolbars"), toolBars}, {QStringLiteral("dialogs"), dialogs}};
}
