#pragma once
// The GDI+ calls that take or give GDI objects (device contexts, bitmaps, icons, regions and
// fonts), with the flat interface's signatures, over the GDI layer's own objects. Both GDI+
// layers use them: the static object layer calls them by name, the run-time binding puts
// them into its entry-point table in place of libgdiplus's own, which would treat our
// handles as its own objects.
//
// Conversions:
//  - A device context becomes a graphics over its pixels (CreateGraphicsFromSurface).
//  - A bitmap handle's pixels are copied into a new GDI+ bitmap, opaque (GDI+ ignores a
//    device bitmap's alpha byte); an icon is a bitmap handle whose alpha is the icon's mask,
//    so its alpha is kept. The reverse conversions make new GDI bitmaps the caller deletes.
//  - Regions go through their pixel sets.
//  - A font from a device context or a LOGFONT is made as the GDI layer's text engine makes
//    it (the same face substitution and pixel size), so GDI and GDI+ text agree.
//
// Error model: GpStatus results as in the flat interface; a null or stale handle gives
// InvalidParameter. Thread-safety: UI thread only.
#include "platform/gdi/Gdi.h"
#include "platform/gdiplus/GdiPlusFlat.h"
#include "platform/gdiplus/GdiText.h"

// An icon handle is a bitmap object whose alpha is the icon's mask.
using HICON = HGDIOBJ;

namespace GdiPlus {

GpStatus CreateGraphicsFromHDC(HDC dc, GpGraphics** graphics);
// The device handle is ignored: every device context here draws on its own pixels.
GpStatus CreateGraphicsFromHDC2(HDC dc, void* device, GpGraphics** graphics);
// True when the graphics was made from this device context and the context still has the
// pixels, clip and origin it had then (see IsSurfaceGraphicsCurrent).
bool IsGraphicsCurrentOnHDC(GpGraphics* graphics, HDC dc);
// The device context of a graphics made from one (flushed first), and its release.
GpStatus GetGraphicsDC(GpGraphics* graphics, HDC* dc);
GpStatus ReleaseGraphicsDC(GpGraphics* graphics, HDC dc);
GpStatus SetClipHrgn(GpGraphics* graphics, HRGN region, GpCombineMode mode);

GpStatus CreateBitmapFromHBITMAP(HBITMAP bitmap, void* palette, GpBitmap** result);
GpStatus CreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* result, ARGB background);
GpStatus CreateBitmapFromHICON(HICON icon, GpBitmap** result);
GpStatus CreateHICONFromBitmap(GpBitmap* bitmap, HICON* result);

GpStatus CreateRegionFromHrgn(HRGN region, GpRegion** result);
// A new GDI region of the region's pixels; the caller deletes it.
GpStatus GetRegionHrgn(GpRegion* region, GpGraphics* graphics, HRGN* result);

// The text engine's request for a GDI font.
GdiFontRequest FontRequestOf(const LOGFONT& font);
// The font selected in the device context.
GpStatus CreateFontFromDC(HDC dc, GpFont** font);
// The font of a LOGFONT (the device context only for a null logFont: its selected font).
GpStatus CreateFontFromLogfont(HDC dc, const LOGFONT* logFont, GpFont** font);
// The LOGFONT of a font: face, character height in pixels (negative), weight and styles.
GpStatus GetLogFont(GpFont* font, GpGraphics* graphics, LOGFONT* logFont);

} // namespace GdiPlus
