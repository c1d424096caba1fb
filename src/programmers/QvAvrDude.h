#pragma once
// TQvAvrDude: the non-visual component that runs avrdude for the fuse, flash and lock passes
// on a TAvrDudeThread (AvrDudeThreadU.h) and raises its events on the UI thread.
//
// Run: AVRDUDE_START fills a worker from the properties (or its arguments) and starts it.
// Each pass that ran ends with one OnActionEnd: (adFuses, 2, "fuses"), (adUpload, 1,
// "upload"), (adLockBits, 3, "lock"), or the failed pass's own action with -1 and the error
// description, after which the run stops. A worker the system refuses a thread is freed at
// once and its run ends the same way: the first pass it would have run fails with
// "Error while programming: " + the refusal's text, and the close stays allowed.
// OnProgress carries the flash pass's percent; OnNeedFT232RESET asks for a reset pulse
// before and after the fuse pass and after the lock pass when the ZEP-FT232R programmer is
// used.
//
// Close guard: the component hooks its owner form's OnCloseQuery. While a worker runs it
// refuses the close once: OnWaitThreadEnd, the form disabled and dimmed (alpha 230), the
// message "Wait for QvAvrDude Thread end"; when the worker ends, the form closes itself.
//
// Thread-safety: UI thread only, except QvAvrDudeCanClose, which the worker sets.
#include "platform/core/Component.h"
#include "platform/core/FormHooks.h"
#include "platform/core/MessageWindow.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class TThread;

enum TADaction { adNone, adUpload, adFuses, adLockBits, adReset };
enum TProgSpeed { psTurbo, psNormal, psSlow, psMinimum };

using TOnAvrConsole = std::function<void(TObject* sender, const QString& consoleAdd)>;
using TOnAvrProgress = std::function<void(TObject* sender, TADaction act, int progress)>;
using TOnAvrActionEnd = std::function<void(TObject* sender, TADaction act, int status, const QString& errorDescription)>;

class TQvAvrDude : public TComponent {
    WL_CLASS(TQvAvrDude, TComponent)
public:
    explicit TQvAvrDude(TComponent* owner);
    ~TQvAvrDude() override;

    QString AvrDudePathName;
    QString Procesor;
    QString Programator;
    TProgSpeed ProgSpeed = psNormal;
    QString Ft232portFTx;
    QString FlashFileName;
    QString AvrDudeParams;
    QString AvrFuseBits;
    QString AvrLockBits;

    TOnAvrConsole OnConsole;
    TOnAvrProgress OnProgress;
    TNotifyEvent OnWaitThreadEnd;
    TOnAvrActionEnd OnActionEnd;
    TNotifyEvent OnNeedFT232RESET;

    // The folder the tool runs in; empty means the program's temporary folder.
    QString WorkFolder;
    // Pause between passes and the time one pass may take (tests shorten them).
    int PauseMs = 950;
    int PassTimeoutMs = 5 * 60 * 1000;

    // Nothing happens when no tool path is given, or when all argument strings are blank.
    void AVRDUDE_START(const QString& avrdude_pathname = QString(), const QString& avrdude_params = QString());
    // Stops the running tool (only our own, still running child) and ends the run.
    void avrdude_break();

    bool QvAvrDudeCanClose() const { return *FCanClose; }
    bool Busy() const { return FWorker != nullptr; }
    TADaction LastAction() const { return FLastAction; }
    int ActionStatus() const { return FActionStatus; }
    QString ErrorDescription() const { return FErrorDescription; }
    HWND WindowHandle() const { return FWindow; }

private:
    void WndProc(TMessage& message);
    void FormCloseQueryHook(TObject* sender, bool& canClose);

    HWND FWindow = 0;
    std::shared_ptr<std::atomic<bool>> FCanClose = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> FStop;
    IFormCloseQueryHook* FHookedForm = nullptr;
    TCloseQueryEvent FSavedCloseQuery;
    TThread* FWorker = nullptr;
    bool FWaitOnClose = false;
    TADaction FLastAction = adNone;
    int FActionStatus = 0;
    QString FErrorDescription;
};
