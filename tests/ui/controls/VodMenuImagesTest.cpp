// Styled menu items with image lists: the icon bar and item heights follow the list, the
// picture is drawn in the icon bar (greyed, or from DisabledImages, for a disabled item),
// and freed lists are dropped.
#include "platform/core/Properties.h"
#include "platform/gdi/Graphics.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "ui/controls/VodMenus.h"
#include "ui/controls/VodMenusRegistration.h"
#include "support/Artifacts.h"
#include "support/MenuTestSupport.h"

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

// The colour at the middle of the glyph square of an item drawn at (0, 0, 200, 24).
TColor GlyphCentre(TMenuItem* item)
{
    TBitmap surface;
    surface.SetSize(200, 24);
    surface.Canvas()->Brush()->SetColor(0xFFFFFF);
    surface.Canvas()->FillRect(TRect{0, 0, 200, 24});
    DrawMenuItem(item, surface.Canvas(), TRect{0, 0, 200, 24}, false, 0);
    return TColor(surface.Canvas()->Pixels(11, 12));
}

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

// An item that follows an action shows the action's picture: from the action list's Images,
// or with aiLarge from an action manager's LargeImages; a disabled item from the manager's
// disabled lists, else the menu's DisabledImages, in full colour, else greyed.
TEST(VodMenuImagesTest, ActionImagesComeFromTheActionsLists)
{
    constexpr TColor Green = 0x00FF00, Yellow = 0x00FFFF, Cyan = 0xFFFF00, Magenta = 0xFF00FF, Olive = 0x008080;
    struct Case {
        const char* name;
        bool manager;             // the action sits in a TActionManager, else a TActionList
        TActionImage which;
        bool enabled;
        bool managerDisabled;     // the manager has DisabledImages and LargeDisabledImages
        bool menuDisabled;        // the menu has DisabledImages
        int index;                // the action's ImageIndex
        TColor expected;
    } cases[] = {
        {"action list's Images before the menu's", false, aiNormal, true, false, false, 0, Red},
        {"manager's Images", true, aiNormal, true, false, false, 0, Red},
        {"manager's LargeImages", true, aiLarge, true, false, false, 0, Blue},
        {"large from a plain action list: the menu's own", false, aiLarge, true, false, false, 0, Green},
        {"disabled from the manager's DisabledImages", true, aiNormal, false, true, true, 0, Yellow},
        {"disabled from the manager's LargeDisabledImages", true, aiLarge, false, true, true, 0, Cyan},
        {"disabled from the menu's DisabledImages", true, aiNormal, false, false, true, 0, Magenta},
        {"disabled and no disabled list: greyed", false, aiNormal, false, false, false, 0, GreyOf(Red)},
        {"index past the action's list: the menu's own", false, aiNormal, true, false, false, 1, Olive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TComponent owner(nullptr);
        TVodPopupMenu menu(nullptr);
        menu.SetActionImages(c.which);
        // The menu's own list holds every index the item takes from its action: Green, Olive.
        TImageList* own = SolidList(&owner, 16, Green);
        TBitmap olive;
        olive.SetSize(16, 16);
        olive.Image()->fill(Rgb(Olive));
        own->Add(&olive, nullptr);
        menu.SetImages(own);
        if (c.menuDisabled)
            menu.SetDisabledImages(SolidList(&owner, 16, Magenta));
        TCustomActionList* list = nullptr;
        if (c.manager) {
            auto* manager = new TActionManager(&owner);
            manager->SetLargeImages(SolidList(&owner, 16, Blue));
            if (c.managerDisabled) {
                manager->SetDisabledImages(SolidList(&owner, 16, Yellow));
                manager->SetLargeDisabledImages(SolidList(&owner, 16, Cyan));
            }
            list = manager;
        } else {
            list = new TActionList(&owner);
        }
        list->SetImages(SolidList(&owner, 16, Red));
        auto* action = new TAction(&owner);
        action->SetActionList(list);
        action->SetImageIndex(c.index);
        action->SetEnabled(c.enabled);
        TMenuItem* item = AddItem(&menu, QStringLiteral("Upload"));
        item->SetAction(action);
        ASSERT_EQ(item->ImageIndex(), c.index);
        ASSERT_EQ(item->Enabled(), c.enabled);
        EXPECT_EQ(GlyphCentre(item), c.expected);
    }
}

// An open popup of action items with smoothed texts and a note line: each item shows its
// action's picture in the icon bar, a disabled one greyed.
TEST(VodMenuImagesTest, OpenPopupShowsActionPictures)
{
    TComponent owner(nullptr);
    TVodPopupMenu menu(nullptr);
    menu.GetCurrentMenuStyler()->SetAntiAlias(aaAntiAlias);
    auto* list = new TActionList(&owner);
    TImageList* images = SolidList(&owner, 16, Red);
    TBitmap blue;
    blue.SetSize(16, 16);
    blue.Image()->fill(Rgb(Blue));
    images->Add(&blue, nullptr);
    list->SetImages(images);
    struct Entry {
        const char* caption;
        int index;
        bool enabled;
        TColor expected;
    } entries[] = {
        {"&Upload firmware", 0, true, Red},
        {"&Burn bootloader\\nfuses, flash and lock bits", 1, true, Blue},
        {"Disconnected", 0, false, GreyOf(Red)},
    };
    for (const Entry& e : entries) {
        auto* action = new TAction(&owner);
        action->SetActionList(list);
        action->SetCaption(QString::fromUtf8(e.caption));
        action->SetImageIndex(e.index);
        action->SetEnabled(e.enabled);
        auto* item = new TMenuItem(&menu);
        menu.Items()->Add(item);
        item->SetAction(action);
    }
    QImage shot;
    std::vector<QRect> rows;
    WhenMenuShown([&] { return menu.PopupWindow(); },
                  [&](QMenu* window) {
                      for (QAction* action : window->actions())
                          rows.push_back(window->actionGeometry(action));
                      shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
                  });
    menu.Popup(100, 100);
    ASSERT_FALSE(shot.isNull());
    shot.save(ArtifactsFolder() + QStringLiteral("/styled-popup-action-images.png"));
    ASSERT_EQ(rows.size(), std::size(entries));
    for (size_t i = 0; i < rows.size(); ++i) {
        const QPoint centre(rows[i].left() + 11, rows[i].center().y());
        EXPECT_EQ(shot.pixel(centre) & 0xFFFFFF, Rgb(entries[i].expected) & 0xFFFFFF) << i;
    }
}
