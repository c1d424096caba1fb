// The graphics mini-HTML renderer against a canvas that measures 6 units per character and
// 13 high and logs what it is asked to draw; pictures come from files of a temporary folder.
#include "RecordingGraphicsContext.h"
#include "support/ColourProbes.h"

#include "ui/base/PictureRegistration.h"
#include "ui/base/VodGraphics.Win.h"
#include "ui/base/VodGraphicsHTMLEngine.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class TLoggingGraphics : public TVodGraphics {
public:
    explicit TLoggingGraphics(TCanvas* canvas) : TVodGraphics(canvas, false) {}
    using TVodGraphics::CalculateText;
    using TVodGraphics::DrawBitmap;
    using TVodGraphics::DrawRectangle;
    using TVodGraphics::DrawText;

    QStringList Log;

    TRectF CalculateText(const QString& AText, const TRectF& ARect, bool, bool) override
    {
        return {ARect.Left, ARect.Top, ARect.Left + 6.0f * float(AText.size()), ARect.Top + 13};
    }
    QString DrawText(const TRectF& ARect, const QString& AText, bool, TVodGraphicsTextAlign, TVodGraphicsTextAlign,
                     TVodGraphicsTextTrimming, float, float, float, bool, bool, float, float) override
    {
        Log << QStringLiteral("text %1 at %2,%3 size %4 colour %5")
                   .arg(AText)
                   .arg(double(ARect.Left))
                   .arg(double(ARect.Top))
                   .arg(Font()->Size())
                   .arg(Font()->Color(), 0, 16);
        return {};
    }
    void DrawRectangle(const TRectF& ARect, TVodGraphicsModifyRectMode) override
    {
        Log << QStringLiteral("rect %1 fill %2").arg(TRecordingGraphicsContext::Rc(ARect)).arg(Fill()->Color(), 0, 16);
    }
    void DrawBitmap(const TRectF& ARect, TPicture* ABitmap, bool, bool, bool, bool) override
    {
        Log << QStringLiteral("bitmap %1 of %2x%3")
                   .arg(TRecordingGraphicsContext::Rc(ARect))
                   .arg(ABitmap->Width())
                   .arg(ABitmap->Height());
    }
    QStringList Texts() const { return Log.filter(QStringLiteral("text ")); }
};

// The texts drawn, as "text x,y" with the text's blanks kept.
QStringList Placed(const QStringList& texts)
{
    QStringList placed;
    for (const QString& line : texts) {
        const int at = int(line.indexOf(QLatin1String(" at ")));
        placed << line.mid(5, at - 5) + u' ' + line.mid(at + 4).section(u' ', 0, 0);
    }
    return placed;
}

class VodGraphicsHTMLEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeVodGraphicsTypes();
        InitializeVodTypes();
        RegisterUiBasePictureClasses();
        bitmap.SetSize(200, 200);
        g = std::make_unique<TLoggingGraphics>(bitmap.Canvas());
        g->Font()->SetColor(0x123456);
    }

    TDrawMarkupTextArgs Args(const QString& text, bool wrap = false, bool measure = false)
    {
        TDrawMarkupTextArgs args;
        args.Graphics = g.get();
        args.Text = text;
        args.Rect = TRectF{0, 0, 200, 200};
        args.WordWrap = wrap;
        args.MeasureOnly = measure;
        return args;
    }
    QStringList Draw(const QString& text, bool wrap = false)
    {
        g->Log.clear();
        TDrawMarkupTextArgs args = Args(text, wrap);
        DrawMarkupText(args);
        return g->Texts();
    }
    QString PictureFile(int width, int height)
    {
        TBitmap picture;
        picture.SetSize(width, height);
        const QString path = dir.filePath(QStringLiteral("p%1x%2.bmp").arg(width).arg(height));
        picture.SaveToFile(path);
        return path;
    }

    QTemporaryDir dir;
    TBitmap bitmap;
    std::unique_ptr<TLoggingGraphics> g;
};

TEST_F(VodGraphicsHTMLEngineTest, FontSizesEntitiesAndLineBreaks)
{
    EXPECT_EQ(Draw("<font size=\"3\">a</font>").first(), "text a at 0,0 size 12 colour 123456");
    EXPECT_EQ(Draw("<font size=\"7\">a</font>").first(), "text a at 0,0 size 7 colour 123456");
    EXPECT_EQ(Draw("&amp;lt;<b>x</b>").first(), "text < at 0,0 size 8 colour 123456");
    const QStringList withTag = Draw("one<BR>two");
    EXPECT_EQ(withTag, (QStringList{"text one at 0,0 size 8 colour 123456", "text two at 0,13 size 8 colour 123456"}));
    EXPECT_EQ(Draw("one\r\ntwo"), withTag);
    EXPECT_EQ(Draw("abc<"), QStringList{"text abc at 0,0 size 8 colour 123456"});
}

TEST_F(VodGraphicsHTMLEngineTest, BackgroundColourCoversTheFirstWrappedWordOnly)
{
    Draw("<font bgcolor=\"yellow\">one two</font>", true);
    EXPECT_EQ(g->Log.filter("rect"), QStringList{"rect 0,0,24,13 fill ffff"});
    // The background is the font's: a font that closes before any text takes it along.
    Draw("<font bgcolor=\"yellow\"></font>word", true);
    EXPECT_TRUE(g->Log.filter("rect").isEmpty()) << g->Log.join(u'\n').toStdString();
}

TEST_F(VodGraphicsHTMLEngineTest, ImageWithOnlyAWidthKeepsItsProportions)
{
    const QString file = PictureFile(16, 8);
    Draw("<img src=\"FILE://" + file + "\" width=\"32\">a</b>");
    EXPECT_EQ(g->Log.filter("bitmap"), QStringList{"bitmap 0,0,32,16 of 16x8"});
    // A format known by its signature only.
    const QString png = dir.filePath("p.png");
    ASSERT_TRUE(QImage(16, 8, QImage::Format_ARGB32).save(png, "PNG"));
    Draw("<img src=\"FILE://" + png + "\" height=\"4\">a</b>");
    EXPECT_EQ(g->Log.filter("bitmap"), QStringList{"bitmap 0,0,8,4 of 16x8"});
}

TEST_F(VodGraphicsHTMLEngineTest, ListItemsAndControlsTakeTheirPlace)
{
    // A list item moves the text 12 x the list level on, its bullet starts 12 x (level - 1) on;
    // the second item of a line starts the next line. An item outside a list is laid out as
    // one at level 1, so its bullet stays on the area.
    const struct {
        const char* Name;
        const char* Text;
        QStringList Drawn; // bullets and texts as "text x,y"
    } cases[] = {
        {"outside a list", "<li>a<li>b</b>", {"\u2022 0,0", "a 12,0", "\u2022 0,13", "b 12,13"}},
        {"level 1", "<ul><li>a<li>b</ul>", {"\u2022 0,13", "a 12,13", "\u2022 0,26", "b 12,26"}},
        {"level 2", "<ul><ul><li>a</ul></ul>", {"o 12,26", "a 24,26"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList drawn;
        for (const QString& line : Draw(QString::fromUtf8(c.Text)))
            drawn << line.section(u' ', 1, 1) + u' ' + line.section(u' ', 3, 3);
        EXPECT_EQ(drawn, c.Drawn);
    }
    EXPECT_EQ(Draw("a<control type=\"EDIT\">b</b>"),
              (QStringList{"text a at 0,0 size 8 colour 123456", "text b at 6,0 size 8 colour 123456"}));
}

TEST_F(VodGraphicsHTMLEngineTest, EmptyTextIsOneGhHighAndTheTagFreeTextHoldsEachLineOnce)
{
    TDrawMarkupTextArgs empty = Args("", false, true);
    DrawMarkupText(empty);
    EXPECT_EQ(empty.TextHeight, 13);
    EXPECT_EQ(empty.LineCount, 0);
    // Mended: blanks are text that remains: trimmed, they make one empty line "gh" high (they
    // ended the loop before it counted a line).
    for (bool measure : {true, false}) {
        TDrawMarkupTextArgs blanks = Args("  \t ", false, measure);
        DrawMarkupText(blanks);
        EXPECT_EQ(blanks.LineCount, 1);
        EXPECT_EQ(blanks.TextHeight, 13);
    }
    TDrawMarkupTextArgs lines = Args("one<BR>two</b>");
    DrawMarkupText(lines);
    EXPECT_EQ(lines.PlainText, "one\rtwo");
    EXPECT_EQ(lines.LineCount, 2);
    // "&amp;" goes for as long as one occurs, in any case while one occurs exactly; "&lt;"
    // and "&gt;" become text.
    TDrawMarkupTextArgs entities = Args("a&amp;amp;amp;b &amp;lt;i&amp;gt;<br>&AMP;amp;&amp;<br>&AMP;amp;");
    DrawMarkupText(entities);
    EXPECT_EQ(entities.PlainText, "a&b <i>\r&&\r&AMP;amp;");
}

TEST_F(VodGraphicsHTMLEngineTest, HiddenTextRaisesItsLineAndStandsInTheTagFreeText)
{
    // A subscript run raises its line by a quarter of its height, hidden or not.
    TDrawMarkupTextArgs hidden = Args("a<sub><z>x</z></sub>", false, true);
    DrawMarkupText(hidden);
    EXPECT_FLOAT_EQ(hidden.TextHeight, 13 + 13 / 4.0f);
    EXPECT_EQ(hidden.PlainText, "ax");
    // It takes no room and is not drawn.
    EXPECT_EQ(Draw("a<z>x</z>b"),
              (QStringList{"text a at 0,0 size 8 colour 123456", "text b at 6,0 size 8 colour 123456"}));
}

TEST_F(VodGraphicsHTMLEngineTest, OnlyBlanksAreTrimmedAtTheLinesEnds)
{
    const QString nbsp(QChar(0xA0));
    EXPECT_EQ(Draw("  " + nbsp + "a"), QStringList{"text " + nbsp + "a at 0,0 size 8 colour 123456"});
}

TEST_F(VodGraphicsHTMLEngineTest, TheCanvasStateIsAsBeforeEvenAfterABadColour)
{
    g->Fill()->SetColor(0x010203);
    g->Stroke()->SetColor(0x040506);
    Draw("<p bgcolor=\"red\"><font color=\"blue\" face=\"Courier New\">x</font></p><hr color=\"lime\">");
    EXPECT_EQ(g->Fill()->Color(), 0x010203);
    EXPECT_EQ(g->Stroke()->Color(), 0x040506);
    EXPECT_EQ(g->Font()->Color(), 0x123456);
    EXPECT_EQ(g->Font()->Name(), "Tahoma");
    TDrawMarkupTextArgs bad = Args("<font color=\"#GG0000\">x</font>");
    EXPECT_THROW(DrawMarkupText(bad), EConvertError);
    EXPECT_EQ(g->Font()->Color(), 0x123456);
}

TEST_F(VodGraphicsHTMLEngineTest, HighlightWrapsEveryVisibleOccurrence)
{
    EXPECT_EQ(HighlightMarkupText("<b>abc</b>abc", "AB", "hi", false), "<b><hi>ab</hi>c</b><hi>ab</hi>c");
    EXPECT_EQ(HighlightMarkupText("abcabc", "AB", "hi", true), "abcabc");
    EXPECT_EQ(HighlightMarkupText("aaa", "aa", "x", true), "<x>a<x>a</x>a</x>");
}

TEST_F(VodGraphicsHTMLEngineTest, WidePicturesAndControlsEndWithoutLooping)
{
    const QString file = PictureFile(300, 10);
    for (bool measure : {true, false}) {
        for (const QString& text : {"<img src=\"FILE://" + file + "\">a</b>",
                                    QStringLiteral("a <control type=\"BUTTON\" width=\"900\" value=\"v\"> b</b>")}) {
            TDrawMarkupTextArgs args = Args(text, true, measure);
            args.Rect = TRectF{0, 0, 50, 50};
            DrawMarkupText(args);
            EXPECT_GE(args.LineCount, 1);
            EXPECT_LE(args.LineCount, 3);
        }
    }
}

TEST_F(VodGraphicsHTMLEngineTest, FileReferencesReadOnlyRegularFiles)
{
    const QString fifo = dir.filePath("pipe.bmp");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString svg = dir.filePath("empty.svg");
    {
        QFile f(svg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<svg xmlns=\"http://www.w3.org/2000/svg\"><text>t</text></svg>");
    }
    for (const QString& text :
         {"<img src=\"FILE://" + fifo + "\">a</b>", "<body background=\"FILE://" + fifo + "\">a</b>",
          "<body background=\"FILE://" + svg + "\">a</b>", QStringLiteral("<img src=\"FILE:///dev/zero\">a</b>"),
          QStringLiteral("<img src=\"FILE:///no/such/file.png\">a</b>"),
          "<body bgtopleft=\"FILE://" + dir.filePath("x.unknown") + "\">a</b>"}) {
        SCOPED_TRACE(text.toStdString());
        g->Log.clear();
        TDrawMarkupTextArgs args = Args(text);
        DrawMarkupText(args);
        EXPECT_TRUE(g->Log.filter("bitmap").isEmpty());
        EXPECT_EQ(g->Texts().size(), 1);
    }
}

TEST_F(VodGraphicsHTMLEngineTest, RandomTagSoupsEnd)
{
    const QString file = PictureFile(400, 3);
    const QStringList pieces{"<b>", "</b>", "<i>", "</i>", "<u>", "</u>", "<ul>", "</ul>", "<li>", "<li type=\"square\">",
                             "<br>", "<hr>", "<p align=\"center\" indent=\"-9999999\">", "</p>", "<p float=\"left\">",
                             "<font size=\"99999999\">", "<font size=\"-5\" face=\"x\">", "</font>", "<a href=\"x\">",
                             "</a>", "<img src=\"FILE://" + file + "\" width=\"-3\">",
                             "<img src=\"FILE://" + file + "\" float=\"right\">", "<control type=\"BUTTON\" width=\"5000\">",
                             "<control type=\"CHECK\">", "<control type=\"EDIT\" width=\"x", "<of x=\"-100\">", "</o>",
                             "<ind x=\"99999\">", "<sub>", "<sup>", "</su>", "<z>", "</z>", "<sh>", "</sh>", "<e>", "</e>",
                             "<hi>", "</hi>", "<body bgcolor=\"red\">", "<font color=\"red", "&amp;", "&lt;", "&nbsp;",
                             "word ", "longwordwithoutspaces", " ", "<", ">", "\r\n", "\"", "<#x>"};
    QRandomGenerator random(20261212);
    for (int i = 0; i < 1500; ++i) {
        QString text;
        const int count = random.bounded(1, 40);
        for (int k = 0; k < count; ++k)
            text += pieces[random.bounded(int(pieces.size()))];
        for (bool measure : {true, false}) {
            TDrawMarkupTextArgs args = Args(text, random.bounded(2) == 1, measure);
            args.Rect = TRectF{0, 0, float(random.bounded(1, 120)), float(random.bounded(1, 120))};
            DrawMarkupText(args);
        }
    }
    SUCCEED();
}

TEST_F(VodGraphicsHTMLEngineTest, CanvasRestoresClipAngleAndFillWhenTheRendererRaises)
{
    TRecordingContextScope scope;
    TBitmap target;
    TVodGraphics canvas(target.Canvas(), true);
    auto* context = TRecordingContextScope::Of(canvas);
    context->FillColor = 0x0A0B0C;
    context->Calls.clear();
    EXPECT_THROW(canvas.DrawText(TRectF{0, 0, 100, 20}, "<font color=\"#XYZ\">x</font>", false, gtaLeading, gtaLeading,
                                 gttNone, 30, -1, -1, true, false, -1, -1),
                 EConvertError);
    EXPECT_EQ(context->Calls.filter("SaveState").size(), context->Calls.filter("RestoreState").size());
    EXPECT_EQ(context->Calls.filter("ResetTextAngle 30").size(), 1);
    EXPECT_EQ(context->FillColor, 0x0A0B0C);
}

TEST_F(VodGraphicsHTMLEngineTest, TheDrawingPassDrawsAllTheTextItsLineTook)
{
    // Mended: the drawing pass wrapped again in the line's own width (right alignment,
    // centring) or in a room the carried offset took off twice, and dropped the last words.
    const struct {
        const char* Name;
        const char* Text;
        float Width;
        QStringList Drawn; // texts as "text x,y"
    } cases[] = {
        // "aaa bbb" is 42 wide: right-aligned it starts at 200 - 42.
        {"right-aligned", "<p align=\"right\">aaa bbb", 200, {"aaa  158,0", "bbb 182,0"}},
        // "ccc" wraps; "aaa bbb" (42 without its blank) is centred in 50. The blank that ends a
        // line is not drawn.
        {"centred with little room", "<p align=\"center\">aaa bbb ccc", 50, {"aaa  4,0", "bbb 28,0", "ccc 0,13"}},
        // The offset narrows the room of the second line to 120 - 60, which "bbb ccc" fits.
        {"a carried offset", "<of x=\"60\">aaa<br>bbb ccc", 120, {"aaa 60,0", "bbb  60,13", "ccc 84,13"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        g->Log.clear();
        TDrawMarkupTextArgs args = Args(QString::fromUtf8(c.Text), true);
        args.Rect = TRectF{0, 0, c.Width, 200};
        DrawMarkupText(args);
        EXPECT_EQ(Placed(g->Texts()), c.Drawn);
    }
}

TEST_F(VodGraphicsHTMLEngineTest, AttributeValuesNeverHideAnotherAttribute)
{
    // Mended: an attribute was found by its name anywhere in the tag, so a name inside an
    // earlier value won: the colour, the size and a picture's size and float were lost.
    ASSERT_TRUE(QDir(dir.path()).mkpath("width float align"));
    TBitmap picture;
    picture.SetSize(16, 8);
    const QString file = dir.filePath("width float align/p.bmp");
    picture.SaveToFile(file);
    const QString source = "<img src=\"FILE://" + file + "\"";
    const struct {
        const char* Name;
        QString Text;
        QStringList Drawn; // texts and pictures
    } cases[] = {
        {"colour after a face", "<font face=\"Noto Color Emoji\" color=\"red\">x</font>",
         {"text x at 0,0 size 8 colour ff"}},
        {"size after a face", "<font face=\"Size Sans\" size=\"5\">x</font>", {"text x at 0,0 size 16 colour 123456"}},
        {"size before a face", "<font size=\"5\" face=\"Size Sans\">x</font>", {"text x at 0,0 size 16 colour 123456"}},
        {"a picture's size", source + " width=\"32\" height=\"24\">", {"bitmap 0,0,32,24 of 16x8"}},
        {"a picture's float", source + " float=\"RIGHT\">", {"bitmap 184,0,200,8 of 16x8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        g->Log.clear();
        TDrawMarkupTextArgs args = Args(c.Text);
        DrawMarkupText(args);
        EXPECT_EQ(g->Log.filter(QRegularExpression("^(text|bitmap) ")), c.Drawn);
    }

    // "ID=" inside "WIDTH=" and names inside a value are no attributes of a control.
    const struct {
        const char* Tag;
        TMarkupControlTag Expected;
    } controls[] = {
        {"<control type=\"check\" width=\"20\" id=\"c1\">", {"CHECK", "20", "", "c1", "", "", ""}},
        {"<control value=\"type=&quot;x&quot; id=&quot;y&quot;\" type=\"edit\" id=\"e\" width=\"40\" maxlen=\"3\">",
         {"EDIT", "40", "", "e", "type=\"x\" id=\"y\"", "", "3"}},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.Tag);
        const TMarkupControlTag tag = ParseControlTag(QString::fromUtf8(c.Tag));
        EXPECT_EQ(QStringList({tag.Type, tag.Width, tag.Height, tag.ID, tag.Value, tag.Prop, tag.MaxLen}),
                  QStringList({c.Expected.Type, c.Expected.Width, c.Expected.Height, c.Expected.ID, c.Expected.Value,
                               c.Expected.Prop, c.Expected.MaxLen}));
    }
}

TEST_F(VodGraphicsHTMLEngineTest, ABoxOfTheMeasuredSizeDrawsEveryLine)
{
    // Mended: a line's last word that ended in a blank needed the blank's room too, which
    // the measured width leaves out; and drawing stopped by the "gh" height of the line just
    // drawn, so a line after a taller one was dropped from a box as high as the measure.
    const struct {
        const char* Name;
        const char* Text;
        bool Wrap;
        QStringList Drawn;
    } cases[] = {
        {"a blank before a break", "Hello world <br>", true, {"Hello  0,0", "world 36,0"}},
        {"a blank before an anchor's end", "Click <a href=\"x\">here </a>", true, {"Click  0,0", "here 36,0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDrawMarkupTextArgs measure = Args(QString::fromUtf8(c.Text), c.Wrap, true);
        DrawMarkupText(measure);
        g->Log.clear();
        TDrawMarkupTextArgs draw = Args(QString::fromUtf8(c.Text), c.Wrap);
        draw.Rect = TRectF{0, 0, measure.TextWidth, measure.TextHeight + 1};
        DrawMarkupText(draw);
        EXPECT_EQ(Placed(g->Texts()), c.Drawn);
        EXPECT_EQ(draw.LineCount, measure.LineCount);
    }
}

TEST_F(VodGraphicsHTMLEngineTest, OnlyATextRunsEndingBlankIsTakenOffTheLineWidth)
{
    // Mended: the blank before a picture or a control that ends the line was taken off the
    // line's width, so the line measured 6 short and right-aligned lost its picture.
    const QString picture = "<img src=\"FILE://" + PictureFile(16, 8) + "\">";
    const struct {
        const char* Name;
        QString Text;
        float LineWidth;
    } cases[] = {
        {"a picture", "abc " + picture, 24 + 16},
        {"a control", QStringLiteral("abc <control type=\"BUTTON\" width=\"50\" value=\"v\">"), 24 + 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDrawMarkupTextArgs args = Args(c.Text, true, true);
        args.Rect = TRectF{0, 0, 80, 200};
        DrawMarkupText(args);
        EXPECT_EQ(args.TextWidth, c.LineWidth + 2);
    }
    Draw("<p align=\"right\">abc " + picture, true);
    EXPECT_EQ(g->Log.filter("bitmap"), QStringList{"bitmap 184,0,200,8 of 16x8"});
    EXPECT_EQ(g->Texts(), QStringList{"text abc  at 160,0 size 8 colour 123456"});
}

TEST_F(VodGraphicsHTMLEngineTest, AFloatingPictureLeavesItsLineTextHighAndNarrowsTheLinesBesideIt)
{
    // Mended: the line of a floating picture still moved the next line below the picture.
    // The picture is 16 x 40; the lines after it start 13 apart and stay 16 in while their
    // top is within its 40 pixels.
    const QString text = "<img src=\"FILE://" + PictureFile(16, 40) + "\" float=\"LEFT\">Hello<BR>a<BR>b<BR>c<BR>d";
    EXPECT_EQ(Draw(text), (QStringList{"text Hello at 16,0 size 8 colour 123456", "text a at 16,13 size 8 colour 123456",
                                       "text b at 16,26 size 8 colour 123456", "text c at 16,39 size 8 colour 123456",
                                       "text d at 0,52 size 8 colour 123456"}));
    TDrawMarkupTextArgs drawn = Args(text);
    DrawMarkupText(drawn);
    EXPECT_EQ(drawn.TextHeight, 5 * 13);
    // The hit test lays the lines out as they are drawn: "a" is found where it is drawn.
    TDrawMarkupTextArgs test = Args("<img src=\"FILE://" + PictureFile(16, 40) + "\" float=\"LEFT\">Hello<BR><a href=\"w\">a</a>");
    test.TestAnchor = true;
    test.X = 18;
    test.Y = 20;
    EXPECT_TRUE(DrawMarkupText(test));
    EXPECT_EQ(test.Link, "w");
}

TEST_F(VodGraphicsHTMLEngineTest, HoverColoursGoToEveryAnchorUnlessOnlyTheHoveredOneIsStyled)
{
    // Mended: the hover colours went to the anchor numbered HoverAnchor only, also with
    // hover mode off.
    const struct {
        const char* Name;
        bool HoverMode;
        QStringList Drawn;
        QStringList Backgrounds;
    } cases[] = {
        {"hover mode off",
         false,
         {"text one at 0,0 size 8 colour ff00", "text   at 18,0 size 8 colour 123456", "text two at 24,0 size 8 colour ff00"},
         {"rect 0,0,18,13 fill ff", "rect 24,0,42,13 fill ff"}},
        {"hover mode on",
         true,
         {"text one at 0,0 size 8 colour ff0000", "text   at 18,0 size 8 colour 123456",
          "text two at 24,0 size 8 colour ff00"},
         {"rect 24,0,42,13 fill ff"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        g->Log.clear();
        TDrawMarkupTextArgs args = Args("<a href=\"1\">one</a> <a href=\"2\">two</a>");
        args.HoverTextColor = 0x00FF00;
        args.HoverColor = 0x0000FF;
        args.HoverMode = c.HoverMode;
        args.HoverAnchor = 1;
        DrawMarkupText(args);
        EXPECT_EQ(g->Texts(), c.Drawn);
        EXPECT_EQ(g->Log.filter("rect"), c.Backgrounds);
    }
}

TEST_F(VodGraphicsHTMLEngineTest, EachAnchorIsCountedOnce)
{
    // Mended: both passes of a line counted its anchors.
    const QString text = QStringLiteral("<a href=\"1\">one</a><br><a href=\"2\">two</a> <a href=\"3\">x</a>");
    for (const auto& [measure, testAnchor] : {std::pair{false, false}, std::pair{true, false}, std::pair{false, true}}) {
        TDrawMarkupTextArgs args = Args(text, false, measure);
        args.TestAnchor = testAnchor;
        DrawMarkupText(args);
        EXPECT_EQ(args.AnchorCount, 3) << measure << testAnchor;
    }
}

TEST_F(VodGraphicsHTMLEngineTest, AWrappedRunRaisesTheLineItLeaves)
{
    // Mended: a run moved to the next line did not first raise the line it was measured on:
    // "bbb" is a subscript on both lines, each 13 + 13 / 4 high.
    for (bool measure : {true, false}) {
        TDrawMarkupTextArgs args = Args(QStringLiteral("aaa <sub>bbb</sub>"), true, measure);
        args.Rect = TRectF{0, 0, 40, 200};
        DrawMarkupText(args);
        EXPECT_EQ(args.LineCount, 2);
        EXPECT_FLOAT_EQ(args.TextHeight, 2 * (13 + 13 / 4.0f));
        EXPECT_EQ(args.PlainText, "aaa bbb");
    }
}

TEST_F(VodGraphicsHTMLEngineTest, AnOffsetIsTheRunPositionAndTheLineAdvance)
{
    // Mended: the line advance became the value less the rectangle's left edge; the run
    // position and the advance both take the value itself.
    TDrawMarkupTextArgs args = Args(QStringLiteral("ab<of x=\"60\">cd"), false, true);
    args.Rect = TRectF{10, 0, 200, 200};
    DrawMarkupText(args);
    EXPECT_EQ(args.TextWidth, 60 + 12 + 2);
    g->Log.clear();
    args.MeasureOnly = false;
    DrawMarkupText(args);
    EXPECT_EQ(g->Texts(), (QStringList{"text ab at 10,0 size 8 colour 123456", "text cd at 60,0 size 8 colour 123456"}));
}

TEST_F(VodGraphicsHTMLEngineTest, AnAnchorIsFoundWhereTheSameCallDrawsIt)
{
    // Mended: the hit test placed every line at the area's left edge, whatever its alignment,
    // indent or carried offset. "link" is 24 wide and 13 high; the area is 200 wide.
    const struct {
        const char* Name;
        const char* Text;
        float Left, Top; // where "link" is drawn
    } cases[] = {
        {"right-aligned", "<p align=\"right\"><a href=\"L\">link</a></p>", 200 - 24, 0},
        {"centred", "<p align=\"center\"><a href=\"L\">link</a></p>", (200 - 24) / 2.0f, 0},
        {"indented", "<p indent=\"50\"><a href=\"L\">link</a></p>", 50, 0},
        {"after an offset", "<of x=\"100\">ab<br><a href=\"L\">link</a>", 100, 13},
        {"right-aligned after an offset", "<of x=\"100\">ab<br><p align=\"right\"><a href=\"L\">link</a>", 200 - 24, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_TRUE(Placed(Draw(QString::fromUtf8(c.Text))).contains(QStringLiteral("link %1,%2").arg(double(c.Left)).arg(double(c.Top))));
        const struct {
            float X, Y;
            bool Hit;
        } points[] = {
            {c.Left + 1, c.Top + 6, true}, {c.Left + 23, c.Top + 12, true}, {c.Left - 1, c.Top + 6, false},
            {c.Left + 25, c.Top + 6, false}, {c.Left + 12, c.Top + 14, false}, {6, c.Top + 6, false},
        };
        for (const auto& point : points) {
            SCOPED_TRACE(QStringLiteral("at %1,%2").arg(double(point.X)).arg(double(point.Y)).toStdString());
            for (bool testAnchor : {true, false}) {
                TDrawMarkupTextArgs test = Args(QString::fromUtf8(c.Text));
                test.TestAnchor = testAnchor;
                test.X = int(point.X);
                test.Y = int(point.Y);
                EXPECT_EQ(DrawMarkupText(test), point.Hit);
                EXPECT_EQ(test.Link, point.Hit ? "L" : "");
            }
        }
    }
}

TEST_F(VodGraphicsHTMLEngineTest, OnlyTheFirstRunOfALineIsPlacedAnyway)
{
    // Mended: a run wider than the room was placed on a line that already held runs, so a
    // paragraph of such words stood on one line, far past the area's right edge.
    g->Log.clear();
    TDrawMarkupTextArgs args = Args(QStringLiteral("aaaa bbbb cccc"), true);
    args.Rect = TRectF{0, 0, 20, 200};
    DrawMarkupText(args);
    EXPECT_EQ(Placed(g->Texts()), (QStringList{"aaaa 0,0", "bbbb 0,13", "cccc 0,26"}));
    EXPECT_EQ(args.LineCount, 3);

    // Beside a picture floating in 60 of an area 80 wide the words do not fit: they start
    // below it, on the whole width, and no text lies on the picture or past the area.
    const QString text = "<img src=\"FILE://" + PictureFile(60, 40) + "\" float=\"LEFT\">" +
                         QStringLiteral("aaaa bbbb cccc dddd eeee ffff gggg");
    g->Log.clear();
    args = Args(text, true);
    args.Rect = TRectF{0, 0, 80, 200};
    DrawMarkupText(args);
    EXPECT_EQ(g->Log.filter("bitmap"), QStringList{"bitmap 0,0,60,40 of 60x40"});
    const QStringList placed = Placed(g->Texts());
    EXPECT_EQ(placed.size(), 7);
    for (const QString& run : placed) {
        SCOPED_TRACE(run.toStdString());
        const float x = run.section(u' ', -1).section(u',', 0, 0).toFloat();
        const float y = run.section(u' ', -1).section(u',', 1, 1).toFloat();
        EXPECT_LE(x + 6 * run.section(u' ', 0, 0).size(), 80);
        EXPECT_TRUE(x >= 60 || y >= 40);
    }
}

TEST_F(VodGraphicsHTMLEngineTest, FloatingPicturesTakeRoomOfTheirOwn)
{
    // Mended: a floating picture met after text lay on that text, two floating to one side
    // lay on one another, and a right-aligned line ran over a picture floating at the right.
    const QString picture = "<img src=\"FILE://" + PictureFile(16, 40) + "\" float=\"%1\">";
    const QString left = picture.arg("LEFT"), right = picture.arg("RIGHT");
    const struct {
        const char* Name;
        QString Text;
        QStringList Bitmaps; // their rectangles
        QStringList Drawn;
    } cases[] = {
        {"after text", "Hello " + left + "World", {"0,13,16,53"}, {"Hello 0,0", "World 16,13"}},
        {"two at the left", left + left + "a", {"0,0,16,40", "16,0,32,40"}, {"a 32,0"}},
        {"two at the right", right + right + "a", {"184,0,200,40", "168,0,184,40"}, {"a 0,0"}},
        {"right-aligned beside one at the right",
         "<p align=\"right\">" + right + "abc def",
         {"184,0,200,40"},
         {"abc def 142,0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Placed(Draw(c.Text)), c.Drawn);
        QStringList bitmaps;
        for (const QString& line : g->Log.filter("bitmap"))
            bitmaps << line.section(u' ', 1, 1);
        EXPECT_EQ(bitmaps, c.Bitmaps);
    }
}

TEST_F(VodGraphicsHTMLEngineTest, MeasuringAgreesWithDrawingBesideFloatingPictures)
{
    // Mended: the measuring call laid the lines out as if the picture took the room of a
    // line of its height and narrowed nothing, so it counted other lines and heights than
    // the drawing; the drawing's height left out a picture lower than the text.
    const QString picture = "<img src=\"FILE://" + PictureFile(16, 40) + "\" float=\"%1\">";
    const QString texts[] = {
        picture.arg("LEFT") + "Hello<BR>a<BR>b<BR>c<BR>d",
        picture.arg("LEFT") + "aa bb cc dd ee ff gg hh ii jj kk",
        "x<BR>" + picture.arg("RIGHT") + "aa bb cc dd ee ff",
        picture.arg("LEFT") + "a",
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        TDrawMarkupTextArgs measure = Args(text, true, true);
        measure.Rect = TRectF{0, 0, 50, 200};
        DrawMarkupText(measure);
        TDrawMarkupTextArgs draw = Args(text, true);
        draw.Rect = measure.Rect;
        DrawMarkupText(draw);
        EXPECT_EQ(measure.LineCount, draw.LineCount);
        EXPECT_EQ(measure.TextHeight, draw.TextHeight);
        EXPECT_EQ(measure.TextWidth, draw.TextWidth);
        // The picture lies within the height measured.
        EXPECT_GE(draw.TextHeight, text.startsWith("x") ? 13 + 40 : 40);
    }
}

TEST_F(VodGraphicsHTMLEngineTest, HoverColoursEndWithTheirAnchor)
{
    // Mended: with keep-colours set the hover text colour lasted past the anchor, and the
    // hover background of an anchor without text went under the next word.
    TDrawMarkupTextArgs args = Args("<a href=\"1\">one</a> x <a href=\"2\">two</a> y");
    args.KeepColors = true;
    args.HoverTextColor = 0x00FF00;
    g->Log.clear();
    DrawMarkupText(args);
    EXPECT_EQ(g->Texts(), (QStringList{"text one at 0,0 size 8 colour ff00", "text  x  at 18,0 size 8 colour 123456",
                                       "text two at 36,0 size 8 colour ff00", "text  y at 54,0 size 8 colour 123456"}));
    for (bool keepColors : {true, false}) {
        args = Args("<a href=\"1\"></a>word");
        args.KeepColors = keepColors;
        args.HoverColor = 0x0000FF;
        g->Log.clear();
        DrawMarkupText(args);
        EXPECT_TRUE(g->Log.filter("rect").isEmpty()) << keepColors;
    }
}

} // namespace

namespace {

TEST_F(VodGraphicsHTMLEngineTest, MeasuringDrawsNothingAndAnchorsAreFoundUnderThePoint)
{
    TDrawMarkupTextArgs measure = Args("<body bgcolor=\"red\"><font bgcolor=\"blue\">a</font> <a href=\"x\">link</a><hr>", true, true);
    DrawMarkupText(measure);
    EXPECT_TRUE(g->Log.isEmpty());
    EXPECT_EQ(measure.LineCount, 1);
    EXPECT_EQ(measure.TextWidth, 6 * 6 + 2);

    // "ab " is 18 wide; the anchor "Link" spans x 18..42 of the first line.
    for (const auto& [x, y, link] : {std::tuple{20, 5, "Target"}, std::tuple{10, 5, ""}, std::tuple{20, 40, ""}}) {
        SCOPED_TRACE(x);
        TDrawMarkupTextArgs test = Args("ab <a href=\"Target\">Link</a>");
        test.TestAnchor = true;
        test.X = x;
        test.Y = y;
        g->Log.clear();
        const bool hit = DrawMarkupText(test);
        // Below the line the link is still reported, but the point is not on the anchor's text.
        EXPECT_EQ(hit, QString(link) != "");
        if (hit) {
            EXPECT_EQ(test.Link, QString(link));
        }
        EXPECT_TRUE(g->Texts().isEmpty());
    }
}

} // namespace

namespace {

// The renderer drawing real pixels on a white bitmap in black text.
class VodGraphicsHTMLEnginePixelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeVodGraphicsTypes();
        InitializeVodTypes();
        RegisterUiBasePictureClasses();
        target.SetPixelFormat(pf32bit);
        target.SetSize(240, 100);
        graphics = std::make_unique<TVodGraphics>(target.Canvas(), false);
        graphics->Font()->SetColor(clBlack);
        gh = int(std::lround(Box(QStringLiteral("gh")).Height()));
    }

    TRectF Box(const QString& text) { return graphics->CalculateText(text, TRectF{0, 0, 1000, 1000}, false, false); }
    int Width(const QString& text) { return int(std::lround(Box(text).Width())); }

    QImage Draw(const QString& text)
    {
        target.Canvas()->Brush()->SetColor(clWhite);
        target.Canvas()->FillRect(TRect{0, 0, 240, 100});
        TDrawMarkupTextArgs args;
        args.Graphics = graphics.get();
        args.Text = text;
        args.Rect = TRectF{0, 0, 240, 100};
        DrawMarkupText(args);
        return target.Image()->copy();
    }

    // Text ink: pixels that are neither the white ground nor the picture's green.
    static bool Ink(QRgb pixel) { return !NearColour(pixel, clWhite, 40) && !NearColour(pixel, Green, 40); }
    static int Count(const QImage& image, const TRect& box, const std::function<bool(QRgb)>& probe)
    {
        int count = 0;
        for (int y = std::max(box.Top, 0); y < std::min(box.Bottom, image.height()); ++y)
            for (int x = std::max(box.Left, 0); x < std::min(box.Right, image.width()); ++x)
                count += probe(image.pixel(x, y)) ? 1 : 0;
        return count;
    }
    static int InkIn(const QImage& image, const TRect& box) { return Count(image, box, Ink); }
    static int RedIn(const QImage& image, const TRect& box)
    {
        return Count(image, box, [](QRgb p) { return NearColour(p, clRed, 40); });
    }
    // The first and the last row of box that hold text ink; -1 without any.
    static std::pair<int, int> InkRows(const QImage& image, const TRect& box)
    {
        std::pair<int, int> rows{-1, -1};
        for (int y = box.Top; y < box.Bottom; ++y)
            if (InkIn(image, TRect{box.Left, y, box.Right, y + 1}) > 0) {
                if (rows.first < 0)
                    rows.first = y;
                rows.second = y;
            }
        return rows;
    }
    // A 40 x 30 green picture, as markup names it.
    QString GreenPicture()
    {
        const QString file = dir.filePath(QStringLiteral("green.png"));
        if (!QFile::exists(file)) {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(qRgb(0, 255, 0));
            picture.save(file, "PNG");
        }
        return QStringLiteral("FILE://") + file;
    }

    static constexpr TColor Green = 0x00FF00;
    QTemporaryDir dir;
    TBitmap target;
    std::unique_ptr<TVodGraphics> graphics;
    int gh = 0;
};

TEST_F(VodGraphicsHTMLEnginePixelTest, EachLineIsDrawnFromTheFlagsItsFirstPassStartedFrom)
{
    // Mended: what the first pass of a line switched on for the rest of the line (hidden
    // text, subscript) was already on when the second pass began the line.
    const int aaa = Width(QStringLiteral("aaa")), aaaBlank = Width(QStringLiteral("aaa "));
    QImage image = Draw(QStringLiteral("<Z>aaa<BR>ccc</Z> ddd"));
    EXPECT_EQ(InkIn(image, TRect{0, 0, 240, gh}), 0);
    EXPECT_GT(InkIn(image, TRect{0, gh, 240, 2 * gh}), 10);
    EXPECT_EQ(InkIn(image, TRect{Width(QStringLiteral(" ddd")) + 1, gh, 240, 2 * gh}), 0);

    image = Draw(QStringLiteral("aaa <Z>bbb<BR>ccc</Z>"));
    EXPECT_GT(InkIn(image, TRect{0, 0, aaa, gh}), 10);
    EXPECT_EQ(InkIn(image, TRect{aaaBlank + 1, 0, 240, gh}), 0);
    EXPECT_EQ(InkIn(image, TRect{0, gh, 240, 100}), 0);

    // The subscript lowers "bbb" and "ccc" only: "a", "b", "c" and "d" all end on the baseline.
    const int plain = InkRows(Draw(QStringLiteral("aaa")), TRect{0, 0, aaa, 100}).second;
    ASSERT_GT(plain, 0);
    image = Draw(QStringLiteral("aaa <SUB>bbb<BR>ccc</SUB> ddd"));
    const int line = gh + gh / 4;
    const int bbb = InkRows(image, TRect{aaaBlank, 0, Width(QStringLiteral("aaa bbb")), line}).second;
    EXPECT_EQ(InkRows(image, TRect{0, 0, aaa, line}).second, plain);
    EXPECT_GT(bbb, plain);
    const int ccc = Width(QStringLiteral("ccc"));
    const int dddBottom = InkRows(image, TRect{ccc + 1, line, 240, 2 * line + 2}).second;
    ASSERT_GT(dddBottom, line);
    EXPECT_GT(InkRows(image, TRect{0, line, ccc, 2 * line + 2}).second, dddBottom);
}

TEST_F(VodGraphicsHTMLEnginePixelTest, TheErrorMarkActsInTheDrawingPassOnly)
{
    // Mended: the mark the first pass switched on underlined the start of its line, and the
    // end the first pass met switched it off before the second pass drew the text it ends.
    const int aaaBlank = Width(QStringLiteral("aaa "));
    QImage image = Draw(QStringLiteral("aaa <E>bbb<BR></E>"));
    EXPECT_EQ(RedIn(image, TRect{0, 0, aaaBlank - 1, 100}), 0);
    EXPECT_GT(RedIn(image, TRect{aaaBlank, 0, Width(QStringLiteral("aaa bbb")), 100}), 5);

    image = Draw(QStringLiteral("<E>aaa<BR>ccc</E> ddd"));
    const int ccc = Width(QStringLiteral("ccc"));
    EXPECT_GT(RedIn(image, TRect{0, 0, Width(QStringLiteral("aaa")), gh + 2}), 5);
    EXPECT_GT(RedIn(image, TRect{0, gh + 2, ccc, 100}), 5);
    EXPECT_EQ(RedIn(image, TRect{ccc + 3, gh + 2, 240, 100}), 0);
}

TEST_F(VodGraphicsHTMLEnginePixelTest, TextBesideAPictureTakesItsRowsFromTheAlignment)
{
    // Mended: the baseline adjustment moved the whole text rectangle up, not only its
    // bottom, and a floating picture took no room, so the text was drawn over it.
    // The text is centred between the line's top and its bottom less the adjustment; the
    // adjustment is the free height above the text (TOP and floats), half of it (MIDDLE)
    // or nothing.
    const int hello = Width(QStringLiteral("Hello"));
    const std::pair<int, int> plain = InkRows(Draw(QStringLiteral("Hello")), TRect{0, 0, hello, 100});
    ASSERT_GE(plain.first, 0);
    const float free = 30.0f - float(gh);
    ASSERT_GT(free, 8);
    const struct {
        const char* Name;
        const char* Attributes;
        float Lowered;
    } cases[] = {
        {"top", " align=\"TOP\"", 0},
        {"middle", " align=\"MIDDLE\"", free / 4},
        {"bottom", "", free / 2},
        {"floating left", " float=\"LEFT\"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage image =
            Draw(QStringLiteral("<img src=\"%1\"%2>Hello").arg(GreenPicture(), QString::fromUtf8(c.Attributes)));
        EXPECT_EQ(Count(image, TRect{0, 0, 40, 30}, [](QRgb p) { return NearColour(p, Green); }), 40 * 30);
        EXPECT_EQ(InkIn(image, TRect{0, 0, 40, 100}), 0);
        const std::pair<int, int> rows = InkRows(image, TRect{40, 0, 40 + hello, 100});
        EXPECT_NEAR(rows.first - plain.first, c.Lowered, 1);
        EXPECT_EQ(rows.second - rows.first, plain.second - plain.first);
    }
}

TEST_F(VodGraphicsHTMLEnginePixelTest, ABoxOfTheMeasuredSizeShowsEveryWordInBothContexts)
{
    // Mended: the canvas draws a line's markup in a box of its measured width, which leaves
    // out a last blank: the word before it went to a second line that was never drawn. And a
    // line after a taller one was dropped from a box as high as the measure, so the canvas
    // without word wrap never drew it, however big the rectangle.
    const TVodGraphicsContextClass previous = NativeContextClass();
    SetNativeContextClass(GetNativeContextClass());
    auto restoreNative = qScopeGuard([&] { SetNativeContextClass(previous); });
    const QString tall = QStringLiteral("<font size=\"5\">Big<br>text <font size=\"1\">small");
    for (const bool native : {false, true}) {
        SCOPED_TRACE(native ? "GDI+" : "GDI");
        // A GDI+ canvas draws one scene: each measure and each drawing takes a new one.
        const auto fresh = [&] {
            graphics = std::make_unique<TVodGraphics>(target.Canvas(), native);
            graphics->Font()->SetColor(clBlack);
        };
        fresh();
        ASSERT_EQ(graphics->Native(), native);
        const auto width = [&](const QString& text) {
            return graphics->CalculateText(text, TRectF{0, 0, 1000, 1000}, false, false).Width();
        };
        const int lineHeight = int(graphics->CalculateText("gh", TRectF{0, 0, 1000, 1000}, false, false).Height());
        const int tallHeight = int(graphics->CalculateText(tall, TRectF{0, 0, 240, 100}, false, true).Height()) - 1;
        const struct {
            const char* Name;
            QString Text;
            bool Wrap;
            TRect Word; // where the word that was lost lies
        } cases[] = {
            {"a blank before a break", "Hello world <br>", true,
             TRect{int(width("Hello ")) + 1, 0, int(width("Hello world")) - 1, lineHeight}},
            {"a blank before an anchor's end", "Click <a href=\"x\">here </a>", true,
             TRect{int(width("Click ")) + 1, 0, int(width("Click here")) - 1, lineHeight}},
            {"a line after a taller one", tall + "<br>last", false,
             TRect{0, tallHeight, int(width("last")), tallHeight + lineHeight}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Name);
            fresh();
            const TRectF measured = graphics->CalculateText(c.Text, TRectF{0, 0, 240, 100}, c.Wrap, true);
            ASSERT_GT(measured.Width(), 10);
            for (const TRectF& box : {measured, TRectF{0, 0, 240, 100}}) {
                target.Canvas()->Brush()->SetColor(clWhite);
                target.Canvas()->FillRect(TRect{0, 0, 240, 100});
                fresh();
                graphics->DrawText(box, c.Text, c.Wrap, gtaLeading, gtaLeading, gttNone, 0, -1, -1, true, false, -1, -1);
                graphics->EndScene();
                const QImage image = target.Image()->copy();
                EXPECT_GT(InkIn(image, c.Word), 5) << box.Width() << " x " << box.Height();
            }
        }
    }
}

TEST_F(VodGraphicsHTMLEnginePixelTest, AControlIsFoundWhereItIsDrawnAndABackgroundAfterItStaysInItsRun)
{
    // Mended: a check box in a line made high by a picture is drawn centred in the line but
    // was found at the line's top; and the wider pen a check box leaves painted the next
    // background a pixel past its rectangle, above the area.
    const QString text = QStringLiteral("<img src=\"%1\"> <control type=\"CHECK\" value=\"FALSE\"> <hi>kept</hi>")
                             .arg(GreenPicture());
    const int x = 40 + Width(QStringLiteral(" ")) + 8;
    const struct {
        int Y;
        bool Found;
    } points[] = {{22, true}, {15, true}, {2, false}};
    for (const auto& point : points) {
        SCOPED_TRACE(point.Y);
        TDrawMarkupTextArgs args;
        args.Graphics = graphics.get();
        args.Text = text;
        args.Rect = TRectF{0, 0, 240, 100};
        args.TestAnchor = true;
        args.X = x;
        args.Y = point.Y;
        EXPECT_EQ(DrawMarkupText(args), point.Found);
        EXPECT_EQ(args.Link, point.Found ? QStringLiteral("ctrl") : QString());
    }

    target.Canvas()->Brush()->SetColor(clWhite);
    target.Canvas()->FillRect(TRect{0, 0, 240, 100});
    TDrawMarkupTextArgs args;
    args.Graphics = graphics.get();
    args.Text = QStringLiteral("<control type=\"CHECK\" value=\"FALSE\"> <hi>kept</hi>");
    args.Rect = TRectF{0, 10, 240, 100};
    DrawMarkupText(args);
    const QImage image = target.Image()->copy();
    EXPECT_EQ(Count(image, TRect{0, 0, 240, 10}, [](QRgb p) { return !NearColour(p, clWhite, 24); }), 0);
}

TEST_F(VodGraphicsHTMLEnginePixelTest, TheBodyColourLiesUnderTheBodyPictures)
{
    // Mended: the BGCOLOR was painted last, over the pictures of the corners.
    const QImage image = Draw(QStringLiteral("<body bgcolor=\"#FF0000\" bgtopleft=\"%1\" bgtopright=\"%1\">")
                                  .arg(GreenPicture()));
    const auto green = [](QRgb p) { return NearColour(p, Green); };
    EXPECT_EQ(Count(image, TRect{0, 0, 40, 30}, green), 40 * 30);
    EXPECT_EQ(Count(image, TRect{200, 0, 240, 30}, green), 40 * 30);
    EXPECT_EQ(RedIn(image, TRect{40, 30, 240, 100}), 200 * 70);
}

} // namespace

namespace {

// The middle of each line of an anchor's ink: rows of ink separated by 3 empty rows are lines
// of their own, and a line's middle is its ink point nearest its box's centre.
std::vector<QPoint> InkLineMiddles(const std::vector<QPoint>& ink)
{
    std::vector<std::vector<QPoint>> lines(1);
    for (const QPoint& p : ink) {
        if (!lines.back().empty() && p.y() > lines.back().back().y() + 3)
            lines.emplace_back();
        lines.back().push_back(p);
    }
    std::vector<QPoint> middles;
    for (const std::vector<QPoint>& line : lines) {
        QRect box;
        for (const QPoint& p : line)
            box |= QRect(p, QSize(1, 1));
        middles.push_back(*std::min_element(line.begin(), line.end(), [&](const QPoint& a, const QPoint& b) {
            return (a - box.center()).manhattanLength() < (b - box.center()).manhattanLength();
        }));
    }
    return middles;
}

// Markup covering every tag across line breaks, drawn on real pixels: each anchor's text
// has a colour of its own, so its ink is found on the picture; other text is black and the
// pictures green (an anchored picture takes its anchor's colour).
class VodGraphicsHTMLEngineInvariantTest : public VodGraphicsHTMLEnginePixelTest {
protected:
    static constexpr int Margin = 20;
    static constexpr int AreaWidth = 200, AreaHeight = 250;
    // The anchors' colours ($BBGGRR), anchor k links to "a<k>".
    static constexpr TColor AnchorColors[] = {0xFF0000, 0xFF00FF, 0xAAAA00, 0x0088FF, 0xFF0088};

    void SetUp() override
    {
        VodGraphicsHTMLEnginePixelTest::SetUp();
        target.SetSize(AreaWidth + 2 * Margin, AreaHeight + 2 * Margin);
        graphics = std::make_unique<TVodGraphics>(target.Canvas(), false);
        graphics->Font()->SetColor(clBlack);
    }
    static QString Hex(TColor c)
    {
        return QStringLiteral("#%1%2%3")
            .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
            .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
            .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
    }
    // Anchor k around text, drawn in its own colour.
    static QString Anchor(int k, const QString& text)
    {
        return QStringLiteral("<a href=\"a%1\"><font color=\"%2\">%3</font></a>").arg(k).arg(Hex(AnchorColors[k]), text);
    }
    // A picture file of one colour, as markup names it.
    QString Picture(int width, int height, TColor color, const QString& prefix = QStringLiteral("p"))
    {
        const QString file =
            dir.filePath(prefix + QStringLiteral("%1x%2_%3.png").arg(width).arg(height).arg(color, 0, 16));
        if (!QFile::exists(file)) {
            QImage picture(width, height, QImage::Format_RGB32);
            picture.fill(qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
            picture.save(file, "PNG");
        }
        return QStringLiteral("FILE://") + file;
    }
    TDrawMarkupTextArgs Args(const QString& text)
    {
        TDrawMarkupTextArgs args;
        args.Graphics = graphics.get();
        args.Text = text;
        args.Rect = TRectF{Margin, Margin, Margin + AreaWidth, Margin + AreaHeight};
        args.WordWrap = true;
        args.HighlightColor = 0x00FFFF;
        args.HighlightTextColor = clBlack;
        return args;
    }
    // The link under (x, y), empty for none, as the renderer and as the canvas find it.
    QString LinkAt(const QString& text, int x, int y)
    {
        TDrawMarkupTextArgs args = Args(text);
        args.TestAnchor = true;
        args.X = x;
        args.Y = y;
        return DrawMarkupText(args) ? args.Link : QString();
    }
    QString CanvasLinkAt(const QString& text, int x, int y)
    {
        return graphics->DrawText(Args(text).Rect, text, true, gtaLeading, gtaLeading, gttNone, 0, -1, -1, true, true,
                                  float(x), float(y));
    }
    static bool Painted(QRgb p) { return !NearColour(p, clWhite, 24); }
    // How the painted width is compared with the measured one: from the area's left edge to
    // the rightmost ink; as the widest ink of a row (lines aligned in the area); or not at
    // all (a picture floating at the right stands at the area's edge wherever text ends).
    enum TWidthCheck { FromLeft, WidestRow, NoWidth };
    // The rule's colour: a rule spans the line's room, not its content.
    static constexpr TColor RuleColor = 0x808080;
};

TEST_F(VodGraphicsHTMLEngineInvariantTest, AnchorsSizesAndTheAreaHoldOnEveryLayout)
{
    const QString words = QStringLiteral("the lazy dog jumped high ");
    const QString picture = QStringLiteral("<img src=\"%1\"%2>");
    const QString green = Picture(30, 36, Green);
    const struct {
        const char* Name;
        QString Text;
        TWidthCheck Width;
    } cases[] = {
        {"styles across breaks",
         "<b>bold " + Anchor(0, "bold link kept") + "</b> plain <i>lit " + Anchor(1, "help light") +
             "</i><br><u>under " + Anchor(2, "kept") + "</u> <s>strike</s> <sub>sub</sub> <sup>sup</sup> " +
             Anchor(3, "high light bold dog hold glad kept") + " tail",
         FromLeft},
        {"right-aligned", "<p align=\"right\">" + words + Anchor(0, "help link") + " " + words + "<br>" + words +
                              Anchor(1, "gold kept bold light high") + " " + Anchor(2, "left link") + "</p>",
         WidestRow},
        {"centred", "<p align=\"center\">" + words + Anchor(0, "help link") + " " + words + Anchor(1, "gold") + "</p>",
         WidestRow},
        {"indented", "<p indent=\"40\">" + words + Anchor(0, "help link gold kept") + " " + words + words + "</p>" +
                         Anchor(1, "bold"),
         FromLeft},
        {"offset", "<of x=\"60\">" + Anchor(0, "kept") + "<br>" + words + Anchor(1, "light help") + "</o><br>" +
                       Anchor(2, "hold"),
         FromLeft},
        {"floating left", picture.arg(green, " float=\"LEFT\"") + words + Anchor(0, "help link") + " " + words +
                              Anchor(1, "gold kept bold high light") + " " + words,
         FromLeft},
        {"floating right, right-aligned",
         "<p align=\"right\">" + picture.arg(green, " float=\"RIGHT\"") + words + Anchor(0, "help link") + " " + words +
             Anchor(1, "gold kept") + " " + words + "</p>",
         NoWidth},
        {"inline pictures",
         "high " + picture.arg(green, " align=\"MIDDLE\"") + Anchor(0, "link") + " " + picture.arg(green, "") + " " +
             Anchor(1, "help gold") + " <a href=\"a2\">" + picture.arg(Picture(20, 16, AnchorColors[2]), "") +
             "</a> " + picture.arg(green, " align=\"TOP\"") + Anchor(3, "kept light"),
         FromLeft},
        {"lists, rules and the rest",
         "<ul><li>" + Anchor(0, "help") + "<li>item <ul><li type=\"square\">" + Anchor(1, "link") +
             "</ul></ul><hr color=\"#808080\">" + "<hi>high</hi> <e>error</e> <sh>shade</sh> <z>hidden</z><ind x=\"100\">" +
             Anchor(2, "kept") + " <font size=\"14\">big " + Anchor(3, "gold") + "</font> " +
             "<control type=\"CHECK\" value=\"TRUE\"> " + Anchor(4, "hold light"),
         FromLeft},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        target.Canvas()->Brush()->SetColor(clWhite);
        target.Canvas()->FillRect(TRect{0, 0, target.Width(), target.Height()});
        TDrawMarkupTextArgs draw = Args(c.Text);
        DrawMarkupText(draw);
        const QImage image = target.Image()->copy();

        // The measured size is the painted size, and no ink lies outside the area.
        TDrawMarkupTextArgs measure = Args(c.Text);
        measure.MeasureOnly = true;
        DrawMarkupText(measure);
        EXPECT_EQ(measure.LineCount, draw.LineCount);
        EXPECT_EQ(measure.TextHeight, draw.TextHeight);
        EXPECT_EQ(measure.TextWidth, draw.TextWidth);
        int left = image.width(), right = -1, top = image.height(), bottom = -1;
        int widestRow = 0, contentRight = -1;
        for (int y = 0; y < image.height(); ++y) {
            int rowLeft = image.width(), rowRight = -1;
            for (int x = 0; x < image.width(); ++x)
                if (Painted(image.pixel(x, y))) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                    if (!NearColour(image.pixel(x, y), RuleColor, 8)) {
                        rowLeft = std::min(rowLeft, x);
                        rowRight = std::max(rowRight, x + 1);
                    }
                }
            widestRow = std::max(widestRow, rowRight - rowLeft);
            contentRight = std::max(contentRight, rowRight);
        }
        ASSERT_GE(right, 0);
        EXPECT_GE(left, Margin - 1);
        EXPECT_LE(right, Margin + AreaWidth + 1);
        EXPECT_GE(top, Margin);
        EXPECT_LE(bottom, Margin + int(draw.TextHeight) + 1);
        EXPECT_GT(bottom, Margin + int(draw.TextHeight) - gh);
        if (c.Width != NoWidth) {
            const int painted = c.Width == FromLeft ? contentRight - Margin : widestRow;
            EXPECT_LE(painted, int(draw.TextWidth) - 2 + 1);
            EXPECT_GE(painted, int(draw.TextWidth) - 2 - 6);
        }

        // The ink of each anchor nearest the middle of each of its lines hits that anchor.
        for (int k = 0; k < int(std::size(AnchorColors)); ++k) {
            std::vector<QPoint> ink;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (NearColour(image.pixel(x, y), AnchorColors[k], 60))
                        ink.push_back(QPoint(x, y));
            if (!c.Text.contains(QStringLiteral("\"a%1\"").arg(k))) {
                EXPECT_TRUE(ink.empty()) << k;
                continue;
            }
            ASSERT_FALSE(ink.empty()) << k;
            for (const QPoint& middle : InkLineMiddles(ink)) {
                SCOPED_TRACE(QStringLiteral("anchor %1 at %2,%3").arg(k).arg(middle.x()).arg(middle.y()).toStdString());
                EXPECT_EQ(LinkAt(c.Text, middle.x(), middle.y()), QStringLiteral("a%1").arg(k));
                EXPECT_EQ(CanvasLinkAt(c.Text, middle.x(), middle.y()), QStringLiteral("a%1").arg(k));
            }
        }

        // A point with no ink near it hits nothing.
        const auto inkNear = [&](int x, int y) {
            for (int dy = -5; dy <= 5; ++dy)
                for (int dx = -5; dx <= 5; ++dx)
                    if (image.valid(x + dx, y + dy) && Painted(image.pixel(x + dx, y + dy)))
                        return true;
            return false;
        };
        for (int y = top - 4; y < bottom + 4; y += 6)
            for (int x = Margin + 1; x < Margin + AreaWidth; x += 7) {
                if (!inkNear(x, y)) {
                    EXPECT_EQ(LinkAt(c.Text, x, y), "") << x << "," << y;
                }
            }
    }
}

} // namespace

namespace {

// A canvas that records where the renderer draws its text runs and pictures, and draws them.
// Runs are recorded below the first level of text calls: the canvas's own call (a markup text)
// is the first level, or none when the renderer is called directly (RunDepth 1).
class TRecordingVodGraphics : public TVodGraphics {
public:
    TRecordingVodGraphics(TCanvas* canvas, bool native) : TVodGraphics(canvas, native) {}
    using TVodGraphics::DrawBitmap;
    using TVodGraphics::DrawCheckBox;
    using TVodGraphics::DrawText;

    struct TRun {
        QString Text;
        TRectF Box; // the run's text as measured, centred in its rectangle as it is drawn
        bool Bullet = false;
    };
    std::vector<TRun> Runs;
    std::vector<TRectF> Pictures;
    std::vector<TRectF> Controls;
    int Depth = 0;
    int RunDepth = 1;

    void Clear()
    {
        Runs.clear();
        Pictures.clear();
        Controls.clear();
    }
    QString DrawText(const TRectF& ARect, const QString& AText, bool AWordWrapping,
                     TVodGraphicsTextAlign AHorizontalAlign, TVodGraphicsTextAlign AVerticalAlign,
                     TVodGraphicsTextTrimming ATrimming, float AAngle, float AMinWidth, float AMinHeight,
                     bool ASupportHTML, bool ATestAnchor, float AX, float AY) override
    {
        if (Depth == RunDepth && !ATestAnchor) {
            const TRectF size = CalculateText(AText, TRectF{0, 0, 10000, 10000}, false, false);
            const float top = (ARect.Top + ARect.Bottom - size.Height()) / 2;
            Runs.push_back({AText, TRectF{ARect.Left, top, ARect.Left + size.Width(), top + size.Height()},
                            Font()->Name() == QLatin1String("Symbol")});
        }
        ++Depth;
        auto leave = qScopeGuard([&] { --Depth; });
        return TVodGraphics::DrawText(ARect, AText, AWordWrapping, AHorizontalAlign, AVerticalAlign, ATrimming, AAngle,
                                      AMinWidth, AMinHeight, ASupportHTML, ATestAnchor, AX, AY);
    }
    void DrawCheckBox(const TRectF& ARect, bool AChecked, bool AFocused, bool AEnabled) override
    {
        Controls.push_back(ARect);
        TVodGraphics::DrawCheckBox(ARect, AChecked, AFocused, AEnabled);
    }
    void DrawBitmap(const TRectF& ARect, TPicture* ABitmap, bool AKeepAspect, bool AStretch, bool ACenter,
                    bool ACrop) override
    {
        Pictures.push_back(ARect);
        TVodGraphics::DrawBitmap(ARect, ABitmap, AKeepAspect, AStretch, ACenter, ACrop);
    }
    // The words of the text runs, in the order drawn.
    QStringList Words() const
    {
        QStringList words;
        for (const TRun& run : Runs)
            if (!run.Bullet)
                words << run.Text.split(u' ', Qt::SkipEmptyParts);
        return words;
    }
};

// One generated markup and what it shows.
struct TGeneratedMarkup {
    QString Text;
    QStringList Words; // the visible words, in order
    bool Wrap = true;
    bool Native = false;
    int LineSpacing = 0;
    // A word or a picture wider than the room a line has: it may stand outside the area.
    bool Wide = false;
    // The size of each picture, in the order drawn.
    std::vector<QSize> PictureSizes;
};

// Markup generated over every tag, across line breaks, from a seed: styles that span lines,
// anchors (each in a colour of its own), fonts that grow and shrink, paragraphs aligned and
// indented, offsets, list items, rules, pictures inline and floating at both sides, check
// boxes, hidden text and words wider than the area; with and without word wrap (without, a
// break follows every second piece, so that lines fit the area), on the GDI and the GDI+
// context. Picture paths hold attribute names, so a name read inside a value shows as a
// picture of the wrong size.
class VodGraphicsHTMLEngineGeneratedTest : public VodGraphicsHTMLEngineInvariantTest {
protected:
    static constexpr int Top = 20;
    static constexpr int Width = 200, Height = 900;

    void SetUp() override
    {
        VodGraphicsHTMLEngineInvariantTest::SetUp();
        previousNative = NativeContextClass();
        SetNativeContextClass(GetNativeContextClass());
        // Wide enough for a line of the widest word: its ink is on the picture.
        target.SetSize(Width + 300, Height + 2 * Top);
    }
    void TearDown() override { SetNativeContextClass(previousNative); }

    TGeneratedMarkup Generate(quint32 seed)
    {
        QRandomGenerator random(seed);
        TGeneratedMarkup m;
        m.Native = random.bounded(2) != 0;
        m.Wrap = random.bounded(4) != 0;
        m.LineSpacing = random.bounded(3) == 0 ? random.bounded(1, 6) : 0;
        static const char* const vocabulary[] = {"the", "lazy", "dog", "jump", "high", "glad", "kept",
                                                 "hold", "quiz", "mix", "fog", "bulk", "yard", "pick"};
        auto word = [&](bool visible = true) {
            const QString w = QString::fromLatin1(vocabulary[random.bounded(int(std::size(vocabulary)))]);
            if (visible)
                m.Words << w;
            return w;
        };
        auto words = [&](int most) {
            QStringList list;
            const int count = m.Wrap ? random.bounded(1, most + 1) : 1;
            for (int i = 0; i < count; ++i)
                list << word();
            return list.join(u' ');
        };
        auto pick = [&](std::initializer_list<int> values) { return *(values.begin() + random.bounded(int(values.size()))); };
        QStringList open;
        int anchor = 0;
        int sinceBreak = 0;
        bool floats = false;
        const int pieces = random.bounded(8, 30);
        QString& t = m.Text;
        for (int piece = 0; piece < pieces; ++piece) {
            switch (random.bounded(20)) {
            case 6:
                if (anchor < int(std::size(AnchorColors))) {
                    t += Anchor(anchor++, words(3)) + u' ';
                    break;
                }
                [[fallthrough]];
            default: t += words(3) + u' '; break;
            case 7: {
                const QString style = QString(QChar(u"bius"[random.bounded(4)]));
                const QString end = "</" + style + ">";
                if (open.contains(end)) {
                    open.removeOne(end);
                    t += end;
                } else {
                    open << end;
                    t += "<" + style + ">";
                }
                break;
            }
            case 8: {
                const char* const scopes[] = {"hi", "e", "sub", "sup", "z", "sh"};
                const QString scope = QString::fromLatin1(scopes[random.bounded(6)]);
                const bool hidden = scope == QLatin1String("z");
                t += "<" + scope + ">" + word(!hidden) + "</" + scope + "> ";
                break;
            }
            case 9: {
                const int size = m.Wrap ? pick({1, 2, 3, 4, 5, 6, 7, 18}) : pick({1, 2, 3, 6, 7});
                t += QStringLiteral("<font size=\"%1\">").arg(size) + words(2);
                if (m.Wrap && random.bounded(2) == 0)
                    t += "<br>" + words(2);
                t += "</font> ";
                break;
            }
            case 10:
                t += "<br>";
                sinceBreak = -1;
                break;
            case 11: {
                const char* const aligns[] = {"left", "right", "center"};
                t += QStringLiteral("<p align=\"%1\"").arg(QString::fromLatin1(aligns[random.bounded(3)]));
                if (random.bounded(2) == 0)
                    t += QStringLiteral(" indent=\"%1\"").arg(m.Wrap ? pick({0, 10, 40, 80, Width - 60}) : pick({0, 10, 40}));
                t += ">" + words(3) + "</p>";
                sinceBreak = -1;
                break;
            }
            case 12:
                // An offset is a position on the line, so it starts one; it is a position
                // from the area's edge, where a floating picture would be under it.
                if (m.Wrap && !floats) {
                    t += QStringLiteral("<br><of x=\"%1\">").arg(pick({0, 1, 30, 90, Width - 60})) + words(3);
                    t += "<br>" + words(3) + "</o><br>";
                    sinceBreak = -1;
                    break;
                }
                t += word() + u' ';
                break;
            case 13:
                t += QStringLiteral("<ind x=\"%1\">").arg(pick({10, 60, 100})) + word() + u' ';
                break;
            case 14: {
                const int sizes[][2] = {{12, 10}, {24, 20}, {40, 30}, {16, 40}};
                const auto& size = sizes[random.bounded(4)];
                const char* const aligns[] = {"", " align=\"TOP\"", " align=\"MIDDLE\""};
                const QString align = QString::fromLatin1(aligns[random.bounded(3)]);
                if (random.bounded(2) == 0) {
                    // A path holding attribute names, the real ones after it; the picture is
                    // shrunk, as one is never stretched past its own size.
                    t += QStringLiteral("<img src=\"%1\" width=\"%2\"%3> ")
                             .arg(Picture(size[0], size[1], Green, QStringLiteral("width_height_align_")))
                             .arg(size[0] / 2)
                             .arg(align);
                    m.PictureSizes.push_back(QSize(size[0] / 2, size[1] / 2));
                } else {
                    t += QStringLiteral("<img src=\"%1\"%2> ").arg(Picture(size[0], size[1], Green), align);
                    m.PictureSizes.push_back(QSize(size[0], size[1]));
                }
                break;
            }
            case 15: {
                floats = true;
                const int w = pick({20, 30});
                const int h = pick({20, 36});
                t += QStringLiteral("<img src=\"%1\" float=\"%2\">")
                         .arg(Picture(w, h, Green, QStringLiteral("float_width_")),
                              QLatin1String(random.bounded(2) ? "LEFT" : "RIGHT")) +
                     words(3) + u' ';
                m.PictureSizes.push_back(QSize(w, h));
                break;
            }
            case 16:
                t += "<ul><li>" + word();
                t += "<li>" + word() + "</ul>";
                sinceBreak = -1;
                break;
            case 17:
                // A rule spans its line's room, not its text: white, it shows only where it
                // would cross a picture.
                t += "<hr color=\"#FFFFFF\">";
                sinceBreak = -1;
                break;
            case 18: t += "<control type=\"CHECK\" value=\"FALSE\"> "; break;
            case 19:
                if (random.bounded(3) == 0) {
                    // Without word wrap the word has a line of its own: what follows it on
                    // its line would lie past the area.
                    const QString wide = QString(40, u'm');
                    m.Words << wide;
                    m.Wide = true;
                    t += m.Wrap ? wide + u' ' : "<br>" + wide + "<br>";
                    sinceBreak = -1;
                } else {
                    t += word() + u' ';
                }
                break;
            }
            if (!m.Wrap && ++sinceBreak >= 2) {
                t += "<br>";
                sinceBreak = 0;
            }
        }
        while (!open.isEmpty())
            t += open.takeLast();
        // The canvas sends a text to the renderer only when it holds an end tag or a break.
        t += word() + "<b></b>";
        return m;
    }

    TDrawMarkupTextArgs GeneratedArgs(const TGeneratedMarkup& m)
    {
        TDrawMarkupTextArgs args;
        args.Graphics = recorder.get();
        args.Text = m.Text;
        args.Rect = TRectF{0, Top, Width, Top + Height};
        args.WordWrap = m.Wrap;
        args.LineSpacing = m.LineSpacing;
        // Anchors are told apart by the colours of their fonts; a font end tag goes back to
        // the colour before it, which is the anchors' own inside one.
        args.URLColor = clBlack;
        // A grey far from every anchor's colour, also where text edges blend into it.
        args.HighlightColor = 0xD0D0D0;
        args.HighlightTextColor = clBlack;
        return args;
    }
    QImage Clean()
    {
        target.Canvas()->Brush()->SetColor(clWhite);
        target.Canvas()->FillRect(TRect{0, 0, target.Width(), target.Height()});
        return {};
    }
    // The ink's extent: left, top, right and bottom (exclusive); right < 0 without ink.
    static QRect InkExtent(const QImage& image)
    {
        int left = image.width(), right = -1, top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (Painted(image.pixel(x, y))) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
        return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    }
    static int PaintedCount(const QImage& image)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += Painted(image.pixel(x, y)) ? 1 : 0;
        return count;
    }
    static bool Overlap(const TRectF& a, const TRectF& b)
    {
        // One pixel of rounding on each side.
        return std::min(a.Right, b.Right) - std::max(a.Left, b.Left) > 1.5f &&
               std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top) > 1.5f;
    }

    // Checks one generated markup; the failures name the seed.
    void Check(quint32 seed, int probes);

    std::unique_ptr<TRecordingVodGraphics> recorder;
    TVodGraphicsContextClass previousNative = nullptr;
};

void VodGraphicsHTMLEngineGeneratedTest::Check(quint32 seed, int probes)
{
    const TGeneratedMarkup m = Generate(seed);
    // What differs from the invariants, one line each, kind first.
    QStringList findings;
    auto find = [&](const QString& kind, const QString& detail) { findings << kind + QStringLiteral(": ") + detail; };
    recorder = std::make_unique<TRecordingVodGraphics>(target.Canvas(), m.Native);
    recorder->Font()->SetColor(clBlack);
    const TRectF area{0, Top, Width, Top + Height};
    auto where = [](const TRectF& r) {
        return QStringLiteral("%1,%2-%3,%4").arg(double(r.Left)).arg(double(r.Top)).arg(double(r.Right)).arg(double(r.Bottom));
    };

    // The renderer's own drawing.
    Clean();
    recorder->Clear();
    recorder->RunDepth = 0;
    TDrawMarkupTextArgs draw = GeneratedArgs(m);
    DrawMarkupText(draw);
    recorder->EndScene();
    // The rows down to a little below the text: the rest of the picture is left blank.
    const int rows = std::min(target.Height(), Top + int(std::ceil(draw.TextHeight)) + 20);
    const QImage image = target.Image()->copy(0, 0, target.Width(), rows);
    const std::vector<TRecordingVodGraphics::TRun> runs = recorder->Runs;
    const std::vector<TRectF> pictures = recorder->Pictures;
    std::vector<TRectF> boxes = recorder->Controls;
    boxes.insert(boxes.end(), pictures.begin(), pictures.end());
    recorder = std::make_unique<TRecordingVodGraphics>(target.Canvas(), m.Native);
    recorder->Font()->SetColor(clBlack);
    TDrawMarkupTextArgs measure = GeneratedArgs(m);
    measure.MeasureOnly = true;
    DrawMarkupText(measure);
    if (measure.LineCount != draw.LineCount || measure.TextHeight != draw.TextHeight || measure.TextWidth != draw.TextWidth)
        find("measure differs from drawing", QStringLiteral("%1 lines %2 x %3, drawn %4 lines %5 x %6")
                                                 .arg(measure.LineCount).arg(double(measure.TextWidth)).arg(double(measure.TextHeight))
                                                 .arg(draw.LineCount).arg(double(draw.TextWidth)).arg(double(draw.TextHeight)));
    if (!(measure.TextHeight < Height - 20))
        find("generator", QStringLiteral("text %1 high").arg(double(measure.TextHeight)));

    // Every word is painted, each run has ink, no run lies on another or on a picture, and
    // every picture inside the area is whole.
    QStringList drawnWords;
    for (const auto& run : runs)
        if (!run.Bullet)
            drawnWords << run.Text.split(u' ', Qt::SkipEmptyParts);
    if (drawnWords != m.Words)
        find("words", drawnWords.join(u' ') + QStringLiteral(" / expected ") + m.Words.join(u' '));
    for (size_t i = 0; i < runs.size(); ++i) {
        const TRectF& box = runs[i].Box;
        if (runs[i].Text.trimmed().isEmpty() || box.Right > area.Right)
            continue;
        if (InkIn(image, TRect{int(box.Left), int(box.Top), int(std::ceil(box.Right)), int(std::ceil(box.Bottom))}) == 0)
            find("run without ink", runs[i].Text + u' ' + where(box));
        // A bullet stands in its 12 pixels of the line whatever its font's size.
        for (size_t j = i + 1; j < runs.size(); ++j)
            if (!runs[j].Text.trimmed().isEmpty() && !runs[i].Bullet && !runs[j].Bullet && Overlap(box, runs[j].Box))
                find("overlapping runs", runs[i].Text + u' ' + where(box) + QStringLiteral(" / ") + runs[j].Text + u' ' + where(runs[j].Box));
        // Without word wrap a word wider than the area runs on over what floats beside it.
        const bool wideRun = runs[i].Text.trimmed().size() >= 40;
        for (const TRectF& picture : pictures)
            if (!wideRun && Overlap(box, picture))
                find("text on picture", runs[i].Text + u' ' + where(box) + QStringLiteral(" / ") + where(picture));
    }
    std::vector<QSize> drawnSizes;
    for (const TRectF& picture : pictures)
        drawnSizes.push_back(QSize(int(std::lround(picture.Width())), int(std::lround(picture.Height()))));
    if (drawnSizes != m.PictureSizes)
        find("picture sizes", QStringLiteral("%1 pictures drawn, %2 in the markup").arg(drawnSizes.size()).arg(m.PictureSizes.size()));
    for (const TRectF& picture : pictures) {
        // The pixels the picture covers whole: a glyph's ink may reach a pixel or two past its
        // advance, and GDI+ smooths rules and the picture's rounded edges.
        const int edge = 2;
        const TRect r{int(std::ceil(picture.Left)) + edge, int(std::ceil(picture.Top)) + edge, int(picture.Right) - edge,
                      int(picture.Bottom) - edge};
        bool underWide = false;
        for (const auto& run : runs)
            underWide = underWide || (run.Text.trimmed().size() >= 40 && Overlap(run.Box, picture));
        if (r.Right <= int(area.Right) && !underWide) {
            const int green = Count(image, r, [](QRgb p) { return NearColour(p, Green, 8); });
            if (green != r.Width() * r.Height())
                find("picture not whole", where(picture) + QStringLiteral(" %1 of %2").arg(green).arg(r.Width() * r.Height()));
        }
    }

    // No ink outside the area, unless a word is wider than a line's room.
    const QRect ink = InkExtent(image);
    if (!ink.isValid()) {
        find("no ink", QString());
    } else {
        if (ink.top() < Top)
            find("ink above the area", QString::number(ink.top()));
        // An error mark's zigzag reaches a pixel below its line.
        if (ink.bottom() + 1 > Top + int(std::ceil(draw.TextHeight)) + 2)
            find("ink below the text height", QStringLiteral("%1 > %2").arg(ink.bottom() + 1).arg(Top + draw.TextHeight));
        // An italic glyph's ink may reach a few pixels past its advance at the largest size.
        if (!m.Wide && ink.right() + 1 > int(area.Right) + 8)
            find("ink right of the area", QString::number(ink.right() + 1));
    }

    // Each anchor's ink nearest the middle of each of its lines hits that anchor.
    std::vector<QPoint> anchorInk[std::size(AnchorColors)];
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (Painted(p))
                for (int k = 0; k < int(std::size(AnchorColors)); ++k)
                    if (NearColour(p, AnchorColors[k], 60))
                        anchorInk[k].push_back(QPoint(x, y));
        }
    for (int k = 0; k < int(std::size(AnchorColors)); ++k) {
        if (!m.Text.contains(QStringLiteral("\"a%1\"").arg(k)))
            continue;
        const std::vector<QPoint>& points = anchorInk[k];
        if (points.empty()) {
            find("anchor without ink", QString::number(k));
            continue;
        }
        for (const QPoint& middle : InkLineMiddles(points)) {
            if (middle.x() >= int(area.Right))
                continue;
            // Smoothed ink may reach a pixel past the run's box: a pixel beside it counts too.
            bool hit = false;
            TDrawMarkupTextArgs test = GeneratedArgs(m);
            for (const int dx : {0, -1, 1}) {
                test = GeneratedArgs(m);
                test.TestAnchor = true;
                test.X = middle.x() + dx;
                test.Y = middle.y();
                hit = DrawMarkupText(test) && test.Link == QStringLiteral("a%1").arg(k);
                if (hit)
                    break;
            }
            if (!hit)
                find("anchor missed", QStringLiteral("a%1 at %2,%3 found %4").arg(k).arg(middle.x()).arg(middle.y()).arg(test.Link));
        }
    }

    // A point with no ink near it hits nothing.
    QRandomGenerator random(seed ^ 0x5EEDu);
    for (int probe = 0; probe < probes; ++probe) {
        const int x = random.bounded(0, Width);
        const int y = random.bounded(Top - 4, Top + int(draw.TextHeight) + 4);
        // Near what was drawn: ink around it, or a run's box or a picture under it.
        bool near = false;
        for (const auto& run : runs)
            near = near || (x >= run.Box.Left - 2 && x < run.Box.Right + 2 && y >= run.Box.Top - 2 && y < run.Box.Bottom + 2);
        for (const TRectF& picture : boxes)
            near = near || (x >= picture.Left - 2 && x < picture.Right + 2 && y >= picture.Top - 2 && y < picture.Bottom + 2);
        for (int dy = -5; dy <= 5 && !near; ++dy)
            for (int dx = -5; dx <= 5 && !near; ++dx)
                near = image.valid(x + dx, y + dy) && Painted(image.pixel(x + dx, y + dy));
        if (near)
            continue;
        TDrawMarkupTextArgs test = GeneratedArgs(m);
        test.TestAnchor = true;
        test.X = x;
        test.Y = y;
        if (DrawMarkupText(test))
            find("far point hits", QStringLiteral("%1,%2 found %3").arg(x).arg(y).arg(test.Link));
    }

    // The canvas in a box of the measured size shows the same words and the same ink, and
    // its ink reaches the box's edges.
    recorder = std::make_unique<TRecordingVodGraphics>(target.Canvas(), m.Native);
    recorder->Font()->SetColor(clBlack);
    recorder->RunDepth = 1;
    const TRectF box = recorder->CalculateText(m.Text, area, m.Wrap, true);
    Clean();
    recorder->Clear();
    recorder->DrawText(box, m.Text, m.Wrap, gtaLeading, gtaLeading, gttNone, 0, -1, -1, true, false, -1, -1);
    recorder->EndScene();
    const QImage boxed = target.Image()->copy(0, 0, target.Width(), std::min(target.Height(), int(box.Bottom) + 20));
    if (!m.Wide && recorder->Words() != m.Words)
        find("boxed words", recorder->Words().join(u' ') + QStringLiteral(" in ") + where(box));
    const int painted = PaintedCount(image);
    const int boxedPainted = PaintedCount(boxed);
    // A box as wide as a word wider than the area holds more words on a line, and the canvas
    // adds no line spacing (which moves text in its lines), so only the words are compared then.
    if (!m.Wide && m.LineSpacing == 0 && std::abs(boxedPainted - painted) > painted / 20 + 10)
        find("measured-box ink differs", QStringLiteral("%1 / %2 in ").arg(boxedPainted).arg(painted) + where(box));
    const QRect boxedInk = InkExtent(boxed);
    if (!boxedInk.isValid()) {
        find("measured box without ink", where(box));
    } else {
        if (!m.Wide && boxedInk.right() + 1 > int(std::ceil(box.Right)) + 1)
            find("boxed ink right of the box", QString::number(boxedInk.right() + 1) + u' ' + where(box));
        if (!m.Wide && boxedInk.right() + 1 < int(box.Right) - 2 - 8)
            find("boxed ink short of the box's right", QString::number(boxedInk.right() + 1) + u' ' + where(box));
        if (boxedInk.bottom() + 1 > int(std::ceil(box.Bottom)) + 1)
            find("boxed ink below the box", QString::number(boxedInk.bottom() + 1) + u' ' + where(box));
        // A measured width past the area (its 2 pixels of slack) may let a line hold more.
        if (!m.Wide && box.Right <= area.Right && boxedInk.bottom() + 1 < int(box.Bottom) - 1 - 2 * gh)
            find("boxed ink short of the box's bottom", QString::number(boxedInk.bottom() + 1) + u' ' + where(box));
    }
    EXPECT_TRUE(findings.isEmpty()) << QStringLiteral("seed %1 (%2, %3 wrap): %4\n")
                                           .arg(seed)
                                           .arg(QLatin1String(m.Native ? "GDI+" : "GDI"), QLatin1String(m.Wrap ? "with" : "without"), m.Text)
                                           .toStdString()
                                    << findings.join(u'\n').toStdString();
}

// Under the sanitizers each markup costs many times as much: the default run takes fewer.
#if defined(__SANITIZE_ADDRESS__)
constexpr quint32 DefaultSeeds = 40;
#else
constexpr quint32 DefaultSeeds = 300;
#endif

TEST_F(VodGraphicsHTMLEngineGeneratedTest, GeneratedMarkupHoldsTheInvariantsOnThePixels)
{
    for (quint32 seed = 1; seed <= DefaultSeeds; ++seed)
        Check(seed, 8);
}

// Runs with the slow entries (WIRELOOK_SLOW_TESTS set).
TEST_F(VodGraphicsHTMLEngineGeneratedTest, SlowGeneratedMarkupHoldsTheInvariantsOnThePixels)
{
    if (qEnvironmentVariableIsEmpty("WIRELOOK_SLOW_TESTS"))
        GTEST_SKIP() << "a slow run";
    for (quint32 seed = 301; seed <= 3300; ++seed)
        Check(seed, 30);
}

} // namespace
