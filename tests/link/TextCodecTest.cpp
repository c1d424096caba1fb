/*
 * Pins down the two Base64 forms of the codec. The standard pair round-trips, and its decoder
 * skips characters outside the alphabet. The modified pair writes a comma for the slash, and its
 * decoder gives such characters a value instead of skipping them. The encoder below both takes its
 * alphabet as an argument.
 */
#include "link/textcodec.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCodec, StandardBase64)
{
    struct Case {
        QByteArray data;
        QByteArray text;
    };
    const Case cases[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="},
        {QByteArray("\xFB\xFF\xBF", 3), "+/+/"}, {QByteArray("\0\0\0", 3), "AAAA"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeBase64Text(c.data), c.text) << c.text.constData();
        EXPECT_EQ(DecodeBase64Text(c.text), c.data) << c.text.constData();
    }
}

TEST(TextCodec, StandardDecodeSkipsEverythingOutsideTheAlphabet)
{
    EXPECT_EQ(DecodeBase64Text("YW\r\nJj"), QByteArray("abc"));
    EXPECT_EQ(DecodeBase64Text("YWI"), QByteArray("ab"));   // no padding
    EXPECT_EQ(DecodeBase64Text("Y"), QByteArray());         // one pending value gives nothing
    EXPECT_EQ(DecodeBase64Text("Y\xC3\xA9WI="), QByteArray("ab"));
}

TEST(TextCodec, ModifiedBase64)
{
    // The bytes split into the values 62, 63, 62, 63; only the character for 63 differs from the
    // standard form.
    EXPECT_EQ(EncodeBase64Modified(QByteArray("\xFB\xFF\xBF", 3)), QByteArray("+,+,"));
    EXPECT_EQ(EncodeBase64Modified("ab"), QByteArray("YWI="));
    EXPECT_EQ(DecodeBase64Modified("YWI="), QByteArray("ab"));
    EXPECT_EQ(DecodeBase64Modified("+,+,"), QByteArray("\xFB\xFF\xBF", 3));
    EXPECT_EQ(DecodeBase64Modified("YWI"), QByteArray("ab")); // a character past the end counts as 64
    // Outside the alphabet a character decodes as value 0 ("/" here is not part of it).
    EXPECT_EQ(DecodeBase64Modified("//8="), QByteArray("\x00\x0F", 2));
}

TEST(TextCodec, AlphabetWithoutPaddingCharacterWritesNoPadding)
{
    // Padding would be entry 64, behind the 64 digits; this table ends before it.
    const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    EXPECT_EQ(EncodeTriplets("ab", alphabet), QByteArray("YWI"));
    EXPECT_EQ(EncodeTriplets("a", alphabet), QByteArray("YQ"));
}

} // namespace
