// The status bar renderer reads a tag's attributes as name=value pairs: a value that holds
// another attribute's name never hides that attribute.
#include "ui/statusbar/HTMLEngine.h"

#include "ContainerPicture.h"

#include <gtest/gtest.h>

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
        QString href, plain, title;
        int xSize = 0, ySize = 0, anchors = 0, hit = -1;
        TRect hitRect;
        DrawHTMLText(Canvas, html, Rect(0, 0, 300, 200), nullptr, -1, -1, -1, -1, 1, false, false, false, false, true,
                     false, false, false, 1.0, clNavy, clNone, clNone, clGray, href, plain, title, xSize, ySize,
                     anchors, hit, hitRect, nullptr, container, 0, bdLeftToRight, clHighlight, clHighlightText, 0,
                     1.0f);
        return Point(xSize, ySize);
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

} // namespace
