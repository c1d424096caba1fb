#pragma once
// The Office status bar unit. Drawing routines: banded gradients, the two-part "Vista" panel
// gradient with mirror colours, colour mixing, the GDI+ colour conversion, the TrueType
// test, one-line panel text (GDI+ with anti-aliasing or GDI) and the path ellipsis.
//
// Error model: nothing raises; PathEllipsis gives an empty text when shortening fails.
// Thread-safety: UI thread only (they draw on a canvas).
#include "platform/gdi/Graphics.h"
#include "ui/base/VodGDIP.h"
#include "ui/base/VodStyleIF.h"
#include "platform/gui/Controls.h"

#include <QString>
#include <functional>

// Fills rect with the brush set to color.
void FillSolidRect(TCanvas* canvas, const TRect& rect, TColor color);
// Draws steps bands (0 counts as 1) from fromColor towards toColor, left to right when
// horizontal, else top to bottom; each band overlaps the next by one pixel and the last one
// stops one step short of toColor.
void DrawBandGradient(TCanvas* canvas, TColor fromColor, TColor toColor, bool horizontal, const TRect& rect,
                      int steps);
// Vertical panel gradient: Color -> ColorTo over the whole rectangle when ColorMirror is
// clNone, else the upper half Color -> ColorTo and the lower half ColorMirror ->
// ColorMirrorTo (128 bands each); nothing when Color is clNone. A border colour other than
// clNone frames the rectangle.
void DrawVistaGradient(TCanvas* canvas, const TRect& rect, TColor color, TColor colorTo, TColor colorMirror,
                       TColor colorMirrorTo, TColor borderColor);
// percent of c1 and (100 - percent) of c2 per channel; percent >= 100 gives c1 and
// percent <= 0 gives c2 unresolved.
TColor MixPanelColors(TColor c1, TColor c2, int percent);
// Opaque ARGB of a colour (system colours resolved).
quint32 ColorToARGB(TColor color);
// Whether the canvas font is a scalable TrueType font known to the screen; false for no
// canvas.
bool IsTrueTypeCanvasFont(TCanvas* canvas);
// Draws (draw true) and/or measures one line of text in rect. With antiAlias other than
// aaNone and a TrueType font, GDI+ draws it vertically centred, aligned by alignment and
// cut to fit (with "..." when ellipsis); otherwise GDI's DrawText with format does.
// measured receives the text's extent ((0, 0, 0, 0) for an empty text). The canvas font's
// colour, size and style must be set already; font gives its name. A disabled text is
// $808080 on the GDI+ path.
void DrawPanelText(TCanvas* canvas, TAlignment alignment, UINT format, const TRect& rect, const QString& text,
                   TFont* font, bool enabled, bool draw, TAntiAlias antiAlias, bool ellipsis, TRect& measured);
// Shortens a file path with "\...\" directory by directory until it fits width on the
// canvas; the bare file name when nothing shorter fits.
QString PathEllipsis(const QString& text, TCanvas* canvas, int width);
// Removes one more directory from a directory part (see PathEllipsis).
void ShortenPathStep(QString& path);

// ---------------------------------------------------------------------------------------
// Progress gauge of progress panels
// ---------------------------------------------------------------------------------------

enum TProgressIndication { piPercentage, piAbsolute, piNone };

// What DrawPanelGauge draws with (filled by the panel drawing from the panel's Progress). In
// the unit's namespace: the progress bar has a TGaugeSettings of its own.
namespace VodOfficeStatusBar {
struct TGaugeSettings {
    TColor Level0Color = 0, Level0ColorTo = 0, Level1Color = 0, Level1ColorTo = 0;
    TColor Level2Color = 0, Level2ColorTo = 0, Level3Color = 0, Level3ColorTo = 0;
    int Level1Perc = 70, Level2Perc = 90;
    TColor BorderColor = 0;
    bool ShowBorder = false, Stacked = false, ShowPercentage = true;
    TFont* Font = nullptr; // not owned
    bool CompletionSmooth = false, ShowGradient = true;
    int Steps = 11;
    int Position = 0;
    TColor BackgroundColor = clNone;
    TGaugeOrientation Orientation = goHorizontal;
    bool IsPercent = true;
    QString Suffix, Prefix, Text;
};
} // namespace VodOfficeStatusBar

// The rounded percentage of position in [min, max]: Round((position - min) / (max - min) *
// 100); 0 when max <= min.
int ProgressPercent(int position, int min, int max);

// Settings of a progress panel's gauge. Setters of Min, Max and Position repaint only when
// the rounded percentage changes; every other setter repaints (through OnRepaint, which the
// owning panel sets to invalidate itself).
class TProgressStyle : public TPersistent {
    WL_CLASS(TProgressStyle, TPersistent)
public:
    TProgressStyle() = default;

    int Min() const { return FMin; }
    void SetMin(int value);
    int Max() const { return FMax; }
    void SetMax(int value);
    int Position() const { return FPosition; }
    void SetPosition(int value);

#define WL_PROGRESS_PROP(Type, Name)                                                                                    \
    Type Name() const { return F##Name; }                                                                              \
    void Set##Name(Type value)                                                                                         \
    {                                                                                                                  \
        F##Name = value;                                                                                               \
        RepaintPanel();                                                                                                \
    }
    WL_PROGRESS_PROP(TProgressIndication, Indication)
    WL_PROGRESS_PROP(bool, ShowPercentage)
    WL_PROGRESS_PROP(QString, Prefix)
    WL_PROGRESS_PROP(QString, Suffix)
    WL_PROGRESS_PROP(TColor, BackGround)
    WL_PROGRESS_PROP(bool, ShowBorder)
    WL_PROGRESS_PROP(TColor, BorderColor)
    WL_PROGRESS_PROP(bool, Stacked)
    WL_PROGRESS_PROP(bool, CompletionSmooth)
    WL_PROGRESS_PROP(bool, ShowGradient)
    WL_PROGRESS_PROP(TColor, Level0Color)
    WL_PROGRESS_PROP(TColor, Level0ColorTo)
    WL_PROGRESS_PROP(TColor, Level1Color)
    WL_PROGRESS_PROP(TColor, Level1ColorTo)
    WL_PROGRESS_PROP(TColor, Level2Color)
    WL_PROGRESS_PROP(TColor, Level2ColorTo)
    WL_PROGRESS_PROP(TColor, Level3Color)
    WL_PROGRESS_PROP(TColor, Level3ColorTo)
    WL_PROGRESS_PROP(int, Level1Perc)
    WL_PROGRESS_PROP(int, Level2Perc)
#undef WL_PROGRESS_PROP

    // Copies every published property without repainting; any other source (nullptr
    // included) raises EInvalidCast "Invalid class typecast".
    void Assign(const TPersistent* source) override;

    // Repaints the owning panel.
    std::function<void()> OnRepaint;

private:
    void CheckRepaint();
    void RepaintPanel();

    int FMin = 0, FMax = 100, FPosition = 0;
    TProgressIndication FIndication = piPercentage;
    bool FShowPercentage = true;
    QString FPrefix, FSuffix;
    TColor FBackGround = clNone;
    bool FShowBorder = false;
    TColor FBorderColor = 0x000000;
    bool FStacked = false, FCompletionSmooth = false, FShowGradient = true;
    TColor FLevel0Color = 0x00FF00, FLevel0ColorTo = 0xE1FFE1, FLevel1Color = 0x00FFFF, FLevel1ColorTo = 0xCAFFFF;
    TColor FLevel2Color = 0x53A9FF, FLevel2ColorTo = 0xA8D3FF, FLevel3Color = 0x0000FF, FLevel3ColorTo = 0xCACAFF;
    int FLevel1Perc = 70, FLevel2Perc = 90;
    int FOldPerc = 0;
};

// Draws the gauge for percentage percent into rect: background and border, the single bar
// or the stacked level segments (smooth or in blocks with 2-pixel gaps), and the centred
// text.
void DrawPanelGauge(TCanvas* canvas, TRect rect, int percent, const VodOfficeStatusBar::TGaugeSettings& settings);
