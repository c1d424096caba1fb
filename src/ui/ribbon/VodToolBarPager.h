#pragma once
// The ribbon pager (TVodToolBarPager): a control aligned to the top of its form that shows,
// from top to bottom, an optional caption bar, a row of tabs (one per ribbon page, some
// under coloured tab groups) and the page of the selected tab. Pages (VodPage.h) are its
// child windows and hold ribbon groups (toolbars); a quick access toolbar
// (VodQuickAccessToolBar.h) sits in the caption bar or below the pages.
//
// Colours: the pager paints from one current styler (the assigned ToolBarStyler, else the
// Office styler it made for UIStyle, else its internal styler), or, in colour-tone mode,
// from its own appearance objects filled by SetColorTones / SetOfficeTones.
//
// Tab layout: tabs are measured (through an ITabTextMeasurer, VodTabMeasurer.h), placed
// from the tabs rect's left edge, fitted by squeezing spacing, margins, group margins and
// then the widest tabs, and scrolled with two page scroll buttons when even that overflows.
//
// Input: a press on a tab selects it (OnChanging may refuse); two releases on the active tab
// within 600 ms toggle the collapsed state; the mouse wheel over the expanded ribbon steps
// through the tabs. The pager hooks its form (only as the form's one pager): an event filter
// on the form hides key tips on size, move and clicks, and the wheel, which the platform hands
// from the control under the cursor up its parents to the form, is taken as it passes the
// pager. ALT or F10 shows key tips on the tabs, the quick access toolbar and the application
// button; typed tips select pages and press buttons. The caption bar works as the form's
// title bar: system buttons, system menu, move by drag, maximize by double click.
//
// Glass: Linux has no desktop composition, so glass caption mode (FIsAeroVista) stays off;
// its fields and branches are kept where the layout reads them.
//
// Files, by concern: VodToolBarPager.cpp (life cycle, properties, pages and activation,
// styler binding, DPI), VodToolBarPager_Geometry.cpp (rectangles and hit tests),
// VodToolBarPager_Tabs.cpp (measuring, fitting, placing, scrolling), VodToolBarPager_Mouse.cpp
// (tab row mouse, glow start, tab hints, the form's wheel filter), VodToolBarPager_Tones.cpp
// (colour tones, flat mode, StylerChanged), VodToolBarPager_Paint.cpp (painting),
// VodToolBarPager_KeyTips.cpp (key-tip windows and key handling), VodToolBarPager_Caption.cpp
// (caption bar buttons, help and expand/collapse buttons, title bar input),
// VodToolBarPager_State.cpp (collapse, floating ribbon, saved state), VodToolBarPager_Form.cpp
// (hide state, the tones handed to a ribbon form), VodToolBarPager_Registration.cpp.
//
// Error model: SetParent raises "Invalid Parent" for a dock panel, toolbar, pager or page as
// parent. Bad indexes and foreign pages do nothing; a missing rectangle is (-1, -1, -1, -1).
// Exceptions of event handlers go to the control base's guard. Thread-safety: UI thread only.
#include "platform/gui/Controls.h"
#include "ui/base/VodGDIP.h"
#include "ui/base/VodStyleIF.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/ribbon/VodPagerHints.h"
#include "ui/toolbar/VodToolBar.h"
#include "ui/toolbar/VodToolBarRibbon.h"
#include "ui/toolbar/VodToolBarStyler.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TATBTabScroller;
class TATBTabSettings;
class TCaptionAppearance;
class TContainerAppearance;
class TCustomForm;
class TCustomImageList;
class TGDIPPicture;
class TGlowButtonAppearance;
class TGroupAppearance;
class QKeyEvent;
class TMinimizedRibbonWindow;
class TPersistence;
class TTabAppearance;
class TTabGroupItem;
class TTabGroups;
class TTimer;
class TToolBarAppearance;
class TVodGlowButton;
class TVodHintInfo;
class TVodPage;
class TVodPageCaption;
class TVodPageScrollButton;
class TVodQuickAccessToolBar;
class TVodToolBarForm;
class TVodToolBarOfficeStyler;
class ITabTextMeasurer;

// The caption bar's system buttons; a set of them is a bit mask (bit n = element n).
enum TCaptionButton : quint8 { cbClose, cbMinimize, cbMaximize };
using TCaptionButtons = unsigned;
constexpr TCaptionButtons CaptionButtonBit(TCaptionButton button)
{
    return 1u << unsigned(button);
}
constexpr TCaptionButtons AllCaptionButtons
    = CaptionButtonBit(cbClose) | CaptionButtonBit(cbMinimize) | CaptionButtonBit(cbMaximize);

namespace VodToolBar {
// Before the active page changes; AllowChange starts True. (The page control of the class
// library has an event type of this name with other arguments.)
using TTabChangingEvent = std::function<void(TObject* Sender, int FromPage, int ToPage, bool& AllowChange)>;
} // namespace VodToolBar
using TTabClickEvent = std::function<void(TObject* Sender, int Page)>;
using TTabGroupClickEvent = std::function<void(TObject* Sender, int TabGroup)>;
using TRibbonHideEvent = std::function<void(TObject* Sender, bool& CanHide)>;
using THintHelpEvent = std::function<void(TObject* Sender, TControl* AControl)>;

// What a child control of the pager may implement to hear of the ribbon (no control of this
// library does): the scenic look and the style in use (-1: none), a size or position change of
// the form, and a tab press or a matched key tip.
class IVodRibbonChild {
public:
    virtual ~IVodRibbonChild() = default;
    virtual void RibbonStyleChanged(bool ScenicRibbon, int Style) = 0;
    virtual void RibbonFormChanged() = 0;
    virtual void RibbonTabPressed() = 0;
};

// The application button is not library code: the pager recognises it (ApplicationButton)
// by either class name, the first compared upper-cased.
inline constexpr const char* AppButtonClassNameUpper = "VAVUVADIRUVAVEZ";
inline constexpr const char* ShapeButtonClassName = "TVodShapeButton";

class TVodToolBarPager : public TCustomControl,
                         public IVodStyleEx,
                         public IVodTones,
                         public IVodToolBarStylerClient,
                         public IVodRibbonPager {
    Q_OBJECT
    WL_UNIT_CLASS(VodToolBar, TVodToolBarPager, TCustomControl)
public:
    explicit TVodToolBarPager(TComponent* AOwner);
    // Clears every page's link to the pager first (the pages, child controls, go after the
    // pager's own members and must not call back), frees the key-tip windows, and leaves an
    // outside styler's list.
    ~TVodToolBarPager() override;

    // The version 6.7.1.4 as one number (bytes high to low) and as text; writing does nothing.
    static constexpr unsigned GetVersionNr() { return 101122308u; }
    QString Version() const;
    void SetVersion(const QString&) { }

    // ---- Pages and activation (VodToolBarPager.cpp) --------------------------------------
    int VodPageCount() const { return int(FVodPages.size()); }
    // nullptr for an index outside the list.
    TVodPage* VodPages(int Index) const;
    int IndexOfPage(const TVodPage* VodPage) const;
    // Appends the page unless listed (its index either way), makes the pager its parent,
    // places it, hides it unless active, and resets the tab layout.
    int AddVodPage(TVodPage* VodPage);
    // A new page owned by the pager with that caption, added as above.
    int AddVodPage(const QString& PageCaption);
    // Nothing for a page not listed. Removing the active page selects the next visible,
    // enabled page first; ActivePageIndex then accounts for the removal (removing the only
    // page leaves 0 with a nil ActivePage, no event).
    void RemoveVodPage(TVodPage* VodPage);
    // Both indexes in 0..count-1, else nothing; the same page object stays active.
    void MoveVodPage(int CurIndex, int NewIndex);
    // From CurPage (before the first page when nil or foreign), with wrap-around, at most
    // count-1 steps; the first page reached (whose tab is visible with CheckTabVisible).
    TVodPage* FindNextPage(TVodPage* CurPage, bool GoForward, bool CheckTabVisible) const;
    // The next page (wrapping) with a visible, enabled tab becomes active; nothing when none.
    void SelectNextPage(bool GoForward);
    // Without wrap-around; nothing at the end.
    void NextActivePage();
    void PrevActivePage();
    // The page at FActivePageIndex, else nullptr; writing a foreign page does nothing.
    TVodPage* ActivePage() const;
    void SetActivePage(TVodPage* Value);
    // Activation: OnChanging may refuse; then the old page hides, the new one shows,
    // OnChange; the setter then repaints the tab row and fires OnTabChanged for an index
    // that differs from the old one (even when OnChanging refused).
    int ActivePageIndex() const { return FActivePageIndex; }
    void SetActivePageIndex(int Index);
    // What a streaming of the pager's children hands on: every page first (in tab order),
    // then every other child control owned by Root.
    void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) const;
    // Whether (which) tab group holds the page; the first matching group wins, -1 when none.
    bool PageInTabGroup(const TVodPage* VodPage) const;
    int PageTabGroupIndex(const TVodPage* VodPage) const;
    // Each page shrinks its ribbon groups to fit (True); switching it on re-fits every page.
    bool AutoCompactToolBars() const { return FAutoCompactToolBars; }
    void SetAutoCompactToolBars(bool Value);

    // The popup of a compact ribbon group closed: the compact button under the mouse, when
    // another one, opens its popup at once.
    void RefocusCompactButton();

    // ---- Published properties (VodToolBarPager.cpp) --------------------------------------
    TAntiAlias AntiAlias() const { return FAntiAlias; }
    void SetAntiAlias(TAntiAlias Value);
    bool AutoMDIButtons() const { return FAutoMDIButtons; }
    void SetAutoMDIButtons(bool Value);
    bool CanMove() const { return FCanMove; }
    void SetCanMove(bool Value) { FCanMove = Value; }
    // The caption bar settings (owned); the setter copies.
    TVodPageCaption* Caption() const { return FCaption.get(); }
    void SetCaption(const TVodPageCaption* Value);
    using TControl::SetCaption;
    TCaptionButtons CaptionButtons() const { return FCaptionButtons; }
    void SetCaptionButtons(TCaptionButtons Value);
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    TCustomImageList* DisabledImages() const { return FDisabledImages; }
    void SetDisabledImages(TCustomImageList* Value);
    bool HidePagesOnDblClick() const { return FHidePagesOnDblClick; }
    void SetHidePagesOnDblClick(bool Value) { FHidePagesOnDblClick = Value; }
    bool EnableWheel() const { return FEnableWheel; }
    void SetEnableWheel(bool Value) { FEnableWheel = Value; }
    // Owned; the setters copy.
    TTabGroups* TabGroups() const { return FTabGroups.get(); }
    void SetTabGroups(const TTabGroups* Value);
    TATBTabSettings* TabSettings() const { return FTabSettings.get(); }
    void SetTabSettings(const TATBTabSettings* Value);
    TPersistence* Persistence() const { return FPersistence.get(); }
    void SetPersistence(const TPersistence* Value);
    // A TVodPopupMenu gets the current styler's menu styler.
    void SetPopupMenu(TComponent* Value);
    // The outside styler, or nullptr (see the header comment).
    TCustomVodToolBarStyler* ToolBarStyler() const override { return FToolBarStyler; }
    void SetToolBarStyler(TCustomVodToolBarStyler* Value) override;
    bool ShowDisabledControlsHint() const override { return FShowDisabledControlsHint; }
    void SetShowDisabledControlsHint(bool Value) { FShowDisabledControlsHint = Value; }
    bool ShowHelpButton() const { return FShowHelpButton; }
    void SetShowHelpButton(bool Value);
    bool ShowExpandCollapsButton() const { return FShowExpandCollapsButton; }
    void SetShowExpandCollapsButton(bool Value);
    // Paint the background of tabs that are neither selected nor hot; repaints the tab row.
    bool ShowNonSelectedTabs() const { return FShowNonSelectedTabs; }
    void SetShowNonSelectedTabs(bool Value);
    bool ShowTabHint() const { return FShowTabHint; }
    void SetShowTabHint(bool Value) { FShowTabHint = Value; }
    TVodHintInfo* OfficeHint() const { return FOfficeHint.get(); }
    void SetOfficeHint(const TVodHintInfo* Value);
    // Extra horizontal inset of the pages and the tab row; negative and equal values are
    // ignored; a change re-places the pages.
    int PageLeftMargin() const { return FPageLeftMargin; }
    void SetPageLeftMargin(int Value);
    int PageRightMargin() const { return FPageRightMargin; }
    void SetPageRightMargin(int Value);
    // Pictures (owned; the setters copy).
    TGDIPPicture* HelpButtonPicture() const { return FHelpButtonPicture.get(); }
    void SetHelpButtonPicture(const TGDIPPicture* Value);
    // The dialog-launcher pictures that the ribbon groups on the pages draw in their caption
    // option button (enabled, disabled); the constructor loads them from the library's
    // resources "OPTIONIND_PIC" and "OPTIONIND_PICD".
    TGDIPPicture* OptionPicture() const { return FOptionPicture.get(); }
    void SetOptionPicture(const TGDIPPicture* Value);
    TGDIPPicture* OptionDisabledPicture() const { return FOptionDisabledPicture.get(); }
    void SetOptionDisabledPicture(const TGDIPPicture* Value);
    TGDIPPicture* BrandingPicture() const { return FBrandingPicture.get(); }
    void SetBrandingPicture(const TGDIPPicture* Value);
    // The process-wide scenic look (GlobalScenicRibbon).
    bool Win7ScenicRibbon() const;
    void SetWin7ScenicRibbon(bool Value) override;
    // The style applied through the Office styler (tsCustom: none).
    TVodStyle UIStyle() const { return FVodStyle; }
    void SetUIStyle(TVodStyle Value);

    // ---- Events ----------------------------------------------------------------------------
    TNotifyEvent OnChange;
    VodToolBar::TTabChangingEvent OnChanging;
    TNotifyEvent OnTabChanged;
    TTabClickEvent OnTabClick;
    TTabClickEvent OnTabDblClick;
    TTabGroupClickEvent OnTabGroupClick;
    TNotifyEvent OnCloseButtonClick;
    TNotifyEvent OnMinButtonClick;
    TNotifyEvent OnMaxButtonClick;
    TNotifyEvent OnHelpClick;
    TNotifyEvent OnExpand;
    TNotifyEvent OnCollaps;
    TRibbonHideEvent OnFloatingRibbonHide;
    // F1 on the focused pager: the control that the main form's hint-help component names
    // (see HintHelpClassName).
    THintHelpEvent OnHintHelpF1;

    // The class of the component through which F1 asks the program for help, by class name
    // (InheritsFrom, so case-insensitive). Process-wide, set by the program at run time; empty
    // (the default) makes F1 do nothing. On F1 the pager takes the first component of that
    // class owned by the application's main form (the active form when there is no main
    // form) and reads its published class property "Control": a TControl, or nil. When that
    // names a control and OnHintHelpF1 is assigned, OnHintHelpF1(pager, control) runs.
    static QString HintHelpClassName();
    static void SetHintHelpClassName(const QString& ClassName);

    // ---- Geometry (VodToolBarPager_Geometry.cpp; client coordinates) ---------------------
    // The tab row under the caption bar, TabSettings.Height high.
    TRect GetTabsArea() const;
    // Where tabs are laid out: 4 below the tabs area's top, between the start and end margins
    // (less the MDI buttons and the 32-pixel scroll arrows when shown).
    TRect GetTabsRect() const;
    // (FTabLeft, top, FTabLeft + tab width, bottom); empty for a bad index or a hidden tab.
    TRect GetTabRect(int PageIndex) const;
    TRect GetTabRect(const TVodPage* Page) const;
    // The tab rectangle clipped to the tabs rect; empty when wholly outside.
    TRect GetVisibleTabRect(int PageIndex) const;
    // The painted tab scroll arrows take this much of the row while the tab scroller is
    // visible: from 2 pixels right of the tabs rect, the left half scrolling back, the right
    // half forward. GetScrollArrowRect gives either half (empty while the scroller is hidden).
    static constexpr int ScrollArrowsWidth = 32;
    TRect GetScrollArrowRect(bool Left) const;
    TRect GetCaptionRect() const;
    // Where every page is placed.
    TRect GetPageRect() const;
    // Where the quick access toolbar goes (caption bar or below the pages); empty without one.
    TRect GetQATRect() const;
    int GetQATHeight() const;
    // Group i's header over its tabs; empty for a group without a shown tab. The flags say
    // whether its first and last tab are wholly inside.
    TRect GetTabGroupRect(int GroupIndex, bool* FirstTabInside = nullptr, bool* LastTabInside = nullptr) const;
    // 0 in colour-tone mode or the scenic look, else 4.
    int GetPageFrameMargin() const;
    // The page (tab) and group under a point, -1 for none.
    int TabAtPos(int X, int Y) const;
    int TabGroupAtPos(int X, int Y) const;
    // The tab width used by every layout rule (margins and group extra margins included).
    int TabWidthOf(const TVodPage* Page) const;

    // ---- Tab layout (VodToolBarPager_Tabs.cpp) -------------------------------------------
    // The text measurer (never nullptr); nullptr gives back the default one.
    ITabTextMeasurer* TabTextMeasurer() const { return FTabTextMeasurer.get(); }
    void SetTabTextMeasurer(std::unique_ptr<ITabTextMeasurer> Measurer);
    // Measures one page's tab (FTabWidth, FTabClientWidth, FTabRealClientWidth).
    void MeasureTab(TVodPage* Page);
    // Current spacing and margins from TabSettings, every tab measured, group extra margins
    // computed, scroller reset.
    void ResetTabLayout();
    void ComputeTabGroupExtraMargins();
    // Places the visible tabs from the tabs rect's left (keeping the first tab's Left when
    // KeepFirst) with the current spacing.
    void PlaceTabs(bool KeepFirst);
    int TotalTabWidth() const;
    // Squeezes or grows spacing, margins and widths until the tabs fit (nothing before
    // loading ended or without pages).
    void FitTabs();
    // Whether page i shows a separator on its left (spacing squeezed to the minimum).
    bool TabShowsSeparator(int PageIndex) const;
    void UpdateTabScroller();
    void ResetTabScroller();
    void ScrollTabs(int Delta);
    void ScrollToTab(int Index);
    TATBTabScroller* TabScroller() const { return FTabScroller.get(); }
    int StartTabIndex() const { return FStartTabIndex; }
    TVodPageScrollButton* LeftScrollButton() const { return FLeftScrollBtn; }
    TVodPageScrollButton* RightScrollButton() const { return FRightScrollBtn; }
    int CurrentTabSpacing() const { return FCurrentTabSpacing; }
    int CurrentTabLeftMargin() const { return FCurrentTabLeftMargin; }
    int CurrentTabRightMargin() const { return FCurrentTabRightMargin; }
    int CurrentGroupTabLeftMargin() const { return FCurrentGroupTabLeftMargin; }
    int CurrentGroupTabRightMargin() const { return FCurrentGroupTabRightMargin; }

    // ---- Styler and tones (VodToolBarPager.cpp, VodToolBarPager_Tones.cpp) ---------------
    // Nothing while an outside styler is set. Otherwise UIStyle := AStyle (and, only here,
    // group style gsClassic); any style but tsCustom re-styles the one Office styler the
    // pager keeps, makes it current and records the style as the UIStyle of every page's
    // toolbars.
    void SetComponentStyle(TVodStyle AStyle) override;
    void SetComponentStyleAndAppColor(TVodStyle AStyle, TColor AAppColor) override;
    // Colour-tone mode: the own appearance objects take the tones (flat mode on); ignored
    // while loading or while a tone change is being applied.
    void SetColorTones(const TColorTones& ATones) override;
    void SetOfficeTones(const TOfficeTones& ATones, TGroupStyle GroupStyle) override;
    void ClearOfficeTones() override;
    void EnterMetroMode();
    void LeaveMetroMode();
    void UpdateStyle();
    void UpdateAppearance();
    TGroupStyle GroupStyle() const { return FGroupStyle; }
    bool IsMetro() const { return FMetro; }
    bool IsOffice2013() const { return FOffice2013; }
    // The own appearance objects of colour-tone mode (nullptr until tones were applied).
    TVistaPageBackground* PageAppearance() const { return FPageAppearance.get(); }
    TTabAppearance* TabAppearance() const { return FTabAppearance.get(); }
    TGlowButtonAppearance* GlowButtonAppearance() const { return FGlowButtonAppearance.get(); }
    TGlowButtonAppearance* PageGlowButtonAppearance() const { return FPageGlowButtonAppearance.get(); }
    TToolBarAppearance* ToolBarAppearance() const { return FToolBarAppearance.get(); }
    TCaptionAppearance* CaptionAppearance() const { return FCaptionAppearance.get(); }
    TGroupAppearance* GroupAppearance() const { return FGroupAppearance.get(); }
    TColor ToolBarCaptionTextColor() const { return FToolBarCaptionTextColor; }
    // The tab appearance painting and measuring read (own in tone mode with a system-font
    // styler, else the current styler's).
    TCustomTabAppearance* EffectiveTabAppearance() const;
    // The tab appearance of the tab row background and separators: the own one in colour-tone
    // mode once tones were applied, else the current styler's.
    TCustomTabAppearance* ToneTabAppearance() const;
    // Glass tabs (tab glass, glass caption mode, the scenic look...): never on this platform,
    // which has no glass; kept so that the layout rules read as they are meant.
    bool IsGlassTabs() const;
    // The colours of the tab group a ribbon group on Page takes: the group of Page's tab when
    // Page is the active page and the pager is not in office-tone mode (the styler's
    // GroupAppearance for a default group, else the group's own); nullptr otherwise.
    TGroupAppearance* RibbonGroupAppearance(const TVodPage* Page) const;
    // The same values under the names IVodRibbonPager gives them.
    TGroupAppearance* RibbonGroupAppearanceOf(const TWinControl* page) const override;
    TToolBarAppearance* PagerToolBarAppearance() const override { return FToolBarAppearance.get(); }
    TColor PagerToolBarCaptionTextColor() const override { return FToolBarCaptionTextColor; }
    bool PagerOffice2013() const override { return FOffice2013; }
    bool PagerGlassTabs() const override { return IsGlassTabs(); }

    // ---- IVodToolBarStylerClient ---------------------------------------------------------
    TToolBarStylerClientKind StylerClientKind() const override { return TToolBarStylerClientKind::Pager; }
    // Repaints pager and active page; code 11 rebuilds the caption buttons; passes the code
    // to the quick access toolbar; leaves flat mode when tone mode is off.
    void StylerChanged(int Code) override;
    bool TabSettingsGlass() const override;
    void SetTabSettingsGlass(bool Value) override;
    bool IsAeroVista() const override { return FIsAeroVista; }
    void SetTabBackGroundShaded(bool Value) override { FTabBackGroundShaded = Value; }
    void RebuildHelpButton() override;
    void UpdateQAT() override;
    TPagerAppearances PagerAppearances() const override;

    // ---- IVodRibbonPager (what toolbars read) --------------------------------------------
    TCustomVodToolBarStyler* CurrentToolBarStyler() const override { return FCurrentToolBarStyler; }
    TCustomVodToolBarStyler* InternalToolBarStyler() const override { return FInternalToolBarStyler; }
    bool UsesColorTones() const override { return FItones; }
    TGlowButtonAppearance* PagerGlowButtonAppearance() const override { return FGlowButtonAppearance.get(); }
    TVodStyle PagerUIStyle() const override { return FVodStyle; }
    bool TabRoundEdges() const override { return FTabRoundEdges; }
    TGDIPPicture* PagerOptionPicture() const override { return FOptionPicture.get(); }
    TGDIPPicture* PagerOptionDisabledPicture() const override { return FOptionDisabledPicture.get(); }
    bool ChangeByKeyPress() const override { return FChangeByKeyPress; }
    void SetChangeByKeyPress(bool value) override { FChangeByKeyPress = value; }
    // ShowTabShortCutHints, IsFloatingRibbonShowing and RefocusCompactButton under the
    // toolbar's names.
    void ShowTabShortCuts() override;
    bool FloatingRibbonShowing() const override;
    void FocusCompactButtonUnderMouse() override;
    TVodCustomGlowButton* LastDroppedCompactBtn() const override { return FLastDroppedCompactBtn; }
    void SetLastDroppedCompactBtn(TVodCustomGlowButton* button) override { FLastDroppedCompactBtn = button; }

    // ---- Mouse, hints and the wheel (VodToolBarPager_Mouse.cpp) --------------------------
    int HotPageIndex() const { return FHotPageIndex; }
    void SetHotPageIndex(int Value) { FHotPageIndex = Value; }
    int DownPageIndex() const { return FDownPageIndex; }
    // Starts page Index's glow: hover in, hover out or push (not in tone mode, not with
    // GlowSpeed <= 0); the page's timer ticks its GlowTimerTick.
    void StartGlow(int PageIndex, TGlowState State, int TimeInc);
    // Repaints the tab row only.
    void InvalidateTabs();
    // The 600-ms double-click timer (tests fire its tick).
    TTimer* DblClickTimer() const { return FDblClickTimer; }
    int ClickCount() const { return FClickCount; }
    // Writes the library-wide glow interval.
    void SetGlowSpeed(int Speed);
    // Whether the pager hooked its form (the form's one pager, after loading).
    bool FormHooked() const { return !FHookedForm.isNull(); }

    // ---- Painting (VodToolBarPager_Paint.cpp) --------------------------------------------
    void Paint() override;
    // Office 2019 underline animation (a 20-ms timer; tests fire its ticks).
    TTimer* UnderlineTimer() const { return FUnderlineTimer; }
    bool UnderlineAnimating() const { return FAnimating; }
    int UnderlineStart() const { return FCurLineStart; }
    int UnderlineEnd() const { return FCurLineEnd; }

    // ---- Key tips and keyboard (VodToolBarPager_KeyTips.cpp) -----------------------------
    // Key-tip mode: tapping ALT or F10 (or holding ALT for ShortCutHoldDelay ms) while the
    // pager has TabStop, pages and an active page, and "TBPSetIgnoreALT" has not switched
    // ALT off, shows a key tip over every tab, the quick access toolbar's buttons and (told by
    // message CM_APPBUTTONKEYTIPS) the application button. Typed keys narrow the tips: a
    // page's completed tip activates the page and shows its groups' tips; a quick access
    // button's or the application button's (its published "ShortCutHint") clicks it; a key
    // that matches nothing beeps and ends the mode; modifier keys type nothing. In the mode
    // (or whenever the pager has the focus) Left and Right step through the tabs, Down
    // focuses the first group, Escape the previous control, F1 asks for help (OnHintHelpF1,
    // HintHelpClassName); a second ALT, a tab press, a click, a move or a size change of the
    // form and the focus leaving the pager end it. ALT with a letter selects the tab whose
    // caption has that accelerator. The pager learns of ALT and F10 from an application event
    // filter over its window's key events (made by Loaded at run time), which also tells
    // their auto-repeat apart (Qt's mark, or a press at its key's release timestamp).
    static constexpr int ShortCutHoldDelay = 700;
    // Perform'ed on the application button: WParam 1; LParam 1 when key-tip mode starts, 0
    // when it ends or when the typed keys no longer lead to the button's own tip.
    static constexpr unsigned CM_APPBUTTONKEYTIPS = 0xB030;
    // A key-tip window owned and parented by the pager, coloured white to the styler's
    // button colour and kept in the list; FreeShortCutHintWindow frees one and clears its slot.
    TShortCutHintWindow* NewShortCutHintWindow();
    void FreeShortCutHintWindow(TShortCutHintWindow* Window);
    const std::vector<TShortCutHintWindow*>& ShortCutHintWindows() const { return FShortCutHintWinList; }
    // ShowShortCutHint starts key-tip mode (ShowTabShortCutHints); HideShortCutHint hides every
    // tip, the groups' tips of every page included.
    void ShowShortCutHint();
    void HideShortCutHint();
    // Shows the tips of the tabs (pages with a visible, enabled tab), the quick access toolbar
    // and the application button; the pager takes the mouse capture; the typed keys restart.
    void ShowTabShortCutHints();
    // Hides them (with AlsoToolBars also every page's group tips, and the application button
    // gets "TBShowShortCutHint") and releases the capture.
    void HideTabShortCutHints(bool AlsoToolBars);
    bool TabShortCutHintShowing() const { return FTabShortCutHintShowing; }
    // The keys typed in key-tip mode so far (keypad digits as digits).
    QString TabShortCutChars() const { return FTabShortCutChars; }
    // The 50-ms timer that turns an ALT press into key-tip mode (nullptr until Loaded ran at
    // run time; tests fire its ticks).
    TTimer* ShortCutTimer() const { return FShortCutTimer; }
    // Whether ALT or F10 is held, as the key events of the pager's window tell.
    bool AltOrF10Held() const;
    // Whether a key press is the key's auto-repeat: X11 sends a release and a press sharing one
    // timestamp, which Qt does not always mark. ReleasedAt: the timestamp of this key's last
    // release (0 when unknown).
    static bool IsKeyRepeat(const QKeyEvent& Key, quint64 ReleasedAt);
    // Gives the focus back to the window focused when ALT was pressed, unless that window is
    // inside the pager or the focus has left the pager's form.
    void RestoreFocus() override;

    // ---- Caption bar and its buttons (VodToolBarPager_Caption.cpp) -----------------------
    // The caption bar's minimize, maximize and close buttons (glow buttons, children of the
    // pager): without a visible caption bar or with CaptionButtons empty they are freed and
    // Caption.RightIndent gets back the value it had before they took it. Otherwise they are
    // made when missing, coloured (own tone appearance or the styler's, red close colours),
    // placed at the caption bar's right end (16, 20, 24 pixels square two apart at 100, 150,
    // 200 %; gsOffice2019: Round(44 x scale) wide, Caption.Height high, one apart), and
    // Caption.RightIndent covers them. Refresh redraws their glyphs in the caption's text
    // colour (restore instead of maximize while the form is not normal). Visible: close with
    // cbClose, minimize with cbMinimize, maximize with cbMaximize or when minimize shows;
    // each enabled by its own flag.
    void UpdateCaptionButtons(bool Refresh);
    // The system buttons' rectangle: from the minimize button's left to the close button's
    // right, the maximize button's top to its bottom; the buttons are made first when
    // missing; (-1, -1, -1, -1) without a caption bar or caption buttons.
    TRect GetCaptionButtonsRect() const;
    TVodGlowButton* CaptionCloseButton() const { return FCaptionCloseBtn; }
    TVodGlowButton* CaptionMinButton() const { return FCaptionMinBtn; }
    TVodGlowButton* CaptionMaxButton() const { return FCaptionMaxBtn; }
    // Close: OnCloseButtonClick, else the form closes. Maximize: OnMaxButtonClick, else the
    // form toggles between normal and maximized. Minimize: OnMinButtonClick, else with
    // MinimizeApp every visible top-level window minimizes, without it the form.
    void CaptionCloseClick(TObject* Sender);
    void CaptionMaxClick(TObject* Sender);
    void CaptionMinClick(TObject* Sender);
    // Whether the minimize button minimizes the application (True from construction; a
    // ribbon form clears it to minimize only itself).
    bool MinimizeApp() const { return FMinimizeApp; }
    void SetMinimizeApp(bool Value) { FMinimizeApp = Value; }
    // The help button (ShowHelpButton) and the expand/collapse button
    // (ShowExpandCollapsButton) at the right end of the tab row, Round(20 x scale) square and
    // vertically centred on it; the expand/collapse button sits left of the help button, or
    // in its place when that is off. Rebuilt on layout, style and tone changes; freed when
    // off. The help button fires OnHelpClick; releasing the mouse on the expand/collapse
    // button expands or collapses the ribbon (not while the floating ribbon shows).
    void UpdateHelpButton();
    // Picks the expand/collapse button's picture: pinned while the floating ribbon shows,
    // a down arrow while collapsed, an up arrow while expanded.
    void UpdateExpandCollapseButton();
    // Where the two buttons go; (-1, -1, -1, -1) when off.
    TRect GetHelpButtonRect() const;
    TRect GetExpandCollapseButtonRect() const;
    TVodGlowButton* HelpButton() const { return FHelpBtn; }
    TVodGlowButton* ExpandCollapseButton() const { return FExpCollapsBtn; }
    // The hint texts of the caption and help buttons (owned; the setter copies). A change
    // goes to the buttons at once; an empty text turns that button's hint off.
    TPagerHints* Hints() const { return FHints.get(); }
    void SetHints(const TPagerHints* Value);
    // The caption bar as the form's title bar. A right press on it (not on a tab group
    // header, nor on a tab) shows the form's system menu and carries out the chosen command.
    // A left press (CanMove, not on a header; with the scenic look the bar reaches over the
    // tab row, tabs counting as headers) arms a move of the form that starts once the
    // pointer, the button held, is more than 2 pixels away; a maximized form at least its
    // work area's width less 10 does not move, except in an office-tones look, where a drag
    // of more than 2 pixels across or 3 down first restores it under the pointer. True when
    // the press was taken (the system menu).
    bool CaptionMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    void CaptionMouseMove(TShiftState Shift, int X, int Y);
    void CaptionMouseUp();
    // The press point on the caption of a maximized office-tones form ((-1, -1): none).
    TPoint CaptionClickXY() const { return FCaptionClickXY; }
    // Steps of a styler notice for the buttons: with an outside styler the buttons copy its
    // glow button appearance (the close button keeps its red colours); code 11 rebuilds the
    // caption, help and expand/collapse buttons.
    void CaptionButtonsStylerChanged(int Code);
    void SetAeroVista(bool Value);
    void SetHideState(bool Value);
    bool HideState() const { return FHideState; }
    // Repaints the application button.
    void ShapeButtonRefreshed();

    // ---- Collapsed ribbon and saved state (VodToolBarPager_State.cpp) --------------------
    // Collapsed, the pager is as high as its caption bar and tab row (plus the quick access
    // toolbar below the pages); the pages keep their expanded size, and a tab press shows the
    // active page floating below the tabs in a TMinimizedRibbonWindow that holds a clone of it.
    bool Expanded() const { return FExpanded; }
    // Collapsing keeps the height to come back to and fires OnCollaps; expanding hides the
    // floating ribbon, gives that height back and fires OnExpand, and always lays out again
    // (the width goes to 100 and back). Nothing but the layout when already in that state.
    void SetExpanded(bool Value);
    void Expand();
    void Collaps();
    // The height the expanded ribbon has (without the quick access toolbar below).
    int ExpandedHeight() const { return FExpandedHeight; }
    // Where the pages go: the page rect, as high as the expanded ribbon gives it also while
    // collapsed (the pages keep their size for the floating ribbon).
    TRect ExpandedPageRect() const;
    // Makes the window when missing (owned by the pager), puts the active page's clone in
    // it and shows it below the tabs at (page rect Left - 2, tabs area Bottom). Nothing
    // without an active page.
    void ShowFloatingRibbon();
    // Asks OnFloatingRibbonHide (Sender the pager); when it lets the window go, the toolbars
    // go back to their page and the window is freed.
    void HideFloatingRibbon() override;
    // The same without asking: what a page change, an expansion and the pager's end do.
    void FreeFloatingRibbon();
    // The window exists and shows, and the ribbon is collapsed.
    bool IsFloatingRibbonShowing() const;
    TMinimizedRibbonWindow* MinimizedRibbonWindow() const { return FMinimizedRibbonWindow; }
    // While set, the floating ribbon does not hide when it loses the activation.
    bool BlockHide() const { return FBlockHide; }
    void SetBlockHide(bool Value) { FBlockHide = Value; }
    // "Minimized" and "ShowQATBelow" (0 or 1) in Persistence's store, when Persistence is
    // enabled with a key and a section (never at design time). SaveState raises the store's
    // errors; LoadState reads a missing, empty, non-numeric or wrongly typed value as the
    // current state, and a value above 0 collapses the ribbon / puts the toolbar below (0
    // changes nothing).
    void SaveState();
    void LoadState();
    // SaveState once, on the way out, with a store error handed to the exception guard: the
    // destructor runs it, and so does a quick access toolbar going first while the form goes.
    void SaveStateBeforeDestruction();
    // The quick access toolbar sits below the pages (it exists, is visible and full size).
    // Writing moves it (nothing without one or when unchanged); the pager grows or shrinks by
    // its height while it is visible.
    bool ShowQATBelow() const;
    void SetShowQATBelow(bool Value);
    // The quick access toolbar below the pages became visible or hidden: the pager grows or
    // shrinks by its height.
    void QATVisibilityChanged(bool Visible);
    // The process's one key hook: every key press of the application reaches the pager that
    // installed it first (auto-repeats and repeated presses of a held key once), and
    // Ctrl+F1 without Shift and ALT collapses or expands that pager. Installed after loading
    // at run time unless another pager holds it; the holder's destructor removes it.
    void InstallKeyHook();
    void RemoveKeyHook();
    bool OwnsKeyHook() const;
    // A key press the hook passed on.
    void HookKeyPress(WORD Key, TShiftState Shift);

    // ---- Ribbon form (VodToolBarPager_Form.cpp) -------------------------------------------
    // The caption bar's height as laid out (scaled).
    int ScaledCaptionHeight() const { return FScaledPagerCaptionHeight; }
    // The ribbon form the pager sits on, or nullptr.
    TVodToolBarForm* RibbonForm() const;

    // ---- Other children ------------------------------------------------------------------
    TVodQuickAccessToolBar* QuickAccessToolBar() const { return FQuickAccessToolBar; }
    // The application button child (class "TVodShapeButton", or upper-cased
    // "VAVUVADIRUVAVEZ"), or nullptr.
    TControl* ApplicationButton() const;
    // Sends a registered message to the application button (nothing without one).
    void SendToApplicationButton(unsigned Message, quintptr WParam, qintptr LParam) const;

    // ---- Batching ------------------------------------------------------------------------
    // No painting while the count is above 0; the outer EndUpdate repaints.
    void BeginUpdate();
    void EndUpdate();
    // Re-lays out caption, tabs, pages and the quick access toolbar (before loading ended:
    // runs Loaded), then repaints.
    void Update();

    // ---- DPI (VodToolBarPager.cpp) ---------------------------------------------------------
    // The form's scaling from D to M pixels per inch: a collapsed ribbon expands first; the
    // unit's DPI variables, tab height and margins, caption heights and every ribbon group
    // follow; compact groups expand. Nothing while loading or when M = D.
    void ChangeScale(int M, int D);

    // ---- Overrides of the control base ---------------------------------------------------
    void Loaded() override;
    void SetParent(TWinControl* AParent) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void KeyUp(WORD& Key, TShiftState Shift) override;
    void WndProc(TMessage& Message) override;
    void WMSize(TMessage& Message) override;
    void WMKeyDown(TMessage& Message) override;
    void WMGetDlgCode(TMessage& Message) override;
    void WMLButtonDblClk(TMessage& Message) override;
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void WMNCHitTest(TMessage& Message) override;
    void CMControlChange(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMHintShow(TMessage& Message) override;
    void CMDialogChar(TMessage& Message) override;
    void CMDialogKey(TMessage& Message) override;
    void CMFocusChanged(TMessage& Message) override;
    void CMStyleChanged(TMessage& Message) override;
    void CMVisibleChanged(TMessage& Message) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // The form's wheel filter (mouse wheel, and hiding key tips on size, move and clicks).
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // Showing stands for the window being made: the pager hooks its form again.
    bool TranslateEvent(QEvent* Event) override;

private:
    // ---- Life cycle and binding (VodToolBarPager.cpp) ------------------------------------
    void TabSettingsChanged(TObject* Sender);
    void TabSettingsGlassChanged(TObject* Sender);
    void CaptionChanged(TObject* Sender);
    void TabGroupsChanged(TObject* Sender);
    // Places every page on GetPageRect.
    void UpdatePagesPosition();
    // Every toolbar of every page takes the current styler again.
    void ReapplyPageToolBarStylers();
    // The DPI rules of SetBounds (first call on a form) and ChangeScale.
    void InitializeDPI();
    // TabSettings.Height := FDefTabHeight (already scaled: the change handler keeps it).
    void SetScaledTabHeight();
    // The activation steps (OnChanging, old page hidden, new page shown, OnChange); False
    // when nothing changed.
    bool ChangeActivePage(int Index);
    void ForgetPage(int Index);
    // SetComponentStyle's steps after the outside-styler test: re-styles the one Office styler.
    void ApplyComponentStyle(TVodStyle AStyle, TColor AAppColor, bool WithAppColor);
    // What a size change or Update re-lays out: pages, tab fitting, scroller, buttons and
    // the quick access toolbar.
    void Relayout();
    // Moves the quick access toolbar one pixel right and back, so it re-places and re-fits.
    void RelayoutQAT();

    // ---- Mouse (VodToolBarPager_Mouse.cpp) -----------------------------------------------
    // Hooks the nearest form up the parent chain, when the pager is that form's one pager.
    void HookForm();
    void UnHookForm();
    // At run time once loading has ended: the hook comes off and goes on the form the pager
    // is on now.
    void RehookForm();
    // CM_MOUSEWHEEL on its way through the pager to the form: steps through the tabs (True:
    // taken, the form does not see it).
    bool HandleWheel(TMessage& Message);
    void GlowOutHotTab();
    void DblClickTimerTick(TObject* Sender);
    void ScrollLeftClick(TObject* Sender);
    void ScrollRightClick(TObject* Sender);

    // ---- Tab layout steps (VodToolBarPager_Tabs.cpp) ---------------------------------------
    // The group appearance of tab group g (the styler's for a default group), or nullptr.
    TGroupAppearance* TabGroupAppearance(int GroupIndex) const;
    int GroupedTabShrink() const;
    void ShiftTabsAfter(const TVodPage* Page, int Delta);
    void ShrinkTabs(int Width);
    void GrowTabs(int Width);
    int CountFittingTabs(int Start, bool Forward) const;
    int StepVisibleTabs(int Start, int Count, bool Forward) const;
    void UpdateTabScrollButtons();

    // ---- Painting steps (VodToolBarPager_Paint.cpp) --------------------------------------
    void PaintBackGroundPicture();
    void PaintClassicCaption();
    void PaintFlatCaption();
    void PaintTabRowBackground();
    void PaintTabGroupHeaders();
    void PaintTab(int PageIndex);
    void PaintScrollArrows();
    void PaintPageShadow();
    void UnderlineTimerTick(TObject* Sender);
    // The caption text's area: from the indent, or after the quick access toolbar (plus
    // QATGap) in the caption bar, or after the tab group headers (TabGroupHeaders then True).
    TRect CaptionTextArea(int QATGap, bool* TabGroupHeaders) const;
    void PaintCaptionText(
        TCanvas* Canvas, TRect Area, const TFont* Font, TColor Color, TColor ExtendedColor, bool Headers);
    // A tab group's colours for its header and tabs (own, tone or styler appearance).
    TGroupAppearance* TabGroupPaintAppearance(const TTabGroupItem* Group) const;
    void PaintUnderline(TCanvas* Canvas, const TRect& Content, const TRect& Text, bool Hot);
    // Where the sliding Office 2019 underline is heading.
    int FLineTargetStart = 0;
    int FLineTargetEnd = 0;
    // Where the slide started and how many of its five ticks have run.
    int FLineFromStart = 0;
    int FLineFromEnd = 0;
    int FLineTick = 0;

    // ---- Tone steps (VodToolBarPager_Tones.cpp) ------------------------------------------
    void RelayoutAfterTones();

    // ---- Fields: pages and tabs ----------------------------------------------------------
    std::vector<TVodPage*> FVodPages;
    int FActivePageIndex = -1;
    int FHotPageIndex = -1;
    int FDownPageIndex = -1;
    int FOldHotPageIndex = -1;
    int FHintPageIndex = -1;
    std::unique_ptr<TATBTabScroller> FTabScroller;
    int FStartTabIndex = 0;
    int FCurrentTabSpacing = 4;
    int FCurrentTabLeftMargin = 4;
    int FCurrentTabRightMargin = 4;
    int FCurrentGroupTabLeftMargin = 4;
    int FCurrentGroupTabRightMargin = 4;
    int FDefTabHeight = 26;
    bool FSettingTabHeight = false;
    int FDefTabMargin = 60;
    int FScaledPagerCaptionHeight = 26;
    int FDesignedHeight = 149;
    bool FAutoCompactToolBars = true;
    std::unique_ptr<ITabTextMeasurer> FTabTextMeasurer;
    TVodPageScrollButton* FLeftScrollBtn = nullptr;
    TVodPageScrollButton* FRightScrollBtn = nullptr;
    bool FScrollerHoverLeftBtn = false;
    bool FScrollerDownLeftBtn = false;
    bool FScrollerHoverRightBtn = false;
    bool FScrollerDownRightBtn = false;

    // ---- Fields: styler and tones --------------------------------------------------------
    TCustomVodToolBarStyler* FInternalToolBarStyler = nullptr;
    // The one Office styler: made by the constructor, re-styled by every SetComponentStyle.
    TVodToolBarOfficeStyler* FOfficeToolBarStyler = nullptr;
    TCustomVodToolBarStyler* FToolBarStyler = nullptr;
    TCustomVodToolBarStyler* FCurrentToolBarStyler = nullptr;
    TVodStyle FVodStyle = tsCustom;
    bool FStylerRemoved = false;
    bool FItones = false;
    bool FItonesBeingSet = false;
    bool FMetro = false;
    bool FOffice2013 = false;
    TGroupStyle FGroupStyle = gsClassic;
    bool FTabRoundEdges = true;
    bool FShow3D = true;
    bool FShadow = true;
    std::unique_ptr<TVistaPageBackground> FPageAppearance;
    std::unique_ptr<TTabAppearance> FTabAppearance;
    std::unique_ptr<TGlowButtonAppearance> FGlowButtonAppearance;
    std::unique_ptr<TGlowButtonAppearance> FPageGlowButtonAppearance;
    std::unique_ptr<TToolBarAppearance> FToolBarAppearance;
    std::unique_ptr<TCaptionAppearance> FCaptionAppearance;
    std::unique_ptr<TGroupAppearance> FGroupAppearance;
    std::unique_ptr<TContainerAppearance> FContainerAppearance;
    std::unique_ptr<TVistaTextBackground> FPagerCaption;
    TColor FToolBarCaptionTextColor = clNone;

    // ---- Fields: properties --------------------------------------------------------------
    TAntiAlias FAntiAlias = aaClearType;
    bool FAutoMDIButtons = false;
    bool FCanMove = true;
    std::unique_ptr<TVodPageCaption> FCaption;
    TCaptionButtons FCaptionButtons = AllCaptionButtons;
    TCustomImageList* FImages = nullptr;
    TCustomImageList* FDisabledImages = nullptr;
    bool FHidePagesOnDblClick = true;
    bool FEnableWheel = true;
    std::unique_ptr<TTabGroups> FTabGroups;
    std::unique_ptr<TATBTabSettings> FTabSettings;
    std::unique_ptr<TPersistence> FPersistence;
    bool FShowDisabledControlsHint = false;
    bool FShowHelpButton = true;
    bool FShowExpandCollapsButton = false;
    bool FShowNonSelectedTabs = false;
    bool FShowTabHint = false;
    std::unique_ptr<TVodHintInfo> FOfficeHint;
    int FPageLeftMargin = 0;
    int FPageRightMargin = 0;
    std::unique_ptr<TGDIPPicture> FHelpButtonPicture;
    std::unique_ptr<TGDIPPicture> FOptionPicture;
    std::unique_ptr<TGDIPPicture> FOptionDisabledPicture;
    std::unique_ptr<TGDIPPicture> FBrandingPicture;

    // ---- Fields: state -------------------------------------------------------------------
    bool FPropertiesLoaded = false;
    bool FFirstRun = true;
    int FUpdateCount = 0;
    bool FIsAeroVista = false;
    bool FOldAeroVista = false;
    bool FIsWin7 = true;
    bool FIsWin8 = true;
    bool FIsWin10 = true;
    bool FTabBackGroundShaded = false;
    bool FUseCaptionLayer = true;
    bool FHideState = false;
    int FOldHeight = 0;
    bool FMenuFrameShown = false;
    bool FDesignTime = false;
    TVodQuickAccessToolBar* FQuickAccessToolBar = nullptr;

    // Mouse on the tab row.
    bool FMouseDown = false;
    bool FChangeActiveTab = false;
    int FClickCount = 0;
    TTimer* FDblClickTimer = nullptr;
    TPoint FCaptionClickXY {-1, -1};
    bool FNonActiveMouseWheelOnFocus = false;
    // The form whose events the wheel filter sees (one pager per form).
    QPointer<TCustomForm> FHookedForm;

    // Office 2019 underline.
    bool FBold = false;
    TColor FLineColor = clNone;
    int FLineBottom = 0;
    int FCurLineStart = 0;
    int FCurLineEnd = 0;
    int FLineStartDelta = 0;
    int FLineEndDelta = 0;
    bool FAnimating = false;
    TTimer* FUnderlineTimer = nullptr;

    // Key tips and keyboard.
    std::vector<TShortCutHintWindow*> FShortCutHintWinList;
    bool FTabShortCutHintShowing = false;
    QString FTabShortCutChars;
    bool FALTDown = false;
    bool FOnlyALT = false;
    bool FIgnoreALT = false;
    bool FChangeByKeyPress = false;
    TVodCustomGlowButton* FLastDroppedCompactBtn = nullptr;
    TTimer* FShortCutTimer = nullptr;
    int FShortCutDelay = 0;
    // The focused window when ALT was pressed (RestoreFocus).
    QPointer<QWidget> FFocusCtrlH;
    // The application event filter over the key events of the pager's window.
    class TKeyWatch : public QObject {
    public:
        explicit TKeyWatch(TVodToolBarPager* Pager);
        ~TKeyWatch() override;
        bool AltHeld() const { return FAlt.Held; }
        bool F10Held() const { return FF10.Held; }

    protected:
        bool eventFilter(QObject* Watched, QEvent* Event) override;

    private:
        struct TKeyState {
            bool Held = false;
            quint64 ReleasedAt = 0;
        };
        TVodToolBarPager* FPager;
        TKeyState FAlt;
        TKeyState FF10;
        // The event last looked at and where: Qt hands an event nobody took on to the parent.
        const QEvent* FLastEvent = nullptr;
        int FLastType = 0;
        quint64 FLastTimestamp = 0;
        QPointer<QObject> FLastReceiver;
    };
    std::unique_ptr<TKeyWatch> FKeyWatch;
    // Makes the shortcut timer and the key watch (run time, once).
    void StartKeyWatch();
    // ALT or F10 pressed (not a repeat) as CM_DIALOGKEY tells it; any other key clears
    // FOnlyALT. Taken: the message's Result is 1 after the default handling; TakenAlone: 1
    // without it.
    enum class TDialogKeyAnswer { NotTaken, Taken, TakenAlone };
    TDialogKeyAnswer DialogKeyPressed(int Key);
    void ShortCutTimerTick(TObject* Sender);
    // Key-tip mode starts when the form is the active window: the pager takes the focus.
    void StartShortCutHintMode();
    // One typed key in key-tip mode: the matching over pages, the quick access toolbar and
    // the application button.
    void ProcessTabShortCutKey(WORD Key);
    // After a page's tip: its first visible group (on the floating ribbon's clone when
    // collapsed) takes the focus and the page shows its groups' tips.
    void ShowPageGroupShortCutHints(TVodPage* Page);
    // Whether the pager or a window inside it has the focus.
    bool FocusInside() const;

    // Caption bar buttons, help and expand/collapse buttons.
    TVodGlowButton* FCaptionCloseBtn = nullptr;
    TVodGlowButton* FCaptionMinBtn = nullptr;
    TVodGlowButton* FCaptionMaxBtn = nullptr;
    int FOldCapRightIndent = 0;
    TVodGlowButton* FHelpBtn = nullptr;
    TVodGlowButton* FExpCollapsBtn = nullptr;
    int FMDIButtonsWidth = 16;
    int FMDIButtonsSpace = 2;
    bool FMDIButtonsVisible = false;
    bool FMinimizeApp = true;
    std::unique_ptr<TPagerHints> FHints {NewHints()};
    // A left press on the caption waiting for the pointer to leave it by more than 2 pixels
    // ((-1, -1): none), in client coordinates.
    TPoint FCaptionPressXY {-1, -1};
    bool FBuildingCaptionButtons = false;
    // The form's window state (TWindowState) when the caption glyphs were last drawn.
    int FFormWindowState = 0;
    // The picture each tab row button shows ("*": HelpButtonPicture, else a resource name).
    QString FHelpPictureSource;
    QString FExpCollapsPictureSource;
    TPagerHints* NewHints();
    void HintsChanged();
    TVodGlowButton* NewCaptionButton(const std::function<void(TObject*)>& Click);
    // Loads one of this library's pictures (VodRibbonGlyphs.qrc) by its resource name.
    static void LoadRibbonGlyph(TGDIPPicture* Picture, const QString& Name);
    void ColourCaptionButton(TVodGlowButton* Button) const;
    void SetRedCloseColours() const;
    void RefreshCaptionGlyphs();
    void PlaceTabRowButton(TVodGlowButton*& Button, bool Show, const TRect& R);
    void ExpandCollapseMouseUp();
    bool InCaptionMoveArea(int X, int Y) const;
    void StartCaptionMove(std::optional<QPoint> PressedAt);
    void RestoreMaximizedUnderPointer(TPoint ScreenPoint);
    // Painting saw the form's window state change: the maximize glyph follows.
    void NoteFormWindowState();

    // Collapsed ribbon.
    bool FExpanded = true;
    int FExpandedHeight = 149;
    TMinimizedRibbonWindow* FMinimizedRibbonWindow = nullptr;
    bool FBlockHide = false;
    bool FStateSaved = false;

    // Hide state: whether the quick access toolbar and the application button were visible
    // before it (-1: there was none).
    int FHideQATVisible = -1;
    int FHideAppButtonVisible = -1;
};

// Registers the published properties of TVodToolBarPager.
void RegisterVodToolBarPagerClasses();
