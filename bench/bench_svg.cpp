// The SVG engine beside librsvg on the scalable icons of the Adwaita theme: per icon, the
// import alone and the import plus a draw at 48 x 48, ours and librsvg's (in one python
// process through GObject introspection, so no process start-up is timed). Prints
// microseconds per icon, each the best of three passes over all icons.
//
// Run with QT_QPA_PLATFORM=offscreen. Arguments: the icon folder (default
// /usr/share/icons/Adwaita/scalable), then -v to list the icons that do not load.
#include "platform/gdi/GdiStartup.h"
#include "platform/gdi/Graphics.h"
#include "platform/gdiplus/GdiPlusStartup.h"
#include "platform/rtl/Classes.h"
#include "ui/base/VodGDIPlusClasses.h"
#include "ui/base/VodGraphics.Win.h"
#include "ui/base/VodGraphicsSVGEngine.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

// The Peer script has its own 48 and its own three passes written out, so a change here or to
// Passes must be made there too.
constexpr int Side = 48;
constexpr int Passes = 3;

// Takes the icon paths on standard input, one per line, and reads all files before any timing. It
// prints two numbers, import and then import plus draw, which main splits at the space. Files that
// librsvg rejects are skipped but still count in the divisor, as they do on our side.
const char* const Peer = R"(
import sys, time, gi
gi.require_version('Rsvg', '2.0')
from gi.repository import Rsvg, GLib
import cairo
files = [line.strip() for line in sys.stdin if line.strip()]
datas = [open(f, 'rb').read() for f in files]
def load():
    for d in datas:
        try:
            Rsvg.Handle.new_from_data(d)
        except GLib.Error:
            pass
def draw():
    for d in datas:
        try:
            h = Rsvg.Handle.new_from_data(d)
        except GLib.Error:
            continue
        surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, 48, 48)
        cr = cairo.Context(surface)
        viewport = Rsvg.Rectangle()
        viewport.x, viewport.y, viewport.width, viewport.height = 0, 0, 48, 48
        h.render_document(cr, viewport)
def best(f):
    times = []
    for _ in range(3):
        t = time.perf_counter(); f(); times.append(time.perf_counter() - t)
    return min(times) / len(datas) * 1e6
print("%.1f %.1f" % (best(load), best(draw)))
)";

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/usr/share/icons/Adwaita/scalable");
    InitializePlatformGdiPlus();
    InitializePlatformGdi();
    InitializeVodGraphicsTypes();
    VodGDIPlusApi::LoadGdiplusEntryPoints();
    VodGDIPlusClasses::StartGdiplusSession();
    // Checked before anything is timed, since the drawing needs the library.
    if (!VodGDIPlusApi::GdiplusLibraryHandle) {
        std::fprintf(stderr, "bench_svg: libgdiplus could not be loaded\n");
        return 1;
    }
    SetNativeContextClass(GetNativeContextClass());

    QStringList files;
    QList<QString> texts;
    QDirIterator it(folder, {"*.svg"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // files and texts grow together, after the open has succeeded, so one index names the same
        // icon in both.
        files << file;
        // Reading and decoding happen here, so our passes time neither the disk nor the UTF-8
        // conversion.
        texts << QString::fromUtf8(f.readAll());
    }
    // This also keeps the division by texts.size() in best away from zero.
    if (files.isEmpty()) {
        std::fprintf(stderr, "bench_svg: no SVG files in %s\n", qPrintable(folder));
        return 1;
    }

    const bool verbose = argc > 2 && qstrcmp(argv[2], "-v") == 0;
    int failures = 0;
    auto load = [&] {
        // Reset on every pass, so the count printed at the end is that of one pass: 4 bad icons
        // give 4, not 12 after three passes.
        failures = 0;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // A new import object per icon, as the peer makes a new handle, so no state carries
            // over from one icon to the next.
            TVodGraphicsSVGImport import;
            try {
                import.LoadFromText(texts[i]);
            } catch (const Exception& error) {
                ++failures;
                if (verbose)
                    std::fprintf(stderr, "%s: %s\n", qPrintable(files[i]), error.what());
            }
        }
    };
    // One bitmap serves all icons, so its allocation is not part of the draw times.
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(Side, Side);
    // Imports again before drawing, so its time contains the import; the cost of the draw alone is
    // about the difference between the two results.
    auto draw = [&] {
        for (const QString& text : texts) {
            TVodGraphicsSVGImport import;
            try {
                import.LoadFromText(text);
            } catch (const Exception&) {
                // Not counted here, because load has already counted the same icon.
                continue;
            }
            // Clears the previous icon, which would otherwise show through the transparent parts
            // of this one.
            target.Image()->fill(Qt::transparent);
            import.Draw(target.Canvas(), TRectF{0, 0, Side, Side}, true);
        }
    };
    // Turns the fastest pass into microseconds per icon: 30,000,000 ns over 500 icons is 30,000
    // us, or 60 us each. Icons that fail to load stay in the divisor.
    auto best = [&](const std::function<void()>& pass) {
        qint64 bestNs = std::numeric_limits<qint64>::max();
        for (int i = 0; i < Passes; ++i) {
            QElapsedTimer timer;
            timer.start();
            pass();
            bestNs = std::min(bestNs, timer.nsecsElapsed());
        }
        return double(bestNs) / 1000.0 / double(texts.size());
    };
    const double ourLoad = best(load);
    const double ourDraw = best(draw);

    // Started only after our own passes are done, so the two sides do not compete for the
    // processor.
    QProcess python;
    // Debian's own python, where the GObject bindings are installed.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(Peer)});
    python.write(files.join('\n').toUtf8());
    // The script reads its input to the end before it starts work. Without this close it would
    // wait for more paths, and the wait below, which has no time limit, would never return.
    python.closeWriteChannel();
    python.waitForFinished(-1);
    const QStringList peer = QString::fromUtf8(python.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    // The size check also catches a python that did not start, since it leaves no output at all.
    if (python.exitCode() != 0 || peer.size() != 2) {
        std::fprintf(stderr, "bench_svg: the librsvg peer failed: %s\n", python.readAllStandardError().constData());
        return 1;
    }
    std::printf("bench_svg: %lld icons (%d not loaded by ours), microseconds per icon, best of %d passes\n",
                qint64(texts.size()), failures, Passes);
    std::printf("  import          ours %8.1f   librsvg %8.1f\n", ourLoad, peer[0].toDouble());
    std::printf("  import + draw   ours %8.1f   librsvg %8.1f\n", ourDraw, peer[1].toDouble());
    return 0;
}
