#include "platform/gdiplus/GdiPlusStartup.h"

#include "platform/gdiplus/GdiPlusFacade.h"

#include <system_error>
#include <thread>

namespace {

GdiPlus::ULONG_PTR platformToken = 0;

std::thread& BackgroundStart()
{
    static std::thread thread;
    return thread;
}

void WaitForBackgroundStart()
{
    std::thread& thread = BackgroundStart();
    if (thread.joinable())
        thread.join();
}

void OpenSession()
{
    if (platformToken != 0 || !GdiPlus::LoadLibrary())
        return;
    const GdiPlus::GdiplusStartupInput input{1, nullptr, 1, 0};
    GdiPlus::GdiplusStartupOutput output{};
    if (GdiPlus::Startup(&platformToken, &input, &output) != GdiPlus::Ok)
        platformToken = 0;
}

} // namespace

void StartPlatformGdiPlusInBackground(std::vector<GdiPlus::GdiFontRequest> fonts, QStringList faces)
{
    std::thread& thread = BackgroundStart();
    if (platformToken != 0 || thread.joinable())
        return;
    try {
        thread = std::thread([fonts = std::move(fonts), faces = std::move(faces)] {
            // Loading libgdiplus maps and relocates the libraries it needs, which is most of
            // the start-up's library loading; here it runs beside the caller.
            OpenSession();
            if (platformToken == 0)
                return;
            // The shared set keeps each font for the first window that asks for it.
            for (const GdiPlus::GdiFontRequest& font : fonts)
                GdiPlus::GdiTextFont::Shared(font);
            for (const QString& face : faces)
                GdiPlus::FontFamilyExists(face);
        });
    } catch (const std::system_error&) {
        // No thread: InitializePlatformGdiPlus opens the session on the caller's thread.
    }
}

bool InitializePlatformGdiPlus(QString* error)
{
    WaitForBackgroundStart();
    if (!GdiPlus::LoadLibrary(error))
        return false;
    OpenSession();
    return true;
}

void FinalizePlatformGdiPlus()
{
    WaitForBackgroundStart();
    GdiPlus::ReleaseTextResources();
    if (platformToken == 0)
        return;
    GdiPlus::Shutdown(platformToken);
    platformToken = 0;
}
