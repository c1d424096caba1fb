// The canvas's text operations: markup detection, alignment of measured markup, minimum
// sizes and line-by-line drawing, with the markup renderer replaced by a fake that measures
// 40 x 13 per line; then once with the real renderer on pixels. Also named bitmaps, SVG
// pictures and transparent textures.
#include "RecordingGraphicsContext.h"

#include "ui/base/PictureContainer.h"
#include "ui/base/PictureRegistration.h"
#include "ui/base/VodGraphicsHTMLEngine.h"

#include <QBuffer>
#include <QImage>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Stands in for the markup renderer. Every call is logged as text, and fixed sizes are written
// back. The returned function captures this, so the object has to outlive its registration.
// TearDown replaces the function before the fixture's members are destroyed.
struct FakeRenderer {
    QStringList Calls;
    int Lines = 1;
    TVodMarkupTextRenderer Function()
    {
        return [this](TVodGraphics*, TVodMarkupTextCall& call) {
            Calls << QStringLiteral("%1 %2 at %3")
                         .arg(call.MeasureOnly ? "measure" : "draw", call.Text, TRecordingGraphicsContext::Rc(call.Rect));
            // The canvas reads its results from the call itself: 40 wide and 13 per line, so Lines
            // = 2 gives 26. These numbers are what the alignment tests calculate with.
            call.Width = 40;
            call.Height = 13.0f * float(Lines);
            call.LineCount = Lines;
            // An anchor is reported only when the call asks for a test and the text holds a link.
            // Plain text can therefore never yield "link" by accident.
            if (call.TestAnchor && call.Text.contains("href")) {
                call.AnchorHit = true;
                call.Anchor = "link";
            }
        };
    }
};

// Sets up a canvas whose context logs its calls, plus the fake renderer. Member order matters: the
// scope and the bitmap are declared before the canvas, so they exist when SetUp creates it and
// outlive it on destruction.
class VodGraphicsTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeVodGraphicsTypes();
        SetVodMarkupTextRenderer(fake.Function());
        canvas = std::make_unique<TVodGraphics>(bitmap.Canvas(), true);
        log = TRecordingContextScope::Of(*canvas);
        // Whatever the canvas logged while being created is dropped, so tests count only their own
        // calls.
        log->Calls.clear();
    }
    // An empty function takes the fake out again. Without this, the setter would keep a function
    // pointing into a destroyed fixture.
    void TearDown() override { SetVodMarkupTextRenderer({}); }

    // Shortens DrawText to the arguments that vary here. Vertical alignment stays leading, nothing
    // is trimmed or rotated, and a minimum height of -1 leaves the rectangle as given. The point
    // (5, 5) is the one used for anchor tests, and the result is the anchor hit there, or an empty
    // string.
    QString Draw(const QString& text, const TRectF& rect, TVodGraphicsTextAlign h = gtaLeading, bool wrap = false,
                 bool html = true, bool test = false, float minHeight = -1)
    {
        return canvas->DrawText(rect, text, wrap, h, gtaLeading, gttNone, 0, -1, minHeight, html, test, 5, 5);
    }

    FakeRenderer fake;
    TRecordingContextScope scope;
    TBitmap bitmap;
    std::unique_ptr<TVodGraphics> canvas;
    TRecordingGraphicsContext* log = nullptr;
};

TEST_F(VodGraphicsTextTest, WhatCountsAsMarkup)
{
    struct Case {
        const char* text;
        bool html;
        bool markup;
    };
    // A closing tag, a <br> or a self-closing tag makes text markup. An opening tag alone, as in
    // "<b>x", does not, and with html off nothing does.
    for (const Case& c : {Case{"a</b>", true, true}, Case{"a<br>b", true, true}, Case{"x<img/>", true, true},
                          Case{"<b>x", true, false}, Case{"a</b>", false, false}}) {
        SCOPED_TRACE(c.text);
        fake.Calls.clear();
        log->Calls.clear();
        Draw(c.text, TRectF{0, 0, 100, 20}, gtaLeading, false, c.html);
        // The two logs complement each other: markup reaches the renderer and never the context's
        // DrawText, while plain text does the opposite. Plain text is drawn with its tags as
        // literal characters.
        EXPECT_EQ(!fake.Calls.isEmpty(), c.markup);
        EXPECT_EQ(log->Matching("DrawText").size(), c.markup ? 0 : 1);
        if (!c.markup) {
            EXPECT_EQ(log->Matching("DrawText").first(), QString("DrawText ") + c.text + " in 0,0,100,20");
        }
    }
}

TEST_F(VodGraphicsTextTest, AnchorTestsDrawNothingPlain)
{
    // Plain text has no anchors, so a test call returns an empty string and must not draw as a
    // side effect.
    EXPECT_EQ(Draw("plain", TRectF{0, 0, 100, 20}, gtaLeading, false, true, true), "");
    EXPECT_TRUE(log->Matching("DrawText").isEmpty());
    EXPECT_EQ(Draw("<a href=\"x\">a</a>", TRectF{0, 0, 100, 20}, gtaLeading, false, true, true), "link");
}

TEST_F(VodGraphicsTextTest, MeasuredMarkupIsAlignedUnlessItWraps)
{
    Draw("c</b>", TRectF{0, 0, 100, 20}, gtaCenter);
    // The measured width of 40 is centred in 100: left = (100 - 40) / 2 = 30 and right = 30 + 40 =
    // 70. The bottom is 14, one more than the measured 13. The clip still covers the whole
    // rectangle passed in.
    EXPECT_EQ(fake.Calls.last(), "draw c</b> at 30,0,70,14");
    EXPECT_EQ(log->Matching("ClipRect"), QStringList{"ClipRect 0,0,100,20"});
    fake.Lines = 2;
    // With wrapping on and two lines measured, the renderer gets the full rectangle. Had trailing
    // alignment been applied by the canvas, the left edge would be 60.
    Draw("w</b>", TRectF{0, 0, 100, 20}, gtaTrailing, true);
    EXPECT_EQ(fake.Calls.last(), "draw w</b> at 0,0,100,20");
    fake.Lines = 1;
    log->Calls.clear();
    // The minimum height also holds for plain text: 50 exceeds the rectangle's 20, so the bottom
    // moves to 50.
    Draw("plain", TRectF{0, 0, 100, 20}, gtaLeading, false, true, false, 50);
    EXPECT_EQ(log->Matching("DrawText"), QStringList{"DrawText plain in 0,0,100,50"});
}

TEST_F(VodGraphicsTextTest, TheContextStateIsRestoredAroundMarkup)
{
    log->FillColor = 0x0A0B0C;
    canvas->Font()->SetColor(0x112233);
    // Cleared after the colours are set, so that the first logged call is the one made by drawing.
    log->Calls.clear();
    Draw("c</b>", TRectF{0, 0, 100, 20});
    EXPECT_EQ(log->FillColor, 0x0A0B0C);
    // The font colour becomes the fill colour for the markup, and the earlier fill colour comes
    // back as the very last call. The log prints hex without leading zeros, hence a0b0c for
    // 0x0A0B0C.
    EXPECT_EQ(log->Calls.first(), "SetFillColor 112233");
    EXPECT_EQ(log->Calls.last(), "SetFillColor a0b0c");
    // Exactly one save and one restore: an unbalanced pair would leak the clip or state into later
    // drawing.
    EXPECT_EQ(log->Matching("SaveState").size(), 1);
    EXPECT_EQ(log->Matching("RestoreState").size(), 1);
}

TEST_F(VodGraphicsTextTest, LineByLineDrawingAndMeasuring)
{
    // In this mode the text is split at its breaks, and a line without tags of its own goes
    // straight to the context's DrawText instead of the renderer. Both spellings of the break must
    // split.
    canvas->SetOptimizedHTMLDrawing(true);
    for (const char* text : {"one<BR>two", "one<BR/>two"}) {
        SCOPED_TRACE(text);
        fake.Calls.clear();
        Draw(text, TRectF{0, 0, 100, 100});
        EXPECT_EQ(fake.Calls.filter("draw").size(), 0); // "one" and "two" are plain lines
        const QStringList texts = log->Matching("DrawText");
        // Only the last two entries are compared, so earlier ones do not matter. Each line is 14
        // high and the second starts where the first ends.
        EXPECT_EQ(texts.mid(texts.size() - 2), (QStringList{"DrawText one in 0,0,19,14", "DrawText two in 0,14,19,28"}));
        const TRectF measured = canvas->CalculateText(text, TRectF{5, 0, 90, 100}, false, true);
        // Measuring keeps the left and right edges passed in, 5 and 90, and replaces only the
        // height: 2 lines x 14 = 28 instead of 100.
        EXPECT_EQ(measured, (TRectF{5, 0, 90, 28}));
        log->Calls.clear();
    }
}

TEST_F(VodGraphicsTextTest, RealRendererInkLiesInsideTheMeasuredBox)
{
    SetVodMarkupTextRenderer({});
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(200, 80);
    target.Canvas()->Brush()->SetColor(clWhite);
    target.Canvas()->FillRect(TRect{0, 0, 200, 80});
    TVodGraphics gdi(target.Canvas(), false);
    gdi.Font()->SetColor(clBlack);
    const QString text = "<b>Bold</b> and <i>italic</i><br><font color=\"red\">red</font>";
    const TRectF box = gdi.CalculateText(text, TRectF{10, 10, 190, 70}, false, true);
    // Loose lower bounds, since glyph sizes depend on the installed fonts. A height above 20 needs
    // more than one line of text.
    EXPECT_GT(box.Width(), 40);
    EXPECT_GT(box.Height(), 20);
    // Draws in the same rectangle that was measured, with leading alignment both ways, so the
    // measured box and the pixels share one coordinate system.
    gdi.DrawText(TRectF{10, 10, 190, 70}, text, false, gtaLeading, gtaLeading, gttNone, 0, -1, -1, true, false, -1, -1);
    int inked = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 200; ++x)
            if (target.Canvas()->Pixels(x, y) != clWhite) {
                ++inked;
                // Right and bottom are exclusive, as for other rectangles: a pixel at x =
                // box.Right is already outside.
                EXPECT_TRUE(x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom) << x << "," << y;
            }
    // Keeps the loop from passing on an empty picture, where no pixel would have been checked.
    EXPECT_GT(inked, 50);
}

// A container that records the names it is asked for.
class TSpyContainer : public TPictureContainer {
public:
    TSpyContainer() : TPictureContainer(nullptr) {}
    QStringList Asked;
    TPicture* FindBitmap(const QString& s) override
    {
        // The name is logged before the lookup, so misses show up too, in the order they were
        // asked for.
        Asked << s;
        return TPictureContainer::FindBitmap(s);
    }
};

TEST_F(VodGraphicsTextTest, NamedBitmapsLookForTheScaledNameFirst)
{
    TSpyContainer container;
    // The scale is appended after an underscore, and the plain name is the fallback. The container
    // is empty, so both lookups fail and the result is null. A null container gives null as well.
    EXPECT_EQ(TVodGraphics::GetBitmapFromPictureContainer(&container, "logo", true, 1.5f), nullptr);
    EXPECT_EQ(container.Asked, (QStringList{"logo_1.5", "logo"}));
    EXPECT_EQ(TVodGraphics::GetBitmapFromPictureContainer(nullptr, "logo", true, 1.5f), nullptr);
    TVodScaledBitmaps bitmaps(nullptr);
    bitmaps.AddBitmapName("none", 1);
    canvas->SetPictureContainer(&container);
    log->Calls.clear();
    // The only name in the list is unknown to the container, so there is nothing to draw and the
    // context must not be called.
    canvas->DrawScaledBitmap(TRectF{0, 0, 10, 10}, &bitmaps, 1);
    EXPECT_TRUE(log->Matching("DrawBitmap").isEmpty());
}

// An importer that has elements and records where it is drawn.
class TFakeSVGImport : public TVodSVGImport {
public:
    // Static because the factory creates the importers and the test holds no pointer to them. It
    // outlives each test, so it has to be cleared before use.
    static inline QStringList Draws;
    bool HasElements() const override { return true; }
    int ElementCount() const override { return 1; }
    TVodBitmap* GenerateBitmap(float, float) override { return nullptr; }
    void Clear() override {}
    void Draw(TCanvas*, const TRectF& ARect, bool) override { Draws << TRecordingGraphicsContext::Rc(ARect); }
    // Nothing is parsed. Setting the view rectangle to 30 x 30 merely gives the picture a size.
    void LoadFromText(const QString&) override { FViewRect = TRectF{0, 0, 30, 30}; }
    void LoadFromFile(const QString&) override {}
    void LoadFromStream(TStream*) override { FViewRect = TRectF{0, 0, 30, 30}; }
    void SaveToStream(TStream*) override {}
    void SaveToFile(const QString&) override {}
};

TEST_F(VodGraphicsTextTest, SVGPictureInABitmapPartIsDrawnWhole)
{
    SetVodSVGImportFactory([] { return std::make_unique<TFakeSVGImport>(); });
    // The factory is global, so the guard resets it however the test body is left.
    auto restore = qScopeGuard([] { SetVodSVGImportFactory({}); });
    TVodSVGBitmap svg;
    TStringStream text("<svg/>");
    svg.LoadFromStream(text);
    TPicture picture;
    picture.Assign(&svg);
    // Drawings made while loading or assigning are not of interest; only what DrawBitmapPart
    // causes counts.
    TFakeSVGImport::Draws.clear();
    canvas->DrawBitmapPart(TRectF{5, 5, 10, 10}, TRectF{0, 0, 60, 40}, &picture, false, false, false, false);
    // The part (5, 5, 10, 10) is ignored for an SVG: the importer draws the whole picture once
    // into the destination rectangle, and no bitmap reaches the context.
    EXPECT_EQ(TFakeSVGImport::Draws, QStringList{"0,0,60,40"});
    EXPECT_TRUE(log->Matching("DrawBitmap").isEmpty());
}

TEST_F(VodGraphicsTextTest, TransparentTextureShowsWhatLiesBelow)
{
    RegisterUiBasePictureClasses();
    QImage png(10, 10, QImage::Format_ARGB32);
    // The texture is transparent except for its top row, which is opaque blue. That row shows
    // where each tile begins.
    png.fill(Qt::transparent);
    for (int i = 0; i < 10; ++i)
        png.setPixel(i, 0, qRgba(0, 0, 255, 255));
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
    }
    TMemoryStream stream;
    stream.Write(bytes.constData(), bytes.size());
    // Writing leaves the position at the end, so loading from there would find no data.
    stream.SetPosition(0);
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(30, 30);
    target.Canvas()->Brush()->SetColor(clRed);
    target.Canvas()->FillRect(TRect{0, 0, 30, 30});
    TVodGraphics gdi(target.Canvas(), false);
    gdi.Fill()->Texture()->LoadFromStream(stream);
    // The pixel checks below rely on tiles 10 wide, so a failed load stops the test here.
    ASSERT_EQ(gdi.Fill()->Texture()->Width(), 10);
    gdi.Fill()->SetKind(gfkTexture);
    gdi.Fill()->SetTextureMode(gtmTile);
    gdi.Stroke()->SetKind(gskNone);
    gdi.DrawRectangle(0.0, 0.0, 30.0, 30.0);
    // With 10 x 10 tiles the blue row returns at y = 0, 10 and 20. Rows 5 and 25 both fall on row
    // 5 of a tile, which is transparent, so the red below must show through rather than black or
    // white.
    EXPECT_EQ(target.Canvas()->Pixels(5, 0), clBlue);
    EXPECT_EQ(target.Canvas()->Pixels(5, 10), clBlue);
    EXPECT_EQ(target.Canvas()->Pixels(5, 5), clRed);
    EXPECT_EQ(target.Canvas()->Pixels(25, 25), clRed);
}

} // namespace
