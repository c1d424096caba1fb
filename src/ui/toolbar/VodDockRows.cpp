// The rows of a dock panel.
#include "ui/toolbar/VodDockRows.h"

#include <algorithm>

TRowCollectionItem::TRowCollectionItem(TCollection* Collection)
    : TCollectionItem(Collection)
{
}

TRowCollectionItem::~TRowCollectionItem() = default;

TRowCollection* TRowCollectionItem::Rows() const
{
    return static_cast<TRowCollection*>(Collection());
}

int TRowCollectionItem::IndexOfToolBar(const IVodDockRowToolBar* aVodToolBar) const
{
    const auto found = std::find(FToolBarList.begin(), FToolBarList.end(), aVodToolBar);
    return found == FToolBarList.end() ? -1 : int(found - FToolBarList.begin());
}

int TRowCollectionItem::Height() const
{
    return 26;
}

bool TRowCollectionItem::IsAllowed(const IVodDockRowToolBar*) const
{
    return true;
}

int TRowCollectionItem::AddToolBar(IVodDockRowToolBar*)
{
    return -1;
}

bool TRowCollectionItem::InsertToolBar(IVodDockRowToolBar*)
{
    return false;
}

void TRowCollectionItem::RemoveToolBar(IVodDockRowToolBar*, bool) { }

void TRowCollectionItem::ArrangeToolBars() { }

bool TRowCollectionItem::NeedsArrangement() const
{
    return false;
}

int TRowCollectionItem::GetFreeSpace(const IVodDockRowToolBar*, const IVodDockRowToolBar*) const
{
    return 0;
}

void TRowCollectionItem::SetToolBarLeftAndWidth(IVodDockRowToolBar*, int&, int&) { }

void TRowCollectionItem::SetToolBarTopAndHeight(IVodDockRowToolBar*, int&, int&) { }

void TRowCollectionItem::AppendToolBarUnarranged(IVodDockRowToolBar* aVodToolBar)
{
    FToolBarList.push_back(aVodToolBar);
}

TRowCollection::TRowCollection(IVodDockRowHost* AOwner)
    : TCollection(nullptr, TRowCollectionItem::StaticClassName(),
                  [](TCollection* collection) { return new TRowCollectionItem(collection); })
    , FOwner(AOwner)
{
}

TRowCollectionItem* TRowCollection::GetItem(int Index) const
{
    return static_cast<TRowCollectionItem*>(Items(Index));
}

TRowCollectionItem* TRowCollection::Add()
{
    return static_cast<TRowCollectionItem*>(TCollection::Add());
}

TRowCollectionItem* TRowCollection::Insert(int Index)
{
    return static_cast<TRowCollectionItem*>(TCollection::Insert(Index));
}

int TRowCollection::IsToolBarAlreadyAdded(const IVodDockRowToolBar*) const
{
    return -1;
}

void TRowCollection::MoveToolBarToRow(IVodDockRowToolBar*, int) { }

void TRowCollection::SetToolBarTopAndHeight(IVodDockRowToolBar*, int&, int&) { }

void TRowCollection::SetToolBarLeftAndWidth(IVodDockRowToolBar*, int&, int&) { }

void TRowCollection::ArrangeRows() { }

void TRowCollection::UpdateDockPanelSize() { }

void TRowCollection::ArrangeAllToolBars() { }

void TRowCollection::PutToolBarInNewRow(IVodDockRowToolBar*) { }

void TRowCollection::ToolBarVisibilityChanged(IVodDockRowToolBar*) { }

void TRowCollection::DeleteRowIfEmpty(TRowCollectionItem*) { }

bool TRowCollection::HeightMayChange() const
{
    return !FOwner->RowsLockHeight() || FOwner->RowsDesigning() || !FOwner->RowsPropertiesLoaded();
}

bool TRowCollection::IsHorizontal() const
{
    return FOwner->RowsAlign() == daTop || FOwner->RowsAlign() == daBottom;
}
