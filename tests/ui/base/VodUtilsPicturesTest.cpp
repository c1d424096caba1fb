// Pictures as hex text, pictures to JPEG, font sizes in pixels, and picture properties through
// the JSON persistence (each picture class saves its own file format as hex text).
#include "ui/base/VodUtils.h"

#include "PictureTestSupport.h"
#include "platform/core/Properties.h"
#include "platform/gdi/Graphics.h"
#include "platform/rtl/Classes.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodTypes.h"
#include "ui/base/VodTypes_JSON.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>

using namespace PictureTest;

namespace {

// Upper case, because the texts are compared with what SaveBitmapToHexStr and the JSON writer
// produce.
QString Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// A 3 x 2 BMP file: red, green, blue on the top row, white below.
QByteArray SmallBmp()
{
    // The file is written by TBitmap itself, so loading and saving it again can be compared byte
    // for byte.
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(3, 2);
    QImage* image = bitmap.Image();
    image->setPixel(0, 0, qRgb(255, 0, 0));
    image->setPixel(1, 0, qRgb(0, 255, 0));
    image->setPixel(2, 0, qRgb(0, 0, 255));
    for (int x = 0; x < 3; ++x)
        image->setPixel(x, 1, qRgb(255, 255, 255));
    TMemoryStream stream;
    bitmap.SaveToStream(stream);
    return stream.Bytes();
}

// This overload saves the graphic a picture holds, and the next one saves a graphic directly, so
// the tests can compare files without caring which of the two they have.
QByteArray SavedBytes(TPicture& picture)
{
    TMemoryStream stream;
    picture.SaveToStream(stream);
    return stream.Bytes();
}

QByteArray SavedBytes(TGraphic& graphic)
{
    TMemoryStream stream;
    graphic.SaveToStream(stream);
    return stream.Bytes();
}

QImage DecodedJpeg(TMemoryStream* stream)
{
    QImage image;
    // The format is named, so other data is not taken for a success. A failed load leaves a null
    // image, which the size check in the caller then reports.
    image.loadFromData(stream->Bytes(), "JPG");
    return image;
}

} // namespace

TEST(VodUtilsPictures, SaveToHexIsTheGraphicsFileInUpperCaseHex)
{
    TPicture empty;
    EXPECT_EQ(TVodUtils::SaveBitmapToHexStr(&empty), QString());
    EXPECT_EQ(TVodUtils::SaveBitmapToHexStr(nullptr), QString());

    TPicture emptyBitmap;
    // Asking for the bitmap makes the picture hold one, so this case differs from the empty
    // picture above: a graphic is there, but it has no pixels. Both give an empty text.
    emptyBitmap.Bitmap(); // a bitmap of 0 x 0
    EXPECT_EQ(TVodUtils::SaveBitmapToHexStr(&emptyBitmap), QString());

    const QByteArray bmp = SmallBmp();
    TPicture picture;
    TVodUtils::LoadBitmapFromHexStr(Hex(bmp), &picture);
    EXPECT_EQ(TVodUtils::SaveBitmapToHexStr(&picture), Hex(bmp));
}

TEST(VodUtilsPictures, LoadFromHexPicksTheClassByTheData)
{
    const QByteArray bmp = SmallBmp();
    TPicture fromBmp;
    // Lower-case digits are read as well, although saving writes upper case.
    TVodUtils::LoadBitmapFromHexStr(Hex(bmp).toLower(), &fromBmp);
    ASSERT_NE(dynamic_cast<TBitmap*>(fromBmp.Graphic()), nullptr);
    EXPECT_EQ(fromBmp.Width(), 3);
    EXPECT_EQ(fromBmp.Height(), 2);
    // The tolerance is zero because a BMP loses nothing.
    EXPECT_TRUE(Near(PixelAt(*fromBmp.Bitmap()->Image(), 2, 0), QColor(0, 0, 255), 0));

    const QByteArray png = Encode(Solid(5, 4, qRgb(10, 200, 30)), "PNG");
    TPicture fromPng;
    TVodUtils::LoadBitmapFromHexStr(Hex(png), &fromPng);
    ASSERT_NE(fromPng.Graphic(), nullptr);
    EXPECT_EQ(fromPng.Width(), 5);
    EXPECT_EQ(fromPng.Height(), 4);
    // Encoding the pixels again could give other bytes for the same image, so equality means that
    // the loaded file itself is kept.
    EXPECT_EQ(SavedBytes(fromPng), png) << "the PNG file is kept as it was";
}

TEST(VodUtilsPictures, LoadFromHexLeavesThePictureForDataItCannotTake)
{
    const QByteArray bmp = SmallBmp();
    struct Case {
        const char* what;
        QByteArray data;
    };
    // These are raw bytes that Hex turns into valid digits below, so the text can be converted and
    // it is the content that is not accepted. Empty data is among them: loading an empty text does
    // not clear a picture.
    const Case cases[] = {
        {"a data URL", QByteArray("data:image/png;base64,iVBORw0KGgo=")},
        {"no known signature", QByteArray("\x01\x02\x03\x04\x05\x06", 6)},
        {"nothing", QByteArray()},
    };
    for (const Case& c : cases) {
        TPicture picture;
        // A good picture is loaded first. If the second load cleared it or stopped halfway, the
        // saved bytes would no longer equal the BMP.
        TVodUtils::LoadBitmapFromHexStr(Hex(bmp), &picture);
        TVodUtils::LoadBitmapFromHexStr(Hex(c.data), &picture);
        EXPECT_EQ(SavedBytes(picture), bmp) << c.what;
    }
    TPicture picture;
    TVodUtils::LoadBitmapFromHexStr(Hex(bmp) + "4", &picture);
    EXPECT_EQ(SavedBytes(picture), bmp) << "a lone last character is ignored";
}

TEST(VodUtilsPictures, CreateFromHexGivesAnOwnedPicture)
{
    const QByteArray png = Encode(Solid(2, 7, qRgb(0, 0, 0)), "PNG");
    // The caller owns the result, so it goes straight into a unique_ptr.
    std::unique_ptr<TVodBitmap> bitmap(TVodUtils::CreateBitmapFromHexStr(Hex(png)));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 2);
    EXPECT_EQ(bitmap->Height(), 7);

    // An empty text still gives an object, not null. Callers have to look at Graphic() to learn
    // whether there is a picture in it.
    std::unique_ptr<TVodBitmap> empty(TVodUtils::CreateBitmapFromHexStr(QString()));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Graphic(), nullptr);
}

TEST(VodUtilsPictures, JpegIsCopiedAsItIs)
{
    const QByteArray jpeg = Encode(Solid(8, 8, qRgb(200, 100, 50)), "JPG");
    TPicture picture;
    TVodUtils::LoadBitmapFromHexStr(Hex(jpeg), &picture);
    // A quality of 0.5 would change the bytes if the picture were encoded again, so equal bytes
    // show that neither the quality nor the background is applied to a JPEG. The stream comes back
    // at position 0, ready to be read.
    std::unique_ptr<TMemoryStream> stream(TVodUtils::ConvertBitmapToJPEGStream(&picture, 0.5f, clNone));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Bytes(), jpeg);
    EXPECT_EQ(stream->Position(), 0);
}

TEST(VodUtilsPictures, OtherFormatsAreDrawnOnTheBackgroundAndEncoded)
{
    // Left half transparent, right half opaque blue.
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before half of it is painted. qRgb sets
    // full alpha, which makes the right half opaque.
    image.fill(Qt::transparent);
    for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 16; ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    TPicture picture;
    TVodUtils::LoadBitmapFromHexStr(Hex(Encode(image, "PNG")), &picture);

    struct Case {
        TColor background;
        QColor expected;
    };
    // The background shows through the transparent half. Both clNone and -1 stand for no colour
    // here and give white.
    const Case cases[] = {
        {TColor(0x0000FF), QColor(255, 0, 0)}, // TColor is BGR: $0000FF is red
        {clNone, QColor(255, 255, 255)},
        {TColor(-1), QColor(255, 255, 255)},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TMemoryStream> stream(TVodUtils::ConvertBitmapToJPEGStream(&picture, 0.9f, c.background));
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(stream->Bytes().startsWith("\xFF\xD8\xFF"));
        const QImage decoded = DecodedJpeg(stream.get());
        ASSERT_EQ(decoded.size(), QSize(16, 16));
        // Both samples lie well away from the edge at x = 8, where JPEG mixes the colours, and the
        // tolerance of 32 covers the rest of the loss. The opaque half must stay blue whatever the
        // background is.
        EXPECT_TRUE(Near(PixelAt(decoded, 2, 8), c.expected, 32)) << std::hex << c.background;
        EXPECT_TRUE(Near(PixelAt(decoded, 13, 8), QColor(0, 0, 255), 32));
    }

    // A BMP converts as well; a lower quality gives a smaller file for a detailed picture.
    QImage noisy(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            noisy.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) * 4 % 256));
    // The pattern changes from pixel to pixel: (0, 0) is black and (1, 1) has red 48, green 1 and
    // blue 0. A plain area would compress to nearly the same size at either quality. The sizes are
    // compared with each other because exact ones depend on the encoder.
    TPicture bmp;
    TVodUtils::LoadBitmapFromHexStr(Hex(Encode(noisy, "BMP")), &bmp);
    std::unique_ptr<TMemoryStream> low(TVodUtils::ConvertBitmapToJPEGStream(&bmp, 0.1f, clNone));
    std::unique_ptr<TMemoryStream> high(TVodUtils::ConvertBitmapToJPEGStream(&bmp, 0.95f, clNone));
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);
    EXPECT_LT(low->Size(), high->Size());
}

TEST(VodUtilsPictures, NoJpegForAnEmptyOrUnknownPicture)
{
    TPicture empty;
    // Null, not an empty stream, says that there is nothing to convert, so callers must check
    // before they use the result.
    EXPECT_EQ(TVodUtils::ConvertBitmapToJPEGStream(&empty, 0.8f, clNone), nullptr);
    EXPECT_EQ(TVodUtils::ConvertBitmapToJPEGStream(nullptr, 0.8f, clNone), nullptr);
}

TEST(VodUtilsPictures, FontSizeFromPixels)
{
    struct Case {
        float pixels;
        int points;
    };
    // Points are pixels times 72 / 96: 16 gives 12, and 13.3333 gives 9.99998, which rounds to 10.
    // Halves go to the even neighbour, so 4.5 becomes 4 while 7.5 becomes 8; rounding them up
    // would give 5 for six pixels.
    const Case cases[] = {
        {16, 12}, {0, 0}, {13.3333f, 10}, {2, 2} /* 1.5 */, {6, 4} /* 4.5 ties to even */, {10, 8} /* 7.5 */,
    };
    for (const Case& c : cases) {
        TFont font;
        TVodUtils::SetFontSize(&font, c.pixels);
        EXPECT_EQ(font.Size(), c.points) << c.pixels;
    }
}

// ---- Picture properties through the JSON persistence -------------------------------------

namespace {

class TPictureHolder : public TPersistent {
    WL_CLASS(TPictureHolder, TPersistent)
public:
    // The pictures are members by value, so the holder owns them and the property getters hand out
    // pointers into it.
    TPicture Picture;
    TBitmap Bitmap;
    TVodBitmap VodBitmap;
    TGDIPPicture GDIPPicture;
};

void RegisterPictureHolder()
{
    // The getters receive a const holder but must return a pointer that can be changed, hence the
    // casts. The setters copy the content with Assign and do not keep the pointer, so the holder's
    // own objects stay in place. Both persistence tests call this function, so either can run
    // alone.
    RegisterClass<TPictureHolder, TPersistent>()
        .Persistent()
        .Object("Picture", "TPicture", [](const TPictureHolder* h) { return const_cast<TPicture*>(&h->Picture); },
                [](TPictureHolder* h, TPicture* v) { h->Picture.Assign(v); })
        .Object("Bitmap", "TBitmap", [](const TPictureHolder* h) { return const_cast<TBitmap*>(&h->Bitmap); },
                [](TPictureHolder* h, TBitmap* v) { h->Bitmap.Assign(v); })
        .Object("VodBitmap", "TVodBitmap",
                [](const TPictureHolder* h) { return const_cast<TVodBitmap*>(&h->VodBitmap); },
                [](TPictureHolder* h, TVodBitmap* v) { h->VodBitmap.Assign(v); })
        .Object("GDIPPicture", "TGDIPPicture",
                [](const TPictureHolder* h) { return const_cast<TGDIPPicture*>(&h->GDIPPicture); },
                [](TPictureHolder* h, TGDIPPicture* v) { h->GDIPPicture.Assign(v); });
}

} // namespace

TEST(PicturePersistence, EveryPictureClassRoundTripsItsFile)
{
    // Must come before ObjectToJSON, which finds the properties through the registration.
    RegisterPictureHolder();
    const QByteArray png = Encode(Solid(6, 3, qRgb(250, 120, 0)), "PNG");
    const QByteArray bmp = SmallBmp();

    TPictureHolder original;
    TVodUtils::LoadBitmapFromHexStr(Hex(png), &original.Picture);
    {
        // TBitmap and TGDIPPicture are filled from a stream, while the two others take the hex
        // text. The position goes back to 0 because writing leaves it at the end.
        TMemoryStream stream;
        stream.WriteBuffer(bmp);
        stream.SetPosition(0);
        original.Bitmap.LoadFromStream(stream);
    }
    TVodUtils::LoadBitmapFromHexStr(Hex(bmp), &original.VodBitmap);
    {
        TMemoryStream stream;
        stream.WriteBuffer(png);
        stream.SetPosition(0);
        original.GDIPPicture.LoadFromStream(stream);
    }

    const QString json = ObjectToJSON(&original);
    // Searches for the exact text "Name":"HEX", so this also fixes the form of the JSON: no space
    // after the colon, and upper-case digits.
    for (const auto& [name, data] : {std::pair{"Picture", png}, std::pair{"Bitmap", bmp}, std::pair{"VodBitmap", bmp},
                                     std::pair{"GDIPPicture", png}})
        EXPECT_NE(json.indexOf(QStringLiteral("\"%1\":\"%2\"").arg(QLatin1String(name), Hex(data))), -1)
            << name << " in " << json.toStdString();

    TPictureHolder loaded;
    ObjectFromJSON(&loaded, json);
    EXPECT_EQ(SavedBytes(loaded.Picture), png);
    EXPECT_EQ(loaded.Picture.Width(), 6);
    EXPECT_EQ(SavedBytes(loaded.Bitmap), bmp);
    // Column 1 of the top row is the green pixel of SmallBmp, so the pixels are decoded as well
    // and not just the file kept.
    EXPECT_TRUE(Near(PixelAt(*loaded.Bitmap.Image(), 1, 0), QColor(0, 255, 0), 0));
    EXPECT_EQ(SavedBytes(loaded.VodBitmap), bmp);
    EXPECT_EQ(SavedBytes(loaded.GDIPPicture), png);
    // Saving the loaded object again must give the same text, which covers the four properties at
    // once.
    EXPECT_EQ(ObjectToJSON(&loaded), json);
}

TEST(PicturePersistence, EmptyPicturesSaveAsEmptyTextAndLeaveTheTargetOnLoad)
{
    RegisterPictureHolder();
    TPictureHolder empty;
    const QString json = ObjectToJSON(&empty);
    // An empty picture is still written, as a property with an empty text, not left out.
    for (const char* name : {"Picture", "Bitmap", "VodBitmap", "GDIPPicture"})
        EXPECT_NE(json.indexOf(QStringLiteral("\"%1\":\"\"").arg(QLatin1String(name))), -1)
            << name << " in " << json.toStdString();

    const QByteArray bmp = SmallBmp();
    TPictureHolder target;
    // The target already has a picture when the empty text arrives, and it keeps it. Loading a
    // saved empty object into one that is in use therefore does not clear its pictures.
    TVodUtils::LoadBitmapFromHexStr(Hex(bmp), &target.Picture);
    ObjectFromJSON(&target, json);
    EXPECT_EQ(SavedBytes(target.Picture), bmp);
}
