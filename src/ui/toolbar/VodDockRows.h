#pragma once
// The rows of a dock panel: which row takes a toolbar, how the toolbars of a row share it
// (free space, overlaps, shrinking to a minimum and giving width back), what a bounds change
// of a docked toolbar does along its row and across rows, how the row rectangles stack and
// how big the panel becomes.
//
// Every rule is told for a horizontal panel (daTop, daBottom: rows stacked top to bottom,
// a row running left to right); a vertical panel (daLeft, daRight) applies it with the axes
// exchanged (Left/Top, Width/Height, MinWidth/MinHeight), except where the routines below
// say otherwise.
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
    // Appends; the list index, -1 when already listed or not allowed. A full-size toolbar
    // takes the whole row (its length limits become the row length - 4) and hides its
    // least-used items; any other goes 2 after the previous toolbar (the first of a
    // vertical row 2 before the row's end). Then the rows are arranged.
    int AddToolBar(IVodDockRowToolBar* aVodToolBar);
    // Inserts by Left (Top on a vertical panel); True when it went before another toolbar.
    bool InsertToolBar(IVodDockRowToolBar* aVodToolBar);
    // Leaves the toolbar's row index as it was (a hidden toolbar comes back to it).
    void RemoveToolBar(IVodDockRowToolBar* aVodToolBar, bool DeleteIfEmpty);
    // Spreads the toolbars along the row: free space goes to toolbars with room to grow,
    // overlaps are taken back from free space before, then by shrinking to the minimum
    // lengths; afterwards the first starts 2 inside, neighbours are 2 apart and the last
    // ends 2 before the row's end whenever the minimum lengths fit.
    void ArrangeToolBars();
    // True when an overlap, a misplaced full-size toolbar or free space that a toolbar
    // could take asks for ArrangeToolBars.
    bool NeedsArrangement() const;
    // Free space between A and B (either may be nullptr for the row's ends).
    int GetFreeSpace(const IVodDockRowToolBar* A, const IVodDockRowToolBar* B) const;
    // The along-the-row rules (horizontal / vertical panels; each does nothing in the other
    // orientation). ALeft/AWidth (ATop/AHeight) come back as what the row allows: a move
    // pushes neighbours into free space, then shrinks those before it for those after it;
    // dragged within 5 of its left neighbour's Left the toolbar changes places with it.
    void SetToolBarLeftAndWidth(IVodDockRowToolBar* aVodToolBar, int& ALeft, int& AWidth);
    void SetToolBarTopAndHeight(IVodDockRowToolBar* aVodToolBar, int& ATop, int& AHeight);

    // Test and persistence access: appends without arranging.
    void AppendToolBarUnarranged(IVodDockRowToolBar* aVodToolBar);

private:
    // The along-the-row rule over the row's own axis.
    void MoveAlongRow(IVodDockRowToolBar* aVodToolBar, int& APos, int& ALength);

    std::vector<IVodDockRowToolBar*> FToolBarList;
    TRect FRowRect {};
};

using TOnDeleteItemEvent = std::function<void(TObject* Sender, int Index)>;

class TRowCollection : public TCollection {
    WL_CLASS(TRowCollection, TCollection)
public:
    explicit TRowCollection(IVodDockRowHost* AOwner);
    // Frees the rows while the collection is whole, so their OnDeleteItem still fires.
    ~TRowCollection() override;

    IVodDockRowHost* GetOwner() const { return FOwner; }
    int OffSetX() const { return FOffSetX; }
    int OffSetY() const { return FOffSetY; }
    TRowCollectionItem* GetItem(int Index) const;
    TRowCollectionItem* Add();
    TRowCollectionItem* Insert(int Index);

    // The first row whose list holds the toolbar, else -1.
    int IsToolBarAlreadyAdded(const IVodDockRowToolBar* aVodToolBar) const;
    // Moves the toolbar from the row that holds it into the target row (when that row
    // admits it), deleting the emptied row as DeleteRowIfEmpty does.
    void MoveToolBarToRow(IVodDockRowToolBar* aVodToolBar, int ARowIndex);
    // The across-rows rules (horizontal / vertical panels; each does nothing in the other
    // orientation). A requested Top 3 to 5 above (below) the row's Top opens a new row
    // above (below) for a toolbar sharing its row; 7 or more above, or 6 or more below,
    // moves it into the row holding the requested Top. ATop (ALeft) comes back as the
    // toolbar's Top in its row; a changed AHeight (AWidth) is applied and the rows arranged.
    void SetToolBarTopAndHeight(IVodDockRowToolBar* aVodToolBar, int& ATop, int& AHeight);
    void SetToolBarLeftAndWidth(IVodDockRowToolBar* aVodToolBar, int& ALeft, int& AWidth);
    // Corrects an ordinary (not bound-change permitted) bounds request of a docked toolbar:
    // unless the toolbar is loading, hidden or in no row, the across-rows rule and then its
    // row's along-the-row rule. The caller applies the result.
    void AdjustToolBarBounds(IVodDockRowToolBar* aVodToolBar, int& ALeft, int& ATop, int& AWidth, int& AHeight);
    // Stacks the row rectangles, arranges each row and fits the panel's size.
    void ArrangeRows();
    // The panel's thickness from the last row (MinimumSize without rows); a daBottom panel
    // grows upwards, a daRight panel leftwards. Nothing while the height is locked at run
    // time after loading.
    void UpdateDockPanelSize();
    // Arranges each row, then packs its visible toolbars from the row's start.
    void ArrangeAllToolBars();
    // The toolbar leaves its row for a new row at the same index.
    void PutToolBarInNewRow(IVodDockRowToolBar* aVodToolBar);
    // A hidden toolbar leaves its row; a shown one goes back into the row it had when that
    // row admits it, else (height locked) into the last row that admits it, else into a new
    // row at the end, so a visible toolbar always ends in a row.
    void ToolBarVisibilityChanged(IVodDockRowToolBar* aVodToolBar);
    // Deletes an empty row and arranges the rows when the height may change.
    void DeleteRowIfEmpty(TRowCollectionItem* Row);
    // Whether rows may be added and deleted: the panel's LockHeight is off, or it is being
    // designed, or it has not finished loading.
    bool HeightMayChange() const;
    bool IsHorizontal() const;

    TNotifyEvent OnChange;
    TOnDeleteItemEvent OnDeleteItem;

private:
    // The across-rows rule over the panel's axis (ACross is Top on a horizontal panel).
    void MoveAcrossRows(IVodDockRowToolBar* aVodToolBar, int& ACross, int& AThickness);
    // The toolbar leaves its row (deleting it when emptied) and goes alone into a new row
    // before or after Anchor (at the end without Anchor).
    void PutAloneInNewRow(IVodDockRowToolBar* aVodToolBar, TRowCollectionItem* Anchor, bool After);

    IVodDockRowHost* FOwner;
    int FOffSetX = 2;
    int FOffSetY = 1;
};
