// The toolbar's own face, probed on toolbars shown offscreen on a form: the drag grip styles,
// the background and its overrides, border and bevel, the right handle's chevron and the two
// option-arrow variants at three screen scales, the rotated caption of a vertical toolbar,
// and exceptions raised while painting.
#include "platform/core/Application.h"
#include "platform/gui/Forms.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarDraw.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

constexpr TColor FormColour = 0x336699;

QRgb Rgb(TColor colour)
{
    const TColor rgb = ColorToRGB(colour);
    return qRgb(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// A toolbar of the given size on a shown form, at (10, 10), sized by hand.
struct Fixture {
    explicit Fixture(int width = 200, int height = 26)
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 320, 140);
        Form->SetColor(FormColour);
        ToolBar = new TVodToolBar(Form);
        ToolBar->SetParent(Form);
        ToolBar->SetAutoSize(false);
        ToolBar->Constraints()->SetMaxWidth(0);
        ToolBar->SetBounds(10, 10, width, height);
        Form->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
    }
    ~Fixture() { Free(Form); }
    TCustomVodToolBarStyler* Styler() const { return ToolBar->CurrentToolBarStyler(); }
    // The toolbar as the form shows it.
    QImage Shown() const
    {
        ToolBar->Repaint();
        return Form->grab().toImage().copy(ToolBar->Left(), ToolBar->Top(), ToolBar->Width(), ToolBar->Height());
    }
    TForm* Form;
    TVodToolBar* ToolBar;
};

// Sets the toolbar unit's scale for one test.
struct ScaleScope {
    explicit ScaleScope(float scale)
        : Saved(ToolBarDPIScale)
    {
        ToolBarDPIScale = scale;
    }
    ~ScaleScope() { ToolBarDPIScale = Saved; }
    float Saved;
};

// Records what reaches Application->HandleException while it lives.
struct ExceptionRecorder {
    ExceptionRecorder()
    {
        Application->OnException
            = [this](TObject*, const std::exception& error) { Messages.push_back(QString::fromUtf8(error.what())); };
    }
    ~ExceptionRecorder() { Application->OnException = nullptr; }
    std::vector<QString> Messages;
};

TEST(ToolBarPaint, DotsGripHasFourSquaresOnA26PixelToolBar)
{
    Fixture f;
    const QImage face = f.Shown();
    const QRgb shadow = Rgb(clBtnShadow), white = Rgb(clWhite);
    for (int square = 0; square < 4; ++square) {
        const int y = 5 + 4 * square;
        SCOPED_TRACE(square);
        EXPECT_EQ(face.pixel(4, y), shadow);
        EXPECT_EQ(face.pixel(5, y + 1), shadow);
        EXPECT_EQ(face.pixel(6, y + 2), white);
        EXPECT_EQ(face.pixel(6, y + 1), white);
        EXPECT_EQ(face.pixel(5, y + 2), white);
    }
    // No fifth square.
    EXPECT_NE(face.pixel(4, 21), shadow);
    EXPECT_NE(face.pixel(5, 22), shadow);
}

TEST(ToolBarPaint, FlatDotsGripDrawsShortGreyLinesEveryOtherRow)
{
    Fixture f;
    f.Styler()->SetDragGripStyle(dsFlatDots);
    const QImage face = f.Shown();
    const QRgb grey = qRgb(0xA5, 0xA5, 0xA5);
    for (int line = 0; line < 9; ++line) {
        const int y = 5 + 2 * line;
        SCOPED_TRACE(y);
        for (int x = 3; x <= 5; ++x)
            EXPECT_EQ(face.pixel(x, y), grey);
        EXPECT_NE(face.pixel(6, y), grey);
        EXPECT_NE(face.pixel(4, y + 1), grey);
    }
    EXPECT_NE(face.pixel(4, 23), grey);
}

TEST(ToolBarPaint, TransparentStylerDrawsNoBackgroundButGripHandleAndBorder)
{
    Fixture f;
    f.Styler()->SetBorderColor(clRed);
    f.Styler()->FTransparent = true;
    const QImage face = f.Shown();
    // The form shows through the middle.
    EXPECT_EQ(face.pixel(100, 13), Rgb(FormColour));
    EXPECT_EQ(face.pixel(4, 5), Rgb(clBtnShadow));
    EXPECT_EQ(face.pixel(100, 0), Rgb(clRed));
    // The rounded frame ends one row above the background rectangle's Bottom (27).
    EXPECT_EQ(face.pixel(100, 25), Rgb(clRed));
    // The right handle's face (its normal colours run from grey to black).
    EXPECT_NE(face.pixel(194, 12), Rgb(FormColour));
}

TEST(ToolBarPaint, ColorToNoneGivesASolidBackground)
{
    Fixture f;
    f.Styler()->Color()->SetColor(0x40C080);
    f.Styler()->Color()->SetColorTo(clNone);
    const QImage face = f.Shown();
    for (int x : {10, 60, 120, 170})
        EXPECT_EQ(face.pixel(x, 12), Rgb(0x40C080)) << x;

    f.Styler()->Color()->SetColorTo(0x000000);
    const QImage gradient = f.Shown();
    EXPECT_NE(gradient.pixel(10, 12), gradient.pixel(170, 12));
}

TEST(ToolBarPaint, RoundEdgesWithABevelDrawsAPlainRectangle)
{
    Fixture f;
    f.Styler()->SetBorderColor(clRed);
    const QImage rounded = f.Shown();
    EXPECT_NE(rounded.pixel(0, 0), Rgb(clRed));
    EXPECT_EQ(rounded.pixel(3, 0), Rgb(clRed));

    f.Styler()->SetBevel(bvRaised);
    const QImage square = f.Shown();
    EXPECT_EQ(square.pixel(0, 0), Rgb(clRed));
    EXPECT_EQ(square.pixel(0, 13), Rgb(clRed));
    EXPECT_EQ(square.pixel(100, 0), Rgb(clRed));
}

TEST(ToolBarPaint, ChevronOnlyWhileTheToolBarIsShorterThanItsFullLength)
{
    Fixture f(100);
    // The raised handle of round edges: its right edge Rt = Width - 1 and top T = 2; the
    // chevron's first black stroke runs down from (Rt - 6, T + 5).
    f.ToolBar->Constraints()->SetMaxWidth(200);
    const QImage shorter = f.Shown();
    EXPECT_EQ(shorter.pixel(93, 7), Rgb(clBlack));
    EXPECT_EQ(shorter.pixel(94, 9), Rgb(clWhite));

    f.ToolBar->Constraints()->SetMaxWidth(100);
    const QImage full = f.Shown();
    EXPECT_NE(full.pixel(93, 7), Rgb(clBlack));
    EXPECT_NE(full.pixel(94, 9), Rgb(clWhite));
}

// The pixels the option arrow changes: the toolbar painted with and without it.
std::vector<QPoint> ArrowPixels(Fixture& f)
{
    f.ToolBar->SetShowOptionIndicator(false);
    const QImage without = f.Shown();
    f.ToolBar->SetShowOptionIndicator(true);
    const QImage with = f.Shown();
    std::vector<QPoint> changed;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                changed.emplace_back(x, y);
    return changed;
}

bool Contains(const std::vector<QPoint>& pixels, QPoint p)
{
    return std::find(pixels.begin(), pixels.end(), p) != pixels.end();
}

// Which variant drew the arrow: the plain variants paint fixed rows at any scale, the GDI+
// ones rows that move with the scale.
struct ArrowCase {
    float Scale;
    bool Raised;
    bool ThroughGdiPlus;
};

TEST(ToolBarPaint, OptionArrowsGoThroughGdiPlusOnlyAtLargerScales)
{
    const ArrowCase cases[] = {
        {1.25f, true, true},
        {1.25f, false, true},
        {1.1f, true, true},
        {1.1f, false, false},
        {1.0f, true, false},
        {1.0f, false, false},
    };
    for (const ArrowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.Scale << (c.Raised ? " raised" : " flat"));
        ScaleScope scale(c.Scale);
        Fixture f(100, 30);
        f.Styler()->SetRoundEdges(c.Raised);
        const std::vector<QPoint> arrow = ArrowPixels(f);
        ASSERT_FALSE(arrow.empty());
        // The handle's right and bottom edges: (Width + 1, Height + 1) less 2 and 3 with round
        // edges, less 0 and 2 without.
        const int Rt = c.Raised ? 99 : 101, Bt = c.Raised ? 28 : 29;
        // The plain variants' top line: Bt - 11 (raised) or Bt - 9 (flat), from Rt - 9 to Rt - 5.
        const int plainRow = c.Raised ? Bt - 11 : Bt - 9;
        const bool plain = Contains(arrow, {Rt - 9, plainRow}) && Contains(arrow, {Rt - 5, plainRow})
            && !Contains(arrow, {Rt - 4, plainRow}) && !Contains(arrow, {Rt - 10, plainRow});
        EXPECT_EQ(plain, !c.ThroughGdiPlus);
        if (!c.ThroughGdiPlus)
            continue;
        // The GDI+ top line lies at Bt - [11] (raised) or Bt - [9] (flat), scaled, and starts
        // at Rt - [9].
        const int scaledTop = c.Raised ? int(std::nearbyint(11 * c.Scale)) : int(std::nearbyint(9 * c.Scale));
        const int left = Rt - int(std::nearbyint(9 * c.Scale));
        const bool onTop
            = Contains(arrow, {left + 1, Bt - scaledTop}) || Contains(arrow, {left + 1, Bt - scaledTop - 1});
        EXPECT_TRUE(onTop);
    }
}

TEST(ToolBarPaint, PlainRaisedArrowIsBlackOverWhiteAtScaleOne)
{
    Fixture f(100, 30);
    const QImage face = f.Shown();
    const int Rt = 99, Bt = 28;
    for (int x = Rt - 9; x < Rt - 4; ++x)
        EXPECT_EQ(face.pixel(x, Bt - 11), Rgb(clBlack)) << x;
    for (int x = Rt - 8; x < Rt - 3; ++x)
        EXPECT_EQ(face.pixel(x, Bt - 10), Rgb(clWhite)) << x;
    EXPECT_EQ(face.pixel(Rt - 7, Bt - 6), Rgb(clBlack));
    EXPECT_EQ(face.pixel(Rt - 6, Bt - 5), Rgb(clWhite));
}

// The rows and columns of the strip that differ from its caption colour.
QRect Ink(const QImage& face, const QRect& strip, QRgb background)
{
    QRect ink;
    for (int y = strip.top(); y <= strip.bottom(); ++y)
        for (int x = strip.left(); x <= strip.right(); ++x)
            if (face.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

TEST(ToolBarPaint, VerticalCaptionReadsUpwardOnTheLeftAndDownwardOnTheRight)
{
    for (TDockAlign align : {daLeft, daRight}) {
        SCOPED_TRACE(align == daLeft ? "daLeft" : "daRight");
        Fixture f(26, 26);
        f.ToolBar->SetPosition(align);
        f.ToolBar->SetShowCaption(true);
        f.ToolBar->SetCaption(QStringLiteral("Go"));
        f.ToolBar->Constraints()->SetMaxHeight(0);
        f.ToolBar->SetBounds(10, 10, 42, 100);
        f.Styler()->CaptionAppearance()->SetCaptionColor(clGray);
        const QImage face = f.Shown();
        const TRect caption = f.ToolBar->GetCaptionRect();
        ASSERT_EQ(caption.Right - caption.Left, f.ToolBar->CaptionHeight());
        // Below the grip strip and above the right handle's allowance.
        const QRect strip(caption.Left, 10, caption.Right - caption.Left, 100 - 10 - 16);
        const QRect ink = Ink(face, strip, Rgb(clGray));
        ASSERT_FALSE(ink.isEmpty());
        const int W = [&] {
            TBitmap bitmap;
            bitmap.SetSize(1, 1);
            bitmap.Canvas()->Font()->Assign(f.Styler()->CaptionFont());
            return bitmap.Canvas()->TextWidth(QStringLiteral("Go"));
        }();
        if (align == daLeft) {
            // Upward from (Left, Bottom - 2): the text ends W pixels above its start.
            EXPECT_LE(ink.bottom(), 100 - 16 - 2);
            EXPECT_GE(ink.top(), 100 - 16 - 2 - W - 1);
        } else {
            // Downward from (Right, Top): the text starts right below the grip allowance.
            EXPECT_GE(ink.top(), 10);
            EXPECT_LE(ink.bottom(), 10 + W + 1);
        }
    }
}

class ThrowingToolBar : public TVodToolBar {
public:
    explicit ThrowingToolBar(TComponent* owner)
        : TVodToolBar(owner)
    {
    }
    void Paint() override
    {
        TVodToolBar::Paint();
        if (Throw)
            throw std::runtime_error("paint failed");
    }
    bool Throw = true;
};

TEST(ToolBarPaint, AnExceptionWhilePaintingReachesTheExceptionGuard)
{
    TForm* form = new TForm(nullptr);
    form->SetBounds(0, 0, 200, 60);
    auto* toolBar = new ThrowingToolBar(form);
    toolBar->SetParent(form);
    toolBar->SetAutoSize(false);
    toolBar->Constraints()->SetMaxWidth(0);
    toolBar->SetBounds(0, 0, 120, 26);
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    ExceptionRecorder recorder;
    toolBar->Repaint();
    ASSERT_FALSE(recorder.Messages.empty());
    EXPECT_EQ(recorder.Messages.back(), "paint failed");
    // The toolbar stays usable: the next paint shows its face.
    toolBar->Throw = false;
    toolBar->Repaint();
    EXPECT_EQ(form->grab().toImage().pixel(4, 5), Rgb(clBtnShadow));
    Free(form);
}

} // namespace
