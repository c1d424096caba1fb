#include "platform/gui/GuiStartup.h"

#include "platform/gui/Dialogs.h"
#include "platform/gui/Forms.h"

void InitializePlatformGui()
{
    InstallScreenMessageBoxService();
}

void FinalizePlatformGui()
{
    Screen->SetCursor(crDefault);
}
