// The glow button: colour arithmetic and appearance defaults, the drop-down split, repeat
// clicks, the glow fade, group and check rules, the face's pixels and key tips.
#include "platform/core/Timer.h"
#include "platform/gui/Forms.h"
#include "ui/controls/VodGlowButton.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

class FakeMenu : public IVodDropDownMenu {
public:
    TComponent* Component() override { return nullptr; }
    TPopupAlignment Alignment() const override { return paLeft; }
    void SetPopupComponent(TComponent* component) override { PopupComponent = component; }
    void Popup(int X, int Y) override { Calls.push_back({X, Y}); }
    TComponent* PopupComponent = nullptr;
    std::vector<TPoint> Calls;
};

class CountingButton : public TVodGlowButton {
public:
    explicit CountingButton(TComponent* owner) : TVodGlowButton(owner) {}
    int Paints = 0;
    void Paint() override { ++Paints; TVodGlowButton::Paint(); }
};

constexpr TColor ParentColour = 0x336699;

struct Fixture {
    Fixture()
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 220, 80);
        Form->SetColor(ParentColour);
        Button = new CountingButton(Form);
        Button->SetParent(Form);
        Button->SetBounds(10, 10, 148, 32);
        Form->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
    }
    ~Fixture() { Free(Form); }
    QImage Shown() const { return Form->grab().toImage().copy(10, 10, 148, 32); }
    TForm* Form;
    CountingButton* Button;
};

} // namespace

TEST(GlowButtonColors, BlendAndDarken)
{
    EXPECT_EQ(BlendColor(0x123456, clNone, 50), 0x123456);
    EXPECT_EQ(BlendColor(clNone, 0x654321, 50), 0x654321);
    EXPECT_EQ(BlendColor(0x123456, clNone, 100), 0x123456);
    // 50 % of 0x00 and 0xFF: 127.5 rounds to even 128.
    EXPECT_EQ(BlendColor(0x000000, 0xFFFFFF, 50), 0x808080);
    EXPECT_EQ(DarkenColor(0xF5F0E1, -10, -10, 0), 0xF5D8CA);
}

TEST(GlowButtonAppearance, NewInstanceHasComputedDefaults)
{
    TGlowButtonAppearance a;
    EXPECT_EQ(a.ColorDown(), 0xF5D8CA);
    EXPECT_EQ(a.ColorDisabled(), 0xF2F2F2);
    EXPECT_EQ(a.ColorMirrorDisabled(), 0xB6B6B6);
    EXPECT_EQ(a.BorderColorFocused(), 0xE4AD89);
    TGlowButtonAppearance b;
    b.SetBorderColorFocused(0x123456);
    b.Assign(&a);
    EXPECT_EQ(b.BorderColorFocused(), 0x123456);
}

TEST(GlowButton, SplitDropDownOpensMenuOrClicks)
{
    Fixture f;
    FakeMenu menu;
    int clicks = 0;
    f.Button->SetDropDownButton(true);
    f.Button->SetDropDownMenu(&menu);
    f.Button->OnClick = [&](TObject*) { ++clicks; };
    QTest::mouseClick(f.Button, Qt::LeftButton, {}, QPoint(135, 16));
    ASSERT_EQ(menu.Calls.size(), 1u);
    const TPoint expected = f.Form->ClientToScreen({10, 42});
    EXPECT_EQ(menu.Calls[0].X, expected.X);
    EXPECT_EQ(menu.Calls[0].Y, expected.Y);
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(f.Button, Qt::LeftButton, {}, QPoint(134, 16));
    EXPECT_EQ(menu.Calls.size(), 1u);
    EXPECT_EQ(clicks, 1);
}

TEST(GlowButton, RepeatClickWithDefaults)
{
    Fixture f;
    int clicks = 0;
    f.Button->SetRepeatClick(true);
    f.Button->OnClick = [&](TObject*) { ++clicks; };
    QTest::mousePress(f.Button, Qt::LeftButton, {}, QPoint(40, 16));
    ASSERT_NE(f.Button->RepeatTimer(), nullptr);
    EXPECT_EQ(f.Button->RepeatTimer()->Interval(), 400u);
    // 400 ms, then every 100 ms up to 1000 ms: 7 ticks.
    for (int t = 400; t <= 1000; t += 100) {
        f.Button->RepeatTimer()->Timer();
        EXPECT_EQ(f.Button->RepeatTimer()->Interval(), 100u);
    }
    QTest::mouseRelease(f.Button, Qt::LeftButton, {}, QPoint(40, 16));
    EXPECT_EQ(clicks, 8);
}

TEST(GlowButton, FullHoverFadeTakesSixTicksAndFiveRepaints)
{
    Fixture f;
    f.Button->Perform(CM_MOUSEENTER, 0, 0);
    ASSERT_NE(f.Button->GlowTimer(), nullptr);
    const int before = f.Button->Paints;
    int ticks = 0;
    while (f.Button->GlowTimer() && ticks < 10) {
        f.Button->GlowTimer()->Timer();
        ++ticks;
    }
    EXPECT_EQ(ticks, 6);
    EXPECT_EQ(f.Button->Paints - before, 5);
    EXPECT_EQ(f.Button->StepHover(), 100);
}

TEST(GlowButton, DownRules)
{
    Fixture f;
    f.Button->SetDown(true);
    EXPECT_FALSE(f.Button->Down());
    f.Button->SetGroupIndex(1);
    f.Button->SetDown(true);
    EXPECT_TRUE(f.Button->Down());
    f.Button->SetDown(false); // AllowAllUp False keeps it down
    EXPECT_TRUE(f.Button->Down());
}

TEST(GlowButton, GroupButtonStaysLookingDownAfterSpace)
{
    Fixture f;
    f.Button->SetTabStop(true);
    f.Button->SetGroupIndex(1);
    f.Button->SetDown(true);
    f.Button->SetFocus();
    QTest::keyClick(f.Button, Qt::Key_Space);
    EXPECT_TRUE(f.Button->Down());
    EXPECT_EQ(f.Button->State(), absExclusive);
}

TEST(GlowButton, DefaultFacePixels)
{
    Fixture f;
    f.Button->Repaint();
    QImage img = f.Shown();
    EXPECT_EQ(QColor(img.pixel(74, 8)), QColor(255, 255, 255));
    const QColor top(img.pixel(74, 16)), bottom(img.pixel(74, 30));
    EXPECT_GE(top.red(), 0xF0);
    EXPECT_NEAR(bottom.red(), 0xC0, 12);
    EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(0x99, 0x66, 0x33));
    f.Button->SetRounded(false);
    f.Button->Repaint();
    img = f.Shown();
    EXPECT_NE(QColor(img.pixel(0, 0)), QColor(0x99, 0x66, 0x33));
}

TEST(GlowButton, KeyTipWidthAndColours)
{
    Fixture f;
    f.Button->SetShortCutHint("U");
    f.Button->ShowShortCutHint();
    TShortCutHintWindow* tip = f.Button->ShortCutHintWindow();
    ASSERT_NE(tip, nullptr);
    EXPECT_GE(tip->Width(), tip->Canvas()->TextWidth("O") + 8);
    EXPECT_EQ(tip->Color(), 0xFFFFFF);
    EXPECT_EQ(tip->ColorTo(), f.Button->Appearance()->Color());
    f.Button->Appearance()->SetColor(0x00FF00);
    EXPECT_EQ(tip->ColorTo(), 0x00FF00);
}
