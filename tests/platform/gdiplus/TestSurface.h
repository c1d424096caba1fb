#pragma once
// A device-context stand-in for the facade's tests: a QImage with an origin and a clip.
#include "platform/gdiplus/GdiSurface.h"

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <optional>

struct TestSurface : GdiSurface {
    TestSurface(int width, int height, QRgb fill = 0) : Image(width, height, QImage::Format_ARGB32_Premultiplied)
    {
        Image.fill(fill);
    }
    QImage* SurfaceImage() override { return &Image; }
    QPoint SurfaceOrigin() const override { return Origin; }
    bool SurfaceClip(QRegion& clip) const override
    {
        if (Clip)
            clip = *Clip;
        return Clip.has_value();
    }

    // The pixels that differ from value, as a region.
    QRegion Covered(QRgb value = 0) const
    {
        QRegion covered;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                if (Image.pixel(x, y) != value)
                    covered += QRect(x, y, 1, 1);
        return covered;
    }

    QImage Image;
    QPoint Origin;
    std::optional<QRegion> Clip;
};
