/*
 * Recognises IPv4 and IPv6 literals and converts them between text, bytes and numbers with its own
 * parsers. Most of them cut parts off the front of a copy of the text and pass each part to a
 * small digit reader. The tests reject bad input, whereas the converters turn it into zeros or an
 * empty text, so a caller that must tell a bad literal from a zero address has to test first. IPv6
 * text is expanded to its full groups before it is turned into bytes.
 */
#include "link/ipaddr.h"

#include "link/textutil.h"
#include "platform/rtl/HexDigit.h"

#include <array>

namespace {

// The value of a hexadecimal group 0..FFFF (any number of leading zeros), or -1.
int HexGroupValue(const QString& text)
{
    // An empty group is an error here; callers that allow one handle it before calling.
    if (text.isEmpty())
        return -1;
    int value = 0;
    for (const QChar character : text) {
        const int digit = HexDigitValue(character.unicode());
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
        // Checked after each digit, so a long text is refused before the int can overflow.
        if (value > 0xFFFF)
            return -1;
    }
    return value;
}

// A decimal part of an IPv4 text, 0 when it is no number.
int NumberOrZero(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

bool IsOctetText(const QString& text)
{
    if (text.isEmpty())
        return false;
    int value = 0;
    for (const QChar character : text) {
        if (character < QLatin1Char('0') || character > QLatin1Char('9'))
            return false;
        value = value * 10 + (character.unicode() - '0');
        // Stopping at the first value above 255 also keeps a long run of digits from overflowing.
        if (value > 255)
            return false;
    }
    return true;
}

bool IsIPv4Text(const QString& text)
{
    QString rest = text;
    for (int part = 0; part < 3; ++part) {
        if (!IsOctetText(CutToken(rest, QStringLiteral("."))))
            return false;
    }
    // The remainder after three cuts must itself be an octet, so "1.2.3.4.5" fails on the dot in
    // "4.5".
    return IsOctetText(rest);
}

bool IsIPv6Text(const QString& text)
{
    if (text == QLatin1String("::"))
        return true;
    QString rest = text;
    QString part;
    int partCount = 0;
    // Counts empty parts other than the first. "::1" splits into "", "", "1" and counts one;
    // "1::2::3" reaches two at its second gap and is refused.
    int emptyAfterFirst = 0;
    do {
        if (partCount == 8)
            return false;
        part = CutToken(rest, QStringLiteral(":"));
        ++partCount;
        if (part.isEmpty()) {
            if (partCount > 1 && ++emptyAfterFirst > 1)
                return false;
            // In a do-while this jumps to the loop test, so an empty part at the end of the text
            // leaves part empty for the final check.
            continue;
        }
        const bool isLast = rest.isEmpty();
        QString group = part;
        // For "fe80::1%12" the last part is "1%12": group "1" and scope "12", read as hexadecimal.
        // An empty scope is refused.
        if (isLast && part.contains(QLatin1Char('%'))) {
            group = TextBeforeDelimiter(part, QStringLiteral("%"));
            if (HexGroupValue(TextAfterDelimiter(part, QStringLiteral("%"))) < 0)
                return false;
        }
        if (HexGroupValue(group) < 0)
            return false;
    } while (!rest.isEmpty());
    return !part.isEmpty() && partCount > 1;
}

QByteArray IPv4ToRawBytes(const QString& text)
{
    QString rest = text;
    QByteArray bytes;
    for (int part = 0; part < 4; ++part)
        bytes += char(NumberOrZero(CutToken(rest, QStringLiteral("."))) & 0xFF);
    return bytes;
}

std::uint32_t IPv4ToNumber(const QString& text)
{
    QString rest = text;
    std::uint32_t result = 0;
    for (int part = 0; part < 4; ++part)
        result = result * 256 + std::uint32_t(NumberOrZero(CutToken(rest, QStringLiteral("."))));
    return result;
}

QByteArray ExpandIPv6Text(const QByteArray& text)
{
    if (text.isEmpty())
        return {};
    // A text with one "::" and n colons has n groups once an outer gap is padded with "0", so 8 -
    // n are missing. "1::2" has 2 colons and gets 6 zero groups.
    const int colons = CountChar(text, ':');
    if (colons > 7)
        return {};
    QByteArray expanded = text;
    // Gives a gap at the very start a group to lean on: "::1" becomes "0::1", with the colon count
    // unchanged.
    if (expanded.startsWith(':'))
        expanded.prepend('0');
    if (expanded.endsWith(':'))
        expanded.append('0');
    QByteArray zeroGroups;
    for (int i = 0; i < 8 - colons; ++i)
        zeroGroups += ":0";
    zeroGroups += ':';
    return ReplaceAllAnsi(expanded, "::", zeroGroups);
}

QByteArray IPv6TextToBytes(const QString& text)
{
    // Filled only after the whole text has parsed, so each early return hands back 16 zero bytes,
    // not a partial address.
    QByteArray bytes(16, '\0');
    QString rest = QString::fromLatin1(ExpandIPv6Text(text.toLatin1()));
    if (rest.isEmpty())
        return bytes;
    std::array<int, 8> groups{};
    int count = 0;
    while (!rest.isEmpty()) {
        if (count == 8)
            return bytes;
        const QString part = CutToken(rest, QStringLiteral(":"));
        const int value = part.isEmpty() ? 0 : HexGroupValue(part);
        if (value < 0)
            return bytes;
        groups[size_t(count++)] = value;
    }
    for (int i = 0; i < 8; ++i) {
        // High byte first: group 0x2001 is stored as 0x20, 0x01.
        bytes[2 * i] = char(groups[size_t(i)] >> 8);
        bytes[2 * i + 1] = char(groups[size_t(i)] & 0xFF);
    }
    return bytes;
}

QString IPv6BytesToText(const QByteArray& bytes)
{
    std::array<int, 8> groups{};
    // Positions count from 1 here, so the groups are read at 1, 3, up to 15.
    for (int i = 0; i < 8; ++i)
        groups[size_t(i)] = DecodeWordBE(bytes, 2 * i + 1);

    // The first longest run of zero groups; a single zero group counts as a run.
    int runStart = -1;
    int runLength = 0;
    for (int i = 0; i < 8;) {
        if (groups[size_t(i)] != 0) {
            ++i;
            continue;
        }
        int end = i;
        while (end < 8 && groups[size_t(end)] == 0)
            ++end;
        // Strictly greater, so the first of equal runs wins: in 2001:db8:0:0:1:0:0:1 the run at
        // group 2 stays ahead of the one at group 5.
        if (end - i > runLength) {
            runStart = i;
            runLength = end - i;
        }
        i = end;
    }
    // The loop below would write a bare "::" for this case. "::0" is also the spelling
    // ResolveOneAddress compares with for the wildcard.
    if (runLength == 8)
        return QStringLiteral("::0");

    QString text;
    for (int i = 0; i < 8; ++i) {
        // Each written group ends in a colon, so a run after a group adds just one more: "1:"
        // becomes "1::". A run at the start has to bring both.
        if (i == runStart)
            text += text.isEmpty() ? QStringLiteral("::") : QStringLiteral(":");
        if (runStart >= 0 && i >= runStart && i < runStart + runLength)
            continue;
        text += QString::number(groups[size_t(i)], 16) + QLatin1Char(':');
    }
    // Removes the colon after the last group, unless a run ends the text and that colon is part of
    // its "::".
    if (!(runStart >= 0 && runStart + runLength == 8))
        text.chop(1);
    return text.toLower();
}
