// Long markup in every shape: many tags, few tags, dense entities, one huge word, many line
// breaks, one long line cut with an ellipsis, an ampersand escaped again and again, and many
// "<#...>" hash tags. For each shape and size: one measuring pass over all of it and one paint
// of its first lines by the vector canvas's markup renderer (with word wrap, through its GDI
// and its GDI+ context); a check and a paint by the status bar's HTML renderer, without word
// wrap (its runs cut with an ellipsis) and with word wrap in a box as tall as the update
// dialog's label may grow; and the drawing layer's DrawText with an end ellipsis and a path
// ellipsis on the long line; then plain words drawn with word break by both contexts' DrawText
// in a box 2,000,000 pixels wide. Bounded work per character shows as a time that grows in
// step with the size.
//
// A last table gives the graphics renderer's shapes that read on through a line.
//
// The status bar's HTML renderer has shapes of its own besides: lines that start with a
// blank ("ab<BR> " repeated), lines indented after a line break ("ab", CR LF and four
// blanks, repeated), and one line of words parted by tabs ("a", a tab, "b " repeated) beside
// the same line with blanks for the tabs, checked and painted, wrapped and not, in an area
// as tall as the text, as the update dialog's label sizes itself; unwrapped, the line is cut
// with an ellipsis, as in a label or a status bar panel.
//
// Each figure is taken in a process of its own, ended after a time limit (shown as ">N s").
// Arguments: sizes in KB (default 1000 4000), "--limit S" (default 120), and one of "--wrap"
// (the word break shape alone), "--graphics-only" (the graphics renderer's table alone) and
// "--status-bar" (the status bar renderer's own shapes alone).
// Run with QT_QPA_PLATFORM=offscreen; FONTCONFIG_FILE=assets/fonts.conf gives the same faces
// as the tests.
#include "BenchProcess.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiStartup.h"
#include "platform/gdi/Graphics.h"
#include "platform/gdiplus/GdiPlusStartup.h"
#include "ui/base/VodGDIPlusClasses.h"
#include "ui/base/VodGraphics.Win.h"
#include "ui/base/VodGraphicsHTMLEngine.h"
#include "ui/base/VodGraphicsTypes.h"
#include "ui/statusbar/HTMLEngine.h"

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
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

// The drawing libraries as the program starts them, the vector canvas's GDI+ binding included
// (without it the GDI+ context measures and draws nothing).
void StartDrawing()
{
    InitializePlatformGdiPlus();
    InitializePlatformGdi();
    InitializeVodGraphicsTypes();
    VodGDIPlusApi::LoadGdiplusEntryPoints();
    VodGDIPlusClasses::StartGdiplusSession();
    TVodGraphics::SetDefaultGraphicColors();
    SetNativeContextClass(GetNativeContextClass());
}

double Milliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// ---- Plain text with word break in a box two million pixels wide ----
//
// The drawing layer's own shape: "plain words " repeated, drawn and measured with word wrap
// (as plain text, not markup) by each context into a box 2,000,000 pixels wide (a few lines of
// hundreds of thousands of characters each). It is a shape of its own, timed after the markup
// shapes.
constexpr int WrapShape = 100;
const char* const WrapOperations[] = {"DrawText wrap GDI", "DrawText wrap GDI+", "measure wrap GDI",
                                      "measure wrap GDI+"};

double MeasureWrap(int kilobytes, int operation)
{
    const QString unit = QStringLiteral("plain words ");
    const QString text = unit.repeated(qsizetype(kilobytes) * 1024 / unit.size() + 1);
    const TRectF box{0, 0, 2000000, Height};
    std::unique_ptr<TVodGraphics> graphics(TVodGraphics::CreateBitmapCanvas(Width, Height, operation % 2 == 1, false));
    graphics->BeginScene();
    graphics->Font()->SetName(QStringLiteral("Tahoma"));
    graphics->Font()->SetSize(9);
    graphics->Font()->SetColor(clBlack);
    graphics->Context()->SetFont(graphics->Font());
    TRectF measured{};
    const double ms = Milliseconds([&] {
        if (operation >= 2)
            measured = graphics->Context()->CalculateText(text, box, true);
        else
            graphics->Context()->DrawText(text, box, true, gtaLeading, gtaLeading, gttNone, 0);
    });
    graphics->EndScene();
    // A measure that found no lines measured nothing.
    return operation >= 2 && measured.Bottom - measured.Top < 2 ? -1 : ms;
}

// The status bar renderer's own shapes and operations.
const char* const LabelShapes[] = {"ab<BR> ", "CR LF indent", "a TAB b", "a b"};
const char* const LabelOperations[] = {"check", "paint", "check wrap", "paint wrap"};
constexpr int LabelShapeCount = int(std::size(LabelShapes));
constexpr int LabelOperationCount = int(std::size(LabelOperations));

QString LabelMarkup(int kilobytes, int shape)
{
    static const char* const units[] = {"ab<BR> ", "ab\r\n    ", "a\tb ", "a b "};
    const QString unit = QString::fromLatin1(units[shape]);
    return QStringLiteral("<b>start</b>") + unit.repeated(qsizetype(kilobytes) * 1024 / unit.size() + 1);
}

// One figure of the status bar renderer, in this process: every line laid out, as in a label
// sized to its text.
double MeasureLabel(int shape, int kilobytes, int operation)
{
    StartDrawing();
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
    StartDrawing();
    if (shape == WrapShape)
        return MeasureWrap(kilobytes, operation);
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

// The vector canvas's markup renderer on the shapes that read on through a line: blanks
// between tags (each run that ends in a blank asks whether anything visible follows it), lines
// that start with blanks, a text that ends in blanks, and hidden runs ending in blanks. Each
// is measured and painted with and without word wrap, through the GDI and the GDI+ context.
const char* const GraphicsShapes[] = {"blank tags", "lead blanks", "end blanks", "hidden"};
const char* const GraphicsOperations[] = {"measure GDI",       "paint GDI",       "measure GDI+",
                                          "paint GDI+",        "measure GDI wrap", "paint GDI wrap",
                                          "measure GDI+ wrap", "paint GDI+ wrap"};
constexpr int GraphicsShapeCount = int(std::size(GraphicsShapes));
constexpr int GraphicsOperationCount = int(std::size(GraphicsOperations));

QString GraphicsMarkup(int kilobytes, int shape)
{
    const qsizetype size = qsizetype(kilobytes) * 1024;
    auto repeated = [&](const QString& unit) { return unit.repeated(size / unit.size() + 1); };
    switch (shape) {
    case 0: return repeated(QStringLiteral("x <b>"));
    case 1: return repeated(QStringLiteral("ab<br>    "));
    case 2: return QStringLiteral("ab<br>").repeated(size / 12) + QString(size / 2, u' ') + QStringLiteral("<b></b>");
    default: return repeated(QStringLiteral("<z>x </z>y "));
    }
}

// The process's processor time in milliseconds: on a busy machine it shows the work done where
// the time on the clock also counts the waits for a processor.
double ProcessorMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// One figure of the graphics renderer, in this process: the time on the clock, then the
// processor time (ms).
std::string MeasureGraphics(int shape, int kilobytes, int operation)
{
    StartDrawing();
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(Width, Height);
    const QString markup = GraphicsMarkup(kilobytes, shape);
    const TRectF area{0, 0, Width, Height};
    const bool native = operation % 4 >= 2;
    const bool wrap = operation >= 4;
    TVodGraphics graphics(bitmap.Canvas(), native);
    const double processorStart = ProcessorMilliseconds();
    double ms = 0;
    if (operation % 2 == 0)
        ms = Milliseconds([&] { graphics.CalculateText(markup, area, wrap, true); });
    else
        ms = Milliseconds([&] {
            graphics.DrawText(area, markup, wrap, gtaLeading, gtaLeading, gttNone, 0, -1, -1, true, false, -1, -1);
        });
    const double processor = ProcessorMilliseconds() - processorStart;
    graphics.EndScene();
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.0f/%.0f", ms, processor);
    return figure;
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
    if (argc == 5 && std::strcmp(argv[1], "--graphics") == 0) {
        QGuiApplication application(argc, argv);
        std::printf("%s", MeasureGraphics(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4])).c_str());
        return 0;
    }
    std::vector<int> sizes;
    int limit = 120;
    // One table alone, by its option; every table without one.
    const char* only = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--limit") == 0 && i + 1 < argc)
            limit = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--wrap") == 0 || std::strcmp(argv[i], "--graphics-only") == 0 ||
                 std::strcmp(argv[i], "--status-bar") == 0)
            only = argv[i];
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {1000, 4000};
    const auto shows = [&only](const char* table) { return !only || std::strcmp(only, table) == 0; };
    // Prints one table: its shapes by size, each operation's figure taken in a process of its own.
    const auto table = [&](const char* title, const char* mode, const char* const* shapes, int shapeCount,
                           const char* const* operations, int operationCount, int firstShape, int column) {
        std::printf("%s\n  %-12s %8s", title, "markup", "size");
        for (int operation = 0; operation < operationCount; ++operation)
            std::printf(" %*s", column, operations[operation]);
        std::printf("\n");
        for (int shape = 0; shape < shapeCount; ++shape) {
            for (const int kilobytes : sizes) {
                std::printf("  %-12s %5d KB", shapes[shape], kilobytes);
                std::fflush(stdout);
                for (int operation = 0; operation < operationCount; ++operation) {
                    std::printf(" %*s", column,
                                MeasureApart(argv[0], mode, firstShape + shape, kilobytes, operation, limit).c_str());
                    std::fflush(stdout);
                }
                std::printf("\n");
            }
        }
    };
    if (shows("")) {
        char title[160];
        std::snprintf(title, sizeof title,
                      "bench_long_markup: long markup in a %d x %d bitmap (ms, each in a process of its own)", Width,
                      Height);
        table(title, "--one", Shapes, ShapeCount, Operations, OperationCount, 0, 20);
    }
    if (shows("--status-bar"))
        table("status bar renderer, every line laid out (ms)", "--label", LabelShapes, LabelShapeCount, LabelOperations,
              LabelOperationCount, 0, 12);
    if (shows("--wrap")) {
        const char* const words[] = {"words"};
        table("plain text with word break in a box 2,000,000 pixels wide (ms)", "--one", words, 1, WrapOperations,
              int(std::size(WrapOperations)), WrapShape, 20);
    }
    if (shows("--graphics-only"))
        table("the graphics renderer (canvas measure and paint, ms on the clock / ms of processor time)", "--graphics",
              GraphicsShapes, GraphicsShapeCount, GraphicsOperations, GraphicsOperationCount, 0, 18);
    return 0;
}
