#pragma once
// The system's default beep (QApplication::beep). Tests read how many beeps sounded.
//
// Thread-safety: UI thread only.

// Type is the Windows sound type (0: the default beep); every type beeps the same here.
void MessageBeep(unsigned Type);
// The beeps since the program started.
int MessageBeepCount();
