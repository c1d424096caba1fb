#pragma once
// A JSON writer that writes token by token: the caller opens and closes objects and arrays
// and writes names and values; the writer puts in commas, colons, line breaks and
// indentation and refuses every call that would make the nesting invalid. Every writing
// call returns the writer, so calls chain:
//
//   TVodJSONWriter writer(&stream);
//   writer.WriteBeginObject().WriteName("a").WriteInteger(1).WriteEndObject();
//
// The text is buffered and reaches the caller's stream in one copy when the writer is
// destroyed (at the stream's position at that time); a writer that is never destroyed
// writes nothing. With IndentLength 0 (the default) the text has no whitespace; with n > 0
// every element starts a new line (CR LF) indented by n spaces per level and names are
// followed by ": ". Strings are escaped with TVodUtils::EscapeString, so the text is ASCII.
//
// Error model: each misuse raises the exception named on it below with its fixed text.
// What the call wrote before its check failed stays in the buffer, so the document is not
// repaired: discard a writer that raised.
//
// Thread-safety: a writer belongs to one thread at a time.
#include "platform/core/Component.h"
#include "ui/base/VodJSONReader.h"
#include "ui/base/VodTypes_JSON.h"

#include <QByteArray>

class TStream;

// The text sink: buffers every piece of text and copies it into the caller's stream when
// destroyed.
class TVodJSONStreamWriter : public TObject {
    WL_CLASS(TVodJSONStreamWriter, TObject)
public:
    explicit TVodJSONStreamWriter(TStream* AStream);
    // Copies the buffered text into the caller's stream at its position.
    ~TVodJSONStreamWriter() override;
    TVodJSONStreamWriter(const TVodJSONStreamWriter&) = delete;
    TVodJSONStreamWriter& operator=(const TVodJSONStreamWriter&) = delete;

    // Appends the text, one byte per character (Latin-1; characters above U+00FF become "?").
    void Write(const QString& Value);
    void Write(const char* Value);

    VOD_JSON_MEMBERS

private:
    friend class TVodJSONWriter;
    TStream* FStream;
    QByteArray FWriteBuffer;
};

class TVodJSONWriter : public TObject {
    WL_CLASS(TVodJSONWriter, TObject)
public:
    // "Cannot write name in current Json scope": a name outside an object.
    class ECannotWriteName : public Exception {
    public:
        ECannotWriteName();
    };
    // "Multiple root values not allowed": a second root value.
    class EMultipleRootNotAllowed : public Exception {
    public:
        EMultipleRootNotAllowed();
    };
    // "Object or array expected as top-level value": a plain value as the root.
    class EObjectOrArrayExpected : public Exception {
    public:
        EObjectOrArrayExpected();
    };
    // "Invalid nesting. Not all arrays/objects were properly closed.": a value without a
    // name in an object, an end that does not match, or Close on an unfinished document.
    class EInvalidNesting : public Exception {
    public:
        EInvalidNesting();
    };
    // "Json value missing": a name given and no value for it.
    class EMissingValue : public Exception {
    public:
        EMissingValue();
    };
    // "Maximum level of nested structured reached.": a 256th open object or array.
    class ETooManyDepthLevels : public Exception {
    public:
        ETooManyDepthLevels();
    };
    // "Json is still empty. Cannot perform operation."
    class EEmptyJson : public Exception {
    public:
        EEmptyJson();
    };
    // "Cannot write empty name"
    class EEmptyName : public Exception {
    public:
        EEmptyName();
    };

    // Writes into AStream (not owned) when the writer is destroyed.
    explicit TVodJSONWriter(TStream* AStream);
    // Hands the buffered text to the stream.
    ~TVodJSONWriter() override;
    TVodJSONWriter(const TVodJSONWriter&) = delete;
    TVodJSONWriter& operator=(const TVodJSONWriter&) = delete;

    // Spaces per level; 0 or less for compact text.
    int IndentLength() const { return int(FIndent.size()); }
    void SetIndentLength(int value);

    TVodJSONWriter& WriteBeginObject();
    TVodJSONWriter& WriteBeginArray();
    TVodJSONWriter& WriteEndObject();
    TVodJSONWriter& WriteEndArray();
    // Keeps Name as the pending member name, written with the next value.
    TVodJSONWriter& WriteName(const QString& Name);
    // A quoted string, escaped.
    TVodJSONWriter& WriteString(const QString& Value);
    // A quoted string written as it is.
    TVodJSONWriter& WriteRawString(const QString& Value);
    TVodJSONWriter& WriteBoolean(bool Value);
    TVodJSONWriter& WriteNull();
    TVodJSONWriter& WriteInteger(qint64 Value);
    // The number as FloatToStr writes it (15 significant digits, "E" exponent) with
    // FormatSettings' decimal separator; the persistence sets it to "." while it writes.
    TVodJSONWriter& WriteDouble(double Value);
    // Checks that exactly one complete root value was written (else EInvalidNesting).
    // The text still reaches the stream only when the writer is destroyed.
    void Close();

    VOD_JSON_MEMBERS

private:
    void NewLine();
    // Writes the pending name, if any.
    void WriteDeferredName();
    // The separator, comma or line break due before a value; root checks.
    void BeforeValue(bool structured);
    TVodJSONWriter& Open(TVodJSONScope scope, char bracket);
    TVodJSONWriter& CloseScope(TVodJSONScope empty, TVodJSONScope nonEmpty, char bracket);
    TVodJSONWriter& WriteValueText(const char* text, qsizetype length);
    void AppendQuoted(const QString& text);
    TVodJSONScope& Top() { return FStack[FStackSize - 1]; }

    TVodJSONStreamWriter* FWriter;
    TVodJSONScope FStack[256] = {};
    int FStackSize = 1;
    QByteArray FIndent;
    QByteArray FSeparator = ":";
    QString FDeferredName;
    bool FHasDeferredName = false;
    bool FClosed = false;
};
