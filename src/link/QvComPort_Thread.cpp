// The serial worker of TQvComPort: opening the port, the receive loop and line framing, and
// the send queue.
#include "link/QvComPort.h"

#include "link/textutil.h"
#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"
#include "platform/rtl/CodePage.h"

#include <cstring>

namespace {

constexpr int LineSilenceMs = 100;      // a received line that stays silent this long waits
constexpr int ReadPollMs = 10;          // one idle cycle while the port is open
constexpr int PacketTimeoutMs = 5000;   // raw packets (AutoCR False or RxBIN)
constexpr int OutputTestMs = 100;       // the output queue must empty within this before a write
constexpr int WorkerDeadlockMs = 1000;  // longest single read or write
constexpr int ThreadExceptionCode = -200;

// The names of the serial port object's own codes 9991 to 10003.
QString BlockSerErrorName(int code)
{
    static const char* const names[] = {
        "ErrAlreadyOwned", "ErrAlreadyInUse", "ErrWrongParameter", "ErrPortNotOpen", "ErrNoDeviceAnswer",
        "ErrMaxBuffer",    "ErrTimeout",      "ErrNotRead",        "ErrFrame",       "ErrOverrun",
        "ErrRxOver",       "ErrRxParity",     "ErrTxFull",
    };
    if (code < ErrAlreadyOwned || code > ErrTxFull)
        return QString();
    return QString::fromLatin1(names[code - ErrAlreadyOwned]);
}

// The text OnComError gives for a failed send attempt.
QString SendAttemptErrorText(int code)
{
    if (code <= ErrAlreadyOwned)
        return QStringLiteral("err - ") + TBlockSerial::GetErrorDesc(code);
    return QString::number(code) + QStringLiteral(" - BlockSer Eror: ") + BlockSerErrorName(code);
}

// The text OnComError gives when a line is given up.
QString DroppedLineErrorText(int code)
{
    if (code <= ErrAlreadyOwned)
        return QStringLiteral("err - ") + TBlockSerial::GetErrorDesc(code);
    return QStringLiteral("999 - BlockSer ErrFrame");
}

// Error flags the driver raises for received bytes; they say nothing about a write.
bool IsReceiveErrorFlag(int code)
{
    return code == ErrFrame || code == ErrOverrun || code == ErrRxOver || code == ErrRxParity;
}

} // namespace

TQvComThread::TQvComThread(TQvComPort* parent, bool suspended)
    : TThread(suspended), FParentHandle(parent->FHandle), FTParent(parent), FTSerial(parent->CreateSerialPort())
{
    SetFreeOnTerminate(true);
    FTSerial->SetDeadlockTimeout(WorkerDeadlockMs);
    FTSerial->SetAtTimeout(1000);
    FTSerial->SetInterPacketTimeout(true);
    FTSerial->Purge();
    FTSerial->OnStatus = [this](TObject* sender, THookSerialReason reason, const QString& value) {
        SerialStatusHook(sender, reason, value);
    };
    FTStartString.clear();
    FTParent->FActive = true;
    Synchronize([this] { FTParent->DoActive(); });
}

TQvComThread::~TQvComThread()
{
    FTSerial.reset();
    FTParent->WorkerGone(this);
}

// --- the queue ---------------------------------------------------------------------------

void TQvComThread::AddSendString(const QString& text, bool generalCall)
{
    FTCS.Enter();
    FTSendBuffer.push_back({text, generalCall});
    FTCS.Leave();
}

void TQvComThread::InsertSendStringWhenIdle(const QString& text)
{
    FTCS.Enter();
    if (FTSendBuffer.empty())
        FTSendBuffer.push_front({text, false});
    FTCS.Leave();
}

void TQvComThread::ClearSendQueue()
{
    FTCS.Enter();
    FTSendBuffer.clear();
    FTCS.Leave();
}

int TQvComThread::QueueCount() const
{
    FTCS.Enter();
    const int count = int(FTSendBuffer.size());
    FTCS.Leave();
    return count;
}

QString TQvComThread::CurrentLine() const
{
    FTCS.Enter();
    const QString line = FTSendBuffer.empty() ? QString() : FTcrcStr;
    FTCS.Leave();
    return line;
}

// --- leaving the loop --------------------------------------------------------------------

bool TQvComThread::Finishing() const
{
    std::lock_guard lock(FTExitLock);
    return FTFinishing;
}

bool TQvComThread::ContinueIfRunning()
{
    std::lock_guard lock(FTExitLock);
    if (FTFinishing)
        return false;
    FT_STOP = false;
    FTParent->FFastStop = false;
    return true;
}

// Decides under the exit lock whether a stop request ends the loop, so a concurrent
// Active True either keeps the worker going or learns that it is ending.
bool TQvComThread::LeaveOnStopRequest(bool fastStopOnly)
{
    std::lock_guard lock(FTExitLock);
    const bool leave = FTParent->FFastStop || (!fastStopOnly && (!FTParent->FActive || FT_STOP));
    if (leave)
        FTFinishing = true;
    return leave;
}

void TQvComThread::MarkFinishing()
{
    std::lock_guard lock(FTExitLock);
    FTFinishing = true;
}

bool TQvComThread::StopRequested() const
{
    return FT_STOP || FTParent->FFastStop || !FTParent->FActive || FTTimeOut || FTForceDisconnect || Terminated();
}

// --- the thread --------------------------------------------------------------------------

void TQvComThread::RaiseActive()
{
    Synchronize([this] { FTParent->DoActive(); });
}

void TQvComThread::RaiseConnected()
{
    Synchronize([this] { FTParent->DoConnected(); });
}

void TQvComThread::RaiseDisconnected()
{
    Synchronize([this] { FTParent->DoDisconnected(); });
}

void TQvComThread::ReportError(int code, const QString& text)
{
    FTLastError = code;
    FTLastErrorDesc = text;
    Synchronize([this] { FTParent->DoComError(); });
}

void TQvComThread::Execute()
{
    try {
        if (FTParent->FConnected && !FTSerial->InstanceActive())
            SwitchConnection(true);
        FTParent->FAT_WORK = false;
        FErrorCount = 0;
        FEmptyReadCount = 0;
        RunLoop();
        ExitStep();
    } catch (...) {
        MarkFinishing();
        try {
            ReportError(ThreadExceptionCode, QStringLiteral("Thread exception"));
        } catch (...) {
        }
    }
    try {
        RaiseDisconnected();
    } catch (...) {
    }
}

void TQvComThread::RunLoop()
{
    for (;;) {
        if (Terminated() && (IsShuttingDown() || (Application && Application->Terminated()))) {
            MarkFinishing();
            return;
        }
        if (LeaveOnStopRequest(false)) {
            ClosePort();
            RaiseDisconnected();
            return;
        }
        if (FTTimeOut.exchange(false)) {
            ClosePort();
            RaiseDisconnected();
        }
        if (!FTSerial->InstanceActive() && FTParent->FConnected)
            SwitchConnection(true);
        if (!FTSerial->InstanceActive()) {
            ThreadDelay(1);
            continue;
        }
        HandleRequests();
        if (!ReceiveStep())
            return;
        if (!FTSerial->GetCommState()) {
            // The adapter went away.
            FT_STOP = true;
            MarkFinishing();
            ReportError(FTSerial->LastError(), FTSerial->LastErrorDesc());
            return;
        }
        CheckModemLines();
        if (FTForceDisconnect.exchange(false)) {
            ClosePort();
            FTParent->FConnected = false;
            RaiseDisconnected();
            FTParent->FAT_WORK = false;
        }
        if (QueueCount() > 0)
            SendStep();
    }
}

void TQvComThread::ExitStep()
{
    if (FTSerial->InstanceActive()) {
        ClosePort();
        RaiseDisconnected();
    }
    FTParent->FActive = false;
    RaiseActive();
}

void TQvComThread::ClosePort()
{
    FTSerial->Purge();
    FTSerial->CloseSocket();
    FTSerial->Purge();
    FTConnected = false;
}

void TQvComThread::ThreadDelay(int ms)
{
    SleepMilliseconds(ms);
}

void TQvComThread::SerialStatusHook(TObject* /*sender*/, THookSerialReason reason, const QString& /*value*/)
{
    switch (reason) {
    case HR_SerialClose: FTConnected = false; break;
    case HR_CanRead: FTCanRead = true; break;
    case HR_Wait: FTCanRead = false; break;
    case HR_ReadCount:
        // A line read goes on while bytes keep coming; a stop request ends it after this
        // packet (the bytes stay in the line buffer), so the worker sees the request in time.
        if (FTReadingLine && !FTReadCutShort && StopRequested()) {
            FTSerial->SetMaxLineLength(1);
            FTReadCutShort = true;
        }
        break;
    default: break;
    }
}

// --- opening -----------------------------------------------------------------------------

void TQvComThread::SwitchConnection(bool value)
{
    if (!value) {
        FTForceDisconnect = true;
        return;
    }
    bool isNumber = false;
    int baud = FTParent->BaudRate().trimmed().toInt(&isNumber);
    if (!isNumber)
        baud = 9600;
    int bits = FTParent->DataBits().trimmed().toInt(&isNumber);
    if (!isNumber)
        bits = 8;
    static const char parities[] = {'N', 'O', 'E', 'M', 'S'};
    const QChar parity = QLatin1Char(parities[FTParent->FParityBits.load()]);
    const int stop = FTParent->FStopBits == sbTwoStopBits ? 2 : 0;

    FTSerial->Purge();
    FTSerial->SetDeadlockTimeout(WorkerDeadlockMs);
    FTSerial->SetConvertLineEnd(true);
    FTSerial->Connect(FTParent->ComPort());
    if (FTSerial->LastError() != 0)
        ReportError(FTSerial->LastError(), FTSerial->LastErrorDesc());
    FTSerial->Config(baud, bits, parity, stop, false, false);
    FTSerial->Purge();
    if (FTSerial->LastError() != 0) {
        ReportError(FTSerial->LastError(), FTSerial->LastErrorDesc());
        FT_STOP = true;
        return;
    }
    SetPortDTR(FTParent->F_DTR);
    SetPortRTS(FTParent->F_RTS);
    FTConnected = true;
    FTTimeOut = false;
    RaiseConnected();
}

void TQvComThread::SetPortDTR(bool value)
{
    if (FTSerial->InstanceActive())
        FTSerial->SetDTR(!value);
}

void TQvComThread::SetPortRTS(bool value)
{
    if (FTSerial->InstanceActive())
        FTSerial->SetRTS(!value);
}

void TQvComThread::HandleRequests()
{
    if (FTModemLinesChanged.exchange(false)) {
        SetPortDTR(FTParent->F_DTR);
        SetPortRTS(FTParent->F_RTS);
    }
    if (FTPurgeRequested.exchange(false)) {
        FTSerial->Purge();
        FTSerial->Flush();
        if (FTParent->FConnected)
            SwitchConnection(true);
    }
}

// --- receiving ---------------------------------------------------------------------------

// Returns false when the worker must end (the component asked for a fast stop).
bool TQvComThread::ReceiveStep()
{
    if (!FTSerial->CanReadEx(ReadPollMs))
        return true;
    QByteArray line;
    if (!FTParent->FAutoCR) {
        line = FTSerial->RecvPacket(PacketTimeoutMs);
        ReportReceiveError();
    } else if (FTParent->FRxBIN) {
        line = FTSerial->RecvPacket(PacketTimeoutMs);
        ReportReceiveError();
        if (line == "\n")
            line.clear();
    } else {
        bool cutShort = false;
        line = ReadLine(cutShort);
        if (LeaveOnStopRequest(true)) {
            ClosePort();
            RaiseDisconnected();
            return false;
        }
        if (FTParent->FCheckDoubleCRend && !cutShort) {
            if (!line.isEmpty()) {
                FEmptyReadCount = 0;
            } else {
                FEmptyReadCount = qMin(FEmptyReadCount + 1, 3);
                if (FEmptyReadCount == 2)
                    line = AnsiFromString(FTParent->DoubleCRstring());
            }
        }
        // The LF of a CR LF line end arrives at the start of the next line.
        if (line.startsWith('\n'))
            line.remove(0, 1);
        line.replace("\r\r", "\r");
    }
    if (!line.isEmpty()) {
        // AT_WORK first, so a handler of the line already reads it True.
        FTParent->FAT_WORK = true;
        PostLine(WM_COMPORT_RXSTRING, StringFromAnsi(line), 0);
        PostMessage(FParentHandle, WM_COMPORT_RESTART_TIMEOUT, 0, 0);
    }
    return true;
}

// The bytes before the next CR; empty when the line is not complete after 100 ms of silence
// or a stop request cut the read short (cutShort); the partial line waits in the line buffer.
QByteArray TQvComThread::ReadLine(bool& cutShort)
{
    FTReadCutShort = false;
    FTReadingLine = true;
    QByteArray line = FTSerial->RecvTerminated(LineSilenceMs, QByteArrayLiteral("\r"));
    FTReadingLine = false;
    cutShort = FTReadCutShort;
    if (cutShort) {
        FTSerial->SetMaxLineLength(0);
        FTReadCutShort = false;
        return QByteArray();
    }
    ReportReceiveError();
    return line;
}

// Receive error flags met by a read are the worker's error to report; the bytes read stay
// in the line buffer.
void TQvComThread::ReportReceiveError()
{
    const int code = FTSerial->LastError();
    if (IsReceiveErrorFlag(code))
        ReportError(code, SendAttemptErrorText(code));
}

void TQvComThread::PostLine(unsigned message, const QString& text, qintptr lParam)
{
    auto* copy = new char16_t[size_t(text.size()) + 1];
    std::memcpy(copy, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    copy[text.size()] = 0;
    if (!PostMessage(FParentHandle, message, reinterpret_cast<quintptr>(copy), lParam))
        delete[] copy;
}

void TQvComThread::CheckModemLines()
{
    struct Line {
        bool state;
        std::atomic<bool>& known;
        TNotifyEvent* handler;
    };
    const Line lines[] = {
        {FTSerial->CTS(), FTParent->FCTS, &FTParent->OnGetCTS},
        {FTSerial->DSR(), FTParent->FDSR, &FTParent->OnGetDSR},
        {FTSerial->Carrier(), FTParent->FDCD, &FTParent->OnGetDCD},
        {FTSerial->Ring(), FTParent->FRING, &FTParent->OnGetRING},
    };
    for (const Line& line : lines) {
        if (line.state == line.known)
            continue;
        line.known = line.state;
        TNotifyEvent* const handler = line.handler;
        Synchronize([this, handler] { FTParent->DoModemLine(*handler); });
    }
}

// --- sending -----------------------------------------------------------------------------

QString TQvComThread::FrameLine(const TSendLine& line) const
{
    QString framed = line.Text;
    if (FTParent->FUseCRC) {
        qint64 sum = 0;
        for (const QChar character : line.Text)
            sum += character.unicode();
        framed = QStringLiteral("$#") + QString::number(sum) + QLatin1Char('@') + line.Text;
    }
    if (FTParent->FUseRS485) {
        int address = 255;
        if (!line.GeneralCall) {
            bool isNumber = false;
            address = FTParent->RS485adr().trimmed().toInt(&isNumber);
            if (!isNumber)
                address = 16;
        }
        framed.prepend(QChar(char16_t(address)));
    }
    return framed;
}

// Writes the bytes; returns the error of the write, 0 when every byte was handed over.
int TQvComThread::WriteFramed(const QByteArray& bytes)
{
    const int written = FTSerial->SendBuffer(bytes.constData(), int(bytes.size()));
    const int code = FTSerial->LastError();
    // The driver's receive error flags come with every write; a line written whole has been
    // sent, so they do not make it fail (the receive path reports them).
    if (written == bytes.size() && IsReceiveErrorFlag(code))
        return 0;
    if (code == 0 && written != bytes.size())
        return ErrTimeout;
    return code;
}

// Waits until the driver has sent the line, at most the dead-lock time-out, and not past a
// stop request.
void TQvComThread::WaitForOutputDrained()
{
    const std::uint32_t start = ReadMillisecondTick();
    for (;;) {
        ThreadDelay(1);
        if (FTSerial->CanWrite(OutputTestMs) || StopRequested())
            return;
        if (int(TickDistance(start, ReadMillisecondTick())) >= FTSerial->DeadlockTimeout())
            return;
    }
}

void TQvComThread::SendStep()
{
    TSendLine line;
    FTCS.Enter();
    if (FTSendBuffer.empty()) {
        FTCS.Leave();
        return;
    }
    line = FTSendBuffer.front();
    FTcrcStr = FrameLine(line);
    const QString framed = FTcrcStr;
    FTCS.Leave();

    int error = 0;
    if (FTParent->FUseCRC) {
        error = WriteFramed(AnsiFromString(framed + QLatin1Char('\r')));
    } else {
        if (FTSerial->CanWrite(OutputTestMs)) {
            QString text = FTStartString + framed;
            if (FTParent->FAutoCR)
                text += QLatin1Char('\r');
            error = WriteFramed(AnsiFromString(text));
            if (error == 0)
                WaitForOutputDrained();
        } else {
            // Nothing was written: the line stays and counts as a failed attempt.
            error = FTSerial->LastError() != 0 ? FTSerial->LastError() : ErrTimeout;
        }
        if (error != 0)
            ReportError(error, SendAttemptErrorText(error));
    }

    if (error == 0) {
        FErrorCount = 0;
        FTCS.Enter();
        if (!FTSendBuffer.empty())
            FTSendBuffer.pop_front();
        const int left = int(FTSendBuffer.size());
        FTCS.Leave();
        Synchronize([this, left] { FTParent->DoTxProgress(left); });
        return;
    }
    ++FErrorCount;
    if (error == ErrFrame || FErrorCount <= 3)
        return;
    FErrorCount = 0;
    ReportError(error, DroppedLineErrorText(error));
    FTCS.Enter();
    if (!FTSendBuffer.empty())
        FTSendBuffer.pop_front();
    FTCS.Leave();
    // The port is closed before the report, so Connected True opens it again.
    ClosePort();
    RaiseDisconnected();
}
