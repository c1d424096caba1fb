/*
 * Fills one table with libgdiplus's entry points by name, then raises a flag that lets later calls
 * skip loading.
 */
#include "platform/gdiplus/GdiPlusFlat.h"

#include "platform/os/SharedLibrary.h"

#include <cstdio>
#include <cstdlib>

namespace GdiPlus {

namespace Detail {
LibraryEntryPoints entryPoints;
std::atomic<bool> entryPointsReady{false};
} // namespace Detail

namespace {

TSharedLibrary GdiPlusLibrary(LibraryName);

} // namespace

bool LoadLibrary(QString* error)
{
    const bool loaded = GdiPlusLibrary.Load([](TSharedLibrary::TResolver& resolve) {
// Facade-only functions are resolved too, though the header gives them no call object.
#define WL_GDIPLUS_FLAT(result, name, parameters) resolve(Detail::entryPoints.name, #name);
#define WL_GDIPLUS_FACADE_ONLY WL_GDIPLUS_FLAT
#include "platform/gdiplus/GdiPlusFlatFunctions.h"
#undef WL_GDIPLUS_FLAT
#undef WL_GDIPLUS_FACADE_ONLY
    });
    // The release store pairs with the acquire load in Library(), so a thread seeing true also
    // sees the filled pointers.
    if (loaded)
        Detail::entryPointsReady.store(true, std::memory_order_release);
    else if (error)
        *error = GdiPlusLibrary.ErrorText() + QStringLiteral(". Drawing needs it: install the package libgdiplus.");
    return loaded;
}

void Detail::LoadLibraryOrAbort()
{
    QString error;
    if (LoadLibrary(&error))
        return;
    std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    // Library() returns a reference and cannot report failure.
    std::abort();
}

} // namespace GdiPlus
