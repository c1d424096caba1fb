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
    // Errors that destructors of the run-time library cannot raise reach the guard.
    SetUnraisableExceptionHandler(
        [](std::exception_ptr error) { GuardedCall([&] { std::rethrow_exception(error); }); });
}

void FinalizePlatformCore()
{
    BeginShutdown();
    delete Application;
    Application = nullptr;
}
