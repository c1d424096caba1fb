#include "platform/gdiplus/GdiTypes.h"

#include <iterator>

namespace {

// The Windows 10 default system colours, as $RRGGBB for readability.
constexpr std::uint32_t SystemColorTable[] = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, // 0-7
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0, // 8-15
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, // 16-23
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x0078D7, 0xF0F0F0,           // 24-30
};

} // namespace

TColor GetSysColor(int index)
{
    if (index < 0 || index >= int(std::size(SystemColorTable)))
        return 0;
    const std::uint32_t rgb = SystemColorTable[index];
    return TColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

TColor ColorToRGB(TColor color)
{
    return color < 0 ? GetSysColor(color & 0xFF) : color;
}
