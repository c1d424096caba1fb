// The glow button's style presets: the colour sets that SetComponentStyle applies per style, and
// the colour tones that SetColorTones applies.
#include "ui/controls/VodGlowButton.h"

#include <array>

namespace {

// A table value that leaves the appearance's colour as it was.
constexpr TColor Keep = -2;

// Fill and border colours of one button state. The rows below are filled by position, so a changed
// field order would silently shift colours in every table. From and To end up in the main colour
// pair of the appearance, the Mirror fields in its mirror pair.
struct TStyleSet {
    TColor From, To, MirrorFrom, MirrorTo, Border;
};

// BorderHot goes to SetBorderColorCheckedHot. Rows without such a colour hold clNone rather than
// Keep, so the value of an earlier style does not linger.
struct TCheckedSet {
    TColor From, To, MirrorFrom, MirrorTo, Border, BorderHot;
};

// Read by SetComponentStyle alone. FontColor goes straight to the font and not through Apply, so
// it must not be Keep: -2 would then be set as a colour. The other nine fields may hold Keep.
struct TDisabledAndText {
    TColor From, To, MirrorFrom, MirrorTo, Border, FontColor, TextHot, TextDown, TextChecked, TextDisabled;
};

// One row of the preset table. Normal, Hot, Down and Checked can reach any appearance through
// ApplyGlowButtonStyleColors; Disabled reaches only the button's own appearance and font.
struct TStylePreset {
    TStyleSet Normal, Hot, Down;
    TCheckedSet Checked;
    TDisabledAndText Disabled;
};

// Shared rows of the tables below.
constexpr TStyleSet HotOffice{0xEBFDFF, 0xACECFF, 0x59DAFF, 0xA4E9FF, 0x99CEDB};
constexpr TStyleSet DownOffice{0x76AFF1, 0x4190F3, 0x0E72F1, 0x4C9FFD, 0x45667B};
constexpr TStyleSet Hot2010{0x8AE3FD, 0xD9F9FD, 0xD9F9FD, 0x8AE3FD, 0x58CAF1};
constexpr TStyleSet Down2010{0x6CD0FF, 0x7BEEFF, 0x7BEEFF, 0x6CD0FF, 0x308AC2};
// Unlike Keep, clNone is handed to the setter, so it replaces the To and MirrorTo colours that an
// earlier style left. From and MirrorFrom are equal, which gives both parts of the face one
// colour.
constexpr TStyleSet HotWin8{0xF7EFE8, clNone, 0xF7EFE8, clNone, 0xF9CEA4};
constexpr TStyleSet DownWin8{0xF7E0C9, clNone, 0xF7E0C9, clNone, 0xE4A262};
constexpr TStyleSet Hot2013{0xFCF0E4, clNone, 0xFCF0E4, clNone, 0xEAB47E};
constexpr TStyleSet Down2013{0xFCE2C8, clNone, 0xFCE2C8, clNone, 0xE59D56};
constexpr TStyleSet Hot2016{0xF2E1D5, clNone, 0xF2E1D5, clNone, 0xF2E1D5};
constexpr TStyleSet Down2016{0xE3BDA3, clNone, 0xE3BDA3, clNone, 0xE3BDA3};
// Border is Keep, so the checked border stays as the appearance had it. Checked2007 has the same
// four fill colours and differs only in setting that border to 0x45667B.
constexpr TCheckedSet Checked2003{0xB5DBFB, 0x78C7FE, 0x9FEBFD, 0x56B4FE, Keep, clNone};
constexpr TCheckedSet Checked2007{0xB5DBFB, 0x78C7FE, 0x9FEBFD, 0x56B4FE, 0x45667B, clNone};
constexpr TCheckedSet Checked2010{0xD9F9FD, 0x6CD0FF, 0x6CD0FF, 0x6CD0FF, 0x308AC2, clNone};
constexpr TCheckedSet CheckedWin8{0xDAA026, clNone, 0xDAA026, clNone, 0xDAA026, clNone};
constexpr TCheckedSet Checked2013{0xFF9933, clNone, 0xFF9933, clNone, 0xFF9933, clNone};
constexpr TCheckedSet Checked2016{0xF2D5C2, clNone, 0xF2D5C2, clNone, 0xF2D5C2, 0xE3BDA3};
// The first five values equal the disabled defaults that SetComponentStyle sets beforehand.
// TextDisabled is Keep, so the disabled text colour stays as an earlier call left it; only the
// Office 2019 presets give one.
constexpr TDisabledAndText DisabledClassic{0xF2F2F2, 0xF2F2F2, 0xB6B6B6, 0xF2F2F2, 0x808080,
                                           clWindowText, 0, 0, 0, Keep};
// TextChecked is 0xFFFFFF for the styles that fill the checked state from CheckedWin8, while the
// hot and down text stay at 0.
constexpr TDisabledAndText DisabledWin8{0xF7F7F7, clNone, 0xF7F7F7, clNone, 0x808080,
                                        clWindowText, 0, 0, 0xFFFFFF, Keep};
constexpr TDisabledAndText Disabled2013{0xEEEEEE, clNone, 0xEEEEEE, clNone, 0xACACAC,
                                        clWindowText, 0, 0, 0xFFFFFF, Keep};

// One preset per TVodStyle ordinal (the tsCustom row is never applied).
const std::array<TStylePreset, tsOffice2019Black + 1>& Presets()
{
    // The lambda runs once, on the first call, and the array then lives until the program ends, so
    // the row references that callers take stay valid.
    static const std::array<TStylePreset, tsOffice2019Black + 1> presets = [] {
        // The braces set every row to 0, and 0 is a colour here, not Keep: a style without a row
        // below would have zeros applied instead of being left alone. The size follows
        // tsOffice2019Black, so a style with a higher ordinal needs a larger array, or the lookup
        // by style reads past its end.
        std::array<TStylePreset, tsOffice2019Black + 1> p{};
        // Shared by tsOffice2003Blue and tsOffice2007Luna, whose presets differ only in the
        // checked border: Keep for the first, 0x45667B for the second.
        const TStyleSet blueNormal{0xEEDBC8, 0xF6DDC9, 0xEDD4C0, 0xF7E1D0, 0xE0B99B};
        p[tsOffice2003Blue] = {blueNormal, HotOffice, DownOffice, Checked2003, DisabledClassic};
        p[tsOffice2003Silver] = {{0xE6E9E2, 0xE6D8D8, 0xE6E9E2, 0xC8B2B3, 0x927476}, HotOffice, DownOffice,
                                 Checked2003, DisabledClassic};
        p[tsOffice2003Olive] = {{0xCFF0EA, 0xCFF0EA, 0xCFF0EA, 0x8CC0B1, 0x8CC0B1}, HotOffice, DownOffice,
                                Checked2003, DisabledClassic};
        p[tsOffice2003Classic] = {{0xFFFFFF, 0xC9D1D5, 0xFFFFFF, 0xC9D1D5, 0x000000}, HotOffice, DownOffice,
                                  Checked2003, DisabledClassic};
        p[tsOffice2007Luna] = {blueNormal, HotOffice, DownOffice, Checked2007, DisabledClassic};
        p[tsOffice2007Obsidian] = {{0xDFDED6, 0xE4E2DB, 0xD7D5CE, 0xE7E5E0, 0xC0BCB2}, HotOffice, DownOffice,
                                   Checked2007, DisabledClassic};
        // clHighlight is a system colour, so these borders follow the desktop's colour scheme,
        // unlike the fixed values beside them.
        p[tsWindowsXP] = {{0xFFFFFF, 0xB9D8DC, 0xB9D8DC, 0xB9D8DC, 0xB9D8DC},
                          {0xEFD3C6, 0xEFD3C6, 0xEFD3C6, 0xEFD3C6, clHighlight},
                          {0xB59284, 0xB59284, 0xB59284, 0xB59284, clHighlight},
                          {0xB9D8DC, 0xB9D8DC, 0xB9D8DC, 0xB9D8DC, 0x000000, clNone}, DisabledClassic};
        p[tsWhidbey] = {{0xFFFFFF, 0xDFEDF0, 0xDFEDF0, 0xDFEDF0, 0x99A8AC}, HotOffice, DownOffice, Checked2003,
                        DisabledClassic};
        p[tsOffice2007Silver] = {{0xF3F3F1, 0xF5F5F3, 0xEEEAE7, 0xF8F7F6, 0xCCCAC9}, HotOffice, DownOffice,
                                 Checked2007, DisabledClassic};
        p[tsWindowsVista] = {{0xFDF8F1, 0xFDF8F1, 0xFCEFD5, 0xFDF8F1, 0xFDDE99},
                             {clNone, 0xFFFAF0, 0xFFFAF0, 0xFFFAF0, 0xFCF2DA},
                             {0xFCEFD5, 0xFCEFD5, 0xFDF4E3, 0xFDF4E3, 0xFEDF9A},
                             {0xFCEFD5, 0xFAE9C6, 0xF7DAA2, 0xFBEDD3, 0xFEDF9A, clNone}, DisabledClassic};
        // Down differs from Normal in MirrorTo alone, 0xFCEBDC against 0xFCDBC1, so a change to
        // one of the two rows usually concerns the other.
        p[tsWindows7] = {{0xFCEBDC, 0xFCDBC1, 0xFCDBC1, 0xFCDBC1, 0xCEA27D},
                         {0xFDFBFA, 0xFDF3EB, 0xFDF3EB, 0xFDFBFA, 0xFBD6B8},
                         {0xFCEBDC, 0xFCDBC1, 0xFCDBC1, 0xFCEBDC, 0xCEA27D},
                         {0xFDFBFA, 0xFDF3EB, 0xFCEBDC, 0xFCEBDC, clHighlight, clNone}, DisabledClassic};
        // Each state has one colour in all four fill places, so the gradient directions, which
        // SetComponentStyle leaves alone for this style, make no difference to them. The normal
        // border is Keep and stays from before.
        p[tsTerminal] = {{clBtnFace, clBtnFace, clBtnFace, clBtnFace, Keep},
                         {0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0x808080},
                         {clHighlight, clHighlight, clHighlight, clHighlight, clHighlight},
                         {0x808080, 0x808080, 0x808080, 0x808080, 0x808080, clNone}, DisabledClassic};
        p[tsOffice2010Blue] = {{0xFDF6EF, 0xF0DAC7, 0xF0DAC7, 0xF0DAC7, 0xC7B29F}, Hot2010, Down2010, Checked2010,
                               DisabledClassic};
        p[tsOffice2010Silver] = {{0xFFFFFF, 0xEDE5E0, 0xEDE5E0, 0xEDE5E0, 0xD2CDC8}, Hot2010, Down2010,
                                 Checked2010, DisabledClassic};
        p[tsOffice2010Black] = {{0xBFBFBF, 0x919191, 0x919191, 0x919191, 0x6D6D6D}, Hot2010, Down2010, Checked2010,
                                DisabledClassic};
        const TStyleSet win8Normal{0xF7F6F5, clNone, 0xF7F6F5, clNone, 0xE4E3E2};
        p[tsWindows8] = {win8Normal, HotWin8, DownWin8, CheckedWin8, DisabledWin8};
        // This copies the finished row, so it must stay after the tsWindows8 line; placed before
        // it, it would copy zeros.
        p[tsWindows10] = p[tsWindows8];
        p[tsOffice2013White] = {{0xFFFFFF, clNone, 0xFFFFFF, clNone, 0xD4D4D4}, Hot2013, Down2013, Checked2013,
                                Disabled2013};
        p[tsOffice2013LightGray] = {{0xF6F6F6, clNone, 0xF6F6F6, clNone, 0xC6C6C6}, Hot2013, Down2013,
                                    Checked2013, Disabled2013};
        p[tsOffice2013Gray] = {{0xE5E5E5, clNone, 0xE5E5E5, clNone, 0xABABAB}, Hot2013, Down2013, Checked2013,
                               Disabled2013};
        // Font, hot, down and checked text share one colour, 0x505050 here and 0x424242 in the
        // gray row, so the text does not change with those states. The black row goes from
        // 0xA6A6A6 to 0xC8C8C8 when checked.
        p[tsOffice2016White] = {{0xFFFFFF, clNone, 0xFFFFFF, clNone, 0xD4D4D4}, Hot2016, Down2016, Checked2016,
                                {0xFFFFFF, clNone, 0xFFFFFF, clNone, 0xD4D4D4, 0x505050, 0x505050, 0x505050,
                                 0x505050, Keep}};
        p[tsOffice2016Gray] = {{0xB2B2B2, clNone, 0xB2B2B2, clNone, 0x444444}, Hot2016, Down2016, Checked2016,
                               {0xB2B2B2, clNone, 0xB2B2B2, clNone, 0x444444, 0x424242, 0x424242, 0x424242,
                                0x424242, Keep}};
        p[tsOffice2016Black] = {{0x363636, 0x363636, 0x363636, 0x363636, 0x444444},
                                {0x6A6A6A, 0x6A6A6A, 0x6A6A6A, 0x6A6A6A, 0x6A6A6A},
                                {0x444444, 0x444444, 0x444444, 0x444444, 0x444444},
                                {0x575757, 0x575757, 0x575757, 0x575757, 0x575757, clNone},
                                {0x363636, clNone, 0x363636, clNone, 0x444444, 0xA6A6A6, 0xA6A6A6, 0xA6A6A6,
                                 0xC8C8C8, Keep}};
        // BorderHot repeats the down border 0xB0784A, while the plain checked border 0xD1B9A5
        // matches the checked fill.
        p[tsOffice2019White] = {{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xADB0B3},
                                {0xFAECE3, 0xFAECE3, 0xFAECE3, 0xFAECE3, 0xB0784A},
                                {0xB0784A, 0xB0784A, 0xB0784A, 0xB0784A, 0xB0784A},
                                {0xD1B9A5, 0xD1B9A5, 0xD1B9A5, 0xD1B9A5, 0xD1B9A5, 0xB0784A},
                                {0xFFFFFF, clNone, 0xFFFFFF, clNone, 0xD4D4D4, clWindowText, 0x232425, 0x232425,
                                 0x393A3B, 0xD4D4D4}};
        // Hot and Checked have the same fill, 0x939597; their borders, 0x86888A and 0x939597, tell
        // them apart.
        p[tsOffice2019Gray] = {{0xB8BBBE, 0xB8BBBE, 0xB8BBBE, 0xB8BBBE, 0x444648},
                               {0x939597, 0x939597, 0x939597, 0x939597, 0x86888A},
                               {0x86888A, 0x86888A, 0x86888A, 0x86888A, 0x86888A},
                               {0x939597, 0x939597, 0x939597, 0x939597, 0x939597, 0x5C5E60},
                               {0xB8BBBE, 0xB8BBBE, 0xB8BBBE, 0xB8BBBE, 0xD4D4D4, 0x232425, 0x232425, 0x232425,
                                0x232425, 0xD4D4D4}};
        p[tsOffice2019Black] = {{0x303132, 0x303132, 0x303132, 0x303132, 0x666666},
                                {0x444648, 0x444648, 0x444648, 0x444648, 0x5C5E60},
                                {0x5C5E60, 0x5C5E60, 0x5C5E60, 0x5C5E60, 0x5C5E60},
                                {0x444648, 0x444648, 0x444648, 0x444648, 0x444648, 0x86888A},
                                {0x303132, 0x303132, 0x303132, 0x303132, 0x505050, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                 0xFFFFFF, 0x505050}};
        return p;
    }();
    return presets;
}

// Keeps the test for Keep in one place by taking the setter as a member pointer. For tsTerminal,
// for example, the normal border is Keep, so SetBorderColor is not called and the old border
// colour remains.
void Apply(TColor value, void (TGlowButtonAppearance::*setter)(TColor), TGlowButtonAppearance* a)
{
    if (value != Keep)
        (a->*setter)(value);
}

} // namespace

// Needs a valid appearance, as the pointer is used unchecked. It sets the normal, hot, down and
// checked colours and nothing else, so a caller that uses it alone keeps its own disabled colours,
// text colours and gradient directions.
void ApplyGlowButtonStyleColors(TGlowButtonAppearance* a, TVodStyle AStyle)
{
    if (AStyle == tsCustom)
        return;
    const TStylePreset& p = Presets()[AStyle];
    using A = TGlowButtonAppearance;
    Apply(p.Normal.From, &A::SetColor, a); Apply(p.Normal.To, &A::SetColorTo, a);
    Apply(p.Normal.MirrorFrom, &A::SetColorMirror, a); Apply(p.Normal.MirrorTo, &A::SetColorMirrorTo, a);
    Apply(p.Normal.Border, &A::SetBorderColor, a);
    Apply(p.Hot.From, &A::SetColorHot, a); Apply(p.Hot.To, &A::SetColorHotTo, a);
    Apply(p.Hot.MirrorFrom, &A::SetColorMirrorHot, a); Apply(p.Hot.MirrorTo, &A::SetColorMirrorHotTo, a);
    Apply(p.Hot.Border, &A::SetBorderColorHot, a);
    Apply(p.Down.From, &A::SetColorDown, a); Apply(p.Down.To, &A::SetColorDownTo, a);
    Apply(p.Down.MirrorFrom, &A::SetColorMirrorDown, a); Apply(p.Down.MirrorTo, &A::SetColorMirrorDownTo, a);
    Apply(p.Down.Border, &A::SetBorderColorDown, a);
    Apply(p.Checked.From, &A::SetColorChecked, a); Apply(p.Checked.To, &A::SetColorCheckedTo, a);
    Apply(p.Checked.MirrorFrom, &A::SetColorMirrorChecked, a);
    Apply(p.Checked.MirrorTo, &A::SetColorMirrorCheckedTo, a);
    Apply(p.Checked.Border, &A::SetBorderColorChecked, a);
    Apply(p.Checked.BorderHot, &A::SetBorderColorCheckedHot, a);
}

// Works from general to particular: defaults first, then the state colours, then the disabled and
// text colours, so a later step overrides an earlier one. For tsCustom only FVodStyle changes;
// FCompStyle still names the last preset and the appearance keeps its colours.
void TVodCustomGlowButton::SetComponentStyle(TVodStyle AStyle)
{
    FVodStyle = AStyle;
    if (AStyle == tsCustom)
        return;
    TGlowButtonAppearance* a = FAppearance.get();
    Font()->SetColor(clWindowText);
    a->SetTextColorChecked(0);
    a->SetTextColorHot(0);
    a->SetTextColorDown(0);
    // This test and the one for SetRounded go by the order of the enum, with the two Windows
    // styles exempted by name. tsOffice2019Black, for instance, gets the transparent hover and no
    // rounding. A style inserted in the middle of the enum picks up both settings from its place.
    a->SetTranspHover(AStyle >= tsOffice2010Blue && AStyle != tsWindows8 && AStyle != tsWindows10);
    FCompStyle = AStyle;
    a->SetBorderColorCheckedHot(clNone);
    SetRounded(AStyle <= tsOffice2010Black);
    // Fallbacks for the disabled state: a Keep among the first five Disabled fields of a row
    // leaves these values in place, not those of the previous style.
    a->SetColorDisabled(0xF2F2F2);
    a->SetColorDisabledTo(0xF2F2F2);
    a->SetColorMirrorDisabled(0xB6B6B6);
    a->SetColorMirrorDisabledTo(0xF2F2F2);
    a->SetBorderColorDisabled(0x808080);

    ApplyGlowButtonStyleColors(a, AStyle);
    const TStylePreset& p = Presets()[AStyle];
    using A = TGlowButtonAppearance;
    Apply(p.Disabled.From, &A::SetColorDisabled, a); Apply(p.Disabled.To, &A::SetColorDisabledTo, a);
    Apply(p.Disabled.MirrorFrom, &A::SetColorMirrorDisabled, a);
    Apply(p.Disabled.MirrorTo, &A::SetColorMirrorDisabledTo, a);
    Apply(p.Disabled.Border, &A::SetBorderColorDisabled, a);
    Font()->SetColor(p.Disabled.FontColor);
    Apply(p.Disabled.TextHot, &A::SetTextColorHot, a); Apply(p.Disabled.TextDown, &A::SetTextColorDown, a);
    Apply(p.Disabled.TextChecked, &A::SetTextColorChecked, a);
    Apply(p.Disabled.TextDisabled, &A::SetTextColorDisabled, a);
    if (AStyle != tsTerminal) {
        // The braces form a single initializer list, so every setter named in it must have the
        // same signature. The eight cover the main and mirror gradients of the normal, hot, down
        // and checked states.
        for (auto setter : {&A::SetGradient, &A::SetGradientMirror, &A::SetGradientHot, &A::SetGradientMirrorHot,
                            &A::SetGradientDown, &A::SetGradientMirrorDown, &A::SetGradientChecked,
                            &A::SetGradientMirrorChecked})
            (a->*setter)(ggVertical);
    }
    Invalidate();
    RefreshHintColors();
}

// Gives each state a flat colour instead of a gradient. The Selected tone serves both down and
// checked, so a checked button has the fill and border of a pressed one. The style fields are not
// touched, and a later SetComponentStyle with a preset replaces these state colours, so the last
// call wins.
void TVodCustomGlowButton::SetColorTones(const TColorTones& ATones)
{
    TGlowButtonAppearance* a = FAppearance.get();
    a->SetColor(ATones.Background.BrushColor);
    a->SetColorTo(clNone);
    a->SetBorderColor(ATones.Background.BorderColor);
    a->SetColorMirror(ATones.Background.BrushColor);
    a->SetColorMirrorTo(ATones.Background.BrushColor);
    a->SetColorHot(ATones.Hover.BrushColor);
    a->SetColorHotTo(ATones.Hover.BrushColor);
    a->SetColorMirrorHot(ATones.Hover.BrushColor);
    a->SetColorMirrorHotTo(ATones.Hover.BrushColor);
    a->SetBorderColorHot(ATones.Hover.BorderColor);
    a->SetTextColorHot(ATones.Hover.TextColor);
    a->SetTextColorDown(ATones.Selected.TextColor);
    a->SetColorDown(ATones.Selected.BrushColor);
    a->SetColorDownTo(ATones.Selected.BrushColor);
    a->SetColorMirrorDown(ATones.Selected.BrushColor);
    a->SetColorMirrorDownTo(ATones.Selected.BrushColor);
    a->SetBorderColorDown(ATones.Selected.BorderColor);
    // A disabled button keeps the background fill; the Disabled tone supplies only its border and
    // text.
    a->SetColorDisabled(ATones.Background.BrushColor);
    a->SetColorDisabledTo(ATones.Background.BrushColor);
    a->SetColorMirrorDisabled(ATones.Background.BrushColor);
    a->SetColorMirrorDisabledTo(ATones.Background.BrushColor);
    a->SetBorderColorDisabled(ATones.Disabled.TextColor);
    a->SetColorChecked(ATones.Selected.BrushColor);
    a->SetColorCheckedTo(ATones.Selected.BrushColor);
    a->SetColorMirrorChecked(ATones.Selected.BrushColor);
    a->SetColorMirrorCheckedTo(ATones.Selected.BrushColor);
    a->SetBorderColorChecked(ATones.Selected.BorderColor);
    SetGlowSpeed(0);
    SetRounded(false);
    Font()->SetColor(ATones.Background.TextColor);
    // Text in the colour of its own brush could not be read, so a mid grey steps in. TextColor and
    // BrushColor both 0xF0F0F0 give 0x808080, while 0xA0A0A0 on 0xF0F0F0 stays 0xA0A0A0.
    a->SetTextColorDisabled(
        ATones.Disabled.TextColor == ATones.Disabled.BrushColor ? TColor(0x808080) : ATones.Disabled.TextColor);
    Font()->SetName(DefaultUIFontName());
}
