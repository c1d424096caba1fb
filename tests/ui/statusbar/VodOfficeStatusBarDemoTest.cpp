// Renders a demo form with the main window's status bar and a bar of time, date and progress
// panels to a PNG, kept as an artifact for a person to look at.
#include "platform/gui/Forms.h"
#include "ui/statusbar/VodOfficeStatusBarControl.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>
#include <memory>
#include "support/Artifacts.h"

namespace {


TVodOfficeStatusPanel* AddPanel(TVodOfficeStatusBar* bar, int width, TVodOfficeStatusPanelStyle style,
                                const QString& text = {})
{
    TVodOfficeStatusPanel* p = bar->Panels()->Add();
    p->SetWidth(width);
    p->SetStyle(style);
    p->SetAlignment(taCenter);
    p->SetText(text);
    return p;
}

TEST(StatusBarDemo, RendersTheMainWindowBarsToPng)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 480, 90);
    form->SetColor(clBtnFace);
    auto styler = std::make_unique<TVodOfficeStatusBarOfficeStyler>(nullptr);
    styler->SetStyle(psOffice2007Luna);

    // Bottom-aligned bars stack upwards: the main window's bar is made first so it stays
    // at the bottom edge.
    auto* main = new TVodOfficeStatusBar(form.get());
    main->SetName(QStringLiteral("StatusBar1"));
    main->SetParent(form.get());
    main->SetHeight(25);
    main->Font()->SetName(QStringLiteral("Tahoma"));
    main->Font()->SetHeight(-11);
    main->SetShowSplitter(true);
    main->SetAnchorHint(false);
    main->SetStyler(styler.get());
    AddPanel(main, 70, psHTML,
             QStringLiteral("<FONT face=\"consolas\" size=\"12\" color=\"#00aa44\"><b>ttyUSB0</b></FONT>"));
    AddPanel(main, 180, psHTML, QStringLiteral("detected [ 2 ]"));
    TVodOfficeStatusPanel* offer = AddPanel(
        main, 50, psHTML,
        QStringLiteral("<FONT color=\"#2244ff\"><B><blink>Click && get update: ver.1.0.0.48</blink></B></font>"));
    offer->SetAppearanceStyle(psDark);
    offer->SetButton(true);

    auto* tools = new TVodOfficeStatusBar(form.get());
    tools->SetName(QStringLiteral("ToolsBar"));
    tools->SetParent(form.get());
    tools->SetHeight(25);
    tools->SetStyler(styler.get());
    tools->SetSizeGrip(false);
    tools->KeyToggled = [](int) { return false; };
    TVodOfficeStatusPanel* time = AddPanel(tools, 80, psTime);
    time->SetTimeFormat(QStringLiteral("hh:nn:ss"));
    TVodOfficeStatusPanel* date = AddPanel(tools, 90, psDate);
    date->SetDateFormat(QStringLiteral("yyyy-mm-dd"));
    TVodOfficeStatusPanel* progress = AddPanel(tools, 200, psProgress);
    progress->Progress()->SetMin(10);
    progress->Progress()->SetMax(110);
    progress->Progress()->SetPosition(75);
    AddPanel(tools, 60, psText, QStringLiteral("Ready"));

    form->show();
    // Ticks up to the visible half of the blink cycle; the time and date panels fill in.
    for (int i = 0; i < 7; ++i) {
        main->Perform(WM_TIMER, 111, 0);
        tools->Perform(WM_TIMER, 111, 0);
    }
    ASSERT_GT(main->TimerCount(), 5);
    EXPECT_FALSE(time->Text().isEmpty());
    EXPECT_FALSE(date->Text().isEmpty());
    QCoreApplication::processEvents();

    const QImage image = form->grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QString folder = ArtifactsFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/statusbar-demo.png");
    EXPECT_TRUE(image.save(file, "PNG")) << file.toStdString();

    main->SetStyler(nullptr);
    tools->SetStyler(nullptr);
}

} // namespace
