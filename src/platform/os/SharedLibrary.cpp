/*
 * Load opens a library once with dlopen and lets the wrapper's callback fill its function table
 * through TResolver. FErrorText links the steps: an open failure or missing symbol sets it, and
 * the library counts as ready only while it is empty.
 */
#include "platform/os/SharedLibrary.h"

#include <dlfcn.h>

#include <cstring>
#include <map>
#include <string>

namespace {

std::mutex ReplacementLock;
std::map<std::string, std::string>& Replacements()
{
    static std::map<std::string, std::string> replacements;
    return replacements;
}

std::string FileToOpen(const char* fileName)
{
    std::lock_guard<std::mutex> guard(ReplacementLock);
    const auto found = Replacements().find(fileName);
    return found == Replacements().end() ? std::string(fileName) : found->second;
}

} // namespace

// Only the pointer is kept, so the name must outlive the object, as a string literal does.
TSharedLibrary::TSharedLibrary(const char* fileName) : FFileName(fileName) {}

void* TSharedLibrary::TResolver::Symbol(const char* name)
{
    void* symbol = dlsym(FOwner.FHandle, name);
    // Only the first missing function is reported; later ones leave the text alone.
    if (!symbol && FOwner.FErrorText.isEmpty())
        FOwner.FErrorText = QStringLiteral("%1 cannot be used: it has no %2").arg(QLatin1String(FOwner.FFileName),
                                                                                   QLatin1String(name));
    return symbol;
}

bool TSharedLibrary::Load(const std::function<void(TResolver&)>& resolve)
{
    std::call_once(FOnce, [&] {
        const std::string file = FileToOpen(FFileName);
        // RTLD_NOW makes unresolved dependencies fail here instead of at a later call; RTLD_LOCAL
        // keeps the symbols out of other libraries' lookups.
        FHandle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!FHandle) {
            const char* reason = dlerror();
            FErrorText = QStringLiteral("%1 cannot be loaded: %2")
                             .arg(QLatin1String(FFileName), QString::fromLocal8Bit(reason ? reason : "unknown error"));
            return;
        }
        TResolver resolver(*this);
        resolve(resolver);
        // A library without one of the functions stays open but unused.
        FReady = FErrorText.isEmpty();
    });
    return FReady;
}

void ReplaceSharedLibraryForTest(const char* fileName, const char* replacement)
{
    std::lock_guard<std::mutex> guard(ReplacementLock);
    Replacements()[fileName] = replacement;
}
