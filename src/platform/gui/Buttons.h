#pragma once
// TBitBtn: a push button with a picture (Glyph) beside its caption; TSpeedButton: a button
// without focus that paints itself, with a glyph and an optional flat look.
//
// Error model: nothing raises. Thread-safety: UI thread only.
#include "platform/gui/StdCtrls.h"

#include <memory>

class TBitmap;

// The preset buttons of the class library; only bkCustom (the caption and glyph as set) is
// used here, the others are kept as values.
enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

// A TButton that shows Glyph as its icon when the glyph is not empty. A glyph without an
// alpha channel is transparent where it has its transparent colour (its bottom-left pixel's
// colour by default); a glyph NumGlyphs times as wide as high holds that many images side
// by side and the first is shown.
class TBitBtn : public TButton {
    Q_OBJECT
    WL_CLASS(TBitBtn, TButton)
public:
    explicit TBitBtn(TComponent* owner);
    ~TBitBtn() override;

    // The glyph (owned by the button); SetGlyph copies value (nullptr empties it).
    TBitmap* Glyph() const { return FGlyph.get(); }
    void SetGlyph(const TBitmap* value);
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int value);
    TBitBtnKind Kind() const { return FKind; }
    void SetKind(TBitBtnKind value) { FKind = value; }

    // Shows the glyph on the button again (after it changed).
    void GlyphChanged();

private:
    std::unique_ptr<TBitmap> FGlyph;
    int FNumGlyphs = 1;
    TBitBtnKind FKind = bkCustom;
};

// A graphic button: Glyph and Caption centred side by side, glyph left. Glyph is read as
// TBitBtn reads it; with NumGlyphs 2 its second image is the disabled look, with 1 a
// disabled button greys its one image. Flat: no frame until the pointer is over the button
// (a raised frame), a sunken one while it is held down; otherwise a raised button face that
// sinks while down. A left press and a release inside run Click (OnClick).
class TSpeedButton : public TGraphicControl {
    Q_OBJECT
    WL_CLASS(TSpeedButton, TGraphicControl)
public:
    explicit TSpeedButton(TComponent* owner);
    ~TSpeedButton() override;

    bool Flat() const { return FFlat; }
    void SetFlat(bool value);
    // The glyph (owned by the button); SetGlyph copies value (nullptr empties it).
    TBitmap* Glyph() const { return FGlyph.get(); }
    void SetGlyph(const TBitmap* value);
    // 1 or 2 (other values are clamped).
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int value);

    // True while held down by the mouse (drawn sunken).
    bool Pressed() const { return FPressed; }
    // True while the pointer is over the button.
    bool Hot() const { return FHot; }

    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void CMMouseEnter(TMessage& message) override;
    void CMMouseLeave(TMessage& message) override;

private:
    void SetPressed(bool value);

    std::unique_ptr<TBitmap> FGlyph;
    int FNumGlyphs = 1;
    bool FFlat = false;
    bool FPressed = false;
    bool FHot = false;
};

// The image index of glyph, which holds numGlyphs images side by side, as a button shows
// it: ARGB, and for a glyph without an alpha channel transparent where the glyph has its
// transparent colour. A null image for an empty glyph.
QImage ButtonGlyphImage(TBitmap* glyph, int numGlyphs, int index);

// Registers TBitBtn, TSpeedButton and their published properties.
void RegisterButtonsClasses();
