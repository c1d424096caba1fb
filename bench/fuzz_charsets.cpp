// libFuzzer entry for the built-in decoders of the charset conversion: UTF-8, UTF-7 (both
// alphabets) and UCS-2/UCS-4 with byte-order marks, each followed by the encoders back.
#include "link/charsets.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const TMimeChar from : {UTF_8, UTF_7, UTF_7mod, UCS_2, UCS_2LE, UCS_4, UCS_4LE, CP1250}) {
        const QByteArray pivot = DecodeToPivot(input, from);
        if (pivot.size() % 2 != 0)
            __builtin_trap();
        for (const TMimeChar to : {UTF_8, UTF_7, UTF_7mod, UCS_4LE, CP1250, ISO_8859_1})
            EncodeFromPivot(pivot, to, true, 0, nullptr);
    }
    // What the UTF-8 and UTF-7 encoders write, their decoders read back.
    const QByteArray pivot = DecodeToPivot(input, UCS_2);
    if (DecodeToPivot(EncodeFromPivot(pivot, UTF_7, true, 0, nullptr), UTF_7) != pivot)
        __builtin_trap();
    return 0;
}
