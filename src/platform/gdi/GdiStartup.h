#pragma once
// Start-up and finalisation of the GDI library. main (and the test main) call
// InitializePlatformGdi on the UI thread after InitializePlatformGdiPlus (the GDI text runs
// on the GDI+ session) and FinalizePlatformGdi before FinalizePlatformGdiPlus.
//
// Start-up registers the graphics classes (fonts, pens, brushes, pictures, bitmaps) and
// the bitmap file format; finalisation lets every font's text-engine font go, so GDI+
// can shut down. Both may run more than once.
void InitializePlatformGdi();
void FinalizePlatformGdi();
