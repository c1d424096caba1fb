/*
 * The QString and QByteArray overloads forward to shared templates, so both text kinds follow the
 * same trimming and cutting rules. Token cutting builds on one delimiter search and shortens the
 * caller's source, which lets repeated calls walk through a list. The tick routines work together:
 * one yields a wrapping 32-bit counter, the other measures the gap between two of its readings.
 * The byte-order routines use shifts, so their results don't depend on the host's byte order.
 */
#include "link/textutil.h"

#include "platform/rtl/Classes.h"

#include <chrono>
#include <thread>

void SleepMilliseconds(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::uint32_t ReadMillisecondTick()
{
    // The cast to 32 bits keeps the count modulo 2^32, which is where the wrap comes from. The
    // steady clock isn't moved by changes to the system time.
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

// For 0xFFFFFF00 and 0x100 the shift gives 0x7FFFFF00 and 0x80000100, whose difference is 0x200,
// or 512. If newTick is just slightly behind oldTick, the shift leaves their order as it was and
// the last line returns the plain gap: 200 and 100 give 100.
std::uint32_t TickDistance(std::uint32_t oldTick, std::uint32_t newTick)
{
    if (oldTick == newTick)
        return 0;
    if (newTick < oldTick) {
        // The counter wrapped: move both ticks half a period so they compare in order again.
        oldTick += 0x80000000u;
        newTick += 0x80000000u;
    }
    return newTick < oldTick ? oldTick - newTick : newTick - oldTick;
}

QByteArray EncodeWordBE(std::uint16_t value)
{
    QByteArray bytes(2, '\0');
    bytes[0] = char(value >> 8);
    bytes[1] = char(value & 0xFF);
    return bytes;
}

std::uint16_t DecodeWordBE(const QByteArray& bytes, int index)
{
    // The lower bound makes index 0 read as 0 as well, so a position outside the text doesn't
    // reach at(). A lone byte 0x12 read at index 1 gives 0x1200.
    auto byteAt = [&bytes](int position) -> std::uint16_t {
        return position >= 1 && position <= bytes.size() ? std::uint8_t(bytes.at(position - 1)) : 0;
    };
    return std::uint16_t(byteAt(index) << 8 | byteAt(index + 1));
}

QByteArray EncodeLongBE(std::uint32_t value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (24 - 8 * i));
    return bytes;
}

std::uint32_t SwapLongBytes(std::uint32_t value)
{
    // The masks isolate the two middle bytes after their move: 0x11223344 becomes 0x44332211.
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

namespace {

template <typename Text>
Text LeftSpacesRemoved(const Text& text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == ' ')
        ++start;
    return text.mid(start);
}

template <typename Text>
Text RightSpacesRemoved(const Text& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == ' ')
        --end;
    return text.left(end);
}

// Index of the first occurrence of delimiter, -1 when it does not occur or is empty.
template <typename Text>
qsizetype DelimiterIndex(const Text& text, const Text& delimiter)
{
    // indexOf finds an empty text at position 0. Without this check CutRaw would return an empty
    // token and leave source at its full length, so a loop that cuts until source is empty would
    // not end.
    return delimiter.isEmpty() ? -1 : text.indexOf(delimiter);
}

template <typename Text>
Text Before(const Text& text, const Text& delimiter)
{
    const qsizetype index = DelimiterIndex(text, delimiter);
    return index < 0 ? text : text.left(index);
}

template <typename Text>
Text After(const Text& text, const Text& delimiter)
{
    const qsizetype index = DelimiterIndex(text, delimiter);
    return index < 0 ? text : text.mid(index + delimiter.size());
}

template <typename Text>
Text CutRaw(Text& source, const Text& delimiter)
{
    const qsizetype index = DelimiterIndex(source, delimiter);
    if (index < 0) {
        // The copy must be taken before clear() empties source.
        Text token = source;
        source.clear();
        return token;
    }
    Text token = source.left(index);
    source = source.mid(index + delimiter.size());
    return token;
}

// Cutting " a , b" at "," first gives " a " and " b"; both are then trimmed. Trimming happens
// after the search, so a delimiter that contains spaces is still matched as given.
template <typename Text>
Text Cut(Text& source, const Text& delimiter)
{
    const Text token = CutRaw(source, delimiter);
    source = RightSpacesRemoved(LeftSpacesRemoved(source));
    return RightSpacesRemoved(LeftSpacesRemoved(token));
}

} // namespace

QString TrimSpacesLeft(const QString& text) { return LeftSpacesRemoved(text); }
QString TrimSpacesRight(const QString& text) { return RightSpacesRemoved(text); }
QString TrimSpaces(const QString& text) { return RightSpacesRemoved(LeftSpacesRemoved(text)); }
QByteArray TrimSpacesLeft(const QByteArray& text) { return LeftSpacesRemoved(text); }
QByteArray TrimSpacesRight(const QByteArray& text) { return RightSpacesRemoved(text); }
QByteArray TrimSpaces(const QByteArray& text) { return RightSpacesRemoved(LeftSpacesRemoved(text)); }

QString TextBeforeDelimiter(const QString& text, const QString& delimiter) { return Before(text, delimiter); }
QByteArray TextBeforeDelimiter(const QByteArray& text, const QByteArray& delimiter) { return Before(text, delimiter); }
QString TextAfterDelimiter(const QString& text, const QString& delimiter) { return After(text, delimiter); }
QByteArray TextAfterDelimiter(const QByteArray& text, const QByteArray& delimiter) { return After(text, delimiter); }

QString CutTokenRaw(QString& source, const QString& delimiter) { return CutRaw(source, delimiter); }
QString CutToken(QString& source, const QString& delimiter) { return Cut(source, delimiter); }
QByteArray CutTokenRaw(QByteArray& source, const QByteArray& delimiter) { return CutRaw(source, delimiter); }
QByteArray CutToken(QByteArray& source, const QByteArray& delimiter) { return Cut(source, delimiter); }

// Digits come out lowest first, hence the prepending. The do loop runs once even for 0, which
// gives "0". A remainder takes the sign of the value, so for -5 the remainders are -1, 0 and -1;
// none is above 0 and the digits are "000".
QString FormatBinaryDigits(int value, int width)
{
    QString digits;
    do {
        const int remainder = value % 2;
        value /= 2;
        digits.prepend(remainder > 0 ? QLatin1Char('1') : QLatin1Char('0'));
    } while (value != 0);
    // Limits the padding, not the digits: a negative width acts as 0 and one above 255 as 255.
    width = qBound(0, width, 255);
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), QLatin1Char('0')));
    return digits;
}

// "101x" goes through 1, 2 and 5, then stops at "x" and returns 5. Text without a leading binary
// digit gives 0.
int ParseBinaryDigits(const QString& text)
{
    unsigned result = 0; // unsigned so that very long digit runs wrap instead of overflowing
    for (const QChar character : text) {
        if (character == QLatin1Char('0'))
            result = result * 2;
        else if (character == QLatin1Char('1'))
            result = result * 2 + 1;
        else
            break;
    }
    return int(result);
}

QByteArray ReplaceAllAnsi(const QByteArray& text, const QByteArray& search, const QByteArray& replacement)
{
    if (text.isEmpty())
        return {};
    if (search.isEmpty())
        return text;
    QByteArray result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype index = text.indexOf(search, from);
        if (index < 0)
            break;
        // The output is built apart from text, so inserted replacements aren't searched again:
        // replacing "a" with "aa" in "aa" gives "aaaa" and ends.
        result += text.mid(from, index - from);
        result += replacement;
        from = index + search.size();
    }
    // Adds what follows the last match, or the whole text when nothing matched.
    result += text.mid(from);
    return result;
}

int FindLineBreak(const QByteArray& text, QByteArray& terminator)
{
    // Cleared first so that a caller reusing the variable doesn't keep the previous break when
    // none is found.
    terminator.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char character = text.at(i);
        if (character != '\r' && character != '\n')
            continue;
        terminator = QByteArray(1, character);
        // A pair needs two different characters, so LF LF counts as two breaks, and the first call
        // reports one LF. For "ab" followed by CR LF the result is 3 with a two-byte terminator,
        // so the next line starts at position 3 + 2. A CR in the last byte is reported alone.
        const char other = character == '\r' ? '\n' : '\r';
        if (i + 1 < text.size() && text.at(i + 1) == other)
            terminator += other;
        return int(i + 1);
    }
    return -1;
}

int CountChar(const QString& text, QChar character) { return int(text.count(character)); }
int CountChar(const QByteArray& text, char character) { return int(text.count(character)); }

void WriteTextToStream(TStream& stream, const QByteArray& text)
{
    if (!text.isEmpty())
        stream.Write(text.constData(), text.size());
}
