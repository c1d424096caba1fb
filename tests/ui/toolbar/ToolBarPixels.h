#pragma once
// Small bitmaps for the toolbar painters' tests, and their pixels as rows of marks.
#include "platform/gdi/Graphics.h"

#include <QImage>

#include <memory>
#include <string>
#include <vector>

// A 32-bit bitmap of the given size filled with one colour, drawn on through its canvas.
inline std::unique_ptr<TBitmap> Sheet(int width, int height, TColor fill = clWhite)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(width, height);
    bitmap->Canvas()->Brush()->SetColor(fill);
    bitmap->Canvas()->FillRect(TRect {0, 0, width, height});
    return bitmap;
}

inline QRgb PixelAt(TBitmap& bitmap, int x, int y)
{
    return bitmap.Image()->pixel(x, y);
}

// The opaque pixel of a colour (system colours resolved).
inline QRgb RgbOf(TColor colour)
{
    const TColor rgb = ColorToRGB(colour);
    return qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// The picture as rows of letters: '.' for the background colour, '#' for any other.
inline std::vector<std::string> Marks(TBitmap& bitmap, QRgb background = 0xFFFFFFFF)
{
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::string row;
        for (int x = 0; x < bitmap.Width(); ++x)
            row += PixelAt(bitmap, x, y) == background ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

inline std::vector<std::string> BlankMarks(int width, int height)
{
    return std::vector<std::string>(size_t(height), std::string(size_t(width), '.'));
}
