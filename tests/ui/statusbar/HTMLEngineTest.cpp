// The mini-HTML renderer: text preparation, layout sizes, colours, anchors and the markup
// string routines. Drawing is checked by where ink of a colour lands on an offscreen bitmap.
#include "ui/statusbar/HTMLEngine.h"

#include "ContainerPicture.h"
#include "ui/base/PictureContainer.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {

struct THTMLResult {
    bool Hit = false;
    QString AnchorHref, PlainText, AnchorTitle;
    int XSize = 0, YSize = 0, AnchorCount = 0, HitAnchor = -1;
    TRect HitRect;
};

class HTMLEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Bitmap.SetSize(300, 200);
        Canvas = Bitmap.Canvas();
        Canvas->Brush()->SetColor(clWhite);
        Canvas->FillRect(Rect(0, 0, 300, 200));
        Canvas->Font()->SetName(QStringLiteral("Tahoma"));
        Canvas->Font()->SetHeight(-13);
        Canvas->Font()->SetColor(clBlue);
        Canvas->Font()->SetQuality(fqNonAntialiased);
    }

    THTMLResult Draw(const QString& html, bool checkOnly = false, TRect rect = Rect(0, 0, 300, 200),
                     bool wordWrap = false, int x = -1, int y = -1, bool blinkOn = true,
                     TPictureContainer* container = nullptr, bool measureOnly = false)
    {
        THTMLResult r;
        r.Hit = DrawHTMLText(Canvas, html, rect, nullptr, x, y, -1, -1, 1, checkOnly, measureOnly, false, false,
                             blinkOn, false, wordWrap, false, 1.0, clNavy, clNone, clNone, clGray, r.AnchorHref,
                             r.PlainText, r.AnchorTitle, r.XSize, r.YSize, r.AnchorCount, r.HitAnchor, r.HitRect,
                             nullptr, container, 0, bdLeftToRight, clHighlight, clHighlightText, 0, 1.0f);
        return r;
    }

    int CountPixels(TColor color, const TRect& area = Rect(0, 0, 300, 200))
    {
        int count = 0;
        for (int y = area.Top; y < area.Bottom; ++y)
            for (int x = area.Left; x < area.Right; ++x)
                if (Canvas->Pixels(x, y) == color)
                    ++count;
        return count;
    }

    // Pixels that are not the white background.
    int InkPixels(const TRect& area) { return area.Width() * area.Height() - CountPixels(clWhite, area); }
    int Width(const QString& text) { return Canvas->TextWidth(text); }
    int gh() { return Canvas->TextHeight(QStringLiteral("gh")); }
    void Clear() { Canvas->FillRect(Rect(0, 0, 300, 200)); }
    // The bitmap after clearing it and running draw.
    QImage Picture(const std::function<void()>& draw)
    {
        Clear();
        draw();
        return Bitmap.Image()->copy();
    }

    TBitmap Bitmap;
    TCanvas* Canvas = nullptr;
};

TEST(HTMLEntities, NumericReferences)
{
    const struct {
        const char* in;
        QString out;
    } cases[] = {
        {"&#169;", QString(QChar(0xA9))},
        {"x&&#65;y", QStringLiteral("x&&#65;y")},
        {"&#65 b;", QStringLiteral("&#65 b;")},
        {"&#65 bc;", QStringLiteral("Abc;")},
        {"&#x263A;", QString(QChar(0x263A))},
        {"&#x4;", QString(QChar(0x4))},
        {"&#1234567;", QStringLiteral("&#1234567;")},
        {"&#60;b>", QStringLiteral("<b>")},
        {"a&#66;c&#67;", QStringLiteral("aBcC")},
        {"&#65", QStringLiteral("&#65")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeNumericEntities(QString::fromUtf8(c.in)), c.out) << c.in;
}

TEST(HTMLEntities, NamedReferencesMatchCaseExactly)
{
    EXPECT_EQ(DecodeNamedEntities(QStringLiteral("&EACUTE;")), QStringLiteral("&EACUTE;"));
    EXPECT_EQ(DecodeNamedEntities(QStringLiteral("&Eacute; &eacute;")), QString::fromUtf8("\u00C9 \u00E9"));
    EXPECT_EQ(DecodeNamedEntities(QStringLiteral("&copy;&euro;&deg;&foo;")), QString::fromUtf8("\u00A9\u20AC\u00B0&foo;"));
    EXPECT_EQ(StripHashTagBrackets(QStringLiteral("<#Total> and <#Sum>")), QStringLiteral("#Total and #Sum"));
    // Each one takes the first ">" after it that no earlier one took; one without is kept whole.
    EXPECT_EQ(StripHashTagBrackets(QStringLiteral("<#a<#b>c>d")), QStringLiteral("#a#bcd"));
    EXPECT_EQ(StripHashTagBrackets(QStringLiteral("<#a> <#b")), QStringLiteral("#a #b"));
    EXPECT_EQ(StripHashTagBrackets(QStringLiteral("x > <#y>")), QStringLiteral("x > #y"));
    EXPECT_EQ(LineBreaksToBR(QStringLiteral("a\r\nb\nc"), true), QStringLiteral("a<BR>bc"));
}

// Inside a tag (from a "<" to the first ">" after it) a line break is white space: a blank.
TEST(HTMLEntities, LineBreaksInsideATagBecomeBlanks)
{
    const struct {
        const char* in;
        bool toBR;
        const char* out;
    } cases[] = {
        {"<font\r\ncolor=\"x\">a\r\nb", true, "<font  color=\"x\">a<BR>b"},
        {"<font\r\ncolor=\"x\">a\r\nb", false, "<font  color=\"x\">ab"},
        {"<a\nhref=\"x\">\n<b\r>", true, "<a href=\"x\"><b >"},
        {"x>\r\n<y", true, "x><BR><y"},
        // A "<" without a ">" after it opens no tag.
        {"a < b\r\nc", true, "a < b<BR>c"},
        {"<b>x\r\n<", true, "<b>x<BR><"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LineBreaksToBR(QString::fromLatin1(c.in), c.toBR), QString::fromLatin1(c.out)) << c.in;
}

TEST(HTMLColors, HexAndNames)
{
    EXPECT_EQ(HTMLHexToColor(QStringLiteral("#ff8000")), TColor(0x0080FF));
    EXPECT_EQ(HTMLHexToColor(QStringLiteral("#FF8000")), TColor(0x0080FF));
    EXPECT_EQ(HTMLHexToColor(QStringLiteral("#FF80")), TColor(0x80FF));
    EXPECT_EQ(HTMLHexToColor(QStringLiteral("#FF80F")), TColor(0x80FF));
    EXPECT_EQ(ColorFromName(QStringLiteral("clred")), clRed);
    EXPECT_EQ(ColorFromName(QStringLiteral("clbtnface")), TColor(0xFF00000F));
    EXPECT_EQ(ColorFromName(QStringLiteral("red")), TColor(0));
    EXPECT_EQ(HTMLColorValue(QStringLiteral("CLRED")), clRed);
}

TEST_F(HTMLEngineTest, AmpersandEntityShowsOneAmpersand)
{
    const THTMLResult r = Draw(QStringLiteral("Fish &amp; chips"), true);
    EXPECT_EQ(r.XSize, Width(QStringLiteral("Fish & chips")) + 2);
    // Replaced in any letter case for as long as one occurs: "&&&&", shown as two.
    const THTMLResult nested = Draw(QStringLiteral("Fish &AMP;amp;Amp; chips"), true);
    EXPECT_EQ(nested.XSize, Width(QStringLiteral("Fish && chips")) + 2);
}

TEST_F(HTMLEngineTest, SizesOfOneLineAndEmptyText)
{
    const int gh = Canvas->TextHeight(QStringLiteral("gh"));
    THTMLResult r = Draw(QStringLiteral("Hello world"), true);
    EXPECT_EQ(r.XSize, Width(QStringLiteral("Hello world")) + 2);
    EXPECT_EQ(r.YSize, gh);
    r = Draw(QString(), true);
    EXPECT_EQ(r.YSize, gh);
    EXPECT_EQ(r.XSize, 0);
    r = Draw(QStringLiteral("a<BR>b<BR><BR>c"), true);
    EXPECT_EQ(r.YSize, 4 * gh);
}

TEST_F(HTMLEngineTest, PlainTextDropsTagsAndDecodes)
{
    EXPECT_EQ(Draw(QStringLiteral("<#Total>"), true).PlainText, QStringLiteral("#Total"));
    EXPECT_EQ(Draw(QStringLiteral("abc<def"), true).PlainText, QStringLiteral("abc"));
    EXPECT_EQ(Draw(QStringLiteral("abc<b"), true).PlainText, QStringLiteral("abc"));
    EXPECT_EQ(Draw(QStringLiteral("&lt;b&gt;x"), true).PlainText, QStringLiteral("<b>x"));
    EXPECT_EQ(Draw(QStringLiteral("a<BR>b"), true).PlainText, QStringLiteral("a\rb"));
}

TEST_F(HTMLEngineTest, BoldOnlyFromEntityDecodedBeforeTags)
{
    // "&lt;b&gt;" is text, "&#60;b>" opens bold: the bold text is wider.
    const int plain = Draw(QStringLiteral("&lt;b&gt;WWWW"), true).XSize;
    EXPECT_EQ(plain, Width(QStringLiteral("<b>WWWW")) + 2);
    const int bold = Draw(QStringLiteral("&#60;b>WWWW"), true).XSize;
    Canvas->Font()->SetStyle(FontStyleBit(fsBold));
    EXPECT_EQ(bold, Width(QStringLiteral("WWWW")) + 2);
}

TEST_F(HTMLEngineTest, WordWrapBreaksAfterTheBlank)
{
    const int gh = Canvas->TextHeight(QStringLiteral("gh"));
    const int width = Width(QStringLiteral("www ")) + 3;
    ASSERT_LT(width, Width(QStringLiteral("www iii")));
    THTMLResult r = Draw(QStringLiteral("www iii"), true, Rect(0, 0, width, 200), true);
    EXPECT_EQ(r.YSize, 2 * gh);
    // The blank ending the first line does not count.
    EXPECT_EQ(r.XSize, Width(QStringLiteral("www")) + 2);
    EXPECT_EQ(r.PlainText, QStringLiteral("www iii"));
    // Without word wrap the text stays on one line.
    r = Draw(QStringLiteral("www iii"), true, Rect(0, 0, width, 200), false);
    EXPECT_EQ(r.YSize, gh);
    // A word wider than the rectangle stays on its line; the next word starts a new one.
    r = Draw(QStringLiteral("wwwwwwwwwwww b"), true, Rect(0, 0, 20, 200), true);
    EXPECT_EQ(r.YSize, 2 * gh);
}

// A word wider than the room stays on a line of its own and overflows there, shown from the
// line's left as far as the room goes; after a word or a picture on its line it starts the next
// line. Mended: it was kept after them and painted past the right edge but for a sliver.
TEST_F(HTMLEngineTest, AWordWiderThanTheRoomStartsALineOfItsOwn)
{
    TContainerPicture pic(QStringLiteral("pic"), 8, 8, qRgb(0, 255, 255));
    const int gh = Canvas->TextHeight(QStringLiteral("gh"));
    const int width = Width(QStringLiteral("aa bb")) + 4;
    const QString wide = QStringLiteral("<FONT COLOR=\"#FF0000\"><B>wwwwwwwwwwww</B></FONT>");
    ASSERT_GT(Width(QStringLiteral("wwwwwwwwwwww")), width);
    // The word alone, on the second line.
    Clear();
    Draw(wide, false, Rect(0, gh, width, 200), true);
    const int alone = CountPixels(clRed);
    ASSERT_GT(alone, 20);
    for (const char* before : {"aa ", "<IMG src=\"pic\"> ", "<B>aa</B> "}) {
        SCOPED_TRACE(before);
        const QString html = QString::fromLatin1(before) + wide + QStringLiteral(" b");
        EXPECT_EQ(Draw(html, true, Rect(0, 0, width, 200), true, -1, -1, true, &pic.Container).YSize, 3 * gh);
        Clear();
        Draw(html, false, Rect(0, 0, width, 200), true, -1, -1, true, &pic.Container);
        EXPECT_EQ(CountPixels(clRed, Rect(0, gh, width, 2 * gh)), alone);
        EXPECT_EQ(CountPixels(clRed), alone);
    }
    // First on its line, it stays there and the next word starts a new line.
    EXPECT_EQ(Draw(wide + QStringLiteral(" b"), true, Rect(0, 0, width, 200), true).YSize, 2 * gh);
}

// A run that does not fit starts the next line and raises only that one: the line it leaves
// keeps its own height (subscript and superscript end with their line). Mended: the line it left
// took the run's larger font or subscript room too, so a box of the measured height lost the
// last line.
TEST_F(HTMLEngineTest, ARunMovedToTheNextLineRaisesOnlyThatLine)
{
    const int gh = Canvas->TextHeight(QStringLiteral("gh"));
    Canvas->Font()->SetHeight(-19);
    const int big = Canvas->TextHeight(QStringLiteral("gh"));
    Canvas->Font()->SetHeight(-13);
    ASSERT_GT(big, gh);
    const TRect area = Rect(0, 0, Width(QStringLiteral("aaa ")) + 3, 200);
    const struct {
        const char* Html;
        int SecondLine;
    } cases[] = {{"aaa <FONT SIZE=\"14\">bbb</FONT>", big}, {"aaa <SUB>bbb</SUB>", gh},
                 {"aaa <FONT SIZE=\"14\"><SUP>bbb</SUP></FONT>", big}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Html);
        EXPECT_EQ(Draw(QString::fromLatin1(c.Html), true, area, true).YSize, gh + c.SecondLine);
    }
}

// A line whose P sets a smaller indent late is measured as wide as the room its words were fitted
// in after a larger one, set at its start or in its middle: a box of the measured size lays it
// out on one line, as the area does. Mended: it was measured after the smaller indent, and the
// box wrapped it.
TEST_F(HTMLEngineTest, ALineWhoseIndentShrinksLateFitsABoxOfItsMeasuredSize)
{
    for (const char* html : {"<P INDENT=\"40\">aaa bbb<P INDENT=\"4\">", "aaa <P INDENT=\"60\">bbb ccc<P INDENT=\"40\">",
                             "<P INDENT=\"20\">aaa <P INDENT=\"60\">bbb <P INDENT=\"30\">ccc<P INDENT=\"10\">"}) {
        SCOPED_TRACE(html);
        const THTMLResult area = Draw(QString::fromLatin1(html), true, Rect(0, 0, 300, 200), true);
        EXPECT_EQ(area.YSize, gh());
        EXPECT_EQ(Draw(QString::fromLatin1(html), true, Rect(0, 0, area.XSize, 200), true).YSize, gh());
    }
}

TEST_F(HTMLEngineTest, TwoAnchorsOnALineHitTestAsOneAndTwo)
{
    const QString html = QStringLiteral("<A HREF=\"http://one\">one</A> <A HREF=\"mailto:two\" TITLE=\"Two\">two</A>");
    const int gh = Canvas->TextHeight(QStringLiteral("gh"));
    const int second = Width(QStringLiteral("one ")) + Width(QStringLiteral("two")) / 2;
    THTMLResult r = Draw(html, true, Rect(0, 0, 300, 200), false, second, gh / 2);
    EXPECT_TRUE(r.Hit);
    EXPECT_EQ(r.HitAnchor, 2);
    EXPECT_EQ(r.AnchorHref, QStringLiteral("mailto:two"));
    EXPECT_EQ(r.AnchorTitle, QStringLiteral("Two"));
    EXPECT_EQ(r.AnchorCount, 2);
    r = Draw(html, true, Rect(0, 0, 300, 200), false, 3, gh / 2);
    EXPECT_TRUE(r.Hit);
    EXPECT_EQ(r.HitAnchor, 1);
    EXPECT_EQ(r.AnchorHref, QStringLiteral("http://one"));
    EXPECT_EQ(r.HitRect.Left, 0);
    // Off the anchors: no hit, the rectangle is left alone.
    r = Draw(html, true, Rect(0, 0, 300, 200), false, 290, gh / 2);
    EXPECT_FALSE(r.Hit);
    EXPECT_EQ(r.HitAnchor, -1);
    EXPECT_TRUE(r.AnchorHref.isEmpty());
    // The painting pass does not report text hits.
    r = Draw(html, false, Rect(0, 0, 300, 200), false, 3, gh / 2);
    EXPECT_FALSE(r.Hit);
}

TEST_F(HTMLEngineTest, TheHitTestOfARightAlignedLineSeesTheWholeMeasuredLine)
{
    // Mended: the hit-testing pass laid the line out again in its own width, wrapped the last
    // word away and never read the anchor's end: no anchor number and no rectangle for a point
    // on "bbb", or those of a later anchor.
    const int gh = Canvas->TextHeight(QStringLiteral("gh"));
    const int left = 300 - Width(QStringLiteral("aaa bbb"));
    for (const char* html : {"<P ALIGN=\"RIGHT\"><A HREF=\"x\">aaa bbb</A>",
                             "<P ALIGN=\"RIGHT\"><A HREF=\"x\">aaa bbb</A><BR><A HREF=\"y\">ccc</A>"}) {
        SCOPED_TRACE(html);
        const THTMLResult r =
            Draw(QString::fromUtf8(html), true, Rect(0, 0, 300, 200), true, 300 - Width(QStringLiteral("bbb")) / 2, gh / 2);
        EXPECT_TRUE(r.Hit);
        EXPECT_EQ(r.AnchorHref, QStringLiteral("x"));
        EXPECT_EQ(r.HitAnchor, 1);
        EXPECT_EQ(r.HitRect, Rect(left, 0, 300, gh));
    }
}

TEST_F(HTMLEngineTest, FontColorNamesAndHexValues)
{
    Draw(QStringLiteral("<FONT COLOR=\"clRed\"><B>WWW</B></FONT>"));
    EXPECT_GT(CountPixels(clRed), 10);
    Bitmap.Canvas()->Brush()->SetColor(clWhite);
    Canvas->FillRect(Rect(0, 0, 300, 200));
    Draw(QStringLiteral("<FONT COLOR=\"red\"><B>WWW</B></FONT>"));
    EXPECT_EQ(CountPixels(clRed), 0);
    EXPECT_GT(CountPixels(clBlack), 10);
    Canvas->FillRect(Rect(0, 0, 300, 200));
    Draw(QStringLiteral("<FONT COLOR=\"#ff8000\"><B>WWW</B></FONT>"));
    EXPECT_GT(CountPixels(TColor(0x0080FF)), 10);
    // After the FONT tag the colour returns to the canvas font's.
    Canvas->FillRect(Rect(0, 0, 300, 200));
    Draw(QStringLiteral("<FONT COLOR=\"clRed\">W</FONT><B>WWW</B>"));
    EXPECT_GT(CountPixels(clBlue), 10);
}

TEST_F(HTMLEngineTest, MainWindowPanelTextsRender)
{
    const int gh = Canvas->TextHeight(QStringLiteral("gh"));
    Draw(QStringLiteral("<FONT face=\"Tahoma\" size=\"8\" color=\"clGreen\"><b>Connected</b></FONT>"));
    EXPECT_GT(CountPixels(clGreen, Rect(0, 0, 300, gh + 4)), 10);
    Canvas->FillRect(Rect(0, 0, 300, 200));
    Draw(QStringLiteral("<B>Scanning</B> <b>done</b>"));
    EXPECT_GT(CountPixels(clBlue), 10);
    // Blinking text off is painted in the background colour.
    Canvas->FillRect(Rect(0, 0, 300, 200));
    Draw(QStringLiteral("<BLINK><B>Update available</B></BLINK>"), false, Rect(0, 0, 300, 200), false, -1, -1, false);
    EXPECT_EQ(CountPixels(clBlue), 0);
    Draw(QStringLiteral("<BLINK><B>Update available</B></BLINK>"), false, Rect(0, 0, 300, 200), false, -1, -1, true);
    EXPECT_GT(CountPixels(clBlue), 10);
}

TEST_F(HTMLEngineTest, HorizontalRuleInItsColor)
{
    Draw(QStringLiteral("a<HR color=\"#FF8000\">b"));
    EXPECT_GT(CountPixels(TColor(0x0080FF)), 200);
}

TEST_F(HTMLEngineTest, TagsAreToldApartByTheirFirstLetters)
{
    const int plain = Draw(QStringLiteral("WWWW"), true).XSize;
    EXPECT_EQ(Draw(QStringLiteral("<BIG>WWWW"), true).XSize, plain);
    EXPECT_EQ(Draw(QStringLiteral("<B >WWWW"), true).XSize, plain);
    EXPECT_GT(Draw(QStringLiteral("<STRONG>WWWW"), true).XSize, plain);
    // <EM> is the error mark: a red zig-zag under the text.
    Draw(QStringLiteral("<EM>WWWW</EM>"));
    EXPECT_GT(CountPixels(clRed), 10);
}

TEST_F(HTMLEngineTest, MeasureOnlyCountsLinesBelowTheRectangle)
{
    const int gh = Canvas->TextHeight(QStringLiteral("gh"));
    const QString html = QStringLiteral("a<BR>b<BR>c<BR>d");
    THTMLResult r;
    r.Hit = DrawHTMLText(Canvas, html, Rect(0, 0, 100, gh + 2), nullptr, -1, -1, -1, -1, 1, true, true, false, false,
                         true, false, false, false, 1.0, clNavy, clNone, clNone, clGray, r.AnchorHref, r.PlainText,
                         r.AnchorTitle, r.XSize, r.YSize, r.AnchorCount, r.HitAnchor, r.HitRect, nullptr, nullptr, 0,
                         bdLeftToRight, clHighlight, clHighlightText, 0, 1.0f);
    EXPECT_EQ(r.YSize, 4 * gh);
    // Without it the lines below the rectangle are not processed.
    r = Draw(html, true, Rect(0, 0, 100, gh + 2));
    EXPECT_EQ(r.YSize, gh);
}

TEST_F(HTMLEngineTest, SubscriptAndSuperscriptRaiseTheLine)
{
    const int gh = Canvas->TextHeight(QStringLiteral("gh"));
    EXPECT_EQ(Draw(QStringLiteral("a<SUB>b</SUB><SUP>c</SUP>"), true).YSize, gh + 2 * (gh / 4));
    EXPECT_EQ(Draw(QStringLiteral("a<SUB>b</SUB><BR>c"), true).YSize, 2 * gh + gh / 4);
}

TEST_F(HTMLEngineTest, RightAlignedParagraph)
{
    Draw(QStringLiteral("<B>WW</B><P align=\"right\"><B>WW</B>"), false, Rect(0, 0, 200, 200));
    EXPECT_EQ(CountPixels(clBlue, Rect(0, 0, 100, 200)), 0);
    EXPECT_GT(CountPixels(clBlue, Rect(100, 0, 200, 200)), 10);
}

TEST_F(HTMLEngineTest, HighlightAndHiddenText)
{
    Draw(QStringLiteral("a<HI>WWW</HI>"));
    EXPECT_GT(CountPixels(ColorToRGB(clHighlight)), 10);
    const int plain = Draw(QStringLiteral("ab"), true).XSize;
    const THTMLResult r = Draw(QStringLiteral("a<Z>WWWW</Z>b"), true);
    EXPECT_EQ(r.XSize, plain);
    EXPECT_EQ(r.PlainText, QStringLiteral("aWWWWb"));
}

TEST_F(HTMLEngineTest, ContainerPictureScaledByWidth)
{
    TContainerPicture pic(QStringLiteral("pic"), 64, 48, qRgb(255, 0, 0));

    THTMLResult r;
    r.Hit = DrawHTMLText(Canvas, QStringLiteral("<IMG src=\"pic\" width=\"32\">"), Rect(0, 0, 300, 200), nullptr,
                         -1, -1, -1, -1, 1, false, false, false, false, true, false, false, false, 1.0, clNavy, clNone,
                         clNone, clGray, r.AnchorHref, r.PlainText, r.AnchorTitle, r.XSize, r.YSize, r.AnchorCount,
                         r.HitAnchor, r.HitRect, nullptr, &pic.Container, 0, bdLeftToRight, clHighlight,
                         clHighlightText, 0, 1.0f);
    // Drawn 32 x 24 at the top-left corner; the line takes the picture's room + 2.
    EXPECT_EQ(CountPixels(clRed), 32 * 24);
    EXPECT_EQ(CountPixels(clRed, Rect(0, 0, 32, 24)), 32 * 24);
    EXPECT_EQ(r.XSize, 32 + 2 + 2);
    EXPECT_EQ(r.YSize, std::max(24, Canvas->TextHeight(QStringLiteral("gh"))));
}

TEST_F(HTMLEngineTest, IndentMovesThePaintedTextForwardOnly)
{
    // "value" is painted where a text of its own starting at 60 is, after "Name:".
    const QImage indented = Picture([&] { Draw(QStringLiteral("Name:<IND x=\"60\">value")); });
    const QImage apart = Picture([&] {
        Draw(QStringLiteral("Name:"));
        Draw(QStringLiteral("value"), false, Rect(60, 0, 300, 200));
    });
    EXPECT_EQ(indented, apart);
    // A position the line has passed already does not move it back.
    ASSERT_GT(Width(QStringLiteral("Label: ")), 10);
    EXPECT_EQ(Picture([&] { Draw(QStringLiteral("Label: <IND x=\"10\">v")); }),
              Picture([&] { Draw(QStringLiteral("Label: v")); }));
}

TEST_F(HTMLEngineTest, AnOffsetNarrowsTheRoomOnceAndAddsNoWidth)
{
    const int gh = Canvas->TextHeight(QStringLiteral("gh"));
    const int text = Width(QStringLiteral("www iii"));
    const struct {
        const char* Name;
        int RectWidth;
        const char* Html;
        int Lines;
    } cases[] = {
        {"room for both words after the offset", 100 + text + 4, "<OF x=\"100\">www iii", 1},
        {"room for the first word only", 100 + Width(QStringLiteral("www ")) + 3, "<OF x=\"100\">www iii", 2},
        {"an offset of half the width", 200, "<OF x=\"100\">www", 1},
        {"the offset carried to the next line", 100 + text + 4, "<OF x=\"100\">www<BR>www iii", 2},
    };
    for (const auto& c : cases) {
        const THTMLResult r = Draw(QString::fromUtf8(c.Html), true, Rect(0, 0, c.RectWidth, 200), true);
        EXPECT_EQ(r.YSize, c.Lines * gh) << c.Name;
    }
    // The measured width reaches to the text's end, so a box that wide lays the line out alike.
    EXPECT_EQ(Draw(QStringLiteral("<OF x=\"100\">www iii"), true, Rect(0, 0, 300, 200), true).XSize, 100 + text + 2);
    EXPECT_EQ(Draw(QStringLiteral("<OF x=\"100\">www iii"), true, Rect(0, 0, 100 + text + 2, 200), true).YSize, gh);
    // Painted from the offset on.
    Clear();
    Draw(QStringLiteral("<OF x=\"100\">www iii"), false, Rect(0, 0, 300, 200), true);
    EXPECT_EQ(InkPixels(Rect(0, 0, 100, 200)), 0);
    EXPECT_GT(InkPixels(Rect(100, 0, 100 + text, gh)), 10);
}

TEST_F(HTMLEngineTest, TheErrorMarkUnderlinesOnlyItsOwnText)
{
    // Mended: the mark the measuring pass switched on stayed on for the whole painted line.
    const int start = Width(QStringLiteral("The quick brown "));
    const int end = start + Width(QStringLiteral("fox"));
    Draw(QStringLiteral("The quick brown <e>fox</e> jumps"));
    EXPECT_EQ(CountPixels(clRed, Rect(0, 0, start - 2, 200)), 0);
    EXPECT_GT(CountPixels(clRed, Rect(start, 0, end, 200)), 5);
    EXPECT_EQ(CountPixels(clRed, Rect(end + 3, 0, 300, 200)), 0);
    // A mark that runs on to the next line marks it too.
    Clear();
    Draw(QStringLiteral("<e>one<BR>two</e><BR>three"));
    const int gh = Canvas->TextHeight(QStringLiteral("gh"));
    EXPECT_GT(CountPixels(clRed, Rect(0, gh + gh / 2, 300, 2 * gh + 2)), 5);
    EXPECT_EQ(CountPixels(clRed, Rect(0, 2 * gh + 3, 300, 200)), 0);
}

TEST_F(HTMLEngineTest, EachLineIsPaintedFromTheStateItsMeasuringStartedFrom)
{
    // Mended: what the measuring pass of a line switched on for the rest of the line (hidden
    // text, a background, subscript, the brush a FONT tag saves) was already on when the
    // painting of that line began.
    const int gh = Canvas->TextHeight(QStringLiteral("gh"));
    const TRect firstLine = Rect(0, 0, 300, gh), secondLine = Rect(0, gh, 300, 2 * gh);

    Draw(QStringLiteral("first<Z>hidden<BR>more</Z> end"));
    EXPECT_GT(InkPixels(Rect(0, 0, Width(QStringLiteral("first")), gh)), 10);
    EXPECT_EQ(InkPixels(Rect(Width(QStringLiteral("first")) + 1, 0, 300, gh)), 0);
    EXPECT_GT(InkPixels(secondLine), 10);
    EXPECT_EQ(InkPixels(Rect(Width(QStringLiteral(" end")) + 1, gh, 300, 2 * gh)), 0);

    Clear();
    Draw(QStringLiteral("ab<SPAN style=\"background-color:#FF0000\">cd<BR>ef</SPAN>"));
    EXPECT_EQ(CountPixels(clRed, Rect(0, 0, Width(QStringLiteral("ab")), gh)), 0);
    EXPECT_GT(CountPixels(clRed, Rect(Width(QStringLiteral("ab")), 0, Width(QStringLiteral("abcd")), gh)), 10);
    EXPECT_GT(CountPixels(clRed, Rect(0, gh, Width(QStringLiteral("ef")), 2 * gh)), 10);
    EXPECT_EQ(CountPixels(clRed, Rect(Width(QStringLiteral("ef")) + 1, gh, 300, 2 * gh)), 0);

    // The FONT tag that closes on the next line puts back the brush from before its opening.
    Clear();
    Draw(QStringLiteral("<FONT BGCOLOR=\"#00FF00\">a<BR>b</FONT>cc<FONT COLOR=\"#000000\">d</FONT>"));
    EXPECT_GT(CountPixels(clLime, firstLine), 10);
    EXPECT_GT(CountPixels(clLime, Rect(0, gh, Width(QStringLiteral("b")), 2 * gh)), 10);
    EXPECT_EQ(CountPixels(clLime, Rect(Width(QStringLiteral("b")) + 1, gh, 300, 2 * gh)), 0);

    // A subscript from the middle of a line on lowers only its own text.
    const auto lowestInkRow = [&](const TRect& box) {
        for (int y = box.Bottom - 1; y >= box.Top; --y)
            if (InkPixels(Rect(box.Left, y, box.Right, y + 1)) > 0)
                return y;
        return -1;
    };
    const int lineHeight = gh + gh / 4;
    const TRect x = Rect(0, 0, Width(QStringLiteral("x")) - 1, lineHeight);
    const TRect y = Rect(Width(QStringLiteral("x")) + 1, 0, Width(QStringLiteral("xy")), lineHeight);
    Clear();
    Draw(QStringLiteral("xy"));
    const int plainX = lowestInkRow(x), plainY = lowestInkRow(y);
    ASSERT_GT(plainX, 0);
    Clear();
    Draw(QStringLiteral("x<SUB>y<BR>z</SUB>"));
    EXPECT_EQ(lowestInkRow(x), plainX);
    EXPECT_GE(lowestInkRow(y), plainY + 2);
}

TEST_F(HTMLEngineTest, OnlyBlanksAreTrimmedAtTheLinesEnds)
{
    const QString spaces(2, QChar(0xA0));
    EXPECT_EQ(Draw(QStringLiteral("&#160;&#160;Indented"), true).XSize, Width(spaces + QStringLiteral("Indented")) + 2);
    EXPECT_EQ(Draw(QStringLiteral("  Indented"), true).XSize, Width(QStringLiteral("Indented")) + 2);
    EXPECT_EQ(Draw(QStringLiteral("a<BR>&#160;b"), true).XSize, Width(QChar(0xA0) + QStringLiteral("b")) + 2);
    Draw(QStringLiteral("&#160;&#160;Indented"));
    EXPECT_EQ(InkPixels(Rect(0, 0, Width(spaces), 200)), 0);
    EXPECT_GT(InkPixels(Rect(0, 0, 300, 200)), 10);
}

TEST_F(HTMLEngineTest, AnOffsetInTheMiddleOfALineMovesOnlyWhatFollowsIt)
{
    // Mended: the painting pass started the line from the offset its measuring had just met,
    // so "abc" was painted at 100 under "def", and an anchor on "abc" was found at 0.
    const int gh = Canvas->TextHeight(QStringLiteral("gh"));
    const QImage offset = Picture([&] { Draw(QStringLiteral("abc<OF x=\"100\">def<BR>ghi")); });
    const QImage apart = Picture([&] {
        Draw(QStringLiteral("abc"));
        Draw(QStringLiteral("def"), false, Rect(100, 0, 300, 200));
        Draw(QStringLiteral("ghi"), false, Rect(100, gh, 300, 200));
    });
    EXPECT_EQ(offset, apart);

    const QString html = QStringLiteral("<A HREF=\"a\">abc</A><OF x=\"100\"><A HREF=\"d\">def</A><BR><A HREF=\"g\">ghi</A>");
    const struct {
        int X, Y;
        int Anchor;
        const char* Href;
    } points[] = {
        {Width(QStringLiteral("abc")) / 2, gh / 2, 1, "a"},
        {100 + Width(QStringLiteral("def")) / 2, gh / 2, 2, "d"},
        {100 + Width(QStringLiteral("ghi")) / 2, gh + gh / 2, 3, "g"},
        {Width(QStringLiteral("abcdef")) / 2 + Width(QStringLiteral("abc")), gh / 2, -1, ""},
        {Width(QStringLiteral("ghi")) / 2, gh + gh / 2, -1, ""},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.X << ", " << p.Y);
        const THTMLResult r = Draw(html, true, Rect(0, 0, 300, 200), false, p.X, p.Y);
        EXPECT_EQ(r.Hit, p.Anchor > 0);
        EXPECT_EQ(r.HitAnchor, p.Anchor);
        EXPECT_EQ(r.AnchorHref, QString::fromUtf8(p.Href));
    }
}

TEST_F(HTMLEngineTest, AFloatingPictureNarrowsTheLinesBesideItWhereverTheRectangleStarts)
{
    // Mended: the picture's bottom (its height) was compared with the lines' tops in the
    // canvas: in a rectangle starting at y 60 the second line was painted across the picture.
    TContainerPicture pic(QStringLiteral("pic"), 20, 60, qRgb(255, 0, 0));
    const QString html = QStringLiteral("<IMG src=\"pic\" float=\"left\">one<BR>two<BR>three<BR>four<BR>five");
    const QImage atTop = Picture([&] { Draw(html, false, Rect(0, 0, 300, 200), false, -1, -1, true, &pic.Container); });
    const QImage lower = Picture([&] { Draw(html, false, Rect(0, 60, 300, 200), false, -1, -1, true, &pic.Container); });
    EXPECT_EQ(lower.copy(0, 60, 300, 140), atTop.copy(0, 0, 300, 140));
    // Nothing but the picture lies in its columns while beside it.
    EXPECT_EQ(CountPixels(clRed, Rect(0, 60, 20, 120)), 20 * 60);
}

// Offsets, indents, alignments and floating pictures are measured from the area's left edge:
// an area moved right paints the same picture moved right, and is hit at the same places moved.
TEST_F(HTMLEngineTest, AnAreaMovedRightPaintsAndHitsTheSameMovedRight)
{
    TContainerPicture pic(QStringLiteral("pic"), 20, 30, qRgb(255, 0, 0));
    const char* const cases[] = {
        "<of x=\"20\"><font color=\"#FF0000\">Hello</font></o> world<br>next",
        "<br><of x=\"75\">mix <a href=\"x\">high</a></o>",
        "ab<of x=\"40\">cd <a href=\"x\">ef</a> gh ij kl mn op qr st uv wx yz<br>after</of> back",
        "Name:<ind x=\"90\"><a href=\"x\">value</a><br>Other:<ind x=\"90\">more",
        "<p indent=\"30\">indented <a href=\"x\">text</a> that runs on and on over lines",
        "<p align=\"right\">right <a href=\"x\">link</a><br><p align=\"center\">centred <of x=\"10\">offset",
        "<img src=\"pic\" float=\"left\">beside <a href=\"x\">the</a> picture and below it<br>more<br>more",
        "<img src=\"pic\" float=\"right\">beside <a href=\"x\">the</a> picture<br>more<br>more",
    };
    const int width = 180, shift = 100;
    for (const char* html : cases)
        for (const bool wrap : {true, false}) {
            SCOPED_TRACE(testing::Message() << html << (wrap ? " wrapped" : ""));
            const QString markup = QString::fromUtf8(html);
            const QImage atZero =
                Picture([&] { Draw(markup, false, Rect(0, 0, width, 200), wrap, -1, -1, true, &pic.Container); });
            const QImage moved =
                Picture([&] { Draw(markup, false, Rect(shift, 0, shift + width, 200), wrap, -1, -1, true, &pic.Container); });
            EXPECT_EQ(moved.copy(shift, 0, 300 - shift, 200), atZero.copy(0, 0, 300 - shift, 200));
            int leftOfTheArea = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < shift; ++x)
                    leftOfTheArea += (moved.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
            EXPECT_EQ(leftOfTheArea, 0);
            for (int y = 2; y < 60; y += 5)
                for (int x = 0; x < width; x += 3) {
                    const THTMLResult here =
                        Draw(markup, true, Rect(0, 0, width, 200), wrap, x, y, true, &pic.Container);
                    const THTMLResult there =
                        Draw(markup, true, Rect(shift, 0, shift + width, 200), wrap, x + shift, y, true, &pic.Container);
                    ASSERT_EQ(there.HitAnchor, here.HitAnchor) << x << ", " << y;
                }
        }
}

// A text's background lies under its own text only: a paragraph background met in the middle of
// a line starts where the paragraph does (the text before it keeps every pixel and its anchor is
// hit on it), and a text, highlight or hover background beside a taller picture covers the rows
// its text is drawn in.
TEST_F(HTMLEngineTest, BackgroundsLieUnderTheirOwnTextOnly)
{
    for (const char* align : {"", "<p align=\"center\">", "<p align=\"right\">"}) {
        SCOPED_TRACE(align);
        const QString before = QString::fromLatin1(align) + QStringLiteral("<a href=\"x\"><font color=\"#FF0000\">high</font></a> ");
        Clear();
        Draw(before + QStringLiteral("mix"));
        const int red = CountPixels(clRed);
        ASSERT_GT(red, 10);
        int left = 300;
        for (int x = 0; x < 300 && left == 300; ++x)
            for (int y = 0; y < 20; ++y)
                if (Canvas->Pixels(x, y) == clRed) {
                    left = x;
                    break;
                }
        for (const char* paragraph : {"<p bgcolor=\"#C0C0FF\">mix</p>", "<p bgcolor=\"#C0C0FF\" bgcolorto=\"#00FF00\">mix</p>"}) {
            Clear();
            Draw(before + QString::fromLatin1(paragraph));
            EXPECT_EQ(CountPixels(clRed), red) << paragraph;
            const THTMLResult hit = Draw(before + QString::fromLatin1(paragraph), true, Rect(0, 0, 300, 200), false,
                                         left + Width(QStringLiteral("high")) / 2, 6);
            EXPECT_EQ(hit.AnchorHref, QStringLiteral("x")) << paragraph;
        }
    }

    // A background met after a word in its line: the word keeps the pixels its last letter puts
    // past its own width (an "f" after an "l"), wherever it shows red without the background.
    // Mended: the background of the text after it (text, highlight, hover and span
    // backgrounds) and a paragraph's were painted over them.
    const auto red = [](QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60; };
    const auto paint = [&](const QString& html) {
        return Picture([&] {
            QString href, plain, title;
            int xSize = 0, ySize = 0, anchors = 0, hit = -1;
            TRect hitRect;
            DrawHTMLText(Canvas, QStringLiteral("<b><font size=\"14\"><font color=\"#FF0000\">lf</font>%1</font></b>").arg(html),
                         Rect(0, 0, 300, 200), nullptr, -1, -1, -1, -1, 1, false, false, false, false, true, false, false,
                         false, 1.0, clBlue, clLime, clNone, clGray, href, plain, title, xSize, ySize, anchors, hit,
                         hitRect, nullptr, nullptr, 0, bdLeftToRight, clLime, clBlue, 0, 1.0f);
        });
    };
    const QImage alone = paint(QStringLiteral(" mix"));
    for (const char* after : {"<font bgcolor=\"#00FF00\"> mix</font>", "<hi> mix</hi>", "<a href=\"x\"> mix</a>",
                              "<span style=\"background-color:#00FF00\"> mix</span>", "<p bgcolor=\"#00FF00\"> mix",
                              "<p bgcolor=\"#00FF00\" bgcolorto=\"#00FFFF\"> mix"}) {
        const QImage behind = paint(QString::fromLatin1(after));
        int redPixels = 0, hidden = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                if (red(alone.pixel(x, y))) {
                    ++redPixels;
                    hidden += red(behind.pixel(x, y)) ? 0 : 1;
                }
        EXPECT_GT(redPixels, 20);
        EXPECT_EQ(hidden, 0) << after;
    }

    TContainerPicture tall(QStringLiteral("tall"), 16, 40, qRgb(255, 0, 0));
    const auto rows = [&](TColor color) {
        QRect span;
        for (int y = 0; y < 200; ++y)
            for (int x = 20; x < 300; ++x)
                if (Canvas->Pixels(x, y) == color)
                    span |= QRect(x, y, 1, 1);
        return std::pair(span.top(), span.bottom());
    };
    for (const char* html : {"<img src=\"tall\"><font bgcolor=\"#00FF00\">high</font>",
                             "<img src=\"tall\" align=\"middle\"><font bgcolor=\"#00FF00\">high</font>",
                             "<img src=\"tall\" align=\"top\"><font bgcolor=\"#00FF00\">high</font>",
                             "<img src=\"tall\"><hi>high</hi>", "<img src=\"tall\"><a href=\"x\">high</a>"}) {
        SCOPED_TRACE(html);
        Clear();
        QString href, plain, title;
        int xSize = 0, ySize = 0, anchors = 0, hit = -1;
        TRect hitRect;
        DrawHTMLText(Canvas, QString::fromLatin1(html), Rect(0, 0, 300, 200), nullptr, -1, -1, -1, -1, 1, false, false,
                     false, false, true, false, false, false, 1.0, clBlue, clLime, clNone, clGray, href, plain, title,
                     xSize, ySize, anchors, hit, hitRect, nullptr, &tall.Container, 0, bdLeftToRight, clLime, clBlue, 0,
                     1.0f);
        const auto text = rows(clBlue);
        const auto background = rows(clLime);
        ASSERT_GE(text.second, text.first);
        EXPECT_LE(background.first, text.first);
        EXPECT_GE(background.second, text.second);
        EXPECT_LE(background.second - background.first, Canvas->TextHeight(QStringLiteral("gh")));
    }
}

// A paragraph's background ends with its P end tag, whatever P tags it holds: the brush comes back
// to the colour it had before the coloured paragraph began, so the text after the paragraph has
// no background. Mended: every P saved the brush, so a second P inside a coloured paragraph saved
// the paragraph's colour and its end tag brought it back behind all the text after it.
TEST_F(HTMLEngineTest, AParagraphBackgroundEndsWithItsParagraph)
{
    // Below the two rows a gradient paragraph's band reaches past its line.
    const TRect secondLine = Rect(0, gh() + 2, 300, 2 * gh());
    const struct {
        const char* Html;
        bool SecondLineFilled;
    } cases[] = {
        {"<p bgcolor=\"#FF0000\">a</p>after", false},
        {"<p bgcolor=\"#FF0000\">a<p align=\"right\">b</p>after", false},
        {"<p bgcolor=\"#FF0000\">a<p indent=\"4\">b<p align=\"center\">c</p>after", false},
        {"<p bgcolor=\"#FF0000\">a<p bgcolor=\"#FF0000\" bgcolorto=\"#00FF00\">b</p>after", false},
        // Still the coloured paragraph on the second line: its band is filled there.
        {"<p bgcolor=\"#FF0000\">a<p align=\"right\">b<br>after</p>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Html);
        Clear();
        Draw(QString::fromLatin1(c.Html));
        EXPECT_GT(CountPixels(clRed, Rect(0, 0, 300, gh())), 100);
        if (!c.SecondLineFilled)
            EXPECT_EQ(CountPixels(clRed, secondLine), 0);
        else
            EXPECT_GT(CountPixels(clRed, secondLine), 100);
    }
}

// A P end tag ends the innermost coloured paragraph still open, and its colour goes back to the
// one before it; a P without a colour saved nothing, and its end leaves the background around it
// (a FONT or SPAN background, a highlight) as it is. Mended: every P end tag brought back the one
// brush the last coloured paragraph saved, so the text after a plain paragraph lost the
// background around it, or took one from an earlier paragraph.
TEST_F(HTMLEngineTest, AParagraphEndKeepsTheBackgroundAroundIt)
{
    const TColor yellow = clYellow, green = clLime, red = clRed, blue = clBlue;
    const TColor highlight = TColor(ColorToRGB(clHighlight));
    Canvas->Font()->SetColor(clBlack);
    // Each check: on the given line, the text after `before` shows the colour or not.
    struct TCheck {
        int Line;
        const char* Before;
        const char* Text;
        TColor Color;
        bool Shown;
    };
    const struct {
        const char* Html;
        std::vector<TCheck> Checks;
    } cases[] = {
        {"<font bgcolor=\"#FFFF00\"><p>Note one.</p><p>Note two.</p></font>after",
         {{0, "", "Note one.", yellow, true}, {1, "", "Note two.", yellow, true}, {2, "", "after", yellow, false}}},
        {"<font bgcolor=\"#FFFF00\">aaa<p>bbb</p>ccc</font>ddd",
         {{0, "aaa", "bbb", yellow, true}, {1, "", "ccc", yellow, true}, {1, "ccc", "ddd", yellow, false}}},
        {"<span style=\"background-color:#FFFF00\">aaa<p>bbb</p>ccc</span>ddd",
         {{0, "aaa", "bbb", yellow, true}, {1, "", "ccc", yellow, true}, {1, "ccc", "ddd", yellow, false}}},
        {"<hi>aaa<p>bbb</p>ccc</hi>ddd",
         {{0, "aaa", "bbb", highlight, true}, {1, "", "ccc", highlight, true}, {1, "ccc", "ddd", highlight, false}}},
        // Not a colour left over from an earlier paragraph.
        {"<font bgcolor=\"#00FF00\"><p bgcolor=\"#FF0000\">aaa</p></font>bbb<p>ccc</p>ddd",
         {{0, "", "aaa", red, true}, {1, "", "bbbccc", green, false}, {1, "", "bbbccc", red, false},
          {2, "", "ddd", green, false}, {2, "", "ddd", red, false}}},
        // Coloured paragraphs inside each other: each end brings back the colour around it.
        {"<font bgcolor=\"#FFFF00\"><p bgcolor=\"#FF0000\">a<p bgcolor=\"#0000FF\">b</p>c</p>d</font>e",
         {{0, "a", "b", blue, true}, {1, "", "c", red, true}, {1, "", "c", blue, false},
          {2, "", "d", yellow, true}, {2, "", "d", red, false}, {2, "d", "e", yellow, false}}},
    };
    const int lineHeight = gh();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Html);
        Clear();
        Draw(QString::fromLatin1(c.Html));
        for (const TCheck& check : c.Checks) {
            SCOPED_TRACE(testing::Message() << check.Line << " " << check.Text);
            const int left = Width(QString::fromLatin1(check.Before));
            const TRect box = Rect(left + 1, check.Line * lineHeight + 1,
                                   left + Width(QString::fromLatin1(check.Text)) - 1, (check.Line + 1) * lineHeight - 1);
            if (check.Shown)
                EXPECT_GT(CountPixels(check.Color, box), box.Width() * box.Height() / 3);
            else
                EXPECT_EQ(CountPixels(check.Color, box), 0);
        }
    }
}

// Each pass of a line starts from the state the line starts with, whatever tag ends the line: a
// tag at a line's end that changes the list, the paragraph or the text state changes nothing
// the line shows. Mended: the drawing pass started from what the measuring pass left of the
// list (an OL at the line's end painted a bullet item as "1.", an UL a numbered item as a
// bullet, and an OL the second item as "1."), and the number widened the line past its measure.
TEST_F(HTMLEngineTest, ATagThatEndsALineChangesNothingTheLineShows)
{
    TContainerPicture stretch(QStringLiteral("stretch"), 10, 10, qRgb(0, 255, 255));
    const struct {
        const char* Html;
        const char* End;
        TRect Area;
    } cases[] = {
        {"<UL><LI><LI>bntzhttc <FONT SIZE=\"1\">sefgwg</FONT> <IMG src=\"stretch\" width=\"18\" height=\"13\"> nf "
         "<FONT COLOR=\"#00ff55\">dike",
         "<OL>", Rect(30, 10, 250, 190)},
        {"<UL><LI>aaa bbb", "<OL>", Rect(0, 0, 300, 200)},
        {"<OL><LI>aaa bbb", "<UL>", Rect(0, 0, 300, 200)},
        {"<OL><LI>aaa<LI>bbb", "<OL>", Rect(0, 0, 300, 200)},
        {"<OL><LI>aaa<LI>bbb</OL><LI>ccc", "<OL>", Rect(0, 0, 300, 200)},
        {"<FONT BGCOLOR=\"#FFFF00\">aaa<P BGCOLOR=\"#FF0000\">bbb", "</P>", Rect(0, 0, 300, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Html);
        const QString html = QString::fromLatin1(c.Html);
        const QString ended = html + QString::fromLatin1(c.End);
        const QImage alone = Picture([&] { Draw(html, false, c.Area, false, -1, -1, true, &stretch.Container); });
        const QImage withEnd = Picture([&] { Draw(ended, false, c.Area, false, -1, -1, true, &stretch.Container); });
        EXPECT_TRUE(alone == withEnd);
        const int width = Draw(html, true, c.Area, false, -1, -1, true, &stretch.Container).XSize;
        EXPECT_EQ(Draw(ended, true, c.Area, false, -1, -1, true, &stretch.Container).XSize, width);
        EXPECT_EQ(Draw(ended, false, c.Area, false, -1, -1, true, &stretch.Container, true).XSize, width);
    }
}

// A focused anchor that runs over two lines has its focus rectangle drawn on both: the second
// line's drawing starts with the anchor's rectangle open. Mended: the measuring pass of the
// second line closed it, so the drawing pass drew none there.
TEST_F(HTMLEngineTest, AFocusedAnchorOverTwoLinesIsFramedOnBoth)
{
    const QString html = QStringLiteral("<A HREF=\"x\">aaa<BR>bbb</A> ccc");
    QString href, plain, title;
    int xSize = 0, ySize = 0, count = 0, hit = -1;
    TRect hitRect;
    const auto paint = [&](int focus) {
        Clear();
        DrawHTMLText(Canvas, html, Rect(0, 0, 300, 200), nullptr, -1, -1, focus, -1, 1, false, false, false, false,
                     true, false, false, false, 1.0, clNavy, clNone, clNone, clGray, href, plain, title, xSize, ySize,
                     count, hit, hitRect, nullptr, nullptr, 0, bdLeftToRight, clHighlight, clHighlightText, 0, 1.0f);
        return Bitmap.Image()->copy();
    };
    const QImage plainImage = paint(-1), focused = paint(0);
    // The rows of each line where the frame differs from the unfocused paint.
    const auto changed = [&](int line) {
        int pixels = 0;
        for (int y = line * gh(); y < (line + 1) * gh(); ++y)
            for (int x = 0; x < 300; ++x)
                if (plainImage.pixel(x, y) != focused.pixel(x, y))
                    ++pixels;
        return pixels;
    };
    EXPECT_GT(changed(0), 10);
    EXPECT_GT(changed(1), 10);
    // Not around the text after the anchor.
    for (int y = 0; y < 200; ++y)
        for (int x = Width(QStringLiteral("bbb ")) + 2; x < 300; ++x)
            ASSERT_EQ(plainImage.pixel(x, y), focused.pixel(x, y)) << x << ", " << y;
}

// Without word wrap a run too near the right edge to be drawn is neither drawn nor hit, and
// ends nothing: an offset that moves back places what follows on the line, which is drawn and
// hit there. Mended: such a run ended the line, so nothing after the offset was drawn.
TEST_F(HTMLEngineTest, AnOffsetBackAfterARunAtTheRightEdgeDrawsWhatFollows)
{
    TContainerPicture pic(QStringLiteral("pic"), 12, 8, qRgb(0, 255, 255));
    const TRect area = Rect(0, 0, 100, 200);
    const int lWidth = Width(QStringLiteral("l"));
    // The first run at the edge, and where a run that starts left of the edge less the width of
    // "l" would be drawn.
    for (const int edge : {97, 100 - lWidth}) {
        for (const char* after : {"visible", "<img src=\"pic\">"}) {
            const QString html = QStringLiteral("<of x=\"%1\">x<of x=\"10\">").arg(edge) + QString::fromLatin1(after);
            SCOPED_TRACE(html.toStdString());
            Clear();
            Draw(html, false, area, false, -1, -1, true, &pic.Container);
            EXPECT_GT(InkPixels(Rect(10, 0, 60, gh())), 10);
            // The run at the edge is not drawn.
            EXPECT_EQ(InkPixels(Rect(60, 0, 300, 200)), 0);
        }
    }
    const QString anchors = QStringLiteral("<of x=\"97\"><a href=\"edge\">x</a><of x=\"10\"><a href=\"back\">visible</a>");
    EXPECT_EQ(Draw(anchors, true, area, false, 10 + Width(QStringLiteral("visible")) / 2, gh() / 2).AnchorHref,
              QStringLiteral("back"));
    EXPECT_EQ(Draw(anchors, true, area, false, 98, gh() / 2).AnchorHref, QString());
}

// A non-breaking space does not wrap, whatever follows it: a tag and a word wider than the room,
// a word that does not fit in the rest of the line, or a picture. Mended: the line broke at the
// tag after the non-breaking space.
TEST_F(HTMLEngineTest, NoLineBreaksAfterANonBreakingSpace)
{
    TContainerPicture pic(QStringLiteral("pic"), 12, 8, qRgb(0, 255, 255));
    const int width = Width(QStringLiteral("see ")) + 4;
    ASSERT_GT(width, 12);
    for (const char* markup : {"see&nbsp;<a href=\"x\"><font color=\"#FF0000\">wwwwwwwwwwwwwwww</font></a>",
                               "see&nbsp;<b><font color=\"#FF0000\">wwwwwwwwwwwwwwww</font></b>",
                               "see&nbsp;<font color=\"#FF0000\">iii</font>", "see&nbsp;<img src=\"pic\">"}) {
        SCOPED_TRACE(markup);
        const QString html = QString::fromLatin1(markup);
        const THTMLResult measured = Draw(html, true, Rect(0, 0, width, 200), true, -1, -1, true, &pic.Container);
        Clear();
        Draw(html, false, Rect(0, 0, width, 200), true, -1, -1, true, &pic.Container);
        // The word or picture after the non-breaking space is on the line that holds it.
        EXPECT_EQ(measured.YSize, gh());
        EXPECT_GT(InkPixels(Rect(Width(QStringLiteral("see ")), 0, 300, gh())), 10);
        EXPECT_EQ(InkPixels(Rect(0, gh(), 300, 200)), 0);
    }
    // An ordinary blank still wraps.
    EXPECT_EQ(Draw(QStringLiteral("see <b>wwwwwwwwwwwwwwww</b>"), true, Rect(0, 0, width, 200), true).YSize, 2 * gh());
}

// A paint takes a line only when the line's whole band fits above the area's bottom (the
// first line always), and then a box of the measured height takes every line measured.
// Mended: a line was painted when its first font's height fitted, so a line that a larger
// font made taller was painted across the bottom, and a line lower than its first font was
// left out of a box of the measured height.
TEST_F(HTMLEngineTest, APaintTakesTheLinesThatFitAboveTheBottom)
{
    const int gh = Canvas->TextHeight(QStringLiteral("gh"));
    const QString taller = QStringLiteral("a<BR>b<FONT SIZE=\"14\">B</FONT>");
    const TRect area = Rect(0, 0, 300, 2 * gh + 2);
    const THTMLResult painted = Draw(taller, false, area);
    EXPECT_EQ(painted.YSize, gh);
    EXPECT_EQ(InkPixels(Rect(0, area.Bottom, 300, 200)), 0);
    EXPECT_EQ(Draw(taller, true, area).YSize, gh);

    const QString lower = QStringLiteral("a<BR><FONT SIZE=\"6\"><BR>");
    const THTMLResult measured = Draw(lower, true, Rect(0, 0, 300, 200), false, -1, -1, true, nullptr, true);
    ASSERT_LT(measured.YSize, 2 * gh);
    const TRect box = Rect(0, 0, 300, measured.YSize);
    EXPECT_EQ(Draw(lower, false, box).YSize, measured.YSize);
    EXPECT_EQ(Draw(lower, true, box).YSize, measured.YSize);
}

// The measured width holds every line: a line 2 pixels wider than the widest before it too, so
// a box of the measured width lays out the same lines. Mended: such a line left the width as it
// was and wrapped its last word in a box of that width.
TEST_F(HTMLEngineTest, TheMeasuredWidthHoldsEveryLine)
{
    const int gh = Canvas->TextHeight(QStringLiteral("gh"));
    const int first = Width(QStringLiteral("mmmm"));
    for (const int wider : {1, 2, 3}) {
        const QString html =
            QStringLiteral("mmmm<BR><IND x=\"%1\">i").arg(first + wider - Width(QStringLiteral("i")));
        const THTMLResult r = Draw(html, true, Rect(0, 0, 300, 200), true);
        EXPECT_EQ(r.XSize, first + wider + 2) << wider;
        EXPECT_EQ(Draw(html, true, Rect(0, 0, r.XSize, 200), true).YSize, 2 * gh) << wider;
    }
}

// A box of the measured width lays the lines out as the area did, also when a line fills the
// area or comes within 2 pixels of its edge. Mended: the measured width was the widest line + 2
// whatever the area, so a line beside a picture floating right (which fills the area) or a
// picture 1 pixel short of the edge made a box wider than the area, in which the word that
// had to start the second line fitted on the first.
TEST_F(HTMLEngineTest, ABoxOfTheMeasuredWidthWrapsAsTheAreaDid)
{
    TContainerPicture pic(QStringLiteral("pic"), 14, 10, qRgb(0, 255, 0));
    const int gh = Canvas->TextHeight(QStringLiteral("gh"));
    // "cc dd" is exactly as wide as the area: "dd" starts the second line.
    const int area = Width(QStringLiteral("cc ")) + Width(QStringLiteral("dd"));
    const QString words = QStringLiteral("cc <FONT COLOR=\"#FF0000\">dd</FONT>");
    const struct {
        QString Html;
        int XSize;
    } cases[] = {
        {words + QStringLiteral(" <IMG src=\"pic\" float=\"right\">"), area},
        // The picture's line takes its width + 2: it ends 1 pixel short of the edge.
        {words + QStringLiteral("<BR><IMG src=\"pic\" width=\"%1\" height=\"4\">").arg(area - 3), area},
        // Lines that end 2 pixels or more short of the edge are measured 2 pixels wider.
        {words + QStringLiteral("<BR><IMG src=\"pic\" width=\"%1\" height=\"4\">").arg(area - 4), area},
        {words + QStringLiteral("<BR><IMG src=\"pic\" width=\"%1\" height=\"4\">").arg(area - 5), area - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Html.toStdString());
        const THTMLResult r = Draw(c.Html, true, Rect(0, 0, area, 200), true, -1, -1, true, &pic.Container);
        EXPECT_EQ(r.XSize, c.XSize);
        for (const int width : {area, r.XSize}) {
            Clear();
            Draw(c.Html, false, Rect(0, 0, width, 200), true, -1, -1, true, &pic.Container);
            EXPECT_EQ(CountPixels(clRed, Rect(0, 0, 300, gh)), 0) << width;
            EXPECT_GT(CountPixels(clRed, Rect(0, gh, 300, 2 * gh)), 0) << width;
        }
    }
}

// Leaning text ends at the area's right edge, also at the end of a right-aligned line.
// Mended: it reached 2 pixels past it.
TEST_F(HTMLEngineTest, LeaningTextStaysInTheArea)
{
    for (const bool wrap : {true, false}) {
        Clear();
        Draw(QStringLiteral("<p align=\"right\"><i><b><font size=\"14\">ffff</font></b></i>"), false,
             Rect(0, 0, 100, 200), wrap);
        EXPECT_GT(InkPixels(Rect(0, 0, 100, 200)), 20);
        EXPECT_EQ(InkPixels(Rect(100, 0, 300, 200)), 0) << wrap;
    }
}

// Without word wrap a run cut with an ellipsis at the line's right edge ends what the line
// shows: what follows it lies past the edge, is not drawn and is not hit. Mended: the next run
// was drawn in what room the dots left, as a second ellipsis over the first, and hit there.
TEST_F(HTMLEngineTest, NothingFollowsARunCutAtTheRightEdge)
{
    // The picture is wider than the area: it stays on its line.
    const QString html = QStringLiteral("<b><font color=\"#FF0000\">aaaaaaaaaaaa</font><a href=\"x\"><font "
                                        "color=\"#00FF00\">bbbbbbbb</font></a> <img src=\"pic\"></b>");
    TContainerPicture pic(QStringLiteral("pic"), 100, 10, qRgb(0, 255, 255));
    for (int width = 30; width < 70; ++width) {
        SCOPED_TRACE(width);
        Clear();
        Draw(html, false, Rect(0, 0, width, 200), false, -1, -1, true, &pic.Container);
        EXPECT_GT(CountPixels(clRed), 0);
        EXPECT_EQ(CountPixels(clLime), 0);
        EXPECT_EQ(CountPixels(clAqua), 0);
        for (int x = width - 8; x < width; ++x)
            EXPECT_NE(Draw(html, true, Rect(0, 0, width, 200), false, x, gh() / 2).AnchorHref, QStringLiteral("x")) << x;
    }
}

// Without word wrap a run that starts closer to the right edge than the width of "l" is not
// painted: a point there hits no anchor, and what follows on the line (a picture inside the
// anchor, wider than the area, so it stays on the line) is neither painted nor hit. Mended: the
// hit test found the anchor where nothing of it was painted, and the picture after it was
// painted past the right edge.
TEST_F(HTMLEngineTest, ARunAtTheRightEdgeThatIsNotPaintedIsNotHit)
{
    TContainerPicture pic(QStringLiteral("pic"), 100, 8, qRgb(0, 255, 255));
    const QString html = QStringLiteral("<B><FONT COLOR=\"#FF0000\">aaaa</FONT><A HREF=\"x\"><FONT COLOR=\"#00FF00\">bbbb</FONT>"
                                        "<IMG src=\"pic\"></A></B>");
    Canvas->Font()->SetStyle(FontStyleBit(fsBold));
    const int start = Width(QStringLiteral("aaaa"));
    const int lWidth = Width(QStringLiteral("l"));
    ASSERT_GT(lWidth, 1);
    for (int edge = start; edge < start + lWidth; ++edge) {
        SCOPED_TRACE(edge);
        Clear();
        Draw(html, false, Rect(0, 0, edge, 200), false, -1, -1, true, &pic.Container);
        EXPECT_GT(CountPixels(clRed), 0);
        EXPECT_EQ(CountPixels(clLime), 0);
        EXPECT_EQ(CountPixels(clAqua), 0);
        for (int x = start; x <= edge + 8; ++x)
            for (const int y : {2, gh() / 2, gh() - 2})
                EXPECT_NE(Draw(html, true, Rect(0, 0, edge, 200), false, x, y, true, &pic.Container).AnchorHref,
                          QStringLiteral("x"))
                    << x << ", " << y;
    }
}

// A leaning anchor cut with an ellipsis before a picture floating right is drawn as it was cut
// and measured: every column of its ink hits it. Mended: it was drawn in a rectangle 2 pixels
// wider than it was cut in, and showed more than it was hit as.
TEST_F(HTMLEngineTest, ALeaningRunCutWithAnEllipsisIsHitWhereverItIsPainted)
{
    TContainerPicture pic(QStringLiteral("pic"), 20, 8, qRgb(0, 0, 255));
    const QString html = QStringLiteral("<IMG src=\"pic\" float=\"right\"><B><I><A HREF=\"x\"><FONT COLOR=\"#00FF00\">"
                                        "abcdefghijklmnopqrstuvwxyz</FONT></A></I></B>");
    for (int width = 80; width < 110; ++width) {
        SCOPED_TRACE(width);
        const TRect area = Rect(0, 0, width, 200);
        Clear();
        Draw(html, false, area, false, -1, -1, true, &pic.Container);
        int right = -1;
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < gh(); ++y)
                if (Canvas->Pixels(x, y) == clLime)
                    right = std::max(right, x);
        ASSERT_GT(right, 0);
        for (int x = right - 3; x <= right; ++x)
            EXPECT_EQ(Draw(html, true, area, false, x, gh() / 2, true, &pic.Container).AnchorHref, QStringLiteral("x")) << x;
    }
}

// A line of words parted by tabs, unwrapped as in a label or a status bar panel, is laid out as
// the drawing layer lays out the run in one piece: its tabs reach the stops DrawText gives from
// the run's start (a run after a tag starts anew), it is as high as the text's height, and a
// line too long for the area is cut with an ellipsis, in areas at x 0 and away from it.
TEST_F(HTMLEngineTest, TabbedLinesAreLaidOutAsDrawTextLaysOutTheirRuns)
{
    const UINT flags = DT_BOTTOM | DT_SINGLELINE | DT_EXPANDTABS | DT_END_ELLIPSIS;
    const QString repeated = QStringLiteral("a\tb ").repeated(40);
    for (const QString& text : {QStringLiteral("a\tb"), QStringLiteral("abcdefghijkl\tx"), QStringLiteral("ab\tcd\tef gh"),
                                QStringLiteral("x\t\ty"), QStringLiteral("&amp;\tw\t&lt;"), repeated}) {
        for (const TRect& area : {Rect(0, 0, 300, 40), Rect(37, 5, 137, 45)}) {
            SCOPED_TRACE(testing::Message() << text.left(20).toStdString() << " at x " << area.Left);
            QString shown = text;
            shown.replace(QLatin1String("&amp;"), QLatin1String("&&")).replace(QLatin1String("&lt;"), QLatin1String("<"));
            const int height = Canvas->TextHeight(shown);
            TRect box = Rect(area.Left, area.Top, area.Right, area.Top + height);
            TRect measured = box;
            DrawText(Canvas->Handle(), shown, -1, &measured, flags | DT_CALCRECT);
            const THTMLResult checked = Draw(text, true, area);
            EXPECT_EQ(checked.XSize, measured.Right - measured.Left + 2);
            EXPECT_EQ(checked.YSize, height);
            const QImage painted = Picture([&] { Draw(text, false, area); });
            const QImage expected = Picture([&] {
                SetBkMode(Canvas->Handle(), TRANSPARENT);
                DrawText(Canvas->Handle(), shown, -1, &box, flags);
            });
            EXPECT_EQ(painted, expected);
        }
    }
    // After a tag the run's tabs count from where the run starts.
    const QImage painted = Picture([&] { Draw(QStringLiteral("ab<B></B>\tc"), false); });
    const QImage expected = Picture([&] {
        SetBkMode(Canvas->Handle(), TRANSPARENT);
        TRect first = Rect(0, 0, 300, gh());
        DrawText(Canvas->Handle(), QStringLiteral("ab"), -1, &first, flags);
        TRect second = Rect(Width(QStringLiteral("ab")), 0, 300, gh());
        DrawText(Canvas->Handle(), QStringLiteral("\tc"), -1, &second, flags);
    });
    EXPECT_EQ(painted, expected);
}

TEST_F(HTMLEngineTest, MeasuringReportsThePaintedSize)
{
    // Mended: measuring kept a paragraph's line-height factor past its closing tag, and
    // measuring alone took a floating picture's line as high as the picture.
    const int gh = Canvas->TextHeight(QStringLiteral("gh"));
    TContainerPicture pic(QStringLiteral("pic"), 20, 3 * gh, qRgb(255, 0, 0));
    const struct {
        const char* Html;
        int Height;
    } cases[] = {
        {"<P LINE-HEIGHT=\"2\">a</P>b<BR>c", 2 * gh + 2 * gh},
        {"<P LINE-HEIGHT=\"1.5\">a<BR>b</P>c", 2 * int(std::nearbyint(1.5 * gh)) + gh},
        {"<IMG src=\"pic\" float=\"left\">one<BR>two", 2 * gh},
        // Nothing follows a right-floating picture on its line: it takes a line of its own.
        {"<IMG src=\"pic\" float=\"right\">one<BR>two<BR>three<BR>four", 5 * gh},
        {"<IMG src=\"pic\">one<BR>two", 3 * gh + gh},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Html);
        const QString html = QString::fromUtf8(c.Html);
        const TRect area = Rect(0, 0, 300, 200);
        const THTMLResult painted = Draw(html, false, area, true, -1, -1, true, &pic.Container);
        const THTMLResult checked = Draw(html, true, area, true, -1, -1, true, &pic.Container);
        const THTMLResult measured = Draw(html, true, area, true, -1, -1, true, &pic.Container, true);
        EXPECT_EQ(painted.YSize, c.Height);
        EXPECT_EQ(checked.YSize, painted.YSize);
        EXPECT_EQ(measured.YSize, painted.YSize);
        EXPECT_EQ(checked.XSize, painted.XSize);
        EXPECT_EQ(measured.XSize, painted.XSize);
    }
}

TEST_F(HTMLEngineTest, HugeValuesInTheMarkupAreHeldWithinReach)
{
    // Mended: LINE-HEIGHT="1e9" gave a negative height through an out-of-range conversion, and
    // an offset near the integer limit wrapped round and painted its text at x 0.
    const int gh = Canvas->TextHeight(QStringLiteral("gh"));
    EXPECT_GT(Draw(QStringLiteral("<P LINE-HEIGHT=\"1e9\">a</P>b"), true).YSize, 200);
    EXPECT_GT(Draw(QStringLiteral("<P LINE-HEIGHT=\"1e300\">a<BR>b<BR>c<BR>d<BR>e"), true, Rect(0, 0, 300, 200),
                   false, -1, -1, true, nullptr, true)
                  .YSize,
              200);
    // What follows such a value lands far outside the area; "abc" stays where it is.
    for (const char* html : {"abc<OF x=\"2147483647\">def", "abc<OF x=\"2147483647\">def<BR>ghi",
                             "abc<IND x=\"2147483647\">def", "abc<BR><P INDENT=\"2147483647\">def",
                             "abc<BR><FONT SIZE=\"2147483647\">def</FONT>"}) {
        SCOPED_TRACE(html);
        Clear();
        Draw(QString::fromUtf8(html));
        const TRect abc = Rect(0, 0, Width(QStringLiteral("abc")) + 1, gh);
        EXPECT_GT(InkPixels(abc), 10);
        EXPECT_EQ(InkPixels(Rect(0, 0, 300, 200)), InkPixels(abc));
    }
}

TEST(HTMLText, PlainTextAndTags)
{
    EXPECT_EQ(HTMLToPlainText(QStringLiteral("a<br>b<z>hidden</z><b>c</b>")), QStringLiteral("a\r\nbc"));
    EXPECT_EQ(HTMLToPlainText(QStringLiteral("a<z>x</Z>b")), QStringLiteral("axb"));
    EXPECT_EQ(HTMLToPlainText(QStringLiteral("abc<def")), QStringLiteral("abc<def"));
    EXPECT_EQ(RemoveTags(QStringLiteral("abc<def")), QStringLiteral("abc<def"));
    EXPECT_EQ(RemoveTags(QStringLiteral("<b>x</b>y<hr>")), QStringLiteral("xy"));
    EXPECT_EQ(HTMLToPlainText(QStringLiteral("<b>x</b><z>h</z>y")), QStringLiteral("xy"));
}

TEST(HTMLText, VisibleToRawPos)
{
    const QString html = QStringLiteral("<b>ab</b>c");
    EXPECT_EQ(VisibleToRawPos(html, 1), 1); // the tag in front of "a"
    EXPECT_EQ(VisibleToRawPos(html, 2), 5);
    EXPECT_EQ(VisibleToRawPos(html, 3), 6); // the closing tag in front of "c"
    EXPECT_EQ(VisibleToRawPos(html, 4), 11);
    EXPECT_EQ(VisibleToRawPos(html, 5), 0);
}

TEST(HTMLText, WrapMatchesInTagAndRemoveTagPairs)
{
    QString result;
    WrapMatchesInTag(QStringLiteral("<b>abc</b> abc"), QStringLiteral("bc"), QStringLiteral("hi"), result, true);
    EXPECT_EQ(result, QStringLiteral("<b>a<hi>bc</hi></b> a<hi>bc</hi>"));
    WrapMatchesInTag(QStringLiteral("aBC abc"), QStringLiteral("bc"), QStringLiteral("e"), result, false);
    EXPECT_EQ(result, QStringLiteral("a<e>BC</e> a<e>bc</e>"));
    WrapMatchesInTag(QStringLiteral("aBC"), QStringLiteral("bc"), QStringLiteral("e"), result, true);
    EXPECT_EQ(result, QStringLiteral("aBC"));
    // An empty search text finds nothing (and ends).
    WrapMatchesInTag(QStringLiteral("abc"), QString(), QStringLiteral("hi"), result, true);
    EXPECT_EQ(result, QStringLiteral("abc"));
    RemoveTagPairs(QStringLiteral("<HI>a</Hi><hi>b</hi><hi color=x>c"), QStringLiteral("hi"), result);
    EXPECT_EQ(result, QStringLiteral("ab<hi color=x>c"));
    int pos = -1;
    EXPECT_EQ(FindTextFrom(QStringLiteral("b"), QStringLiteral("abab"), 2, pos, true), 4);
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(FindTextFrom(QStringLiteral("x"), QStringLiteral("abab"), 0, pos, true), 0);
    EXPECT_EQ(pos, 0);
}

} // namespace
