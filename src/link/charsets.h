#pragma once
// Charset conversion of 8-bit strings. Every conversion passes through a pivot of UCS-2
// big-endian (two bytes per character, high byte first), so characters above U+FFFF do not
// survive it. glibc's iconv (iconvapi) does the work where it knows both names; otherwise
// the built-in codecs run: the single-byte tables of 24 code pages (every other one-byte
// set reads as Latin-1), UCS-2/UCS-4 in either byte order, UTF-8 and UTF-7.
//
// Transliteration (ConvertCharset always asks for it): a character the target lacks becomes
// "?" on the glibc path and "_" on the built-in one; without it, the character is dropped.
//
// Thread-safety: pure functions; any thread may convert.
#include <QByteArray>
#include <cstdint>
#include <vector>

enum TMimeChar {
    ISO_8859_1, ISO_8859_2, ISO_8859_3, ISO_8859_4, ISO_8859_5, ISO_8859_6, ISO_8859_7, ISO_8859_8,
    ISO_8859_9, ISO_8859_10, ISO_8859_13, ISO_8859_14, ISO_8859_15, CP1250, CP1251, CP1252, CP1253,
    CP1254, CP1255, CP1256, CP1257, CP1258, KOI8_R, CP895, CP852, UCS_2, UCS_4, UTF_8, UTF_7, UTF_7mod,
    UCS_2LE, UCS_4LE, UTF_16, UTF_16LE, UTF_32, UTF_32LE, C99, JAVA, ISO_8859_16, KOI8_U, KOI8_RU,
    CP862, CP866, MAC, MACCE, MACICE, MACCRO, MACRO, MACCYR, MACUK, MACGR, MACTU, MACHEB, MACAR, MACTH,
    ROMAN8, NEXTSTEP, ARMASCII, GEORGIAN_AC, GEORGIAN_PS, KOI8_T, MULELAO, CP1133, TIS620, CP874,
    VISCII, TCVN, ISO_IR_14, JIS_X0201, JIS_X0208, JIS_X0212, GB1988_80, GB2312_80, ISO_IR_165,
    ISO_IR_149, EUC_JP, SHIFT_JIS, CP932, ISO_2022_JP, ISO_2022_JP1, ISO_2022_JP2, GB2312, CP936,
    GB18030, ISO_2022_CN, ISO_2022_CNE, HZ, EUC_TW, BIG5, CP950, BIG5_HKSCS, EUC_KR, CP949, CP1361,
    ISO_2022_KR, CP737, CP775, CP853, CP855, CP857, CP858, CP860, CP861, CP863, CP864, CP865, CP869,
    CP1125
};
constexpr int MimeCharCount = CP1125 + 1;

// One row of the name table: the set and its names separated by blanks, the first being the
// one handed to iconv.
struct TIconvChar {
    TMimeChar Charset;
    const char* CharName;
};
// The 113 rows.
const std::vector<TIconvChar>& IconvCharTable();

// A (from, to) pair of the replacement table, applied to pivot characters before encoding.
struct TReplaceEntry {
    std::uint16_t From;
    std::uint16_t To;
};

// value converted from charFrom to charTo, with transliteration and no replacement table.
QByteArray ConvertCharset(const QByteArray& value, TMimeChar charFrom, TMimeChar charTo);
// The full form. Equal sets without a replacement table return value unchanged.
QByteArray ConvertCharsetCore(const QByteArray& value, TMimeChar charFrom, TMimeChar charTo, bool translit,
                              int replaceCount, const TReplaceEntry* replaceTable);
// The name iconv knows the set by: "CP-895" for CP895, "mUTF-7" for UTF_7mod, else the
// first name of the set's first row, else "ISO-8859-1".
QByteArray CharsetExternalName(TMimeChar charset);

// The built-in codecs, also used on their own (fuzzing, tests).
// Source bytes to the UCS-2BE pivot / pivot to target bytes.
QByteArray DecodeToPivot(const QByteArray& value, TMimeChar charFrom);
QByteArray EncodeFromPivot(const QByteArray& pivot, TMimeChar charTo, bool translit, int replaceCount,
                           const TReplaceEntry* replaceTable);
// UTF-8 to UCS-4 big-endian, leniently (a bad byte ends a character, never the text).
QByteArray DecodeUtf8ToUcs4(const QByteArray& value);
// UCS-4 big-endian units to the shortest UTF-8.
QByteArray EncodeUcs4ToUtf8(const QByteArray& value);
// UTF-7 to UCS-2BE with shift "+" and the standard Base64 alphabet, or (modified) with
// shift "&" and the alphabet with ",".
QByteArray DecodeUtf7ToUcs2(const QByteArray& value, bool modified);
QByteArray EncodeUcs2ToUtf7(const QByteArray& value, bool modified);
