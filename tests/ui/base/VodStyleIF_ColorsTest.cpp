// Colour tones and the HSV colour routines.
#include "ui/base/VodStyleIF.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

TEST(VodStyleIFColorsTest, DarkenScalesEachChannel)
{
    struct Case {
        TColor Color;
        int Percent;
        TColor Expected;
    };
    const Case cases[] = {
        {0xFF8040, 20, 0xCC6633},
        {0x123456, 0, 0x123456},
        {clHighlight, 0, 0xD77800},  // a system colour resolves to its RGB value first
        {0x808080, -100, 0xFFFFFF},  // a negative percentage brightens, limited to 255
        {0x0A0A0A, 50, 0x050505},    // 5.0 exactly
        {0x050505, 50, 0x020202},    // 2.5 rounds half to even
        {0x070707, 50, 0x040404},    // 3.5 rounds half to even
        // Percentages above 100 keep channels at 0 instead of going negative.
        {0xFF8040, 150, 0x000000},
        {0xFFFFFF, 250, 0x000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DarkenColorByPercent(c.Color, c.Percent), c.Expected)
            << std::hex << c.Color << " by " << std::dec << c.Percent;
}

TEST(VodStyleIFColorsTest, AdjustBrightnessChangesValueOrSaturation)
{
    struct Case {
        TColor Color;
        int Percent;
        TColor Expected;
    };
    const Case cases[] = {
        {0x0000FF, -20, 0x3333FF}, // full value: only the saturation drops
        {0x000080, -10, 0x000073}, // value 128 -> 115.2
        {0x000080, 300, 0x0000FF}, // value limited to 255
        {0x808080, -50, 0x404040}, // grey: value only, stays grey
        {0xFFFFFF, -20, 0xFFFFFF}, // white has no saturation to change
        // The saturation stays at most 1: a saturated colour at full value keeps its
        // channels instead of wrapping round below 0.
        {0x0000FF, 20, 0x0000FF},
        {0x8080FF, 150, 0x0000FF},
        // The value stays at least 0.
        {0x000080, -300, 0x000000},
        // The saturation stays at least 0: at full value the colour turns white.
        {0x0000FF, -150, 0xFFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdjustColorBrightness(c.Color, c.Percent), c.Expected)
            << std::hex << c.Color << " by " << std::dec << c.Percent;
}

TEST(VodStyleIFColorsTest, HsvConversionsRoundTrip)
{
    double h = 0;
    double s = 0;
    double v = 0;
    RGBToHSV(255, 128, 0, h, s, v);
    EXPECT_NEAR(h, 60.0 * 128 / 255, 1e-9);
    EXPECT_DOUBLE_EQ(s, 1.0);
    EXPECT_DOUBLE_EQ(v, 255.0);

    RGBToHSV(0, 0, 255, h, s, v);
    EXPECT_DOUBLE_EQ(h, 240.0);
    RGBToHSV(255, 0, 128, h, s, v); // negative hue wraps
    EXPECT_NEAR(h, 360 - 60.0 * 128 / 255, 1e-9);

    for (const auto& rgb : {std::array<double, 3>{12, 200, 77}, {250, 3, 99}, {40, 40, 200}, {1, 2, 3}}) {
        RGBToHSV(rgb[0], rgb[1], rgb[2], h, s, v);
        double r = -1;
        double g = -1;
        double b = -1;
        HSVtoRGB(h, s, v, r, g, b);
        EXPECT_NEAR(r, rgb[0], 1e-9);
        EXPECT_NEAR(g, rgb[1], 1e-9);
        EXPECT_NEAR(b, rgb[2], 1e-9);
    }
}

TEST(VodStyleIFColorsTest, GreyHasNoHue)
{
    double h = 0;
    double s = 1;
    double v = 0;
    RGBToHSV(90, 90, 90, h, s, v);
    EXPECT_TRUE(std::isnan(h));
    EXPECT_EQ(s, 0.0);
    double r = 0;
    double g = 0;
    double b = 0;
    HSVtoRGB(h, s, v, r, g, b);
    EXPECT_EQ(r, 90.0);
    EXPECT_EQ(g, 90.0);
    EXPECT_EQ(b, 90.0);
    try {
        HSVtoRGB(30, 0, 90, r, g, b);
        FAIL() << "a grey with a hue must raise";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "HSVtoRGB: S = 0 and H has a value");
    }
}

TEST(VodStyleIFColorsTest, ToneSets)
{
    EXPECT_TRUE(ColorTonesUnset(ClearColorTones()));
    EXPECT_FALSE(ColorTonesUnset(SystemColorTones()));
    const TColorTones clear = ClearColorTones();
    EXPECT_EQ(clear.Disabled.TextColor, clNone);

    const TColorTones system = SystemColorTones();
    EXPECT_EQ(system.Background, (TColorTone{clWindow, clHighlight, clWindowText}));
    EXPECT_EQ(system.Selected, (TColorTone{clHighlight, clHighlight, clHighlightText}));
    EXPECT_EQ(system.Disabled, (TColorTone{clWindow, 0xC0C0C0, 0xC0C0C0}));

    // Hover of an accent: each channel times 0.8, rounded half to even.
    auto darken20 = [](int channel) { return int(std::nearbyint(channel * 80 / 100.0)); };
    const TColor accent = 0xD77800;
    const TColor hover = darken20(0x00) + darken20(0x78) * 256 + darken20(0xD7) * 65536;

    const TColorTones light = TonesFromColor(true, accent, 0x123456);
    EXPECT_EQ(light.Background, (TColorTone{0xFFFFFF, accent, 0x000000}));
    EXPECT_EQ(light.Foreground, (TColorTone{0xC0C0C0, 0xC0C0C0, 0x000000}));
    EXPECT_EQ(light.Selected, (TColorTone{accent, accent, 0xFFFFFF}));
    EXPECT_EQ(light.Hover, (TColorTone{hover, hover, 0xFFFFFF}));
    EXPECT_EQ(light.Disabled, (TColorTone{0xC0C0C0, 0x808080, 0x808080}));

    const TColorTones dark = TonesFromColor(false, accent, 0);
    EXPECT_EQ(dark.Background, (TColorTone{0x000000, accent, 0xFFFFFF}));

    TColorTones tones = light;
    VclStyleColorTones(tones); // the default "Windows" style leaves them alone
    EXPECT_EQ(tones, light);
}

} // namespace
