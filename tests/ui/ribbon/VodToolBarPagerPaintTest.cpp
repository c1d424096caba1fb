// The pager's painting, probed on its pixels offscreen.
#include "RibbonTestSupport.h"
#include "platform/core/Timer.h"
#include "support/Artifacts.h"
#include "support/ColourProbes.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodGDIP.h"
#include "ui/base/VodStyleIF.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodTabSettings.h"
#include "ui/toolbar/VodToolBar.h"
#include "ui/toolbar/VodToolBarAppearance.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarStyler.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr TColor White = 0xFFFFFF;

// A shown 600-pixel form with a pager of the given pages (the first active).
struct PaintFixture : PagerForm {
    explicit PaintFixture(std::initializer_list<const char*> Pages = {})
    {
        for (const char* caption : Pages)
            Pager->AddVodPage(QString::fromLatin1(caption));
        if (Pager->VodPageCount() > 0)
            Pager->SetActivePageIndex(0);
        Form->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
    }
    // The pager as the form shows it, also kept as a picture for a person to look at.
    QImage Shown(const char* Name)
    {
        Pager->Repaint();
        const QImage image = Pager->grab().toImage();
        image.save(QDir(ArtifactsFolder()).filePath(QStringLiteral("ribbon-pager-%1.png").arg(QLatin1String(Name))));
        return image;
    }
    bool HasTabLayout() const { return Pager->GetTabsRect().Left >= 0 && Pager->VodPageCount() > 0; }
    TCustomTabAppearance* Tabs() const { return Pager->CurrentToolBarStyler()->TabAppearance(); }
};

#define REQUIRE_TAB_LAYOUT(f)                                                                                          \
    if (!(f).HasTabLayout())                                                                                           \
    GTEST_SKIP() << "needs the pager's tab layout"

// The columns of the rectangle R of image holding a pixel near Colour (-1, -1 when none).
std::pair<int, int> ColumnsNear(const QImage& Image, const TRect& R, TColor Colour, int Tolerance = 40)
{
    int first = -1, last = -1;
    for (int x = std::max(0, R.Left); x < std::min(Image.width(), R.Right); ++x)
        for (int y = std::max(0, R.Top); y < std::min(Image.height(), R.Bottom); ++y)
            if (NearColour(Image.pixel(x, y), Colour, Tolerance)) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

int CountIn(const QImage& Image, const TRect& R, TColor Colour, int Tolerance = 2)
{
    return CountNearColour(Image.copy(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top), Colour, Tolerance);
}

TEST(VodToolBarPagerPaint, FlatCaptionTakesTheToneColours)
{
    PaintFixture f;
    TColorTones tones = ClearColorTones();
    tones.Background = {0x204060, 0x204061, 0xFFFFFF};
    tones.Selected = {0x608040, 0x608041, 0x000000};
    f.Pager->SetColorTones(tones);
    const QImage shown = f.Shown("flat-caption");

    // The top three rows in the tab background, the rest of the caption bar in the caption colour.
    EXPECT_TRUE(NearColour(shown.pixel(300, 1), 0x608040));
    EXPECT_TRUE(NearColour(shown.pixel(300, 10), 0x204060));
}

TEST(VodToolBarPagerPaint, ZeroTabHeightPaintsNoTab)
{
    PaintFixture f({"Home", "Insert"});
    REQUIRE_TAB_LAYOUT(f);
    f.Tabs()->SetColorSelected(0x00FF00);
    f.Tabs()->SetColorSelectedTo(clNone);
    f.Tabs()->SetColorMirrorSelected(clNone);
    const TRect tab = f.Pager->GetTabRect(0);
    EXPECT_GT(CountIn(f.Shown("tab-height"), tab, 0x00FF00), 0);

    f.Pager->TabSettings()->SetHeight(0);
    EXPECT_EQ(CountNearColour(f.Shown("no-tabs"), 0x00FF00), 0);
}

TEST(VodToolBarPagerPaint, DisabledTabWithoutBackgroundIsOnlyItsText)
{
    PaintFixture f({"Home", "Insert"});
    REQUIRE_TAB_LAYOUT(f);
    f.Pager->SetShowNonSelectedTabs(false);
    f.Pager->VodPages(1)->SetTabEnabled(false);
    f.Tabs()->SetTextColorDisabled(0x0000FF);
    f.Tabs()->SetTextColor(0xFF0000);
    f.Tabs()->SetColorDisabled(0x00FF00);
    f.Tabs()->SetBorderColorDisabled(0x00FF80);
    const QImage shown = f.Shown("disabled-tab");
    const TRect tab = f.Pager->GetTabRect(1);

    EXPECT_GT(CountIn(shown, tab, 0x0000FF, 60), 0);
    EXPECT_EQ(CountIn(shown, tab, 0xFF0000, 60), 0);
    EXPECT_EQ(CountIn(shown, tab, 0x00FF00, 10), 0);
    EXPECT_EQ(CountIn(shown, tab, 0x00FF80, 10), 0);
}

TEST(VodToolBarPagerPaint, CaptionSplitsWhereMeasuringSays)
{
    PaintFixture f;
    const TRect caption = f.Pager->GetCaptionRect();
    if (caption.Right <= caption.Left)
        GTEST_SKIP() << "needs the pager's caption bar";
    TVistaTextBackground* pc = f.Pager->CurrentToolBarStyler()->PagerCaption();
    pc->SetColor(White);
    pc->SetColorTo(clNone);
    pc->SetColorMirror(clNone);
    pc->SetColorMirrorTo(clNone);
    pc->SetBorderColor(clNone);
    pc->SetTextColorExtended(0x0000FF);
    pc->SetTextColor(0xFF0000);
    f.Pager->Caption()->SetCaption(QStringLiteral("Doc - App"));
    const QImage shown = f.Shown("caption-split");

    // 9 characters of 7 pixels centred in the bar; "Doc" (21) ends the extended part, and the
    // rest starts a space (7) after it, 3 pixels closer.
    const int width = caption.Right - caption.Left;
    const int left = std::max(caption.Left + f.Pager->Caption()->Indent(), caption.Left + (width - 63) / 2);
    const int split = left + 21 - 3 + 7;
    const auto extended = ColumnsNear(shown, caption, 0x0000FF);
    const auto rest = ColumnsNear(shown, caption, 0xFF0000);
    ASSERT_GE(extended.first, 0);
    ASSERT_GE(rest.first, 0);
    EXPECT_GE(extended.first, left);
    EXPECT_LT(extended.second, split);
    EXPECT_GE(rest.first, split);
}

class PagerPaintTones : public ::testing::Test {
protected:
    void SetUp() override
    {
        FMetro = MetroColorTones;
        FOffice = Office2013ColorTones;
        FScenic = GlobalScenicRibbon();
    }
    void TearDown() override
    {
        MetroColorTones = FMetro;
        Office2013ColorTones = FOffice;
        SetGlobalScenicRibbon(FScenic);
    }

private:
    TColorTones FMetro, FOffice;
    bool FScenic = false;
};

TEST_F(PagerPaintTones, Office2019UnderlineSlidesInFiveTicks)
{
    PaintFixture f({"Home", "Insert", "View"});
    REQUIRE_TAB_LAYOUT(f);
    TAppColor app;
    TOfficeTones tones;
    tones.Buttons = TonesFromColor(true, 0xC07020, clBlack);
    tones.Tab = tones.Buttons;
    tones.Pager = tones.Buttons;
    tones.App = &app;
    f.Pager->SetOfficeTones(tones, gsOffice2019);
    f.Shown("underline-start");
    EXPECT_FALSE(f.Pager->UnderlineAnimating());
    const TRect first = f.Pager->GetTabRect(0);
    EXPECT_GE(f.Pager->UnderlineStart(), first.Left);
    EXPECT_LE(f.Pager->UnderlineEnd(), first.Right);

    f.Pager->SetActivePageIndex(2);
    f.Shown("underline-moving");
    ASSERT_TRUE(f.Pager->UnderlineAnimating());
    ASSERT_NE(f.Pager->UnderlineTimer(), nullptr);
    EXPECT_EQ(f.Pager->UnderlineTimer()->Interval(), 20u);
    const int from = f.Pager->UnderlineStart();
    for (int tick = 0; tick < 4; ++tick)
        f.Pager->UnderlineTimer()->Timer();
    EXPECT_TRUE(f.Pager->UnderlineAnimating());
    EXPECT_GT(f.Pager->UnderlineStart(), from);
    f.Pager->UnderlineTimer()->Timer();
    EXPECT_FALSE(f.Pager->UnderlineAnimating());
    const TRect third = f.Pager->GetTabRect(2);
    EXPECT_GE(f.Pager->UnderlineStart(), third.Left);
    EXPECT_LE(f.Pager->UnderlineEnd(), third.Right);
    f.Shown("underline-end");

    // A mouse release ends a slide; the next tick stops the timer.
    f.Pager->SetActivePageIndex(0);
    f.Shown("underline-back");
    ASSERT_TRUE(f.Pager->UnderlineAnimating());
    f.Pager->MouseUp(mbLeft, 0, 1, 140);
    EXPECT_FALSE(f.Pager->UnderlineAnimating());
    f.Pager->UnderlineTimer()->Timer();
    EXPECT_FALSE(f.Pager->UnderlineTimer()->Enabled());
}

TEST(VodToolBarPagerPaint, ScrollArrowIsGreyWhenItCannotScroll)
{
    PaintFixture f({"Home", "Insert", "Page Layout", "References", "Mailings", "Review", "View", "Developer"});
    REQUIRE_TAB_LAYOUT(f);
    f.Tabs()->SetTextColor(0xFF0000);
    f.Pager->TabScroller()->SetVisible(true); // the painted arrows show only when turned on
    // The help button would cover the forward arrow.
    f.Pager->SetShowHelpButton(false);
    f.Form->SetWidth(260);
    TATBTabScroller* scroller = f.Pager->TabScroller();
    ASSERT_TRUE(scroller->Visible());
    ASSERT_GT(scroller->Max(), 0);

    // The arrows' spines: the left one at x0 + 9, the right one at x0 + 3 of its half.
    auto spines = [&](const char* Name) {
        const QImage shown = f.Shown(Name);
        const TRect back = f.Pager->GetScrollArrowRect(true);
        const TRect forward = f.Pager->GetScrollArrowRect(false);
        const int y = back.Top + (back.Bottom - back.Top - 12) / 2 + 4;
        return std::pair {shown.pixel(back.Left + 9, y), shown.pixel(forward.Left + 3, y)};
    };
    const auto first = spines("scroll-arrows-first");
    EXPECT_TRUE(NearColour(first.first, 0x808080, 0));
    EXPECT_TRUE(NearColour(first.second, 0xFF0000, 0));

    while (scroller->CanGoForward())
        f.Pager->ScrollTabs(1);
    const auto last = spines("scroll-arrows-last");
    EXPECT_TRUE(NearColour(last.first, 0xFF0000, 0));
    EXPECT_TRUE(NearColour(last.second, 0x808080, 0));
}

// The forward arrow follows the mouse: hot while hovered, pressed while held, plain again after.
TEST(VodToolBarPagerPaint, ScrollArrowFollowsHoverAndPress)
{
    PaintFixture f({"Home", "Insert", "Page Layout", "References", "Mailings", "Review", "View", "Developer"});
    REQUIRE_TAB_LAYOUT(f);
    f.Tabs()->SetTextColor(0xFF0000);
    f.Tabs()->SetColorMirrorHotTo(0x00FF00);
    f.Tabs()->SetColorSelected(0x0000FF);
    f.Pager->TabScroller()->SetVisible(true); // the painted arrows show only when turned on
    // The help button would cover the forward arrow.
    f.Pager->SetShowHelpButton(false);
    f.Form->SetWidth(260);
    ASSERT_TRUE(f.Pager->TabScroller()->Visible());
    const TRect forward = f.Pager->GetScrollArrowRect(false);
    const int y = forward.Top + (forward.Bottom - forward.Top - 12) / 2 + 4;
    const TPoint over {forward.Left + 8, forward.Top + 6};
    auto spine = [&](const char* Name) { return f.Shown(Name).pixel(forward.Left + 3, y); };

    f.Pager->MouseMove(0, over.X, over.Y);
    EXPECT_TRUE(NearColour(spine("scroll-arrow-hot"), 0x00FF00, 0));
    f.Pager->MouseDown(mbLeft, ssLeft, over.X, over.Y);
    EXPECT_TRUE(NearColour(spine("scroll-arrow-down"), 0x0000FF, 0));
    // Released elsewhere: no scroll, and the arrow is no longer pressed.
    f.Pager->MouseUp(mbLeft, 0, over.X, 140);
    f.Pager->MouseMove(0, over.X, 140);
    EXPECT_EQ(f.Pager->StartTabIndex(), 0);
    EXPECT_TRUE(NearColour(spine("scroll-arrow-plain"), 0xFF0000, 0));
}

// A tab narrowed to 24 pixels still shows the start of its caption, cut at its content's edge.
TEST(VodToolBarPagerPaint, NarrowedTabShowsTheStartOfItsCaption)
{
    PaintFixture f({"Insert"});
    REQUIRE_TAB_LAYOUT(f);
    f.Pager->SetShowNonSelectedTabs(false);
    f.Tabs()->SetTextColorSelected(0x0000FF);
    f.Tabs()->SetTextColorHot(0x0000FF);
    f.Tabs()->SetTextColor(0x0000FF);
    for (int width : {40, 24}) {
        SCOPED_TRACE(width);
        f.Form->SetWidth(width + 68);
        const TRect tab = f.Pager->GetTabRect(0);
        ASSERT_EQ(tab.Right - tab.Left, width);
        ASSERT_LT(f.Pager->VodPages(0)->FTabClientWidth, f.Pager->VodPages(0)->FTabRealClientWidth);
        const QImage shown = f.Shown(width == 24 ? "narrow-tab-24" : "narrow-tab-40");
        EXPECT_GT(CountIn(shown, tab, 0x0000FF, 120), 3);
        EXPECT_EQ(CountIn(shown, TRect {tab.Right - 1, tab.Top, tab.Right + 30, tab.Bottom}, 0x0000FF, 120), 0);
    }
}

} // namespace

namespace {

// A ribbon group (a toolbar on the active page) paints in its tab group's toolbar colours, and
// in the pager's toolbar colours once the pager takes colour tones.
TEST_F(PagerPaintTones, RibbonGroupTakesItsTabGroupsAndThePagersToneColours)
{
    PaintFixture f({"Home", "Insert"});
    REQUIRE_TAB_LAYOUT(f);
    TTabGroupItem* group = f.Pager->TabGroups()->Add();
    group->SetCaption(QStringLiteral("Tools"));
    group->SetTabIndexStart(0);
    group->SetTabIndexEnd(0);
    group->SetDefaultAppearance(false);
    TToolBarAppearance* colours = group->GroupAppearance()->ToolBarAppearance();
    colours->Color()->SetColor(0x00C000);
    colours->Color()->SetColorTo(clNone);
    colours->ColorHot()->SetColor(0x00C000);
    colours->ColorHot()->SetColorTo(clNone);
    auto* toolBar = new TVodToolBar(f.Form);
    toolBar->SetParent(f.Pager->VodPages(0));
    toolBar->SetBounds(10, 4, 120, 80); // a group without items keeps its own small size
    ASSERT_NE(f.Pager->RibbonGroupAppearance(f.Pager->VodPages(0)), nullptr);

    auto middle = [&] {
        toolBar->Repaint();
        const QImage image = toolBar->grab().toImage();
        image.save(QDir(ArtifactsFolder()).filePath(QStringLiteral("ribbon-pager-group-colours.png")));
        return image.pixel(image.width() / 3, 10);
    };
    EXPECT_TRUE(NearColour(middle(), 0x00C000));

    TColorTones tones = ClearColorTones();
    tones.Background = {0x3060C0, 0x3060C1, 0};
    f.Pager->SetColorTones(tones);
    EXPECT_EQ(f.Pager->RibbonGroupAppearance(f.Pager->VodPages(0)), group->GroupAppearance());
    EXPECT_TRUE(NearColour(middle(), 0x3060C0));
}

// Under an Office 2007 style a group of the active page of a tab group paints a plain gradient
// in its tab group's toolbar colours, not the two-part face whose lower part takes the styler's
// mirror colours.
TEST(VodToolBarPagerPaint, ATabGroupsRibbonGroupIsAGradientInTheGroupsColours)
{
    PaintFixture f({"Home", "Insert"});
    REQUIRE_TAB_LAYOUT(f);
    f.Pager->SetComponentStyle(tsOffice2007Luna);
    TTabGroupItem* group = f.Pager->TabGroups()->Add();
    group->SetCaption(QStringLiteral("Tools"));
    group->SetTabIndexStart(0);
    group->SetTabIndexEnd(0);
    group->SetDefaultAppearance(false);
    TToolBarAppearance* colours = group->GroupAppearance()->ToolBarAppearance();
    for (TGradientBackground* background : {colours->Color(), colours->ColorHot()}) {
        background->SetColor(0x00C000);
        background->SetColorTo(0xC00000);
        background->SetSteps(64);
    }
    colours->SetBorderColor(clNone);
    colours->SetBorderColorHot(clNone);
    // A group without caption on the page, its styler's mirror colours red; its picture.
    auto paint = [&](TVodPage* page, const char* name) {
        auto* toolBar = new TVodToolBar(f.Form);
        toolBar->SetParent(page);
        toolBar->SetShowCaption(false);
        toolBar->SetBounds(10, 4, 120, 80);
        toolBar->SetComponentStyle(tsOffice2007Luna);
        TCustomVodToolBarStyler* styler = toolBar->CurrentToolBarStyler();
        styler->Color()->SetDirection(VodToolBar::gdVertical);
        styler->Color()->Mirror()->SetColor(0xFFFFFF);
        styler->Color()->Mirror()->SetColorTo(0xFFFFFF);
        styler->Color()->Mirror()->SetColorMirror(0x0000FF);
        styler->Color()->Mirror()->SetColorMirrorTo(0x0000FF);
        toolBar->Repaint();
        const QImage image = toolBar->grab().toImage();
        image.save(QDir(ArtifactsFolder()).filePath(QLatin1String(name)));
        return image;
    };
    ASSERT_EQ(f.Pager->RibbonGroupAppearance(f.Pager->VodPages(0)), group->GroupAppearance());
    const QImage image = paint(f.Pager->VodPages(0), "ribbon-pager-tab-group-face.png");
    const int x = image.width() / 3, bottom = image.height() - 3;
    EXPECT_TRUE(NearColour(image.pixel(x, 2), 0x00C000, 24));
    EXPECT_TRUE(NearColour(image.pixel(x, bottom), 0xC00000, 24));
    for (int y = 1; y < image.height() - 1; ++y)
        EXPECT_FALSE(NearColour(image.pixel(x, y), 0x0000FF, 40)) << y;

    // A group on the page of a tab outside the tab group gets the two-part face.
    f.Pager->SetActivePageIndex(1);
    ASSERT_EQ(f.Pager->RibbonGroupAppearance(f.Pager->VodPages(1)), nullptr);
    const QImage other = paint(f.Pager->VodPages(1), "ribbon-pager-page-group-face.png");
    EXPECT_TRUE(NearColour(other.pixel(x, bottom), 0x0000FF, 40));
}

} // namespace

namespace {

// A tab group's header is filled with its colour above its tabs, and its caption is drawn in it.
TEST(VodToolBarPagerPaint, TabGroupHeaderIsFilledAboveItsTabs)
{
    PaintFixture f({"Home", "Insert", "Design", "Layout"});
    REQUIRE_TAB_LAYOUT(f);
    TTabGroupItem* group = f.Pager->TabGroups()->Add();
    group->SetCaption(QStringLiteral("Table Tools"));
    group->SetTabIndexStart(2);
    group->SetTabIndexEnd(3);
    group->SetDefaultAppearance(false);
    TGroupAppearance* colours = group->GroupAppearance();
    colours->SetColor(0x40C0F0);
    colours->SetColorTo(clNone);
    colours->SetColorMirror(clNone);
    colours->SetColorMirrorTo(clNone);
    colours->SetTextColor(0x800000);
    f.Pager->Update();
    const QImage shown = f.Shown("tab-group");
    const TRect header = f.Pager->GetTabGroupRect(0);
    ASSERT_GT(header.Right, header.Left);

    EXPECT_GT(CountIn(shown, header, 0x40C0F0), (header.Right - header.Left) * 4);
    EXPECT_GT(CountIn(shown, header, 0x800000, 60), 0);
    const TRect home = f.Pager->GetTabRect(0);
    EXPECT_EQ(CountIn(shown, TRect {home.Left, header.Top, home.Right, header.Bottom}, 0x40C0F0), 0);
}

} // namespace

namespace {

// On a narrow pager the tabs scroll: a tab reaching past the tabs rect paints only inside it.
TEST(VodToolBarPagerPaint, TabPastTheTabsRectIsPaintedOnlyInsideIt)
{
    PaintFixture f({"Home", "Insert", "Page Layout", "References", "Mailings", "Review", "View", "Developer"});
    REQUIRE_TAB_LAYOUT(f);
    f.Form->SetWidth(240);
    f.Pager->SetShowNonSelectedTabs(true);
    f.Tabs()->SetColor(0x00FF00);
    f.Tabs()->SetColorTo(clNone);
    f.Tabs()->SetColorMirror(clNone);
    f.Tabs()->SetColorMirrorTo(clNone);
    f.Tabs()->SetBorderColor(clNone);
    f.Pager->Update();
    const QImage shown = f.Shown("tabs-clipped");
    const TRect tabs = f.Pager->GetTabsRect();
    int cut = -1;
    for (int i = 0; i < f.Pager->VodPageCount(); ++i) {
        const TRect tab = f.Pager->GetTabRect(i);
        if (tab.Left < tabs.Right && tab.Right > tabs.Right)
            cut = i;
    }
    if (cut < 0)
        GTEST_SKIP() << "no tab reaches past the tabs rect at this width";

    EXPECT_GT(CountIn(shown, TRect {tabs.Left, tabs.Top, tabs.Right, tabs.Bottom}, 0x00FF00), 0);
    EXPECT_EQ(CountIn(shown, TRect {tabs.Right, tabs.Top, f.Pager->Width(), tabs.Bottom}, 0x00FF00), 0);
}

} // namespace

namespace {

// In colour-tone mode a default tab group's tabs take the styler's group tab colours, not the
// unset ones of the pager's own group appearance.
TEST_F(PagerPaintTones, ToneGroupTabTakesTheStylersGroupTabText)
{
    PaintFixture f({"Home", "Design"});
    REQUIRE_TAB_LAYOUT(f);
    TTabGroupItem* group = f.Pager->TabGroups()->Add();
    group->SetCaption(QStringLiteral("Tools"));
    group->SetTabIndexStart(1);
    group->SetTabIndexEnd(1);
    TCustomTabAppearance* groupTabs = f.Pager->CurrentToolBarStyler()->GroupAppearance()->TabAppearance();
    groupTabs->SetTextColor(0x00A000);
    f.Pager->SetColorTones(TonesFromColor(true, TColor(0xD77800), clBlack));
    f.Pager->Update();
    const QImage shown = f.Shown("tone-group-tab");
    const TRect tab = f.Pager->GetTabRect(1);

    EXPECT_GT(CountIn(shown, tab, 0x00A000, 60), 0);
    EXPECT_EQ(CountIn(shown, tab, clBlue, 60), 0);
}

} // namespace

namespace {

// A ribbon group on a page draws the pager's dialog launcher in its caption option button,
// centred there, and the grey one while the group is disabled.
TEST(VodToolBarPagerPaint, RibbonGroupDrawsThePagersDialogLauncherGreyWhenDisabled)
{
    PaintFixture f({"Home"});
    for (TGDIPPicture* picture : {f.Pager->OptionPicture(), f.Pager->OptionDisabledPicture()}) {
        ASSERT_FALSE(picture->Empty());
        EXPECT_EQ(picture->Width(), 8);
        EXPECT_EQ(picture->Height(), 8);
    }
    auto* toolBar = new TVodToolBar(f.Form);
    toolBar->SetParent(f.Pager->VodPages(0));
    toolBar->SetCaption(QStringLiteral("Clipboard"));
    toolBar->SetBounds(10, 4, 120, 86);
    const TRect O = toolBar->GetCaptionOptionButtonRect();
    ASSERT_GE(O.Left, 0);

    // The glyph's opaque pixels, where the group places the picture (as the resource holds it).
    auto glyphAt = [&](const char* Resource, const char* Name) {
        const QImage glyph = QImage(QStringLiteral(":/resources/%1").arg(QLatin1String(Resource)))
                                 .convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(glyph.size(), QSize(8, 8)) << Resource;
        toolBar->Repaint();
        const QImage shown = toolBar->grab().toImage();
        shown.save(QDir(ArtifactsFolder()).filePath(QStringLiteral("ribbon-pager-%1.png").arg(QLatin1String(Name))));
        const int x0 = O.Left + std::max(0, (O.Right - O.Left - glyph.width()) / 2);
        const int y0 = O.Top + std::max(0, (O.Bottom - O.Top - glyph.height()) / 2);
        std::vector<QRgb> pixels;
        for (int y = 0; y < glyph.height(); ++y)
            for (int x = 0; x < glyph.width(); ++x)
                if (qAlpha(glyph.pixel(x, y)) == 255) {
                    const QRgb want = glyph.pixel(x, y);
                    const QRgb got = shown.pixel(x0 + x, y0 + y);
                    EXPECT_TRUE(NearColour(got, TColor(qRed(want) | qGreen(want) << 8 | qBlue(want) << 16)))
                        << Resource << " at " << x << "," << y;
                    pixels.push_back(got);
                }
        return pixels;
    };
    const std::vector<QRgb> enabled = glyphAt("OPTIONIND_PIC", "dialog-launcher");
    ASSERT_GE(enabled.size(), 10u) << "no glyph in the picture";
    toolBar->SetEnabled(false);
    const std::vector<QRgb> disabled = glyphAt("OPTIONIND_PICD", "dialog-launcher-disabled");
    ASSERT_EQ(disabled.size(), enabled.size());
    for (size_t i = 0; i < disabled.size(); ++i) {
        // Grey: no hue, and lighter than the enabled glyph.
        EXPECT_LE(std::abs(qRed(disabled[i]) - qGreen(disabled[i])), 4);
        EXPECT_LE(std::abs(qGreen(disabled[i]) - qBlue(disabled[i])), 4);
        EXPECT_GT(qGray(disabled[i]), qGray(enabled[i]) + 40);
    }
}

} // namespace
