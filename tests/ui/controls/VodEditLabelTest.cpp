// The masked edit's attached label: its placement at every position and resolution, how it
// follows the edit (visibility, enabled state, focus, alignment) and its accelerator.
#include "platform/gui/Forms.h"
#include "ui/base/VodStyleIF.h"
#include "ui/controls/VodEdit.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The edit sits well inside the form, so a label fits on any side of it. The form is not shown
// here; a test that needs focus shows it itself.
struct LabelFixture {
    LabelFixture()
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 400, 200);
        Edit = new TVodMaskEdit(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(150, 80, 120, 24);
    }
    ~LabelFixture() { Free(Form); }
    TForm* Form;
    TVodMaskEdit* Edit;
};

} // namespace

TEST(VodMaskEditLabel, NoLabelUntilACaptionIsSet)
{
    LabelFixture fixture;
    EXPECT_EQ(fixture.Edit->EditLabel(), nullptr);
    EXPECT_EQ(fixture.Edit->LabelCaption(), "");
    EXPECT_EQ(fixture.Edit->LabelMargin(), 4);
    EXPECT_EQ(fixture.Edit->LabelPosition(), lpLeftTop);
    EXPECT_EQ(fixture.Edit->LabelFont()->Height(), -11);
    fixture.Edit->SetLabelCaption("&Value");
    TLabel* label = fixture.Edit->EditLabel();
    ASSERT_NE(label, nullptr);
    // The label lies outside the edit's bounds, so its parent is the edit's parent, while the edit
    // itself is the owner.
    EXPECT_EQ(label->Parent(), fixture.Form);
    EXPECT_EQ(label->FocusControl(), fixture.Edit);
    EXPECT_EQ(label->Owner(), fixture.Edit);
    EXPECT_EQ(fixture.Edit->LabelCaption(), "&Value");
}

// Expected places are worked out from the edit's box and the label's measured size. With the edit
// at 150, 80 and 120 by 24, lpRightTop gives left 150 + 120 + 4 = 274, and lpBottomLeft gives top
// 80 + 24 + 4 = 108.
TEST(VodMaskEditLabel, PlacedAtEachPosition)
{
    LabelFixture fixture;
    TVodMaskEdit* edit = fixture.Edit;
    edit->SetLabelCaption("Value");
    TLabel* label = edit->EditLabel();
    TCanvas* canvas = label->Canvas();
    // The canvas has to carry the label's font before measuring, or the width would belong to some
    // other font.
    canvas->SetFont(label->Font());
    const int w = canvas->TextWidth("Value");
    const int m = 4;
    const int L = 150, T = 80, W = 120, H = 24;
    const int lw = label->Width();
    const int lh = label->Height();
    // The table uses both the measured text width and the label's own width, so they must agree
    // before any position is compared.
    ASSERT_EQ(lw, w);
    const struct {
        TLabelPosition Position;
        int Left;
        int Top;
    } cases[] = {
        {lpLeftTop, L - w - m, T},
        {lpLeftCenter, L - w - m, T + (H - lh) / 2},
        {lpLeftBottom, L - w - m, T + H - lh},
        {lpTopLeft, L, T - lh - m},
        {lpBottomLeft, L, T + H + m},
        {lpLeftTopLeft, L - m, T},
        {lpLeftCenterLeft, L - m, T + (H - lh) / 2},
        {lpLeftBottomLeft, L - m, T + H - lh},
        {lpTopCenter, L + (W - lw) / 2, T - lh - m},
        {lpBottomCenter, L + (W - lw) / 2, T + H + m},
        {lpRightTop, L + W + m, T},
        {lpRightCenter, L + W + m, T + (H - lh) / 2},
        {lpRighBottom, L + W + m, T + H - lh},
        {lpTopRight, L + W - lw, T - lh - m},
        {lpBottomRight, L + W - lw, T + H + m},
    };
    for (const auto& test : cases) {
        edit->SetLabelPosition(test.Position);
        EXPECT_EQ(label->Left(), test.Left) << int(test.Position);
        EXPECT_EQ(label->Top(), test.Top) << int(test.Position);
    }

    // The label moves with the edit, and the margin counts.
    edit->SetLabelPosition(lpLeftTop);
    edit->SetLabelMargin(10);
    edit->SetLeft(200);
    // The label's right edge stays one margin away from the edit: 200 - 10 = 190.
    EXPECT_EQ(label->Left() + label->Width(), 200 - 10);
    EXPECT_EQ(label->Top(), T);
}

TEST(VodMaskEditLabel, MarginAndLabelFontFollowTheFormsResolution)
{
    const float scale144 = TextScaleAtPPI(144);
    // Guards the cases below: with a factor near 1 the scaled and unscaled results could round to
    // the same number and prove nothing.
    ASSERT_GT(scale144, 1.2f);
    // A label font of the edit's own scales; with ParentFont only the margin does.
    const struct {
        int PixelsPerInch;
        bool ParentFont;
        float Factor;
        float FontFactor;
    } cases[] = {{96, false, 1, 1}, {144, false, scale144, scale144}, {144, true, scale144, 1}};
    for (const auto& test : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 dpi, parent font %2").arg(test.PixelsPerInch).arg(test.ParentFont).toStdString());
        LabelFixture fixture;
        // A form's font carries the pixels per inch of the screen the form is scaled to.
        fixture.Form->Font()->SetPixelsPerInch(test.PixelsPerInch);
        TVodMaskEdit* edit = fixture.Edit;
        // Set before the caption creates the label, so the label's first font height already
        // reflects the choice.
        edit->SetParentFont(test.ParentFont);
        EXPECT_FLOAT_EQ(edit->EditScaleFactor(), test.Factor);
        edit->SetLabelCaption("Value");
        TLabel* label = edit->EditLabel();
        // Rounding is to the nearest integer, with halves going to the even one by default. A
        // factor of 1.5 would turn -11 into -16.5 and then -16, and a margin of 4 into 6.
        const int fontHeight = int(std::nearbyint(test.FontFactor * -11));
        EXPECT_EQ(edit->LabelFont()->Height(), fontHeight);
        EXPECT_EQ(label->Font()->Height(), fontHeight);
        TCanvas* canvas = label->Canvas();
        canvas->SetFont(label->Font());
        ASSERT_EQ(label->Width(), canvas->TextWidth("Value"));

        const int m = int(std::nearbyint(test.Factor * 4));
        EXPECT_EQ(label->Left() + label->Width(), 150 - m);
        edit->SetLabelPosition(lpTopLeft);
        EXPECT_EQ(label->Top(), 80 - label->Height() - m);

        // A later LabelFont height is the new unscaled one: a new parent scales it.
        edit->LabelFont()->SetHeight(-20);
        EXPECT_EQ(label->Font()->Height(), -20);
        // Setting the same form as parent again is enough to apply the scale. A factor of 1.5
        // would take -20 to -30, whereas a font factor of 1 leaves it at -20.
        edit->SetParent(fixture.Form);
        EXPECT_EQ(label->Font()->Height(), int(std::nearbyint(test.FontFactor * -20)));
    }
}

TEST(VodMaskEditLabel, FollowsVisibleAndEnabledUnlessAlwaysEnabled)
{
    LabelFixture fixture;
    TVodMaskEdit* edit = fixture.Edit;
    edit->SetLabelCaption("Value");
    TLabel* label = edit->EditLabel();
    edit->SetVisible(false);
    EXPECT_FALSE(label->Visible());
    edit->SetVisible(true);
    EXPECT_TRUE(label->Visible());
    edit->SetEnabled(false);
    EXPECT_FALSE(label->Enabled());
    edit->SetEnabled(true);
    EXPECT_TRUE(label->Enabled());
    // Turned on while the edit is enabled, so the disabling that follows is what the label has to
    // ignore.
    edit->SetLabelAlwaysEnabled(true);
    edit->SetEnabled(false);
    EXPECT_TRUE(label->Enabled());
}

// The label takes the left end of the aligned strip and the edit gives up that width plus the
// margin of 4. A label 30 pixels wide would put the edit's left at 34 and make it 34 narrower than
// the client area.
TEST(VodMaskEditLabel, AlignedEditLeavesRoomForItsLabel)
{
    LabelFixture fixture;
    TVodMaskEdit* edit = fixture.Edit;
    edit->SetLabelCaption("Value");
    const int labelWidth = edit->EditLabel()->Width();
    edit->SetAlign(alTop);
    EXPECT_EQ(edit->Left(), 4 + labelWidth);
    EXPECT_EQ(edit->Width(), fixture.Form->ClientWidth() - 4 - labelWidth);
    EXPECT_EQ(edit->EditLabel()->Left(), 0);
}

TEST(VodMaskEditLabel, AcceleratorFocusesTheEditAndFocusLabelTurnsBold)
{
    LabelFixture fixture;
    TVodMaskEdit* edit = fixture.Edit;
    edit->SetLabelCaption("&Value");
    edit->SetFocusLabel(true);
    auto* other = new TVodMaskEdit(fixture.Form);
    other->SetParent(fixture.Form);
    other->SetBounds(150, 150, 120, 24);
    fixture.Form->Show();
    // Focus and keyboard shortcuts depend on an active window, so the form is activated and waited
    // for before any key is sent.
    QApplication::setActiveWindow(fixture.Form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.Form));
    other->SetFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->Focused(); }, 2000));
    // The key goes to the other edit, so focus can reach the labelled one only through the
    // accelerator in its caption.
    QTest::keyClick(other, Qt::Key_V, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->Focused(); }, 2000));
    EXPECT_TRUE(HasFontStyle(edit->EditLabel()->Font()->Style(), fsBold));
    other->SetFocus();
    // Focus may change only once events are processed, hence the wait before checking that the
    // bold style is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->Focused(); }, 2000));
    EXPECT_FALSE(HasFontStyle(edit->EditLabel()->Font()->Style(), fsBold));
}

TEST(VodMaskEditLabel, EditLabelAlwaysEnableKeepsItEnabled)
{
    TCustomVodEditLabel label(nullptr);
    label.SetEnabled(false);
    EXPECT_FALSE(label.Enabled());
    label.SetAlwaysEnable(true);
    // The label is already disabled from the first step, so this call must leave it enabled rather
    // than merely be ignored.
    label.SetEnabled(false);
    EXPECT_TRUE(label.Enabled());
}

TEST(VodMaskEditLabel, FreedLabelIsForgotten)
{
    LabelFixture fixture;
    fixture.Edit->SetLabelCaption("Value");
    // Freeing the label directly must also clear the edit's pointer to it. Otherwise the next
    // caption would go to a destroyed object instead of creating a new label.
    Free(fixture.Edit->EditLabel());
    EXPECT_EQ(fixture.Edit->EditLabel(), nullptr);
    fixture.Edit->SetLabelCaption("Again");
    ASSERT_NE(fixture.Edit->EditLabel(), nullptr);
    EXPECT_EQ(fixture.Edit->LabelCaption(), "Again");
}
