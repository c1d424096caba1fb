#pragma once
// The pictures of the customizer dialog's speed buttons (program resources).
//
// Error model: an unknown name raises EFOpenError. Thread-safety: UI thread only.
#include <QString>

class TSpeedButton;

// Gives button the picture called name, the name of the dialog's button it belongs to
// ("TopButton", "UpButton", "DownButton", "BottomButton", "AddButton", "AddGlowButton",
// "SeparatorButton", "DeleteButton", "ClearButton", "BtnEdit"): its glyph, and NumGlyphs 2
// (a normal and a disabled image; 1 for "SeparatorButton").
void LoadCustomizerGlyph(TSpeedButton* button, const QString& name);
