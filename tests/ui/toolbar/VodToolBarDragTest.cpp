// Dragging toolbars offscreen with Qt Test input: the grip drag along and out of a dock panel
// (tear-off thresholds, OnCanFloat, AllowFloating), the floating caption drag back onto a
// panel, the dock targets a drag collects, click suppression and the grip cursor.
#include "ToolBarTestSupport.h"
#include "ui/toolbar/VodDockPanel.h"
#include "ui/toolbar/VodFloatingWindow.h"

#include <QPointer>

namespace {

// A shown 500 x 400 form at (100, 100) with dock panels on all four sides and a toolbar of
// three 23 x 20 items docked in the top panel.
struct DockForm {
    // The panels and the toolbar get their parents before Show, so the toolbar is already docked
    // when the window first appears.
    DockForm()
    {
        // The form has no owner, so the destructor must free it; panels, toolbars and items are
        // created with the form as their owner.
        Form = new TForm(nullptr);
        Form->SetBounds(100, 100, 500, 400);
        for (TDockAlign side : {daTop, daBottom, daLeft, daRight}) {
            auto* panel = new TVodDockPanel(Form);
            panel->SetParent(Form);
            panel->SetAlign(side);
            // The enum value serves as the array index, which needs the four sides to have values
            // from 0 to 3.
            Panels[side] = panel;
        }
        Bar = AddBar(Top(), QStringLiteral("Bar"));
        Form->Show();
        QApplication::setActiveWindow(Form);
        // The drags rely on an active window. A timeout is recorded as a failure but does not stop
        // the test, because ASSERT cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form));
    }
    ~DockForm() { Free(Form); }
    DockForm(const DockForm&) = delete;
    DockForm& operator=(const DockForm&) = delete;

    // Adds the items first and sets the parent last, so the panel receives a toolbar that already
    // has its content. The panel decides the orientation: in the left panel the toolbar becomes
    // vertical.
    TVodToolBar* AddBar(TVodDockPanel* panel, const QString& name)
    {
        auto* bar = new TVodToolBar(Form);
        bar->SetName(name);
        for (int index = 0; index < 3; ++index)
            bar->AddToolBarControl(new TFixedItem(Form, 23, 20));
        bar->SetParent(panel);
        return bar;
    }
    TVodDockPanel* Top() const { return Panels[daTop]; }
    TVodDockPanel* Left() const { return Panels[daLeft]; }

    TForm* Form;
    TVodDockPanel* Panels[4] {};
    TVodToolBar* Bar;
};

// The result holds for the widget's place at the time of the call. Once a drag has moved the
// widget, the same local point gives another screen point.
QPoint ScreenOf(const QWidget* widget, QPoint at)
{
    return widget->mapToGlobal(at);
}

// A move (button held) to a screen point, sent to the widget that has the drag.
void MoveToScreen(QWidget* widget, QPoint screen)
{
    // The local position is worked out at the moment of sending. A toolbar that moved with the
    // last step therefore still gets an event for the intended screen point.
    QTest::mouseMove(widget, widget->mapFromGlobal(screen));
}

void ReleaseAtScreen(QWidget* widget, QPoint screen)
{
    QTest::mouseRelease(widget, Qt::LeftButton, {}, widget->mapFromGlobal(screen));
}

// Local point in the toolbar, used by the tests as the usual place to press; the first test
// asserts that it lies on the grip.
const QPoint Grip(3, 10);

// The screen point 150 pixels right of where the grip starts, distance pixels below the top
// panel.
QPoint BelowPanel(const DockForm& f, int distance)
{
    // The x comes from the toolbar's current Left, so a test has to take this point before the
    // drag moves the toolbar. With distance 0 the y is the first row below the panel.
    return QPoint(ScreenOf(f.Top(), QPoint(f.Bar->Left() + Grip.x() + 150, 0)).x(),
        ScreenOf(f.Top(), QPoint(0, f.Top()->Height())).y() + distance);
}

// Drops the rectangles and keeps the order of DockTargets(). Callers sort before comparing, since
// the order in which panels are collected is not part of the expectation.
std::vector<TVodDockPanel*> TargetPanels(const TVodCustomToolBar* bar)
{
    std::vector<TVodDockPanel*> panels;
    for (const TVodCustomToolBar::TDockTarget& target : bar->DockTargets())
        panels.push_back(target.Panel);
    return panels;
}

} // namespace

// Runs the cases on one form, so each round must leave the toolbar without a drag and without the
// grip cursor before the next begins.
TEST(VodToolBarDrag, GripPressStartsADragUnlessLocked)
{
    DockForm f;
    ASSERT_EQ(f.Bar->GetToolBarState(), tsDocked);
    ASSERT_TRUE(f.Bar->PtInDragGrip(TPoint {Grip.x(), Grip.y()}));
    struct Case {
        bool Locked;
        Qt::MouseButton Button;
        bool Drags;
    };
    // An unlocked left press is the one combination that drags; the other two cases change one
    // condition each.
    const Case cases[]
        = {{false, Qt::LeftButton, true}, {true, Qt::LeftButton, false}, {false, Qt::RightButton, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "locked " << c.Locked << " button " << c.Button);
        f.Bar->SetLocked(c.Locked);
        // Hovering the grip shows the move cursor unless locked.
        f.Bar->Perform(WM_MOUSEMOVE, 0, MakeMousePos(Grip.x(), Grip.y()));
        // Comparing two booleans checks both directions: the move cursor must be there when
        // unlocked and must be absent when locked.
        EXPECT_EQ(f.Bar->Cursor() == crSizeAll, !c.Locked);
        // Leaving the grip has to take the move cursor away again, which also gives the next case
        // a clean start.
        f.Bar->Perform(WM_MOUSEMOVE, 0, MakeMousePos(40, 10));
        EXPECT_NE(f.Bar->Cursor(), crSizeAll);

        QTest::mousePress(f.Bar, c.Button, {}, Grip);
        EXPECT_EQ(f.Bar->Dragging(), c.Drags);
        QTest::mouseRelease(f.Bar, c.Button, {}, Grip);
        EXPECT_FALSE(f.Bar->Dragging());
    }
}

// Walks the pointer across the tear-off threshold: 20 and 26 pixels below the panel keep the
// toolbar docked, 27 tears it off.
TEST(VodToolBarDrag, TearsOffOnlyWellBelowThePanel)
{
    DockForm f;
    int undocked = 0;
    f.Bar->OnUnDocked = [&](TObject*) { ++undocked; };
    const int row = f.Bar->Row();
    // Taken once before the press, so the later points are offsets from a fixed screen position
    // and do not drift with the toolbar.
    const QPoint start = BelowPanel(f, 0);
    QTest::mousePress(f.Bar, Qt::LeftButton, {}, Grip);
    // Both distances lie outside the panel's target rectangle, which reaches 15 pixels below it.
    // Leaving that rectangle is therefore not enough to undock.
    for (int distance : {20, 26}) {
        MoveToScreen(f.Bar, start + QPoint(0, distance));
        EXPECT_EQ(f.Bar->GetToolBarState(), tsDocked) << distance;
        EXPECT_EQ(f.Bar->Parent(), f.Top());
        EXPECT_EQ(f.Bar->Row(), row);
    }
    // The event must not fire while the toolbar merely resists; the same counter has to read
    // exactly 1 after the next move.
    EXPECT_EQ(undocked, 0);

    const QPoint pointer = start + QPoint(0, 27);
    MoveToScreen(f.Bar, pointer);
    // Fatal on failure, because the rest of the test works with the floating window.
    ASSERT_EQ(f.Bar->GetToolBarState(), tsFloating);
    EXPECT_EQ(undocked, 1);
    TFloatingWindow* window = f.Bar->FloatingWindow();
    ASSERT_NE(window, nullptr);
    // The pointer keeps its place on the grip, now on the floating caption.
    EXPECT_EQ(window->pos(), pointer - f.Bar->pos() - Grip);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(f.Bar->Dragging());

    // The window follows the pointer until the release.
    MoveToScreen(f.Bar, pointer + QPoint(30, 40));
    // Window position plus the toolbar's place inside the window plus the grip offset must give
    // the pointer again, here after a shift of (30, 40).
    EXPECT_EQ(window->pos(), pointer + QPoint(30, 40) - f.Bar->pos() - Grip);
    ReleaseAtScreen(f.Bar, pointer + QPoint(30, 40));
    EXPECT_FALSE(f.Bar->Dragging());
    // The release ends the drag but not the floating state.
    EXPECT_EQ(f.Bar->GetToolBarState(), tsFloating);
}

// Checks that the tear-off keeps the pointer on the toolbar, even when the grip was grabbed lower
// than the floating caption's drag area reaches.
TEST(VodToolBarDrag, ATornOffToolBarIsCarriedByItsCaptionAtTheGrabbedPlace)
{
    // The grip point pressed and where the pointer sits on the floating toolbar: the same
    // place, or the nearest on the part of the caption that drags it.
    struct Case {
        QPoint Grab;
        QPoint OnToolBar;
    };
    // The first two grabs stay where they were. The third is too low for the caption, so y 22
    // becomes 15 while x stays 4.
    const Case cases[] = {{{3, 10}, {3, 10}}, {{1, 2}, {1, 2}}, {{4, 22}, {4, 15}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "grab " << c.Grab.x() << "," << c.Grab.y());
        // A fresh form per case, since the previous round left its toolbar floating.
        DockForm f;
        // The deepest grab is at y 22, so the docked toolbar has to be taller than that for the
        // press to land on it.
        ASSERT_GT(f.Bar->Height(), c.Grab.y());
        ASSERT_TRUE(f.Bar->PtInDragGrip(TPoint {c.Grab.x(), c.Grab.y()}));
        QTest::mousePress(f.Bar, Qt::LeftButton, {}, c.Grab);
        // 40 pixels is past the threshold of 27, so a single move tears the toolbar off.
        const QPoint pointer = BelowPanel(f, 40);
        MoveToScreen(f.Bar, pointer);
        ASSERT_EQ(f.Bar->GetToolBarState(), tsFloating);
        TFloatingWindow* window = f.Bar->FloatingWindow();
        // Mapped after the move, so this is the pointer's place on the toolbar in its new window.
        const QPoint onToolBar = f.Bar->mapFromGlobal(pointer);
        EXPECT_EQ(onToolBar, c.OnToolBar);
        // On the toolbar, which covers the window's edge bands there, not on the window's
        // corner.
        EXPECT_TRUE(f.Bar->PtInFloatingCaption(TPoint {onToolBar.x(), onToolBar.y()}));
        EXPECT_NE(window->pos(), pointer);
        // It stays there while the drag goes on.
        MoveToScreen(f.Bar, pointer + QPoint(-25, 12));
        // If the window follows by the same (-25, 12) as the pointer, the local point does not
        // change.
        EXPECT_EQ(f.Bar->mapFromGlobal(pointer + QPoint(-25, 12)), c.OnToolBar);
        ReleaseAtScreen(f.Bar, pointer + QPoint(-25, 12));
        EXPECT_FALSE(f.Bar->Dragging());
    }
}

// One drag without a release in between: first 40 pixels along the row, then straight into the
// left panel.
TEST(VodToolBarDrag, GripDragMovesAlongTheRowAndIntoAnotherPanel)
{
    DockForm f;
    const int left = f.Bar->Left();
    QTest::mousePress(f.Bar, Qt::LeftButton, {}, Grip);
    // The target is computed from the toolbar's place before the move: local (43, 10), which is 40
    // pixels right of the press.
    MoveToScreen(f.Bar, ScreenOf(f.Bar, Grip + QPoint(40, 0)));
    EXPECT_EQ(f.Bar->Left(), left + 40);
    EXPECT_EQ(f.Bar->Parent(), f.Top());

    // Well below the top panel and inside the left one's grown rectangle: docked there at
    // once, without floating on the way.
    TVodDockPanel* docked = nullptr;
    // Set after the first move, so it records just the docking into the other panel.
    f.Bar->OnDocked = [&](TObject*, TVodDockPanel* panel) { docked = panel; };
    // 5 pixels beyond the panel's right edge is inside the 15 pixels by which its target rectangle
    // is grown.
    const QPoint inLeft = ScreenOf(f.Left(), QPoint(f.Left()->Width() + 5, f.Left()->Height() / 2));
    MoveToScreen(f.Bar, inLeft);
    EXPECT_EQ(f.Bar->Parent(), f.Left());
    EXPECT_EQ(docked, f.Left());
    EXPECT_FALSE(f.Bar->IsHorizontal());
    EXPECT_EQ(f.Bar->FloatingWindow(), nullptr);
    // Changing the parent must not end the drag; the toolbar keeps reacting until the button goes
    // up.
    EXPECT_TRUE(f.Bar->Dragging());
    ReleaseAtScreen(f.Bar, inLeft);
    EXPECT_FALSE(f.Bar->Dragging());
}

// Floating can be stopped by the event or by the property. In both cases the drag itself goes on
// and the toolbar stays docked.
TEST(VodToolBarDrag, RefusedOrForbiddenFloatingKeepsTheToolBarDocked)
{
    struct Case {
        const char* Name;
        bool AllowFloating;
        bool CanFloat;
    };
    const Case cases[] = {{"OnCanFloat refuses", true, false}, {"AllowFloating off", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DockForm f;
        f.Bar->SetAllowFloating(c.AllowFloating);
        int asked = 0;
        // Counts the questions as well as answering them, so the test can tell a refusal from a
        // question that was not asked.
        f.Bar->OnCanFloat = [&](TObject*, bool& allow) {
            ++asked;
            allow = c.CanFloat;
        };
        const QPoint start = BelowPanel(f, 0);
        QTest::mousePress(f.Bar, Qt::LeftButton, {}, Grip);
        // Starts at the first distance that would tear off and goes far beyond it, so that
        // repeated attempts are refused too.
        for (int distance : {27, 60, 200})
            MoveToScreen(f.Bar, start + QPoint(0, distance));
        EXPECT_EQ(f.Bar->GetToolBarState(), tsDocked);
        EXPECT_EQ(f.Bar->FloatingWindow(), nullptr);
        EXPECT_TRUE(f.Bar->Dragging());
        // With AllowFloating off the handler must not be asked. With it on the exact count is left
        // open, as several moves may ask.
        EXPECT_EQ(asked > 0, c.AllowFloating);
        ReleaseAtScreen(f.Bar, start + QPoint(0, 200));
        EXPECT_FALSE(f.Bar->Dragging());
    }
}

// The way back: a floating toolbar is dragged by its caption, first freely and then into a panel,
// where the same drag carries on.
TEST(VodToolBarDrag, FloatingCaptionDragDocksIntoAPanelAndDragsOn)
{
    DockForm f;
    f.Bar->MakeFloating(300, 300, true);
    TFloatingWindow* window = f.Bar->FloatingWindow();
    ASSERT_NE(window, nullptr);
    TVodDockPanel* docked = nullptr;
    f.Bar->OnDocked = [&](TObject*, TVodDockPanel* panel) { docked = panel; };
    const QPoint caption(10, 5);
    ASSERT_TRUE(f.Bar->PtInFloatingCaption(TPoint {caption.x(), caption.y()}));
    QTest::mousePress(f.Bar, Qt::LeftButton, {}, caption);
    ASSERT_TRUE(f.Bar->Dragging());
    // Window position before the move; the window has to shift by the same (20, 10) as the
    // pointer.
    const QPoint start = window->pos();
    MoveToScreen(f.Bar, ScreenOf(f.Bar, caption) + QPoint(20, 10));
    EXPECT_EQ(window->pos(), start + QPoint(20, 10));

    // Into the left panel's grown rectangle (15 pixels right of it).
    const QPoint inside = ScreenOf(f.Left(), QPoint(f.Left()->Width() + 10, f.Left()->Height() / 2));
    // The point is 10 pixels past the panel's edge, so it hits because of the growth of 15 and
    // would miss the bare panel.
    MoveToScreen(f.Bar, inside);
    EXPECT_EQ(f.Bar->Parent(), f.Left());
    EXPECT_EQ(docked, f.Left());
    EXPECT_EQ(f.Bar->GetToolBarState(), tsDocked);
    EXPECT_FALSE(f.Bar->IsHorizontal());
    // Docking ends the floating window, so the test asks the toolbar again and leaves its earlier
    // window pointer alone.
    EXPECT_EQ(f.Bar->FloatingWindow(), nullptr);
    EXPECT_TRUE(f.Bar->Dragging());
    ReleaseAtScreen(f.Bar, inside);
    EXPECT_FALSE(f.Bar->Dragging());
}

// Floating adds the caption to the toolbar's height; docking has to take it off again, here from a
// vertical start and through a direct Dock call.
TEST(VodToolBarDrag, DockingBackRestoresTheDockedThickness)
{
    DockForm f;
    TVodToolBar* bar = f.AddBar(f.Left(), QStringLiteral("Vertical"));
    ASSERT_FALSE(bar->IsHorizontal());
    bar->MakeFloating(300, 300, true);
    EXPECT_TRUE(bar->IsHorizontal());
    // Even a toolbar that came from a vertical panel floats horizontally, with its docked
    // thickness below the caption.
    EXPECT_EQ(bar->Height(), bar->SizeAtDock() + bar->CaptionHeight());

    bar->Dock(f.Top());
    EXPECT_EQ(bar->GetToolBarState(), tsDocked);
    EXPECT_EQ(bar->FloatingWindow(), nullptr);
    EXPECT_EQ(bar->Height(), bar->SizeAtDock());
    // A docked toolbar keeps placing its items itself.
    bar->SetAutoPositionControls(false);
    // The request to turn it off has no effect while the toolbar is docked.
    EXPECT_TRUE(bar->AutoPositionControls());
}

// The targets are collected at the press and dropped at the release, so each mode is set before
// its own press.
TEST(VodToolBarDrag, DockTargetsFollowTheDockMode)
{
    DockForm f;
    // A panel on a plain control of the form, reached only through the form's walk.
    auto* holder = new TCustomControl(f.Form);
    holder->SetParent(f.Form);
    holder->SetBounds(200, 150, 120, 80);
    // Its parent is the holder, not the form, which is what separates dmAll from
    // dmAllParentDockPanels below.
    auto* nested = new TVodDockPanel(f.Form);
    nested->SetParent(holder);
    nested->SetAlign(daTop);
    struct Case {
        TDockMode Mode;
        std::vector<TVodDockPanel*> Targets;
    };
    const std::vector<TVodDockPanel*> all {
        f.Panels[daTop], f.Panels[daBottom], f.Panels[daLeft], f.Panels[daRight], nested};
    // The toolbar sits in the top panel. Its parent panels' mode takes the four panels directly on
    // the form, and the narrowest mode leaves the top panel alone.
    const Case cases[] = {
        {dmAll, all},
        {dmAllParentDockPanels, {f.Panels[daTop], f.Panels[daBottom], f.Panels[daLeft], f.Panels[daRight]}},
        {dmParentDockPanelOnly, {f.Top()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Mode));
        f.Bar->SetDockMode(c.Mode);
        QTest::mousePress(f.Bar, Qt::LeftButton, {}, Grip);
        std::vector<TVodDockPanel*> targets = TargetPanels(f.Bar);
        std::vector<TVodDockPanel*> expected = c.Targets;
        // Sorting both lists by address makes the comparison independent of the collection order.
        std::sort(targets.begin(), targets.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(targets, expected);
        QTest::mouseRelease(f.Bar, Qt::LeftButton, {}, Grip);
        EXPECT_TRUE(f.Bar->DockTargets().empty());
    }
}

// Three panels are ruled out for three reasons: the right one by the DockableTo mask, the bottom
// one by being hidden, the last by lying inside the dragged toolbar.
TEST(VodToolBarDrag, PanelsOutsideDockableToHiddenOrInsideTheToolBarAreNoTargets)
{
    DockForm f;
    f.Bar->SetDockableTo(AllDockAligns & ~DockAlignBit(daRight));
    f.Panels[daBottom]->SetVisible(false);
    // A panel inside one of the toolbar's items.
    auto* item = new TCustomControl(f.Form);
    item->SetBounds(0, 0, 40, 20);
    f.Bar->AddToolBarControl(item);
    // Docking here would make the toolbar a child of its own item, so the walk has to leave this
    // panel out.
    auto* inside = new TVodDockPanel(f.Form);
    inside->SetParent(item);
    QTest::mousePress(f.Bar, Qt::LeftButton, {}, Grip);
    std::vector<TVodDockPanel*> targets = TargetPanels(f.Bar);
    std::sort(targets.begin(), targets.end());
    std::vector<TVodDockPanel*> expected {f.Panels[daTop], f.Panels[daLeft]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(targets, expected);
    QTest::mouseRelease(f.Bar, Qt::LeftButton, {}, Grip);
}

// Each target rectangle is the panel in screen coordinates, extended by 15 pixels on the one side
// that faces the middle of the form.
TEST(VodToolBarDrag, TargetsAreGrownFifteenPixelsInwards)
{
    DockForm f;
    QTest::mousePress(f.Bar, Qt::LeftButton, {}, Grip);
    for (const TVodCustomToolBar::TDockTarget& target : f.Bar->DockTargets()) {
        TVodDockPanel* panel = target.Panel;
        SCOPED_TRACE(int(panel->Align()));
        const QPoint origin = ScreenOf(panel, QPoint(0, 0));
        TRect expected {origin.x(), origin.y(), origin.x() + panel->Width(), origin.y() + panel->Height()};
        // A left panel from x 100 to 110, for example, gets a target from 100 to 125; its other
        // three edges stay.
        switch (panel->Align()) {
        case daLeft: expected.Right += 15; break;
        case daTop: expected.Bottom += 15; break;
        case daRight: expected.Left -= 15; break;
        case daBottom: expected.Top -= 15; break;
        }
        EXPECT_EQ(target.Rect, expected);
    }
    // Without this count the loop above would pass on an empty target list.
    EXPECT_EQ(f.Bar->DockTargets().size(), 4u);
    QTest::mouseRelease(f.Bar, Qt::LeftButton, {}, Grip);
}

// In this mode the toolbar's own panel stays a target while it floats, and other panels are
// ignored.
TEST(VodToolBarDrag, FloatingWithOwnPanelOnlyDocksOnlyThere)
{
    DockForm f;
    f.Bar->SetDockMode(dmParentDockPanelOnly);
    f.Bar->MakeFloating(300, 300, true);
    const QPoint caption(10, 5);
    QTest::mousePress(f.Bar, Qt::LeftButton, {}, caption);
    // The middle of the left panel, a sure hit if that panel were among the targets.
    const QPoint overLeft = ScreenOf(f.Left(), QPoint(f.Left()->Width() / 2, f.Left()->Height() / 2));
    MoveToScreen(f.Bar, overLeft);
    EXPECT_EQ(f.Bar->GetToolBarState(), tsFloating);
    const QPoint overTop = ScreenOf(f.Top(), QPoint(200, f.Top()->Height() / 2));
    MoveToScreen(f.Bar, overTop);
    EXPECT_EQ(f.Bar->Parent(), f.Top());
    ReleaseAtScreen(f.Bar, overTop);
}

// The drag and the click share the same button press, so the toolbar has to tell them apart.
TEST(VodToolBarDrag, NoClickAfterAGripDrag)
{
    DockForm f;
    int clicks = 0;
    f.Bar->OnClick = [&](TObject*) { ++clicks; };
    QTest::mousePress(f.Bar, Qt::LeftButton, {}, Grip);
    MoveToScreen(f.Bar, ScreenOf(f.Bar, Grip + QPoint(5, 0)));
    // Computed again from the toolbar's present place, so the release arrives at local (8, 10)
    // however far the drag moved it.
    ReleaseAtScreen(f.Bar, ScreenOf(f.Bar, Grip + QPoint(5, 0)));
    EXPECT_EQ(clicks, 0);
    // A press and release on the grip alone is no click either; one beside the items is.
    QTest::mouseClick(f.Bar, Qt::LeftButton, {}, Grip);
    EXPECT_EQ(clicks, 0);
    // The items are 20 pixels high, so y 24 falls on the toolbar's own surface below them.
    QTest::mouseClick(f.Bar, Qt::LeftButton, {}, QPoint(40, 24));
    EXPECT_EQ(clicks, 1);
}

// Another control taking the mouse must end the drag as a release would, targets included.
TEST(VodToolBarDrag, LostCaptureEndsTheDrag)
{
    DockForm f;
    QTest::mousePress(f.Bar, Qt::LeftButton, {}, Grip);
    ASSERT_TRUE(f.Bar->Dragging());
    f.Form->SetMouseCapture(true);
    EXPECT_FALSE(f.Bar->Dragging());
    EXPECT_TRUE(f.Bar->DockTargets().empty());
    f.Form->SetMouseCapture(false);
    // The simulated button is still down although the drag is over, so it is let go to leave the
    // input state balanced.
    QTest::mouseRelease(f.Bar, Qt::LeftButton, {}, Grip);
}
