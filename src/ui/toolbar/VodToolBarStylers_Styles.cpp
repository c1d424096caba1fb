// The Office styler's colour styles: SetStyle, the common steps of every style, the two styles
// whose colours are given in full (Office 2007 Luna and Office 2016 White), and the family
// rules that turn a row of the style table into the colours of the other styles.
#include "ui/controls/VodGlowButton.h"
#include "ui/toolbar/VodToolBarStylers.h"

using namespace VodToolBarStylers;

namespace VodToolBarStylers {

// The colours of one style from which its family rule fills every appearance. To colours of
// clNone mean a flat face.
struct TStyleColours {
    // The rows of StyleRows and Windows7Plain fill these fields by position, 26 values each. A
    // field added, removed or moved here shifts every later colour unless the rows change with it,
    // and the compiler accepts a row that is too short, leaving its last fields at 0, which is
    // black. Values are in blue, green, red byte order, so 0x800000 is a dark blue.
    TColor Dock, DockTo;                    // dock panel gradient
    // The flat family reads only Face and uses it for both ends and for the hover background too.
    // FaceTo, FaceHot and FaceHotTo count in ApplyGradientFamily, and SetTabColours also takes
    // FaceHot as its hot highlight.
    TColor Face, FaceTo;                    // toolbar background (Color)
    TColor FaceHot, FaceHotTo;              // toolbar background under the mouse (ColorHot)
    TColor Border, BorderHot;               // toolbar border
    // Only the resting ends are stored. The hot and pressed handle colours come from Hot and Down,
    // so the handle changes together with the buttons.
    TColor Handle, HandleTo;                // right handle at rest
    TColor Caption, CaptionTo, CaptionText; // caption bars
    // HotTo, DownTo and CheckedTo may be clNone. The button setters receive that value as it is,
    // while places that need a real second colour pass it through OrColor first.
    TColor Hot, HotTo;                      // buttons under the mouse
    TColor Down, DownTo;                    // pressed buttons
    TColor Checked, CheckedTo;              // checked buttons
    TColor ButtonBorder;                    // border of hot, pressed and checked buttons
    // In the flat family this field also decides whether a style is dark: a value equal to White
    // switches the button and glow button captions to white.
    TColor Text;                            // tab, group and pager caption text
    TColor TabBack;                         // behind the ribbon tabs
    TColor Page, PageTo;                    // ribbon page
    TColor Frame;                           // page, tab and floating window frames
    TColor SysButton;                       // the pager's system buttons
};

} // namespace VodToolBarStylers

namespace {

// Couples a style with its colours, so ColoursOf can search by Style and the order of the rows
// does not have to follow the enumeration.
struct TStyleRow {
    TToolBarStyle Style;
    TStyleColours Colours;
};

// A system colour and not a fixed value, so the caption bars of the rows that use it follow the
// selection colour of the desktop.
constexpr TColor Highlight = clHighlight;
// Besides being a colour, this constant is compared with: ApplyFlatFamily tests Text and the
// application button colour against it. A dark row must therefore use exactly this value for its
// text, as a near white would not match.
constexpr TColor White = 0xFFFFFF;

// The hot, pressed and checked colours of the Office 2003 to 2007 buttons.
#define WL_ORANGE_BUTTONS 0xCCF4FF, 0x91D0FF, 0x4E91FE, 0x91D3FF, 0x8CD5FF, 0x58AFFF
// These macros fill six neighbouring columns in the order Hot, HotTo, Down, DownTo, Checked,
// CheckedTo. Here a checked button runs from 0xD9F9FD to 0x6CD0FF and a pressed one from 0x6CD0FF
// to 0x7BEEFF.
#define WL_2010_BUTTONS 0x8AE3FD, 0xD9F9FD, 0x6CD0FF, 0x7BEEFF, 0xD9F9FD, 0x6CD0FF
// Each second colour is clNone, so hot, pressed and checked buttons have one solid colour:
// 0xFCF0E4 when hot and 0xFCE2C8 for the other two.
#define WL_2013_BUTTONS 0xFCF0E4, clNone, 0xFCE2C8, clNone, 0xFCE2C8, clNone
// ApplyOffice2016White writes the same three fills, 0xF2E1D5, 0xE3BDA3 and 0xF2D5C2, as literals.
// Change both places if the Office 2016 styles are to keep matching.
#define WL_2016_BUTTONS 0xF2E1D5, clNone, 0xE3BDA3, clNone, 0xF2D5C2, clNone
// A flat style of one base colour.
#define WL_FLAT(base) base, base, base, base, base, base

// Our own colours for the styles whose values are not fixed elsewhere, one row per style (the
// Windows 7 look has a second set below). Columns in the order of TStyleColours.
constexpr TStyleRow StyleRows[] = {
    {bsOffice2003Blue,
        {0xF5BE9E, 0xFADAC4, 0xFEECDD, 0xE2A981, 0xFFF4E8, 0xEBBC98, 0x9C613B, 0x800000, 0xF1A675, 0x913500, Highlight,
            Highlight, White, WL_ORANGE_BUTTONS, 0x800000, 0x8B4215, 0xFADAC4, 0xFEECDD, 0xE2A981, 0x9C613B, 0x913500}},
    {bsOffice2003Silver,
        {0xE5D7D7, 0xF7F3F3, 0xFAF4F3, 0xB59799, 0xFFFBFA, 0xC9B2B3, 0x947C7C, 0x6F4B4B, 0xDCC9CB, 0x927476, Highlight,
            Highlight, White, WL_ORANGE_BUTTONS, 0x6F4B4B, 0x5C534C, 0xF7F3F3, 0xFAF4F3, 0xB59799, 0x947C7C, 0x927476}},
    {bsOffice2003Olive,
        {0xA7D9D9, 0xE4F1F2, 0xDEF7F4, 0x91C6B7, 0xEEFBF9, 0xA8D3C8, 0x588060, 0x385D3F, 0x8CC2B0, 0x427760, Highlight,
            Highlight, White, WL_ORANGE_BUTTONS, 0x385D3F, 0x427760, 0xE4F1F2, 0xDEF7F4, 0x91C6B7, 0x588060, 0x427760}},
    {bsOffice2003Classic,
        {clBtnFace, clBtnFace, 0xF0F0F0, 0xD4D0C8, 0xF8F8F8, 0xE0DCD4, 0x808080, 0x6A240A, 0xC0C0C0, 0x808080, 0x808080,
            0x808080, White, 0xD2BDB6, clNone, 0xB59285, clNone, 0xD8D5D4, clNone, 0x6A240A, 0x000000, 0xD4D0C8,
            0xF0F0F0, 0xD4D0C8, 0x808080, 0x000000}},
    {bsOffice2007Obsidian,
        {0x535353, 0x4A4A4A, 0xEBEBEB, 0xDBDBDB, 0xF5F5F5, 0xE6E6E6, 0xA49991, 0x7D7D7D, 0xC8C8C8, 0x9A9A9A, 0x585552,
            0x403F3D, White, WL_ORANGE_BUTTONS, 0x385D3F, White, 0x535353, 0xF1F1F1, 0xD5D5D5, 0x969696, White}},
    {bsWindowsXP,
        {0xD8E9EC, 0xD8E9EC, 0xF4F7F8, 0xDEEDEF, 0xF4F7F8, 0xDEEDEF, 0xA0A0A0, 0x6A240A, 0xC0C0C0, 0x808080, 0x808080,
            0x808080, White, 0xD2BDB6, clNone, 0xB59285, clNone, 0xD8D5D4, clNone, 0x6A240A, 0x000000, 0xD8E9EC,
            0xF4F7F8, 0xDEEDEF, 0x808080, 0x000000}},
    {bsWhidbeyStyle,
        {0xD7E5E5, 0xE7F2F3, 0xF5F9FA, 0xA8C0C0, 0xFAFCFC, 0xC4D5D5, 0x7CA3A3, 0x6A240A, 0xD7E5E5, 0xA8C0C0, 0xA8C0C0,
            0x8CA8A8, 0x000000, WL_ORANGE_BUTTONS, 0x6A240A, 0x000000, 0xE7F2F3, 0xF5F9FA, 0xA8C0C0, 0x7CA3A3,
            0x000000}},
    {bsOffice2007Silver,
        {0xDDD4D0, 0xF2EEEB, 0xF8F7F6, 0xE7E3E0, 0xFFFFFF, 0xEFEDEB, 0xBFB7B2, 0xA29B96, 0xE3DDDA, 0xBFB7B2, 0xE3DDDA,
            0xD5CECA, 0x5C534C, WL_ORANGE_BUTTONS, 0x385D3F, 0x5C534C, 0xDDD4D0, 0xF8F7F6, 0xE7E3E0, 0xA29B96,
            0x7C746F}},
    {bsWindowsVista,
        {0xFCF4EC, 0xF4E4D8, 0xFDFDFD, 0xF1E6E1, 0xFFFAF3, 0xFCEBD9, 0xB9A99B, 0xB17F3C, 0xE8D9CC, 0xB9A99B, 0xD8C2AE,
            0xB2957C, 0x000000, 0xFDF8F1, 0xFCEFD5, 0xFAE9C6, 0xF7DAA2, 0xFCEFD5, 0xFAE9C6, 0xB17F3C, 0x5B391E,
            0xF4E4D8, 0xFDFDFD, 0xF1E6E1, 0xB9A99B, 0x5B391E}},
    // Windows 7 with the scenic ribbon (or without a pager).
    {bsWindows7,
        {0xF9F2EA, 0xF3E6DA, 0xFFFFFF, 0xF3EBE3, 0xFFFFFF, 0xFDF3EB, 0xD2C0B0, 0xCEA27D, 0xF3E6DA, 0xD2C0B0, 0xF5E8DC,
            0xE9D8C8, 0x5B391E, 0xFDFBFA, 0xFDF3EB, 0xFCEBDC, 0xFCDBC1, 0xFDFBFA, 0xFCEBDC, 0xCEA27D, 0x5B391E,
            0xF3E6DA, 0xFFFFFF, 0xF3EBE3, 0xD2C0B0, 0x5B391E}},
    {bsTerminal,
        {clBtnFace, clBtnFace, clBtnFace, clBtnFace, clBtnFace, clBtnFace, 0x808080, 0x000000, 0xC0C0C0, 0x808080,
            0x808080, 0x808080, White, 0xC0C0C0, clNone, 0xA0A0A0, clNone, 0xC0C0C0, clNone, 0x000000, 0x000000,
            clBtnFace, clBtnFace, clBtnFace, 0x808080, 0x000000}},
    {bsOffice2010Blue,
        {0xEEDDCF, 0xEEDDCF, 0xFDF6EF, 0xF0DAC7, 0xFFFBF7, 0xF6E6D8, 0xC7B29F, 0x58CAF1, 0xF0DAC7, 0xC7B29F, 0xF4E4D5,
            0xEBD5C1, 0x5B391E, WL_2010_BUTTONS, 0x308AC2, 0x5B391E, 0xEEDDCF, 0xFDF6EF, 0xF0DAC7, 0xC7B29F, 0x5B391E}},
    {bsOffice2010Silver,
        {0xEDE5E0, 0xF7F3F1, 0xFFFFFF, 0xEDE5E0, 0xFFFFFF, 0xF5F0ED, 0xD2CDC8, 0x58CAF1, 0xEDE5E0, 0xD2CDC8, 0xF5F0ED,
            0xE6DFDA, 0x3B3B3B, WL_2010_BUTTONS, 0x308AC2, 0x3B3B3B, 0xEDE5E0, 0xFFFFFF, 0xEDE5E0, 0xD2CDC8, 0x3B3B3B}},
    {bsOffice2010Black,
        {0x828282, 0x6D6D6D, 0xBFBFBF, 0x919191, 0xCFCFCF, 0xA5A5A5, 0x6D6D6D, 0x58CAF1, 0x919191, 0x6D6D6D, 0x5F5F5F,
            0x474747, White, WL_2010_BUTTONS, 0x308AC2, White, 0x6D6D6D, 0xBFBFBF, 0x919191, 0x474747, White}},
    {bsWindows8,
        {WL_FLAT(0xF7F6F5), 0xE4E3E2, 0xE4E3E2, 0xF7F6F5, 0xF7F6F5, 0xF7F6F5, clNone, 0x000000, 0xF7EEE8, clNone,
            0xF7E0C9, clNone, 0xF7E0C9, clNone, 0xE4A262, 0x000000, 0xF7F6F5, 0xF7F6F5, 0xF7F6F5, 0xE4E3E2, 0x000000}},
    {bsOffice2013White,
        {WL_FLAT(0xFFFFFF), 0xD4D4D4, 0xD4D4D4, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, clNone, 0x444444, WL_2013_BUTTONS,
            0xE59D56, 0x444444, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xD4D4D4, 0x444444}},
    {bsOffice2013LightGray,
        {WL_FLAT(0xF3F3F3), 0xC6C6C6, 0xC6C6C6, 0xF3F3F3, 0xF3F3F3, 0xF3F3F3, clNone, 0x444444, WL_2013_BUTTONS,
            0xE59D56, 0x444444, 0xF3F3F3, 0xF3F3F3, 0xF3F3F3, 0xC6C6C6, 0x444444}},
    {bsOffice2013Gray,
        {WL_FLAT(0xE5E5E5), 0xABABAB, 0xABABAB, 0xE5E5E5, 0xE5E5E5, 0xE5E5E5, clNone, 0x262626, WL_2013_BUTTONS,
            0xE59D56, 0x262626, 0xE5E5E5, 0xE5E5E5, 0xE5E5E5, 0xABABAB, 0x262626}},
    {bsOffice2016Gray,
        {WL_FLAT(0xB2B2B2), 0x444444, 0x444444, 0xB2B2B2, 0xB2B2B2, 0xB2B2B2, clNone, 0x262626, WL_2016_BUTTONS,
            0xE3BDA3, 0x262626, 0xB2B2B2, 0xB2B2B2, 0xB2B2B2, 0x444444, 0x262626}},
    {bsOffice2016Black,
        {WL_FLAT(0x363636), 0x444444, 0x444444, 0x363636, 0x363636, 0x363636, clNone, White, 0x6A6A6A, clNone, 0x444444,
            clNone, 0x575757, clNone, 0x6A6A6A, White, 0x363636, 0x363636, 0x363636, 0x444444, White}},
    {bsOffice2019White,
        {WL_FLAT(0xFFFFFF), 0xD4D4D4, 0xD4D4D4, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, clNone, 0x232425, 0xFAECE3, clNone,
            0xD1B9A5, clNone, 0xD1B9A5, clNone, 0xB0784A, 0x232425, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xD4D4D4, 0x232425}},
    {bsOffice2019Gray,
        {WL_FLAT(0xB8BBBE), 0x444648, 0x444648, 0xB8BBBE, 0xB8BBBE, 0xB8BBBE, clNone, 0x000000, 0x939597, clNone,
            0x86888A, clNone, 0x939597, clNone, 0x5C5E60, 0x232425, 0xB8BBBE, 0xB8BBBE, 0xB8BBBE, 0x444648, 0x232425}},
    {bsOffice2019Black,
        {WL_FLAT(0x303132), 0x666666, 0x666666, 0x303132, 0x303132, 0x303132, clNone, White, 0x444648, clNone, 0x5C5E60,
            clNone, 0x444648, clNone, 0x86888A, White, 0x303132, 0x303132, 0x303132, 0x505050, White}},
};

// Windows 7 when a pager is registered and the scenic ribbon is off.
constexpr TStyleColours Windows7Plain = {0xF0F0F0, 0xE3E3E3, 0xFAFAFA, 0xEDEDED, 0xFFFFFF, 0xF5F5F5, 0xB9B9B9, 0xCEA27D,
    0xE3E3E3, 0xB9B9B9, 0xEDEDED, 0xDCDCDC, 0x3C3C3C, 0xFDFBFA, 0xFDF3EB, 0xFCEBDC, 0xFCDBC1, 0xFDFBFA, 0xFCEBDC,
    0xCEA27D, 0x3C3C3C, 0xE3E3E3, 0xFAFAFA, 0xEDEDED, 0xB9B9B9, 0x3C3C3C};

#undef WL_ORANGE_BUTTONS
#undef WL_2010_BUTTONS
#undef WL_2013_BUTTONS
#undef WL_2016_BUTTONS
#undef WL_FLAT

// Finds the row of a style by a linear search, after mapping styles that share a row. The
// reference points into constant tables that live as long as the program, so callers may keep it.
const TStyleColours& ColoursOf(TToolBarStyle style)
{
    // Office XP has no row of its own and borrows that of Windows XP. Only the local copy of the
    // parameter changes, so the caller still works with bsOfficeXP.
    if (style == bsOfficeXP)
        style = bsWindowsXP;
    // Windows 10 shares the Windows 8 row in the same way. ApplyFlatFamily treats the two as one
    // through its windows8 flag.
    if (style == bsWindows10)
        style = bsWindows8;
    for (const TStyleRow& row : StyleRows) {
        if (row.Style == style)
            return row.Colours;
    }
    // A style without a row gets the first one, Office 2003 Blue. Reordering the table therefore
    // changes the fallback. Luna and Office 2016 White have no row either, but ApplyStyleBranch
    // sends them to their own routines before any lookup.
    return StyleRows[0].Colours;
}

// Tests a range of the enumeration with both ends included. The result depends on the order in
// which TToolBarStyle declares its values: a style inserted between two named ends joins that
// range without any change here.
bool IsBetween(TToolBarStyle style, TToolBarStyle first, TToolBarStyle last)
{
    return style >= first && style <= last;
}

// Resolves the value of a right-handle end that a flat row leaves open.
TColor OrColor(TColor value, TColor fallback)
{
    // For example, the Windows XP row has Hot 0xD2BDB6 and HotTo clNone, so the hot end of the
    // handle becomes 0xD2BDB6 and the handle is solid. With an Office 2003 row HotTo is 0x91D0FF
    // and is returned unchanged. SetTabColours uses it for tab colours as well.
    return value == clNone ? fallback : value;
}

// One button state as two gradients, Color to ColorTo and Mirror to MirrorTo, plus the border.
// Callers fill it with a braced list, so the order of the fields is part of how it is used.
struct TGlowState {
    TColor Color, ColorTo, Mirror, MirrorTo, Border;
};

using TGlowSetter = void (TGlowButtonAppearance::*)(TColor);

// The five colour setters of one state of a glow button.
struct TGlowSetters {
    // The members mirror those of TGlowState one for one. SetGlowState pairs them by name, but the
    // constants below fill them by position, so a setter in the wrong place would still compile,
    // as all have the same signature.
    TGlowSetter Color, ColorTo, Mirror, MirrorTo, Border;
};

using A = TGlowButtonAppearance;
// The resting state, whose setters carry no state in their names. Changing it leaves the hot,
// down, checked and disabled colours alone.
constexpr TGlowSetters GlowNormal{
    &A::SetColor, &A::SetColorTo, &A::SetColorMirror, &A::SetColorMirrorTo, &A::SetBorderColor};
constexpr TGlowSetters GlowHot{
    &A::SetColorHot, &A::SetColorHotTo, &A::SetColorMirrorHot, &A::SetColorMirrorHotTo, &A::SetBorderColorHot};
constexpr TGlowSetters GlowDown{
    &A::SetColorDown, &A::SetColorDownTo, &A::SetColorMirrorDown, &A::SetColorMirrorDownTo, &A::SetBorderColorDown};
constexpr TGlowSetters GlowChecked{&A::SetColorChecked, &A::SetColorCheckedTo, &A::SetColorMirrorChecked,
    &A::SetColorMirrorCheckedTo, &A::SetBorderColorChecked};
// The disabled state is written separately by two styles, Windows 7 and the Windows 8 pair.
// Elsewhere it stays as ApplyGlowButtonStyleColors or the previous contents left it.
constexpr TGlowSetters GlowDisabled{&A::SetColorDisabled, &A::SetColorDisabledTo, &A::SetColorMirrorDisabled,
    &A::SetColorMirrorDisabledTo, &A::SetBorderColorDisabled};

// Writes the five colours of one state through the member pointers, so a single routine serves
// every state. Text colours and gradient directions are not touched and need their own calls.
void SetGlowState(TGlowButtonAppearance* a, const TGlowSetters& setters, const TGlowState& s)
{
    (a->*setters.Color)(s.Color);
    (a->*setters.ColorTo)(s.ColorTo);
    (a->*setters.Mirror)(s.Mirror);
    (a->*setters.MirrorTo)(s.MirrorTo);
    (a->*setters.Border)(s.Border);
}

// Normal, hot, down and checked gradients (both halves).
void SetGlowGradients(TGlowButtonAppearance* a, TGDIPGradient gradient)
{
    // Eight setters, two for each of four states. The colours stay as they are, so this can run
    // before or after SetGlowState.
    a->SetGradient(gradient);
    a->SetGradientMirror(gradient);
    a->SetGradientHot(gradient);
    a->SetGradientMirrorHot(gradient);
    a->SetGradientDown(gradient);
    a->SetGradientMirrorDown(gradient);
    a->SetGradientChecked(gradient);
    a->SetGradientMirrorChecked(gradient);
}

// The orange hot, down and checked set of the Office 2003 and 2007 buttons.
void SetOrangeGlowStates(TGlowButtonAppearance* a)
{
    // Hot and pressed include their borders, 0x99CEDB and 0x45667B, while the resting colours are
    // left to the caller: Luna sets them beforehand, and the Office 2003 and Whidbey styles take
    // them from a preset later.
    SetGlowState(a, GlowHot, {0xEBFDFF, 0xACECFF, 0x59DAFF, 0xA4E9FF, 0x99CEDB});
    SetGlowState(a, GlowDown, {0x76AFF1, 0x4190F3, 0x0E72F1, 0x4C9FFD, 0x45667B});
    // The checked state goes through single setters because SetGlowState would also write a
    // border. The checked border keeps its previous value here, and ApplyOffice2007Luna sets its
    // own right after this call.
    a->SetColorChecked(0xB5DBFB);
    a->SetColorCheckedTo(0x78C7FE);
    a->SetColorMirrorChecked(0x9FEBFD);
    a->SetColorMirrorCheckedTo(0x56B4FE);
    // This covers the resting state too, so a caller that wants another direction there has to set
    // it after this call.
    SetGlowGradients(a, ggVertical);
}

// Writes the fill, hot fill and text of a caption bar but not its border. ApplyGradientFamily sets
// the border separately, since it differs between the Office 2003 styles.
void SetCaptionColours(TCaptionAppearance* c, TColor color, TColor colorTo, TColor colorHot, TColor colorHotTo,
    TColor text, TColor textHot)
{
    c->SetCaptionColor(color);
    c->SetCaptionColorTo(colorTo);
    c->SetCaptionColorHot(colorHot);
    c->SetCaptionColorHotTo(colorHotTo);
    c->SetCaptionTextColor(text);
    c->SetCaptionTextColorHot(textHot);
}

// Sets all four properties of a plain gradient. Where the number of steps has to stay as it is, as
// with the Office 2007 faces, callers use the single setters instead.
void SetGradient(
    TGradientBackground* g, TColor color, TColor colorTo, VodToolBar::TGradientDirection direction, int steps)
{
    g->SetColor(color);
    g->SetColorTo(colorTo);
    g->SetDirection(direction);
    g->SetSteps(steps);
}

// Fills both halves of a mirrored background. Passing the same colour for color and mirror with
// clNone as their ends, as the flat styles do, gives one solid face.
void SetMirror(TMirrorGradient* m, TColor color, TColor colorTo, TColor mirror, TColor mirrorTo)
{
    m->SetColor(color);
    m->SetColorTo(colorTo);
    m->SetColorMirror(mirror);
    m->SetColorMirrorTo(mirrorTo);
}

// A tab appearance from a style row (the styler's tabs and the group's).
void SetTabColours(TCustomTabAppearance* t, const TStyleColours& c)
{
    // A resting or disabled tab has no border. The border appears when the tab is hot or selected,
    // from BorderHot, Frame or, for both together, ButtonBorder.
    t->SetBorderColor(clNone);
    t->SetBorderColorDisabled(clNone);
    t->SetBorderColorHot(c.BorderHot);
    t->SetBorderColorSelected(c.Frame);
    t->SetBorderColorSelectedHot(c.ButtonBorder);
    t->SetTextColor(c.Text);
    t->SetTextColorHot(c.Text);
    t->SetTextColorSelected(c.Text);
    // A fixed grey that suits every row. ApplyGradientFamily replaces it for Office 2010, and has
    // to do so after this call.
    t->SetTextColorDisabled(0x808080);
    t->SetColorSelected(c.Page);
    t->SetColorSelectedTo(c.PageTo);
    // The first half of a selected tab runs from Page to PageTo and the second half stays at
    // PageTo, so its lower edge has one even colour. For Office 2007 Silver that is 0xF8F7F6 to
    // 0xE7E3E0, then 0xE7E3E0 throughout.
    t->SetColorMirrorSelected(c.PageTo);
    t->SetColorMirrorSelectedTo(c.PageTo);
    t->SetColorDisabled(0xFFFFFF);
    t->SetColorDisabledTo(0xC0C0C0);
    t->SetColorMirrorDisabled(0xFFFFFF);
    t->SetColorMirrorDisabledTo(0xC0C0C0);
    t->SetColorHot(c.Hot);
    t->SetColorHotTo(c.HotTo);
    // The second half runs back from HotTo to Hot, which joins the two halves without a jump. When
    // HotTo is clNone, OrColor gives Hot at both ends and the half is solid.
    t->SetColorMirrorHot(OrColor(c.HotTo, c.Hot));
    t->SetColorMirrorHotTo(c.Hot);
    // The listed setters share one signature, so a loop over member pointers can give them the
    // same direction. A setter added to the list needs that signature too, as the element type is
    // deduced from all entries.
    for (auto setter : {&TCustomTabAppearance::SetGradient, &TCustomTabAppearance::SetGradientDisabled,
             &TCustomTabAppearance::SetGradientHot, &TCustomTabAppearance::SetGradientMirrorDisabled,
             &TCustomTabAppearance::SetGradientMirrorHot, &TCustomTabAppearance::SetGradientMirrorSelected,
             &TCustomTabAppearance::SetGradientSelected})
        (t->*setter)(ggVertical);
    // Shadow and highlights are derived from colours the row already has, so the table needs no
    // columns for them. Office 2007 Luna has fixed values for the same six properties in
    // SetTabHighlights.
    t->SetShadowColor(c.Border);
    t->SetHighLightColor(c.Page);
    t->SetHighLightColorSelected(c.Hot);
    t->SetHighLightColorSelectedHot(OrColor(c.HotTo, c.Hot));
    t->SetHighLightColorDown(c.Down);
    t->SetHighLightColorHot(c.FaceHot);
}

// Takes the general background type and so serves both the ribbon page and the group's page.
// Shadow and highlight are not set here; ApplyGradientFamily adds them after each call.
void SetPageColours(VodToolBar::TVistaBackground* p, const TStyleColours& c)
{
    p->SetColor(c.Page);
    p->SetColorTo(c.PageTo);
    // The second half reverses the first, so the page starts and ends in the same colour. Windows
    // Vista goes from 0xFDFDFD to 0xF1E6E1 and back to 0xFDFDFD.
    p->SetColorMirror(c.PageTo);
    p->SetColorMirrorTo(c.Page);
    p->SetBorderColor(c.Frame);
    p->SetGradient(ggVertical);
    p->SetGradientMirror(ggVertical);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Applying a style
// ---------------------------------------------------------------------------------------

void TVodToolBarOfficeStyler::SetStyle(TToolBarStyle Value)
{
    // Also while loading every value of the style is set; the base styler holds back the
    // pager flags and the broadcasts until loading has ended.
    BeginStyleUpdate();
    // Calls EndStyleUpdate from its destructor, so the update begun above is closed on every way
    // out of the block, also when a setter throws. Without that the styler would stay in its
    // updating state.
    struct TEndUpdate {
        TVodToolBarOfficeStyler* Styler;
        ~TEndUpdate() { Styler->EndStyleUpdate(); }
    };
    {
        // The inner block exists for this object: the update ends at its closing brace, before the
        // values are recorded and the change is announced below.
        TEndUpdate endUpdate{this};
        // The style is recorded before any colour is set. For bsCustom that is the whole change:
        // the colours present at that moment stay.
        FToolBarStyle = Value;
        if (Value != bsCustom) {
            // The three caption colours start from black for every style, so a white left by a
            // dark style does not survive. ApplyFlatFamily turns them white again for a dark row.
            ButtonAppearance()->SetCaptionTextColor(clBlack);
            ButtonAppearance()->SetCaptionTextColorHot(clBlack);
            ButtonAppearance()->SetCaptionTextColorDown(clBlack);
            SetPagerStyleFlags(PassedVodStyle(Value));
            // The common steps are defaults and must come before the branch, which overrides many
            // of them. In the other order the system button colour, for instance, would end up
            // black in every style.
            ApplyCommonSteps(Value);
            ApplyStyleBranch(Value);
        }
    }
    // On an ordinary change the stored values are dropped and the present ones are kept as the
    // values of this style. When FApplyingAgain is set both stay as they are, so applying a style
    // again does not replace that record.
    if (!FApplyingAgain) {
        FStoredValues.clear();
        // Taken after the branch has finished, so the record holds the final colours, including
        // any that were taken over from a pager.
        FValuesOfStyle = PublishedValues();
    }
    // Also runs for bsCustom and when a style is applied again. It stands outside the block, so
    // the update has already ended when it is called.
    NotifyStyleChange(2);
}

// Sets what does not depend on a colour row: fonts, default text colours, glow button flags and
// the orange button states. It also clears what the previous style may have left behind, such as
// the pager's office tones.
void TVodToolBarOfficeStyler::ApplyCommonSteps(TToolBarStyle Value)
{
    // A working value for the time the style is being applied. ApplyStyleBranch replaces it at its
    // end with RecordedVodStyle, which may differ.
    FVodStyle = PassedVodStyle(Value);
    // The gradient and flat families and Luna replace this with their own colour.
    // ApplyOffice2016White does not, so its system buttons stay black.
    SetSysButtonColor(clBlack);
    PagerCaption()->SetTextColor(0x808080);
    PagerCaption()->SetTextColorExtended(0xFF0000);
    // A negative font height gives the size of the characters themselves, 13 pixels, without the
    // line's internal leading.
    PagerCaption()->Font()->SetHeight(-13);
    FQatSharpCurve = false;

    const QString fontName = DefaultUIFontName();
    // An appearance follows the user interface font only while its SystemFont flag is set. A font
    // chosen by the application is kept because its flag is off. The same test guards each of the
    // fonts below.
    if (TabAppearance()->SystemFont())
        TabAppearance()->Font()->SetName(fontName);
    if (PagerCaption()->SystemFont())
        PagerCaption()->Font()->SetName(fontName);
    if (GroupAppearance()->SystemFont())
        GroupAppearance()->Font()->SetName(fontName);
    if (ButtonAppearance()->SystemFont())
        ButtonAppearance()->CaptionFont()->SetName(fontName);
    // The styler's own flag covers two fonts, the general one and the caption font.
    if (SystemFont()) {
        Font()->SetName(fontName);
        CaptionFont()->SetName(fontName);
    }

    TGlowButtonAppearance* glow = GlowButtonAppearance();
    // Set to true or false on every change, so a style outside these ranges also switches off what
    // an earlier one switched on. The ranges depend on the order of the enumeration, as IsBetween
    // does.
    glow->SetTranspHover(IsBetween(Value, bsOffice2010Blue, bsOffice2010Black) ||
        IsBetween(Value, bsOffice2013White, bsOffice2013Gray) ||
        IsBetween(Value, bsOffice2016White, bsOffice2019Black));
    // The same ranges as above without Office 2010, whose buttons keep their border at rest.
    glow->SetNoBorderDefault(IsBetween(Value, bsOffice2013White, bsOffice2013Gray) ||
        IsBetween(Value, bsOffice2016White, bsOffice2019Black));
    glow->SetTextColor(clNone);
    glow->SetSystemFont(true);
    CompactGlowButtonAppearance()->SetSystemFont(true);

    // Tones of the previous style are removed first. Flat styles hand over a new record later
    // through ApplyOfficeTones, while the gradient styles and Luna do not, and would otherwise
    // keep the old tones.
    if (IVodToolBarStylerClient* pager = GetFirstPager())
        pager->ClearOfficeTones();

    // Black is the starting point for the three active states. Dark flat styles change it to white
    // and Office 2016 White to 0x505050, both later in the branch.
    glow->SetTextColorChecked(clBlack);
    glow->SetTextColorHot(clBlack);
    glow->SetTextColorDown(clBlack);

    // The same four styles are tested again in ApplyGradientFamily, which then leaves these states
    // alone. Both lists have to name the same styles, or a preset would overwrite the orange set.
    if (Value == bsOffice2003Blue || Value == bsOffice2003Silver || Value == bsOffice2003Olive ||
        Value == bsWhidbeyStyle) {
        SetOrangeGlowStates(glow);
        CompactGlowButtonAppearance()->Assign(glow);
    }
}

void TVodToolBarOfficeStyler::ApplyStyleBranch(TToolBarStyle Value)
{
    // Chooses the routine for the style. The gradient styles are listed by name and whatever is
    // not listed counts as flat, so a new gradient style needs a case here as well as a row in the
    // table.
    switch (Value) {
    case bsOffice2007Luna:
        ApplyOffice2007Luna();
        break;
    case bsOffice2016White:
        ApplyOffice2016White();
        break;
    case bsOffice2003Blue:
    case bsOffice2003Silver:
    case bsOffice2003Olive:
    case bsOffice2003Classic:
    case bsWhidbeyStyle:
    case bsWindowsVista:
    case bsOffice2007Obsidian:
    case bsOffice2007Silver:
    case bsWindowsXP:
    case bsOfficeXP:
    case bsTerminal:
    case bsOffice2010Blue:
    case bsOffice2010Silver:
    case bsOffice2010Black:
        ApplyGradientFamily(Value, ColoursOf(Value));
        break;
    case bsWindows7:
        // The condition is evaluated as a whole before the choice: the table row is used with the
        // scenic ribbon or without a pager, and Windows7Plain only with a pager and the scenic
        // ribbon off. ApplyGradientFamily repeats this test for the disabled buttons.
        ApplyGradientFamily(Value, GlobalScenicRibbon() || !GetFirstPager() ? ColoursOf(Value) : Windows7Plain);
        break;
    // SetStyle does not come here for a custom style. The case keeps bsCustom out of the default
    // branch, which would overwrite the user's colours with a table row.
    case bsCustom:
        break;
    default:
        ApplyFlatFamily(Value, ColoursOf(Value));
        break;
    }
    // Has to be last, because ApplyCommonSteps put the passed style into this field and the branch
    // above runs with that value.
    FVodStyle = RecordedVodStyle(Value);
}

// The gradient styles (Office 2003, Whidbey, Vista), Office 2007, XP, Windows 7, Terminal and
// Office 2010: one routine, the family differences spelled out where they apply.
void TVodToolBarOfficeStyler::ApplyGradientFamily(TToolBarStyle Value, const TStyleColours& c)
{
    // These flags pick out the differences within the family. Office 2007 means only Obsidian and
    // Silver here, as Luna has its own routine.
    const bool office2007 = Value == bsOffice2007Obsidian || Value == bsOffice2007Silver;
    const bool xp = Value == bsWindowsXP || Value == bsOfficeXP;
    const bool office2010 = IsBetween(Value, bsOffice2010Blue, bsOffice2010Black);

    SetRightHandleColor(c.Handle);
    SetRightHandleColorTo(c.HandleTo);
    SetRightHandleColorHot(c.Hot);
    // Handles need a real end colour, so a flat row repeats its start. For Windows XP both hot
    // ends become 0xD2BDB6 and both pressed ends 0xB59285.
    SetRightHandleColorHotTo(OrColor(c.HotTo, c.Hot));
    SetRightHandleColorDown(c.Down);
    SetRightHandleColorDownTo(OrColor(c.DownTo, c.Down));
    SetFloatingWindowBorderColor(c.Frame);
    SetFloatingWindowBorderWidth(office2007 ? 1 : 2);
    // The XP pair has square corners, a single line as grip and a raised bevel. The bevel style
    // and the switch for using it are set together, so leaving an XP style turns both off again.
    SetRoundEdges(!xp);
    SetDragGripStyle(office2007 ? dsNone : xp ? dsSingleLine : dsDots);
    SetBevel(xp ? bvRaised : bvNone);
    SetUseBevel(xp);
    SetBorderColor(c.Border);
    SetBorderColorHot(c.BorderHot);
    SetSysButtonColor(c.SysButton);

    SetGradient(DockColor(), c.Dock, c.DockTo, VodToolBar::gdHorizontal, 128);
    Color()->SetColor(c.Face);
    Color()->SetColorTo(c.FaceTo);
    Color()->SetDirection(VodToolBar::gdVertical);
    // For Office 2007 the step count stays as it is; its face gets a second half through the
    // mirror below instead.
    if (!office2007)
        Color()->SetSteps(64);
    ColorHot()->SetColor(c.FaceHot);
    ColorHot()->SetColorTo(c.FaceHotTo);
    ColorHot()->SetDirection(VodToolBar::gdVertical);
    if (office2007) {
        // The second half of the face comes from the page colours in reverse. Obsidian runs from
        // 0xEBEBEB to 0xDBDBDB and then from 0xD5D5D5 to 0xF1F1F1. Under the mouse the second half
        // is simply the first one reversed.
        SetMirror(Color()->Mirror(), c.Face, c.FaceTo, c.PageTo, c.Page);
        SetMirror(ColorHot()->Mirror(), c.FaceHot, c.FaceHotTo, c.FaceHotTo, c.FaceHot);
    }

    // Glow buttons: the glow button's own preset colours of the style, so buttons on a bar and
    // buttons elsewhere on the form look alike. The Office 2003 styles and Whidbey keep the
    // orange hot, down and checked set of the common steps.
    TGlowButtonAppearance* glow = GlowButtonAppearance();
    const TVodStyle passed = PassedVodStyle(Value);
    if (Value == bsOffice2003Blue || Value == bsOffice2003Silver || Value == bsOffice2003Olive ||
        Value == bsWhidbeyStyle) {
        // The preset fills a temporary object, from which only the resting state is copied.
        // Applying it to glow directly would replace the orange hot, down and checked colours.
        TGlowButtonAppearance preset;
        ApplyGlowButtonStyleColors(&preset, passed);
        SetGlowState(glow, GlowNormal,
            {preset.Color(), preset.ColorTo(), preset.ColorMirror(), preset.ColorMirrorTo(), preset.BorderColor()});
    } else {
        ApplyGlowButtonStyleColors(glow, passed);
    }
    // Terminal is left out, so its gradients stay as they are after the preset.
    if (Value != bsTerminal)
        SetGlowGradients(glow, ggVertical);
    // The same condition that selects the Windows 7 table row. Disabled buttons then have no fill,
    // only a grey border.
    if (Value == bsWindows7 && (GlobalScenicRibbon() || !GetFirstPager()))
        SetGlowState(glow, GlowDisabled, {clNone, clNone, clNone, clNone, 0x808080});
    // Copied once the large buttons are complete. The Silver changes below must follow, as Assign
    // would overwrite them.
    CompactGlowButtonAppearance()->Assign(glow);
    if (Value == bsOffice2007Silver) {
        TGlowButtonAppearance* compact = CompactGlowButtonAppearance();
        // Compact buttons of Office 2007 Silver use the bar's hover colours when hot, with the
        // orange Hot value starting the second half. Pressed and checked share one set built from
        // the page colours, so they look the same.
        SetGlowState(compact, GlowHot, {c.FaceHot, c.FaceHotTo, c.Hot, c.FaceHot, c.BorderHot});
        SetGlowState(compact, GlowDown, {c.Page, c.PageTo, c.Face, c.PageTo, c.Frame});
        SetGlowState(compact, GlowChecked, {c.Page, c.PageTo, c.Face, c.PageTo, c.Frame});
    }

    // Office 2003 Blue and Silver get a border in the system highlight colour, like their caption
    // fill. The others get none, except Olive, which is given its frame colour 0x588060 a few
    // lines below.
    CaptionAppearance()->SetCaptionBorderColor(
        Value == bsOffice2003Blue || Value == bsOffice2003Silver ? Highlight : clNone);
    SetCaptionColours(
        CaptionAppearance(), c.Caption, c.CaptionTo, c.FaceHot, c.FaceHotTo, c.CaptionText, c.CaptionText);
    if (Value == bsOffice2003Olive)
        CaptionAppearance()->SetCaptionBorderColor(c.Frame);

    VodToolBar::TButtonAppearance* b = ButtonAppearance();
    // At rest a button has neither a fill nor a border of its own. Both are given for the hot,
    // pressed and checked states only.
    b->SetColor(clNone);
    b->SetColorTo(clNone);
    b->SetColorHot(c.Hot);
    b->SetColorHotTo(c.HotTo);
    b->SetColorDown(c.Down);
    b->SetColorDownTo(c.DownTo);
    b->SetColorChecked(c.Checked);
    b->SetColorCheckedTo(c.CheckedTo);
    b->SetBorderColor(clNone);
    b->SetBorderDownColor(c.ButtonBorder);
    b->SetBorderHotColor(c.ButtonBorder);
    b->SetBorderCheckedColor(c.ButtonBorder);
    // SetStyle sets the other three caption colours to black; the checked one is set here.
    b->SetCaptionTextColorChecked(clBlack);

    // For Office 2010 the whole group appearance is left as it is, including its tabs, page and
    // bars.
    if (!office2010) {
        TGroupAppearance* g = GroupAppearance();
        g->SetTextColor(c.Text);
        g->SetColor(c.Face);
        g->SetColorTo(c.FaceTo);
        g->SetColorMirror(c.FaceTo);
        g->SetColorMirrorTo(c.Face);
        g->SetGradient(ggVertical);
        g->SetGradientMirror(ggVertical);
        g->SetBorderColor(c.Frame);
        // The group's tabs and page use the same helpers and row as the main ones further down, so
        // a change in SetTabColours or SetPageColours shows in both.
        SetTabColours(g->TabAppearance(), c);
        SetPageColours(g->PageAppearance(), c);
        g->PageAppearance()->SetShadowColor(c.Border);
        g->PageAppearance()->SetHighLightColor(c.FaceHot);
        g->ToolBarAppearance()->Color()->SetColor(c.Face);
        g->ToolBarAppearance()->Color()->SetColorTo(c.FaceTo);
        g->ToolBarAppearance()->ColorHot()->SetColor(c.FaceHot);
        g->ToolBarAppearance()->ColorHot()->SetColorTo(c.FaceHotTo);
        g->ToolBarAppearance()->SetBorderColor(c.Border);
        g->ToolBarAppearance()->SetBorderColorHot(c.BorderHot);
        SetCaptionColours(
            g->CaptionAppearance(), c.Caption, c.CaptionTo, c.FaceHot, c.FaceHotTo, c.CaptionText, c.CaptionText);
    }

    TTabAppearance* tab = TabAppearance();
    tab->BackGround()->SetColor(c.TabBack);
    tab->BackGround()->SetColorTo(clNone);
    SetTabColours(tab, c);
    // Has to follow SetTabColours, which has just written 0x808080. On Windows 8 the disabled tab
    // text becomes the lighter 0xC0C0C0.
    if (office2010)
        tab->SetTextColorDisabled(GlobalIsWin8() ? 0xC0C0C0 : 0x808080);

    SetPageColours(PageAppearance(), c);
    PageAppearance()->SetShadowColor(c.Border);
    PageAppearance()->SetHighLightColor(c.FaceHot);

    TVistaTextBackground* caption = PagerCaption();
    // The pager caption goes from Dock to DockTo and back. With equal dock colours, as in Windows
    // XP, it is one solid colour.
    caption->SetColor(c.Dock);
    caption->SetColorTo(c.DockTo);
    caption->SetColorMirror(c.DockTo);
    caption->SetColorMirrorTo(c.Dock);
    caption->SetBorderColor(c.Frame);
    caption->SetGradient(ggVertical);
    caption->SetGradientMirror(ggVertical);
    // Replaces the grey and blue text defaults of ApplyCommonSteps with colours from the row.
    caption->SetTextColor(c.Text);
    caption->SetTextColorExtended(c.Border);

    TQATAppearance* qat = QATAppearance();
    qat->SetColor(c.Face);
    qat->SetColorTo(c.FaceTo);
    qat->SetBorderColor(c.Border);
    qat->SetFullSizeColor(c.Page);
    qat->SetFullSizeColorTo(c.PageTo);
    qat->SetFullSizeBorderColor(c.Frame);
}

// The flat styles: Windows 8 and 10, Office 2013, 2016 and 2019 (Office 2016 White has its own
// routine with its given colours).
void TVodToolBarOfficeStyler::ApplyFlatFamily(TToolBarStyle Value, const TStyleColours& c)
{
    const bool windows8 = Value == bsWindows8 || Value == bsWindows10;
    const bool office2019 = IsBetween(Value, bsOffice2019White, bsOffice2019Black);
    // Fetched once and used for three decisions: the border below, the early return, and the tones
    // at the end. It may be null when no pager is registered.
    IVodToolBarStylerClient* pager = GetFirstPager();

    // Both ends are the same colour, so the dock is solid and DockTo is not read.
    SetGradient(DockColor(), c.Dock, c.Dock, VodToolBar::gdHorizontal,
        Value == bsOffice2019White || Value == bsOffice2019Black ? 1 : 128);
    SetGradient(Color(), c.Face, c.Face, VodToolBar::gdVertical, Value == bsOffice2019Black ? 1 : 64);
    SetMirror(Color()->Mirror(), c.Face, clNone, c.Face, clNone);
    // The hover background takes Face and not FaceHot, so the bar does not change when the mouse
    // enters it.
    SetGradient(ColorHot(), c.Face, c.Face, VodToolBar::gdVertical, 64);
    SetMirror(ColorHot()->Mirror(), c.Face, clNone, c.Face, clNone);
    SetRightHandleColor(c.Handle);
    SetRightHandleColorTo(c.HandleTo);
    SetRightHandleColorHot(c.Hot);
    SetRightHandleColorHotTo(c.Hot);
    SetRightHandleColorDown(c.Down);
    SetRightHandleColorDownTo(c.Down);
    SetFloatingWindowBorderColor(c.Frame);
    SetRoundEdges(false);
    SetSysButtonColor(c.SysButton);

    VodToolBar::TButtonAppearance* b = ButtonAppearance();
    b->SetColorHot(c.Hot);
    b->SetColorHotTo(c.HotTo);
    b->SetColorDown(c.Down);
    b->SetColorDownTo(c.DownTo);
    b->SetColorChecked(c.Checked);
    b->SetColorCheckedTo(c.CheckedTo);
    b->SetBorderCheckedColor(c.ButtonBorder);
    // Windows 8 and 10 frame hot and pressed buttons with ButtonBorder, 0xE4A262. The other flat
    // styles remove those borders and keep ButtonBorder for the checked state.
    if (windows8) {
        b->SetBorderHotColor(c.ButtonBorder);
        b->SetBorderDownColor(c.ButtonBorder);
    } else {
        b->SetBorderColor(clNone);
        b->SetBorderHotColor(clNone);
        b->SetBorderDownColor(clNone);
    }
    // Without a pager this border is final for Office 2013, 2016 and 2019. With one, the 2019
    // border is set here and then replaced by the page colour in FlattenFromPager.
    if (!windows8 && (office2019 || !pager))
        SetBorderColor(c.Border);
    if (office2019) {
        SetDragGripStyle(dsNone);
        SetCaptionColours(CaptionAppearance(), c.Caption, clNone, c.Hot, clNone, c.CaptionText, c.CaptionText);
    }

    TGlowButtonAppearance* glow = GlowButtonAppearance();
    ApplyGlowButtonStyleColors(glow, PassedVodStyle(Value));
    SetGlowGradients(glow, ggVertical);
    if (windows8) {
        // The disabled state copies the resting colours, so a disabled button keeps its face. This
        // must come after the preset, whose values it reads back.
        SetGlowState(glow, GlowDisabled,
            {glow->Color(), glow->ColorTo(), glow->ColorMirror(), glow->ColorMirrorTo(), glow->BorderColor()});
        AppColor()->SetHoverColor(0xF7EEE8);
        // This border and the selected one below last only without a pager. Otherwise
        // ApplyOfficeTones sets each border to its fill, so the hover border ends up as 0xF7EEE8.
        AppColor()->SetHoverBorderColor(0xF9CEA4);
        AppColor()->SetSelectedColor(0xF7E0C9);
        AppColor()->SetSelectedBorderColor(0xE4A262);
    }
    // True for Office 2016 Black and Office 2019 Black, the flat rows with white text. It undoes
    // the black captions of SetStyle and ApplyCommonSteps, and it must stand before the compact
    // buttons are copied so they get the white text too.
    if (c.Text == White) {
        // Dark styles: captions stay readable on their dark faces.
        glow->SetTextColor(White);
        glow->SetTextColorHot(White);
        glow->SetTextColorDown(White);
        glow->SetTextColorChecked(White);
        b->SetCaptionTextColor(White);
        b->SetCaptionTextColorHot(White);
        b->SetCaptionTextColorDown(White);
        b->SetCaptionTextColorChecked(White);
    }
    CompactGlowButtonAppearance()->Assign(glow);

    TTabAppearance* tab = TabAppearance();
    tab->BackGround()->SetColor(c.TabBack);
    tab->BackGround()->SetColorTo(clNone);
    SetTabColours(tab, c);
    SetPageColours(PageAppearance(), c);
    PagerCaption()->SetColor(c.Dock);
    PagerCaption()->SetColorTo(c.Dock);
    PagerCaption()->SetColorMirror(c.Dock);
    PagerCaption()->SetColorMirrorTo(c.Dock);
    PagerCaption()->SetBorderColor(c.Frame);
    PagerCaption()->SetTextColor(c.Text);
    QATAppearance()->SetColor(c.Face);
    QATAppearance()->SetColorTo(c.Face);
    QATAppearance()->SetBorderColor(c.Border);
    QATAppearance()->SetFullSizeColor(c.Page);
    QATAppearance()->SetFullSizeColorTo(c.Page);
    QATAppearance()->SetFullSizeBorderColor(c.Frame);

    // The rest passes tones to a pager and reads its appearances back. Without a pager the colours
    // set so far are final.
    if (!pager)
        return;
    if (Value == bsOffice2019White) {
        TAppColor* app = AppColor();
        // The blue application colours are filled in only while the button is still white or has
        // no colour, so one chosen by the application is kept. This has to precede the tones,
        // which read AppButtonColor. The text colour is set in either case.
        if (app->AppButtonColor() == White || app->AppButtonColor() == clNone) {
            app->SetAppButtonColor(0xFFAC3C);
            app->SetAppButtonHoverColor(0xE29E00);
            app->SetHoverColor(0xF7E6CD);
            app->SetHoverBorderColor(0xE7BE7A);
            app->SetSelectedColor(0xE7BE7A);
            app->SetSelectedBorderColor(0xE7BE7A);
        }
        app->SetTextColor(0x262626);
    }
    TOfficeTones tones = StartOfficeTones();
    tones.Pager.Background.BrushColor = AppColor()->AppButtonColor();
    tones.Tab.Hover = {c.Hot, clNone, c.Text};
    // A selected tab has the bar's own face, and its text takes the application button colour,
    // which sets it apart from the other tabs.
    tones.Tab.Selected = {c.Face, c.Border, AppColor()->AppButtonColor()};
    tones.Tab.Background = {c.Face, c.Border, c.Text};
    tones.Buttons.Hover = {c.Hot, clNone, c.Text};
    tones.Buttons.Selected = {c.Down, clNone, c.Text};
    // The tones must reach the pager before its appearances are read back on the next line.
    // ApplyOfficeTones takes the record by value, so the local copy stays as built here.
    ApplyOfficeTones(pager, tones, windows8 ? gsWindows8 : office2019 ? gsOffice2019 : gsOffice2013);
    // Office 2013 White does not have its borders overwritten with the page colour; the other flat
    // styles that come this way do.
    FlattenFromPager(pager, Value != bsOffice2013White);
    const bool darkCaption = Value == bsOffice2013Gray || Value == bsOffice2016Black || Value == bsOffice2019Black;
    const TColor captionText = darkCaption ? White : Value == bsOffice2019White ? TColor(0x232425) : clBlack;
    // Set last, because FlattenFromPager may assign the pager's entire caption appearance, text
    // colours included.
    CaptionAppearance()->SetCaptionTextColor(captionText);
    CaptionAppearance()->SetCaptionTextColorHot(darkCaption ? White : clBlack);
}

// The start of every office-tone record: the light tones of white on blue for buttons, tabs and
// pager.
TOfficeTones TVodToolBarOfficeStyler::StartOfficeTones() const
{
    // Both callers replace parts of the record afterwards, such as the pager's brush and the tab
    // tones. What they leave alone keeps these white and blue tones.
    TOfficeTones tones;
    tones.Buttons = TonesFromColor(true, 0xFFFFFF, 0xFF0000);
    tones.Tab = tones.Buttons;
    tones.Pager = tones.Buttons;
    return tones;
}

// Completes the record with the application colours (their hover and selected borders follow
// the fills) and hands it to the pager.
void TVodToolBarOfficeStyler::ApplyOfficeTones(
    IVodToolBarStylerClient* pager, TOfficeTones tones, TGroupStyle groupStyle)
{
    // This changes the styler's own application colours and not just the record, so the borders
    // stay equal to the fills after the call. The next line does the same for the selected pair,
    // and both come before the colours enter the record.
    AppColor()->SetHoverBorderColor(AppColor()->HoverColor());
    AppColor()->SetSelectedBorderColor(AppColor()->SelectedColor());
    tones.App = AppColor();
    pager->SetOfficeTones(tones, groupStyle);
}

// Takes the pager's appearances and flattens the bars to its page colour.
void TVodToolBarOfficeStyler::FlattenFromPager(IVodToolBarStylerClient* pager, bool borders)
{
    const TPagerAppearances from = pager->PagerAppearances();
    // Any of these pointers may be null, and the styler then keeps its own appearance for that
    // part. Where one is given, Assign replaces what the style routine has set, so later
    // corrections belong after this method.
    if (from.PageAppearance)
        PageAppearance()->Assign(from.PageAppearance);
    if (from.TabAppearance)
        TabAppearance()->Assign(from.TabAppearance);
    if (from.GroupAppearance)
        GroupAppearance()->Assign(from.GroupAppearance);
    if (from.CaptionAppearance)
        CaptionAppearance()->Assign(from.CaptionAppearance);
    if (from.GlowButtonAppearance)
        GlowButtonAppearance()->Assign(from.GlowButtonAppearance);
    if (from.PagerCaption)
        PagerCaption()->Assign(from.PagerCaption);
    if (from.ContainerAppearance)
        ContainerAppearance()->Assign(from.ContainerAppearance);

    // Read after the assignments above, so this is the pager's page colour if it supplied one and
    // the styler's own otherwise. Everything below is painted in it.
    const TColor page = PageAppearance()->Color();
    // Both states get the same solid colour, so the bar blends into the page and shows no change
    // under the mouse.
    for (TVistaGradientBackground* face : {Color(), ColorHot()}) {
        face->SetColor(page);
        face->SetColorTo(clNone);
        SetMirror(face->Mirror(), page, clNone, page, clNone);
    }
    // Borders in the page colour disappear against the bar. With false the borders set earlier are
    // left alone.
    if (borders) {
        SetBorderColor(page);
        SetBorderColorHot(page);
    }
    CaptionAppearance()->SetCaptionColor(page);
    CaptionAppearance()->SetCaptionColorHot(page);
    CaptionAppearance()->SetCaptionColorHotTo(page);
    CaptionAppearance()->SetCaptionColorTo(clNone);
}

// ---------------------------------------------------------------------------------------
// The two styles given in full
// ---------------------------------------------------------------------------------------

void TVodToolBarOfficeStyler::ApplyOffice2007Luna()
{
    // This style has no row in the table: its colours are literals, and many parts use four
    // separate gradient stops that the shared columns could not express.
    SetRightHandleColor(0xDFD2C5);
    SetRightHandleColorTo(0xE0C7AD);
    SetRightHandleColorHot(0xD3F8FF);
    SetRightHandleColorHotTo(0x76C1FF);
    SetRightHandleColorDown(0x087FE8);
    SetRightHandleColorDownTo(0x7CDAF7);
    SetFloatingWindowBorderColor(0xE3B28D);
    SetFloatingWindowBorderWidth(1);
    SetDragGripStyle(dsNone);
    SetRoundEdges(true);
    SetBevel(bvNone);
    SetUseBevel(false);
    SetBorderColor(0xD7C8B7);
    SetBorderColorHot(0xE0C7AD);
    SetSysButtonColor(0xB99A82);

    SetGradient(DockColor(), 0xEDD8C7, 0xFAF1E9, VodToolBar::gdHorizontal, 128);
    Color()->SetColor(0xEDD8C7);
    Color()->SetColorTo(0xF6E9D9);
    Color()->SetDirection(VodToolBar::gdVertical);
    SetMirror(Color()->Mirror(), 0xF3E5DA, 0xF0DED0, 0xEDD9C8, 0xFBEDDC);
    ColorHot()->SetColor(0xFFF1E6);
    ColorHot()->SetColorTo(0xFAEADE);
    ColorHot()->SetDirection(VodToolBar::gdVertical);
    SetMirror(ColorHot()->Mirror(), 0xFDEFE5, 0xFCF0E7, 0xFBE9DB, 0xFBEDDC);

    TGlowButtonAppearance* glow = GlowButtonAppearance();
    // The resting state is set separately, since the next call writes only the hot, down and
    // checked colours.
    SetGlowState(glow, GlowNormal, {0xEEDBC8, 0xF6DDC9, 0xEDD4C0, 0xF7E1D0, 0xE0B99B});
    SetOrangeGlowStates(glow);
    // SetOrangeGlowStates leaves the checked border alone; this gives it the same value as the
    // pressed one.
    glow->SetBorderColorChecked(0x45667B);
    TGlowButtonAppearance* compact = CompactGlowButtonAppearance();
    compact->Assign(glow);
    // The copy above brings the orange states along. These three calls replace them with blue
    // tones, so compact buttons differ from the large ones, and they must therefore follow Assign.
    SetGlowState(compact, GlowHot, {0xF7F7EF, 0xF7E7D6, 0xF7EAC3, 0xF7E7D6, 0xE7D6B5});
    SetGlowState(compact, GlowDown, {0xDEC6AD, 0xCEAD8C, 0xFFD6B5, 0xC69473, 0xB7A38E});
    SetGlowState(compact, GlowChecked, {0xDEC6AD, 0xCEAD8C, 0xFFD6B5, 0xC69473, 0xB7A38E});
    SetGlowGradients(compact, ggVertical);

    SetCaptionColours(CaptionAppearance(), 0xF2DAC2, 0xF0D9C1, 0xFFE0C8, 0xFFEDD6, 0xAA6A3E, 0xAA6A3E);

    VodToolBar::TButtonAppearance* b = ButtonAppearance();
    b->SetColor(0xCFF0EA);
    b->SetColorTo(0x8CC0B1);
    // The six hot, pressed and checked fills equal those of WL_ORANGE_BUTTONS, which is no longer
    // defined at this point. Adjust both places to keep Luna in step with the table styles.
    b->SetColorDown(0x4E91FE);
    b->SetColorDownTo(0x91D3FF);
    b->SetColorHot(0xCCF4FF);
    b->SetColorHotTo(0x91D0FF);
    b->SetColorChecked(0x8CD5FF);
    b->SetColorCheckedTo(0x58AFFF);
    b->SetBorderDownColor(0x385D3F);
    b->SetBorderHotColor(0x385D3F);
    b->SetBorderCheckedColor(0x385D3F);
    b->SetCaptionTextColor(clBlack);
    b->SetCaptionTextColorChecked(clBlack);
    b->SetCaptionTextColorDown(clBlack);
    b->SetCaptionTextColorHot(clBlack);

    TGroupAppearance* g = GroupAppearance();
    g->SetTextColor(0x8B4215);
    g->SetColor(0xF1DECC);
    g->SetColorTo(0xD8E2E1);
    g->SetColorMirror(0xD8E2E1);
    g->SetColorMirrorTo(0xA5E1E9);
    g->SetGradient(ggVertical);
    g->SetGradientMirror(ggVertical);
    g->SetBorderColor(0xC2C2C2);

    TCustomTabAppearance* gt = g->TabAppearance();
    gt->SetColorHot(0xDDE5E4);
    gt->SetColorHotTo(0xFFDEC5);
    gt->SetColorMirrorHot(0xD5DFDD);
    gt->SetColorMirrorHotTo(0xA3D3E1);
    // Group tabs use radial gradients at rest, while the pager's own tabs below use a vertical one
    // there and a radial one in the first half of the hot state.
    gt->SetGradient(ggRadial);
    gt->SetGradientMirror(ggRadial);
    gt->SetColorSelected(0x9EDFFB);
    gt->SetColorSelectedTo(0xBAE8FC);
    gt->SetColorMirrorSelected(0xBAE8FC);
    gt->SetColorMirrorSelectedTo(0xD4F1FD);
    gt->SetTextColorSelected(0x8B4215);
    gt->SetBorderColorSelected(0xA0BFCC);
    gt->SetBorderColorSelectedHot(0xA0BFCC);
    gt->SetBorderColorHot(0xA0BFCC);
    gt->SetBorderColor(0xA0BFCC);
    gt->SetTextColor(0x8B4215);
    gt->SetTextColorHot(0x8B4215);
    // Shared with the pager's tabs, so both kinds of tab have the same shadow and highlights.
    SetTabHighlights(gt);

    TVistaPageBackground* gp = g->PageAppearance();
    gp->SetColor(0xD6F2FE);
    gp->SetColorTo(0xF9F9F9);
    gp->SetColorMirror(0xF9F9F9);
    gp->SetColorMirrorTo(0xF9F9F9);
    gp->SetBorderColor(0xC2C2C2);
    gp->SetGradient(ggVertical);
    gp->SetGradientMirror(ggVertical);
    gp->SetShadowColor(0xC4AA96);
    gp->SetHighLightColor(0xFDF9CE);

    TToolBarAppearance* gb = g->ToolBarAppearance();
    gb->SetBorderColor(0xCCD1D3);
    gb->SetBorderColorHot(0xC7C7C7);
    gb->Color()->SetColor(0xECF8FD);
    gb->Color()->SetColorTo(0xF9F9F9);
    gb->ColorHot()->SetColor(0xEEF4F5);
    gb->ColorHot()->SetColorTo(0xFDFBFA);
    // The same six values as the bar's caption above; a group's caption bar looks like any other.
    SetCaptionColours(g->CaptionAppearance(), 0xF2DAC2, 0xF0D9C1, 0xFFE0C8, 0xFFEDD6, 0xAA6A3E, 0xAA6A3E);

    TTabAppearance* t = TabAppearance();
    t->SetBorderColor(clNone);
    t->SetBorderColorDisabled(clNone);
    t->SetBorderColorHot(0xEABC99);
    t->SetBorderColorSelected(0xE3B28D);
    t->SetBorderColorSelectedHot(0x60CCF9);
    t->SetTextColor(0x8B4215);
    t->SetTextColorHot(0x8B4215);
    t->SetTextColorSelected(0x8B4215);
    t->SetTextColorDisabled(0x808080);
    t->SetColorSelected(0xFEF6F0);
    t->SetColorSelectedTo(0xFAF1E9);
    t->SetColorMirrorSelected(0xFAF1E9);
    t->SetColorMirrorSelectedTo(0xF6EAE0);
    t->SetColorDisabled(0xFFFFFF);
    t->SetColorDisabledTo(0xC0C0C0);
    t->SetColorMirrorDisabled(0xFFFFFF);
    t->SetColorMirrorDisabledTo(0xC0C0C0);
    t->SetColorHot(0xDDE5E4);
    t->SetColorHotTo(0xFFDEC5);
    t->SetColorMirrorHot(0xD5DFDD);
    t->SetColorMirrorHotTo(0xA3D3E1);
    t->SetGradient(ggVertical);
    t->SetGradientDisabled(ggVertical);
    t->SetGradientHot(ggRadial);
    t->SetGradientMirrorDisabled(ggVertical);
    t->SetGradientMirrorHot(ggVertical);
    t->SetGradientMirrorSelected(ggVertical);
    t->SetGradientSelected(ggVertical);
    SetTabHighlights(t);
    t->BackGround()->SetColor(0xFFDBBF);
    t->BackGround()->SetColorTo(clNone);

    TVistaPageBackground* p = PageAppearance();
    p->SetBorderColor(0xE3B28D);
    // Three of the four stops darken step by step and the last one, 0xFFF4E3, is light again,
    // which leaves a bright lower edge on the page.
    p->SetColor(0xF3E5DA);
    p->SetColorTo(0xF0DED0);
    p->SetColorMirror(0xEDD9C8);
    p->SetColorMirrorTo(0xFFF4E3);
    p->SetGradient(ggVertical);
    p->SetGradientMirror(ggVertical);
    p->SetShadowColor(0xC4AA96);
    p->SetHighLightColor(0xFDF9CE);

    TVistaTextBackground* pc = PagerCaption();
    pc->SetColor(0xECE7E2);
    pc->SetColorTo(0xEDE5DE);
    pc->SetColorMirror(0xECE1D8);
    pc->SetColorMirrorTo(0xEFEBDF);
    pc->SetBorderColor(0xF0CAAE);
    pc->SetGradient(ggVertical);
    pc->SetGradientMirror(ggVertical);
    pc->SetTextColor(0xAA6A3E);
    pc->SetTextColorExtended(0x797069);
    pc->Font()->SetHeight(-13);

    TQATAppearance* q = QATAppearance();
    q->SetColor(0xF4E7DE);
    q->SetColorTo(0xEED8C9);
    q->SetBorderColor(0xD5B39A);
    q->SetFullSizeColor(0xEDCDB2);
    q->SetFullSizeColorTo(0xEAC5AA);
    q->SetFullSizeBorderColor(0xCDA17E);

    // Called after the quick access colours have been set, so the pager updates with the new
    // values. Without a pager there is nothing to update.
    if (IVodToolBarStylerClient* pager = GetFirstPager())
        pager->UpdateQAT();
}

// The Office 2007 tab highlight and shadow colours.
void TVodToolBarOfficeStyler::SetTabHighlights(TCustomTabAppearance* tab)
{
    tab->SetShadowColor(0xE8C7AE);
    tab->SetHighLightColor(0xFFFABF);
    tab->SetHighLightColorSelected(0x63CCF8);
    tab->SetHighLightColorSelectedHot(0xBDFFFF);
    tab->SetHighLightColorDown(0xFFFBD0);
    tab->SetHighLightColorHot(0xFDF4ED);
}

void TVodToolBarOfficeStyler::ApplyOffice2016White()
{
    // The dock, bar and handle colours that hold with or without a pager. With one,
    // FlattenFromPager later replaces the bar face by the pager's page colour, while dock and
    // handle keep these values.
    auto setBars = [this] {
        SetGradient(DockColor(), White, White, VodToolBar::gdHorizontal, 128);
        SetGradient(Color(), White, White, VodToolBar::gdVertical, 64);
        SetRightHandleColor(White);
        SetRightHandleColorTo(White);
        SetRightHandleColorHot(0xF2E1D5);
        SetRightHandleColorHotTo(0xF2E1D5);
        SetRightHandleColorDown(0xE3BDA3);
        SetRightHandleColorDownTo(0xE3BDA3);
    };
    setBars();
    ButtonAppearance()->SetBorderColor(clNone);
    ButtonAppearance()->SetBorderHotColor(clNone);
    ButtonAppearance()->SetBorderDownColor(clNone);

    IVodToolBarStylerClient* pager = GetFirstPager();
    // The tones are handed over here, but the pager's appearances are fetched only at the end of
    // the routine, after the glow buttons have been set.
    if (pager) {
        TOfficeTones tones = StartOfficeTones();
        tones.Pager.Background.BrushColor = AppColor()->AppButtonColor();
        tones.Tab.Hover = {0xF2E1D5, clNone, clBlack};
        // As in the flat family, the text of the selected tab takes the application button colour.
        tones.Tab.Selected = {White, 0xD4D4D4, AppColor()->AppButtonColor()};
        tones.Tab.Background = {White, 0xD4D4D4, White};
        ApplyOfficeTones(pager, tones, gsOffice2013);
    } else {
        setBars();
        SetBorderColor(0xD4D4D4);
    }
    SetRoundEdges(false);

    TGlowButtonAppearance* glow = GlowButtonAppearance();
    // Only the resting state has a visible border, 0xD4D4D4. In the other states the border equals
    // the fill, so for a hot button face and border are both 0xF2E1D5.
    SetGlowState(glow, GlowNormal, {White, clNone, clNone, clNone, 0xD4D4D4});
    SetGlowState(glow, GlowHot, {0xF2E1D5, clNone, 0xF2E1D5, clNone, 0xF2E1D5});
    SetGlowState(glow, GlowDown, {0xE3BDA3, clNone, 0xE3BDA3, clNone, 0xE3BDA3});
    SetGlowState(glow, GlowChecked, {0xF2D5C2, clNone, 0xF2D5C2, clNone, 0xF2D5C2});
    SetGlowGradients(glow, ggVertical);
    glow->SetTextColor(clNone);
    // A dark grey in place of the black from ApplyCommonSteps, for the checked, hot and pressed
    // text.
    glow->SetTextColorChecked(0x505050);
    glow->SetTextColorHot(0x505050);
    glow->SetTextColorDown(0x505050);

    if (pager) {
        // Runs last, so a glow button appearance supplied by the pager takes the place of the one
        // built above. The caption text is set to black afterwards because the caption appearance
        // may have been replaced as well.
        FlattenFromPager(pager, true);
        CaptionAppearance()->SetCaptionTextColor(clBlack);
        CaptionAppearance()->SetCaptionTextColorHot(clBlack);
    }
}
