#pragma once
// AEBXPVS: the second theme loader: the visual-styles library loaded again at start-up into
// a table of its own (no lock, no count).
//
// Linux has no visual-styles library: the table stays unbound.
//
// Error model: a library lacking one of the 45 table functions raises EAssertionFailed
// "Assertion failure (AEBXPVS, line <n>)" out of LoadThemeApiTable.
//
// Thread-safety: start-up and exit run on the UI thread.
#include "ui/base/VodTBXPVS.h"

// Loads "UXTHEME.DLL" (a handle below 32 is a failure) and binds the 45 functions into this
// unit's table; nothing when already loaded.
void LoadThemeApiTable();
// Frees the library when loaded.
void FreeThemeApiTable();
bool ThemeApiTableLoaded();
const TThemeFunctionTable& ThemeApiTable();

void InitializeAEBXPVS();
void FinalizeAEBXPVS();
