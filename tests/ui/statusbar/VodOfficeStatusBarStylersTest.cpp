// Status bar stylers: presets, psCustom, component styles and change notification.
#include "platform/rtl/Classes.h"
#include "ui/base/VodPersistence.h"
#include "ui/statusbar/VodOfficeStatusBarStylers.h"

#include <gtest/gtest.h>

namespace {

// Checks the status bar stylers by driving their setters and presets and reading the colours back.
// Read flattens a styler's border and a selection of its light and dark panel colours into one
// comparable value, so a test can compare two stylers or one styler before and after a call.
// CountingBar takes the place of a status bar: registered with AddControl, it counts the notices
// the styler sends until RemoveControl.
struct CountingBar : TOfficeStatusBarStylerClient {
    int changes = 0;
    void StylerChanged() override { ++changes; }
};

// Equality covers just these fields. The light TextColorDown and the dark mirror colours, for
// example, are not among them, so a test that cares about those has to check them itself.
struct Colours {
    TColor border, lc, lct, lcm, lcmt, ltext, ltexthot, lhot, ldown, dc, dct, dtext, dborder;
    friend bool operator==(const Colours&, const Colours&) = default;
};

Colours Read(const TCustomVodOfficeStatusBarStyler& s)
{
    const TVistaBackground* l = s.PanelAppearanceLight();
    const TVistaBackground* d = s.PanelAppearanceDark();
    // The values are matched to the fields by position and share one type, so a swapped pair would
    // still compile. Keep this order in step with the struct.
    return {s.BorderColor(), l->Color(), l->ColorTo(), l->ColorMirror(), l->ColorMirrorTo(), l->TextColor(),
            l->TextColorHot(), l->ColorHot(), l->BorderColorDown(), d->Color(), d->ColorTo(), d->TextColor(),
            d->BorderColor()};
}

TEST(StatusBarStyler, Office2007LunaPreset)
{
    TVodOfficeStatusBarOfficeStyler s(nullptr);
    s.SetStyle(psOffice2007Luna);
    const TVistaBackground* l = s.PanelAppearanceLight();
    EXPECT_EQ(s.BorderColor(), 0xB07D56);
    EXPECT_EQ(l->Color(), 0xF9E6D7);
    EXPECT_EQ(l->ColorTo(), 0xF8DCC7);
    EXPECT_EQ(l->ColorMirror(), 0xF5D0B3);
    EXPECT_EQ(l->ColorMirrorTo(), 0xF7E0CD);
    EXPECT_EQ(l->BorderColor(), clNone);
    EXPECT_EQ(l->TextColor(), 0x612009);
    EXPECT_EQ(l->ColorHot(), 0xFBFFFF);       // H6
    EXPECT_EQ(l->BorderColorDown(), 0x45667B); // H6
    EXPECT_EQ(s.PanelAppearanceDark()->ColorMirrorTo(), 0xC29574);
}

TEST(StatusBarStyler, CustomChangesNoColour)
{
    TVodOfficeStatusBarOfficeStyler s(nullptr);
    s.SetStyle(psOffice2010Blue);
    const Colours before = Read(s);
    CountingBar bar;
    s.AddControl(&bar);
    s.SetStyle(psCustom);
    EXPECT_EQ(s.Style(), psCustom);
    EXPECT_EQ(Read(s), before);
    EXPECT_EQ(bar.changes, 0);
    // The bar is declared after the styler and so is destroyed first; unregistering it here leaves
    // the styler no pointer to a dead client.
    s.RemoveControl(&bar);
}

TEST(StatusBarStyler, SilverAfterBlueKeepsLightHotAndDownTextColours)
{
    TVodOfficeStatusBarOfficeStyler s(nullptr);
    // Two different marker values, so a preset that wrote either colour, or exchanged them, would
    // show.
    s.PanelAppearanceLight()->SetTextColorHot(0x123456);
    s.PanelAppearanceLight()->SetTextColorDown(0x654321);
    s.SetStyle(psOffice2003Silver); // leaves them (the blue default also set them to 0 before)
    EXPECT_EQ(s.PanelAppearanceLight()->TextColorHot(), 0x123456);
    EXPECT_EQ(s.PanelAppearanceLight()->TextColorDown(), 0x654321);
}

TEST(StatusBarStyler, ComponentStyleMatchesPreset)
{
    TVodOfficeStatusBarOfficeStyler a(nullptr), b(nullptr);
    a.SetComponentStyle(tsOffice2019Black);
    b.SetStyle(psOffice2019Black);
    EXPECT_EQ(a.Style(), psOffice2019Black);
    EXPECT_EQ(Read(a), Read(b));
    // The comparison above would also hold if neither call had changed a colour; a fixed value
    // rules that out.
    EXPECT_EQ(a.BorderColor(), 0xADB0B3);
}

TEST(StatusBarStyler, HotColourStoresWithoutTellingBars)
{
    TVodOfficeStatusBarOfficeStyler s(nullptr);
    CountingBar bar;
    s.AddControl(&bar);
    s.PanelAppearanceLight()->SetColorHot(0x010203);
    EXPECT_EQ(bar.changes, 0);
    // The same number as for the hot colour, but a different property: this one does notify, which
    // takes the count from 0 to 1.
    s.PanelAppearanceLight()->SetColorDown(0x010203);
    EXPECT_EQ(bar.changes, 1);
    s.PanelAppearanceLight()->SetColorDown(0x010203); // unchanged
    EXPECT_EQ(bar.changes, 1);
    s.SetBorderColor(0x111111);
    EXPECT_EQ(bar.changes, 2);
    s.RemoveControl(&bar);
    // A new value, so the count staying at 2 comes from the removal and not from the colour being
    // unchanged.
    s.SetBorderColor(0x222222);
    EXPECT_EQ(bar.changes, 2);
}

TEST(StatusBarStyler, AssignCopiesColours)
{
    TVodOfficeStatusBarOfficeStyler a(nullptr);
    TCustomVodOfficeStatusBarStyler b(nullptr);
    a.SetStyle(psOffice2016Black);
    b.Assign(&a);
    EXPECT_EQ(Read(b), Read(a));
}

// A tuned styler saved as JSON and read back keeps its tuned colours: the stored style is set
// before "BorderColor" and the panel appearances, which come before "Style" in name order.
TEST(StatusBarStyler, JsonRoundTripKeepsTunedColours)
{
    // Persistence saves and reads only what the registry knows.
    RegisterVodOfficeStatusBarStylers();
    TVodOfficeStatusBarOfficeStyler source(nullptr);
    // The preset comes first because setting it later would overwrite the two tuned colours.
    source.SetStyle(psOffice2016Black);
    source.SetBorderColor(0x123456);
    source.PanelAppearanceLight()->SetColor(0x654321);
    TMemoryStream saved;
    TVodPersistence::SaveSettingsToStream(&source, &saved);
    TVodOfficeStatusBarOfficeStyler target(nullptr);
    // The target starts from another preset, so the values matched below have to come from the
    // stream.
    target.SetStyle(psOffice2007Luna);
    TVodPersistence::LoadSettingsFromStream(&target, &saved);
    EXPECT_EQ(target.Style(), psOffice2016Black);
    EXPECT_EQ(target.BorderColor(), 0x123456);
    EXPECT_EQ(target.PanelAppearanceLight()->Color(), 0x654321);
    EXPECT_EQ(target.PanelAppearanceDark()->Color(), source.PanelAppearanceDark()->Color());
}

} // namespace
