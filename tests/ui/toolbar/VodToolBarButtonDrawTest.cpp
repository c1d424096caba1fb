// Toolbar button drawing and sizing on a shown toolbar: the frame of every state, the split
// and menu-button sections, glyph placement when too narrow, the grey disabled glyph, the hot
// shade, rotated captions and the automatic size.
#include "ToolBarItemsFixture.h"
#include "platform/gui/ImgList.h"
#include "support/Artifacts.h"
#include "ui/toolbar/VodToolBarDraw.h"

#include <QPainter>

namespace {

// A TColor holds red in its lowest byte, so this is red 0xF0, green 0xA0, blue 0x30. Fill, border
// and section colours are all different, so a pixel tells which part painted it.
constexpr TColor Fill = 0x30A0F0; // the state's fill in the frame table
constexpr TColor Border = 0x202080; // its border
// Red and blue are equal, so the number reads the same in TColor and in QRgb order. The arrow
// search in the split test relies on that.
constexpr TColor SectionFill = 0x40C040; // the down state's drop-down section

// A 16 x 16 glyph: white (its transparent colour) with a square of colour from 4 to 11.
std::unique_ptr<TBitmap> SquareGlyph(TColor colour)
{
    // The whole square is painted white first and the coloured part over it. The outer four pixels
    // on each side are the margin that the position checks below add to the glyph's corner.
    auto glyph = std::make_unique<TBitmap>();
    glyph->SetPixelFormat(pf24bit);
    glyph->SetSize(16, 16);
    glyph->Canvas()->Brush()->SetColor(clWhite);
    glyph->Canvas()->FillRect(TRect {0, 0, 16, 16});
    glyph->Canvas()->Brush()->SetColor(colour);
    // Right and bottom are exclusive, so 4 to 12 paints columns and rows 4 to 11, eight each way.
    glyph->Canvas()->FillRect(TRect {4, 4, 12, 12});
    return glyph;
}

// The button with its own colours (no styler), opaque.
void UseOwnColours(TVodCustomToolBarButton* button)
{
    // Gives the normal, hot, down and checked states the same fill and border. A test then
    // overrides the colours of the states it does not expect, so that a wrong state shows as a
    // wrong colour.
    button->SetParentStyler(false);
    button->SetTransparent(false);
    auto* a = button->Appearance();
    a->SetColor(Fill);
    a->SetBorderColor(Border);
    a->SetColorHot(Fill);
    a->SetBorderHotColor(Border);
    a->SetColorDown(Fill);
    a->SetBorderDownColor(Border);
    a->SetColorChecked(Fill);
    a->SetBorderCheckedColor(Border);
}

// The bounding box of the pixels that differ from the background colour in the area.
QRect InkBox(const QImage& image, QRect area, QRgb background)
{
    // Starts as a null rectangle, which united() ignores, so the first differing pixel becomes the
    // box. If nothing differs the box stays empty, and the callers that need ink check for that.
    // The area is inclusive and must lie within the image.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != background)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// The widest ink span across the rows [top, bottom] of the box.
int WidestRow(const QImage& image, QRect box, int top, int bottom, QRgb background)
{
    // Measures from the first to the last ink pixel of a row, gaps included: ink at x = 2 and x =
    // 9 alone counts as 8. Rows without ink are skipped, and 0 comes back if there are none with
    // ink.
    int widest = 0;
    for (int y = top; y <= bottom; ++y) {
        // -1 marks a row in which no ink has been found yet; column 0 is a valid position.
        int left = -1, right = -1;
        for (int x = box.left(); x <= box.right(); ++x)
            if (image.pixel(x, y) != background) {
                if (left < 0)
                    left = x;
                right = x;
            }
        if (left >= 0)
            widest = std::max(widest, right - left + 1);
    }
    return widest;
}

struct DrawFixture : ToolBarItemsFixture {
    QImage ShownButton(TControl* button) { return Shown(button); }
};

} // namespace

// Puts a new button into each state, takes its picture while the state lasts and reads three
// pixels: the centre for the fill, the left and bottom edges for the border. The button has
// neither glyph nor caption, so nothing covers the centre.
TEST(ToolBarButtonDraw, EachStateShowsItsFillInsideAndItsBorderAtTheEdge)
{
    DrawFixture f;
    struct Case {
        const char* name;
        // Brings the button into the state before the picture is taken.
        std::function<void(TVodToolBarButton*)> enter;
        // Undoes the state afterwards, so that a pressed mouse button or a hover does not carry
        // over into the next case.
        std::function<void(TVodToolBarButton*)> leave;
    };
    const std::vector<Case> cases = {
        {"normal", [](TVodToolBarButton*) {}, [](TVodToolBarButton*) {}},
        {"hot", [](TVodToolBarButton* b) { QTest::mouseMove(b, QPoint(3, 3)); },
            [](TVodToolBarButton* b) { QTest::mouseMove(b->Parent(), QPoint(370, 20)); }},
        {"down", [](TVodToolBarButton* b) { QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3)); },
            [](TVodToolBarButton* b) {
                // Released 30 pixels beyond the right edge, outside the button.
                QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, QPoint(b->Width() + 30, 3));
            }},
        {"checked",
            [](TVodToolBarButton* b) {
                b->SetStyle(tasCheck);
                b->SetDown(true);
            },
            [](TVodToolBarButton* b) { b->SetDown(false); }},
        {"disabled", [](TVodToolBarButton* b) { b->SetEnabled(false); },
            [](TVodToolBarButton* b) { b->SetEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* button = f.AddButton();
        UseOwnColours(button);
        auto* a = button->Appearance();
        // Every other state's colours are something else.
        const std::string name = c.name;
        // Normal and disabled keep the common colours, because a disabled button is expected to
        // show the same fill and border as a normal one.
        if (name != "normal" && name != "disabled") {
            a->SetColor(clWhite);
            a->SetBorderColor(clWhite);
        }
        // The pointer is over the button in the down case too. With yellow as the hot colour, a
        // button drawn as hot instead of down fails the check.
        if (name != "hot") {
            a->SetColorHot(clYellow);
            a->SetBorderHotColor(clYellow);
        }
        c.enter(button);
        const QImage shown = f.ShownButton(button);
        const int w = shown.width(), h = shown.height();
        EXPECT_EQ(ColorOf(shown.pixel(w / 2, h / 2)), Fill);
        EXPECT_EQ(ColorOf(shown.pixel(0, h / 2)), Border);
        EXPECT_EQ(ColorOf(shown.pixel(w / 2, h - 1)), Border);
        c.leave(button);
        // All cases use one toolbar, so the finished button is hidden before the next one is
        // added.
        button->SetVisible(false);
    }
}

// Looks at the button's own buffer and not at the shown picture, in which the toolbar behind the
// button would be visible. Alpha 0 in each pixel means that the button added nothing.
TEST(ToolBarButtonDraw, TransparentNormalButtonPaintsNothingOfItsOwn)
{
    DrawFixture f;
    auto* button = f.AddButton();
    // Called for its effect only: the button has to be painted before its buffer can be read.
    f.Shown(button);
    const QImage& buffer = button->BackBuffer();
    ASSERT_FALSE(buffer.isNull());
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x)
            ASSERT_EQ(qAlpha(buffer.pixel(x, y)), 0) << x << ", " << y;
}

TEST(ToolBarButtonDraw, SplitSectionIsTheRightTwelvePixels)
{
    DrawFixture f;
    auto* button = f.AddButton();
    UseOwnColours(button);
    // While the main part is pressed, the section is painted in the hot colour; a separate value
    // here makes the boundary between the two visible.
    button->Appearance()->SetColorHot(SectionFill);
    // Turned off before the width is set, since automatic sizing would choose a width of its own
    // and the pixel positions below count on 40.
    button->SetAutoSize(false);
    button->SetDropDownButton(true);
    button->SetWidth(40);
    // x = 5 lies in the main part, as the section starts at 40 - 12 = 28. The button stays pressed
    // until the picture is taken.
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    const QImage shown = f.ShownButton(button);
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(80, 5));
    // The main part's outline closes at x = 27; the section fills 28 .. 38 inside the outline.
    EXPECT_EQ(ColorOf(shown.pixel(27, 3)), Border);
    EXPECT_EQ(ColorOf(shown.pixel(26, 3)), Fill);
    EXPECT_EQ(ColorOf(shown.pixel(28, 3)), SectionFill);
    EXPECT_EQ(ColorOf(shown.pixel(38, 3)), SectionFill);
    EXPECT_EQ(ColorOf(shown.pixel(39, 3)), Border);
    // The arrow, black, in the section's middle: a V whose tip is at x = 28 + 12 div 2.
    const QRect arrow = InkBox(shown, QRect(28, 1, 11, shown.height() - 2), QRgb(0xFF000000 | 0x40C040u));
    ASSERT_FALSE(arrow.isEmpty());
    // The arrow spans 31 to 37, seven pixels, three on each side of the middle at 28 + 6 = 34.
    EXPECT_EQ(arrow.left(), 34 - 3);
    EXPECT_EQ(arrow.right(), 34 + 3);
    // The lowest row of the arrow has its tip in the middle column, which shows that it points
    // down.
    EXPECT_EQ(ColorOf(shown.pixel(34, arrow.bottom())), clBlack);
}

TEST(ToolBarButtonDraw, MenuButtonSectionIsTwelvePixelsAtAnyScale)
{
    DrawFixture f;
    // The scale is a global variable. The destructor puts it back even if an assertion leaves the
    // test early, so later tests do not run at 1.5. Being declared after the fixture, the guard
    // restores the scale before the fixture is destroyed.
    struct ScaleGuard {
        float saved = ToolBarDPIScale;
        ~ScaleGuard() { ToolBarDPIScale = saved; }
    } guard;
    // Set before the buttons are created, so that both are built and sized at this scale.
    ToolBarDPIScale = 1.5f;
    auto* menuButton = f.AddButton<TVodToolBarMenuButton>();
    auto* button = f.AddButton();
    for (TVodCustomToolBarButton* b :
        {static_cast<TVodCustomToolBarButton*>(menuButton), static_cast<TVodCustomToolBarButton*>(button)}) {
        UseOwnColours(b);
        b->Appearance()->SetColorHot(SectionFill);
        b->SetAutoSize(false);
        b->SetDropDownButton(true);
        // With a width of 60 the menu button's section starts at 60 - 12 = 48, and the ordinary
        // button's at 60 - 12 * 1.5 = 42.
        b->SetWidth(60);
    }
    QTest::mousePress(menuButton, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    const QImage menuShown = f.ShownButton(menuButton);
    QTest::mouseRelease(menuButton, Qt::LeftButton, Qt::NoModifier, QPoint(200, 5));
    // Reads x = 49 and x = 46, on either side of the outline that closes the main part. An
    // 18-pixel section would already cover 46.
    EXPECT_EQ(ColorOf(menuShown.pixel(60 - 12 + 1, 3)), SectionFill);
    EXPECT_EQ(ColorOf(menuShown.pixel(60 - 12 - 2, 3)), Fill);
    // An ordinary button's section scales: 18 pixels.
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    const QImage shown = f.ShownButton(button);
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(200, 5));
    // Here the samples are x = 43 and x = 40; with a section of 12 pixels, 43 would still show the
    // main fill.
    EXPECT_EQ(ColorOf(shown.pixel(60 - 18 + 1, 3)), SectionFill);
    EXPECT_EQ(ColorOf(shown.pixel(60 - 18 - 2, 3)), Fill);
}

TEST(ToolBarButtonDraw, AutoSizeIsNeverBelowFifteenBeforeTheSection)
{
    DrawFixture f;
    auto* button = f.AddButton();
    // With no glyph and no caption the minimum applies. The drop-down section is added on top of
    // it and not absorbed: 15 + 12 = 27.
    EXPECT_EQ(button->Width(), 15);
    button->SetDropDownButton(true);
    EXPECT_EQ(button->Width(), 15 + 12);
    // Thickness: the toolbar's height less 4.
    EXPECT_EQ(button->Height(), f.ToolBar->Height() - 4);
}

TEST(ToolBarButtonDraw, AutoSizeFitsGlyphAndCaption)
{
    DrawFixture f;
    auto* button = f.AddButton();
    auto glyph = SquareGlyph(clRed);
    button->SetGlyph(glyph.get());
    // The glyph's 16 pixels plus 4 on each side make 24.
    EXPECT_EQ(button->Width(), 16 + 2 * 4);
    button->SetCaption(QStringLiteral("Open"));
    button->SetShowCaption(true);
    TBitmap measure;
    measure.SetSize(1, 1);
    // The button still follows the toolbar's styler, so its text has to be measured with the
    // styler's caption font. Any other font would give a width that does not match.
    measure.Canvas()->Font()->Assign(f.ToolBar->CurrentToolBarStyler()->ButtonAppearance()->CaptionFont());
    const int tw = measure.Canvas()->TextWidth(QStringLiteral("Open"));
    // The caption adds its own width and a gap of 4 to the glyph: a text 30 pixels wide would give
    // 16 + 4 + 30 + 8 = 58.
    EXPECT_EQ(button->Width(), 16 + 4 + tw + 2 * 4);
}

// Forces a button of 40 pixels on a caption that needs far more, then reads the button's own
// buffer, where alpha separates ink from empty space.
TEST(ToolBarButtonDraw, TooNarrowPutsTheGlyphAtOneAndEndsTheCaptionWithAnEllipsis)
{
    DrawFixture f;
    auto* button = f.AddButton();
    button->SetParentStyler(false);
    button->SetAutoSize(false);
    auto glyph = SquareGlyph(clRed);
    button->SetGlyph(glyph.get());
    // Capital H reaches the full letter height, so a cut-off letter at the right end would leave
    // ink in the upper half, while the dots of an ellipsis do not.
    button->SetCaption(QStringLiteral("HHHHHHHHHHHH"));
    button->SetShowCaption(true);
    button->SetWidth(40);
    f.Shown(button);
    const QImage& buffer = button->BackBuffer();
    // The glyph's square starts 4 pixels in: x = 1 + 4.
    EXPECT_EQ(ColorOf(qUnpremultiply(buffer.pixel(5, 11))), clRed);
    // The glyph's white margin is transparent, so the column just before the square must be empty.
    // Together with the red at x = 5 this fixes the glyph's left edge at 1.
    EXPECT_EQ(qAlpha(buffer.pixel(4, 11)), 0);
    // The caption fits before the right edge and ends in dots: its last columns hold ink only
    // in the lower part of the text.
    QRect ink;
    // The glyph covers columns 1 to 16, so a search from 18 finds caption ink only.
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 18; x < buffer.width(); ++x)
            if (qAlpha(buffer.pixel(x, y)) > 0)
                ink = ink.united(QRect(x, y, 1, 1));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LT(ink.right(), buffer.width() - 1);
    // Checks the upper half of the last ink column; a letter standing there would fail.
    for (int y = ink.top(); y < ink.top() + ink.height() / 2; ++y)
        EXPECT_EQ(qAlpha(buffer.pixel(ink.right(), y)), 0) << "row " << y;
}

// The expected greys follow 96 + average div 2: black gives 96, white 96 + 127 = 223, and an
// average of 60 gives 126, which is 0x7E. The dark end is lifted and the bright end lowered.
TEST(ToolBarButtonDraw, GlyphMakesAGreyDisabledGlyphOnce)
{
    DrawFixture f;
    auto* button = f.AddButton();
    TBitmap glyph;
    glyph.SetPixelFormat(pf24bit);
    glyph.SetSize(3, 1);
    glyph.Canvas()->SetPixels(0, 0, clBlack);
    glyph.Canvas()->SetPixels(1, 0, clWhite);
    glyph.Canvas()->SetPixels(2, 0, TColor(0x5A3C1E)); // r 30, g 60, b 90: average 60
    button->SetGlyph(&glyph);
    TBitmap* grey = button->GlyphDisabled();
    ASSERT_FALSE(grey->Empty());
    EXPECT_EQ(grey->Canvas()->Pixels(0, 0), TColor(0x606060)); // 96
    EXPECT_EQ(grey->Canvas()->Pixels(1, 0), TColor(0xDFDFDF)); // 223
    EXPECT_EQ(grey->Canvas()->Pixels(2, 0), TColor(0x7E7E7E)); // 96 + 30
    // A later glyph keeps the disabled one.
    auto other = SquareGlyph(clBlue);
    button->SetGlyph(other.get());
    // The second glyph is 16 pixels wide, so a width of 3 shows that the disabled glyph still
    // comes from the first one.
    EXPECT_EQ(button->GlyphDisabled()->Width(), 3);
    EXPECT_EQ(button->GlyphDisabled()->Canvas()->Pixels(1, 0), TColor(0xDFDFDF));
}

TEST(ToolBarButtonDraw, HotShadeLiesTwoPixelsBelowRightOfTheGlyph)
{
    DrawFixture f;
    auto* button = f.AddButton();
    auto glyph = SquareGlyph(clRed);
    button->SetGlyph(glyph.get());
    // Taken before the pointer moves over the button, as the comparison for the hover picture.
    const QImage normal = f.ShownButton(button);
    // Glyph at ((23 - 16) div 2, (22 - 16) div 2) = (3, 3): red square 7 .. 14.
    ASSERT_EQ(button->Width(), 24);
    const int gx = (button->Width() - 16) / 2, gy = (button->Height() - 16) / 2;
    EXPECT_EQ(ColorOf(normal.pixel(gx + 4, gy + 4)), clRed);
    // The same pixel must be grey in the hover picture, so the grey can only come from the hot
    // state.
    EXPECT_NE(ColorOf(normal.pixel(gx + 13, gy + 13)), TColor(0x808080));
    QTest::mouseMove(button, QPoint(2, 2));
    // The hover arrives through the event loop, so the test waits up to two seconds for it instead
    // of reading the state at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->Hot(); }, 2000));
    const QImage hot = f.ShownButton(button);
    EXPECT_EQ(ColorOf(hot.pixel(gx + 4, gy + 4)), clRed);
    // The shade's square runs 6 .. 13 from the glyph's corner; the red covers up to 11.
    EXPECT_EQ(ColorOf(hot.pixel(gx + 13, gy + 13)), TColor(0x808080));
    EXPECT_EQ(ColorOf(hot.pixel(gx + 12, gy + 6)), TColor(0x808080));
    // One pixel beyond the shade's last row and column; an offset of three instead of two would
    // turn it grey.
    EXPECT_NE(ColorOf(hot.pixel(gx + 14, gy + 14)), TColor(0x808080));
}

TEST(ToolBarButtonDraw, ImageIndexPastTheListDrawsNoGlyphAndNoShade)
{
    DrawFixture f;
    auto* images = new TImageList(f.Form);
    auto square = SquareGlyph(clRed);
    // White is given as the mask colour, so only the red square of the image is drawn.
    images->AddMasked(square.get(), clWhite);
    f.ToolBar->SetImages(images);
    auto* shown = f.AddButton();
    shown->SetImageIndex(0);
    auto* past = f.AddButton();
    // The list holds a single image, so 5 is beyond its end and must be treated as no image.
    past->SetImageIndex(5);
    for (TVodToolBarButton* button : {shown, past}) {
        QTest::mouseMove(button, QPoint(2, 2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->Hot(); }, 2000));
        const QImage image = f.ShownButton(button);
        // Searches the whole picture instead of fixed points, so that a glyph or shade drawn in an
        // unexpected place is found as well.
        bool red = false, grey = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                red = red || ColorOf(image.pixel(x, y)) == clRed;
                grey = grey || ColorOf(image.pixel(x, y)) == TColor(0x808080);
            }
        // The first button proves that the search can find both colours; without it, the absence
        // on the second button would mean little.
        EXPECT_EQ(red, button == shown);
        EXPECT_EQ(grey, button == shown);
    }
}

// Tells the reading direction from the shape of the ink. For text stood on end, letter height
// becomes width across the button, so the end with the tall letters has wider rows than the end
// with the low ones.
TEST(ToolBarButtonDraw, RotatedCaptionsRunDownOrUp)
{
    DrawFixture f;
    f.ToolBar->SetPosition(daLeft);
    auto* button = f.AddButton();
    button->SetCaption(QStringLiteral("lloooo"));
    button->SetShowCaption(true);
    button->SetParentStyler(false);
    button->Appearance()->SetCaptionTextColor(clBlack);
    ASSERT_TRUE(button->Rotated());
    ASSERT_GT(button->Height(), button->Width());
    // Sets the direction, takes a picture and measures the widest row in the upper and lower third
    // of the ink. An assertion in here leaves only the lambda, and the two widths then keep their
    // earlier values.
    auto inkRows = [&](TRotateDirection direction, int& startWidth, int& endWidth) {
        button->SetRotateDirection(direction);
        const QImage image = f.ShownButton(button);
        const QRgb background = image.pixel(1, 1);
        const QRect box = InkBox(image, QRect(1, 1, image.width() - 2, image.height() - 2), background);
        ASSERT_FALSE(box.isEmpty());
        EXPECT_GT(box.height(), box.width()); // stood on end
        const int third = box.height() / 3;
        startWidth = WidestRow(image, box, box.top(), box.top() + third, background);
        endWidth = WidestRow(image, box, box.bottom() - third, box.bottom(), background);
    };
    // The tall "ll" comes first in reading order: at the top running down, at the bottom up.
    int top = 0, bottom = 0;
    inkRows(rdNormal, top, bottom);
    EXPECT_GT(top, bottom);
    // Kept before the direction is reversed below, because the column comparison needs both
    // pictures.
    const QImage down = f.ShownButton(button);
    inkRows(rdReverse, top, bottom);
    EXPECT_LT(top, bottom);
    // Both stand in the same column across the button (the reversed start point is the box's
    // left edge, not its right one).
    const QImage up = f.ShownButton(button);
    const QRect downBox = InkBox(down, QRect(0, 0, down.width(), down.height()), down.pixel(1, 1));
    const QRect upBox = InkBox(up, QRect(0, 0, up.width(), up.height()), up.pixel(1, 1));
    // Two pixels of tolerance, as the ink of the two directions need not round to exactly the same
    // centre.
    EXPECT_LE(std::abs(downBox.center().x() - upBox.center().x()), 2);
    EXPECT_GE(upBox.left(), 1);
    EXPECT_LE(upBox.right(), up.width() - 2);

    // CanRotate False keeps the caption horizontal and the button its own width.
    button->SetCanRotate(false);
    EXPECT_FALSE(button->Rotated());
    // Equivalent to at most the toolbar's width less 4, the thickness that a button on a vertical
    // toolbar has to fit.
    EXPECT_LT(button->Width(), f.ToolBar->Width() - 4 + 1);
    const QImage image = f.ShownButton(button);
    const QRect box = InkBox(image, QRect(1, 1, image.width() - 2, image.height() - 2), image.pixel(1, 1));
    ASSERT_FALSE(box.isEmpty());
    EXPECT_GT(box.width(), box.height());
}

// Produces a picture for a person to look at. The test itself fails only if the hover does not
// arrive or the file cannot be saved.
TEST(ToolBarButtonDraw, ButtonStatesPicture)
{
    DrawFixture f;
    auto glyph = SquareGlyph(0x2060C0);
    const char* names[] = {"Normal", "Hot", "Pressed", "Checked", "Menu"};
    std::vector<TVodToolBarButton*> buttons;
    for (const char* name : names) {
        auto* button = f.AddButton();
        button->SetGlyph(glyph.get());
        button->SetCaption(QString::fromLatin1(name));
        button->SetShowCaption(true);
        buttons.push_back(button);
    }
    // The indexes follow the order of the names above: 3 is Checked, 4 is Menu.
    buttons[3]->SetStyle(tasCheck);
    buttons[3]->SetDown(true);
    buttons[4]->SetDropDownButton(true);
    // The hover is set and awaited before the third button is pressed, and the picture is taken
    // before the release, so that one image shows these states together.
    QTest::mouseMove(buttons[1], QPoint(3, 3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return buttons[1]->Hot(); }, 2000));
    QTest::mousePress(buttons[2], Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    const QImage picture = f.Shown(f.ToolBar);
    QTest::mouseRelease(buttons[2], Qt::LeftButton, Qt::NoModifier, QPoint(3, 300));
    // Three times the size, so that a person sees the pixels.
    EXPECT_TRUE(picture.scaled(picture.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                    .save(ArtifactsFolder() + QStringLiteral("/toolbar-button-states.png")));
}

// The counterpart for a toolbar at the left: one caption running down beside a drop-down section,
// one running up and one kept horizontal.
TEST(ToolBarButtonDraw, RotatedButtonsPicture)
{
    DrawFixture f;
    f.ToolBar->SetPosition(daLeft);
    auto glyph = SquareGlyph(0x2060C0);
    const char* names[] = {"&Down", "&Up", "Flat"};
    std::vector<TVodToolBarButton*> buttons;
    for (const char* name : names) {
        auto* button = f.AddButton();
        button->SetGlyph(glyph.get());
        button->SetCaption(QString::fromLatin1(name));
        button->SetShowCaption(true);
        buttons.push_back(button);
    }
    buttons[1]->SetRotateDirection(rdReverse);
    buttons[2]->SetCanRotate(false);
    buttons[0]->SetDropDownButton(true);
    const QImage picture = f.Shown(f.ToolBar);
    // The only check on the layout here: a rotated button is taller than it is wide.
    EXPECT_GT(buttons[0]->Height(), buttons[0]->Width());
    EXPECT_TRUE(picture.scaled(picture.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                    .save(ArtifactsFolder() + QStringLiteral("/toolbar-button-rotated.png")));
}

// Without a caption the glyph must stand in the middle for both positions. The test finds the
// glyph through its red square in the button's buffer and compares the top row with the computed
// one.
TEST(ToolBarButtonDraw, GlyphAboveOrBelowAnAbsentCaptionIsCentred)
{
    DrawFixture f;
    auto glyph = SquareGlyph(clRed);
    for (VodToolBar::TGlyphPosition position : {VodToolBar::gpTop, VodToolBar::gpBottom}) {
        auto* button = f.AddButton();
        button->SetGlyph(glyph.get());
        button->SetGlyphPosition(position);
        f.Shown(button);
        const QImage& buffer = button->BackBuffer();
        // The red square (4 .. 11 of the glyph) lies wholly inside, centred.
        QRect red;
        // Only fully opaque red counts, so blended edge pixels cannot enlarge the box.
        for (int y = 0; y < buffer.height(); ++y)
            for (int x = 0; x < buffer.width(); ++x)
                if (ColorOf(qUnpremultiply(buffer.pixel(x, y))) == clRed && qAlpha(buffer.pixel(x, y)) == 255)
                    red = red.united(QRect(x, y, 1, 1));
        EXPECT_EQ(red.height(), 8) << int(position);
        const int free = buffer.height() - 16;
        // The two formulas differ only when the free height is odd: with 7 free rows, gpTop puts 3
        // above the glyph and gpBottom 4. With 6 both give 3, so the square starts at row 7.
        const int glyphTop = position == VodToolBar::gpTop ? free / 2 : free - free / 2;
        EXPECT_EQ(red.top(), glyphTop + 4) << int(position);
    }
}
