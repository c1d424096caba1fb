// The quick access toolbar's looks: flat tones, classic (caption and full size), and the
// erase that keeps the parent visible.
#include "ui/ribbon/VodQuickAccessToolBar.h"

#include "platform/gdi/Gdi.h"
#include "ui/base/VodGDIP.h"
#include "ui/base/VodGdipColor.h"
#include "ui/ribbon/VodToolBarPager.h"
#include "ui/toolbar/VodToolBarAppearance.h"
#include "ui/toolbar/VodToolBarDraw.h"
#include "ui/toolbar/VodToolBarStyler.h"

#include <cmath>

namespace {

// A vertical line at X from Y1 to Y2 (excluded) in Color.
void VLine(TCanvas* Canvas, int X, int Y1, int Y2, TColor Color)
{
    Canvas->Pen()->SetColor(Color);
    Canvas->MoveTo(X, Y1);
    Canvas->LineTo(X, Y2);
}

// X2 is excluded too, so a frame row that passes R ends on pixel R - 1. Like VLine, it leaves its
// colour in the canvas pen and draws in the width the caller set.
void HLine(TCanvas* Canvas, int X1, int X2, int Y, TColor Color)
{
    Canvas->Pen()->SetColor(Color);
    Canvas->MoveTo(X1, Y);
    Canvas->LineTo(X2, Y);
}

// The number of toolbar buttons and glow buttons among the items.
int CountItemButtons(const std::vector<TControl*>& Items)
{
    int count = 0;
    // Glow buttons are recognised by C++ type and toolbar buttons by class name. An empty list
    // gives 0.
    for (const TControl* control : Items)
        if (dynamic_cast<const TVodCustomGlowButton*>(control)
            || control->InheritsFrom(QStringLiteral("TVodToolBarButton")))
            ++count;
    return count;
}

} // namespace

void TVodCustomQuickAccessToolBar::Paint()
{
    if (UsesFlatTones()) {
        PaintFlat();
        return;
    }
    // Never on glass here: the classic look in both places.
    PaintClassic();
}

// Takes no colours from the styler: the fill is the control's own Color and the two separators are
// fixed greys.
void TVodCustomQuickAccessToolBar::PaintFlat()
{
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(Color());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(ClientRect());
    TRect r = GetInnerRect();
    r.Top = 0;
    r.Bottom -= 1;
    // Leaves out the strip of one scaled button plus 2 pixels at the right end: 16 pixels at scale
    // 1, 19 at scale 1.25, where the button is 17 wide.
    r.Right -= ScaledButtonWidth() + 2;
    canvas->Pen()->SetWidth(1);
    // With the default rounding mode, nearbyint takes halves to the even number: 27.5 at scale
    // 1.25 gives 28, 38.5 at scale 1.75 gives 38.
    VLine(canvas, r.Left + int(std::nearbyint(22.0 * ToolBarDPIScale)), r.Top + 7, r.Bottom - 4, TColor(0x808080));
    // ControlCount counts children, not FCtrlList, so parked overflow items count here too.
    if (ControlCount() >= 3)
        VLine(canvas, r.Right - 3, r.Top + 7, r.Bottom - 4, TColor(0xC0C0C0));
}

void TVodCustomQuickAccessToolBar::PaintClassic()
{
    TCustomVodToolBarStyler* styler = GetToolBarStyler();
    // Nothing is drawn between BeginUpdate and the outer EndUpdate, when item positions may be
    // half changed. Without a pager parent there is no styler to take colours from.
    if (!Pager() || FUpdateCount > 0 || !styler)
        return;
    const TQATAppearance* q = styler->QATAppearance();
    TCanvas* canvas = Canvas();
    canvas->Pen()->SetWidth(1);
    if (FFullSize) {
        const TRect r = ClientRect();
        canvas->Brush()->SetColor(q->FullSizeColor());
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Pen()->SetColor(q->BorderColor());
        // Without a second colour, one Rectangle call both fills with the brush and frames with
        // the pen. This frame uses BorderColor, while the gradient row below uses
        // FullSizeBorderColor.
        if (q->FullSizeColorTo() == clNone) {
            canvas->Rectangle(r.Left, r.Top, r.Right, r.Bottom);
            return;
        }
        DrawGradient(canvas, q->FullSizeColor(), q->FullSizeColorTo(), 80, r, false);
        canvas->Brush()->SetStyle(bsClear);
        const TColor frame = q->FullSizeBorderColor();
        const TColor light = MixColors(clWhite, q->FullSizeColor(), 50);
        const int L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;
        // The dark frame stops one row above the bottom edge and a light row runs under it. For a
        // 100 x 26 bar the dark lines are rows 0 and 24 and columns 0 and 99; the light ones are
        // rows 1 and 25 and columns 1 and 98.
        if (GlobalScenicRibbon()) {
            HLine(canvas, L, R, T, frame);
            VLine(canvas, R - 1, T + 1, B - 1, frame);
            HLine(canvas, L, R, B - 2, frame);
            VLine(canvas, L, T, B - 1, frame);
            HLine(canvas, L + 1, R - 1, T + 1, light);
            VLine(canvas, R - 2, T + 1, B - 2, light);
            HLine(canvas, L, R, B - 1, light);
            VLine(canvas, L + 1, T + 1, B - 2, light);
            return;
        }
        // Same rows and columns as above, but the lines stop short of the four frame corners. In a
        // 100 x 26 bar the pixels (0, 0), (99, 0), (0, 24) and (99, 24) keep the gradient, which
        // makes the corners look rounded.
        HLine(canvas, L + 1, R - 1, T, frame);
        VLine(canvas, R - 1, T + 1, B - 2, frame);
        HLine(canvas, L + 1, R - 1, B - 2, frame);
        VLine(canvas, L, T + 1, B - 2, frame);
        HLine(canvas, L + 1, R - 1, T + 1, light);
        VLine(canvas, R - 2, T + 1, B - 2, light);
        HLine(canvas, L + 1, R, B - 1, light);
        VLine(canvas, L + 1, T + 1, B - 2, light);
        return;
    }

    // In the caption: the parent's pixels stay (the toolbar paints over a transparent
    // background) and the body is drawn anti-aliased over them.
    TRect r = GetInnerRect();
    // Keeps the last row of the inner rectangle free for the bottom line, which is drawn at
    // r.Bottom.
    r.Bottom -= 1;
    const int H = Height();
    if (GlobalScenicRibbon()) {
        r.Right -= ScaledButtonWidth() + 2;
        // With no button among the shown items there is no outline, and the caption stays bare.
        if (CountItemButtons(FCtrlList) > 0)
            DrawCaptionAreaOutline(canvas->Handle(), r);
        return;
    }
    TGPGraphics graphics(canvas->Handle());
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    const int sharp = styler->FQatSharpCurve ? 1 : 0;
    // The body is a rectangle, plus an ellipse bulging out at the right, minus an ellipse biting
    // into the left. With H 24 and r from 30 to 230, the rectangle spans 30 to 218, the right
    // ellipse 200 to 228 and the left one 16 to 41, or 42 with the sharp curve. H / 2 and H / 3
    // are integer divisions.
    TGPRegion body(TGPRectF {float(r.Left), float(r.Top - 1), float(r.Width() - H / 2), float(r.Height() + 2)});
    TGPGraphicsPath rightEndPath;
    rightEndPath.AddEllipse(float(r.Right - H - 6), float(r.Top - 2), float(H + 4), float(H - 1));
    TGPRegion rightEnd(&rightEndPath);
    body.Union(&rightEnd);
    TGPGraphicsPath leftEnd;
    leftEnd.AddEllipse(float(r.Left + H / 3 - H + 2), float(r.Top), float(H + 1 + sharp), float(H / 3 + H + 3));
    body.Exclude(&leftEnd);
    graphics.SetClip(&body);
    // A ColorTo of clNone gives the gradient the same colour at both ends, so the fill is plain.
    TGPLinearGradientBrush fill(TGPRectF {float(r.Left + 1), float(r.Top), float(r.Width() - 2), float(r.Height())},
        GdipColorFromTColor(q->Color()), GdipColorFromTColor(q->ColorTo() == clNone ? q->Color() : q->ColorTo()),
        LinearGradientModeVertical);
    graphics.FillRectangle(&fill, float(r.Left + 1), float(r.Top), float(r.Width() - 2), float(r.Height()));
    graphics.ResetClip();
    // The outer arcs of both ends in the border colour.
    TGPPen border(GdipColorFromTColor(q->BorderColor()), 1);
    // Whole ellipses are drawn below, and this clip keeps only their outer parts. The excluded
    // rectangle ends at r.Right - H / 2, exactly where the body's rectangle ends.
    TGPRegion outer(TGPRectF {0, 0, float(Width()), float(Height())});
    TGPGraphicsPath inner;
    inner.AddRectangle(TGPRectF {float(GetLeftPartWidth() - 1), float(r.Top - 1),
        float(r.Right - H / 2 - GetLeftPartWidth() + 1), float(r.Height() + 2)});
    outer.Exclude(&inner);
    graphics.SetClip(&outer);
    // Both ellipses start at the same points as those that shaped the body, so a change to one
    // pair needs the same change to the other, or the border leaves the fill.
    graphics.DrawEllipse(&border, float(r.Right - H - 6), float(r.Top - 2), float(H + 3), float(H - 1));
    graphics.DrawEllipse(&border, float(r.Left + H / 3 - H + 2), float(r.Top), float(H + 2), float(H / 3 + H + 4));
    graphics.ResetClip();
    const int bodyWidth = r.Width() - H / 2;
    TGPPen top(GdipColorFromTColor(MixColors(styler->PagerCaption()->Color(), q->BorderColor(), 60)), 1);
    graphics.DrawLine(&top, float(r.Left), float(r.Top - 1), float(r.Left + bodyWidth - 10), float(r.Top - 1));
    TGPPen bottom(GdipColorFromTColor(MixColors(styler->PagerCaption()->ColorMirror(), q->BorderColor(), 40)), 1);
    // The line starts just past the left curve: with H 24 and r.Left 30 it starts at 42, while
    // that ellipse ends at 41 or 42.
    graphics.DrawLine(&bottom, float(r.Left + H / 3 + 4), float(r.Bottom), float(r.Left + H / 3 + 4 + bodyWidth - 20),
        float(r.Bottom));
}

void TVodCustomQuickAccessToolBar::WMEraseBkgnd(TMessage& Message)
{
    // Only the full-size row and the flat look fill their background; in the caption the
    // pager shows through.
    if (FFullSize || UsesFlatTones())
        TCustomControl::WMEraseBkgnd(Message);
    // Set in both cases, as a nonzero result tells the platform that the background is dealt with.
    Message.Result = 1;
}
