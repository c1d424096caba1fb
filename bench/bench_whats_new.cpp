// Opens the update engine's what's-new dialog as the program builds it (an HTML label sized
// to its text inside a scroll box) with texts an update server could send, and a form with a
// plain label autosized to a 20,000 pt font; beside them the same dialog with a short text.
// Each case runs in a child process of its own, which reports the time from the call until
// the dialog has been painted and closed, and its peak memory; a case still running after
// 120 s is stopped and reported so.
//
// Run with QT_QPA_PLATFORM=offscreen; FONTCONFIG_FILE=assets/fonts.conf gives the same faces
// as the tests. Argument: a file prefix to save each painted dialog as PNG.
#include "platform/core/Application.h"
#include "platform/core/Properties.h"
#include "platform/gdi/GdiStartup.h"
#include "platform/gdiplus/GdiPlusStartup.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/MessageDlg.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/Classes.h"
#include "ui/statusbar/HTMLabel.h"
#include "update/WUpdate.h"

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TScenario {
    const char* Name;
    const char* Text; // the what's-new text; none: the plain label
};
constexpr TScenario Scenarios[] = {
    {"short text", "<b>Wirelook 2.1</b><br>Faster scans and a new <a href=\"x\">board page</a>."},
    {"FONT SIZE=1000000", "<FONT SIZE=\"1000000\">Big</FONT> news"},
    {"LINE-HEIGHT=100000", "<P LINE-HEIGHT=\"100000\">one<BR>two<BR>three</P>"},
    {"FONT SIZE=2147483647", "<FONT SIZE=\"2147483647\">Big</FONT> news"},
    {"label, 20,000 pt font", nullptr},
};
constexpr int Limit = 120; // seconds
const char* SavePrefix = nullptr;
int Case = 0;

void Save(QWidget* form)
{
    if (SavePrefix)
        form->grab().save(QStringLiteral("%1-%2.png").arg(QString::fromLocal8Bit(SavePrefix)).arg(Case));
}

// Paints the modal dialog once it is up, then closes it.
void PaintAndCloseNextModal()
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer] {
        auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        timer->stop();
        timer->deleteLater();
        form->grab();
        Save(form);
        form->SetModalResult(mrOk);
    });
    timer->start(1);
}

void Run(const TScenario& scenario)
{
    const auto start = std::chrono::steady_clock::now();
    if (scenario.Text) {
        TNetUpdate engine(nullptr);
        engine.SetUpdateType(fileUpdate);
        TMemoryStream stream;
        const QByteArray text(scenario.Text);
        stream.Write(text.constData(), text.size());
        stream.SetPosition(0);
        PaintAndCloseNextModal();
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
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("  %-22s %10.1f ms  peak %8.1f MB\n", scenario.Name, ms, double(usage.ru_maxrss) / 1024.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    SavePrefix = argc > 1 ? argv[1] : nullptr;
    std::printf("bench_whats_new: the what's-new dialog (400 x 400) opened, painted and closed\n");
    std::fflush(stdout);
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
