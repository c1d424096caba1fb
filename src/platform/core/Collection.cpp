/*
 * Keeps each item's back pointer and its collection's list in step. Membership changes go through
 * SetCollection, which calls RemoveItem on the old collection and then InsertItem on the new one.
 * The item's constructor and destructor take the same path, so creating or deleting an item is
 * enough to add or remove it. These changes and moves end in NotifyChange, which stays silent
 * while FUpdateCount is above zero.
 */
#include "platform/core/Collection.h"

#include "platform/core/Properties.h"

#include <algorithm>

TCollectionItem::TCollectionItem(TCollection* collection)
{
    SetCollection(collection);
}

TCollectionItem::~TCollectionItem()
{
    SetCollection(nullptr);
}

void TCollectionItem::SetCollection(TCollection* collection)
{
    if (collection == FCollection)
        return;
    if (FCollection)
        FCollection->RemoveItem(this);
    if (collection)
        collection->InsertItem(this, collection->Count());
}

int TCollectionItem::Index() const
{
    if (!FCollection)
        return -1;
    const auto& items = FCollection->FItems;
    return int(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(int value)
{
    if (!FCollection)
        return;
    auto& items = FCollection->FItems;
    const int current = Index();
    // The value is the position after the move: in A B C D, moving B to 3 gives A C D B. With four
    // items, 9 becomes 3 and -2 becomes 0.
    value = std::clamp(value, 0, int(items.size()) - 1);
    if (value == current)
        return;
    items.erase(items.begin() + current);
    items.insert(items.begin() + value, this);
    FCollection->NotifyChange();
}

TCollection::TCollection(TPersistent* owner, const QString& itemClassName, TItemFactory factory)
    : FOwner(owner), FItemClassName(itemClassName), FFactory(std::move(factory))
{
}

TCollection::~TCollection()
{
    // Destroying: no more notices (ChangeNotice of a derived class is gone already).
    FUpdateCount = 1;
    // Clear raises the count to 2 and brings it back to 1, so its EndUpdate sends nothing.
    Clear();
}

void TCollection::EndUpdate()
{
    // An EndUpdate without a BeginUpdate does nothing, and nested pairs send their notice only
    // when the outermost one ends.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        NotifyChange();
}

void TCollection::NotifyChange(TCollectionItem* item)
{
    if (FUpdateCount == 0)
        ChangeNotice(item);
}

void TCollection::ChangeNotice(TCollectionItem*) {}

void TCollection::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

TCollectionItem* TCollection::Items(int index) const
{
    CheckIndex(index);
    return FItems[size_t(index)];
}

void TCollection::SetItems(int index, const TCollectionItem* source)
{
    Items(index)->Assign(source);
}

TCollectionItem* TCollection::Add()
{
    return FFactory(this);
}

TCollectionItem* TCollection::Insert(int index)
{
    if (index < 0 || index > Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    TCollectionItem* item = Add();
    // The item joins at the end and is then moved, so a position before the end gives two notices.
    item->SetIndex(index);
    return item;
}

void TCollection::Delete(int index)
{
    delete Items(index);
}

void TCollection::Clear()
{
    if (FItems.empty())
        return;
    BeginUpdate();
    // The item's destructor erases it from FItems, which is what ends this loop. Deleting from the
    // back leaves no later items to shift.
    while (!FItems.empty())
        delete FItems.back();
    EndUpdate();
}

void TCollection::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TCollection*>(source);
    if (!other || other->FItemClassName.compare(FItemClassName, Qt::CaseInsensitive) != 0) {
        TPersistent::Assign(source);
        return;
    }
    if (other == this)
        return;
    Clear();
    for (const TCollectionItem* item : other->FItems)
        Add()->Assign(item);
}

void TCollection::InsertItem(TCollectionItem* item, int index)
{
    FItems.insert(FItems.begin() + index, item);
    item->FCollection = this;
    NotifyChange();
}

void TCollection::RemoveItem(TCollectionItem* item)
{
    FItems.erase(std::remove(FItems.begin(), FItems.end(), item), FItems.end());
    item->FCollection = nullptr;
    NotifyChange();
}

void RegisterCollectionClasses()
{
    RegisterClass<TCollectionItem, TPersistent>();
    RegisterClass<TCollection, TPersistent>().Container(TContainerShape::Collection);
}
