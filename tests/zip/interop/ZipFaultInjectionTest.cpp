// Random walks of the writing operations over archives that python's zipfile writes in odd but
// legal shapes (a directory in another order than the data, a stub before the ZIP data with
// offsets counted from either start, folder items, two items of one name, Zip64 records, data
// descriptors, archive and item comments). Each call runs once as it is and then again with
// a write failing as on a full disk at its Nth write, and with a source file vanishing at its
// Mth item, every question answered each way. After each call the archive is either the one
// a small model of the operation expects, read back by python (names as a multiset, every
// item's bytes and comment, the archive comment), or byte for byte what it was before.
//
// The run is seeded: WIRELOOK_ZIP_FAULT_SEED replays one; a failure prints the seed, the walk,
// the step, the call and the fault. The default run uses DefaultSeed, the slow run a new seed.
#include "platform/rtl/StreamWriteFault.h"
#include "platform/rtl/FileAttributes.h"
#include "support/FileBytes.h"
#include "zip/ZFExcept.h"
#include "zip/ZipArchiver.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <sys/stat.h>
#include <chrono>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <tuple>

namespace {

constexpr uint64_t DefaultSeed = 12345;

const char* const GeneratorScript = R"PY(
import io, json, random, sys, warnings
warnings.simplefilter('ignore')
out, seed, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])

class Unseekable:
    def __init__(self): self.buffer = io.BytesIO()
    def write(self, data): return self.buffer.write(data)
    def flush(self): pass

def content(rng):
    size = rng.choice([0, 1, 37, 700, 3000, 20000])
    if rng.random() < 0.5:
        return bytes(rng.getrandbits(8) for _ in range(size))
    words = [b'wire', b'look', b'bus ', b'scan', b'\n']
    return b''.join(rng.choice(words) for _ in range(size // 4 + 1))[:size]

manifest = []
for number in range(count):
    rng = random.Random(seed * 7919 + number)
    kinds = []
    descriptors = rng.random() < 0.4
    stub = rng.choice(['none', 'none', 'relative', 'absolute'])
    if stub == 'absolute':
        descriptors = False
    zip64 = rng.random() < 0.3
    shuffle = rng.random() < 0.6
    forced = descriptors and rng.random() < 0.5
    if number == 0:
        # Every set holds an archive without a prefix whose items carry Zip64 blocks in their
        # local headers and 24-byte data descriptors.
        descriptors, stub, forced = True, 'none', True
    unicode = rng.random() < 0.4
    folders = ['a%d_%d/' % (number, k) for k in range(rng.randint(0, 2))]
    items = [(folder, b'') for folder in folders]
    for k in range(rng.randint(3 if number == 0 else 2, 6)):
        folder = rng.choice(['', ''] + folders)
        stem = rng.choice(['f', 'f', 'f\u00fc\u00df', '\u540d\u524d', 'f\U0001F600']) if unicode else 'f'
        items.append(('%s%s%d_%d.%s' % (folder, stem, number, k, rng.choice(['txt', 'bin'])), content(rng)))
    if rng.random() < 0.35:
        items.append((rng.choice([n for n, _ in items if not n.endswith('/')]), content(rng)))
        kinds.append('two items of one name')
    target = Unseekable() if descriptors else io.BytesIO()
    prefix = bytes(rng.getrandbits(8) for _ in range(rng.randint(100, 1100))) if stub != 'none' else b''
    if stub == 'absolute':
        target.write(prefix)
    saved = (zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT)
    if zip64:
        # Sizes, offsets and the end record all go into Zip64 records.
        zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = 100, 1
    try:
        z = zipfile.ZipFile(target, 'a' if stub == 'absolute' else 'w')
        for name, data in items:
            info = zipfile.ZipInfo(name, (2024, 5, 17, 10, 20, 30))
            folder = name.endswith('/')
            info.compress_type = zipfile.ZIP_STORED if folder or rng.random() < 0.3 else zipfile.ZIP_DEFLATED
            info.external_attr = ((0o40755 << 16) | 0x10) if folder else (0o100644 << 16)
            if rng.random() < 0.3:
                info.comment = b'item comment %d' % rng.randint(0, 999)
            if forced and not folder:
                # A Zip64 block in the local header and 24-byte descriptors, small sizes in
                # the directory, as a writer to a pipe that cannot know the sizes makes them.
                with z.open(info, 'w', force_zip64=True) as f:
                    f.write(data)
            else:
                z.writestr(info, data)
        if shuffle:
            rng.shuffle(z.filelist)
        if rng.random() < 0.5:
            z.comment = b'archive comment %d' % number
        z.close()
    finally:
        zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = saved
    data = target.buffer.getvalue() if descriptors else target.getvalue()
    if stub == 'relative':
        data = prefix + data
    path = '%s/g%d.zip' % (out, number)
    with open(path, 'wb') as f:
        f.write(data)
    read = describe(path)
    kinds += [k for k, on in (('data descriptors', descriptors), ('Zip64', zip64), ('local Zip64 blocks', forced),
                              ('Unicode names', unicode), ('directory shuffled', shuffle)) if on]
    if stub != 'none':
        kinds.append(stub + ' stub')
    read.update({'kinds': kinds, 'prefixed': stub != 'none'})
    manifest.append(read)
print(json.dumps(manifest))
)PY";

// What python reads of an archive: each item's name, content, comment and its attributes,
// time, method, extra blocks (but the Zip64 block, whose values follow the item's place),
// flags (but the UTF-8 bit, which follows the name) and its stored bytes after the local
// header (the data and the data descriptor, whose sizes take 8 bytes each when the local
// header has a Zip64 block); the archive comment, the bytes before its first item and that
// item's name.
const char* const DescribeScript = R"PY(
import hashlib, struct, zipfile
def blocks(data):
    at = 0
    while at + 4 <= len(data):
        ident, size = struct.unpack('<HH', data[at:at + 4])
        yield ident, data[at:at + 4 + size]
        at += 4 + size
def extra(data):
    return b''.join(block for ident, block in blocks(data) if ident != 1).hex()
def stored(data, info):
    at = info.header_offset
    names, extras = struct.unpack('<HH', data[at + 26:at + 30])
    local = data[at + 30 + names:at + 30 + names + extras]
    start = at + 30 + names + extras
    end = start + info.compress_size
    if info.flag_bits & 8:
        signed = data[end:end + 4] == b'PK\x07\x08'
        end += (8 if signed else 4) + (16 if any(ident == 1 for ident, _ in blocks(local)) else 8)
    return hashlib.sha256(data[start:end]).hexdigest()[:16]
def describe(path):
    z = zipfile.ZipFile(path)
    z.setpassword(b'secret')
    data = open(path, 'rb').read()
    entries = [[i.filename, hashlib.sha256(z.read(i)).hexdigest(), i.comment.hex(),
                [i.external_attr, i.internal_attr, '%04d-%02d-%02d %02d:%02d:%02d' % i.date_time, i.compress_type,
                 extra(i.extra), i.flag_bits & ~0x800, stored(data, i)]] for i in z.infolist()]
    first = min(z.infolist(), key=lambda i: i.header_offset, default=None)
    prefix = hashlib.sha256(data[:first.header_offset]).hexdigest() if first is not None else ''
    return {'path': path, 'comment': z.comment.hex(), 'entries': entries, 'prefix': prefix,
            'first': first.filename if first is not None else ''}
)PY";

// Writes `count` archives into a folder and prints, for each, what python reads back of it.
const std::string GeneratorProgram = std::string(DescribeScript) + GeneratorScript;

// Reads each archive named on a line of its input; prints one JSON line per archive.
const std::string ReadBackProgram = std::string(DescribeScript) + R"PY(
import json, sys, warnings
warnings.simplefilter('ignore')
for path in sys.stdin.read().splitlines():
    try:
        print(json.dumps(describe(path)))
    except Exception as e:
        print(json.dumps({'path': path, 'error': '%s: %s' % (type(e).__name__, e)}))
)PY";

QByteArray RunPython(const std::string& script, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start("/usr/bin/python3", QStringList{"-c", QString::fromStdString(script)} + arguments);
    if (!process.waitForStarted(10000))
        return {};
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(300000);
    const QByteArray errors = process.readAllStandardError();
    if (!errors.isEmpty())
        ADD_FAILURE() << "python: " << errors.constData();
    return process.readAllStandardOutput();
}

QString Sha(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// ---------------------------------------------------------------------------------------
// The model: what the archive holds, in directory order (the order only says which of two
// items of one name a rename finds first).

// What python reads of an item besides its content: attributes, time, method, extra blocks
// and flags (see DescribeScript); unknown for an item a call writes anew.
struct Meta {
    bool Known = false;
    qint64 Attr = 0;
    qint64 IntAttr = 0;
    QString Text; // time, method, extra blocks and flags
    QString Describe() const { return Known ? QString("attr 0x%1/%2 %3").arg(Attr, 0, 16).arg(IntAttr).arg(Text) : "?"; }
};

struct Item {
    QString Name;
    QString Sha;
    QByteArray Comment;
    Meta Details;
    auto Key() const { return std::make_tuple(Name, Sha, Comment); }
};

struct Model {
    std::vector<Item> Items;
    QByteArray Comment;
    // The bytes before the first item (empty: not known); whether bsdtar streams the archive
    // from a pipe.
    QString Prefix;
    bool Streams = false;
    // The item that lies first in the file.
    QString First;
    // Items whose data still lies in the file though no record names them: a repair, which
    // reads the local headers, may bring them back.
    std::vector<Item> MayReturn;
};

std::vector<std::tuple<QString, QString, QByteArray>> Multiset(const Model& model)
{
    std::vector<std::tuple<QString, QString, QByteArray>> keys;
    for (const Item& item : model.Items)
        keys.push_back(item.Key());
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool SameContent(const Model& a, const Model& b)
{
    return a.Comment == b.Comment && Multiset(a) == Multiset(b);
}

// Where the items that expected knows the metadata of differ from what got holds (items of
// one name, content and comment compared as a group); empty when they agree.
QString MetaDifferences(const Model& got, const Model& expected)
{
    std::map<std::tuple<QString, QString, QByteArray>, std::pair<QStringList, QStringList>> groups;
    std::set<std::tuple<QString, QString, QByteArray>> unknown;
    for (const Item& item : expected.Items) {
        groups[item.Key()].second << item.Details.Describe();
        if (!item.Details.Known)
            unknown.insert(item.Key());
    }
    for (const Item& item : got.Items)
        groups[item.Key()].first << item.Details.Describe();
    QString differences;
    for (auto& [key, lists] : groups) {
        if (unknown.count(key))
            continue;
        lists.first.sort();
        lists.second.sort();
        if (lists.first != lists.second)
            differences += QString("\n    %1: %2, expected %3").arg(std::get<0>(key), lists.first.join(" | "), lists.second.join(" | "));
    }
    if (!expected.Prefix.isEmpty() && got.Prefix != expected.Prefix)
        differences += QString("\n    the prefix changed");
    return differences;
}

// The items got holds beyond what expected holds that expected allows to come back join it.
void TakeReturned(const Model& got, Model& expected)
{
    std::map<std::tuple<QString, QString, QByteArray>, int> held;
    for (const Item& item : expected.Items)
        ++held[item.Key()];
    std::vector<Item> returning = expected.MayReturn;
    for (const Item& item : got.Items) {
        if (held[item.Key()]-- > 0)
            continue;
        const auto back = std::find_if(returning.begin(), returning.end(),
                                       [&](const Item& candidate) { return candidate.Key() == item.Key(); });
        if (back == returning.end())
            continue;
        expected.Items.push_back(*back);
        returning.erase(back);
    }
}

QString Describe(const Model& model)
{
    QString text = QString("comment \"%1\"").arg(QString::fromLatin1(model.Comment));
    for (const auto& [name, sha, comment] : Multiset(model))
        text += QString("\n    %1 %2 \"%3\"").arg(name, sha.left(12), QString::fromLatin1(comment));
    return text;
}

Model ModelFromJson(const QJsonObject& object)
{
    Model model;
    model.Comment = QByteArray::fromHex(object["comment"].toString().toLatin1());
    model.Prefix = object["prefix"].toString();
    model.First = object["first"].toString();
    for (const QJsonValue& value : object["entries"].toArray()) {
        const QJsonArray entry = value.toArray();
        const QJsonArray meta = entry[3].toArray();
        Meta details{true, qint64(meta[0].toDouble()), qint64(meta[1].toDouble()),
                     QString("%1 method %2 extra %3 flags 0x%4 stored %5")
                         .arg(meta[2].toString())
                         .arg(meta[3].toInt())
                         .arg(meta[4].toString())
                         .arg(meta[5].toInt(), 0, 16)
                         .arg(meta[6].toString())};
        model.Items.push_back({entry[0].toString(), entry[1].toString(), QByteArray::fromHex(entry[2].toString().toLatin1()),
                               details});
    }
    return model;
}

bool IsFolderName(const QString& name)
{
    return name.endsWith(u'/');
}

int CountNamed(const Model& model, const QString& name)
{
    return int(std::count_if(model.Items.begin(), model.Items.end(), [&](const Item& item) { return item.Name == name; }));
}

// An item that a new version replaces in place, or a new one at the end.
void Put(Model& model, const QString& name, const QString& sha, const QByteArray& comment = {}, const Meta& details = {})
{
    for (Item& item : model.Items)
        if (item.Name == name) {
            item.Sha = sha;
            item.Comment = comment;
            item.Details = details;
            return;
        }
    model.Items.push_back({name, sha, comment, details});
}

// bsdtar reads every item of the archive from a pipe.
bool Streams(const QString& path)
{
    QProcess process;
    process.setStandardInputFile(path);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start("bsdtar", {"-xOf", "-", "--passphrase", "secret"});
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// ---------------------------------------------------------------------------------------
// Calls and faults

struct SourceFile {
    QString StoredName;
    QByteArray Data;
};

struct Call {
    QString Label;
    // Files the call reads, written anew under the sources folder before each run.
    std::vector<SourceFile> Sources;
    // Runs on the archiver (open unless Closed), sources and outputs in folder.
    std::function<void(TZipArchiver&, const QString& folder)> Run;
    // The expected archive when the items with these stored names were left as they were.
    std::function<Model(const Model&, const std::set<QString>& ignored)> Expect;
    bool Closed = false;
    // The file the call writes instead of the archive (relative to the case folder); the
    // archive must stay byte for byte.
    QString Output;
    // The call reads the archive's local headers (a repair).
    bool Rescans = false;
    // A native error that the call raises by design on this archive, changing nothing.
    int RefusedWith = -1;
    // The archive written anew holds no prefix (a repair in place writes a new archive), or
    // a stub now (a self-extractor made in place).
    bool DropsPrefix = false;
    bool AddsPrefix = false;
    // Lays out what the call finds at its output before it runs (relative to the case folder).
    std::function<void(const QString& folder)> Prepare;
};

// What lies at path, as it lies: missing, a link and its target, a FIFO, or a file's content
// (a FIFO is never opened).
QString EntryState(const QString& path)
{
    struct stat info {};
    if (lstat(QFile::encodeName(path).constData(), &info) != 0)
        return "missing";
    if (S_ISLNK(info.st_mode))
        return "link to " + QFile::symLinkTarget(path);
    if (S_ISFIFO(info.st_mode))
        return "FIFO";
    if (!S_ISREG(info.st_mode))
        return "something else";
    return "file " + QString::fromLatin1(QCryptographicHash::hash(ReadAll(path), QCryptographicHash::Sha256).toHex());
}

enum class FaultKind { None, Write, Source };

struct Fault {
    FaultKind Kind = FaultKind::None;
    qint64 At = 0;       // the write (Write) or the item (Source), from 1
    bool Cancel = false; // the disk-full answer
    TZFAction Action = fxaIgnore;
    bool Persistent = false; // every write from the Nth on fails, as when the room stays taken
    bool Handler = true;     // a disk-full handler is assigned
    QString Text() const
    {
        static const char* const actions[] = {"Retry", "Ignore", "Abort"};
        switch (Kind) {
        case FaultKind::None: return "no fault";
        case FaultKind::Write:
            return QString("write %1 %2, %3")
                .arg(At)
                .arg(Persistent ? "and every later one fail" : "fails")
                .arg(!Handler ? "no disk-full handler" : Cancel ? "disk-full answered cancel" : "disk-full answered go on");
        case FaultKind::Source:
            return QString("source of item %1 vanishes, failure answered %2").arg(At).arg(actions[Action]);
        }
        return {};
    }
};

struct Outcome {
    bool Threw = false;
    QString Error;
    int Native = -1;
    bool DiskFullAsked = false;
    bool Cancelled = false; // a cancel or Abort was answered
    std::set<QString> Ignored;
    QStringList OtherQuestions;
    qint64 Writes = 0;
    QStringList LeftInTemp;
    QStringList LeftBeside;
    // What lay at the output and at the file a link there names, before and after the call.
    QString OutputBefore, OutputAfter, TargetBefore, TargetAfter;
};

struct Settings {
    int CompressionMode = 1;
    TZip64Mode Zip64 = zmAuto;
};

// ---------------------------------------------------------------------------------------
// The fixture

class ZipFaultInjection : public ::testing::Test {
protected:
    struct Generated {
        QString Path;
        QString Kinds;
        bool Prefixed = false;
        Model Content;
    };

    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        const QByteArray fixed = qgetenv("WIRELOOK_ZIP_FAULT_SEED");
        // The default run replays one seed, so its result is the same on every machine; the
        // slow run takes a new one each time to look further.
        const bool slow = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()).startsWith("Slow");
        Seed = !fixed.isEmpty() ? fixed.toULongLong()
               : slow           ? uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) % 1000000007u
                                : DefaultSeed;
        std::printf("ZIP fault injection seed %llu (WIRELOOK_ZIP_FAULT_SEED=%llu replays it)\n",
                    (unsigned long long)Seed, (unsigned long long)Seed);
        Random.seed(Seed);
        Replay = !fixed.isEmpty();
        Stub = Folder.path() + "/stub.bin";
        WriteAll(Stub, QByteArray("MZ") + QByteArray(1500, '\x5a'));
    }

    void Generate(int count)
    {
        const QString folder = Folder.path() + "/generated";
        QDir().mkpath(folder);
        const QByteArray output = RunPython(GeneratorProgram, {folder, QString::number(Seed), QString::number(count)});
        for (const QJsonValue& value : QJsonDocument::fromJson(output).array()) {
            const QJsonObject object = value.toObject();
            QStringList kinds;
            for (const QJsonValue& kind : object["kinds"].toArray())
                kinds << kind.toString();
            Archives.push_back({object["path"].toString(), kinds.join(", "), object["prefixed"].toBool(),
                                ModelFromJson(object)});
            Archives.back().Content.Streams = Streams(Archives.back().Path);
        }
        ASSERT_EQ(int(Archives.size()), count) << output.constData();
    }

    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(Random); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(Random); }
    template <class T>
    const T& Pick(const std::vector<T>& from) { return from[size_t(Uniform(0, int(from.size()) - 1))]; }

    QByteArray Content()
    {
        const int size = Pick(std::vector<int>{0, 1, 50, 900, 5000, 40000});
        QByteArray bytes(size, '\0');
        const bool text = Chance(0.5);
        for (char& c : bytes)
            c = text ? "wirelook scan\n"[Uniform(0, 13)] : char(Uniform(0, 255));
        return bytes;
    }

    QString FreshName(bool maybeInFolder = true)
    {
        ++Fresh;
        const QString stem = Chance(0.25) ? Pick(std::vector<QString>{"\u00fcn", "\u540d", "n\U0001F600"}) : "n";
        const QString extension = Chance(0.5) ? "txt" : "dat";
        if (maybeInFolder && Chance(0.3))
            return QString("s%1/%2%1.%3").arg(QString::number(Fresh), stem, extension);
        return QString("%2%1.%3").arg(QString::number(Fresh), stem, extension);
    }

    // Names of file items, of file items held once, of folder items.
    static std::vector<QString> Names(const Model& model, int which)
    {
        std::vector<QString> names;
        for (const Item& item : model.Items) {
            const bool folder = IsFolderName(item.Name);
            if ((which == 0 && !folder) || (which == 1 && !folder && CountNamed(model, item.Name) == 1) ||
                (which == 2 && folder))
                if (std::find(names.begin(), names.end(), item.Name) == names.end())
                    names.push_back(item.Name);
        }
        return names;
    }

    // MergeWith another generated archive: an item of a name held replaces it. An item that
    // replaces one of its name keeps that one's place in the directory while its data lies
    // after everything else: the directory is then in another order than the file. Which of
    // two held items of one name a merged item replaces is not modelled (no call then).
    Call MergeCall(const Model& model, const Generated& other)
    {
        Call call;
        bool clash = false;
        bool firstReplaced = false;
        for (const Item& item : other.Content.Items) {
            clash = clash || CountNamed(model, item.Name) > 1;
            firstReplaced = firstReplaced || item.Name == model.First;
        }
        if (clash)
            return call;
        call.Label = QString("MergeWith(%1: %2)").arg(QFileInfo(other.Path).fileName(), other.Kinds);
        // The data of a replaced item stays where it lay; when that item lay first, the bytes
        // before the first item now end with it, and the engine and python take them for a
        // prefix.
        call.AddsPrefix = firstReplaced;
        const QString path = other.Path;
        call.Run = [path](TZipArchiver& zip, const QString&) { zip.MergeWith(path); };
        const Model theirs = other.Content;
        call.Expect = [theirs, firstReplaced](const Model& before, const std::set<QString>&) {
            Model after = before;
            for (size_t i = 0; i < theirs.Items.size(); ++i) {
                const Item& item = theirs.Items[i];
                Put(after, item.Name, item.Sha, item.Comment, item.Details);
                // Of two merged items of one name the later in the directory replaces the
                // other, whose data stays; when it lies after its replacement in the file, no
                // later record of its name tells a repair that it was replaced.
                if (std::any_of(theirs.Items.begin() + long(i) + 1, theirs.Items.end(),
                                [&](const Item& later) { return later.Name == item.Name; }))
                    after.MayReturn.push_back({item.Name, item.Sha, item.Comment, {}});
            }
            after.Streams = before.Streams && theirs.Streams;
            if (firstReplaced)
                after.Prefix.clear();
            return after;
        };
        return call;
    }

    // A random writing call on an archive holding model (of the kind given, when one is).
    Call MakeCall(const Model& model, bool prefixed, int only = -1)
    {
        const std::vector<QString> files = Names(model, 0);
        const std::vector<QString> single = Names(model, 1);
        const std::vector<QString> folders = Names(model, 2);
        // What a self-extractor holds: the items behind the stub, not expected to stream.
        const auto sfxExpect = [this](const Model& before, const std::set<QString>&) {
            Model after = before;
            after.Prefix = Sha(ReadAll(Stub));
            after.Streams = false;
            return after;
        };
        while (true) {
            const int kind = only >= 0 ? only : Uniform(0, 15);
            Call call;
            switch (kind) {
            case 0:
            case 1: { // AddFiles, MoveFiles: new files, maybe one over an item held once
                const bool move = kind == 1;
                const int count = Uniform(1, 3);
                for (int i = 0; i < count; ++i)
                    call.Sources.push_back({FreshName(), Content()});
                if (!single.empty() && Chance(0.4))
                    call.Sources.push_back({Pick(single), Content()});
                const bool encrypt = Chance(0.3);
                call.Label = QString(move ? "MoveFiles" : "AddFiles") + (encrypt ? " encrypted" : "") + "(\"*\") of";
                for (const SourceFile& source : call.Sources)
                    call.Label += " " + source.StoredName;
                call.Run = [move, encrypt](TZipArchiver& zip, const QString& folder) {
                    zip.SetBaseDir(folder + "/src");
                    if (encrypt)
                        zip.SetPassword("secret");
                    if (move)
                        zip.MoveFiles("*", 10431 & ~faDirectory, QString());
                    else
                        zip.AddFiles("*", 10431 & ~faDirectory, QString());
                };
                const std::vector<SourceFile> sources = call.Sources;
                call.Expect = [sources](const Model& before, const std::set<QString>& ignored) {
                    Model after = before;
                    for (const SourceFile& source : sources)
                        if (!ignored.count(source.StoredName))
                            Put(after, source.StoredName, Sha(source.Data));
                    return after;
                };
                return call;
            }
            case 2: { // AddFromString: a new item or over an item held once
                const QString name = !single.empty() && Chance(0.4) ? Pick(single) : FreshName();
                QByteArray text;
                for (int i = Uniform(0, 300); i > 0; --i)
                    text += "abcdefgh \n"[Uniform(0, 9)];
                const bool encrypt = Chance(0.3);
                call.Label = QString("AddFromString(\"%1\", %2 characters%3)").arg(name).arg(text.size()).arg(encrypt ? ", encrypted" : "");
                call.Run = [name, text, encrypt](TZipArchiver& zip, const QString&) {
                    if (encrypt)
                        zip.SetPassword("secret");
                    zip.AddFromString(name, QString::fromLatin1(text));
                };
                call.Expect = [name, text](const Model& before, const std::set<QString>&) {
                    Model after = before;
                    Put(after, name, Sha(text));
                    return after;
                };
                return call;
            }
            case 3: { // UpdateFiles: every item of the name takes the file's content
                if (files.empty())
                    continue;
                const QString name = Pick(files);
                call.Sources.push_back({name, Content()});
                call.Label = QString("UpdateFiles(\"%1\")").arg(name);
                call.Run = [name](TZipArchiver& zip, const QString& folder) {
                    zip.SetBaseDir(folder + "/src");
                    zip.UpdateFiles(name, 10431, QString());
                };
                const QString sha = Sha(call.Sources.front().Data);
                call.Expect = [name, sha](const Model& before, const std::set<QString>& ignored) {
                    Model after = before;
                    if (!ignored.count(name))
                        for (Item& item : after.Items)
                            if (item.Name == name) {
                                item.Sha = sha;
                                item.Comment.clear();
                                item.Details = {};
                            }
                    return after;
                };
                return call;
            }
            case 4: { // DeleteFiles: every item of the name goes
                if (files.size() < 2)
                    continue;
                const QString name = Pick(files);
                call.Label = QString("DeleteFiles(\"%1\")").arg(name);
                call.Run = [name](TZipArchiver& zip, const QString&) { zip.DeleteFiles(name, 10431, QString()); };
                call.Expect = [name](const Model& before, const std::set<QString>&) {
                    Model after = before;
                    std::erase_if(after.Items, [&](const Item& item) { return item.Name == name; });
                    return after;
                };
                return call;
            }
            case 5:
            case 6: { // RenameFile: a file item (the first of its name), or a folder and all below it
                const bool folder = kind == 6 && !folders.empty();
                if (files.empty() && !folder)
                    continue;
                const QString from = folder ? Pick(folders).chopped(1) : Pick(files);
                const QString to = folder ? QString("r%1").arg(++Fresh) : FreshName();
                call.Label = QString("RenameFile(\"%1\", \"%2\")").arg(from, to);
                call.Run = [from, to](TZipArchiver& zip, const QString&) { zip.RenameFile(from, to); };
                call.Expect = [from, to, folder](const Model& before, const std::set<QString>&) {
                    Model after = before;
                    for (Item& item : after.Items) {
                        if (folder && (item.Name == from + "/" || item.Name.startsWith(from + "/"))) {
                            item.Name = to + item.Name.mid(from.size());
                        } else if (!folder && item.Name == from) {
                            item.Name = to;
                            break;
                        }
                    }
                    return after;
                };
                return call;
            }
            case 7: { // ChangeFilesComment on every item of a name
                if (model.Items.empty())
                    continue;
                const QString name = Pick(model.Items).Name;
                const QString mask = IsFolderName(name) ? name.chopped(1) : name;
                const QByteArray comment = Chance(0.2) ? QByteArray() : "changed " + QByteArray::number(++Fresh);
                call.Label = QString("ChangeFilesComment(\"%1\", \"%2\")").arg(mask, QString::fromLatin1(comment));
                call.Run = [mask, comment](TZipArchiver& zip, const QString&) { zip.ChangeFilesComment(mask, comment); };
                call.Expect = [name, comment](const Model& before, const std::set<QString>&) {
                    Model after = before;
                    for (Item& item : after.Items)
                        if (item.Name == name)
                            item.Comment = comment;
                    return after;
                };
                return call;
            }
            case 8: { // ChangeFilesAttr / ChangeFilesIntAttr: no item's content changes
                if (files.empty())
                    continue;
                const QString name = Pick(files);
                const bool internal = Chance(0.5);
                call.Label = QString(internal ? "ChangeFilesIntAttr(\"%1\", 1)" : "ChangeFilesAttr(\"%1\", 0x21)").arg(name);
                call.Run = [name, internal](TZipArchiver& zip, const QString&) {
                    if (internal)
                        zip.ChangeFilesIntAttr(name, 1);
                    else
                        zip.ChangeFilesAttr(name, 0x21);
                };
                call.Expect = [name, internal](const Model& before, const std::set<QString>&) {
                    Model after = before;
                    for (Item& item : after.Items)
                        if (item.Name == name) {
                            if (internal)
                                item.Details.IntAttr = 1;
                            else
                                item.Details.Attr = 0x21;
                        }
                    return after;
                };
                return call;
            }
            case 9: { // The archive comment
                const QByteArray comment = Chance(0.2) ? QByteArray() : "comment " + QByteArray::number(++Fresh);
                call.Label = QString("SetComment(\"%1\")").arg(QString::fromLatin1(comment));
                call.Run = [comment](TZipArchiver& zip, const QString&) { zip.SetComment(comment); };
                call.Expect = [comment](const Model& before, const std::set<QString>&) {
                    Model after = before;
                    after.Comment = comment;
                    return after;
                };
                return call;
            }
            case 10: { // MergeWith another generated archive
                call = MergeCall(model, Pick(Archives));
                if (call.Label.isEmpty())
                    continue;
                return call;
            }
            case 11:
            case 12: { // RepairArchive in place, or into another file
                const bool inPlace = kind == 11;
                call.Closed = true;
                call.Label = inPlace ? "RepairArchive(\"\")" : "RepairArchive(\"repaired.zip\")";
                call.Output = inPlace ? QString() : "repaired.zip";
                call.DropsPrefix = inPlace;
                call.Rescans = true;
                call.Run = [inPlace](TZipArchiver& zip, const QString& folder) {
                    zip.RepairArchive(inPlace ? QString() : folder + "/repaired.zip");
                };
                // The repaired archive is written anew, without a prefix.
                call.Expect = [](const Model& before, const std::set<QString>&) {
                    Model after = before;
                    for (Item& item : after.Items)
                        item.Details = {};
                    after.Prefix = Sha(QByteArray());
                    after.Streams = false;
                    return after;
                };
                return call;
            }
            case 13: { // MakeSFX: the stub and the archive, offsets from the new file's start
                // What lies at the output: nothing, an older file, a link to another file (the
                // link is replaced), a FIFO (refused).
                const int there = Uniform(0, 3);
                static const char* const kinds[] = {"", " over a file", " over a link", " over a FIFO"};
                call.Label = QString("MakeSFX(\"out.exe\")") + kinds[there];
                call.Output = "out.exe";
                call.Prepare = [there](const QString& folder) {
                    const QString output = folder + "/out.exe";
                    if (there == 1)
                        WriteAll(output, "an older self-extractor");
                    if (there == 2) {
                        WriteAll(folder + "/target.bin", "the file the link names");
                        QFile::link(folder + "/target.bin", output);
                    }
                    if (there == 3)
                        mkfifo(QFile::encodeName(output).constData(), 0644);
                };
                if (prefixed)
                    call.RefusedWith = 50;
                // A FIFO is never opened for writing nor replaced: the call is refused first.
                if (there == 3)
                    call.RefusedWith = 19;
                const QString stub = Stub;
                call.Run = [stub](TZipArchiver& zip, const QString& folder) {
                    zip.SetSFXStub(stub);
                    zip.MakeSFX(folder + "/out.exe");
                };
                call.Expect = sfxExpect;
                return call;
            }
            case 14: { // MakeSFX onto the archive itself
                call.Label = "MakeSFX(\"archive.zip\")";
                call.AddsPrefix = true;
                if (prefixed)
                    call.RefusedWith = 50;
                const QString stub = Stub;
                call.Run = [stub](TZipArchiver& zip, const QString& folder) {
                    zip.SetSFXStub(stub);
                    zip.MakeSFX(folder + "/archive.zip");
                };
                call.Expect = sfxExpect;
                return call;
            }
            case 15: { // Two changes to one item in one transaction
                if (single.empty())
                    continue;
                const QString name = Pick(single);
                const QString to = FreshName(false);
                const QByteArray text = "second version " + QByteArray::number(++Fresh);
                const QByteArray comment = "comment " + QByteArray::number(++Fresh);
                const int variant = Uniform(0, 2);
                static const char* const labels[] = {"AddFromString twice", "RenameFile, then ChangeFilesComment",
                                                     "ChangeFilesAttr, then RenameFile"};
                call.Label = QString("in one transaction: %1 of \"%2\" (to \"%3\")").arg(labels[variant], name, to);
                call.Run = [=](TZipArchiver& zip, const QString&) {
                    zip.BeginUpdate();
                    if (variant == 0) {
                        zip.AddFromString(name, "first version");
                        zip.AddFromString(name, QString::fromLatin1(text));
                    } else if (variant == 1) {
                        zip.RenameFile(name, to);
                        zip.ChangeFilesComment(to, comment);
                    } else {
                        zip.ChangeFilesAttr(name, 0x21);
                        zip.RenameFile(name, to);
                    }
                    zip.EndUpdate();
                };
                call.Expect = [=](const Model& before, const std::set<QString>&) {
                    Model after = before;
                    for (Item& item : after.Items) {
                        if (item.Name != name)
                            continue;
                        if (variant == 0) {
                            item.Sha = Sha(text);
                            item.Comment.clear();
                            item.Details = {};
                        } else {
                            item.Name = to;
                            if (variant == 1)
                                item.Comment = comment;
                            else
                                item.Details.Attr = 0x21;
                        }
                    }
                    return after;
                };
                return call;
            }
            }
        }
    }

    // Runs the call on a copy of the archive at state, in its own folder, under the fault.
    Outcome RunCall(const Call& call, const Fault& fault, const QString& state, const QString& folder,
                    const Settings& settings)
    {
        Outcome outcome;
        QDir().mkpath(folder + "/temp");
        const QString archive = folder + "/archive.zip";
        QFile::remove(archive);
        QFile::copy(state, archive);
        QFile::remove(folder + "/target.bin");
        if (call.Prepare)
            call.Prepare(folder);
        if (!call.Output.isEmpty()) {
            outcome.OutputBefore = EntryState(folder + "/" + call.Output);
            outcome.TargetBefore = EntryState(folder + "/target.bin");
        }
        const QString sources = folder + "/src";
        for (const SourceFile& source : call.Sources)
            WriteAll(sources + "/" + source.StoredName, source.Data);

        TZipArchiver zip(nullptr);
        zip.SetFileName(archive);
        zip.SetTempDir(folder + "/temp");
        zip.SetCompressionMode(settings.CompressionMode);
        zip.SetZip64Mode(settings.Zip64);
        int startedItems = 0;
        QString vanished;
        zip.OnFileProgress = [&](TObject*, const QString& name, double, TZFProcessOperation operation,
                                 TZFProgressPhase phase, bool&) {
            if (fault.Kind != FaultKind::Source || phase != ppStart ||
                (operation != poAdd && operation != poMove && operation != poUpdate))
                return;
            if (++startedItems != fault.At)
                return;
            const QString path = QFileInfo(name).isAbsolute() ? name : sources + "/" + name;
            if (QFile::rename(path, path + ".gone"))
                vanished = path;
        };
        // Encrypted items that a call reads (a repair) take the walks' one password.
        zip.OnPassword = [](TObject*, const QString&, QByteArray& password, bool& skip) {
            password = "secret";
            skip = false;
        };
        int diskFullQuestions = 0;
        if (fault.Handler)
            zip.OnDiskFull = [&](TObject*, int, const QString&, bool& cancel) {
                outcome.DiskFullAsked = true;
                cancel = fault.Cancel || ++diskFullQuestions > 20;
                if (cancel)
                    outcome.Cancelled = true;
            };
        zip.OnProcessFileFailure = [&](TObject*, const QString& name, TZFProcessOperation, int native, int,
                                       const QString& message, TZFAction& action) {
            // Without a disk-full handler a write that falls short is the engine's error 65.
            if (fault.Kind == FaultKind::Write && !fault.Handler && native == 65) {
                action = fxaAbort;
                outcome.Cancelled = true;
                return;
            }
            const QString path = QFileInfo(name).isAbsolute() ? name : sources + "/" + name;
            if (vanished.isEmpty() || path != vanished) {
                outcome.OtherQuestions << QString("%1 (native %2: %3)").arg(name).arg(native).arg(message);
                action = fxaAbort;
                outcome.Cancelled = true;
                return;
            }
            action = fault.Action;
            if (action == fxaRetry) {
                QFile::rename(vanished + ".gone", vanished);
                vanished.clear();
            } else if (action == fxaIgnore) {
                outcome.Ignored.insert(path.mid(sources.size() + 1));
            } else {
                outcome.Cancelled = true;
            }
        };
        try {
            if (!call.Closed)
                zip.OpenArchive();
            SetHandleStreamWriteFault(fault.Kind == FaultKind::Write ? fault.At : std::numeric_limits<qint64>::max(),
                                      fault.Persistent ? std::numeric_limits<qint64>::max() : 1);
            try {
                call.Run(zip, folder);
            } catch (...) {
                outcome.Writes = HandleStreamWritesCounted();
                SetHandleStreamWriteFault(0);
                throw;
            }
            outcome.Writes = HandleStreamWritesCounted();
            SetHandleStreamWriteFault(0);
            zip.CloseArchive();
        } catch (const EZFException& error) {
            outcome.Threw = true;
            outcome.Native = error.NativeError();
            outcome.Error = error.Message();
        } catch (const Exception& error) {
            outcome.Threw = true;
            outcome.Error = error.Message();
        }
        try {
            zip.CloseArchive();
        } catch (const Exception& error) {
            outcome.OtherQuestions << "closing after the call raised " + error.Message();
        }
        outcome.LeftInTemp = QDir(folder + "/temp").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            if (name != "archive.zip" && name != "src" && name != "temp" && name != call.Output && name != "target.bin")
                outcome.LeftBeside << name;
        if (!call.Output.isEmpty()) {
            outcome.OutputAfter = EntryState(folder + "/" + call.Output);
            outcome.TargetAfter = EntryState(folder + "/target.bin");
        }
        return outcome;
    }

    struct Pending {
        QString Path;       // the file python reads
        Model Expected;
        QString Context;    // the reproducer
        bool KeepOrder = false;
        // A failed call: any change is wrong; python's reading tells how bad it is.
        bool MustNotChange = false;
    };

    // One step of a walk: the call without a fault, then under each fault; returns the state
    // and model after the call without a fault.
    bool Step(const QString& where, const Call& call, const QString& state, Model& model, const Settings& settings,
              bool everyWrite)
    {
        const QString stepFolder = Folder.path() + "/step";
        QDir(stepFolder).removeRecursively();
        const QByteArray original = ReadAll(state);
        std::vector<Pending> pending;
        int failures = 0;
        // WIRELOOK_ZIP_FAULT_KEEP names a folder that takes the archive before and after each failure.
        const QString keep = qEnvironmentVariable("WIRELOOK_ZIP_FAULT_KEEP");
        auto report = [&](const QString& context, const QString& what, const QString& result = {}) {
            ++failures;
            ADD_FAILURE() << context.toStdString() << "\n  " << what.toStdString();
            if (keep.isEmpty())
                return;
            QDir().mkpath(keep);
            const QString stem = QString("%1/failure%2").arg(keep).arg(++Kept);
            QFile::copy(state, stem + "-before.zip");
            if (!result.isEmpty())
                QFile::copy(result, stem + "-after.zip");
            std::printf("kept %s-before.zip%s\n", qPrintable(stem), result.isEmpty() ? "" : " and -after.zip");
        };

        auto runOne = [&](const Fault& fault, int number) -> Outcome {
            const QString folder = QString("%1/%2").arg(stepFolder).arg(number);
            const Outcome outcome = RunCall(call, fault, state, folder, settings);
            ++Calls;
            if (fault.Kind != FaultKind::None)
                ++Faults;
            const QString context = QString("seed %1, %2: %3 under %4").arg(Seed).arg(where, call.Label, fault.Text());
            const QString archive = folder + "/archive.zip";
            const bool unchanged = ReadAll(archive) == original;
            const QString thrown = outcome.Threw ? QString(" (raised native %1: %2)").arg(outcome.Native).arg(outcome.Error)
                                                 : QString();
            if (!outcome.OtherQuestions.isEmpty())
                report(context, "asked besides the injected fault: " + outcome.OtherQuestions.join("; ") + thrown);
            if (!outcome.LeftInTemp.isEmpty())
                report(context, "left in the temporary folder: " + outcome.LeftInTemp.join(", "));
            if (!outcome.LeftBeside.isEmpty())
                report(context, "left beside the archive: " + outcome.LeftBeside.join(", "));
            if (call.RefusedWith >= 0) {
                if (!outcome.Threw || outcome.Native != call.RefusedWith || !unchanged)
                    report(context, QString("expected a refusal with native %1, archive unchanged%2")
                                        .arg(call.RefusedWith)
                                        .arg(thrown));
                return outcome;
            }
            const bool failed = outcome.Threw || outcome.Cancelled;
            const Model expected = call.Expect(model, outcome.Ignored);
            if (!call.Output.isEmpty()) {
                if (!unchanged)
                    report(context, "the archive changed" + thrown);
                const QString output = folder + "/" + call.Output;
                // Only a new ordinary file replaces what lay at the output, never the file a
                // link there names; a failed call leaves what was there.
                if (outcome.TargetAfter != outcome.TargetBefore)
                    report(context, "the file a link at the output names changed" + thrown);
                if (!failed && outcome.OutputAfter.startsWith("file "))
                    pending.push_back({output, expected, context});
                else if (!failed)
                    report(context, "the output is no new file: " + outcome.OutputAfter + thrown);
                else if (outcome.OutputAfter != outcome.OutputBefore)
                    report(context, QString("a failed call changed what lay at its output: %1, now %2")
                                        .arg(outcome.OutputBefore, outcome.OutputAfter) + thrown);
                return outcome;
            }
            if (failed) {
                if (fault.Kind == FaultKind::None)
                    report(context, "failed without a fault" + thrown);
                if (!unchanged)
                    pending.push_back({archive, model, context + "\n  failed" + thrown + " and changed the archive",
                                       false, true});
                return outcome;
            }
            pending.push_back({archive, expected, context, fault.Kind == FaultKind::None});
            return outcome;
        };

        const Outcome plain = runOne({}, 0);
        int number = 1;
        std::vector<Fault> faults;
        const qint64 writes = plain.Writes;
        std::vector<qint64> at;
        if (everyWrite) {
            for (qint64 n = 1; n <= writes; ++n)
                at.push_back(n);
        } else if (writes > 0) {
            for (int i = 0; i < 3; ++i)
                at.push_back(std::uniform_int_distribution<qint64>(1, writes)(Random));
            std::sort(at.begin(), at.end());
            at.erase(std::unique(at.begin(), at.end()), at.end());
        }
        // Each write answered three ways: go on (asked again while it keeps failing), cancel, or
        // no disk-full handler; the fault stays for that write or for every later one.
        for (qint64 n : at)
            for (const bool persistent : {false, true}) {
                if (!everyWrite && persistent != Chance(0.5))
                    continue;
                for (int answer = 0; answer < 3; ++answer) {
                    Fault fault{FaultKind::Write, n, answer == 1};
                    fault.Persistent = persistent;
                    fault.Handler = answer != 2;
                    faults.push_back(fault);
                }
            }
        const int items = int(call.Sources.size());
        std::vector<int> itemAt;
        if (everyWrite) {
            for (int m = 1; m <= items; ++m)
                itemAt.push_back(m);
        } else if (items > 0) {
            itemAt.push_back(Uniform(1, items));
        }
        for (int m : itemAt)
            for (TZFAction action : {fxaRetry, fxaIgnore, fxaAbort})
                faults.push_back({FaultKind::Source, m, false, action});
        for (const Fault& fault : faults)
            runOne(fault, number++);

        // One python for the step's archives.
        QByteArray list;
        for (const Pending& p : pending)
            list += p.Path.toUtf8() + '\n';
        std::map<QString, QJsonObject> read;
        if (!pending.empty())
            for (const QByteArray& line : RunPython(ReadBackProgram, {}, list).split('\n'))
                if (!line.isEmpty()) {
                    const QJsonObject object = QJsonDocument::fromJson(line).object();
                    read[object["path"].toString()] = object;
                }
        bool advanced = false;
        for (const Pending& p : pending) {
            const QJsonObject object = read[p.Path];
            if (object.isEmpty() || object.contains("error")) {
                report(p.Context, (p.MustNotChange ? QString() : QString("\n  ")) + "python cannot read the result: " +
                                      object["error"].toString(), p.Path);
                continue;
            }
            const Model got = ModelFromJson(object);
            Model expected = p.Expected;
            if (call.Rescans)
                TakeReturned(got, expected);
            if (p.MustNotChange) {
                report(p.Context, QString(SameContent(got, p.Expected) ? "python reads the same items" : "python reads:\n    " + Describe(got)));
                continue;
            }
            if (!SameContent(got, expected)) {
                report(p.Context, "python reads:\n    " + Describe(got) + "\n  expected:\n    " + Describe(expected));
                continue;
            }
            if (const QString differences = MetaDifferences(got, expected); !differences.isEmpty()) {
                report(p.Context, "python reads other item details:" + differences, p.Path);
                continue;
            }
            if (p.Expected.Streams && !got.Items.empty() && !Streams(p.Path)) {
                report(p.Context, "bsdtar no longer reads every item from a pipe", p.Path);
                continue;
            }
            if (p.KeepOrder) {
                // The next step starts from this archive; python's order of its items says
                // which of two items of one name comes first.
                model = got;
                model.Streams = p.Expected.Streams;
                model.MayReturn = p.Expected.MayReturn;
                advanced = true;
            }
        }
        if (advanced) {
            QFile::remove(state);
            QFile::copy(stepFolder + "/0/archive.zip", state);
        }
        if (call.RefusedWith >= 0 || !call.Output.isEmpty())
            advanced = true;
        return failures == 0 && advanced;
    }

    void Walks(int walks, int steps, bool everyWrite)
    {
        Generate(everyWrite ? 40 : 16);
        const auto started = std::chrono::steady_clock::now();
        for (int walk = 0; walk < walks; ++walk) {
            // The first walk starts from the archive whose items carry local Zip64 blocks and
            // renames one of them, so every run copies such an item with its data descriptor.
            const Generated& start = walk == 0 ? Archives.front() : Pick(Archives);
            const QString state = Folder.path() + QString("/walk%1.zip").arg(walk);
            QFile::copy(start.Path, state);
            Model model = start.Content;
            bool prefixed = start.Prefixed;
            Settings settings;
            settings.CompressionMode = Pick(std::vector<int>{0, 1, 6, 9});
            settings.Zip64 = Chance(0.2) ? zmAlways : zmAuto;
            for (int step = 0; step < steps; ++step) {
                const Call call = MakeCall(model, prefixed, walk == 0 && step == 0 ? 5 : -1);
                const QString where = QString("walk %1 from %2 (%3; compression mode %4%5), step %6")
                                          .arg(walk)
                                          .arg(QFileInfo(start.Path).fileName(), start.Kinds)
                                          .arg(settings.CompressionMode)
                                          .arg(settings.Zip64 == zmAlways ? ", Zip64 always" : "")
                                          .arg(step);
                if (Replay)
                    std::printf("%s: %s\n", qPrintable(where), qPrintable(call.Label));
                if (!Step(where, call, state, model, settings, everyWrite))
                    break; // the walk cannot go on from a wrong archive
                prefixed = (prefixed && !call.DropsPrefix) || call.AddsPrefix;
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("ZIP fault injection: %d calls, %d of them under a fault, %.1f s\n", Calls, Faults, seconds);
    }

    QTemporaryDir Folder;
    uint64_t Seed = 0;
    int Kept = 0;
    bool Replay = false; // a replayed run lists every call
    std::mt19937_64 Random;
    std::vector<Generated> Archives;
    QString Stub;
    int Fresh = 0;
    int Calls = 0;
    int Faults = 0;
};

TEST_F(ZipFaultInjection, RandomWalksKeepEveryItemOrTheOriginal)
{
    Walks(10, 4, false);
}

// An archive merged with itself: every item is replaced by its copy appended after the old
// data, which now lies before the first item; the engine keeps it as the archive's prefix
// through later commits and makes no self-extractor of it.
TEST_F(ZipFaultInjection, MergingAnArchiveWithItselfKeepsTheReplacedDataAsAPrefix)
{
    Generate(16);
    const auto plain = std::find_if(Archives.begin(), Archives.end(), [](const Generated& archive) {
        return !archive.Prefixed && !Names(archive.Content, 1).empty() &&
               Names(archive.Content, 0).size() == Names(archive.Content, 1).size();
    });
    ASSERT_NE(plain, Archives.end());
    const QString state = Folder.path() + "/merged.zip";
    ASSERT_TRUE(QFile::copy(plain->Path, state));
    Model model = plain->Content;
    const Settings settings;
    const Call merge = MergeCall(model, *plain);
    ASSERT_FALSE(merge.Label.isEmpty());
    EXPECT_TRUE(merge.AddsPrefix);
    ASSERT_TRUE(Step("merge with itself", merge, state, model, settings, false));
    EXPECT_NE(model.Prefix, Sha(QByteArray()));
    const Call sfx = MakeCall(model, true, 14);
    EXPECT_EQ(sfx.RefusedWith, 50);
    EXPECT_TRUE(Step("self-extractor in place after the merge", sfx, state, model, settings, false));
    EXPECT_TRUE(Step("adding after the merge", MakeCall(model, true, 0), state, model, settings, false));
}

// Every write of every call failing in turn, and every item's source.
TEST_F(ZipFaultInjection, SlowEveryWriteOfLongerWalks)
{
    Walks(30, 6, true);
}

} // namespace
