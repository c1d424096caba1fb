#pragma once
// Start-up and finalisation of the GUI library: main calls InitializePlatformGui after the
// GDI library's start-up (it registers the control classes, the standard controls and the
// picture formats, installs the on-screen message boxes and starts keeping the pointer's
// position; tests register the classes with RegisterPlatformGuiClasses and keep their
// scripted fake), and FinalizePlatformGui before the GDI library's finalisation (it frees
// the hint window and resets the screen cursor).
void InitializePlatformGui();
void FinalizePlatformGui();
