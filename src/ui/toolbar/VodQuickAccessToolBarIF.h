#pragma once
// What a toolbar item calls of the quick access toolbar that holds it
// (TVodCustomQuickAccessToolBar of the ribbon library, which implements this interface). An
// item read with such a parent keeps the link (TVodCustomToolBarControl::VodQuickAccessToolBar)
// and takes its images, styler and item height from it; nothing here includes the ribbon.
//
// Thread-safety: UI thread only.
#include "platform/gdiplus/GdiTypes.h"

class TCustomImageList;
class TCustomVodToolBarStyler;

class IVodQuickAccessToolBar {
public:
    virtual ~IVodQuickAccessToolBar() = default;
    // The images of the items, and those drawn while an item is disabled (nullptr when none).
    virtual TCustomImageList* Images() const = 0;
    virtual TCustomImageList* DisabledImages() const = 0;
    // The styler the items take their colours from with ParentStyler (nullptr when none).
    virtual TCustomVodToolBarStyler* GetToolBarStyler() const = 0;
    // The item area, in the quick access toolbar's client coordinates.
    virtual TRect GetControlsRect() const = 0;
    // Hides the overflow popup when it shows (an item clicked in it).
    virtual void HideOverflowWindow() = 0;
};
