// The glow button's face: the glass halves and their radial glow, the state's colour set
// blended by the glow animation, the border of a standalone or joined button, the focus
// border, the glyph, caption and notes in each layout, the drop-down area with its split line
// and arrow, and the rounded corners repaired from the parent.
#include "ui/controls/VodGlowButton.h"

#include "platform/core/Application.h"
#include "platform/rtl/Classes.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodGDIP.h"
#include "ui/base/VodGdipColor.h"
#include "ui/controls/VodGlassButton.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

// Shared by all glow buttons: the DrawSplitLineAlways set last decides whether a split line
// shows without hover.
bool SplitLineAlways = false;

// Halves go to the even neighbour in the default rounding mode: 0.5 gives 0 and 1.5 gives 2.
int RoundEven(double value)
{
    return int(std::nearbyint(value));
}

} // namespace

// Nothing is invalidated here, so the new setting shows at each button's next paint.
void TVodCustomGlowButton::SetDrawSplitLineAlways(bool value)
{
    FDrawSplitLineAlways = value;
    SplitLineAlways = value;
}

namespace {

// One state's look: From and To colour the upper half of the face, MirrorFrom and MirrorTo the
// lower half, each half with its own gradient kind. A mirror colour may be clNone, which PaintFace
// replaces by From before filling.
struct TColorSet {
    TColor From, To, MirrorFrom, MirrorTo, Border;
    TGDIPGradient Gradient, GradientMirror;
};

enum TBlendBorder { bbKeepBorder, bbBlendBorder };

// The glow mix of a and b (p is a's share) laid over chosen: the four face colours always,
// the border only with bbBlendBorder; the gradients stay those of the chosen state.
TColorSet Blend(const TColorSet& chosen, const TColorSet& a, const TColorSet& b, int p, TBlendBorder border)
{
    TColorSet r = chosen;
    r.From = BlendColor(a.From, b.From, p);
    r.To = BlendColor(a.To, b.To, p);
    r.MirrorFrom = BlendColor(a.MirrorFrom, b.MirrorFrom, p);
    r.MirrorTo = BlendColor(a.MirrorTo, b.MirrorTo, p);
    if (border == bbBlendBorder)
        r.Border = BlendColor(a.Border, b.Border, p);
    return r;
}

// Adds the outline clockwise from the top left corner; GDI+ joins consecutive arcs with straight
// lines, and closing the figure adds the left side. A radius of zero needs the plain rectangle,
// because an arc needs a box with a size.
void AddRoundRect(TGPGraphicsPath& path, float x, float y, float w, float h, float r)
{
    if (r <= 0) {
        path.AddRectangle(MakeGPRectF(x, y, w, h));
        return;
    }
    // An arc is given by the box of its whole circle, hence the diameter.
    const float d = 2 * r;
    path.AddArc(x, y, d, d, 180, 90);
    path.AddArc(x + w - d, y, d, d, 270, 90);
    path.AddArc(x + w - d, y + h - d, d, d, 0, 90);
    path.AddArc(x, y + h - d, d, d, 90, 90);
    path.CloseFigure();
}

} // namespace

void FillRadialGlow(TGPGraphics& g, const TGPRectF& ellipse, const TGPPointF& centre, ARGB centreColor,
    ARGB surroundColor, const TGPRectF& fill)
{
    // libgdiplus fades a path gradient over a circle of radius min(w, h) / 2 whatever the
    // path, so the glow is built as a circle in a scaled space and stretched to the ellipse
    // by the world transform: the fade then follows the ellipse's full width.
    const float side = std::min(ellipse.Width, ellipse.Height);
    // An empty ellipse has no glow, and the scale factors below divide by this side.
    if (side <= 0)
        return;
    // An ellipse of 100 by 20 has side 20 and the factors 5 and 1. Every coordinate passed from
    // here on is divided by its factor, so the transform puts it back in its place.
    const float sx = ellipse.Width / side, sy = ellipse.Height / side;
    g.ScaleTransform(sx, sy);
    TGPGraphicsPath path;
    path.AddEllipse(ellipse.X / sx, ellipse.Y / sy, side, side);
    TGPPathGradientBrush brush(&path);
    brush.SetCenterPoint(TGPPointF {centre.X / sx, centre.Y / sy});
    brush.SetCenterColor(centreColor);
    int count = 1;
    brush.SetSurroundColors(&surroundColor, count);
    g.FillRectangle(&brush, fill.X / sx, fill.Y / sy, fill.Width / sx, fill.Height / sy);
    // This drops the whole world transform, not only the scaling set above. A caller that has its
    // own transform on the graphics would lose it.
    g.ResetTransform();
}

// Fills one half of the face from c1 at the top to c2 at the bottom. If one colour is clNone the
// other stands in for it, which gives a flat fill. An empty rectangle draws nothing, as a gradient
// brush cannot be made for it.
void FillGlassHalf(TGPGraphics& g, const TRect& r, TColor c1, TColor c2, TGDIPGradient kind, bool upper)
{
    if (c2 == clNone)
        c2 = c1;
    else if (c1 == clNone)
        c1 = c2;
    const float x = float(r.Left), y = float(r.Top), w = float(r.Right - r.Left), h = float(r.Bottom - r.Top);
    if (w <= 0 || h <= 0)
        return;
    // A radial brush paints only inside its ellipse, so the area is first filled with the glow's
    // outer colour: c1 in the upper half, c2 in the lower. The edge of the glow then merges with
    // its surroundings.
    TGPSolidBrush solid(GdipColorFromTColor(upper ? c1 : c2));
    g.FillRectangle(&solid, x, y, w, h);
    if (kind != ggRadial) {
        // A kind that is neither radial, vertical nor forward diagonal ends up as backward
        // diagonal.
        const LinearGradientMode mode = kind == ggVertical ? LinearGradientModeVertical
            : kind == ggDiagonalForward                    ? LinearGradientModeForwardDiagonal
                                                           : LinearGradientModeBackwardDiagonal;
        TGPLinearGradientBrush brush(MakeGPRectF(x, y, w, h), GdipColorFromTColor(c1), GdipColorFromTColor(c2), mode);
        g.FillRectangle(&brush, x, y, w, h);
        return;
    }
    // The upper half's ellipse is pushed up so that only its lower part shows, with the glow
    // centred on the top edge: at y 0 and height 21 it starts at -8. The lower half keeps its
    // ellipse in place and centres the glow on the bottom edge.
    const float ey = upper ? y - float(int(h) / 2) + 2 : y;
    FillRadialGlow(g, MakeGPRectF(x, ey, w, h), TGPPointF {x + w / 2, upper ? y : y + h},
        GdipColorFromTColor(upper ? c2 : c1), GdipColorFromTColor(upper ? c1 : c2), MakeGPRectF(x, y, w, h));
}

// The first match wins: disabled, then hot, then down, then the normal picture. An empty disabled
// or hot picture lets the later tests decide, and an empty down picture gives the normal one. The
// result stays owned by the button.
TGDIPPicture* TVodCustomGlowButton::ChosenPicture(bool withDownPicture)
{
    if (!Enabled() && !FIDisabledPicture->Empty())
        return FIDisabledPicture.get();
    if (FHot && !FIHotPicture->Empty())
        return FIHotPicture.get();
    if (withDownPicture && (FState == absDown || (FState == absExclusive && FDownChecked && FGroupIndex != 0)))
        return FIDownPicture->Empty() ? FIPicture.get() : FIDownPicture.get();
    return FIPicture.get();
}

// imageEnabled tells the drawing code whether to use full colour. It is false only when a disabled
// button has to use its normal or hot list. The internal list and DisabledImages come with true.
// The result can be null if no list exists.
TCustomImageList* TVodCustomGlowButton::ChosenImages(bool& imageEnabled)
{
    if (Enabled() || !FDisabledImages) {
        imageEnabled = Enabled();
        if (TCustomImageList* list = FHot && FHotImages ? FHotImages : FImages)
            return list;
        imageEnabled = true;
        return FInternalImages.get();
    }
    imageEnabled = true;
    return FDisabledImages;
}

// A size of zero by zero stands for the glyph's natural size. In the small form the glyph is 16 by
// 16, and a usable list entry takes precedence over the picture, which is dropped by setting it to
// null.
TSize TVodCustomGlowButton::RequestedGlyph(bool small, TCustomImageList* images, TGDIPPicture*& picture)
{
    if (!small)
        return TSize {0, 0};
    if (images && FImageIndex >= 0)
        picture = nullptr;
    return TSize {16, 16};
}

void TVodCustomGlowButton::Paint()
{
    // Code run from within a paint can ask for another one, which ends here. The Reset object
    // clears the flag on every way out, an exception included; otherwise the button would never
    // paint again.
    if (FPainting)
        return;
    FPainting = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset {FPainting};
    TCanvas* canvas = Canvas();
    // The parent shows through a transparent button, so its background goes first. Under the mouse
    // this is left out if the appearance does not keep the hover look transparent, unless the
    // button is static.
    if (FTransparent && (FAppearance->TranspHover() || !FMouseEnter || FStaticButton))
        PaintParentBackground(canvas->Handle());
    // FState is brought in line with Enabled(). A state left over from a disabled time becomes
    // absExclusive for a checked button in a group and absUp for others. Disabling also ends a
    // running drag.
    if (Enabled()) {
        if (FState == absDisabled)
            FState = (FDownChecked && FGroupIndex != 0) ? absExclusive : absUp;
    } else {
        FState = absDisabled;
        FDragging = false;
    }
    // This also replaces absDisabled on a disabled check button. That is why the code below asks
    // Enabled() as well and does not rely on FState alone.
    if (FStyle == bsCheck && FDownChecked)
        FState = absDown;
    if (FKeepDown) {
        FState = absDown;
        FDown = true;
    }
    // OnDrawButton is told the state the painting began with, even if code run while the face is
    // drawn changes the fields.
    const TVodButtonState paintedState = FState;
    const bool paintedEntered = FMouseEnter;
    TGDIPPicture* picture = ChosenPicture(true);
    bool imageEnabled = true;
    TCustomImageList* images = ChosenImages(imageEnabled);
    // This can replace the list and FImageIndex. It must follow ChosenImages, whose result it
    // works on, and come before RequestedGlyph, which tests both.
    ApplyActionImages(images, imageEnabled, false);
    AdjustPicture(picture);
    const bool small = FAutoSize && FButtonSizeState < bsLarge;
    const TSize requested = RequestedGlyph(small, images, picture);
    const bool showText = FShowCaption && !(FAutoSize && FButtonSizeState == bsGlyph);
    // Every failure inside the face (a picture that cannot be decoded into memory, a
    // handler) is reported here: a paint never unwinds into the event loop.
    GuardedCall([&] {
        if (FAutoSize && (FDoAutoSize || FFirstPaint))
            AutoSizePass(canvas);
        PaintFace(canvas, false, requested, picture, showText, FLayout, FDropDownPosition, images, imageEnabled);
    });
    // A guarded call of its own, so a failure in the face does not keep the overlay and the
    // handler from running.
    GuardedCall([&] {
        AfterPaintButton();
        TRect r = ClientRect();
        PaintButtonOverlay(canvas, r);
        if (OnDrawButton)
            OnDrawButton(this, canvas, r, paintedState == absDown ? gsDown : paintedEntered ? gsHot : gsNormal);
    });
    // A transparent button at rest has no face over its corners, so there is nothing to repair.
    if (Parent() && FRounded && (!FTransparent || FMouseEnter || FState == absDown || FHot))
        RepairCorners(canvas);
}

void TVodCustomGlowButton::RepairCorners(TCanvas* canvas)
{
    // The outer ends of a joined row are rounded: the left button on its left, the right button on
    // its right. A middle button has no rounded corner.
    const bool left = FButtonPosition == bpStandalone || FButtonPosition == bpLeft;
    const bool right = FButtonPosition == bpStandalone || FButtonPosition == bpRight;
    if (!left && !right)
        return;
    // One parent paint clipped to all the corner pixels at once (the parent paints its face
    // for each call): the button's area less its inner columns, its inner rows and the side
    // that keeps square corners.
    const int w = Width(), h = Height();
    HDC dc = canvas->Handle();
    const int saved = SaveDC(dc);
    // At 50 by 20 the first exclusion leaves columns 0 and 49, and the second leaves rows 0 and 19
    // of these: the four corner pixels.
    IntersectClipRect(dc, 0, 0, w, h);
    ExcludeClipRect(dc, 1, 0, w - 1, h);
    ExcludeClipRect(dc, 0, 1, w, h - 1);
    // The limits matter for a button one pixel wide. Its single column is both left and right, and
    // max and min turn the excluded area empty, so the column stays in the clip.
    if (!right)
        ExcludeClipRect(dc, std::max(w - 1, 1), 0, w, h);
    if (!left)
        ExcludeClipRect(dc, 0, 0, std::min(1, w - 1), h);
    PaintParentBackground(dc);
    // Takes the clip away again; later drawing on this canvas would otherwise reach the corner
    // pixels only.
    RestoreDC(dc, saved);
}

namespace {

bool IsSideLayout(TButtonLayout layout)
{
    return layout == blGlyphLeft || layout == blGlyphRight || layout == blGlyphLeftAdjusted
        || layout == blGlyphRightAdjusted;
}

// Every layout that is not a side layout lands here, so a newly added one has to be entered in
// IsSideLayout if its glyph stands beside the text.
bool IsTopOrBottomLayout(TButtonLayout layout)
{
    return !IsSideLayout(layout);
}

// The pixels as a GDI+ bitmap with straight alpha; pixels of the key colour (when given) become
// fully transparent.
std::unique_ptr<TGPBitmap> GdiPlusBitmapOf(const QImage& pixels, std::optional<QRgb> key)
{
    const int w = pixels.width(), h = pixels.height();
    auto bitmap = std::make_unique<TGPBitmap>(w, h, PixelFormat32bppARGB);
    for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
            const QRgb c = qUnpremultiply(pixels.pixel(column, row));
            // Alpha is masked out on both sides, so the key matches by colour alone.
            const bool keyed = key && (c | 0xFF000000u) == (*key | 0xFF000000u);
            bitmap->SetPixel(column, row, keyed ? 0 : PackARGB(qAlpha(c), qRed(c), qGreen(c), qBlue(c)));
        }
    }
    return bitmap;
}

// Draws list entry index at (x, y) through GDI+ as the entry's icon would draw: alpha kept and
// in full colour (the lists here are all 32-bit, so no greyed or colour-keyed rendering).
void DrawListGlyphThroughGdiPlus(TGPGraphics& g, TCustomImageList* images, int index, int x, int y)
{
    TBitmap entry;
    images->GetBitmap(index, &entry);
    const QImage* pixels = entry.Image();
    if (!pixels || pixels->isNull())
        return;
    const int w = pixels->width(), h = pixels->height();
    std::unique_ptr<TGPBitmap> icon = GdiPlusBitmapOf(*pixels, std::nullopt);
    // Source and target have the same size, so the entry is not scaled.
    g.DrawImage(icon.get(), MakeGPRectF(float(x), float(y), float(w), float(h)), 0, 0, float(w), float(h), UnitPixel);
}

// Draws a picture glyph into r. A BMP has its bottom-left colour transparent: at natural size
// (cut to r) through GDI+, stretched through the bitmap's automatic transparency; any other
// picture is drawn into r by GDI+ (SVG by its own drawing).
void DrawGlyphPicture(TGPGraphics& g, TCanvas* canvas, TGDIPPicture* picture, const TRect& r, bool stretched)
{
    if (picture->HasSVG() || picture->PictureFormat() != pfBMP) {
        picture->DrawImageRect(&g, r.Left, r.Top, r.Width(), r.Height());
        return;
    }
    TMemoryStream data;
    picture->SaveToStream(data);
    // Saving leaves the stream at its end; without going back to the start the reader would find
    // no data.
    data.SetPosition(0);
    if (stretched) {
        DrawTransparentBitmapData(canvas, r, data);
        return;
    }
    // The key colour is cleared in the pixels themselves: a GDI+ colour key of the image
    // attributes leaves those pixels opaque white on this surface.
    TBitmap bitmap;
    try {
        bitmap.LoadFromStream(data);
    } catch (const EInvalidGraphic&) {
        // A bitmap that cannot be read leaves the glyph out, while the rest of the face is still
        // drawn.
        return;
    }
    const QImage* pixels = bitmap.Image();
    if (!pixels || pixels->isNull())
        return;
    std::unique_ptr<TGPBitmap> keyed = GdiPlusBitmapOf(*pixels, pixels->pixel(0, pixels->height() - 1));
    // The source area has the size of r, so a larger bitmap is cut at the right and bottom and not
    // scaled.
    g.DrawImage(keyed.get(), MakeGPRectF(float(r.Left), float(r.Top), float(r.Width()), float(r.Height())), 0, 0,
        float(r.Width()), float(r.Height()), UnitPixel);
}

} // namespace

// Draws the border of a button in a joined row. The left button's outline is open on the right,
// the middle one has just a top and a bottom line, and any other position is taken as the right
// end, open on the left. Separators then close the open sides, except that the right end has no
// separator after it.
void DrawRowBorder(TGPGraphics& g, TButtonPosition position, float x, float y, float w, float h, float r,
    TColor border, bool strong, int separatorInset)
{
    TGPPen pen(GdipColorFromTColor(border), 1);
    const float d = 2 * r;
    TGPPen separator(GdipColorFromTColor(DarkenColor(border, -5)), 1);
    auto rightSeparator = [&] {
        // The inset shortens the line at both ends: with 2 and a height of 21 it runs from y + 2
        // to y + 19.
        g.DrawLine(&separator, x + w, y + float(separatorInset), x + w, y + h - float(separatorInset));
    };
    // The strong edge has the separator's colour and the full height. Otherwise a light grey line
    // stops 2 pixels short of the top and the bottom.
    auto leftEdge = [&] {
        if (strong) {
            g.DrawLine(&separator, x, y, x, y + h);
        } else {
            TGPPen light(GdipColorFromTColor(0xE6E6E6), 1);
            g.DrawLine(&light, x, y + 2, x, y + h - 2);
        }
    };
    if (position == bpLeft) {
        TGPGraphicsPath path;
        // The path runs along the bottom to the left, up the left side and back along the top. It
        // is not closed, since closing it would draw the border colour down the right side too.
        // The arcs are left out at radius zero.
        path.AddLine(x + w, y + h, x + r, y + h);
        if (r > 0)
            path.AddArc(x, y + h - d, d, d, 90, 90);
        path.AddLine(x, y + h - r, x, y + r);
        if (r > 0)
            path.AddArc(x, y, d, d, 180, 90);
        path.AddLine(x + r, y, x + w, y);
        g.DrawPath(&pen, &path);
        rightSeparator();
    } else if (position == bpMiddle) {
        g.DrawLine(&pen, x - 1, y + h, x + w, y + h);
        g.DrawLine(&pen, x - 1, y, x + w, y);
        rightSeparator();
        leftEdge();
    } else {
        TGPGraphicsPath path;
        path.AddLine(x, y, x + w - r, y);
        if (r > 0)
            path.AddArc(x + w - d, y, d, d, 270, 90);
        path.AddLine(x + w, y + r, x + w, y + h - r);
        if (r > 0)
            path.AddArc(x + w - d, y + h - d, d, d, 0, 90);
        path.AddLine(x + w - r, y + h, x, y + h);
        g.DrawPath(&pen, &path);
        leftEdge();
    }
}

// Serves for painting and measuring alike. Colours, fonts and text sizes are worked out in both
// modes, but with measure set the fills and borders are skipped and the size is returned before
// anything is placed. When painting, the order is the stacking order: face, border, focus frame,
// text, glyph and last the drop-down arrow.
TSize TVodCustomGlowButton::PaintFace(TCanvas* canvas, bool measure, TSize requested, TGDIPPicture* picture,
    bool showText, TButtonLayout layout, TDropDownPosition dropDownPosition, TCustomImageList* images,
    bool imageEnabled)
{
    const TGlowButtonAppearance& a = *FAppearance;
    const TColorSet normal {
        a.Color(), a.ColorTo(), a.ColorMirror(), a.ColorMirrorTo(), a.BorderColor(), a.Gradient(), a.GradientMirror()};
    const TColorSet hot {a.ColorHot(), a.ColorHotTo(), a.ColorMirrorHot(), a.ColorMirrorHotTo(), a.BorderColorHot(),
        a.GradientHot(), a.GradientMirrorHot()};
    const TColorSet down {a.ColorDown(), a.ColorDownTo(), a.ColorMirrorDown(), a.ColorMirrorDownTo(),
        a.BorderColorDown(), a.GradientDown(), a.GradientMirrorDown()};
    // Not const, unlike the others: its border can be replaced by the hover border of a checked
    // button.
    TColorSet checked {a.ColorChecked(), a.ColorCheckedTo(), a.ColorMirrorChecked(), a.ColorMirrorCheckedTo(),
        a.BorderColorChecked(), a.GradientChecked(), a.GradientMirrorChecked()};
    const TColorSet disabled {a.ColorDisabled(), a.ColorDisabledTo(), a.ColorMirrorDisabled(),
        a.ColorMirrorDisabledTo(), a.BorderColorDisabled(), a.GradientDisabled(), a.GradientMirrorDisabled()};
    const bool showDisabled = (FState == absDisabled || !Enabled()) && FShowDisabled;
    bool hotFlag = false;
    TColorSet set = normal;
    // The first match decides: disabled, pressed, checked, then hot. hotFlag records that the
    // button looks hovered or pressed, which later controls the two-part fill and the split line.
    if (showDisabled) {
        set = disabled;
    } else if (FState == absDown && FStyle == bsButton) {
        set = down;
        hotFlag = true;
    } else if (FState == absExclusive || (FState == absDown && FStyle == bsCheck)) {
        if (FMouseInControl && a.BorderColorCheckedHot() != clNone && !FMouseDown)
            checked.Border = a.BorderColorCheckedHot();
        set = checked;
        // While the glow runs the face fades from the down colours; the border stays checked.
        const bool checkDown = FStyle == bsCheck && FState == absDown;
        if (FTimer
            && (FMouseInControl || (FStyle != bsCheck && (FGroupIndex <= 0 || FState == absDown))
                || (FMouseEnter && checkDown)))
            set = Blend(set, checked, down, FStepPush, bbKeepBorder);
    } else if (FHot) {
        set = hot;
        hotFlag = true;
    }
    if (set.MirrorFrom == clNone)
        set.MirrorFrom = set.From;
    // During the glow the mix replaces the colours chosen above, so a button the mouse has just
    // left still fades back from hot to normal. The chosen set then supplies just the gradient
    // kinds, and the border where it is kept.
    if (FTimer) {
        const bool checkDown = FStyle == bsCheck && FState == absDown;
        if (!FDown && !FTransparent && FState != absExclusive && !checkDown)
            set = Blend(set, hot, normal, FStepHover, bbBlendBorder);
        else if (checkDown && FDown)
            set = FMouseEnter ? Blend(set, checked, down, FStepPush, bbKeepBorder)
                              : Blend(set, down, checked, FStepPush, bbKeepBorder);
        else if (FDown && FState != absExclusive && !FKeepDown)
            set = Blend(set, down, hot, FStepPush, bbBlendBorder);
    }
    // Under these styles a pressed button in a row keeps the normal border colour, the same as
    // neighbours at rest.
    if (FButtonPosition != bpStandalone && FDown && FMouseDown
        && (FCompStyle == tsOffice2003Blue || FCompStyle == tsOffice2003Silver || FCompStyle == tsOffice2003Olive
            || FCompStyle == tsOffice2003Classic))
        set.Border = a.BorderColor();
    // Set again, because a running glow may have mixed other colours into the disabled ones.
    if (showDisabled)
        set = disabled;
    // Focus shown as hot replaces the whole set, glow mix included, as long as the button is not
    // down. With hotFlag it also gets the hovered look of the drop-down parts.
    if (FHasFocus && (FFocusType == ftHot || FFocusType == ftHotBorder) && !FDown) {
        set = hot;
        hotFlag = true;
    }
    const bool focusBorder = FHasFocus && (FFocusType == ftBorder || FFocusType == ftHotBorder);

    TGPGraphics g(canvas->Handle());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    TRect r = ClientRect();
    const int L0 = r.Left, T0 = r.Top, R = r.Right, B = r.Bottom, W = R - L0, H = B - T0;
    const float s = ControlDPIScale(Parent() ? static_cast<TControl*>(ParentFormOf()) : nullptr, canvas);
    // The strip's width is scaled: a width of 12 at factor 1.5 becomes 18.
    const int dd = RoundEven(FDropDownWidth * s);
    const TRect dropArea = dropDownPosition == dpRight ? TRect {R - dd, T0, R, B} : TRect {L0, B - dd, R, B};
    TRect main = r;
    // A strip on the right always takes its width from the main area. A strip at the bottom takes
    // its height only when the button is split; otherwise glyph and text are laid out over the
    // full height.
    if (FDropDownButton) {
        if (dropDownPosition == dpRight)
            main.Right = dropArea.Left;
        else if (FDropDownSplit)
            main.Bottom = dropArea.Top;
    }
    int Wm = main.Right - main.Left, Hm = main.Bottom - main.Top;
    const int half = H / 2;
    // Needed again for sets put in after the first fallback, such as the disabled or hot one. The
    // order counts: were MirrorFrom filled first, this test would fail and MirrorTo would stay
    // clNone.
    if (set.MirrorTo == clNone && set.MirrorFrom == clNone)
        set.MirrorTo = set.From;
    if (set.MirrorFrom == clNone)
        set.MirrorFrom = set.From;
    const bool transparentLook = FStaticButton
        || (FTransparent && !FMouseEnter && !(FHasFocus && (FFocusType == ftHot || FFocusType == ftHotBorder))
            && FState != absDown);
    // An open drop-down or a checked button gets its face even where the transparent look would
    // leave it out.
    const bool background = !measure && (!transparentLook || FDroppedDown || FDownChecked);
    const bool transpHoverBoth = a.TranspHover() && FTransparent;
    const int L = L0, T = T0;
    if (background) {
        // A split button in the hot look is filled in two parts. With hoverPart 2 the main area
        // has the state's own colours and the drop-down strip those shifted by DarkenColor;
        // otherwise it is the other way round.
        if (FDropDownButton && hotFlag && FDropDownSplit) {
            const int hoverPart = FInButton ? 1 : (FMouseEnter || FMouseDown) ? 2 : 0;
            const TColorSet dark {DarkenColor(set.From, -10), DarkenColor(set.To, -10),
                DarkenColor(set.MirrorFrom, -10), DarkenColor(set.MirrorTo, -10), set.Border, set.Gradient,
                set.GradientMirror};
            TRect ddLower, ddUpper, mLower, mUpper;
            if (dropDownPosition == dpRight) {
                ddLower = {R - dd, T + half - 1, R, B};
                ddUpper = {R - dd, T, R, B - half};
                mLower = {L, T + half - 1, R - dd, B};
                mUpper = {L, T, R - dd, B - half};
            } else {
                // The strip at the bottom is filled as one piece, and the main area above it is
                // halved. With H 60 and dd 12, h2 is 24: the upper half covers rows 0 to 24 and
                // the lower one starts at 23.
                const int h2 = (H - dd) / 2;
                ddLower = {L, B - 6, R, B};
                ddUpper = {L, B - dd, R, B};
                mLower = {L, T + h2 - 1, R, B - dd};
                mUpper = {L, T, R, B - dd - h2};
            }
            const TColorSet& mainSet = hoverPart == 2 ? set : dark;
            // With a transparent hover look the part that is not highlighted gets no fill, so the
            // parent's background stays visible there.
            if (hoverPart == 2 || !transpHoverBoth) {
                FillGlassHalf(g, mLower, mainSet.MirrorTo, mainSet.MirrorFrom, set.GradientMirror, false);
                FillGlassHalf(g, mUpper, mainSet.From, mainSet.To, set.Gradient, true);
            }
            if (hoverPart == 2) {
                if (!transpHoverBoth) {
                    FillGlassHalf(g, ddUpper, dark.From, dark.To, set.Gradient, true);
                    if (dropDownPosition == dpRight)
                        FillGlassHalf(g, ddLower, dark.MirrorTo, dark.MirrorFrom, set.GradientMirror, false);
                }
            } else {
                // The highlighted strip's upper half glows radially whatever gradient the
                // appearance sets.
                FillGlassHalf(g, ddUpper, set.From, set.To, ggRadial, true);
                if (dropDownPosition == dpRight)
                    FillGlassHalf(g, ddLower, set.MirrorTo, set.MirrorFrom, set.GradientMirror, false);
            }
        } else {
            // The halves overlap so that no seam shows. At H 22 the lower one starts at row 10 and
            // the upper one ends before row 11. The upper half is drawn second and wins in the
            // shared row.
            FillGlassHalf(g, {L, T + half - 1, R, B}, set.MirrorTo, set.MirrorFrom, set.GradientMirror, false);
            FillGlassHalf(g, {L, T, R, B - half}, set.From, set.To, set.Gradient, true);
        }
    }
    const float rad = FRounded ? 3.0f : 0.0f;
    if (background && IsBorderVisible() && (!a.NoBorderDefault() || FMouseEnter || FDroppedDown)) {
        if (FButtonPosition == bpStandalone) {
            TGPPen pen(GdipColorFromTColor(set.Border), 1);
            TGPGraphicsPath path;
            // The pen is one pixel wide and centred on the path, so the outline ends at W - 1 and
            // H - 1; at the full size its right and bottom sides would fall outside the button.
            AddRoundRect(path, float(L), float(T), float(W - 1), float(H - 1), rad);
            g.DrawPath(&pen, &path);
        } else {
            // The scenic ribbon look keeps the separator to the next button off the top and
            // bottom edges.
            DrawRowBorder(g, FButtonPosition, float(L), float(T), float(W - 1), float(H - 1), rad, set.Border,
                FMouseEnter || FDownChecked, GlobalScenicRibbon() ? 2 : 0);
        }
    }
    if (focusBorder && !measure) {
        TGPPen pen(GdipColorFromTColor(a.BorderColorFocused()), 1);
        TGPGraphicsPath path;
        // One pixel inside the border on all sides, with the dotted frame one pixel further in:
        // from 1 to W - 2 and from 2 to W - 3.
        AddRoundRect(path, float(L + 1), float(T + 1), float(W - 3), float(H - 3), rad);
        g.DrawPath(&pen, &path);
        TGPPen dots(GdipColorFromTColor(0x808080), 1);
        dots.SetDashStyle(DashStyleDot);
        TGPGraphicsPath inner;
        AddRoundRect(inner, float(L + 2), float(T + 2), float(W - 5), float(H - 5), rad);
        g.DrawPath(&dots, &inner);
    }

    // Text colour and font of the state.
    TColor textColor = a.TextColor() != clNone ? a.TextColor() : Font()->Color();
    if (textColor == clNone)
        textColor = clWindowText;
    // Each later test overrides the earlier ones, so disabled wins over checked, checked over
    // pressed and pressed over hot.
    if (FHot)
        textColor = a.TextColorHot();
    if (FState == absDown)
        textColor = a.TextColorDown();
    if ((FStyle == bsCheck && FState == absDown) || (FState == absExclusive && FGroupIndex != 0))
        textColor = a.TextColorChecked();
    if (!Enabled())
        textColor = a.TextColorDisabled();
    // A copy, because the state's colour and the system font name must not get into the button's
    // own Font.
    TFont font;
    font.Assign(Font());
    font.SetColor(textColor);
    if (a.SystemFont())
        font.SetName(DefaultUIFontName());

    // Adjusted layouts move the glyph and text origin by the margins.
    int Lx = main.Left, Ty = main.Top;
    if (!measure && layout == blGlyphLeftAdjusted)
        Lx += FMarginHorz;
    if (!measure && layout == blGlyphTopAdjusted)
        Ty += FMarginVert;

    // Glyph size.
    const bool hasPicture = picture && !picture->Empty() && picture->GetImageSizes();
    // A picture whose size cannot be determined counts as absent, and the list entry gets its
    // turn.
    const bool hasListGlyph = !hasPicture && images && FImageIndex >= 0;
    int GW = 0, GH = 0;
    if (hasPicture) {
        GW = picture->Width();
        GH = picture->Height();
        if (requested.cx > 0 && requested.cy > 0) {
            GW = requested.cx;
            GH = requested.cy;
        }
    } else if (hasListGlyph) {
        GW = images->Width();
        GH = images->Height();
    }
    QString caption = showText ? Caption() : QString();
    QString wideCaption = showText ? FWideCaption : QString();
    const bool withText = !caption.isEmpty() || !wideCaption.isEmpty();
    if (withText) {
        // From here on GW or GH can hold the gap to the caption as well: a glyph of 16 with a
        // spacing of 4 gives 20. The glyph's drawn size is therefore taken afresh further down.
        if (IsSideLayout(layout) && GW > 0)
            GW += FSpacing;
        if ((layout == blGlyphTop || layout == blGlyphTopAdjusted) && GH > 0)
            GH += FSpacing;
    }
    TSize measured {GW, GH};

    // Text: measured, then placed beside, above or below the glyph.
    QString text = caption.isEmpty() ? wideCaption : caption;
    // A typed backslash and n in the caption becomes a line break when the glyph has its natural
    // size. With a requested glyph size it becomes a space, which keeps the caption on one line.
    const QString lineBreak = requested.cx == 0 || requested.cy == 0 ? QStringLiteral("\n\r") : QStringLiteral(" ");
    text.replace(QStringLiteral("\\n"), lineBreak, Qt::CaseInsensitive);
    if (measure && text.isEmpty())
        text = QStringLiteral("!");
    TGPRectF box = MakeGPRectF(float(Lx), float(Ty), float(Wm), float(Hm));
    double TW = 0, TH = 0, NW = 0, NH = 0, textX = box.X;
    // Without anti-aliasing, or in a font that is no outline font of the screen, the caption
    // goes through the platform's DrawText.
    const bool gdiText = !text.isEmpty() && !GlassCaptionUsesGdiPlus(canvas, &font, FAntiAlias);
    const UINT prefixFlag = FAlwaysShowAccel ? 0 : DT_HIDEPREFIX;
    int textRight = 0;
    TFont gdiNotesFont;
    gdiNotesFont.Assign(FNotesFont.get());
    gdiNotesFont.SetHeight(RoundEven(FNotesFont->Height() * s));
    const QString notes = FNotes->Count() > 0 ? FNotes->Text().trimmed() : QString();
    std::unique_ptr<TGPFont> gpFont, notesFont;
    TGPStringFormat format(FWordWrap ? 0 : StringFormatFlagsNoWrap);
    // Measuring lays the text out within the button's largest size, so that a width limit
    // wraps a long caption.
    if (measure) {
        box.Width = float(Constraints()->MaxWidth() > 0 ? Constraints()->MaxWidth() : 4096);
        box.Height = float(Constraints()->MaxHeight() > 0 ? Constraints()->MaxHeight() : 4096);
    }
    if (!text.isEmpty() && gdiText) {
        canvas->Font()->Assign(&font);
        // DT_CALCRECT draws nothing and only adjusts the rectangle: a single line sets its right
        // side, while wrapped text keeps to the width and extends downwards.
        TRect calc {int(box.X), int(box.Y), int(box.X + box.Width), int(box.Y)};
        DrawText(canvas->RequiredState(TCanvas::csHandleValid | TCanvas::csFontValid), text, -1, &calc,
            DT_CALCRECT | prefixFlag | (FWordWrap ? DT_WORDBREAK : DT_SINGLELINE));
        TW = calc.Width();
        TH = calc.Height();
        textRight = calc.Right;
        if (!notes.isEmpty()) {
            canvas->Font()->Assign(&gdiNotesFont);
            // Notes may use the width that remains beside the glyph and the margin.
            TRect notesCalc {0, 0, int(box.Width) - GW - FMarginHorz, 0};
            DrawText(canvas->RequiredState(TCanvas::csHandleValid | TCanvas::csFontValid), notes, -1, &notesCalc,
                DT_CALCRECT | (FWordWrap ? DT_WORDBREAK : 0));
            NW = notesCalc.Width();
            NH = notesCalc.Height();
        }
        // Above or below, the wider of text and glyph counts and the heights add up. Text of 50 by
        // 13 with a glyph 32 wide, GH 36 and a spacing of 4 gives 54 by 53.
        if (IsTopOrBottomLayout(layout)) {
            measured.cx = std::max(RoundEven(TW) + FSpacing, GW + FSpacing);
            measured.cy = RoundEven(TH) + GH + FSpacing;
        } else {
            const bool right = layout == blGlyphRight || layout == blGlyphRightAdjusted;
            const int textWidth
                = layout == blGlyphLeft || right ? RoundEven(TW) : std::max(RoundEven(TW), RoundEven(NW));
            measured.cx = textWidth + GW + FSpacing;
            measured.cy = std::max(RoundEven(TH) + FSpacing + (right ? 0 : RoundEven(NH)), GH + FSpacing);
        }
    } else if (!text.isEmpty()) {
        format.SetAlignment(layout == blGlyphLeftAdjusted ? StringAlignmentNear
                : layout == blGlyphRightAdjusted          ? StringAlignmentFar
                                                          : StringAlignmentCenter);
        format.SetLineAlignment(layout == blGlyphTopAdjusted ? StringAlignmentNear
                : layout == blGlyphBottomAdjusted            ? StringAlignmentFar
                                                             : StringAlignmentCenter);
        format.SetHotkeyPrefix(FAlwaysShowAccel ? HotkeyPrefixShow : HotkeyPrefixHide);
        format.SetTrimming(FTrimming);
        g.SetTextRenderingHint(
            FAntiAlias == aaAntiAlias ? TextRenderingHintAntiAlias : TextRenderingHintClearTypeGridFit);
        gpFont.reset(TGPGraphics::MakeFont(font));
        // The spacing is held back for side layouts while measuring, so a wrapping caption breaks
        // early enough to leave room for it.
        TGPRectF measureBox = box;
        if (IsSideLayout(layout))
            measureBox.Width -= float(FSpacing);
        TGPRectF bounds {};
        g.MeasureString(text, -1, gpFont.get(), measureBox, &format, bounds);
        TW = bounds.Width;
        TH = bounds.Height;
        textX = bounds.X;
        // Beside the text the glyph narrows its box; above or below it takes no width from
        // it (a wrapping caption would otherwise break inside a word and sit off centre).
        if (GW > 0 && IsSideLayout(layout))
            box.Width -= float(GW + FSpacing);
        // Measured after the box has been narrowed, so notes wrap within the width left beside the
        // glyph.
        if (!notes.isEmpty()) {
            notesFont.reset(TGPGraphics::MakeFont(*FNotesFont, RoundEven(FNotesFont->Size() * s)));
            TGPRectF notesBounds {};
            g.MeasureString(notes, -1, notesFont.get(), box, &format, notesBounds);
            NW = notesBounds.Width;
            NH = notesBounds.Height;
        }
        if (IsTopOrBottomLayout(layout)) {
            measured.cx = std::max(RoundEven(TW) + FSpacing, GW + FSpacing);
            measured.cy = RoundEven(TH) + GH;
        } else {
            measured.cx = std::max(RoundEven(TW), RoundEven(NW)) + GW + FSpacing;
            measured.cy = std::max(RoundEven(TH) + FSpacing + RoundEven(NH), GH + FSpacing);
        }
    }
    // Measuring ends here; everything below sets positions and draws.
    if (measure)
        return measured;

    // Positions.
    if (!FWordWrap)
        box = MakeGPRectF(float(Lx), float(Ty), float(Wm), float(Hm));
    // The glyph's corner starts at the main area's origin, and each layout moves it together with
    // the caption's box.
    int Gx = Lx, Gy = Ty;
    const int centredGy = Ty + std::max(0, (Hm - GH) / 2);
    switch (layout) {
    case blGlyphLeft:
    case blGlyphLeftAdjusted:
        box.X = float(Lx + GW + 2);
        box.Width = float(Wm - GW - 2 - (layout == blGlyphLeftAdjusted ? FMarginHorz : 0));
        // The text was measured centred in almost the whole area. Narrowing its box by GW + 2
        // shifts it right by about half of that, so the glyph goes half of GW left of the measured
        // start. With textX 40 and GW 20 it takes 30 to 50, and the text begins near 51.
        Gx = std::max(2, RoundEven(textX - GW / 2)) + (layout == blGlyphLeftAdjusted ? FMarginHorz : 0);
        // DT_CALCRECT gives no centred start, so glyph and text are centred as one block. With R
        // 100, textRight 40, GW 20 and no drop-down the glyph starts at 18.
        if (gdiText && layout == blGlyphLeft)
            Gx = (R - textRight - GW - (FDropDownButton ? dd : 0)) / 2 - 2;
        Gy = centredGy;
        break;
    case blGlyphTop:
    case blGlyphTopAdjusted:
        box.Y = float(Ty + GH);
        box.Height = float(Hm - GH - 2);
        Gx = Lx + std::max(0, (Wm - GW) / 2);
        // Half of the space above the centred caption goes above the glyph. With a box height of
        // 40, a text height of 16 and a box starting at GH this gives 6; the result is never less
        // than 2.
        Gy = layout == blGlyphTopAdjusted
            ? std::max(2, Ty)
            : std::max(2, std::max(0, (RoundEven(box.Height - TH) / 2) / 2) + int(box.Y) - GH);
        if (gdiText && layout == blGlyphTop)
            Gy -= 4;
        break;
    case blGlyphBottom:
    case blGlyphBottomAdjusted:
        box.Y = 2;
        box.Height = float(layout == blGlyphBottom ? Hm - GH - 2 : Hm - FSpacing - GH);
        Gx = Lx + std::max(0, (Wm - GW) / 2);
        // The glyph follows the centred caption. A box 30 high with text of 14 leaves 8 above, so
        // with 2 more pixels and a spacing of 2 the glyph starts at 26.
        Gy = layout == blGlyphBottom
            ? std::max(0, RoundEven(box.Height - TH) / 2) + RoundEven(TH + (gdiText ? 5 : 2)) + FSpacing
            : Hm / 2 + RoundEven(TH + 2);
        // A tall caption would push the glyph out at the bottom; it is then held 2 pixels inside
        // the edge.
        if (Gy > Hm - GH)
            Gy = Hm - GH - 2;
        if (gdiText && layout == blGlyphBottomAdjusted) {
            box.Height = float(Hm - FSpacing - GH - 2);
            Gy = Hm - GH - 2;
        }
        break;
    case blGlyphRight:
    case blGlyphRightAdjusted:
        box.X = 2;
        box.Width = float(Wm - GW - 4);
        if (layout == blGlyphRightAdjusted) {
            Gx = Wm - GW - 2;
        } else {
            Gx = std::max(0, RoundEven(box.Width - TW) / 2) + RoundEven(TW) + 4;
            if (Gx > Wm - GW)
                Gx = Wm - GW - 2;
        }
        // Beside a caption GW includes the spacing, so it is given back here. With Wm 100, an
        // image of 16 and a spacing of 4 the clamped position 78 becomes 82, and the image ends at
        // 98.
        Gx += FSpacing;
        Gy = centredGy;
        break;
    }

    // Caption and notes.
    if (!text.isEmpty() && gdiText) {
        const int bx = RoundEven(box.X), by = RoundEven(box.Y);
        TRect t {bx, by, bx + RoundEven(box.Width), by + RoundEven(box.Height)};
        const bool withNotes = !notes.isEmpty();
        UINT flags = (FWordWrap ? DT_WORDBREAK : DT_SINGLELINE) | prefixFlag;
        switch (layout) {
        case blGlyphLeft: flags |= DT_CENTER | (withNotes ? 0 : DT_VCENTER); break;
        case blGlyphTop:
        case blGlyphTopAdjusted: flags |= DT_CENTER; break;
        case blGlyphRight:
        case blGlyphBottom: flags |= DT_CENTER | DT_VCENTER; break;
        case blGlyphLeftAdjusted:
            t.Left += 2;
            if (withNotes)
                t.Top = (t.Bottom - t.Top - RoundEven(TH) - RoundEven(NH)) / 2;
            else
                flags |= DT_VCENTER;
            break;
        case blGlyphRightAdjusted: flags |= DT_RIGHT | DT_VCENTER; break;
        case blGlyphBottomAdjusted: flags |= DT_CENTER | DT_BOTTOM; break;
        }
        TFont gdiFont;
        gdiFont.Assign(&font);
        // Text drawn through GDI is a fixed grey when disabled, whatever colour the appearance
        // gives.
        if (!Enabled())
            gdiFont.SetColor(0x808080);
        // Brush and background mode are both transparent, so the face stays visible between the
        // letters.
        canvas->Brush()->SetStyle(bsClear);
        canvas->Font()->Assign(&gdiFont);
        HDC dc = canvas->RequiredState(TCanvas::csHandleValid | TCanvas::csFontValid | TCanvas::csBrushValid);
        SetBkMode(dc, TRANSPARENT);
        // GDI centres vertically only for a single line. Wrapped text is therefore measured once
        // more and its top set by hand: in a box of 0 to 40, text 26 high starts at 7. With notes
        // beside a left glyph their height is included, so both are centred together.
        if (FWordWrap) {
            TRect calc = t;
            DrawText(dc, text, -1, &calc, flags | DT_CALCRECT);
            int h = calc.Height();
            const bool leftLayout = layout == blGlyphLeft || layout == blGlyphLeftAdjusted;
            if (leftLayout && withNotes)
                h += RoundEven(NH);
            if (leftLayout || layout == blGlyphRight || layout == blGlyphBottom || layout == blGlyphRightAdjusted)
                t.Top = (t.Bottom - t.Top - h) / 2;
            else if (layout == blGlyphTop)
                t.Top = Gy + GH;
            else if (layout == blGlyphBottomAdjusted)
                t.Top = t.Bottom - h;
        }
        DrawText(dc, text, -1, &t, flags);
        if (withNotes) {
            // The notes take the strip right below the caption, in their own font and with the
            // same flags.
            t.Top += RoundEven(TH);
            t.Bottom = t.Top + RoundEven(NH);
            canvas->Font()->Assign(&gdiNotesFont);
            DrawText(canvas->RequiredState(TCanvas::csHandleValid | TCanvas::csFontValid), notes, -1, &t, flags);
        }
    } else if (!text.isEmpty() && gpFont) {
        if (!notes.isEmpty()) {
            // With notes the box is moved instead of the text being centred in it: in a height of
            // 60, a caption of 14 and notes of 26 leave 20, so the box goes down by 10. The notes
            // follow lower by the caption's height.
            format.SetLineAlignment(StringAlignmentNear);
            box.Y += float((box.Height - RoundEven(TH) - RoundEven(NH)) / 2);
            if (layout == blGlyphTop || layout == blGlyphBottom || layout == blGlyphTopAdjusted)
                box.Y += float(GH);
        }
        box.X -= 1;
        TGPSolidBrush brush(GdipColorFromTColor(textColor));
        g.DrawString(text, -1, gpFont.get(), box, &format, &brush);
        if (!notes.isEmpty() && notesFont) {
            box.Y += float(RoundEven(TH));
            TGPSolidBrush notesBrush(GdipColorFromTColor(FNotesFont->Color()));
            g.DrawString(notes, -1, notesFont.get(), box, &format, &notesBrush);
        }
    }

    // Glyph: beside the text, or centred in the main area without text.
    if (hasPicture || hasListGlyph) {
        if (FDropDownButton) {
            if (dropDownPosition == dpBottom)
                Hm -= 8;
            else
                Wm -= dd;
        }
        // A requested size is the glyph's own: the spacing GW holds beside a caption is not.
        const bool stretched = requested.cx > 0 && requested.cy > 0;
        int w = requested.cx, h = requested.cy;
        if (hasListGlyph) {
            w = images->Width();
            h = images->Height();
        } else if (!stretched) {
            // At natural size a picture larger than the available area is cut to it.
            w = std::min(picture->Width(), Wm);
            h = std::min(picture->Height(), Hm);
        }
        // Without a caption the layout's position is dropped and the glyph is centred.
        if (!withText) {
            Gx = Lx + std::max(0, (Wm - w) / 2);
            Gy = Ty + std::max(0, (Hm - h) / 2);
        }
        // A disabled button without DisabledImages has its list with imageEnabled off, which
        // draws the picture greyed; DisabledImages comes with imageEnabled on (full colour).
        // On a quick access toolbar under the tab glass and scenic look the entry goes
        // through GDI+ (there is no glass toolbar here: no desktop composition).
        const bool qatGlass = Parent() && Parent()->ClassName() == QLatin1String("TVodQuickAccessToolBar")
            && GlobalTabGlass() && GlobalScenicRibbon();
        if (hasListGlyph && qatGlass)
            DrawListGlyphThroughGdiPlus(g, images, FImageIndex, Gx, Gy);
        else if (hasListGlyph)
            images->Draw(canvas, Gx, Gy, FImageIndex, imageEnabled);
        else
            DrawGlyphPicture(g, canvas, picture, TRect {Gx, Gy, Gx + w, Gy + h}, stretched);
    }

    if (FDropDownButton) {
        if ((hotFlag || SplitLineAlways) && FDropDownSplit) {
            TGPPen pen(GdipColorFromTColor(set.Border), 1);
            if (dropDownPosition == dpBottom)
                g.DrawLine(&pen, float(dropArea.Left), float(dropArea.Top), float(dropArea.Right), float(dropArea.Top));
            else
                g.DrawLine(
                    &pen, float(dropArea.Left), float(dropArea.Top), float(dropArea.Left), float(dropArea.Bottom));
        }
        // Centres an arrow 3 units wide when it points down, or 5 units otherwise. In a strip of
        // 12 at scale 1 the downward arrow starts 4 pixels in.
        const int ax = dropArea.Left
            + ((dropArea.Right - dropArea.Left) - RoundEven(s * (FDropDownDirection == ddDown ? 3 : 5))) / 2;
        const int ay = dropArea.Top + 1 + ((dropArea.Bottom - dropArea.Top) - 3) / 2;
        const TColor arrowColor = Enabled() ? textColor : TColor(0x808080);
        if (GlobalTabGlass() && GlobalScenicRibbon()) {
            // Under the tab glass and scenic look: a small filled triangle pointing down,
            // whatever the direction (there is no glass quick access toolbar here).
            const int n = RoundEven(s * 3);
            TGPPen pen(AlphaColorToARGB(200, arrowColor), 1);
            // Each row is shorter by one pixel at both ends. With n 3 the rows run from ax to ax +
            // 5, from ax + 1 to ax + 4 and from ax + 2 to ax + 3, starting at height ay.
            for (int k = 0; k < n; ++k) {
                const float y = float(ay - n + 3 + k);
                g.DrawLine(&pen, float(ax - n + 3 + k), y, float(ax - n + 3 + 2 * n - k - 1), y);
            }
        } else {
            const int e = RoundEven(2 * s) / 2;
            const float gx = float(ax + RoundEven(s) - e + 1), gy = float(ay - e + 1), d = s;
            TGPPen pen(GdipColorFromTColor(arrowColor), 1.4f * s);
            // The arrow is an open angle of two strokes meeting at the middle point. At scale 1
            // the downward one goes from 3 left and 2 up to 1 below the origin and back up to the
            // right. A direction other than down or right points up.
            TGPPointF pts[3];
            if (FDropDownDirection == ddDown)
                pts[0] = {gx - 3 * d, gy - 2 * d}, pts[1] = {gx, gy + d}, pts[2] = {gx + 3 * d, gy - 2 * d};
            else if (FDropDownDirection == ddRight)
                pts[0] = {gx - 2 * d, gy - 3 * d}, pts[1] = {gx + d, gy}, pts[2] = {gx - 2 * d, gy + 3 * d};
            else
                pts[0] = {gx - 3 * d, gy + d}, pts[1] = {gx, gy - 2 * d}, pts[2] = {gx + 3 * d, gy + d};
            g.DrawLine(&pen, pts[0].X, pts[0].Y, pts[1].X, pts[1].Y);
            g.DrawLine(&pen, pts[1].X, pts[1].Y, pts[2].X, pts[2].Y);
        }
    }
    // The painted face returns the same kind of size as a measuring call, with the spacing
    // included.
    return measured;
}
