#pragma once
// The toolbar library's colour conversion for GDI+ drawing, shared by the glow button and
// the toolbar painters.
//
// Error model: none (pure function). Thread-safety: any thread.
#include "platform/gdiplus/GdiTypes.h"

#include <cstdint>

// The GDI+ ARGB colour of a TColor: the colour through ColorToRGB (system colours
// resolved), alpha 255, the TColor's low byte (red) in bits 16-23, its third byte (blue) in
// bits 0-7, green unchanged in bits 8-15. clNone ($1FFFFFFF) gives $FFFFFFFF.
std::uint32_t GdipColorFromTColor(TColor Color);
