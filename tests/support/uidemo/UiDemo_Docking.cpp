// The "docking" scene: a 640 x 400 form with a dock panel on each edge ("dpTop", "dpLeft",
// "dpRight", "dpBottom") painted by one Office styler, and five toolbars of image buttons:
// "tbFile" and "tbEdit" in the top panel's first row, "tbView" in its second, "tbTools" in
// the left panel and "tbLocked" (Locked) in the right one. The bottom panel starts empty.
//
// The layout persists: each panel keeps its rows under its own section and every toolbar its
// floating state under "UnDockedVodToolBars", in the INI file of the settings, else under
// the demo's own key of the registry store. It is loaded as the form loads and saved when
// the form is freed. A form loads each toolbar of a panel into a row of its own; without a
// stored layout the scene then moves "tbEdit" up beside "tbFile", as a user would.
#include "support/uidemo/UiDemoCommands.h"
#include "support/uidemo/UiDemoScenes.h"

#include "platform/gui/FormBuilder.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "platform/rtl/IniFiles.h"
#include "ui/toolbar/VodDockPanel.h"
#include "ui/toolbar/VodFloatingWindow.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarStylers.h"

#include <QJsonArray>

#include <algorithm>
#include <functional>

namespace {

// A style whose toolbars have drag grips (the Office 2007 styles draw none).
const QString kDefaultStyle = QStringLiteral("bsOffice2003Blue");
constexpr QSize kSceneSize(640, 400);
// The registry store key of the layout when no INI file is named.
const QString kRegistryKey = QStringLiteral("Software\\Wirelook\\uidemo\\Docking");

struct TButtonPlan {
    const char* Name;
    const char* Caption;
    TUiDemoGlyph Glyph;
};

struct TToolBarPlan {
    const char* Name;
    const char* Caption;
    const char* Panel;
    // Where the toolbar is stored in its panel: the panel sorts its toolbars by these.
    int Left, Top;
    bool Locked;
    std::vector<TButtonPlan> Buttons;
};

const std::vector<TToolBarPlan>& ToolBarPlans()
{
    static const std::vector<TToolBarPlan> plans = {
        {"tbFile", "File", "dpTop", 0, 0, false,
            {{"FileNew", "New", glNew}, {"FileOpen", "Open", glOpen}, {"FileFind", "Find", glFind}}},
        {"tbEdit", "Edit", "dpTop", 120, 0, false,
            {{"EditPaste", "Paste", glPaste}, {"EditBold", "Bold", glBold}, {"EditLeft", "Left", glAlignLeft},
                {"EditCenter", "Center", glAlignCenter}, {"EditRight", "Right", glAlignRight}}},
        {"tbView", "View", "dpTop", 0, 26, false,
            {{"ViewFind", "Zoom", glFind}, {"ViewCenter", "Center", glAlignCenter}}},
        {"tbTools", "Tools", "dpLeft", 0, 0, false,
            {{"ToolsPen", "Pen", glPen}, {"ToolsBrush", "Brush", glBrush}, {"ToolsEraser", "Eraser", glEraser}}},
        {"tbLocked", "Locked", "dpRight", 0, 0, true, {{"LockedNew", "New", glNew}, {"LockedOpen", "Open", glOpen}}},
    };
    return plans;
}

const struct {
    const char* Name;
    TDockAlign Align;
} kPanels[] = {{"dpTop", daTop}, {"dpBottom", daBottom}, {"dpLeft", daLeft}, {"dpRight", daRight}};

QString AlignName(TDockAlign align)
{
    switch (align) {
    case daLeft: return QStringLiteral("left");
    case daTop: return QStringLiteral("top");
    case daRight: return QStringLiteral("right");
    case daBottom: return QStringLiteral("bottom");
    }
    return {};
}

QString StateName(TToolBarState state)
{
    switch (state) {
    case tsDocked: return QStringLiteral("docked");
    case tsFloating: return QStringLiteral("floating");
    case tsFixed: return QStringLiteral("fixed");
    }
    return {};
}

// The run of points along the toolbar's middle line where hit holds, in the toolbar's client
// coordinates, as thick as the toolbar; empty when no point holds.
QRect HitRect(const TVodCustomToolBar* bar, const std::function<bool(TPoint)>& hit)
{
    const bool horizontal = bar->IsHorizontal();
    const int length = horizontal ? bar->width() : bar->height();
    const int middle = (horizontal ? bar->height() : bar->width()) / 2;
    int first = -1, last = -1;
    for (int i = 0; i < length; ++i)
        if (hit(horizontal ? Point(i, middle) : Point(middle, i))) {
            if (first < 0)
                first = i;
            last = i;
        } else if (first >= 0) {
            break;
        }
    if (first < 0)
        return {};
    return horizontal ? QRect(first, 0, last - first + 1, bar->height())
                      : QRect(0, first, bar->width(), last - first + 1);
}

// The grip found through the toolbar's own hit test (none when floating or without a grip
// style), and the right handle that opens the option popup.
QRect GripRect(const TVodCustomToolBar* bar)
{
    return HitRect(bar, [bar](TPoint p) { return bar->PtInDragGrip(p); });
}
QRect RightHandleRect(const TVodCustomToolBar* bar)
{
    return HitRect(bar, [bar](TPoint p) { return bar->PtInRightHandle(p); });
}

// The part of the caption a press drags: a floating toolbar's caption bar up to its
// buttons, a docked or fixed one's caption when shown.
QRect CaptionRect(const TVodCustomToolBar* bar)
{
    const TRect caption
        = bar->GetToolBarState() == tsFloating ? bar->GetFloatingCaptionDragRect() : bar->GetCaptionRect();
    return QRect(caption.Left, caption.Top, caption.Right - caption.Left, caption.Bottom - caption.Top);
}

// Each item of the toolbar in its order: its name (a menu button's: its menu item's), whether
// it is Visible, whether least-used hiding took it off the toolbar, and its rectangle on the
// screen while it shows on the toolbar.
QJsonArray ItemsState(const TVodCustomToolBar* bar)
{
    QJsonArray items;
    const std::vector<TControl*>& hidden = bar->LeastUsedHiddenControls();
    for (int i = 0; i < bar->ToolBarControlCount(); ++i) {
        const TControl* item = bar->ToolBarControls(i);
        const bool leastUsed = std::find(hidden.begin(), hidden.end(), item) != hidden.end();
        const bool shows = item->Visible() && !leastUsed && item->parentWidget() == bar;
        const auto* button = dynamic_cast<const TVodCustomToolBarButton*>(item);
        const TMenuItem* menuItem = button ? button->MenuItem() : nullptr;
        items.append(QJsonObject {
            {QStringLiteral("name"), menuItem ? menuItem->Name() : item->Name()},
            {QStringLiteral("visible"), item->Visible()},
            {QStringLiteral("leastUsedHidden"), leastUsed},
            {QStringLiteral("rect"), shows ? UiDemoScreenRectJson(item, item->rect()) : QJsonValue(QJsonValue::Null)},
        });
    }
    return items;
}

} // namespace

QJsonObject UiDemoToolBarState(const TVodCustomToolBar* bar)
{
    const TVodDockPanel* panel = bar->VodDockPanel();
    const QWidget* window = bar->window();
    return {
        {QStringLiteral("name"), bar->Name()},
        {QStringLiteral("state"), StateName(bar->GetToolBarState())},
        {QStringLiteral("panel"), panel ? QJsonValue(panel->Name()) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("row"), bar->Row()},
        {QStringLiteral("bounds"), UiDemoRectJson(QRect(bar->Left(), bar->Top(), bar->Width(), bar->Height()))},
        {QStringLiteral("rect"), UiDemoScreenRectJson(bar, bar->rect())},
        {QStringLiteral("locked"), bar->Locked()},
        {QStringLiteral("visible"), bar->Visible()},
        {QStringLiteral("grip"), UiDemoScreenRectJson(bar, GripRect(bar))},
        {QStringLiteral("caption"), UiDemoScreenRectJson(bar, CaptionRect(bar))},
        {QStringLiteral("window"), UiDemoRectJson(window->geometry())},
        {QStringLiteral("windowVisible"), window->isVisible()},
        {QStringLiteral("rightHandle"), UiDemoScreenRectJson(bar, RightHandleRect(bar))},
        {QStringLiteral("compact"), bar->Compact()},
        {QStringLiteral("items"), ItemsState(bar)},
    };
}

QJsonObject UiDemoDockPanelState(const TVodDockPanel* panel)
{
    QJsonArray rows;
    for (int i = 0; i < panel->RowCount(); ++i) {
        QJsonArray names;
        for (const IVodDockRowToolBar* bar : panel->Rows()->GetItem(i)->ToolBars())
            if (const auto* toolBar = dynamic_cast<const TVodCustomToolBar*>(bar))
                names.append(toolBar->Name());
        rows.append(names);
    }
    return {
        {QStringLiteral("name"), panel->Name()},
        {QStringLiteral("align"), AlignName(panel->Align())},
        {QStringLiteral("rect"), UiDemoScreenRectJson(panel, QRect(0, 0, panel->width(), panel->height()))},
        {QStringLiteral("rows"), rows},
    };
}

void UiDemoKeepLayout(TVodDockPanel* panel, const TUiDemoSettings& settings, const QString& registryKey)
{
    TPersistence* persistence = panel->Persistence();
    persistence->SetLocation(settings.IniFile.isEmpty() ? plRegistry : plIniFile);
    persistence->SetKey(settings.IniFile.isEmpty() ? registryKey : settings.IniFile);
    persistence->SetSection(panel->Name());
    persistence->SetEnabled(true);
}

bool UiDemoHasStoredLayout(const TVodDockPanel* panel)
{
    const TPersistence* persistence = panel->Persistence();
    const std::unique_ptr<TCustomIniFile> storage = persistence->OpenStorage();
    return storage && storage->ValueExists(persistence->Section(), QStringLiteral("ToolBarCount"));
}

TForm* BuildDockingScene(const TUiDemoSettings& settings)
{
    auto* form = new TForm(nullptr);
    TFormBuilder build(form, QStringLiteral("DockingScene"));
    form->SetCaption(QStringLiteral("Docking"));
    form->SetColor(clBtnFace);
    const QSize size = settings.Size.isEmpty() ? kSceneSize : settings.Size;
    form->SetBounds(0, 0, size.width(), size.height());

    auto* styler = new TVodToolBarOfficeStyler(form);
    styler->SetName(QStringLiteral("Styler"));
    const QString styleName = settings.Style.isEmpty() ? kDefaultStyle : settings.Style;
    styler->SetStyle(VodToolBarStylers::TToolBarStyle(UiDemoStyleNames().indexOf(styleName)));
    auto* images = build.Make<TImageList>(QStringLiteral("Images"));
    MakeUiDemoImages(images);

    std::map<QString, TVodDockPanel*> panels;
    for (const auto& plan : kPanels) {
        auto* panel = build.Make<TVodDockPanel>(QLatin1String(plan.Name));
        panel->SetParent(form);
        panel->SetAlign(plan.Align);
        panel->SetToolBarStyler(styler);
        UiDemoKeepLayout(panel, settings, kRegistryKey);
        panels[panel->Name()] = panel;
    }
    for (const TToolBarPlan& plan : ToolBarPlans()) {
        auto* bar = build.Make<TVodToolBar>(QLatin1String(plan.Name));
        bar->SetParent(panels.at(QLatin1String(plan.Panel)));
        bar->SetLeft(plan.Left);
        bar->SetTop(plan.Top);
        bar->SetImages(images);
        bar->SetCaption(QLatin1String(plan.Caption));
        bar->SetLocked(plan.Locked);
        int order = 0;
        for (const TButtonPlan& buttonPlan : plan.Buttons) {
            auto* button = build.Make<TVodToolBarButton>(QLatin1String(buttonPlan.Name));
            button->SetCaption(QLatin1String(buttonPlan.Caption));
            button->SetHint(QLatin1String(buttonPlan.Caption));
            button->SetImageIndex(buttonPlan.Glyph);
            button->OnClick = PrintUiDemoClick;
            button->SetParent(bar);
            // Stored one after the other along the toolbar.
            ++order;
            if (bar->IsHorizontal())
                button->SetLeft(1000 + order);
            else
                button->SetTop(1000 + order);
        }
    }
    build.Finish();

    TVodDockPanel* top = panels.at(QStringLiteral("dpTop"));
    if (!UiDemoHasStoredLayout(top)) {
        auto* file = static_cast<TVodCustomToolBar*>(form->FindComponent(QStringLiteral("tbFile")));
        auto* edit = static_cast<TVodCustomToolBar*>(form->FindComponent(QStringLiteral("tbEdit")));
        edit->SetTop(file->Top());
    }
    return form;
}

QJsonObject DockingSceneState(TForm* form)
{
    QJsonArray toolBars, panels;
    // In the scene's order, wherever each toolbar is now (a floating window is owned by the
    // form too, so every toolbar is found among the form's components).
    for (const TToolBarPlan& plan : ToolBarPlans())
        if (const auto* bar = dynamic_cast<const TVodCustomToolBar*>(form->FindComponent(QLatin1String(plan.Name))))
            toolBars.append(UiDemoToolBarState(bar));
    for (const auto& plan : kPanels)
        if (const auto* panel = dynamic_cast<const TVodDockPanel*>(form->FindComponent(QLatin1String(plan.Name))))
            panels.append(UiDemoDockPanelState(panel));
    return {{QStringLiteral("toolbars"), toolBars}, {QStringLiteral("panels"), panels}};
}
