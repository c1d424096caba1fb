// The demo program's toolbars on a real X server (Xvfb, no window manager), driven with real
// pointer and keyboard input through xdotool; what it draws is probed on the server's screen
// dump and what its handlers do on its standard output ("click <Name>" lines). Skipped where
// Xvfb or xdotool is missing.
#include "platform/gui/Forms.h"
#include "support/Artifacts.h"
#include "support/ColourProbes.h"
#include "support/PumpUntil.h"
#include "support/XvfbSession.h"
#include "support/uidemo/UiDemo.h"
#include "support/uidemo/xvfb/UiDemoXvfbHarness.h"
#include "ui/controls/VodMenuStylers.h"
#include "ui/controls/VodMenus.h"
#include "ui/toolbar/VodToolBarStylers.h"

#include <QElapsedTimer>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kStyle = QStringLiteral("bsOffice2007Luna");
constexpr QSize kScreen(800, 480);

// The colours of the scene's style, from a styler of that style made here.
struct TStyleColours {
    TColor ColorHot = clNone, BorderHot = clNone, ColorChecked = clNone, BorderChecked = clNone;
    // The menu styler's, and a popup menu's own (what the menu shows unstyled).
    TColor MenuBorder = clNone, IconBar = clNone, PlainMenuBorder = clNone, PlainIconBar = clNone;
};

TStyleColours ColoursOf(const QString& style)
{
    TVodToolBarOfficeStyler styler(nullptr);
    TVodMenuOfficeStyler menuStyler(nullptr);
    styler.SetStyle(VodToolBarStylers::TToolBarStyle(UiDemoStyleNames().indexOf(style)));
    menuStyler.SetComponentStyle(VodToolBarStylers::PassedVodStyle(styler.Style()));
    styler.SetVodMenuStyler(&menuStyler);
    const VodToolBar::TButtonAppearance* button = styler.ButtonAppearance();
    TStyleColours colours;
    colours.ColorHot = button->ColorHot();
    colours.BorderHot = button->BorderHotColor();
    colours.ColorChecked = button->ColorChecked();
    colours.BorderChecked = button->BorderCheckedColor();
    colours.MenuBorder = styler.CurrentVodMenuStyler()->MenuBorderColor();
    colours.IconBar = styler.CurrentVodMenuStyler()->IconBar()->Color();
    TVodPopupMenu plain(nullptr);
    colours.PlainMenuBorder = plain.GetCurrentMenuStyler()->MenuBorderColor();
    colours.PlainIconBar = plain.GetCurrentMenuStyler()->IconBar()->Color();
    return colours;
}

// The bounding box of the pixels that differ between two pictures of one size.
QRect Changed(const QImage& before, const QImage& after)
{
    QRect box;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

// uidemo --scene toolbars on its own X server; its controls' places as it printed them.
class UiDemoUnderXvfb : public ::testing::Test {
protected:
    UiDemoUnderXvfb()
        : xvfb(kScreen)
    {
    }

    void SetUp() override
    {
        WL_SKIP_WITHOUT_XVFB_INPUT();
        ASSERT_TRUE(home.isValid());
        QString error;
        ASSERT_TRUE(xvfb.Start(error)) << error.toStdString();
        program.setProcessEnvironment(UiDemoXvfbEnvironment(xvfb, home));
        program.start(QStringLiteral(WIRELOOK_UIDEMO_EXECUTABLE),
            {QStringLiteral("--scene"), QStringLiteral("toolbars"), QStringLiteral("--style"), kStyle,
                QStringLiteral("--places")});
        ASSERT_TRUE(program.waitForStarted(5000));
        ASSERT_TRUE(WaitForLine(QStringLiteral("shown"), 30000))
            << "uidemo did not show its form: " << output.toStdString() << program.readAllStandardError().toStdString();
        for (const QString& line : output.split(u'\n')) {
            const QStringList fields = line.split(u' ');
            if (fields.size() == 6 && fields[0] == QLatin1String("place"))
                places.insert(
                    fields[1], QRect(fields[2].toInt(), fields[3].toInt(), fields[4].toInt(), fields[5].toInt()));
        }
        form = places.value(QStringLiteral("ToolbarsScene"));
        ASSERT_FALSE(form.isEmpty()) << output.toStdString();
        ASSERT_TRUE(QRect(QPoint(0, 0), kScreen).contains(form)) << "the form does not fit the screen";
        // The pointer waits outside the form, where the screen stays bare.
        outside = QPoint(kScreen.width() - 5, kScreen.height() - 5);
        ASSERT_FALSE(form.contains(outside));
        Move(outside);
        normal = Settled();
        colours = ColoursOf(kStyle);
    }

    void TearDown() override
    {
        StopProcess(program);
        xvfb.Stop();
    }

    // Reads what the program printed so far.
    void ReadOutput() { output += QString::fromLocal8Bit(program.readAllStandardOutput()); }

    // Waits until the program printed that line (counting from the first line not yet taken).
    bool WaitForLine(const QString& line, int timeoutMs = 5000)
    {
        return PumpUntil(
            [&] {
                program.waitForReadyRead(10);
                ReadOutput();
                const QStringList lines = output.split(u'\n');
                for (qsizetype i = taken; i + 1 < lines.size(); ++i)
                    if (lines[i] == line) {
                        taken = i + 1;
                        return true;
                    }
                return false;
            },
            timeoutMs);
    }

    // The "click" lines printed since the last call.
    QStringList NewClicks()
    {
        ReadOutput();
        const QStringList lines = output.split(u'\n');
        QStringList clicks;
        for (qsizetype i = taken; i + 1 < lines.size(); ++i)
            if (lines[i].startsWith(QLatin1String("click ")))
                clicks << lines[i];
        taken = qMax(taken, lines.size() - 1);
        return clicks;
    }

    QRect Place(const QString& name) const
    {
        const QRect rect = places.value(name);
        EXPECT_FALSE(rect.isEmpty()) << name.toStdString() << " was not placed";
        return rect;
    }

    void Move(QPoint p)
    {
        const TXdotoolRun run = xvfb.RunXdotool(
            {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()), QString::number(p.y())});
        EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
    }

    void Click(QPoint p)
    {
        Move(p);
        const TXdotoolRun run = xvfb.RunXdotool({QStringLiteral("click"), QStringLiteral("1")});
        EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
    }

    // The screen once it stopped changing for 300 ms (at most 5 s).
    QImage Settled()
    {
        QImage last = xvfb.Screen();
        QElapsedTimer still;
        still.start();
        PumpUntil(
            [&] {
                const QImage now = xvfb.Screen();
                if (now != last) {
                    last = now;
                    still.restart();
                }
                return still.elapsed() >= 300;
            },
            5000);
        return last;
    }

    // Waits until the area of the screen looks as it does in picture (or, with same False,
    // differs from it); the area as it is then.
    QImage WaitForArea(const QRect& area, const QImage& picture, bool same, int timeoutMs = 5000)
    {
        QImage now;
        PumpUntil(
            [&] {
                now = xvfb.Screen().copy(area);
                return (now == picture.copy(area)) == same;
            },
            timeoutMs);
        return now;
    }

    TXvfbSession xvfb;
    QTemporaryDir home;
    QProcess program;
    QString output;
    qsizetype taken = 0;
    QMap<QString, QRect> places;
    QRect form;
    QPoint outside;
    QImage normal;
    TStyleColours colours;
};

TEST_F(UiDemoUnderXvfb, ThePointerOnAButtonMakesItHotAndAJumpOffTheFormLeavesNoneHot)
{
    const QRect bar = Place(QStringLiteral("StandardBar"));
    const QRect open = Place(QStringLiteral("ButtonOpen"));
    Move(open.center());
    // The screen dump shows the pointer too: wait for the button's own colours.
    const auto showsHot = [&](const QImage& area) {
        return CountNearColour(area, colours.ColorHot, 8) + CountNearColour(area, colours.BorderHot, 2) > 0;
    };
    QImage hot;
    EXPECT_TRUE(PumpUntil(
        [&] {
            hot = xvfb.Screen().copy(open);
            return showsHot(hot);
        },
        5000))
        << "no hot colour on the button";
    xvfb.Screen().save(ArtifactsFolder() + QStringLiteral("/xvfb-toolbars-hot.png"));

    // Over the next button, then off the form in one jump.
    Move(Place(QStringLiteral("ButtonNew")).center());
    WaitForArea(open, normal, true);
    Move(outside);
    const QImage after = WaitForArea(bar, normal, true);
    EXPECT_EQ(after, normal.copy(bar)) << "a button stayed hot: changed " << [&] {
        const QRect box = Changed(normal.copy(bar), after);
        return QStringLiteral("%1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height()).toStdString();
    }();
}

// From a hot button straight out of the window, in one jump across the form's nearest edge:
// no move over the form is reported on the way, and the button goes plain. The pointer then
// goes on to the corner (outside the program's windows, so the program hears nothing of it),
// where it does not cover the bar in the screen dump.
TEST_F(UiDemoUnderXvfb, AButtonLeftStraightOutOfTheWindowGoesPlain)
{
    const QRect bar = Place(QStringLiteral("StandardBar"));
    const auto showsHot = [&](const QImage& area) {
        return CountNearColour(area, colours.ColorHot, 8) + CountNearColour(area, colours.BorderHot, 2) > 0;
    };
    for (const char* name : {"ButtonNew", "ButtonOpen"}) {
        const QRect button = Place(QLatin1String(name));
        Move(button.center());
        EXPECT_TRUE(PumpUntil([&] { return showsHot(xvfb.Screen().copy(button)); }, 5000))
            << name << " did not turn hot";

        const QPoint c = button.center();
        QPoint out;
        for (const QPoint candidate : {QPoint(c.x(), form.top() - 3), QPoint(form.left() - 3, c.y()),
                 QPoint(form.right() + 3, c.y()), QPoint(c.x(), form.bottom() + 3)}) {
            const bool onScreen = QRect(QPoint(0, 0), kScreen).contains(candidate);
            if (onScreen && (out.isNull() || (candidate - c).manhattanLength() < (out - c).manhattanLength()))
                out = candidate;
        }
        ASSERT_FALSE(out.isNull()) << "the form fills the screen";
        Move(out);
        Settled();
        Move(outside);
        const QImage after = WaitForArea(bar, normal, true);
        EXPECT_EQ(after, normal.copy(bar)) << name << " stayed hot after leaving across the edge at " << out.x()
                                           << "," << out.y();
    }
}

TEST_F(UiDemoUnderXvfb, TwoClicksOnTheCheckButtonCheckAndUncheckIt)
{
    const QRect bold = Place(QStringLiteral("ButtonBold"));
    Click(bold.center());
    EXPECT_TRUE(WaitForLine(QStringLiteral("click ButtonBold")));
    Move(outside);
    const QImage checked = WaitForArea(bold, normal, false);
    // Off the button it stays drawn down, in the checked colours.
    EXPECT_EQ(Settled().copy(bold), checked);
    EXPECT_GT(CountNearColour(checked, colours.ColorChecked, 8) + CountNearColour(checked, colours.BorderChecked, 2), 0)
        << "not drawn checked";

    Click(bold.center());
    EXPECT_TRUE(WaitForLine(QStringLiteral("click ButtonBold")));
    Move(outside);
    EXPECT_EQ(WaitForArea(bold, normal, true), normal.copy(bold)) << "still checked";
}

TEST_F(UiDemoUnderXvfb, AltAndACaptionLetterClicksThatButton)
{
    // "o" is the accelerator of "&Open" and of no other button.
    const TXdotoolRun run = xvfb.RunXdotool({QStringLiteral("key"), QStringLiteral("alt+o")});
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
    EXPECT_TRUE(WaitForLine(QStringLiteral("click ButtonOpen"))) << output.toStdString();
    WaitPumpingMessages(300);
    EXPECT_EQ(NewClicks(), QStringList()) << "another item answered too";
}

TEST_F(UiDemoUnderXvfb, TheSplitButtonArrowOpensItsStyledMenuBelowItAndAnItemClicks)
{
    const QRect paste = Place(QStringLiteral("ButtonPaste"));
    // Below the button down to the screen's bottom: where the menu opens.
    const QRect below(paste.left() - 20, paste.bottom() + 1, 320, kScreen.height() - paste.bottom() - 1);
    Click(QPoint(paste.right() - 3, paste.center().y()));
    WaitForArea(below, normal, false);
    // The pointer leaves the menu's way (outside the menu it selects nothing).
    Move(outside);
    const QImage menuScreen = Settled();
    menuScreen.save(ArtifactsFolder() + QStringLiteral("/xvfb-toolbars-menu.png"));
    const QRect menu = Changed(normal.copy(below), menuScreen.copy(below)).translated(below.topLeft());
    ASSERT_FALSE(menu.isEmpty()) << "no menu opened";
    // Its top-left corner is the button's bottom-left corner.
    EXPECT_NEAR(menu.top(), paste.bottom() + 1, 2);
    EXPECT_NEAR(menu.left(), paste.left(), 2);
    EXPECT_GT(menu.height(), 3 * 12) << "three items";
    // Drawn by the toolbar styler's menu styler: its border and icon bar colours, which are
    // not those of a popup menu left to itself.
    ASSERT_TRUE(colours.MenuBorder != colours.PlainMenuBorder || colours.IconBar != colours.PlainIconBar);
    const QImage menuPicture = menuScreen.copy(menu);
    EXPECT_GT(CountNearColour(menuPicture, colours.MenuBorder, 2), menu.height()) << "no styled border";
    EXPECT_GT(CountNearColour(menuPicture, colours.IconBar, 8), menu.height()) << "no styled icon bar";
    EXPECT_EQ(NewClicks(), QStringList()) << "the arrow clicked the button";

    // The middle of three items.
    Click(menu.center());
    EXPECT_TRUE(WaitForLine(QStringLiteral("click PasteSpecial"))) << output.toStdString();
    Move(outside);
    EXPECT_EQ(WaitForArea(menu, normal, true), normal.copy(menu)) << "the menu stayed open";
}
