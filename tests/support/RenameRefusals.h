#pragma once
// The rounds of a test that places files where the file system refuses rename flags and hard
// links. The refusals come from a preload (support/preload/NoRenameFlagsPreload.cpp) that the
// test programs' own entries load: without it a file system is taken as it is.
#include <cstdlib>
#include <dlfcn.h>
#include <functional>

// Runs round once as the file system is (with the preload: rename flags refused), and under the
// preload once more with hard links refused too; label names the round.
inline void ForEachRenameRefusal(const std::function<void(const char* label)>& round)
{
    const bool preloaded = ::dlsym(RTLD_DEFAULT, "WirelookRenameFlagsRefused") != nullptr;
    struct Restore {
        ~Restore() { ::unsetenv("WIRELOOK_REFUSE_LINKS"); }
    } restore;
    round(preloaded ? "rename flags refused" : "rename flags taken");
    if (!preloaded)
        return;
    ::setenv("WIRELOOK_REFUSE_LINKS", "1", 1);
    round("rename flags and hard links refused");
}
