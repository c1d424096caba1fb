// SVG rendering through the real GDI+ context offscreen, GenerateBitmap through the GDI
// context, the SVG bitmap with the real importer, and hostile documents that must draw.
#include "PictureTestSupport.h"
#include "platform/rtl/Classes.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodGDIP.h"
#include "ui/base/VodGraphics.Win.h"
#include "ui/base/VodGraphicsSVGEngine.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Native canvases use the GDI+ context while the scope lives.
class NativeContextScope {
public:
    // The class in force is saved by the initialiser, before the body replaces it. The types are
    // initialised before GetNativeContextClass is asked for the native one.
    NativeContextScope() : FPrevious(NativeContextClass())
    {
        InitializeVodGraphicsTypes();
        SetNativeContextClass(GetNativeContextClass());
    }
    // Runs also when a failed ASSERT returns early from a test, so a failure does not leave the
    // GDI+ class set for the tests that follow.
    ~NativeContextScope() { SetNativeContextClass(FPrevious); }

private:
    TVodGraphicsContextClass FPrevious;
};

// The second argument replaces the default viewBox instead of adding to it, so a caller that
// passes other attributes must repeat the viewBox. The body goes in as it stands, without
// escaping.
QString Svg(const QString& body, const QString& rootAttributes = "viewBox='0 0 40 40'")
{
    return "<svg xmlns='http://www.w3.org/2000/svg' " + rootAttributes + ">" + body + "</svg>";
}

// The drawing of an SVG picture loaded from these bytes on a white bitmap of that size.
QImage RenderBytes(const QByteArray& bytes, int width = 40, int height = 40)
{
    // Declared first and so destroyed last: the picture and the bitmap are gone before the
    // previous context class comes back.
    NativeContextScope scope;
    TVodSVGBitmap picture;
    TMemoryStream stream;
    stream.Write(bytes.constData(), bytes.size());
    picture.LoadFromStream(stream);
    // A function that returns a value cannot use ASSERT. After a failed load the drawing goes on,
    // and the message carries the document.
    EXPECT_TRUE(picture.HasSVG()) << bytes.toStdString();
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(width, height);
    // Pixels that nothing paints stay 255, 255, 255; the checks for "nothing drawn here" rest on
    // this.
    target.Canvas()->Brush()->SetColor(clWhite);
    target.Canvas()->FillRect(TRect{0, 0, width, height});
    picture.Draw(target.Canvas(), TRect{0, 0, width, height});
    // A deep copy, because the bitmap that owns the pixels dies on return.
    return target.Image()->copy();
}

QImage Render(const QString& svg, int width = 40, int height = 40)
{
    return RenderBytes(svg.toUtf8(), width, height);
}

// The point must lie inside the image: QImage::pixel gives no usable colour outside it.
QColor At(const QImage& image, int x, int y)
{
    return QColor::fromRgba(image.pixel(x, y));
}

// Each channel may be off by the tolerance, inclusive, which absorbs rounding such as 127 against
// 128 at half opacity. Alpha is not compared.
bool Near(QColor c, int r, int g, int b, int tolerance = 12)
{
    return std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance && std::abs(c.blue() - b) <= tolerance;
}

void ExpectPointNear(TPointF p, float x, float y)
{
    EXPECT_NEAR(p.X, x, 1e-3);
    EXPECT_NEAR(p.Y, y, 1e-3);
}

// A macro and not a function, so that a failure is reported at the line of the calling test. The
// arguments are evaluated again for the message and must have no side effects.
#define EXPECT_RGB(image, x, y, r, g, b)                                                                  \
    EXPECT_TRUE(Near(At(image, x, y), r, g, b)) << "(" << (x) << ", " << (y) << ") is "                   \
                                                << At(image, x, y).name().toStdString() << ", not " << (r) \
                                                << "," << (g) << "," << (b)

} // namespace

TEST(SVGRender, ViewTransformPlacesUserSpace)
{
    NativeContextScope scope;
    TVodGraphicsSVGImport import;
    import.LoadFromText(Svg("<rect width='10' height='10'/>", "viewBox='0 0 100 50'"));
    TBitmap target;
    target.SetSize(400, 200);
    import.Draw(target.Canvas(), TRectF{100, 50, 300, 150}, true);
    // The 100 x 50 view in a 200 x 100 target gives a scale of 2, and half a unit is taken off
    // first: (10 - 0.5) * 2 = 19, plus the target's origin at 100, 50 gives 119, 69.
    ExpectPointNear(TransformPoint({10, 10}, import.Matrix()), 119, 69);
    import.Draw(target.Canvas(), TRectF{0, 0, 200, 100}, true);
    // The same scale with the origin at 0, 0. The matrix is built afresh by each draw; nothing of
    // the first target's offset remains.
    ExpectPointNear(TransformPoint({10, 10}, import.Matrix()), 19, 19);
}

TEST(SVGRender, DefaultsInheritanceAndOpacity)
{
    // At scale 1 a bitmap coordinate is the document's less 0.5: the box from 14 to 24 covers 13.5
    // to 23.5, so the sample at 19 is well inside.
    const QImage image = Render(Svg("<rect x='2' y='2' width='10' height='10'/>"
                                    "<g fill='red'><rect x='14' y='2' width='10' height='10'/>"
                                    "<rect x='26' y='2' width='10' height='10' fill='none' stroke='blue'/></g>"
                                    "<g opacity='0.5'><rect x='2' y='20' width='10' height='10' opacity='1' fill='blue'/>"
                                    "<rect x='14' y='20' width='10' height='10' fill='blue'/></g>"));
    EXPECT_RGB(image, 7, 7, 0, 0, 0);           // black fill by default
    EXPECT_RGB(image, 19, 7, 255, 0, 0);        // inherited fill
    EXPECT_RGB(image, 31, 7, 255, 255, 255);    // fill none
    // Its stroke, 1 wide about x = 25.5, anti-aliased over the two columns.
    EXPECT_GT(At(image, 25, 7).blue() + At(image, 26, 7).blue(), 400);
    // Bare white would pass the blue check too, with 510. The stroke covers the area of one
    // column, so red must fall from 510 to about 255, however the two columns share it.
    EXPECT_LT(At(image, 25, 7).red() + At(image, 26, 7).red(), 300);
    // SVG itself would multiply the two opacities and give 127, 127, 255 here.
    EXPECT_RGB(image, 7, 25, 0, 0, 255);        // the nearest opacity wins: opaque
    // Blue at 0.5 over white keeps half of the background's red and green: 255 * 0.5 is about 127.
    EXPECT_RGB(image, 19, 25, 127, 127, 255);   // the group's 0.5
    // No stroke by default: the fill's edge at 1.5 covers half of the column.
    EXPECT_TRUE(Near(At(image, 1, 6), 128, 128, 128, 30)) << At(image, 1, 6).name().toStdString();
}

// In SVG the rule would set the stroke alone and the element's red fill would stay. Here a class
// rule replaces the element's style as a whole.
TEST(SVGRender, ClassRuleGivesTheWholeStyle)
{
    const QImage image = Render(Svg("<style>.a{stroke:lime}</style>"
                                    "<rect class='a' x='5' y='5' width='20' height='20' fill='red' stroke-width='4'/>"));
    // The rule's own defaults: black fill, stroke width 1; the element's fill and width are
    // not used (a width of 4 would reach column 6).
    EXPECT_RGB(image, 15, 15, 0, 0, 0);
    EXPECT_RGB(image, 6, 15, 0, 0, 0);
    // High green with low red can only be the lime stroke: white would raise both sums, and the
    // black fill neither.
    EXPECT_GT(At(image, 4, 15).green() + At(image, 5, 15).green(), 200);
    EXPECT_LT(At(image, 4, 15).red() + At(image, 5, 15).red(), 120); // a red fill would give 510
}

TEST(SVGRender, ClipPathClipsToTheCircle)
{
    const QImage image = Render(Svg("<defs><clipPath id='c'><circle cx='20' cy='20' r='10'/></clipPath></defs>"
                                    "<style>.k{clip-path:url(#c)}</style>"
                                    "<rect class='k' width='40' height='40'/>"
                                    "<rect width='6' height='6' fill='red'/>"));
    EXPECT_RGB(image, 20, 20, 0, 0, 0);
    // Inside the circle's bounding box, which starts at 9.5, but about 13.4 from its centre at
    // 19.5, 19.5. White here shows a clip to the circle, not to its box.
    EXPECT_RGB(image, 10, 10, 255, 255, 255);
    EXPECT_RGB(image, 2, 20, 255, 255, 255);
    EXPECT_RGB(image, 2, 2, 255, 0, 0); // the clip ends with its element
}

TEST(SVGRender, AnSvgPictureInAnImageElementFollowsTheViewTransform)
{
    // The inner picture fills its 10 x 10 view; the outer view is drawn at twice its size.
    const QByteArray inner = Svg("<rect width='10' height='10' fill='red'/>", "viewBox='0 0 10 10'").toUtf8();
    // These attributes replace the default ones, hence the repeated viewBox. Base64 has no quotes
    // or angle brackets, so the inner document can sit in the href without escaping.
    const QImage image = Render(Svg("<image x='20' y='20' width='10' height='10' xlink:href='data:image/svg+xml;base64,"
                                        + QString::fromLatin1(inner.toBase64()) + "'/>",
                                    "xmlns:xlink='http://www.w3.org/1999/xlink' viewBox='0 0 40 40'"),
                                80, 80);
    // The inner view puts its origin at 19.5 inside the element's box, the outer view maps
    // x to (x - 0.5) * 2: the picture covers 38 to 58 on the bitmap.
    for (const QPoint& p : {QPoint(40, 40), QPoint(48, 48), QPoint(56, 56)})
        EXPECT_RGB(image, p.x(), p.y(), 255, 0, 0);
    // Where the element's box lies in untransformed pixels there is nothing.
    for (const QPoint& p : {QPoint(22, 22), QPoint(28, 28), QPoint(35, 48), QPoint(61, 48)})
        EXPECT_RGB(image, p.x(), p.y(), 255, 255, 255);
}

TEST(SVGRender, PartsThatDifferFromSvg)
{
    const QImage image = Render(Svg("<defs><linearGradient id='g'/></defs>"
                                    "<rect x='0' y='0' width='10' height='10' fill='url(#g)'/>"
                                    "<rect id='r' x='12' y='0' width='10' height='10' fill='red'/>"
                                    "<use href='#r' x='20'/>"
                                    "<rect x='0' y='20' width='10' height='10' fill='rgba(255,0,0,0.2)'/>"
                                    "<rect x='20' y='20' width='15' height='15' rx='7' ry='7' fill='lime'/>"));
    EXPECT_RGB(image, 5, 5, 0, 0, 0);        // a gradient paints black
    // A drawn copy would cover 31.5 to 41.5 and make this pixel red.
    EXPECT_RGB(image, 33, 5, 255, 255, 255); // use draws nothing
    // Blended at 0.2 over white it would be 255, 204, 204.
    EXPECT_RGB(image, 5, 25, 255, 0, 0);     // an alpha other than 0 paints opaque
    // The box starts at 19.5, so a rounded corner would have its centre at 26.5, 26.5. The point
    // 21, 21 is about 7.8 from there, beyond the radius of 7, and would not be full lime.
    EXPECT_RGB(image, 21, 21, 0, 255, 0);    // rx and ry are ignored
}

TEST(SVGRender, LineEndsAndEncodingsDrawAsTheLFFile)
{
    // Line breaks inside path data, point lists, transforms, a style sheet and a text.
    const QString lines = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 40 40'>\n"
                          "<style>\n.a{\n fill: blue;\n}\n</style>\n"
                          "<path d='M2 2\nL18 2\nL18 18\nz' fill='red'/>\n"
                          "<polygon class='a' points='22,2\n38,2\n38,18'/>\n"
                          "<g transform='translate(0 20)\nscale(1)'><rect width='10' height='10' fill='lime'/></g>\n"
                          "<text x='20' y='36' font-size='12'>a\nb</text>\n"
                          "</svg>\n";
    // The LF drawing is the reference for the other encodings. Its colours are checked first, so
    // that the comparisons below cannot pass on blank images.
    const QImage expected = Render(lines);
    EXPECT_RGB(expected, 12, 6, 255, 0, 0);
    EXPECT_RGB(expected, 36, 6, 0, 0, 255);
    EXPECT_RGB(expected, 5, 25, 0, 255, 0);

    // Writes the byte-order mark and then both bytes of each code unit, whatever the byte order of
    // the machine: '<' becomes 3C 00 in little-endian and 00 3C in big-endian.
    auto utf16 = [](const QString& text, bool bigEndian) {
        QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
        for (const QChar c : text) {
            const char high = char(c.unicode() >> 8);
            const char low = char(c.unicode() & 0xFF);
            // The explicit length of 1 keeps the zero bytes, which a null-terminated string would
            // drop.
            bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1} : QByteArray{&low, 1} + QByteArray{&high, 1};
        }
        return bytes;
    };
    QString crlf = lines;
    crlf.replace("\n", "\r\n");
    // Starts from the LF text again; replacing in crlf would leave two carriage returns for each
    // break.
    QString cr = lines;
    cr.replace("\n", "\r");
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"CR LF", crlf.toUtf8()},
        {"lone CR", cr.toUtf8()},
        {"UTF-8 byte-order mark, CR LF", "\xEF\xBB\xBF" + crlf.toUtf8()},
        {"UTF-16 little-endian with its mark, CR LF", utf16(crlf, false)},
        {"UTF-16 big-endian with its mark, LF", utf16(lines, true)},
    };
    for (const auto& entry : cases) {
        // Names the case in failures raised inside RenderBytes as well.
        SCOPED_TRACE(entry.Name);
        // Every pixel must match exactly; there is no tolerance here.
        EXPECT_TRUE(RenderBytes(entry.Bytes) == expected);
        TVodGraphicsSVGImport import;
        TMemoryStream stream;
        stream.Write(entry.Bytes.constData(), entry.Bytes.size());
        import.LoadFromStream(&stream);
        // Must be an ASSERT, since back() on an empty list is undefined.
        ASSERT_EQ(import.ElementCount(), 4);
        EXPECT_EQ(import.ElementList().back()->FType, etText);
        // Both CR LF and a lone CR must arrive as one LF, as XML prescribes; a carriage return
        // left in the text would fail here.
        EXPECT_EQ(import.ElementList().back()->FText, "a\nb");
    }
}

TEST(SVGRender, GenerateBitmapThroughTheGdiContext)
{
    NativeContextScope scope;
    TVodGraphicsSVGImport import;
    // Null is the answer only while no document is loaded; compare the oversized request below.
    EXPECT_EQ(import.GenerateBitmap(10, 10), nullptr);
    import.LoadFromText(Svg("<rect x='100' y='0' width='100' height='100' fill='red'/>", "viewBox='0 0 200 100'"));
    TVodBitmap* half = import.GenerateBitmap(100, 50);
    ASSERT_NE(half, nullptr);
    ASSERT_EQ(half->Width(), 100);
    ASSERT_EQ(half->Height(), 50);
    // The view is halved, so the red box from 100 to 200 covers about 50 to 100: x = 75 is inside
    // and x = 25 outside.
    const QImage image = *half->Bitmap()->Image();
    EXPECT_TRUE(Near(QColor::fromRgba(image.pixel(75, 25)), 255, 0, 0));
    // Only "not red" is asked, which leaves the colour of unpainted pixels open.
    EXPECT_FALSE(Near(QColor::fromRgba(image.pixel(25, 25)), 255, 0, 0));
    // With -1 for both sides the size comes from the viewBox.
    TVodBitmap* natural = import.GenerateBitmap(-1, -1);
    EXPECT_EQ(natural->Width(), 200);
    EXPECT_EQ(natural->Height(), 100);
    // Above the side limit nothing is allocated: an empty bitmap.
    TVodBitmap* huge = import.GenerateBitmap(100000, 100000);
    // At 4 bytes a pixel this size would need 40 GB. The caller still gets an object, not null.
    ASSERT_NE(huge, nullptr);
    EXPECT_TRUE(IsPictureEmpty(huge));
}

TEST(SVGRender, HugeNumbersDrawWithoutInfinities)
{
    // 1e30 fits in a float, whose largest value is about 3.4e38, but a product such as 1e30 * 1e30
    // does not and would become infinity.
    for (const QString& body : {
             QString("<rect x='1e30' y='-1e30' width='1e30' height='1e30'/>"),
             QString("<circle cx='20' cy='20' r='1e30' stroke='red' stroke-width='1e30'/>"),
             QString("<path d='M0 0 A 1e30 1e30 0 1 1 20 20 L 1e30 1e30 z'/>"),
             QString("<g transform='scale(1e30)'><rect width='1e30' height='1e30'/></g>"),
             QString("<text font-size='1e30' x='1' y='30'>big</text><rect width='1' height='1'/>"),
         }) {
        const QImage image = Render(Svg(body));
        // No pixel is claimed for such input; the test is that loading and drawing come to an end
        // and return an image.
        EXPECT_EQ(image.width(), 40) << body.toStdString();
    }
}

TEST(SVGRender, SvgFileThroughThePictureClass)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("icon.svg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Svg("<rect width='24' height='24' fill='red'/>", "viewBox='0 0 24 24'").toUtf8());
    // Closing flushes the buffered bytes, so the picture finds the whole file.
    file.close();
    TPicture picture;
    picture.LoadFromFile(path);
    // TPicture is given only the path; the cast shows that it chose the SVG class by itself.
    auto* svg = dynamic_cast<TVodSVGBitmap*>(picture.Graphic());
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(svg->Width(), 24);
    EXPECT_EQ(svg->Height(), 24);

    // Sides beyond the int range saturate.
    TVodSVGBitmap huge;
    TMemoryStream stream;
    // A width of 1e30 must end at the largest int and a height of -1e30 at the smallest. A plain
    // C++ cast of such values is undefined.
    const QByteArray text = Svg("<rect width='1' height='1'/>", "viewBox='0 0 1e30 -1e30'").toUtf8();
    stream.Write(text.constData(), text.size());
    huge.LoadFromStream(stream);
    EXPECT_EQ(huge.Width(), std::numeric_limits<int>::max());
    EXPECT_EQ(huge.Height(), std::numeric_limits<int>::min());
}

TEST(SVGRender, GdiPlusPictureDrawsItsSvgNaturalAndStretched)
{
    NativeContextScope scope;
    TGDIPPicture picture;
    const QByteArray text = Svg("<rect width='16' height='16' fill='red'/>", "viewBox='0 0 16 16'").toUtf8();
    TMemoryStream stream;
    stream.Write(text.constData(), text.size());
    picture.LoadFromStream(stream);
    ASSERT_TRUE(picture.HasSVG());
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(80, 40);
    target.Canvas()->Brush()->SetColor(clWhite);
    target.Canvas()->FillRect(TRect{0, 0, 80, 40});
    {
        // The block ends the GDI+ object's life before the pixels are read, so no drawing is still
        // pending on the canvas handle.
        TGPGraphics graphics(target.Canvas()->Handle());
        // Natural size: 16 pixels from 2 reach 18, so x = 10 is red and x = 20 still white.
        picture.DrawImage(&graphics, 2, 2);
        // Stretched to 32 pixels, it covers about 30 to 62. The sample at 58, 30 would be white at
        // natural size, which would end at 46.
        picture.DrawImageRect(&graphics, 30, 2, 32, 32);
    }
    const QImage image = target.Image()->copy();
    EXPECT_RGB(image, 10, 10, 255, 0, 0);
    EXPECT_RGB(image, 20, 10, 255, 255, 255);
    EXPECT_RGB(image, 58, 30, 255, 0, 0);
    EXPECT_RGB(image, 66, 30, 255, 255, 255);
}
