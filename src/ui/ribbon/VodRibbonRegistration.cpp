// The library's registration entry point.
#include "ui/ribbon/VodRibbon.h"

#include "ui/ribbon/VodCompactWindow.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodPagerHints.h"
#include "ui/ribbon/VodQuickAccessToolBar.h"
#include "ui/ribbon/VodRibbonButtons.h"
#include "ui/ribbon/VodTabSettings.h"
#include "ui/ribbon/VodToolBarCustomizer.h"
#include "ui/ribbon/VodToolBarForm.h"
#include "ui/ribbon/VodToolBarPager.h"

// Registers the ribbon's classes in one call by running each unit's own registration function in
// turn, from the tab settings to the toolbar customizer; a further unit needs a line here to be
// reached through this entry point.
void RegisterRibbonClasses()
{
    RegisterVodTabSettingsClasses();
    RegisterVodPageClasses();
    RegisterVodPagerHintsClasses();
    RegisterVodToolBarPagerClasses();
    RegisterVodRibbonButtonClasses();
    RegisterVodCompactWindowClasses();
    RegisterVodQuickAccessToolBarClasses();
    RegisterVodToolBarFormClasses();
    RegisterVodToolBarCustomizerClasses();
}
