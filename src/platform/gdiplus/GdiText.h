#pragma once
// Text through libgdiplus for the GDI layer: every text of the program, GDI and GDI+, is
// measured and drawn by the same engine (libgdiplus over Pango), so a width measured here
// is the width drawn. GDI's TextOut, ExtTextOut, DrawText and the text metrics are built on
// these calls.
//
// Units: logical pixels of the device context (the surface's origin is applied); a font's
// size is in pixels. One-line text is laid out without wrapping, trailing spaces counted and
// no GDI+ padding, its top at the given point.
//
// Error model: font creation never fails (an unknown face falls back to the generic sans
// serif; IsValid is false only when GDI+ is not running); measuring a text with an invalid
// font gives an empty size; drawing returns a GpStatus.
// Thread-safety: UI thread only; the start-up preparation of GdiPlusStartup.h may make fonts
// on its own thread before the UI thread uses any of this.
#include "platform/gdiplus/GdiPlusFlat.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

class GdiSurface;

namespace GdiPlus {

// A GDI logical font as the GDI layer describes it.
struct GdiFontRequest {
    QString Face;
    // GDI's convention: negative = character (em) height in pixels, positive = cell height
    // (ascent + descent) in pixels, 0 = the default em height of 16 pixels (12 points).
    int Height = 0;
    int Style = FontStyleRegular; // GDI+ font style bits
    // Accepted for GDI's sake and not used: Pango picks glyphs by script.
    int Charset = 1;
};

// Metrics in pixels, as GDI's TEXTMETRIC reports them (before rounding).
struct GdiFontMetrics {
    double Ascent = 0;
    double Descent = 0;
    double Height = 0;          // Ascent + Descent
    double InternalLeading = 0; // Height - em height
    double ExternalLeading = 0; // recommended gap between lines
    double AverageCharWidth = 0;
};

// A font ready for measuring and drawing; owns its GDI+ font.
class GdiTextFont {
public:
    explicit GdiTextFont(const GdiFontRequest& fontRequest);
    // The font of a request, shared by everyone who asks for the same face, height and style:
    // making one looks the face up in fontconfig and measures it, which a form with many
    // labels of one font would otherwise repeat for each. The 64 most recently asked for are
    // kept until ReleaseTextResources; a font that could not be made is not kept. Callable
    // from any thread.
    static std::shared_ptr<const GdiTextFont> Shared(const GdiFontRequest& fontRequest);
    ~GdiTextFont();
    GdiTextFont(const GdiTextFont&) = delete;
    GdiTextFont& operator=(const GdiTextFont&) = delete;

    bool IsValid() const { return FFont != nullptr; }
    GpFont* Handle() const { return FFont; }
    const GdiFontRequest& Request() const { return FRequest; }
    double EmPixels() const { return FEmPixels; }
    const GdiFontMetrics& Metrics() const { return FMetrics; }
    // The face actually used (after fontconfig's substitution).
    QString FaceName() const { return FFaceName; }
    // Whole pixels to add to the top of a layout handed to the engine so the first baseline
    // lies at top + round(Metrics().Ascent), as in GDI: the engine places it by an ascent of
    // its own (its line box is taller than the cell). Measured once when the font is made (a
    // font over 512 pixels to the em takes its face's at 512, so making one costs a few
    // megabytes at most); 0 when it cannot be measured. DrawTextAt and DrawTextInRect apply it.
    int BaselineShift() const { return FBaselineShift; }
    // The same for text drawn turned by a world transform (the engine places turned text by
    // other metrics); measured at first use.
    int TurnedBaselineShift() const;

private:
    GdiFontRequest FRequest;
    GpFont* FFont = nullptr;
    double FEmPixels = 0;
    GdiFontMetrics FMetrics;
    QString FFaceName;
    int FBaselineShift = 0;
    mutable std::optional<int> FTurnedBaselineShift;
};

enum class GdiTextAlign { Near, Center, Far };

struct GdiTextLayout {
    GdiTextAlign Horizontal = GdiTextAlign::Near;
    GdiTextAlign Vertical = GdiTextAlign::Near;
    bool WordWrap = false; // break lines at words to fit the width
    bool Clip = true;      // nothing outside the rectangle
    INT HotkeyPrefix = HotkeyPrefixNone; // Show underlines the letter after "&"; Hide drops the "&"
    bool AntiAlias = true;
};

// The size of one line of text: the advance width, and the font's cell height.
QSizeF MeasureText(const GdiTextFont& font, const QString& text, bool antiAlias = true);
// The size text takes laid out in a box of the given width (lines broken at words when
// layout.WordWrap; one line otherwise).
QSizeF MeasureTextBox(const GdiTextFont& font, const QString& text, double width, const GdiTextLayout& layout);

// Draws one line with the top-left of its cell at topLeft (its baseline at top + ascent), in
// colour, clipped to clip when given (logical coordinates) and always to the surface's own clip.
// Like all text it is drawn where it is placed or not at all (the facade's rule for far
// coordinates); a line that lies wholly off the surface costs no layout.
GpStatus DrawTextAt(GdiSurface& surface, const GdiTextFont& font, const QString& text, QPointF topLeft, ARGB color,
                    const QRectF* clip = nullptr, bool antiAlias = true);
// Draws text laid out in rect.
GpStatus DrawTextInRect(GdiSurface& surface, const GdiTextFont& font, const QString& text, const QRectF& rect,
                        ARGB color, const GdiTextLayout& layout);

// Both draw a text seen before from the coverage the engine gave it the first time (kept for
// the most recent texts, per font, layout and rendering hint), pixel for pixel what the engine
// would draw; texts that cannot be reproduced exactly so are drawn by the engine each time.

// Frees the measuring graphics, the shared fonts and the measured and drawn texts kept
// between calls (done by the library's finalisation).
void ReleaseTextResources();

} // namespace GdiPlus
