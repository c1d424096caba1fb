// Filter expressions and date recognition of TVodUtils: wildcards, comparisons with numbers,
// dates or text, negation, and conditions joined by "&", "|", ";" and "^" with parentheses.
#include "ui/base/VodUtils.h"

#include <QLocale>
#include <algorithm>
#include <iterator>

namespace {

// A number with "." as the decimal point (blanks around it allowed), as the filter reads
// its operands whatever the user's decimal separator is.
bool ParseNumber(const QString& text, double& value)
{
    const QString trimmed = Trim(text);
    if (trimmed.isEmpty())
        return false;
    // Only digits, a sign, a point and an exponent: no "inf", "nan" or hexadecimal.
    for (const QChar ch : trimmed)
        if (!(ch.isDigit() && ch.unicode() < 128) && ch != u'.' && ch != u'+' && ch != u'-' && ch != u'e' &&
            ch != u'E')
            return false;
    // The character test above still lets texts such as "1-2" or "+" through; ok turns false for
    // them, and the caller then has no number.
    bool ok = false;
    value = QLocale::c().toDouble(trimmed, &ok);
    return ok;
}

int Sign(double difference)
{
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

// Compares the value with a comparison operand: as numbers when both are numbers and
// neither is a date, as date-times when both are dates, else as texts by character codes.
int CompareWithOperand(const QString& value, const QString& operand)
{
    const QString valueText = TVodUtils::StripThousandSep(value);
    const QString operandText = TVodUtils::StripThousandSep(operand);
    double valueNumber = 0;
    double operandNumber = 0;
    TDateTime valueDate = 0;
    TDateTime operandDate = 0;
    const bool valueIsNumber = ParseNumber(valueText, valueNumber);
    const bool operandIsNumber = ParseNumber(operandText, operandNumber);
    // Dates are looked for in the unstripped texts, because the thousand separator may also be the
    // date separator. With "." as both, "01.02.2024" is stripped to "01022024" and parses as a
    // number, so the number branch below must also rule out dates.
    const bool valueIsDate = TVodUtils::IsDate(value, valueDate);
    const bool operandIsDate = TVodUtils::IsDate(operand, operandDate);
    if (valueIsNumber && operandIsNumber && !valueIsDate && !operandIsDate)
        return Sign(valueNumber - operandNumber);
    if (valueIsDate && operandIsDate)
        return Sign(valueDate - operandDate);
    // Mixed kinds end here too, such as a number against a word: "10" sorts before "9a" because
    // "1" comes before "9". Both texts have lost their thousand separators by now.
    return CompareStr(valueText, operandText);
}

// The operand of the comparison whose sign stands at signIndex (0-based): after the sign
// and an optional "=", past spaces, up to a space, "&" or "|" outside double quotes; a
// double quote at either end is dropped.
QString ComparisonOperand(const QString& pattern, int signIndex, bool& orEqual)
{
    // For the pattern >="a b"&x with the sign at 0, orEqual becomes true, the scan starts at the
    // quote, passes the quoted space and stops at "&", which gives the operand a b.
    int i = signIndex + 1;
    orEqual = i < pattern.size() && pattern[i] == u'=';
    if (orEqual)
        ++i;
    while (i < pattern.size() && pattern[i] == u' ')
        ++i;
    const int start = i;
    bool inQuotes = false;
    for (; i < pattern.size(); ++i) {
        const QChar ch = pattern[i];
        if (ch == u'"')
            inQuotes = !inQuotes;
        else if (!inQuotes && (ch == u' ' || ch == u'&' || ch == u'|'))
            break;
    }
    QString operand = pattern.mid(start, i - start);
    if (operand.startsWith(u'"'))
        operand.remove(0, 1);
    if (operand.endsWith(u'"'))
        operand.chop(1);
    return operand;
}

// The wildcard walk of pattern over value.
bool WildcardWalk(const QString& pattern, const QString& value)
{
    // An empty pattern matches whatever the value is. A trailing star relies on this: for "ab*"
    // the rest after the star is empty and accepts the first suffix tried.
    if (pattern.isEmpty() || value.isEmpty())
        return true;
    bool negate = false;
    bool result = false;
    int p = 0;
    int v = 0;
    for (;;) {
        if (p >= pattern.size()) {
            result = v >= value.size();
            break;
        }
        const QChar ch = pattern[p];
        // The mark takes no character of the value and only sets a flag, so a second "!" does not
        // cancel the first. The flag is applied once, at the single exit after the loop.
        if (ch == u'!') {
            negate = true;
            ++p;
            continue;
        }
        // Quotes are skipped and never compared with the value. They only shield text from the
        // splitting and space removal done before the walk, so "*" and "?" between them still act
        // as wildcards.
        if (ch == u'"') {
            ++p;
            continue;
        }
        if (ch == u'?') {
            if (v >= value.size()) {
                result = false;
                break;
            }
            ++p;
            ++v;
            continue;
        }
        if (ch == u'*') {
            while (p < pattern.size() && pattern[p] == u'*')
                ++p;
            if (v >= value.size())
                continue; // the star takes nothing; the rest must match the empty rest
            // The rest of the pattern against ever longer suffixes of the value, from its
            // last character back to the current position.
            const QString rest = pattern.mid(p);
            result = false;
            // With "*bc" over "abc" the suffix "c" fails and "bc" then matches. Each further star
            // in the rest starts another such loop through Matches, so the work grows quickly with
            // the number of separate stars.
            for (int start = value.size() - 1; start >= v && !result; --start)
                result = TVodUtils::Matches(rest, value.mid(start));
            break;
        }
        if (v >= value.size() || ch != value[v]) {
            result = false;
            break;
        }
        ++p;
        ++v;
    }
    return negate ? !result : result;
}

bool IsOperatorOf(QChar ch, const TVodUtilsCharSet& set)
{
    return set.contains(ch);
}

} // namespace

QString TVodUtils::StripThousandSep(const QString& ps)
{
    QString result = ps;
    result.remove(FormatSettings.ThousandSeparator);
    return result;
}

// Drops the spaces outside double quotes and keeps the quotes themselves, since FirstChar needs
// them later: a & "b c" becomes a&"b c". Spaces inside unquoted words go too, so New York is
// searched as NewYork unless it is quoted.
QString TVodUtils::StripLogicSpaces(const QString& AValue)
{
    QString result;
    result.reserve(AValue.size());
    bool inQuotes = false;
    for (const QChar ch : AValue) {
        if (ch == u'"')
            inQuotes = !inQuotes;
        if (ch == u' ' && !inQuotes)
            continue;
        result.append(ch);
    }
    return result;
}

// Finds the first character of the set outside double quotes. spos is its 1-based position, so the
// text before it has spos - 1 characters; when there is none, spos is -1 and the result is the
// null character, which ends the loop in MatchStrEx.
QChar TVodUtils::FirstChar(const TVodUtilsCharSet& ACharset, const QString& AValue, int& spos)
{
    bool inQuotes = false;
    for (int i = 0; i < AValue.size(); ++i) {
        const QChar ch = AValue[i];
        if (ch == u'"') {
            inQuotes = !inQuotes;
            continue;
        }
        if (!inQuotes && IsOperatorOf(ch, ACharset)) {
            spos = i + 1;
            return ch;
        }
    }
    spos = -1;
    return QChar(0);
}

// Returns the 1-based position of the ")" at which the counts of opened and closed parentheses
// first agree, or 0 when they never do. In "(a|(b))&c" the first ")" leaves 2 against 1, and the
// second gives 7.
int TVodUtils::ClosingParenthesis(const QString& s1)
{
    int opened = 0;
    int closed = 0;
    for (int i = 0; i < s1.size(); ++i) {
        if (s1[i] == u'(')
            ++opened;
        else if (s1[i] == u')') {
            ++closed;
            if (opened == closed)
                return i + 1;
        }
    }
    return 0;
}

// Reads three whole numbers split by the date separator, in the order set by the short date
// format, with an optional time after a space. The caller must test the result before using ADate,
// as it can be set even when the result is false.
bool TVodUtils::IsDate(const QString& AValue, TDateTime& ADate)
{
    // The order of day, month and year in the short date format.
    const QString format = FormatSettings.ShortDateFormat.toUpper();
    struct Field {
        QChar Letter;
        int Position;
    };
    Field order[3] = {{u'D', int(format.indexOf(u'D'))},
                      {u'M', int(format.indexOf(u'M'))},
                      {u'Y', int(format.indexOf(u'Y'))}};
    for (Field& field : order)
        if (field.Position < 0)
            field.Position = int(format.size()); // absent letters go last, in D M Y order
    // The sort must be stable, because absent letters share one position. A format "mm/yyyy" gives
    // the order M, Y, D.
    std::stable_sort(std::begin(order), std::end(order),
                     [](const Field& a, const Field& b) { return a.Position < b.Position; });

    const QChar dateSeparator = FormatSettings.DateSeparator;
    const int first = int(AValue.indexOf(dateSeparator));
    if (first < 0)
        return false;
    const int second = int(AValue.indexOf(dateSeparator, first + 1));
    if (second < 0)
        return false;
    const QString rest = Trim(AValue.mid(second + 1));
    const int space = int(rest.indexOf(u' '));
    const QString texts[3] = {AValue.left(first), AValue.mid(first + 1, second - first - 1),
                              space < 0 ? rest : rest.left(space)};
    const bool hasTime = space >= 0;
    const QString timeText = hasTime ? Trim(rest.mid(space)) : QString();

    int day = 0;
    int month = 0;
    int year = 0;
    for (int i = 0; i < 3; ++i) {
        int number = 0;
        if (!TryStrToInt(texts[i], number))
            return false;
        if (order[i].Letter == u'D')
            day = number;
        else if (order[i].Letter == u'M')
            month = number;
        else
            year = number;
    }
    // Only a coarse upper check; impossible dates such as 31 April are left to EncodeDate, whose
    // exception becomes a false result.
    if (day >= 32 || month > 12)
        return false;

    TDateTime date = 0;
    try {
        date = EncodeDate(year, month, day);
    } catch (const EConvertError&) {
        return false;
    }
    if (!hasTime) {
        ADate = date;
        return true;
    }
    const QChar timeSeparator = FormatSettings.TimeSeparator;
    const int firstColon = int(timeText.indexOf(timeSeparator));
    // Text after the space without a time separator makes the whole value no date, though ADate
    // already holds the day part.
    if (firstColon < 0) {
        ADate = date;
        return false;
    }
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    if (!TryStrToInt(timeText.left(firstColon), hours) || hours > 23)
        return false;
    const int secondColon = int(timeText.indexOf(timeSeparator, firstColon + 1));
    // Seconds are optional: "10:30" leaves them at 0.
    if (secondColon >= 0) {
        if (!TryStrToInt(timeText.mid(firstColon + 1, secondColon - firstColon - 1), minutes))
            return false;
        if (!TryStrToInt(timeText.mid(secondColon + 1), seconds) || seconds > 60)
            return false;
    } else if (!TryStrToInt(timeText.mid(firstColon + 1), minutes)) {
        return false;
    }
    if (minutes > 59)
        return false;
    try {
        // The time is added as a fraction of a day, so 12:00 adds 0.5 and date-times can be
        // compared by subtraction.
        ADate = date + EncodeTime(hours, minutes, seconds, 0);
    } catch (const EConvertError&) {
        return false;
    }
    return true;
}

// Evaluates comparisons first and falls back to the wildcard walk. Only the first ">" and the
// first "<" of the pattern are read, each with its own operand.
bool TVodUtils::Matches(const QString& s0a, const QString& s1a)
{
    const QString& pattern = s0a;
    const QString& value = s1a;

    // First stage: comparisons.
    bool greaterPresent = false;
    bool greaterPassed = true;
    bool lessPresent = false;
    bool lessPassed = true;
    const int greaterSign = int(pattern.indexOf(u'>'));
    if (greaterSign >= 0) {
        greaterPresent = true;
        bool orEqual = false;
        const QString operand = ComparisonOperand(pattern, greaterSign, orEqual);
        const int order = CompareWithOperand(value, operand);
        greaterPassed = orEqual ? order >= 0 : order > 0;
    }
    const int lessSign = int(pattern.indexOf(u'<'));
    if (lessSign >= 0) {
        lessPresent = true;
        bool orEqual = false;
        const QString operand = ComparisonOperand(pattern, lessSign, orEqual);
        const int order = CompareWithOperand(value, operand);
        lessPassed = orEqual ? order <= 0 : order < 0;
    }
    if (pattern.contains(u'!')) {
        greaterPresent = true;
        lessPresent = true;
    }
    if (pattern.contains(u'^') && (lessPresent || greaterPresent))
        return lessPassed || greaterPassed;
    // ">5&<10" over "7" passes both comparisons; over "12" the second fails, and so does the
    // whole.
    if (pattern.contains(u'&') && lessPresent && greaterPresent)
        return lessPassed && greaterPassed;
    // A failed comparison goes on to the walk, where the sign is an ordinary character: ">5" over
    // "3" fails there because ">" differs from "3".
    if ((greaterSign >= 0 && greaterPassed) || (lessSign >= 0 && lessPassed))
        return true;

    // Second stage: the wildcard walk.
    return WildcardWalk(pattern, value);
}

bool TVodUtils::Matches(const char16_t* s0a, const char16_t* s1a)
{
    return Matches(QString::fromUtf16(s0a), QString::fromUtf16(s1a));
}

bool TVodUtils::MatchStr(const QString& AValue1, const QString& AValue2, bool ACaseSensitive)
{
    if (ACaseSensitive)
        return Matches(AValue1, AValue2);
    // Both sides are raised to upper case, operands included, so text comparisons ignore case as
    // well. Numbers survive this, since ParseNumber accepts "E" as well as "e".
    return Matches(AValue1.toUpper(), AValue2.toUpper());
}

// Cuts the filter into parts at the operators and joins their results strictly from left to right,
// without precedence: "a|b&c" means (a|b)&c, so the value "a" does not match. Groups in
// parentheses are evaluated by recursion.
bool TVodUtils::MatchStrEx(const QString& AValue1, const QString& AValue2, bool ACaseSensitive)
{
    QString filter = StripLogicSpaces(Trim(AValue1));
    if (filter.startsWith(u'='))
        filter.remove(0, 1);
    if (filter.isEmpty())
        return AValue2.isEmpty();
    // Needed because the walk accepts an empty value at once; here "*" asks for some text.
    if (filter == QStringLiteral("*") && AValue2.isEmpty())
        return false;

    // "(" counts as an operator so that a filter made of one group, such as "(a)", still enters
    // the loop body instead of being matched literally.
    static const TVodUtilsCharSet operators = {u'(', u';', u'^', u'&', u'|'};
    bool result = false;
    bool first = true;
    QChar lastOperator;
    auto combine = [&](bool partResult) {
        if (first)
            result = partResult;
        else if (lastOperator == u'&')
            result = result && partResult;
        else if (lastOperator == u';' || lastOperator == u'^' || lastOperator == u'|')
            result = result || partResult;
        // after "(" the part is dropped
        first = false;
    };

    for (;;) {
        int position = -1;
        const QChar op = FirstChar(operators, filter, position);
        if (op.isNull())
            break;
        if (filter.startsWith(u'(')) {
            const int closing = ClosingParenthesis(filter);
            if (closing == 0) {
                // No matching ")": the rest is one group (keeping it would loop forever).
                combine(MatchStrEx(filter.mid(1), AValue2, ACaseSensitive));
                return result;
            }
            // For "(a|b)&c" closing is 5, so three characters from index 1 give "a|b".
            combine(MatchStrEx(filter.mid(1, closing - 2), AValue2, ACaseSensitive));
            filter.remove(0, closing);
            // What follows a group is the empty part before the next operator, or the empty end of
            // the filter. MatchStr would return true for it, so this mark makes combine ignore it;
            // in "(a|b)&c" the "&" then applies to c.
            lastOperator = u'(';
        } else {
            combine(MatchStr(filter.left(position - 1), AValue2, ACaseSensitive));
            filter.remove(0, position);
            lastOperator = op;
        }
    }
    // The last part has no operator behind it. A filter without operators is matched here as a
    // whole.
    combine(MatchStr(filter, AValue2, ACaseSensitive));
    return result;
}
