// The GDI+ colour of a TColor: red and blue swapped into ARGB order, alpha 255, system
// colours resolved first.
#include "ui/base/VodGdipColor.h"

#include <gtest/gtest.h>

TEST(VodGdipColor, MovesRedAndBlueAndSetsFullAlpha)
{
    struct Case {
        TColor Color;
        std::uint32_t Expected;
    };
    const Case cases[] = {
        {0x000000, 0xFF000000u}, {0x0000FF, 0xFFFF0000u}, {0x00FF00, 0xFF00FF00u}, {0xFF0000, 0xFF0000FFu},
        {0xF5D8CA, 0xFFCAD8F5u}, {0xFFFFFF, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GdipColorFromTColor(c.Color), c.Expected) << std::hex << c.Color;
}

TEST(VodGdipColor, ResolvesSystemColoursFirst)
{
    const std::uint32_t rgb = std::uint32_t(ColorToRGB(clBtnFace));
    const std::uint32_t expected = 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    EXPECT_EQ(GdipColorFromTColor(clBtnFace), expected);
}
