#pragma once
// The toolbar unit: the process-wide state that toolbars, dock panels, the ribbon pager, the
// ribbon form and the ribbon's application button share, and its start-up.
//
// Two colour-tone records carry a colour scheme from a ribbon to its form and toolbars; eight
// registered window messages let those controls talk to each other without knowing each
// other's classes. Both are set up once by InitializeVodToolBar, before any form exists.
//
// Thread-safety: UI thread only.
#include "ui/base/VodStyleIF.h"

class TAppColor;

// Names that other units of the library also define live in the unit's namespace.
namespace VodToolBar {
// The direction of a two-colour gradient (the menus have their own, listed the other way).
enum TGradientDirection : quint8 { gdHorizontal, gdVertical };
} // namespace VodToolBar

// The ribbon group look of the flat Office styles.
enum TGroupStyle : quint8 { gsClassic, gsOffice2013, gsWindows8, gsOffice2016, gsOffice2019 };

// An Office look for a ribbon: the tones of its buttons, tabs and pager, and the application
// button's colours (owned by whoever fills the record).
struct TOfficeTones {
    TColorTones Buttons;
    TColorTones Tab;
    TColorTones Pager;
    TAppColor* App = nullptr;
};

// The colour-tone scheme a ribbon currently imposes; unset (ColorTonesUnset) until a ribbon
// applies colour tones.
extern TColorTones MetroColorTones;
// The application-button tones of office-tone mode.
extern TColorTones Office2013ColorTones;

// The registered messages, in the order of registration.
extern unsigned WM_TBCOMPACTWINHIDE;    // "TBCompactWinHide": a compact toolbar's popup hid
extern unsigned WM_TBSETAEROVISTA;      // "TBSetAeroVista": the pager's glass state, to its application button
extern unsigned WM_TBPSETIGNOREALT;     // "TBPSetIgnoreALT": the pager's ignore-ALT flag := WParam != 0
extern unsigned WM_TBFUPDATECONTEXTMENU; // "TBFUpdateContextMenu": the ribbon form's maximized glass caption
extern unsigned WM_TBSETMETRO;          // "TBSetMetro": apply MetroColorTones
extern unsigned WM_TBREVERTMETRO;       // "TBRevertMetro": the ribbon form recreates its window
extern unsigned WM_TBSETOFFICE2013;     // "TBSetOffice2013": apply Office2013ColorTones
extern unsigned WM_TBSHOWSHORTCUTHINT;  // "TBShowShortCutHint": key tips ended, to the application button

// The unit's start-up: clears both tone records and registers the eight messages. Runs once;
// a second call does nothing until FinalizeVodToolBar.
void InitializeVodToolBar();
void FinalizeVodToolBar();

// Registers the published properties of the unit's classes.
void RegisterVodToolBarClasses();
