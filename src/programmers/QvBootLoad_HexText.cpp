// Intel HEX records and text, and the bytes the bootloader worker makes of hex text.
#include "programmers/QvBootLoad.h"

#include "platform/rtl/HexDigit.h"

#include <stdexcept>

namespace {

// The value of the two hex digits at 1-based position pos; -1 when they are not hex or the
// field is not wholly inside the line.
int HexByteAt(const QString& line, int pos)
{
    if (pos + 1 > line.size())
        return -1;
    const int high = HexDigitValue(line[pos - 1].unicode());
    const int low = HexDigitValue(line[pos].unicode());
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

} // namespace

int ParseHexRecordEx(const QString& line, QStringList& list, THexRecord* record)
{
    if (line.isEmpty())
        return -4;
    if (line[0] != QLatin1Char(':'))
        return -1;
    const int n = HexByteAt(line, 2);
    const int addrHi = HexByteAt(line, 4);
    const int addrLo = HexByteAt(line, 6);
    const int type = HexByteAt(line, 8);
    if (n < 0 || addrHi < 0 || addrLo < 0 || type < 0)
        return -4;
    if (type > 5)
        return -2;
    int sum = n + addrHi + addrLo + type;
    QString data;
    QByteArray bytes;
    int checksumPos = 10;
    if (type != 1) {
        for (int i = 0; i < n; ++i) {
            const int value = HexByteAt(line, 10 + 2 * i);
            if (value < 0)
                return -4;
            sum += value;
            bytes.append(char(value));
            if (type == 0)
                data += line.mid(9 + 2 * i, 2);
        }
        if (type == 0)
            list.append(data);
        checksumPos = 10 + 2 * n;
    }
    const int checksum = HexByteAt(line, checksumPos);
    if (checksum < 0)
        return -4;
    if (((sum + checksum) & 0xFF) != 0)
        return -3;
    if (record) {
        record->type = type;
        record->address = (addrHi << 8) | addrLo;
        record->data = bytes;
    }
    return type == 1 ? 1 : 0;
}

int ParseHexRecord(const QString& line, QStringList& list)
{
    return ParseHexRecordEx(line, list, nullptr);
}

QString ParseHexText(const QString& text)
{
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    // A file is accepted only when every record is sound, there is exactly one end-of-file
    // record and the data records follow each other without gaps in ascending address order
    // (the image is the data fields in file order, so any other file would be misplaced).
    QStringList collected;
    int endRecords = 0;
    qint64 base = 0;
    qint64 next = -1;
    for (const QString& line : lines) {
        THexRecord record;
        const int result = ParseHexRecordEx(line, collected, &record);
        if (result < 0)
            return {};
        if (result == 1) {
            ++endRecords;
            continue;
        }
        if (record.type == 2 && record.data.size() == 2)
            base = qint64((quint8(record.data[0]) << 8) | quint8(record.data[1])) << 4;
        else if (record.type == 4 && record.data.size() == 2)
            base = qint64((quint8(record.data[0]) << 8) | quint8(record.data[1])) << 16;
        else if (record.type == 2 || record.type == 4)
            return {};
        if (record.type != 0)
            continue;
        const qint64 address = base + record.address;
        if (next >= 0 && address != next)
            return {};
        next = address + record.data.size();
    }
    if (endRecords != 1)
        return {};
    return collected.join(QString());
}

QByteArray ImageFromHexText(const QByteArray& hex)
{
    QByteArray image;
    image.reserve(hex.size() / 2 + 1);
    int i = 0;
    for (; i + 1 < hex.size(); i += 2) {
        const int high = HexDigitValue(QLatin1Char(hex[i]).unicode());
        const int low = HexDigitValue(QLatin1Char(hex[i + 1]).unicode());
        if (high < 0 || low < 0)
            throw std::runtime_error("'" + hex.mid(i, 2).toStdString() + "' is not a valid hexadecimal value");
        image.append(char(high * 16 + low));
    }
    if (i < hex.size())
        image.append(hex[i]);
    return image;
}
