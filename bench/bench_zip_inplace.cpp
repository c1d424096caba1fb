// What single-item commits cost when the archive is written in place (it has a second hard
// link, so no new version can take its place), beside python's zipfile appending the same
// items (mode "a", which writes in place too and flushes nothing), in the same run: 200 items
// of 1 KiB each, one commit each, into a stored archive of 16 items of 64 KiB. Ours is measured
// twice: one component committing each item (AddFromBuffer), and a component opened and closed
// for each item as python's append opens and closes the file. The way that writes a new
// version beside the archive is given too. Prints the total for the 200 commits and the time
// per commit, each the best of three runs on a fresh archive, and ours / python's.
//   bench/bench_zip_inplace [work folder] [commits]
#include "platform/rtl/Classes.h"
#include "zip/ZipArchiver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

constexpr int Runs = 3;
constexpr int ItemSize = 1024;

const char* const PythonAppends = R"(
import os, shutil, sys, time, zipfile
source, work, items, count, size, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
data = open(items, "rb").read()
best = 1e30
for run in range(runs):
    archive = os.path.join(work, "python%d.zip" % run)
    shutil.copyfile(source, archive)
    os.link(archive, archive + ".link")
    t = time.perf_counter()
    for i in range(count):
        with zipfile.ZipFile(archive, "a") as zf:
            zf.writestr("added%03d.bin" % i, data[i * size:(i + 1) * size])
    best = min(best, time.perf_counter() - t)
    if zipfile.ZipFile(archive).testzip() is not None or len(zipfile.ZipFile(archive).namelist()) != 16 + count:
        print("bad")
        sys.exit(1)
    os.remove(archive + ".link")
    os.remove(archive)
print(best)
)";

QByteArray Noise(int size, uint32_t seed)
{
    QByteArray data(size, '\0');
    for (char& byte : data)
        byte = char((seed = seed * 1103515245u + 12345u) >> 24);
    return data;
}

// An archive of 16 stored items of 64 KiB each (noise that does not compress).
void MakeArchive(const QString& path)
{
    QFile::remove(path);
    TZipArchiver zip(nullptr);
    zip.SetFileName(path);
    zip.SetCompressionMode(0);
    zip.OpenArchive();
    zip.BeginUpdate();
    for (int i = 0; i < 16; ++i) {
        const QByteArray data = Noise(64 * 1024, uint32_t(i + 1));
        zip.AddFromBuffer(QString("item%1.bin").arg(i), data.constData(), int(data.size()));
    }
    zip.EndUpdate();
    zip.CloseArchive();
}

// The best of three runs of the commits into a fresh copy of source (with a second hard link
// when linked), in seconds for all of them.
double BestRun(
    const QString& source, const QString& work, bool linked, const std::function<void(const QString& archive)>& commits)
{
    double best = 1e30;
    for (int run = 0; run < Runs; ++run) {
        const QString archive = work + QString("/ours%1.zip").arg(run);
        QFile::remove(archive);
        QFile::copy(source, archive);
        if (linked)
            ::link(QFile::encodeName(archive).constData(), QFile::encodeName(archive + ".link").constData());
        const auto start = std::chrono::steady_clock::now();
        commits(archive);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        QFile::remove(archive + ".link");
        QFile::remove(archive);
    }
    return best;
}

void Row(const char* what, double ours, double python, int count)
{
    std::printf("%-58s %9.1f ms %8.1f us/commit   python append %8.1f ms   ours/python %5.2f\n", what, ours * 1e3,
        ours * 1e6 / count, python * 1e3, ours / python);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir temporary;
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    QDir().mkpath(work);
    const QString source = work + "/source.zip";
    MakeArchive(source);
    QByteArray items;
    for (int i = 0; i < count; ++i)
        items += Noise(ItemSize, uint32_t(1000 + i));
    {
        QFile file(work + "/items.bin");
        file.open(QIODevice::WriteOnly);
        file.write(items);
    }
    const auto name = [](int i) { return QString("added%1.bin").arg(i, 3, 10, QChar('0')); };
    const auto oneComponent = [&](const QString& archive) {
        TZipArchiver zip(nullptr);
        zip.SetFileName(archive);
        zip.SetCompressionMode(0);
        zip.OpenArchive();
        for (int i = 0; i < count; ++i)
            zip.AddFromBuffer(name(i), items.constData() + i * ItemSize, ItemSize);
        zip.CloseArchive();
    };
    const auto componentEach = [&](const QString& archive) {
        for (int i = 0; i < count; ++i) {
            TZipArchiver zip(nullptr);
            zip.SetFileName(archive);
            zip.SetCompressionMode(0);
            zip.OpenArchive();
            zip.AddFromBuffer(name(i), items.constData() + i * ItemSize, ItemSize);
            zip.CloseArchive();
        }
    };
    const double inPlace = BestRun(source, work, true, oneComponent);
    const double inPlaceEach = BestRun(source, work, true, componentEach);
    const double beside = BestRun(source, work, false, oneComponent);

    QProcess python;
    python.start("/usr/bin/python3",
        {"-c", PythonAppends, source, work, work + "/items.bin", QString::number(count), QString::number(ItemSize),
            QString::number(Runs)});
    python.waitForFinished(-1);
    const double appends = QString::fromLatin1(python.readAllStandardOutput()).trimmed().toDouble();
    if (appends <= 0) {
        std::fprintf(stderr, "python's appends failed\n");
        return 1;
    }
    std::printf("%d single-item commits of %d bytes into a 1 MiB archive:\n", count, ItemSize);
    Row("in place (second hard link), one component", inPlace, appends, count);
    Row("in place (second hard link), a component for each", inPlaceEach, appends, count);
    Row("a new version beside the archive, one component", beside, appends, count);
    return 0;
}
