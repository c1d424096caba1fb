#pragma once
// TAvrDudeThread: the worker that runs avrdude for the fuse, flash and lock passes, reads its
// console through one pipe and reports to TQvAvrDude's hidden window by posted messages.
//
// Thread-safety: set everything before Start; the stop flag and the close flag are shared
// atomics, everything else goes by posted messages.
#include "platform/core/Thread.h"
#include "platform/core/MessageWindow.h"
#include "programmers/AvrDudeConsole.h"

#include <QString>
#include <atomic>
#include <memory>

// Messages of the runner's hidden window (texts as heap copies, see PostTextMessage).
constexpr unsigned WM_AVR_CONSOLE = WM_USER + 101;
constexpr unsigned WM_AVR_PROGRESS = WM_USER + 102;
constexpr unsigned WM_AVR_NEED_RESET = WM_USER + 103;
constexpr unsigned WM_AVR_THREAD_END = WM_USER + 105;
constexpr unsigned WM_AVR_ACTION_END = WM_USER + 106;

// WM_AVR_ACTION_END's number: 2, 1 or 3 for a good fuse, flash or lock pass; a failure is
// negative and names its own pass: -1 - 256 × action.
constexpr qintptr AvrFailureNumber(TTADaction action) { return -1 - 256 * qintptr(action); }
// The status (-1 for a failure) and the pass of a WM_AVR_ACTION_END number.
int AvrStatusOfNumber(qintptr number);
TTADaction AvrActionOfNumber(qintptr number);

class TAvrDudeThread : public TThread {
    WL_CLASS(TAvrDudeThread, TThread)
public:
    TAvrDudeThread(HWND window, std::shared_ptr<std::atomic<bool>> canClose, std::shared_ptr<std::atomic<bool>> stop);
    // Waits for a started worker; one whose Execute never ran gives the can-close flag back.
    ~TAvrDudeThread() override;

    QString ToolPath;
    QString FlashArgs;
    QString FuseArgs;
    QString LockArgs;
    QString Procesor;
    // The folder the tool runs in (the program's temporary folder); its "zep.conf", when
    // present, is passed with -C +.
    QString WorkFolder;
    // The pause between the passes, and how long one pass may take before the tool is
    // stopped and the pass fails.
    int PauseMs = 950;
    int PassTimeoutMs = 5 * 60 * 1000;

protected:
    void Execute() override;

private:
    bool RunTool(const QString& arguments, TTADaction action);
    void Pause(int ms);
    void PassEnd(TTADaction action, bool ok, const char* word, int number);

    HWND FWindow;
    std::shared_ptr<std::atomic<bool>> FCanClose;
    // Set when Execute begins; Execute gives the can-close flag back itself.
    std::atomic<bool> FExecuted{false};
    std::shared_ptr<std::atomic<bool>> FStop;
    TAvrDudeConsoleParser FParser;
    QString FError;
};
