// The status bar renderer reads a tag's attributes as name=value pairs: a value that holds
// another attribute's name never hides that attribute.
#include "ui/statusbar/HTMLEngine.h"

#include "ContainerPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

class HTMLEngineAttributesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Bitmap.SetSize(300, 200);
        Canvas = Bitmap.Canvas();
        Canvas->Font()->SetName(QStringLiteral("Tahoma"));
        Canvas->Font()->SetHeight(-13);
        Canvas->Font()->SetColor(clBlue);
        Canvas->Font()->SetQuality(fqNonAntialiased);
    }

    // Paints html on white; the size it reports.
    TPoint Draw(const QString& html, TPictureContainer* container = nullptr)
    {
        Canvas->Brush()->SetColor(clWhite);
        Canvas->FillRect(Rect(0, 0, 300, 200));
        QString href;
        return Call(html, false, -1, -1, container, href);
    }
    // The HREF of the anchor at (x, y), by a hit test; empty when there is none.
    QString HitHref(const QString& html, int x, int y)
    {
        QString href;
        Call(html, true, x, y, nullptr, href);
        return href;
    }
    TPoint Call(const QString& html, bool checkOnly, int x, int y, TPictureContainer* container, QString& href)
    {
        QString plain, title;
        int xSize = 0, ySize = 0, anchors = 0, hit = -1;
        TRect hitRect;
        DrawHTMLText(Canvas, html, Rect(0, 0, 300, 200), nullptr, x, y, -1, -1, 1, checkOnly, false, false, false, true,
                     false, false, false, 1.0, clNavy, clNone, clNone, clGray, href, plain, title, xSize, ySize,
                     anchors, hit, hitRect, nullptr, container, 0, bdLeftToRight, clHighlight, clHighlightText, 0,
                     1.0f);
        return Point(xSize, ySize);
    }
    // The columns that hold ink.
    std::pair<int, int> InkColumns()
    {
        int first = 300, last = -1;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                if (Canvas->Pixels(x, y) != clWhite) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return {first, last};
    }
    int CountPixels(TColor color, const TRect& area = Rect(0, 0, 300, 200))
    {
        int count = 0;
        for (int y = area.Top; y < area.Bottom; ++y)
            for (int x = area.Left; x < area.Right; ++x)
                count += Canvas->Pixels(x, y) == color ? 1 : 0;
        return count;
    }

    TBitmap Bitmap;
    TCanvas* Canvas = nullptr;
};

TEST_F(HTMLEngineAttributesTest, AFontsValuesNeverHideItsOtherAttributes)
{
    Draw(QStringLiteral("<font face=\"Noto Color Emoji\" color=\"#FF0000\">Wide</font>"));
    EXPECT_GT(CountPixels(clRed), 10);
    EXPECT_EQ(CountPixels(clBlue), 0);

    // The size is the same whichever attribute comes first.
    const int plain = Draw(QStringLiteral("<font face=\"Size Sans\">Xg</font>")).Y;
    const int sizedFirst = Draw(QStringLiteral("<font size=\"5\" face=\"Size Sans\">Xg</font>")).Y;
    EXPECT_GT(sizedFirst, plain);
    EXPECT_EQ(Draw(QStringLiteral("<font face=\"Size Sans\" size=\"5\">Xg</font>")).Y, sizedFirst);
    EXPECT_EQ(Draw(QStringLiteral("<font face=\"Style Sans\" size=\"5\">Xg</font>")).Y, sizedFirst);
}

TEST_F(HTMLEngineAttributesTest, APictureNameHoldingAttributeNamesKeepsTheRealOnes)
{
    TContainerPicture picture(QStringLiteral("width-float-align"), 40, 30, qRgb(255, 0, 0));
    const TPoint size =
        Draw(QStringLiteral("<img src=\"width-float-align\" width=\"89\" height=\"60\">"), &picture.Container);
    // Stretched to the size asked for, not its own 40 x 30.
    EXPECT_GT(CountPixels(clRed), 80 * 50);
    EXPECT_EQ(size.X, 89 + 2 + 2);

    Draw(QStringLiteral("<img src=\"width-float-align\" float=\"right\">"), &picture.Container);
    EXPECT_EQ(CountPixels(clRed), 40 * 30);
    EXPECT_EQ(CountPixels(clRed, Rect(0, 0, 150, 200)), 0);
}

// Any white space separates a tag's name from its attributes and the attributes from each
// other: a line feed, CR LF, a lone CR or a tab, as hand-written markup breaks a long tag.
// Mended: a line feed there was dropped (the name ran into the first attribute) and a CR read
// as a line break inside the tag, so the tag lost its first attribute or was cut in two.
TEST_F(HTMLEngineAttributesTest, WhiteSpaceInsideATagSeparatesItsNameAndAttributes)
{
    TContainerPicture picture(QStringLiteral("pic"), 20, 10, qRgb(0, 255, 0));
    for (const char* space : {"\n", "\r\n", "\r", "\t", " \r\n\t"}) {
        const QString s = QString::fromLatin1(space);
        SCOPED_TRACE(testing::Message() << "white space " << QString(s).replace(u'\r', QLatin1String("CR"))
                                                                 .replace(u'\n', QLatin1String("LF"))
                                                                 .replace(u'\t', QLatin1String("TAB"))
                                                                 .toStdString());
        // The first attribute and one after it; nothing of the tag shows as text: every pixel is
        // white, red or a blend of the two.
        for (const QString& html : {QStringLiteral("<font%1color=\"#FF0000\">Red</font>").arg(s),
                                    QStringLiteral("<font%1face=\"Tahoma\"%1color=\"#FF0000\">Red</font>").arg(s)}) {
            Draw(html);
            EXPECT_GT(CountPixels(clRed), 10);
            int notRed = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 300; ++x) {
                    const TColor pixel = Canvas->Pixels(x, y);
                    notRed += (pixel & 0xFF) != 0xFF || ((pixel >> 8) & 0xFF) != ((pixel >> 16) & 0xFF) ? 1 : 0;
                }
            EXPECT_EQ(notRed, 0);
        }
        const QString anchor = QStringLiteral("<a%1href=\"x\">link</a>").arg(s);
        EXPECT_EQ(HitHref(anchor, 5, 6), QStringLiteral("x"));
        Draw(QStringLiteral("<p%1align=\"right\">Right").arg(s));
        EXPECT_GT(InkColumns().first, 200);
        Draw(QStringLiteral("<ind%1x=\"100\">X").arg(s));
        EXPECT_GE(InkColumns().first, 100);
        Draw(QStringLiteral("<img%1src=\"pic\">").arg(s), &picture.Container);
        EXPECT_EQ(CountPixels(clLime), 20 * 10);
    }
}

} // namespace
