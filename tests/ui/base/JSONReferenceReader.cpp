// The frozen reference reader; see the header for what it is for.
#include "JSONReferenceReader.h"

#include "platform/rtl/HexDigit.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace json_reference {

namespace {

// Form feed counts as a blank here although the JSON standard does not list it.
bool IsWhitespace(int c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// The characters that may follow a number or a literal (the quotation mark is not one).
bool IsDelimiter(int c)
{
    // The set is wider than what may really follow a value. In "[1;" the semicolon ends the
    // number, and the next peek then refuses it as an unterminated array.
    switch (c) {
    case '/':
    case '\\':
    case ';':
    case '#':
    case '{':
    case '}':
    case '[':
    case ']':
    case ':':
    case ',':
    case '\'':
    case ' ':
    case '\r':
    case '\n':
    case '\f':
    case '\t':
        return true;
    default:
        return false;
    }
}

// Only "0" to "9": superscripts and other Unicode numbers of the Latin-1 range are no digits.
bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

// Changes only the letters A to Z and leaves the bytes above 127 alone, so the match of literals
// does not depend on a locale.
int LowerAscii(int c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// The float value of text as a whole number within [lowest, highest]; false when it has a
// fraction or lies outside. Raises EConvertError when the text is no number.
bool WholeValue(const QString& text, qint64 lowest, qint64 highest, qint64& value)
{
    // Going through double lets forms such as 1.5e3 count as whole numbers, but values beyond 2^53
    // may lose their last digits, so ReadWholeNumber tries the exact conversion first.
    const double number = StrToFloat(text);
    // 2^63 is the first double past the 64-bit range; Round is only defined inside it.
    if (!std::isfinite(number) || number < -9223372036854775808.0 || number >= 9223372036854775808.0)
        return false;
    const qint64 rounded = Round(number);
    // Comparing the rounded value with the original finds a fraction: 1.5 rounds to a whole number
    // that differs from it and is refused, while 1500.0 comes back equal. The output argument is
    // left untouched on refusal.
    if (double(rounded) != number || rounded < lowest || rounded > highest)
        return false;
    value = rounded;
    return true;
}

} // namespace

// Skips blanks and returns the byte it stops at without consuming it, so calling it again gives
// the same answer. Bytes go through uchar to stay within 0 to 255; otherwise the byte FF could not
// be told from the -1 that marks the end.
int TReader::NextSignificant()
{
    const QByteArray& data = FData;
    qsizetype& position = FPosition;
    const qsizetype size = data.size();
    while (position < size && IsWhitespace(uchar(data[position])))
        ++position;
    return position < size ? uchar(data[position]) : -1;
}

// Steps over the current character and the blanks after it. The position must be on a character
// already examined. Opening quotation marks are stepped over by hand instead, because blanks
// behind them belong to the text.
void TReader::Consume()
{
    ++FPosition;
    NextSignificant();
}

// The document's own scope takes one of the 256 places, which leaves 255 for nested arrays and
// objects. The check comes before the write, so a refused level leaves the stack as it was.
void TReader::Push(TVodJSONScope scope)
{
    if (FStackSize >= 256)
        throw TVodJSONReader::ETooManyDepthLevels();
    FStack[FStackSize++] = scope;
}

// Finds the next token from the scope on top of the stack, checks the comma or colon due before
// it, and moves the position past its opening character. It changes both scope and position, so
// Peek calls it only while no token is pending; a second call would go on to the following token.
TReader::TState TReader::DoPeek()
{
    // A reference, so the assignments below change the entry on the stack itself.
    TVodJSONScope& top = Top();
    switch (top) {
    case TVodJSONScope::EmptyDocument:
        top = TVodJSONScope::NonEmptyDocument;
        return PeekValue(TVodJSONScope::EmptyDocument);
    case TVodJSONScope::EmptyArray:
        // The scope moves on before the value is looked at, so PeekValue gets the old one as an
        // argument. It needs that to accept "]" directly after "[".
        top = TVodJSONScope::NonEmptyArray;
        return PeekValue(TVodJSONScope::EmptyArray);
    case TVodJSONScope::NonEmptyArray: {
        const int c = NextSignificant();
        if (c == ',') {
            Consume();
            // Passing NonEmptyArray makes a closing bracket after a comma an error: "[1,]" finds
            // neither literal nor number at the bracket and raises EExpectedValue.
            return PeekValue(TVodJSONScope::NonEmptyArray);
        }
        if (c == ']') {
            Consume();
            return TVodJSONReader::jstEndArray;
        }
        throw TVodJSONReader::EUnterminatedArray();
    }
    case TVodJSONScope::EmptyObject:
    case TVodJSONScope::NonEmptyObject: {
        // The old scope is kept because the brace is judged by it further down: "{}" is accepted,
        // but in "{"a":1,}" the brace follows a comma and raises ENameExpected.
        const TVodJSONScope was = top;
        // Set even if the object turns out to end here. That does no harm, as reading or skipping
        // the closing brace pops this scope.
        top = TVodJSONScope::DanglingName;
        if (was == TVodJSONScope::NonEmptyObject) {
            const int c = NextSignificant();
            if (c == '}') {
                Consume();
                return TVodJSONReader::jstEndObject;
            }
            if (c != ',')
                throw TVodJSONReader::EUnterminatedObject();
            Consume();
        }
        const int c = NextSignificant();
        if (c == '"') {
            // Only the quotation mark: blanks at the start of the name are part of it.
            ++FPosition;
            return TVodJSONReader::jstDoubleQuotedName;
        }
        if (c == '}' && was == TVodJSONScope::EmptyObject) {
            Consume();
            return TVodJSONReader::jstEndObject;
        }
        throw TVodJSONReader::ENameExpected();
    }
    // The colon is checked when the value is peeked, not when the name is read, so for "{"a" 1}"
    // ReadName succeeds and the next peek raises the error.
    case TVodJSONScope::DanglingName:
        top = TVodJSONScope::NonEmptyObject;
        if (NextSignificant() != ':')
            throw TVodJSONReader::EColonExpected();
        Consume();
        return PeekValue(TVodJSONScope::DanglingName);
    // After the root value only blanks may follow. NextSignificant answers -1 at the end, and any
    // real byte there counts as a second root.
    case TVodJSONScope::NonEmptyDocument:
        if (NextSignificant() < 0)
            return TVodJSONReader::jstEOF;
        throw TVodJSONReader::EMultipleRootNotAllowed();
    }
    // Q_ASSERT_X does nothing in release builds, so the throw is what stops an unknown scope
    // there.
    Q_ASSERT_X(false, "json_reference::TReader::DoPeek", "invalid scope");
    throw TVodJSONReader::EInvalidStateException(TVodJSONReader::jstNone);
}

// Classifies the value at the position: brackets and strings by their first character, then
// literals, then numbers. An opening bracket is consumed here, but its scope is pushed only by
// ReadBeginArray, ReadBeginObject or SkipValue, so one of them must take the token before the next
// one is peeked.
TReader::TState TReader::PeekValue(TVodJSONScope scope)
{
    const int c = NextSignificant();
    // One entry on the stack means that just the document scope is there, so the value would be
    // the root, which must be an array or an object.
    const bool topLevel = FStackSize == 1;
    switch (c) {
    case '"':
        if (topLevel)
            throw TVodJSONReader::EObjectOrArrayExpected();
        // Only the quotation mark: blanks at the start of the string are part of it.
        ++FPosition;
        return TVodJSONReader::jstDoubleQuoted;
    case '[':
        Consume();
        return TVodJSONReader::jstBeginArray;
    case '{':
        Consume();
        return TVodJSONReader::jstBeginObject;
    case ']':
        if (scope == TVodJSONScope::EmptyArray) {
            Consume();
            return TVodJSONReader::jstEndArray;
        }
        break;
    default:
        break;
    }
    // Checked before literals and numbers are tried, so "12" or "true" as a root gives the
    // top-level message. A stray "]" that left the switch ends here too, or below as a missing
    // value.
    if (topLevel)
        throw TVodJSONReader::EObjectOrArrayExpected();
    TState state = PeekKeyword();
    if (state != TVodJSONReader::jstNone)
        return state;
    state = PeekNumber();
    if (state != TVodJSONReader::jstNone)
        return state;
    throw TVodJSONReader::EExpectedValue();
}

// Returns jstNone without moving when the first letter starts no literal. Once it does, a mismatch
// is an error at once, since no number can begin with that letter.
TReader::TState TReader::PeekKeyword()
{
    const QByteArray& data = FData;
    qsizetype& position = FPosition;
    if (position >= data.size())
        return TVodJSONReader::jstNone;
    const char* keyword;
    TState state;
    switch (LowerAscii(uchar(data[position]))) {
    case 't':
        keyword = "true";
        state = TVodJSONReader::jstTrue;
        break;
    case 'f':
        keyword = "false";
        state = TVodJSONReader::jstFalse;
        break;
    case 'n':
        keyword = "null";
        state = TVodJSONReader::jstNull;
        break;
    default:
        return TVodJSONReader::jstNone;
    }
    const qsizetype length = qsizetype(std::strlen(keyword));
    // The first letter is already matched. "[tru" runs out of data at the fourth letter and
    // reports the end of input, while "[nul]" finds a bracket there and reports a missing value.
    for (qsizetype i = 1; i < length; ++i) {
        if (position + i >= data.size())
            throw TVodJSONStreamReader::EEndOfInputReached();
        if (LowerAscii(uchar(data[position + i])) != keyword[i])
            throw TVodJSONReader::EExpectedValue();
    }
    // A literal may be the last thing in the data, unlike a number: "[true" yields the value, and
    // the next peek then reports the unterminated array.
    if (position + length < data.size() && !IsDelimiter(uchar(data[position + length])))
        throw TVodJSONReader::EExpectedValue();
    position += length;
    return state;
}

// Checks the number's form with a small state machine and, in the same pass, copies its text and
// builds its 64-bit value. Whole numbers that fit come back as jstInt64; others as jstNumber,
// whose text is converted when it is read. The position moves only when a complete number has been
// found.
TReader::TState TReader::PeekNumber()
{
    enum { None, Sign, Digit, DecimalPoint, FractionDigit, ExponentMark, ExponentSign, ExponentDigit };
    // The lowest value that one more digit cannot take below the 64-bit range.
    constexpr qint64 lowestIncomplete = std::numeric_limits<qint64>::min() / 10;

    const QByteArray& data = FData;
    qsizetype& position = FPosition;
    if (position >= data.size())
        return TVodJSONReader::jstNone;
    const int first = uchar(data[position]);
    if (first != '-' && !IsDigit(first))
        return TVodJSONReader::jstNone;

    qint64 value = 0; // accumulated negative, so the lowest 64-bit value fits
    bool negative = false;
    bool fits = true;
    int state = None;
    FPeekedNumberLength = 0;
    // The character after the number must come within the first 255.
    for (int i = 0; i < 255; ++i) {
        // A number cannot end with the data, because its end is recognised by the character that
        // follows.
        if (position + i >= data.size())
            throw TVodJSONStreamReader::EEndOfInputReached();
        const int c = uchar(data[position + i]);
        bool partOfNumber = true;
        // A minus sign is valid at the start or directly after the exponent mark. In "1-2" it is
        // neither part of the number nor a delimiter, so the check below raises.
        if (c == '-') {
            if (state == None) {
                negative = true;
                state = Sign;
            } else if (state == ExponentMark) {
                state = ExponentSign;
            } else {
                partOfNumber = false;
            }
        } else if (c == '+') {
            if (state == ExponentMark)
                state = ExponentSign;
            else
                partOfNumber = false;
        } else if (c == '.') {
            if (state == Digit)
                state = DecimalPoint;
            else
                partOfNumber = false;
        } else if (c == 'e' || c == 'E') {
            if (state == Digit || state == FractionDigit)
                state = ExponentMark;
            else
                partOfNumber = false;
        } else if (IsDigit(c)) {
            const int digit = c - '0';
            if (state == None || state == Sign) {
                value = -digit;
                state = Digit;
            } else if (state == Digit) {
                // A value of zero in this state means that the digit before was a leading 0, so
                // the second digit of "01" is refused. Once past the range the value stays
                // nonzero, so later digits do not end up here.
                if (value == 0) {
                    partOfNumber = false; // no leading zeros
                } else if (fits) {
                    // The limit is -922337203685477580. From there a further 8 gives
                    // -9223372036854775808, which still fits, but a 9 would not. Once fits is
                    // false it stays so, and the remaining digits are just copied.
                    fits = value > lowestIncomplete || (value == lowestIncomplete && digit <= 8);
                    if (fits)
                        value = value * 10 - digit;
                }
            } else if (state == DecimalPoint || state == FractionDigit) {
                state = FractionDigit;
            } else {
                state = ExponentDigit;
            }
        } else {
            partOfNumber = false;
        }

        if (partOfNumber) {
            FPeekedNumber[FPeekedNumberLength++] = char(c);
            continue;
        }
        if (!IsDelimiter(c))
            throw TVodJSONReader::EExpectedValue();
        // Stops on the delimiter without consuming it, since a comma or bracket there is needed by
        // the next DoPeek.
        position += i;
        // At most 254 characters have been copied by now, so the terminator lands at index 254 or
        // before.
        FPeekedNumber[FPeekedNumberLength] = '\0';
        // 9223372036854775808 without a sign accumulates to the lowest value, which has no
        // positive counterpart, so it is passed on as text. For "-0" the integer is 0 while the
        // copied text keeps its sign.
        if (state == Digit && fits && (value != std::numeric_limits<qint64>::min() || negative)) {
            FPeekedInt64 = negative ? value : -value;
            return TVodJSONReader::jstInt64;
        }
        // A number that stops after its sign, decimal point or exponent mark is incomplete, so
        // "-", "1." and "1e+" go on to the error.
        if (state == Digit || state == FractionDigit || state == ExponentDigit)
            return TVodJSONReader::jstNumber;
        throw TVodJSONReader::EExpectedValue();
    }
    // Reached when 255 characters in a row belonged to the number, however much input is left.
    throw TVodJSONReader::EExpectedValue();
}

// FPeeked holds the pending token until a read method resets it to jstNone, so repeated peeks do
// not move on. The read methods call this first and then test FPeeked itself, because its states
// are finer than the tokens returned: true and false are separate there, as are the two kinds of
// number.
TVodJSONToken TReader::Peek()
{
    if (FPeeked == TVodJSONReader::jstNone)
        FPeeked = DoPeek();
    switch (FPeeked) {
    case TVodJSONReader::jstBeginObject:
        return jstoBeginObject;
    case TVodJSONReader::jstEndObject:
        return jstoEndObject;
    case TVodJSONReader::jstBeginArray:
        return jstoBeginArray;
    case TVodJSONReader::jstEndArray:
        return jstoEndArray;
    case TVodJSONReader::jstTrue:
    case TVodJSONReader::jstFalse:
        return jstoBoolean;
    case TVodJSONReader::jstNull:
        return jstoNull;
    case TVodJSONReader::jstDoubleQuoted:
    case TVodJSONReader::jstBuffered:
        return jstoText;
    case TVodJSONReader::jstDoubleQuotedName:
        return jstoName;
    case TVodJSONReader::jstInt64:
    case TVodJSONReader::jstNumber:
        return jstoNumber;
    case TVodJSONReader::jstEOF:
        return jstoEOF;
    case TVodJSONReader::jstNone:
        break;
    }
    Q_ASSERT_X(false, "json_reference::TReader::Peek", "invalid state");
    throw TVodJSONReader::EInvalidStateException(TVodJSONReader::jstNone);
}

// Meant for loops inside an array or object: a closing bracket gives false, but the end of the
// document gives true.
bool TReader::HasNext()
{
    const TVodJSONToken token = Peek();
    return token != jstoEndObject && token != jstoEndArray;
}

void TReader::ReadBeginArray()
{
    Peek();
    if (FPeeked != TVodJSONReader::jstBeginArray)
        throw TVodJSONReader::EInvalidStateException(TVodJSONReader::jstBeginArray);
    // Pushed before the token is cleared, so if the depth limit raises, the bracket is still
    // pending.
    Push(TVodJSONScope::EmptyArray);
    FPeeked = TVodJSONReader::jstNone;
}

void TReader::ReadEndArray()
{
    Peek();
    if (FPeeked != TVodJSONReader::jstEndArray)
        throw TVodJSONReader::EInvalidStateException(TVodJSONReader::jstEndArray);
    // Uncovers the enclosing scope, which moved on when this array was peeked, so a comma or an
    // end is expected next.
    Pop();
    FPeeked = TVodJSONReader::jstNone;
}

void TReader::ReadBeginObject()
{
    Peek();
    if (FPeeked != TVodJSONReader::jstBeginObject)
        throw TVodJSONReader::EInvalidStateException(TVodJSONReader::jstBeginObject);
    Push(TVodJSONScope::EmptyObject);
    FPeeked = TVodJSONReader::jstNone;
}

void TReader::ReadEndObject()
{
    Peek();
    if (FPeeked != TVodJSONReader::jstEndObject)
        throw TVodJSONReader::EInvalidStateException(TVodJSONReader::jstEndObject);
    Pop();
    FPeeked = TVodJSONReader::jstNone;
}

// Expects the position just behind the opening quotation mark and returns the raw text up to the
// next one, stepping past it. Backslashes are not looked at here. Without a closing mark the text
// runs to the end of the data.
QString TReader::ReadQuoted()
{
    const QByteArray& data = FData;
    qsizetype& position = FPosition;
    // Keeps the search length from going negative if the position is past the end.
    const qsizetype start = std::min(position, data.size());
    const void* quote = std::memchr(data.constData() + start, '"', size_t(data.size() - start));
    const qsizetype end = quote ? static_cast<const char*>(quote) - data.constData() : data.size();
    position = quote ? end + 1 : end;
    return QString::fromLatin1(data.constData() + start, end - start);
}

// Holds the last number scanned, so it is valid only until PeekNumber meets another one.
QString TReader::NumberText() const
{
    return QString::fromLatin1(FPeekedNumber, FPeekedNumberLength);
}

QString TReader::ReadName()
{
    Peek();
    if (FPeeked != TVodJSONReader::jstDoubleQuotedName)
        throw TVodJSONReader::EInvalidStateException(TVodJSONReader::jstDoubleQuotedName);
    // Taken without Unescape, so escapes in names stay as written.
    const QString name = ReadQuoted();
    FPeeked = TVodJSONReader::jstNone;
    return name;
}

QString TReader::PeekName()
{
    if (Peek() != jstoName)
        return QString();
    // ReadQuoted moves the position, so it is saved and put back. The token stays pending and
    // ReadName then finds the same name.
    const qsizetype position = FPosition;
    const QString name = ReadQuoted();
    FPosition = position;
    return name;
}

QString TReader::ReadString()
{
    Peek();
    QString text;
    switch (FPeeked) {
    case TVodJSONReader::jstDoubleQuoted:
        text = ReadQuoted();
        break;
    case TVodJSONReader::jstInt64:
    case TVodJSONReader::jstNumber:
        text = NumberText();
        break;
    case TVodJSONReader::jstBuffered:
        text = FPeekedString;
        break;
    default:
        throw TVodJSONReader::EInvalidStateException(TVodJSONReader::jstDoubleQuoted);
    }
    // The value counts as read before Unescape runs, so after a bad escape the next peek continues
    // behind the string.
    FPeeked = TVodJSONReader::jstNone;
    // Text without a backslash has nothing to resolve.
    return text.contains(u'\\') ? Unescape(text) : text;
}

bool TReader::ReadBoolean()
{
    Peek();
    if (FPeeked != TVodJSONReader::jstTrue && FPeeked != TVodJSONReader::jstFalse)
        throw TVodJSONReader::EInvalidStateException(TVodJSONReader::jstTrue);
    const bool value = FPeeked == TVodJSONReader::jstTrue;
    FPeeked = TVodJSONReader::jstNone;
    return value;
}

void TReader::ReadNull()
{
    Peek();
    if (FPeeked != TVodJSONReader::jstNull)
        throw TVodJSONReader::EInvalidStateException(TVodJSONReader::jstNull);
    FPeeked = TVodJSONReader::jstNone;
}

double TReader::ReadDouble()
{
    Peek();
    double value;
    switch (FPeeked) {
    case TVodJSONReader::jstInt64:
        // Whole numbers above 2^53 may be rounded here: 9007199254740993 becomes 9007199254740992.
        value = double(FPeekedInt64);
        break;
    case TVodJSONReader::jstNumber:
        value = StrToFloat(NumberText());
        break;
    case TVodJSONReader::jstDoubleQuoted:
        // Reading the quoted text has already moved the position, so the text is buffered before
        // it is converted. If StrToFloat raises, ReadString can still return it.
        FPeekedString = ReadQuoted();
        FPeeked = TVodJSONReader::jstBuffered;
        value = StrToFloat(FPeekedString);
        break;
    case TVodJSONReader::jstBuffered:
        value = StrToFloat(FPeekedString);
        break;
    default:
        throw TVodJSONReader::EInvalidStateException(TVodJSONReader::jstNumber);
    }
    FPeeked = TVodJSONReader::jstNone;
    return value;
}

// Tries three ways in turn: the integer built while scanning, an exact conversion of the text, and
// last the float value if it is whole. The token is cleared only on success, so after a refusal
// another read method can still take the value.
qint64 TReader::ReadWholeNumber(qint64 lowest, qint64 highest)
{
    Peek();
    const TState expected = TVodJSONReader::jstInt64;
    switch (FPeeked) {
    case TVodJSONReader::jstInt64:
        // 2147483648 is refused for ReadInteger but stays pending, and ReadInt64 can then read it.
        if (FPeekedInt64 < lowest || FPeekedInt64 > highest)
            throw TVodJSONReader::EInvalidStateException(expected);
        FPeeked = TVodJSONReader::jstNone;
        return FPeekedInt64;
    case TVodJSONReader::jstDoubleQuoted:
    case TVodJSONReader::jstNumber: {
        const QString text = FPeeked == TVodJSONReader::jstDoubleQuoted ? ReadQuoted() : NumberText();
        qint64 value = 0;
        if (TryStrToInt64(text, value) && value >= lowest && value <= highest) {
            FPeeked = TVodJSONReader::jstNone;
            return value;
        }
        // From here on the value peeks as text, even if it was a number. After ReadInt64 has
        // refused 1.5, ReadDouble still gets 1.5 from this buffer.
        FPeekedString = text;
        FPeeked = TVodJSONReader::jstBuffered;
        break;
    }
    case TVodJSONReader::jstBuffered:
        break;
    default:
        throw TVodJSONReader::EInvalidStateException(expected);
    }
    qint64 value = 0;
    // Text that is no number leaves through the EConvertError from WholeValue, not through the
    // state error raised here.
    if (!WholeValue(FPeekedString, lowest, highest, value))
        throw TVodJSONReader::EInvalidStateException(expected);
    FPeeked = TVodJSONReader::jstNone;
    return value;
}

qint64 TReader::ReadInt64()
{
    return ReadWholeNumber(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

int TReader::ReadInteger()
{
    // The cast loses nothing, because the limits passed in already confine the value to int.
    return int(ReadWholeNumber(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The body runs at least once, so a plain value is skipped with depth staying 0. For "[1,[2]]" the
// depth goes 1, 1, 2, 2, 1, 0 and the loop stops behind the outer bracket. If a name is next, just
// the name is skipped.
void TReader::SkipValue()
{
    int depth = 0;
    do {
        Peek();
        switch (FPeeked) {
        case TVodJSONReader::jstBeginArray:
            // The scopes must be pushed and popped as in normal reading, since DoPeek takes its
            // rules from the top of the stack. Syntax and depth are therefore checked in skipped
            // parts too.
            Push(TVodJSONScope::EmptyArray);
            ++depth;
            break;
        case TVodJSONReader::jstBeginObject:
            Push(TVodJSONScope::EmptyObject);
            ++depth;
            break;
        case TVodJSONReader::jstEndArray:
        case TVodJSONReader::jstEndObject:
            Pop();
            --depth;
            break;
        case TVodJSONReader::jstDoubleQuoted:
        case TVodJSONReader::jstDoubleQuotedName:
            // The text is dropped, but the call is needed: peeking stopped right behind the
            // opening quotation mark.
            ReadQuoted();
            break;
        default:
            // Numbers and literals were passed over completely while being peeked, so clearing the
            // token is enough.
            break;
        }
        FPeeked = TVodJSONReader::jstNone;
    } while (depth > 0);
}

QString TReader::Unescape(const QString& AValue)
{
    QString result;
    result.reserve(AValue.size());
    const qsizetype length = AValue.size();
    qsizetype index = 0;
    while (index < length) {
        const QChar character = AValue.at(index);
        if (character != u'\\') {
            result += character;
            ++index;
            continue;
        }
        // Must come before the next character is fetched, which would otherwise lie past the end.
        if (index == length - 1)
            throw Exception(QStringLiteral("Unexpected end of string"));
        const QChar next = AValue.at(index + 1);
        if (next == u'\\') {
            result += u'\\';
            index += 2;
            continue;
        }
        // Six characters are needed in total: the backslash, the u and four digits. A shorter rest
        // falls through to the error below.
        if (next == u'u' && index + 6 <= length) {
            int code = 0;
            bool valid = true;
            for (qsizetype digit = index + 2; digit < index + 6; ++digit) {
                const int value = HexDigitValue(AValue.at(digit).unicode());
                valid = valid && value >= 0;
                code = code * 16 + std::max(value, 0);
            }
            if (valid) {
                // Appends one UTF-16 unit, so a character written as two surrogate escapes comes
                // together from two turns of the loop.
                result += QChar(char16_t(code));
                index += 6;
                continue;
            }
        }
        // The position counts from 1 and points at the backslash: for ab\n it is 3.
        throw Exception(Format(QStringLiteral("Invalid code at position %s"), {IntToStr(int(index + 1))}));
    }
    return result;
}

} // namespace json_reference
