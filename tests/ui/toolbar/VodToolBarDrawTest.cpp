// The toolbar unit's DPI variables, probes, fonts, colour arithmetic, GDI drawing, GDI+ shapes
// and alpha gradients, and images, on small bitmaps.
#include "ui/toolbar/VodToolBarDraw.h"

#include "ToolBarPixels.h"

#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Themes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Sizes are compared first because the loop reads both images with the first one's bounds. Going
// through pixel() compares colours, not raw row bytes.
bool SamePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

// Band-by-band painting, as the gradient was once drawn: one rectangle per step.
void ReferenceGradient(TCanvas* canvas, TColor from, TColor to, int steps, TRect R, bool horizontal)
{
    // Zero or negative counts become one step, which also keeps the divisions below from dividing
    // by zero.
    steps = std::max(steps, 1);
    if (horizontal)
        R.Right -= 1;
    else
        R.Bottom -= 1;
    // With 25 columns and 64 steps R is first cut to a length of 24, so d is 0.375 and m is 0.
    const double d = (horizontal ? R.Right - R.Left : R.Bottom - R.Top) / double(steps);
    const int m = int(std::nearbyint(d));
    for (int i = 0; i < steps; ++i) {
        int color = 0;
        // Mixes the three colour bytes separately. From 0xFF to 0x10 in 64 steps delta is about
        // -3.73, so step 1 gives 255 - 4 = 251.
        for (int shift = 0; shift <= 16; shift += 8) {
            const int a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
            const double delta = double(b - a) / steps;
            color |= ((a + int(std::nearbyint(i * delta))) & 0xFF) << shift;
        }
        // Pen and brush share the colour, so the rectangle's outline does not stand out from its
        // filling.
        canvas->Pen()->SetColor(color);
        canvas->Brush()->SetColor(color);
        // Derived from i instead of adding up d, so rounding errors do not accumulate. With d =
        // 0.375, steps 2 and 3 both land on offset 1 and the later one wins.
        const int o = int(std::nearbyint(i * d));
        // The extra 1 makes up for the exclusive right or bottom edge of Rectangle, so a band with
        // m = 0 is still one pixel wide.
        if (horizontal)
            canvas->Rectangle(R.Left + o, R.Top, R.Left + o + m + 1, R.Bottom + 0);
        else
            canvas->Rectangle(R.Left, R.Top + o, R.Right, R.Top + o + m + 1);
    }
}

} // namespace

// ---- DPI and probes -------------------------------------------------------------------------

TEST(ToolBarDpi, ScaleFactorIsOneAt96AndWhileNotAware)
{
    // 96 pixels per inch is the design resolution, so the factor has to be exactly 1 and not
    // merely close.
    EXPECT_EQ(GetDPIScaleFactor(96), 1.0f);
    ToolBarDPIAware = false;
    // While the unit is not DPI aware the resolution is ignored, even at 144.
    EXPECT_EQ(GetDPIScaleFactor(144), 1.0f);
    // The flag is global, so it is set back here, and the checks below need it on.
    ToolBarDPIAware = true;
    // Text at 144 pixels per inch is about half as tall again as at 96.
    EXPECT_NEAR(GetDPIScaleFactor(144), 1.5f, 0.2f);
    EXPECT_GT(ScreenTextHeight(96, 9), 0);
}

// Initialisation fills several globals at once; at 96 they must equal the unscaled values.
TEST(ToolBarDpi, InitialisationAt96KeepsTheDesignSizes)
{
    InitDPIScale(96);
    EXPECT_TRUE(ToolBarDPIInitialized);
    EXPECT_EQ(ToolBarPixelsPerInch, 96);
    EXPECT_EQ(ToolBarScreenPPI, 96);
    EXPECT_EQ(ToolBarDPIScale, 1.0f);
    EXPECT_EQ(DefaultToolBarCaptionHeight, 16);
    EXPECT_EQ(DefaultPagerCaptionHeight, 26);
    // Clears the global flag so that this test does not leave the unit marked as initialised for
    // later ones.
    ToolBarDPIInitialized = false;
}

TEST(ToolBarDpi, CaptionHeightsRoundHalvesToEven)
{
    struct Case {
        float Scale;
        int ToolBar, Pager;
    };
    // 26 x 1.25 = 32.5 rounds to 32.
    const Case cases[] = {{1.0f, 16, 26}, {1.25f, 20, 32}, {1.5f, 24, 39}, {2.0f, 32, 52}};
    for (const Case& c : cases) {
        // Sets the scale directly instead of going through InitDPIScale, so the rounding is tested
        // without depending on font measurements.
        ToolBarDPIScale = c.Scale;
        UpdateDefaultCaptionHeights();
        EXPECT_EQ(DefaultToolBarCaptionHeight, c.ToolBar) << c.Scale;
        EXPECT_EQ(DefaultPagerCaptionHeight, c.Pager) << c.Scale;
    }
    // Both lines are needed: the heights are derived from the scale and do not follow it until
    // they are updated.
    ToolBarDPIScale = 1.0f;
    UpdateDefaultCaptionHeights();
}

TEST(ToolBarProbes, AnswerAsThePlatformDoes)
{
    // The start values differ from the expected 10 and 0, so a function that leaves its arguments
    // alone would fail.
    int major = 0, minor = 7;
    QueryOSVersionNumbers(major, minor);
    EXPECT_EQ(major, 10);
    EXPECT_EQ(minor, 0);
    EXPECT_TRUE(IsComCtl6OrLater());
    EXPECT_FALSE(DwmCompositionActive());
    EXPECT_FALSE(IsTaskbarAutoHide());
    EXPECT_FALSE(IsStyleServicesEnabled());
    EXPECT_EQ(GetActiveStyleServices()->Name(), QStringLiteral("Windows"));
    EXPECT_EQ(GetPageCornerRadius(), 3);
    // The scenic ribbon setting is global and makes the page corners square. It is switched back
    // below for the other tests.
    SetGlobalScenicRibbon(true);
    EXPECT_EQ(GetPageCornerRadius(), 0);
    SetGlobalScenicRibbon(false);
}

// A control counts as visible when it and its parents are, so hiding one link in the middle hides
// what lies below it.
TEST(ToolBarProbes, ControlChainVisibility)
{
    // An empty chain counts as not visible.
    EXPECT_FALSE(IsControlChainVisible(nullptr));
    TCustomControl outer(nullptr);
    auto* inner = new TCustomControl(&outer);
    inner->SetParent(&outer);
    // Owned by outer but parented to inner, so the result depends on the parent chain and not on
    // ownership.
    auto* leaf = new TCustomControl(&outer);
    leaf->SetParent(inner);
    EXPECT_TRUE(IsControlChainVisible(leaf));
    inner->SetVisible(false);
    // The leaf's own visibility was not touched; the hidden parent alone changes the answer.
    EXPECT_FALSE(IsControlChainVisible(leaf));
    EXPECT_TRUE(IsControlChainVisible(&outer));
}

// The check climbs from the focused window's parent towards the pager, and the test fixes both
// ends of that climb: where it starts and after how many windows it gives up.
TEST(ToolBarProbes, PagerHasFocusLooksAboveTheFocusedWindowsParent)
{
    EXPECT_FALSE(PagerHasFocus(nullptr));
    TForm form(nullptr);
    EXPECT_FALSE(PagerHasFocus(&form)); // no window yet
    form.SetBounds(0, 0, 200, 100);
    auto* pager = new TCustomControl(&form);
    pager->SetParent(&form);
    // A chain of 52 windows below the pager.
    TWinControl* parent = pager;
    std::vector<TCustomControl*> chain;
    // 52 levels give the indices 0 to 51, enough to place the focus on both sides of the limit.
    for (int level = 0; level < 52; ++level) {
        auto* control = new TCustomControl(&form);
        control->SetParent(parent);
        control->setFocusPolicy(Qt::StrongFocus);
        chain.push_back(control);
        parent = control;
    }
    form.Show();
    QApplication::setActiveWindow(&form);
    // Reports whether the focus really arrived, so a failed focus change stops the test instead of
    // giving a misleading result later.
    auto focus = [](QWidget* widget) {
        widget->setFocus();
        QApplication::processEvents();
        return QApplication::focusWidget() == widget;
    };
    // The pager is the direct parent of chain[0], the shortest climb that can succeed.
    ASSERT_TRUE(focus(chain[0]));
    EXPECT_TRUE(PagerHasFocus(pager));
    // A disabled pager does not count as focused, whatever lies below it.
    pager->SetEnabled(false);
    EXPECT_FALSE(PagerHasFocus(pager));
    pager->SetEnabled(true);
    // The walk starts at the parent: the pager's own focus does not count.
    pager->setFocusPolicy(Qt::StrongFocus);
    ASSERT_TRUE(focus(pager));
    EXPECT_FALSE(PagerHasFocus(pager));
    // 50 windows are compared: the pager is the 50th above chain[49], the 51st above chain[50].
    ASSERT_TRUE(focus(chain[50]));
    // From chain[50] the first window compared is chain[49] and the 50th is chain[0], so this is
    // just within the limit.
    EXPECT_TRUE(PagerHasFocus(chain[0]));
    ASSERT_TRUE(focus(chain[49]));
    EXPECT_TRUE(PagerHasFocus(pager));
    ASSERT_TRUE(focus(chain[50]));
    // Same focus as two checks above, but the pager is one window higher, the 51st, and is no
    // longer reached.
    EXPECT_FALSE(PagerHasFocus(pager));
}

// The list is filtered in place: hidden and disabled controls and the hint window go, the
// remaining ones keep their order.
TEST(ToolBarProbes, RemoveUnfocusableControlsKeepsTheFocusTargetsInOrder)
{
    // A null list is accepted and ignored.
    RemoveUnfocusableControls(nullptr);
    TForm form(nullptr);
    auto* first = new TCustomControl(&form);
    first->SetParent(&form);
    auto* hidden = new TCustomControl(&form);
    hidden->SetParent(&form);
    hidden->SetVisible(false);
    auto* graphic = new TGraphicControl(&form);
    graphic->SetParent(&form);
    // Has no parent, unlike the other controls.
    auto* hint = new THintWindow(&form);
    auto* disabled = new TCustomControl(&form);
    disabled->SetParent(&form);
    disabled->SetEnabled(false);
    auto* last = new TCustomControl(&form);
    last->SetParent(&form);
    form.Show();
    // Hidden and hint stand next to each other, and disabled is listed twice. A loop that skips an
    // entry after removing one would leave something behind.
    std::vector<TControl*> list{first, hidden, hint, graphic, disabled, disabled, last};
    RemoveUnfocusableControls(&list);
    // The graphic control stays although it has no window of its own; the filter works on
    // visibility, enabling and the hint window.
    EXPECT_EQ(list, (std::vector<TControl*>{first, graphic, last}));
}

// ---- Fonts ----------------------------------------------------------------------------------

TEST(ToolBarFonts, SystemUIFontAndOutlineTest)
{
    TFont font;
    // The flag selects between two fixed fonts. Negative heights follow the GDI convention and
    // give the character height without internal leading.
    SetSystemUIFont(&font, true);
    EXPECT_EQ(font.Name(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(font.Height(), -12);
    SetSystemUIFont(&font, false);
    EXPECT_EQ(font.Name(), QStringLiteral("Tahoma"));
    EXPECT_EQ(font.Height(), -11);

    EXPECT_FALSE(IsOutlineFont(nullptr));
    auto sheet = Sheet(4, 4);
    sheet->Canvas()->Font()->SetName(QStringLiteral("Tahoma"));
    EXPECT_TRUE(IsOutlineFont(sheet->Canvas()));
    // An unknown family has to give false instead of an answer for whichever font stands in for
    // it.
    sheet->Canvas()->Font()->SetName(QStringLiteral("No Such Family"));
    EXPECT_FALSE(IsOutlineFont(sheet->Canvas()));
}

// ---- Colours --------------------------------------------------------------------------------

TEST(ToolBarColours, MixColors)
{
    struct Case {
        TColor Color1, Color2;
        // The share of Color1. With 25 percent of red and 75 percent of blue, 63.75 rounds to 0x40
        // and 191.25 to 0xBF.
        int Percent;
        TColor Expected;
    };
    // At 0 and 100 percent one colour is returned as it is, so a system colour keeps its symbolic
    // value; in between it is resolved first, as in (240 + 255) / 2 = 247.5, rounded to 0xF8.
    const Case cases[] = {
        {0xFFFFFF, 0x000000, 50, 0x808080},    // 127.5 rounds to 128
        {clBtnFace, 0x000000, 100, clBtnFace}, // returned unresolved
        {0x123456, clBtnFace, 0, clBtnFace},   {0x0000FF, 0xFF0000, 25, 0xBF0040},
        {clBtnFace, 0xFFFFFF, 50, 0xF8F8F8}, // $F0F0F0 resolved first
        {0x000000, 0x000000, 150, 0x000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MixColors(c.Color1, c.Color2, c.Percent), c.Expected) << std::hex << c.Color1 << " " << c.Percent;
}

// Positive percentages darken and negative ones lighten; the result is a resolved colour even at 0
// percent.
TEST(ToolBarColours, DarkenColorKeepsEveryByteInRange)
{
    EXPECT_EQ(VodToolBar::DarkenColor(0x5A7BC4, 100), 0);
    EXPECT_EQ(VodToolBar::DarkenColor(clBtnFace, 0), ColorToRGB(clBtnFace));
    // 128 less 50 percent is 64, which is 0x40 in each byte.
    EXPECT_EQ(VodToolBar::DarkenColor(0x808080, 50), 0x404040);
    // The pager lightens with -15 and -20: a byte that would pass 255 stays 255 instead of
    // carrying into the next byte.
    EXPECT_EQ(VodToolBar::DarkenColor(0x808080, -15), 0x939393);
    // 240 and 20 percent more would be 288, so the byte is held at 255.
    EXPECT_EQ(VodToolBar::DarkenColor(0xF0F0F0, -20), 0xFFFFFF);
    // The bytes are limited separately: 16 becomes 19 (0x13), while 224 and 240 both end at 0xFF.
    EXPECT_EQ(VodToolBar::DarkenColor(0x10E0F0, -20), 0x13FFFF);
}

TEST(ToolBarColours, ScaleColorBytes)
{
    // Taking a percentage off zero leaves zero, so black stays black.
    EXPECT_EQ(ScaleColorBytes(clBlack, -10), 0);
    // 100 less 10 percent is 90, or 0x5A.
    EXPECT_EQ(ScaleColorBytes(0x646464, -10), 0x5A5A5A);
    // 255 less 5 percent is 242.25, cut to 242, or 0xF2.
    EXPECT_EQ(ScaleColorBytes(0xFFFFFF, -5), 0xF2F2F2);
    // Positive: zero bytes become the percentage, the others stay.
    EXPECT_EQ(ScaleColorBytes(0x000064, 20), 0x141464);
}

TEST(ToolBarColours, CenterRect)
{
    TRect r{0, 0, 10, 10};
    // Leaves (10 - 4) / 2 = 3 on the left and 3.5, cut to 3, on top, so the odd pixel goes below.
    VodToolBar::CenterRect(r, 4, 3);
    EXPECT_EQ(r, (TRect{3, 3, 7, 6}));
    TRect wide{0, 0, 10, 10};
    // A width larger than the rectangle is not clipped: (10 - 14) / 2 = -2, so two pixels stick
    // out on either side.
    VodToolBar::CenterRect(wide, 14, 10);
    EXPECT_EQ(wide, (TRect{-2, 0, 12, 10}));
}

// ---- GDI drawing ----------------------------------------------------------------------------

TEST(ToolBarGdi, GradientPaintsThePixelsOfTheBandByBandDrawing)
{
    struct Case {
        int Steps, Width, Height;
        bool Horizontal;
    };
    // Covers more steps than pixels, fewer, equal, one and zero, in both directions. With 3 steps
    // on 10 columns the bands are 4 wide at 0, 3 and 6, so later bands cover the last column of
    // earlier ones.
    const Case cases[] = {{64, 25, 3, true},  {40, 20, 30, false}, {40, 3, 50, false}, {3, 10, 4, true},
                          {7, 9, 9, false},   {1, 8, 4, true},     {0, 8, 4, false},   {25, 25, 2, true},
                          {100, 7, 2, false}, {2, 1, 5, true},     {6, 13, 1, false},  {9, 6, 6, true},
                          {64, 601, 2, true}, {256, 40, 2, true},  {80, 2, 17, false}, {16, 3, 21, false}};
    for (const Case& c : cases) {
        auto ours = Sheet(c.Width + 4, c.Height + 4);
        auto reference = Sheet(c.Width + 4, c.Height + 4);
        // A margin of two pixels remains around the rectangle, so painting outside it would show
        // up in the comparison.
        const TRect r{2, 2, 2 + c.Width, 2 + c.Height};
        DrawGradient(ours->Canvas(), 0x0000FF, 0xFF8010, c.Steps, r, c.Horizontal);
        ReferenceGradient(reference->Canvas(), 0x0000FF, 0xFF8010, c.Steps, r, c.Horizontal);
        EXPECT_TRUE(SamePixels(*ours->Image(), *reference->Image()))
            << c.Steps << " steps on " << c.Width << " x " << c.Height << (c.Horizontal ? " across" : " down");
    }
}

// A zero or negative count behaves like one step, and a single step has the start colour
// throughout.
TEST(ToolBarGdi, GradientOfOneStepIsOneBand)
{
    for (int steps : {0, 1, -5}) {
        auto sheet = Sheet(10, 6);
        DrawGradient(sheet->Canvas(), 0x0000FF, 0xFF0000, steps, TRect{1, 1, 9, 5}, true);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x) {
                // The right and bottom edges of the rectangle, 9 and 5, are exclusive.
                const bool inside = x >= 1 && x < 9 && y >= 1 && y < 5;
                // TColor keeps red in its low byte and QRgb in its third, so 0x0000FF reads back
                // as 0xFFFF0000.
                EXPECT_EQ(PixelAt(*sheet, x, y), inside ? 0xFFFF0000u : 0xFFFFFFFFu) << steps << ": " << x << "," << y;
            }
    }
}

// The step count is the largest int. Painting one rectangle per step would take far too long, so
// the work has to depend on the pixels instead.
TEST(ToolBarGdi, GradientWithAHugeStepCountPaintsInBoundedTime)
{
    auto sheet = Sheet(300, 40);
    QElapsedTimer timer;
    timer.start();
    DrawGradient(sheet->Canvas(), 0x000000, 0xFFFFFF, 2147483647, TRect{0, 0, 300, 40}, true);
    DrawGradient(sheet->Canvas(), 0x000000, 0xFFFFFF, 2147483647, TRect{0, 0, 300, 40}, false);
    // The limit covers both calls together and is generous, so a slow machine does not fail it.
    EXPECT_LT(timer.elapsed(), 2000);
    // The last band (the one of the highest step) ends the gradient near white.
    EXPECT_GE(qRed(PixelAt(*sheet, 299, 39)), 250);
    // The second call painted over the first from top to bottom, so the top row is dark and the
    // bottom row light.
    EXPECT_LE(qRed(PixelAt(*sheet, 0, 0)), 5);
}

TEST(ToolBarGdi, SmallArrowSetsFivePlusThreePlusOnePixels)
{
    auto sheet = Sheet(9, 6);
    // The point is the left end of the widest row: columns 2 to 6 in row 1, then one pixel less on
    // either side in each row below.
    DrawSmallArrow(sheet->Canvas(), TPoint{2, 1}, clBlack);
    std::vector<std::string> expected = BlankMarks(9, 6);
    expected[1] = "..#####..";
    expected[2] = "...###...";
    expected[3] = "....#....";
    EXPECT_EQ(Marks(*sheet), expected);
}

TEST(ToolBarGdi, GripLines)
{
    // Vertical, raised: white up the left and along the bottom, shadow up the right.
    auto sheet = Sheet(6, 8, clBlack);
    // The line from (2, 2) to (2, 5) is drawn as a frame around it, covering columns 1 to 3 and
    // rows 1 to 5.
    DrawGripLine(sheet->Canvas(), TPoint{2, 2}, TPoint{2, 5}, true, true);
    std::vector<std::string> expected = BlankMarks(6, 8);
    // Builds the frame piece by piece: the left side, the bottom, the right side and last the two
    // pixels at the top.
    for (int y = 1; y < 5; ++y)
        expected[size_t(y)][1] = '#';
    expected[5][1] = '#';
    expected[5][2] = '#';
    for (int y = 3; y <= 5; ++y)
        expected[size_t(y)][3] = '#';
    expected[2][3] = '#';
    expected[2][2] = '#';
    // The sheet is black here, so black is passed as the background and both the white and the
    // shadow pixels are marked.
    EXPECT_EQ(Marks(*sheet, 0xFF000000), expected);
    EXPECT_EQ(PixelAt(*sheet, 1, 1), 0xFFFFFFFFu);
    const TColor shadow = ColorToRGB(clBtnShadow);
    // The system colour is resolved first, then its bytes are swapped into QRgb order, red coming
    // from the lowest byte.
    EXPECT_EQ(PixelAt(*sheet, 3, 4), qRgb(shadow & 0xFF, (shadow >> 8) & 0xFF, (shadow >> 16) & 0xFF));
}

// Tells a real hotkey from an escaped ampersand by looking for a line of black pixels beside the
// first letter.
TEST(ToolBarGdi, VerticalTextUnderlinesItsHotkey)
{
    struct Case {
        const char* Caption;
        bool Underlined;
    };
    // The doubled ampersand stands for a literal one, so that caption has no hotkey and gets no
    // line.
    for (const Case c : {Case{"A&&B", false}, Case{"&File", true}, Case{"AB", false}}) {
        auto sheet = Sheet(40, 80);
        TCanvas* canvas = sheet->Canvas();
        canvas->Font()->SetName(QStringLiteral("Tahoma"));
        canvas->Font()->SetColor(clBlack);
        canvas->Brush()->SetStyle(bsClear);
        const TPoint p{30, 5};
        DrawVerticalTextWithHotkey(canvas, QString::fromUtf8(c.Caption), p);
        // Back to horizontal before measuring, so that height and width are those of unrotated
        // text.
        canvas->Font()->SetOrientation(0);
        const QString shown = StripHotkey(QString::fromUtf8(c.Caption));
        const int h = canvas->TextHeight(shown);
        // In the underlined caption the hotkey is the first letter, F, so the line starts at p.Y
        // and is as long as that letter is wide.
        const int w = canvas->TextWidth(QStringLiteral("F"));
        int inked = 0;
        // Text turned downwards has its underline on the left, in column p.X - h + 1. The line
        // must fill the whole span or be missing from it entirely.
        for (int y = p.Y; y < p.Y + w; ++y)
            inked += PixelAt(*sheet, p.X - h + 1, y) == 0xFF000000 ? 1 : 0;
        EXPECT_EQ(inked, c.Underlined ? w : 0) << c.Caption;
        // The text runs downwards to the left of P.
        int ink = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = p.X - h; x < p.X; ++x)
                ink += qRed(PixelAt(*sheet, x, y)) < 128 ? 1 : 0;
        // Guards against a drawing that leaves the sheet empty, which would satisfy the cases
        // without an underline.
        EXPECT_GT(ink, 10) << c.Caption;
    }
}

TEST(ToolBarGdi, SplitGradientBox)
{
    auto sheet = Sheet(12, 12);
    // A solid top band over a lower gradient, framed.
    DrawSplitGradientBox(sheet->Canvas(), TRect{1, 1, 11, 11}, 4, 0x0000FF, clNone, 0x000000, 0xFFFFFF, 0x00FF00, 0);
    // The top band covers rows 1 to 4, so row 3 lies inside it and clear of the frame.
    EXPECT_EQ(PixelAt(*sheet, 5, 3), 0xFFFF0000u);
    // The gradient starts at row T + TopHeight, where five of its 40 bands (d = 5 / 40) start:
    // the last of them, band 4, has 4 x 255 / 40 = 25.5, rounded to 26.
    EXPECT_EQ(PixelAt(*sheet, 5, 5), 0xFF1A1A1Au);
    EXPECT_GT(qRed(PixelAt(*sheet, 5, 9)), 150);
    EXPECT_EQ(PixelAt(*sheet, 1, 1), 0xFF00FF00u);
    // The box ends at 11 exclusive, so its last framed pixel is (10, 10).
    EXPECT_EQ(PixelAt(*sheet, 10, 10), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(*sheet, 0, 0), 0xFFFFFFFFu);
    // A top colour without bottom colours covers the whole box.
    auto whole = Sheet(6, 6);
    DrawSplitGradientBox(whole->Canvas(), TRect{0, 0, 6, 6}, 1, 0x0000FF, clNone, clNone, clNone, clNone, 0);
    // With a top height of 1 the far corner would stay white if the colour were limited to the top
    // band.
    EXPECT_EQ(PixelAt(*whole, 5, 5), 0xFFFF0000u);
}

// ---- GDI+ shapes and gradients --------------------------------------------------------------

TEST(ToolBarGdiPlus, OutlineArrowAndRoundedCorners)
{
    // The outline and the arrow are drawn on one sheet, the arrow starting in the row right below
    // the outline.
    auto sheet = Sheet(10, 10);
    {
        // The inner block ends the graphics object's life before the pixels are read.
        TGPGraphics graphics(sheet->Canvas()->Handle());
        // Unlike a filled GDI rectangle, the outline includes its right and bottom coordinates:
        // columns 1 to 8 and rows 1 to 6.
        DrawRectOutline(&graphics, nullptr, clBlack, TRect{1, 1, 8, 6});
        DrawArrowPath(&graphics, nullptr, clBlack, TPoint{2, 7});
    }
    std::vector<std::string> expected = BlankMarks(10, 10);
    expected[1] = ".########.";
    for (int y = 2; y < 6; ++y)
        expected[size_t(y)] = ".#......#.";
    expected[6] = ".########.";
    expected[7] = "..######..";
    expected[8] = "...####...";
    expected[9] = "....#.....";
    const std::vector<std::string> marks = Marks(*sheet);
    for (int y : {1, 3, 6})
        EXPECT_EQ(marks[size_t(y)], expected[size_t(y)]) << "row " << y;
    // Of the arrow only its widest row and its tip are checked, not the slanted sides.
    EXPECT_EQ(marks[7].substr(2, 6), "######");
    EXPECT_EQ(marks[9][4], '#');

    // Neither a graphics nor a canvas: nothing.
    DrawArrowPath(nullptr, nullptr, clBlack, TPoint{0, 0});
    // Both calls just have to return; there is no target to inspect.
    DrawRectOutline(nullptr, nullptr, clBlack, TRect{0, 0, 3, 3});

    auto rounded = Sheet(12, 12);
    auto square = Sheet(12, 12);
    {
        TGPGraphics g1(rounded->Canvas()->Handle());
        TGPGraphics g2(square->Canvas()->Handle());
        TGPPen pen(0xFF000000, 1);
        // Same box as the square one, with a radius of 3, so the two sheets should differ at the
        // corners and agree along the edges.
        DrawRoundRectPath(&g1, &pen, 1, 1, 9, 9, 3);
        DrawRectPath(&g2, &pen, 1, 1, 9, 9);
    }
    EXPECT_EQ(PixelAt(*rounded, 1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(*square, 1, 1), 0xFF000000u);
    EXPECT_EQ(PixelAt(*rounded, 6, 1), 0xFF000000u);
    // The far corner is 1 + 9 = 10, again inclusive.
    EXPECT_EQ(PixelAt(*square, 10, 10), 0xFF000000u);
}

TEST(ToolBarGdiPlus, AlphaGradientsRunFromTheTopAlphaToTheBottomAlpha)
{
    struct Case {
        const char* Name;
        // Gives helpers with different parameter lists one common signature, so one loop can check
        // them.
        std::function<void(HDC, TRect)> Draw;
        int TopAlpha, BottomAlpha;
        QRgb Colour;
    };
    const Case cases[] = {
        {"alpha", [](HDC dc, TRect r) { DrawAlphaGradientBox(dc, r, 0x0000FF, 40, 200); }, 40, 200, qRgb(255, 0, 0)},
        {"two colours", [](HDC dc, TRect r) { DrawTwoColorAlphaGradientBox(dc, r, 0x00FF00, 0x00FF00, 255, 100); }, 255,
         100, qRgb(0, 255, 0)},
        {"fade", [](HDC dc, TRect r) { DrawGradientBoxFade(dc, r, 0xFF0000); }, 5, 130, qRgb(0, 0, 255)},
        {"highlight", [](HDC dc, TRect r) { DrawHighlightGradientBox(dc, r); }, 8, 128, qRgb(255, 255, 100)},
        {"with border", [](HDC dc, TRect r) { DrawGradientBoxWithBorder(dc, r, 0xFF0000, clBlack); }, 150, 200,
         qRgb(0, 0, 255)},
    };
    for (const Case& c : cases) {
        QImage image(20, 104, QImage::Format_ARGB32_Premultiplied);
        // Starts fully transparent, so the alpha read back comes from the gradient alone.
        image.fill(0);
        HDC dc = CreateImageDC(&image);
        c.Draw(dc, TRect{2, 2, 18, 102});
        // The device context is released before the image it draws on is read.
        DeleteDC(dc);
        // The samples lie one and two rows inside the rectangle. From 40 to 200 over 100 rows
        // alpha changes by 1.6 per row, well within the tolerance of 6.
        const QRgb top = image.pixel(10, 3), bottom = image.pixel(10, 100);
        EXPECT_NEAR(qAlpha(top), c.TopAlpha, 6) << c.Name;
        EXPECT_NEAR(qAlpha(bottom), c.BottomAlpha, 6) << c.Name;
        // Converting to plain ARGB32 divides the alpha out again, so the colour can be compared.
        // The bottom is used because alpha is at least 100 there and rounding matters less.
        const QRgb opaque = image.copy(10, 100, 1, 1).convertToFormat(QImage::Format_ARGB32).pixel(0, 0);
        EXPECT_NEAR(qRed(opaque), qRed(c.Colour), 3) << c.Name;
        EXPECT_NEAR(qGreen(opaque), qGreen(c.Colour), 3) << c.Name;
        EXPECT_NEAR(qBlue(opaque), qBlue(c.Colour), 3) << c.Name;
    }
}

// The bar keeps its alpha up to 40 pixels before its right end and then fades in strips, losing 10
// at the top and 12 at the bottom per strip.
TEST(ToolBarGdiPlus, FadingBarStripsLoseTenAndTwelvePerStrip)
{
    QImage image(100, 204, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    HDC dc = CreateImageDC(&image);
    const TRect r{0, 2, 90, 202};
    DrawFadingGradientBar(dc, r, clWhite, 25, 30);
    DeleteDC(dc);
    // 25, 15 and 5 would be followed by -5, and 30, 18 and 6 by -6, so both lists stop at 0
    // instead of wrapping round.
    const int tops[] = {25, 15, 5, 0, 0};
    const int bottoms[] = {30, 18, 6, 0, 0};
    for (int strip = 0; strip < 5; ++strip) {
        // The strips are two pixels wide and begin at 90 - 40 = 50, so strip 2 is sampled at
        // columns 54 and 55.
        const int x = r.Right - 40 + 2 * strip;
        EXPECT_NEAR(qAlpha(image.pixel(x, 2)), tops[strip], 2) << "strip " << strip;
        EXPECT_NEAR(qAlpha(image.pixel(x + 1, 201)), bottoms[strip], 2) << "strip " << strip;
    }
    // Well left of the strips the full top alpha must still be there.
    EXPECT_NEAR(qAlpha(image.pixel(10, 2)), 25, 2);
    // Runs from the last four columns inside the bar to two columns beyond its right edge.
    for (int x = r.Right - 4; x < r.Right + 2; ++x)
        EXPECT_EQ(qAlpha(image.pixel(x, 100)), 0) << x;
}

TEST(ToolBarGdiPlus, CaptionAreaOutline)
{
    QImage image(80, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    HDC dc = CreateImageDC(&image);
    DrawCaptionAreaOutline(dc, TRect{5, 5, 70, 25});
    // The top edge is a grey line from L to Rt - 10.
    EXPECT_GT(qAlpha(image.pixel(30, 5)), 100);
    // Inside the outline the image stays transparent, so the shape is not filled.
    EXPECT_EQ(qAlpha(image.pixel(30, 15)), 0);
    // Clearing the image between the calls keeps the first outline from being mistaken for part of
    // the second.
    image.fill(0);
    SetGlobalScenicRibbon(true);
    DrawCaptionAreaOutline(dc, TRect{5, 5, 70, 25});
    SetGlobalScenicRibbon(false);
    DeleteDC(dc);
    // Two bars: at L + 22 and at Rt - 3.
    EXPECT_GT(qAlpha(image.pixel(27, 15)), 100);
    // 70 - 3 = 67, the right-hand bar; the column between the bars is checked to be empty.
    EXPECT_GT(qAlpha(image.pixel(67, 15)), 100);
    EXPECT_EQ(qAlpha(image.pixel(45, 15)), 0);
    // At scale 1.25 the left bar moves to L + Round(27.5) = L + 28.
    image.fill(0);
    ToolBarDPIScale = 1.25f;
    SetGlobalScenicRibbon(true);
    // The earlier device context has been deleted, so the scaled drawing needs its own.
    HDC scaled = CreateImageDC(&image);
    DrawCaptionAreaOutline(scaled, TRect{5, 5, 70, 25});
    DeleteDC(scaled);
    SetGlobalScenicRibbon(false);
    // The scale is global; leaving it at 1.25 would change the results of later tests.
    ToolBarDPIScale = 1.0f;
    EXPECT_GT(qAlpha(image.pixel(33, 15)), 100);
    EXPECT_EQ(qAlpha(image.pixel(30, 15)), 0);
}

// ---- Images ---------------------------------------------------------------------------------

TEST(ToolBarImages, ImageListGlyphKeysOutItsBottomLeftColour)
{
    // The glyph is a 4 x 4 picture, lime with a blue 2 x 2 centre, so its bottom left pixel has
    // the colour that is to disappear.
    TImageList list(nullptr);
    list.SetWidth(4);
    list.SetHeight(4);
    auto picture = Sheet(4, 4, clLime);
    picture->Canvas()->Brush()->SetColor(clBlue);
    picture->Canvas()->FillRect(TRect{1, 1, 3, 3});
    list.AddMasked(picture.get(), clNone);

    // The aqua background shows where the key colour (lime) was.
    auto sheet = Sheet(8, 8, clAqua);
    // Picture pixel (x, y) lands on (x + 2, y + 2): the blue centre covers 3 to 4, while the keyed
    // corners fall on 2 and 5.
    DrawImageListGlyphGdip(nullptr, sheet->Canvas(), TPoint{2, 2}, true, 0, &list);
    EXPECT_EQ(PixelAt(*sheet, 3, 3), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(*sheet, 4, 4), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(*sheet, 2, 2), 0xFF00FFFFu);
    EXPECT_EQ(PixelAt(*sheet, 5, 5), 0xFF00FFFFu);

    // Disabled: grey.
    DrawImageListGlyphGdip(nullptr, sheet->Canvas(), TPoint{2, 2}, false, 0, &list);
    const QRgb grey = PixelAt(*sheet, 3, 3);
    // Equal red and blue is what tells grey from the pure blue that was drawn here before.
    EXPECT_EQ(qRed(grey), qBlue(grey));

    // Refusals draw nothing.
    auto untouched = Sheet(8, 8);
    // A negative index, a missing list and a missing canvas are each refused on their own.
    DrawImageListGlyphGdip(nullptr, untouched->Canvas(), TPoint{0, 0}, true, -1, &list);
    DrawImageListGlyphGdip(nullptr, untouched->Canvas(), TPoint{0, 0}, true, 0, nullptr);
    DrawImageListGlyphGdip(nullptr, nullptr, TPoint{0, 0}, true, 0, &list);
    EXPECT_EQ(Marks(*untouched), BlankMarks(8, 8));
}

TEST(ToolBarImages, GraphicFromStreamTransparentKeysItsTopLeftColour)
{
    auto picture = Sheet(4, 4, clRed);
    // The top left pixel sets the key colour. The second yellow pixel in the opposite corner shows
    // that the colour is keyed and not just that one position.
    picture->Canvas()->SetPixels(0, 0, clYellow);
    picture->Canvas()->SetPixels(3, 3, clYellow);
    for (bool transparent : {true, false}) {
        auto sheet = Sheet(8, 8, clAqua);
        DrawGraphicFromStream(nullptr, sheet->Canvas(), TPoint{2, 2}, transparent, picture.get());
        // Red differs from the key colour, so it must be painted in both modes.
        EXPECT_EQ(PixelAt(*sheet, 3, 3), 0xFFFF0000u);
        EXPECT_EQ(PixelAt(*sheet, 2, 2), transparent ? 0xFF00FFFFu : 0xFFFFFF00u);
        EXPECT_EQ(PixelAt(*sheet, 5, 5), transparent ? 0xFF00FFFFu : 0xFFFFFF00u);
        // The picture covers 2 to 5, so (6, 6) lies just outside it and keeps the background.
        EXPECT_EQ(PixelAt(*sheet, 6, 6), 0xFF00FFFFu);
    }
    auto untouched = Sheet(8, 8);
    DrawGraphicFromStream(nullptr, nullptr, TPoint{0, 0}, true, picture.get());
    DrawGraphicFromStream(nullptr, untouched->Canvas(), TPoint{0, 0}, true, nullptr);
    EXPECT_EQ(Marks(*untouched), BlankMarks(8, 8));
}

// ---- Appearance reset -----------------------------------------------------------------------

TEST(ToolBarAppearance, ClearGlowButtonAppearanceNotifiesEachColour)
{
    // A null appearance is accepted and ignored.
    ClearGlowButtonAppearance(nullptr);
    TGlowButtonAppearance appearance;
    int changes = 0;
    // Attached before the reset, so the changes made by the reset itself are counted.
    appearance.OnChange = [&](TObject*) { ++changes; };
    ClearGlowButtonAppearance(&appearance);
    // Read after the reset, through the getters for the normal, hot, down, mirror and disabled
    // colours.
    const TColor cleared[] = {appearance.BorderColor(),       appearance.BorderColorHot(),
                              appearance.BorderColorDown(),   appearance.Color(),
                              appearance.ColorTo(),           appearance.ColorDown(),
                              appearance.ColorDownTo(),       appearance.ColorHot(),
                              appearance.ColorHotTo(),        appearance.ColorMirror(),
                              appearance.ColorMirrorTo(),     appearance.ColorMirrorHot(),
                              appearance.ColorMirrorHotTo(),  appearance.ColorMirrorDown(),
                              appearance.ColorMirrorDownTo(), appearance.ColorDisabled(),
                              appearance.ColorDisabledTo()};
    for (TColor color : cleared)
        EXPECT_EQ(color, clNone);
    // Asks for at least one notification; the exact number is left open.
    EXPECT_GT(changes, 0);
}
