/*
 * Turns one request into a worker run of fuse, flash and lock passes, and turns the worker's
 * window messages back into events. AVRDUDE_START copies the settings into the worker, so later
 * property changes do not reach a run in progress. WndProc then receives the reports on the thread
 * that owns the hidden window. Two shared flags link the sides: FStop asks the worker to end, and
 * FCanClose tells the close hook whether the form may go.
 */
#include "programmers/QvAvrDude.h"

#include "platform/core/Application.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/SysUtils.h"
#include "programmers/AvrDudeThreadU.h"
#include "programmers/QvBootLoad.h"

namespace {

// The text was allocated with new[] by PostTextMessage, hence delete[]; a message without text
// carries 0, which delete[] accepts.
void FreeMessageText(quintptr wparam, qintptr)
{
    delete[] reinterpret_cast<char16_t*>(wparam);
}

QString TakeMessageText(TMessage& message)
{
    auto* text = reinterpret_cast<char16_t*>(message.WParam);
    if (!text)
        return QString();
    QString result = QString::fromUtf16(text);
    delete[] text;
    // Cleared so that a second take of the same message returns an empty text instead of freeing
    // the copy twice.
    message.WParam = 0;
    return result;
}

} // namespace

TQvAvrDude::TQvAvrDude(TComponent* owner) : TComponent(owner)
{
    // Covers the whole range of message numbers from WM_AVR_CONSOLE to WM_AVR_ACTION_END; a new
    // text message outside it would leak when dropped undelivered.
    for (unsigned msg = WM_AVR_CONSOLE; msg <= WM_AVR_ACTION_END; ++msg)
        RegisterMessagePayloadDisposer(msg, FreeMessageText);
    FWindow = AllocateMessageWindow([this](TMessage& message) { WndProc(message); });
    if (auto* form = dynamic_cast<IFormCloseQueryHook*>(owner)) {
        FHookedForm = form;
        FSavedCloseQuery = form->CloseQueryEvent();
        form->CloseQueryEvent() = [this](TObject* sender, bool& canClose) { FormCloseQueryHook(sender, canClose); };
    }
}

TQvAvrDude::~TQvAvrDude()
{
    if (FHookedForm)
        FHookedForm->CloseQueryEvent() = FSavedCloseQuery;
    if (FWorker) {
        // The callback captures this, so it must go before the component does. The worker is not
        // waited for; it shares ownership of the stop flag and can still read it afterwards.
        FWorker->OnTerminate = nullptr;
        *FStop = true;
    }
    DeallocateMessageWindow(FWindow);
}

void TQvAvrDude::AVRDUDE_START(const QString& avrdude_pathname, const QString& avrdude_params)
{
    if (AvrDudePathName.trimmed().isEmpty() && avrdude_pathname.trimmed().isEmpty())
        return;
    // Fuse or lock bits alone are enough to start a run; whitespace counts as blank.
    if (AvrDudeParams.trimmed().isEmpty() && avrdude_params.trimmed().isEmpty() && AvrFuseBits.trimmed().isEmpty() &&
        AvrLockBits.trimmed().isEmpty())
        return;
    FLastAction = adNone;
    // A new flag for each run, so a break requested for an earlier run cannot stop this one.
    FStop = std::make_shared<std::atomic<bool>>(false);
    auto* worker = new TAvrDudeThread(FWindow, FCanClose, FStop);
    // A non-blank argument wins for this run and leaves the property as it was.
    worker->ToolPath = avrdude_pathname.trimmed().isEmpty() ? AvrDudePathName : avrdude_pathname;
    worker->FlashArgs = avrdude_params.trimmed().isEmpty() ? AvrDudeParams : avrdude_params;
    worker->FuseArgs = AvrFuseBits;
    worker->LockArgs = AvrLockBits;
    worker->Procesor = Procesor.toUpper();
    worker->WorkFolder = WorkFolder.isEmpty() ? TempFolder() : WorkFolder;
    worker->PauseMs = PauseMs;
    worker->PassTimeoutMs = PassTimeoutMs;
    worker->OnTerminate = [this](TObject*) { FWorker = nullptr; };
    try {
        worker->Start();
    } catch (const Exception& error) {
        // Never ran: freeing it gives the can-close flag back. The run ends as a failed first
        // pass does, through the hidden window like the worker's own reports.
        const TTADaction pass = !worker->FuseArgs.trimmed().isEmpty()    ? adtFuses
                                : !worker->FlashArgs.trimmed().isEmpty() ? adtUpload
                                                                          : adtLockBits;
        delete worker;
        PostTextMessage(FWindow, WM_AVR_ACTION_END, QStringLiteral("Error while programming: ") + error.Message(),
                        AvrFailureNumber(pass));
        return;
    }
    // Set after Start has succeeded, so Busy stays false when the thread was refused.
    FWorker = worker;
}

void TQvAvrDude::avrdude_break()
{
    if (FWorker && FStop)
        *FStop = true;
}

void TQvAvrDude::WndProc(TMessage& message)
{
    const qintptr number = message.LParam;
    switch (message.Msg) {
    case WM_AVR_CONSOLE: {
        const QString text = TakeMessageText(message);
        if (OnConsole)
            OnConsole(this, text);
        break;
    }
    case WM_AVR_PROGRESS: {
        bool ok = false;
        // LParam is taken by the percentage, so the action travels as decimal text: "1" gives
        // adUpload, and text that is not a number gives adNone.
        const int act = TakeMessageText(message).toInt(&ok);
        if (OnProgress)
            OnProgress(this, TADaction(ok ? act : 0), int(number));
        break;
    }
    case WM_AVR_NEED_RESET:
        TakeMessageText(message);
        if (OnNeedFT232RESET)
            OnNeedFT232RESET(this);
        break;
    case WM_AVR_THREAD_END:
        TakeMessageText(message);
        if (auto* form = dynamic_cast<IFormOwnerControl*>(Owner()))
            form->SetFormEnabled(true);
        if (FWaitOnClose) {
            // Reset before CloseForm, in case closing runs the close query again.
            FWaitOnClose = false;
            if (auto* form = dynamic_cast<IFormOwnerControl*>(Owner()))
                form->CloseForm();
        }
        break;
    case WM_AVR_ACTION_END:
        FErrorDescription = TakeMessageText(message);
        // Status and action are both decoded from the one LParam number, and stored before the
        // event so that a handler reading the properties sees this pass.
        FActionStatus = AvrStatusOfNumber(number);
        FLastAction = TADaction(AvrActionOfNumber(number));
        if (OnActionEnd)
            OnActionEnd(this, FLastAction, FActionStatus, FErrorDescription);
        break;
    default:
        break;
    }
}

void TQvAvrDude::FormCloseQueryHook(TObject* sender, bool& canClose)
{
    // The form's earlier handler decides first; if it refuses, the guard adds nothing.
    if (FSavedCloseQuery)
        FSavedCloseQuery(sender, canClose);
    if (!canClose || QvAvrDudeCanClose())
        return;
    // A repeated attempt during the wait is refused without a second message box.
    if (FWaitOnClose) {
        canClose = false;
        return;
    }
    FWaitOnClose = true;
    if (OnWaitThreadEnd)
        OnWaitThreadEnd(this);
    if (auto* form = dynamic_cast<IFormOwnerControl*>(Owner())) {
        form->SetFormEnabled(false);
        form->SetFormAlphaBlend(true, 230);
    }
    if (Application)
        Application->MessageBox(QStringLiteral("Wait for QvAvrDude Thread end"), Application->Title(), MB_OK);
    canClose = false;
}
