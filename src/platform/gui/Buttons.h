#pragma once
// TBitBtn: a push button with a picture (Glyph) beside its caption.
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

// Registers TBitBtn and its published properties.
void RegisterButtonsClasses();
