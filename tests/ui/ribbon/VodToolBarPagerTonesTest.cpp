// The pager's colour tones, office tones and flat mode.
#include "RibbonTestSupport.h"
#include "support/Artifacts.h"
#include "ui/base/VodGDIP.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/ribbon/VodPage.h"
#include "ui/toolbar/VodToolBar.h"
#include "ui/toolbar/VodToolBarAppearance.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarStyler.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Tones of distinct colours, so that each assignment can be told apart: state s, part p gets
// Base + 16 s + p (p: 0 brush, 1 border, 2 text).
TColorTones DistinctTones(TColor Base)
{
    TColorTones t;
    // The order of this array fixes s, so Background is 0, Foreground 1, Selected 2, Hover 3 and
    // Disabled 4. With Base 0x400000 the hover brush is 0x400030 and the disabled text 0x400042,
    // so a wrong value in a failed check names the state and part it came from.
    TColorTone* states[] = {&t.Background, &t.Foreground, &t.Selected, &t.Hover, &t.Disabled};
    for (int s = 0; s < 5; ++s)
        *states[s] = {TColor(Base + 16 * s), TColor(Base + 16 * s + 1), TColor(Base + 16 * s + 2)};
    return t;
}

// Saves and restores the process-wide records the tone setters write.
class PagerTones : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture's members are constructed before SetUp runs, so these copies are taken with
        // the pager's form already built.
        FMetro = MetroColorTones;
        FOffice = Office2013ColorTones;
        FScenic = GlobalScenicRibbon();
    }
    void TearDown() override
    {
        // Runs even when an ASSERT ends a test early, so tones written by one test don't leak into
        // the next.
        MetroColorTones = FMetro;
        Office2013ColorTones = FOffice;
        SetGlobalScenicRibbon(FScenic);
    }

    // Each source gets a range of its own: buttons from 0x100000, tab from 0x200000, pager from
    // 0x300000, and the application colours all below 0x010000. A colour found on the pager
    // therefore tells which record supplied it. The result points at FApp, so it must not outlive
    // the fixture.
    TOfficeTones Office()
    {
        TOfficeTones tones;
        tones.Buttons = DistinctTones(0x100000);
        tones.Tab = DistinctTones(0x200000);
        tones.Pager = DistinctTones(0x300000);
        FApp.SetAppButtonColor(0x0000A0);
        FApp.SetAppButtonHoverColor(0x0000B0);
        FApp.SetHoverColor(0x00C000);
        FApp.SetHoverBorderColor(0x00C100);
        FApp.SetHoverTextColor(0x00C200);
        FApp.SetSelectedColor(0x00D000);
        FApp.SetSelectedBorderColor(0x00D100);
        FApp.SetSelectedTextColor(0x00D200);
        FApp.SetTextColor(0x00E000);
        tones.App = &FApp;
        return tones;
    }

    PagerForm Fixture;
    // A member rather than a local of Office(), because the returned tones keep its address.
    TAppColor FApp;

private:
    TColorTones FMetro;
    TColorTones FOffice;
    bool FScenic = false;
};

// The button logs the messages it receives as pairs of message and flag. The whole log is
// compared, so a missing, repeated or reordered message fails the test, as does one logged while
// the button is being parented.
TEST_F(PagerTones, ApplicationButtonHearsOfEveryToneChange)
{
    auto* button = new TVodShapeButton(Fixture.Pager);
    button->SetParent(Fixture.Pager);
    Fixture.Pager->SetColorTones(DistinctTones(0x400000));
    Fixture.Pager->SetOfficeTones(Office(), gsOffice2013);
    Fixture.Pager->ClearOfficeTones();
    Fixture.Pager->StylerChanged(0);

    const std::vector<std::pair<unsigned, unsigned>> expected {
        {WM_TBSETMETRO, 1}, {WM_TBSETOFFICE2013, 1}, {WM_TBSETOFFICE2013, 0}, {WM_TBSETMETRO, 0}};
    EXPECT_EQ(button->Received, expected);
}

TEST_F(PagerTones, UnsetTonesStillEnterFlatModeAndClearTheGradientEnds)
{
    TVodToolBarPager* pager = Fixture.Pager;
    // Without this starting point the later check for flat mode would prove nothing.
    ASSERT_FALSE(pager->IsMetro());
    pager->SetColorTones(ClearColorTones());

    EXPECT_TRUE(pager->IsMetro());
    EXPECT_TRUE(pager->UsesColorTones());
    EXPECT_FALSE(pager->TabRoundEdges());
    // Fatal, since the following lines dereference the pointer.
    ASSERT_NE(pager->PageAppearance(), nullptr);
    EXPECT_EQ(pager->PageAppearance()->ColorTo(), clNone);
    EXPECT_EQ(pager->PageAppearance()->ColorMirror(), clNone);
    EXPECT_EQ(pager->PageAppearance()->ColorMirrorTo(), clNone);
    EXPECT_EQ(pager->TabAppearance()->BackGround()->ColorTo(), clNone);
    EXPECT_EQ(pager->ToolBarAppearance()->Color()->ColorTo(), clNone);
    EXPECT_EQ(pager->GlowButtonAppearance()->ColorTo(), clNone);
    EXPECT_EQ(pager->GlowButtonAppearance()->ColorMirrorTo(), clNone);
    EXPECT_EQ(pager->GroupAppearance()->ColorMirrorTo(), clNone);
}

// The tab roles are crossed: a resting tab takes the Selected brush (0x400020), while the selected
// tab takes the Background brush (0x400000). That is also the page's colour, so the selected tab
// matches the page below it.
TEST_F(PagerTones, ColorTonesFillTheOwnAppearances)
{
    TVodToolBarPager* pager = Fixture.Pager;
    const TColorTones t = DistinctTones(0x400000);
    pager->SetColorTones(t);

    EXPECT_EQ(pager->Color(), t.Background.BrushColor);
    EXPECT_EQ(pager->PageAppearance()->Color(), t.Background.BrushColor);
    // The page's border comes from the Foreground state (0x400011), though its face comes from
    // Background.
    EXPECT_EQ(pager->PageAppearance()->BorderColor(), t.Foreground.BorderColor);
    EXPECT_EQ(pager->CaptionAppearance()->CaptionTextColor(), t.Background.TextColor);
    TTabAppearance* tab = pager->TabAppearance();
    EXPECT_EQ(tab->BackGround()->Color(), t.Selected.BrushColor);
    EXPECT_EQ(tab->Color(), t.Selected.BrushColor);
    EXPECT_EQ(tab->ColorSelected(), t.Background.BrushColor);
    EXPECT_EQ(tab->TextColorHot(), t.Hover.TextColor);
    EXPECT_EQ(tab->BorderColorSelectedHot(), t.Background.BrushColor);
    EXPECT_EQ(tab->TextColorDisabled(), t.Disabled.TextColor);
    EXPECT_EQ(tab->ColorMirror(), clNone); // cleared first
    EXPECT_EQ(pager->ToolBarCaptionTextColor(), t.Background.TextColor);
    EXPECT_EQ(pager->GlowButtonAppearance()->ColorMirrorDown(), t.Selected.BrushColor);
    EXPECT_EQ(pager->PageGlowButtonAppearance()->ColorHot(), t.Hover.BrushColor);
    EXPECT_EQ(pager->GroupAppearance()->ToolBarAppearance()->ColorHot()->Color(), t.Hover.BrushColor);
    EXPECT_EQ(pager->GroupAppearance()->PageAppearance()->ShadowColor(), clNone);
    EXPECT_EQ(pager->GroupAppearance()->PageAppearance()->HighLightColor(), t.Hover.BrushColor);

    // These compare addresses, so the record has to refer to the pager's own appearance objects
    // and not to copies.
    const TPagerAppearances own = pager->PagerAppearances();
    EXPECT_EQ(own.TabAppearance, tab);
    EXPECT_EQ(own.PageAppearance, pager->PageAppearance());
}

// A group compacted before the tones arrive: its compact button takes the pager's flat face
// colour and the group's height, its gradient and mirror ends cleared.
TEST_F(PagerTones, AGroupCompactedBeforeATonesChangeTakesThePagersFaceOnItsCompactButton)
{
    Fixture.AddPages({"Home"});
    auto* group = new TVodToolBar(Fixture.Form);
    group->SetParent(Fixture.Pager->VodPages(0));
    group->SetCompactCaption(QStringLiteral("Clipboard"));
    auto* button = new TVodGlowButton(Fixture.Form);
    button->SetCaption(QStringLiteral("Paste"));
    group->AddToolBarControl(button);
    group->SetCompact(true);
    TVodGlowButton* compact = group->CompactButton();
    ASSERT_NE(compact, nullptr);
    const QString pictures = ArtifactsFolder();
    // Only the saving is checked; the picture itself is for viewing and is compared with nothing.
    EXPECT_TRUE(Fixture.Pager->VodPages(0)->grab().save(QDir(pictures).filePath("compact-group-before-tones.png")));
    // Values other than clNone, and a height of 10, are planted so that the clearing and resizing
    // checked below can't pass merely because the button started out that way.
    compact->Appearance()->SetColorTo(0x010101);
    compact->Appearance()->SetColorMirror(0x020202);
    compact->Appearance()->SetColorMirrorCheckedTo(0x030303);
    compact->SetHeight(10);

    const TColorTones t = TonesFromColor(true, TColor(0xD77800), clBlack);
    // The process-wide record and the pager are given the same tones, so the expected face is the
    // same whichever of the two the button's colours are taken from.
    MetroColorTones = t;
    Fixture.Pager->SetColorTones(t);
    ASSERT_TRUE(group->IsCompact());
    // The button must be the same object as before. If the group had rebuilt it, the planted
    // values would be gone and the pointer used below would be stale.
    ASSERT_EQ(group->CompactButton(), compact);
    const TGlowButtonAppearance* own = compact->Appearance();
    EXPECT_EQ(own->Color(), Fixture.Pager->GlowButtonAppearance()->Color());
    // Checked against the tone as well as the pager, so the two can't agree on a wrong colour.
    EXPECT_EQ(own->Color(), t.Background.BrushColor);
    for (TColor cleared : {own->ColorTo(), own->ColorMirror(), own->ColorMirrorTo(), own->ColorCheckedTo(),
             own->ColorMirrorChecked(), own->ColorMirrorCheckedTo()})
        EXPECT_EQ(cleared, clNone);
    EXPECT_EQ(compact->Height(), group->Height());
    EXPECT_TRUE(Fixture.Pager->VodPages(0)->grab().save(QDir(pictures).filePath("compact-group-after-tones.png")));
}

TEST_F(PagerTones, ToneChangeFromInsideAToneChangeIsIgnored)
{
    TVodToolBarPager* pager = Fixture.Pager;
    const TColorTones outer = DistinctTones(0x500000);
    // Applied before the handler is attached, so it isn't counted, and it leaves the pager with
    // colours that the outer call then has to change.
    pager->SetColorTones(DistinctTones(0x600000));
    int nested = 0;
    // Fires while the outer SetColorTones is still writing the caption, and tries both setters
    // from there. Each nested call has to return without effect.
    pager->CaptionAppearance()->OnChange = [&](TObject*) {
        ++nested;
        pager->SetColorTones(DistinctTones(0x700000));
        pager->SetOfficeTones(Office(), gsOffice2013);
    };
    pager->SetColorTones(outer);

    // Shows that the handler really ran; otherwise the checks below would pass without any nested
    // call.
    EXPECT_GT(nested, 0);
    EXPECT_EQ(pager->CaptionAppearance()->CaptionColor(), outer.Background.BrushColor);
    // The outer hover brush is 0x500030; a nested change getting through would leave 0x700030 or
    // an application colour.
    EXPECT_EQ(pager->TabAppearance()->ColorHot(), outer.Hover.BrushColor);
    EXPECT_FALSE(pager->IsOffice2013());
    // The lambda refers to locals of this test, while the pager belongs to the fixture and lives
    // on after the body returns.
    pager->CaptionAppearance()->OnChange = nullptr;
}

TEST_F(PagerTones, Office2013TabTextTakesTheApplicationButtonColour)
{
    TVodToolBarPager* pager = Fixture.Pager;
    const TOfficeTones t = Office();
    pager->SetOfficeTones(t, gsOffice2013);

    EXPECT_TRUE(pager->IsOffice2013());
    EXPECT_TRUE(pager->IsMetro());
    EXPECT_EQ(pager->GroupStyle(), gsOffice2013);
    EXPECT_EQ(pager->TabAppearance()->TextColorHot(), TColor(0x0000A0));
    EXPECT_EQ(pager->TabAppearance()->TextColorSelected(), TColor(0x0000A0));
    EXPECT_EQ(pager->TabAppearance()->BackGround()->Color(), t.Pager.Background.BrushColor);
    // A fixed grey that occurs in none of the tones from Office().
    EXPECT_EQ(pager->ToolBarCaptionTextColor(), TColor(0x808080));
    EXPECT_EQ(pager->GlowButtonAppearance()->ColorChecked(), TColor(0x00D000));
    EXPECT_EQ(pager->GlowButtonAppearance()->ColorMirror(), clNone);
    // The unit-wide records: buttons from the tab background and the application colours.
    EXPECT_EQ(MetroColorTones.Background.BrushColor, t.Tab.Background.BrushColor);
    // The Background entry is mixed from two sources: its brush is the tab's 0x200000, its text
    // the buttons' 0x100002.
    EXPECT_EQ(MetroColorTones.Background.TextColor, t.Buttons.Background.TextColor);
    EXPECT_EQ(MetroColorTones.Hover.BorderColor, TColor(0x00C100));
    EXPECT_EQ(MetroColorTones.Selected.TextColor, TColor(0x00D200));
    EXPECT_EQ(Office2013ColorTones.Background.BrushColor, TColor(0x0000A0));
    EXPECT_EQ(Office2013ColorTones.Hover.BrushColor, TColor(0x0000B0));
    EXPECT_EQ(Office2013ColorTones.Selected.BorderColor, TColor(0x00D100));

    // Resets the style and the tone flags but not the flat look, so leaving office tones fully
    // takes this call and then StylerChanged, in that order.
    pager->ClearOfficeTones();
    EXPECT_FALSE(pager->IsOffice2013());
    EXPECT_FALSE(pager->UsesColorTones());
    EXPECT_EQ(pager->GroupStyle(), gsClassic);
    EXPECT_TRUE(pager->IsMetro()); // only the flags; the styler's notice leaves flat mode
    pager->StylerChanged(0);
    EXPECT_FALSE(pager->IsMetro());
    EXPECT_TRUE(pager->TabRoundEdges());
}

TEST_F(PagerTones, GroupStylesChooseFlatOrScenicAndTheUnitWideTones)
{
    struct Case {
        TGroupStyle Style;
        bool Metro;
        bool Scenic;
        bool MetroTonesWritten;
        // Tells which tab state supplies the selected tab's text: 0x200022 from Selected for the
        // 2016 and 2019 styles, 0x200032 from Hover for the other two.
        TColor SelectedText;
    };
    const TOfficeTones t = Office();
    const Case cases[] = {
        {gsOffice2016, false, true, true, t.Tab.Selected.TextColor},
        {gsWindows8, false, true, false, t.Tab.Hover.TextColor},
        {gsOffice2019, true, false, true, t.Tab.Selected.TextColor},
        {gsClassic, false, true, false, t.Tab.Hover.TextColor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Style));
        // A new pager for each style, so no mode or colour carries over from the previous case.
        PagerForm fixture;
        SetGlobalScenicRibbon(false);
        // Starting from unset tones makes any write by SetOfficeTones visible, which is how
        // MetroTonesWritten is checked.
        MetroColorTones = ClearColorTones();
        fixture.Pager->SetOfficeTones(t, c.Style);
        EXPECT_EQ(fixture.Pager->IsMetro(), c.Metro);
        EXPECT_TRUE(fixture.Pager->UsesColorTones());
        EXPECT_EQ(GlobalScenicRibbon(), c.Scenic);
        EXPECT_EQ(!ColorTonesUnset(MetroColorTones), c.MetroTonesWritten);
        EXPECT_EQ(fixture.Pager->TabAppearance()->TextColorSelected(), c.SelectedText);
    }
}

TEST_F(PagerTones, Office2019TakesPagerForegroundAndButtonTones)
{
    TVodToolBarPager* pager = Fixture.Pager;
    const TOfficeTones t = Office();
    pager->SetOfficeTones(t, gsOffice2019);

    // The gradient ends are filled here, with the pager's foreground brush 0x300010, whereas the
    // 2013 style leaves the glow button's mirror colour at clNone.
    EXPECT_EQ(pager->PageAppearance()->ColorMirrorTo(), t.Pager.Foreground.BrushColor);
    EXPECT_EQ(pager->TabAppearance()->BackGround()->ColorTo(), t.Pager.Foreground.BrushColor);
    EXPECT_EQ(pager->CaptionAppearance()->CaptionTextColor(), TColor(0x00E000));
    EXPECT_EQ(pager->ToolBarAppearance()->ColorHot()->ColorTo(), t.Tab.Foreground.BrushColor);
    EXPECT_EQ(pager->ToolBarCaptionTextColor(), t.Tab.Foreground.TextColor);
    EXPECT_EQ(pager->GlowButtonAppearance()->ColorMirrorCheckedTo(), t.Buttons.Foreground.BrushColor);
    // The border takes the buttons' selected brush, 0x100020, and not their selected border,
    // 0x100021.
    EXPECT_EQ(MetroColorTones.Selected.BorderColor, t.Buttons.Selected.BrushColor);
    EXPECT_EQ(MetroColorTones.Hover, t.Buttons.Hover);
}

TEST_F(PagerTones, OfficeTonesWithoutApplicationColoursUseTheDefaults)
{
    TOfficeTones t = Office();
    // FApp still holds 0x0000A0, but the setter can no longer reach it and has to fall back to the
    // colour of a default-constructed TAppColor.
    t.App = nullptr;
    Fixture.Pager->SetOfficeTones(t, gsOffice2013);
    EXPECT_EQ(Fixture.Pager->TabAppearance()->TextColorHot(), TAppColor().AppButtonColor());
}

} // namespace
