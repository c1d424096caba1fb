// The toolbar container: the margin rule, what it draws of its own (the etched frame and its
// caption gap), the parent's painting behind it, and the hand-over of its toolbar.
#include "ui/toolbar/VodToolBarContainer.h"
#include "ToolBarPixels.h"
#include "platform/core/Properties.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarStylers.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Exercises a toolbar container through the state it reports and through pixels grabbed from its
// form. The margin and frame tests put it straight on a form of one flat colour, so a pixel it
// leaves alone shows that colour. The later tests put it on a toolbar, because the styler's line
// colour, the hand-over to the items inside and the glow buttons' look come from there.
// ParentStyler decides between the styler's line colour and the container's own, so the plain
// drawing tests turn it off first. The form owns the controls, and freeing it ends each test.
constexpr TColor FormColour = 0x336699;

// A 120 x 40 container at (10, 10) on a shown form.
struct Fixture {
    // The window must be exposed before a test grabs it. The expectation only records a failure
    // here, so the test body still runs after it.
    Fixture()
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 240, 120);
        Form->SetColor(FormColour);
        Container = new TVodToolBarContainer(Form);
        Container->SetParent(Form);
        Container->SetBounds(10, 10, 120, 40);
        Form->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
    }
    ~Fixture() { Free(Form); }
    // Repaints the container, grabs the whole form and cuts out the container's rectangle, so what
    // the form painted behind is in the picture and pixel (0, 0) is the container's top left
    // corner. The rectangle repeats the bounds set in the constructor, and the two must change
    // together. It is counted in image pixels, which match the control's at a device pixel ratio
    // of 1.
    QImage Shown() const
    {
        Container->Repaint();
        return Form->grab().toImage().copy(10, 10, 120, 40);
    }
    TForm* Form;
    TVodToolBarContainer* Container;
};

TEST(ToolBarContainer, MarginsOutsideZeroToFourteenAreIgnored)
{
    Fixture f;
    // 15 and -1 lie just outside the range. The margin has to stay at 0 for each of them: clamping
    // 15 to 14 would fail here too.
    for (int value : {15, -1, 100}) {
        f.Container->SetMargins(value);
        EXPECT_EQ(f.Container->Margins(), 0) << value;
    }
    f.Container->SetMargins(14);
    EXPECT_EQ(f.Container->Margins(), 14);
}

TEST(ToolBarContainer, MarginsKeepChildrenInside)
{
    Fixture f;
    auto* child = new TPanel(f.Form);
    child->SetParent(f.Container);
    child->SetBounds(2, 2, 30, 20);
    auto* farChild = new TPanel(f.Form);
    farChild->SetParent(f.Container);
    farChild->SetBounds(60, 12, 30, 20);

    // The child at (2, 2) lies inside the new margin and is pushed to 5 on both axes, while the
    // one at (60, 12) is already clear of it and must not move.
    f.Container->SetMargins(5);
    EXPECT_EQ(child->Left(), 5);
    EXPECT_EQ(child->Top(), 5);
    EXPECT_EQ(farChild->Left(), 60);
    EXPECT_EQ(farChild->Top(), 12);

    // Neither aligning again nor growing from 120 x 40 to 140 x 44 may add the margin a second
    // time.
    f.Container->Realign();
    f.Container->SetBounds(10, 10, 140, 44);
    EXPECT_EQ(child->Left(), 5);
    EXPECT_EQ(child->Top(), 5);
    // A child moved into the margin goes back onto it.
    child->SetBounds(1, 30, 30, 20);
    EXPECT_EQ(child->Left(), 5);
    // Each axis is corrected by itself: left 1 becomes 5, but top 30 is kept, although 30 + 20 =
    // 50 runs past the container's height of 44.
    EXPECT_EQ(child->Top(), 30);

    // Aligned children share the client area inside the margins.
    auto* client = new TPanel(f.Form);
    client->SetParent(f.Container);
    client->SetAlign(alTop);
    EXPECT_EQ(client->Left(), 5);
    EXPECT_EQ(client->Top(), 5);
    // The margin is taken off both sides: 140 - 2 * 5 = 130.
    EXPECT_EQ(client->Width(), 140 - 10);
}

TEST(ToolBarContainer, NoLineColourDrawsOnlyTheParentBehind)
{
    Fixture f;
    f.Container->SetParentStyler(false);
    f.Container->SetLineColor(clNone);
    // The caption is set to show that clNone suppresses it as well as the frame lines.
    f.Container->SetCaption(QStringLiteral("Group"));
    // The assertion in the loop leaves the test at the first wrong pixel, which avoids up to 4800
    // reports for one fault in a 120 x 40 picture.
    const QImage face = f.Shown();
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            ASSERT_EQ(face.pixel(x, y), RgbOf(FormColour)) << x << ", " << y;
}

TEST(ToolBarContainer, FrameLinesAndTheirEtching)
{
    Fixture f;
    f.Container->SetParentStyler(false);
    f.Container->SetLineColor(clRed);
    const QImage face = f.Shown();
    // Top line at y = 4 from 0 to R - m (118, exclusive), left line at x = 0, bottom at
    // y = 38, right at x = 118; white highlights one pixel inside and below.
    EXPECT_EQ(face.pixel(0, 4), RgbOf(clRed));
    // x = 117 is the last pixel of the top line, since its end at 118 is exclusive.
    EXPECT_EQ(face.pixel(117, 4), RgbOf(clRed));
    EXPECT_EQ(face.pixel(0, 37), RgbOf(clRed));
    EXPECT_EQ(face.pixel(60, 38), RgbOf(clRed));
    EXPECT_EQ(face.pixel(118, 20), RgbOf(clRed));
    EXPECT_EQ(face.pixel(60, 5), RgbOf(clWhite));
    EXPECT_EQ(face.pixel(1, 20), RgbOf(clWhite));
    // Row 39 and column 119 are the last of the 120 x 40 container. The red lines stop one pixel
    // short of them, at 38 and 118, to leave room for this outer highlight.
    EXPECT_EQ(face.pixel(60, 39), RgbOf(clWhite));
    EXPECT_EQ(face.pixel(119, 20), RgbOf(clWhite));
    // Neither the inside of the frame nor the strip above the line at y = 4 is filled.
    EXPECT_EQ(face.pixel(60, 20), RgbOf(FormColour));
    EXPECT_EQ(face.pixel(60, 2), RgbOf(FormColour));

    // Without etching, the pixels that held a highlight show the form again.
    f.Container->SetLine3D(false);
    const QImage flat = f.Shown();
    EXPECT_EQ(flat.pixel(60, 5), RgbOf(FormColour));
    EXPECT_EQ(flat.pixel(119, 20), RgbOf(FormColour));
}

TEST(ToolBarContainer, CaptionBreaksTheTopLineFromTenToItsEndPlusOne)
{
    Fixture f;
    f.Container->SetParentStyler(false);
    f.Container->SetLineColor(clRed);
    f.Container->SetLine3D(false);
    f.Container->SetCaption(QStringLiteral("Group"));
    const QImage face = f.Shown();
    // The caption is measured with the container's own font on a scratch bitmap that is never
    // drawn on, so the expected gap follows whatever font the machine supplies.
    TBitmap bitmap;
    bitmap.SetSize(1, 1);
    bitmap.Canvas()->Font()->Assign(f.Container->Font());
    const int w = bitmap.Canvas()->TextWidth(QStringLiteral("Group"));
    ASSERT_GT(w, 10);
    // With a caption 30 pixels wide, for example, the line is red from 0 to 8, broken from 9 to 40
    // and red again from 41 to 117.
    for (int x = 0; x <= 8; ++x)
        EXPECT_EQ(face.pixel(x, 4), RgbOf(clRed)) << x;
    // Only red is ruled out in the gap, because strokes of the caption may cross this row in
    // another colour.
    for (int x = 9; x <= 10 + w; ++x)
        EXPECT_NE(face.pixel(x, 4), RgbOf(clRed)) << x;
    for (int x = 11 + w; x < 118; ++x)
        EXPECT_EQ(face.pixel(x, 4), RgbOf(clRed)) << x;
    // The caption is written in black from x = 10.
    bool black = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 10; x < 10 + w; ++x)
            black = black || qGray(face.pixel(x, y)) < 60;
    // The limit of 60 allows for smoothed text edges and still tells text from the rest: pure red
    // has a qGray of 87, and the form's colour is lighter than that.
    EXPECT_TRUE(black);
}

TEST(ToolBarContainer, ToolBarStylerGivesTheLineColourAndTheToolBarShowsBehind)
{
    TForm* form = new TForm(nullptr);
    form->SetBounds(0, 0, 300, 80);
    auto* toolBar = new TVodToolBar(form);
    toolBar->SetParent(form);
    // Automatic sizing and the width limit are switched off first, otherwise the toolbar could
    // override the 260 x 40 set next. It sits at (0, 0) on the form, so a position on the toolbar
    // is also a pixel position in the grabbed picture.
    toolBar->SetAutoSize(false);
    toolBar->Constraints()->SetMaxWidth(0);
    toolBar->SetBounds(0, 0, 260, 40);
    TCustomVodToolBarStyler* styler = toolBar->CurrentToolBarStyler();
    styler->Color()->SetColor(0x00FF00);
    styler->Color()->SetColorTo(0xFF0000);
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // This reference picture has to be taken before the container exists, as the later one is
    // compared with it pixel by pixel.
    const QImage bare = form->grab().toImage();

    auto* container = new TVodToolBarContainer(form);
    container->SetParent(toolBar);
    container->SetBounds(60, 4, 120, 32);
    container->SetVodToolBar(toolBar);
    styler->ContainerAppearance()->SetLineColor(clRed);
    styler->ContainerAppearance()->SetLine3D(false);
    const QImage shown = form->grab().toImage();
    // The toolbar placed the container as one of its items; its left frame line lies on its
    // left edge.
    const int left = container->Left(), middle = container->Top() + container->Height() / 2;
    // The toolbar's gradient shows through the container.
    for (int x : {left + 2, left + 40, left + 90})
        EXPECT_EQ(shown.pixel(x, middle), bare.pixel(x, middle)) << x;
    // The frame is in the styler's container line colour.
    EXPECT_EQ(shown.pixel(left, middle), RgbOf(clRed));

    // With ParentStyler off the container's own blue replaces the styler's red, though the
    // container still belongs to the toolbar.
    container->SetParentStyler(false);
    container->SetLineColor(clBlue);
    EXPECT_EQ(form->grab().toImage().pixel(left, middle), RgbOf(clBlue));
    Free(form);
}

TEST(ToolBarContainer, HandsItsToolBarToTheItemsInside)
{
    TForm* form = new TForm(nullptr);
    auto* toolBar = new TVodToolBar(form);
    toolBar->SetParent(form);
    auto* container = new TVodToolBarContainer(form);
    container->SetParent(toolBar);
    auto* button = new TVodToolBarButton(form);
    button->SetParent(container);
    // The button is already inside at this point, so the setter has to pass the toolbar on to
    // existing children.
    container->SetVodToolBar(toolBar);
    EXPECT_EQ(button->VodToolBar(), toolBar);
    // Stored only: the item does not join the toolbar's own list.
    EXPECT_EQ(toolBar->IndexOfToolBarControl(button), -1);
    container->SetVodToolBar(nullptr);
    EXPECT_EQ(button->VodToolBar(), nullptr);

    // A freed toolbar leaves no toolbar behind.
    container->SetParent(form);
    // The container was moved to the form first, so that freeing the toolbar does not free it as a
    // child and its reference can still be read.
    container->SetVodToolBar(toolBar);
    Free(toolBar);
    EXPECT_EQ(container->VodToolBar(), nullptr);
    Free(form);
}

TEST(ToolBarContainer, ApplyStylerGivesGlowButtonsTheStylersAppearance)
{
    TForm* form = new TForm(nullptr);
    auto* toolBar = new TVodToolBar(form);
    toolBar->SetParent(form);
    auto* container = new TVodToolBarContainer(form);
    container->SetParent(toolBar);
    auto* glow = new TVodGlowButton(form);
    glow->SetParent(container);
    container->SetVodToolBar(toolBar);
    toolBar->CurrentToolBarStyler()->GlowButtonAppearance()->SetColor(0x123456);
    // The colour was changed after the toolbar was handed over, so the button must match once the
    // styler has been applied again.
    container->ApplyStyler();
    EXPECT_EQ(glow->Appearance()->Color(), 0x123456);
    Free(form);
}

// With a styler that has a style, a glow button takes the styler's appearance and then the
// style, as any other styled child does.
TEST(ToolBarContainer, ApplyStylerAlsoGivesGlowButtonsTheStylersStyle)
{
    TForm* form = new TForm(nullptr);
    auto* styler = new TVodToolBarOfficeStyler(form);
    styler->SetStyle(VodToolBarStylers::bsOffice2007Luna);
    auto* toolBar = new TVodToolBar(form);
    toolBar->SetParent(form);
    toolBar->SetToolBarStyler(styler);
    auto* container = new TVodToolBarContainer(form);
    container->SetParent(toolBar);
    auto* glow = new TVodGlowButton(form);
    glow->SetParent(container);
    container->SetVodToolBar(toolBar);
    container->ApplyStyler();
    EXPECT_EQ(glow->UIStyle(), tsOffice2007Luna);
    // The colours must still equal the styler's after the style has been set, so setting the style
    // may not leave other colours behind.
    EXPECT_EQ(glow->Appearance()->Color(), styler->GlowButtonAppearance()->Color());
    EXPECT_EQ(glow->Appearance()->ColorHot(), styler->GlowButtonAppearance()->ColorHot());
    Free(form);
}

TEST(ToolBarContainer, ReadFromAFormItTakesItsToolBarParentAndTheStylersLook)
{
    TForm* form = new TForm(nullptr);
    auto* toolBar = new TVodToolBar(form);
    toolBar->SetParent(form);
    toolBar->CurrentToolBarStyler()->GlowButtonAppearance()->SetColorTo(0x654321);
    auto* container = new TVodToolBarContainer(form);
    // Loading begins before the parent is set, which holds back the binding to the toolbar:
    // VodToolBar stays null until Loaded runs.
    container->BeginLoading();
    container->SetParent(toolBar);
    // Its published properties as a form resource sets them.
    SetPropValue(container, QStringLiteral("Margins"), 3);
    SetPropValue(container, QStringLiteral("LineColor"), int(clRed));
    SetPropValue(container, QStringLiteral("Line3D"), false);
    SetPropValue(container, QStringLiteral("Caption"), QStringLiteral("Port"));
    auto* glow = new TVodGlowButton(form);
    glow->SetParent(container);
    EXPECT_EQ(container->VodToolBar(), nullptr);
    // Loaded finds the toolbar through the parent and also styles the glow button, which was added
    // while loading.
    container->Loaded();
    EXPECT_EQ(container->VodToolBar(), toolBar);
    EXPECT_EQ(glow->Appearance()->ColorTo(), 0x654321);
    EXPECT_EQ(container->Margins(), 3);
    // ParentStyler is still on, yet the loaded red is kept as the container's own value and not
    // overwritten with the styler's line colour.
    EXPECT_EQ(container->LineColor(), clRed);
    EXPECT_FALSE(container->Line3D());
    EXPECT_EQ(container->Caption(), QStringLiteral("Port"));
    EXPECT_TRUE(container->ParentStyler());
    Free(form);
}

} // namespace
