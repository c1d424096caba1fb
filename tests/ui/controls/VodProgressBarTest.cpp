// The progress gauge: defaults, the drawn pixels of a default bar over a coloured parent,
// position clamping and repaint steps, the range offset by Min, wrapping, the animation
// timer, styles and the registry.
#include "platform/core/Properties.h"
#include "platform/core/Timer.h"
#include "platform/gui/Forms.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/controls/VodProgressBar.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// A TColor holds red in its lowest byte, so 0x336699 becomes red 0x99, green 0x66, blue 0x33. qRgb
// sets alpha to 255, which lets the result be compared directly with QImage::pixel.
QRgb Opaque(TColor color)
{
    const COLORREF ref = ColorToColorRef(color);
    return qRgb(GetRValue(ref), GetGValue(ref), GetBValue(ref));
}

// Counts the paints of a bar.
class CountingBar : public TVodProgressBar {
public:
    // The count goes up before the inherited drawing runs, so a test learns whether a setter led
    // to a paint by comparing Paints before and after the call.
    explicit CountingBar(TComponent* owner) : TVodProgressBar(owner) {}
    int Paints = 0;
    void Paint() override
    {
        ++Paints;
        TVodProgressBar::Paint();
    }
};

// None of the bar colours sampled below has this value, so a pixel that shows it was left
// unpainted by the bar.
constexpr TColor ParentColour = 0x336699;

// The form is the bar's owner as well as its parent, and the destructor frees just the form. Tests
// must not free Bar themselves.
struct Fixture {
    Fixture()
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 200, 60);
        Form->SetColor(ParentColour);
        Bar = new CountingBar(Form);
        Bar->SetParent(Form);
        Bar->SetLeft(10);
        Bar->SetTop(10);
        Form->Show();
        // The tests that compare paint counts need a window that is really on screen. The check is
        // an EXPECT because the ASSERT macros contain a return and cannot stand in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
    }
    ~Fixture() { Free(Form); }
    // The bar as it shows on the form.
    QImage Shown() const { return Form->grab().toImage().copy(10, 10, Bar->Width(), Bar->Height()); }
    TForm* Form;
    CountingBar* Bar;
};

} // namespace

TEST(VodProgressBar, NewInstanceHasTheDocumentedValues)
{
    TVodProgressBar bar(nullptr);
    // Later tests build on this size: a width of 128 less one border pixel on either side gives
    // the usable length of 126.
    EXPECT_EQ(bar.Width(), 128);
    EXPECT_EQ(bar.Height(), 18);
    EXPECT_EQ(bar.Level0Color(), 0x00FF00);
    EXPECT_EQ(bar.Level0ColorTo(), 0xE1FFE1);
    EXPECT_EQ(bar.Level3Color(), 0x0000FF);
    EXPECT_EQ(bar.Level1Perc(), 70);
    EXPECT_EQ(bar.Level2Perc(), 90);
    EXPECT_EQ(bar.Level0BkColor(), clNone);
    EXPECT_EQ(bar.BackgroundColor(), 0xFFFFFF);
    EXPECT_EQ(bar.BorderColor(), 0x808080);
    EXPECT_TRUE(bar.ShowBorder());
    EXPECT_TRUE(bar.Rounded());
    EXPECT_TRUE(bar.ShowGradient());
    EXPECT_EQ(bar.Steps(), 8);
    EXPECT_FALSE(bar.Stacked());
    EXPECT_TRUE(bar.ShowPosition());
    EXPECT_TRUE(bar.ShowPercentage());
    EXPECT_EQ(bar.Font()->Name(), "Verdana");
    EXPECT_EQ(bar.Font()->Size(), 10);
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_EQ(bar.Position(), 50);
    EXPECT_EQ(bar.InfiniteInterval(), 50);
    EXPECT_EQ(bar.UIStyle(), tsCustom);
    EXPECT_EQ(bar.Version(), "1.3.2.0");
    // The setter accepts a value but must leave the reported version as it was.
    bar.SetVersion("9.9");
    EXPECT_EQ(bar.Version(), "1.3.2.0");
    EXPECT_FALSE(bar.InfiniteTimer()->IsRunning());
}

TEST(VodProgressBar, DefaultBarAtFiftyDrawsFrameBlocksAndBackground)
{
    Fixture f;
    f.Bar->SetShowPosition(false); // keep the text off the sampled pixels
    f.Bar->Repaint();
    const QImage shown = f.Shown();
    EXPECT_EQ(shown.pixel(0, 0), Opaque(ParentColour)); // rounded corner shows the parent
    EXPECT_EQ(shown.pixel(20, 0), Opaque(0x808080));    // border
    EXPECT_EQ(shown.pixel(5, 2), Opaque(0xE1FFE1));      // upper half starts in ColorTo
    EXPECT_EQ(shown.pixel(5, 9), Opaque(0x00FF00));      // lower half starts in Color
    // The first block covers x = 2 to 8, so 9 and 10 are the two gap pixels and the next block
    // begins at 11.
    EXPECT_EQ(shown.pixel(9, 9), Opaque(0xFFFFFF));      // the gap between blocks
    EXPECT_EQ(shown.pixel(10, 9), Opaque(0xFFFFFF));
    // Block starts at 2, 11, 20, ... (length 7 plus a gap of 2); T = 126 * 50 / 100 = 63
    // gives 7 blocks, the last ending at 63.
    for (int start = 2; start <= 56; start += 9) {
        // The loop visits 2, 11, 20, 29, 38, 47 and 56. The block at 56 fills 56 to 62, so 63 is
        // an exclusive end.
        SCOPED_TRACE(start);
        EXPECT_EQ(shown.pixel(start, 9), Opaque(0x00FF00));
        EXPECT_EQ(shown.pixel(start - 1, 9), Opaque(0xFFFFFF));
    }
    EXPECT_EQ(shown.pixel(100, 9), Opaque(0xFFFFFF)); // background
}

// Clamping stores the new position at once but does not paint, even though 50 turns into 0 or 100.
// The paint count is therefore read after the reset to 50, which may itself paint.
TEST(VodProgressBar, OutOfRangePositionIsClampedWithoutRepaint)
{
    Fixture f;
    struct Case {
        int value;
        int expected;
    };
    for (const Case& c : {Case{-5, 0}, Case{150, 100}}) {
        f.Bar->SetPosition(50);
        const int before = f.Bar->Paints;
        f.Bar->SetPosition(c.value);
        EXPECT_EQ(f.Bar->Position(), c.expected);
        EXPECT_EQ(f.Bar->Paints, before);
    }
}

// A paint follows when either the position divided by the step or the rounded percentage in the
// text changes. The counts are read straight after the setter, so the paint has to happen inside
// it and not through a later event.
TEST(VodProgressBar, MaxSetsTheRepaintStep)
{
    Fixture f;
    f.Bar->SetMax(254); // step (254 - 0) div 100 = 2
    f.Bar->SetPosition(20);
    int before = f.Bar->Paints;
    f.Bar->SetPosition(21); // same block (10), same percentage (8)
    EXPECT_EQ(f.Bar->Paints, before);
    f.Bar->SetPosition(22); // a new block (11)
    // From 21 to 22 the percentage changes as well, since 8.66 rounds to 9, yet both changes
    // together cost a single paint.
    EXPECT_EQ(f.Bar->Paints, before + 1);
    before = f.Bar->Paints;
    f.Bar->SetPosition(23); // block 11, Round(9.06) = 9 % as at 22
    EXPECT_EQ(f.Bar->Paints, before);
    f.Bar->SetPosition(24); // block 12, 9 %
    EXPECT_EQ(f.Bar->Paints, before + 1);
    f.Bar->SetPosition(25); // block 12, Round(9.84) = 10 %: a new percentage
    EXPECT_EQ(f.Bar->Paints, before + 2);
}

TEST(VodProgressBar, RangeWithNonZeroMinFillsByTheOffsetFromMin)
{
    // 100..200 at 150 is half full: the same drawing as 0..100 at 50.
    Fixture f;
    f.Bar->SetShowPosition(false);
    f.Bar->Repaint();
    const QImage reference = f.Shown();
    // Max is raised before Min so that the range is not empty in between: with Max still at 100, a
    // Min of 100 would leave no span. The fill is then (150 - 100) / (200 - 100), or half.
    f.Bar->SetMax(200);
    f.Bar->SetMin(100);
    f.Bar->SetPosition(150);
    f.Bar->Repaint();
    EXPECT_EQ(f.Shown(), reference);
    f.Bar->SetShowPosition(true);
    f.Bar->SetFormat("");
    f.Bar->SetPosition(100); // at Min the bar is empty
    f.Bar->SetShowPosition(false);
    f.Bar->Repaint();
    // This pixel lies inside the first block, which was green at half fill. White here means that
    // not even one block is drawn at Min.
    EXPECT_EQ(f.Shown().pixel(5, 9), Opaque(0xFFFFFF));
}

// The two directions differ on purpose: a step up from Max continues at Min, while a step down
// from Min stays there. The last pair, 10 to 11 and back to 10, shows that StepDown does move when
// there is room.
TEST(VodProgressBar, StepUpWrapsToMinAndStepDownStopsAtMin)
{
    TVodProgressBar bar(nullptr);
    bar.SetMax(20);
    bar.SetMin(10);
    bar.SetPosition(19);
    bar.StepUp();
    EXPECT_EQ(bar.Position(), 20);
    bar.StepUp();
    EXPECT_EQ(bar.Position(), 10);
    bar.StepDown();
    EXPECT_EQ(bar.Position(), 10);
    bar.StepUp();
    bar.StepDown();
    EXPECT_EQ(bar.Position(), 10);
}

// The same bar passes through all four combinations, so each setter has to evaluate both flags
// again. Going from the second case to the third clears one flag and sets the other, and the timer
// must still be stopped.
TEST(VodProgressBar, AnimationTimerRunsExactlyWhileInfiniteAndAnimated)
{
    TVodProgressBar bar(nullptr);
    struct Case {
        bool infinite;
        bool animated;
    };
    for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        bar.SetInfinite(c.infinite);
        bar.SetAnimated(c.animated);
        EXPECT_EQ(bar.InfiniteTimer()->IsRunning(), c.infinite && c.animated) << c.infinite << c.animated;
    }
    // The last case leaves the timer running, so this also checks that a new interval reaches a
    // timer that is already active.
    bar.SetInfiniteInterval(30);
    EXPECT_EQ(bar.InfiniteTimer()->Interval(), 30u);
}

TEST(VodProgressBar, InfiniteWindowSweepsInStepsOfFour)
{
    TVodProgressBar bar(nullptr);
    bar.SetInfinite(true);
    EXPECT_EQ(bar.InfinitePos(), 0);
    int ticks = 0;
    do {
        // The tick is called directly, which keeps the result independent of real time. The limit
        // of 100 ticks ends the loop if the position should stop advancing.
        bar.InfiniteTimerTick(&bar);
        ++ticks;
    } while (bar.InfinitePos() < 100 && ticks < 100);
    EXPECT_EQ(ticks, 26); // one tick turns at 0, then 25 ticks of 4 to 100
    bar.InfiniteTimerTick(&bar);
    // The two ends behave differently: at 0 one tick is spent on turning, while at 100 the tick
    // that turns also moves back by 4.
    EXPECT_EQ(bar.InfinitePos(), 96);
}

TEST(VodProgressBar, StyleKeepsUserLevelColours)
{
    TVodProgressBar bar(nullptr);
    // The colour is set before the style is applied, because the point is that the style replaces
    // preset colours and leaves one that the user has chosen.
    bar.SetLevel0Color(0xFFD8B0);
    bar.SetComponentStyle(tsOffice2019Black);
    EXPECT_EQ(bar.UIStyle(), tsOffice2019Black);
    EXPECT_EQ(bar.Level0Color(), 0xFFD8B0);
    EXPECT_EQ(bar.Level1Color(), 0x00B1B1);
    EXPECT_EQ(bar.Level1ColorTo(), 0x30BBBB);
    EXPECT_EQ(bar.BackgroundColor(), 0x303132);
    EXPECT_EQ(bar.BorderColor(), 0x686868);
    EXPECT_EQ(bar.Font()->Color(), 0xFFFFFF);
    EXPECT_FALSE(bar.Rounded());
    EXPECT_FALSE(bar.ShowGradient());
    bar.SetComponentStyle(tsOffice2013White); // dark presets go back to the light ones
    // Level 1 returns to the light value, so a colour that came from a preset is not mistaken for
    // a user colour at the next style change.
    EXPECT_EQ(bar.Level1Color(), 0x00FFFF);
    EXPECT_TRUE(bar.Rounded());
}

TEST(VodProgressBar, GradientBandsStopOneStepShortOfTheEndColour)
{
    TBitmap bitmap;
    bitmap.SetSize(4, 10);
    // Band i has red i * 255 / 5, so the fifth band ends at 204 and the full 255 is not reached.
    // The sampled rows 1, 3, 5, 7 and 9 are the second row of each band.
    DrawGradientBands(bitmap.Canvas(), 0x000000, 0x0000FF, false, Rect(0, 0, 4, 10), 5);
    // Five bands of 2 pixels: red 0, 51, 102, 153, 204.
    const int reds[] = {0, 51, 102, 153, 204};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bitmap.Image()->pixel(1, i * 2 + 1), qRgb(reds[i], 0, 0)) << i;
}

TEST(VodProgressBar, RegistryPublishesTheProperties)
{
    // The registration comes first because the properties below are addressed by name. The values
    // go in as variants: a colour may be a "$" hex string and an enumeration its identifier.
    RegisterUiControlsClasses();
    TVodProgressBar bar(nullptr);
    SetPropValue(&bar, "Max", 254);
    SetPropValue(&bar, "Stacked", true);
    SetPropValue(&bar, "Level0Color", "$FFD8B0");
    SetPropValue(&bar, "Orientation", "goVertical");
    EXPECT_EQ(bar.Max(), 254);
    EXPECT_TRUE(bar.Stacked());
    EXPECT_EQ(bar.Level0Color(), 0xFFD8B0);
    EXPECT_EQ(bar.Orientation(), goVertical);
    EXPECT_EQ(GetPropValue(&bar, "Version").toString(), "1.3.2.0");
    EXPECT_EQ(GetPropValue(&bar, "UIStyle").toInt(), int(tsCustom));
}

// The shares come from the default thresholds: 70 for level 0 and 90 - 70 = 20 for level 1. The
// last level takes what is left, so rounding leaves no gap before the frame. The samples check
// both ends of each span.
TEST(VodProgressBar, StackedAtFullFillsTheLevelsToTheFrame)
{
    // Usable length 126: level 0 Round(0.7 * 126) = 88 from x = 1, level 1 Round(0.2 * 126)
    // = 25, level 2 the remaining 13 up to the frame at 127.
    Fixture f;
    f.Bar->SetShowPosition(false);
    f.Bar->SetStacked(true);
    f.Bar->SetPosition(100);
    f.Bar->Repaint();
    const QImage shown = f.Shown();
    EXPECT_EQ(shown.pixel(1, 9), Opaque(0x00FF00));
    EXPECT_EQ(shown.pixel(88, 9), Opaque(0x00FF00));
    EXPECT_EQ(shown.pixel(89, 9), Opaque(0x00FFFF));
    EXPECT_EQ(shown.pixel(113, 9), Opaque(0x00FFFF));
    EXPECT_EQ(shown.pixel(114, 9), Opaque(0x53A9FF));
    EXPECT_EQ(shown.pixel(126, 9), Opaque(0x53A9FF));
    EXPECT_EQ(shown.pixel(127, 9), Opaque(0x808080));
}

TEST(VodProgressBar, LoweringMaxBelowPositionShowsFullAtTheNextPaint)
{
    Fixture f;
    f.Bar->SetPosition(80);
    f.Bar->SetMax(60);
    EXPECT_EQ(f.Bar->Position(), 80); // Max does not move Position
    // Painting is what brings the position into the new range. Between SetMax and the next paint,
    // a caller can read a Position above Max.
    f.Bar->Repaint();
    EXPECT_EQ(f.Bar->Position(), 60);
}
