#pragma once
// The builders of the demo program's scenes (one file each,
// UiDemo_<Scene>.cpp); UiDemo.cpp lists them.
#include "support/uidemo/UiDemo.h"

// A row per toolbar style, or the one style of the settings.
TForm* BuildStylesScene(const TUiDemoSettings& settings);
