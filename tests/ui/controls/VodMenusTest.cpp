// Styled menus: painters, item texts, stylers and popup placement.
#include "platform/gdi/Graphics.h"
#include "platform/gui/Menus.h"
#include "ui/controls/VodMenuUtil.h"
#include "ui/controls/VodMenus.h"

#include <gtest/gtest.h>

namespace {

// A white bitmap canvas of the given size.
struct Surface {
    TBitmap bitmap;
    // The white ground lets a test tell pixels a painter left alone from painted ones.
    Surface(int w, int h)
    {
        bitmap.SetSize(w, h);
        bitmap.Canvas()->Brush()->SetColor(0xFFFFFF);
        bitmap.Canvas()->FillRect(TRect{0, 0, w, h});
    }
    TCanvas* Canvas() { return bitmap.Canvas(); }
    TColor At(int x, int y) { return bitmap.Canvas()->Pixels(x, y); }
};

// A TColor holds red in its lowest byte and blue in the third, so 0x0000FF is pure red and
// 0xFF0000 pure blue.
int Red(TColor c) { return int(c & 0xFF); }
int Blue(TColor c) { return int((c >> 16) & 0xFF); }

TEST(VodMenuUtilTest, VerticalGradientStepsPerRowWithTruncation)
{
    Surface s(3, 6);
    // Color $000000 at the top to ColorTo $0000FF (red 255).
    DrawMenuGradient(s.Canvas(), TRect{0, 1, 3, 5}, gdVertical, 0x0000FF, 0x000000);
    // Four rows give 255 * row / 4, cut to whole numbers: 0, 63, 127, 191. The end colour itself
    // is not reached. Note that the painter takes the end colour before the start colour.
    const int expected[] = {0, 63, 127, 191};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(Red(s.At(1, 1 + row)), expected[row]) << row;
    // Rows 0 and 5 lie just outside the rect, whose bottom is exclusive.
    EXPECT_EQ(s.At(1, 0), TColor(0xFFFFFF));
    EXPECT_EQ(s.At(1, 5), TColor(0xFFFFFF));
}

TEST(VodMenuUtilTest, HorizontalGradientAndSolidAndEmpty)
{
    // Row 0 takes the gradient and row 1 the solid fill, so neither check disturbs the other.
    Surface s(4, 2);
    DrawMenuGradient(s.Canvas(), TRect{0, 0, 4, 1}, gdHorizontal, 0xFF0000, 0x000000);
    const int expected[] = {0, 63, 127, 191};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(Blue(s.At(x, 0)), expected[x]) << x;
    // ColorTo clNone: one solid colour.
    DrawMenuGradient(s.Canvas(), TRect{0, 1, 4, 2}, gdHorizontal, clNone, 0x123456);
    EXPECT_EQ(s.At(0, 1), TColor(0x123456));
    EXPECT_EQ(s.At(3, 1), TColor(0x123456));
    // Zero height paints nothing.
    DrawMenuGradient(s.Canvas(), TRect{0, 1, 4, 1}, gdVertical, 0xFF, 0x0);
    // The row must still hold the solid colour painted just before, so this check depends on the
    // order of the calls.
    EXPECT_EQ(s.At(0, 1), TColor(0x123456));
}

TEST(VodMenuUtilTest, ClippedGradientStartsAtFullGradientsColourThere)
{
    // One surface gets the whole gradient as reference, the other only its lower half.
    Surface whole(1, 8), part(1, 8);
    const TRect full{0, 0, 1, 8};
    DrawMenuGradient(whole.Canvas(), full, gdVertical, 0x0000FF, 0x000000);
    DrawClippedMenuGradient(part.Canvas(), full, gdVertical, 0x0000FF, 0x000000, TRect{0, 4, 1, 8});
    EXPECT_EQ(part.At(0, 3), TColor(0xFFFFFF));
    // Lower half starts at the colour Full has at its middle (255 * 4 div 8 = 127).
    EXPECT_EQ(Red(part.At(0, 4)), 127);
    // One level of difference is let through, since a gradient restarted from an already truncated
    // colour can round differently.
    for (int y = 4; y < 8; ++y)
        EXPECT_NEAR(Red(part.At(0, y)), Red(whole.At(0, y)), 1) << y;
    // Empty intersection paints nothing.
    DrawClippedMenuGradient(part.Canvas(), full, gdVertical, 0x0000FF, 0x000000, TRect{5, 0, 9, 8});
    // The clip's columns 5 to 8 miss the one-column gradient. Row 0 was outside the earlier clip
    // too, so it is still white.
    EXPECT_EQ(part.At(0, 0), TColor(0xFFFFFF));
}

TEST(VodMenuUtilTest, SeparatorWithMarginPaintsInnerPixels)
{
    Surface s(100, 1);
    DrawSeparatorBar(s.Canvas(), TRect{0, 0, 100, 1}, 2, 0, gtBoth, gdHorizontal, clNone, 0x000080);
    // Each match adds 1. A margin of 2 at both ends of 100 pixels leaves columns 2 to 97, which is
    // 96.
    int painted = 0;
    for (int x = 0; x < 100; ++x)
        painted += s.At(x, 0) == TColor(0x000080);
    EXPECT_EQ(painted, 96);
    EXPECT_EQ(s.At(1, 0), TColor(0xFFFFFF));
    EXPECT_EQ(s.At(2, 0), TColor(0x000080));
}

TEST(VodMenuUtilTest, FramesAndMirrorFill)
{
    Surface s(10, 10);
    // The first colour pair after the direction fills the lower half and the last pair the upper
    // one. Both end colours are clNone, so each half is solid and can be compared exactly.
    DrawMirrorGradientFrame(s.Canvas(), TRect{0, 0, 10, 10}, true, 0x00FF00, gdVertical, clNone, 0x0000FF, clNone,
                            0xFF0000);
    EXPECT_EQ(s.At(0, 0), TColor(0x00FF00)); // frame
    EXPECT_EQ(s.At(5, 2), TColor(0xFF0000)); // top half
    EXPECT_EQ(s.At(5, 7), TColor(0x0000FF)); // mirror half
    Surface t(4, 4);
    // With no frame colour and no fill colours, the inside must keep the white ground.
    DrawGradientFrame(t.Canvas(), TRect{0, 0, 4, 4}, true, clNone, gdVertical, clNone, clNone);
    EXPECT_EQ(t.At(1, 1), TColor(0xFFFFFF));
}

TEST(VodMenuUtilTest, CenterRectOnMiddleAndInvalidIndex)
{
    // The spare room is halved on each axis: (100 - 20) / 2 = 40 and (50 - 10) / 2 = 20.
    const TRect r = CenterRectOnMiddle(TRect{0, 0, 100, 50}, 20, 10);
    EXPECT_EQ(r.Left, 40);
    EXPECT_EQ(r.Top, 20);
    EXPECT_EQ(r.Right, 60);
    EXPECT_EQ(r.Bottom, 30);
    // The exception is caught by hand because its message is checked as well as its type; a normal
    // return ends in FAIL.
    try {
        RaiseInvalidPropertyIndex(7);
        FAIL();
    } catch (const EInvalidPropertyIndex& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid property index 7."));
    }
}

TEST(VodMenuTextTest, ShortCutTexts)
{
    const TShortCut ctrlShiftF5 = ShortCut(0x74, scCtrl | scShift);
    EXPECT_EQ(ShortCutText(ctrlShiftF5, true), QStringLiteral("Ctrl+Shift+F5"));
    // The text has its own fixed order of modifiers, Alt before Ctrl before Shift, whatever order
    // the flags are combined in.
    EXPECT_EQ(ShortCutText(ShortCut(0x2E, scAlt | scCtrl), true), QStringLiteral("Alt+Ctrl+Delete"));
    EXPECT_EQ(ShortCutText(ShortCut(0x87, 0), true), QStringLiteral("F24"));
    EXPECT_EQ(ShortCutText(ShortCut(0x21, 0), true), QStringLiteral("Page up"));
    EXPECT_EQ(ShortCutText(ShortCut('S', scCtrl), false), QStringLiteral("Ctrl+S"));
    // The Windows key is an extra bit, 0x200, set on the finished shortcut; the cast brings the
    // result of the bitwise or back to the shortcut type.
    EXPECT_EQ(ShortCutText(TShortCut(ShortCut('E', 0) | 0x200), false), QStringLiteral("Win+E"));
    EXPECT_EQ(ShortCutText(0, false), QString());
    EXPECT_EQ(DisabledMenuTextColor(), clBtnShadow);
}

} // namespace

#include "ui/controls/VodMenuStylers.h"

namespace {

// A styled menu stand-in that counts the refreshes it is asked for.
class CountingMenu : public TPopupMenu, public IVodMenu {
public:
    CountingMenu() : TPopupMenu(nullptr) {}
    // The tests only count what a styler asks of its menu, so this menu has no styler to offer.
    TCustomVodMenuStyler* GetCurrentMenuStyler() const override { return nullptr; }
    void RebuildItems() override { ++rebuilds; }
    quint8 MenuOpacity() const override { return 255; }
    void SetMenuOpacity(quint8) override {}
    int rebuilds = 0;
};

TEST(VodMenuStylerTest, IconBarSizeKeepsAtLeast16)
{
    TVodMenuStyler styler(nullptr);
    EXPECT_EQ(styler.IconBar()->Size(), 24);
    // Too small a size is raised to 16 rather than refused, so the setter still changes the value
    // from 24.
    styler.IconBar()->SetSize(10);
    EXPECT_EQ(styler.IconBar()->Size(), 16);
    styler.IconBar()->SetSize(36);
    EXPECT_EQ(styler.IconBar()->Size(), 36);
}

TEST(VodMenuStylerTest, ChangesRefreshTheAttachedMenuAsListed)
{
    // Declared before the styler, the menu is destroyed after it, so the styler's pointer does not
    // dangle.
    CountingMenu menu;
    TVodMenuStyler styler(nullptr);
    styler.SetMenu(&menu);
    const int base = menu.rebuilds; // attaching refreshes without rebuild
    EXPECT_EQ(base, 0);
    styler.IconBar()->SetColor(0x123456); // plain colour: nothing
    styler.IconBar()->SetCheckColor(0x654321); // colours only: no rebuild
    EXPECT_EQ(menu.rebuilds, 0);
    // The counter is cumulative: this change takes it to 1 and the new icon bar size to 2.
    styler.RootItem()->SetHoverColor(0x111111); // with rebuild
    EXPECT_EQ(menu.rebuilds, 1);
    styler.IconBar()->SetSize(30);
    EXPECT_EQ(menu.rebuilds, 2);
    // A detached styler refreshes nothing.
    styler.SetMenu(nullptr);
    // The same kind of change counted while the menu was attached, so an unchanged 2 shows that
    // detaching worked.
    styler.IconBar()->SetSize(40);
    EXPECT_EQ(menu.rebuilds, 2);
}

TEST(VodMenuStylerTest, IndexedColoursRejectBadIndexes)
{
    TVodMenuStyler styler(nullptr);
    EXPECT_EQ(styler.RootItem()->SelectedColorProp(1), TColor(0xCDB8B9));
    // Index 3 is accepted and 4 throws below, which pins the upper bound of the hover colours.
    EXPECT_EQ(styler.RootItem()->HoverColorProp(3), clNone);
    EXPECT_THROW(styler.RootItem()->SetHoverColorProp(4, 0), EInvalidPropertyIndex);
    EXPECT_THROW(styler.IconBar()->ColorProp(2), EInvalidPropertyIndex);
    EXPECT_THROW(styler.SelectedItem()->SetCheckColorProp(-1, 0), EInvalidPropertyIndex);
}

TEST(VodMenuStylerTest, AssignCopiesPartsButNotBorderColour)
{
    TVodMenuStyler source(nullptr), target(nullptr);
    // The source values differ from the defaults, so the target shows for each one whether it was
    // copied or kept.
    source.SetMenuBorderColor(0x010203);
    source.SetAntiAlias(aaAntiAlias);
    source.IconBar()->SetSize(40);
    source.IconBar()->SetColor(0x0A0B0C); // the icon bar copies no base colours
    source.Separator()->SetMargin(5);
    source.Separator()->SetColor(0x222222);
    source.SelectedItem()->SetBorderColor(0x333333);
    source.Font()->SetHeight(-20);
    target.Assign(&source);
    EXPECT_EQ(target.MenuBorderColor(), TColor(0x7C7C94));
    EXPECT_EQ(target.AntiAlias(), aaNone);
    EXPECT_EQ(target.IconBar()->Size(), 40);
    EXPECT_EQ(target.IconBar()->Color(), TColor(0xFFF9F9));
    EXPECT_EQ(target.Separator()->Margin(), 5);
    // Unlike the icon bar, the separator does hand over its base colour.
    EXPECT_EQ(target.Separator()->Color(), TColor(0x222222));
    EXPECT_EQ(target.SelectedItem()->BorderColor(), TColor(0x333333));
    EXPECT_EQ(target.Font()->Height(), -20);
}

TEST(VodMenuStylerTest, GlyphSetsFollowTheDpiClass)
{
    TMenuGlyphs glyphs;
    struct Case { float dpi; TResType type; int check; int arrowW; int arrowH; };
    // The scale 1.25 still belongs to the smallest class. Sizes grow with the class, and fractions
    // are cut: an arrow 7 high becomes 10 at one and a half times, not 10.5.
    const Case cases[] = {{1.25f, rtx1, 16, 4, 7}, {1.5f, rtx15, 24, 6, 10}, {2.0f, rtx2, 32, 8, 14}};
    for (const Case& c : cases) {
        glyphs.UpdateResources(c.dpi);
        EXPECT_EQ(glyphs.ResType(), c.type);
        EXPECT_EQ(glyphs.Check()->Width(), c.check);
        EXPECT_EQ(glyphs.Radio()->Height(), c.check);
        EXPECT_EQ(glyphs.SubMenu()->Width(), c.arrowW);
        EXPECT_EQ(glyphs.SubMenu()->Height(), c.arrowH);
    }
    // The same class again keeps a user's glyph.
    TBitmap user;
    user.SetSize(5, 5);
    glyphs.SetSubMenu(&user);
    // 2.5 falls in the same class as the last case, 2.0, so nothing is reloaded and the width
    // stays 5 instead of returning to 8.
    glyphs.UpdateResources(2.5f);
    EXPECT_EQ(glyphs.SubMenu()->Width(), 5);
}

TEST(VodMenuStylerTest, BackgroundPicturePosition)
{
    TBackground background;
    int x = -1, y = -1;
    background.CalcPicturePosition(TRect{3, 4, 103, 54}, x, y);
    EXPECT_EQ(x, 3); // no picture: the top-left
    EXPECT_EQ(y, 4);
    background.Image()->Bitmap()->SetSize(20, 10);
    background.SetOffsetX(1);
    background.SetOffsetY(2);
    // The default position centres the picture and then adds the offsets: (100 - 20) / 2 + 1 = 41
    // and (50 - 10) / 2 + 2 = 22.
    background.CalcPicturePosition(TRect{0, 0, 100, 50}, x, y);
    EXPECT_EQ(x, 41);
    EXPECT_EQ(y, 22);
    background.SetPosition(bpBottomRight);
    // The offsets also apply from the far corner, 100 - 20 + 1 = 81 and 50 - 10 + 2 = 42, so the
    // picture reaches past the rect.
    background.CalcPicturePosition(TRect{0, 0, 100, 50}, x, y);
    EXPECT_EQ(x, 81);
    EXPECT_EQ(y, 42);
}

TEST(VodMenuStylerTest, ButtonAppearanceNotifiesOnlyRealChanges)
{
    TButtonAppearance appearance;
    int changes = 0;
    appearance.OnChange = [&](TObject*) { ++changes; };
    // This is the colour the appearance starts with, so setting it again must not notify.
    appearance.SetHoverColor(0xD2BDB6);
    EXPECT_EQ(changes, 0);
    appearance.SetDownColor(0x000001);
    appearance.SetGradientDirection(gdHorizontal);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(appearance.DownBorderColor(), TColor(0x6A240A));
}

} // namespace

#include "platform/core/Properties.h"
#include "ui/controls/VodMenusRegistration.h"

namespace {

TEST(VodMenuStylerTest, PublishedPropertiesReachTheParts)
{
    // Registration comes first because the properties below are looked up by name.
    RegisterVodMenusClasses();
    RegisterVodMenusClasses(); // a second run does nothing
    TVodMenuStyler styler(nullptr);
    SetPropValue(&styler, "MenuBorderColor", 0x112233);
    EXPECT_EQ(styler.MenuBorderColor(), TColor(0x112233));
    auto* iconBar = qvariant_cast<TObject*>(GetPropValue(&styler, "IconBar"));
    // The property must yield the styler's own part, not a copy, or the size set through it would
    // not reach the styler.
    ASSERT_EQ(iconBar, styler.IconBar());
    // The value read back is 16, so writing by name keeps the same minimum as the setter.
    SetPropValue(iconBar, "Size", 10);
    EXPECT_EQ(styler.IconBar()->Size(), 16);
    // An enumeration property accepts the name of its value as text.
    SetPropValue(styler.Separator(), "GradientType", "gtLeft");
    EXPECT_EQ(styler.Separator()->GradientType(), gtLeft);
}

} // namespace
