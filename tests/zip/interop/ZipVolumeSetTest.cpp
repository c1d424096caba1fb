// Split sets read with a volume missing, two volumes swapped or a volume of another set in
// place: every item reads back whole or ends with the volume request's error, no volume is
// ever written, and a repair never replaces a volume. Archives joined one after the other are
// read as python's zipfile and unzip read them.
#include "platform/core/Application.h"
#include "support/FileBytes.h"
#include "zip/ZFExcept.h"
#include "zip/ZipArchiver.h"
#include "zip/ZipTestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <map>
#include <set>

namespace {

struct TPeerRun {
    int ExitCode = -1;
    QByteArray Output;
};

// With merged, the output holds what the program writes to stderr as well.
TPeerRun RunPeer(const QString& program, const QStringList& arguments, bool merged = true)
{
    QProcess process;
    process.setProcessChannelMode(merged ? QProcess::MergedChannels : QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return {};
    process.closeWriteChannel();
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll()};
}

QByteArray Sha(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Every file of a folder by its content's digest.
std::map<QString, QByteArray> Snapshot(const QString& folder)
{
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        files[name] = Sha(ReadAll(folder + "/" + name));
    return files;
}

// Each item as python's zipfile reads it (name -> digest); empty when python cannot read it.
std::map<QString, QByteArray> PythonItems(const QString& archive, bool* tested = nullptr)
{
    const TPeerRun run = RunPeer("/usr/bin/python3",
                             {"-c",
                              "import sys, zipfile, hashlib\n"
                              "z = zipfile.ZipFile(sys.argv[1])\n"
                              "print('tested', z.testzip() is None)\n"
                              "for i in z.infolist():\n"
                              "    print(i.filename.encode().hex(), hashlib.sha256(z.read(i)).hexdigest())\n",
                              archive});
    std::map<QString, QByteArray> items;
    if (tested)
        *tested = run.ExitCode == 0 && run.Output.contains("tested True");
    if (run.ExitCode != 0)
        return items;
    for (const QByteArray& line : run.Output.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2 && parts[0] != "tested")
            items[QString::fromUtf8(QByteArray::fromHex(parts[0]))] = parts[1];
    }
    return items;
}

// Each item as unzip reads it (name -> digest).
std::map<QString, QByteArray> UnzipItems(const QString& archive)
{
    std::map<QString, QByteArray> items;
    const TPeerRun names = RunPeer("unzip", {"-Z1", archive}, false);
    for (const QByteArray& name : names.Output.split('\n')) {
        // Lines of its warnings about bytes before the archive stand among the names.
        if (name.isEmpty() || name.endsWith('/') || name.startsWith(' ') || name.startsWith("warning ["))
            continue;
        items[QString::fromUtf8(name)] = Sha(RunPeer("unzip", {"-p", archive, QString::fromUtf8(name)}, false).Output);
    }
    return items;
}

// Each item as the engine reads it; an item whose extraction raises gets no entry.
std::map<QString, QByteArray> EngineItems(TZipArchiver& zip)
{
    std::map<QString, QByteArray> items;
    for (int i = 0; i < zip.DirManager()->CDir.Count(); ++i) {
        const QString name = zip.DirManager()->CDir.GetItemPtr(i)->Name;
        TMemoryStream data;
        if (NativeErrorOf([&] { zip.ExtractToStream(name, &data); }) == -1)
            items[name] = Sha(QByteArray(static_cast<const char*>(data.Memory()), int(data.Size())));
    }
    return items;
}

// Where the directory of a split set places each item, read from the volumes' bytes: the
// volumes its header and data (up to the next header or the directory) lie on.
std::map<QString, std::set<int>> VolumesOfItems(const std::vector<QByteArray>& volumes)
{
    std::vector<int64_t> bases;
    QByteArray joined;
    for (const QByteArray& volume : volumes) {
        bases.push_back(joined.size());
        joined += volume;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(joined.constData());
    const int end = int(joined.lastIndexOf(QByteArray("PK\x05\x06", 4)));
    EXPECT_GE(end, 0);
    const int startDisk = qFromLittleEndian<uint16_t>(bytes + end + 6);
    const int count = qFromLittleEndian<uint16_t>(bytes + end + 10);
    int64_t at = bases[size_t(startDisk)] + qFromLittleEndian<uint32_t>(bytes + end + 16);
    const int64_t directory = at;
    std::vector<std::pair<int64_t, QString>> starts;
    for (int i = 0; i < count; ++i) {
        const int nameLength = qFromLittleEndian<uint16_t>(bytes + at + 28);
        const int disk = qFromLittleEndian<uint16_t>(bytes + at + 34);
        const int64_t offset = qFromLittleEndian<uint32_t>(bytes + at + 42);
        starts.push_back({bases[size_t(disk)] + offset, QString::fromUtf8(joined.mid(int(at) + 46, nameLength))});
        at += 46 + nameLength + qFromLittleEndian<uint16_t>(bytes + at + 30) + qFromLittleEndian<uint16_t>(bytes + at + 32);
    }
    std::sort(starts.begin(), starts.end());
    std::map<QString, std::set<int>> placed;
    for (size_t i = 0; i < starts.size(); ++i) {
        const int64_t from = starts[i].first;
        const int64_t to = i + 1 < starts.size() ? starts[i + 1].first : directory;
        for (size_t v = 0; v < bases.size(); ++v) {
            const int64_t vEnd = bases[v] + volumes[v].size();
            if (from < vEnd && to > bases[v])
                placed[starts[i].second].insert(int(v));
        }
    }
    return placed;
}

// Prompts answered with one button.
class TAnsweringBoxes : public MessageBoxService {
public:
    explicit TAnsweringBoxes(int answer) : Answer(answer) {}
    int Show(const QString& text, const QString&, int) override
    {
        Texts << text;
        return Answer;
    }
    int Answer;
    QStringList Texts;
};

// How the requests are answered: the prompts with OK and no handler; a handler that cancels a
// request for a missing file, one that answers OK to every request, one that gives the place
// a volume was moved to.
enum TAnswer { PromptsOk, HandlerCancels, HandlerOk, HandlerFindsMoved };

struct TVolumeCase {
    const char* Label;
    std::vector<int> Missing;
    std::vector<int> Swapped;
    int Foreign = -1;
    TAnswer Answer = PromptsOk;
};

class ZipVolumeSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        for (int i = 0; i < 36; ++i)
            Files[QString("f%1.bin").arg(i, 2, 10, QChar('0'))] = NoiseBytes(6000 + i * 150, uint32_t(i + 1));
        for (const auto& [name, data] : Files) {
            WriteAll(Folder.path() + "/src/" + name, data);
            WriteAll(Folder.path() + "/other-src/" + name, NoiseBytes(data.size(), uint32_t(1000 + data.size())));
        }
    }
    void TearDown() override { SetMessageBoxService(nullptr); }

    // A split set of 64 KiB volumes from source, made by the engine or by zip -s, in folder.
    void MakeSet(bool engine, const QString& source, const QString& folder)
    {
        QDir().mkpath(folder);
        if (engine) {
            TZipArchiver zip(nullptr);
            zip.SetFileName(folder + "/s.zip");
            zip.SetBaseDir(source);
            zip.SetSpanningMode(smSplitting);
            zip.SpanningOptions()->VolumeSize = vsCustom;
            zip.SpanningOptions()->SetCustomVolumeSize(65536);
            zip.SetCompressionMode(0);
            zip.OpenArchive(fmCreate);
            zip.BeginUpdate();
            zip.AddFiles("*.bin", 10431 & ~0x10, QString());
            zip.EndUpdate();
            zip.CloseArchive();
        } else {
            const TPeerRun run =
                RunPeer("bash", {"-c", QString("cd '%1' && zip -q -0 -s 64k '%2/s.zip' *.bin").arg(source, folder)});
            ASSERT_EQ(run.ExitCode, 0) << run.Output.constData();
        }
    }
    static QStringList VolumeNames(const QString& folder)
    {
        QStringList names = QDir(folder).entryList({"s.z[0-9][0-9]"}, QDir::Files, QDir::Name);
        return names << "s.zip";
    }

    void RunCase(const QString& original, const QString& foreign, const TVolumeCase& row)
    {
        SCOPED_TRACE(row.Label);
        const QString folder = Folder.path() + "/case";
        const QString moved = Folder.path() + "/moved";
        QDir(folder).removeRecursively();
        QDir(moved).removeRecursively();
        QDir().mkpath(folder);
        QDir().mkpath(moved);
        const QStringList names = VolumeNames(original);
        std::vector<QByteArray> volumes;
        for (const QString& name : names) {
            volumes.push_back(ReadAll(original + "/" + name));
            QFile::copy(original + "/" + name, folder + "/" + name);
        }
        const std::map<QString, std::set<int>> placed = VolumesOfItems(volumes);
        std::set<int> bad;
        for (int volume : row.Missing) {
            QFile::rename(folder + "/" + names[volume], moved + "/" + names[volume]);
            if (row.Answer != HandlerFindsMoved)
                bad.insert(volume);
        }
        if (!row.Swapped.empty()) {
            const QString a = folder + "/" + names[row.Swapped[0]];
            const QString b = folder + "/" + names[row.Swapped[1]];
            QFile::rename(a, a + ".t");
            QFile::rename(b, a);
            QFile::rename(a + ".t", b);
            bad.insert(row.Swapped.begin(), row.Swapped.end());
        }
        if (row.Foreign >= 0) {
            QFile::remove(folder + "/" + names[row.Foreign]);
            QFile::copy(foreign + "/" + names[row.Foreign], folder + "/" + names[row.Foreign]);
            bad.insert(row.Foreign);
        }
        // Without the volume before the last one the set counts as spanned: every other volume
        // is asked for under the archive's own name, which is the last volume's.
        const int count = int(names.size()) - 1;
        if (!row.Missing.empty() && row.Missing[0] == count - 1 && row.Answer != HandlerFindsMoved)
            for (int volume = 0; volume < count; ++volume)
                bad.insert(volume);
        const std::map<QString, QByteArray> before = Snapshot(folder);

        auto boxes = std::make_shared<TAnsweringBoxes>(IDOK);
        SetMessageBoxService(boxes);
        std::vector<std::pair<int, QString>> requests;
        const auto answer = [&](int number, QString& name, bool& cancel) {
            requests.push_back({number, QFileInfo(name).fileName()});
            if (row.Answer == HandlerCancels)
                cancel = !QFileInfo::exists(name);
            else if (row.Answer == HandlerFindsMoved)
                name = (QFileInfo::exists(moved + "/" + names[number - 1]) ? moved : folder) + "/" + names[number - 1];
        };
        const auto setUp = [&](TZipArchiver& zip) {
            zip.SetFileName(folder + "/s.zip");
            if (row.Answer == PromptsOk)
                return;
            zip.OnRequestFirstVolume = [&](TObject*, QString& name, bool& cancel) { answer(1, name, cancel); };
            zip.OnRequestMiddleVolume = [&](TObject*, int number, QString& name, bool& cancel) {
                answer(number, name, cancel);
            };
        };

        // Reading: an item on a volume that is not there reads nothing, the others read whole.
        // A set whose directory starts on such a volume does not open.
        int opened = -1;
        {
            TZipArchiver zip(nullptr);
            setUp(zip);
            opened = NativeErrorOf([&] { zip.OpenArchive(fmOpenRead | fmShareDenyNone); });
            ASSERT_TRUE(opened == -1 || (opened == 45 && !bad.empty())) << opened;
            if (opened == -1) {
                EXPECT_EQ(zip.DirManager()->CDir.Count(), int(Files.size()));
                for (int i = 0; i < zip.DirManager()->CDir.Count(); ++i) {
                    const QString name = zip.DirManager()->CDir.GetItemPtr(i)->Name;
                    TMemoryStream data;
                    const int error = NativeErrorOf([&] { zip.ExtractToStream(name, &data); });
                    const std::set<int>& on = placed.at(name);
                    const bool reachable = std::none_of(on.begin(), on.end(), [&](int v) { return bad.count(v) > 0; });
                    if (reachable) {
                        EXPECT_EQ(error, -1) << name.toStdString();
                        EXPECT_EQ(Sha(QByteArray(static_cast<const char*>(data.Memory()), int(data.Size()))).toStdString(),
                                  Sha(Files.at(name)).toStdString())
                            << name.toStdString();
                    } else {
                        EXPECT_EQ(error, 45) << name.toStdString();
                    }
                }
            }
        }
        // A missing volume of a split set is asked for by its own name and number.
        if (!row.Missing.empty() && row.Answer != PromptsOk && row.Missing[0] < count - 1) {
            const std::pair<int, QString> wanted{row.Missing[0] + 1, names[row.Missing[0]]};
            EXPECT_NE(std::find(requests.begin(), requests.end(), wanted), requests.end());
            for (const auto& [number, name] : requests)
                EXPECT_NE(name, "s.zip") << number;
        }
        EXPECT_EQ(Snapshot(folder), before);

        // A repair in place is refused; into another file it either recovers every item or
        // ends with the volume request's error and leaves no output.
        {
            TZipArchiver zip(nullptr);
            setUp(zip);
            EXPECT_EQ(NativeErrorOf([&] { zip.RepairArchive(QString()); }), opened == -1 ? 52 : 45);
        }
        EXPECT_EQ(Snapshot(folder), before);
        const QString output = Folder.path() + "/repaired.zip";
        QFile::remove(output);
        {
            TZipArchiver zip(nullptr);
            setUp(zip);
            const int error = NativeErrorOf([&] { zip.RepairArchive(output); });
            if (bad.empty()) {
                EXPECT_EQ(error, -1);
                std::map<QString, QByteArray> expected;
                for (const auto& [name, data] : Files)
                    expected[name] = Sha(data);
                EXPECT_EQ(PythonItems(output), expected);
            } else {
                EXPECT_EQ(error, 45);
                EXPECT_FALSE(QFileInfo::exists(output));
            }
        }
        EXPECT_EQ(Snapshot(folder), before);
        SetMessageBoxService(nullptr);
    }

    QTemporaryDir Folder;
    std::map<QString, QByteArray> Files;
};

TEST_F(ZipVolumeSet, DamagedSetsReadOnlyTheirOwnVolumes)
{
    for (bool engine : {true, false}) {
        SCOPED_TRACE(engine ? "engine" : "zip -s");
        const QString original = Folder.path() + (engine ? "/engine" : "/info-zip");
        const QString foreign = original + "-other";
        MakeSet(engine, Folder.path() + "/src", original);
        MakeSet(engine, Folder.path() + "/other-src", foreign);
        const int count = int(VolumeNames(original).size()) - 1;
        ASSERT_GE(count, 3);
        std::vector<TVolumeCase> rows;
        for (int volume = 0; volume < count; ++volume)
            for (TAnswer answer : {PromptsOk, HandlerCancels, HandlerOk, HandlerFindsMoved})
                rows.push_back({"missing", {volume}, {}, -1, answer});
        for (int volume = 0; volume + 1 < count; ++volume)
            for (TAnswer answer : {PromptsOk, HandlerCancels, HandlerOk})
                rows.push_back({"swapped", {}, {volume, volume + 1}, -1, answer});
        for (TAnswer answer : {PromptsOk, HandlerOk})
            rows.push_back({"foreign", {}, {}, 1, answer});
        for (const TVolumeCase& row : rows) {
            SCOPED_TRACE(::testing::Message() << "missing " << (row.Missing.empty() ? -1 : row.Missing[0])
                                              << " swapped " << (row.Swapped.empty() ? -1 : row.Swapped[0])
                                              << " foreign " << row.Foreign << " answer " << int(row.Answer));
            RunCase(original, foreign, row);
        }
    }
}

// A set whose long item runs over volumes that hold only its data, no local header: with two
// of them swapped, or one replaced by another set's volume of its name, the item's data fails
// its check and the volume is asked for again. The same file again, or a cancel, ends the
// extraction and a repair with native error 45 (the repair leaves no output); the right file,
// given when asked, reads the item whole. The sound set extracts and repairs whole.
TEST_F(ZipVolumeSet, AVolumeHoldingOnlyDataIsAskedForAgain)
{
    std::map<QString, QByteArray> files{{"a.bin", NoiseBytes(5000, 71)},
                                        {"long.bin", NoiseBytes(300000, 72)},
                                        {"z.bin", NoiseBytes(7000, 73)}};
    for (const auto& [name, data] : files) {
        WriteAll(Folder.path() + "/long-src/" + name, data);
        WriteAll(Folder.path() + "/long-other/" + name, NoiseBytes(data.size(), uint32_t(2000 + data.size())));
    }
    enum TGiven { Same, Cancel, Right };
    struct Case {
        const char* Title;
        bool Swap;      // the first two volumes of only data swapped, else the first one foreign
        TGiven Answer;  // how a request for a volume is answered
    };
    const Case cases[] = {{"no damage", false, Right},
                          {"swapped, the same files again", true, Same},
                          {"swapped, requests cancelled", true, Cancel},
                          {"swapped, the right files given", true, Right},
                          {"another set's volume, the same file again", false, Same},
                          {"another set's volume, the right file given", false, Right}};
    for (bool engine : {true, false}) {
        SCOPED_TRACE(engine ? "engine" : "zip -s");
        const QString original = Folder.path() + (engine ? "/long-engine" : "/long-info-zip");
        const QString foreign = original + "-other";
        MakeSet(engine, Folder.path() + "/long-src", original);
        MakeSet(engine, Folder.path() + "/long-other", foreign);
        const QStringList names = VolumeNames(original);
        std::vector<QByteArray> volumes;
        for (const QString& name : names)
            volumes.push_back(ReadAll(original + "/" + name));
        // The volumes that hold nothing but the long item's data.
        const std::map<QString, std::set<int>> placed = VolumesOfItems(volumes);
        std::vector<int> dataOnly;
        for (const int volume : placed.at("long.bin"))
            if (volume != *placed.at("long.bin").begin() && volume != *placed.at("long.bin").rbegin())
                dataOnly.push_back(volume);
        ASSERT_GE(dataOnly.size(), 2u);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Title);
            const QString folder = Folder.path() + "/long-case";
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
            for (const QString& name : names)
                QFile::copy(original + "/" + name, folder + "/" + name);
            const QString first = folder + "/" + names[dataOnly[0]];
            const QString second = folder + "/" + names[dataOnly[1]];
            const bool damaged = std::string(c.Title) != "no damage";
            if (damaged && c.Swap) {
                QFile::rename(first, first + ".t");
                QFile::rename(second, first);
                QFile::rename(first + ".t", second);
            } else if (damaged) {
                QFile::remove(first);
                QFile::copy(foreign + "/" + names[dataOnly[0]], first);
            }
            const std::map<QString, QByteArray> before = Snapshot(folder);
            std::vector<int> asked;
            const auto setUp = [&](TZipArchiver& zip) {
                zip.SetFileName(folder + "/s.zip");
                zip.OnRequestMiddleVolume = [&](TObject*, int number, QString& name, bool& cancel) {
                    asked.push_back(number);
                    if (c.Answer == Cancel)
                        cancel = true;
                    else if (c.Answer == Right)
                        name = original + "/" + names[number - 1];
                };
            };
            const bool readable = !damaged || c.Answer == Right;
            {
                TZipArchiver zip(nullptr);
                setUp(zip);
                zip.OpenArchive(fmOpenRead | fmShareDenyNone);
                TMemoryStream data;
                EXPECT_EQ(NativeErrorOf([&] { zip.ExtractToStream("long.bin", &data); }), readable ? -1 : 45);
                if (readable) {
                    EXPECT_TRUE(data.Bytes() == files.at("long.bin"));
                }
            }
            EXPECT_EQ(!asked.empty(), damaged);
            const QString output = Folder.path() + "/long-repaired.zip";
            QFile::remove(output);
            {
                TZipArchiver zip(nullptr);
                setUp(zip);
                EXPECT_EQ(NativeErrorOf([&] { zip.RepairArchive(output); }), readable ? -1 : 45);
            }
            if (readable) {
                std::map<QString, QByteArray> expected;
                for (const auto& [name, data] : files)
                    expected[name] = Sha(data);
                EXPECT_EQ(PythonItems(output), expected);
            } else {
                EXPECT_FALSE(QFileInfo::exists(output));
            }
            EXPECT_EQ(Snapshot(folder), before);
        }
    }
}

// Archives with something before them, made by python at run time: two archives one after
// the other, two whose first items are alike, a stub before an archive whose offsets count
// from its own start or (zip -A) from the file's start, an empty archive before another.
TEST_F(ZipVolumeSet, PrefixesAreFoundAsPythonAndUnzipFindThem)
{
    const QString folder = Folder.path() + "/prefixes";
    QDir().mkpath(folder);
    const TPeerRun made = RunPeer("/usr/bin/python3", {"-c",
                                                   "import sys, os, random, zipfile\n"
                                                   "os.chdir(sys.argv[1])\n"
                                                   "def make(path, items):\n"
                                                   "    with zipfile.ZipFile(path, 'w') as z:\n"
                                                   "        for name, data in items:\n"
                                                   "            info = zipfile.ZipInfo(name, (2020, 5, 6, 7, 8, 10))\n"
                                                   "            info.compress_type = zipfile.ZIP_DEFLATED\n"
                                                   "            z.writestr(info, data)\n"
                                                   "make('first.zip', [('a.txt', b'first a' * 50), ('b.txt', b'bee')])\n"
                                                   "make('second.zip', [('c.txt', b'second c' * 70), ('d/e.txt', b'e')])\n"
                                                   "make('alike1.zip', [('same.txt', b'same' * 30), ('x.txt', b'x')])\n"
                                                   "make('alike2.zip', [('same.txt', b'same' * 30), ('y.txt', b'y')])\n"
                                                   "make('empty.zip', [])\n"
                                                   "r = random.Random(5)\n"
                                                   "stub = bytes(r.getrandbits(8) for _ in range(3000))\n"
                                                   "cat = lambda out, parts: open(out, 'wb').write(b''.join(open(p, 'rb').read() if isinstance(p, str) else p for p in parts))\n"
                                                   "cat('two.zip', ['first.zip', 'second.zip'])\n"
                                                   "cat('alike.zip', ['alike1.zip', 'alike2.zip'])\n"
                                                   "cat('stub.zip', [stub, 'second.zip'])\n"
                                                   "cat('adjusted.zip', [stub, 'second.zip'])\n"
                                                   "cat('after-empty.zip', ['empty.zip', 'second.zip'])\n",
                                                   folder});
    ASSERT_EQ(made.ExitCode, 0) << made.Output.constData();
    ASSERT_EQ(RunPeer("zip", {"-q", "-A", folder + "/adjusted.zip"}).ExitCode, 0);
    for (const char* name : {"two.zip", "alike.zip", "stub.zip", "adjusted.zip", "after-empty.zip", "second.zip"}) {
        SCOPED_TRACE(name);
        const QString archive = folder + "/" + name;
        std::map<QString, QByteArray> expected = PythonItems(archive);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(UnzipItems(archive), expected);
        {
            TZipArchiver zip(nullptr);
            zip.SetFileName(archive);
            zip.OpenArchive();
            EXPECT_EQ(EngineItems(zip), expected);
            zip.AddFromString("added.txt", "added");
            zip.CloseArchive();
        }
        expected["added.txt"] = Sha("added");
        bool tested = false;
        EXPECT_EQ(PythonItems(archive, &tested), expected);
        EXPECT_TRUE(tested);
        EXPECT_EQ(UnzipItems(archive), expected);
        EXPECT_EQ(RunPeer("unzip", {"-tq", archive}).ExitCode, 0);
        TZipArchiver back(nullptr);
        back.SetFileName(archive);
        back.OpenArchive();
        EXPECT_EQ(EngineItems(back), expected);
    }
}

} // namespace
