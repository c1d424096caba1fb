#pragma once
// Registration of the styled UI library's picture classes: the SVG bitmap, the plain and
// scaled bitmaps, the GDI+ and HTML pictures, the picture container and the rich hint
// information, with their published properties in the property registry, and the GDI+ and
// HTML pictures with the picture class so a TPicture can hold copies of them.
//
// Called once at start-up after the platform's registrations; a second call does nothing.
// UI thread only.
void RegisterUiBasePictureClasses();
