// RepairArchive beside "zip -FF" on the same damaged files, each repair in a process of its
// own:
// - time: archives of 1,000, 4,000 and 16,000 small damaged items, of two kinds: items with
//   traditional encryption repaired without their password (none can be checked), and deflated
//   items with one data byte changed in each (every check fails);
// - peak memory: one 400 MiB item that lost its directory; the peak resident set of each
//   repair, and of an idle run of this program (its libraries and start-up).
//   bench/bench_zip_repair [work folder]
#include "zip/ZipArchiver.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 ItemSize = qint64(400) << 20;

// Writes the archive: one stored item of 400 MiB (random, so that deflating it keeps its
// size), its directory cut off.
const char* const MakeLarge = R"(
import os, sys, zipfile
path, size = sys.argv[1], int(sys.argv[2])
block = os.urandom(1 << 20)
with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED, allowZip64=True) as z:
    with z.open("big.bin", "w", force_zip64=True) as out:
        for _ in range(size >> 20): out.write(block)
data = open(path, "rb").read()
open(path, "wb").write(data[:data.rindex(b"PK\x01\x02")])
)";

// Writes the archives of many small items (about 2 KB of text each): "crypt" with traditional
// encryption (zip -P), "flipped" deflated with one byte of each item's data changed.
const char* const MakeMany = R"(
import os, random, shutil, struct, subprocess, sys, tempfile, zipfile
kind, path, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
rng = random.Random(count)
words = [b'wire ', b'look ', b'scan ', b'bus ', b'board\n', b'chip ', b'0x3c ']
def text():
    return b''.join(rng.choice(words) for _ in range(400))[:2000]
if kind == 'crypt':
    folder = tempfile.mkdtemp()
    for i in range(count):
        open(os.path.join(folder, 'f%05d.txt' % i), 'wb').write(text())
    subprocess.run('zip -q -P secret many.zip f*.txt', shell=True, cwd=folder, check=True)
    shutil.move(os.path.join(folder, 'many.zip'), path)
    shutil.rmtree(folder)
else:
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for i in range(count):
            z.writestr(zipfile.ZipInfo('f%05d.txt' % i, (2024, 5, 6, 7, 8, 10)), text(), zipfile.ZIP_DEFLATED)
    b = bytearray(open(path, 'rb').read())
    at = 0
    while True:
        at = b.find(b'PK\x03\x04', at)
        if at < 0 or b[at:at + 4] != b'PK\x03\x04':
            break
        size, n, m = struct.unpack('<I', b[at + 18:at + 22])[0], *struct.unpack('<HH', b[at + 26:at + 30])
        data = at + 30 + n + m
        b[data + size // 2] ^= 0x10
        at = data + size
    open(path, 'wb').write(b)
)";

struct Outcome {
    double Seconds = -1;
    double PeakMB = -1;
};

// Runs a program to its end: its wall time and peak resident set; -1 when it failed.
Outcome RunOf(const std::vector<std::string>& arguments)
{
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0)
        return {};
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        if (!freopen("/dev/null", "w", stdout))
            _exit(126);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return {elapsed.count(), double(usage.ru_maxrss) / 1024.0};
}

std::string ProgramPath(const char* argv0)
{
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string(argv0);
}

Outcome ZipFF(const QString& input, const QString& output)
{
    return RunOf({"sh", "-c", "yes | zip -FF \"$0\" --out \"$1\"", input.toStdString(), output.toStdString()});
}

} // namespace

int main(int argc, char** argv)
{
    // A repair in this process: "--repair INPUT OUTPUT MINIMUM" succeeds when the output holds
    // more than MINIMUM bytes. A password prompt is skipped, as by a person without it.
    if (argc == 5 && std::strcmp(argv[1], "--repair") == 0) {
        TZipArchiver repair(nullptr);
        repair.SetFileName(QString::fromLocal8Bit(argv[2]));
        repair.OnPassword = [](TObject*, const QString&, QByteArray&, bool& skip) { skip = true; };
        try {
            repair.RepairArchive(QString::fromLocal8Bit(argv[3]));
        } catch (const std::exception&) {
            return 1;
        }
        return QFileInfo(QString::fromLocal8Bit(argv[3])).size() > std::atoll(argv[4]) ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--idle") == 0) {
        TZipArchiver idle(nullptr);
        return 0;
    }
    QTemporaryDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) + "/bench_zip_repair-XXXXXX" : QString());
    if (!folder.isValid()) {
        std::fprintf(stderr, "no work folder\n");
        return 1;
    }
    const std::string program = ProgramPath(argv[0]);
    bool failed = false;

    std::printf("repair of many damaged items, wall time (ratio: RepairArchive / zip -FF)\n");
    std::printf("  %-34s %7s %12s %10s %8s\n", "archive", "items", "RepairArchive", "zip -FF", "ratio");
    for (const char* kind : {"crypt", "flipped"}) {
        double previous = -1;
        for (const int count : {1000, 4000, 16000}) {
            const QString input = folder.filePath(QString("%1-%2.zip").arg(kind).arg(count));
            std::fflush(stdout);
            if (QProcess::execute("python3", {"-c", MakeMany, kind, input, QString::number(count)}) != 0) {
                std::fprintf(stderr, "python3 could not write %s\n", qPrintable(input));
                return 1;
            }
            const QString ours = folder.filePath("ours.zip");
            const QString theirs = folder.filePath("theirs.zip");
            QFile::remove(ours);
            QFile::remove(theirs);
            const Outcome repaired =
                RunOf({program, "--repair", input.toStdString(), ours.toStdString(), std::to_string(count * 100)});
            const Outcome peer = ZipFF(input, theirs);
            failed = failed || repaired.Seconds < 0 || peer.Seconds < 0;
            std::printf("  %-34s %7d %11.2fs %9.2fs %8.1f", kind == std::string("crypt")
                                                                ? "traditional encryption, no password"
                                                                : "one data byte changed in each item",
                        count, repaired.Seconds, peer.Seconds, repaired.Seconds / peer.Seconds);
            if (previous > 0)
                std::printf("   (x%.1f for 4x the items)", repaired.Seconds / previous);
            std::printf("\n");
            previous = repaired.Seconds;
        }
    }

    const QString damaged = folder.filePath("damaged.zip");
    std::fflush(stdout);
    if (QProcess::execute("python3", {"-c", MakeLarge, damaged, QString::number(ItemSize)}) != 0) {
        std::fprintf(stderr, "python3 could not write the archive\n");
        return 1;
    }
    const std::string input = damaged.toStdString();
    const double idle = RunOf({program, "--idle"}).PeakMB;
    const Outcome ours =
        RunOf({program, "--repair", input, folder.filePath("large-ours.zip").toStdString(), std::to_string(ItemSize)});
    const Outcome theirs = ZipFF(damaged, folder.filePath("large-theirs.zip"));
    std::printf("repair of one 400 MiB item, peak resident set\n");
    std::printf("  RepairArchive %8.1f MB  %6.2fs   (idle run of this program %6.1f MB)\n", ours.PeakMB, ours.Seconds,
                idle);
    std::printf("  zip -FF       %8.1f MB  %6.2fs   (with sh and yes running beside it)\n", theirs.PeakMB,
                theirs.Seconds);
    failed = failed || ours.PeakMB < 0 || theirs.PeakMB < 0;
    return failed ? 1 : 0;
}
