// The open's cost beside the folder it lies in: IsValidArchiveFile over every file of a folder
// of 1,000 and of 10,000 small archives (a tenth of them not archives), beside python's
// zipfile.is_zipfile over the same files; and one OpenArchive of an archive beside those files.
// Prints the seconds and ours / python's for each size; the verdicts must agree.
//   bench/bench_zip_valid [work folder]
#include "zip/ZipArchiver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

namespace {

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A stored archive of one item named name holding data.
QByteArray SmallArchive(const QByteArray& name, const QByteArray& data)
{
    TMemoryStream stream;
    TZipArchiver zip(nullptr);
    zip.OpenArchive(&stream, true);
    zip.SetCompressionMode(0);
    zip.AddFromBuffer(QString::fromUtf8(name), data.constData(), int(data.size()));
    zip.CloseArchive();
    return stream.Bytes();
}

const char* const PythonVerdicts = R"(
import sys, time, zipfile, os
folder = sys.argv[1]
names = sorted(os.listdir(folder))
start = time.perf_counter()
valid = sum(1 for n in names if zipfile.is_zipfile(os.path.join(folder, n)))
print(time.perf_counter() - start, valid)
)";

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir temporary;
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    std::printf("%8s %12s %12s %10s %14s\n", "files", "ours (s)", "python (s)", "ours/py", "one open (ms)");
    for (const int count : {1000, 10000}) {
        const QString folder = QString("%1/files%2").arg(work).arg(count);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QByteArray archive = SmallArchive("item.txt", QByteArray("item ").repeated(20));
        for (int i = 0; i < count; ++i) {
            QFile file(QString("%1/f%2.zip").arg(folder).arg(i, 5, 10, QChar('0')));
            if (!file.open(QIODevice::WriteOnly))
                return 1;
            file.write(i % 10 == 9 ? QByteArray(200, 'x') : archive);
        }
        const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
        const auto start = std::chrono::steady_clock::now();
        int valid = 0;
        for (const QString& name : names) {
            TZipArchiver zip(nullptr);
            zip.SetFileName(folder + "/" + name);
            valid += zip.IsValidArchiveFile() ? 1 : 0;
        }
        const double ours = Seconds(start);

        const auto opened = std::chrono::steady_clock::now();
        constexpr int Opens = 100;
        for (int i = 0; i < Opens; ++i) {
            TZipArchiver zip(nullptr);
            zip.SetFileName(folder + "/f00000.zip");
            zip.OpenArchive(fmOpenRead | fmShareDenyNone);
        }
        const double open = Seconds(opened) / Opens;

        QProcess python;
        python.start("/usr/bin/python3", {"-c", PythonVerdicts, folder});
        python.waitForFinished(-1);
        const QList<QByteArray> answer = python.readAllStandardOutput().trimmed().split(' ');
        const double theirs = answer.size() == 2 ? answer[0].toDouble() : 0;
        const int theirValid = answer.size() == 2 ? answer[1].toInt() : -1;
        std::printf("%8d %12.3f %12.3f %10.2f %14.3f%s\n", count, ours, theirs, theirs > 0 ? ours / theirs : 0,
                    open * 1000, valid == theirValid ? "" : "   (verdicts differ)");
    }
    return 0;
}
