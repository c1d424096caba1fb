/*
 * Gives the program one call that registers the toolbar library's classes, by running each unit's
 * own registration function in a fixed sequence; it keeps no state.
 */
#include "ui/toolbar/VodToolBar.h"

#include "ui/toolbar/VodDockPanel.h"
#include "ui/toolbar/VodFloatingWindow.h"
#include "ui/toolbar/VodOptionSelector.h"
#include "ui/toolbar/VodToolBarAppearance.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarContainer.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarPersistence.h"
#include "ui/toolbar/VodToolBarStyler.h"
#include "ui/toolbar/VodToolBarStylers.h"

void RegisterVodToolBarClasses()
{
    // Nothing here reports a result, so a new toolbar unit is registered through this function
    // only if it gets its own line.
    RegisterVodToolBarAppearanceClasses();
    RegisterVodToolBarStylerClasses();
    RegisterVodToolBarStylers();
    RegisterVodToolBarControlClasses();
    RegisterVodToolBarButtonClasses();
    RegisterVodToolBarContainerClasses();
    RegisterVodToolBarPersistenceClasses();
    RegisterVodDockPanelClasses();
    RegisterVodFloatingWindowClasses();
    RegisterVodToolBarPopupClasses();
    RegisterVodOptionSelectorClasses();
}
