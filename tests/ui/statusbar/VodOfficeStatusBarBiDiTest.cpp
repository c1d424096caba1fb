// Right-to-left behaviour of the status bar: panel alignment under a right-to-left locale,
// the panels following the bar's BiDiMode, the simple text, mirroring the panels and the
// DrawText flag rule of the HTML renderer.
#include "platform/core/Properties.h"
#include "platform/gdi/Gdi.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/SysLocale.h"
#include "ui/base/VodHintInfo.h"
#include "ui/statusbar/HTMLEngine.h"
#include "ui/statusbar/VodOfficeStatusBarControl.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One 8 x 8 red square at index 0.
class RedSquareList : public TCustomImageList {
public:
    int Count() const override { return 1; }
    int Width() const override { return 8; }
    int Height() const override { return 8; }
    // Ignores the index and the flag, so the square looks the same however the panel asks for it.
    void Draw(TCanvas* canvas, int x, int y, int, bool) override
    {
        canvas->Brush()->SetStyle(bsSolid);
        // Colours hold red in the lowest byte, so 0x0000FF is pure red and matches qRgb(255, 0, 0)
        // in the rendered image.
        canvas->Brush()->SetColor(0x0000FF);
        // The right and bottom edges are exclusive: at x = 5 the square fills columns 5 to 12.
        canvas->FillRect(TRect {x, y, x + 8, y + 8});
    }
    void GetBitmap(int, TBitmap*) override { }
};

// Gives each test a fresh form with one bar and no panels. The form owns the bar, so the raw
// pointer is valid only until TearDown. The size grip is off, which keeps it out of the compared
// pixels.
struct BiDiFixture : ::testing::Test {
    std::unique_ptr<TForm> form;
    TVodOfficeStatusBar* bar = nullptr;
    RedSquareList images;

    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 200);
        bar = new TVodOfficeStatusBar(form.get());
        bar->SetParent(form.get());
        bar->SetHeight(25);
        bar->SetSizeGrip(false);
    }
    void TearDown() override
    {
        // Frees the bar while the image list still exists. Left to the destructor, members would
        // go in reverse order and the list would be gone before the bar that points to it.
        form.reset();
        // The override lives outside the fixture, so it would carry over into the next test.
        SetSysLocaleRightToLeftOverride(std::nullopt);
    }
    TVodOfficeStatusPanel* AddPanel(int width, const QString& text = {})
    {
        TVodOfficeStatusPanel* p = bar->Panels()->Add();
        p->SetWidth(width);
        p->SetText(text);
        return p;
    }
    QImage Render()
    {
        form->show();
        return bar->grab().toImage();
    }
    // The leftmost and rightmost columns where two renderings differ (-1, -1 when equal).
    static std::pair<int, int> InkColumns(const QImage& before, const QImage& after)
    {
        // The scan runs from left to right, so first is set once and last moves on with each
        // differing column. Differences in columns 3 to 20 give {3, 20}. Both images must have the
        // same size, because the loop bounds come from after alone.
        int first = -1, last = -1;
        for (int x = 0; x < after.width(); ++x)
            for (int y = 0; y < after.height(); ++y)
                if (before.pixel(x, y) != after.pixel(x, y)) {
                    if (first < 0)
                        first = x;
                    last = x;
                    // One differing pixel is enough to count the column.
                    break;
                }
        return {first, last};
    }
};

// Panel 0 (paint rectangle 1..100, content 3..98) shows the red square at x = 5 when
// left-aligned and at 98 - 8 - 2 = 88 when the bar aligns right to left.
TEST_F(BiDiFixture, PanelsAlignRightOnlyUnderARightToLeftLocaleWithBdRightToLeft)
{
    // Alignment and reading order are separate results. Both need the right-to-left locale; then
    // the three right-to-left modes change the reading, but only bdRightToLeft moves the content.
    const struct {
        bool rightToLeftLocale;
        TBiDiMode mode;
        bool alignsRight, readsRightToLeft;
    } cases[] = {
        {true, bdRightToLeft, true, true},
        {true, bdRightToLeftNoAlign, false, true},
        {true, bdRightToLeftReadingOnly, false, true},
        {true, bdLeftToRight, false, false},
        {false, bdRightToLeft, false, false},
        {false, bdRightToLeftReadingOnly, false, false},
    };
    bar->SetImages(&images);
    TVodOfficeStatusPanel* image = AddPanel(100);
    image->SetStyle(psImage);
    image->SetImageIndex(0);
    // The last panel fills the rest of the bar, so a second one is needed to keep the image panel
    // at 100 pixels.
    AddPanel(100);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "locale rtl " << c.rightToLeftLocale << ", mode " << int(c.mode));
        SetSysLocaleRightToLeftOverride(c.rightToLeftLocale);
        bar->SetBiDiMode(c.mode);
        EXPECT_EQ(bar->UseRightToLeftAlignment(), c.alignsRight);
        EXPECT_EQ(image->UseRightToLeftAlignment(), c.alignsRight);
        EXPECT_EQ(image->UseRightToLeftReading(), c.readsRightToLeft);
        const QImage img = Render();
        const QRgb red = qRgb(255, 0, 0);
        // Right-aligned, the square covers columns 88 to 95, and left-aligned 5 to 12, so columns
        // 92 and 9 each lie inside just one of them. Row 12 is the middle of the 25-pixel bar.
        EXPECT_EQ(img.pixel(92, 12) == red, c.alignsRight);
        EXPECT_EQ(img.pixel(9, 12) == red, !c.alignsRight);
    }
}

TEST_F(BiDiFixture, RightToLeftAlignmentOverridesAHTMLPanelsAlignment)
{
    TVodOfficeStatusPanel* p = AddPanel(200);
    AddPanel(100);
    // Taken before the text is set, so what differs later shows where the text was drawn.
    const QImage empty = Render();
    p->SetText(QStringLiteral("<b>abc</b>"));
    SetSysLocaleRightToLeftOverride(true);
    bar->SetBiDiMode(bdRightToLeft);
    auto [first, last] = InkColumns(empty, Render());
    ASSERT_GE(first, 0);
    EXPECT_GT(first, 150);
    // The content of a 200-pixel panel ends at 198, just as it ends at 98 in one of 100.
    EXPECT_LE(last, 198);
    // Left to right again: the text starts at the panel's left.
    bar->SetBiDiMode(bdLeftToRight);
    std::tie(first, last) = InkColumns(empty, Render());
    EXPECT_LT(first, 10);
}

TEST_F(BiDiFixture, SimpleTextEndsAtTheRightForBdRightToLeft)
{
    bar->SetSimplePanel(true);
    const QImage empty = Render();
    bar->SetSimpleText(QStringLiteral("simple text"));
    auto [first, last] = InkColumns(empty, Render());
    EXPECT_LT(first, 10);
    // No locale is set here: unlike the panels, the simple text follows the mode alone. The
    // hyperlink test below confirms this under a left-to-right locale.
    bar->SetBiDiMode(bdRightToLeft);
    std::tie(first, last) = InkColumns(empty, Render());
    const int r = bar->Width() - 3;
    EXPECT_GT(first, bar->Width() / 2);
    EXPECT_LE(last, r);
    // Allows a few blank columns beside the last letter: in a bar 400 wide r is 397, and the ink
    // must end between 393 and 397.
    EXPECT_GE(last, r - 4);
}

// A hyperlink moved right by the right-to-left layout is found where it is drawn.
TEST_F(BiDiFixture, HyperlinksAreHitWhereTheRightToLeftLayoutDrawsThem)
{
    const QString link = QStringLiteral("<a href=\"go\">link</a>");
    QString address, title;
    {
        SCOPED_TRACE("panel");
        TVodOfficeStatusPanel* p = AddPanel(200);
        AddPanel(100);
        SetSysLocaleRightToLeftOverride(true);
        bar->SetBiDiMode(bdRightToLeft);
        const QImage empty = Render();
        p->SetText(link);
        const auto [first, last] = InkColumns(empty, Render());
        ASSERT_GT(first, 100);
        // The middle of the ink is sure to lie on the link, whatever the font's width.
        bar->AnchorAt((first + last) / 2, 10, address, title);
        EXPECT_EQ(address, QStringLiteral("go"));
        // Column 20 is where the link would be without the right-to-left layout. The address still
        // holds "go" from the call above, so this also shows that a miss clears it.
        bar->AnchorAt(20, 10, address, title);
        EXPECT_EQ(address, QString());
    }
    {
        SCOPED_TRACE("simple text");
        // The bar keeps bdRightToLeft from the block above; only the locale changes back.
        SetSysLocaleRightToLeftOverride(false);
        bar->SetSimplePanel(true);
        const QImage empty = Render();
        bar->SetSimpleText(link);
        const auto [first, last] = InkColumns(empty, Render());
        ASSERT_GT(first, bar->Width() / 2);
        bar->AnchorAt((first + last) / 2, 10, address, title);
        EXPECT_EQ(address, QStringLiteral("go"));
    }
}

TEST_F(BiDiFixture, PanelsFollowTheBarsBiDiModeUntilSetOnTheirOwn)
{
    TVodOfficeStatusPanel* follower = AddPanel(50);
    TVodOfficeStatusPanel* own = AddPanel(50);
    EXPECT_TRUE(bar->ParentBiDiMode());
    bar->SetBiDiMode(bdRightToLeft);
    // Setting a mode directly stops the bar from following its parent; the panels behave the same
    // way towards the bar.
    EXPECT_FALSE(bar->ParentBiDiMode());
    EXPECT_EQ(follower->BiDiMode(), bdRightToLeft);
    EXPECT_EQ(own->BiDiMode(), bdRightToLeft);
    EXPECT_EQ(AddPanel(50)->BiDiMode(), bdRightToLeft); // a new panel takes the bar's

    own->SetBiDiMode(bdLeftToRight);
    EXPECT_FALSE(own->ParentBiDiMode());
    bar->SetBiDiMode(bdRightToLeftReadingOnly);
    EXPECT_EQ(follower->BiDiMode(), bdRightToLeftReadingOnly);
    EXPECT_TRUE(follower->ParentBiDiMode());
    EXPECT_EQ(own->BiDiMode(), bdLeftToRight);

    // Following again takes over the bar's present mode at once, not at its next change.
    own->SetParentBiDiMode(true);
    EXPECT_EQ(own->BiDiMode(), bdRightToLeftReadingOnly);
    EXPECT_TRUE(own->ParentBiDiMode());

    // The bar's parent reads left to right: following it again resets the panels too.
    bar->SetParentBiDiMode(true);
    EXPECT_EQ(bar->BiDiMode(), bdLeftToRight);
    EXPECT_TRUE(bar->ParentBiDiMode());
    EXPECT_EQ(follower->BiDiMode(), bdLeftToRight);
}

TEST_F(BiDiFixture, BiDiModeIsPublishedOnTheBar)
{
    // The properties are reached by name below, which relies on this registration.
    RegisterVodOfficeStatusBarStylers();
    RegisterVodOfficeStatusBar();
    SetPropValue(bar, QStringLiteral("BiDiMode"), int(bdRightToLeft));
    EXPECT_EQ(bar->BiDiMode(), bdRightToLeft);
    // Writing by name has the same side effect as the setter: the bar no longer follows its
    // parent.
    EXPECT_EQ(GetPropValue(bar, QStringLiteral("ParentBiDiMode")).toBool(), false);
    SetPropValue(bar, QStringLiteral("ParentBiDiMode"), true);
    EXPECT_EQ(GetEnumProp(bar, QStringLiteral("BiDiMode")), QStringLiteral("bdLeftToRight"));
}

// The panel objects stay where they are and exchange contents: a, b, c becomes c, b, a, and the
// middle panel keeps its own. Image index and enabled state stay with the position, while text,
// style, alignment, width, formats and hint move.
TEST_F(BiDiFixture, FlipChildrenMirrorsThePanels)
{
    TVodOfficeStatusPanel* p0 = AddPanel(60, QStringLiteral("a"));
    TVodOfficeStatusPanel* p1 = AddPanel(100, QStringLiteral("b"));
    TVodOfficeStatusPanel* p2 = AddPanel(80, QStringLiteral("c"));
    p0->SetAlignment(taCenter);
    p2->SetStyle(psText);
    p0->SetImageIndex(4); // not copied: stays with the position
    p2->SetEnabled(false);
    // Copied: each panel keeps its own formats and hint.
    p0->SetTimeFormat(QStringLiteral("hh"));
    p0->SetDateFormat(QStringLiteral("yyyy"));
    p0->OfficeHint()->SetTitle(QStringLiteral("first"));
    p2->SetTimeFormat(QStringLiteral("nn"));
    p2->SetDateFormat(QStringLiteral("mm"));
    p2->OfficeHint()->SetTitle(QStringLiteral("third"));
    // Read before the flip, because the last panel's real width depends on it: with 400 it is 400
    // - 60 - 100 = 240, not the 80 set above, and that is the width p0 receives.
    const int clientWidth = bar->ClientWidth();
    bar->FlipChildren(true);
    EXPECT_EQ(p0->Text(), QStringLiteral("c"));
    EXPECT_EQ(p1->Text(), QStringLiteral("b"));
    EXPECT_EQ(p2->Text(), QStringLiteral("a"));
    EXPECT_EQ(p0->Style(), psText);
    EXPECT_EQ(p2->Alignment(), taCenter);
    EXPECT_EQ(p0->Alignment(), taLeftJustify);
    EXPECT_EQ(p0->Width(), clientWidth - 60 - 100); // the old last panel filled the rest
    EXPECT_EQ(p1->Width(), 100);
    EXPECT_EQ(p2->Width(), 60);
    EXPECT_EQ(p0->ImageIndex(), 4);
    EXPECT_TRUE(p0->Enabled());
    EXPECT_FALSE(p2->Enabled());
    EXPECT_EQ(p0->TimeFormat(), QStringLiteral("nn"));
    EXPECT_EQ(p0->DateFormat(), QStringLiteral("mm"));
    EXPECT_EQ(p0->OfficeHint()->Title(), QStringLiteral("third"));
    EXPECT_EQ(p2->TimeFormat(), QStringLiteral("hh"));
    EXPECT_EQ(p2->DateFormat(), QStringLiteral("yyyy"));
    EXPECT_EQ(p2->OfficeHint()->Title(), QStringLiteral("first"));

    // In the simple mode nothing moves.
    bar->SetSimplePanel(true);
    bar->FlipChildren(true);
    // A second flip would have brought "a" back to the first panel.
    EXPECT_EQ(p0->Text(), QStringLiteral("c"));
}

TEST_F(BiDiFixture, FlipChildrenWithOnePanelOrNoneChangesNothing)
{
    bar->FlipChildren(true); // no panels
    TVodOfficeStatusPanel* only = AddPanel(70, QStringLiteral("x"));
    bar->FlipChildren(true);
    EXPECT_EQ(only->Text(), QStringLiteral("x"));
    EXPECT_EQ(only->Width(), 70);
}

TEST(HTMLBiDiDrawTextFlags, RightToLeftLocaleFlipsAlignmentAndAddsReading)
{
    // DT_LEFT is 0, so swapping DT_RIGHT leaves only the reading flag, and 0 gains DT_RIGHT.
    // Centred text has no side to swap, and the modes that do not align keep the side they were
    // given.
    const struct {
        bool rightToLeftLocale;
        TBiDiMode mode;
        UINT in, out;
    } cases[] = {
        {false, bdRightToLeft, DT_RIGHT, DT_RIGHT},
        {false, bdRightToLeftReadingOnly, 0, 0},
        {true, bdLeftToRight, DT_RIGHT, DT_RIGHT},
        {true, bdRightToLeft, DT_RIGHT, DT_RTLREADING},
        {true, bdRightToLeft, 0, DT_RIGHT | DT_RTLREADING},
        {true, bdRightToLeft, DT_CENTER, DT_CENTER | DT_RTLREADING},
        {true, bdRightToLeftNoAlign, DT_RIGHT, DT_RIGHT | DT_RTLREADING},
        {true, bdRightToLeftReadingOnly, 0, DT_RTLREADING},
    };
    for (const auto& c : cases) {
        SetSysLocaleRightToLeftOverride(c.rightToLeftLocale);
        // DT_SINGLELINE goes in and must come out unchanged, which shows that flags unrelated to
        // direction are kept.
        EXPECT_EQ(BiDiDrawTextFlags(c.in | DT_SINGLELINE, c.mode), c.out | DT_SINGLELINE)
            << c.rightToLeftLocale << " " << int(c.mode) << " " << c.in;
    }
    // This test does not use the fixture, so it has to undo the override itself.
    SetSysLocaleRightToLeftOverride(std::nullopt);
}

} // namespace
