#pragma once
// TVodProgressBar: a window-less progress gauge in four colour levels, drawn as one bar
// coloured by the reached level or as stacked level blocks, with optional gradients, a
// rounded frame, per-level zone backgrounds, a centred position text and an "infinite"
// mode in which a short window runs back and forth on a timer.
//
// Drawing goes to an off-screen bitmap that is copied to the canvas in one operation. A
// Position change repaints synchronously, and only when it alters what is shown (a new
// percentage, or a new block of (Max - Min) div 100 positions).
//
// Colours are TColor values ($BBGGRR, system colours, clNone = not painted).
// Error model: nothing raises, except that a Format the class library's format routine
// rejects raises EConvertError out of painting. Thread-safety: UI thread only.
#include "platform/gui/Controls.h"
#include "ui/base/VodStyleIF.h"

class TTimer;

// What Paint hands DrawGauge. Position is the percentage, Value the raw position.
struct TGaugeSettings {
    TColor Level0Color = 0;
    TColor Level0ColorTo = 0;
    TColor Level1Color = 0;
    TColor Level1ColorTo = 0;
    TColor Level2Color = 0;
    TColor Level2ColorTo = 0;
    TColor Level3Color = 0;
    TColor Level3ColorTo = 0;
    int Level1Perc = 0;
    int Level2Perc = 0;
    TColor BorderColor = 0;
    TColor Level0BkColor = clNone;
    TColor Level1BkColor = clNone;
    TColor Level2BkColor = clNone;
    bool ShowBorder = false;
    bool Stacked = false;
    bool ShowPercentage = false;
    bool ShowPosition = false;
    TFont* Font = nullptr; // not owned
    bool CompletionSmooth = false;
    bool ShowGradient = false;
    int Steps = 0;
    int Position = 0;
    int Value = 0;
    int Max = 0;
    TColor BackgroundColor = 0;
    TGaugeOrientation Orientation = goHorizontal;
    bool Rounded = false;
    TColor ParentColor = 0;
    QString Format;
    bool Infinite = false;
    int InfinitePos = 0;
};

// Draws a gauge into rect of canvas with the settings at the given scale (1 = 96 DPI).
void DrawGauge(TCanvas* Canvas, TRect R, TGaugeSettings Settings, double Scale);

// Fills rect with n bands running across X (acrossX) or Y, from colour from towards to; the
// last band has the colour of step n - 1. n = 0 counts as 1.
void DrawGradientBands(TCanvas* Canvas, TColor FromColor, TColor ToColor, bool AcrossX, const TRect& R, int N);

class TVodProgressBar : public TGraphicControl, public IVodStyle {
    Q_OBJECT
    WL_CLASS(TVodProgressBar, TGraphicControl)
public:
    // 128 x 18, Position 50 of 0..100, the default level colours, rounded, with gradient.
    // Made in a form designer (not while loading), it takes the form's style first.
    explicit TVodProgressBar(TComponent* owner);
    ~TVodProgressBar() override;

    void Paint() override;
    // Position + 1, or Min when Position is at Max.
    void StepUp();
    // Position - 1 while Position > Min.
    void StepDown();
    // Applies a style preset's background, border and font colours, and the light or dark
    // level colours to the levels whose colours are still a preset's.
    void SetComponentStyle(TVodStyle AStyle) override;

    TColor Level0Color() const { return FLevel0Color; }
    void SetLevel0Color(TColor value);
    TColor Level0ColorTo() const { return FLevel0ColorTo; }
    void SetLevel0ColorTo(TColor value);
    TColor Level1Color() const { return FLevel1Color; }
    void SetLevel1Color(TColor value);
    TColor Level1ColorTo() const { return FLevel1ColorTo; }
    void SetLevel1ColorTo(TColor value);
    TColor Level2Color() const { return FLevel2Color; }
    void SetLevel2Color(TColor value);
    TColor Level2ColorTo() const { return FLevel2ColorTo; }
    void SetLevel2ColorTo(TColor value);
    TColor Level3Color() const { return FLevel3Color; }
    void SetLevel3Color(TColor value);
    TColor Level3ColorTo() const { return FLevel3ColorTo; }
    void SetLevel3ColorTo(TColor value);
    // Level thresholds in percent (70 and 90).
    int Level1Perc() const { return FLevel1Perc; }
    void SetLevel1Perc(int value);
    int Level2Perc() const { return FLevel2Perc; }
    void SetLevel2Perc(int value);
    // Zone backgrounds; clNone (the default) paints none.
    TColor Level0BkColor() const { return FLevel0BkColor; }
    void SetLevel0BkColor(TColor value);
    TColor Level1BkColor() const { return FLevel1BkColor; }
    void SetLevel1BkColor(TColor value);
    TColor Level2BkColor() const { return FLevel2BkColor; }
    void SetLevel2BkColor(TColor value);
    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value);
    bool ShowBorder() const { return FShowBorder; }
    void SetShowBorder(bool value);
    bool Rounded() const { return FRounded; }
    void SetRounded(bool value);
    bool ShowGradient() const { return FShowGradient; }
    void SetShowGradient(bool value);
    // Gradient bands per half (8).
    int Steps() const { return FSteps; }
    void SetSteps(int value);
    bool CompletionSmooth() const { return FCompletionSmooth; }
    void SetCompletionSmooth(bool value);
    bool Stacked() const { return FStacked; }
    void SetStacked(bool value);
    bool ShowPosition() const { return FShowPosition; }
    void SetShowPosition(bool value);
    bool ShowPercentage() const { return FShowPercentage; }
    void SetShowPercentage(bool value);
    // When not empty, the text is Format(Format, [Position, Max]).
    QString Format() const { return FFormat; }
    void SetFormat(const QString& value);
    // Font (the control's own, "Verdana" 10 points, not following the parent's) is the
    // text font; a change of it repaints.
    TGaugeOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TGaugeOrientation value);
    // The range; changing it does not move Position.
    int Min() const { return FMin; }
    void SetMin(int value);
    int Max() const { return FMax; }
    void SetMax(int value);
    // Clamped to Min..Max (a clamped value paints nothing).
    int Position() const { return FPosition; }
    void SetPosition(int value);
    bool Infinite() const { return FInfinite; }
    void SetInfinite(bool value);
    bool Animated() const { return FAnimated; }
    void SetAnimated(bool value);
    // Milliseconds between ticks of the infinite window (50).
    int InfiniteInterval() const { return FInfiniteInterval; }
    void SetInfiniteInterval(int value);
    TVodStyle UIStyle() const { return FVodStyle; }
    void SetUIStyle(TVodStyle value) { SetComponentStyle(value); }
    // "1.3.2.0"; writing is ignored.
    QString Version() const;
    void SetVersion(const QString&) {}

    // The animation timer (owned); runs exactly while Infinite and Animated.
    TTimer* InfiniteTimer() const { return FTimer; }
    // One step of the infinite window (the timer's tick).
    void InfiniteTimerTick(TObject* Sender);
    // The window's place in percent (0..100).
    int InfinitePos() const { return FInfinitePos; }

    void WMEraseBkgnd(TMessage& message) override;

private:
    double FormScaleFactor() const;
    // The shown percentage of a position.
    int PercentOf(int value) const;
    void Changed() { Invalidate(); }

    TColor FLevel0Color = 0x00FF00;
    TColor FLevel0ColorTo = 0xE1FFE1;
    TColor FLevel1Color = 0x00FFFF;
    TColor FLevel1ColorTo = 0xCAFFFF;
    TColor FLevel2Color = 0x53A9FF;
    TColor FLevel2ColorTo = 0xA8D3FF;
    TColor FLevel3Color = 0x0000FF;
    TColor FLevel3ColorTo = 0xCACAFF;
    int FLevel1Perc = 70;
    int FLevel2Perc = 90;
    TColor FLevel0BkColor = clNone;
    TColor FLevel1BkColor = clNone;
    TColor FLevel2BkColor = clNone;
    TColor FBackgroundColor = 0xFFFFFF;
    TColor FBorderColor = 0x808080;
    bool FShowBorder = true;
    bool FRounded = true;
    bool FShowGradient = true;
    int FSteps = 8;
    bool FCompletionSmooth = false;
    bool FStacked = false;
    bool FShowPosition = true;
    bool FShowPercentage = true;
    QString FFormat;
    TGaugeOrientation FOrientation = goHorizontal;
    int FMin = 0;
    int FMax = 100;
    int FPosition = 50;
    bool FInfinite = false;
    bool FAnimated = false;
    int FInfiniteInterval = 50;
    int FMaxIncrement = 1;
    int FOldPos = 0;
    int FOldBlockPos = 0;
    int FInfinitePos = 0;
    bool FInfiniteInc = false;
    TTimer* FTimer = nullptr;
    bool FDesignTime = false;
    TVodStyle FVodStyle = tsCustom;
};
