#pragma once
// The builders of the demo program's scenes (one file each,
// UiDemo_<Scene>.cpp); UiDemo.cpp lists them.
#include "support/uidemo/UiDemo.h"

// A row per toolbar style, or the one style of the settings.
TForm* BuildStylesScene(const TUiDemoSettings& settings);
// Three toolbars of one style (the settings' style, else Office 2007 Luna): horizontal with
// every kind of item, vertical with rotated captions, and a main menu's buttons.
TForm* BuildToolbarsScene(const TUiDemoSettings& settings);
