#pragma once
// The dock panel: a windowed control aligned to one side of its parent that holds toolbars
// in rows (VodDockRows.h), paints the dock background of its styler, lends that styler to
// its toolbars, hands its persistence settings to them and saves and restores the toolbar
// layout. Toolbars dock into it through their Parent; the panel never creates toolbars.
//
// The background buffer (GetDockImage) is what a docked toolbar copies its rounded-corner
// pixels from, so the corners show the panel's gradient.
//
// Error model: SetParent raises Exception "Invalid Parent" for a dock panel or toolbar
// parent (the parent stays); GetVodToolBars raises "Index out of bounds in list read access";
// a toolbar no row accepts under LockHeight is refused (-1), not an error. The layout save
// from the destructor hands storage errors to the exception guard; explicit
// SaveToolBarsPosition and LoadToolBarsPosition raise them. Thread-safety: UI thread only.
#include "platform/gui/Controls.h"
#include "ui/base/VodDbgList.h"
#include "ui/base/VodStyleIF.h"
#include "ui/toolbar/VodDockRows.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarPersistence.h"
#include "ui/toolbar/VodToolBarStyler.h"

#include <memory>
#include <vector>

class TBitmap;

class TVodDockPanel : public TCustomControl, public IVodToolBarStylerClient, public IVodDockRowHost, public IVodTones {
    Q_OBJECT
    WL_UNIT_CLASS(VodToolBar, TVodDockPanel, TCustomControl)
public:
    explicit TVodDockPanel(TComponent* AOwner);
    // Saves the layout first when Persistence is enabled (errors go to the exception guard).
    ~TVodDockPanel() override;

    void Loaded() override;

    // ---- Properties ----------------------------------------------------------------------
    // The docking side; also the control's Align. Every docked toolbar takes it as its
    // orientation.
    TDockAlign Align() const { return FDockAlign; }
    void SetAlign(TDockAlign Value);
    // Smallest height (width when vertical); values <= 0 are ignored.
    int MinimumSize() const { return FMinimumSize; }
    void SetMinimumSize(int Value);
    // At run time, docking toolbars must fit into the existing rows; emptied rows stay.
    bool LockHeight() const { return FLockHeight; }
    void SetLockHeight(bool Value) { FLockHeight = Value; }
    bool UseRunTimeHeight() const { return FUseRunTimeHeight; }
    void SetUseRunTimeHeight(bool Value);
    TPersistence* Persistence() const { return FPersistence.get(); }
    void SetPersistence(const TPersistence* Value);
    // The control's popup menu; a TVodPopupMenu gets the current styler's menu styler.
    void SetPopupMenu(TComponent* Value);
    // "6.7.1.4"; writing is ignored.
    QString Version() const;
    void SetVersion(const QString&) { }
    static int GetVersionNr();
    // The stored style-element set (no class-library styles exist, so it changes nothing).
    unsigned StyleElements() const { return FStyleElements; }
    void SetStyleElements(unsigned Value) { FStyleElements = Value; }

    // ---- Styler --------------------------------------------------------------------------
    TCustomVodToolBarStyler* ToolBarStyler() const override { return FToolBarStyler; }
    void SetToolBarStyler(TCustomVodToolBarStyler* Value) override;
    // The assigned styler, else the internal one; never nullptr.
    TCustomVodToolBarStyler* CurrentToolBarStyler() const { return FCurrentToolBarStyler; }
    TCustomVodToolBarStyler* InternalToolBarStyler() const { return FInternalToolBarStyler; }
    TToolBarStylerClientKind StylerClientKind() const override { return TToolBarStylerClientKind::DockPanel; }
    void StylerChanged(int code) override;
    // IVodTones: only repaints.
    void SetColorTones(const TColorTones& ATones) override;

    // ---- Rows and toolbars ---------------------------------------------------------------
    TRowCollection* Rows() const { return FRows.get(); }
    int RowCount() const;
    int VodToolBarCount() const { return FToolBars.Count(); }
    TVodCustomToolBar* GetVodToolBars(int Index) const;
    int HiddenToolBarCount() const { return FHiddenToolBars.Count(); }
    TVodCustomToolBar* HiddenToolBars(int Index) const;
    bool IsDocked(const TVodCustomToolBar* AToolBar) const;
    // Packs every row from its start.
    void ArrangeToolBars();
    // Called when a toolbar's parent becomes this panel: -1 when refused (LockHeight at run
    // time and no row with room), else the row list index (0 while loading).
    int DockToolBar(TVodCustomToolBar* AToolBar);
    // Whether DockToolBar would take the toolbar now.
    bool AcceptsToolBar(const TVodCustomToolBar* AToolBar) const;
    void UndockToolBar(TVodCustomToolBar* AToolBar);
    // The toolbar's SetBounds asks here first: the row rules correct the request.
    void AdjustToolBarBounds(TVodCustomToolBar* AToolBar, int& ALeft, int& ATop, int& AWidth, int& AHeight);
    void ToolBarVisibilityChanged(TVodCustomToolBar* AToolBar);
    void PutToolBarInNewRow(TVodCustomToolBar* AToolBar);
    void ArrangeRowsIfNeeded();
    // The row that admits AToolBar first (from the last row for daTop/daLeft, the first for
    // daRight/daBottom), -1 when none.
    int FindRowForToolBar(const TVodCustomToolBar* AToolBar) const;
    // The panel's background as last painted.
    TBitmap* GetDockImage() const { return FMyImage.get(); }
    bool PropertiesLoaded() const { return FPropertiesLoaded; }

    // ---- Persistence ---------------------------------------------------------------------
    void SaveToolBarsPosition();
    void LoadToolBarsPosition();
    // The save the destructor makes, run once: by the destructor, or earlier, when the
    // panel's form goes, at the first removal it announces (or when the first docked
    // toolbar is freed), so the layout is saved whole. Storage errors go to the exception
    // guard.
    void SaveLayoutBeforeDestruction();

    // ---- IVodDockRowHost -----------------------------------------------------------------
    TDockAlign RowsAlign() const override { return FDockAlign; }
    TRect RowsPanelBounds() const override;
    void SetRowsPanelBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    int RowsOffsetX() const override { return FOffSetX; }
    int RowsOffsetY() const override { return FOffSetY; }
    int RowsMinimumSize() const override { return FMinimumSize; }
    bool RowsLockHeight() const override { return FLockHeight; }
    bool RowsUseRunTimeHeight() const override { return FUseRunTimeHeight; }
    bool RowsDesigning() const override { return IsDesigning(); }
    bool RowsPropertiesLoaded() const override { return FPropertiesLoaded; }

    // ---- Overrides -----------------------------------------------------------------------
    void SetParent(TWinControl* AParent) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void Paint() override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Arranges the rows for the new size.
    void WMSize(TMessage& Message) override;
    // The first show arranges the rows too, as the window's first size does.
    bool TranslateEvent(QEvent* event) override;

private:
    void PersistenceChanged();
    // The toolbars of the rows, row by row in row order.
    std::vector<TVodCustomToolBar*> ToolBarsInRows() const;
    // ArrangeRows, not re-entered from the resize it makes.
    void ArrangeRowsOnce();
    // LockHeight in force: at run time, after loading.
    bool RowsLocked() const;
    // Re-applies PopupMenu: a TVodPopupMenu gets the current styler's menu styler.
    void ApplyPopupMenuStyler();
    // Copies Enabled, Key and Location into a toolbar's Persistence.
    void HandPersistenceTo(TVodCustomToolBar* AToolBar) const;

    TCustomVodToolBarStyler* FInternalToolBarStyler = nullptr;
    TCustomVodToolBarStyler* FToolBarStyler = nullptr;
    TCustomVodToolBarStyler* FCurrentToolBarStyler = nullptr;
    TDockAlign FDockAlign = daTop;
    std::unique_ptr<TRowCollection> FRows;
    int FOffSetX = 1;
    int FOffSetY = 0;
    TDbgList FToolBars;
    TDbgList FHiddenToolBars;
    std::unique_ptr<TBitmap> FMyImage;
    std::unique_ptr<TPersistence> FPersistence;
    int FMinimumSize = 3;
    bool FLockHeight = false;
    bool FPropertiesLoaded = false;
    bool FUseRunTimeHeight = false;
    bool FLayoutSaved = false;
    bool FArranging = false;
    bool FShown = false;
    unsigned FStyleElements = 7;
};

// Registers the published properties of TVodDockPanel.
void RegisterVodDockPanelClasses();
