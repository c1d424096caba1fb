/*
 * Streams a local file in 4096-byte blocks through a lookup table computed at compile time,
 * folding each byte into one running 32-bit value that is inverted at the end.
 */
#include "update/wucrc32.h"

#include "update/UpdateLocalFiles.h"

#include <QFile>

#include <array>

namespace {

constexpr std::array<quint32, 256> MakeTable()
{
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 value = n;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        table[n] = value;
    }
    return table;
}

constexpr std::array<quint32, 256> Table = MakeTable();

} // namespace

int FileCRC32(const QString& fileName)
{
    QFile file;
    if (!OpenLocalFile(file, fileName))
        return 0;
    quint32 value = 0xFFFFFFFFu;
    bool any = false;
    char block[4096];
    for (;;) {
        const qint64 count = file.read(block, sizeof block);
        // A read error ends the loop like the end of the file, so bytes read before it still
        // count.
        if (count <= 0)
            break;
        any = true;
        for (qint64 i = 0; i < count; ++i)
            value += Table[(value ^ quint8(block[i])) & 0xFF] ^ (value >> 8);
    }
    return any ? int(~value) : 0;
}
