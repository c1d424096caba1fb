// The ribbon's small buttons: the glow menu button's defaults, the page scroll button's
// auto-repeat and faces, the Vista button's idle face rule and glyphs.
#include "ui/toolbar/ToolBarTestSupport.h"

#include "platform/core/Properties.h"
#include "platform/core/Timer.h"
#include "support/ColourProbes.h"
#include "ui/ribbon/VodRibbonButtons.h"
#include "ui/toolbar/VodToolBarDraw.h"

#include <string>

namespace {

// White is both the form's colour and the value the pixel probes treat as background, mostly with
// tolerance 0. The face colours given to PaintStates must therefore differ from it, or a painted
// face would pass for an unpainted one.
constexpr TColor ParentColour = clWhite;

// Pins the DPI variables the buttons read, restoring them afterwards.
struct DpiScope {
    // The initialiser list saves both globals before the body overwrites them. Tests declare a
    // DpiScope ahead of their ButtonForm, so the form is destroyed first, while the pinned values
    // still hold.
    DpiScope(int screenPPI = 96, float scale = 1.0f)
        : FPPI(ToolBarScreenPPI)
        , FScale(ToolBarDPIScale)
    {
        ToolBarScreenPPI = screenPPI;
        ToolBarDPIScale = scale;
    }
    // Puts back the values found at construction, whatever happened in between, so a test may
    // assign ToolBarDPIScale itself halfway through, as the Vista face test does.
    ~DpiScope()
    {
        ToolBarScreenPPI = FPPI;
        ToolBarDPIScale = FScale;
    }
    int FPPI;
    float FScale;
};

// A shown white form holding one control at (10, 10).
struct ButtonForm {
    ButtonForm()
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 200, 100);
        Form->SetColor(ParentColour);
        Form->Show();
        // Grabs and mouse events need a window that is really on screen. A timeout is recorded as
        // a failure but does not stop the test, since a fatal assertion cannot return from a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
    }
    // Frees the form alone. The controls made by Add have it as owner and parent, so tests hold
    // plain pointers and never free them.
    ~ButtonForm() { Free(Form); }
    // A copy would hold the same Form pointer and free it a second time.
    ButtonForm(const ButtonForm&) = delete;
    ButtonForm& operator=(const ButtonForm&) = delete;

    // Creates a T owned and parented by the form, at the offset (10, 10) with the size given, and
    // leaves it not hovered. The pointer is parked at (190, 90), so width and height must stay
    // small enough not to reach it.
    template <class T> T* Add(int width, int height)
    {
        // The pointer away from the control, which starts idle.
        QTest::mouseMove(Form, QPoint(190, 90));
        auto* control = new T(Form);
        control->SetParent(Form);
        control->SetBounds(10, 10, width, height);
        // Sent directly instead of waiting for the window system, so the hover state is known
        // before the first picture is taken.
        control->Perform(CM_MOUSELEAVE, 0, 0);
        return control;
    }
    // What the form shows where control is.
    QImage Shot(TControl* control) const
    {
        // Runs queued events first so that pending changes are in the picture. This can itself
        // cause a paint before the grab, which matters where a test counts paints.
        QCoreApplication::processEvents();
        return Form->grab(control->BoundsRect()).toImage();
    }
    // The picture as rows: '.' for the parent's colour, '#' for any other.
    std::vector<std::string> Marks(TControl* control) const
    {
        // Rows are indexed first, so a pixel is read as rows[y][x]. With tolerance 0, even a
        // slightly blended edge pixel becomes '#'.
        const QImage shot = Shot(control);
        std::vector<std::string> rows;
        for (int y = 0; y < shot.height(); ++y) {
            std::string row;
            for (int x = 0; x < shot.width(); ++x)
                row += NearColour(shot.pixel(x, y), ParentColour, 0) ? '.' : '#';
            rows.push_back(row);
        }
        return rows;
    }

    TForm* Form;
};

// Every state of an appearance in one solid colour: Normal, Hot, Down, Disabled.
void PaintStates(TGlowButtonAppearance* a, TColor normal, TColor hot, TColor down, TColor disabled)
{
    // Both ends of every gradient and the border get the same colour, so one probe pixel tells the
    // state wherever it falls on the face.
    a->SetColor(normal);
    a->SetColorTo(normal);
    a->SetColorMirror(normal);
    a->SetColorMirrorTo(normal);
    a->SetBorderColor(normal);
    a->SetColorHot(hot);
    a->SetColorHotTo(hot);
    a->SetColorMirrorHot(hot);
    a->SetColorMirrorHotTo(hot);
    a->SetBorderColorHot(hot);
    a->SetColorDown(down);
    a->SetColorDownTo(down);
    a->SetColorMirrorDown(down);
    a->SetColorMirrorDownTo(down);
    a->SetBorderColorDown(down);
    a->SetColorDisabled(disabled);
    a->SetColorDisabledTo(disabled);
    a->SetColorMirrorDisabled(disabled);
    a->SetColorMirrorDisabledTo(disabled);
    a->SetBorderColorDisabled(disabled);
}

// ---- Glow menu button -----------------------------------------------------------------------

TEST(VodGlowMenuButton, AlwaysDropsItsMenuAndStoresItsDropDownFlag)
{
    TVodGlowMenuButton button(nullptr);
    EXPECT_TRUE(button.IsMenuDropDown());
    EXPECT_TRUE(button.DropDownButton());
    EXPECT_EQ(button.Width(), 32);
    // The stored default is False, so the constructor's True is always written.
    const TPropInfo* flag = GetPropInfo(&button, QStringLiteral("DropDownButton"));
    // Fatal, because the next lines dereference the pointer.
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->Default, QVariant(false));
    EXPECT_EQ(GetPropValue(&button, *flag), QVariant(true));
    for (const char* name :
        {"Appearance", "Enabled", "Layout", "DropDownPosition", "DropDownSplit", "DropDownMenu", "OnDropDown"})
        EXPECT_NE(GetPropInfo(&button, QString::fromLatin1(name)), nullptr) << name;
}

// ---- Page scroll button ---------------------------------------------------------------------

TEST(VodPageScrollButton, StartsAsAStandAloneLeftArrowThatRepeats)
{
    TVodPageScrollButton button(nullptr);
    EXPECT_EQ(button.BoundsRect(), QRect(0, 0, 22, 23));
    EXPECT_EQ(button.ControlStyle(), unsigned(csCaptureMouse | csDoubleClicks));
    EXPECT_EQ(button.Font()->Name(), "Tahoma");
    EXPECT_FALSE(button.ShowHint());
    EXPECT_EQ(button.ScrollArrow(), saLeft);
    EXPECT_EQ(button.ButtonPosition(), bpStandalone);
    EXPECT_TRUE(button.RepeatClick());
    EXPECT_EQ(button.InitRepeatPause(), 400);
    EXPECT_EQ(button.RepeatPause(), 100);
    // There is no timer before the first press. The repeat tests find one as soon as the button
    // goes down.
    EXPECT_EQ(button.RepeatTimer(), nullptr);
}

// Time is simulated: the test calls the timer's handler itself and advances a counter by the
// interval. The first wait is 400 ms and later ones 100 ms, giving seven clicks from 400 to 1000.
// The next tick would fall at 1100, past the limit, and the release adds the eighth click at 1050.
TEST(VodPageScrollButton, HeldFor1050MillisecondsItClicksEightTimes)
{
    ButtonForm f;
    auto* button = f.Add<TVodPageScrollButton>(22, 23);
    std::vector<int> clicks;
    int now = 0;
    // Captures now by reference, so a click records the simulated time at which it happened.
    button->OnClick = [&](TObject*) { clicks.push_back(now); };
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_NE(button->RepeatTimer(), nullptr);
    EXPECT_TRUE(button->MousePressed());
    EXPECT_TRUE(clicks.empty());
    // The timer's ticks, each after its interval, up to 1050 ms.
    while (button->RepeatTimer()->Enabled() && now + int(button->RepeatTimer()->Interval()) <= 1050) {
        // The interval must be read before the handler runs, because the first tick shortens it
        // from 400 to 100.
        now += int(button->RepeatTimer()->Interval());
        button->RepeatTimer()->Timer();
    }
    // Moves the clock on from the last tick at 1000, so the click made by the release is recorded
    // at 1050.
    now = 1050;
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, (std::vector<int> {400, 500, 600, 700, 800, 900, 1000, 1050}));
    EXPECT_FALSE(button->RepeatTimer()->Enabled());
    EXPECT_FALSE(button->MousePressed());

    // A short press clicks once, on release; without RepeatClick no timer runs.
    clicks.clear();
    button->SetRepeatClick(false);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    // The timer object from the earlier hold still exists, so the check is that it is disabled,
    // not that it is null.
    EXPECT_FALSE(button->RepeatTimer()->Enabled());
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.size(), 1u);
}

TEST(VodPageScrollButton, ARaisingRepeatClickStopsTheTimerAndReachesTheGuard)
{
    ButtonForm f;
    ExceptionRecorder errors;
    auto* button = f.Add<TVodPageScrollButton>(22, 23);
    int clicks = 0;
    // The first click succeeds and the second throws, which separates a normal repeat from a
    // failing one.
    button->OnClick = [&](TObject*) {
        if (++clicks == 2)
            throw Exception("scroll failed");
    };
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    button->RepeatTimer()->Timer();
    EXPECT_TRUE(button->RepeatTimer()->Enabled());
    // The test has no try block, so the exception must be caught inside this call and reach the
    // recorder as a message.
    button->RepeatTimer()->Timer();
    EXPECT_FALSE(button->RepeatTimer()->Enabled());
    EXPECT_EQ(errors.Messages, (std::vector<QString> {"scroll failed"}));
    EXPECT_EQ(clicks, 2);
    // The failed repeat stopped the timer but did not end the press, so the release still clicks
    // and the count goes from 2 to 3.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 3);

    // A tick without a held button does not click.
    button->RepeatTimer()->Timer();
    EXPECT_EQ(clicks, 3);
}

TEST(VodPageScrollButton, ASmallLeftArrowFillsThreeColumns)
{
    DpiScope dpi;
    ButtonForm f;
    auto* button = f.Add<TVodPageScrollButton>(12, 21);
    // Transparent and idle, the button paints no face, so whatever differs from the parent belongs
    // to the arrow.
    button->SetTransparent(true);
    const std::vector<std::string> marks = f.Marks(button);
    std::vector<std::string> expected(21, std::string(12, '.'));
    // The arrow's base is column 7, five pixels high. Columns 6 and 5 shrink to three and one,
    // with the tip at (5, 10), the middle of the 21 rows.
    for (int y = 8; y <= 12; ++y)
        expected[size_t(y)][7] = '#';
    for (int y = 9; y <= 11; ++y)
        expected[size_t(y)][6] = '#';
    expected[10][5] = '#';
    EXPECT_EQ(marks, expected);
    // The arrow is the border colour mixed half with black.
    const QImage shot = f.Shot(button);
    // The probe (7, 10) lies in the middle of the arrow's base. Tolerance 1 allows for rounding in
    // the mix.
    EXPECT_TRUE(NearColour(shot.pixel(7, 10), MixColors(clBlack, button->Appearance()->BorderColor(), 50), 1));

    button->SetScrollArrow(saRight);
    const std::vector<std::string> right = f.Marks(button);
    EXPECT_EQ(right[10], std::string(".....###...."));
    button->SetScrollArrow(saNone);
    EXPECT_EQ(f.Marks(button), std::vector<std::string>(21, std::string(12, '.')));
}

TEST(VodPageScrollButton, FacesFollowTheStateAndDisabledWins)
{
    DpiScope dpi;
    ButtonForm f;
    auto* button = f.Add<TVodPageScrollButton>(22, 23);
    // Without an arrow, the centre pixel shows the face alone.
    button->SetScrollArrow(saNone);
    PaintStates(button->Appearance(), clLime, clBlue, clYellow, clRed);
    const auto centre = [&] { return f.Shot(button).pixel(11, 11); };
    EXPECT_TRUE(NearColour(centre(), clLime));
    button->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_TRUE(button->MouseInside());
    EXPECT_TRUE(NearColour(centre(), clBlue));
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(NearColour(centre(), clYellow));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    // No leave message has been sent yet, so this checks disabled against hover. The same probe
    // after the leave checks it against idle.
    button->SetEnabled(false);
    EXPECT_TRUE(NearColour(centre(), clRed));
    button->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(button->MouseInside());
    EXPECT_TRUE(NearColour(centre(), clRed));

    // The outer corners show the parent; a middle button keeps them.
    button->SetEnabled(true);
    const QImage standalone = f.Shot(button);
    EXPECT_TRUE(NearColour(standalone.pixel(0, 0), ParentColour, 0));
    EXPECT_TRUE(NearColour(standalone.pixel(21, 22), ParentColour, 0));
    // A left button keeps its outer corner at (0, 0) open but paints (21, 0), the side where a
    // neighbour joins.
    button->SetButtonPosition(bpLeft);
    button->Invalidate();
    const QImage left = f.Shot(button);
    EXPECT_TRUE(NearColour(left.pixel(0, 0), ParentColour, 0));
    EXPECT_FALSE(NearColour(left.pixel(21, 0), ParentColour, 0));
    button->SetButtonPosition(bpMiddle);
    button->Invalidate();
    const QImage middle = f.Shot(button);
    EXPECT_FALSE(NearColour(middle.pixel(0, 0), ParentColour, 0));
    EXPECT_FALSE(NearColour(middle.pixel(21, 22), ParentColour, 0));

    // Transparent and idle: the parent shows through the whole button.
    button->SetTransparent(true);
    button->Invalidate();
    // The count must equal the full area, 22 * 23 = 506 pixels, so one stray border pixel would
    // fail it.
    EXPECT_EQ(CountNearColour(f.Shot(button), ParentColour, 0), 22 * 23);
}

// ---- Vista button ---------------------------------------------------------------------------

TEST(VodVistaButton, AnIdleFaceShowsOnlyOnceAfterTheScaleChanged)
{
    // Pins the scale at 1.0, so the later assignment of 1.25 is a real change on any machine.
    DpiScope dpi;
    ButtonForm f;
    auto* button = f.Add<TVodVistaButton>(22, 23);
    EXPECT_EQ(button->BoundsRect(), QRect(10, 10, 22, 23));
    button->SetScrollArrow(saNone);
    PaintStates(button->Appearance(), clLime, clBlue, clYellow, clRed);
    const auto centre = [&] { return f.Shot(button).pixel(11, 11); };
    EXPECT_TRUE(NearColour(centre(), ParentColour, 0));
    // Each render is one paint: the first after the change shows the face, the next not.
    ToolBarDPIScale = 1.25f;
    // Grabs directly instead of through Shot, whose event processing could use up the one paint
    // that shows the face.
    const auto render = [&] { return f.Form->grab(button->BoundsRect()).toImage().pixel(11, 11); };
    EXPECT_TRUE(NearColour(render(), clLime));
    EXPECT_TRUE(NearColour(render(), ParentColour, 0));

    // Held down from outside it shows the Down face; disabled wins over hover and Down.
    button->SetDown(true);
    EXPECT_TRUE(NearColour(centre(), clYellow));
    // Down is still set here, so the button is hovered, down and disabled at once, and the
    // disabled colour must win. Clearing the last two leaves hover, hence blue at the end.
    button->Perform(CM_MOUSEENTER, 0, 0);
    button->SetEnabled(false);
    EXPECT_TRUE(NearColour(centre(), clRed));
    button->SetEnabled(true);
    button->SetDown(false);
    EXPECT_TRUE(NearColour(centre(), clBlue));
}

TEST(VodVistaButton, ClicksOnReleaseOnlyWhenEnabled)
{
    ButtonForm f;
    auto* button = f.Add<TVodVistaButton>(22, 23);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
    button->SetEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
}

TEST(VodVistaButton, GlyphsOfTheArrowsAndTheCustomizeButton)
{
    DpiScope dpi;
    ButtonForm f;
    // No SetScrollArrow call comes first, so this picture also checks that the default arrow
    // points left. The idle face is not painted, so transparency need not be set.
    auto* button = f.Add<TVodVistaButton>(13, 23);
    // cx = 6, cy = 11.
    std::vector<std::string> left(23, std::string(13, '.'));
    left[11][5] = '#';
    for (int y = 10; y <= 12; ++y)
        left[size_t(y)][6] = '#';
    for (int y = 9; y <= 13; ++y)
        left[size_t(y)][7] = '#';
    EXPECT_EQ(f.Marks(button), left);

    button->SetScrollArrow(saRight);
    std::vector<std::string> right(23, std::string(13, '.'));
    for (int y = 9; y <= 13; ++y)
        right[size_t(y)][5] = '#';
    for (int y = 10; y <= 12; ++y)
        right[size_t(y)][6] = '#';
    right[11][7] = '#';
    EXPECT_EQ(f.Marks(button), right);

    // With a right arrow, this style draws nothing, so the picture is blank.
    button->SetArrowStyle(asWithLine);
    EXPECT_EQ(f.Marks(button), std::vector<std::string>(23, std::string(13, '.')));

    // Double: two black triangles 3 wide side by side.
    button->SetArrowStyle(asDouble);
    const QImage twin = f.Shot(button);
    // Each triangle has columns of 5, 3 and 1 pixels, so the pair has 18, all exactly black.
    EXPECT_EQ(CountNearColour(twin, clBlack, 0), 2 * (5 + 3 + 1));

    // The customize glyph: a bar over a triangle in the text colour, right-aligned.
    button->SetScrollArrow(saBottom);
    // Navy differs from the black of the double arrows, so a match proves that the glyph takes its
    // colour from the appearance.
    button->Appearance()->SetTextColor(clNavy);
    const QImage customize = f.Shot(button);
    EXPECT_GT(CountNearColour(customize, clNavy, 0), 8);
    // R is the button's width and B is 19, four pixels above its bottom edge. The navy probes fall
    // at (3, 10), (8, 13) and (6, 14), while (2, 10), just left of the bar, must still show the
    // parent.
    const int R = 13, B = 23 - 4;
    EXPECT_TRUE(NearColour(customize.pixel(R - 10, B - 9), clNavy, 0));
    EXPECT_TRUE(NearColour(customize.pixel(R - 4 - 1, B - 6), clNavy, 0));
    EXPECT_TRUE(NearColour(customize.pixel(R - 7, B - 5), clNavy, 0));
    EXPECT_TRUE(NearColour(customize.pixel(R - 11, B - 9), ParentColour, 0));
}

} // namespace
