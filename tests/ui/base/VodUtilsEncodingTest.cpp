// JSON string escapes, URL, Base64 and hexadecimal coding, epoch times and byte sizes.
#include <gtest/gtest.h>

#include "ui/base/VodUtils.h"

#include <functional>

namespace {

// Turns the outcome of the action into text that can be compared. An Exception, or a class derived
// from it, gives its message; another type passes through and fails the test. An action that
// returns normally gives a text that equals no expected message, so a missing throw shows up in
// the comparison.
QString ExceptionMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& error) {
        return error.Message();
    }
    return QStringLiteral("<no exception>");
}

// Takes ints because a value such as 0xFB does not fit a signed char, and a braced list would
// refuse the narrowing. The cast in the loop keeps the low eight bits.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(char(value));
    return bytes;
}

TEST(VodUtilsEscape, EscapeStringWritesTheTableAndNonAsciiAsUnicodeEscapes)
{
    const struct {
        QString Text;
        const char* Escaped;
    } cases[] = {
        {"\"", "\\u0022"},
        {"\\", "\\u005C"},
        {"\n", "\\u000A"},
        {"\b\f\r\t", "\\u0008\\u000C\\u000D\\u0009"},
        {QString::fromUtf8("é"), "\\u00E9"},
        {QString::fromUtf8("€"), "\\u20AC"},
        {"a/b {x: 1}", "a/b {x: 1}"},
        {QString(QChar(0x7F)), "\x7F"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(TVodUtils::EscapeString(entry.Text), QString::fromLatin1(entry.Escaped)) << entry.Escaped;
}

TEST(VodUtilsEscape, ControlCharactersAreNeverWrittenRaw)
{
    // JSON text may not hold U+0000 to U+001F raw: those outside the table become \u00XX.
    EXPECT_EQ(TVodUtils::EscapeString(QString(QChar(0))), "\\u0000");
    EXPECT_EQ(TVodUtils::EscapeString(QString(QChar(1))), "\\u0001");
    EXPECT_EQ(TVodUtils::EscapeString(QString(QChar(0x0B))), "\\u000B");
    EXPECT_EQ(TVodUtils::EscapeString(QString(QChar(0x1B)) + "[0m"), "\\u001B[0m");
    EXPECT_EQ(TVodUtils::EscapeString(QString(QChar(0x1F))), "\\u001F");
    // The sweep starts at zero, so the null character is covered as well. The code is cast to int
    // in the failure text so that it prints as a number.
    for (char16_t code = 0; code < 0x20; ++code)
        EXPECT_FALSE(TVodUtils::EscapeString(QString(QChar(code))).contains(QChar(code))) << int(code);
}

TEST(VodUtilsEscape, EscapedTextReadsBackUnchanged)
{
    QString text;
    for (char16_t code = 0; code < 0x80; ++code)
        text += QChar(code);
    // The emoji lies outside the 16-bit range and takes two QChars, so both halves must survive
    // the round trip. The ASCII part brings in the backslash, whose own escape has to be undone as
    // well.
    text += QString::fromUtf8("é€😀");
    EXPECT_EQ(TVodUtils::UnescapeString(TVodUtils::EscapeString(text)), text);
}

TEST(VodUtilsEscape, UnescapeStringKnowsOnlyBackslashAndUnicodeEscapes)
{
    EXPECT_EQ(TVodUtils::UnescapeString("\\u0041"), "A");
    EXPECT_EQ(TVodUtils::UnescapeString("x\\u00e9y"), QString::fromUtf8("xéy")) << "either case of digit";
    EXPECT_EQ(TVodUtils::UnescapeString("a\\\\b"), "a\\b");
    EXPECT_EQ(TVodUtils::UnescapeString("plain/text"), "plain/text");

    EXPECT_EQ(ExceptionMessage([] { TVodUtils::UnescapeString("a\\"); }), "Unexpected end of string");
    EXPECT_EQ(ExceptionMessage([] { TVodUtils::UnescapeString("\\n"); }), "Invalid code at position 1");
    EXPECT_EQ(ExceptionMessage([] { TVodUtils::UnescapeString("ab\\u12"); }), "Invalid code at position 3")
        << "fewer than four characters after u";
    // Four characters follow the u, so the length is right but G is no hexadecimal digit. The
    // error still names the u at 1, not the G at 4.
    EXPECT_EQ(ExceptionMessage([] { TVodUtils::UnescapeString("\\u00G1"); }), "Invalid code at position 1");
    EXPECT_EQ(ExceptionMessage([] { TVodUtils::UnescapeString("ok\\\"x"); }), "Invalid code at position 3");
}

TEST(VodUtilsUrl, EncodeKeepsOnlyUnreservedBytes)
{
    // A space becomes %20 and not a plus. The tilde is escaped too, although RFC 3986 counts it as
    // unreserved.
    EXPECT_EQ(TVodUtils::URLEncode(" ~"), "%20%7E");
    EXPECT_EQ(TVodUtils::URLEncode("aZ09-._"), "aZ09-._");
    EXPECT_EQ(TVodUtils::URLEncode("a/b?c=d&e"), "a%2Fb%3Fc%3Dd%26e");
    // The text is turned into UTF-8 first, so one letter gives two escapes, C3 and A9.
    EXPECT_EQ(TVodUtils::URLEncode(QString::fromUtf8("é")), "%C3%A9");
}

TEST(VodUtilsUrl, DecodeTakesUpperCaseEscapesAndTrims)
{
    // A malformed escape raises no error. With two characters after the percent sign the whole
    // triple goes, so "%ZZ!" leaves "!"; with fewer, just the sign goes, so "abc%4" leaves "abc4".
    // Escapes are joined as UTF-8 bytes, which is how %C3%A9 becomes one letter. A plus is not
    // read as a space.
    const struct {
        const char* Encoded;
        QString Decoded;
    } cases[] = {
        {"%41", "A"},
        {"x%4ay", "xy"},          // a pair with a lower-case digit is dropped
        {"  %41 \t", "A"},        // trimmed
        {"a+b", "a+b"},
        {"%C3%A9t%C3%A9", QString::fromUtf8("été")},
        {"abc%4", "abc4"},        // a "%" with one character after it is dropped
        {"abc%", "abc"},
        {"%ZZ!", "!"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(TVodUtils::URLDecode(entry.Encoded), entry.Decoded) << entry.Encoded;

    // The text has no outer spaces, since decoding trims. It holds a literal percent sign and a
    // plus, which must come back as themselves.
    const QString text = QString::fromUtf8("Grüße / 100% ~ a+b");
    EXPECT_EQ(TVodUtils::URLDecode(TVodUtils::URLEncode(text)), text);
}

TEST(VodUtilsBase64, StandardAndUrlSafeAlphabets)
{
    EXPECT_TRUE(TVodUtils::Decode64ToBytes("", false).isEmpty());
    EXPECT_TRUE(TVodUtils::Decode64ToBytes("", true).isEmpty());
    EXPECT_EQ(TVodUtils::Decode64ToBytes("SGVsbG8=", false), QByteArray("Hello"));
    // FB FF is "+/8=" in the standard alphabet and "-_8" in the URL-safe one.
    EXPECT_EQ(TVodUtils::Decode64ToBytes("+/8=", false), Bytes({0xFB, 0xFF}));
    // The 16 bits split into the values 62, 63 and 60. The first two are the ones whose characters
    // differ between the alphabets, so this pair of bytes covers the whole difference.
    EXPECT_EQ(TVodUtils::Decode64ToBytes("-_8", true), Bytes({0xFB, 0xFF}));
    // The URL-safe form is read without padding: seven characters give the same five bytes as the
    // padded eight above.
    EXPECT_EQ(TVodUtils::Decode64ToBytes("SGVsbG8", true), QByteArray("Hello"));
}

TEST(VodUtilsHex, BytesAndStreams)
{
    EXPECT_EQ(TVodUtils::HexStrToBytes("00ff7F"), Bytes({0x00, 0xFF, 0x7F}));
    EXPECT_EQ(TVodUtils::HexStrToBytes("abc"), Bytes({0xAB})) << "a lone last character is ignored";
    EXPECT_TRUE(TVodUtils::HexStrToBytes("").isEmpty());
    EXPECT_THROW(TVodUtils::HexStrToBytes("0g"), EConvertError);
    // A sign is refused, although "-1" would pass as a number in a more lenient conversion.
    EXPECT_THROW(TVodUtils::HexStrToBytes("-1"), EConvertError);

    TMemoryStream source;
    source.WriteBuffer(Bytes({0x01, 0xAB, 0xFF}));
    // Moved to 2 so that a save from the current position would give just "FF". Afterwards the
    // position is at the end, not back at 2.
    source.SetPosition(2);
    EXPECT_EQ(TVodUtils::SaveStreamToHexStr(&source), "01ABFF") << "from the start whatever the position";
    EXPECT_EQ(source.Position(), 3);

    TMemoryStream target;
    target.WriteBuffer(QByteArray("xyz"));
    target.SetPosition(1);
    // Five characters make the pairs 01 and 02, and the last 0 is dropped. The two bytes replace y
    // and z, so the size stays 3.
    TVodUtils::LoadStreamFromHexStr("01020", &target);
    EXPECT_EQ(target.Bytes(), QByteArray("x\x01\x02", 3)) << "written at the position";
    EXPECT_EQ(target.Position(), 3);

    TMemoryStream untouched;
    untouched.WriteBuffer(QByteArray("keep"));
    // Two good pairs come before the bad one, so the whole text has to be converted before the
    // first byte is written.
    EXPECT_THROW(TVodUtils::LoadStreamFromHexStr("0102zz", &untouched), EConvertError);
    EXPECT_EQ(untouched.Bytes(), QByteArray("keep")) << "nothing is written when a pair is bad";
}

TEST(VodUtilsDates, EpochSecondsAreUtcDateTimes)
{
    EXPECT_DOUBLE_EQ(TVodUtils::EpochToDateTime("0"), EncodeDate(1970, 1, 1));
    EXPECT_DOUBLE_EQ(TVodUtils::EpochToDateTime("86400"), EncodeDate(1970, 1, 2));
    // The result counts days as a floating-point number. 1600000000 seconds are 18518 whole days
    // and 44800 seconds, which is 12:26:40. The fraction is not exact in binary, hence the
    // tolerance of 1e-9 days, about 0.09 milliseconds.
    EXPECT_NEAR(TVodUtils::EpochToDateTime("1600000000"), EncodeDate(2020, 9, 13) + EncodeTime(12, 26, 40, 0), 1e-9);
    EXPECT_NEAR(TVodUtils::EpochToDateTime("-86400"), EncodeDate(1969, 12, 31), 1e-9);
    EXPECT_THROW(TVodUtils::EpochToDateTime("soon"), EConvertError);
}

TEST(VodUtilsSizes, FormatBytesAsStringPicksTheUnit)
{
    // A double, so that the products below do not overflow an int; as powers of two they are
    // exact. The unit changes at 1024 itself: 1023 is still written in bytes, without decimals.
    // The negative sizes give an empty text.
    const double KB = 1024.0;
    const struct {
        double Size;
        const char* Text;
    } cases[] = {
        {1536, "1.50 KB"},
        {1023, "1023 Bytes"},
        {-1, ""},
        {-2, ""},
        {0, "0 Bytes"},
        {1024, "1.00 KB"},
        {KB * KB, "1.00 MB"},
        {1.5 * KB * KB * KB, "1.50 GB"},
        {KB * KB * KB * KB, "1.00 TB"},
        // Beyond the last unit the size stays in TB.
        {KB * KB * KB * KB * KB, "1024.00 TB"},
        {KB * KB * KB * KB * KB * KB, "1048576.00 TB"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(TVodUtils::FormatBytesAsString(entry.Size), QString(entry.Text)) << entry.Size;

    // FormatSettings is shared by the whole program, so the separator is saved and put back; the
    // table above relies on a point. The check in between is an EXPECT, which does not leave the
    // test, so the last line is reached even when it fails.
    const QChar separator = FormatSettings.DecimalSeparator;
    FormatSettings.DecimalSeparator = u',';
    EXPECT_EQ(TVodUtils::FormatBytesAsString(1536), "1,50 KB");
    FormatSettings.DecimalSeparator = separator;
}

} // namespace
