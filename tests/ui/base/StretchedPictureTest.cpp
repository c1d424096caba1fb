// Pictures stretched into a rectangle by every drawing road: a canvas's StretchDraw of the
// HTML and GDI+ pictures (drawn through GDI+) and of a bitmap (through GDI), and each drawing
// context's DrawBitmap. The ink lies inside the rectangle and covers it to its edges.
#include "PictureTestSupport.h"

#include "platform/gdi/Graphics.h"
#include "platform/rtl/Classes.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/PictureContainer.h"
#include "ui/base/VodGraphics.Win.h"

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
