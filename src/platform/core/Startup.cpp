#include "platform/core/Startup.h"

#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Properties.h"

void InitializePlatformCore()
{
    InitializeDispatch();
    EndShutdown();
    if (!Application)
        Application = new TApplication;
    RegisterPlatformCoreClasses();
}

void FinalizePlatformCore()
{
    BeginShutdown();
    delete Application;
    Application = nullptr;
}
