// The glow button's size states (glyph, label, large) and its sizing: the auto-size pass and
// the measures of each size state, taken through the face's measuring pass.
#include "ui/controls/VodGlowButton.h"

// Switches the button between its size states and works out how big each state is.
// SetMaxButtonSizeState and SetMinButtonSizeState both feed SetButtonSizeState, which swaps the
// layout and, with FAutoSize on, starts DoAutoSize; from there AutoSizePass takes its size from
// MeasureSizeState and applies it. Leaving bsLarge stores FLayout and FDropDownPosition in
// FOldLayout and FOldDropDownPosition, and both measuring methods read those two to size the large
// state while a smaller one is current. CalcButtonSize answers for a state without resizing the
// button. The comparisons need the smaller states to order below bsLarge.
void TVodCustomGlowButton::SetButtonSizeState(TButtonSizeState value)
{
    if (value == FButtonSizeState)
        return;
    if (FButtonSizeState == bsLarge) {
        FOldLayout = FLayout;
        FOldDropDownPosition = FDropDownPosition;
    }
    FButtonSizeState = value;
    if (FAutoSize) {
        FLayout = value == bsLarge ? FOldLayout : blGlyphLeft;
        FDropDownPosition = value == bsLarge ? FOldDropDownPosition : dpRight;
    }
    FFirstPaint = true;
    // An auto-size button has its new size when the call returns, shown or not.
    if (FAutoSize)
        DoAutoSize();
    else
        Repaint();
}

// A changed maximum is taken up at once as the current state, whether that grows or shrinks the
// button, while a new minimum only ever raises it.
void TVodCustomGlowButton::SetMaxButtonSizeState(TButtonSizeState value)
{
    if (value != FMaxButtonSizeState) {
        FMaxButtonSizeState = value;
        SetButtonSizeState(value);
    }
}

void TVodCustomGlowButton::SetMinButtonSizeState(TButtonSizeState value)
{
    FMinButtonSizeState = value;
    if (FButtonSizeState < value)
        SetButtonSizeState(value);
}

void TVodCustomGlowButton::DoAutoSize()
{
    if (!FAutoSize) {
        Invalidate();
        return;
    }
    FDoAutoSize = true;
    Repaint();
    // AutoSizePass clears FDoAutoSize, so a pass made during Repaint is not repeated here; a
    // button that was not painted is measured directly.
    if (Parent() && !IsDesigning() && !IsLoading() && FDoAutoSize)
        AutoSizePass(Canvas());
    FDoAutoSize = false;
    Invalidate();
}

void TVodCustomGlowButton::AutoSizePass(TCanvas*)
{
    const TSize size = MeasureSizeState(FButtonSizeState);
    int w = size.cx;
    int h = size.cy;
    if (OnSetButtonSize)
        OnSetButtonSize(this, w, h);
    // Both flags drop before SetBounds, so a paint or resize it sets off finds the pass finished.
    FFirstPaint = false;
    FDoAutoSize = false;
    if (w != Width() || h != Height())
        SetBounds(Left(), Top(), w, h);
}

TSize TVodCustomGlowButton::MeasureSizeState(TButtonSizeState SizeState)
{
    const bool small = SizeState < bsLarge;
    const bool showText = FShowCaption && SizeState != bsGlyph;
    // The current state keeps the layout the button has; another takes the layout setting
    // that state would give it.
    TButtonLayout layout = FLayout;
    TDropDownPosition dropDownPosition = FDropDownPosition;
    if (SizeState != FButtonSizeState) {
        const bool large = SizeState == bsLarge;
        layout = large ? FOldLayout : blGlyphLeft;
        dropDownPosition = large ? FOldDropDownPosition : dpRight;
    }
    TGDIPPicture* picture = ChosenPicture(true);
    bool imageEnabled = true;
    TCustomImageList* images = ChosenImages(imageEnabled);
    ApplyActionImages(images, imageEnabled, false);
    AdjustPicture(picture);
    const TSize requested = RequestedGlyph(small, images, picture);
    const TSize m
        = PaintFace(Canvas(), true, requested, picture, showText, layout, dropDownPosition, images, imageEnabled);
    const bool hasCaption = FShowCaption && !(Caption().isEmpty() && FWideCaption.isEmpty());
    // With m 40 by 16, FSpacing 2 and both margins 4, a button with a caption becomes 6 + 40 + 8 +
    // 2 = 56 wide and one without 40 + 8 - 1 = 47. The height is 8 + 16 = 24 for a top or bottom
    // glyph, otherwise 4 + 16 + 8 = 28.
    int w = hasCaption ? FSpacing * 3 + m.cx + FMarginHorz * 2 + 2 : m.cx + FMarginHorz * 2 - 1;
    const bool topOrBottom = layout == blGlyphTop || layout == blGlyphBottom || layout == blGlyphTopAdjusted
        || layout == blGlyphBottomAdjusted;
    int h = topOrBottom ? FMarginVert * 2 + m.cy : FSpacing * 2 + m.cy + FMarginVert * 2;
    if (FDropDownButton) {
        if (dropDownPosition == dpBottom)
            h += DropDownAreaSize();
        else
            w += DropDownAreaSize();
    }
    return {w, h};
}

// Without FAutoSize the requested state makes no difference: the button's own layout and caption
// setting are measured. With it, bsLarge uses the live layout if large is current, otherwise the
// stored one.
void TVodCustomGlowButton::CalcButtonSize(TButtonSizeState SizeState, TSize& Size)
{
    const bool small = FAutoSize && SizeState < bsLarge;
    TGDIPPicture* picture = ChosenPicture(false);
    bool imageEnabled = true;
    TCustomImageList* images = ChosenImages(imageEnabled);
    ApplyActionImages(images, imageEnabled, true);
    const TSize requested = RequestedGlyph(small, images, picture);
    const bool showText = FShowCaption && !(FAutoSize && SizeState == bsGlyph);
    TButtonLayout layout = FLayout;
    TDropDownPosition position = FDropDownPosition;
    if (FAutoSize) {
        const bool large = SizeState == bsLarge;
        layout = large ? (FButtonSizeState == bsLarge ? FLayout : FOldLayout) : blGlyphLeft;
        position = large ? (FButtonSizeState == bsLarge ? FDropDownPosition : FOldDropDownPosition) : dpRight;
    }
    Size = PaintFace(Canvas(), true, requested, picture, showText, layout, position, images, imageEnabled);
    Size.cx += FSpacing * 3 + FMarginHorz * 2 + 2;
    Size.cy += FSpacing * 2 + FMarginVert * 2;
    if (FDropDownButton) {
        if (position == dpBottom)
            Size.cy += DropDownAreaSize();
        else
            Size.cx += DropDownAreaSize();
    }
}
