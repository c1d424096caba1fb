// The vector canvas against a recording context: fill and stroke rules, the state setters
// and their guard, save and restore, colour conversions and hit tests.
#include "RecordingGraphicsContext.h"

#include "ui/base/VodGraphics.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

// Checks the vector canvas mainly by the calls it makes on a recording context, and by return
// values where nothing is drawn. The scope puts that context behind canvases built with true as
// second argument, and Of() gives a test access to the Calls list of the canvas it passes in.
// SetUp builds a canvas and empties the list, so a test sees what it caused itself. Tests that
// need another start state, such as the table of shapes or the throwing context, build their own
// canvas while the same scope is alive.
class VodGraphicsCanvasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeVodGraphicsTypes();
        canvas = std::make_unique<TVodGraphics>(bitmap.Canvas(), true);
        recorder = TRecordingContextScope::Of(*canvas);
        // Construction may already have recorded calls, and some tests compare the whole list, so
        // it has to start empty.
        recorder->Calls.clear();
    }

    // Members are destroyed in reverse order, so the canvas goes before the bitmap it draws on,
    // and both go before the scope. Keep this order.
    TRecordingContextScope scope;
    TBitmap bitmap;
    std::unique_ptr<TVodGraphics> canvas;
    // Borrowed from the canvas and not deleted here; it is valid as long as that canvas lives.
    TRecordingGraphicsContext* recorder = nullptr;
};

TEST_F(VodGraphicsCanvasTest, FillAndStrokeRulesOfTheShapes)
{
    // The source bitmap dies when the lambda returns, so the cases rely on the fill's picture
    // staying usable without it.
    auto texture = [](TVodGraphicsFill* fill) {
        TBitmap pixels;
        pixels.SetSize(4, 4);
        fill->Texture()->Assign(&pixels);
        fill->SetKind(gfkTexture);
    };
    // An empty setup leaves the default fill and stroke. The expected list is compared whole, so
    // an extra call or a wrong order fails as well as a missing one.
    struct Case {
        const char* name;
        std::function<void(TVodGraphics&)> setup;
        std::function<void(TVodGraphics&)> draw;
        QStringList expected; // the drawing calls in order (texture tiles show as DrawBitmap)
    };
    const TVodGraphicsPathPolygon triangle{{0, 0}, {10, 0}, {10, 10}};
    // Colours are recorded as hex in blue, green, red order without leading zeros. Sides are a bit
    // set: 15 is 1 + 2 + 4 + 8, the four sides, and the right side alone is 4.
    const std::vector<Case> cases = {
        {"solid fill, then outline", {}, [](TVodGraphics& g) { g.DrawRectangle(0.0, 0.0, 10.0, 10.0); },
         {"FillRect 0,0,10,10 ffffff", "DrawRect 0,0,10,10 sides 15 c0c0c0"}},
        {"null fill colour paints nothing", [](TVodGraphics& g) { g.Fill()->SetColor(gcNull); },
         [](TVodGraphics& g) { g.DrawEllipse(0.0, 0.0, 10.0, 10.0); }, {"DrawEllipse 0,0,10,10"}},
        {"fill kind none paints nothing", [](TVodGraphics& g) { g.Fill()->SetKind(gfkNone); },
         [](TVodGraphics& g) { g.DrawRectangle(0.0, 0.0, 4.0, 4.0); }, {"DrawRect 0,0,4,4 sides 15 c0c0c0"}},
        {"null stroke draws no outline", [](TVodGraphics& g) { g.Stroke()->SetColor(clNone); },
         [](TVodGraphics& g) { g.DrawRectangle(0.0, 0.0, 4.0, 4.0); }, {"FillRect 0,0,4,4 ffffff"}},
        {"stroke kind none draws no outline", [](TVodGraphics& g) { g.Stroke()->SetKind(gskNone); },
         [](TVodGraphics& g) { g.DrawLine(TPointF{0, 0}, TPointF{5, 5}); }, {}},
        {"texture fills even with a null colour",
         [&](TVodGraphics& g) {
             texture(g.Fill());
             // Set after the texture, so the case proves that the fill kind outranks the null
             // colour that stops a solid fill.
             g.Fill()->SetColor(gcNull);
             g.Stroke()->SetKind(gskNone);
         },
         [](TVodGraphics& g) { g.DrawRectangle(0.0, 0.0, 4.0, 4.0); }, {"DrawBitmap 4x4 src 0,0,4,4 dst 0,0,4,4"}},
        {"no texture in an arc with a null colour",
         [&](TVodGraphics& g) {
             // The stroke stays on here, so the single DrawArc expected is the outline; unlike the
             // rectangle above, the arc gets no texture.
             texture(g.Fill());
             g.Fill()->SetColor(gcNull);
         },
         [](TVodGraphics& g) { g.DrawArc(TPointF{5, 5}, TPointF{5, 5}, 0, 90); }, {"DrawArc"}},
        {"polyline hands a texture fill on",
         [&](TVodGraphics& g) {
             texture(g.Fill());
             // With the outline off, the one call left is the fill. The canvas passes it to the
             // context as a polyline fill instead of drawing tiles itself.
             g.Stroke()->SetKind(gskNone);
         },
         [&](TVodGraphics& g) { g.DrawPolyline(triangle); }, {"FillPolyline 3 kind 3"}},
        {"polygon fills, then outlines", {}, [&](TVodGraphics& g) { g.DrawPolygon(triangle); },
         {"FillPolygon 3", "DrawPolygon 3"}},
        {"empty polygon draws nothing", {}, [](TVodGraphics& g) { g.DrawPolygon({}); }, {}},
        {"missing path draws nothing, even with a texture", [&](TVodGraphics& g) { texture(g.Fill()); },
         [](TVodGraphics& g) { g.DrawPath(nullptr, pdmPolygon); }, {}},
        {"rectangle with chosen sides", {},
         [](TVodGraphics& g) { g.DrawRectangle(0.0, 0.0, 10.0, 10.0, SideBit(gsRight), gcrmShrinkAll); },
         {"FillRect 0,0,10,10 ffffff", "DrawRect 0,0,10,10 sides 4 c0c0c0"}},
        {"integer rectangle converts to the floating form", {}, [](TVodGraphics& g) { g.DrawRectangle(TRect{1, 2, 3, 4}); },
         {"FillRect 1,2,3,4 ffffff", "DrawRect 1,2,3,4 sides 15 c0c0c0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh bitmap and canvas for each case, so that a fill or stroke changed by one setup
        // can't reach the next.
        TBitmap target;
        TVodGraphics g(target.Canvas(), true);
        // Calling an empty std::function throws, and several cases have no setup.
        if (c.setup)
            c.setup(g);
        auto* log = TRecordingContextScope::Of(g);
        // Drops what the setup recorded. Setter and scene calls made during the drawing itself are
        // filtered out below, while a SaveState would still show up.
        log->Calls.clear();
        c.draw(g);
        QStringList drawing;
        for (const QString& call : log->Calls)
            if (!call.startsWith("Set") && !call.startsWith("BeginScene") && !call.startsWith("EndScene"))
                drawing << call;
        // EXPECT rather than ASSERT, so the remaining cases still run after a failure.
        EXPECT_EQ(drawing, c.expected);
    }
}

// 100 / 30 gives three whole tiles and a rest of 10, so four columns by four rows make 16 tiles.
// The last column and row start at 90 and are cut to 10, and the source rectangle shrinks with
// them, so the tiles are clipped and not squeezed.
TEST_F(VodGraphicsCanvasTest, TiledTextureDrawsFourByFourTilesWithNarrowLastOnes)
{
    // Tiles are drawn where the target shows them: it shows the whole rectangle.
    bitmap.SetSize(100, 100);
    TBitmap pixels;
    pixels.SetSize(30, 30);
    canvas->Fill()->Texture()->Assign(&pixels);
    canvas->Fill()->SetKind(gfkTexture);
    canvas->Fill()->SetTextureMode(gtmTile);
    canvas->Stroke()->SetKind(gskNone);
    recorder->Calls.clear();
    canvas->DrawRectangle(0.0, 0.0, 100.0, 100.0);
    const QStringList tiles = recorder->Matching("DrawBitmap");
    ASSERT_EQ(tiles.size(), 16);
    EXPECT_TRUE(tiles.contains("DrawBitmap 10x10 src 0,0,10,10 dst 90,90,100,100"));
    // The top tile of the last column is cut in width alone: 10 wide, still 30 high.
    EXPECT_TRUE(tiles.contains("DrawBitmap 10x30 src 0,0,10,30 dst 90,0,100,30"));
    EXPECT_TRUE(tiles.contains("DrawBitmap 30x30 src 0,0,30,30 dst 0,0,30,30"));
}

TEST_F(VodGraphicsCanvasTest, ZeroSizeTextureOrEmptyRectanglePaintsNothing)
{
    // An SVG picture with elements but no view rectangle: not empty, 0 x 0.
    TVodSVGBitmap svg;
    TStringStream text("<svg xmlns=\"http://www.w3.org/2000/svg\"><text>t</text></svg>");
    svg.LoadFromStream(text);
    // These checks guard the premise. If the picture were empty or had a width, the loop below
    // could pass or fail for another reason.
    ASSERT_FALSE(svg.Empty());
    ASSERT_EQ(svg.Width(), 0);
    canvas->Fill()->Texture()->Assign(&svg);
    // The fill's own picture must count as not empty too, so a test for emptiness is not enough to
    // keep a 0 wide tile out. In tile mode a step of 0 would never get across the rectangle.
    ASSERT_FALSE(IsPictureEmpty(canvas->Fill()->Texture()));
    canvas->Fill()->SetKind(gfkTexture);
    canvas->Fill()->SetTextureMode(gtmTile);
    canvas->Stroke()->SetKind(gskNone);
    for (TVodGraphicsTextureMode mode : {gtmOriginal, gtmFit, gtmStretch, gtmCenter, gtmTile}) {
        canvas->Fill()->SetTextureMode(mode);
        recorder->Calls.clear();
        canvas->DrawRectangle(0.0, 0.0, 100.0, 100.0);
        // The right and bottom edges lie before the left and top: the width is 5 - 10 = -5.
        canvas->DrawRectangle(10.0, 10.0, 5.0, 5.0);
        EXPECT_TRUE(recorder->Matching("DrawBitmap").isEmpty()) << int(mode);
    }
}

TEST_F(VodGraphicsCanvasTest, FillColourSetDirectlyReachesTheContext)
{
    canvas->Fill()->SetColor(clRed);
    // Changing the fill object sends the fill as a whole, once, under the name SetFill. The
    // canvas's own colour setters, tested below, arrive as SetStrokeColor or SetFillColor instead.
    EXPECT_EQ(recorder->Calls, QStringList{"SetFill ff"});
    recorder->Calls.clear();
    canvas->DrawRectangle(0.0, 0.0, 2.0, 2.0);
    EXPECT_EQ(recorder->Matching("FillRect"), QStringList{"FillRect 0,0,2,2 ff"});
}

TEST_F(VodGraphicsCanvasTest, SetterPassesToContextOnceAndIgnoresNestedCalls)
{
    canvas->SetStrokeColor(0x123456);
    // The setter also updates the Stroke object, whose change would normally send a SetStroke as
    // well. The exact list shows that this nested call is held back. The three bytes differ, so
    // swapped channels would show.
    EXPECT_EQ(recorder->Calls, QStringList{"SetStrokeColor 123456"});
    EXPECT_EQ(canvas->Stroke()->Color(), 0x123456);
}

// A context whose stroke colour setter raises, as a failing native call would.
class TThrowingContext : public TRecordingGraphicsContext {
public:
    using TRecordingGraphicsContext::TRecordingGraphicsContext;
    // On from the start, so building the canvas must not go through SetStrokeColor, or the test
    // would end before its first check.
    bool Fail = true;
    void SetStrokeColor(TColor AColor) override
    {
        // Throws before the base class records, so a failed call leaves no entry in Calls.
        if (Fail)
            throw std::runtime_error("native failure");
        TRecordingGraphicsContext::SetStrokeColor(AColor);
    }
};

TEST_F(VodGraphicsCanvasTest, ExceptionInASetterLeavesLaterChangesWorking)
{
    // Must come before the canvas is built, because the unchecked cast below is valid only if the
    // context really is a TThrowingContext.
    SetNativeContextClass(&MakeVodGraphicsContext<TThrowingContext>);
    TBitmap target;
    TVodGraphics g(target.Canvas(), true);
    auto* context = static_cast<TThrowingContext*>(g.Context());
    EXPECT_THROW(g.SetStrokeColor(clRed), std::runtime_error);
    context->Calls.clear();
    g.SetFillColor(clBlue);
    g.Stroke()->SetWidth(3);
    // Both routes work after the throw: the canvas setter and the change of the Stroke object. A
    // guard left raised by the exception would swallow the second. The stroke is still c0c0c0, so
    // the red that failed was not kept.
    EXPECT_EQ(context->Calls, (QStringList{"SetFillColor ff0000", "SetStroke c0c0c0"}));
    EXPECT_EQ(g.Fill()->Color(), clBlue);
}

TEST_F(VodGraphicsCanvasTest, SaveCanvasOnlyThenRestoreKeepsTheStateOfTheRestore)
{
    // With true, the save and restore cover the context's state alone; the fill, stroke and font
    // objects keep what was set in between.
    TVodGraphicsSaveState* state = canvas->SaveState(true);
    canvas->Fill()->SetColor(clRed);
    canvas->Stroke()->SetColor(clLime);
    canvas->Font()->SetName("Courier New");
    canvas->RestoreState(state, true);
    EXPECT_EQ(canvas->Fill()->Color(), clRed);
    EXPECT_EQ(canvas->Stroke()->Color(), clLime);
    EXPECT_EQ(canvas->Font()->Name(), "Courier New");
    EXPECT_EQ(recorder->Calls.first(), "SaveState");
    // RestoreState being last also shows that no setter is sent to the context after it.
    EXPECT_EQ(recorder->Calls.last(), "RestoreState");

    // With false the fill is part of the state: it is red from the first half, turns blue, and
    // comes back red.
    TVodGraphicsSaveState* full = canvas->SaveState(false);
    canvas->Fill()->SetColor(clBlue);
    canvas->RestoreState(full, false);
    EXPECT_EQ(canvas->Fill()->Color(), clRed);
}

TEST_F(VodGraphicsCanvasTest, HighlightDefaultsDependOnTheConstructor)
{
    EXPECT_EQ(canvas->HighlightColor(), 0xFF0000);
    EXPECT_EQ(canvas->HighlightTextColor(), 0xFFFFFF);
    EXPECT_EQ(canvas->HighlightFontStyle(), 0u);
    // The caller owns the returned canvas. Built this way, its highlight colours stay 0, while the
    // URL colour and underline still get their defaults.
    std::unique_ptr<TVodGraphics> own(TVodGraphics::CreateBitmapCanvas(8, 8, true, false));
    EXPECT_EQ(own->HighlightColor(), 0);
    EXPECT_EQ(own->HighlightTextColor(), 0);
    EXPECT_EQ(own->HighlightFontStyle(), 0u);
    EXPECT_EQ(own->URLColor(), 0xFF0000);
    EXPECT_TRUE(own->URLUnderline());
    // The list is not cleared here, so this checks that the size is the first thing the new
    // context is told.
    EXPECT_EQ(TRecordingContextScope::Of(*own)->Calls.first(), "SetSize 8,8");
}

TEST_F(VodGraphicsCanvasTest, ColourConversions)
{
    EXPECT_EQ(TVodGraphics::TextToColor("clRed"), 0x0000FF);
    EXPECT_EQ(TVodGraphics::TextToColor("Red"), 0x0000FF);
    EXPECT_EQ(TVodGraphics::TextToColor("gcRed"), 0x0000FF);
    EXPECT_EQ(TVodGraphics::TextToColor("clclaTeal"), 0x808000);
    // An unknown name gives 0, which is also black, so the result can't tell the two apart.
    EXPECT_EQ(TVodGraphics::TextToColor("nosuchcolour"), 0);
    // Short form doubles its digits: F80 becomes FF, 88, 00, and with red in the lowest byte that
    // is 0x0088FF.
    EXPECT_EQ(TVodGraphics::HTMLToColor("#F80"), 0x0088FF);
    EXPECT_EQ(TVodGraphics::HTMLToColor("#FF8000"), 0x0080FF);
    // Unlike unknown names, malformed HTML colours raise: first a wrong number of digits, then
    // digits that are not hex.
    EXPECT_THROW(TVodGraphics::HTMLToColor("#FF"), EConvertError);
    EXPECT_THROW(TVodGraphics::HTMLToColor("#GG0000"), EConvertError);
    EXPECT_EQ(TVodGraphics::ColorToHTML(0x0000FF), "#FF0000");
    // A system colour is an index and not an RGB value, so it has to be resolved before it is
    // written.
    EXPECT_EQ(TVodGraphics::ColorToHTML(clBtnFace), "#F0F0F0");
}

TEST_F(VodGraphicsCanvasTest, HitTests)
{
    // The right edge is outside and the left and top edges are inside, so rectangles that touch
    // don't both claim a point.
    EXPECT_FALSE(TVodGraphics::PointInRect(TPointF{10, 5}, TRectF{0, 0, 10, 10}));
    EXPECT_TRUE(TVodGraphics::PointInRect(TPointF{0, 0}, TRectF{0, 0, 10, 10}));
    TVodGraphicsPath path;
    path.AddEllipse(TRectF{0, 0, 10, 10});
    EXPECT_TRUE(TVodGraphics::PointInPath(TPointF{5, 5}, &path));
    // The point is in the bounding box but about 6.4 from the centre, beyond the radius of 5, so a
    // mere bounds test would fail here.
    EXPECT_FALSE(TVodGraphics::PointInPath(TPointF{0.5f, 0.5f}, &path));
    EXPECT_FALSE(TVodGraphics::PointInPath(TPointF{5, 5}, nullptr));
}

} // namespace

namespace {

// Uses no fixture, so it initialises the types itself, and false selects a context without the
// recorder. It checks that some JSON comes out, not what it says.
TEST(VodGraphicsJSON, CanvasContextAndColourObjectWriteTheirJSON)
{
    InitializeVodGraphicsTypes();
    TBitmap bitmap;
    TVodGraphics canvas(bitmap.Canvas(), false);
    EXPECT_FALSE(canvas.ToJSON().isEmpty());
    EXPECT_FALSE(canvas.Context()->ToJSON().isEmpty());
    TVodGraphicsColorObject colour(clRed);
    EXPECT_FALSE(colour.ToJSON().isEmpty());
}

} // namespace
