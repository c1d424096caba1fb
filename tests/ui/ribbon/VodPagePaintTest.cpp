// The ribbon page's face in the pager's styles, its branding picture, the tab glow steps it
// runs for the pager, and its own key tip over its tab.
#include "RibbonTestSupport.h"

#include "platform/core/Timer.h"
#include "ui/base/GDIPicture.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodTabSettings.h"
#include "ui/toolbar/VodToolBar.h"
#include "ui/toolbar/VodToolBarAppearance.h"
#include "ui/toolbar/VodToolBarControl.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Checks what a ribbon page draws by grabbing it into an image and comparing single pixels. The
// fixture gives the styler's page face one flat colour and the tests give other appearances their
// own, so one pixel tells which appearance was used. Which page is active and which page is
// grabbed are set apart, so an inactive page can be looked at too. The glow tests set the page's
// fields and call its tick by hand, so they wait for no real timer. The key tip tests compare the
// page's window with the list the pager keeps.
constexpr TColor PageColour = 0x30A050;
constexpr TColor GroupColour = 0xA03050;

// TColor keeps red in its lowest byte and blue in its third, the reverse of QRgb. So 0x30A050
// becomes red 0x50, green 0xA0 and blue 0x30.
QRgb Rgb(TColor colour)
{
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Both ends of both gradients get the same colour, so a sampled pixel does not depend on its row.
// The shadow is switched off, as its line would be a second colour.
void Fill(VodToolBar::TVistaBackground* background, TColor colour)
{
    background->SetColor(colour);
    background->SetColorTo(colour);
    background->SetColorMirror(colour);
    background->SetColorMirrorTo(colour);
    background->SetShadowColor(clNone);
    background->SetHighLightColor(colour);
}

// A shown form with a pager of two pages, the styler's page face one colour.
struct PaintedPager : PagerForm {
    PaintedPager()
        : PagerForm(700)
    {
        // Without an alignment the bounds below stand as given, and the pixel positions in the
        // tests count on them.
        Pager->SetAlign(alNone);
        Pager->SetBounds(0, 0, 600, 149);
        for (const char* caption : {"Home", "Insert"}) {
            auto* page = new TVodPage(Pager);
            page->SetCaption(caption);
            page->SetVodToolBarPager(Pager);
            // Four pixels are left free on each side: 600 - 2 * 4 = 592. The branding test works
            // out its picture's place from this 592 x 92.
            page->SetBounds(4, 52, 592, 92);
            Pages.push_back(page);
        }
        Fill(Pager->CurrentToolBarStyler()->PageAppearance(), PageColour);
        Form->Show();
        // EXPECT and not ASSERT, because gtest's fatal assertions return from the function, which
        // a constructor cannot do.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
    }
    QImage Shown(TVodPage* page) const
    {
        // Shows the page without making it the active one. It must be visible and in front before
        // the repaint, and the grab comes last.
        page->SetVisible(true);
        page->BringToFront();
        page->Repaint();
        return page->grab().toImage();
    }
    std::vector<TVodPage*> Pages;
};

TEST(VodPagePaint, APageThatIsNotActiveIsAnOrdinaryPageAlsoInATabGroup)
{
    PaintedPager f;
    TTabGroupItem* group = f.Pager->TabGroups()->Add();
    // Both ends of the range are inclusive: 0 to 0 covers the first tab alone.
    group->SetTabIndexStart(0);
    group->SetTabIndexEnd(0);
    // With its own appearance in force the group has a colour that differs from the styler's, so a
    // page wrongly taking it would show GroupColour.
    group->SetDefaultAppearance(false);
    Fill(group->GroupAppearance()->PageAppearance(), GroupColour);
    f.Pager->SetActivePage(f.Pages[1]);
    const QImage shown = f.Shown(f.Pages[0]);
    EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2), Rgb(PageColour));
    EXPECT_EQ(shown.pixel(shown.width() / 2, 30), Rgb(PageColour));
}

TEST(VodPagePaint, TheActivePageOfAClassicTabGroupTakesTheGroupsPageColours)
{
    // The group's own appearance, or the styler's group appearance when the group keeps the
    // default one.
    constexpr TColor StylerGroupColour = 0x5030A0;
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own ? "own appearance" : "default appearance");
        PaintedPager f;
        ASSERT_EQ(f.Pager->GroupStyle(), gsClassic);
        TTabGroupItem* group = f.Pager->TabGroups()->Add();
        group->SetTabIndexStart(0);
        group->SetTabIndexEnd(0);
        group->SetDefaultAppearance(!own);
        // Both candidates are filled in both rounds, each with its own colour, so a wrong choice
        // gives a wrong pixel and not a chance match.
        Fill(group->GroupAppearance()->PageAppearance(), GroupColour);
        Fill(f.Pager->CurrentToolBarStyler()->GroupAppearance()->PageAppearance(), StylerGroupColour);
        f.Pager->SetActivePage(f.Pages[0]);
        const TColor expected = own ? GroupColour : StylerGroupColour;
        const QImage shown = f.Shown(f.Pages[0]);
        EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2), Rgb(expected));
        // The active tab flows into the page in the group's colour.
        const TRect tab = f.Pager->GetVisibleTabRect(0);
        ASSERT_GT(tab.Right, tab.Left + 4);
        // The tab's rectangle is in the pager's coordinates and the image starts at the page's
        // left edge. Taking off this shift turns one into the other.
        const int shift = f.Pages[0]->GetPageInset() + f.Pager->PageLeftMargin();
        EXPECT_EQ(shown.pixel(tab.Left - shift + 2, 0), Rgb(expected));
        // The page of the other tab, outside the group, stays ordinary.
        f.Pager->SetActivePage(f.Pages[1]);
        const QImage other = f.Shown(f.Pages[1]);
        EXPECT_EQ(other.pixel(other.width() / 2, other.height() / 2), Rgb(PageColour));
    }
}

TEST(VodPagePaint, NothingIsPaintedWithoutAPager)
{
    PagerForm f(700);
    // The form has a pager, but this page has the form as its parent and is never linked to that
    // pager.
    auto* page = new TVodPage(f.Form);
    page->SetParent(f.Form);
    page->SetBounds(0, 0, 200, 80);
    page->SetColor(0x0000FF);
    f.Form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.Form));
    page->Repaint();
    const QImage shown = page->grab().toImage();
    EXPECT_NE(shown.pixel(100, 40), Rgb(PageColour));
}

TEST(VodPagePaint, ABrandingPictureIsDrawnOnlyRightOfTheLastGroup)
{
    PaintedPager f;
    QImage square(16, 16, QImage::Format_ARGB32);
    square.fill(qRgb(0xE0, 0, 0));
    const QString file = QDir::temp().filePath(QStringLiteral("branding.png"));
    ASSERT_TRUE(square.save(file));
    f.Pager->BrandingPicture()->LoadFromFile(file);
    TVodPage* page = f.Pages[0];
    // y = (92 - 16) / 2 = 38, x = 592 - 16 - 38 = 538.
    QImage shown = f.Shown(page);
    // The picture's first and last pixels, 538 + 15 = 553 and 38 + 15 = 53. Together with the page
    // colour at 537 they fix its exact place.
    EXPECT_EQ(shown.pixel(538, 38), qRgb(0xE0, 0, 0));
    EXPECT_EQ(shown.pixel(553, 53), qRgb(0xE0, 0, 0));
    EXPECT_EQ(shown.pixel(537, 38), Rgb(PageColour));

    // A group ending at 538 leaves no room: the picture is not drawn at all.
    auto* group = new TVodToolBar(f.Form);
    // Neither auto size nor a width limit may change the widths set below, since the test turns on
    // a single pixel.
    group->SetAutoSize(false);
    group->SetParent(page);
    group->Constraints()->SetMinWidth(0);
    group->Constraints()->SetMaxWidth(0);
    group->SetBounds(0, 0, 535, 60);
    // The page moves the group from the 0 asked for to its own margin of 3, and 3 + 535 = 538.
    ASSERT_EQ(group->Left() + group->Width(), 538);
    shown = f.Shown(page);
    EXPECT_EQ(shown.pixel(560, 50), Rgb(PageColour));
    // Now the group ends at 3 + 534 = 537, one pixel short of the picture's left edge, and that is
    // room enough.
    group->SetWidth(534);
    shown = f.Shown(page);
    EXPECT_EQ(shown.pixel(553, 53), qRgb(0xE0, 0, 0));
}

// ---- Tab glow -------------------------------------------------------------------------------

TEST(VodPagePaint, APushGlowRunsToItsEndAndFreesItsTimer)
{
    PaintedPager f;
    TVodPage* page = f.Pages[0];
    page->FGlowState = gsPush;
    // Each tick adds this to the step: 0, 40, 80. The third would make 120, which is past the end,
    // so the page frees the timer and puts the step back to 0.
    page->FTimeInc = 40;
    page->FStepPush = 0;
    page->FTimer = new TTimer(page);
    page->GlowTimerTick();
    page->GlowTimerTick();
    EXPECT_EQ(page->FStepPush, 80);
    EXPECT_NE(page->FTimer, nullptr);
    page->GlowTimerTick();
    EXPECT_EQ(page->FTimer, nullptr);
    EXPECT_EQ(page->FGlowState, gsNone);
    EXPECT_EQ(page->FStepPush, 0);
}

TEST(VodPagePaint, AHoverGlowFadesOutToMinusTwenty)
{
    PaintedPager f;
    TVodPage* page = f.Pages[0];
    page->FGlowState = gsHover;
    // A negative increment fades out. From 30 the first tick gives 10, the second would give -10,
    // and there the glow ends with the step set to -20.
    page->FTimeInc = -20;
    page->FStepHover = 30;
    page->FTimer = new TTimer(page);
    page->GlowTimerTick();
    EXPECT_EQ(page->FStepHover, 10);
    page->GlowTimerTick();
    EXPECT_EQ(page->FTimer, nullptr);
    EXPECT_EQ(page->FGlowState, gsNone);
    EXPECT_EQ(page->FStepHover, -20);
}

// ---- The page's key tip ---------------------------------------------------------------------

TEST(VodPagePaint, ThePagesKeyTipComesFromThePagerAndCenterKeepsItsPlace)
{
    PaintedPager f;
    TVodPage* page = f.Pages[0];
    page->SetShortCutHint("H");
    page->ShowShortCutHint();
    TShortCutHintWindow* window = page->ShortCutHintWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->Caption(), "H");
    EXPECT_EQ(window->Color(), TColor(0xFFFFFF));
    EXPECT_EQ(window->ColorTo(), f.Pager->CurrentToolBarStyler()->GlowButtonAppearance()->Color());
    // The pager lists the window as well as the page, so both have to let go of it when it is
    // freed.
    EXPECT_EQ(f.Pager->ShortCutHintWindows(), (std::vector<TShortCutHintWindow*> {window}));

    // shpBottom: centred on the tab's bottom edge.
    const TRect tab = f.Pager->GetTabRect(page);
    // The tab's rectangle belongs to the pager while the tip is a window of its own, so its place
    // is compared in screen coordinates.
    const TPoint corner = f.Pager->ClientToScreen({tab.Left, tab.Top});
    EXPECT_EQ(window->Left(), corner.X + (tab.Width() - window->Width()) / 2);
    EXPECT_EQ(window->Top(), corner.Y + tab.Height() - window->Height() / 2);

    // A place that no tab position would give, so finding the window still there proves that
    // shpCenter does not move it.
    window->SetBounds(321, 123, window->Width(), window->Height());
    page->SetShortCutHintPos(shpCenter);
    page->ShowShortCutHint();
    EXPECT_EQ(page->ShortCutHintWindow(), window);
    EXPECT_EQ(window->Left(), 321);
    EXPECT_EQ(window->Top(), 123);

    page->HideShortCutHint();
    EXPECT_EQ(page->ShortCutHintWindow(), nullptr);
    // The entry is set to null and not removed, so code that walks this list has to expect null
    // entries.
    EXPECT_EQ(f.Pager->ShortCutHintWindows(), (std::vector<TShortCutHintWindow*> {nullptr}));

    // A disabled or hidden tab shows none.
    page->SetTabEnabled(false);
    page->ShowShortCutHint();
    EXPECT_EQ(page->ShortCutHintWindow(), nullptr);
}

TEST(VodPagePaint, FreeingAPageWhoseKeyTipShowsLeavesNoWindowBehind)
{
    PaintedPager f;
    f.Pages[1]->SetShortCutHint("N");
    f.Pages[1]->ShowShortCutHint();
    ASSERT_NE(f.Pages[1]->ShortCutHintWindow(), nullptr);
    // The page is gone after this and the pointer kept in Pages dangles, so only the pager is
    // asked from here on.
    Free(f.Pages[1]);
    EXPECT_EQ(f.Pager->ShortCutHintWindows(), (std::vector<TShortCutHintWindow*> {nullptr}));
}

} // namespace
