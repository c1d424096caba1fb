// Every way a picture is loaded by name reads the file only when it is a regular file or a
// link to one: a FIFO, a link to it, a folder and devices are no picture, at once, and nothing
// opens the FIFO (markup that names one comes from the update server as well as from the
// program). The regular file still loads through every way, a large one too: how large a file
// may be is the decoder's to say.
#include "platform/gui/ExtCtrls.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/PictureContainer.h"
#include "ui/base/VodGDIP.h"
#include "ui/base/VodGDIPlusClasses.h"
#include "ui/base/VodGraphicsSVGEngine.h"
#include "ui/base/VodTypes.h"

#include "PictureTestSupport.h"
#include "support/SpecialFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

namespace {

using namespace PictureTest;

// Runs a table of loaders over three sets of names, one set per picture format. For one loader
// after another it first passes the names that must be refused, then compares the count of FIFO
// readers, then passes the names that must load. The second half matters as much as the first: a
// loader that refused everything would otherwise pass.
TEST(PictureFiles, OnlyRegularFilesAreReadByEveryLoader)
{
    QTemporaryDir folder;
    // The PNG and SVG fixtures are both 6 wide, so the width checks in the table hold for either.
    // A width of 6 shows that the content was decoded, not merely that an object was made.
    const TSpecialFiles raster(folder.path(), Encode(Solid(6, 4, qRgb(0, 0, 255)), "PNG"), QStringLiteral(".png"));
    const TSpecialFiles svg(folder.path(),
                            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"6\" height=\"4\">"
                            "<rect width=\"6\" height=\"4\" fill=\"blue\"/></svg>",
                            QStringLiteral(".svg"));
    const TSpecialFiles bmp(folder.path(), Encode(Solid(6, 4, qRgb(0, 0, 255)), "BMP"), QStringLiteral(".bmp"));
    // The watches exist before the first loader runs, one for the FIFO of each set, so the count
    // taken before a loader and the count after it come from the same watches.
    const TFifoWatch rasterWatch(raster.Fifo), svgWatch(svg.Fifo), bmpWatch(bmp.Fifo);
    // Each loader: whether it took a picture from the name.
    const struct {
        const char* Way;
        // A reference, so the three sets must be declared before the table and outlive it.
        const TSpecialFiles& Files;
        // Must turn a refusal into false. Loaders that report by raising catch Exception
        // themselves, because the loop below has no handler.
        std::function<bool(const QString&)> Loads;
    } loaders[] = {
        {"HTML picture from a file URL", raster,
         [](const QString& name) {
             THTMLPicture picture;
             picture.LoadFromURL(QStringLiteral("file://") + name);
             return !picture.Empty() && picture.Width() == 6;
         }},
        {"HTML picture from a file", svg,
         [](const QString& name) {
             THTMLPicture picture;
             picture.LoadFromFile(name);
             return !picture.Empty() && picture.Width() == 6;
         }},
        {"GDI+ picture from a file URL", raster,
         [](const QString& name) {
             TGDIPPicture picture;
             // The scheme is in upper case here and in lower case for the HTML picture above. The
             // large file test swaps the two, so both classes meet both spellings.
             picture.LoadFromURL(QStringLiteral("FILE://") + name);
             return !picture.Empty() && picture.Width() == 6;
         }},
        {"GDI+ picture from an SVG file", svg,
         [](const QString& name) {
             TGDIPPicture picture;
             picture.LoadFromFile(name);
             return !picture.Empty() && picture.Width() == 6;
         }},
        {"SVG bitmap from a file", svg,
         [](const QString& name) {
             TVodSVGBitmap bitmap;
             try {
                 bitmap.LoadFromFile(name);
             } catch (const Exception&) {
                 // For this class a raised Exception is a refusal, which is an expected result for
                 // the refused names and a failure for the others.
                 return false;
             }
             return !bitmap.Empty();
         }},
        {"SVG document from a file", svg,
         [](const QString& name) {
             TVodGraphicsSVGImport import;
             try {
                 import.LoadFromFile(name);
             } catch (const Exception&) {
                 return false;
             }
             // An import without elements counts as not loaded. The fixture draws one rect, so a
             // document that was read has something to report.
             return import.HasElements();
         }},
        {"picture by its extension's class", bmp,
         [](const QString& name) {
             // The class is chosen by the file's extension, which is why this row uses the .bmp
             // set.
             TPicture picture;
             try {
                 picture.LoadFromFile(name);
             } catch (const Exception&) {
                 return false;
             }
             return !IsPictureEmpty(&picture);
         }},
        {"picture file named by markup or SVG", raster,
         [](const QString& name) {
             TPicture picture;
             // The result comes straight from the return value and nothing is caught, so this
             // loader has to refuse by returning false, not by raising.
             return LoadPictureFile(&picture, name);
         }},
        {"bitmap from a file", bmp,
         [](const QString& name) {
             TBitmap bitmap;
             try {
                 bitmap.LoadFromFile(name);
             } catch (const Exception&) {
                 return false;
             }
             return bitmap.Width() == 6;
         }},
        {"PNG image from a file", raster,
         [](const QString& name) {
             TPngImage image;
             try {
                 image.LoadFromFile(name);
             } catch (const Exception&) {
                 return false;
             }
             return image.Width() == 6;
         }},
        {"GDI+ image from a file", raster,
         [](const QString& name) {
             TGPImage image(name);
             // The constructor gives no result to test, so a refusal shows as a width other than
             // 6.
             return image.GetWidth() == 6;
         }},
        {"GDI+ image of the run-time binding from a file", raster,
         [](const QString& name) {
             // The caller owns what FromFile returns, hence the unique_ptr. It is used without a
             // null check: a refused name is expected to give an object whose status is not Ok.
             const std::unique_ptr<VodGDIPlusClasses::TGPImage> image(VodGDIPlusClasses::TGPImage::FromFile(name));
             return image->GetLastStatus() == VodGDIPlusClasses::Ok && image->GetWidth() == 6;
         }},
        {"GDI+ bitmap of the run-time binding from a file", raster,
         [](const QString& name) {
             const std::unique_ptr<VodGDIPlusClasses::TGPBitmap> bitmap(VodGDIPlusClasses::TGPBitmap::FromFile(name, true));
             return bitmap->GetLastStatus() == VodGDIPlusClasses::Ok && bitmap->GetWidth() == 6;
         }},
    };
    // Sums the three watches afresh at each call, so a loader that opens a FIFO of another set
    // than its own is noticed too.
    const auto readers = [&] { return rasterWatch.Readers() + svgWatch.Readers() + bmpWatch.Readers(); };
    for (const auto& loader : loaders) {
        // Taken anew for each loader, so an opened FIFO is charged to the loader that opened it
        // and not to those after it.
        const int before = readers();
        for (const QString& name : loader.Files.Refused())
            EXPECT_FALSE(loader.Loads(name)) << loader.Way << ": " << name.toStdString();
        // Compared before the regular files are loaded, so the count covers the refused names
        // alone.
        EXPECT_EQ(readers(), before) << loader.Way << " opened the FIFO";
        for (const QString& name : loader.Files.Read())
            EXPECT_TRUE(loader.Loads(name)) << loader.Way << ": " << name.toStdString();
    }
}

// A BMP file of width x height pixels of bitCount 24 or 32, black but for a red top-left and a
// blue bottom-right pixel, written without touching the black pixels (the file is sparse).
void WriteLargeBitmap(const QString& name, int width, int height, int bitCount)
{
    // BMP rows are padded to a multiple of 4 bytes. A 24-bit row 5 pixels wide has 15 bytes, and
    // (15 + 3) / 4 * 4 gives 16. The rows used below need no padding: 4096 pixels of 32 bits are
    // 16384 bytes, 6000 of 24 bits are 18000.
    const qint64 rowBytes = (qint64(width) * bitCount / 8 + 3) / 4 * 4;
    // The 54 bytes are the 14-byte file header and the 40-byte info header. For 4096 x 4096 at 32
    // bits this gives 54 + 16384 * 4096 = 67108918.
    const qint64 fileSize = 54 + rowBytes * height;
    // Starts as zeros, so the fields not set below stay 0, among them the compression field, where
    // 0 means plain uncompressed pixels.
    std::array<uchar, 54> header{};
    // The parameter's type decides how many bytes are written, so a 16-bit field must go through
    // put16 or it would overwrite its neighbour.
    const auto put32 = [&](int at, quint32 value) { qToLittleEndian(value, header.data() + at); };
    const auto put16 = [&](int at, quint16 value) { qToLittleEndian(value, header.data() + at); };
    header[0] = 'B';
    header[1] = 'M';
    put32(2, quint32(fileSize));
    // Where the pixels begin: directly after the headers, with no colour table between, as 24 and
    // 32 bits need none.
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(width));
    put32(22, quint32(height)); // bottom-up: the last row stored is the top one
    put16(26, 1);
    put16(28, quint16(bitCount));
    put32(34, quint32(rowBytes * height));
    QFile file(name);
    // A failed ASSERT leaves this function but not the test that called it. The caller's own size
    // checks are what stop the test then.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(reinterpret_cast<const char*>(header.data()), 54), 54);
    // Extends the file without writing pixels. The gap reads as zeros, which are the black pixels.
    ASSERT_TRUE(file.resize(fileSize));
    // Pixels are stored blue, green, red and, at 32 bits, a fourth byte, set to 0xFF here. The
    // explicit lengths are needed because the literals contain zero bytes, and red would otherwise
    // end at its first one.
    const QByteArray red = bitCount == 32 ? QByteArray("\x00\x00\xff\xff", 4) : QByteArray("\x00\x00\xff", 3);
    const QByteArray blue = bitCount == 32 ? QByteArray("\xff\x00\x00\xff", 4) : QByteArray("\xff\x00\x00", 3);
    // Start of the last row stored, which is the top row, so this is the top-left pixel. In the
    // 24-bit file it lies at 54 + 18000 * 3999 = 71982054, past 64 MiB.
    ASSERT_TRUE(file.seek(54 + rowBytes * (height - 1)));
    file.write(red);
    // Last pixel of the first row stored, which is the bottom row. For 6000 pixels of 24 bits that
    // is 54 + 5999 * 3 = 18051.
    ASSERT_TRUE(file.seek(54 + qint64(width - 1) * bitCount / 8));
    file.write(blue);
    ASSERT_EQ(file.size(), fileSize);
}

// The CRC-32 that PNG chunks carry, computed a byte at a time through a table. Empty input gives
// 0, as the starting value and the final inversion cancel out.
quint32 Crc32(const QByteArray& bytes)
{
    // Built once, at the first call, and shared by later ones.
    static const auto table = [] {
        std::array<quint32, 256> entries{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            // One step per bit: shift right, and XOR in the reflected polynomial when the bit
            // shifted out was 1. For n = 128 seven shifts reach 1 and the eighth step gives
            // 0xEDB88320.
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ uchar(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// A 6 x 4 blue PNG grown past size bytes by a private chunk that decoders pass over.
QByteArray LargePng(qsizetype size)
{
    QByteArray png = Encode(Solid(6, 4, qRgb(0, 0, 255)), "PNG");
    // The type and data are joined first because the checksum covers both but not the length. The
    // letter case of the type has meaning in PNG: a lower-case first letter marks a chunk that
    // decoders may skip, a lower-case second one a private chunk.
    QByteArray chunk = QByteArray("wlPx") + QByteArray(size, '\0');
    QByteArray framed(4, '\0');
    // The length field is big-endian and counts the data alone, without type and checksum.
    qToBigEndian(quint32(size), framed.data());
    framed += chunk;
    framed += QByteArray(4, '\0');
    // Fills the four bytes appended just before, so the append has to come first. The chunk must
    // carry a right checksum, or a decoder could reject the file for that instead.
    qToBigEndian(Crc32(chunk), framed.data() + framed.size() - 4);
    // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, checksum 4).
    // IHDR must be the first chunk, so byte 33 is the earliest place for another.
    constexpr int AfterHeaderChunk = 8 + 25;
    png.insert(AfterHeaderChunk, framed);
    return png;
}

// The size of what a loader took from a file, (0, 0) for no picture.
using TSize = std::pair<int, int>;

// Drops the given size when nothing was loaded, so leftover dimensions cannot pass for a picture
// and a refusal can be expected as {0, 0}.
TSize Sized(bool loaded, int width, int height)
{
    return loaded ? TSize(width, height) : TSize(0, 0);
}

// Past the bound of a whole file read at once that the loaders had before (64 MiB).
constexpr qsizetype LargeFileSize = 64 * 1024 * 1024 + 4096;

// Builds four files larger than 64 MiB and compares the size each loader reports with the size
// expected. Unlike the test above, its loaders let exceptions through, and the loop records them
// as failures with their message.
TEST(PictureFiles, LargeFilesLoadThroughEveryLoader)
{
    QTemporaryDir folder;
    const QString bmp32 = folder.filePath("large32.bmp");
    const QString bmp24 = folder.filePath("large24.bmp");
    WriteLargeBitmap(bmp32, 4096, 4096, 32);
    WriteLargeBitmap(bmp24, 6000, 4000, 24);
    // 64 MiB is 67108864 bytes, so this file is 54 bytes past it: the pixels alone fill the bound
    // exactly. These checks also stop the test if writing a bitmap broke off midway.
    ASSERT_EQ(QFileInfo(bmp32).size(), 67108918);
    ASSERT_EQ(QFileInfo(bmp24).size(), 72000054);
    const QString png = WriteFile(folder.path(), "large.png", LargePng(LargeFileSize));
    // The drawing comes first and a comment of spaces after it makes up the bulk, so the picture
    // stays 6 x 4 while the parser still has to get through the whole text to the closing tag.
    const QString svg = WriteFile(folder.path(), "large.svg",
                                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"6\" height=\"4\">"
                                  "<rect width=\"6\" height=\"4\" fill=\"blue\"/><!--"
                                      + QByteArray(LargeFileSize, ' ') + "--></svg>");
    // Checks the first and last pixel. They lie in the last and first stored rows, so a bitmap
    // that was cut short or turned upside down does not match.
    const auto bitmapCorners = [](const TBitmap& bitmap) {
        const QImage& image = *bitmap.Image();
        return Near(PixelAt(image, 0, 0), QColor(255, 0, 0), 0)
               && Near(PixelAt(image, image.width() - 1, image.height() - 1), QColor(0, 0, 255), 0);
    };
    const struct {
        const char* Way;
        QString Name;
        TSize Expected;
        std::function<TSize(const QString&)> Load;
    } loaders[] = {
        {"bitmap, 32 bits", bmp32, {4096, 4096},
         [&](const QString& name) {
             TBitmap bitmap;
             bitmap.LoadFromFile(name);
             // Wrong corners give (0, 0), so damaged pixels fail the same comparison as a wrong
             // size.
             return Sized(bitmapCorners(bitmap), bitmap.Width(), bitmap.Height());
         }},
        {"bitmap, 24 bits", bmp24, {6000, 4000},
         [&](const QString& name) {
             TBitmap bitmap;
             bitmap.LoadFromFile(name);
             return Sized(bitmapCorners(bitmap), bitmap.Width(), bitmap.Height());
         }},
        {"picture by its extension, BMP", bmp32, {4096, 4096},
         [](const QString& name) {
             TPicture picture;
             picture.LoadFromFile(name);
             return TSize(picture.Width(), picture.Height());
         }},
        {"picture by its extension, SVG", svg, {6, 4},
         [](const QString& name) {
             TPicture picture;
             picture.LoadFromFile(name);
             return Sized(!IsPictureEmpty(&picture), picture.Width(), picture.Height());
         }},
        {"scaled bitmap from a file", bmp32, {4096, 4096},
         [](const QString& name) {
             TVodScaledBitmaps bitmaps(nullptr);
             TVodScaledBitmap* item = bitmaps.AddBitmapFromFile(name, 1);
             // The item is read while the collection is still alive and is not deleted here.
             return TSize(item->Bitmap()->Width(), item->Bitmap()->Height());
         }},
        {"PNG image", png, {6, 4},
         [](const QString& name) {
             TPngImage image;
             image.LoadFromFile(name);
             return TSize(image.Width(), image.Height());
         }},
        {"SVG bitmap", svg, {6, 4},
         [](const QString& name) {
             TVodSVGBitmap bitmap;
             bitmap.LoadFromFile(name);
             return Sized(!bitmap.Empty(), bitmap.Width(), bitmap.Height());
         }},
        {"SVG document", svg, {6, 4},
         [](const QString& name) {
             TVodGraphicsSVGImport import;
             import.LoadFromFile(name);
             // The 6 and 4 are constants, so this row tests whether elements were read, not the
             // document's size.
             return Sized(import.HasElements(), 6, 4);
         }},
        {"HTML picture, BMP", bmp32, {4096, 4096},
         [](const QString& name) {
             THTMLPicture picture;
             picture.LoadFromFile(name);
             return Sized(!picture.Empty(), picture.Width(), picture.Height());
         }},
        {"HTML picture from a file URL, PNG", png, {6, 4},
         [](const QString& name) {
             THTMLPicture picture;
             picture.LoadFromURL("FILE://" + name);
             return Sized(!picture.Empty(), picture.Width(), picture.Height());
         }},
        {"HTML picture, SVG", svg, {6, 4},
         [](const QString& name) {
             THTMLPicture picture;
             picture.LoadFromFile(name);
             return Sized(!picture.Empty(), picture.Width(), picture.Height());
         }},
        {"GDI+ picture, BMP", bmp32, {4096, 4096},
         [](const QString& name) {
             TGDIPPicture picture;
             picture.LoadFromFile(name);
             return Sized(!picture.Empty(), picture.Width(), picture.Height());
         }},
        {"GDI+ picture from a file URL, PNG", png, {6, 4},
         [](const QString& name) {
             TGDIPPicture picture;
             picture.LoadFromURL("file://" + name);
             return Sized(!picture.Empty(), picture.Width(), picture.Height());
         }},
        {"GDI+ picture, SVG", svg, {6, 4},
         [](const QString& name) {
             TGDIPPicture picture;
             picture.LoadFromFile(name);
             return Sized(!picture.Empty(), picture.Width(), picture.Height());
         }},
        {"GDI+ image", bmp32, {4096, 4096},
         [](const QString& name) {
             TGPImage image(name);
             return TSize(int(image.GetWidth()), int(image.GetHeight()));
         }},
        {"GDI+ bitmap of the run-time binding", bmp32, {4096, 4096},
         [](const QString& name) {
             namespace Binding = VodGDIPlusClasses;
             const std::unique_ptr<Binding::TGPBitmap> bitmap(Binding::TGPBitmap::FromFile(name));
             // Starts as transparent black, so a GetPixel call that sets nothing cannot look like
             // the red expected next.
             Binding::ARGB topLeft = 0;
             // The value is alpha, red, green, blue: opaque pure red, matching the four bytes
             // written for the top-left pixel. The status is tested first, so the colour is looked
             // at after the call has filled it.
             const bool red = bitmap->GetPixel(0, 0, topLeft) == Binding::Ok && topLeft == 0xFFFF0000u;
             return Sized(bitmap->GetLastStatus() == Binding::Ok && red, int(bitmap->GetWidth()), int(bitmap->GetHeight()));
         }},
        // The renderers' own loader for markup and SVG keeps its 64 MiB bound, as it always had.
        {"picture file named by markup or SVG", bmp32, {0, 0},
         [](const QString& name) {
             TPicture picture;
             // A false result alone makes this (0, 0), whatever size the picture reports. The file
             // is over the bound by its 54 header bytes.
             return Sized(LoadPictureFile(&picture, name), picture.Width(), picture.Height());
         }},
    };
    // Exceptions are handled per loader, so one that raises does not keep the rest of the table
    // from running. The refusing row must return false as well, since raising would count as a
    // failure here.
    for (const auto& loader : loaders) {
        TSize loaded;
        try {
            loaded = loader.Load(loader.Name);
        } catch (const Exception& error) {
            ADD_FAILURE() << loader.Way << ": " << error.Message().toStdString();
            // Skips the comparison, which would report the same loader a second time.
            continue;
        }
        EXPECT_EQ(loaded, loader.Expected) << loader.Way;
    }
}

} // namespace
