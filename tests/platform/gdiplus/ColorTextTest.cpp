// The class library's colour texts: identifiers of the colour map, else "$" hexadecimal.
#include "platform/gdiplus/GdiTypes.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

// One pair serves both directions: the writing test goes from Color to Text, the reading test from
// Text to Color.
struct ColorTextCase {
    TColor Color;
    const char* Text;
};

TEST(ColorText, WritesTheFirstIdentifierOfTheValueElseEightHexDigits)
{
    // Plain colours are laid out as blue, green, red from the high byte down, so 0xFF0000 is blue.
    // System colours have 0xFF in the top byte and their index in the low one. Those constants
    // exceed a signed 32-bit integer, and braces reject the narrowing without the cast.
    const ColorTextCase cases[] = {
        {0x000000, "clBlack"},
        {0xFF0000, "clBlue"},
        {0xC0C0C0, "clSilver"},
        {0xFFFFFF, "clWhite"},
        {0xA4A0A0, "clMedGray"},
        {TColor(0xFF00000F), "clBtnFace"},
        {TColor(0xFF000010), "clBtnShadow"},
        {TColor(0xFF00001E), "clMenuBar"},
        {0x1FFFFFFF, "clNone"},
        {0x20000000, "clDefault"},
        {TColor(0xFF000015), "cl3DDkShadow"},
        {TColor(0xFF000008), "clWindowText"},
        {0xD2BDB6, "$00D2BDB6"},
        {0x00000001, "$00000001"},
        // System colour 25 has no identifier.
        {TColor(0xFF000019), "$FF000019"},
    };
    for (const ColorTextCase& c : cases)
        EXPECT_EQ(ColorToString(c.Color), QString::fromLatin1(c.Text)) << c.Text;
}

TEST(ColorText, ReadsIdentifiersInAnyCaseAndDecimalOrDollarHex)
{
    // Several texts may give one value: 16711680 is 255 * 65536, the same as $FF0000. Hexadecimal
    // input may be lower case and shorter than the eight digits that ColorToString writes.
    const ColorTextCase cases[] = {
        {0xFF0000, "clBlue"},
        {0xFF0000, "CLBLUE"},
        {0xFF0000, "$00FF0000"},
        {0xFF0000, "16711680"},
        {0xFF0000, "$ff0000"},
        {TColor(0xFF00000F), "clbtnface"},
        {0x1FFFFFFF, "clNone"},
        {0xD2BDB6, "$00D2BDB6"},
        {TColor(0xFF000019), "$FF000019"},
        {-1, "-1"},
        {0xC0DCC0, "clMoneyGreen"},
    };
    for (const ColorTextCase& c : cases)
        EXPECT_EQ(StringToColor(QString::fromLatin1(c.Text)), c.Color) << c.Text;
}

TEST(ColorText, EveryIdentifierReadsBackAsItsValue)
{
    // Only the first identifier of a value can be listed here: ColorToString would turn a later
    // one with the same value into the first, and the round trip would fail.
    const char* identifiers[] = {"clBlack", "clMaroon", "clGreen", "clOlive", "clNavy", "clPurple", "clTeal", "clGray",
        "clSilver", "clRed", "clLime", "clYellow", "clBlue", "clFuchsia", "clAqua", "clWhite", "clMoneyGreen",
        "clSkyBlue", "clCream", "clMedGray", "clActiveBorder", "clActiveCaption", "clAppWorkSpace", "clBackground",
        "clBtnFace", "clBtnHighlight", "clBtnShadow", "clBtnText", "clCaptionText", "clDefault",
        "clGradientActiveCaption", "clGradientInactiveCaption", "clGrayText", "clHighlight", "clHighlightText",
        "clHotLight", "clInactiveBorder", "clInactiveCaption", "clInactiveCaptionText", "clInfoBk", "clInfoText",
        "clMenu", "clMenuBar", "clMenuHighlight", "clMenuText", "clNone", "clScrollBar", "cl3DDkShadow", "cl3DLight",
        "clWindow", "clWindowFrame", "clWindowText"};
    // The count guards against a name being dropped from the list unnoticed; it must change along
    // with the list.
    EXPECT_EQ(std::size(identifiers), 52u);
    for (const char* identifier : identifiers) {
        const TColor color = StringToColor(QString::fromLatin1(identifier));
        EXPECT_EQ(ColorToString(color), QString::fromLatin1(identifier));
    }
}

TEST(ColorText, OtherTextRaisesAConversionError)
{
    // Among these are an unknown name, a name without its "cl" prefix, a "$" without digits, a
    // number with a trailing letter, and $1FFFFFFFF, which needs 33 bits and must be refused, not
    // cut down to 32.
    for (const char* text : {"", "clBlau", "blue", "$", "12x", "$1FFFFFFFF"})
        EXPECT_THROW(StringToColor(QString::fromLatin1(text)), EConvertError) << text;
}

} // namespace
