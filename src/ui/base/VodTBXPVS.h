#pragma once
// VodTBXPVS: the visual-styles library loaded at start-up under a lock with a reference
// count, its table of 45 theme functions, and DrawThemeTextEx bound at first use.
//
// Linux has no visual-styles library: the system library loader finds none, the loader
// stays unloaded and CallDrawThemeTextEx returns E_NOTIMPL, so callers draw unthemed.
//
// Error model: a library lacking one of the 45 table functions raises EAssertionFailed
// "Assertion failure (VodTBXPVS, line <n>)" out of LoadThemeLibrary (the program stops at
// start-up); everything else reports through results.
//
// Thread-safety: LoadThemeLibrary and ReleaseThemeLibrary take the unit's lock (the loaded
// flag is tested before it without the lock). CallDrawThemeTextEx is for the UI thread.
#include "platform/gdi/Gdi.h"
#include "platform/rtl/SysUtils.h"
#include "ui/base/VodDWM.h"

#include <QString>
#include <array>

using HTHEME = quintptr;

// The 45 theme functions, in the order both theme loaders bind them.
inline constexpr int ThemeFunctionCount = 45;
extern const std::array<const char*, ThemeFunctionCount> ThemeFunctionNames;
using TThemeFunctionTable = std::array<void*, ThemeFunctionCount>;

// The options record of DrawThemeTextEx.
struct TDTTOpts {
    quint32 dwSize = sizeof(TDTTOpts);
    quint32 dwFlags = 0;
    COLORREF crText = 0;
    COLORREF crBorder = 0;
    COLORREF crShadow = 0;
    int iTextShadowType = 0;
    TPoint ptShadowOffset;
    int iBorderSize = 0;
    int iFontPropId = 0;
    int iColorPropId = 0;
    int iStateId = 0;
    int fApplyOverlay = 0;
    int iGlowSize = 0;
    void* pfnDrawTextCallback = nullptr;
    LPARAM lParam = 0;
};

using TDrawThemeTextEx = HRESULT (*)(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const char16_t* pszText,
                                     int cchText, quint32 dwTextFlags, TRect* pRect, const TDTTOpts* pOptions);

// Loads "UXTHEME.DLL" once (a handle below 32 is a failure) and binds the table; a second
// call while loaded does nothing.
void LoadThemeLibrary();
// Lowers the count (when above 0) and frees the library when it is loaded.
void ReleaseThemeLibrary();
bool ThemeLibraryLoaded();
int ThemeLibraryReferenceCount();
// The bound entry points (all nullptr while unloaded).
const TThemeFunctionTable& ThemeFunctions();

// DrawThemeTextEx with its nine arguments; E_NOTIMPL when the library is not loaded or has
// no such function. Uses the handle of LoadThemeLibrary and never loads the library itself.
HRESULT CallDrawThemeTextEx(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const QString& pszText, int cchText,
                            quint32 dwTextFlags, TRect* pRect, const TDTTOpts* pOptions);

// Unit start-up (LoadThemeLibrary) and exit (ReleaseThemeLibrary while the count is above 0;
// the DrawThemeTextEx entry point is forgotten).
void InitializeVodTBXPVS();
void FinalizeVodTBXPVS();
