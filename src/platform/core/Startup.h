#pragma once
// Start-up and finalisation of the core library. main (and the test main) call
// InitializePlatformCore on the UI thread once the Qt application object exists, before
// any other library's start-up, and FinalizePlatformCore after every other library's
// finalisation, before the Qt application object goes.
//
// Start-up notes the UI thread, ends an earlier shutdown, makes the application object and
// registers the core classes; finalisation begins shutdown (posted calls are dropped, workers' Synchronize
// calls return) and frees the application object. Both may run more than once.

void InitializePlatformCore();
void FinalizePlatformCore();
