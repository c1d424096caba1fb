// The GDI drawing context on 32-bit bitmaps: exact pixels of outlines, band gradients,
// rounded fills, text placement and the special pen.
#include "ui/base/VodGraphics.General.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Every test starts from a white 40 x 40 bitmap and draws through the context of one canvas. What
// was drawn is judged by comparing pixels with that white ground, so a test that resizes the
// bitmap must paint the ground again.
class VodGraphicsGeneralTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeVodGraphicsTypes();
        bitmap.SetPixelFormat(pf32bit);
        bitmap.SetSize(40, 40);
        bitmap.Canvas()->Brush()->SetColor(clWhite);
        bitmap.Canvas()->FillRect(TRect{0, 0, 40, 40});
        canvas = std::make_unique<TVodGraphics>(bitmap.Canvas(), false);
        canvas->Stroke()->SetColor(clBlack);
        canvas->Font()->SetColor(clBlack);
        context = canvas->Context();
    }
    TColor Pixel(int x, int y) { return bitmap.Canvas()->Pixels(x, y); }
    // The comparison is exact: a pixel only slightly off white counts as ink.
    bool Ink(int x, int y) { return Pixel(x, y) != clWhite; }
    // The first row / column from the top-left that holds ink inside the box, -1 when none.
    int FirstInkRow(const TRect& box)
    {
        // Rows are the outer loop, so the first hit gives the topmost inked row, whatever its
        // column.
        for (int y = box.Top; y < box.Bottom; ++y)
            for (int x = box.Left; x < box.Right; ++x)
                if (Ink(x, y))
                    return y;
        return -1;
    }

    TBitmap bitmap;
    std::unique_ptr<TVodGraphics> canvas;
    TVodGraphicsContext* context = nullptr;
};

TEST_F(VodGraphicsGeneralTest, RightSideAloneIsTheLastColumn)
{
    context->DrawRect(canvas->Stroke(), TRectF{0, 0, 10, 10}, SideBit(gsRight), gcrmShrinkAll);
    // The scan goes two pixels past the rectangle: right edge 10 puts the line on column 9, rows 0
    // to 9, and the other three sides must leave nothing.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(Ink(x, y), x == 9 && y <= 9) << x << "," << y;
}

TEST_F(VodGraphicsGeneralTest, VerticalGradientBands)
{
    canvas->Fill()->SetKind(gfkGradient);
    canvas->Fill()->SetColor(clBlack);
    canvas->Fill()->SetColorTo(0x0000FF);
    context->FillRect(canvas->Fill(), TRectF{0, 0, 5, 4}, gcrmShrinkAll);
    // Row y of 4 holds 255 * y / 4 rounded: 63.75 gives 64, 127.5 gives 128, 191.25 gives 191. The
    // end colour itself is not reached. Red is the low byte of a TColor, so the whole pixel value
    // can be compared with these numbers.
    const int reds[] = {0, 64, 128, 191};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(Pixel(x, y), reds[y]) << x << "," << y;
    // The right and bottom edges are exclusive: row 4 and column 5 stay white.
    EXPECT_EQ(Pixel(0, 4), clWhite);
    EXPECT_EQ(Pixel(5, 0), clWhite);
}

TEST_F(VodGraphicsGeneralTest, RoundedSolidFillCutsItsCornerColumns)
{
    canvas->Fill()->SetKind(gfkSolid);
    canvas->Fill()->SetColor(clRed);
    canvas->Fill()->SetOrientation(gfoHorizontal);
    context->FillRoundRect(canvas->Fill(), TRectF{0, 0, 20, 20}, 4, AllGraphicsCorners, gcrmShrinkAll);
    // Counts the white pixels at both ends of column x. The bound of 20 ends the loops on a column
    // that was not painted at all.
    auto lost = [&](int x) {
        int top = 0;
        while (top < 20 && Pixel(x, top) == clWhite)
            ++top;
        int bottom = 0;
        while (bottom < 20 && Pixel(x, 19 - bottom) == clWhite)
            ++bottom;
        EXPECT_EQ(top, bottom) << x;
        return top;
    };
    // The cut is not symmetric: the left side loses pixels in columns 0 to 2, 4 of them in column
    // 0, the right side a single one in columns 18 and 19.
    const int expected[20] = {4, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(lost(x), expected[x]) << x;
    EXPECT_EQ(Pixel(5, 10), clRed);
}

TEST_F(VodGraphicsGeneralTest, BadRectanglesDrawWithoutFault)
{
    canvas->Fill()->SetKind(gfkGradient);
    canvas->Fill()->SetColorTo(clBlue);
    // Left is greater than right here, and the next rectangle is empty. Most calls in this test
    // have no expectation of their own: they pass by returning.
    context->FillRect(canvas->Fill(), TRectF{30, 30, 10, 10}, gcrmShrinkAll);
    context->FillRect(canvas->Fill(), TRectF{5, 5, 5, 5}, gcrmShrinkAll);
    context->FillRoundRect(canvas->Fill(), TRectF{0, 0, 6, 6}, 50, AllGraphicsCorners, gcrmShrinkAll);
    canvas->Fill()->SetKind(gfkSolid);
    context->FillRoundRect(canvas->Fill(), TRectF{10, 10, 4, 4}, 50, AllGraphicsCorners, gcrmShrinkAll);
    // The strip is far wider than the bitmap, yet the visible part must be painted up to the last
    // column, 39.
    DrawGradientRect(bitmap.Canvas(), clRed, clBlue, true, 0, 0, TRect{0, 0, 100000, 1});
    EXPECT_EQ(Pixel(39, 0) != clWhite, true);
    context->DrawPath(canvas->Stroke(), nullptr, pdmPath);
    context->FillPath(canvas->Fill(), nullptr, pdmPolygon);
    context->DrawPolygon(canvas->Stroke(), {});
}

TEST_F(VodGraphicsGeneralTest, SpecialPenSetsEveryOtherPixel)
{
    context->DrawFocusRectangle(canvas->Stroke(), TRectF{2, 2, 30, 3}, clBlack, gcrmShrinkAll);
    int inked = 0;
    // The two pixels at each end are left out. The 24 between must alternate, which makes 12 inked
    // whichever pixel the pattern starts with.
    for (int x = 4; x < 28; ++x) {
        inked += Ink(x, 2) ? 1 : 0;
        EXPECT_NE(Ink(x, 2), Ink(x + 1, 2)) << x;
    }
    EXPECT_EQ(inked, 12);
}

TEST_F(VodGraphicsGeneralTest, WrappedCentredTextTallerThanItsBoxStartsAtTheTop)
{
    const QString text = QStringLiteral("one two three four five six");
    context->DrawText(text, TRectF{0, 10, 30, 20}, true, gtaLeading, gtaCenter, gttNone, 0);
    // The lower bound also fails on -1, so a text that was not drawn cannot pass. The upper bound
    // leaves room for the blank rows above the glyphs.
    EXPECT_GE(FirstInkRow(TRect{0, 0, 40, 40}), 10);
    EXPECT_LE(FirstInkRow(TRect{0, 0, 40, 40}), 16);
}

TEST_F(VodGraphicsGeneralTest, TextTurnedNinetyDegreesRunsDownFromTheTop)
{
    bitmap.SetSize(40, 120);
    bitmap.Canvas()->Brush()->SetColor(clWhite);
    bitmap.Canvas()->FillRect(TRect{0, 0, 40, 120});
    context->DrawText(QStringLiteral("MMMMMM"), TRectF{0, 0, 40, 120}, false, gtaLeading, gtaLeading, gttNone, 90);
    // Rows are scanned downwards, so top keeps the first inked row while bottom is overwritten up
    // to the last. left starts at the bitmap's width, which any inked column lowers.
    int top = -1, bottom = -1, left = 40;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 40; ++x)
            if (Ink(x, y)) {
                if (top < 0)
                    top = y;
                bottom = y;
                left = std::min(left, x);
            }
    ASSERT_GE(top, 0);
    EXPECT_LE(top, 4);
    EXPECT_GT(bottom - top, 30); // the text runs downwards
    EXPECT_GT(left, 20);         // against the right edge, reading down
}

} // namespace

namespace {

TEST_F(VodGraphicsGeneralTest, RoundedOutlineRoundsOnlyTheChosenCorners)
{
    context->DrawRoundRect(canvas->Stroke(), TRectF{0, 0, 20, 20}, 5, CornerBit(gcTopLeft) | CornerBit(gcBottomRight),
                           gcrmShrinkAll);
    // The outline runs on the rectangle's last column and row, as GDI's rounded rectangle does.
    EXPECT_FALSE(Ink(0, 0));
    EXPECT_FALSE(Ink(19, 19));
    // The two corners not chosen stay square, so their outermost pixels are inked.
    EXPECT_TRUE(Ink(19, 0));
    EXPECT_TRUE(Ink(0, 19));
    EXPECT_TRUE(Ink(10, 0));
    EXPECT_TRUE(Ink(0, 10));
    EXPECT_TRUE(Ink(19, 10));
    EXPECT_TRUE(Ink(10, 19));
    EXPECT_FALSE(Ink(20, 10));
    EXPECT_FALSE(Ink(10, 10));
}

TEST_F(VodGraphicsGeneralTest, FilledArcIsTheChordSegment)
{
    canvas->Fill()->SetColor(clRed);
    // With y growing downwards, the half turn from angle 0 passes below the centre: the fill lies
    // between the chord at row 20 and the arc's lowest point near row 30.
    context->FillArc(canvas->Fill(), TPointF{20, 20}, TPointF{10, 10}, 0, 180);
    EXPECT_EQ(Pixel(20, 25), clRed);  // below the centre: inside the lower half disc
    EXPECT_EQ(Pixel(20, 15), clWhite); // above the chord
    EXPECT_EQ(Pixel(20, 31), clWhite); // outside the arc
}

} // namespace
