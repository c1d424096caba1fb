#include "platform/gdiplus/GdiText.h"

#include "platform/gdiplus/GdiPlusFacade.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>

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
        if (GdipDrawString(graphics, Utf16(letter), 1, font, &origin, format, brush) == Ok) {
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

GpRectF Measure(const GdiTextFont& font, const QString& text, const GpRectF& layoutRect, const Format& format,
                bool antiAlias)
{
    GpRectF box{0, 0, 0, 0};
    GpGraphics* graphics = MeasuringGraphicsHandle();
    if (!graphics || !font.IsValid() || text.isEmpty())
        return box;
    GdipSetTextRenderingHint(graphics, TextHint(antiAlias));
    if (GdipMeasureString(graphics, Utf16(text), INT(text.size()), font.Handle(), &layoutRect, format.Handle(), &box,
                          nullptr, nullptr)
        != Ok)
        box = GpRectF{0, 0, 0, 0};
    return box;
}

// Draws through a graphics made on the surface, with a solid brush of the colour.
GpStatus DrawOnSurface(GdiSurface& surface, const GdiTextFont& font, const QString& text, const GpRectF& layoutRect,
                       const Format& format, ARGB color, const QRectF* clip, bool antiAlias)
{
    if (!font.IsValid() || !format.Handle())
        return InvalidParameter;
    if (text.isEmpty())
        return Ok;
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
        status = GdipDrawString(graphics, Utf16(text), INT(text.size()), font.Handle(), &layoutRect, format.Handle(),
                                brush);
    if (brush)
        GdipDeleteBrush(brush);
    DeleteGraphics(graphics);
    return status;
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
    const int engineBaseline = EngineBaseline(FFont, FEmPixels, false);
    if (engineBaseline >= 0)
        FBaselineShift = int(std::lround(FMetrics.Ascent)) - engineBaseline;
}

int GdiTextFont::TurnedBaselineShift() const
{
    if (!FTurnedBaselineShift) {
        const int engineBaseline = FFont ? EngineBaseline(FFont, FEmPixels, true) : -1;
        FTurnedBaselineShift = engineBaseline >= 0 ? int(std::lround(FMetrics.Ascent)) - engineBaseline : 0;
    }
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
// few texts on every repaint. Cleared when full and with the text resources.
struct MeasuredWidths {
    struct Key {
        QString Text;
        QString Face;     // as asked for
        QString FaceUsed; // after fontconfig's substitution
        int Height = 0;
        int Style = 0;
        double EmPixels = 0;
        bool AntiAlias = true;

        bool operator==(const Key& other) const
        {
            return Text == other.Text && Face == other.Face && FaceUsed == other.FaceUsed && Height == other.Height && Style == other.Style
                   && EmPixels == other.EmPixels && AntiAlias == other.AntiAlias;
        }
    };
    static constexpr qsizetype Limit = 4096;
    std::mutex Lock;
    QHash<Key, REAL> Widths;
};

size_t qHash(const MeasuredWidths::Key& key, size_t seed = 0)
{
    return qHashMulti(seed, key.Text, key.Face, key.Height, key.Style, key.AntiAlias);
}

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
    const MeasuredWidths::Key key{text, font.Request().Face, font.FaceName(), font.Request().Height,
                                  font.Request().Style, font.EmPixels(), antiAlias};
    {
        std::lock_guard guard(measured.Lock);
        const auto found = measured.Widths.constFind(key);
        if (found != measured.Widths.constEnd())
            return QSizeF(*found, font.Metrics().Height);
    }
    const Format format(false, false, nullptr);
    const GpRectF box = Measure(font, text, GpRectF{0, 0, 0, 0}, format, antiAlias);
    {
        std::lock_guard guard(measured.Lock);
        if (measured.Widths.size() >= MeasuredWidths::Limit)
            measured.Widths.clear();
        measured.Widths.insert(key, box.Width);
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

GpStatus DrawTextAt(GdiSurface& surface, const GdiTextFont& font, const QString& text, QPointF topLeft, ARGB color,
                    const QRectF* clip, bool antiAlias)
{
    const Format format(false, false, nullptr);
    const GpRectF layoutRect{REAL(topLeft.x()), REAL(topLeft.y() + font.BaselineShift()), 0, 0};
    return DrawOnSurface(surface, font, text, layoutRect, format, color, clip, antiAlias);
}

GpStatus DrawTextInRect(GdiSurface& surface, const GdiTextFont& font, const QString& text, const QRectF& rect,
                        ARGB color, const GdiTextLayout& layout)
{
    // The rectangle is moved by the baseline shift, so the engine must not clip to it: the
    // clip to rect itself is set on the graphics.
    const Format format(layout.WordWrap, false, &layout);
    const GpRectF layoutRect{REAL(rect.x()), REAL(rect.y() + font.BaselineShift()), REAL(rect.width()),
                             REAL(rect.height())};
    return DrawOnSurface(surface, font, text, layoutRect, format, color, layout.Clip ? &rect : nullptr,
                         layout.AntiAlias);
}

void ReleaseTextResources()
{
    {
        MeasuredWidths& measured = TheMeasuredWidths();
        std::lock_guard guard(measured.Lock);
        measured.Widths.clear();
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
