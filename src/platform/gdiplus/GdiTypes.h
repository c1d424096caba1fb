#pragma once
// Value types of the Windows drawing interfaces that the GDI+ facade, the GDI layer and the
// controls share: colours with the system-colour table, points and rectangles. They sit in
// the lowest drawing library so every layer above uses the same definitions.
//
// Colours are TColor values: $00BBGGRR for a plain colour (red in the low byte); a value
// $FF0000nn names system colour nn; clNone ($1FFFFFFF) and clDefault ($20000000) are
// markers. System colours resolve through a fixed table of the Windows defaults, so
// drawing and tests are the same on every machine.
//
// Thread-safety: everything here is plain data or a pure function.
#include <QString>
#include <cstdint>

using TColor = std::int32_t;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// System colours: $FF000000 or the colour index.
inline constexpr TColor SystemColorBase = TColor(0xFF000000);
inline constexpr TColor clScrollBar = SystemColorBase | 0;
inline constexpr TColor clBackground = SystemColorBase | 1;
inline constexpr TColor clActiveCaption = SystemColorBase | 2;
inline constexpr TColor clInactiveCaption = SystemColorBase | 3;
inline constexpr TColor clMenu = SystemColorBase | 4;
inline constexpr TColor clWindow = SystemColorBase | 5;
inline constexpr TColor clWindowFrame = SystemColorBase | 6;
inline constexpr TColor clMenuText = SystemColorBase | 7;
inline constexpr TColor clWindowText = SystemColorBase | 8;
inline constexpr TColor clCaptionText = SystemColorBase | 9;
inline constexpr TColor clActiveBorder = SystemColorBase | 10;
inline constexpr TColor clInactiveBorder = SystemColorBase | 11;
inline constexpr TColor clAppWorkSpace = SystemColorBase | 12;
inline constexpr TColor clHighlight = SystemColorBase | 13;
inline constexpr TColor clHighlightText = SystemColorBase | 14;
inline constexpr TColor clBtnFace = SystemColorBase | 15;
inline constexpr TColor clBtnShadow = SystemColorBase | 16;
inline constexpr TColor clGrayText = SystemColorBase | 17;
inline constexpr TColor clBtnText = SystemColorBase | 18;
inline constexpr TColor clInactiveCaptionText = SystemColorBase | 19;
inline constexpr TColor clBtnHighlight = SystemColorBase | 20;
inline constexpr TColor cl3DDkShadow = SystemColorBase | 21;
inline constexpr TColor cl3DLight = SystemColorBase | 22;
inline constexpr TColor clInfoText = SystemColorBase | 23;
inline constexpr TColor clInfoBk = SystemColorBase | 24;
inline constexpr TColor clHotLight = SystemColorBase | 26;
inline constexpr TColor clGradientActiveCaption = SystemColorBase | 27;
inline constexpr TColor clGradientInactiveCaption = SystemColorBase | 28;
inline constexpr TColor clMenuHighlight = SystemColorBase | 29;
inline constexpr TColor clMenuBar = SystemColorBase | 30;

// The $00BBGGRR value of system colour index (GetSysColor); 0 for an unknown index.
TColor GetSysColor(int index);

// The class library's ColorToRGB: a system colour (a negative TColor) becomes its value from
// the table; every other value, clNone included, is returned unchanged.
TColor ColorToRGB(TColor color);

// The class library's colour texts. A colour with an identifier of the colour map (the 16
// basic colours, clMoneyGreen, clSkyBlue, clCream, clMedGray, the system colours, clDefault
// and clNone; the first identifier of equal value wins) is written as that identifier, any
// other as "$" and eight upper-case hexadecimal digits ($00D2BDB6).
QString ColorToString(TColor color);
// Reads an identifier of the colour map in any case, else an integer in decimal or "$"
// hexadecimal (StrToInt's forms). Raises EConvertError for any other text, "" included.
TColor StringToColor(const QString& text);
// The identifier lookups behind both: false when the colour or the text has none.
bool ColorToIdent(TColor color, QString& ident);
bool IdentToColor(const QString& ident, TColor& color);

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// A rectangle with Windows' edges: Right and Bottom lie just outside it.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};
