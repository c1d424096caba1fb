// The graphics mini-HTML renderer against a canvas that measures 6 units per character and
// 13 high and logs what it is asked to draw; pictures come from files of a temporary folder.
#include "RecordingGraphicsContext.h"

#include "ui/base/PictureRegistration.h"
#include "ui/base/VodGraphicsHTMLEngine.h"

#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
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
    const QStringList items = Draw("<li>a<li>b</b>");
    ASSERT_EQ(items.size(), 4); // two bullets and two texts, on two lines
    EXPECT_TRUE(items[1].startsWith("text a at 12,0")) << items[1].toStdString();
    EXPECT_TRUE(items[3].startsWith("text b at 12,13")) << items[3].toStdString();
    EXPECT_EQ(Draw("a<control type=\"EDIT\">b</b>"),
              (QStringList{"text a at 0,0 size 8 colour 123456", "text b at 6,0 size 8 colour 123456"}));
}

TEST_F(VodGraphicsHTMLEngineTest, EmptyTextIsOneGhHighAndTheTagFreeTextHoldsEachLineOnce)
{
    TDrawMarkupTextArgs empty = Args("", false, true);
    DrawMarkupText(empty);
    EXPECT_EQ(empty.TextHeight, 13);
    TDrawMarkupTextArgs lines = Args("one<BR>two</b>");
    DrawMarkupText(lines);
    EXPECT_EQ(lines.PlainText, "one\rtwo");
    EXPECT_EQ(lines.LineCount, 2);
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
