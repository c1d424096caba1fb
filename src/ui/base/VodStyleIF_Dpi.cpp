// The DPI and text-scale routines of the style vocabulary.
#include "ui/base/VodStyleIF.h"

#include "platform/gdi/Graphics.h"
#include "platform/gui/Forms.h"

// The scaled height is cut towards zero, so -11 at 1.5 becomes -16, not -17. The result is the
// size the canvas font reports after the change.
int ScaleCanvasFont(TCanvas* Canvas, TFont* Font, float Scale)
{
    TFont* canvasFont = Canvas->Font();
    canvasFont->Assign(Font);
    canvasFont->SetHeight(int(Trunc(double(Font->Height()) * double(Scale))));
    return canvasFont->Size();
}

int FontTextHeightAtPPI(int PPI, int Size)
{
    HDC screen = GetDC(0);
    int height = 0;
    {
        TCanvas canvas;
        canvas.SetHandle(screen);
        canvas.Font()->SetPixelsPerInch(PPI);
        canvas.Font()->SetSize(Size);
        height = canvas.TextHeight(QStringLiteral("0"));
        // The canvas only borrows the screen DC, so it is detached before it is destroyed and
        // before ReleaseDC gives the DC back.
        canvas.SetHandle(nullptr);
    }
    ReleaseDC(0, screen);
    return height;
}

float TextScaleAtPPI(int PPI)
{
    if (PPI == 96)
        return 1;
    // The scale is a ratio of measured text heights at size 9, not of the PPI values. A
    // measurement of 0 on either side ends in a scale of 1.
    const int base = FontTextHeightAtPPI(96, 9);
    const float scale = base > 0 ? float(FontTextHeightAtPPI(PPI, 9)) / float(base) : 0;
    return scale > 0 ? scale : 1;
}

float ScreenFontScale(HDC DC, bool Enabled)
{
    if (!Enabled)
        return 1;
    // Only a DC fetched here is released; one passed in stays with the caller.
    HDC dc = DC ? DC : GetDC(0);
    const int ppi = GetDeviceCaps(dc, LOGPIXELSX);
    if (!DC)
        ReleaseDC(0, dc);
    return TextScaleAtPPI(ppi);
}

float CanvasTextScale(TCanvas* Canvas, TCustomForm* Form)
{
    HDC dc = Canvas && Canvas->HandleAllocated() ? Canvas->Handle() : nullptr;
    // A form that is not a TForm turns scaling off and yields 1; no form at all leaves it on.
    const bool enabled = !Form || dynamic_cast<TForm*>(Form) != nullptr;
    return ScreenFontScale(dc, enabled);
}

float ControlDPIScale(TControl* Control, TCanvas* Canvas)
{
    float scale = 0;
    // A TForm scales with its monitor (forms here are always scaled).
    if (Control && dynamic_cast<TForm*>(GetParentForm(Control)))
        scale = float(Screen->PixelsPerInch()) / 96;
    else if (Canvas && Canvas->HandleAllocated())
        scale = float(GetDeviceCaps(Canvas->Handle(), LOGPIXELSY)) / 96;
    else {
        HDC screen = GetDC(0);
        scale = float(GetDeviceCaps(screen, LOGPIXELSX)) / 96;
        ReleaseDC(0, screen);
    }
    return scale == 0 ? 1 : scale;
}
