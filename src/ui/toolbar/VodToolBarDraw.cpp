// The toolbar unit's DPI variables, system probes, default fonts, colour arithmetic and GDI
// drawing.
#include "ui/toolbar/VodToolBarDraw.h"

#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Themes.h"
#include "ui/base/VodDWM.h"
#include "ui/base/VodStyleIF.h"

#include <QApplication>
#include <algorithm>
#include <cmath>

namespace {

// In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
// Caption heights and gradient bands both depend on this.
int RoundHalfEven(double value) { return int(std::nearbyint(value)); }

// The shifts 0, 8 and 16 pick the red, green and blue byte of a resolved colour. System colours
// have to go through ColorToRGB first, as their bytes are not colour channels.
int ByteOf(TColor rgb, int shift) { return (int(rgb) >> shift) & 0xFF; }

} // namespace

// ---- DPI ------------------------------------------------------------------------------------

float ToolBarDPIScale = 1.0f;
// When false, GetDPIScaleFactor answers 1.0 for any resolution. A change takes effect on
// ToolBarDPIScale and the caption heights only with the next InitDPIScale.
bool ToolBarDPIAware = true;
bool ToolBarDPIInitialized = false;
int ToolBarPixelsPerInch = 96;
int ToolBarScreenPPI = 96;
int DefaultToolBarCaptionHeight = 16;
int DefaultPagerCaptionHeight = 26;

int ScreenTextHeight(int PixelsPerInch, int Size) { return FontTextHeightAtPPI(PixelsPerInch, Size); }

float GetDPIScaleFactor(int PixelsPerInch)
{
    return ToolBarDPIAware ? TextScaleAtPPI(PixelsPerInch) : 1.0f;
}

// The caller's resolution decides the scale; the screen's own is only recorded in
// ToolBarScreenPPI. The caption heights come last because they are computed from the new scale.
void InitDPIScale(int PixelsPerInch)
{
    ToolBarPixelsPerInch = PixelsPerInch;
    HDC screen = GetDC(0);
    ToolBarScreenPPI = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(0, screen);
    ToolBarDPIScale = GetDPIScaleFactor(PixelsPerInch);
    ToolBarDPIInitialized = true;
    UpdateDefaultCaptionHeights();
}

// Works from the unscaled 16 and 26, so repeated calls don't add up. A scale of 1.25 gives 20 and,
// from 32.5 rounded to even, 32.
void UpdateDefaultCaptionHeights()
{
    DefaultToolBarCaptionHeight = RoundHalfEven(double(ToolBarDPIScale) * 16);
    DefaultPagerCaptionHeight = RoundHalfEven(double(ToolBarDPIScale) * 26);
}

// ---- System probes --------------------------------------------------------------------------

QString ToolBarPlatformName;

// A name set in ToolBarPlatformName takes precedence over the running platform. Wayland doesn't
// let a client choose the position of its top-level windows, so a stored floating position can't
// be restored there.
bool ToolBarWindowsCanBePlaced()
{
    const QString platform = ToolBarPlatformName.isEmpty() ? QGuiApplication::platformName() : ToolBarPlatformName;
    return platform != QLatin1String("wayland");
}

void QueryOSVersionNumbers(int& Major, int& Minor)
{
    // The platform answers as Windows 10.0 (WindowsVersionClass agrees).
    Major = 10;
    Minor = 0;
}

TCustomStyleServices* GetActiveStyleServices() { return StyleServices(); }

bool IsStyleServicesEnabled() { return GetActiveStyleServices()->Enabled(); }

bool IsComCtl6OrLater() { return IsComCtl6(); }

bool DwmCompositionActive()
{
    int enabled = 0;
    // A failed call counts as composition being off.
    return CallDwmIsCompositionEnabled(enabled) == S_OK && enabled != 0;
}

bool IsTaskbarAutoHide()
{
    // No taskbar hides itself over the windows here: the work area already leaves out panels.
    return false;
}

// The control's own flag counts as well as those of all its parents; null counts as not visible.
bool IsControlChainVisible(TControl* Control)
{
    if (!Control)
        return false;
    for (TControl* control = Control; control; control = control->Parent())
        if (!control->Visible())
            return false;
    return true;
}

bool PagerHasFocus(TWinControl* Pager)
{
    // A pager whose native window doesn't exist yet can't hold the focus.
    if (!Pager || !Pager->Enabled() || !Pager->testAttribute(Qt::WA_WState_Created))
        return false;
    const QWidget* focused = QApplication::focusWidget();
    // The search starts at the focused widget's parent, so a pager that has the focus itself gives
    // false; only focus inside it counts. At most 50 ancestors are compared.
    const QWidget* window = focused ? focused->parentWidget() : nullptr;
    for (int compared = 0; window && compared < 50; ++compared, window = window->parentWidget())
        if (window == Pager)
            return true;
    return false;
}

void RemoveUnfocusableControls(std::vector<TControl*>* List)
{
    if (!List)
        return;
    std::erase_if(*List, [](TControl* control) {
        // Null entries are kept, so the list may still hold them afterwards.
        if (!control)
            return false;
        // These two classes go whether or not they could take the focus. They are matched by class
        // name, which needs no header of theirs.
        if (control->InheritsFrom("THintWindow") || control->InheritsFrom("TVodToolBarContainer"))
            return true;
        // Controls that aren't windowed fail the cast and stay in the list.
        const auto* windowed = dynamic_cast<TWinControl*>(control);
        return windowed && !windowed->CanFocus();
    });
}

int GetPageCornerRadius() { return GlobalScenicRibbon() ? 0 : 3; }

// ---- Fonts ----------------------------------------------------------------------------------

void SetSystemUIFont(TFont* Font, bool Vista)
{
    Font->SetName(Vista ? QStringLiteral("Segoe UI") : QStringLiteral("Tahoma"));
    // A negative height means character height without internal leading. At 96 pixels per inch,
    // -12 corresponds to 9 points. No DPI scale is applied here.
    Font->SetHeight(Vista ? -12 : -11);
}

bool IsOutlineFont(TCanvas* Canvas)
{
    if (!Canvas)
        return false;
    TEXTMETRIC metrics;
    if (!GetTextMetrics(Canvas->RequiredState(TCanvas::csHandleValid | TCanvas::csFontValid), &metrics))
        return false;
    // The font must be a vector font and not a device font, and the line below also wants its name
    // among the screen's fonts, so a substituted font with an unknown name gives false.
    const bool outline = (metrics.tmPitchAndFamily & TMPF_VECTOR) && !(metrics.tmPitchAndFamily & TMPF_DEVICE);
    return outline && Screen && Screen->Fonts().contains(Canvas->Font()->Name(), Qt::CaseInsensitive);
}

// ---- Colour arithmetic ----------------------------------------------------------------------

TColor MixColors(TColor Color1, TColor Color2, int Percent)
{
    // At the ends the colour is returned untouched, so clNone passes through as clNone; only a
    // real mix treats it as white.
    if (Percent >= 100)
        return Color1;
    if (Percent <= 0)
        return Color2;
    // clNone's bytes are those of white; the glow button's mix skips a colour of clNone
    // instead.
    return BlendColor(Color1 == clNone ? clWhite : Color1, Color2 == clNone ? clWhite : Color2, Percent);
}

TColor ScaleColorBytes(TColor Color, int Percent)
{
    // Darkening is the glow button's; a positive percentage only lifts zero bytes.
    if (Percent <= 0)
        return ::DarkenColor(Color, Percent);
    const TColor rgb = ColorToRGB(Color);
    int result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        // With Percent 20, the colour 0x0080FF becomes 0x1480FF: only the zero blue byte changes,
        // to 20.
        const int v = ByteOf(rgb, shift);
        result |= ((v == 0 ? Percent : v) & 0xFF) << shift;
    }
    return result;
}

TColor VodToolBar::DarkenColor(TColor Color, int Percent) { return DarkenColorByPercent(Color, Percent); }

// Right and Bottom have to be computed first, as they need the old Left and Top. A 20 by 10 box in
// (0, 0, 100, 40) gets Right (0 + 100 + 20) / 2 = 60 and Bottom 25, then Left 40 and Top 15.
void VodToolBar::CenterRect(TRect& R, int Width, int Height)
{
    R.Right = (R.Left + R.Right + Width) / 2;
    R.Bottom = (R.Top + R.Bottom + Height) / 2;
    R.Left = R.Right - Width;
    R.Top = R.Bottom - Height;
}

// ---- GDI drawing ----------------------------------------------------------------------------

void DrawGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, int Steps, TRect R, bool Horizontal)
{
    // At least one step, as the count is a divisor below.
    const int steps = std::max(Steps, 1);
    const TColor from = ColorToRGB(FromColor), to = ColorToRGB(ToColor);
    const int extent = Horizontal ? R.Right - 1 - R.Left : R.Bottom - 1 - R.Top;
    if (extent < 0 || (Horizontal ? R.Height() : R.Width()) <= 0)
        return;
    // Bands start at the rounded multiples of d and cover m + 1 pixels each. For 11 pixels and 4
    // steps, d is 2.5 and m is 2: the bands start at 0, 2, 5 and 8 and the last one ends before
    // 11. Pixel 2 lies in two bands, and the later one wins.
    const double d = double(extent) / steps;
    const int m = RoundHalfEven(d);
    auto offset = [d](int band) { return RoundHalfEven(band * d); };
    double deltas[3];
    // The colour moves by one delta per band starting from FromColor, so the last band stays one
    // delta short of ToColor: from 0 to 200 in 4 steps gives 0, 50, 100 and 150.
    for (int channel = 0; channel < 3; ++channel)
        deltas[channel] = double(ByteOf(to, channel * 8) - ByteOf(from, channel * 8)) / steps;
    auto colorOf = [&](int band) {
        int color = 0;
        for (int channel = 0; channel < 3; ++channel) {
            const int shift = channel * 8;
            color |= ((ByteOf(from, shift) + RoundHalfEven(band * deltas[channel])) & 0xFF) << shift;
        }
        return TColor(color);
    };
    // The last band whose start is at or before pixel p: Round(b * d) <= p holds up to about
    // b = (p + 0.5) / d, so a step or two from there finds it, whatever Steps is.
    auto lastBandFrom = [&](int p) {
        // With a single pixel of extent every band starts at 0, so the last one wins.
        if (d <= 0)
            return steps - 1;
        // The limit is applied in double, before the cast, because a tiny d can make the quotient
        // too large for an int.
        int band = int(std::min<double>(steps - 1, std::floor((p + 0.5) / d) + 1));
        while (band > 0 && offset(band) > p)
            --band;
        while (band + 1 < steps && offset(band + 1) <= p)
            ++band;
        return band;
    };
    const int end = offset(steps - 1) + m + 1;
    int runStart = 0;
    int runBand = -1;
    TColor lastColor = clNone;
    // Neighbouring runs of one colour (many, when there are more bands than colour levels)
    // are filled as one rectangle.
    int fillStart = 0, fillEnd = 0;
    auto fill = [&] {
        if (fillEnd <= fillStart)
            return;
        Canvas->Brush()->SetColor(lastColor);
        Canvas->FillRect(Horizontal ? TRect{R.Left + fillStart, R.Top, R.Left + fillEnd, R.Bottom}
                                    : TRect{R.Left, R.Top + fillStart, R.Right, R.Top + fillEnd});
        fillStart = fillEnd = 0;
    };
    auto paintRun = [&](int runEnd) {
        if (runBand < 0 || runEnd <= runStart)
            return;
        const TColor color = colorOf(runBand);
        // A run joins the pending rectangle only if it has the same colour and starts where that
        // one ends; otherwise the pending one is painted first.
        if (color != lastColor || runStart != fillEnd || fillEnd <= fillStart) {
            fill();
            fillStart = runStart;
        }
        lastColor = color;
        fillEnd = runEnd;
    };
    // From pixel p on, the covering band stays the same until its end or the next band's
    // start, whichever comes first (a pixel no band covers waits for the next start).
    for (int p = 0; p < end;) {
        const int band = lastBandFrom(p);
        const int bandEnd = offset(band) + m + 1;
        const int next = band + 1 < steps ? offset(band + 1) : end;
        const int covering = p < bandEnd ? band : -1;
        if (covering != runBand) {
            paintRun(p);
            runStart = p;
            runBand = covering;
        }
        // Each turn must move p forward. It does, because a covering band ends after p, and the
        // next band starts after p by the choice of lastBandFrom.
        p = std::min(covering >= 0 ? std::min(bandEnd, next) : next, end);
    }
    // The last run is still open when the loop ends, and paintRun may only add it to the pending
    // rectangle, so fill has to follow.
    paintRun(end);
    fill();
    // FillRect needs no pen; the pen ends in the last colour all the same.
    if (lastColor != clNone)
        Canvas->Pen()->SetColor(lastColor);
}

// Outlines a thin bar one pixel to either side of the line. The first colour takes the left and
// bottom edges of a vertical bar but the left and top edges of a horizontal one; the second colour
// takes the other two. Raised only swaps the colours.
void DrawGripLine(TCanvas* Canvas, TPoint P1, TPoint P2, bool Vertical, bool Raised)
{
    const TColor first = Raised ? clWhite : clBtnShadow;
    const TColor second = Raised ? clBtnShadow : clWhite;
    Canvas->Pen()->SetColor(first);
    if (Vertical) {
        Canvas->MoveTo(P1.X - 1, P1.Y - 1);
        Canvas->LineTo(P2.X - 1, P2.Y);
        Canvas->LineTo(P2.X + 1, P2.Y);
        Canvas->Pen()->SetColor(second);
        Canvas->MoveTo(P2.X + 1, P2.Y);
        Canvas->LineTo(P2.X + 1, P1.Y);
        Canvas->LineTo(P2.X - 1, P1.Y);
    } else {
        Canvas->MoveTo(P1.X - 1, P1.Y + 1);
        Canvas->LineTo(P1.X - 1, P1.Y - 1);
        Canvas->LineTo(P2.X + 1, P2.Y - 1);
        Canvas->Pen()->SetColor(second);
        Canvas->MoveTo(P2.X + 1, P2.Y - 1);
        Canvas->LineTo(P2.X + 1, P2.Y + 1);
        Canvas->LineTo(P1.X, P1.Y + 1);
    }
}

void DrawVerticalTextWithHotkey(TCanvas* Canvas, const QString& Caption, TPoint P)
{
    // The hotkey's position in the shown text (1-based); -1 for none.
    int hotkey = -1;
    int shown = 1;
    for (qsizetype index = 0; index < Caption.size(); ++index) {
        // A doubled ampersand counts as one shown character, and a single one marks the character
        // after it without being counted. In "E&xit" the hotkey becomes 2, the x. With several
        // marks the last one wins.
        if (Caption.at(index) == u'&' && index + 1 < Caption.size()) {
            if (Caption.at(index + 1) == u'&') {
                ++index;
                ++shown;
            } else {
                hotkey = shown;
            }
            continue;
        }
        ++shown;
    }
    // A font the caller turned keeps its turn; an upright one is turned to run downwards.
    if (Canvas->Font()->Orientation() % 3600 == 0)
        Canvas->Font()->SetOrientation(-900);
    // Orientation is in tenths of a degree, counterclockwise, and may be negative or exceed a full
    // turn: -2700 is normalised to 900 and counts as upwards. An orientation set above stays on
    // the canvas font after the return.
    const bool upwards = ((Canvas->Font()->Orientation() % 3600) + 3600) % 3600 == 900;
    const QString text = StripHotkey(Caption);
    Canvas->TextOut(P.X, P.Y, text);
    if (hotkey < 1 || hotkey > text.size())
        return;
    const int h = Canvas->TextHeight(text);
    // The underline starts after the text before the hotkey and is as long as the hotkey's own
    // character.
    const int w1 = Canvas->TextWidth(text.left(hotkey - 1));
    const int w2 = Canvas->TextWidth(text.mid(hotkey - 1, 1));
    Canvas->Pen()->SetColor(Canvas->Font()->Color());
    // The glyphs' lower side lies left of P for text running down, right of it for text
    // running up.
    if (upwards) {
        Canvas->MoveTo(P.X + h - 1, P.Y - w1);
        Canvas->LineTo(P.X + h - 1, P.Y - w1 - w2);
    } else {
        Canvas->MoveTo(P.X - h + 1, P.Y + w1);
        Canvas->LineTo(P.X - h + 1, P.Y + w1 + w2);
    }
}

// LineTo leaves out its end point, so the rows are 5, 3 and 1 pixels wide and form a triangle
// pointing down, with P as its top left corner.
void DrawSmallArrow(TCanvas* Canvas, TPoint P, TColor Color)
{
    Canvas->Pen()->SetColor(Color);
    Canvas->MoveTo(P.X, P.Y);
    Canvas->LineTo(P.X + 5, P.Y);
    Canvas->MoveTo(P.X + 1, P.Y + 1);
    Canvas->LineTo(P.X + 4, P.Y + 1);
    Canvas->SetPixels(P.X + 2, P.Y + 2, Color);
}

void DrawSplitGradientBox(TCanvas* Canvas, TRect R, int TopHeight, TColor TopColor, TColor TopColorTo,
                          TColor BottomColor, TColor BottomColorTo, TColor BorderColor, int Radius)
{
    // The upper part reaches one pixel into the lower one, which is painted afterwards and covers
    // that row.
    TRect top{R.Left, R.Top, R.Right, R.Top + TopHeight + 1};
    const TRect bottom{R.Left, R.Top + TopHeight, R.Right, R.Bottom};
    // Without any lower colour the upper part fills the whole box, whatever TopHeight says.
    if (TopColor != clNone && BottomColor == clNone && BottomColorTo == clNone)
        top = R;
    auto paintPart = [Canvas](const TRect& part, TColor color, TColor colorTo) {
        // The first colour decides: if it is clNone, the part is skipped even when a second colour
        // is given.
        if (color == clNone)
            return;
        if (colorTo != clNone) {
            DrawGradient(Canvas, color, colorTo, 40, part, false);
        } else {
            Canvas->Brush()->SetColor(color);
            Canvas->FillRect(part);
        }
    };
    paintPart(top, TopColor, TopColorTo);
    paintPart(bottom, BottomColor, BottomColorTo);
    if (BorderColor == clNone)
        return;
    TGPGraphics graphics(Canvas->Handle());
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    TGPPen pen(GdipColorFromTColor(BorderColor), 1);
    // Width and height are one less so that the one pixel line stays inside R: for a box from 0 to
    // 100 the right edge is drawn at 99.
    if (Radius > 0)
        DrawRoundRectPath(&graphics, &pen, R.Left, R.Top, R.Width() - 1, R.Height() - 1, Radius);
    else
        DrawRectPath(&graphics, &pen, R.Left, R.Top, R.Width() - 1, R.Height() - 1);
}

// Sets the border, normal, hot, down, mirror and disabled colours to clNone; a null appearance is
// ignored. A colour added to the appearance has to be added here too, or it keeps its old value.
void ClearGlowButtonAppearance(TGlowButtonAppearance* Appearance)
{
    if (!Appearance)
        return;
    TGlowButtonAppearance& a = *Appearance;
    a.SetBorderColor(clNone);
    a.SetBorderColorHot(clNone);
    a.SetBorderColorDown(clNone);
    a.SetColor(clNone);
    a.SetColorTo(clNone);
    a.SetColorDown(clNone);
    a.SetColorDownTo(clNone);
    a.SetColorHot(clNone);
    a.SetColorHotTo(clNone);
    a.SetColorMirror(clNone);
    a.SetColorMirrorTo(clNone);
    a.SetColorMirrorHot(clNone);
    a.SetColorMirrorHotTo(clNone);
    a.SetColorMirrorDown(clNone);
    a.SetColorMirrorDownTo(clNone);
    a.SetColorDisabled(clNone);
    a.SetColorDisabledTo(clNone);
}
