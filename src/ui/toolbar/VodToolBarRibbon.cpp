/*
 * Turns a plain control pointer into a ribbon interface in two steps: a class name test, then a
 * dynamic_cast. A null control, or one that fails either step, yields nullptr, so callers need
 * only one check.
 */
#include "ui/toolbar/VodToolBarRibbon.h"

#include "platform/gui/Controls.h"

IVodRibbonPage* RibbonPageOf(TControl* control)
{
    if (!control || !control->InheritsFrom(RibbonPageClassName()))
        return nullptr;
    return dynamic_cast<IVodRibbonPage*>(control);
}

IVodRibbonPager* RibbonPagerOf(TControl* control)
{
    if (!control || !control->InheritsFrom(RibbonPagerClassName()))
        return nullptr;
    return dynamic_cast<IVodRibbonPager*>(control);
}

IVodMinimizedRibbonWindow* MinimizedRibbonWindowOf(TControl* control)
{
    if (!control || !control->InheritsFrom(MinimizedRibbonWindowClassName()))
        return nullptr;
    return dynamic_cast<IVodMinimizedRibbonWindow*>(control);
}

IVodCompactWindow* CompactWindowOf(TControl* control)
{
    // This test already rejects null, so the cast below needs no check of its own.
    if (!IsCompactWindow(control))
        return nullptr;
    return dynamic_cast<IVodCompactWindow*>(control);
}

bool IsCompactWindow(const TControl* control)
{
    return control && control->InheritsFrom(CompactWindowClassName());
}
