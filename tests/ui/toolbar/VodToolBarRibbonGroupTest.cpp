// The toolbar's behaviour as a ribbon group on a page of a pager: item order, styler binding,
// column layout, the page's placement of hidden groups, the hover glow, the hints of disabled
// items and the group's face.
// The toolbar tests run these on the stand-in page, the ribbon tests on the real one.
#include "RibbonGroupFixture.h"
#include "ToolBarPixels.h"
#include "support/MouseInput.h"

#include "platform/gui/StdCtrls.h"
#include "ui/base/VodGDIP.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarContainer.h"
#include "ui/toolbar/VodToolBarDraw.h"
#include "ui/toolbar/VodToolBarStylers.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TVodToolBarOfficeStyler* OfficeStyler(TComponent* owner, TVodStyle style)
{
    auto* styler = new TVodToolBarOfficeStyler(owner);
    styler->SetName(QStringLiteral("Styler"));
    styler->SetComponentStyle(style);
    return styler;
}

std::vector<QPoint> Places(const std::vector<TControl*>& items)
{
    std::vector<QPoint> places;
    for (const TControl* item : items)
        places.push_back({item->Left(), item->Top()});
    return places;
}

TVodGlowButton* GlowButton(TComponent* owner, TButtonSizeState state, int width, int height)
{
    auto* button = new TVodGlowButton(owner);
    button->SetAutoSize(false);
    button->SetMaxButtonSizeState(bsLarge);
    button->SetMinButtonSizeState(bsGlyph);
    button->SetButtonSizeState(state);
    button->SetBounds(0, 0, width, height);
    return button;
}

constexpr TColor FormColour = 0x336699;

// A shown 320 x 140 form for the face tests.
struct Fixture {
    Fixture()
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 320, 140);
        Form->SetColor(FormColour);
        Form->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
    }
    ~Fixture() { Free(Form); }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
    TForm* Form;
};

TEST(VodToolBarControl, LoadingSortsItemsByPosition)
{
    ToolBarForm f;
    const TRibbonPageFixture ribbon = MakeTestRibbonPage(f.Form);
    for (bool onPage : {true, false}) {
        SCOPED_TRACE(onPage ? "ribbon page" : "form");
        auto* bar = new TVodToolBar(f.Form);
        bar->SetParent(onPage ? ribbon.Page : f.Form);
        bar->BeginLoading();
        auto* lower = new TFixedItem(f.Form, 20, 20);
        lower->SetBounds(10, 30, 20, 20);
        lower->SetParent(bar);
        auto* upper = new TFixedItem(f.Form, 20, 20);
        upper->SetBounds(10, 5, 20, 20);
        upper->SetParent(bar);
        bar->Loaded();
        // A page orders equal Left by Top; elsewhere the later child goes after.
        const std::vector<TControl*> expected
            = onPage ? std::vector<TControl*> {upper, lower} : std::vector<TControl*> {lower, upper};
        EXPECT_EQ(ListOf(bar), expected);
        EXPECT_EQ(bar->RecentlyUsedControls(), expected);
    }
}

TEST(VodToolBarControl, ParentStylerOffDropsTheAssignedStyler)
{
    ToolBarForm f;
    const TRibbonPageFixture ribbon = MakeTestRibbonPage(f.Form);
    f.Bar->SetParent(ribbon.Page);
    // A group of a page in a pager keeps ParentStyler when it moves there.
    f.Bar->SetParentStyler(true);
    auto* other = new TVodToolBar(f.Form);
    other->SetParent(ribbon.Page);
    EXPECT_TRUE(other->ParentStyler());
    TVodToolBarOfficeStyler* styler = OfficeStyler(f.Form, tsOffice2007Luna);
    // A pager without a styler leaves the toolbar's choice alone.
    f.Bar->SetToolBarStyler(styler);
    EXPECT_EQ(f.Bar->CurrentToolBarStyler(), styler);
    f.Bar->SetParentStyler(false);
    EXPECT_EQ(f.Bar->ToolBarStyler(), nullptr);
    EXPECT_EQ(f.Bar->CurrentToolBarStyler(), f.Bar->InternalToolBarStyler());
    // With ParentStyler again, the styler of a pager that has one.
    auto* pager = dynamic_cast<IVodToolBarStylerClient*>(ribbon.Pager);
    ASSERT_NE(pager, nullptr);
    pager->SetToolBarStyler(styler);
    f.Bar->SetParentStyler(true);
    EXPECT_EQ(f.Bar->CurrentToolBarStyler(), styler);
}

TEST(VodToolBarLayout, RibbonGroupStacksSmallGlowButtonsInColumnsOfThree)
{
    ToolBarForm f;
    const TRibbonPageFixture ribbon = MakeTestRibbonPage(f.Form);
    f.Bar->SetParent(ribbon.Page);
    std::vector<TControl*> small;
    for (int width : {30, 40, 35, 20}) {
        small.push_back(GlowButton(f.Form, bsGlyph, width, 22));
        f.Bar->AddToolBarControl(small.back());
    }
    TVodGlowButton* large = GlowButton(f.Form, bsLarge, 50, 66);
    f.Bar->AddToolBarControl(large);
    // No grip on a ribbon: the first column starts at 2 and is as wide as its widest button.
    EXPECT_EQ(Places(small), (std::vector<QPoint> {{2, 2}, {2, 24}, {2, 46}, {42, 2}}));
    EXPECT_EQ(large->Left(), 62);
    EXPECT_EQ(large->Top(), 2);
    // The right handle closes the row: 14 pixels, 4 where the page turned it off.
    EXPECT_EQ(f.Bar->MaxLength(), 62 + 50 + (f.Bar->ShowRightHandle() ? 14 : 4));
}

TEST(VodToolBarLayout, EmptyRibbonGroupWithHideOnEmptyHasNoLength)
{
    ToolBarForm f;
    const TRibbonPageFixture ribbon = MakeTestRibbonPage(f.Form);
    f.Bar->SetParent(ribbon.Page);
    f.Bar->SetHideOnEmpty(true);
    f.Add(23, 22)->SetVisible(false);
    f.Bar->UpdateToolBarSize();
    EXPECT_EQ(f.Bar->MaxLength(), 0);
    EXPECT_EQ(f.Bar->Constraints()->MinWidth(), 0);
}

TEST(VodToolBarOptions, HiddenRibbonGroupLetsThePageReplaceItsGroups)
{
    ToolBarForm f;
    const TRibbonPageFixture ribbon = MakeTestRibbonPage(f.Form);
    auto* first = new TVodToolBar(f.Form);
    first->SetParent(ribbon.Page);
    auto* second = new TVodToolBar(f.Form);
    second->SetParent(ribbon.Page);
    EXPECT_EQ(second->ToolBarIndex(), 1);
    second->SetToolBarIndex(7);
    EXPECT_EQ(second->ToolBarIndex(), 1);
    second->SetToolBarIndex(0);
    EXPECT_EQ(second->ToolBarIndex(), 0);
    EXPECT_EQ(first->Left(), RibbonGroupsStart + second->Width() + RibbonGroupsGap);
    second->SetVisible(false);
    EXPECT_EQ(first->Left(), RibbonGroupsStart);
}

TEST(VodToolBarOptions, RibbonGroupHoverGlowRunsItsCourse)
{
    struct Case {
        const char* name;
        bool clearHot;
        int ticks;
    };
    // Each tick adds 20; the glow ends above 100, at once when there is no hot colour.
    for (const Case& c : {Case {"Luna", false, 6}, Case {"no hot colour", true, 1}}) {
        SCOPED_TRACE(c.name);
        ToolBarForm f;
        const TRibbonPageFixture ribbon = MakeTestRibbonPage(f.Form);
        f.Bar->SetParent(ribbon.Page);
        auto* styler = new TVodToolBarOfficeStyler(f.Form);
        styler->SetComponentStyle(tsOffice2007Luna);
        ASSERT_NE(styler->ColorHot()->Color(), clNone);
        if (c.clearHot)
            styler->ColorHot()->SetColor(clNone);
        f.Bar->SetToolBarStyler(styler);
        f.Bar->Perform(CM_MOUSEENTER, 0, 0);
        ASSERT_NE(f.Bar->HoverTimer(), nullptr);
        EXPECT_EQ(f.Bar->GlowState(), gsHover);
        int ticks = 0;
        while (f.Bar->HoverTimer() && ticks < 10) {
            f.Bar->HoverTimerTick();
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(f.Bar->HoverTimer(), nullptr);
        EXPECT_TRUE(f.Bar->Hot());
    }
}

// A point of bar's own face, off its items; (-1, -1) when there is none.
QPoint FreePoint(const QWidget* bar)
{
    for (int y = bar->height() - 3; y >= 2; --y)
        for (int x = 2; x < bar->width() - 2; ++x)
            if (!bar->childAt(x, y))
                return {x, y};
    return {-1, -1};
}

// A group on a shown ribbon form with two disabled, hinted items.
struct DisabledHintForm : RibbonForm {
    DisabledHintForm()
    {
        Group = AddGroup("Group");
        Paste = Item("Paste");
        Copy = Item("Copy");
        Form->Show();
    }
    TVodGlowButton* Item(const QString& caption)
    {
        TVodGlowButton* item = AddButton(Group, caption);
        item->SetEnabled(false);
        item->SetHint(caption + " here");
        item->SetShowHint(true);
        return item;
    }
    static QPoint Centre(const TControl* item)
    {
        return {item->Left() + item->Width() / 2, item->Top() + item->Height() / 2};
    }
    TVodToolBar* Group;
    TVodGlowButton* Paste;
    TVodGlowButton* Copy;
};

TEST(VodToolBarControl, DisabledItemUnderThePointerLendsItsHint)
{
    struct Case {
        const char* name;
        bool pagerAsks;
        QString groupHint;
        QString incoming; // the text the hint machinery offers
        bool itemEnabled;
        bool itemShowHint;
        bool lends;
    };
    const Case cases[] = {
        {"lends", true, "", "", false, true, true},
        {"over the group's own hint", true, "Clipboard", "Clipboard", false, true, true},
        {"pager does not ask", false, "", "", false, true, false},
        {"another text chosen", true, "Clipboard", "Options", false, true, false},
        {"item enabled", true, "", "", true, true, false},
        {"item without ShowHint", true, "", "", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisabledHintForm f;
        SetRibbonShowDisabledControlsHint(f.Ribbon, c.pagerAsks);
        f.Group->SetHint(c.groupHint);
        SendMouse(f.Group, QEvent::MouseMove, DisabledHintForm::Centre(f.Paste));
        f.Paste->SetEnabled(c.itemEnabled);
        f.Paste->SetShowHint(c.itemShowHint);
        THintInfo info;
        info.HintControl = f.Group;
        info.HintStr = c.incoming;
        f.Group->Perform(CM_HINTSHOW, 0, qintptr(&info));
        EXPECT_EQ(info.HintStr, c.lends ? QStringLiteral("Paste here") : c.incoming);
        EXPECT_EQ(info.HintControl, c.lends ? static_cast<TControl*>(f.Paste) : f.Group);
    }
}

TEST(VodToolBarControl, DisabledItemHintShowsAndMovingToAnotherItemCancelsIt)
{
    DisabledHintForm f;
    SetRibbonShowDisabledControlsHint(f.Ribbon, true);
    // A single move onto the item (a pointer that jumps there and rests) arms the hint.
    SendMouse(f.Group, QEvent::MouseMove, DisabledHintForm::Centre(f.Paste));
    EXPECT_EQ(HintService->HintControl(), f.Group);
    ASSERT_TRUE(HintService->HintTimerActive());
    HintService->FireHintTimerForTest();
    ASSERT_TRUE(HintService->HintShowing());
    EXPECT_EQ(HintService->HintWindow()->Caption(), QStringLiteral("Paste here"));

    // Onto the next item: the hint showing goes at once, and the next one waits a whole pause.
    SendMouse(f.Group, QEvent::MouseMove, DisabledHintForm::Centre(f.Copy));
    EXPECT_FALSE(HintService->HintShowing());
    EXPECT_EQ(HintService->HintControl(), f.Group);
    EXPECT_EQ(HintService->HintTimerInterval(), HintService->HintPause);
    HintService->FireHintTimerForTest();
    ASSERT_TRUE(HintService->HintShowing());
    EXPECT_EQ(HintService->HintWindow()->Caption(), QStringLiteral("Copy here"));

    // A clone in the compact popup asks its source group's pager.
    f.Group->SetCompactMode(true);
    ASSERT_NE(f.Group->SelfClone(), nullptr);
    EXPECT_TRUE(f.Group->SelfClone()->ShowsDisabledControlsHint());
    SetRibbonShowDisabledControlsHint(f.Ribbon, false);
    EXPECT_FALSE(f.Group->SelfClone()->ShowsDisabledControlsHint());
    HintService->CancelHint();
}

// The window system hands a move to the widget under the pointer, disabled or not; the moves
// here reach the item's widget that way. While the pager shows the hints of disabled controls,
// a move over a disabled item is the group's: the group's MouseMove runs and the group, as the
// hint control, lends the item's hint; the item sees none of those moves, so it shows no hint
// of its own beside it. Otherwise (the option off, a group showing no hints), and over an
// enabled item or one disabled only through its container, the item keeps its moves and its
// own hint (a disabled toolbar button has none).
TEST(VodToolBarControl, APointerOverADisabledItemIsTheGroupsWhileItsHintsShow)
{
    enum TKind { kGlow, kButton, kContainer, kEdit, kInDisabledContainer };
    struct Case {
        const char* name;
        TKind kind;
        bool pagerAsks;
        bool enabled; // the item's own Enabled
        bool groupMoves;
        QString shown; // the hint showing once the pointer rests; empty: none
        bool groupShowsHints = true;
    };
    const QString own = QStringLiteral("Item here");
    const Case cases[] = {
        {"disabled glow button", kGlow, true, false, true, own},
        {"disabled toolbar button", kButton, true, false, true, own},
        {"disabled container", kContainer, true, false, true, own},
        {"the Qt part of a disabled edit", kEdit, true, false, true, own},
        {"option off: a disabled glow button shows its own", kGlow, false, false, false, own},
        {"option off: a disabled toolbar button shows none", kButton, false, false, false, {}},
        {"enabled glow button", kGlow, true, true, false, own},
        {"enabled toolbar button", kButton, true, true, false, own},
        {"a glow button disabled through its container", kInDisabledContainer, true, true, false, own},
        {"a group showing no hints: a disabled glow button shows its own", kGlow, true, false, false, own, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisabledHintForm f;
        SetRibbonShowDisabledControlsHint(f.Ribbon, c.pagerAsks);
        f.Group->SetShowHint(c.groupShowsHints);
        TControl* item = nullptr;
        QWidget* target = nullptr;
        switch (c.kind) {
        case kGlow: item = f.AddButton(f.Group, QStringLiteral("Glow")); break;
        case kButton: {
            auto* button = new TVodToolBarButton(f.Form);
            button->SetCaption(QStringLiteral("Button"));
            button->SetShowCaption(true);
            f.Group->AddToolBarControl(button);
            item = button;
            break;
        }
        case kContainer:
        case kInDisabledContainer: {
            auto* container = new TVodToolBarContainer(f.Form);
            container->SetBounds(0, 0, 100, 60);
            f.Group->AddToolBarControl(container);
            container->SetVodToolBar(f.Group);
            item = container;
            if (c.kind == kInDisabledContainer) {
                auto* inner = new TVodGlowButton(f.Form);
                inner->SetParent(container);
                inner->SetBounds(8, 20, 84, 24);
                container->SetEnabled(false);
                container->SetHint(QStringLiteral("Container here"));
                item = inner;
            }
            break;
        }
        case kEdit: {
            auto* edit = new TEdit(f.Form);
            edit->SetBounds(0, 0, 80, 22);
            f.Group->AddToolBarControl(edit);
            item = edit;
            target = edit->LineEdit();
            break;
        }
        }
        f.Group->PositionToolBarControls(true);
        item->SetEnabled(c.enabled);
        item->SetHint(own);
        item->SetShowHint(true);
        if (!target)
            target = item;
        int itemMoves = 0, groupMoves = 0;
        item->OnMouseMove = [&](TObject*, TShiftState, int, int) { ++itemMoves; };
        f.Group->OnMouseMove = [&](TObject*, TShiftState, int, int) { ++groupMoves; };
        // Onto the item and on within it, as a pointer comes to rest.
        const QPoint at(target->width() / 2, target->height() / 2);
        SendMouse(target, QEvent::MouseMove, at);
        SendMouse(target, QEvent::MouseMove, at + QPoint(1, 0));
        EXPECT_EQ(groupMoves > 0, c.groupMoves);
        if (c.groupMoves) {
            EXPECT_EQ(itemMoves, 0);
            EXPECT_EQ(HintService->HintControl(), f.Group);
        }
        HintService->FireHintTimerForTest();
        EXPECT_EQ(HintService->HintShowing(), !c.shown.isEmpty());
        if (HintService->HintShowing()) {
            EXPECT_EQ(HintService->HintWindow()->Caption(), c.shown);
        }
        if (c.groupMoves && HintService->HintShowing()) {
            // Moving on within the item keeps the hint; moving onto the group's own face
            // hides it.
            SendMouse(target, QEvent::MouseMove, at + QPoint(2, 0));
            EXPECT_TRUE(HintService->HintShowing());
            const QPoint face = FreePoint(f.Group);
            ASSERT_NE(face, QPoint(-1, -1));
            SendMouse(f.Group, QEvent::MouseMove, face);
            EXPECT_FALSE(HintService->HintShowing());
        }
        HintService->CancelHint();
    }
}

TEST(ToolBarPaint, OnARibbonPageCornersTakeThePagesPixelsAndTheFaceIsTheSplitBox)
{
    Fixture f;
    const TRibbonPageFixture ribbon = MakeTestRibbonPage(f.Form);
    constexpr TColor PageColour = 0x2060A0;
    SetRibbonPageColour(ribbon, PageColour);
    auto* toolBar = new TVodToolBar(f.Form);
    toolBar->SetAutoSize(false);
    toolBar->SetParent(ribbon.Page);
    // A group without a caption (a page shows one below its groups).
    toolBar->SetShowCaption(false);
    toolBar->SetCaptionPosition(cpTop);
    toolBar->SetShowRightHandle(false);
    toolBar->Constraints()->SetMinWidth(0);
    toolBar->Constraints()->SetMaxWidth(0);
    TCustomVodToolBarStyler* styler = toolBar->CurrentToolBarStyler();
    styler->Color()->Mirror()->SetColor(0xFFFFFF);
    styler->Color()->Mirror()->SetColorTo(0xFFFFFF);
    styler->Color()->Mirror()->SetColorMirror(0x00C000);
    styler->Color()->Mirror()->SetColorMirrorTo(0x0000C0);
    styler->SetBorderColor(clNone);
    SetRibbonAutoPosition(ribbon, false);
    toolBar->SetBounds(30, 10, 100, 50);
    const QImage shown = f.Form->grab().toImage();
    const int x0 = ribbon.Page->Left() + toolBar->Left(), y0 = ribbon.Page->Top() + toolBar->Top();
    auto at = [&](int x, int y) { return shown.pixel(x0 + x, y0 + y); };
    // The three pixels of each corner (R is the client rectangle one larger to the right and
    // bottom) show the page around the toolbar.
    const int W = 100, H = 50;
    for (QPoint p : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(0, H - 1), QPoint(1, H - 1), QPoint(0, H - 2),
             QPoint(W - 1, 0), QPoint(W - 2, 0), QPoint(W - 1, 1), QPoint(W - 1, H - 1), QPoint(W - 2, H - 1),
             QPoint(W - 1, H - 2)})
        EXPECT_EQ(at(p.x(), p.y()), RgbOf(PageColour)) << p.x() << ", " << p.y();
    EXPECT_NE(at(2, 0), RgbOf(PageColour));
    // A caption on top leaves the band no height: the lower part, from the mirror colour to
    // its To colour, covers the face.
    EXPECT_EQ(at(50, 0), RgbOf(0x00C000));
    EXPECT_NE(at(50, 25), RgbOf(0x00C000));
    EXPECT_NE(at(50, 25), RgbOf(0x0000C0));

    // With the right handle shown the right corners are the handle's.
    toolBar->SetShowRightHandle(true);
    const QImage handle = f.Form->grab().toImage();
    EXPECT_NE(handle.pixel(x0 + W - 1, y0), RgbOf(PageColour));
    EXPECT_EQ(handle.pixel(x0, y0), RgbOf(PageColour));
}

// A group repainted on its own (as its hover glow does) still takes its corner pixels from the
// page around it.
TEST(ToolBarPaint, ARibbonGroupRepaintedAloneKeepsThePagesCornerPixels)
{
    Fixture f;
    const TRibbonPageFixture ribbon = MakeTestRibbonPage(f.Form);
    constexpr TColor PageColour = 0x2060A0;
    SetRibbonPageColour(ribbon, PageColour);
    auto* toolBar = new TVodToolBar(f.Form);
    toolBar->SetAutoSize(false);
    toolBar->SetParent(ribbon.Page);
    toolBar->SetShowCaption(false);
    toolBar->SetShowRightHandle(false);
    toolBar->Constraints()->SetMinWidth(0);
    toolBar->Constraints()->SetMaxWidth(0);
    toolBar->CurrentToolBarStyler()->SetBorderColor(clNone);
    SetRibbonAutoPosition(ribbon, false);
    toolBar->SetBounds(30, 10, 100, 50);
    f.Form->Repaint();
    toolBar->Repaint();
    const QImage& shown = toolBar->BackBuffer();
    const int W = 100, H = 50;
    for (QPoint p : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(0, H - 1), QPoint(1, H - 1), QPoint(0, H - 2),
             QPoint(W - 1, 0), QPoint(W - 2, 0), QPoint(W - 1, 1), QPoint(W - 1, H - 1), QPoint(W - 2, H - 1),
             QPoint(W - 1, H - 2)})
        EXPECT_EQ(shown.pixel(p), RgbOf(PageColour)) << p.x() << ", " << p.y();
}

// Ribbon groups on a pager end in a separator instead of a frame: a full-height line one pixel
// in from the right with colour tones, a short line in the scenic look.
TEST(ToolBarPaint, RibbonGroupsOnAPagerEndInASeparator)
{
    struct Case {
        bool Tones, Scenic;
    };
    for (const Case c : {Case {true, false}, Case {false, true}}) {
        SCOPED_TRACE(c.Tones ? "tones" : "scenic");
        Fixture f;
        const bool scenic = GlobalScenicRibbon();
        const TRibbonPageFixture ribbon = MakeTestRibbonPage(f.Form);
        if (c.Tones) {
            ASSERT_EQ(SetRibbonColorTones(ribbon, clRed), clRed);
        }
        SetGlobalScenicRibbon(c.Scenic);
        SetRibbonAutoPosition(ribbon, false);
        auto* toolBar = new TVodToolBar(f.Form);
        toolBar->SetAutoSize(false);
        toolBar->SetParent(ribbon.Page);
        toolBar->SetShowCaption(false);
        toolBar->Constraints()->SetMinWidth(0);
        toolBar->Constraints()->SetMaxWidth(0);
        toolBar->CurrentToolBarStyler()->SetBorderColor(clRed);
        toolBar->SetBounds(30, 10, 100, 50);
        const QImage shown = f.Form->grab().toImage();
        SetGlobalScenicRibbon(scenic);
        const int x0 = ribbon.Page->Left() + toolBar->Left(), y0 = ribbon.Page->Top() + toolBar->Top();
        auto red = [&](int x, int y) { return shown.pixel(x0 + x, y0 + y) == RgbOf(clRed); };
        // No frame along the top.
        EXPECT_FALSE(red(50, 0));
        if (c.Tones) {
            for (int y : {0, 25, 49})
                EXPECT_TRUE(red(99, y)) << y;
        } else {
            // From Top + 6 to Bottom - 6 (exclusive) of the background rectangle (Bottom 51).
            EXPECT_FALSE(red(98, 5));
            EXPECT_TRUE(red(98, 6));
            EXPECT_TRUE(red(98, 44));
            EXPECT_FALSE(red(98, 45));
        }
    }
}

// A collapsed group's clone in its compact popup paints as its group on the page, except
// that it ends in no separator; and with a styler that has a drag grip its caption text stays
// where the group's is (no grip on a page).
TEST(ToolBarPaint, ACollapsedGroupsCloneEndsInNoSeparatorAndKeepsItsCaptionPlace)
{
    struct Case {
        bool Tones, Scenic;
    };
    for (const Case c : {Case {true, false}, Case {false, true}}) {
        SCOPED_TRACE(c.Tones ? "tones" : "scenic");
        const bool scenic = GlobalScenicRibbon();
        RibbonForm f;
        TVodToolBarOfficeStyler* styler = OfficeStyler(f.Form, tsOffice2003Blue);
        styler->SetDragGripStyle(dsDots);
        styler->SetBorderColor(clRed);
        TCaptionAppearance* caption = styler->CaptionAppearance();
        caption->SetCaptionColor(clWhite);
        caption->SetCaptionColorTo(clNone);
        caption->SetCaptionBorderColor(clNone);
        caption->SetCaptionTextColor(clBlack);
        TColor border = clRed;
        if (c.Tones)
            border = SetRibbonColorTones(f.Ribbon, clRed);
        SetGlobalScenicRibbon(c.Scenic);
        TVodToolBar* group = f.AddGroup("Group");
        group->SetToolBarStyler(styler);
        group->SetCaption("Clipboard");
        group->SetShowCaption(true);
        f.AddButton(group, "Paste");
        f.AddButton(group, "Cut", bsLabel);
        const QImage onPage = group->grab().toImage();
        const TRect Q = group->GetCaptionRect();
        group->SetCompactMode(true);
        TVodCustomToolBar* clone = group->SelfClone();
        ASSERT_NE(clone, nullptr);
        const QImage inPopup = clone->grab().toImage();
        SetGlobalScenicRibbon(scenic);
        ASSERT_EQ(inPopup.size(), onPage.size());
        ASSERT_EQ(clone->GetCaptionRect().Top, Q.Top);

        // The group's separator stands in its last three columns; the clone has none there.
        const int W = onPage.width(), H = onPage.height();
        auto borderIn = [&](const QImage& image, int y) {
            for (int x = W - 3; x < W; ++x)
                if (image.pixel(x, y) == RgbOf(border))
                    return true;
            return false;
        };
        EXPECT_TRUE(borderIn(onPage, H / 2));
        for (int y = 0; y < H; ++y)
            EXPECT_FALSE(borderIn(inPopup, y)) << "row " << y;

        // The caption band, off its corners and right end, is the group's pixel for pixel.
        int differing = 0;
        for (int y = Q.Top + 2; y < Q.Bottom - 2; ++y)
            for (int x = 2; x < W - 8; ++x)
                differing += inPopup.pixel(x, y) != onPage.pixel(x, y);
        EXPECT_EQ(differing, 0);
        group->SetCompactMode(false);
    }
}

} // namespace
