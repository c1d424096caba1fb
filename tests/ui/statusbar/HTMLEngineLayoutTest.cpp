// The mini-HTML renderer over markup that uses every tag across line breaks, in the three
// alignments, with indents, offsets, floating and inline pictures and anchors on every line.
// Each case is painted and checked for what must hold whatever the markup:
//  - the middle of each painted anchor run hits that anchor, and a point far from any anchor's
//    ink hits none;
//  - measuring (CheckOnly, MeasureOnly) reports the size painting reports;
//  - with word wrap no ink lies left or right of the area.
// Each anchor's text is painted in a colour of its own, so its runs are found on the pixels.
#include "ui/statusbar/HTMLEngine.h"

#include "ContainerPicture.h"

#include <QImage>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int BitmapWidth = 320, BitmapHeight = 260;
const TRect Area = Rect(30, 10, 250, 250);

// The anchor colours ($BBGGRR), none of them one the markup paints otherwise.
const TColor AnchorColors[] = {0x00C000, 0xC000C0, 0xC0C000, 0x0080C0, 0xFF0080, 0x8000FF, 0x00FFC0, 0x606000};

// "<A HREF="n"><FONT COLOR=...>text</FONT></A>" for the n-th anchor (1-based).
QString Anchor(int n, const QString& text)
{
    const TColor c = AnchorColors[n - 1];
    const QString hex = QStringLiteral("#%1%2%3")
                            .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
                            .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                            .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
    return QStringLiteral("<A HREF=\"%1\"><FONT COLOR=\"%2\">%3</FONT></A>").arg(n).arg(hex, text);
}

struct TLayoutCase {
    const char* Name;
    QString Html;
    int Anchors;
    bool WordWrap;
};

std::vector<TLayoutCase> Cases()
{
    const auto A = Anchor;
    return {
        {"left, wrapped", QStringLiteral("Lorem <B>ipsum</B> ") + A(1, QStringLiteral("dolor sit")) +
             QStringLiteral(" amet <I>consectetur</I> adipiscing ") + A(2, QStringLiteral("elit sed")) +
             QStringLiteral(" do<BR>") + A(3, QStringLiteral("eiusmod")) +
             QStringLiteral(" tempor <U>incididunt</U> ut labore et dolore"),
         3, true},
        {"centred", QStringLiteral("<P ALIGN=\"CENTER\">") + A(1, QStringLiteral("centred link")) +
             QStringLiteral(" and text that wraps across lines ") + A(2, QStringLiteral("second")) +
             QStringLiteral("</P>after ") + A(3, QStringLiteral("three")),
         3, true},
        {"right", QStringLiteral("<P ALIGN=\"RIGHT\">right ") + A(1, QStringLiteral("aligned link")) +
             QStringLiteral(" words words words ") + A(2, QStringLiteral("end")) + QStringLiteral("<BR>") +
             A(3, QStringLiteral("next")) + QStringLiteral(" line <P ALIGN=\"LEFT\">") +
             A(4, QStringLiteral("left again")),
         4, true},
        {"indent", QStringLiteral("<P INDENT=\"30\">indented ") + A(1, QStringLiteral("anchor")) +
             QStringLiteral(" text goes on and on ") + A(2, QStringLiteral("wraps")) +
             QStringLiteral("</P><P INDENT=\"0\">") + A(3, QStringLiteral("flush")) + QStringLiteral(" text"),
         3, true},
        {"offsets", QStringLiteral("abc ") + A(1, QStringLiteral("one")) + QStringLiteral("<OF x=\"90\">") +
             A(2, QStringLiteral("two")) + QStringLiteral(" def<BR>") + A(3, QStringLiteral("three")) +
             QStringLiteral(" ghi</OF><BR>") + A(4, QStringLiteral("four")) + QStringLiteral(" Name:<IND x=\"120\">") +
             A(5, QStringLiteral("value")),
         5, true},
        {"inline pictures", QStringLiteral("before <IMG src=\"pic\"> ") + A(1, QStringLiteral("after picture")) +
             QStringLiteral(" <IMG src=\"pic\" align=\"middle\"> text ") + A(2, QStringLiteral("end")) +
             QStringLiteral(" <IMG src=\"pic\" align=\"top\">") + A(3, QStringLiteral("top")),
         3, true},
        {"left float", QStringLiteral("<IMG src=\"tall\" float=\"left\">") + A(1, QStringLiteral("beside")) +
             QStringLiteral(" the picture text text text ") + A(2, QStringLiteral("wrap")) +
             QStringLiteral(" more words here and there ") + A(3, QStringLiteral("below")) +
             QStringLiteral(" final words"),
         3, true},
        {"right float", QStringLiteral("<IMG src=\"tall\" float=\"right\">right float ") +
             A(1, QStringLiteral("link")) + QStringLiteral(" words words words words ") + A(2, QStringLiteral("two")) +
             QStringLiteral(" <P ALIGN=\"RIGHT\">") + A(3, QStringLiteral("three")),
         3, true},
        {"lists", QStringLiteral("<UL><LI>") + A(1, QStringLiteral("item one")) + QStringLiteral("<LI>item ") +
             A(2, QStringLiteral("two")) + QStringLiteral("</UL><OL><LI>first<LI>") + A(3, QStringLiteral("second")) +
             QStringLiteral("</OL>") + A(4, QStringLiteral("after")),
         4, true},
        {"every other tag",
         QStringLiteral("<FONT SIZE=\"12\">big</FONT> <SUB>sub</SUB> <SUP>sup</SUP> <S>strike</S> <SHAD>shadow</SHAD> "
                        "<HI>high</HI> <E>err</E> <Z>hidden</Z> <SPAN style=\"background-color:#FFFF00\">span</SPAN> ") +
             A(1, QStringLiteral("link one")) + QStringLiteral("<HR>") + A(2, QStringLiteral("after rule")) +
             QStringLiteral(" <BLINK>blink</BLINK> <STRONG>strong</STRONG> <STRIKE>x</STRIKE> "
                            "<FONT FACE=\"Courier New\" STYLE=\"font-size:9pt\">mono</FONT> <P BGCOLOR=\"#E0E0FF\">") +
             A(3, QStringLiteral("in a paragraph")) + QStringLiteral("</P>&amp; &lt;b&gt; &#169; ") +
             A(4, QStringLiteral("last")),
         4, true},
        {"without wrapping", QStringLiteral("<BODY BGCOLOR=\"#F0F0F0\"><P ALIGN=\"RIGHT\">") + A(1, QStringLiteral("right")) +
             QStringLiteral("<BR><P ALIGN=\"CENTER\">") + A(2, QStringLiteral("centre")) +
             QStringLiteral(" <R a=\"90\">up</R><BR><P ALIGN=\"LEFT\"><OF x=\"40\">") + A(3, QStringLiteral("left")) +
             QStringLiteral(" and a line longer than the area is wide, cut with an ellipsis"),
         3, false},
    };
}

class HTMLEngineLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Bitmap.SetSize(BitmapWidth, BitmapHeight);
        Canvas = Bitmap.Canvas();
        Canvas->Font()->SetName(QStringLiteral("Tahoma"));
        Canvas->Font()->SetHeight(-13);
        Canvas->Font()->SetColor(clBlack);
        Canvas->Font()->SetQuality(fqNonAntialiased);
    }

    struct TResult {
        bool Hit = false;
        QString Href;
        int XSize = 0, YSize = 0, HitAnchor = -1;
    };

    enum TMode { mdPaint, mdCheck, mdMeasure };
    TResult Run(const TLayoutCase& c, TMode mode, int x = -1, int y = -1)
    {
        if (mode == mdPaint) {
            Canvas->Brush()->SetColor(clWhite);
            Canvas->FillRect(Rect(0, 0, BitmapWidth, BitmapHeight));
        }
        TResult r;
        QString plain, title;
        int anchors = 0;
        TRect hitRect;
        r.Hit = DrawHTMLText(Canvas, c.Html, Area, nullptr, x, y, -1, -1, 1, mode != mdPaint, mode == mdMeasure, false,
                             false, true, false, c.WordWrap, false, 1.0, clBlue, clNone, clNone, clGray, r.Href, plain,
                             title, r.XSize, r.YSize, anchors, r.HitAnchor, hitRect, nullptr, &Pictures, 0,
                             bdLeftToRight, clHighlight, clHighlightText, 0, 1.0f);
        return r;
    }

    TColor Pixel(int x, int y) { return Canvas->Pixels(x, y); }

    TBitmap Bitmap;
    TCanvas* Canvas = nullptr;
    TContainerPicture Pic{QStringLiteral("pic"), 14, 10, qRgb(128, 128, 255)};
    TContainerPicture Tall{QStringLiteral("tall"), 24, 50, qRgb(128, 128, 255)};
    // Both pictures in one container.
    TPictureContainer Pictures{nullptr};
};

// A painted run of an anchor: the ink box of its colour within one band of rows.
struct TRun {
    int Anchor;
    TRect Box;
};

TEST_F(HTMLEngineLayoutTest, AnchorsSizesAndWrappingHoldForEveryTagAndLayout)
{
    for (TContainerPicture* source : {&Pic, &Tall}) {
        TPictureItem* item = Pictures.Items()->Add();
        item->SetName(source->Container.Items()->GetItem(0)->Name());
        item->SetPicture(source->Container.Items()->GetItem(0)->Picture());
    }
    for (const TLayoutCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        const TResult painted = Run(c, mdPaint);
        const QImage image = Bitmap.Image()->copy();

        // The painted anchor runs: rows holding an anchor's colour, split where a row holds none.
        std::vector<TRun> runs;
        for (int n = 1; n <= c.Anchors; ++n) {
            const QRgb rgb = qRgb(AnchorColors[n - 1] & 0xFF, (AnchorColors[n - 1] >> 8) & 0xFF,
                                  (AnchorColors[n - 1] >> 16) & 0xFF);
            TRun run{n, Rect(BitmapWidth, 0, -1, 0)};
            bool open = false;
            for (int y = 0; y <= BitmapHeight; ++y) {
                int left = BitmapWidth, right = -1;
                for (int x = 0; y < BitmapHeight && x < BitmapWidth; ++x)
                    if (image.pixel(x, y) == rgb) {
                        left = std::min(left, x);
                        right = std::max(right, x + 1);
                    }
                if (right > left) {
                    if (!open)
                        run = TRun{n, Rect(left, y, right, y + 1)};
                    run.Box.Left = std::min(run.Box.Left, left);
                    run.Box.Right = std::max(run.Box.Right, right);
                    run.Box.Bottom = y + 1;
                    open = true;
                } else if (open) {
                    runs.push_back(run);
                    open = false;
                }
            }
        }
        for (int n = 1; n <= c.Anchors; ++n)
            EXPECT_TRUE(std::any_of(runs.begin(), runs.end(), [&](const TRun& r) { return r.Anchor == n; }))
                << "anchor " << n << " is painted";

        // The middle of each run hits its anchor.
        for (const TRun& run : runs) {
            const int x = (run.Box.Left + run.Box.Right) / 2, y = (run.Box.Top + run.Box.Bottom) / 2;
            const TResult hit = Run(c, mdCheck, x, y);
            EXPECT_TRUE(hit.Hit) << "anchor " << run.Anchor << " at " << x << ", " << y;
            EXPECT_EQ(hit.HitAnchor, run.Anchor) << "at " << x << ", " << y;
            EXPECT_EQ(hit.Href, QString::number(run.Anchor)) << "at " << x << ", " << y;
        }
        // A point far from every anchor's ink (3 pixels across, a line's height up and down)
        // hits none.
        const int gh = Canvas->TextHeight(QStringLiteral("gh"));
        for (int y = Area.Top; y < Area.Bottom; y += 4)
            for (int x = Area.Left; x < Area.Right; x += 5) {
                const bool nearInk = std::any_of(runs.begin(), runs.end(), [&](const TRun& r) {
                    return x >= r.Box.Left - 3 && x < r.Box.Right + 3 && y >= r.Box.Top - gh && y < r.Box.Bottom + gh;
                });
                if (nearInk)
                    continue;
                const TResult hit = Run(c, mdCheck, x, y);
                EXPECT_FALSE(hit.Hit) << "at " << x << ", " << y;
                EXPECT_EQ(hit.HitAnchor, -1) << "at " << x << ", " << y;
            }

        // Measuring reports what painting reports.
        const TResult checked = Run(c, mdCheck);
        EXPECT_EQ(checked.XSize, painted.XSize);
        EXPECT_EQ(checked.YSize, painted.YSize);
        const TResult measured = Run(c, mdMeasure);
        EXPECT_EQ(measured.XSize, painted.XSize);
        EXPECT_EQ(measured.YSize, painted.YSize);

        // With word wrap nothing is painted left or right of the area (no word here is wider).
        if (c.WordWrap) {
            const TColor white = clWhite;
            for (int y = 0; y < BitmapHeight; ++y)
                for (int x = 0; x < BitmapWidth; ++x)
                    if (x < Area.Left || x >= Area.Right) {
                        ASSERT_EQ(Pixel(x, y), white) << "ink at " << x << ", " << y;
                    }
        }
    }
}

// The rows and columns where a colour is painted (empty when it is not).
QRect InkOf(const QImage& image, QRgb color)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// Mended: the room a run or picture had was the line's whole width, without the paragraph
// indent and (for pictures) the carried offset, so indented paragraphs were cut at the right
// edge in every alignment and a picture after an offset or an indent was painted past it.
// What does not fit in the room after them goes to the next line.
TEST_F(HTMLEngineLayoutTest, RunsAndPicturesFitInTheRoomAfterTheIndentAndTheOffset)
{
    TPictureItem* item = Pictures.Items()->Add();
    item->SetName(Pic.Container.Items()->GetItem(0)->Name());
    item->SetPicture(Pic.Container.Items()->GetItem(0)->Picture());
    const QString words = QStringLiteral("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor "
                                         "incididunt ut labore et dolore magna aliqua ut enim ad minim veniam");
    for (const char* html : {"<P ALIGN=\"RIGHT\" INDENT=\"40\">%1", "<P ALIGN=\"CENTER\" INDENT=\"40\">%1",
                             "<P INDENT=\"40\">%1", "<P ALIGN=\"RIGHT\"><OF x=\"40\">%1", "<P ALIGN=\"CENTER\"><OF x=\"40\">%1",
                             "<OF x=\"190\">ab <IMG src=\"pic\">", "<P INDENT=\"200\">ab <IMG src=\"pic\">",
                             "<P ALIGN=\"RIGHT\" INDENT=\"60\">ab <IMG src=\"pic\"> cd <IMG src=\"pic\">%1"}) {
        SCOPED_TRACE(html);
        const TLayoutCase c{"room", QString::fromLatin1(html).arg(words), 0, true};
        Run(c, mdPaint);
        const QImage image = Bitmap.Image()->copy();
        for (int y = 0; y < BitmapHeight; ++y)
            for (int x = Area.Right; x < BitmapWidth; ++x) {
                ASSERT_EQ(Pixel(x, y), clWhite) << "ink at " << x << ", " << y;
            }
        const bool picture = !InkOf(image, qRgb(128, 128, 255)).isEmpty();
        EXPECT_EQ(picture, QString::fromLatin1(html).contains(QLatin1String("IMG")));
    }
}

// Mended: a line beside a floating picture took the text's height without the line-height
// factor while its text was placed by the factor, so the first line was painted over the
// second. Lines beside the picture keep the line height and follow one another.
TEST_F(HTMLEngineLayoutTest, LinesBesideAFloatingPictureKeepTheLineHeight)
{
    TPictureItem* item = Pictures.Items()->Add();
    item->SetName(Tall.Container.Items()->GetItem(0)->Name());
    item->SetPicture(Tall.Container.Items()->GetItem(0)->Picture());
    for (const char* side : {"LEFT", "RIGHT"})
        for (const char* factor : {"1", "1.5", "2"}) {
            SCOPED_TRACE(testing::Message() << side << " " << factor);
            const TLayoutCase c{"float",
                                QStringLiteral("<P LINE-HEIGHT=\"%1\"><IMG src=\"tall\" FLOAT=\"%2\"><FONT COLOR=\"#00C000\">"
                                               "first line</FONT><BR><FONT COLOR=\"#C000C0\">second line</FONT><BR>"
                                               "<FONT COLOR=\"#0080C0\">third</FONT>")
                                    .arg(QString::fromLatin1(factor), QString::fromLatin1(side)),
                                0, true};
            const TResult painted = Run(c, mdPaint);
            const QImage image = Bitmap.Image()->copy();
            const QRect first = InkOf(image, qRgb(0, 0xC0, 0)), second = InkOf(image, qRgb(0xC0, 0, 0xC0)),
                        third = InkOf(image, qRgb(0, 0x80, 0xC0));
            ASSERT_FALSE(first.isEmpty());
            ASSERT_FALSE(second.isEmpty());
            ASSERT_FALSE(third.isEmpty());
            EXPECT_LT(first.bottom(), second.top());
            EXPECT_LT(second.bottom(), third.top());
            // Each line is the factor times the text's height below the one before it.
            const int gh = Canvas->TextHeight(QStringLiteral("gh"));
            const int step = int(std::nearbyint(gh * QString::fromLatin1(factor).toDouble()));
            EXPECT_NEAR(second.bottom() - first.bottom(), step, 1);
            EXPECT_NEAR(third.bottom() - second.bottom(), step, 1);
            EXPECT_EQ(Run(c, mdMeasure).YSize, painted.YSize);
        }
}

// A line height that no line can have (negative, or so small that a line would not move
// down) is taken as 1.0 or as one pixel: every line stands below the one before it, the
// measured height is positive and the paint ends at the area's bottom.
TEST_F(HTMLEngineLayoutTest, ALineHeightOfNothingOrLessStillMovesEachLineDown)
{
    // A factor that is no height is 1.0; a tiny one gives lines one pixel apart (their text
    // stands at the bottom of each band, above the area), so the measured height stays small.
    struct TFactorCase {
        const char* Factor;
        bool Tiny;
    };
    for (const auto& [factor, tiny] : {TFactorCase{"-1", false}, TFactorCase{"-0.5", false}, TFactorCase{"-1e300", false},
                                       TFactorCase{"0.01", true}, TFactorCase{"1e-300", true}}) {
        SCOPED_TRACE(factor);
        const TLayoutCase c{"factor",
                            QStringLiteral("<P LINE-HEIGHT=\"%1\"><FONT COLOR=\"#00C000\">first line</FONT><BR>"
                                           "<FONT COLOR=\"#C000C0\">second line</FONT><BR><FONT COLOR=\"#0080C0\">third "
                                           "line</FONT>")
                                .arg(QString::fromLatin1(factor)),
                            0, true};
        const TResult painted = Run(c, mdPaint);
        const QImage image = Bitmap.Image()->copy();
        // Smoothed text: the pixels near each line's colour.
        const auto inkNear = [&](QRgb color) {
            QRect ink;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb p = image.pixel(x, y);
                    if (std::abs(qRed(p) - qRed(color)) + std::abs(qGreen(p) - qGreen(color)) + std::abs(qBlue(p) - qBlue(color)) < 90)
                        ink |= QRect(x, y, 1, 1);
                }
            return ink;
        };
        const QRect first = inkNear(qRgb(0, 0xC0, 0)), second = inkNear(qRgb(0xC0, 0, 0xC0)), third = inkNear(qRgb(0, 0x80, 0xC0));
        EXPECT_GT(painted.YSize, 0);
        EXPECT_EQ(Run(c, mdMeasure).YSize, painted.YSize);
        if (tiny) {
            EXPECT_LT(painted.YSize, 2 * Canvas->TextHeight(QStringLiteral("gh")));
            continue;
        }
        ASSERT_FALSE(first.isEmpty());
        if (!second.isEmpty()) {
            EXPECT_LT(first.top(), second.top());
        }
        if (!third.isEmpty()) {
            EXPECT_LT(second.top(), third.top());
        }
    }
}

// Mended: offsets and indents are held at 2^24 pixels, and the drawing layer wrapped a
// coordinate past that back onto the bitmap, so text placed far right or left of the area
// was painted at its left edge. Text placed past the area is not painted in it.
TEST_F(HTMLEngineLayoutTest, TextPlacedFarPastTheAreaIsNotPaintedInIt)
{
    for (const char* html : {"<OF x=\"16777215\">ab", "<OF x=\"16777216\">ab", "<OF x=\"16777266\">ab",
                             "<OF x=\"33554432\">ab", "<OF x=\"2147483647\">ab", "<OF x=\"-2147483648\">ab",
                             "<OF x=\"-16777166\">ab", "<P INDENT=\"2147483647\">ab", "<P INDENT=\"16777266\">ab",
                             "<P INDENT=\"-2147483648\">ab", "<P INDENT=\"-16777166\">ab",
                             "<P ALIGN=\"RIGHT\" INDENT=\"-2147483648\">ab", "<P ALIGN=\"CENTER\" INDENT=\"-16777166\">ab"})
        for (const bool wrap : {true, false}) {
            SCOPED_TRACE(testing::Message() << html << (wrap ? " wrapped" : ""));
            Run({"far", QString::fromLatin1(html), 0, wrap}, mdPaint);
            const QImage image = Bitmap.Image()->copy();
            // Text is drawn anti-aliased: any pixel that is not the background is ink.
            QRect ink;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                        ink |= QRect(x, y, 1, 1);
            EXPECT_TRUE(ink.isEmpty()) << "ink at " << ink.x();
        }
}

// Sizes and angles at the integer limit are held within reach: a picture asked for at
// 2147483647 pixels (inline and floating) and a turn of 999999999 degrees lay out and paint
// without an overflow, and the text before them keeps its place. Text on the line of an inline
// picture that tall stands on the line's foot, far below the bitmap: it is drawn nowhere, not
// wrapped back onto the bitmap.
TEST_F(HTMLEngineLayoutTest, HugePicturesAndAnglesStayWithinReach)
{
    TPictureItem* item = Pictures.Items()->Add();
    item->SetName(Pic.Container.Items()->GetItem(0)->Name());
    item->SetPicture(Pic.Container.Items()->GetItem(0)->Picture());
    const struct {
        const char* Html;
        bool TextAtTheTop;
    } cases[] = {{"ab <IMG src=\"pic\" width=\"2147483647\" height=\"2147483647\"> cd", false},
                 {"ab <IMG src=\"pic\" width=\"2147483647\"> cd", false},
                 {"ab<BR><IMG src=\"pic\" height=\"2147483647\" float=\"left\">cd<BR>ef", true},
                 {"ab<BR><IMG src=\"pic\" width=\"2147483647\" float=\"right\">cd<BR>ef", true},
                 {"ab <R a=\"999999999\">cd</R> ef", true},
                 {"ab <R a=\"-2147483648\">cd</R> ef", true}};
    for (const auto& c : cases) {
        const char* html = c.Html;
        SCOPED_TRACE(html);
        for (TMode mode : {mdPaint, mdCheck, mdMeasure})
            for (bool wrap : {false, true}) {
                const TResult r = Run({"huge", QString::fromUtf8(html), 0, wrap}, mode, Area.Left + 2, Area.Top + 2);
                EXPECT_GE(r.YSize, 0);
            }
        Run({"huge", QString::fromUtf8(html), 0, false}, mdPaint);
        int ink = 0, black = 0;
        for (int x = Area.Left; x < Area.Left + 16; ++x)
            for (int y = Area.Top; y < Area.Top + 14; ++y) {
                ink += Pixel(x, y) != clWhite ? 1 : 0;
                black += Pixel(x, y) == clBlack ? 1 : 0;
            }
        if (c.TextAtTheTop)
            EXPECT_GT(ink, 5) << "ab is painted";
        else
            EXPECT_EQ(black, 0) << "ab is painted nowhere near the line's top";
    }
}

} // namespace
