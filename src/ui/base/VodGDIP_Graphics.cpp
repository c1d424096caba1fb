// TGPGraphics: the drawing surface of the GDI+ object layer and its text helpers.
#include "ui/base/VodGDIP.h"

#include "platform/gdi/GdiPlusGdi.h"
#include "platform/gdi/Graphics.h"
#include "platform/gdiplus/GdiPlusFacade.h"

#include <cmath>

namespace {

namespace Flat = GdiPlus;

// Gives the native calls a view of the string's own buffer, not a copy. The pointer is good only
// while the string lives unchanged, so use it within the call and don't store it.
const Flat::WCHAR* Utf16(const QString& text)
{
    return reinterpret_cast<const Flat::WCHAR*>(text.utf16());
}

constexpr unsigned DrawTextCalcRect = 0x400; // DT_CALCRECT

// Ties go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
// std::round would move both away from zero and shift text and image sizes by a pixel.
int RoundHalfEven(double value)
{
    return int(std::nearbyint(value));
}

} // namespace

// Nothing is thrown when creation fails. The reason is left in lastResult, so check GetLastStatus
// before drawing.
TGPGraphics::TGPGraphics(HDC hdc)
{
    lastResult = Status(Flat::CreateGraphicsFromHDC(hdc, &nativeGraphics));
}

// A null image makes no native call and leaves the status at Ok, so Ok alone does not prove that
// there is a surface to draw on.
TGPGraphics::TGPGraphics(TGPImage* image)
{
    lastResult = Ok;
    if (image)
        lastResult = Status(Flat::GdipGetImageGraphicsContext(TGPNative::Of(image), &nativeGraphics));
}

TGPGraphics::~TGPGraphics()
{
    if (nativeGraphics)
        Flat::DeleteGraphics(nativeGraphics);
}

// The caller owns the result and must delete it. A failed creation still returns an object, with
// the error waiting in GetLastStatus.
TGPGraphics* TGPGraphics::FromImage(TGPImage* image)
{
    return new TGPGraphics(image);
}

// Nearly all calls pass through here. An error sticks: a later success does not overwrite it,
// while a later error does. If DrawLine fails and FillPath then succeeds, FillPath returns Ok but
// GetLastStatus still reports the DrawLine error.
Status TGPGraphics::SetStatus(Status status)
{
    if (status != Ok)
        lastResult = status;
    return status;
}

// The native result is dropped here, so a failed flush shows up neither as a return value nor in
// GetLastStatus.
void TGPGraphics::Flush(FlushIntention intention)
{
    Flat::GdipFlush(nativeGraphics, intention);
}

Status TGPGraphics::Clear(ARGB color)
{
    return SetStatus(Status(Flat::GdipGraphicsClear(nativeGraphics, color)));
}

// Null means failure, with the reason kept in lastResult. A DC obtained here has to go back
// through ReleaseHDC on the same object.
HDC TGPGraphics::GetHDC()
{
    HDC dc = nullptr;
    if (SetStatus(Status(Flat::GetGraphicsDC(nativeGraphics, &dc))) != Ok)
        return nullptr;
    return dc;
}

// There is no return value, so a failure can only be seen through GetLastStatus.
void TGPGraphics::ReleaseHDC(HDC hdc)
{
    SetStatus(Status(Flat::ReleaseGraphicsDC(nativeGraphics, hdc)));
}

// Replaces the whole world transform, whereas the Multiply, Translate, Scale and Rotate calls
// combine with the one already set.
Status TGPGraphics::SetTransform(TGPMatrix* matrix)
{
    return SetStatus(Status(Flat::GdipSetWorldTransform(nativeGraphics, TGPNative::Of(matrix))));
}

Status TGPGraphics::ResetTransform()
{
    return SetStatus(Status(Flat::GdipResetWorldTransform(nativeGraphics)));
}

Status TGPGraphics::MultiplyTransform(TGPMatrix* matrix, MatrixOrder order)
{
    return SetStatus(Status(Flat::GdipMultiplyWorldTransform(nativeGraphics, TGPNative::Of(matrix), order)));
}

// The order matters once a transform is set. With a scale of 2 in place, a translation of 10 moves
// the output by 20 when prepended, because it is scaled too, but by 10 when appended.
Status TGPGraphics::TranslateTransform(float dx, float dy, MatrixOrder order)
{
    return SetStatus(Status(Flat::GdipTranslateWorldTransform(nativeGraphics, dx, dy, order)));
}

Status TGPGraphics::ScaleTransform(float sx, float sy, MatrixOrder order)
{
    return SetStatus(Status(Flat::GdipScaleWorldTransform(nativeGraphics, sx, sy, order)));
}

Status TGPGraphics::RotateTransform(float angle, MatrixOrder order)
{
    return SetStatus(Status(Flat::GdipRotateWorldTransform(nativeGraphics, angle, order)));
}

Status TGPGraphics::SetSmoothingMode(int smoothingMode)
{
    return SetStatus(Status(Flat::GdipSetSmoothingMode(nativeGraphics, smoothingMode)));
}

// Failure has its own return value here, unlike in the two getters below, which hand back their
// local variable whatever the status.
int TGPGraphics::GetSmoothingMode()
{
    Flat::INT mode = 0;
    if (SetStatus(Status(Flat::GdipGetSmoothingMode(nativeGraphics, &mode))) != Ok)
        return SmoothingModeInvalid;
    return mode;
}

Status TGPGraphics::SetTextRenderingHint(TextRenderingHint newMode)
{
    return SetStatus(Status(Flat::GdipSetTextRenderingHint(nativeGraphics, newMode)));
}

// After a failed query the result is zero unless the native call wrote something, and zero is also
// a valid hint. Use GetLastStatus to tell the two apart.
TextRenderingHint TGPGraphics::GetTextRenderingHint()
{
    Flat::INT hint = 0;
    SetStatus(Status(Flat::GdipGetTextRenderingHint(nativeGraphics, &hint)));
    return TextRenderingHint(hint);
}

Status TGPGraphics::SetCompositingQuality(int compositingQuality)
{
    return SetStatus(Status(Flat::GdipSetCompositingQuality(nativeGraphics, compositingQuality)));
}

int TGPGraphics::GetCompositingQuality()
{
    Flat::INT quality = 0;
    SetStatus(Status(Flat::GdipGetCompositingQuality(nativeGraphics, &quality)));
    return quality;
}

// The region is combined with the current clip as combineMode says, so the result depends on
// earlier clip calls unless the mode is replace.
Status TGPGraphics::SetClip(TGPRegion* region, CombineMode combineMode)
{
    return SetStatus(Status(Flat::SetClipRegion(nativeGraphics, TGPNative::Of(region), combineMode)));
}

Status TGPGraphics::SetClip(TGPGraphicsPath* path, CombineMode combineMode)
{
    return SetStatus(Status(Flat::SetClipPath(nativeGraphics, TGPNative::Of(path), combineMode)));
}

// Cuts the rectangle out of the current clip. Repeated calls add up until ResetClip or a replacing
// SetClip.
Status TGPGraphics::ExcludeClip(const TGPRectF& rect)
{
    return SetStatus(
        Status(Flat::SetClipRect(nativeGraphics, rect.X, rect.Y, rect.Width, rect.Height, CombineModeExclude)));
}

Status TGPGraphics::ExcludeClip(TGPRegion* region)
{
    return SetStatus(Status(Flat::SetClipRegion(nativeGraphics, TGPNative::Of(region), CombineModeExclude)));
}

Status TGPGraphics::ResetClip()
{
    return SetStatus(Status(Flat::ResetClip(nativeGraphics)));
}

// Reading also clears: a second call straight after returns Ok. Keep the value if it is needed
// twice, and call this before a sequence to drop old errors.
Status TGPGraphics::GetLastStatus()
{
    const Status status = lastResult;
    lastResult = Ok;
    return status;
}

// ---- Lines, shapes and fills --------------------------------------------------------------

Status TGPGraphics::DrawLine(TGPPen* pen, float x1, float y1, float x2, float y2)
{
    return SetStatus(Status(Flat::DrawLine(nativeGraphics, TGPNative::Of(pen), x1, y1, x2, y2)));
}

// The rectangle and point overloads only unpack their arguments and forward, so the native call
// and its status are handled in one place.
Status TGPGraphics::DrawRectangle(TGPPen* pen, const TGPRectF& rect)
{
    return DrawRectangle(pen, rect.X, rect.Y, rect.Width, rect.Height);
}

Status TGPGraphics::DrawRectangle(TGPPen* pen, float x, float y, float width, float height)
{
    return SetStatus(Status(Flat::DrawRectangle(nativeGraphics, TGPNative::Of(pen), x, y, width, height)));
}

// Angles are in degrees, clockwise from the x axis. Under the default transform a start of 0 and a
// sweep of 90 draw the lower right quarter of the ellipse that fits the rectangle.
Status TGPGraphics::DrawArc(TGPPen* pen, float x, float y, float width, float height, float startAngle, float sweepAngle)
{
    return SetStatus(
        Status(Flat::DrawArc(nativeGraphics, TGPNative::Of(pen), x, y, width, height, startAngle, sweepAngle)));
}

Status TGPGraphics::DrawArc(TGPPen* pen, const TGPRectF& rect, float startAngle, float sweepAngle)
{
    return DrawArc(pen, rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
}

Status TGPGraphics::DrawBezier(TGPPen* pen, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                               float y4)
{
    return SetStatus(Status(Flat::DrawBezier(nativeGraphics, TGPNative::Of(pen), x1, y1, x2, y2, x3, y3, x4, y4)));
}

Status TGPGraphics::DrawBezier(TGPPen* pen, const TGPPointF& pt1, const TGPPointF& pt2, const TGPPointF& pt3,
                               const TGPPointF& pt4)
{
    return DrawBezier(pen, pt1.X, pt1.Y, pt2.X, pt2.Y, pt3.X, pt3.Y, pt4.X, pt4.Y);
}

// Neighbouring curves share an end point, so count must be 3n + 1: 4 points make one curve and 7
// make two.
Status TGPGraphics::DrawBeziers(TGPPen* pen, const TGPPointF* points, int count)
{
    return SetStatus(Status(Flat::DrawBeziers(nativeGraphics, TGPNative::Of(pen), points, count)));
}

Status TGPGraphics::DrawEllipse(TGPPen* pen, const TGPRectF& rect)
{
    return DrawEllipse(pen, rect.X, rect.Y, rect.Width, rect.Height);
}

Status TGPGraphics::DrawEllipse(TGPPen* pen, float x, float y, float width, float height)
{
    return SetStatus(Status(Flat::DrawEllipse(nativeGraphics, TGPNative::Of(pen), x, y, width, height)));
}

Status TGPGraphics::DrawEllipse(TGPPen* pen, const TGPRect& rect)
{
    return DrawEllipse(pen, rect.X, rect.Y, rect.Width, rect.Height);
}

// Integer calls go to the native integer entry without passing through float. A call that mixes
// int and float arguments matches neither overload better and does not compile.
Status TGPGraphics::DrawEllipse(TGPPen* pen, int x, int y, int width, int height)
{
    return SetStatus(Status(Flat::DrawEllipseI(nativeGraphics, TGPNative::Of(pen), x, y, width, height)));
}

Status TGPGraphics::DrawPath(TGPPen* pen, TGPGraphicsPath* path)
{
    return SetStatus(Status(
        Flat::DrawPath(nativeGraphics, TGPNative::Of(pen), TGPNative::Of(path))));
}

Status TGPGraphics::FillRectangle(TGPBrush* brush, const TGPRectF& rect)
{
    return FillRectangle(brush, rect.X, rect.Y, rect.Width, rect.Height);
}

Status TGPGraphics::FillRectangle(TGPBrush* brush, float x, float y, float width, float height)
{
    return SetStatus(Status(Flat::FillRectangle(nativeGraphics, TGPNative::Of(brush), x, y, width, height)));
}

Status TGPGraphics::FillEllipse(TGPBrush* brush, const TGPRectF& rect)
{
    return FillEllipse(brush, rect.X, rect.Y, rect.Width, rect.Height);
}

Status TGPGraphics::FillEllipse(TGPBrush* brush, float x, float y, float width, float height)
{
    return SetStatus(Status(Flat::FillEllipse(nativeGraphics, TGPNative::Of(brush), x, y, width, height)));
}

Status TGPGraphics::FillEllipse(TGPBrush* brush, const TGPRect& rect)
{
    return FillEllipse(brush, rect.X, rect.Y, rect.Width, rect.Height);
}

Status TGPGraphics::FillEllipse(TGPBrush* brush, int x, int y, int width, int height)
{
    return SetStatus(Status(Flat::FillEllipseI(nativeGraphics, TGPNative::Of(brush), x, y, width, height)));
}

// The outline is closed from the last point to the first. fillMode matters where it crosses
// itself: alternate leaves areas enclosed an even number of times empty, while winding can fill
// them.
Status TGPGraphics::FillPolygon(TGPBrush* brush, const TGPPointF* points, int count, FillMode fillMode)
{
    return SetStatus(Status(Flat::FillPolygon(nativeGraphics, TGPNative::Of(brush), points, count, fillMode)));
}

Status TGPGraphics::FillPolygon(TGPBrush* brush, const TGPPoint* points, int count, FillMode fillMode)
{
    return SetStatus(Status(Flat::FillPolygonI(nativeGraphics, TGPNative::Of(brush), points, count, fillMode)));
}

Status TGPGraphics::FillPath(TGPBrush* brush, TGPGraphicsPath* path)
{
    return SetStatus(Status(Flat::FillPath(nativeGraphics, TGPNative::Of(brush), TGPNative::Of(path))));
}

// ---- Images -------------------------------------------------------------------------------

Status TGPGraphics::DrawImage(TGPImage* image, int x, int y)
{
    // No size is passed, so the drawn extent is left to the native layer. Use a rectangle overload
    // when the size must be fixed.
    return SetStatus(Status(Flat::DrawImageI(nativeGraphics, TGPNative::Of(image), x, y)));
}

Status TGPGraphics::DrawImage(TGPImage* image, float x, float y, float width, float height)
{
    return SetStatus(
        Status(Flat::DrawImageRect(nativeGraphics, TGPNative::Of(image), x, y, width, height)));
}

Status TGPGraphics::DrawImage(TGPImage* image, const TGPRectF& rect)
{
    return DrawImage(image, rect.X, rect.Y, rect.Width, rect.Height);
}

// The conversion to float selects the stretching overload, so the image is scaled to exactly w by
// h.
Status TGPGraphics::DrawImageRect(TGPImage* image, int x, int y, int w, int h)
{
    return DrawImage(image, float(x), float(y), float(w), float(h));
}

// Position and size are rounded separately, so the right edge is not the rounded sum. X 0.5 and
// Width 10.5 become 0 and 10, which puts the edge at 10 although the exact one is 11.
Status TGPGraphics::DrawImageRect(TGPImage* image, const TGPRectF& ARect)
{
    return DrawImageRect(image, RoundHalfEven(ARect.X), RoundHalfEven(ARect.Y), RoundHalfEven(ARect.Width),
                         RoundHalfEven(ARect.Height));
}

// The source part, measured in srcUnit, is scaled to fill destRect. A part 50 pixels wide drawn
// into a width of 100 is doubled.
Status TGPGraphics::DrawImage(TGPImage* image, const TGPRectF& destRect, float srcx, float srcy, float srcwidth,
                              float srcheight, Unit_ srcUnit, TGPImageAttributes* imageAttributes, ImageAbort callback,
                              void* callbackData)
{
    return SetStatus(Status(Flat::DrawImageRectRect(
        nativeGraphics, TGPNative::Of(image), destRect.X, destRect.Y, destRect.Width, destRect.Height,
        srcx, srcy, srcwidth, srcheight, srcUnit, TGPNative::Of(imageAttributes),
        callback, callbackData)));
}

// ---- Strings ------------------------------------------------------------------------------

Status TGPGraphics::MeasureString(const QString& string_, int length, TGPFont* font, const TGPRectF& layoutRect,
                                  TGPStringFormat* stringFormat, TGPRectF& boundingBox, int* codepointsFitted,
                                  int* linesFilled)
{
    // Clearing first means a failed call does not leave the caller's old values behind. It also
    // means that boundingBox must not be the same object as layoutRect, or the layout would be
    // wiped before it is used.
    boundingBox = TGPRectF{0, 0, 0, 0};
    return SetStatus(Status(Flat::MeasureString(nativeGraphics, Utf16(string_), length,
                                                TGPNative::Of(font), &layoutRect,
                                                TGPNative::Of(stringFormat), &boundingBox,
                                                codepointsFitted, linesFilled)));
}

// A layout of zero width and height sets no limit, so the text is measured without wrapping.
Status TGPGraphics::MeasureString(const QString& string_, int length, TGPFont* font, const TGPPointF& origin,
                                  TGPStringFormat* stringFormat, TGPRectF& boundingBox)
{
    return MeasureString(string_, length, font, TGPRectF{origin.X, origin.Y, 0, 0}, stringFormat, boundingBox);
}

Status TGPGraphics::MeasureString(const QString& string_, int length, TGPFont* font, const TGPRectF& layoutRect,
                                  TGPRectF& boundingBox)
{
    return MeasureString(string_, length, font, layoutRect, nullptr, boundingBox);
}

// The point overloads forward here, so their length has no effect either. To draw part of a text,
// pass a shorter string.
Status TGPGraphics::DrawString(const QString& string_, int, TGPFont* font, const TGPRectF& layoutRect,
                               TGPStringFormat* stringFormat, TGPBrush* brush)
{
    // The length argument is ignored: the whole string is drawn.
    return SetStatus(Status(Flat::DrawString(nativeGraphics, Utf16(string_), Flat::INT(string_.size()),
                                             TGPNative::Of(font), &layoutRect,
                                             TGPNative::Of(stringFormat),
                                             TGPNative::Of(brush))));
}

// The zero-sized layout only fixes the starting point: the text neither wraps nor is cut off at a
// rectangle.
Status TGPGraphics::DrawString(const QString& string_, int length, TGPFont* font, const TGPPointF& origin,
                               TGPStringFormat* stringFormat, TGPBrush* brush)
{
    return DrawString(string_, length, font, TGPRectF{origin.X, origin.Y, 0, 0}, stringFormat, brush);
}

Status TGPGraphics::DrawString(const QString& string_, int length, TGPFont* font, const TGPPointF& origin,
                               TGPBrush* brush)
{
    return DrawString(string_, length, font, TGPRectF{origin.X, origin.Y, 0, 0}, nullptr, brush);
}

// ---- Text helpers -------------------------------------------------------------------------

TGPFont* TGPGraphics::MakeFont(const TFont& AFont)
{
    return MakeFont(AFont, AFont.Size());
}

// The caller owns the returned font and must delete it, as the text helpers below do.
TGPFont* TGPGraphics::MakeFont(const TFont& AFont, int ASize)
{
    TGPFontFamily* family = new TGPFontFamily(AFont.Name());
    // Only these two results lead to the substitute family. Other errors keep the family as it is.
    if (family->Status() == FontFamilyNotFound || family->Status() == FontStyleNotFound) {
        delete family;
        family = new TGPFontFamily(QStringLiteral("Arial"));
    }
    // Styles are separate bits, so they add up: bold (1) with italic (2) gives 3.
    int style = FontStyleRegular;
    if (HasFontStyle(AFont.Style(), fsBold))
        style |= FontStyleBold;
    if (HasFontStyle(AFont.Style(), fsItalic))
        style |= FontStyleItalic;
    if (HasFontStyle(AFont.Style(), fsUnderline))
        style |= FontStyleUnderline;
    if (HasFontStyle(AFont.Style(), fsStrikeOut))
        style |= FontStyleStrikeout;
    // The size is in points, so the size in pixels follows the surface's resolution: 12 points are
    // 16 pixels at 96 dpi.
    TGPFont* font = new TGPFont(family, float(ASize), style, UnitPoint);
    delete family;
    return font;
}

// Measures with a temporary font in a layout so large that ordinary text does not wrap. The status
// is not returned: if measuring fails, the box is normally still zero and so is the result. The
// width is not trimmed as it is in DrawText, so the two differ for the same text.
int TGPGraphics::TextWidth(const QString& string_, const TFont& font)
{
    TGPFont* gpFont = MakeFont(font);
    TGPRectF box{0, 0, 0, 0};
    MeasureString(string_, int(string_.size()), gpFont, TGPRectF{0, 0, 10000, 10000}, box);
    delete gpFont;
    return RoundHalfEven(box.Width);
}

// Line breaks in the text add to the height, as does wrapping once a line exceeds the layout width
// of 10000.
int TGPGraphics::TextHeight(const QString& string_, const TFont& font)
{
    TGPFont* gpFont = MakeFont(font);
    TGPRectF box{0, 0, 0, 0};
    MeasureString(string_, int(string_.size()), gpFont, TGPRectF{0, 0, 10000, 10000}, box);
    delete gpFont;
    return RoundHalfEven(box.Height);
}

// Measures, draws or does both. With the calc flag no text is drawn and rect receives the measured
// size. Without it the text goes to the top left corner, and rect changes only if a background
// colour is given. Other style bits have no effect.
int TGPGraphics::DrawText(const QString& string_, int len, TRect& rect, const TFont& font, unsigned style,
                          TColor bkColor)
{
    TGPFont* gpFont = MakeFont(font);
    const bool measuring = (style & DrawTextCalcRect) != 0;
    if (measuring || bkColor != clNone) {
        const int size = font.Size();
        // The amount taken off the measured width grows with the font. Size 8 and below gives 2,
        // and size 12 gives 2 + round(4 / 1.5) = 5.
        const int correction = 2 + (size > 8 ? RoundHalfEven((size - 8) / 1.5) : 0);
        // A trailing space gets a width by measuring a letter in its place.
        QString measured = string_;
        // Only the last space is swapped, which turns any spaces before it into inner ones that
        // count. A lone space stays as it is. The swap is made in a copy, so the original text is
        // drawn.
        if (measured.size() > 1 && measured.back() == QLatin1Char(' '))
            measured.back() = QLatin1Char('i');
        TGPRectF box{0, 0, 0, 0};
        // The extra 1000 keeps text that is wider than the rectangle from wrapping at the old
        // width: a width of 200 is measured within 1200. The swap above keeps the string's length,
        // so len still fits.
        MeasureString(measured, len,  gpFont,
                      TGPRectF{float(rect.Left), float(rect.Top), float(rect.Right - rect.Left + 1000),
                               float(rect.Bottom - rect.Top)},
                      box);
        // Left and Top stay and the other two edges move. With Left 10, a box width of 53.4 and a
        // correction of 5, Right becomes 10 + 48 = 58.
        rect.Right = rect.Left + RoundHalfEven(box.Width - correction);
        rect.Bottom = rect.Top + RoundHalfEven(box.Height);
        if (bkColor != clNone) {
            TGPSolidBrush* background = new TGPSolidBrush(ColorToOpaqueARGB(bkColor));
            // Uses the unrounded box and starts one unit to the right, so it does not match rect
            // exactly: with the numbers above it runs from 11 to 60.4. It has to come before the
            // text, which it would otherwise cover.
            FillRectangle(background, float(rect.Left + 1), float(rect.Top), box.Width - correction + 1, box.Height);
            delete background;
        }
    }
    if (!measuring) {
        TGPSolidBrush* brush = new TGPSolidBrush(ColorToOpaqueARGB(font.Color()));
        DrawString(string_, int(string_.size()), gpFont, TGPPointF{float(rect.Left), float(rect.Top)}, brush);
        delete brush;
    }
    delete gpFont;
    // This is the text height if the measuring branch ran, otherwise the height of the rectangle
    // as the caller passed it.
    return rect.Bottom - rect.Top;
}
