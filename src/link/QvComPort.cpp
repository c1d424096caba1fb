/*
 * Runs a serial port through a worker thread and reports to the program by events on the thread
 * that made the component. SetActive starts, continues or stops the worker; SendString and the
 * check timer hand it lines to send. Received lines come back as window messages to
 * ComPortWndProc, which raises OnRxString. FComThread is the shared link to the worker: it can
 * become null whenever messages are handled, so code tests it again after each event or wait.
 * Before the component goes away, the worker must have ended and the owner form's close handler
 * must be put back.
 */
#include "link/QvComPort.h"

#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Timer.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Registry.h"

namespace {

// Windows lists the present serial ports here, with the port name, such as COM3, as the data of
// each value.
const QString SerialCommKey = QStringLiteral("HARDWARE\\DEVICEMAP\\SERIALCOMM");

// Frees the line copy of a WM_COMPORT_RXSTRING message.
void FreeLineCopy(quintptr wparam, qintptr /*lparam*/)
{
    delete[] reinterpret_cast<char16_t*>(wparam);
}

} // namespace

// --- command list ------------------------------------------------------------------------

TATCommandItem::TATCommandItem(TCollection* collection) : TCollectionItem(collection) {}

// Only the command text is copied from another command item; a source of another type is left to
// the base class.
void TATCommandItem::Assign(const TPersistent* source)
{
    if (const auto* item = dynamic_cast<const TATCommandItem*>(source)) {
        FATcmd = item->FATcmd;
        return;
    }
    TCollectionItem::Assign(source);
}

// The function passed on makes each new item a TATCommandItem, which is what the casts in Add,
// Insert and Items rely on.
TATCommands::TATCommands(TPersistent* owner)
    : TCollection(owner, TATCommandItem::StaticClassName(),
                  [](TCollection* collection) -> TCollectionItem* { return new TATCommandItem(collection); })
{
}

TATCommandItem* TATCommands::Add()
{
    return static_cast<TATCommandItem*>(TCollection::Add());
}

TATCommandItem* TATCommands::Insert(int index)
{
    return static_cast<TATCommandItem*>(TCollection::Insert(index));
}

TATCommandItem* TATCommands::Items(int index) const
{
    return static_cast<TATCommandItem*>(TCollection::Items(index));
}

// --- the component -----------------------------------------------------------------------

TQvComPort::TQvComPort(TComponent* owner)
    : TComponent(owner)
    , FATCommands(std::make_unique<TATCommands>(this))
    , FAvailableComPorts(std::make_unique<TStringList>())
{
    // A line message owns a heap copy. ComPortWndProc frees it on delivery, and this covers a
    // message that is dropped before that.
    RegisterMessagePayloadDisposer(WM_COMPORT_RXSTRING, FreeLineCopy);
    FHandle = AllocateMessageWindow([this](TMessage& message) { ComPortWndProc(message); });
    // The port list is read by AvailableComPorts, which reads it afresh on every call; reading
    // it here as well would only enumerate the ports twice at start-up.

    FCheckTimer = new TTimer(this);
    FCheckTimer->SetEnabled(false);
    FCheckTimer->SetInterval(unsigned(FCheckInterval));
    FCheckTimer->SetOnTimer([this](TObject* sender) { CheckTimerTick(sender); });
    FTimeOutTimer = new TTimer(this);
    FTimeOutTimer->SetEnabled(false);
    // About a quarter longer than the check interval: 5000 gives 5000 + 5002 / 4 = 6250 ms.
    // SetCheckInterval later replaces it with three times the interval.
    FTimeOutTimer->SetInterval(unsigned(FCheckInterval + (FCheckInterval + 2) / 4));
    FTimeOutTimer->SetOnTimer([this](TObject* sender) { TimeOutTimerTick(sender); });
}

TQvComPort::~TQvComPort()
{
    // Set first, so that WorkerTerminated starts no new worker while the old one is being waited
    // for. The window goes last, because messages still arrive through it during the wait.
    FDestroyingPort = true;
    StopWorkerAndWait();
    for (TTimer* timer : {FCheckTimer, FTimeOutTimer}) {
        timer->SetEnabled(false);
        timer->SetOnTimer(nullptr);
    }
    UnhookFormCloseQuery();
    DeallocateMessageWindow(FHandle);
    FHandle = 0;
}

void TQvComPort::Loaded()
{
    // Read before the base class call, which ends the loading state. The close guard is then
    // hooked once, on the real end of loading.
    const bool wasLoading = IsLoading();
    TComponent::Loaded();
    if (IsDesigning())
        return;
    if (wasLoading)
        HookFormCloseQuery();
    // While loading, SetActive only stored the value; repeating it now starts the worker if it was
    // true.
    SetActive(FActive);
    Set_RTS(F_RTS);
    Set_DTR(F_DTR);
}

// --- properties --------------------------------------------------------------------------

void TQvComPort::SetActive(bool value)
{
    // An equal value is skipped only while loading. Afterwards it must pass, since Loaded calls
    // this with the value already stored.
    if (value == FActive && IsLoading())
        return;
    FActive = value;
    if (!value || IsDesigning() || IsLoading()) {
        FCheckTimer->SetEnabled(false);
        FTimeOutTimer->SetEnabled(false);
        // Cancels a restart still pending from an earlier activation, which would otherwise reopen
        // the port once the worker ends.
        FRestartWorker = false;
        if (FComThread) {
            FFastStop = true;
            FComThread->RequestStop();
        }
        return;
    }
    if (FComThread) {
        // A worker that already left its loop cannot go on: a new one starts once it ended.
        if (!FComThread->ContinueIfRunning())
            FRestartWorker = true;
        return;
    }
    StartWorker();
}

// The pointer and the end handler are set before Start, so even a worker that ends at once is
// noticed and cleared.
void TQvComPort::StartWorker()
{
    FRestartWorker = false;
    FFastStop = false;
    auto* worker = new TQvComThread(this, true);
    FComThread = worker;
    worker->OnTerminate = [this](TObject* sender) { WorkerTerminated(sender); };
    worker->ClearStop();
    worker->Start();
}

void TQvComPort::WorkerTerminated(TObject* sender)
{
    // The pointer has to be cleared before the test below, which starts a new worker only when
    // none is left.
    WorkerGone(static_cast<TQvComThread*>(sender));
    if (FRestartWorker && !FComThread && !FDestroyingPort)
        StartWorker();
}

void TQvComPort::WorkerGone(TQvComThread* worker)
{
    // The comparison keeps the late end of an old worker from clearing the pointer to a newer one.
    if (FComThread == worker)
        FComThread = nullptr;
}

void TQvComPort::StopWorkerAndWait()
{
    if (!FComThread)
        return;
    // Without this, WorkerTerminated could start a new worker and the wait below would go on.
    FRestartWorker = false;
    FActive = false;
    FFastStop = true;
    FComThread->RequestStop();
    // The worker's every wait is bounded, so it ends soon; its end handler (posted to this
    // thread) frees it and clears the pointer.
    while (FComThread)
        WaitPumpingMessages(10);
}

// Setting true only stores the flag. Setting false also stops the worker and waits for at most 50
// * 100 ms, about 5 s, leaving as soon as it has ended.
void TQvComPort::SetConnected(bool value)
{
    if (value == FConnected)
        return;
    FConnected = value;
    if (value || !FComThread)
        return;
    FComThread->RequestStop();
    for (int i = 0; i < 50 && FComThread; ++i)
        WaitPumpingMessages(100);
}

QString TQvComPort::ComPort() const
{
    // The text settings share this lock, and getters return a copy, so a reader on another thread
    // does not meet a half-changed text.
    std::lock_guard lock(FTextLock);
    return FComPort;
}

void TQvComPort::SetComPort(const QString& value)
{
    std::lock_guard lock(FTextLock);
    FComPort = value;
}

QString TQvComPort::BaudRate() const
{
    std::lock_guard lock(FTextLock);
    return FBaudRate;
}

void TQvComPort::SetBaudRate(const QString& value)
{
    std::lock_guard lock(FTextLock);
    FBaudRate = value;
}

QString TQvComPort::DataBits() const
{
    std::lock_guard lock(FTextLock);
    return FDataBits;
}

void TQvComPort::SetDataBits(const QString& value)
{
    std::lock_guard lock(FTextLock);
    FDataBits = value;
}

QString TQvComPort::DoubleCRstring() const
{
    std::lock_guard lock(FTextLock);
    return FDoubleCRstring;
}

void TQvComPort::SetDoubleCRstring(const QString& value)
{
    std::lock_guard lock(FTextLock);
    FDoubleCRstring = value;
}

QString TQvComPort::CheckCmd() const
{
    std::lock_guard lock(FTextLock);
    return FCheckCmd;
}

void TQvComPort::SetCheckCmd(const QString& value)
{
    std::lock_guard lock(FTextLock);
    FCheckCmd = value;
}

QString TQvComPort::RS485adr() const
{
    std::lock_guard lock(FTextLock);
    return FRS485adr;
}

void TQvComPort::SetRS485adr(const QString& value)
{
    std::lock_guard lock(FTextLock);
    FRS485adr = value;
}

void TQvComPort::SetStartStr(const QString& /*text*/)
{
    // Sent lines carry no prefix; the start string stays empty.
}

void TQvComPort::SetATCommands(TATCommands* value)
{
    // Copies the items, so the caller keeps its own collection; null leaves the list as it is.
    if (value)
        FATCommands->Assign(value);
}

void TQvComPort::Set_RTS(bool value)
{
    F_RTS = value;
    // The stored value is enough while no port is open. With an open one the worker is asked to
    // set the line, since the port object is used on its thread.
    if (!IsDesigning() && FComThread && FComThread->PortConnected())
        FComThread->RequestModemLineUpdate();
}

void TQvComPort::Set_DTR(bool value)
{
    F_DTR = value;
    if (!IsDesigning() && FComThread && FComThread->PortConnected())
        FComThread->RequestModemLineUpdate();
}

void TQvComPort::SetCheckInterval(int value)
{
    FCheckInterval = value;
    // Three check intervals may pass before the time-out: 5000 gives 15000 ms. The limit at 0
    // keeps a negative value from turning into a huge unsigned one. The check timer itself takes
    // the new interval at its next tick.
    FTimeOutTimer->SetInterval(unsigned(qMax(0, 3 * value)));
}

void TQvComPort::SetEnableCheckTimer(bool value)
{
    FEnableCheckTimer = value;
    if (IsDesigning() && IsLoading())
        return;
    FCheckTimer->SetEnabled(value);
    FTimeOutTimer->SetEnabled(value);
}

// --- operations --------------------------------------------------------------------------

int TQvComPort::SendString(const QString& Adata, bool AsGeneralCall)
{
    // The result is 0 whether or not the line was queued, so callers cannot learn from it that the
    // link was down.
    if (!FActive || !FConnected || !FComThread || !FComThread->PortConnected())
        return 0;
    FLastTxString = Adata;
    if (OnSendStr)
        OnSendStr(this, Adata);
    // OnSendStr may have stopped the link.
    if (FComThread)
        FComThread->AddSendString(Adata, FGeneralCall || AsGeneralCall);
    return 0;
}

// The line end settings stay in force after the call and also apply to later SendString calls.
void TQvComPort::SendStringEx(const QString& str, const QString& atend, bool withCR)
{
    SetAutoCR(withCR);
    SetCheckDoubleCRend(!atend.isEmpty());
    SetDoubleCRstring(atend);
    SendString(str, false);
}

void TQvComPort::PurgeTx()
{
    if (!FActive || !FConnected || !FComThread || !FComThread->PortConnected())
        return;
    FCS.Enter();
    // The queue is emptied before the purge is requested, so lines already waiting are not sent
    // after it.
    FComThread->ClearSendQueue();
    FTxQueueLength = 0;
    // The port object belongs to the worker: it purges, flushes and reopens on its thread.
    FComThread->RequestPurge();
    FCS.Leave();
}

int TQvComPort::GetQueue() const
{
    // -1 means that there is no worker, as opposed to 0 for an empty queue.
    return FComThread ? FComThread->QueueCount() : -1;
}

QString TQvComPort::GetLine() const
{
    return FComThread ? FComThread->CurrentLine() : QString();
}

TStrings* TQvComPort::AvailableComPorts()
{
    ReadSerialCommPorts(*FAvailableComPorts);
    // The list belongs to the component and is refilled by the next call, so callers must not free
    // it.
    return FAvailableComPorts.get();
}

void TQvComPort::ReadSerialCommPorts(TStrings& list)
{
    TStringList ports;
    try {
        TRegistry registry(KEY_READ);
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        if (registry.OpenKeyReadOnly(SerialCommKey)) {
            TStringList names;
            registry.GetValueNames(names);
            for (int i = 0; i < names.Count(); ++i)
                ports.Add(registry.ReadString(names.Strings(i)).trimmed());
        }
    } catch (const std::exception&) {
        // What was collected is kept.
    }
    ports.Sort();
    // The result replaces the old list in one step, so ports that have gone disappear from it. A
    // registry failure leaves just the names read up to then.
    list.Assign(ports);
}

// --- messages and events -----------------------------------------------------------------

void TQvComPort::ComPortWndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_COMPORT_RXSTRING: {
        auto* copy = reinterpret_cast<char16_t*>(message.WParam);
        // The text is read up to its terminating zero. It is stored and the copy freed before any
        // handler runs, so an exception in a handler leaks nothing.
        FLastRxString = QString::fromUtf16(copy);
        delete[] copy;
        if (Alive())
            DoRxString();
        break;
    }
    case WM_COMPORT_RESTART_TIMEOUT:
        RestartTimeOutTimer();
        break;
    default:
        break;
    }
}

void TQvComPort::DoRxString()
{
    if (OnRxString)
        OnRxString(this, AnsiFromString(FLastRxString));
    // A received line ends the wait for an answer. Switching the check timer off and on starts its
    // interval over, so the next check command goes out only after a full interval of silence.
    FTimeOutTimer->SetEnabled(false);
    FCheckTimer->SetEnabled(false);
    if (FEnableCheckTimer)
        FCheckTimer->SetEnabled(true);
}

void TQvComPort::RestartTimeOutTimer()
{
    // The time-out then counts from the last line received; without the check timer it
    // never runs.
    if (!FEnableCheckTimer || !Alive())
        return;
    // Switching off first is what makes the interval count from the start again.
    FTimeOutTimer->SetEnabled(false);
    FTimeOutTimer->SetEnabled(true);
}

void TQvComPort::DoComError()
{
    // The worker is tested last because both error values are read from it.
    if (Alive() && OnComError && FComThread)
        OnComError(this, FComThread->LastError(), FComThread->LastErrorDesc());
}

void TQvComPort::DoActive()
{
    if (Alive() && OnActive)
        OnActive(this);
}

void TQvComPort::DoConnected()
{
    if (Alive() && OnConnected)
        OnConnected(this);
}

void TQvComPort::DoDisconnected()
{
    // The fields are cleared even when no event is raised, and before it, so a handler sees the
    // closed state. Writing the field directly avoids SetConnected, which would stop the worker
    // and wait for it.
    FConnected = false;
    FAT_WORK = false;
    if (Alive() && OnDisconnected)
        OnDisconnected(this);
}

void TQvComPort::DoTxProgress(int position)
{
    FTxQueueLength = position;
    if (Alive() && OnTxProgress)
        OnTxProgress(this, position);
}

void TQvComPort::DoModemLine(const TNotifyEvent& handler)
{
    if (Alive() && handler)
        handler(this);
}

std::unique_ptr<TBlockSerial> TQvComPort::CreateSerialPort()
{
    // The caller owns the new port object.
    return std::make_unique<TBlockSerial>();
}

// --- timers ------------------------------------------------------------------------------

void TQvComPort::CheckTimerTick(TObject* /*sender*/)
{
    if (!FComThread)
        return;
    // Picks up an interval changed by SetCheckInterval since the last tick.
    FCheckTimer->SetInterval(unsigned(qMax(0, FCheckInterval)));
    FComThread->InsertSendStringWhenIdle(CheckCmd());
}

void TQvComPort::TimeOutTimerTick(TObject* /*sender*/)
{
    // The worker is told only while the link is up, but OnATTimeOut needs just a running check
    // timer.
    if (FActive && FConnected && FComThread && FCheckTimer->Enabled())
        FComThread->RequestTimeOut();
    if (FCheckTimer->Enabled() && OnATTimeOut)
        OnATTimeOut(this);
}

// --- the owner form's close guard --------------------------------------------------------

void TQvComPort::HookFormCloseQuery()
{
    auto* form = dynamic_cast<IFormCloseQueryHook*>(Owner());
    // An owner that offers no close event is left alone, and a second call cannot save the hook
    // itself as the old handler.
    if (!form || FHookedForm)
        return;
    FHookedForm = form;
    FSavedCloseQuery = form->CloseQueryEvent();
    form->CloseQueryEvent() = [this](TObject* sender, bool& canClose) { FormCloseQueryHook(sender, canClose); };
}

void TQvComPort::UnhookFormCloseQuery()
{
    if (!FHookedForm)
        return;
    // The installed handler refers to this component, so the form's own one must be back before
    // the component is gone.
    FHookedForm->CloseQueryEvent() = FSavedCloseQuery;
    FHookedForm = nullptr;
    FSavedCloseQuery = nullptr;
}

void TQvComPort::FormCloseQueryHook(TObject* sender, bool& canClose)
{
    // The form's own handler decides first; if it refuses to close, the worker is left running.
    if (FSavedCloseQuery)
        FSavedCloseQuery(sender, canClose);
    if (!canClose || !FComThread)
        return;
    GuardedCall([this] {
        FComThread->RequestStop();
        // About 3 s. A thread cannot be ended by force here; the worker's waits are bounded
        // so it has ended by then, and the destructor waits for one that has not.
        for (int i = 0; i < 301 && FComThread; ++i)
            WaitPumpingMessages(10);
    });
}
