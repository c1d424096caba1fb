#include "platform/rtl/SystemRandom.h"

#include <cerrno>
#include <cstdlib>
#include <sys/random.h>

void GetRandomBytes(void* buffer, size_t count)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (count) {
        const ssize_t got = getrandom(bytes, count, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            std::abort();  // the kernel always has random bytes after boot
        }
        bytes += got;
        count -= size_t(got);
    }
}

uint32_t RandomBelow(uint32_t bound)
{
    // Rejection sampling keeps the values uniform.
    const uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    uint32_t value;
    do
        GetRandomBytes(&value, sizeof value);
    while (value >= limit);
    return value % bound;
}
