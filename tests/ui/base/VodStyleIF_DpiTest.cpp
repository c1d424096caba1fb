// The DPI and text-scale routines at the platform's 96 pixels per inch.
#include "platform/gdi/Graphics.h"
#include "platform/gui/Forms.h"
#include "ui/base/VodStyleIF.h"

#include <gtest/gtest.h>

namespace {

TEST(VodStyleIFDpiTest, ScalesAreOneAtNinetySixPixelsPerInch)
{
    EXPECT_EQ(ScreenFontScale(nullptr, true), 1.0f);
    EXPECT_EQ(ScreenFontScale(nullptr, false), 1.0f);
    EXPECT_EQ(CanvasTextScale(nullptr, nullptr), 1.0f);

    auto* form = new TForm(nullptr);
    auto* control = new TWinControl(form);
    control->SetParent(form);
    EXPECT_EQ(ControlDPIScale(control, nullptr), 1.0f);
    EXPECT_EQ(ControlDPIScale(nullptr, nullptr), 1.0f);
    TCanvas canvas;
    HDC screen = GetDC(0);
    canvas.SetHandle(screen);
    EXPECT_EQ(ControlDPIScale(nullptr, &canvas), 1.0f);
    EXPECT_EQ(CanvasTextScale(&canvas, form), 1.0f);
    canvas.SetHandle(nullptr);
    ReleaseDC(0, screen);
    Free(form);
}

TEST(VodStyleIFDpiTest, TextHeightGrowsWithTheResolution)
{
    const int at96 = FontTextHeightAtPPI(96, 9);
    const int at192 = FontTextHeightAtPPI(192, 9);
    EXPECT_GT(at96, 0);
    // Twice the pixels per inch gives about twice the height (rounding of the font size in
    // pixels and of the line height allowed for).
    EXPECT_NEAR(at192, 2 * at96, 2);
}

TEST(VodStyleIFDpiTest, ScaleCanvasFontCopiesTheFontAtAScaledHeight)
{
    TFont font;
    font.SetName("Verdana");
    font.SetHeight(-16);
    font.SetStyle(FontStyleBit(fsBold));
    TCanvas canvas;
    const int size = ScaleCanvasFont(&canvas, &font, 1.5f);
    EXPECT_EQ(canvas.Font()->Name(), "Verdana");
    EXPECT_EQ(canvas.Font()->Style(), font.Style());
    EXPECT_EQ(canvas.Font()->Height(), -24);
    EXPECT_EQ(size, 18); // 24 pixels at 96 pixels per inch
    const int smaller = ScaleCanvasFont(&canvas, &font, 1.3f);
    EXPECT_EQ(canvas.Font()->Height(), -20); // -20.8 truncated toward zero
    EXPECT_EQ(smaller, 15);                  // 20 pixels at 96 pixels per inch
}

} // namespace
