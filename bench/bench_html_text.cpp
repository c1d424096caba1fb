// Text far larger than the area it is painted in: the time and the peak memory of one paint
// of `<FONT SIZE="5000">x</FONT>y` in a 300 x 200 status bar label (the HTML renderer), and of
// one DrawText of an "x" 6,667 pixels high in the same bitmap, each beside the same paint at a
// normal size. Each case runs in a child process of its own, so its peak memory (the child's
// maximum resident set, start-up included) is its own; the normal case gives that baseline.
//
// Run with QT_QPA_PLATFORM=offscreen; FONTCONFIG_FILE=assets/fonts.conf gives the same faces
// as the tests.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiStartup.h"
#include "platform/gdi/Graphics.h"
#include "platform/gdiplus/GdiPlusStartup.h"
#include "ui/statusbar/HTMLEngine.h"

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int AreaWidth = 300;
constexpr int AreaHeight = 200;

void PaintMarkup(TCanvas* canvas, const QString& html)
{
    QString href, plain, title;
    int xSize = 0, ySize = 0, anchors = 0, hit = -1;
    TRect hitRect;
    // The label's order: measure for vertical centring, then paint.
    for (const bool checkOnly : {true, false})
        DrawHTMLText(canvas, html, Rect(0, 0, AreaWidth, AreaHeight), nullptr, -1, -1, -1, -1, 1, checkOnly, false,
                     false, false, true, false, true, false, 1.0, clBlue, clNone, clNone, clGray, href, plain, title,
                     xSize, ySize, anchors, hit, hitRect, nullptr, nullptr, 0, bdLeftToRight, clHighlight,
                     clHighlightText, 0, 1.0f);
}

void PaintDrawText(TCanvas* canvas, int height)
{
    canvas->Font()->SetHeight(-height);
    TRect r = Rect(0, 0, AreaWidth, AreaHeight);
    DrawText(canvas->Handle(), QStringLiteral("x"), -1, &r, DT_SINGLELINE | DT_BOTTOM);
}

struct TFigures {
    double Milliseconds = 0;
    long PeakKiB = 0;
};

// Runs paint once in a child process on a fresh 300 x 200 bitmap; the time of the paint and the
// child's peak resident memory.
TFigures RunInChild(int argc, char** argv, const std::function<void(TCanvas*)>& paint)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        QGuiApplication application(argc, argv);
        InitializePlatformGdiPlus();
        InitializePlatformGdi();
        TBitmap bitmap;
        bitmap.SetSize(AreaWidth, AreaHeight);
        TCanvas* canvas = bitmap.Canvas();
        canvas->Brush()->SetColor(clWhite);
        canvas->FillRect(Rect(0, 0, AreaWidth, AreaHeight));
        canvas->Font()->SetName(QStringLiteral("Tahoma"));
        canvas->Font()->SetHeight(-13);
        const auto start = std::chrono::steady_clock::now();
        paint(canvas);
        const double milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const TFigures figures{milliseconds, usage.ru_maxrss};
        if (write(pipeEnds[1], &figures, sizeof figures) != ssize_t(sizeof figures))
            _exit(1);
        _exit(0);
    }
    close(pipeEnds[1]);
    TFigures figures;
    if (read(pipeEnds[0], &figures, sizeof figures) != ssize_t(sizeof figures))
        figures = {-1, -1};
    close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    return figures;
}

void Report(const char* name, const TFigures& figures)
{
    std::printf("  %-44s %10.1f ms %10.1f MiB peak\n", name, figures.Milliseconds, figures.PeakKiB / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    std::printf("bench_html_text: one paint in a %d x %d bitmap, each in a process of its own\n", AreaWidth,
                AreaHeight);
    Report("label, normal: <B>x</B>y", RunInChild(argc, argv, [](TCanvas* c) {
               PaintMarkup(c, QStringLiteral("<B>x</B>y"));
           }));
    Report("label, <FONT SIZE=\"5000\">x</FONT>y", RunInChild(argc, argv, [](TCanvas* c) {
               PaintMarkup(c, QStringLiteral("<FONT SIZE=\"5000\">x</FONT>y"));
           }));
    Report("DrawText \"x\" 13 px high", RunInChild(argc, argv, [](TCanvas* c) { PaintDrawText(c, 13); }));
    Report("DrawText \"x\" 6,667 px high", RunInChild(argc, argv, [](TCanvas* c) { PaintDrawText(c, 6667); }));
    return 0;
}
