#pragma once
// Intel HEX files for tests: 16-byte data records for each block, then the end record
// (addresses below 64 KiB).
#include <QByteArray>

#include <map>

// blocks: address → bytes.
inline QByteArray IntelHexOf(const std::map<int, QByteArray>& blocks)
{
    QByteArray out;
    for (const auto& [address, data] : blocks) {
        for (qsizetype off = 0; off < data.size(); off += 16) {
            const QByteArray part = data.mid(off, 16);
            const int at = address + int(off);
            QByteArray record;
            record.append(char(part.size()));
            record.append(char(at >> 8));
            record.append(char(at & 0xFF));
            record.append(char(0));
            record.append(part);
            int sum = 0;
            for (char c : record)
                sum += uint8_t(c);
            record.append(char((-sum) & 0xFF));
            out += ':' + record.toHex().toUpper() + "\n";
        }
    }
    return out + ":00000001FF\n";
}
