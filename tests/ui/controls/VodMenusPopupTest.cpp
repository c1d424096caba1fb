// Styled popup menus: item measuring, placement, the popup window and its events.
#include "platform/gdi/Graphics.h"
#include "platform/gui/Forms.h"
#include "ui/controls/VodMenus.h"
#include "support/MenuTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include "support/Artifacts.h"

namespace {

TMenuItem* AddItem(TMenu* menu, const QString& caption)
{
    auto* item = new TMenuItem(menu);
    item->SetCaption(caption);
    menu->Items()->Add(item);
    return item;
}

// Runs inspect on the open popup window once it is shown, then closes it (optionally
// choosing an action first).
void WhenShown(TVodPopupMenu* menu, std::function<void(QMenu*)> inspect)
{
    WhenMenuShown([menu] { return menu->PopupWindow(); }, std::move(inspect));
}

TEST(VodMenuItemTest, MeasuringHiddenSeparatorAndPlainItems)
{
    TVodPopupMenu menu(nullptr);
    TMenuItem* hidden = AddItem(&menu, QStringLiteral("Hidden"));
    hidden->SetVisible(false);
    TMenuItem* line = AddItem(&menu, QStringLiteral("-"));
    TMenuItem* plain = AddItem(&menu, QStringLiteral("ATmega644P"));
    TBitmap scratch;
    scratch.SetSize(1, 1);
    scratch.Canvas()->Font()->Assign(Screen->MenuFont()); // what the system hands a measure handler
    struct Case { TMenuItem* item; int width; int height; };
    const Case fixed[] = {{hidden, 0, 0}, {line, -2, 3}};
    for (const Case& c : fixed) {
        int w = 50, h = 16;
        MeasureMenuItem(c.item, scratch.Canvas(), w, h, false);
        EXPECT_EQ(w, c.width) << c.item->Caption().toStdString();
        EXPECT_EQ(h, c.height) << c.item->Caption().toStdString();
    }
    // A text item: icon bar 24 + 15 + text + 7 + the hidden margin; the height is even and
    // at least the text's height + 6.
    int w = 0, h = 16;
    MeasureMenuItem(plain, scratch.Canvas(), w, h, false);
    const int textWidth = scratch.Canvas()->TextWidth(QStringLiteral("ATmega644P"));
    const int textHeight = scratch.Canvas()->TextHeight(QStringLiteral("ATmega644P"));
    EXPECT_EQ(w, 24 + 15 + textWidth + 7 + HiddenMenuMargin);
    EXPECT_EQ(h, std::max(16, textHeight + 6));
    // A shortcut is measured into the same width.
    plain->SetShortCut(ShortCut(0x74, scCtrl));
    int w2 = 0, h2 = 16;
    MeasureMenuItem(plain, scratch.Canvas(), w2, h2, false);
    EXPECT_GT(w2, w);
}

TEST(VodMenuItemTest, NotesAddLinesOnlyWhenShown)
{
    TVodPopupMenu menu(nullptr);
    TMenuItem* item = AddItem(&menu, QStringLiteral("Upload\\nwrites the flash"));
    TBitmap scratch;
    scratch.SetSize(1, 1);
    int w = 0, h = 16;
    MeasureMenuItem(item, scratch.Canvas(), w, h, false);
    menu.SetShowNotes(false);
    int w2 = 0, h2 = 16;
    MeasureMenuItem(item, scratch.Canvas(), w2, h2, false);
    EXPECT_GT(h, h2); // the note line adds height
}

struct PlacementCase {
    TPopupAlignment alignment;
    int x;
    int expected;
};

TEST(VodPopupMenuTest, PopupPlacementFollowsAlignmentAndDesktop)
{
    ASSERT_EQ(HiddenMenuMargin, 17);
    Screen->SetScreenSizeForTest(1920, 1080);
    const PlacementCase cases[] = {
        {paLeft, 1769, 1786}, {paLeft, 1768, 1768}, {paLeft, 1910, 1919},
        {paRight, 150, 167},  {paRight, 133, 133},  {paCenter, 500, 508},
    };
    for (const PlacementCase& c : cases) {
        TVodPopupMenu menu(nullptr);
        TMenuItem* first = AddItem(&menu, QStringLiteral("First"));
        first->OnMeasureItem = [](TObject*, TCanvas*, int& width, int&) { width = 100; };
        menu.SetAlignment(c.alignment);
        WhenShown(&menu, [](QMenu*) {});
        menu.Popup(c.x, 10);
        EXPECT_EQ(menu.LastPopupPoint().X, c.expected) << c.x;
    }
    Screen->ClearScreenSizeForTest();
}

TEST(VodPopupMenuTest, EventsRunInOrderAndClickIsQueued)
{
    TVodPopupMenu menu(nullptr);
    AddItem(&menu, QStringLiteral("ATmega32(A)"));
    TMenuItem* second = AddItem(&menu, QStringLiteral("ATmega644P"));
    QStringList log;
    menu.OnPopup = [&](TObject*) { log << QStringLiteral("popup"); };
    menu.OnClose = [&](TObject*) { log << QStringLiteral("close"); };
    second->OnClick = [&](TObject*) { log << QStringLiteral("click"); };
    WhenShown(&menu, [](QMenu* window) { window->actions().at(1)->trigger(); });
    menu.Popup(100, 100);
    log << QStringLiteral("returned");
    EXPECT_EQ(log, (QStringList{"popup", "close", "returned"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(log.last(), QStringLiteral("click"));

    // A chosen item of a submenu is queued the same way; submenus get styled windows too.
    TMenuItem* parent = AddItem(&menu, QStringLiteral("More"));
    auto* child = new TMenuItem(&menu);
    child->SetCaption(QStringLiteral("ATmega1284P"));
    parent->Add(child);
    bool childClicked = false;
    child->OnClick = [&](TObject*) { childClicked = true; };
    WhenShown(&menu, [](QMenu* window) {
        QMenu* sub = window->actions().at(2)->menu();
        ASSERT_NE(sub, nullptr);
        ASSERT_EQ(sub->actions().size(), 1);
        sub->actions().at(0)->trigger();
    });
    menu.Popup(100, 100);
    EXPECT_FALSE(childClicked);
    QCoreApplication::processEvents();
    EXPECT_TRUE(childClicked);

    // With no items: the plain menu, no OnClose.
    TVodPopupMenu empty(nullptr);
    bool closed = false;
    empty.OnClose = [&](TObject*) { closed = true; };
    empty.Popup(10, 10);
    EXPECT_FALSE(closed);
}

TEST(VodPopupMenuTest, StylerSelection)
{
    TVodPopupMenu menu(nullptr);
    ASSERT_NE(menu.InternalMenuStyler(), nullptr);
    EXPECT_EQ(menu.InternalMenuStyler()->Name(), QStringLiteral("InternalMenuStyler"));
    EXPECT_EQ(menu.GetCurrentMenuStyler(), menu.InternalMenuStyler());
    {
        TVodMenuStyler outside(nullptr);
        menu.SetMenuStyler(&outside);
        EXPECT_EQ(menu.InternalMenuStyler(), nullptr);
        EXPECT_EQ(menu.GetCurrentMenuStyler(), &outside);
    } // freeing the outside styler brings an internal one back
    EXPECT_EQ(menu.MenuStyler(), nullptr);
    ASSERT_NE(menu.InternalMenuStyler(), nullptr);
    EXPECT_EQ(menu.GetCurrentMenuStyler(), menu.InternalMenuStyler());
    TVodMenuStyler other(nullptr);
    menu.SetMenuStyler(&other);
    menu.SetMenuStyler(nullptr);
    EXPECT_EQ(menu.GetCurrentMenuStyler()->Name(), QStringLiteral("InternalMenuStyler"));
    EXPECT_EQ(menu.Version(), QStringLiteral("2.7.1.1"));
    menu.SetVersion(QStringLiteral("9.9.9.9"));
    EXPECT_EQ(menu.Version(), QStringLiteral("2.7.1.1"));
}


// A styler shared by menus shows the last menu that took it; when that menu goes, or takes
// another styler and then goes, the styler lets go of it, so the next menu can take it
// (the toolbar's menu loop lends one styler to a popup after another).
TEST(VodPopupMenuTest, ASharedStylerLetsGoOfAFreedMenu)
{
    TVodMenuStyler shared(nullptr);
    auto* first = new TVodPopupMenu(nullptr);
    first->SetMenuStyler(&shared);
    EXPECT_EQ(shared.Menu(), first);
    Free(first);
    EXPECT_EQ(shared.Menu(), nullptr);

    TVodMenuStyler other(nullptr);
    auto* second = new TVodPopupMenu(nullptr);
    second->SetMenuStyler(&shared);
    second->SetMenuStyler(&other);
    EXPECT_EQ(shared.Menu(), second);
    Free(second);
    EXPECT_EQ(shared.Menu(), nullptr);
    EXPECT_EQ(other.Menu(), nullptr);

    TVodPopupMenu third(nullptr);
    third.SetMenuStyler(&shared);
    EXPECT_EQ(shared.Menu(), &third);
}

TEST(VodPopupMenuTest, OpenMenuPaintsStyledItemsAndMasksTheHiddenStrip)
{
    TVodPopupMenu menu(nullptr);
    AddItem(&menu, QStringLiteral("ATmega32(A)"));
    AddItem(&menu, QStringLiteral("ATmega644P"));
    AddItem(&menu, QStringLiteral("ATmega1284P"));
    QImage shot;
    QRegion mask;
    int windowWidth = 0;
    WhenShown(&menu, [&](QMenu* window) {
        window->setActiveAction(window->actions().at(1));
        shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        mask = window->mask();
        windowWidth = window->width();
    });
    menu.Popup(200, 200);
    ASSERT_FALSE(shot.isNull());
    shot.save(ArtifactsFolder() + QStringLiteral("/styled-popup-menu.png"));
    // The window region leaves out the outer pixel and the hidden strip on the right.
    EXPECT_EQ(mask.boundingRect(), QRect(1, 1, windowWidth - 2 - HiddenMenuMargin, shot.height() - 2));
    TCustomVodMenuStyler* styler = menu.GetCurrentMenuStyler();
    auto rgb = [](TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)).rgb(); };
    // Border at (1, 1) in MenuBorderColor, the inner frame in Background.Color.
    EXPECT_EQ(shot.pixel(1, 5), rgb(styler->MenuBorderColor()));
    EXPECT_EQ(shot.pixel(2, 5), rgb(styler->Background()->Color()));
    // The hot (second) item is filled with SelectedItem.Color somewhere right of its text.
    bool foundSelected = false;
    for (int y = 0; y < shot.height() && !foundSelected; ++y)
        foundSelected = shot.pixel(windowWidth - HiddenMenuMargin - 6, y) == rgb(styler->SelectedItem()->Color());
    EXPECT_TRUE(foundSelected);
}

// A popup menu's own window is a first-level drop-down: it opens one pixel left of and two
// pixels above the point its placement gives.
TEST(VodPopupMenuTest, WindowOpensOneLeftAndTwoUpOfItsPoint)
{
    ASSERT_EQ(HiddenMenuMargin, 17);
    struct Case {
        TPopupAlignment alignment;
        int x;
    } cases[] = {{paLeft, 200}, {paRight, 400}};
    for (const Case& c : cases) {
        TVodPopupMenu menu(nullptr);
        TMenuItem* first = AddItem(&menu, QStringLiteral("First"));
        first->OnMeasureItem = [](TObject*, TCanvas*, int& width, int&) { width = 100; };
        AddItem(&menu, QStringLiteral("Second"));
        menu.SetAlignment(c.alignment);
        QRect geometry;
        QImage windowImage;
        QRegion mask;
        WhenShown(&menu, [&](QMenu* window) {
            geometry = window->geometry();
            windowImage = window->grab().toImage();
            mask = window->mask();
        });
        menu.Popup(c.x, 150);
        ASSERT_TRUE(geometry.isValid()) << c.alignment;
        const TPoint p = menu.LastPopupPoint();
        if (c.alignment == paLeft) {
            // The visible part of the window around its point, marked by a cross.
            QImage scene(260, 160, QImage::Format_RGB32);
            scene.fill(Qt::darkGray);
            QPainter painter(&scene);
            const QPoint origin(p.X - 40, p.Y - 40);
            painter.setClipRegion(mask.translated(geometry.topLeft() - origin));
            painter.drawImage(geometry.topLeft() - origin, windowImage);
            painter.setClipping(false);
            painter.setPen(Qt::red);
            painter.drawLine(30, 40, 50, 40);
            painter.drawLine(40, 30, 40, 50);
            painter.end();
            scene.save(ArtifactsFolder() + QStringLiteral("/styled-popup-position.png"));
        }
        // paLeft: the point is the window's top-left; paRight: its top-right.
        const int placedLeft = c.alignment == paLeft ? p.X : p.X - geometry.width();
        EXPECT_EQ(geometry.left(), placedLeft - 1) << c.alignment;
        EXPECT_EQ(geometry.top(), 150 - 2) << c.alignment;
    }
}

// An item with a handler of its own is drawn by it in its whole rectangle: OnAdvancedDrawItem
// when set, else OnDrawItem (told whether the item is selected); the other items keep the
// styled look and the window its frame.
TEST(VodPopupMenuTest, ItemsWithTheirOwnDrawHandlersAreDrawnByThem)
{
    constexpr TColor PlainColour = 0x00C000, AdvancedColour = 0xC00000;
    struct Case {
        const char* name;
        bool plain, advanced;
        TColor expected;
    } cases[] = {
        {"OnDrawItem", true, false, PlainColour},
        {"OnAdvancedDrawItem", false, true, AdvancedColour},
        {"both: the advanced one", true, true, AdvancedColour},
    };
    auto fill = [](TCanvas* canvas, const TRect& rect, TColor colour) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(colour);
        canvas->FillRect(rect);
    };
    auto rgb = [](TColor c) { return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVodPopupMenu menu(nullptr);
        AddItem(&menu, QStringLiteral("ATmega32(A)"));
        TMenuItem* own = AddItem(&menu, QStringLiteral("ATmega644P"));
        TRect drawnIn{0, 0, 0, 0};
        int plainCalls = 0;
        bool selected = false;
        if (c.plain) {
            own->OnDrawItem = [&](TObject*, TCanvas* canvas, const TRect& rect, bool isSelected) {
                ++plainCalls;
                selected = isSelected;
                drawnIn = rect;
                fill(canvas, rect, PlainColour);
            };
        }
        if (c.advanced) {
            own->OnAdvancedDrawItem = [&](TObject*, TCanvas* canvas, const TRect& rect, TOwnerDrawState) {
                drawnIn = rect;
                fill(canvas, rect, AdvancedColour);
            };
        }
        QImage shot;
        QRect itemGeometry, styledGeometry;
        WhenShown(&menu, [&](QMenu* window) {
            window->setActiveAction(window->actions().at(1));
            itemGeometry = window->actionGeometry(window->actions().at(1));
            styledGeometry = window->actionGeometry(window->actions().at(0));
            shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        });
        menu.Popup(200, 200);
        ASSERT_FALSE(shot.isNull());
        if (c.plain && !c.advanced)
            shot.save(ArtifactsFolder() + QStringLiteral("/styled-popup-user-drawn-item.png"));
        if (c.plain && !c.advanced) {
            EXPECT_GT(plainCalls, 0);
            EXPECT_TRUE(selected);
        } else {
            EXPECT_EQ(plainCalls, 0);
        }
        // The handler has the item's whole rectangle, hidden strip included.
        EXPECT_EQ(drawnIn, (TRect{itemGeometry.left(), itemGeometry.top(), itemGeometry.right() + 1,
                                  itemGeometry.bottom() + 1}));
        EXPECT_EQ(shot.pixel(itemGeometry.center()), rgb(c.expected));
        // The first item is styled (its icon bar is not the handler's colour) and the window
        // keeps its frame.
        const TCustomVodMenuStyler* styler = menu.GetCurrentMenuStyler();
        EXPECT_NE(shot.pixel(8, styledGeometry.center().y()), rgb(c.expected));
        EXPECT_EQ(shot.pixel(1, 5), rgb(styler->MenuBorderColor()));
    }
}

} // namespace
