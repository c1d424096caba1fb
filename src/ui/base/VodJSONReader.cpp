#include "ui/base/VodJSONReader.h"

#include "platform/rtl/Classes.h"
#include "ui/base/VodUtils.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool IsWhitespace(int c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// The characters that may follow a number or a literal (the quotation mark is not one).
bool IsDelimiter(int c)
{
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

int LowerAscii(int c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// The float value of text as a whole number within [lowest, highest]; false when it has a
// fraction or lies outside. Raises EConvertError when the text is no number.
bool WholeValue(const QString& text, qint64 lowest, qint64 highest, qint64& value)
{
    const double number = StrToFloat(text);
    // 2^63 is the first double past the 64-bit range; Round is only defined inside it.
    if (!std::isfinite(number) || number < -9223372036854775808.0 || number >= 9223372036854775808.0)
        return false;
    const qint64 rounded = Round(number);
    if (double(rounded) != number || rounded < lowest || rounded > highest)
        return false;
    value = rounded;
    return true;
}

} // namespace

// ---- TVodJSONStreamReader ------------------------------------------------------------

TVodJSONStreamReader::EEndOfInputReached::EEndOfInputReached()
    : Exception(QStringLiteral("End of JSON input reached."))
{
}

TVodJSONStreamReader::TVodJSONStreamReader(TStream* aStream)
{
    if (!aStream)
        return;
    const qint64 available = aStream->Size() - aStream->Position();
    if (available > 0)
        FReadBuffer.reserve(qsizetype(available));
    char chunk[65536];
    for (;;) {
        const qint64 count = aStream->Read(chunk, sizeof chunk);
        if (count <= 0)
            break;
        FReadBuffer.append(chunk, qsizetype(count));
    }
}

QChar TVodJSONStreamReader::ReadChar()
{
    if (Eof())
        return QChar(0);
    return QChar(uchar(FReadBuffer.at(FPosition++)));
}

QChar TVodJSONStreamReader::NextChar()
{
    if (Eof())
        throw EEndOfInputReached();
    return QChar(uchar(FReadBuffer.at(FPosition++)));
}

QChar TVodJSONStreamReader::PeekChar() const
{
    return Eof() ? QChar(0) : QChar(uchar(FReadBuffer.at(FPosition)));
}

void TVodJSONStreamReader::Backup(QChar)
{
    if (FPosition > 0)
        --FPosition;
}

void TVodJSONStreamReader::MoveNext(int Count)
{
    if (Count > 0)
        FPosition = std::min<qsizetype>(FPosition + Count, FReadBuffer.size());
}

// ---- Exceptions ----------------------------------------------------------------------

TVodJSONReader::EInvalidStateException::EInvalidStateException(TVodJSONState expected)
    : Exception(QStringLiteral("Invalid Json parser state. Expected state: %1").arg(int(expected)))
{
}

TVodJSONReader::EUnterminatedArray::EUnterminatedArray() : Exception(QStringLiteral("Unterminated array")) {}
TVodJSONReader::EUnterminatedObject::EUnterminatedObject() : Exception(QStringLiteral("Unterminated object")) {}
TVodJSONReader::ENameExpected::ENameExpected() : Exception(QStringLiteral("Name expected")) {}
TVodJSONReader::EColonExpected::EColonExpected() : Exception(QStringLiteral("Colon expected")) {}
TVodJSONReader::EMultipleRootNotAllowed::EMultipleRootNotAllowed()
    : Exception(QStringLiteral("Multiple root values not allowed"))
{
}
TVodJSONReader::EExpectedValue::EExpectedValue()
    : Exception(QStringLiteral("Value expected but invalid character found"))
{
}
TVodJSONReader::EObjectOrArrayExpected::EObjectOrArrayExpected()
    : Exception(QStringLiteral("Object or array expected as top-level value"))
{
}
TVodJSONReader::ETooManyDepthLevels::ETooManyDepthLevels()
    : Exception(QStringLiteral("Maximum level of nested structured reached."))
{
}

// ---- TVodJSONReader ------------------------------------------------------------------

TVodJSONReader::TVodJSONReader(TStream* AStream) : FReader(new TVodJSONStreamReader(AStream))
{
    FStack[0] = TVodJSONScope::EmptyDocument;
}

TVodJSONReader::~TVodJSONReader()
{
    delete FReader;
}

int TVodJSONReader::NextSignificant()
{
    const QByteArray& data = FReader->FReadBuffer;
    qsizetype& position = FReader->FPosition;
    const qsizetype size = data.size();
    while (position < size && IsWhitespace(uchar(data[position])))
        ++position;
    return position < size ? uchar(data[position]) : -1;
}

void TVodJSONReader::Consume()
{
    ++FReader->FPosition;
    NextSignificant();
}

void TVodJSONReader::Push(TVodJSONScope scope)
{
    if (FStackSize >= 256)
        throw ETooManyDepthLevels();
    FStack[FStackSize++] = scope;
}

TVodJSONReader::TVodJSONState TVodJSONReader::DoPeek()
{
    TVodJSONScope& top = Top();
    switch (top) {
    case TVodJSONScope::EmptyDocument:
        top = TVodJSONScope::NonEmptyDocument;
        return PeekValue(TVodJSONScope::EmptyDocument);
    case TVodJSONScope::EmptyArray:
        top = TVodJSONScope::NonEmptyArray;
        return PeekValue(TVodJSONScope::EmptyArray);
    case TVodJSONScope::NonEmptyArray: {
        const int c = NextSignificant();
        if (c == ',') {
            Consume();
            return PeekValue(TVodJSONScope::NonEmptyArray);
        }
        if (c == ']') {
            Consume();
            return jstEndArray;
        }
        throw EUnterminatedArray();
    }
    case TVodJSONScope::EmptyObject:
    case TVodJSONScope::NonEmptyObject: {
        const TVodJSONScope was = top;
        top = TVodJSONScope::DanglingName;
        if (was == TVodJSONScope::NonEmptyObject) {
            const int c = NextSignificant();
            if (c == '}') {
                Consume();
                return jstEndObject;
            }
            if (c != ',')
                throw EUnterminatedObject();
            Consume();
        }
        const int c = NextSignificant();
        if (c == '"') {
            // Only the quotation mark: blanks at the start of the name are part of it.
            ++FReader->FPosition;
            return jstDoubleQuotedName;
        }
        if (c == '}' && was == TVodJSONScope::EmptyObject) {
            Consume();
            return jstEndObject;
        }
        throw ENameExpected();
    }
    case TVodJSONScope::DanglingName:
        top = TVodJSONScope::NonEmptyObject;
        if (NextSignificant() != ':')
            throw EColonExpected();
        Consume();
        return PeekValue(TVodJSONScope::DanglingName);
    case TVodJSONScope::NonEmptyDocument:
        if (NextSignificant() < 0)
            return jstEOF;
        throw EMultipleRootNotAllowed();
    }
    Q_ASSERT_X(false, "TVodJSONReader::DoPeek", "invalid scope");
    throw EInvalidStateException(jstNone);
}

TVodJSONReader::TVodJSONState TVodJSONReader::PeekValue(TVodJSONScope scope)
{
    const int c = NextSignificant();
    const bool topLevel = FStackSize == 1;
    switch (c) {
    case '"':
        if (topLevel)
            throw EObjectOrArrayExpected();
        // Only the quotation mark: blanks at the start of the string are part of it.
        ++FReader->FPosition;
        return jstDoubleQuoted;
    case '[':
        Consume();
        return jstBeginArray;
    case '{':
        Consume();
        return jstBeginObject;
    case ']':
        if (scope == TVodJSONScope::EmptyArray) {
            Consume();
            return jstEndArray;
        }
        break;
    default:
        break;
    }
    if (topLevel)
        throw EObjectOrArrayExpected();
    TVodJSONState state = PeekKeyword();
    if (state != jstNone)
        return state;
    state = PeekNumber();
    if (state != jstNone)
        return state;
    throw EExpectedValue();
}

TVodJSONReader::TVodJSONState TVodJSONReader::PeekKeyword()
{
    const QByteArray& data = FReader->FReadBuffer;
    qsizetype& position = FReader->FPosition;
    if (position >= data.size())
        return jstNone;
    const char* keyword;
    TVodJSONState state;
    switch (LowerAscii(uchar(data[position]))) {
    case 't':
        keyword = "true";
        state = jstTrue;
        break;
    case 'f':
        keyword = "false";
        state = jstFalse;
        break;
    case 'n':
        keyword = "null";
        state = jstNull;
        break;
    default:
        return jstNone;
    }
    const qsizetype length = qsizetype(std::strlen(keyword));
    for (qsizetype i = 1; i < length; ++i) {
        if (position + i >= data.size())
            throw TVodJSONStreamReader::EEndOfInputReached();
        if (LowerAscii(uchar(data[position + i])) != keyword[i])
            throw EExpectedValue();
    }
    if (position + length < data.size() && !IsDelimiter(uchar(data[position + length])))
        throw EExpectedValue();
    position += length;
    return state;
}

TVodJSONReader::TVodJSONState TVodJSONReader::PeekNumber()
{
    enum { None, Sign, Digit, DecimalPoint, FractionDigit, ExponentMark, ExponentSign, ExponentDigit };
    // The lowest value that one more digit cannot take below the 64-bit range.
    constexpr qint64 lowestIncomplete = std::numeric_limits<qint64>::min() / 10;

    const QByteArray& data = FReader->FReadBuffer;
    qsizetype& position = FReader->FPosition;
    if (position >= data.size())
        return jstNone;
    const int first = uchar(data[position]);
    if (first != '-' && !IsDigit(first))
        return jstNone;

    qint64 value = 0; // accumulated negative, so the lowest 64-bit value fits
    bool negative = false;
    bool fits = true;
    int state = None;
    FPeekedNumberLength = 0;
    // The character after the number must come within the first 255.
    for (int i = 0; i < 255; ++i) {
        if (position + i >= data.size())
            throw TVodJSONStreamReader::EEndOfInputReached();
        const int c = uchar(data[position + i]);
        bool partOfNumber = true;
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
                if (value == 0) {
                    partOfNumber = false; // no leading zeros
                } else if (fits) {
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
            throw EExpectedValue();
        position += i;
        FPeekedNumber[FPeekedNumberLength] = '\0';
        if (state == Digit && fits && (value != std::numeric_limits<qint64>::min() || negative)) {
            FPeekedInt64 = negative ? value : -value;
            return jstInt64;
        }
        if (state == Digit || state == FractionDigit || state == ExponentDigit)
            return jstNumber;
        throw EExpectedValue();
    }
    throw EExpectedValue();
}

TVodJSONToken TVodJSONReader::Peek()
{
    if (FPeeked == jstNone)
        FPeeked = DoPeek();
    switch (FPeeked) {
    case jstBeginObject:
        return jstoBeginObject;
    case jstEndObject:
        return jstoEndObject;
    case jstBeginArray:
        return jstoBeginArray;
    case jstEndArray:
        return jstoEndArray;
    case jstTrue:
    case jstFalse:
        return jstoBoolean;
    case jstNull:
        return jstoNull;
    case jstDoubleQuoted:
    case jstBuffered:
        return jstoText;
    case jstDoubleQuotedName:
        return jstoName;
    case jstInt64:
    case jstNumber:
        return jstoNumber;
    case jstEOF:
        return jstoEOF;
    case jstNone:
        break;
    }
    Q_ASSERT_X(false, "TVodJSONReader::Peek", "invalid state");
    throw EInvalidStateException(jstNone);
}

bool TVodJSONReader::HasNext()
{
    const TVodJSONToken token = Peek();
    return token != jstoEndObject && token != jstoEndArray;
}

void TVodJSONReader::ReadBeginArray()
{
    Peek();
    if (FPeeked != jstBeginArray)
        throw EInvalidStateException(jstBeginArray);
    Push(TVodJSONScope::EmptyArray);
    FPeeked = jstNone;
}

void TVodJSONReader::ReadEndArray()
{
    Peek();
    if (FPeeked != jstEndArray)
        throw EInvalidStateException(jstEndArray);
    Pop();
    FPeeked = jstNone;
}

void TVodJSONReader::ReadBeginObject()
{
    Peek();
    if (FPeeked != jstBeginObject)
        throw EInvalidStateException(jstBeginObject);
    Push(TVodJSONScope::EmptyObject);
    FPeeked = jstNone;
}

void TVodJSONReader::ReadEndObject()
{
    Peek();
    if (FPeeked != jstEndObject)
        throw EInvalidStateException(jstEndObject);
    Pop();
    FPeeked = jstNone;
}

QString TVodJSONReader::ReadQuoted()
{
    const QByteArray& data = FReader->FReadBuffer;
    qsizetype& position = FReader->FPosition;
    const qsizetype start = std::min(position, data.size());
    const void* quote = std::memchr(data.constData() + start, '"', size_t(data.size() - start));
    const qsizetype end = quote ? static_cast<const char*>(quote) - data.constData() : data.size();
    position = quote ? end + 1 : end;
    return QString::fromLatin1(data.constData() + start, end - start);
}

QString TVodJSONReader::NumberText() const
{
    return QString::fromLatin1(FPeekedNumber, FPeekedNumberLength);
}

QString TVodJSONReader::ReadName()
{
    Peek();
    if (FPeeked != jstDoubleQuotedName)
        throw EInvalidStateException(jstDoubleQuotedName);
    const QString name = ReadQuoted();
    FPeeked = jstNone;
    return name;
}

QString TVodJSONReader::PeekName()
{
    if (Peek() != jstoName)
        return QString();
    const qsizetype position = FReader->FPosition;
    const QString name = ReadQuoted();
    FReader->FPosition = position;
    return name;
}

QString TVodJSONReader::ReadString()
{
    Peek();
    QString text;
    switch (FPeeked) {
    case jstDoubleQuoted:
        text = ReadQuoted();
        break;
    case jstInt64:
    case jstNumber:
        text = NumberText();
        break;
    case jstBuffered:
        text = FPeekedString;
        break;
    default:
        throw EInvalidStateException(jstDoubleQuoted);
    }
    FPeeked = jstNone;
    // Text without a backslash has nothing to resolve.
    return text.contains(u'\\') ? TVodUtils::UnescapeString(text) : text;
}

bool TVodJSONReader::ReadBoolean()
{
    Peek();
    if (FPeeked != jstTrue && FPeeked != jstFalse)
        throw EInvalidStateException(jstTrue);
    const bool value = FPeeked == jstTrue;
    FPeeked = jstNone;
    return value;
}

void TVodJSONReader::ReadNull()
{
    Peek();
    if (FPeeked != jstNull)
        throw EInvalidStateException(jstNull);
    FPeeked = jstNone;
}

double TVodJSONReader::ReadDouble()
{
    Peek();
    double value;
    switch (FPeeked) {
    case jstInt64:
        value = double(FPeekedInt64);
        break;
    case jstNumber:
        value = StrToFloat(NumberText());
        break;
    case jstDoubleQuoted:
        FPeekedString = ReadQuoted();
        FPeeked = jstBuffered;
        value = StrToFloat(FPeekedString);
        break;
    case jstBuffered:
        value = StrToFloat(FPeekedString);
        break;
    default:
        throw EInvalidStateException(jstNumber);
    }
    FPeeked = jstNone;
    return value;
}

qint64 TVodJSONReader::ReadWholeNumber(qint64 lowest, qint64 highest)
{
    Peek();
    const TVodJSONState expected = jstInt64;
    switch (FPeeked) {
    case jstInt64:
        if (FPeekedInt64 < lowest || FPeekedInt64 > highest)
            throw EInvalidStateException(expected);
        FPeeked = jstNone;
        return FPeekedInt64;
    case jstDoubleQuoted:
    case jstNumber: {
        const QString text = FPeeked == jstDoubleQuoted ? ReadQuoted() : NumberText();
        qint64 value = 0;
        if (TryStrToInt64(text, value) && value >= lowest && value <= highest) {
            FPeeked = jstNone;
            return value;
        }
        FPeekedString = text;
        FPeeked = jstBuffered;
        break;
    }
    case jstBuffered:
        break;
    default:
        throw EInvalidStateException(expected);
    }
    qint64 value = 0;
    if (!WholeValue(FPeekedString, lowest, highest, value))
        throw EInvalidStateException(expected);
    FPeeked = jstNone;
    return value;
}

qint64 TVodJSONReader::ReadInt64()
{
    return ReadWholeNumber(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

int TVodJSONReader::ReadInteger()
{
    return int(ReadWholeNumber(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void TVodJSONReader::SkipValue()
{
    int depth = 0;
    do {
        Peek();
        switch (FPeeked) {
        case jstBeginArray:
            Push(TVodJSONScope::EmptyArray);
            ++depth;
            break;
        case jstBeginObject:
            Push(TVodJSONScope::EmptyObject);
            ++depth;
            break;
        case jstEndArray:
        case jstEndObject:
            Pop();
            --depth;
            break;
        case jstDoubleQuoted:
        case jstDoubleQuotedName:
            ReadQuoted();
            break;
        default:
            break;
        }
        FPeeked = jstNone;
    } while (depth > 0);
}
