// The hint service: the pause before a hint, the short hint text, CM_HINTSHOW's say over
// text, window class and data, and what hides a hint. Timers are fired directly.
#include "platform/gui/Forms.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class HintedControl : public TCustomControl {
public:
    explicit HintedControl(TComponent* owner) : TCustomControl(owner) {}
    std::function<void(THintInfo&, TMessage&)> OnHintShow;
    int HintShows = 0;
    // The base class handles the message first, so the test's callback has the last word on the
    // hint data and the result. LParam points to the sender's THintInfo, which is why the
    // callback's changes reach the service.
    void CMHintShow(TMessage& message) override
    {
        ++HintShows;
        TCustomControl::CMHintShow(message);
        if (OnHintShow)
            OnHintShow(*reinterpret_cast<THintInfo*>(message.LParam), message);
    }
};

// A rich hint window: it records what it was given.
class RichHintWindow : public THintWindow {
public:
    RichHintWindow() : THintWindow(nullptr) { ++Made; }
    // Static because the service creates the window through a factory, so a test has no instance
    // to ask beforehand. The count lasts between tests and is reset before use.
    static inline int Made = 0;
    static inline void* LastData = nullptr;
    // Ignores the text and gives a fixed size, so a width of 100 proves that this rectangle was
    // used.
    TRect CalcHintRect(int, const QString&, void* data) override
    {
        LastData = data;
        return Rect(0, 0, 100, 40);
    }
};

// Delivers the move straight to the widget without the real cursor. sendEvent returns after the
// event is handled, so the hint state can be checked at once.
void MoveMouse(QWidget* widget, QPoint pos)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), widget->mapToGlobal(QPointF(pos)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

struct Fixture {
    Fixture()
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 300, 200);
        First = Add("First", 10, 10);
        Second = Add("Second", 100, 10);
        Form->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
    }
    ~Fixture()
    {
        // The service outlives the fixture, so it has to let go of the controls before the form
        // frees them.
        HintService->CancelHint();
        Free(Form);
    }
    HintedControl* Add(const QString& name, int left, int top)
    {
        auto* control = new HintedControl(Form);
        control->SetName(name);
        control->SetParent(Form);
        control->SetBounds(left, top, 60, 30);
        control->SetShowHint(true);
        return control;
    }
    TForm* Form;
    HintedControl* First;
    HintedControl* Second;
};

TEST(Hints, AHintShowsItsShortTextAfterThePause)
{
    Fixture fixture;
    fixture.First->SetHint("Scan|Scan the I2C bus");
    EXPECT_EQ(GetLongHint(fixture.First->Hint()), QStringLiteral("Scan the I2C bus"));
    MoveMouse(fixture.First, QPoint(5, 5));
    EXPECT_EQ(HintService->HintControl(), fixture.First);
    ASSERT_TRUE(HintService->HintTimerActive());
    // The full pause, as no hint was showing before; compare the 50 further down.
    EXPECT_EQ(HintService->HintTimerInterval(), 500);
    EXPECT_FALSE(HintService->HintShowing());

    HintService->FireHintTimerForTest();
    ASSERT_TRUE(HintService->HintShowing());
    THintWindow* window = HintService->HintWindow();
    EXPECT_EQ(window->Caption(), QStringLiteral("Scan"));
    const TPoint cursor = fixture.First->ClientToScreen({5, 5});
    EXPECT_EQ(window->Left(), cursor.X);
    EXPECT_GT(window->Top(), cursor.Y); // below the cursor
    EXPECT_GT(window->Width(), 6);
    // Painted in the hint colour inside a frame.
    const QImage face = window->grab().toImage();
    // Sampled one row above the bottom edge, inside the frame and below the text, so that no
    // letter covers the background.
    EXPECT_EQ(face.pixel(window->Width() / 2, window->Height() - 2), qRgb(255, 255, 225));
    EXPECT_EQ(face.pixel(0, 0), qRgb(100, 100, 100));

    // Moving on to another hinted control while it shows takes the short pause.
    fixture.Second->SetHint("Write");
    MoveMouse(fixture.Second, QPoint(5, 5));
    EXPECT_FALSE(HintService->HintShowing());
    ASSERT_TRUE(HintService->HintTimerActive());
    EXPECT_EQ(HintService->HintTimerInterval(), 50);

    // A press cancels it.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), fixture.Second->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(fixture.Second, &press);
    EXPECT_FALSE(HintService->HintTimerActive());
    EXPECT_EQ(HintService->HintControl(), nullptr);
}

TEST(Hints, ControlsWithoutShowHintUseTheirParentsAndLeavingCancels)
{
    Fixture fixture;
    // Switched off on the control itself, so having a hint text is not enough to start the timer.
    fixture.First->SetShowHint(false);
    fixture.First->SetHint("ignored");
    MoveMouse(fixture.First, QPoint(5, 5));
    EXPECT_EQ(HintService->HintControl(), nullptr);

    // ParentShowHint: the child follows its parent's ShowHint and shows its parent's text.
    auto* panel = fixture.Add("Panel", 10, 60);
    panel->SetHint("Settings");
    // Made by hand because Add() calls SetShowHint(true), and this control has to take the setting
    // from its parent.
    auto* inner = new HintedControl(fixture.Form);
    inner->SetParent(panel);
    inner->SetBounds(0, 0, 10, 10);
    EXPECT_TRUE(inner->ShowHint());
    MoveMouse(inner, QPoint(2, 2));
    // The control under the mouse stays the hint control even though the text comes from the
    // panel.
    EXPECT_EQ(HintService->HintControl(), inner);
    HintService->FireHintTimerForTest();
    ASSERT_TRUE(HintService->HintShowing());
    EXPECT_EQ(HintService->HintWindow()->Caption(), QStringLiteral("Settings"));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(inner, &leave);
    EXPECT_FALSE(HintService->HintShowing());
    EXPECT_EQ(HintService->HintControl(), nullptr);
}

TEST(Hints, CmHintShowDecidesTextWindowAndData)
{
    Fixture fixture;
    fixture.First->SetHint("Plain");
    int data = 42;
    fixture.First->OnHintShow = [&](THintInfo& info, TMessage&) {
        EXPECT_EQ(info.HintControl, fixture.First);
        EXPECT_EQ(info.HintStr, QStringLiteral("Plain"));
        // The position is relative to the control: the same 5, 5 the mouse is moved to below, not
        // a screen position.
        EXPECT_EQ(info.CursorPos, Point(5, 5));
        info.HintStr = "Rich";
        info.HintWindowClass = [] { return new RichHintWindow; };
        // Only the address is passed along, so data has to live as long as the hint may use it.
        info.HintData = &data;
    };
    RichHintWindow::Made = 0;
    MoveMouse(fixture.First, QPoint(5, 5));
    HintService->FireHintTimerForTest();
    ASSERT_TRUE(HintService->HintShowing());
    EXPECT_EQ(RichHintWindow::Made, 1);
    EXPECT_NE(dynamic_cast<RichHintWindow*>(HintService->HintWindow()), nullptr);
    EXPECT_EQ(RichHintWindow::LastData, &data);
    EXPECT_EQ(HintService->HintWindow()->Caption(), QStringLiteral("Rich"));
    EXPECT_EQ(HintService->HintWindow()->Width(), 100);

    // Result 1 keeps the hint away.
    HintService->CancelHint();
    fixture.Second->SetHint("Never");
    fixture.Second->OnHintShow = [](THintInfo&, TMessage& message) { message.Result = 1; };
    MoveMouse(fixture.Second, QPoint(5, 5));
    HintService->FireHintTimerForTest();
    // Proves that the control was asked, so the missing hint is due to the result and not to a
    // timer that did nothing.
    EXPECT_EQ(fixture.Second->HintShows, 1);
    EXPECT_FALSE(HintService->HintShowing());
}

TEST(Screen, FontsDpiAndDesktop)
{
    const QStringList fonts = Screen->Fonts();
    EXPECT_TRUE(fonts.contains("Tahoma"));
    EXPECT_TRUE(fonts.contains("DejaVu Sans"));
    EXPECT_EQ(Screen->PixelsPerInch(), 96);
    EXPECT_GT(Screen->DesktopWidth(), 0);
    EXPECT_GT(Screen->DesktopHeight(), 0);
    // By the Windows convention a negative height measures the characters without the internal
    // leading; at 96 pixels per inch, 12 pixels are 12 * 72 / 96 = 9 points.
    EXPECT_EQ(Screen->MenuFont()->Height(), -12);
    EXPECT_EQ(Screen->HintFont()->Color(), clInfoText);
}

} // namespace
