#include "platform/gdiplus/GdiText.h"

#include "platform/gdiplus/GdiPlusFacade.h"
#include "platform/gdiplus/GdiSurface.h"
#include "platform/gdiplus/PixelMath.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include <QImage>
#include <QRegion>

namespace GdiPlus {

namespace {

constexpr int DefaultEmPixels = 16;

// A 1 x 1 bitmap's graphics, kept for measuring.
struct MeasuringGraphics {
    GpBitmap* bitmap = nullptr;
    GpGraphics* graphics = nullptr;
};

MeasuringGraphics& TheMeasuringGraphics()
{
    static MeasuringGraphics measuring;
    return measuring;
}

GpGraphics* MeasuringGraphicsHandle()
{
    MeasuringGraphics& measuring = TheMeasuringGraphics();
    if (!measuring.graphics && IsRunning()) {
        if (GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppPARGB, nullptr, &measuring.bitmap) != Ok)
            return nullptr;
        if (GdipGetImageGraphicsContext(measuring.bitmap, &measuring.graphics) != Ok) {
            GdipDisposeImage(measuring.bitmap);
            measuring.bitmap = nullptr;
        }
    }
    return measuring.graphics;
}

const WCHAR* Utf16(const QString& text)
{
    return reinterpret_cast<const WCHAR*>(text.utf16());
}

INT ToStringAlignment(GdiTextAlign align)
{
    switch (align) {
    case GdiTextAlign::Center: return StringAlignmentCenter;
    case GdiTextAlign::Far: return StringAlignmentFar;
    default: return StringAlignmentNear;
    }
}

// An owned string format for a layout.
class Format {
public:
    Format(bool wordWrap, bool clip, const GdiTextLayout* layout)
    {
        INT flags = StringFormatFlagsMeasureTrailingSpaces;
        if (!wordWrap)
            flags |= StringFormatFlagsNoWrap;
        if (!clip)
            flags |= StringFormatFlagsNoClip;
        if (GdipCreateStringFormat(flags, 0, &FFormat) != Ok) {
            FFormat = nullptr;
            return;
        }
        if (layout) {
            GdipSetStringFormatAlign(FFormat, ToStringAlignment(layout->Horizontal));
            GdipSetStringFormatLineAlign(FFormat, ToStringAlignment(layout->Vertical));
            GdipSetStringFormatHotkeyPrefix(FFormat, layout->HotkeyPrefix);
        }
    }
    ~Format()
    {
        if (FFormat)
            GdipDeleteStringFormat(FFormat);
    }
    Format(const Format&) = delete;
    Format& operator=(const Format&) = delete;
    GpStringFormat* Handle() const { return FFormat; }

private:
    GpStringFormat* FFormat = nullptr;
};

INT TextHint(bool antiAlias)
{
    return antiAlias ? TextRenderingHintAntiAlias : TextRenderingHintSingleBitPerPixelGridFit;
}

// Where the engine puts the first baseline of a text laid out with its top at 0: one row
// below the lowest ink of an "H", which stands on the baseline in the Latin fonts (and in
// the fallback fontconfig picks for a font without it). Turned text (running up, the line's
// top to the left) is placed by the engine's unhinted metrics, so it is measured on its own:
// the baseline is then one column right of the rightmost ink. Returns -1 when nothing is
// drawn.
int EngineBaseline(GpFont* font, double emPixels, bool turned)
{
    constexpr int Margin = 4;
    const int size = int(std::ceil(emPixels * 3)) + 2 * Margin;
    const int width = turned ? size : int(std::ceil(emPixels * 2)) + 2 * Margin;
    const int height = size;
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap) != Ok)
        return -1;
    GpGraphics* graphics = nullptr;
    GpStringFormat* format = nullptr;
    GpSolidFill* brush = nullptr;
    int baseline = -1;
    if (GdipGetImageGraphicsContext(bitmap, &graphics) == Ok
        && GdipCreateStringFormat(StringFormatFlagsNoWrap | StringFormatFlagsNoClip, 0, &format) == Ok
        && GdipCreateSolidFill(0xFF000000u, &brush) == Ok) {
        GdipSetTextRenderingHint(graphics, TextRenderingHintSingleBitPerPixelGridFit);
        if (turned) {
            GdipTranslateWorldTransform(graphics, REAL(Margin), REAL(height - Margin), MatrixOrderPrepend);
            GdipRotateWorldTransform(graphics, -90, MatrixOrderPrepend);
        }
        const GpRectF origin{0, 0, 0, 0};
        static const QString letter = QStringLiteral("H");
        if (DrawEngineString(graphics, Utf16(letter), 1, font, &origin, format, brush) == Ok) {
            ARGB pixel = 0;
            auto inked = [&](int x, int y) { return GdipBitmapGetPixel(bitmap, x, y, &pixel) == Ok && (pixel >> 24) != 0; };
            if (turned) {
                for (int x = width - 1; x >= 0 && baseline < 0; --x)
                    for (int y = 0; y < height; ++y)
                        if (inked(x, y)) {
                            baseline = x + 1 - Margin;
                            break;
                        }
            } else {
                for (int y = height - 1; y >= 0 && baseline < 0; --y)
                    for (int x = 0; x < width; ++x)
                        if (inked(x, y)) {
                            baseline = y + 1;
                            break;
                        }
            }
        }
    }
    if (brush)
        GdipDeleteBrush(brush);
    if (format)
        GdipDeleteStringFormat(format);
    if (graphics)
        DeleteGraphics(graphics);
    GdipDisposeImage(bitmap);
    return baseline;
}

// The whole pixels to add to a layout's top so the engine's first baseline lies at
// round(ascent): the engine's baseline against the font's own. The difference comes from the
// engine rounding its metrics and stays a pixel or two at every size, while the probe
// rasterises a capital into a bitmap three ems high; so a font larger than MaxProbeEmPixels
// takes the difference of its face and style at that size, and a probe costs a few megabytes
// at most. 0 when it cannot be measured.
constexpr double MaxProbeEmPixels = 512;

int EngineBaselineShift(GpFont* font, double emPixels, double ascent, bool turned)
{
    if (emPixels > MaxProbeEmPixels) {
        GpFontFamily* family = nullptr;
        INT style = FontStyleRegular;
        if (Library().GdipGetFamily(font, &family) != Ok)
            return 0;
        GpFont* probe = nullptr;
        const bool made = GdipGetFontStyle(font, &style) == Ok
            && CreateFont(family, REAL(MaxProbeEmPixels), style, UnitPixel, &probe) == Ok;
        DeleteFontFamily(family);
        if (!made)
            return 0;
        const int shift = EngineBaselineShift(probe, MaxProbeEmPixels, ascent * MaxProbeEmPixels / emPixels, turned);
        DeleteFont(probe);
        return shift;
    }
    const int engineBaseline = EngineBaseline(font, emPixels, turned);
    return engineBaseline >= 0 ? int(std::lround(ascent)) - engineBaseline : 0;
}

GpRectF Measure(const GdiTextFont& font, const QString& text, const GpRectF& layoutRect, const Format& format,
                bool antiAlias)
{
    GpRectF box{0, 0, 0, 0};
    GpGraphics* graphics = MeasuringGraphicsHandle();
    if (!graphics || !font.IsValid() || text.isEmpty())
        return box;
    GdipSetTextRenderingHint(graphics, TextHint(antiAlias));
    if (MeasureString(graphics, Utf16(text), INT(text.size()), font.Handle(), &layoutRect, format.Handle(), &box,
                      nullptr, nullptr)
        != Ok)
        box = GpRectF{0, 0, 0, 0};
    return box;
}

// What a text is laid out with, apart from its font and where it lies.
struct TextBoxFormat {
    bool WordWrap = false;
    const GdiTextLayout* Layout = nullptr; // alignment and hotkey prefix; none for a plain line
};

// Draws through a graphics made on the surface, with a solid brush of the colour.
GpStatus DrawThroughEngine(GdiSurface& surface, const GdiTextFont& font, const QString& text,
    const GpRectF& layoutRect, const TextBoxFormat& boxFormat, ARGB color, const QRectF* clip, bool antiAlias)
{
    const Format format(boxFormat.WordWrap, false, boxFormat.Layout);
    if (!format.Handle())
        return InvalidParameter;
    GpGraphics* graphics = nullptr;
    GpStatus status = CreateGraphicsFromSurface(&surface, &graphics);
    if (status != Ok)
        return status;
    GpSolidFill* brush = nullptr;
    status = GdipSetTextRenderingHint(graphics, TextHint(antiAlias));
    if (status == Ok && clip)
        status = SetClipRect(graphics, REAL(clip->x()), REAL(clip->y()), REAL(clip->width()), REAL(clip->height()),
            CombineModeIntersect);
    if (status == Ok)
        status = GdipCreateSolidFill(color, &brush);
    if (status == Ok)
        status = DrawEngineString(
            graphics, Utf16(text), INT(text.size()), font.Handle(), &layoutRect, format.Handle(), brush);
    if (brush)
        GdipDeleteBrush(brush);
    DeleteGraphics(graphics);
    return status;
}

// ---- Coverage of drawn texts ----
//
// Laying a text out takes the engine far longer than putting its pixels down, and a window
// draws the same few captions on every repaint. So the engine draws each text once in white
// onto a clear scratch image; in greyscale that gives its coverage m per pixel (the engine
// writes colour IN m, and white IN m is m in every channel). Later draws of the same text
// put colour IN m OVER the target pixel by pixel, with the engine's own 8-bit arithmetic, so
// the pixels are exactly those the engine would write. A text is kept only when that holds
// for certain: an opaque colour, whole-pixel placement and clip, an ARGB32 premultiplied
// target, all channels of every scratch pixel equal (no sub-pixel colour fringes) and no ink
// on the scratch image's border. Anything else is drawn through the engine every time.

bool IsWhole(double value)
{
    return value == std::floor(value) && std::abs(value) < 0x1000000;
}

using PixelMath::AddUn8x4;
using PixelMath::MulUn8x4;

struct Coverage {
    bool Usable = false;
    int Left = 0; // of the coverage box, relative to the layout origin
    int Top = 0;
    int Width = 0;
    int Height = 0;
    std::vector<uchar> Alpha; // Width * Height, row by row
};

// A text in a font with a rendering hint: what a measured width depends on (the font by its
// request and the face and size made from it, so fonts made alike share entries).
struct TextKey {
    QString Text;
    QString Face;     // as asked for
    QString FaceUsed; // after fontconfig's substitution
    int Height = 0;
    int Style = 0;
    double EmPixels = 0;
    bool AntiAlias = true;

    static TextKey Of(const GdiTextFont& font, const QString& text, bool antiAlias)
    {
        return {text, font.Request().Face, font.FaceName(), font.Request().Height, font.Request().Style,
            font.EmPixels(), antiAlias};
    }
    bool operator==(const TextKey& other) const = default;
};

size_t qHash(const TextKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.Text, key.Face, key.Height, key.Style, key.AntiAlias);
}

// What drawn coverage depends on: the text, and how it is laid out in its box.
struct CoverageKey {
    TextKey Text;
    bool WordWrap = false;
    bool HasLayout = false;
    int Horizontal = 0;
    int Vertical = 0;
    int HotkeyPrefix = 0;
    REAL BoxWidth = 0;
    REAL BoxHeight = 0;

    bool operator==(const CoverageKey& other) const = default;
};

size_t qHash(const CoverageKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.Text, key.BoxWidth, key.BoxHeight);
}

// Coverages of texts drawn lately, shared between entries by pointer so a draw can use one
// outside the lock. Cleared when full and with the text resources.
struct DrawnCoverages {
    static constexpr qsizetype Limit = 1024;
    static constexpr size_t ByteLimit = 8u << 20;
    std::mutex Lock;
    QHash<CoverageKey, std::shared_ptr<const Coverage>> Entries;
    size_t Bytes = 0;
};

DrawnCoverages& TheDrawnCoverages()
{
    static DrawnCoverages coverages;
    return coverages;
}

// Draws the text in white on a clear scratch image through the engine and reads its coverage.
Coverage MakeCoverage(const GdiTextFont& font, const QString& text, const GpRectF& layoutRect,
    const TextBoxFormat& boxFormat, bool antiAlias)
{
    Coverage coverage;
    const int margin = int(std::ceil(font.EmPixels() * 2)) + 4;
    const double boxWidth = layoutRect.Width > 0 ? layoutRect.Width : MeasureText(font, text, antiAlias).width();
    const double boxHeight = layoutRect.Height > 0 ? layoutRect.Height : font.Metrics().Height;
    const double area = (boxWidth + 2 * margin) * (boxHeight + 2 * margin);
    if (!(area > 0) || area > 256 * 1024)
        return coverage;
    const int width = int(std::ceil(boxWidth)) + 2 * margin;
    const int height = int(std::ceil(boxHeight)) + 2 * margin;
    QImage scratch(width, height, QImage::Format_ARGB32_Premultiplied);
    if (scratch.isNull())
        return coverage;
    scratch.fill(0);
    const Format format(boxFormat.WordWrap, false, boxFormat.Layout);
    GpBitmap* bitmap = nullptr;
    if (!format.Handle()
        || GdipCreateBitmapFromScan0(
               width, height, INT(scratch.bytesPerLine()), PixelFormat32bppPARGB, scratch.bits(), &bitmap)
            != Ok)
        return coverage;
    GpGraphics* graphics = nullptr;
    GpSolidFill* brush = nullptr;
    const GpRectF at {REAL(margin), REAL(margin), layoutRect.Width, layoutRect.Height};
    const bool drawn = GdipGetImageGraphicsContext(bitmap, &graphics) == Ok
        && GdipSetTextRenderingHint(graphics, TextHint(antiAlias)) == Ok
        && GdipCreateSolidFill(0xFFFFFFFFu, &brush) == Ok
        && DrawEngineString(graphics, Utf16(text), INT(text.size()), font.Handle(), &at, format.Handle(), brush)
            == Ok;
    if (brush)
        GdipDeleteBrush(brush);
    if (graphics) {
        GdipFlush(graphics, FlushIntentionSync);
        DeleteGraphics(graphics);
    }
    GdipDisposeImage(bitmap);
    if (!drawn)
        return coverage;

    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(scratch.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 pixel = row[x];
            if (!pixel)
                continue;
            const uint a = pixel >> 24;
            if (((pixel >> 16) & 0xFF) != a || ((pixel >> 8) & 0xFF) != a || (pixel & 0xFF) != a)
                return coverage; // coloured fringes: not one coverage for all channels
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                return coverage; // ink may reach past the scratch image
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    coverage.Usable = true;
    if (right < 0)
        return coverage; // nothing drawn
    coverage.Left = left - margin;
    coverage.Top = top - margin;
    coverage.Width = right - left + 1;
    coverage.Height = bottom - top + 1;
    coverage.Alpha.resize(size_t(coverage.Width) * size_t(coverage.Height));
    for (int y = 0; y < coverage.Height; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(scratch.constScanLine(top + y)) + left;
        uchar* out = coverage.Alpha.data() + size_t(y) * size_t(coverage.Width);
        for (int x = 0; x < coverage.Width; ++x)
            out[x] = uchar(row[x] >> 24);
    }
    return coverage;
}

std::shared_ptr<const Coverage> CoverageOf(const GdiTextFont& font, const QString& text, const GpRectF& layoutRect,
    const TextBoxFormat& boxFormat, bool antiAlias)
{
    CoverageKey key {TextKey::Of(font, text, antiAlias), boxFormat.WordWrap, boxFormat.Layout != nullptr, 0, 0, 0,
        layoutRect.Width, layoutRect.Height};
    if (boxFormat.Layout) {
        key.Horizontal = int(boxFormat.Layout->Horizontal);
        key.Vertical = int(boxFormat.Layout->Vertical);
        key.HotkeyPrefix = boxFormat.Layout->HotkeyPrefix;
    }
    DrawnCoverages& coverages = TheDrawnCoverages();
    {
        std::lock_guard guard(coverages.Lock);
        const auto found = coverages.Entries.constFind(key);
        if (found != coverages.Entries.constEnd())
            return *found;
    }
    auto made = std::make_shared<const Coverage>(MakeCoverage(font, text, layoutRect, boxFormat, antiAlias));
    const size_t bytes = made->Alpha.size() + size_t(text.size()) * 2 + 128;
    std::lock_guard guard(coverages.Lock);
    if (coverages.Entries.size() >= DrawnCoverages::Limit || coverages.Bytes + bytes > DrawnCoverages::ByteLimit) {
        coverages.Entries.clear();
        coverages.Bytes = 0;
    }
    coverages.Entries.insert(key, made);
    coverages.Bytes += bytes;
    return made;
}

// Puts colour IN coverage OVER the surface's pixels within its clip and the logical clip;
// false when the draw cannot be done this way (then nothing was drawn).
bool DrawCoverage(GdiSurface& surface, const GdiTextFont& font, const QString& text, const GpRectF& layoutRect,
    const TextBoxFormat& boxFormat, ARGB color, const QRectF* clip, bool antiAlias)
{
    if ((color >> 24) != 0xFF || !IsWhole(layoutRect.X) || !IsWhole(layoutRect.Y))
        return false;
    if (clip && (!IsWhole(clip->x()) || !IsWhole(clip->y()) || !IsWhole(clip->width()) || !IsWhole(clip->height())))
        return false;
    QImage* image = surface.SurfaceImage();
    if (!image || image->isNull() || image->format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const std::shared_ptr<const Coverage> coverage = CoverageOf(font, text, layoutRect, boxFormat, antiAlias);
    if (!coverage->Usable)
        return false;
    if (coverage->Alpha.empty())
        return true;

    const QPoint origin = surface.SurfaceOrigin();
    const QRect box(int(layoutRect.X) + coverage->Left + origin.x(), int(layoutRect.Y) + coverage->Top + origin.y(),
        coverage->Width, coverage->Height);
    QRect bounds = box & image->rect();
    if (clip)
        bounds &= QRect(
            int(clip->x()) + origin.x(), int(clip->y()) + origin.y(), int(clip->width()), int(clip->height()));
    if (bounds.isEmpty())
        return true;
    QRegion area(bounds);
    QRegion surfaceClip;
    if (surface.SurfaceClip(surfaceClip))
        area &= surfaceClip;

    const quint32 source = color; // opaque, so premultiplied as it is
    uchar* bits = image->bits();  // the surface's image is never shared, so this does not detach
    const qsizetype stride = image->bytesPerLine();
    for (const QRect& part : area) {
        for (int y = part.top(); y <= part.bottom(); ++y) {
            auto* row = reinterpret_cast<quint32*>(bits + y * stride);
            const uchar* alpha
                = coverage->Alpha.data() + size_t(y - box.top()) * size_t(coverage->Width) - box.left();
            for (int x = part.left(); x <= part.right(); ++x) {
                const uint m = alpha[x];
                if (m == 0)
                    continue;
                // source IN m OVER the pixel
                row[x] = m == 0xFF ? source : AddUn8x4(MulUn8x4(source, m), MulUn8x4(row[x], 0xFF - m));
            }
        }
    }
    return true;
}

GpStatus DrawOnSurface(GdiSurface& surface, const GdiTextFont& font, const QString& text, const GpRectF& layoutRect,
    const TextBoxFormat& boxFormat, ARGB color, const QRectF* clip, bool antiAlias)
{
    if (!font.IsValid())
        return InvalidParameter;
    if (text.isEmpty())
        return Ok;
    if (DrawCoverage(surface, font, text, layoutRect, boxFormat, color, clip, antiAlias))
        return Ok;
    return DrawThroughEngine(surface, font, text, layoutRect, boxFormat, color, clip, antiAlias);
}

} // namespace

GdiTextFont::GdiTextFont(const GdiFontRequest& fontRequest) : FRequest(fontRequest)
{
    if (!IsRunning())
        return;
    GpFontFamily* family = nullptr;
    bool generic = false;
    if (CreateFontFamilyFromName(Utf16(fontRequest.Face), nullptr, &family) != Ok) {
        if (GetGenericFontFamilySansSerif(&family) != Ok)
            return;
        generic = true;
    }

    std::uint16_t emHeight = 0, cellAscent = 0, cellDescent = 0, lineSpacing = 0;
    GdipGetEmHeight(family, fontRequest.Style, &emHeight);
    GdipGetCellAscent(family, fontRequest.Style, &cellAscent);
    GdipGetCellDescent(family, fontRequest.Style, &cellDescent);
    GdipGetLineSpacing(family, fontRequest.Style, &lineSpacing);
    if (emHeight == 0)
        emHeight = 1;
    const double cellPerEm = double(cellAscent + cellDescent) / emHeight;
    if (fontRequest.Height < 0)
        FEmPixels = -double(fontRequest.Height);
    else if (fontRequest.Height > 0)
        FEmPixels = cellPerEm > 0 ? fontRequest.Height / cellPerEm : fontRequest.Height;
    else
        FEmPixels = DefaultEmPixels;

    WCHAR name[32] = {};
    if (GdipGetFamilyName(family, name, 0) == Ok)
        FFaceName = QString::fromUtf16(name);
    if (CreateFont(family, REAL(FEmPixels), fontRequest.Style, UnitPixel, &FFont) != Ok)
        FFont = nullptr;
    if (!generic)
        DeleteFontFamily(family);
    if (!FFont)
        return;

    const double scale = FEmPixels / emHeight;
    FMetrics.Ascent = cellAscent * scale;
    FMetrics.Descent = cellDescent * scale;
    FMetrics.Height = FMetrics.Ascent + FMetrics.Descent;
    FMetrics.InternalLeading = FMetrics.Height - FEmPixels;
    FMetrics.ExternalLeading = std::max(0.0, lineSpacing * scale - FMetrics.Height);
    static const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    FMetrics.AverageCharWidth = MeasureText(*this, alphabet).width() / alphabet.size();
    FBaselineShift = EngineBaselineShift(FFont, FEmPixels, FMetrics.Ascent, false);
}

int GdiTextFont::TurnedBaselineShift() const
{
    if (!FTurnedBaselineShift)
        FTurnedBaselineShift = FFont ? EngineBaselineShift(FFont, FEmPixels, FMetrics.Ascent, true) : 0;
    return *FTurnedBaselineShift;
}

namespace {

// The fonts made for requests, most recently used kept; freed with the text resources.
struct SharedFonts {
    using Key = std::tuple<QString, int, int>;
    struct Entry {
        std::shared_ptr<const GdiTextFont> Font;
        quint64 LastUse = 0;
    };
    static constexpr size_t Limit = 64;
    std::mutex Lock;
    std::map<Key, Entry> Fonts;
    quint64 Uses = 0;
};

SharedFonts& TheSharedFonts()
{
    static SharedFonts shared;
    return shared;
}

} // namespace

std::shared_ptr<const GdiTextFont> GdiTextFont::Shared(const GdiFontRequest& fontRequest)
{
    SharedFonts& shared = TheSharedFonts();
    const SharedFonts::Key key{fontRequest.Face, fontRequest.Height, fontRequest.Style};
    std::lock_guard guard(shared.Lock);
    const auto found = shared.Fonts.find(key);
    if (found != shared.Fonts.end()) {
        found->second.LastUse = ++shared.Uses;
        return found->second.Font;
    }
    auto font = std::make_shared<const GdiTextFont>(fontRequest);
    if (!font->IsValid())
        return font;
    if (shared.Fonts.size() >= SharedFonts::Limit) {
        const auto oldest = std::min_element(shared.Fonts.begin(), shared.Fonts.end(), [](const auto& a, const auto& b) {
            return a.second.LastUse < b.second.LastUse;
        });
        shared.Fonts.erase(oldest);
    }
    shared.Fonts[key] = {font, ++shared.Uses};
    return font;
}

GdiTextFont::~GdiTextFont()
{
    if (FFont)
        DeleteFont(FFont);
}

namespace {

// The widths of one-line texts measured lately. A width depends only on the text, the font
// (its request and the face and size made from it) and the rendering hint, and the engine
// takes far longer to lay a text out than a look-up takes, while a window measures the same
// few texts on every repaint. Cleared when full (in entries, or in the bytes its texts take:
// long texts measured once must not pile up) and with the text resources.
struct MeasuredWidths {
    using Key = TextKey;
    static constexpr qsizetype Limit = 4096;
    static constexpr size_t ByteLimit = 4u << 20;
    std::mutex Lock;
    QHash<Key, REAL> Widths;
    size_t Bytes = 0;
};

MeasuredWidths& TheMeasuredWidths()
{
    static MeasuredWidths measured;
    return measured;
}

} // namespace

QSizeF MeasureText(const GdiTextFont& font, const QString& text, bool antiAlias)
{
    if (!font.IsValid())
        return {};
    MeasuredWidths& measured = TheMeasuredWidths();
    const TextKey key = TextKey::Of(font, text, antiAlias);
    {
        std::lock_guard guard(measured.Lock);
        const auto found = measured.Widths.constFind(key);
        if (found != measured.Widths.constEnd())
            return QSizeF(*found, font.Metrics().Height);
    }
    const Format format(false, false, nullptr);
    const GpRectF box = Measure(font, text, GpRectF{0, 0, 0, 0}, format, antiAlias);
    {
        const size_t bytes = size_t(text.size()) * 2 + 64;
        std::lock_guard guard(measured.Lock);
        if (measured.Widths.size() >= MeasuredWidths::Limit || measured.Bytes + bytes > MeasuredWidths::ByteLimit) {
            measured.Widths.clear();
            measured.Bytes = 0;
        }
        measured.Widths.insert(key, box.Width);
        measured.Bytes += bytes;
    }
    return QSizeF(box.Width, font.Metrics().Height);
}

QSizeF MeasureTextBox(const GdiTextFont& font, const QString& text, double width, const GdiTextLayout& layout)
{
    if (!font.IsValid())
        return {};
    const Format format(layout.WordWrap, false, &layout);
    const GpRectF layoutRect{0, 0, layout.WordWrap ? REAL(width) : 0, 0};
    const GpRectF box = Measure(font, text, layoutRect, format, layout.AntiAlias);
    return QSizeF(box.Width, text.isEmpty() ? font.Metrics().Height : box.Height);
}

namespace {

// Whether a line whose cell's top-left is topLeft can put a pixel on the surface: a line that
// cannot costs no layout.
bool CanReachSurface(GdiSurface& surface, const GdiTextFont& font, const QString& text, QPointF topLeft)
{
    const QImage* image = surface.SurfaceImage();
    if (!image)
        return true;
    const QPoint origin = surface.SurfaceOrigin();
    const double left = topLeft.x() + origin.x(), top = topLeft.y() + origin.y();
    const double margin = font.EmPixels() + 1;
    if (left - margin >= image->width() || top - margin >= image->height())
        return false;
    if (top + font.Metrics().Height + margin <= 0)
        return false;
    return left >= 0 || left + MeasureText(font, text).width() + margin > 0;
}

} // namespace

GpStatus DrawTextAt(GdiSurface& surface, const GdiTextFont& font, const QString& text, QPointF topLeft, ARGB color,
                    const QRectF* clip, bool antiAlias)
{
    if (!font.IsValid())
        return InvalidParameter;
    if (!CanReachSurface(surface, font, text, topLeft))
        return Ok;
    const GpRectF layoutRect {REAL(topLeft.x()), REAL(topLeft.y() + font.BaselineShift()), 0, 0};
    return DrawOnSurface(surface, font, text, layoutRect, TextBoxFormat {}, color, clip, antiAlias);
}

GpStatus DrawTextInRect(GdiSurface& surface, const GdiTextFont& font, const QString& text, const QRectF& rect,
                        ARGB color, const GdiTextLayout& layout)
{
    // The rectangle is moved by the baseline shift, so the engine must not clip to it: the
    // clip to rect itself is set on the graphics.
    const GpRectF layoutRect {
        REAL(rect.x()), REAL(rect.y() + font.BaselineShift()), REAL(rect.width()), REAL(rect.height())};
    return DrawOnSurface(surface, font, text, layoutRect, TextBoxFormat {layout.WordWrap, &layout}, color,
        layout.Clip ? &rect : nullptr, layout.AntiAlias);
}

void ReleaseTextResources()
{
    {
        MeasuredWidths& measured = TheMeasuredWidths();
        std::lock_guard guard(measured.Lock);
        measured.Widths.clear();
        measured.Bytes = 0;
    }
    {
        DrawnCoverages& coverages = TheDrawnCoverages();
        std::lock_guard guard(coverages.Lock);
        coverages.Entries.clear();
        coverages.Bytes = 0;
    }
    {
        SharedFonts& shared = TheSharedFonts();
        std::lock_guard guard(shared.Lock);
        shared.Fonts.clear();
    }
    MeasuringGraphics& measuring = TheMeasuringGraphics();
    if (measuring.graphics)
        DeleteGraphics(measuring.graphics);
    if (measuring.bitmap)
        GdipDisposeImage(measuring.bitmap);
    measuring = MeasuringGraphics{};
}

} // namespace GdiPlus
