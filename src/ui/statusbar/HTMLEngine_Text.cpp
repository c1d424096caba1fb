// String routines of the mini-HTML markup: entities, colours, plain text and match marking.
#include "ui/statusbar/HTMLEngine.h"

#include "platform/rtl/HexDigit.h"
#include "platform/rtl/SysLocale.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

// Turns mini-HTML markup and its attribute strings into characters, colours, numbers and plain
// text, and marks search matches inside markup. The functions keep no state between calls: each
// works on its arguments and the two constant tables. Colour strings go either through the
// hexadecimal route or through a lookup of lower-case names. Tag removal rests on one shared
// helper that collects the text before each pair and returns the remainder. Match marking searches
// the tag-free text, then maps each hit back to a position in the markup, with 1-based positions
// where 0 means not found.
struct TNamedEntity {
    const char* name;
    char16_t ch;
};

// The named references replaced before layout, searched in this order.
constexpr std::array<TNamedEntity, 70> NamedEntities = {{
    {"&eacute;", 0xE9}, {"&egrave;", 0xE8}, {"&euml;", 0xEB},  {"&ecirc;", 0xEA},  {"&oacute;", 0xF3},
    {"&ograve;", 0xF2}, {"&ouml;", 0xF6},   {"&ocirc;", 0xF4}, {"&iacute;", 0xED}, {"&igrave;", 0xEC},
    {"&iuml;", 0xEF},   {"&icirc;", 0xEE},  {"&uacute;", 0xFA}, {"&ugrave;", 0xF9}, {"&uuml;", 0xFC},
    {"&ucirc;", 0xFB},  {"&aacute;", 0xE1}, {"&agrave;", 0xE0}, {"&auml;", 0xE4},  {"&acirc;", 0xE2},
    {"&Eacute;", 0xC9}, {"&Egrave;", 0xC8}, {"&Euml;", 0xCB},  {"&Ecirc;", 0xCA},  {"&Oacute;", 0xD3},
    {"&Ograve;", 0xD2}, {"&Ouml;", 0xD6},   {"&Ocirc;", 0xD4}, {"&Iacute;", 0xCD}, {"&Igrave;", 0xCC},
    {"&Iuml;", 0xCF},   {"&Icirc;", 0xCE},  {"&Uacute;", 0xDA}, {"&Ugrave;", 0xD9}, {"&Uuml;", 0xDC},
    {"&Ucirc;", 0xDB},  {"&Aacute;", 0xC1}, {"&Agrave;", 0xC0}, {"&Auml;", 0xC4},  {"&Acirc;", 0xC2},
    {"&ccedil;", 0xE7}, {"&Ccedil;", 0xC7}, {"&oslash;", 0xF8}, {"&Oslash;", 0xD8}, {"&aring;", 0xE5},
    {"&Aring;", 0xC5},  {"&copy;", 0xA9},   {"&reg;", 0xAE},   {"&euro;", 0x20AC}, {"&laquo;", 0xAB},
    {"&raquo;", 0xBB},  {"&atilde;", 0xE3}, {"&Atilde;", 0xC3}, {"&otilde;", 0xF5}, {"&Otilde;", 0xD5},
    {"&szlig;", 0xDF},  {"&trade;", 0x2122}, {"&pound;", 0xA3}, {"&dollar;", 0x24}, {"&sect;", 0xA7},
    {"&permil;", 0x2030}, {"&para;", 0xB6}, {"&quot;", 0x22},  {"&apos;", 0x27},   {"&yen;", 0xA5},
    {"&curren;", 0xA4}, {"&cent;", 0xA2},   {"&plusmn;", 0xB1}, {"&iexcl;", 0xA1}, {"&deg;", 0xB0},
}};

struct TNamedColor {
    const char* name;
    TColor color;
};

// Red sits in the lowest byte, as in the values HTMLHexToColor builds, so "clred" is 0x0000FF and
// "clblue" is 0xFF0000. Names must be entered in lower case, because HTMLColorValue lowers its
// input and the lookup compares exactly.
constexpr std::array<TNamedColor, 40> NamedColors = {{
    {"clred", 0x0000FF},           {"clblack", 0x000000},         {"clblue", 0xFF0000},
    {"clgreen", 0x008000},         {"claqua", 0xFFFF00},          {"clyellow", 0x00FFFF},
    {"clfuchsia", 0xFF00FF},       {"clwhite", 0xFFFFFF},         {"cllime", 0x00FF00},
    {"clsilver", 0xC0C0C0},        {"clgray", 0x808080},          {"clolive", 0x008080},
    {"clnavy", 0x800000},          {"clpurple", 0x800080},        {"clteal", 0x808000},
    {"clmaroon", 0x000080},        {"clbackground", TColor(0xFF000001)}, {"clactivecaption", TColor(0xFF000002)},
    {"clinactivecaption", TColor(0xFF000003)}, {"clmenu", TColor(0xFF000004)}, {"clwindow", TColor(0xFF000005)},
    {"clwindowframe", TColor(0xFF000006)}, {"clmenutext", TColor(0xFF000007)}, {"clwindowtext", TColor(0xFF000008)},
    {"clcaptiontext", TColor(0xFF000009)}, {"clactiveborder", TColor(0xFF00000A)},
    {"clinactiveborder", TColor(0xFF00000B)}, {"clappworkspace", TColor(0xFF00000C)},
    {"clhighlight", TColor(0xFF00000D)}, {"clhighlighttext", TColor(0xFF00000E)}, {"clbtnface", TColor(0xFF00000F)},
    {"clbtnshadow", TColor(0xFF000010)}, {"clgraytext", TColor(0xFF000011)}, {"clbtntext", TColor(0xFF000012)},
    {"clinactivecaptiontext", TColor(0xFF000013)}, {"clbtnhighlight", TColor(0xFF000014)},
    {"cl3ddkshadow", TColor(0xFF000015)}, {"cl3dlight", TColor(0xFF000016)}, {"clinfotext", TColor(0xFF000017)},
    {"clinfobk", TColor(0xFF000018)},
}};

// Two hexadecimal digits to a value; 0 for fewer than two characters or non-digits.
int HexPairToByte(const QString& pair)
{
    if (pair.size() < 2)
        return 0;
    const int high = HexDigitValue(pair[0].unicode());
    const int low = HexDigitValue(pair[1].unicode());
    // One bad digit zeroes the whole pair rather than just its half: "G1" gives 0, while "1F"
    // gives 1 * 16 + 15 = 31.
    if (high < 0 || low < 0)
        return 0;
    return high * 16 + low;
}

// The library's integer conversion: optional sign, decimal or "$"/"x"/"X"/"0x" hexadecimal;
// the whole text must be a number.
bool LibraryStrToInt(const QString& text, qint64& value)
{
    QString s = text;
    bool negative = false;
    // The sign comes off first so that the prefix tests below see the start of the number: "-$1F"
    // becomes "$1F", then "1F" in base 16, and ends as -31.
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        negative = s.startsWith(u'-');
        s = s.mid(1);
    }
    int base = 10;
    if (s.startsWith(u'$') || s.startsWith(u'x') || s.startsWith(u'X')) {
        s = s.mid(1);
        base = 16;
    } else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        s = s.mid(2);
        base = 16;
    }
    // A bare sign or prefix such as "-" or "$" ends here, with value left untouched.
    if (s.isEmpty())
        return false;
    bool ok = false;
    // The base is passed explicitly, so a leading zero does not mean octal: "010" is ten. A failed
    // conversion still writes value, so callers must test the returned flag first.
    value = s.toLongLong(&ok, base);
    if (!ok)
        return false;
    if (negative)
        value = -value;
    return true;
}

bool IsDecimalDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

} // namespace

// Compares exactly, so mixed-case names have to be lowered beforehand. An unknown name gives 0,
// which is also the value of "clblack"; the caller cannot tell the two apart.
TColor ColorFromName(const QString& name)
{
    for (const auto& entry : NamedColors)
        if (name == QLatin1String(entry.name))
            return entry.color;
    return 0;
}

// Expects a leading "#" at index 0 and skips it unchecked. "#FF8000" gives 255 + 128 * 256 + 0 =
// 0x0080FF. Pairs that are missing or cut short count as 0, so a bare "#" is black.
TColor HTMLHexToColor(const QString& text)
{
    const int red = HexPairToByte(text.mid(1, 2));
    const int green = HexPairToByte(text.mid(3, 2));
    const int blue = HexPairToByte(text.mid(5, 2));
    return TColor(red + green * 256 + blue * 65536);
}

TColor HTMLColorValue(const QString& value)
{
    if (value.startsWith(u'#'))
        return HTMLHexToColor(value);
    return ColorFromName(value.toLower());
}

// Mirrors the alignment for right-to-left text, but only when the system locale is right-to-left;
// otherwise the flags come back unchanged. Left alignment has no bit of its own in DrawText, so it
// is recognised by the absence of both DT_RIGHT and DT_CENTER. Centred text stays centred.
UINT BiDiDrawTextFlags(UINT flags, TBiDiMode BiDiMode)
{
    if (!SysLocaleRightToLeft())
        return flags;
    if (BiDiMode == bdRightToLeft) {
        if (flags & DT_RIGHT)
            flags &= ~DT_RIGHT;
        else if (!(flags & DT_CENTER))
            flags |= DT_RIGHT;
    }
    // Applies to each mode other than bdLeftToRight, so modes that keep their alignment above
    // still get right-to-left reading order.
    if (BiDiMode != bdLeftToRight)
        flags |= DT_RTLREADING;
    return flags;
}

// Runs one full replacement pass per table entry. No replacement character occurs in an entity
// name, so one pass cannot create a match for a later one; an entry producing "&" would end that
// and make the table order matter. Case must count, since "&eacute;" and "&Eacute;" are different
// letters.
QString DecodeNamedEntities(const QString& text)
{
    QString result = text;
    for (const auto& entry : NamedEntities)
        result.replace(QLatin1String(entry.name), QString(QChar(entry.ch)), Qt::CaseSensitive);
    return result;
}

// Copies plain stretches across and replaces each reference it can read. "&#233;" has its
// semicolon at offset 5, so the digits are "233" and the result is U+00E9; "&#x41;" skips three
// characters instead of two and gives "A".
QString DecodeNumericEntities(const QString& text)
{
    QString result;
    qsizetype pos = 0;        // the text from here on is not taken yet
    qsizetype semicolon = -2; // the first ";" at or after the last reference looked at
    for (;;) {
        const qsizetype at = text.indexOf(QLatin1String("&#"), pos);
        if (at < 0)
            break;
        // "&&#" stops the scan: it and everything after it stay as written.
        if (at > pos && text[at - 1] == u'&')
            break;
        result += QStringView(text).mid(pos, at - pos);
        // Offsets below count from the "&" of "&#".
        const bool hex = text.size() > at + 2 && text[at + 2] == u'x';
        const qsizetype digitsStart = hex ? 3 : 2;
        // The last semicolon found is reused while it still lies ahead. A value of -1 means none
        // is left and is never searched again, so text with many "&#" and no semicolon is not
        // rescanned for each one.
        if (semicolon != -1 && semicolon < at)
            semicolon = text.indexOf(u';', at);
        bool decoded = false;
        if (semicolon >= 0) {
            const qsizetype toSemicolon = semicolon - at;
            qsizetype end = -1; // offset of the character that ends the reference
            if (toSemicolon - 1 <= 5) // at most five characters after the "#"
                end = toSemicolon;
            else {
                // With the semicolon further off, the first non-digit ends the reference. In "&#65
                // and more;" that is the space at offset 4, which gives "A".
                qsizetype i = at + digitsStart;
                while (i < text.size() && (hex ? HexDigitValue(text[i].unicode()) >= 0 : IsDecimalDigit(text[i])))
                    ++i;
                if (i < text.size())
                    end = i - at;
            }
            if (end >= 0) {
                const QString digits = text.mid(at + digitsStart, end - digitsStart);
                if (digits.size() >= 1 && digits.size() <= 6) {
                    qint64 value = 0;
                    bool ok = false;
                    if (hex) {
                        value = digits.toLongLong(&ok, 16);
                    } else
                        ok = LibraryStrToInt(digits, value);
                    if (ok) {
                        result += QChar(char16_t(value & 0xFFFF));
                        // The ending character is consumed too, whether it is a semicolon or the
                        // first non-digit.
                        pos = at + end + 1;
                        decoded = true;
                    }
                }
            }
        }
        // An unreadable reference stays as written. Only its "&#" is copied and skipped, which
        // guarantees progress and leaves the rest to the next round.
        if (!decoded) {
            result += QStringView(text).mid(at, 2);
            pos = at + 2;
        }
    }
    result += QStringView(text).mid(pos);
    return result;
}

QString StripHashTagBrackets(const QString& text)
{
    // Each "<#", in order, loses its "<" and the first ">" after it that no earlier one took.
    // The places are marked in one pass and the text is rebuilt once.
    std::vector<bool> dropped(size_t(text.size()), false);
    bool any = false;
    bool closesLeft = true;
    qsizetype taken = -1; // the last ">" taken
    for (qsizetype at = text.indexOf(QLatin1String("<#")); at >= 0; at = text.indexOf(QLatin1String("<#"), at + 1)) {
        dropped[size_t(at)] = any = true;
        if (!closesLeft)
            continue;
        // Starting after both the opener and the last taken ">" gives each opener its own closer.
        // In "<#a<#b>c>" the openers at 0 and 3 take the closers at 6 and 8, leaving "#a#bc".
        taken = text.indexOf(u'>', std::max(at, taken) + 1);
        // Once the closers run out, later openers can have none either, so the search stops while
        // their "<" is still dropped.
        if (taken < 0)
            closesLeft = false;
        else
            dropped[size_t(taken)] = true;
    }
    if (!any)
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index)
        if (!dropped[size_t(index)])
            result += text.at(index);
    return result;
}

// Outside tags the "\r" alone stands for the break and "\n" is discarded, so "a\r\nb" gives a
// single "<BR>", or "ab" when toBR is false. Inside tags each break character becomes a space,
// which keeps attributes apart.
QString LineBreaksToBR(const QString& text, bool toBR)
{
    // A "<" is a tag's when a ">" follows it somewhere; the tag ends at the first one.
    const qsizetype lastClose = text.lastIndexOf(u'>');
    QString result;
    result.reserve(text.size());
    bool inTag = false;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const QChar c = text.at(index);
        const bool lineBreak = c == u'\r' || c == u'\n';
        if (inTag) {
            inTag = c != u'>';
            result += lineBreak ? QChar(u' ') : c;
        } else if (c == u'\r') {
            if (toBR)
                result += QLatin1String("<BR>");
        } else if (c != u'\n') {
            // Without a later ">" the "<" is ordinary text. Treating it as a tag would turn all
            // following line breaks into spaces.
            inTag = c == u'<' && index < lastClose;
            result += c;
        }
    }
    return result;
}

// Gives a 1-based position; the -1 of a failed search becomes 0.
int PosNoCase(const QString& sub, const QString& text) { return text.indexOf(sub, 0, Qt::CaseInsensitive) + 1; }

bool ReplaceFirstNoCase(const QString& oldText, const QString& newText, QString& text)
{
    const int at = text.indexOf(oldText, 0, Qt::CaseInsensitive);
    // Empty oldText must report false: it would match at 0 every time, and a caller looping until
    // false would never finish.
    if (at < 0 || oldText.isEmpty())
        return false;
    text.replace(at, oldText.size(), newText);
    return true;
}

// Reads the leading number and ignores what follows: "12px" gives 12 and "-7%" gives -7. No
// digits, or a number too large for int, gives 0.
int StrToIntQuiet(const QString& text)
{
    const QString s = text.trimmed();
    int i = 0;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        ++i;
    const int digitsStart = i;
    while (i < s.size() && IsDecimalDigit(s[i]))
        ++i;
    if (i == digitsStart)
        return 0;
    bool ok = false;
    const int value = s.left(i).toInt(&ok);
    return ok ? value : 0;
}

// Accepts a comma as decimal separator, so "1,5" is 1.5. Unlike StrToIntQuiet, the whole text must
// be a number: "1.5px" gives 0.
double StrToFloatQuiet(const QString& text)
{
    QString s = text.trimmed();
    s.replace(u',', u'.');
    bool ok = false;
    const double value = s.toDouble(&ok);
    return ok ? value : 0.0;
}

namespace {

// Moves the text before each "<" ... ">" pair to result and drops the pair; a "<" without a
// ">" after it ends the loop. Returns the text that is left.
QString StripTagPairs(QString text, QString& result, const QString& open, const QString& close,
                      Qt::CaseSensitivity cs)
{
    for (;;) {
        const int at = text.indexOf(open, 0, cs);
        if (at < 0)
            break;
        // Searching past the opener keeps the marker's own characters from serving as its close.
        const int end = text.indexOf(close, at + open.size(), cs);
        if (end < 0)
            break;
        result += text.left(at);
        // The text shrinks from the front, so the next search starts at 0 again. The caller must
        // append the returned remainder to result, or the text after the last pair is lost.
        text.remove(0, end + close.size());
    }
    return text;
}

} // namespace

// The order of steps matters. Breaks are converted first, since the tag step would delete them;
// hidden parts go before the tags, since removing "<z>" as a plain tag would leave its text
// visible. "a<br><z>k</z><b>x</b>" ends as "a", a line break and "x".
QString HTMLToPlainText(const QString& HTML)
{
    // Every "<BR>", then every "<HR>", in one pass each: a line break put in place of one
    // never makes another.
    QString text = HTML;
    text.replace(QLatin1String("<BR>"), QLatin1String("\r\n"), Qt::CaseInsensitive);
    text.replace(QLatin1String("<HR>"), QLatin1String("\r\n"), Qt::CaseInsensitive);
    QString result;
    // Hidden parts go with their text; the markers pair only with the same letter case.
    text = StripTagPairs(text, result, QStringLiteral("<z>"), QStringLiteral("</z>"), Qt::CaseSensitive);
    text = StripTagPairs(text, result, QStringLiteral("<Z>"), QStringLiteral("</Z>"), Qt::CaseSensitive);
    // What the hidden step left is handed on to the tag step.
    text = result + text;
    // The collected text has already been joined into text; without the clear it would appear
    // twice.
    result.clear();
    text = StripTagPairs(text, result, QStringLiteral("<"), QStringLiteral(">"), Qt::CaseSensitive);
    return result + text;
}

QString RemoveTags(const QString& HTML)
{
    QString result;
    const QString rest = StripTagPairs(HTML, result, QStringLiteral("<"), QStringLiteral(">"), Qt::CaseSensitive);
    return result + rest;
}

// Maps the 1-based visible character n to a 1-based position in the markup. In "a<b>c", n = 1
// gives 1, and n = 2 gives 2, the "<" in front of "c".
int VisibleToRawPos(const QString& HTML, int n)
{
    int visible = 0;
    bool inTag = false;
    for (int i = 0; i < HTML.size(); ++i) {
        const QChar c = HTML[i];
        if (inTag) {
            if (c == u'>')
                inTag = false;
            continue;
        }
        if (c == u'<') {
            // A tag in front of the wanted character: the position of the tag.
            if (visible + 1 == n)
                return i + 1;
            inTag = true;
            continue;
        }
        ++visible;
        if (visible == n)
            return i + 1;
    }
    // One past the last visible character maps to the end of the markup, so a closing tag can go
    // after a match that ends the text. Anything further, or n below 1, gives 0.
    if (n == visible + 1)
        return HTML.size() + 1;
    return 0;
}

// StartOffset counts the characters to skip, while Pos and the return value are 1-based in the
// whole Text. Looking for "bc" in "abcabc" from offset 3 finds it at index 1 of the remainder, so
// Pos is 3 + 1 + 1 = 5.
int FindTextFrom(const QString& SubText, const QString& Text, int StartOffset, int& Pos, bool CaseSensitive)
{
    Pos = 0;
    if (SubText.isEmpty() || StartOffset < 0)
        return 0;
    const int at = Text.mid(StartOffset).indexOf(SubText, 0, CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    if (at < 0)
        return 0;
    Pos = StartOffset + at + 1;
    return Pos;
}

void WrapMatchesInTag(const QString& HTML, const QString& SubText, const QString& Tag, QString& Result,
                      bool CaseSensitive)
{
    Result = HTML;
    // Taken once, because the inserted tags add no visible characters and the positions found in
    // it stay valid for the growing Result.
    const QString visible = RemoveTags(HTML);
    const QString openTag = QStringLiteral("<") + Tag + QStringLiteral(">");
    const QString closeTag = QStringLiteral("</") + Tag + QStringLiteral(">");
    int offset = 0;
    int found = 0;
    while (FindTextFrom(SubText, visible, offset, found, CaseSensitive) > 0) {
        const int openAt = VisibleToRawPos(Result, found);
        if (openAt <= 0)
            break;
        Result.insert(openAt - 1, openTag);
        // Serves as the visible index just after the match, both for the closing tag and as the
        // start of the next search, so matches never overlap. With "bc" in "ab<b>cd</b>", found is
        // 2 and offset 3; the close goes before visible character 4, giving "b<b>c" between the
        // new tags.
        offset = found - 1 + SubText.size();
        // Has to be computed after the opening tag is inserted, since that shifts the raw
        // positions behind it.
        const int closeAt = VisibleToRawPos(Result, offset + 1);
        if (closeAt <= 0)
            break;
        Result.insert(closeAt - 1, closeTag);
    }
}

// Deletes opening and closing tags independently and keeps the text between them; only tags
// without attributes match. Each round searches from the start, so a tag formed by a removal goes
// as well: with Tag "b", "<<b>b>" becomes "<b>" and then nothing.
void RemoveTagPairs(const QString& HTML, const QString& Tag, QString& Result)
{
    Result = HTML;
    const QString name = Tag.toUpper();
    while (ReplaceFirstNoCase(QStringLiteral("<") + name + QStringLiteral(">"), QString(), Result)) {
    }
    while (ReplaceFirstNoCase(QStringLiteral("</") + name + QStringLiteral(">"), QString(), Result)) {
    }
}
