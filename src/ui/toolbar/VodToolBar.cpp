/*
 * Holds the tone records and window message ids that toolbar controls share, and fills them when a
 * counted start-up goes from 0 to 1. Until then each id is 0.
 */
#include "ui/toolbar/VodToolBar.h"

#include "platform/core/MessageWindow.h"

TColorTones MetroColorTones;
TColorTones Office2013ColorTones;

unsigned WM_TBCOMPACTWINHIDE = 0;
unsigned WM_TBSETAEROVISTA = 0;
unsigned WM_TBPSETIGNOREALT = 0;
unsigned WM_TBFUPDATECONTEXTMENU = 0;
unsigned WM_TBSETMETRO = 0;
unsigned WM_TBREVERTMETRO = 0;
unsigned WM_TBSETOFFICE2013 = 0;
unsigned WM_TBSHOWSHORTCUTHINT = 0;

namespace {
int StartupCount = 0;
} // namespace

void InitializeVodToolBar()
{
    if (StartupCount++ != 0)
        return;
    MetroColorTones = ClearColorTones();
    Office2013ColorTones = ClearColorTones();
    WM_TBCOMPACTWINHIDE = RegisterWindowMessage(QStringLiteral("TBCompactWinHide"));
    WM_TBSETAEROVISTA = RegisterWindowMessage(QStringLiteral("TBSetAeroVista"));
    WM_TBPSETIGNOREALT = RegisterWindowMessage(QStringLiteral("TBPSetIgnoreALT"));
    WM_TBFUPDATECONTEXTMENU = RegisterWindowMessage(QStringLiteral("TBFUpdateContextMenu"));
    WM_TBSETMETRO = RegisterWindowMessage(QStringLiteral("TBSetMetro"));
    WM_TBREVERTMETRO = RegisterWindowMessage(QStringLiteral("TBRevertMetro"));
    WM_TBSETOFFICE2013 = RegisterWindowMessage(QStringLiteral("TBSetOffice2013"));
    WM_TBSHOWSHORTCUTHINT = RegisterWindowMessage(QStringLiteral("TBShowShortCutHint"));
}

void FinalizeVodToolBar()
{
    // Calls pair up: after two start-ups, one call here leaves 1, so the next InitializeVodToolBar
    // still skips its work. The test keeps the counter from reaching -1, which would make that
    // start-up return early as well.
    if (StartupCount > 0)
        --StartupCount;
}
