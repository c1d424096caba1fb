// The JSON writer: layout, misuse errors, depth, escaping, and what the reader makes of it.
#include "platform/rtl/Classes.h"
#include "ui/base/VodJSONReader.h"
#include "ui/base/VodJSONWriter.h"
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <functional>

namespace {

// The text that writing produces once the writer is destroyed.
QByteArray Written(const std::function<void(TVodJSONWriter&)>& write, int indentLength = 0)
{
    TStringStream stream;
    {
        // The writer lives in its own block because its text reaches the stream only when it is
        // destroyed; reading the stream inside the block would give an empty text.
        TVodJSONWriter writer(&stream);
        writer.SetIndentLength(indentLength);
        write(writer);
    }
    return stream.DataString();
}

// One number and one nested array are enough to show the separators, the space after a colon and
// two levels of indentation. Both scopes are closed, so the text is a complete document.
void WriteSample(TVodJSONWriter& writer)
{
    writer.WriteBeginObject()
        .WriteName("a")
        .WriteInteger(1)
        .WriteName("b")
        .WriteBeginArray()
        .WriteInteger(1)
        .WriteInteger(2)
        .WriteEndArray()
        .WriteEndObject();
}

} // namespace

TEST(JSONWriter, IndentedAndCompactLayout)
{
    // Each level adds the indent length: names stand at 2 blanks and array items at 4. Lines end
    // in CR LF, and nothing follows the last brace.
    EXPECT_EQ(Written(WriteSample, 2), QByteArray("{\r\n"
                                                  "  \"a\": 1,\r\n"
                                                  "  \"b\": [\r\n"
                                                  "    1,\r\n"
                                                  "    2\r\n"
                                                  "  ]\r\n"
                                                  "}"));
    EXPECT_EQ(Written(WriteSample, 0), QByteArray("{\"a\":1,\"b\":[1,2]}"));
    // A negative length gives the same compact text as 0.
    EXPECT_EQ(Written(WriteSample, -3), QByteArray("{\"a\":1,\"b\":[1,2]}"));
    // Empty containers stay on their line.
    EXPECT_EQ(Written([](TVodJSONWriter& w) { w.WriteBeginArray().WriteBeginObject().WriteEndObject().WriteBeginArray().WriteEndArray().WriteEndArray(); }, 1),
              QByteArray("[\r\n {},\r\n []\r\n]"));

    TStringStream stream;
    TVodJSONWriter writer(&stream);
    writer.SetIndentLength(4);
    EXPECT_EQ(writer.IndentLength(), 4);
    writer.SetIndentLength(0);
    EXPECT_EQ(writer.IndentLength(), 0);
}

TEST(JSONWriter, Values)
{
    // The lowest qint64 has to come out digit for digit. WriteString escapes the quote and the
    // backslash but leaves the slash, whereas WriteRawString only puts quotes around its text: q"s
    // stays as it is, so its caller has to escape beforehand.
    EXPECT_EQ(Written([](TVodJSONWriter& w) {
                  w.WriteBeginArray()
                      .WriteInteger(std::numeric_limits<qint64>::min())
                      .WriteDouble(1.5)
                      .WriteDouble(1e20)
                      .WriteBoolean(true)
                      .WriteBoolean(false)
                      .WriteNull()
                      .WriteString("q\"s\\/")
                      .WriteRawString("q\"s")
                      .WriteEndArray();
              }),
              QByteArray("[-9223372036854775808,1.5,1E20,true,false,null,\"q\\u0022s\\u005C/\",\"q\"s\"]"));
}

TEST(JSONWriter, StringEscapes)
{
    // The string with the zero character is built from QChar values, since a plain literal would
    // end at the zero. 0x7F marks the upper edge of what is written unescaped.
    const struct {
        QString Value;
        QByteArray Text;
    } cases[] = {
        {QString::fromUtf8("é"), "\"\\u00E9\""},
        {QString::fromUtf8("€"), "\"\\u20AC\""},
        {"\n\r\t\b\f", "\"\\u000A\\u000D\\u0009\\u0008\\u000C\""},
        // Control characters outside the escape table are escaped too, never written raw.
        {QString(QChar(0x01)) + QChar(0x1F) + QChar(0x00), "\"\\u0001\\u001F\\u0000\""},
        {QString(QChar(0x7F)), "\"\x7F\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Written([&](TVodJSONWriter& w) { w.WriteBeginArray().WriteString(c.Value).WriteEndArray(); }),
                  "[" + c.Text + "]");
        // The same text is expected for a name as for a string value. The null is there because a
        // name must be followed by a value.
        EXPECT_EQ(Written([&](TVodJSONWriter& w) { w.WriteBeginObject().WriteName(c.Value).WriteNull().WriteEndObject(); }),
                  "{" + c.Text + ":null}");
    }
}

TEST(JSONWriter, Misuse)
{
    // The error may come from any call of a chain. For a name in an array the test does not tell
    // whether WriteName or the value after it raises, only that the message is right.
    const struct {
        std::function<void(TVodJSONWriter&)> Write;
        QString Message;
    } cases[] = {
        {[](TVodJSONWriter& w) { w.WriteString("x"); }, "Object or array expected as top-level value"},
        {[](TVodJSONWriter& w) { w.WriteInteger(1); }, "Object or array expected as top-level value"},
        {[](TVodJSONWriter& w) { w.WriteNull(); }, "Object or array expected as top-level value"},
        {[](TVodJSONWriter& w) { w.WriteBeginObject().WriteEndObject().WriteBeginObject(); }, "Multiple root values not allowed"},
        {[](TVodJSONWriter& w) { w.WriteBeginObject().WriteInteger(1); }, "Invalid nesting. Not all arrays/objects were properly closed."},
        {[](TVodJSONWriter& w) { w.WriteBeginObject().WriteName("a").WriteName("b"); }, "Json value missing"},
        {[](TVodJSONWriter& w) { w.WriteBeginObject().WriteName("a").WriteEndObject(); }, "Json value missing"},
        {[](TVodJSONWriter& w) { w.WriteBeginObject().WriteName(""); }, "Cannot write empty name"},
        {[](TVodJSONWriter& w) { w.WriteBeginArray().WriteName("a").WriteInteger(1); }, "Cannot write name in current Json scope"},
        {[](TVodJSONWriter& w) { w.WriteBeginObject().WriteEndArray(); }, "Invalid nesting. Not all arrays/objects were properly closed."},
        {[](TVodJSONWriter& w) { w.WriteBeginArray().WriteEndObject(); }, "Invalid nesting. Not all arrays/objects were properly closed."},
        {[](TVodJSONWriter& w) { w.WriteBeginArray().Close(); }, "Invalid nesting. Not all arrays/objects were properly closed."},
        {[](TVodJSONWriter& w) { w.Close(); }, "Invalid nesting. Not all arrays/objects were properly closed."},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh writer, so the state left by one error cannot influence the next.
        TStringStream stream;
        TVodJSONWriter writer(&stream);
        try {
            c.Write(writer);
            ADD_FAILURE() << "no error, expected " << c.Message.toStdString();
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), c.Message);
        }
    }
    TStringStream stream;
    TVodJSONWriter writer(&stream);
    // A refused top-level value does not spoil the writer: the same one then writes an array and
    // closes. After that the document is complete, and a second root is refused.
    EXPECT_THROW(writer.WriteString("x"), TVodJSONWriter::EObjectOrArrayExpected);
    writer.WriteBeginArray().WriteEndArray();
    EXPECT_NO_THROW(writer.Close());
    EXPECT_THROW(writer.WriteBeginArray(), TVodJSONWriter::EMultipleRootNotAllowed);
}

TEST(JSONWriter, NestingDepth)
{
    TStringStream stream;
    TVodJSONWriter writer(&stream);
    // 255 open arrays are accepted and the 256th is refused.
    for (int level = 0; level < 255; ++level)
        writer.WriteBeginArray();
    EXPECT_THROW(writer.WriteBeginArray(), TVodJSONWriter::ETooManyDepthLevels);
}

TEST(JSONWriter, TextReachesTheStreamWhenTheWriterIsDestroyed)
{
    TStringStream stream(QByteArray("xy"));
    // The position is moved behind the two bytes already there, so the text is added after them
    // instead of over them.
    stream.SetPosition(2);
    {
        TVodJSONWriter writer(&stream);
        writer.WriteBeginArray().WriteEndArray();
        writer.Close();
        // Close checks the nesting but does not hand over the text; the stream still holds only
        // its old bytes until the writer's block ends.
        EXPECT_EQ(stream.DataString(), QByteArray("xy"));
    }
    EXPECT_EQ(stream.DataString(), QByteArray("xy[]"));
}

// Whatever string the writer writes, the reader gives back: escapes, control characters,
// blanks at either end and characters beyond Latin-1.
TEST(JSONWriter, ReaderReadsBackEveryString)
{
    // The fixed seed gives the same strings on every run, so a failure can be repeated.
    QRandomGenerator random(20240517);
    QStringList values = {"", " ", "  lead", "trail  ", "\\", "\"", "\\u0041", QString(QChar(0)), "\r\n"};
    for (int count = 0; count < 300; ++count) {
        QString value;
        const int length = random.bounded(12);
        for (int i = 0; i < length; ++i) {
            const int range = random.bounded(3);
            // The three ranges are ASCII with its control characters, Latin-1, and everything from
            // the blank up to 0xD7FF. The upper bound is exclusive and stops before the
            // surrogates, so no half of a pair is produced.
            value += QChar(char16_t(range == 0 ? random.bounded(0x80) : range == 1 ? random.bounded(0x100) : random.bounded(0x20, 0xD800)));
        }
        values << value;
    }
    const QByteArray text = Written([&](TVodJSONWriter& w) {
        w.WriteBeginObject();
        for (int index = 0; index < values.size(); ++index)
            w.WriteName(QString::number(index)).WriteString(values[index]);
        w.WriteEndObject();
    }, 2);
    // Without the cast a byte of 0x80 or more would be negative where char is signed, and would
    // pass the comparison.
    for (const char byte : text)
        ASSERT_LT(uchar(byte), 0x80) << "the text is ASCII";

    TStringStream stream(text);
    TVodJSONReader reader(&stream);
    reader.ReadBeginObject();
    for (int index = 0; index < values.size(); ++index) {
        // These assertions stop the test, because after one mismatch the reader would be out of
        // step with the list and each later index would fail as well.
        ASSERT_EQ(reader.ReadName(), QString::number(index));
        ASSERT_EQ(reader.ReadString(), values[index]) << index;
    }
    reader.ReadEndObject();
    EXPECT_TRUE(reader.Eof());
}
