#pragma once
// Painters and small routines of the styled menus: gradient fills (whole or clipped to one
// item's share of a gradient spanning a popup), gradient frames with an optional mirrored
// lower half, separator and splitter bars, and rectangle and colour helpers.
//
// Colours are TColor values; clNone means "not painted" wherever a painter takes a colour
// that may be unset. Painters draw on the canvas given and keep no state.
// Error model: painters never raise; EInvalidPropertyIndex is raised by the stylers' indexed
// colour properties. Thread-safety: UI thread only.
#include "platform/core/Component.h"
#include "platform/gdiplus/GdiTypes.h"

class TCanvas;

enum TGradientDirection { gdVertical, gdHorizontal };
enum TGradientType { gtLeft, gtRight, gtBoth };

// Raised by indexed colour properties with "Invalid property index %d.".
class EInvalidPropertyIndex : public Exception {
public:
    using Exception::Exception;
};
// Raises EInvalidPropertyIndex for index.
[[noreturn]] void RaiseInvalidPropertyIndex(int index);

// Fills R from Color to ColorTo (clNone: solid Color): gdVertical one row at a time, colour
// start + (end - start) * (y - Top) div height; gdHorizontal one column at a time.
void DrawMenuGradient(TCanvas* canvas, const TRect& r, TGradientDirection direction, TColor colorTo, TColor color);
// Paints the part of the Full gradient that lies in Clip, with the colours Full has there.
void DrawClippedMenuGradient(TCanvas* canvas, const TRect& full, TGradientDirection direction, TColor colorTo,
                             TColor color, const TRect& clip);
// Gradient over R when Fill and Color is set, then a frame in Border when that is set.
void DrawGradientFrame(TCanvas* canvas, const TRect& r, bool fill, TColor border, TGradientDirection direction,
                       TColor colorTo, TColor color);
// As DrawGradientFrame; with Mirror set the lower half is filled Mirror to MirrorTo.
void DrawMirrorGradientFrame(TCanvas* canvas, const TRect& r, bool fill, TColor border,
                             TGradientDirection direction, TColor mirrorTo, TColor mirror, TColor colorTo,
                             TColor color);
// A separator line (gdHorizontal) or splitter (gdVertical) with gradient ends.
void DrawSeparatorBar(TCanvas* canvas, TRect r, int margin, int gradientWidth, TGradientType gradientType,
                      TGradientDirection direction, TColor colorTo, TColor color);

// A w x h rectangle around R's middle.
TRect CenterRectOnMiddle(const TRect& r, int w, int h);
inline int RectWidth(const TRect& r) { return r.Right - r.Left; }
inline int RectHeight(const TRect& r) { return r.Bottom - r.Top; }
// The colour's bytes after ColorToRGB.
int RValue(TColor color);
int GValue(TColor color);
int BValue(TColor color);
// A 32-bit colour from four bytes (r, g shl 8, b shl 16, a shl 24).
quint32 MakeColor32(int r, int g, int b, int a);
