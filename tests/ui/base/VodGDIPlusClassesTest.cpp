// The run-time binding's classes on libgdiplus: drawing on device contexts, brushes, pens and
// paths, fonts and string formats, images from files and streams, matrices and regions.
// Anti-aliased output is checked by where pixels land; text by ink in a box.
#include "GDIPlusBindingTestSupport.h"
#include "PictureTestSupport.h"

#include "platform/rtl/Classes.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <typeinfo>

using namespace VodGDIPlusClasses;
using namespace GDIPlusBindingTest;

namespace {

// The bounding box of the pixels that differ from background.
QRect InkBox(const QImage& image, QRgb background = 0)
{
    // Starts as a null rectangle, which a union ignores, so the first differing pixel sets the box
    // by itself. An image without ink gives back QRect(), and callers compare with that to show
    // that nothing was drawn.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage Transparent(int width, int height)
{
    // A new QImage has uninitialised pixels, so the fill is required. Its value 0 is also the
    // default background of InkBox.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    return image;
}

} // namespace

// ---- Drawing surface ----------------------------------------------------------------------------

TEST(VodGDIPlusGraphics, ResetClipAndTransformStayInsideTheDeviceContext)
{
    QImage image = Transparent(100, 60);
    ImageDC dc(&image);
    SetViewportOrgEx(dc.Handle(), 20, 10, nullptr);
    // The clip is given in logical coordinates, after the origin has moved to (20, 10), so on the
    // image it covers columns 20 to 39 and rows 10 to 29.
    IntersectClipRect(dc.Handle(), 0, 0, 20, 20);
    {
        // The inner scope destroys the graphics before the pixels are examined.
        TGPGraphics graphics(dc.Handle());
        ASSERT_EQ(graphics.GetLastStatus(), Ok);
        TGPSolidBrush brush(0xFFFF0000u);
        // Gives ResetTransform something to undo. The reset must lead back to the origin of the
        // device context, not to this shift and not to the corner of the image.
        graphics.TranslateTransform(33, 7);
        EXPECT_EQ(graphics.ResetClip(), Ok);
        EXPECT_EQ(graphics.ResetTransform(), Ok);
        EXPECT_EQ(graphics.FillRectangle(&brush, 0.0f, 0.0f, 100.0f, 100.0f), Ok);
    }
    // QRect's corners are inclusive: 20 + 20 - 1 = 39 and 10 + 20 - 1 = 29. The fill asked for 100
    // by 100, so only the clip of the device context can have limited it.
    EXPECT_EQ(InkBox(image), QRect(QPoint(20, 10), QPoint(39, 29)));
    EXPECT_EQ(image.pixel(20, 10), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(39, 29), 0xFFFF0000u);
}

TEST(VodGDIPlusGraphics, DrawImageWithThreeOrFourPoints)
{
    QImage image = Transparent(40, 40);
    ImageDC dc(&image);
    TGPGraphics graphics(dc.Handle());
    TGPBitmap source(4, 4, PixelFormat32bppARGB);
    // One colour throughout, so that scaling the source cannot change the colour found in the
    // middle of the target, whatever interpolation is used.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source.SetPixel(x, y, 0xFF0000FFu);
    // The points are the top left, top right and bottom left corners of the target, so the 4 by 4
    // source is stretched over 10 to 30 in both directions. Pixel (20, 20) is its centre and (5,
    // 5) lies outside it.
    const TGPPointF three[3] = {{10, 10}, {30, 10}, {10, 30}};
    EXPECT_EQ(graphics.DrawImage(&source, three, 3), Ok);
    EXPECT_EQ(image.pixel(20, 20), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(5, 5), 0u);
    const TGPPointF four[4] = {{0, 0}, {10, 0}, {0, 10}, {10, 10}};
    // Four points pass the wrapper's check of the count and reach the library, so the status is
    // the library's answer, even for a target that is a plain square.
    const Status fourPoints = graphics.DrawImage(&source, four, 4);
    EXPECT_EQ(fourPoints, NotImplemented); // libgdiplus has no perspective drawing
    EXPECT_EQ(graphics.GetLastStatus(), NotImplemented);
}

TEST(VodGDIPlusGraphics, WholeTextDrawStringDrawsPastASurrogatePair)
{
    QImage image = Transparent(200, 40);
    ImageDC dc(&image);
    {
        TGPGraphics graphics(dc.Handle());
        TGPFont font(QStringLiteral("DejaVu Sans"), 14, FontStyleRegular, UnitPixel);
        TGPSolidBrush brush(0xFF000000u);
        // The pair stands first; a length counted in code points would cut the last "W".
        const QString text = QString::fromUtf8("\xF0\x9D\x90\x80WWW");
        // The reference picture leaves out the last code unit. The text has 2 + 3 = 5 units, so 4
        // are drawn: the pair and two W. A count in code points would also be 4, and both pictures
        // would then end at the same column.
        QImage shorter = Transparent(200, 40);
        {
            ImageDC shorterDc(&shorter);
            TGPGraphics shorterGraphics(shorterDc.Handle());
            shorterGraphics.DrawString(text, INT(text.size()) - 1, &font, TGPRectF{0, 0, 200, 40}, nullptr, &brush);
        }
        EXPECT_EQ(graphics.DrawString(text, &font, TGPRectF{0, 0, 200, 40}, nullptr, &brush), Ok);
        // The pixels are read while the graphics still exists, so pending drawing has to be
        // completed first.
        graphics.Flush(FlushIntentionSync);
        // The margin of 5 pixels is more than an anti-aliased edge could add but less than the
        // width of a W at this size.
        EXPECT_GT(InkBox(image).right(), InkBox(shorter).right() + 5);
    }
}

TEST(VodGDIPlusGraphics, MeasureStringWithASizeLeavesTheSizeOnFailure)
{
    QImage image = Transparent(10, 10);
    ImageDC dc(&image);
    TGPGraphics graphics(dc.Handle());
    TGPFont font(QStringLiteral("DejaVu Sans"), 10);
    TGPSizeF size{1, 2};
    // The length -1 stands for the whole text, and the layout area is wide enough to keep it on
    // one line.
    EXPECT_EQ(graphics.MeasureString(QStringLiteral("Wide text"), -1, &font, TGPSizeF{1000, 100}, nullptr, size), Ok);
    EXPECT_GT(size.Width, 20.0f);
    TGPSizeF untouched{1, 2};
    TableOverride table;
    // The fake returns a failure and fills in nothing. The wrapper must then leave the caller's
    // size alone instead of copying a rectangle that holds no result.
    table->GdipMeasureString = [](GpGraphics*, const WCHAR*, INT, const GpFont*, const TGPRectF*,
                                  const GpStringFormat*, TGPRectF*, INT*, INT*) -> GpStatus { return GenericError; };
    EXPECT_EQ(graphics.MeasureString(QStringLiteral("x"), 1, &font, TGPSizeF{10, 10}, nullptr, untouched), GenericError);
    EXPECT_EQ(untouched.Width, 1.0f);
    EXPECT_EQ(untouched.Height, 2.0f);
}

TEST(VodGDIPlusGraphics, MissingRequiredObjectsArePassedAsNullHandles)
{
    QImage image = Transparent(10, 10);
    ImageDC dc(&image);
    TGPGraphics graphics(dc.Handle());
    // The wrapper does not refuse a missing brush, pen or region itself. It hands a null handle to
    // the library, and the InvalidParameter is the library's answer.
    EXPECT_EQ(graphics.FillRectangle(nullptr, 0.0f, 0.0f, 5.0f, 5.0f), InvalidParameter);
    EXPECT_EQ(graphics.DrawLine(nullptr, 0, 0, 5, 5), InvalidParameter);
    EXPECT_EQ(graphics.SetClip(static_cast<TGPRegion*>(nullptr)), InvalidParameter);
    EXPECT_EQ(graphics.GetLastStatus(), InvalidParameter);
    EXPECT_EQ(InkBox(image), QRect());
    // Graphics on a stale device context fail with a null handle.
    TGPGraphics none(static_cast<HDC>(nullptr));
    EXPECT_EQ(none.nativeGraphics, nullptr);
    EXPECT_EQ(none.GetLastStatus(), InvalidParameter);
    // With no native graphics the getter still gives its failure default of -1, the same as when
    // the flat call fails.
    EXPECT_EQ(none.GetSmoothingMode(), -1);
}

TEST(VodGDIPlusGraphics, WindowGraphicsAreNotAvailable)
{
    // FromHWND returns an object even when it cannot work, so the caller has to ask for the status
    // and has to delete the object in either case.
    std::unique_ptr<TGPGraphics> graphics(TGPGraphics::FromHWND(1));
    EXPECT_EQ(graphics->GetLastStatus(), NotImplemented);
}

// ---- Brushes, pens and paths --------------------------------------------------------------------

TEST(VodGDIPlusBrushes, CloneOfASolidBrushIsAPlainBrush)
{
    TGPSolidBrush brush(0xFF102030u);
    std::unique_ptr<TGPBrush> clone(brush.Clone());
    // Clone gives a wrapper of the base class, although the native brush inside it is still a
    // solid one, as GetType shows. A caller must therefore not cast the clone to TGPSolidBrush.
    EXPECT_EQ(typeid(*clone), typeid(TGPBrush));
    EXPECT_EQ(clone->GetType(), BrushTypeSolidColor);
    ARGB color = 0;
    EXPECT_EQ(brush.GetColor(color), Ok);
    EXPECT_EQ(color, 0xFF102030u);
}

TEST(VodGDIPlusBrushes, PenColourAndBrushFollowTheFill)
{
    TGPHatchBrush hatch(HatchStyleCross, 0xFF000000u, 0xFFFFFFFFu);
    TGPPen hatched(&hatch, 2);
    ARGB color = 0x12345678u;
    // A pen that draws with a hatch has no single colour. The call reports this only through its
    // return value: the caller's variable keeps its start value and no failure is recorded.
    EXPECT_EQ(hatched.GetColor(color), WrongState);
    EXPECT_EQ(color, 0x12345678u);
    EXPECT_EQ(hatched.GetLastStatus(), Ok); // not recorded
    // Unlike Clone, GetBrush chooses the wrapper class by the type of the fill, so a hatch comes
    // back as TGPHatchBrush. The caller owns the result.
    std::unique_ptr<TGPBrush> fill(hatched.GetBrush());
    EXPECT_EQ(typeid(*fill), typeid(TGPHatchBrush));

    TGPPen solid(0xFF336699u, 3);
    std::unique_ptr<TGPBrush> solidFill(solid.GetBrush());
    // This has to be an assertion, because the static_cast below is valid only if the object
    // really is a TGPSolidBrush.
    ASSERT_EQ(typeid(*solidFill), typeid(TGPSolidBrush));
    ARGB fillColor = 0;
    static_cast<TGPSolidBrush*>(solidFill.get())->GetColor(fillColor);
    EXPECT_EQ(fillColor, 0xFF336699u);
    EXPECT_EQ(solid.GetWidth(), 3.0f);
    EXPECT_EQ(solid.SetDashStyle(DashStyleDot), Ok);
    EXPECT_EQ(solid.GetDashStyle(), DashStyleDot);
}

TEST(VodGDIPlusBrushes, LinearGradientColours)
{
    TGPLinearGradientBrush brush(TGPRectF{0, 0, 10, 10}, 0xFF000000u, 0xFFFFFFFFu, LinearGradientModeVertical);
    ARGB first = 0, second = 0;
    EXPECT_EQ(brush.GetLinearColors(first, second), Ok);
    EXPECT_EQ(first, 0xFF000000u);
    EXPECT_EQ(second, 0xFFFFFFFFu);
    // No wrap mode was set, so this is the one that a new gradient brush starts with.
    EXPECT_EQ(brush.GetWrapMode(), WrapModeTile);
}

TEST(VodGDIPlusPaths, PathDataIsAllocatedOnceAndReused)
{
    TGPGraphicsPath path;
    const TGPPointF points[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}};
    // Five points joined by four lines; in an empty path they are stored as exactly five points.
    path.AddLines(points, 5);
    ASSERT_EQ(path.GetPointCount(), 5);
    TPathData data;
    EXPECT_EQ(path.GetPathData(&data), Ok);
    EXPECT_EQ(data.Count, 5);
    ASSERT_NE(data.Points, nullptr);
    ASSERT_NE(data.Types, nullptr);
    EXPECT_EQ(data.Points[2].X, 10.0f);
    EXPECT_EQ(data.Points[4].Y, 5.0f);
    // The addresses are kept to show that a second call with the same number of points fills the
    // existing arrays again instead of allocating new ones.
    const TGPPointF* firstPoints = data.Points;
    const BYTE* firstTypes = data.Types;
    EXPECT_EQ(path.GetPathData(&data), Ok);
    EXPECT_EQ(data.Points, firstPoints);
    EXPECT_EQ(data.Types, firstTypes);

    TGPGraphicsPath empty;
    // The record still holds five points from the other path. An empty path must reset it to a
    // zero count and a null array, so the addresses saved above are not to be used after this
    // call.
    EXPECT_EQ(empty.GetPathData(&data), Ok);
    EXPECT_EQ(data.Count, 0);
    EXPECT_EQ(data.Points, nullptr);
}

TEST(VodGDIPlusPaths, FillModeBoundsAndTransform)
{
    TGPGraphicsPath path;
    EXPECT_EQ(path.SetFillMode(FillModeWinding), Ok);
    EXPECT_EQ(path.GetFillMode(), FillModeWinding);
    path.AddRectangle(TGPRectF{2, 3, 10, 20});
    // A missing matrix is accepted and changes nothing: the bounds read below are still those of
    // the rectangle as it was added.
    EXPECT_EQ(path.Transform(nullptr), Ok);
    TGPRectF bounds{};
    EXPECT_EQ(path.GetBounds(bounds), Ok);
    EXPECT_EQ(bounds.X, 2.0f);
    EXPECT_EQ(bounds.Height, 20.0f);
    std::unique_ptr<TGPGraphicsPath> copy(path.Clone());
    // A rectangle is stored as four corner points; closing it does not add a fifth.
    EXPECT_EQ(copy->GetPointCount(), 4);
}

// ---- Fonts and formats --------------------------------------------------------------------------

TEST(VodGDIPlusFonts, ANamedFamilyAndTheGenericFallBack)
{
    TGPFont named(QStringLiteral("DejaVu Sans"), 9, FontStyleBold);
    EXPECT_EQ(named.GetLastStatus(), Ok);
    // A family made without a name is not bound to anything until GetFamily fills it in.
    TGPFontFamily family;
    EXPECT_FALSE(family.IsAvailable());
    EXPECT_EQ(named.GetFamily(&family), Ok);
    QString name;
    EXPECT_EQ(family.GetFamilyName(name), Ok);
    EXPECT_EQ(name, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(named.GetSize(), 9.0f);
    EXPECT_EQ(named.GetStyle(), FontStyleBold);
    // The constructor was given no unit, so the size 9 is taken in points.
    EXPECT_EQ(named.GetUnit(), UnitPoint);

    TGPFont unknown(QStringLiteral("NoSuchFontXyz"), 9);
    // A font with an unknown name is still created and reports no failure. Only the name of its
    // family reveals that the generic sans serif family took its place.
    EXPECT_EQ(unknown.GetLastStatus(), Ok);
    TGPFontFamily unknownFamily;
    unknown.GetFamily(&unknownFamily);
    QString genericName, unknownName;
    TGPFontFamily::GenericSansSerif()->GetFamilyName(genericName);
    unknownFamily.GetFamilyName(unknownName);
    // Guards the comparison that follows: two empty names would be equal and prove nothing.
    EXPECT_FALSE(genericName.isEmpty());
    EXPECT_EQ(unknownName, genericName);

    TGPFontFamily missing(QStringLiteral("NoSuchFontXyz"));
    // The fallback belongs to the font, not to the family: a family asked for by an unknown name
    // is simply not available.
    EXPECT_FALSE(missing.IsAvailable());
    // Starts with text in it, so the empty result shows that a failed call clears the name.
    QString missingName = QStringLiteral("x");
    EXPECT_NE(missing.GetFamilyName(missingName), Ok);
    EXPECT_TRUE(missingName.isEmpty());

    // Without a family object the font records the failure, and keeps it when read.
    EXPECT_EQ(named.GetFamily(nullptr), InvalidParameter);
    EXPECT_EQ(named.GetLastStatus(), InvalidParameter);
    EXPECT_EQ(named.GetLastStatus(), InvalidParameter);
}

TEST(VodGDIPlusFonts, CachedGenericObjects)
{
    // Two calls give the same pointer, so these objects are shared between callers. That is why
    // nothing here deletes them.
    EXPECT_EQ(TGPFontFamily::GenericSansSerif(), TGPFontFamily::GenericSansSerif());
    EXPECT_NE(TGPFontFamily::GenericSerif(), TGPFontFamily::GenericMonospace());
    EXPECT_TRUE(TGPFontFamily::GenericMonospace()->IsAvailable());
    TGPStringFormat* typographic = TGPStringFormat::GenericTypographic();
    TGPStringFormat* generic = TGPStringFormat::GenericDefault();
    EXPECT_NE(typographic, generic);
    EXPECT_EQ(typographic, TGPStringFormat::GenericTypographic());
    EXPECT_NE(typographic->nativeFormat, nullptr);
}

TEST(VodGDIPlusFonts, FontsFromDeviceContextsAndLogFonts)
{
    QImage image = Transparent(10, 10);
    ImageDC dc(&image);
    LOGFONT request;
    // A negative height asks for the height of the characters, a positive one for that of the
    // whole cell. The sign has to survive the way through GDI+ and back.
    request.lfHeight = -20;
    request.lfWeight = FW_BOLD;
    request.lfFaceName = QStringLiteral("DejaVu Sans Mono");
    TGPFont fromLog(dc.Handle(), &request);
    ASSERT_EQ(fromLog.GetLastStatus(), Ok);
    LOGFONT back;
    // No graphics is given, and the call still has to succeed and give back the height of 20
    // pixels unchanged.
    EXPECT_EQ(fromLog.GetLogFontW(nullptr, back), Ok);
    EXPECT_EQ(back.lfHeight, -20);
    EXPECT_EQ(back.lfWeight, FW_BOLD);
    EXPECT_EQ(back.lfFaceName, QStringLiteral("DejaVu Sans Mono"));

    // A zero font handle is the device context's own font.
    TGPFont fromDc(dc.Handle());
    TGPFont fromZero(dc.Handle(), static_cast<HFONT>(nullptr));
    EXPECT_EQ(fromDc.GetLastStatus(), Ok);
    EXPECT_EQ(fromZero.GetSize(), fromDc.GetSize());
    // The same request as a font handle must lead to the same size as the direct route through the
    // LOGFONT. The handle was created here, so it is deleted here once it has been used.
    HFONT handle = CreateFontIndirect(request);
    TGPFont fromHandle(dc.Handle(), handle);
    EXPECT_EQ(fromHandle.GetSize(), fromLog.GetSize());
    DeleteObject(handle);
}

TEST(VodGDIPlusFonts, StringFormatSettings)
{
    TGPStringFormat format(0x4000);
    EXPECT_EQ(format.GetFormatFlags(), 0x4000);
    // The results of the four setters are not checked one by one. The values read back show that
    // each took effect, and the status at the end shows that none recorded a failure.
    format.SetAlignment(StringAlignmentCenter);
    format.SetLineAlignment(StringAlignmentFar);
    format.SetHotkeyPrefix(HotkeyPrefixShow);
    format.SetTrimming(StringTrimmingEllipsisCharacter);
    EXPECT_EQ(format.GetAlignment(), StringAlignmentCenter);
    EXPECT_EQ(format.GetLineAlignment(), StringAlignmentFar);
    EXPECT_EQ(format.GetHotkeyPrefix(), HotkeyPrefixShow);
    EXPECT_EQ(format.GetTrimming(), StringTrimmingEllipsisCharacter);
    std::unique_ptr<TGPStringFormat> clone(format.Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetAlignment(), StringAlignmentCenter);
    EXPECT_EQ(format.GetLastStatus(), Ok);
}

// ---- Images, matrices and regions ---------------------------------------------------------------

TEST(VodGDIPlusImages, FromFileAndStream)
{
    // Width and height differ, so an exchange of the two would be noticed.
    QImage source(6, 3, QImage::Format_ARGB32);
    source.fill(qRgba(255, 0, 0, 255));
    source.setPixel(1, 1, qRgba(0, 0, 255, 0)); // transparent
    const QByteArray png = PictureTest::Encode(source, "PNG");
    // The directory and the file in it are removed when this object is destroyed. It is declared
    // before the image that is loaded from the file, so it outlives that image.
    QTemporaryDir dir;
    const QString file = PictureTest::WriteFile(dir.path(), QStringLiteral("picture.png"), png);

    TGPImage fromFile(file);
    ASSERT_EQ(fromFile.GetLastStatus(), Ok);
    EXPECT_EQ(fromFile.GetWidth(), 6u);
    EXPECT_EQ(fromFile.GetHeight(), 3u);
    EXPECT_EQ(fromFile.GetType(), ImageTypeBitmap);
    GUID format{};
    EXPECT_EQ(fromFile.GetRawFormat(format), Ok);
    EXPECT_TRUE(format == GdiPlus::ImageFormatPNG);

    // Declared before the bitmap, so the stream is destroyed after it and stays valid for as long
    // as the bitmap exists.
    auto stream = PictureTest::StreamOf(png);
    TGPBitmap fromStream(stream.get());
    ASSERT_EQ(fromStream.GetLastStatus(), Ok);
    ARGB pixel = 0;
    EXPECT_EQ(fromStream.GetPixel(0, 0, pixel), Ok);
    EXPECT_EQ(pixel, 0xFFFF0000u);
    EXPECT_EQ(fromStream.GetPixel(1, 1, pixel), Ok);
    // The top byte is the alpha value. Only this is compared, because the colour of a fully
    // transparent pixel does not matter.
    EXPECT_EQ(pixel >> 24, 0u); // alpha kept

    struct Case {
        const char* encoding;
        GUID raw;
    };
    // The colour is not compared in these cases, since JPEG is lossy; size and format identifier
    // are enough to show which decoder was used.
    const Case cases[] = {{"JPG", GdiPlus::ImageFormatJPEG}, {"BMP", GdiPlus::ImageFormatBMP}, {"ICO", GdiPlus::ImageFormatIcon}};
    for (const Case& testCase : cases) {
        auto encoded = PictureTest::StreamOf(PictureTest::Encode(PictureTest::Solid(16, 16, qRgb(0, 128, 0)), testCase.encoding));
        TGPImage image(encoded.get());
        ASSERT_EQ(image.GetLastStatus(), Ok) << testCase.encoding;
        EXPECT_EQ(image.GetWidth(), 16u) << testCase.encoding;
        image.GetRawFormat(format);
        EXPECT_TRUE(format == testCase.raw) << testCase.encoding;
    }

    // Three frames of one pixel each, which gives the frame count of 3 below. Frames are numbered
    // from 0, so selecting frame 2 selects the last.
    const QByteArray gif = PictureTest::GifBuilder(1, 1).Control(10).Image(0, 0).Control(10).Image(0, 0).Control(10).Image(0, 0).Bytes();
    auto gifStream = PictureTest::StreamOf(gif);
    TGPImage animation(gifStream.get());
    ASSERT_EQ(animation.GetLastStatus(), Ok);
    // libgdiplus lists a GIF's frames under the page dimension.
    ASSERT_EQ(animation.GetFrameDimensionsCount(), 1u);
    GUID dimension{};
    EXPECT_EQ(animation.GetFrameDimensionsList(&dimension, 1), Ok);
    EXPECT_TRUE(dimension == GdiPlus::FrameDimensionPage);
    EXPECT_EQ(animation.GetFrameCount(dimension), 3u);
    EXPECT_EQ(animation.SelectActiveFrame(dimension, 2), Ok);
}

TEST(VodGDIPlusImages, BadDataGivesAStatusAndNoImage)
{
    QImage source(8, 8, QImage::Format_ARGB32);
    source.fill(qRgba(1, 2, 3, 255));
    const QByteArray png = PictureTest::Encode(source, "PNG");
    // A picture cut off half way, no data at all, and well-formed data in a format that is not an
    // image type the library reads. The size printed on failure tells which of them it was.
    const QByteArray cases[] = {png.left(png.size() / 2), QByteArray(), QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>")};
    for (const QByteArray& bytes : cases) {
        auto stream = PictureTest::StreamOf(bytes);
        TGPImage image(stream.get());
        EXPECT_NE(image.GetLastStatus(), Ok) << bytes.size();
        EXPECT_EQ(image.nativeImage, nullptr);
    }
}

TEST(VodGDIPlusImages, LockBitsWritesNothingPastTheRecord)
{
    TGPBitmap bitmap(3, 2, PixelFormat32bppARGB);
    bitmap.SetPixel(2, 1, 0xFF00FF00u);
    // The guard directly follows the record, so a library that wrote a larger record than
    // BitmapData would change these bytes.
    struct Guarded {
        BitmapData data;
        unsigned char guard[64];
    } guarded;
    // The pattern fills the record too, so the width and height checked below must have been
    // written by LockBits.
    std::memset(&guarded, 0xA5, sizeof(guarded));
    EXPECT_EQ(bitmap.LockBits(TGPRect{0, 0, 3, 2}, ImageLockModeRead, PixelFormat32bppARGB, guarded.data), Ok);
    EXPECT_EQ(guarded.data.Width, 3u);
    EXPECT_EQ(guarded.data.Height, 2u);
    // The stride is counted in bytes, hence the byte pointer. One stride leads to row 1, and index
    // 2 in 32-bit units is then pixel (2, 1), the one set above.
    const auto* row = static_cast<const unsigned char*>(guarded.data.Scan0) + guarded.data.Stride;
    EXPECT_EQ(reinterpret_cast<const quint32*>(row)[2], 0xFF00FF00u);
    // Unlocking comes before the guard is checked, so the check covers both calls that receive the
    // record.
    EXPECT_EQ(bitmap.UnlockBits(guarded.data), Ok);
    for (unsigned char byte : guarded.guard)
        ASSERT_EQ(byte, 0xA5);
}

TEST(VodGDIPlusImages, CloneAndSaveAdd)
{
    TGPBitmap bitmap(4, 4, PixelFormat32bppARGB);
    std::unique_ptr<TGPImage> clone(bitmap.Clone());
    // Without arguments the clone of a bitmap is a plain TGPImage; only the overload that takes an
    // area gives a TGPBitmap.
    EXPECT_EQ(typeid(*clone), typeid(TGPImage));
    EXPECT_EQ(clone->GetWidth(), 4u);
    std::unique_ptr<TGPBitmap> area(bitmap.Clone(TGPRect{1, 1, 2, 2}, PixelFormat32bppARGB));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetWidth(), 2u);
    // The area runs from 3 to 8 in a bitmap of 4 by 4, so it reaches past the edge. The result is
    // null, and the reason is found in the bitmap's status.
    EXPECT_EQ(bitmap.Clone(TGPRect{3, 3, 5, 5}, PixelFormat32bppARGB), nullptr);
    EXPECT_NE(bitmap.GetLastStatus(), Ok);
    EXPECT_EQ(bitmap.SaveAdd(nullptr, nullptr), InvalidParameter);
    EXPECT_EQ(bitmap.GetLastStatus(), InvalidParameter);
}

TEST(VodGDIPlusImages, DeviceBitmapsAndIconsRoundTrip)
{
    TGPBitmap bitmap(2, 2, PixelFormat32bppARGB);
    bitmap.SetPixel(0, 0, 0x80FF0000u);
    HBITMAP device = nullptr;
    // A device bitmap has no use for alpha here, so the pixel is blended with the white background
    // passed in. With alpha 128 the green part becomes 255 * (255 - 128) / 255 = 127, and the
    // tolerance below allows for rounding.
    ASSERT_EQ(bitmap.GetHBITMAP(0xFFFFFFFFu, device), Ok);
    std::unique_ptr<TGPBitmap> back(TGPBitmap::FromHBITMAP(device, nullptr));
    ARGB pixel = 0;
    back->GetPixel(0, 0, pixel);
    EXPECT_EQ(pixel >> 24, 0xFFu); // opaque, composited over white
    EXPECT_NEAR(int((pixel >> 8) & 0xFF), 127, 2);
    HICON icon = nullptr;
    ASSERT_EQ(bitmap.GetHICON(icon), Ok);
    std::unique_ptr<TGPBitmap> iconBack(TGPBitmap::FromHICON(icon));
    iconBack->GetPixel(0, 0, pixel);
    EXPECT_NEAR(int(pixel >> 24), 0x80, 2); // the icon keeps its alpha
    // The device bitmap and the icon were handed out to the caller, so the test has to delete them
    // itself.
    DeleteObject(device);
    DeleteObject(icon);
}

TEST(VodGDIPlusMatrices, RotateAtOffsetsAndReset)
{
    TGPMatrix matrix;
    // Seen from the centre (10, 10), the point (20, 10) is 10 to the right. With y pointing down,
    // a quarter turn puts it 10 below the centre, at (10, 20). The tolerance is needed because the
    // cosine of 90 degrees is not exactly 0 in floating point.
    EXPECT_EQ(matrix.RotateAt(90, TGPPointF{10, 10}, MatrixOrderPrepend), Ok);
    TGPPointF point{20, 10};
    EXPECT_EQ(matrix.TransformPoints(&point), Ok);
    EXPECT_NEAR(point.X, 10.0f, 1e-4);
    EXPECT_NEAR(point.Y, 20.0f, 1e-4);
    TGPMatrix offsets(1, 0, 0, 1, 5, 7);
    EXPECT_EQ(offsets.OffsetX(), 5.0f);
    EXPECT_EQ(offsets.OffsetY(), 7.0f);
    EXPECT_EQ(offsets.Reset(), Ok);
    EXPECT_TRUE(offsets.IsIdentity());
    std::unique_ptr<TGPMatrix> clone(matrix.Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->IsEqual(&matrix));
}

TEST(VodGDIPlusRegions, RegionsAndDeviceRegions)
{
    QImage image = Transparent(20, 20);
    ImageDC dc(&image);
    TGPGraphics graphics(dc.Handle());
    // The rectangle covers columns 2 to 5 and rows 3 to 7, so (3, 4) is inside and (10, 10) is
    // outside.
    TGPRegion region(TGPRect{2, 3, 4, 5});
    EXPECT_TRUE(region.IsVisible(3, 4));
    EXPECT_FALSE(region.IsVisible(10, 10));
    TGPRect bounds{};
    EXPECT_EQ(region.GetBounds(bounds, &graphics), Ok);
    EXPECT_EQ(bounds.X, 2);
    EXPECT_EQ(bounds.Width, 4);
    // The region handle belongs to the caller, so it is deleted below, after the region made from
    // it has been compared with the original.
    HRGN device = region.GetHRGN(&graphics);
    ASSERT_NE(device, nullptr);
    std::unique_ptr<TGPRegion> back(TGPRegion::FromHRGN(device));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsEqual(&region, &graphics));
    DeleteObject(device);
    // A null handle gives no object at all, so callers must test the pointer before they ask for a
    // status, which differs from FromHWND.
    EXPECT_EQ(TGPRegion::FromHRGN(nullptr), nullptr);
    // A region made without a shape covers the whole plane; it is not an empty one.
    TGPRegion infinite;
    EXPECT_TRUE(infinite.IsInfinite(&graphics));
}
