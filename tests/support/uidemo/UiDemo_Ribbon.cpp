// The "ribbon" scene: a 1100 x 260 form with a ribbon pager "Pager" at its top, painted by one
// Office styler.
//
// - Five pages: "pgHome", "pgInsert", "pgPageLayout", then "pgDesign" and "pgLayout" under
//   the tab group "Table Tools" (its header shows in the caption bar; the quick access
//   toolbar ends where it starts).
// - Ten ribbon groups of glow buttons: five on the home page ("rgClipboard" with the split
//   drop-down "ClipPaste" and a column of label buttons, "rgFont" with two columns of glyph
//   buttons, "rgParagraph", "rgInsert" with the menu button "InsShapes", "rgEditing"), one each on
//   the insert and page layout pages, two on the design page and one on the layout page. As the form narrows, the home
//   page's groups go from large buttons to labels to glyphs, then to their compact buttons.
// - On the insert page, after "rgPages", the group "rgSearch": a toolbar container "SearchBox"
//   (caption "Search") holding the glow button "SearchFind" (key tip "S1", focused by a click),
//   which takes the group's keys like the group's own buttons.
// - A quick access toolbar "QAT" of five glyph buttons in the caption bar, then the toolbar
//   button "qaPen", read onto it as a form's loading reads it (it takes the toolbar's images,
//   styler and item height).
//
// The looks (--tones): classic (Office 2007 Luna, no tones), tones (colour tones on a blue
// accent), office2013 and office2019 (the office tones of the Office 2013 / 2019 white
// styles). Glow buttons print "click <Name>" when clicked. The state tells whether the tabs'
// key tips show ("tabTips"), whether the active page's group tips do ("groupTips"), and how
// many key tip windows show ("keyTips").
#include "support/uidemo/UiDemoCommands.h"
#include "support/uidemo/UiDemoForm.h"
#include "support/uidemo/UiDemoSceneBuilder.h"

#include "ui/base/VodStyleIF.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/controls/VodMenus.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodQuickAccessToolBar.h"
#include "ui/ribbon/VodRibbonButtons.h"
#include "ui/ribbon/VodTabSettings.h"
#include "ui/ribbon/VodToolBarPager.h"
#include "ui/toolbar/VodOptionSelector.h"
#include "ui/toolbar/VodToolBarContainer.h"

#include <QApplication>
#include <QJsonArray>

namespace {

constexpr QSize kSceneSize(1100, 260);

// How a button of a group starts: large, a label button in a column, a glyph button in a
// column; the split drop-down and the menu button are large.
enum TButtonKind { bkLarge, bkLabel, bkGlyph, bkSplit, bkMenu };

struct TButtonPlan {
    const char* Name;
    const char* Caption;
    TUiDemoGlyph Glyph;
    TButtonKind Kind;
};

struct TGroupPlan {
    int Page;
    const char* Name;
    const char* Caption;
    TUiDemoGlyph CompactGlyph;
    std::vector<TButtonPlan> Buttons;
};

const std::vector<TGroupPlan>& GroupPlans()
{
    static const std::vector<TGroupPlan> plans = {
        {0, "rgClipboard", "Clipboard", glPaste,
            {{"ClipPaste", "Paste", glPaste, bkSplit}, {"ClipNew", "New", glNew, bkLabel},
                {"ClipOpen", "Open", glOpen, bkLabel}, {"ClipFind", "Find", glFind, bkLabel}}},
        {0, "rgFont", "Font", glBold,
            {{"FontBold", "Bold", glBold, bkGlyph}, {"FontPen", "Pen", glPen, bkGlyph},
                {"FontBrush", "Brush", glBrush, bkGlyph}, {"FontLeft", "Left", glAlignLeft, bkGlyph},
                {"FontCenter", "Center", glAlignCenter, bkGlyph}, {"FontRight", "Right", glAlignRight, bkGlyph}}},
        {0, "rgParagraph", "Paragraph", glAlignLeft,
            {{"ParaLeft", "Left", glAlignLeft, bkLarge}, {"ParaCenter", "Center", glAlignCenter, bkLarge},
                {"ParaRight", "Right", glAlignRight, bkLarge}, {"ParaBold", "Bold", glBold, bkLarge},
                {"ParaPen", "Marker", glPen, bkLarge}, {"ParaFind", "Search", glFind, bkLarge}}},
        {0, "rgInsert", "Insert", glNew,
            {{"InsNew", "New", glNew, bkLarge}, {"InsOpen", "Open", glOpen, bkLarge},
                {"InsPaste", "Picture", glPaste, bkLarge}, {"InsShapes", "Shapes", glBrush, bkMenu}}},
        {0, "rgEditing", "Editing", glFind,
            {{"EditFind", "Find", glFind, bkLarge}, {"EditPen", "Pen", glPen, bkLarge},
                {"EditEraser", "Eraser", glEraser, bkLarge}, {"EditBrush", "Brush", glBrush, bkLarge},
                {"EditNew", "Clear", glNew, bkLarge}, {"EditOpen", "Select", glOpen, bkLarge}}},
        {1, "rgPages", "Pages", glOpen, {{"PageNew", "New", glNew, bkLarge}, {"PageOpen", "Open", glOpen, bkLarge}}},
        {2, "rgWindow", "Window", glNew, {{"ViewNew", "New", glNew, bkLarge}, {"ViewFind", "Find", glFind, bkLarge}}},
        {3, "rgStyles", "Styles", glBold,
            {{"StyleBold", "Bold", glBold, bkLarge}, {"StyleBrush", "Brush", glBrush, bkLarge},
                {"StylePen", "Pen", glPen, bkLarge}}},
        {3, "rgDraw", "Draw", glPen,
            {{"DrawPen", "Pen", glPen, bkLarge}, {"DrawBrush", "Brush", glBrush, bkLarge},
                {"DrawEraser", "Eraser", glEraser, bkLarge}}},
        {4, "rgArrange", "Arrange", glAlignCenter,
            {{"ArrLeft", "Left", glAlignLeft, bkLarge}, {"ArrCenter", "Center", glAlignCenter, bkLarge},
                {"ArrRight", "Right", glAlignRight, bkLarge}}},
    };
    return plans;
}

const char* const kPages[][2] = {{"pgHome", "Home"}, {"pgInsert", "Insert"}, {"pgPageLayout", "Page Layout"},
    {"pgDesign", "Design"}, {"pgLayout", "Layout"}};

const std::pair<const char*, TUiDemoGlyph> kQATItems[]
    = {{"qaNew", glNew}, {"qaOpen", glOpen}, {"qaPaste", glPaste}, {"qaBold", glBold}, {"qaFind", glFind}};

// A drop-down menu of the given items (name, caption), each printing its click.
TVodPopupMenu* DropDownMenu(
    TUiDemoSceneBuilder& build, const QString& name, std::initializer_list<std::pair<const char*, const char*>> items)
{
    auto* menu = new TVodPopupMenu(build.Form());
    menu->SetName(name);
    menu->SetImages(build.Images);
    for (const auto& [itemName, caption] : items) {
        auto* item = new TMenuItem(build.Form());
        item->SetName(QLatin1String(itemName));
        item->SetCaption(QLatin1String(caption));
        item->OnClick = PrintUiDemoClick;
        menu->Items()->Add(item);
    }
    return menu;
}

TVodCustomGlowButton* GroupButton(TUiDemoSceneBuilder& build, TVodToolBar* group, const TButtonPlan& plan)
{
    TVodCustomGlowButton* button = nullptr;
    if (plan.Kind == bkMenu) {
        auto* menuButton = new TVodGlowMenuButton(build.Form());
        menuButton->SetDropDownButton(true);
        menuButton->SetDropDownMenu(DropDownMenu(build, QStringLiteral("ShapesMenu"),
            {{"ShapeLine", "&Line"}, {"ShapeRectangle", "&Rectangle"}, {"ShapeEllipse", "&Ellipse"}}));
        button = menuButton;
    } else {
        auto* glow = new TVodGlowButton(build.Form());
        if (plan.Kind == bkSplit) {
            glow->SetDropDownButton(true);
            glow->SetDropDownSplit(true);
            glow->SetDropDownMenu(DropDownMenu(build, QStringLiteral("PasteMenu"),
                {{"PastePlain", "Paste &Text Only"}, {"PasteSpecial", "Paste &Special..."}}));
        }
        button = glow;
    }
    button->SetName(QLatin1String(plan.Name));
    button->SetImages(build.Images);
    button->SetImageIndex(plan.Glyph);
    button->SetCaption(QLatin1String(plan.Caption));
    button->SetHint(QLatin1String(plan.Caption));
    button->SetShowCaption(true);
    // Large, the glyph is above the caption; the smaller sizes put it left of the caption.
    button->SetLayout(blGlyphTop);
    // One-word captions: wrapped, a narrow large button would break them inside the word.
    button->SetWordWrap(false);
    button->SetAutoSize(true);
    button->OnClick = PrintUiDemoClick;
    group->AddToolBarControl(button);
    const TButtonSizeState largest = plan.Kind == bkLabel ? bsLabel : plan.Kind == bkGlyph ? bsGlyph : bsLarge;
    button->SetMaxButtonSizeState(largest);
    button->SetButtonSizeState(largest);
    button->DoAutoSize();
    return button;
}

TVodToolBar* RibbonGroup(TUiDemoSceneBuilder& build, TVodPage* page, const TGroupPlan& plan)
{
    auto* group = new TVodToolBar(build.Form());
    group->SetName(QLatin1String(plan.Name));
    group->SetParent(page);
    group->SetToolBarStyler(build.Styler);
    group->SetImages(build.Images);
    group->SetCaption(QLatin1String(plan.Caption));
    group->SetShowCaption(true);
    group->SetCaptionPosition(cpBottom);
    group->SetCaptionAlignment(taCenter);
    group->SetCompactCaption(QLatin1String(plan.Caption));
    group->SetCompactImageIndex(plan.CompactGlyph);
    // Key tips: the group caption's first letter and the button's number in it ("C1", "C2").
    int number = 0;
    for (const TButtonPlan& button : plan.Buttons)
        GroupButton(build, group, button)->SetShortCutHint(QLatin1Char(plan.Caption[0]) + QString::number(++number));
    group->PositionToolBarControls(true);
    return group;
}

// The group "rgSearch" on page: a container of one glow button.
void ContainerGroup(TUiDemoSceneBuilder& build, TVodPage* page)
{
    auto* group = new TVodToolBar(build.Form());
    group->SetName(QStringLiteral("rgSearch"));
    group->SetParent(page);
    group->SetToolBarStyler(build.Styler);
    group->SetImages(build.Images);
    group->SetCaption(QStringLiteral("Search"));
    group->SetShowCaption(true);
    group->SetCaptionPosition(cpBottom);
    group->SetCaptionAlignment(taCenter);
    group->SetCompactCaption(QStringLiteral("Search"));
    group->SetCompactImageIndex(glFind);
    auto* container = new TVodToolBarContainer(build.Form());
    container->SetName(QStringLiteral("SearchBox"));
    container->SetCaption(QStringLiteral("Search"));
    container->SetBounds(0, 0, 100, 60);
    group->AddToolBarControl(container);
    auto* find = new TVodGlowButton(build.Form());
    find->SetName(QStringLiteral("SearchFind"));
    find->SetParent(container);
    find->SetImages(build.Images);
    find->SetImageIndex(glFind);
    find->SetCaption(QStringLiteral("Find"));
    find->SetHint(QStringLiteral("Find"));
    find->SetShortCutHint(QStringLiteral("S1"));
    find->SetBounds(8, 20, 84, 24);
    find->OnClick = PrintUiDemoClick;
    // A click gives it the focus, so its keys can be tried.
    find->SetTabStop(true);
    container->SetVodToolBar(group);
    group->PositionToolBarControls(true);
}

// The toolbar and its items; the toolbar button it returns is still loading.
TVodToolBarButton* BuildQuickAccessToolBar(TUiDemoSceneBuilder& build, TVodToolBarPager* pager)
{
    auto* qat = new TVodQuickAccessToolBar(build.Form());
    qat->SetName(QStringLiteral("QAT"));
    qat->SetParent(pager);
    // The pager places it in its caption bar; the items keep their order by position.
    qat->SetBounds(0, 0, 200, 26);
    qat->SetImages(build.Images);
    qat->SetShowCustomizeOption(true);
    qat->SetDropDownPopupMenu(DropDownMenu(build, QStringLiteral("CustomizeMenu"),
        {{"CustomizeMore", "&More Commands..."}, {"CustomizeBelow", "Show &Below the Ribbon"}}));
    // Key tips: the items' numbers from 1.
    int number = 0;
    for (const auto& [name, glyph] : kQATItems) {
        auto* button = new TVodGlowButton(build.Form());
        button->SetName(QLatin1String(name));
        button->SetImages(build.Images);
        button->SetImageIndex(glyph);
        button->SetHint(QLatin1String(name + 2));
        button->SetShortCutHint(QString::number(++number));
        button->SetShowCaption(false);
        button->SetBounds(1000 + qat->ControlCount(), 0, 22, 22);
        button->OnClick = PrintUiDemoClick;
        qat->AddToolBarControl(button);
    }
    // Made while loading and given the toolbar as parent, as a form's loading makes it.
    auto* pen = build.Make<TVodToolBarButton>(QStringLiteral("qaPen"));
    pen->SetParent(qat);
    pen->SetImageIndex(glPen);
    pen->SetHint(QStringLiteral("Pen"));
    pen->SetLeft(1000 + qat->ControlCount());
    pen->OnClick = PrintUiDemoClick;
    return pen;
}

// The toolbar style of a look.
QString LookStyle(const QString& tones)
{
    if (tones == QLatin1String("office2013"))
        return QStringLiteral("bsOffice2013White");
    if (tones == QLatin1String("office2019"))
        return QStringLiteral("bsOffice2019White");
    return QStringLiteral("bsOffice2007Luna");
}

const char* SizeName(TButtonSizeState state)
{
    return state == bsLarge ? "large" : state == bsLabel ? "label" : "glyph";
}

QJsonObject GroupState(const TVodCustomToolBar* group)
{
    QJsonArray buttons;
    bool reduced = false;
    TButtonSizeState smallest = bsLarge;
    for (int i = 0; i < group->ToolBarControlCount(); ++i)
        if (const auto* button = dynamic_cast<const TVodCustomGlowButton*>(group->ToolBarControls(i))) {
            buttons.append(QJsonObject {{QStringLiteral("name"), button->Name()},
                {QStringLiteral("size"), QLatin1String(SizeName(button->ButtonSizeState()))},
                {QStringLiteral("largest"), QLatin1String(SizeName(button->MaxButtonSizeState()))}});
            reduced = reduced || button->ButtonSizeState() < button->MaxButtonSizeState();
            smallest = std::min(smallest, button->ButtonSizeState());
        }
    const bool compact = group->Compact();
    const auto* page = dynamic_cast<const TVodPage*>(group->Parent());
    return {
        {QStringLiteral("name"), group->Name()},
        {QStringLiteral("page"), page ? page->Name() : QString()},
        {QStringLiteral("visible"), group->isVisible()},
        {QStringLiteral("bounds"), UiDemoRectJson(QRect(group->Left(), group->Top(), group->Width(), group->Height()))},
        {QStringLiteral("rect"), UiDemoScreenRectJson(group, QRect(0, 0, group->Width(), group->Height()))},
        {QStringLiteral("size"), compact ? QStringLiteral("compact") : QLatin1String(SizeName(smallest))},
        {QStringLiteral("compact"), compact},
        {QStringLiteral("collapsed"), compact || reduced},
        {QStringLiteral("expanded"), !compact && !reduced},
        {QStringLiteral("buttons"), buttons},
    };
}

QJsonValue ControlRect(const TControl* control)
{
    if (!control || !control->isVisible())
        return QJsonValue::Null;
    return UiDemoScreenRectJson(control, QRect(0, 0, control->Width(), control->Height()));
}

QJsonObject QuickAccessState(const TVodQuickAccessToolBar* qat)
{
    QJsonArray shown, overflow;
    for (const TControl* control : qat->ShownControls())
        if (!qat->IsFixedPart(control))
            shown.append(control->Name());
    for (const TControl* control : qat->OverflowControls())
        overflow.append(control->Name());
    const TOptionSelectorWindow* window = qat->OverflowWindow();
    QJsonObject pen;
    // Owned by the form, the button may sit on the toolbar or in its overflow popup.
    if (const auto* button = dynamic_cast<const TVodToolBarButton*>(
            qat->Owner() ? qat->Owner()->FindComponent(QStringLiteral("qaPen")) : nullptr))
        pen = {{QStringLiteral("rect"), ControlRect(button)}, {QStringLiteral("hot"), button->Hot()},
            {QStringLiteral("linked"), button->VodQuickAccessToolBar() != nullptr}};
    return {
        {QStringLiteral("rect"), ControlRect(qat)},
        {QStringLiteral("shown"), shown},
        {QStringLiteral("overflow"), overflow},
        {QStringLiteral("overflowButton"), ControlRect(qat->ScrollButton())},
        {QStringLiteral("customizeButton"), ControlRect(qat->CustomizeButton())},
        {QStringLiteral("overflowOpen"), window && window->isVisible()},
        {QStringLiteral("qaPen"), pen},
    };
}

} // namespace

TVodToolBarPager* BuildUiDemoRibbon(TUiDemoSceneBuilder& build, const TUiDemoSettings& settings)
{
    TForm* form = build.Form();
    auto* pager = new TVodToolBarPager(form);
    pager->SetName(QStringLiteral("Pager"));
    pager->SetParent(form);
    pager->SetImages(build.Images);
    // Loaded as a form's loading leaves it: it hooks the form for the wheel and the keys.
    pager->Loaded();
    pager->Caption()->SetCaption(QStringLiteral("Ribbon - uidemo"));
    std::vector<TVodPage*> pages;
    for (const auto& [name, caption] : kPages) {
        auto* page = new TVodPage(form);
        page->SetName(QLatin1String(name));
        page->SetCaption(QLatin1String(caption));
        // The key tip: the caption's first letter ("Page Layout": "P", "Layout": "L").
        page->SetShortCutHint(QString(QLatin1Char(caption[0])));
        page->SetVodToolBarPager(pager);
        pages.push_back(page);
    }
    TTabGroupItem* tabGroup = pager->TabGroups()->Add();
    tabGroup->SetCaption(QStringLiteral("Table Tools"));
    tabGroup->SetTabIndexStart(3);
    tabGroup->SetTabIndexEnd(4);
    pager->SetActivePageIndex(0);
    for (const TGroupPlan& plan : GroupPlans())
        RibbonGroup(build, pages[plan.Page], plan);
    ContainerGroup(build, pages[1]);
    TVodToolBarButton* readButton = BuildQuickAccessToolBar(build, pager);

    // Bound after its pages and groups, the pager takes the styler's look; the style applied
    // again hands a pager its office tones.
    const QString style = settings.Style.isEmpty() ? LookStyle(settings.Tones) : settings.Style;
    pager->SetToolBarStyler(build.Styler);
    build.Styler->SetStyle(VodToolBarStylers::TToolBarStyle(UiDemoStyleNames().indexOf(style)));
    if (settings.Tones == QLatin1String("tones"))
        pager->SetColorTones(TonesFromColor(true, TColor(0xD77800), clBlack));
    // Groups added in code after the pages: each page fits them to its width once.
    for (TVodPage* page : pages) {
        page->PositionToolBars();
        page->FitToolBars();
    }
    // The form has loaded already: the read button is loaded last, as a form's loading loads
    // its components once every property is read (it sizes itself in the look).
    readButton->Loaded();
    return pager;
}

QString UiDemoRibbonStyle(const TUiDemoSettings& settings)
{
    return settings.Style.isEmpty() ? LookStyle(settings.Tones) : settings.Style;
}

TForm* BuildRibbonScene(const TUiDemoSettings& settings)
{
    auto* form = new TForm(nullptr);
    TUiDemoSceneBuilder build(form, QStringLiteral("RibbonScene"));
    form->SetCaption(QStringLiteral("Ribbon"));
    form->SetColor(clBtnFace);
    const QSize size = settings.Size.isEmpty() ? kSceneSize : settings.Size;
    form->SetBounds(0, 0, size.width(), size.height());
    build.MakeStylersAndImages(UiDemoRibbonStyle(settings));
    build.Finish();
    BuildUiDemoRibbon(build, settings);
    return form;
}

QJsonObject RibbonSceneState(TForm* form)
{
    QJsonObject state;
    auto* pager = FindOnForm<TVodToolBarPager>(form, "Pager");
    if (!pager)
        return state;
    QJsonArray tabs, groups;
    for (int i = 0; i < pager->VodPageCount(); ++i) {
        const TVodPage* page = pager->VodPages(i);
        const TRect rect = pager->GetTabRect(i);
        tabs.append(QJsonObject {{QStringLiteral("page"), page->Name()}, {QStringLiteral("caption"), page->Caption()},
            {QStringLiteral("rect"),
                rect.Left < 0 ? QJsonValue(QJsonValue::Null)
                              : UiDemoScreenRectJson(pager, QRect(rect.Left, rect.Top, rect.Width(), rect.Height()))}});
    }
    for (const TGroupPlan& plan : GroupPlans())
        if (const auto* group = FindOnForm<TVodCustomToolBar>(form, plan.Name))
            groups.append(GroupState(group));
    const TVodPage* active = pager->ActivePage();
    state.insert(QStringLiteral("activePage"), active ? QJsonValue(active->Name()) : QJsonValue(QJsonValue::Null));
    state.insert(QStringLiteral("tabs"), tabs);
    state.insert(QStringLiteral("groups"), groups);
    if (const auto* qat = FindOnForm<TVodQuickAccessToolBar>(form, "QAT"))
        state.insert(QStringLiteral("qat"), QuickAccessState(qat));
    state.insert(QStringLiteral("searchFind"), ControlRect(FindOnForm<TControl>(form, "SearchFind")));
    // Key tips: the tabs' tip mode, the active page's group tips, and the tip windows shown.
    int keyTips = 0;
    for (const QWidget* widget : QApplication::allWidgets())
        keyTips += dynamic_cast<const TShortCutHintWindow*>(widget) && widget->isVisible() ? 1 : 0;
    state.insert(QStringLiteral("tabTips"), pager->TabShortCutHintShowing());
    state.insert(QStringLiteral("groupTips"), active && active->ToolBarShortCutShowing());
    state.insert(QStringLiteral("keyTips"), keyTips);
    // The named control that has the keyboard focus (null when none has).
    const auto* focused = dynamic_cast<const TComponent*>(QApplication::focusWidget());
    state.insert(QStringLiteral("focus"),
        focused && !focused->Name().isEmpty() ? QJsonValue(focused->Name()) : QJsonValue(QJsonValue::Null));
    return state;
}
