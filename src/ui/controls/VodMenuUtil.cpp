// Menu painters: gradients, frames and separator bars.
#include "ui/controls/VodMenuUtil.h"

#include "platform/gdi/Graphics.h"

#include <algorithm>

// Paints the gradients, frames and bars of styled menus and does the colour and rectangle
// arithmetic behind them. The frame, clipped and separator painters build on DrawMenuGradient,
// which takes the colour of each row or column from Interpolate and leaves equal end colours to
// FillSolid. Painters take colorTo before color although the gradient runs from color to colorTo,
// so swapping the two arguments reverses it.
void RaiseInvalidPropertyIndex(int index)
{
    throw EInvalidPropertyIndex(QStringLiteral("Invalid property index %1.").arg(index));
}

int RValue(TColor color) { return int(ColorToRGB(color) & 0xFF); }
int GValue(TColor color) { return int((ColorToRGB(color) >> 8) & 0xFF); }
int BValue(TColor color) { return int((ColorToRGB(color) >> 16) & 0xFF); }

// Masking keeps an out-of-range channel inside its own byte instead of spilling into the next: 256
// becomes 0.
quint32 MakeColor32(int r, int g, int b, int a)
{
    return quint32(r & 0xFF) | (quint32(g & 0xFF) << 8) | (quint32(b & 0xFF) << 16) | (quint32(a & 0xFF) << 24);
}

// Computes the right and bottom edges and subtracts the size, so the result is exactly w by h
// whatever the rounding. With Left 0, Right 10 and w 3, cx is 13 / 2 = 6 and the rectangle spans 3
// to 6.
TRect CenterRectOnMiddle(const TRect& r, int w, int h)
{
    const int cx = (r.Left + r.Right + w) / 2;
    const int cy = (r.Top + r.Bottom + h) / 2;
    return TRect{cx - w, cy - h, cx, cy};
}

namespace {

// The colour at position pos of span steps between start and end (integer rule).
TColor Interpolate(TColor start, TColor end, int pos, int span)
{
    if (span <= 0)
        return TColor(ColorToRGB(start));
    // Multiplies before dividing, or the fraction would be lost. From 0 to 200 over 10 steps, pos
    // 9 gives 180; the end colour is reached only at pos == span.
    auto mix = [&](int a, int b) { return a + (b - a) * pos / span; };
    return TColor(MakeColor32(mix(RValue(start), RValue(end)), mix(GValue(start), GValue(end)),
                              mix(BValue(start), BValue(end)), 0));
}

void FillSolid(TCanvas* canvas, const TRect& r, TColor color)
{
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(color);
    canvas->FillRect(r);
}

} // namespace

void DrawMenuGradient(TCanvas* canvas, const TRect& r, TGradientDirection direction, TColor colorTo, TColor color)
{
    if (colorTo == clNone)
        colorTo = color;
    if (RectHeight(r) <= 0 || RectWidth(r) <= 0)
        return;
    if (ColorToRGB(colorTo) == ColorToRGB(color)) {
        FillSolid(canvas, r, color);
        return;
    }
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetStyle(psSolid);
    if (direction == gdVertical) {
        const int height = RectHeight(r);
        for (int y = r.Top; y < r.Bottom; ++y) {
            canvas->Pen()->SetColor(Interpolate(color, colorTo, y - r.Top, height));
            canvas->MoveTo(r.Left, y);
            canvas->LineTo(r.Right, y);
        }
    } else {
        const int width = RectWidth(r);
        for (int x = r.Left; x < r.Right; ++x) {
            canvas->Pen()->SetColor(Interpolate(color, colorTo, x - r.Left, width));
            canvas->MoveTo(x, r.Top);
            canvas->LineTo(x, r.Bottom);
        }
    }
}

void DrawClippedMenuGradient(TCanvas* canvas, const TRect& full, TGradientDirection direction, TColor colorTo,
                             TColor color, const TRect& clip)
{
    const TRect x{std::max(full.Left, clip.Left), std::max(full.Top, clip.Top), std::min(full.Right, clip.Right),
                  std::min(full.Bottom, clip.Bottom)};
    if (x.Right <= x.Left || x.Bottom <= x.Top)
        return;
    // Interpolate has no rule for clNone, so it is resolved first.
    if (colorTo == clNone)
        colorTo = color;
    // The second colour is taken at the clip's exclusive edge because DrawMenuGradient stops one
    // step short of its end. For 0 to 200 over 100 rows, clipped to 25..50, the ends are 50 and
    // 100, and row 49 gets 50 + 50 * 24 / 25 = 98, as in the full gradient.
    TColor from, to;
    if (direction == gdHorizontal) {
        from = Interpolate(color, colorTo, x.Left - full.Left, RectWidth(full));
        to = Interpolate(color, colorTo, x.Right - full.Left, RectWidth(full));
    } else {
        from = Interpolate(color, colorTo, x.Top - full.Top, RectHeight(full));
        to = Interpolate(color, colorTo, x.Bottom - full.Top, RectHeight(full));
    }
    DrawMenuGradient(canvas, x, direction, to, from);
}

void DrawGradientFrame(TCanvas* canvas, const TRect& r, bool fill, TColor border, TGradientDirection direction,
                       TColor colorTo, TColor color)
{
    if (fill && color != clNone)
        DrawMenuGradient(canvas, r, direction, colorTo, color);
    if (border != clNone) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(border);
        canvas->FrameRect(r);
    }
}

void DrawMirrorGradientFrame(TCanvas* canvas, const TRect& r, bool fill, TColor border,
                             TGradientDirection direction, TColor mirrorTo, TColor mirror, TColor colorTo,
                             TColor color)
{
    if (fill && color != clNone) {
        if (mirror == clNone) {
            DrawMenuGradient(canvas, r, direction, colorTo, color);
        } else {
            // The split is top and bottom for either direction; an odd height gives its extra row
            // to the lower part (21 rows: 10 and 11).
            const int middle = r.Top + RectHeight(r) / 2;
            DrawMenuGradient(canvas, TRect{r.Left, r.Top, r.Right, middle}, direction, colorTo, color);
            DrawMenuGradient(canvas, TRect{r.Left, middle, r.Right, r.Bottom}, direction, mirrorTo, mirror);
        }
    }
    // Passing false for fill draws the border alone, over the finished halves.
    DrawGradientFrame(canvas, r, false, border, direction, colorTo, color);
}

void DrawSeparatorBar(TCanvas* canvas, TRect r, int margin, int gradientWidth, TGradientType gradientType,
                      TGradientDirection direction, TColor colorTo, TColor color)
{
    // Resolved up front because colorTo also serves below as a starting colour, where
    // DrawMenuGradient does not replace clNone.
    if (colorTo == clNone)
        colorTo = color;
    int g = gradientWidth;
    if (direction == gdHorizontal) {
        r.Left += margin;
        r.Right -= margin;
        if (g < RectWidth(r)) {
            switch (gradientType) {
            case gtLeft: FillSolid(canvas, TRect{r.Left + g, r.Top, r.Right, r.Bottom}, colorTo); break;
            case gtRight: FillSolid(canvas, TRect{r.Left, r.Top, r.Right - g, r.Bottom}, colorTo); break;
            case gtBoth: FillSolid(canvas, TRect{r.Left + g / 2, r.Top, r.Right - g / 2, r.Bottom}, color); break;
            }
        } else {
            g = RectWidth(r);
        }
        // Reached with 0 when gradientWidth is 0 and the solid fill has covered the bar, or when
        // the margins use up the width.
        if (g <= 0)
            return;
        switch (gradientType) {
        case gtLeft: DrawMenuGradient(canvas, TRect{r.Left, r.Top, r.Left + g, r.Bottom}, gdHorizontal, colorTo, color); break;
        case gtRight: DrawMenuGradient(canvas, TRect{r.Right - g, r.Top, r.Right, r.Bottom}, gdHorizontal, color, colorTo); break;
        // Here the outer ends start in colorTo and reach color at the middle; the one-sided types
        // have color at the tip and colorTo elsewhere.
        case gtBoth:
            DrawMenuGradient(canvas, TRect{r.Left, r.Top, r.Left + g / 2, r.Bottom}, gdHorizontal, color, colorTo);
            DrawMenuGradient(canvas, TRect{r.Right - g / 2, r.Top, r.Right, r.Bottom}, gdHorizontal, colorTo, color);
            break;
        }
    } else {
        r.Top += margin;
        r.Bottom -= margin;
        // Gives each end the full gradientWidth: 20 makes two ends of 20 rows, where the
        // horizontal branch makes two of 10 columns.
        if (gradientType == gtBoth)
            g *= 2;
        if (g < RectHeight(r)) {
            switch (gradientType) {
            case gtLeft: FillSolid(canvas, TRect{r.Left, r.Top, r.Right, r.Bottom - g}, colorTo); break;
            case gtRight: FillSolid(canvas, TRect{r.Left, r.Top + g, r.Right, r.Bottom}, colorTo); break;
            case gtBoth: FillSolid(canvas, TRect{r.Left, r.Top + g / 2, r.Right, r.Bottom - g / 2}, color); break;
            }
        } else {
            g = RectHeight(r);
        }
        if (g <= 0)
            return;
        switch (gradientType) {
        // In a vertical bar gtLeft puts the gradient at the bottom and gtRight at the top.
        case gtLeft: DrawMenuGradient(canvas, TRect{r.Left, r.Bottom - g, r.Right, r.Bottom}, gdVertical, color, colorTo); break;
        case gtRight: DrawMenuGradient(canvas, TRect{r.Left, r.Top, r.Right, r.Top + g}, gdVertical, colorTo, color); break;
        case gtBoth:
            DrawMenuGradient(canvas, TRect{r.Left, r.Top, r.Right, r.Top + g / 2}, gdVertical, color, colorTo);
            DrawMenuGradient(canvas, TRect{r.Left, r.Bottom - g / 2, r.Right, r.Bottom}, gdVertical, colorTo, color);
            break;
        }
    }
}
