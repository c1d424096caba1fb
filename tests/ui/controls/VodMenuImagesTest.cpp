// Styled menu items with image lists: the icon bar and item heights follow the list, the
// picture is drawn in the icon bar (greyed, or from DisabledImages, for a disabled item),
// and freed lists are dropped.
#include "platform/core/Properties.h"
#include "platform/gdi/Graphics.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "ui/controls/VodMenus.h"
#include "ui/controls/VodMenusRegistration.h"

#include <gtest/gtest.h>

namespace {

TMenuItem* AddItem(TMenu* menu, const QString& caption)
{
    auto* item = new TMenuItem(menu);
    item->SetCaption(caption);
    menu->Items()->Add(item);
    return item;
}

QRgb Rgb(TColor c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// A list of one solid picture of side x side pixels.
TImageList* SolidList(TComponent* owner, int side, TColor colour)
{
    auto* list = new TImageList(owner);
    list->SetWidth(side);
    list->SetHeight(side);
    TBitmap b;
    b.SetSize(side, side);
    b.Image()->fill(Rgb(colour));
    list->Add(&b, nullptr);
    return list;
}

TColor GreyOf(TColor c)
{
    const int g = ((c & 0xFF) * 11 + ((c >> 8) & 0xFF) * 16 + ((c >> 16) & 0xFF) * 5) / 32;
    return TColor(g | (g << 8) | (g << 16));
}

constexpr TColor Red = 0x0000FF, Blue = 0xFF0000;

} // namespace

TEST(VodMenuImagesTest, ListWidensTheIconBarAndSetsPopupHeights)
{
    TVodPopupMenu menu(nullptr);
    TMenuItem* pictured = AddItem(&menu, QStringLiteral("Open"));
    TMenuItem* plain = AddItem(&menu, QStringLiteral("Close"));
    pictured->SetImageIndex(0);
    TBitmap scratch;
    scratch.SetSize(1, 1);
    scratch.Canvas()->Font()->Assign(Screen->MenuFont());
    const int textHeight = scratch.Canvas()->TextHeight(QStringLiteral("Open"));
    TIconBar* iconBar = menu.GetCurrentMenuStyler()->IconBar();
    ASSERT_EQ(iconBar->Size(), 24);

    menu.SetImages(SolidList(&menu, 32, Red));
    // A 32-wide list: the icon bar becomes 4 + 32; popup items, with or without an index,
    // take the list's height (+ 2, even), unless the text needs more.
    for (TMenuItem* item : {pictured, plain}) {
        int w = 0, h = 16;
        MeasureMenuItem(item, scratch.Canvas(), w, h, false);
        EXPECT_EQ(h, std::max(34, textHeight + 6)) << item->Caption().toStdString();
    }
    EXPECT_EQ(iconBar->Size(), 36);
    // A narrower list later leaves the icon bar as it is.
    menu.SetImages(SolidList(&menu, 16, Red));
    int w = 0, h = 16;
    MeasureMenuItem(pictured, scratch.Canvas(), w, h, false);
    EXPECT_EQ(iconBar->Size(), 36);
    EXPECT_EQ(h, std::max(18, textHeight + 6));
}

TEST(VodMenuImagesTest, BarItemTakesTheListWidthForItsPicture)
{
    TVodMainMenu menu(nullptr);
    TMenuItem* item = AddItem(&menu, QStringLiteral("File"));
    TBitmap scratch;
    scratch.SetSize(1, 1);
    int without = 0, h = 0;
    MeasureMenuItem(item, scratch.Canvas(), without, h, false);
    menu.SetImages(SolidList(&menu, 20, Red));
    int noIndex = 0;
    MeasureMenuItem(item, scratch.Canvas(), noIndex, h, false);
    EXPECT_EQ(noIndex, without); // a bar item needs an index to count the list
    item->SetImageIndex(0);
    int with = 0;
    MeasureMenuItem(item, scratch.Canvas(), with, h, false);
    // 20 for the picture instead of -7.
    EXPECT_EQ(with - without, 27);
}

TEST(VodMenuImagesTest, PictureDrawnInTheIconBarByEnabledState)
{
    TVodPopupMenu menu(nullptr);
    TMenuItem* item = AddItem(&menu, QStringLiteral("Upload"));
    item->SetImageIndex(0);
    menu.SetImages(SolidList(&menu, 16, Red));
    TImageList* disabled = SolidList(&menu, 16, Blue);

    struct Case {
        const char* name;
        bool enabled, withDisabledList;
        int index;
        TColor expected; // at the icon bar's centre; clNone: not a picture colour
    } cases[] = {
        {"enabled", true, true, 0, Red},
        {"disabled greyed", false, false, 0, GreyOf(Red)},
        {"disabled list in full colour", false, true, 0, Blue},
        {"index out of the list", true, false, 3, clNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        item->SetEnabled(c.enabled);
        item->SetImageIndex(c.index);
        menu.SetDisabledImages(c.withDisabledList ? disabled : nullptr);
        TBitmap surface;
        surface.SetSize(200, 24);
        surface.Canvas()->Brush()->SetColor(0xFFFFFF);
        surface.Canvas()->FillRect(TRect{0, 0, 200, 24});
        DrawMenuItem(item, surface.Canvas(), TRect{0, 0, 200, 24}, false, 0);
        // The glyph square is (0, 1, 23, 23) narrowed to 22 x 22; the 16 x 16 picture is
        // centred in it: x 3..18, y 4..19.
        const QImage& img = *surface.Image();
        if (c.expected == clNone) {
            for (TColor colour : {Red, Blue, GreyOf(Red)})
                EXPECT_NE(img.pixel(11, 12) & 0xFFFFFF, Rgb(colour) & 0xFFFFFF);
            continue;
        }
        EXPECT_EQ(img.pixel(3, 4) & 0xFFFFFF, Rgb(c.expected) & 0xFFFFFF);
        EXPECT_EQ(img.pixel(18, 19) & 0xFFFFFF, Rgb(c.expected) & 0xFFFFFF);
        EXPECT_NE(img.pixel(2, 12) & 0xFFFFFF, Rgb(c.expected) & 0xFFFFFF);
        EXPECT_NE(img.pixel(19, 12) & 0xFFFFFF, Rgb(c.expected) & 0xFFFFFF);
    }
}

TEST(VodMenuImagesTest, FreedListsAreDroppedAndChangesRebuild)
{
    TVodPopupMenu menu(nullptr);
    TImageList* images = SolidList(nullptr, 16, Red);
    TImageList* disabled = SolidList(nullptr, 16, Blue);
    menu.SetImages(images);
    menu.SetDisabledImages(disabled);

    struct Watch : TPopupMenu {
        using TPopupMenu::TPopupMenu;
        int changes = 0;
        void MenuChanged(TObject*, TMenuItem*, bool rebuild) override { changes += rebuild; }
    } watched(nullptr);
    watched.SetImages(images);
    const int before = watched.changes;
    images->Clear();
    EXPECT_EQ(watched.changes, before + 1);

    Free(images);
    Free(disabled);
    EXPECT_EQ(menu.Images(), nullptr);
    EXPECT_EQ(menu.DisabledImages(), nullptr);
    EXPECT_EQ(watched.Images(), nullptr);
    TMenuItem* item = AddItem(&menu, QStringLiteral("Still drawn"));
    item->SetImageIndex(0);
    TBitmap surface;
    surface.SetSize(200, 24);
    DrawMenuItem(item, surface.Canvas(), TRect{0, 0, 200, 24}, false, 0);
}

TEST(VodMenuImagesTest, ListPropertiesAreRegistered)
{
    RegisterVodMenusClasses();
    TVodPopupMenu popup(nullptr);
    TVodMainMenu main(nullptr);
    TImageList* list = SolidList(&popup, 16, Red);
    for (TMenu* menu : std::initializer_list<TMenu*>{&popup, &main}) {
        SetPropValue(menu, "Images", QVariant::fromValue<TObject*>(list));
        SetPropValue(menu, "DisabledImages", QVariant::fromValue<TObject*>(list));
        EXPECT_EQ(menu->Images(), list);
        EXPECT_EQ(GetPropValue(menu, "DisabledImages").value<TObject*>(), list);
    }
}
