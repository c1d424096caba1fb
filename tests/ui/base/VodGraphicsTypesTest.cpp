// The graphics value types: fill and stroke notifications and mappings, paths (arcs, bounds,
// flattening), matrices, colour routines, the named-colour list and JSON persistence.
#include "ui/base/VodGraphicsTypes.h"

#include "ui/base/VodPersistence.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

class VodGraphicsTypesTest : public ::testing::Test {
protected:
    void SetUp() override { InitializeVodGraphicsTypes(); }
};

// Counts points, not segments: one cubic curve is stored as three gppCurveTo points.
int Count(const TVodGraphicsPath& path, TVodGraphicsPathPointKind kind)
{
    int n = 0;
    for (const TVodGraphicsPathPoint& p : path.PathData())
        n += p.Kind == kind ? 1 : 0;
    return n;
}

TEST_F(VodGraphicsTypesTest, FillColoursMapSpecialValuesAndNotifyOnce)
{
    TVodGraphicsFill fill;
    int changes = 0;
    fill.OnChanged = [&](TObject*) { ++changes; };
    // The special colours are replaced by other values when set: clNone reads back as -1. Each of
    // the two calls changes the stored value, so each notifies once.
    fill.SetColor(clNone);
    EXPECT_EQ(fill.Color(), -1);
    fill.SetColor(clDefault);
    EXPECT_EQ(fill.Color(), TColor(0xFF00000F));
    EXPECT_EQ(changes, 2);
    // This is the value clDefault was already mapped to. The stored colour stays the same, so no
    // notification is sent.
    fill.SetColor(TColor(0xFF00000F));
    EXPECT_EQ(changes, 2);
    fill.BeginUpdate();
    // Updates nest. The change of kind is held back until the outer EndUpdate, and the inner one
    // must not release it.
    fill.BeginUpdate();
    fill.SetKind(gfkGradient);
    fill.EndUpdate();
    EXPECT_EQ(changes, 2);
    fill.EndUpdate();
    EXPECT_EQ(changes, 3);
}

TEST_F(VodGraphicsTypesTest, FillAndStrokeAssignEachOther)
{
    TVodGraphicsStroke stroke(gskDash, clRed);
    stroke.SetWidth(3);
    TVodGraphicsFill fill(gfkGradient, clBlue);
    fill.SetOrientation(gfoHorizontal);
    fill.SetOpacity(0.5f);
    // Only the colour comes over from the stroke. Everything else falls back to defaults, which is
    // why the fill was given a gradient, a horizontal orientation and half opacity beforehand.
    fill.Assign(&stroke);
    EXPECT_EQ(fill.Kind(), gfkSolid);
    EXPECT_EQ(fill.Color(), clRed);
    EXPECT_EQ(fill.ColorTo(), gcNull);
    EXPECT_EQ(fill.Orientation(), gfoVertical);
    EXPECT_EQ(fill.Opacity(), 1.0f);
    TVodGraphicsStroke copy;
    copy.Assign(&fill);
    EXPECT_EQ(copy.Kind(), gskSolid);
    // A fill carries no width, so the copy gets 1 and not the 3 of the first stroke.
    EXPECT_EQ(copy.Width(), 1.0f);
    EXPECT_EQ(copy.Color(), clRed);
}

TEST_F(VodGraphicsTypesTest, PathBoundsAndClippability)
{
    TVodGraphicsPath point;
    point.MoveTo({5, 7});
    const TRectF bounds = point.GetBounds();
    EXPECT_FLOAT_EQ(bounds.Left, 5);
    EXPECT_FLOAT_EQ(bounds.Top, 7);
    // A single point has no extent, so the bounds are widened by 0.001 in both directions to keep
    // width and height above zero. A path without points gives the zero rectangle.
    EXPECT_FLOAT_EQ(bounds.Right, 5.001f);
    EXPECT_FLOAT_EQ(bounds.Bottom, 7.001f);
    EXPECT_EQ(TVodGraphicsPath().GetBounds(), TRectF{});

    TVodGraphicsPath near;
    near.MoveTo({1, 1});
    near.LineTo({2, 2});
    near.LineTo({1.0001f, 1});
    // Ending within 0.0001 of the start does not count as closed. The next line lands exactly on
    // the start, and then the path can clip.
    EXPECT_FALSE(near.Clippable());
    near.LineTo({1, 1});
    EXPECT_TRUE(near.Clippable());
}

TEST_F(VodGraphicsTypesTest, ArcsAreCutIntoQuarterCurves)
{
    struct Case {
        float sweep;
        int connecting;
        int curves;
    };
    // Each started quarter takes a curve: 100 degrees is 90 + 10, so two. A leftover of only 0.3
    // degrees gets no curve of its own. The sign sets the direction and not the count, and a zero
    // sweep adds nothing, not even a starting point.
    for (const Case& c : {Case{0, 0, 0}, Case{360, 1, 4}, Case{100, 1, 2}, Case{90.3f, 1, 1}, Case{-180, 1, 2}}) {
        SCOPED_TRACE(c.sweep);
        TVodGraphicsPath path;
        path.AddArc({0, 0}, {10, 10}, 0, c.sweep);
        // An arc begins with one connecting point, which may be a move or a line depending on the
        // path so far, so the two kinds are added up.
        EXPECT_EQ(Count(path, gppMoveTo) + Count(path, gppLineTo), c.connecting);
        EXPECT_EQ(Count(path, gppCurveTo), 3 * c.curves);
    }
    // A quarter arc from 0 degrees ends at (0, r): clockwise with Y downwards.
    TVodGraphicsPath quarter;
    quarter.AddArc({0, 0}, {10, 10}, 0, 90);
    EXPECT_NEAR(quarter.LastPoint().X, 0, 1e-4);
    EXPECT_NEAR(quarter.LastPoint().Y, 10, 1e-4);
}

TEST_F(VodGraphicsTypesTest, FlatteningAndPolygons)
{
    TVodGraphicsPath rectangle;
    rectangle.AddRectangle({0, 0, 10, 5});
    TVodGraphicsPathPolygon polygon;
    rectangle.FlattenToPolygon(polygon, 0);
    // Four corners plus the point that closes the outline.
    EXPECT_EQ(polygon.size(), 5u);

    TVodGraphicsPath tiny;
    tiny.MoveTo({0, 0});
    tiny.LineTo({0, 0.0005f});
    // Points only 0.0005 apart merge into one. The polygon is reused from above, so a size of 1
    // also shows that its earlier five points were replaced.
    tiny.FlattenToPolygon(polygon, 0.25f);
    EXPECT_EQ(polygon.size(), 1u);

    TVodGraphicsPath ellipse;
    ellipse.AddEllipse({0, 0, 100, 100});
    // Flatten changes the path in place: the curves turn into lines, and every remaining point
    // must lie within 0.1 of the circle of radius 50.
    ellipse.Flatten(0.25f);
    EXPECT_EQ(Count(ellipse, gppCurveTo), 0);
    for (const TVodGraphicsPathPoint& p : ellipse.PathData())
        EXPECT_NEAR(std::hypot(p.Point.X - 50, p.Point.Y - 50), 50, 0.1);

    // The right angle is at (10, 0) and the long side runs along y = x. So (9, 1) is inside, (0,
    // 9) is on the far side of the diagonal although within the bounds, and (11, 5) is past the
    // right edge. An empty polygon contains nothing.
    const TVodGraphicsPathPolygon triangle{{0, 0}, {10, 0}, {10, 10}};
    EXPECT_FALSE(PointInPolygon({0, 9}, triangle));
    EXPECT_TRUE(PointInPolygon({9, 1}, triangle));
    EXPECT_FALSE(PointInPolygon({11, 5}, triangle));
    EXPECT_FALSE(PointInPolygon({1, 1}, {}));
}

TEST_F(VodGraphicsTypesTest, MatrixRoutines)
{
    // The left factor is applied first: (1, 1) is scaled to (2, 3) and then moved to (7, 10).
    // Swapping the factors would scale the offset too.
    const TVodGraphicsMatrix m = MultiplyMatrix(MakeScaleMatrix(2, 3), MakeTranslationMatrix(5, 7));
    const TPointF p = TransformPoint({1, 1}, m);
    EXPECT_FLOAT_EQ(p.X, 7);
    EXPECT_FLOAT_EQ(p.Y, 10);
    const TPointF back = TransformPoint(p, InvertMatrix(m));
    EXPECT_NEAR(back.X, 1, 1e-5);
    EXPECT_NEAR(back.Y, 1, 1e-5);
    // A matrix with a zero determinant has no inverse; the identity is returned instead.
    EXPECT_EQ(InvertMatrix(MakeZeroMatrix()), MakeIdentityMatrix());
    const TPointF r = TransformPoint({1, 0}, MakeRotationMatrix(float(M_PI / 2)));
    EXPECT_NEAR(r.X, 0, 1e-6);
    EXPECT_NEAR(r.Y, 1, 1e-6);
}

TEST_F(VodGraphicsTypesTest, ColourRoutinesAndTheNamedList)
{
    // Red sits in the lowest byte, so the hex digits read blue, green, red.
    EXPECT_EQ(MakeRGB(1, 2, 3), 0x030201);
    // 50 percent of the way from 0 to 255 is 127.5, which rounds to 0x80. Percentages over 100
    // stop at white instead of overflowing into the next channel.
    EXPECT_EQ(LightenColor(0x000000, 50), 0x808080);
    EXPECT_EQ(LightenColor(0x0000FF, 200), 0xFFFFFF);
    TStringList* list = GraphicsColorList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Count(), 160);
    QStringList names;
    // The list holds 160 entries but only 147 different names, so some occur more than once.
    for (int i = 0; i < list->Count(); ++i)
        if (!names.contains(list->Strings(i)))
            names << list->Strings(i);
    EXPECT_EQ(names.size(), 147);
    TColor color = 0;
    ASSERT_TRUE(FindGraphicsColor("teal", color));
    EXPECT_EQ(color, 0x808000);
    ASSERT_TRUE(FindGraphicsColor("Grey", color));
    EXPECT_EQ(color, 0x808080);
    ASSERT_TRUE(FindGraphicsColor("aliceblue", color));
    EXPECT_EQ(color, 0xFFF8F0);
    // IndexOf finds the first "red", and the entry right after it is a second one.
    EXPECT_EQ(list->IndexOf("red") + 1 < list->Count() && list->Strings(list->IndexOf("red") + 1) == "red", true);
}

TEST_F(VodGraphicsTypesTest, FillAndStrokeRoundTripThroughJSON)
{
    TVodGraphicsFill fill(gfkGradient, 0x123456);
    fill.SetColorTo(0x654321);
    fill.SetColorMirror(clRed);
    fill.SetOrientation(gfoHorizontal);
    fill.SetTextureMode(gtmTile);
    // A fresh object, so the values that differ from the defaults can only have come from the
    // JSON. ColorMirrorTo was never set and has to survive as gcNull.
    TVodGraphicsFill loaded;
    ObjectFromJSON(&loaded, ObjectToJSON(&fill));
    EXPECT_EQ(loaded.Kind(), gfkGradient);
    EXPECT_EQ(loaded.Color(), 0x123456);
    EXPECT_EQ(loaded.ColorTo(), 0x654321);
    EXPECT_EQ(loaded.ColorMirror(), clRed);
    EXPECT_EQ(loaded.ColorMirrorTo(), gcNull);
    EXPECT_EQ(loaded.Orientation(), gfoHorizontal);
    EXPECT_EQ(loaded.TextureMode(), gtmTile);

    // The stroke turns clNone into gcNull as well, so it is the mapped value that comes back after
    // loading.
    TVodGraphicsStroke stroke(gskDashDot, clNone);
    stroke.SetWidth(2.5f);
    TVodGraphicsStroke loadedStroke;
    ObjectFromJSON(&loadedStroke, ObjectToJSON(&stroke));
    EXPECT_EQ(loadedStroke.Kind(), gskDashDot);
    EXPECT_EQ(loadedStroke.Color(), gcNull);
    EXPECT_FLOAT_EQ(loadedStroke.Width(), 2.5f);
}

} // namespace
