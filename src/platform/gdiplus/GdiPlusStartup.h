#pragma once
// Start-up and finalisation of the GDI+ library. main (and the test main) call
// InitializePlatformGdiPlus on the UI thread after the core's start-up and before any
// drawing, and FinalizePlatformGdiPlus after every library above has finished (the GDI+ object
// layer ends its own session first).
//
// Start-up opens the platform's own GDI+ session (the GDI layer's text runs on it);
// finalisation frees the text measuring resources and ends that session. libgdiplus itself
// shuts down only once every session has ended and no font object is left. Both may run
// more than once; a second start-up without finalisation does nothing.
#include "platform/gdiplus/GdiText.h"

#include <QStringList>
#include <vector>

// InitializePlatformGdiPlus answers false when libgdiplus cannot be loaded, with the message
// for the user in error (when given); nothing may then use GDI+.
bool InitializePlatformGdiPlus(QString* error = nullptr);
void FinalizePlatformGdiPlus();

// Loads libgdiplus (GdiPlus::LoadLibrary), opens the platform's session, makes the shared
// text-engine font of each request and looks each face up in fontconfig (FontFamilyExists
// keeps the answer) on a thread of its own, while the caller goes on (building the
// application object, say): the library loading of libgdiplus and what it needs,
// fontconfig's configuration, Pango's font map and the first fonts' metrics are most of the
// cost of a window's first text, and none of it needs the caller. InitializePlatformGdiPlus
// waits for that thread; until it has returned, nothing else may use GDI+ (a call before the
// library is loaded would wait for the load). When the thread cannot be started, InitializePlatformGdiPlus does the start-up
// itself. Does nothing once the session is open or a preparation runs.
void StartPlatformGdiPlusInBackground(std::vector<GdiPlus::GdiFontRequest> fonts, QStringList faces);
