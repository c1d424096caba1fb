/*
 * Converts between QString and bytes as Latin-1, as UTF-8, as UTF-16 in either byte order, and
 * through the single-byte tables. DecodeText first settles the encoding and the length of the
 * byte-order mark, by detection or by looking for the mark of the encoding it was given, and then
 * hands the bytes to one decoder. EncodeText goes the other way and puts the mark in front. Table
 * decoding indexes a table by byte, while encoding searches a reverse index that is built on first
 * use and only read afterwards.
 */
#include "platform/rtl/CodePage.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/rtl/CodePageTables.h"

QString StringFromAnsi(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

// Works on UTF-16 units, so the result has exactly text.size() bytes; a character beyond U+FFFF is
// two units and becomes two question marks.
QByteArray AnsiFromString(const QString& text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        bytes[i] = unit <= 0xFF ? char(unit) : '?';
    }
    return bytes;
}

QString StringFromUtf8(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

QByteArray Utf8FromString(const QString& text)
{
    return text.toUtf8();
}

// The lead byte gives the length, each continuation byte adds six bits, and the finished value is
// then range-checked. For C3 A9 the lead leaves 3, and 3 << 6 | 0x29 gives 0xE9, which is above
// the two-byte minimum 0x80 and so accepted.
bool IsValidUtf8(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = data[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length;
        char32_t minimum;
        char32_t value;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, minimum = 0x80, value = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, minimum = 0x800, value = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            // The mask lets leads up to F7 through; F5 80 80 80 gives 0x140000 and is stopped by
            // the upper bound below.
            length = 4, minimum = 0x10000, value = lead & 0x07;
        } else {
            // A continuation byte in lead position (80 to BF) or a byte from F8 up starts no
            // sequence.
            return false;
        }
        // A sequence cut off by the end of the input is malformed, and the test also keeps data[i
        // + k] inside the buffer.
        if (i + length > size)
            return false;
        for (int k = 1; k < length; ++k) {
            const unsigned char next = data[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3F);
        }
        // C0 80 gives 0, below the minimum for two bytes, and ED A0 80 gives the surrogate 0xD800;
        // both are refused here.
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

QByteArray EncodingPreamble(TEncoding encoding)
{
    switch (encoding) {
    case TEncoding::UTF8:
        return QByteArray("\xEF\xBB\xBF", 3);
    case TEncoding::Unicode:
        return QByteArray("\xFF\xFE", 2);
    case TEncoding::BigEndianUnicode:
        return QByteArray("\xFE\xFF", 2);
    case TEncoding::Default:
    case TEncoding::ANSI:
        break;
    }
    return {};
}

TDetectedEncoding DetectEncoding(const QByteArray& bytes)
{
    // No mark is a prefix of another, so the order of the candidates does not affect the result.
    for (TEncoding candidate : {TEncoding::UTF8, TEncoding::Unicode, TEncoding::BigEndianUnicode}) {
        const QByteArray preamble = EncodingPreamble(candidate);
        if (bytes.startsWith(preamble))
            return {candidate, int(preamble.size())};
    }
    // Pure ASCII and empty input are valid UTF-8, so they are reported as UTF8 and not as ANSI.
    if (IsValidUtf8(bytes))
        return {TEncoding::UTF8, 0};
    return {TEncoding::ANSI, 0};
}

namespace {

// Builds each unit from its two bytes by arithmetic, so the machine's own byte order does not
// matter: 41 00 read as little-endian is 0x00 << 8 | 0x41, U+0041. start is the length of the mark
// and must not exceed the size of bytes.
QString DecodeUtf16(const QByteArray& bytes, qsizetype start, bool bigEndian)
{
    const qsizetype units = (bytes.size() - start) / 2;  // a dangling odd byte is dropped
    QString text(units, Qt::Uninitialized);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData()) + start;
    for (qsizetype i = 0; i < units; ++i) {
        const unsigned first = data[2 * i];
        const unsigned second = data[2 * i + 1];
        text[i] = QChar(char16_t(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    return text;
}

// Writes no mark of its own. U+20AC becomes AC 20 in little-endian and 20 AC in big-endian order.
QByteArray EncodeUtf16(const QString& text, bool bigEndian)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        const char high = char(unit >> 8);
        const char low = char(unit & 0xFF);
        bytes[2 * i] = bigEndian ? high : low;
        bytes[2 * i + 1] = bigEndian ? low : high;
    }
    return bytes;
}

}  // namespace

// An explicit encoding is not overridden by the data: only its own mark is skipped, and the mark
// of another encoding is decoded as ordinary content.
QString DecodeText(const QByteArray& bytes, TEncoding encoding, TDetectedEncoding* detected)
{
    TDetectedEncoding found{encoding, 0};
    if (encoding == TEncoding::Default) {
        found = DetectEncoding(bytes);
    } else {
        const QByteArray preamble = EncodingPreamble(encoding);
        if (!preamble.isEmpty() && bytes.startsWith(preamble))
            found.PreambleLength = int(preamble.size());
    }
    if (detected)
        *detected = found;
    switch (found.Encoding) {
    case TEncoding::UTF8:
        return QString::fromUtf8(bytes.constData() + found.PreambleLength, bytes.size() - found.PreambleLength);
    case TEncoding::Unicode:
        return DecodeUtf16(bytes, found.PreambleLength, false);
    case TEncoding::BigEndianUnicode:
        return DecodeUtf16(bytes, found.PreambleLength, true);
    case TEncoding::Default:
    case TEncoding::ANSI:
        break;
    }
    // ANSI has no mark, so all the bytes are decoded. Default does not get this far, because
    // detection has replaced it with a concrete encoding.
    return StringFromAnsi(bytes);
}

QByteArray EncodeText(const QString& text, TEncoding encoding, bool withPreamble)
{
    // Must come before the preamble is looked up: EncodingPreamble gives nothing for Default, and
    // the UTF-8 mark would be lost.
    if (encoding == TEncoding::Default)
        encoding = TEncoding::UTF8;
    QByteArray bytes = withPreamble ? EncodingPreamble(encoding) : QByteArray();
    switch (encoding) {
    case TEncoding::UTF8:
        bytes += text.toUtf8();
        break;
    case TEncoding::Unicode:
        bytes += EncodeUtf16(text, false);
        break;
    case TEncoding::BigEndianUnicode:
        bytes += EncodeUtf16(text, true);
        break;
    case TEncoding::Default:
    case TEncoding::ANSI:
        bytes += AnsiFromString(text);
        break;
    }
    return bytes;
}

namespace {

// Reverse index of one table: (unit, byte) pairs sorted by unit, the lower byte first among
// equal units, without the U+FFFD entries.
struct TReverseIndex {
    const char16_t* Table = nullptr;
    std::vector<std::pair<char16_t, unsigned char>> Pairs;
};

// The function-local static is built once, on the first call; C++ makes other threads wait for
// that build, so no lock is needed.
const std::vector<TReverseIndex>& ReverseIndexes()
{
    static const std::vector<TReverseIndex> indexes = [] {
        std::vector<TReverseIndex> all(kCodePageTableCount);
        for (int i = 0; i < kCodePageTableCount; ++i) {
            all[i].Table = kCodePageTables[i].Units;
            for (int byte = 0; byte < 256; ++byte) {
                if (all[i].Table[byte] != 0xFFFD)
                    all[i].Pairs.emplace_back(all[i].Table[byte], static_cast<unsigned char>(byte));
            }
            // The pairs were added in byte order and a stable sort keeps that order among equal
            // units, so lower_bound lands on the lowest byte when a table holds a unit twice.
            std::stable_sort(all[i].Pairs.begin(), all[i].Pairs.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        }
        return all;
    }();
    return indexes;
}

}  // namespace

// A binary search that relies on kCodePageTables being sorted by CodePage. lower_bound stops at
// the first entry not below the key, so the equality test is what rejects a number lying between
// two entries.
const char16_t* SingleByteCodePageTable(int codePage)
{
    const TCodePageTable* end = kCodePageTables + kCodePageTableCount;
    const TCodePageTable* found = std::lower_bound(
        kCodePageTables, end, codePage, [](const TCodePageTable& entry, int key) { return entry.CodePage < key; });
    return found != end && found->CodePage == codePage ? found->Units : nullptr;
}

// Recognises a table by its address, not its content: a pointer from SingleByteCodePageTable takes
// the binary search, a copy of the same table the linear scan.
int CodePageByteOf(const char16_t* table, char16_t unit)
{
    // The index already leaves these entries out, but the linear scan at the end would match them.
    if (unit == 0xFFFD)
        return -1;
    for (const TReverseIndex& index : ReverseIndexes()) {
        if (index.Table != table)
            continue;
        auto found = std::lower_bound(index.Pairs.begin(), index.Pairs.end(), unit,
                                      [](const auto& pair, char16_t key) { return pair.first < key; });
        return found != index.Pairs.end() && found->first == unit ? found->second : -1;
    }
    // A table that is not one of ours: search it directly.
    for (int byte = 0; byte < 256; ++byte) {
        if (table[byte] == unit)
            return byte;
    }
    return -1;
}

QString StringFromCodePage(const QByteArray& bytes, int codePage)
{
    const char16_t* table = SingleByteCodePageTable(codePage);
    if (!table)
        return StringFromAnsi(bytes);
    QString text(bytes.size(), Qt::Uninitialized);
    // The loop goes through unsigned char because a signed byte of 0x80 or more would give a
    // negative index.
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(table[static_cast<unsigned char>(bytes[i])]);
    return text;
}

// Each UTF-16 unit gives one byte, so the halves of a surrogate pair are looked up separately.
QByteArray CodePageFromString(const QString& text, int codePage, char unmappable)
{
    const char16_t* table = SingleByteCodePageTable(codePage);
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        int byte;
        // Where the table maps an ASCII value to itself the unit is the byte and no search is
        // needed; a table that differs there falls through to CodePageByteOf.
        if (table)
            byte = unit < 0x80 && table[unit] == unit ? unit : CodePageByteOf(table, unit);
        else
            byte = unit <= 0xFF ? unit : -1;
        bytes[i] = byte < 0 ? unmappable : char(byte);
    }
    return bytes;
}
