#pragma once
// What a toolbar reads and calls of the ribbon controls that may hold it: the ribbon page
// ("TVodPage"), the pager above it ("TVodToolBarPager"), the minimized ribbon's window
// ("TMinimizedRibbonWindow") and a compact toolbar's popup ("TCompactWindow").
//
// The toolbar recognises these parents by class name (InheritsFrom) and then
// reaches them through the interfaces below, which those classes implement; nothing here
// includes the ribbon. A control of such a class name that lacks the interface is treated
// as a plain parent (RibbonPageOf and the others answer nullptr).
//
// Thread-safety: UI thread only.
#include "ui/base/VodStyleIF.h"

#include <QString>

class TControl;
class TWinControl;
class TCustomVodToolBarStyler;
class TGDIPPicture;
class TGlowButtonAppearance;
class TVodCustomGlowButton;
class TVodCustomToolBar;

// A ribbon page: holds toolbars as ribbon groups, in its own order.
class IVodRibbonPage {
public:
    virtual ~IVodRibbonPage() = default;
    // The page's list of toolbars: the index of toolbar (-1 when absent) and the count.
    virtual int IndexOfToolBar(const TVodCustomToolBar* toolBar) const = 0;
    virtual int ToolBarCount() const = 0;
    // Moves toolbar to index of the list (index already within 0 .. count - 1).
    virtual void MoveToolBar(TVodCustomToolBar* toolBar, int index) = 0;
    // Places the page's toolbars again, in list order.
    virtual void PositionToolBars() = 0;
    // A toolbar of the page was shown (then the page reduces its groups) or hidden (then it
    // expands them), after placing its groups again.
    virtual void ToolBarVisibilityChanged(TVodCustomToolBar* toolBar, bool shown) = 0;
    // The page this page stands for while shown outside its pager (the floating ribbon of
    // a minimized pager), or nullptr.
    virtual TWinControl* SelfClone() const = 0;
    // Lets every group take its size again: a group's Compact changed.
    virtual void UpdateAllToolBars() = 0;
    // Fits the groups into the page's width again (reducing, enlarging, compacting or
    // expanding them), as when the page is resized.
    virtual void FitToolBars() = 0;

    // Group key tips: whether the page shows its groups' key tips now, and whether its own
    // key-tip window exists.
    virtual bool ToolBarShortCutShowing() const = 0;
    virtual bool HasShortCutHintWindow() const = 0;
    virtual void ShowToolBarShortCuts() = 0;
    virtual void HideToolBarShortCuts() = 0;
    // The key-tip letters typed so far (upper or lower case, as typed).
    virtual QString ShortCutChars() const = 0;
    virtual void SetShortCutChars(const QString& chars) = 0;
    // Matches ShortCutChars over the groups (each group's ProcessShortCutHintKeys); True when
    // a key tip was completed and its button activated.
    virtual bool ProcessShortCutHintKeys() = 0;
};

// The pager side that toolbars read. The pager also implements IVodToolBarStylerClient,
// whose ToolBarStyler() (the assigned styler, nullptr when none) the toolbar reads too.
class IVodRibbonPager {
public:
    virtual ~IVodRibbonPager() = default;
    // The styler the pager paints with (never nullptr) and its own internal styler.
    virtual TCustomVodToolBarStyler* CurrentToolBarStyler() const = 0;
    virtual TCustomVodToolBarStyler* InternalToolBarStyler() const = 0;
    // The pager paints from colour tones (its own appearance objects) instead of a styler.
    virtual bool UsesColorTones() const = 0;
    // The glow-button appearance of colour-tone mode.
    virtual TGlowButtonAppearance* PagerGlowButtonAppearance() const = 0;
    // The pager's form-wide style (UIStyle).
    virtual TVodStyle PagerUIStyle() const = 0;
    // Disabled controls on the pager's pages show their hints.
    virtual bool ShowDisabledControlsHint() const = 0;
    // Tab corners are rounded (a compact button in colour-tone mode follows them).
    virtual bool TabRoundEdges() const = 0;
    // The option pictures the pager's groups share (ParentOptionPicture).
    virtual TGDIPPicture* PagerOptionPicture() const = 0;
    virtual TGDIPPicture* PagerOptionDisabledPicture() const = 0;

    // Keyboard: the next focus change of the pager comes from a key (Esc or Up from a group).
    virtual bool ChangeByKeyPress() const = 0;
    virtual void SetChangeByKeyPress(bool value) = 0;
    // Gives the focus back to where it was before the ribbon took it.
    virtual void RestoreFocus() = 0;
    // Shows the key tips of the pager's tabs again.
    virtual void ShowTabShortCuts() = 0;

    // The floating ribbon of a minimized pager: whether it shows, and hiding it.
    virtual bool FloatingRibbonShowing() const = 0;
    virtual void HideFloatingRibbon() = 0;

    // The compact button whose popup closed last, and focusing the compact button under the
    // mouse pointer after such a close.
    virtual TVodCustomGlowButton* LastDroppedCompactBtn() const = 0;
    virtual void SetLastDroppedCompactBtn(TVodCustomGlowButton* button) = 0;
    virtual void FocusCompactButtonUnderMouse() = 0;
};

// The window of a minimized ribbon: it shows a page of its pager.
class IVodMinimizedRibbonWindow {
public:
    virtual ~IVodMinimizedRibbonWindow() = default;
    // The pager (a "TVodToolBarPager"), or nullptr.
    virtual TWinControl* Pager() const = 0;
    // Losing the activation hides the window while this is True.
    virtual bool HideOnDeActivate() const = 0;
    virtual void SetHideOnDeActivate(bool value) = 0;
    // Whether the window may hide now (no popup of it is open).
    virtual bool CanHide() const = 0;
};

// A compact group's popup ("TCompactWindow"), a form made by class name through the class
// registry and owned by the group. It shows the group's clone and tells the group when it
// closes (CompactButtonDropped on the clone) and when it has hidden (PostCompactWindowHide on
// the group).
class IVodCompactWindow {
public:
    virtual ~IVodCompactWindow() = default;
    // Makes the window a frameless popup of control's window (the group is its parent);
    // placed in screen coordinates.
    virtual void SetPopupParent(TWinControl* control) = 0;
    // The toolbar the window shows (the clone): it becomes the window's child.
    virtual TVodCustomToolBar* ToolBar() const = 0;
    virtual void SetToolBar(TVodCustomToolBar* toolBar) = 0;
    // Sizes the window to its toolbar.
    virtual void SetWindowSize() = 0;
    // The compact button the window drops down from.
    virtual TVodCustomGlowButton* DropDownButton() const = 0;
    virtual void SetDropDownButton(TVodCustomGlowButton* button) = 0;
    // Gives the window its region with round corners for its current size.
    virtual void SetRoundRegion() = 0;
    // Showing and hiding the popup; hiding tells the group.
    virtual void ShowPopup() = 0;
    virtual void HidePopup() = 0;
    // Losing the activation hides the window while this is True.
    virtual bool HideOnDeActivate() const = 0;
    virtual void SetHideOnDeActivate(bool value) = 0;
};

// The class names of the ribbon parents.
inline QString RibbonPageClassName()
{
    return QStringLiteral("TVodPage");
}
inline QString RibbonPagerClassName()
{
    return QStringLiteral("TVodToolBarPager");
}
inline QString MinimizedRibbonWindowClassName()
{
    return QStringLiteral("TMinimizedRibbonWindow");
}
inline QString CompactWindowClassName()
{
    return QStringLiteral("TCompactWindow");
}

// The control as a ribbon page, pager or minimized ribbon window: nullptr unless its class
// name (or an ancestor's) is the one above and it implements the interface.
IVodRibbonPage* RibbonPageOf(TControl* control);
IVodRibbonPager* RibbonPagerOf(TControl* control);
IVodMinimizedRibbonWindow* MinimizedRibbonWindowOf(TControl* control);
IVodCompactWindow* CompactWindowOf(TControl* control);
// Whether control's class is a compact toolbar's popup window.
bool IsCompactWindow(const TControl* control);
