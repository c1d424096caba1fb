// Far coordinates through both drawing contexts: every operation of a context that takes a
// place draws there or nowhere. A shape placed far beyond the bitmap leaves it blank; a long
// shape crossing it paints its visible part where it belongs.
#include "platform/gdi/Graphics.h"
#include "platform/gui/ImgList.h"
#include "ui/base/VodGraphics.General.h"
#include "ui/base/VodGraphics.Win.h"
#include "ui/base/VodGraphicsHTMLEngine.h"

#include <QImage>
#include <QRectF>
#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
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

// A 4 x 3 texture, tiled: a red column at its left, the rest dark blue, so a tile out of
// place shows.
void TileTexture(Target& t)
{
    TBitmap texture;
    texture.SetPixelFormat(pf32bit);
    texture.SetSize(4, 3);
    texture.Image()->fill(qRgb(0, 0, 160));
    for (int y = 0; y < 3; ++y)
        texture.Image()->setPixel(0, y, qRgb(200, 0, 0));
    t.Canvas->Stroke()->SetKind(gskNone);
    t.Canvas->Fill()->SetKind(gfkTexture);
    t.Canvas->Fill()->SetTexture(&texture);
    t.Canvas->Fill()->SetTextureMode(gtmTile);
}

// An int place for a far coordinate: held to the int range.
int HeldInt(float value)
{
    return int(std::clamp<double>(value, INT_MIN, INT_MAX));
}

const char* ContextName(bool native)
{
    return native ? "GDI+" : "GDI";
}

// The rectangles of a region, for messages.
std::string Described(const QRegion& region)
{
    std::string text;
    for (const QRect& r : region)
        text += std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x"
                + std::to_string(r.height()) + "; ";
    return text;
}

// A drawing placed in a box: each draws its shape, or its control, across the box given.
using Drawing = std::function<void(Target&, const TRectF& box)>;
struct Case {
    const char* Name;
    float Width, Height; // the box's size on the bitmap
    Drawing Draw;
    // A shape with curves, or a picture: stretched far, its curves are flattened into a
    // bounded number of lines and its pixels magnified past what the GDI+ engine samples, so
    // only its box bounds what it paints.
    bool Curved = false;
    // The box its geometry takes when drawn in a box, where Singles place it elsewhere (an arc
    // given by its centre and radius); none: the box itself.
    std::function<TRectF(const TRectF& box)> Extent = {};
};

// Every drawing call of the contexts that takes a place, and the canvas's rectangles and
// controls drawn through them, each with the box it is drawn in near the bitmap's corner.
std::vector<Case> EveryDrawing(const TBitmap* picture)
{
    auto polygon = [](const TRectF& b) {
        return TVodGraphicsPathPolygon{{b.Left, b.Top}, {b.Right, b.Top}, {b.Left + b.Width() / 2, b.Top + b.Height() * 0.9f}};
    };
    auto path = [](const TRectF& b) {
        TVodGraphicsPath result;
        result.AddRectangle(b);
        result.AddEllipse(TRectF{b.Left + 2, b.Top + 2, b.Right - 2, b.Bottom - 2});
        return result;
    };
    auto centre = [](const TRectF& b) { return TPointF{b.Left + b.Width() / 2, b.Top + b.Height() / 2}; };
    auto radius = [](const TRectF& b) { return TPointF{b.Width() / 2, b.Height() / 2}; };
    auto arc = [=](const TRectF& b) {
        const TPointF c = centre(b), r = radius(b);
        return TRectF{c.X - r.X, c.Y - r.Y, c.X + r.X, c.Y + r.Y};
    };
    auto text = [](Target& t, const TRectF& b, bool wrap, TVodGraphicsTextAlign align, float angle) {
        t.Context()->DrawText(QStringLiteral("Hxg far text"), b, wrap, align, gtaCenter, gttNone, angle);
    };
    auto gradient = [](Target& t, TVodGraphicsFillOrientation orientation, bool mirrored) {
        t.Canvas->Fill()->SetKind(gfkGradient);
        t.Canvas->Fill()->SetColorTo(clBlue);
        t.Canvas->Fill()->SetOrientation(orientation);
        if (mirrored) {
            t.Canvas->Fill()->SetColorMirror(clRed);
            t.Canvas->Fill()->SetColorMirrorTo(clGreen);
        }
        t.Context()->SetFill(t.Canvas->Fill());
    };
    auto dashed = [](Target& t) {
        t.Canvas->Stroke()->SetKind(gskDash);
        t.Context()->SetStroke(t.Canvas->Stroke());
    };
    return {
        {"DrawLine", 20, 5, [](Target& t, const TRectF& b) { t.Context()->DrawLine(t.Canvas->Stroke(), {b.Left, b.Top}, {b.Right, b.Bottom}, gcpmNone, gcpmNone); }},
        {"DrawPolygon", 20, 10, [=](Target& t, const TRectF& b) { t.Context()->DrawPolygon(t.Canvas->Stroke(), polygon(b)); }},
        {"FillPolygon", 20, 10, [=](Target& t, const TRectF& b) { t.Context()->FillPolygon(t.Canvas->Fill(), polygon(b)); }},
        {"DrawPolyline", 20, 10, [=](Target& t, const TRectF& b) { t.Context()->DrawPolyline(t.Canvas->Stroke(), polygon(b)); }},
        {"FillPolyline", 20, 10, [=](Target& t, const TRectF& b) { t.Context()->FillPolyline(t.Canvas->Fill(), polygon(b)); }},
        {"FillArc", 20, 10, [=](Target& t, const TRectF& b) { t.Context()->FillArc(t.Canvas->Fill(), centre(b), radius(b), 0, 270); }, true, arc},
        {"DrawArc", 20, 10, [=](Target& t, const TRectF& b) { t.Context()->DrawArc(t.Canvas->Stroke(), centre(b), radius(b), 0, 270); }, true, arc},
        {"FillRect", 20, 10, [](Target& t, const TRectF& b) { t.Context()->FillRect(t.Canvas->Fill(), b, gcrmNone); }},
        {"FillRect with a gradient", 20, 10, [=](Target& t, const TRectF& b) {
             gradient(t, gfoHorizontal, false);
             t.Context()->FillRect(t.Canvas->Fill(), b, gcrmNone); }},
        {"FillRect with a mirrored gradient across", 20, 10, [=](Target& t, const TRectF& b) {
             gradient(t, gfoHorizontal, true);
             t.Context()->FillRect(t.Canvas->Fill(), b, gcrmNone); }},
        {"FillRect with a mirrored gradient down", 20, 10, [=](Target& t, const TRectF& b) {
             gradient(t, gfoVertical, true);
             t.Context()->FillRect(t.Canvas->Fill(), b, gcrmNone); }},
        {"DrawRect", 20, 10, [](Target& t, const TRectF& b) { t.Context()->DrawRect(t.Canvas->Stroke(), b, AllGraphicsSides, gcrmNone); }},
        {"DrawRect with a dashed pen", 20, 10, [=](Target& t, const TRectF& b) {
             dashed(t);
             t.Context()->DrawRect(t.Canvas->Stroke(), b, AllGraphicsSides, gcrmNone); }},
        {"FillRoundRect", 20, 10, [](Target& t, const TRectF& b) { t.Context()->FillRoundRect(t.Canvas->Fill(), b, 4, AllGraphicsCorners, gcrmNone); }},
        {"FillRoundRect with a gradient", 20, 10, [=](Target& t, const TRectF& b) {
             gradient(t, gfoHorizontal, false);
             t.Context()->FillRoundRect(t.Canvas->Fill(), b, 4, AllGraphicsCorners, gcrmNone); }},
        {"FillRoundRect with a mirrored gradient across", 20, 10, [=](Target& t, const TRectF& b) {
             gradient(t, gfoHorizontal, true);
             t.Context()->FillRoundRect(t.Canvas->Fill(), b, 4, AllGraphicsCorners, gcrmNone); }},
        {"FillRoundRect with a mirrored gradient down", 20, 10, [=](Target& t, const TRectF& b) {
             gradient(t, gfoVertical, true);
             t.Context()->FillRoundRect(t.Canvas->Fill(), b, 4, AllGraphicsCorners, gcrmNone); }},
        {"DrawRoundRect", 20, 10, [](Target& t, const TRectF& b) { t.Context()->DrawRoundRect(t.Canvas->Stroke(), b, 4, AllGraphicsCorners, gcrmNone); }},
        {"DrawRoundRect with two corners", 20, 10, [](Target& t, const TRectF& b) {
             t.Context()->DrawRoundRect(t.Canvas->Stroke(), b, 4, CornerBit(gcTopLeft) | CornerBit(gcBottomRight), gcrmNone); }},
        {"FillEllipse", 20, 10, [](Target& t, const TRectF& b) { t.Context()->FillEllipse(t.Canvas->Fill(), b, gcrmNone); }, true},
        {"DrawEllipse", 20, 10, [](Target& t, const TRectF& b) { t.Context()->DrawEllipse(t.Canvas->Stroke(), b, gcrmNone); }, true},
        {"DrawBitmap stretched", 18, 13, [=](Target& t, const TRectF& b) { t.Context()->DrawBitmap(const_cast<TBitmap*>(picture), TRectF{0, 0, 14, 10}, b, 1); }, true},
        {"ClipRect", 20, 10, [](Target& t, const TRectF& b) {
             t.Context()->ClipRect(b);
             t.Context()->FillRect(t.Canvas->Fill(), TRectF{0, 0, Width, Height}, gcrmNone); }},
        {"ClipPath", 20, 10, [=](Target& t, const TRectF& b) {
             const TVodGraphicsPath clip = path(b);
             t.Context()->ClipPath(&clip);
             t.Context()->FillRect(t.Canvas->Fill(), TRectF{0, 0, Width, Height}, gcrmNone); }, true},
        {"DrawFocusRectangle", 20, 10, [](Target& t, const TRectF& b) { t.Context()->DrawFocusRectangle(t.Canvas->Stroke(), b, clBlack, gcrmNone); }},
        {"DrawFocusPath", 20, 10, [=](Target& t, const TRectF& b) {
             const TVodGraphicsPath focus = path(b);
             t.Context()->DrawFocusPath(t.Canvas->Stroke(), &focus, clBlack); }, true},
        {"DrawPath as a path", 20, 10, [=](Target& t, const TRectF& b) {
             const TVodGraphicsPath shape = path(b);
             t.Context()->DrawPath(t.Canvas->Stroke(), &shape, pdmPath); }, true},
        {"FillPath as a path", 20, 10, [=](Target& t, const TRectF& b) {
             const TVodGraphicsPath shape = path(b);
             t.Context()->FillPath(t.Canvas->Fill(), &shape, pdmPath); }, true},
        {"DrawPath as polygons", 20, 10, [=](Target& t, const TRectF& b) {
             const TVodGraphicsPath shape = path(b);
             t.Context()->DrawPath(t.Canvas->Stroke(), &shape, pdmPolygon); }, true},
        {"FillPath as polygons", 20, 10, [=](Target& t, const TRectF& b) {
             const TVodGraphicsPath shape = path(b);
             t.Context()->FillPath(t.Canvas->Fill(), &shape, pdmPolygon); }, true},
        {"DrawText", 100, 40, [=](Target& t, const TRectF& b) { text(t, b, false, gtaLeading, 0); }},
        {"DrawText wrapped and centred", 100, 40, [=](Target& t, const TRectF& b) { text(t, b, true, gtaCenter, 0); }},
        {"DrawText turned", 100, 40, [=](Target& t, const TRectF& b) { text(t, b, false, gtaLeading, 90); }},
        {"DrawText underlined and struck out", 100, 40, [=](Target& t, const TRectF& b) {
             t.Canvas->Font()->SetStyle(FontStyleBit(fsUnderline) | FontStyleBit(fsStrikeOut));
             t.Context()->SetFont(t.Canvas->Font());
             text(t, b, false, gtaTrailing, 0); }},
        {"DrawText turned, underlined", 100, 40, [=](Target& t, const TRectF& b) {
             t.Canvas->Font()->SetStyle(FontStyleBit(fsUnderline));
             t.Context()->SetFont(t.Canvas->Font());
             text(t, b, false, gtaLeading, -30); }},
        {"the canvas's DrawRectangle", 20, 10, [](Target& t, const TRectF& b) { t.Canvas->DrawRectangle(b, gcrmShrinkAll); }},
        {"the canvas's DrawRoundRectangle", 20, 10, [](Target& t, const TRectF& b) { t.Canvas->DrawRoundRectangle(b, 4, AllGraphicsCorners, gcrmShrinkAll); }},
        {"the canvas's DrawRectangle with a tiled texture", 20, 10, [](Target& t, const TRectF& b) {
             TileTexture(t);
             t.Canvas->DrawRectangle(b, gcrmNone); }},
        {"the canvas's DrawRoundRectangle with a tiled texture", 20, 10, [](Target& t, const TRectF& b) {
             TileTexture(t);
             t.Canvas->DrawRoundRectangle(b, 4, AllGraphicsCorners, gcrmNone); }},
        {"the canvas's DrawPath with a tiled texture", 20, 10, [=](Target& t, const TRectF& b) {
             TileTexture(t);
             const TVodGraphicsPath shape = path(b);
             t.Canvas->DrawPath(&shape, pdmPath); }},
        {"the canvas's DrawBitmap at an int place", 14, 10, [=](Target& t, const TRectF& b) {
             TPicture at;
             at.Assign(picture);
             t.Canvas->DrawBitmap(HeldInt(b.Left), HeldInt(b.Top), &at); }},
        {"a check box", 13, 13, [](Target& t, const TRectF& b) { t.Canvas->DrawCheckBox(b, true, true, true); }},
        {"a radio button", 13, 13, [](Target& t, const TRectF& b) { t.Canvas->DrawRadioButton(b, true, false, true); }, true},
        {"a button", 40, 20, [](Target& t, const TRectF& b) { t.Canvas->DrawButton(b, false, true, true, false); }},
        {"a close button", 20, 20, [](Target& t, const TRectF& b) { t.Canvas->DrawCloseButton(b, true, false, true, true); }},
        {"an expander button", 20, 20, [](Target& t, const TRectF& b) { t.Canvas->DrawExpanderButton(b, gesCollapsed, false, false, true, false); }},
        {"a compact button", 20, 20, [](Target& t, const TRectF& b) { t.Canvas->DrawCompactButton(b, gcsExpanded, false, false, true, true); }},
        {"a drop-down button", 30, 20, [](Target& t, const TRectF& b) { t.Canvas->DrawDropDownButton(b, false, false, true, false, true); }},
        {"a progress bar", 60, 14, [](Target& t, const TRectF& b) {
             t.Canvas->DrawProgressBar(b, 40, QStringLiteral("%.0f%%"), 100, clGreen, clBlack, true, true); }},
    };
}

// The box of a drawing placed at (x, y) with its own size.
TRectF Placed(const Case& test, float x, float y)
{
    return TRectF{x, y, x + test.Width, y + test.Height};
}

} // namespace

// Mended: the GDI+ context's DrawText of a rectangle at x or y 16,777,266 painted at 50, and
// its rectangles, lines, paths and pictures placed as far wrapped back onto the bitmap the
// same way (the bullets, check boxes, buttons and backgrounds of markup placed by a far offset
// or indent); and the GDI context held both edges of a shape left of or above the int range
// at its least value, so that a side one pixel in from the far edge wrapped round to its
// greatest and its outline or gradient painted a bar across the whole bitmap. Every operation
// that takes a place, given one far out across or down on either side, leaves the bitmap blank
// in both contexts.
TEST(VodGraphicsFarCoordinates, EveryOperationPlacedFarAwayDrawsNothing)
{
    const std::unique_ptr<TBitmap> picture = Picture();
    const std::vector<Case> cases = EveryDrawing(picture.get());
    for (const bool native : {false, true}) {
        // Placed on the bitmap, each draws.
        for (const Case& test : cases) {
            SCOPED_TRACE(testing::Message() << ContextName(native) << " " << test.Name << " near");
            Target target(native);
            test.Draw(target, Placed(test, 10, 10));
            EXPECT_FALSE(target.Ink().isEmpty());
        }
        for (const float far : {16777266.0f, 33554482.0f, -16777166.0f, 8388658.0f, 1e9f, 2.1e9f, -2.1e9f, 1e15f,
                                -2.2e9f, -3e9f, -1e15f, 2.2e9f, 3e9f}) {
            for (const bool across : {true, false}) {
                for (const Case& test : cases) {
                    SCOPED_TRACE(testing::Message() << ContextName(native) << " " << test.Name << " at " << far
                                                    << (across ? " across" : " down"));
                    Target target(native);
                    test.Draw(target, Placed(test, across ? far : 10, across ? 10 : far));
                    EXPECT_TRUE(target.Ink().isEmpty());
                }
            }
        }
    }
}

// Mended: a shape whose far edge lay past the int range (a width or height from -10^15 to
// -2.2 * 10^9) painted a bar across the GDI context's bitmap, one as wide as 10^15 moved its
// near edge by an overflow, the GDI context turned a line to a point past the int range held
// there, and a path's curve that long was flattened into billions of lines. Every drawing with
// a size reaching that far across or down, on either side, paints in both contexts what the
// same drawing with its size cut to 2^24 pixels (a long shape the bitmap shows part of)
// paints: its visible part, or nothing; a curved one paints within its box.
TEST(VodGraphicsFarCoordinates, EveryOperationSizedFarPaintsItsVisiblePart)
{
    const std::unique_ptr<TBitmap> picture = Picture();
    const std::vector<Case> cases = EveryDrawing(picture.get());
    for (const bool native : {false, true}) {
        for (const float far : {-2.2e9f, -3e9f, -1e15f, 1e15f, 2.2e9f, 3e9f}) {
            const float cut = far < 0 ? -16777216.0f : 16777216.0f;
            for (const bool across : {true, false}) {
                for (const Case& test : cases) {
                    SCOPED_TRACE(testing::Message() << ContextName(native) << " " << test.Name << " sized " << far
                                                    << (across ? " across" : " down"));
                    auto sized = [&](float size) {
                        return across ? TRectF{10, 10, 10 + size, 10 + test.Height}
                                      : TRectF{10, 10, 10 + test.Width, 10 + size};
                    };
                    Target drawn(native);
                    test.Draw(drawn, sized(far));
                    const QRegion ink = drawn.Ink();
                    if (test.Curved) {
                        // The box, held near the bitmap, and three pixels around it: for pens,
                        // and for a path's ellipse, 2 pixels inside its box, which an inverted
                        // box has outside.
                        const TRectF box = test.Extent ? test.Extent(sized(far)) : sized(far);
                        auto near = [](float value) { return std::clamp(value, -10.0f, float(Width + Height)); };
                        const QRectF bounds(QPointF(near(std::min(box.Left, box.Right)), near(std::min(box.Top, box.Bottom))),
                                            QPointF(near(std::max(box.Left, box.Right)), near(std::max(box.Top, box.Bottom))));
                        const QRegion outside = ink - QRegion(bounds.toAlignedRect().adjusted(-3, -3, 3, 3));
                        EXPECT_TRUE(outside.isEmpty()) << Described(outside);
                        continue;
                    }
                    Target reference(native);
                    test.Draw(reference, sized(cut));
                    EXPECT_EQ(ink, reference.Ink());
                }
            }
        }
    }
}

// Mended: in the GDI context an offset and an indent of markup that together reach left of the
// int range painted a run's background, a highlight, a button and a check box as bars across
// the bitmap. The graphics renderer draws such markup nowhere in both contexts; the same
// markup without the offsets paints its parts.
TEST(VodGraphicsFarCoordinates, MarkupPlacedFarLeftByOffsetsAndIndentsDrawsNothing)
{
    const QString far = QStringLiteral("<p indent=\"-2147483647\"><of x=\"-2147483647\">");
    const QStringList parts = {
        QStringLiteral("<font bgcolor=\"#000000\">bg</font>"),
        QStringLiteral("<hi>highlighted</hi>"),
        QStringLiteral("<control type=\"BUTTON\" width=\"60\" value=\"Press\" id=\"b\">"),
        QStringLiteral("<control type=\"CHECK\" value=\"TRUE\" id=\"c\">"),
        QStringLiteral("<ind x=\"-2147483647\"><font bgcolor=\"#000000\">bg</font>"),
        QStringLiteral("<li type=\"SQUARE\">item"),
        QStringLiteral("<hr>"),
    };
    for (const bool native : {false, true}) {
        for (const QString& part : parts) {
            SCOPED_TRACE(testing::Message() << ContextName(native) << " " << part.toStdString());
            auto draw = [native](const QString& markup) {
                Target target(native);
                target.Canvas->Fill()->SetColor(clWhite);
                target.Canvas->Stroke()->SetColor(clWhite);
                target.Canvas->DrawText(TRectF{0, 0, Width, Height}, markup + QStringLiteral("</p>"), false, gtaLeading,
                                        gtaLeading, gttNone, 0, -1, -1, true);
                return target.Ink();
            };
            EXPECT_FALSE(draw(QStringLiteral("<p>") + part).isEmpty());
            EXPECT_TRUE(draw(far + part).isEmpty());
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
        // A line, an open outline and a path figure rising one pixel in a hundred from the
        // bitmap's left edge to a point 10^12 pixels away: each keeps its direction on the
        // bitmap (a far point held on its own at the coordinates' limit would turn it).
        const TPointF from{0, 10}, to{1e12f, 10 + 1e10f};
        const std::vector<std::pair<const char*, std::function<void(Target&)>>> sloped = {
            {"DrawLine", [&](Target& t) { t.Context()->DrawLine(t.Canvas->Stroke(), from, to, gcpmNone, gcpmNone); }},
            {"DrawPolyline", [&](Target& t) { t.Context()->DrawPolyline(t.Canvas->Stroke(), {from, to}); }},
            {"DrawPath as a path", [&](Target& t) {
                 TVodGraphicsPath path;
                 path.MoveTo(from);
                 path.LineTo(to);
                 t.Context()->DrawPath(t.Canvas->Stroke(), &path, pdmPath); }},
        };
        for (const auto& [name, draw] : sloped) {
            SCOPED_TRACE(name);
            Target target(native);
            draw(target);
            const QRegion ink = target.Ink();
            EXPECT_TRUE((ink - QRegion(0, 9, Width, 4)).isEmpty());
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

// Mended: in the GDI context a rounding past the int range cut each band of a round
// rectangle's fill by a count wrapped round the int range, which could move a band's ends
// out past the rectangle. There a round rectangle with any rounding paints within its box,
// solid and with a gradient. (The GDI+ context rounds its corners by arcs of the rounding
// given, which reach past the box once the rounding passes half of it, far or not.)
TEST(VodGraphicsFarCoordinates, AFarRoundingPaintsWithinTheBoxOfTheGdiContext)
{
    const TRectF box{10, 10, 50, 30};
    for (const bool gradient : {false, true})
        for (const float rounding : {1e3f, 2.2e9f, 3e9f, 1e12f, 1e15f}) {
            SCOPED_TRACE(testing::Message() << (gradient ? "gradient" : "solid") << " rounding " << rounding);
            Target target(false);
            if (gradient) {
                target.Canvas->Fill()->SetKind(gfkGradient);
                target.Canvas->Fill()->SetColorTo(clBlue);
                target.Context()->SetFill(target.Canvas->Fill());
            }
            target.Context()->FillRoundRect(target.Canvas->Fill(), box, rounding, AllGraphicsCorners, gcrmNone);
            const QRegion outside = target.Ink() - QRegion(9, 9, 42, 22);
            EXPECT_TRUE(outside.isEmpty()) << Described(outside);
        }
}

// Mended: the GDI context worked out the outline of some rounded corners from an edge and a
// rounding past -2^30 in int, which overflowed for a box reaching far up or left. A far
// negative rounding with some corners, on a box placed far away or reaching far, draws
// nothing on the bitmap from far away and paints alike whatever the rounding's size.
TEST(VodGraphicsFarCoordinates, FarNegativeRoundingsWithSomeCorners)
{
    const std::vector<std::pair<const char*, TVodGraphicsCorners>> cornerSets = {
        {"top left and bottom right", CornerBit(gcTopLeft) | CornerBit(gcBottomRight)},
        {"bottom left and top right", CornerBit(gcBottomLeft) | CornerBit(gcTopRight)},
        {"top left", CornerBit(gcTopLeft)},
    };
    const std::vector<std::pair<const char*, TRectF>> boxes = {
        {"placed far left", {-2.2e9f, 10, -2.2e9f + 20, 20}},
        {"placed far up", {10, -3e9f, 30, -3e9f + 10}},
        {"reaching far left and up", {-1e15f, -1e15f, 30, 20}},
        {"reaching far right and down", {10, 10, 3e9f, 1e15f}},
    };
    for (const bool native : {false, true})
        for (const auto& [cornerName, corners] : cornerSets)
            for (const auto& [boxName, box] : boxes) {
                SCOPED_TRACE(testing::Message() << ContextName(native) << " " << cornerName << ", " << boxName);
                auto drawn = [&](float rounding) {
                    Target target(native);
                    target.Context()->DrawRoundRect(target.Canvas->Stroke(), box, rounding, corners, gcrmNone);
                    return target.Ink();
                };
                const QRegion reference = drawn(-1.07e9f);
                if (box.Right < 0 || box.Bottom < 0) {
                    EXPECT_TRUE(reference.isEmpty()) << Described(reference);
                }
                for (const float rounding : {-1.5e9f, -2.2e9f, -3e9f, -1e15f})
                    EXPECT_EQ(drawn(rounding), reference) << rounding;
            }
}

// Mended: the GDI context handed a pen as wide as the int range to the device, whose
// rectangle worked out its band's edges in int and overflowed. There a pen from 2.2 * 10^9 to
// 10^15 wide paints what one 2^24 wide paints: its shape's band reaches past the bitmap
// either way.
TEST(VodGraphicsFarCoordinates, HugePenWidthsOfTheGdiContextPaintAsAPenReachingPastTheBitmap)
{
    const TRectF box{10, 10, 30, 20};
    const std::vector<std::pair<const char*, std::function<void(Target&)>>> shapes = {
        {"DrawRect", [&](Target& t) { t.Context()->DrawRect(t.Canvas->Stroke(), box, AllGraphicsSides, gcrmNone); }},
        {"DrawRoundRect with no corner", [&](Target& t) { t.Context()->DrawRoundRect(t.Canvas->Stroke(), box, 4, 0, gcrmNone); }},
        {"DrawRoundRect", [&](Target& t) { t.Context()->DrawRoundRect(t.Canvas->Stroke(), box, 4, AllGraphicsCorners, gcrmNone); }},
        {"DrawRoundRect with two corners", [&](Target& t) {
             t.Context()->DrawRoundRect(t.Canvas->Stroke(), box, 4, CornerBit(gcTopLeft) | CornerBit(gcBottomRight), gcrmNone); }},
        {"DrawEllipse", [&](Target& t) { t.Context()->DrawEllipse(t.Canvas->Stroke(), box, gcrmNone); }},
        {"DrawLine", [&](Target& t) { t.Context()->DrawLine(t.Canvas->Stroke(), {10, 10}, {30, 20}, gcpmNone, gcpmNone); }},
        {"DrawPolygon", [&](Target& t) { t.Context()->DrawPolygon(t.Canvas->Stroke(), {{10, 10}, {30, 10}, {20, 20}}); }},
    };
    for (const auto& [name, draw] : shapes)
        for (const float width : {2.2e9f, 3e9f, 1e15f}) {
            SCOPED_TRACE(testing::Message() << name << " pen " << width);
            auto drawn = [&](float penWidth) {
                Target target(false);
                target.Canvas->Fill()->SetKind(gfkNone);
                target.Canvas->Stroke()->SetWidth(penWidth);
                target.Context()->SetStroke(target.Canvas->Stroke());
                draw(target);
                return target.Ink();
            };
            EXPECT_EQ(drawn(width), drawn(16777216.0f));
        }
}

namespace {

// A white target whose markup draws the 14 x 10 picture as image 0 of its image list and
// names a picture file of its own: a 16 x 16 tile, green with a black top-left pixel.
struct MarkupTarget : Target {
    explicit MarkupTarget(bool native) : Target(native)
    {
        Images.SetWidth(14);
        Images.SetHeight(10);
        const std::unique_ptr<TBitmap> picture = Picture();
        Images.Add(picture.get(), nullptr);
        QImage tile(16, 16, QImage::Format_RGB32);
        tile.fill(qRgb(0, 160, 0));
        tile.setPixel(0, 0, qRgb(0, 0, 0));
        TilePath = Folder.filePath(QStringLiteral("tile.bmp"));
        tile.save(TilePath);
        Canvas->Fill()->SetColor(clWhite);
        Canvas->Stroke()->SetColor(clWhite);
    }
    // The markup drawn by the renderer with the area as its layout rectangle.
    QRegion Drawn(const TRectF& area, const QString& markup)
    {
        TDrawMarkupTextArgs args;
        args.Graphics = Canvas.get();
        args.Text = markup;
        args.Rect = area;
        args.ImageList = &Images;
        DrawMarkupText(args);
        return Ink();
    }

    TImageList Images;
    QTemporaryDir Folder;
    QString TilePath;
};

} // namespace

// Mended: an image-list picture placed at or past the int range's end (by a layout rectangle
// that far right or down) had its box worked out in int, which overflowed.
// Such a picture draws nothing in both contexts; the same markup on the bitmap draws it.
TEST(VodGraphicsFarCoordinates, ImageListPicturesFarRightOrDownDrawNothing)
{
    const QString picture = QStringLiteral("<img src=\"IDX:0\">");
    const std::vector<std::pair<TRectF, QString>> far = {
        {{2147483647.0f, 0, 2147483647.0f + Width, Height}, picture},
        {{3e9f, 0, 3e9f + Width, Height}, picture},
        {{1e15f, 0, 1e15f + Width, Height}, picture},
        {{0, 2147483647.0f, Width, 2147483647.0f + Height}, picture},
        {{0, 3e9f, Width, 3e9f + Height}, picture},
        {{0, 1e15f, Width, 1e15f + Height}, picture},
    };
    for (const bool native : {false, true}) {
        SCOPED_TRACE(ContextName(native));
        EXPECT_FALSE(MarkupTarget(native).Drawn(TRectF{0, 0, Width, Height}, picture).isEmpty());
        for (const auto& [area, markup] : far) {
            SCOPED_TRACE(testing::Message() << markup.toStdString() << " at " << area.Left << "," << area.Top);
            EXPECT_TRUE(MarkupTarget(native).Drawn(area, markup).isEmpty());
        }
    }
}

// Mended: a BODY BACKGROUND was tiled over the whole layout rectangle with float counters,
// which stop moving past 2^24 (a 1-pixel tile) or 2^28 (a 16-pixel tile): a far or huge
// rectangle looped for ever. Only the tiles that show are drawn, laid from the rectangle's
// top-left corner: a huge rectangle whose corner lies a whole number of tiles from the
// bitmap's paints the bitmap as one the bitmap's size does, a far one paints nothing.
TEST(VodGraphicsFarCoordinates, BodyBackgroundOverAFarOrHugeAreaTilesOnlyWhatShows)
{
    for (const bool native : {false, true}) {
        SCOPED_TRACE(ContextName(native));
        auto body = [](const MarkupTarget& t) {
            return QStringLiteral("<body background=\"FILE://") + t.TilePath + QStringLiteral("\"></b>");
        };
        MarkupTarget near(native);
        const QRegion reference = near.Drawn(TRectF{0, 0, Width, Height}, body(near));
        ASSERT_EQ(reference, QRegion(0, 0, Width, Height));
        const std::vector<TRectF> huge = {
            {-1073741824.0f, -1073741824.0f, 1073741824.0f, 1073741824.0f},
            {-1e15f, -1e15f, 1e15f, 1e15f},
            {0, 0, 3e9f, 1e15f},
            {-4294967296.0f, 0, Width, 3e9f},
        };
        for (const TRectF& area : huge) {
            SCOPED_TRACE(testing::Message() << "huge " << area.Left << "," << area.Top << " " << area.Right << "," << area.Bottom);
            MarkupTarget target(native);
            const QRegion ink = target.Drawn(area, body(target));
            ASSERT_EQ(ink, reference);
            MarkupTarget again(native);
            again.Drawn(TRectF{0, 0, Width, Height}, body(again));
            EXPECT_EQ(*target.Canvas->Bitmap()->Image(), *again.Canvas->Bitmap()->Image());
        }
        for (const float far : {2.2e9f, 3e9f, 1e15f, -2.2e9f, -3e9f, -1e15f})
            for (const bool across : {true, false}) {
                SCOPED_TRACE(testing::Message() << "far " << far << (across ? " across" : " down"));
                MarkupTarget target(native);
                const TRectF area = across ? TRectF{far, 0, far + Width, Height} : TRectF{0, far, Width, far + Height};
                EXPECT_TRUE(target.Drawn(area, body(target)).isEmpty());
            }
    }
}

// An offset reaching the int range's end or past it, on either side, leaves the picture and
// the text after it beyond the bitmap, through the renderer and through the surface's
// DrawText, wrapped or not; the same markup with a near offset draws them.
TEST(VodGraphicsFarCoordinates, PicturesAndTextOffsetPastTheIntRangeDrawNothing)
{
    for (const bool native : {false, true}) {
        for (const bool wrap : {false, true}) {
            for (const char* x : {"100", "16777216", "2147483647", "-2147483647"}) {
                for (const char* tail : {"", "a", "<br>b"}) {
                    const QString markup = QStringLiteral("<of x=\"%1\"><img src=\"IDX:0\">%2</b>")
                                               .arg(QLatin1String(x), QLatin1String(tail));
                    SCOPED_TRACE(testing::Message() << ContextName(native) << (wrap ? " wrapped " : " ")
                                                    << markup.toStdString());
                    MarkupTarget direct(native);
                    const QRegion drawn = direct.Drawn(TRectF{0, 0, Width, Height}, markup);
                    MarkupTarget surface(native);
                    surface.Canvas->SetImageList(&surface.Images);
                    surface.Canvas->DrawText(TRectF{0, 0, Width, Height}, markup, wrap, gtaLeading, gtaLeading,
                                             gttNone, 0, -1, -1, true);
                    const QRegion shown = surface.Ink();
                    if (QByteArray(x) == "100") {
                        EXPECT_FALSE(drawn.isEmpty());
                        EXPECT_FALSE(shown.isEmpty());
                    } else {
                        EXPECT_TRUE(drawn.isEmpty());
                        EXPECT_TRUE(shown.isEmpty());
                    }
                }
            }
        }
    }
}
