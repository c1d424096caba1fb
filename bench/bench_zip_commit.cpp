// What opening an archive and a small commit cost, beside python's zipfile: the open (and
// close) of a 3-item archive in folders of 0, 1,000 and 10,000 other files, where the open
// looks for what a killed write left beside the archive and in the runs' temporary folders;
// and adding one 1 KiB item to a 4 MiB archive, on the way that writes a new version beside
// it (and its journal) and on the way that writes it in place over a copy (a second hard
// link), beside python's append mode (which writes in place and flushes nothing). Prints
// microseconds per call, each the best of three runs.
//   bench/bench_zip_commit [work folder]
#include "platform/rtl/Classes.h"
#include "zip/ZipArchiver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int Runs = 3;

const char* const PythonTimes = R"(
import sys, time, zipfile
archive, big, opens, commits = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
def best(action, count):
    times = []
    for _ in range(3):
        t = time.perf_counter()
        for i in range(count): action(i)
        times.append((time.perf_counter() - t) / count)
    return min(times)
def open_close(i):
    zipfile.ZipFile(archive).close()
def add(i):
    with zipfile.ZipFile(big, "a") as zf:
        zf.writestr("added%d.bin" % i, b"x" * 1024)
print(best(open_close, opens), best(add, commits))
)";

double BestPerCall(int count, const std::function<void(int)>& action)
{
    double best = 1e30;
    for (int run = 0; run < Runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i)
            action(i);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / count);
    }
    return best;
}

// An archive of count items of size bytes each (noise that does not compress, stored).
void MakeArchive(const QString& path, int count, int size)
{
    QFile::remove(path);
    TZipArchiver zip(nullptr);
    zip.SetFileName(path);
    zip.SetCompressionMode(0);
    zip.OpenArchive();
    zip.BeginUpdate();
    QByteArray data(size, '\0');
    uint32_t seed = 7;
    for (int i = 0; i < count; ++i) {
        for (char& byte : data)
            byte = char((seed = seed * 1103515245u + 12345u) >> 24);
        zip.AddFromBuffer(QString("item%1.bin").arg(i), data.constData(), size);
    }
    zip.EndUpdate();
    zip.CloseArchive();
}

void Row(const QString& what, double ours, const char* peer, double theirs)
{
    std::printf("%-52s ours %9.1f us   %-22s %9.1f us   peer/ours %5.2f\n", qPrintable(what), ours * 1e6, peer,
                theirs * 1e6, theirs / ours);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir temporary;
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    constexpr int Opens = 300;
    constexpr int Commits = 20;
    for (const int others : {0, 1000, 10000}) {
        const QString folder = work + QString("/open%1").arg(others);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        for (int i = 0; i < others; ++i) {
            QFile file(folder + QString("/other%1.txt").arg(i));
            file.open(QIODevice::WriteOnly);
        }
        const QString archive = folder + "/a.zip";
        MakeArchive(archive, 3, 1000);
        const double ours = BestPerCall(Opens, [&](int) {
            TZipArchiver zip(nullptr);
            zip.SetFileName(archive);
            zip.OpenArchive(fmOpenRead | fmShareDenyNone);
            zip.CloseArchive();
        });
        const QString big = folder + "/big.zip";
        MakeArchive(big, 64, 64 * 1024);
        QProcess python;
        python.start("/usr/bin/python3",
                     {"-c", PythonTimes, archive, big, QString::number(Opens), QString::number(Commits)});
        python.waitForFinished(-1);
        const QStringList figures = QString::fromLatin1(python.readAllStandardOutput()).split(' ');
        Row(QString("open and close, %1 other files beside").arg(others), ours, "python ZipFile()",
            figures.value(0).toDouble());
        if (others != 0)
            continue;
        for (const bool linked : {false, true}) {
            MakeArchive(big, 64, 64 * 1024);
            if (linked)
                ::link(QFile::encodeName(big).constData(), QFile::encodeName(big + ".link").constData());
            TZipArchiver zip(nullptr);
            zip.SetFileName(big);
            zip.OpenArchive();
            int added = 0;
            const double commit = BestPerCall(Commits, [&](int) {
                zip.AddFromBuffer(QString("added%1.bin").arg(added++), QByteArray(1024, 'x').constData(), 1024);
            });
            Row(linked ? "add 1 KiB to 4 MiB, in place over a copy" : "add 1 KiB to 4 MiB, a new version beside",
                commit, "python append", figures.value(1).toDouble());
            zip.CloseArchive();
            QFile::remove(big + ".link");
        }
    }
    return 0;
}
