// Throughput of the JSON reader and writer beside Qt's QJsonDocument, on the same document
// of about 10 MB, in one run. Prints MB/s (1 MB = 10^6 bytes of JSON text), best of a few
// rounds:
//   bench_json [megabytes] [rounds]
#include "platform/rtl/Classes.h"
#include "ui/base/VodJSONReader.h"
#include "ui/base/VodJSONWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRandomGenerator>

#include <cstdio>
#include <functional>
#include <malloc.h>

namespace {

// One record of the document: the kinds of value persistence writes.
struct TRecord {
    QString Name;
    QString Caption;
    qint64 Id;
    int Count;
    double Ratio;
    bool Enabled;
    QList<qint64> Values;
};

std::vector<TRecord> MakeRecords(qint64 targetBytes)
{
    QRandomGenerator random(42);
    std::vector<TRecord> records;
    qint64 estimate = 0;
    while (estimate < targetBytes) {
        TRecord record;
        record.Name = QStringLiteral("Item%1").arg(records.size());
        record.Caption = QStringLiteral("Caption with \"quotes\", a tab\t and caf\u00E9 %1").arg(random.bounded(100000));
        record.Id = qint64(random.generate64() >> 2);
        record.Count = random.bounded(-1000000, 1000000);
        record.Ratio = random.generateDouble() * 1000.0;
        record.Enabled = random.bounded(2);
        for (int i = 0; i < 8; ++i)
            record.Values << random.bounded(100000);
        records.push_back(record);
        estimate += 240;
    }
    return records;
}

QByteArray WriteOurs(const std::vector<TRecord>& records)
{
    TMemoryStream stream;
    {
        TVodJSONWriter writer(&stream);
        writer.WriteBeginArray();
        for (const TRecord& record : records) {
            writer.WriteBeginObject()
                .WriteName(QStringLiteral("Name"))
                .WriteString(record.Name)
                .WriteName(QStringLiteral("Caption"))
                .WriteString(record.Caption)
                .WriteName(QStringLiteral("Id"))
                .WriteInteger(record.Id)
                .WriteName(QStringLiteral("Count"))
                .WriteInteger(record.Count)
                .WriteName(QStringLiteral("Ratio"))
                .WriteDouble(record.Ratio)
                .WriteName(QStringLiteral("Enabled"))
                .WriteBoolean(record.Enabled)
                .WriteName(QStringLiteral("Parent"))
                .WriteNull()
                .WriteName(QStringLiteral("Values"))
                .WriteBeginArray();
            for (qint64 value : record.Values)
                writer.WriteInteger(value);
            writer.WriteEndArray().WriteEndObject();
        }
        writer.WriteEndArray();
    }
    return stream.Bytes();
}

QJsonDocument MakeQtDocument(const std::vector<TRecord>& records)
{
    QJsonArray array;
    for (const TRecord& record : records) {
        QJsonObject object;
        object.insert(QStringLiteral("Name"), record.Name);
        object.insert(QStringLiteral("Caption"), record.Caption);
        object.insert(QStringLiteral("Id"), record.Id);
        object.insert(QStringLiteral("Count"), record.Count);
        object.insert(QStringLiteral("Ratio"), record.Ratio);
        object.insert(QStringLiteral("Enabled"), record.Enabled);
        object.insert(QStringLiteral("Parent"), QJsonValue::Null);
        QJsonArray values;
        for (qint64 value : record.Values)
            values.append(value);
        object.insert(QStringLiteral("Values"), values);
        array.append(object);
    }
    return QJsonDocument(array);
}

// Reads every token, converting each value to its C++ type; returns a checksum.
qint64 ReadOurs(const QByteArray& text)
{
    TStringStream stream(text);
    TVodJSONReader reader(&stream);
    qint64 sum = 0;
    for (;;) {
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
            sum += reader.ReadName().size();
            break;
        case jstoBoolean:
            sum += reader.ReadBoolean();
            break;
        case jstoNull:
            reader.ReadNull();
            break;
        case jstoText:
            sum += reader.ReadString().size();
            break;
        case jstoNumber:
            sum += qint64(reader.ReadDouble());
            break;
        case jstoEOF:
            return sum;
        }
    }
}

qint64 VisitQt(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Array: {
        qint64 sum = 0;
        for (const QJsonValue& item : value.toArray())
            sum += VisitQt(item);
        return sum;
    }
    case QJsonValue::Object: {
        qint64 sum = 0;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            sum += it.key().size() + VisitQt(it.value());
        return sum;
    }
    case QJsonValue::String:
        return value.toString().size();
    case QJsonValue::Double:
        return qint64(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool();
    default:
        return 0;
    }
}

// Best time of rounds runs after one run that is not timed (it settles the allocator's
// state, which otherwise favours whichever test comes later), in seconds.
double Best(int rounds, const std::function<void()>& run)
{
    run();
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Large buffers stay in the heap between rounds, so the rounds time the code and not the
    // page faults of fresh memory mappings (which dominate on a loaded virtual machine).
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 10.0;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;

    const std::vector<TRecord> records = MakeRecords(qint64(megabytes * 1e6));
    const QByteArray text = WriteOurs(records);
    const QJsonDocument qtDocument = MakeQtDocument(records);
    const double size = text.size() / 1e6;

    // Both readers must see the same values.
    const QJsonDocument parsed = QJsonDocument::fromJson(text);
    if (parsed.isNull() || VisitQt(parsed.array()) != ReadOurs(text)) {
        std::fprintf(stderr, "the readers disagree on the document\n");
        return 1;
    }

    qint64 sink = 0;
    const double ourWrite = Best(rounds, [&] { sink += WriteOurs(records).size(); });
    const double qtWrite = Best(rounds, [&] { sink += qtDocument.toJson(QJsonDocument::Compact).size(); });
    const double ourRead = Best(rounds, [&] { sink += ReadOurs(text); });
    const double qtParse = Best(rounds, [&] { sink += QJsonDocument::fromJson(text).array().size(); });
    const double qtRead = Best(rounds, [&] { sink += VisitQt(QJsonDocument::fromJson(text).array()); });

    std::printf("document: %.2f MB, %zu records, %d rounds (best)\n", size, records.size(), rounds);
    std::printf("write  TVodJSONWriter                 %8.1f MB/s\n", size / ourWrite);
    std::printf("write  QJsonDocument::toJson          %8.1f MB/s\n", size / qtWrite);
    std::printf("read   TVodJSONReader (every value)   %8.1f MB/s\n", size / ourRead);
    std::printf("read   QJsonDocument::fromJson        %8.1f MB/s\n", size / qtParse);
    std::printf("read   fromJson + visit every value   %8.1f MB/s\n", size / qtRead);
    return sink == 42 ? 2 : 0;
}
