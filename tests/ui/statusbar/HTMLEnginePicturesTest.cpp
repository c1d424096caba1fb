// The mini-HTML renderer's shell icons (IMG "SSYS:" and "LSYS:") and BODY background pictures,
// checked by where ink lands on an offscreen bitmap.
#include "ui/statusbar/HTMLEngine.h"

#include "ContainerPicture.h"
#include "support/FileBytes.h"
#include "support/SpecialFiles.h"
#include "ui/base/PictureContainer.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <climits>
#include <gtest/gtest.h>

namespace {

// An image list of solid squares, one colour per picture.
class TSolidImageList : public TCustomImageList {
public:
    TSolidImageList(int side, std::vector<TColor> colors) : Side(side), Colors(std::move(colors)) {}
    int Count() const override { return int(Colors.size()); }
    int Width() const override { return Side; }
    int Height() const override { return Side; }
    // Leaves the canvas's brush as it found it, as an image list's drawing does.
    void Draw(TCanvas* canvas, int x, int y, int index, bool) override
    {
        const TColor color = canvas->Brush()->Color();
        const TBrushStyle style = canvas->Brush()->Style();
        canvas->Brush()->SetColor(Colors[index]);
        canvas->FillRect(Rect(x, y, x + Side, y + Side));
        canvas->Brush()->SetColor(color);
        canvas->Brush()->SetStyle(style);
    }
    void GetBitmap(int index, TBitmap* bitmap) override
    {
        bitmap->SetSize(Side, Side);
        bitmap->Canvas()->Brush()->SetColor(Colors[index]);
        bitmap->Canvas()->FillRect(Rect(0, 0, Side, Side));
    }

private:
    int Side;
    std::vector<TColor> Colors;
};

struct TCallOptions {
    TRect DrawRect = Rect(0, 0, 300, 200);
    TCustomImageList* Images = nullptr;
    TPictureContainer* Container = nullptr;
    THTMLPictureCache* ImageCache = nullptr;
    bool CheckOnly = false;
    bool ScaleImages = false;
    bool KeepColors = false;
    double ImageScale = 1.0;
    int XPos = -1, YPos = -1;
};

struct TCallResult {
    bool Hit = false;
    int XSize = 0, YSize = 0, HitAnchor = -1;
};

class HTMLPicturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Bitmap.SetSize(300, 200);
        Canvas = Bitmap.Canvas();
        Clear();
        Canvas->Font()->SetName(QStringLiteral("Tahoma"));
        Canvas->Font()->SetHeight(-13);
        Canvas->Font()->SetQuality(fqNonAntialiased);
    }

    void Clear()
    {
        Canvas->Brush()->SetColor(clWhite);
        Canvas->FillRect(Rect(0, 0, 300, 200));
    }

    TCallResult Draw(const QString& html, const TCallOptions& options = {})
    {
        TCallResult r;
        QString href, plain, title;
        int count = 0;
        TRect hitRect;
        r.Hit = DrawHTMLText(Canvas, html, options.DrawRect, options.Images, options.XPos, options.YPos, -1, -1, 1,
                             options.CheckOnly, false, options.ScaleImages, options.KeepColors, true, false, false,
                             false, options.ImageScale, clNavy, clNone, clNone, clGray, href, plain, title, r.XSize,
                             r.YSize, count, r.HitAnchor, hitRect, options.ImageCache, options.Container, 0, bdLeftToRight,
                             clHighlight, clHighlightText, 0, 1.0f);
        return r;
    }

    int CountPixels(TColor color, const TRect& area)
    {
        int count = 0;
        for (int y = area.Top; y < area.Bottom; ++y)
            for (int x = area.Left; x < area.Right; ++x)
                if (Canvas->Pixels(x, y) == color)
                    ++count;
        return count;
    }
    int CountInk(const TRect& area) { return area.Width() * area.Height() - CountPixels(clWhite, area); }
    int CountInk() { return CountInk(Rect(0, 0, 300, 200)); }
    int GhHeight() { return Canvas->TextHeight(QStringLiteral("gh")); }

    TBitmap Bitmap;
    TCanvas* Canvas = nullptr;
};

// A container holding "tile": a 10 x 10 red picture whose top-left pixel is blue, so each
// copy of it can be counted.
class HTMLBodyPictureTest : public HTMLPicturesTest {
protected:
    TContainerPicture Tile{QStringLiteral("tile"), 10, 10, qRgb(255, 0, 0), qRgb(0, 0, 255)};
};

TEST_F(HTMLPicturesTest, ShellIconsTakeTheirSizeAndDrawInIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const struct {
        QString source;
        int side;
    } cases[] = {
        {QStringLiteral("SSYS:readme.txt"), 16},
        {QStringLiteral("LSYS:readme.txt"), 32},
        {QStringLiteral("ssys:picture.png"), 16},
        {QStringLiteral("SSYS:") + folder.path(), 16},
        {QStringLiteral("LSYS:") + folder.path(), 32},
        {QStringLiteral("SSYS:3"), 16},
        {QStringLiteral("LSYS:name-without-a-type"), 32},
        {QStringLiteral("SSYS:"), 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        Clear();
        const QString html = QStringLiteral("<IMG src=\"%1\">").arg(c.source);
        const TCallResult measured = Draw(html, {.CheckOnly = true});
        // The line holds the icon + 2; the width reported is the line's + 2.
        EXPECT_EQ(measured.XSize, c.side + 2 + 2);
        EXPECT_EQ(measured.YSize, std::max(c.side, GhHeight()));
        EXPECT_EQ(CountInk(), 0) << "the measuring pass draws nothing";

        Draw(html);
        const TRect icon = Rect(0, 0, c.side, c.side);
        EXPECT_GT(CountInk(icon), c.side * c.side / 8);
        EXPECT_EQ(CountInk(), CountInk(icon)) << "ink outside the icon's square";
    }
}

// A small icon theme of solid squares, one colour per icon name, made current for one test.
class HTMLThemeIconTest : public HTMLPicturesTest {
protected:
    void SetUp() override
    {
        HTMLPicturesTest::SetUp();
        SavedTheme = QIcon::themeName();
        SavedFallback = QIcon::fallbackThemeName();
        SavedPaths = QIcon::themeSearchPaths();
        ASSERT_TRUE(Folder.isValid());
        QDir root(Folder.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("wltest/16x16")));
        ASSERT_TRUE(root.mkpath(QStringLiteral("wltest/32x32")));
        QFile index(root.filePath(QStringLiteral("wltest/index.theme")));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=wltest\nDirectories=16x16,32x32\n\n"
                    "[16x16]\nSize=16\nType=Fixed\n\n[32x32]\nSize=32\nType=Fixed\n");
        index.close();
        for (const auto& [name, color] : Icons)
            for (int side : {16, 32}) {
                QImage image(side, side, QImage::Format_ARGB32);
                image.fill(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
                ASSERT_TRUE(image.save(root.filePath(QStringLiteral("wltest/%1x%1/%2.png").arg(side).arg(name))));
            }
        QIcon::setThemeSearchPaths({Folder.path()});
        QIcon::setThemeName(QStringLiteral("wltest"));
    }
    void TearDown() override
    {
        QIcon::setThemeSearchPaths(SavedPaths);
        QIcon::setThemeName(SavedTheme);
        QIcon::setFallbackThemeName(SavedFallback);
    }

    const std::vector<std::pair<QString, TColor>> Icons = {
        {QStringLiteral("text-x-generic"), clRed},
        {QStringLiteral("folder"), clLime},
        {QStringLiteral("image-x-generic"), clBlue},
        {QStringLiteral("application-x-executable"), clYellow},
    };
    QTemporaryDir Folder;
    QString SavedTheme, SavedFallback;
    QStringList SavedPaths;
};

TEST_F(HTMLThemeIconTest, IconsComeFromTheThemeByTypeFolderOrPosition)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString existingImage = folder.filePath(QStringLiteral("shot.png"));
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(existingImage));
    const QString imageWithoutExtension = folder.filePath(QStringLiteral("shot"));
    ASSERT_TRUE(QFile::copy(existingImage, imageWithoutExtension));
    const struct {
        QString source;
        int side;
        TColor color;
    } cases[] = {
        {QStringLiteral("SSYS:readme.txt"), 16, clRed},         // text: the generic text icon
        {QStringLiteral("LSYS:picture.png"), 32, clBlue},       // by extension
        {QStringLiteral("SSYS:") + existingImage, 16, clBlue},  // an existing file
        {QStringLiteral("SSYS:") + imageWithoutExtension, 16, clBlue}, // known by its content
        {QStringLiteral("LSYS:") + folder.path(), 32, clLime},  // an existing folder
        {QStringLiteral("SSYS:3"), 16, clLime},                 // list positions
        {QStringLiteral("SSYS:2"), 16, clYellow},
        {QStringLiteral("SSYS:8"), 16, clRed},                  // no drive icon: generic
        {QStringLiteral("LSYS:data.unknown-type"), 32, clRed},  // unknown type: generic
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        Clear();
        Draw(QStringLiteral("<IMG src=\"%1\">").arg(c.source));
        EXPECT_EQ(CountPixels(c.color, Rect(0, 0, c.side, c.side)), c.side * c.side);
        EXPECT_EQ(CountInk(), c.side * c.side);
    }
}

TEST_F(HTMLPicturesTest, ShellIconBetweenTextMovesTheText)
{
    const int before = Draw(QStringLiteral("ab"), {.CheckOnly = true}).XSize;
    const int after = Draw(QStringLiteral("a<IMG src=\"SSYS:x.txt\">b"), {.CheckOnly = true}).XSize;
    EXPECT_EQ(after, before + 16 + 2);
}

// Only a blank that ends the line is taken off its width: one before a picture stays.
TEST_F(HTMLPicturesTest, ABlankBeforeAPictureKeepsItsWidth)
{
    const int blank = Draw(QStringLiteral("ab "), {.CheckOnly = true}).XSize - Draw(QStringLiteral("ab"), {.CheckOnly = true}).XSize;
    EXPECT_EQ(blank, 0); // a blank at the line's end takes no room
    const int without = Draw(QStringLiteral("ab<IMG src=\"SSYS:x.txt\">"), {.CheckOnly = true}).XSize;
    const int with = Draw(QStringLiteral("ab <IMG src=\"SSYS:x.txt\">"), {.CheckOnly = true}).XSize;
    EXPECT_GT(with, without);
}

TEST_F(HTMLPicturesTest, ScaledShellIconIsStretched)
{
    Draw(QStringLiteral("<IMG src=\"SSYS:readme.txt\">"), {.ScaleImages = true, .ImageScale = 2.0});
    EXPECT_EQ(CountInk(), CountInk(Rect(0, 0, 32, 32)));
    EXPECT_GT(CountInk(Rect(16, 0, 32, 32)) + CountInk(Rect(0, 16, 16, 32)), 0);
}

TEST(HTMLShellIcon, ReportsItsSizeWithoutDrawing)
{
    TSize size{};
    DrawShellIcon(nullptr, 0, 0, size, 1.0, false, false, true, QStringLiteral("x.txt"));
    EXPECT_EQ(size.cx, 32);
    EXPECT_EQ(size.cy, 32);
    DrawShellIcon(nullptr, 0, 0, size, 1.0, false, false, false, QStringLiteral("x.txt"));
    EXPECT_EQ(size.cx, 16);
    EXPECT_EQ(size.cy, 16);
}

TEST_F(HTMLBodyPictureTest, BackgroundTilesTheRectangleFromItsTopLeftCorner)
{
    const TRect area = Rect(20, 20, 75, 65);
    for (const QString& attribute : {QStringLiteral("background"), QStringLiteral("BGTOPLEFT")}) {
        SCOPED_TRACE(attribute.toStdString());
        Clear();
        Draw(QStringLiteral("<BODY %1=\"tile\">").arg(attribute), {.DrawRect = area, .Container = &Tile.Container});
        // Every pixel of the rectangle is covered, none outside it.
        EXPECT_EQ(CountInk(area), area.Width() * area.Height());
        EXPECT_EQ(CountInk(), CountInk(area));
        // One copy starts every 10 pixels from the corner: x 20..70, y 20..60.
        EXPECT_EQ(CountPixels(clBlue, area), 6 * 5);
        for (int y = 20; y < 65; y += 10)
            for (int x = 20; x < 75; x += 10)
                EXPECT_EQ(Canvas->Pixels(x, y), clBlue) << x << "," << y;
        // The clip is gone afterwards.
        Canvas->Brush()->SetColor(clLime);
        Canvas->FillRect(Rect(100, 100, 110, 110));
        EXPECT_EQ(CountPixels(clLime, Rect(100, 100, 110, 110)), 100);
    }
}

// Mended: the tiles were counted in int over the whole rectangle, so a rectangle reaching the
// int range's end overflowed the count and a huge one ran for ever. Only the tiles that show
// are drawn, still laid from the rectangle's corner: a huge rectangle covers the bitmap with
// copies in step with its corner, a far one draws nothing, and the right-edge column alike.
TEST_F(HTMLBodyPictureTest, AHugeOrFarRectangleTilesOnlyWhatShows)
{
    const struct {
        TRect area;
        int phase; // where the copies start on the bitmap, each way
    } huge[] = {
        {Rect(-1000000000, -1000000000, 1000000000, 1000000000), 0},
        {Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), 2},
        {Rect(-1000000003, -1000000003, INT_MAX, INT_MAX), 7},
    };
    for (const auto& c : huge) {
        SCOPED_TRACE(testing::Message() << c.area.Left << "," << c.area.Top);
        Clear();
        Draw(QStringLiteral("<BODY background=\"tile\">"), {.DrawRect = c.area, .Container = &Tile.Container});
        EXPECT_EQ(CountInk(), 300 * 200);
        EXPECT_EQ(CountPixels(clBlue, Rect(0, 0, 300, 200)), 30 * 20);
        EXPECT_EQ(Canvas->Pixels(c.phase, c.phase), clBlue);
        EXPECT_EQ(Canvas->Pixels(c.phase + 290, c.phase + 190), clBlue);
    }
    for (const TRect& area : {Rect(INT_MAX - 100, 0, INT_MAX, 200), Rect(0, INT_MAX - 100, 300, INT_MAX),
                              Rect(INT_MIN, 0, INT_MIN + 100, 200), Rect(0, INT_MIN, 300, INT_MIN + 100)})
        for (const char* attribute : {"background", "bgtopright"}) {
            SCOPED_TRACE(testing::Message() << attribute << " " << area.Left << "," << area.Top);
            Clear();
            Draw(QStringLiteral("<BODY %1=\"tile\">").arg(QLatin1String(attribute)), {.DrawRect = area, .Container = &Tile.Container});
            EXPECT_EQ(CountInk(), 0);
        }
    Clear();
    Draw(QStringLiteral("<BODY bgtopright=\"tile\">"), {.DrawRect = Rect(0, INT_MIN, 300, INT_MAX), .Container = &Tile.Container});
    EXPECT_EQ(CountInk(Rect(290, 0, 300, 200)), 10 * 200);
    EXPECT_EQ(CountInk(), CountInk(Rect(290, 0, 300, 200)));
}

TEST_F(HTMLBodyPictureTest, TopRightPictureRunsDownTheRightEdge)
{
    const TRect area = Rect(20, 20, 75, 65);
    Draw(QStringLiteral("<BODY bgtopright=\"tile\">"), {.DrawRect = area, .Container = &Tile.Container});
    const TRect column = Rect(65, 20, 75, 65);
    EXPECT_EQ(CountInk(column), column.Width() * column.Height());
    EXPECT_EQ(CountInk(), CountInk(column));
    for (int y = 20; y < 65; y += 10)
        EXPECT_EQ(Canvas->Pixels(65, y), clBlue) << y;
}

TEST_F(HTMLBodyPictureTest, PicturesLieOverTheBackgroundColour)
{
    const TRect area = Rect(20, 20, 75, 65);
    Draw(QStringLiteral("<BODY bgcolor=\"#00FF00\" bgtopright=\"tile\">"), {.DrawRect = area, .Container = &Tile.Container});
    // The colour fills from 2 pixels left of the rectangle; the column of pictures covers its right.
    EXPECT_EQ(CountPixels(clLime, Rect(0, 0, 300, 200)), (57 - 10) * 45);
    EXPECT_EQ(CountPixels(clBlue, Rect(0, 0, 300, 200)), 5);
}

TEST_F(HTMLBodyPictureTest, NothingInTheMeasuringPassOrWithKeptColours)
{
    const QString html = QStringLiteral("<BODY background=\"tile\" bgtopright=\"SSYS:a.txt\">");
    Draw(html, {.Container = &Tile.Container, .CheckOnly = true});
    EXPECT_EQ(CountInk(), 0);
    Draw(html, {.Container = &Tile.Container, .KeepColors = true});
    EXPECT_EQ(CountInk(), 0);
}

// A BODY's colour, gradient and tiled pictures lie under all the text, wherever the tag stands.
// Mended: a BODY met after text, later in its line or on a later line, was painted over it.
TEST_F(HTMLBodyPictureTest, ABodyMetAfterTextLiesUnderIt)
{
    const QString text = QStringLiteral("<FONT COLOR=\"#00FF00\">high</FONT> and<BR>a <FONT COLOR=\"#00FF00\">low</FONT> ");
    const TRect all = Rect(0, 0, 300, 200);
    Draw(text);
    const int green = CountPixels(clLime, all);
    ASSERT_GT(green, 20);
    for (const char* body : {"<BODY bgcolor=\"#FFFF00\">", "<BODY background=\"tile\">", "<BODY bgtopright=\"tile\">",
                             "<BODY bgcolor=\"#FFFF00\" bgcolorto=\"#00FFFF\" dir=\"V\">"}) {
        SCOPED_TRACE(body);
        for (const QString& html : {text + QString::fromLatin1(body) + QStringLiteral("mix"),
                                    QString::fromLatin1(body) + text}) {
            Clear();
            Draw(html, {.Container = &Tile.Container});
            EXPECT_EQ(CountPixels(clLime, all), green);
            EXPECT_GT(CountInk(), green + 10 * 200);
        }
    }
}

TEST_F(HTMLBodyPictureTest, MissingPicturesDrawNothing)
{
    Draw(QStringLiteral("<BODY background=\"nothing\" bgtopleft=\"IDX:0\">"), {.Container = &Tile.Container});
    EXPECT_EQ(CountInk(), 0);
    TSolidImageList images(16, {clGreen});
    Draw(QStringLiteral("<BODY background=\"IDX:1\" bgtopleft=\"IDX:-1\">"), {.Images = &images});
    EXPECT_EQ(CountInk(), 0);
}

// A picture named by a file URL, in IMG or as a BODY picture, is read only from a regular
// file or a link to one: a FIFO (the text may come from the update server), a link to it, a
// folder and devices are missing pictures at once, and nothing opens the FIFO. The shell icon
// of such a name looks at no content either.
TEST_F(HTMLPicturesTest, PictureFilesAreReadOnlyWhenTheyAreRegularFiles)
{
    QTemporaryDir folder;
    const TSpecialFiles files(folder.path(), SolidPng(8, 8, qRgb(255, 0, 0)));
    const TFifoWatch watch(files.Fifo);
    for (const char* pattern : {"<IMG src=\"file://%1\">", "<BODY background=\"file://%1\">x",
                                "<BODY bgtopleft=\"FILE://%1\">x", "<BODY bgtopright=\"file://%1\">x"}) {
        for (const bool regular : {false, true})
            for (const QString& name : regular ? files.Read() : files.Refused()) {
                SCOPED_TRACE(QString::fromLatin1(pattern).arg(name).toStdString());
                THTMLPictureCache cache;
                Clear();
                Draw(QString::fromLatin1(pattern).arg(name), {.ImageCache = &cache});
                if (regular)
                    EXPECT_GE(CountPixels(clRed, Rect(0, 0, 300, 200)), 64);
                else
                    EXPECT_EQ(CountPixels(clRed, Rect(0, 0, 300, 200)), 0);
            }
    }
    for (const QString& name : files.Refused()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(Draw(QStringLiteral("<IMG src=\"SSYS:%1\">").arg(name), {.CheckOnly = true}).XSize, 16 + 2 + 2);
        Draw(QStringLiteral("<IMG src=\"LSYS:%1\">").arg(name));
    }
    EXPECT_EQ(watch.Readers(), 0);
}

// A file named by a file URL is read as its picture needs: a 1.5 GB file that begins with a
// PNG signature is no picture at the cost of its header, and a picture followed by as much
// other data is read alone and drawn.
TEST_F(HTMLPicturesTest, PictureFilesAreReadNoFurtherThanTheirPicture)
{
    QTemporaryDir folder;
    constexpr qint64 HugeSize = qint64(3) << 29;
    const auto hugeFile = [&](const QString& name, const QByteArray& head) {
        return WriteHugeFile(folder.filePath(name), head, HugeSize);
    };
    const QByteArray png = SolidPng(8, 8, qRgb(255, 0, 0));
    const QString noPicture = hugeFile(QStringLiteral("huge.png"), png.left(8));
    const QString picture = hugeFile(QStringLiteral("picture-then-more.png"), png);
    for (const char* pattern : {"<IMG src=\"file://%1\">", "<BODY background=\"file://%1\">x"})
        for (const QString& name : {noPicture, picture}) {
            SCOPED_TRACE(QString::fromLatin1(pattern).arg(name).toStdString());
            THTMLPictureCache cache;
            Clear();
            const qint64 before = ProcessBytesRead();
            Draw(QString::fromLatin1(pattern).arg(name), {.ImageCache = &cache});
            EXPECT_LE(ProcessBytesRead() - before, png.size() + 256 * 1024);
            if (name == picture)
                EXPECT_GE(CountPixels(clRed, Rect(0, 0, 300, 200)), 64);
            else
                EXPECT_EQ(CountPixels(clRed, Rect(0, 0, 300, 200)), 0);
        }
}

// A picture lower than the text is drawn down to the text's foot (or its middle): a line that
// holds it and no text is as high as that, so the next line's text lies below it. Mended: the
// line was only as high as the picture, and the next line's text was painted over its foot.
TEST_F(HTMLPicturesTest, ALineHoldsAPictureLowerThanTheTextWhereItIsDrawn)
{
    TContainerPicture pic(QStringLiteral("pic"), 8, 8, qRgb(0, 0, 255));
    TSolidImageList images(8, {clBlue});
    const int gh = GhHeight();
    ASSERT_GT(gh, 8);
    const struct {
        const char* Picture;
        int Band;
    } cases[] = {{"<IMG src=\"pic\">", gh},
                 {"<IMG src=\"pic\" align=\"middle\">", (gh - 8) / 2 + 8},
                 {"<IMG src=\"pic\" align=\"top\">", 8},
                 {"<IMG src=\"IDX:0\">", gh},
                 {"<IMG src=\"IDX:0\" align=\"middle\">", (gh - 8) / 2 + 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Picture);
        const QString html = QString::fromLatin1(c.Picture) + QStringLiteral("<BR><FONT COLOR=\"#FF0000\"><B>WWWW</B></FONT>");
        const TCallOptions options{.Images = &images, .Container = &pic.Container};
        TCallOptions check = options;
        check.CheckOnly = true;
        EXPECT_EQ(Draw(html, check).YSize, c.Band + gh);
        Clear();
        Draw(html, options);
        EXPECT_EQ(CountPixels(clBlue, Rect(0, 0, 300, 200)), 64);
        EXPECT_EQ(CountPixels(clRed, Rect(0, 0, 300, c.Band)), 0);
        EXPECT_GT(CountPixels(clRed, Rect(0, c.Band, 300, c.Band + gh)), 20);
    }
}

TEST_F(HTMLPicturesTest, ImageListAndShellPicturesInTheCorners)
{
    TSolidImageList images(16, {clGreen, clRed});
    const struct {
        const char* html;
        bool withImages;
        TRect ink;
    } cases[] = {
        {"<BODY background=\"IDX:1\">", true, Rect(0, 0, 16, 16)},
        {"<BODY bgtopleft=\"IDX:0\">", true, Rect(0, 0, 16, 16)},
        {"<BODY bgtopright=\"IDX:0\">", true, Rect(284, 0, 300, 16)},
        {"<BODY bgtopleft=\"SSYS:a.txt\">", false, Rect(0, 0, 16, 16)},
        {"<BODY bgtopright=\"SSYS:a.txt\">", true, Rect(284, 0, 300, 16)},
        {"<BODY bgtopright=\"SSYS:a.txt\">", false, Rect(0, 0, 0, 0)},
        {"ab<BODY bgtopleft=\"IDX:0\">", true, Rect(Canvas->TextWidth(QStringLiteral("ab")), 0,
                                                    Canvas->TextWidth(QStringLiteral("ab")) + 16, 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        Clear();
        Draw(QString::fromUtf8(c.html), {.Images = c.withImages ? &images : nullptr});
        const TRect text = Rect(0, 0, Canvas->TextWidth(QStringLiteral("ab")), GhHeight());
        const int textInk = QString::fromUtf8(c.html).startsWith(u'a') ? CountInk(text) : 0;
        EXPECT_EQ(CountInk(), CountInk(c.ink) + textInk);
        if (c.ink.Width() > 0) {
            EXPECT_GT(CountInk(c.ink), c.ink.Width() * c.ink.Height() / 8);
        }
    }
}

TEST_F(HTMLPicturesTest, ScaledImageListPictureInTheTopRightCornerEndsAtTheEdge)
{
    TSolidImageList images(16, {clGreen});
    Draw(QStringLiteral("<BODY bgtopright=\"IDX:0\">"), {.Images = &images, .ScaleImages = true, .ImageScale = 1.5});
    EXPECT_EQ(CountPixels(clGreen, Rect(276, 0, 300, 24)), 24 * 24);
    EXPECT_EQ(CountInk(), 24 * 24);
}

TEST_F(HTMLPicturesTest, AFloatingPictureLeavesItsLineTextHighAndNarrowsTheLinesBesideIt)
{
    // Mended: the next line moved down by the floating picture's height, so it started below
    // the picture and the lines after it stayed narrowed for nothing.
    TContainerPicture pic(QStringLiteral("pic"), 40, 30, qRgb(0, 255, 0));

    // Each line is "gh" high; after drawing a line whose top is still within the picture's
    // 30 pixels, the next line stays 40 + 2 in.
    const int th = GhHeight();
    ASSERT_LT(th, 30);
    Draw(QStringLiteral("<IMG src=\"pic\" FLOAT=\"LEFT\">Hello<BR>aaa<BR>bbb<BR>ccc<BR>ddd"),
         {.Container = &pic.Container});
    EXPECT_EQ(CountPixels(clLime, Rect(0, 0, 40, 30)), 40 * 30);
    // Text: what is neither the white ground nor the picture.
    const auto textInk = [&](const TRect& box) { return CountInk(box) - CountPixels(clLime, box); };
    for (int line = 0; line < 5; ++line) {
        SCOPED_TRACE(line);
        const int top = line * th;
        const bool beside = line == 0 || (line - 1) * th <= 30;
        EXPECT_GT(textInk(Rect(beside ? 42 : 0, top, 300, top + th)), 10);
        if (beside) {
            EXPECT_EQ(textInk(Rect(0, top, 42, top + th)), 0);
        }
    }
    EXPECT_EQ(textInk(Rect(0, 5 * th, 300, 200)), 0);

    // The hit test lays the lines out as they are painted.
    const TCallResult hit = Draw(QStringLiteral("<IMG src=\"pic\" FLOAT=\"LEFT\">Hello<BR><A HREF=\"w\">World</A>"),
                                 {.Container = &pic.Container, .CheckOnly = true, .XPos = 50, .YPos = th + th / 2});
    EXPECT_TRUE(hit.Hit);
    EXPECT_EQ(hit.HitAnchor, 1);
}

} // namespace
