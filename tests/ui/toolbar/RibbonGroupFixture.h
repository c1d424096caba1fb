#pragma once
// What the ribbon group tests share: a shown form with a stand-in ribbon page, groups on it
// with glow buttons, and a glow button whose size per size state comes from a table (the
// reference model of measuring).
#include "ToolBarTestSupport.h"
#include "support/ToolBarRibbonStandIn.h"
// The ribbon tests compile the ribbon-group tests again on the real pager and page.
#ifdef WIRELOOK_RIBBON_GROUPS_ON_REAL_PAGE
#include "RealRibbonPage.h"
#endif

#include <array>

// The ribbon page the group tests run on: the stand-ins in the toolbar tests, the real pager
// and page in the ribbon tests.
inline TRibbonPageFixture MakeTestRibbonPage(TWinControl* parent)
{
#ifdef WIRELOOK_RIBBON_GROUPS_ON_REAL_PAGE
    return MakeRealRibbonPage(parent);
#else
    RegisterStandInCompactWindow();
    return MakeRibbonPage(parent);
#endif
}

// Where the page places its first group and the gap it leaves between groups (the stand-in
// packs them from 0).
#ifdef WIRELOOK_RIBBON_GROUPS_ON_REAL_PAGE
constexpr int RibbonGroupsStart = 3;
constexpr int RibbonGroupsGap = 3;
#else
constexpr int RibbonGroupsStart = 0;
constexpr int RibbonGroupsGap = 0;
#endif

// Puts the pager in colour-tone mode; the answer is the colour of its groups' border then
// (StylerBorder, the styler's, on the stand-in; the tones' on the real pager).
inline TColor SetRibbonColorTones(const TRibbonPageFixture& ribbon, TColor StylerBorder)
{
#ifdef WIRELOOK_RIBBON_GROUPS_ON_REAL_PAGE
    (void)StylerBorder;
    return SetRealRibbonColorTones(ribbon);
#else
    dynamic_cast<TStandInRibbonPager*>(ribbon.Pager)->FUsesColorTones = true;
    return StylerBorder;
#endif
}

// The pager's ShowDisabledControlsHint.
inline void SetRibbonShowDisabledControlsHint(const TRibbonPageFixture& ribbon, bool Value)
{
#ifdef WIRELOOK_RIBBON_GROUPS_ON_REAL_PAGE
    SetRealRibbonShowDisabledControlsHint(ribbon, Value);
#else
    dynamic_cast<TStandInRibbonPager*>(ribbon.Pager)->FShowDisabledControlsHint = Value;
#endif
}

// Gives the page one face colour (the real page paints its styler's page appearance).
inline void SetRibbonPageColour(const TRibbonPageFixture& ribbon, TColor Colour)
{
#ifdef WIRELOOK_RIBBON_GROUPS_ON_REAL_PAGE
    SetRealRibbonPageColour(ribbon, Colour);
#endif
    ribbon.Page->SetColor(Colour);
}

// Lets a test place the page's groups itself (the real page places them; the stand-in only
// when a group's visibility changes).
inline void SetRibbonAutoPosition(const TRibbonPageFixture& ribbon, bool Value)
{
#ifdef WIRELOOK_RIBBON_GROUPS_ON_REAL_PAGE
    SetRealRibbonAutoPosition(ribbon, Value);
#else
    (void)ribbon;
    (void)Value;
#endif
}

// A glow button that measures Widths[state] x 20 in each size state.
class TModelGlowButton : public TVodGlowButton {
public:
    TModelGlowButton(TComponent* owner, std::array<int, 3> widths)
        : TVodGlowButton(owner)
        , Widths(widths)
    {
    }
    TSize MeasureSizeState(TButtonSizeState state) override { return {Widths[size_t(state)], 20}; }
    std::array<int, 3> Widths;
};

// A 700 x 300 form at (0, 0) on a pinned 1024 x 768 screen, with the stand-in pager and page
// (the real ones in the ribbon tests).
struct RibbonForm {
    RibbonForm()
    {
        Screen->SetScreenSizeForTest(1024, 768);
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 700, 300);
        Ribbon = MakeTestRibbonPage(Form);
        Page = RibbonPageOf(Ribbon.Page);
        Pager = RibbonPagerOf(Ribbon.Pager);
    }
    ~RibbonForm()
    {
        Free(Form);
        Screen->ClearScreenSizeForTest();
    }
    RibbonForm(const RibbonForm&) = delete;
    RibbonForm& operator=(const RibbonForm&) = delete;

    void ShowActive()
    {
        Form->Show();
        QApplication::setActiveWindow(Form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    }

    // A group on the page; with fixedHeight it keeps that height (no auto size).
    TVodToolBar* AddGroup(const QString& name, int fixedHeight = 0)
    {
        auto* group = new TVodToolBar(Form);
        group->SetName(name);
        group->SetParent(Ribbon.Page);
        if (fixedHeight > 0) {
            group->SetAutoSize(false);
            group->SetBounds(group->Left(), 0, 200, fixedHeight);
        }
        return group;
    }

    // An auto-size glow button with caption and key tip, appended to group.
    TVodGlowButton* AddButton(
        TVodCustomToolBar* group, const QString& caption, TButtonSizeState state = bsLarge, const QString& keyTip = {})
    {
        auto* button = new TVodGlowButton(Form);
        button->SetName(QString(caption).remove(QLatin1Char(' ')));
        button->SetCaption(caption);
        button->SetShortCutHint(keyTip);
        Append(group, button, state);
        return button;
    }

    // A model button appended to group, sized for its state.
    TModelGlowButton* AddModel(TVodCustomToolBar* group, std::array<int, 3> widths, TButtonSizeState state = bsLarge)
    {
        auto* button = new TModelGlowButton(Form, widths);
        Append(group, button, state);
        return button;
    }

    // Makes button an auto-size item of group in state, sized and placed.
    static void Append(TVodCustomToolBar* group, TVodCustomGlowButton* button, TButtonSizeState state)
    {
        button->SetAutoSize(true);
        group->AddToolBarControl(button);
        button->SetButtonSizeState(state);
        button->DoAutoSize();
        group->PositionToolBarControls(true);
    }

    TForm* Form;
    TRibbonPageFixture Ribbon;
    IVodRibbonPage* Page;
    IVodRibbonPager* Pager;
};
