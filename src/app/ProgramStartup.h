#pragma once
// The program's start-up and finalisation of every library, in the order the units start:
// main calls InitializeProgram once the Qt application object exists and before the main
// window is made, and FinalizeProgram after the windows are gone, before the Qt
// application object goes. The end-to-end tests use the same pair.
//
// Thread-safety: UI thread only.

void InitializeProgram();
void FinalizeProgram();

// Before the Qt application object exists: unless the user set FONTCONFIG_FILE, points it at
// the program's font configuration (the system's, plus the Windows faces the program names
// mapped onto DejaVu), written to the program's temporary folder.
void UseProgramFontConfiguration();
