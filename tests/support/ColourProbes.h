#pragma once
// Colour probes on pictures: a pixel near a system colour value, and how many pixels of a
// picture are near one (what a test asks of a gradient or a frame it cannot place exactly).
#include "platform/gdi/Graphics.h"

#include <QImage>
#include <QRgb>

#include <cstdlib>

// Whether pixel lies within tolerance per channel of colour (after system-colour resolution).
inline bool NearColour(QRgb pixel, TColor colour, int tolerance = 2)
{
    const TColor rgb = ColorToRGB(colour);
    return std::abs(qRed(pixel) - int(rgb & 0xFF)) <= tolerance
        && std::abs(qGreen(pixel) - int((rgb >> 8) & 0xFF)) <= tolerance
        && std::abs(qBlue(pixel) - int((rgb >> 16) & 0xFF)) <= tolerance;
}

// The number of pixels of image within tolerance of colour; 0 for clNone.
inline int CountNearColour(const QImage& image, TColor colour, int tolerance = 2)
{
    if (colour == clNone)
        return 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += NearColour(image.pixel(x, y), colour, tolerance) ? 1 : 0;
    return count;
}
