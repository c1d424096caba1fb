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
void InitializePlatformGdiPlus();
void FinalizePlatformGdiPlus();
