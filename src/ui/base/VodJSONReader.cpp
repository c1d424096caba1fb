/*
 * Turns JSON text into tokens on demand, working on one in-memory buffer and a read position.
 * TVodJSONStreamReader fills the buffer; TVodJSONReader scans it directly. DoPeek looks at the
 * innermost scope to decide what is due, consumes the punctuation and hands back a state, which
 * stays in FCursor.Peeked until a read or SkipValue resets it to jstNone. While a string or name
 * is pending, the position rests just after its opening quotation mark; numbers and literals are
 * already passed by then. Opening and closing tokens change the scope stack when they are
 * consumed, not when they are peeked.
 */
#include "ui/base/VodJSONReader.h"

#include "platform/rtl/Classes.h"
#include "ui/base/VodUtils.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// One flag per byte value: tables, as these tests run for every character of the text.
template <typename Predicate>
constexpr std::array<bool, 256> ByteClass(Predicate predicate)
{
    std::array<bool, 256> flags{};
    for (int c = 0; c < 256; ++c)
        flags[size_t(c)] = predicate(c);
    return flags;
}

constexpr std::array<bool, 256> Whitespace =
    ByteClass([](int c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; });

// The characters that may follow a number or a literal (the quotation mark is not one).
constexpr std::array<bool, 256> Delimiters = ByteClass([](int c) {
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
});

// c must be 0 to 255: the -1 that NextSignificant returns at the end would index outside the
// table. The same holds for IsDelimiter.
bool IsWhitespace(int c)
{
    return Whitespace[size_t(c)];
}

bool IsDelimiter(int c)
{
    return Delimiters[size_t(c)];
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
    // Converting back exposes a fraction: 2.5 differs from its rounded value and is refused, while
    // 1e3 gives 1000 and passes.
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
    // Without a stream the buffer stays empty and Eof is true from the start.
    if (!aStream)
        return;
    // Straight into the buffer, sized one byte past what the stream says is left so that
    // the end shows without growing it; a stream that gives more makes it grow.
    const qint64 available = aStream->Size() - aStream->Position();
    // With 10 bytes left the buffer gets 11: the first full read leaves one byte free, and the
    // next read returns 0 and ends the loop. A negative difference counts as 0.
    FReadBuffer.resize(std::max<qsizetype>(qsizetype(available), 0) + 1);
    qsizetype filled = 0;
    for (;;) {
        // A full buffer doubles, or grows by 65536 bytes if that is more, so a read is not asked
        // for zero bytes and mistaken for the end.
        if (filled == FReadBuffer.size())
            FReadBuffer.resize(filled + std::max<qsizetype>(filled, 65536));
        const qint64 count = aStream->Read(FReadBuffer.data() + filled, FReadBuffer.size() - filled);
        // A short read is not the end; the loop goes on until the stream delivers nothing.
        if (count <= 0)
            break;
        filled += qsizetype(count);
    }
    // Eof and the scanning loops take the buffer's size as the end of input, so the unused tail
    // has to go.
    FReadBuffer.resize(filled);
}

QChar TVodJSONStreamReader::ReadChar()
{
    // A zero byte in the text gives the same result as the end of input; Eof tells them apart.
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
    // Zero and negative counts are ignored. From position 8 of 10, a Count of 5 stops at 10.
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
    // The document itself takes slot 0, matching the initial StackSize of 1, which leaves 255 of
    // the 256 slots for open objects and arrays.
    FCursor.Stack[0] = TVodJSONScope::EmptyDocument;
}

TVodJSONReader::~TVodJSONReader()
{
    // The raw pointer is owned here; as copying is deleted, it is freed once.
    delete FReader;
}

inline int TVodJSONReader::NextSignificant()
{
    // The position is changed through a reference, so skipped whitespace stays skipped and a
    // repeated call returns the same character at once.
    const QByteArray& data = FReader->FReadBuffer;
    qsizetype& position = FReader->FPosition;
    const qsizetype size = data.size();
    const char* const text = data.constData();
    while (position < size && IsWhitespace(uchar(text[position])))
        ++position;
    return position < size ? uchar(text[position]) : -1;
}

inline void TVodJSONReader::Consume()
{
    // The whitespace after it is skipped by the next NextSignificant.
    ++FReader->FPosition;
}

void TVodJSONReader::Push(TVodJSONScope scope)
{
    // Tested before the write, as index 256 would lie past the array.
    if (FCursor.StackSize >= 256)
        throw ETooManyDepthLevels();
    FCursor.Stack[FCursor.StackSize++] = scope;
}

TVodJSONReader::TVodJSONState TVodJSONReader::DoPeek()
{
    // The scope moves on here, at recognition, so running this twice for one token would misread
    // the text; Peeked prevents that by keeping the result. For [1,2] the scope turns from
    // EmptyArray to NonEmptyArray with the 1, the comma then leads to the 2, and the bracket gives
    // jstEndArray.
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
            // Passing NonEmptyArray makes PeekValue refuse a closing bracket here, so [1,] raises
            // EExpectedValue.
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
        // The old scope is kept because the next line overwrites it, and both the comma and the
        // closing brace depend on it.
        const TVodJSONScope was = top;
        // If the object turns out to end, this value does not matter: consuming jstEndObject pops
        // the scope.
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
        // A brace in place of a name is accepted for {} but not after a comma: {"a":1,} raises
        // ENameExpected.
        if (c == '}' && was == TVodJSONScope::EmptyObject) {
            Consume();
            return jstEndObject;
        }
        throw ENameExpected();
    }
    case TVodJSONScope::DanglingName:
        top = TVodJSONScope::NonEmptyObject;
        // The end of input gives -1 and therefore raises EColonExpected too.
        if (NextSignificant() != ':')
            throw EColonExpected();
        Consume();
        return PeekValue(TVodJSONScope::DanglingName);
    case TVodJSONScope::NonEmptyDocument:
        // The scope stays as it is, so asking again at the end yields jstEOF again.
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
    // A stack of one means that no object or array is open. Then an opening bracket or brace is
    // the only way through; anything else, empty input included, raises EObjectOrArrayExpected.
    const bool topLevel = FCursor.StackSize == 1;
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
        // The scope passed in is the one before DoPeek changed it, which is how [] is told from a
        // missing element.
        if (scope == TVodJSONScope::EmptyArray) {
            Consume();
            return jstEndArray;
        }
        break;
    case 't':
    case 'T':
    case 'f':
    case 'F':
    case 'n':
    case 'N':
        if (!topLevel)
            return PeekKeyword();
        break;
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        if (!topLevel)
            return PeekNumber();
        break;
    default:
        break;
    }
    if (topLevel)
        throw EObjectOrArrayExpected();
    throw EExpectedValue();
}

TVodJSONReader::TVodJSONState TVodJSONReader::PeekKeyword()
{
    // Compares ahead without moving; the position advances once the whole word and the character
    // after it have passed.
    const QByteArray& data = FReader->FReadBuffer;
    qsizetype& position = FReader->FPosition;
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
        throw EExpectedValue();
    }
    const qsizetype length = qsizetype(std::strlen(keyword));
    // Starts at 1 because the switch has already matched the first letter. Input ending after "tr"
    // raises EEndOfInputReached, whereas "trx" raises EExpectedValue.
    for (qsizetype i = 1; i < length; ++i) {
        if (position + i >= data.size())
            throw TVodJSONStreamReader::EEndOfInputReached();
        if (LowerAscii(uchar(data[position + i])) != keyword[i])
            throw EExpectedValue();
    }
    // Unlike a number, a literal may be the last thing in the buffer. Otherwise a delimiter must
    // follow, so "nullx" is refused.
    if (position + length < data.size() && !IsDelimiter(uchar(data[position + length])))
        throw EExpectedValue();
    position += length;
    return state;
}

TVodJSONReader::TVodJSONState TVodJSONReader::PeekNumber()
{
    // The lowest value that one more digit cannot take below the 64-bit range.
    constexpr qint64 lowestIncomplete = std::numeric_limits<qint64>::min() / 10;

    // Reached only at a "-" or a digit. The character after the number must come within the
    // first 255: the end of input before it cuts the number off, 255 characters of number
    // make it too long.
    const char* const data = FReader->FReadBuffer.constData();
    qsizetype& position = FReader->FPosition;
    const char* const begin = data + position;
    const qsizetype available = FReader->FReadBuffer.size() - position;
    const char* const limit = begin + std::min<qsizetype>(available, 255);
    const char* p = begin;
    // The character at p; raises at the limit.
    const auto at = [&]() -> int {
        if (p == limit) {
            if (available < 255)
                throw TVodJSONStreamReader::EEndOfInputReached();
            throw EExpectedValue();
        }
        return uchar(*p);
    };

    // Every character that cannot continue the number where it stands has to be a
    // delimiter, and the number must then end in a digit: anything else is no value.
    int c = at();
    const bool negative = c == '-';
    if (negative) {
        ++p;
        c = at();
    }
    if (!IsDigit(c))
        throw EExpectedValue();
    // The integer part, accumulated negative so that the lowest 64-bit value fits. After a
    // leading 0 a further digit is refused (and, being no delimiter, raises below).
    qint64 value = -(c - '0');
    // Once false it stays false: later digits are still scanned for syntax but no longer
    // accumulated, and the number is reported as jstNumber.
    bool fits = true;
    ++p;
    c = at();
    if (value != 0) {
        while (IsDigit(c)) {
            const int digit = c - '0';
            if (fits) {
                // The limit is -922337203685477580. With that value reached, a last digit of 8
                // gives exactly the lowest 64-bit value, and 9 would overflow.
                fits = value > lowestIncomplete || (value == lowestIncomplete && digit <= 8);
                if (fits)
                    value = value * 10 - digit;
            }
            ++p;
            c = at();
        }
    }
    // A fraction or an exponent needs at least one digit.
    auto skipDigits = [&] {
        if (!IsDigit(c))
            throw EExpectedValue();
        do {
            ++p;
            c = at();
        } while (IsDigit(c));
    };
    // This is about notation, not value: 1.0 and 1e3 become jstNumber, and ReadWholeNumber later
    // finds out that they are whole.
    bool whole = true;
    if (c == '.') {
        whole = false;
        ++p;
        c = at();
        skipDigits();
    }
    if (c == 'e' || c == 'E') {
        whole = false;
        ++p;
        c = at();
        if (c == '+' || c == '-') {
            ++p;
            c = at();
        }
        skipDigits();
    }
    // The delimiter is checked but not consumed; a comma or bracket here is what the next DoPeek
    // has to find.
    if (!IsDelimiter(c))
        throw EExpectedValue();

    // The start must be stored before the position moves, as position refers to the live read
    // position.
    FCursor.PeekedNumberStart = position;
    FCursor.PeekedNumberLength = p - begin;
    position += FCursor.PeekedNumberLength;
    // 9223372036854775808 without a sign also accumulates to the lowest value, but negating that
    // would overflow, so it is left as jstNumber. With a minus sign it is a valid jstInt64.
    if (whole && fits && (value != std::numeric_limits<qint64>::min() || negative)) {
        FCursor.PeekedInt64 = negative ? value : -value;
        return jstInt64;
    }
    return jstNumber;
}

void TVodJSONReader::NoToken()
{
    Q_ASSERT_X(false, "TVodJSONReader::Peek", "invalid state");
    throw EInvalidStateException(jstNone);
}

bool TVodJSONReader::HasNext()
{
    const TVodJSONToken token = Peek();
    // The end of input counts as true here, so a loop outside any object or array has to test Eof
    // instead.
    return token != jstoEndObject && token != jstoEndArray;
}

void TVodJSONReader::ReadBeginArray()
{
    // On a mismatch the token stays pending, and the caller can still read it as what it is. The
    // other three bracket methods behave alike.
    if (Peeked() != jstBeginArray)
        throw EInvalidStateException(jstBeginArray);
    // The new scope tells DoPeek that either a first element or the closing bracket is due.
    Push(TVodJSONScope::EmptyArray);
    FCursor.Peeked = jstNone;
}

void TVodJSONReader::ReadEndArray()
{
    if (Peeked() != jstEndArray)
        throw EInvalidStateException(jstEndArray);
    // The enclosing scope reappears already marked as non-empty, because DoPeek changed it when it
    // recognised this array. A comma or a closing token is therefore expected next.
    Pop();
    FCursor.Peeked = jstNone;
}

void TVodJSONReader::ReadBeginObject()
{
    if (Peeked() != jstBeginObject)
        throw EInvalidStateException(jstBeginObject);
    Push(TVodJSONScope::EmptyObject);
    FCursor.Peeked = jstNone;
}

void TVodJSONReader::ReadEndObject()
{
    if (Peeked() != jstEndObject)
        throw EInvalidStateException(jstEndObject);
    // As with arrays, the enclosing scope was advanced when this object was peeked.
    Pop();
    FCursor.Peeked = jstNone;
}

QString TVodJSONReader::ReadQuoted()
{
    // Expects the position just after the opening quotation mark, and must note it before
    // SkipQuoted moves on.
    const qsizetype start = FReader->FPosition;
    const qsizetype length = SkipQuoted();
    return QString::fromLatin1(FReader->FReadBuffer.constData() + start, length);
}

qsizetype TVodJSONReader::SkipQuoted()
{
    const QByteArray& data = FReader->FReadBuffer;
    qsizetype& position = FReader->FPosition;
    const qsizetype start = std::min(position, data.size());
    // The first quotation mark ends the text, whatever precedes it. With "ab":1 and the position
    // at 1, the mark is found at 3, the position becomes 4 and the length returned is 2.
    const void* quote = std::memchr(data.constData() + start, '"', size_t(data.size() - start));
    // Without a closing mark the text runs to the end of the buffer, and the position stops there.
    const qsizetype end = quote ? static_cast<const char*>(quote) - data.constData() : data.size();
    position = quote ? end + 1 : end;
    return end - start;
}

QString TVodJSONReader::NumberText() const
{
    // The range stays readable after the token is cleared, since the buffer does not change once
    // it is loaded; ReadString relies on this.
    return QString::fromLatin1(FReader->FReadBuffer.constData() + FCursor.PeekedNumberStart, FCursor.PeekedNumberLength);
}

double TVodJSONReader::NumberValue() const
{
    // With "." as the decimal separator the number text is already in the form the text
    // conversion parses, so it is parsed in place; any other case (another separator, a
    // value beyond the double range) takes the conversion itself.
    if (FormatSettings.DecimalSeparator == u'.') {
        const char* const first = FReader->FReadBuffer.constData() + FCursor.PeekedNumberStart;
        const char* const last = first + FCursor.PeekedNumberLength;
        double value = 0.0;
        const std::from_chars_result read = std::from_chars(first, last, value);
        // Both conditions matter: a range error or a partly parsed text falls through to
        // StrToFloat.
        if (read.ec == std::errc() && read.ptr == last)
            return value;
    }
    return StrToFloat(NumberText());
}

QString TVodJSONReader::ReadName()
{
    if (Peeked() != jstDoubleQuotedName)
        throw EInvalidStateException(jstDoubleQuotedName);
    const qsizetype start = FReader->FPosition;
    const qsizetype length = SkipQuoted();
    FCursor.Peeked = jstNone;
    const char* const text = FReader->FReadBuffer.constData() + start;
    // Long names bypass the cache, which bounds the text that its 64 slots hold.
    if (length > MaxCachedNameLength)
        return QString::fromLatin1(text, length);
    // Documents repeat the same few names: a name read before is handed out again as a
    // shared copy instead of a new string.
    size_t hash = size_t(length);
    // For "id" the hash starts at 2, becomes 2 * 31 + 105 = 167, then 167 * 31 + 100 = 5277, which
    // selects slot 29.
    for (qsizetype i = 0; i < length; ++i)
        hash = hash * 31 + uchar(text[i]);
    QString& cached = FNames[hash % std::size(FNames)];
    // Different names can share a slot, so length and text are compared; on a difference the newer
    // name replaces the older.
    if (cached.size() != length || QLatin1StringView(text, length) != cached)
        cached = QString::fromLatin1(text, length);
    return cached;
}

QString TVodJSONReader::PeekName()
{
    if (Peek() != jstoName)
        return QString();
    const qsizetype position = FReader->FPosition;
    const QString name = ReadQuoted();
    // The name token is still pending and ReadName expects the position at the start of its text,
    // so it is put back.
    FReader->FPosition = position;
    return name;
}

QString TVodJSONReader::ReadString()
{
    switch (Peeked()) {
    case jstDoubleQuoted: {
        const qsizetype start = FReader->FPosition;
        const qsizetype length = SkipQuoted();
        // Cleared before the escapes are resolved: if decoding raises, the string already counts
        // as consumed.
        FCursor.Peeked = jstNone;
        // Escapes are resolved straight from the one-byte text.
        return TVodUtils::UnescapeString(QLatin1StringView(FReader->FReadBuffer.constData() + start, length));
    }
    case jstInt64:
    case jstNumber:
        // A number's text holds no backslash.
        FCursor.Peeked = jstNone;
        return NumberText();
    // This state is left behind when ReadDouble or ReadWholeNumber took the text but could not
    // convert it. The caller can thus try a number first and still get the text.
    case jstBuffered: {
        const QString text = FCursor.PeekedString;
        FCursor.Peeked = jstNone;
        // The buffered text was copied raw, so its escapes are still to be resolved.
        return text.contains(u'\\') ? TVodUtils::UnescapeString(text) : text;
    }
    default:
        throw EInvalidStateException(jstDoubleQuoted);
    }
}

bool TVodJSONReader::ReadBoolean()
{
    // The left side recognises the token, and the right side then looks at the stored state; the
    // order must not be swapped.
    if (Peeked() != jstTrue && FCursor.Peeked != jstFalse)
        throw EInvalidStateException(jstTrue);
    const bool value = FCursor.Peeked == jstTrue;
    FCursor.Peeked = jstNone;
    return value;
}

void TVodJSONReader::ReadNull()
{
    if (Peeked() != jstNull)
        throw EInvalidStateException(jstNull);
    FCursor.Peeked = jstNone;
}

double TVodJSONReader::ReadDouble()
{
    double value;
    switch (Peeked()) {
    case jstInt64:
        // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
        value = double(FCursor.PeekedInt64);
        break;
    case jstNumber:
        value = NumberValue();
        break;
    case jstDoubleQuoted:
        // The text is stored and the state changed before converting, because ReadQuoted has moved
        // past the string and StrToFloat may raise. The value then remains readable as
        // jstBuffered.
        FCursor.PeekedString = ReadQuoted();
        FCursor.Peeked = jstBuffered;
        value = StrToFloat(FCursor.PeekedString);
        break;
    case jstBuffered:
        value = StrToFloat(FCursor.PeekedString);
        break;
    default:
        throw EInvalidStateException(jstNumber);
    }
    // Reached after a successful conversion; a failed one leaves the token pending.
    FCursor.Peeked = jstNone;
    return value;
}

qint64 TVodJSONReader::ReadWholeNumber(qint64 lowest, qint64 highest)
{
    const TVodJSONState expected = jstInt64;
    switch (Peeked()) {
    case jstInt64:
        // An integer out of range stays pending: after ReadInteger refuses 3000000000, ReadInt64
        // can still return it.
        if (FCursor.PeekedInt64 < lowest || FCursor.PeekedInt64 > highest)
            throw EInvalidStateException(expected);
        FCursor.Peeked = jstNone;
        return FCursor.PeekedInt64;
    case jstDoubleQuoted:
    case jstNumber: {
        const QString text = FCursor.Peeked == jstDoubleQuoted ? ReadQuoted() : NumberText();
        qint64 value = 0;
        // Tried before the floating-point route because a double would lose digits of large
        // values, such as a quoted 9007199254740993.
        if (TryStrToInt64(text, value) && value >= lowest && value <= highest) {
            FCursor.Peeked = jstNone;
            return value;
        }
        // Kept before the second attempt, since a quoted text has already been passed in the
        // buffer and would be lost if that attempt raised.
        FCursor.PeekedString = text;
        FCursor.Peeked = jstBuffered;
        break;
    }
    case jstBuffered:
        break;
    default:
        throw EInvalidStateException(expected);
    }
    qint64 value = 0;
    // Accepts forms such as 2.0 or 1e3. A fraction or a value out of range raises here with the
    // text still buffered.
    if (!WholeValue(FCursor.PeekedString, lowest, highest, value))
        throw EInvalidStateException(expected);
    FCursor.Peeked = jstNone;
    return value;
}

qint64 TVodJSONReader::ReadInt64()
{
    return ReadWholeNumber(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

int TVodJSONReader::ReadInteger()
{
    // The range passed in guarantees that the cast loses nothing.
    return int(ReadWholeNumber(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

TVodJSONReader::TBookmark TVodJSONReader::Bookmark() const
{
    // Copies the scope stack and any pending token along with the position, so a bookmark may be
    // taken between peeking and reading.
    return {FReader->FPosition, FCursor};
}

void TVodJSONReader::Restore(const TBookmark& bookmark)
{
    // Position and cursor describe the same moment and must go back together; the bookmark fits
    // only the reader that made it. The name cache needs no restoring, as its entries are compared
    // before use.
    FReader->FPosition = bookmark.Position;
    FCursor = bookmark.Cursor;
}

void TVodJSONReader::SkipValue()
{
    // Counts the objects and arrays opened here. For [1,[2]] it goes 1, 2, 1, 0, and the loop ends
    // with the outer bracket.
    int depth = 0;
    do {
        switch (Peeked()) {
        case jstBeginArray:
            // The scope has to be pushed just as ReadBeginArray does, because DoPeek depends on it
            // for the elements inside.
            Push(TVodJSONScope::EmptyArray);
            ++depth;
            break;
        case jstBeginObject:
            Push(TVodJSONScope::EmptyObject);
            ++depth;
            break;
        case jstEndArray:
        case jstEndObject:
            // If the very first token is a closing one, this closes the caller's own object or
            // array and the loop ends, so HasNext should be asked first.
            Pop();
            --depth;
            break;
        case jstDoubleQuoted:
        case jstDoubleQuotedName:
            // Strings and names still have their text ahead of the position; numbers and literals
            // were passed when recognised and need nothing more.
            SkipQuoted();
            break;
        default:
            break;
        }
        FCursor.Peeked = jstNone;
    } while (depth > 0);
}
