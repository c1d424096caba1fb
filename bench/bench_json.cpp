// Throughput of the JSON reader and writer beside Qt's QJsonDocument, RapidJSON and
// nlohmann-json, on the same document of about 10 MB, in one run. Every reader does the same
// work: every name and string becomes a QString, every number a double, and all checksums
// must agree. Prints MB/s (1 MB = 10^6 bytes of JSON text) of thread CPU time, best of a few
// rounds, and the ratio of ours to each peer (above 1: ours is faster):
//   bench_json [megabytes] [rounds]
#include "platform/rtl/Classes.h"
#include "ui/base/VodJSONReader.h"
#include "ui/base/VodJSONWriter.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRandomGenerator>

#include <cstdio>
#include <functional>
#include <vector>
#include <malloc.h>
#include <time.h>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

// One record of the document: the kinds of value persistence writes.
struct TRecord {
    QString Name;
    QString Caption;
    // Up to 62 bits wide, more than the 53 a double holds exactly, so the readers' checksums take
    // in the rounded value.
    qint64 Id;
    int Count;
    double Ratio;
    bool Enabled;
    QList<qint64> Values;
};

// The fixed seed gives the same records on each run. The length is only estimated at 240 bytes per
// record: a target of 10,000,000 bytes makes 41,667 records, and main measures the real size from
// the written text.
std::vector<TRecord> MakeRecords(qint64 targetBytes)
{
    QRandomGenerator random(42);
    std::vector<TRecord> records;
    qint64 estimate = 0;
    while (estimate < targetBytes) {
        TRecord record;
        record.Name = QStringLiteral("Item%1").arg(records.size());
        // The quotes, the tab and the non-ASCII letter make writers escape and readers unescape,
        // instead of just copying plain text.
        record.Caption = QStringLiteral("Caption with \"quotes\", a tab\t and caf\u00E9 %1").arg(random.bounded(100000));
        // Dropping two bits keeps the value below 2^62, so it stays positive as a qint64.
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

// Produces the text that all the readers are given, and is itself the timed run of our writer. The
// names and their order here must match WriteRapid, and the same names and values must go into
// MakeQtDocument and MakeNlohmannDocument, or the contenders would write different documents.
QByteArray WriteOurs(const std::vector<TRecord>& records)
{
    TMemoryStream stream;
    {
        // The inner block destroys the writer before the stream's bytes are taken.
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

// Builds the tree that toJson writes. QJsonObject keeps its names sorted, so the output has them
// in another order than WriteOurs; the content is the same.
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
    // Peek tells which kind of token comes next and the matching Read call takes it. A case that
    // did not read its token would meet it again on the next turn. The end of the text is the way
    // out of the loop.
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
            // Lengths count UTF-16 units after unescaping, so an escaped é adds 1 and not the six
            // characters of its escape. The peers convert to QString to count the same way.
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
            // Goes through double and then drops the fraction, as the other readers do: 999.7 adds
            // 999. A difference in the last digits of a parsed fraction thus rarely shows in the
            // checksum.
            sum += qint64(reader.ReadDouble());
            break;
        case jstoEOF:
            return sum;
        }
    }
}

// The checksum of ReadOurs taken from a parsed tree: name and string lengths, truncated numbers, 1
// for true, and nothing for false or null. It calls itself for nested arrays and objects. The
// sorted names do no harm, because the order of the additions does not change the sum.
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
    // QJsonValue reports whole numbers as Double too, so this case also covers Id, Count and
    // Values.
    case QJsonValue::Double:
        return qint64(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool();
    default:
        return 0;
    }
}

// ---- RapidJSON -----------------------------------------------------------------------

// SAX handler doing the work ReadOurs does: names and strings to QString, numbers to double.
struct TRapidHandler : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TRapidHandler> {
    qint64 Sum = 0;
    // A handler returns true to let the parse go on; false would stop it with an error.
    bool Null() { return true; }
    bool Bool(bool value)
    {
        Sum += value;
        return true;
    }
    // RapidJSON calls a different function for each form of number: -5 arrives at Int, 5 at Uint,
    // and larger whole numbers at Int64 or Uint64. They all meet here as a double, so that they
    // are rounded as in ReadOurs.
    bool Number(double value)
    {
        Sum += qint64(value);
        return true;
    }
    bool Int(int value) { return Number(double(value)); }
    bool Uint(unsigned value) { return Number(double(value)); }
    bool Int64(int64_t value) { return Number(double(value)); }
    bool Uint64(uint64_t value) { return Number(double(value)); }
    bool Double(double value) { return Number(value); }
    // The QString is made just for its length, because making it is part of the work being
    // compared. The text is converted at once, so the copy flag can be ignored.
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        Sum += QString::fromUtf8(text, length).size();
        return true;
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return String(text, length, copy); }
    bool StartObject() { return true; }
    bool EndObject(rapidjson::SizeType) { return true; }
    bool StartArray() { return true; }
    bool EndArray(rapidjson::SizeType) { return true; }
};

// The flags are a template argument because RapidJSON chooses its number parsing at compile time.
// StringStream reads up to a terminating null, which QByteArray puts after its data. A parse error
// gives -1, which main then reports as a disagreement.
template <unsigned Flags>
qint64 ReadRapidSax(const QByteArray& text)
{
    TRapidHandler handler;
    rapidjson::Reader reader;
    rapidjson::StringStream stream(text.constData());
    if (reader.Parse<Flags>(stream, handler).IsError())
        return -1;
    return handler.Sum;
}

// The same sum as VisitQt over RapidJSON's tree; names and strings are turned into QString here,
// as the tree holds them in UTF-8.
qint64 VisitRapid(const rapidjson::Value& value)
{
    switch (value.GetType()) {
    case rapidjson::kArrayType: {
        qint64 sum = 0;
        for (const rapidjson::Value& item : value.GetArray())
            sum += VisitRapid(item);
        return sum;
    }
    case rapidjson::kObjectType: {
        qint64 sum = 0;
        for (const auto& member : value.GetObject())
            sum += QString::fromUtf8(member.name.GetString(), member.name.GetStringLength()).size() + VisitRapid(member.value);
        return sum;
    }
    case rapidjson::kStringType:
        return QString::fromUtf8(value.GetString(), value.GetStringLength()).size();
    // GetDouble also converts numbers stored as integers, so one case is enough for all of them.
    case rapidjson::kNumberType:
        return qint64(value.GetDouble());
    // RapidJSON has separate types for true and false; false falls to the default with null and
    // adds nothing.
    case rapidjson::kTrueType:
        return 1;
    default:
        return 0;
    }
}

qint64 ReadRapidDom(const QByteArray& text)
{
    rapidjson::Document document;
    document.Parse(text.constData(), size_t(text.size()));
    return document.HasParseError() ? -1 : VisitRapid(document);
}

// The records through RapidJSON's Writer with ASCII output (non-ASCII as \\u escapes, as ours).
qsizetype WriteRapid(const std::vector<TRecord>& records)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::ASCII<>> writer(buffer);
    // The conversion to UTF-8 is inside the timing on purpose: our writer starts from QString as
    // well, so the peer has to pay for getting from there to its own input.
    const auto string = [&](const QString& text) {
        const QByteArray bytes = text.toUtf8();
        writer.String(bytes.constData(), rapidjson::SizeType(bytes.size()));
    };
    writer.StartArray();
    for (const TRecord& record : records) {
        writer.StartObject();
        writer.Key("Name");
        string(record.Name);
        writer.Key("Caption");
        string(record.Caption);
        writer.Key("Id");
        writer.Int64(record.Id);
        writer.Key("Count");
        writer.Int(record.Count);
        writer.Key("Ratio");
        writer.Double(record.Ratio);
        writer.Key("Enabled");
        writer.Bool(record.Enabled);
        writer.Key("Parent");
        writer.Null();
        writer.Key("Values");
        writer.StartArray();
        for (qint64 value : record.Values)
            writer.Int64(value);
        writer.EndArray();
        writer.EndObject();
    }
    writer.EndArray();
    // Just the length is needed, to feed the sink in main; this output is not compared with ours.
    return qsizetype(buffer.GetSize());
}

// ---- nlohmann-json -------------------------------------------------------------------

struct TNlohmannHandler : nlohmann::json_sax<nlohmann::json> {
    qint64 Sum = 0;
    bool null() override { return true; }
    bool boolean(bool value) override
    {
        Sum += value;
        return true;
    }
    // Rounds to double before adding, as the other readers do: 9007199254740993 (2^53 + 1) adds
    // 9007199254740992. Adding the exact integer would make the checksums differ.
    bool number_integer(number_integer_t value) override
    {
        Sum += qint64(double(value));
        return true;
    }
    bool number_unsigned(number_unsigned_t value) override
    {
        Sum += qint64(double(value));
        return true;
    }
    bool number_float(number_float_t value, const string_t&) override
    {
        Sum += qint64(value);
        return true;
    }
    // The parser hands over a std::string, and the QString is made from it for the same reason as
    // in TRapidHandler. Names take this path too, through key.
    bool string(string_t& value) override
    {
        Sum += QString::fromUtf8(value.data(), qsizetype(value.size())).size();
        return true;
    }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t& value) override { return string(value); }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    // Returning false makes sax_parse fail, which ReadNlohmannSax turns into -1.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

qint64 ReadNlohmannSax(const QByteArray& text)
{
    TNlohmannHandler handler;
    if (!nlohmann::json::sax_parse(text.constData(), text.constData() + text.size(), &handler))
        return -1;
    return handler.Sum;
}

// The counterpart of VisitQt and VisitRapid for this library's tree, with the same rules for what
// each kind of value adds.
qint64 VisitNlohmann(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::array: {
        qint64 sum = 0;
        for (const nlohmann::json& item : value)
            sum += VisitNlohmann(item);
        return sum;
    }
    case nlohmann::json::value_t::object: {
        qint64 sum = 0;
        for (auto it = value.begin(); it != value.end(); ++it)
            sum += QString::fromUtf8(it.key().data(), qsizetype(it.key().size())).size() + VisitNlohmann(it.value());
        return sum;
    }
    case nlohmann::json::value_t::string: {
        // Takes a reference to the stored string, so no extra std::string copy is timed.
        const std::string& text = value.get_ref<const std::string&>();
        return QString::fromUtf8(text.data(), qsizetype(text.size())).size();
    }
    // The library keeps signed, unsigned and floating numbers apart; all three are read as double
    // to match the other sums.
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        return qint64(value.get<double>());
    case nlohmann::json::value_t::boolean:
        return value.get<bool>();
    default:
        return 0;
    }
}

// Parses into a tree and then visits it. Malformed text makes parse throw, so there is no -1
// result here.
qint64 ReadNlohmannDom(const QByteArray& text)
{
    return VisitNlohmann(nlohmann::json::parse(text.constData(), text.constData() + text.size()));
}

// The DOM that nlohmann-json's dump writes (built outside the timing, as Qt's).
nlohmann::json MakeNlohmannDocument(const std::vector<TRecord>& records)
{
    nlohmann::json array = nlohmann::json::array();
    for (const TRecord& record : records) {
        nlohmann::json object = nlohmann::json::object();
        object["Name"] = record.Name.toStdString();
        object["Caption"] = record.Caption.toStdString();
        object["Id"] = record.Id;
        object["Count"] = record.Count;
        object["Ratio"] = record.Ratio;
        object["Enabled"] = record.Enabled;
        object["Parent"] = nullptr;
        // Made as an array from the start, because a default json value is null and would stay
        // null if the list were empty.
        nlohmann::json values = nlohmann::json::array();
        for (qint64 value : record.Values)
            values.push_back(value);
        object["Values"] = values;
        array.push_back(std::move(object));
    }
    return array;
}

// The CPU time of the calling thread, in seconds: on a shared, loaded machine it counts the
// work done and not the time spent waiting for a core.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

// The contenders run in turns, one run each per round, so that a change of load hits them
// all alike; each keeps its best CPU time, in seconds. One run of each before the timing
// settles the allocator's state, which otherwise favours whichever comes later.
std::vector<double> BestInTurns(int rounds, const std::vector<std::function<void()>>& runs)
{
    for (const auto& run : runs)
        run();
    // Each slot belongs to the run with the same index, and main reads the results by those
    // numbers. The huge start value loses to any real time.
    std::vector<double> best(runs.size(), 1e300);
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < runs.size(); ++i) {
            const double start = ThreadSeconds();
            runs[i]();
            // The clock is read again right after the run, so the loop's own bookkeeping stays out
            // of the figure.
            best[i] = std::min(best[i], ThreadSeconds() - start);
        }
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
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;

    const std::vector<TRecord> records = MakeRecords(qint64(megabytes * 1e6));
    const QByteArray text = WriteOurs(records);
    // Both peers' trees are built once here, so their write times cover only the step from tree to
    // text, while WriteOurs and WriteRapid go from the records to text.
    const QJsonDocument qtDocument = MakeQtDocument(records);
    // The length of our text in units of 10^6 bytes. The rates of all contenders use it, the
    // writers' too, even where a peer's own output has another length.
    const double size = text.size() / 1e6;

    const nlohmann::json nlohmannDocument = MakeNlohmannDocument(records);

    // Every reader must see the same values.
    constexpr unsigned fullPrecision = rapidjson::kParseFullPrecisionFlag;
    const QJsonDocument parsed = QJsonDocument::fromJson(text);
    // Our reader's sum is the reference. The check comes before any timing, so a reader that skips
    // or misreads values cannot win by doing less work.
    const qint64 expected = ReadOurs(text);
    const qint64 checksums[] = {
        parsed.isNull() ? -1 : VisitQt(parsed.array()),
        ReadRapidSax<rapidjson::kParseDefaultFlags>(text),
        ReadRapidSax<fullPrecision>(text),
        ReadRapidDom(text),
        ReadNlohmannSax(text),
        ReadNlohmannDom(text),
    };
    for (const qint64 checksum : checksums) {
        if (checksum != expected) {
            std::fprintf(stderr, "the readers disagree on the document (%lld, %lld)\n", (long long)expected,
                         (long long)checksum);
            return 1;
        }
    }

    // Collects something from each run, so that the compiler cannot drop work whose result nobody
    // uses.
    qint64 sink = 0;
    // The order of these runs fixes the indices used when printing: ours first, then Qt, RapidJSON
    // and nlohmann-json. The last argument of dump asks for ASCII output, while Qt's toJson leaves
    // non-ASCII text as UTF-8.
    const std::vector<double> writes = BestInTurns(rounds, {
        [&] { sink += WriteOurs(records).size(); },
        [&] { sink += qtDocument.toJson(QJsonDocument::Compact).size(); },
        [&] { sink += WriteRapid(records); },
        [&] { sink += qsizetype(nlohmannDocument.dump(-1, ' ', true).size()); },
    });
    // Qt runs twice: the first time it only parses and takes the length of the outer array, the
    // second time it also visits the values, which is the work the other readers do. Index 0 is
    // ours again.
    const std::vector<double> reads = BestInTurns(rounds, {
        [&] { sink += ReadOurs(text); },
        [&] { sink += QJsonDocument::fromJson(text).array().size(); },
        [&] { sink += VisitQt(QJsonDocument::fromJson(text).array()); },
        [&] { sink += ReadRapidSax<rapidjson::kParseDefaultFlags>(text); },
        [&] { sink += ReadRapidSax<fullPrecision>(text); },
        [&] { sink += ReadRapidDom(text); },
        [&] { sink += ReadNlohmannSax(text); },
        [&] { sink += ReadNlohmannDom(text); },
    });

    // A line per contender: its rate and, for a peer, ours relative to it.
    const auto line = [&](const char* what, double seconds, double ours) {
        // Zero marks our own line, which has no ratio. For a peer, 10 MB in 0.10 s against our
        // 0.05 s prints 100.0 MB/s and 2.00x.
        if (ours > 0)
            std::printf("%-44s %8.1f MB/s   ours %5.2fx\n", what, size / seconds, seconds / ours);
        else
            std::printf("%-44s %8.1f MB/s\n", what, size / seconds);
    };
    std::printf("document: %.2f MB, %zu records, %d rounds in turns (best)\n", size, records.size(), rounds);
    line("write  TVodJSONWriter", writes[0], 0);
    line("write  QJsonDocument::toJson", writes[1], writes[0]);
    line("write  RapidJSON Writer (ASCII output)", writes[2], writes[0]);
    line("write  nlohmann::json::dump (ASCII output)", writes[3], writes[0]);
    line("read   TVodJSONReader (every value)", reads[0], 0);
    line("read   QJsonDocument::fromJson", reads[1], reads[0]);
    line("read   fromJson + visit every value", reads[2], reads[0]);
    line("read   RapidJSON SAX Reader", reads[3], reads[0]);
    line("read   RapidJSON SAX Reader, full precision", reads[4], reads[0]);
    line("read   RapidJSON Document + visit", reads[5], reads[0]);
    line("read   nlohmann::json::sax_parse", reads[6], reads[0]);
    line("read   nlohmann::json::parse + visit", reads[7], reads[0]);
    // Making the exit code depend on sink keeps the sum, and with it the timed work, in use until
    // the end.
    return sink == 42 ? 2 : 0;
}
