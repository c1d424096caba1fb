#pragma once
// The program's start-up and finalisation of every library, in the order the units start:
// main calls InitializeProgram once the Qt application object exists and before the main
// window is made, and FinalizeProgram after the windows are gone, before the Qt
// application object goes. The end-to-end tests use the same pair.
//
// Thread-safety: UI thread only.

void InitializeProgram();
void FinalizeProgram();
