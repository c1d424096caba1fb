// Every picture loader reads a picture as its format lays it out: the header first, then no
// more than the picture holds. Data that is no picture, however large, costs its header (a
// 1.5 GB stream or sparse file beginning with a picture signature); a picture followed by other
// data is read alone, and the stream is left where it ends, so pictures back to back load one
// after the other. A stream with nothing more in it is no picture, and a file that the markup
// loader refuses leaves the picture as it was.
#include "platform/gdi/PictureData.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/FileAttributes.h"
#include "platform/gui/ExtCtrls.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/PictureContainer.h"
#include "ui/base/VodTypes.h"

#include "PictureTestSupport.h"
#include "support/FileBytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace {

using namespace PictureTest;

constexpr qint64 HugeSize = qint64(3) << 29; // 1.5 GiB
// What a loader may read of data that is no picture, or past a picture: its header's share.
constexpr qint64 HeaderCost = 256 * 1024;

// A stream of size bytes that begins with head and holds zeros after it. Nothing of it is
// held: its bytes are made as they are read, and the reads are counted.
class TMadeStream : public TStream {
public:
    TMadeStream(QByteArray head, qint64 size) : Head(std::move(head)), FSize(std::max<qint64>(size, Head.size())) {}

    qint64 Read(void* buffer, qint64 count) override
    {
        const qint64 n = std::clamp<qint64>(FSize - FPosition, 0, std::max<qint64>(count, 0));
        auto* bytes = static_cast<char*>(buffer);
        std::memset(bytes, 0, size_t(n));
        if (FPosition < Head.size())
            std::memcpy(bytes, Head.constData() + FPosition, size_t(std::min<qint64>(n, Head.size() - FPosition)));
        FPosition += n;
        BytesRead += n;
        return n;
    }
    qint64 Write(const void*, qint64) override { return 0; }
    qint64 Seek(qint64 offset, TSeekOrigin origin) override
    {
        const qint64 target = offset + (origin == soCurrent ? FPosition : origin == soEnd ? FSize : 0);
        if (target < 0)
            return -1;
        FPosition = std::min(target, FSize);
        return FPosition;
    }
    qint64 Size() override { return FSize; }

    QByteArray Head;
    qint64 BytesRead = 0;

private:
    qint64 FSize;
    qint64 FPosition = 0;
};

void PutBig32(QByteArray& bytes, quint32 value)
{
    char raw[4];
    qToBigEndian(value, raw);
    bytes.append(raw, 4);
}

// A PNG signature and a valid header of a 1 x 1 picture, then an image data chunk that says it
// holds 2 GB - 256 bytes.
QByteArray PngClaimingHugeData()
{
    QByteArray png = Encode(Solid(1, 1, qRgb(0, 0, 255)), "PNG").left(8 + 25);
    PutBig32(png, 0x7FFFFF00u);
    png += "IDAT";
    return png;
}

// A little-endian TIFF of width x height RGB pixels of one colour, uncompressed in one strip
// that lies after the directory.
QByteArray Tiff(int width, int height, QRgb colour)
{
    QByteArray tiff("II\x2A\x00", 4);
    const auto put16 = [&tiff](int value) {
        char raw[2];
        qToLittleEndian(quint16(value), raw);
        tiff.append(raw, 2);
    };
    const auto put32 = [&tiff](quint32 value) {
        char raw[4];
        qToLittleEndian(value, raw);
        tiff.append(raw, 4);
    };
    put32(8);
    const int entries = 9;
    const quint32 pixels = 8 + 2 + 12 * entries + 4 + 8; // the directory, then BitsPerSample's values
    const quint32 stripBytes = quint32(width * height * 3);
    put16(entries);
    const auto entry = [&](int tag, int type, quint32 count, quint32 value) {
        put16(tag);
        put16(type);
        put32(count);
        if (type == 3 && count == 1) {
            put16(int(value));
            put16(0);
        } else {
            put32(value);
        }
    };
    entry(256, 3, 1, quint32(width));
    entry(257, 3, 1, quint32(height));
    entry(258, 3, 3, 8 + 2 + 12 * entries + 4); // BitsPerSample 8, 8, 8 after the directory
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    entry(273, 4, 1, pixels);
    entry(277, 3, 1, 3);
    entry(278, 3, 1, quint32(height));
    entry(279, 4, 1, stripBytes);
    put32(0);
    put16(8);
    put16(8);
    put16(8);
    put16(0);
    for (int index = 0; index < width * height; ++index)
        tiff.append(char(qRed(colour))).append(char(qGreen(colour))).append(char(qBlue(colour)));
    return tiff;
}

// Data that is no picture, each beginning with a signature that the loaders know.
struct THead {
    const char* Name;
    QByteArray Bytes;
};

std::vector<THead> NoPictureHeads()
{
    return {
        {"PNG signature", QByteArray("\x89PNG\r\n\x1a\n", 8)},
        {"PNG whose image data is past its size", PngClaimingHugeData()},
        {"BMP signature", QByteArray("BM")},
        {"GIF signature", QByteArray("GIF89a")},
        {"JPEG signature", QByteArray("\xFF\xD8\xFF\xE0", 4)},
        {"TIFF signature", QByteArray("II\x2A\x00", 4)},
        {"icon signature", QByteArray("\x00\x00\x01\x00", 4)},
        {"four zero bytes", QByteArray(4, '\0')},
    };
}

// Each stream loader: whether it took a picture from the stream at its position.
struct TStreamLoader {
    const char* Way;
    std::function<bool(TStream&)> Loads;
};

// Runs the load; false when it raised EInvalidGraphic (no picture).
template <class T>
bool LoadsWithoutError(T&& load)
{
    try {
        load();
    } catch (const EInvalidGraphic&) {
        return false;
    }
    return true;
}

std::vector<TStreamLoader> StreamLoaders()
{
    return {
        {"PNG image",
         [](TStream& stream) {
             TPngImage image;
             return LoadsWithoutError([&] { image.LoadFromStream(stream); }) && !image.Empty();
         }},
        {"bitmap",
         [](TStream& stream) {
             TBitmap bitmap;
             return LoadsWithoutError([&] { bitmap.LoadFromStream(stream); }) && !bitmap.Empty();
         }},
        {"picture",
         [](TStream& stream) {
             TPicture picture;
             return LoadsWithoutError([&] { picture.LoadFromStream(stream); }) && !IsPictureEmpty(&picture);
         }},
        {"GDI+ picture",
         [](TStream& stream) {
             TGDIPPicture picture;
             picture.LoadFromStream(stream);
             return !picture.Empty();
         }},
        {"HTML picture",
         [](TStream& stream) {
             THTMLPicture picture;
             picture.LoadFromStream(stream);
             return !picture.Empty();
         }},
        {"GDI+ picture from form data",
         [](TStream& stream) {
             TGDIPPicture picture;
             picture.ReadData(stream);
             return !picture.Empty();
         }},
        {"HTML picture from form data",
         [](TStream& stream) {
             THTMLPicture picture;
             picture.ReadData(stream);
             return !picture.Empty();
         }},
    };
}

TEST(PictureReads, StreamDataThatIsNoPictureCostsItsHeader)
{
    for (const THead& head : NoPictureHeads())
        for (const TStreamLoader& loader : StreamLoaders()) {
            SCOPED_TRACE(std::string(head.Name) + ", " + loader.Way);
            TMadeStream stream(head.Bytes, HugeSize);
            EXPECT_FALSE(loader.Loads(stream));
            EXPECT_LE(stream.BytesRead, HeaderCost);
            EXPECT_EQ(stream.Position(), 0);
        }
}

// By name: the HTML and GDI+ pictures (by file and by file URL), the PNG image, the picture by
// its extension's class and from the file's stream, and the markup loader.
struct TFileLoader {
    const char* Way;
    std::function<bool(const QString&)> Loads;
};

std::vector<TFileLoader> FileLoaders()
{
    return {
        {"HTML picture",
         [](const QString& name) {
             THTMLPicture picture;
             picture.LoadFromFile(name);
             return !picture.Empty();
         }},
        {"HTML picture from a file URL",
         [](const QString& name) {
             THTMLPicture picture;
             picture.LoadFromURL(QStringLiteral("FILE://") + name);
             return !picture.Empty();
         }},
        {"GDI+ picture",
         [](const QString& name) {
             TGDIPPicture picture;
             picture.LoadFromFile(name);
             return !picture.Empty();
         }},
        {"GDI+ picture from a file URL",
         [](const QString& name) {
             TGDIPPicture picture;
             picture.LoadFromURL(QStringLiteral("file://") + name);
             return !picture.Empty();
         }},
        {"PNG image",
         [](const QString& name) {
             TPngImage image;
             try {
                 image.LoadFromFile(name);
             } catch (const Exception&) {
                 return false;
             }
             return !image.Empty();
         }},
        {"picture by its extension's class (BMP)",
         [](const QString& name) {
             // A link named .bmp: the bitmap class reads the file.
             const QString bmp = name + QStringLiteral(".bmp");
             QFile::remove(bmp);
             EXPECT_TRUE(QFile::link(name, bmp));
             TPicture picture;
             try {
                 picture.LoadFromFile(bmp);
             } catch (const Exception&) {
                 return false;
             }
             return !IsPictureEmpty(&picture);
         }},
        {"picture from the file's stream",
         [](const QString& name) {
             TPicture picture;
             try {
                 TRegularFileStream stream(name);
                 picture.LoadFromStream(stream);
             } catch (const Exception&) {
                 return false;
             }
             return !IsPictureEmpty(&picture);
         }},
        {"picture file named by markup or SVG",
         [](const QString& name) {
             TPicture picture;
             return LoadPictureFile(&picture, name);
         }},
    };
}

TEST(PictureReads, FilesThatAreNoPictureCostTheirHeader)
{
    QTemporaryDir folder;
    for (const THead& head : NoPictureHeads()) {
        const QString name = WriteHugeFile(folder.filePath("huge.png"), head.Bytes, HugeSize);
        for (const TFileLoader& loader : FileLoaders()) {
            SCOPED_TRACE(std::string(head.Name) + ", " + loader.Way);
            const qint64 before = ProcessBytesRead();
            EXPECT_FALSE(loader.Loads(name));
            EXPECT_LE(ProcessBytesRead() - before, HeaderCost);
        }
        QFile::remove(name);
    }
}

// Small pictures of every format the loaders take, with their sizes.
struct TPiece {
    const char* Name;
    QByteArray Bytes;
    int Width;
    int Height;
    bool ByPicture; // the picture class knows its signature
};

std::vector<TPiece> Pieces()
{
    const QImage quadrants = Solid(12, 8, qRgb(0, 0, 255));
    return {
        {"PNG", Encode(quadrants, "PNG"), 12, 8, true},
        {"second PNG", Encode(Solid(5, 3, qRgb(255, 0, 0)), "PNG"), 5, 3, true},
        {"JPEG", Encode(quadrants, "JPG"), 12, 8, true},
        {"JPEG without JFIF segment", JpegWithoutApplicationSegment(Encode(Solid(10, 6, qRgb(0, 0, 255)), "JPG")), 10, 6,
         true},
        {"BMP", Encode(quadrants, "BMP"), 12, 8, true},
        {"second BMP", Encode(Solid(3, 7, qRgb(0, 255, 0)), "BMP"), 3, 7, true},
        {"icon", Encode(Solid(16, 16, qRgb(1, 2, 3)), "ICO"), 16, 16, true},
        {"GIF", GifBuilder(1, 1).Comment("padding past forty-four bytes").Image(0, 0).Bytes(), 1, 1, true},
        {"TIFF", Tiff(4, 3, qRgb(0, 0, 255)), 4, 3, true},
        {"placeable metafile", PlaceableMetafile(), -1, -1, false},
    };
}

// Every picture of the table, back to back in one stream and then other data, read one after
// the other by the classes that keep a picture's bytes and by the picture: each takes its own
// bytes, and leaves the stream where they end.
TEST(PictureStreams, PicturesBackToBackLoadOneAfterTheOther)
{
    // Made once: the icon encoder leaves some padding bytes as they come.
    const std::vector<TPiece> pieces = Pieces();
    QByteArray all;
    for (const TPiece& piece : pieces)
        all += piece.Bytes;
    const QByteArray after("other data after the pictures");
    all += after;
    {
        const auto stream = StreamOf(all);
        for (const TPiece& piece : pieces) {
            SCOPED_TRACE(piece.Name);
            const qint64 start = stream->Position();
            TGDIPPicture picture;
            picture.LoadFromStream(*stream);
            EXPECT_FALSE(picture.Empty());
            EXPECT_EQ(stream->Position(), start + piece.Bytes.size());
            TMemoryStream saved;
            picture.SaveToStream(saved);
            EXPECT_EQ(saved.Bytes(), piece.Bytes);
            if (piece.Width >= 0 && std::string(piece.Name) != "TIFF") {
                EXPECT_EQ(picture.Width(), piece.Width);
                EXPECT_EQ(picture.Height(), piece.Height);
            }
        }
    }
    {
        const auto stream = StreamOf(all);
        for (const TPiece& piece : pieces) {
            SCOPED_TRACE(piece.Name);
            const qint64 start = stream->Position();
            THTMLPicture picture;
            picture.ReadData(*stream);
            EXPECT_EQ(stream->Position(), start + piece.Bytes.size());
            TMemoryStream saved;
            picture.SaveToStream(saved);
            EXPECT_EQ(saved.Bytes(), piece.Bytes);
        }
        char rest[64] = {};
        EXPECT_EQ(stream->Read(rest, sizeof rest), after.size());
        EXPECT_EQ(QByteArray(rest, int(after.size())), after);
    }
    {
        // The picture class takes each with the class its signature names (a metafile is none
        // of its signatures).
        QByteArray known;
        for (const TPiece& piece : pieces)
            if (piece.ByPicture)
                known += piece.Bytes;
        const auto stream = StreamOf(known + after);
        for (const TPiece& piece : pieces) {
            if (!piece.ByPicture)
                continue;
            SCOPED_TRACE(piece.Name);
            const qint64 start = stream->Position();
            TPicture picture;
            picture.LoadFromStream(*stream);
            EXPECT_EQ(stream->Position(), start + piece.Bytes.size());
            if (piece.Width >= 0 && std::string(piece.Name) != "TIFF") {
                EXPECT_EQ(picture.Width(), piece.Width);
                EXPECT_EQ(picture.Height(), piece.Height);
            }
        }
    }
}

// The classes that decode one format: two PNGs, a PNG and other data, two BMPs.
TEST(PictureStreams, DecodersLeaveTheStreamAfterTheirPicture)
{
    const QByteArray first = Encode(Solid(6, 4, qRgb(0, 0, 255)), "PNG");
    const QByteArray second = Encode(Solid(3, 2, qRgb(255, 0, 0)), "PNG");
    {
        const auto stream = StreamOf(first + second + "tail");
        TPngImage image;
        image.LoadFromStream(*stream);
        EXPECT_EQ(image.Width(), 6);
        EXPECT_EQ(stream->Position(), first.size());
        TMemoryStream saved;
        image.SaveToStream(saved);
        EXPECT_EQ(saved.Bytes(), first);
        image.LoadFromStream(*stream);
        EXPECT_EQ(image.Width(), 3);
        EXPECT_EQ(stream->Position(), first.size() + second.size());
        // The tail is no PNG: refused, and left where it was.
        EXPECT_THROW(image.LoadFromStream(*stream), EInvalidGraphic);
        EXPECT_EQ(stream->Position(), first.size() + second.size());
        EXPECT_EQ(image.Width(), 3);
    }
    const QByteArray bmp1 = Encode(Solid(6, 4, qRgb(0, 0, 255)), "BMP");
    const QByteArray bmp2 = Encode(Solid(2, 5, qRgb(0, 255, 0)), "BMP");
    {
        const auto stream = StreamOf(bmp1 + bmp2 + first);
        TBitmap bitmap;
        bitmap.LoadFromStream(*stream);
        EXPECT_EQ(bitmap.Width(), 6);
        EXPECT_EQ(stream->Position(), bmp1.size());
        bitmap.LoadFromStream(*stream);
        EXPECT_EQ(bitmap.Height(), 5);
        EXPECT_EQ(stream->Position(), bmp1.size() + bmp2.size());
        TPicture picture;
        picture.LoadFromStream(*stream);
        EXPECT_EQ(picture.Width(), 6);
        EXPECT_EQ(stream->Position(), bmp1.size() + bmp2.size() + first.size());
    }
    {
        // A BMP whose file size field is 0 ends where its pixels do.
        QByteArray unsized = bmp1;
        std::memset(unsized.data() + 2, 0, 4);
        const auto stream = StreamOf(unsized + bmp2);
        TBitmap bitmap;
        bitmap.LoadFromStream(*stream);
        EXPECT_EQ(stream->Position(), bmp1.size());
        bitmap.LoadFromStream(*stream);
        EXPECT_EQ(bitmap.Height(), 5);
    }
}

// A picture read from a stream that goes on far past it reads no more than its own bytes.
TEST(PictureReads, APictureBeforeMoreDataIsReadAlone)
{
    const QByteArray png = Encode(Solid(6, 4, qRgb(0, 0, 255)), "PNG");
    for (const TStreamLoader& loader : StreamLoaders()) {
        if (std::string(loader.Way) == "bitmap")
            continue;
        SCOPED_TRACE(loader.Way);
        TMadeStream stream(png, HugeSize);
        EXPECT_TRUE(loader.Loads(stream));
        EXPECT_LE(stream.BytesRead, png.size() + HeaderCost);
        EXPECT_EQ(stream.Position(), png.size());
    }
    QTemporaryDir folder;
    const QString name = WriteHugeFile(folder.filePath("picture-then-more.png"), png, HugeSize);
    for (const TFileLoader& loader : FileLoaders()) {
        // The markup loader takes no file of 64 MiB or more at all; the bitmap class no PNG.
        if (std::string(loader.Way) == "picture file named by markup or SVG"
            || std::string(loader.Way) == "picture by its extension's class (BMP)")
            continue;
        SCOPED_TRACE(loader.Way);
        const qint64 before = ProcessBytesRead();
        EXPECT_TRUE(loader.Loads(name));
        EXPECT_LE(ProcessBytesRead() - before, png.size() + HeaderCost);
    }
    // The picture keeps its own bytes, not what follows them.
    TGDIPPicture picture;
    picture.LoadFromFile(name);
    TMemoryStream saved;
    picture.SaveToStream(saved);
    EXPECT_EQ(saved.Bytes(), png);
}

// An empty or exhausted stream holds no picture: the picture raises and keeps what it held.
TEST(PictureStreams, AStreamWithNothingMoreIsNoPicture)
{
    const QByteArray png = Encode(Solid(6, 4, qRgb(0, 0, 255)), "PNG");
    TPicture picture;
    picture.LoadFromStream(*StreamOf(png));
    const TGraphic* held = picture.Graphic();
    ASSERT_NE(held, nullptr);
    int changes = 0;
    picture.OnChange = [&changes](TObject*) { ++changes; };
    TMemoryStream empty;
    EXPECT_THROW(picture.LoadFromStream(empty), EInvalidGraphic);
    const auto exhausted = StreamOf(png);
    exhausted->SetPosition(png.size());
    EXPECT_THROW(picture.LoadFromStream(*exhausted), EInvalidGraphic);
    EXPECT_EQ(exhausted->Position(), png.size());
    // Data of a picture signature that is no picture is refused alike.
    EXPECT_THROW(picture.LoadFromStream(*StreamOf(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(PictureHeaderRead, 'x'))),
                 EInvalidGraphic);
    EXPECT_EQ(picture.Graphic(), held);
    EXPECT_EQ(picture.Width(), 6);
    EXPECT_EQ(changes, 0);
}

// The markup loader leaves the picture as it was when it refuses a file: a /proc file, a link
// to one named .bmp, a file that is no picture, a missing one.
TEST(PictureFiles, ARefusedFileLeavesThePictureAsItWas)
{
    QTemporaryDir folder;
    const QString link = folder.filePath("status.bmp");
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/status"), link));
    const QString text = WriteFile(folder.path(), "text.png", "no picture at all");
    const QString empty = WriteFile(folder.path(), "empty.png", "");
    const QString picture = WriteFile(folder.path(), "red.png", Encode(Solid(3, 2, qRgb(255, 0, 0)), "PNG"));
    TPicture held;
    held.LoadFromStream(*StreamOf(Encode(Solid(6, 4, qRgb(0, 0, 255)), "PNG")));
    const TGraphic* graphic = held.Graphic();
    for (const QString& name : {QStringLiteral("/proc/self/status"), link, text, empty, folder.filePath("none.png")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(LoadPictureFile(&held, name));
        EXPECT_EQ(held.Graphic(), graphic);
        EXPECT_EQ(held.Width(), 6);
    }
    EXPECT_TRUE(LoadPictureFile(&held, picture));
    EXPECT_EQ(held.Width(), 3);
}

} // namespace
