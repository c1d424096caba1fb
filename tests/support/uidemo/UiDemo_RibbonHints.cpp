// The "ribbonhints" scene: a 640 x 220 form with a ribbon pager "Pager" whose items are partly
// disabled, each with a hint of its own (ShowHint on), for trying the hints of disabled items
// with a real pointer. The pager's ShowDisabledControlsHint starts off ("set Pager
// ShowDisabledControlsHint True" turns it on).
//
// - One page "pgHints" with the group "rgItems": the glow buttons "GlowOn" (enabled, hint
//   "Enabled glow") and "GlowOff" (disabled, "Disabled glow"), the toolbar buttons "ButtonOff"
//   (disabled, "Disabled button") and "ButtonOn" (enabled, "Enabled button"); and the group
//   "rgBox": the disabled toolbar container "Box" ("Disabled box") holding the glow button
//   "BoxFind" ("Find in box"), disabled through it.
// - A quick access toolbar "QAT" that shows hints, with the glow buttons "qaGlowOn" (enabled,
//   "Enabled quick glow") and "qaGlowOff" (disabled, "Disabled quick glow") and the toolbar
//   button "qaButtonOff" (disabled, "Disabled quick button", read onto it as a form's loading
//   reads it).
//
// A hint stays until the pointer moves on (no hide pause), so a test can look at it.
#include "support/uidemo/UiDemoCommands.h"
#include "support/uidemo/UiDemoForm.h"
#include "support/uidemo/UiDemoSceneBuilder.h"

#include "ui/controls/VodGlowButton.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodQuickAccessToolBar.h"
#include "ui/ribbon/VodToolBarPager.h"
#include "ui/toolbar/VodToolBarContainer.h"

#include <QJsonArray>

namespace {

constexpr QSize kSceneSize(640, 220);

const char* const kItems[] = {"GlowOn", "GlowOff", "ButtonOff", "ButtonOn", "Box", "BoxFind", "qaGlowOn",
    "qaGlowOff", "qaButtonOff"};

// Gives control its hint and enabled state.
void Hinted(TControl* control, const char* hint, bool enabled)
{
    control->SetHint(QLatin1String(hint));
    control->SetShowHint(true);
    control->SetEnabled(enabled);
}

TVodGlowButton* LargeGlowButton(TUiDemoSceneBuilder& build, const QString& name, const QString& caption, int glyph)
{
    auto* button = new TVodGlowButton(build.Form());
    button->SetName(name);
    button->SetImages(build.Images);
    button->SetImageIndex(glyph);
    button->SetCaption(caption);
    button->SetShowCaption(true);
    button->SetLayout(blGlyphTop);
    button->SetWordWrap(false);
    button->SetAutoSize(true);
    button->OnClick = PrintUiDemoClick;
    return button;
}

TVodToolBar* Group(TUiDemoSceneBuilder& build, TVodPage* page, const QString& name, const QString& caption)
{
    auto* group = new TVodToolBar(build.Form());
    group->SetName(name);
    group->SetParent(page);
    group->SetToolBarStyler(build.Styler);
    group->SetImages(build.Images);
    group->SetCaption(caption);
    group->SetShowCaption(true);
    group->SetCaptionPosition(cpBottom);
    group->SetCaptionAlignment(taCenter);
    return group;
}

void ItemsGroup(TUiDemoSceneBuilder& build, TVodPage* page)
{
    TVodToolBar* group = Group(build, page, QStringLiteral("rgItems"), QStringLiteral("Items"));
    TVodGlowButton* on = LargeGlowButton(build, QStringLiteral("GlowOn"), QStringLiteral("New"), glNew);
    Hinted(on, "Enabled glow", true);
    group->AddToolBarControl(on);
    TVodGlowButton* off = LargeGlowButton(build, QStringLiteral("GlowOff"), QStringLiteral("Open"), glOpen);
    Hinted(off, "Disabled glow", false);
    group->AddToolBarControl(off);
    for (const auto& [name, caption, glyph, hint, enabled] :
        {std::tuple {"ButtonOff", "Paste", glPaste, "Disabled button", false},
            std::tuple {"ButtonOn", "Bold", glBold, "Enabled button", true}}) {
        auto* button = new TVodToolBarButton(build.Form());
        button->SetName(QLatin1String(name));
        button->SetCaption(QLatin1String(caption));
        button->SetImageIndex(glyph);
        button->SetShowCaption(true);
        button->OnClick = PrintUiDemoClick;
        Hinted(button, hint, enabled);
        group->AddToolBarControl(button);
    }
    for (int i = 0; i < group->ToolBarControlCount(); ++i)
        if (auto* glow = dynamic_cast<TVodCustomGlowButton*>(group->ToolBarControls(i))) {
            glow->SetMaxButtonSizeState(bsLarge);
            glow->SetButtonSizeState(bsLarge);
            glow->DoAutoSize();
        }
    group->PositionToolBarControls(true);
}

void BoxGroup(TUiDemoSceneBuilder& build, TVodPage* page)
{
    TVodToolBar* group = Group(build, page, QStringLiteral("rgBox"), QStringLiteral("Box"));
    auto* box = new TVodToolBarContainer(build.Form());
    box->SetName(QStringLiteral("Box"));
    box->SetCaption(QStringLiteral("Search"));
    box->SetBounds(0, 0, 100, 60);
    group->AddToolBarControl(box);
    auto* find = new TVodGlowButton(build.Form());
    find->SetName(QStringLiteral("BoxFind"));
    find->SetParent(box);
    find->SetImages(build.Images);
    find->SetImageIndex(glFind);
    find->SetCaption(QStringLiteral("Find"));
    find->SetBounds(8, 24, 84, 24);
    Hinted(find, "Find in box", true);
    box->SetVodToolBar(group);
    Hinted(box, "Disabled box", false);
    group->PositionToolBarControls(true);
}

// The quick access toolbar; the toolbar button it returns is still loading.
TVodToolBarButton* QuickAccessToolBar(TUiDemoSceneBuilder& build, TVodToolBarPager* pager)
{
    auto* qat = new TVodQuickAccessToolBar(build.Form());
    qat->SetName(QStringLiteral("QAT"));
    qat->SetParent(pager);
    qat->SetBounds(0, 0, 200, 26);
    qat->SetImages(build.Images);
    qat->SetShowHint(true);
    for (const auto& [name, glyph, hint, enabled] : {std::tuple {"qaGlowOn", glNew, "Enabled quick glow", true},
             std::tuple {"qaGlowOff", glOpen, "Disabled quick glow", false}}) {
        auto* button = new TVodGlowButton(build.Form());
        button->SetName(QLatin1String(name));
        button->SetImages(build.Images);
        button->SetImageIndex(glyph);
        button->SetShowCaption(false);
        button->SetBounds(1000 + qat->ControlCount(), 0, 22, 22);
        button->OnClick = PrintUiDemoClick;
        Hinted(button, hint, enabled);
        qat->AddToolBarControl(button);
    }
    auto* button = build.Make<TVodToolBarButton>(QStringLiteral("qaButtonOff"));
    button->SetParent(qat);
    button->SetImageIndex(glPen);
    button->SetLeft(1000 + qat->ControlCount());
    button->OnClick = PrintUiDemoClick;
    Hinted(button, "Disabled quick button", false);
    return button;
}

} // namespace

TForm* BuildRibbonHintsScene(const TUiDemoSettings& settings)
{
    auto* form = new TForm(nullptr);
    TUiDemoSceneBuilder build(form, QStringLiteral("RibbonHintsScene"));
    form->SetCaption(QStringLiteral("Ribbon hints"));
    form->SetColor(clBtnFace);
    const QSize size = settings.Size.isEmpty() ? kSceneSize : settings.Size;
    form->SetBounds(0, 0, size.width(), size.height());
    build.MakeStylersAndImages(UiDemoRibbonStyle(settings));
    build.Finish();
    HintService->HintHidePause = 0;

    auto* pager = new TVodToolBarPager(form);
    pager->SetName(QStringLiteral("Pager"));
    pager->SetParent(form);
    pager->SetImages(build.Images);
    pager->Loaded();
    pager->Caption()->SetCaption(QStringLiteral("Ribbon hints - uidemo"));
    auto* page = new TVodPage(form);
    page->SetName(QStringLiteral("pgHints"));
    page->SetCaption(QStringLiteral("Hints"));
    page->SetVodToolBarPager(pager);
    pager->SetActivePageIndex(0);
    ItemsGroup(build, page);
    BoxGroup(build, page);
    TVodToolBarButton* readButton = QuickAccessToolBar(build, pager);
    pager->SetToolBarStyler(build.Styler);
    page->PositionToolBars();
    page->FitToolBars();
    readButton->Loaded();
    return form;
}

QJsonObject RibbonHintsSceneState(TForm* form)
{
    QJsonObject items;
    for (const char* name : kItems)
        if (const auto* control = FindOnForm<TControl>(form, name))
            items.insert(QLatin1String(name),
                QJsonObject {{QStringLiteral("rect"),
                                 control->isVisible()
                                     ? UiDemoScreenRectJson(control, QRect(0, 0, control->Width(), control->Height()))
                                     : QJsonValue(QJsonValue::Null)},
                    {QStringLiteral("enabled"), control->Enabled()}});
    QJsonObject bars;
    for (const char* name : {"rgItems", "rgBox", "QAT"})
        if (const auto* bar = FindOnForm<TControl>(form, name))
            bars.insert(QLatin1String(name), UiDemoScreenRectJson(bar, QRect(0, 0, bar->Width(), bar->Height())));
    const auto* pager = FindOnForm<TVodToolBarPager>(form, "Pager");
    return {{QStringLiteral("items"), items}, {QStringLiteral("bars"), bars},
        {QStringLiteral("showDisabledControlsHint"), pager && pager->ShowDisabledControlsHint()}};
}
