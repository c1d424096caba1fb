#pragma once
// A ribbon page (TVodPage) and the pager's caption settings (TVodPageCaption).
//
// A page is a windowed control that fills the pager's page area (VodToolBarPager.h) and
// holds the page's ribbon groups: toolbars (VodToolBarControl.h) placed left to right from
// x = 3 with 3-pixel gaps. It also carries its tab's state (caption, image, hint, enabled,
// visible) that the pager lays out and paints, the tab glow animation the pager drives, its
// key tip, the key-tip mode over its toolbars, a horizontal scroll of its toolbars when even
// all-compact groups overflow, and a clone of itself for a minimized ribbon's floating window.
//
// Group collapse: when the groups do not fit, the page shrinks them one reduction step at a
// time (large buttons to labels, labels to glyphs), then collapses whole groups to their
// compact buttons; room that returns undoes the steps. The single steps and the compact
// state are the toolbar's; the page chooses which toolbar takes which step. Every pass is a
// guarded loop: a step that changes no width ends it.
//
// Files: VodPage.cpp (model, toolbar list, placement, parent rules, clone, TVodPageCaption),
// VodPage_Collapse.cpp (the collapse passes and toolbar scrolling), VodPage_Paint.cpp
// (painting, tab glow, key tips), VodPage_Registration.cpp.
//
// Error model: a dock panel or toolbar as parent raises "Invalid Parent"; moving onto a page
// the pager does not list raises "Invalid Parent <cur>:<new>". Everything else refuses
// silently (-1, nullptr, no change). Thread-safety: UI thread only.
#include "platform/gui/Controls.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/toolbar/VodToolBarRibbon.h"

#include <memory>
#include <vector>

class TATBTabScroller;
class TMinimizedRibbonWindow;
class TTimer;
class TVodCustomToolBar;
class TVodHintInfo;
class TVodPageScrollButton;
class TVodToolBar;
class TVodToolBarPager;

// What the collapse passes ask of one ribbon group: the toolbar's reduction and enlargement
// steps and its compact state (the toolbar's own operations of the same names). Kind is the
// size state the step gives: bsLabel (large to label, or glyph to label), bsGlyph (label to
// glyph) or bsLarge (label to large). The Get forms only measure; Apply performs the step and
// lays the toolbar out again. A width of 0 means no step is left.
class IVodRibbonGroupSteps {
public:
    virtual ~IVodRibbonGroupSteps() = default;
    virtual int GetReduceStepWidth(TButtonSizeState& Kind) = 0;
    virtual int ReduceOneStep(TButtonSizeState& Kind, bool Apply) = 0;
    virtual int GetEnlargeStepWidth(TButtonSizeState& Kind) = 0;
    virtual int EnlargeOneStep(TButtonSizeState& Kind, bool Apply) = 0;
    // The width the compact toolbar would need expanded, and its compact button's width.
    virtual int GetFullWidth() = 0;
    virtual int GetCompactWidth() = 0;
    // False when the application made the toolbar compact (its Compact property).
    virtual bool CanAutoCompact() = 0;
    virtual void SetCompactMode(bool Compact) = 0;
    virtual bool IsCompact() = 0;
    virtual bool PropertiesLoaded() = 0;
    // Marks a group that ReduceToolBars compacted as the last resort.
    virtual void SetCompactSmallest(bool Value) = 0;
};

// The pager's caption bar settings. Changed fires OnChange and then clears FHeightUpdate, so
// the handler can tell whether the height or visibility changed.
class TVodPageCaption : public TPersistent {
    WL_UNIT_CLASS(VodToolBar, TVodPageCaption, TPersistent)
public:
    TVodPageCaption();

    // Stores a changed value and fires Changed.
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    QString WideCaption() const { return FWideCaption; }
    void SetWideCaption(const QString& Value);
    // True; a change also sets the height-update flag.
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // The unit's scaled default caption height (26 at 96 DPI); a change sets the
    // height-update flag; Changed fires for an equal value too.
    int Height() const { return FHeight; }
    void SetHeight(int Value);
    // 100 each.
    int Indent() const { return FIndent; }
    void SetIndent(int Value);
    int MinWidth() const { return FMinWidth; }
    void SetMinWidth(int Value);
    // Not published: the caption buttons take it over (0).
    int RightIndent() const { return FRightIndent; }
    void SetRightIndent(int Value) { FRightIndent = Value; }

    // From another TVodPageCaption: Caption and Height directly (no notice), Visible, Indent
    // and MinWidth through their setters.
    void Assign(const TPersistent* Source) override;

    bool FHeightUpdate = false;
    TNotifyEvent OnChange;

private:
    void Changed();

    QString FCaption;
    QString FWideCaption;
    bool FVisible = true;
    int FHeight = 26;
    int FIndent = 100;
    int FMinWidth = 100;
    int FRightIndent = 0;
};

class TVodPage : public TCustomControl, public IVodRibbonPage {
    Q_OBJECT
    WL_UNIT_CLASS(VodToolBar, TVodPage, TCustomControl)
public:
    // csOpaque off, csAcceptsControls on, tab visible and enabled, ImageIndex -1,
    // AutoPosition on, ShortCutHintPos shpBottom, double buffered.
    explicit TVodPage(TComponent* AOwner);
    // Asks the pager to remove the page first.
    ~TVodPage() override;

    // ---- Published properties (VodPage.cpp) ---------------------------------------------
    // The page places its toolbars itself; a change places them.
    bool AutoPosition() const { return FAutoPosition; }
    void SetAutoPosition(bool Value);
    // The tab text: a change makes the pager measure and lay out its tabs again.
    void SetCaption(const QString& Value) override;
    QString WideCaption() const { return FWideCaption; }
    void SetWideCaption(const QString& Value);
    // Stored even when equal; the pager re-measures its tabs.
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    QString TabHint() const { return FTabHint; }
    void SetTabHint(const QString& Value) { FTabHint = Value; }
    // Hiding the tab hides the compact windows of the page's toolbars; the pager lays out.
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool Value);
    bool TabEnabled() const { return FTabEnabled; }
    void SetTabEnabled(bool Value);
    TVodHintInfo* OfficeHint() const { return FOfficeHint.get(); }
    void SetOfficeHint(const TVodHintInfo* Value);
    // The pager's index of the page (-1 without pager); writing moves the page there
    // (values outside the list are ignored).
    int PageIndex() const;
    void SetPageIndex(int Value);
    // The tab's key tip and where it shows (only shpLeft .. shpBottom place it).
    QString ShortCutHint() const { return FShortCutHintText; }
    void SetShortCutHint(const QString& Value) { FShortCutHintText = Value; }
    TShortCutHintPos ShortCutHintPos() const { return FShortCutHintPos; }
    void SetShortCutHintPos(TShortCutHintPos Value) { FShortCutHintPos = Value; }

    // ---- Pager link (VodPage.cpp) ---------------------------------------------------------
    TVodToolBarPager* VodToolBarPager() const { return FVodToolBarPager; }
    // Nothing when unchanged; otherwise the old pager removes the page, the page's parent
    // becomes Value and a non-nil Value adds it.
    void SetVodToolBarPager(TVodToolBarPager* Value);

    // ---- Toolbars (VodPage.cpp) -----------------------------------------------------------
    int VodToolBarCount() const { return int(FVodToolBars.size()); }
    // nullptr for an index outside the list.
    TVodToolBar* VodToolBars(int Index) const;
    // A new toolbar owned by the page, set up as a ribbon group ("Untitled", 120 x 26,
    // caption below and centred, no right handle), added and parent-styled.
    TVodToolBar* CreateVodToolBar();
    // Appends ToolBar (its index); -1 for nullptr, a listed toolbar or while cloning.
    int AddVodToolBar(TVodToolBar* ToolBar);
    void InsertVodToolBar(int Index, TVodToolBar* ToolBar);
    void RemoveVodToolBar(TVodToolBar* ToolBar);
    void MoveVodToolBar(int CurIndex, int NewIndex);
    int IndexOfVodToolBar(const TVodToolBar* ToolBar) const;
    // The page's visible TVodToolBar children ordered by Left (equal Lefts keep child order).
    void CollectVisibleToolBars(std::vector<TVodToolBar*>& List) const;
    int VisibleToolBarCount() const;
    // The first toolbar in list order (the first visible one when OnlyVisible), or nullptr.
    TVodToolBar* FirstToolBar(bool OnlyVisible) const;
    // The compact button of the first compact toolbar whose button is that widget, or nullptr.
    TVodCustomGlowButton* FindCompactButton(const TWinControl* Button) const;
    void HideCompactWindowOfVodToolBars();
    void ApplyToolBarColorTones();
    void SetToolBarsTransparent();
    void InvalidateToolBars();
    // Update batching (visible pages only): no painting and no placement until the outer
    // EndUpdate, which places the toolbars.
    void BeginUpdate();
    void EndUpdate();

    // ---- Placement and collapse (VodPage.cpp, VodPage_Collapse.cpp) ----------------------
    // Places the visible toolbars from x = 3, Top 3, Height = page Height - 6, 3 pixels apart.
    void PositionToolBars() override;
    // The collapse pass after loading and Compact changes (see the header comment).
    void UpdateAllToolBars() override;
    // The passes of a width change: shrinking reduces, growing expands.
    void ReduceToolBars();
    void ExpandToolBars();
    // Toolbar scrolling once every visible group is compact and they still overflow.
    void ResetToolBarScroll();
    void UpdateToolBarScroller();
    // Steps taken (negative backwards).
    int ScrollToolBars(int Delta);
    void ScrollToToolBar(int Index);
    int CountFittingToolBars(int Start, bool Forward) const;
    TATBTabScroller* ToolBarScroller() const { return FToolBarScroller.get(); }
    TVodPageScrollButton* LeftScrollButton() const { return FLeftScrollBtn; }
    TVodPageScrollButton* RightScrollButton() const { return FRightScrollBtn; }
    // What the passes ask of a toolbar; tests override it to give fake groups.
    virtual IVodRibbonGroupSteps* GroupSteps(TVodCustomToolBar* ToolBar);

    // ---- Tab layout that the pager asks for (VodPage.cpp) --------------------------------
    // The pager's page inset: 0 with office tones or the scenic look, else 4; 0 without pager.
    int GetPageInset() const;
    // FTabClientWidth plus the pager's current margins (group margins and twice the group's
    // current extra margin for a tab in a tab group).
    int GetTabWidth() const;
    void SetTabLeft(int Value) { FTabLeft = Value; }
    bool IsInTabGroup() const;

    // ---- Clone for the floating ribbon (VodPage.cpp) -------------------------------------
    // A page made inside Window (the minimized ribbon's window) that takes this page's
    // toolbars; nullptr without Window or pager. The pager does not list the clone.
    // DestroyClone gives the toolbars back in order, frees the clone and fits the groups.
    TVodPage* CreateClone(TWinControl* Window);
    void DestroyClone();
    TVodPage* Clone() const { return FSelfClone; }

    // ---- Painting, glow and key tips (VodPage_Paint.cpp) ---------------------------------
    void Paint() override;
    // One step of the tab glow the pager started (FGlowState, FTimeInc).
    void GlowTimerTick();
    // The page's own key tip over its tab (a window the pager makes and frees).
    void ShowShortCutHint();
    void HideShortCutHint();
    TShortCutHintWindow* ShortCutHintWindow() const { return FShortCutHint; }
    // Key tips over the page's toolbars; ProcessShortCutHintKey offers typed text to them
    // (False and a beep when nothing matched).
    void ShowToolBarShortCutHints();
    void HideToolBarShortCutHints();
    bool ProcessShortCutHintKey(const QString& Text);
    bool ToolBarShortCutShowing() const override { return FToolBarShortCutShowing; }

    // ---- IVodRibbonPage (the toolbar's view of the page) ---------------------------------
    int IndexOfToolBar(const TVodCustomToolBar* toolBar) const override;
    int ToolBarCount() const override { return VodToolBarCount(); }
    void MoveToolBar(TVodCustomToolBar* toolBar, int index) override;
    void ToolBarVisibilityChanged(TVodCustomToolBar* toolBar, bool shown) override;
    TWinControl* SelfClone() const override;
    // The size-change passes for the current width (ReduceToolBars or ExpandToolBars).
    void FitToolBars() override;
    bool HasShortCutHintWindow() const override { return FShortCutHint != nullptr; }
    // The key-tip mode over the toolbars (ShowToolBarShortCutHints and the others, under the
    // toolbar's names); ProcessShortCutHintKeys offers the typed letters.
    void ShowToolBarShortCuts() override;
    void HideToolBarShortCuts() override;
    QString ShortCutChars() const override { return FShortCutChars; }
    void SetShortCutChars(const QString& chars) override { FShortCutChars = chars; }
    bool ProcessShortCutHintKeys() override;

    // ---- Overrides of the control base ---------------------------------------------------
    void Loaded() override;
    // "Invalid Parent" rules, adoption by another pager and moves onto another page. A page
    // that is loading and parented to a pager without having one joins it.
    void SetParent(TWinControl* AParent) override;
    // Keeps FOldWidth, then places the toolbars.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    // A toolbar's bounds or visibility changed: the toolbars are placed again.
    void AlignControl(TControl* AControl) override;
    void WMSize(TMessage& Message) override;
    void CMControlChange(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

    // ---- State the pager reads and writes ------------------------------------------------
    // Tab geometry written by the pager's tab layout.
    int FTabWidth = 0;
    int FTabLeft = 0;
    int FTabClientWidth = 0;
    int FTabRealClientWidth = 0;
    // Tab glow animation, driven by the pager.
    TTimer* FTimer = nullptr;
    int FTimeInc = 20;
    int FStepHover = 0;
    int FStepPush = 0;
    TGlowState FGlowState = gsNone;

private:
    friend class TVodToolBarPager;
    bool AllToolBarsCompact();
    // Page Width - (right edge of the last of List) - 2; List is Left-ordered and not empty.
    int Room(const std::vector<TVodToolBar*>& List) const;
    // The pager measures and lays out its tabs again and repaints.
    void TabsChanged();
    bool Eligible(TVodToolBar* ToolBar, bool SizePass);
    // Places the groups and fills List (Left order) and the room; False at design time, when
    // the pager's AutoCompactToolBars is off or when no group shows.
    bool PlaceAndMeasure(std::vector<TVodToolBar*>& List, int& RoomLeft);
    // The step a collapse pass takes next over the Left-ordered List (no toolbar when none):
    // a reduction (Reduce) or an enlargement, walking List from its end (FromRight). Among steps
    // of one kind a smaller reduction or a larger enlargement wins; Overflow >= 0 also lets a
    // reduction short of it give way; Room > 0 admits only enlargements below it.
    struct TStepChoice {
        TVodToolBar* ToolBar = nullptr;
        int Width = 0;
        TButtonSizeState Kind = bsGlyph;
    };
    TStepChoice ChooseStep(
        const std::vector<TVodToolBar*>& List, bool Reduce, bool SizePass, bool FromRight, int Overflow, int Room);
    void ScrollLeftClick(TObject* Sender);
    void ScrollRightClick(TObject* Sender);

    std::vector<TVodToolBar*> FVodToolBars;
    TVodToolBarPager* FVodToolBarPager = nullptr;
    QString FWideCaption;
    bool FTabVisible = true;
    bool FTabEnabled = true;
    int FImageIndex = -1;
    bool FAutoPosition = true;
    bool FUpdatingDEZPosition = false;
    QString FTabHint;
    std::unique_ptr<TVodHintInfo> FOfficeHint;
    bool FUpdatingParent = false;
    TShortCutHintWindow* FShortCutHint = nullptr;
    TShortCutHintPos FShortCutHintPos = shpBottom;
    QString FShortCutHintText;
    bool FToolBarShortCutShowing = false;
    QString FShortCutChars;
    std::unique_ptr<TATBTabScroller> FToolBarScroller;
    int FLeftDEZIndex = 0;
    TVodPageScrollButton* FLeftScrollBtn = nullptr;
    TVodPageScrollButton* FRightScrollBtn = nullptr;
    int FOldWidth = 0;
    TVodPage* FSelfClone = nullptr;
    bool FCloning = false;
    bool FOldAutoPosition = true;
    int FUpdateCount = 0;
    std::unique_ptr<IVodRibbonGroupSteps> FDefaultSteps;
};

// Registers the published properties of TVodPageCaption and TVodPage.
void RegisterVodPageClasses();
