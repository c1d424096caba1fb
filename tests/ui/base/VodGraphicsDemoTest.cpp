// Renders the vector canvas's demo scene to a PNG kept as an artifact for a person to look
// at: gradients, rounded corner subsets, dashes, arcs, rotated and tagged text, every texture
// mode, every drawn control and state and the sample swatch, drawn by the GDI context and,
// when the native context class is registered, by the native one beside it.
#include "ui/base/PictureRegistration.h"
#include "ui/base/VodGraphics.Win.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include "support/Artifacts.h"

namespace {


// Draws one scene with two contexts side by side and saves the page as a PNG, so that a person can
// compare them. The test writes a small picture file, renders Scene into one bitmap per context,
// and copies each to its half of the page. Scene works down the page in bands and carries the
// fill, stroke and font of the canvas from one band to the next, so moving a band can change how
// later ones look. Checker supplies the bitmap for the texture band. The automatic checks are
// slight: a few pixels must not be white.
std::unique_ptr<TVodBitmap> Checker()
{
    TBitmap pixels;
    pixels.SetPixelFormat(pf32bit);
    pixels.SetSize(12, 12);
    // Squares of 6 pixels: x / 6 and y / 6 are 0 or 1, and an odd sum picks the first colour. (0,
    // 0) gets 0xF0E0C0 and (6, 0) gets 0x3070E0.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            pixels.Canvas()->SetPixels(x, y, ((x / 6) + (y / 6)) % 2 ? 0x3070E0 : 0xF0E0C0);
    auto texture = std::make_unique<TVodBitmap>();
    texture->Assign(&pixels);
    return texture;
}

// The file must exist for as long as this draws, because the tagged text refers to it by path.
void Scene(TVodGraphics& g, const QString& pictureFile)
{
    g.BeginScene();
    g.Context()->SetAntiAliasing(true);
    // Fills the global style colours that the adapted controls further down use; they are set back
    // to 0 before the scene ends.
    TVodGraphics::SetDefaultGraphicColors();
    // Gradients and rounded corner subsets.
    g.Fill()->SetKind(gfkGradient);
    g.Fill()->SetColor(0xFFE0C0);
    g.Fill()->SetColorTo(0xA05010);
    g.Stroke()->SetColor(0x603010);
    g.DrawRectangle(10.0, 10.0, 110.0, 60.0);
    g.Fill()->SetOrientation(gfoHorizontal);
    // The mirror colours add a second gradient to this rectangle. The mirror is set to null
    // straight after it, so the gradients below run between two colours again.
    g.Fill()->SetColorMirror(0x2040A0);
    g.Fill()->SetColorMirrorTo(0x80C0FF);
    g.DrawRectangle(120.0, 10.0, 220.0, 60.0);
    g.Fill()->SetColorMirror(gcNull);
    // Corners are a bit set: all four, two opposite ones, a single one, and 0 for a plain
    // rectangle.
    const TVodGraphicsCorners subsets[] = {AllGraphicsCorners, TVodGraphicsCorners(CornerBit(gcTopLeft) | CornerBit(gcBottomRight)),
                                           CornerBit(gcTopRight), 0};
    for (int i = 0; i < 4; ++i) {
        // Even indexes get the gradient and odd ones the solid fill. The boxes are 50 wide and 55
        // apart, so the last runs from 175 to 225.
        g.Fill()->SetKind(i % 2 ? gfkSolid : gfkGradient);
        g.Fill()->SetColor(0x90EE90);
        g.Fill()->SetColorTo(0x206020);
        g.DrawRoundRectangle(10.0 + i * 55, 70.0, 60.0 + i * 55, 110.0, 10.0f, subsets[i], gcrmShrinkAll);
    }
    // Dashes and arcs.
    const TVodGraphicsStrokeKind kinds[] = {gskSolid, gskDash, gskDot, gskDashDot, gskDashDotDot};
    for (int i = 0; i < 5; ++i) {
        g.Stroke()->SetKind(kinds[i]);
        g.Stroke()->SetColor(0x202020);
        g.Stroke()->SetWidth(1);
        g.DrawLine(TPointF{10, 120.0f + i * 6}, TPointF{220, 120.0f + i * 6});
    }
    // The loop leaves the stroke on its last dash pattern, so it has to be made solid again for
    // the arcs.
    g.Stroke()->SetKind(gskSolid);
    g.Stroke()->SetColor(0x0000C0);
    g.Stroke()->SetWidth(2);
    g.Fill()->SetKind(gfkSolid);
    g.Fill()->SetColor(0xC0C0FF);
    g.DrawArc(TPointF{40, 180}, TPointF{25, 20}, 0, 270);
    // Without a fill the second arc shows its outline alone, next to the filled one.
    g.Fill()->SetKind(gfkNone);
    g.DrawArc(TPointF{100, 180}, TPointF{25, 20}, 45, 180);
    g.Fill()->SetKind(gfkSolid);
    g.Fill()->SetColor(0xFFD0A0);
    g.Stroke()->SetWidth(1);
    g.DrawEllipse(140.0, 160.0, 220.0, 200.0);
    // Rotated and tagged text.
    g.Font()->SetName("Tahoma");
    g.Font()->SetSize(9);
    g.Font()->SetColor(clBlack);
    // The last argument is the angle. Turned by 90 degrees, the text runs along the tall side of a
    // box 20 wide and 190 high.
    g.DrawText(TRectF{230, 10, 250, 200}, "Rotated text", false, gtaLeading, gtaLeading, gttNone, 90);
    g.DrawText(TRectF{260, 10, 480, 200},
               "<b>Bold</b> <i>italic</i> <u>underline</u> <s>strike</s><br>"
               "<font color=\"red\" size=\"4\">red 14</font> <font face=\"Courier New\" bgcolor=\"yellow\">mono</font>"
               "<br><a href=\"x\">a link</a> H<sub>2</sub>O x<sup>2</sup> <e>error</e><br>"
               "<ul><li>first<li type=\"square\" color=\"blue\">second</ul><br>"
               "<p align=\"center\">centred</p><hr color=\"gray\"><sh>shadow</sh> <hi>highlight</hi> &lt;tag&gt;",
               true, gtaLeading, gtaLeading, gttNone, 0, -1, -1, true, false, -1, -1);
    // The picture is 16 wide and the tag asks for 24, so the image also shows scaling.
    g.DrawText(TRectF{260, 210, 480, 300},
               "<body bgcolor=\"#F0F8FF\">Image <img src=\"FILE://" + pictureFile + "\" width=\"24\"> "
               "<control type=\"CHECK\" value=\"true\"> check <control type=\"RADIO\" value=\"true\"> radio "
               "<control type=\"BUTTON\" width=\"70\" value=\"Button\"><br>"
               "<ind x=\"40\">indented<z> hidden</z> <bl>blink</bl><br><of x=\"300\">offset</o>",
               true, gtaLeading, gtaLeading, gttNone, 0, -1, -1, true, false, -1, -1);
    // Texture modes.
    std::unique_ptr<TVodBitmap> texture = Checker();
    g.Fill()->Texture()->Assign(texture.get());
    g.Fill()->SetKind(gfkTexture);
    g.Stroke()->SetColor(0x404040);
    const TVodGraphicsTextureMode modes[] = {gtmOriginal, gtmFit, gtmStretch, gtmCenter, gtmTile};
    // The boxes are 45x40 and the texture 12x12, so no mode fits by chance: tiling gives three
    // whole tiles each way and rests of 9 and 4.
    for (int i = 0; i < 5; ++i) {
        g.Fill()->SetTextureMode(modes[i]);
        g.DrawRectangle(10.0 + i * 50, 210.0, 55.0 + i * 50, 250.0);
    }
    // Drawn controls in their states; the right two columns adapt to the style colours.
    g.Fill()->SetKind(gfkSolid);
    for (int i = 0; i < 4; ++i) {
        // One state per column: normal, down, focused, disabled.
        const bool down = i == 1, focused = i == 2, enabled = i != 3;
        const float x = 10.0f + i * 60;
        g.DrawButton(TRectF{x, 260, x + 55, 282}, down, focused, enabled, false);
        g.DrawCheckBox(TRectF{x, 288, x + 16, 304}, i % 2 == 0, focused, enabled);
        g.DrawRadioButton(TRectF{x + 20, 288, x + 36, 304}, i % 2 == 0, focused, enabled);
        g.DrawCloseButton(TRectF{x, 310, x + 18, 328}, down, focused, enabled, false);
        // Check marks, expanded states and style adaptation follow the column number, so they vary
        // together with the state and not in every combination.
        g.DrawExpanderButton(TRectF{x + 20, 310, x + 38, 328}, i % 2 ? gesExpanded : gesCollapsed, down, focused,
                             enabled, i >= 2);
        g.DrawCompactButton(TRectF{x, 332, x + 18, 350}, i % 2 ? gcsExpanded : gcsCollapsed, down, focused, enabled,
                            i >= 2);
        g.DrawDropDownButton(TRectF{x + 20, 332, x + 55, 350}, down, focused, enabled, false, i >= 2);
        // Gives 25, 50, 75 and 100 percent from left to right, and the doubled percent sign prints
        // one.
        g.DrawProgressBar(TRectF{x, 356, x + 55, 372}, 25.0f * (i + 1), "%.0f%%", 100, 0x40A040, clBlack, true, enabled);
    }
    // These globals outlive the canvas, so leaving them set would recolour whatever adapted
    // control is drawn next in this process.
    GraphicsGlyphColor = ButtonNormalStrokeColor = ButtonNormalFillColor = 0;
    ButtonFocusedStrokeColor = ButtonFocusedFillColor = ButtonDisabledStrokeColor = ButtonDisabledFillColor = 0;
    g.EndScene();
}

TEST(VodGraphicsDemo, RendersTheSceneByEachContext)
{
    InitializeVodGraphicsTypes();
    InitializeVodTypes();
    RegisterUiBasePictureClasses();
    // Deletes the folder and the picture when it goes out of scope, so it has to outlive both
    // renderings.
    QTemporaryDir folder;
    const QString pictureFile = folder.filePath(QStringLiteral("picture.bmp"));
    {
        QImage picture(16, 12, QImage::Format_ARGB32);
        picture.fill(QColor(30, 144, 255));
        // A diagonal across the picture: x * 12 / 16 reaches 11 at x = 15, the last row.
        for (int x = 0; x < 16; ++x)
            picture.setPixelColor(x, x * 12 / 16, QColor(255, 215, 0));
        ASSERT_TRUE(picture.save(pictureFile, "BMP"));
    }
    const int width = 490;
    const int height = 420;
    TBitmap page;
    page.SetPixelFormat(pf32bit);
    page.SetSize(width * 2, height);
    page.Canvas()->Brush()->SetColor(clWhite);
    page.Canvas()->FillRect(TRect{0, 0, width * 2, height});
    // The right half through the GDI+ context of native canvases.
    const TVodGraphicsContextClass previousNative = NativeContextClass();
    SetNativeContextClass(GetNativeContextClass());
    for (int side = 0; side < 2; ++side) {
        const bool native = side == 1;
        // Each context gets a bitmap of its own, so the scene uses the same coordinates on both
        // sides.
        TBitmap half;
        half.SetPixelFormat(pf32bit);
        half.SetSize(width, height);
        half.Canvas()->Brush()->SetColor(clWhite);
        half.Canvas()->FillRect(TRect{0, 0, width, height});
        {
            // The pointer owns the canvas whichever way it was made. The inner block destroys it
            // before the bitmap is copied to the page.
            std::unique_ptr<TVodGraphics> g(native ? TVodGraphics::CreateNative(half.Canvas())
                                                   : new TVodGraphics(half.Canvas(), false));
            // Asking for a native canvas can return one that is not native. Then a note is drawn
            // in place of the scene, and the test still passes.
            if (native && !g->Native()) {
                g->DrawText(TRectF{10, 10, 480, 30}, "The native context is not registered in this build.");
            } else {
                Scene(*g, pictureFile);
            }
            TVodGraphics::DrawSample(half.Canvas(), TRectF{260, 380, 480, 412});
        }
        // Side 0 lands at x = 0 and side 1 at 490.
        page.Canvas()->Draw(side * width, 0, &half);
    }
    // Comes before the ASSERTs below, which leave the test on failure and would skip it.
    SetNativeContextClass(previousNative);
    ASSERT_TRUE(QDir().mkpath(ArtifactsFolder()));
    const QString file = ArtifactsFolder() + QStringLiteral("/vector-canvas-demo.png");
    ASSERT_TRUE(page.Image()->save(file, "PNG"));
    // Something of each band was drawn on the GDI side.
    EXPECT_NE(page.Canvas()->Pixels(60, 35), clWhite);
    EXPECT_NE(page.Canvas()->Pixels(30, 90), clWhite);
    EXPECT_NE(page.Canvas()->Pixels(230, 230), clWhite);
}

} // namespace
