// Narrows the uidemo "ribbon" scene's form from 1100 to 400 pixels and widens it back, one
// pixel a step, timing each step: the resize, the events it causes (the pager's tab fitting,
// the page's collapse passes) and the form's picture (every control repainted). Then the same
// steps on a Qt strip of the same content: a QTabBar of three tabs above a row of QToolBars
// holding QToolButtons of the home page groups' button count and sizes. Prints the median and
// the 90th percentile of each, and the ratio of the medians.
//
// Run with QT_QPA_PLATFORM=offscreen (set when unset); FONTCONFIG_FILE=assets/fonts.conf
// gives the same faces as the tests. Arguments: the look (classic, tones, office2013,
// office2019; default classic), then a file prefix to save both pictures at 400 pixels as PNG.
#include "support/uidemo/UiDemo.h"
#include "support/uidemo/UiDemoScenes.h"

#include "platform/gui/Forms.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodToolBarPager.h"
#include "ui/toolbar/VodToolBarControl.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QElapsedTimer>
#include <QImage>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int WideWidth = 1100;
constexpr int NarrowWidth = 400;

struct TFigures {
    double Median = 0;
    double P90 = 0;
};

// Each step's time in milliseconds, 1100 → 400 → 1100; step(width) resizes and repaints.
// keep(width) is called after each step (to save a picture).
TFigures TimeSteps(const std::function<void(int)>& step, const std::function<void(int)>& keep)
{
    std::vector<double> times;
    QElapsedTimer timer;
    const auto one = [&](int width) {
        timer.start();
        step(width);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        keep(width);
    };
    for (int width = WideWidth - 1; width >= NarrowWidth; --width)
        one(width);
    for (int width = NarrowWidth + 1; width <= WideWidth; ++width)
        one(width);
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[times.size() * 9 / 10]};
}

// The Qt strip: tabs above one toolbar per group of the active page, each button of the size
// the scene gave it at full width, shown with its caption under, beside or without its icon
// as the glow button's size state shows it.
QWidget* BuildQtStrip(TForm* scene)
{
    // A window of its own like the scene's form, so that each step repaints it through the
    // window's backing store as it does the form, besides the picture.
    auto* strip = new QWidget;
    auto* column = new QVBoxLayout(strip);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* pager = dynamic_cast<TVodToolBarPager*>(scene->FindComponent(QStringLiteral("Pager")));
    auto* tabs = new QTabBar;
    for (int i = 0; i < pager->VodPageCount(); ++i)
        tabs->addTab(pager->VodPages(i)->Caption());
    column->addWidget(tabs);
    auto* row = new QHBoxLayout;
    row->setSpacing(3);
    QPixmap icon(16, 16);
    icon.fill(Qt::darkGray);
    TVodPage* page = pager->ActivePage();
    for (int g = 0; g < page->VodToolBarCount(); ++g) {
        TVodToolBar* group = page->VodToolBars(g);
        auto* bar = new QToolBar(group->Caption());
        for (int i = 0; i < group->ToolBarControlCount(); ++i) {
            auto* glow = dynamic_cast<TVodCustomGlowButton*>(group->ToolBarControls(i));
            if (!glow)
                continue;
            auto* button = new QToolButton;
            button->setText(glow->Caption());
            button->setIcon(icon);
            button->setToolButtonStyle(glow->ButtonSizeState() == bsLarge ? Qt::ToolButtonTextUnderIcon
                    : glow->ButtonSizeState() == bsLabel                  ? Qt::ToolButtonTextBesideIcon
                                                                          : Qt::ToolButtonIconOnly);
            button->setFixedSize(glow->Width(), glow->Height());
            bar->addWidget(button);
        }
        row->addWidget(bar);
    }
    row->addStretch();
    column->addLayout(row);
    column->addStretch();
    return strip;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString look = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("classic");
    const QString prefix = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (!UiDemoToneNames().contains(look)) {
        std::fprintf(stderr, "bench_ribbon: unknown look \"%s\" (%s)\n", qPrintable(look),
            qPrintable(UiDemoToneNames().join(QLatin1Char(' '))));
        return 2;
    }
    QString missing;
    if (!StartUiDemo(missing)) {
        std::fprintf(stderr, "bench_ribbon: %s\n", qPrintable(missing));
        return EXIT_FAILURE;
    }

    TUiDemoSettings settings;
    settings.Tones = look;
    TForm* form = BuildRibbonScene(settings);
    form->Show();
    const int height = form->Height();
    QImage picture;
    const TFigures ribbon = TimeSteps(
        [&](int width) {
            form->SetBounds(form->Left(), form->Top(), width, height);
            QCoreApplication::processEvents();
            picture = form->grab().toImage();
        },
        [&](int width) {
            if (width == NarrowWidth && !prefix.isEmpty())
                picture.save(prefix + QStringLiteral("-ribbon.png"), "PNG");
        });

    form->SetBounds(form->Left(), form->Top(), WideWidth, height);
    QCoreApplication::processEvents();
    QWidget* strip = BuildQtStrip(form);
    strip->resize(WideWidth, height);
    strip->show();
    QCoreApplication::processEvents();
    const TFigures qt = TimeSteps(
        [&](int width) {
            strip->resize(width, height);
            QCoreApplication::processEvents();
            picture = strip->grab().toImage();
        },
        [&](int width) {
            if (width == NarrowWidth && !prefix.isEmpty())
                picture.save(prefix + QStringLiteral("-qt.png"), "PNG");
        });

    std::printf("ribbon scene (%s), %d..%d..%d px in 1-px steps, resize + events + picture:\n", qPrintable(look),
        WideWidth, NarrowWidth, WideWidth);
    std::printf("  ribbon   median %7.3f ms  p90 %7.3f ms\n", ribbon.Median, ribbon.P90);
    std::printf("  Qt strip median %7.3f ms  p90 %7.3f ms\n", qt.Median, qt.P90);
    std::printf("  ratio (medians) %.2f\n", qt.Median > 0 ? ribbon.Median / qt.Median : 0.0);
    delete strip;
    Free(form);
    FinishUiDemo();
    return EXIT_SUCCESS;
}
