// The Office menu styler's presets and the styled popup menu's style switch.
#include "platform/gdi/Graphics.h"
#include "ui/controls/VodMenuStylers.h"
#include "ui/controls/VodMenus.h"
#include "ui/controls/VodMenusRegistration.h"
#include "platform/core/Properties.h"
#include "platform/rtl/Classes.h"
#include "ui/base/VodPersistence.h"

#include <gtest/gtest.h>

namespace {

// One styler goes through two presets in a row, so the second half also shows what a style change
// does to values left by the first.
TEST(VodMenuOfficeStylerTest, PresetWritesItsColoursAndFontSwitches)
{
    TVodMenuOfficeStyler styler(nullptr);
    styler.SetStyle(osOffice2016Black);
    EXPECT_EQ(styler.Style(), osOffice2016Black);
    EXPECT_EQ(styler.Background()->Color(), TColor(0x363636));
    EXPECT_EQ(styler.MenuBorderColor(), TColor(0x444444));
    EXPECT_EQ(styler.RootItem()->HoverColorProp(1), clNone);
    EXPECT_EQ(styler.RootItem()->HoverColorProp(2), TColor(0x6A6A6A));
    EXPECT_EQ(styler.RootItem()->HoverTextColor(), TColor(0xA6A6A6));
    EXPECT_EQ(styler.SelectedItem()->Color(), TColor(0xFFFFFF));
    EXPECT_EQ(styler.IconBar()->SeparatorColor(), TColor(0x444444));
    EXPECT_EQ(styler.ButtonAppearance()->HoverBorderColor(), TColor(0x6A6A6A));
    EXPECT_EQ(styler.Font()->Color(), TColor(0xC6C6C6));
    EXPECT_FALSE(styler.UseSystemFont());
    EXPECT_FALSE(styler.RootItem()->UseSystemFont());
    EXPECT_FALSE(styler.SelectedItem()->UseSystemFont());

    // osWindows8 runs the osWindows10 preset; a new style resets the font switches first.
    styler.SetStyle(osWindows8);
    EXPECT_EQ(styler.Style(), osWindows8);
    EXPECT_EQ(styler.Background()->Color(), TColor(0xF7F6F5));
    EXPECT_EQ(styler.Background()->ColorTo(), clNone);
    EXPECT_EQ(styler.Font()->Color(), clWindowText);
    // The black preset left this switch false, as checked above, so true here can only come from
    // the second SetStyle.
    EXPECT_TRUE(styler.UseSystemFont());
}

TEST(VodMenuOfficeStylerTest, OmittedValuesKeepTheirFormerValues)
{
    TVodMenuOfficeStyler styler(nullptr);
    // The order matters: the 2003 preset fills the members that the next preset leaves alone, so
    // the values checked below are leftovers from this call.
    styler.SetStyle(osOffice2003Blue);
    styler.SetStyle(osWhidbey);
    // Whidbey writes no button appearance and no selected check/radio borders.
    EXPECT_EQ(styler.ButtonAppearance()->DownColor(), TColor(0x4E91FE));
    // TColor holds its bytes as 0xBBGGRR, so 0x91D0FF is red 0xFF, green 0xD0, blue 0x91, a light
    // orange.
    EXPECT_EQ(styler.ButtonAppearance()->HoverColorTo(), TColor(0x91D0FF));
    EXPECT_EQ(styler.SelectedItem()->CheckBorder(), TColor(0x800000));
    EXPECT_EQ(styler.SelectedItem()->RadioBorder(), TColor(0x800000));
    EXPECT_EQ(styler.SelectedItem()->CheckColor(), TColor(0xC56A31));

    // osCustom changes only the font colour and UseSystemFont.
    styler.Font()->SetColor(0x123456);
    // The font colour and this switch are first moved away from the values expected after
    // osCustom, or the last two checks could pass without any reset.
    styler.SetUseSystemFont(false);
    const TColor before = styler.Background()->Color();
    styler.SetStyle(osCustom);
    EXPECT_EQ(styler.Background()->Color(), before);
    EXPECT_EQ(styler.Font()->Color(), clWindowText);
    EXPECT_TRUE(styler.UseSystemFont());
}

TEST(VodMenuOfficeStylerTest, ComponentStyleMappingAndThemeAdapt)
{
    struct Case { TVodStyle style; TOfficeStyle expected; };
    const Case cases[] = {{tsWindowsXP, osOfficeXP}, {tsOffice2003Classic, osOfficeXP},
                          {tsWindowsVista, osVista}, {tsOffice2019Gray, osOffice2019Gray}};
    // Each case gets a fresh styler. The first two both expect osOfficeXP, so with a shared one
    // the second would pass even if its call did nothing.
    for (const Case& c : cases) {
        TVodMenuOfficeStyler styler(nullptr);
        styler.SetComponentStyle(c.style);
        EXPECT_EQ(styler.Style(), c.expected) << int(c.style);
    }
    TVodMenuOfficeStyler styler(nullptr);
    styler.SetStyle(osOffice2010Blue);
    // tsCustom maps to no preset, so the style chosen just before has to survive the call.
    styler.SetComponentStyle(tsCustom);
    EXPECT_EQ(styler.Style(), osOffice2010Blue);
    // No classic colour schemes here: adapting picks osOfficeXP.
    styler.SetAutoThemeAdapt(true);
    EXPECT_EQ(styler.Style(), osOfficeXP);
}

TEST(VodMenuOfficeStylerTest, PopupMenuTakesAPresetStylerUnlessOneIsAssigned)
{
    TVodPopupMenu menu(nullptr);
    // The pointer is kept to compare identity: tsCustom must leave the very same styler object in
    // use, not an equal replacement.
    TCustomVodMenuStyler* internal = menu.GetCurrentMenuStyler();
    menu.SetComponentStyle(tsCustom);
    EXPECT_EQ(menu.GetCurrentMenuStyler(), internal);
    menu.SetUIStyle(tsOffice2019White);
    EXPECT_EQ(menu.UIStyle(), tsOffice2019White);
    auto* preset = dynamic_cast<TVodMenuOfficeStyler*>(menu.GetCurrentMenuStyler());
    // A fatal check, because the next line dereferences the cast result.
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->Style(), osOffice2019White);

    TVodMenuStyler outside(nullptr);
    menu.SetMenuStyler(&outside);
    // While a styler is assigned from outside, a component style neither replaces it nor is
    // recorded: UIStyle stays at tsOffice2019White.
    menu.SetComponentStyle(tsOffice2016Black);
    EXPECT_EQ(menu.GetCurrentMenuStyler(), &outside);
    EXPECT_EQ(menu.UIStyle(), tsOffice2019White);
    // The outside styler is declared after the menu and so is destroyed first; the assignment is
    // ended here while both still exist.
    menu.SetMenuStyler(nullptr);
}

TEST(VodMenuOfficeStylerTest, PublishedStyleAndMenuPropertiesByName)
{
    RegisterVodMenusClasses();
    TVodMenuOfficeStyler styler(nullptr);
    SetPropValue(&styler, "Style", "osOffice2013Gray");
    EXPECT_EQ(styler.Style(), osOffice2013Gray);
    // Setting Style by name must run the preset as SetStyle does, not just store the value, so a
    // colour is checked too.
    EXPECT_EQ(styler.IconBar()->SeparatorColor(), TColor(0xA0A0A0));
    TVodPopupMenu menu(nullptr);
    SetPropValue(&menu, "ShowNotes", false);
    EXPECT_FALSE(menu.ShowNotes());
    SetPropValue(&menu, "Alignment", "paRight");
    EXPECT_EQ(menu.TPopupMenu::Alignment(), paRight);
    EXPECT_EQ(GetPropValue(&menu, "Version").toString(), QStringLiteral("2.7.1.1"));
}

// A tuned styler saved as JSON and read back keeps its tuned colours: the stored style is set
// before the members that come before "Style" in name order.
TEST(VodMenuOfficeStylerTest, JsonRoundTripKeepsTunedColours)
{
    // Registration comes before the properties are saved and loaded by name.
    RegisterVodMenusClasses();
    TVodMenuOfficeStyler source(nullptr);
    source.SetStyle(osOffice2016Black);
    // Tuning has to follow SetStyle, which would overwrite both colours with the preset's own.
    source.Background()->SetColor(0x123456);
    source.SetMenuBorderColor(0x654321);
    TMemoryStream saved;
    TVodPersistence::SaveSettingsToStream(&source, &saved);
    TVodMenuOfficeStyler target(nullptr);
    // The target starts from another preset, so a matching style at the end must have come from
    // the stream.
    target.SetStyle(osOffice2007Luna);
    TVodPersistence::LoadSettingsFromStream(&target, &saved);
    EXPECT_EQ(target.Style(), osOffice2016Black);
    // With plain name order, Background and MenuBorderColor would be read before Style, whose
    // preset would then turn 0x123456 into 0x363636 and 0x654321 into 0x444444.
    EXPECT_EQ(target.Background()->Color(), TColor(0x123456));
    EXPECT_EQ(target.MenuBorderColor(), TColor(0x654321));
}

} // namespace
