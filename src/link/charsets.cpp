/*
 * Converts byte strings between character sets in two steps, source to a UCS-2 big-endian pivot
 * and pivot to target. ConvertCharsetCore makes both steps and chooses for each one separately:
 * iconv if a handle opens for the name from CharsetExternalName, else DecodeToPivot or
 * EncodeFromPivot, so one conversion can mix the two. Replacements act on pivot units, after
 * decoding and before encoding. The built-in pair handles UTF-8 in loops of its own, passes UTF-7
 * through a UCS-2 buffer, and treats the rest as fixed-width units, with a code page table for
 * one-byte sets.
 */
#include "link/charsets.h"

#include "link/iconvapi.h"
#include "link/textcodec.h"
#include "platform/rtl/CodePage.h"

namespace {

// The code page behind the sets with a table of their own; 0 for Latin-1.
int CodePageOf(TMimeChar charset)
{
    // A one-byte set added to TMimeChar without a case here falls to 0, and TableOf then decodes
    // and encodes it as Latin-1 without any error.
    switch (charset) {
    case ISO_8859_2: return 28592;
    case ISO_8859_3: return 28593;
    case ISO_8859_4: return 28594;
    case ISO_8859_5: return 28595;
    case ISO_8859_6: return 28596;
    case ISO_8859_7: return 28597;
    case ISO_8859_8: return 28598;
    case ISO_8859_9: return 28599;
    case ISO_8859_10: return 28600;
    case ISO_8859_13: return 28603;
    case ISO_8859_14: return 28604;
    case ISO_8859_15: return 28605;
    case CP1250: return 1250;
    case CP1251: return 1251;
    case CP1252: return 1252;
    case CP1253: return 1253;
    case CP1254: return 1254;
    case CP1255: return 1255;
    case CP1256: return 1256;
    case CP1257: return 1257;
    case CP1258: return 1258;
    case KOI8_R: return 20866;
    case CP895: return 895;
    case CP852: return 852;
    default: return 0;
    }
}

// Turns the 0 of CodePageOf into 28591, the Latin-1 page, so the lookup is made with a real page
// number for every set. The multi-byte sets get that table too, but their units are wider than one
// byte and do not consult it.
const char16_t* TableOf(TMimeChar charset)
{
    const int codePage = CodePageOf(charset);
    return SingleByteCodePageTable(codePage ? codePage : 28591);
}

// Bytes per unit in the fixed-width loops of DecodeToPivot and EncodeFromPivot. Both UTF-7 forms
// count as two because those loops see them as UCS-2, after DecodeUtf7ToUcs2 or before
// EncodeUcs2ToUtf7. The result is used as a divisor and a loop step, so it must not be 0.
int UnitWidth(TMimeChar charset)
{
    switch (charset) {
    case UCS_4:
    case UTF_8:
    case UCS_4LE:
        return 4;
    case UCS_2:
    case UTF_7:
    case UTF_7mod:
    case UCS_2LE:
        return 2;
    default:
        return 1;
    }
}

// Gives only the order a conversion starts with; while decoding, an FFFE unit can reverse it for
// the units that follow.
bool IsLittleEndian(TMimeChar charset)
{
    return charset == UCS_2LE || charset == UCS_4LE;
}

void AppendUnit(QByteArray& out, char16_t unit)
{
    out += char(unit >> 8);
    out += char(unit & 0xFF);
}

// Reads the unit that starts at a byte offset, not at a unit number, so callers step by 2. If the
// pivot has an odd length, the missing low byte counts as 0: a lone last byte 41 gives 4100. The
// index itself must lie inside the pivot.
char16_t PivotUnit(const QByteArray& pivot, qsizetype index)
{
    // The cast to an unsigned byte keeps values of 80 and more from being sign-extended into the
    // upper bits.
    const unsigned high = std::uint8_t(pivot[index]);
    const unsigned low = index + 1 < pivot.size() ? std::uint8_t(pivot[index + 1]) : 0;
    return char16_t((high << 8) | low);
}

// The first matching row wins and its result is not looked up again, so rows A to B and B to C
// turn A into B, not C. A null table or a count of 0 leaves the unit as it is.
char16_t Replaced(char16_t unit, int replaceCount, const TReplaceEntry* replaceTable)
{
    for (int i = 0; replaceTable && i < replaceCount; ++i) {
        if (replaceTable[i].From == unit)
            return replaceTable[i].To;
    }
    return unit;
}

// Neither '-' nor '=' belongs to the alphabet, so both end a run in DecodeUtf7ToUcs2. The modified
// form takes ',' in place of '/'.
bool InBase64Alphabet(char c, bool modified)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == (modified ? ',' : '/');
}

}  // namespace

// Row order matters where a set has several rows, because CharsetExternalName stops at the first.
// ISO_8859_1 also stands beside "US-ASCII", "850" and "437", yet its name comes from the row at
// the top. The table is built on the first call and shared by all later ones.
const std::vector<TIconvChar>& IconvCharTable()
{
    static const std::vector<TIconvChar> table = {
        {ISO_8859_1, "ISO-8859-1 CP819 IBM819 ISO-IR-100 ISO8859-1 ISO_8859-1 ISO_8859-1:1987 L1 LATIN1 CSISOLATIN1 ISO88591 ISOIR100"},
        {UTF_8, "UTF-8"}, {UCS_2, "ISO-10646-UCS-2"}, {UCS_2, "UCS-2BE"}, {UCS_2LE, "UCS-2LE"},
        {UCS_4, "ISO-10646-UCS-4"}, {UCS_4, "UCS-4BE"}, {UCS_4LE, "UCS-4LE"}, {UTF_16, "UTF-16"},
        {UTF_16, "UTF-16BE"}, {UTF_16LE, "UTF-16LE"}, {UTF_32, "UTF-32"}, {UTF_32, "UTF-32BE"},
        {UTF_32LE, "UTF-32LE"}, {UTF_7, "UNICODE-1-1-UTF-7"}, {C99, "C99"}, {JAVA, "JAVA"},
        {ISO_8859_1, "US-ASCII"}, {ISO_8859_2, "ISO-8859-2"}, {ISO_8859_3, "ISO-8859-3"},
        {ISO_8859_4, "ISO-8859-4"}, {ISO_8859_5, "ISO-8859-5"}, {ISO_8859_6, "ISO-8859-6"},
        {ISO_8859_7, "ISO-8859-7"}, {ISO_8859_8, "ISO-8859-8"}, {ISO_8859_9, "ISO-8859-9"},
        {ISO_8859_10, "ISO-8859-10"}, {ISO_8859_13, "ISO-8859-13"}, {ISO_8859_14, "ISO-8859-14"},
        {ISO_8859_15, "ISO-8859-15"}, {ISO_8859_16, "ISO-8859-16"}, {KOI8_R, "KOI8-R"}, {KOI8_U, "KOI8-U"},
        {KOI8_RU, "KOI8-RU"}, {CP1250, "WINDOWS-1250 CP1250 MS-EE WINDOWS1250 MSEE"},
        {CP1251, "WINDOWS-1251"}, {CP1252, "WINDOWS-1252"}, {CP1253, "WINDOWS-1253"},
        {CP1254, "WINDOWS-1254"}, {CP1255, "WINDOWS-1255"}, {CP1256, "WINDOWS-1256"},
        {CP1257, "WINDOWS-1257"}, {CP1258, "WINDOWS-1258"}, {ISO_8859_1, "850"}, {CP862, "862"},
        {CP866, "866"}, {MAC, "MAC"}, {MACCE, "MACCENTRALEUROPE"}, {MACICE, "MACICELAND"},
        {MACCRO, "MACCROATIAN"}, {MACRO, "MACROMANIA"}, {MACCYR, "MACCYRILLIC"}, {MACUK, "MACUKRAINE"},
        {MACGR, "MACGREEK"}, {MACTU, "MACTURKISH"}, {MACHEB, "MACHEBREW"}, {MACAR, "MACARABIC"},
        {MACTH, "MACTHAI"}, {ROMAN8, "HP-ROMAN8"}, {NEXTSTEP, "NEXTSTEP"}, {ARMASCII, "ARMSCII-8"},
        {GEORGIAN_AC, "GEORGIAN-ACADEMY"}, {GEORGIAN_PS, "GEORGIAN-PS"}, {KOI8_T, "KOI8-T"},
        {MULELAO, "MULELAO-1"}, {CP1133, "CP1133"}, {TIS620, "TIS-620"}, {CP874, "CP874"},
        {VISCII, "VISCII"}, {TCVN, "TCVN"}, {ISO_IR_14, "ISO-IR-14"}, {JIS_X0201, "JISX0201-1976"},
        {JIS_X0208, "ISO-IR-87"}, {JIS_X0212, "ISO-IR-159"}, {GB1988_80, "CN"}, {GB2312_80, "CHINESE"},
        {ISO_IR_165, "CN-GB-ISOIR165"}, {ISO_IR_149, "ISO-IR-149"}, {EUC_JP, "EUC-JP"},
        {SHIFT_JIS, "SHIFT-JIS"}, {CP932, "CP932"}, {ISO_2022_JP, "ISO-2022-JP"},
        {ISO_2022_JP1, "ISO-2022-JP-1"}, {ISO_2022_JP2, "ISO-2022-JP-2"}, {GB2312, "CN-GB"},
        {CP936, "CP936"}, {GB18030, "GB18030"}, {ISO_2022_CN, "ISO-2022-CN"}, {ISO_2022_CNE, "ISO-2022-CN-EXT"},
        {HZ, "HZ"}, {EUC_TW, "EUC-TW"}, {BIG5, "BIG5"}, {CP950, "CP950"}, {BIG5_HKSCS, "BIG5-HKSCS"},
        {EUC_KR, "EUC-KR"}, {CP949, "CP949"}, {CP1361, "CP1361"}, {ISO_2022_KR, "ISO-2022-KR"},
        {ISO_8859_1, "437"}, {CP737, "CP737"}, {CP775, "CP775"}, {CP852, "852"}, {CP853, "CP853"},
        {CP855, "855"}, {CP857, "857"}, {CP858, "CP858"}, {CP860, "860"}, {CP861, "861"}, {CP863, "863"},
        {CP864, "CP864"}, {CP865, "865"}, {CP869, "869"}, {CP1125, "CP1125"},
    };
    return table;
}

QByteArray CharsetExternalName(TMimeChar charset)
{
    // CP895 and UTF_7mod have no row in the table; without these two tests they would fall through
    // to "ISO-8859-1" and be converted as that set.
    if (charset == CP895)
        return "CP-895";
    if (charset == UTF_7mod)
        return "mUTF-7";
    for (const TIconvChar& row : IconvCharTable()) {
        if (row.Charset == charset) {
            const QByteArray names(row.CharName);
            // Cuts the list at its first blank, so the CP1250 row yields "WINDOWS-1250"; a row
            // with a single name has no blank and is taken whole.
            const qsizetype blank = names.indexOf(' ');
            return blank < 0 ? names : names.left(blank);
        }
    }
    return "ISO-8859-1";
}

QByteArray DecodeUtf8ToUcs4(const QByteArray& value)
{
    QByteArray out;
    // Each pass of the loop consumes at least one byte and writes one four-byte unit, so four
    // times the input size is the upper limit.
    out.reserve(value.size() * 4);
    const qsizetype size = value.size();
    qsizetype i = 0;
    while (i < size) {
        const std::uint8_t lead = std::uint8_t(value[i++]);
        std::uint32_t code = lead;
        // The masks run from the six-byte lead down to the two-byte one and keep the payload bits
        // of the lead. A stray continuation byte, FE or FF matches none and starts from 0. For E2
        // 82 AC the lead leaves 2, the next byte makes it 82 and the last one 20AC, written as 00
        // 00 20 AC.
        if (lead >= 0x80) {
            if ((lead & 0xFE) == 0xFC)
                code = lead & 0x01;
            else if ((lead & 0xFC) == 0xF8)
                code = lead & 0x03;
            else if ((lead & 0xF8) == 0xF0)
                code = lead & 0x07;
            else if ((lead & 0xF0) == 0xE0)
                code = lead & 0x0F;
            else if ((lead & 0xE0) == 0xC0)
                code = lead & 0x1F;
            else
                code = 0;
            // The bytes found decide the length, not the lead: the loop takes continuation bytes
            // until another kind of byte or the end. A sequence cut short thus gives the bits
            // gathered so far, and the byte that stopped it begins the next character.
            while (i < size && (std::uint8_t(value[i]) & 0xC0) == 0x80)
                code = (code << 6) | (std::uint8_t(value[i++]) & 0x3F);
        }
        out += char(code >> 24);
        out += char((code >> 16) & 0xFF);
        out += char((code >> 8) & 0xFF);
        out += char(code & 0xFF);
    }
    return out;
}

QByteArray EncodeUcs4ToUtf8(const QByteArray& value)
{
    QByteArray out;
    out.reserve(value.size());
    // Only whole units are read; one to three bytes left at the end are ignored.
    for (qsizetype i = 0; i + 3 < value.size(); i += 4) {
        const std::uint32_t code = (std::uint32_t(std::uint8_t(value[i])) << 24) |
                                   (std::uint32_t(std::uint8_t(value[i + 1])) << 16) |
                                   (std::uint32_t(std::uint8_t(value[i + 2])) << 8) | std::uint8_t(value[i + 3]);
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            // The four-byte form holds 21 bits, three of them in the lead. 1F600 becomes F0 9F 98
            // 80.
            out += char(0xF0 | ((code >> 18) & 0x07));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }
    return out;
}

// Copies bytes outside a Base64 run as units of the same value, and decodes each run in one piece.
// The result is already in pivot order, so DecodeToPivot can feed it to its two-byte loop.
QByteArray DecodeUtf7ToUcs2(const QByteArray& value, bool modified)
{
    const char shift = modified ? '&' : '+';
    QByteArray out;
    out.reserve(value.size() * 2);
    const qsizetype size = value.size();
    qsizetype i = 0;
    while (i < size) {
        const char c = value[i++];
        if (c != shift) {
            AppendUnit(out, std::uint8_t(c));
            continue;
        }
        const qsizetype start = i;
        while (i < size && InBase64Alphabet(value[i], modified))
            ++i;
        const QByteArray run = value.mid(start, i - start);
        // The '-' that closes a run belongs to the encoding and is swallowed. Any other character
        // that ends the run stays in place and is read as text on the next pass.
        if (i < size && value[i] == '-')
            ++i;
        // A shift character with no Base64 behind it stands for itself, so "+-" gives a single
        // "+".
        if (run.isEmpty()) {
            AppendUnit(out, std::uint8_t(shift));
            continue;
        }
        const QByteArray decoded = modified ? DecodeBase64Modified(run) : DecodeBase64Text(run);
        // Units are two bytes, so an odd count cannot be UCS-2 text and would shift every later
        // unit by one byte. Such a run is written out literally instead, with its shift character.
        if (decoded.size() % 2 == 0) {
            out += decoded;
        } else {
            AppendUnit(out, std::uint8_t(shift));
            for (const char literal : run)
                AppendUnit(out, std::uint8_t(literal));
        }
    }
    return out;
}

// Units below 80 are written as single bytes, and each unbroken stretch of higher units becomes
// one Base64 run. The units 00E9 002B give "+AOk-+-" in the standard form: a run for the first,
// then the escaped plus sign.
QByteArray EncodeUcs2ToUtf7(const QByteArray& value, bool modified)
{
    const char shift = modified ? '&' : '+';
    QByteArray out;
    qsizetype i = 0;
    while (i < value.size()) {
        const char16_t unit = PivotUnit(value, i);
        if (unit >= 0x80) {
            QByteArray run;
            // This loop moves i past the whole stretch, which is why the branch ends in continue
            // and skips the step at the bottom.
            while (i < value.size() && PivotUnit(value, i) >= 0x80) {
                AppendUnit(run, PivotUnit(value, i));
                i += 2;
            }
            QByteArray encoded = modified ? EncodeBase64Modified(run) : EncodeBase64Text(run);
            // UTF-7 runs carry no '=' padding. The bytes 00 E9 are "AOk=" in standard Base64, of
            // which "AOk" is kept.
            const qsizetype padding = encoded.indexOf('=');
            if (padding >= 0)
                encoded.truncate(padding);
            out += shift;
            out += encoded;
            // The closing '-' is written even where the next character would end the run by
            // itself, so a following letter, digit or '-' cannot be taken for part of the run.
            out += '-';
            continue;
        }
        // A bare shift character would open a run when read back, so it is written with a '-'
        // behind it.
        if (unit == char16_t(shift)) {
            out += shift;
            out += '-';
        } else {
            out += char(unit);
        }
        i += 2;
    }
    return out;
}

namespace {

// Writes source units to the pivot: byte-order marks are dropped (FFFE also switches the
// byte order), one-byte units of 128 and more go through the table, and each unit keeps its
// low 16 bits, high byte first.
class TPivotWriter {
public:
    // maxUnits must be an upper bound on the units written: the buffer is allocated once,
    // uninitialised, and Put does not check for its end. The table is borrowed and has to outlive
    // the writer.
    TPivotWriter(qsizetype maxUnits, const char16_t* table) : FPivot(maxUnits * 2, Qt::Uninitialized), FTable(table)
    {
        FOut = reinterpret_cast<std::uint8_t*>(FPivot.data());
    }
    // False when the unit switched the byte order.
    bool Put(std::uint32_t unit, int width)
    {
        // Marks are compared on the full 32 bits, before the unit is cut to 16, so 1FEFF is not
        // taken for FEFF.
        if (width > 1 && unit == 0xFEFF)
            return true;
        // Nothing is written for this unit. The writer keeps no byte order of its own, so the
        // caller must act on the false result and assemble the following units the other way
        // round.
        if (width > 1 && unit == 0xFFFE)
            return false;
        // The table is indexed with the whole byte, 80 to FF, not with an offset from 80. Callers
        // with decoded code points pass a width of 4, which keeps large values away from this
        // lookup.
        if (width == 1 && unit >= 0x80)
            unit = FTable[unit];
        *FOut++ = std::uint8_t(unit >> 8);
        *FOut++ = std::uint8_t(unit);
        return true;
    }
    // Cuts the buffer to the bytes written and moves it out. Call it once, last: FOut still points
    // into the buffer that was given away.
    QByteArray Take()
    {
        FPivot.truncate(reinterpret_cast<char*>(FOut) - FPivot.data());
        return std::move(FPivot);
    }

private:
    QByteArray FPivot;
    const char16_t* FTable;
    // Next write position inside FPivot, so FPivot must not be resized or shared while units are
    // still being written.
    std::uint8_t* FOut;
};

}  // namespace

QByteArray DecodeToPivot(const QByteArray& value, TMimeChar charFrom)
{
    const char16_t* table = TableOf(charFrom);
    if (charFrom == UTF_8) {
        // The UCS-4 units of DecodeUtf8ToUcs4, taken one by one as they are decoded.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(value.constData());
        const qsizetype size = value.size();
        // One byte yields at most one unit, so the byte count is a sufficient bound.
        TPivotWriter writer(size, table);
        bool swapped = false;  // a U+FFFE unit switches the byte order of the units after it
        qsizetype i = 0;
        while (i < size) {
            const std::uint8_t lead = bytes[i++];
            std::uint32_t code = lead;
            if (lead >= 0x80) {
                if ((lead & 0xFE) == 0xFC)
                    code = lead & 0x01;
                else if ((lead & 0xFC) == 0xF8)
                    code = lead & 0x03;
                else if ((lead & 0xF8) == 0xF0)
                    code = lead & 0x07;
                else if ((lead & 0xF0) == 0xE0)
                    code = lead & 0x0F;
                else if ((lead & 0xE0) == 0xC0)
                    code = lead & 0x1F;
                else
                    code = 0;
                while (i < size && (bytes[i] & 0xC0) == 0x80)
                    code = (code << 6) | (bytes[i++] & 0x3F);
            }
            if (!writer.Put(swapped ? __builtin_bswap32(code) : code, 4))
                swapped = !swapped;
        }
        return writer.Take();
    }
    // UTF-7 is unpacked first and then treated like any other big-endian UCS-2 text, byte-order
    // marks included. The local copy also keeps the bytes alive that the pointer below refers to.
    const QByteArray source = charFrom == UTF_7 || charFrom == UTF_7mod ? DecodeUtf7ToUcs2(value, charFrom == UTF_7mod) : value;
    const int width = UnitWidth(charFrom);
    bool littleEndian = IsLittleEndian(charFrom);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(source.constData());
    const qsizetype size = source.size();
    // Rounds up so that a partial last unit has room: 5 bytes of width 2 make 3 units.
    TPivotWriter writer((size + width - 1) / width, table);
    if (width == 1) {
        for (qsizetype i = 0; i < size; ++i)
            writer.Put(bytes[i], 1);
        return writer.Take();
    }
    // Builds each unit from its bytes in the current order: 41 00 is 0041 in little-endian and
    // 4100 in big-endian. Only the missing bytes of a partial last unit count as 0, so the bytes
    // present keep their value.
    for (qsizetype i = 0; i < size; i += width) {
        std::uint32_t unit = 0;
        for (int k = 0; k < width; ++k) {
            const std::uint32_t byte = i + k < size ? bytes[i + k] : 0;  // a trailing partial unit reads as 0
            if (littleEndian)
                unit |= byte << (8 * k);
            else
                unit = (unit << 8) | byte;
        }
        // The new order holds from the next unit on. UCS_2 input FF FE 41 00 starts big-endian,
        // reads FFFE, switches, and then reads 0041.
        if (!writer.Put(unit, width))
            littleEndian = !littleEndian;
    }
    return writer.Take();
}

QByteArray EncodeFromPivot(const QByteArray& pivot, TMimeChar charTo, bool translit, int replaceCount,
                           const TReplaceEntry* replaceTable)
{
    // Rounds up so that an odd last byte still counts as a unit; unitAt supplies 0 for its low
    // half.
    const qsizetype units = (pivot.size() + 1) / 2;
    const auto* in = reinterpret_cast<const std::uint8_t*>(pivot.constData());
    // Every branch below reads the pivot through this lambda, so the replacements apply to all
    // targets and come before any test of what the target can hold.
    auto unitAt = [&](qsizetype index) {
        const qsizetype at = index * 2;
        const char16_t unit = char16_t((in[at] << 8) | (at + 1 < pivot.size() ? in[at + 1] : 0));
        return Replaced(unit, replaceCount, replaceTable);
    };
    if (charTo == UTF_8) {
        // The UTF-8 of EncodeUcs4ToUtf8 over the four-byte units, written directly.
        QByteArray out(units * 3, Qt::Uninitialized);
        // A 16-bit unit needs three bytes at most, so the buffer of three per unit cannot
        // overflow, and this loop needs no four-byte form.
        auto* o = reinterpret_cast<std::uint8_t*>(out.data());
        for (qsizetype i = 0; i < units; ++i) {
            const char16_t code = unitAt(i);
            if (code < 0x80) {
                *o++ = std::uint8_t(code);
            } else if (code < 0x800) {
                *o++ = std::uint8_t(0xC0 | (code >> 6));
                *o++ = std::uint8_t(0x80 | (code & 0x3F));
            } else {
                *o++ = std::uint8_t(0xE0 | (code >> 12));
                *o++ = std::uint8_t(0x80 | ((code >> 6) & 0x3F));
                *o++ = std::uint8_t(0x80 | (code & 0x3F));
            }
        }
        out.truncate(reinterpret_cast<char*>(o) - out.data());
        return out;
    }
    const int width = UnitWidth(charTo);
    const bool littleEndian = IsLittleEndian(charTo);
    QByteArray out(units * width, Qt::Uninitialized);
    auto* o = reinterpret_cast<std::uint8_t*>(out.data());
    if (width == 1) {
        // Undefined table positions hold U+FFFD and never match.
        const std::int16_t* map = CodePageReverseMap(TableOf(charTo));
        for (qsizetype i = 0; i < units; ++i) {
            const char16_t unit = unitAt(i);
            // Units below 80 are written unchanged without consulting the map, which leaves
            // results below 80 free to mean that there is no match.
            if (unit < 0x80) {
                *o++ = std::uint8_t(unit);
                continue;
            }
            const int byte = map[unit];
            // The limit includes 80 itself, since code pages use that position too: in 1252 it
            // holds the euro sign, 20AC. Without a match the unit becomes "_" or vanishes, so the
            // output can be shorter than the buffer.
            if (byte >= 0x80)
                *o++ = std::uint8_t(byte);
            else if (translit)
                *o++ = '_';
        }
    } else {
        for (qsizetype i = 0; i < units; ++i) {
            const char16_t unit = unitAt(i);
            const std::uint8_t high = std::uint8_t(unit >> 8);
            const std::uint8_t low = std::uint8_t(unit);
            // UCS-4 units are the 16-bit unit widened with two zero bytes, in front for big-endian
            // and behind for little-endian: 0041 gives 00 00 00 41 or 41 00 00 00.
            if (width == 4 && !littleEndian) {
                *o++ = 0;
                *o++ = 0;
            }
            *o++ = littleEndian ? low : high;
            *o++ = littleEndian ? high : low;
            if (width == 4 && littleEndian) {
                *o++ = 0;
                *o++ = 0;
            }
        }
    }
    out.truncate(reinterpret_cast<char*>(o) - out.data());
    // At this point the buffer holds big-endian UCS-2, the order EncodeUcs2ToUtf7 reads.
    if (charTo == UTF_7 || charTo == UTF_7mod)
        return EncodeUcs2ToUtf7(out, charTo == UTF_7mod);
    return out;
}

QByteArray ConvertCharset(const QByteArray& value, TMimeChar charFrom, TMimeChar charTo)
{
    return ConvertCharsetCore(value, charFrom, charTo, true, 0, nullptr);
}

QByteArray ConvertCharsetCore(const QByteArray& value, TMimeChar charFrom, TMimeChar charTo, bool translit,
                              int replaceCount, const TReplaceEntry* replaceTable)
{
    // A table without a positive count, or a count without a table, means no replacement. With
    // one, even equal sets go through the pivot, since the replacements are applied to its units.
    const bool replacing = replaceTable && replaceCount > 0;
    if (!replacing && charFrom == charTo)
        return value;

    QByteArray pivot;
    // The first name is the target and the second the source, so this handle leads into the pivot
    // and the next one leads out of it.
    TIconvHandle handle = IconvOpenIgnore("UCS-2BE", CharsetExternalName(charFrom));
    if (handle != InvalidIconvHandle)
        IconvConvert(handle, value, pivot);
    else
        pivot = DecodeToPivot(value, charFrom);
    IconvClose(handle);

    const QByteArray targetName = CharsetExternalName(charTo);
    // The choice between transliterating and ignoring matters on this side only; the step into the
    // pivot uses the ignoring form in both cases.
    handle = translit ? IconvOpenTranslit(targetName, "UCS-2BE") : IconvOpenIgnore(targetName, "UCS-2BE");
    QByteArray result;
    if (handle != InvalidIconvHandle && !replacing) {
        // The two bytes added are the unit 002D, high byte first. After a Base64 run a literal '-'
        // needs the run closed by a '-' of its own, so 00E9 comes out as "+AOk--" and the chop
        // leaves "+AOk-".
        if (charTo == UTF_7) {
            // A closing character ends an open Base64 run; its byte is taken off again.
            pivot += '\0';
            pivot += '-';
            IconvConvert(handle, pivot, result);
            result.chop(1);
        } else {
            IconvConvert(handle, pivot, result);
        }
    } else if (handle != InvalidIconvHandle) {
        QByteArray piece;
        // Units go through iconv one at a time, each replaced just before its call, so iconv sees
        // the replacement and not the original. piece is reused between calls, so each call has to
        // overwrite it rather than append.
        for (qsizetype i = 0; i < pivot.size(); i += 2) {
            const char16_t unit = Replaced(PivotUnit(pivot, i), replaceCount, replaceTable);
            QByteArray one;
            AppendUnit(one, unit);
            IconvConvert(handle, one, piece);
            result += piece;
        }
    } else {
        // EncodeFromPivot applies the table itself, so the pivot is handed over unreplaced;
        // replacing here as well would run the rows twice.
        result = EncodeFromPivot(pivot, charTo, translit, replaceCount, replaceTable);
    }
    IconvClose(handle);
    return result;
}
