// The toolbar unit's text painters, faces and caption-button glyphs on small bitmaps, and a
// sampler picture of them for a person to look at.
#include "ui/toolbar/VodToolBarDraw.h"

#include "ToolBarPixels.h"

#include "platform/gui/Controls.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include "support/Artifacts.h"

namespace {

// The box of the pixels darker than mid grey; empty when there are none.
QRect Ink(TBitmap& bitmap)
{
    // The box starts as a null rectangle, and uniting that with the first dark pixel gives just
    // that pixel. With no dark pixel it stays null, so its width and height are 0.
    QRect box;
    // Antialiased edge pixels count only when their grey value is below 128. Faint fringes are
    // left out, so the sizes measured here can be a little smaller than what was painted.
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (qGray(PixelAt(bitmap, x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The caller owns the font and hands the painters a bare pointer, so it must keep the result alive
// during the calls. Black is the default because Ink finds dark pixels only; a test that needs
// another colour sets it afterwards.
std::unique_ptr<TFont> TextFont(const QString& name = QStringLiteral("Tahoma"), int size = 10)
{
    auto font = std::make_unique<TFont>();
    font->SetName(name);
    font->SetSize(size);
    font->SetColor(clBlack);
    return font;
}

// Sets the scale for one test and restores 1.0 after it.
struct ScaleGuard {
    // The scale is a global that the painters read, so a guard must exist before the drawing it is
    // meant for. The destructor sets 1.0 and not the earlier value, so guards must not be nested:
    // the end of an inner one would also undo the outer one's scale.
    explicit ScaleGuard(float scale) { ToolBarDPIScale = scale; }
    ~ScaleGuard() { ToolBarDPIScale = 1.0f; }
};

} // namespace

// ---- Glyphs ---------------------------------------------------------------------------------

TEST(ToolBarGlyphs, ThinCloseCrossIn16By16)
{
    auto sheet = Sheet(16, 16);
    DrawCloseGlyph(sheet->Canvas(), TRect{0, 0, 16, 16}, clBlack, 2, gsOffice2019);
    // Lines (5, 5)-(12, 12) and (11, 5)-(4, 12), end points left out.
    std::vector<std::string> expected = BlankMarks(16, 16);
    // Seven steps cover the end points left out: one line runs from (5, 5) to (11, 11), the other
    // from (11, 5) to (5, 11). They share the pixel (8, 8) at i = 3. The first index is the row,
    // the second the column.
    for (int i = 0; i < 7; ++i) {
        expected[size_t(5 + i)][size_t(5 + i)] = '#';
        expected[size_t(5 + i)][size_t(11 - i)] = '#';
    }
    EXPECT_EQ(Marks(*sheet), expected);
}

TEST(ToolBarGlyphs, ClassicMaximizeBox)
{
    auto sheet = Sheet(16, 16);
    DrawMaximizeGlyph(sheet->Canvas(), TRect{0, 0, 16, 16}, clBlack, gsClassic);
    // d = 10 at (3, 3): three top rows, the left side, the bottom and the right side.
    std::vector<std::string> expected = BlankMarks(16, 16);
    // Both ranges include their ends, since 10 pixels starting at 3 end at 12. The inside, x from
    // 4 to 11 and y from 6 to 11, must stay blank.
    for (int y = 3; y <= 12; ++y)
        for (int x = 3; x <= 12; ++x)
            if (y <= 5 || x == 3 || x == 12 || y == 12)
                expected[size_t(y)][size_t(x)] = '#';
    EXPECT_EQ(Marks(*sheet), expected);
}

TEST(ToolBarGlyphs, SizesFollowTheScale)
{
    struct Case {
        float Scale;
        int CloseSide, MinimizeLength;
    };
    // In 24 x 24: d = 24 - Round(6 x scale) = 18, 16 (7.5 rounds to 8), 15, 12; the thin cross
    // is f + 1 pixels wide, f = d div 2 rounded up to even; the thin minimize bar Round(d / 2)
    // (7.5 rounds to 8).
    const Case cases[] = {{1.0f, 11, 9}, {1.25f, 9, 8}, {1.5f, 9, 8}, {2.0f, 7, 6}};
    // Scale 1.5 traced through: 6 x 1.5 = 9, so d = 24 - 9 = 15. Then f = 15 div 2 = 7, rounded up
    // to 8, and the cross is 9 pixels wide, the same as at 1.25, where d is 16 and f is 8 at once.
    for (const Case& c : cases) {
        // The guard lives until the end of the loop body, so the cross and the bar are drawn at
        // the same scale and the next case starts from 1.0 again.
        const ScaleGuard scale(c.Scale);
        auto cross = Sheet(24, 24);
        DrawCloseGlyph(cross->Canvas(), TRect{0, 0, 24, 24}, clBlack, 2, gsOffice2019);
        EXPECT_EQ(Ink(*cross).width(), c.CloseSide) << c.Scale;
        auto bar = Sheet(24, 24);
        DrawMinimizeGlyph(bar->Canvas(), TRect{0, 0, 24, 24}, clBlack, gsOffice2019);
        // The integer division puts an odd length left of the middle: a bar of 9 starts at x = 7
        // and ends at 15, with 7 free pixels before it and 8 after it. The row is 12 at each of
        // the scales.
        EXPECT_EQ(Ink(*bar), QRect((24 - c.MinimizeLength) / 2, 12, c.MinimizeLength, 1)) << c.Scale;
    }
}

TEST(ToolBarGlyphs, RestoreShowsTwoBoxesInBothStyles)
{
    // Only properties that both styles share are checked here, so the test does not fix the exact
    // pixels of either one.
    for (TGroupStyle style : {gsClassic, gsOffice2019}) {
        auto sheet = Sheet(16, 16);
        DrawRestoreGlyph(sheet->Canvas(), TRect{0, 0, 16, 16}, clBlack, style);
        // This box encloses both outlines together. Its left edge comes from one of them and its
        // top edge from the other, which the corner check below relies on.
        const QRect ink = Ink(*sheet);
        EXPECT_FALSE(ink.isEmpty());
        EXPECT_TRUE(QRect(0, 0, 16, 16).contains(ink));
        // The front box's top-left corner lies below and left of the back box's.
        EXPECT_EQ(PixelAt(*sheet, ink.left(), ink.top()), 0xFFFFFFFFu) << style;
    }
}

// ---- Text -----------------------------------------------------------------------------------

TEST(ToolBarText, EllipsisTooNarrowForDotsDrawsTheDotsAlone)
{
    auto font = TextFont();
    const TRect narrow{2, 2, 6, 22};
    // The rectangle is only 4 pixels wide, too narrow even for the dots, so no letter of the
    // caption may be left in front of them.
    auto shortened = Sheet(30, 24);
    TRect textRect;
    // The two flags before the antialiasing mode stand for enabled and for painting; with the
    // second one false the call only measures. The two after it ask for an ellipsis and for word
    // wrap.
    DrawGdipText(shortened->Canvas(), 0, 0, narrow, QStringLiteral("Toolbar caption"), font.get(), true, true,
                 aaAntiAlias, true, false, textRect);
    auto dots = Sheet(30, 24);
    // Word-wrapped text without an ellipsis is drawn as it is.
    DrawGdipText(dots->Canvas(), 0, 0, narrow, QStringLiteral("..."), font.get(), true, true, aaAntiAlias, false, true,
                 textRect);
    // Comparing whole images checks the place of the dots as well as their shape, and needs no
    // knowledge of how the font draws them. Both calls must therefore use the same rectangle and
    // font.
    EXPECT_EQ(*shortened->Image(), *dots->Image());
}

TEST(ToolBarText, WordWrapWithoutEllipsisNeverShortens)
{
    auto font = TextFont();
    const TRect r{0, 0, 60, 60};
    const QString caption = QStringLiteral("Wide caption here");
    TRect oneLine;
    auto measure = Sheet(200, 60);
    // A measuring call in a rectangle 200 pixels wide, so the result is the caption's natural size
    // on one line. The later checks compare with its height.
    DrawGdipText(measure->Canvas(), 0, 0, TRect{0, 0, 200, 60}, caption, font.get(), true, false, aaAntiAlias, false,
                 false, oneLine);
    // This is a precondition. If the caption fitted into 60 pixels, wrapping and cutting would
    // give the same single line and the checks below would say nothing.
    ASSERT_GT(oneLine.Width(), r.Width());

    auto wrapped = Sheet(60, 60);
    TRect textRect;
    DrawGdipText(wrapped->Canvas(), 0, 0, r, caption, font.get(), true, true, aaAntiAlias, false, true, textRect);
    // Wrapped over more lines instead of cut to one.
    EXPECT_GT(Ink(*wrapped).height(), oneLine.Height() + 4);
    // The rectangle handed back has to grow with the extra lines too, not just the painted text.
    EXPECT_GT(textRect.Height(), oneLine.Height());

    auto cut = Sheet(60, 60);
    // With both flags off the same caption in the same rectangle stays on one line, so the word
    // wrap flag alone makes the difference.
    DrawGdipText(cut->Canvas(), 0, 0, r, caption, font.get(), true, true, aaAntiAlias, false, false, textRect);
    EXPECT_LE(Ink(*cut).height(), oneLine.Height());
}

TEST(ToolBarText, MeasuringOnlyPaintsNothing)
{
    auto font = TextFont();
    auto sheet = Sheet(100, 30);
    TRect textRect;
    DrawGdipText(sheet->Canvas(), 0, 0, TRect{10, 5, 100, 25}, QStringLiteral("Caption"), font.get(), true, false,
                 aaClearType, false, false, textRect);
    EXPECT_EQ(Marks(*sheet), BlankMarks(100, 30));
    EXPECT_GT(textRect.Width(), 20);
    // The measured box lies at the rectangle's own position, x = 10, with one pixel of tolerance
    // to the left. The GDI branch, tested below, differs in this.
    EXPECT_GE(textRect.Left, 9);

    // Painting is switched on here, yet empty text has nothing to paint. textRect still holds the
    // size of the previous call, so the check also shows that it is reset and not left as it was.
    DrawGdipText(sheet->Canvas(), 0, 0, TRect{10, 5, 100, 25}, QString(), font.get(), true, true, aaClearType, false,
                 false, textRect);
    EXPECT_EQ(textRect, TRect{});
}

TEST(ToolBarText, UnknownFamilyTakesTheGdiBranch)
{
    auto font = TextFont(QStringLiteral("No Such Family"));
    auto sheet = Sheet(100, 30);
    TRect textRect;
    // The DT_ flags matter in this branch, where GDI lays out the text: one line, centred
    // vertically in the rectangle.
    DrawGdipText(sheet->Canvas(), 0, DT_SINGLELINE | DT_VCENTER, TRect{10, 5, 100, 25}, QStringLiteral("Caption"),
                 font.get(), true, true, aaAntiAlias, false, false, textRect);
    // GDI measures at the origin.
    EXPECT_EQ(textRect.Left, 0);
    EXPECT_EQ(textRect.Top, 0);
    // As the box starts at 0, Right is the text's width.
    EXPECT_GT(textRect.Right, 20);
    // Although measured at the origin, the text is painted inside the given rectangle, x from 10
    // to 99 and y from 5 to 24. In this branch textRect gives a size, not the place where the text
    // stands.
    EXPECT_TRUE(QRect(10, 5, 90, 20).contains(Ink(*sheet)));
    EXPECT_FALSE(Ink(*sheet).isEmpty());
}

TEST(ToolBarText, ShadowedTextFallsBackToArial)
{
    // A sheet of 10 x 10 is enough, because the calls below only measure and the sheet merely
    // supplies a canvas.
    auto sheet = Sheet(10, 10);
    auto unknown = TextFont(QStringLiteral("No Such Family"));
    auto arial = TextFont(QStringLiteral("Arial"));
    auto mono = TextFont(QStringLiteral("Courier New"));
    const QString caption = QStringLiteral("Shadowed caption");
    const int arialWidth = MeasureShadowedText(sheet->Canvas(), caption, QString(), aaAntiAlias, arial.get());
    // Makes sure that the reference is a real width; if measuring failed with 0 for both fonts,
    // the comparison below would hold for nothing.
    EXPECT_GT(arialWidth, 50);
    EXPECT_EQ(MeasureShadowedText(sheet->Canvas(), caption, QString(), aaAntiAlias, unknown.get()), arialWidth);
    // A font with other letter widths must give another result. Without this check the equality
    // above could also come from a measurement that ignores the font.
    EXPECT_NE(MeasureShadowedText(sheet->Canvas(), caption, QString(), aaAntiAlias, mono.get()), arialWidth);
    // With the caption and the wide caption both empty there is nothing to measure, and the width
    // is 0.
    EXPECT_EQ(MeasureShadowedText(sheet->Canvas(), QString(), QString(), aaAntiAlias, arial.get()), 0);
    // The wide caption stands in for an empty caption.
    EXPECT_EQ(MeasureShadowedText(sheet->Canvas(), QString(), caption, aaAntiAlias, arial.get()), arialWidth);
}

TEST(ToolBarText, ShadowLiesUnderTheText)
{
    auto font = TextFont(QStringLiteral("Tahoma"), 12);
    // Text in the sheet's own colour cannot be seen, which leaves the shadow as the only possible
    // source of dark pixels.
    font->SetColor(clWhite);
    auto sheet = Sheet(120, 30, clWhite);
    TRect textRect;
    DrawShadowedText(sheet->Canvas()->Handle(), 0, TRect{4, 0, 120, 30}, QStringLiteral("Caption"), QString(),
                     font.get(), true, true, aaAntiAlias, clBlack, true, textRect);
    // White text on white: only the black shadow shows, one pixel lower.
    EXPECT_FALSE(Ink(*sheet).isEmpty());
    auto plain = Sheet(120, 30, clWhite);
    DrawShadowedText(plain->Canvas()->Handle(), 0, TRect{4, 0, 120, 30}, QStringLiteral("Caption"), QString(),
                     font.get(), true, true, aaAntiAlias, clBlack, false, textRect);
    // The counter-check: the same call without the shadow leaves no ink, so the ink found above
    // belongs to the shadow and not to the edges of the text.
    EXPECT_TRUE(Ink(*plain).isEmpty());
}

TEST(ToolBarText, GlassPathTextSizeRule)
{
    // At scale exactly 1.0 the path text is Font.Size + 3 pixels high, at any other scale
    // (Font.Size + 2) x scale: 12 pixels at 1.0, 11.1 at 1.01.
    auto font = TextFont(QStringLiteral("Tahoma"), 9);
    // The width of the ink stands in for the text height, which the painter does not report: the
    // same caption gets wider as its letters get taller. The guard inside restores the scale after
    // each call, so the order of the calls does not matter.
    auto glassWidth = [&](float scale) {
        const ScaleGuard guard(scale);
        auto sheet = Sheet(160, 40);
        TRect textRect;
        DrawItemPictureAndText(sheet->Canvas(), 0, TRect{0, 0, 160, 40}, QStringLiteral("Glass caption"), QString(),
                               font.get(), true, true, aaAntiAlias, false, clNone, true, textRect);
        return Ink(*sheet).width();
    };
    // The rule has a jump at 1.0, and a slightly larger scale gives smaller text. Treating 1.0
    // like the other scales would give 11 pixels instead of 12 and turn this comparison round.
    EXPECT_GT(glassWidth(1.0f), glassWidth(1.01f));
    // Well above 1.0 the scale wins again: (9 + 2) x 1.5 = 16.5 pixels against 12.
    EXPECT_GT(glassWidth(1.5f), glassWidth(1.0f));

    TRect textRect;
    auto nothing = Sheet(20, 20);
    // Neither a caption nor a wide caption is given, so nothing may be painted although painting
    // is switched on.
    DrawItemPictureAndText(nothing->Canvas(), 0, TRect{0, 0, 20, 20}, QString(), QString(), font.get(), true, true,
                           aaAntiAlias, false, clNone, false, textRect);
    EXPECT_EQ(Marks(*nothing), BlankMarks(20, 20));
}

TEST(ToolBarText, GlowCaptionTextFindsNoThemeAndDrawsNothing)
{
    TCustomControl control(nullptr);
    // The control has no parent. The test asks only that the call returns; a crash or an exception
    // is what would make it fail.
    DrawGlowCaptionText(&control, QStringLiteral("Caption"), TRect{0, 0, 100, 20}, true, clWhite, true,
                        TRect{0, 0, 100, 20});
    SUCCEED();
}

// ---- Faces ----------------------------------------------------------------------------------

TEST(ToolBarFaces, GlassButtonTransparentPaintsNothing)
{
    // The colours are all set and differ from one another, so whichever part was painted by
    // mistake would leave marks. Transparent leaves out the border as well as the two halves.
    const TGlassButtonFace face{.Color = 0x0000FF,
                                .ColorTo = 0x00FF00,
                                .ColorMirror = 0xFF0000,
                                .ColorMirrorTo = 0x000000,
                                .BorderColor = 0x000000,
                                .Transparent = true};
    auto sheet = Sheet(20, 20);
    DrawGlassButton(sheet->Canvas(), TRect{0, 0, 20, 20}, face);
    EXPECT_EQ(Marks(*sheet), BlankMarks(20, 20));
}

TEST(ToolBarFaces, GlassButtonHalvesAndBorders)
{
    // A TColor has blue in its high byte and red in its low byte, while the pixels are read as
    // ARGB. Color 0x0000FF is therefore red and comes back as 0xFFFF0000. Each half has the same
    // start and end colour, so the gradient is flat and can be compared exactly.
    TGlassButtonFace face{.Color = 0x0000FF,
                          .ColorTo = 0x0000FF,
                          .ColorMirror = 0xFF0000,
                          .ColorMirrorTo = 0xFF0000,
                          .BorderColor = 0x00FF00,
                          .Rounded = false};
    auto sheet = Sheet(20, 20);
    DrawGlassButton(sheet->Canvas(), TRect{0, 0, 20, 20}, face);
    EXPECT_EQ(PixelAt(*sheet, 10, 4), 0xFFFF0000u);  // upper half: Color
    EXPECT_EQ(PixelAt(*sheet, 10, 15), 0xFF0000FFu); // lower half: ColorMirror
    EXPECT_EQ(PixelAt(*sheet, 0, 0), 0xFF00FF00u);   // a plain rectangle: square corners
    EXPECT_EQ(PixelAt(*sheet, 19, 19), 0xFF00FF00u);

    face.Rounded = true;
    auto rounded = Sheet(20, 20);
    DrawGlassButton(rounded->Canvas(), TRect{0, 0, 20, 20}, face);
    // Rounding leaves the corner pixel short of the full border colour that the plain rectangle
    // had there.
    EXPECT_NE(PixelAt(*rounded, 0, 0), 0xFF00FF00u);

    // In a row: the left separator is light unless hot.
    face.ButtonPosition = bpMiddle;
    auto middle = Sheet(20, 20);
    DrawGlassButton(middle->Canvas(), TRect{0, 0, 20, 20}, face);
    // Green and red must be high together. The border has no red and the two halves have no green,
    // so none of them could pass both checks; only a light separator can.
    EXPECT_GT(qGreen(PixelAt(*middle, 0, 10)), 200);
    EXPECT_GT(qRed(PixelAt(*middle, 0, 10)), 200);
}

TEST(ToolBarFaces, GlassBoxStaysInsideItsRectangle)
{
    // A pressed button's face away from the origin: its fill and its gradient cover R alone, not
    // a box as wide and high as R's right and bottom edges.
    for (TGDIPGradient mode : {ggVertical, ggRadial}) {
        auto sheet = Sheet(40, 40);
        DrawGlassHalf(sheet->Canvas(), nullptr, TRect{10, 10, 20, 20}, 0x0000FF, 0xFF0000, mode, true);
        // Only the alpha is compared, since the colour in this corner depends on the gradient
        // mode.
        EXPECT_EQ(PixelAt(*sheet, 10, 10) & 0xFF000000u, 0xFF000000u);
        EXPECT_NE(PixelAt(*sheet, 15, 15), 0xFFFFFFFFu) << mode;
        // Right and bottom are exclusive, so (20, 15) and (15, 20) are the first pixels beyond the
        // box. (25, 25) would be covered if 20 were taken for the width and height, as the box
        // would then reach 29; (9, 9) lies just before the corner.
        for (TPoint outside : {TPoint{20, 15}, TPoint{15, 20}, TPoint{25, 25}, TPoint{9, 9}})
            EXPECT_EQ(PixelAt(*sheet, outside.X, outside.Y), 0xFFFFFFFFu)
                << mode << ": " << outside.X << "," << outside.Y;
    }
    auto box = Sheet(40, 40);
    DrawGlassBox(nullptr, box->Canvas(), 0x0000FF, 0xFF0000, TRect{10, 10, 20, 30});
    // The limit of 200 leaves room for the gradient, whose first and last rows need not hold the
    // pure end colours. Row 29 is the last one inside, since the bottom of 30 is exclusive.
    EXPECT_GT(qRed(PixelAt(*box, 15, 10)), 200);  // Color at the top
    EXPECT_GT(qBlue(PixelAt(*box, 15, 29)), 200); // ColorTo at the bottom
    EXPECT_EQ(PixelAt(*box, 15, 30), 0xFFFFFFFFu);
}

TEST(ToolBarFaces, GradientItemIsSolidWhenColorToAndMirrorAreUnset)
{
    auto sheet = Sheet(20, 12);
    // The fourth colour, the end of the lower half's gradient, is green on purpose: with the third
    // one unset it must be ignored too. The last colour is the border's, and clNone means that no
    // border is drawn.
    DrawGradientItem(sheet->Canvas(), TRect{2, 0, 18, 12}, 0x0000FF, clNone, clNone, 0x00FF00, clNone, ggVertical,
                     ggVertical, false);
    // Rows 0 and 11 and column 2 lie on the edge of the rectangle, so a border or a gradient would
    // show there first.
    for (int y : {0, 6, 11})
        for (int x : {2, 9, 16})
            EXPECT_EQ(PixelAt(*sheet, x, y), 0xFFFF0000u) << x << "," << y;
}

TEST(ToolBarFaces, GradientItemGlassHalves)
{
    auto sheet = Sheet(20, 20);
    // Equal start and end colours make each half flat, white above and black below, so single
    // pixels can be compared exactly.
    DrawGradientItem(sheet->Canvas(), TRect{0, 0, 20, 20}, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000, 0x0000FF, ggVertical,
                     ggVertical, false);
    EXPECT_EQ(PixelAt(*sheet, 10, 5), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(*sheet, 10, 15), 0xFF000000u);
    // The border is painted over the fill: without it, this pixel in the left column would be
    // white or black.
    EXPECT_EQ(PixelAt(*sheet, 0, 10), 0xFFFF0000u);
}

// ---- The sampler ----------------------------------------------------------------------------

// Draws the painters side by side into toolbar-painters.png for a person to look at.
TEST(ToolBarPainters, SamplerPicture)
{
    // The painters get cells placed by hand on one sheet, so a further one needs a free rectangle
    // within 520 x 330. They also share one canvas, which is why pen, font and brush are set or
    // put back between some of the calls.
    auto sheet = Sheet(520, 330, 0xF3EEEA);
    TCanvas* canvas = sheet->Canvas();

    DrawGradient(canvas, 0xFBE6D6, 0xD29A6E, 40, TRect{10, 10, 170, 40}, false);
    DrawGradient(canvas, 0x3A2AE0, 0xE0C02A, 12, TRect{180, 10, 340, 40}, true);
    DrawSplitGradientBox(canvas, TRect{350, 10, 510, 70}, 18, 0xFFFFFF, 0xF5E7DC, 0xEED9C8, 0xE1C2A9, 0xB08B6E, 3);
    DrawFadingGradientBar(canvas->Handle(), TRect{10, 50, 170, 70}, 0xD77800, 120, 200);
    DrawHighlightGradientBox(canvas->Handle(), TRect{180, 50, 340, 70});
    DrawCaptionAreaOutline(canvas->Handle(), TRect{20, 80, 200, 104});

    // The four positions make up one joined row: a left end, two middle buttons and a right end.
    // The second middle one is drawn hot, so both looks of a middle button stand next to each
    // other.
    const TButtonPosition positions[] = {bpLeft, bpMiddle, bpMiddle, bpRight};
    for (int i = 0; i < 4; ++i) {
        const TGlassButtonFace face{.Color = 0xFFF7EF,
                                    .ColorTo = 0xF5E3D3,
                                    .ColorMirror = 0xEFD2B9,
                                    .ColorMirrorTo = 0xF8E9DC,
                                    .BorderColor = 0xA07D5E,
                                    .ButtonPosition = positions[i],
                                    .Hot = i == 2};
        // Each button is drawn at the origin of its own sheet and then copied. That sheet has the
        // background colour of the large one, so the pixels around rounded corners do not stand
        // out.
        auto button = Sheet(36, 24, 0xF3EEEA);
        DrawGlassButton(button->Canvas(), TRect{0, 0, 36, 24}, face);
        // The step equals the button width, so the buttons touch: they start at 230, 266, 302 and
        // 338, and the last one ends at 374, before the single button at 390.
        canvas->Draw(230 + 36 * i, 80, button.get());
    }
    const TGlassButtonFace standalone{.Color = 0xFFFFFF,
                                      .ColorTo = 0xF2DCC6,
                                      .Gradient = ggRadial,
                                      .ColorMirror = 0xE8C49F,
                                      .ColorMirrorTo = 0xF6E1CB,
                                      .GradientMirror = ggRadial,
                                      .BorderColor = 0x8E6B4F};
    auto single = Sheet(60, 24, 0xF3EEEA);
    DrawGlassButton(single->Canvas(), TRect{0, 0, 60, 24}, standalone);
    canvas->Draw(390, 80, single.get());

    // Three kinds of item side by side: one solid colour with a border, two halves with vertical
    // gradients, and two halves with radial ones.
    DrawGradientItem(canvas, TRect{10, 120, 160, 150}, 0xF6E6D9, clNone, clNone, clNone, 0xC09A7B, ggVertical,
                     ggVertical, true);
    DrawGradientItem(canvas, TRect{170, 120, 320, 150}, 0xFFFAF5, 0xF7E6D7, 0xEFD3BC, 0xF9EDE2, 0xB38C6B, ggVertical,
                     ggVertical, true);
    DrawGradientItem(canvas, TRect{330, 120, 480, 150}, 0xFFFAF5, 0xF0C7A3, 0xE5AF80, 0xFFF0E0, 0xB38C6B, ggRadial,
                     ggRadial, false);
    DrawGlassBox(nullptr, canvas, 0xB6E5FF, 0x6FC8FF, TRect{490, 120, 510, 150});

    const TGroupStyle styles[] = {gsClassic, gsOffice2019};
    for (int row = 0; row < 2; ++row) {
        // One row for each style, at y = 165 and 195. The cells are 24 pixels high, which leaves 6
        // between the rows.
        const int y = 165 + 30 * row;
        const TRect cells[] = {{10, y, 34, y + 24}, {40, y, 64, y + 24}, {70, y, 94, y + 24}, {100, y, 124, y + 24}};
        DrawMinimizeGlyph(canvas, cells[0], 0x303030, styles[row]);
        DrawMaximizeGlyph(canvas, cells[1], 0x303030, styles[row]);
        DrawRestoreGlyph(canvas, cells[2], 0x303030, styles[row]);
        DrawCloseGlyph(canvas, cells[3], 0x303030, 2, styles[row]);
    }
    // The small arrow is given a colour but no line width, so the width of the shared pen is set
    // here and does not depend on what the painters before it left behind.
    canvas->Pen()->SetWidth(1);
    DrawSmallArrow(canvas, TPoint{140, 175}, 0x303030);
    DrawArrowPath(nullptr, canvas, 0x303030, TPoint{155, 175});
    DrawRectOutline(nullptr, canvas, 0x8E6B4F, TRect{140, 190, 170, 210});

    auto font = TextFont(QStringLiteral("Segoe UI"), 11);
    font->SetColor(0x5B3A1E);
    TRect textRect;
    DrawGdipText(canvas, 0, 0, TRect{190, 160, 330, 185}, QStringLiteral("GDI+ text, shortened with an ellipsis"),
                 font.get(), true, true, aaClearType, true, false, textRect);
    DrawGdipText(canvas, 2, 0, TRect{340, 160, 510, 185}, QStringLiteral("Centred &caption"), font.get(), true, true,
                 aaAntiAlias, false, false, textRect);
    // The first flag is false here, which gives the look of disabled text in the same font.
    DrawGdipText(canvas, 0, 0, TRect{190, 190, 330, 215}, QStringLiteral("Disabled caption"), font.get(), false, true,
                 aaAntiAlias, false, false, textRect);
    font->SetColor(clWhite);
    DrawShadowedText(canvas->Handle(), 0, TRect{340, 190, 510, 215}, QStringLiteral("Shadowed caption"), QString(),
                     font.get(), true, true, aaAntiAlias, 0x7A4A20, true, textRect);
    // The painters take the text colour from this one font object, so the white meant for the
    // shadowed caption has to be undone before the next calls.
    font->SetColor(0x5B3A1E);
    DrawItemPictureAndText(canvas, 0, TRect{10, 230, 200, 260}, QStringLiteral("Text as a path on glass"), QString(),
                           font.get(), true, true, aaAntiAlias, false, clNone, true, textRect);
    // The colour passed for the bitmap is that of the sheet, so the bitmap's ground merges with
    // its surroundings.
    DrawItemPictureAndText(canvas, 0, TRect{210, 230, 400, 260}, QStringLiteral("Through a bitmap"), QString(),
                           font.get(), true, true, aaAntiAlias, true, 0xF3EEEA, true, textRect);
    // The vertical text painter gets neither font nor brush and uses those of the canvas. A clear
    // brush keeps the text from filling the ground behind its letters.
    canvas->Font()->Assign(font.get());
    canvas->Brush()->SetStyle(bsClear);
    DrawVerticalTextWithHotkey(canvas, QStringLiteral("&Vertical"), TPoint{440, 230});
    // The canvas font must not stay turned, or later text on this canvas would be rotated too. The
    // brush goes back to solid for the same reason.
    canvas->Font()->SetOrientation(0);
    canvas->Brush()->SetStyle(bsSolid);
    DrawGripLine(canvas, TPoint{470, 235}, TPoint{470, 300}, true, true);
    // The same grip line as before except for the last flag, so the two variants can be compared
    // directly.
    DrawGripLine(canvas, TPoint{480, 235}, TPoint{480, 300}, true, false);
    DrawTwoColorAlphaGradientBox(canvas->Handle(), TRect{10, 275, 200, 315}, 0xD77800, 0x3A2AE0, 220, 90);
    DrawGradientBoxWithBorder(canvas->Handle(), TRect{210, 276, 400, 315}, 0x2AA0E0, 0x1A6090);

    // Saving is the only check: no reference picture is compared, so a painter that changes its
    // look does not make this test fail.
    EXPECT_TRUE(sheet->Image()->save(ArtifactsFolder() + QStringLiteral("/toolbar-painters.png"), "PNG"));
}
