// Loaded into a test program by its own test entries: a rename with flags fails with EINVAL, as
// on NFS and on FUSE file systems that do not implement them; while WIRELOOK_REFUSE_LINKS is
// set, a hard link fails with EPERM, as on a file system that makes none. Every other call goes
// through.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

// Tests find this symbol to know that they run with the refusals.
extern "C" __attribute__((visibility("default"))) const int WirelookRenameFlagsRefused = 1;

namespace {

bool LinksRefused()
{
    return std::getenv("WIRELOOK_REFUSE_LINKS") != nullptr;
}

} // namespace

extern "C" int renameat2(int oldFolder, const char* oldPath, int newFolder, const char* newPath, unsigned int flags)
{
    if (flags != 0) {
        errno = EINVAL;
        return -1;
    }
    return renameat(oldFolder, oldPath, newFolder, newPath);
}

extern "C" int linkat(int oldFolder, const char* oldPath, int newFolder, const char* newPath, int flags)
{
    if (LinksRefused()) {
        errno = EPERM;
        return -1;
    }
    using Real = int (*)(int, const char*, int, const char*, int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "linkat"));
    return real(oldFolder, oldPath, newFolder, newPath, flags);
}

extern "C" int link(const char* oldPath, const char* newPath)
{
    return linkat(AT_FDCWD, oldPath, AT_FDCWD, newPath, 0);
}
