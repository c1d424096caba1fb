#pragma once
// VodDWM: the desktop window manager's functions, bound at first use, and the composition
// test the toolbar library asks before drawing on glass.
//
// Linux has no desktop window manager library: the wrappers give their unavailable results
// (0, E_NOTIMPL, composition off) and callers take their plain branches. The libraries the
// styled UI library binds at run time are reached through a system library loader, which on
// this platform finds none; tests install a loader with fake entry points.
//
// Error model: nothing raises; unavailability is reported through the results.
//
// Thread-safety: the DWM wrappers are called on the UI thread and take no lock. The loader
// is set at start-up (or by a test) before any wrapper runs.
#include "platform/core/MessageWindow.h"

#include <QString>
#include <QtGlobal>
#include <functional>

using HRESULT = qint32;
using WPARAM = quintptr;
using LPARAM = qintptr;
using LRESULT = qintptr;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001);

// How the loaders reach a system library. Load gives a module handle (0: not there), Symbol
// an entry point of a module (nullptr: missing), Free releases a module.
struct TSystemLibraryLoader {
    std::function<quintptr(const QString& name)> Load;
    std::function<void*(quintptr module, const char* name)> Symbol;
    std::function<void(quintptr module)> Free;
};
// Installs a loader and returns the previous one; an empty loader restores the platform's,
// which finds no library.
TSystemLibraryLoader SetSystemLibraryLoader(TSystemLibraryLoader loader);
// The loader in use.
const TSystemLibraryLoader& SystemLibraryLoader();

// The frame margins of DwmExtendFrameIntoClientArea.
struct TMargins {
    int cxLeftWidth = 0;
    int cxRightWidth = 0;
    int cyTopHeight = 0;
    int cyBottomHeight = 0;
};

// The entry points' signatures.
using TDwmDefWindowProc = int (*)(HWND hWnd, unsigned msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult);
using TDwmExtendFrameIntoClientArea = HRESULT (*)(HWND hWnd, const TMargins* pMarInset);
using TDwmIsCompositionEnabled = HRESULT (*)(int* pfEnabled);

// Loads "DWMAPI.DLL" when no handle is held (a failed load is tried again next time).
void LoadDwmLibrary();
// DwmDefWindowProc: non-zero when the window manager handled the message; unavailable: 0
// with plResult untouched.
int CallDwmDefWindowProc(HWND hWnd, unsigned msg, WPARAM wParam, LPARAM lParam, LRESULT& plResult);
// DwmExtendFrameIntoClientArea; unavailable: E_NOTIMPL.
HRESULT CallDwmExtendFrameIntoClientArea(HWND hWnd, const TMargins& pMarInset);
// DwmIsCompositionEnabled; unavailable: E_NOTIMPL with pfEnabled untouched.
HRESULT CallDwmIsCompositionEnabled(int& pfEnabled);
// True when the system is Vista or later, CallDwmIsCompositionEnabled returns exactly S_OK
// and the flag is non-zero.
bool IsDwmCompositionEnabled();

// Unit exit: frees the library when it was loaded and forgets the cached entry points.
void FinalizeVodDWM();
