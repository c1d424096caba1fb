#pragma once
// What the main window's own styled controls look like, for probes on a picture of the
// window: an offscreen grab or the X server's screen with the real program. Places are
// given in the page that holds the control, so one table serves both.
#include "platform/gdi/Graphics.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdlib>
#include <optional>
#include <string>

// The window's pages, in tab order.
enum MainWindowPage { ScanPage, TerminalPage, SettingsPage, FirmwarePage, InfoPage };

struct GlassButtonLook {
    const char* name;
    MainWindowPage page;
    QRect bounds; // in its page
    TColor tint;
    TColor glow;
    bool curved;
};

inline const GlassButtonLook GlassButtonLooks[] = {
    {"btnScan", ScanPage, QRect(8, 8, 100, 38), 0xFFD8B0, 0x80FFFF, false},
    // The terminal page's buttons sit in their group boxes at (4, 4) and (228, 4).
    {"VodGlassButton1", TerminalPage, QRect(14, 230, 194, 38), 0x00FF80, clYellow, false},
    {"VodGlassButton2", TerminalPage, QRect(238, 120, 194, 38), 0xFFAEFF, 0xFF80FF, false},
    {"VodGlassButton3", InfoPage, QRect(312, 24, 128, 44), 0xFFFF80, 0x80FFFF, true},
    {"VodGlassButton4", InfoPage, QRect(312, 76, 128, 44), 0x80FF80, clYellow, true},
    {"VodGlassButton5", InfoPage, QRect(312, 128, 128, 44), 0x80FFFF, 0xFF80FF, true},
};

// The two binary register boxes, in the terminal page.
struct BinaryBoxLook {
    const char* name;
    QRect bounds;
};
inline const BinaryBoxLook BinaryBoxLooks[] = {
    {"edBIN", QRect(78, 155, 130, 22)},
    {"edReadBIN", QRect(282, 256, 150, 22)},
};

// The scan bar in the scan page.
inline const QRect ScanBarBounds(120, 28, 316, 18);
constexpr TColor BarColour = 0xFFD8B0;

inline QRgb RgbOf(TColor colour)
{
    return qRgb(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// The glass body over what lies behind it: the tint at alpha 127.
inline QRgb GlassBody(TColor tint, QRgb behind)
{
    const QRgb t = RgbOf(tint);
    auto mix = [](int top, int below) { return (top * 127 + below * 128 + 127) / 255; };
    return qRgb(mix(qRed(t), qRed(behind)), mix(qGreen(t), qGreen(behind)), mix(qBlue(t), qBlue(behind)));
}

inline bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

inline std::string RgbText(QRgb colour)
{
    return QStringLiteral("#%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0')).toStdString();
}

// Points of a button of size: the body below the caption and the shine; the left end at
// mid-height (body on a rectangular button, outside the inward bulge of a curved one); and
// what lies behind the button, just left of it.
inline QPoint BodyPoint(QSize size) { return {size.width() / 2, size.height() - 7}; }
inline QPoint LeftEndPoint(QSize size) { return {4, size.height() / 2 + 2}; }
inline QPoint BehindPoint(QSize size) { return {-3, size.height() - 7}; }

// What is wrong with the glass button of look in image, whose page starts at pageOrigin;
// empty when its body shows its tint and its left end its shape.
inline std::string GlassButtonFault(const QImage& image, QPoint pageOrigin, const GlassButtonLook& look)
{
    const QPoint origin = pageOrigin + look.bounds.topLeft();
    const QSize size = look.bounds.size();
    const QRgb behind = image.pixel(origin + BehindPoint(size));
    const QRgb body = GlassBody(look.tint, behind);
    const QRgb seen = image.pixel(origin + BodyPoint(size));
    const QRgb end = image.pixel(origin + LeftEndPoint(size));
    std::string fault;
    if (!Near(seen, body, 4))
        fault += std::string(look.name) + ": body " + RgbText(seen) + ", expected " + RgbText(body) + "; ";
    if (!Near(end, look.curved ? behind : body, 4))
        fault += std::string(look.name) + ": left end " + RgbText(end) + ", expected " +
                 RgbText(look.curved ? behind : body) + "; ";
    return fault;
}

// How the bar of width w and height h looks at 100 %: its levels fill the columns 1 to w - 2
// of the rows 1 to h - 2; colourAt(x, y) is the expected colour there, or none where any
// colour may show. The centred position text is left out. Empty when it holds.
template <class ColourAt>
std::string BarFault(const QImage& image, QPoint origin, QSize size, ColourAt colourAt)
{
    const int w = size.width();
    const int h = size.height();
    const int textLeft = w / 2 - 26;
    const int textRight = w / 2 + 26;
    int wrong = 0;
    std::string first;
    for (int y = 1; y <= h - 2; ++y) {
        for (int x = 1; x <= w - 2; ++x) {
            if (x >= textLeft && x <= textRight)
                continue;
            const QRgb seen = image.pixel(origin + QPoint(x, y));
            const std::optional<QRgb> expected = colourAt(x, y);
            if (expected && (seen & 0xFFFFFF) != (*expected & 0xFFFFFF)) {
                if (wrong++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + RgbText(seen) +
                            ", expected " + RgbText(*expected);
            }
        }
    }
    if (wrong > 0)
        return std::to_string(wrong) + " pixels differ, first " + first;
    return {};
}

// The ink of "0000 0000" in "Courier New" at 16 pixels: the register boxes' text.
inline QRect BinaryTextInk()
{
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(16);
    return QFontMetrics(font).tightBoundingRect(QStringLiteral("0000 0000"));
}

// The bounding box of the dark pixels (black text, not the grey of a frame) inside area of
// image.
inline QRect InkIn(const QImage& image, const QRect& area)
{
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80)
                ink |= QRect(x, y, 1, 1);
        }
    return ink;
}
