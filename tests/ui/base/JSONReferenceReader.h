#pragma once
// The reference JSON reader: a frozen copy of the pull reader as it was before it was made
// faster, kept only so that the differential test can check that TVodJSONReader still agrees
// with it on every token, value and error. It is never changed to follow the production
// reader; a difference between the two is a fault of the production reader (or a deliberate
// change of behaviour, which must then be argued and made here as well).
//
// It raises the production reader's exception classes with the same texts, so both sides'
// errors compare by class and message.
#include "ui/base/VodJSONReader.h"

#include <QByteArray>
#include <QString>

namespace json_reference {

class TReader {
public:
    using TState = TVodJSONReader::TVodJSONState;

    explicit TReader(const QByteArray& text) : FData(text) { FStack[0] = TVodJSONScope::EmptyDocument; }

    TVodJSONToken Peek();
    bool HasNext();
    bool IsNull() { return Peek() == jstoNull; }
    bool Eof() { return Peek() == jstoEOF; }
    void ReadBeginArray();
    void ReadEndArray();
    void ReadBeginObject();
    void ReadEndObject();
    QString ReadName();
    QString PeekName();
    QString ReadString();
    bool ReadBoolean();
    void ReadNull();
    double ReadDouble();
    qint64 ReadInt64();
    int ReadInteger();
    void SkipValue();

    // The escape decoder of the string values, as it was.
    static QString Unescape(const QString& value);

private:
    TState DoPeek();
    TState PeekValue(TVodJSONScope scope);
    TState PeekKeyword();
    TState PeekNumber();
    int NextSignificant();
    void Consume();
    void Push(TVodJSONScope scope);
    void Pop() { --FStackSize; }
    TVodJSONScope& Top() { return FStack[FStackSize - 1]; }
    QString ReadQuoted();
    QString NumberText() const;
    qint64 ReadWholeNumber(qint64 lowest, qint64 highest);

    QByteArray FData;
    qsizetype FPosition = 0;
    TVodJSONScope FStack[256] = {};
    int FStackSize = 1;
    TState FPeeked = TVodJSONReader::jstNone;
    qint64 FPeekedInt64 = 0;
    char FPeekedNumber[256] = {};
    int FPeekedNumberLength = 0;
    QString FPeekedString;
};

} // namespace json_reference
