// The JSON pull reader: tokens, syntax errors, numbers, strings, depth and skipping.
#include "platform/rtl/Classes.h"
#include "ui/base/VodJSONReader.h"
#include <gtest/gtest.h>

#include <functional>

namespace {

// Reads a whole document token by token and lists what it saw: "{", "}", "[", "]",
// "name:", strings and numbers as text, true/false/null. Syntax errors pass on.
QString Walk(const QByteArray& text)
{
    // The stream is declared before the reader, which holds on to its address, so it is destroyed
    // after the reader.
    TStringStream stream(text);
    TVodJSONReader reader(&stream);
    QStringList tokens;
    for (;;) {
        // Peek only looks at the token. Each case must consume what it saw, or the next turn would
        // meet the same token again and the loop would not end. The end of the document is the one
        // normal way out, so text left over after the root value is met as well.
        switch (reader.Peek()) {
        case jstoBeginObject:
            reader.ReadBeginObject();
            tokens << "{";
            break;
        case jstoEndObject:
            reader.ReadEndObject();
            tokens << "}";
            break;
        case jstoBeginArray:
            reader.ReadBeginArray();
            tokens << "[";
            break;
        case jstoEndArray:
            reader.ReadEndArray();
            tokens << "]";
            break;
        case jstoName:
            tokens << reader.ReadName() + ":";
            break;
        case jstoBoolean:
            tokens << (reader.ReadBoolean() ? "true" : "false");
            break;
        case jstoNull:
            reader.ReadNull();
            tokens << "null";
            break;
        case jstoText:
        case jstoNumber:
            // ReadString hands out a number as it is spelled in the document, so "-2.25E-2" is
            // listed unchanged and the tables can check the exact characters.
            tokens << reader.ReadString();
            break;
        case jstoEOF:
            return tokens.join(u' ');
        }
    }
}

// The message of the exception that walking the text raises; "" when it reads.
QString WalkError(const QByteArray& text)
{
    // An empty result means that the walk got as far as the end of the document, not merely that
    // the first value was read. Exceptions of other types are not caught here and fail the calling
    // test.
    try {
        Walk(text);
    } catch (const Exception& error) {
        return error.Message();
    }
    return QString();
}

// A reader over text whose first value inside the top-level array is next.
struct TArrayReader {
    // Members are initialised in the order of their declaration, so Stream must stay above Reader,
    // whose constructor takes its address. Opening the outer array here lets a test row begin
    // directly with the read it is about.
    explicit TArrayReader(const QByteArray& text) : Stream(text), Reader(&Stream) { Reader.ReadBeginArray(); }
    TStringStream Stream;
    TVodJSONReader Reader;
};

// These texts are compared character for character, so rewording a message in the reader means
// changing it here too.
const QString ValueExpected = "Value expected but invalid character found";
const QString EndOfInput = "End of JSON input reached.";
const QString TopLevel = "Object or array expected as top-level value";
QString InvalidState(int state)
{
    // The number is the reader's state value for the token that was asked for, not for the one
    // found: ReadInt64 reports 11 and ReadDouble 12. Reordering the states would change these
    // messages.
    return QStringLiteral("Invalid Json parser state. Expected state: %1").arg(state);
}

} // namespace

// Tokens are joined by one blank, so an empty string shows up as two blanks in a row: the array of
// "a b" and "" is expected as "[ a b  ]". Literals are matched in either case but listed in lower
// case.
TEST(JSONReader, ReadsDocuments)
{
    const struct {
        QByteArray Text;
        QString Tokens;
    } cases[] = {
        {"[]", "[ ]"},
        {"{}", "{ }"},
        {" { } ", "{ }"},
        {"{\"a\":1,\"b\":[true,false,null]}", "{ a: 1 b: [ true false null ] }"},
        {"\t\r\n{ \"a\" : [ 1 , -0 , 12 ] }\r\n", "{ a: [ 1 -0 12 ] }"},
        // A final bracket after whitespace as the very last character ends the value.
        {"[1 ]", "[ 1 ]"},
        {"{\"a\":2 }", "{ a: 2 }"},
        {"[TRUE,False,NULL]", "[ true false null ]"},
        {"[[],{},[[]]]", "[ [ ] { } [ [ ] ] ]"},
        {"[1.5e3,-2.25E-2,7e+1]", "[ 1.5e3 -2.25E-2 7e+1 ]"},
        {"[\"a b\",\"\"]", "[ a b  ]"},
        // Literals and numbers end at any delimiter.
        {"[true]", "[ true ]"},
        {"{\"a\":null}", "{ a: null }"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Walk(c.Text), c.Tokens) << c.Text.constData();
}

// Where the input breaks off decides the message. "[tru" and "[1" stop inside a literal or number
// and report the end of input, while "[" and "[1," have no character left with which a value could
// start and report that a value was expected.
TEST(JSONReader, SyntaxErrors)
{
    const struct {
        QByteArray Text;
        QString Message;
    } cases[] = {
        {"[1,]", ValueExpected},
        {"{\"a\":1,}", "Name expected"},
        {"{,}", "Name expected"},
        {"{\"a\" 1}", "Colon expected"},
        {"{\"a\":1 \"b\":2}", "Unterminated object"},
        {"[1 2]", "Unterminated array"},
        {"\"abc\"", TopLevel},
        {"12", TopLevel},
        {"true", TopLevel},
        {"", TopLevel},
        {" \r\n\t", TopLevel},
        {"]", TopLevel},
        {"{}{}", "Multiple root values not allowed"},
        {"[] x", "Multiple root values not allowed"},
        {"[nul]", ValueExpected},
        {"[nullx]", ValueExpected},
        {"[true\"x\"]", ValueExpected},
        {"[tru", EndOfInput},
        {"[01]", ValueExpected},
        {"[-01]", ValueExpected},
        {"[-]", ValueExpected},
        {"[1.]", ValueExpected},
        {"[1e]", ValueExpected},
        {"[1e+]", ValueExpected},
        {"[.5]", ValueExpected},
        {"[+1]", ValueExpected},
        {"[12a]", ValueExpected},
        {"[1-2]", ValueExpected},
        {"[1", EndOfInput},
        {"[", ValueExpected},
        {"[1,", ValueExpected},
        {"{\"a\":", ValueExpected},
        {"{\"a\"", "Colon expected"},
        {"{", "Name expected"},
        {"['a']", ValueExpected},
        // Only "0" to "9" are digits: Latin-1 superscripts are not (the bytes B2 and B9).
        {"[\xB2]", ValueExpected},
        {"[1\xB9]", ValueExpected},
        {"[\xBD]", ValueExpected},
    };
    // The failing text is shown in hex because some rows hold control characters or bytes above
    // 127 that would not print legibly.
    for (const auto& c : cases)
        EXPECT_EQ(WalkError(c.Text), c.Message) << c.Text.toHex().constData();
}

// Callers can catch by class as well as by message, so the types are pinned down separately. The
// end-of-input error belongs to the stream reader's class, not to the JSON reader's.
TEST(JSONReader, ExceptionClasses)
{
    EXPECT_THROW(Walk("[1,]"), TVodJSONReader::EExpectedValue);
    EXPECT_THROW(Walk("{\"a\":1,}"), TVodJSONReader::ENameExpected);
    EXPECT_THROW(Walk("{\"a\" 1}"), TVodJSONReader::EColonExpected);
    EXPECT_THROW(Walk("\"s\""), TVodJSONReader::EObjectOrArrayExpected);
    EXPECT_THROW(Walk("[][]"), TVodJSONReader::EMultipleRootNotAllowed);
    EXPECT_THROW(Walk("[1 1]"), TVodJSONReader::EUnterminatedArray);
    EXPECT_THROW(Walk("{\"a\":1 1}"), TVodJSONReader::EUnterminatedObject);
    EXPECT_THROW(Walk("[1"), TVodJSONStreamReader::EEndOfInputReached);
}

// Both ends of the 64-bit range are here to catch a detour through double: 9223372036854775807
// would become 9223372036854775808 there. The exponent forms are accepted because their value is
// whole, 1.5e3 being 1500.
TEST(JSONReader, IntegersReadExactly)
{
    const struct {
        QByteArray Text;
        qint64 Value;
    } cases[] = {
        {"[0]", 0},
        {"[-0]", 0},
        {"[12]", 12},
        {"[-9223372036854775808]", std::numeric_limits<qint64>::min()},
        {"[9223372036854775807]", std::numeric_limits<qint64>::max()},
        {"[1.5e3]", 1500},
        {"[\"42\"]", 42},
        {"[\"1.5e3\"]", 1500},
        {"[4E0]", 4},
    };
    for (const auto& c : cases) {
        TArrayReader array(c.Text);
        // A quoted number still peeks as text; it is the integer read that converts it.
        EXPECT_EQ(array.Reader.Peek(), c.Text.contains('"') ? jstoText : jstoNumber) << c.Text.constData();
        EXPECT_EQ(array.Reader.ReadInt64(), c.Value) << c.Text.constData();
        // Seeing the closing bracket next proves that the read used up the whole value and nothing
        // after it.
        EXPECT_EQ(array.Reader.Peek(), jstoEndArray);
    }
}

// Two kinds of failure are told apart. Text that is a number but is fractional or out of range
// gives the state error, while text that is no number at all, such as "x", gives the conversion
// error. 9223372036854775808 is just one above the highest 64-bit value.
TEST(JSONReader, NumbersThatDoNotConvert)
{
    const struct {
        QByteArray Text;
        std::function<void(TVodJSONReader&)> Read;
        QString Message;
    } cases[] = {
        {"[9223372036854775808]", [](TVodJSONReader& r) { r.ReadInt64(); }, InvalidState(11)},
        {"[1.5]", [](TVodJSONReader& r) { r.ReadInt64(); }, InvalidState(11)},
        {"[1.5]", [](TVodJSONReader& r) { r.ReadInteger(); }, InvalidState(11)},
        {"[2147483648]", [](TVodJSONReader& r) { r.ReadInteger(); }, InvalidState(11)},
        {"[1e300]", [](TVodJSONReader& r) { r.ReadInt64(); }, InvalidState(11)},
        {"[true]", [](TVodJSONReader& r) { r.ReadInt64(); }, InvalidState(11)},
        {"[null]", [](TVodJSONReader& r) { r.ReadDouble(); }, InvalidState(12)},
        {"[\"x\"]", [](TVodJSONReader& r) { r.ReadInt64(); }, "'x' is not a valid floating point value"},
        {"[\"x\"]", [](TVodJSONReader& r) { r.ReadDouble(); }, "'x' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        // A fresh reader for each row keeps the state left behind by a refused read away from the
        // next row.
        TArrayReader array(c.Text);
        try {
            c.Read(array.Reader);
            // Reached only when the read raised nothing. ADD_FAILURE records the failure without
            // throwing, so the catch below does not see it.
            ADD_FAILURE() << "no error for " << c.Text.constData();
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), c.Message) << c.Text.constData();
        }
    }
    // The outermost int values must still pass, which together with the refused 2147483648 above
    // fixes the upper limit exactly.
    TArrayReader limits("[-2147483648,2147483647,1.5e3]");
    EXPECT_EQ(limits.Reader.ReadInteger(), std::numeric_limits<int>::min());
    EXPECT_EQ(limits.Reader.ReadInteger(), std::numeric_limits<int>::max());
    EXPECT_EQ(limits.Reader.ReadDouble(), 1500.0);
}

// Some methods accept several states but name just one of them: ReadBoolean reports 5 whether true
// or false was hoped for, and ReadString reports 8 although it also takes numbers.
TEST(JSONReader, TypeMismatchNamesTheExpectedState)
{
    const struct {
        QByteArray Text;
        std::function<void(TVodJSONReader&)> Read;
        int State;
    } cases[] = {
        {"[7]", [](TVodJSONReader& r) { r.ReadBeginArray(); }, 3},
        {"[7]", [](TVodJSONReader& r) { r.ReadEndArray(); }, 4},
        {"[7]", [](TVodJSONReader& r) { r.ReadBeginObject(); }, 1},
        {"[7]", [](TVodJSONReader& r) { r.ReadEndObject(); }, 2},
        {"[7]", [](TVodJSONReader& r) { r.ReadName(); }, 10},
        {"[true]", [](TVodJSONReader& r) { r.ReadString(); }, 8},
        {"[7]", [](TVodJSONReader& r) { r.ReadBoolean(); }, 5},
        {"[7]", [](TVodJSONReader& r) { r.ReadNull(); }, 7},
        {"[{}]", [](TVodJSONReader& r) { r.ReadDouble(); }, 12},
    };
    for (const auto& c : cases) {
        TArrayReader array(c.Text);
        try {
            c.Read(array.Reader);
            ADD_FAILURE() << "no error for state " << c.State;
        } catch (const TVodJSONReader::EInvalidStateException& error) {
            EXPECT_EQ(error.Message(), InvalidState(c.State));
        }
    }
}

// With 1 and 253 zeros the number has 254 characters, so the closing bracket is the 255th and is
// still seen. One more zero pushes the bracket to place 256 and the number is refused.
TEST(JSONReader, NumberLengthLimit)
{
    // The character after a number must come within its first 255 characters.
    const QByteArray longest = "1" + QByteArray(253, '0');
    TArrayReader fits("[" + longest + "]");
    // The value is far beyond 64 bits, so it is read as text, where no digit may be lost.
    EXPECT_EQ(fits.Reader.ReadString(), QString::fromLatin1(longest));
    EXPECT_EQ(WalkError("[" + longest + "0]"), ValueExpected);
    // A number past the limit is refused before the end of the input is reached.
    EXPECT_EQ(WalkError("[" + QByteArray(100000, '7')), ValueExpected);
}

// 255 arrays inside one another are read, and opening the 256th raises the error.
TEST(JSONReader, NestingDepth)
{
    const QByteArray deepest = QByteArray(255, '[') + QByteArray(255, ']');
    EXPECT_EQ(WalkError(deepest), QString());
    EXPECT_EQ(WalkError(QByteArray(256, '[') + QByteArray(256, ']')), "Maximum level of nested structured reached.");
    EXPECT_THROW(Walk(QByteArray(256, '[') + QByteArray(256, ']')), TVodJSONReader::ETooManyDepthLevels);

    // SkipValue counts the same depth.
    TArrayReader skip("[" + QByteArray(254, '[') + QByteArray(254, ']') + ",7]");
    // The constructor has already opened one array, so the 254 skipped here reach the limit of 255
    // exactly. Reading 7 afterwards shows that the skip gave back the levels it used.
    skip.Reader.SkipValue();
    EXPECT_EQ(skip.Reader.ReadInteger(), 7);
    TArrayReader tooDeep("[" + QByteArray(255, '[') + QByteArray(255, ']') + "]");
    // One array opened by the constructor and 255 more make 256, one too many.
    EXPECT_THROW(tooDeep.Reader.SkipValue(), TVodJSONReader::ETooManyDepthLevels);
}

TEST(JSONReader, Strings)
{
    TArrayReader array("[\"\\u0041\\\\b\",\"  lead\\u0009\",\"caf\xE9\",\"a\\\"b\",\"x\"]");
    EXPECT_EQ(array.Reader.ReadString(), "A\\b");
    // Blanks at the start of a string belong to it.
    EXPECT_EQ(array.Reader.ReadString(), "  lead\t");
    // Bytes above 127 are Latin-1 characters.
    EXPECT_EQ(array.Reader.ReadString(), QString::fromUtf8("café"));
    // A backslash does not protect a quotation mark: the string ends there, and its text,
    // now ending in a backslash, does not unescape.
    try {
        array.Reader.ReadString();
        ADD_FAILURE() << "a string ending in a backslash read";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Unexpected end of string");
    }
}

TEST(JSONReader, NamesArePeekedAndReadRaw)
{
    TStringStream stream(QByteArray("{ \" sp\\u0041\" : 1, \"b\": 2}"));
    TVodJSONReader reader(&stream);
    reader.ReadBeginObject();
    EXPECT_EQ(reader.PeekName(), " sp\\u0041");
    EXPECT_EQ(reader.PeekName(), " sp\\u0041");
    EXPECT_EQ(reader.ReadName(), " sp\\u0041");
    EXPECT_EQ(reader.PeekName(), QString()) << "a value is next, not a name";
    EXPECT_EQ(reader.ReadInteger(), 1);
    EXPECT_TRUE(reader.HasNext());
    EXPECT_EQ(reader.ReadName(), "b");
    EXPECT_EQ(reader.ReadInteger(), 2);
    // HasNext turns false at the closing brace but leaves it unread, so ReadEndObject is still
    // required.
    EXPECT_FALSE(reader.HasNext());
    reader.ReadEndObject();
    EXPECT_TRUE(reader.Eof());
}

// The nested string "}]" holds closing brackets that must not count towards the depth. An object,
// a number and a string are skipped in turn, and the name read after each shows that the skip
// stopped in the right place.
TEST(JSONReader, SkipValueSkipsWholeValues)
{
    TStringStream stream(QByteArray("{\"a\":{\"b\":[1,{\"c\":\"}]\"}],\"e\":null},\"d\":3,\"s\":\"x\",\"z\":true}"));
    TVodJSONReader reader(&stream);
    reader.ReadBeginObject();
    EXPECT_EQ(reader.ReadName(), "a");
    reader.SkipValue();
    EXPECT_EQ(reader.ReadName(), "d");
    reader.SkipValue();
    EXPECT_EQ(reader.ReadName(), "s");
    reader.SkipValue();
    EXPECT_EQ(reader.ReadName(), "z");
    EXPECT_TRUE(reader.ReadBoolean());
    reader.ReadEndObject();
    EXPECT_EQ(reader.Peek(), jstoEOF);
}

TEST(JSONReader, ReadsFromTheStreamPosition)
{
    TStringStream stream(QByteArray("xx[5]"));
    // Reading begins at the stream's current position, so the two leading letters, which would be
    // a syntax error, are not seen.
    stream.SetPosition(2);
    auto reader = std::make_unique<TVodJSONReader>(&stream);
    reader->ReadBeginArray();
    EXPECT_EQ(reader->ReadInteger(), 5);

    TStringStream chars(QByteArray("ab"));
    TVodJSONStreamReader source(&chars);
    EXPECT_EQ(source.PeekChar(), u'a');
    EXPECT_EQ(source.ReadChar(), u'a');
    // The character put back is read again, so two are left, and moving on by two lands exactly at
    // the end.
    source.Backup(u'a');
    source.MoveNext(2);
    EXPECT_TRUE(source.Eof());
    // At the end ReadChar answers with the null character, while NextChar raises; callers must
    // know which of the two they rely on.
    EXPECT_EQ(source.ReadChar(), QChar(0));
    EXPECT_THROW(source.NextChar(), TVodJSONStreamReader::EEndOfInputReached);
}
