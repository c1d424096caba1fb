// libFuzzer entry for the Intel HEX reader: records one by one, whole texts, and the bytes
// the bootloader worker makes of the accepted hex text.
#include "programmers/QvBootLoad.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QStringList list;
        const int result = ParseHexRecord(line, list);
        if (result < -4 || result > 1)
            __builtin_trap();
    }
    const QString hex = ParseHexText(text);
    // An accepted text is whole bytes of hex digits and always converts.
    if (hex.size() % 2 != 0)
        __builtin_trap();
    try {
        if (ImageFromHexText(hex.toLatin1()).size() != hex.size() / 2)
            __builtin_trap();
    } catch (const std::runtime_error&) {
        __builtin_trap();
    }
    try {
        ImageFromHexText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const std::runtime_error&) {
    }
    return 0;
}
