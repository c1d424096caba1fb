// The list view over a QTreeWidget: columns, rows with sub-items, and the selection.
#include "platform/gui/ComCtrls.h"

#include "platform/core/Application.h"
#include "platform/core/Properties.h"
#include "platform/gdi/Gdi.h"
#include "platform/gui/StdCtrlsQt.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPalette>
#include <QTreeWidget>
#include <algorithm>

namespace {

// Called before an index reaches a container, because size_t(index) would turn a negative value
// into a huge offset. It does not return, so callers go straight on to the access.
[[noreturn]] void IndexError(int index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Columns
// ---------------------------------------------------------------------------------------

void TListColumn::SetCaption(const QString& value)
{
    FCaption = value;
    // Leads through TListColumns::Changed to TListView::UpdateColumns, which reads the stored
    // fields again; the new value must therefore be stored before this call.
    FOwner->Changed();
}

void TListColumn::SetWidth(int value)
{
    FWidth = value;
    FOwner->Changed();
}

void TListColumn::SetAlignment(TAlignment value)
{
    FAlignment = value;
    FOwner->Changed();
}

// Searches the owner for this pointer, so the result follows the deletion of earlier columns. -1
// means the owner does not hold the column.
int TListColumn::Index() const
{
    for (int index = 0; index < FOwner->Count(); ++index)
        if (FOwner->Items(index) == this)
            return index;
    return -1;
}

TListColumns::~TListColumns() = default;

// The collection owns the column. The returned pointer survives growth of the vector, which moves
// only the unique_ptrs, and is dead after Delete or Clear removes the column.
TListColumn* TListColumns::Add()
{
    FColumns.push_back(std::make_unique<TListColumn>(this));
    Changed();
    return FColumns.back().get();
}

TListColumn* TListColumns::Items(int index) const
{
    if (index < 0 || index >= Count())
        IndexError(index);
    return FColumns[size_t(index)].get();
}

void TListColumns::Delete(int index)
{
    if (index < 0 || index >= Count())
        IndexError(index);
    FColumns.erase(FColumns.begin() + index);
    Changed();
}

void TListColumns::Clear()
{
    FColumns.clear();
    Changed();
}

void TListColumns::Changed()
{
    FOwner->UpdateColumns();
}

// ---------------------------------------------------------------------------------------
// Items
// ---------------------------------------------------------------------------------------

TListItem::TListItem(TListItems* owner) : FOwner(owner), FSubItems(std::make_unique<TStringList>())
{
    // Sub-items are edited directly in the string list, so this notice is what carries an edit to
    // the row. The lambda keeps this, so the item must stay at one address; TListItems holds its
    // items by unique_ptr for as long as they live.
    FSubItems->OnChange = [this](TStrings*) { UpdateRow(); };
}

TListItem::~TListItem()
{
    // From here on no notice from the string list can call UpdateRow on an item that is being
    // destroyed.
    FSubItems->OnChange = nullptr;
}

void TListItem::SetCaption(const QString& value)
{
    FCaption = value;
    UpdateRow();
}

int TListItem::Index() const
{
    return FOwner->IndexOf(this);
}

bool TListItem::Selected() const
{
    return FRow && FRow->isSelected();
}

void TListItem::SetSelected(bool value)
{
    if (!FRow)
        return;
    // Selecting goes through the view, which also makes the row the tree's current one.
    // Deselecting touches this row alone.
    if (value)
        FOwner->Owner()->SetSelected(this);
    else
        FRow->setSelected(false);
}

void TListItem::Delete()
{
    // Destroys this object before it returns, so nothing may use the item after this call.
    FOwner->Delete(Index());
}

void TListItem::UpdateRow()
{
    if (!FRow)
        return;
    FRow->setText(0, FCaption);
    const int count = FSubItems->Count();
    // The loop also covers cells the row had before, to blank those whose sub-item is gone. With
    // sub-items cut from three to one, columnCount() is still 4, so column 1 gets its text and
    // columns 2 and 3 become empty.
    for (int column = 1; column <= std::max(count, FRow->columnCount() - 1); ++column)
        FRow->setText(column, column <= count ? FSubItems->Strings(column - 1) : QString());
}

TListItems::~TListItems()
{
    // The rows belong to the tree widget, which may already be gone.
    for (auto& item : FItems)
        item->FRow = nullptr;
}

TListItem* TListItems::Add()
{
    return Insert(Count());
}

// Keeps FItems and the tree's top-level rows in the same order, so item i belongs to row i. An
// index equal to Count() appends: with three items, 3 is accepted and 4 raises the list error. The
// row starts blank and is filled by later caption and sub-item changes.
TListItem* TListItems::Insert(int index)
{
    if (index < 0 || index > Count())
        IndexError(index);
    auto item = std::make_unique<TListItem>(this);
    item->FRow = new QTreeWidgetItem();
    FOwner->FTree->insertTopLevelItem(index, item->FRow);
    FItems.insert(FItems.begin() + index, std::move(item));
    return FItems[size_t(index)].get();
}

TListItem* TListItems::Item(int index) const
{
    if (index < 0 || index >= Count())
        IndexError(index);
    return FItems[size_t(index)].get();
}

int TListItems::IndexOf(const TListItem* item) const
{
    for (int index = 0; index < Count(); ++index)
        if (FItems[size_t(index)].get() == item)
            return index;
    return -1;
}

void TListItems::Delete(int index)
{
    if (index < 0 || index >= Count())
        IndexError(index);
    // The local keeps the item alive until the method returns, so OnSelectItem can still receive
    // it below. It has left FItems by then, and its Index() gives -1.
    std::unique_ptr<TListItem> item = std::move(FItems[size_t(index)]);
    FItems.erase(FItems.begin() + index);
    QTreeWidget* tree = FOwner->FTree;
    // A deleted selected row leaves no selection (the tree would select a neighbour).
    const bool wasSelected = item->FRow->isSelected();
    // The tree's signals are still on here, so this runs SelectionChanged, which reports the
    // deselection.
    if (wasSelected)
        tree->clearSelection();
    // SelectionChanged passes FLastSelected to OnSelectItem, so it must not keep a pointer to an
    // item about to be destroyed.
    if (FOwner->FLastSelected == item.get())
        FOwner->FLastSelected = nullptr;
    // Blocked only from here: a neighbour the tree picks while the row goes away must not be
    // reported as a selection.
    const QSignalBlocker blocker(tree);
    delete item->FRow;
    item->FRow = nullptr;
    if (wasSelected) {
        tree->clearSelection();
        tree->setCurrentItem(nullptr);
    }
}

void TListItems::Clear()
{
    // Removing the rows can change the tree's selection while items and rows no longer match, so
    // SelectionChanged is switched off by FClearing. Clearing the list therefore does not call
    // OnSelectItem.
    FOwner->FClearing = true;
    FOwner->FLastSelected = nullptr;
    // Deletes the row objects, which leaves each FRow dangling until the loop below resets it.
    FOwner->FTree->clear();
    for (auto& item : FItems)
        item->FRow = nullptr;
    FItems.clear();
    FOwner->FClearing = false;
}

// Stops painting only; rows and selection still change at once. The switch is a flag and not a
// counter, so with nested pairs the first EndUpdate turns painting on again.
void TListItems::BeginUpdate()
{
    FOwner->FTree->setUpdatesEnabled(false);
}

void TListItems::EndUpdate()
{
    FOwner->FTree->setUpdatesEnabled(true);
}

// ---------------------------------------------------------------------------------------
// TListView
// ---------------------------------------------------------------------------------------

TListView::TListView(TComponent* owner)
    : TWinControl(owner), FColumns(std::make_unique<TListColumns>(this)), FItems(std::make_unique<TListItems>(this))
{
    // The tree comes first because SetRowSelect, UpdateColumns, resizeEvent and the font and
    // colour handlers use FTree without a null check. It is a child widget, so Qt deletes it with
    // this control.
    FTree = new QTreeWidget(this);
    FTree->setRootIsDecorated(false);
    FTree->setItemsExpandable(false);
    FTree->setUniformRowHeights(true);
    FTree->setSelectionMode(QAbstractItemView::SingleSelection);
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTree->setHeaderHidden(true);
    FTree->header()->setStretchLastSection(false);
    FTree->setColumnCount(1);
    setFocusProxy(FTree);
    setFocusPolicy(Qt::StrongFocus);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
    QObject::connect(FTree, &QTreeWidget::itemSelectionChanged, this,
                     [this] { Application->GuardedCall([this] { SelectionChanged(); }); });
    QObject::connect(FTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem*, int) {
        Application->GuardedCall([this] {
            if (OnClick)
                OnClick(this);
        });
    });
    // Mouse events arrive at the viewport and key events at the tree itself, so eventFilter has to
    // watch both.
    FTree->viewport()->installEventFilter(this);
    FTree->installEventFilter(this);
    FTree->setFont(QtFontOf(Font()));
    SetBounds(Left(), Top(), 250, 150);
    SetRowSelect(false);
    UpdateColumns();
}

TListView::~TListView()
{
    // Disconnected first, so that emptying the list cannot call back into a control being
    // destroyed. The items are cleared while the tree still exists, as Clear() uses it.
    FTree->disconnect(this);
    FItems->Clear();
}

void TListView::SetViewStyle(TViewStyle value)
{
    FViewStyle = value;
    UpdateColumns();
}

void TListView::SetRowSelect(bool value)
{
    FRowSelect = value;
    FTree->setSelectionBehavior(value ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    FTree->setAllColumnsShowFocus(value);
}

TListItem* TListView::ItemOfRow(const QTreeWidgetItem* row) const
{
    if (!row)
        return nullptr;
    // A linear search by pointer; a row without an item gives null, which SetSelected takes as no
    // selection.
    for (const auto& item : FItems->FItems)
        if (item->FRow == row)
            return item.get();
    return nullptr;
}

TListItem* TListView::Selected() const
{
    const QList<QTreeWidgetItem*> rows = FTree->selectedItems();
    return rows.isEmpty() ? nullptr : ItemOfRow(rows.front());
}

void TListView::SetSelected(TListItem* item)
{
    // Null, or an item that has lost its row, clears the selection.
    if (!item || !item->FRow) {
        FTree->clearSelection();
        return;
    }
    FTree->setCurrentItem(item->FRow);
    item->FRow->setSelected(true);
}

int TListView::ItemIndex() const
{
    const TListItem* item = Selected();
    return item ? item->Index() : -1;
}

void TListView::SetItemIndex(int value)
{
    // An index out of range clears the selection instead of raising an error: with three items,
    // both -1 and 3 do so.
    SetSelected(value >= 0 && value < FItems->Count() ? FItems->Item(value) : nullptr);
}

void TListView::SelectionChanged()
{
    if (FClearing)
        return;
    TListItem* now = Selected();
    // The tree also signals when another cell of the same row is selected; comparing items keeps
    // that from being reported again.
    if (now == FLastSelected)
        return;
    TListItem* before = FLastSelected;
    // Stored before the handlers run, so a selection change made inside a handler is compared with
    // the new state. Going from item A to item B reports A with false, then B with true.
    FLastSelected = now;
    if (!OnSelectItem)
        return;
    if (before)
        OnSelectItem(this, before, false);
    if (now)
        OnSelectItem(this, now, true);
}

void TListView::UpdateColumns()
{
    const bool report = FViewStyle == vsReport;
    // The tree keeps at least one column, as captions live in column 0. In the other view styles
    // only that column exists, and sub-item texts stay in the rows without being shown.
    const int count = report ? std::max(1, FColumns->Count()) : 1;
    FTree->setColumnCount(count);
    FTree->setHeaderHidden(!report);
    QTreeWidgetItem* header = FTree->headerItem();
    for (int column = 0; column < count; ++column) {
        if (report && column < FColumns->Count()) {
            const TListColumn* listColumn = FColumns->Items(column);
            header->setText(column, listColumn->Caption());
            header->setTextAlignment(column, QtAlignmentOf(listColumn->Alignment()));
            FTree->setColumnWidth(column, std::max(0, listColumn->Width()));
        } else {
            header->setText(column, QString());
        }
    }
    // The single column follows the control's width less 4 pixels: 246 for a width of 250, and
    // never below 0.
    if (!report)
        FTree->setColumnWidth(0, std::max(0, width() - 4));
    for (const auto& item : FItems->FItems)
        item->UpdateRow();
}

bool TListView::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on empty space leaves the selection alone but still calls DblClick. The event
    // is not marked as handled here, so it goes on to the base class filter.
    if (watched == FTree->viewport() && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The row under the mouse is the selected one when OnDblClick runs.
        Application->GuardedCall([&] {
            const QPoint position = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (QTreeWidgetItem* row = FTree->itemAt(position))
                SetSelected(ItemOfRow(row));
            DblClick();
        });
    }
    bool handled = false;
    if (watched == FTree)
        Application->GuardedCall([&] { handled = TranslateInnerWidgetEvent(this, event); });
    return handled || TWinControl::eventFilter(watched, event);
}

void TListView::CMFontChanged(TMessage& message)
{
    TWinControl::CMFontChanged(message);
    FTree->setFont(QtFontOf(Font()));
}

void TListView::CMColorChanged(TMessage& message)
{
    // The base class handles the message first; then the resulting colour is put on the tree's
    // background.
    TWinControl::CMColorChanged(message);
    QPalette palette = FTree->palette();
    palette.setColor(QPalette::Base, QtColorOf(Color()));
    FTree->setPalette(palette);
}

void TListView::resizeEvent(QResizeEvent* event)
{
    TWinControl::resizeEvent(event);
    FTree->setGeometry(0, 0, width(), height());
    // Report columns keep the widths set in TListColumn; the single column of the other styles is
    // fitted again.
    if (FViewStyle != vsReport)
        FTree->setColumnWidth(0, std::max(0, width() - 4));
}

void RegisterListViewClasses()
{
    // The RowSelect default agrees with the SetRowSelect(false) call in the constructor; change
    // the two together.
    RegisterClass<TListView, TWinControl>()
        .Component()
        .Property("ReadOnly", &TListView::ReadOnly, &TListView::SetReadOnly)
        .Default(false)
        .Property("RowSelect", &TListView::RowSelect, &TListView::SetRowSelect)
        .Default(false)
        .Enum("ViewStyle", "TViewStyle", {"vsIcon", "vsSmallIcon", "vsList", "vsReport"}, &TListView::ViewStyle,
              &TListView::SetViewStyle)
        .Event("OnSelectItem", "TLVSelectItemEvent", &TListView::OnSelectItem);
}
