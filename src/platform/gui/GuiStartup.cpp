/*
 * Runs the GUI library's start-up and shutdown as two plain call sequences: class registrations
 * precede the message box service and pointer tracking, and shutdown ends the hint service before
 * restoring the default cursor.
 */
#include "platform/gui/GuiStartup.h"

#include "platform/gui/Buttons.h"
#include "platform/gui/CheckLst.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Mouse.h"

void InitializePlatformGui()
{
    RegisterPlatformGuiClasses();
    RegisterFormsClasses();
    RegisterButtonsClasses();
    RegisterComCtrlsClasses();
    RegisterExtCtrlsClasses();
    RegisterCheckLstClasses();
    InstallScreenMessageBoxService();
    Mouse->StartTracking();
}

void FinalizePlatformGui()
{
    HintService->Shutdown();
    Screen->SetCursor(crDefault);
}
