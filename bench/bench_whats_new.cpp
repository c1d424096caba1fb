// Opens the update engine's what's-new dialog as the program builds it (an HTML label sized
// to its text inside a scroll box) with texts an update server could send, and a form with a
// plain label autosized to a 20,000 pt font; beside them the same dialog with a short text.
// The 256 KiB texts (distinct URL pictures, lines that start with a blank or with indentation
// after a line break, and plain text of the same size beside them) are also scrolled one step,
// as are texts of many FILE:// pictures of one 1920 x 1080 photograph stretched to 64 x 36 by
// WIDTH and HEIGHT. Beside them, one picture of that size painted 20 times at its own size and
// 20 times at 64 x 36 gives the cost of one paint of each, and a text of 30 such FILE://
// pictures painted by the graphics renderer through the GDI+ drawing context gives the cost of
// one paint of it.
// Each case runs in a child process of its own, which reports the time from the call until
// the dialog has been painted, the time of one scroll step with its paint, and its peak
// memory; a case still running after 120 s is stopped and reported so.
//
// Run with QT_QPA_PLATFORM=offscreen; FONTCONFIG_FILE=assets/fonts.conf gives the same faces
// as the tests. Argument: a file prefix to save each painted dialog as PNG.
#include "platform/core/Application.h"
#include "platform/core/Properties.h"
#include "platform/gdi/GdiStartup.h"
#include "platform/gdiplus/GdiPlusStartup.h"
#include "platform/gui/Controls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/MessageDlg.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/Classes.h"
#include "ui/base/PictureContainer.h"
#include "ui/base/PictureRegistration.h"
#include "ui/base/VodGraphics.Win.h"
#include "ui/base/VodGraphicsHTMLEngine.h"
#include "ui/base/VodTypes.h"
#include "ui/statusbar/HTMLabel.h"
#include "update/WUpdate.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int LongText = 256 * 1024;

// unit repeated (numbered by "%1" when it holds one) until the text is LongText bytes long.
QByteArray Repeated(const char* head, const char* unit)
{
    QByteArray text(head);
    const QByteArray pattern(unit);
    for (int n = 0; text.size() < LongText; ++n)
        text += pattern.contains("%1") ? QByteArray(pattern).replace("%1", QByteArray::number(n)) : pattern;
    return text;
}

// A 1920 x 1080 photograph-like PNG (smooth colour with grain), written once for all cases.
QString PhotoFile;

void WritePhoto(const QString& folder)
{
    QImage photo(1920, 1080, QImage::Format_RGB32);
    QRandomGenerator grain(1);
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int noise = int(grain.bounded(24));
            line[x] = qRgb((x / 8 + noise) & 0xFF, (y / 5 + noise) & 0xFF, ((x + y) / 12 + noise) & 0xFF);
        }
    }
    PhotoFile = QDir(folder).filePath(QStringLiteral("photo.png"));
    photo.save(PhotoFile);
}

// count tags naming the photograph, each stretched to 64 x 36.
QByteArray StretchedPhotos(int count)
{
    QByteArray text("<b>News</b><br>");
    const QByteArray tag = "<IMG src=\"FILE://" + PhotoFile.toUtf8() + "\" width=\"64\" height=\"36\"> ";
    for (int n = 0; n < count; ++n)
        text += tag;
    return text;
}

// Paints the photograph 20 times into a 1920 x 1080 bitmap at the size given and reports the
// time of one paint.
void PaintPhoto(int width, int height)
{
    THTMLPicture picture;
    picture.LoadFromFile(PhotoFile);
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(1920, 1080);
    constexpr int Paints = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < Paints; ++n)
        target.Canvas()->StretchDraw(TRect{0, 0, width, height}, &picture);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("  one paint at %4d x %-4d %10.1f ms\n", width, height, ms / Paints);
    std::fflush(stdout);
}

// Paints the text of 30 tags naming the photograph (each 64 x 36) 10 times with the graphics
// renderer through the GDI+ drawing context into a 400 x 400 bitmap, and reports the time of
// one paint.
void PaintMarkupPhotos()
{
    InitializeVodGraphicsTypes();
    InitializeVodTypes();
    RegisterUiBasePictureClasses();
    SetNativeContextClass(GetNativeContextClass());
    TBitmap target;
    target.SetPixelFormat(pf32bit);
    target.SetSize(400, 400);
    const QString text = QString::fromUtf8(StretchedPhotos(30));
    constexpr int Paints = 10;
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < Paints; ++n) {
        TVodGraphics canvas(target.Canvas(), true);
        TDrawMarkupTextArgs args;
        args.Graphics = &canvas;
        args.Text = text;
        args.Rect = TRectF{0, 0, 400, 400};
        args.WordWrap = true;
        DrawMarkupText(args);
        canvas.EndScene();
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("  one paint of 30 pictures %10.1f ms\n", ms / Paints);
    std::fflush(stdout);
}

struct TScenario {
    const char* Name;
    QByteArray (*Text)(); // the what's-new text; none: the plain label (or the paint below)
    void (*Paint)() = nullptr; // a paint measured on its own
};
const TScenario Scenarios[] = {
    {"short text", [] { return QByteArray("<b>Wirelook 2.1</b><br>Faster scans and a new <a href=\"x\">board page</a>."); }},
    {"FONT SIZE=1000000", [] { return QByteArray("<FONT SIZE=\"1000000\">Big</FONT> news"); }},
    {"LINE-HEIGHT=100000", [] { return QByteArray("<P LINE-HEIGHT=\"100000\">one<BR>two<BR>three</P>"); }},
    {"FONT SIZE=2147483647", [] { return QByteArray("<FONT SIZE=\"2147483647\">Big</FONT> news"); }},
    {"label, 20,000 pt font", nullptr},
    {"256 KiB URL pictures", [] { return Repeated("<b>News</b><br>", "<IMG src=\"http://example.org/p/%1\"> "); }},
    {"256 KiB ab<BR> ", [] { return Repeated("<b>News</b>", "ab<BR> "); }},
    {"256 KiB CR LF indent", [] { return Repeated("<b>News</b>", "ab\r\n    "); }},
    {"256 KiB plain text", [] { return Repeated("<b>News</b><br>", "plain words "); }},
    {"30 stretched photos", [] { return StretchedPhotos(30); }},
    {"300 stretched photos", [] { return StretchedPhotos(300); }},
    {"photo paint, own size", nullptr, [] { PaintPhoto(1920, 1080); }},
    {"photo paint, 64 x 36", nullptr, [] { PaintPhoto(64, 36); }},
    {"graphics renderer, 30", nullptr, PaintMarkupPhotos},
};
constexpr int Limit = 120; // seconds
const char* SavePrefix = nullptr;
int Case = 0;

void Save(QWidget* form)
{
    if (SavePrefix)
        form->grab().save(QStringLiteral("%1-%2.png").arg(QString::fromLocal8Bit(SavePrefix)).arg(Case));
}

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Paints the modal dialog once it is up (the time to open it), scrolls its text one step down
// and paints it again (the time of the step), then closes it.
void PaintScrollAndCloseNextModal(std::chrono::steady_clock::time_point start, double& open, double& step)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, start, &open, &step] {
        auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        timer->stop();
        timer->deleteLater();
        form->grab();
        open = Since(start);
        Save(form);
        if (auto* box = form->findChild<TScrollBox*>(QStringLiteral("TextControl"))) {
            const auto scrolled = std::chrono::steady_clock::now();
            TControlScrollBar* bar = box->VertScrollBar();
            bar->SetPosition(bar->Position() + bar->Increment());
            form->grab();
            step = Since(scrolled);
        }
        form->SetModalResult(mrOk);
    });
    timer->start(1);
}

void Run(const TScenario& scenario)
{
    if (scenario.Paint) {
        scenario.Paint();
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    double open = -1, step = -1;
    if (scenario.Text) {
        TNetUpdate engine(nullptr);
        engine.SetUpdateType(fileUpdate);
        TMemoryStream stream;
        const QByteArray text = scenario.Text();
        stream.Write(text.constData(), text.size());
        stream.SetPosition(0);
        PaintScrollAndCloseNextModal(start, open, step);
        engine.WhatsNewDialog(&stream);
    } else {
        TForm form(nullptr);
        form.SetBounds(0, 0, 400, 400);
        auto* label = new TLabel(&form);
        label->SetParent(&form);
        label->Font()->SetSize(20000);
        label->SetAutoSize(true);
        label->SetCaption(QStringLiteral("Wirelook"));
        form.Show();
        form.grab();
        Save(&form);
    }
    const double ms = Since(start);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("  %-22s %10.1f ms  open %10.1f ms  scroll step %8.1f ms  peak %8.1f MB\n", scenario.Name, ms,
                open, step, double(usage.ru_maxrss) / 1024.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    SavePrefix = argc > 1 ? argv[1] : nullptr;
    std::printf("bench_whats_new: the what's-new dialog (400 x 400) opened, painted and closed\n");
    std::fflush(stdout);
    QTemporaryDir folder;
    WritePhoto(folder.path());
    for (const TScenario& scenario : Scenarios) {
        Case = int(&scenario - Scenarios);
        const pid_t child = fork();
        if (child == 0) {
            alarm(Limit);
            QApplication application(argc, argv);
            InitializePlatformGdiPlus();
            InitializePlatformGdi();
            RegisterPlatformCoreClasses();
            RegisterPlatformGuiClasses();
            RegisterHTMLabel();
            Run(scenario);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFSIGNALED(status))
            std::printf("  %-22s stopped after %d s (signal %d)\n", scenario.Name, Limit, WTERMSIG(status));
        std::fflush(stdout);
    }
    return 0;
}
