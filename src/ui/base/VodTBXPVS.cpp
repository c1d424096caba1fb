// The first theme loader: the visual-styles library under a lock with a reference count.
#include "ui/base/VodTBXPVS.h"

#include <atomic>
#include <mutex>

// The position of a name is its slot in the function table, so reordering names moves the entry
// points callers index. A list shorter than ThemeFunctionCount would end in null names.
const std::array<const char*, ThemeFunctionCount> ThemeFunctionNames = {
    "OpenThemeData",
    "CloseThemeData",
    "DrawThemeBackground",
    "DrawThemeText",
    "GetThemeBackgroundContentRect",
    "GetThemeBackgroundExtent",
    "GetThemeTextExtent",
    "GetThemeTextMetrics",
    "GetThemeBackgroundRegion",
    "HitTestThemeBackground",
    "DrawThemeEdge",
    "DrawThemeIcon",
    "IsThemePartDefined",
    "IsThemeBackgroundPartiallyTransparent",
    "GetThemeColor",
    "GetThemeMetric",
    "GetThemeString",
    "GetThemeBool",
    "GetThemeInt",
    "GetThemeEnumValue",
    "GetThemePosition",
    "GetThemeFont",
    "GetThemeRect",
    "GetThemeMargins",
    "GetThemeIntList",
    "SetWindowTheme",
    "GetThemeFilename",
    "GetThemeSysColor",
    "GetThemeSysColorBrush",
    "GetThemeSysBool",
    "GetThemeSysSize",
    "GetThemeSysFont",
    "GetThemeSysString",
    "GetThemeSysInt",
    "IsThemeActive",
    "IsAppThemed",
    "GetWindowTheme",
    "EnableThemeDialogTexture",
    "IsThemeDialogTextureEnabled",
    "GetThemeAppProperties",
    "SetThemeAppProperties",
    "GetCurrentThemeName",
    "GetThemeDocumentationProperty",
    "DrawThemeParentBackground",
    "EnableTheming",
};

namespace {

std::mutex themeLock;
quintptr themeLibrary = 0;
// Atomic because LoadThemeLibrary and ThemeLibraryLoaded read it without taking themeLock.
std::atomic<bool> themeLoaded{false};
int referenceCount = 0;
TThemeFunctionTable themeFunctions{};
// Kept out of the table because a library without this function is tolerated: the call answers
// E_NOTIMPL, where a missing table entry throws.
void* drawThemeTextEx = nullptr;

} // namespace

void LoadThemeLibrary()
{
    if (themeLoaded)
        return;
    std::lock_guard lock(themeLock);
    const quintptr module = SystemLibraryLoader().Load(QStringLiteral("UXTHEME.DLL"));
    // Leaving before any state is touched keeps the count at 0 and the table null, so a later call
    // tries the load again.
    if (module < 32)
        return;
    themeLibrary = module;
    ++referenceCount;
    themeLoaded = true;
    for (int index = 0; index < ThemeFunctionCount; ++index) {
        themeFunctions[size_t(index)] = SystemLibraryLoader().Symbol(themeLibrary, ThemeFunctionNames[size_t(index)]);
        if (!themeFunctions[size_t(index)])
            throw EAssertionFailed(QStringLiteral("Assertion failure (VodTBXPVS, line %1)").arg(__LINE__));
    }
}

// After one successful load the count drops from 1 to 0 and the module is freed. A further call
// finds the count at 0 and the flag clear, and changes nothing.
void ReleaseThemeLibrary()
{
    std::lock_guard lock(themeLock);
    if (referenceCount > 0)
        --referenceCount;
    if (themeLoaded) {
        SystemLibraryLoader().Free(themeLibrary);
        themeLibrary = 0;
        themeLoaded = false;
        // The addresses point into the module just freed, so none may stay in the table.
        themeFunctions.fill(nullptr);
    }
}

bool ThemeLibraryLoaded()
{
    return themeLoaded;
}

int ThemeLibraryReferenceCount()
{
    return referenceCount;
}

// Returns a reference to the live table, not a copy: a caller that keeps it sees the entries turn
// null on release.
const TThemeFunctionTable& ThemeFunctions()
{
    return themeFunctions;
}

HRESULT CallDrawThemeTextEx(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const QString& pszText, int cchText,
                            quint32 dwTextFlags, TRect* pRect, const TDTTOpts* pOptions)
{
    if (!drawThemeTextEx) {
        if (!themeLibrary)
            return E_NOTIMPL;
        // Only a successful lookup is remembered; after a failed one the next call asks the
        // library again.
        drawThemeTextEx = SystemLibraryLoader().Symbol(themeLibrary, "DrawThemeTextEx");
        if (!drawThemeTextEx)
            return E_NOTIMPL;
    }
    auto function = reinterpret_cast<TDrawThemeTextEx>(drawThemeTextEx);
    return function(hTheme, hdc, iPartId, iStateId, reinterpret_cast<const char16_t*>(pszText.utf16()), cchText,
                    dwTextFlags, pRect, pOptions);
}

void InitializeVodTBXPVS()
{
    LoadThemeLibrary();
}

void FinalizeVodTBXPVS()
{
    // Each pass lowers the count by one, which ends the loop; when nothing was loaded it does not
    // run.
    while (referenceCount > 0)
        ReleaseThemeLibrary();
    // The entry point belonged to the library just freed.
    drawThemeTextEx = nullptr;
}
