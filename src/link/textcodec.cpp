/*
 * Two decoders share the byte formulas below but differ in what they do with a character outside
 * the alphabet: the table path reads it as 0 and keeps it in its group, while the index path drops
 * it and closes up the gap. The encoder and the table decoder treat 64 as "no character here". The
 * four functions at the end pair these routines with an alphabet.
 */
#include "link/textcodec.h"

namespace {

constexpr char StandardCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
constexpr char ModifiedCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+,=";

// The bound 66 counts the terminating NUL, which 65 leaves out, so "=" sits at position 64.
// fromRawData copies nothing, so the array must outlive the result, as these constants do.
QByteArray Alphabet(const char (&characters)[66])
{
    return QByteArray::fromRawData(characters, 65);
}

// "A" has code 65 and fills slot 32 with 0. The loop stops before "=", whose slot keeps 64 and is
// skipped on decoding.
TBase64ReverseTable MakeStandardReverseTable()
{
    TBase64ReverseTable table;
    table.fill(64);
    for (int value = 0; value < 64; ++value)
        table[size_t(std::uint8_t(StandardCharacters[value]) - 33)] = std::uint8_t(value);
    return table;
}

// The bytes of one group of four six-bit values, each keeping the low 8 bits of its formula.
char FirstByte(int q0, int q1) { return char((q0 << 2) + ((q1 >> 4) & 3)); }
char SecondByte(int q1, int q2) { return char((q1 << 4) + ((q2 >> 2) & 15)); }
char ThirdByte(int q2, int q3) { return char((q2 << 6) + (q3 & 63)); }

} // namespace

QByteArray EncodeTriplets(const QByteArray& data, const QByteArray& alphabet)
{
    QByteArray out;
    out.reserve((data.size() + 2) / 3 * 4);
    auto put = [&](int value) {
        if (value < alphabet.size())
            out += alphabet.at(value);
    };
    for (qsizetype i = 0; i < data.size(); i += 3) {
        const int available = int(qMin<qsizetype>(3, data.size() - i));
        const int b0 = std::uint8_t(data.at(i));
        const int b1 = available > 1 ? std::uint8_t(data.at(i + 1)) : 0;
        const int b2 = available > 2 ? std::uint8_t(data.at(i + 2)) : 0;
        put(b0 >> 2);
        put(((b0 & 3) << 4) + (b1 >> 4));
        // For "ab" (97, 98) the four values are 24, 22, 8 and 64, written as "YWI=".
        put(available > 1 ? ((b1 & 15) << 2) + (b2 >> 6) : 64);
        put(available > 2 ? b2 & 63 : 64);
    }
    return out;
}

QByteArray DecodeQuadsByTable(const QByteArray& text, const QByteArray& alphabet)
{
    QByteArray out;
    auto valueAt = [&](qsizetype index) -> int {
        if (index >= text.size())
            return 64;
        // With "=" at position 64, padding gives the same value as running past the end.
        const qsizetype position = alphabet.indexOf(text.at(index));
        return position < 0 ? 0 : int(position);
    };
    for (qsizetype i = 0; i < text.size(); i += 4) {
        const int q0 = valueAt(i), q1 = valueAt(i + 1), q2 = valueAt(i + 2), q3 = valueAt(i + 3);
        out += FirstByte(q0, q1);
        if (q2 != 64)
            out += SecondByte(q1, q2);
        if (q3 != 64)
            out += ThirdByte(q2, q3);
    }
    return out;
}

QByteArray DecodeQuadsByIndex(const QByteArray& text, const TBase64ReverseTable& reverseTable)
{
    QByteArray out;
    out.reserve(text.size() / 4 * 3 + 2);
    int values[4];
    int pending = 0;
    for (const char character : text) {
        const int code = std::uint8_t(character);
        // Keeps code - 33 within 0..94, inside the 96 entries.
        if (code < 33 || code > 127)
            continue;
        const int value = reverseTable[size_t(code - 33)];
        if (value >= 64)
            continue;
        values[pending++] = value;
        if (pending == 4) {
            out += FirstByte(values[0], values[1]);
            out += SecondByte(values[1], values[2]);
            out += ThirdByte(values[2], values[3]);
            pending = 0;
        }
    }
    // Two values hold 12 bits, enough for one byte: 24 and 22 give 97. A single leftover value
    // holds six bits and is dropped.
    if (pending >= 2)
        out += FirstByte(values[0], values[1]);
    if (pending == 3)
        out += SecondByte(values[1], values[2]);
    return out;
}

QByteArray EncodeBase64Text(const QByteArray& data)
{
    return EncodeTriplets(data, Alphabet(StandardCharacters));
}

QByteArray DecodeBase64Text(const QByteArray& text)
{
    static const TBase64ReverseTable table = MakeStandardReverseTable();
    return DecodeQuadsByIndex(text, table);
}

QByteArray EncodeBase64Modified(const QByteArray& data)
{
    return EncodeTriplets(data, Alphabet(ModifiedCharacters));
}

QByteArray DecodeBase64Modified(const QByteArray& text)
{
    return DecodeQuadsByTable(text, Alphabet(ModifiedCharacters));
}
