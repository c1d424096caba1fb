#pragma once
// A pull reader for JSON text. The caller asks what comes next (Peek) and consumes one token
// at a time (ReadBeginObject, ReadName, ReadString, ...). A stack of scopes tells where a
// comma, colon, name or closing bracket is due; each kind of syntax error raises its own
// exception class. The JSON persistence (VodPersistence.h) reads properties through it.
//
// Accepted text: an object or an array at the top level; strings in double quotes whose only
// escapes are a doubled backslash and \u with four hexadecimal digits (a backslash does not
// protect a quotation mark); literals true, false and null in any letter case; numbers of
// at most 254 characters with the digits "0" to "9". At most 255 objects and arrays may be
// open at once. The input is read one byte per character (Latin-1): text outside ASCII
// has to arrive as \u escapes, as the JSON writer produces it.
//
// Error model: every syntax error raises the exception of the table below with its fixed
// text, after which the reader is not used further. Reading a token as the wrong kind
// raises EInvalidStateException naming the expected state by its number. Number
// conversions of quoted text raise EConvertError. No input makes the reader crash or loop:
// every call consumes input or raises.
//
// Thread-safety: a reader belongs to one thread at a time.
#include "platform/core/Component.h"
#include "ui/base/VodTypes_JSON.h"

#include <QByteArray>

class TStream;

// The scopes of the reader's and the writer's stacks, one byte each.
enum class TVodJSONScope : quint8 {
    EmptyDocument = 0,
    EmptyArray = 1,
    EmptyObject = 2,
    NonEmptyDocument = 3,
    NonEmptyArray = 4,
    NonEmptyObject = 5,
    DanglingName = 6,
};

// The kinds of token Peek reports.
enum TVodJSONToken {
    jstoBeginObject,
    jstoEndObject,
    jstoBeginArray,
    jstoEndArray,
    jstoName,
    jstoBoolean,
    jstoNull,
    jstoText,
    jstoNumber,
    jstoEOF,
};

// The character source: a private copy of the caller's stream, read one byte per character.
class TVodJSONStreamReader : public TObject {
    WL_CLASS(TVodJSONStreamReader, TObject)
public:
    // "End of JSON input reached."
    class EEndOfInputReached : public Exception {
    public:
        EEndOfInputReached();
    };

    // Copies the rest of aStream, from its current position, into the reader; the caller's
    // stream may be freed afterwards.
    explicit TVodJSONStreamReader(TStream* aStream);

    // The next character, #0 at the end of input.
    QChar ReadChar();
    // The next character; raises EEndOfInputReached at the end of input.
    QChar NextChar();
    // The next character without consuming it (#0 at the end).
    QChar PeekChar() const;
    // Moves back by one character (c is not used).
    void Backup(QChar c);
    // Skips Count characters (not past the end).
    void MoveNext(int Count);
    // The read position is at the end.
    bool Eof() const { return FPosition >= FReadBuffer.size(); }

    VOD_JSON_MEMBERS

private:
    friend class TVodJSONReader;
    QByteArray FReadBuffer;
    qsizetype FPosition = 0;
};

class TVodJSONReader : public TObject {
    WL_CLASS(TVodJSONReader, TObject)
public:
    // What the reader has recognised and not yet consumed.
    enum TVodJSONState {
        jstNone,
        jstBeginObject,
        jstEndObject,
        jstBeginArray,
        jstEndArray,
        jstTrue,
        jstFalse,
        jstNull,
        jstDoubleQuoted,
        jstBuffered,
        jstDoubleQuotedName,
        jstInt64,
        jstNumber,
        jstEOF,
    };

    // "Invalid Json parser state. Expected state: <ordinal of the expected TVodJSONState>"
    class EInvalidStateException : public Exception {
    public:
        explicit EInvalidStateException(TVodJSONState expected);
    };
    // "Unterminated array": neither "," nor "]" after an array element.
    class EUnterminatedArray : public Exception {
    public:
        EUnterminatedArray();
    };
    // "Unterminated object": neither "," nor "}" after a member.
    class EUnterminatedObject : public Exception {
    public:
        EUnterminatedObject();
    };
    // "Name expected": no quotation mark where a member name is due.
    class ENameExpected : public Exception {
    public:
        ENameExpected();
    };
    // "Colon expected"
    class EColonExpected : public Exception {
    public:
        EColonExpected();
    };
    // "Multiple root values not allowed": more than whitespace after the root value.
    class EMultipleRootNotAllowed : public Exception {
    public:
        EMultipleRootNotAllowed();
    };
    // "Value expected but invalid character found": a bad literal or number, or no value.
    class EExpectedValue : public Exception {
    public:
        EExpectedValue();
    };
    // "Object or array expected as top-level value"
    class EObjectOrArrayExpected : public Exception {
    public:
        EObjectOrArrayExpected();
    };
    // "Maximum level of nested structured reached.": a 256th open object or array.
    class ETooManyDepthLevels : public Exception {
    public:
        ETooManyDepthLevels();
    };

    // Reads the rest of AStream from its current position (copied at once).
    explicit TVodJSONReader(TStream* AStream);
    ~TVodJSONReader() override;
    TVodJSONReader(const TVodJSONReader&) = delete;
    TVodJSONReader& operator=(const TVodJSONReader&) = delete;

    // The kind of the next token, recognising it when needed.
    TVodJSONToken Peek() { return TokenOf(Peeked()); }
    // False when the next token ends an object or array.
    bool HasNext();
    bool IsNull() { return Peek() == jstoNull; }
    bool Eof() { return Peek() == jstoEOF; }

    // Consume that token (else EInvalidStateException with 3, 4, 1, 2).
    void ReadBeginArray();
    void ReadEndArray();
    void ReadBeginObject();
    void ReadEndObject();
    // Consumes a member name and returns the text between its quotes, escapes unresolved
    // (else EInvalidStateException with 10).
    QString ReadName();
    // The next member name without consuming it; "" when the next token is no name.
    QString PeekName();
    // Consumes a string, number or buffered value and returns its text with escapes
    // resolved (else EInvalidStateException with 8); a bad escape raises the escape
    // decoder's exception.
    QString ReadString();
    // Consumes true or false (else EInvalidStateException with 5).
    bool ReadBoolean();
    // Consumes null (else EInvalidStateException with 7).
    void ReadNull();
    // A number, or a string holding one (FormatSettings' decimal separator); a text that
    // does not convert raises EConvertError; another token EInvalidStateException with 12.
    double ReadDouble();
    // An integer, or a number or string holding a whole value; EInvalidStateException with
    // 11 for anything else (a fraction, a value beyond 64 bits, another token).
    qint64 ReadInt64();
    // As ReadInt64 within the 32-bit range.
    int ReadInteger();
    // Consumes the next value whole, nested objects and arrays included (a name alone when
    // the next token is a name).
    void SkipValue();

    // Where the reader stands among the tokens: the open scopes and the token peeked but not
    // yet read.
    struct TCursor {
        TVodJSONScope Stack[256] = {};
        int StackSize = 1;
        TVodJSONState Peeked = jstNone;
        qint64 PeekedInt64 = 0;
        // The text of a peeked number, which stays in the reader's buffer.
        qsizetype PeekedNumberStart = 0;
        qsizetype PeekedNumberLength = 0;
        QString PeekedString;
    };
    // A place in the input to come back to: after Restore the reader reads the same tokens
    // again from there (a reader of an object's members looks ahead for some of them).
    struct TBookmark {
        qsizetype Position = 0;
        TCursor Cursor;
    };
    TBookmark Bookmark() const;
    void Restore(const TBookmark& bookmark);

    VOD_JSON_MEMBERS

private:
    // The state of the next token, recognising it when none is pending.
    TVodJSONState Peeked()
    {
        if (FCursor.Peeked == jstNone)
            FCursor.Peeked = DoPeek();
        return FCursor.Peeked;
    }
    static TVodJSONToken TokenOf(TVodJSONState state)
    {
        static constexpr TVodJSONToken tokens[] = {
            jstoEOF, // jstNone has no token: NoToken raises
            jstoBeginObject, jstoEndObject, jstoBeginArray, jstoEndArray, jstoBoolean, jstoBoolean,
            jstoNull, jstoText, jstoText, jstoName, jstoNumber, jstoNumber, jstoEOF,
        };
        if (state == jstNone)
            NoToken();
        return tokens[state];
    }
    [[noreturn]] static void NoToken();
    TVodJSONState DoPeek();
    TVodJSONState PeekValue(TVodJSONScope scope);
    TVodJSONState PeekKeyword();
    TVodJSONState PeekNumber();
    // Skips whitespace and returns the next character (0-255) without consuming it; -1 when
    // only whitespace is left.
    int NextSignificant();
    // Moves past the current character.
    void Consume();
    void Push(TVodJSONScope scope);
    void Pop() { --FCursor.StackSize; }
    TVodJSONScope& Top() { return FCursor.Stack[FCursor.StackSize - 1]; }
    // The text of a quoted string or name up to the closing quotation mark, which is consumed.
    QString ReadQuoted();
    // Moves past the closing quotation mark; the length of the text before it.
    qsizetype SkipQuoted();
    QString NumberText() const;
    // The number text of jstNumber as a double (FormatSettings' decimal separator).
    double NumberValue() const;
    // jstDoubleQuoted and jstNumber as the text ReadInt64/ReadInteger convert.
    qint64 ReadWholeNumber(qint64 lowest, qint64 highest);

    TVodJSONStreamReader* FReader;
    TCursor FCursor;
    // Names read lately, by a hash of their text (ReadName).
    static constexpr qsizetype MaxCachedNameLength = 32;
    QString FNames[64];
};
