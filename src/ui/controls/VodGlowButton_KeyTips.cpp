// The glow button's key tips: the key-tip window (TShortCutHintWindow), shared with the glass
// button, and its placement beside the button.
#include "ui/controls/VodGlowButton.h"

#include <cmath>

namespace {

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double value)
{
    return int(std::nearbyint(value));
}

// A resolved TColor holds red in the low byte, so the shifts 0, 8 and 16 pick red, green and blue.
int ChannelOf(TColor rgb, int shift)
{
    return (int(rgb) >> shift) & 0xFF;
}

} // namespace

// ---- TShortCutHintWindow ---------------------------------------------------------------------

TShortCutHintWindow::TShortCutHintWindow(TComponent* owner)
    : THintWindow(owner)
{
    // The window's creation resets both colours to the hint colour; the owner applies its
    // own colours afterwards.
    FColor = clInfoBk;
    FColorTo = clInfoBk;
}

void TShortCutHintWindow::SetColor(TColor value)
{
    if (value != FColor) {
        FColor = value;
        Invalidate();
    }
}

void TShortCutHintWindow::SetColorTo(TColor value)
{
    if (value != FColorTo) {
        FColorTo = value;
        Invalidate();
    }
}

void TShortCutHintWindow::EnsureMinimumWidth()
{
    const int minimum = Canvas()->TextWidth(QStringLiteral("O")) + 8;
    if (Width() < minimum)
        SetWidth(minimum);
}

// Height and width are only raised here, never lowered, so a one-letter tip keeps room around its
// letter.
void TShortCutHintWindow::SetCaption(const QString& value)
{
    THintWindow::SetCaption(value);
    const int h = Canvas()->TextHeight(QStringLiteral("O")) + 4;
    if (Height() < h)
        SetHeight(h);
    EnsureMinimumWidth();
}

void TShortCutHintWindow::Resize()
{
    THintWindow::Resize();
    // Widening the window can bring another Resize, but by then the width equals the minimum and
    // the chain ends.
    EnsureMinimumWidth();
}

void TShortCutHintWindow::WMEraseBkgnd(TMessage& message)
{
    // A result of 1 reports the background as erased. Paint covers the whole client area itself,
    // and this avoids a flicker in between.
    message.Result = 1;
}

void TShortCutHintWindow::Paint()
{
    TCanvas* canvas = Canvas();
    const TRect r = ClientRect();
    const int height = r.Bottom - r.Top;
    const TColor from = ColorToRGB(FColor), to = ColorToRGB(FColorTo);
    // The gradient is 16 flat bands. A channel going from 0 to 160 has 80 in band 8 and 150 in the
    // last band, so the end colour itself is not reached. The difference is signed, so falling
    // channels work too.
    for (int i = 0; i < 16; ++i) {
        int color = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int s = ChannelOf(from, shift), e = ChannelOf(to, shift);
            color |= ((s + RoundEven(i * (e - s) / 16.0)) & 0xFF) << shift;
        }
        canvas->Pen()->SetColor(color);
        canvas->Brush()->SetColor(color);
        const int top = r.Top + RoundEven(i * height / 16.0);
        // The extra pixel closes gaps left by rounding. At height 20 band 2 starts at 2 and band 3
        // at 4; a band of one row would leave row 3 unpainted.
        canvas->Rectangle(r.Left, top, r.Right, top + RoundEven(height / 16.0) + 1);
    }
    // A clear brush keeps the gradient visible behind the text and inside the rounded outline,
    // which would otherwise be filled.
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->Assign(Font());
    TRect textRect = r;
    QString text = Caption();
    canvas->TextRect(
        textRect, text, TextFormatBit(tfCenter) | TextFormatBit(tfVerticalCenter) | TextFormatBit(tfSingleLine));
    canvas->Pen()->SetColor(0x808080);
    canvas->RoundRect(r.Left, r.Top, r.Right, r.Bottom, 3, 3);
}

// ---- The button's key tip ---------------------------------------------------------------------

void TVodCustomGlowButton::ShowShortCutHint()
{
    // The window is created once, owned by the button and only hidden afterwards. It has no
    // parent, so its bounds below are screen coordinates.
    if (!FShortCutHint) {
        FShortCutHint = new TShortCutHintWindow(this);
        FShortCutHint->SetParent(nullptr);
        FShortCutHint->SetVisible(false);
    }
    // Applied after the window exists, so the first tip shows the button's colours.
    RefreshHintColors();
    // The caption can enlarge the window, so it must be set before the width and height are read
    // for the placement.
    FShortCutHint->SetCaption(FShortCutHintText);
    const TPoint p = ClientToScreen({0, 0});
    // A handler works on this local copy, so its choice holds for this showing only. An automatic
    // position left after it becomes the top.
    TShortCutHintPos pos = FShortCutHintPos;
    if (OnGetShortCutHintPos)
        OnGetShortCutHintPos(this, FButtonSizeState, pos);
    if (pos == shpAuto)
        pos = shpTop;
    const int W = Width(), H = Height(), w = FShortCutHint->Width(), h = FShortCutHint->Height();
    int x = p.X, y = p.Y;
    switch (pos) {
    case shpLeft:
        x += 6;
        y += (H - h) / 2;
        break;
    case shpTop:
    case shpAuto:
        // At the top the tip straddles the edge. With a button 60 wide and a tip of 20 by 16 it
        // lies 20 to the right and 8 above the button's origin; the above positions lift it by the
        // full 16.
        x += (W - w) / 2;
        y -= h / 2;
        break;
    case shpRight:
        x += W - w / 2;
        y += (H - h) / 2;
        break;
    case shpBottom:
        x += (W - w) / 2;
        y += H - h / 2;
        break;
    case shpCenter:
        x += (W - w) / 2;
        y += (H - h) / 2;
        break;
    case shpTopLeft:
        x += 6;
        y -= h / 2;
        break;
    case shpTopRight:
        x += W - w + 1;
        y -= h / 2;
        break;
    case shpAboveTop:
        x += (W - w) / 2;
        y -= h;
        break;
    case shpAboveTopLeft:
        x += 6;
        y -= h;
        break;
    case shpAboveTopRight:
        x += W - w + 1;
        y -= h;
        break;
    case shpBottomLeft:
        x += 6;
        y += H - h / 2;
        break;
    case shpBottomRight:
        x += W - w + 1;
        y += H - h / 2;
        break;
    case shpBelowBottom:
    case shpBelowBottomCenter:
        x += (W - w) / 2;
        y += H;
        break;
    case shpBelowBottomLeft:
        x += 6;
        y += H;
        break;
    case shpBelowBottomRight:
        x += W - w + 1;
        y += H;
        break;
    }
    // Placed before it is shown, so the tip does not appear at its former position first.
    FShortCutHint->SetBounds(x, y, w, h);
    FShortCutHint->SetVisible(true);
}

void TVodCustomGlowButton::HideShortCutHint()
{
    if (FShortCutHint)
        FShortCutHint->SetVisible(false);
}
