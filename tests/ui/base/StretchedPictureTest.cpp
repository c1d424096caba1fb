// Pictures stretched into a rectangle by every drawing road: a canvas's StretchDraw of the
// HTML and GDI+ pictures (drawn through GDI+) and of a bitmap (through GDI), and each drawing
// context's DrawBitmap. The ink lies inside the rectangle and covers it to its edges.
#include "PictureTestSupport.h"

#include "platform/gdi/Graphics.h"
#include "platform/gdiplus/GdiPlusFacade.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/rtl/Classes.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/PictureContainer.h"
#include "ui/base/PictureRegistration.h"
#include "ui/base/VodGDIP.h"
#include "ui/base/VodGraphics.Win.h"
#include "ui/base/VodGraphicsHTMLEngine.h"
#include "ui/base/VodTypes.h"

#include <QTemporaryDir>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace PictureTest;

namespace {

constexpr QRgb Green = 0xFF00A000u;
constexpr int Width = 100, Height = 70;

// A white 32-bit bitmap.
std::unique_ptr<TBitmap> WhiteBitmap()
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(Width, Height);
    bitmap->Image()->fill(0xFFFFFFFFu);
    return bitmap;
}

} // namespace

// Mended: a 14 x 10 picture stretched to 18 x 13 at x 40 put ink on x 39 to 58 and faded its
// edge pixels (the GDI+ engine read transparency past the picture's edges). Stretched up and
// down to every size from 5 x 4 to 38 x 31, odd sizes among them, by each road, the ink lies
// inside the rectangle and every pixel of the rectangle is the picture's colour.
TEST(StretchedPictures, InkStaysInsideTheRectangleAndCoversItByEveryRoad)
{
    InitializeVodGraphicsTypes();
    const TVodGraphicsContextClass previous = NativeContextClass();
    SetNativeContextClass(GetNativeContextClass());
    const QByteArray png = Encode(Solid(14, 10, Green), "PNG");
    THTMLPicture html;
    html.LoadFromStream(*StreamOf(png));
    TGDIPPicture gdip;
    gdip.LoadFromStream(*StreamOf(png));
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(14, 10);
    bitmap.Image()->fill(Green);
    struct Road {
        const char* Name;
        std::function<void(TBitmap& target, const TRect& rect)> Draw;
    };
    auto throughContext = [&](bool native) {
        return [&bitmap, native](TBitmap& target, const TRect& rect) {
            TVodGraphics canvas(target.Canvas(), native);
            canvas.Context()->DrawBitmap(&bitmap, TRectF{0, 0, 14, 10}, RectFFromRect(rect), 1);
            canvas.EndScene();
        };
    };
    const std::vector<Road> roads = {
        {"a canvas's StretchDraw of an HTML picture", [&](TBitmap& target, const TRect& rect) { target.Canvas()->StretchDraw(rect, &html); }},
        {"a canvas's StretchDraw of a GDI+ picture", [&](TBitmap& target, const TRect& rect) { target.Canvas()->StretchDraw(rect, &gdip); }},
        {"a canvas's StretchDraw of a bitmap", [&](TBitmap& target, const TRect& rect) { target.Canvas()->StretchDraw(rect, &bitmap); }},
        {"the GDI context's DrawBitmap", throughContext(false)},
        {"the GDI+ context's DrawBitmap", throughContext(true)},
    };
    for (const Road& road : roads) {
        for (int width = 5; width <= 38; ++width) {
            for (int height = 4; height <= 31; ++height) {
                SCOPED_TRACE(testing::Message() << road.Name << ", " << width << " x " << height);
                const TRect rect{40, 10, 40 + width, 10 + height};
                std::unique_ptr<TBitmap> target = WhiteBitmap();
                road.Draw(*target, rect);
                const QImage& pixels = *target->Image();
                int outside = 0, uncovered = 0;
                for (int y = 0; y < Height; ++y)
                    for (int x = 0; x < Width; ++x) {
                        const bool inside = x >= rect.Left && x < rect.Right && y >= rect.Top && y < rect.Bottom;
                        const QRgb pixel = pixels.pixel(x, y);
                        outside += !inside && pixel != 0xFFFFFFFFu ? 1 : 0;
                        uncovered += inside && pixel != Green ? 1 : 0;
                    }
                EXPECT_EQ(outside, 0);
                EXPECT_EQ(uncovered, 0);
            }
        }
    }
    SetNativeContextClass(previous);
}

namespace {

// A 40 x 30 picture of distinct pixels (a colour per column and row), opaque or with a
// transparent one-pixel frame, as PNG bytes.
QByteArray Pattern(bool transparentEdge)
{
    QImage image(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool edge = x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1;
            image.setPixel(x, y, transparentEdge && edge ? 0u : qRgb(x * 6, y * 8, 255 - x * 3));
        }
    return Encode(image, "PNG");
}

// The pixels of a white target after draw.
QImage Drawn(const std::function<void(TBitmap& target)>& draw)
{
    std::unique_ptr<TBitmap> target = WhiteBitmap();
    draw(*target);
    return target->Image()->copy();
}

// The rectangles a picture is drawn into: reduced, enlarged, at its own size, off the grid
// along one axis, and partly outside the target.
const std::vector<TRect> Rectangles = {{5, 5, 21, 17}, {3, 2, 90, 64}, {30, 20, 70, 50}, {11, 9, 23, 58},
                                       {-25, 40, 35, 80}};

// A way of drawing a 40 x 30 picture into a rectangle of a target.
struct TDrawRoad {
    const char* Name;
    std::function<void(TBitmap& target, const TRect& rect)> Draw;
};

// Each road's first draw keeps at most one copy of the picture with a pixel around it; its
// later draws into every rectangle, three times over, copy no pixel.
void ExpectDrawnAgainCopiesNoPixel(const std::vector<TDrawRoad>& roads)
{
    for (const TDrawRoad& road : roads) {
        SCOPED_TRACE(road.Name);
        const quint64 before = GdiPlus::EdgePaddedPixelsCopied();
        road.Draw(*WhiteBitmap(), Rectangles.front());
        EXPECT_LE(GdiPlus::EdgePaddedPixelsCopied() - before, quint64(42 * 32));
        const quint64 kept = GdiPlus::EdgePaddedPixelsCopied();
        for (int again = 0; again < 3; ++again)
            for (const TRect& rect : Rectangles)
                road.Draw(*WhiteBitmap(), rect);
        EXPECT_EQ(GdiPlus::EdgePaddedPixelsCopied(), kept);
    }
}

} // namespace

// Mended: every draw of a picture at another size than its own decoded its bytes and copied
// its whole image with padded edges, so one draw of a 1920 x 1080 picture shown at 64 x 36
// cost three to four times its draw at its own size, and a text naming it 30 times took
// seconds to paint. Drawn again, by each road, a picture copies no pixel: the first draw keeps
// one copy of the picture, which every later draw (and every copy of the picture, such as a
// container hands out for each draw) samples.
TEST(StretchedPictures, APictureDrawnAgainCopiesNoPixel)
{
    InitializeVodGraphicsTypes();
    RegisterUiBasePictureClasses();
    const TVodGraphicsContextClass previous = NativeContextClass();
    SetNativeContextClass(GetNativeContextClass());
    const QByteArray png = Pattern(false);
    THTMLPicture html;
    html.LoadFromStream(*StreamOf(png));
    TGDIPPicture gdip;
    gdip.LoadFromStream(*StreamOf(png));
    TGDIPPicture copied;
    copied.LoadFromStream(*StreamOf(png));
    TPictureContainer container(nullptr);
    TPictureItem* item = container.Items()->Add();
    item->SetName(QStringLiteral("pattern"));
    item->Picture()->LoadFromStream(*StreamOf(png));
    auto inContext = [&](bool native) {
        return [&container, native](TBitmap& target, const TRect& rect) {
            TVodGraphics canvas(target.Canvas(), native);
            // A new copy of the container's picture for every draw, as markup gets it.
            TPicture* picture = container.FindBitmap(QStringLiteral("pattern"));
            canvas.Context()->DrawBitmap(picture->Graphic(), TRectF{0, 0, 40, 30}, RectFFromRect(rect), 1);
            canvas.EndScene();
        };
    };
    const std::vector<TDrawRoad> roads = {
        {"a canvas's StretchDraw of an HTML picture", [&](TBitmap& target, const TRect& rect) { target.Canvas()->StretchDraw(rect, &html); }},
        {"a canvas's StretchDraw of a GDI+ picture", [&](TBitmap& target, const TRect& rect) { target.Canvas()->StretchDraw(rect, &gdip); }},
        {"a GDI+ picture's DrawImageRect", [&](TBitmap& target, const TRect& rect) {
             TGPGraphics graphics(target.Canvas()->Handle());
             gdip.DrawImageRect(&graphics, rect.Left, rect.Top, rect.Width(), rect.Height()); }},
        {"a new copy of a GDI+ picture for every draw", [&](TBitmap& target, const TRect& rect) {
             TGDIPPicture copy;
             copy.Assign(&copied);
             target.Canvas()->StretchDraw(rect, &copy); }},
        {"the GDI context's DrawBitmap of a container's picture", inContext(false)},
        {"the GDI+ context's DrawBitmap of a container's picture", inContext(true)},
    };
    ExpectDrawnAgainCopiesNoPixel(roads);
    SetNativeContextClass(previous);
}

// A picture drawn from its kept copy paints, pixel for pixel, what its image drawn on its own
// paints (the image decoded for that one draw, its edges padded for it), reduced, enlarged, at
// its own size, off the pixel grid and partly outside the target, opaque and with a
// transparent edge, at its first draw and at later ones.
TEST(StretchedPictures, AKeptPictureDrawsWhatItsImageDraws)
{
    for (const bool transparentEdge : {false, true}) {
        const QByteArray png = Pattern(transparentEdge);
        THTMLPicture picture;
        picture.LoadFromStream(*StreamOf(png));
        for (int pass = 0; pass < 2; ++pass) {
            for (const TRect& rect : Rectangles) {
                SCOPED_TRACE(testing::Message() << (transparentEdge ? "transparent edge" : "opaque") << ", pass "
                                                << pass << ", " << rect.Left << "," << rect.Top << " " << rect.Width()
                                                << " x " << rect.Height());
                const QImage kept = Drawn([&](TBitmap& target) { target.Canvas()->StretchDraw(rect, &picture); });
                const QImage direct = Drawn([&](TBitmap& target) {
                    TMemoryStream data;
                    data.WriteBuffer(png);
                    std::unique_ptr<TGPImage> image = OpenPictureImage(data);
                    TGPGraphics graphics(target.Canvas()->Handle());
                    graphics.DrawImageRect(image.get(), rect.Left, rect.Top, rect.Width(), rect.Height());
                });
                EXPECT_EQ(kept, direct);
                EXPECT_NE(kept, WhiteBitmap()->Image()->copy());
            }
        }
    }
}

// A picture whose bytes change draws its new bytes: an HTML picture loaded again, a
// container's picture loaded again (its copies follow), a GDI+ picture given another
// picture, and a picture given another graphic. The copies made before the change keep
// drawing what they hold.
TEST(StretchedPictures, APictureThatChangesDrawsItsNewPixels)
{
    InitializeVodGraphicsTypes();
    RegisterUiBasePictureClasses();
    const QByteArray green = Encode(Solid(14, 10, Green), "PNG");
    const QByteArray blue = Encode(Solid(14, 10, 0xFF0000C0u), "PNG");
    const TRect rect{40, 10, 72, 30};
    auto colourOf = [&](const std::function<void(TBitmap& target)>& draw) {
        return Drawn(draw).pixel(50, 20);
    };
    auto stretched = [&](TGraphic* graphic) {
        return colourOf([&](TBitmap& target) { target.Canvas()->StretchDraw(rect, graphic); });
    };

    THTMLPicture html;
    html.LoadFromStream(*StreamOf(green));
    EXPECT_EQ(stretched(&html), Green);
    THTMLPicture before;
    before.Assign(&html);
    html.LoadFromStream(*StreamOf(blue));
    EXPECT_EQ(stretched(&html), 0xFF0000C0u);
    EXPECT_EQ(stretched(&before), Green);

    TPictureContainer container(nullptr);
    TPictureItem* item = container.Items()->Add();
    item->SetName(QStringLiteral("p"));
    item->Picture()->LoadFromStream(*StreamOf(green));
    auto fromContainer = [&] { return stretched(container.FindBitmap(QStringLiteral("p"))->Graphic()); };
    EXPECT_EQ(fromContainer(), Green);
    QTemporaryDir folder;
    item->Picture()->LoadFromFile(WriteFile(folder.path(), QStringLiteral("blue.png"), blue));
    EXPECT_EQ(fromContainer(), 0xFF0000C0u);

    TGDIPPicture gdip, other;
    gdip.LoadFromStream(*StreamOf(green));
    other.LoadFromStream(*StreamOf(blue));
    EXPECT_EQ(stretched(&gdip), Green);
    gdip.Assign(&other);
    EXPECT_EQ(stretched(&gdip), 0xFF0000C0u);
    other.LoadFromStream(*StreamOf(green));
    EXPECT_EQ(stretched(&other), Green);
    EXPECT_EQ(stretched(&gdip), 0xFF0000C0u);

    TPicture picture;
    picture.LoadFromStream(*StreamOf(green));
    EXPECT_EQ(stretched(picture.Graphic()), Green);
    picture.LoadFromStream(*StreamOf(blue));
    EXPECT_EQ(stretched(picture.Graphic()), 0xFF0000C0u);
}

namespace {

// Draws a graphic stretched into rect on the target through the GDI+ context.
void DrawInGdiPlusContext(TBitmap& target, TGraphic* graphic, const TRect& rect)
{
    TVodGraphics canvas(target.Canvas(), true);
    canvas.Context()->DrawBitmap(graphic, TRectF{0, 0, float(graphic->Width()), float(graphic->Height())},
                                 RectFFromRect(rect), 1);
    canvas.EndScene();
}

} // namespace

// Mended: a graphic of any other class than the two pictures (a bitmap, a PNG image, a picture
// read anew from its file for every paint as markup's "FILE://" pictures are) drawn by the
// GDI+ context was copied into a new image and copied again with padded edges at every draw,
// so its cost grew with the whole picture however small it was shown. Drawn again, it copies
// no pixel.
TEST(StretchedPictures, AGraphicOfAnyClassDrawnAgainByTheGdiPlusContextCopiesNoPixel)
{
    InitializeVodGraphicsTypes();
    InitializeVodTypes();
    RegisterUiBasePictureClasses();
    RegisterExtCtrlsClasses();
    const TVodGraphicsContextClass previous = NativeContextClass();
    SetNativeContextClass(GetNativeContextClass());
    // Bytes of their own, so that no drawing made by another test serves them.
    QImage pattern = QImage::fromData(Pattern(false), "PNG").convertToFormat(QImage::Format_ARGB32);
    pattern.setPixel(20, 15, qRgb(1, 2, 3));
    const QByteArray png = Encode(pattern, "PNG");
    QTemporaryDir folder;
    const QString file = WriteFile(folder.path(), QStringLiteral("pattern.png"), png);

    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(40, 30);
    *bitmap.Image() = pattern.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    TBitmap keyed;
    keyed.Assign(&bitmap);
    keyed.SetTransparent(true);
    TPngImage image;
    image.LoadFromStream(*StreamOf(png));
    const std::vector<TDrawRoad> roads = {
        {"a bitmap", [&](TBitmap& target, const TRect& rect) { DrawInGdiPlusContext(target, &bitmap, rect); }},
        {"a bitmap with a transparent colour",
         [&](TBitmap& target, const TRect& rect) { DrawInGdiPlusContext(target, &keyed, rect); }},
        {"a PNG image", [&](TBitmap& target, const TRect& rect) { DrawInGdiPlusContext(target, &image, rect); }},
        {"a picture read from its file for every draw", [&](TBitmap& target, const TRect& rect) {
             TPicture picture;
             ASSERT_TRUE(LoadPictureFile(&picture, file));
             ASSERT_NE(dynamic_cast<TPngImage*>(picture.Graphic()), nullptr);
             DrawInGdiPlusContext(target, picture.Graphic(), rect);
         }},
        {"markup naming the file", [&](TBitmap& target, const TRect& rect) {
             TVodGraphics canvas(target.Canvas(), true);
             TDrawMarkupTextArgs args;
             args.Graphics = &canvas;
             args.Text = QStringLiteral("<img src=\"FILE://%1\" width=\"%2\" height=\"%3\">a</b>")
                             .arg(file)
                             .arg(rect.Width())
                             .arg(rect.Height());
             args.Rect = RectFFromRect(rect);
             DrawMarkupText(args);
             canvas.EndScene();
         }},
    };
    ExpectDrawnAgainCopiesNoPixel(roads);
    SetNativeContextClass(previous);
}

// A graphic drawn by the GDI+ context and then changed is drawn as it is now: a bitmap whose
// pixels are written directly, through its canvas or through GDI+ on its canvas, or that
// takes a transparent colour, and a PNG image loaded again.
TEST(StretchedPictures, AGraphicThatChangesIsDrawnByTheGdiPlusContextAsItIsNow)
{
    InitializeVodGraphicsTypes();
    RegisterExtCtrlsClasses();
    const TVodGraphicsContextClass previous = NativeContextClass();
    SetNativeContextClass(GetNativeContextClass());
    const TRect rect{40, 10, 72, 30};
    auto drawn = [&](TGraphic* graphic) {
        return Drawn([&](TBitmap& target) { DrawInGdiPlusContext(target, graphic, rect); }).pixel(50, 20);
    };
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(14, 10);
    bitmap.Image()->fill(Green);
    EXPECT_EQ(drawn(&bitmap), Green);
    const struct {
        const char* Name;
        std::function<void()> Change;
        QRgb Drawn;
    } changes[] = {
        {"its pixels written", [&] { bitmap.Image()->fill(0xFF0000C0u); }, 0xFF0000C0u},
        {"its canvas filled", [&] {
             bitmap.Canvas()->Brush()->SetColor(clRed);
             bitmap.Canvas()->FillRect(TRect{0, 0, 14, 10});
         }, 0xFFFF0000u},
        {"filled through GDI+", [&] {
             TGPGraphics graphics(bitmap.Canvas()->Handle());
             TGPSolidBrush brush(0xFF00C0C0u);
             graphics.FillRectangle(&brush, 0.0f, 0.0f, 14.0f, 10.0f);
         }, 0xFF00C0C0u},
        {"its colour made transparent", [&] { bitmap.SetTransparent(true); }, 0xFFFFFFFFu},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.Name);
        change.Change();
        EXPECT_EQ(drawn(&bitmap), change.Drawn);
    }

    TPngImage image;
    image.LoadFromStream(*StreamOf(Encode(Solid(14, 10, Green), "PNG")));
    EXPECT_EQ(drawn(&image), Green);
    image.LoadFromStream(*StreamOf(Encode(Solid(14, 10, 0xFF0000C0u), "PNG")));
    EXPECT_EQ(drawn(&image), 0xFF0000C0u);
    SetNativeContextClass(previous);
}
