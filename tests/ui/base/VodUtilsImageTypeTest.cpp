// Picture-format sniffing: GetImageType on streams and FindGraphicClass on buffers.
#include <gtest/gtest.h>

#include "ui/base/VodUtils.h"

#include <vector>

namespace {

// Lives in an unnamed namespace, so a helper of the same name in another source file of the test
// program does not clash with it.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(char(value));
    return bytes;
}

// Header bytes of each kind of picture file, followed by a few bytes of body.
const QByteArray Png = Bytes({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D});
const QByteArray PlaceableWmf = Bytes({0xD7, 0xCD, 0xC6, 0x9A, 0x00, 0x00});
const QByteArray IconHeader = Bytes({0x00, 0x00, 0x01, 0x00, 0x01, 0x00});

// An enhanced metafile header: record type 1 and " EMF" at offset 40.
QByteArray Emf(int size = 48)
{
    QByteArray bytes(size, '\0');
    bytes[0] = 1;
    // The signature takes bytes 40 to 43, so 44 is the smallest size that holds it. A shorter
    // array is left without it, because replace would make the array grow and a header of 43 bytes
    // could not be tested.
    if (size >= 44)
        bytes.replace(40, 4, " EMF");
    return bytes;
}

QString ImageTypeOf(const QByteArray& data)
{
    TMemoryStream stream;
    stream.WriteBuffer(data);
    // Writing leaves the position at the end, where GetImageType would find no bytes to read.
    stream.SetPosition(0);
    return TVodUtils::GetImageType(&stream);
}

TEST(VodUtilsImageType, SignatureTable)
{
    // The misses differ: four zero bytes give ".empty", the icon header gives ".unknown", and
    // other data gives an empty text. "GIF" is one byte short of the four that are looked at. The
    // JPEG rows vary in the fourth byte, which does not matter, but the third must be FF.
    const struct {
        QByteArray Data;
        const char* Type;
    } cases[] = {
        {"GIF89a", ".gif"},
        {Bytes({0x42, 0x4D, 0x36, 0x00}), ".bmp"},
        {Png, ".png"},
        {Bytes({0x49, 0x49, 0x2A, 0x00}), ".tiff"},
        {Bytes({0x4D, 0x4D, 0x00, 0x2A}), ".tiff"},  // big-endian TIFF as files write it
        {Bytes({0x4D, 0x4D, 0x2A, 0x00}), ".tiff"},
        {Bytes({0xFF, 0xD8, 0xFF, 0xE0}), ".jpg"},   // JFIF
        {Bytes({0xFF, 0xD8, 0xFF, 0xE1}), ".jpg"},   // Exif
        {Bytes({0xFF, 0xD8, 0xFF, 0xDB}), ".jpg"},   // raw quantisation table first
        {Bytes({0xFF, 0xD8, 0xFF, 0xEE}), ".jpg"},   // Adobe
        {Bytes({0xFF, 0xD8, 0x00, 0x00}), ""},
        {IconHeader, ".unknown"},
        {Bytes({0x00, 0x00, 0x00, 0x00}), ".empty"},
        // Everything else is offered to the SVG reader.
        {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", ""},
        {"<?xml version=\"1.0\"?>", ""},
        {PlaceableWmf, ""},
        {Emf(), ""},
        {"GIF", ""},
        {"", ""},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(ImageTypeOf(entry.Data), QString(entry.Type)) << entry.Data.toHex().toStdString();
}

TEST(VodUtilsImageType, ReadsAtThePositionAndPutsItBack)
{
    TMemoryStream stream;
    stream.WriteBuffer(QByteArray("xxGIF89a"));
    // Read from the start, the data would begin with "xxGI" and match nothing, so the right answer
    // proves that the position is respected.
    stream.SetPosition(2);
    EXPECT_EQ(TVodUtils::GetImageType(&stream), ".gif");
    EXPECT_EQ(stream.Position(), 2);

    stream.SetPosition(5);
    EXPECT_EQ(TVodUtils::GetImageType(&stream), "") << "only three bytes left";
    EXPECT_EQ(stream.Position(), 5);
}

// A stream whose read fails after it has moved the position.
class FailingStream : public TMemoryStream {
public:
    qint64 Read(void* buffer, qint64 count) override
    {
        // Half of the request is read first, so the position has really moved when the exception
        // comes. GetImageType must then restore it on the way out.
        TMemoryStream::Read(buffer, count / 2);
        throw EReadError(QStringLiteral("Stream read error"));
    }
};

TEST(VodUtilsImageType, PositionComesBackWhenTheReadFails)
{
    FailingStream stream;
    stream.WriteBuffer(QByteArray("GIF89a"));
    // Not zero, so that merely going back to the start would not pass for restoring the position.
    stream.SetPosition(1);
    EXPECT_THROW(TVodUtils::GetImageType(&stream), EReadError);
    EXPECT_EQ(stream.Position(), 1);
}

QString GraphicClassOf(const QByteArray& data)
{
    // An exact-size copy, so a read past the data would leave the buffer.
    std::vector<unsigned char> buffer(data.begin(), data.end());
    // A leftover value shows whether FindGraphicClass clears the text when it finds nothing. The
    // result must be true exactly when the text is not empty.
    QString graphicClass = QStringLiteral("stale");
    const bool found = TVodUtils::FindGraphicClass(buffer.data(), qint64(buffer.size()), graphicClass);
    EXPECT_EQ(found, !graphicClass.isEmpty()) << data.toHex().toStdString();
    return graphicClass;
}

TEST(VodUtilsGraphicClass, FirstTwoBytesDecideFirst)
{
    // The rules are not those of GetImageType: 4D 4D 2A 00 is refused here, while three bytes of
    // "GIF" are enough and an icon gets its class. The short rows pin the lengths: seven bytes of
    // a PNG are too few, and so are 43 of an enhanced metafile.
    const struct {
        QByteArray Data;
        const char* Class;
    } cases[] = {
        {Bytes({0x49, 0x49, 0x2A, 0x00}), "TWICImage"},
        {Bytes({0x49, 0x49, 0x2B, 0x00}), ""},
        {Bytes({0x49, 0x49, 0x01, 0x00}), ""},  // "II" decides: no icon test afterwards
        {Bytes({0x4D, 0x4D, 0x00, 0x2A}), "TWICImage"},
        {Bytes({0x4D, 0x4D, 0x2A, 0x00}), ""},
        {"BM", "TBitmap"},
        {Bytes({0xFF, 0xD8}), "TJPEGImage"},
        {Png, "TPngImage"},
        {Png.left(7), ""},
        {PlaceableWmf, "TMetafile"},
        {Emf(), "TMetafile"},
        {Emf(44), "TMetafile"},
        {Emf(43), ""},
        {"GIF89a", "TGIFImage"},
        {"GIF", "TGIFImage"},
        {IconHeader, "TIcon"},
        {"<svg/>", ""},
        {"B", ""},
        {"II", ""},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(GraphicClassOf(entry.Data), QString(entry.Class)) << entry.Data.toHex().toStdString();
}

TEST(VodUtilsGraphicClass, EmptyBufferFindsNothing)
{
    QString graphicClass = QStringLiteral("stale");
    // The length counts, not the content: "BM" would be a bitmap, but none of it may be read. The
    // second call passes a null pointer with a length of 10, which must be refused before a byte
    // is touched.
    EXPECT_FALSE(TVodUtils::FindGraphicClass("BM", 0, graphicClass));
    EXPECT_TRUE(graphicClass.isEmpty());
    EXPECT_FALSE(TVodUtils::FindGraphicClass(nullptr, 10, graphicClass));
}

} // namespace
