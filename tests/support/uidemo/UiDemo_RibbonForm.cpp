// The "ribbonform" scene: the ribbon scene's pager on a ribbon form (TVodToolBarForm), whose
// caption bar is the pager's: frameless, moved by the caption, sized by its edges and by the
// status bar's grip. ALT shows key tips (pages: their caption's first letter; buttons: their
// group's first letter and number, "I1" for the insert group's first). The collapsed state
// and the quick access toolbar's place persist in the settings' INI file (else the registry
// store) under the section "RibbonForm".
#include "support/uidemo/UiDemoCommands.h"
#include "support/uidemo/UiDemoSceneBuilder.h"

#include "ui/controls/VodGlowButton.h"
#include "ui/ribbon/VodMinimizedRibbonWindow.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodToolBarForm.h"
#include "ui/ribbon/VodToolBarPager.h"
#include "ui/statusbar/VodOfficeStatusBarControl.h"
#include "ui/toolbar/VodToolBarPersistence.h"

#include <QApplication>
#include <QJsonArray>

namespace {

constexpr QSize kSceneSize(900, 420);
const QString kRegistryKey = QStringLiteral("Software\\Wirelook\\uidemo\\RibbonForm");

QJsonValue ScreenRect(const QWidget* widget, const TRect& rect)
{
    if (!widget || rect.Left < 0)
        return QJsonValue::Null;
    return UiDemoScreenRectJson(widget, QRect(rect.Left, rect.Top, rect.Width(), rect.Height()));
}

QJsonValue ShownRect(const TControl* control)
{
    if (!control || !control->isVisible())
        return QJsonValue::Null;
    return UiDemoScreenRectJson(control, QRect(0, 0, control->Width(), control->Height()));
}

// Every key tip on the screen: its text and where it shows.
QJsonArray KeyTips()
{
    QJsonArray tips;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* tip = qobject_cast<TShortCutHintWindow*>(widget); tip && tip->isVisible())
            tips.append(QJsonObject {{QStringLiteral("text"), tip->Caption()},
                {QStringLiteral("rect"), UiDemoScreenRectJson(tip, tip->rect())}});
    return tips;
}

const char* WindowStateName(const TForm* form)
{
    if (form->isMinimized())
        return "minimized";
    return form->isMaximized() ? "maximized" : "normal";
}

} // namespace

TForm* BuildRibbonFormScene(const TUiDemoSettings& settings)
{
    auto* form = new TVodToolBarForm(nullptr);
    TUiDemoSceneBuilder build(form, QStringLiteral("RibbonFormScene"));
    form->SetCaption(QStringLiteral("Ribbon form"));
    form->SetColor(clWindow);
    const QSize size = settings.Size.isEmpty() ? kSceneSize : settings.Size;
    form->SetBounds(40, 40, size.width(), size.height());
    build.MakeStylersAndImages(UiDemoRibbonStyle(settings));
    auto* statusBar = build.Make<TVodOfficeStatusBar>(QStringLiteral("StatusBar"));
    statusBar->SetParent(form);
    statusBar->SetAlign(alBottom);
    statusBar->Panels()->Add()->SetText(QStringLiteral("Ready"));
    build.Finish();

    TVodToolBarPager* pager = BuildUiDemoRibbon(build, settings);
    pager->Caption()->SetCaption(QStringLiteral("Ribbon form - uidemo"));
    TPersistence* persistence = pager->Persistence();
    persistence->SetLocation(settings.IniFile.isEmpty() ? plRegistry : plIniFile);
    persistence->SetKey(settings.IniFile.isEmpty() ? kRegistryKey : settings.IniFile);
    persistence->SetSection(QStringLiteral("RibbonForm"));
    persistence->SetEnabled(true);
    // Read once the pages and the quick access toolbar exist; the pager saves on its way out.
    pager->LoadState();
    return form;
}

QJsonObject RibbonFormSceneState(TForm* form)
{
    QJsonObject state = RibbonSceneState(form);
    auto* pager = dynamic_cast<TVodToolBarPager*>(form->FindComponent(QStringLiteral("Pager")));
    const auto* statusBar = dynamic_cast<TVodOfficeStatusBar*>(form->FindComponent(QStringLiteral("StatusBar")));
    if (!pager || !statusBar)
        return state;
    const TMinimizedRibbonWindow* floating = pager->MinimizedRibbonWindow();
    QJsonArray clicked;
    for (const QString& name : UiDemoClicks())
        clicked.append(name);
    state.insert(QStringLiteral("windowState"), QLatin1String(WindowStateName(form)));
    state.insert(QStringLiteral("visible"), form->isVisible());
    state.insert(QStringLiteral("expanded"), pager->Expanded());
    state.insert(QStringLiteral("hideState"), pager->HideState());
    state.insert(QStringLiteral("pagerRect"), ShownRect(pager));
    state.insert(QStringLiteral("caption"), ScreenRect(pager, pager->GetCaptionRect()));
    state.insert(QStringLiteral("captionButtons"),
        QJsonObject {{QStringLiteral("minimize"), ShownRect(pager->CaptionMinButton())},
            {QStringLiteral("maximize"), ShownRect(pager->CaptionMaxButton())},
            {QStringLiteral("close"), ShownRect(pager->CaptionCloseButton())}});
    state.insert(QStringLiteral("keyTipMode"), pager->TabShortCutHintShowing());
    state.insert(QStringLiteral("keyTips"), KeyTips());
    state.insert(QStringLiteral("floating"),
        QJsonObject {{QStringLiteral("showing"), pager->IsFloatingRibbonShowing()},
            {QStringLiteral("rect"), floating && floating->isVisible() ? ShownRect(floating) : QJsonValue::Null}});
    state.insert(QStringLiteral("statusBar"), ShownRect(statusBar));
    state.insert(QStringLiteral("gripShown"), statusBar->IsSizeGripVisible());
    state.insert(QStringLiteral("clicked"), clicked);
    return state;
}
