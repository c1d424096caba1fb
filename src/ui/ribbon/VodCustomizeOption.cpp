/*
 * Draws one button that fills the panel inside its margins and follows the mouse over it. The
 * mouse handlers keep the hot and down flags and ask for a repaint, and Paint passes both flags to
 * PaintOptionEntry. ButtonRect serves painting and hit-testing alike, so the drawn and the
 * clickable area stay the same.
 */
#include "ui/ribbon/VodCustomizeOption.h"

#include "platform/gdi/Gdi.h"
#include "ui/toolbar/VodToolBarControl.h"

TCustomizeOption::TCustomizeOption(TComponent* AOwner)
    : TOptionSelectorPanel(AOwner)
{
    FOwner = AOwner;
}

// Repaints only: the width follows a new text once AdjustSize is called.
void TCustomizeOption::SetCustomizeText(const QString& text)
{
    FCustomizeText = text;
    Invalidate();
}

void TCustomizeOption::AdjustSize()
{
    // The font must be the one Paint uses, set before the text is measured, or the text would not
    // fit. A text 100 pixels wide with a margin of 2 gives 100 + 4 + 12 = 116.
    SetUpOptionEntryFont(Canvas(), 8);
    SetBounds(Left(), Top(), Canvas()->TextWidth(FCustomizeText) + 2 * FMarginX + 12, 25);
}

TRect TCustomizeOption::ButtonRect() const
{
    return TRect {FMarginX, FMarginY, Width() - FMarginX, Height() - FMarginY};
}

void TCustomizeOption::Paint()
{
    TOptionSelectorPanel::Paint();
    TCanvas* canvas = Canvas();
    SetUpOptionEntryFont(canvas, 8);
    PaintOptionEntry(canvas, ButtonRect(), FCustomizeText, FCustomizeBtnHot, FCustomizeBtnDown, EntryColors, 0);
}

void TCustomizeOption::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TOptionSelectorPanel::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && PtInRect(ButtonRect(), TPoint {X, Y})) {
        FCustomizeBtnHot = FCustomizeBtnDown = true;
        Invalidate();
    }
}

void TCustomizeOption::MouseMove(TShiftState Shift, int X, int Y)
{
    TOptionSelectorPanel::MouseMove(Shift, X, Y);
    const bool inside = PtInRect(ButtonRect(), TPoint {X, Y});
    if (inside && !(Shift & ssLeft) && !FCustomizeBtnHot) {
        FCustomizeBtnHot = FCustomizeBtnDown = true;
        Invalidate();
    } else if (!inside && (FCustomizeBtnHot || FCustomizeBtnDown)) {
        FCustomizeBtnHot = FCustomizeBtnDown = false;
        Invalidate();
    }
}

void TCustomizeOption::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TOptionSelectorPanel::MouseUp(Button, Shift, X, Y);
    if (!FCustomizeBtnDown || !PtInRect(ButtonRect(), TPoint {X, Y}))
        return;
    // Cleared before the window hides, so the entry is not drawn pressed when it shows again.
    FCustomizeBtnHot = FCustomizeBtnDown = false;
    Invalidate();
    // The popup closes before the modal dialog opens.
    if (auto* window = dynamic_cast<TOptionSelectorWindow*>(FOwner))
        window->Hide();
    if (TVodCustomToolBar* bar = VodToolBar())
        bar->ShowCustomizer();
}

void TCustomizeOption::CMMouseLeave(TMessage& Message)
{
    TOptionSelectorPanel::CMMouseLeave(Message);
    if (FCustomizeBtnHot || FCustomizeBtnDown) {
        FCustomizeBtnHot = FCustomizeBtnDown = false;
        Invalidate();
    }
}
