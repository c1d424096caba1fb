// The GDI+ facade: sessions and the font rule at shut-down, graphics on a device context's
// pixels (origin, clip, containers), image streams, bit locking, point transforms,
// conversions and the exports libgdiplus lacks.
#include "platform/gdiplus/GdiPlusFacade.h"
#include "platform/gdiplus/GdiPlusStartup.h"
#include "platform/gdiplus/GdiText.h"
#include "platform/rtl/Classes.h"
#include "TestSurface.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <gtest/gtest.h>
#include <vector>

using namespace GdiPlus;

namespace {

// The raw premultiplied value of a pixel.
quint32 RawPixel(const QImage& image, int x, int y)
{
    return reinterpret_cast<const quint32*>(image.constScanLine(y))[x];
}

// Fills rect (world coordinates) with an opaque colour through the graphics.
void Fill(GpGraphics* graphics, REAL x, REAL y, REAL width, REAL height, ARGB color = 0xFF0000FF)
{
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(color, &brush), Ok);
    ASSERT_EQ(FillRectangle(graphics, brush, x, y, width, height), Ok);
    GdipDeleteBrush(brush);
}

// Regions compare by their rectangles; this compares the pixels they cover.
::testing::AssertionResult SameArea(const QRegion& actual, const QRegion& expected)
{
    if ((actual ^ expected).isEmpty())
        return ::testing::AssertionSuccess();
    QString rects;
    for (const QRect& rect : actual)
        rects += QStringLiteral(" (%1,%2 %3x%4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    return ::testing::AssertionFailure() << "covered:" << rects.toStdString();
}

QRegion Rects(std::initializer_list<QRect> rects)
{
    QRegion region;
    for (const QRect& rect : rects)
        region += rect;
    return region;
}

QByteArray EncodedImage(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

const CLSID PngEncoder{0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

} // namespace

// ---- Sessions ----------------------------------------------------------------------------

TEST(GdiPlusSessions, EachStartupGetsItsOwnTokenAndIsCounted)
{
    const GdiplusStartupInput input{1, nullptr, 1, 0};
    GdiplusStartupOutput output{};
    const int before = SessionCount();
    ULONG_PTR first = 0, second = 0;
    ASSERT_EQ(Startup(&first, &input, &output), Ok);
    ASSERT_EQ(Startup(&second, &input, nullptr), Ok);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(SessionCount(), before + 2);
    // With the background thread suppressed the caller gets hooks to call; they do nothing.
    ASSERT_NE(output.NotificationHook, nullptr);
    ULONG_PTR hookToken = 99;
    EXPECT_EQ(output.NotificationHook(&hookToken), Ok);
    output.NotificationUnhook(hookToken);

    Shutdown(first);
    Shutdown(first); // a token ends once
    Shutdown(12345); // unknown tokens are ignored
    EXPECT_EQ(SessionCount(), before + 1);
    EXPECT_TRUE(IsRunning());
    Shutdown(second);
    EXPECT_EQ(SessionCount(), before);
}

TEST(GdiPlusSessions, OnlyVersionOneStarts)
{
    const GdiplusStartupInput input{2, nullptr, 0, 0};
    ULONG_PTR token = 0;
    EXPECT_EQ(Startup(&token, &input, nullptr), UnsupportedGdiplusVersion);
    EXPECT_EQ(Startup(&token, nullptr, nullptr), InvalidParameter);
}

// The bodies of the death tests: each runs in a child process and exits with 0 on success.
void UseFontsThenEndTheLastSession()
{
    GpFontFamily* family = nullptr;
    GpFont* alive = nullptr;
    GpFont* deleted = nullptr;
    if (CreateFontFamilyFromName(u"DejaVu Sans", nullptr, &family) != Ok
        || CreateFont(family, 12, 0, UnitPixel, &alive) != Ok || CreateFont(family, 9, 0, UnitPixel, &deleted) != Ok)
        std::_Exit(2);
    // Text measured in several fonts fills Pango's and cairo's caches.
    GpBitmap* bitmap = nullptr;
    GpGraphics* graphics = nullptr;
    GdipCreateBitmapFromScan0(8, 8, 0, PixelFormat32bppARGB, nullptr, &bitmap);
    GdipGetImageGraphicsContext(bitmap, &graphics);
    const GpRectF layout{0, 0, 100, 100};
    GpRectF box{};
    GdipMeasureString(graphics, u"text", 4, alive, &layout, nullptr, &box, nullptr, nullptr);
    GdipMeasureString(graphics, u"text", 4, deleted, &layout, nullptr, &box, nullptr, nullptr);
    DeleteGraphics(graphics);
    GdipDisposeImage(bitmap);
    DeleteFont(deleted);
    DeleteFontFamily(family);
    FinalizePlatformGdiPlus(); // the last session ends
    std::exit(IsRunning() ? 0 : 3);
}

void EndAndRestartWithoutFonts()
{
    FinalizePlatformGdiPlus();
    if (IsRunning())
        std::_Exit(3);
    InitializePlatformGdiPlus();
    std::exit(IsRunning() ? 0 : 4);
}

// The start-up prepared on a thread of its own is waited for by the start-up and by the
// finalisation; a second preparation while one runs does nothing.
void PrepareInBackgroundThenInitialize()
{
    FinalizePlatformGdiPlus();
    if (SessionCount() != 0)
        std::_Exit(3);
    const GdiFontRequest font{QStringLiteral("DejaVu Sans"), -13, FontStyleBold};
    StartPlatformGdiPlusInBackground({font}, {QStringLiteral("Tahoma")});
    StartPlatformGdiPlusInBackground({}, {});
    InitializePlatformGdiPlus();
    if (SessionCount() != 1 || !GdiTextFont::Shared(font)->IsValid() || !FontFamilyExists(QStringLiteral("Tahoma")))
        std::_Exit(4);
    FinalizePlatformGdiPlus();
    StartPlatformGdiPlusInBackground({font}, {});
    FinalizePlatformGdiPlus(); // never initialised: the preparation's session ends all the same
    std::exit(SessionCount() == 0 ? 0 : 5);
}

TEST(GdiPlusSessionsDeathTest, APreparationOnItsOwnThreadIsWaitedFor)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PrepareInBackgroundThenInitialize(), ::testing::ExitedWithCode(0), "");
}

// libgdiplus aborts in fontconfig when it is shut down after fonts were used; the facade
// keeps it up then, and the process exits normally. Without fonts it does shut down.
TEST(GdiPlusSessionsDeathTest, FontsKeepTheLibraryUpUntilTheProcessEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(UseFontsThenEndTheLastSession(), ::testing::ExitedWithCode(0), "");
}

TEST(GdiPlusSessionsDeathTest, WithoutFontsTheLastSessionShutsDown)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(EndAndRestartWithoutFonts(), ::testing::ExitedWithCode(0), "");
}

TEST(GdiPlusFonts, GenericFamiliesAreShared)
{
    GpFontFamily* family = nullptr;
    ASSERT_EQ(GetGenericFontFamilySansSerif(&family), Ok);
    GpFont* font = nullptr;
    GpFont* clone = nullptr;
    ASSERT_EQ(CreateFont(family, 10, FontStyleBold, UnitPixel, &font), Ok);
    ASSERT_EQ(CloneFont(font, &clone), Ok);
    EXPECT_EQ(DeleteFont(font), Ok);
    EXPECT_EQ(DeleteFont(clone), Ok);
    // Deleting a generic family leaves it usable.
    EXPECT_EQ(DeleteFontFamily(family), Ok);
    GpFontFamily* again = nullptr;
    ASSERT_EQ(GetGenericFontFamilySansSerif(&again), Ok);
    EXPECT_EQ(again, family);
    ASSERT_EQ(CreateFont(again, 10, 0, UnitPixel, &font), Ok);
    DeleteFont(font);
}

TEST(GdiPlusFonts, FamilyExistenceComesFromFontconfig)
{
    struct Case {
        const char16_t* name;
        bool exists;
    };
    // The test configuration maps Tahoma and Courier New onto the DejaVu faces.
    const Case cases[] = {
        {u"DejaVu Sans", true}, {u"dejavu sans", true}, {u"Tahoma", true},
        {u"Courier New", true}, {u"NoSuchFamilyAnywhere", false}, {u"", false},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(FontFamilyExists(name), c.exists) << name.toStdString();
        GpFontFamily* family = nullptr;
        const GpStatus status = CreateFontFamilyFromName(c.name, nullptr, &family);
        EXPECT_EQ(status, c.exists ? Ok : FontFamilyNotFound) << name.toStdString();
        if (status == Ok)
            DeleteFontFamily(family);
        else
            EXPECT_EQ(family, nullptr);
    }
}

// ---- Graphics on a device context -----------------------------------------------------------

// Text in a font far larger than any target is measured in proportion to its face at a
// normal size and paints what lands in the target, and the face still draws at the size it
// was used at before: the engine, once handed such a font, draws nothing more at that size.
// The face and size are ones no other test here uses.
TEST(GdiPlusText, AHugeFontScalesAndLeavesItsFaceDrawing)
{
    GpFontFamily* family = nullptr;
    ASSERT_EQ(CreateFontFamilyFromName(u"DejaVu Serif", nullptr, &family), Ok);
    auto makeFont = [&](REAL pixels) {
        GpFont* font = nullptr;
        EXPECT_EQ(CreateFont(family, pixels, FontStyleRegular, UnitPixel, &font), Ok);
        return font;
    };
    // The bounds of the pixels the text inks on a white 300 x 200 target, and its measured box.
    auto draw = [](GpFont* font, const std::u16string& text, const GpRectF& layout, GpRectF* box = nullptr) {
        TestSurface surface(300, 200, 0xFFFFFFFF);
        GpGraphics* graphics = nullptr;
        GpSolidFill* brush = nullptr;
        EXPECT_EQ(CreateGraphicsFromSurface(&surface, &graphics), Ok);
        EXPECT_EQ(GdipCreateSolidFill(0xFF000000u, &brush), Ok);
        EXPECT_EQ(DrawString(graphics, text.c_str(), INT(text.size()), font, &layout, nullptr, brush), Ok);
        if (box) {
            EXPECT_EQ(MeasureString(graphics, text.c_str(), INT(text.size()), font, &layout, nullptr, box, nullptr,
                                    nullptr),
                      Ok);
        }
        GdipDeleteBrush(brush);
        DeleteGraphics(graphics);
        return surface.Covered(0xFFFFFFFF).boundingRect();
    };
    GpFont* normal = makeFont(23);
    GpRectF normalBox{};
    const QRect before = draw(normal, u"Hxg", {10, 10, 0, 0}, &normalBox);
    ASSERT_FALSE(before.isEmpty());

    // 133,332 pixels to the em (99,999 pt): a full block laid out from far above and left of
    // the target covers all of it, and the text measures 5,797 times the 23-pixel box.
    GpFont* huge = makeFont(133332);
    EXPECT_EQ(draw(huge, u"\u2588", {-1000, -30000, 0, 0}), QRect(0, 0, 300, 200));
    GpRectF hugeBox{};
    draw(huge, u"Hxg", {10, 10, 0, 0}, &hugeBox);
    const double factor = 133332.0 / 23;
    EXPECT_NEAR(hugeBox.Width / factor, normalBox.Width, normalBox.Width * 0.05);
    EXPECT_NEAR(hugeBox.Height / factor, normalBox.Height, normalBox.Height * 0.05);

    // The GDI layer's font of that size measures itself through the same calls.
    GdiFontRequest request;
    request.Face = QStringLiteral("DejaVu Serif");
    request.Height = -133332;
    EXPECT_TRUE(GdiTextFont(request).IsValid());

    EXPECT_EQ(draw(normal, u"Hxg", {10, 10, 0, 0}), before) << "the face no longer draws at its earlier size";
    DeleteFont(huge);
    DeleteFont(normal);
    DeleteFontFamily(family);
}

TEST(GdiPlusSurface, DrawsIntoTheImageItself)
{
    TestSurface surface(4, 4);
    const uchar* pixels = surface.Image.constBits();
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(CreateGraphicsFromSurface(&surface, &graphics), Ok);
    Fill(graphics, 0, 0, 2, 2, 0x80FF0000); // half-transparent red
    ASSERT_EQ(DeleteGraphics(graphics), Ok);
    EXPECT_EQ(surface.Image.constBits(), pixels); // no copy was made
    // Premultiplied: the red channel carries the alpha already (within rounding).
    const quint32 drawn = RawPixel(surface.Image, 0, 0);
    EXPECT_EQ(qAlpha(drawn), 0x80);
    EXPECT_NEAR(qRed(drawn), 0x80, 1);
    EXPECT_EQ(RawPixel(surface.Image, 3, 3), 0u);
}

TEST(GdiPlusSurface, RejectsSurfacesWithoutUsablePixels)
{
    TestSurface noPixels(0, 0);
    TestSurface wrongFormat(4, 4);
    wrongFormat.Image = wrongFormat.Image.convertToFormat(QImage::Format_Grayscale8);
    GpGraphics* graphics = nullptr;
    EXPECT_EQ(CreateGraphicsFromSurface(&noPixels, &graphics), InvalidParameter);
    EXPECT_EQ(CreateGraphicsFromSurface(&wrongFormat, &graphics), InvalidParameter);
    EXPECT_EQ(CreateGraphicsFromSurface(nullptr, &graphics), InvalidParameter);
}

TEST(GdiPlusSurface, OriginAndClipOfTheContextHold)
{
    TestSurface surface(12, 12);
    surface.Origin = QPoint(2, 2);
    surface.Clip = Rects({QRect(2, 2, 3, 3), QRect(6, 6, 2, 2)});
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(CreateGraphicsFromSurface(&surface, &graphics), Ok);

    Fill(graphics, 0, 0, 1, 1);
    EXPECT_TRUE(SameArea(surface.Covered(), QRegion(2, 2, 1, 1))); // logical (0, 0) is at the origin

    Fill(graphics, -50, -50, 100, 100);
    EXPECT_TRUE(SameArea(surface.Covered(), *surface.Clip));
    DeleteGraphics(graphics);
}

// A control's ResetClip and ResetTransform return to the context's clip and origin, under
// any transform the control set meanwhile.
TEST(GdiPlusSurface, ResetsStayInsideTheContext)
{
    TestSurface surface(12, 12);
    surface.Origin = QPoint(2, 2);
    surface.Clip = Rects({QRect(2, 2, 4, 4)});
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(CreateGraphicsFromSurface(&surface, &graphics), Ok);

    ASSERT_EQ(GdipTranslateWorldTransform(graphics, 5, 1, MatrixOrderPrepend), Ok);
    ASSERT_EQ(ResetClip(graphics), Ok);
    Fill(graphics, -50, -50, 100, 100);
    EXPECT_TRUE(SameArea(surface.Covered(), *surface.Clip));

    surface.Image.fill(0);
    ASSERT_EQ(SetClipRect(graphics, -5, -1, 2, 1, CombineModeReplace), Ok); // device (2, 2, 2, 1)
    Fill(graphics, -50, -50, 100, 100);
    EXPECT_TRUE(SameArea(surface.Covered(), QRegion(2, 2, 2, 1)));

    surface.Image.fill(0);
    ASSERT_EQ(SetClipRect(graphics, -100, -100, 200, 200, CombineModeReplace), Ok);
    ASSERT_EQ(GdipResetWorldTransform(graphics), Ok);
    Fill(graphics, 1, 1, 1, 1);
    Fill(graphics, -50, -50, 100, 100, 0xFF00FF00);
    EXPECT_TRUE(SameArea(surface.Covered(), *surface.Clip));
    EXPECT_EQ(RawPixel(surface.Image, 3, 3), 0xFF00FF00u);
    DeleteGraphics(graphics);
}

TEST(GdiPlusSurface, HandsOutItsDeviceContextOnce)
{
    TestSurface surface(4, 4);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(CreateGraphicsFromSurface(&surface, &graphics), Ok);
    GdiSurface* dc = nullptr;
    ASSERT_EQ(GetSurfaceDC(graphics, &dc), Ok);
    EXPECT_EQ(dc, &surface);
    EXPECT_EQ(GetSurfaceDC(graphics, &dc), ObjectBusy);
    TestSurface other(4, 4);
    EXPECT_EQ(ReleaseSurfaceDC(graphics, &other), InvalidParameter);
    EXPECT_EQ(ReleaseSurfaceDC(graphics, &surface), Ok);
    DeleteGraphics(graphics);

    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
    ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
    EXPECT_EQ(GetSurfaceDC(graphics, &dc), NotImplemented);
    DeleteGraphics(graphics);
    GdipDisposeImage(bitmap);
}

// A 10 x 10 path covers 10 x 10 pixels, as FillRectangle does, aliased or not; anti-aliased,
// an alternate figure inside it leaves its hole and a third one beside it is filled, with a
// solid or a hatch brush, clipped or not.
TEST(GdiPlusPathFills, RectanglesKeepTheirSizeAndHoles)
{
    TestSurface surface(16, 16);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(CreateGraphicsFromSurface(&surface, &graphics), Ok);
    GpPath* square = nullptr;
    ASSERT_EQ(GdipCreatePath(FillModeAlternate, &square), Ok);
    GdipAddPathRectangle(square, 2, 3, 10, 10);
    GpPath* figures = nullptr;
    ASSERT_EQ(GdipCreatePath(FillModeAlternate, &figures), Ok);
    GdipAddPathRectangle(figures, 2, 3, 10, 10);
    GdipAddPathRectangle(figures, 5, 6, 4, 4);
    GdipAddPathRectangle(figures, 13, 1, 2, 2);
    GpPath* clip = nullptr;
    ASSERT_EQ(GdipCreatePath(FillModeAlternate, &clip), Ok);
    GdipAddPathRectangle(clip, 0, 0, 7, 16);
    GpSolidFill* solid = nullptr;
    GpHatch* hatch = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF000000, &solid), Ok);
    ASSERT_EQ(GdipCreateHatchBrush(0, 0xFF000000, 0xFF000000, &hatch), Ok);
    struct Case {
        GpPath* path;
        INT smoothing;
        QRegion covered;
    };
    const Case cases[] = {
        {square, 3, QRegion(2, 3, 10, 10)},
        {square, 4, QRegion(2, 3, 10, 10)},
        {figures, 4, (QRegion(2, 3, 10, 10) - QRegion(5, 6, 4, 4)) + QRegion(13, 1, 2, 2)},
    };
    for (const Case& c : cases)
        for (GpBrush* brush : {static_cast<GpBrush*>(solid), static_cast<GpBrush*>(hatch)})
            for (bool clipped : {false, true}) {
                SCOPED_TRACE(::testing::Message() << (c.path == square ? "square" : "figures") << ", smoothing "
                                                  << c.smoothing << (brush == solid ? ", solid" : ", hatch")
                                                  << (clipped ? ", clipped" : ""));
                surface.Image.fill(0);
                GdipSetSmoothingMode(graphics, c.smoothing);
                if (clipped) {
                    ASSERT_EQ(SetClipPath(graphics, clip, CombineModeReplace), Ok);
                }
                ASSERT_EQ(FillPath(graphics, brush, c.path), Ok);
                ResetClip(graphics);
                EXPECT_TRUE(SameArea(surface.Covered(), clipped ? c.covered & QRegion(0, 0, 7, 16) : c.covered));
            }
    EXPECT_EQ(FillPath(nullptr, solid, square), InvalidParameter);
    GdipDeleteBrush(hatch);
    GdipDeleteBrush(solid);
    GdipDeletePath(clip);
    GdipDeletePath(figures);
    GdipDeletePath(square);
    DeleteGraphics(graphics);
}

// Curves are drawn as lines fine enough that an ellipse path fills as the ellipse call does.
TEST(GdiPlusPathFills, CurvesFollowTheirOutline)
{
    QImage filled[2];
    for (int byPath = 0; byPath < 2; ++byPath) {
        TestSurface surface(40, 30);
        GpGraphics* graphics = nullptr;
        ASSERT_EQ(CreateGraphicsFromSurface(&surface, &graphics), Ok);
        GdipSetSmoothingMode(graphics, 4);
        GdipScaleWorldTransform(graphics, 3, 3, MatrixOrderPrepend);
        GpSolidFill* brush = nullptr;
        ASSERT_EQ(GdipCreateSolidFill(0xFF000000, &brush), Ok);
        if (byPath) {
            GpPath* path = nullptr;
            ASSERT_EQ(GdipCreatePath(FillModeAlternate, &path), Ok);
            GdipAddPathEllipse(path, 1.5f, 1, 10, 7.5f);
            ASSERT_EQ(FillPath(graphics, brush, path), Ok);
            GdipDeletePath(path);
        } else {
            ASSERT_EQ(FillEllipse(graphics, brush, 1.5f, 1, 10, 7.5f), Ok);
        }
        GdipDeleteBrush(brush);
        DeleteGraphics(graphics);
        filled[byPath] = surface.Image;
    }
    int largest = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            largest = std::max(largest, std::abs(qAlpha(filled[0].pixel(x, y)) - qAlpha(filled[1].pixel(x, y))));
    EXPECT_LE(largest, 24);
}

TEST(GdiPlusSurface, TransformPointsBetweenSpaces)
{
    TestSurface surface(8, 8);
    surface.Origin = QPoint(3, 3); // the context's origin is not part of its device space
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(CreateGraphicsFromSurface(&surface, &graphics), Ok);
    ASSERT_EQ(GdipTranslateWorldTransform(graphics, 10, 5, MatrixOrderPrepend), Ok);
    ASSERT_EQ(GdipScaleWorldTransform(graphics, 2, 3, MatrixOrderPrepend), Ok);

    GpPointF points[] = {{1, 1}, {0, 0}};
    ASSERT_EQ(TransformPoints(graphics, CoordinateSpaceDevice, CoordinateSpaceWorld, points, 2), Ok);
    EXPECT_FLOAT_EQ(points[0].X, 12);
    EXPECT_FLOAT_EQ(points[0].Y, 8);
    EXPECT_FLOAT_EQ(points[1].X, 10);
    EXPECT_FLOAT_EQ(points[1].Y, 5);
    ASSERT_EQ(TransformPoints(graphics, CoordinateSpaceWorld, CoordinateSpacePage, points, 2), Ok);
    EXPECT_FLOAT_EQ(points[0].X, 1);
    EXPECT_FLOAT_EQ(points[0].Y, 1);

    GpPoint integer{2, 2};
    ASSERT_EQ(TransformPointsI(graphics, CoordinateSpaceDevice, CoordinateSpaceWorld, &integer, 1), Ok);
    EXPECT_EQ(integer.X, 14);
    EXPECT_EQ(integer.Y, 11);
    EXPECT_EQ(TransformPoints(graphics, 7, CoordinateSpaceWorld, points, 1), InvalidParameter);
    DeleteGraphics(graphics);
}

// ---- Images, streams and conversions ----------------------------------------------------------

TEST(GdiPlusImages, LoadFromTheStreamPosition)
{
    QImage source(3, 2, QImage::Format_ARGB32);
    source.fill(qRgba(255, 0, 0, 255));
    source.setPixel(2, 1, qRgba(0, 0, 255, 255));
    TMemoryStream stream;
    stream.WriteBuffer(QByteArray("prefix"));
    stream.WriteBuffer(EncodedImage(source, "PNG"));
    stream.SetPosition(6);

    GpImage* image = nullptr;
    ASSERT_EQ(LoadImageFromStream(&stream, &image), Ok);
    UINT width = 0, height = 0;
    GdipGetImageWidth(image, &width);
    GdipGetImageHeight(image, &height);
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(height, 2u);
    ARGB pixel = 0;
    GdipBitmapGetPixel(static_cast<GpBitmap*>(image), 2, 1, &pixel);
    EXPECT_EQ(pixel, 0xFF0000FFu);

    // Saved to a stream and read back, the pixels survive.
    TMemoryStream saved;
    ASSERT_EQ(SaveImageToStream(image, &saved, &PngEncoder, nullptr), Ok);
    GdipDisposeImage(image);
    saved.SetPosition(0);
    GpBitmap* reread = nullptr;
    ASSERT_EQ(CreateBitmapFromStream(&saved, &reread), Ok);
    GdipBitmapGetPixel(reread, 0, 0, &pixel);
    EXPECT_EQ(pixel, 0xFFFF0000u);
    GdipDisposeImage(reread);
}

TEST(GdiPlusImages, UndecodableBytesGiveNoImage)
{
    const QByteArray cases[] = {QByteArray(), QByteArray("not an image at all"), QByteArray(64, '\0')};
    for (const QByteArray& bytes : cases) {
        TMemoryStream stream;
        stream.WriteBuffer(bytes);
        stream.SetPosition(0);
        GpImage* image = nullptr;
        EXPECT_NE(LoadImageFromStream(&stream, &image), Ok) << bytes.size();
        EXPECT_EQ(image, nullptr);
    }
    GpImage* image = nullptr;
    EXPECT_EQ(LoadImageFromStream(nullptr, &image), InvalidParameter);
}

// libgdiplus writes past the 32 bytes GDI+ declares for a lock record; ours has room for it.
TEST(GdiPlusImages, LockBitsStaysInsideTheRecord)
{
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(3, 2, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
    GdipBitmapSetPixel(bitmap, 1, 1, 0xFF112233);
    struct Guarded {
        BitmapData data;
        unsigned char guard[64];
    } record;
    std::memset(&record, 0xAB, sizeof record);
    const GpRect all{0, 0, 3, 2};
    ASSERT_EQ(LockBitmapBits(bitmap, &all, ImageLockModeRead, PixelFormat32bppARGB, &record.data), Ok);
    EXPECT_EQ(record.data.Width, 3u);
    EXPECT_EQ(record.data.Height, 2u);
    const auto* row = reinterpret_cast<const quint32*>(static_cast<const char*>(record.data.Scan0) + record.data.Stride);
    EXPECT_EQ(row[1], 0xFF112233u);
    EXPECT_EQ(UnlockBitmapBits(bitmap, &record.data), Ok);
    for (unsigned char byte : record.guard)
        ASSERT_EQ(byte, 0xAB);
    GdipDisposeImage(bitmap);
}

TEST(GdiPlusImages, DeviceBitmapsAndIcons)
{
    QImage source(2, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(10, 20, 30, 255));
    source.setPixel(1, 0, qRgba(200, 100, 50, 0)); // unused alpha byte of a device bitmap
    ARGB pixel = 0;

    GpBitmap* opaque = nullptr;
    ASSERT_EQ(CreateBitmapFromImage(source, ImageAlpha::Ignore, &opaque), Ok);
    GdipBitmapGetPixel(opaque, 1, 0, &pixel);
    EXPECT_EQ(qAlpha(pixel), 255);
    GpBitmap* icon = nullptr;
    ASSERT_EQ(CreateBitmapFromImage(source, ImageAlpha::Keep, &icon), Ok);
    GdipBitmapGetPixel(icon, 1, 0, &pixel);
    EXPECT_EQ(qAlpha(pixel), 0);

    // Back to an image: over an opaque background the transparent pixel shows it.
    QImage image;
    ASSERT_EQ(CreateImageFromBitmap(icon, 0xFF00FF00, &image), Ok);
    EXPECT_EQ(image.size(), QSize(2, 1));
    EXPECT_EQ(image.pixel(0, 0), qRgba(10, 20, 30, 255));
    EXPECT_EQ(image.pixel(1, 0), qRgba(0, 255, 0, 255));
    ASSERT_EQ(CreateImageFromBitmap(icon, 0, &image), Ok);
    EXPECT_EQ(qAlpha(image.pixel(1, 0)), 0);
    GdipDisposeImage(opaque);
    GdipDisposeImage(icon);
}

TEST(GdiPlusImages, BitmapsFromDeviceIndependentBits)
{
    // 2 x 2, 24 bits, bottom-up: the first row in memory is the bottom row.
    struct {
        BITMAPINFOHEADER header;
    } info24{{40, 2, 2, 1, 24, 0, 0, 0, 0, 0, 0}};
    const unsigned char bits24[] = {
        0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0, // bottom: red, green, padding
        0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0, 0, // top: blue, white, padding
    };
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(CreateBitmapFromGdiDib(reinterpret_cast<const BITMAPINFO*>(&info24), bits24, &bitmap), Ok);
    ARGB pixel = 0;
    GdipBitmapGetPixel(bitmap, 0, 0, &pixel);
    EXPECT_EQ(pixel, 0xFF0000FFu);
    GdipBitmapGetPixel(bitmap, 0, 1, &pixel);
    EXPECT_EQ(pixel, 0xFFFF0000u);
    GdipBitmapGetPixel(bitmap, 1, 1, &pixel);
    EXPECT_EQ(pixel, 0xFF00FF00u);
    GdipDisposeImage(bitmap);

    // 4 x 1, 4 bits with a two-entry palette, top-down.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD palette[2];
    } info4{{40, 4, -1, 1, 4, 0, 0, 0, 0, 2, 0}, {{0, 0, 0, 0}, {0x30, 0x20, 0x10, 0}}};
    const unsigned char bits4[] = {0x01, 0x10, 0, 0};
    ASSERT_EQ(CreateBitmapFromGdiDib(reinterpret_cast<const BITMAPINFO*>(&info4), bits4, &bitmap), Ok);
    GdipBitmapGetPixel(bitmap, 1, 0, &pixel);
    EXPECT_EQ(pixel, 0xFF102030u);
    GdipBitmapGetPixel(bitmap, 3, 0, &pixel);
    EXPECT_EQ(pixel, 0xFF000000u);
    GdipDisposeImage(bitmap);

    info24.header.biCompression = 1; // run-length encoded: not read
    EXPECT_EQ(CreateBitmapFromGdiDib(reinterpret_cast<const BITMAPINFO*>(&info24), bits24, &bitmap), InvalidParameter);
}

TEST(GdiPlusImages, CachedBitmapsDrawUnscaled)
{
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(2, 2, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            GdipBitmapSetPixel(bitmap, x, y, 0xFF00FF00);
    TestSurface surface(6, 6);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(CreateGraphicsFromSurface(&surface, &graphics), Ok);
    GpCachedBitmap* cached = nullptr;
    ASSERT_EQ(CreateCachedBitmap(bitmap, graphics, &cached), Ok);
    GdipDisposeImage(bitmap); // the cached copy is independent
    ASSERT_EQ(DrawCachedBitmap(graphics, cached, 3, 1), Ok);
    EXPECT_EQ(DeleteCachedBitmap(cached), Ok);
    EXPECT_EQ(Comment(graphics, 0, nullptr), Ok);
    DeleteGraphics(graphics);
    EXPECT_TRUE(SameArea(surface.Covered(), QRegion(3, 1, 2, 2)));
}

TEST(GdiPlusRegions, QRegionsRoundTripAndIntegerBounds)
{
    const QRegion source = Rects({QRect(1, 1, 3, 2), QRect(6, 4, 2, 3)});
    GpRegion* region = nullptr;
    ASSERT_EQ(CreateRegionFromQRegion(source, &region), Ok);
    QRegion back;
    ASSERT_EQ(GetRegionAsQRegion(region, &back), Ok);
    EXPECT_TRUE(SameArea(back, source));
    GdipDeleteRegion(region);

    TestSurface surface(4, 4);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(CreateGraphicsFromSurface(&surface, &graphics), Ok);
    const GpRectF fractional{0.5f, 1.25f, 2.0f, 2.0f};
    ASSERT_EQ(GdipCreateRegionRect(&fractional, &region), Ok);
    GpRect bounds{};
    ASSERT_EQ(GetRegionBoundsI(region, graphics, &bounds), Ok);
    EXPECT_EQ(bounds.X, 0);
    EXPECT_EQ(bounds.Y, 1);
    EXPECT_EQ(bounds.Width, 3);
    EXPECT_EQ(bounds.Height, 3);
    GdipDeleteRegion(region);
    DeleteGraphics(graphics);
}

namespace {

// Mended: the engine left out the underline from 6 to 15 pixels to the em and strike-out at 6,
// 7, 10, 11 and 15. DrawString draws both at every size, smoothed or not: the underline below
// the baseline of "mmmm" (which has no ink there), strike-out through the arches' middle, and
// on each line of wrapped text.
TEST(GdiPlusText, UnderlineAndStrikeOutAtEverySize)
{
    GpFontFamily* family = nullptr;
    ASSERT_EQ(CreateFontFamilyFromName(u"DejaVu Sans", nullptr, &family), Ok);
    const std::unique_ptr<GpFontFamily, GpStatus (*)(GpFontFamily*)> ownedFamily(family, DeleteFontFamily);
    std::uint16_t emHeight = 0, ascent = 0;
    ASSERT_EQ(GdipGetEmHeight(family, FontStyleRegular, &emHeight), Ok);
    ASSERT_EQ(GdipGetCellAscent(family, FontStyleRegular, &ascent), Ok);
    const std::u16string text = u"mmmm";
    for (int pixels = 6; pixels <= 72; ++pixels) {
        for (const INT hint : {TextRenderingHintAntiAlias, TextRenderingHintSingleBitPerPixelGridFit}) {
            for (const INT lines : {0, FontStyleUnderline, FontStyleStrikeout}) {
                SCOPED_TRACE(testing::Message() << pixels << " px, hint " << hint << ", style " << lines);
                GpFont* font = nullptr;
                ASSERT_EQ(CreateFont(family, REAL(pixels), lines, UnitPixel, &font), Ok);
                TestSurface surface(400, 120, 0xFFFFFFFF);
                GpGraphics* graphics = nullptr;
                GpSolidFill* brush = nullptr;
                ASSERT_EQ(CreateGraphicsFromSurface(&surface, &graphics), Ok);
                ASSERT_EQ(GdipSetTextRenderingHint(graphics, hint), Ok);
                ASSERT_EQ(GdipCreateSolidFill(0xFF000000u, &brush), Ok);
                const GpRectF layout{10, 10, 0, 0};
                ASSERT_EQ(DrawString(graphics, reinterpret_cast<const WCHAR*>(text.c_str()), INT(text.size()), font,
                                     &layout, nullptr, brush),
                          Ok);
                GdipDeleteBrush(brush);
                DeleteGraphics(graphics);
                DeleteFont(font);
                const QRect ink = surface.Covered(0xFFFFFFFF).boundingRect();
                ASSERT_FALSE(ink.isEmpty());
                // A row of dark pixels across most of the ink's width within the band.
                auto darkRowIn = [&](int top, int bottom) {
                    for (int y = std::max(top, 0); y < std::min(bottom, surface.Image.height()); ++y) {
                        int dark = 0;
                        for (int x = ink.left(); x <= ink.right(); ++x)
                            dark += qGray(surface.Image.pixel(x, y)) < 128 ? 1 : 0;
                        if (dark * 10 >= ink.width() * 9)
                            return true;
                    }
                    return false;
                };
                const int baseline = int(std::lround(10 + double(pixels) * ascent / emHeight));
                // Below the baseline "m" has no ink; between its arches' top and foot only stems.
                EXPECT_EQ(darkRowIn(baseline + 1, baseline + pixels / 3 + 2), lines == FontStyleUnderline);
                EXPECT_EQ(darkRowIn(baseline - pixels * 2 / 5, baseline - 1), lines == FontStyleStrikeout);
            }
        }
    }
}

} // namespace
