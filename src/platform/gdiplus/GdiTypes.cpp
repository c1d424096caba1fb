/*
 * Resolves system colours to fixed values and converts colours to text and back, using two
 * constant tables. Resolving takes an index from a negative colour, looks it up in the first table
 * and swaps red and blue. The text functions scan the second table and compare values as they
 * stand, so a system colour keeps its own name instead of that of a plain colour that looks the
 * same.
 */
#include "platform/gdiplus/GdiTypes.h"

#include "platform/rtl/SysUtils.h"

#include <iterator>

namespace {

// The Windows 10 default system colours, as $RRGGBB for readability.
constexpr std::uint32_t SystemColorTable[] = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, // 0-7
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0, // 8-15
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, // 16-23
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x0078D7, 0xF0F0F0,           // 24-30
};

struct TColorIdent {
    TColor Value;
    const char* Name;
};

// The class library's colour map, in its order: the first entry of a value names it.
constexpr TColorIdent ColorIdents[] = {
    {0x000000, "clBlack"},
    {0x000080, "clMaroon"},
    {0x008000, "clGreen"},
    {0x008080, "clOlive"},
    {0x800000, "clNavy"},
    {0x800080, "clPurple"},
    {0x808000, "clTeal"},
    {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},
    {0x00FF00, "clLime"},
    {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},
    {0xFF00FF, "clFuchsia"},
    {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"},
    {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},
    {0xA4A0A0, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

} // namespace

TColor GetSysColor(int index)
{
    if (index < 0 || index >= int(std::size(SystemColorTable)))
        return 0;
    const std::uint32_t rgb = SystemColorTable[index];
    // The table holds $RRGGBB and a TColor is $BBGGRR, so red and blue change places: index 13
    // holds 0x0078D7 and comes back as 0xD77800.
    return TColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

TColor ColorToRGB(TColor color)
{
    // The sign bit marks a system colour and the low byte is its index: clWindow, 0xFF000005,
    // gives entry 5, 0xFFFFFF. An index above 30 comes back as 0, which is black.
    return color < 0 ? GetSysColor(color & 0xFF) : color;
}

// Writes ident only when it returns true.
bool ColorToIdent(TColor color, QString& ident)
{
    for (const TColorIdent& entry : ColorIdents) {
        if (entry.Value == color) {
            ident = QString::fromLatin1(entry.Name);
            return true;
        }
    }
    return false;
}

// Leaves color as it was when no name matches. The whole text has to match, so a name with spaces
// around it is not found.
bool IdentToColor(const QString& ident, TColor& color)
{
    for (const TColorIdent& entry : ColorIdents) {
        if (ident.compare(QLatin1String(entry.Name), Qt::CaseInsensitive) == 0) {
            color = entry.Value;
            return true;
        }
    }
    return false;
}

QString ColorToString(TColor color)
{
    QString ident;
    if (ColorToIdent(color, ident))
        return ident;
    // An unnamed system colour keeps its high byte: index 25 has no identifier and is written as
    // $FF000019.
    return QLatin1Char('$') + IntToHex(int(color), 8);
}

TColor StringToColor(const QString& text)
{
    // Has no initial value, so it may be read only after IdentToColor has returned true.
    TColor color;
    if (IdentToColor(text, color))
        return color;
    return TColor(StrToInt(text));
}
