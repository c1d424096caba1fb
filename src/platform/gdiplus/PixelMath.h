#pragma once
// Byte arithmetic on 32-bit pixels, two bytes at a time, rounding as the GDI+ engine's
// compositor and GDI's blends do: MulUn8x4 gives each byte times a / 255 rounded to the
// nearest, AddUn8x4 each byte's sum held at 255. Exact for every input.
#include <QtGlobal>

namespace PixelMath {

inline quint32 MulUn8x4(quint32 x, quint32 a)
{
    quint32 rb = (x & 0xFF00FFu) * a + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    quint32 ag = ((x >> 8) & 0xFF00FFu) * a + 0x800080u;
    ag = (ag + ((ag >> 8) & 0xFF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

inline quint32 AddUn8x4(quint32 x, quint32 y)
{
    quint32 rb = (x & 0xFF00FFu) + (y & 0xFF00FFu);
    rb = (rb | (0x1000100u - ((rb >> 8) & 0xFF00FFu))) & 0xFF00FFu;
    quint32 ag = ((x >> 8) & 0xFF00FFu) + ((y >> 8) & 0xFF00FFu);
    ag = (ag | (0x1000100u - ((ag >> 8) & 0xFF00FFu))) & 0xFF00FFu;
    return rb | (ag << 8);
}

} // namespace PixelMath
