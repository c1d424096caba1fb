// Far coordinates through both drawing contexts: every operation of a context that takes a
// place draws there or nowhere. A shape placed far beyond the bitmap leaves it blank; a long
// shape crossing it paints its visible part where it belongs.
#include "platform/gdi/Graphics.h"
#include "ui/base/VodGraphics.General.h"
#include "ui/base/VodGraphics.Win.h"

#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr int Width = 120, Height = 60;

// A white 32-bit bitmap with a canvas drawing on it through the GDI or the GDI+ context, a
// black one-pixel outline, a black fill and a 10-point black font.
struct Target {
    explicit Target(bool native) : Previous(NativeContextClass())
    {
        InitializeVodGraphicsTypes();
        SetNativeContextClass(GetNativeContextClass());
        Canvas.reset(TVodGraphics::CreateBitmapCanvas(Width, Height, native, false));
        Canvas->Bitmap()->Canvas()->Brush()->SetColor(clWhite);
        Canvas->Bitmap()->Canvas()->FillRect(TRect{0, 0, Width, Height});
        TVodGraphics& g = *Canvas;
        g.BeginScene();
        g.Stroke()->SetKind(gskSolid);
        g.Stroke()->SetColor(clBlack);
        g.Stroke()->SetWidth(1);
        g.Fill()->SetKind(gfkSolid);
        g.Fill()->SetColor(clBlack);
        g.Font()->SetName(QStringLiteral("Tahoma"));
        g.Font()->SetSize(10);
        g.Font()->SetColor(clBlack);
        Context()->SetStroke(g.Stroke());
        Context()->SetFill(g.Fill());
        Context()->SetFont(g.Font());
    }
    ~Target()
    {
        Canvas.reset();
        SetNativeContextClass(Previous);
    }
    TVodGraphicsContext* Context() const { return Canvas->Context(); }
    // The pixels that are not white, after the scene ends.
    QRegion Ink()
    {
        Canvas->EndScene();
        const QImage& image = *Canvas->Bitmap()->Image();
        QRegion ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) | 0xFF000000u) != 0xFFFFFFFFu)
                    ink += QRect(x, y, 1, 1);
        return ink;
    }

    TVodGraphicsContextClass Previous;
    std::unique_ptr<TVodGraphics> Canvas;
};

// A solid 14 x 10 picture.
std::unique_ptr<TBitmap> Picture()
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(14, 10);
    bitmap->Image()->fill(qRgb(0, 160, 0));
    return bitmap;
}

const char* ContextName(bool native)
{
    return native ? "GDI+" : "GDI";
}

} // namespace

// Mended: the GDI+ context's DrawText of a rectangle at x or y 16,777,266 painted at 50, and
// its rectangles, lines, paths and pictures placed as far wrapped back onto the bitmap the
// same way (the bullets, check boxes, buttons and backgrounds of markup placed by a far offset
// or indent). Every operation that takes a place, given one far out across or down, leaves the
// bitmap blank in both contexts.
TEST(VodGraphicsFarCoordinates, EveryOperationPlacedFarAwayDrawsNothing)
{
    const std::unique_ptr<TBitmap> picture = Picture();
    // The shape's top-left: (p, 10) across, (10, p) down.
    using Drawing = std::function<void(Target&, float x, float y)>;
    struct Case {
        const char* Name;
        Drawing Draw;
    };
    auto polygon = [](float x, float y) {
        return TVodGraphicsPathPolygon{{x, y}, {x + 20, y}, {x + 10, y + 9}};
    };
    auto path = [](float x, float y) {
        TVodGraphicsPath result;
        result.AddRectangle(TRectF{x, y, x + 20, y + 10});
        result.AddEllipse(TRectF{x + 2, y + 2, x + 18, y + 8});
        return result;
    };
    auto text = [](Target& t, float x, float y, bool wrap, TVodGraphicsTextAlign align, float angle) {
        t.Context()->DrawText(QStringLiteral("Hxg far text"), TRectF{x, y, x + 100, y + 40}, wrap, align, gtaCenter,
                              gttNone, angle);
    };
    const std::vector<Case> cases = {
        {"DrawLine", [](Target& t, float x, float y) { t.Context()->DrawLine(t.Canvas->Stroke(), {x, y}, {x + 20, y + 5}, gcpmNone, gcpmNone); }},
        {"DrawPolygon", [&](Target& t, float x, float y) { t.Context()->DrawPolygon(t.Canvas->Stroke(), polygon(x, y)); }},
        {"FillPolygon", [&](Target& t, float x, float y) { t.Context()->FillPolygon(t.Canvas->Fill(), polygon(x, y)); }},
        {"DrawPolyline", [&](Target& t, float x, float y) { t.Context()->DrawPolyline(t.Canvas->Stroke(), polygon(x, y)); }},
        {"FillPolyline", [&](Target& t, float x, float y) { t.Context()->FillPolyline(t.Canvas->Fill(), polygon(x, y)); }},
        {"FillArc", [](Target& t, float x, float y) { t.Context()->FillArc(t.Canvas->Fill(), {x + 10, y + 5}, {10, 5}, 0, 270); }},
        {"DrawArc", [](Target& t, float x, float y) { t.Context()->DrawArc(t.Canvas->Stroke(), {x + 10, y + 5}, {10, 5}, 0, 270); }},
        {"FillRect", [](Target& t, float x, float y) { t.Context()->FillRect(t.Canvas->Fill(), TRectF{x, y, x + 20, y + 10}, gcrmNone); }},
        {"FillRect with a gradient", [](Target& t, float x, float y) {
             t.Canvas->Fill()->SetKind(gfkGradient);
             t.Canvas->Fill()->SetColorTo(clBlue);
             t.Context()->SetFill(t.Canvas->Fill());
             t.Context()->FillRect(t.Canvas->Fill(), TRectF{x, y, x + 20, y + 10}, gcrmNone); }},
        {"DrawRect", [](Target& t, float x, float y) { t.Context()->DrawRect(t.Canvas->Stroke(), TRectF{x, y, x + 20, y + 10}, AllGraphicsSides, gcrmNone); }},
        {"FillRoundRect", [](Target& t, float x, float y) { t.Context()->FillRoundRect(t.Canvas->Fill(), TRectF{x, y, x + 20, y + 10}, 4, AllGraphicsCorners, gcrmNone); }},
        {"DrawRoundRect", [](Target& t, float x, float y) { t.Context()->DrawRoundRect(t.Canvas->Stroke(), TRectF{x, y, x + 20, y + 10}, 4, AllGraphicsCorners, gcrmNone); }},
        {"FillEllipse", [](Target& t, float x, float y) { t.Context()->FillEllipse(t.Canvas->Fill(), TRectF{x, y, x + 20, y + 10}, gcrmNone); }},
        {"DrawEllipse", [](Target& t, float x, float y) { t.Context()->DrawEllipse(t.Canvas->Stroke(), TRectF{x, y, x + 20, y + 10}, gcrmNone); }},
        {"DrawBitmap stretched", [&](Target& t, float x, float y) { t.Context()->DrawBitmap(picture.get(), TRectF{0, 0, 14, 10}, TRectF{x, y, x + 18, y + 13}, 1); }},
        {"ClipRect", [](Target& t, float x, float y) {
             t.Context()->ClipRect(TRectF{x, y, x + 20, y + 10});
             t.Context()->FillRect(t.Canvas->Fill(), TRectF{0, 0, Width, Height}, gcrmNone); }},
        {"ClipPath", [&](Target& t, float x, float y) {
             const TVodGraphicsPath clip = path(x, y);
             t.Context()->ClipPath(&clip);
             t.Context()->FillRect(t.Canvas->Fill(), TRectF{0, 0, Width, Height}, gcrmNone); }},
        {"DrawFocusRectangle", [](Target& t, float x, float y) { t.Context()->DrawFocusRectangle(t.Canvas->Stroke(), TRectF{x, y, x + 20, y + 10}, clBlack, gcrmNone); }},
        {"DrawFocusPath", [&](Target& t, float x, float y) {
             const TVodGraphicsPath focus = path(x, y);
             t.Context()->DrawFocusPath(t.Canvas->Stroke(), &focus, clBlack); }},
        {"DrawPath as a path", [&](Target& t, float x, float y) {
             const TVodGraphicsPath shape = path(x, y);
             t.Context()->DrawPath(t.Canvas->Stroke(), &shape, pdmPath); }},
        {"FillPath as a path", [&](Target& t, float x, float y) {
             const TVodGraphicsPath shape = path(x, y);
             t.Context()->FillPath(t.Canvas->Fill(), &shape, pdmPath); }},
        {"DrawPath as polygons", [&](Target& t, float x, float y) {
             const TVodGraphicsPath shape = path(x, y);
             t.Context()->DrawPath(t.Canvas->Stroke(), &shape, pdmPolygon); }},
        {"FillPath as polygons", [&](Target& t, float x, float y) {
             const TVodGraphicsPath shape = path(x, y);
             t.Context()->FillPath(t.Canvas->Fill(), &shape, pdmPolygon); }},
        {"DrawText", [&](Target& t, float x, float y) { text(t, x, y, false, gtaLeading, 0); }},
        {"DrawText wrapped and centred", [&](Target& t, float x, float y) { text(t, x, y, true, gtaCenter, 0); }},
        {"DrawText turned", [&](Target& t, float x, float y) { text(t, x, y, false, gtaLeading, 90); }},
        {"DrawText underlined and struck out", [&](Target& t, float x, float y) {
             t.Canvas->Font()->SetStyle(FontStyleBit(fsUnderline) | FontStyleBit(fsStrikeOut));
             t.Context()->SetFont(t.Canvas->Font());
             text(t, x, y, false, gtaTrailing, 0); }},
        {"DrawText turned, underlined", [&](Target& t, float x, float y) {
             t.Canvas->Font()->SetStyle(FontStyleBit(fsUnderline));
             t.Context()->SetFont(t.Canvas->Font());
             text(t, x, y, false, gtaLeading, -30); }},
        {"a check box", [](Target& t, float x, float y) { t.Canvas->DrawCheckBox(TRectF{x, y, x + 13, y + 13}, true, true, true); }},
        {"a radio button", [](Target& t, float x, float y) { t.Canvas->DrawRadioButton(TRectF{x, y, x + 13, y + 13}, true, false, true); }},
        {"a button", [](Target& t, float x, float y) { t.Canvas->DrawButton(TRectF{x, y, x + 40, y + 20}, false, true, true, false); }},
    };
    for (const bool native : {false, true}) {
        // Placed on the bitmap, each draws.
        for (const Case& test : cases) {
            SCOPED_TRACE(testing::Message() << ContextName(native) << " " << test.Name << " near");
            Target target(native);
            test.Draw(target, 10, 10);
            EXPECT_FALSE(target.Ink().isEmpty());
        }
        for (const float far : {16777266.0f, 33554482.0f, -16777166.0f, 8388658.0f, 1e9f, 2.1e9f, -2.1e9f, 1e15f}) {
            for (const bool across : {true, false}) {
                for (const Case& test : cases) {
                    SCOPED_TRACE(testing::Message() << ContextName(native) << " " << test.Name << " at " << far
                                                    << (across ? " across" : " down"));
                    Target target(native);
                    test.Draw(target, across ? far : 10, across ? 10 : far);
                    EXPECT_TRUE(target.Ink().isEmpty());
                }
            }
        }
    }
}

// A long shape crossing the bitmap from far away paints its visible part where it belongs, in
// both contexts: a bar from 2^24 pixels left of the bitmap to as far right of it, a line along
// a row, a picture stretched from far left to x 80, an ellipse 2 * 10^9 pixels wide whose top
// touches row 30, and text centred in a box ten million pixels wide.
TEST(VodGraphicsFarCoordinates, LongShapesCrossingTheBitmapPaintTheirVisiblePart)
{
    const std::unique_ptr<TBitmap> picture = Picture();
    for (const bool native : {false, true}) {
        SCOPED_TRACE(ContextName(native));
        {
            Target target(native);
            target.Context()->FillRect(target.Canvas->Fill(), TRectF{-16777216, 20, 16777216, 30}, gcrmNone);
            // GDI fills a rectangle without its outline a row short.
            EXPECT_EQ(target.Ink(), QRegion(0, 20, Width, native ? 10 : 9));
        }
        {
            Target target(native);
            target.Context()->DrawLine(target.Canvas->Stroke(), {-16777216, 40}, {16777216, 40}, gcpmNone, gcpmNone);
            const QRegion ink = target.Ink();
            EXPECT_TRUE((ink - QRegion(0, 39, Width, 3)).isEmpty());
            for (int x = 0; x < Width; ++x)
                EXPECT_FALSE((ink & QRegion(x, 0, 1, Height)).isEmpty()) << x;
        }
        {
            Target target(native);
            target.Context()->DrawBitmap(picture.get(), TRectF{0, 0, 14, 10}, TRectF{-16777216, 10, 80, 23}, 1);
            EXPECT_EQ(target.Ink(), QRegion(0, 10, 80, 13));
        }
        {
            Target target(native);
            target.Context()->FillEllipse(target.Canvas->Fill(), TRectF{60 - 1e9f, 30, 60 + 1e9f, 30 + 2e9f}, gcrmNone);
            const QRegion ink = target.Ink();
            EXPECT_TRUE((ink & QRegion(0, 0, Width, 29)).isEmpty());
            EXPECT_TRUE((QRegion(0, 31, Width, Height - 31) - ink).isEmpty());
        }
        {
            Target target(native);
            target.Context()->DrawText(QStringLiteral("Hxg"), TRectF{-5e6f, 10, 5e6f + Width, 50}, false, gtaCenter,
                                       gtaCenter, gttNone, 0);
            const QRect ink = target.Ink().boundingRect();
            ASSERT_FALSE(ink.isEmpty());
            EXPECT_NEAR(ink.center().x(), Width / 2, 3);
            EXPECT_NEAR(ink.center().y(), 30, 4);
        }
    }
}
