// Far coordinates through both drawing contexts: every operation of a context that takes a
// place draws there or nowhere. A shape placed far beyond the bitmap leaves it blank; a long
// shape crossing it paints its visible part where it belongs.
#include "platform/gdi/Graphics.h"
#include "ui/base/VodGraphics.General.h"
#include "ui/base/VodGraphics.Win.h"

#include <QImage>
#include <QRectF>
#include <algorithm>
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
