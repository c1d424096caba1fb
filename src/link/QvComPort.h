#pragma once
// TQvComPort: a non-visual component that gives a form a text-line link over one serial
// port, and TQvComThread, its worker thread, which owns the port.
//
// Two flags drive the component. Active: a worker exists and runs. Connected: the port is
// wanted open; the worker opens it on its next cycle and raises OnConnected. Lines given to
// SendString go into the worker's send queue and leave framed as the properties say; every
// received line reaches the UI thread as a posted message to the component's hidden window
// and is raised as OnRxString.
//
// Framing of a sent line (text -> 8-bit bytes, one byte per character):
//   - plain:      [address] [start string] text [CR when AutoCR]
//   - with UseCRC: [address] "$#" sum "@" text CR, where sum is the decimal sum of the
//     text's UTF-16 code units ("AB" -> "$#131@AB")
//   - the address is one byte when UseRS485 is set: 255 for a general call (GeneralCall, or
//     SendString's AsGeneralCall), else RS485adr read as a number (16 when it is none).
// A received line (AutoCR True, RxBIN False) is everything up to CR; a line that has not
// ended after 100 ms of silence waits for the bytes that complete it; one LF at the start of
// a line (the LF of a CR LF) is removed. With AutoCR False every received packet is raised
// as it came; with RxBIN packets are raised whole, a packet that is a lone LF dropped.
//
// Port names are device paths ("/dev/ttyUSB0", a pty link); an old "COM<n>" resolves through
// the serial port map (platform/os/SerialPortMap.h). AvailableComPorts lists the map.
//
// Events: every event runs on the UI thread. OnRxString comes through the hidden window;
// the others are raised by the worker through Synchronize, so the worker waits until the
// handler ran. Handlers of OnDisconnected must be idempotent: a worker that ends raises it
// twice. No exception leaves the component: the worker's errors arrive as OnComError (code
// and text) and OnDisconnected.
//
// Error texts of OnComError: the serial port object's code and text when the port cannot be
// opened or configured (for example 2 "No such file or directory", 9991 "Port owned by other
// process") and when the adapter goes away (19 "No such device"); for a failed send "err - "
// and the text for codes up to 9991, else "<code> - BlockSer Eror: <name>" (9997 ->
// "9997 - BlockSer Eror: ErrTimeout"); after the fourth failure of one line, "err - " and the
// text or "999 - BlockSer ErrFrame", and the line is dropped; -200 "Thread exception" when
// an exception ended the worker.
//
// Thread-safety: the component and all its calls belong to the UI thread. The worker reads
// the properties while it runs (flags are atomic, texts are read under a lock), so setting
// them at any time is safe; a change of the port settings takes effect at the next open.
#include "link/blockser.h"
#include "platform/core/Collection.h"
#include "platform/core/Component.h"
#include "platform/core/FormHooks.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/Thread.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class TStringList;
class TStrings;
class TTimer;
class TQvComThread;

enum TParityBits { prNone, prOdd, prEven, prMark, prSpace };
enum TStopBits { sbOneStopBit, sbTwoStopBits };

using TOnComError = std::function<void(TObject* sender, int error, const QString& desc)>;
using TOnRxString = std::function<void(TObject* sender, const QByteArray& ABuf)>;
using TOnSendStr = std::function<void(TObject* sender, const QString& AString)>;
using TOnTxBufProgress = std::function<void(TObject* sender, int position)>;
using TOnATCommandRx = std::function<void(TObject* sender, const QString& AParams)>;

// The message that carries one received line to the component's hidden window: WParam is a
// heap copy of the line (char16_t[], zero-terminated) that the receiver frees; a message
// that is never delivered frees it through the registered payload disposer.
constexpr unsigned WM_COMPORT_RXSTRING = WM_USER + 501;
// The worker asks the hidden window to restart the time-out timer (no payload).
constexpr unsigned WM_COMPORT_RESTART_TIMEOUT = WM_USER + 502;

// One AT command of the component's command list, kept for the form designer: published
// ATcmd (also the item's display name) and OnATCommandRx, which nothing raises.
class TATCommandItem : public TCollectionItem {
    WL_CLASS(TATCommandItem, TCollectionItem)
public:
    explicit TATCommandItem(TCollection* collection);

    const QString& ATcmd() const { return FATcmd; }
    void SetATcmd(const QString& value) { FATcmd = value; }
    QString DisplayName() const override { return FATcmd.isEmpty() ? ClassName() : FATcmd; }
    // Copies ATcmd from another command item; anything else raises EConvertError.
    void Assign(const TPersistent* source) override;

    TOnATCommandRx OnATCommandRx;

private:
    QString FATcmd;
};

// The component's collection of TATCommandItem.
class TATCommands : public TCollection {
    WL_CLASS(TATCommands, TCollection)
public:
    explicit TATCommands(TPersistent* owner);

    TATCommandItem* Add();
    TATCommandItem* Insert(int index);
    TATCommandItem* Items(int index) const;
    void SetItems(int index, const TATCommandItem* value) { TCollection::SetItems(index, value); }
};

class TQvComPort : public TComponent {
    WL_CLASS(TQvComPort, TComponent)
public:
    // Allocates the hidden window, the command list and the port list (filled by
    // AvailableComPorts), and creates both timers, stopped.
    explicit TQvComPort(TComponent* owner);
    // Stops a running worker and waits for it (dispatching messages), stops the timers, puts
    // the owner form's OnCloseQuery back and frees the hidden window; lines still queued for
    // it are freed unread.
    ~TQvComPort() override;

    // After loading: hooks the owner form's OnCloseQuery (when the owner is a form, see
    // FormHooks.h), then applies the stored Active, _RTS and _DTR.
    void Loaded() override;

    // --- Published properties -------------------------------------------------------------
    bool Active() const { return FActive; }
    // True starts a worker (or keeps one that is running, or restarts one that is ending);
    // False asks the worker to end on its next cycle and stops the timers.
    void SetActive(bool value);
    bool RxBIN() const { return FRxBIN; }
    void SetRxBIN(bool value) { FRxBIN = value; }
    bool Connected() const { return FConnected; }
    // True: the worker opens the port on its next cycle. False with a worker: asks it to close
    // the port and end, and waits (dispatching messages) until it ended or 5 s passed.
    void SetConnected(bool value);
    QString ComPort() const;
    void SetComPort(const QString& value);
    // Decimal texts; a text that is no number opens with 9600 baud / 8 data bits.
    QString BaudRate() const;
    void SetBaudRate(const QString& value);
    QString DataBits() const;
    void SetDataBits(const QString& value);
    TParityBits ParityBits() const { return FParityBits; }
    void SetParityBits(TParityBits value) { FParityBits = value; }
    TStopBits StopBits() const { return FStopBits; }
    void SetStopBits(TStopBits value) { FStopBits = value; }
    bool AutoCR() const { return FAutoCR; }
    void SetAutoCR(bool value) { FAutoCR = value; }
    // With CheckDoubleCRend, two empty reads in a row (a partial line silent for two 100 ms
    // waits, or two empty lines) are raised as one line DoubleCRstring.
    bool CheckDoubleCRend() const { return FCheckDoubleCRend; }
    void SetCheckDoubleCRend(bool value) { FCheckDoubleCRend = value; }
    QString DoubleCRstring() const;
    void SetDoubleCRstring(const QString& value);
    TATCommands* ATCommands() const { return FATCommands.get(); }
    void SetATCommands(TATCommands* value);
    // The RTS / DTR line is driven to the inverse of the value while the port is open.
    bool _RTS() const { return F_RTS; }
    void Set_RTS(bool value);
    bool _DTR() const { return F_DTR; }
    void Set_DTR(bool value);
    // Read-only: a line was received since the last disconnect.
    bool AT_WORK() const { return FAT_WORK; }
    // Check timer interval in ms; the setter makes the time-out interval three times it.
    int CheckInterval() const { return FCheckInterval; }
    void SetCheckInterval(int value);
    QString CheckCmd() const;
    void SetCheckCmd(const QString& value);
    // Runs the check timer (queues CheckCmd when the queue is empty) and the time-out timer
    // (closes the port when no line came for its interval, then OnATTimeOut).
    bool EnableCheckTimer() const { return FEnableCheckTimer; }
    void SetEnableCheckTimer(bool value);
    bool UseCRC() const { return FUseCRC; }
    void SetUseCRC(bool value) { FUseCRC = value; }
    QString RS485adr() const;
    void SetRS485adr(const QString& value);
    bool UseRS485() const { return FUseRS485; }
    void SetUseRS485(bool value) { FUseRS485 = value; }
    bool GeneralCall() const { return FGeneralCall; }
    void SetGeneralCall(bool value) { FGeneralCall = value; }

    // --- Operations -----------------------------------------------------------------------
    // Queues one line when Active and Connected are set and the worker has the port open
    // (OnSendStr first); otherwise drops it without a report. Returns 0 always.
    int SendString(const QString& Adata, bool AsGeneralCall = false);
    // AutoCR := withCR, CheckDoubleCRend := atend is not empty, DoubleCRstring := atend, then
    // SendString(str).
    void SendStringEx(const QString& str, const QString& atend, bool withCR);
    // While the port is open: empties the send queue, and has the worker purge and flush the
    // port and (while Connected) run its open step again.
    void PurgeTx();
    // -1 without a worker, else the number of queued lines.
    int GetQueue() const;
    // The framed text of the line being sent while the queue is not empty, else "".
    QString GetLine() const;
    // The port list, read again from HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM on
    // every call; owned by the component.
    TStrings* AvailableComPorts();
    // Kept for old callers: sent lines carry no prefix, so the text is not used.
    void SetStartStr(const QString& text);

    // The last line received / queued.
    const QString& LastRxString() const { return FLastRxString; }
    const QString& LastTxString() const { return FLastTxString; }

    // Fills list with the data of the SERIALCOMM key's values, trimmed and sorted; a missing
    // key gives an empty list.
    static void ReadSerialCommPorts(TStrings& list);

    // --- Events ---------------------------------------------------------------------------
    TNotifyEvent OnActive;
    TNotifyEvent OnConnected;
    TNotifyEvent OnDisconnected;
    TOnComError OnComError;
    TOnRxString OnRxString;
    TNotifyEvent OnGetCTS;
    TNotifyEvent OnGetDSR;
    TNotifyEvent OnGetDCD;
    TNotifyEvent OnGetRING;
    TNotifyEvent OnATTimeOut;
    TOnSendStr OnSendStr;
    TOnTxBufProgress OnTxProgress;

    // Raises OnComError with the worker's last error code and text (when both exist).
    virtual void DoComError();
    // Raises OnRxString with the last received line as 8-bit text, then restarts the check
    // timer (when enabled) and stops the time-out timer.
    virtual void DoRxString();

    // The modem input lines as last reported by the worker.
    bool CTS() const { return FCTS; }
    bool DSR() const { return FDSR; }
    bool DCD() const { return FDCD; }
    bool RING() const { return FRING; }

protected:
    // The serial port object a new worker uses; tests substitute one that misbehaves.
    virtual std::unique_ptr<TBlockSerial> CreateSerialPort();

private:
    friend class TQvComThread;

    void ComPortWndProc(TMessage& message);
    void StartWorker();
    void WorkerTerminated(TObject* sender);
    void WorkerGone(TQvComThread* worker);
    void StopWorkerAndWait();
    void CheckTimerTick(TObject* sender);
    void TimeOutTimerTick(TObject* sender);
    void RestartTimeOutTimer();
    void HookFormCloseQuery();
    void UnhookFormCloseQuery();
    void FormCloseQueryHook(TObject* sender, bool& canClose);
    // The events the worker raises through Synchronize; none runs while the component is
    // being destroyed.
    void DoActive();
    void DoConnected();
    void DoDisconnected();
    void DoTxProgress(int position);
    void DoModemLine(const TNotifyEvent& handler);
    bool Alive() const { return !FDestroyingPort; }

    std::atomic<bool> FActive{false};
    std::atomic<bool> FRxBIN{false};
    std::atomic<bool> FConnected{false};
    std::atomic<TParityBits> FParityBits{prNone};
    std::atomic<TStopBits> FStopBits{sbOneStopBit};
    std::atomic<bool> FAutoCR{true};
    std::atomic<bool> FCheckDoubleCRend{false};
    std::atomic<bool> F_RTS{true};
    std::atomic<bool> F_DTR{true};
    std::atomic<bool> FAT_WORK{false};
    int FCheckInterval = 5000;
    bool FEnableCheckTimer = false;
    std::atomic<bool> FUseCRC{false};
    std::atomic<bool> FUseRS485{false};
    std::atomic<bool> FGeneralCall{false};
    // Guards the texts the worker reads.
    mutable std::mutex FTextLock;
    QString FComPort = QStringLiteral("COM1");
    QString FBaudRate = QStringLiteral("9600");
    QString FDataBits = QStringLiteral("8");
    QString FDoubleCRstring = QStringLiteral("#5A5A#");
    QString FCheckCmd = QStringLiteral("AT");
    QString FRS485adr;
    QString FStartStr;

    std::unique_ptr<TATCommands> FATCommands;
    std::unique_ptr<TStringList> FAvailableComPorts;
    HWND FHandle = 0;
    std::atomic<bool> FFastStop{false};
    // The component lock: PurgeTx runs under it.
    TCriticalSection FCS;
    TQvComThread* FComThread = nullptr;
    bool FRestartWorker = false;
    bool FDestroyingPort = false;
    QString FLastRxString;
    QString FLastTxString;
    std::atomic<int> FTxQueueLength{0};
    std::atomic<bool> FCTS{false};
    std::atomic<bool> FDSR{false};
    std::atomic<bool> FDCD{false};
    std::atomic<bool> FRING{false};
    TTimer* FCheckTimer = nullptr;
    TTimer* FTimeOutTimer = nullptr;
    IFormCloseQueryHook* FHookedForm = nullptr;
    TCloseQueryEvent FSavedCloseQuery;
};

// The worker of TQvComPort: owns the serial port object, opens and configures the port when
// the component wants a connection, then loops every ~10 ms: reads lines and posts them to
// the component's hidden window, watches the modem lines, and writes the head of its send
// queue. It ends by itself when the component is no longer Active, asks it to stop, or the
// port fails; it then frees itself (the component's pointer is cleared on the UI thread).
//
// Every wait inside the loop is bounded (a read ends at 100 ms of silence or when a stop is
// asked for, a write after the dead-lock time-out, the wait for the output queue after the
// dead-lock time-out or a stop), so a stop request is seen within about a second.
//
// Send failures: a line whose write fails stays at the head of the queue and is tried again
// on the next cycle; after the fourth failure in a row (framing errors not counted) it is
// dropped with OnComError, the port is closed and OnDisconnected raised, so setting
// Connected True opens it again. A good send resets the count. Receive error flags (framing,
// overrun, parity) never fail a line that was written whole; they are reported through
// OnComError when a read meets them.
//
// Thread-safety: the queue calls (AddSendString, InsertSendString, ClearSendQueue,
// QueueCount, CurrentLine) and the request flags may be used from the UI thread while the
// worker runs; everything else belongs to the worker's own thread.
class TQvComThread : public TThread {
    WL_CLASS(TQvComThread, TThread)
public:
    // Made on the UI thread by TQvComPort::SetActive: takes the component's serial port
    // object, sets the component's Active and raises OnActive. Frees itself when it ends.
    TQvComThread(TQvComPort* parent, bool suspended);
    // Runs on the UI thread once Execute ended: frees the port object (closing the port) and
    // tells the component that its worker is gone.
    ~TQvComThread() override;

    // Appends a line to the send queue (under the queue lock).
    void AddSendString(const QString& text, bool generalCall);
    // Puts a line at the head of the queue when the queue is empty (the check timer).
    void InsertSendStringWhenIdle(const QString& text);
    void ClearSendQueue();
    int QueueCount() const;
    // The framed text of the head line while the queue holds lines, else "".
    QString CurrentLine() const;

    // True: runs the open step (worker thread only). False: asks the worker to close the
    // port and clear the component's Connected.
    void SwitchConnection(bool value);
    // Drive DTR / RTS to the inverse of value while the port is open (worker thread only).
    void SetPortDTR(bool value);
    void SetPortRTS(bool value);

    // Requests from the UI thread, carried out on the worker's next cycle.
    void RequestStop() { FT_STOP = true; }
    void ClearStop() { FT_STOP = false; }
    void RequestTimeOut() { FTTimeOut = true; }
    void RequestModemLineUpdate() { FTModemLinesChanged = true; }
    void RequestPurge() { FTPurgeRequested = true; }
    // True while the port is open and configured.
    bool PortConnected() const { return FTConnected; }
    // True once the worker has left its loop and is ending.
    bool Finishing() const;
    // For Active True while this worker exists: true when it was still in its loop (its stop
    // flags are cleared and it goes on), false when it is already ending.
    bool ContinueIfRunning();

    int LastError() const { return FTLastError; }
    const QString& LastErrorDesc() const { return FTLastErrorDesc; }

protected:
    void Execute() override;

private:
    struct TSendLine {
        QString Text;
        bool GeneralCall = false;
    };

    void RunLoop();
    void ExitStep();
    bool LeaveOnStopRequest(bool fastStopOnly);
    void MarkFinishing();
    bool StopRequested() const;
    void ClosePort();
    bool ReceiveStep();
    QByteArray ReadLine(bool& cutShort);
    void ReportReceiveError();
    void CheckModemLines();
    void HandleRequests();
    void SendStep();
    QString FrameLine(const TSendLine& line) const;
    int WriteFramed(const QByteArray& bytes);
    void WaitForOutputDrained();
    void PostLine(unsigned message, const QString& text, qintptr lParam);
    void ThreadDelay(int ms);
    void SerialStatusHook(TObject* sender, THookSerialReason reason, const QString& value);
    void ReportError(int code, const QString& text);
    // The component's events, raised on the UI thread (the worker waits until they ran).
    void RaiseActive();
    void RaiseConnected();
    void RaiseDisconnected();

    HWND FParentHandle;
    TQvComPort* FTParent;
    std::unique_ptr<TBlockSerial> FTSerial;
    std::atomic<bool> FT_STOP{false};
    std::atomic<bool> FTConnected{false};
    std::atomic<bool> FTForceDisconnect{false};
    std::atomic<bool> FTCanRead{false};
    std::atomic<bool> FTTimeOut{false};
    std::atomic<bool> FTModemLinesChanged{false};
    std::atomic<bool> FTPurgeRequested{false};
    int FTLastError = 0;
    QString FTLastErrorDesc;
    // The queue lock: guards FTSendBuffer and FTcrcStr.
    mutable TCriticalSection FTCS;
    std::deque<TSendLine> FTSendBuffer;
    QString FTcrcStr;
    QString FTStartString;
    // Guards the decision to leave the loop against the component's Active True.
    mutable std::mutex FTExitLock;
    bool FTFinishing = false;
    // True while a line is read; the status hook sets FTReadCutShort when a stop request
    // cuts that read short.
    bool FTReadingLine = false;
    bool FTReadCutShort = false;
    int FErrorCount = 0;
    int FEmptyReadCount = 0;
};
