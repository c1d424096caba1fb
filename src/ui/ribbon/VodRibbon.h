#pragma once
// The ribbon library: the pager, its pages, tab settings and groups, the quick access
// toolbar, the compact group popup, the ribbon's buttons and the toolbar customizer (with its
// dialog and the Customize entry of a toolbar's option popup). The toolbar library finds
// these classes by name (VodToolBarRibbon.h, VodToolBarCustomizerIF.h); nothing below
// ui/ribbon includes them.
//
// Thread-safety: UI thread only.

// Registers every class of the library in the property registry (TCompactWindow under its
// plain class name, so that a collapsing toolbar can make it by name). May run more than once.
void RegisterRibbonClasses();
