// Long markup in every shape: many tags, few tags, dense entities, one huge word, many line
// breaks, one long line cut with an ellipsis, an ampersand escaped again and again, and many
// "<#...>" hash tags. For each shape and size: one measuring pass over all of it and one paint
// of its first lines by the vector canvas's markup renderer (with word wrap, through its GDI
// and its GDI+ context); a check and a paint by the status bar's HTML renderer, without word
// wrap (its runs cut with an ellipsis) and with word wrap in a box as tall as the update
// dialog's label may grow; and the drawing layer's DrawText with an end ellipsis and a path
// ellipsis on the long line. Bounded work per character shows as a time that grows in step
// with the size.
//
// The status bar's HTML renderer has shapes of its own besides: lines that start with a
// blank ("ab<BR> " repeated) and lines indented after a line break ("ab", CR LF and four
// blanks, repeated), checked and painted, wrapped and not, in an area as tall as the text,
// as the update dialog's label sizes itself.
//
// Each figure is taken in a process of its own, ended after a time limit (shown as ">N s").
// Arguments: sizes in KB (default 1000 4000), "--limit S" (default 120), "--status-bar" for the
// status bar renderer's own shapes alone.
// Run with QT_QPA_PLATFORM=offscreen; FONTCONFIG_FILE=assets/fonts.conf gives the same faces
// as the tests.
#include "BenchProcess.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiStartup.h"
#include "platform/gdi/Graphics.h"
#include "platform/gdiplus/GdiPlusStartup.h"
#include "ui/base/VodGraphics.Win.h"
#include "ui/base/VodGraphicsHTMLEngine.h"
#include "ui/base/VodGraphicsTypes.h"
#include "ui/statusbar/HTMLEngine.h"

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int Width = 300, Height = 200;

const char* const Shapes[] = {"many tags", "few tags", "entities", "huge word", "many BR", "ellipsis", "nested &", "hash tags"};
const char* const Operations[] = {"canvas measure GDI",  "canvas paint GDI", "canvas measure GDI+",
                                  "canvas paint GDI+",   "label check",      "label paint",
                                  "DrawText end ...",    "DrawText path ...", "label check wrap",
                                  "label paint wrap"};
constexpr int ShapeCount = int(std::size(Shapes));
constexpr int OperationCount = int(std::size(Operations));

// The markup of a shape, about kilobytes long.
QString LongMarkup(int kilobytes, int shape)
{
    const qsizetype size = qsizetype(kilobytes) * 1024;
    auto repeated = [&](const QString& head, const QString& unit) {
        return head + unit.repeated((size - head.size()) / unit.size() + 1);
    };
    switch (shape) {
    case 0: // tags, entities and text, a line break after every 600 characters or so
        return repeated({}, QStringLiteral("<b>bold</b> text &amp; more &lt;x&gt; <i>italic</i> <u>under</u> "
                                           "<font color=\"#FF0000\">red</font> a&amp;amp;b <a href=\"x\">link</a> "
                                           "&nbsp;&quot;quoted&quot; <s>gone</s> ")
                                .repeated(4) +
                            QStringLiteral("<br>"));
    case 1: return repeated(QStringLiteral("<b>start</b> "), QStringLiteral("plain words "));
    case 2: return repeated(QStringLiteral("<b>start</b> "), QStringLiteral("&amp;&lt;&gt;&nbsp;&quot;x "));
    case 3: return repeated(QStringLiteral("<b>start</b>"), QStringLiteral("x"));
    case 4: return repeated({}, QStringLiteral("ab<br>"));
    case 5: return repeated(QStringLiteral("<b>start</b>"), QStringLiteral("a/long/path/"));
    case 6: return QStringLiteral("&") + QStringLiteral("amp;").repeated(size / 4);
    default: return repeated({}, QStringLiteral("<#x> "));
    }
}

double Milliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The status bar renderer's own shapes and operations.
const char* const LabelShapes[] = {"ab<BR> ", "CR LF indent"};
const char* const LabelOperations[] = {"check", "paint", "check wrap", "paint wrap"};
constexpr int LabelShapeCount = int(std::size(LabelShapes));
constexpr int LabelOperationCount = int(std::size(LabelOperations));

QString LabelMarkup(int kilobytes, int shape)
{
    const QString unit = shape == 0 ? QStringLiteral("ab<BR> ") : QStringLiteral("ab\r\n    ");
    return QStringLiteral("<b>start</b>") + unit.repeated(qsizetype(kilobytes) * 1024 / unit.size() + 1);
}

// One figure of the status bar renderer, in this process: every line laid out, as in a label
// sized to its text.
double MeasureLabel(int shape, int kilobytes, int operation)
{
    InitializePlatformGdiPlus();
    InitializePlatformGdi();
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(Width, Height);
    const QString markup = LabelMarkup(kilobytes, shape);
    const bool check = operation % 2 == 0, wrap = operation >= 2;
    QString href, plain, title;
    int xSize = 0, ySize = 0, anchors = 0, hit = -1;
    TRect hitRect;
    return Milliseconds([&] {
        DrawHTMLText(bitmap.Canvas(), markup, Rect(0, 0, Width, 1 << 30), nullptr, -1, -1, -1, -1, 1, check, false,
                     false, false, true, false, wrap, false, 1.0, clBlue, clNone, clNone, clGray, href, plain, title,
                     xSize, ySize, anchors, hit, hitRect, nullptr, nullptr, 0, bdLeftToRight, clHighlight,
                     clHighlightText, 0, 1.0f);
    });
}

// One figure, in this process.
double Measure(int shape, int kilobytes, int operation)
{
    InitializePlatformGdiPlus();
    InitializePlatformGdi();
    InitializeVodGraphicsTypes();
    TVodGraphics::SetDefaultGraphicColors();
    SetNativeContextClass(GetNativeContextClass());
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(Width, Height);
    const QString markup = LongMarkup(kilobytes, shape);
    const TRectF area{0, 0, Width, Height};
    if (operation < 4) {
        TVodGraphics graphics(bitmap.Canvas(), operation >= 2);
        double ms = 0;
        if (operation % 2 == 0)
            ms = Milliseconds([&] { graphics.CalculateText(markup, area, true, true); });
        else
            ms = Milliseconds([&] {
                graphics.DrawText(area, markup, true, gtaLeading, gtaLeading, gttNone, 0, -1, -1, true, false, -1, -1);
            });
        graphics.EndScene();
        return ms;
    }
    if (operation < 6 || operation >= 8) {
        // Wrapped, the label sizes itself in a box 4096 pixels high, as the update dialog's does.
        const bool wrap = operation >= 8;
        const bool check = operation == 4 || operation == 8;
        QString href, plain, title;
        int xSize = 0, ySize = 0, anchors = 0, hit = -1;
        TRect hitRect;
        return Milliseconds([&] {
            DrawHTMLText(bitmap.Canvas(), markup, Rect(0, 0, Width, wrap ? 4096 : Height), nullptr, -1, -1, -1, -1, 1,
                         check, false, false, false, true, false, wrap, false, 1.0, clBlue, clNone, clNone, clGray, href,
                         plain, title, xSize, ySize, anchors, hit, hitRect, nullptr, nullptr, 0, bdLeftToRight,
                         clHighlight, clHighlightText, 0, 1.0f);
        });
    }
    QString text = markup;
    TRect rect{0, 0, Width, 20};
    const UINT format = DT_SINGLELINE | DT_NOPREFIX | (operation == 6 ? DT_END_ELLIPSIS : DT_PATH_ELLIPSIS);
    return Milliseconds([&] { DrawTextEx(bitmap.Canvas()->Handle(), text, -1, &rect, format, nullptr); });
}

// One figure in a child process: its text, or ">N s" after the limit. mode is "--one" for the
// shapes of every renderer, "--label" for the status bar renderer's own.
std::string MeasureApart(const char* self, const char* mode, int shape, int kilobytes, int operation, int limitSeconds)
{
    int output[2];
    if (::pipe(output) != 0)
        return "?";
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.push_back(*entry);
    const pid_t child = BenchProcess::Spawn(
        {self, mode, std::to_string(shape), std::to_string(kilobytes), std::to_string(operation)}, environment,
        output[1]);
    ::close(output[1]);
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    bool done = false;
    while (!done) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd readable{output[0], POLLIN, 0};
        if (::poll(&readable, 1, int(std::min<long long>(left.count(), 1000))) == 1) {
            char buffer[64];
            const ssize_t got = ::read(output[0], buffer, sizeof buffer);
            if (got <= 0)
                done = true;
            else
                text.append(buffer, size_t(got));
        }
    }
    ::close(output[0]);
    if (!done) {
        BenchProcess::StopChild(child);
        return ">" + std::to_string(limitSeconds) + " s";
    }
    ::waitpid(child, nullptr, 0);
    return text.empty() ? "failed" : text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && (std::strcmp(argv[1], "--one") == 0 || std::strcmp(argv[1], "--label") == 0)) {
        QGuiApplication application(argc, argv);
        const bool label = std::strcmp(argv[1], "--label") == 0;
        const int shape = std::atoi(argv[2]), kilobytes = std::atoi(argv[3]), operation = std::atoi(argv[4]);
        std::printf("%.1f", label ? MeasureLabel(shape, kilobytes, operation) : Measure(shape, kilobytes, operation));
        return 0;
    }
    std::vector<int> sizes;
    int limit = 120;
    bool statusBarOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--limit") == 0 && i + 1 < argc)
            limit = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--status-bar") == 0)
            statusBarOnly = true;
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {1000, 4000};
    std::printf("bench_long_markup: long markup in a %d x %d bitmap (ms, each in a process of its own)\n", Width, Height);
    std::printf("  %-10s %8s", "markup", "size");
    for (const char* operation : Operations)
        std::printf(" %20s", operation);
    std::printf("\n");
    for (int shape = 0; shape < (statusBarOnly ? 0 : ShapeCount); ++shape) {
        for (const int kilobytes : sizes) {
            std::printf("  %-10s %5d KB", Shapes[shape], kilobytes);
            std::fflush(stdout);
            for (int operation = 0; operation < OperationCount; ++operation) {
                std::printf(" %20s", MeasureApart(argv[0], "--one", shape, kilobytes, operation, limit).c_str());
                std::fflush(stdout);
            }
            std::printf("\n");
        }
    }
    std::printf("status bar renderer, every line laid out (ms, each in a process of its own)\n");
    std::printf("  %-12s %8s", "markup", "size");
    for (const char* operation : LabelOperations)
        std::printf(" %12s", operation);
    std::printf("\n");
    for (int shape = 0; shape < LabelShapeCount; ++shape) {
        for (const int kilobytes : sizes) {
            std::printf("  %-12s %5d KB", LabelShapes[shape], kilobytes);
            std::fflush(stdout);
            for (int operation = 0; operation < LabelOperationCount; ++operation) {
                std::printf(" %12s", MeasureApart(argv[0], "--label", shape, kilobytes, operation, limit).c_str());
                std::fflush(stdout);
            }
            std::printf("\n");
        }
    }
    return 0;
}
