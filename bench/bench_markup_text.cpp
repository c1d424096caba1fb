// Paints markup text through the vector canvas in a 300 x 200 bitmap, with its GDI+ context
// and with its GDI context: a normal line, and a line with a 4,000 pt letter, laid out from the
// bitmap's top (its ink lands below it) and raised so that the letter's ink fills the bitmap.
// Then the same letter through the run-time GDI+ classes with a font made from the canvas's
// device context. Each paint runs in a child process of its own, which reports the time of the
// paint and its peak memory.
//
// Run with QT_QPA_PLATFORM=offscreen; FONTCONFIG_FILE=assets/fonts.conf gives the same faces
// as the tests. Argument: a file prefix to save each paint as PNG.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiStartup.h"
#include "platform/gdi/Graphics.h"
#include "platform/gdiplus/GdiPlusStartup.h"
#include "ui/base/VodGDIPlusApi.h"
#include "ui/base/VodGDIPlusClasses.h"
#include "ui/base/VodGraphics.Win.h"
#include "ui/base/VodGraphicsTypes.h"

#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace Gp = VodGDIPlusClasses;

constexpr int Width = 300, Height = 200;

struct TScenario {
    const char* Name;
    const char* Markup;
    float Top = 0; // of the area the markup is laid out in
    bool FontFromDC = false; // a letter of the canvas's font drawn with a font made from its DC
};
constexpr TScenario Scenarios[] = {
    {"normal line", "<b>Hello</b> world, <a href=\"x\">a link</a> and more text"},
    {"4,000 pt letter", "<font size=\"4000\">x</font>y"},
    {"4,000 pt, inked", "<font size=\"4000\">x</font>y", -4800},
    {"4,000 pt from DC", "x", -4800, true},
};

// Paints one scenario and prints its time and the process's peak memory.
void Paint(const TScenario& scenario, bool native, const char* prefix)
{
    SetNativeContextClass(native ? GetNativeContextClass() : nullptr);
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(Width, Height);
    bitmap.Canvas()->Brush()->SetColor(clWhite);
    bitmap.Canvas()->FillRect(TRect{0, 0, Width, Height});
    const auto start = std::chrono::steady_clock::now();
    if (scenario.FontFromDC) {
        TCanvas* canvas = bitmap.Canvas();
        canvas->Font()->SetName(QStringLiteral("Tahoma"));
        canvas->Font()->SetSize(4000);
        Gp::TGPGraphics graphics(canvas->Handle());
        Gp::TGPFont font(canvas->Handle());
        Gp::TGPSolidBrush brush(0xFF000000u);
        graphics.DrawString(QString::fromUtf8(scenario.Markup), &font, Gp::TGPRectF{0, scenario.Top, Width, Height - scenario.Top},
                            nullptr, &brush);
    } else {
        TVodGraphics graphics(bitmap.Canvas(), native);
        graphics.Font()->SetColor(clBlack);
        graphics.DrawText(TRectF{0, scenario.Top, Width, Height}, QString::fromUtf8(scenario.Markup), true, gtaLeading, gtaLeading,
                          gttNone, 0, -1, -1, true, false, -1, -1);
        graphics.EndScene();
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("  %-16s %-5s %10.1f ms  peak %8.1f MB\n", scenario.Name, native ? "GDI+" : "GDI", ms,
                double(usage.ru_maxrss) / 1024.0);
    std::fflush(stdout);
    if (prefix)
        bitmap.Image()->save(QStringLiteral("%1-%2-%3.png")
                                 .arg(QString::fromLocal8Bit(prefix))
                                 .arg(&scenario - Scenarios)
                                 .arg(native ? "gdiplus" : "gdi"));
}

} // namespace

int main(int argc, char** argv)
{
    const char* prefix = argc > 1 ? argv[1] : nullptr;
    std::printf("bench_markup_text: markup drawn by the vector canvas in %d x %d\n", Width, Height);
    std::fflush(stdout);
    for (const TScenario& scenario : Scenarios)
        for (bool native : {true, false}) {
            if (scenario.FontFromDC && !native)
                continue;
            const pid_t child = fork();
            if (child == 0) {
                QGuiApplication application(argc, argv);
                InitializePlatformGdiPlus();
                InitializePlatformGdi();
                InitializeVodGraphicsTypes();
                VodGDIPlusApi::LoadGdiplusEntryPoints();
                Gp::StartGdiplusSession();
                if (!VodGDIPlusApi::GdiplusLibraryHandle) {
                    std::fprintf(stderr, "bench_markup_text: libgdiplus could not be loaded\n");
                    _exit(1);
                }
                TVodGraphics::SetDefaultGraphicColors();
                Paint(scenario, native, prefix);
                _exit(0);
            }
            int status = 0;
            waitpid(child, &status, 0);
        }
    return 0;
}
