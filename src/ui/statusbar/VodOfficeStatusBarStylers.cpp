// Status bar stylers and the Office presets.
#include "ui/statusbar/VodOfficeStatusBarStylers.h"

#include "platform/core/Properties.h"

namespace {

// Table markers: keep the old value, the application colour adjusted by -10 or +20, white
// adjusted by +20.
constexpr TColor KEEP = 0x7FFFFFFF;
// The three adjusted markers appear in rows 16 and 17 of kSets, which just the Office 2016 White
// preset uses. ApplyAppearance turns them into real colours when a preset is loaded, so they must
// not equal a colour that a table needs literally.
constexpr TColor AM10 = 0x7FFFFFF0;
constexpr TColor AP20 = 0x7FFFFFF1;
constexpr TColor WP20 = 0x7FFFFFF2;
// NONE, BTN and HIL are short names that keep the tables narrow. Unlike the markers above, they go
// to the setters unchanged.
constexpr TColor NONE = clNone;
constexpr TColor BTN = clBtnFace;
constexpr TColor HIL = clHighlight;

// Hot and pressed colours are kept apart from the presets because several presets share one set.
// Row 6, for example, serves the light and dark panels of all three Office 2007 presets.
struct StateSet {
    // The order is a contract with ApplyAppearance, which hands these entries to the setters by
    // position. Swapping two values compiles but colours the wrong part.
    TColor Hot[5];  // ColorHot, ColorHotTo, ColorMirrorHot, ColorMirrorHotTo, BorderColorHot
    TColor Down[5]; // the same for pressed
};

// H1 .. H25.
const StateSet kSets[] = {
    {{0xD4FBFF, 0x63C4F7, 0x63C4F7, 0x63C4F7, 0x808080}, {0x8CE1FA, 0x1D9AEF, 0x1D9AEF, 0x1D9AEF, 0x9C430F}},
    {{0xD4FBFF, 0x63C4F7, 0x63C4F7, 0x63C4F7, 0x808080}, {0x8CE1FA, 0x1D9AEF, 0x1D9AEF, 0x1D9AEF, 0xB79B9D}},
    {{0xD4FBFF, 0x63C4F7, 0x63C4F7, 0x63C4F7, 0x808080}, {0x8CE1FA, 0x1D9AEF, 0x1D9AEF, 0x1D9AEF, 0x4D846E}},
    {{0xD2BDB6, 0xD2BDB6, 0xD2BDB6, 0xD2BDB6, 0x808080}, {0xE2B598, 0xE2B598, NONE, NONE, 0x000000}},
    {{0xD2BDB6, 0xD2BDB6, NONE, NONE, 0x808080}, {0xE2B598, 0xE2B598, NONE, NONE, 0x000000}},
    {{0xFBFFFF, 0xC0F0FF, 0x6BD8FF, 0xA0E6FC, 0x99CEDB}, {0x77B4F7, 0x459AF9, 0x1982F8, 0x03AEFF, 0x45667B}},
    {{0xEFD3C6, 0xEFD3C6, NONE, NONE, 0x808080}, {0xB59284, 0xB59284, NONE, NONE, 0x000000}},
    {{0xD4FBFF, 0x63C4F7, 0x63C4F7, 0x63C4F7, 0x808080}, {0x8CE1FA, 0x1D9AEF, 0x1D9AEF, 0x1D9AEF, 0x000000}},
    {{0xFFFDF9, 0xFFFAF0, 0xFFFAF0, 0xFFFDF9, 0xFEDF9A}, {0xFEF9F0, 0xFDF0D7, 0xFDF0D7, 0xFEF9F0, HIL}},
    {{0xEDEDF1, 0xEDEDF1, NONE, NONE, 0xD7D7D7}, {0xEDEDF1, 0xEDEDF1, NONE, NONE, 0xEDEDF1}},
    {{0xEDEDF1, 0xEDEDF1, NONE, NONE, 0xEDEDF1}, {0xEDEDF1, 0xEDEDF1, NONE, NONE, 0xEDEDF1}},
    {{0x808080, 0x808080, 0x808080, 0x808080, 0xC0C0C0}, {HIL, HIL, HIL, HIL, 0x808080}},
    {{0xD9F9FD, 0x8AE3FD, 0x8AE3FD, 0xD9F9FD, 0x58CAF1}, {0x7BEEFF, 0x6CD0FF, 0x6CD0FF, 0x7BEEFF, 0x308AC2}},
    {{0xF7EFE8, 0xF7EFE8, 0xF7EFE8, 0xF7EFE8, 0xF9CEA4}, {0xF7E0C9, 0xF7E0C9, 0xF7E0C9, 0xF7E0C9, 0xE4A262}},
    {{0xFCF0E4, 0xFCF0E4, 0xFCF0E4, 0xFCF0E4, 0xEAB47E}, {0xFCE2C8, 0xFCE2C8, 0xFCE2C8, 0xFCE2C8, 0xE59D56}},
    {{AM10, AM10, AM10, AM10, AM10}, {AP20, AP20, AP20, AP20, AP20}},
    {{AM10, AM10, AM10, AM10, AM10}, {WP20, WP20, WP20, WP20, WP20}},
    {{0xB2B2B2, 0xB2B2B2, 0xB2B2B2, 0xB2B2B2, 0xB2B2B2}, {0x444444, 0x444444, 0x444444, 0x444444, 0x444444}},
    {{0x5E5E5E, 0x5E5E5E, 0x5E5E5E, 0x5E5E5E, 0x5E5E5E}, {0x444444, 0x444444, 0x444444, 0x444444, 0x444444}},
    {{0xFAECE3, 0xFAECE3, 0xFAECE3, 0xFAECE3, 0xFAECE3}, {0xE3BDA3, 0xE3BDA3, 0xE3BDA3, 0xE3BDA3, 0xE3BDA3}},
    {{0xF2E1D5, 0xF2E1D5, 0xF2E1D5, 0xF2E1D5, 0xF2E1D5}, {0xB0784A, 0xB0784A, 0xB0784A, 0xB0784A, 0xB0784A}},
    {{0x969696, 0x969696, 0x969696, 0x969696, 0x969696}, {0x86888A, 0x86888A, 0x86888A, 0x86888A, 0x86888A}},
    {{0x939597, 0x939597, 0x939597, 0x939597, 0x939597}, {0x666666, 0x666666, 0x666666, 0x666666, 0x666666}},
    {{0x686868, 0x686868, 0x686868, 0x686868, 0x686868}, {0x828282, 0x828282, 0x828282, 0x828282, 0x828282}},
    {{0x444648, 0x444648, 0x444648, 0x444648, 0x444648}, {0x5C5E60, 0x5C5E60, 0x5C5E60, 0x5C5E60, 0x5C5E60}},
};

// One panel's share of a preset: its own normal and text colours, plus a reference to the shared
// hot and pressed colours. In the presets below, KEEP occurs just in the hot and pressed text
// entries, where the result therefore depends on the colours loaded before.
struct Appearance {
    TColor Colors[4]; // Color, ColorTo, ColorMirror, ColorMirrorTo
    TColor Border;
    TColor Text[3]; // TextColor, TextColorHot, TextColorDown
    // Must lie in 1 to 25, because ApplyAppearance subtracts 1 and indexes kSets without a check.
    int Set;        // 1-based H number
};

// BorderColor here is the styler's own frame colour. The Border inside each Appearance is the
// panel border and is set separately.
struct Preset {
    TColor BorderColor;
    Appearance Light;
    Appearance Dark;
};

// Indexed by TOfficeStatusBarStyle; psCustom's row is never applied.
const Preset kPresets[] = {
    /* 2003Blue */ {0xE4AE88, {{0xFADDC6, 0xE2A982, 0xE2A982, 0xE2A982}, 0xE3B28D, {0, 0, 0}, 1},
                    {{0xD38355, 0x9C430F, 0x9C430F, 0x9C430F}, NONE, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, 1}},
    /* 2003Silver */ {0xB39698, {{0xF7F3F3, 0xE6D8D8, 0xE6D8D8, 0xE6D8D8}, NONE, {0, KEEP, KEEP}, 2},
                      {{0xE6D8D8, 0xB79B9D, 0xB79B9D, 0xB79B9D}, NONE, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, 2}},
    /* 2003Olive */ {0x8CC0B1, {{0xCFF0EA, 0x90C3B5, 0x90C3B5, 0x90C3B5}, NONE, {0, 0, 0}, 3},
                     {{0x81BFAE, 0x4D846E, 0x4D846E, 0x4D846E}, NONE, {0xFFFFFF, KEEP, KEEP}, 3}},
    /* 2003Classic */ {0xC9D1D5, {{0xFFFFFF, 0xC9D1D5, NONE, NONE}, NONE, {0, 0, 0}, 4},
                       {{0x808080, 0x808080, NONE, NONE}, NONE, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, 5}},
    /* 2007Luna */ {0xB07D56, {{0xF9E6D7, 0xF8DCC7, 0xF5D0B3, 0xF7E0CD}, NONE, {0x612009, 0, 0}, 6},
                    {{0xF8DCC5, 0xF5B687, 0xEAB690, 0xC29574}, NONE, {0x612009, 0x612009, 0x612009}, 6}},
    /* 2007Obsidian */ {0x414141, {{0x414141, 0x30302F, 0x30302F, 0x4C4C4C}, NONE, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, 6},
                        {{0xA19F9E, 0x635F5E, 0x635F5E, 0x534D4B}, NONE, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, 6}},
    /* WindowsXP */ {0xC0C0C0, {{BTN, BTN, BTN, BTN}, NONE, {0, 0, 0}, 7},
                     {{0xFFFFFF, BTN, BTN, BTN}, NONE, {0, 0, 0}, 7}},
    /* Whidbey */ {0xA8C0C0, {{0xF5F9FA, 0xA8C0C0, NONE, NONE}, NONE, {0, 0, 0}, 8},
                   {{0xEBEEEF, 0x7E9898, NONE, NONE}, NONE, {0, KEEP, KEEP}, 8}},
    /* Custom */ {0, {{0, 0, 0, 0}, 0, {0, 0, 0}, 1}, {{0, 0, 0, 0}, 0, {0, 0, 0}, 1}},
    /* 2007Silver */ {0x766A61, {{0xEBE8E7, 0xC7BBB5, 0xB7B0AA, 0xCEC9C7}, NONE, {0x2A2623, 0, 0}, 6},
                      {{0xEBE8E7, 0xC7BBB6, 0xBAB4AE, 0xAFABA5}, NONE, {0x2A2623, 0x612009, 0x612009}, 6}},
    /* WindowsVista */ {0xFCF2DA, {{0xFFFFFF, 0xFFFFFF, NONE, NONE}, NONE, {0, 0, 0}, 9},
                        {{0xFBEDD3, 0xFBEDD3, NONE, NONE}, NONE, {0, 0, 0}, 9}},
    /* Windows7 */ {0x919191, {{0xEDEDF1, 0xEDEDF1, NONE, NONE}, 0xEDEDF1, {0, 0, 0}, 10},
                    {{0xEDEDF1, 0xEDEDF1, NONE, NONE}, 0xEDEDF1, {0, 0, 0}, 11}},
    /* Terminal */ {0x808080, {{BTN, BTN, BTN, BTN}, 0x808080, {0, 0, 0}, 12},
                    {{0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0}, 0x808080, {0, 0, 0}, 12}},
    /* 2010Blue */ {0xA78F79, {{0xFDF6EF, 0xF0DAC7, NONE, NONE}, NONE, {0x73391F, 0x73391F, 0x73391F}, 13},
                    {{0xF6E8DC, 0xA78F79, NONE, NONE}, NONE, {0x73391F, 0x73391F, 0x73391F}, 13}},
    /* 2010Silver */ {0xA39A93, {{0xFFFFFF, 0xEDE5E0, NONE, NONE}, NONE, {0, 0, 0}, 13},
                      {{0xEEEAE6, 0xA39A93, NONE, NONE}, NONE, {0, 0, 0}, 13}},
    /* 2010Black */ {0x2C2C2C, {{0xBFBFBF, 0x919191, NONE, NONE}, NONE, {0, 0, 0}, 13},
                     {{0x4B4B4B, 0x323232, NONE, NONE}, NONE, {0, 0, 0}, 13}},
    /* Windows8 */ {0xDCDBDA, {{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, NONE, {0, 0, 0}, 14},
                    {{0xF7F6F5, 0xF7F6F5, 0xF7F6F5, 0xF7F6F5}, 0xDCDBDA, {0, 0, 0}, 14}},
    /* 2013White */ {0xD4D4D4, {{0xFFFFFF, 0xFFFFFF, NONE, NONE}, NONE, {0, 0, 0}, 15},
                     {{0xEEEEEE, 0xEEEEEE, NONE, NONE}, 0xD4D4D4, {0, 0, 0}, 15}},
    /* 2013LightGray */ {0xC6C6C6, {{0xFAFAFA, 0xFAFAFA, NONE, NONE}, NONE, {0, 0, 0}, 15},
                         {{0xF6F6F6, 0xF6F6F6, NONE, NONE}, 0xC6C6C6, {0, 0, 0}, 15}},
    /* 2013Gray */ {0xABABAB, {{0xF3F3F3, 0xF3F3F3, NONE, NONE}, NONE, {0, 0, 0}, 15},
                    {{0xE5E5E5, 0xE5E5E5, NONE, NONE}, 0xABABAB, {0, 0, 0}, 15}},
    /* Windows10 */ {0xDCDBDA, {{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, NONE, {0, 0, 0}, 14},
                     {{0xF7F6F5, 0xF7F6F5, 0xF7F6F5, 0xF7F6F5}, 0xDCDBDA, {0, 0, 0}, 14}},
    /* 2016White */ {0xFFFFFF, {{0xFFFFFF, 0xFFFFFF, NONE, NONE}, NONE, {0, 0, 0}, 16},
                     {{0xFFFFFF, 0xFFFFFF, NONE, NONE}, NONE, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, 17}},
    /* 2016Gray */ {0x444444, {{0x6A6A6A, 0x6A6A6A, NONE, NONE}, NONE, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, 18},
                    {{0x595959, 0x595959, NONE, NONE}, NONE, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, 18}},
    /* 2016Black */ {0x444444, {{0x2D2D2D, 0x2D2D2D, NONE, NONE}, 0x444444, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, 19},
                     {{0x252525, 0x252525, NONE, NONE}, 0x463F3F, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, 19}},
    /* 2019White */ {0xC4C6C8, {{0xFFFFFF, 0xFFFFFF, NONE, NONE}, NONE, {0x444648, 0x444648, 0x444648}, 20},
                     {{0xFAFAFA, 0xFAFAFA, NONE, NONE}, NONE, {0, 0, 0}, 21}},
    /* 2019Gray */ {0x666666, {{0xD4D4D4, 0xD4D4D4, NONE, NONE}, NONE, {0x232425, 0x1E1F20, 0x232425}, 22},
                    {{0xB8BBBE, 0xB8BBBE, NONE, NONE}, NONE, {0x232425, 0x1E1F20, 0x232425}, 23}},
    /* 2019Black */ {0xADB0B3, {{0x444444, 0x444444, NONE, NONE}, NONE, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, 24},
                     {{0x303132, 0x303132, NONE, NONE}, NONE, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, 25}},
};
// The array takes its size from its rows, so this catches a row that is missing or extra compared
// with the 27 enumerators (psOffice2003Blue = 0 to psOffice2019Black = 26). It can't catch two
// rows in the wrong order.
static_assert(sizeof(kPresets) / sizeof(kPresets[0]) == 27);

// Writes 18 colours into v through its setters, so each normal or pressed colour that really
// changes notifies at once through OnChange. TextStyle and Steps are left as they are.
void ApplyAppearance(TVistaBackground* v, const Appearance& a, TColor appColor)
{
    // Turns a table entry into the colour to store. appColor matters for AM10 and AP20 alone;
    // SetStyle passes clNone for it, while SetComponentStyleAndAppColor passes the caller's
    // colour.
    auto value = [appColor](TColor c) {
        switch (c) {
        case AM10: return AdjustColorBrightness(appColor, -10);
        case AP20: return AdjustColorBrightness(appColor, 20);
        // Starts from white and not from appColor, so the pressed colours of set 17 are the same
        // for every application colour, while its hot colours follow appColor.
        case WP20: return AdjustColorBrightness(0xFFFFFF, 20);
        default: return c;
        }
    };
    // KEEP has to be tested before value() runs, since value() would return it unchanged and the
    // marker would be stored as a colour. Skipping the setter leaves the field with its earlier
    // content.
    auto set = [&](void (TVistaBackground::*setter)(TColor), TColor c) {
        if (c != KEEP)
            (v->*setter)(value(c));
    };
    set(&TVistaBackground::SetColor, a.Colors[0]);
    set(&TVistaBackground::SetColorTo, a.Colors[1]);
    set(&TVistaBackground::SetColorMirror, a.Colors[2]);
    set(&TVistaBackground::SetColorMirrorTo, a.Colors[3]);
    set(&TVistaBackground::SetBorderColor, a.Border);
    set(&TVistaBackground::SetTextColor, a.Text[0]);
    set(&TVistaBackground::SetTextColorHot, a.Text[1]);
    set(&TVistaBackground::SetTextColorDown, a.Text[2]);
    // Set is 1-based. Office 2007 Luna has Set 6, which reads kSets[5] and gives ColorHot 0xFBFFFF
    // and ColorDown 0x77B4F7.
    const StateSet& s = kSets[a.Set - 1];
    set(&TVistaBackground::SetColorHot, s.Hot[0]);
    set(&TVistaBackground::SetColorHotTo, s.Hot[1]);
    set(&TVistaBackground::SetColorMirrorHot, s.Hot[2]);
    set(&TVistaBackground::SetColorMirrorHotTo, s.Hot[3]);
    set(&TVistaBackground::SetBorderColorHot, s.Hot[4]);
    set(&TVistaBackground::SetColorDown, s.Down[0]);
    set(&TVistaBackground::SetColorDownTo, s.Down[1]);
    set(&TVistaBackground::SetColorMirrorDown, s.Down[2]);
    set(&TVistaBackground::SetColorMirrorDownTo, s.Down[3]);
    set(&TVistaBackground::SetBorderColorDown, s.Down[4]);
}

} // namespace

// ---------------------------------------------------------------------------------------
// TVistaBackground
// ---------------------------------------------------------------------------------------

TVistaBackground::TVistaBackground() = default;

void TVistaBackground::Changed()
{
    // A set that belongs to no styler may have no handler, and calling an empty std::function
    // throws std::bad_function_call.
    if (OnChange)
        OnChange(this);
}

void TVistaBackground::SetTextStyle(TFontStyles value)
{
    // There is no equality check here, unlike in the colour setters. Assign relies on this to send
    // its one notification even when the style is the same.
    FTextStyle = value;
    Changed();
}

void TVistaBackground::SetSteps(int value)
{
    // An equal value returns early, so the bars are not told again.
    if (FSteps == value)
        return;
    FSteps = value;
    Changed();
}

void TVistaBackground::Assign(const TPersistent* source)
{
    // The cast gives null both for an object of another class and for a null source, so both cases
    // end in the inherited Assign.
    const auto* other = dynamic_cast<const TVistaBackground*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // The fields are written directly because the setters would notify for each changed normal or
    // pressed colour, and the bars would repaint with a half-copied set. OnChange is not copied,
    // so the target stays connected to its own styler.
    FColor = other->FColor;
    FColorTo = other->FColorTo;
    FColorMirror = other->FColorMirror;
    FColorMirrorTo = other->FColorMirrorTo;
    FBorderColor = other->FBorderColor;
    FColorHot = other->FColorHot;
    FColorHotTo = other->FColorHotTo;
    FColorMirrorHot = other->FColorMirrorHot;
    FColorMirrorHotTo = other->FColorMirrorHotTo;
    FBorderColorHot = other->FBorderColorHot;
    FColorDown = other->FColorDown;
    FColorDownTo = other->FColorDownTo;
    FColorMirrorDown = other->FColorMirrorDown;
    FColorMirrorDownTo = other->FColorMirrorDownTo;
    FBorderColorDown = other->FBorderColorDown;
    FTextColor = other->FTextColor;
    FTextColorHot = other->FTextColorHot;
    FTextColorDown = other->FTextColorDown;
    FSteps = other->FSteps;
    // Must stay last: this setter sends the single notification for the whole copy, and by now
    // every other field holds its new value.
    SetTextStyle(other->FTextStyle);
}

// ---------------------------------------------------------------------------------------
// TCustomVodOfficeStatusBarStyler
// ---------------------------------------------------------------------------------------

TCustomVodOfficeStatusBarStyler::TCustomVodOfficeStatusBarStyler(TComponent* owner)
    : TComponent(owner), FPanelAppearanceLight(std::make_unique<TVistaBackground>()),
      FPanelAppearanceDark(std::make_unique<TVistaBackground>())
{
    // Links each set to the styler's Changed, so a colour changed directly through
    // PanelAppearanceLight() or PanelAppearanceDark() also reaches the bars. Capturing this is
    // sound because the styler owns both sets.
    FPanelAppearanceLight->OnChange = [this](TObject*) { Changed(); };
    FPanelAppearanceDark->OnChange = [this](TObject*) { Changed(); };
}

// Releases both colour sets through their unique_ptr members. No StylerChanged call is made from
// here.
TCustomVodOfficeStatusBarStyler::~TCustomVodOfficeStatusBarStyler() = default;

// Adding a bar does not call its StylerChanged, so a new bar has to read the current colours
// itself. Later changes reach it until RemoveControl is called with the same pointer.
void TCustomVodOfficeStatusBarStyler::AddControl(TOfficeStatusBarStylerClient* bar) { FControlList.Add(bar); }

void TCustomVodOfficeStatusBarStyler::RemoveControl(TOfficeStatusBarStylerClient* bar) { FControlList.Remove(bar); }

// Runs for each single change, from the OnChange of either set, from SetBorderColor and at the end
// of ApplyStyle. Nothing is batched, so loading one preset can call a bar many times.
void TCustomVodOfficeStatusBarStyler::Changed()
{
    // Count() is read again on each pass, so a list that shrinks during StylerChanged does not
    // leave the loop with an outdated limit. The cast names the same interface type that
    // AddControl received.
    for (int i = 0; i < FControlList.Count(); ++i)
        static_cast<TOfficeStatusBarStylerClient*>(FControlList.ItemsEx(i))->StylerChanged();
}

void TCustomVodOfficeStatusBarStyler::SetBorderColor(TColor value)
{
    // Without this check, loading a preset with the same frame colour would send one more round of
    // repaints.
    if (FBorderColor == value)
        return;
    FBorderColor = value;
    Changed();
}

void TCustomVodOfficeStatusBarStyler::SetAutoThemeAdapt(bool value)
{
    // Stores the flag before the virtual ThemeChanged call, because the Office styler's override
    // reads it and returns when it is off. In this base class ThemeChanged does nothing.
    FAutoThemeAdapt = value;
    ThemeChanged();
}

// The style number of an Office styler is not part of the copy: the target gets the source's
// colours, while its Style stays or follows the theme.
void TCustomVodOfficeStatusBarStyler::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TCustomVodOfficeStatusBarStyler*>(source);
    if (!other) {
        TComponent::Assign(source);
        return;
    }
    // Has to come before the colours. Turning adaptation on can load the preset of the current
    // Office theme, which would overwrite colours copied earlier.
    SetAutoThemeAdapt(other->AutoThemeAdapt());
    // Copies into the existing set and does not replace the object, so pointers handed out by
    // PanelAppearanceLight() stay valid and its OnChange link remains. Each of the two Assign
    // calls notifies the bars once.
    FPanelAppearanceLight->Assign(other->PanelAppearanceLight());
    FPanelAppearanceDark->Assign(other->PanelAppearanceDark());
    SetBorderColor(other->BorderColor());
}

// ---------------------------------------------------------------------------------------
// TVodOfficeStatusBarOfficeStyler
// ---------------------------------------------------------------------------------------

TVodOfficeStatusBarOfficeStyler::TVodOfficeStatusBarOfficeStyler(TComponent* owner)
    : TCustomVodOfficeStatusBarStyler(owner)
{
    FNotifierWnd = new TThemeNotifierWindow(this);
    // The handler can stay connected all the time, since ThemeChanged checks for itself whether
    // adaptation is on.
    FNotifierWnd->OnOfficeThemeChange = [this](TObject*) { ThemeChanged(); };
    // Needed although the style field already starts as psOffice2003Blue, because the colours
    // don't match it yet: the frame goes from 0x825A3B to 0xE4AE88 and the light Color from
    // 0xFFFFFF to 0xFADDC6. It also has to agree with the default registered for Style.
    SetStyle(psOffice2003Blue);
    // A styler newly created in the designer takes the style that FindFormStyle returns. While the
    // owner is loading this is skipped, so the registered default remains the starting point. A
    // null owner counts as not loading.
    if (IsDesigning() && !(owner && owner->IsLoading()))
        SetComponentStyle(FindFormStyle(owner, tsOffice2019White));
}

void TVodOfficeStatusBarOfficeStyler::ApplyStyle(TOfficeStatusBarStyle s, TColor AppColor)
{
    FOfficeStatusBarStyle = s;
    // Choosing psCustom just changes what Style() reports. The colours stay and the bars are not
    // told.
    if (s == psCustom)
        return;
    // s indexes the table without a range check, so it must be one of the 27 enumerators. The
    // unused psCustom row at index 8 keeps the later rows aligned, such as psOffice2007Silver at
    // 9.
    const Preset& p = kPresets[s];
    SetBorderColor(p.BorderColor);
    ApplyAppearance(PanelAppearanceLight(), p.Light, AppColor);
    ApplyAppearance(PanelAppearanceDark(), p.Dark, AppColor);
    // The setters above notify just for changed frame, normal and pressed colours. This last call
    // makes sure the bars repaint with the complete preset, even if nothing but hot colours
    // differed.
    Changed();
}

void TVodOfficeStatusBarOfficeStyler::SetComponentStyle(TVodStyle AStyle)
{
    // Converts by number, so both enums must keep the same order. Inserting a preset in one of
    // them alone would shift every style after it.
    SetStyle(TOfficeStatusBarStyle(AStyle));
}

void TVodOfficeStatusBarOfficeStyler::SetComponentStyleAndAppColor(TVodStyle AStyle, TColor AppColor)
{
    // AppColor alters the result for psOffice2016White alone; the other presets contain no marker
    // that uses it.
    ApplyStyle(TOfficeStatusBarStyle(AStyle), AppColor);
}

void TVodOfficeStatusBarOfficeStyler::Loaded()
{
    // ThemeChanged returns early while IsLoading() is true, so the inherited Loaded has to run
    // first.
    TCustomVodOfficeStatusBarStyler::Loaded();
    if (IsDesigning())
        return;
    // Makes up for what SetAutoThemeAdapt leaves out during loading, where it neither applies a
    // theme nor registers the window.
    ThemeChanged();
    if (FAutoThemeAdapt)
        FNotifierWnd->RegisterWith(GetGlobalThemeNotifier(Owner()));
}

void TVodOfficeStatusBarOfficeStyler::ThemeChanged()
{
    // In the designer the chosen style must stay as it is, and during loading Loaded applies the
    // theme later.
    if (!FAutoThemeAdapt || IsDesigning() || IsLoading())
        return;
    const TOfficeTheme t = CurrentOfficeTheme();
    // Compares with the last theme seen and not with the current style, so a style set by hand
    // lasts until the Office theme changes. As the field starts as otUnknown, an unknown theme at
    // the first call leaves even Style untouched.
    if (t == FOldOfficeTheme)
        return;
    // Set first for the case of an unknown theme; for a known one SetStyle below replaces it at
    // once.
    FOfficeStatusBarStyle = psCustom;
    // Indexed by TOfficeTheme, whose order differs from the preset order: entry 5 is
    // psOffice2007Silver (value 9) and entry 6 is psOffice2007Obsidian (value 5). A plain cast
    // would therefore pick wrong presets.
    static const TOfficeStatusBarStyle map[] = {
        psOffice2003Blue,  psOffice2003Silver,    psOffice2003Olive,  psOffice2003Classic, psOffice2007Luna,
        psOffice2007Silver, psOffice2007Obsidian, psOffice2010Blue,   psOffice2010Silver,  psOffice2010Black,
        psOffice2013White, psOffice2013LightGray, psOffice2013Gray,   psOffice2016White,   psOffice2016Gray,
        psOffice2016Black, psOffice2019White,     psOffice2019Gray,   psOffice2019Black};
    // otUnknown has no entry in the map, so it must be filtered out before indexing.
    if (t != otUnknown)
        SetStyle(map[t]);
    FOldOfficeTheme = t;
}

void TVodOfficeStatusBarOfficeStyler::SetAutoThemeAdapt(bool value)
{
    // Stops a repeated call from loading the preset again over colours changed by hand, and from
    // registering the window twice.
    if (FAutoThemeAdapt == value)
        return;
    TCustomVodOfficeStatusBarStyler::SetAutoThemeAdapt(value);
    // The ThemeChanged call inside the base setter can stop because the theme equals the last one
    // seen. Example: adaptation is turned off, another style is chosen and adaptation is turned on
    // again under the same theme. Resetting the remembered theme makes this second call load the
    // matching preset.
    if (value) {
        FOldOfficeTheme = otUnknown;
        ThemeChanged();
    }
    // During loading, registration is left to Loaded. Without a window handle, neither registering
    // nor unregistering is attempted here.
    if (IsDesigning() || IsLoading() || !FNotifierWnd->Handle())
        return;
    // Turning adaptation off ends the notifications but restores nothing; the preset loaded last
    // stays in place.
    if (value)
        FNotifierWnd->RegisterWith(GetGlobalThemeNotifier(Owner()));
    else
        FNotifierWnd->UnRegister();
}

// ---------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------

void RegisterVodOfficeStatusBarStylers()
{
    auto v = RegisterClass<TVistaBackground, TPersistent>();
    // Shortens the 18 colour entries below. Each goes through its normal setter, so a value set by
    // property name gets the same equality check and notification as one set from code.
    auto colour = [&v](const char* name, TColor (TVistaBackground::*get)() const,
                       void (TVistaBackground::*set)(TColor)) { v.Color(QString::fromLatin1(name), get, set); };
    colour("BorderColor", &TVistaBackground::BorderColor, &TVistaBackground::SetBorderColor);
    colour("BorderColorHot", &TVistaBackground::BorderColorHot, &TVistaBackground::SetBorderColorHot);
    colour("BorderColorDown", &TVistaBackground::BorderColorDown, &TVistaBackground::SetBorderColorDown);
    colour("Color", &TVistaBackground::Color, &TVistaBackground::SetColor);
    colour("ColorTo", &TVistaBackground::ColorTo, &TVistaBackground::SetColorTo);
    colour("ColorHot", &TVistaBackground::ColorHot, &TVistaBackground::SetColorHot);
    colour("ColorHotTo", &TVistaBackground::ColorHotTo, &TVistaBackground::SetColorHotTo);
    colour("ColorDown", &TVistaBackground::ColorDown, &TVistaBackground::SetColorDown);
    colour("ColorDownTo", &TVistaBackground::ColorDownTo, &TVistaBackground::SetColorDownTo);
    colour("ColorMirror", &TVistaBackground::ColorMirror, &TVistaBackground::SetColorMirror);
    colour("ColorMirrorTo", &TVistaBackground::ColorMirrorTo, &TVistaBackground::SetColorMirrorTo);
    colour("ColorMirrorHot", &TVistaBackground::ColorMirrorHot, &TVistaBackground::SetColorMirrorHot);
    colour("ColorMirrorHotTo", &TVistaBackground::ColorMirrorHotTo, &TVistaBackground::SetColorMirrorHotTo);
    colour("ColorMirrorDown", &TVistaBackground::ColorMirrorDown, &TVistaBackground::SetColorMirrorDown);
    colour("ColorMirrorDownTo", &TVistaBackground::ColorMirrorDownTo, &TVistaBackground::SetColorMirrorDownTo);
    // Steps is an int and not a colour, so it bypasses the helper.
    v.Property("Steps", &TVistaBackground::Steps, &TVistaBackground::SetSteps);
    colour("TextColor", &TVistaBackground::TextColor, &TVistaBackground::SetTextColor);
    colour("TextColorHot", &TVistaBackground::TextColorHot, &TVistaBackground::SetTextColorHot);
    colour("TextColorDown", &TVistaBackground::TextColorDown, &TVistaBackground::SetTextColorDown);
    // The names carry no values of their own, so their order has to match the element order of
    // TFontStyles.
    v.Set("TextStyle", "TFontStyles", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"},
          &TVistaBackground::TextStyle, &TVistaBackground::SetTextStyle);

    // Registers no properties for the base class. Those it implements, such as BorderColor and the
    // two panel sets, are published by the Office styler below.
    RegisterClass<TCustomVodOfficeStatusBarStyler, TComponent>().Component();
    // The 27 style names are matched by position, so they must follow TOfficeStatusBarStyle, with
    // psCustom ninth (value 8). Loading a style overwrites BorderColor and both panel sets, so
    // Style has to be applied before them if individually stored colours are to survive. The
    // setters of the two panel sets copy the given object's values and don't keep the object.
    RegisterClass<TVodOfficeStatusBarOfficeStyler, TCustomVodOfficeStatusBarStyler>()
        .Component()
        .Enum("Style", "TOfficeStatusBarStyle",
              {"psOffice2003Blue", "psOffice2003Silver", "psOffice2003Olive", "psOffice2003Classic",
               "psOffice2007Luna", "psOffice2007Obsidian", "psWindowsXP", "psWhidbey", "psCustom",
               "psOffice2007Silver", "psWindowsVista", "psWindows7", "psTerminal", "psOffice2010Blue",
               "psOffice2010Silver", "psOffice2010Black", "psWindows8", "psOffice2013White",
               "psOffice2013LightGray", "psOffice2013Gray", "psWindows10", "psOffice2016White", "psOffice2016Gray",
               "psOffice2016Black", "psOffice2019White", "psOffice2019Gray", "psOffice2019Black"},
              &TVodOfficeStatusBarOfficeStyler::Style, &TVodOfficeStatusBarOfficeStyler::SetStyle)
        .SetFirst()
        .Default(int(psOffice2003Blue))
        .Property("AutoThemeAdapt", &TVodOfficeStatusBarOfficeStyler::AutoThemeAdapt,
                  [](TVodOfficeStatusBarOfficeStyler* s, bool value) { s->SetAutoThemeAdapt(value); })
        .Default(false)
        .Color("BorderColor", &TVodOfficeStatusBarOfficeStyler::BorderColor,
                  [](TVodOfficeStatusBarOfficeStyler* s, TColor value) { s->SetBorderColor(value); })
        .Object("PanelAppearanceLight", "TVistaBackground", &TVodOfficeStatusBarOfficeStyler::PanelAppearanceLight,
                  [](TVodOfficeStatusBarOfficeStyler* s, TVistaBackground* value) { s->SetPanelAppearanceLight(value); })
        .Object("PanelAppearanceDark", "TVistaBackground", &TVodOfficeStatusBarOfficeStyler::PanelAppearanceDark,
                  [](TVodOfficeStatusBarOfficeStyler* s, TVistaBackground* value) { s->SetPanelAppearanceDark(value); });
}
