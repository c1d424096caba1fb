#include "platform/gdiplus/GdiPlusStartup.h"

#include "platform/gdiplus/GdiPlusFacade.h"
#include "platform/gdiplus/GdiText.h"

namespace {

GdiPlus::ULONG_PTR platformToken = 0;

} // namespace

void InitializePlatformGdiPlus()
{
    if (platformToken != 0)
        return;
    const GdiPlus::GdiplusStartupInput input{1, nullptr, 1, 0};
    GdiPlus::GdiplusStartupOutput output{};
    if (GdiPlus::Startup(&platformToken, &input, &output) != GdiPlus::Ok)
        platformToken = 0;
}

void FinalizePlatformGdiPlus()
{
    GdiPlus::ReleaseTextResources();
    if (platformToken == 0)
        return;
    GdiPlus::Shutdown(platformToken);
    platformToken = 0;
}
