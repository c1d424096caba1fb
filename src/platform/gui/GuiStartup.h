#pragma once
// Start-up and finalisation of the GUI library: main calls InitializePlatformGui after the
// core's start-up (it installs the on-screen message boxes); tests keep their scripted fake.
void InitializePlatformGui();
void FinalizePlatformGui();
