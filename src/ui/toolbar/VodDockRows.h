#pragma once
// The rows of a dock panel: which row takes a toolbar, how the toolbars of a row share it
// (free space, overlaps, shrinking to a minimum and giving width back), what a bounds change
// of a docked toolbar does along its row and across rows, how the row rectangles stack and
// how big the panel becomes.
//
// Every rule is told for a horizontal panel (daTop, daBottom: rows stacked top to bottom,
// a row running left to right); a vertical panel (daLeft, daRight) applies it with the axes
// exchanged, except where VodDockRows.cpp says otherwise.
//
// The rows only read and write what IVodDockRowToolBar and IVodDockRowHost expose, so the
// arithmetic runs on fake toolbars and panels in tests. Every bounds change the rows make
// goes through IVodDockRowToolBar::SetRowBounds, which applies it with the toolbar's bound
// changes allowed (so it does not come back through the row rules).
//
// Error model: the along-the-row rules raise Exception "Invalid ToolBar Index" for a toolbar
// that is not in the row; MoveToolBarToRow raises Exception "Invalid Row Index" for a target
// out of range; every other refusal is silent (-1, False, no change).
// Thread-safety: UI thread only.
#include "platform/core/Collection.h"
#include "platform/gdiplus/GdiTypes.h"
#include "ui/toolbar/VodDockRowToolBar.h"

#include <functional>
#include <vector>

// What the rows use of their dock panel.
class IVodDockRowHost {
public:
    virtual ~IVodDockRowHost() = default;
    virtual TDockAlign RowsAlign() const = 0;
    // The panel's bounds in its parent.
    virtual TRect RowsPanelBounds() const = 0;
    virtual void SetRowsPanelBounds(int ALeft, int ATop, int AWidth, int AHeight) = 0;
    // The panel's own offsets (1 and 0).
    virtual int RowsOffsetX() const = 0;
    virtual int RowsOffsetY() const = 0;
    virtual int RowsMinimumSize() const = 0;
    virtual bool RowsLockHeight() const = 0;
    virtual bool RowsUseRunTimeHeight() const = 0;
    virtual bool RowsDesigning() const = 0;
    virtual bool RowsPropertiesLoaded() const = 0;
};

class TRowCollection;

class TRowCollectionItem : public TCollectionItem {
    WL_CLASS(TRowCollectionItem, TCollectionItem)
public:
    explicit TRowCollectionItem(TCollection* Collection);
    // Fires the collection's OnDeleteItem (collection, this row's index) first.
    ~TRowCollectionItem() override;

    TRowCollection* Rows() const;
    // The row's toolbars in their order along the row (first = leftmost).
    const std::vector<IVodDockRowToolBar*>& ToolBars() const { return FToolBarList; }
    int ToolBarCount() const { return int(FToolBarList.size()); }
    int IndexOfToolBar(const IVodDockRowToolBar* aVodToolBar) const;

    TRect RowRect() const { return FRowRect; }
    void SetRowRect(const TRect& Value) { FRowRect = Value; }
    // The row's thickness: the largest Height of its toolbars (Width on a vertical panel),
    // never less than 26.
    int Height() const;

    // A row whose first toolbar is full-size admits nothing; a full-size toolbar only an
    // empty row.
    bool IsAllowed(const IVodDockRowToolBar* aVodToolBar) const;
    // Appends; the list index, -1 when already listed or not allowed.
    int AddToolBar(IVodDockRowToolBar* aVodToolBar);
    // Inserts by Left (Top on a vertical panel); True when it went before another toolbar.
    bool InsertToolBar(IVodDockRowToolBar* aVodToolBar);
    void RemoveToolBar(IVodDockRowToolBar* aVodToolBar, bool DeleteIfEmpty);
    void ArrangeToolBars();
    bool NeedsArrangement() const;
    // Free space between A and B (either may be nullptr for the row's ends).
    int GetFreeSpace(const IVodDockRowToolBar* A, const IVodDockRowToolBar* B) const;
    // The along-the-row rules (horizontal / vertical panels; each does nothing in the other
    // orientation). ALeft/AWidth (ATop/AHeight) come back as what the row allows.
    void SetToolBarLeftAndWidth(IVodDockRowToolBar* aVodToolBar, int& ALeft, int& AWidth);
    void SetToolBarTopAndHeight(IVodDockRowToolBar* aVodToolBar, int& ATop, int& AHeight);

    // Test and persistence access: appends without arranging.
    void AppendToolBarUnarranged(IVodDockRowToolBar* aVodToolBar);

private:
    std::vector<IVodDockRowToolBar*> FToolBarList;
    TRect FRowRect {};
};

using TOnDeleteItemEvent = std::function<void(TObject* Sender, int Index)>;

class TRowCollection : public TCollection {
    WL_CLASS(TRowCollection, TCollection)
public:
    explicit TRowCollection(IVodDockRowHost* AOwner);

    IVodDockRowHost* GetOwner() const { return FOwner; }
    int OffSetX() const { return FOffSetX; }
    int OffSetY() const { return FOffSetY; }
    TRowCollectionItem* GetItem(int Index) const;
    TRowCollectionItem* Add();
    TRowCollectionItem* Insert(int Index);

    // The first row whose list holds the toolbar, else -1.
    int IsToolBarAlreadyAdded(const IVodDockRowToolBar* aVodToolBar) const;
    void MoveToolBarToRow(IVodDockRowToolBar* aVodToolBar, int ARowIndex);
    // The across-rows rules (horizontal / vertical panels).
    void SetToolBarTopAndHeight(IVodDockRowToolBar* aVodToolBar, int& ATop, int& AHeight);
    void SetToolBarLeftAndWidth(IVodDockRowToolBar* aVodToolBar, int& ALeft, int& AWidth);
    void ArrangeRows();
    void UpdateDockPanelSize();
    void ArrangeAllToolBars();
    void PutToolBarInNewRow(IVodDockRowToolBar* aVodToolBar);
    void ToolBarVisibilityChanged(IVodDockRowToolBar* aVodToolBar);
    void DeleteRowIfEmpty(TRowCollectionItem* Row);
    // Whether rows may be added and deleted: the panel's LockHeight is off, or it is being
    // designed, or it has not finished loading.
    bool HeightMayChange() const;
    bool IsHorizontal() const;

    TNotifyEvent OnChange;
    TOnDeleteItemEvent OnDeleteItem;

private:
    IVodDockRowHost* FOwner;
    int FOffSetX = 2;
    int FOffSetY = 1;
};
