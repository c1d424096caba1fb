// The GDI+ drawing context of native canvases: pixels on 32-bit bitmaps and device contexts
// (gradients, ellipses, clips, dashes, rotated text), and the flat calls it makes (fonts and
// string formats) through spies in the binding's table.
#include "GDIPlusBindingTestSupport.h"

#include "platform/gdi/Graphics.h"
#include "ui/base/VodGraphics.Win.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace VodGDIPlusClasses;
using namespace GDIPlusBindingTest;

namespace {

// Native canvases use the GDI+ context while the scope lives.
class NativeContextScope {
public:
    // The current class is saved before the body replaces it, so that the destructor can put it
    // back and scopes may nest.
    NativeContextScope() : FPrevious(NativeContextClass())
    {
        InitializeVodGraphicsTypes();
        SetNativeContextClass(GetNativeContextClass());
    }
    ~NativeContextScope() { SetNativeContextClass(FPrevious); }

private:
    TVodGraphicsContextClass FPrevious;
};

// A native canvas on a white 32-bit bitmap of its own.
struct BitmapCanvas {
    // Scope is declared before Canvas, so the GDI+ class is installed before this initializer
    // creates the canvas, and it is put back only after the canvas is gone. Reordering the members
    // would create the canvas with whichever class was set earlier.
    explicit BitmapCanvas(int width = 120, int height = 70)
        : Canvas(TVodGraphics::CreateNativeBitmapCanvas(width, height))
    {
        Canvas->Bitmap()->Canvas()->Brush()->SetColor(clWhite);
        Canvas->Bitmap()->Canvas()->FillRect(TRect{0, 0, width, height});
    }
    QImage& Pixels() const { return *Canvas->Bitmap()->Image(); }
    QColor At(int x, int y) const { return QColor::fromRgba(Pixels().pixel(x, y)); }

    NativeContextScope Scope;
    std::unique_ptr<TVodGraphics> Canvas;
};

// Returns the smallest rectangle around all pixels that differ from the background. It starts as a
// null rectangle, which is also the result when nothing was drawn. QRect's right and bottom are
// inclusive, so they name the last inked column and row.
QRect InkBox(const QImage& image, QRgb background)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(VodGraphicsWin, ANativeCanvasDrawsThroughTheGDIPlusContext)
{
    BitmapCanvas target;
    ASSERT_TRUE(target.Canvas->Native());
    // Checks the actual type, so the pixel tests below cannot pass through some other context.
    EXPECT_NE(dynamic_cast<TVodGraphicsContextWin*>(target.Canvas->Context()), nullptr);
    EXPECT_NE(target.Canvas->Context()->NativeCanvas(), nullptr);
}

TEST(VodGraphicsWin, AVerticalGradientSpansTheGrownRectangle)
{
    BitmapCanvas target;
    TVodGraphics& g = *target.Canvas;
    g.Fill()->SetKind(gfkGradient);
    g.Fill()->SetOrientation(gfoVertical);
    g.Fill()->SetColor(clBlack);
    g.Fill()->SetColorTo(clWhite);
    g.Context()->FillRect(g.Fill(), TRectF{10, 10, 110, 60}, gcrmNone);
    g.EndScene();
    // Row y lies (y + 0.5 - 9) / 52 of the way from (9, 9) to (111, 61).
    for (int y : {10, 30, 59}) {
        // Row 10 gives 1.5 / 52 * 255 = 7.4 and row 59 gives 50.5 / 52 * 255 = 247.6, the values
        // checked for green and blue below. Without the growth by one pixel, row 10 would be near
        // 2.6.
        const double expected = (y + 0.5 - 9) / 52 * 255;
        EXPECT_NEAR(target.At(60, y).red(), expected, 2) << y;
    }
    EXPECT_NEAR(target.At(60, 10).green(), 7, 2);
    EXPECT_NEAR(target.At(60, 59).blue(), 248, 2);
    EXPECT_EQ(target.At(9, 30), QColor(Qt::white)); // nothing outside the rectangle
}

TEST(VodGraphicsWin, APathsGradientSpansThePathAndASolidFillFollowsItsColour)
{
    BitmapCanvas target;
    TVodGraphics& g = *target.Canvas;
    g.Stroke()->SetKind(gskNone);
    g.Fill()->SetKind(gfkGradient);
    g.Fill()->SetOrientation(gfoVertical);
    g.Fill()->SetColor(clBlack);
    g.Fill()->SetColorTo(clWhite);
    TVodGraphicsPath band;
    band.AddRectangle(TRectF{10, 10, 50, 30});
    g.DrawPath(&band, pdmPath);
    // From the path's top (grown by 1) to its bottom, not over the canvas's 70 rows.
    EXPECT_LT(target.At(30, 12).red(), 60);
    EXPECT_GT(target.At(30, 28).red(), 195);

    g.Fill()->SetKind(gfkSolid);
    // Each fill in turn: a new colour, and the same colour made transparent on white.
    struct Case {
        TColor Colour;
        float Opacity;
        float Left;
        Qt::GlobalColor Expected;
    };
    // The blue square covers the red one, which shows that the new colour is used. The last case
    // keeps the colour and changes only the opacity, so a brush kept because its colour is
    // unchanged would paint blue at 90.
    for (const Case& c : {Case{clRed, 1, 60, Qt::red}, Case{clBlue, 1, 60, Qt::blue}, Case{clBlue, 0, 90, Qt::white}}) {
        g.Fill()->SetColor(c.Colour);
        g.Fill()->SetOpacity(c.Opacity);
        TVodGraphicsPath square;
        square.AddRectangle(TRectF{c.Left, 10, c.Left + 20, 30});
        g.DrawPath(&square, pdmPath);
        EXPECT_EQ(target.At(int(c.Left) + 10, 20), QColor(c.Expected)) << c.Left << " " << c.Opacity;
    }
    g.EndScene();
}

TEST(VodGraphicsWin, APolygonOnACanvasOfAnExistingTCanvasRepeatsEveryThreeRows)
{
    NativeContextScope scope;
    TBitmap bitmap;
    bitmap.SetSize(20, 20);
    bitmap.Canvas()->Brush()->SetColor(clWhite);
    bitmap.Canvas()->FillRect(TRect{0, 0, 20, 20});
    {
        TVodGraphics g(bitmap.Canvas(), true);
        g.Fill()->SetKind(gfkGradient);
        g.Fill()->SetColor(clBlack);
        g.Fill()->SetColorTo(clWhite);
        g.Stroke()->SetKind(gskNone);
        g.DrawPolygon(TVodGraphicsPathPolygon{{2, 2}, {18, 2}, {18, 18}, {2, 18}});
        g.EndScene();
    }
    const QImage& pixels = *bitmap.Image();
    // Row y is compared with row y + 3, up to row 16, so both stay inside the polygon, which spans
    // 2 to 18.
    for (int y = 3; y < 14; ++y)
        EXPECT_NEAR(qRed(pixels.pixel(10, y)), qRed(pixels.pixel(10, y + 3)), 3) << y;
    // A flat fill would also repeat every three rows. The jump between neighbouring rows proves
    // that a gradient is there.
    EXPECT_GT(std::abs(qRed(pixels.pixel(10, 4)) - qRed(pixels.pixel(10, 5))), 40);
}

TEST(VodGraphicsWin, EllipsesOutlineAndFillInsideTheirRectangle)
{
    for (bool fill : {false, true}) {
        BitmapCanvas target(20, 20);
        TVodGraphics& g = *target.Canvas;
        g.Stroke()->SetColor(clBlack);
        g.Fill()->SetColor(clBlack);
        if (fill)
            g.Context()->FillEllipse(g.Fill(), TRectF{0, 0, 10, 10}, gcrmNone);
        else
            g.Context()->DrawEllipse(g.Stroke(), TRectF{0, 0, 10, 10}, gcrmNone);
        g.EndScene();
        const QRect ink = InkBox(target.Pixels(), 0xFFFFFFFFu);
        EXPECT_GE(ink.left(), 0) << fill;
        EXPECT_LE(ink.right(), 9) << fill;
        EXPECT_LE(ink.bottom(), 9) << fill;
        // Columns 0 to 9 belong to a rectangle 10 wide. The fill has to reach the last one, while
        // the outline may stop one column earlier.
        EXPECT_GE(ink.right(), fill ? 9 : 8) << fill;
    }
}

TEST(VodGraphicsWin, ARoundRectangleWithoutRoundingDrawsSquareCorners)
{
    // The outline of (10, 10, 31, 31) runs through 10 and 30. A corner counts as drawn when a
    // pixel next to it is dark; the middle of the diagonal must stay white.
    auto darkNear = [](const BitmapCanvas& target, int x, int y) {
        int darkest = 255;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                darkest = std::min(darkest, target.At(x + dx, y + dy).red());
        return darkest < 128;
    };
    // The radius is 0 in all three cases, so the choice of corners must make no difference: each
    // has to give the same closed rectangle.
    const struct {
        const char* Name;
        TVodGraphicsCorners Corners;
    } cases[] = {
        {"all corners chosen", AllGraphicsCorners},
        {"the top left corner chosen", CornerBit(gcTopLeft)},
        {"no corner chosen", 0},
    };
    for (const auto& c : cases) {
        BitmapCanvas target(40, 40);
        TVodGraphics& g = *target.Canvas;
        g.Stroke()->SetColor(clBlack);
        g.Context()->DrawRoundRect(g.Stroke(), TRectF{10, 10, 31, 31}, 0, c.Corners, gcrmNone);
        g.EndScene();
        // The four corners are followed by the middle of the top edge and of the left edge, so an
        // outline with missing sides fails too.
        for (const QPoint& corner : {QPoint(10, 10), QPoint(30, 10), QPoint(10, 30), QPoint(30, 30), QPoint(20, 10),
                                     QPoint(10, 20)})
            EXPECT_TRUE(darkNear(target, corner.x(), corner.y()))
                << c.Name << " at " << corner.x() << ", " << corner.y();
        EXPECT_EQ(target.At(20, 20).red(), 255) << c.Name;
    }
}

TEST(VodGraphicsWin, FontsAndFormatsAsTheFlatCallsSeeThem)
{
    // Static, because the spies are stored as plain function pointers: a lambda converts to one
    // only without captures, so it cannot reach the test's ordinary locals.
    static QStringList families;
    static QList<float> sizes;
    static QList<int> units;
    static QList<int> flags;
    BitmapCanvas target;
    TableOverride table;
    // The real entries are kept before the table is changed. Each spy records its arguments and
    // then forwards the call, so drawing goes on as usual with real fonts and formats.
    static auto realFamily = table->GdipCreateFontFamilyFromName;
    static auto realFont = table->GdipCreateFont;
    static auto realFlags = table->GdipSetStringFormatFlags;
    table->GdipCreateFontFamilyFromName = [](const WCHAR* name, GpFontCollection* collection,
                                             GpFontFamily** family) -> GpStatus {
        families.append(QString::fromUtf16(name));
        return realFamily(name, collection, family);
    };
    table->GdipCreateFont = [](const GpFontFamily* family, REAL size, INT style, INT unit, GpFont** font) -> GpStatus {
        sizes.append(size);
        units.append(unit);
        return realFont(family, size, style, unit, font);
    };
    table->GdipSetStringFormatFlags = [](GpStringFormat* format, INT value) -> GpStatus {
        flags.append(value);
        return realFlags(format, value);
    };
    TVodGraphics& g = *target.Canvas;
    // Only the family names asked for by the drawing below are of interest.
    families.clear();
    // A default font name, matched without regard to case, and a size of 0 are both replaced on
    // the way to GDI+: the calls see Arial at 8 points.
    g.Font()->SetName(QStringLiteral("deFault"));
    g.Font()->SetSize(0);
    g.Context()->DrawText(QStringLiteral("a"), TRectF{0, 0, 50, 20}, true, gtaLeading, gtaLeading, gttNone, 0);
    ASSERT_FALSE(families.isEmpty());
    EXPECT_EQ(families.last(), QStringLiteral("Arial"));
    EXPECT_EQ(sizes.last(), 8.0f);
    EXPECT_EQ(units.last(), UnitPoint);
    flags.clear();
    g.Context()->DrawText(QStringLiteral("a"), TRectF{0, 0, 50, 20}, true, gtaLeading, gtaLeading, gttNone, 0);
    g.Context()->DrawText(QStringLiteral("a"), TRectF{0, 0, 50, 20}, false, gtaLeading, gtaLeading, gttNone, 0);
    // The first call wraps and the second does not; the second one's flags differ by the added bit
    // 0x1000. Clearing the list beforehand keeps the flags of the earlier text out of the
    // comparison.
    EXPECT_EQ(flags, (QList<int>{0x4000, 0x5000}));
}

TEST(VodGraphicsWin, AcceleratorsShownUnderlineTheLetterHiddenDrawTheAmpersand)
{
    // Draws the text on a fresh canvas and returns the box of its ink, so the three variants can
    // be compared by size alone. Font, size and origin are the same for each.
    auto draw = [](bool shown, const QString& text) {
        BitmapCanvas target(80, 30);
        TVodGraphics& g = *target.Canvas;
        g.Font()->SetName(QStringLiteral("DejaVu Sans"));
        g.Font()->SetSize(12);
        g.Font()->SetColor(clBlack);
        g.Context()->SetShowAcceleratorChar(shown);
        g.Context()->DrawText(text, TRectF{0, 0, 80, 30}, false, gtaLeading, gtaLeading, gttNone, 0);
        g.EndScene();
        return InkBox(target.Pixels(), 0xFFFFFFFFu);
    };
    // The yardstick: the same word without an ampersand. The other two are measured against it
    // with a few pixels of tolerance.
    const QRect plain = draw(false, QStringLiteral("File"));
    const QRect shown = draw(true, QStringLiteral("&File"));
    const QRect hidden = draw(false, QStringLiteral("&File"));
    EXPECT_LE(shown.width(), plain.width() + 3); // no ampersand
    EXPECT_GT(shown.bottom(), plain.bottom()); // the underline below the F
    EXPECT_GT(hidden.width(), plain.width() + 4); // the ampersand is drawn
}

TEST(VodGraphicsWin, RotatedTextRectangleAndMatrix)
{
    BitmapCanvas target;
    TVodGraphicsContext* context = target.Canvas->Context();
    // The rectangle is 20 x 100 with its centre at (10, 50). For 90 degrees the sides are swapped
    // and laid around the origin, giving -50 to 50 across and -10 to 10 down. The caller has to
    // draw in this returned rectangle, not in the original one.
    const TRectF rect = context->SetTextAngle(TRectF{0, 0, 20, 100}, 90);
    EXPECT_EQ(rect, (TRectF{-50, -10, 50, 10}));
    const TVodGraphicsMatrix m = context->GetMatrix();
    // A rotation by 90 degrees followed by a move to the centre (10, 50). The returned top left
    // (-50, -10) lands at x = 10 + 10 = 20 and y = -50 + 50 = 0, the top right corner of the
    // original rectangle, so the text runs downwards from there.
    EXPECT_NEAR(m.m11, 0, 1e-5);
    EXPECT_NEAR(m.m12, 1, 1e-5);
    EXPECT_NEAR(m.m21, -1, 1e-5);
    EXPECT_NEAR(m.m22, 0, 1e-5);
    EXPECT_NEAR(m.m31, 10, 1e-4);
    EXPECT_NEAR(m.m32, 50, 1e-4);
    // Each rotation has to be undone with the same angle, after which the matrix is unrotated
    // again. With an angle of 0 the rectangle comes back unchanged.
    context->ResetTextAngle(90);
    EXPECT_NEAR(context->GetMatrix().m11, 1, 1e-5);
    EXPECT_EQ(context->SetTextAngle(TRectF{1, 2, 3, 4}, 0), (TRectF{1, 2, 3, 4}));
}

TEST(VodGraphicsWin, DashedLinesAreNeverAntiAliased)
{
    // Counts the pixels that are neither black nor white. The line is black on white, so the red
    // channel is enough, and any value in between comes from anti-aliasing.
    auto partlyCovered = [](TVodGraphicsStrokeKind kind) {
        BitmapCanvas target(60, 60);
        TVodGraphics& g = *target.Canvas;
        g.Context()->SetAntiAliasing(true);
        g.Stroke()->SetColor(clBlack);
        g.Stroke()->SetKind(kind);
        // The line is slanted on purpose: a horizontal or vertical one could fall on whole pixels
        // and show no partial coverage even with anti-aliasing.
        g.Context()->DrawLine(g.Stroke(), TPointF{3, 5}, TPointF{55, 40}, gcpmNone, gcpmNone);
        g.EndScene();
        int partial = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) {
                const int red = target.At(x, y).red();
                if (red != 0 && red != 255)
                    ++partial;
            }
        return partial;
    };
    EXPECT_EQ(partlyCovered(gskDash), 0);
    // The control case: with the same settings a solid line does have soft edges, so the zero for
    // dashes is not caused by anti-aliasing being off altogether.
    EXPECT_GT(partlyCovered(gskSolid), 0);
}

TEST(VodGraphicsWin, AntiAliasingReturnsToTheDeviceContextsClipAndOrigin)
{
    NativeContextScope scope;
    QImage image(100, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    ImageDC dc(&image);
    // The clip is given in logical units after the origin has moved to (20, 10), so in pixels it
    // covers columns 20 to 49 and rows 10 to 29.
    SetViewportOrgEx(dc.Handle(), 20, 10, nullptr);
    IntersectClipRect(dc.Handle(), 0, 0, 30, 20);
    TCanvas canvas;
    canvas.SetHandle(dc.Handle());
    {
        TVodGraphics g(&canvas, true);
        g.Fill()->SetColor(clRed);
        TVodGraphicsContext* context = g.Context();
        // This clip and the shift below belong to the canvas. Switching anti-aliasing drops both
        // and goes back to the clip and origin of the device context, which is why the order of
        // these three calls matters.
        context->ClipRect(TRectF{0, 0, 5, 5});
        context->TranslateTransform(7, 3);
        context->SetAntiAliasing(true);
        // Much larger than the image, so the ink that remains shows exactly which clip is in
        // force.
        context->FillRect(g.Fill(), TRectF{-100, -100, 400, 400}, gcrmNone);
        g.EndScene();
    }
    canvas.SetHandle(nullptr);
    // The full 30 x 20 clip is filled. If the canvas's own clip had survived, at most 5 x 5 pixels
    // would be red.
    EXPECT_EQ(InkBox(image, 0), QRect(QPoint(20, 10), QPoint(49, 29)));
}

TEST(VodGraphicsWin, SizingTakesTheDeviceContextAsItIsThen)
{
    // A canvas made on a device context whose clip or pixels change before it is sized draws
    // with the new clip, into the new pixels.
    NativeContextScope scope;
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    ImageDC dc(&image);
    TCanvas canvas;
    canvas.SetHandle(dc.Handle());
    {
        TVodGraphics g(&canvas, true);
        // Changed behind the canvas's back, after it was created. SetSize has to pick the clip up,
        // or the fill would cover the whole image.
        IntersectClipRect(dc.Handle(), 0, 0, 10, 10);
        g.Context()->SetSize(40, 30);
        g.Fill()->SetColor(clRed);
        g.Context()->FillRect(g.Fill(), TRectF{-100, -100, 400, 400}, gcrmNone);
        g.EndScene();
    }
    // Takes the device context away from the canvas; dc was declared earlier, so it is destroyed
    // only after the canvas.
    canvas.SetHandle(nullptr);
    EXPECT_EQ(InkBox(image, 0), QRect(0, 0, 10, 10));

    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(10, 10);
    {
        TVodGraphics g(bitmap.Canvas(), true);
        // The canvas was created on a 10 x 10 bitmap that now becomes 30 x 30. Only after the
        // SetSize below may drawing rely on the new pixels, and the ink must then fill all of
        // them.
        bitmap.SetSize(30, 30);
        bitmap.Image()->fill(0);
        g.Context()->SetSize(30, 30);
        g.Fill()->SetColor(clRed);
        g.Context()->FillRect(g.Fill(), TRectF{0, 0, 30, 30}, gcrmNone);
        g.EndScene();
    }
    EXPECT_EQ(InkBox(*bitmap.Image(), 0), QRect(0, 0, 30, 30));
}

TEST(VodGraphicsWin, NothingIsDrawnAfterEndSceneAndTheMatrixIsSafeWithoutGraphics)
{
    BitmapCanvas target(20, 20);
    TVodGraphics& g = *target.Canvas;
    g.Fill()->SetColor(clBlack);
    // Ends drawing before anything has been drawn. NativeCanvas is null from here on, and the
    // calls below, on the context as well as on the canvas, must return without effect.
    g.EndScene();
    EXPECT_EQ(g.Context()->NativeCanvas(), nullptr);
    g.Context()->FillRect(g.Fill(), TRectF{0, 0, 20, 20}, gcrmNone);
    g.DrawRectangle(0.0, 0.0, 20.0, 20.0);
    // An all-white image gives the null rectangle, so not a single pixel was touched.
    EXPECT_EQ(InkBox(target.Pixels(), 0xFFFFFFFFu), QRect());
    // Without a graphics object the matrix is the identity and setting one does nothing.
    TVodGraphicsMatrix shifted = g.Context()->GetMatrix();
    EXPECT_EQ(shifted.m11, 1.0f);
    EXPECT_EQ(shifted.m33, 1.0f);
    shifted.m31 = 5;
    // The shift of 5 is not remembered: reading the matrix again gives an identity with m31 = 0.
    // Measuring without a graphics object yields the zero rectangle.
    g.Context()->SetMatrix(shifted);
    EXPECT_EQ(g.Context()->GetMatrix().m31, 0.0f);
    EXPECT_EQ(g.Context()->CalculateText(QStringLiteral("x"), TRectF{0, 0, 10, 10}, false), TRectF{});
}

TEST(VodGraphicsWin, BitmapsKeepTheirAlphaAndTheirTransparentColour)
{
    BitmapCanvas target(40, 10);
    TBitmap source;
    source.SetSize(4, 1);
    // Two blue pixels, then two in exactly the transparent colour, lime.
    for (int x = 0; x < 4; ++x)
        source.Image()->setPixel(x, 0, x < 2 ? qRgb(0, 0, 255) : qRgb(0, 255, 0));
    source.SetTransparentColor(clLime);
    source.SetTransparent(true);
    TVodGraphics& g = *target.Canvas;
    // Four pixels are stretched over 40 columns, 10 for each, so blue turns to lime at column 20.
    // The checks at 9 and 34 keep away from that border, where scaling mixes the colours.
    g.Context()->DrawBitmap(&source, TRectF{0, 0, 4, 1}, TRectF{0, 0, 40, 10}, 1);
    g.EndScene();
    EXPECT_LT(target.At(9, 5).red(), 30); // blue, within the scaling filter's blur
    EXPECT_GT(target.At(9, 5).blue(), 240);
    EXPECT_EQ(target.At(34, 5), QColor(Qt::white)); // the lime half is keyed out
}

TEST(VodGraphicsWin, OneLineTextWithTrimmingStaysInItsBox)
{
    for (TVodGraphicsTextAlign vertical : {gtaLeading, gtaCenter, gtaTrailing}) {
        BitmapCanvas target(200, 40);
        TVodGraphics& g = *target.Canvas;
        g.Font()->SetName(QStringLiteral("DejaVu Sans"));
        g.Font()->SetSize(10);
        g.Font()->SetColor(clBlack);
        // The alphabet is far wider than the 60 pixels of the box, and wrapping is off, so the
        // text has to be cut after a character.
        g.Context()->DrawText(QStringLiteral("abcdefghijklmnopqrstuvwxyz"), TRectF{10, 5, 70, 35}, false, gtaLeading,
                              vertical, gttCharacter, 0);
        g.EndScene();
        const QRect ink = InkBox(target.Pixels(), 0xFFFFFFFFu);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.left(), 10);
        // Column 70 is one past the box and is still tolerated.
        EXPECT_LE(ink.right(), 70) << int(vertical);
        EXPECT_LT(ink.height(), 16) << int(vertical); // one line
        // Leading text starts near the top edge at 5 and trailing text ends near the bottom edge
        // at 35. Centred text is held only to the common checks.
        if (vertical == gtaLeading) {
            EXPECT_LE(ink.top(), 10);
        }
        if (vertical == gtaTrailing) {
            EXPECT_GE(ink.bottom(), 28);
        }
    }
}

TEST(VodGraphicsWin, AnAdaptedGlyphsWhiteBackgroundDoesNotShow)
{
    InitializeVodTypes();
    BitmapCanvas target(16, 16);
    TVodGraphics::SetDefaultGraphicColors();
    target.Canvas->DrawCloseButton(TRectF{0, 0, 16, 16}, false, false, true, true);
    target.Canvas->EndScene();
    // The button colours are globals that SetDefaultGraphicColors filled in. They are set back to
    // 0 here, after drawing and before the checks, so they do not affect other tests.
    GraphicsGlyphColor = ButtonNormalStrokeColor = ButtonNormalFillColor = 0;
    ButtonFocusedStrokeColor = ButtonFocusedFillColor = ButtonDisabledStrokeColor = ButtonDisabledFillColor = 0;
    // Between the cross's arms the face shows, not the glyph's white box.
    EXPECT_EQ(target.At(8, 4), QColor(225, 225, 225));
    EXPECT_EQ(target.At(4, 8), QColor(225, 225, 225));
    EXPECT_LT(target.At(7, 7).red(), 60);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_LT(target.At(x, y).red(), 250) << x << "," << y;
}

namespace {

// One small scene: a filled and outlined rectangle, straight lines, a vertical gradient and a
// line of text.
void SmallScene(TVodGraphics& g)
{
    g.BeginScene();
    // Every property that matters is set explicitly, so the two kinds of canvas cannot differ
    // merely through their defaults.
    g.Fill()->SetKind(gfkSolid);
    g.Fill()->SetColor(0xC08040);
    g.Stroke()->SetKind(gskSolid);
    g.Stroke()->SetColor(0x202020);
    g.Stroke()->SetWidth(1);
    g.DrawRectangle(10.0, 10.0, 60.0, 40.0);
    g.DrawLine(TPointF{10, 50}, TPointF{110, 50});
    g.DrawLine(TPointF{115, 10}, TPointF{115, 50});
    g.Fill()->SetKind(gfkGradient);
    g.Fill()->SetOrientation(gfoVertical);
    g.Fill()->SetColor(0x000000);
    g.Fill()->SetColorTo(0xFFFFFF);
    // The gradient has no outline, so its edge rows are compared as well.
    g.Stroke()->SetKind(gskNone);
    g.DrawRectangle(70.0, 10.0, 110.0, 40.0);
    g.Font()->SetName(QStringLiteral("DejaVu Sans"));
    g.Font()->SetSize(9);
    g.Font()->SetColor(clBlack);
    g.DrawText(TRectF{10, 60, 110, 80}, QStringLiteral("Wirelook"));
    g.EndScene();
}

QImage RenderSmallScene(bool native)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(130, 90);
    bitmap.Canvas()->Brush()->SetColor(clWhite);
    bitmap.Canvas()->FillRect(TRect{0, 0, 130, 90});
    {
        TVodGraphics g(bitmap.Canvas(), native);
        // Makes sure the comparison really is between two kinds of canvas and not of one with
        // itself.
        EXPECT_EQ(g.Native(), native);
        SmallScene(g);
    }
    // A deep copy, because the bitmap and its image are destroyed on return.
    return bitmap.Image()->copy();
}

} // namespace

TEST(VodGraphicsWin, NativeAndGDICanvasesDrawTheSameSmallScene)
{
    // Has to be in place before the native rendering, so that its canvas gets the GDI+ context.
    NativeContextScope scope;
    const QImage gdi = RenderSmallScene(false);
    const QImage native = RenderSmallScene(true);
    // Shapes: every pixel within a per-channel tolerance, which covers the gradient spanning
    // the rectangle grown by one pixel on the GDI+ side. A GDI line leaves its end point out,
    // a GDI+ line draws it: those two pixels are not compared.
    const QRect textBand(0, 58, 130, 32);
    const QList<QPoint> lineEnds = {QPoint(110, 50), QPoint(115, 50)};
    int worst = 0;
    QPoint worstAt;
    for (int y = 0; y < gdi.height(); ++y)
        for (int x = 0; x < gdi.width(); ++x) {
            if (textBand.contains(x, y) || lineEnds.contains(QPoint(x, y)))
                continue;
            // The largest difference in any one channel decides. Only the worst pixel is kept, so
            // a failure reports one position instead of thousands.
            const QColor a = QColor::fromRgb(gdi.pixel(x, y));
            const QColor b = QColor::fromRgb(native.pixel(x, y));
            const int d = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                    std::abs(a.blue() - b.blue())});
            if (d > worst) {
                worst = d;
                worstAt = QPoint(x, y);
            }
        }
    // The gradient accounts for about 8 of this: over 30 rows the first row is 0.5 / 30 * 255 = 4,
    // over the 32 grown rows it is 1.5 / 32 * 255 = 12.
    EXPECT_LE(worst, 16) << "at " << worstAt.x() << "," << worstAt.y();
    // Text: the ink of both lies in the same box, within a pixel or two.
    const QRect gdiInk = InkBox(gdi.copy(textBand), 0xFFFFFFFFu);
    const QRect nativeInk = InkBox(native.copy(textBand), 0xFFFFFFFFu);
    // An empty box would make the containment and edge checks below meaningless.
    ASSERT_FALSE(gdiInk.isEmpty());
    ASSERT_FALSE(nativeInk.isEmpty());
    const QRect textBox(10, 2, 100, 20); // (10, 60, 110, 80) in the band
    EXPECT_TRUE(textBox.contains(gdiInk)) << gdiInk.x() << "," << gdiInk.y() << " " << gdiInk.width() << "x" << gdiInk.height();
    EXPECT_TRUE(textBox.contains(nativeInk)) << nativeInk.x() << "," << nativeInk.y() << " " << nativeInk.width() << "x" << nativeInk.height();
    // The two renderers shape and smooth glyphs differently, so only the edges are compared. The
    // right edge gets one more pixel, as differences in letter widths add up along the line.
    EXPECT_NEAR(gdiInk.left(), nativeInk.left(), 2);
    EXPECT_NEAR(gdiInk.top(), nativeInk.top(), 2);
    EXPECT_NEAR(gdiInk.right(), nativeInk.right(), 3);
    EXPECT_NEAR(gdiInk.bottom(), nativeInk.bottom(), 2);
}
