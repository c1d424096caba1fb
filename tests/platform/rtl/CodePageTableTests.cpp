// The single-byte code page tables against glibc's iconv and a few published code points.
#include "platform/rtl/CodePage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <iconv.h>
#include <string>

namespace {

// Decodes one byte with glibc's iconv; U+FFFD when glibc rejects it.
char16_t GlibcUnit(const char* charset, unsigned char byte)
{
    iconv_t handle = iconv_open("UCS-2BE", charset);
    if (handle == iconv_t(-1))
        return 0;
    char in[1] = {char(byte)};
    unsigned char out[8] = {};
    char* inPtr = in;
    size_t inLeft = 1;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof(out);
    const size_t result = iconv(handle, &inPtr, &inLeft, &outPtr, &outLeft);
    // Stateful decoders (CP1255, CP1258) hold a base letter back until the end of input.
    if (result != size_t(-1))
        iconv(handle, nullptr, nullptr, &outPtr, &outLeft);
    iconv_close(handle);
    const size_t written = sizeof(out) - outLeft;
    if (result == size_t(-1) || written != 2)
        return 0xFFFD;
    return char16_t((out[0] << 8) | out[1]);
}

struct TGlibcCase {
    int CodePage;
    const char* GlibcName;
};

// Bytes where the carried edition deliberately differs from glibc's.
bool EditionDiffers(int codePage, int byte)
{
    return codePage == 28597 && (byte == 0xA4 || byte == 0xA5 || byte == 0xAA);
}

}  // namespace

TEST(CodePageTables, AgreeWithGlibc)
{
    const TGlibcCase cases[] = {
        {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},  {28594, "ISO-8859-4"},  {28595, "ISO-8859-5"},
        {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},  {28598, "ISO-8859-8"},  {28599, "ISO-8859-9"},
        {28600, "ISO-8859-10"}, {28603, "ISO-8859-13"}, {28604, "ISO-8859-14"}, {28605, "ISO-8859-15"},
        {1250, "CP1250"},       {1251, "CP1251"},       {1252, "CP1252"},       {1253, "CP1253"},
        {1254, "CP1254"},       {1255, "CP1255"},       {1256, "CP1256"},       {1257, "CP1257"},
        {1258, "CP1258"},       {20866, "KOI8-R"},      {852, "CP852"},         {437, "CP437"},
        {28591, "ISO-8859-1"},
    };
    for (const TGlibcCase& entry : cases) {
        const char16_t* table = SingleByteCodePageTable(entry.CodePage);
        ASSERT_NE(table, nullptr) << entry.CodePage;
        for (int byte = 0; byte < 256; ++byte) {
            const char16_t glibc = GlibcUnit(entry.GlibcName, static_cast<unsigned char>(byte));
            if (EditionDiffers(entry.CodePage, byte)) {
                EXPECT_EQ(table[byte], 0xFFFD) << entry.GlibcName << " byte " << byte;
                EXPECT_NE(glibc, 0xFFFD) << entry.GlibcName << " byte " << byte;
            } else {
                EXPECT_EQ(table[byte], glibc) << entry.GlibcName << " byte " << byte;
            }
        }
    }
}

TEST(CodePageTables, KamenickyAndKnownCodePoints)
{
    struct TPoint {
        int CodePage;
        unsigned char Byte;
        char16_t Unit;
    };
    const TPoint points[] = {
        {895, 0x80, u'Č'}, {895, 0x87, u'č'}, {895, 0x9B, u'Š'}, {895, 0xA8, u'š'}, {895, 0xAD, u'§'},
        {895, 0xAF, u'»'}, {895, 0xB0, 0x2591}, {895, 0xE1, u'ß'}, {895, 0xFF, 0x00A0},
        {1250, 0x8A, u'Š'}, {1250, 0x81, 0xFFFD}, {1252, 0x80, u'€'}, {1252, 0x81, 0xFFFD},
        {437, 0x9B, u'¢'}, {28592, 0xA1, u'Ą'},
    };
    for (const TPoint& point : points) {
        const char16_t* table = SingleByteCodePageTable(point.CodePage);
        ASSERT_NE(table, nullptr) << point.CodePage;
        EXPECT_EQ(table[point.Byte], point.Unit) << point.CodePage << " byte " << int(point.Byte);
    }
    EXPECT_EQ(SingleByteCodePageTable(12345), nullptr);
    EXPECT_EQ(SingleByteCodePageTable(65001), nullptr);  // UTF-8 is no single-byte page
}

TEST(CodePageTables, StringConversions)
{
    EXPECT_EQ(StringFromCodePage(QByteArray("a\x8A\x81", 3), 1250), QString::fromUtf16(u"aŠ\uFFFD"));
    EXPECT_EQ(CodePageFromString(QString::fromUtf16(u"aŠ€"), 1250), QByteArray("a\x8A\x80"));
    // The U+FFFD entries of undefined bytes never match: U+FFFD is unmappable.
    EXPECT_EQ(CodePageFromString(QString::fromUtf16(u"\uFFFD\u4E00"), 1250, '_'), QByteArray("__"));
    // Characters found twice in a table take the lower byte (CP437 has none; the lower half
    // is ASCII in every table, so ASCII maps to itself).
    EXPECT_EQ(CodePageFromString(QString::fromUtf16(u"Hello"), 437), QByteArray("Hello"));
    // Not carried: Latin-1 both ways.
    EXPECT_EQ(StringFromCodePage(QByteArray("\xE9", 1), 4711), QString::fromUtf16(u"é"));
    EXPECT_EQ(CodePageFromString(QString::fromUtf16(u"é€"), 4711), QByteArray("\xE9?"));

    // Every defined byte of every carried page survives the round trip.
    for (int codePage : {437, 852, 895, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 20866, 28591,
                         28592, 28593, 28594, 28595, 28596, 28597, 28598, 28599, 28600, 28603, 28604, 28605}) {
        const char16_t* table = SingleByteCodePageTable(codePage);
        ASSERT_NE(table, nullptr) << codePage;
        for (int byte = 0; byte < 256; ++byte) {
            if (table[byte] == 0xFFFD)
                continue;
            const QByteArray one(1, char(byte));
            EXPECT_EQ(CodePageFromString(StringFromCodePage(one, codePage), codePage), one)
                << codePage << " byte " << byte;
        }
    }
}
