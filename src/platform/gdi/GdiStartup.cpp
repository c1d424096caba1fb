/*
 * Forwards GDI start-up to class registration and shutdown to font release.
 */
#include "platform/gdi/GdiStartup.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Graphics.h"

void InitializePlatformGdi()
{
    RegisterPlatformGdiClasses();
}

void FinalizePlatformGdi()
{
    ReleaseTextEngineFonts();
}
