#pragma once
// The program's start-up and finalisation of every library, in the order the units start:
// main calls InitializeProgram once the Qt application object exists and before the main
// window is made, and FinalizeProgram after the windows are gone, before the Qt
// application object goes. The end-to-end tests use the same pair.
//
// Thread-safety: UI thread only.

void InitializeProgram();
void FinalizeProgram();

// Called by main before the Qt application object is made: starts what the main window's
// first text needs of the text engine (the GDI+ session, the window's fonts and the faces
// the program names) on a thread of its own, which InitializeProgram waits for.
void PrepareProgramInBackground();

#include <QString>
#include <functional>
#include <vector>

// One start-up step of the program's units: its name (the unit's), what it does at start-up
// and what undoes it at finalisation (either may be empty).
struct TProgramStartupStep {
    QString Name;
    std::function<void()> Initialize;
    std::function<void()> Finalize;
};
using TProgramStartupTrace = std::function<void(const QString& AStepName)>;

// The units of the drawing foundation and the styled controls, in the order they start: the
// theme notifier, the clipboard formats, the JSON type key, the named colours, the run-time
// GDI+ binding and its session, the native canvas context, the SVG picture format, the static
// GDI+ layer, then the styled menus and the two theme loaders. InitializeProgram runs them
// after the platform's own start-up; FinalizeProgram (and the end-to-end tests) finalises them
// in reverse before the platform ends.
const std::vector<TProgramStartupStep>& ProgramStartupSteps();
// Runs the steps' start-up in order / their finalisation in reverse; trace hears each name.
void InitializeProgramSteps(const std::vector<TProgramStartupStep>& ASteps, const TProgramStartupTrace& ATrace = {});
void FinalizeProgramSteps(const std::vector<TProgramStartupStep>& ASteps, const TProgramStartupTrace& ATrace = {});
// The finalisation of ProgramStartupSteps() (part of FinalizeProgram).
void FinalizeProgramUnits();

// Before the Qt application object exists: unless the user set FONTCONFIG_FILE, points it at
// the program's font configuration (the system's, plus the Windows faces the program names
// mapped onto DejaVu), written to the program's temporary folder.
void UseProgramFontConfiguration();
