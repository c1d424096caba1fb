// Progress gauge of progress panels.
#include "platform/rtl/SysUtils.h"
#include "ui/statusbar/VodOfficeStatusBar.h"

// Turns a position into a percentage and paints it as a bar with optional text. The TProgressStyle
// setters end in CheckRepaint, which compares the new whole percentage with the last one and calls
// OnRepaint only when it differs. DrawPanelGauge does not read TProgressStyle: it works from a
// percentage and a TGaugeSettings passed in. It paints in a fixed order of background, bar, gaps
// and text, because each layer covers the one before.
int ProgressPercent(int position, int min, int max)
{
    // Position is measured from Min: a range that does not start at 0 still runs 0..100 %.
    if (max <= min)
        return 0;
    // Widened to 64 bits so that far-apart limits do not overflow the subtraction. Position 75 in
    // 50..150 gives 25. The result is not clamped: a position outside the range gives less than 0
    // or more than 100.
    return int(Round(double(qint64(position) - min) / double(qint64(max) - min) * 100.0));
}

// ---------------------------------------------------------------------------------------
// TProgressStyle
// ---------------------------------------------------------------------------------------

void TProgressStyle::SetMin(int value)
{
    if (FMin == value)
        return;
    FMin = value;
    CheckRepaint();
}

void TProgressStyle::SetMax(int value)
{
    if (FMax == value)
        return;
    FMax = value;
    CheckRepaint();
}

void TProgressStyle::SetPosition(int value)
{
    if (FPosition == value)
        return;
    FPosition = value;
    CheckRepaint();
}

// Small moves cost no repaint: in a range of 0..1000, going from 500 to 504 stays at 50 %.
void TProgressStyle::CheckRepaint()
{
    // An empty or reversed range repaints nothing and leaves FOldPerc alone, so the next valid
    // range is compared with the last percentage seen.
    if (FMax - FMin <= 0)
        return;
    const int p = ProgressPercent(FPosition, FMin, FMax);
    if (p != FOldPerc)
        RepaintPanel();
    // Stored after the callback: if OnRepaint throws, the old percentage stays and the next change
    // is compared with that.
    FOldPerc = p;
}

void TProgressStyle::RepaintPanel()
{
    if (OnRepaint)
        OnRepaint();
}

void TProgressStyle::Assign(const TPersistent* source)
{
    // A null source fails the cast just like a foreign type, and the throw comes before any field
    // has changed.
    const auto* o = dynamic_cast<const TProgressStyle*>(source);
    if (!o)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    // The fields are copied past the setters, so nothing is repainted here. OnRepaint and FOldPerc
    // are not copied: the target keeps its own callback and its own last percentage.
    FMin = o->FMin;
    FMax = o->FMax;
    FPosition = o->FPosition;
    FIndication = o->FIndication;
    FShowPercentage = o->FShowPercentage;
    FPrefix = o->FPrefix;
    FSuffix = o->FSuffix;
    FBackGround = o->FBackGround;
    FShowBorder = o->FShowBorder;
    FBorderColor = o->FBorderColor;
    FStacked = o->FStacked;
    FCompletionSmooth = o->FCompletionSmooth;
    FShowGradient = o->FShowGradient;
    FLevel0Color = o->FLevel0Color;
    FLevel0ColorTo = o->FLevel0ColorTo;
    FLevel1Color = o->FLevel1Color;
    FLevel1ColorTo = o->FLevel1ColorTo;
    FLevel2Color = o->FLevel2Color;
    FLevel2ColorTo = o->FLevel2ColorTo;
    FLevel3Color = o->FLevel3Color;
    FLevel3ColorTo = o->FLevel3ColorTo;
    FLevel1Perc = o->FLevel1Perc;
    FLevel2Perc = o->FLevel2Perc;
}

// ---------------------------------------------------------------------------------------
// DrawPanelGauge
// ---------------------------------------------------------------------------------------

namespace {

// Any level other than 0, 1 or 2 takes the level 3 colours.
void LevelColors(const VodOfficeStatusBar::TGaugeSettings& s, int level, TColor& color, TColor& colorTo)
{
    switch (level) {
    case 0: color = s.Level0Color; colorTo = s.Level0ColorTo; break;
    case 1: color = s.Level1Color; colorTo = s.Level1ColorTo; break;
    case 2: color = s.Level2Color; colorTo = s.Level2ColorTo; break;
    default: color = s.Level3Color; colorTo = s.Level3ColorTo; break;
    }
}

void PaintLevel(TCanvas* canvas, const VodOfficeStatusBar::TGaugeSettings& s, int level, const TRect& r)
{
    TColor color, colorTo;
    LevelColors(s, level, color, colorTo);
    if (s.ShowGradient) {
        // Two mirrored gradients, with color in the middle and colorTo at the top and bottom
        // edges.
        const int m = r.Top + (r.Bottom - r.Top) / 2;
        DrawBandGradient(canvas, colorTo, color, false, TRect{r.Left, r.Top, r.Right, m}, s.Steps);
        DrawBandGradient(canvas, color, colorTo, false, TRect{r.Left, m, r.Right, r.Bottom}, s.Steps);
    } else {
        FillSolidRect(canvas, r, color);
    }
}

// 2-pixel gaps every 9 pixels from S.left + 8, showing the saved background (no background
// colour) or the background colour.
void DrawGaugeGaps(TCanvas* canvas, const TRect& S, const TRect& G, TBitmap* saved, const VodOfficeStatusBar::TGaugeSettings& s)
{
    // Only an upper bound for the loop; the break below ends it. For S from 10 to 50 the gaps
    // start at 18, 27, 36 and 45, and the next one, at 54, is past the end.
    const int positions = S.Right / 9 + 1;
    for (int i = 0; i < positions; ++i) {
        const int x = S.Left + 8 + i * 9;
        const TRect gap{x, S.Top, x + 2, S.Bottom + 1};
        if (gap.Right >= S.Right)
            break;
        if (s.BackgroundColor == clNone) {
            const TRect src{gap.Left - G.Left, gap.Top - G.Top, gap.Right - G.Left, gap.Bottom - G.Top};
            canvas->CopyRect(gap, saved->Canvas(), src);
        } else {
            canvas->Brush()->SetColor(s.BackgroundColor);
            canvas->FillRect(gap);
        }
    }
}

} // namespace

void DrawPanelGauge(TCanvas* canvas, TRect G, int P, const VodOfficeStatusBar::TGaugeSettings& s)
{
    // An empty gauge leaves before the bitmap is made and before anything on the canvas changes.
    if (G.Left >= G.Right || G.Top >= G.Bottom)
        return;
    // Copied before anything is painted, because with no background colour the gaps show what lay
    // under the gauge.
    TBitmap saved;
    saved.SetSize(G.Width(), G.Height());
    saved.Canvas()->CopyRect(TRect{0, 0, G.Width(), G.Height()}, canvas, G);

    const int outerWidth = G.Width();
    canvas->Brush()->SetColor(s.BackgroundColor);
    if (s.ShowBorder) {
        canvas->Pen()->SetColor(s.BorderColor);
        canvas->Pen()->SetWidth(1);
        canvas->Pen()->SetStyle(psSolid);
        G = TRect{G.Left + 1, G.Top + 1, G.Right - 1, G.Bottom - 1};
    } else {
        // Without a border the outline takes the background's colour, so Rectangle shows no edge.
        canvas->Pen()->SetColor(s.BackgroundColor);
    }
    if (s.BackgroundColor != clNone) {
        canvas->Rectangle(G);
    } else if (s.ShowBorder) {
        // With no background colour only the border is drawn; a clear brush leaves the inside as
        // it was.
        canvas->Brush()->SetStyle(bsClear);
        canvas->Rectangle(G);
    }
    // The width of a full bar, worked out from the width before the inset. With a border, an outer
    // width of 104 gives 100: the outline spans 1 to 103 and a smooth bar at 100 % spans 2 to 102,
    // just inside it.
    const int W = outerWidth - (s.ShowBorder ? 4 : 2);

    if (P > 0) {
        if (s.Stacked) {
            // Paints d pixels from start and returns the right end, where the next segment begins.
            auto segment = [&](int start, int d, int level) {
                TRect r{start, G.Top + 1, start + d, G.Bottom - 2};
                PaintLevel(canvas, s, level, r);
                if (!s.CompletionSmooth) {
                    r.Top += 1;
                    r.Bottom -= 1;
                    DrawGaugeGaps(canvas, r, G, &saved, s);
                }
                return r.Right;
            };
            // With limits 70 and 90, W 200 and P 80, the first segment is 140 pixels and the
            // second 20, together 80 % of W. Level 3 is not used in stacked mode.
            int d1 = int(Round(double(P < s.Level1Perc ? P : s.Level1Perc) / 100.0 * W));
            int x = segment(G.Left + 1, d1, 0);
            if (P >= s.Level1Perc) {
                const int d2 = P < s.Level2Perc ? int(Round(double(P - s.Level1Perc) / 100.0 * W))
                                                : int(Round(double(s.Level2Perc - s.Level1Perc) / 100.0 * W));
                const int x2 = segment(x, d2, 1);
                if (P >= s.Level2Perc) {
                    // At 100 the last segment takes what is left, so rounding leaves no gap. With
                    // W 102 and limits 70 and 90 the first two are 71 and 20, and the last is 11
                    // where rounding would give 10.
                    const int d3 = P == 100 ? W - d1 - d2 : int(Round(double(P - s.Level2Perc) / 100.0 * W));
                    segment(x2, d3, 2);
                }
            }
        } else {
            // The whole bar takes one level's colours. With limits 70 and 90, 69 gives level 0, 70
            // level 1, 90 level 2 and 100 level 3.
            const int level = P < s.Level1Perc ? 0 : P < s.Level2Perc ? 1 : P > 99 ? 3 : 2;
            if (s.CompletionSmooth) {
                PaintLevel(canvas, s, level,
                           TRect{G.Left + 1, G.Top + 1, G.Left + 1 + int(Round(P / 100.0 * W)), G.Bottom - 2});
            } else {
                const TRect r{G.Left + 2, G.Top + 2, G.Left + int(Round(double(P) * W / 100.0)), G.Bottom - 3};
                PaintLevel(canvas, s, level, r);
                DrawGaugeGaps(canvas, r, G, &saved, s);
            }
        }
    }

    QString text;
    if (!s.ShowPercentage)
        text = s.Text;
    else
        text = s.Prefix + (s.IsPercent ? QString::number(P) + QLatin1Char('%') : QString::number(s.Position)) +
               s.Suffix;
    if (!text.isEmpty()) {
        // A clear brush keeps TextOut from painting a box behind the letters over the bar.
        canvas->Brush()->SetStyle(bsClear);
        if (s.Font) {
            canvas->Font()->SetName(s.Font->Name());
            canvas->Font()->SetSize(s.Font->Size());
            canvas->Font()->SetColor(s.Font->Color());
            canvas->Font()->SetStyle(s.Font->Style());
        }
        // Measured only after the font is set, or the centring would use another font's size.
        // Without s.Font the canvas keeps its current one.
        const TSize size = canvas->TextExtent(text);
        canvas->TextOut(G.Left + (G.Right - G.Left) / 2 - size.cx / 2, G.Top + (G.Bottom - G.Top) / 2 - size.cy / 2,
                        text);
    }
}
