// The GDI+ picture: format detection, loading from files and streams (raster data and SVG
// text), the event order of loads and assignments, and drawing (scaled, transparent BMP,
// rotated) checked on pixels with a tolerance.
#include "ui/base/GDIPicture.h"

#include "PictureTestSupport.h"
#include "platform/rtl/Classes.h"
#include "ui/base/VodGDIP.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace PictureTest;

namespace {

// The root element has a viewBox but no width or height, so the square spans 2 to 22 of 24 units.
// Drawn into a 10 x 10 rectangle it covers about 0.8 to 9.2, which is why a check at the centre is
// red. The final newline counts too, as tests compare saved bytes with this text.
const QByteArray SvgText = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">"
                           "<rect x=\"2\" y=\"2\" width=\"20\" height=\"20\" fill=\"red\"/></svg>\n";

// A picture whose events are written down in order.
struct RecordedPicture {
    // Both handlers capture this object's address, so a recorder has to stay where it was made: a
    // copied one would go on writing to the first one's list.
    RecordedPicture()
    {
        Picture.OnChange = [this](TObject*) { Events << "change"; };
        Picture.OnClear = [this](TObject*) { Events << "clear"; };
    }
    TGDIPPicture Picture;
    // Tests that need a filled picture first clear this list after the setup load, so that it
    // holds just the events of the step under test.
    QStringList Events;
};

// A 20 x 20 image with four coloured quadrants.
QImage Quadrants(int size)
{
    // The side is the parameter, and the halves meet at size / 2: for 10, columns 0 to 4 are left
    // and 5 to 9 right. Red is top left, green top right, blue bottom left and yellow bottom
    // right, so a flipped or turned picture shows up in the colours.
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, x < size / 2 ? (y < size / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255))
                                              : (y < size / 2 ? qRgb(0, 255, 0) : qRgb(255, 255, 0)));
    return image;
}

// A bitmap of that size filled with one colour, to draw on.
std::unique_ptr<TBitmap> Target(int width, int height, QRgb fill)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(width, height);
    // The fill comes after format and size, so that it covers the image in its final form.
    bitmap->Image()->fill(fill);
    return bitmap;
}

} // namespace

// ---- Format detection ------------------------------------------------------------------------

TEST(GDIPictureFormat, DetectsMagicNumbers)
{
    // A four-byte head becomes 64 bytes, long enough not to be turned down for its length. The
    // filler is 1 rather than 0 so that it forms no signature itself: after "BM" the second word
    // is 0x0101, not the 1 that marks an icon.
    auto padded = [](QByteArray head) { return head + QByteArray(60, '\x01'); };
    QByteArray emf(60, '\0');
    // An enhanced metafile starts with record type 1, stored little-endian, and has " EMF" at
    // offset 40. Replacing four bytes by four keeps the length at 60.
    emf[0] = 1;
    emf.replace(40, 4, " EMF");
    QByteArray png = Encode(Quadrants(16), "PNG");
    // Heads with a zero byte state their length, since a QByteArray made from a plain literal ends
    // at the first zero. The TIFF rows come with near misses: the word 42 has to be in the byte
    // order the letters announce, 2A 00 after II and 00 2A after MM. For icons the second word
    // alone decides, so "ab" in front still gives pfICO.
    struct Case {
        const char* name;
        QByteArray data;
        TPictureFormat expected;
    } cases[] = {
        {"tiff little-endian", padded(QByteArray("II\x2A\x00", 4)), pfTiff},
        {"II with word 43", padded(QByteArray("II\x2B\x00", 4)), pfNone},
        {"bmp", padded("BM"), pfBMP},
        {"tiff big-endian", padded(QByteArray("MM\x00\x2A", 4)), pfTiff},
        {"MM with another word", padded(QByteArray("MM\x2A\x00", 4)), pfNone},
        {"jpeg", padded("\xFF\xD8\xFF\xDB"), pfJPG},
        {"png", png, pfPNG},
        {"placeable metafile", PlaceableMetafile(), pfMetaFile},
        {"enhanced metafile", emf, pfMetaFile},
        {"gif", padded("GIF89a"), pfGIF},
        {"icon directory", padded(QByteArray("\x00\x00\x01\x00", 4)), pfICO},
        {"other data with second word 1", padded(QByteArray("ab\x01\x00", 4)), pfICO},
        {"text", padded("<svg"), pfNone},
    };
    for (const Case& test : cases)
        EXPECT_EQ(DetectPictureFormat(test.data.constData(), test.data.size()), test.expected) << test.name;
}

// The same file is cut to two lengths on either side of the limit. At 40 bytes the signature is
// there but is not accepted; at 100 bytes the format is recognised although the image data may be
// cut off.
TEST(GDIPictureFormat, PngBelow44BytesIsNone)
{
    const QByteArray png = Encode(Quadrants(16), "PNG");
    // left(100) would return the whole array if the file were shorter, and the second load would
    // then not test a cut of 100 bytes.
    ASSERT_GE(png.size(), 100);
    TGDIPPicture picture;
    // The stream is a temporary that ends with this statement, so the picture must have taken its
    // bytes by the time the load returns.
    picture.LoadFromStream(*StreamOf(png.left(40)));
    EXPECT_EQ(picture.PictureFormat(), pfNone);
    picture.LoadFromStream(*StreamOf(png.left(100)));
    EXPECT_EQ(picture.PictureFormat(), pfPNG);
}

TEST(GDIPictureFormat, ImageFormatsOfGdiPlus)
{
    // The streams have names here and are declared before the images that read them, so they
    // outlive those images.
    auto png = StreamOf(Encode(Quadrants(4), "PNG"));
    TGPImage image(png.get());
    EXPECT_EQ(image.GetFormat(), ifPNG);
    auto bmp = StreamOf(Encode(Quadrants(4), "BMP"));
    TGPImage bitmapFile(bmp.get());
    EXPECT_EQ(bitmapFile.GetFormat(), ifBMP);
    // A bitmap made from a size has no file behind it and reports the memory format instead of
    // ifBMP.
    TGPBitmap memory(4, 4);
    EXPECT_EQ(memory.GetFormat(), ifMemoryBMP);
}

// ---- Loading ---------------------------------------------------------------------------------

TEST(GDIPictureLoad, RasterFormatsFromFilesAndStreams)
{
    QTemporaryDir dir;
    // Scaling the square to 12 x 8 makes width and height differ, so that swapping them would fail
    // the test.
    const QImage image = Quadrants(12).scaled(12, 8);
    struct Case {
        const char* name;
        QByteArray data;
        TPictureFormat format;
        int width;
        int height;
    } cases[] = {
        {"png", Encode(image, "PNG"), pfPNG, 12, 8},
        {"jpg", Encode(image, "JPG"), pfJPG, 12, 8},
        {"jpg without JFIF segment", JpegWithoutApplicationSegment(Encode(image, "JPG")), pfJPG, 12, 8},
        {"bmp", Encode(image, "BMP"), pfBMP, 12, 8},
        {"ico", Encode(Solid(16, 16, qRgb(1, 2, 3)), "ICO"), pfICO, 16, 16},
        {"gif", GifBuilder(1, 1).Comment("padding past forty-four bytes").Image(0, 0).Bytes(), pfGIF, 1, 1},
    };
    for (const Case& test : cases) {
        // Names the row in each failure message of this pass, as the checks below are the same for
        // all formats.
        SCOPED_TRACE(test.name);
        TGDIPPicture fromStream;
        fromStream.LoadFromStream(*StreamOf(test.data));
        EXPECT_FALSE(fromStream.HasSVG());
        EXPECT_FALSE(fromStream.Empty());
        EXPECT_EQ(fromStream.PictureFormat(), test.format);
        EXPECT_EQ(fromStream.Width(), test.width);
        EXPECT_EQ(fromStream.Height(), test.height);

        TGDIPPicture fromFile;
        // The file takes the row's name, which has no extension, so the picture has to be
        // recognised by its content.
        const QString path = WriteFile(dir.path(), QString::fromLatin1(test.name), test.data);
        fromFile.LoadFromFile(path);
        EXPECT_EQ(fromFile.GetFileName(), path);
        EXPECT_EQ(fromFile.Width(), test.width);
        EXPECT_EQ(fromFile.Height(), test.height);

        // The bytes are kept exactly as loaded.
        TMemoryStream saved;
        fromFile.SaveToStream(saved);
        EXPECT_EQ(saved.Bytes(), test.data);
    }
}

TEST(GDIPictureLoad, JpegWithoutJfifSegmentIsRasterData)
{
    const QByteArray jpeg = JpegWithoutApplicationSegment(Encode(Solid(10, 6, qRgb(0, 0, 255)), "JPG"));
    // Checks the helper's result: the start marker must be followed directly by the quantisation
    // table marker FF DB. With an application segment still in between, the rest would test an
    // ordinary JPEG.
    ASSERT_EQ(jpeg.left(4), QByteArray("\xFF\xD8\xFF\xDB", 4));
    TGDIPPicture picture;
    picture.LoadFromStream(*StreamOf(jpeg));
    EXPECT_FALSE(picture.HasSVG());
    EXPECT_EQ(picture.Width(), 10);
    auto target = Target(10, 6, qRgb(255, 255, 255));
    picture.Draw(target->Canvas(), Rect(0, 0, 10, 6));
    // JPEG is lossy, so the centre is compared with a tolerance.
    EXPECT_TRUE(Near(PixelAt(*target->Image(), 5, 3), QColor(0, 0, 255)));
}

// Just the classification and the stored bytes are checked here, not the size or the drawing of a
// metafile.
TEST(GDIPictureLoad, MetafileBytesAreKeptAsPictureData)
{
    const QByteArray wmf = PlaceableMetafile();
    TGDIPPicture picture;
    picture.LoadFromStream(*StreamOf(wmf));
    EXPECT_FALSE(picture.HasSVG());
    EXPECT_EQ(picture.PictureFormat(), pfMetaFile);
    TMemoryStream saved;
    picture.SaveToStream(saved);
    EXPECT_EQ(saved.Bytes(), wmf);
}

TEST(GDIPictureLoad, SvgTextIsKeptUnchanged)
{
    TGDIPPicture picture;
    picture.LoadFromStream(*StreamOf(SvgText));
    EXPECT_TRUE(picture.HasSVG());
    EXPECT_FALSE(picture.Empty());
    // SVG has no format value of its own, so pfNone does not mean that the picture is empty;
    // HasSVG and Empty tell the cases apart.
    EXPECT_EQ(picture.PictureFormat(), pfNone);
    TMemoryStream saved;
    picture.SaveToStream(saved);
    EXPECT_EQ(saved.Bytes(), SvgText);

    // Raster data loaded afterwards replaces the SVG.
    picture.LoadFromStream(*StreamOf(Encode(Quadrants(4), "PNG")));
    EXPECT_FALSE(picture.HasSVG());
    EXPECT_EQ(picture.Width(), 4);
}

TEST(GDIPictureLoad, FourZeroBytesAndIconHeaderAreRasterData)
{
    // The second array is an icon header that announces one image and ends before its directory
    // entry. Both begin with zero bytes, so both state their length.
    for (const QByteArray& data : {QByteArray(8, '\0'), QByteArray("\x00\x00\x01\x00\x01\x00", 6)}) {
        TGDIPPicture picture;
        picture.LoadFromStream(*StreamOf(data));
        TMemoryStream saved;
        picture.SaveToStream(saved);
        EXPECT_EQ(saved.Bytes(), data);
        // GDI+ cannot decode them: no size, nothing drawn, nothing raised.
        EXPECT_EQ(picture.Width(), 0);
        // The odd grey differs from black and white, so a stray fill in either colour would be
        // noticed.
        auto target = Target(4, 4, qRgb(9, 9, 9));
        picture.Draw(target->Canvas(), Rect(0, 0, 4, 4));
        EXPECT_EQ(target->Image()->pixel(1, 1), qRgb(9, 9, 9));
    }
}

// Loading from a file raises clear first and change second, the reverse of what Assign(nullptr)
// does.
TEST(GDIPictureLoad, LoadFromFileRaisesClearThenChange)
{
    QTemporaryDir dir;
    RecordedPicture recorded;
    recorded.Picture.LoadFromFile(WriteFile(dir.path(), "a.png", Encode(Quadrants(4), "PNG")));
    EXPECT_EQ(recorded.Events, QStringList({"clear", "change"}));
}

TEST(GDIPictureLoad, MissingFileLeavesThePictureEmpty)
{
    RecordedPicture recorded;
    // The picture is filled first, so that being empty at the end is the effect of the failed load
    // and not the starting state.
    recorded.Picture.LoadFromStream(*StreamOf(Encode(Quadrants(4), "PNG")));
    recorded.Events.clear();
    QTemporaryDir dir;
    recorded.Picture.LoadFromFile(dir.filePath("missing.png"));
    EXPECT_TRUE(recorded.Picture.Empty());
    // The old content is gone without either event, so a listener is not told of it.
    EXPECT_TRUE(recorded.Events.isEmpty());
}

TEST(GDIPictureLoad, ReadDataLeavesSizesUntilGetImageSizes)
{
    RecordedPicture recorded;
    // Reading is split in two: ReadData stores the bytes and raises nothing, and the width stays 0
    // until GetImageSizes works it out.
    recorded.Picture.ReadData(*StreamOf(Encode(Quadrants(6), "PNG")));
    EXPECT_FALSE(recorded.Picture.Empty());
    EXPECT_EQ(recorded.Picture.Width(), 0);
    EXPECT_TRUE(recorded.Events.isEmpty());
    EXPECT_TRUE(recorded.Picture.GetImageSizes());
    EXPECT_EQ(recorded.Picture.Width(), 6);
    EXPECT_EQ(recorded.Picture.Height(), 6);

    // WriteData gives the bytes back unchanged; an empty picture has no size to query.
    TMemoryStream written;
    recorded.Picture.WriteData(written);
    // Encoding the same image again serves as the expected value, which relies on the encoder
    // giving equal bytes for equal input.
    EXPECT_EQ(written.Bytes(), Encode(Quadrants(6), "PNG"));
    TGDIPPicture empty;
    EXPECT_FALSE(empty.GetImageSizes());
}

TEST(GDIPictureLoad, UrlPrefixesInAnyCase)
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir.path(), "u.png", Encode(Quadrants(8), "PNG"));
    TGDIPPicture picture;
    picture.LoadFromURL("file://" + path);
    EXPECT_EQ(picture.Width(), 8);

    TGDIPPicture other;
    // An http address, a file URL without a path and an unknown resource name are passed over
    // silently: an exception from one of them would fail the test.
    other.LoadFromURL("http://localhost/u.png");
    other.LoadFromURL("FILE://");
    other.LoadFromURL("res://NoSuchResource");
    EXPECT_TRUE(other.Empty());
    // Asking for a missing resource by number does raise an error, unlike the res URL above.
    EXPECT_THROW(other.LoadFromResourceID(0, 4711), EResNotFound);
}

// ---- Assignment -------------------------------------------------------------------------------

TEST(GDIPictureAssign, NilRaisesChangeThenClear)
{
    RecordedPicture recorded;
    recorded.Picture.LoadFromStream(*StreamOf(Encode(Quadrants(4), "PNG")));
    recorded.Events.clear();
    recorded.Picture.Assign(nullptr);
    EXPECT_EQ(recorded.Events, QStringList({"change", "clear"}));
    EXPECT_TRUE(recorded.Picture.Empty());
    TMemoryStream saved;
    recorded.Picture.SaveToStream(saved);
    // An empty picture writes no bytes at all, not even a header.
    EXPECT_EQ(saved.Size(), 0);
}

TEST(GDIPictureAssign, PictureWithoutGraphicCountsAsNil)
{
    RecordedPicture recorded;
    // Starting from SVG rather than raster data shows that the assignment drops the SVG text too.
    recorded.Picture.LoadFromStream(*StreamOf(SvgText));
    recorded.Events.clear();
    TPicture nothing;
    recorded.Picture.Assign(&nothing);
    EXPECT_EQ(recorded.Events, QStringList({"change", "clear"}));
    EXPECT_TRUE(recorded.Picture.Empty());
    EXPECT_FALSE(recorded.Picture.HasSVG());
}

TEST(GDIPictureAssign, CopiesPicturesBitmapsAndGraphics)
{
    TGDIPPicture source;
    source.LoadFromStream(*StreamOf(Encode(Quadrants(6), "PNG")));

    // Another GDI+ picture: its bytes, independent of the source afterwards.
    RecordedPicture copy;
    // The target starts with SVG, so the assignment has to replace it and not just add raster data
    // beside it.
    copy.Picture.LoadFromStream(*StreamOf(SvgText));
    copy.Events.clear();
    copy.Picture.Assign(&source);
    // Replacing the content by assignment raises change alone, whereas loading a file also raises
    // clear.
    EXPECT_EQ(copy.Events, QStringList({"change"}));
    EXPECT_FALSE(copy.Picture.HasSVG());
    EXPECT_EQ(copy.Picture.Width(), 6);
    // Emptying the source would show in the copy if the two shared their data.
    source.Assign(nullptr);
    EXPECT_EQ(copy.Picture.Width(), 6);
    EXPECT_FALSE(copy.Picture.Empty());

    // A bitmap: the BMP it saves.
    TBitmap bitmap;
    bitmap.SetSize(5, 3);
    TGDIPPicture fromBitmap;
    fromBitmap.Assign(&bitmap);
    EXPECT_EQ(fromBitmap.PictureFormat(), pfBMP);
    EXPECT_EQ(fromBitmap.Width(), 5);
    EXPECT_EQ(fromBitmap.Height(), 3);

    // A TPicture holding a graphic: the graphic's bytes; SVG stays SVG.
    TPicture holder;
    TVodSVGBitmap svg;
    svg.LoadFromStream(*StreamOf(SvgText));
    holder.SetGraphic(&svg);
    TGDIPPicture fromPicture;
    fromPicture.Assign(&holder);
    EXPECT_TRUE(fromPicture.HasSVG());
    TMemoryStream saved;
    fromPicture.SaveToStream(saved);
    EXPECT_EQ(saved.Bytes(), SvgText);

    // Any other object: nothing copied, nothing raised.
    TGDIPPicture untouched;
    TFont font;
    EXPECT_NO_THROW(untouched.Assign(&font));
}

// ---- Drawing ----------------------------------------------------------------------------------

TEST(GDIPictureDraw, DrawsScaledIntoTheRectangle)
{
    // Bilinear scaling blends neighbouring pixels, so the checks keep away from the
    // quadrants' borders.
    TGDIPPicture picture;
    picture.LoadFromStream(*StreamOf(Encode(Quadrants(10), "PNG")));
    auto target = Target(30, 30, qRgb(255, 255, 255));
    // The 10 x 10 image is doubled to cover 5 to 25, so the quadrants meet at 15. Pixel 9 comes
    // from source column (9 - 5) / 2 = 2 and pixel 20 from about 7, both well inside a quadrant.
    picture.Draw(target->Canvas(), Rect(5, 5, 25, 25));
    const QImage& pixels = *target->Image();
    EXPECT_TRUE(Near(PixelAt(pixels, 9, 9), QColor(255, 0, 0)));
    EXPECT_TRUE(Near(PixelAt(pixels, 20, 9), QColor(0, 255, 0)));
    EXPECT_TRUE(Near(PixelAt(pixels, 9, 20), QColor(0, 0, 255)));
    EXPECT_TRUE(Near(PixelAt(pixels, 20, 20), QColor(255, 255, 0)));
    // Well outside the rectangle nothing changes.
    EXPECT_EQ(pixels.pixel(2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(pixels.pixel(27, 27), qRgb(255, 255, 255));
}

TEST(GDIPictureDraw, DrawImageRectAndDrawImageOnGraphics)
{
    TGDIPPicture picture;
    picture.LoadFromStream(*StreamOf(Encode(Solid(4, 4, qRgb(0, 0, 255)), "PNG")));
    auto target = Target(20, 20, qRgb(255, 255, 255));
    {
        // The inner block ends the graphics object before the pixels are read.
        TGPGraphics graphics(target->Canvas()->Handle());
        // The last two numbers are width and height, so this covers 10 to 17 on both axes.
        // DrawImage below takes the image's own size and covers 0 to 3, which leaves (6, 6)
        // between them white.
        picture.DrawImageRect(&graphics, 10, 10, 8, 8);
        picture.DrawImage(&graphics, 0, 0);
    }
    const QImage& pixels = *target->Image();
    EXPECT_TRUE(Near(PixelAt(pixels, 14, 14), QColor(0, 0, 255)));
    EXPECT_TRUE(Near(PixelAt(pixels, 2, 2), QColor(0, 0, 255)));
    EXPECT_EQ(pixels.pixel(6, 6), qRgb(255, 255, 255));
}

TEST(GDIPictureDraw, BitmapDrawnWithBottomLeftColourTransparent)
{
    QImage image = Solid(8, 8, qRgb(255, 0, 0));
    for (int x = 0; x < 8; ++x)
        for (int y = 4; y < 8; ++y)
            image.setPixel(x, y, qRgb(255, 255, 255)); // the bottom half white, bottom-left included
    // RGB32 carries no alpha, so any transparency in the drawing must come from the colour of the
    // bottom-left pixel.
    const QByteArray bmp = Encode(image.convertToFormat(QImage::Format_RGB32), "BMP");

    TGDIPPicture picture;
    picture.LoadFromStream(*StreamOf(bmp));
    auto transparent = Target(8, 8, qRgb(0, 255, 0));
    // Transparency is on without being asked for. The white lower half is left out and the green
    // target shows through at (3, 6), while the red half is drawn.
    picture.Draw(transparent->Canvas(), Rect(0, 0, 8, 8));
    EXPECT_EQ(transparent->Image()->pixel(3, 1), qRgb(255, 0, 0));
    EXPECT_EQ(transparent->Image()->pixel(3, 6), qRgb(0, 255, 0));

    // The same loaded picture is drawn again, so the setting takes effect at drawing time and
    // needs no new load.
    picture.SetTransparentBitmap(false);
    auto opaque = Target(8, 8, qRgb(0, 255, 0));
    picture.Draw(opaque->Canvas(), Rect(0, 0, 8, 8));
    EXPECT_TRUE(Near(PixelAt(*opaque->Image(), 3, 1), QColor(255, 0, 0)));
    EXPECT_TRUE(Near(PixelAt(*opaque->Image(), 3, 6), QColor(255, 255, 255)));
}

TEST(GDIPictureDraw, AngleRotatesAboutTheImageCentre)
{
    QImage image(20, 10, QImage::Format_ARGB32);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 10; ++y)
            image.setPixel(x, y, x < 10 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    TGDIPPicture picture;
    picture.LoadFromStream(*StreamOf(Encode(image, "PNG")));
    // Half a turn maps the 20 x 10 image onto its own rectangle, and (x, y) shows source pixel (19
    // - x, 9 - y): (4, 5) takes (15, 4), which is blue. Turning about a corner instead would move
    // the image out of the target.
    picture.SetAngle(180);
    auto target = Target(20, 10, qRgb(255, 255, 255));
    picture.Draw(target->Canvas(), Rect(0, 0, 20, 10));
    EXPECT_TRUE(Near(PixelAt(*target->Image(), 4, 5), QColor(0, 0, 255)));
    EXPECT_TRUE(Near(PixelAt(*target->Image(), 15, 5), QColor(255, 0, 0)));
}

TEST(GDIPictureDraw, SvgDrawsThroughTheSvgEngine)
{
    TGDIPPicture picture;
    picture.LoadFromStream(*StreamOf(SvgText));
    // Runs once through the canvas and once through a graphics object, as both entry points have
    // to handle SVG. The flag in the failure message tells which one failed.
    for (bool throughGraphics : {false, true}) {
        auto target = Target(20, 20, qRgb(1, 2, 3));
        if (throughGraphics) {
            TGPGraphics graphics(target->Canvas()->Handle());
            picture.DrawImageRect(&graphics, 0, 0, 10, 10);
        } else {
            picture.Draw(target->Canvas(), Rect(0, 0, 10, 10));
        }
        // The red square of the 24 x 24 view fills the middle of the rectangle; nothing
        // lands outside it.
        EXPECT_TRUE(Near(PixelAt(*target->Image(), 5, 5), QColor(255, 0, 0))) << throughGraphics;
        EXPECT_EQ(target->Image()->pixel(15, 15), qRgb(1, 2, 3)) << throughGraphics;
    }
}
