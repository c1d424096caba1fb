// The facade's drawing calls: far coordinates land where they are placed or nowhere, and
// pictures drawn at another size keep their ink in their rectangle and cover it.
#include "platform/gdiplus/GdiPlusFacade.h"
#include "TestSurface.h"

#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace GdiPlus;

namespace {

constexpr QRgb White = 0xFFFFFFFF;
constexpr INT SmoothingNone = 3;

// A white surface with a graphics, a one-pixel black pen and a black brush.
struct Canvas {
    explicit Canvas(int width = 120, int height = 60, QPoint origin = {}) : Surface(width, height, White)
    {
        Surface.Origin = origin;
        EXPECT_EQ(CreateGraphicsFromSurface(&Surface, &Graphics), Ok);
        GdipSetSmoothingMode(Graphics, SmoothingNone);
        GdipCreatePen1(0xFF000000u, 1, UnitPixel, &Pen);
        GdipCreateSolidFill(0xFF000000u, &Brush);
    }
    ~Canvas()
    {
        GdipDeletePen(Pen);
        GdipDeleteBrush(Brush);
        DeleteGraphics(Graphics);
    }
    QRegion Ink() const { return Surface.Covered(White); }

    TestSurface Surface;
    GpGraphics* Graphics = nullptr;
    GpPen* Pen = nullptr;
    GpSolidFill* Brush = nullptr;
};

// A solid opaque picture of the given size.
struct Picture {
    Picture(int width, int height, ARGB color = 0xFF00A000u)
    {
        GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &Bitmap);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                GdipBitmapSetPixel(Bitmap, x, y, color);
    }
    ~Picture() { GdipDisposeImage(Bitmap); }
    GpImage* Image() const { return Bitmap; }
    GpBitmap* Bitmap = nullptr;
};

GpPath* RectanglePath(REAL x, REAL y, REAL width, REAL height)
{
    GpPath* path = nullptr;
    GdipCreatePath(FillModeAlternate, &path);
    GdipAddPathRectangle(path, x, y, width, height);
    return path;
}

GpStatus Text(Canvas& canvas, const std::u16string& text, GpRectF box, INT align = StringAlignmentNear)
{
    GpFontFamily* family = nullptr;
    GpFont* font = nullptr;
    GpStringFormat* format = nullptr;
    EXPECT_EQ(CreateFontFamilyFromName(u"DejaVu Sans", nullptr, &family), Ok);
    EXPECT_EQ(CreateFont(family, 13, FontStyleRegular, UnitPixel, &font), Ok);
    GdipCreateStringFormat(0, 0, &format);
    GdipSetStringFormatAlign(format, align);
    GdipSetTextRenderingHint(canvas.Graphics, TextRenderingHintSingleBitPerPixelGridFit);
    const GpStatus status = DrawString(canvas.Graphics, reinterpret_cast<const WCHAR*>(text.c_str()),
                                       INT(text.size()), font, &box, format, canvas.Brush);
    GdipDeleteStringFormat(format);
    DeleteFont(font);
    DeleteFontFamily(family);
    return status;
}

// A drawing call placed at a far coordinate along one axis: `along` is where it starts.
using FarDrawing = std::function<GpStatus(Canvas&, REAL along, bool across)>;

} // namespace

// Mended: the engine holds device coordinates in 24.8 fixed point, so a shape 2^24 pixels
// beyond the surface (and every 2^24 on) painted on it: a rectangle at x 16,777,266 at x 50.
// Each drawing call placed far out across or down leaves the surface blank.
TEST(GdiPlusFarCoordinates, ShapesFarOutsideDrawNothing)
{
    Picture picture(14, 10);
    struct Case {
        const char* Name;
        FarDrawing Draw;
    };
    // (p, 10) across or (10, p) down.
    auto at = [](REAL along, bool across, REAL offset = 0) { return across ? along + offset : 10 + offset; };
    auto other = [](REAL along, bool across, REAL offset = 0) { return across ? 10 + offset : along + offset; };
    const std::vector<Case> cases = {
        {"FillRectangle", [&](Canvas& c, REAL p, bool a) { return FillRectangle(c.Graphics, c.Brush, at(p, a), other(p, a), 20, 10); }},
        {"FillRectangles", [&](Canvas& c, REAL p, bool a) {
             const GpRectF rects[2] = {{at(p, a), other(p, a), 20, 10}, {at(p, a, 30), other(p, a, 30), 5, 5}};
             return FillRectangles(c.Graphics, c.Brush, rects, 2); }},
        {"DrawRectangle", [&](Canvas& c, REAL p, bool a) { return DrawRectangle(c.Graphics, c.Pen, at(p, a), other(p, a), 20, 10); }},
        {"DrawLine", [&](Canvas& c, REAL p, bool a) { return DrawLine(c.Graphics, c.Pen, at(p, a), other(p, a), at(p, a, 20), other(p, a, 5)); }},
        {"DrawLines", [&](Canvas& c, REAL p, bool a) {
             const GpPointF points[3] = {{at(p, a), other(p, a)}, {at(p, a, 20), other(p, a)}, {at(p, a, 20), other(p, a, 9)}};
             return DrawLines(c.Graphics, c.Pen, points, 3); }},
        {"DrawPolygon", [&](Canvas& c, REAL p, bool a) {
             const GpPointF points[3] = {{at(p, a), other(p, a)}, {at(p, a, 20), other(p, a)}, {at(p, a, 10), other(p, a, 9)}};
             return DrawPolygon(c.Graphics, c.Pen, points, 3); }},
        {"FillPolygon", [&](Canvas& c, REAL p, bool a) {
             const GpPointF points[3] = {{at(p, a), other(p, a)}, {at(p, a, 20), other(p, a)}, {at(p, a, 10), other(p, a, 9)}};
             return FillPolygon(c.Graphics, c.Brush, points, 3, FillModeAlternate); }},
        {"DrawEllipse", [&](Canvas& c, REAL p, bool a) { return DrawEllipse(c.Graphics, c.Pen, at(p, a), other(p, a), 20, 10); }},
        {"FillEllipse", [&](Canvas& c, REAL p, bool a) { return FillEllipse(c.Graphics, c.Brush, at(p, a), other(p, a), 20, 10); }},
        {"DrawArc", [&](Canvas& c, REAL p, bool a) { return DrawArc(c.Graphics, c.Pen, at(p, a), other(p, a), 20, 10, 0, 270); }},
        {"DrawPie", [&](Canvas& c, REAL p, bool a) { return DrawPie(c.Graphics, c.Pen, at(p, a), other(p, a), 20, 10, 0, 270); }},
        {"FillPie", [&](Canvas& c, REAL p, bool a) { return FillPie(c.Graphics, c.Brush, at(p, a), other(p, a), 20, 10, 0, 270); }},
        {"DrawBezier", [&](Canvas& c, REAL p, bool a) {
             return DrawBezier(c.Graphics, c.Pen, at(p, a), other(p, a), at(p, a, 5), other(p, a, 9), at(p, a, 15), other(p, a, 9), at(p, a, 20), other(p, a)); }},
        {"DrawPath", [&](Canvas& c, REAL p, bool a) {
             GpPath* path = RectanglePath(at(p, a), other(p, a), 20, 10);
             const GpStatus status = DrawPath(c.Graphics, c.Pen, path);
             GdipDeletePath(path);
             return status; }},
        {"FillPath", [&](Canvas& c, REAL p, bool a) {
             GpPath* path = RectanglePath(at(p, a), other(p, a), 20, 10);
             const GpStatus status = FillPath(c.Graphics, c.Brush, path);
             GdipDeletePath(path);
             return status; }},
        {"DrawImage", [&](Canvas& c, REAL p, bool a) { return DrawImage(c.Graphics, picture.Image(), at(p, a), other(p, a)); }},
        {"DrawImageRect", [&](Canvas& c, REAL p, bool a) { return DrawImageRect(c.Graphics, picture.Image(), at(p, a), other(p, a), 18, 13); }},
        {"DrawImageRectRect", [&](Canvas& c, REAL p, bool a) {
             return DrawImageRectRect(c.Graphics, picture.Image(), at(p, a), other(p, a), 18, 13, 0, 0, 14, 10, UnitPixel, nullptr, nullptr, nullptr); }},
        {"DrawString", [&](Canvas& c, REAL p, bool a) { return Text(c, u"Hxg far", {at(p, a), other(p, a), 100, 20}); }},
        {"DrawString without a box", [&](Canvas& c, REAL p, bool a) { return Text(c, u"Hxg far", {at(p, a), other(p, a), 0, 0}); }},
        {"SetClipRect", [&](Canvas& c, REAL p, bool a) {
             SetClipRect(c.Graphics, at(p, a), other(p, a), 20, 10, CombineModeIntersect);
             return FillRectangle(c.Graphics, c.Brush, 0, 0, 120, 60); }},
    };
    for (const REAL far : {16777266.0f, 33554482.0f, -16777166.0f, 8388658.0f, 2147483600.0f, -2147483600.0f, 1e15f}) {
        for (const bool across : {true, false}) {
            for (const Case& test : cases) {
                SCOPED_TRACE(testing::Message() << test.Name << " at " << far << (across ? " across" : " down"));
                Canvas canvas;
                EXPECT_EQ(test.Draw(canvas, far, across), Ok);
                EXPECT_TRUE(canvas.Ink().isEmpty());
            }
        }
    }
}

// What counts is where a shape lands on the device, not its coordinates: a graphics whose
// origin lies 2^24 pixels back draws a rectangle given at x 2^24 + 50 at x 50, and one whose
// transform carries it 2^24 pixels away draws nothing.
TEST(GdiPlusFarCoordinates, TheDevicePositionDecides)
{
    {
        Canvas canvas(120, 60, QPoint(-16777216, 0));
        EXPECT_EQ(FillRectangle(canvas.Graphics, canvas.Brush, 16777266, 10, 20, 10), Ok);
        EXPECT_EQ(canvas.Ink(), QRegion(50, 10, 20, 10));
    }
    {
        Canvas canvas;
        GdipTranslateWorldTransform(canvas.Graphics, 16777216, 0, MatrixOrderPrepend);
        EXPECT_EQ(FillRectangle(canvas.Graphics, canvas.Brush, 50, 10, 20, 10), Ok);
        EXPECT_EQ(DrawLine(canvas.Graphics, canvas.Pen, 50, 30, 70, 30), Ok);
        EXPECT_TRUE(canvas.Ink().isEmpty());
    }
}

// Mended: a long shape crossing the surface from far away painted the wrong part or nothing
// (a bar from x 50 to 12,000,000 painted 0 to 49). Each paints exactly its visible part.
TEST(GdiPlusFarCoordinates, LongShapesCrossingTheSurfaceDrawTheirVisiblePart)
{
    Picture picture(14, 10);
    struct Case {
        const char* Name;
        std::function<GpStatus(Canvas&)> Draw;
        QRegion Expected;
    };
    const std::vector<Case> cases = {
        {"bar to the far right", [](Canvas& c) { return FillRectangle(c.Graphics, c.Brush, 50, 20, 12e6f, 10); },
         QRegion(50, 20, 70, 10)},
        // (Reals that far out hold even numbers only.)
        {"bar from the far left", [](Canvas& c) { return FillRectangle(c.Graphics, c.Brush, -16777216, 20, 16777246, 10); },
         QRegion(0, 20, 30, 10)},
        {"column from far above", [](Canvas& c) { return FillRectangle(c.Graphics, c.Brush, 40, -16777216, 10, 16777242); },
         QRegion(40, 0, 10, 26)},
        {"bar as a path", [](Canvas& c) {
             GpPath* path = RectanglePath(50, 20, 12e6f, 10);
             const GpStatus status = FillPath(c.Graphics, c.Brush, path);
             GdipDeletePath(path);
             return status; },
         QRegion(50, 20, 70, 10)},
        {"line to the far right", [](Canvas& c) { return DrawLine(c.Graphics, c.Pen, 30, 20, 1.2e7f, 20); },
         QRegion(30, 20, 90, 1)},
        {"line across from far to far", [](Canvas& c) { return DrawLine(c.Graphics, c.Pen, -3e9f, 40, 1.2e7f, 40); },
         QRegion(0, 40, 120, 1)},
        {"rectangle outline around the surface", [](Canvas& c) { return DrawRectangle(c.Graphics, c.Pen, 10, 5, 3e7f, 3e7f); },
         QRegion(10, 5, 110, 1) + QRegion(10, 5, 1, 55)},
        {"picture stretched across", [&](Canvas& c) {
             return DrawImageRect(c.Graphics, picture.Image(), -16777216, 10, 16777296, 13); },
         QRegion(0, 10, 80, 13)},
        {"clip from far to far", [](Canvas& c) {
             SetClipRect(c.Graphics, -1e9f, 20, 2e9f, 10, CombineModeIntersect);
             return FillRectangle(c.Graphics, c.Brush, 0, 0, 120, 60); },
         QRegion(0, 20, 120, 10)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        Canvas canvas;
        EXPECT_EQ(test.Draw(canvas), Ok);
        const QRegion ink = canvas.Ink();
        EXPECT_TRUE((ink ^ test.Expected).isEmpty()) << "ink " << ink.boundingRect().x() << "," << ink.boundingRect().y()
                                                     << " " << ink.boundingRect().width() << "x"
                                                     << ink.boundingRect().height();
    }
}

// Curved and slanted shapes crossing the surface keep their place: an ellipse 2 * 10^9 wide
// whose top touches row 30 covers the rows below it and none above; a triangle with a far
// corner covers the wedge its near edges bound; centred text in a box 10^7 wide stands in the
// middle of the part of the box on the surface.
TEST(GdiPlusFarCoordinates, CurvesSlantsAndCentredTextKeepTheirPlace)
{
    {
        Canvas canvas;
        EXPECT_EQ(FillEllipse(canvas.Graphics, canvas.Brush, 60 - 1e9f, 30, 2e9f, 2e9f), Ok);
        const QRegion ink = canvas.Ink();
        EXPECT_TRUE((ink & QRegion(0, 0, 120, 29)).isEmpty());
        EXPECT_TRUE((QRegion(0, 31, 120, 29) - ink).isEmpty());
    }
    {
        Canvas canvas;
        const GpPointF points[3] = {{50, 0}, {50, 60}, {1.2e7f, 30}};
        EXPECT_EQ(FillPolygon(canvas.Graphics, canvas.Brush, points, 3, FillModeAlternate), Ok);
        const QRegion ink = canvas.Ink();
        EXPECT_TRUE((ink & QRegion(0, 0, 50, 60)).isEmpty());
        EXPECT_TRUE((QRegion(51, 1, 69, 58) - ink).isEmpty());
    }
    {
        Canvas canvas;
        const GpPointF points[2] = {{0, 0}, {1.2e7f, 1.2e7f}};
        EXPECT_EQ(DrawLines(canvas.Graphics, canvas.Pen, points, 2), Ok);
        const QRegion ink = canvas.Ink();
        EXPECT_GE(ink.boundingRect().width(), 59);
        for (const QRect& rect : ink)
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    EXPECT_LE(std::abs(x - y), 1) << x << "," << y;
    }
    {
        Canvas canvas;
        EXPECT_EQ(Text(canvas, u"Hxg", {-5e6f, 10, 1e7f + 120, 30}, StringAlignmentCenter), Ok);
        const QRect ink = canvas.Ink().boundingRect();
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_NEAR(ink.center().x(), 60, 3);
    }
}

// Mended: a 14 x 10 picture stretched to 18 x 13 at (40, 10) put ink on x 39 to 58 and faded
// its edge pixels, as the engine read transparency past the picture's edges. At every size,
// up and down, whole and at half pixels, the ink lies in the destination rectangle and covers
// it to its edges (with the engine's own smoothing of a rectangle off the pixel grid).
TEST(GdiPlusStretchedPictures, InkStaysInTheRectangleAndCoversIt)
{
    Picture picture(14, 10);
    for (const INT interpolation : {0 /* default */, 2 /* high quality */, 7 /* high quality bicubic */}) {
        for (const REAL left : {40.0f, 40.5f}) {
            for (int width = 5; width <= 40; width += 3) {
                for (int height = 4; height <= 31; height += 3) {
                    SCOPED_TRACE(testing::Message() << "interpolation " << interpolation << ", " << width << " x "
                                                    << height << " at " << left);
                    Canvas canvas(100, 60);
                    GdipSetInterpolationMode(canvas.Graphics, interpolation);
                    ASSERT_EQ(DrawImageRect(canvas.Graphics, picture.Image(), left, 10, REAL(width), REAL(height)), Ok);
                    const int first = int(std::floor(left)), last = int(std::ceil(left + width)) - 1;
                    const QRegion ink = canvas.Ink();
                    EXPECT_TRUE((ink - QRegion(first, 10, last - first + 1, height)).isEmpty());
                    // Every whole pixel of the rectangle is the picture's colour.
                    int off = 0;
                    QString where;
                    for (int y = 10; y < 10 + height; ++y)
                        for (int x = int(std::ceil(left)); x < int(std::floor(left + width)); ++x)
                            if (canvas.Surface.Image.pixel(x, y) != 0xFF00A000u) {
                                if (off++ < 4)
                                    where += QStringLiteral(" %1,%2=%3").arg(x).arg(y).arg(canvas.Surface.Image.pixel(x, y), 8, 16);
                            }
                    EXPECT_EQ(off, 0) << where.toStdString();
                }
            }
        }
    }
    // Drawn pixel for pixel, or by nearest neighbour, a picture is what it was.
    Canvas canvas(100, 60);
    ASSERT_EQ(DrawImageRect(canvas.Graphics, picture.Image(), 40, 10, 14, 10), Ok);
    EXPECT_EQ(canvas.Ink(), QRegion(40, 10, 14, 10));
}

// Mended: libgdiplus took a clip path's open curved figure (an ellipse built curve by curve
// and not closed, as the vector canvas's paths are) for no area, so nothing was drawn. GDI+
// clips to an open figure as if it were closed: the ellipse's inside shows, nothing outside.
TEST(GdiPlusClips, AnOpenFigureClipsAsAClosedOne)
{
    const GpPointF points[13] = {{10, 15}, {10, 12.2386f}, {14.4772f, 10}, {20, 10}, {25.5228f, 10},
                                 {30, 12.2386f}, {30, 15}, {30, 17.7614f}, {25.5228f, 20}, {20, 20},
                                 {14.4772f, 20}, {10, 17.7614f}, {10, 15}};
    BYTE types[13];
    std::fill(std::begin(types), std::end(types), PathPointTypeBezier);
    types[0] = PathPointTypeStart;
    for (const GpCombineMode mode : {CombineModeReplace, CombineModeIntersect}) {
        SCOPED_TRACE(mode);
        Canvas canvas;
        canvas.Surface.Clip = QRegion(0, 0, 120, 60);
        DeleteGraphics(canvas.Graphics);
        ASSERT_EQ(CreateGraphicsFromSurface(&canvas.Surface, &canvas.Graphics), Ok);
        GpPath* path = nullptr;
        ASSERT_EQ(GdipCreatePath2(points, types, 13, FillModeAlternate, &path), Ok);
        EXPECT_EQ(SetClipPath(canvas.Graphics, path, mode), Ok);
        GdipDeletePath(path);
        EXPECT_EQ(FillRectangle(canvas.Graphics, canvas.Brush, 0, 0, 120, 60), Ok);
        const QRegion ink = canvas.Ink();
        EXPECT_TRUE((ink - QRegion(10, 10, 20, 10)).isEmpty());
        EXPECT_TRUE(ink.contains(QPoint(20, 15)));
    }
}
