// The list box, the owner-drawn combo box and the speed button with real Qt input on an
// offscreen form: selection and its events, item geometry, owner drawing, dragging items
// between lists, the speed button's looks and clicks, and their published properties.
#include "StdCtrlsFixture.h"
#include "platform/core/Properties.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/CheckLst.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/Classes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// The handlers are set after this returns, so filling the list is not among the events a test
// records. A width of 120 keeps lists at 10 and 180 from overlapping.
TListBox* AddList(Fixture& f, const QString& name, int left, const QStringList& items)
{
    auto* list = f.Add<TListBox>(name, left, 10);
    list->SetBounds(left, 10, 120, 160);
    for (const QString& item : items)
        list->Items()->Add(item);
    return list;
}

// A point of the list's viewport over item index (the viewport takes the real input).
QPoint ItemPoint(TListBox* list, int index)
{
    // ItemRect counts from the list control, while Qt input counts from the viewport, so the point
    // is mapped from one to the other. It lies 5 pixels in from the left and halfway down the row.
    const TRect r = list->ItemRect(index);
    return list->ListWidget()->viewport()->mapFrom(list, QPoint(r.Left + 5, (r.Top + r.Bottom) / 2));
}

TEST(StdListBox, ItemsObjectsSelectionAndGeometry)
{
    Fixture f;
    auto* list = AddList(f, "List", 10, {"Open", "Save", "Print"});
    int tag = 7;
    // The address of a local serves as a unique value to find again; the test never uses it as a
    // real object.
    list->Items()->SetObjects(1, reinterpret_cast<TObject*>(&tag));
    list->SetStyle(lbOwnerDrawFixed);
    list->SetItemHeight(20);
    f.ShowActive();
    EXPECT_EQ(list->Count(), 3);
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(list->Items()->Objects(1), reinterpret_cast<TObject*>(&tag));
    for (int i = 0; i < 3; ++i) {
        const TRect r = list->ItemRect(i);
        EXPECT_EQ(r.Height(), 20) << i;
        EXPECT_EQ(list->ItemAtPos({r.Left + 3, r.Top + 3}, true), i);
    }
    const TRect last = list->ItemRect(2);
    EXPECT_EQ(list->ItemAtPos({last.Left + 3, last.Bottom + 10}, true), -1) << "below the items";
    // Without the existing-item condition, a point below the last row gives the count, 3, which is
    // the place where a new item would go.
    EXPECT_EQ(list->ItemAtPos({last.Left + 3, last.Bottom + 10}, false), 3);
    // An index equal to the count gives an empty rectangle and does not throw.
    EXPECT_EQ(list->ItemRect(3), TRect());
    // Out of range selects none; items changing keep the selection at its index.
    list->SetItemIndex(2);
    // Item 2 was selected just before, so the -1 shows that a bad index clears the selection and
    // does not leave the old one.
    list->SetItemIndex(5);
    EXPECT_EQ(list->ItemIndex(), -1);
    list->SetItemIndex(1);
    list->Items()->Add("Close");
    EXPECT_EQ(list->ItemIndex(), 1);
    // Deleting from the end takes the items after the selected one first. The last call removes
    // item 1 itself, and the selection is then gone and does not pass to the item that remains.
    list->Items()->Delete(3);
    list->Items()->Delete(2);
    list->Items()->Delete(1);
    EXPECT_EQ(list->ItemIndex(), -1);
    list->Clear();
    EXPECT_EQ(list->Count(), 0);
}

TEST(StdListBox, UserSelectionClicksDoubleClicksAndMouseUp)
{
    Fixture f;
    auto* list = AddList(f, "List", 10, {"Open", "Save", "Print"});
    std::vector<QString> events;
    // The handlers note ItemIndex at the moment of the event, so the record shows both the order
    // of events and that the selection had already moved when OnClick ran.
    list->OnClick = [&](TObject*) { events.push_back(QString("click %1").arg(list->ItemIndex())); };
    list->OnDblClick = [&](TObject*) { events.push_back(QString("dblclick %1").arg(list->ItemIndex())); };
    list->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        events.push_back(QString("up %1").arg(list->ItemAtPos({x, y}, true)));
    };
    f.ShowActive();
    list->SetItemIndex(0); // from code: no click
    EXPECT_TRUE(events.empty());
    QWidget* viewport = list->ListWidget()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, ItemPoint(list, 2));
    // A double click as the window system gives it: down, up, double click, up.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, ItemPoint(list, 1));
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, ItemPoint(list, 1));
    // The release has to be sent separately; it gives the second "up 1" in the expected list.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, ItemPoint(list, 1));
    // The key goes to the list widget, not the viewport. It moves the selection from 1 to 0, which
    // counts as a click but brings no mouse-up.
    QTest::keyClick(list->ListWidget(), Qt::Key_Up);
    const std::vector<QString> expected {"click 2", "up 2", "click 1", "up 1", "dblclick 1", "up 1", "click 0"};
    EXPECT_EQ(events, expected);
}

TEST(StdListBox, OwnerDrawingPaintsEveryVisibleItemOnTheCanvas)
{
    Fixture f;
    auto* list = AddList(f, "List", 10, {"Red", "Green", "Blue"});
    list->SetStyle(lbOwnerDrawFixed);
    list->SetItemHeight(24);
    list->SetItemIndex(1);
    // Keyed by item, so a row painted more than once overwrites its entry and the size counts
    // different items, not calls.
    std::map<int, std::pair<TRect, TOwnerDrawState>> drawn;
    list->OnDrawItem = [&](TWinControl* control, int index, TRect rect, TOwnerDrawState state) {
        EXPECT_EQ(control, list);
        drawn[index] = {rect, state};
        TCanvas* canvas = list->Canvas();
        // A selected row keeps the brush the list has prepared. Setting a colour here for that row
        // too would hide whether the highlight colour was in place.
        if (!(state & odSelected))
            canvas->Brush()->SetColor(index == 0 ? clRed : index == 2 ? clBlue : clGreen);
        canvas->FillRect(rect);
        canvas->TextOut(rect.Left + 4, rect.Top + 4, list->Items()->Strings(index));
    };
    f.ShowActive();
    // Grabbing paints the form, so OnDrawItem has run for the rows by the time the map is read.
    const QImage image = f.Form->grab().toImage();
    image.save(QDir(QCoreApplication::applicationDirPath()).filePath("std_listbox_ownerdraw.png"));
    ASSERT_EQ(drawn.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(drawn[i].first, list->ItemRect(i)) << i;
    EXPECT_TRUE(drawn[1].second & odSelected);
    EXPECT_FALSE(drawn[0].second & odSelected);
    // The sample lies 3 pixels from the right edge and 3 below the top, away from the text that
    // starts at the left. The list's position is added because the image is of the whole form, and
    // the mask drops the alpha byte.
    auto pixelOf = [&](int index) {
        const TRect r = list->ItemRect(index);
        return image.pixel(list->Left() + r.Right - 3, list->Top() + r.Top + 3) & 0xFFFFFF;
    };
    // QRgb keeps red in the high byte and TColor keeps it in the low one, so clRed is read back as
    // 0xFF0000.
    EXPECT_EQ(pixelOf(0), 0xFF0000u);
    EXPECT_EQ(pixelOf(2), 0x0000FFu);
    EXPECT_EQ(pixelOf(1), QtColorOf(clHighlight).rgb() & 0xFFFFFF) << "the prepared brush of a selected item";
}

TEST(StdListBox, AutomaticDragSelectsFirstThenDropsOnAnotherList)
{
    Fixture f;
    auto* items = AddList(f, "Items", 10, {"Open", "Save", "Print"});
    auto* commands = AddList(f, "Commands", 180, {"Cut", "Copy"});
    items->SetDragMode(dmAutomatic);
    commands->SetDragMode(dmAutomatic);
    std::vector<QString> events;
    // Only this list has drag handlers, so it is the drop target in both drags. It accepts itself
    // as a source too, which the second drag needs.
    items->OnDragOver = [&](TObject*, TObject* source, int, int, TDragState, bool& accept) {
        accept = source == items || source == commands;
    };
    items->OnDragDrop = [&](TObject*, TObject* source, int x, int y) {
        auto* from = dynamic_cast<TListBox*>(source);
        // The dragged item is known only through the source's ItemIndex. This works because the
        // press selects the item before the drag starts.
        events.push_back(QString("drop %1 %2 at %3")
                             .arg(from->Name(), from->Items()->Strings(from->ItemIndex()))
                             .arg(items->ItemAtPos({x, y}, true)));
    };
    commands->OnClick = [&](TObject*) { events.push_back("commands click"); };
    f.ShowActive();
    // From the command list onto the second item.
    QWidget* from = commands->ListWidget()->viewport();
    // A press without a release, since a full click would end before a drag could begin.
    QTest::mousePress(from, Qt::LeftButton, {}, ItemPoint(commands, 1));
    EXPECT_EQ(commands->ItemIndex(), 1) << "the press selects before the drag";
    // Ten pixels of movement with the button held turn the press into a drag.
    QTest::mouseMove(from, ItemPoint(commands, 1) + QPoint(0, 10));
    EXPECT_TRUE(commands->Dragging());
    const QPoint over = ItemPoint(items, 1);
    // The move and the release go to the target's viewport, with a point in its own coordinates.
    // The drop handler gets x and y relative to the target list, so ItemAtPos finds item 1 there.
    QTest::mouseMove(items->ListWidget()->viewport(), over);
    QTest::mouseRelease(items->ListWidget()->viewport(), Qt::LeftButton, {}, over);
    // Within the item list: the third item onto the first.
    QWidget* within = items->ListWidget()->viewport();
    QTest::mousePress(within, Qt::LeftButton, {}, ItemPoint(items, 2));
    // Passing over another row must not move the selection during a drag. If it did, the drop
    // would report "Save" or "Open" and not the pressed "Print".
    QTest::mouseMove(within, ItemPoint(items, 1));
    QTest::mouseMove(within, ItemPoint(items, 0));
    QTest::mouseRelease(within, Qt::LeftButton, {}, ItemPoint(items, 0));
    const std::vector<QString> expected {"commands click", "drop Commands Copy at 1", "drop Items Print at 0"};
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(items->Dragging());
}

TEST(StdCheckListBox, KeepsItsChecksOnTheSharedListCode)
{
    Fixture f;
    auto* list = f.Add<TCheckListBox>("Checks", 10, 10);
    list->Items()->SetCommaText("a,b,c");
    list->SetChecked(1, true);
    // Adding an item must keep the mark on item 1 and start the new item 3 without one.
    list->Items()->Add("d");
    EXPECT_TRUE(list->Checked(1));
    EXPECT_FALSE(list->Checked(3));
    EXPECT_THROW(list->Checked(4), EListError);
    int toggles = 0;
    list->OnClickCheck = [&](TObject*) { ++toggles; };
    f.ShowActive();
    // The change is made on the Qt item, not through SetChecked, so it has to reach both Checked
    // and OnClickCheck, and the event may come only once.
    list->ListWidget()->item(2)->setCheckState(Qt::Checked); // as the user's click does
    EXPECT_TRUE(list->Checked(2));
    EXPECT_EQ(toggles, 1);
}

TEST(StdComboBox, OwnerDrawnBoxAndRowsComeFromOnDrawItem)
{
    Fixture f;
    auto* combo = f.Add<TComboBox>("Icons", 10, 10);
    combo->SetBounds(10, 10, 120, 22);
    combo->SetStyle(csOwnerDrawFixed);
    combo->SetItemHeight(19);
    combo->Items()->SetCommaText("a,b,None");
    combo->SetItemIndex(1);
    EXPECT_FALSE(combo->ComboBox()->isEditable());
    EXPECT_EQ(combo->Text(), "b");
    // A list of calls and not a map by index, because item 1 can be drawn both in the closed box
    // and as a row, told apart by odComboBoxEdit.
    std::vector<std::pair<int, TOwnerDrawState>> calls;
    combo->OnDrawItem = [&](TWinControl*, int index, TRect rect, TOwnerDrawState state) {
        calls.push_back({index, state});
        if (!(state & odSelected))
            combo->Canvas()->Brush()->SetColor(clLime);
        combo->Canvas()->FillRect(rect);
        combo->Canvas()->TextOut(rect.Left + 4, rect.Top + 2, combo->Items()->Strings(index));
    };
    f.ShowActive();
    const QImage closed = f.Form->grab().toImage();
    closed.save(QDir(QCoreApplication::applicationDirPath()).filePath("std_combo_ownerdraw.png"));
    ASSERT_FALSE(calls.empty());
    // The last call is the latest painting of the closed box, which shows the selected item 1.
    EXPECT_EQ(calls.back().first, 1);
    EXPECT_TRUE(calls.back().second & odComboBoxEdit);
    // The middle of the 120 x 22 box, to the right of the short text. Lime is set only when
    // odSelected is absent, so this also shows that the closed box was not drawn as selected.
    EXPECT_EQ(closed.pixel(combo->Left() + 60, combo->Top() + 11) & 0xFFFFFF, 0x00FF00u);
    // Emptied so that the rows collected below come only from the opened list.
    calls.clear();
    combo->SetDroppedDown(true);
    QAbstractItemView* view = combo->ComboBox()->view();
    // The wait runs the event loop, so that the drop-down can appear before it is grabbed.
    QTest::qWait(50);
    view->grab().toImage().save(QDir(QCoreApplication::applicationDirPath()).filePath("std_combo_ownerdraw_open.png"));
    EXPECT_EQ(view->visualRect(view->model()->index(0, 0)).height(), 19);
    std::set<int> rows;
    for (const auto& [index, state] : calls)
        if (!(state & odComboBoxEdit))
            rows.insert(index);
    EXPECT_EQ(rows, (std::set<int> {0, 1, 2}));
    combo->SetDroppedDown(false);
}

TEST(StdSpeedButton, FlatLooksFollowThePointerAndAClickRunsOnClick)
{
    Fixture f;
    // A white form gives the flat button a known background, so a missing frame and the
    // see-through parts of the glyph can be read as white.
    f.Form->SetColor(clWhite);
    auto* button = f.Add<TSpeedButton>("Up", 20, 20);
    button->SetFlat(true);
    button->SetHint("Move up");
    button->SetShowHint(true);
    TBitmap glyph; // normal image red, disabled image blue, on a fuchsia background
    // Two 16 x 16 images side by side. Each has a coloured square with a 2-pixel border of the
    // background: columns 2 to 13 are red in the first, columns 18 to 29 blue in the second.
    glyph.SetSize(32, 16);
    glyph.Canvas()->Brush()->SetColor(clFuchsia);
    glyph.Canvas()->FillRect(TRect(0, 0, 32, 16));
    glyph.Canvas()->Brush()->SetColor(clRed);
    glyph.Canvas()->FillRect(TRect(2, 2, 14, 14));
    glyph.Canvas()->Brush()->SetColor(clBlue);
    glyph.Canvas()->FillRect(TRect(18, 2, 30, 14));
    button->SetGlyph(&glyph);
    button->SetNumGlyphs(2);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    f.ShowActive();
    // The button as it shows on its form (its own grab has no parent behind it).
    auto shot = [&] { return f.Form->grab(button->geometry()).toImage(); };
    auto centre = [&](const QImage& image) { return image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF; };
    auto corner = [&](const QImage& image) { return image.pixel(0, 0) & 0xFFFFFF; };
    QImage image = shot();
    EXPECT_EQ(centre(image), 0xFF0000u);
    EXPECT_EQ(corner(image), 0xFFFFFFu) << "flat: no frame while the pointer is away";
    EXPECT_EQ(image.pixel(2, 2) & 0xFFFFFF, 0xFFFFFFu) << "the glyph's transparent colour";
    // The pointer is now over the button. Each shot() grabs the form anew, so it shows the look
    // after the latest input.
    QTest::mouseMove(button, QPoint(5, 5));
    EXPECT_TRUE(button->Hot());
    EXPECT_EQ(corner(shot()), QtColorOf(clBtnHighlight).rgb() & 0xFFFFFF) << "raised frame";
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(button->Pressed());
    EXPECT_EQ(corner(shot()), QtColorOf(clBtnShadow).rgb() & 0xFFFFFF) << "sunken frame";
    // The mouse button is still held here. Leaving takes the pressed look away, and the release
    // outside then ends the press without running OnClick.
    QTest::mouseMove(button, QPoint(40, 40));
    EXPECT_FALSE(button->Pressed()) << "held outside, the button shows up";
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
    button->SetEnabled(false);
    EXPECT_EQ(centre(shot()), 0x0000FFu) << "the second image when disabled";
    button->SetNumGlyphs(1); // now one 32 x 16 image, centred: its red part lies at the left
    // With a single image there is no picture for the disabled state, so the red part appears in
    // the shadow colour.
    EXPECT_EQ(shot().pixel(4, 11) & 0xFFFFFF, QtColorOf(clBtnShadow).rgb() & 0xFFFFFF) << "one image greys";
}

TEST(StdListBoxRegistry, PublishedListAndDragProperties)
{
    Fixture f;
    auto* list = f.Add<TListBox>("List", 10, 10);
    // Values go in by property name as text, numbers or booleans, and enumerations by the name of
    // their value. The line break after "Two" ends that line and adds no third item.
    SetPropValue(list, "Items", "One\r\nTwo\r\n");
    SetPropValue(list, "Style", "lbOwnerDrawFixed");
    SetPropValue(list, "ItemHeight", 20);
    SetPropValue(list, "DragMode", "dmAutomatic");
    // Set after Items, because an index outside the list selects none: on an empty list 1 would be
    // lost.
    SetPropValue(list, "ItemIndex", 1);
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Style(), lbOwnerDrawFixed);
    EXPECT_EQ(list->ItemHeight(), 20);
    EXPECT_EQ(list->DragMode(), dmAutomatic);
    EXPECT_EQ(list->ItemIndex(), 1);
    // The events are only looked up by name here; no handler is set or called.
    for (const char* event : {"OnDrawItem", "OnDragDrop", "OnDragOver", "OnStartDrag", "OnEndDrag", "OnDblClick"})
        EXPECT_NE(GetPropInfo(list, event), nullptr) << event;
    auto* combo = f.Add<TComboBox>("Combo", 10, 100);
    SetPropValue(combo, "Style", "csOwnerDrawFixed");
    SetPropValue(combo, "ItemHeight", 19);
    EXPECT_EQ(combo->Style(), csOwnerDrawFixed);
    EXPECT_EQ(combo->ItemHeight(), 19);
    auto* button = f.Add<TSpeedButton>("Button", 10, 150);
    SetPropValue(button, "Flat", true);
    SetPropValue(button, "NumGlyphs", 2);
    SetPropValue(button, "Hint", "Top");
    SetPropValue(button, "ShowHint", true);
    EXPECT_TRUE(button->Flat());
    EXPECT_EQ(button->NumGlyphs(), 2);
    EXPECT_EQ(button->Hint(), "Top");
    EXPECT_NE(GetPropInfo(button, "Glyph"), nullptr);
    auto* label = f.Add<TLabel>("Label", 10, 200);
    EXPECT_NE(GetPropInfo(label, "OnDragOver"), nullptr);
}

} // namespace
