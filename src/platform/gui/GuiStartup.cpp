#include "platform/gui/GuiStartup.h"

#include "platform/gui/Dialogs.h"
#include "platform/gui/Forms.h"

void InitializePlatformGui()
{
    RegisterPlatformGuiClasses();
    InstallScreenMessageBoxService();
}

void FinalizePlatformGui()
{
    HintService->Shutdown();
    Screen->SetCursor(crDefault);
}
