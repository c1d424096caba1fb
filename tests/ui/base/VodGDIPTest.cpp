// The static GDI+ object layer: status recording, the colour routines, brushes and matrices,
// images, the drawing surface on a device context, and the text helpers. Anti-aliased output
// is checked by comparing two renders or by where pixels land; text by presence in a box.
#include "ui/base/VodGDIP.h"

#include "platform/gdi/Graphics.h"
#include "platform/gdi/GdiStartup.h"
#include "platform/gdiplus/GdiPlusStartup.h"
#include "platform/rtl/Classes.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Brings the layers up once for the whole run, the GDI+ platform first and the static objects
// last, and takes them down in exactly the reverse order, so that each layer ends before the ones
// started ahead of it.
class VodGDIPEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        InitializePlatformGdiPlus();
        InitializePlatformGdi();
        StartGdiplusStatic();
    }
    void TearDown() override
    {
        StopGdiplusStatic();
        FinalizePlatformGdi();
        FinalizePlatformGdiPlus();
    }
};

// Initialising this constant registers the environment before main runs the tests. Google Test
// takes ownership of the object, so nothing here deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new VodGDIPEnvironment);

// A device context over a transparent image.
struct Canvas {
    // With the default fill each pixel starts as 0, so Covered() without an argument finds
    // whatever was drawn. A canvas with another fill has to pass that colour to Covered().
    Canvas(int width, int height, QRgb fill = 0) : Image(width, height, QImage::Format_ARGB32_Premultiplied)
    {
        Image.fill(fill);
        Dc = CreateImageDC(&Image);
    }
    // The context draws into Image, so it is deleted here, before the members are destroyed.
    ~Canvas() { DeleteDC(Dc); }
    // A copy would delete the same context a second time, and that context would still draw into
    // the first object's image.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The pixels that differ from value.
    QRegion Covered(QRgb value = 0) const
    {
        // Built from single-pixel rectangles, so the region has the exact shape of the drawing.
        // Tests can compare it with an expected region or take its bounding rectangle.
        QRegion covered;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                if (Image.pixel(x, y) != value)
                    covered += QRect(x, y, 1, 1);
        return covered;
    }

    QImage Image;
    HDC Dc = nullptr;
};

// The caller owns the font. The colour is fixed to black, which the drawing test relies on to find
// ink on a white canvas.
TFont* MakeTestFont(int size, TFontStyles style = 0, const QString& name = QStringLiteral("Tahoma"))
{
    auto* font = new TFont;
    font->SetName(name);
    font->SetSize(size);
    font->SetStyle(style);
    font->SetColor(0x000000);
    return font;
}

QByteArray Encoded(const char* format)
{
    // Width and height differ so that a decoder swapping them would be noticed; FormatsAndSizes
    // expects 5 by 4 back.
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

// ---- Colours and unit state ---------------------------------------------------------------

TEST(VodGDIPColors, ArgbRoutines)
{
    EXPECT_EQ(PackARGB(255, 1, 2, 3), 0xFF010203u);
    EXPECT_EQ(OpaqueARGB(0x10, 0x20, 0x30), 0xFF102030u);
    // A TColor keeps red in its low byte while ARGB keeps blue there, so the outer bytes change
    // places: 0x00332211 has red 0x11, green 0x22 and blue 0x33 and becomes 0xFF112233.
    EXPECT_EQ(ColorToOpaqueARGB(0x00332211), 0xFF112233u);
    EXPECT_EQ(AlphaColorToARGB(0x80, 0x00332211), 0x80112233u);
    // System colours resolve to their table value first (clBtnFace is $F0F0F0).
    EXPECT_EQ(ColorToOpaqueARGB(clBtnFace), 0xFFF0F0F0u);
    EXPECT_EQ(ColorToOpaqueARGB(clHighlight), 0xFF0078D7u);
    EXPECT_EQ(ARGBRed(0xFF112233), 0x11);
    EXPECT_EQ(ARGBGreen(0xFF112233), 0x22);
    EXPECT_EQ(ARGBBlue(0xFF112233), 0x33);
    EXPECT_EQ(MakeGPPoint(3, -4).Y, -4);
    EXPECT_EQ(MakeGPRectF(1, 2, 3, 4).Height, 4.0f);
}

TEST(VodGDIPColors, LookFlagsKeepTheLastValue)
{
    // These two checks expect the initial values, so nothing in the same process may set the scale
    // factor or the Windows 8 flag earlier.
    EXPECT_EQ(GlobalScaleFactor(), 1.0f);
    EXPECT_FALSE(GlobalIsWin8());
    SetGlobalIsWin8(true);
    SetGlobalScenicRibbon(true);
    SetGlobalTabGlass(true);
    SetGlobalIsWin10(true);
    EXPECT_TRUE(GlobalIsWin8());
    EXPECT_TRUE(GlobalScenicRibbon());
    EXPECT_TRUE(GlobalTabGlass());
    SetGlobalIsWin8(false);
    SetGlobalScenicRibbon(false);
    SetGlobalTabGlass(false);
    EXPECT_FALSE(GlobalTabGlass());
}

// ---- Status recording and matrices ---------------------------------------------------------

TEST(VodGDIPStatus, TheLatestFailureIsKeptUntilRead)
{
    // An all-zero matrix can be constructed without error but has determinant 0, which makes
    // Invert a dependable way to provoke a failure.
    TGPMatrix singular(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(singular.GetLastStatus(), Ok);
    const Status failure = singular.Invert();
    EXPECT_NE(failure, Ok);
    // The call reports its own success but must not overwrite the failure recorded by Invert.
    EXPECT_EQ(singular.Translate(1, 1), Ok);
    EXPECT_EQ(singular.GetLastStatus(), failure);
    // Reading hands the failure over and resets the record, so a second read gives Ok.
    EXPECT_EQ(singular.GetLastStatus(), Ok);
}

TEST(VodGDIPStatus, CloneOfAFailedMatrixIsNull)
{
    TGPMatrix matrix(0, 0, 0, 0, 0, 0);
    matrix.Invert();
    // The failure from Invert has not been read yet, so it is still recorded when Clone runs.
    EXPECT_EQ(matrix.Clone(), nullptr);

    TGPMatrix good(1, 0, 0, 1, 7, 8);
    TGPMatrix* copy = good.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->OffsetX(), 7.0f);
    EXPECT_EQ(copy->OffsetY(), 8.0f);
    // The copy begins with a clean record and belongs to the caller, who deletes it.
    EXPECT_EQ(copy->GetLastStatus(), Ok);
    delete copy;
}

TEST(VodGDIPJSON, AWrapperSavesAndLoadsItsJSONLikeTheOtherClasses)
{
    TGPMatrix matrix(1, 0, 0, 1, 7, 8);
    const QString text = matrix.ToJSON();
    EXPECT_NE(text.indexOf(QLatin1String("\"TGPMatrix\"")), -1) << text.toStdString();
    EXPECT_EQ(matrix.JSON(), text);
    // Excluding Tag changes nothing in the text, so the output has to match the unfiltered one.
    EXPECT_EQ(matrix.ToJSON(QStringList{QStringLiteral("Tag")}), text);
    matrix.ToJSON(QStringList{}); // the exclusion list stays in force until replaced
    EXPECT_NO_THROW(matrix.FromJSON(text));
    EXPECT_NO_THROW(matrix.SetJSON(text));
    EXPECT_NO_THROW(matrix.Log());

    TMemoryStream stream;
    matrix.SaveToJSONStream(&stream);
    EXPECT_EQ(QString::fromLatin1(stream.Bytes()), text);
    // Rewound so that loading starts at the first byte and not where saving left off.
    stream.SetPosition(0);
    EXPECT_NO_THROW(matrix.LoadFromJSONStream(&stream));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("matrix.json"));
    matrix.SaveToJSONFile(file);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(saved.readAll()), text);
    EXPECT_NO_THROW(matrix.LoadFromJSONFile(file));
    // After four loads of its own text the matrix still has its offset and no recorded failure.
    EXPECT_EQ(matrix.OffsetX(), 7.0f);
    EXPECT_EQ(matrix.GetLastStatus(), Ok);
}

TEST(VodGDIPMatrix, RotateAtKeepsTheCentre)
{
    // Each pass starts from the identity, where prepending and appending the rotation amount to
    // the same thing, so both orders must give the same points.
    for (MatrixOrder order : {MatrixOrderPrepend, MatrixOrderAppend}) {
        TGPMatrix matrix;
        ASSERT_EQ(matrix.RotateAt(90, TGPPointF{10, 10}, order), Ok);
        // The first point is the centre and must not move. The second lies one unit to its right
        // and must end one unit below it, going from (11, 10) to (10, 11).
        TGPPointF points[] = {{10, 10}, {11, 10}};
        ASSERT_EQ(matrix.TransformPoints(points, 2), Ok);
        // The tolerance is needed because the sine and cosine of 90 degrees are not exact in
        // floating point.
        EXPECT_NEAR(points[0].X, 10, 1e-4);
        EXPECT_NEAR(points[0].Y, 10, 1e-4);
        EXPECT_NEAR(points[1].X, 10, 1e-4); // a quarter turn clockwise on screen (y down)
        EXPECT_NEAR(points[1].Y, 11, 1e-4);
    }
    TGPMatrix identity;
    EXPECT_TRUE(identity.IsIdentity());
    EXPECT_TRUE(identity.IsInvertible());
    EXPECT_FALSE(TGPMatrix(0, 0, 0, 0, 0, 0).IsInvertible());
}

// ---- Allocation ------------------------------------------------------------------------------

namespace {

// Counts the calls of the two allocators below. Each case resets it first, since
// MemoryOnSecondAttempt decides by its value.
int allocationAttempts = 0;

void* NoMemory(std::size_t)
{
    ++allocationAttempts;
    return nullptr;
}

void* MemoryOnSecondAttempt(std::size_t size)
{
    // The first call fails and later ones use the real GDI+ allocator, which imitates memory
    // becoming available after the restart.
    return ++allocationAttempts == 1 ? nullptr : GdiPlus::GdipAlloc(size);
}

} // namespace

// A wrapper that cannot get memory even after GDI+ is started again raises, instead of
// constructing into a null pointer.
TEST(VodGDIPAllocation, SecondFailureRaisesBadAlloc)
{
    allocationAttempts = 0;
    TGdiplusBase::SetAllocateFunction(NoMemory);
    // The delete matters only if no exception comes: the object is then freed and the test fails
    // without leaking.
    EXPECT_THROW(delete new TGPMatrix(), std::bad_alloc);
    // One attempt before GDI+ is started again and one after it; there is no third.
    EXPECT_EQ(allocationAttempts, 2);

    allocationAttempts = 0;
    TGdiplusBase::SetAllocateFunction(MemoryOnSecondAttempt);
    TGPSolidBrush* brush = nullptr;
    EXPECT_NO_THROW(brush = new TGPSolidBrush(0xFF000000));
    // Puts the default allocator back before any other wrapper is created, as the setting is
    // shared by all of them.
    TGdiplusBase::SetAllocateFunction(nullptr);
    EXPECT_EQ(allocationAttempts, 2);
    delete brush;
}

// ---- Brushes and pens --------------------------------------------------------------------------

TEST(VodGDIPBrushes, SurroundColorsMustFitThePath)
{
    TGPGraphicsPath path;
    path.AddRectangle(TGPRectF{0, 0, 10, 10}); // four points
    TGPPathGradientBrush brush(&path);
    ASSERT_EQ(brush.GetPointCount(), 4);
    const ARGB colors[5] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000};

    // Five colours for four points are refused, and the count, passed as a variable, keeps its 5.
    int count = 5;
    EXPECT_EQ(brush.SetSurroundColors(colors, count), InvalidParameter);
    EXPECT_EQ(count, 5);
    count = 2;
    EXPECT_EQ(brush.SetSurroundColors(nullptr, count), InvalidParameter);
    count = 0;
    EXPECT_EQ(brush.SetSurroundColors(colors, count), InvalidParameter);

    // A new path and brush, so that no failure recorded by the refused calls above can play a part
    // in the successful case.
    TGPGraphicsPath fresh;
    fresh.AddRectangle(TGPRectF{0, 0, 10, 10});
    TGPPathGradientBrush good(&fresh);
    count = 4;
    EXPECT_EQ(good.SetSurroundColors(colors, count), Ok);
    EXPECT_EQ(count, 4);
    ARGB back[4] = {};
    // There is room for two colours but the path has four points, so the call reports the short
    // buffer instead of filling part of it.
    int room = 2;
    EXPECT_EQ(good.GetSurroundColors(back, room), InsufficientBuffer);
    EXPECT_EQ(good.GetSurroundColors(nullptr, room), InvalidParameter);
}

TEST(VodGDIPBrushes, InterpolationColorsNeedAPositiveCount)
{
    const ARGB colors[2] = {0xFF000000, 0xFFFFFFFF};
    const float positions[2] = {0, 1};
    TGPLinearGradientBrush linear(TGPPointF{0, 0}, TGPPointF{10, 0}, 0xFF000000, 0xFFFFFFFF);
    EXPECT_EQ(linear.SetInterpolationColors(colors, positions, 0), InvalidParameter);
    // The refused call just before does not spoil the brush: a valid pair of colours is still
    // accepted.
    EXPECT_EQ(linear.SetInterpolationColors(colors, positions, 2), Ok);

    TGPGraphicsPath path;
    path.AddEllipse(0, 0, 10, 10);
    TGPPathGradientBrush radial(&path);
    EXPECT_EQ(radial.SetInterpolationColors(colors, positions, -1), InvalidParameter);
    EXPECT_EQ(radial.SetInterpolationColors(nullptr, positions, 2), InvalidParameter);
    ARGB center = 0;
    // The colour is stored although the call returns a failure. The status comes from the refused
    // calls above, which nobody has read, and the value read back below proves that the setter
    // took effect.
    EXPECT_EQ(radial.SetCenterColor(0xFF123456), InvalidParameter); // the recorded status
    EXPECT_EQ(radial.GetCenterColor(center), InvalidParameter);
    EXPECT_EQ(center, 0xFF123456u);
}

TEST(VodGDIPBrushes, PenGivesABrushOfItsFillKind)
{
    TGPPen solid(0xFF112233, 2);
    // GetBrush makes a wrapper whose class follows the pen's fill: solid here, linear gradient
    // further down. The caller owns it and deletes it.
    TGPBrush* brush = solid.GetBrush();
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->ClassName(), "TGPSolidBrush");
    EXPECT_NE(TGPNative::Of(brush), nullptr);
    delete brush;

    TGPLinearGradientBrush gradient(TGPPointF{0, 0}, TGPPointF{4, 0}, 0xFF000000, 0xFFFFFFFF);
    TGPPen shaded(&gradient, 1);
    // A pen built from a brush takes over the kind of that brush, which is what GetBrush goes by.
    EXPECT_EQ(shaded.GetPenType(), PenTypeLinearGradient);
    brush = shaded.GetBrush();
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->ClassName(), "TGPLinearGradientBrush");
    delete brush;

    EXPECT_EQ(solid.SetDashStyle(DashStyleDot), Ok);
    EXPECT_EQ(solid.GetDashStyle(), DashStyleDot);
}

// ---- Fonts -----------------------------------------------------------------------------------

TEST(VodGDIPFonts, MissingFamiliesAreReported)
{
    // Constructing the family does not throw; the failure shows only in its status. A font made
    // from the same name behaves differently, as checked below.
    TGPFontFamily missing(QStringLiteral("NoSuchFamilyAnywhere"));
    EXPECT_EQ(missing.Status(), FontFamilyNotFound);
    TGPFontFamily present(QStringLiteral("Tahoma"));
    EXPECT_EQ(present.Status(), Ok);

    // A font of a missing family falls back to the generic sans serif.
    TGPFont font(QStringLiteral("NoSuchFamilyAnywhere"), 12, FontStyleItalic, UnitPixel);
    EXPECT_EQ(font.Status(), Ok);
    EXPECT_NE(TGPNative::Of(&font), nullptr);
    // Both calls return the same pointer, so the generic family is shared and not created anew for
    // each caller.
    EXPECT_EQ(TGPFontFamily::GenericSansSerif(), TGPFontFamily::GenericSansSerif());
}

TEST(VodGDIPFonts, MakeFontKeepsSizeAndStyle)
{
    // The family is missing on purpose: size and style have to survive the fallback to the generic
    // family too.
    std::unique_ptr<TFont> source(MakeTestFont(11, FontStyleBit(fsBold) | FontStyleBit(fsUnderline),
                                               QStringLiteral("NoSuchFamilyAnywhere")));
    std::unique_ptr<TGPFont> font(TGPGraphics::MakeFont(*source));
    ASSERT_EQ(font->Status(), Ok);
    GdiPlus::REAL size = 0;
    GdiPlus::INT style = 0;
    GdiPlus::GpUnit unit = 0;
    // The values are read from the native font through the flat API, so the test sees what GDI+
    // really holds.
    GdiPlus::GdipGetFontSize(TGPNative::Of(font.get()), &size);
    GdiPlus::GdipGetFontStyle(TGPNative::Of(font.get()), &style);
    GdiPlus::GdipGetFontUnit(TGPNative::Of(font.get()), &unit);
    EXPECT_EQ(size, 11.0f);
    EXPECT_EQ(style, FontStyleBold | FontStyleUnderline);
    // The size is in points. Reading 11 as pixels would give a different text height on most
    // displays.
    EXPECT_EQ(unit, UnitPoint);

    // The second argument replaces the size of the source font, 11, with 20.
    std::unique_ptr<TGPFont> resized(TGPGraphics::MakeFont(*source, 20));
    GdiPlus::GdipGetFontSize(TGPNative::Of(resized.get()), &size);
    EXPECT_EQ(size, 20.0f);
}

// ---- Images --------------------------------------------------------------------------------

TEST(VodGDIPImages, FormatsAndSizes)
{
    struct Case {
        const char* encoder;
        TGPImageFormat format;
    };
    for (const Case& c : {Case{"PNG", ifPNG}, Case{"BMP", ifBMP}}) {
        TMemoryStream stream;
        stream.WriteBuffer(Encoded(c.encoder));
        // Writing left the position at the end of the data, so the stream is rewound before the
        // image reads it.
        stream.SetPosition(0);
        TGPImage image(&stream);
        EXPECT_EQ(image.GetFormat(), c.format) << c.encoder;
        EXPECT_EQ(image.Width(), 5u);
        EXPECT_EQ(image.Height(), 4u);
    }
    TGPBitmap memory(3, 3, PixelFormat32bppARGB);
    // A bitmap created in memory was decoded from no file, so it reports a format value of its
    // own.
    EXPECT_EQ(memory.GetFormat(), ifMemoryBMP);
    EXPECT_TRUE(memory.HasAlphaChannel());
    EXPECT_EQ(memory.GetPixelDepth(), 32);

    TMemoryStream garbage;
    garbage.WriteBuffer(QByteArray("no picture"));
    garbage.SetPosition(0);
    // Data that cannot be decoded raises nothing: the object exists, with no size and an undefined
    // format.
    TGPImage broken(&garbage);
    EXPECT_EQ(broken.Width(), 0u);
    EXPECT_EQ(broken.GetFormat(), ifUndefined);
}

TEST(VodGDIPImages, DeviceBitmapOverABackground)
{
    TGPBitmap bitmap(2, 1, PixelFormat32bppARGB);
    bitmap.SetPixel(0, 0, 0xFF102030);
    // Fully transparent, so in the device bitmap this pixel can only show the background passed to
    // GetHBITMAP.
    bitmap.SetPixel(1, 0, 0x00000000);
    HBITMAP handle = nullptr;
    ASSERT_EQ(bitmap.GetHBITMAP(0xFFFFFFFF, handle), Ok);
    ASSERT_NE(handle, nullptr);
    const QImage* pixels = BitmapImage(handle);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->pixel(0, 0), 0xFF102030u);
    EXPECT_EQ(pixels->pixel(1, 0), 0xFFFFFFFFu); // the background shows through
    // The bitmap handle belongs to the caller, who has to delete it.
    DeleteObject(handle);
}

TEST(VodGDIPImages, DrawImageRectRoundsTheRectangle)
{
    TGPBitmap red(4, 4, PixelFormat32bppARGB);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            red.SetPixel(x, y, 0xFFFF0000);

    Canvas fractional(8, 8);
    Canvas whole(8, 8);
    {
        TGPGraphics graphics(fractional.Dc);
        // Left, top, width and height are each rounded on their own, halves going to the even
        // number: 0.5, 1.5, 2.5 and 3.5 become 0, 2, 2 and 4. Rounding halves up would give 1, 2,
        // 3 and 4 and place the picture elsewhere.
        EXPECT_EQ(graphics.DrawImageRect(&red, TGPRectF{0.5f, 1.5f, 2.5f, 3.5f}), Ok);
        TGPGraphics reference(whole.Dc);
        EXPECT_EQ(reference.DrawImageRect(&red, 0, 2, 2, 4), Ok);
    }
    EXPECT_EQ(fractional.Image, whole.Image);
    // The picture lands in x 0..1, y 2..5.
    EXPECT_EQ(fractional.Covered().boundingRect(), QRect(0, 2, 2, 4));
    EXPECT_EQ(fractional.Image.pixel(1, 4), 0xFFFF0000u);
}

// ---- The drawing surface ---------------------------------------------------------------------

TEST(VodGDIPGraphics, DrawsInsideTheDeviceContext)
{
    Canvas canvas(20, 20);
    // The surface must take over the origin of the context, so the fill at (0, 0) below has to
    // land on device pixel (4, 3).
    SetViewportOrgEx(canvas.Dc, 4, 3, nullptr);
    IntersectClipRect(canvas.Dc, 0, 0, 6, 5); // logical, so device (4, 3) .. (10, 8)
    const QRegion area(4, 3, 6, 5);
    TGPGraphics graphics(canvas.Dc);
    ASSERT_EQ(graphics.GetLastStatus(), Ok);
    TGPSolidBrush brush(0xFF00FF00);

    graphics.FillRectangle(&brush, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(canvas.Covered(), QRegion(4, 3, 1, 1));

    // ResetClip is called while a rotation is active, and ResetTransform has to bring back the
    // origin of the context, not that of the image.
    graphics.RotateTransform(30);
    graphics.ResetClip();
    graphics.ResetTransform();
    // This square is far larger than the canvas, yet only the clip of the context may be painted:
    // resetting the clip of the surface must not widen it beyond that.
    graphics.FillRectangle(&brush, -100.0f, -100.0f, 200.0f, 200.0f);
    // An empty symmetric difference means that both regions hold exactly the same pixels; a
    // missing one would show as well as an extra one.
    EXPECT_TRUE((canvas.Covered() ^ area).isEmpty());

    // The surface hands back the very context it was made for, so GDI calls and GDI+ calls draw on
    // the same image.
    EXPECT_EQ(graphics.GetHDC(), canvas.Dc);
    graphics.ReleaseHDC(canvas.Dc);
    EXPECT_EQ(graphics.GetLastStatus(), Ok);
}

TEST(VodGDIPGraphics, RegionClipsAndExclusions)
{
    Canvas canvas(12, 12);
    TGPGraphics graphics(canvas.Dc);
    // The region covers x and y from 2 to 7, and the path then takes out the pixels 4 and 5 in
    // both directions.
    TGPRegion region(TGPRectF{2, 2, 6, 6});
    TGPGraphicsPath hole;
    hole.AddRectangle(TGPRect{4, 4, 2, 2});
    ASSERT_EQ(region.Exclude(&hole), Ok);
    ASSERT_EQ(graphics.SetClip(&region), Ok);
    // Cuts the row y = 2 off the clip, leaving rows 3 to 7 around the hole: the rectangle (2, 3,
    // 6, 5) without (4, 4, 2, 2).
    graphics.ExcludeClip(TGPRectF{2, 2, 6, 1});
    TGPSolidBrush brush(0xFF0000FF);
    graphics.FillRectangle(&brush, 0.0f, 0.0f, 12.0f, 12.0f);
    EXPECT_TRUE((canvas.Covered() ^ (QRegion(2, 3, 6, 5) - QRegion(4, 4, 2, 2))).isEmpty());
}

TEST(VodGDIPGraphics, NullGraphicsFailsQuietly)
{
    // The cast selects the constructor that takes an image, since a bare nullptr would not say
    // which overload is meant.
    TGPGraphics graphics(static_cast<TGPImage*>(nullptr));
    // Construction records no failure. The first real call, the query below, answers -1 and is the
    // one that leaves a status behind.
    EXPECT_EQ(graphics.GetLastStatus(), Ok);
    EXPECT_EQ(graphics.GetSmoothingMode(), -1);
    EXPECT_NE(graphics.GetLastStatus(), Ok);
    TGPSolidBrush brush(0xFF000000);
    EXPECT_NE(graphics.FillRectangle(&brush, 0.0f, 0.0f, 1.0f, 1.0f), Ok);
}

TEST(VodGDIPGraphics, GraphicsOnAnImage)
{
    TGPBitmap bitmap(4, 4, PixelFormat32bppARGB);
    std::unique_ptr<TGPGraphics> graphics(TGPGraphics::FromImage(&bitmap));
    EXPECT_EQ(graphics->Clear(0xFF336699), Ok);
    EXPECT_EQ(graphics->GetHDC(), nullptr); // GDI cannot draw on a GDI+ bitmap
    // The surface is destroyed before the pixels are read, so nothing is still drawing on the
    // bitmap.
    graphics.reset();
    ARGB pixel = 0;
    EXPECT_EQ(bitmap.GetPixel(2, 2, pixel), Ok);
    EXPECT_EQ(pixel, 0xFF336699u);
}

// ---- Strings and text helpers ----------------------------------------------------------------

TEST(VodGDIPText, DrawStringIgnoresTheLengthMeasureStringHonoursIt)
{
    TGPFont font(QStringLiteral("Tahoma"), 10, FontStyleRegular, UnitPoint);
    TGPSolidBrush brush(0xFF000000);
    Canvas three(120, 30);
    Canvas six(120, 30);
    {
        TGPGraphics graphics(three.Dc);
        // The length 3 has no effect on drawing: all six letters appear, so this image must equal
        // the one drawn with length 6.
        graphics.DrawString(QStringLiteral("abcdef"), 3, &font, TGPPointF{2, 2}, &brush);
        TGPGraphics reference(six.Dc);
        reference.DrawString(QStringLiteral("abcdef"), 6, &font, TGPPointF{2, 2}, &brush);
    }
    EXPECT_FALSE(three.Covered().isEmpty());
    EXPECT_EQ(three.Image, six.Image);

    TGPGraphics graphics(three.Dc);
    TGPRectF partial{}, prefix{}, whole{};
    // Wide enough that none of the strings is wrapped, so that the widths can be compared
    // directly.
    const TGPRectF layout{0, 0, 1000, 100};
    ASSERT_EQ(graphics.MeasureString(QStringLiteral("abcdef"), 3, &font, layout, partial), Ok);
    // A length of -1 stands for the whole string. Measuring 3 characters of abcdef must therefore
    // match measuring all of abc.
    ASSERT_EQ(graphics.MeasureString(QStringLiteral("abc"), -1, &font, layout, prefix), Ok);
    ASSERT_EQ(graphics.MeasureString(QStringLiteral("abcdef"), 6, &font, layout, whole), Ok);
    EXPECT_FLOAT_EQ(partial.Width, prefix.Width);
    EXPECT_LT(partial.Width, whole.Width);
}

// A measurement that fails leaves zero sizes, not whatever the box held.
TEST(VodGDIPText, FailedMeasurementGivesZero)
{
    std::unique_ptr<TFont> font(MakeTestFont(9));
    TGPGraphics graphics(static_cast<TGPImage*>(nullptr));
    // Without a native surface there is nothing to measure with, and the helpers turn that into 0
    // and not into an error.
    EXPECT_EQ(graphics.TextWidth(QStringLiteral("abc"), *font), 0);
    EXPECT_EQ(graphics.TextHeight(QStringLiteral("abc"), *font), 0);
    // Filled with values other than zero so that the zeros checked below must have been written by
    // the failed call.
    TGPRectF box{11, 22, 33, 44};
    EXPECT_NE(graphics.MeasureString(QStringLiteral("abc"), 3, nullptr, TGPRectF{0, 0, 100, 100}, box), Ok);
    EXPECT_EQ(box.Width, 0.0f);
    EXPECT_EQ(box.Height, 0.0f);
}

TEST(VodGDIPText, TextWidthAndHeightMeasureTheWholeString)
{
    std::unique_ptr<TFont> font(MakeTestFont(10));
    Canvas canvas(10, 10);
    TGPGraphics graphics(canvas.Dc);
    std::unique_ptr<TGPFont> gpFont(TGPGraphics::MakeFont(*font));
    TGPRectF box{};
    // The huge layout keeps the word on one line. The helpers must agree with this direct
    // measurement after rounding to whole pixels.
    graphics.MeasureString(QStringLiteral("Width"), 5, gpFont.get(), TGPRectF{0, 0, 10000, 10000}, box);
    EXPECT_EQ(graphics.TextWidth(QStringLiteral("Width"), *font), int(std::nearbyint(box.Width)));
    EXPECT_EQ(graphics.TextHeight(QStringLiteral("Width"), *font), int(std::nearbyint(box.Height)));
    EXPECT_GT(graphics.TextWidth(QStringLiteral("Width"), *font), graphics.TextWidth(QStringLiteral("W"), *font));
}

// DT_CALCRECT: rect.Right = Left + round(measured width - c), c = 2 + round((size - 8) / 1.5)
// above 8 points; nothing is drawn.
TEST(VodGDIPText, DrawTextMeasuresWithTheWidthCorrection)
{
    struct Case {
        int size;
        int correction;
    };
    // For 12 points the formula gives 4 / 1.5 = 2.67, rounded to 3, so c = 5; for 10 points 2 /
    // 1.5 = 1.33, rounded to 1, so c = 3. Sizes 7 and 8 keep the base value 2.
    const Case cases[] = {{7, 2}, {8, 2}, {9, 3}, {10, 3}, {12, 5}, {14, 6}};
    const unsigned calcRect = 0x400;
    for (const Case& c : cases) {
        std::unique_ptr<TFont> font(MakeTestFont(c.size));
        Canvas canvas(300, 60);
        TGPGraphics graphics(canvas.Dc);
        std::unique_ptr<TGPFont> gpFont(TGPGraphics::MakeFont(*font));
        TGPRectF box{};
        // The layout starts at the corner of the rectangle and has its height, 20, but is much
        // wider than its 50, so the text is measured without being limited by the width.
        graphics.MeasureString(QStringLiteral("Caption"), -1, gpFont.get(), TGPRectF{5, 7, 1050, 20}, box);

        TRect rect{5, 7, 55, 27};
        const int height = graphics.DrawText(QStringLiteral("Caption"), -1, rect, *font, calcRect, clNone);
        EXPECT_EQ(rect.Left, 5);
        EXPECT_EQ(rect.Right, 5 + int(std::nearbyint(box.Width - c.correction))) << c.size;
        EXPECT_EQ(rect.Bottom, 7 + int(std::nearbyint(box.Height))) << c.size;
        // When measuring, the return value is the height of the rectangle after it has been
        // changed.
        EXPECT_EQ(height, rect.Height());
        EXPECT_TRUE(canvas.Covered().isEmpty()) << c.size;
    }
}

TEST(VodGDIPText, DrawTextGivesATrailingSpaceAWidth)
{
    std::unique_ptr<TFont> font(MakeTestFont(9));
    Canvas canvas(200, 40);
    TGPGraphics graphics(canvas.Dc);
    const unsigned calcRect = 0x400;
    // DrawText overwrites the rectangle when measuring, so each text starts with a new one.
    auto widthOf = [&](const QString& text) {
        TRect rect{0, 0, 100, 20};
        graphics.DrawText(text, -1, rect, *font, calcRect, clNone);
        return rect.Width();
    };
    // GDI+ leaves a trailing space out of its measurement by default. The helper makes up for that
    // by giving the space the width of an i, hence the comparison with abi.
    EXPECT_EQ(widthOf(QStringLiteral("ab ")), widthOf(QStringLiteral("abi")));
    EXPECT_GT(widthOf(QStringLiteral("ab ")), widthOf(QStringLiteral("ab")));
    // A single character, a space included, is measured as it is.
    EXPECT_NE(widthOf(QStringLiteral(" ")), widthOf(QStringLiteral("i")));
}

TEST(VodGDIPText, DrawTextPaintsBackgroundAndText)
{
    std::unique_ptr<TFont> font(MakeTestFont(10));
    const unsigned calcRect = 0x400;
    // Red sits in the low byte of a TColor, so this value must appear as 0xFFFF0000 in the image.
    const TColor background = 0x0000FF; // red as a TColor

    // Measuring with a background still paints it.
    Canvas measured(200, 40);
    {
        TGPGraphics graphics(measured.Dc);
        TRect rect{10, 5, 100, 30};
        graphics.DrawText(QStringLiteral("Back"), -1, rect, *font, calcRect, background);
    }
    EXPECT_FALSE(measured.Covered().isEmpty());
    const QRect painted = measured.Covered().boundingRect();
    // No text is drawn while measuring, so even the centre of the painted area shows the plain
    // background.
    EXPECT_EQ(measured.Image.pixel(painted.center()), 0xFFFF0000u);

    // Drawing puts the text in the font's colour at the rectangle's top left.
    Canvas drawn(200, 40, 0xFFFFFFFF);
    TRect rect{10, 5, 100, 30};
    {
        TGPGraphics graphics(drawn.Dc);
        // Without the measuring flag the return value is the height of the rectangle passed in: 30
        // - 5 = 25.
        EXPECT_EQ(graphics.DrawText(QStringLiteral("Text"), -1, rect, *font, 0, clNone), 25);
    }
    // The canvas is white, so white is the value to compare with; what differs is the text,
    // including its soft edges.
    const QRect ink = drawn.Covered(0xFFFFFFFF).boundingRect();
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 10);
    EXPECT_GE(ink.top(), 5);
    EXPECT_LT(ink.bottom(), 30);
    EXPECT_EQ(rect, (TRect{10, 5, 100, 30})); // not measured, so unchanged
}

// The process ends normally with GDI+ fonts alive after the layer's session has ended.
TEST(VodGDIPStartupDeathTest, ExitWithFontsAlive)
{
    // In this style Google Test runs the statement in a newly started copy of the test program, so
    // ending GDI+ there does not touch the session of the other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The layers are ended by hand because exit never reaches the environment's TearDown. It does
    // run static destructors, which have to cope with the living fonts. Code 2 marks fonts that
    // could not be made, so that case is not mistaken for a clean exit.
    EXPECT_EXIT(
        {
#if defined(__SANITIZE_ADDRESS__)
            __lsan_disable(); // the fonts are left alive on purpose
#endif
            auto* font = new TGPFont(QStringLiteral("Tahoma"), 10);
            auto* family = TGPFontFamily::GenericSerif();
            if (font->Status() != Ok || family->Status() != Ok)
                std::_Exit(2);
            StopGdiplusStatic();
            FinalizePlatformGdi();
            FinalizePlatformGdiPlus();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
