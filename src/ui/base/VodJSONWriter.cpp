/*
 * Turns a sequence of calls into JSON text and rejects those that would break the nesting. A stack
 * of scopes records the state of each open level. For a value, WriteDeferredName puts out a
 * pending name, BeforeValue adds the comma, separator or line break due and moves the scope on,
 * and then the text follows. Opening pushes a scope and closing pops it. The text collects in the
 * sink's byte buffer, which goes to the stream when the writer is destroyed, so the stream has to
 * outlive the writer.
 */
#include "ui/base/VodJSONWriter.h"

#include "platform/rtl/Classes.h"
#include "ui/base/VodUtils.h"

#include <algorithm>
#include <charconv>

namespace {

// True when EscapeString would return the text unchanged: printable ASCII without the
// quotation mark and the backslash. Such text (most names and values) is copied directly.
bool NeedsNoEscape(const QString& text)
{
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code < 0x20 || code >= 0x80 || code == u'"' || code == u'\\')
            return false;
    }
    return true;
}

// Appends text one byte per character; characters above U+00FF become "?", as in the
// Latin-1 code page. The buffer grows geometrically (resize alone would grow it exactly,
// copying the whole text for every piece).
void AppendLatin1(QByteArray& buffer, const QString& text)
{
    // An offset, not a pointer, is kept across the growth, since reserve and resize may move the
    // data. With 60 of 64 bytes used, 10 more need 70 and reserve asks for max(70, 192) = 192.
    const qsizetype start = buffer.size();
    if (buffer.capacity() < start + text.size())
        buffer.reserve(std::max(start + text.size(), 2 * buffer.capacity() + 64));
    buffer.resize(start + text.size());
    char* out = buffer.data() + start;
    for (const QChar c : text)
        *out++ = c.unicode() <= 0xFF ? char(c.unicode()) : '?';
}

} // namespace

// ---- TVodJSONStreamWriter ------------------------------------------------------------

TVodJSONStreamWriter::TVodJSONStreamWriter(TStream* AStream) : FStream(AStream) {}

TVodJSONStreamWriter::~TVodJSONStreamWriter()
{
    if (FStream && !FWriteBuffer.isEmpty()) {
        // Destructors are noexcept by default, so an exception that got out would end in
        // std::terminate.
        try {
            FStream->WriteBuffer(FWriteBuffer);
        } catch (...) {
            // A destructor cannot report; the stream's short write is lost with the writer.
        }
    }
}

void TVodJSONStreamWriter::Write(const QString& Value)
{
    AppendLatin1(FWriteBuffer, Value);
}

void TVodJSONStreamWriter::Write(const char* Value)
{
    FWriteBuffer.append(Value);
}

// ---- Exceptions ----------------------------------------------------------------------

TVodJSONWriter::ECannotWriteName::ECannotWriteName()
    : Exception(QStringLiteral("Cannot write name in current Json scope"))
{
}
TVodJSONWriter::EMultipleRootNotAllowed::EMultipleRootNotAllowed()
    : Exception(QStringLiteral("Multiple root values not allowed"))
{
}
TVodJSONWriter::EObjectOrArrayExpected::EObjectOrArrayExpected()
    : Exception(QStringLiteral("Object or array expected as top-level value"))
{
}
TVodJSONWriter::EInvalidNesting::EInvalidNesting()
    : Exception(QStringLiteral("Invalid nesting. Not all arrays/objects were properly closed."))
{
}
TVodJSONWriter::EMissingValue::EMissingValue() : Exception(QStringLiteral("Json value missing")) {}
TVodJSONWriter::ETooManyDepthLevels::ETooManyDepthLevels()
    : Exception(QStringLiteral("Maximum level of nested structured reached."))
{
}
TVodJSONWriter::EEmptyJson::EEmptyJson() : Exception(QStringLiteral("Json is still empty. Cannot perform operation."))
{
}
TVodJSONWriter::EEmptyName::EEmptyName() : Exception(QStringLiteral("Cannot write empty name")) {}

// ---- TVodJSONWriter ------------------------------------------------------------------

TVodJSONWriter::TVodJSONWriter(TStream* AStream) : FWriter(new TVodJSONStreamWriter(AStream))
{
    // The document itself is level 0 of the stack. CloseScope accepts objects and arrays alone, so
    // this entry is not popped and Top() keeps a valid index.
    FStack[0] = TVodJSONScope::EmptyDocument;
}

TVodJSONWriter::~TVodJSONWriter()
{
    delete FWriter;
}

// Affects text written from now on, so set it before the first value if the layout is to be
// uniform.
void TVodJSONWriter::SetIndentLength(int value)
{
    if (value > 0) {
        FIndent = QByteArray(value, ' ');
        FSeparator = ": ";
    } else {
        FIndent.clear();
        FSeparator = ":";
    }
}

void TVodJSONWriter::NewLine()
{
    if (FIndent.isEmpty())
        return;
    QByteArray& buffer = FWriter->FWriteBuffer;
    buffer.append("\r\n");
    // Level 0 is the document and gets no indent: inside a root object FStackSize is 2, which
    // gives one FIndent.
    for (int level = 1; level < FStackSize; ++level)
        buffer.append(FIndent);
}

void TVodJSONWriter::AppendQuoted(const QString& text)
{
    QByteArray& buffer = FWriter->FWriteBuffer;
    buffer.append('"');
    AppendLatin1(buffer, text);
    buffer.append('"');
}

// Runs before every value. The comma between members is written with the name, and the
// DanglingName state left behind makes BeforeValue write the separator. A name given inside an
// array or at the root raises here, at the next value, and not in WriteName.
void TVodJSONWriter::WriteDeferredName()
{
    if (!FHasDeferredName)
        return;
    TVodJSONScope& top = Top();
    if (top == TVodJSONScope::NonEmptyObject)
        FWriter->FWriteBuffer.append(',');
    else if (top != TVodJSONScope::EmptyObject)
        throw ECannotWriteName();
    NewLine();
    top = TVodJSONScope::DanglingName;
    AppendQuoted(NeedsNoEscape(FDeferredName) ? FDeferredName : TVodUtils::EscapeString(FDeferredName));
    FDeferredName.clear();
    FHasDeferredName = false;
}

// Moves the enclosing scope on before the value is written. For [1,2] the first value turns
// EmptyArray into NonEmptyArray without a comma; the second finds NonEmptyArray and writes one. In
// an object a value is accepted right after its name, in state DanglingName.
void TVodJSONWriter::BeforeValue(bool structured)
{
    TVodJSONScope& top = Top();
    switch (top) {
    case TVodJSONScope::EmptyDocument:
        if (!structured)
            throw EObjectOrArrayExpected();
        top = TVodJSONScope::NonEmptyDocument;
        return;
    case TVodJSONScope::EmptyArray:
        top = TVodJSONScope::NonEmptyArray;
        NewLine();
        return;
    case TVodJSONScope::NonEmptyArray:
        FWriter->FWriteBuffer.append(',');
        NewLine();
        return;
    case TVodJSONScope::DanglingName:
        FWriter->FWriteBuffer.append(FSeparator);
        top = TVodJSONScope::NonEmptyObject;
        return;
    case TVodJSONScope::NonEmptyDocument:
        throw EMultipleRootNotAllowed();
    case TVodJSONScope::EmptyObject:
    case TVodJSONScope::NonEmptyObject:
        throw EInvalidNesting();
    }
}

TVodJSONWriter& TVodJSONWriter::Open(TVodJSONScope scope, char bracket)
{
    WriteDeferredName();
    BeforeValue(true);
    // Entry 0 is the document, which leaves room for 255 open levels. BeforeValue has already
    // marked the parent as non-empty, so closing the new scope needs no change there.
    if (FStackSize >= 256)
        throw ETooManyDepthLevels();
    FStack[FStackSize++] = scope;
    FWriter->FWriteBuffer.append(bracket);
    return *this;
}

TVodJSONWriter& TVodJSONWriter::CloseScope(TVodJSONScope empty, TVodJSONScope nonEmpty, char bracket)
{
    const TVodJSONScope top = Top();
    if (top != empty && top != nonEmpty)
        throw EInvalidNesting();
    if (FHasDeferredName)
        throw EMissingValue();
    // Popped before the line break, so the bracket lines up with the parent's indentation. An
    // empty scope gets no break and stays {} or [].
    --FStackSize;
    if (top == nonEmpty)
        NewLine();
    FWriter->FWriteBuffer.append(bracket);
    return *this;
}

TVodJSONWriter& TVodJSONWriter::WriteBeginObject()
{
    return Open(TVodJSONScope::EmptyObject, '{');
}

TVodJSONWriter& TVodJSONWriter::WriteBeginArray()
{
    return Open(TVodJSONScope::EmptyArray, '[');
}

TVodJSONWriter& TVodJSONWriter::WriteEndObject()
{
    return CloseScope(TVodJSONScope::EmptyObject, TVodJSONScope::NonEmptyObject, '}');
}

TVodJSONWriter& TVodJSONWriter::WriteEndArray()
{
    return CloseScope(TVodJSONScope::EmptyArray, TVodJSONScope::NonEmptyArray, ']');
}

TVodJSONWriter& TVodJSONWriter::WriteName(const QString& Name)
{
    if (Name.isEmpty())
        throw EEmptyName();
    if (FHasDeferredName)
        throw EMissingValue();
    if (FStackSize == 0)
        throw EEmptyJson();
    FDeferredName = Name;
    FHasDeferredName = true;
    return *this;
}

// Puts text out without quotes or escaping, so callers pass a finished JSON token.
TVodJSONWriter& TVodJSONWriter::WriteValueText(const char* text, qsizetype length)
{
    WriteDeferredName();
    BeforeValue(false);
    FWriter->FWriteBuffer.append(text, length);
    return *this;
}

TVodJSONWriter& TVodJSONWriter::WriteString(const QString& Value)
{
    WriteDeferredName();
    BeforeValue(false);
    AppendQuoted(NeedsNoEscape(Value) ? Value : TVodUtils::EscapeString(Value));
    return *this;
}

// The caller must have escaped Value; a quotation mark in it would end the string early.
TVodJSONWriter& TVodJSONWriter::WriteRawString(const QString& Value)
{
    WriteDeferredName();
    BeforeValue(false);
    AppendQuoted(Value);
    return *this;
}

TVodJSONWriter& TVodJSONWriter::WriteBoolean(bool Value)
{
    return Value ? WriteValueText("true", 4) : WriteValueText("false", 5);
}

TVodJSONWriter& TVodJSONWriter::WriteNull()
{
    return WriteValueText("null", 4);
}

TVodJSONWriter& TVodJSONWriter::WriteInteger(qint64 Value)
{
    // The longest value, -9223372036854775808, takes 20 characters. to_chars adds no terminating
    // zero, so the length comes from end.ptr.
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, Value);
    return WriteValueText(digits, end.ptr - digits);
}

TVodJSONWriter& TVodJSONWriter::WriteDouble(double Value)
{
    const QByteArray text = FloatToStr(Value).toLatin1();
    return WriteValueText(text.constData(), text.size());
}

void TVodJSONWriter::Close()
{
    // A stack deeper than 1 has an open scope; a root still at EmptyDocument means that no value
    // was written.
    if (FStackSize > 1 || Top() != TVodJSONScope::NonEmptyDocument)
        throw EInvalidNesting();
    FClosed = true;
}
