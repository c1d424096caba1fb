// The "menus" scene: a 640 x 420 form painted by one Office styler (Office 2007 Luna unless the
// settings name another style).
//
// - The top dock panel "dpTop": in its first row the full-size menu-bar toolbar "tbMenu",
//   whose Menu is the form's main menu "MainMenu" (File, Edit, View, Window, Help; the
//   Window item is the form's WindowMenu); in its second row "tbFormat" and "tbTools", too
//   long together for the form's width: "tbFormat" hides its least recently used buttons,
//   which its right handle offers in the option popup with "Add or Remove Buttons" and
//   "Options".
// - Below, the stand-in ribbon pager and page holding four ribbon groups of large glow
//   buttons: "rgClipboard", "rgFont", "rgDraw" (compact) and "rgFind".
//
// Menu items, toolbar buttons and glow buttons print "click <Name>" when clicked. The dock
// panel's layout persists as in the docking scene (the settings' INI file, else the
// registry store), and with it the buttons "Add or Remove Buttons" hid. Without a stored
// layout the scene moves "tbTools" up beside "tbFormat" once, as a user would.
#include "support/uidemo/UiDemoCommands.h"
#include "support/uidemo/UiDemoForm.h"
#include "support/uidemo/UiDemoSceneBuilder.h"

#include "support/ToolBarRibbonStandIn.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/controls/VodMenus.h"
#include "ui/toolbar/VodDockPanel.h"

#include <QJsonArray>

#include <tuple>

namespace {

const QString kDefaultStyle = QStringLiteral("bsOffice2007Luna");
constexpr QSize kSceneSize(640, 420);
const QString kRegistryKey = QStringLiteral("Software\\Wirelook\\uidemo\\Menus");

const char* const kToolBars[] = {"tbMenu", "tbFormat", "tbTools"};
const char* const kGroups[] = {"rgClipboard", "rgFont", "rgDraw", "rgFind"};

struct TMenuPlan {
    const char* Name;
    const char* Caption;
    // Sub-items; an empty name makes a separator line.
    std::vector<std::pair<const char*, const char*>> Items;
};

void BuildMainMenu(TUiDemoSceneBuilder& build, TVodDockPanel* panel)
{
    static const TMenuPlan plans[] = {
        {"MenuFile", "&File",
            {{"MenuNew", "&New"}, {"MenuOpen", "&Open..."}, {"MenuSave", "&Save"}, {"", "-"}, {"MenuExit", "E&xit"}}},
        {"MenuEdit", "&Edit",
            {{"MenuUndo", "&Undo"}, {"MenuRedo", "&Redo"}, {"", "-"}, {"MenuCut", "Cu&t"}, {"MenuCopy", "&Copy"},
                {"MenuPaste", "&Paste"}}},
        {"MenuView", "&View", {{"MenuZoomIn", "Zoom &In"}, {"MenuZoomOut", "Zoom &Out"}, {"MenuRuler", "&Ruler"}}},
        {"MenuWindow", "&Window", {{"MenuCascade", "&Cascade"}, {"MenuTile", "&Tile"}}},
        {"MenuHelp", "&Help", {{"MenuAbout", "&About"}}},
    };
    auto* menu = build.Make<TVodMainMenu>(QStringLiteral("MainMenu"));
    menu->SetImages(build.Images);
    int separators = 0;
    for (const TMenuPlan& plan : plans) {
        TMenuItem* top = build.MenuItem(menu->Items(), QLatin1String(plan.Name), QLatin1String(plan.Caption), false);
        for (const auto& [name, caption] : plan.Items) {
            const bool line = *name == '\0';
            build.MenuItem(top, line ? QStringLiteral("MenuLine%1").arg(++separators) : QString::fromLatin1(name),
                QLatin1String(caption), !line);
        }
        if (top->Name() == QLatin1String("MenuWindow"))
            build.Form()->SetWindowMenu(top);
    }
    static_cast<TMenuItem*>(build.Form()->FindComponent(QStringLiteral("MenuRuler")))->SetChecked(true);
    build.Form()->SetMenu(menu);

    TVodToolBar* bar = build.ToolBar(QStringLiteral("tbMenu"), QStringLiteral("Menu"), 0, 0, panel);
    bar->SetFullSize(true);
    bar->SetMenu(menu);
}

void BuildFormatBar(TUiDemoSceneBuilder& build, TVodDockPanel* panel)
{
    auto* options = build.Make<TVodPopupMenu>(QStringLiteral("FormatOptions"));
    build.MenuItem(options->Items(), QStringLiteral("OptionReset"), QStringLiteral("&Reset Toolbar"));

    TVodToolBar* bar = build.ToolBar(QStringLiteral("tbFormat"), QStringLiteral("Format"), 0, 26, panel);
    bar->SetAutoOptionMenu(true);
    bar->SetOptionMenu(options);
    // Three groups between separators; the alignment buttons show their captions.
    const struct {
        const char* Name;
        const char* Caption;
        int Glyph;
        bool ShowCaption;
    } items[] = {
        {"FmtNew", "New", glNew, false},
        {"FmtOpen", "Open", glOpen, false},
        {"FmtPaste", "Paste", glPaste, false},
        {"FmtLine1", nullptr, 0, false},
        {"FmtBold", "Bold", glBold, true},
        {"FmtLeft", "Left", glAlignLeft, true},
        {"FmtCenter", "Center", glAlignCenter, true},
        {"FmtRight", "Right", glAlignRight, true},
        {"FmtLine2", nullptr, 0, false},
        {"FmtPen", "Pen", glPen, false},
        {"FmtBrush", "Brush", glBrush, false},
        {"FmtEraser", "Eraser", glEraser, false},
        {"FmtLine3", nullptr, 0, false},
        {"FmtFind", "Find", glFind, false},
    };
    for (const auto& item : items)
        if (item.Caption)
            build.Button(QLatin1String(item.Name), QLatin1String(item.Caption), item.Glyph, item.ShowCaption);
        else
            build.Separator(QLatin1String(item.Name));

    build.ToolBar(QStringLiteral("tbTools"), QStringLiteral("Tools"), 400, 26, panel);
    for (const auto& [name, caption, glyph] : {std::tuple {"ToolFind", "Find", glFind}, {"ToolPen", "Pen", glPen},
             {"ToolBrush", "Brush", glBrush}, {"ToolEraser", "Eraser", glEraser}})
        build.Button(QLatin1String(name), QLatin1String(caption), glyph, true);
}

struct TGlowPlan {
    const char* Name;
    const char* Caption;
    TUiDemoGlyph Glyph;
};

// A ribbon group on the page: large auto-size glow buttons side by side, the caption below.
TVodToolBar* RibbonGroup(TUiDemoSceneBuilder& build, TWinControl* page, const QString& name, const QString& caption,
    int left, const std::vector<TGlowPlan>& buttons)
{
    TVodToolBar* group = build.ToolBar(name, caption, left, 0, page);
    group->SetShowCaption(true);
    group->SetCaptionPosition(cpBottom);
    group->SetCaptionAlignment(taCenter);
    int order = 0;
    for (const TGlowPlan& plan : buttons) {
        auto* button = build.Make<TVodGlowButton>(QLatin1String(plan.Name));
        button->SetImages(build.Images);
        button->SetImageIndex(plan.Glyph);
        button->SetCaption(QLatin1String(plan.Caption));
        button->SetLayout(blGlyphTop);
        button->SetShowCaption(true);
        button->OnClick = PrintUiDemoClick;
        button->SetParent(group);
        // Large captions wrap at the button's width: a design width that holds one word.
        button->SetBounds(1000 + ++order, 0, 50, 60);
    }
    return group;
}

void BuildRibbon(TUiDemoSceneBuilder& build)
{
    const TRibbonPageFixture ribbon = MakeRibbonPage(build.Form());
    ribbon.Pager->SetAlign(alBottom);
    if (auto* pager = dynamic_cast<IVodToolBarStylerClient*>(ribbon.Pager))
        pager->SetToolBarStyler(build.Styler);
    RibbonGroup(build, ribbon.Page, QStringLiteral("rgClipboard"), QStringLiteral("Clipboard"), 0,
        {{"ClipPaste", "Paste", glPaste}, {"ClipNew", "New", glNew}, {"ClipOpen", "Open", glOpen}});
    RibbonGroup(build, ribbon.Page, QStringLiteral("rgFont"), QStringLiteral("Font"), 200,
        {{"FontBold", "Bold", glBold}, {"FontLeft", "Left", glAlignLeft}, {"FontRight", "Right", glAlignRight}});
    TVodToolBar* draw = RibbonGroup(build, ribbon.Page, QStringLiteral("rgDraw"), QStringLiteral("Draw"), 400,
        {{"DrawPen", "Pen", glPen}, {"DrawBrush", "Brush", glBrush}, {"DrawEraser", "Eraser", glEraser}});
    draw->SetCompactCaption(QStringLiteral("Draw"));
    draw->SetCompactImageIndex(glPen);
    RibbonGroup(
        build, ribbon.Page, QStringLiteral("rgFind"), QStringLiteral("Find"), 500, {{"FindFind", "Find", glFind}});
}

// A loaded glow button keeps its stored size until its first paint: the groups' buttons get
// AutoSize once the form is loaded, which sizes them for their captions at once. Then the
// draw group collapses and the page places the groups side by side.
void FitRibbonGroups(TForm* form)
{
    for (const char* name : kGroups) {
        auto* group = FindOnForm<TVodCustomToolBar>(form, name);
        for (TVodGlowButton* button : group->findChildren<TVodGlowButton*>(Qt::FindDirectChildrenOnly))
            button->SetAutoSize(true);
        group->PositionToolBarControls(true);
    }
    FindOnForm<TVodCustomToolBar>(form, "rgDraw")->SetCompact(true);
    if (IVodRibbonPage* page = RibbonPageOf(FindOnForm<TVodCustomToolBar>(form, kGroups[0])->Parent()))
        page->PositionToolBars();
}

} // namespace

TForm* BuildMenusScene(const TUiDemoSettings& settings)
{
    // The compact group's popup.
    RegisterStandInCompactWindow();
    auto* form = new TForm(nullptr);
    TUiDemoSceneBuilder build(form, QStringLiteral("MenusScene"));
    form->SetCaption(QStringLiteral("Menus"));
    form->SetColor(clBtnFace);
    const QSize size = settings.Size.isEmpty() ? kSceneSize : settings.Size;
    form->SetBounds(0, 0, size.width(), size.height());
    build.MakeStylersAndImages(settings.Style.isEmpty() ? kDefaultStyle : settings.Style);

    auto* top = build.Make<TVodDockPanel>(QStringLiteral("dpTop"));
    top->SetParent(form);
    top->SetAlign(daTop);
    top->SetToolBarStyler(build.Styler);
    UiDemoKeepLayout(top, settings, kRegistryKey);
    BuildMainMenu(build, top);
    BuildFormatBar(build, top);
    BuildRibbon(build);
    build.Finish();

    // Up into the row of "tbFormat" (a form loads each toolbar into a row of its own): the
    // row has too little room for both, and "tbFormat" gives up what is missing.
    if (!UiDemoHasStoredLayout(top))
        FindOnForm<TVodCustomToolBar>(form, "tbTools")->SetTop(FindOnForm<TVodCustomToolBar>(form, "tbFormat")->Top());
    FitRibbonGroups(form);
    return form;
}

QJsonObject MenusSceneState(TForm* form)
{
    QJsonArray toolBars, groups;
    for (const char* name : kToolBars)
        if (const auto* bar = FindOnForm<TVodCustomToolBar>(form, name))
            toolBars.append(UiDemoToolBarState(bar));
    for (const char* name : kGroups)
        if (const auto* group = FindOnForm<TVodCustomToolBar>(form, name))
            groups.append(UiDemoToolBarState(group));
    QJsonValue hot = QJsonValue::Null;
    const auto* menuBar = FindOnForm<TVodCustomToolBar>(form, "tbMenu");
    if (const TVodCustomToolBarButton* button = menuBar ? menuBar->HotButton() : nullptr)
        hot = button->MenuItem() ? button->MenuItem()->Name() : button->Name();
    return {
        {QStringLiteral("toolbars"), toolBars},
        {QStringLiteral("panels"), QJsonArray {UiDemoDockPanelState(FindOnForm<TVodDockPanel>(form, "dpTop"))}},
        {QStringLiteral("groups"), groups},
        {QStringLiteral("hotMenuButton"), hot},
        {QStringLiteral("menuDropped"), menuBar && menuBar->MenuDropped()},
    };
}
