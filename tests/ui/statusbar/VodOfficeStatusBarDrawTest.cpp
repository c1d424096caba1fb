// Status bar drawing routines: colour mixing, band gradients, path ellipsis, panel text.
#include "platform/gdi/Gdi.h"
#include "ui/statusbar/VodOfficeStatusBar.h"

#include <gtest/gtest.h>

namespace {

// Gives a test an off-screen bitmap to draw on. The canvas belongs to the bitmap, so the pointer
// from canvas() is good only while this object lives.
struct BitmapCanvas {
    TBitmap bitmap;
    explicit BitmapCanvas(int w, int h) { bitmap.SetSize(w, h); }
    TCanvas* canvas() { return bitmap.Canvas(); }
};

TEST(StatusBarDraw, MixPanelColors)
{
    // Half of 0 and half of 255 is 127.5 per channel, which rounds to 128, or 0x80.
    EXPECT_EQ(MixPanelColors(0x000000, 0xFFFFFF, 50), 0x808080);
    // 100 or more returns the first colour unresolved, 0 or less the second.
    EXPECT_EQ(MixPanelColors(clBtnFace, 0xFFFFFF, 100), clBtnFace);
    EXPECT_EQ(MixPanelColors(clBtnFace, 0xFFFFFF, 150), clBtnFace);
    EXPECT_EQ(MixPanelColors(0x000000, clBtnFace, 0), clBtnFace);
    // 80 % of $B07D56 and 20 % of white, per channel.
    // Per channel: blue 0xB0 -> Round(0.8*176+0.2*255)=192, green 0x7D -> 151, red 0x56 -> 120.
    EXPECT_EQ(MixPanelColors(0xB07D56, 0xFFFFFF, 80), 0xC09778);
}

TEST(StatusBarDraw, ColorToARGBIsOpaqueAndSwapsRedBlue)
{
    // A TColor keeps red in its lowest byte: 0x563412 is red 0x12, green 0x34, blue 0x56. ARGB has
    // red above green and blue, and the alpha byte is set to 0xFF.
    EXPECT_EQ(ColorToARGB(0x563412), 0xFF123456u);
}

TEST(StatusBarDraw, BandGradientWithZeroStepsDrawsOneBandInTheFromColour)
{
    BitmapCanvas b(10, 10);
    DrawBandGradient(b.canvas(), 0x0000FF, 0xFF0000, false, TRect{0, 0, 10, 10}, 0);
    // Both the first and the last row are read, so a blend towards the second colour would show up
    // at row 9.
    EXPECT_EQ(b.canvas()->Pixels(5, 0), 0x0000FF);
    EXPECT_EQ(b.canvas()->Pixels(5, 9), 0x0000FF);
}

TEST(StatusBarDraw, BandGradientLastBandStopsOneStepShort)
{
    BitmapCanvas b(4, 4);
    // Four one-pixel bands: red Round(i * 255 / 4) = 0, 64, 128, 191 (never 255).
    DrawBandGradient(b.canvas(), 0x000000, 0x0000FF, true, TRect{0, 0, 4, 4}, 4);
    EXPECT_EQ(b.canvas()->Pixels(0, 2), 0x000000);
    // The bands run from left to right, so x picks the band. The last one has i = 3: 3 * 255 / 4 =
    // 191.25, rounded to 191, or 0xBF.
    EXPECT_EQ(b.canvas()->Pixels(3, 2), 0x0000BF);
}

TEST(StatusBarDraw, VistaGradientMirrorHalvesAndBorder)
{
    BitmapCanvas b(20, 20);
    // The green ground makes untouched pixels recognisable.
    FillSolidRect(b.canvas(), TRect{0, 0, 20, 20}, 0x00FF00);
    // Each half gets the same start and end colour, so its pixels can be compared exactly, without
    // a blend.
    DrawVistaGradient(b.canvas(), TRect{0, 0, 20, 20}, 0x111111, 0x111111, 0x222222, 0x222222, 0x0000FF);
    EXPECT_EQ(b.canvas()->Pixels(0, 0), 0x0000FF);  // frame
    EXPECT_EQ(b.canvas()->Pixels(19, 19), 0x0000FF);
    EXPECT_EQ(b.canvas()->Pixels(5, 5), 0x111111);  // upper half
    EXPECT_EQ(b.canvas()->Pixels(5, 15), 0x222222); // lower half
    // Color clNone paints nothing but the border.
    FillSolidRect(b.canvas(), TRect{0, 0, 20, 20}, 0x00FF00);
    DrawVistaGradient(b.canvas(), TRect{0, 0, 20, 20}, clNone, 0, 0, 0, clNone);
    EXPECT_EQ(b.canvas()->Pixels(5, 5), 0x00FF00);
}

TEST(StatusBarDraw, ShortenPathStepWalksDirectories)
{
    QString p = QStringLiteral("\\a\\b\\c\\");
    const char* expected[] = {"\\...\\b\\c\\", "\\...\\c\\", "\\...\\"};
    for (const char* e : expected) {
        // The string is shortened in place, so each pass starts from the result of the one before.
        ShortenPathStep(p);
        EXPECT_EQ(p, QString::fromLatin1(e));
    }
    QString root = QStringLiteral("\\");
    // A lone root has no directory left to give up and becomes empty.
    ShortenPathStep(root);
    EXPECT_TRUE(root.isEmpty());
}

TEST(StatusBarDraw, PathEllipsisStopsAtFirstFittingForm)
{
    BitmapCanvas b(10, 10);
    TCanvas* c = b.canvas();
    const QString path = QStringLiteral("C:\\first\\second\\name.txt");
    const QString forms[] = {path, QStringLiteral("C:\\...\\second\\name.txt"), QStringLiteral("C:\\...\\name.txt"),
                             QStringLiteral("...\\name.txt"), QStringLiteral("name.txt")};
    // The width offered is exactly that of the expected form, so an exact fit must count as
    // fitting while the longer forms before it must be rejected.
    for (const QString& form : forms)
        EXPECT_EQ(PathEllipsis(path, c, c->TextWidth(form)), form);
    // Even the bare name too wide: the bare name.
    EXPECT_EQ(PathEllipsis(path, c, 1), QStringLiteral("name.txt"));
}

TEST(StatusBarDraw, PanelTextMeasuresAndEmptyTextDoesNothing)
{
    BitmapCanvas b(200, 30);
    TCanvas* c = b.canvas();
    TFont font;
    // Starts out non-empty, so that the reset by the call with empty text can be seen.
    TRect measured{1, 1, 1, 1};
    DrawPanelText(c, taLeftJustify, DT_SINGLELINE, TRect{0, 0, 200, 30}, QString(), &font, true, false, aaNone,
                  true, measured);
    EXPECT_EQ(measured, TRect{});
    DrawPanelText(c, taLeftJustify, DT_SINGLELINE, TRect{0, 0, 200, 30}, QStringLiteral("NUM"), &font, true, false,
                  aaNone, true, measured);
    EXPECT_EQ(measured.Width(), c->TextWidth(QStringLiteral("NUM")));
    DrawPanelText(c, taLeftJustify, DT_SINGLELINE, TRect{0, 0, 200, 30}, QStringLiteral("NUM"), &font, true, false,
                  aaClearType, true, measured);
    EXPECT_GT(measured.Width(), 0);
}

} // namespace
