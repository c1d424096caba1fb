#pragma once
// The toolbar unit's drawing routines: the stand-alone painters that toolbars, dock panels, the
// ribbon pager, its pages, the quick access toolbar, the ribbon form and the popups draw with.
// In groups: the DPI variables; system probes; default fonts; colour arithmetic; GDI drawing on
// a canvas; GDI+ paths, alpha gradients and the caption-area outline; images; caption text;
// faces of gradient items and glass buttons; the caption-button glyphs.
//
// Conventions: a rectangle R has Left L, Top T, Right Rt, Bottom B, W = Rt - L, H = B - T.
// Colours are TColor values; clNone paints nothing where a routine says so. Sizes that scale
// are design sizes times ToolBarDPIScale, rounded halves to even.
//
// GDI+ objects: a routine creates every GDI+ object it needs and frees it before it returns. A
// routine given a TGPGraphics draws on it and leaves it to the caller; one given only a canvas
// (or a device context) makes a graphics on it with smoothing AntiAlias; one that takes either
// and is given neither does nothing. GDI and GDI+ draw on the same pixels of the canvas's
// device context, so the two can be mixed in any order.
//
// Error model: nothing here raises. Thread-safety: UI thread only; the DPI variables are
// unguarded process-wide state.
#include "platform/gdi/Graphics.h"
#include "ui/base/VodGDIP.h"
#include "ui/base/VodGdipColor.h"
#include "ui/base/VodTBXPVS.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/toolbar/VodToolBar.h"

#include <QString>
#include <cstdint>
#include <vector>

class TControl;
class TWinControl;
class TCustomImageList;
class TCustomStyleServices;

// ---- DPI ------------------------------------------------------------------------------------

// The scale applied to the toolbar library's sizes (caption heights, glyphs, text paths,
// outline offsets); stays 1.0 while ToolBarDPIAware is false.
extern float ToolBarDPIScale;
// When false, GetDPIScaleFactor answers 1.0 (the pager sets it from its form's Scaled).
extern bool ToolBarDPIAware;
// Set by InitDPIScale; callers call InitDPIScale only while it is false.
extern bool ToolBarDPIInitialized;
// The pixels per inch InitDPIScale was given, and the screen's LOGPIXELSX it read.
extern int ToolBarPixelsPerInch;
extern int ToolBarScreenPPI;
// Round(16 x scale) and Round(26 x scale): the caption heights of toolbars and of the pager.
extern int DefaultToolBarCaptionHeight;
extern int DefaultPagerCaptionHeight;

// The height of "0" on the screen in the default canvas font of Size points at that resolution.
int ScreenTextHeight(int PixelsPerInch, int Size);
// 1.0 when ToolBarDPIAware is false or the argument is 96; otherwise the ratio of the text
// heights of a 9-point font at that resolution and at 96.
float GetDPIScaleFactor(int PixelsPerInch);
// Records the monitor's and the screen's resolution, sets the scale and the caption heights,
// and marks the variables initialised.
void InitDPIScale(int PixelsPerInch);
// Sets the two caption heights from ToolBarDPIScale (also after the pager rescales).
void UpdateDefaultCaptionHeights();

// ---- System probes --------------------------------------------------------------------------

// False on native Wayland (platform "wayland"), where a program cannot place its windows:
// toolbars do not tear off there and a layout stored floating loads docked. Tests set
// ToolBarPlatformName to stand in for another platform (empty: Qt's own).
bool ToolBarWindowsCanBePlaced();
extern QString ToolBarPlatformName;

// The system's major and minor version (10.0 here); left as they were when unknown.
void QueryOSVersionNumbers(int& Major, int& Minor);
// The class library's active style services, and whether an application style is enabled (never
// here: controls keep their own look).
TCustomStyleServices* GetActiveStyleServices();
bool IsStyleServicesEnabled();
// True: the common controls are version 6 or later.
bool IsComCtl6OrLater();
// True when the window manager composes windows (glass); false when that cannot be asked.
bool DwmCompositionActive();
// True when the taskbar hides itself automatically (never here).
bool IsTaskbarAutoHide();
// False for nullptr; otherwise true when the control and every parent up the chain are Visible.
bool IsControlChainVisible(TControl* Control);
// True when the focused window lies below the pager: the walk starts at the focused window's
// parent (the pager itself focused answers false) and compares at most 50 windows. False when
// the pager is nullptr, disabled or has no window yet.
bool PagerHasFocus(TWinControl* Pager);
// Deletes from the list every hint window, toolbar container, and windowed control that cannot
// take the focus; the other entries keep their order. nullptr does nothing.
void RemoveUnfocusableControls(std::vector<TControl*>* List);
// 0 in the scenic ribbon look, else 3: the corner radius of ribbon pages and toolbar frames.
int GetPageCornerRadius();

// ---- Fonts ----------------------------------------------------------------------------------

// "Segoe UI" with Height -12 when Vista, else "Tahoma" with Height -11.
void SetSystemUIFont(TFont* Font, bool Vista);
// True when the canvas font is a scalable outline font that the screen lists; false for
// nullptr.
bool IsOutlineFont(TCanvas* Canvas);

// ---- Colour arithmetic ----------------------------------------------------------------------

// Percent >= 100 gives Color1 and Percent <= 0 gives Color2, both unresolved; otherwise each
// byte is Round(x * byte1 + (1 - x) * byte2) of the resolved colours, x = Percent / 100, at
// most 255.
TColor MixColors(TColor Color1, TColor Color2, int Percent);
// For each byte v of the resolved colour: a zero byte becomes Percent when it is positive, else
// 0; any other byte becomes Round(v * min(100 + Percent, 100) / 100). Negative Percent darkens;
// positive Percent leaves non-zero bytes alone.
TColor ScaleColorBytes(TColor Color, int Percent);

// Names that other units of the library also define.
namespace VodToolBar {
// Each byte of the resolved colour times (100 - Percent) / 100, rounded, kept in 0..255: 100
// gives black, negative percentages lighten.
TColor DarkenColor(TColor Color, int Percent);
// Centres a Width x Height rectangle on R (odd differences round toward zero).
void CenterRect(TRect& R, int Width, int Height);
} // namespace VodToolBar

// ---- GDI drawing on a canvas ----------------------------------------------------------------

// A stepped gradient from FromColor to ToColor over R, left to right when Horizontal, else top
// to bottom. Steps below 1 count as 1. Band i of the Steps bands starts Round(i * d) pixels in,
// d = (extent - 1) / Steps, is Round(d) + 1 pixels wide (neighbours overlap by one pixel) and
// has the colour From + Round(i * (To - From) / Steps) per byte; each pixel gets the colour of
// the last band that covers it, so a paint takes time in proportion to the pixels, whatever
// Steps is. The pen and brush colours are left at the last colour painted.
void DrawGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, int Steps, TRect R, bool Horizontal);
// One half of a drag grip: two two-segment lines, white and clBtnShadow (Raised: white first).
void DrawGripLine(TCanvas* Canvas, TPoint P1, TPoint P2, bool Vertical, bool Raised);
// The caption in the canvas font from P, its hotkey ("&x"; "&&" is a plain "&"; the last single
// "&" wins) underlined on the glyphs' lower side in the font's colour. An upright font is
// turned to run downwards; a font the caller turned (escapement -2700: upwards) keeps its turn.
void DrawVerticalTextWithHotkey(TCanvas* Canvas, const QString& Caption, TPoint P);
// A 5 x 3 down-pointing arrow with its top-left at P.
void DrawSmallArrow(TCanvas* Canvas, TPoint P, TColor Color);
// A box of two stepped gradients (40 steps each): the top band (L, T, Rt, T + TopHeight + 1)
// and the lower part (L, T + TopHeight, Rt, B); a part with only its first colour is solid, one
// whose first colour is clNone is left alone; a top colour with no bottom colours covers the
// whole box. BorderColor (unless clNone) outlines it through GDI+, rounded by Radius when above
// 0.
void DrawSplitGradientBox(TCanvas* Canvas, TRect R, int TopHeight, TColor TopColor, TColor TopColorTo,
                          TColor BottomColor, TColor BottomColorTo, TColor BorderColor, int Radius);

// ---- GDI+ paths, gradients and outlines -----------------------------------------------------

// The path of a rectangle (X, Y, W, H) with corners of radius r (lines and quarter arcs,
// clockwise from the top-left), drawn with the pen.
void DrawRoundRectPath(TGPGraphics* Graphics, TGPPen* Pen, int X, int Y, int W, int H, int r);
void DrawRectPath(TGPGraphics* Graphics, TGPPen* Pen, int X, int Y, int W, int H);
// The line (X, Y)-(X + DX, Y + DY) as a closed path.
void DrawPathLine(TGPGraphics* Graphics, TGPPen* Pen, int X, int Y, int DX, int DY);
void DrawArcPath(TGPGraphics* Graphics, TGPPen* Pen, int X, int Y, int W, int H, float StartAngle, float SweepAngle,
                 bool Close);
// The line (X, Y)-(X + DX, Y + DY) in Color, width 1.
void DrawGdipLine(HDC DC, TColor Color, float X, float Y, float DX, float DY);
// The drop-down arrow of toolbar buttons (5 x 3 pixels from P) in Color.
void DrawArrowPath(TGPGraphics* Graphics, TCanvas* Canvas, TColor Color, TPoint P);
// The outline of R (its right and bottom edges included) in Color.
void DrawRectOutline(TGPGraphics* Graphics, TCanvas* Canvas, TColor Color, TRect R);

// Vertical alpha gradients of one colour over R, from the top row T down:
// - WithBorder: alpha 150 to 200 over H + 1 rows, then a BorderColor frame (L, T - 1, W, H + 1);
// - Fade: alpha 5 to 130 over H rows, the colour's bytes taken as they are (no system colours);
// - Alpha: AlphaTop to AlphaBottom over H + 1 rows; TwoColor: Alpha1 of Color1 to Alpha2 of
//   Color2 over H + 1 rows;
// - Highlight: a pale yellow from alpha 8 to 128 over H rows;
// - FadingBar: AlphaTop to AlphaBottom over (L, T, W - 40, H + 1), then 18 strips two pixels
//   wide from Rt - 40, each ten alpha lower at the top and twelve lower at the bottom than the
//   one before (never below 0); the right four pixels stay unpainted.
void DrawGradientBoxWithBorder(HDC DC, TRect R, TColor Color, TColor BorderColor);
void DrawGradientBoxFade(HDC DC, TRect R, TColor Color);
void DrawAlphaGradientBox(HDC DC, TRect R, TColor Color, std::uint8_t AlphaTop, std::uint8_t AlphaBottom);
void DrawTwoColorAlphaGradientBox(HDC DC, TRect R, TColor Color1, TColor Color2, std::uint8_t Alpha1,
                                  std::uint8_t Alpha2);
void DrawFadingGradientBar(HDC DC, TRect R, TColor Color, std::uint8_t AlphaTop, std::uint8_t AlphaBottom);
void DrawHighlightGradientBox(HDC DC, TRect R);
// The outline behind the quick access toolbar and the glowing caption: two vertical bars in the
// scenic ribbon look, otherwise a grey rounded tab shape around R.
void DrawCaptionAreaOutline(HDC DC, TRect R);

// ---- Images ---------------------------------------------------------------------------------

// Entry Index of the image list (drawn enabled or disabled) at P, its bottom-left pixel's
// colour transparent. Nothing without a list, with a negative index or with neither a graphics
// nor a canvas.
void DrawImageListGlyphGdip(TGPGraphics* Graphics, TCanvas* Canvas, TPoint P, bool Enabled, int Index,
                            TCustomImageList* ImageList);
// The graphic at P: SVG by its own Draw in its size; any other graphic decoded by GDI+ and
// drawn unscaled, or, when Transparent and not PNG, with its top-left pixel's colour
// transparent. Nothing with neither a graphics nor a canvas, or without a graphic.
void DrawGraphicFromStream(TGPGraphics* Graphics, TCanvas* Canvas, TPoint P, bool Transparent, TGraphic* Graphic);

// Sets the borders and the normal, down, hot, mirror and disabled colours to clNone, each
// through its setter; nullptr does nothing.
void ClearGlowButtonAppearance(TGlowButtonAppearance* Appearance);

// ---- Caption text ---------------------------------------------------------------------------
//
// The text routines share these rules: the GDI+ family is the font's Name, or "Arial" when that
// family does not exist; the font has the font's Size in points; the text is in the font's
// colour when enabled, else $808080; aaClearType renders ClearType grid-fit and aaAntiAlias
// anti-aliased; "&x" underlines x and "&&" is a plain "&". TextRect receives the rounded box
// the text measures (with Draw false nothing is painted). Alignment 0 is left, 1 right, any
// other value centred; text is centred vertically in R.

// One line through GDI+ when AntiAlias is not aaNone and the font is an outline font the screen
// lists; otherwise through GDI's DrawText with DTFormat (TextRect then holds the measured size
// at (0, 0)). When the text is wider than R and Ellipsis is set (or WordWrap is not), it is
// shortened character by character until it fits, ending with "..." when Ellipsis. WordWrap
// without Ellipsis measures in R and never shortens. An empty caption draws nothing and gives
// an empty TextRect.
void DrawGdipText(TCanvas* Canvas, int Alignment, unsigned DTFormat, TRect R, const QString& Caption, TFont* Font,
                  bool Enabled, bool Draw, TAntiAlias AntiAlias, bool Ellipsis, bool WordWrap, TRect& TextRect);
// The caption (Caption, else WideCaption) in R. Off glass: GDI+ text (aaNone: GDI DrawText). On
// glass: through a bitmap filled with BackColor (ViaBitmap), or as a filled text path with a
// white-mixed halo, (Font.Size + 2) x ToolBarDPIScale points (Font.Size + 3 at scale 1.0).
void DrawItemPictureAndText(TCanvas* Canvas, int Alignment, TRect R, const QString& Caption, const QString& WideCaption,
                            TFont* Font, bool Enabled, bool Draw, TAntiAlias AntiAlias, bool ViaBitmap,
                            TColor BackColor, bool OnGlass, TRect& TextRect);
// The caption (Caption, else WideCaption) in R; with Shadow, as a bold text path one pixel
// lower in ShadowColor darkened by 35 % under the text path.
void DrawShadowedText(HDC DC, int Alignment, TRect R, const QString& Caption, const QString& WideCaption, TFont* Font,
                      bool Enabled, bool Draw, TAntiAlias AntiAlias, TColor ShadowColor, bool Shadow, TRect& TextRect);
// The width DrawShadowedText measures for the caption (0 for an empty caption).
int MeasureShadowedText(TCanvas* Canvas, const QString& Caption, const QString& WideCaption, TAntiAlias AntiAlias,
                        TFont* Font);
// Themed text with a 12-pixel glow, black, composited, in the active caption's part and state.
void DrawThemeTextWithGlow(HDC DC, const QString& Caption, int Length, unsigned DTFlags, HTHEME Theme, TRect& R);
// The glowing caption text on glass in Area of the control (with an optional highlight, glow
// and outline behind it). Returns without drawing when the visual-styles library cannot open
// the composited window theme, as on this platform.
void DrawGlowCaptionText(TWinControl* Control, const QString& Caption, TRect Area, bool Glow, TColor BackColor,
                         bool DrawOutline, TRect OutlineRect);

// ---- Faces ----------------------------------------------------------------------------------

// The face of tabs, pages and toolbar captions. Solid (ColorTo and ColorMirror both clNone):
// Color over R. Otherwise glass: the upper half from Color to ColorTo by Gradient and the lower
// half from ColorMirror to ColorMirrorTo by GradientMirror. BorderColor (unless clNone)
// outlines it, with corners of radius 3 when RoundEdges.
void DrawGradientItem(TCanvas* Canvas, TRect R, TColor Color, TColor ColorTo, TColor ColorMirror, TColor ColorMirrorTo,
                      TColor BorderColor, TGDIPGradient Gradient, TGDIPGradient GradientMirror, bool RoundEdges);
// One half of a glass face over R, the glow buttons' own (FillGlassHalf): solid in Color1 (Upper)
// or Color2, then a gradient from Color1 to Color2 by Mode (ggRadial: an elliptic sheen centred
// on the top edge for the upper half, the bottom edge for the lower). Paints inside R only.
// Needs a graphics or a canvas.
void DrawGlassHalf(TCanvas* Canvas, TGPGraphics* Graphics, TRect R, TColor Color1, TColor Color2, TGDIPGradient Mode,
                   bool Upper);
// The pressed face of toolbar buttons: the upper glass half from Color to ColorTo, vertical.
void DrawGlassBox(TGPGraphics* Graphics, TCanvas* Canvas, TColor Color, TColor ColorTo, TRect R);

// The look of a glass button face (the ribbon's page scroll and Vista buttons).
struct TGlassButtonFace {
    TColor Color = clNone;
    TColor ColorTo = clNone;
    TGDIPGradient Gradient = ggVertical;
    TColor ColorMirror = clNone;
    TColor ColorMirrorTo = clNone;
    TGDIPGradient GradientMirror = ggVertical;
    TColor BorderColor = clNone;
    bool Rounded = true;
    TButtonPosition ButtonPosition = bpStandalone;
    bool Hot = false;
    // Nothing is painted.
    bool Transparent = false;
    bool Border = true;
};
// The face in R, the button's client rectangle: the lower half, the upper half, then the border
// by ButtonPosition (a button inside a row has a separator on its left).
void DrawGlassButton(TCanvas* Canvas, TRect R, const TGlassButtonFace& Face);

// ---- Caption-button glyphs ------------------------------------------------------------------
//
// Centred in R with a size of min(W, H) - Round(6 x ToolBarDPIScale); gsOffice2019 draws the
// thin variants.

// A cross; PenWidth (callers pass 2) except in gsOffice2019, whose cross is one pixel wide.
void DrawCloseGlyph(TCanvas* Canvas, TRect R, TColor Color, int PenWidth, TGroupStyle GroupStyle);
// A box with a thick top edge (gsOffice2019: a square outline of half the size).
void DrawMaximizeGlyph(TCanvas* Canvas, TRect R, TColor Color, TGroupStyle GroupStyle);
// Two overlapping boxes.
void DrawRestoreGlyph(TCanvas* Canvas, TRect R, TColor Color, TGroupStyle GroupStyle);
// A bar at the bottom (gsOffice2019: a thin line across the middle).
void DrawMinimizeGlyph(TCanvas* Canvas, TRect R, TColor Color, TGroupStyle GroupStyle);
