// The glass button: defaults, corner radius clamping, down/group rules with real clicks,
// what pressing and hovering show, the wide pressed glow, the caption colour and hot-key
// prefixes, ForceTransparent with a hidden sibling, the exception guard, symbols, and PNG
// renders of the four looks.
#include "platform/core/Application.h"
#include "platform/core/Properties.h"
#include "platform/core/Timer.h"
#include "platform/gui/Forms.h"
#include "platform/gui/MessageDlg.h"
#include "platform/gui/Mouse.h"
#include "platform/rtl/SysUtils.h"
#include "ui/base/GDIPicture.h"
#include "ui/controls/VodGlassButton.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr TColor ParentColour = 0xFF0000; // pure blue behind the glass

// A form with a blue background and one 100 by 32 button at (10, 10), shown before the test body
// runs. Most tests render the button, change one thing, render again and compare the two images,
// so what the glass looks like in detail does not matter to them.
struct Fixture {
    Fixture()
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 260, 120);
        Form->SetColor(ParentColour);
        Button = Add(10, 10);
        Form->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
    }
    ~Fixture() { Free(Form); }
    // Further buttons belong to the same form and go when it is freed. They share one size, which
    // makes (50, 16) the middle of any of them until a test resizes it.
    TVodGlassButton* Add(int left, int top)
    {
        auto* button = new TVodGlassButton(Form);
        button->SetParent(Form);
        button->SetBounds(left, top, 100, 32);
        return button;
    }
    // The button's face after a synchronous paint.
    static QImage Render(TVodGlassButton* button)
    {
        // Repainting at once brings the back buffer up to date with the properties just set. The
        // copy detaches the image, so a later paint cannot alter a picture kept for comparison.
        button->Repaint();
        return button->BackBuffer().copy();
    }
    TForm* Form;
    TVodGlassButton* Button;
};

int Distance(QRgb a, QRgb b)
{
    // The largest difference among the three colour channels, from 0 to 255, with alpha left out.
    // For example, (10, 20, 30) and (50, 25, 30) are 40 apart.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Pixels within tolerance of colour inside rect.
int CountNear(const QImage& image, const QRect& rect, QRgb colour, int tolerance)
{
    int count = 0;
    // QRect's bottom and right are the last row and column inside it, hence the inclusive loops.
    // The rectangle has to lie within the image.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (Distance(image.pixel(x, y), colour) <= tolerance)
                ++count;
    return count;
}

// The horizontal extent of the pixels that differ from reference (the caption's ink).
int InkWidth(const QImage& image, const QImage& reference)
{
    // Both ends start outside the image on the wrong side, so the first differing pixel sets them
    // both. If none differs, right stays at -1 and the width is 0. The reference must be as large
    // as the image. The threshold of 60 skips faint edge pixels.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Distance(image.pixel(x, y), reference.pixel(x, y)) > 60) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // Both end columns belong to the ink, so 10 to 14 counts as 5.
    return right < 0 ? 0 : right - left + 1;
}

int InkHeight(const QImage& image, const QImage& reference)
{
    // The same search by rows, with the same threshold, so widths and heights can be judged alike.
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Distance(image.pixel(x, y), reference.pixel(x, y)) > 60) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom < 0 ? 0 : bottom - top + 1;
}

QImage CaptionRender(Fixture& fixture, const QString& caption)
{
    // The caption stays on the button afterwards. An empty caption yields the reference image that
    // the ink measurements subtract.
    fixture.Button->SetCaption(caption);
    return Fixture::Render(fixture.Button);
}

} // namespace

TEST(VodGlassButton, NewInstanceHasTheDocumentedValues)
{
    TVodGlassButton button(nullptr);
    EXPECT_EQ(button.Width(), 100);
    EXPECT_EQ(button.Height(), 32);
    EXPECT_EQ(button.BackColor(), 0x000000);
    EXPECT_EQ(button.GlowColor(), 0xFFBD8D);
    EXPECT_EQ(button.ShineColor(), 0xFFFFFF);
    EXPECT_EQ(button.OuterBorderColor(), 0xFFFFFF);
    EXPECT_EQ(button.InnerBorderColor(), 0x000000);
    EXPECT_EQ(button.CornerRadius(), 4);
    EXPECT_EQ(button.ButtonShape(), btsRectangle);
    EXPECT_EQ(button.ButtonDirection(), bdRight);
    EXPECT_EQ(button.BackGroundSymbol(), VodGlassButton::bsNone);
    EXPECT_EQ(button.Layout(), blGlyphLeft);
    EXPECT_EQ(button.AntiAlias(), aaClearType);
    EXPECT_TRUE(button.ShowCaption());
    EXPECT_TRUE(button.TabStop());
    EXPECT_FALSE(button.ShowHint());
    EXPECT_EQ(button.Font()->Name(), "Tahoma");
    EXPECT_EQ(button.BackgroundColor(), clNone);
    EXPECT_EQ(button.Version(), "1.3.1.0");
    // The version can be assigned but does not change, so a stored value from elsewhere cannot
    // replace the button's own.
    button.SetVersion("9.9.9.9");
    EXPECT_EQ(button.Version(), "1.3.1.0");
}

TEST(VodGlassButton, RegistryPublishesTheProperties)
{
    // The class can be found by name only after registration, and the ASSERT below ends the test
    // before a missing entry would be dereferenced.
    RegisterGlassButtonClasses();
    const TClassInfo* info = FindClassInfo("TVodGlassButton");
    ASSERT_NE(info, nullptr);
    QStringList names;
    for (const auto& property : info->Properties)
        names << property.Name;
    for (const char* name : {"BackColor", "GlowColor", "CornerRadius", "BackGroundSymbol", "Picture", "Layout",
                             "AntiAlias", "Down", "GroupIndex", "ForceTransparent", "OfficeHint", "Version",
                             "OnCustomBackgroundSymbol"})
        EXPECT_TRUE(names.contains(name)) << name;
}

TEST(VodGlassButton, CornerRadiusIsClampedToHalfTheSmallerSide)
{
    TVodGlassButton button(nullptr);
    button.SetBounds(0, 0, 100, 60);
    // The smaller side is 60, so the limit is 30 and a radius of 20 is accepted as it is.
    button.SetCornerRadius(20);
    EXPECT_EQ(button.CornerRadius(), 20);
    // Resizing applies the limit to the radius already stored: half of 30 is 15, and the 20 is cut
    // down.
    button.SetBounds(0, 0, 100, 30);
    EXPECT_EQ(button.CornerRadius(), 15);
    // A negative radius leaves the current 15 in place instead of becoming 0. The 40 that follows
    // is above the limit and ends at 15 too.
    button.SetCornerRadius(-3);
    EXPECT_EQ(button.CornerRadius(), 15);
    button.SetCornerRadius(40);
    EXPECT_EQ(button.CornerRadius(), 15);
}

TEST(VodGlassButton, DownRulesOfPlainCheckAndGroupedButtons)
{
    Fixture fixture;
    fixture.Button->SetDown(true);
    EXPECT_FALSE(fixture.Button->Down()) << "a plain button is never down";

    // Check style is what lets a lone button stay down; the same call had no effect a moment
    // before.
    fixture.Button->SetStyle(tasCheck);
    fixture.Button->SetDown(true);
    EXPECT_TRUE(fixture.Button->Down());
    EXPECT_EQ(fixture.Button->State(), absDown);

    TVodGlassButton* first = fixture.Add(10, 60);
    TVodGlassButton* second = fixture.Add(120, 60);
    // A shared group number other than 0 ties the two together, so pressing one releases the
    // other. The third click shows both halves of that rule.
    first->SetGroupIndex(1);
    second->SetGroupIndex(1);
    int clicks = 0;
    first->OnClick = [&](TObject*) { ++clicks; };
    QTest::mouseClick(first, Qt::LeftButton, Qt::NoModifier, QPoint(50, 16));
    EXPECT_TRUE(first->Down());
    EXPECT_EQ(clicks, 1);
    // A second click on the button that is already down must not release it, or the group would be
    // left with none down.
    QTest::mouseClick(first, Qt::LeftButton, Qt::NoModifier, QPoint(50, 16));
    EXPECT_TRUE(first->Down()) << "AllowAllUp is off: the down button stays down";
    QTest::mouseClick(second, Qt::LeftButton, Qt::NoModifier, QPoint(50, 16));
    EXPECT_TRUE(second->Down());
    EXPECT_FALSE(first->Down());
}

TEST(VodGlassButton, ReleaseOutsideDoesNotClickAndRestoresTheLook)
{
    Fixture fixture;
    int clicks = 0;
    fixture.Button->OnClick = [&](TObject*) { ++clicks; };
    const QImage normal = Fixture::Render(fixture.Button);
    QTest::mousePress(fixture.Button, Qt::LeftButton, Qt::NoModifier, QPoint(50, 16));
    // The button is 100 wide, so x 150 is outside it. The move and the release are still delivered
    // to the button, as happens when the mouse is captured during a press.
    QTest::mouseMove(fixture.Button, QPoint(150, 16));
    QTest::mouseRelease(fixture.Button, Qt::LeftButton, Qt::NoModifier, QPoint(150, 16));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(fixture.Button->State(), absUp);
    // The images are compared pixel for pixel, so any trace of the pressed look would fail the
    // test.
    EXPECT_EQ(Fixture::Render(fixture.Button), normal);
}

TEST(VodGlassButton, PressingShowsTheGlowHoveringAloneChangesNothing)
{
    Fixture fixture;
    TVodGlassButton* button = fixture.Button;
    const QImage normal = Fixture::Render(button);

    // Sent directly as a message, so the hover state is set without depending on where the real
    // pointer is.
    button->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_TRUE(button->MouseInControl());
    EXPECT_EQ(Fixture::Render(button), normal) << "no hot picture: hover shows nothing";

    // With a hot picture, hovering shows it.
    QImage dot(8, 8, QImage::Format_ARGB32);
    dot.fill(Qt::red);
    const QString file = QDir(QDir::tempPath()).filePath("hot.png");
    ASSERT_TRUE(dot.save(file));
    // The picture is loaded from a file, which is why the dot is written to the temporary folder
    // first. The button still counts as hovered, so the new picture must show at the next paint.
    button->PictureHot()->LoadFromFile(file);
    EXPECT_NE(Fixture::Render(button), normal);
    // The hot picture is emptied and the hover ended before pressing, so the difference measured
    // below can come from the press alone.
    button->PictureHot()->Assign(nullptr);
    button->Perform(CM_MOUSELEAVE, 0, 0);

    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(50, 16));
    // Rendered between press and release, while the button is held. Row 27 of 32 lies near the
    // bottom edge, where the glow is strongest.
    const QImage pressed = Fixture::Render(button);
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(50, 16));
    // The glow rises from the middle of the bottom edge.
    EXPECT_GT(Distance(pressed.pixel(50, 27), normal.pixel(50, 27)), 40);
}

// The glow ellipse is 1.7 times the inner width wide and centred on the bottom edge, so at a
// quarter of the width from the left (a normalised distance of about 0.3 from its centre) the
// glow is still strong. A gradient that faded over min(w, h) / 2 would be gone there.
TEST(VodGlassButton, PressedGlowSpreadsAcrossTheWideEllipse)
{
    Fixture fixture;
    TVodGlassButton* button = fixture.Button;
    button->SetGlowColor(0x00FFFF); // yellow: red and green rise over the blue parent
    const QImage normal = Fixture::Render(button);
    // In check style the button can be put down from code, so the pressed look stays without a
    // held mouse button.
    button->SetStyle(tasCheck);
    button->SetDown(true);
    const QImage pressed = Fixture::Render(button);
    // Three samples on one row, going outwards from the middle. The quarter point is 25 pixels
    // from the centre, beyond the 16 that half of the button's height would give, so a gradient
    // sized by the height would show nothing there.
    const int centre = Distance(pressed.pixel(50, 27), normal.pixel(50, 27));
    const int quarter = Distance(pressed.pixel(25, 27), normal.pixel(25, 27));
    const int edge = Distance(pressed.pixel(4, 27), normal.pixel(4, 27));
    EXPECT_GT(quarter, 40);
    EXPECT_GT(edge, 10);
    // The glow may only weaken, or stay equal, from the centre to the edge.
    EXPECT_GE(centre, quarter);
    EXPECT_GE(quarter, edge);
}

TEST(VodGlassButton, DisabledCaptionIsGreyInGdiPlusModeAndFontColourInGdiMode)
{
    Fixture fixture;
    TVodGlassButton* button = fixture.Button;
    // Large bold letters have strokes wide enough to contain pixels in the pure text colour. Thin
    // ones would be mostly blended edges, and the narrow tolerance of 6 would miss them.
    button->Font()->SetSize(16);
    button->Font()->SetStyle(FontStyleBit(fsBold));
    button->Font()->SetColor(0x0000FF); // red
    button->SetCaption("HHH");
    button->SetEnabled(false);
    const QRect caption(10, 2, 80, 28);

    // Drawn with the default aaClearType, which takes the GDI+ route: grey pixels must appear and
    // no red ones. Setting aaNone below switches to GDI, where the two expectations swap.
    const QImage gdiPlus = Fixture::Render(button);
    EXPECT_GT(CountNear(gdiPlus, caption, qRgb(0x80, 0x80, 0x80), 6), 30);
    EXPECT_EQ(CountNear(gdiPlus, caption, qRgb(0xFF, 0, 0), 6), 0);

    button->SetAntiAlias(aaNone);
    const QImage gdi = Fixture::Render(button);
    EXPECT_GT(CountNear(gdi, caption, qRgb(0xFF, 0, 0), 6), 30);
    EXPECT_EQ(CountNear(gdi, caption, qRgb(0x80, 0x80, 0x80), 6), 0);
}

TEST(VodGlassButton, CaptionPrefixesAndLineBreaks)
{
    Fixture fixture;
    fixture.Button->Font()->SetSize(14);
    // Enlarged so that two lines of text fit. The empty reference is rendered after this, because
    // the ink functions compare images of equal size.
    fixture.Button->SetBounds(10, 10, 200, 60);
    const QImage empty = CaptionRender(fixture, "");
    TCanvas* canvas = fixture.Button->Canvas();
    canvas->SetFont(fixture.Button->Font());
    const int one = canvas->TextWidth("&");
    const int two = canvas->TextWidth("&&");

    const int doubled = InkWidth(CaptionRender(fixture, "&&"), empty);
    EXPECT_GT(doubled, 0);
    // The limit lies halfway between the widths of one and two ampersands. With widths of 10 and
    // 20 it would be 15, which one drawn ampersand stays under and two would exceed.
    EXPECT_LT(doubled, (one + two) / 2) << "\"&&\" shows one ampersand";

    const int prefixed = InkWidth(CaptionRender(fixture, "&W"), empty);
    const int plain = InkWidth(CaptionRender(fixture, "W"), empty);
    // Two pixels of slack allow for small differences in placing the same letter.
    EXPECT_LE(std::abs(prefixed - plain), 2) << "a single & is not drawn";

    const int single = InkHeight(CaptionRender(fixture, "Ab Cd"), empty);
    // The caption holds a backslash followed by the letter n, two characters, and not a newline.
    // The button itself has to turn the pair into a line break, which makes the ink more than one
    // and a half times as high.
    const int broken = InkHeight(CaptionRender(fixture, "Ab\\nCd"), empty);
    EXPECT_GT(broken, single * 3 / 2) << "backslash n breaks the line";
}

TEST(VodGlassButton, ForceTransparentSkipsHiddenSiblings)
{
    Fixture fixture;
    TVodGlassButton* lower = fixture.Add(60, 10);
    lower->SetBackgroundColor(0x00FF00); // opaque green body
    TVodGlassButton* upper = fixture.Button;
    // The lower button was added second, so the upper one is brought to the front to make the
    // overlap come out the intended way round.
    upper->BringToFront();
    upper->SetForceTransparent(true);
    // The lower button starts at x 60 and the upper at x 10, so they overlap from 50 on in the
    // upper one's coordinates. Starting at 55 keeps clear of the lower button's left border.
    const QRect overlap(55, 8, 30, 16); // upper's coordinates, inside lower's body

    const QImage withVisible = Fixture::Render(upper);
    lower->SetVisible(false);
    const QImage withHidden = Fixture::Render(upper);
    // The lower button is still hidden here, so this image shows the upper one over the bare form.
    // It serves as the baseline for both checks.
    upper->SetForceTransparent(false);
    const QImage alone = Fixture::Render(upper);

    int greener = 0;
    for (int y = overlap.top(); y <= overlap.bottom(); ++y)
        for (int x = overlap.left(); x <= overlap.right(); ++x)
            if (qGreen(withVisible.pixel(x, y)) - qGreen(alone.pixel(x, y)) > 40)
                ++greener;
    EXPECT_GT(greener, 100) << "the overlapping visible sibling shows through";
    EXPECT_EQ(withHidden, alone) << "a hidden sibling must not be drawn into the button";
}

TEST(VodGlassButton, HandlerExceptionsStopAtTheGuard)
{
    // The scripted service takes the place of real message boxes. A modal box would block the
    // test, while this one records the texts for the checks at the end.
    auto boxes = std::make_shared<ScriptedMessageBoxService>();
    auto previous = SetMessageBoxService(boxes);
    {
        Fixture fixture;
        fixture.Button->OnClick = [](TObject*) { throw Exception("Scan failed"); };
        // The custom symbol makes painting call the handler below, so an exception is raised
        // during a paint as well as during a click.
        fixture.Button->SetBackGroundSymbol(bsCustom);
        fixture.Button->OnCustomBackgroundSymbol = [](TObject*, TGPRectF, TGPGraphics*) {
            throw Exception("Symbol failed");
        };
        QTest::mouseClick(fixture.Button, Qt::LeftButton, Qt::NoModifier, QPoint(50, 16));
        fixture.Button->Repaint();
    }
    // Restored after the inner scope has destroyed the form, so anything reported up to then still
    // goes to the scripted service. The recorded calls stay readable through the local pointer.
    SetMessageBoxService(previous);
    QStringList texts;
    for (const auto& call : boxes->Calls())
        texts << call.Text;
    // Looks for the texts without counting them, because the button may paint, and so report the
    // symbol's failure, more than once.
    EXPECT_TRUE(texts.contains("Scan failed")) << texts.join("|").toStdString();
    EXPECT_TRUE(texts.contains("Symbol failed")) << texts.join("|").toStdString();
}

TEST(VodGlassButton, StopSymbolFillsItsRectangle)
{
    Fixture fixture;
    TVodGlassButton* button = fixture.Button;
    button->SetBackGroundSymbolColor(0x0000FF);
    const QImage plain = Fixture::Render(button);
    button->SetBackGroundSymbol(bsStop);
    const QImage stop = Fixture::Render(button);
    // w = 99, h = 31: the rectangle (29.7, 9.3, 39.6, 12.4).
    EXPECT_GT(Distance(stop.pixel(31, 11), plain.pixel(31, 11)), 40);
    // The rectangle runs from 29.7 to 69.3 across and from 9.3 to 21.7 down. This point and the
    // one before it lie just inside opposite corners. The remaining three lie just outside the
    // left, right and top edges and must not change at all.
    EXPECT_GT(Distance(stop.pixel(67, 20), plain.pixel(67, 20)), 40);
    EXPECT_EQ(stop.pixel(27, 15), plain.pixel(27, 15));
    EXPECT_EQ(stop.pixel(72, 15), plain.pixel(72, 15));
    EXPECT_EQ(stop.pixel(50, 7), plain.pixel(50, 7));
}

TEST(VodGlassButton, RendersTheFourLooksToPng)
{
    Fixture fixture;
    TVodGlassButton* button = fixture.Button;
    fixture.Form->SetColor(0x404040);
    button->SetBounds(10, 10, 120, 36);
    button->SetCaption("SCAN");
    button->SetBackColor(0xFFD8B0);
    button->SetGlowColor(0x80FFFF);
    button->Font()->SetSize(11);
    button->Font()->SetColor(0xFFFFFF);
    const QString folder = QDir::tempPath();
    // The renders are meant to be looked at; the test itself checks only that each one could be
    // saved.
    EXPECT_TRUE(Fixture::Render(button).save(folder + "/glass-normal.png"));
    button->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_TRUE(Fixture::Render(button).save(folder + "/glass-hot.png"));
    button->Perform(CM_MOUSELEAVE, 0, 0);
    // The middle of the enlarged 120 by 36 button. The image is taken before the release, while
    // the press still shows.
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 18));
    EXPECT_TRUE(Fixture::Render(button).save(folder + "/glass-pressed.png"));
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 18));
    button->SetEnabled(false);
    EXPECT_TRUE(Fixture::Render(button).save(folder + "/glass-disabled.png"));
    // The variable names a folder that receives copies of the four images; without it they remain
    // in the temporary folder alone.
    if (const char* keep = std::getenv("WIRELOOK_KEEP_RENDERS"))
        for (const char* name : {"normal", "hot", "pressed", "disabled"})
            QFile::copy(folder + QString("/glass-%1.png").arg(name), QString("%1/glass-%2.png").arg(keep, name));
}

// The un-hot timer reads the pointer the window system reported, not the server's: resting
// on the button costs no round trip, and a pointer reported off the button ends the hot state
// even when the button heard no leave (the fake server answers "on the button").
TEST(VodGlassButton, UnHotTicksReadThePointerTheWindowSystemReported)
{
    // As at the program's start-up: the reports are kept from here on.
    Mouse->StartTracking();
    Fixture fixture;
    TVodGlassButton* button = fixture.Button;
    int asked = 0;
    const QPoint onButton = button->mapToGlobal(QPoint(50, 16));
    // The fake answers "on the button" and counts the questions. If the timer relied on it, the
    // count would rise and the button would stay hot when it should not.
    Mouse->SetServerQueryForTest([&] {
        ++asked;
        return onButton;
    });
    // Starting away from the button makes the next move a real entry, which turns the hot state on
    // and starts the timer.
    QTest::mouseMove(fixture.Form, QPoint(200, 90));
    QTest::mouseMove(button, QPoint(50, 16));
    ASSERT_TRUE(button->UnHotTimer()->Enabled());
    // The ticks are called directly, so fifty of them take no waiting and do not depend on the
    // timer's interval.
    for (int i = 0; i < 50; ++i)
        button->UnHotTimer()->Timer();
    EXPECT_TRUE(button->MouseInControl());
    EXPECT_EQ(asked, 0);

    // Off the button; the leave is lost, the timer notices.
    QTest::mouseMove(fixture.Form, QPoint(200, 90));
    // Puts the button back into the hot state while the last reported pointer is over the form,
    // just as if the leave had not arrived. One tick must end the state and stop the timer.
    button->Perform(CM_MOUSEENTER, 0, 0);
    button->UnHotTimer()->Timer();
    EXPECT_FALSE(button->MouseInControl());
    EXPECT_FALSE(button->UnHotTimer()->Enabled());
    EXPECT_EQ(asked, 0);
    // Mouse outlives the test, and the fake refers to local variables, so it has to be removed
    // before they go out of scope.
    Mouse->SetServerQueryForTest({});
}

#ifdef WL_GLASS_BUTTON_KEY_TIPS
TEST(VodGlassButton, KeyTipShowsAtItsPlaceAndHides)
{
    Fixture fixture;
    TVodGlassButton* button = fixture.Button;
    button->SetShortCutHint("S");
    // The last argument chooses between showing (1) and hiding (0), and the result 1 says the
    // message was handled.
    EXPECT_EQ(button->Perform(CM_HINTSHOW, 1, 1), 1);
    TShortCutHintWindow* tip = button->ShortCutHintWindow();
    ASSERT_NE(tip, nullptr);
    const TPoint p = button->ClientToScreen(TPoint{0, 0});
    const int w = tip->Width(), h = tip->Height();
    // By default the tip is centred over the button's top edge. A tip 20 wide and 16 high would
    // start 40 to the right of the button's corner and 8 above it.
    EXPECT_EQ(tip->Left(), p.X + (100 - w) / 2);
    EXPECT_EQ(tip->Top(), p.Y - h / 2);

    button->SetShortCutHintPos(shpRight);
    // The same tip window is moved, so the pointer remains valid. It now straddles the right edge,
    // centred on the button's height of 32.
    button->ShowShortCutHint();
    EXPECT_EQ(tip->Left(), p.X + 100 - w / 2);
    EXPECT_EQ(tip->Top(), p.Y + (32 - h) / 2);
    button->SetShortCutHintPos(shpCenter);
    button->ShowShortCutHint();
    EXPECT_EQ(tip->Left(), p.X + 100 - w / 2) << "other positions keep the last place";

    EXPECT_EQ(button->Perform(CM_HINTSHOW, 1, 0), 1);
    // Hiding clears the button's pointer to the tip, so the tip fetched earlier must not be used
    // from here on.
    EXPECT_EQ(button->ShortCutHintWindow(), nullptr);
}
#endif
