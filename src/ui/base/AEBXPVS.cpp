// The second theme loader: its own binding of the visual-styles library.
#include "ui/base/AEBXPVS.h"

namespace {

// Holds one process-wide binding of the visual-styles functions: a library handle, a loaded flag
// and a table filled by index from the shared list of names. Start-up loads and exit frees, and
// both test the flag, so a second load or free in a row does nothing.
quintptr apiLibrary = 0;
bool apiLoaded = false;
TThemeFunctionTable apiFunctions{};

} // namespace

void LoadThemeApiTable()
{
    if (apiLoaded)
        return;
    const quintptr module = SystemLibraryLoader().Load(QStringLiteral("UXTHEME.DLL"));
    if (module < 32)
        return;
    apiLibrary = module;
    // Set before the binding loop, so that FreeThemeApiTable still releases the library when a
    // missing function throws.
    apiLoaded = true;
    for (int index = 0; index < ThemeFunctionCount; ++index) {
        apiFunctions[size_t(index)] = SystemLibraryLoader().Symbol(apiLibrary, ThemeFunctionNames[size_t(index)]);
        if (!apiFunctions[size_t(index)])
            throw EAssertionFailed(QStringLiteral("Assertion failure (AEBXPVS, line %1)").arg(__LINE__));
    }
}

void FreeThemeApiTable()
{
    if (!apiLoaded)
        return;
    SystemLibraryLoader().Free(apiLibrary);
    apiLibrary = 0;
    apiLoaded = false;
    apiFunctions.fill(nullptr);
}

bool ThemeApiTableLoaded()
{
    return apiLoaded;
}

const TThemeFunctionTable& ThemeApiTable()
{
    return apiFunctions;
}

void InitializeAEBXPVS()
{
    LoadThemeApiTable();
}

void FinalizeAEBXPVS()
{
    FreeThemeApiTable();
}
