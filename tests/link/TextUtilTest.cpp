/*
 * Checks the small text, byte order and tick helpers on fixed inputs. Most tests run a table or a
 * few literals through one helper, and CutToken is run on QString and QByteArray with the same
 * table, so both overloads must agree. The positions these helpers take or return count from 1.
 * Only the tick test depends on real time.
 */
#include "link/textutil.h"

#include <gtest/gtest.h>

namespace {

// One cut: the token is the return value, the rest is what the call leaves behind in the source.
struct CutCase {
    const char* source;
    const char* delimiter;
    const char* token;
    const char* rest;
};

// Cutting board replies: the token is trimmed of spaces, the rest too; only the first
// delimiter counts; a missing (or empty) delimiter takes the whole source.
const CutCase CutCases[] = {
    {" a , b", ",", "a", "b"},
    {"  a , b ", ",", "a", "b"},
    {",x", ",", "", "x"},
    {"abc", ",", "abc", ""},
    {"", ",", "", ""},
    {"+FOUND:160,3", ":", "+FOUND", "160,3"},
    {"160,3", ",", "160", "3"},
    {"3", ",", "3", ""},
    {"a,b,c", ",", "a", "b,c"},
    {"\ta\t,b", ",", "\ta\t", "b"},
    {"id 0x55AA5512", "0x55AA55", "id", "12"},
    {"a,b", "", "a,b", ""},
    {"a,", ",", "a", ""},
};

TEST(TextUtil, CutTokenSplitsAtTheFirstDelimiterAndTrimsSpaces)
{
    for (const CutCase& c : CutCases) {
        // A new copy for each row, because CutToken shortens the string it is given.
        QString source = QString::fromLatin1(c.source);
        EXPECT_EQ(CutToken(source, QString::fromLatin1(c.delimiter)), QString::fromLatin1(c.token)) << c.source;
        EXPECT_EQ(source, QString::fromLatin1(c.rest)) << c.source;

        QByteArray bytes = c.source;
        EXPECT_EQ(CutToken(bytes, QByteArray(c.delimiter)), QByteArray(c.token)) << c.source;
        EXPECT_EQ(bytes, QByteArray(c.rest)) << c.source;
    }
}

TEST(TextUtil, CutTokenRawKeepsSpaces)
{
    QString source = QStringLiteral(" a , b ");
    // The delimiter itself goes to neither side, but the spaces around it stay with their part.
    EXPECT_EQ(CutTokenRaw(source, QStringLiteral(",")), QStringLiteral(" a "));
    EXPECT_EQ(source, QStringLiteral(" b "));
}

TEST(TextUtil, TrimOnlyRemovesSpaces)
{
    EXPECT_EQ(TrimSpaces(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    EXPECT_EQ(TrimSpacesLeft(QStringLiteral("  a ")), QStringLiteral("a "));
    EXPECT_EQ(TrimSpacesRight(QStringLiteral("  a ")), QStringLiteral("  a"));
    // Tabs and line ends are kept, so trimming a reply does not remove its CR LF.
    EXPECT_EQ(TrimSpaces(QStringLiteral("\t a\r\n")), QStringLiteral("\t a\r\n"));
    EXPECT_EQ(TrimSpaces(QStringLiteral("   ")), QString());
    EXPECT_EQ(TrimSpaces(QByteArray(" x ")), QByteArray("x"));
}

TEST(TextUtil, TextAroundDelimiter)
{
    EXPECT_EQ(TextBeforeDelimiter(QStringLiteral("key=value=x"), QStringLiteral("=")), QStringLiteral("key"));
    EXPECT_EQ(TextAfterDelimiter(QStringLiteral("key=value=x"), QStringLiteral("=")), QStringLiteral("value=x"));
    EXPECT_EQ(TextBeforeDelimiter(QStringLiteral("plain"), QStringLiteral("=")), QStringLiteral("plain"));
    // Without a delimiter both functions return the whole text, so their results cannot tell a
    // missing delimiter from a present one.
    EXPECT_EQ(TextAfterDelimiter(QStringLiteral("plain"), QStringLiteral("=")), QStringLiteral("plain"));
}

TEST(TextUtil, FormatBinaryDigits)
{
    struct Case {
        int value;
        int width;
        const char* digits;
    };
    // The width is a minimum: 5 is filled up to eight digits, while 300 needs nine and keeps them
    // all. Zero gives one digit even at width 0.
    const Case cases[] = {
        {5, 8, "00000101"}, {0, 0, "0"}, {0, 3, "000"}, {300, 8, "100101100"}, {255, 8, "11111111"},
        {1, 0, "1"}, {-5, 0, "000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatBinaryDigits(c.value, c.width), QString::fromLatin1(c.digits)) << c.value << " " << c.width;
}

TEST(TextUtil, ParseBinaryDigitsReadsTheLeadingRun)
{
    EXPECT_EQ(ParseBinaryDigits(QStringLiteral("101")), 5);
    // Reading stops at the x: 0110 gives 6, and the digits behind it do not count.
    EXPECT_EQ(ParseBinaryDigits(QStringLiteral("0110x11")), 6);
    EXPECT_EQ(ParseBinaryDigits(QStringLiteral("x1")), 0);
    EXPECT_EQ(ParseBinaryDigits(QString()), 0);
}

TEST(TextUtil, TickDistanceAcrossTheWrap)
{
    // The distance is taken modulo 2^32: 256 ticks up to the wrap and 256 after it make 512. A
    // plain comparison of the two readings would take the later one for the earlier.
    EXPECT_EQ(TickDistance(0xFFFFFF00u, 0x100u), 512u);
    EXPECT_EQ(TickDistance(100, 350), 250u);
    EXPECT_EQ(TickDistance(7, 7), 0u);
    EXPECT_EQ(TickDistance(0x7FFFFFFFu, 0x80000001u), 2u);
}

TEST(TextUtil, ReadMillisecondTickAdvances)
{
    const std::uint32_t start = ReadMillisecondTick();
    SleepMilliseconds(20);
    const std::uint32_t distance = TickDistance(start, ReadMillisecondTick());
    // One less than the 20 ms slept, since whole-millisecond readings can lose a part. The upper
    // bound is wide enough for a busy machine.
    EXPECT_GE(distance, 19u);
    EXPECT_LT(distance, 5000u);
}

TEST(TextUtil, ByteOrder)
{
    EXPECT_EQ(EncodeWordBE(0x1234), QByteArray("\x12\x34", 2));
    EXPECT_EQ(EncodeLongBE(0x0A0B0C0Du), QByteArray("\x0A\x0B\x0C\x0D", 4));
    EXPECT_EQ(SwapLongBytes(0x11223344u), 0x44332211u);
    const QByteArray bytes("\xAB\xCD\xEF", 3);
    // Position 1 is the first byte, so 1 reads AB CD and 2 reads CD EF.
    EXPECT_EQ(DecodeWordBE(bytes, 1), 0xABCD);
    EXPECT_EQ(DecodeWordBE(bytes, 2), 0xCDEF);
    EXPECT_EQ(DecodeWordBE(bytes, 3), 0xEF00); // the byte beyond the end reads as 0
    EXPECT_EQ(DecodeWordBE(bytes, 4), 0);
}

TEST(TextUtil, FindLineBreak)
{
    struct Case {
        QByteArray text;
        int position;
        QByteArray terminator;
    };
    // CR LF and LF CR each count as one break of two characters, but CR CR is two breaks, and only
    // the first is reported.
    const Case cases[] = {
        {"ab\r\nc", 3, "\r\n"}, {"ab\n", 3, "\n"}, {"ab\r", 3, "\r"}, {"\n\rx", 1, "\n\r"},
        {"a\r\rb", 2, "\r"}, {"abc", -1, ""}, {"", -1, ""},
    };
    for (const Case& c : cases) {
        // Starts with junk, so the rows without a break show that the terminator is emptied and
        // not just left alone.
        QByteArray terminator = "stale";
        EXPECT_EQ(FindLineBreak(c.text, terminator), c.position) << c.text.toPercentEncoding().constData();
        EXPECT_EQ(terminator, c.terminator) << c.text.toPercentEncoding().constData();
    }
}

TEST(TextUtil, ReplaceAllAnsi)
{
    EXPECT_EQ(ReplaceAllAnsi("1::2::3", "::", ":0:"), QByteArray("1:0:2:0:3"));
    EXPECT_EQ(ReplaceAllAnsi("aaa", "a", "aa"), QByteArray("aaaaaa")); // scanning goes on after the replacement
    // An empty pattern matches nowhere, and the text comes back unchanged.
    EXPECT_EQ(ReplaceAllAnsi("abc", "", "x"), QByteArray("abc"));
    EXPECT_EQ(ReplaceAllAnsi("", "a", "x"), QByteArray());
    EXPECT_EQ(ReplaceAllAnsi("abc", "b", ""), QByteArray("ac"));
}

TEST(TextUtil, CountCharAndAdvancePointer)
{
    EXPECT_EQ(CountChar(QStringLiteral("a:b:c"), QLatin1Char(':')), 2);
    EXPECT_EQ(CountChar(QByteArray("::"), ':'), 2);
    const char text[] = "abcdef";
    // The step counts in bytes: three from the start lands on the "d".
    EXPECT_EQ(static_cast<const char*>(AdvancePointer(text, 3)), text + 3);
}

} // namespace
