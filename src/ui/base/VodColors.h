#pragma once
// Colour values of the styled UI library. The platform now defines TColor, clNone and the
// system colours with their resolution (platform/gdiplus/GdiTypes.h); this header forwards
// to it for code that still includes it, and will go once nothing does.
//
// Thread-safety: constants and pure functions; any thread.
#include "platform/gdiplus/GdiTypes.h"

// The RGB value of a colour: a system colour becomes its Windows default, anything else is
// returned unchanged (clNone included). The same as the platform's ColorToRGB.
inline TColor VodColorToRGB(TColor color)
{
    return ColorToRGB(color);
}
