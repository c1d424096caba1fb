// The progress gauge: settings, position bookkeeping, the drawing routine and the styles.
#include "ui/controls/VodProgressBar.h"

#include "platform/core/Timer.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// DrawGauge lays this colour under a rounded gauge, so the corners outside the round rectangle
// have one known colour when Paint draws the bitmap as transparent.
constexpr TColor TransparentKey = 0xFF00FF;

// Pen and brush of one colour, then a rectangle: a solid fill including the right and
// bottom edge pen pixels as the GDI rectangle routine draws them.
void FillGaugeRect(TCanvas* canvas, TColor color, const TRect& r)
{
    canvas->Pen()->SetColor(color);
    canvas->Brush()->SetColor(color);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Rectangle(r);
}

// A part painted with a level's colour pair: two gradient halves across the thickness, or
// the level's colour alone.
void PaintLevelPart(TCanvas* canvas, const TRect& r, TColor color, TColor colorTo, const TGaugeSettings& s)
{
    // Without a gradient colorTo is ignored.
    if (!s.ShowGradient) {
        FillGaugeRect(canvas, color, r);
        return;
    }
    // The gradient runs across the bar's thickness, with colorTo at both outer edges and color in
    // the middle. A horizontal part from 1 to 17 is split at 9: the upper half runs from colorTo
    // to color, the lower half back again.
    if (s.Orientation == goHorizontal) {
        const int mid = r.Top + (r.Bottom - r.Top) / 2;
        DrawGradientBands(canvas, colorTo, color, false, Rect(r.Left, r.Top, r.Right, mid), s.Steps);
        DrawGradientBands(canvas, color, colorTo, false, Rect(r.Left, mid, r.Right, r.Bottom), s.Steps);
    } else {
        const int mid = r.Left + (r.Right - r.Left) / 2;
        DrawGradientBands(canvas, colorTo, color, true, Rect(r.Left, r.Top, mid, r.Bottom), s.Steps);
        DrawGradientBands(canvas, color, colorTo, true, Rect(mid, r.Top, r.Right, r.Bottom), s.Steps);
    }
}

// Level 3 is the completed state, which DrawSingle picks at 100 percent; other numbers outside 0
// to 2 get its colours too.
void LevelColors(const TGaugeSettings& s, int level, TColor& color, TColor& colorTo)
{
    switch (level) {
    case 0: color = s.Level0Color; colorTo = s.Level0ColorTo; break;
    case 1: color = s.Level1Color; colorTo = s.Level1ColorTo; break;
    case 2: color = s.Level2Color; colorTo = s.Level2ColorTo; break;
    default: color = s.Level3Color; colorTo = s.Level3ColorTo; break;
    }
}

void PaintLevel(TCanvas* canvas, const TRect& r, int level, const TGaugeSettings& s)
{
    TColor color = 0;
    TColor colorTo = 0;
    LevelColors(s, level, color, colorTo);
    PaintLevelPart(canvas, r, color, colorTo, s);
}

int RoundI(double value) { return int(Round(value)); }

// Paints the three threshold zones behind the bar, so it must run before the bar is drawn.
void DrawLevelBackgrounds(TCanvas* canvas, const TRect& r, const TGaugeSettings& s, int length)
{
    if (s.Level0BkColor == clNone && s.Level1BkColor == clNone && s.Level2BkColor == clNone)
        return;
    // With length 126 and thresholds 70 and 90, the zones measure 88, 25 and 13 pixels. The last
    // takes whatever remains, so rounding in the first two neither adds nor loses a pixel.
    const int z0 = RoundI(s.Level1Perc / 100.0 * length);
    const int z1 = RoundI(length * (s.Level2Perc - s.Level1Perc) / 100.0);
    const int z2 = length - z0 - z1;
    TRect zone0, zone1, zone2;
    // Each zone is placed from the edge of the one before it: left to right when horizontal,
    // bottom to top when vertical. All three are worked out even if one is not painted, since the
    // next depends on it.
    if (s.Orientation == goHorizontal) {
        zone0 = Rect(r.Left + 2, r.Top + 1, r.Left + z0, r.Bottom - 1);
        zone1 = Rect(zone0.Right, r.Top + 1, zone0.Right + z1, r.Bottom - 1);
        zone2 = Rect(zone1.Right, r.Top + 1, zone1.Right + z2, r.Bottom - 1);
    } else {
        zone0 = Rect(r.Left + 1, r.Bottom - z0 + 1, r.Right - 1, r.Bottom - 2);
        zone1 = Rect(r.Left + 1, zone0.Top - z1, r.Right - 1, zone0.Top);
        zone2 = Rect(r.Left + 1, zone1.Top - z2 - 1, r.Right - 1, zone1.Top - 1);
    }
    // clNone leaves the zone showing the gauge's general background.
    if (s.Level0BkColor != clNone)
        FillGaugeRect(canvas, s.Level0BkColor, zone0);
    if (s.Level1BkColor != clNone)
        FillGaugeRect(canvas, s.Level1BkColor, zone1);
    if (s.Level2BkColor != clNone)
        FillGaugeRect(canvas, s.Level2BkColor, zone2);
}

// Draws the bar as up to three joined pieces, each in its own level's colours, and stops at the
// level that contains p. With length 126, thresholds 70 and 90 and p = 80, the pieces are 88 and
// 13 pixels long, and the third is not reached.
void DrawStacked(TCanvas* canvas, const TRect& r, const TGaugeSettings& s, int p, int length)
{
    const bool horizontal = s.Orientation == goHorizontal;
    const int d0 = p < s.Level1Perc ? RoundI(p / 100.0 * length) : RoundI(s.Level1Perc / 100.0 * length);
    const TRect b0 = horizontal ? Rect(r.Left + 1, r.Top + 1, r.Left + 1 + d0, r.Bottom - 1)
                                : Rect(r.Left + 1, r.Bottom - d0 + 1, r.Right - 1, r.Bottom - 2);
    PaintLevel(canvas, b0, 0, s);
    if (p < s.Level1Perc)
        return;
    const int d1 = p < s.Level2Perc ? RoundI((p - s.Level1Perc) / 100.0 * length)
                                    : RoundI((s.Level2Perc - s.Level1Perc) / 100.0 * length);
    const TRect b1 = horizontal ? Rect(b0.Right, r.Top + 1, b0.Right + d1, r.Bottom - 1)
                                : Rect(r.Left + 1, b0.Top - d1, r.Right - 1, b0.Top);
    PaintLevel(canvas, b1, 1, s);
    if (p < s.Level2Perc)
        return;
    // At 100 percent the last piece takes the remaining pixels, so separate rounding cannot leave
    // the bar short. With pieces of 88 and 25 in a length of 126 it gets 13.
    const int d2 = p == 100 ? RoundI(length - d0 - d1) : RoundI((p - s.Level2Perc) / 100.0 * length);
    const TRect b2 = horizontal ? Rect(b1.Right, r.Top + 1, b1.Right + d2, r.Bottom - 1)
                                : Rect(r.Left + 1, b1.Top - d2 - 1, r.Right - 1, b1.Top - 1);
    PaintLevel(canvas, b2, 2, s);
}

// Paints the whole bar in the colours of one level, either as a single piece or as blocks of
// length k separated by gaps of m.
void DrawSingle(TCanvas* canvas, const TRect& r, const TGaugeSettings& s, int p, int length, int m, int k)
{
    const bool horizontal = s.Orientation == goHorizontal;
    // With thresholds 70 and 90, 69 gives level 0, 70 level 1, 90 level 2 and 100 level 3. A
    // threshold belongs to the level above it.
    const int level = p < s.Level1Perc ? 0 : p < s.Level2Perc ? 1 : p >= 100 ? 3 : 2;
    if (s.CompletionSmooth) {
        // g is measured from the gauge's edge, not from the inset: at 50 percent of 126 the bar
        // runs from 2 to 63.
        const int g = RoundI(p / 100.0 * length);
        PaintLevel(canvas,
                   horizontal ? Rect(r.Left + m, r.Top + m, r.Left + g, r.Bottom - m)
                              : Rect(r.Left + m, r.Bottom - g, r.Right - m, r.Bottom - m),
                   level, s);
        return;
    }
    const int t = RoundI(double(length * p) / 100.0);
    // Too short for a full block and its gap, so one shortened block is drawn. With m = 2 and t =
    // 6 it is 5 pixels long; for t of 0 or 1 nothing is drawn.
    if (t < 10) {
        if (t > 1)
            PaintLevel(canvas,
                       horizontal ? Rect(r.Left + m, r.Top + m, r.Left + m + t - 1, r.Bottom - m)
                                  : Rect(r.Left + m, r.Bottom - m - t + 1, r.Right - m, r.Bottom - m),
                       level, s);
        return;
    }
    TRect block = horizontal ? Rect(r.Left + m, r.Top + m, r.Left + m + k, r.Bottom - m)
                             : Rect(r.Left + m, r.Bottom - m - k, r.Right - m, r.Bottom - m);
    PaintLevel(canvas, block, level, s);
    // The first block is already painted, hence the minus one. With m = 2, k = 7 and t = 63 there
    // are 6 more, 7 in all, and nothing is left over.
    const int more = t / (m + k) - 1;
    for (int i = 0; i < more; ++i) {
        if (horizontal) {
            block.Left = block.Right + m;
            block.Right = block.Left + k;
        } else {
            block.Bottom = block.Top - m;
            block.Top = block.Bottom - k;
        }
        PaintLevel(canvas, block, level, s);
    }
    const int rest = t % (m + k);
    // A remainder shorter than the gap shows nothing. With t = 66 and a step of 9 the remainder is
    // 3, so after the 2-pixel gap a 1-pixel piece follows.
    if (rest >= m) {
        if (horizontal) {
            const int end = block.Right;
            block.Left = end + m;
            block.Right = end + rest;
        } else {
            const int end = block.Top;
            block.Bottom = end - m;
            // Keeps the last piece of a vertical bar from running past the top inset.
            block.Top = std::max(end - rest, r.Top + m);
        }
        PaintLevel(canvas, block, level, s);
    }
}

// Expects a full bar to be painted already. It covers both sides with the background colour and so
// leaves a short window of the bar visible around InfinitePos.
void DrawInfiniteWindow(TCanvas* canvas, const TRect& r, const TGaugeSettings& s)
{
    canvas->Pen()->SetColor(s.BackgroundColor);
    canvas->Brush()->SetColor(s.BackgroundColor);
    canvas->Brush()->SetStyle(bsSolid);
    if (s.Orientation == goHorizontal) {
        const int w = r.Right - r.Left;
        // Gauges of 4 pixels or less have no room for the window to travel, so it stays at the
        // start.
        const int g = w > 4 ? RoundI(s.InfinitePos / 100.0 * (w - 4)) : 0;
        // At width 128 and position 50, g is 62, so the covers run from 2 to 52 and from 74 to
        // 126, leaving 22 pixels of bar. The max and min calls keep a cover from turning inside
        // out near the ends.
        canvas->Rectangle(r.Left + 2, r.Top + 1, std::max(r.Left + g - 10, r.Left + 2), r.Bottom - 1);
        canvas->Rectangle(std::min(r.Left + g + 12, r.Right - 2), r.Top + 2, r.Right - 2, r.Bottom - 2);
    } else {
        const int h = r.Bottom - r.Top;
        const int g = h > 4 ? RoundI(s.InfinitePos / 100.0 * (h - 4)) : 0;
        canvas->Rectangle(r.Left + 2, r.Top + 2, r.Right - 2, std::max(r.Top + g - 10, r.Top + 2));
        canvas->Rectangle(r.Left + 2, std::min(r.Top + g + 12, r.Bottom - 2), r.Right - 2, r.Bottom - 2);
    }
}

// Shows the percentage or the raw value, and a non-empty Format replaces both; it receives the
// value and the maximum. p is the percentage drawn, so it is 100 in infinite mode.
void DrawText(TCanvas* canvas, const TRect& r, const TGaugeSettings& s, int p)
{
    // A clear brush keeps the text from painting a box over the bar.
    canvas->Brush()->SetStyle(bsClear);
    if (s.Font)
        canvas->SetFont(s.Font);
    QString text = s.ShowPercentage ? QString::number(p) + QLatin1Char('%') : QString::number(s.Value);
    if (!s.Format.isEmpty())
        text = ::Format(s.Format, {s.Value, s.Max});
    if (s.Orientation == goHorizontal) {
        const TSize size = canvas->TextExtent(text);
        canvas->TextOut(r.Left + (r.Right - r.Left) / 2 - size.cx / 2, r.Top + (r.Bottom - r.Top) / 2 - size.cy / 2,
                        text);
    } else {
        TFont rotated;
        // Works on a copy, so the font being rotated is not the one passed in with the settings.
        rotated.Assign(canvas->Font());
        const TSize size = canvas->TextExtent(text);
        // Orientation is in tenths of a degree: 900 turns the text a quarter turn so it reads
        // upwards.
        rotated.SetOrientation(900);
        canvas->SetFont(&rotated);
        // The size was measured before rotation, so cx now runs vertically. The text starts half
        // its length below the centre and climbs.
        canvas->TextOut(r.Left + (r.Right - r.Left) / 2 - size.cy / 2, r.Top + (r.Bottom - r.Top) / 2 + size.cx / 2,
                        text);
    }
}

} // namespace

// Paints R as N flat bands, along x or along y. The colour moves on by a fraction of i / N, so the
// last band stops one step before ToColor: a channel going from 0 to 200 in 4 bands takes 0, 50,
// 100 and 150.
void DrawGradientBands(TCanvas* Canvas, TColor FromColor, TColor ToColor, bool AcrossX, const TRect& R, int N)
{
    // Zero steps would divide by zero below; one band in FromColor is drawn instead.
    if (N == 0)
        N = 1;
    // System colours have to be resolved to real ones before their channels can be split.
    const COLORREF from = ColorToColorRef(FromColor);
    const COLORREF to = ColorToColorRef(ToColor);
    const int r0 = GetRValue(from), g0 = GetGValue(from), b0 = GetBValue(from);
    const int dr = GetRValue(to) - r0, dg = GetGValue(to) - g0, db = GetBValue(to) - b0;
    const double h = AcrossX ? double(R.Right - R.Left) / N : double(R.Bottom - R.Top) / N;
    for (int i = 0; i < N; ++i) {
        const int red = r0 + RoundI(double(i) * dr / N);
        const int green = g0 + RoundI(double(i) * dg / N);
        const int blue = b0 + RoundI(double(i) * db / N);
        const TColor color = TColor(RGB(red, green, blue));
        const int t = RoundI(i * h);
        // One pixel more than the whole part of the step, so rounded offsets leave no gaps. With 7
        // pixels and 3 bands the offsets are 0, 2 and 5 and each band is 3 long; the min below
        // cuts the last one at the edge.
        const int len = int(Trunc(h)) + 1;
        const TRect band = AcrossX ? Rect(R.Left + t, R.Top, std::min(R.Right, R.Left + t + len), R.Bottom)
                                   : Rect(R.Left, R.Top + t, R.Right, std::min(R.Bottom, R.Top + t + len));
        FillGaugeRect(Canvas, color, band);
    }
}

// Paints from back to front: background and border, threshold zones, bar, the covers for infinite
// mode, then text. Settings and R are taken by value because both are adjusted along the way.
void DrawGauge(TCanvas* Canvas, TRect R, TGaugeSettings Settings, double Scale)
{
    TGaugeSettings& s = Settings;
    // m is the gap between blocks and also the bar's inset; k is the length of a block. At scale 1
    // they are 2 and 7.
    const int m = RoundI(2 * Scale);
    const int k = RoundI(7 * Scale);
    // Taken before R is widened below, and less one border pixel at each end: a gauge 128 wide has
    // a length of 126.
    const int length = (s.Orientation == goVertical ? R.Bottom - R.Top : R.Right - R.Left) - 2;
    int p = s.Position;
    // Infinite mode draws a full bar and then hides most of it. Thresholds of 101 keep the 100
    // percent bar in level 0, for the stacked and the single drawing alike.
    if (s.Infinite) {
        p = 100;
        s.Level1Perc = 101;
        s.Level2Perc = 101;
    }

    // Must come before the round rectangle, which leaves the corners untouched.
    if (s.Rounded)
        FillGaugeRect(Canvas, TransparentKey, R);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(s.BackgroundColor);
    Canvas->Pen()->SetColor(s.ShowBorder ? s.BorderColor : s.BackgroundColor);
    if (s.Rounded)
        Canvas->RoundRect(R, 6, 6);
    else
        Canvas->Rectangle(R);

    // The parts drawn later keep clear of the border line. Without a border R grows by a pixel on
    // each side, so they use that space as well.
    if (!s.ShowBorder)
        R = Rect(R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1);

    DrawLevelBackgrounds(Canvas, R, s, length);

    if (p > 0) {
        if (s.Stacked)
            DrawStacked(Canvas, R, s, p, length);
        else
            DrawSingle(Canvas, R, s, p, length, m, k);
    }
    // After the bar, which it partly covers, and before the text, which must stay readable.
    if (s.Infinite)
        DrawInfiniteWindow(Canvas, R, s);
    if (s.ShowPosition)
        DrawText(Canvas, R, s, p);
}

// Creates the timer that SetInfinite, SetAnimated and SetInfiniteInterval rely on, and leaves it
// stopped.
TVodProgressBar::TVodProgressBar(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(Left(), Top(), 128, 18);
    SetParentFont(false);
    TControl::Font()->SetName(QStringLiteral("Verdana"));
    TControl::Font()->SetSize(10);
    FTimer = new TTimer(this);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(unsigned(FInfiniteInterval));
    FTimer->SetOnTimer([this](TObject* sender) { InfiniteTimerTick(sender); });
    // True only for a control newly placed in a designer. If the owner is loading or being read
    // from a stream, the stored properties supply the colours.
    FDesignTime = IsDesigning() && !(owner && (owner->IsLoading() ||
                                               (owner->ComponentState() & unsigned(TComponentStateFlag::csReading))));
    if (FDesignTime)
        SetComponentStyle(FindFormStyle(owner, tsOffice2019White));
    // A new control takes the colours of the form's style but still reports itself as custom.
    FVodStyle = tsCustom;
}

TVodProgressBar::~TVodProgressBar() = default; // the timer is an owned component

// Unpacks one byte per part: 0x01030200 becomes 1.3.2.0.
QString TVodProgressBar::Version() const
{
    constexpr quint32 packed = 0x01030200;
    return QStringLiteral("%1.%2.%3.%4")
        .arg(packed >> 24)
        .arg((packed >> 16) & 0xFF)
        .arg((packed >> 8) & 0xFF)
        .arg(packed & 0xFF);
}

double TVodProgressBar::FormScaleFactor() const
{
    // This platform draws every form at 96 pixels per inch on every monitor.
    return 1.0;
}

// An empty range counts as 0 percent, which also avoids dividing by zero. With a range of 10 to
// 50, 20 gives 25. Nothing is clamped here, so a value outside the range gives less than 0 or more
// than 100.
int TVodProgressBar::PercentOf(int value) const
{
    if (FMax == FMin)
        return 0;
    return RoundI(double(value - FMin) / double(FMax - FMin) * 100.0);
}

void TVodProgressBar::Paint()
{
    if (!(Visible() || IsDesigning()) || !Parent())
        return;
    const double scale = FormScaleFactor();
    // SetMax leaves the position alone, so one above a lowered maximum is brought down here,
    // before the settings are read.
    if (FPosition > FMax)
        SetPosition(FMax);

    // DrawGauge works from this snapshot alone and does not need the control.
    TGaugeSettings s;
    s.Level0Color = FLevel0Color;
    s.Level0ColorTo = FLevel0ColorTo;
    s.Level1Color = FLevel1Color;
    s.Level1ColorTo = FLevel1ColorTo;
    s.Level2Color = FLevel2Color;
    s.Level2ColorTo = FLevel2ColorTo;
    s.Level3Color = FLevel3Color;
    s.Level3ColorTo = FLevel3ColorTo;
    s.Level1Perc = FLevel1Perc;
    s.Level2Perc = FLevel2Perc;
    s.BorderColor = FBorderColor;
    s.Level0BkColor = FLevel0BkColor;
    s.Level1BkColor = FLevel1BkColor;
    s.Level2BkColor = FLevel2BkColor;
    s.ShowBorder = FShowBorder;
    s.Stacked = FStacked;
    s.ShowPercentage = FShowPercentage;
    s.ShowPosition = FShowPosition;
    s.CompletionSmooth = FCompletionSmooth;
    s.ShowGradient = FShowGradient;
    s.Steps = FSteps;
    s.Format = FFormat;
    s.BackgroundColor = FBackgroundColor;
    s.Orientation = FOrientation;
    s.Rounded = FRounded;
    s.Max = FMax;
    s.Infinite = FInfinite;
    s.InfinitePos = FInfinitePos;
    // Value is the raw position used for the text, Position the percentage used for the bar.
    s.Value = FPosition;
    s.Position = PercentOf(FPosition);
    // A scaled copy, so painting does not alter the control's own font. The settings hold a
    // pointer to it, so it must live until DrawGauge returns.
    TFont font;
    font.Assign(TControl::Font());
    font.SetHeight(RoundI(font.Height() * scale));
    s.Font = &font;

    const TRect client = ClientRect();
    TBitmap bitmap;
    bitmap.SetSize(std::max(client.Right - client.Left, 0), std::max(client.Bottom - client.Top, 0));
    DrawGauge(bitmap.Canvas(), client, s, scale);
    // Only a rounded gauge has corners that must let the parent show through; a square one fills
    // its whole rectangle.
    if (FRounded) {
        bitmap.SetTransparentMode(tmAuto);
        bitmap.SetTransparent(true);
    }
    // Everything is drawn off screen and copied once, so no half-painted state appears.
    Canvas()->Draw(0, 0, &bitmap);
}

// Paint covers the control from its own bitmap, so erasing first would only cause flicker.
void TVodProgressBar::WMEraseBkgnd(TMessage& message)
{
    message.Result = 0;
}

// Stores the position, replacing a value outside the range by the nearest bound. For values inside
// the range it repaints only when the picture can differ.
void TVodProgressBar::SetPosition(int value)
{
    if (value >= FMin && value <= FMax) {
        FPosition = value;
        const int p = PercentOf(value);
        const int offset = value - FMin;
        // With a range of 0 to 1000, FMaxIncrement is 10. Going from 503 to 504 stays in block 50
        // and at 50 percent, so nothing is repainted. Ranges below 100 have an increment of 0 and
        // repaint on each call.
        if (FMaxIncrement == 0 || offset % FMaxIncrement == 0 || offset / FMaxIncrement != FOldBlockPos || p != FOldPos)
            Repaint();
        FOldPos = p;
        if (FMaxIncrement != 0)
            FOldBlockPos = offset / FMaxIncrement;
    } else if (value < FMin) {
        FPosition = FMin;
    } else {
        FPosition = FMax;
    }
}

// Wraps round: a step from the maximum goes to the minimum. StepDown stops at the minimum instead.
void TVodProgressBar::StepUp()
{
    if (FPosition < FMax)
        SetPosition(FPosition + 1);
    else
        SetPosition(FMin);
}

void TVodProgressBar::StepDown()
{
    if (FPosition > FMin)
        SetPosition(FPosition - 1);
}

void TVodProgressBar::SetMin(int value)
{
    FMin = value;
    // The number of positions in one percent of the range, in whole numbers: 10 for a range of
    // 1000 and 0 for one of 99. SetPosition relies on it, so each change of a bound recalculates
    // it.
    FMaxIncrement = (FMax - FMin) / 100;
    Changed();
}

void TVodProgressBar::SetMax(int value)
{
    FMax = value;
    FMaxIncrement = (FMax - FMin) / 100;
    Changed();
}

void TVodProgressBar::SetInfinite(bool value)
{
    FInfinite = value;
    // The timer runs only while the gauge is both infinite and animated. SetAnimated applies the
    // same rule, so the two may be set in either order.
    FTimer->SetEnabled(FInfinite && FAnimated);
    if (value)
        FInfinitePos = 0;
    Changed();
}

void TVodProgressBar::SetAnimated(bool value)
{
    FAnimated = value;
    FTimer->SetEnabled(FInfinite && FAnimated);
    Changed();
}

void TVodProgressBar::SetInfiniteInterval(int value)
{
    FInfiniteInterval = value;
    // A negative interval cast to unsigned would become a huge one, so the timer gets 0 instead.
    // The field keeps the value as given.
    FTimer->SetInterval(unsigned(std::max(value, 0)));
}

// Moves the window to and fro in steps of 4: 25 ticks take it from 0 to 100 and 25 bring it back.
// The direction turns at each end. If it still points downwards at 0, the first tick only turns it
// round.
void TVodProgressBar::InfiniteTimerTick(TObject*)
{
    if (FInfiniteInc) {
        FInfinitePos += 4;
        if (FInfinitePos > 99) {
            FInfinitePos = 100;
            FInfiniteInc = false;
        }
    } else {
        FInfinitePos -= 4;
        if (FInfinitePos < 1) {
            FInfinitePos = 0;
            FInfiniteInc = true;
        }
    }
    Repaint();
}

// Generates setters that store the value unchecked and report a change each time, even if the
// value is the same. The zone setters further down skip equal values.
#define WL_SIMPLE_SETTER(Name, Type, Field)                                                                            \
    void TVodProgressBar::Set##Name(Type value)                                                                        \
    {                                                                                                                  \
        Field = value;                                                                                                 \
        Changed();                                                                                                     \
    }
WL_SIMPLE_SETTER(Level0Color, TColor, FLevel0Color)
WL_SIMPLE_SETTER(Level0ColorTo, TColor, FLevel0ColorTo)
WL_SIMPLE_SETTER(Level1Color, TColor, FLevel1Color)
WL_SIMPLE_SETTER(Level1ColorTo, TColor, FLevel1ColorTo)
WL_SIMPLE_SETTER(Level2Color, TColor, FLevel2Color)
WL_SIMPLE_SETTER(Level2ColorTo, TColor, FLevel2ColorTo)
WL_SIMPLE_SETTER(Level3Color, TColor, FLevel3Color)
WL_SIMPLE_SETTER(Level3ColorTo, TColor, FLevel3ColorTo)
WL_SIMPLE_SETTER(Level1Perc, int, FLevel1Perc)
WL_SIMPLE_SETTER(Level2Perc, int, FLevel2Perc)
WL_SIMPLE_SETTER(BackgroundColor, TColor, FBackgroundColor)
WL_SIMPLE_SETTER(BorderColor, TColor, FBorderColor)
WL_SIMPLE_SETTER(ShowBorder, bool, FShowBorder)
WL_SIMPLE_SETTER(Rounded, bool, FRounded)
WL_SIMPLE_SETTER(ShowGradient, bool, FShowGradient)
WL_SIMPLE_SETTER(Steps, int, FSteps)
WL_SIMPLE_SETTER(CompletionSmooth, bool, FCompletionSmooth)
WL_SIMPLE_SETTER(Stacked, bool, FStacked)
WL_SIMPLE_SETTER(ShowPosition, bool, FShowPosition)
WL_SIMPLE_SETTER(ShowPercentage, bool, FShowPercentage)
WL_SIMPLE_SETTER(Format, const QString&, FFormat)
WL_SIMPLE_SETTER(Orientation, TGaugeOrientation, FOrientation)
#undef WL_SIMPLE_SETTER

#define WL_ZONE_SETTER(Name, Field)                                                                                    \
    void TVodProgressBar::Set##Name(TColor value)                                                                      \
    {                                                                                                                  \
        if (Field == value)                                                                                            \
            return;                                                                                                    \
        Field = value;                                                                                                 \
        Changed();                                                                                                     \
    }
WL_ZONE_SETTER(Level0BkColor, FLevel0BkColor)
WL_ZONE_SETTER(Level1BkColor, FLevel1BkColor)
WL_ZONE_SETTER(Level2BkColor, FLevel2BkColor)
#undef WL_ZONE_SETTER

namespace {

// What a style decides about the gauge as a whole. The level colours are kept apart in
// LevelPresets, as they depend only on whether the style is dark.
struct TStylePreset {
    bool Rounded;
    bool ShowGradient;
    TColor Background;
    TColor Border;
    TColor FontColor;
};

// A pure lookup; SetComponentStyle applies the result. Styles that share a case look the same on
// this control.
TStylePreset PresetOf(TVodStyle style)
{
    switch (style) {
    case tsOffice2003Blue:
    case tsOffice2007Luna: return {true, true, 0xFFD2AF, 0xC0C0C0, clWindowText};
    case tsOffice2003Silver: return {true, true, 0xE6D8D8, 0xC0C0C0, clWindowText};
    case tsOffice2003Olive: return {true, true, 0xCFF0EA, 0xC0C0C0, clWindowText};
    case tsOffice2003Classic: return {true, true, 0xF2F2F2, 0x808080, 0xC0C0C0};
    case tsOffice2007Obsidian: return {true, true, 0x5C534C, 0xC0C0C0, clWindowText};
    case tsOffice2007Silver: return {true, true, 0xCAC1BA, 0xC0C0C0, clWindowText};
    case tsWindowsXP: return {true, true, 0xB6B6B6, 0xC0C0C0, clWindowText};
    case tsWhidbey: return {true, true, 0xF5F9FA, 0xC0C0C0, clWindowText};
    case tsWindowsVista:
    case tsWindows7: return {true, true, 0xFDF8F1, 0xFDDE99, clWindowText};
    case tsTerminal: return {true, true, clBtnFace, 0x808080, clWindowText};
    case tsOffice2010Blue: return {true, true, 0xF0DAC7, 0xC7B29F, clWindowText};
    case tsOffice2010Silver: return {true, true, 0xEDE5E0, 0x808080, clWindowText};
    case tsOffice2010Black: return {true, true, 0x919191, 0xD7D7D6, clWindowText};
    case tsWindows8:
    case tsWindows10: return {false, true, 0xF7F6F5, 0xE4E3E2, clWindowText};
    case tsOffice2013White: return {true, true, 0xFFFFFF, 0xD4D4D4, clWindowText};
    case tsOffice2013LightGray: return {true, true, 0xF6F6F6, 0xC6C6C6, clWindowText};
    case tsOffice2013Gray: return {true, true, 0xE5E5E5, 0xABABAB, clWindowText};
    case tsOffice2016White: return {false, true, 0xFFFFFF, 0xD4D4D4, clWindowText};
    case tsOffice2016Gray: return {false, true, 0xB2B2B2, 0x444444, clWindowText};
    case tsOffice2016Black: return {false, true, 0x363636, 0x444444, 0xFFFFFF};
    case tsOffice2019White: return {false, false, 0xFFFFFF, 0xABABAB, 0x444648};
    case tsOffice2019Gray: return {false, false, 0xB8BBBE, 0x808080, 0x232425};
    case tsOffice2019Black: return {false, false, 0x303132, 0x686868, 0xFFFFFF};
    case tsCustom: break;
    }
    // Reached by tsCustom and by a style without a case of its own. SetComponentStyle returns
    // before asking for tsCustom.
    return {true, true, 0xFFFFFF, 0x808080, clWindowText};
}

// A level's colour pair for ordinary styles and its pair for dark ones. TColor keeps red in the
// low byte, so 0x0000FF is pure red.
struct TLevelPreset {
    TColor Light, LightTo, Dark, DarkTo;
};

// Indexed by level number, 0 to 3, in the same order as LevelColors uses.
constexpr TLevelPreset LevelPresets[4] = {
    {0x00FF00, 0xE1FFE1, 0x00AA00, 0x30CC30},
    {0x00FFFF, 0xCAFFFF, 0x00B1B1, 0x30BBBB},
    {0x53A9FF, 0xA8D3FF, 0x007CF9, 0x6FB7FF},
    {0x0000FF, 0xCACAFF, 0x0000DD, 0x4040FF},
};

} // namespace

// Applies a style through the ordinary setters. tsCustom is only recorded, and the present colours
// stay.
void TVodProgressBar::SetComponentStyle(TVodStyle AStyle)
{
    FVodStyle = AStyle;
    if (AStyle == tsCustom)
        return;
    const TStylePreset preset = PresetOf(AStyle);
    SetRounded(preset.Rounded);
    SetShowGradient(preset.ShowGradient);
    SetBackgroundColor(preset.Background);
    SetBorderColor(preset.Border);
    TControl::Font()->SetColor(preset.FontColor);

    // Only these two styles use the dark pairs; tsOffice2010Black keeps the light ones.
    const bool dark = AStyle == tsOffice2016Black || AStyle == tsOffice2019Black;
    // Level i's colour, and setting its two colours.
    auto levelColor = [this](int i) {
        switch (i) {
        case 0: return Level0Color();
        case 1: return Level1Color();
        case 2: return Level2Color();
        default: return Level3Color();
        }
    };
    auto setLevelColors = [this](int i, TColor color, TColor colorTo) {
        switch (i) {
        case 0: SetLevel0Color(color); SetLevel0ColorTo(colorTo); break;
        case 1: SetLevel1Color(color); SetLevel1ColorTo(colorTo); break;
        case 2: SetLevel2Color(color); SetLevel2ColorTo(colorTo); break;
        default: SetLevel3Color(color); SetLevel3ColorTo(colorTo); break;
        }
    };
    for (int i = 0; i < 4; ++i) {
        const TLevelPreset& preset = LevelPresets[i];
        const TColor current = levelColor(i);
        // A level is restyled only while its first colour is still one of the two presets, so a
        // colour the user picked survives a style change. Level 0 at 0x00FF00 becomes 0x00AA00
        // under tsOffice2019Black and returns with a light style; at 0x123456 it stays, along with
        // its second colour.
        if (current != preset.Light && current != preset.Dark)
            continue;
        setLevelColors(i, dark ? preset.Dark : preset.Light, dark ? preset.DarkTo : preset.LightTo);
    }
}
