// Colour conversion for GDI+ drawing.
#include "ui/base/VodGdipColor.h"

std::uint32_t GdipColorFromTColor(TColor Color)
{
    const std::uint32_t c = std::uint32_t(ColorToRGB(Color));
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
