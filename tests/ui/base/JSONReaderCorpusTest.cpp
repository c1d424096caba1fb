// Broken and hostile JSON: the reader and the persistence either read it or raise an
// exception of the system; they never crash, hang or throw anything else.
#include "JSONHostileCorpus.h"
#include "JSONTestClasses.h"

#include "platform/rtl/Classes.h"
#include "ui/base/VodJSONReader.h"
#include "ui/base/VodPersistence.h"
#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

// Walks the whole document with Peek and the typed reads, numbers through every
// conversion, and the same again with SkipValue for each value.
void WalkEverything(const QByteArray& text)
{
    {
        TStringStream stream(text);
        TVodJSONReader reader(&stream);
        for (int steps = 0; steps < 1000000; ++steps) {
            switch (reader.Peek()) {
            case jstoBeginObject:
                reader.ReadBeginObject();
                break;
            case jstoEndObject:
                reader.ReadEndObject();
                break;
            case jstoBeginArray:
                reader.ReadBeginArray();
                break;
            case jstoEndArray:
                reader.ReadEndArray();
                break;
            case jstoName:
                reader.PeekName();
                reader.ReadName();
                break;
            case jstoBoolean:
                reader.ReadBoolean();
                break;
            case jstoNull:
                reader.ReadNull();
                break;
            case jstoText:
                reader.ReadString();
                break;
            case jstoNumber:
                try {
                    reader.ReadInt64();
                } catch (const TVodJSONReader::EInvalidStateException&) {
                    reader.ReadDouble(); // the number stays buffered after a failed whole read
                }
                break;
            case jstoEOF:
                return;
            }
        }
        FAIL() << "the reader did not finish";
    }
}

void SkipEverything(const QByteArray& text)
{
    TStringStream stream(text);
    TVodJSONReader reader(&stream);
    for (int steps = 0; steps < 1000000 && !reader.Eof(); ++steps)
        reader.SkipValue();
}

// Runs action on text; anything but success or an Exception of the system fails the test.
void ExpectControlled(const char* what, const QByteArray& text, const std::function<void(const QByteArray&)>& action)
{
    try {
        action(text);
    } catch (const Exception&) {
    } catch (const std::exception& error) {
        ADD_FAILURE() << what << ": " << error.what() << " for " << text.left(80).toHex().constData();
    } catch (...) {
        ADD_FAILURE() << what << ": unknown exception for " << text.left(80).toHex().constData();
    }
}

void ExpectControlled(const QByteArray& text)
{
    ExpectControlled("walk", text, WalkEverything);
    ExpectControlled("skip", text, SkipEverything);
    ExpectControlled("load", text, [](const QByteArray& bytes) {
        TJsonOwner owner;
        TStringStream stream(bytes);
        TVodPersistence::LoadSettingsFromStream(&owner, &stream);
    });
    ExpectControlled("read", text, [](const QByteArray& bytes) {
        TStringStream stream(bytes);
        TVodReader reader(&stream);
        delete reader.Read(QStringLiteral("TObject"));
    });
}

} // namespace

TEST(JSONReaderCorpus, HostileInputs)
{
    RegisterJsonTestClasses();
    for (const QByteArray& text : JsonHostileCorpus())
        ExpectControlled(text);

    // Every cut of a valid document.
    const QByteArray Valid = JsonValidDocument();
    for (int length = 0; length <= Valid.size(); ++length)
        ExpectControlled(Valid.left(length));

    // Mutations of a valid document: bytes changed, removed and inserted.
    QRandomGenerator random(777);
    const char interesting[] = "{}[]\":,\\-+.eE0129tfn \x00\x80\xFF";
    for (int round = 0; round < 1500; ++round) {
        QByteArray text = Valid;
        const int edits = 1 + random.bounded(4);
        for (int edit = 0; edit < edits; ++edit) {
            const int position = random.bounded(int(text.size()) + 1);
            const char byte = random.bounded(2) ? interesting[random.bounded(int(sizeof interesting) - 1)]
                                                : char(random.bounded(256));
            switch (random.bounded(3)) {
            case 0:
                if (position < text.size())
                    text[position] = byte;
                break;
            case 1:
                text.remove(position, 1 + random.bounded(8));
                break;
            default:
                text.insert(position, byte);
                break;
            }
        }
        ExpectControlled(text);
    }
}
