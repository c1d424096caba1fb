#pragma once
// Shared by the ZIP engine's tests.
#include "zip/ZFExcept.h"

#include <QByteArray>

#include <csignal>
#include <cstdint>
#include <sys/resource.h>

// The native error an operation raises, or -1 when it raises none.
template <class F>
int NativeErrorOf(F&& operation)
{
    try {
        operation();
    } catch (const EZFException& error) {
        return error.NativeError();
    }
    return -1;
}

// Bytes that do not compress, the same for the same seed.
inline QByteArray NoiseBytes(int size, uint32_t seed)
{
    QByteArray data(size, '\0');
    for (char& byte : data) {
        seed = seed * 1103515245u + 12345u;
        byte = char(seed >> 24);
    }
    return data;
}

// While it lives, no file of this process grows past limit bytes (0: no limit): a write that
// would fails short, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        if (limit == 0 || getrlimit(RLIMIT_FSIZE, &Saved) != 0)
            return;
        OldHandler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit lower = Saved;
        lower.rlim_cur = limit;
        Active = setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    ~FileSizeLimit()
    {
        if (Active)
            setrlimit(RLIMIT_FSIZE, &Saved);
        if (OldHandler != SIG_ERR)
            signal(SIGXFSZ, OldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit Saved {};
    sighandler_t OldHandler = SIG_ERR;
    bool Active = false;
};
