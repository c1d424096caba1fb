// The side bar caption and the background picture painters of the styled menus.
#include "platform/gdi/Graphics.h"
#include "ui/controls/VodMenus.h"
#include "support/MenuTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QTimer>

#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include "support/Artifacts.h"

namespace {

// The bounding box of the pixels that are mostly red.
QRect RedBox(TBitmap& bitmap)
{
    const QImage image = bitmap.Image()->convertToFormat(QImage::Format_RGB32);
    // A null QRect united with a pixel becomes that pixel, so the box needs no seed. It stays
    // empty when nothing red was drawn, which the callers assert against first.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // A smoothed edge pixel blends red into the ground: at half coverage over white it is
            // about (255, 128, 128) and is left out. Over white, only pixels covered by more than
            // about 57 percent count.
            if (qRed(p) > 150 && qGreen(p) < 110 && qBlue(p) < 110)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

TEST(VodMenuSideBarTest, CaptionRunsVerticallyPlacedByAlignmentAndDirection)
{
    TVodPopupMenu menu(nullptr);
    TSideBar* bar = menu.GetCurrentMenuStyler()->SideBar();
    bar->SetCaption(QStringLiteral("WIRELOOK"));
    bar->SetSize(30);
    TFont font;
    font.SetName(QStringLiteral("DejaVu Sans"));
    font.SetHeight(-14);
    font.SetColor(0x0000FF);
    bar->SetFont(&font);
    // The offset is read back from the bar, not written here as a number, so the bounds below
    // follow the control's default.
    const int height = 240, offset = bar->CaptionOffset();
    // Where the caption must sit: at the top (from the offset), at the bottom (up to
    // height - offset) or around the middle.
    enum Place { Top, Bottom, Middle };
    struct Case { TAlignment alignment; TDirection direction; Place place; };
    // Alignment is relative to the reading direction. Text running from down to up begins at the
    // bottom, so left-justified means Bottom there and Top for the other direction.
    const Case cases[] = {
        {taLeftJustify, dDownToUp, Bottom}, {taRightJustify, dDownToUp, Top}, {taCenter, dDownToUp, Middle},
        {taLeftJustify, dUpToDown, Top},    {taRightJustify, dUpToDown, Bottom}, {taCenter, dUpToDown, Middle},
    };
    for (const Case& c : cases) {
        bar->SetAlignment(c.alignment);
        bar->SetDirection(c.direction);
        TBitmap bitmap;
        // The bitmap is ten columns wider than the bar's 30, so ink spilling over the right edge
        // lands on white and is found.
        bitmap.SetSize(40, height);
        bitmap.Canvas()->Brush()->SetColor(clWhite);
        bitmap.Canvas()->FillRect(TRect{0, 0, 40, height});
        DrawSideBarCaption(bitmap.Canvas(), bar, TRect{0, 0, 30, height});
        const QRect box = RedBox(bitmap);
        SCOPED_TRACE(testing::Message() << int(c.alignment) << "/" << int(c.direction));
        ASSERT_FALSE(box.isEmpty());
        EXPECT_GT(box.height(), 2 * box.width()); // runs along the bar
        EXPECT_LE(box.right(), 30);               // inside the side bar
        EXPECT_NEAR(box.center().x(), 15, 4);     // across its middle
        switch (c.place) {
        case Top:
            // The window runs from 2 pixels before the offset to 6 after it, because the first
            // inked row need not fall exactly on it.
            EXPECT_GE(box.top(), offset - 2);
            EXPECT_LE(box.top(), offset + 6);
            break;
        case Bottom:
            // This mirrors the Top window. QRect::bottom() is the last row inside, so ink ending
            // exactly at the offset has bottom height - offset - 1. Two pixels past that gives +
            // 1, and six short of it gives - 7.
            EXPECT_LE(box.bottom(), height - offset + 1);
            EXPECT_GE(box.bottom(), height - offset - 7);
            break;
        case Middle: EXPECT_NEAR(box.center().y(), height / 2, 6); break;
        }
    }
}

TEST(VodMenuSideBarTest, CaptionShadowIsOffsetByDepth)
{
    TVodPopupMenu menu(nullptr);
    TSideBar* bar = menu.GetCurrentMenuStyler()->SideBar();
    bar->SetCaption(QStringLiteral("WL"));
    bar->SetSize(30);
    bar->SetAlignment(taCenter);
    TFont font;
    font.SetHeight(-14);
    // White text on a white ground leaves no trace, so the red box measures the shadow alone.
    font.SetColor(clWhite);
    bar->SetFont(&font);
    bar->SetShadowColor(0x0000FF);
    bar->SetDepth(3);
    TBitmap bitmap;
    bitmap.SetSize(30, 100);
    bitmap.Canvas()->Brush()->SetColor(clWhite);
    bitmap.Canvas()->FillRect(TRect{0, 0, 30, 100});
    DrawSideBarCaption(bitmap.Canvas(), bar, TRect{0, 0, 30, 100});
    // Only the shadow shows on white: drawn at (x + d, y - d), right of and above the middle.
    const QRect box = RedBox(bitmap);
    ASSERT_FALSE(box.isEmpty());
    // Without the depth the shadow would be centred near (15, 50), like the caption itself. Both
    // comparisons are strict, so a shift in the wrong direction fails too.
    EXPECT_GT(box.center().x(), 15);
    EXPECT_LT(box.center().y(), 50);
}

TEST(VodMenuSideBarTest, BackgroundPictureIsPlacedByPositionOverTheGradient)
{
    TBitmap tile;
    tile.SetSize(20, 10);
    tile.Canvas()->Brush()->SetColor(0x0000FF);
    tile.Canvas()->FillRect(TRect{0, 0, 20, 10});
    // Background pictures are transparent in their bottom-left pixel's colour.
    tile.Canvas()->SetPixels(0, 9, 0x00FF00);
    TPicture picture;
    picture.SetGraphic(&tile);
    // The picture 20 x 10 in a 100 x 50 rect (at 10, 10): where a red and a white pixel must be.
    struct Case { TBackgroundPosition position; int offsetX; QPoint red; QPoint white; };
    // Centred, the picture starts at ((100 - 20) / 2, (50 - 10) / 2) = (40, 20), so column 39 is
    // still background. At the bottom right it covers columns 80 to 99, so column 79 is white.
    // Tiles fill the rect exactly, 5 by 5, and its last pixel is a tile's red corner.
    const Case cases[] = {
        {bpCenter, 0, {10 + 40, 10 + 20}, {10 + 39, 10 + 20}},
        {bpCenter, 5, {10 + 45, 10 + 20}, {10 + 44, 10 + 20}},
        {bpBottomRight, 0, {10 + 99, 10 + 49}, {10 + 79, 10 + 49}},
        {bpXY, 7, {10 + 7, 10 + 0}, {10 + 6, 10 + 0}},
        {bpTiled, 0, {10 + 99, 10 + 49}, {10 + 99, 10 + 49}},
    };
    for (const Case& c : cases) {
        TBackground background;
        background.SetColor(clWhite);
        // No second colour means a solid white ground, so the white points can be compared
        // exactly.
        background.SetColorTo(clNone);
        background.SetImage(&picture);
        background.SetPosition(c.position);
        background.SetOffsetX(c.offsetX);
        TBitmap target;
        target.SetSize(120, 70);
        target.Canvas()->Brush()->SetColor(clBlack);
        target.Canvas()->FillRect(TRect{0, 0, 120, 70});
        DrawMenuBackground(target.Canvas(), TRect{10, 10, 110, 60}, &background);
        SCOPED_TRACE(int(c.position));
        EXPECT_EQ(target.Canvas()->Pixels(c.red.x(), c.red.y()), TColor(0x0000FF));
        // The tiled case leaves no background point to test; its white entry merely repeats the
        // red one.
        if (c.position != bpTiled) {
            EXPECT_EQ(target.Canvas()->Pixels(c.white.x(), c.white.y()), TColor(clWhite));
        }
        EXPECT_EQ(target.Canvas()->Pixels(5, 5), TColor(clBlack)); // outside R untouched
    }
}

TEST(VodMenuSideBarTest, OpenPopupShowsTheSideBarWithItsCaption)
{
    TVodPopupMenu menu(nullptr);
    for (const char* caption : {"ATmega32(A)", "ATmega644P", "ATmega1284P"}) {
        auto* item = new TMenuItem(&menu);
        item->SetCaption(QString::fromLatin1(caption));
        menu.Items()->Add(item);
    }
    TSideBar* bar = menu.GetCurrentMenuStyler()->SideBar();
    bar->SetCaption(QStringLiteral("AVR"));
    TFont font;
    font.SetHeight(-12);
    font.SetColor(0x0000FF);
    bar->SetFont(&font);
    bar->SetVisible(true);
    bar->SetVisibleIn(viFirstLevel);
    QImage shot;
    // The inspection has to be set up before Popup, which returns only after the menu has closed;
    // by then there is no open window to grab.
    WhenMenuShown([&menu] { return menu.PopupWindow(); },
                  [&shot](QMenu* window) { shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32); });
    menu.Popup(100, 100);
    // The image is still null if the inspection never ran, and nothing after this would mean
    // anything.
    ASSERT_FALSE(shot.isNull());
    shot.save(ArtifactsFolder() + QStringLiteral("/styled-popup-side-bar.png"));
    // RedBox takes a TBitmap, so the grabbed window is copied into one.
    TBitmap copy;
    copy.SetSize(shot.width(), shot.height());
    *copy.Image() = shot;
    const QRect box = RedBox(copy);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_LE(box.right(), 3 + bar->Size()); // inside the side bar strip on the left
    EXPECT_GT(box.height(), box.width());
}

} // namespace
