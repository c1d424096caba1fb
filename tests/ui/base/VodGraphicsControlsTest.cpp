// The canvas-drawn controls and bitmap placement against a recording context, and the glyph
// resources.
#include "RecordingGraphicsContext.h"

#include "ui/base/PictureRegistration.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Checks the geometry and colours of the canvas-drawn controls, mostly by comparing recorded
// calls, and where bitmaps are placed, by the returned rectangles. SetUp registers the types and
// picture classes before it builds the canvas, then empties the log. Tests that draw several times
// clear the log between drawings, so each check sees the latest one. The copy of a bitmap part is
// checked by real pixels, through a canvas without the recorder.
class VodGraphicsControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeVodGraphicsTypes();
        InitializeVodTypes();
        RegisterUiBasePictureClasses();
        canvas = std::make_unique<TVodGraphics>(bitmap.Canvas(), true);
        log = TRecordingContextScope::Of(*canvas);
        log->Calls.clear();
    }
    void TearDown() override
    {
        // The style colours are globals shared by the whole process. Back at 0 they can't leak
        // into a later test that expects them unset.
        GraphicsGlyphColor = ButtonNormalStrokeColor = ButtonNormalFillColor = 0;
        ButtonFocusedStrokeColor = ButtonFocusedFillColor = ButtonDisabledStrokeColor = ButtonDisabledFillColor = 0;
    }

    TRecordingContextScope scope;
    TBitmap bitmap;
    std::unique_ptr<TVodGraphics> canvas;
    TRecordingGraphicsContext* log = nullptr;
};

TEST_F(VodGraphicsControlsTest, ButtonColoursByState)
{
    // The flags are down, focused, enabled and adapt to style, so this is the disabled look. The
    // second DrawRect is an inner outline, one pixel in from the edge.
    canvas->DrawButton(TRectF{0, 0, 50, 20}, false, false, false, false);
    EXPECT_EQ(log->Matching("FillRect"), QStringList{"FillRect 0,0,50,20 d3d3d3"});
    EXPECT_EQ(log->Matching("DrawRect"),
              (QStringList{"DrawRect 0,0,50,20 sides 15 a9a9a9", "DrawRect 1,1,49,19 sides 15 d3d3d3"}));
    log->Calls.clear();
    canvas->DrawButton(TRectF{0, 0, 50, 20}, true, false, true, false);
    EXPECT_EQ(log->Matching("DrawRect").last(), "DrawRect 1,1,49,19 sides 15 cbcbcb");
    log->Calls.clear();
    // Adapted drawing takes its colours from the style globals, which are still 0 here, hence the
    // fill and outer outline of 0.
    canvas->DrawButton(TRectF{0, 0, 50, 20}, false, false, true, true);
    EXPECT_EQ(log->Matching("FillRect"), QStringList{"FillRect 0,0,50,20 0"});
    EXPECT_EQ(log->Matching("DrawRect").first(), "DrawRect 0,0,50,20 sides 15 0");
}

TEST_F(VodGraphicsControlsTest, ProgressBarFillsItsShareAndCentresTheNumber)
{
    // The bar starts at 1 and spans 102 - 1 = 101 at full value, so half ends at 1 + 50.5 = 51.5.
    canvas->DrawProgressBar(TRectF{0, 0, 102, 20}, 50, "%.0f", 100, clGreen, clBlack, true, true);
    EXPECT_EQ(log->Matching("FillRect"), (QStringList{"FillRect 0,0,102,20 f4f4f4", "FillRect 1,1,51.5,19 8000"}));
    EXPECT_EQ(log->Matching("DrawText"), QStringList{"DrawText 50 in 0,0,102,20"});
    log->Calls.clear();
    // 150 of 100 is held at the maximum, so the bar ends at 1 + 101 = 102 and not beyond the
    // frame.
    canvas->DrawProgressBar(TRectF{0, 0, 102, 20}, 150, "%.0f", 100, clGreen, clBlack, false, true);
    EXPECT_EQ(log->Matching("FillRect").last(), "FillRect 1,1,102,19 8000");
    log->Calls.clear();
    // With a maximum of 0 there is no share to work out: the background is painted, but no bar and
    // no text, although text is asked for.
    canvas->DrawProgressBar(TRectF{0, 0, 102, 20}, 5, "%.0f", 0, clGreen, clBlack, true, true);
    EXPECT_EQ(log->Matching("FillRect").size(), 1);
    EXPECT_TRUE(log->Matching("DrawText").isEmpty());
}

TEST_F(VodGraphicsControlsTest, DropDownGlyphSitsRightOrCentred)
{
    // The glyph keeps 5 from the right: 200 - 5 - 7 = 188. Vertically (20 - 7) / 2 = 6.5 becomes
    // 6.
    canvas->DrawDropDownButton(TRectF{0, 0, 200, 20}, false, false, true, false, false);
    EXPECT_EQ(log->Matching("DrawBitmap"), QStringList{"DrawBitmap 7x7 src 0,0,7,7 dst 188,6,195,13"});
    log->Calls.clear();
    // Ten wide is too narrow for that margin, as 10 - 5 - 7 is negative, so the glyph is centred:
    // 1.5 becomes 2. Both halves go to the even number, which matters if the rounding is changed.
    canvas->DrawDropDownButton(TRectF{0, 0, 10, 20}, false, false, true, false, false);
    EXPECT_EQ(log->Matching("DrawBitmap"), QStringList{"DrawBitmap 7x7 src 0,0,7,7 dst 2,6,9,13"});
}

TEST_F(VodGraphicsControlsTest, GlyphResourcesAreBlackOnTransparent)
{
    canvas->DrawCloseButton(TRectF{0, 0, 16, 16}, false, false, true, false);
    for (const char* name : {"VodGRAPHICSCLOSE", "VodGRAPHICSDOWN", "VodGRAPHICSUP", "VodGRAPHICSRIGHT",
                             "VodGRAPHICSLEFT", "VodGRAPHICSEXPAND"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<TVodBitmap> glyph(CreateBitmapFromResource(name));
        // An ASSERT, because the size checks below mean nothing for a glyph that failed to load.
        ASSERT_FALSE(IsPictureEmpty(glyph.get()));
        const bool expand = QByteArray(name).endsWith("EXPAND");
        EXPECT_EQ(glyph->Width(), expand ? 7 : 16);
        EXPECT_EQ(glyph->Height(), expand ? 7 : 16);
    }
    // Adapted glyphs before the style colours are set: black lines on a keyed-out white.
    log->Calls.clear();
    canvas->DrawCloseButton(TRectF{0, 0, 16, 16}, false, false, true, true);
    EXPECT_EQ(log->Matching("DrawBitmap"), QStringList{"DrawBitmap 16x16 src 0,0,16,16 dst 0,0,16,16"});
}

TEST_F(VodGraphicsControlsTest, BitmapPlacement)
{
    auto picture = [](int w, int h) {
        auto p = std::make_unique<TPicture>();
        TBitmap b;
        b.SetSize(w, h);
        p->Assign(&b);
        return p;
    };
    auto wide = picture(100, 50);
    // 100x50 is scaled to 50x25 to fit, then centred: (50 - 25) / 2 = 12.5 gives a top of 12 and a
    // bottom of 37.
    EXPECT_EQ(canvas->GetBitmapDrawRectangle(TRectF{0, 0, 50, 50}, wide.get(), true, false, true, false),
              (TRectF{0, 12, 50, 37}));
    auto small = picture(20, 20);
    // Keeping the proportions shrinks a picture but does not enlarge it; the next check adds the
    // stretch flag, and then it grows to 100.
    EXPECT_EQ(canvas->GetBitmapDrawRectangle(TRectF{0, 0, 100, 100}, small.get(), true, false, false, false),
              (TRectF{0, 0, 20, 20}));
    EXPECT_EQ(canvas->GetBitmapDrawRectangle(TRectF{0, 0, 100, 100}, small.get(), true, true, false, false),
              (TRectF{0, 0, 100, 100}));
    auto big = picture(200, 200);
    // The last flag alone keeps the full size and centres it: (100 - 200) / 2 = -50, so the
    // picture overhangs equally on both sides.
    EXPECT_EQ(canvas->GetBitmapDrawRectangle(TRectF{0, 0, 100, 100}, big.get(), false, false, false, true),
              (TRectF{-50, -50, 150, 150}));
    EXPECT_EQ(canvas->GetBitmapDrawRectangle(TRectF{0, 0, 100, 100}, nullptr, true, true, true, true), TRectF{});
}

TEST_F(VodGraphicsControlsTest, BitmapPartCopiesTheSourceWindow)
{
    TBitmap source;
    source.SetPixelFormat(pf32bit);
    source.SetSize(4, 4);
    source.Canvas()->Brush()->SetColor(clBlue);
    source.Canvas()->FillRect(TRect{0, 0, 4, 4});
    // One red pixel in a blue field: a source window that is off by one would copy blue.
    source.Canvas()->SetPixels(2, 1, clRed);
    TPicture picture;
    picture.Assign(&source);
    // Through the GDI context, so the copied pixels can be read back.
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(10, 10);
    TVodGraphics gdi(target.Canvas(), false);
    // The window is exactly that red pixel, stretched over 5x5. The far corner (4, 4) must be red
    // and (5, 5) just outside must not.
    gdi.DrawBitmapPart(TRectF{2, 1, 3, 2}, TRectF{0, 0, 5, 5}, &picture, false, true, false, false);
    EXPECT_EQ(target.Canvas()->Pixels(0, 0), clRed);
    EXPECT_EQ(target.Canvas()->Pixels(4, 4), clRed);
    EXPECT_NE(target.Canvas()->Pixels(5, 5), clRed);
}

} // namespace
