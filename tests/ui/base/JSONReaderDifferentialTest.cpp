// The JSON reader against the frozen reference reader (JSONReferenceReader.h): the same calls
// on the same text must give the same tokens, names, strings, numbers (to the bit) and
// errors (class and text), over the hostile corpus, cuts and mutations of a valid document,
// and a deterministic corpus of generated documents: escapes and surrogates, deep nesting,
// numbers of every form and length, keywords in any case, truncations and garbage.
#include "JSONHostileCorpus.h"
#include "JSONReferenceReader.h"

#include "platform/rtl/Classes.h"
#include "ui/base/VodJSONReader.h"
#include "ui/base/VodUtils.h"
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringList>

#include <cstring>
#include <typeinfo>

namespace {

// What one call gave: its result, or the class and text of what it raised.
template <typename Call>
QString Outcome(Call call, bool& syntaxError)
{
    // Handlers are tried in order, so the two specific classes stand before Exception. They leave
    // syntaxError as it was, and the script goes on after them.
    try {
        return call();
    } catch (const TVodJSONReader::EInvalidStateException& error) {
        return QStringLiteral("state error: ") + error.Message();
    } catch (const EConvertError& error) {
        return QStringLiteral("convert error: ") + error.Message();
    } catch (const Exception& error) {
        // The escape decoder's errors leave the reader usable; syntax errors end the walk.
        const QString text = QString::fromLatin1(typeid(error).name()) + QStringLiteral(": ") + error.Message();
        // The reference keeps the dynamic type, so an error raised as plain Exception gives false
        // and an error of a derived class gives true.
        syntaxError = typeid(error) != typeid(Exception);
        return text;
    }
}

// Gives the value's bit pattern in hex, so that doubles that compare equal can still differ in the
// log: 0.0 gives "0" and -0.0 gives "8000000000000000".
QString Bits(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return QString::number(bits, 16);
}

// Drives a reader through a document. Mostly the call that fits the next token, now and
// then another one (the wrong kind, a name peek, a skip, a test), chosen by a generator
// seeded per document so that both readers get the same calls.
template <typename Reader>
QStringList Script(Reader& reader, quint32 seed)
{
    // The draws depend on the tokens seen, so two scripts with one seed make the same calls only
    // as long as their readers agree. After the first difference the logs may drift apart
    // altogether.
    QRandomGenerator random(seed);
    QStringList log;
    bool syntaxError = false;
    // The limit ends a script whose calls stop advancing the reader. Reaching it is no failure in
    // itself; the log simply ends there.
    for (int step = 0; step < 20000 && !syntaxError; ++step) {
        // If Peek raises, the assignment below does not happen and the token stays jstoEOF, so the
        // step is handled like the end of the document.
        TVodJSONToken token = jstoEOF;
        const QString peeked = Outcome(
            [&] {
                token = reader.Peek();
                return QString::number(int(token));
            },
            syntaxError);
        log << QStringLiteral("Peek ") + peeked;
        // At the end of input one step in four still goes on, so that calls made past the end are
        // compared too.
        if (syntaxError || (token == jstoEOF && random.bounded(4) != 0))
            break;
        const int choice = random.bounded(100);
        // Logs the name and the outcome together, for example "ReadInt64 42", and passes on
        // syntaxError, which ends the loop before the next step.
        const auto call = [&](const char* name, auto action) {
            log << QString::fromLatin1(name) + QStringLiteral(" ") + Outcome(action, syntaxError);
        };
        const auto readDouble = [&] { return Bits(reader.ReadDouble()); };
        const auto readInt64 = [&] { return QString::number(reader.ReadInt64()); };
        const auto readInteger = [&] { return QString::number(reader.ReadInteger()); };
        const auto readString = [&] { return QStringLiteral("\"") + reader.ReadString() + QStringLiteral("\""); };
        // Three steps in four make the fitting call; the others fall through to the second switch,
        // which ignores the token.
        if (choice < 75) {
            // The fitting call.
            switch (token) {
            case jstoBeginObject:
                call("ReadBeginObject", [&] { reader.ReadBeginObject(); return QString(); });
                break;
            case jstoEndObject:
                call("ReadEndObject", [&] { reader.ReadEndObject(); return QString(); });
                break;
            case jstoBeginArray:
                call("ReadBeginArray", [&] { reader.ReadBeginArray(); return QString(); });
                break;
            case jstoEndArray:
                call("ReadEndArray", [&] { reader.ReadEndArray(); return QString(); });
                break;
            case jstoName:
                // The peek comes right before the read of the same name, so a peek that changed
                // the reader's state differently would show up in the next entry.
                if (random.bounded(3) == 0)
                    call("PeekName", [&] { return reader.PeekName(); });
                call("ReadName", [&] { return reader.ReadName(); });
                break;
            case jstoBoolean:
                call("ReadBoolean", [&] { return QString::number(reader.ReadBoolean()); });
                break;
            case jstoNull:
                call("ReadNull", [&] { reader.ReadNull(); return QString(); });
                break;
            case jstoText:
            case jstoNumber:
                // Text draws from six, so half of the reads are ReadString and half try a
                // conversion of the quoted text. A number draws from four, so one read in four
                // takes it as a string.
                switch (random.bounded(token == jstoText ? 6 : 4)) {
                case 0:
                    call("ReadDouble", readDouble);
                    break;
                case 1:
                    call("ReadInt64", readInt64);
                    break;
                case 2:
                    call("ReadInteger", readInteger);
                    break;
                default:
                    call("ReadString", readString);
                    break;
                }
                break;
            case jstoEOF:
                call("Eof", [&] { return QString::number(reader.Eof()); });
                break;
            }
            continue;
        }
        // Any call, fitting or not.
        switch (random.bounded(16)) {
        case 0:
            call("ReadBeginObject", [&] { reader.ReadBeginObject(); return QString(); });
            break;
        case 1:
            call("ReadEndObject", [&] { reader.ReadEndObject(); return QString(); });
            break;
        case 2:
            call("ReadBeginArray", [&] { reader.ReadBeginArray(); return QString(); });
            break;
        case 3:
            call("ReadEndArray", [&] { reader.ReadEndArray(); return QString(); });
            break;
        case 4:
            call("ReadName", [&] { return reader.ReadName(); });
            break;
        case 5:
            call("PeekName", [&] { return reader.PeekName(); });
            break;
        case 6:
            call("ReadBoolean", [&] { return QString::number(reader.ReadBoolean()); });
            break;
        case 7:
            call("ReadNull", [&] { reader.ReadNull(); return QString(); });
            break;
        case 8:
            call("ReadString", readString);
            break;
        case 9:
            call("ReadDouble", readDouble);
            break;
        case 10:
            call("ReadInt64", readInt64);
            break;
        case 11:
            call("ReadInteger", readInteger);
            break;
        // SkipValue holds two of the sixteen cases, and the default below is left with the single
        // value 15.
        case 12:
        case 13:
            call("SkipValue", [&] { reader.SkipValue(); return QString(); });
            break;
        case 14:
            call("HasNext", [&] { return QString::number(reader.HasNext()); });
            break;
        default:
            call("IsNull", [&] { return QString::number(reader.IsNull()); });
            break;
        }
    }
    return log;
}

// Both readers over text with the same calls; the first difference fails the test.
void ExpectSame(const QByteArray& text, quint32 seed)
{
    // The reader keeps working on this stream, so the stream is declared first and destroyed last.
    // The reference takes the bytes directly.
    TStringStream stream(text);
    TVodJSONReader reader(&stream);
    json_reference::TReader reference(text);
    // Each reader runs its whole script alone, and the logs are compared only afterwards.
    const QStringList actual = Script(reader, seed);
    const QStringList expected = Script(reference, seed);
    // Runs to the end of the longer log. With 5 entries against 7, index 5 compares "<end>" with a
    // real entry, so a log that merely stops early is also reported.
    for (qsizetype i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        const QString got = actual.value(i, QStringLiteral("<end>"));
        const QString want = expected.value(i, QStringLiteral("<end>"));
        if (got != want) {
            ADD_FAILURE() << "call " << i << ": " << got.toStdString() << " instead of " << want.toStdString()
                          << "\n  document (hex, first 200 bytes): " << text.left(200).toHex().constData()
                          << "\n  seed " << seed;
            // Later entries may differ only because of this one, so nothing more is reported for
            // the document.
            return;
        }
    }
}

// ---- Generated documents -----------------------------------------------------------

class TDocumentMaker {
public:
    // Builds JSON-like text by recursive descent: Document opens one Container, which calls Value
    // for its elements, and Value may open a Container again. Small random chances drop or swap
    // punctuation on the way, so many documents are nearly valid. The one generator is never
    // reseeded, so a document depends on those made before it.
    explicit TDocumentMaker(quint32 seed) : FRandom(seed) {}

    QByteArray Document()
    {
        FText.clear();
        FDepth = 0;
        // One in twenty goes as deep as the reader allows and past it.
        FDeep = FRandom.bounded(20) == 0;
        // A deep document gets a limit of 250 to 259 levels, any other 1 to 8.
        FMaxDepth = FDeep ? 250 + FRandom.bounded(10) : 1 + FRandom.bounded(8);
        Blank();
        Container();
        Blank();
        if (FRandom.bounded(10) == 0)
            Garbage();
        return FText;
    }

private:
    // Adds a blank with a chance of one in four and then tries again, so three calls in four add
    // nothing.
    void Blank()
    {
        static const char blanks[] = " \t\r\n\f";
        while (FRandom.bounded(4) == 0)
            FText += blanks[FRandom.bounded(5)];
    }

    void Garbage()
    {
        // The list holds a NUL byte, so its length comes from sizeof, less the terminator, and not
        // from a string search.
        static const char pieces[] = "{}[]\":,\\-+.eE0129tfnTFNu \x00\x7F\x80\xB2\xB9\xFF'#/;";
        for (int i = FRandom.bounded(1, 5); i > 0; --i)
            FText += FRandom.bounded(3) ? pieces[FRandom.bounded(int(sizeof pieces) - 1)] : char(FRandom.bounded(256));
    }

    void Container()
    {
        const bool object = FRandom.bounded(2);
        FText += object ? '{' : '[';
        ++FDepth;
        // At the depth limit a container holds at most one element, and Value then makes no
        // further container. Above it a deep document gets exactly one element per level, which
        // makes a chain instead of a tree that would grow exponentially. With a limit of 255, the
        // chain runs from depth 1 to 255 and ends in an empty container or a single scalar.
        const int count = FDepth >= FMaxDepth ? FRandom.bounded(2) : FDeep ? 1 : FRandom.bounded(6);
        for (int i = 0; i < count; ++i) {
            // One comma in sixty is left out, and so is one colon in sixty below.
            if (i > 0)
                FText += FRandom.bounded(60) ? "," : "";
            Blank();
            if (object) {
                Quoted(false);
                Blank();
                FText += FRandom.bounded(60) ? ":" : "";
                Blank();
            }
            Value();
            Blank();
            if (FRandom.bounded(200) == 0)
                Garbage();
        }
        // This also happens in an empty container, which then reads "[,]" or "{,}".
        if (FRandom.bounded(80) == 0)
            FText += ',';
        --FDepth;
        // One container in eighty is closed with the bracket of the other kind.
        FText += FRandom.bounded(80) ? (object ? '}' : ']') : (object ? ']' : '}');
    }

    void Value()
    {
        // Below the depth limit an ordinary document gets 2 containers, 3 strings, 5 numbers and 2
        // keywords in 12 draws. At the limit the container draws fall through to strings. In a
        // deep document every draw gives a container until the limit is reached.
        const int kind = FRandom.bounded(12);
        if ((kind < 2 || FDeep) && FDepth < FMaxDepth)
            Container();
        else if (kind < 5)
            Quoted(true);
        else if (kind < 10)
            Number();
        else
            Keyword();
    }

    // A string or name: plain text, escapes good and bad, surrogates, bytes above 127 and
    // control characters; now and then a number in quotes.
    void Quoted(bool value)
    {
        FText += '"';
        // Only values get a quoted number, never names; the script's numeric reads of text tokens
        // then have something to convert.
        if (value && FRandom.bounded(5) == 0) {
            static const char* const numbers[] = {"42", "-7", "1.5e3", "1,5", " 12 ", "x", "", "1e999", "2.5",
                                                  "9223372036854775807", "9223372036854775808", "-0", "0x10", "4E0"};
            FText += numbers[FRandom.bounded(int(std::size(numbers)))];
        } else {
            static const char* const pieces[] = {"a", "Name", " ", "caf", "\\\\", "\\u0041", "\\u00E9", "\\u00e9",
                                                 "\\uD83D\\uDE00", "\\uD800", "\\uDFFF", "\\uFFFF", "\\u0000",
                                                 "\\u12G4", "\\u12", "\\n", "\\x41", "\\/", "\\", "\xE9", "\xFF",
                                                 "\x01", "\t", "{", "]", ":", ",", "'"};
            for (int i = FRandom.bounded(8); i > 0; --i)
                FText += pieces[FRandom.bounded(int(std::size(pieces)))];
        }
        // One string in a hundred stays open and runs on into the text that follows it.
        if (FRandom.bounded(100))
            FText += '"';
    }

    // One number in five comes from the fixed list, one in five is a long one near the length
    // limit, and the other three are put together from random parts.
    void Number()
    {
        static const char* const fixed[] = {"0", "-0", "12", "-9223372036854775808", "9223372036854775807",
                                            "9223372036854775808", "-9223372036854775809", "18446744073709551616",
                                            "2147483647", "2147483648", "-2147483648", "-2147483649", "1.5",
                                            "1.5e3", "-2.25E-2", "7e+1", "4E0", "0.5", "0e1", "1e308", "1e309",
                                            "-1e-400", "4.9e-324", "2.2250738585072014e-308", "0.1",
                                            "123456789012345678901234567890", "01", "-01", "-", "1.", "1e", "1e+",
                                            ".5", "+1", "12a", "1-2", "1..2", "0x10", "1e+-1", "--1", "1.5.5",
                                            "1E5e", "00", "-.5", "1\"", "NaN", "Infinity"};
        switch (FRandom.bounded(5)) {
        case 0:
            FText += fixed[FRandom.bounded(int(std::size(fixed)))];
            break;
        case 1: {
            // Around the length limit: 254 characters may be read, 255 may not.
            const int length = 250 + FRandom.bounded(8);
            QByteArray digits(length, '0');
            digits[0] = '1';
            // The point replaces a digit instead of being inserted, so the length stays as drawn.
            if (FRandom.bounded(2))
                digits[1] = '.';
            FText += digits;
            break;
        }
        default: {
            if (FRandom.bounded(3) == 0)
                FText += '-';
            // The first digit is 1 to 9 and up to 20 more follow, which goes past the 19 digits of
            // the largest 64-bit integer. The exponent below goes up to 399, past the range of a
            // double.
            FText += QByteArray::number(FRandom.bounded(1, 10));
            for (int i = FRandom.bounded(21); i > 0; --i)
                FText += char('0' + FRandom.bounded(10));
            if (FRandom.bounded(2)) {
                FText += '.';
                for (int i = FRandom.bounded(1, 18); i > 0; --i)
                    FText += char('0' + FRandom.bounded(10));
            }
            if (FRandom.bounded(3) == 0) {
                FText += "eE"[FRandom.bounded(2)];
                if (FRandom.bounded(2))
                    FText += "+-"[FRandom.bounded(2)];
                FText += QByteArray::number(FRandom.bounded(400));
            }
            break;
        }
        }
    }

    void Keyword()
    {
        // Half of the entries are whole words in various cases, the other half are cut short or
        // run on.
        static const char* const keywords[] = {"true", "false", "null", "TRUE", "False", "NULL", "nUlL", "tru",
                                               "nul", "nullx", "truex", "fals", "t", "n"};
        FText += keywords[FRandom.bounded(int(std::size(keywords)))];
    }

    QRandomGenerator FRandom;
    QByteArray FText;
    // Number of containers open at the moment; Container raises and lowers it in pairs, so it is
    // back at 0 when a document ends.
    int FDepth = 0;
    int FMaxDepth = 0;
    bool FDeep = false;
};

// Restores the decimal separator after a test changes it.
class TDecimalSeparator {
public:
    // The old separator is saved in the initializer list, before the body overwrites the global
    // setting.
    explicit TDecimalSeparator(QChar separator) : FSaved(FormatSettings.DecimalSeparator)
    {
        FormatSettings.DecimalSeparator = separator;
    }
    ~TDecimalSeparator() { FormatSettings.DecimalSeparator = FSaved; }

private:
    QChar FSaved;
};

// Every document of the corpus under both readers, each with a few call scripts.
void ExpectSameOverCorpus()
{
    // Each call gets its own seed, counted up from 1. The generators below have constant seeds as
    // well, so each run of this function makes the same documents and scripts, and a reported seed
    // belongs to the same document again.
    quint32 seed = 1;
    for (const QByteArray& text : JsonHostileCorpus())
        for (int script = 0; script < 3; ++script)
            ExpectSame(text, seed++);

    // Numbers around the length limit, ended by a delimiter, by another character or by the
    // end of input (where the limit and the end meet, which error wins matters).
    for (int length = 250; length <= 258; ++length) {
        // The sign or prefix counts towards the length: "-" with length - 1 digits is again length
        // characters long.
        for (const QByteArray& body : {QByteArray(length, '7'), "-" + QByteArray(length - 1, '7'),
                                       "0." + QByteArray(length - 2, '5'), "1e" + QByteArray(length - 2, '0')}) {
            for (const QByteArray& after : {QByteArray(), QByteArray("]"), QByteArray("x"), QByteArray(" ")})
                ExpectSame("[" + body + after, seed++);
        }
    }

    const QByteArray valid = JsonValidDocument();
    for (int length = 0; length <= valid.size(); ++length)
        ExpectSame(valid.left(length), seed++);
    QRandomGenerator random(4242);
    for (int round = 0; round < 1000; ++round) {
        QByteArray text = valid;
        for (int edit = 1 + random.bounded(4); edit > 0; --edit) {
            // The position may equal the size. Nothing can be replaced there, so the byte is then
            // always inserted, which appends it.
            const int position = random.bounded(int(text.size()) + 1);
            const char byte = char(random.bounded(256));
            if (random.bounded(2) && position < text.size())
                text[position] = byte;
            else
                text.insert(position, byte);
        }
        ExpectSame(text, seed++);
    }

    // The maker has its own generator; the cuts below draw from the one that made the mutations.
    TDocumentMaker maker(20260101);
    for (int round = 0; round < 4000; ++round) {
        QByteArray text = maker.Document();
        // A quarter cut off somewhere.
        if (random.bounded(4) == 0)
            text.truncate(random.bounded(int(text.size()) + 1));
        ExpectSame(text, seed++);
    }
}

} // namespace

TEST(JSONReaderDifferential, AgreesWithTheReferenceReader)
{
    ExpectSameOverCorpus();
}

// With "," as the decimal separator a number's text no longer converts as it stands.
TEST(JSONReaderDifferential, AgreesWithTheReferenceUnderAnotherDecimalSeparator)
{
    // The guard needs a name: an unnamed temporary would restore the separator at the end of this
    // statement, before the corpus runs.
    const TDecimalSeparator comma(u',');
    ExpectSameOverCorpus();
}

// The escape decoder on its own, for UTF-16 text and for one-byte text.
TEST(JSONReaderDifferential, UnescapeAgreesWithTheReference)
{
    static const char* const texts[] = {"", "plain", "\\\\", "a\\\\b", "\\u0041", "x\\u00e9y\\u00E9", "\\uD83D\\uDE00",
                                        "\\", "ab\\", "\\n", "a\\u12G4", "\\u12", "\\u", "\\\\\\", "\\\\u0041",
                                        "\xE9\\u0041\xFF", "\\U0041", "\\u 041"};
    for (const char* text : texts) {
        const QByteArray bytes(text);
        // Latin-1 maps each byte to the character of the same code, so the wide and the one-byte
        // form hold the same text and can share one expected result.
        const QString wide = QString::fromLatin1(bytes);
        // Outcome asks for the flag, but there is no walk to stop here.
        bool unused = false;
        const QString expected = Outcome([&] { return json_reference::TReader::Unescape(wide); }, unused);
        EXPECT_EQ(Outcome([&] { return TVodUtils::UnescapeString(wide); }, unused), expected) << text;
        EXPECT_EQ(Outcome([&] { return TVodUtils::UnescapeString(QLatin1StringView(bytes)); }, unused), expected)
            << text;
    }
}
