#pragma once
// Collections after the class library's TCollection: an ordered list of items of one item
// class, owned by the collection, each item knowing its collection and its index. Published
// collection properties of components (a component's list of command items, for example)
// are collections; persistence reads and writes their items through the property registry.
//
// Change notices: adding, removing (Delete, Clear, freeing an item) and moving an item
// calls the virtual ChangeNotice with nullptr (the whole collection changed); NotifyChange
// lets an item report a change of its own. Between BeginUpdate and EndUpdate notices are
// held back, and EndUpdate sends one for the whole collection. Clear sends one in all.
//
// Error model: Items, Delete and Insert with a bad index raise EListError
// "List index out of bounds (<index>)"; Assign from a collection of another item class, or
// from anything that is no collection, raises EConvertError (TPersistent's rule).
//
// Thread-safety: UI thread only, like the components that own collections.
#include "platform/core/Component.h"
#include <functional>
#include <vector>

class TCollection;

class TCollectionItem : public TPersistent {
    WL_CLASS(TCollectionItem, TPersistent)
public:
    // An item added to the end of collection (none when nullptr).
    explicit TCollectionItem(TCollection* collection);
    // Leaves its collection.
    ~TCollectionItem() override;

    TCollection* Collection() const { return FCollection; }
    // Moves the item to the end of another collection (or out of any, with nullptr).
    void SetCollection(TCollection* collection);
    // The item's position in its collection; -1 without one.
    int Index() const;
    // Moves the item to that position (clamped to the collection's range).
    void SetIndex(int value);
    // The text a designer shows for the item: the class name unless a class says otherwise.
    virtual QString DisplayName() const { return ClassName(); }

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
};

class TCollection : public TPersistent {
    WL_CLASS(TCollection, TPersistent)
public:
    // Makes a new item of the collection's item class inside the collection.
    using TItemFactory = std::function<TCollectionItem*(TCollection* collection)>;

    // A collection of items of the named class, made by factory. owner is the object whose
    // published property the collection is (may be nullptr).
    TCollection(TPersistent* owner, const QString& itemClassName, TItemFactory factory);
    // Frees every item.
    ~TCollection() override;
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;

    TPersistent* Owner() const { return FOwner; }
    const QString& ItemClassName() const { return FItemClassName; }
    int Count() const { return int(FItems.size()); }
    TCollectionItem* Items(int index) const;
    // Copies source's state into the item at index (the class library's Items[] setter).
    void SetItems(int index, const TCollectionItem* source);

    // A new item at the end / at index.
    TCollectionItem* Add();
    TCollectionItem* Insert(int index);
    // Frees the item at index.
    void Delete(int index);
    // Frees every item.
    void Clear();

    // From another collection of the same item class: clears this one, then adds one item
    // per source item and assigns the source item to it.
    void Assign(const TPersistent* source) override;

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    // Sends ChangeNotice(item) unless inside BeginUpdate: item for a change of that item
    // alone, nullptr for a change of the whole collection.
    void NotifyChange(TCollectionItem* item = nullptr);

protected:
    // Told of a change (see NotifyChange); nothing by default. Not called while the
    // collection is being destroyed.
    virtual void ChangeNotice(TCollectionItem* item);

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* item, int index);
    void RemoveItem(TCollectionItem* item);
    void CheckIndex(int index) const;

    TPersistent* FOwner;
    QString FItemClassName;
    TItemFactory FFactory;
    std::vector<TCollectionItem*> FItems;
    int FUpdateCount = 0;
};

// Registers TCollectionItem and TCollection in the property registry (idempotent).
void RegisterCollectionClasses();
