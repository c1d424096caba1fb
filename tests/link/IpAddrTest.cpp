/*
 * Checks the conversions between address text, numbers and raw bytes, for IPv4 and IPv6. The first
 * tests cover the yes/no syntax checks. The later ones cover the conversions, which report bad
 * input by a neutral result, such as zero bytes or an empty array, and not by an error. Groups
 * builds the expected IPv6 bytes, so the tests can state addresses as eight numbers.
 */
#include "link/ipaddr.h"

#include <gtest/gtest.h>

namespace {

// Sixteen bytes from eight groups.
QByteArray Groups(std::initializer_list<int> groups)
{
    QByteArray bytes;
    for (const int group : groups) {
        // High byte first, the network order: group 0x2001 becomes 20 01.
        bytes += char(group >> 8);
        bytes += char(group & 0xFF);
    }
    return bytes;
}

TEST(IpAddr, OctetText)
{
    EXPECT_TRUE(IsOctetText(QStringLiteral("0")));
    EXPECT_TRUE(IsOctetText(QStringLiteral("255")));
    // Leading zeros are accepted and do not change the verdict.
    EXPECT_TRUE(IsOctetText(QStringLiteral("010")));
    EXPECT_FALSE(IsOctetText(QStringLiteral("256")));
    EXPECT_FALSE(IsOctetText(QString()));
    EXPECT_FALSE(IsOctetText(QStringLiteral("+1")));
    EXPECT_FALSE(IsOctetText(QStringLiteral("1a")));
    // Twenty digits overflow even 64 bits, and must be refused and not wrapped into range.
    EXPECT_FALSE(IsOctetText(QStringLiteral("99999999999999999999")));
}

TEST(IpAddr, IPv4Literals)
{
    struct Case {
        const char* text;
        bool isIPv4;
    };
    const Case cases[] = {
        {"1.2.3.4", true}, {"010.1.1.1", true}, {" 192 . 168 .1.2 ", true}, {"255.255.255.255", true},
        {"256.1.1.1", false}, {"1.2.3", false}, {"1.2.3.4.5", false}, {"1..2.3", false},
        {"host.example", false}, {"", false}, {"::1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsIPv4Text(QString::fromLatin1(c.text)), c.isIPv4) << c.text;
}

TEST(IpAddr, IPv6Literals)
{
    struct Case {
        const char* text;
        bool isIPv6;
    };
    // The rules differ from a strict parser: "1:2" passes with just two groups, and a dotted IPv4
    // tail is refused. A zone after "%" has to be a number at the very end of the text.
    const Case cases[] = {
        {"::", true}, {"::1", true}, {"fe80::1%12", true}, {"1:2", true}, {"2001:db8::1:0:0:1", true},
        {"1:2:3:4:5:6:7:8", true}, {"0001:00FF::", false}, {"1", false}, {"1:", false},
        {"1::2::3", false}, {"::ffff:1.2.3.4", false}, {"1:2:3:4:5:6:7:8:9", false},
        {"fe80::1%", false}, {"fe80::1%xyz", false}, {"fe80%1::1", false}, {"10000::1", false},
        {"0000000001::1", true}, {"host", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsIPv6Text(QString::fromLatin1(c.text)), c.isIPv6) << c.text;
}

TEST(IpAddr, IPv4ToNumberAndBytes)
{
    EXPECT_EQ(IPv4ToNumber(QStringLiteral("192.168.1.2")), 0xC0A80102u);
    EXPECT_EQ(IPv4ToNumber(QStringLiteral("255.255.255.255")), 0xFFFFFFFFu);
    // A part that is no number counts as 0 while the others keep their places: 01 00 03 04.
    EXPECT_EQ(IPv4ToNumber(QStringLiteral("1.x.3.4")), 0x01000304u);
    EXPECT_EQ(IPv4ToRawBytes(QStringLiteral("192.168.1.2")), QByteArray("\xC0\xA8\x01\x02", 4));
    // Missing parts at the end become zero bytes. The explicit length is needed because the
    // expected bytes contain zeros.
    EXPECT_EQ(IPv4ToRawBytes(QStringLiteral("1.2")), QByteArray("\x01\x02\x00\x00", 4));
}

TEST(IpAddr, ExpandIPv6Text)
{
    // The "::" is replaced by as many zero groups as are missing from eight, here six.
    EXPECT_EQ(ExpandIPv6Text("1::2"), QByteArray("1:0:0:0:0:0:0:2"));
    EXPECT_EQ(ExpandIPv6Text("::1"), QByteArray("0:0:0:0:0:0:0:1"));
    EXPECT_EQ(ExpandIPv6Text("1::"), QByteArray("1:0:0:0:0:0:0:0"));
    EXPECT_EQ(ExpandIPv6Text("::"), QByteArray("0:0:0:0:0:0:0:0"));
    // With seven groups written out, "::" stands for a single zero.
    EXPECT_EQ(ExpandIPv6Text("1:2:3:4:5:6::7"), QByteArray("1:2:3:4:5:6:0:7"));
    EXPECT_EQ(ExpandIPv6Text("1:2:3:4:5:6:7:8"), QByteArray("1:2:3:4:5:6:7:8"));
    EXPECT_EQ(ExpandIPv6Text("1:2:3:4:5:6:7:8:9"), QByteArray());
    EXPECT_EQ(ExpandIPv6Text(""), QByteArray());
}

TEST(IpAddr, IPv6TextToBytes)
{
    EXPECT_EQ(IPv6TextToBytes(QStringLiteral("2001:db8::1:0:0:1")), Groups({0x2001, 0xdb8, 0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(IPv6TextToBytes(QStringLiteral("::1")), Groups({0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(IPv6TextToBytes(QStringLiteral("FFFF::")), Groups({0xffff, 0, 0, 0, 0, 0, 0, 0}));
    // Sixteen zero bytes are the answer to unusable text, and also what "::" stands for, so the
    // result alone cannot tell the two apart.
    const QByteArray zero(16, '\0');
    EXPECT_EQ(IPv6TextToBytes(QStringLiteral("1:2:3:4:5:6:7:8:9")), zero);
    EXPECT_EQ(IPv6TextToBytes(QStringLiteral("1::g")), zero);
    EXPECT_EQ(IPv6TextToBytes(QString()), zero);
}

TEST(IpAddr, IPv6BytesToText)
{
    struct Case {
        QByteArray bytes;
        const char* text;
    };
    // Of two equally long zero runs the first is shortened, a single zero group is shortened as
    // well, and the all-zero address becomes "::0" and not "::".
    const Case cases[] = {
        {Groups({0, 0, 0, 0, 0, 0, 0, 1}), "::1"},
        {Groups({0x2001, 0xdb8, 0, 0, 1, 0, 0, 1}), "2001:db8::1:0:0:1"},
        {Groups({1, 0, 0, 0, 0, 0, 0, 0}), "1::"},
        {Groups({0, 0, 0, 0, 0, 0, 0, 0}), "::0"},
        {Groups({0xFE80, 0, 0, 0, 0xABCD, 0, 0, 0}), "fe80::abcd:0:0:0"},
        {Groups({1, 2, 3, 4, 5, 6, 7, 8}), "1:2:3:4:5:6:7:8"},
        {Groups({1, 0, 2, 3, 4, 5, 6, 7}), "1::2:3:4:5:6:7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IPv6BytesToText(c.bytes), QString::fromLatin1(c.text)) << c.text;
}

TEST(IpAddr, IPv6RoundTrip)
{
    // These texts are already in the form the output uses. "::" would not survive the trip, since
    // it comes back as "::0".
    for (const char* text : {"::1", "2001:db8::1:0:0:1", "1::", "fe80::1:2"})
        EXPECT_EQ(IPv6BytesToText(IPv6TextToBytes(QString::fromLatin1(text))), QString::fromLatin1(text));
}

} // namespace
