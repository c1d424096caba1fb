#pragma once
// Fixtures of the picture tests: encoded images made with Qt, GIF files built block by block,
// a placeable metafile, a drawing target, and colour comparison with a tolerance.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <memory>
#include <vector>

class TBitmap;
class TMemoryStream;

namespace PictureTest {

// The image encoded in the format ("PNG", "JPG", "BMP", "ICO").
QByteArray Encode(const QImage& image, const char* format);
// A solid image of that size.
QImage Solid(int width, int height, QRgb colour);
// A JPEG whose first marker after the start of image is not an application segment (its
// JFIF segment removed), so it starts FF D8 FF DB.
QByteArray JpegWithoutApplicationSegment(const QByteArray& jpeg);
// A stream holding the bytes, positioned at its start.
std::unique_ptr<TMemoryStream> StreamOf(const QByteArray& bytes);
// Writes the bytes to a file in dir and returns its path.
QString WriteFile(const QString& dir, const QString& name, const QByteArray& bytes);

// A GIF built block by block: header "GIF89a", logical screen, a global colour table of two
// entries (index 0 red, 1 blue), then the blocks added, then the trailer.
class GifBuilder {
public:
    GifBuilder(int screenWidth, int screenHeight);
    // A graphic control extension with that delay (hundredths of a second).
    GifBuilder& Control(int delay);
    // A NETSCAPE2.0 application extension (loop for ever).
    GifBuilder& Loop();
    GifBuilder& Comment(const QByteArray& text);
    // An image descriptor at (left, top) of width x height, every pixel colour index 0
    // (only a 1 x 1 image has LZW data that decodes; larger ones are for frame walking).
    GifBuilder& Image(int left, int top, int width = 1, int height = 1);
    // An image whose data sub-block carries these bytes after its LZW data.
    GifBuilder& ImageWithData(int left, int top, const QByteArray& extra);
    QByteArray Bytes() const; // with the trailer

private:
    GifBuilder& AddImage(int left, int top, int width, int height, const QByteArray& extra);

    QByteArray FBytes;
};

// A placeable metafile of a 100 x 100 picture with one rectangle.
QByteArray PlaceableMetafile();

// The colour of an image pixel, unpremultiplied.
QColor PixelAt(const QImage& image, int x, int y);
// True when each channel (alpha included) differs by at most tolerance.
bool Near(QColor actual, QColor expected, int tolerance = 24);

} // namespace PictureTest
