// Run-time binding of the desktop window manager's functions.
#include "ui/base/VodDWM.h"

#include "ui/base/VodStyleIF.h"

namespace {

// The function-local static is built on first use, so a call made while other globals are still
// being set up finds it constructed. It starts empty; read it through SystemLibraryLoader, which
// fills in the platform's loader first.
TSystemLibraryLoader& Loader()
{
    static TSystemLibraryLoader loader;
    return loader;
}

// The platform's loader: neither the window manager's nor the visual-style library exists here.
TSystemLibraryLoader PlatformLoader()
{
    TSystemLibraryLoader loader;
    loader.Load = [](const QString&) -> quintptr { return 0; };
    loader.Symbol = [](quintptr, const char*) -> void* { return nullptr; };
    loader.Free = [](quintptr) {};
    return loader;
}

quintptr dwmLibrary = 0;
void* dwmDefWindowProc = nullptr;
void* dwmExtendFrameIntoClientArea = nullptr;
void* dwmIsCompositionEnabled = nullptr;

// The entry point, looked up and cached on first use; a missing one is looked up again.
void* Bind(void*& cached, const char* name)
{
    if (cached)
        return cached;
    LoadDwmLibrary();
    if (!dwmLibrary)
        return nullptr;
    cached = SystemLibraryLoader().Symbol(dwmLibrary, name);
    return cached;
}

} // namespace

TSystemLibraryLoader SetSystemLibraryLoader(TSystemLibraryLoader loader)
{
    // Taken through SystemLibraryLoader, so the caller gets back a usable loader even when none
    // was installed before. The library handle and cached entry points stay as they are and keep
    // coming from the old loader until FinalizeVodDWM runs.
    TSystemLibraryLoader previous = SystemLibraryLoader();
    Loader() = loader.Load ? std::move(loader) : PlatformLoader();
    return previous;
}

const TSystemLibraryLoader& SystemLibraryLoader()
{
    if (!Loader().Load)
        Loader() = PlatformLoader();
    return Loader();
}

void LoadDwmLibrary()
{
    if (!dwmLibrary)
        dwmLibrary = SystemLibraryLoader().Load(QStringLiteral("DWMAPI.DLL"));
}

int CallDwmDefWindowProc(HWND hWnd, unsigned msg, WPARAM wParam, LPARAM lParam, LRESULT& plResult)
{
    auto function = reinterpret_cast<TDwmDefWindowProc>(Bind(dwmDefWindowProc, "DwmDefWindowProc"));
    return function ? function(hWnd, msg, wParam, lParam, &plResult) : 0;
}

HRESULT CallDwmExtendFrameIntoClientArea(HWND hWnd, const TMargins& pMarInset)
{
    auto function = reinterpret_cast<TDwmExtendFrameIntoClientArea>(
        Bind(dwmExtendFrameIntoClientArea, "DwmExtendFrameIntoClientArea"));
    return function ? function(hWnd, &pMarInset) : E_NOTIMPL;
}

HRESULT CallDwmIsCompositionEnabled(int& pfEnabled)
{
    auto function =
        reinterpret_cast<TDwmIsCompositionEnabled>(Bind(dwmIsCompositionEnabled, "DwmIsCompositionEnabled"));
    return function ? function(&pfEnabled) : E_NOTIMPL;
}

bool IsDwmCompositionEnabled()
{
    // Tested first, so an older system does not even try to load the library.
    if (!IsVistaOrLater())
        return false;
    int enabled = 0;
    // S_FALSE (1) is a success code too, but counts as composition off here.
    return CallDwmIsCompositionEnabled(enabled) == S_OK && enabled != 0;
}

void FinalizeVodDWM()
{
    // Freed through the current loader while the handle is still known. The cached pointers are
    // cleared because they point into the released module; the next wrapper call loads it afresh.
    if (dwmLibrary)
        SystemLibraryLoader().Free(dwmLibrary);
    dwmLibrary = 0;
    dwmDefWindowProc = nullptr;
    dwmExtendFrameIntoClientArea = nullptr;
    dwmIsCompositionEnabled = nullptr;
}
