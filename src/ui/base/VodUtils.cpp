// Text search and replacement, HTML entities, character sets, integer scaling and the
// unit's start-up.
#include "ui/base/VodUtils.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <utility>

int ClipboardRichEditorTextFormat = 0;
int ClipboardStreamFormat = 0;
int ClipboardBitmapFormat = 0;
int ClipboardRTFFormat = 0;
int ClipboardHTMLFormat = 0;

void InitializeVodUtils()
{
    // A program without a GUI application has no clipboard: the numbers stay 0.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // Private formats are numbered from 0xC000 in registration order; the bitmap format is
    // the standard one.
    ClipboardRichEditorTextFormat = 0xC000;
    ClipboardStreamFormat = 0xC001;
    ClipboardBitmapFormat = 2;
    ClipboardRTFFormat = 0xC002;
    ClipboardHTMLFormat = 0xC003;
}

namespace {

struct TSpecialChar {
    char16_t Character;
    const char* Entity;
};

// The special-character table, entries 1 to 86. The first four entity names lack their
// ampersand: FixMarkup and UnFixMarkup handle those four characters themselves first.
constexpr TSpecialChar SpecialCharTable[86] = {
    {u'&', "amp;"},          {u'<', "lt;"},           {u'>', "gt;"},           {u'"', "quot;"},
    {u' ', "&nbsp;"},
    {u'\u00E9', "&eacute;"}, {u'\u00E8', "&egrave;"}, {u'\u00EB', "&euml;"},   {u'\u00EA', "&ecirc;"},
    {u'\u00F3', "&oacute;"}, {u'\u00F2', "&ograve;"}, {u'\u00F6', "&ouml;"},   {u'\u00F4', "&ocirc;"},
    {u'\u00ED', "&iacute;"}, {u'\u00EC', "&igrave;"}, {u'\u00EF', "&iuml;"},   {u'\u00EE', "&icirc;"},
    {u'\u00FA', "&uacute;"}, {u'\u00F9', "&ugrave;"}, {u'\u00FC', "&uuml;"},   {u'\u00FB', "&ucirc;"},
    {u'\u00E1', "&aacute;"}, {u'\u00E0', "&agrave;"}, {u'\u00E4', "&auml;"},   {u'\u00E2', "&acirc;"},
    {u'\u00C9', "&Eacute;"}, {u'\u00C8', "&Egrave;"}, {u'\u00CB', "&Euml;"},   {u'\u00CA', "&Ecirc;"},
    {u'\u00D3', "&Oacute;"}, {u'\u00D2', "&Ograve;"}, {u'\u00D6', "&Ouml;"},   {u'\u00D4', "&Ocirc;"},
    {u'\u00CD', "&Iacute;"}, {u'\u00CC', "&Igrave;"}, {u'\u00CF', "&Iuml;"},   {u'\u00CE', "&Icirc;"},
    {u'\u00DA', "&Uacute;"}, {u'\u00D9', "&Ugrave;"}, {u'\u00DC', "&Uuml;"},   {u'\u00DB', "&Ucirc;"},
    {u'\u00C1', "&Aacute;"}, {u'\u00C0', "&Agrave;"}, {u'\u00C4', "&Auml;"},   {u'\u00C2', "&Acirc;"},
    {u'\u00E7', "&ccedil;"}, {u'\u00C7', "&Ccedil;"}, {u'\u00F8', "&oslash;"}, {u'\u00D8', "&Oslash;"},
    {u'\u00E5', "&aring;"},  {u'\u00C5', "&Aring;"},  {u'\u00A9', "&copy;"},   {u'\u00AE', "&reg;"},
    {u'\u20AC', "&euro;"},   {u'\u00AB', "&laquo;"},  {u'\u00BB', "&raquo;"},  {u'\u00E3', "&atilde;"},
    {u'\u00C3', "&Atilde;"}, {u'\u00F5', "&otilde;"}, {u'\u00D5', "&Otilde"},  {u'\u2122', "&trade;"},
    {u'\u00A7', "&sect;"},   {u'\u00B6', "&para;"},   {u'\u00DF', "&szlig;"},  {u'\u00A3', "&pound;"},
    {u'$', "&#36;"},         {u'\u00A7', "&sect;"},   {u'\u2030', "&permil;"}, {u'\u00B6', "&para;"},
    {u'\'', "&#39;"},        {u'\u00A5', "&yen;"},    {u'\u00A4', "&curren;"}, {u'\u00A2', "&cent;"},
    {u'\u00B1', "&plusmn;"}, {u'\u00A1', "&iexcl;"},  {u'\u00B0', "&deg;"},    {u'\u00FD', "&#x00FD;"},
    {u'\u00DD', "&#221;"},   {u'\u00BC', "&frac14;"}, {u'\u00BD', "&frac12;"}, {u'\u00BE', "&frac34;"},
    {u'\u00C6', "&AElig;"},  {u'\u00E6', "&aelig;"},  {u'\u00D1', "&Ntilde;"}, {u'\u00F1', "&ntilde;"},
    {u'\u00D0', "&ETH;"},
};

QString EntityText(int index)
{
    return QString::fromLatin1(SpecialCharTable[index].Entity);
}

char16_t AsciiUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

// Whether what occurs in text at position, comparing ASCII letters without case (IPos's rule)
// or exactly.
bool OccursAt(QStringView text, qsizetype position, QStringView what, bool ignoreCase)
{
    if (position < 0 || position + what.size() > text.size())
        return false;
    for (qsizetype index = 0; index < what.size(); ++index) {
        const char16_t a = text[position + index].unicode();
        const char16_t b = what[index].unicode();
        if (a != b && (!ignoreCase || AsciiUpper(a) != AsciiUpper(b)))
            return false;
    }
    return true;
}

// 0-based position of the first occurrence of what in text at or after from; -1 when absent.
qsizetype FindFrom(QStringView text, QStringView what, qsizetype from, bool ignoreCase)
{
    for (qsizetype position = std::max<qsizetype>(from, 0); position + what.size() <= text.size(); ++position)
        if (OccursAt(text, position, what, ignoreCase))
            return position;
    return -1;
}

// Replaces the first occurrence of search (found ignoring ASCII case) by replacement for as
// long as one is present (or, with exactCondition, for as long as the exact text is
// present): the effect of calling TagReplaceString in a loop. After a replacement at p no
// occurrence can start before p - length + 1, since everything before p is unchanged, so
// the search resumes there instead of at the start.
//
// The work is linear in the text: the text is rebuilt front to back. `done` holds what lies
// before the resume point, final unless a replacement just after it pulls its last
// length - 1 characters back; `pending` holds the replaced characters after it; the rest is
// the untouched text from `next` on, where the next occurrences (exact and without case)
// are looked up once and kept until the rebuilding passes them.
void ReplaceWhilePresent(QString& text, const QString& search, const QString& replacement, bool exactCondition)
{
    if (search.isEmpty())
        return;
    const qsizetype length = search.size();
    QString done;
    QString pending;
    qsizetype next = 0;
    qsizetype nextLoose = -2; // -2: not looked up since next passed it
    qsizetype nextExact = -2;
    auto lookUp = [&](qsizetype& cached, bool ignoreCase) {
        if (cached == -2 || (cached >= 0 && cached < next))
            cached = FindFrom(text, search, next, ignoreCase);
        return cached;
    };
    for (;;) {
        // An occurrence starting in pending may reach into the untouched text.
        const QString window = pending + text.mid(next, length - 1);
        auto inPending = [&](bool ignoreCase) {
            const qsizetype found = FindFrom(window, search, 0, ignoreCase);
            return found >= 0 && found < pending.size() ? found : -1;
        };
        if (exactCondition && inPending(false) < 0 && lookUp(nextExact, false) < 0)
            break;
        // The occurrence's position in pending + the untouched text.
        qsizetype position = inPending(true);
        if (position < 0) {
            const qsizetype found = lookUp(nextLoose, true);
            if (found < 0)
                break;
            position = pending.size() + (found - next);
        }
        // Replace it, then move the resume point to position - length + 1.
        QString rebuilt = pending.left(position);
        if (position > pending.size())
            rebuilt += QStringView(text).mid(next, position - pending.size());
        rebuilt += replacement;
        if (position + length < pending.size())
            rebuilt += QStringView(pending).mid(position + length);
        else
            next += position + length - pending.size();
        const qsizetype resume = position - length + 1;
        if (resume >= 0) {
            done += QStringView(rebuilt).left(resume);
            pending = rebuilt.mid(resume);
        } else {
            const qsizetype back = std::min(-resume, done.size());
            pending = done.right(back) + rebuilt;
            done.chop(back);
        }
        if (nextLoose >= 0 && nextLoose < next)
            nextLoose = -2;
        if (nextExact >= 0 && nextExact < next)
            nextExact = -2;
    }
    if (next == 0 && done.isEmpty() && pending.isEmpty())
        return;
    done += pending;
    done += QStringView(text).mid(next);
    text = done;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Text search and replacement
// ---------------------------------------------------------------------------------------

int TVodUtils::IPos(const QString& su, const QString& s)
{
    return Pos(UpperCase(su), UpperCase(s));
}

bool TVodUtils::TagReplaceString(const QString& Srch, const QString& Repl, QString& Dest)
{
    const int position = IPos(Srch, Dest);
    if (position == 0)
        return false;
    Dest.replace(position - 1, Srch.size(), Repl);
    return true;
}

int TVodUtils::VarPos(const QString& ASubValue, const QString& AValue, int& AResult)
{
    AResult = Pos(ASubValue, AValue);
    return AResult;
}

int TVodUtils::VarPosNoCase(const QString& ASubValue, const QString& AValue, int& AResult)
{
    AResult = Pos(UpperCase(ASubValue), UpperCase(AValue));
    return AResult;
}

QChar TVodUtils::CharInStr(const QString& s, int Index)
{
    if (Index < 1 || Index > s.size())
        return QChar(0);
    return s.at(Index - 1);
}

void TVodUtils::Split(QChar ADelimiter, const QString& AInput, TStrings* AStrings, bool AClearEmptyStrings)
{
    if (!AStrings)
        return;
    AStrings->Clear();
    AStrings->SetDelimiter(ADelimiter);
    AStrings->SetStrictDelimiter(true);
    AStrings->SetDelimitedText(AInput);
    if (AClearEmptyStrings)
        for (int index = AStrings->Count() - 1; index >= 0; --index)
            if (AStrings->Strings(index).isEmpty())
                AStrings->Delete(index);
}

QString MarkupTagAttribute(QStringView tag, QStringView name, bool* present)
{
    const qsizetype size = tag.size();
    auto blank = [&](qsizetype index) { return tag.at(index).unicode() <= u' '; };
    auto skipBlanks = [&](qsizetype& index) {
        while (index < size && blank(index))
            ++index;
    };
    qsizetype index = 0;
    if (size > 0 && tag.at(0) == u'<') {
        index = 1;
        while (index < size && !blank(index) && tag.at(index) != u'>')
            ++index;
    }
    const QStringView wanted = TrimmedView(name);
    for (;;) {
        skipBlanks(index);
        if (index >= size || tag.at(index) == u'>')
            break;
        if (tag.at(index) == u'"') {
            // Quoted text where a name belongs is skipped whole.
            const qsizetype close = tag.indexOf(u'"', index + 1);
            if (close < 0)
                break;
            index = close + 1;
            continue;
        }
        const qsizetype nameStart = index;
        while (index < size && !blank(index) && tag.at(index) != u'=' && tag.at(index) != u'>' && tag.at(index) != u'"')
            ++index;
        const QStringView found = tag.mid(nameStart, index - nameStart);
        qsizetype next = index;
        skipBlanks(next);
        QStringView value;
        bool ended = false;
        if (next < size && tag.at(next) == u'=') {
            index = next + 1;
            skipBlanks(index);
            if (index < size && tag.at(index) == u'"') {
                const qsizetype close = tag.indexOf(u'"', index + 1);
                if (close < 0) {
                    ended = true;
                } else {
                    value = tag.mid(index + 1, close - index - 1);
                    index = close + 1;
                }
            } else {
                while (index < size && !blank(index) && tag.at(index) != u'>')
                    ++index;
            }
        }
        if (found.compare(wanted, Qt::CaseInsensitive) == 0) {
            if (present)
                *present = true;
            return value.toString();
        }
        if (ended)
            break;
    }
    if (present)
        *present = false;
    return {};
}

QString TVodUtils::HTMLStrip(const QString& AHTML)
{
    QString text = AHTML;
    ReplaceWhilePresent(text, QStringLiteral("<BR>"), QStringLiteral("\r\n"), false);
    ReplaceWhilePresent(text, QStringLiteral("<HR>"), QStringLiteral("\r\n"), false);

    QString result;
    result.reserve(text.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = text.indexOf(u'<', from);
        if (open < 0) {
            result += QStringView(text).mid(from);
            break;
        }
        result += QStringView(text).mid(from, open - from);
        const qsizetype close = text.indexOf(u'>', open + 1);
        if (close < 0) {
            result += QStringView(text).mid(open);
            break;
        }
        from = close + 1;
    }
    return result;
}

bool TVodUtils::IsHTML(const QString& AValue)
{
    return AValue.contains(QStringLiteral("</")) || AValue.contains(QStringLiteral("/>")) ||
           UpperCase(AValue).contains(QStringLiteral("<BR>"));
}

bool TVodUtils::IsHTMLUnicode(const QString& AValue)
{
    return IsHTML(AValue);
}

// ---------------------------------------------------------------------------------------
// HTML entities
// ---------------------------------------------------------------------------------------

int TVodUtils::IndexOfTextInArray(const QString& AText, const QStringList& AValues)
{
    // Entity names of accented letters differ only in case ("&eacute;", "&Eacute;"): for
    // those only the exact text counts.
    static const char* const accentParts[] = {"cute", "grave", "uml", "circ", "tilde"};
    bool exact = false;
    for (const char* part : accentParts)
        exact = exact || AText.contains(QLatin1String(part), Qt::CaseSensitive);
    for (int index = 0; index < AValues.size(); ++index)
        if (exact ? AValues.at(index) == AText : SameText(AValues.at(index), AText))
            return index;
    return -1;
}

int TVodUtils::GetMarkupIndex(const QString& Markup)
{
    static const QStringList entities = [] {
        QStringList list;
        for (int index = 0; index < 86; ++index)
            list.append(EntityText(index));
        return list;
    }();
    return IndexOfTextInArray(Markup, entities);
}

QString TVodUtils::GetSpecialChar(int Value)
{
    if (Value < 1 || Value > 86)
        return QString();
    return QString(QChar(SpecialCharTable[Value - 1].Character));
}

QString TVodUtils::FixMarkup(const QString& su, bool SpecialChars)
{
    QString text = su;
    // "&" goes through "*amp;" so that the "&" of the new entities is not escaped again.
    ReplaceWhilePresent(text, QStringLiteral("&"), QStringLiteral("*amp;"), false);
    ReplaceWhilePresent(text, QStringLiteral("*amp;"), QStringLiteral("&amp;"), false);
    ReplaceWhilePresent(text, QStringLiteral("\""), QStringLiteral("&quot;"), false);
    ReplaceWhilePresent(text, QStringLiteral("<"), QStringLiteral("&lt;"), false);
    ReplaceWhilePresent(text, QStringLiteral(">"), QStringLiteral("&gt;"), false);
    if (!SpecialChars)
        return text;

    for (int index = 3; index < 86; ++index)
        ReplaceWhilePresent(text, QString(QChar(SpecialCharTable[index].Character)), EntityText(index), false);
    QString result;
    result.reserve(text.size());
    for (QChar character : std::as_const(text)) {
        if (character.unicode() > 256)
            result += QStringLiteral("&#") + QString::number(character.unicode()) + u';';
        else
            result += character;
    }
    return result;
}

QString TVodUtils::UnFixMarkup(const QString& su, bool SpecialChars)
{
    QString text = su;
    ReplaceWhilePresent(text, QStringLiteral("&lt;"), QStringLiteral("<"), true);
    ReplaceWhilePresent(text, QStringLiteral("&gt;"), QStringLiteral(">"), true);
    ReplaceWhilePresent(text, QStringLiteral("&amp;"), QStringLiteral("&"), true);
    ReplaceWhilePresent(text, QStringLiteral("&quot;"), QStringLiteral("\""), true);
    if (SpecialChars)
        for (int index = 3; index < 86; ++index)
            ReplaceWhilePresent(text, EntityText(index), QString(QChar(SpecialCharTable[index].Character)), true);
    return text;
}

// ---------------------------------------------------------------------------------------
// Character sets
// ---------------------------------------------------------------------------------------

TVodUtilsCharSet TVodUtils::NumericCharSet()
{
    TVodUtilsCharSet set;
    for (char16_t character = u'0'; character <= u'9'; ++character)
        set.append(QChar(character));
    return set;
}

TVodUtilsCharSet TVodUtils::AlphaCharSet()
{
    TVodUtilsCharSet set;
    for (char16_t character = u'a'; character <= u'z'; ++character)
        set.append(QChar(character));
    for (char16_t character = u'A'; character <= u'Z'; ++character)
        set.append(QChar(character));
    return set;
}

TVodUtilsCharSet TVodUtils::CreateCharSet(const QString& AValue)
{
    return TVodUtilsCharSet(AValue.begin(), AValue.end());
}

TVodUtilsCharSet TVodUtils::AddCharSet(const TVodUtilsCharSet& ACharSet1, const TVodUtilsCharSet& ACharSet2)
{
    return ACharSet1 + ACharSet2;
}

TVodUtilsCharSet TVodUtils::SubCharSet(const TVodUtilsCharSet& ACharSet1, const TVodUtilsCharSet& ACharSet2)
{
    TVodUtilsCharSet set;
    for (QChar character : ACharSet1)
        if (!ACharSet2.contains(character))
            set.append(character);
    return set;
}

bool TVodUtils::CharInSet(QChar ch, const TVodUtilsCharSet& ACharSet)
{
    return ACharSet.contains(ch);
}

// ---------------------------------------------------------------------------------------
// Integer scaling
// ---------------------------------------------------------------------------------------

int TVodUtils::MulDivInt(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    const qint64 product = qint64(nNumber) * nNumerator;
    qint64 quotient = product / nDenominator;
    const qint64 remainder = product % nDenominator;
    // Half away from zero: a remainder of at least half the denominator moves the
    // truncated quotient one step further from zero.
    if (2 * std::llabs(remainder) >= std::llabs(qint64(nDenominator)))
        quotient += ((product < 0) != (nDenominator < 0)) ? -1 : 1;
    return int(quotient);
}

float TVodUtils::MulDivSingle(float nNumber, float nNumerator, float nDenominator)
{
    return float(MulDivInt(int(Round(nNumber)), int(Round(nNumerator)), int(Round(nDenominator))));
}
