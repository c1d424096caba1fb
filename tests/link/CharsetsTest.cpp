// Charset conversion on both paths: the built-in codecs (with glibc's iconv switched off)
// and glibc's iconv, each checked against glibc itself or the iconv command.
#include "link/charsets.h"
#include "link/iconvapi.h"
#include "platform/rtl/CodePage.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <gnu/libc-version.h>

namespace {

// Runs the built-in path while alive.
class BuiltInOnly {
public:
    // The guard's effect lasts for its scope, so each conversion between its declaration and the
    // closing brace runs on the built-in codecs.
    BuiltInOnly() { IconvLibraryAbsent = true; }
    // Writes false instead of restoring the earlier value, so guards must not be nested: the end
    // of an inner one would switch glibc back on for the rest of the outer scope.
    ~BuiltInOnly() { IconvLibraryAbsent = false; }
};

QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

QByteArray Utf8(const char16_t* text)
{
    // fromUtf16 without a length stops at the first zero unit, so the text cannot contain U+0000.
    return QString::fromUtf16(text).toUtf8();
}

// The bytes of the iconv command's conversion (exit status ignored: //IGNORE reports drops).
QByteArray IconvCommand(const QByteArray& input, const QString& from, const QString& to)
{
    QProcess process;
    process.start(QStringLiteral("iconv"), {QStringLiteral("-f"), from, QStringLiteral("-t"), to});
    // Returns a marker instead of an empty array, so that a missing command fails the comparison
    // and cannot pass for a conversion that dropped everything.
    if (!process.waitForStarted(5000))
        return "<no iconv>";
    process.write(input);
    // Gives iconv its end of input. Without it the command would go on waiting for more and the
    // wait below would run into its time-out.
    process.closeWriteChannel();
    process.waitForFinished(5000);
    return process.readAllStandardOutput();
}

// One row ties a charset to the table that holds its expected characters and to the name glibc
// opens. A null GlibcName means that only the table is compared.
struct TTableCase {
    TMimeChar Charset;
    int CodePage;
    const char* GlibcName;
};

const TTableCase TableCases[] = {
    {ISO_8859_2, 28592, "ISO-8859-2"},   {ISO_8859_3, 28593, "ISO-8859-3"},   {ISO_8859_4, 28594, "ISO-8859-4"},
    {ISO_8859_5, 28595, "ISO-8859-5"},   {ISO_8859_6, 28596, "ISO-8859-6"},   {ISO_8859_7, 28597, "ISO-8859-7"},
    {ISO_8859_8, 28598, "ISO-8859-8"},   {ISO_8859_9, 28599, "ISO-8859-9"},   {ISO_8859_10, 28600, "ISO-8859-10"},
    {ISO_8859_13, 28603, "ISO-8859-13"}, {ISO_8859_14, 28604, "ISO-8859-14"}, {ISO_8859_15, 28605, "ISO-8859-15"},
    {CP1250, 1250, "CP1250"},            {CP1251, 1251, "CP1251"},            {CP1252, 1252, "CP1252"},
    {CP1253, 1253, "CP1253"},            {CP1254, 1254, "CP1254"},            {CP1255, 1255, "CP1255"},
    {CP1256, 1256, "CP1256"},            {CP1257, 1257, "CP1257"},            {CP1258, 1258, "CP1258"},
    {KOI8_R, 20866, "KOI8-R"},           {CP895, 895, nullptr},               {CP852, 852, "CP852"},
};

// The built-in decoder of each of the 24 sets, byte by byte, against glibc (CP895 has no
// glibc twin: its typed table is checked in the code page tests).
TEST(Charsets, BuiltInTablesAgreeWithGlibc)
{
    for (const TTableCase& item : TableCases) {
        // The table is indexed by byte value and gives the UTF-16 unit, with 0xFFFD at undefined
        // positions.
        const char16_t* golden = SingleByteCodePageTable(item.CodePage);
        ASSERT_NE(golden, nullptr);
        for (int byte = 0; byte < 256; ++byte) {
            QByteArray pivot;
            {
                // The guard sits in its own block, so the flag is false again before IconvOpen is
                // called further down.
                BuiltInOnly builtIn;
                pivot = DecodeToPivot(QByteArray(1, char(byte)), item.Charset);
            }
            ASSERT_EQ(pivot.size(), 2);
            // The pivot is big-endian: bytes 01 60 give 0x0160. The casts to an unsigned type
            // matter because a plain char such as A0 may be negative, and its sign bits would then
            // overwrite the high byte.
            const char16_t unit = char16_t((std::uint8_t(pivot[0]) << 8) | std::uint8_t(pivot[1]));
            EXPECT_EQ(unit, golden[byte]) << item.CodePage << " byte " << byte;
            // The three ISO-8859-7 positions have already been compared with the table above; only
            // the comparison with glibc is left out for them.
            if (!item.GlibcName || (item.Charset == ISO_8859_7 && (byte == 0xA4 || byte == 0xA5 || byte == 0xAA)))
                continue;
            // A new handle for each byte keeps any conversion state from reaching the next one.
            TIconvHandle handle = IconvOpen("UCS-2BE", item.GlibcName);
            ASSERT_NE(handle, InvalidIconvHandle);
            QByteArray glibc;
            IconvConvert(handle, QByteArray(1, char(byte)), glibc);
            IconvClose(handle);
            // glibc yields nothing for an undefined byte, where the built-in decoder yields
            // U+FFFD, so the two results are matched here by rule and not by bytes.
            if (glibc.isEmpty())
                EXPECT_EQ(unit, 0xFFFD) << item.GlibcName << " byte " << byte;
            else
                EXPECT_EQ(pivot, glibc) << item.GlibcName << " byte " << byte;
        }
    }
}

TEST(Charsets, BuiltInCp1250AndUtf8)
{
    BuiltInOnly builtIn;
    // Byte 8A of CP1250 is U+0160, which UTF-8 writes as C5 A0.
    EXPECT_EQ(ConvertCharset("\x8A", CP1250, UTF_8), Hex("C5A0"));
    EXPECT_EQ(ConvertCharset(Hex("C5A0"), UTF_8, CP1250), QByteArray("\x8A"));
    EXPECT_EQ(ConvertCharset("plain ASCII", CP1250, UTF_8), QByteArray("plain ASCII"));
    const char16_t* table = SingleByteCodePageTable(1250);
    for (int byte = 0; byte < 256; ++byte) {
        // Undefined positions cannot make the round trip: they decode to U+FFFD, which encodes as
        // "_" and not as the original byte.
        if (table[byte] == 0xFFFD)
            continue;
        const QByteArray one(1, char(byte));
        EXPECT_EQ(ConvertCharset(ConvertCharset(one, CP1250, UTF_8), UTF_8, CP1250), one) << byte;
    }
}

TEST(Charsets, BuiltInUnmappableCharacters)
{
    BuiltInOnly builtIn;
    // A CJK ideograph: "_" with transliteration, dropped without.
    EXPECT_EQ(ConvertCharset(Utf8(u"a\u4E00b"), UTF_8, CP1250), QByteArray("a_b"));
    // The fourth argument switches transliteration. With false the character without a CP1250 code
    // disappears and its neighbours close up.
    EXPECT_EQ(ConvertCharsetCore(Utf8(u"a\u4E00b"), UTF_8, CP1250, false, 0, nullptr), QByteArray("ab"));
    // U+FFFD matches no undefined table position (it would have become byte 81).
    EXPECT_EQ(ConvertCharset(Utf8(u"\uFFFD"), UTF_8, CP1250), QByteArray("_"));
    // Byte 81 is undefined in CP1250, so it enters the pivot as U+FFFD and leaves as the "_" of an
    // unmappable character.
    EXPECT_EQ(ConvertCharset("\x81", CP1250, CP1252), QByteArray("_"));
    // Above U+FFFF only the low 16 bits survive the pivot.
    EXPECT_EQ(ConvertCharset(Hex("F09F9880"), UTF_8, UCS_2), Hex("F600"));
}

TEST(Charsets, BuiltInUnitsAndByteOrders)
{
    BuiltInOnly builtIn;
    // The literal is split because a hex escape takes every hex digit that follows: "\x8Aa" would
    // be read as one number.
    const QByteArray text = "\x8A" "a";
    EXPECT_EQ(ConvertCharset(text, CP1250, CP1250), text);
    // The byte-order mark decides how the units are read and is not passed on: FF FE makes 41 00
    // an "A", and FE FF on the next line does the same for 00 41.
    EXPECT_EQ(ConvertCharset(Hex("FFFE4100"), UCS_2, ISO_8859_1), QByteArray("A"));
    EXPECT_EQ(ConvertCharset(Hex("FEFF0041"), UCS_2, ISO_8859_1), QByteArray("A"));
    EXPECT_EQ(ConvertCharset(Hex("41000000"), UCS_4LE, ISO_8859_1), QByteArray("A"));
    EXPECT_EQ(ConvertCharset("A\xE9", ISO_8859_1, UCS_2LE), Hex("4100E900"));
    EXPECT_EQ(ConvertCharset("A", ISO_8859_1, UCS_4), Hex("00000041"));
    EXPECT_EQ(ConvertCharset(Hex("0041"), UCS_2, UCS_4LE), Hex("41000000"));
    // A trailing half unit reads as 0.
    EXPECT_EQ(ConvertCharset(Hex("004100"), UCS_2, UCS_2), Hex("004100"));
    // Three bytes make two units, 0041 and a lone 00 completed to 0000, hence four bytes out. The
    // call above has the same set on both sides and returns its three bytes unchanged.
    EXPECT_EQ(ConvertCharsetCore(Hex("004100"), UCS_2, UCS_2LE, true, 0, nullptr), Hex("41000000"));
    // The replacement table works on pivot characters.
    const TReplaceEntry replacements[] = {{0x0160, 'S'}};
    // Source and target are equal here too, yet the bytes are not just passed through: 8A becomes
    // 0160 in the pivot, and the one table entry turns that into "S".
    EXPECT_EQ(ConvertCharsetCore("\x8A", CP1250, CP1250, true, 1, replacements), QByteArray("S"));
}

TEST(Charsets, BuiltInUtf7)
{
    BuiltInOnly builtIn;
    EXPECT_EQ(ConvertCharset("+-", UTF_7, ISO_8859_1), QByteArray("+"));
    // ImIDkQ is base64 for 22 62 03 91, two pivot characters. The "." is no base64 character, so
    // it ends the run without a "-" and is kept.
    EXPECT_EQ(ConvertCharset("A+ImIDkQ.", UTF_7, UCS_2), Hex("0041226203910" "02E"));
    // The modified form shifts with "&" instead of "+". The bits of 00 E9, padded to 18, read as
    // A, O, k.
    EXPECT_EQ(ConvertCharset(Utf8(u"\u00E9"), UTF_8, UTF_7mod), QByteArray("&AOk-"));
    EXPECT_EQ(ConvertCharset("&AOk-", UTF_7mod, UTF_8), Utf8(u"\u00E9"));
    // The encoder closes a run with "-" even before ".", although the decoder above does not need
    // it.
    EXPECT_EQ(ConvertCharset(Utf8(u"A\u2262\u0391."), UTF_8, UTF_7), QByteArray("A+ImIDkQ-."));
    EXPECT_EQ(ConvertCharset("1+2", ISO_8859_1, UTF_7), QByteArray("1+-2"));
    // An odd byte count: the shift and the run are taken literally.
    EXPECT_EQ(ConvertCharset("+AB-", UTF_7, ISO_8859_1), QByteArray("+AB"));
}

TEST(Charsets, GlibcPathEqualsTheIconvCommand)
{
    struct Case {
        QByteArray input;
        TMimeChar from;
        TMimeChar to;
        const char* fromName;
        const char* toName;
    };
    const Case cases[] = {
        {QByteArray("Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1 \x81!"), CP1250, UTF_8, "WINDOWS-1250", "UTF-8"},
        {Utf8(u"a\u4E00b \u0160\u00E9 \u20AC"), UTF_8, CP1250, "UTF-8", "WINDOWS-1250"},
        {Utf8(u"\u0416\u0436 \u00E9"), UTF_8, KOI8_R, "UTF-8", "KOI8-R"},
    };
    for (const Case& item : cases) {
        // The expected bytes are made in two steps, as the conversion goes through a UCS-2BE
        // pivot: undecodable input is dropped on the way in, and transliteration happens on the
        // way out.
        const QByteArray pivot = IconvCommand(item.input, QString::fromLatin1(item.fromName), QStringLiteral("UCS-2BE//IGNORE"));
        const QByteArray expected =
            IconvCommand(pivot, QStringLiteral("UCS-2BE"), QString::fromLatin1(item.toName) + QStringLiteral("//IGNORE//TRANSLIT"));
        EXPECT_EQ(ConvertCharset(item.input, item.from, item.to), expected) << item.fromName << " to " << item.toName;
    }
    // The glibc path puts "?" where the built-in path puts "_", so the two paths cannot share
    // expectations for unmappable characters.
    EXPECT_EQ(ConvertCharset(Utf8(u"a\u4E00b"), UTF_8, CP1250), QByteArray("a?b"));
    // More output than the first buffer holds (a byte-order mark and four bytes per unit).
    const QByteArray wide = ConvertCharset(QByteArray(1000, 'A'), ISO_8859_1, UTF_32);
    EXPECT_EQ(wide, IconvCommand(QByteArray(1000, 'A'), QStringLiteral("ISO-8859-1"), QStringLiteral("UTF-32")));
    // Four bytes of byte-order mark and 1000 units of four bytes make 4004.
    EXPECT_EQ(wide.size(), 4004);
    // glibc drops the undefined byte 81, while the built-in path turns it into a visible "_".
    EXPECT_EQ(ConvertCharset("x\x81y", CP1250, UTF_8), QByteArray("xy"));
}

TEST(Charsets, ExternalNamesAndTheBuiltInFallback)
{
    const std::vector<TIconvChar>& table = IconvCharTable();
    QList<QByteArray> names;
    // CharName can hold several names separated by spaces; the first one is tried.
    for (const TIconvChar& row : table)
        names.append(QByteArray(row.CharName).split(' ').first());
    // These two names are not taken from the table but added by hand, so the 115 below stands for
    // 113 rows and these two.
    names << "CP-895" << "mUTF-7";
    int opened = 0;
    for (const QByteArray& name : names) {
        TIconvHandle handle = IconvOpenIgnore("UCS-2BE", name);
        opened += handle != InvalidIconvHandle;
        IconvClose(handle);
    }
    EXPECT_EQ(names.size(), 115);
    // Which names open depends on the glibc release, so the count is compared on this one alone.
    if (QByteArray(gnu_get_libc_version()) == "2.36") {
        EXPECT_EQ(opened, 87);
    }

    EXPECT_EQ(CharsetExternalName(CP1250), QByteArray("WINDOWS-1250"));
    EXPECT_EQ(CharsetExternalName(UCS_2), QByteArray("ISO-10646-UCS-2"));
    EXPECT_EQ(CharsetExternalName(CP895), QByteArray("CP-895"));
    EXPECT_EQ(CharsetExternalName(UTF_7mod), QByteArray("mUTF-7"));
    // MimeCharCount used as a charset has no name of its own and falls back to ISO-8859-1.
    EXPECT_EQ(CharsetExternalName(TMimeChar(MimeCharCount)), QByteArray("ISO-8859-1"));

    // Names glibc does not open go built-in in the same call, the other side through glibc.
    EXPECT_EQ(ConvertCharset("\x80\xA8", CP895, UTF_8), Utf8(u"\u010C\u0161"));
    EXPECT_EQ(ConvertCharset(Utf8(u"\u010C\u0161"), UTF_8, CP895), QByteArray("\x80\xA8"));
    // The mark FE FF sets the byte order and is dropped, then 0041 and 0160 become "A" and 8A.
    EXPECT_EQ(ConvertCharset(Hex("FEFF00410160"), UCS_2, CP1250), QByteArray("A\x8A"));
    EXPECT_EQ(ConvertCharset(Utf8(u"\u00E9"), UTF_8, UTF_7mod), QByteArray("&AOk-"));
    EXPECT_EQ(ConvertCharset(Utf8(u"A\u2262\u0391."), UTF_8, UTF_7), QByteArray("A+ImIDkQ-."));
}

}  // namespace
