// The dock panel with real toolbars on a form: docking and its refusal, the order and scale
// of loading, stylers that go, parents it refuses, the corner pixels it lends its toolbars (also
// to their right handles and to a toolbar repainted alone), visibility and destruction, and
// its published properties.
#include "DockTestSupport.h"
#include "ToolBarPixels.h"
#include "platform/core/Properties.h"
#include "ui/base/VodTypes_JSON.h"
#include "ui/toolbar/VodFloatingWindow.h"
#include "ui/toolbar/VodToolBarAppearance.h"
#include "ui/toolbar/VodToolBarDraw.h"

#include <QTest>

namespace {

// Counts the docking events of a toolbar.
struct DockEvents {
    // Assigning the handlers replaces whatever was set before. The tests create this after the
    // toolbar has its starting parent or window, so the docking done by the set-up is not counted.
    explicit DockEvents(TVodCustomToolBar* toolBar)
    {
        toolBar->OnDocked = [this](TObject*, TVodDockPanel*) { ++Docked; };
        toolBar->OnUnDocked = [this](TObject*) { ++UnDocked; };
    }
    int Docked = 0;
    int UnDocked = 0;
};

// A top panel holding one full-size toolbar, so that no other toolbar fits into its row.
struct FullPanel {
    // All the toolbars are made while loading and get their rows in Finish. Mover's parent is the
    // form, so it starts undocked, and Other gives the bottom panel a row that must survive a
    // refused move.
    FullPanel()
    {
        Top = f.Panel("Top");
        Bottom = f.Panel("Bottom", daBottom);
        Full = f.Bar("Full", Top, 0, 0);
        Other = f.Bar("Other", Bottom, 0, 0);
        Mover = f.Bar("Mover", f.Form, 10, 200);
        f.Finish();
        // Set after Finish, when the toolbar already has its row. From then on the only row of Top
        // has no place left for another toolbar.
        Full->SetFullSize(true);
    }
    // Owns the form: its destructor frees the panels and toolbars with it, so the pointers below
    // are good only as long as f is open.
    DockForm f;
    TVodDockPanel* Top;
    TVodDockPanel* Bottom;
    TVodToolBar* Full;
    TVodToolBar* Other;
    TVodToolBar* Mover;
};

// A refused Dock must leave no trace. The test records the toolbar's state, bounds and row before
// the call and compares them afterwards, then unlocks the panel and repeats the same call to show
// that the lock alone caused the refusal.
TEST(VodDockPanel, AHeightLockedPanelWithoutRoomRefusesAToolBarWhichStaysWhereItWas)
{
    struct Case {
        const char* From;
        // A function rather than a pointer, because each case builds its own FullPanel and the
        // parent exists only then.
        std::function<TWinControl*(FullPanel&)> Parent;
    };
    const Case cases[] = {
        {"a form", [](FullPanel& p) { return p.f.Form; }},
        {"another panel", [](FullPanel& p) { return p.Bottom; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.From);
        FullPanel p;
        TVodToolBar* mover = p.Mover;
        // For the form this is the parent Mover already has; for the bottom panel it docks Mover
        // there, before the recorder is attached.
        mover->SetParent(c.Parent(p));
        ASSERT_EQ(p.Top->RowCount(), 1);
        // With the height locked the panel may not add a row, and the one it has is filled by
        // Full, so Mover has nowhere to go.
        p.Top->SetLockHeight(true);
        const TToolBarState state = mover->GetToolBarState();
        const QRect bounds = mover->BoundsRect();
        const int row = mover->RowIndex();
        const auto rows = RowNames(p.Bottom);
        DockEvents events(mover);

        mover->Dock(p.Top);
        EXPECT_EQ(mover->Parent(), c.Parent(p));
        EXPECT_EQ(mover->GetToolBarState(), state);
        EXPECT_EQ(mover->BoundsRect(), bounds);
        EXPECT_EQ(mover->RowIndex(), row);
        EXPECT_EQ(RowNames(p.Bottom), rows);
        // A toolbar on the form belongs to no dock panel, so null is expected there; in the other
        // case it must still name the bottom panel.
        EXPECT_EQ(mover->VodDockPanel(), c.Parent(p) == p.Bottom ? p.Bottom : nullptr);
        EXPECT_FALSE(p.Top->IsDocked(mover));
        EXPECT_EQ(RowNames(p.Top), (std::vector<std::vector<std::string>> {{"Full"}}));
        // The counters only go up, so a zero sum means both are zero: the toolbar was not even
        // undocked and put back.
        EXPECT_EQ(events.Docked + events.UnDocked, 0);

        // Without LockHeight the toolbar gets a row of its own.
        p.Top->SetLockHeight(false);
        mover->Dock(p.Top);
        EXPECT_EQ(mover->Parent(), p.Top);
        EXPECT_EQ(mover->GetToolBarState(), tsDocked);
        EXPECT_EQ(RowNames(p.Top), (std::vector<std::vector<std::string>> {{"Full"}, {"Mover"}}));
        EXPECT_EQ(events.Docked, 1);
        // Checked in both cases. Coming from the bottom panel it shows that the toolbar was taken
        // off the old panel's list, not entered on two.
        EXPECT_FALSE(p.Bottom->IsDocked(mover));
    }
}

// The floating variant of the refusal: the same window object must still hold the toolbar, so the
// window may not be closed before the panel has accepted.
TEST(VodDockPanel, ARefusedFloatingToolBarStaysInItsWindow)
{
    FullPanel p;
    // Docked first, so that the toolbar goes into its window from a panel and not from the form.
    p.Mover->SetParent(p.Bottom);
    p.Mover->MakeFloating(300, 300, true);
    ASSERT_EQ(p.Mover->GetToolBarState(), tsFloating);
    TFloatingWindow* window = p.Mover->FloatingWindow();
    ASSERT_NE(window, nullptr);
    p.Top->SetLockHeight(true);
    const QRect bounds = p.Mover->BoundsRect();
    DockEvents events(p.Mover);

    p.Mover->Dock(p.Top);
    EXPECT_EQ(p.Mover->Parent(), window);
    EXPECT_EQ(p.Mover->FloatingWindow(), window);
    EXPECT_EQ(p.Mover->GetToolBarState(), tsFloating);
    EXPECT_EQ(p.Mover->BoundsRect(), bounds);
    EXPECT_EQ(events.Docked + events.UnDocked, 0);
}

// Sets the toolbar unit's DPI scale for one test.
struct DPIScope {
    // The initialisers save both globals before the body overwrites them. The destructor puts them
    // back, also when a failed ASSERT leaves the test early.
    explicit DPIScope(float scale)
        : Scale(ToolBarDPIScale)
        , Initialized(ToolBarDPIInitialized)
    {
        ToolBarDPIScale = scale;
        ToolBarDPIInitialized = true;
    }
    ~DPIScope()
    {
        ToolBarDPIScale = Scale;
        ToolBarDPIInitialized = Initialized;
    }
    float Scale;
    bool Initialized;
};

// The rows are checked after the panel's Loaded but before that of the toolbars, so they must come
// from the positions set during loading.
TEST(VodDockPanel, LoadingPutsEachToolBarInARowOrderedByTopThenLeftAndScalesItsPosition)
{
    struct Case {
        float Scale;
        // At scale 1.5 the two coordinates go opposite ways: left is 150 / 1.5 = 100, top is 20 *
        // 1.5 = 30. At scale 1 both stay as set.
        int Left, Top; // of "Right" after the panel loaded
    };
    for (const Case c : {Case {1.0f, 150, 20}, Case {1.5f, 100, 30}}) {
        SCOPED_TRACE(c.Scale);
        // Declared before the form is made and destroyed after it is freed, so one scale holds for
        // the form's whole life.
        const DPIScope scope(c.Scale);
        auto* form = new TForm(nullptr);
        form->SetBounds(0, 0, 640, 400);
        auto* panel = new TVodDockPanel(form);
        panel->BeginLoading();
        panel->SetParent(form);
        std::vector<TVodToolBar*> bars;
        auto bar = [&](const char* name, int left, int top) {
            auto* toolBar = new TVodToolBar(form);
            // Loading starts before the toolbar gets its parent and bounds, as with a form
            // resource, where the position is still to be read when the component is created.
            toolBar->BeginLoading();
            toolBar->SetName(name);
            toolBar->SetParent(panel);
            toolBar->SetBounds(left, top, toolBar->Width(), toolBar->Height());
            bars.push_back(toolBar);
            return toolBar;
        };
        // Made in an order that differs from the expected one, so creation order cannot pass for
        // sorting. First leads with top 0; Left and Right share top 20, and left 10 comes before
        // 150.
        TVodToolBar* right = bar("Right", 150, 20);
        bar("Left", 10, 20);
        bar("First", 300, 0);
        panel->Loaded();
        // Equal tops do not merge toolbars: Left and Right still get a row each.
        EXPECT_EQ(RowNames(panel), (std::vector<std::vector<std::string>> {{"First"}, {"Left"}, {"Right"}}));
        EXPECT_EQ(right->Left(), c.Left);
        EXPECT_EQ(right->Top(), c.Top);
        for (TVodToolBar* toolBar : bars)
            toolBar->Loaded();
        Free(form);
    }
}

// The first block frees the styler under a living panel and checks the fallback. The loop has no
// expectations of its own: it passes if closing the form gets through with either creation order.
TEST(VodDockPanel, ARemovedStylerFallsBackToTheInternalOneAlsoWhileTheFormGoes)
{
    {
        DockForm f;
        TVodDockPanel* panel = f.Panel("Top");
        TVodToolBar* bar = f.Bar("Bar", panel, 0, 0);
        auto* styler = f.Builder->Make<TCustomVodToolBarStyler>("Styler");
        f.Finish();
        panel->SetToolBarStyler(styler);
        EXPECT_EQ(panel->CurrentToolBarStyler(), styler);
        EXPECT_EQ(bar->CurrentToolBarStyler(), styler);
        Free(styler);
        // The assigned styler is cleared, while the current one, which the docked toolbar follows
        // too, turns to the panel's internal styler.
        EXPECT_EQ(panel->ToolBarStyler(), nullptr);
        EXPECT_EQ(panel->CurrentToolBarStyler(), panel->InternalToolBarStyler());
        EXPECT_EQ(bar->CurrentToolBarStyler(), panel->InternalToolBarStyler());
    }
    // The styler made before or after the panel: either goes first while the form goes.
    for (bool stylerFirst : {true, false}) {
        SCOPED_TRACE(stylerFirst);
        DockForm f;
        TCustomVodToolBarStyler* styler = nullptr;
        if (stylerFirst)
            styler = f.Builder->Make<TCustomVodToolBarStyler>("Styler");
        TVodDockPanel* panel = f.Panel("Top");
        f.Bar("Bar", panel, 0, 0);
        if (!stylerFirst)
            styler = f.Builder->Make<TCustomVodToolBarStyler>("Styler");
        // Assigned while the components are still loading, unlike in the first block, where Finish
        // has already run.
        panel->SetToolBarStyler(styler);
        f.Finish();
        f.Close();
    }
}

TEST(VodDockPanel, APanelOnAPanelOrAToolBarIsRefused)
{
    DockForm f;
    TVodDockPanel* top = f.Panel("Top");
    TVodToolBar* bar = f.Bar("Bar", top, 0, 0);
    TVodDockPanel* other = f.Panel("Other", daLeft);
    f.Finish();
    for (TWinControl* parent : std::initializer_list<TWinControl*> {top, bar}) {
        try {
            other->SetParent(parent);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), "Invalid Parent");
        }
        // The exception must come before the parent changes: the panel is still on the form, ready
        // for the next attempt.
        EXPECT_EQ(other->Parent(), f.Form);
    }
    // Taking the parent away is not an invalid parent and must pass without an exception.
    other->SetParent(nullptr);
    EXPECT_EQ(other->Parent(), nullptr);
}

// A gradient from left to right, so every column of the panel has its own colour, and toolbars
// without a border.
void PaintThePanelAsAGradient(TCustomVodToolBarStyler* styler)
{
    styler->DockColor()->SetColor(0x000000);
    styler->DockColor()->SetColorTo(0xFFFFFF);
    styler->DockColor()->SetDirection(VodToolBar::gdHorizontal);
    styler->DockColor()->SetSteps(256);
    styler->SetBorderColor(clNone);
}

TEST(VodDockPanel, ADockedToolBarsCornerPixelsAreThePanelsBackgroundThere)
{
    DockForm f;
    TVodDockPanel* panel = f.Panel("Top");
    TVodToolBar* bar = f.Bar("Bar", panel, 0, 0);
    f.Finish();
    TCustomVodToolBarStyler* styler = panel->CurrentToolBarStyler();
    PaintThePanelAsAGradient(styler);
    // Without the handle the right corners belong to the toolbar's own face; the next test covers
    // them with the handle.
    bar->SetShowRightHandle(false);
    f.Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.Form));
    ASSERT_EQ(bar->Parent(), panel);
    bar->SetLeft(120);
    const QImage shown = f.Form->grab().toImage();
    // This picture is in panel coordinates and the grab in form coordinates, which is why x0 and
    // y0 add the panel's position and panelAt does not.
    const QImage background = *panel->GetDockImage()->Image();
    const int Lt = bar->Left(), Tp = bar->Top(), W = bar->Width(), H = bar->Height();
    const int x0 = panel->Left() + Lt, y0 = panel->Top() + Tp;
    // The probes of the upper left corner read the panel row Tp - 1, which exists only if the
    // toolbar does not touch the top edge.
    ASSERT_GT(Tp, 0);
    // The mask drops the alpha byte, so only the colours of the two images are compared.
    auto at = [&](int x, int y) { return shown.pixel(x0 + x, y0 + y) & 0xFFFFFF; };
    auto panelAt = [&](int x, int y) { return background.pixel(x, y) & 0xFFFFFF; };
    struct Probe {
        int X, Y; // in the toolbar
        int FromX, FromY; // in the panel
    };
    // The source is not always the pixel underneath. With the toolbar at left 120, its pixel (0,
    // 0) takes panel column 119 in the row above, and the bottom corners take row Tp + H, the
    // first one below the toolbar.
    const Probe probes[] = {
        {0, 0, Lt - 1, Tp - 1},
        {1, 0, Lt + 1, Tp - 1},
        {0, 1, Lt - 1, Tp},
        {0, H - 1, Lt - 1, Tp + H},
        {W - 1, 0, Lt + W - 1, Tp},
        {W - 2, 0, Lt + W - 2, Tp},
        {W - 1, H - 1, Lt + W - 1, Tp + H},
        {W - 2, H - 1, Lt + W - 2, Tp + H},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(at(p.X, p.Y), panelAt(p.FromX, p.FromY)) << p.X << ", " << p.Y;
    // Inside the corners the toolbar's own face shows.
    EXPECT_NE(at(W / 2, H / 2), panelAt(Lt + W / 2, Tp + H / 2));
}

// With the right handle shown, the handle's outer corners are rounded off with the panel's
// background buffer there, on a horizontal and on a vertical panel.
TEST(VodDockPanel, TheRightHandlesOuterCornersAreThePanelsBackgroundThere)
{
    struct Case {
        TDockAlign Align;
        const char* Name;
    };
    for (const Case c : {Case {daTop, "horizontal"}, Case {daLeft, "vertical"}}) {
        SCOPED_TRACE(c.Name);
        DockForm f;
        TVodDockPanel* panel = f.Panel("Panel", c.Align);
        TVodToolBar* bar = f.Bar("Bar", panel, 0, 0);
        f.Finish();
        TCustomVodToolBarStyler* styler = panel->CurrentToolBarStyler();
        PaintThePanelAsAGradient(styler);
        // Both ends of the handle's gradient are the same green, which gives the handle one flat
        // colour that the grey panel gradient cannot contain.
        styler->SetRightHandleColor(0x00FF00);
        styler->SetRightHandleColorTo(0x00FF00);
        ASSERT_TRUE(styler->RoundEdges());
        ASSERT_TRUE(bar->ShowRightHandle());
        f.Form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.Form));
        ASSERT_EQ(bar->Parent(), panel);
        // The toolbar is moved along its row: sideways on the top panel, downwards on the left
        // one.
        if (c.Align == daTop)
            bar->SetLeft(120);
        else
            bar->SetTop(60);
        const QImage shown = f.Form->grab().toImage();
        const QImage background = *panel->GetDockImage()->Image();
        const int Lt = bar->Left(), Tp = bar->Top(), W = bar->Width(), H = bar->Height();
        const int x0 = panel->Left() + Lt, y0 = panel->Top() + Tp;
        auto at = [&](int x, int y) { return shown.pixel(x0 + x, y0 + y) & 0xFFFFFF; };
        auto panelAt = [&](int x, int y) { return background.pixel(x, y) & 0xFFFFFF; };
        struct Probe {
            int X, Y; // in the toolbar
            int FromX, FromY; // in the panel
        };
        // The handle is at the right end of a horizontal toolbar and at the bottom of a vertical
        // one, so other corners are probed. Its pixels lie inside the toolbar but borrow from the
        // edge: column W - 3 shows panel column Lt + W - 1, and W - 4 shows Lt + W - 2.
        const std::vector<Probe> probes = c.Align == daTop
            ? std::vector<Probe> {{W - 3, 2, Lt + W - 1, Tp}, {W - 4, 2, Lt + W - 2, Tp}, {W - 3, 3, Lt + W - 1, Tp},
                  {W - 3, H - 4, Lt + W - 1, Tp + H}, {W - 4, H - 4, Lt + W - 2, Tp + H},
                  {W - 3, H - 5, Lt + W - 1, Tp + H}}
            : std::vector<Probe> {{0, H - 4, Lt + 2, Tp + H}, {W - 3, H - 4, Lt + W - 1, Tp + H},
                  {W - 4, H - 4, Lt + W - 2, Tp + H}, {W - 3, H - 5, Lt + W - 1, Tp + H}};
        for (const Probe& p : probes)
            EXPECT_EQ(at(p.X, p.Y), panelAt(p.FromX, p.FromY)) << p.X << ", " << p.Y;
        // Inside its corners the handle keeps its own face.
        const int inX = c.Align == daTop ? W - 8 : W / 2, inY = c.Align == daTop ? 4 : H - 6;
        // RgbOf answers an opaque pixel, so its alpha has to be masked off as well.
        EXPECT_EQ(at(inX, inY), RgbOf(0x00FF00) & 0xFFFFFF);
    }
}

// A toolbar repainted on its own (as hovering its handle does) shows the same corner pixels as
// after a full repaint of the form, with the right handle shown and hidden.
TEST(VodDockPanel, AToolBarRepaintedAloneKeepsItsCornerPixels)
{
    for (const bool handle : {true, false}) {
        SCOPED_TRACE(handle ? "right handle" : "no right handle");
        DockForm f;
        TVodDockPanel* panel = f.Panel("Top");
        TVodToolBar* bar = f.Bar("Bar", panel, 0, 0);
        f.Finish();
        TCustomVodToolBarStyler* styler = panel->CurrentToolBarStyler();
        styler->DockColor()->SetColor(0x2060A0);
        styler->DockColor()->SetColorTo(0xA06020);
        styler->DockColor()->SetDirection(VodToolBar::gdHorizontal);
        bar->SetShowRightHandle(handle);
        f.Form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.Form));
        bar->SetLeft(40);
        ASSERT_GT(bar->Top(), 0);
        const int W = bar->Width(), H = bar->Height();
        // The last two points are outer corners of the right handle; the others lie at the corners
        // of the toolbar itself.
        const QPoint corners[] = {{0, 0}, {1, 0}, {0, 1}, {0, H - 1}, {1, H - 1}, {0, H - 2}, {W - 1, 0}, {W - 2, 0},
            {W - 1, H - 1}, {W - 2, H - 1}, {W - 3, 2}, {W - 3, H - 4}};
        // Reads the toolbar's back buffer instead of grabbing the form, since a grab would paint
        // again and hide what the last repaint left. The pixels are copied, so the first set
        // outlives the second repaint.
        auto cornerPixels = [&] {
            std::vector<QRgb> pixels;
            for (QPoint p : corners)
                pixels.push_back(bar->BackBuffer().pixel(p));
            return pixels;
        };
        f.Form->Repaint();
        const std::vector<QRgb> full = cornerPixels();
        bar->Repaint();
        const std::vector<QRgb> alone = cornerPixels();
        for (size_t index = 0; index < full.size(); ++index)
            EXPECT_EQ(alone[index], full[index]) << corners[index].x() << ", " << corners[index].y();
        // Equal buffers could both be wrong, so the first corner is also held against the panel
        // pixel diagonally outside it.
        EXPECT_EQ(full[0], panel->GetDockImage()->Image()->pixel(bar->Left() - 1, bar->Top() - 1));
    }
}

TEST(VodDockPanel, HiddenFreedAndFullSizeToolBarsLeaveTheirRows)
{
    DockForm f;
    TVodDockPanel* panel = f.Panel("Top");
    TVodToolBar* first = f.Bar("First", panel, 0, 0);
    TVodToolBar* second = f.Bar("Second", panel, 0, 30);
    TVodToolBar* third = f.Bar("Third", panel, 0, 60);
    f.Finish();
    ASSERT_EQ(RowNames(panel), (std::vector<std::vector<std::string>> {{"First"}, {"Second"}, {"Third"}}));

    // Hiding takes the toolbar out of its row but not off the panel: two in rows and one hidden
    // still count as three.
    second->SetVisible(false);
    EXPECT_EQ(RowNames(panel), (std::vector<std::vector<std::string>> {{"First"}, {"Third"}}));
    ASSERT_EQ(panel->HiddenToolBarCount(), 1);
    EXPECT_EQ(panel->HiddenToolBars(0), second);
    EXPECT_EQ(panel->VodToolBarCount(), 3);
    // Shown again it joins the row its index names.
    second->SetVisible(true);
    EXPECT_EQ(panel->HiddenToolBarCount(), 0);
    EXPECT_EQ(panel->RowCount(), 2);
    // Second had row index 1. Its own row went when it was hidden, so index 1 now names Third's
    // row and the two share it.
    EXPECT_EQ(second->RowIndex(), third->RowIndex());

    Free(third);
    EXPECT_EQ(panel->VodToolBarCount(), 2);
    EXPECT_EQ(RowNames(panel), (std::vector<std::vector<std::string>> {{"First"}, {"Second"}}));

    // Full size: a row of its own, even out of a shared row.
    panel->Rows()->MoveToolBarToRow(second, first->RowIndex());
    // Moving Second into First's row leaves its old row empty, and an empty row is removed: two
    // rows become one.
    ASSERT_EQ(panel->RowCount(), 1);
    second->SetFullSize(true);
    EXPECT_EQ(panel->RowCount(), 2);

    try {
        // Two toolbars are left, so 0 and 1 are valid and 2 is the first index past the end.
        panel->GetVodToolBars(2);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Index out of bounds in list read access");
    }
}

TEST(VodDockPanel, AlignTurnsItsToolBarsAndSmallMinimumSizesAreIgnored)
{
    DockForm f;
    TVodDockPanel* panel = f.Panel("Side");
    TVodToolBar* bar = f.Bar("Bar", panel, 0, 0);
    f.Finish();
    panel->SetAlign(daLeft);
    // The qualified call reads the base control's own alignment, which the panel's Align hides;
    // both have to change together.
    EXPECT_EQ(panel->TControl::Align(), alLeft);
    EXPECT_EQ(bar->Position(), daLeft);
    // The three items of 23 x 22 now stand below one another, about 66 high and 23 wide, instead
    // of 69 wide in a line.
    EXPECT_GT(bar->Height(), bar->Width());

    for (int value : {0, -4})
        panel->SetMinimumSize(value);
    // Neither 0 nor -4 was taken over; the value is the one the panel had before.
    EXPECT_EQ(panel->MinimumSize(), 3);
    EXPECT_EQ(panel->Version(), "6.7.1.4");
}

TEST(VodDockPanel, PublishedPropertiesMakeAJsonRoundTrip)
{
    auto* original = new TVodDockPanel(nullptr);
    original->SetAlign(daRight);
    original->SetMinimumSize(7);
    original->SetLockHeight(true);
    original->SetUseRunTimeHeight(true);
    original->SetStyleElements(3);
    original->Persistence()->SetLocation(plIniFile);
    original->Persistence()->SetKey("layout.ini");
    original->Persistence()->SetSection("Right");
    original->Persistence()->SetEnabled(true);
    auto* copy = new TVodDockPanel(nullptr);
    const QString json = ObjectToJSON(original);
    ObjectFromJSON(copy, json);
    // Comparing the whole text covers whatever ObjectToJSON writes, beyond the properties picked
    // out below.
    EXPECT_EQ(ObjectToJSON(copy).toStdString(), json.toStdString());
    EXPECT_EQ(copy->Align(), daRight);
    EXPECT_EQ(copy->MinimumSize(), 7);
    EXPECT_TRUE(copy->LockHeight());
    EXPECT_EQ(copy->Persistence()->Location(), plIniFile);
    EXPECT_EQ(copy->Persistence()->Key(), "layout.ini");
    EXPECT_EQ(copy->Persistence()->Section(), "Right");
    EXPECT_TRUE(copy->Persistence()->Enabled());
    // An empty variant means that Version declares no default value.
    EXPECT_EQ(GetPropInfo(copy, "Version")->Default, QVariant());
    // Neither saves anything on its way out.
    original->Persistence()->SetEnabled(false);
    // Switched off only now, because the check above needs the copy's Enabled as it was read from
    // the JSON.
    copy->Persistence()->SetEnabled(false);
    Free(original);
    Free(copy);
}

} // namespace
