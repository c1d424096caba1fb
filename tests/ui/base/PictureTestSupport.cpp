/*
 * Starts the GDI+ and picture runtime once for a whole test run and makes the image bytes that
 * picture tests load. An environment object registered during static initialisation brings the
 * layers up before the first test and takes them down after the last. The helpers encode Qt
 * images, wrap bytes in a stream or a file, and assemble GIF and metafile bytes by hand, with
 * multi-byte fields going through one little-endian word writer. Failures of the helpers are
 * reported as non-fatal test failures, so the caller still gets a return value.
 */
#include "PictureTestSupport.h"

#include "platform/gdi/GdiStartup.h"
#include "platform/gdiplus/GdiPlusStartup.h"
#include "platform/rtl/Classes.h"
#include "ui/base/PictureRegistration.h"
#include "ui/base/VodGDIP.h"
#include "ui/base/VodGraphicsTypes.h"
#include "ui/base/VodTypes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// GDI+ and the picture classes, started as the program starts them.
class PictureEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The platform layers come up before the parts built on them; TearDown finalizes in the
        // reverse order.
        InitializePlatformGdiPlus();
        InitializePlatformGdi();
        // The named colours of SVG text.
        InitializeVodGraphicsTypes();
        StartGdiplusStatic();
        InitializeVodTypes();
        RegisterUiBasePictureClasses();
    }
    void TearDown() override
    {
        FinalizeVodTypes();
        StopGdiplusStatic();
        FinalizePlatformGdi();
        FinalizePlatformGdiPlus();
    }
};

// Initialising this constant registers the environment before main runs. Googletest owns the
// object and deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new PictureEnvironment);

// Writes the low 16 bits, low byte first: 1440 (0x05A0) becomes A0 05. Higher bits are dropped.
void AppendWord(QByteArray& bytes, int value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

} // namespace

namespace PictureTest {

QByteArray Encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        ADD_FAILURE() << "Qt cannot write " << format;
    return bytes;
}

QImage Solid(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

QByteArray JpegWithoutApplicationSegment(const QByteArray& jpeg)
{
    QByteArray bytes = jpeg;
    // FF D8, then FF Ex with a big-endian length that counts itself.
    while (bytes.size() > 6 && quint8(bytes[2]) == 0xFF && (quint8(bytes[3]) & 0xF0) == 0xE0) {
        // A segment FF E0 00 10 has length 16, so 18 bytes go (marker plus length) and the next
        // marker moves to offset 2 for the next test. The size check in the loop keeps offsets 2
        // to 5 readable.
        const int length = (quint8(bytes[4]) << 8) | quint8(bytes[5]);
        bytes.remove(2, 2 + length);
    }
    return bytes;
}

std::unique_ptr<TMemoryStream> StreamOf(const QByteArray& bytes)
{
    auto stream = std::make_unique<TMemoryStream>();
    stream->WriteBuffer(bytes);
    // Writing leaves the position at the end, where a reader would find nothing.
    stream->SetPosition(0);
    return stream;
}

QString WriteFile(const QString& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(dir).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

GifBuilder::GifBuilder(int screenWidth, int screenHeight)
{
    FBytes = "GIF89a";
    AppendWord(FBytes, screenWidth);
    AppendWord(FBytes, screenHeight);
    FBytes.append(char(0x80)); // global colour table of 2 entries
    FBytes.append(char(0));    // background colour index
    FBytes.append(char(0));    // aspect ratio
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    FBytes.append("\xFF\x00\x00\x00\x00\xFF", 6);
}

GifBuilder& GifBuilder::Control(int delay)
{
    // The block size 4 covers the flags, the two delay bytes and the transparent index; the last
    // zero ends the block.
    FBytes.append("\x21\xF9\x04\x00", 4);
    AppendWord(FBytes, delay);
    FBytes.append("\x00\x00", 2);
    return *this;
}

GifBuilder& GifBuilder::Loop()
{
    FBytes.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    return *this;
}

GifBuilder& GifBuilder::Comment(const QByteArray& text)
{
    FBytes.append("\x21\xFE", 2);
    // The length is a single byte in one sub-block, so the text must have 1 to 255 bytes.
    FBytes.append(char(text.size()));
    FBytes.append(text);
    FBytes.append(char(0));
    return *this;
}

GifBuilder& GifBuilder::Image(int left, int top, int width, int height)
{
    return AddImage(left, top, width, height, QByteArray());
}

GifBuilder& GifBuilder::ImageWithData(int left, int top, const QByteArray& extra)
{
    return AddImage(left, top, 1, 1, extra);
}

GifBuilder& GifBuilder::AddImage(int left, int top, int width, int height, const QByteArray& extra)
{
    FBytes.append(char(0x2C));
    AppendWord(FBytes, left);
    AppendWord(FBytes, top);
    AppendWord(FBytes, width);
    AppendWord(FBytes, height);
    FBytes.append(char(0)); // no local colour table
    // LZW minimum code size 2; the codes clear, 0, end of information.
    FBytes.append(char(2));
    // Codes are 3 bits wide, lowest bit first: 44 01 reads as 4 (clear), 0 (the pixel), 5 (end).
    QByteArray data("\x44\x01", 2);
    data.append(extra);
    // The extra bytes share the sub-block with the two LZW bytes, so they may number at most 253.
    FBytes.append(char(data.size()));
    FBytes.append(data);
    FBytes.append(char(0));
    return *this;
}

QByteArray GifBuilder::Bytes() const
{
    return FBytes + QByteArray(1, char(0x3B));
}

QByteArray PlaceableMetafile()
{
    QByteArray records;
    auto record = [&records](int function, std::initializer_list<int> parameters) {
        // Sizes count 16-bit words: two for the size, one for the function, then the parameters.
        // Rectangle has 3 + 4 = 7, the largest record named in the header. Parameters are stored
        // last argument first, so it lists bottom, right, top, left.
        const quint32 size = quint32(3 + parameters.size());
        records.append(char(size & 0xFF)).append(char((size >> 8) & 0xFF)).append(char(0)).append(char(0));
        AppendWord(records, function);
        for (int parameter : parameters)
            AppendWord(records, parameter);
    };
    record(0x020B, {0, 0});            // SetWindowOrg
    record(0x020C, {100, 100});        // SetWindowExt
    record(0x041B, {50, 50, 10, 10});  // Rectangle
    record(0x0000, {});                // end of file
    QByteArray header;
    AppendWord(header, 1);  // memory metafile
    AppendWord(header, 9);  // header size in words
    AppendWord(header, 0x300);
    // The records take 5 + 5 + 7 + 3 = 20 words, so the total is 29.
    const quint32 words = quint32(9 + records.size() / 2);
    AppendWord(header, int(words & 0xFFFF));
    AppendWord(header, int(words >> 16));
    AppendWord(header, 0);  // objects
    AppendWord(header, 7);  // largest record, low word
    AppendWord(header, 0);
    AppendWord(header, 0);  // parameters
    QByteArray placeable("\xD7\xCD\xC6\x9A", 4);
    AppendWord(placeable, 0);    // handle
    AppendWord(placeable, 0);    // left
    AppendWord(placeable, 0);    // top
    AppendWord(placeable, 100);  // right
    AppendWord(placeable, 100);  // bottom
    AppendWord(placeable, 1440); // units per inch
    placeable.append(4, char(0));
    quint16 checksum = 0;
    // The checksum is the XOR of the ten words before it, so it must be computed before it is
    // appended.
    for (int index = 0; index < placeable.size(); index += 2)
        checksum ^= quint16(quint8(placeable[index]) | (quint8(placeable[index + 1]) << 8));
    AppendWord(placeable, checksum);
    return placeable + header + records;
}

QColor PixelAt(const QImage& image, int x, int y)
{
    return QColor::fromRgba(image.convertToFormat(QImage::Format_ARGB32).pixel(x, y));
}

bool Near(QColor actual, QColor expected, int tolerance)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance
        && std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

} // namespace PictureTest
