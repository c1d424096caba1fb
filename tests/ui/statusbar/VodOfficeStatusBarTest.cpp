// The Office status bar: layout, painting of the main window's bar, timer blinking, clicks
// and hyperlinks.
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "ui/statusbar/VodOfficeStatusBarControl.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// Exercises the status bar control inside a real form: panel geometry, painted pixels, repaint
// counts, mouse clicks, links, fonts and stylers. The fixture builds a form with an empty bar, and
// MainWindowBar adds three panels and a Luna styler for the tests that need them. Render shows the
// form and returns the bar's image, whose pixels are compared with styler colours converted by
// Rgb. Repaint tests first drain the event queue, then reset the paint counter, make the change
// and drain the queue again, because paints arrive as queued events.
QRgb Rgb(TColor c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Counts paints and then hands on to the real Paint, so the same bar serves both the pixel tests
// and the repaint tests.
class CountingBar : public TVodOfficeStatusBar {
public:
    using TVodOfficeStatusBar::TVodOfficeStatusBar;
    int paints = 0;
    void Paint() override
    {
        ++paints;
        TVodOfficeStatusBar::Paint();
    }
};

struct StatusBarFixture : ::testing::Test {
    std::unique_ptr<TForm> form;
    CountingBar* bar = nullptr;
    std::unique_ptr<TVodOfficeStatusBarOfficeStyler> styler;

    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 200);
        // The form owns the bar, so the fixture keeps a plain pointer and must not delete it.
        bar = new CountingBar(form.get());
        bar->SetParent(form.get());
    }
    // The main window's bar: 25 high, Luna styler, HTML panels 70, 180, 50 centred.
    void MainWindowBar()
    {
        styler = std::make_unique<TVodOfficeStatusBarOfficeStyler>(nullptr);
        styler->SetStyle(psOffice2007Luna);
        bar->SetHeight(25);
        // The panels start at 0, 70 and 250, and their widths add up to 300 of the bar's 400
        // pixels. The pixel and click positions in the tests rest on these numbers.
        for (int w : {70, 180, 50}) {
            TVodOfficeStatusPanel* p = bar->Panels()->Add();
            p->SetWidth(w);
            p->SetAlignment(taCenter);
        }
        bar->SetStyler(styler.get());
    }
    QImage Render()
    {
        // Qt sends no paint events to a hidden widget, so tests that count paints call Render
        // first even when they ignore the image.
        form->show();
        return bar->grab().toImage();
    }
    void TearDown() override
    {
        // The bar lets go of the styler while both still exist; the form's reset then destroys the
        // bar.
        if (bar)
            bar->SetStyler(nullptr);
        form.reset();
    }
};

TEST_F(StatusBarFixture, NoPanelsDrawsFrameAndGripOnly)
{
    EXPECT_EQ(bar->GetPanel(0), -1);
    EXPECT_EQ(bar->GetPanel(100), -1);
    const QImage img = Render();
    const TColor border = bar->CurrentStyler()->BorderColor();
    // Column 0 is the left frame line. The mask drops the alpha byte, so only red, green and blue
    // are compared.
    EXPECT_EQ(img.pixel(0, 5) & 0xFFFFFF, Rgb(border) & 0xFFFFFF);
    EXPECT_TRUE(bar->IsSizeGripVisible());
    // Grip dark dot: (L+4, B-5)..(L+6, B-3) with L = Width - 18, B = Height - 1.
    const int L = bar->Width() - 18, B = bar->Height() - 1;
    EXPECT_EQ(img.pixel(L + 4, B - 4) & 0xFFFFFF, Rgb(border) & 0xFFFFFF);
}

// A control standing in for the ribbon pager: the bar knows it by its class name only.
class PagerStandIn : public TCustomControl {
    WL_CLASS(TVodToolBarPager, TCustomControl)
public:
    using TCustomControl::TCustomControl;
};

TEST_F(StatusBarFixture, AFixedSizeFormShowsTheGripOnlyWithAPagerDirectlyOnIt)
{
    form->SetBorderStyle(bsSingle);
    EXPECT_FALSE(bar->IsSizeGripVisible());

    // A pager inside a panel is not directly on the form.
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    auto* nested = new PagerStandIn(form.get());
    // The class name matches but the parent is the panel, so this shows that the search stops at
    // the form's direct children.
    nested->SetParent(panel);
    EXPECT_FALSE(bar->IsSizeGripVisible());

    auto* pager = new PagerStandIn(form.get());
    pager->SetParent(form.get());
    EXPECT_TRUE(bar->IsSizeGripVisible());
    const QImage img = Render();
    const TColor border = bar->CurrentStyler()->BorderColor();
    const int L = bar->Width() - 18, B = bar->Height() - 1;
    EXPECT_EQ(img.pixel(L + 4, B - 4) & 0xFFFFFF, Rgb(border) & 0xFFFFFF);

    // Maximized, the grip goes, pager or not.
    form->SetWindowState(wsMaximized);
    EXPECT_FALSE(bar->IsSizeGripVisible());
}

TEST_F(StatusBarFixture, StretchPanelTakesTheRestButNeverNegative)
{
    ASSERT_EQ(bar->Width(), 400);
    for (int w : {100, 50, 100})
        bar->Panels()->Add()->SetWidth(w);
    bar->SetStretchPanel(1);
    // Panels 0 and 2 take 100 each, which leaves 400 - 200 = 200 for panel 1 whatever its own
    // width of 50, so it spans 100 to 300. The last panel ends at 399, not 400, and top and bottom
    // also stay one pixel inside the bar.
    EXPECT_EQ(bar->GetPanelRect(1), (TRect{100, 1, 300, bar->Height() - 1}));
    EXPECT_EQ(bar->GetPanelRect(2), (TRect{300, 1, 399, bar->Height() - 1}));
    // An index past the last panel gives a rectangle of -1 on each side.
    EXPECT_EQ(bar->GetPanelRect(3), (TRect{-1, -1, -1, -1}));
    bar->Panels()->GetItem(0)->SetWidth(300);
    bar->Panels()->GetItem(2)->SetWidth(300);
    // The fixed panels now want 600 of 400 pixels; the remainder of -200 is held at a width of 0.
    EXPECT_EQ(bar->GetPanelRect(1).Width(), 0);
    bar->SetStretchPanel(7); // out of range: ignored
    EXPECT_EQ(bar->StretchPanel(), 1);
}

TEST_F(StatusBarFixture, LoadedMakesEvenHeightOdd)
{
    bar->SetHeight(24);
    bar->BeginLoading();
    bar->Loaded();
    EXPECT_EQ(bar->Height(), 25);
}

TEST_F(StatusBarFixture, MainWindowBarFrameAndSecondPanelStart)
{
    MainWindowBar();
    const QImage img = Render();
    // TColor keeps red in its lowest byte: 0x56 is 86, 0x7D is 125 and 0xB0 is 176.
    const QRgb frame = qRgb(86, 125, 176); // $B07D56
    for (int x : {0, 50, 200, 399})
        EXPECT_EQ(img.pixel(x, 0) & 0xFFFFFF, frame & 0xFFFFFF) << "row 0, x " << x;
    for (int y : {0, 10, 24})
        EXPECT_EQ(img.pixel(0, y) & 0xFFFFFF, frame & 0xFFFFFF) << "column 0, y " << y;
    // Panel 1 spans 70..250; its splitter takes 70 and 71, its own background starts at 72.
    const QRgb background = img.pixel(120, 3);
    EXPECT_EQ(img.pixel(72, 3), background);
    EXPECT_NE(img.pixel(71, 3), background);
    EXPECT_EQ(bar->GetPanel(69), 0);
    EXPECT_EQ(bar->GetPanel(71), 1);
    // Panel 2 would end at 300 by its own width, yet position 399 still belongs to it: the last
    // panel reaches to the bar's end.
    EXPECT_EQ(bar->GetPanel(399), 2);
}

TEST_F(StatusBarFixture, BlinkingPanelRepaintsOnlyAtTicksFiveAndTen)
{
    MainWindowBar();
    bar->Panels()->GetItem(0)->SetText(QStringLiteral("<blink>Update</blink>"));
    bar->Panels()->GetItem(1)->SetText(QStringLiteral("<B>steady</B>"));
    Render();
    // The ticks below are the only ones: the bar's own timer would add ticks on a slow run.
    bar->KillTimer(111);
    std::vector<int> repaintedAt;
    for (int tick = 0; tick < 22; ++tick) {
        // Paints still waiting from the previous round are delivered before the counter is reset,
        // so they are not charged to this tick.
        QCoreApplication::processEvents();
        bar->paints = 0;
        // Read before the message is handled, so the recorded number is the count this tick found.
        const int count = bar->TimerCount();
        // 111 is the id of the timer stopped above, so the message takes the same path as a real
        // tick.
        bar->Perform(WM_TIMER, 111, 0);
        QCoreApplication::processEvents();
        if (bar->paints > 0)
            repaintedAt.push_back(count);
    }
    // The count starts over after reaching 10, and 22 ticks are enough to see both repaints twice.
    EXPECT_EQ(repaintedAt, (std::vector<int>{5, 10, 5, 10}));
}

TEST_F(StatusBarFixture, PanelClickReportsIndex)
{
    MainWindowBar();
    Render();
    std::vector<int> clicks;
    bar->OnPanelClick = [&](TObject*, int index) { clicks.push_back(index); };
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(30, 10));
    EXPECT_EQ(clicks, (std::vector<int>{1, 0}));
}

TEST_F(StatusBarFixture, ClickOffPanelsReportsMinusOne)
{
    Render();
    // A value the bar would not report, so the check fails if the handler never runs.
    int clicked = 99;
    bar->OnPanelClick = [&](TObject*, int index) { clicked = index; };
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    EXPECT_EQ(clicked, -1);
}

TEST_F(StatusBarFixture, OnlyWebAndMailAddressesGoToTheShell)
{
    bar->SetHeight(25);
    TVodOfficeStatusPanel* p = bar->Panels()->Add();
    p->SetWidth(300);
    Render();
    struct Case {
        const char* href;
        bool shell;
    } cases[] = {
        {"http://example.org", true},   {"https://example.org/a", true}, {"mailto:a@b.c", true},
        {"file:///etc/passwd", false},  {"ftp://host/x", false},         {"javascript://x", false},
        {"settings", false},
    };
    for (const Case& c : cases) {
        QStringList opened, reported;
        // Stands in for the real opener, so the test starts no browser or mail program. Both
        // handlers capture this round's lists by reference and therefore have to be set anew in
        // each round.
        bar->ShellOpener = [&](const QString& a) {
            opened << a;
            return true;
        };
        bar->OnAnchorClick = [&](TObject*, const QString& a) { reported << a; };
        p->SetText(QStringLiteral("<A href=\"%1\">linklinklink</A>").arg(QLatin1String(c.href)));
        // Draws the new text at once, before the click, instead of leaving it to a queued paint
        // event.
        bar->Repaint();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(12, 10));
        const QStringList expected{QString::fromLatin1(c.href)};
        // Each address must arrive in exactly one place: web and mail addresses at the shell
        // opener, the others at OnAnchorClick with their text unchanged.
        EXPECT_EQ(opened, c.shell ? expected : QStringList()) << c.href;
        EXPECT_EQ(reported, c.shell ? QStringList() : expected) << c.href;
    }
}

TEST_F(StatusBarFixture, FreedStylerPutsTheInternalOneBack)
{
    MainWindowBar();
    EXPECT_EQ(bar->CurrentStyler(), styler.get());
    // The styler dies while the bar still uses it. The bar must drop its pointer and fall back, or
    // the Render below would paint through a dead object.
    styler.reset();
    EXPECT_EQ(bar->Styler(), nullptr);
    EXPECT_NE(bar->CurrentStyler(), nullptr);
    Render(); // paints with the internal styler
}

TEST_F(StatusBarFixture, AddingDeletingClearingAndMovingPanelsRepaints)
{
    MainWindowBar();
    Render();
    // The cases run in order on one bar, so the panel count goes 3, 4, 3, 3, 2, 0. Reordering them
    // could leave a later case with no panel to change.
    const struct {
        const char* Name;
        std::function<void()> Change;
    } cases[] = {
        {"add", [&] { bar->Panels()->Add(); }},
        {"delete", [&] { bar->Panels()->Delete(1); }},
        {"move", [&] { bar->Panels()->GetItem(0)->SetIndex(1); }},
        {"free a panel", [&] { delete bar->Panels()->GetItem(0); }},
        {"clear", [&] { bar->Panels()->Clear(); }},
    };
    for (const auto& c : cases) {
        QCoreApplication::processEvents();
        bar->paints = 0;
        c.Change();
        QCoreApplication::processEvents();
        EXPECT_GT(bar->paints, 0) << c.Name;
    }
    // Inside BeginUpdate nothing repaints until EndUpdate.
    QCoreApplication::processEvents();
    bar->paints = 0;
    bar->Panels()->BeginUpdate();
    bar->Panels()->Add()->SetWidth(80);
    bar->Panels()->Add()->SetAlignment(taCenter);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->paints, 0);
    bar->Panels()->EndUpdate();
    QCoreApplication::processEvents();
    EXPECT_GT(bar->paints, 0);
}

TEST_F(StatusBarFixture, TheSystemFontFollowsTheDesktopUntilTheParentFontTakesOver)
{
    bar->SetUseSystemFont(true);
    EXPECT_FALSE(bar->ParentFont());
    EXPECT_EQ(bar->Font()->Name(), Screen->HintFont()->Name());
    // A different name is put in before each notice, so finding the hint font afterwards proves
    // that the notice restored it.
    bar->Font()->SetName(QStringLiteral("Courier New"));
    // The desktop's fonts change: the hint font comes back.
    QEvent fontChange(QEvent::ApplicationFontChange);
    QCoreApplication::sendEvent(bar, &fontChange);
    EXPECT_EQ(bar->Font()->Name(), Screen->HintFont()->Name());
    bar->Font()->SetName(QStringLiteral("Courier New"));
    bar->Perform(CM_WININICHANGE, 42, 0);
    EXPECT_EQ(bar->Font()->Name(), Screen->HintFont()->Name());
    bar->Font()->SetName(QStringLiteral("Courier New"));
    // With 17 in place of 42 the font set by hand stays, so the bar looks at which setting
    // changed.
    bar->Perform(CM_WININICHANGE, 17, 0); // another setting
    EXPECT_EQ(bar->Font()->Name(), QStringLiteral("Courier New"));
    // Following the parent's font ends the system font.
    form->Font()->SetName(QStringLiteral("Verdana"));
    // The two modes exclude each other: turning on the system font cleared ParentFont above, and
    // turning on ParentFont clears UseSystemFont here. After that a font change of the desktop no
    // longer touches the bar.
    bar->SetParentFont(true);
    EXPECT_FALSE(bar->UseSystemFont());
    EXPECT_EQ(bar->Font()->Name(), QStringLiteral("Verdana"));
    QCoreApplication::sendEvent(bar, &fontChange);
    EXPECT_EQ(bar->Font()->Name(), QStringLiteral("Verdana"));
}

TEST_F(StatusBarFixture, ComponentStyleCustomLeavesColours)
{
    // No styler is assigned in this test, so the component style acts on the bar's internal one.
    const TColor before = bar->CurrentStyler()->BorderColor();
    bar->SetComponentStyle(tsCustom);
    EXPECT_EQ(bar->CurrentStyler()->BorderColor(), before);
    // Shows that the call does reach the styler, so the unchanged border after tsCustom means
    // something.
    bar->SetComponentStyle(tsOffice2019Black);
    EXPECT_EQ(bar->CurrentStyler()->BorderColor(), 0xADB0B3);
}

} // namespace
