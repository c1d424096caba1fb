// The graphics mini-HTML renderer against a canvas that measures 6 units per character and
// 13 high and logs what it is asked to draw; pictures come from files of a temporary folder.
#include "RecordingGraphicsContext.h"
#include "support/ColourProbes.h"
#include "support/SpecialFiles.h"

#include "ui/base/PictureRegistration.h"
#include "ui/base/VodGraphics.Win.h"
#include "ui/base/VodGraphicsHTMLEngine.h"

#include <QDir>
#include <QHash>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstdio>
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
    // The font styles of each text drawn.
    QList<TFontStyles> Styles;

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
        Styles << Font()->Style();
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
        g->Styles.clear();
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

// A FILE:// picture, in IMG or a BODY, is read only from a regular file or a link to one: a
// FIFO, a link to it, a folder and devices draw nothing at once, and nothing opens the FIFO;
// neither do a missing file or an unknown type, nor a BODY's SVG without a size. The regular
// file draws.
TEST_F(VodGraphicsHTMLEngineTest, FileReferencesReadOnlyRegularFiles)
{
    TBitmap picture;
    picture.SetSize(6, 4);
    TMemoryStream bytes;
    picture.SaveToStream(bytes);
    const TSpecialFiles files(dir.path(), bytes.Bytes(), QStringLiteral(".bmp"));
    const TFifoWatch watch(files.Fifo);
    const QString svg = dir.filePath("empty.svg");
    {
        QFile f(svg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<svg xmlns=\"http://www.w3.org/2000/svg\"><text>t</text></svg>");
    }
    for (const char* pattern : {"<img src=\"FILE://%1\">a</b>", "<body background=\"FILE://%1\">a</b>"}) {
        QStringList missing{QStringLiteral("/no/such/file.png"), dir.filePath("x.unknown")};
        if (QByteArray(pattern).startsWith("<body"))
            missing << svg;
        for (const QString& name : files.Refused())
            missing << name;
        for (const bool regular : {false, true})
            for (const QString& name : regular ? QStringList{files.Regular, files.RegularLink} : missing) {
                const QString text = QString::fromLatin1(pattern).arg(name);
                SCOPED_TRACE(text.toStdString());
                g->Log.clear();
                TDrawMarkupTextArgs args = Args(text);
                DrawMarkupText(args);
                EXPECT_EQ(g->Log.filter("bitmap").isEmpty(), !regular);
                EXPECT_EQ(g->Texts().size(), 1);
            }
    }
    EXPECT_EQ(watch.Readers(), 0);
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

TEST_F(VodGraphicsHTMLEngineTest, AnOffsetIsMeasuredFromTheLinesLeftEdgeOnEveryLine)
{
    // Mended: the line advance became the value less the rectangle's left edge. Mended: the
    // line of the OF tag placed its runs at the value itself, the lines after it at the value
    // from the rectangle's left edge, so away from x 0 the two disagreed and the offset line
    // could lie left of the rectangle. Now every line counts the offset from its left edge,
    // in measuring, drawing and hit-testing alike; at x 0 nothing moves.
    const QString text = QStringLiteral("ab<of x=\"60\"><a href=\"L\">cd</a> ef<br>gh</o><br>ij");
    for (const float left : {0.0f, 30.0f}) {
        SCOPED_TRACE(left);
        TDrawMarkupTextArgs measure = Args(text, true, true);
        measure.Rect = TRectF{left, 0, left + 200, 200};
        DrawMarkupText(measure);
        // "cd ef" is 30 wide, past the offset.
        EXPECT_EQ(measure.TextWidth, 60 + 30 + 2);
        g->Log.clear();
        TDrawMarkupTextArgs draw = Args(text, true);
        draw.Rect = measure.Rect;
        DrawMarkupText(draw);
        const auto at = [&](float x, int y) { return QStringLiteral("%1,%2").arg(double(left + x)).arg(y); };
        EXPECT_EQ(Placed(g->Texts()), (QStringList{"ab " + at(0, 0), "cd " + at(60, 0), "  " + at(72, 0), "ef " + at(78, 0),
                                                   "gh " + at(60, 13), "ij " + at(0, 26)}));
        // An IND after the offset counts from the line's edge too.
        g->Log.clear();
        draw = Args(QStringLiteral("<of x=\"60\">ab<ind x=\"100\">cd"), true);
        draw.Rect = measure.Rect;
        DrawMarkupText(draw);
        EXPECT_EQ(Placed(g->Texts()), (QStringList{"ab " + at(60, 0), "cd " + at(100, 0)}));
        const struct {
            float X;
            bool Hit;
        } points[] = {{61, true}, {71, true}, {59, false}, {73, false}};
        for (const auto& point : points) {
            TDrawMarkupTextArgs test = Args(text, true);
            test.Rect = measure.Rect;
            test.TestAnchor = true;
            test.X = int(left + point.X);
            test.Y = 6;
            EXPECT_EQ(DrawMarkupText(test), point.Hit) << point.X;
        }
    }
}

TEST_F(VodGraphicsHTMLEngineTest, AnyWhiteSpaceInATagPartsItsNameAndAttributes)
{
    // Mended: a line feed in a tag was dropped and a carriage return became a line break, so
    // "<font" and the attribute after the break ran together and the colour was lost.
    const struct {
        const char* Name;
        const char* Text;
        QStringList Drawn;
    } cases[] = {
        {"a line feed after the name", "<font\ncolor=\"#FF0000\">x</font>", {"text x at 0,0 size 8 colour ff"}},
        {"CR LF after the name", "<font\r\ncolor=\"#FF0000\">x</font>", {"text x at 0,0 size 8 colour ff"}},
        {"a carriage return after the name", "<font\rcolor=\"#FF0000\">x</font>", {"text x at 0,0 size 8 colour ff"}},
        {"a tab after the name", "<font\tcolor=\"#FF0000\">x</font>", {"text x at 0,0 size 8 colour ff"}},
        {"between attributes", "<font color=\"#FF0000\"\r\nsize=\"5\">x</font>", {"text x at 0,0 size 16 colour ff"}},
        {"around the equals sign", "<font size\n=\r\n\"5\">x</font>", {"text x at 0,0 size 16 colour 123456"}},
        {"a picture's place", "<p\r\nalign=\"right\">x</p>", {"text x at 194,0 size 8 colour 123456"}},
        {"an end tag", "a<br\n>b", {"text a at 0,0 size 8 colour 123456", "text b at 0,13 size 8 colour 123456"}},
        {"line breaks outside tags", "a\r\nb", {"text a at 0,0 size 8 colour 123456", "text b at 0,13 size 8 colour 123456"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Draw(QString::fromUtf8(c.Text)), c.Drawn);
    }
    // A control's and a picture's attributes, and an anchor's link, across line breaks.
    Draw(QStringLiteral("<control\r\ntype=\"BUTTON\"\twidth=\"50\"\nvalue=\"v\">x</b>"));
    EXPECT_EQ(Placed(g->Texts()), (QStringList{"v 4,2.5", "x 50,0"}));
    Draw("<img\r\nsrc=\"FILE://" + PictureFile(16, 8) + "\"\nwidth=\"32\">a</b>");
    EXPECT_EQ(g->Log.filter("bitmap"), QStringList{"bitmap 0,0,32,16 of 16x8"});
    TDrawMarkupTextArgs test = Args(QStringLiteral("<a\r\nhref=\"L\">link</a>"));
    test.TestAnchor = true;
    test.X = 6;
    test.Y = 6;
    EXPECT_TRUE(DrawMarkupText(test));
    EXPECT_EQ(test.Link, "L");
    // A style tag is known by its name, whatever blank ends it.
    for (const char* text : {"<b\n>x</b\r\n>y", "<b\t>x</b >y"}) {
        SCOPED_TRACE(text);
        Draw(QString::fromUtf8(text));
        ASSERT_EQ(g->Styles.size(), 2);
        EXPECT_TRUE(HasFontStyle(g->Styles[0], fsBold));
        EXPECT_FALSE(HasFontStyle(g->Styles[1], fsBold));
    }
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

TEST_F(VodGraphicsHTMLEnginePixelTest, BackgroundsLieUnderTheirOwnTextInBothContexts)
{
    // Mended: a P BGCOLOR met in the middle of a line filled the line after the runs before
    // it were drawn, hiding them (an anchor among them was still found on the emptied place);
    // and a run's background beside a taller picture was filled from the line's top for one
    // "gh" height while its text is drawn centred in the line.
    const TVodGraphicsContextClass previous = NativeContextClass();
    SetNativeContextClass(GetNativeContextClass());
    auto restoreNative = qScopeGuard([&] { SetNativeContextClass(previous); });
    constexpr TColor Lavender = 0xFFC0C0;
    const auto red = [](QRgb p) { return NearColour(p, clRed, 60); };
    const int high = Width(QStringLiteral("high"));
    for (const bool native : {false, true}) {
        SCOPED_TRACE(native ? "GDI+" : "GDI");
        const auto draw = [&](TDrawMarkupTextArgs& args) {
            target.Canvas()->Brush()->SetColor(clWhite);
            target.Canvas()->FillRect(TRect{0, 0, 240, 100});
            graphics = std::make_unique<TVodGraphics>(target.Canvas(), native);
            graphics->Font()->SetColor(clBlack);
            args.Graphics = graphics.get();
            args.Rect = TRectF{0, 0, 240, 100};
            DrawMarkupText(args);
            graphics->EndScene();
            return target.Image()->copy();
        };
        const auto args = [](const QString& text) {
            TDrawMarkupTextArgs a;
            a.Text = text;
            return a;
        };
        TDrawMarkupTextArgs alone = args(QStringLiteral("<font color=\"#FF0000\">high</font><br>"));
        const int highInk = Count(draw(alone), TRect{0, 0, 240, 100}, red);
        ASSERT_GT(highInk, 20);
        const struct {
            const char* Name;
            const char* Text;
        } midLine[] = {
            {"plain", "<font color=\"#FF0000\">high</font> <p bgcolor=\"#C0C0FF\">mix</p>"},
            {"centred", "<p align=\"center\"><font color=\"#FF0000\">high</font> <p bgcolor=\"#C0C0FF\">mix</p>"},
            {"an anchor", "<a href=\"x\"><font color=\"#FF0000\">high</font></a> <p bgcolor=\"#C0C0FF\">mix</p>"},
        };
        for (const auto& c : midLine) {
            SCOPED_TRACE(c.Name);
            TDrawMarkupTextArgs a = args(QString::fromUtf8(c.Text));
            const QImage image = draw(a);
            EXPECT_GT(Count(image, TRect{0, 0, 240, 100}, red), highInk * 9 / 10);
            EXPECT_GT(Count(image, TRect{0, 0, 240, 100}, [](QRgb p) { return NearColour(p, Lavender, 8); }), 100);
            if (QString::fromUtf8(c.Name) == QLatin1String("an anchor")) {
                // The anchor is found on its ink.
                QRect ink;
                for (int y = 0; y < 100; ++y)
                    for (int x = 0; x < 240; ++x)
                        if (red(image.pixel(x, y)))
                            ink |= QRect(x, y, 1, 1);
                TDrawMarkupTextArgs test = args(a.Text);
                test.TestAnchor = true;
                test.X = ink.center().x();
                test.Y = ink.center().y();
                draw(test);
                EXPECT_EQ(test.Link, "x");
            }
        }

        // The canvas drawing markup line by line gives each line to the renderer alone.
        target.Canvas()->Brush()->SetColor(clWhite);
        target.Canvas()->FillRect(TRect{0, 0, 240, 100});
        graphics = std::make_unique<TVodGraphics>(target.Canvas(), native);
        graphics->Font()->SetColor(clBlack);
        graphics->SetOptimizedHTMLDrawing(true);
        graphics->DrawText(TRectF{0, 0, 240, 100},
                           QStringLiteral("<font color=\"#FF0000\">high</font> <p bgcolor=\"#C0C0FF\">mix</p><br>next"),
                           false, gtaLeading, gtaLeading, gttNone, 0, -1, -1, true, false, -1, -1);
        graphics->EndScene();
        EXPECT_GT(Count(target.Image()->copy(), TRect{0, 0, 240, 100}, red), highInk * 9 / 10);

        // Beside a 16 x 40 picture the text is centred in the line: each way to give a run a
        // background covers the rows of its text, not the line's top.
        const QString picture = QStringLiteral("<img src=\"%1\" width=\"16\" height=\"40\">").arg(GreenPicture());
        const struct {
            const char* Name;
            QString Text;
            std::function<void(TDrawMarkupTextArgs&)> Set;
        } beside[] = {
            {"a font's background", picture + "<font bgcolor=\"#C0C0FF\">high</font>", nullptr},
            {"a highlight", picture + "<hi>high</hi>", [](TDrawMarkupTextArgs& a) { a.HighlightColor = Lavender; }},
            {"a hover background", picture + "<a href=\"x\">high</a>",
             [](TDrawMarkupTextArgs& a) { a.HoverColor = Lavender; }},
        };
        for (const auto& c : beside) {
            SCOPED_TRACE(c.Name);
            TDrawMarkupTextArgs a = args(c.Text);
            if (c.Set)
                c.Set(a);
            const QImage image = draw(a);
            const TRect run{16, 0, 16 + high, 100};
            // The first and last rows of the run that hold a pixel probe accepts.
            const auto rows = [&](const std::function<bool(QRgb)>& probe) {
                std::pair<int, int> found{-1, -1};
                for (int y = 0; y < 100; ++y)
                    if (Count(image, TRect{run.Left, y, run.Right, y + 1}, probe) > 0) {
                        if (found.first < 0)
                            found.first = y;
                        found.second = y;
                    }
                return found;
            };
            const std::pair<int, int> text = rows([](QRgb p) { return qGray(p) < 128; });
            const std::pair<int, int> background = rows([](QRgb p) { return NearColour(p, Lavender, 8); });
            ASSERT_GE(text.first, 0);
            ASSERT_GE(background.first, 0);
            EXPECT_GT(text.first, 10);
            EXPECT_LE(background.first, text.first);
            EXPECT_GE(background.second, text.second);
            EXPECT_GE(background.first, text.first - 4);
            EXPECT_LE(background.second, text.second + 4);
        }
    }
}

TEST_F(VodGraphicsHTMLEnginePixelTest, TheCanvasDrawsAnOffsetLineInsideARectangleAwayFromXZero)
{
    // Mended: the OF line was placed at the offset itself, left of a rectangle starting past
    // it, where the canvas's clip left nothing of it.
    const TVodGraphicsContextClass previous = NativeContextClass();
    SetNativeContextClass(GetNativeContextClass());
    auto restoreNative = qScopeGuard([&] { SetNativeContextClass(previous); });
    const QString text = QStringLiteral("<of x=\"20\"><font color=\"#FF0000\">Hello</font></o> world<br>next");
    const int hello = Width(QStringLiteral("Hello"));
    for (const bool native : {false, true}) {
        SCOPED_TRACE(native ? "GDI+" : "GDI");
        int atZero = 0;
        for (const int left : {0, 100}) {
            SCOPED_TRACE(left);
            target.Canvas()->Brush()->SetColor(clWhite);
            target.Canvas()->FillRect(TRect{0, 0, 240, 100});
            graphics = std::make_unique<TVodGraphics>(target.Canvas(), native);
            graphics->Font()->SetColor(clBlack);
            graphics->DrawText(TRectF{float(left), 0, 240, 100}, text, false, gtaLeading, gtaLeading, gttNone, 0, -1, -1,
                               true, false, -1, -1);
            graphics->EndScene();
            const QImage image = target.Image()->copy();
            const int red = Count(image, TRect{0, 0, 240, 100}, [](QRgb p) { return NearColour(p, clRed, 60); });
            EXPECT_EQ(Count(image, TRect{left + 20 - 1, 0, left + 20 + hello + 2, gh + 1},
                            [](QRgb p) { return NearColour(p, clRed, 60); }),
                      red);
            if (left == 0)
                atZero = red;
            EXPECT_GT(red, 20);
            EXPECT_EQ(red, atZero);
        }
    }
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

// A canvas that records what the renderer draws, and draws it: its text runs with the font
// of each, where its pictures land, and the drawn controls. Runs are recorded below the first
// level of text calls: the canvas's own call (a markup text) is the first level, or none when
// the renderer is called directly (RunDepth 0).
class TRecordingVodGraphics : public TVodGraphics {
public:
    TRecordingVodGraphics(TCanvas* canvas, bool native) : TVodGraphics(canvas, native) {}
    using TVodGraphics::DrawBitmap;
    using TVodGraphics::DrawButton;
    using TVodGraphics::DrawCheckBox;
    using TVodGraphics::DrawRadioButton;
    using TVodGraphics::DrawText;

    struct TRun {
        QString Text;
        TRectF Box; // the run's text as measured, centred in its rectangle as it is drawn
        TColor Color = 0;
        QString FontName;
        int FontSize = 0;
        TFontStyles Styles = 0;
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
            float left = ARect.Left;
            if (AHorizontalAlign == gtaCenter)
                left = (ARect.Left + ARect.Right - size.Width()) / 2;
            const float top = (ARect.Top + ARect.Bottom - size.Height()) / 2;
            Runs.push_back({AText, TRectF{left, top, left + size.Width(), top + size.Height()}, Font()->Color(),
                            Font()->Name(), Font()->Size(), Font()->Style(), Font()->Name() == QLatin1String("Symbol")});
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
    void DrawRadioButton(const TRectF& ARect, bool AChecked, bool AFocused, bool AEnabled) override
    {
        Controls.push_back(ARect);
        TVodGraphics::DrawRadioButton(ARect, AChecked, AFocused, AEnabled);
    }
    void DrawButton(const TRectF& ARect, bool ADown, bool AFocused, bool AEnabled, bool AAdaptToStyle) override
    {
        Controls.push_back(ARect);
        TVodGraphics::DrawButton(ARect, ADown, AFocused, AEnabled, AAdaptToStyle);
    }
    void DrawBitmap(const TRectF& ARect, TPicture* ABitmap, bool AKeepAspect, bool AStretch, bool ACenter,
                    bool ACrop) override
    {
        Pictures.push_back(GetBitmapDrawRectangle(ARect, ABitmap, AKeepAspect, AStretch, ACenter, ACrop));
        TVodGraphics::DrawBitmap(ARect, ABitmap, AKeepAspect, AStretch, ACenter, ACrop);
    }
};

// The colours that tell the words of a generated markup apart on the pixels. The markup is
// drawn twice, with its words in their colours and with every word black: the difference of
// the two pictures is a word's colour times how much of the pixel its glyph covers, whatever
// lies under it, and nothing where anything else was drawn. A pixel belongs to the word whose
// colour, scaled by a coverage of at least a half, gives the difference; the colours are far
// enough apart that no two such scaled colours meet, and none is a green like the pictures'.
constexpr double WordCoverage = 0.5;
constexpr int WordResidual = 4;
const std::vector<TColor>& WordColours()
{
    static const std::vector<TColor> colours = [] {
        const auto channel = [](TColor c, int k) { return double((c >> (8 * k)) & 0xFF); };
        // The least distance between a and b, each scaled by a coverage of a half or more.
        const auto apart = [&](TColor a, TColor b) {
            double least = 1e9;
            for (int i = 0; i <= 20; ++i)
                for (int j = 0; j <= 20; ++j) {
                    const double ca = WordCoverage + (1 - WordCoverage) * i / 20;
                    const double cb = WordCoverage + (1 - WordCoverage) * j / 20;
                    double d = 0;
                    for (int k = 0; k < 3; ++k)
                        d = std::max(d, std::abs(ca * channel(a, k) - cb * channel(b, k)));
                    least = std::min(least, d);
                }
            return least > 3 * WordResidual;
        };
        std::vector<TColor> kept;
        const int levels[] = {0x00, 0x33, 0x66, 0x99, 0xCC, 0xFF};
        for (const int r : levels)
            for (const int g : levels)
                for (const int b : levels) {
                    if (std::max({r, g, b}) < 0x80 || std::min({r, g, b}) > 0x66 || (g >= 0xCC && r <= 0x33 && b <= 0x33))
                        continue;
                    const TColor c = TColor(r | (g << 8) | (b << 16));
                    if (std::all_of(kept.begin(), kept.end(), [&](TColor other) { return apart(c, other); }))
                        kept.push_back(c);
                }
        return kept;
    }();
    return colours;
}

// A visible word of a generated markup.
struct TGeneratedWord {
    QString Text; // as shown
    TColor Color = 0;
    int Anchor = -1;
    // A button's caption: it lies on its button and hits it.
    bool Caption = false;
    // The background its run lies on, -1 when not judged.
    TColor Background = -1;
};

// One generated markup and what it shows.
struct TGeneratedMarkup {
    QString Text;
    std::vector<TGeneratedWord> Words;
    TRectF Area;
    bool Wrap = true;
    bool Native = false;
    int LineSpacing = 0;
    TColor HoverColor = -1;
    // A word wider than the room a line has: it may stand outside the area.
    bool Wide = false;
    // The size of each picture, in the order drawn.
    std::vector<QSize> PictureSizes;
    int Anchors = 0;
};

// Where each word's ink lies: the pixels whose difference between the picture with the words
// in their colours and the one with black words is the word's colour, scaled by the coverage.
struct TWordInk {
    int Count = 0;
    QRect Box;
    std::vector<QPoint> Points;
};

std::vector<TWordInk> WordInk(const QImage& coloured, const QImage& black, const std::vector<TGeneratedWord>& words)
{
    std::vector<TWordInk> ink(words.size());
    const QImage first = coloured.convertToFormat(QImage::Format_RGB32);
    const QImage second = black.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < first.height(); ++y) {
        const QRgb* lineA = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const QRgb* lineB = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            const QRgb a = lineA[x];
            const QRgb b = lineB[x];
            if (a == b)
                continue;
            const int d[3] = {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)};
            for (size_t k = 0; k < words.size(); ++k) {
                const TColor c = words[k].Color;
                const int w[3] = {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
                const double coverage = double(d[0] * w[0] + d[1] * w[1] + d[2] * w[2]) / (w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
                if (coverage < WordCoverage || coverage > 1.05)
                    continue;
                double residual = 0;
                for (int channel = 0; channel < 3; ++channel)
                    residual = std::max(residual, std::abs(d[channel] - coverage * w[channel]));
                if (residual > WordResidual)
                    continue;
                TWordInk& found = ink[k];
                ++found.Count;
                found.Box |= QRect(x, y, 1, 1);
                found.Points.push_back(QPoint(x, y));
                break;
            }
        }
    }
    return ink;
}

// Markup generated over every tag, across line breaks, from a seed, each visible word in a
// colour of its own: styles that nest, misnest and stay open, anchors, fonts of every size and
// of other faces that grow and shrink and stay open, font and highlight backgrounds, paragraphs
// aligned and indented with backgrounds met mid-line, a body colour, offsets and IND, list
// items, rules, pictures inline (their WIDTH and HEIGHT beside taller and shorter text) and
// floating at both sides, check boxes, radio buttons and buttons with a caption, hidden text,
// hash tags, entities, line breaks and tabs inside tags, and words wider than the area; with
// and without word wrap (without, a break follows every piece, so that lines fit the area), in
// areas at x 0 and away from it, on the GDI and the GDI+ context. Picture paths hold attribute
// names, so a name read inside a value shows as a picture of the wrong size.
class VodGraphicsHTMLEngineGeneratedTest : public VodGraphicsHTMLEngineInvariantTest {
protected:
    static constexpr int Top = 20;
    static constexpr int Width = 200, Height = 900;
    static constexpr int Lefts[] = {0, 23, 100};

    void SetUp() override
    {
        VodGraphicsHTMLEngineInvariantTest::SetUp();
        // The drawn buttons' colours, as the program sets them at start.
        TVodGraphics::SetDefaultGraphicColors();
        previousNative = NativeContextClass();
        SetNativeContextClass(GetNativeContextClass());
        // Wide enough for a line of the widest word: its ink is on the picture.
        target.SetSize(Lefts[2] + Width + 300, Height + 2 * Top);
    }
    void TearDown() override { SetNativeContextClass(previousNative); }

    // The markup of a seed; with blackWords its words are all black, laid out alike.
    TGeneratedMarkup Generate(quint32 seed, bool blackWords = false)
    {
        QRandomGenerator random(seed);
        TGeneratedMarkup m;
        m.Native = random.bounded(2) != 0;
        m.Wrap = random.bounded(4) != 0;
        m.LineSpacing = random.bounded(3) == 0 ? random.bounded(1, 6) : 0;
        const float left = float(Lefts[random.bounded(3)]);
        m.Area = TRectF{left, Top, left + Width, Top + Height};
        if (random.bounded(4) == 0)
            m.HoverColor = 0xFFFFC0;
        auto pick = [&](std::initializer_list<int> values) { return *(values.begin() + random.bounded(int(values.size()))); };
        // A tag as hand-written markup has it: a line break, a tab or blanks between its name
        // and its attributes, between attributes and around "=".
        auto blank = [&]() {
            const char* const blanks[] = {" ", " ", " ", "\n", "\r\n", "\t", "\r", "  \n  "};
            return QString::fromLatin1(blanks[random.bounded(int(std::size(blanks)))]);
        };
        auto tag = [&](const QString& name, const QList<std::pair<QString, QString>>& attributes) {
            QString t = u'<' + name;
            for (const auto& [attribute, value] : attributes) {
                t += blank() + attribute;
                if (random.bounded(6) == 0)
                    t += blank() + u'=' + blank();
                else
                    t += u'=';
                t += u'"' + value + u'"';
            }
            return t + (random.bounded(8) == 0 ? blank() : QString()) + u'>';
        };
        const std::vector<TColor>& colours = WordColours();
        int anchor = -1;
        int hashTags = 0;
        // Each visible word in a colour of its own; hidden words take one too.
        auto colourTag = [&](TColor& colour) {
            colour = colours[m.Words.size() % colours.size()];
            return tag(QStringLiteral("font"), {{QStringLiteral("color"), Hex(blackWords ? clBlack : colour)}});
        };
        static const char* const vocabulary[] = {"the", "lazy", "dog", "jump", "high", "glad", "kept",
                                                 "hold", "quiz", "mix", "fog", "bulk", "yard", "pick"};
        // Words with entities: as written and as shown.
        static const char* const entities[][2] = {{"R&amp;D", "R&D"}, {"caf&eacute;", "caf\u00E9"},
                                                  {"&pound;5", "\u00A35"}, {"a&amp;amp;b", "a&b"}};
        auto word = [&](bool visible = true, TColor background = -1) {
            TGeneratedWord w;
            QString written;
            if (random.bounded(10) == 0) {
                const auto& e = entities[random.bounded(int(std::size(entities)))];
                written = QString::fromUtf8(e[0]);
                w.Text = QString::fromUtf8(e[1]);
            } else {
                written = w.Text = QString::fromLatin1(vocabulary[random.bounded(int(std::size(vocabulary)))]);
            }
            QString t = colourTag(w.Color);
            // The first hash tag's text is shown; later ones are tags of their own.
            if (visible && random.bounded(12) == 0) {
                t += QStringLiteral("<#") + written + u'>';
                if (hashTags++ > 0)
                    visible = false;
            } else {
                t += written;
            }
            if (visible) {
                w.Anchor = anchor;
                w.Background = background;
                m.Words.push_back(w);
            }
            return t;
        };
        auto words = [&](int most) {
            QString t;
            const int count = m.Wrap ? random.bounded(1, most + 1) : 1;
            for (int i = 0; i < count; ++i)
                t += (i > 0 ? QStringLiteral(" ") : QString()) + word();
            return t;
        };
        QStringList openStyles;
        int openFonts = 0;
        int sinceBreak = 0;
        bool floats = false;
        const int pieces = random.bounded(8, 30);
        QString& t = m.Text;
        for (int piece = 0; piece < pieces && m.Words.size() + 8 < colours.size(); ++piece) {
            switch (random.bounded(27)) {
            default: t += words(3) + u' '; break;
            case 1:
                if (m.Anchors < 5) {
                    anchor = m.Anchors++;
                    t += tag(QStringLiteral("a"), {{QStringLiteral("href"), QStringLiteral("a%1").arg(anchor)}});
                    t += word(true, m.HoverColor);
                    if (m.Wrap && random.bounded(2) == 0)
                        t += u' ' + words(2);
                    t += QStringLiteral("</a> ");
                    anchor = -1;
                    break;
                }
                t += words(2) + u' ';
                break;
            case 2: {
                // Styles open, close in any order and may stay open.
                const QString style = QString(QChar(u"bius"[random.bounded(4)]));
                if (openStyles.contains(style) && random.bounded(3) != 0) {
                    openStyles.removeOne(style);
                    t += "</" + style + (random.bounded(6) == 0 ? blank() : QString()) + ">";
                } else {
                    openStyles << style;
                    t += tag(style, {});
                }
                t += words(2) + u' ';
                break;
            }
            case 3: {
                const char* const scopes[] = {"hi", "e", "sub", "sup", "z", "sh"};
                const QString scope = QString::fromLatin1(scopes[random.bounded(6)]);
                const bool hidden = scope == QLatin1String("z");
                const TColor background = scope == QLatin1String("hi") ? TColor(0xD0D0D0) : TColor(-1);
                t += tag(scope, {}) + word(!hidden, background) + "</" + scope + "> ";
                break;
            }
            case 4: {
                // A font that grows or shrinks, of another face, left open at times; a second
                // one inside it closes first or last.
                const int size = m.Wrap ? pick({1, 2, 3, 4, 5, 6, 7, 18}) : pick({1, 2, 3, 6, 7});
                QList<std::pair<QString, QString>> attributes{{QStringLiteral("size"), QString::number(size)}};
                if (random.bounded(2) == 0) {
                    const char* const faces[] = {"Courier New", "Verdana", "No Such Face"};
                    attributes.append({QStringLiteral("face"), QString::fromLatin1(faces[random.bounded(3)])});
                }
                t += tag(QStringLiteral("font"), attributes) + words(2);
                if (m.Wrap && random.bounded(2) == 0)
                    t += "<br>" + words(2);
                if (random.bounded(4) == 0)
                    ++openFonts;
                else
                    t += "</font> ";
                t += u' ';
                break;
            }
            case 5: {
                // A background for the next run.
                const TColor background = pick({0xC0F0FF, 0xE0FFE0});
                t += tag(QStringLiteral("font"), {{QStringLiteral("bgcolor"), Hex(background)}}) + word(true, background);
                t += (m.Wrap && random.bounded(2) == 0 ? u' ' + words(2) : QString()) + "</font> ";
                break;
            }
            case 6:
                t += "<br>";
                sinceBreak = -1;
                break;
            case 7: {
                const char* const aligns[] = {"left", "right", "center"};
                QList<std::pair<QString, QString>> attributes{
                    {QStringLiteral("align"), QString::fromLatin1(aligns[random.bounded(3)])}};
                if (random.bounded(2) == 0)
                    attributes.append({QStringLiteral("indent"), QString::number(m.Wrap ? pick({0, 10, 40, 80, Width - 80})
                                                                                          : pick({0, 10, 40}))});
                // A paragraph background, often met in the middle of a line.
                if (random.bounded(2) == 0)
                    attributes.append({QStringLiteral("bgcolor"), Hex(pick({0xFFE8E0, 0xF0E0FF}))});
                if (random.bounded(2) == 0)
                    t += words(2) + u' ';
                t += tag(QStringLiteral("p"), attributes) + words(3) + "</p>";
                sinceBreak = -1;
                break;
            }
            case 8:
                // An offset is a position on the line, so it starts one; it is a position
                // from the line's edge, where a floating picture would be under it.
                if (!floats) {
                    t += "<br>" + tag(QStringLiteral("of"), {{QStringLiteral("x"),
                                                              QString::number(m.Wrap ? pick({0, 1, 30, 90, Width - 80})
                                                                                     : pick({0, 1, 30, 90}))}}) +
                         words(3);
                    // What the offset line holds is found where it is drawn.
                    if (random.bounded(3) == 0)
                        t += QStringLiteral(" <control type=\"CHECK\" value=\"TRUE\"> ") + word();
                    t += "<br>" + words(3) + "</o><br>";
                    sinceBreak = -1;
                    break;
                }
                t += word() + u' ';
                break;
            case 9:
                t += tag(QStringLiteral("ind"), {{QStringLiteral("x"), QString::number(pick({10, 60, 100}))}}) + word() + u' ';
                break;
            case 10: {
                // A picture beside taller or shorter text: its own size, or the WIDTH and
                // HEIGHT that shrink it (a picture is never stretched past its own size).
                const int sizes[][2] = {{12, 10}, {24, 20}, {40, 30}, {16, 40}, {28, 8}};
                const auto& size = sizes[random.bounded(int(std::size(sizes)))];
                const char* const aligns[] = {"", "TOP", "MIDDLE"};
                const QString align = QString::fromLatin1(aligns[random.bounded(3)]);
                const bool bigText = random.bounded(2) == 0;
                if (bigText)
                    t += tag(QStringLiteral("font"), {{QStringLiteral("size"), QString::number(m.Wrap ? 5 : 3)}}) + word() + u' ';
                QList<std::pair<QString, QString>> attributes;
                QSize drawn(size[0], size[1]);
                const QString prefix = QStringLiteral("width_height_align_");
                switch (random.bounded(4)) {
                case 0: break;
                case 1:
                    attributes = {{QStringLiteral("width"), QString::number(size[0] / 2)},
                                  {QStringLiteral("height"), QString::number(size[1] / 2)}};
                    drawn = QSize(size[0] / 2, size[1] / 2);
                    break;
                case 2:
                    attributes = {{QStringLiteral("width"), QString::number(size[0] / 2)}};
                    drawn = QSize(size[0] / 2, int(std::lround(size[1] / 2.0)));
                    break;
                default:
                    attributes = {{QStringLiteral("height"), QString::number(size[1] / 2)}};
                    drawn = QSize(int(std::lround(size[0] / 2.0)), size[1] / 2);
                    break;
                }
                attributes.prepend({QStringLiteral("src"), Picture(size[0], size[1], Green, prefix)});
                if (!align.isEmpty())
                    attributes.append({QStringLiteral("align"), align});
                t += tag(QStringLiteral("img"), attributes) + u' ';
                m.PictureSizes.push_back(drawn);
                t += word() + (bigText ? QStringLiteral("</font> ") : QStringLiteral(" "));
                break;
            }
            case 11: {
                floats = true;
                const int w = pick({20, 30});
                const int h = pick({20, 36});
                t += tag(QStringLiteral("img"), {{QStringLiteral("src"), Picture(w, h, Green, QStringLiteral("float_width_"))},
                                                 {QStringLiteral("float"), QLatin1String(random.bounded(2) ? "LEFT" : "RIGHT")}}) +
                     words(3) + u' ';
                m.PictureSizes.push_back(QSize(w, h));
                break;
            }
            case 12:
                // A list starts a line; its end does not, so a blank parts its last word from
                // the next (an italic word's overhang would reach a word written close to it).
                t += "<ul>" + tag(QStringLiteral("li"), {{QStringLiteral("color"), QStringLiteral("#000000")}}) + word();
                t += tag(QStringLiteral("li"), {{QStringLiteral("type"), QLatin1String(random.bounded(2) ? "square" : "circle")},
                                                {QStringLiteral("color"), QStringLiteral("#000000")}}) +
                     word() + "</ul> ";
                sinceBreak = -1;
                break;
            case 13:
                // A rule spans its line's room, not its text: white, it shows only where it
                // would cross a picture.
                t += tag(QStringLiteral("hr"), {{QStringLiteral("color"), QStringLiteral("#FFFFFF")}});
                sinceBreak = -1;
                break;
            case 14: {
                const char* const types[] = {"CHECK", "RADIO"};
                t += tag(QStringLiteral("control"), {{QStringLiteral("type"), QString::fromLatin1(types[random.bounded(2)])},
                                                     {QStringLiteral("value"), QLatin1String(random.bounded(2) ? "TRUE" : "FALSE")}}) +
                     u' ';
                break;
            }
            case 15: {
                // A button's caption is a word of its own colour, drawn on the button.
                TGeneratedWord caption;
                caption.Text = QString::fromLatin1(vocabulary[random.bounded(int(std::size(vocabulary)))]);
                caption.Caption = true;
                t += colourTag(caption.Color);
                m.Words.push_back(caption);
                t += tag(QStringLiteral("control"), {{QStringLiteral("type"), QStringLiteral("BUTTON")},
                                                     {QStringLiteral("width"), QStringLiteral("60")},
                                                     {QStringLiteral("value"), caption.Text}}) +
                     u' ';
                break;
            }
            case 16:
                if (random.bounded(3) == 0) {
                    // Without word wrap the word has a line of its own: what follows it on
                    // its line would lie past the area.
                    TGeneratedWord w;
                    w.Text = QString(40, u'm');
                    const QString written = colourTag(w.Color) + w.Text;
                    m.Words.push_back(w);
                    m.Wide = true;
                    t += m.Wrap ? written + u' ' : "<br>" + written + "<br>";
                    sinceBreak = -1;
                } else {
                    t += word() + u' ';
                }
                break;
            case 17:
                // A body colour, wherever it stands, lies under all the text.
                t += tag(QStringLiteral("body"), {{QStringLiteral("bgcolor"), QStringLiteral("#FFFFC0")}});
                break;
            case 18: {
                // Tags of no meaning and hash tags after the first take no room.
                t += QLatin1String(hashTags > 0 && random.bounded(2) == 0 ? "<#note>" : "<x>");
                t += word() + u' ';
                break;
            }
            }
            // Without word wrap each piece has a line of its own, which it fits.
            if (!m.Wrap && ++sinceBreak >= 1) {
                t += "<br>";
                sinceBreak = 0;
            }
        }
        if (random.bounded(2) == 0)
            while (!openStyles.isEmpty())
                t += "</" + openStyles.takeLast() + ">";
        if (random.bounded(2) == 0)
            for (; openFonts > 0; --openFonts)
                t += "</font>";
        // The canvas sends a text to the renderer only when it holds an end tag or a break.
        t += word() + "<b></b>";
        return m;
    }

    TDrawMarkupTextArgs GeneratedArgs(const TGeneratedMarkup& m)
    {
        TDrawMarkupTextArgs args;
        args.Graphics = recorder.get();
        args.Text = m.Text;
        args.Rect = m.Area;
        args.WordWrap = m.Wrap;
        args.LineSpacing = m.LineSpacing;
        args.HighlightColor = 0xD0D0D0;
        args.HighlightTextColor = clBlack;
        args.HoverColor = m.HoverColor;
        return args;
    }
    void Clean()
    {
        target.Canvas()->Brush()->SetColor(clWhite);
        target.Canvas()->FillRect(TRect{0, 0, target.Width(), target.Height()});
    }
    static bool Overlap(const QRectF& a, const QRectF& b, double margin = 1.5)
    {
        return std::min(a.right(), b.right()) - std::max(a.left(), b.left()) > margin &&
               std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) > margin;
    }
    static QRectF Q(const TRectF& r) { return QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)); }

    // How many pixels of a word drawn alone in a font its glyphs cover by a half or more: the
    // least a word shows when nothing lies on it. The same for every colour, so kept.
    int ReferenceInk(bool native, const QString& fontName, int fontSize, TFontStyles styles, const QString& text)
    {
        static QHash<QString, int> known;
        const QString key = QStringLiteral("%1|%2|%3|%4|%5").arg(native).arg(fontName).arg(fontSize).arg(styles).arg(text);
        const auto found = known.constFind(key);
        if (found != known.constEnd())
            return found.value();
        const TColor colour = WordColours().front();
        TBitmap scratch;
        scratch.SetPixelFormat(pf32bit);
        scratch.SetSize(600, 60);
        const auto alone = [&](TColor c) {
            scratch.Canvas()->Brush()->SetColor(clWhite);
            scratch.Canvas()->FillRect(TRect{0, 0, scratch.Width(), scratch.Height()});
            TVodGraphics canvas(scratch.Canvas(), native);
            canvas.Font()->SetName(fontName);
            canvas.Font()->SetSize(fontSize);
            canvas.Font()->SetStyle(styles);
            canvas.Font()->SetColor(c);
            canvas.DrawText(TRectF{4, 4, 596, 56}, text, false, gtaLeading, gtaLeading, gttNone, 0, -1, -1, false, false, -1, -1);
            canvas.EndScene();
            return scratch.Image()->copy();
        };
        TGeneratedWord word;
        word.Color = colour;
        const QImage coloured = alone(colour);
        const int count = WordInk(coloured, alone(clBlack), {word}).front().Count;
        known.insert(key, count);
        return count;
    }

    // Checks one generated markup; the failures name the seed.
    void Check(quint32 seed, int probes);

    std::unique_ptr<TRecordingVodGraphics> recorder;
    TVodGraphicsContextClass previousNative = nullptr;
};

void VodGraphicsHTMLEngineGeneratedTest::Check(quint32 seed, int probes)
{
    const TGeneratedMarkup m = Generate(seed);
    const QString blackText = Generate(seed, true).Text;
    // What differs from the invariants, one line each, kind first.
    QStringList findings;
    auto find = [&](const QString& kind, const QString& detail) { findings << kind + QStringLiteral(": ") + detail; };
    const TRectF area = m.Area;
    auto where = [](const QRectF& r) {
        return QStringLiteral("%1,%2-%3,%4").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
    };
    auto fresh = [&](int runDepth) {
        recorder = std::make_unique<TRecordingVodGraphics>(target.Canvas(), m.Native);
        recorder->Font()->SetColor(clBlack);
        recorder->RunDepth = runDepth;
    };

    // The renderer's own drawing, with black words too.
    Clean();
    fresh(0);
    TDrawMarkupTextArgs blackDraw = GeneratedArgs(m);
    blackDraw.Text = blackText;
    DrawMarkupText(blackDraw);
    recorder->EndScene();
    // The rows down to a little below the text: the rest of the picture is left blank.
    const int rows = std::min(target.Height(), Top + int(std::ceil(blackDraw.TextHeight)) + 20);
    const QImage blackImage = target.Image()->copy(0, 0, target.Width(), rows);
    Clean();
    fresh(0);
    TDrawMarkupTextArgs draw = GeneratedArgs(m);
    DrawMarkupText(draw);
    recorder->EndScene();
    const QImage image = target.Image()->copy(0, 0, target.Width(), rows);
    const std::vector<TRecordingVodGraphics::TRun> runs = recorder->Runs;
    const std::vector<TRectF> pictures = recorder->Pictures;
    const std::vector<TRectF> controls = recorder->Controls;
    fresh(0);
    TDrawMarkupTextArgs measure = GeneratedArgs(m);
    measure.MeasureOnly = true;
    DrawMarkupText(measure);
    if (measure.LineCount != draw.LineCount || measure.TextHeight != draw.TextHeight || measure.TextWidth != draw.TextWidth)
        find("measure differs from drawing", QStringLiteral("%1 lines %2 x %3, drawn %4 lines %5 x %6")
                                                 .arg(measure.LineCount).arg(double(measure.TextWidth)).arg(double(measure.TextHeight))
                                                 .arg(draw.LineCount).arg(double(draw.TextWidth)).arg(double(draw.TextHeight)));
    if (!(measure.TextHeight < Height - 20))
        find("generator", QStringLiteral("text %1 high").arg(double(measure.TextHeight)));

    // Each word is drawn once, by one run in its colour, and how much ink it has alone in
    // the run's font: its reference.
    const std::vector<TGeneratedWord>& words = m.Words;
    std::vector<int> runOf(words.size(), -1);
    for (size_t k = 0; k < words.size(); ++k) {
        int drawn = 0;
        for (size_t i = 0; i < runs.size(); ++i)
            if (!runs[i].Bullet && runs[i].Color == words[k].Color && !runs[i].Text.trimmed().isEmpty()) {
                ++drawn;
                runOf[k] = int(i);
                if (runs[i].Text.trimmed() != words[k].Text)
                    find("word drawn as another text", words[k].Text + QStringLiteral(" as ") + runs[i].Text);
            }
        if (drawn != 1)
            find("word not drawn once", words[k].Text + QStringLiteral(" drawn %1 times").arg(drawn));
    }
    std::vector<int> reference(words.size(), 0);
    for (size_t k = 0; k < words.size(); ++k)
        if (runOf[k] >= 0) {
            const auto& run = runs[size_t(runOf[k])];
            reference[k] = ReferenceInk(m.Native, run.FontName, run.FontSize, run.Styles, words[k].Text);
        }

    // Every word shows: as much of its ink as alone, where its run was drawn, inside the area,
    // above the text's height, inside the measured box, on no other word, picture or control,
    // and on the background its run was given.
    const std::vector<TWordInk> ink = WordInk(image, blackImage, words);
    std::vector<QRectF> inkBoxes(words.size());
    for (size_t k = 0; k < words.size(); ++k) {
        const TGeneratedWord& w = words[k];
        const QString name = QStringLiteral("%1 (#%2)").arg(w.Text).arg(k);
        if (runOf[k] < 0)
            continue;
        const auto& run = runs[size_t(runOf[k])];
        const bool italic = HasFontStyle(run.Styles, fsItalic);
        // Ink may reach a pixel or two past a glyph's advance; an italic one a few more.
        const double slack = italic ? 8 : 2;
        const QRectF runBox = Q(run.Box).adjusted(-slack, -2, slack, 2);
        // The word's ink is what lies near its run. Blanks drawn in its colour after it (a
        // font's end tag brings back the colour before the font) may be underlined or struck
        // out; any other ink of its colour is painted where no run of it was drawn.
        int inside = 0, away = 0;
        QRect box, awayBox;
        for (const QPoint& p : ink[k].Points) {
            const QPointF centre = QPointF(p) + QPointF(0.5, 0.5);
            if (runBox.contains(centre)) {
                ++inside;
                box |= QRect(p, QSize(1, 1));
                continue;
            }
            bool blank = false;
            for (const auto& other : runs)
                blank = blank || (other.Color == w.Color && other.Text.trimmed().isEmpty() &&
                                  Q(other.Box).adjusted(-slack, -2, slack, 2).contains(centre));
            if (!blank) {
                ++away;
                awayBox |= QRect(p, QSize(1, 1));
            }
        }
        inkBoxes[k] = QRectF(box);
        if (away > std::max(4, reference[k] / 10))
            find("word painted elsewhere", name + QStringLiteral(" %1 of %2 pixels in ").arg(away).arg(ink[k].Count) +
                                               where(QRectF(awayBox)) + QStringLiteral(", away from ") + where(runBox));
        if (run.Box.Right > area.Right + 1 && m.Wide)
            continue;
        if (inside < reference[k] * 6 / 10 || reference[k] == 0)
            find("word hidden", name + QStringLiteral(" %1 of %2 pixels at ").arg(inside).arg(reference[k]) + where(Q(run.Box)));
        if (box.isEmpty())
            continue;
        const QRectF b(box);
        if (!m.Wide && (b.left() < area.Left - slack || b.right() > area.Right + slack))
            find("word outside the area", name + u' ' + where(b));
        if (b.top() < area.Top || b.bottom() > area.Top + draw.TextHeight + 2)
            find("word outside the text's height", name + u' ' + where(b) + QStringLiteral(" / %1").arg(double(draw.TextHeight)));
        // The word's ink on a picture or a control (a pixel of smoothing at their edges aside);
        // a caption in a font taller than its button runs over the button's edges.
        const auto inkOn = [&](const TRectF& r) {
            const QRectF inner = Q(r).adjusted(1, 1, -1, -1);
            int count = 0;
            for (const QPoint& p : ink[k].Points)
                count += inner.contains(QPointF(p) + QPointF(0.5, 0.5)) ? 1 : 0;
            return count;
        };
        for (const TRectF& picture : pictures)
            if (const int on = inkOn(picture); on > 2)
                find("word on a picture", name + QStringLiteral(" %1 pixels of ").arg(on) + where(b) + QStringLiteral(" / ") + where(Q(picture)));
        for (const TRectF& control : controls)
            if (const int on = inkOn(control); !(w.Caption && Q(control).contains(b.center())) && on > 2)
                find("word on a control", name + QStringLiteral(" %1 pixels of ").arg(on) + where(b) + QStringLiteral(" / ") + where(Q(control)));
        if (w.Background != -1) {
            // The background covers the rows of the text: most of what is not ink in the
            // word's box is the background.
            int background = 0, ground = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) {
                    const QRgb p = image.pixel(x, y);
                    if (p != blackImage.pixel(x, y))
                        continue;
                    ++ground;
                    background += NearColour(p, w.Background, 8) ? 1 : 0;
                }
            if (background * 10 < ground * 4)
                find("background not under its text", name + QStringLiteral(" %1 of %2 ground pixels are %3").arg(background).arg(ground).arg(w.Background, 6, 16, QLatin1Char('0')));
        }
    }
    // A word's ink within another's: an underline or a strike-out reaches the next word's edge.
    const auto inkWithin = [&](size_t i, size_t j) {
        const QRectF inner = inkBoxes[j].adjusted(1, 1, -1, -1);
        int count = 0;
        for (const QPoint& p : ink[i].Points)
            count += inner.contains(QPointF(p) + QPointF(0.5, 0.5)) ? 1 : 0;
        return count;
    };
    for (size_t i = 0; i < words.size(); ++i)
        for (size_t j = i + 1; j < words.size(); ++j)
            if (!inkBoxes[i].isEmpty() && !inkBoxes[j].isEmpty() && Overlap(inkBoxes[i], inkBoxes[j], 2.5) &&
                (inkWithin(i, j) > 4 || inkWithin(j, i) > 4))
                find("word on a word", words[i].Text + u' ' + where(inkBoxes[i]) + QStringLiteral(" / ") + words[j].Text +
                                           u' ' + where(inkBoxes[j]));

    // The pictures: of the sizes asked for, whole where no wide word runs over them, and with
    // no ink of theirs outside.
    std::vector<QSize> drawnSizes;
    for (const TRectF& picture : pictures)
        drawnSizes.push_back(QSize(int(std::lround(picture.Width())), int(std::lround(picture.Height()))));
    if (drawnSizes != m.PictureSizes)
        find("picture sizes", QStringLiteral("%1 pictures drawn, %2 in the markup").arg(drawnSizes.size()).arg(m.PictureSizes.size()));
    for (const TRectF& picture : pictures) {
        // The pixels the picture covers whole: GDI+ smooths its rounded edges.
        const int edge = 2;
        const TRect r{int(std::ceil(picture.Left)) + edge, int(std::ceil(picture.Top)) + edge, int(picture.Right) - edge,
                      int(picture.Bottom) - edge};
        bool underWide = false;
        for (size_t k = 0; k < words.size(); ++k)
            underWide = underWide || (words[k].Text.size() >= 40 && Overlap(inkBoxes[k], Q(picture)));
        if (r.Right <= int(area.Right) && r.Right > r.Left && r.Bottom > r.Top && !underWide) {
            const int green = Count(image, r, [](QRgb p) { return NearColour(p, Green, 8); });
            if (green != r.Width() * r.Height())
                find("picture not whole", where(Q(picture)) + QStringLiteral(" %1 of %2").arg(green).arg(r.Width() * r.Height()));
        }
        // A picture shrunk or stretched to an IMG tag's WIDTH and HEIGHT keeps its ink inside
        // its rectangle. Every picture is green: a pixel on another picture is that one's.
        {
            const QRectF outside = Q(picture).adjusted(-1, -1, 1, 1);
            const auto onAnother = [&](QPointF point) {
                for (const TRectF& other : pictures)
                    if (&other != &picture && Q(other).adjusted(-1, -1, 1, 1).contains(point))
                        return true;
                return false;
            };
            int stray = 0;
            for (int y = int(outside.top()) - 2; y < int(outside.bottom()) + 2; ++y)
                for (int x = int(outside.left()) - 2; x < int(outside.right()) + 2; ++x) {
                    const QPointF point(x + 0.5, y + 0.5);
                    if (image.valid(x, y) && !outside.contains(point) && !onAnother(point) &&
                        NearColour(image.pixel(x, y), Green, 60))
                        ++stray;
                }
            if (stray > 0)
                find("picture ink outside its rectangle", where(Q(picture)) + QStringLiteral(" %1 pixels").arg(stray));
        }
    }

    // What a point finds: each word's anchor (none for a word outside anchors) at its ink's
    // middle, through the renderer and the canvas; a control at its middle; nothing far from
    // all that was drawn.
    // The renderer tests the area; the canvas, the box it drew in. One canvas serves every
    // test: a test draws nothing.
    fresh(0);
    auto linkAt = [&](int x, int y, const TRectF* canvasBox) {
        recorder->RunDepth = canvasBox ? 1 : 0;
        if (canvasBox)
            return recorder->DrawText(*canvasBox, m.Text, m.Wrap, gtaLeading, gtaLeading, gttNone, 0, -1, -1, true, true,
                                      float(x), float(y));
        TDrawMarkupTextArgs test = GeneratedArgs(m);
        test.TestAnchor = true;
        test.X = x;
        test.Y = y;
        return DrawMarkupText(test) ? test.Link : QString();
    };
    // Each word's anchor, a button's caption's control, or nothing, at the middle of its ink.
    // The canvas finds what the renderer finds, in its box: its test is asked on the words that
    // hit something.
    // The ink taken is what lies in the word's own box (not blanks after it in its colour).
    auto checkHits = [&](const std::vector<TWordInk>& inks, const std::vector<QRectF>& boxes, const TRectF* canvasBox) {
        for (size_t k = 0; k < words.size(); ++k) {
            const TGeneratedWord& w = words[k];
            if (canvasBox && w.Anchor < 0 && !w.Caption)
                continue;
            std::vector<QPoint> points;
            for (const QPoint& p : inks[k].Points)
                if (boxes[k].contains(QPointF(p) + QPointF(0.5, 0.5)))
                    points.push_back(p);
            if (points.empty())
                continue;
            const QPoint middle = InkLineMiddles(points).front();
            if (middle.x() >= (canvasBox ? canvasBox->Right : area.Right))
                continue;
            // The canvas's test finds the control as it finds an anchor.
            const QString expected =
                w.Caption ? QStringLiteral("ctrl") : w.Anchor >= 0 ? QStringLiteral("a%1").arg(w.Anchor) : QString();
            // Smoothed ink may reach a pixel past the run's box: a pixel beside it counts too.
            QString found;
            for (const int dx : {0, -1, 1}) {
                found = linkAt(middle.x() + dx, middle.y(), canvasBox);
                if (found == expected)
                    break;
            }
            if (found != expected)
                find(canvasBox ? "canvas hit" : "hit", QStringLiteral("%1 (#%2) at %3,%4 found \"%5\", not \"%6\"")
                                                           .arg(w.Text).arg(k).arg(middle.x()).arg(middle.y()).arg(found, expected));
        }
    };
    checkHits(ink, inkBoxes, nullptr);
    for (const TRectF& control : controls) {
        const QPointF centre = Q(control).center();
        if (centre.x() < area.Right && linkAt(int(centre.x()), int(centre.y()), nullptr) != QLatin1String("ctrl"))
            find("control missed", where(Q(control)));
    }
    QRandomGenerator random(seed ^ 0x5EEDu);
    for (int probe = 0; probe < probes; ++probe) {
        const int x = random.bounded(int(area.Left), int(area.Right));
        const int y = random.bounded(Top - 4, Top + int(draw.TextHeight) + 4);
        // Near what was drawn: a word's ink or run, or a picture or a control.
        bool near = false;
        const QRectF point(x - 4, y - 4, 9, 9);
        for (const auto& run : runs)
            near = near || Overlap(point, Q(run.Box), 0);
        for (const QRectF& b : inkBoxes)
            near = near || (!b.isEmpty() && Overlap(point, b, 0));
        for (const TRectF& picture : pictures)
            near = near || Overlap(point, Q(picture), 0);
        for (const TRectF& control : controls)
            near = near || Overlap(point, Q(control), 0);
        if (near)
            continue;
        const QString found = linkAt(x, y, nullptr);
        if (!found.isEmpty())
            find("far point hits", QStringLiteral("%1,%2 found %3").arg(x).arg(y).arg(found));
    }

    // The canvas in a box of the measured size shows every word as the renderer did, inside
    // the box.
    fresh(1);
    const TRectF box = recorder->CalculateText(m.Text, area, m.Wrap, true);
    const auto boxedImage = [&](const QString& text) {
        Clean();
        fresh(1);
        recorder->DrawText(box, text, m.Wrap, gtaLeading, gtaLeading, gttNone, 0, -1, -1, true, false, -1, -1);
        recorder->EndScene();
        return target.Image()->copy(0, 0, target.Width(), std::min(target.Height(), int(box.Bottom) + 20));
    };
    if (!m.Wide) {
        const QImage boxedBlack = boxedImage(blackText);
        const std::vector<TWordInk> boxed = WordInk(boxedImage(m.Text), boxedBlack, words);
        // Each word's box in this drawing: its run's, a little larger; and its ink alone in
        // the run's font. A font tag's end returns to the font its line started with, so where
        // the box wraps a line elsewhere than the area, a word may take another size.
        std::vector<QRectF> boxedRuns(words.size());
        std::vector<int> boxedReference = reference;
        for (size_t k = 0; k < words.size(); ++k)
            for (const auto& run : recorder->Runs)
                if (run.Color == words[k].Color && !run.Text.trimmed().isEmpty()) {
                    boxedRuns[k] = Q(run.Box).adjusted(-8, -2, 8, 2);
                    if (runOf[k] >= 0)
                        boxedReference[k] = ReferenceInk(m.Native, run.FontName, run.FontSize, run.Styles, words[k].Text);
                }
        fresh(1);
        checkHits(boxed, boxedRuns, &box);
        for (size_t k = 0; k < words.size(); ++k) {
            if (runOf[k] < 0)
                continue;
            const double slack = HasFontStyle(runs[size_t(runOf[k])].Styles, fsItalic) ? 8 : 2;
            if (boxed[k].Count < boxedReference[k] * 6 / 10)
                find("word hidden in the measured box", QStringLiteral("%1 (#%2) %3 of %4 pixels in ")
                                                            .arg(words[k].Text).arg(k).arg(boxed[k].Count).arg(boxedReference[k]) + where(Q(box)));
            else if (boxed[k].Box.left() < box.Left - 1 || boxed[k].Box.right() + 1 > box.Right + slack ||
                     boxed[k].Box.top() < box.Top - 1 || boxed[k].Box.bottom() + 1 > box.Bottom + 1)
                find("word outside the measured box", QStringLiteral("%1 (#%2) ").arg(words[k].Text).arg(k) +
                                                          where(QRectF(boxed[k].Box)) + QStringLiteral(" / ") + where(Q(box)));
        }
    }
    // WIRELOOK_GRAPHICS_MARKUP_PNG names a folder for the pictures of the markups that fail.
    if (!findings.isEmpty() && qEnvironmentVariableIsSet("WIRELOOK_GRAPHICS_MARKUP_PNG")) {
        const QString folder = qEnvironmentVariable("WIRELOOK_GRAPHICS_MARKUP_PNG");
        image.save(QStringLiteral("%1/seed%2.png").arg(folder).arg(seed));
        blackImage.save(QStringLiteral("%1/seed%2-black.png").arg(folder).arg(seed));
    }
    EXPECT_TRUE(findings.isEmpty()) << QStringLiteral("seed %1 (%2, %3 wrap, area at x %4): %5\n")
                                           .arg(seed)
                                           .arg(QLatin1String(m.Native ? "GDI+" : "GDI"), QLatin1String(m.Wrap ? "with" : "without"))
                                           .arg(double(area.Left))
                                           .arg(m.Text)
                                           .toStdString()
                                    << findings.join(u'\n').toStdString();
}

// Under the sanitizers each markup costs many times as much: the default run takes fewer.
#if defined(__SANITIZE_ADDRESS__)
constexpr quint32 DefaultSeeds = 20;
#else
constexpr quint32 DefaultSeeds = 150;
#endif

TEST_F(VodGraphicsHTMLEngineGeneratedTest, GeneratedMarkupHoldsTheInvariantsOnThePixels)
{
    for (quint32 seed = 1; seed <= DefaultSeeds; ++seed)
        Check(seed, 8);
}

// Runs with the slow entries (WIRELOOK_SLOW_TESTS set): 3000 seeds from one the run takes
// (WIRELOOK_GRAPHICS_MARKUP_SEED replays them, WIRELOOK_GRAPHICS_MARKUP_COUNT takes fewer).
TEST_F(VodGraphicsHTMLEngineGeneratedTest, SlowGeneratedMarkupHoldsTheInvariantsOnThePixels)
{
    if (qEnvironmentVariableIsEmpty("WIRELOOK_SLOW_TESTS"))
        GTEST_SKIP() << "a slow run";
    const QByteArray fixed = qgetenv("WIRELOOK_GRAPHICS_MARKUP_SEED");
    const quint32 first = !fixed.isEmpty() ? quint32(fixed.toULong())
                                           : quint32(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007u);
    std::printf("graphics markup seeds from %u (WIRELOOK_GRAPHICS_MARKUP_SEED=%u replays them)\n", first, first);
    std::fflush(stdout);
    const quint32 count = qEnvironmentVariableIsSet("WIRELOOK_GRAPHICS_MARKUP_COUNT")
                              ? quint32(qEnvironmentVariableIntValue("WIRELOOK_GRAPHICS_MARKUP_COUNT"))
                              : 3000;
    for (quint32 seed = first; seed < first + count; ++seed)
        Check(seed, 30);
}

} // namespace
