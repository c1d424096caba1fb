#pragma once
// The builders of the demo program's scenes (one file each,
// UiDemo_<Scene>.cpp); UiDemo.cpp lists them. UiDemo_Glyphs.cpp holds what
// several scenes share.
#include "support/uidemo/UiDemo.h"

#include <QJsonObject>

class TImageList;
class TObject;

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
// Adds every glyph to images, in index order.
void MakeUiDemoImages(TImageList* images);
// An OnClick handler: prints "click <Name>" on standard output, flushed, so a test driving
// the running program sees what its input did.
void PrintUiDemoClick(TObject* sender);
