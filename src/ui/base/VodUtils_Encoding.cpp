// JSON string escapes, URL, Base64 and hexadecimal coding, epoch times, byte sizes as text
// and picture-format sniffing.
#include "ui/base/VodUtils.h"

#include "platform/rtl/HexDigit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Upper case matters beyond looks: URLEncode takes its digits from here, and URLDecode drops any
// escape with a lower-case hexadecimal digit.
const char HexDigits[] = "0123456789ABCDEF";

// "\u" and the code as four upper-case hexadecimal digits.
void AppendUnicodeEscape(QString& text, char16_t code)
{
    text += QStringLiteral("\\u");
    for (int shift = 12; shift >= 0; shift -= 4)
        text += QLatin1Char(HexDigits[(code >> shift) & 0xF]);
}

// A number with exactly two decimals, rounded half away from zero (the "0.00" format).
QString FormatTwoDecimals(double value)
{
    // Keeps the conversion to qint64 below defined: under 1e15 the value times 100 stays below
    // 1e17, which fits. Infinities, NaN and larger values are left to FloatToStr and so may not
    // show two decimals.
    if (!std::isfinite(value) || std::abs(value) >= 1e15)
        return FloatToStr(value);
    // Works on the absolute value in whole hundredths, so the integer and decimal parts come from
    // the same rounded number. For 1.5 this is floor(150.5) = 150, written as "1" and "50"; 1.999
    // gives 200 and carries over to "2.00".
    const qint64 hundredths = qint64(std::floor(std::abs(value) * 100 + 0.5));
    // The sign is decided after rounding, so -0.004 reads "0.00" and not "-0.00".
    QString text = value < 0 && hundredths != 0 ? QStringLiteral("-") : QString();
    text += QString::number(hundredths / 100);
    text += FormatSettings.DecimalSeparator;
    // Padded to two digits: a remainder of 5 must read "05", or 1.05 would turn into "1.5".
    text += QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    return text;
}

// One leading-byte pattern for GetImageType. Several entries may share an extension, as the TIFF
// variants do.
struct TImageSignature {
    const char* Extension;
    // Only this many bytes are compared. The zeros that fill up a shorter entry are not part of
    // its pattern, while in the four-byte entries every zero must match. It may not exceed 4, the
    // size of both the pattern and the buffer read.
    int Length;
    unsigned char Bytes[4];
};

// Tested in this order. Any FF D8 FF is a JPEG (JFIF, Exif, raw and the other markers).
constexpr TImageSignature ImageSignatures[] = {
    {".gif", 3, {0x47, 0x49, 0x46, 0x00}},
    {".bmp", 2, {0x42, 0x4D, 0x00, 0x00}},
    {".png", 4, {0x89, 0x50, 0x4E, 0x47}},
    {".tiff", 3, {0x49, 0x49, 0x2A, 0x00}},
    {".tiff", 3, {0x4D, 0x4D, 0x2A, 0x00}},
    // A big-endian TIFF header is "MM" followed by the 16-bit 42, high byte first.
    {".tiff", 4, {0x4D, 0x4D, 0x00, 0x2A}},
    {".jpg", 3, {0xFF, 0xD8, 0xFF, 0x00}},
    {".unknown", 4, {0x00, 0x00, 0x01, 0x00}},
    {".empty", 4, {0x00, 0x00, 0x00, 0x00}},
};

// UnescapeString for UTF-16 or one-byte text: the text between backslashes is copied in
// runs, each escape is resolved on its own.
template <typename Char>
QString UnescapeText(const Char* text, qsizetype length)
{
    // Index of the next backslash at or after from, or length when there is none. Returning length
    // lets the caller copy the last run and end its loop without a special case.
    const auto find = [&](qsizetype from) -> qsizetype {
        if (from >= length)
            return length;
        if constexpr (sizeof(Char) == 1) {
            const void* found = std::memchr(text + from, '\\', size_t(length - from));
            return found ? static_cast<const Char*>(found) - text : length;
        } else {
            return std::find(text + from, text + length, Char('\\')) - text;
        }
    };
    // Text without a backslash is converted in one piece, which also covers the empty text.
    qsizetype backslash = find(0);
    if (backslash == length) {
        if constexpr (sizeof(Char) == 1)
            return QString::fromLatin1(reinterpret_cast<const char*>(text), length);
        else
            return QString(reinterpret_cast<const QChar*>(text), length);
    }
    // Escapes only shorten the text.
    QString result(length, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(result.data());
    // For one-byte text the copy widens each unsigned byte to a code unit of the same value, which
    // is exactly the Latin-1 mapping. A signed character type would turn bytes from 0x80 on into
    // wrong code units.
    char16_t* out = std::copy(text, text + backslash, begin);
    qsizetype index = backslash;
    // At the top of each round index stands on a backslash; when no more are found it equals
    // length and the loop ends.
    while (index < length) {
        if (index == length - 1)
            throw Exception(QStringLiteral("Unexpected end of string"));
        const char16_t next = text[index + 1];
        // The character after a doubled backslash is plain text again, since both are consumed
        // together: the second one can't start another escape.
        if (next == u'\\') {
            *out++ = u'\\';
            index += 2;
        } else {
            int code = 0;
            bool valid = next == u'u' && index + 6 <= length;
            for (qsizetype digit = index + 2; valid && digit < index + 6; ++digit) {
                const int value = HexDigitValue(char16_t(text[digit]));
                valid = value >= 0;
                // For the digits 00E9 the code runs 0, 0, 14, 14 x 16 + 9 = 233. After a bad digit
                // the sum is meaningless, but valid is then false and the code is not used.
                code = code * 16 + value;
            }
            // The position is 1-based: in "ab\n" the backslash has index 2 and is reported as 3.
            if (!valid)
                throw Exception(Format(QStringLiteral("Invalid code at position %s"), {IntToStr(int(index + 1))}));
            *out++ = char16_t(code);
            index += 6;
        }
        backslash = find(index);
        out = std::copy(text + index, text + backslash, out);
        index = backslash;
    }
    // Cuts off the unused tail, which was never initialized.
    result.truncate(out - begin);
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------
// JSON string escapes
// ---------------------------------------------------------------------------------------

QString TVodUtils::EscapeString(const QString& AValue)
{
    QString result;
    result.reserve(AValue.size());
    for (QChar character : AValue) {
        const char16_t code = character.unicode();
        switch (code) {
        case u'"':
        case u'\\':
        case u'\b':
        case u'\f':
        case u'\n':
        case u'\r':
        case u'\t':
            AppendUnicodeEscape(result, code);
            continue;
        default:
            break;
        }
        // Control characters are escaped too: JSON text may not hold them raw.
        if (code < 0x20 || code >= 0x80)
            AppendUnicodeEscape(result, code);
        else
            result += character;
    }
    return result;
}

QString TVodUtils::UnescapeString(const QString& AValue)
{
    // The common case of nothing to resolve returns the text itself, without building a new
    // buffer.
    if (!AValue.contains(u'\\'))
        return AValue;
    return UnescapeText(reinterpret_cast<const char16_t*>(AValue.constData()), AValue.size());
}

QString TVodUtils::UnescapeString(QLatin1StringView AValue)
{
    // Read as unsigned bytes so that UnescapeText takes its one-byte branch and bytes above 0x7F
    // keep their Latin-1 value.
    return UnescapeText(reinterpret_cast<const unsigned char*>(AValue.data()), AValue.size());
}

// ---------------------------------------------------------------------------------------
// URLs and Base64
// ---------------------------------------------------------------------------------------

QString TVodUtils::URLEncode(const QString& AURL)
{
    // Escapes stand for UTF-8 bytes, not characters, so one character may give several: U+00E9
    // becomes "%C3%A9".
    const QByteArray bytes = AURL.toUtf8();
    QString result;
    result.reserve(bytes.size());
    for (char byte : bytes) {
        const unsigned char value = static_cast<unsigned char>(byte);
        // Anything else is escaped, including "/", ":", "?" and "&". This suits a single name or
        // value; a complete address would lose its separators.
        const bool kept = (value >= '0' && value <= '9') || (value >= 'A' && value <= 'Z') ||
                          (value >= 'a' && value <= 'z') || value == '-' || value == '.' || value == '_';
        if (kept) {
            result += QLatin1Char(char(value));
        } else {
            result += u'%';
            result += QLatin1Char(HexDigits[value >> 4]);
            result += QLatin1Char(HexDigits[value & 0xF]);
        }
    }
    return result;
}

QString TVodUtils::URLDecode(const QString& AURL)
{
    // Only upper-case digits count in an escape, as the encoder writes them.
    auto upperHexValue = [](QChar character) {
        const char16_t code = character.unicode();
        // HexDigitValue takes either case, so "a" to "f" are turned away first. "%2F" is decoded,
        // while "%2f" yields nothing.
        return (code >= u'a' && code <= u'f') ? -1 : HexDigitValue(character.unicode());
    };
    QByteArray bytes;
    bytes.reserve(AURL.size());
    const qsizetype length = AURL.size();
    qsizetype index = 0;
    while (index < length) {
        const QChar character = AURL.at(index);
        if (character != u'%') {
            bytes.append(char(character.unicode() & 0xFF));
            ++index;
            continue;
        }
        // Too few characters remain for a pair. Only the "%" is skipped and what follows is
        // treated as plain text: "100%" gives "100" and "%4" gives "4".
        if (index + 2 >= length) {
            ++index;
            continue;
        }
        const int high = upperHexValue(AURL.at(index + 1));
        const int low = upperHexValue(AURL.at(index + 2));
        if (high >= 0 && low >= 0)
            bytes.append(char(high * 16 + low));
        // Moves past all three characters whether or not the pair was valid, which is how a bad
        // pair disappears from the result.
        index += 3;
    }
    // Converted only once all bytes are gathered, because one character may be spread over several
    // escapes. Trimming comes last, so blanks that were written as escapes go as well: "%20a"
    // gives "a".
    return Trim(QString::fromUtf8(bytes));
}

QByteArray TVodUtils::Decode64ToBytes(const QString& AValue, bool AURL)
{
    if (AValue.isEmpty())
        return {};
    QString text = AValue;
    if (AURL) {
        // Restores the padding that the URL-safe form omits: 6 characters get two "=" to reach 8.
        if (text.size() % 4 != 0)
            text += QString(4 - text.size() % 4, u'=');
        // Maps the two URL-safe characters to their standard counterparts; "+" and "/" already in
        // the text stay valid.
        text.replace(u'-', u'+');
        text.replace(u'_', u'/');
    }
    return QByteArray::fromBase64(text.toLatin1());
}

// ---------------------------------------------------------------------------------------
// Hexadecimal coding
// ---------------------------------------------------------------------------------------

QByteArray TVodUtils::HexStrToBytes(const QString& AValue)
{
    QByteArray bytes;
    // Integer division leaves out a lone last character: "ABC" gives the single byte AB.
    const qsizetype count = AValue.size() / 2;
    bytes.reserve(count);
    for (qsizetype index = 0; index < count; ++index) {
        const int high = HexDigitValue(AValue.at(2 * index).unicode());
        const int low = HexDigitValue(AValue.at(2 * index + 1).unicode());
        if (high < 0 || low < 0) {
            // The run-time library's conversion reports the pair as it reads it.
            const QString pair = QStringLiteral("$") + AValue.mid(2 * index, 2);
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(pair));
        }
        bytes.append(char(high * 16 + low));
    }
    return bytes;
}

QString TVodUtils::SaveStreamToHexStr(TStream* AStream)
{
    if (!AStream)
        return QString();
    // Rewinds first, because the read below asks for the full stream size. The caller's former
    // position is not kept.
    AStream->SetPosition(0);
    QByteArray bytes(AStream->Size(), Qt::Uninitialized);
    AStream->ReadBuffer(bytes.data(), bytes.size());
    return QString::fromLatin1(bytes.toHex().toUpper());
}

void TVodUtils::LoadStreamFromHexStr(const QString& AHexStr, TStream* AStream)
{
    // Decoding is finished before the stream is touched, so a bad pair can't leave half of the
    // data written. The text is checked even when AStream is null.
    const QByteArray bytes = HexStrToBytes(AHexStr);
    if (AStream)
        AStream->WriteBuffer(bytes);
}

// ---------------------------------------------------------------------------------------
// Dates and sizes
// ---------------------------------------------------------------------------------------

TDateTime TVodUtils::EpochToDateTime(const QString& AEpoch)
{
    // Day 25569 of the date-time scale is 1970-01-01.
    constexpr double UnixDateDelta = 25569.0;
    constexpr double SecondsPerDay = 86400.0;
    // Days are the unit of the scale, with the time as the fraction: "43200" gives 25569.5, noon
    // of the first day. Negative seconds give earlier dates.
    return UnixDateDelta + double(StrToInt64(AEpoch)) / SecondsPerDay;
}

QString TVodUtils::FormatBytesAsString(double ASize)
{
    static const char* const units[] = {"Bytes", "KB", "MB", "GB", "TB"};
    // Values between -1 and 0 pass this test and are written as bytes.
    if (ASize <= -1)
        return QString();
    int divisions = 0;
    // The largest unit is TB: larger sizes are written in TB.
    while (ASize >= 1024 && divisions < 4) {
        ASize /= 1024;
        ++divisions;
    }
    // Undivided sizes stay without forced decimals: 512 gives "512 Bytes", while 1536 is divided
    // once to 1.5 and gives "1.50 KB".
    const QString number = divisions == 0 ? FloatToStr(ASize) : FormatTwoDecimals(ASize);
    return number + u' ' + QLatin1String(units[divisions]);
}

// ---------------------------------------------------------------------------------------
// Picture formats
// ---------------------------------------------------------------------------------------

QString TVodUtils::GetImageType(TStream* AData)
{
    if (!AData)
        return QString();
    // The position goes back however the read ends.
    struct PositionGuard {
        // The position is taken before the read, and the destructor puts it back on each return
        // below and also when Read raises.
        TStream* Stream;
        qint64 Position;
        ~PositionGuard() { Stream->Seek(Position, soBeginning); }
    } guard{AData, AData->Position()};

    unsigned char bytes[4] = {};
    // A short read counts as no match, even where a shorter pattern such as the two bytes of
    // ".bmp" would have fitted.
    if (AData->Read(bytes, 4) < 4)
        return QString();
    for (const TImageSignature& signature : ImageSignatures)
        if (std::equal(signature.Bytes, signature.Bytes + signature.Length, bytes))
            return QString::fromLatin1(signature.Extension);
    return QString();
}

bool TVodUtils::FindGraphicClass(const void* Buffer, qint64 BufferSize, QString& GraphicClass)
{
    GraphicClass.clear();
    if (!Buffer || BufferSize <= 0)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(Buffer);
    // Little-endian values at offset, read only when the buffer holds them.
    auto has = [BufferSize](qint64 count) { return BufferSize >= count; };
    // Neither this nor doubleWord checks bounds itself; each use must follow a has() test covering
    // offset plus 2 or 4 bytes. The test at offset 40, for example, needs has(44).
    auto word = [bytes](int offset) { return quint16(bytes[offset] | (bytes[offset + 1] << 8)); };
    auto doubleWord = [bytes](int offset) {
        return quint32(bytes[offset]) | (quint32(bytes[offset + 1]) << 8) | (quint32(bytes[offset + 2]) << 16) |
               (quint32(bytes[offset + 3]) << 24);
    };

    if (has(2)) {
        // Once the first two bytes are "II" or "MM" the answer is final: either the TIFF mark
        // follows or no class is reported, and the later tests are not tried.
        if (bytes[0] == 'I' && bytes[1] == 'I') {
            if (has(4) && word(2) == 42)
                GraphicClass = QStringLiteral("TWICImage");
            return !GraphicClass.isEmpty();
        }
        if (bytes[0] == 'M' && bytes[1] == 'M') {
            // Compared byte by byte because the number 42 is stored high byte first here, whereas
            // word() reads low byte first.
            if (has(4) && bytes[2] == 0x00 && bytes[3] == 0x2A)
                GraphicClass = QStringLiteral("TWICImage");
            return !GraphicClass.isEmpty();
        }
        if (bytes[0] == 'B' && bytes[1] == 'M') {
            GraphicClass = QStringLiteral("TBitmap");
            return true;
        }
        // Two bytes are enough here, while GetImageType also wants a third FF before it says
        // ".jpg".
        if (bytes[0] == 0xFF && bytes[1] == 0xD8) {
            GraphicClass = QStringLiteral("TJPEGImage");
            return true;
        }
    }
    // The full eight-byte signature is required, so data cut off after four bytes can be ".png"
    // for GetImageType and still have no class here.
    static const unsigned char pngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (has(8) && std::equal(pngSignature, pngSignature + 8, bytes))
        GraphicClass = QStringLiteral("TPngImage");
    else if (has(4) && doubleWord(0) == 0x9AC6CDD7u)
        GraphicClass = QStringLiteral("TMetafile");
    else if (has(44) && doubleWord(0) == 1 && doubleWord(40) == 0x464D4520u)
        GraphicClass = QStringLiteral("TMetafile");
    else if (has(3) && bytes[0] == 'G' && bytes[1] == 'I' && bytes[2] == 'F')
        GraphicClass = QStringLiteral("TGIFImage");
    else if (has(4) && word(2) == 1)
        GraphicClass = QStringLiteral("TIcon");
    return !GraphicClass.isEmpty();
}
