/*
 * Runs avrdude on a worker thread for up to three passes in a fixed order, fuses, flash and lock
 * bits, and reports to a window through posted messages. Execute decides which passes run; RunTool
 * starts the tool, hands its output to the window and the parser, and turns the outcome into a
 * result and FError. Two shared flags link the thread to its owner: FStop asks it to break off,
 * and FCanClose says that it has finished.
 */
#include "programmers/AvrDudeThreadU.h"

#include "platform/os/Process.h"
#include "programmers/QvBootLoad.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <chrono>
#include <thread>

int AvrStatusOfNumber(qintptr number)
{
    return number < 0 ? -1 : int(number);
}

TTADaction AvrActionOfNumber(qintptr number)
{
    // For example -257 gives 1 (adtUpload), -513 gives 2 (adtFuses) and -1 gives 0. Adding one
    // before negating keeps the lowest qintptr from overflowing.
    if (number < 0)
        return TTADaction((-(number + 1) / 256) & 0xFF);
    return TTADaction(number & 0xFF);
}

TAvrDudeThread::TAvrDudeThread(HWND window, std::shared_ptr<std::atomic<bool>> canClose,
                               std::shared_ptr<std::atomic<bool>> stop)
    : TThread(true), FWindow(window), FCanClose(std::move(canClose)), FStop(std::move(stop))
{
    *FCanClose = false;
    SetFreeOnTerminate(true);
}

TAvrDudeThread::~TAvrDudeThread()
{
    EndBeforeDestruction();
    // If Execute never ran, nothing else would set the flag back to true after the constructor
    // cleared it.
    if (!FExecuted)
        *FCanClose = true;
}

void TAvrDudeThread::Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The success numbers 1 to 3 equal the ordinals of the actions, so AvrActionOfNumber gives the
// action back.
void TAvrDudeThread::PassEnd(TTADaction action, bool ok, const char* word, int number)
{
    if (ok)
        PostTextMessage(FWindow, WM_AVR_ACTION_END, QString::fromLatin1(word), number);
    else
        PostTextMessage(FWindow, WM_AVR_ACTION_END, FError, AvrFailureNumber(action));
}

void TAvrDudeThread::Execute()
{
    FExecuted = true;
    FParser = TAvrDudeConsoleParser(Procesor);
    const bool ft232r = FuseArgs.contains(QLatin1String("ZEP-FT232R"));
    try {
        if (ft232r)
            PostTextMessage(FWindow, WM_AVR_NEED_RESET, QString(), 0);
        Pause(PauseMs);
        // Once a pass fails, ok stays false and the later passes are skipped. A pass with blank
        // arguments is skipped without changing it.
        bool ok = true;
        if (!FuseArgs.trimmed().isEmpty()) {
            ok = RunTool(FuseArgs, adtFuses);
            PassEnd(adtFuses, ok, "fuses", 2);
        }
        Pause(PauseMs);
        if (ft232r)
            PostTextMessage(FWindow, WM_AVR_NEED_RESET, QString(), 0);
        if (!*FStop) {
            Pause(PauseMs);
            if (ok && !FlashArgs.trimmed().isEmpty()) {
                ok = RunTool(FlashArgs, adtUpload);
                PassEnd(adtUpload, ok, "upload", 1);
            }
            // A break during the flash pass ends the run here, whatever the programmer.
            if (!*FStop) {
                Pause(PauseMs);
                if (ok && !LockArgs.trimmed().isEmpty()) {
                    ok = RunTool(LockArgs, adtLockBits);
                    PassEnd(adtLockBits, ok, "lock", 3);
                }
                Pause(50);
                // This depends on the lock text alone, so the request is also sent when an earlier
                // failure skipped the lock pass.
                if (LockArgs.contains(QLatin1String("ZEP-FT232R"))) {
                    PostTextMessage(FWindow, WM_AVR_NEED_RESET, QString(), 0);
                    Pause(PauseMs);
                }
            }
        }
    } catch (...) {
    }
    *FCanClose = true;
    // Posted after FCanClose is set, so whoever handles the message finds the flag already true.
    // The catch above brings a run that threw here as well.
    PostTextMessage(FWindow, WM_AVR_THREAD_END, QString(), 0);
}

bool TAvrDudeThread::RunTool(const QString& arguments, TTADaction action)
{
    FParser.StartPass(action);
    FError.clear();
    FParser.OnProgress = [this](int percent) {
        PostTextMessage(FWindow, WM_AVR_PROGRESS, QString::number(int(adtUpload)), percent);
    };
    QStringList argv;
    const QString conf = QDir(WorkFolder).filePath(QStringLiteral("zep.conf"));
    // The "+" makes avrdude read this file in addition to its own configuration instead of
    // replacing it.
    if (!WorkFolder.isEmpty() && QFileInfo::exists(conf))
        argv << QStringLiteral("-C") << QLatin1Char('+') + conf;
    argv += SplitCommandLine(arguments);

    TPipedProcess process;
    if (!process.Start(ToolPath, argv, WorkFolder)) {
        FError = QStringLiteral("Error while programming: cannot start %1: %2").arg(ToolPath, process.ErrorText());
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    for (;;) {
        const QByteArray chunk = process.Read(100);
        if (!chunk.isEmpty()) {
            // The window gets the text up to the first NUL, while the parser gets the whole chunk
            // and skips NULs itself.
            const qsizetype nul = chunk.indexOf('\0');
            PostTextMessage(FWindow, WM_AVR_CONSOLE, QString::fromLocal8Bit(nul < 0 ? chunk : chunk.left(nul)), 0);
            if (FParser.Feed(chunk))
                break;
        }
        if (*FStop)
            break;
        // An ended process counts only together with an empty read, so output still waiting after
        // its exit is not lost.
        if (process.OutputClosed() || (chunk.isEmpty() && process.HasEnded()))
            break;
        // The limit covers the whole pass, so steady output does not extend it.
        if (clock.elapsed() > PassTimeoutMs) {
            timedOut = true;
            break;
        }
    }
    if (FParser.StopRequested() || *FStop || timedOut)
        process.Terminate();
    process.WaitEnd();
    if (timedOut) {
        FError = QStringLiteral("Error while programming: avrdude did not end");
        return false;
    }
    if (!FParser.StopRequested())
        FParser.Finish();
    // The parser's error comes before the signal and exit code checks, because a tool terminated
    // for that error would otherwise be reported by how it ended.
    if (FParser.StopRequested()) {
        FError = FParser.ErrorDescription();
        return false;
    }
    if (!process.ExitedNormally()) {
        FError = QStringLiteral("Error while programming: avrdude ended by signal %1").arg(process.TermSignal());
        return false;
    }
    if (process.ExitCode() != 0) {
        FError = QStringLiteral("Error while programming: avrdude ended with exit code %1").arg(process.ExitCode());
        return false;
    }
    return true;
}
