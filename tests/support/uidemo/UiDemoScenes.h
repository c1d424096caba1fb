#pragma once
// The builders of the demo program's scenes (one file each,
// UiDemo_<Scene>.cpp); UiDemo.cpp lists them. UiDemo_Glyphs.cpp holds what
// several scenes share.
#include "support/uidemo/UiDemo.h"

#include <QJsonObject>
#include <QStringList>

class TImageList;
class TObject;
class TVodCustomToolBar;
class TVodDockPanel;

// A row per toolbar style, or the one style of the settings.
TForm* BuildStylesScene(const TUiDemoSettings& settings);
// Three toolbars of one style (the settings' style, else Office 2007 Luna): horizontal with
// every kind of item, vertical with rotated captions, and a main menu's buttons.
TForm* BuildToolbarsScene(const TUiDemoSettings& settings);
// Four dock panels holding five toolbars (one of them Locked), their layout persisted in the
// settings' INI file or else the registry store.
TForm* BuildDockingScene(const TUiDemoSettings& settings);
// The docking scene's part of the answer to "state": "toolbars" and "panels".
QJsonObject DockingSceneState(TForm* form);
// A top dock panel with a menu-bar toolbar showing the form's main menu and a docked toolbar
// narrowed until it hides items (layout persisted as in the docking scene), above a row of
// ribbon groups on a stand-in ribbon page, one of them compact.
TForm* BuildMenusScene(const TUiDemoSettings& settings);
// The menus scene's part of the answer to "state": "toolbars" (tbMenu, tbFormat, tbTools),
// "panels" (dpTop), "groups" (the ribbon groups), "hotMenuButton" (the menu item name of the
// menu bar's hot button, else null) and "menuDropped" (a menu of the bar is open).
QJsonObject MenusSceneState(TForm* form);
// A ribbon pager with five pages (two under a tab group), ten groups of glow buttons and a
// quick access toolbar, in the look the settings' Tones name (UiDemo_Ribbon.cpp).
TForm* BuildRibbonScene(const TUiDemoSettings& settings);
// The ribbon scene's pager "Pager" with its pages, groups and quick access toolbar on the
// builder's form (finished), painted by its Styler; returns it.
class TUiDemoSceneBuilder;
class TVodToolBarPager;
TVodToolBarPager* BuildUiDemoRibbon(TUiDemoSceneBuilder& build, const TUiDemoSettings& settings);
// The toolbar style of the settings: their Style, else the one of their Tones.
QString UiDemoRibbonStyle(const TUiDemoSettings& settings);
// The ribbon on a ribbon form (TVodToolBarForm) with a status bar; the collapsed state
// persists in the settings' INI file, else the registry store (UiDemo_RibbonForm.cpp).
TForm* BuildRibbonFormScene(const TUiDemoSettings& settings);
// The ribbon scene's state plus "windowState" (normal, minimized, maximized), "visible",
// "expanded", "hideState", the screen rectangles "pagerRect", "caption" (the caption bar),
// "captionButtons" ("minimize", "maximize", "close"; null when hidden) and "statusBar",
// "gripShown", "keyTipMode", "keyTips" (per tip on the screen "text" and "rect"),
// "floating" ("showing", "rect" of the floating ribbon) and "clicked" (the names of the
// buttons clicked so far, in order).
QJsonObject RibbonFormSceneState(TForm* form);
// A ribbon page and a quick access toolbar with enabled and disabled items of each kind, each
// with a hint, for the hints of disabled items (UiDemo_RibbonHints.cpp).
TForm* BuildRibbonHintsScene(const TUiDemoSettings& settings);
// "items" (per item name its "rect" on the screen and "enabled"), "bars" (the screen
// rectangles of "rgItems", "rgBox" and "QAT") and "showDisabledControlsHint".
QJsonObject RibbonHintsSceneState(TForm* form);
// A top dock panel with the toolbar "Standard" (three image buttons, a separator, a glow
// button and a container) and the customizer "Customizer1" with four commands, small and
// large images, its layout file the settings' INI file (else "untitled.ini" in the current
// folder) (UiDemo_Customizer.cpp).
TForm* BuildCustomizerScene(const TUiDemoSettings& settings);
// "toolbars" (Standard's state) and "dialogs": per open customizer dialog "name", "caption",
// "rect" on the screen, and its named controls' "controls" (per control "name", "rect",
// "visible", "enabled", the list and combo boxes' "items" and "itemIndex", the list boxes'
// "itemRects" on the screen, edits' "text", check boxes' "checked").
QJsonObject CustomizerSceneState(TForm* form);
// The ribbon scene's part of the answer to "state": "activePage" (its name), "tabs" (per page
// "page", "caption" and "rect" on the screen, null when not shown), "groups" (per group
// "name", "page", "visible", "bounds" in its page, "rect" on the screen, "size": its smallest
// button size "large", "label" or "glyph", else "compact", the flags "compact", "collapsed"
// (compact or a button below its largest size) and "expanded" (the opposite), and "buttons":
// "name", "size", "largest") and "qat" ("rect", the item names "shown" and "overflow", the
// screen rectangles "overflowButton" and "customizeButton", null when hidden, and
// "overflowOpen").
QJsonObject RibbonSceneState(TForm* form);

// What "state" tells of a toolbar: "name", "state" (docked, floating, fixed), "panel",
// "row", "bounds" (in its parent), "rect" (on the screen), "locked", "visible", "compact", the
// screen rectangles "grip", "caption" and "rightHandle" (null where there is none), "window" and
// "windowVisible" (its top-level window), and "items": per item in toolbar order "name" (a
// menu button's: its menu item's), "visible", "leastUsedHidden" and "rect" on the screen
// (null unless it shows on the toolbar).
QJsonObject UiDemoToolBarState(const TVodCustomToolBar* bar);
// What "state" tells of a dock panel: "name", "align", "rect" on the screen and "rows" (the
// toolbar names of each row in order).
QJsonObject UiDemoDockPanelState(const TVodDockPanel* panel);
// Makes the panel keep its layout under its own section in the settings' INI file, else
// under registryKey in the registry store.
void UiDemoKeepLayout(TVodDockPanel* panel, const TUiDemoSettings& settings, const QString& registryKey);
// Whether the panel's store holds a layout of it.
bool UiDemoHasStoredLayout(const TVodDockPanel* panel);

// The 16 x 16 glyphs of the scenes' image lists, in index order.
enum TUiDemoGlyph : int {
    glNew,
    glOpen,
    glPaste,
    glBold,
    glAlignLeft,
    glAlignCenter,
    glAlignRight,
    glPen,
    glBrush,
    glEraser,
    glFind,
    glGlyphCount
};
// Makes images size x size and adds every glyph to them, in index order (drawn on a 16 x 16
// grid, scaled).
void MakeUiDemoImages(TImageList* images, int size = 16);
// An OnClick handler: prints "click <Name>" on standard output, flushed, so a test driving
// the running program sees what its input did.
void PrintUiDemoClick(TObject* sender);
// The names PrintUiDemoClick printed so far, in order.
const QStringList& UiDemoClicks();
