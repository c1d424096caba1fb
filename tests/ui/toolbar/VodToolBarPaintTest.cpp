// The toolbar's own face, probed on toolbars shown offscreen on a form: the drag grip styles,
// the background and its overrides, border and bevel, the right handle's chevron and the two
// option-arrow variants at three screen scales, the rotated caption of a vertical toolbar,
// and exceptions raised while painting.
#include "ToolBarPixels.h"
#include "ToolBarTestSupport.h"
#include "platform/core/Application.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "support/Artifacts.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodGDIP.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarContainer.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarDraw.h"
#include "ui/toolbar/VodToolBarStylers.h"

#include <QDir>
#include <QPainter>

#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

constexpr TColor FormColour = 0x336699;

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

TEST(ToolBarPaint, DotsGripHasFourSquaresOnA26PixelToolBar)
{
    Fixture f;
    const QImage face = f.Shown();
    const QRgb shadow = RgbOf(clBtnShadow), white = RgbOf(clWhite);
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
    EXPECT_EQ(face.pixel(100, 13), RgbOf(FormColour));
    EXPECT_EQ(face.pixel(4, 5), RgbOf(clBtnShadow));
    EXPECT_EQ(face.pixel(100, 0), RgbOf(clRed));
    // The rounded frame ends one row above the background rectangle's Bottom (27).
    EXPECT_EQ(face.pixel(100, 25), RgbOf(clRed));
    // The right handle's face (its normal colours run from grey to black).
    EXPECT_NE(face.pixel(194, 12), RgbOf(FormColour));
}

TEST(ToolBarPaint, ColorToNoneGivesASolidBackground)
{
    Fixture f;
    f.Styler()->Color()->SetColor(0x40C080);
    f.Styler()->Color()->SetColorTo(clNone);
    const QImage face = f.Shown();
    for (int x : {10, 60, 120, 170})
        EXPECT_EQ(face.pixel(x, 12), RgbOf(0x40C080)) << x;

    f.Styler()->Color()->SetColorTo(0x000000);
    const QImage gradient = f.Shown();
    EXPECT_NE(gradient.pixel(10, 12), gradient.pixel(170, 12));
}

TEST(ToolBarPaint, RoundEdgesWithABevelDrawsAPlainRectangle)
{
    Fixture f;
    f.Styler()->SetBorderColor(clRed);
    const QImage rounded = f.Shown();
    EXPECT_NE(rounded.pixel(0, 0), RgbOf(clRed));
    EXPECT_EQ(rounded.pixel(3, 0), RgbOf(clRed));

    f.Styler()->SetBevel(bvRaised);
    const QImage square = f.Shown();
    EXPECT_EQ(square.pixel(0, 0), RgbOf(clRed));
    EXPECT_EQ(square.pixel(0, 13), RgbOf(clRed));
    EXPECT_EQ(square.pixel(100, 0), RgbOf(clRed));
}

TEST(ToolBarPaint, ChevronOnlyWhileTheToolBarIsShorterThanItsFullLength)
{
    Fixture f(100);
    // The raised handle of round edges: its right edge Rt = Width - 1 and top T = 2; the
    // chevron's first black stroke runs down from (Rt - 6, T + 5).
    f.ToolBar->Constraints()->SetMaxWidth(200);
    const QImage shorter = f.Shown();
    EXPECT_EQ(shorter.pixel(93, 7), RgbOf(clBlack));
    EXPECT_EQ(shorter.pixel(94, 9), RgbOf(clWhite));

    f.ToolBar->Constraints()->SetMaxWidth(100);
    const QImage full = f.Shown();
    EXPECT_NE(full.pixel(93, 7), RgbOf(clBlack));
    EXPECT_NE(full.pixel(94, 9), RgbOf(clWhite));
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
        EXPECT_EQ(face.pixel(x, Bt - 11), RgbOf(clBlack)) << x;
    for (int x = Rt - 8; x < Rt - 3; ++x)
        EXPECT_EQ(face.pixel(x, Bt - 10), RgbOf(clWhite)) << x;
    EXPECT_EQ(face.pixel(Rt - 7, Bt - 6), RgbOf(clBlack));
    EXPECT_EQ(face.pixel(Rt - 6, Bt - 5), RgbOf(clWhite));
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
        const QRect ink = Ink(face, strip, RgbOf(clGray));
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
    EXPECT_EQ(form->grab().toImage().pixel(4, 5), RgbOf(clBtnShadow));
    Free(form);
}

TEST(ToolBarPaint, CaptionOptionButtonShowsItsPictureCentredAtTheCaptionsEnd)
{
    Fixture f(160, 46);
    f.ToolBar->SetShowRightHandle(false);
    f.ToolBar->SetShowCaption(true);
    f.ToolBar->SetBounds(10, 10, 160, 46);
    QImage square(6, 6, QImage::Format_ARGB32);
    square.fill(qRgb(0, 0xC0, 0));
    const QString file = QDir::temp().filePath(QStringLiteral("option.png"));
    ASSERT_TRUE(square.save(file));
    TGDIPPicture picture;
    picture.LoadFromFile(file);
    f.ToolBar->SetOptionPicture(&picture);
    const QImage face = f.Shown();
    const TRect O = f.ToolBar->GetCaptionOptionButtonRect();
    ASSERT_GT(O.Right - O.Left, 6);
    const int x = O.Left + (O.Right - O.Left - 6) / 2, y = O.Top + (O.Bottom - O.Top - 6) / 2;
    EXPECT_EQ(face.pixel(x, y), qRgb(0, 0xC0, 0));
    EXPECT_EQ(face.pixel(x + 5, y + 5), qRgb(0, 0xC0, 0));
    EXPECT_NE(face.pixel(x - 1, y), qRgb(0, 0xC0, 0));
    EXPECT_NE(face.pixel(x + 6, y + 5), qRgb(0, 0xC0, 0));
}

// Two toolbars of one Office style on a form: a horizontal one with its caption on top, image
// buttons, a separator and a framed container, and a vertical one whose caption reads upward.
QImage StyledToolBars(VodToolBarStylers::TToolBarStyle style)
{
    TForm* form = new TForm(nullptr);
    form->SetBounds(0, 0, 460, 130);
    form->SetColor(clWhite);
    auto* styler = new TVodToolBarOfficeStyler(form);
    styler->SetStyle(style);
    auto* images = new TImageList(form);
    for (int index = 0; index < 4; ++index) {
        TBitmap bitmap;
        bitmap.SetPixelFormat(pf32bit);
        bitmap.SetSize(16, 16);
        bitmap.Image()->fill(Qt::transparent);
        QPainter painter(bitmap.Image());
        painter.setPen(QColor(40, 40, 40));
        painter.setBrush(QColor::fromHsv(index * 80, 170, 230));
        painter.drawEllipse(QRectF(1.5, 1.5, 12, 12));
        painter.end();
        images->Add(&bitmap, nullptr);
    }

    auto* bar = new TVodToolBar(form);
    bar->SetParent(form);
    bar->SetToolBarStyler(styler);
    bar->SetImages(images);
    bar->SetShowCaption(true);
    bar->SetCaption(QStringLiteral("Board"));
    const char* captions[] = {"Open", "Save", "Upload", "Verify"};
    for (int index = 0; index < 4; ++index) {
        auto* button = new TVodToolBarButton(form);
        button->SetLeft(400 + index);
        button->SetCaption(QString::fromLatin1(captions[index]));
        button->SetShowCaption(true);
        button->SetAutoSize(true);
        button->SetParent(bar);
        button->SetImageIndex(index);
        if (index == 1) {
            auto* separator = new TVodToolBarSeparator(form);
            separator->SetLeft(400 + index);
            separator->SetParent(bar);
        }
    }
    auto* container = new TVodToolBarContainer(form);
    container->SetBounds(500, 0, 90, 22);
    container->SetParent(bar);
    container->SetVodToolBar(bar);
    container->SetCaption(QStringLiteral("Port"));
    bar->SetBounds(10, 10, bar->Width(), bar->Height());

    auto* vertical = new TVodToolBar(form);
    vertical->SetParent(form);
    vertical->SetToolBarStyler(styler);
    vertical->SetImages(images);
    vertical->SetPosition(daLeft);
    vertical->SetShowCaption(true);
    vertical->SetCaption(QStringLiteral("Tools"));
    for (int index = 0; index < 2; ++index) {
        auto* button = new TVodToolBarButton(form);
        button->SetTop(400 + index);
        button->SetParent(vertical);
        button->SetImageIndex(index + 2);
        button->SetAutoSize(true);
    }
    vertical->SetBounds(bar->Left() + bar->Width() + 16, 10, vertical->Width(), vertical->Height());
    form->Show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    const QImage shown = form->grab().toImage();

    // The horizontal toolbar's caption bar lies on top in the style's caption colour.
    const TRect caption = bar->GetCaptionRect();
    EXPECT_EQ(caption.Bottom - caption.Top, bar->CaptionHeight());
    const TColor captionColor = styler->CaptionAppearance()->CaptionColor();
    if (styler->CaptionAppearance()->CaptionColorTo() == clNone && captionColor != clNone) {
        EXPECT_EQ(shown.pixel(10 + caption.Right - 3, 10 + caption.Top + 1), RgbOf(captionColor));
    }
    Free(form);
    return shown;
}

TEST(ToolBarPaint, OfficeStylesAsPictures)
{
    using namespace VodToolBarStylers;
    const std::pair<TToolBarStyle, const char*> styles[]
        = {{bsOffice2007Luna, "office2007luna"}, {bsOffice2019Black, "office2019black"}};
    for (const auto& [style, name] : styles) {
        SCOPED_TRACE(name);
        const QImage shown = StyledToolBars(style);
        EXPECT_TRUE(shown.save(
            QDir(ArtifactsFolder()).filePath(QStringLiteral("toolbar-paint-%1.png").arg(QLatin1String(name)))));
    }
}

} // namespace
