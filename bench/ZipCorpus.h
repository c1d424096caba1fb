#pragma once
// The ZIP benches' corpus: a deterministic 200 MB archive (100 MB of text, 50 MB of random
// bytes, 5,000 small files) packed by python's zipfile at level 6, made once in the work
// folder and kept there for later runs.
#include <QFile>
#include <QProcess>
#include <QString>
#include <cstdio>

namespace zipbench {

inline const char* const MakeCorpus = R"(
import os, random, sys, zipfile
out = sys.argv[1]
rng = random.Random(20261212)
words = [("w%d" % i) * (1 + i % 5) for i in range(2000)]
def text(n):
    parts, size = [], 0
    while size < n:
        line = " ".join(rng.choice(words) for _ in range(14)) + "\n"
        parts.append(line)
        size += len(line)
    return "".join(parts).encode()[:n]
with zipfile.ZipFile(os.path.join(out, "corpus.zip"), "w", zipfile.ZIP_DEFLATED, compresslevel=6) as zf:
    for i in range(4):
        zf.writestr("text/part%d.txt" % i, text(25 * 1000 * 1000))
    for i in range(2):
        zf.writestr("random/part%d.bin" % i, rng.randbytes(25 * 1000 * 1000))
    for i in range(5000):
        zf.writestr("small/%02d/file%04d.txt" % (i % 50, i), text(200 + (i * 37) % 19600))
)";

// The corpus archive in work, made first when it is missing.
inline QString CorpusArchive(const QString& work)
{
    const QString archive = work + "/corpus.zip";
    if (!QFile::exists(archive)) {
        std::printf("making the corpus in %s ...\n", qPrintable(work));
        QProcess::execute("/usr/bin/python3", {"-c", MakeCorpus, work});
    }
    return archive;
}

} // namespace zipbench
