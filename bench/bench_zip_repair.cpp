// Peak memory of RepairArchive on an archive of one 400 MiB item that lost its directory,
// beside "zip -FF" on the same file. Each repair runs in a process of its own; its peak
// resident set is read when it ends, and the figure of an idle run of this program (its
// libraries and start-up) is printed beside it.
//   bench/bench_zip_repair [work folder]
#include "zip/ZipArchiver.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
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
const char* const MakeDamaged = R"(
import os, sys, zipfile
path, size = sys.argv[1], int(sys.argv[2])
block = os.urandom(1 << 20)
with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED, allowZip64=True) as z:
    with z.open("big.bin", "w", force_zip64=True) as out:
        for _ in range(size >> 20): out.write(block)
data = open(path, "rb").read()
open(path, "wb").write(data[:data.rindex(b"PK\x01\x02")])
)";

// Runs a program to its end: its peak resident set in MB, -1 when it failed.
double PeakOf(const std::vector<std::string>& arguments)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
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
        return -1;
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--repair") == 0) {
        TZipArchiver repair(nullptr);
        repair.SetFileName(QString::fromLocal8Bit(argv[2]));
        try {
            repair.RepairArchive(QString::fromLocal8Bit(argv[3]));
        } catch (const std::exception&) {
            return 1;
        }
        return QFileInfo(QString::fromLocal8Bit(argv[3])).size() > ItemSize ? 0 : 1;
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
    const QString damaged = folder.filePath("damaged.zip");
    if (QProcess::execute("python3", {"-c", MakeDamaged, damaged, QString::number(ItemSize)}) != 0) {
        std::fprintf(stderr, "python3 could not write the archive\n");
        return 1;
    }
    const std::string self = "/proc/self/exe";
    char path[4096] = {};
    const ssize_t length = readlink(self.c_str(), path, sizeof path - 1);
    const std::string program = length > 0 ? std::string(path, size_t(length)) : std::string(argv[0]);
    const std::string input = damaged.toStdString();
    const double idle = PeakOf({program, "--idle"});
    const double ours = PeakOf({program, "--repair", input, folder.filePath("ours.zip").toStdString()});
    const double theirs =
        PeakOf({"sh", "-c", "yes | zip -FF \"$0\" --out \"$1\"", input, folder.filePath("theirs.zip").toStdString()});
    std::printf("repair of one 400 MiB item, peak resident set\n");
    std::printf("  RepairArchive %8.1f MB   (idle run of this program %6.1f MB)\n", ours, idle);
    std::printf("  zip -FF       %8.1f MB   (with sh and yes running beside it)\n", theirs);
    return ours < 0 || theirs < 0 ? 1 : 0;
}
