// The ribbon form: its frame's hit test and sizing bands, the snap to maximized, the narrow
// form's hidden ribbon, the flat-tones look, the tones it shares with the pager, and the
// switch between ribbon and dock panel.
#include "ui/ribbon/VodToolBarForm.h"
#include "RibbonTestSupport.h"
#include "platform/gdi/Gdi.h"
#include "platform/gui/FormFrame.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodQuickAccessToolBar.h"
#include "ui/toolbar/VodDockPanel.h"
#include "ui/toolbar/VodToolBarAppearance.h"

#include "support/MouseInput.h"
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Sets all three parts of the five tones to clNone, the state that counts as no tones applied.
// Tests assign it to MetroColorTones so that the next form is not built with tones left there by
// an earlier one.
TColorTones UnsetTones()
{
    TColorTones t;
    for (TColorTone* tone : {&t.Background, &t.Foreground, &t.Selected, &t.Hover, &t.Disabled})
        *tone = {clNone, clNone, clNone};
    return t;
}

// Tones whose colours tell their parts apart: state s, part p is Base + 16 s + p.
TColorTones DistinctTones(TColor Base)
{
    // The states are numbered in the order of the array, so Selected is state 2: with Base
    // 0x402000 its parts are 0x402020 to 0x402022. One set reaches only Base + 66, so the bases in
    // these tests, which lie far further apart, never yield a shared colour.
    TColorTones t;
    TColorTone* states[] = {&t.Background, &t.Foreground, &t.Selected, &t.Hover, &t.Disabled};
    for (int s = 0; s < 5; ++s)
        *states[s] = {TColor(Base + 16 * s), TColor(Base + 16 * s + 1), TColor(Base + 16 * s + 2)};
    return t;
}

// A ribbon form W x 300 at (100, 100) with a loaded pager on it; the form is loaded as its
// resource would leave it unless asked not to.
struct RibbonForm {
    // New picks the constructor with the second argument, the one for a form made without a
    // resource. With Load false the form stays unloaded, so a test can set things first and call
    // Loaded itself.
    explicit RibbonForm(int Width = 600, bool New = false, bool Load = true)
    {
        Form = New ? new TVodToolBarForm(nullptr, 0) : new TVodToolBarForm(nullptr);
        Form->SetBounds(100, 100, Width, 300);
        Pager = new TVodToolBarPager(Form);
        Pager->SetName(QStringLiteral("Pager"));
        Pager->SetTabTextMeasurer(std::make_unique<TFixedWidthTabMeasurer>());
        Pager->SetParent(Form);
        // The pager is loaded after its measurer is in place, and before the form, so the form's
        // own Loaded finds a finished pager on it.
        Pager->Loaded();
        if (Load)
            Form->Loaded();
    }
    // The pager was created with the form as its owner and goes with it, so only the form is
    // freed. Copying is deleted below because two copies would free the same form.
    ~RibbonForm() { Free(Form); }
    RibbonForm(const RibbonForm&) = delete;
    RibbonForm& operator=(const RibbonForm&) = delete;

    // Runs the event loop once after showing, so that the layout and window events caused by Show
    // are handled before a test measures, grabs or sends input.
    void Show()
    {
        Form->Show();
        QApplication::processEvents();
    }

    TVodToolBarForm* Form;
    TVodToolBarPager* Pager;
};

// The process-wide tone records start unset and are given back afterwards, as is the scenic
// look office tones turn on; the screen and its work area are pinned.
class VodToolBarFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FMetro = MetroColorTones;
        FOffice = Office2013ColorTones;
        FScenic = GlobalScenicRibbon();
        // Must happen before a test builds its first form: a form takes over whatever real tones
        // it finds in this record.
        MetroColorTones = UnsetTones();
        Screen->SetScreenSizeForTest(1280, 800);
        // The work area starts at Y 20, not 0, so the snap tests can tell a distance from the work
        // area's top from one measured from the screen's top.
        Screen->SetWorkAreaForTest(QRect(0, 20, 1280, 780));
    }
    void TearDown() override
    {
        MetroColorTones = FMetro;
        Office2013ColorTones = FOffice;
        SetGlobalScenicRibbon(FScenic);
        Screen->ClearScreenSizeForTest();
    }

private:
    TColorTones FMetro;
    TColorTones FOffice;
    bool FScenic = false;
};

// The form's own face (no children) on an image of its size.
QImage PaintFace(TVodToolBarForm* Form)
{
    QImage image(Form->Width(), Form->Height(), QImage::Format_ARGB32_Premultiplied);
    // White marks what the form did not draw. The tests read a white pixel as untouched, so the
    // tones they use must not contain white.
    image.fill(Qt::white);
    HDC dc = CreateImageDC(&image);
    // The device context travels in the message's first parameter, so the form draws into the
    // image and not onto its window. Unlike a grab, this leaves the children out.
    Form->Perform(WM_PAINT, quintptr(dc), 0);
    DeleteDC(dc);
    return image;
}

QRgb Rgb(TColor Color)
{
    return QtColorOf(Color).rgb();
}

// ---- Pure rules ---------------------------------------------------------------------------

TEST(RibbonFormHitTest, BandsAndCornersOfANormalForm)
{
    constexpr int W = 600, H = 400;
    struct Case {
        int X, Y, Expected;
    };
    // The bands are uneven: left and top are 3 pixels deep (0 to 2), right and bottom 11. With W =
    // 600, X 589 sizes the right edge and X 588 is client area. A corner needs a point in a band
    // that is also near the adjoining edge: at Y 1, X 19 is the corner and X 20 plain top, while
    // on the right X 581 is the corner and X 580 plain top.
    const Case cases[]
        = {{2, 2, HTTOPLEFT}, {2, 25, HTLEFT}, {W - 1, H - 1, HTBOTTOMRIGHT}, {300, 0, HTTOP}, {300, 2, HTTOP},
            {300, 3, HTCLIENT}, {0, 200, HTLEFT}, {3, 200, HTCLIENT}, {W - 12, 200, HTCLIENT}, {W - 11, 200, HTRIGHT},
            {300, H - 12, HTCLIENT}, {300, H - 11, HTBOTTOM}, {W - 2, 5, HTTOPRIGHT}, {5, H - 2, HTBOTTOMLEFT},
            // The corners are 20 x 20 wherever a band lies in them.
            {19, 1, HTTOPLEFT}, {20, 1, HTTOP}, {W - 19, 1, HTTOPRIGHT}, {W - 20, 1, HTTOP}, {1, H - 19, HTBOTTOMLEFT},
            {1, H - 20, HTLEFT}, {300, 200, HTCLIENT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        EXPECT_EQ(RibbonFormHitTest({c.X, c.Y}, W, H, wsNormal, HTCLIENT), c.Expected);
    }
    // A maximized or minimized form keeps the inherited answer.
    for (TWindowState state : {wsMaximized, wsMinimized}) {
        // These two points give corners on a normal form, so getting the passed-in HTCLIENT back
        // shows that the window state is what turns the bands off.
        EXPECT_EQ(RibbonFormHitTest({2, 2}, W, H, state, HTCLIENT), HTCLIENT);
        EXPECT_EQ(RibbonFormHitTest({W - 1, H - 1}, W, H, state, HTCLIENT), HTCLIENT);
    }
}

TEST(RibbonFormSnap, PointerXTopAndSwitches)
{
    constexpr int W = 800, WorkTop = 20;
    struct Case {
        const char* Name;
        int CursorX, Top;
        bool NoAutoMax, WinArrange, Snaps;
    };
    // With W = 800 the pointer may be at X 700 at most, and with the work area at 20 the form's
    // top must be above 40, so 39 snaps and 40 does not. There is no limit upwards: a top at -30
    // still snaps. Either switch alone is enough to prevent it.
    const Case cases[] = {
        {"at Width - 100", W - 100, WorkTop, false, true, true},
        {"at Width - 99", W - 99, WorkTop, false, true, false},
        {"19 below the work area", 10, WorkTop + 19, false, true, true},
        {"20 below the work area", 10, WorkTop + 20, false, true, false},
        {"above the work area", 10, WorkTop - 50, false, true, true},
        {"suppressed", 10, WorkTop, true, true, false},
        {"arrangement off", 10, WorkTop, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(SnapsToMaximized(c.CursorX, W, c.Top, WorkTop, c.NoAutoMax, c.WinArrange), c.Snaps);
    }
}

// Walks through the states of the setting in order. A missing key and a value that is not text
// both count as on, whereas a key that lacks the value counts as off. Of the texts tried, "1" is
// on, and "0" and "abc" are off.
TEST(RibbonFormSnap, WindowArrangementSettingFromTheRegistry)
{
    const QString key = QStringLiteral("Control Panel\\Desktop");
    const QString name = QStringLiteral("WindowArrangementActive");
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    // Starts from no key at all, whatever an earlier run left behind, since the first check
    // depends on it.
    registry.DeleteKey(key);
    EXPECT_TRUE(WindowArrangementActive()) << "no key";

    ASSERT_TRUE(registry.OpenKey(key, true));
    registry.WriteString(QStringLiteral("Other"), QStringLiteral("x"));
    EXPECT_FALSE(WindowArrangementActive()) << "no value";
    registry.WriteString(name, QStringLiteral("1"));
    EXPECT_TRUE(WindowArrangementActive());
    registry.WriteString(name, QStringLiteral("0"));
    EXPECT_FALSE(WindowArrangementActive());
    registry.WriteString(name, QStringLiteral("abc"));
    EXPECT_FALSE(WindowArrangementActive());
    registry.WriteInteger(name, 1);
    EXPECT_TRUE(WindowArrangementActive()) << "not text: unreadable";

    // A form from a resource reads it; one made without never snaps.
    registry.WriteString(name, QStringLiteral("0"));
    {
        TVodToolBarForm form(nullptr);
        EXPECT_FALSE(form.WinArrange());
    }
    // The key is closed and removed so that the setting reads as on again. The two forms below
    // then differ only by constructor: the first reports the setting, while the second reports
    // false although the setting is on.
    registry.CloseKey();
    registry.DeleteKey(key);
    TVodToolBarForm made(nullptr);
    EXPECT_TRUE(made.WinArrange());
    TVodToolBarForm madeNew(nullptr, 0);
    EXPECT_FALSE(madeNew.WinArrange());
}

// ---- The frameless form -------------------------------------------------------------------

TEST_F(VodToolBarFormTest, FramelessAndSizeableWhateverTheBorderStyleUntilSubclassingEnds)
{
    RibbonForm f;
    TVodToolBarForm* form = f.Form;
    // The border style property keeps its value while the window itself is frameless and sizeable,
    // so the style alone does not tell how the form behaves.
    EXPECT_EQ(form->BorderStyle(), bsSingle);
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form->SizeableFrame());
    // No size limits may remain here, or dragging an edge could not change the size.
    EXPECT_EQ(form->minimumSize(), QSize(0, 0));
    EXPECT_EQ(form->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    // An ordinary form again: a bsSingle frame is of fixed size there.
    form->SetSubclassAsRibbon(false);
    EXPECT_FALSE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(form->SizeableFrame());
    // The fixed size is made by setting minimum and maximum to the current size, which is why both
    // must be released again when subclassing comes back.
    EXPECT_EQ(form->minimumSize(), form->size());
    EXPECT_EQ(form->maximumSize(), form->size());
    form->SetSubclassAsRibbon(true);
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form->minimumSize(), QSize(0, 0));
}

TEST_F(VodToolBarFormTest, TheDrawnFrameShowsAroundTheChildrenWhileNormal)
{
    RibbonForm f;
    f.Show();
    const QRgb frame = Rgb(TColor(0x808080));
    // A grab includes the children, so the edge pixels also prove that the pager does not cover
    // the frame. The four points are the middles of the outermost rows and columns of the 600 x
    // 300 form.
    const QImage shot = f.Form->grab().toImage();
    for (const QPoint p : {QPoint(0, 150), QPoint(599, 150), QPoint(300, 0), QPoint(300, 299)})
        EXPECT_EQ(shot.pixel(p), frame) << p.x() << "," << p.y();
    // One frame pixel on each side leaves 600 - 2 = 598 for the pager.
    EXPECT_EQ(f.Pager->BoundsRect(), QRect(1, 1, 598, f.Pager->Height()));

    // Maximized, the window has no frame and the children reach its edges.
    f.Form->SetWindowState(wsMaximized);
    QApplication::processEvents();
    EXPECT_EQ(f.Pager->Left(), 0);
    EXPECT_EQ(f.Pager->Top(), 0);
}

TEST_F(VodToolBarFormTest, HitTestsThroughTheWindowMessage)
{
    RibbonForm f;
    TVodToolBarForm* form = f.Form;
    // The message carries a screen position, so the client point is converted first. The form
    // stands at (100, 100), and unconverted points would miss the bands.
    const auto hit = [&](int X, int Y) {
        const TPoint screen = form->ClientToScreen({X, Y});
        return int(form->Perform(WM_NCHITTEST, 0, MakeMousePos(screen.X, screen.Y)));
    };
    EXPECT_EQ(hit(2, 2), HTTOPLEFT);
    EXPECT_EQ(hit(2, 25), HTLEFT);
    EXPECT_EQ(hit(599, 299), HTBOTTOMRIGHT);
    EXPECT_EQ(hit(300, 200), HTCLIENT);
    form->SetSubclassAsRibbon(false);
    EXPECT_EQ(hit(2, 2), HTCLIENT);
}

TEST_F(VodToolBarFormTest, ThePagersEdgeStripsShowSizingCursorsAndPressesSizeTheForm)
{
    RibbonForm f;
    f.Show();
    TVodToolBarPager* pager = f.Pager;
    TVodToolBarForm* form = f.Form;
    // The pager sits inside the drawn one-pixel frame.
    ASSERT_EQ(pager->Left(), 1);
    ASSERT_EQ(pager->Top(), 1);
    struct Case {
        QPoint Point; // pager coordinates
        Qt::CursorShape Shape;
    };
    const int w = pager->Width();
    const Case cases[] = {{{300, 1}, Qt::SizeVerCursor}, {{1, 1}, Qt::SizeFDiagCursor}, {{1, 60}, Qt::SizeHorCursor},
        {{w - 2, 60}, Qt::SizeHorCursor}, {{w - 2, 1}, Qt::SizeBDiagCursor}, {{300, 60}, Qt::ArrowCursor}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Point.x() << "," << c.Point.y());
        SendMouse(pager, QEvent::MouseMove, c.Point);
        EXPECT_EQ(pager->cursor().shape(), c.Shape);
    }

    // A press on the right strip drags the right edge; at 299 the ribbon hides.
    const int height = pager->Height();
    const QPoint start = pager->mapToGlobal(QPoint(w - 2, 60));
    // Puts the real pointer where the press is reported, so that the drag starts from one position
    // whichever of the two is read.
    QCursor::setPos(start);
    SendMouse(pager, QEvent::MouseButtonPress, {w - 2, 60}, Qt::LeftButton);
    // From the press on, the form follows the pointer and the input goes to the mouse grabber, so
    // the move and the release are sent there and not to the pager.
    ASSERT_EQ(FormFollowingPointer(), form);
    // Moving 301 pixels left takes the width from 600 to 299, the first width at which the ribbon
    // hides.
    ASSERT_TRUE(SendToMouseGrabber(QEvent::MouseMove, start + QPoint(-301, 0)));
    EXPECT_EQ(form->Width(), 299);
    EXPECT_TRUE(pager->HideState());
    ASSERT_TRUE(SendToMouseGrabber(QEvent::MouseButtonRelease, start + QPoint(-301, 0), Qt::LeftButton));
    EXPECT_EQ(FormFollowingPointer(), nullptr);
    form->SetWidth(600);
    EXPECT_FALSE(pager->HideState());
    // Hiding shrinks the pager to its caption bar, so the earlier height has to come back exactly
    // once the form is wide again.
    EXPECT_EQ(pager->Height(), height);
}

TEST_F(VodToolBarFormTest, BelowThreeHundredPixelsTheRibbonShowsItsCaptionBarOnly)
{
    RibbonForm f;
    TVodToolBarPager* pager = f.Pager;
    auto* qat = new TVodQuickAccessToolBar(f.Form);
    qat->SetParent(pager);
    auto* appButton = new TVodShapeButton(f.Form);
    appButton->SetParent(pager);
    const int height = pager->Height();
    // Without this difference the height check in the loop would pass whether the ribbon was
    // hidden or not.
    ASSERT_GT(height, pager->Caption()->Height());

    struct Step {
        int Width;
        bool Hidden;
    };
    // Exactly 300 changes nothing either way.
    const Step steps[] = {{300, false}, {299, true}, {300, true}, {301, false}, {250, true}, {600, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Width);
        f.Form->SetWidth(s.Width);
        EXPECT_EQ(pager->HideState(), s.Hidden);
        EXPECT_EQ(pager->Height(), s.Hidden ? pager->Caption()->Height() : height);
        EXPECT_EQ(qat->Visible(), !s.Hidden);
        EXPECT_EQ(appButton->Visible(), !s.Hidden);
    }

    // A form loaded narrow starts with the ribbon hidden.
    RibbonForm narrow(250);
    EXPECT_TRUE(narrow.Pager->HideState());

    // What was hidden before stays hidden afterwards.
    qat->SetVisible(false);
    // The last step left the form at 600, so the toolbar was hidden by hand while the ribbon was
    // showing. Going narrow and back must bring back only what the ribbon hid itself, here the
    // button.
    f.Form->SetWidth(250);
    f.Form->SetWidth(600);
    EXPECT_FALSE(qat->Visible());
    EXPECT_TRUE(appButton->Visible());
}

TEST_F(VodToolBarFormTest, AMoveOfOurOwnSnapsInFlatTonesOrWhenTheRibbonDoesNotOwnTheCaption)
{
    struct Case {
        const char* Name;
        bool New, Flat, Subclass;
        int TopBelowWorkArea, ReleaseX; // the pointer's client X, which the move keeps
        bool Snaps;
    };
    // The form is 600 wide, so 500 is the last pointer X that snaps, and 19 below the work area is
    // the last top. The lower four cases keep the position favourable and vary only who owns the
    // caption and how the form was made; the last fails because a form made without a resource has
    // the arrangement setting off.
    const Case cases[] = {
        {"flat tones", false, true, true, 19, 500, true},
        {"flat tones, 20 below", false, true, true, 20, 500, false},
        {"flat tones, X = Width - 100", false, true, true, 0, 500, true},
        {"flat tones, X = Width - 99", false, true, true, 0, 501, false},
        {"ribbon owns the caption", false, false, true, 0, 100, false},
        {"ordinary form", false, false, false, 0, 100, true},
        {"made without a resource", true, true, true, 0, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each form starts without the tones the one before applied.
        MetroColorTones = UnsetTones();
        RibbonForm f(600, c.New);
        TVodToolBarForm* form = f.Form;
        // Starts the form at Y 300, far below the snapping zone, so that only the move can bring
        // it there.
        form->SetBounds(100, 300, 600, 300);
        if (c.Flat)
            form->SetColorTones(DistinctTones(0x101000));
        if (!c.Subclass)
            form->SetSubclassAsRibbon(false);
        f.Show();
        const QPoint grip = form->mapToGlobal(QPoint(c.ReleaseX, 10));
        QCursor::setPos(grip);
        StartFormMove(form, false);
        ASSERT_EQ(FormFollowingPointer(), form);
        // The form's top is 300 and should end at 20 + TopBelowWorkArea. For 19 the pointer moves
        // by 20 + 19 - 300 = -261, which puts the top at 39. X does not change, so the pointer
        // keeps its client X.
        const QPoint end = grip + QPoint(0, 20 + c.TopBelowWorkArea - 300);
        ASSERT_TRUE(SendToMouseGrabber(QEvent::MouseMove, end));
        ASSERT_TRUE(SendToMouseGrabber(QEvent::MouseButtonRelease, end, Qt::LeftButton));
        EXPECT_EQ(FormFollowingPointer(), nullptr);
        EXPECT_EQ(form->WindowState() == wsMaximized, c.Snaps);
    }
}

// ---- Flat tones ---------------------------------------------------------------------------

TEST_F(VodToolBarFormTest, FlatTonesDrawTheBorderInsetTheChildrenAndDrawTheGrip)
{
    RibbonForm f;
    TVodToolBarForm* form = f.Form;
    const TColorTones tones = DistinctTones(0x402000);
    const TColor selected = tones.Selected.BrushColor;
    // Without flat tones the grip changes nothing: the frame's one pixel only.
    form->SetSizeGrip(true);
    EXPECT_EQ(f.Pager->Left(), 1);
    EXPECT_EQ(f.Pager->Width(), 598);
    QImage face = PaintFace(form);
    EXPECT_EQ(face.pixel(300, 299), Rgb(TColor(0x808080)));
    // This pixel lies in the grip's first square once flat tones are on, so white here shows that
    // no grip is drawn without them.
    EXPECT_EQ(face.pixel(595, 295), qRgb(255, 255, 255));
    form->SetSizeGrip(false);

    form->SetColorTones(tones);
    ASSERT_TRUE(form->FlatTones());
    EXPECT_EQ(form->BorderStyle(), bsNone);
    EXPECT_TRUE(f.Pager->UsesColorTones());
    EXPECT_EQ(form->BorderColor(), selected);
    EXPECT_EQ(form->SizeGripColor(), selected);
    EXPECT_EQ(f.Pager->Left(), 2);
    // The flat look has side lines of two pixels, which leaves 600 - 4 = 596 for the pager.
    EXPECT_EQ(f.Pager->Width(), 596);

    // Two-pixel side lines and a one-pixel bottom line in the border colour.
    face = PaintFace(form);
    for (int x : {0, 1, 598, 599})
        EXPECT_EQ(face.pixel(x, 150), Rgb(selected)) << x;
    EXPECT_EQ(face.pixel(2, 150), qRgb(255, 255, 255));
    EXPECT_EQ(face.pixel(597, 150), qRgb(255, 255, 255));
    EXPECT_EQ(face.pixel(300, 299), Rgb(selected));
    // The bottom line is a single pixel, although the children are kept two pixels away from the
    // bottom.
    EXPECT_EQ(face.pixel(300, 298), qRgb(255, 255, 255));

    // The grip: rows of 4, 3, 2 and 1 squares of 2 x 2, the first at (R - 5, B - 5).
    form->SetSizeGrip(true);
    EXPECT_EQ(f.Pager->Width(), 596);
    face = PaintFace(form);
    // Squares are 3 pixels apart, 2 drawn and 1 gap. The bottom row starts at X 595, 592, 589 and
    // 586; each row above drops the leftmost square, so the top row at Y 286 has only the one at X
    // 595.
    QSet<QPoint> dots;
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 4 - row; ++i)
            for (int dx = 0; dx < 2; ++dx)
                for (int dy = 0; dy < 2; ++dy)
                    dots.insert(QPoint(600 - 5 - 3 * i + dx, 300 - 5 - 3 * row + dy));
    // Checks every pixel from (584, 284) to (597, 297), gaps and blank corner included. The loops
    // stop at 298 to leave out the side lines and the bottom line, which have the same colour as
    // the grip.
    for (int y = 300 - 16; y < 298; ++y)
        for (int x = 600 - 16; x < 598; ++x) {
            const QRgb expected = dots.contains(QPoint(x, y)) ? Rgb(selected) : qRgb(255, 255, 255);
            ASSERT_EQ(face.pixel(x, y), expected) << x << "," << y;
        }

    // Maximized: no grip.
    form->SetWindowState(wsMaximized);
    face = PaintFace(form);
    // The image was made at the maximized size, so the corner is worked out from the form's
    // present width and height.
    EXPECT_NE(face.pixel(form->Width() - 5, form->Height() - 5), Rgb(selected));
}

TEST_F(VodToolBarFormTest, AdjustClientRectPerLook)
{
    struct Case {
        const char* Name;
        bool Flat, Grip, Single, Thick;
        TRect Expected; // insets: left, top, right, bottom
    };
    // The grip takes room only in the flat look, where the bottom inset grows from 2 to 16 and the
    // sides stay as they are. The flat look has no top inset, so the pager reaches the upper edge.
    const Case cases[] = {
        {"drawn frame", false, false, false, false, {1, 1, 1, 1}},
        {"drawn frame, grip", false, true, false, false, {1, 1, 1, 1}},
        {"flat", true, false, false, false, {2, 0, 2, 2}},
        {"flat, grip", true, true, false, false, {2, 0, 2, 16}},
        {"single border", false, false, true, false, {1, 1, 1, 1}},
        {"single thick border", false, false, true, true, {3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each form starts without the tones the one before applied.
        MetroColorTones = UnsetTones();
        RibbonForm f;
        TVodToolBarForm* form = f.Form;
        if (c.Flat)
            form->SetColorTones(DistinctTones(0x100000));
        form->SetSizeGrip(c.Grip);
        form->SetSingleBorder(c.Single);
        form->SetThickBorder(c.Thick);
        TRect rect {0, 0, 600, 300};
        form->AdjustClientRect(rect);
        // Expected holds insets, so its right and bottom are subtracted from the size: the flat
        // form with a grip gives {2, 0, 598, 284}.
        EXPECT_EQ(rect, (TRect {c.Expected.Left, c.Expected.Top, 600 - c.Expected.Right, 300 - c.Expected.Bottom}));
    }
}

TEST_F(VodToolBarFormTest, TonesGivenWhileLoadingApplyOnceAfterwards)
{
    RibbonForm f(600, false, false);
    auto* appButton = new TVodShapeButton(f.Form);
    appButton->SetParent(f.Pager);
    f.Form->BeginLoading();
    const TColorTones tones = DistinctTones(0x203000);
    f.Form->SetColorTones(tones);
    // The repeated call must not queue a second change; the message count at the end of the test
    // would show it.
    f.Form->SetColorTones(tones);
    EXPECT_TRUE(f.Form->TonesPending());
    EXPECT_FALSE(f.Form->FlatTones());
    // The pager waits for the form.
    f.Pager->SetColorTones(tones);
    EXPECT_FALSE(f.Pager->UsesColorTones());

    f.Form->Loaded();
    // Loaded does not apply the tones itself. It leaves them to a posted event, so the form turns
    // flat only after the queue has been run.
    EXPECT_FALSE(f.Form->FlatTones());
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_FALSE(f.Form->TonesPending());
    EXPECT_TRUE(f.Form->FlatTones());
    EXPECT_TRUE(f.Pager->UsesColorTones());
    EXPECT_EQ(f.Form->BorderColor(), tones.Selected.BrushColor);
    // A single entry proves that two calls on the form and one on the pager ended in one change
    // reaching the button.
    const std::vector<std::pair<unsigned, unsigned>> once {{WM_TBSETMETRO, 1}};
    EXPECT_EQ(appButton->Received, once);
}

TEST_F(VodToolBarFormTest, TheToneMessagesApplyTheUnitsTones)
{
    RibbonForm f;
    const TColorTones metro = DistinctTones(0x104000);
    const TColorTones office = DistinctTones(0x208000);
    MetroColorTones = metro;
    Office2013ColorTones = office;
    f.Form->Perform(WM_TBSETOFFICE2013, 1, 0);
    EXPECT_TRUE(f.Form->FlatTones());
    EXPECT_EQ(f.Form->BorderColor(), office.Selected.BrushColor);
    // The office message also copies its tones into MetroColorTones. That is why the record is set
    // again below: otherwise the second message would apply the office tones once more and the
    // checks could not tell the two apart.
    EXPECT_EQ(MetroColorTones, office);
    EXPECT_EQ(f.Pager->Color(), office.Background.BrushColor);
    MetroColorTones = metro;
    f.Form->Perform(WM_TBSETMETRO, 1, 0);
    EXPECT_EQ(f.Form->BorderColor(), metro.Selected.BrushColor);
    EXPECT_EQ(f.Pager->Color(), metro.Background.BrushColor);
}

TEST_F(VodToolBarFormTest, AFormMadeLaterTakesTheLastAppliedTones)
{
    const TColorTones tones = DistinctTones(0x305000);
    {
        // This form is gone before the next is built, so the tones can reach the later forms only
        // through the process-wide record.
        RibbonForm first;
        first.Form->SetColorTones(tones);
    }
    EXPECT_EQ(MetroColorTones, tones);
    // From a resource: once loaded.
    RibbonForm loaded(600, false, false);
    EXPECT_TRUE(loaded.Form->TonesPending());
    loaded.Form->Loaded();
    // A form from a resource applies the inherited tones through the event queue, so the queue
    // must run before the checks. The form made without a resource below needs no such step.
    QApplication::sendPostedEvents();
    EXPECT_TRUE(loaded.Form->FlatTones());
    EXPECT_TRUE(loaded.Pager->UsesColorTones());
    // Without one: at once.
    TVodToolBarForm made(nullptr, 0);
    EXPECT_TRUE(made.FlatTones());
    EXPECT_EQ(made.BorderColor(), tones.Selected.BrushColor);
}

// The application button's stand-in that, when told of the new tones, asks the form for
// other tones from inside the first change.
class TReenteringButton : public TVodShapeButton {
public:
    using TVodShapeButton::TVodShapeButton;
    void WndProc(TMessage& Message) override
    {
        // The request is made before the inherited handling, while the form is still in the middle
        // of its own change. A null Form turns this off, and the button then acts like its base
        // class.
        if (Message.Msg == WM_TBSETMETRO && Form)
            Form->SetColorTones(Other);
        TVodShapeButton::WndProc(Message);
    }
    TVodToolBarForm* Form = nullptr;
    TColorTones Other;
};

TEST_F(VodToolBarFormTest, ToneChangesFromEitherSideReachTheOtherAndNestedOnesAreIgnored)
{
    RibbonForm f;
    auto* button = new TReenteringButton(f.Form);
    button->SetParent(f.Pager);
    const TColorTones first = DistinctTones(0x100000);
    const TColorTones second = DistinctTones(0x200000);
    button->Form = f.Form;
    button->Other = second;

    // The form hands its tones to the pager; the pager's notice re-enters the form: ignored.
    f.Form->SetColorTones(first);
    // Had the nested request been carried out, second would show up here and in the two colours
    // below.
    EXPECT_EQ(MetroColorTones, first);
    EXPECT_EQ(f.Form->BorderColor(), first.Selected.BrushColor);
    EXPECT_EQ(f.Pager->Color(), first.Background.BrushColor);

    // The pager hands its tones to the form (border width 2).
    button->Form = nullptr;
    // Any width other than 2 will do: it shows that the tones coming from the pager set the width,
    // and that the 2 is not left from the first change.
    f.Form->SetBorderWidth(5);
    // The button's Form was cleared first because the button would ask for these same tones, and
    // the result could then not be credited to the pager.
    f.Pager->SetColorTones(second);
    EXPECT_EQ(MetroColorTones, second);
    EXPECT_EQ(f.Form->BorderColor(), second.Selected.BrushColor);
    EXPECT_EQ(f.Form->BorderWidth(), 2);
}

TEST_F(VodToolBarFormTest, OfficeTonesGiveTheFormTheirButtonsAndLeavingFlatModeRestoresIt)
{
    RibbonForm f;
    TVodToolBarForm* form = f.Form;
    const TBorderStyle style = form->BorderStyle();
    TAppColor app;
    app.SetAppButtonColor(0x0000A0);
    app.SetSelectedColor(0x00D000);
    TOfficeTones tones;
    tones.Buttons = DistinctTones(0x100000);
    tones.Tab = DistinctTones(0x200000);
    tones.Pager = DistinctTones(0x300000);
    // Only the address is stored, so app has to outlive each use of tones, including the second
    // SetOfficeTones call.
    tones.App = &app;
    form->SetThickBorder(true);
    f.Pager->SetOfficeTones(tones, gsOffice2013);
    EXPECT_TRUE(form->FlatTones());
    EXPECT_TRUE(form->Office2013());
    EXPECT_FALSE(form->ThickBorder());
    // The border takes the application button's colour and not the Selected tone of Buttons, which
    // would be in the 0x100020 range.
    EXPECT_EQ(form->BorderColor(), TColor(0x0000A0));
    EXPECT_EQ(form->BorderWidth(), 2);
    // The grip takes the working tones' selected colour.
    EXPECT_EQ(form->SizeGripColor(), TColor(0x00D000));

    // A look that leaves the pager's flat mode gives the form its frame back.
    f.Pager->SetOfficeTones(tones, gsWindows8);
    EXPECT_FALSE(form->FlatTones());
    // The style was recorded before any tones were applied, so this shows that the form remembers
    // its own style through the flat look.
    EXPECT_EQ(form->BorderStyle(), style);
}

// ---- Ribbon and dock panel ----------------------------------------------------------------

TEST_F(VodToolBarFormTest, SwitchingBetweenRibbonAndDockPanelLeavesEachOnItsParent)
{
    auto* form = new TVodToolBarForm(nullptr);
    form->SetBounds(0, 0, 600, 400);
    // The controls are kept by holders of their own while they are off the form.
    auto* ribbonHolder = new TCustomControl(form);
    ribbonHolder->SetParent(form);
    ribbonHolder->SetVisible(false);
    auto* panelHolder = new TCustomControl(form);
    panelHolder->SetParent(form);
    panelHolder->SetVisible(false);
    // Each control gets its holder as both owner and parent. The owner matters for the switches: a
    // control taken off the form is put back on its owner.
    auto* ribbon = new TVodToolBarPager(ribbonHolder);
    ribbon->SetParent(ribbonHolder);
    ribbon->Loaded();
    auto* panel = new TVodDockPanel(panelHolder);
    panel->SetParent(panelHolder);
    form->Loaded();

    // Starts in the dock panel state: the panel moves onto the form, the ribbon stays with its
    // holder, and the form becomes an ordinary sizeable window with a system frame.
    form->InitDockPanelAndRibbon(panel, ribbon);
    EXPECT_EQ(ribbon->Parent(), ribbonHolder);
    EXPECT_EQ(panel->Parent(), form);
    EXPECT_FALSE(form->SubclassAsRibbon());
    EXPECT_EQ(form->BorderStyle(), bsSizeable);
    EXPECT_FALSE(form->windowFlags() & Qt::FramelessWindowHint);

    form->SwitchFromDockPanelToRibbon(panel, ribbon);
    EXPECT_EQ(ribbon->Parent(), form);
    EXPECT_EQ(panel->Parent(), panelHolder);
    EXPECT_TRUE(form->SubclassAsRibbon());
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);

    form->SwitchFromRibbonToDockPanel(ribbon, panel);
    EXPECT_EQ(ribbon->Parent(), ribbonHolder);
    EXPECT_EQ(panel->Parent(), form);

    // An owner that is no windowed control cannot take the control back.
    TComponent owner(nullptr);
    // The owner here is a plain component while the parent is the form, so the cast of the owner
    // to a windowed control fails with EInvalidCast.
    auto* stray = new TVodToolBarPager(&owner);
    stray->SetParent(form);
    EXPECT_THROW(form->SwitchFromRibbonToDockPanel(stray, panel), EInvalidCast);
    // The stray pager is freed before the form it sits on and before its owner leaves scope, so
    // neither is left to destroy it. The form then takes the holders and their controls with it.
    Free(stray);
    Free(form);
}

} // namespace
