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
class TGlowButtonAppearance;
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
};

// The window of a minimized ribbon: it shows a page of its pager.
class IVodMinimizedRibbonWindow {
public:
    virtual ~IVodMinimizedRibbonWindow() = default;
    // The pager (a "TVodToolBarPager"), or nullptr.
    virtual TWinControl* Pager() const = 0;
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
// Whether control's class is a compact toolbar's popup window.
bool IsCompactWindow(const TControl* control);
