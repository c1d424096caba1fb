#pragma once
// The docking side of a dock panel and a toolbar's orientation, and what a dock row uses of
// a toolbar (the toolbar implements it; row tests use fakes).
#include <QtGlobal>

enum TDockAlign : quint8 { daLeft, daTop, daRight, daBottom };

// What a dock row uses of a toolbar. Lengths run along the toolbar's own orientation
// (RowPosition): Width and MinWidth/MaxWidth for daTop/daBottom, Height and
// MinHeight/MaxHeight for daLeft/daRight.
class IVodDockRowToolBar {
public:
    virtual ~IVodDockRowToolBar() = default;
    virtual int RowLeft() const = 0;
    virtual int RowTop() const = 0;
    virtual int RowWidth() const = 0;
    virtual int RowHeight() const = 0;
    // Applies the bounds with bound changes allowed (restored afterwards).
    virtual void SetRowBounds(int ALeft, int ATop, int AWidth, int AHeight) = 0;
    virtual bool RowVisible() const = 0;
    // The length constraints (0 = no limit for the maximum).
    virtual int RowMinLength() const = 0;
    virtual int RowMaxLength() const = 0;
    // Sets MinWidth and MaxWidth (MinHeight and MaxHeight when vertical).
    virtual void SetRowLengthLimits(int AMin, int AMax) = 0;
    virtual bool RowFullSize() const = 0;
    // The index of its row in the panel (FRow), -1 without one.
    virtual int RowIndex() const = 0;
    virtual void SetRowIndex(int Value) = 0;
    virtual TDockAlign RowPosition() const = 0;
    virtual bool RowLoading() const = 0;
    virtual bool RowDesigning() const = 0;
    // Least-used item hiding (run when a full-size toolbar joins a row).
    virtual void RowHideLeastUsed() = 0;
};
