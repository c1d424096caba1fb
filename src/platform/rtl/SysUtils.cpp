/*
 * Turns numbers and dates into text, parses numbers back, and adds small helpers for strings,
 * paths, files and clocks. A double first becomes decimal digits with an exponent, is rounded in
 * that form and is then laid out as fixed, exponent or general text, a path that Format and
 * FloatToStr share. The integer parsers share one scanner that only reports failure, so each
 * caller chooses between throwing, a default and false. Dates are doubles counting days, split in
 * one place into days and milliseconds before their fields are read. Separators, names and default
 * patterns come from the global FormatSettings, read anew at each use.
 */
#include "platform/rtl/SysUtils.h"

#include "platform/rtl/FileReplace.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTime>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>

// Read by the float output, by TryStrToFloat and by the date formatter, so a change affects every
// later call. Text written by FloatToStr parses back only while the decimal separator is still the
// same.
TFormatSettings FormatSettings;

namespace {
// Null means that no handler is installed and HandleUnraisableException prints to stderr itself.
std::atomic<TUnraisableExceptionHandler> UnraisableExceptionHandler {nullptr};
} // namespace

// The exchange installs the new handler and returns the old one in a single atomic step, so a
// caller can put the old one back later. Passing nullptr returns to the stderr report.
TUnraisableExceptionHandler SetUnraisableExceptionHandler(TUnraisableExceptionHandler handler)
{
    return UnraisableExceptionHandler.exchange(handler);
}

// The last stop for an exception that cannot travel further. An installed handler replaces the
// stderr report. With no handler, error must hold an exception, because std::rethrow_exception
// requires one.
void HandleUnraisableException(std::exception_ptr error) noexcept
{
    try {
        // The handler runs inside the try block, so an exception it throws is caught below and
        // printed instead of leaving this noexcept function, which would end the process. The
        // pointer is loaded once, so the tested handler is the one called even if another thread
        // swaps it.
        if (const TUnraisableExceptionHandler handler = UnraisableExceptionHandler.load()) {
            handler(error);
            return;
        }
        // Rethrowing is the way to reach the exception's type, and so its what() text, from an
        // exception_ptr.
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        std::fprintf(stderr, "unhandled exception: %s\n", exception.what());
    } catch (...) {
        std::fprintf(stderr, "unhandled exception: Unknown exception\n");
    }
}

// ---------------------------------------------------------------------------------------
// Decimal digits of a double, rounded the way the class library's float conversions round
// (half away from zero on the decimal digits, not on the binary value).
// ---------------------------------------------------------------------------------------
namespace {

// The form in which all float output is rounded and laid out. For example, 1234.5 is Digits
// "12345" with Exponent 4, and 0.05 is Digits "5" with Exponent -1. Exponent therefore equals the
// number of digits before the decimal point when it is positive.
struct TDecimal {
    // May be set for a zero too, both for -0.0 and for a negative value rounded away, so the
    // layout code checks Digits before it writes a minus sign.
    bool Negative = false;
    bool NotANumber = false;
    bool Infinite = false;
    QByteArray Digits;  // significant digits without trailing zeros; empty for zero
    int Exponent = 0;   // value = 0.Digits * 10^Exponent
};

// Seventeen significant digits are enough to tell any two doubles apart. The same number caps the
// precision that %e and %g accept.
constexpr int MaxDigits = 17;

// Splits a double by printing it in scientific form and reading the digits back. NaN, infinities
// and zero return early, with Digits empty, so callers must test the two flags before they use the
// digits.
TDecimal ToDecimal(double value)
{
    TDecimal result;
    if (std::isnan(value)) {
        result.NotANumber = true;
        return result;
    }
    result.Negative = std::signbit(value);
    if (std::isinf(value)) {
        result.Infinite = true;
        return result;
    }
    if (value == 0.0)
        return result;
    // Locale-free: d.dddddddddddddddde[+-]xx whatever LC_NUMERIC says.
    char buffer[64];
    // The precision counts the digits after the point, hence MaxDigits - 1 for 17 in total. The
    // size passed leaves one byte free because to_chars writes no terminator, and the scan below
    // depends on one.
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(value), std::chars_format::scientific, MaxDigits - 1);
    *written.ptr = '\0';
    QByteArray digits;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    // atoi reads the signed exponent after the 'e', such as "+03" or "-02".
    const int exponent10 = (*p == 'e') ? std::atoi(p + 1) : 0;
    result.Digits = digits;
    // The printed form has one digit before the point while TDecimal has none, so the exponent
    // grows by one: 1.2345e+03 becomes 0.12345 * 10^4.
    result.Exponent = exponent10 + 1;
    // Dropping the trailing zeros lets GeneralText print 2.5 rather than 2.50000000000000, and
    // lets RoundDigits return at once for short numbers.
    while (!result.Digits.isEmpty() && result.Digits.endsWith('0'))
        result.Digits.chop(1);
    return result;
}

// Keeps the first keep significant digits, rounding half away from zero.
void RoundDigits(TDecimal& decimal, int keep)
{
    // Nothing is cut when there are no more digits than asked for. The layout code supplies
    // missing zeros through DigitAt, so Digits is not padded here.
    if (decimal.Digits.size() <= keep)
        return;
    // A negative keep means that the first digit lies more than one place below the last place
    // shown, so the value cannot round up to it. With two decimals, 0.0009 has Exponent -3, keep
    // is -1 and the result is zero.
    if (keep < 0) {
        decimal.Digits.clear();
        decimal.Exponent = 0;
        return;
    }
    // Only the first dropped digit decides. With keep 0 this can still leave a digit: 0.5 at no
    // decimals has Digits "5", which is cut to nothing and then becomes "1" with Exponent 1.
    const bool roundUp = decimal.Digits.at(keep) >= '5';
    decimal.Digits.truncate(keep);
    if (roundUp) {
        // The carry turns trailing nines into zeros until it meets a smaller digit. For 9.99 kept
        // to two digits, "99" becomes "00", no digit is left to raise, and the prepended 1 with
        // the larger exponent gives 10.
        int i = keep - 1;
        while (i >= 0 && decimal.Digits.at(i) == '9') {
            decimal.Digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            decimal.Digits[i] = char(decimal.Digits.at(i) + 1);
        } else {
            decimal.Digits.prepend('1');
            decimal.Exponent += 1;
        }
    }
    // Rounding can leave new trailing zeros, and they must go again because GeneralText takes the
    // size of Digits as the number of digits to print.
    while (!decimal.Digits.isEmpty() && decimal.Digits.endsWith('0'))
        decimal.Digits.chop(1);
    // A value rounded to nothing gets the same form as a true zero, so a leftover exponent cannot
    // add digits to its text.
    if (decimal.Digits.isEmpty())
        decimal.Exponent = 0;
}

// Called only after one of the two special flags was found set. The sign of a NaN is not shown.
QString SpecialText(const TDecimal& decimal)
{
    if (decimal.NotANumber)
        return QStringLiteral("NAN");
    return decimal.Negative ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Gives '0' outside the stored digits on both sides. An index below zero stands for the zeros just
// after the decimal point of a small number, and one past the end for the zeros that ToDecimal or
// RoundDigits removed.
QChar DigitAt(const TDecimal& decimal, int index)
{
    return index >= 0 && index < decimal.Digits.size() ? QChar(decimal.Digits.at(index)) : QChar(u'0');
}

// Fixed notation with decimals places; thousands inserts the thousand separator.
QString FixedText(double value, int decimals, bool thousands)
{
    TDecimal decimal = ToDecimal(value);
    if (decimal.NotANumber || decimal.Infinite)
        return SpecialText(decimal);
    // Exponent counts the digits before the point, so adding decimals gives the significant digits
    // to keep: 1234.567 with two decimals keeps 4 + 2 = 6 and becomes 1234.57.
    RoundDigits(decimal, decimal.Exponent + decimals);
    QString integerPart;
    // The loop reads Exponent after rounding, since a carry may have raised it: 99.99 at one
    // decimal becomes "1" with Exponent 3 and prints as 100.0.
    for (int i = 0; i < decimal.Exponent; ++i)
        integerPart += DigitAt(decimal, i);
    if (integerPart.isEmpty())
        integerPart = QStringLiteral("0");
    if (thousands) {
        // Going from right to left keeps the remaining insert positions valid. "1234567" gets a
        // separator at 4 and then at 1, giving "1,234,567" with a comma. Stopping at i > 0
        // prevents a leading separator.
        for (qsizetype i = integerPart.size() - 3; i > 0; i -= 3)
            integerPart.insert(i, FormatSettings.ThousandSeparator);
    }
    QString text = integerPart;
    if (decimals > 0) {
        text += FormatSettings.DecimalSeparator;
        // For 0.05 with two decimals Exponent is -1, so the indexes are -1 and 0 and the digits
        // are "0" and "5".
        for (int i = 0; i < decimals; ++i)
            text += DigitAt(decimal, decimal.Exponent + i);
    }
    // A negative value that rounded to zero loses its sign: -0.001 with two decimals prints as
    // 0.00.
    if (decimal.Negative && !decimal.Digits.isEmpty())
        text.prepend(u'-');
    return text;
}

// "d.dddE+ddd": precision significant digits, an exponent of at least three digits.
QString ExponentText(double value, int precision)
{
    TDecimal decimal = ToDecimal(value);
    if (decimal.NotANumber || decimal.Infinite)
        return SpecialText(decimal);
    RoundDigits(decimal, precision);
    QString text;
    if (decimal.Negative && !decimal.Digits.isEmpty())
        text += u'-';
    // For zero DigitAt supplies the '0', so 0 with precision 3 prints as 0.00E+000.
    text += DigitAt(decimal, 0);
    if (precision > 1) {
        text += FormatSettings.DecimalSeparator;
        for (int i = 1; i < precision; ++i)
            text += DigitAt(decimal, i);
    }
    // One digit stands before the point here, so the printed exponent is one less than the stored
    // one: 1234.5 at precision 3 has Exponent 4 and prints as 1.23E+003. Zero has no digits and
    // would otherwise show E-001.
    const int exponent = decimal.Digits.isEmpty() ? 0 : decimal.Exponent - 1;
    text += exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
    text += QString::number(std::abs(exponent)).rightJustified(3, u'0');
    return text;
}

// The shortest of fixed and scientific notation with precision significant digits.
QString GeneralText(double value, int precision)
{
    TDecimal decimal = ToDecimal(value);
    if (decimal.NotANumber || decimal.Infinite)
        return SpecialText(decimal);
    RoundDigits(decimal, precision);
    // Zero leaves before the sign is written, so -0.0 prints as plain 0.
    if (decimal.Digits.isEmpty())
        return QStringLiteral("0");
    QString text = decimal.Negative ? QStringLiteral("-") : QString();
    const int digitCount = int(decimal.Digits.size());
    // Fixed notation holds while the integer part fits the precision and at most three zeros
    // follow the point. At precision 15, 1e14 has Exponent 15 and prints in full, while 1e15
    // prints as 1E15. On the small side 0.0001 stays fixed and 0.00001 prints as 1E-5.
    if (decimal.Exponent > precision || decimal.Exponent < -3) {
        text += QChar(decimal.Digits.at(0));
        if (digitCount > 1) {
            text += FormatSettings.DecimalSeparator;
            text += QString::fromLatin1(decimal.Digits.mid(1));
        }
        text += u'E';
        text += QString::number(decimal.Exponent - 1);
        return text;
    }
    // The value is below 1, so -Exponent zeros come between the separator and the digits: 0.001
    // has Exponent -2 and prints as 0.001.
    if (decimal.Exponent <= 0) {
        text += u'0';
        text += FormatSettings.DecimalSeparator;
        text += QString(-decimal.Exponent, u'0');
        text += QString::fromLatin1(decimal.Digits);
        return text;
    }
    // DigitAt fills in the zeros that were stripped, so 1200, stored as "12" with Exponent 4,
    // prints in full.
    for (int i = 0; i < decimal.Exponent; ++i)
        text += DigitAt(decimal, i);
    if (digitCount > decimal.Exponent) {
        text += FormatSettings.DecimalSeparator;
        text += QString::fromLatin1(decimal.Digits.mid(decimal.Exponent));
    }
    return text;
}

// ---------------------------------------------------------------------------------------
// Integer text
// ---------------------------------------------------------------------------------------

// Parses the class library's integer syntax. bits is 32 or 64.
bool ParseInteger(const QString& text, int bits, qint64& value)
{
    // Leading spaces are skipped, but a trailing space fails in the digit loop. Because value is
    // written only on success, a caller's variable keeps its content when the text is rejected.
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < size && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    bool hexadecimal = false;
    // The sign comes before the prefix, so "-$10" is -16. The prefixes "$", "x" and "0x" all
    // select hexadecimal, and the x may be in either case.
    if (i < size && text.at(i) == u'$') {
        hexadecimal = true;
        ++i;
    } else if (i < size && (text.at(i) == u'x' || text.at(i) == u'X')) {
        hexadecimal = true;
        ++i;
    } else if (i + 1 < size && text.at(i) == u'0' && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')) {
        hexadecimal = true;
        i += 2;
    }
    // Rejects text with no digit left after the sign and prefix, such as "", "-" or "$".
    if (i >= size)
        return false;
    const quint64 base = hexadecimal ? 16 : 10;
    // While scanning, the full unsigned range of the width is allowed, since a hexadecimal number
    // may use the top bit. Decimal numbers meet the tighter signed limit after the loop.
    const quint64 unsignedLimit = bits == 32 ? 0xFFFFFFFFull : ~0ull;
    quint64 magnitude = 0;
    for (; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        quint64 digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hexadecimal && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hexadecimal && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        // Tests for overflow before multiplying, because the 64-bit product could wrap unnoticed.
        // At 32 bits, 429496729 may still take the digit 5, as (4294967295 - 5) / 10 is 429496729,
        // but not the digit 6.
        if (magnitude > (unsignedLimit - digit) / base)
            return false;
        magnitude = magnitude * base + digit;
    }
    if (hexadecimal) {
        // The bit pattern of the given width, then the sign.
        qint64 pattern = bits == 32 ? qint64(qint32(quint32(magnitude))) : qint64(magnitude);
        // Negating in unsigned arithmetic avoids signed overflow for the lowest value. At 32 bits
        // "$FFFFFFFF" is -1 and "-$FFFFFFFF" is 1; the cast that follows brings the result back
        // into 32 bits, so "-$80000000" stays -2147483648.
        value = negative ? qint64(0 - quint64(pattern)) : pattern;
        if (bits == 32)
            value = qint32(quint32(quint64(value)));
        return true;
    }
    const quint64 positiveLimit = bits == 32 ? 0x7FFFFFFFull : 0x7FFFFFFFFFFFFFFFull;
    // The negative side reaches one further than the positive side: at 32 bits "-2147483648"
    // passes and "2147483648" fails.
    if (magnitude > positiveLimit + (negative ? 1 : 0))
        return false;
    value = negative ? qint64(0 - magnitude) : qint64(magnitude);
    return true;
}

// ---------------------------------------------------------------------------------------
// Format
// ---------------------------------------------------------------------------------------

bool IsIntegerArgument(const QVariant& argument)
{
    // Decides which variants %d, %u, %x and a "*" accept; the float directives take them as well.
    // A bool is not among them, so it makes the format invalid.
    switch (argument.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// True for the kinds that are 32 bits wide or narrower (their negative values format as
// 32-bit patterns with %u and %x).
bool IsNarrowInteger(const QVariant& argument)
{
    switch (argument.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool IsFloatArgument(const QVariant& argument)
{
    return argument.typeId() == QMetaType::Double || argument.typeId() == QMetaType::Float;
}

bool IsTextArgument(const QVariant& argument)
{
    switch (argument.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        return true;
    default:
        return false;
    }
}

// Expects one of the kinds that IsTextArgument accepts. The bytes of a QByteArray are read as
// Latin-1, so each byte becomes one character and UTF-8 text is not decoded.
QString TextOf(const QVariant& argument)
{
    if (argument.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(argument.toByteArray());
    if (argument.typeId() == QMetaType::QChar)
        return QString(argument.toChar());
    return argument.toString();
}

// Makes one pass over a format string and takes arguments from a list as the directives ask for
// them. It holds references only, so the format and the list must outlive it; Format uses it
// within a single expression.
class TFormatter {
public:
    TFormatter(const QString& format, const QVariantList& arguments) : FFormat(format), FArguments(arguments) {}

    QString Run()
    {
        QString result;
        qsizetype i = 0;
        const qsizetype size = FFormat.size();
        while (i < size) {
            const QChar c = FFormat.at(i++);
            if (c != u'%') {
                result += c;
                continue;
            }
            // A lone '%' at the end has no type letter and throws, while "%%" writes one percent
            // sign and takes no argument.
            if (i >= size)
                Invalid();
            if (FFormat.at(i) == u'%') {
                result += u'%';
                ++i;
                continue;
            }
            // Directive receives i by reference and moves it past the whole directive, so the loop
            // goes on with the text after it.
            result += Directive(i);
        }
        return result;
    }

private:
    [[noreturn]] void Invalid() const
    {
        throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(FFormat));
    }

    // Hands out arguments in order and moves FNext on. An index prefix such as "2:" sets FNext
    // first, so later directives without an index continue from there.
    const QVariant& NextArgument()
    {
        if (FNext >= FArguments.size())
            throw EConvertError(QStringLiteral("No argument for format '%1'").arg(FFormat));
        return FArguments.at(FNext++);
    }

    // A number or "*" (from the arguments); -1 when there is none.
    int ReadNumber(qsizetype& i)
    {
        if (i < FFormat.size() && FFormat.at(i) == u'*') {
            ++i;
            const QVariant& argument = NextArgument();
            if (!IsIntegerArgument(argument))
                Invalid();
            // A "*" may deliver a negative number, which Directive turns into 0 for a width as
            // well as for a precision.
            return argument.toInt();
        }
        int number = -1;
        // isDigit also accepts digits of other scripts; the test against 128 limits it to ASCII,
        // where subtracting '0' gives the digit's value.
        while (i < FFormat.size() && FFormat.at(i).isDigit() && FFormat.at(i).unicode() < 128) {
            number = (number < 0 ? 0 : number) * 10 + (FFormat.at(i).unicode() - u'0');
            // The bound is checked after each digit, which keeps the next multiplication by ten
            // far inside an int.
            if (number > 100000)
                Invalid();
            ++i;
        }
        return number;
    }

    // Reads "[index:][-][width][.precision]type" in this order. The order also fixes who gets
    // which argument: "%*.*f" takes the width, then the precision, then the value.
    QString Directive(qsizetype& i)
    {
        const qsizetype size = FFormat.size();
        // Optional argument index "n:".
        qsizetype probe = i;
        while (probe < size && FFormat.at(probe).isDigit() && FFormat.at(probe).unicode() < 128)
            ++probe;
        // Digits at the start may be an index or a width, and only a following colon tells them
        // apart. With "%10s" the probe stops at 's' and i stays put, so ReadNumber reads 10 as the
        // width. With "%1:s" the second argument is used, and a plain "%s" after it takes the
        // third.
        if (probe < size && probe > i && FFormat.at(probe) == u':') {
            FNext = FFormat.mid(i, probe - i).toInt();
            i = probe + 1;
        } else if (i < size && FFormat.at(i) == u'*' && i + 1 < size && FFormat.at(i + 1) == u':') {
            FNext = NextArgument().toInt();
            i += 2;
        }
        bool leftAlign = false;
        if (i < size && FFormat.at(i) == u'-') {
            leftAlign = true;
            ++i;
        }
        int width = ReadNumber(i);
        if (width < 0)
            width = 0;
        // -1 records that no precision was given, so each type can apply its own default. A point
        // without a number means precision 0.
        int precision = -1;
        if (i < size && FFormat.at(i) == u'.') {
            ++i;
            precision = ReadNumber(i);
            if (precision < 0)
                precision = 0;
        }
        if (i >= size)
            Invalid();
        // Lowercasing makes "%D" and "%d" the same; %x writes capital digits in both cases.
        const char16_t type = FFormat.at(i++).toLower().unicode();
        const QVariant& argument = NextArgument();
        QString text;
        switch (type) {
        case u'd':
        case u'u':
        case u'x':
            text = IntegerText(argument, type, precision);
            break;
        case u'f':
        case u'n':
        case u'e':
        case u'g': {
            // Integers are accepted for the float types and converted to double, but text is not,
            // even when it looks like a number.
            if (!IsFloatArgument(argument) && !IsIntegerArgument(argument))
                Invalid();
            const double value = argument.toDouble();
            if (type == u'f')
                text = FixedText(value, precision < 0 ? 2 : std::min(precision, 18), false);
            else if (type == u'n')
                text = FixedText(value, precision < 0 ? 2 : std::min(precision, 18), true);
            else if (type == u'e')
                text = ExponentText(value, precision < 0 ? 15 : std::clamp(precision, 1, MaxDigits));
            else
                text = GeneralText(value, precision < 0 ? 15 : std::clamp(precision, 1, MaxDigits));
            break;
        }
        case u's':
            if (!IsTextArgument(argument))
                Invalid();
            text = TextOf(argument);
            // For text the precision is a maximum length: "%.3s" with "abcdef" gives "abc".
            if (precision >= 0 && text.size() > precision)
                text.truncate(precision);
            break;
        default:
            Invalid();
        }
        // The width is only a minimum; longer text is never cut. Zeros from an integer's precision
        // are already in text, so the spaces go outside them.
        if (text.size() < width)
            text = leftAlign ? text.leftJustified(width, u' ') : text.rightJustified(width, u' ');
        return text;
    }

    QString IntegerText(const QVariant& argument, char16_t type, int precision)
    {
        if (!IsIntegerArgument(argument))
            Invalid();
        // The smaller unsigned kinds are left out because their values fit a signed qint64 without
        // becoming negative.
        const bool isUnsignedKind = argument.typeId() == QMetaType::ULongLong || argument.typeId() == QMetaType::ULong
                                    || argument.typeId() == QMetaType::UInt;
        QString digits;
        bool negative = false;
        if (type == u'd' && !isUnsignedKind) {
            const qint64 value = argument.toLongLong();
            negative = value < 0;
            // Negating as unsigned gives the right magnitude even for the lowest qint64, whose
            // positive counterpart does not fit the signed type.
            digits = QString::number(negative ? 0 - quint64(value) : quint64(value));
        } else {
            // Unsigned kinds come here for %d too, so a value above the qint64 maximum prints in
            // full instead of as a negative number.
            quint64 value = argument.toULongLong();
            if (!isUnsignedKind) {
                const qint64 signedValue = argument.toLongLong();
                // A negative number shows as the bit pattern of its width: an int of -1 with %x
                // gives FFFFFFFF, and a 64-bit -1 gives sixteen F digits.
                value = IsNarrowInteger(argument) ? quint64(quint32(qint32(signedValue))) : quint64(signedValue);
            }
            digits = type == u'x' ? QString::number(value, 16).toUpper() : QString::number(value);
        }
        // For integers the precision is a minimum number of digits, and the sign is added
        // afterwards: "%.5d" with -42 gives -00042.
        if (precision > digits.size())
            digits = digits.rightJustified(precision, u'0');
        return negative ? u'-' + digits : digits;
    }

    const QString& FFormat;
    const QVariantList& FArguments;
    // Index of the next argument to hand out, counted from 0.
    qsizetype FNext = 0;
};

}  // namespace

QString Format(const QString& format, std::initializer_list<QVariant> arguments)
{
    // The temporary list lives until the full expression ends, which is long enough for the
    // references that TFormatter keeps.
    return Format(format, QVariantList(arguments));
}

QString Format(const QString& format, const QVariantList& arguments)
{
    return TFormatter(format, arguments).Run();
}

QString IntToStr(int value)
{
    return QString::number(value);
}

QString IntToStr(qint64 value)
{
    return QString::number(value);
}

QString IntToHex(int value, int digits)
{
    // The unsigned cast makes a negative value print as its 32-bit pattern: -1 gives FFFFFFFF.
    // digits is a minimum, so 255 with 4 gives 00FF, and a longer number is not cut.
    return QString::number(quint32(value), 16).toUpper().rightJustified(digits, u'0');
}

QString IntToHex(qint64 value, int digits)
{
    return QString::number(quint64(value), 16).toUpper().rightJustified(digits, u'0');
}

// Accepts the hexadecimal forms of ParseInteger as well, so "$10" gives 16. Text that is malformed
// or out of the 32-bit range throws; StrToIntDef and TryStrToInt are the forms that do not.
int StrToInt(const QString& text)
{
    qint64 value;
    if (!ParseInteger(text, 32, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return int(value);
}

int StrToIntDef(const QString& text, int defaultValue)
{
    qint64 value;
    return ParseInteger(text, 32, value) ? int(value) : defaultValue;
}

bool TryStrToInt(const QString& text, int& value)
{
    qint64 parsed;
    if (!ParseInteger(text, 32, parsed))
        return false;
    // Written only after a successful parse, so on false the caller's value is unchanged.
    value = int(parsed);
    return true;
}

qint64 StrToInt64(const QString& text)
{
    qint64 value;
    if (!ParseInteger(text, 64, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

qint64 StrToInt64Def(const QString& text, qint64 defaultValue)
{
    qint64 value;
    return ParseInteger(text, 64, value) ? value : defaultValue;
}

bool TryStrToInt64(const QString& text, qint64& value)
{
    return ParseInteger(text, 64, value);
}

// With the default rounding mode of the floating-point environment, halves go to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4. This differs from the text conversions, which round
// halves away from zero. The result must fit a qint64.
qint64 Round(double value)
{
    return qint64(std::nearbyint(value));
}

qint64 Trunc(double value)
{
    return qint64(std::trunc(value));
}

// Returns -1 for a zero denominator and for a quotient outside int, which looks the same as a true
// result of -1. Halves round away from zero: 7 * 1 / 2 gives 4, and -7 * 1 / 2 gives -4.
int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    // The product of two ints always fits 64 bits, so no digits are lost before the division.
    const qint64 product = qint64(number) * qint64(numerator);
    qint64 quotient = product / denominator;
    const qint64 remainder = product % denominator;
    // Half away from zero: a remainder of at least half the divisor moves the quotient
    // one step away from zero in the direction of the exact result.
    if (2 * std::llabs(remainder) >= std::llabs(qint64(denominator)))
        quotient += ((product < 0) != (denominator < 0)) ? -1 : 1;
    if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min())
        return -1;
    return int(quotient);
}

QString FloatToStr(double value)
{
    // Fifteen digits hide the noise of the binary form: 0.1 prints as 0.1, although its 17 digits
    // end in a 1. Some doubles therefore do not read back exactly.
    return GeneralText(value, 15);
}

namespace {

// The power of ten of the first significant digit of a C-form number ("1e5" 6, "0.01" -1).
int DecimalMagnitude(const QByteArray& plain)
{
    const qsizetype exponentAt = plain.indexOf('e');
    const QByteArray mantissa = exponentAt < 0 ? plain : plain.left(exponentAt);
    const long long exponent = exponentAt < 0 ? 0 : std::clamp(plain.mid(exponentAt + 1).toLongLong(), -100000LL, 100000LL);
    const qsizetype point = mantissa.indexOf('.');
    const QByteArray integral = point < 0 ? mantissa : mantissa.left(point);
    const QByteArray fraction = point < 0 ? QByteArray() : mantissa.mid(point + 1);
    // Counts the integral digits from the first nonzero one, so "00123" gives 3. Only when there
    // are none does it count down the zeros after the point, so "0.001" gives -2.
    long long magnitude = 0;
    bool found = false;
    for (const char c : integral) {
        if (c >= '1' && c <= '9')
            found = true;
        if (found && c >= '0' && c <= '9')
            ++magnitude;
    }
    if (!found) {
        for (const char c : fraction) {
            if (c >= '1' && c <= '9')
                break;
            --magnitude;
        }
    }
    return int(std::clamp(magnitude + exponent, -200000LL, 200000LL));
}

}  // namespace

// Checks the syntax by hand and copies the accepted characters into a form for std::from_chars.
// Words such as "inf" or "nan" fail because a digit is required. value is written only on success.
bool TryStrToFloat(const QString& text, double& value)
{
    const QString trimmed = Trim(text);
    if (trimmed.isEmpty())
        return false;
    // Build the C form: sign, digits, '.', digits, exponent; anything else rejects the text.
    QByteArray plain;
    qsizetype i = 0;
    const qsizetype size = trimmed.size();
    if (trimmed.at(i) == u'+' || trimmed.at(i) == u'-')
        plain += char(trimmed.at(i++).unicode());
    // One digit on either side of the separator is enough, so ".5" and "5." pass when the
    // separator is a point, while a separator alone fails.
    bool anyDigit = false;
    while (i < size && trimmed.at(i) >= u'0' && trimmed.at(i) <= u'9') {
        plain += char(trimmed.at(i++).unicode());
        anyDigit = true;
    }
    // The user's separator is replaced by the '.' that from_chars expects. Thousand separators are
    // not accepted, so text from %n with groups does not parse.
    if (i < size && trimmed.at(i) == FormatSettings.DecimalSeparator) {
        plain += '.';
        ++i;
        while (i < size && trimmed.at(i) >= u'0' && trimmed.at(i) <= u'9') {
            plain += char(trimmed.at(i++).unicode());
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return false;
    if (i < size && (trimmed.at(i) == u'e' || trimmed.at(i) == u'E')) {
        plain += 'e';
        ++i;
        if (i < size && (trimmed.at(i) == u'+' || trimmed.at(i) == u'-'))
            plain += char(trimmed.at(i++).unicode());
        bool exponentDigit = false;
        while (i < size && trimmed.at(i) >= u'0' && trimmed.at(i) <= u'9') {
            plain += char(trimmed.at(i++).unicode());
            exponentDigit = true;
        }
        // Once an 'e' is present a digit must follow, so "1e" and "1e+" are rejected.
        if (!exponentDigit)
            return false;
    }
    if (i != size)
        return false;
    // Locale-free and whole: the C form built above must be read to its end.
    const char* first = plain.constData();
    const char* last = first + plain.size();
    if (*first == '+')
        ++first;  // from_chars takes no plus sign
    double parsed = 0.0;
    const std::from_chars_result read = std::from_chars(first, last, parsed);
    // from_chars reports both too large and too small with this one error and leaves parsed unset,
    // so the magnitude has to tell them apart. "1e400" has magnitude 401 and fails; "1e-400" has
    // -399 and becomes zero, with the sign kept.
    if (read.ec == std::errc::result_out_of_range) {
        // Too large fails; too small is zero.
        if (DecimalMagnitude(plain) > 0)
            return false;
        parsed = plain.startsWith('-') ? -0.0 : 0.0;
    } else if (read.ec != std::errc() || read.ptr != last) {
        return false;
    }
    value = parsed;
    return true;
}

double StrToFloat(const QString& text)
{
    double value;
    if (!TryStrToFloat(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

double StrToFloatDef(const QString& text, double defaultValue)
{
    double value;
    return TryStrToFloat(text, value) ? value : defaultValue;
}

// ---------------------------------------------------------------------------------------
// Strings
// ---------------------------------------------------------------------------------------

QStringView TrimmedView(QStringView text)
{
    // Strips every character up to and including the space, so tabs, line breaks and other control
    // characters go too. The result is a view into the caller's text and is valid only as long as
    // that text is.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= u' ')
        ++first;
    while (last > first && text.at(last - 1).unicode() <= u' ')
        --last;
    return text.mid(first, last - first);
}

QString Trim(const QString& text)
{
    const QStringView trimmed = TrimmedView(text);
    // When nothing was trimmed the original string is returned, which shares its data instead of
    // allocating a copy.
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

QString TrimLeft(const QString& text)
{
    qsizetype first = 0;
    while (first < text.size() && text.at(first).unicode() <= u' ')
        ++first;
    return text.mid(first);
}

QString TrimRight(const QString& text)
{
    qsizetype last = text.size();
    while (last > 0 && text.at(last - 1).unicode() <= u' ')
        --last;
    return text.left(last);
}

// Positions count from 1, and 0 means not found. The two fit together because indexOf returns -1
// on failure: Pos("b", "abc", 1) finds index 1 and returns 2. An empty sub is never found.
int Pos(const QString& sub, const QString& text, int offset)
{
    if (sub.isEmpty() || offset < 1 || offset > text.size())
        return 0;
    return int(text.indexOf(sub, offset - 1, Qt::CaseSensitive)) + 1;
}

// index counts from 1. An index below 1 is moved to 1 without shortening count, so Copy("abc", 0,
// 2) gives "ab". A count beyond the end returns what is left.
QString Copy(const QString& text, int index, int count)
{
    if (index < 1)
        index = 1;
    if (count <= 0 || index > text.size())
        return {};
    return text.mid(index - 1, count);
}

// Changes only the ASCII letters a to z, whose capitals lie 32 lower; accented letters stay as
// they are. AnsiUpperCase covers those through Qt's Unicode rules.
QString UpperCase(const QString& text)
{
    QString result = text;
    for (QChar& c : result)
        if (c >= u'a' && c <= u'z')
            c = QChar(char16_t(c.unicode() - 32));
    return result;
}

QString LowerCase(const QString& text)
{
    QString result = text;
    for (QChar& c : result)
        if (c >= u'A' && c <= u'Z')
            c = QChar(char16_t(c.unicode() + 32));
    return result;
}

QString AnsiUpperCase(const QString& text)
{
    return text.toUpper();
}

QString AnsiLowerCase(const QString& text)
{
    return text.toLower();
}

// Folds ASCII letters to capitals and returns the difference of the first unequal characters, so
// only the sign is an ordering. Folding upwards puts letters before '_': 'a' counts as 65 and '_'
// as 95.
int CompareText(const QString& left, const QString& right)
{
    const qsizetype common = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        char16_t a = left.at(i).unicode();
        char16_t b = right.at(i).unicode();
        if (a >= u'a' && a <= u'z')
            a -= 32;
        if (b >= u'a' && b <= u'z')
            b -= 32;
        if (a != b)
            return int(a) - int(b);
    }
    // When one text starts with the other, the shorter one sorts first.
    return int(left.size() - right.size());
}

bool SameText(const QString& left, const QString& right)
{
    // Texts of different length can never be equal here, so the size test saves the comparison.
    return left.size() == right.size() && CompareText(left, right) == 0;
}

int CompareStr(const QString& left, const QString& right)
{
    return left.compare(right, Qt::CaseSensitive);
}

int AnsiCompareText(const QString& left, const QString& right)
{
    // Folds case by Unicode and compares code points without the collation rules of a locale, so
    // the order need not match a dictionary.
    return left.compare(right, Qt::CaseInsensitive);
}

bool AnsiSameText(const QString& left, const QString& right)
{
    return left.compare(right, Qt::CaseInsensitive) == 0;
}

QString QuotedStr(const QString& text)
{
    return AnsiQuotedStr(text, u'\'');
}

// Doubles each quote inside the text so that AnsiDequotedStr can tell it from the closing one:
// it's becomes 'it''s' with a single quote.
QString AnsiQuotedStr(const QString& text, QChar quote)
{
    QString result;
    result.reserve(text.size() + 2);
    result += quote;
    for (QChar c : text) {
        result += c;
        if (c == quote)
            result += c;
    }
    result += quote;
    return result;
}

// Text that does not start with the quote comes back unchanged. Otherwise reading ends at the
// first quote that is not doubled and drops whatever follows it: 'ab'cd gives ab. Without a
// closing quote everything up to the end is taken.
QString AnsiDequotedStr(const QString& text, QChar quote)
{
    if (text.isEmpty() || text.at(0) != quote)
        return text;
    QString result;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text.at(i) == quote) {
            if (i + 1 < text.size() && text.at(i + 1) == quote) {
                result += quote;
                ++i;
                continue;
            }
            break;
        }
        result += text.at(i);
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// Files and paths
// ---------------------------------------------------------------------------------------

namespace {

QByteArray NativePath(const QString& fileName)
{
    return QFile::encodeName(fileName);
}

}  // namespace

// stat follows symbolic links, so a link whose target is missing counts as absent. Anything that
// is not a directory counts as a file, including devices and pipes; RegularFileSize is stricter.
bool FileExists(const QString& fileName)
{
    struct stat info;
    return !fileName.isEmpty() && ::stat(NativePath(fileName).constData(), &info) == 0 && !S_ISDIR(info.st_mode);
}

qint64 RegularFileSize(const QString& fileName)
{
    struct stat info;
    // Returns -1 for everything but a regular file, which keeps a failure distinct from an empty
    // file of size 0.
    if (fileName.isEmpty() || ::stat(NativePath(fileName).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return qint64(info.st_size);
}

bool DirectoryExists(const QString& directory)
{
    struct stat info;
    return !directory.isEmpty() && ::stat(NativePath(directory).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ForceDirectories(const QString& directory)
{
    // An empty name throws, whereas a failure to create the directory is reported as false, so
    // callers have to expect both.
    if (directory.isEmpty())
        throw EInOutError(QStringLiteral("Unable to create directory"));
    if (DirectoryExists(directory))
        return true;
    return QDir().mkpath(directory) && DirectoryExists(directory);
}

bool DeleteFile(const QString& fileName)
{
    struct stat info;
    // lstat looks at a symbolic link itself, so a link to a directory, or one with a missing
    // target, can be deleted without touching the target.
    if (fileName.isEmpty() || ::lstat(NativePath(fileName).constData(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    return ::unlink(NativePath(fileName).constData()) == 0;
}

bool RenameFile(const QString& oldName, const QString& newName)
{
    if (oldName.isEmpty() || newName.isEmpty())
        return false;
    return RenameToFreeName(NativePath(oldName).toStdString(), NativePath(newName).toStdString()) == 0;
}

QString SysErrorMessage(int errorCode)
{
    char buffer[256];
    // This form of strerror_r returns the text's address, which need not be buffer, so the
    // returned pointer must be used.
    const char* text = ::strerror_r(errorCode, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

bool WriteFileAtomically(const QString& fileName, const QByteArray& data, QString* errorText)
{
    const int result = ReplaceFileContents(
        NativePath(fileName).toStdString(),
        [&data](int fd) { return WriteWhole(fd, data.constData(), size_t(data.size())); }, 0644);
    // errorText may be null, and it is left unchanged on success. The nonzero result is taken as a
    // system error number.
    if (result != 0 && errorText)
        *errorText = SysErrorMessage(result);
    return result == 0;
}

QString ExtractFilePath(const QString& fileName)
{
    // lastIndexOf gives -1 when there is no delimiter, so the length becomes 0 and the path is
    // empty. The delimiter is kept: "/a/b.txt" gives "/a/", which can be joined directly with a
    // name.
    const qsizetype slash = fileName.lastIndexOf(PathDelim);
    return fileName.left(slash + 1);
}

QString ExtractFileDir(const QString& fileName)
{
    const qsizetype slash = fileName.lastIndexOf(PathDelim);
    if (slash < 0)
        return {};
    // For a file in the root the slash is the directory itself; cutting it off as below would
    // leave an empty name.
    if (slash == 0)
        return QStringLiteral("/");
    return fileName.left(slash);
}

QString ExtractFileName(const QString& fileName)
{
    return fileName.mid(fileName.lastIndexOf(PathDelim) + 1);
}

QString ExtractFileExt(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot before the last delimiter belongs to a directory name, so "/a.b/c" has no extension. A
    // name that starts with its only dot, such as ".profile", is all extension.
    if (dot < 0 || dot < fileName.lastIndexOf(PathDelim))
        return {};
    return fileName.mid(dot);
}

// extension must bring its own dot: "a.txt" with ".bak" gives "a.bak". An empty extension removes
// the old one, and a name without one gets the new one appended.
QString ChangeFileExt(const QString& fileName, const QString& extension)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || dot < fileName.lastIndexOf(PathDelim))
        return fileName + extension;
    return fileName.left(dot) + extension;
}

// An empty path becomes the delimiter alone, which names the root, so callers that mean the
// current directory must test for empty first.
QString IncludeTrailingPathDelimiter(const QString& path)
{
    return path.endsWith(PathDelim) ? path : path + PathDelim;
}

QString ExcludeTrailingPathDelimiter(const QString& path)
{
    // Removes one delimiter at most, and turns a path that is only the delimiter into an empty
    // string.
    return path.endsWith(PathDelim) ? path.left(path.size() - 1) : path;
}

// ---------------------------------------------------------------------------------------
// Time
// ---------------------------------------------------------------------------------------

quint64 GetTickCount64()
{
    // The monotonic clock does not jump when the system time is set, so differences between two
    // readings measure elapsed time. The value is no date.
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return quint64(now.tv_sec) * 1000u + quint64(now.tv_nsec) / 1000000u;
}

quint32 GetTickCount()
{
    // Keeps the low 32 bits, which wrap after about 49.7 days. Subtracting two readings as quint32
    // still gives the right interval across one wrap.
    return quint32(GetTickCount64());
}

void Sleep(quint32 milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace {

constexpr qint64 JulianDayOfDateZero = 2415019;  // 1899-12-30
constexpr qint64 MillisecondsPerDay = 86400000;

// Splits a date-time into whole days and the milliseconds of the time of day.
void SplitDateTime(TDateTime dateTime, qint64& days, qint64& milliseconds)
{
    // The whole part counts days and the fraction is the time of day, also for negative values:
    // -1.25 is day -1 at 06:00, because fabs makes the fraction positive.
    days = qint64(std::trunc(dateTime));
    // Rounding to the nearest millisecond absorbs the error of the binary fraction; cutting it off
    // could show a time one millisecond early.
    milliseconds = qint64(std::nearbyint(std::fabs(dateTime - double(days)) * double(MillisecondsPerDay)));
    // Rounding can reach a full day: 1.9999999999 gives 86400000 milliseconds, which becomes day 2
    // at 0. Without the carry DecodeTime would return hour 24.
    if (milliseconds >= MillisecondsPerDay) {
        milliseconds -= MillisecondsPerDay;
        days += dateTime < 0 ? -1 : 1;
    }
}

}  // namespace

TDateTime EncodeDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    // QDate rejects days that do not exist, such as 30 February, and the explicit test limits the
    // years to 1 through 9999. A valid date returns whole days: 1 January 1900 is 2.0.
    if (year < 1 || year > 9999 || !date.isValid())
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return double(date.toJulianDay() - JulianDayOfDateZero);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0
        || millisecond > 999)
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    // The result is a fraction of a day, below 1, that can be added to a nonnegative EncodeDate
    // result: 18:00 is 64800000 / 86400000 = 0.75.
    return double(((hour * 60 + minute) * 60 + second) * 1000 + millisecond) / double(MillisecondsPerDay);
}

void DecodeDate(TDateTime dateTime, int& year, int& month, int& day)
{
    qint64 days, milliseconds;
    // Goes through SplitDateTime rather than cutting off the fraction, so that the date and the
    // time from DecodeTime agree when rounding carries into the next day.
    SplitDateTime(dateTime, days, milliseconds);
    const QDate date = QDate::fromJulianDay(days + JulianDayOfDateZero);
    year = date.year();
    month = date.month();
    day = date.day();
}

void DecodeTime(TDateTime dateTime, int& hour, int& minute, int& second, int& millisecond)
{
    qint64 days, milliseconds;
    SplitDateTime(dateTime, days, milliseconds);
    millisecond = int(milliseconds % 1000);
    second = int(milliseconds / 1000 % 60);
    minute = int(milliseconds / 60000 % 60);
    // Needs no modulo because SplitDateTime keeps the milliseconds below one day; 0.75 gives
    // 64800000 / 3600000 = 18.
    hour = int(milliseconds / 3600000);
}

int DayOfWeek(TDateTime dateTime)
{
    qint64 days, milliseconds;
    SplitDateTime(dateTime, days, milliseconds);
    // Qt numbers Monday 1 to Sunday 7, and this turns it into Sunday 1 to Saturday 7: Sunday gives
    // 7 % 7 + 1 = 1.
    return QDate::fromJulianDay(days + JulianDayOfDateZero).dayOfWeek() % 7 + 1;
}

TDateTime Now()
{
    // Date and time come from one reading of the clock; two readings around midnight could pair
    // the old date with the new time.
    const QDateTime now = QDateTime::currentDateTime();
    const QTime time = now.time();
    return double(now.date().toJulianDay() - JulianDayOfDateZero)
           + double(time.msecsSinceStartOfDay()) / double(MillisecondsPerDay);
}

TDateTime Date()
{
    return double(QDate::currentDate().toJulianDay() - JulianDayOfDateZero);
}

namespace {

// Decodes the date-time once, then Append walks a pattern and adds to FResult. Patterns that stand
// for other patterns call Append again on the same object, so nested output lands in the right
// place.
class TDateTimeFormatter {
public:
    explicit TDateTimeFormatter(TDateTime dateTime)
    {
        DecodeDate(dateTime, FYear, FMonth, FDay);
        DecodeTime(dateTime, FHour, FMinute, FSecond, FMillisecond);
        FDayOfWeek = DayOfWeek(dateTime);
    }

    void Append(const QString& format, int depth)
    {
        // FormatSettings patterns may themselves contain letters that expand to patterns. The
        // limit ends a pattern that refers to itself, such as a ShortDateFormat containing "c";
        // deeper levels add nothing.
        if (depth > 2)
            return;
        const qsizetype size = format.size();
        char16_t lastToken = 0;  // the last date or time letter, to tell minutes from months
        bool twelveHour = false;
        qsizetype i = 0;
        while (i < size) {
            const QChar c = format.at(i);
            const char16_t lower = c.toLower().unicode();
            // Counts how often the letter at i repeats, ignoring case. It reads i by reference and
            // does not move it, so each case must advance i itself or the loop would not end.
            auto run = [&]() {
                qsizetype count = 1;
                while (i + count < size && format.at(i + count).toLower() == c.toLower())
                    ++count;
                return int(count);
            };
            if (c == u'"' || c == u'\'') {
                const qsizetype close = format.indexOf(c, i + 1);
                // Quoted text is copied without its quotes and is not interpreted. Without a
                // closing quote the rest of the pattern is taken literally.
                const qsizetype end = close < 0 ? size : close;
                FResult += format.mid(i + 1, end - i - 1);
                i = end + 1;
                continue;
            }
            switch (lower) {
            case u'c':
                Append(FormatSettings.ShortDateFormat, depth + 1);
                // At exactly midnight "c" writes the date alone, so a pure date does not show a
                // time.
                if (FHour || FMinute || FSecond || FMillisecond) {
                    FResult += u' ';
                    Append(FormatSettings.LongTimeFormat, depth + 1);
                }
                ++i;
                lastToken = lower;
                continue;
            case u'y': {
                const int count = run();
                // One or two letters give the last two digits, such as 07 for 2007; three or more
                // give the year with four digits.
                FResult += count <= 2 ? Number(FYear % 100, 2) : Number(FYear, 4);
                i += count;
                lastToken = lower;
                continue;
            }
            case u'm': {
                const int count = run();
                // "m" or "mm" means minutes only when the last date or time letter was an hour.
                // Separators leave lastToken alone, so in "hh:mm" the minutes are found across the
                // colon. Three or more letters give a month name even there.
                if (lastToken == u'h' && count <= 2) {
                    FResult += Number(FMinute, count);
                } else if (count <= 2) {
                    FResult += Number(FMonth, count);
                } else if (count == 3) {
                    FResult += FormatSettings.ShortMonthNames[FMonth - 1];
                } else {
                    FResult += FormatSettings.LongMonthNames[FMonth - 1];
                }
                i += count;
                lastToken = lower;
                continue;
            }
            case u'd': {
                const int count = run();
                // The run length selects the output: one or two letters the day number, three the
                // short day name, four the long one, five the short date pattern, and six or more
                // the long date pattern.
                if (count <= 2)
                    FResult += Number(FDay, count);
                else if (count == 3)
                    FResult += FormatSettings.ShortDayNames[FDayOfWeek - 1];
                else if (count == 4)
                    FResult += FormatSettings.LongDayNames[FDayOfWeek - 1];
                else if (count == 5)
                    Append(FormatSettings.ShortDateFormat, depth + 1);
                else
                    Append(FormatSettings.LongDateFormat, depth + 1);
                i += count;
                lastToken = lower;
                continue;
            }
            case u'h': {
                const int count = std::min(run(), 2);
                // The hour has to know about an am/pm mark that comes later, so the rest of this
                // pattern is searched ahead. A mark before the hour, or in an enclosing pattern,
                // has no effect.
                twelveHour = HasAmPm(format, i);
                int hour = FHour;
                if (twelveHour) {
                    // Midnight and noon both give 0 here and are shown as 12; 13 becomes 1.
                    hour %= 12;
                    if (hour == 0)
                        hour = 12;
                }
                FResult += Number(hour, count);
                // count was limited to two, so the run is measured again to skip all its letters;
                // adding count would print the hour again for "hhh".
                i += run();
                lastToken = lower;
                continue;
            }
            case u'n': {
                const int count = std::min(run(), 2);
                FResult += Number(FMinute, count);
                i += run();
                lastToken = lower;
                continue;
            }
            case u's': {
                const int count = std::min(run(), 2);
                FResult += Number(FSecond, count);
                i += run();
                lastToken = lower;
                continue;
            }
            case u'z': {
                const int count = run();
                // Seven milliseconds print as 7 for "z" or "zz" and as 007 for three or more
                // letters.
                FResult += Number(FMillisecond, count >= 3 ? 3 : 1);
                i += count;
                lastToken = lower;
                continue;
            }
            case u't': {
                const int count = run();
                // One letter selects the short time pattern, and two or more the long one.
                Append(count == 1 ? FormatSettings.ShortTimeFormat : FormatSettings.LongTimeFormat, depth + 1);
                i += count;
                lastToken = lower;
                continue;
            }
            case u'a':
                // The mark's first letter sets the case of the output: "AM/PM" writes PM and
                // "am/pm" writes pm. "ampm" below takes its words from FormatSettings instead. An
                // 'a' that starts none of these is copied as text.
                if (format.mid(i, 5).compare(QStringLiteral("am/pm"), Qt::CaseInsensitive) == 0) {
                    const QString text = FHour < 12 ? QStringLiteral("am") : QStringLiteral("pm");
                    FResult += c.isUpper() ? text.toUpper() : text;
                    i += 5;
                    continue;
                }
                if (format.mid(i, 3).compare(QStringLiteral("a/p"), Qt::CaseInsensitive) == 0) {
                    const QString text = FHour < 12 ? QStringLiteral("a") : QStringLiteral("p");
                    FResult += c.isUpper() ? text.toUpper() : text;
                    i += 3;
                    continue;
                }
                if (format.mid(i, 4).compare(QStringLiteral("ampm"), Qt::CaseInsensitive) == 0) {
                    FResult += FHour < 12 ? FormatSettings.TimeAMString : FormatSettings.TimePMString;
                    i += 4;
                    continue;
                }
                FResult += c;
                ++i;
                continue;
            case u'/':
                // The slash, like the colon below, is a placeholder for the configured separator;
                // a literal one has to be quoted in the pattern.
                FResult += FormatSettings.DateSeparator;
                ++i;
                continue;
            case u':':
                FResult += FormatSettings.TimeSeparator;
                ++i;
                continue;
            default:
                FResult += c;
                ++i;
                continue;
            }
        }
    }

    // The reference is into the formatter, so FormatDateTime copies the text before its local
    // object goes away.
    const QString& Result() const { return FResult; }

private:
    static QString Number(int value, int minimumDigits)
    {
        // Pads with zeros up to the minimum and never cuts, so a month of 12 with a minimum of 1
        // stays 12.
        return QString::number(value).rightJustified(minimumDigits, u'0');
    }

    // True when an am/pm specifier follows position i of format.
    static bool HasAmPm(const QString& format, qsizetype i)
    {
        const QString rest = format.mid(i);
        return rest.contains(QStringLiteral("am/pm"), Qt::CaseInsensitive)
               || rest.contains(QStringLiteral("a/p"), Qt::CaseInsensitive)
               || rest.contains(QStringLiteral("ampm"), Qt::CaseInsensitive);
    }

    int FYear = 0, FMonth = 0, FDay = 0, FHour = 0, FMinute = 0, FSecond = 0, FMillisecond = 0, FDayOfWeek = 1;
    QString FResult;
};

}  // namespace

QString FormatDateTime(const QString& format, TDateTime dateTime)
{
    TDateTimeFormatter formatter(dateTime);
    // An empty pattern counts as "c": the short date, then the long time unless it is midnight.
    formatter.Append(format.isEmpty() ? QStringLiteral("c") : format, 0);
    return formatter.Result();
}

QString DateTimeToStr(TDateTime dateTime)
{
    return FormatDateTime(QStringLiteral("c"), dateTime);
}

QString DateToStr(TDateTime dateTime)
{
    // Five letters select ShortDateFormat, so the result follows the current settings.
    return FormatDateTime(QStringLiteral("ddddd"), dateTime);
}

QString TimeToStr(TDateTime dateTime)
{
    // Two letters select LongTimeFormat. Unlike "c", this shows the time at midnight as well.
    return FormatDateTime(QStringLiteral("tt"), dateTime);
}
