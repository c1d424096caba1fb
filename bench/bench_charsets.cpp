// Charset conversion throughput: 4 MiB of Polish text from CP1250 to UTF-8 and back, through
// ConvertCharset on the glibc path and on the built-in path, beside one direct glibc iconv
// pass of the same direction. Prints MB/s (of input) and ours relative to the direct pass:
//   bench_charsets [mebibytes] [rounds]
#include "link/charsets.h"
#include "link/iconvapi.h"
#include "platform/rtl/CodePage.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <iconv.h>

namespace {

// Encodes the sentence once, repeats its bytes and cuts the result to the exact length. The cut
// may fall anywhere, because each CP1250 character is a single byte.
QByteArray PolishText(qint64 bytes)
{
    const QString sentence = QString::fromUtf16(
        u"Zażółć gęślą jaźń. Pchnąć w tę łódź jeża lub ośm skrzyń fig. Źródło mocy, ćma i żółw śpią. ");
    const QByteArray piece = CodePageFromString(sentence, 1250);
    QByteArray text;
    // The loop can overshoot by less than one piece, so this room avoids any reallocation.
    text.reserve(bytes + piece.size());
    while (text.size() < bytes)
        text += piece;
    text.truncate(bytes);
    return text;
}

// Converts everything in one iconv call. Four output bytes per input byte are enough in both
// directions, as a CP1250 character takes at most three in UTF-8. Opening and closing the handle
// is part of the timed work.
QByteArray DirectIconv(const QByteArray& input, const char* to, const char* from)
{
    iconv_t handle = iconv_open(to, from);
    QByteArray output(input.size() * 4, Qt::Uninitialized);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = size_t(input.size());
    char* out = output.data();
    size_t outLeft = size_t(output.size());
    iconv(handle, &in, &inLeft, &out, &outLeft);
    iconv_close(handle);
    // iconv has counted outLeft down, so what remains is the unused tail of the buffer.
    output.truncate(output.size() - qsizetype(outLeft));
    return output;
}

// Gives the fastest round in seconds and leaves the last round's output in result for the
// comparison in main. With no rounds it returns 1e9 and leaves result alone.
double Best(int rounds, const std::function<QByteArray()>& work, QByteArray& result)
{
    double best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        result = work();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

// The factors are time ratios, above 1 when ours is faster: direct 0.010 s and glibc 0.020 s for 4
// MiB print 419 MB/s, 210 MB/s and 0.50x.
void Report(const char* what, qint64 bytes, double direct, double glibc, double builtIn)
{
    const double megabytes = bytes / 1e6;
    std::printf("%s: direct iconv %.0f MB/s; glibc path %.0f MB/s (%.2fx); built-in %.0f MB/s (%.2fx)\n", what,
                megabytes / direct, megabytes / glibc, direct / glibc, megabytes / builtIn, direct / builtIn);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const qint64 mebibytes = argc > 1 ? std::atoll(argv[1]) : 4;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const QByteArray cp1250 = PolishText(mebibytes * 1024 * 1024);

    QByteArray direct;
    QByteArray glibc;
    QByteArray builtIn;
    const double directForward = Best(rounds, [&] { return DirectIconv(cp1250, "UTF-8", "WINDOWS-1250"); }, direct);
    const double glibcForward = Best(rounds, [&] { return ConvertCharset(cp1250, CP1250, UTF_8); }, glibc);
    // Sends ConvertCharset down its built-in path. The flag is global, so it is reset right after
    // the run, before the glibc path is timed again.
    IconvLibraryAbsent = true;
    const double builtInForward = Best(rounds, [&] { return ConvertCharset(cp1250, CP1250, UTF_8); }, builtIn);
    IconvLibraryAbsent = false;
    if (glibc != direct || builtIn != direct)
        std::printf("CP1250 -> UTF-8: the paths disagree\n");
    Report("CP1250 -> UTF-8", cp1250.size(), directForward, glibcForward, builtInForward);

    // Keeps the UTF-8 text as the input of the way back, since the next run overwrites direct.
    const QByteArray utf8 = direct;
    const double directBack = Best(rounds, [&] { return DirectIconv(utf8, "WINDOWS-1250", "UTF-8"); }, direct);
    const double glibcBack = Best(rounds, [&] { return ConvertCharset(utf8, UTF_8, CP1250); }, glibc);
    IconvLibraryAbsent = true;
    const double builtInBack = Best(rounds, [&] { return ConvertCharset(utf8, UTF_8, CP1250); }, builtIn);
    IconvLibraryAbsent = false;
    // A full round trip must give back the original bytes, so the direct pass is checked here too.
    if (glibc != cp1250 || builtIn != cp1250 || direct != cp1250)
        std::printf("UTF-8 -> CP1250: the paths disagree\n");
    Report("UTF-8 -> CP1250", utf8.size(), directBack, glibcBack, builtInBack);
    return 0;
}
