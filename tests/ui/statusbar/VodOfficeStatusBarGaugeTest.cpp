// Progress panel gauge: the percentage (measured from Min), repaint on percentage changes and
// the drawn bar.
#include "platform/rtl/SysUtils.h"
#include "ui/statusbar/VodOfficeStatusBar.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusBarGauge, PercentMeasuresFromMin)
{
    // The expected values are whole percentages. The table covers both ends of a range, a shifted
    // Min, and ranges that are empty or inverted, where a plain division would give no usable
    // result.
    struct Case {
        int position, min, max, percent;
    } cases[] = {
        {0, 0, 100, 0},    {50, 0, 100, 50},   {100, 0, 100, 100},
        {150, 100, 200, 50}, // from Min: (150 - 100) / (200 - 100)
        {100, 100, 200, 0},  {200, 100, 200, 100},
        {5, 5, 5, 0},        // Min = Max: 0 whatever Position is
        {7, 10, 0, 0},       // an inverted range draws nothing
        {1, 0, 8, 12},       // 12.5 rounds to even
    };
    // The operands are added to the failure message, because the line number alone would not tell
    // which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(ProgressPercent(c.position, c.min, c.max), c.percent)
            << c.position << " in " << c.min << ".." << c.max;
}

TEST(StatusBarGauge, RepaintsOnlyWhenThePercentageChanges)
{
    TProgressStyle p;
    int repaints = 0;
    p.OnRepaint = [&] { ++repaints; };
    p.SetMin(100);
    p.SetMax(300); // position 0 lies below Min: -50 %
    // Setting the range may repaint too, so the later counts are taken relative to this point.
    const int afterRange = repaints;
    // Moves the percentage from -50 to 0, which counts as a change although both lie at or below
    // the start of the bar.
    p.SetPosition(100); // 0 %
    EXPECT_EQ(repaints, afterRange + 1);
    p.SetPosition(101); // 0.5 % rounds to 0: no repaint
    EXPECT_EQ(repaints, afterRange + 1);
    // (200 - 100) / (300 - 100) is 50 %.
    p.SetPosition(200); // 50 %
    EXPECT_EQ(repaints, afterRange + 2);
    p.SetShowBorder(true); // other setters always repaint
    EXPECT_EQ(repaints, afterRange + 3);
}

TEST(StatusBarGauge, AssignCopiesAnotherStyleAndRefusesAnythingElse)
{
    TProgressStyle source;
    source.SetMax(50);
    source.SetPosition(20);
    source.SetPrefix(QStringLiteral("at "));
    source.SetLevel2Color(0x123456);
    TProgressStyle copy;
    int repaints = 0;
    // Attached before Assign, so a repaint raised while the values are copied would be counted.
    // None is expected.
    copy.OnRepaint = [&] { ++repaints; };
    copy.Assign(&source);
    EXPECT_EQ(copy.Max(), 50);
    EXPECT_EQ(copy.Position(), 20);
    EXPECT_EQ(copy.Prefix(), QStringLiteral("at "));
    EXPECT_EQ(copy.Level2Color(), 0x123456);
    EXPECT_EQ(repaints, 0);
    TPersistent other;
    // An object of another class and a null pointer are refused with the same exception.
    EXPECT_THROW(copy.Assign(&other), EInvalidCast);
    EXPECT_THROW(copy.Assign(nullptr), EInvalidCast);
    // The refused calls leave the values of the earlier, successful copy in place.
    EXPECT_EQ(copy.Max(), 50);
}

// Common ground for the drawing tests. The bitmap is 110 wide and the gauges 102. Each level has
// equal start and end colours and there is no text, so single pixels can be compared exactly.
struct StatusBarGaugeDrawing : ::testing::Test {
    TBitmap bitmap;
    VodOfficeStatusBar::TGaugeSettings s;
    void SetUp() override
    {
        bitmap.SetSize(110, 20);
        FillSolidRect(bitmap.Canvas(), TRect{0, 0, 110, 20}, 0xFFFFFF);
        s.Level0Color = 0x00FF00;
        s.Level0ColorTo = 0x00FF00;
        s.Level3Color = 0x0000FF;
        s.Level3ColorTo = 0x0000FF;
        s.ShowGradient = false;
        s.ShowPercentage = false; // no text
        s.CompletionSmooth = true;
        s.BackgroundColor = 0x808080;
    }
};

TEST_F(StatusBarGaugeDrawing, SmoothSingleBarLengthAndLevel)
{
    // G = (0, 0, 102, 20): W = 100, the bar is (1, 1, 1 + P, 18).
    DrawPanelGauge(bitmap.Canvas(), TRect{0, 0, 102, 20}, 30, s);
    TCanvas* c = bitmap.Canvas();
    EXPECT_EQ(c->Pixels(1, 5), 0x00FF00);
    // 30 % of W = 100 gives 30 pixels, x = 1..30, so x = 31 already shows the background.
    EXPECT_EQ(c->Pixels(30, 5), 0x00FF00);
    EXPECT_EQ(c->Pixels(31, 5), 0x808080);
    DrawPanelGauge(c, TRect{0, 0, 102, 20}, 100, s);
    EXPECT_EQ(c->Pixels(100, 5), 0x0000FF); // level 3 at 100 %
}

TEST_F(StatusBarGaugeDrawing, ZeroPercentDrawsOnlyTheBackground)
{
    DrawPanelGauge(bitmap.Canvas(), TRect{0, 0, 102, 20}, 0, s);
    // x = 1 is where a bar would begin, so even a bar one pixel long would be noticed here.
    EXPECT_EQ(bitmap.Canvas()->Pixels(1, 5), 0x808080);
}

TEST_F(StatusBarGaugeDrawing, BlocksHaveGapsOfTheBackground)
{
    s.CompletionSmooth = false;
    // Bar (2, 2, 50, 17); first gap at x = 10..11, next at 19..20.
    DrawPanelGauge(bitmap.Canvas(), TRect{0, 0, 102, 20}, 50, s);
    TCanvas* c = bitmap.Canvas();
    // The first block covers x = 2..9 and the second starts at 12. Gaps are two pixels wide and
    // begin nine pixels apart, at 10 and then at 19.
    EXPECT_EQ(c->Pixels(9, 8), 0x00FF00);
    EXPECT_EQ(c->Pixels(10, 8), 0x808080);
    EXPECT_EQ(c->Pixels(11, 8), 0x808080);
    EXPECT_EQ(c->Pixels(12, 8), 0x00FF00);
    EXPECT_EQ(c->Pixels(19, 8), 0x808080);
}

TEST_F(StatusBarGaugeDrawing, StackedFullFillsExactlyW)
{
    // When stacked, the bar is split into stretches that keep their own level colours, instead of
    // taking one colour from the percentage. The limits 70 and 90 are the defaults of the
    // settings, as the fixture sets none.
    s.Stacked = true;
    s.Level1Color = s.Level1ColorTo = 0x00FFFF;
    s.Level2Color = s.Level2ColorTo = 0xFF0000;
    DrawPanelGauge(bitmap.Canvas(), TRect{0, 0, 102, 20}, 100, s);
    TCanvas* c = bitmap.Canvas();
    EXPECT_EQ(c->Pixels(1, 5), 0x00FF00);   // level 0 up to 70
    EXPECT_EQ(c->Pixels(71, 5), 0x00FFFF);  // level 1 from 71 to 90
    // The third stretch covers x = 91..100. The three add up to 70 + 20 + 10 = 100 pixels, so x =
    // 101 is background again.
    EXPECT_EQ(c->Pixels(100, 5), 0xFF0000); // level 2 ends at 1 + W
    EXPECT_EQ(c->Pixels(101, 5), 0x808080);
}

} // namespace
