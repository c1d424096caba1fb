// The SVG importer: path data, point lists, transforms, lengths, colours, styles, the style
// sheet, references, loading and the view rectangle, and hostile documents.
#include "ui/base/VodGraphicsSVGEngine.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/XMLDoc.h"
#include "ui/base/VodGraphics.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class SVGEngine : public ::testing::Test {
protected:
    // Runs before each test, because colour names such as "red" and "lime" in the documents are
    // looked up in tables that this call sets up.
    void SetUp() override { InitializeVodGraphicsTypes(); }
};

using Import = TVodGraphicsSVGImport;

// The importer owns its elements, so the result must be kept for as long as a pointer into it is
// used. Exceptions from the load pass through to the caller, which the error tests rely on.
std::unique_ptr<Import> Load(const QString& text)
{
    auto import = std::make_unique<Import>();
    import->LoadFromText(text);
    return import;
}

// Attributes are written with single quotes throughout, so the markup fits in C++ strings without
// escapes. The body goes in unescaped, so it may also be broken on purpose.
QString Svg(const QString& body, const QString& rootAttributes = {})
{
    return "<svg xmlns='http://www.w3.org/2000/svg' " + rootAttributes + ">" + body + "</svg>";
}

// Gives null for a document without elements. The pointer is valid only while the importer lives
// and is not loaded again.
TVodGraphicsSVGElement* First(const Import& import)
{
    return import.ElementList().empty() ? nullptr : import.ElementList().front().get();
}

// The points of a path with their kinds, e.g. "M0,0 L10,0 Z0,0".
QString Points(const TVodGraphicsPath& path)
{
    QStringList out;
    // The kind is used as an index into "MLCZ": 0 move, 1 line, 2 curve, 3 close. A curve takes
    // three C points, two controls and the end.
    for (const TVodGraphicsPathPoint& p : path.PathData())
        out << QStringLiteral("%1%2,%3").arg("MLCZ"[p.Kind]).arg(double(p.Point.X)).arg(double(p.Point.Y));
    return out.join(' ');
}

// The static importer keeps the path alive after the return, but only until the next call replaces
// it. Results of two calls must therefore not be held together; copy the first with Points before
// asking for the second.
TVodGraphicsPath* PathOf(const QString& d)
{
    static std::unique_ptr<Import> keep;
    keep = Load(Svg("<path d='" + d + "'/>"));
    TVodGraphicsSVGElement* e = First(*keep);
    return e ? e->CombinedPath() : nullptr;
}

TVodGraphicsMatrix Transform(const QString& text)
{
    return Import::ParseTransform(&text);
}

TPointF Map(const QString& transform, TPointF p)
{
    // Builds the matrix from the text and applies it to one point, so a case can be checked by
    // following that point.
    return TransformPoint(p, Transform(transform));
}

void ExpectPoint(TPointF actual, float x, float y, const QString& what)
{
    EXPECT_NEAR(actual.X, x, 1e-3) << what.toStdString();
    // The tolerance absorbs the rounding of float trigonometry in arcs and rotations.
    EXPECT_NEAR(actual.Y, y, 1e-3) << what.toStdString();
}

} // namespace

// ---- Grammars -------------------------------------------------------------------------------

TEST_F(SVGEngine, PathDataTokens)
{
    // Further number pairs after M or m become L or l, and other commands are repeated with the
    // same letter. When the numbers are no whole multiple of what the command takes, it stays one
    // token list with them all, as in the C case with 13. In "A5 5 0 0110 0" the flags are 0 and
    // 1, which leaves 10 and 0 as the end point.
    const std::pair<const char*, const char*> cases[] = {
        {"M10 10 20 20 30 30", "M 10 10 L 20 20 L 30 30"},
        {"m10 10 20 20", "m 10 10 l 20 20"},
        {"M 0 0 10 10 20 20 30", "M 0 0 10 10 20 20 30"},
        {"L10-5", "L 10 -5"},
        {"L.5.5", "L .5 .5"},
        {"M1e-5,2E3", "M 1e-5 2E3"},
        // A sign after the exponent's digits, or a point in the exponent, begins a number.
        {"M1e-5-3 2e2.5", "M 1e-5 -3 L 2e2 .5"},
        {"L+1+2", "L +1 +2"},
        {"h1 2 3", "h 1 h 2 h 3"},
        {"z 4 5", "z"},
        {"C1 2 3 4 5 6 7 8 9 10 11 12", "C 1 2 3 4 5 6 C 7 8 9 10 11 12"},
        {"C1 2 3 4 5 6 7 8 9 10 11 12 13", "C 1 2 3 4 5 6 7 8 9 10 11 12 13"},
        // An arc's flags are single characters, with or without separators between them.
        {"a1 1 0 00 1 1", "a 1 1 0 0 0 1 1"},
        {"A5 5 0 0110 0", "A 5 5 0 0 1 10 0"},
        {"a1 1 0 1 10 1a2 2 0 11-3 4", "a 1 1 0 1 1 0 1 a 2 2 0 1 1 -3 4"},
        {"a1 1 0 0 0 1 1 2 2 0 1015 5", "a 1 1 0 0 0 1 1 a 2 2 0 1 0 15 5"},
        {"a10 10 0 1 1 20 0", "a 10 10 0 1 1 20 0"},
    };
    // Joining with spaces makes the token borders visible, so "-5" split from "10" differs from
    // "10-5".
    for (const auto& [d, tokens] : cases)
        EXPECT_EQ(Import::ParsePathData(d).join(' '), tokens) << d;
}

TEST_F(SVGEngine, PathCommands)
{
    // Relative points add up: "m10 10 20 20" ends at 10 + 20 = 30. S mirrors the previous control
    // point (5,10) about the current point (10,10), giving (15,10). An arc with a zero radius
    // becomes a line, and one that ends where it starts adds nothing. After z, a relative command
    // counts from the start of the subpath. A line before the first move is dropped.
    const std::pair<const char*, const char*> cases[] = {
        {"M10 10 20 20 30 30", "M10,10 L20,20 L30,30"},
        {"m10 10 20 20", "M10,10 L30,30"},
        {"M 0 0 10 10 20 20 30", "M0,0"},
        {"M0,0 h 10 v 10 z l 5 5", "M0,0 L10,0 L10,10 Z0,0 L5,5"},
        {"M0 0 A 0 10 0 0 1 20 0", "M0,0 L0,0 L20,0"},
        {"M0 0 A 10 10 0 0 1 0 0", "M0,0"},
        {"M0 0 Q 10 0 10 10", "M0,0 C10,0 C10,0 C10,10"},
        {"M0 0 C 0 5 5 10 10 10 S 20 5 20 0", "M0,0 C0,5 C5,10 C10,10 C15,10 C20,5 C20,0"},
        {"M0 0 Q 5 5 10 0 T 20 0", "M0,0 C5,5 C5,5 C10,0 C15,-5 C15,-5 C20,0"},
        {"L 5 5 M 1 1", "M1,1"},
    };
    for (const auto& [d, points] : cases) {
        TVodGraphicsPath* path = PathOf(d);
        // Stops at the first case without a path, since the next line dereferences it.
        ASSERT_NE(path, nullptr) << d;
        EXPECT_EQ(Points(*path), points) << d;
    }
    // The last command lacking numbers is the string list's index error.
    EXPECT_THROW(Load(Svg("<path d='M0 0 L 5'/>")), EStringListError);
}

TEST_F(SVGEngine, ArcsFollowTheEndpointParameterisation)
{
    // A half circle about (10, 0) through (10, -10), made of two quarter segments.
    TVodGraphicsPath* half = PathOf("M0 0 A 10 10 0 0 1 20 0");
    ASSERT_NE(half, nullptr);
    const auto& points = half->PathData();
    ASSERT_EQ(points.size(), 8u); // the move, the line to the start, two curves
    // Index 4 is the end of the first quarter: 0 is the move, 1 the line, 2 and 3 the controls.
    // The second curve fills 5 to 7, so the last point is the end of the arc.
    ExpectPoint(points[4].Point, 10, -10, "top");
    ExpectPoint(points.back().Point, 20, 0, "end");
    // The other sweep passes below; a large arc with too small radii is scaled up to fit.
    ExpectPoint(PathOf("M0 0 A 10 10 0 0 0 20 0")->PathData()[4].Point, 10, 10, "bottom");
    // The chord is 20 long and radius 1 cannot span it, so the radii grow to 10 and the arc
    // matches the half circle above.
    ExpectPoint(PathOf("M0 0 A 1 1 0 1 1 20 0")->PathData()[4].Point, 10, -10, "scaled radii");
    // Rotated radii: a 20 x 10 ellipse turned by 90 degrees runs vertically.
    TVodGraphicsPath* rotated = PathOf("M0 0 A 20 10 90 0 1 0 40");
    ExpectPoint(rotated->PathData().back().Point, 0, 40, "rotated end");
    // The long radius of 20 now runs along the chord from (0,0) to (0,40), which puts the centre
    // at (0,20). The first quarter ends one short radius to the side, at (10,20).
    EXPECT_NEAR(rotated->PathData()[4].Point.X, 10, 1e-3);
    EXPECT_NEAR(rotated->PathData()[4].Point.Y, 20, 1e-3);
    // Flags written without separators draw the same arcs as separated ones.
    const std::pair<const char*, const char*> compact[] = {
        {"M0 0A10 10 0 0120 0", "M0 0 A 10 10 0 0 1 20 0"},
        {"m0 0a1 1 0 00 1 1a1 1 0 10-1-1", "m0 0 a 1 1 0 0 0 1 1 a 1 1 0 1 0 -1 -1"},
    };
    for (const auto& [written, separated] : compact) {
        // Turned into text first, because the PathOf call on the next line destroys this path.
        const QString expected = Points(*PathOf(separated));
        EXPECT_EQ(Points(*PathOf(written)), expected) << written;
    }
}

TEST_F(SVGEngine, PointLists)
{
    auto polygon = Load(Svg("<polygon points='0,0 10,0 10,10'/><polyline points='0,0 10,0 10'/>"
                            "<polyline points='1-2 3-4'/><polyline points='0.5.5+1e1-2e0'/>"
                            "<polyline points='1\f2\v3\t4'/>"));
    ASSERT_EQ(polygon->ElementCount(), 5);
    auto& elements = polygon->ElementList();
    ASSERT_EQ(elements[0]->Paths().size(), 1u);
    EXPECT_EQ(Points(*elements[0]->CombinedPath()), "M0,0 L10,0 L10,0 L10,10 Z0,0");
    // Five numbers do not form whole pairs, so the element is kept but gets no path at all, rather
    // than the two complete points.
    EXPECT_FALSE(elements[1]->HasPaths());
    EXPECT_EQ(Points(*elements[2]->CombinedPath()), "M1,-2 L3,-4");
    // Numbers run together as SVG's number grammar allows; an exponent keeps its sign.
    EXPECT_EQ(Points(*elements[3]->CombinedPath()), "M0.5,0.5 L10,-2");
    // Form feed, vertical tab and tab separate numbers just as a space does.
    EXPECT_EQ(Points(*elements[4]->CombinedPath()), "M1,2 L3,4");
}

TEST_F(SVGEngine, Transforms)
{
    // The transform listed last acts first: the rotation takes (10,0) to (0,10), and the
    // translation then moves it to (50,60).
    ExpectPoint(Map("translate(50,50) rotate(90)", {10, 0}), 50, 60, "rotate after translate");
    ExpectPoint(Map("translate(10, 0) scale(2)", {1, 1}), 12, 2, "last listed first");
    ExpectPoint(Map("translate(10,0) rotate(90)", {1, 0}), 10, 1, "rotate about the origin");
    // The point lies 10 to the right of the centre (10,10); a quarter turn puts it 10 below, at
    // (10,20).
    ExpectPoint(Map("rotate(90 10 10)", {20, 10}), 10, 20, "rotate about a centre");
    // x' = 1·1 + 1·3 + 5 = 9 and y' = 1·2 + 1·4 + 6 = 12.
    ExpectPoint(Map("matrix(1 2 3 4 5 6)", {1, 1}), 9, 12, "matrix");
    ExpectPoint(Map("scale(2 3)", {1, 1}), 2, 3, "scale");
    ExpectPoint(Map("translate(10,0),scale(2)", {1, 1}), 11, 1, "a comma keeps only the first");
    ExpectPoint(Map("skewY(45)", {1, 0}), 1, 1, "skewY");
    // An unknown name followed by a translate with three arguments leaves the point where it was.
    ExpectPoint(Map("unknown(4) translate(1 2 3)", {1, 1}), 1, 1, "identity");
    // Each spelling means a quarter turn: 100 grad, about 1.5708 radians, 90 degrees, or 9e1
    // without a unit.
    for (const char* right : {"rotate(100grad)", "rotate(1.5708rad)", "rotate(90deg)", "rotate(9e1)"})
        ExpectPoint(Map(right, {1, 0}), 0, 1, right);
    EXPECT_EQ(Transform(("rotate(45deg)")), Transform(("rotate(45)")));
    // tan 45° = 1 appears in m21, the factor by which y shifts x.
    EXPECT_NEAR(Transform(("skewX(45)")).m21, 1, 1e-6);
    // Null text gives the zero matrix and empty text the identity, so the two cases stay distinct.
    EXPECT_TRUE(IsZeroMatrix(Import::ParseTransform(nullptr)));
    EXPECT_EQ(Transform(("")), MakeIdentityMatrix());
    EXPECT_THROW(Transform(("rotate()")), EStringListError);
    // A product beyond the Single range never reaches the element.
    const TVodGraphicsMatrix huge = Transform(("scale(1e30) scale(1e30)"));
    // The product would be 1e60, while a Single ends near 3.4e38; the entry must still be a finite
    // number.
    EXPECT_TRUE(std::isfinite(huge.m11));
}

// Lists against matrices computed by hand (row vectors: x' = x·m11 + y·m21 + m31), and
// arguments whose numbers run together as SVG's number grammar allows.
TEST_F(SVGEngine, TransformListsAndRunTogetherArguments)
{
    // The six numbers stand in the order of SVG's matrix(): two rows of the linear part, then the
    // offset.
    struct Case {
        const char* Text;
        float M11, M12, M21, M22, M31, M32;
    };
    // A second sign or a second point starts a new number: "-384.57-515.8" is two offsets and
    // ".5.5" two factors. With two translations before scale(3) the offsets simply add up to
    // (4,6), because the scale has acted already and does not multiply them.
    const Case cases[] = {
        // Scale first, then the translation: (x, y) -> (2x + 10, 2y).
        {"translate(10,0) scale(2)", 2, 0, 0, 2, 10, 0},
        // Translate first, then the quarter turn: (x, y) -> (-y, x + 5).
        {"rotate(90) translate(5,0)", 0, 1, -1, 0, 0, 5},
        {"scale(2) translate(10,0)", 2, 0, 0, 2, 20, 0},
        {"translate(1 2) translate(3 4) scale(3)", 3, 0, 0, 3, 4, 6},
        {"translate(-384.57-515.8)", 1, 0, 0, 1, -384.57f, -515.8f},
        {"scale(.5.5)", 0.5f, 0, 0, 0.5f, 0, 0},
        {"scale(+2-1e0)", 2, 0, 0, -1, 0, 0},
        {"matrix(1,0,0,1,1e1-2E-1)", 1, 0, 0, 1, 10, -0.2f},
        {"translate(3\n4)", 1, 0, 0, 1, 3, 4},
        // A quarter turn about (-1, 1): (x, y) -> (-y, x + 2).
        {"rotate(90-1+1)", 0, 1, -1, 0, 0, 2},
    };
    for (const Case& c : cases) {
        const TVodGraphicsMatrix m = Transform(QString::fromLatin1(c.Text));
        // Must list the entries in the same order as the expected array below, as the two are
        // compared by index.
        const float actual[6] = {m.m11, m.m12, m.m21, m.m22, m.m31, m.m32};
        const float expected[6] = {c.M11, c.M12, c.M21, c.M22, c.M31, c.M32};
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-4) << c.Text << " entry " << i;
    }
    // An element placed by run-together numbers lands in the view; a list drawn on a path
    // and on a rect ends in the same place.
    auto import = Load(Svg("<g transform='translate(-384.57-515.8)'><rect x='394.57' y='525.8' width='4' height='4'/></g>"
                           "<path d='M0 0 L1 1' transform='rotate(90) translate(5,0)'/>",
                           "viewBox='0 0 16 16'"));
    // ElementCount covers the top level only: the group and the path. The rect is a child of the
    // group.
    ASSERT_EQ(import->ElementCount(), 2);
    const TVodGraphicsSVGElement* group = import->ElementList()[0].get();
    const TVodGraphicsSVGElement* rect = group->ElementsIfAny()->front().get();
    // A shape keeps its own coordinates and the group keeps the matrix, so the test combines them:
    // 394.57 - 384.57 = 10 and 525.8 - 515.8 = 10.
    ExpectPoint(TransformPoint({rect->FX, rect->FY}, group->FMatrix), 10, 10, "rect in view");
    const auto& points = import->ElementList()[1]->CombinedPath()->PathData();
    ASSERT_EQ(points.size(), 2u);
    // Path points already contain the element's transform. (0,0) moves to (5,0) and turns to
    // (0,5); (1,1) moves to (6,1) and turns to (-1,6).
    ExpectPoint(points[0].Point, 0, 5, "path start");
    ExpectPoint(points[1].Point, -1, 6, "path end");
}

TEST_F(SVGEngine, NumbersAreLocaleFreeAndWithinSingleRange)
{
    // Surrounding spaces and a leading plus are accepted.
    const std::pair<const char*, float> readable[] = {{"1.5", 1.5f}, {" -2e3 ", -2000}, {"+.5", 0.5f}, {"1e30", 1e30f}};
    for (const auto& [text, value] : readable) {
        float v = 0;
        EXPECT_TRUE(SVGStrToFloat(text, v)) << text;
        EXPECT_FLOAT_EQ(v, value) << text;
    }
    for (const char* text : {"1e39", "-1e39", "inf", "nan", "1,5", "", "1px", "0x10"}) {
        // The start value 7 shows that a rejected text leaves the output untouched. 1e39 is
        // rejected for exceeding the Single range, "1,5" and "1px" because the whole text must be
        // a number.
        float v = 7;
        EXPECT_FALSE(SVGStrToFloat(text, v)) << text;
        EXPECT_EQ(v, 7) << text;
    }
}

TEST_F(SVGEngine, LengthsAndColours)
{
    // Points are multiplied by 1.25, so 12pt gives 15. Percent and em keep the bare number, and
    // text without a number gives 0.
    const std::pair<const char*, float> lengths[] = {{"12pt", 15},  {"2in", 50.8f}, {"50%", 50}, {"3em", 3},
                                                     {"10px", 10},  {"1pc", 15},    {"2mm", 20}, {"1cm", 100},
                                                     {"abc", 0},    {"7", 7}};
    for (const auto& [text, value] : lengths)
        EXPECT_FLOAT_EQ(Import::ParseLength(text), value) << text;

    struct Colour {
        const char* Text;
        TColor Color;
        int Alpha;
    };
    // Red is the low byte of a TColor, so rgb(255, 128, 0) is 0x0080FF. 40% of 255 is 102, or
    // 0x66, and 300 is cut to 255. Text that is not understood, which includes a space before a
    // comma, gives -1.
    const Colour colours[] = {
        {"rgb(100%,0%,0%)", 0x0000FF, 255}, {"rgb(255, 128, 0)", 0x0080FF, 255}, {"rgb(255 ,0,0)", -1, 255},
        {"rgba(0,0,255,0)", 0xFF0000, 0},   {"rgb(300,0,0)", 0x0000FF, 255},     
        {"hsl(0,0,0)", -1, 255},            {"rgb(40%,0,0)", 0x000066, 255},
    };
    for (const Colour& c : colours) {
        // Starts at a value that no case expects, which proves that the parser sets alpha itself,
        // to 255 even where the colour is refused.
        int alpha = -5;
        EXPECT_EQ(Import::ParseRGBColor(c.Text, alpha), c.Color) << c.Text;
        EXPECT_EQ(alpha, c.Alpha) << c.Text;
    }
}

TEST_F(SVGEngine, StyleDeclarations)
{
    auto import = Load(Svg("<rect style='fill:red' stroke='blue'/>"
                           "<rect style='fill:red;' fill='#0f0' stroke-width='2px' opacity='0.5'/>"
                           "<rect fill='url(#p)' stroke='rgba(1,2,3,0)'/>"
                           "<rect fill='rgba(1,2,3,0)' stroke='lime'/>"
                           "<text font-family='Arial-BoldMT' font-style='italic' font-size='12pt'>x</text>"
                           "<text font-family='Foo, sans-serif' font-style='italic'>y</text>"));
    const auto& e = import->ElementList();
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0]->FFillColor, 0x0000FF);
    EXPECT_EQ(e[0]->FStrokeColor, 0xFF0000);
    EXPECT_EQ(e[1]->FFillColor, 0x00FF00); // the presentation attribute comes later
    // "2px" is not read as 2 here; the width stays at 1.
    EXPECT_FLOAT_EQ(e[1]->FStrokeWidth, 1);
    EXPECT_FLOAT_EQ(e[1]->FOpacity, 0.5f);
    // A url(#p) fill stores the id without the "#". The colour is 0, yet the element still counts
    // as filled.
    EXPECT_EQ(e[2]->FPatternRefID, "p");
    EXPECT_EQ(e[2]->FFillColor, 0);
    EXPECT_TRUE(e[2]->HasFillColor());
    // A colour with alpha 0 is turned into "none", so the stroke is off; the next element shows
    // the same for fill.
    EXPECT_EQ(e[2]->FStrokeColorValue, "none");
    EXPECT_FALSE(e[3]->HasFillColor());
    EXPECT_TRUE(e[3]->HasStrokeColor());
    EXPECT_EQ(e[4]->FFontFamily, "Arial-Bold");
    // The bold in the family name decides the style, and font-style='italic' does not add to it.
    // The last element, with no such name, does become italic.
    EXPECT_EQ(e[4]->FFontStyle, FontStyleBit(fsBold));
    EXPECT_FLOAT_EQ(e[4]->FFontSize, 15);
    EXPECT_EQ(e[5]->FFontFamily, "sans-serif");
    EXPECT_EQ(e[5]->FFontStyle, FontStyleBit(fsItalic));
    // A "#" colour that cannot be read leaves the load.
    EXPECT_THROW(Load(Svg("<rect fill='#zz'/>")), EConvertError);
}

TEST_F(SVGEngine, StyleSheetAndClassReferences)
{
    auto import = Load(Svg("<style><![CDATA[ .a{fill:red;stroke:blue} .b {fill:lime} ]]></style>"
                           "<rect class='a' fill='yellow'/><rect class='b'/><rect class='b '/>"));
    const auto& defs = import->DefsList();
    ASSERT_EQ(defs.size(), 2u);
    EXPECT_EQ(defs[0]->FType, etStyle);
    EXPECT_EQ(defs[0]->FClassRefID, "a");
    EXPECT_EQ(defs[1]->FClassRefID, "b "); // the space before "{" belongs to the name
    const auto& e = import->ElementList();
    // The link is a pointer to the rule in the importer's own list, not a copy, so it is compared
    // by address.
    EXPECT_EQ(e[0]->FClassRef, defs[0].get());
    EXPECT_EQ(e[1]->FClassRef, nullptr);
    // The value of a class attribute is trimmed, so no element names a rule "b ".
    EXPECT_EQ(e[2]->FClassRef, nullptr);
}

TEST_F(SVGEngine, ClipPathThroughAClassRule)
{
    auto import = Load(Svg("<defs><clipPath id='c'><circle cx='5' cy='5' r='5'/></clipPath></defs>"
                           "<style>.k{clip-path:url(#c)}</style><rect class='k' width='10' height='10'/>"));
    const TVodGraphicsSVGElement* rect = First(*import);
    ASSERT_NE(rect->FClipPathRef, nullptr);
    // The id names the clipPath, but the reference leads to the circle inside it. The rect itself
    // has no clip-path attribute, so the value can only have come through rule .k.
    EXPECT_EQ(rect->FClipPathRef->FType, etCircle);
}

TEST_F(SVGEngine, ViewRectangle)
{
    struct Case {
        QString Text;
        TRectF View;
    };
    const QString rect = "<rect x='10' y='20' width='30' height='40'/>";
    // Without a usable viewBox, and three numbers are not one, the view is the bounds of the
    // shapes: 10 + 30 = 40 and 20 + 40 = 60. Group and path transforms count: scale(2) takes
    // (15,25) to (30,50). Content of defs and text adds nothing, which leaves an empty rectangle.
    // A width and height on the root set a view starting at 0,0, after conversion of their units.
    const Case cases[] = {
        {Svg(rect, "viewBox='0 0 100 50'"), {0, 0, 100, 50}},
        {Svg(rect, "viewBox='10 10 110 60'"), {10, 10, 110, 60}},
        {Svg(rect, "viewBox='0,0,100,50'"), {0, 0, 100, 50}},
        {Svg(rect, "viewBox='-1-2 16,16.5'"), {-1, -2, 16, 16.5f}},
        {Svg(rect, "viewBox='0 0 100'"), {10, 20, 40, 60}},
        {Svg(rect), {10, 20, 40, 60}},
        {Svg("<g transform='translate(5,5)'>" + rect + "</g>"), {15, 25, 45, 65}},
        {Svg("<defs>" + rect + "</defs>"), {0, 0, 0, 0}},
        {Svg("<circle cx='10' cy='10' r='5'/><line x1='30' y1='2' x2='20' y2='40'/>"), {5, 2, 30, 40}},
        {Svg("<path d='M 5 5 L 15 25' transform='scale(2)'/>"), {10, 10, 30, 50}},
        {Svg(rect, "width='2in' height='1cm'"), {0, 0, 50.8f, 100}},
        {Svg("<text x='1' y='2'>t</text>"), {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto import = Load(c.Text);
        // Refers into the importer, which therefore stays in a variable until the comparisons are
        // done.
        const TRectF& v = import->ViewRect();
        EXPECT_NEAR(v.Left, c.View.Left, 1e-4) << c.Text.toStdString();
        EXPECT_NEAR(v.Top, c.View.Top, 1e-4) << c.Text.toStdString();
        EXPECT_NEAR(v.Right, c.View.Right, 1e-4) << c.Text.toStdString();
        EXPECT_NEAR(v.Bottom, c.View.Bottom, 1e-4) << c.Text.toStdString();
    }
}

TEST_F(SVGEngine, ElementTree)
{
    auto import = Load(Svg("\n  <text>Hi</text>\n  <text><tspan>Hi</tspan></text><rect x='10px'/>"
                           "<use href='#a'/><switch><rect/></switch><svg><rect/></svg><foo><rect/></foo>"
                           "<linearGradient id='g'><stop/></linearGradient>"));
    const auto& e = import->ElementList();
    // Two texts, the rect and the gradient remain. The use, switch, inner svg and foo elements are
    // dropped together with the rects inside them, and so is the white space between tags.
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0]->FType, etText);
    EXPECT_EQ(e[0]->FText, "Hi");
    EXPECT_FALSE(e[0]->HasElements());
    // Plain text in a text element stays in that element's FText, while a tspan becomes a child
    // that holds its text in a further child.
    ASSERT_EQ(e[1]->Elements().size(), 1u);
    const auto& span = e[1]->Elements()[0];
    EXPECT_EQ(span->FType, etTextSpan);
    ASSERT_EQ(span->Elements().size(), 1u);
    EXPECT_EQ(span->Elements()[0]->FType, etTextSpanChild);
    EXPECT_EQ(span->Elements()[0]->FText, "Hi");
    EXPECT_EQ(e[2]->FX, 0); // a unit suffix is no plain number
    EXPECT_EQ(e[3]->FType, etLinearGradient);

    EXPECT_FALSE(Load(Svg("\n    \n  "))->HasElements());
    // Only an svg root is read. Another root is no error; it just yields no elements.
    EXPECT_FALSE(Load("<html><rect/></html>")->HasElements());

    // A second load keeps nothing of the first.
    import->LoadFromText(Svg("<circle r='1'/>"));
    ASSERT_EQ(import->ElementCount(), 1);
    EXPECT_EQ(First(*import)->FType, etCircle);
    EXPECT_TRUE(import->DefsList().empty());
}

TEST_F(SVGEngine, LoadAndSaveStreams)
{
    TMemoryStream stream;
    const QByteArray text = "\xEF\xBB\xBF" + Svg("<rect width='2' height='3'/>").toUtf8();
    // The position is now at the end and is not reset, so the load has to go back to the start by
    // itself. The same holds for the saved stream below.
    stream.Write(text.constData(), text.size());
    Import import;
    import.LoadFromStream(&stream);
    EXPECT_EQ(import.ElementCount(), 1);
    TMemoryStream saved;
    import.SaveToStream(&saved);
    Import again;
    again.LoadFromStream(&saved);
    EXPECT_EQ(again.ElementCount(), 1);
    // With no viewBox the view comes from the rect, whose bottom edge is 0 + 3.
    EXPECT_FLOAT_EQ(again.ViewRect().Bottom, 3);
    import.Clear();
    // After Clear there is no document left, so a save must write no bytes at all.
    TMemoryStream nothing;
    import.SaveToStream(&nothing);
    EXPECT_EQ(nothing.Size(), 0);
}

// Records the text a stream load hands to LoadFromText.
class TTextRecordingImport : public Import {
public:
    void LoadFromText(const QString& AText) override
    {
        Texts << AText;
        // The base call still has to run, as it builds the elements that the test inspects
        // afterwards.
        Import::LoadFromText(AText);
    }
    QStringList Texts;
};

TEST_F(SVGEngine, StreamLoadEndsLinesWithCRLF)
{
    // The stream is read as lines: LF, CR LF and a lone CR all become CR LF, the last line
    // gets one too, and a leading byte-order signature is dropped.
    const QString expected = "<svg xmlns='http://www.w3.org/2000/svg'>\r\n<text>a\r\nb</text>\r\n</svg>\r\n";
    for (const QByteArray& lineBreak : {QByteArray("\n"), QByteArray("\r\n"), QByteArray("\r")}) {
        // Shown in hex (0a, 0d0a, 0d), because the raw break would be invisible in a failure
        // message.
        SCOPED_TRACE(lineBreak.toHex().constData());
        const QByteArray text = "\xEF\xBB\xBF<svg xmlns='http://www.w3.org/2000/svg'>" + lineBreak + "<text>a" +
                                lineBreak + "b</text>" + lineBreak + "</svg>";
        TMemoryStream stream;
        stream.Write(text.constData(), text.size());
        TTextRecordingImport import;
        import.LoadFromStream(&stream);
        // Comparing the whole list also proves that the text was handed over exactly once.
        EXPECT_EQ(import.Texts, QStringList{expected});
        // XML itself reads every line break as LF.
        ASSERT_EQ(import.ElementCount(), 1);
        EXPECT_EQ(First(import)->FText, "a\nb");
    }
}

TEST_F(SVGEngine, ElementJSON)
{
    // An element has no published properties: its JSON is its class name only, and reading
    // that back (or an empty object) changes nothing.
    auto import = Load(Svg("<rect x='1' y='2' width='3' height='4' fill='red'/>"));
    TVodGraphicsSVGElement* rect = First(*import);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->ToJSON(), "{\"$type\":\"TVodGraphicsSVGElement\"}");
    EXPECT_EQ(rect->JSON(), rect->ToJSON());
    rect->FromJSON("{}");
    rect->SetJSON(rect->ToJSON());
    EXPECT_EQ(rect->FType, etRect);
    EXPECT_FLOAT_EQ(rect->FWidth, 3);
    EXPECT_EQ(rect->FFillColorValue, "red");

    TMemoryStream stream;
    rect->SaveToJSONStream(&stream);
    TVodGraphicsSVGElement fresh;
    // Rewound so that the load reads the JSON from its beginning.
    stream.SetPosition(0);
    fresh.LoadFromJSONStream(&stream);
    // The type is not in the JSON, so the new element keeps its default instead of becoming an
    // etRect.
    EXPECT_EQ(fresh.FType, etContainer);

    QTemporaryDir dir;
    const QString file = dir.filePath("element.json");
    rect->SaveToJSONFile(file);
    fresh.LoadFromJSONFile(file);
    EXPECT_EQ(fresh.ToJSON(), rect->ToJSON());
    // An object that is never closed must raise, unlike the empty object above.
    EXPECT_THROW(fresh.FromJSON("{"), Exception);
}

// ---- Bad input and faults -----------------------------------------------------------------

TEST_F(SVGEngine, MalformedXmlRaisesPugixmlsDescription)
{
    // Caught by hand, because the test checks the fields of the exception and not just its type.
    // FAIL covers a load that does not throw.
    try {
        Load("<svg><rect/></sv>");
        FAIL();
    } catch (const EXMLParseError& error) {
        EXPECT_EQ(error.Description(), "Start-end tags mismatch");
        // Counted from zero, the offset points at the name in the wrong closing tag: 5 characters
        // of <svg>, 7 of <rect/>, then "</".
        EXPECT_EQ(error.Offset(), 14);
    }
    // The cases are an unclosed child, an empty document, a null character inside a tag, and a tag
    // cut off by the end of the text.
    for (const QString& bad : {QString("<svg><g></svg>"), QString(), QString("<svg") + QChar(0) + "/>", QString("<svg><rect")})
        EXPECT_THROW(Load(bad), EXMLParseError);
    // Invalid UTF-8 is no XML error.
    EXPECT_NO_THROW(Load(QString::fromUtf8("<svg><text>\xff\xfe</text></svg>")));
}

TEST_F(SVGEngine, InternalEntitiesFillAndHostileOnesFail)
{
    auto import = Load("<!DOCTYPE svg [ <!ENTITY red \"#ff0000\"> ]>" + Svg("<rect fill='&red;' width='1' height='1'/>"));
    // The entity is replaced before the colour is parsed; #ff0000 has its red in the low byte of a
    // TColor.
    EXPECT_EQ(First(*import)->FFillColor, 0x0000FF);
    // An entity that names an external file is not loaded; using it makes the parse fail.
    EXPECT_THROW(Load("<!DOCTYPE svg [ <!ENTITY x SYSTEM \"file:///etc/passwd\"> ]>" + Svg("<text>&x;</text>")),
                 EXMLParseError);
}

TEST_F(SVGEngine, NestingDeeperThanTheLimitFails)
{
    auto nested = [](int depth) {
        QString text;
        for (int i = 0; i < depth; ++i)
            text += "<g>";
        text += "<rect width='1' height='1'/>";
        for (int i = 0; i < depth; ++i)
            text += "</g>";
        return Svg(text);
    };
    // The root, the groups and the rect make depth + 2 levels, so this document has exactly
    // MaxSVGDepth of them.
    EXPECT_NO_THROW(Load(nested(MaxSVGDepth - 2)));
    EXPECT_THROW(Load(nested(MaxSVGDepth + 1)), ESVGError);
    // Far beyond the limit any Exception will do; what matters is that the load ends with an error
    // and does not exhaust the stack.
    EXPECT_THROW(Load(nested(5000)), Exception);
}

TEST_F(SVGEngine, NumberFormatIsNeverTouched)
{
    const QChar decimal = FormatSettings.DecimalSeparator;
    // A comma as the program-wide separator would spoil "1.5" if the importer used the shared
    // settings.
    FormatSettings.DecimalSeparator = u',';
    auto import = Load(Svg("<rect x='1.5' width='2.25' height='1'/>"));
    EXPECT_FLOAT_EQ(First(*import)->FX, 1.5f);
    // The failing load is included because a temporary change of the separator could also be left
    // behind by an exception.
    EXPECT_THROW(Load(Svg("<rect fill='#zz'/>")), EConvertError);
    EXPECT_EQ(FormatSettings.DecimalSeparator, u',');
    // The settings are shared by the whole process, so the old value goes back for later tests.
    FormatSettings.DecimalSeparator = decimal;
}

TEST_F(SVGEngine, ImageReferencesAreBounded)
{
    QTemporaryDir dir;
    const QString self = dir.filePath("self.svg");
    QFile file(self);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The picture names its own file, so following the reference without a bound would never end.
    file.write(Svg("<image xlink:href='" + self + "' width='4' height='4'/>", "xmlns:xlink='http://www.w3.org/1999/xlink'")
                   .toUtf8());
    // Closing flushes the text to disk before the importer opens the same path.
    file.close();
    Import import;
    EXPECT_THROW(import.LoadFromFile(self), Exception);

    // Two files naming each other.
    const QString a = dir.filePath("a.svg"), b = dir.filePath("b.svg");
    for (const auto& [name, other] : {std::pair{a, b}, std::pair{b, a}}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each file is closed at the end of its turn, so both are complete before the load that
        // goes from a to b and back.
        f.write(Svg("<image xlink:href='" + other + "' width='4' height='4'/>").toUtf8());
    }
    EXPECT_THROW(import.LoadFromFile(a), Exception);

    // A named pipe, a character device and a missing file are no pictures and never block.
    const QString fifo = dir.filePath("pipe.png");
    // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the
    // test.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& name : {fifo, QString("/dev/zero"), dir.filePath("missing.png"), QString()})
        EXPECT_THROW(Load(Svg("<image xlink:href='" + name + "' width='4' height='4'/>")), EInvalidGraphic)
            << name.toStdString();

    // Base64 that is no picture.
    EXPECT_THROW(Load(Svg("<image xlink:href='data:image/png;base64,!!!!' width='4' height='4'/>")), EInvalidGraphic);
    EXPECT_THROW(Load(Svg("<image xlink:href='data:image/png;base64,aGVsbG8gd29ybGQ=' width='4' height='4'/>")),
                 EInvalidGraphic);
}

TEST_F(SVGEngine, LargeDocumentsLoadInOnePass)
{
    // 1 MB of path data in one command with implicit repeats.
    QString d = "M0 0 L";
    // Each round adds 4 characters, which gives about 250,000 points; the check for more than
    // 100,000 leaves ample room.
    while (d.size() < 1000000)
        d += " 1 2";
    auto path = Load(Svg("<path d='" + d + "'/>"));
    EXPECT_GT(First(*path)->CombinedPath()->Count(), 100000);

    // A 1 MB style sheet of 50,000 rules.
    QString sheet;
    for (int i = 0; i < 50000; ++i)
        sheet += QStringLiteral(".c%1{fill:#ff0000}").arg(i);
    // The rect uses the last of the rules, so the lookup has to reach the end of the sheet.
    auto styled = Load(Svg("<style>" + sheet + "</style><rect class='c49999' width='1' height='1'/>"));
    EXPECT_EQ(styled->DefsList().size(), 50000u);
    EXPECT_EQ(First(*styled)->FClassRef, styled->DefsList().back().get());

    // 100,000 sibling rects.
    QString rects;
    for (int i = 0; i < 100000; ++i)
        rects += "<rect width='1' height='1'/>";
    // Siblings test breadth; the depth limit does not apply to them.
    EXPECT_EQ(Load(Svg(rects))->ElementCount(), 100000);
}
