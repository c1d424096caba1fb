#pragma once
// Styled menus: popup and main menus whose items are measured and painted from a menu
// styler, and the texts of their items.
//
// Error model: nothing here raises except through the stylers' indexed properties.
// Thread-safety: UI thread only.
#include "platform/gdiplus/GdiTypes.h"
#include "platform/gui/Menus.h"

// The text shown for a shortcut. Without intl: the class library's shortcut text, with
// "Win+" in front when the $200 bit is set. With intl: the keyboard layout's key names,
// written with the first letter kept, the rest lower case and a letter after "(" upper
// case ("F1".."F24" for the function keys), modifiers in front as "Alt+Ctrl+Shift+key".
QString ShortCutText(TShortCut shortCut, bool intl);

// The keyboard layout's name of a virtual key (what the layout labels the key), or empty.
QString KeyboardKeyName(int key);

// The colour of disabled item texts: clBtnShadow (no visual styles on this platform).
TColor DisabledMenuTextColor();
