// The ZIP engine's reading road beside its peers on one deterministic 200 MB corpus (100 MB
// of text, 50 MB of random bytes, 5,000 small files) packed by python's zipfile at level 6:
// testing (python testzip(), unzip -tq), extracting (python extractall(), unzip -oq) and the
// CRC-32 (python zlib.crc32). Prints MB/s of uncompressed data and peer time / ours, each the
// best of three runs.
//   bench/bench_zip_read [work folder]
#include "ZipCorpus.h"
#include "platform/rtl/Classes.h"
#include "zip/ZipArchiver.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// Each figure is the best of Runs runs, so the page cache and the machine's other work
// weigh alike on both sides.
constexpr int Runs = 3;

// Prints four figures on one line, parted by spaces: best test, extract and CRC times in seconds,
// then the number of bytes checksummed. The order matters because main() picks them by position.
// The CRC part reads the text files that extractall() has just written, so it must come after the
// extraction, and it joins them in memory before the clock starts.
const char* const PythonTimes = R"(
import sys, time, zipfile, zlib, shutil, os
archive, target, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
def best(action):
    times = []
    for _ in range(runs):
        t = time.perf_counter(); action(); times.append(time.perf_counter() - t)
    return min(times)
test = best(lambda: zipfile.ZipFile(archive).testzip())
extract = best(lambda: zipfile.ZipFile(archive).extractall(target))
data = b"".join(open(os.path.join(target, "text", "part%d.txt" % i), "rb").read() for i in range(4))
crc = best(lambda: zlib.crc32(data))
print(test, extract, crc, len(data))
)";

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The time covers the whole life of the process, its start and exit included. The wait has no time
// limit, so a slow peer is measured to its end.
double RunTimed(const QString& program, const QStringList& arguments)
{
    double best = 1e30;
    for (int run = 0; run < Runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(-1);
        best = std::min(best, Seconds(start));
    }
    return best;
}

// The starting value is larger than a real run's time, so the first run replaces it.
template <class F>
double BestOf(F&& action)
{
    double best = 1e30;
    for (int run = 0; run < Runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        action();
        best = std::min(best, Seconds(start));
    }
    return best;
}

// Both times are in seconds and the ratio is theirs over ours, so above 1 means ours is faster:
// 200 MB in 0.5 s against 1.0 s prints 400.0, 200.0 and 2.00.
void Row(const char* what, double megabytes, double ours, const char* peer, double theirs)
{
    std::printf("%-34s ours %8.1f MB/s   %-22s %8.1f MB/s   peer/ours %5.2f\n", what, megabytes / ours, peer,
                megabytes / theirs, theirs / ours);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir temporary;
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    QDir().mkpath(work);
    const QString archive = zipbench::CorpusArchive(work);

    TZipArchiver zip(nullptr);
    zip.SetFileName(archive);
    // Opened once, outside the timed runs; the peers open the archive again in each of theirs.
    zip.OpenArchive(fmOpenRead);
    int64_t total = 0;
    TZFArchiveItem item;
    for (bool found = zip.FindFirst("*.*", item, 10431, QString()); found; found = zip.FindNext(item))
        total += item.UncompressedSize;
    // Megabytes here are 10^6 bytes, the unit of every rate below.
    const double megabytes = double(total) / 1e6;
    std::printf("corpus: %d items, %.1f MB uncompressed, %.1f MB packed\n", zip.FileCount(), megabytes,
                double(QFileInfo(archive).size()) / 1e6);

    const double oursTest = BestOf([&] { zip.TestFiles("*.*", 10431, QString()); });

    const QString oursOut = work + "/ours";
    // Cleared once before the runs, not between them, so later runs extract over the first run's
    // files. The peers' folders are handled the same way.
    QDir(oursOut).removeRecursively();
    zip.SetBaseDir(oursOut);
    const double oursExtract = BestOf([&] { zip.ExtractFiles("*.*", 10431, QString()); });

    const QString unzipOut = work + "/unzip";
    QDir(unzipOut).removeRecursively();
    const double unzipTest = RunTimed("unzip", {"-tq", archive});
    // -o overwrites without asking, which the second and third runs need because the first run's
    // files are still there.
    const double unzipExtract = RunTimed("unzip", {"-oq", archive, "-d", unzipOut});

    const QString pythonOut = work + "/python";
    QDir(pythonOut).removeRecursively();
    QProcess python;
    python.start("/usr/bin/python3", {"-c", PythonTimes, archive, pythonOut, QString::number(Runs)});
    python.waitForFinished(-1);
    // The line break stays on the fourth figure, which is not used here, so the first three
    // convert cleanly.
    const QStringList figures = QString::fromLatin1(python.readAllStandardOutput()).split(' ');
    const double pythonTest = figures.value(0).toDouble();
    const double pythonExtract = figures.value(1).toDouble();
    const double pythonCrc = figures.value(2).toDouble();

    // These parts come from our own extraction above, joined in the same order as in the python
    // script and read before the timing.
    QByteArray text;
    for (int i = 0; i < 4; ++i) {
        QFile file(oursOut + QString("/text/part%1.txt").arg(i));
        file.open(QIODevice::ReadOnly);
        text += file.readAll();
    }
    // Declared outside the lambda so the last run's result can be printed at the end, which keeps
    // the computation in use.
    uint32_t crc = 0;
    // The caller supplies the all-ones start and the final complement, steps that zlib.crc32 does
    // within its one call.
    const double oursCrc =
        BestOf([&] { crc = ~ZipCrc32Update(0xFFFFFFFF, text.constData(), size_t(text.size())); });
    // The CRC row is rated on the text's size alone, not on the whole corpus.
    const double textMegabytes = double(text.size()) / 1e6;

    Row("TestFiles", megabytes, oursTest, "python testzip()", pythonTest);
    Row("TestFiles", megabytes, oursTest, "unzip -tq", unzipTest);
    Row("ExtractFiles", megabytes, oursExtract, "python extractall()", pythonExtract);
    Row("ExtractFiles", megabytes, oursExtract, "unzip -oq", unzipExtract);
    Row("CRC-32 of the text", textMegabytes, oursCrc, "python zlib.crc32", pythonCrc);
    std::printf("(crc %08X)\n", crc);
    return 0;
}
