// The Office menu styler: named colour presets.
#include "platform/gdi/Graphics.h"
#include "ui/controls/VodMenuStylers.h"

#include <array>

namespace {

// A value the preset does not write.
constexpr TColor Skip = 0x7FFFFFFF;

// One row of the preset table. Apply reads these arrays by fixed index, so the order given beside
// each array is a contract: moving or inserting an element means changing the matching indices in
// Apply. A row that lists too few values still compiles, and the remaining elements become 0,
// which is not Skip, so Apply would write them as colour 0 or as false.
struct TMenuPreset {
    TOfficeStyle style;
    // Background Color, ColorTo; MenuBorderColor; Separator Color, ColorTo; IconBar Color,
    // ColorTo; IconBar.SeparatorColor.
    std::array<TColor, 8> frame;
    // Colour, colour-to and border of the IconBar check and radio, SelectedItem check and radio.
    std::array<TColor, 12> checks;
    // SelectedItem Color, ColorTo, ColorMirror, ColorMirrorTo, BorderColor; ButtonAppearance
    // DownColor, DownColorTo, HoverColor, HoverColorTo, DownBorderColor, HoverBorderColor.
    std::array<TColor, 11> selected;
    // RootItem Color, ColorTo, GradientDirection; the four Selected colours and the border;
    // the four Hover colours, the border and HoverTextColor; Font.Color.
    std::array<TColor, 15> root;
    // Styler Font.Color, RootItem.UseSystemFont, RootItem.SelectedTextColor,
    // SelectedItem.Font.Color, SelectedItem.UseSystemFont, styler UseSystemFont.
    std::array<TColor, 6> fonts;
};

// SetStyle searches this table by the style field and takes the first match, so row order does not
// matter but each style should appear once. A new preset needs a row here, and also an entry in
// the SetComponentStyle map if it is to be reachable from a TVodStyle. clNone in a row is a real
// value that is passed to the setter; only Skip leaves a property alone.
const TMenuPreset Presets[] = {
    {osOffice2003Blue, {0xF6F6F6, 0xF6F6F6, 0x962D00, 0xCB8C6A, clNone, 0xFFEFE3, 0xE4AD87, Skip}, {0x6FC0FF, clNone, 0x800000, 0x6FC0FF, clNone, 0x800000, 0x3E80FE, clNone, 0x800000, 0x3E80FE, clNone, 0x800000}, {0xC2EEFF, clNone, clNone, clNone, 0x800000, 0x4E91FE, 0x91D3FF, 0xCCF4FF, 0x91D0FF, 0x800000, 0x800000}, {0xF5BE9E, 0xF7CDB2, int(gdHorizontal), 0xFFEFE3, 0xE7B593, clNone, clNone, 0x962D00, 0xCCF4FF, 0x9AD6FF, clNone, clNone, 0x6F4B4B, clWindowText, 0x000000}, {Skip, Skip, Skip, Skip, Skip, Skip}},
    {osOffice2003Silver, {0xF6F6F6, 0xF6F6F6, 0x5E8D75, 0x8F6D6E, clNone, 0xFFF9F9, 0xB99D9F, Skip}, {0x6FC0FF, clNone, 0x6F4B4B, 0x6FC0FF, clNone, 0x6F4B4B, 0x3E80FE, clNone, 0x6F4B4B, 0x3E80FE, clNone, 0x6F4B4B}, {0xC2EEFF, clNone, clNone, clNone, 0x080000, 0x4E91FE, 0x91D3FF, 0xCCF4FF, 0x91D0FF, 0x800000, 0x800000}, {0xE5D7D7, 0xF7F3F3, int(gdHorizontal), 0xF1E9E8, 0xCDB9BA, clNone, clNone, 0x947C7C, 0xCCF4FF, 0x9AD6FF, clNone, clNone, 0x6F4B4B, clWindowText, 0x000000}, {Skip, Skip, Skip, Skip, Skip, Skip}},
    {osOffice2003Olive, {0xF6F6F6, 0xF6F6F6, 0x5E8D75, 0x588060, clNone, 0xEDFFFF, 0x92C7B8, Skip}, {0x6FC0FF, clNone, 0x385D3F, 0x6FC0FF, clNone, 0x385D3F, 0x3E80FE, clNone, 0x385D3F, 0x3E80FE, clNone, 0x385D3F}, {0xC2EEFF, clNone, clNone, clNone, 0x385D3F, 0x4E91FE, 0x91D3FF, 0xCCF4FF, 0x91D0FF, 0x800000, 0x800000}, {0xA8D9D9, 0xE4F0F2, int(gdHorizontal), 0xD5F0EC, 0x9FCEC2, clNone, clNone, 0x5E8D75, 0xCCF4FF, 0x9AD6FF, clNone, clNone, 0x6F4B4B, clWindowText, 0x000000}, {Skip, Skip, Skip, Skip, Skip, Skip}},
    {osOfficeXP, {clWindow, clWindow, 0x808080, 0x7A868A, clNone, clBtnFace, clNone, Skip}, {clBtnFace, clNone, clBtnFace, clBtnFace, clNone, clBtnFace, 0xEFD3C6, clNone, 0xEFD3C6, 0xEFD3C6, clNone, 0xEFD3C6}, {0xEFD3C6, clNone, clNone, clNone, 0xC66931, 0xB59284, clNone, 0xEFD3C6, clNone, 0xC66931, 0xC66931}, {clBtnFace, clBtnFace, Skip, clBtnFace, clNone, clNone, clNone, 0x7A868A, 0xEFD3C6, clNone, clNone, clNone, 0xC66931, clWindowText, 0x000000}, {Skip, Skip, Skip, Skip, Skip, Skip}},
    {osOffice2007Luna, {0xF6F6F6, 0xF6F6F6, 0xC0C0C0, 0xC5C5C5, clNone, 0xEEEEE9, 0xEEEEE9, 0xC5C5C5}, {0x6FC0FF, clNone, 0x800000, 0x6FC0FF, clNone, 0x800000, 0x3E80FE, clNone, 0x800000, 0x3E80FE, clNone, 0x800000}, {0xEBFDFF, 0xABEBFF, 0x69D6FF, 0x96E4FF, 0x99CEDB, 0xCCCAC9, 0xEAE8E7, 0xE0DEDD, 0xF4F2F1, 0xB5AFA8, 0xB5AFA8}, {0xF2DAC2, 0xF0D9C1, int(gdVertical), 0x76AFF1, 0x4190F3, 0x0E72F1, 0x4C9FFD, 0x45667B, 0xEBFDFF, 0xABEBFF, 0x69D6FF, 0x96E4FF, 0x99CEDB, clWindowText, 0x000000}, {Skip, Skip, Skip, Skip, Skip, Skip}},
    {osOffice2007Obsidian, {0xF6F6F6, 0xF6F6F6, 0xC0C0C0, 0xC5C5C5, clNone, 0xEEEEE9, 0xEEEEE9, 0xC5C5C5}, {0x6FC0FF, clNone, 0x800000, 0x6FC0FF, clNone, 0x800000, 0x3E80FE, clNone, 0x800000, 0x3E80FE, clNone, 0x800000}, {0xEBFDFF, 0xABEBFF, 0x69D6FF, 0x96E4FF, 0x99CEDB, 0xCCCAC9, 0xEAE8E7, 0xE0DEDD, 0xF4F2F1, 0xB5AFA8, 0xB5AFA8}, {0xB8B8B6, 0xA0A09E, int(gdVertical), 0x76AFF1, 0x4190F3, 0x0E72F1, 0x4C9FFD, 0x45667B, 0xEBFDFF, 0xABEBFF, 0x69D6FF, 0x96E4FF, 0x99CEDB, clWindowText, 0x000000}, {Skip, Skip, Skip, Skip, Skip, Skip}},
    {osOffice2007Silver, {0xFAFAFA, 0xFAFAFA, 0x868686, 0xC5C5C5, clNone, 0xEFEFEF, 0xEFEFEF, 0xC5C5C5}, {0x6FC0FF, clNone, 0x800000, 0x6FC0FF, clNone, 0x800000, 0x3E80FE, clNone, 0x800000, 0x3E80FE, clNone, 0x800000}, {0xEBFDFF, 0xABEBFF, 0x69D6FF, 0x96E4FF, 0x99CEDB, 0xCCCAC9, 0xEAE8E7, 0xE0DEDD, 0xF4F2F1, 0xB5AFA8, 0xB5AFA8}, {0xE5D7D7, 0xF7F3F3, int(gdHorizontal), 0x76AFF1, 0x4190F3, 0x0E72F1, 0x4C9FFD, 0x45667B, 0xEBFDFF, 0xABEBFF, 0x69D6FF, 0x96E4FF, 0x99CEDB, clWindowText, 0x000000}, {Skip, Skip, Skip, Skip, Skip, Skip}},
    {osVista, {0xEEEEEE, clNone, 0x979797, 0xE0E0E0, 0xFFFFFF, 0xEEEEEE, clNone, 0xC5C5C5}, {0xF4EFE6, clNone, 0xE6D3CD, 0xF4EFE6, clNone, 0xE6D3CD, 0xF4EFE6, clNone, 0xE6D3CD, 0xF4EFE6, clNone, 0xE6D3CD}, {0xF4F1EB, 0xF3EBDA, clNone, clNone, 0xEBD8A8, 0xCCCAC9, 0xEAE8E7, 0xE0DEDD, 0xF4F2F1, 0xB5AFA8, 0xB5AFA8}, {0xFFFFFF, 0xEEDBD4, int(gdVertical), 0xBBB8B6, 0xE1D0C9, 0xE1D0C9, 0xE9DAD5, 0x534D4B, 0xFFFFFF, 0xE7D9D3, 0xE7D9D3, 0xF9F1EF, 0xA79A95, clWindowText, 0x000000}, {Skip, Skip, Skip, Skip, Skip, Skip}},
    {osWhidbey, {0xF9FCFC, 0xF9FCFC, 0x7A868A, 0xB8C2C5, clNone, 0xFBFEFE, 0xACC3C4, Skip}, {0xE8E6E1, clNone, 0xC56A31, 0xE8E6E1, clNone, 0xC56A31, 0xC56A31, clNone, Skip, 0xC56A31, clNone, Skip}, {0xEED2C1, clNone, clNone, clNone, 0xC56A31, Skip, Skip, Skip, Skip, Skip, Skip}, {0xD9E6E7, 0xD9E6E7, Skip, 0xF4F9F9, clNone, Skip, Skip, 0x7A868A, 0xEFD3C6, clNone, clNone, clNone, 0xC66931, clWindowText, 0x000000}, {Skip, Skip, Skip, Skip, Skip, Skip}},
    {osWindows7, {0xEEEEEE, clNone, 0x979797, 0xE0E0E0, 0xFFFFFF, 0xEEEEEE, clNone, 0xC5C5C5}, {0xF4EFE6, clNone, 0xE6D3CD, 0xF4EFE6, clNone, 0xE6D3CD, 0xFCEBDC, clNone, 0xE6D3CD, 0xFCEBDC, clNone, 0xCEA27D}, {0xFCEBDC, 0xFCDBC1, clNone, clNone, 0xCEA27D, 0xCCCAC9, 0xEAE8E7, 0xE0DEDD, 0xF4F2F1, 0xB5AFA8, 0xB5AFA8}, {0xFFFFFF, 0xEEDBD4, int(gdVertical), 0xFCEBDC, 0xFCDBC1, 0xFCDBC1, 0xFCEBDC, 0xCEA27D, 0xFFFFFF, 0xE7D9D3, 0xE7D9D3, 0xF9F1EF, 0xA79A95, clWindowText, 0x000000}, {Skip, Skip, Skip, Skip, Skip, Skip}},
    {osTerminal, {clBtnFace, clBtnFace, 0x808080, 0x808080, 0x808080, clBtnFace, clBtnFace, 0xC0C0C0}, {0xC0C0C0, 0xC0C0C0, 0x808080, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0x808080, 0xC0C0C0, 0xC0C0C0, 0x808080}, {0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0x808080, 0xB59284, clNone, 0xEFD3C6, clNone, 0xC66931, 0xC66931}, {clBtnFace, clBtnFace, int(gdVertical), clHighlight, clHighlight, clHighlight, clHighlight, 0x808080, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0x808080, Skip, 0x000000}, {Skip, Skip, Skip, Skip, Skip, Skip}},
    {osOffice2010Blue, {0xFFFFFF, 0xFFFFFF, 0xB0ABA7, 0xC9C8C7, 0xC9C8C7, 0xFFFFFF, 0xFFFFFF, 0xE7E4E2}, {0xC2F1FC, clNone, 0x3695F2, 0xC2F1FC, clNone, 0x3695F2, 0xC2F1FC, clNone, 0x3695F2, 0xC2F1FC, clNone, 0x3695F2}, {0xD9F9FD, 0x8AE3FD, 0x8AE3FD, 0xD9F9FD, 0x58CAF1, 0x6CD0FF, 0x7BEEFF, 0x8AE3FD, 0xD9F9FD, 0x308AC2, 0x58CAF1}, {0xFDF6EF, 0xF0DAC7, int(gdVertical), 0x7BEEFF, 0x6CD0FF, 0x6CD0FF, 0x7BEEFF, 0x308AC2, 0xD9F9FD, 0x8AE3FD, 0x8AE3FD, 0xD9F9FD, 0x58CAF1, Skip, 0x000000}, {Skip, Skip, Skip, Skip, Skip, Skip}},
    {osOffice2010Silver, {0xFFFFFF, 0xFFFFFF, 0xB0ABA7, 0xC9C8C7, 0xC9C8C7, 0xFFFFFF, 0xFFFFFF, 0xE7E4E2}, {0xC2F1FC, clNone, 0x3695F2, 0xC2F1FC, clNone, 0x3695F2, 0xC2F1FC, clNone, 0x3695F2, 0xC2F1FC, clNone, 0x3695F2}, {0xD9F9FD, 0x8AE3FD, 0x8AE3FD, 0xD9F9FD, 0x58CAF1, 0x6CD0FF, 0x7BEEFF, 0x8AE3FD, 0xD9F9FD, 0x308AC2, 0x58CAF1}, {0xFFFFFF, 0xEDE5E0, int(gdVertical), 0x7BEEFF, 0x6CD0FF, 0x6CD0FF, 0x7BEEFF, 0x308AC2, 0xD9F9FD, 0x8AE3FD, 0x8AE3FD, 0xD9F9FD, 0x58CAF1, Skip, 0x000000}, {Skip, Skip, Skip, Skip, Skip, Skip}},
    {osOffice2010Black, {0xFFFFFF, 0xFFFFFF, 0xB0ABA7, 0xC9C8C7, 0xC9C8C7, 0xFFFFFF, 0xFFFFFF, 0xE7E4E2}, {0xC2F1FC, clNone, 0x3695F2, 0xC2F1FC, clNone, 0x3695F2, 0xC2F1FC, clNone, 0x3695F2, 0xC2F1FC, clNone, 0x3695F2}, {0xD9F9FD, 0x8AE3FD, 0x8AE3FD, 0xD9F9FD, 0x58CAF1, 0x6CD0FF, 0x7BEEFF, 0x8AE3FD, 0xD9F9FD, 0x308AC2, 0x58CAF1}, {0xBFBFBF, 0x919191, int(gdVertical), 0x7BEEFF, 0x6CD0FF, 0x6CD0FF, 0x7BEEFF, 0x308AC2, 0xD9F9FD, 0x8AE3FD, 0x8AE3FD, 0xD9F9FD, 0x58CAF1, Skip, 0x000000}, {Skip, Skip, Skip, Skip, Skip, Skip}},
    {osWindows8, {0xF7F6F5, clNone, 0x979797, 0xE0E0E0, 0xFFFFFF, 0xEEEEEE, clNone, 0xC5C5C5}, {0xF7EFE8, clNone, 0xF9CEA4, 0xF7EFE8, clNone, 0xF9CEA4, 0xF7EFE8, clNone, 0xF9CEA4, 0xF7EFE8, clNone, 0xF9CEA4}, {0xF7EFE8, 0xF7EFE8, clNone, clNone, 0xF9CEA4, 0xF7EFE8, 0xF7EFE8, 0xF7EFE8, 0xF7EFE8, 0xF9CEA4, 0xF9CEA4}, {0xFFFFFF, 0xEEDBD4, int(gdVertical), 0xF7EFE8, 0xF7EFE8, 0xF7EFE8, 0xF7EFE8, 0xF9CEA4, 0xF7EFE8, 0xF7EFE8, 0xF7EFE8, 0xF7EFE8, 0xF9CEA4, clWindowText, 0x000000}, {Skip, Skip, Skip, clWindowText, Skip, Skip}},
    {osOffice2013White, {0xFFFFFF, 0xFFFFFF, 0xB0ABA7, 0xC9C8C7, 0xC9C8C7, 0xFFFFFF, 0xFFFFFF, 0xE7E4E2}, {0xFCF0E4, clNone, 0xEAB47E, 0xFCF0E4, clNone, 0xEAB47E, 0xFCF0E4, clNone, 0x3695F2, 0xFCF0E4, clNone, 0x3695F2}, {0xFCF0E4, 0xFCF0E4, clNone, clNone, 0xEAB47E, 0xFCF0E4, 0xFCF0E4, 0xFCF0E4, 0xFCF0E4, 0xEAB47E, 0xEAB47E}, {0xFFFFFF, 0xFFFFFF, int(gdVertical), 0xFCF0E4, 0xFCF0E4, clNone, clNone, 0xEAB47E, 0xF7E6CD, 0xF7E6CD, 0xF7E6CD, 0xF7E6CD, 0xE7BE7A, Skip, 0x000000}, {Skip, Skip, Skip, Skip, Skip, Skip}},
    {osOffice2013LightGray, {0xF6F6F6, 0xF6F6F6, 0xB0ABA7, 0xC9C8C7, 0xC9C8C7, 0xFFFFFF, 0xFFFFFF, 0xE7E4E2}, {0xFCF0E4, clNone, 0xEAB47E, 0xFCF0E4, clNone, 0xEAB47E, 0xFCF0E4, clNone, 0xEAB47E, 0xFCF0E4, clNone, 0xEAB47E}, {0xFCF0E4, 0xFCF0E4, clNone, clNone, 0xEAB47E, 0xFCF0E4, 0xFCF0E4, 0xFCF0E4, 0xFCF0E4, 0xEAB47E, 0xEAB47E}, {0xF6F6F6, 0xF6F6F6, int(gdVertical), 0xFCF0E4, 0xFCF0E4, clNone, clNone, 0xEAB47E, 0xF7E6CD, 0xF7E6CD, 0xF7E6CD, 0xF7E6CD, 0xE7BE7A, Skip, 0x000000}, {Skip, Skip, Skip, Skip, Skip, Skip}},
    {osOffice2013Gray, {0xE5E5E5, 0xE5E5E5, 0xB0ABA7, 0xC9C8C7, 0xC9C8C7, 0xF6F6F6, 0xF6F6F6, 0xA0A0A0}, {0xFCF0E4, clNone, 0xEAB47E, 0xFCF0E4, clNone, 0xEAB47E, 0xFCF0E4, clNone, 0xEAB47E, 0xFCF0E4, clNone, 0xEAB47E}, {0xFCF0E4, 0xFCF0E4, clNone, clNone, 0xEAB47E, 0xFCF0E4, 0xFCF0E4, 0xFCF0E4, 0xFCF0E4, 0xEAB47E, 0xEAB47E}, {0xE5E5E5, 0xE5E5E5, int(gdVertical), 0xFCF0E4, 0xFCF0E4, clNone, clNone, 0xEAB47E, 0xF7E6CD, 0xF7E6CD, 0xF7E6CD, 0xF7E6CD, 0xE7BE7A, Skip, 0x000000}, {Skip, Skip, Skip, Skip, Skip, Skip}},
    {osWindows10, {0xF7F6F5, clNone, 0x979797, 0xE0E0E0, 0xFFFFFF, 0xEEEEEE, clNone, 0xC5C5C5}, {0xF7EFE8, clNone, 0xF9CEA4, 0xF7EFE8, clNone, 0xF9CEA4, 0xF7EFE8, clNone, 0xF9CEA4, 0xF7EFE8, clNone, 0xF9CEA4}, {0xF7EFE8, 0xF7EFE8, clNone, clNone, 0xF9CEA4, 0xF7EFE8, 0xF7EFE8, 0xF7EFE8, 0xF7EFE8, 0xF9CEA4, 0xF9CEA4}, {0xFFFFFF, 0xEEDBD4, int(gdVertical), 0xF7EFE8, 0xF7EFE8, 0xF7EFE8, 0xF7EFE8, 0xF9CEA4, 0xF7EFE8, 0xF7EFE8, 0xF7EFE8, 0xF7EFE8, 0xF9CEA4, clWindowText, 0x000000}, {Skip, Skip, Skip, clWindowText, Skip, Skip}},
    {osOffice2016White, {0xFFFFFF, 0xFFFFFF, 0xD4D4D4, 0xD4D4D4, 0xD4D4D4, 0xFFFFFF, 0xFFFFFF, 0xD4D4D4}, {0xF2D5C2, clNone, 0xF2D5C2, 0xF2E1D5, clNone, 0xF2E1D5, 0xF2D5C2, clNone, 0xF2D5C2, 0xF2D5C2, clNone, 0xF2D5C2}, {0xE3BDA3, 0xE3BDA3, clNone, clNone, 0xE3BDA3, 0xE3BDA3, 0xE3BDA3, 0xF2E1D5, 0xF2E1D5, 0xE3BDA3, 0xF2E1D5}, {0xFFFFFF, 0xFFFFFF, int(gdVertical), 0xE3BDA3, 0xE3BDA3, clNone, clNone, 0xE3BDA3, 0xF2E1D5, 0xF2E1D5, clNone, clNone, 0xF2E1D5, 0x505050, 0x505050}, {Skip, Skip, Skip, Skip, Skip, Skip}},
    {osOffice2016Gray, {0xB2B2B2, 0xB2B2B2, 0x444444, 0x444444, 0x444444, 0xB2B2B2, 0xB2B2B2, 0x444444}, {0xF2D5C2, clNone, 0xF2D5C2, 0xF2E1D5, clNone, 0xF2E1D5, 0xF2D5C2, 0xF2D5C2, 0xF2D5C2, 0xF2D5C2, clNone, 0xF2D5C2}, {0xE3BDA3, 0xE3BDA3, clNone, clNone, 0xE3BDA3, 0xE3BDA3, 0xE3BDA3, 0xF2E1D5, 0xF2E1D5, 0xE3BDA3, 0xF2E1D5}, {0x444444, 0x444444, int(gdVertical), 0xE3BDA3, 0xE3BDA3, clNone, clNone, 0xE3BDA3, 0xF2E1D5, 0xF2E1D5, clNone, clNone, 0xF2E1D5, 0x424242, 0xF0F0F0}, {Skip, 0, Skip, Skip, Skip, Skip}},
    {osOffice2016Black, {0x363636, 0x363636, 0x444444, 0x444444, 0x444444, 0x363636, 0x363636, 0x444444}, {0x6A6A6A, clNone, 0x6A6A6A, 0x6A6A6A, clNone, 0x6A6A6A, 0x6A6A6A, clNone, 0x6A6A6A, 0x6A6A6A, clNone, 0x6A6A6A}, {0xFFFFFF, 0xFFFFFF, clNone, clNone, 0x444444, 0x444444, 0x444444, 0x6A6A6A, 0x6A6A6A, 0x444444, 0x6A6A6A}, {0x363636, 0x363636, int(gdVertical), 0x444444, 0x444444, clNone, clNone, 0x444444, 0x6A6A6A, clNone, 0x6A6A6A, clNone, 0x6A6A6A, 0xA6A6A6, 0xA6A6A6}, {0xC6C6C6, 0, 0xFFFFFF, 0x000000, 0, 0}},
    {osOffice2019White, {0xFFFFFF, 0xFFFFFF, 0xA3A3A3, 0xA3A3A3, 0xA3A3A3, 0xFFFFFF, 0xFFFFFF, 0xA3A3A3}, {0xFFFFFF, clNone, 0xFFFFFF, 0xFFFFFF, clNone, 0xFFFFFF, 0xF2E1D5, clNone, 0xF2E1D5, 0xF2E1D5, clNone, 0xF2E1D5}, {0xF2D5C2, 0xF2D5C2, clNone, clNone, 0xF2D5C2, 0xB0784A, 0xB0784A, 0xFAECE3, 0xFAECE3, 0xB0784A, 0xE3BDA3}, {0xFFFFFF, 0xFFFFFF, int(gdVertical), 0xB0784A, 0xB0784A, clNone, clNone, 0xB0784A, 0xF2E1D5, 0xF2E1D5, clNone, clNone, 0xF2E1D5, 0x444648, 0x444648}, {Skip, Skip, Skip, clWindowText, Skip, Skip}},
    {osOffice2019Gray, {0xB8BBBE, 0xB8BBBE, 0x808080, 0x808080, 0x808080, 0xB8BBBE, 0xB8BBBE, 0x808080}, {0xB8BBBE, 0xB8BBBE, 0xB8BBBE, 0xB8BBBE, 0xB8BBBE, 0xB8BBBE, 0x969696, 0x969696, 0x969696, 0x969696, 0x969696, 0x969696}, {0x969696, 0x969696, clNone, clNone, 0x969696, 0x86888A, 0x86888A, 0x939597, 0x939597, 0x86888A, 0x939597}, {0xB8BBBE, 0xB8BBBE, int(gdVertical), 0x969696, 0x969696, clNone, clNone, 0x969696, 0x939597, 0x939597, clNone, clNone, 0x939597, 0x232425, 0x232425}, {Skip, 0, Skip, Skip, Skip, Skip}},
    {osOffice2019Black, {0x3B3B3B, 0x3B3B3B, 0xADB0B3, 0x686868, 0x686868, 0x3B3B3B, 0x3B3B3B, 0x686868}, {0x5C5E60, 0x5C5E60, 0x5C5E60, 0x5C5E60, 0x5C5E60, 0x5C5E60, 0x828282, 0x828282, 0x828282, 0x828282, 0x828282, 0x828282}, {0x505050, 0x505050, clNone, clNone, 0x505050, 0x828282, 0x828282, 0x686868, 0x686868, 0x828282, 0xB5B5B5}, {0x3B3B3B, 0x3B3B3B, int(gdVertical), 0x505050, 0x505050, clNone, clNone, 0x505050, 0x686868, clNone, 0x686868, clNone, 0xB5B5B5, 0xFFFFFF, 0xFFFFFF}, {0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF, 0, 0}},
};

// Calls the setter at once, and at most once, before returning. That is why the callers can pass
// lambdas that capture local variables and loop counters by reference.
template <class F>
void Write(TColor value, F set)
{
    // Skip is the only value filtered out, so 0 and clNone both get through. A skipped property
    // keeps whatever it held before, which may come from the preset applied earlier. For example,
    // osOfficeXP has Skip as its gradient direction, so choosing it leaves the root item's
    // direction as it was.
    if (value != Skip)
        set(value);
}

// Copies one row into the styler and its sub-objects, property by property through the setters. It
// neither reads nor changes FStyle and resets nothing first; SetStyle does both before calling it.
// Elements are not taken strictly in array order, so check the index rather than the position of a
// line when changing a row.
void Apply(TVodMenuOfficeStyler* s, const TMenuPreset& p)
{
    Write(p.frame[0], [&](TColor v) { s->Background()->SetColor(v); });
    Write(p.frame[1], [&](TColor v) { s->Background()->SetColorTo(v); });
    Write(p.frame[2], [&](TColor v) { s->SetMenuBorderColor(v); });

    // The same pointer is used again near the end for the font flags, so the root item's values
    // come from both p.root and p.fonts.
    TRootItem* root = s->RootItem();
    Write(p.root[0], [&](TColor v) { root->SetColor(v); });
    Write(p.root[1], [&](TColor v) { root->SetColorTo(v); });
    // Elements 3 to 6 go to selected colour slots 0 to 3. For osOffice2007Luna, i = 2 reads
    // root[5] and writes 0x0E72F1 to slot 2. Each slot is tested on its own, so a row can set some
    // and skip others: osWhidbey writes slots 0 and 1 and skips 2 and 3.
    for (int i = 0; i < 4; ++i)
        Write(p.root[3 + i], [&](TColor v) { root->SetSelectedColorProp(i, v); });
    Write(p.root[7], [&](TColor v) { root->SetSelectedBorderColor(v); });
    // Elements 8 to 11 go to hover colour slots 0 to 3; element 7 in between is the selected
    // border. In osOffice2016Black the four are 0x6A6A6A, clNone, 0x6A6A6A, clNone, and all four
    // are written, since clNone is not Skip.
    for (int i = 0; i < 4; ++i)
        Write(p.root[8 + i], [&](TColor v) { root->SetHoverColorProp(i, v); });
    Write(p.root[12], [&](TColor v) { root->SetHoverBorderColor(v); });
    // The osTerminal, Office 2010 and Office 2013 rows hold Skip here, so the hover text colour
    // set earlier stays in force under them.
    Write(p.root[13], [&](TColor v) { root->SetHoverTextColor(v); });
    // The direction is stored in the colour array as an int and cast back to the enum here. The
    // Skip test matters more than for a colour: without it, osOfficeXP and osWhidbey would cast
    // 0x7FFFFFFF to a direction.
    Write(p.root[2], [&](TColor v) { root->SetGradientDirection(TGradientDirection(v)); });
    // Most rows hold 0x000000 here. It is written as a colour like any other, so zero cannot be
    // used to mean "not set".
    Write(p.root[14], [&](TColor v) { root->Font()->SetColor(v); });

    TSelectedItem* selected = s->SelectedItem();
    // The first five elements of p.selected belong to the selected item; the remaining six belong
    // to the button appearance and are written further down.
    Write(p.selected[0], [&](TColor v) { selected->SetColor(v); });
    Write(p.selected[1], [&](TColor v) { selected->SetColorTo(v); });
    Write(p.selected[2], [&](TColor v) { selected->SetColorMirror(v); });
    Write(p.selected[3], [&](TColor v) { selected->SetColorMirrorTo(v); });
    Write(p.selected[4], [&](TColor v) { selected->SetBorderColor(v); });
    // The checks array is split in two halves of six with the same layout: fill, fill-to and
    // border for the check, then the same for the radio. The selected item takes 6 to 11.
    // osWhidbey skips 8 and 11, so it changes both fills here but neither border.
    Write(p.checks[6], [&](TColor v) { selected->SetCheckColor(v); });
    Write(p.checks[7], [&](TColor v) { selected->SetCheckColorTo(v); });
    Write(p.checks[8], [&](TColor v) { selected->SetCheckBorder(v); });
    Write(p.checks[9], [&](TColor v) { selected->SetRadioColor(v); });
    Write(p.checks[10], [&](TColor v) { selected->SetRadioColorTo(v); });
    Write(p.checks[11], [&](TColor v) { selected->SetRadioBorder(v); });

    TIconBar* iconBar = s->IconBar();
    // The icon bar's own colours sit in the frame array after the separator pair. For
    // osOffice2003Blue they are 0xFFEFE3 and 0xE4AD87.
    Write(p.frame[5], [&](TColor v) { iconBar->SetColor(v); });
    Write(p.frame[6], [&](TColor v) { iconBar->SetColorTo(v); });
    // First half of the checks array, for marks drawn in the icon bar rather than on the selected
    // item. The halves can differ: osWindows7 uses 0xF4EFE6 as the check fill here but 0xFCEBDC
    // for the selected item.
    Write(p.checks[0], [&](TColor v) { iconBar->SetCheckColor(v); });
    Write(p.checks[1], [&](TColor v) { iconBar->SetCheckColorTo(v); });
    Write(p.checks[2], [&](TColor v) { iconBar->SetCheckBorder(v); });
    Write(p.checks[3], [&](TColor v) { iconBar->SetRadioColor(v); });
    Write(p.checks[4], [&](TColor v) { iconBar->SetRadioColorTo(v); });
    Write(p.checks[5], [&](TColor v) { iconBar->SetRadioBorder(v); });
    // This is the icon bar's separator colour, distinct from the menu separator written next from
    // frame[3] and frame[4]. The three Office 2003 rows, osOfficeXP and osWhidbey skip it.
    Write(p.frame[7], [&](TColor v) { iconBar->SetSeparatorColor(v); });

    Write(p.frame[3], [&](TColor v) { s->Separator()->SetColor(v); });
    Write(p.frame[4], [&](TColor v) { s->Separator()->SetColorTo(v); });

    TButtonAppearance* button = s->ButtonAppearance();
    // The button values are elements 5 to 10 of p.selected. osWhidbey holds Skip in all six, so
    // that preset leaves the button appearance exactly as it found it.
    Write(p.selected[5], [&](TColor v) { button->SetDownColor(v); });
    Write(p.selected[6], [&](TColor v) { button->SetDownColorTo(v); });
    Write(p.selected[7], [&](TColor v) { button->SetHoverColor(v); });
    Write(p.selected[8], [&](TColor v) { button->SetHoverColorTo(v); });
    // Both borders follow both pairs of fills, down first and hover second, so they are not next
    // to the colours they go with. osOffice2010Blue gives 0x308AC2 for down and 0x58CAF1 for
    // hover.
    Write(p.selected[9], [&](TColor v) { button->SetDownBorderColor(v); });
    Write(p.selected[10], [&](TColor v) { button->SetHoverBorderColor(v); });

    // Replaces the clWindowText that SetStyle has just put on the styler's font. Only
    // osOffice2016Black (0xC6C6C6) and osOffice2019Black (0xFFFFFF) do so; the other rows keep the
    // default.
    Write(p.fonts[0], [&](TColor v) { s->Font()->SetColor(v); });
    // Elements 1, 4 and 5 of p.fonts are flags held in a colour slot: 0 means false, Skip means
    // leave alone, and another value means true. osOffice2016Gray has 0 here, which turns the
    // system font off for the root item only.
    Write(p.fonts[1], [&](TColor v) { root->SetUseSystemFont(v != 0); });
    Write(p.fonts[2], [&](TColor v) { root->SetSelectedTextColor(v); });
    // Here 0 is a colour again, not a flag. In osOffice2016Black, fonts[3] = 0x000000 sets the
    // selected item's text colour, while the 0 in fonts[4] just after it sets a flag to false.
    Write(p.fonts[3], [&](TColor v) { selected->Font()->SetColor(v); });
    Write(p.fonts[4], [&](TColor v) { selected->SetUseSystemFont(v != 0); });
    // Can undo the SetUseSystemFont(true) made by SetStyle, so Apply has to run after that call.
    // Only the two Black rows of 2016 and 2019 hold 0 here.
    Write(p.fonts[5], [&](TColor v) { s->SetUseSystemFont(v != 0); });
}

} // namespace

int DetectXPThemeStyle() { return 0; }

// Applies no preset, so the colours stay at their initial values until SetStyle is reached, either
// directly or through Loaded, SetAutoThemeAdapt or SetComponentStyle.
TVodMenuOfficeStyler::TVodMenuOfficeStyler(TComponent* owner) : TCustomVodMenuStyler(owner) {}

// Runs once the component's stored properties have been read, so FAutoThemeAdapt has its final
// value by now. If it is set, the theme's preset replaces the stored colours; if not, ThemeChanged
// returns at once and they are kept.
void TVodMenuOfficeStyler::Loaded()
{
    TCustomVodMenuStyler::Loaded();
    ThemeChanged();
}

void TVodMenuOfficeStyler::SetAutoThemeAdapt(bool value)
{
    if (value == FAutoThemeAdapt)
        return;
    // The flag must be stored before the call, because ThemeChanged tests it. Switching it on
    // applies a preset immediately; switching it off makes ThemeChanged return early, so the
    // current colours and style remain rather than going back to earlier ones.
    FAutoThemeAdapt = value;
    ThemeChanged();
}

void TVodMenuOfficeStyler::ThemeChanged()
{
    // Without this test, a theme change would overwrite a style the user of the component had
    // picked by hand.
    if (!FAutoThemeAdapt)
        return;
    // Codes 1 to 3 choose an Office 2003 palette, and note that 2 is Olive and 3 is Silver. Every
    // other code, 0 included, falls to osOfficeXP. The choice goes through SetStyle, so it also
    // replaces FStyle.
    switch (DetectXPThemeStyle()) {
    case 1: SetStyle(osOffice2003Blue); break;
    case 2: SetStyle(osOffice2003Olive); break;
    case 3: SetStyle(osOffice2003Silver); break;
    default: SetStyle(osOfficeXP); break;
    }
}

// Both ThemeChanged and SetComponentStyle end here. There is no early return for an unchanged
// value, so setting the same style again reapplies its row and overwrites colours edited since. A
// value without a row still changes FStyle, the font colour and the system font flag, but no
// preset is applied.
void TVodMenuOfficeStyler::SetStyle(TOfficeStyle value)
{
    FStyle = value;
    // Most rows skip the styler's font colour and system font flag, so both are put back to
    // defaults before the row is applied. Without this, going from osOffice2016Black to
    // osOffice2007Luna would keep the 0xC6C6C6 text and leave the system font off.
    Font()->SetColor(clWindowText);
    SetUseSystemFont(true);
    // osWindows8 takes its colours from the osWindows10 row, so an edit to that row changes both
    // styles. Only the lookup key is swapped: FStyle was stored above and still holds osWindows8.
    const TOfficeStyle preset = value == osWindows8 ? osWindows10 : value;
    for (const TMenuPreset& p : Presets) {
        if (p.style == preset) {
            Apply(this, p);
            break;
        }
    }
}

// Translates the style shared between components into this styler's own enum and hands it to
// SetStyle. A style that is not in the map changes nothing, FStyle included, unlike an unknown
// value passed to SetStyle itself.
void TVodMenuOfficeStyler::SetComponentStyle(TVodStyle style)
{
    // Several sources may share a target: tsOffice2003Classic and tsWindowsXP both give
    // osOfficeXP, so the original TVodStyle cannot be recovered from FStyle. Each target listed
    // has a row in Presets; keep that true when adding a pair, or SetStyle will find nothing to
    // apply.
    static const std::pair<TVodStyle, TOfficeStyle> map[] = {
        {tsOffice2003Blue, osOffice2003Blue}, {tsOffice2003Silver, osOffice2003Silver},
        {tsOffice2003Olive, osOffice2003Olive}, {tsOffice2003Classic, osOfficeXP},
        {tsOffice2007Luna, osOffice2007Luna}, {tsOffice2007Obsidian, osOffice2007Obsidian},
        {tsWindowsXP, osOfficeXP}, {tsWhidbey, osWhidbey}, {tsOffice2007Silver, osOffice2007Silver},
        {tsWindowsVista, osVista}, {tsWindows7, osWindows7}, {tsTerminal, osTerminal},
        {tsOffice2010Blue, osOffice2010Blue}, {tsOffice2010Silver, osOffice2010Silver},
        {tsOffice2010Black, osOffice2010Black}, {tsWindows8, osWindows8},
        {tsOffice2013White, osOffice2013White}, {tsOffice2013LightGray, osOffice2013LightGray},
        {tsOffice2013Gray, osOffice2013Gray}, {tsWindows10, osWindows10},
        {tsOffice2016White, osOffice2016White}, {tsOffice2016Gray, osOffice2016Gray},
        {tsOffice2016Black, osOffice2016Black}, {tsOffice2019White, osOffice2019White},
        {tsOffice2019Gray, osOffice2019Gray}, {tsOffice2019Black, osOffice2019Black},
    };
    // A linear search that stops at the first match, so a second entry for the same source style
    // would have no effect.
    for (const auto& [from, to] : map) {
        if (from == style) {
            SetStyle(to);
            return;
        }
    }
}
