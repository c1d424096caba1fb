// The ZIP engine's writing road beside its peers on the reading bench's 200 MB corpus,
// unpacked into a tree: AddFiles into a new archive at modes 1 and 6 against python's
// zipfile at levels 1 and 6 and "zip -r -q" (level 6). Prints MB/s of source data, sizes,
// and peer time / ours, each the best of three runs. "zip -1" is printed without a target:
// it runs Info-ZIP's own deflate, not zlib's.
//   bench/bench_zip_write [work folder]
#include "ZipCorpus.h"
#include "platform/rtl/Classes.h"
#include "zip/ZipArchiver.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// The same count drives the two timing loops below and is passed to the python script, so the
// best-of figures compare equal numbers of tries.
constexpr int Runs = 3;

// The script times itself, so the start of the interpreter and its imports stay out of the result.
// The old archive is removed before the clock starts, and the minimum is the one thing printed,
// which lets the caller read the whole output as a number.
const char* const PythonWrite = R"(
import os, sys, time, zipfile
tree, archive, level, runs = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
def write():
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED, compresslevel=level) as zf:
        for folder, _, files in os.walk(tree):
            for name in sorted(files):
                path = os.path.join(folder, name)
                zf.write(path, os.path.relpath(path, tree))
times = []
for _ in range(runs):
    if os.path.exists(archive): os.remove(archive)
    t = time.perf_counter(); write(); times.append(time.perf_counter() - t)
print(min(times))
)";

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Megabytes here are 10^6 bytes, the unit the source total uses too, so sizes and rates can be
// compared directly.
double Size(const QString& path)
{
    return double(QFileInfo(path).size()) / 1e6;
}

// Takes times in seconds and turns them into rates over the uncompressed source. With 200 MB, 2 s
// for ours and 3 s for the peer, it prints 100.0 and 66.7 MB/s and a ratio of 1.50; above 1 means
// ours was faster.
void Row(const char* what, double megabytes, double ours, double oursSize, const char* peer, double theirs,
         double theirSize)
{
    std::printf("%-22s ours %7.1f MB/s %7.1f MB   %-20s %7.1f MB/s %7.1f MB   peer/ours %5.2f\n", what,
                megabytes / ours, oursSize, peer, megabytes / theirs, theirSize, theirs / ours);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir temporary;
    // Without an argument everything goes into the temporary folder, which is deleted when main
    // returns. A named folder keeps the corpus, tree and archives.
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    QDir().mkpath(work);
    const QString corpus = zipbench::CorpusArchive(work);
    const QString tree = work + "/tree";
    // A tree left in a named work folder is used again, which spares the unpacking.
    if (!QDir(tree).exists())
        QProcess::execute("unzip", {"-qo", corpus, "-d", tree});
    double megabytes = 0;
    for (QDirIterator it(tree, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        it.next();
        megabytes += double(it.fileInfo().size()) / 1e6;
    }
    std::printf("tree: %.1f MB\n", megabytes);

    auto ours = [&](int mode, const QString& archive) {
        // Larger than any real run, so the first measured time replaces it.
        double best = 1e30;
        for (int run = 0; run < Runs; ++run) {
            // Removed before the clock starts, so each run writes a new archive and the deletion
            // is not timed.
            QFile::remove(archive);
            const auto start = std::chrono::steady_clock::now();
            TZipArchiver zip(nullptr);
            zip.SetFileName(archive);
            zip.SetBaseDir(tree);
            zip.SetCompressionMode(mode);
            zip.OpenArchive();
            // The mask clears one bit of the attribute value: 10431 is 0x28BF, and 0x28AF (10415)
            // is passed.
            zip.AddFiles("*", 10431 & ~0x10, QString());
            zip.CloseArchive();
            best = std::min(best, Seconds(start));
        }
        return best;
    };
    auto python = [&](int level, const QString& archive) {
        QProcess process;
        process.start("/usr/bin/python3", {"-c", PythonWrite, tree, archive, QString::number(level),
                                           QString::number(Runs)});
        // -1 waits without a limit; the default of 30 seconds could end the wait before the runs
        // are done.
        process.waitForFinished(-1);
        return QString::fromLatin1(process.readAllStandardOutput()).trimmed().toDouble();
    };
    // Unlike the python figure, this time includes starting the process, as the clock runs outside
    // the tool.
    auto zipTool = [&](const QString& level, const QString& archive) {
        double best = 1e30;
        for (int run = 0; run < Runs; ++run) {
            QFile::remove(archive);
            const auto start = std::chrono::steady_clock::now();
            QProcess process;
            // Running inside the tree with "." stores names relative to it, as relpath does in the
            // python script.
            process.setWorkingDirectory(tree);
            process.start("zip", {"-r", "-q", level, archive, "."});
            process.waitForFinished(-1);
            best = std::min(best, Seconds(start));
        }
        return best;
    };

    const QString ours1 = work + "/ours1.zip", ours6 = work + "/ours6.zip";
    const QString python1 = work + "/python1.zip", python6 = work + "/python6.zip";
    const QString zip6 = work + "/zip6.zip", zip1 = work + "/zip1.zip";
    // The measurements follow one another, so they do not compete for the processor or disk. The
    // mode 6 time is taken once and serves two rows.
    const double o1 = ours(1, ours1), o6 = ours(6, ours6);
    const double p1 = python(1, python1), p6 = python(6, python6);
    const double z6 = zipTool("-6", zip6), z1 = zipTool("-1", zip1);
    Row("AddFiles mode 1", megabytes, o1, Size(ours1), "python level 1", p1, Size(python1));
    Row("AddFiles mode 6", megabytes, o6, Size(ours6), "python level 6", p6, Size(python6));
    Row("AddFiles mode 6", megabytes, o6, Size(ours6), "zip -r -q", z6, Size(zip6));
    std::printf("%-22s %37s %-20s %7.1f MB/s %7.1f MB   (no target)\n", "", "", "zip -1", megabytes / z1, Size(zip1));
    return 0;
}
